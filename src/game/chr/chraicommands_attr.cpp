/*
 * The AI commands on a character's attributes (morale, alertness, senses,
 * ratings, health and shield), its flag words (the two script banks,
 * chrflags, hidden), an object's three flag words, the stage flags and the
 * presets.
 *
 * The setters have effect gates: whatever the gate answers, the handler
 * moves past the command; it skips only its own effect when the gate did
 * the work. The tests have full gates. Commands on the running character
 * ("self") only advance in a vehicle's run.
 *
 * Index:
 *   [SECTION] saturating bytes
 *   [SECTION] morale and alertness
 *   [SECTION] senses, ratings, health and shield
 *   [SECTION] script flag banks and stage flags
 *   [SECTION] chrflags and hidden
 *   [SECTION] object flags
 *   [SECTION] presets
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace {

constexpr s32 CHEAT_VIEWDISTANCE = 21;
constexpr s32 CHEAT_SHIELD = 12;

// Null when the script is not running for a character, so the handlers test it before each
// dereference. It is read again at every call and not cached.
chrdata *s_self()
{
	return g_Vars.chrdata;
}

/* An effect-gated setter: the effect unless the gate did it, then past the command. */
template <typename F> s32 s_effect(s32 gated, u32 length, F effect)
{
	// The gate has already run by this point, since its answer is passed in as an argument. The
	// effects capture their locals by reference, which holds because the effect runs here, before
	// the handler returns, and is never stored.
	if (!gated) {
		effect();
	}
	// The length covers the whole command, counted from the same start as the operand offsets: one
	// byte operand at offset 2 gives 3. The step is taken even when the effect found no character
	// to change, otherwise the script would stay on this command.
	chraiNext(length);
	return 0;
}

// True only when every bit of the mask is set: word 0x5 passes mask 0x4 but fails mask 0x6,
// because 0x5 & 0x6 is 0x4. An empty mask always passes.
bool s_allBits(u32 word, u32 mask)
{
	return (word & mask) == mask;
}

// An object without a prop counts as missing, so the setters leave it alone and the tests do not
// branch for it.
defaultobj *s_objWithProp(s32 tag)
{
	defaultobj *obj = objFindByTagId(tag);
	return obj && obj->prop ? obj : nullptr;
}

} // namespace

extern "C" {

// [SECTION] saturating bytes

void incrementByte(u8 *dst, s32 amount)
{
	// The sum is taken in s32 so that it can leave the byte's range before it is clamped: 250 + 10
	// gives 260 and stores 255, where byte arithmetic would wrap to 4. A negative amount is held
	// at 0 the same way.
	const s32 sum = (s32)*dst + amount;
	*dst = (u8)(sum > 255 ? 255 : sum < 0 ? 0 : sum);
}

void decrementByte(u8 *dst, s32 amount)
{
	// The mirror of incrementByte: 5 - 10 gives -5 and stores 0 instead of wrapping to 251. The
	// upper clamp matters only for a negative amount.
	const s32 diff = (s32)*dst - amount;
	*dst = (u8)(diff < 0 ? 0 : diff > 255 ? 255 : diff);
}

// [SECTION] morale and alertness

s32 aiSetMorale(void)
{
	const u8 value = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetMorale(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->morale = value;
		}
	});
}

s32 aiAddMorale(void)
{
	const u8 amount = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteAddMorale(s_self(), amount), 3, [&] {
		if (s_self()) {
			incrementByte(&s_self()->morale, amount);
		}
	});
}

s32 aiChrAddMorale(void)
{
	const u8 amount = chraiByte(2);
	const u8 chrnum = chraiByte(3);
	return s_effect(scenarioSourceAiGraphExecuteChrAddMorale(s_self(), amount, chrnum), 4, [&] {
		// Looks up any character by number and does not require a prop, unlike aiChrAddAlertness.
		// An unknown number changes nothing.
		if (chrdata *chr = chrFindById(s_self(), chrnum)) {
			incrementByte(&chr->morale, amount);
		}
	});
}

s32 aiSubtractMorale(void)
{
	const u8 amount = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSubtractMorale(s_self(), amount), 3, [&] {
		if (s_self()) {
			decrementByte(&s_self()->morale, amount);
		}
	});
}

s32 aiIfMoraleLessThan(void)
{
	const u8 value = chraiByte(2), label = chraiByte(3);
	// A full gate that handled the command has already moved the script offset, so the handler
	// must return at once. Advancing or branching again would move the script a second time.
	if (scenarioSourceAiGraphExecuteIfMoraleLessThan(s_self(), value, label)) {
		return 0;
	}
	// The comparison is strict, so morale equal to the value does not branch. A run without a
	// character does not branch either.
	chraiBranch(s_self() && s_self()->morale < value, label, 4);
	return 0;
}

s32 aiIfMoraleLessThanRandom(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(s_self(), label)) {
		return 0;
	}
	// Compares with the number already stored in the character's random field; no new one is drawn
	// here, so repeating the test before that field changes gives the same answer.
	chraiBranch(s_self() && s_self()->morale < s_self()->random, label, 3);
	return 0;
}

s32 aiSetAlertness(void)
{
	const u8 value = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetAlertness(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->alertness = value;
		}
	});
}

s32 aiAddAlertness(void)
{
	const u8 amount = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteAddAlertness(s_self(), amount), 3, [&] {
		if (s_self()) {
			incrementByte(&s_self()->alertness, amount);
		}
	});
}

s32 aiChrAddAlertness(void)
{
	const u8 amount = chraiByte(2);
	const u8 chrnum = chraiByte(3);
	return s_effect(scenarioSourceAiGraphExecuteChrAddAlertness(s_self(), amount, chrnum), 4, [&] {
		chrdata *chr = chrFindById(s_self(), chrnum);
		// The character must also have a prop here, a condition that the morale counterpart and
		// the alertness test do not make.
		if (chr && chr->prop) {
			incrementByte(&chr->alertness, amount);
		}
	});
}

s32 aiSubtractAlertness(void)
{
	const u8 amount = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSubtractAlertness(s_self(), amount), 3, [&] {
		if (s_self()) {
			decrementByte(&s_self()->alertness, amount);
		}
	});
}

s32 aiIfAlertness(void)
{
	const u8 value = chraiByte(2), mode = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfAlertness(s_self(), value, mode, label)) {
		return 0;
	}
	bool holds = false;
	if (s_self()) {
		// Mode 0 tests for below and mode 1 for above, both strictly, so an alertness equal to the
		// value satisfies neither. Any other mode never branches.
		holds = mode == 0 ? s_self()->alertness < value : mode == 1 ? s_self()->alertness > value : false;
	}
	chraiBranch(holds, label, 5);
	return 0;
}

s32 aiIfChrAlertnessLessThan(void)
{
	const u8 value = chraiByte(2), chrnum = chraiByte(3), label = chraiByte(4);
	// The command stores the value before the character number, but this gate takes the character
	// number first. Both are plain integers, so swapping them would still compile.
	if (scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(s_self(), chrnum, value, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	chraiBranch(chr && chr->alertness < value, label, 5);
	return 0;
}

s32 aiIfAlertnessLessThanRandom(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(s_self(), label)) {
		return 0;
	}
	chraiBranch(s_self() && s_self()->alertness < s_self()->random, label, 3);
	return 0;
}

// [SECTION] senses, ratings, health and shield

s32 aiSetHearDistance(void)
{
	// The operand is in thousandths: 1500 becomes 1.5. The gate and the legacy effect both receive
	// the scaled value.
	const f32 scale = chraiWord(2) / 1000.0f;
	return s_effect(scenarioSourceAiGraphExecuteSetHearDistance(s_self(), scale), 4, [&] {
		if (s_self()) {
			s_self()->hearingscale = scale;
		}
	});
}

s32 aiSetViewDistance(void)
{
	const u8 value = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetViewDistance(s_self(), value), 3, [&] {
		// While the cheat is active the script's value is dropped and visionrange keeps what it
		// had.
		if (s_self() && !cheatIsActive(CHEAT_VIEWDISTANCE)) {
			s_self()->visionrange = value;
		}
	});
}

s32 aiSetGrenadeProbability(void)
{
	const u8 value = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetGrenadeProbability(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->grenadeprob = value;
		}
	});
}

s32 aiSetChrNum(void)
{
	const u8 number = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetChrNum(s_self(), number), 3, [&] {
		if (s_self()) {
			// chrSetChrnum is called while the chrnum field still holds the old number, and the
			// field is written afterwards. Keep this order, so that the call can still see which
			// number is being replaced.
			chrSetChrnum(s_self(), number);
			s_self()->chrnum = number;
		}
	});
}

s32 aiSetMaxDamage(void)
{
	const u8 chrnum = chraiByte(2);
	// The operand is in tenths: 25 becomes 2.5.
	const f32 maxdamage = chraiWord(3) * 0.1f;
	return s_effect(scenarioSourceAiGraphExecuteSetMaxDamage(s_self(), g_Vars.hovercar, chrnum, maxdamage), 5, [&] {
		// A vehicle takes precedence and the character number is then ignored. Its limit is a
		// whole number, so the cast drops the fraction: an operand of 25 gives 2.5 and sets 2.
		if (g_Vars.hovercar) {
			chopperSetMaxDamage(g_Vars.hovercar, (s32)maxdamage);
			return;
		}
		chrdata *chr = chrFindById(s_self(), chrnum);
		// Characters that are dead, dying or in one of the drugged states keep their present
		// limit, as do those without a prop.
		if (chr && chr->prop && !chrIsDead(chr) && chr->actiontype != ACT_DIE && chr->actiontype != ACT_DEAD
				&& chr->actiontype != ACT_DRUGGEDDROP && chr->actiontype != ACT_DRUGGEDKO
				&& chr->actiontype != ACT_DRUGGEDCOMINGUP) {
			chrSetMaxDamage(chr, maxdamage);
		}
	});
}

s32 aiAddHealth(void)
{
	const f32 health = chraiWord(2) * 0.1f;
	return s_effect(scenarioSourceAiGraphExecuteAddHealth(s_self(), health), 4, [&] {
		if (s_self()) {
			chrAddHealth(s_self(), health);
		}
	});
}

s32 aiSetShield(void)
{
	const f32 amount = chraiWord(2) * 0.1f;
	return s_effect(scenarioSourceAiGraphExecuteSetShield(s_self(), amount), 4, [&] {
		f32 shield = amount;
		// With the cheat active, 8 is a floor and not a fixed value: an operand of 50 gives 5 and
		// is raised to 8, while 100 gives 10 and stays 10. The gate is handed the amount before
		// this adjustment.
		if (cheatIsActive(CHEAT_SHIELD) && shield < 8) {
			shield = 8;
		}
		if (s_self()) {
			chrSetShield(s_self(), shield);
		}
	});
}

s32 aiSetReactionSpeed(void)
{
	// The byte is read as signed, so 0xFF means -1. The recovery and accuracy setters below read
	// theirs the same way.
	const s8 value = (s8)chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetReactionSpeed(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->speedrating = value;
		}
	});
}

s32 aiSetRecoverySpeed(void)
{
	const s8 value = (s8)chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetRecoverySpeed(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->arghrating = value;
		}
	});
}

s32 aiSetAccuracy(void)
{
	const s8 value = (s8)chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetAccuracy(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->accuracyrating = value;
		}
	});
}

s32 aiSetDodgeRating(void)
{
	const s8 mode = (s8)chraiByte(2), value = (s8)chraiByte(3);
	return s_effect(scenarioSourceAiGraphExecuteSetDodgeRating(s_self(), mode, value), 4, [&] {
		if (!s_self()) {
			return;
		}
		// The two tests overlap on purpose of the mode: 0 sets only dodgerating, 1 sets only
		// maxdodgerating, and any other value sets both.
		if (mode != 1) {
			// The cast brings back the byte as the script wrote it: 200 was read as -56 and
			// becomes 200 again. The gate receives the signed reading.
			s_self()->dodgerating = (u8)value;
		}
		if (mode != 0) {
			s_self()->maxdodgerating = (u8)value;
		}
	});
}

s32 aiSetUnarmedDodgeRating(void)
{
	const s8 value = (s8)chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(s_self(), value), 3, [&] {
		if (s_self()) {
			s_self()->unarmeddodgerating = (u8)value;
		}
	});
}

// [SECTION] script flag banks and stage flags

s32 aiSetFlag(void)
{
	// The mask fills four bytes, offsets 2 to 5, which puts the bank at 6 and the command's end at
	// 7.
	const u32 flags = chraiLong(2);
	const u8 bank = chraiByte(6);
	return s_effect(scenarioSourceAiGraphExecuteSetFlag(s_self(), flags, bank), 7, [&] {
		if (s_self()) {
			chrSetFlags(s_self(), flags, bank);
		}
	});
}

s32 aiUnsetFlag(void)
{
	const u32 flags = chraiLong(2);
	const u8 bank = chraiByte(6);
	return s_effect(scenarioSourceAiGraphExecuteUnsetFlag(s_self(), flags, bank), 7, [&] {
		if (s_self()) {
			chrUnsetFlags(s_self(), flags, bank);
		}
	});
}

s32 aiIfHasFlag(void)
{
	const u32 flags = chraiLong(2);
	const u8 sense = chraiByte(6), bank = chraiByte(7), label = chraiByte(8);
	// The gate takes the sense inverted: it gets 1 when the command's sense byte is 0, and 0 for
	// any other value.
	if (scenarioSourceAiGraphExecuteIfHasFlag(s_self(), flags, bank, sense == 0 ? 1 : 0, label)) {
		return 0;
	}
	// Handled apart from the test below, because with sense 0 a missing character would otherwise
	// count as lacking the flag and branch.
	if (!s_self()) {
		chraiNext(9);
		return 0;
	}
	const bool has = chrHasFlag(s_self(), flags, bank) != 0;
	// Sense 0 branches when the flag is absent, and any other value branches when it is present.
	chraiBranch(sense ? has : !has, label, 9);
	return 0;
}

s32 aiChrSetFlag(void)
{
	const u8 chrnum = chraiByte(2);
	const u32 flags = chraiLong(3);
	const u8 bank = chraiByte(7);
	return s_effect(scenarioSourceAiGraphExecuteChrSetFlag(s_self(), chrnum, flags, bank), 8,
			[&] { chrSetFlagsById(s_self(), chrnum, flags, bank); });
}

s32 aiChrUnsetFlag(void)
{
	const u8 chrnum = chraiByte(2);
	const u32 flags = chraiLong(3);
	const u8 bank = chraiByte(7);
	return s_effect(scenarioSourceAiGraphExecuteChrUnsetFlag(s_self(), chrnum, flags, bank), 8,
			[&] { chrUnsetFlagsById(s_self(), chrnum, flags, bank); });
}

s32 aiIfChrHasFlag(void)
{
	const u8 chrnum = chraiByte(2);
	const u32 flags = chraiLong(3);
	const u8 bank = chraiByte(7), label = chraiByte(8);
	if (scenarioSourceAiGraphExecuteIfChrHasFlag(s_self(), chrnum, flags, bank, label)) {
		return 0;
	}
	// This command has no sense byte, so unlike aiIfHasFlag it can branch only on the flag being
	// present.
	chraiBranch(chrHasFlagById(s_self(), chrnum, flags, bank) != 0, label, 9);
	return 0;
}

s32 aiSetStageFlag(void)
{
	const u32 flags = chraiLong(2);
	// The gate takes only the mask, as stage flags are not kept per character. The effect is not
	// guarded by a character test, so it is also carried out in a vehicle's run, with a null
	// character passed along.
	return s_effect(scenarioSourceAiGraphExecuteSetStageFlag(flags), 6,
			[&] { chrSetStageFlag(s_self(), flags); });
}

s32 aiUnsetStageFlag(void)
{
	const u32 flags = chraiLong(2);
	return s_effect(scenarioSourceAiGraphExecuteUnsetStageFlag(flags), 6,
			[&] { chrUnsetStageFlag(s_self(), flags); });
}

s32 aiIfStageFlagEq(void)
{
	const u32 flags = chraiLong(2);
	const u8 sense = chraiByte(6), label = chraiByte(7);
	if (scenarioSourceAiGraphExecuteIfStageFlagEq(flags, sense, label)) {
		return 0;
	}
	const bool has = chrHasStageFlag(s_self(), flags) != 0;
	// Stricter than aiIfHasFlag about the sense byte: 1 branches when the flag is present, 0 when
	// it is absent, and any other value never branches.
	chraiBranch(sense == 1 ? has : sense == 0 ? !has : false, label, 8);
	return 0;
}

// [SECTION] chrflags and hidden

s32 aiSetChrflag(void)
{
	const u32 flags = chraiLong(2);
	return s_effect(scenarioSourceAiGraphExecuteSetChrflag(s_self(), flags), 6, [&] {
		if (s_self()) {
			s_self()->chrflags |= flags;
		}
	});
}

s32 aiUnsetChrflag(void)
{
	const u32 flags = chraiLong(2);
	return s_effect(scenarioSourceAiGraphExecuteUnsetChrflag(s_self(), flags), 6, [&] {
		if (s_self()) {
			s_self()->chrflags &= ~flags;
		}
	});
}

s32 aiIfHasChrflag(void)
{
	const u32 flags = chraiLong(2);
	const u8 label = chraiByte(6);
	if (scenarioSourceAiGraphExecuteIfHasChrflag(s_self(), flags, label)) {
		return 0;
	}
	// All the bits in the mask must be set; having some of them is not enough.
	chraiBranch(s_self() && s_allBits(s_self()->chrflags, flags), label, 7);
	return 0;
}

/* The setters and tests of another character's chrflags or hidden word. */
static s32 s_chrWordSet(s32 (*gate)(struct chrdata *, s32, u32), u32 chrdata::*word, bool set)
{
	// The gate and the member pointer must be chosen as a pair that names the same word, since the
	// gate does the work in one case and the pointer directs it in the other.
	const u8 chrnum = chraiByte(2);
	const u32 flags = chraiLong(3);
	return s_effect(gate(s_self(), chrnum, flags), 7, [&] {
		if (chrdata *chr = chrFindById(s_self(), chrnum)) {
			// Only the bits in the mask change: setting 0x4 on 0x3 gives 0x7, and clearing 0x1
			// from 0x7 gives 0x6.
			chr->*word = set ? chr->*word | flags : chr->*word & ~flags;
		}
	});
}

static s32 s_chrWordTest(s32 (*gate)(struct chrdata *, s32, u32, s32), u32 chrdata::*word)
{
	const u8 chrnum = chraiByte(2);
	const u32 flags = chraiLong(3);
	const u8 label = chraiByte(7);
	if (gate(s_self(), chrnum, flags, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	// An unknown character never branches, even with an empty mask, because the lookup is tested
	// before the bits.
	chraiBranch(chr && s_allBits(chr->*word, flags), label, 8);
	return 0;
}

s32 aiChrSetChrflag(void)
{
	return s_chrWordSet(scenarioSourceAiGraphExecuteChrSetChrflag, &chrdata::chrflags, true);
}

s32 aiChrUnsetChrflag(void)
{
	return s_chrWordSet(scenarioSourceAiGraphExecuteChrUnsetChrflag, &chrdata::chrflags, false);
}

s32 aiIfChrHasChrflag(void)
{
	return s_chrWordTest(scenarioSourceAiGraphExecuteIfChrHasChrflag, &chrdata::chrflags);
}

s32 aiChrSetHiddenFlag(void)
{
	return s_chrWordSet(scenarioSourceAiGraphExecuteChrSetHiddenFlag, &chrdata::hidden, true);
}

s32 aiChrUnsetHiddenFlag(void)
{
	return s_chrWordSet(scenarioSourceAiGraphExecuteChrUnsetHiddenFlag, &chrdata::hidden, false);
}

s32 aiIfChrHasHiddenFlag(void)
{
	return s_chrWordTest(scenarioSourceAiGraphExecuteIfChrHasHiddenFlag, &chrdata::hidden);
}

// [SECTION] object flags

/* The setters and tests of an object's flag words: one gate per operation, told the handler's bank. */
static s32 s_objWordSet(s32 (*gate)(s32, u32, s32), s32 bank, u32 defaultobj::*word, bool set)
{
	const u8 tag = chraiByte(2);
	const u32 flags = chraiLong(3);
	// The bank tells the gate which word to change and the member pointer tells the legacy effect,
	// so the two must agree: 1 goes with flags, 2 with flags2 and 3 with flags3.
	return s_effect(gate(tag, flags, bank), 7, [&] {
		if (defaultobj *obj = s_objWithProp(tag)) {
			obj->*word = set ? obj->*word | flags : obj->*word & ~flags;
		}
	});
}

static s32 s_objWordTest(s32 bank, u32 defaultobj::*word)
{
	const u8 tag = chraiByte(2);
	const u32 flags = chraiLong(3);
	const u8 label = chraiByte(7);
	if (scenarioSourceAiGraphExecuteIfObjHasFlag(tag, flags, bank, label)) {
		return 0;
	}
	defaultobj *obj = s_objWithProp(tag);
	// A missing object, or one without a prop, is never reported as having the flags, so a script
	// cannot tell it from an object whose flags are clear.
	chraiBranch(obj && s_allBits(obj->*word, flags), label, 8);
	return 0;
}

s32 aiSetObjFlag(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteSetObjFlag, 1, &defaultobj::flags, true);
}

s32 aiUnsetObjFlag(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteUnsetObjFlag, 1, &defaultobj::flags, false);
}

s32 aiIfObjHasFlag(void)
{
	return s_objWordTest(1, &defaultobj::flags);
}

s32 aiSetObjFlag2(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteSetObjFlag, 2, &defaultobj::flags2, true);
}

s32 aiUnsetObjFlag2(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteUnsetObjFlag, 2, &defaultobj::flags2, false);
}

s32 aiIfObjHasFlag2(void)
{
	return s_objWordTest(2, &defaultobj::flags2);
}

s32 aiSetObjFlag3(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteSetObjFlag, 3, &defaultobj::flags3, true);
}

s32 aiUnsetObjFlag3(void)
{
	return s_objWordSet(scenarioSourceAiGraphExecuteUnsetObjFlag, 3, &defaultobj::flags3, false);
}

s32 aiIfObjHasFlag3(void)
{
	return s_objWordTest(3, &defaultobj::flags3);
}

// [SECTION] presets

s32 aiSetChrPreset(void)
{
	const u8 chrpreset = chraiByte(2);
	return s_effect(scenarioSourceAiGraphExecuteSetChrPreset(s_self(), chrpreset), 3, [&] {
		if (s_self()) {
			chrSetChrPreset(s_self(), chrpreset);
		}
	});
}

// Despite its name, this sets the chr preset of the character numbered by the first operand; the
// legacy effect does not write a target field here. aiSetChrPreset does the same for the running
// character.
s32 aiSetChrTarget(void)
{
	const u8 chrnum = chraiByte(2), chrpreset = chraiByte(3);
	return s_effect(scenarioSourceAiGraphExecuteSetChrTarget(s_self(), chrnum, chrpreset), 4,
			[&] { chrSetChrPresetByChrnum(s_self(), chrnum, chrpreset); });
}

s32 aiSetPadPreset(void)
{
	const u16 pad = chraiWord(2);
	// The character is tested before the gate is asked, unlike in the other setters, because the
	// run without one takes its own path below.
	if (s_self()) {
		return s_effect(scenarioSourceAiGraphExecuteSetPadPreset(s_self(), pad), 4,
				[&] { chrSetPadPreset(s_self(), pad); });
	}
	// A heli's run sets its pad directly: this command asks the gate only for a character.
	if (g_Vars.heli) {
		// The pad is narrowed to a signed 16-bit value, so an operand of 0xFFFF is stored as -1.
		g_Vars.heli->base.pad = (s16)pad;
	}
	// Reached with or without a heli, so the script moves on even when there was nothing to set.
	chraiNext(4);
	return 0;
}

s32 aiChrSetPadPreset(void)
{
	const u8 chrnum = chraiByte(2);
	const u16 pad = chraiWord(3);
	return s_effect(scenarioSourceAiGraphExecuteChrSetPadPreset(s_self(), chrnum, pad), 5,
			[&] { chrSetPadPresetByChrnum(s_self(), chrnum, pad); });
}

s32 aiChrCopyPadPreset(void)
{
	const u8 src = chraiByte(2), dst = chraiByte(3);
	return s_effect(scenarioSourceAiGraphExecuteChrCopyPadPreset(s_self(), src, dst), 4, [&] {
		chrdata *from = chrFindById(s_self(), src);
		chrdata *to = chrFindById(s_self(), dst);
		// Both characters must exist, or the destination keeps its preset. Only padpreset1 is
		// copied, and naming the same character twice changes nothing.
		if (from && to) {
			to->padpreset1 = from->padpreset1;
		}
	});
}

} // extern "C"
