/*
 * The AI commands by which a character chooses and tests its target and
 * acts on it: the two detections, target motion and kind, presets near the
 * character or a pad, circling the target, the gun it dropped, punches,
 * attack bursts, the small Zozevo's pounce, preset animations, surrender,
 * and the height, distance and free-volume tests.
 *
 * Each asks its graph gate first (a gate that handled the command has
 * moved the offset; the effect gates of circling and the search room leave
 * the step to the handler). Distance operands are worth ten world units.
 */
#include <cmath>
#include <cstdlib>

#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrspecial.h"
#include "game/eyespy.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/weaponobj.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

// Null in a program without the weapon library, so aiRecoverGun tests it before the call.
extern "C" s32 chrEquipWeapon(weaponobj *weapon, struct chrdata *chr) __attribute__((weak));
/* The sight library's; a program that serves the sight tests itself (the AI gates' harness) may lack them. */
extern "C" void chrSightKeepEye(struct chrdata *chr) __attribute__((weak));
extern "C" void chrSightForgetEye(void) __attribute__((weak));

namespace {

constexpr u32 HIDDEN_CUTSCENE = 0x20000000; /* hidden for a cutscene */
constexpr u32 HIDDEN_DETECT_SKIP = 0x00080000;
constexpr u32 CHRFLAG_HIDDEN = 0x00000400;
constexpr u8 TEAM_NONCOMBAT = 128;

// aiDoPresetAnimation draws at random from entries 3 and 4 and from entries 7 to 14, so reordering
// or shortening the table changes those draws as well as the direct presets.
constexpr s32 s_PresetAnims[15] = {0x296, 0x297, 0x298, 0x28a, 0x28c, 0x290, 0x291, 163, 0x28e, 0x28f, 561, 562, 563,
	564, 0x28d};
constexpr s32 ANIM_FIX_GUN_JAM_EASY = 665;
constexpr s32 ANIM_FIX_GUN_JAM_HARD = 666;

chrdata *s_self()
{
	return g_Vars.chrdata;
}

// Reads the word at byte n of the command as a distance: 150 means 1500 world units.
f32 s_dist(u32 n)
{
	return chraiWord(n) * 10.0f;
}

/* How far another character stands: the two props' distance (the character in hand, not looked up again by id). */
f32 s_distanceTo(chrdata *self, chrdata *other)
{
	return self->prop && other->prop ? propGetDistanceToProp(self->prop, other->prop) : 0;
}

/* propGetDistanceToProp's sum before its root, the same terms in the same order, so its root is that distance. */
f32 s_squaredDistance(const prop *a, const prop *b)
{
	const f32 dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y, dz = a->pos.z - b->pos.z;
	return dx * dx + dy * dy + dz * dz;
}

// Holds only while the drugged actions stand next to one another in the action list, from the drop
// to the coming up.
bool s_knockedOut(s8 action)
{
	return action >= ACT_DRUGGEDDROP && action <= ACT_DRUGGEDCOMINGUP;
}

s32 s_labelTest(s32 (*gate)(struct chrdata *, s32), bool (*test)(chrdata *), u32 length)
{
	const u8 label = chraiByte(length - 1);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && test(s_self()), label, length);
	}
	return 0;
}

// The five-byte form of the label test, with a distance word at 2 and the label at 4. The gate
// receives the distance already scaled to world units.
s32 s_distTest(s32 (*gate)(struct chrdata *, f32, s32), bool (*test)(chrdata *, f32))
{
	const f32 distance = s_dist(2);
	const u8 label = chraiByte(4);
	if (!gate(s_self(), distance, label)) {
		chraiBranch(s_self() && test(s_self(), distance), label, 5);
	}
	return 0;
}

/* Walks the eight team lists, stored one after another, each ending with -2. */
template <typename F> void s_forEachTeamChr(F f)
{
	// Asking for team 1 gives the start of the first list, and the walk runs on through the other
	// seven from there.
	s16 *ids = teamGetChrIds(1);
	if (!ids) {
		return;
	}
	for (s32 team = 0; team < 8; team++) {
		for (; *ids != -2; ids++) {
			f(team, *ids);
		}
		// Steps over the -2 to the next list. An empty list is a lone -2, so 4, 9, -2, -2, 12, -2
		// gives team 0 the ids 4 and 9, team 1 none and team 2 the id 12.
		ids++;
	}
}

// The target is kept as a prop index, not as a character number. With no candidate the old target
// stays and the answer is false, which the callers pass on as their branch.
bool s_setTargetTo(chrdata *self, chrdata *best)
{
	if (!best) {
		return false;
	}
	self->target = (s16)propGetIndexByChrId(self, best->chrnum);
	return true;
}

} // namespace

extern "C" {

// [SECTION] detection

s32 aiDetectEnemy(void)
{
	const f32 maxdist = chraiByte(2) * 10.0f;
	const u8 label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteDetectEnemy(s_self(), chraiByte(2), label)) {
		return 0;
	}
	chrdata *self = s_self();
	if (!self) {
		chraiNext(4);
		return 0;
	}
	chrdata *best = nullptr;
	f32 bestdist = 10000000.0f;
	/* Far candidates are turned away on the squared distance before any other test or a root: the limit is the
	 * best's own square, or maxdist's (a whole number of at most 2550, so its square is exact); a root of a value
	 * not below a square is not below that square's root, so only the ones the search would take go on. */
	f32 limitsq = maxdist * maxdist;
	// Paired with chrSightForgetEye after the walk. The returns in between leave only the lambda
	// for one candidate, so the second call is still reached.
	if (chrSightKeepEye) {
		chrSightKeepEye(self);
	}
	s_forEachTeamChr([&](s32 team, s16 id) {
		// The walk counts teams from 0 to 7, while a character's team is a single bit: list 3 is
		// team 8.
		if ((1 << team) == self->team) {
			return;
		}
		chrdata *chr = chrFindByLiteralId(id);
		if (!chr || !chr->prop || !self->prop) {
			return;
		}
		const f32 sq = s_squaredDistance(self->prop, chr->prop);
		// Written as a negated less-than so that a distance that is not a number is refused too.
		// Zero, for a candidate on the very same spot, is also refused.
		if (!(sq < limitsq) || sq == 0.0f) {
			return;
		}
		if (chr == self || (chr->hidden & (HIDDEN_CUTSCENE | HIDDEN_DETECT_SKIP))
				|| (chr->chrflags & CHRFLAG_HIDDEN) || chr->team == TEAM_NONCOMBAT || chr->actiontype == ACT_DIE
				|| chr->actiontype == ACT_DEAD || s_knockedOut(chr->actiontype) || chrIsDead(chr)
				|| !chrCompareTeams(chr, self, 2)) {
			return;
		}
		if ((self->hidden & 0x80000000) && (chr->hidden & 0x40000000) && !(chr->hidden & 0x08000000)) {
			return;
		}
		const f32 d = sqrtf(sq);
		// Two slightly different squares can round to the same root, so the strict test is
		// repeated on the root. On a tie the candidate found first is kept.
		if (!(d < maxdist) || d == 0.0f || !(d < bestdist)) {
			return;
		}
		// Line of sight is asked last among the general tests, so only a candidate that would beat
		// the best so far gets that far.
		if (!chrHasLosToProp(self, chr->prop) || (chr->chrflags & CHRFLAG_HIDDEN)) {
			return;
		}
		// The angle test works on the character's current target, so the candidate is put there
		// for the call and the old target is put back whatever the answer. A yvisang of 0 means no
		// vertical limit.
		if (self->yvisang) {
			const s16 old = self->target;
			self->target = (s16)propGetIndexByChrId(self, chr->chrnum);
			const bool within = chrIsVerticalAngleToTargetWithin(self, self->yvisang) != 0;
			self->target = old;
			if (!within) {
				return;
			}
		}
		// These three change together: limitsq must be the square of bestdist, or the early test
		// would let through or drop the wrong candidates.
		best = chr;
		bestdist = d;
		limitsq = sq;
	});
	if (chrSightForgetEye) {
		chrSightForgetEye();
	}
	chraiBranch(s_setTargetTo(self, best), label, 4);
	return 0;
}

s32 aiDetectEnemyOnSameFloor(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteDetectEnemyOnSameFloor(s_self(), label)) {
		return 0;
	}
	chrdata *self = s_self();
	if (!self || !self->prop) {
		chraiNext(3);
		return 0;
	}
	// teamscandist is in steps of 40 units, with two special values: 50 gives 2000, 0 gives the
	// default 1500, and 255 gives 9999 and not 10200.
	const f32 scan = self->teamscandist == 0 ? 1500.0f : self->teamscandist == 255 ? 9999.0f : self->teamscandist * 40.0f;
	const bool unlimited = stageGetIndex(g_Vars.stagenum) == 0;
	chrdata *best = nullptr;
	// This start value also caps the search where the scan distance is waived, so nobody at 9999.9
	// or farther is chosen.
	f32 bestdist = 9999.9f;
	s_forEachTeamChr([&](s32, s16 id) {
		chrdata *chr = chrFindByLiteralId(id);
		/* chrIsDead counts the dying as dead; this scan takes them. */
		if (!chr || !chr->prop || chr->team == TEAM_NONCOMBAT || (chrIsDead(chr) && chr->actiontype != ACT_DIE)
				|| chr->actiontype == ACT_DEAD
				|| s_knockedOut(chr->actiontype) || !chrCompareTeams(chr, self, 2)
				|| (chr->hidden & (HIDDEN_CUTSCENE | 0x40000000)) || (chr->chrflags & CHRFLAG_HIDDEN)
				|| chr == self) {
			return;
		}
		const f32 dy = chr->prop->pos.y - self->prop->pos.y;
		// A height difference under 200 either way stands for the same floor. Neither rooms nor
		// line of sight are asked about.
		if (!(dy < 200.0f && dy > -200.0f)) {
			return;
		}
		const f32 d = s_distanceTo(self, chr);
		if (d < bestdist && (d < scan || unlimited)) {
			best = chr;
			bestdist = d;
		}
	});
	chraiBranch(s_setTargetTo(self, best), label, 3);
	return 0;
}

// [SECTION] the target and presets

s32 aiIfPresetsTargetIsNotMyTarget(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfPresetsTargetIsNotMyTarget,
			[](chrdata *chr) {
				// The preset is a character number and the target a prop index, so the preset is
				// converted before they are compared. An unset preset becomes -1, so any target
				// then counts as a different one.
				const s32 preset = chr->chrpreset1 >= 0 ? propGetIndexByChrId(chr, chr->chrpreset1) : -1;
				return chr->target != -1 && chr->target != preset;
			},
			3);
}

s32 aiIfChrTarget(void)
{
	const u8 chrnum = chraiByte(2), targetnum = chraiByte(3), any = chraiByte(4), label = chraiByte(5);
	if (scenarioSourceAiGraphExecuteIfChrTarget(s_self(), chrnum, targetnum, any, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	bool holds = false;
	// A player's character, or one named by the Varek reference, never satisfies this test.
	if (chr && chrnum != CHRREF_VAREK && !(chr->prop && chr->prop->type == PROPTYPE_PLAYER)) {
		// With any set, having some target is enough and targetnum is ignored. Otherwise the two
		// props must be the same object.
		if (any) {
			holds = chr->target != -1 && chr->prop;
		} else {
			chrdata *target = chrFindById(s_self(), targetnum);
			holds = target && target->prop && chrGetTargetProp(chr) == target->prop;
		}
	}
	chraiBranch(holds, label, 6);
	return 0;
}

s32 aiSetChrPresetToChrNearSelf(void)
{
	const u8 check = chraiByte(2), label = chraiByte(5);
	const f32 distance = s_dist(3);
	if (!scenarioSourceAiGraphExecuteSetChrPresetToChrNearSelf(s_self(), check, distance, label)) {
		chraiBranch(s_self() && chrSetChrPresetToChrNearSelf(check, s_self(), distance), label, 6);
	}
	return 0;
}

s32 aiSetChrPresetToChrNearPad(void)
{
	const u8 check = chraiByte(2), label = chraiByte(7);
	const f32 distance = s_dist(3);
	const u16 pad = chraiWord(5);
	if (!scenarioSourceAiGraphExecuteSetChrPresetToChrNearPad(s_self(), check, distance, pad, label)) {
		chraiBranch(s_self() && chrSetChrPresetToChrNearPad(check, s_self(), distance, pad), label, 8);
	}
	return 0;
}

s32 aiIfTargetMovingSlowly(void)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfTargetMovingSlowly(s_self(), chrnum, label)) {
		// Number 0 is taken here as the list's own character and is not looked up.
		chrdata *chr = chrnum == 0 ? s_self() : chrFindById(s_self(), chrnum);
		// The change must be under 50 either way, while the closer and away tests need more than
		// 50, so a change of exactly 50 satisfies none of the three.
		chraiBranch(chr && std::abs(chrGetDistanceLostToTargetInLastSecond(chr)) < 50, label, 4);
	}
	return 0;
}

// Whatever the called function's name suggests, a negative result counts as coming closer and a
// positive one as moving away.
s32 aiIfTargetMovingCloser(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfTargetMovingCloser,
			[](chrdata *chr) { return chrGetDistanceLostToTargetInLastSecond(chr) < -50; }, 3);
}

s32 aiIfTargetMovingAway(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfTargetMovingAway,
			[](chrdata *chr) { return chrGetDistanceLostToTargetInLastSecond(chr) > 50; }, 3);
}

s32 aiIfTargetIsPlayer(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfTargetIsPlayer,
			[](chrdata *chr) {
				prop *target = chrGetTargetProp(chr);
				return target && (target->type == 5 || target->type == PROPTYPE_PLAYER);
			},
			3);
}

s32 aiSetTargetToEyespyIfInSight(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteSetTargetToEyespyIfInSight(s_self(), label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool seen = false;
	if (self && g_Vars.players[self->p1p2] && g_Vars.players[self->p1p2]->eyespy) {
		eyespy *spy = g_Vars.players[self->p1p2]->eyespy;
		if (spy->prop && spy->prop->chr) {
			// The sight check looks at the current target, so the eyespy is made the target first.
			// It stays the target if it is seen; otherwise the old one returns.
			const s16 old = self->target;
			self->target = (s16)propGetIndex(spy->prop);
			seen = chrCheckCanSeeTarget(self) != 0;
			if (!seen) {
				self->target = old;
			}
		}
	}
	chraiBranch(seen, label, 3);
	return 0;
}

s32 aiSetRoomToSearch(void)
{
	const bool handled = scenarioSourceAiGraphExecuteSetRoomToSearch(s_self()) != 0;
	// A gate that handled the command makes self null here, which skips the effect, while the step
	// below is still taken in both cases.
	if (chrdata *self = handled ? nullptr : s_self()) {
		chrdata *target = chrFindById(self, CHRREF_TARGET);
		if (target && target->prop) {
			self->roomtosearch = (u16)target->prop->rooms[0];
		}
	}
	chraiNext(2);
	return 0;
}

s32 aiIfTargetYDifferenceLessThan(void)
{
	const f32 threshold = chraiByte(2) * 10.0f;
	const u8 label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfTargetYDifferenceLessThan(s_self(), chraiByte(2), label)) {
		chrdata *self = s_self();
		// The character's own prop is checked before the target is fetched, because the comparison
		// reads both positions.
		prop *target = self && self->prop ? chrGetTargetProp(self) : nullptr;
		chraiBranch(target && std::fabs(target->pos.y - self->prop->pos.y) < threshold, label, 4);
	}
	return 0;
}

/* Both kinds share one gate, told apart by greater_than. */
static s32 s_target2Test(s32 greater_than)
{
	const f32 distance = s_dist(2);
	const u8 label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteIfDistanceToTarget2(s_self(), distance, greater_than, label)) {
		const f32 actual = s_self() ? chrGetDistanceToTarget2(s_self()) : 0.0f;
		// Both forms are strict, so equality satisfies neither, and without a character neither
		// holds.
		chraiBranch(s_self() && (greater_than ? actual > distance : actual < distance), label, 5);
	}
	return 0;
}

s32 aiIfDistanceToTarget2LessThan(void)
{
	return s_target2Test(0);
}

s32 aiIfDistanceToTarget2GreaterThan(void)
{
	return s_target2Test(1);
}

// [SECTION] actions

s32 aiBeSurprisedSurrender(void)
{
	if (!scenarioSourceAiGraphExecuteBeSurprisedSurrender(s_self())) {
		if (s_self()) {
			chrTrySurprisedSurrender(s_self());
		}
		chraiNext(2);
	}
	return 0;
}

s32 ai0139(void)
{
	const u32 angle = chraiLong(2);
	const u8 speed = chraiByte(6), alternate = chraiByte(7);
	// This gate only replaces the effect, so the eight bytes are stepped whether it handled the
	// command or not. It takes alternate before speed, though speed comes first in the command.
	if (!scenarioSourceAiGraphExecuteOrbitTarget(s_self(), angle, alternate, speed) && s_self()) {
		coord pos = {};
		chr0f04c874(s_self(), angle, &pos, alternate, speed);
	}
	chraiNext(8);
	return 0;
}

s32 aiPunchOrKick(void)
{
	const u8 reverse = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecutePunchOrKick(s_self(), reverse, label)) {
		chraiBranch(s_self() && chrTryPunch(s_self(), reverse), label, 4);
	}
	return 0;
}

// Carries no label: the list is not told whether the attack began.
s32 ai0184(void)
{
	const u8 lower = chraiByte(2), upper = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteTryAttackAmount(s_self(), lower, upper)) {
		if (s_self()) {
			chrTryAttackAmount(s_self(), 0x200, 0, lower, upper);
		}
		chraiNext(4);
	}
	return 0;
}

s32 aiMiniZozevoTryPounce(void)
{
	const u8 a = chraiByte(2), c = chraiByte(5), label = chraiByte(6);
	const u16 b = chraiWord(3);
	if (!scenarioSourceAiGraphExecuteMiniZozevoTryPounce(s_self(), a, b, c, label)) {
		chraiBranch(s_self() && chrTrySkJump(s_self()), label, 7);
	}
	return 0;
}

s32 ai01bc(void)
{
	const u8 value = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfPouncebitsEq(s_self(), value, label)) {
		chraiBranch(s_self() && s_self()->pouncebits == value, label, 4);
	}
	return 0;
}

s32 aiDoPresetAnimation(void)
{
	const u8 preset = chraiByte(2);
	if (scenarioSourceAiGraphExecuteDoPresetAnimation(s_self(), preset)) {
		return 0;
	}
	// Presets 0 to 14 index the table, while 254 and 255 have meanings of their own. Everything
	// between is refused here, before it could read past the table's end.
	if (preset >= 15 && preset <= 253) {
		return chraiRefuseCommand("preset animation outside the table");
	}
	if (chrdata *chr = s_self()) {
		if (preset == 254) {
			// One one-handed weapon in either hand is enough for the easy animation. With empty
			// hands the hard one is chosen.
			const bool onehanded = (chr->weapons_held[1] && weaponIsOneHanded(chr->weapons_held[1]))
					|| (chr->weapons_held[0] && weaponIsOneHanded(chr->weapons_held[0]));
			chrTryStartAnim(chr, onehanded ? ANIM_FIX_GUN_JAM_EASY : ANIM_FIX_GUN_JAM_HARD, 0, -1, 0, 5, 0.5f);
		} else {
			s32 entry = preset;
			if (preset == 3) {
				// Preset 3 plays entry 3 or 4 at random, while preset 4 always plays entry 4.
				entry = 3 + (rngRandom() & 1);
			} else if (preset == 255) {
				// The mask gives 0 to 7, so the entry is 7 to 14, and 14 is the table's last.
				entry = 7 + (rngRandom() & 7);
			}
			chrTryStartAnim(chr, s_PresetAnims[entry], 0, -1, 0, 15, 0.5f);
		}
	}
	chraiNext(3);
	return 0;
}

s32 ai01b4(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfChrRepositionValid,
			[](chrdata *chr) {
				if (!chr->prop) {
					return false;
				}
				// The position is handed over as a copy, so the check cannot move the character
				// through it.
				coord pos = chr->prop->pos;
				return chr0f01f264(chr, &pos, chr->prop->rooms, 0, 0) != 0;
			},
			3);
}

// [SECTION] the dropped gun

s32 aiIfChrHasGun(void)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteIfChrHasNoGun(s_self(), chrnum, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		// The label is taken when gunprop is empty, as the gate's name says and contrary to the
		// handler's. The character must exist and have a model. The label is byte 4; byte 3 is not
		// read.
		chraiBranch(chr && chr->model && !chr->gunprop, label, 5);
	}
	return 0;
}

s32 aiDoGunCommand(void)
{
	const u8 mode = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteDoGunCommand(s_self(), mode, label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool holds = false;
	if (self && self->gunprop) {
		// Mode 0 sends the character to the gun and always holds when there is one. Mode 1 moves
		// nobody and asks whether the gun's hidden bit 0x80 is clear. Any other mode does not
		// hold.
		if (mode == 0) {
			chrGoToProp(self, self->gunprop, 1);
			holds = true;
		} else if (mode == 1) {
			holds = self->gunprop->obj && !(self->gunprop->obj->hidden & 0x80);
		}
	}
	chraiBranch(holds, label, 4);
	return 0;
}

s32 aiIfDistanceToGunLessThan(void)
{
	return s_distTest(scenarioSourceAiGraphExecuteIfDistanceToGunLessThan, [](chrdata *chr, f32 d) {
		// The offsets stay zero when there is no gun, so the test then holds for any distance
		// above 0. A list that cares must ask about the gun first.
		f32 dx = 0, dy = 0, dz = 0;
		if (chr->gunprop && chr->prop) {
			dx = chr->prop->pos.x - chr->gunprop->pos.x;
			dy = chr->prop->pos.y - chr->gunprop->pos.y;
			dz = chr->prop->pos.z - chr->gunprop->pos.z;
		}
		// This tests a box and not a radius: with d at 100, a gun 90 away on both x and z passes,
		// though it is about 127 away. Height has its own fixed limit of 200.
		return dy > -200.0f && dy < 200.0f && dx > -d && dx < d && dz > -d && dz < d;
	});
}

s32 aiRecoverGun(void)
{
	const u8 label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteRecoverGun(s_self(), label)) {
		return 0;
	}
	if (chrdata *self = s_self()) {
		prop *gun = self->gunprop;
		// The character forgets the gun before it is checked, so one that can no longer be taken
		// is not tried again.
		self->gunprop = nullptr;
		// A gun with a parent is attached to another prop and no longer lies free, so it is left
		// where it is.
		if (gun && gun->obj && !gun->parent && gun->type == PROPTYPE_WEAPON) {
			// The prop is taken out of its rooms and the lists before it is equipped, so that it
			// does not stay in the world as a loose object while it is held.
			propDeregisterRooms(gun);
			propDelist(gun);
			propDisable(gun);
			if (chrEquipWeapon) {
				chrEquipWeapon(gun->weapon, self);
			}
		}
	}
	// The jump is taken whether or not a gun was recovered, so arriving at the label does not
	// prove that the character is armed.
	g_Vars.aioffset = chraiGoToLabelInRun(g_Vars.aioffset, label);
	return 0;
}

} // extern "C"
