/*
 * The AI conditions on characters and what the running character perceives:
 * its action (idle, patrolling), whether a character is dead, finished
 * dying or knocked out, hearing and sight records, seen injuries and
 * deaths, lines of sight (with a running chopper's view as the fallback),
 * nearly-in-sight and aiming tests, near misses, suspicious items, the
 * on-screen and field-of-view tests, arghs, health, shield and the injury
 * bits.
 *
 * Each asks its graph gate first (full gates: a gate that handled the
 * command has moved the offset), then jumps to its label when the
 * condition holds and steps over itself otherwise. An id naming no
 * character takes the branch of the dead, death-finished and knocked-out
 * tests and falls through every other test. The two health tests keep the
 * inverted sense stored lists were written against, and the injury tests
 * clear the bit they report.
 */
#include "chrai_local.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrdamage.h"
#include "game/hover.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

/* The machines' library lies above the characters'; a program without it has no chopper to ask. */
extern "C" s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov) __attribute__((weak));
extern "C" s32 chopperCheckTargetInSight(defaultobj *obj) __attribute__((weak));

namespace {

/* 256 steps a turn, with the turn as stored lists were tuned against (a little under 2 pi). */
constexpr f32 AI_TURN = 6.282185f;

chrdata *s_self()
{
	return g_Vars.chrdata;
}

player *s_playerOf(chrdata *chr)
{
	if (!chr->prop || chr->prop->type != PROPTYPE_PLAYER) {
		return nullptr;
	}
	const s32 n = playermgrGetPlayerNumByProp(chr->prop);
	return n >= 0 && n < (s32)(sizeof(g_Vars.players) / sizeof(g_Vars.players[0])) ? g_Vars.players[n] : nullptr;
}

/* A condition with only a label, on the running character. */
s32 s_test(s32 (*gate)(struct chrdata *, s32), bool (*test)(chrdata *))
{
	const u8 label = chraiByte(2);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && test(s_self()), label, 3);
	}
	return 0;
}

/* A condition on character byte 2 (resolved after the gate), label byte 3; missing says what a missing one gives. */
s32 s_chrTest(s32 (*gate)(struct chrdata *, s32, s32), bool (*test)(chrdata *), bool missing)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (!gate(s_self(), chrnum, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		chraiBranch(chr ? test(chr) : missing, label, 4);
	}
	return 0;
}

/* A condition on byte 2 against the running character, label byte 3. */
s32 s_byteTest(s32 (*gate)(struct chrdata *, s32, s32), bool (*test)(chrdata *, u8))
{
	const u8 value = chraiByte(2), label = chraiByte(3);
	if (!gate(s_self(), value, label)) {
		chraiBranch(s_self() && test(s_self(), value), label, 4);
	}
	return 0;
}

/* The chopper's view of its target: within 64/256 of a turn of its heading, then a clear line. */
bool s_chopperSees()
{
	if (!g_Vars.hovercar || !chopperCheckTargetInFov || !chopperCheckTargetInSight) {
		return false;
	}
	defaultobj *obj = &g_Vars.hovercar->base;
	return chopperCheckTargetInFov(obj, 64) && chopperCheckTargetInSight(obj);
}

f32 s_health(chrdata *chr)
{
	if (player *p = s_playerOf(chr)) {
		return 8.0f * p->varekhealth;
	}
	return chr->maxdamage - chr->damage;
}

bool s_isSuspicious(prop *p)
{
	if (p->type == PROPTYPE_EXPLOSION) {
		return true;
	}
	if ((p->type != PROPTYPE_WEAPON && p->type != PROPTYPE_OBJ) || !p->obj) {
		return false;
	}
	if (p->obj->hidden & 0x00100000) {
		return true;
	}
	return p->type == PROPTYPE_OBJ && !objIsHealthy(p->obj);
}

/* The health tests: greater jumps when the health is below the value, less when above. */
s32 s_healthTest(s32 (*gate)(struct chrdata *, s32, f32, s32), bool below)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(4);
	const f32 value = chraiByte(3) * 0.1f;
	if (!gate(s_self(), chrnum, value, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		bool holds = false;
		if (chr && chr->prop) {
			const f32 health = s_health(chr);
			holds = below ? value > health : value < health;
		}
		chraiBranch(holds, label, 5);
	}
	return 0;
}

s32 s_shieldTest(s32 (*gate)(struct chrdata *, s32, f32, s32), bool less)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(5);
	const f32 value = chraiWord(3) * 0.1f;
	if (!gate(s_self(), chrnum, value, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		bool holds = false;
		if (chr) {
			const f32 shield = chrGetShield(chr);
			holds = less ? value > shield : value < shield;
		}
		chraiBranch(holds, label, 6);
	}
	return 0;
}

/* The injury bits report once: the bit goes when the jump is taken. */
s32 s_flagOnce(s32 (*gate)(struct chrdata *, s32, s32), u32 flag)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (!gate(s_self(), chrnum, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		const bool holds = chr && (chr->chrflags & flag);
		if (holds) {
			chr->chrflags &= ~flag;
		}
		chraiBranch(holds, label, 4);
	}
	return 0;
}

s32 s_nearlyInSight(s32 (*gate)(struct chrdata *, u32, s32), s32 (*test)(chrdata *, s32))
{
	const u32 distance = chraiLong(2);
	const u8 label = chraiByte(6);
	if (!gate(s_self(), distance, label)) {
		chraiBranch(s_self() && test(s_self(), (s32)distance), label, 7);
	}
	return 0;
}

} // namespace

extern "C" {

s32 chrHasLosToTarget(chrdata *chr);

// [SECTION] action and life

s32 aiIfIdle(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfIdle, [](chrdata *c) { return c->actiontype == ACT_ANIM; });
}

s32 aiIfPatrolling(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfPatrolling, [](chrdata *c) {
		return c->actiontype == ACT_PATROL || (c->actiontype == ACT_GOPOS && (c->act_gopos.flags & 0x08));
	});
}

/* A player's body never reads as dead here (its death is the player's); a body without a model does. */
s32 aiIfChrDead(void)
{
	return s_chrTest(scenarioSourceAiGraphExecuteIfChrDead, [](chrdata *c) {
		return !(c->prop && c->prop->type == PROPTYPE_PLAYER) && (!c->model || chrIsDead(c));
	}, true);
}

s32 aiIfChrDeathAnimationFinished(void)
{
	return s_chrTest(scenarioSourceAiGraphExecuteIfChrDeathAnimationFinished, [](chrdata *c) {
		if (!c->prop) {
			return true;
		}
		if (c->prop->type == PROPTYPE_PLAYER) {
			player *p = s_playerOf(c);
			return p && p->isdead != 0;
		}
		return c->actiontype == ACT_DEAD;
	}, true);
}

s32 aiIfChrKnockedOut(void)
{
	return s_chrTest(scenarioSourceAiGraphExecuteIfChrKnockedOut, [](chrdata *c) {
		if (c->prop && c->prop->type == PROPTYPE_PLAYER) {
			return false;
		}
		return !c->model || c->actiontype == ACT_DRUGGEDDROP || c->actiontype == ACT_DRUGGEDKO
				|| c->actiontype == ACT_DRUGGEDCOMINGUP;
	}, true);
}

// [SECTION] hearing and sight

s32 aiIfHearsTarget(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfHearsTarget, [](chrdata *c) { return chrIsHearingTarget(c) != 0; });
}

s32 aiIfSawTargetRecently(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfSawTargetRecently,
			[](chrdata *c) { return chrSawTargetRecently(c) != 0; });
}

s32 aiIfHeardTargetRecently(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfHeardTargetRecently,
			[](chrdata *c) { return chrHeardTargetRecently(c) != 0; });
}

s32 aiIfSawInjury(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfSawInjury, [](chrdata *c, u8 kind) { return chrSawInjury(c, kind) != 0; });
}

s32 aiIfSawDeath(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfSawDeath, [](chrdata *c, u8 kind) { return chrSawDeath(c, kind) != 0; });
}

s32 aiIfLosToAttackTarget(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfLosToAttackTarget(s_self(), g_Vars.hovercar, label)) {
		chrdata *chr = s_self();
		bool sees = chr && chr->prop && chrHasLosToAttackTarget(chr, &chr->prop->pos, chr->prop->rooms, 1);
		sees = sees || s_chopperSees();
		chraiBranch(sees, label, 3);
	}
	return 0;
}

s32 aiIfLosToChr(void)
{
	return s_chrTest(scenarioSourceAiGraphExecuteIfLosToChr, [](chrdata *c) {
		return c->prop && s_self() && chrHasLosToPos(s_self(), &c->prop->pos, c->prop->rooms);
	}, false);
}

s32 aiIfTargetNearlyInSight(void)
{
	return s_nearlyInSight(scenarioSourceAiGraphExecuteIfTargetNearlyInSight, chrIsTargetNearlyInSight);
}

s32 aiIfNearlyInTargetsSight(void)
{
	return s_nearlyInSight(scenarioSourceAiGraphExecuteIfNearlyInTargetsSight, chrIsNearlyInTargetsSight);
}

s32 aiIfTargetAimingAtMe(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfTargetAimingAtMe,
			[](chrdata *c) { return chrIsTargetAimingAtMe(c) != 0; });
}

s32 aiIfNearMiss(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfNearMiss, [](chrdata *c) { return chrResetNearMiss(c) != 0; });
}

/* Every suspicious prop in the character's rooms gets its line-of-sight test, as stored lists were timed with. */
s32 aiIfSeesSuspiciousItem(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfSeesSuspiciousItem, [](chrdata *c) {
		if (!c->prop) {
			return false;
		}
		s16 propnums[256 + 1];
		roomGetProps(c->prop->rooms, propnums, 256);
		bool sees = false;
		for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
			if (!g_Vars.props || propnums[i] >= g_Vars.maxprops) {
				continue;
			}
			prop *p = &g_Vars.props[propnums[i]];
			if (s_isSuspicious(p) && chrHasLosToProp(c, p)) {
				sees = true;
			}
		}
		return sees;
	});
}

// [SECTION] on screen and fields of view

s32 aiIfNeverBeenOnScreen(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfNeverBeenOnScreen,
			[](chrdata *c) { return (c->chrflags & CHRC_DRAWN) == 0; });
}

s32 aiIfOnScreen(void)
{
	return s_test(scenarioSourceAiGraphExecuteIfOnScreen,
			[](chrdata *c) { return c->prop && (c->prop->flags & (0x02 | 0x40 | 0x80)) != 0; });
}

s32 aiIfChrInOnScreenRoom(void)
{
	return s_chrTest(scenarioSourceAiGraphExecuteIfChrInOnScreenRoom, [](chrdata *c) {
		bool onscreen = false;
		for (s32 i = 0; c->prop && i < 8 && c->prop->rooms[i] != -1; i++) {
			if (bgRoomIsOnscreen(c->prop->rooms[i])) {
				onscreen = true;
			}
		}
		return onscreen;
	}, false);
}

s32 aiIfRoomIsOnScreen(void)
{
	const u16 pad = chraiWord(2);
	const u8 label = chraiByte(4);
	// The gate finds the room itself, after its pad check.
	if (!scenarioSourceAiGraphExecuteIfRoomIsOnScreen(s_self(), pad, label)) {
		const s32 room = s_self() ? chrGetPadRoom(s_self(), pad) : -1;
		chraiBranch(room >= 0 && bgRoomIsOnscreen(room), label, 5);
	}
	return 0;
}

s32 aiIfTargetInFovLeft(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfTargetInFovLeft,
			[](chrdata *c, u8 angle) { return chrGetAngleToTarget(c) < angle * AI_TURN / 256.0f; });
}

s32 aiIfTargetOutOfFovLeft(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfTargetOutOfFovLeft,
			[](chrdata *c, u8 angle) { return chrGetAngleToTarget(c) > angle * AI_TURN / 256.0f; });
}

s32 aiIfTargetInFov(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfTargetInFov,
			[](chrdata *c, u8 angle) { return chrIsTargetInFov(c, angle, 0) != 0; });
}

s32 aiIfTargetOutOfFov(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfTargetOutOfFov,
			[](chrdata *c, u8 angle) { return chrIsTargetInFov(c, angle, 0) == 0; });
}

/* Mode nonzero: the character's own vertical field; 0 of it never jumps. Mode 0: the selector picks the running
 * character inside the target's horizontal field, or the vertical angle test with the angle byte. */
s32 aiIfCheckFovWithTarget(void)
{
	const u8 angle = chraiByte(2), selector = chraiByte(3), mode = chraiByte(4), label = chraiByte(5);
	if (scenarioSourceAiGraphExecuteIfCheckFovWithTarget(s_self(), angle, selector, mode, label)) {
		return 0;
	}
	chrdata *chr = s_self();
	bool holds = false;
	if (chr && mode) {
		holds = chr->yvisang != 0 && !chrIsVerticalAngleToTargetWithin(chr, chr->yvisang);
	} else if (chr) {
		holds = selector ? chrIsInTargetsFovX(chr, angle) != 0 : chrIsVerticalAngleToTargetWithin(chr, angle) != 0;
	}
	chraiBranch(holds, label, 6);
	return 0;
}

// [SECTION] arghs, health, shield and injury

s32 aiIfNumArghsLessThan(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfNumArghsLessThan,
			[](chrdata *c, u8 n) { return chrGetNumArghs(c) < n; });
}

s32 aiIfNumArghsGreaterThan(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfNumArghsGreaterThan,
			[](chrdata *c, u8 n) { return chrGetNumArghs(c) > n; });
}

s32 aiIfNumCloseArghsLessThan(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfNumCloseArghsLessThan,
			[](chrdata *c, u8 n) { return chrGetNumCloseArghs(c) < n; });
}

s32 aiIfNumCloseArghsGreaterThan(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfNumCloseArghsGreaterThan,
			[](chrdata *c, u8 n) { return chrGetNumCloseArghs(c) > n; });
}

s32 aiIfChrHealthGreaterThan(void) { return s_healthTest(scenarioSourceAiGraphExecuteIfChrHealthGreaterThan, true); }
s32 aiIfChrHealthLessThan(void) { return s_healthTest(scenarioSourceAiGraphExecuteIfChrHealthLessThan, false); }
s32 aiIfChrShieldLessThan(void) { return s_shieldTest(scenarioSourceAiGraphExecuteIfChrShieldLessThan, true); }
s32 aiIfChrShieldGreaterThan(void) { return s_shieldTest(scenarioSourceAiGraphExecuteIfChrShieldGreaterThan, false); }
s32 aiIfInjured(void) { return s_flagOnce(scenarioSourceAiGraphExecuteIfInjured, CHRC_DAMAGED); }
s32 aiIfShieldDamaged(void) { return s_flagOnce(scenarioSourceAiGraphExecuteIfShieldDamaged, CHRC_SHIELDHIT); }

} // extern "C"
