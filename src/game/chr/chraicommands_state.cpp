/*
 * The AI commands on a character's own state: enabling and disabling it,
 * killing, damaging or healing it by an amount, copying another's
 * settings, its race, injury and shot flags, idle animation, motion blur,
 * model parts, cloak, HUD piece, death animation and references; the
 * robotic Dr Zudedo's screens and sparks; the two simulant commands (no
 * gate); and the reserved commands that only advance.
 *
 * Index:
 *   [SECTION] reserved
 *   [SECTION] world presence and death
 *   [SECTION] tests
 *   [SECTION] state setters
 *   [SECTION] simulants
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace {

// Cleared by the test that reads it, in s_consumeChrflag; this section never sets it.
constexpr u32 CHRCFLAG_SHOTLIST = 0x00200000;
constexpr u32 CHRCFLAG_INJURED = 0x80000000u;
// Two bits in one mask, 0x04000000 and 0x00010000; aiChrKill sets both together.
constexpr u32 CHRCFLAG_KILLED = 0x04010000;

// Can be null, so handlers that read the running character's own fields test it first; the others
// only hand it on to the gate and to chrFindById.
chrdata *s_self()
{
	return g_Vars.chrdata;
}

// The length counts the whole command, its two opcode bytes included: 3 skips one operand byte, 2
// means there is none. It must match the command's real size, or the script would resume in the
// middle of another command. The advance happens only when the gate declines.
s32 s_reserved(const char *opcode, u32 length)
{
	if (!scenarioSourceAiGraphExecuteNoOp(opcode, (s32)length)) {
		chraiNext(length);
	}
	return 0;
}

/* A Dr Zudedo screen image: 7 a fresh random one on every fourth frame, 8 a fresh one now, else the value. */
u8 s_zudedoImage(u8 value, u8 current)
{
	if (value == 7) {
		// Frames 2, 6 and 10 draw a new image from 0 to 5; on the frames between, the current
		// image is kept and no random number is used up.
		return g_Vars.lvframenum % 4 == 2 ? (u8)(rngRandom() % 6) : current;
	}
	if (value == 8) {
		return (u8)(rngRandom() % 6);
	}
	// Only the low four bits count, so 0x12 selects image 2.
	return value & 0xf;
}

} // namespace

extern "C" {

// [SECTION] reserved

s32 aiNoOp00d8(void) { return s_reserved("00d8", 3); }
s32 aiNoOp00d9(void) { return s_reserved("00d9", 3); }
s32 aiNoOp00db(void) { return s_reserved("00db", 3); }
s32 aiNoOp0100(void) { return s_reserved("0100", 3); }
s32 aiNoOp0101(void) { return s_reserved("0101", 3); }
s32 aiNoOp010d(void) { return s_reserved("010d", 2); }
s32 aiNoOp016c(void) { return s_reserved("016c", 2); }
s32 aiNoOp01bb(void) { return s_reserved("01bb", 4); }

// [SECTION] world presence and death

s32 aiEnableChr(void)
{
	const u8 chrnum = chraiByte(2);
	// When the gate answers, it has also dealt with the script position, so this return must not
	// be preceded by chraiNext. The code below is the fallback for when it declines, and most
	// handlers here share this shape.
	if (scenarioSourceAiGraphExecuteEnableChr(s_self(), chrnum)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	if (chr && chr->prop && chr->model) {
		propActivate(chr->prop);
		propEnable(chr->prop);
		chr0f0220ac(chr);
	}
	// Runs even when the character wasn't found or lacks a prop or model: the command then does
	// nothing, and the script carries on.
	chraiNext(3);
	return 0;
}

s32 aiDisableChr(void)
{
	const u8 chrnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteDisableChr(s_self(), chrnum)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	if (chr && chr->prop && chr->model) {
		propDeregisterRooms(chr->prop);
		propDelist(chr->prop);
		propDisable(chr->prop);
	}
	chraiNext(3);
	return 0;
}

// Writes the dead state straight into the character instead of going through chrDamageByMisc, so
// no damage is dealt and no attacker is passed on.
s32 aiChrKill(void)
{
	const u8 chrnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteChrKill(s_self(), chrnum)) {
		return 0;
	}
	if (chrdata *chr = chrFindById(s_self(), chrnum)) {
		// The action type and its act_dead fields are set together, so the dead state doesn't
		// start from values left by an earlier action.
		chr->actiontype = ACT_DEAD;
		chr->act_dead.fadenow = 0;
		chr->act_dead.fadewheninvis = 0;
		chr->act_dead.invistimer60 = 0;
		chr->act_dead.fadetimer60 = -1;
		chr->act_dead.notifychrindex = 0;
		chr->sleep = 0;
		chr->chrflags |= CHRCFLAG_KILLED;
	}
	chraiNext(3);
	return 0;
}

// The amount is in steps of 1/32: 32 gives 1.0, and the largest operand, 255, gives 7.96875. Mode
// 0 damages, mode 2 damages with a combat knife named as the weapon, and every other mode heals.
s32 aiDamageChrByAmount(void)
{
	const u8 chrnum = chraiByte(2), amount = chraiByte(3), mode = chraiByte(4);
	chrdata *chr = chrFindById(s_self(), chrnum);
	if (scenarioSourceAiGraphExecuteDamageChrByAmount(s_self(), chrnum, amount, mode)) {
		return 0;
	}
	if (chr && chr->prop) {
		coord zero = {};
		if (mode == 0) {
			chrDamageByMisc(chr, amount * 0.03125f, &zero, nullptr, nullptr);
		} else if (mode == 2) {
			gset knife = {(u8)WEAPON_COMBATKNIFE, 0, 0, 3};
			chrDamageByMisc(chr, amount * 0.03125f, &zero, &knife, nullptr);
		} else {
			// Healing is negative damage: an amount of 16 passes -0.5.
			chrDamageByMisc(chr, amount * -0.03125f, &zero, nullptr, nullptr);
		}
	}
	chraiNext(5);
	return 0;
}

s32 aiRemoveReferencesToChr(void)
{
	// The gate consumes the command itself when it answers.
	if (scenarioSourceAiGraphExecuteRemoveReferencesToChr(s_self())) {
		return 0;
	}
	// The prop's index is its distance from the start of the props array, so both pointers must
	// exist before the subtraction.
	if (s_self() && s_self()->prop && g_Vars.props) {
		chrClearReferences((s32)(s_self()->prop - g_Vars.props));
	}
	chraiNext(2);
	return 0;
}

s32 ai00e9(void)
{
	const u8 chrnum = chraiByte(2), hand = chraiByte(3);
	if (scenarioSourceAiGraphExecuteChrDeleteWeapon(s_self(), chrnum, hand)) {
		return 0;
	}
	if (chrdata *chr = chrFindById(s_self(), chrnum)) {
		weaponDeleteFromChr(chr, hand);
	}
	chraiNext(4);
	return 0;
}

// [SECTION] tests

/* Tests that consume the chrflags bit they find, so each shot or injury is seen once. */
static s32 s_consumeChrflag(s32 (*gate)(struct chrdata *, s32, s32), u32 bit)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (gate(s_self(), chrnum, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	// A missing character counts as not having the bit, so the script falls through.
	const bool had = chr && (chr->chrflags & bit);
	if (had) {
		// The bit belongs to the target, not to the script asking: if two scripts test the same
		// character, only the first to run sees the event.
		chr->chrflags &= ~bit;
	}
	chraiBranch(had, label, 4);
	return 0;
}

s32 ai00fd(void)
{
	return s_consumeChrflag(scenarioSourceAiGraphExecuteIfTriggerShotList, CHRCFLAG_SHOTLIST);
}

s32 aiIfChrInjured(void)
{
	return s_consumeChrflag(scenarioSourceAiGraphExecuteIfChrInjuredTarget, CHRCFLAG_INJURED);
}

// A character that is missing or has no prop matches no race, so failing aiIfHuman doesn't prove
// the character is a Zozevo.
static s32 s_ifRace(s32 (*gate)(struct chrdata *, s32, s32), u8 race)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (gate(s_self(), chrnum, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	chraiBranch(chr && chr->prop && chr->race == race, label, 4);
	return 0;
}

s32 aiIfHuman(void)
{
	return s_ifRace(scenarioSourceAiGraphExecuteIfHuman, RACE_HUMAN);
}

s32 aiIfZozevo(void)
{
	return s_ifRace(scenarioSourceAiGraphExecuteIfZozevo, RACE_ZOZEVO);
}

s32 aiIfNaturalAnim(void)
{
	const u8 value = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfNaturalAnim(s_self(), value, label)) {
		return 0;
	}
	chraiBranch(s_self() && s_self()->naturalanim == value, label, 4);
	return 0;
}

// The jump to the label reports success. Without a running character, a source or the source's
// model, nothing is copied and the script goes on to the next command.
s32 aiChrCopyProperties(void)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteChrCopyProperties(s_self(), chrnum, label)) {
		return 0;
	}
	chrdata *self = s_self();
	chrdata *src = chrFindById(self, chrnum);
	if (!self || !src || !src->model) {
		chraiNext(4);
		return 0;
	}
	self->hearingscale = src->hearingscale;
	self->visionrange = src->visionrange;
	self->padpreset1 = src->padpreset1;
	self->chrpreset1 = src->chrpreset1;
	// Both flag words are replaced whole, not merged, so flags set earlier on the running
	// character are lost. The separate chrflags word isn't copied.
	self->flags = src->flags;
	self->flags2 = src->flags2;
	self->team = src->team;
	self->squadron = src->squadron;
	self->naturalanim = src->naturalanim;
	self->myspecial = src->myspecial;
	self->yvisang = src->yvisang;
	self->teamscandist = src->teamscandist;
	chraiBranch(true, label, 4);
	return 0;
}

// [SECTION] state setters

s32 aiChrAdjustMotionBlur(void)
{
	const u8 chrnum = chraiByte(2), amount = chraiByte(3), direction = chraiByte(4);
	if (scenarioSourceAiGraphExecuteChrAdjustMotionBlur(s_self(), chrnum, amount, direction)) {
		return 0;
	}
	if (chrdata *chr = chrFindById(s_self(), chrnum)) {
		// Saturated at the ends of 16 bits: a long run of additions never turns the blur round.
		const s32 blur = chr->blurdrugamount + (direction ? amount : -(s32)amount);
		// The sum is made in 32 bits before the clamp: 32700 plus 100 gives 32800, stored as
		// 32767.
		chr->blurdrugamount = (s16)(blur > 32767 ? 32767 : blur < -32768 ? -32768 : blur);
	}
	chraiNext(5);
	return 0;
}

s32 aiChrToggleModelPart(void)
{
	const u8 chrnum = chraiByte(2), part = chraiByte(3);
	// Here the advance below is shared by both paths, unlike in handlers that return once the gate
	// answers. An early return would skip it.
	if (!scenarioSourceAiGraphExecuteChrToggleModelPart(s_self(), chrnum, part)) {
		if (chrdata *chr = chrFindById(s_self(), chrnum)) {
			chrToggleModelPart(chr, part);
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiSetChrSpecialDeathAnimation(void)
{
	const u8 chrnum = chraiByte(2), value = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(s_self(), chrnum, value)) {
		if (chrdata *chr = chrFindById(s_self(), chrnum)) {
			// Only records the value; no animation is started here.
			chr->specialdie = value;
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiChrSetCloaked(void)
{
	const u8 chrnum = chraiByte(2), on = chraiByte(3), value = chraiByte(4);
	if (scenarioSourceAiGraphExecuteChrSetCloaked(s_self(), chrnum, on, value)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	// A dead character is left as it is, whether the command asks for cloaking or uncloaking.
	if (chr && chr->prop && !chrIsDead(chr)) {
		if (on) {
			chrCloak(chr, value);
		} else {
			chrUncloak(chr, value);
		}
	}
	chraiNext(5);
	return 0;
}

s32 aiSetChrHudpieceVisible(void)
{
	const u8 chrnum = chraiByte(2), visible = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteSetChrHudpieceVisible(s_self(), chrnum, visible)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		if (chr && chr->prop && chr->model) {
			chrSetHudpieceVisible(chr, visible);
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiChrEmitSparks(void)
{
	const u8 chrnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteChrEmitSparks(s_self(), chrnum)) {
		return 0;
	}
	if (chrdata *chr = chrFindById(s_self(), chrnum)) {
		chrDrZudedoEmitSparks(chr);
	}
	chraiNext(3);
	return 0;
}

s32 aiSetDrZudedoImages(void)
{
	const u8 chrnum = chraiByte(2), right = chraiByte(3), left = chraiByte(4);
	if (scenarioSourceAiGraphExecuteSetDrZudedoImages(s_self(), chrnum, right, left)) {
		return 0;
	}
	if (chrdata *chr = chrFindById(s_self(), chrnum)) {
		// The left image is worked out first although its operand comes second. When both sides
		// draw, swapping these lines would swap which side gets which random number.
		chr->drzudedoimage_left = s_zudedoImage(left, chr->drzudedoimage_left);
		chr->drzudedoimage_right = s_zudedoImage(right, chr->drzudedoimage_right);
	}
	chraiNext(5);
	return 0;
}

// [SECTION] simulants

s32 aiIfBotRespawning(void)
{
	const u8 label = chraiByte(2);
	chrdata *chr = s_self();
	if (chr && chr->aibot && botIsRespawning(chr->aibot)) {
		botClearRespawning(chr->aibot);
		chraiBranch(true, label, 3);
		return 0;
	}
	chraiNext(3);
	return 0;
}

s32 aiMpInitSimulants(void)
{
	botSpawnAll();
	chraiNext(2);
	return 0;
}

} // extern "C"
