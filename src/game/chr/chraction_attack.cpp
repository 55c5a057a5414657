/*
 * The attack actions: standing, kneeling and lying attacks (ACT_ATTACK), a
 * measured burst (ACT_ATTACKAMOUNT), walking or running while firing
 * (ACT_ATTACKWALK) and a roll followed by firing (ACT_ATTACKROLL).
 *
 * An attack never shoots itself. It picks an attack configuration (an
 * animation with its turn, fire, shot and aim windows) from the race's
 * tables, turns the body toward the attack entity, aims within the
 * configuration's limits and decides tick by tick which hand fires: a hand
 * that fires sets its bit in chrdata.hidden (0x8 right, 0x4 left) and the
 * per-frame shooting driver (chr_shoot.cpp) takes the shot.
 *
 * Stand and kneel tables hold 32 groups by the relative angle to the
 * entity (sector 0 and 31 straight ahead); a configuration is a random
 * member of its sector's group. A hand whose weapon has an automatic rate
 * fires throughout the fire window (the shooting code keeps the rate);
 * one without fires once per animation cycle inside the shot window, and
 * the shot part of the animation loops for each further shot.
 *
 * An attack that starts while the model still merges two animations sets
 * CHRH_NEEDANIM and the next settled tick starts it. Random draws come in
 * a fixed order (hands, member, next gun, shots), which replays and peers
 * rely on.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] starting attacks
 *   [SECTION] ticks of the standing, kneeling and lying attack
 *   [SECTION] the measured burst
 *   [SECTION] walking attacks
 *   [SECTION] rolling attacks
 *   [SECTION] the tries of the AI commands
 *   [SECTION] attack records
 */
#include <math.h>

#include "chraction_local.h"
#include "chr_local.h"
#include "game/bgun.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

/* The robot's own attack (its guns' code; weak: a program without it leaves the robot as it is). */
extern "C" void robotAttack(chrdata *chr) __attribute__((weak));

namespace {

constexpr f32 TURN = 6.2831855f;
constexpr u32 HIDDEN_FIRE_LEFT = 0x4, HIDDEN_FIRE_RIGHT = 0x8;
constexpr u32 CHRFLAG_HURTTARGET = 0x80000000u;
constexpr u32 ATTACKFLAG_AIMONLY = 0x20, ATTACKFLAG_AIMHELD = 0x40, ATTACKFLAG_ONEBURST = 0x80,
	ATTACKFLAG_TARGET = 0x200;
constexpr s32 WALK_ENTRIES = 8, ROLL_ENTRIES = 20;

enum class Table { HEAVY, LIGHT, DUAL };

// [SECTION] helpers

s32 s_randomBit()
{
	return (s32)(rngRandom() % 2);
}

s8 s_clampShots(s32 n)
{
	return (s8)(n > 127 ? 127 : n < 0 ? 0 : n);
}

s32 s_listLen(const attackanimconfig *list)
{
	s32 n = 0;
	while (list && list[n].animnum != 0 && n < 1000) {
		n++;
	}
	return n;
}

s32 s_weaponNum(prop *gun)
{
	if (!gun || gun->type != PROPTYPE_WEAPON || !gun->obj) {
		return WEAPON_NONE;
	}
	return ((weaponobj *)gun->obj)->gunsettings.weaponnum;
}

s32 s_weaponFunc(prop *gun)
{
	return gun && gun->type == PROPTYPE_WEAPON && gun->obj ? ((weaponobj *)gun->obj)->gunsettings.weaponfunc : 0;
}

bool s_singleShot(chrdata *chr, s32 weaponnum)
{
	switch (weaponnum) {
	case WEAPON_ROCKETLAUNCHER:
	case WEAPON_ROCKETLAUNCHER_34:
	case WEAPON_SLAYER:
	case WEAPON_DEVASTATOR:
		return true;
	default:
		break;
	}
	if (g_Vars.normmplayerisrunning) {
		return false;
	}
	return (weaponnum == WEAPON_RO357MAGNUM && chr->headnum != 40 && chr->headnum != 19)
		|| weaponnum == WEAPON_RO357LX || weaponnum == WEAPON_SHOTGUN;
}

bool s_hasGun(chrdata *chr)
{
	return chrGetHeldUsableProp(chr, 0) || chrGetHeldUsableProp(chr, 1);
}

f32 s_lastFrame(model *m)
{
	return (f32)(modelGetNumAnimFrames(m) - 1);
}

f32 s_frame(chrdata *chr)
{
	return chr->model ? modelGetCurAnimFrame(chr->model) : 0;
}

s16 s_animNum(chrdata *chr)
{
	return chr->model ? modelGetAnimNum(chr->model) : 0;
}

void s_setEnd(model *m, f32 end)
{
	modelSetAnimEndFrame(m, end >= 0 ? end : s_lastFrame(m));
}

/* The stand and kneel hand rule: which hands fire, whether mirrored, and the table kind it implies. */
Table s_chooseHands(chrdata *chr, s32 *flip, s8 firing[2])
{
	prop *right = chrGetHeldProp(chr, 0), *left = chrGetHeldProp(chr, 1);
	firing[0] = firing[1] = 0;
	if (right && left) {
		const bool ru = chrGetHeldUsableProp(chr, 0) != nullptr, lu = chrGetHeldUsableProp(chr, 1) != nullptr;
		if (ru && lu) {
			*flip = s_randomBit();
			if (rngRandom() % 3 != 0) {
				firing[0] = firing[1] = 1;
				return Table::DUAL;
			}
			firing[*flip] = 1;
			return Table::LIGHT;
		}
		*flip = ru ? 0 : 1;
		firing[*flip] = 1;
		return Table::LIGHT;
	}
	*flip = (!right && left) ? 1 : 0;
	firing[*flip] = 1;
	return !weaponIsOneHanded(right) && !weaponIsOneHanded(left) ? Table::HEAVY : Table::LIGHT;
}

attackanimgroup *(*s_standTable(Table t))[32]
{
	return t == Table::DUAL ? g_StandDualAttackAnims : t == Table::LIGHT ? g_StandLightAttackAnims
										 : g_StandHeavyAttackAnims;
}

attackanimgroup *(*s_kneelTable(Table t))[32]
{
	return t == Table::DUAL ? g_KneelDualAttackAnims : t == Table::LIGHT ? g_KneelLightAttackAnims
										 : g_KneelHeavyAttackAnims;
}

/*
 * The per-hand weapon classes of the firing hands into the record's fields: false when a firing hand has lost its
 * gun. dorecoil starts set and is cleared by a laser or any automatic weapon; an automatic weapon makes the attack
 * one burst.
 */
bool s_classifyHands(chrdata *chr, const s8 firing[2], s8 everytick[2], s8 singleshot[2], s8 *dorecoil, s8 *dooneburst)
{
	*dorecoil = 1;
	*dooneburst = 0;
	for (s32 i = 0; i < 2; i++) {
		everytick[i] = 0;
		singleshot[i] = 0;
		if (!firing[i]) {
			continue;
		}
		prop *gun = chrGetHeldProp(chr, i);
		if (!gun) {
			return false;
		}
		const s32 num = s_weaponNum(gun);
		if (weaponGetNumTicksPerShot((u32)num, (u32)s_weaponFunc(gun)) <= 0) {
			everytick[i] = 1;
			if (num == WEAPON_LASER) {
				*dorecoil = 0;
			}
		} else {
			*dorecoil = 0;
			*dooneburst = 1;
		}
		singleshot[i] = s_singleShot(chr, num) ? 1 : 0;
	}
	return true;
}

/* Both hands single-shot: 2; one: 1; one burst asked for: 1; else 2-5, and 2-5 more when both hands fire. */
s8 s_maxShots(const act_attack &a, u32 flags)
{
	const s32 singles = (a.singleshot[0] ? 1 : 0) + (a.singleshot[1] ? 1 : 0);
	if (singles == 2) {
		return 2;
	}
	if (singles == 1) {
		return 1;
	}
	if (flags & ATTACKFLAG_ONEBURST) {
		return 1;
	}
	s32 n = 2 + (s32)(rngRandom() % 4);
	if (a.firegun[0] && a.firegun[1]) {
		n += 2 + (s32)(rngRandom() % 4);
	}
	return s_clampShots(n);
}

/* A vanished gun or a missing group: the chr stands instead of attacking with a stale record. */
void s_fallBackToStanding(chrdata *chr)
{
	func0f02e9a0(chr, 16);
}

f32 s_attackSpeed(chrdata *chr)
{
	return chrGetRangedSpeed(chr, 0.5f, 0.8f);
}

bool s_isLieCfg(const attackanimconfig *cfg)
{
	return cfg && g_LieAttackAnims.animcfg && g_LieAttackAnims.len >= 2
		&& (cfg == &g_LieAttackAnims.animcfg[0] || cfg == &g_LieAttackAnims.animcfg[1]);
}

s32 s_rollIndex(const attackanimconfig *cfg)
{
	if (!cfg || !g_RollAttackAnims) {
		return -1;
	}
	const ptrdiff_t i = cfg - g_RollAttackAnims;
	return i >= 0 && i < ROLL_ENTRIES ? (s32)i : -1;
}

modelrwdata_chrinfo *s_rootInfo(model *m)
{
	if (!m || !m->definition || !m->definition->rootnode) {
		return nullptr;
	}
	return (modelrwdata_chrinfo *)modelGetNodeRwData(m, m->definition->rootnode);
}

} // namespace

extern "C" {

void chrAttackAmountUpdateAnimation(chrdata *chr);
s32 func0f041c44(chrdata *chr);

/* The end frame of the current configuration: before the fire window when only aiming, the shot window's start
 * with recoil, else the shot window's start, the configuration's end or the last frame. */
void func0f031254(chrdata *chr)
{
	model *m = chr->model;
	const attackanimconfig *cfg = chr->act_attack.animcfg;
	if (!m || !cfg) {
		return;
	}
	f32 end;
	if (chr->act_attack.flags & ATTACKFLAG_AIMONLY) {
		end = cfg->unk20 < 0 ? cfg->unk18 : fminf(cfg->unk20, cfg->unk18);
	} else if (chr->act_attack.dorecoil) {
		end = cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk18;
	} else {
		end = cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk14;
	}
	s_setEnd(m, end);
}

/* Starts the current configuration's animation (also the deferred start of a tick). */
void chrAttackStartAnimation(chrdata *chr)
{
	model *m = chr->model;
	const attackanimconfig *cfg = chr->act_attack.animcfg;
	if (!m || !cfg) {
		return;
	}
	modelSetAnimation(m, cfg->animnum, chr->act_attack.flip, cfg->unk10, s_attackSpeed(chr), 16);
	func0f031254(chr);
}

// [SECTION] starting attacks

/*
 * The shared start: lie is true for the lying attack (its configurations are fixed), else table is the race's row
 * of 32 groups by sector.
 */
static void chrAttack(chrdata *chr, attackanimgroup *const *row, bool lie, s32 flip, const s8 firing[2],
	u32 attackflags, s32 entityid, s32 standing)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->race == RACE_ROBOT) {
		return;
	}
	model *m = chr->model;
	chr->actiontype = ACT_ATTACK;
	act_attack &a = chr->act_attack;
	a.flags = attackflags;
	a.entityid = entityid;
	a.flip = (s8)flip;
	a.firegun[0] = firing[0];
	a.firegun[1] = firing[1];
	a.onehanded = 0;

	if (lie) {
		if (!g_LieAttackAnims.animcfg || g_LieAttackAnims.len < 2) {
			s_fallBackToStanding(chr);
			return;
		}
		if (m && modelGetAnimNum(m) == ANIM_SNIPING_ONGROUND) {
			a.animcfg = &g_LieAttackAnims.animcfg[1];
		} else {
			a.animcfg = &g_LieAttackAnims.animcfg[0];
			if (m) {
				modelSetAnimation(m, a.animcfg->animnum, flip, a.animcfg->unk10, s_attackSpeed(chr), 16);
				// A shorter get-down (a mod's) still ends.
				modelSetAnimEndFrame(m, fminf(236, s_lastFrame(m)));
			}
		}
	} else {
		f32 angle = chrGetAttackEntityRelativeAngle(chr, attackflags, entityid);
		if (flip) {
			angle = TURN - angle;
		}
		s32 sector = (s32)(angle * 32.0f / TURN + 0.5f);
		if (sector < 0 || sector > 31) {
			sector = 0;
		}
		attackanimgroup *group = row ? row[sector] : nullptr;
		// A counted group is taken no further than its list's end.
		s32 len = 0;
		if (group && group->animcfg) {
			while ((group->len < 0 || len < group->len) && group->animcfg[len].animnum != 0 && len < 1000) {
				len++;
			}
		}
		if (len == 0) {
			s_fallBackToStanding(chr);
			return;
		}
		a.animcfg = &group->animcfg[rngRandom() % (u32)len];
	}

	if (!s_classifyHands(chr, firing, a.everytick, a.singleshot, &a.dorecoil, &a.dooneburst)) {
		s_fallBackToStanding(chr);
		return;
	}

	a.turning = 1;
	a.fired = 0;
	a.nextgun = (s8)s_randomBit();
	a.numshots = 0;
	a.pausecount = 0;
	a.lastfire60 = 0;
	a.lastontarget60 = 0;
	a.reaim = 0;
	a.standing = standing;
	chr->sleep = 0;
	chr->chrflags &= ~CHRFLAG_HURTTARGET;
	a.maxshots = s_maxShots(a, attackflags);

	if (lie || chr->aibot || !m) {
		return;
	}
	if (modelIsAnimMerging(m)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrAttackStartAnimation(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

static attackanimgroup *const *s_row(attackanimgroup *(*table)[32], chrdata *chr)
{
	return chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO ? table[chr->race] : nullptr;
}

void chrAttackStand(chrdata *chr, u32 attackflags, s32 entityid)
{
	s32 flip;
	s8 firing[2];
	const Table t = s_chooseHands(chr, &flip, firing);
	chrAttack(chr, s_row(s_standTable(t), chr), false, flip, firing, attackflags, entityid, 1);
}

void chrAttackKneel(chrdata *chr, u32 attackflags, s32 entityid)
{
	s32 flip;
	s8 firing[2];
	const Table t = s_chooseHands(chr, &flip, firing);
	chrAttack(chr, s_row(s_kneelTable(t), chr), false, flip, firing, attackflags, entityid, 0);
}

void chrAttackLie(chrdata *chr, u32 attackflags, s32 entityid)
{
	s8 firing[2] = {0, 0};
	const bool right = chrGetHeldProp(chr, 0) != nullptr;
	if (!(attackflags & ATTACKFLAG_AIMONLY)) {
		firing[right ? 0 : 1] = 1;
	}
	chrAttack(chr, nullptr, true, right ? 0 : 1, firing, attackflags, entityid, 1);
}

void chrAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 quantity)
{
	const s8 firing[2] = {1, 0};
	const Table t = weaponIsOneHanded(chrGetHeldProp(chr, 0)) ? Table::LIGHT : Table::HEAVY;
	chrAttack(chr, s_row(s_standTable(t), chr), false, 0, firing, attackflags, entityid, 1);
	if (chr->actiontype == ACT_ATTACK) {
		chr->actiontype = ACT_ATTACKAMOUNT;
		chr->act_attack.numshots = 0;
		chr->act_attack.maxshots = s_clampShots(quantity);
		chr->act_attack.dooneburst = 0;
	}
}

// [SECTION] ticks of the standing, kneeling and lying attack

/* The end part: the animation resumes after the fire window and plays to the configuration's end. */
void chrAttackAmountUpdateAnimation(chrdata *chr)
{
	model *m = chr->model;
	const attackanimconfig *cfg = chr->act_attack.animcfg;
	if (!m || !cfg) {
		return;
	}
	modelSetAnimation(m, cfg->animnum, chr->act_attack.flip, cfg->unk24 > 0 ? cfg->unk24 : cfg->unk1c,
		s_attackSpeed(chr), 8);
	if (cfg->unk14 >= 0) {
		modelSetAnimEndFrame(m, cfg->unk14);
	}
}

/* The roll hand-over: a human rolling with entry 2 or 3 finishes on entry 1's firing part. */
s32 func0f041c44(chrdata *chr)
{
	const s32 idx = s_rollIndex(chr->act_attack.animcfg);
	if (chr->race != RACE_HUMAN || (idx != 2 && idx != 3) || s_listLen(g_RollAttackAnims) < ROLL_ENTRIES) {
		return 0;
	}
	chr->act_attack.turning = 2;
	chr->act_attack.animcfg = &g_RollAttackAnims[1];
	chr->sleep = 0;
	const attackanimconfig *cfg = chr->act_attack.animcfg;
	if (model *m = chr->model) {
		modelSetAnimation(m, cfg->animnum, modelIsFlipped(m), cfg->unk1c, chrGetRangedSpeed(chr, 0.7f, 1.12f), 22);
		if (cfg->unk14 >= 0) {
			modelSetAnimEndFrame(m, cfg->unk14);
		}
	}
	return 1;
}

/* The shot part plays again for the next single shot; shorter parts play slower, longer ones faster. */
static void s_loopShotPart(chrdata *chr)
{
	act_attack &a = chr->act_attack;
	const attackanimconfig *cfg = a.animcfg;
	f32 start, end;
	if (a.dorecoil) {
		start = cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk18;
		end = cfg->unk24 >= 0 ? cfg->unk24 : cfg->unk1c;
	} else {
		start = cfg->unk18;
		end = cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk1c;
	}
	const f32 len = end - start;
	f32 speed = len < 12 ? len / 24 : len > 16 ? len / 32 : 0.5f;
	if (a.everytick[0] && a.everytick[1]) {
		speed *= 2;
	}
	a.fired = 0;
	modelSetAnimation(chr->model, cfg->animnum, a.flip, start, speed, 8);
	s_setEnd(chr->model, end);
}

/* Ends the attack: the roll hand-over first, else the chr stops, remembering when it last saw its target. */
static void s_endAttack(chrdata *chr)
{
	if (func0f041c44(chr)) {
		return;
	}
	if (chr->act_attack.flags & ATTACKFLAG_TARGET) {
		chrRecordLastSeeTargetTime(chr);
	}
	chrStop(chr);
}

void chrTickFire(chrdata *chr)
{
	model *m = chr->model;
	act_attack &a = chr->act_attack;
	const attackanimconfig *cfg = a.animcfg;
	if (!m || !m->anim || !cfg) {
		return;
	}
	const s16 animnum = modelGetAnimNum(m);
	if (animnum == ANIM_SNIPING_GETDOWN) {
		return;
	}
	const bool onground = animnum == ANIM_SNIPING_ONGROUND;
	f32 frame = modelGetCurAnimFrame(m);

	// A burst that has not had the target in its cone for half a second of shooting is cut short.
	if (a.lastontarget60 < a.lastfire60 - 30 && m->anim->animnum2 == 0 && frame > cfg->unk18 + 10
		&& frame < cfg->unk1c && (cfg->unk24 < 0 || frame < cfg->unk24)) {
		if (a.dorecoil) {
			chrAttackAmountUpdateAnimation(chr);
		} else if (!func0f041c44(chr)) {
			modelSetAnimation(m, cfg->animnum, a.flip, cfg->unk1c, s_attackSpeed(chr), 8);
			if (cfg->unk14 >= 0) {
				modelSetAnimEndFrame(m, cfg->unk14);
			}
		}
		a.numshots = s_clampShots(a.maxshots + 1);
		cfg = a.animcfg;
		frame = modelGetCurAnimFrame(m);
	}

	if (chrAnimReachedEnd(chr)) {
		if (onground || (!a.dooneburst && a.numshots <= a.maxshots)) {
			if (a.numshots == a.maxshots) {
				a.numshots = s_clampShots(a.numshots + 1);
				chrAttackAmountUpdateAnimation(chr);
			} else if (a.fired) {
				s_loopShotPart(chr);
			}
		} else {
			s_endAttack(chr);
			if (chr->actiontype != ACT_ATTACK && chr->actiontype != ACT_ATTACKROLL) {
				return;
			}
		}
		cfg = a.animcfg;
		frame = modelGetCurAnimFrame(m);
	}

	if (!onground && !(a.flags & ATTACKFLAG_AIMHELD)) {
		f32 turnend = cfg->unk04;
		if ((a.flags & ATTACKFLAG_AIMONLY) && turnend > modelGetAnimEndFrame(m)) {
			turnend = modelGetAnimEndFrame(m);
		}
		a.turning = (s8)chrTurn(chr, a.turning, turnend, chrGetRangedSpeed(chr, 1, 1.6f),
			a.flip ? TURN - cfg->unk0c : cfg->unk0c);
	}

	if ((frame > cfg->unk28 && frame < cfg->unk2c) || onground) {
		func0f03e9f4(chr, (attackanimconfig *)cfg, a.firegun[1], a.firegun[0], 1.0f);
	} else {
		chrResetAimEndProperties(chr);
	}

	for (s32 i = 0; i < 2; i++) {
		if (!a.firegun[i]) {
			chrSetHandFiring(chr, i, 0);
			continue;
		}
		if (a.everytick[i]) {
			bool fire = onground;
			if (!fire && !a.fired && (a.nextgun == i || !a.everytick[1 - i])) {
				fire = cfg->unk20 >= 0 ? frame >= cfg->unk20 && (cfg->unk24 < 0 || frame <= cfg->unk24)
									   : frame >= cfg->unk18;
			}
			if (fire) {
				a.fired = 1;
				a.nextgun = (s8)(1 - a.nextgun);
				a.numshots = s_clampShots(a.numshots + 1);
				a.lastfire60 = g_Vars.lvframe60;
			}
			chrSetHandFiring(chr, i, fire);
			continue;
		}
		const bool fire = onground || (frame >= cfg->unk18 && frame < cfg->unk1c);
		if (fire) {
			a.lastfire60 = g_Vars.lvframe60;
		}
		chrSetHandFiring(chr, i, fire);
		f32 speed = fire ? 0.5f : s_attackSpeed(chr);
		const f32 window = cfg->unk1c - cfg->unk18;
		if (chr->actiontype == ACT_ATTACKROLL && window < 30 && fire) {
			if ((f32)a.pausecount < (30 - window) * 2) {
				speed = 0.1f;
			}
			a.pausecount += g_Vars.lvupdate60;
		}
		modelSetAnimSpeed(m, speed, 0);
	}
}

/* Both the standing attack's and the roll's follow-up: past the end frame but not past unk24 the shot part loops
 * back to unk24. */
static void s_loopBack(chrdata *chr)
{
	model *m = chr->model;
	act_attack &a = chr->act_attack;
	const attackanimconfig *cfg = a.animcfg;
	if (chr->aibot || a.dorecoil || !m || !cfg || !(cfg->unk24 > 0)) {
		return;
	}
	const f32 frame = modelGetCurAnimFrame(m);
	if (frame >= modelGetAnimEndFrame(m) && frame <= cfg->unk24) {
		modelSetAnimation(m, cfg->animnum, a.flip, cfg->unk24, s_attackSpeed(chr), 8);
		s_setEnd(m, a.dooneburst ? cfg->unk14 : cfg->unk1c);
	}
}

void chrTickAttack(chrdata *chr)
{
	act_attack &a = chr->act_attack;
	model *m = chr->model;
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (!m || !a.animcfg) {
		return;
	}

	if (g_LieAttackAnims.animcfg && a.animcfg == &g_LieAttackAnims.animcfg[0] && chrAnimReachedEnd(chr)) {
		a.animcfg = &g_LieAttackAnims.animcfg[1];
		modelSetAnimation(m, a.animcfg->animnum, a.flip, a.animcfg->unk10, s_attackSpeed(chr), 16);
		if (a.animcfg->unk14 >= 0) {
			modelSetAnimEndFrame(m, a.animcfg->unk14);
		}
	}

	if (!chr->aibot) {
		if (a.reaim == 1) {
			const attackanimconfig *cfg = a.animcfg;
			modelSetAnimation(m, cfg->animnum, a.flip, cfg->unk24 >= 0 ? cfg->unk24 : cfg->unk1c, s_attackSpeed(chr),
				16);
			s_setEnd(m, cfg->unk14);
			a.reaim = 2;
			chrResetAimEndProperties(chr);
			return;
		}
		if (a.reaim == 2) {
			if (chrAnimReachedEnd(chr)) {
				const u32 flags = a.flags & ~ATTACKFLAG_AIMHELD;
				const s32 entity = a.entityid;
				if (a.standing) {
					chrAttackStand(chr, flags, entity);
				} else {
					chrAttackKneel(chr, flags, entity);
				}
			}
			return;
		}
		if (a.flags & ATTACKFLAG_AIMONLY) {
			if (a.flags & ATTACKFLAG_AIMHELD) {
				if (!func0f03e9f4(chr, a.animcfg, a.firegun[1], a.firegun[0], 0.2f)) {
					a.reaim = 1;
				}
				return;
			}
			if (chrAnimReachedEnd(chr)) {
				a.flags |= ATTACKFLAG_AIMHELD;
				a.turning = 2;
				return;
			}
		}
	}

	s_loopBack(chr);
	chrTickFire(chr);
}

// [SECTION] the measured burst

void chrTickAttackAmount(chrdata *chr)
{
	act_attack &a = chr->act_attack;
	model *m = chr->model;
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	const attackanimconfig *cfg = a.animcfg;
	if (!m || !cfg) {
		return;
	}
	chrTurn(chr, 1, cfg->unk04, chrGetRangedSpeed(chr, 1, 1.6f), cfg->unk0c);
	const f32 frame = modelGetCurAnimFrame(m);
	if (frame > cfg->unk28 && frame < cfg->unk2c) {
		func0f03e9f4(chr, (attackanimconfig *)cfg, 0, 1, 0.2f);
	} else {
		chrResetAimEndProperties(chr);
	}
	if (frame >= cfg->unk18) {
		a.dooneburst = 1;
	}
	if (!a.dooneburst || a.numshots > a.maxshots) {
		return;
	}
	// numshots counts the ticks of firing: the driver shoots while it has not passed maxshots.
	const s32 old = a.numshots;
	a.numshots = s_clampShots(old + 1);
	if (old < a.maxshots) {
		chrSetHandFiring(chr, 0, 1);
	} else {
		chrAttackAmountUpdateAnimation(chr);
		chrSetHandFiring(chr, 0, 0);
	}
}

// [SECTION] walking attacks

void chrAttackWalkChooseAnimation(chrdata *chr)
{
	const attackanimconfig *cfg = chr->act_attackwalk.animcfg;
	if (chr->aibot || !chr->model || !cfg) {
		return;
	}
	modelSetAnimation(chr->model, cfg->animnum, chr->act_attackwalk.flip, cfg->unk10,
		chrApplyTinyModeMovementSpeed(chr, 0.5f), 16);
}

void chrAttackWalk(chrdata *chr, s32 run)
{
	if (s_listLen(g_WalkAttackAnims) < WALK_ENTRIES) {
		s_fallBackToStanding(chr);
		return;
	}
	prop *right = chrGetHeldProp(chr, 0), *left = chrGetHeldProp(chr, 1);
	s32 flip;
	s8 firing[2] = {0, 0};
	s32 index;
	if (right && left && chrGetHeldUsableProp(chr, 0) && chrGetHeldUsableProp(chr, 1)) {
		flip = s_randomBit();
		const u32 r = rngRandom() % 3;
		if (r == 0) {
			firing[flip] = 1;
			index = 2;
		} else {
			firing[0] = firing[1] = 1;
			index = r == 1 ? 4 : 6;
		}
	} else {
		const Table t = s_chooseHands(chr, &flip, firing);
		index = t == Table::HEAVY ? 0 : 2;
	}
	index += run ? 1 : 0;

	act_attackwalk &w = chr->act_attackwalk;
	s8 dooneburst;
	if (!s_classifyHands(chr, firing, w.everytick, w.singleshot, &w.dorecoil, &dooneburst)) {
		s_fallBackToStanding(chr);
		return;
	}
	chr->actiontype = ACT_ATTACKWALK;
	w.animcfg = &g_WalkAttackAnims[index];
	w.flip = (s8)flip;
	w.firegun[0] = firing[0];
	w.firegun[1] = firing[1];
	w.frame60count = 0;
	const s32 span = (s32)(400.0f * g_AttackWalkDurationScale);
	const u32 draw = rngRandom();
	w.frame60max = (span > 0 ? (s32)(draw % (u32)span) : 0) + 120;
	w.facedtarget = 0;
	w.nextshot60 = 0;
	w.nextgun = (s8)s_randomBit();
	w.turnspeed = 0;
	chr->sleep = 0;
	chr->chrflags &= ~CHRFLAG_HURTTARGET;
	chrAnimateNowOrLater(chr, chrAttackWalkChooseAnimation);
}

void chrTickAttackWalk(chrdata *chr)
{
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	act_attackwalk &w = chr->act_attackwalk;
	w.frame60count += g_Vars.lvupdate60;
	chr->lastwalk60 = g_Vars.lvframe60;
	model *m = chr->model;
	prop *target = chrGetTargetProp(chr);

	if (chr->invalidmove == 1 || g_Vars.lvframe60 - chr->lastmoveok60 > 60 || w.frame60count > w.frame60max
		|| !target) {
		if (m && m->anim) {
			const f32 half = (f32)modelGetNumAnimFrames(m) * 0.5f;
			modelSetAnimSpeedAuto(m, modelGetCurAnimFrame(m) > half ? 0 : half, 16);
		}
		chrRecordLastSeeTargetTime(chr);
		chrStop(chr);
		return;
	}
	if (chr->prop && fabsf(target->pos.x - chr->prop->pos.x) < 300 && fabsf(target->pos.z - chr->prop->pos.z) < 300) {
		chrRecordLastSeeTargetTime(chr);
		chrStop(chr);
		return;
	}

	if (func0f043f2c(chr, &target->pos, 0, &w.turnspeed)) {
		w.facedtarget = 1;
	}
	if (w.frame60count > 20) {
		func0f03e9f4(chr, w.animcfg, w.firegun[1], w.firegun[0], 1.0f);
	} else {
		chrResetAimEndProperties(chr);
	}

	const bool ready = w.facedtarget && w.frame60count > 30;
	for (s32 i = 0; i < 2; i++) {
		if (!ready || !w.firegun[i]) {
			chrSetHandFiring(chr, i, 0);
			continue;
		}
		if (!w.everytick[i]) {
			chrSetHandFiring(chr, i, 1);
			continue;
		}
		const bool otherevery = w.firegun[1 - i] && w.everytick[1 - i];
		if (w.nextshot60 < w.frame60count && (w.nextgun == i || !otherevery)) {
			w.nextshot60 = w.frame60count + (otherevery ? (w.singleshot[i] ? 90 : 20) : (w.singleshot[i] ? 180 : 40));
			w.nextgun = (s8)(1 - w.nextgun);
			chrSetHandFiring(chr, i, 1);
		} else {
			chrSetHandFiring(chr, i, 0);
		}
	}
}

// [SECTION] rolling attacks

void chrAttackRollChooseAnimation(chrdata *chr)
{
	act_attack &a = chr->act_attack;
	const attackanimconfig *cfg = a.animcfg;
	model *m = chr->model;
	if (chr->aibot || !m || !cfg) {
		return;
	}
	modelSetAnimation(m, cfg->animnum, a.flip, cfg->unk10, s_attackSpeed(chr), 16);
	if (!a.onehanded) {
		if (a.dorecoil) {
			s_setEnd(m, cfg->unk24 >= 0 ? cfg->unk24 : cfg->unk1c);
		} else {
			s_setEnd(m, cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk14);
		}
	}
}

void chrAttackRoll(chrdata *chr, s32 toleft)
{
	if (s_listLen(g_RollAttackAnims) < ROLL_ENTRIES) {
		s_fallBackToStanding(chr);
		return;
	}
	s32 flip;
	s8 firing[2];
	s_chooseHands(chr, &flip, firing);
	prop *right = chrGetHeldProp(chr, 0), *left = chrGetHeldProp(chr, 1);
	act_attack &a = chr->act_attack;
	const s8 onehanded = (right && left) || weaponIsOneHanded(right) || weaponIsOneHanded(left) ? 1 : 0;
	s32 index = (toleft != flip ? 0 : 1) + 2 * s_randomBit();
	index += onehanded ? 4 : 0;
	if (!s_classifyHands(chr, firing, a.everytick, a.singleshot, &a.dorecoil, &a.dooneburst)) {
		s_fallBackToStanding(chr);
		return;
	}
	chr->actiontype = ACT_ATTACKROLL;
	a.animcfg = &g_RollAttackAnims[index];
	a.onehanded = onehanded;
	a.flip = (s8)flip;
	a.firegun[0] = firing[0];
	a.firegun[1] = firing[1];
	a.maxshots = s_maxShots(a, 0x200);
	a.fired = 0;
	a.nextgun = (s8)s_randomBit();
	a.turning = 1;
	a.numshots = 0;
	a.pausecount = 0;
	a.flags = ATTACKFLAG_TARGET;
	a.entityid = 0;
	a.standing = 1;
	a.reaim = 0;
	a.lastfire60 = 0;
	a.lastontarget60 = 0;
	chr->sleep = 0;
	chr->chrflags &= ~CHRFLAG_HURTTARGET;
	if (chr->model && modelIsAnimMerging(chr->model)) {
		chr->hidden |= CHRH_NEEDANIM;
	} else {
		chrAttackRollChooseAnimation(chr);
		chr->hidden &= ~CHRH_NEEDANIM;
	}
}

/* The merge time of each follow-up firing entry (8-19). */
static s32 s_followUpMerge(s32 index)
{
	switch (index) {
	case 10:
	case 14:
	case 18:
		return 32;
	case 11:
	case 15:
	case 19:
		return 44;
	case 13:
	case 17:
		return 34;
	default:
		return 24;
	}
}

void chrTickAttackRoll(chrdata *chr)
{
	act_attack &a = chr->act_attack;
	model *m = chr->model;
	if (!chrTakeNeedAnim(chr)) {
		return;
	}
	if (!m || !a.animcfg) {
		return;
	}
	s32 idx = s_rollIndex(a.animcfg);
	if (a.onehanded && idx >= 4 && idx <= 7) {
		const f32 end = a.animcfg->unk14 >= 0 ? a.animcfg->unk14 : s_lastFrame(m);
		if (modelGetCurAnimFrame(m) >= end) {
			s32 next = idx + 4;
			if (a.firegun[0] && a.firegun[1]) {
				next = idx + (s_randomBit() ? 12 : 8);
			}
			a.animcfg = &g_RollAttackAnims[next];
			a.turning = 2;
			chr->sleep = 0;
			const attackanimconfig *cfg = a.animcfg;
			const s32 merge = s_followUpMerge(next);
			modelSetAnimation(m, cfg->animnum, a.flip, cfg->unk10, s_attackSpeed(chr), (f32)merge);
			if (a.dorecoil) {
				s_setEnd(m, cfg->unk24 >= 0 ? cfg->unk24 : cfg->unk1c);
			} else {
				s_setEnd(m, cfg->unk20 >= 0 ? cfg->unk20 : cfg->unk14);
			}
			if (cfg->unk0c != 0) {
				if (modelrwdata_chrinfo *root = s_rootInfo(m)) {
					root->unk5c = (f32)merge;
					root->unk58 = -cfg->unk0c / (f32)merge * (a.flip ? -1.0f : 1.0f);
				}
			}
			idx = next;
		}
	}
	if (idx >= 8 && idx <= 19) {
		s_loopBack(chr);
	}
	chrTickFire(chr);
}

s32 chrCanRollInDirection(chrdata *chr, s32 side, f32 distance)
{
	if (!chr->prop) {
		return 0;
	}
	coord vector;
	chrGetSideVectorToTarget(chr, side, &vector);
	coord dst = chr->prop->pos;
	dst.x += vector.x * distance;
	dst.y += vector.y * distance;
	dst.z += vector.z * distance;
	return propchrHasClearLineToPos(chr->prop, &dst, &vector);
}

// [SECTION] the tries of the AI commands

s32 chrTryAttackStand(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	if (chr->race == RACE_ROBOT) {
		if (robotAttack) {
			robotAttack(chr);
		}
		return 1;
	}
	if (chr->race > RACE_ZOZEVO || !s_hasGun(chr)) {
		return 0;
	}
	chrAttackStand(chr, attackflags, entityid);
	return 1;
}

s32 chrTryAttackKneel(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (chr->race > RACE_ZOZEVO || !chrIsReadyForOrders(chr) || !s_hasGun(chr)) {
		return 0;
	}
	chrAttackKneel(chr, attackflags, entityid);
	return 1;
}

s32 chrTryAttackLie(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (chr->race > RACE_ZOZEVO || !chrIsReadyForOrders(chr) || !s_hasGun(chr)) {
		return 0;
	}
	chrAttackLie(chr, attackflags, entityid);
	return 1;
}

s32 chrTryAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 lower, s32 upper)
{
	prop *gun = chrGetHeldProp(chr, 0);
	if (chr->race > RACE_ZOZEVO || !chrIsReadyForOrders(chr) || !gun) {
		return 0;
	}
	if (upper > 100) {
		upper = 100;
	}
	f32 percentage = 0;
	if (lower < upper) {
		percentage = (f32)(lower + (s32)(rngRandom() % (u32)(upper - lower))) / 100.0f;
	}
	s32 quantity = 1;
	if (inventory_ammo *ammo = weaponGetAmmoByFunction((u32)s_weaponNum(gun), 0)) {
		quantity = (s32)((f32)ammo->clipsize * percentage);
		if (quantity < 1) {
			quantity = 1;
		}
	}
	chr->aimendlshoulder = 0;
	chr->aimendrshoulder = 0;
	chr->aimendback = 0;
	chr->aimendsideback = 0;
	chr->aimendcount = 10;
	chrAttackAmount(chr, attackflags, entityid, quantity);
	return 1;
}

static s32 s_tryAttackWalk(chrdata *chr, s32 run)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || !chr->prop || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	if (!chrHasLosToAttackTarget(chr, &chr->prop->pos, chr->prop->rooms, 0) || !s_hasGun(chr)) {
		return 0;
	}
	if (g_Vars.lvframe60 - chr->lastwalk60 <= (run ? 180 : 120) || chr->race != RACE_HUMAN) {
		return 0;
	}
	prop *target = chrGetTargetProp(chr);
	if (!target || coordGetSquaredDistanceToCoord(&target->pos, &chr->prop->pos) < 1000000.0f) {
		return 0;
	}
	if (s_listLen(g_WalkAttackAnims) < WALK_ENTRIES) {
		return 0;
	}
	chrAttackWalk(chr, run);
	return chr->actiontype == ACT_ATTACKWALK;
}

s32 chrTryAttackWalk(chrdata *chr)
{
	return s_tryAttackWalk(chr, 0);
}

s32 chrTryAttackRun(chrdata *chr)
{
	return s_tryAttackWalk(chr, 1);
}

s32 chrTryAttackRoll(chrdata *chr)
{
	if (chr->race != RACE_HUMAN || !chr->prop || !chrIsReadyForOrders(chr)) {
		return 0;
	}
	if (!chrHasLosToAttackTarget(chr, &chr->prop->pos, chr->prop->rooms, 0) || !s_hasGun(chr)) {
		return 0;
	}
	if (chrGetDistanceToTarget(chr) < 200 || s_listLen(g_RollAttackAnims) < ROLL_ENTRIES) {
		return 0;
	}
	s32 side = s_randomBit();
	if (!chrCanRollInDirection(chr, side, 200)) {
		side = 1 - side;
		if (!chrCanRollInDirection(chr, side, 200)) {
			return 0;
		}
	}
	chrAttackRoll(chr, side);
	return chr->actiontype == ACT_ATTACKROLL;
}

s32 chrTryModifyAttack(chrdata *chr, u32 attackflags, s32 entityid)
{
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->actiontype != ACT_ATTACK) {
		return 0;
	}
	if (!(chr->act_attack.flags & (ATTACKFLAG_AIMONLY | ATTACKFLAG_AIMHELD))) {
		return 0;
	}
	chr->act_attack.flags = attackflags;
	chr->act_attack.entityid = entityid;
	if (model *m = chr->model) {
		if (m->anim && m->anim->frameb == m->anim->framea && m->anim->framea + 1 < modelGetNumAnimFrames(m)) {
			m->anim->frameb = (s16)(m->anim->framea + 1);
		}
	}
	func0f031254(chr);
	return 1;
}

// [SECTION] attack records

void chrAttackGetShots(chrdata *chr, s32 *numshots, s32 *maxshots)
{
	if (chr->actiontype == ACT_ATTACK || chr->actiontype == ACT_ATTACKROLL || chr->actiontype == ACT_ATTACKAMOUNT) {
		*numshots = chr->act_attack.numshots;
		*maxshots = chr->act_attack.maxshots;
	} else {
		*numshots = 0;
		*maxshots = 1;
	}
}

void chrAttackGetEntity(chrdata *chr, u32 *attackflags, s32 *entityid)
{
	if (chr->actiontype == ACT_ATTACK || chr->actiontype == ACT_ATTACKROLL || chr->actiontype == ACT_ATTACKAMOUNT) {
		*attackflags = chr->act_attack.flags;
		*entityid = chr->act_attack.entityid;
	} else {
		*attackflags = ATTACKFLAG_TARGET;
		*entityid = 0;
	}
}

} // extern "C"
