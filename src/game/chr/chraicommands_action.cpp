/*
 * The gated character action commands: stop, kneel, surrender, fade out,
 * remove, the evasion and attack tries, the attack-state tests, facing an
 * entity, the grenade check, damage by a gun setting and item drops;
 * walking, jogging or running to a pad with the test for having stopped;
 * the line of sight to the target and seeing it; and setting the target.
 *
 * Each asks its graph gate first (full gates: a gate that handled the
 * command has moved the offset) and otherwise runs the character's "try"
 * operation, branching to its label when the action started. The go-to-pad
 * gates leave the offset to their handler, which moves past the command
 * whether the gate or the legacy call sent the character.
 */
#include <math.h>

#include "chrai_local.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/guntypes.h"
#include "game/hover.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"
#include "scenario_source_ai_svc.h"

namespace {

chrdata *s_self()
{
	return g_Vars.chrdata;
}

s32 s_simple(s32 (*gate)(struct chrdata *), s32 (*action)(struct chrdata *))
{
	if (!gate(s_self())) {
		if (s_self()) {
			action(s_self());
		}
		chraiNext(2);
	}
	return 0;
}

s32 s_try(s32 (*gate)(struct chrdata *, s32), s32 (*action)(struct chrdata *))
{
	const u8 label = chraiByte(2);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && action(s_self()), label, 3);
	}
	return 0;
}

s32 s_tryEntity(s32 (*gate)(struct chrdata *, u32, u32, s32), s32 (*action)(struct chrdata *, u32, s32))
{
	const u32 type = chraiWord(2), id = chraiWord(4);
	const u8 label = chraiByte(6);
	if (!gate(s_self(), type, id, label)) {
		chraiBranch(s_self() && action(s_self(), type, (s32)id), label, 7);
	}
	return 0;
}

/* chrFaceEntity takes its entity id unsigned; a direct call keeps the pointer types exact. */
s32 s_faceEntity(chrdata *chr, u32 type, s32 id)
{
	return chrFaceEntity(chr, type, id);
}

} // namespace

extern "C" {

s32 aiStop(void)
{
	if (!scenarioSourceAiGraphExecuteStop(s_self(), g_Vars.hovercar)) {
		if (s_self()) {
			chrTryStop(s_self());
		} else if (g_Vars.hovercar) {
			chopperStop(g_Vars.hovercar);
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiKneel(void) { return s_simple(scenarioSourceAiGraphExecuteKneel, chrTryKneel); }
s32 aiSurrender(void) { return s_simple(scenarioSourceAiGraphExecuteSurrender, chrTrySurrender); }
s32 aiFadeOut(void) { return s_simple(scenarioSourceAiGraphExecuteFadeOut, chrFadeOut); }

s32 aiRemoveChr(void)
{
	const u8 chrnum = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteRemoveChr(s_self(), chrnum)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		if (chr && chr->prop) {
			chr->hidden |= CHRH_REMOVE;
		}
		chraiNext(3);
	}
	return 0;
}

/* The new target is byte 2's character (mode 0) or that character's own target (any other mode); a flags byte
 * other than 0 names no target. A vehicle's run takes byte 2 as its target character, even when the gate handled
 * the command. */
s32 aiSetTarget(void)
{
	const u8 chrnum = chraiByte(2), mode = chraiByte(3), flags = chraiByte(4);
	const s32 gated = scenarioSourceAiGraphExecuteSetTarget(s_self(), g_Vars.hovercar, chrnum, mode, flags);
	chrdata *self = s_self();
	if (self) {
		if (!gated && flags == 0) {
			s32 target = -1;
			if (mode == 0) {
				target = propGetIndexByChrId(self, chrnum);
			} else if (chrdata *other = chrFindById(self, chrnum)) {
				target = other->target;
			}
			if (target != self->target) {
				self->lastvisibletarget60 = 0;
				self->lastseetarget60 = 0;
				self->lastheartarget60 = 0;
				self->hidden &= ~0x2u;
				self->chrflags &= ~0x4u;
				self->target = (s16)target;
			}
		}
	} else if (g_Vars.hovercar) {
		chopperSetTarget(&g_Vars.hovercar->base, chrnum);
	}
	chraiNext(5);
	return 0;
}

s32 aiTrySidestep(void) { return s_try(scenarioSourceAiGraphExecuteTrySidestep, chrTrySidestep); }
s32 aiTryJumpOut(void) { return s_try(scenarioSourceAiGraphExecuteTryJumpOut, chrTryJumpOut); }
s32 aiTryRunSideways(void) { return s_try(scenarioSourceAiGraphExecuteTryRunSideways, chrTryRunSideways); }
s32 aiTryAttackWalk(void) { return s_try(scenarioSourceAiGraphExecuteTryAttackWalk, chrTryAttackWalk); }
s32 aiTryAttackRun(void) { return s_try(scenarioSourceAiGraphExecuteTryAttackRun, chrTryAttackRun); }
s32 aiTryAttackRoll(void) { return s_try(scenarioSourceAiGraphExecuteTryAttackRoll, chrTryAttackRoll); }

s32 aiTryAttackStand(void) { return s_tryEntity(scenarioSourceAiGraphExecuteTryAttackStand, chrTryAttackStand); }
s32 aiTryAttackKneel(void) { return s_tryEntity(scenarioSourceAiGraphExecuteTryAttackKneel, chrTryAttackKneel); }
s32 aiTryAttackLie(void) { return s_tryEntity(scenarioSourceAiGraphExecuteTryAttackLie, chrTryAttackLie); }
s32 aiFaceEntity(void) { return s_tryEntity(scenarioSourceAiGraphExecuteFaceEntity, s_faceEntity); }
s32 aiConsiderGrenadeThrow(void)
{
	return s_tryEntity(scenarioSourceAiGraphExecuteConsiderGrenadeThrow, chrConsiderGrenadeThrow);
}

s32 aiTryModifyAttack(void)
{
	const u32 type = chraiWord(2), id = chraiWord(4);
	const u8 label = chraiByte(6);
	if (!scenarioSourceAiGraphExecuteTryModifyAttack(s_self(), g_Vars.hovercar, type, id, label)) {
		const bool started = (s_self() && chrTryModifyAttack(s_self(), type, (s32)id))
				|| (g_Vars.hovercar && chopperAttack(g_Vars.hovercar));
		chraiBranch(started, label, 7);
	}
	return 0;
}

s32 ai00f0(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfAttackLocked(s_self(), label)) {
		chrdata *chr = s_self();
		chraiBranch(chr && chr->actiontype == ACT_ATTACK && chr->act_attack.reaim == 0 && (chr->act_attack.flags & 0x40),
				label, 3);
	}
	return 0;
}

s32 aiIfAttacking(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfAttacking(s_self(), label)) {
		chraiBranch(s_self() && s_self()->actiontype == ACT_ATTACK, label, 3);
	}
	return 0;
}

/* Speed 0 walks, 1 jogs, 2 runs; the command moves on whether or not the character set off. */
static s32 s_goToPad(s32 handled, u32 pad, u32 speed, u32 length)
{
	if (!handled && s_self()) {
		chrGoToPad(s_self(), (s32)pad, speed);
	}
	chraiNext(length);
	return 0;
}

s32 aiJogToPad(void)
{
	return s_goToPad(scenarioSourceAiGraphExecuteJogToPad(s_self(), chraiWord(2)), chraiWord(2), 1, 4);
}

s32 aiWalkToPad(void)
{
	return s_goToPad(scenarioSourceAiGraphExecuteWalkToPad(s_self(), chraiWord(2)), chraiWord(2), 0, 4);
}

s32 aiRunToPad(void)
{
	return s_goToPad(scenarioSourceAiGraphExecuteRunToPad(s_self(), chraiWord(2)), chraiWord(2), 2, 4);
}

s32 aiGoToPadPreset(void)
{
	const u8 code = chraiByte(2);
	const s32 handled = scenarioSourceAiGraphExecuteGoToPadPreset(s_self(), code);
	return s_goToPad(handled, s_self() ? (u32)(s32)s_self()->padpreset1 : 0, code == 0 ? 0 : code == 1 ? 1 : 2, 3);
}

s32 aiIfStopped(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfStopped(s_self(), label)) {
		chraiBranch(s_self() && chrIsStopped(s_self()), label, 3);
	}
	return 0;
}

s32 chrHasLosToTarget(chrdata *chr); // chraction.h's, whose other declarations clash with the gates' here
/* The machines' library lies above the characters'; a program without it has no chopper to ask. */
s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov) __attribute__((weak));
s32 chopperCheckTargetInSight(defaultobj *obj) __attribute__((weak));

/* A character's line of sight to its target; failing that, a running chopper's view of its own (64/256 of a turn
 * off its heading, then a clear line). */
s32 aiIfLosToTarget(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfLosToTarget(s_self(), g_Vars.hovercar, label)) {
		return 0;
	}
	bool sees = s_self() && chrHasLosToTarget(s_self());
	if (!sees && g_Vars.hovercar && chopperCheckTargetInFov && chopperCheckTargetInSight) {
		defaultobj *obj = &g_Vars.hovercar->base;
		sees = chopperCheckTargetInFov(obj, 64) && chopperCheckTargetInSight(obj);
	}
	chraiBranch(sees, label, 3);
	return 0;
}

s32 chrCheckCanSeeTarget(chrdata *chr); // chraction.h's

/* Seeing the target (range, blind arc, fog, the reaction draw, then the line). */
s32 aiIfCanSeeTarget(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfCanSeeTarget(s_self(), label)) {
		chraiBranch(s_self() && s_self()->prop && chrCheckCanSeeTarget(s_self()), label, 3);
	}
	return 0;
}

s32 ai0019(void)
{
	const u8 chrnum = chraiByte(2), hitpart = chraiByte(3);
	gset gs = {chraiByte(4), chraiByte(5), chraiByte(6), chraiByte(7)};
	if (!scenarioSourceAiGraphExecuteApplyGsetDamage(s_self(), chrnum, hitpart, &gs)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		if (chr && chr->prop) {
			coord zero = {};
			chrDamageByImpact(chr, gsetGetDamage(&gs), &zero, &gs, nullptr, (s8)hitpart);
		}
		chraiNext(8);
	}
	return 0;
}

s32 aiChrDamageChr(void)
{
	const u8 attacker = chraiByte(2), victim = chraiByte(3), hitpart = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteChrDamageChr(s_self(), attacker, victim, hitpart)) {
		chrdata *achr = chrFindById(s_self(), attacker);
		chrdata *vchr = chrFindById(s_self(), victim);
		if (achr && achr->prop && vchr && vchr->prop) {
			// The first hand that holds a usable weapon strikes; an unarmed attacker deals nothing.
			prop *gun = chrGetHeldUsableProp(achr, 0);
			gun = gun ? gun : chrGetHeldUsableProp(achr, 1);
			if (gun && gun->type == PROPTYPE_WEAPON && gun->obj) {
				gset gs = ((weaponobj *)gun->obj)->gunsettings;
				coord dir = {vchr->prop->pos.x - achr->prop->pos.x, vchr->prop->pos.y - achr->prop->pos.y,
					vchr->prop->pos.z - achr->prop->pos.z};
				const f32 len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
				if (len > 0) {
					dir = {dir.x / len, dir.y / len, dir.z / len};
				}
				chrDamageByImpact(vchr, gsetGetDamage(&gs), &dir, &gs, achr->prop, (s8)hitpart);
			}
		}
		chraiNext(5);
	}
	return 0;
}

s32 aiDropItem(void)
{
	const u32 modelnum = chraiWord(2);
	const u8 weaponnum = chraiByte(4), label = chraiByte(5);
	if (!scenarioSourceAiGraphExecuteDropItem(s_self(), modelnum, weaponnum, label)) {
		chraiBranch(s_self() && chrDropItem(s_self(), modelnum, weaponnum), label, 6);
	}
	return 0;
}

} // extern "C"
