/*
 * A simulant's hands: at the end of each decision tick the right hand (0),
 * then the left (1), decides whether it fires this tick and sets the
 * character's hand-firing flag; the character's shooting code fires the gun
 * with the simulant's aim. Melee strikes, throws and the guided Slayer
 * rocket happen here directly and never set the flag. Being disarmed drops
 * the weapon in hand.
 *
 * Ready to engage: a target that is a live character, in sight for at least
 * the difficulty's shoot delay, and within 45/256 of a turn of the facing
 * unless the simulant is dizzy.
 *
 * Guns fired shot by shot (no ticks per shot) keep their own rate in
 * `nextbullettimer60`; the left hand's timer is held at 1 on a tick the right
 * one fires, so a pair alternates a frame apart. A burst function fires its
 * 2 or 3 shots 5 frames apart, then waits the shot interval.
 *
 * Index:
 *   [SECTION] hands   melee, rocket, throw and gun per hand
 *   [SECTION] disarm  the weapon in hand leaves it
 */
#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "lib/rng.h"
#include "lib/vars.h"

#include "bot_local.h"

extern "C" {
// The shot code's own (its header is private to the shots).
void chrUncloakTemporarily(struct chrdata *chr);
}

namespace {

constexpr u32 DROPTYPE_DEFAULT = 1; /* flung as a disarmed character's gun is */
constexpr u32 FUNCFLAG_BURST3 = 0x2;
constexpr u32 FUNCFLAG_BURST2 = 0x1000;
constexpr u32 FUNCFLAG_SINGLEUSE = 0x40000;
constexpr u8 FOV_ENGAGE = 45;
constexpr s32 BURST_GAP60 = 5;
constexpr s32 REAPER_MAXSPEED = 90;
constexpr f32 VERAVO_MAXCHARGE = 5;

u32 s_funcFlags(s32 weaponnum, s32 funcnum)
{
	const weaponfunc *f = weaponnum > 0 && weaponnum < WEAPON_NUM_RUNTIME
		? weaponGetFunctionById((u32)weaponnum, (u32)funcnum)
		: nullptr;
	return f ? f->flags : 0;
}

struct Engage {
	bool target;   /* a live character */
	bool insight;  /* and seen long enough */
	bool ready;    /* and in view (or dizzy) */
	bool dizzy;
};

Engage s_engage(chrdata *chr)
{
	aibot *a = chr->aibot;
	Engage e{};
	e.target = botLiveChrPropFromPropnum(chr->target) != nullptr;
	e.dizzy = botIsDizzy(chr) != 0;
	e.insight = e.target && a->targetinsight
		&& a->shootdelaytimer60 >= g_BotDifficulties[botGetDifficulty(chr)].shootdelay;
	e.ready = e.insight && (e.dizzy || chrIsTargetInFov(chr, FOV_ENGAGE, 0));
	return e;
}

bool s_isPistolWhip(s32 w)
{
	return w == WEAPON_RADUVU2 || w == WEAPON_RADUVU2_SILENCER || w == WEAPON_RADUVU2_SCOPE
		|| w == WEAPON_RO357MAGNUM || w == WEAPON_RO357LX || w == WEAPON_COMBATKNIFE;
}

/* The waits after a right-hand strike; the left hand follows some of them. */
void s_nextStrikeWaits(chrdata *chr)
{
	aibot *a = chr->aibot;
	const s32 w = a->weaponnum, diff = botGetDifficulty(chr);
	if (w == WEAPON_REAPER) {
		a->punchtimer60[0] = 0;
	} else if (s_isPistolWhip(w)) {
		a->punchtimer60[0] = diff == BOTDIFF_MEAT ? 120 : diff == BOTDIFF_EASY ? 90 : 60;
		if (chrGetHeldProp(chr, 1)) {
			a->punchtimer60[1] = (s16)(a->punchtimer60[0] - 40);
		}
	} else if (w == WEAPON_TRANQUILIZER) {
		a->punchtimer60[0] = 60;
		a->loadedammo[0] -= bgunGetMinClipQty(WEAPON_TRANQUILIZER, 1);
	} else {
		a->punchtimer60[0] = diff == BOTDIFF_MEAT ? 120 : diff == BOTDIFF_EASY ? 60 : 30;
		if (rngRandom() % 3 == 0) {
			a->punchtimer60[1] = (s16)(a->punchtimer60[0] - 20);
		}
	}
}

void s_melee(chrdata *chr, s32 h, const Engage &e)
{
	aibot *a = chr->aibot;
	if (a->punchtimer60[h] < 0 || a->timeuntilreload60[h] > 0) {
		return;
	}
	const s32 w = a->weaponnum;
	if (w == WEAPON_TRANQUILIZER && a->loadedammo[h] < bgunGetMinClipQty(WEAPON_TRANQUILIZER, 1)) {
		a->punchtimer60[h] = 0;
		botScheduleReload(chr, h);
		return;
	}
	a->punchtimer60[h] = (s16)(a->punchtimer60[h] - g_Vars.lvupdate60);
	if (!e.insight) {
		a->punchtimer60[h] = 0;
	} else if (!e.dizzy) {
		const bool tranq = w == WEAPON_TRANQUILIZER;
		const bool inreach = chrIsTargetInFov(chr, tranq ? 30 : 40, 0)
			&& chrGetDistanceToTarget(chr) <= (tranq ? 210 : 360);
		if (!inreach) {
			a->punchtimer60[h] = 0;
		}
	}
	if (a->punchtimer60[h] < 0) {
		chrUncloakTemporarily(chr);
		chrPunchInflictDamage(chr, 2, 210, 0);
		if (h == 0) {
			s_nextStrikeWaits(chr);
		}
	}
}

void s_throw(chrdata *chr, const Engage &e)
{
	aibot *a = chr->aibot;
	if (a->throwtimer60 > 0) {
		a->throwtimer60 -= g_Vars.lvupdate60;
	}
	const s32 w = a->weaponnum, func = a->gunfunc;
	const bool always = w == WEAPON_LAPTOPGUN || w == WEAPON_DRAGON;
	if (a->throwtimer60 > 0 || !e.ready || (!always && botactGetAmmoQuantityByWeapon(a, w, func, 0) < 1)) {
		return;
	}
	chrUncloakTemporarily(chr);
	botactTryRemoveAmmoFromReserve(a, w, func, 1);
	botactThrow(chr);
	if (s_funcFlags(w, func) & FUNCFLAG_SINGLEUSE) {
		botinvRemoveItem(chr, w);
		botinvSwitchToWeapon(chr, WEAPON_UNARMED, 0);
	}
	a->throwtimer60 = botactGetProjectileThrowInterval(w);
}

/* Whether the gun in hand h fires this tick. */
bool s_gun(chrdata *chr, s32 h, const Engage &e)
{
	aibot *a = chr->aibot;
	if (!chrGetHeldProp(chr, h) || a->loadedammo[h] <= 0) {
		a->cyclonedischarging[h] = 0;
		a->burstsdone[h] = 0;
		a->reaperspeed[h] = 0;
		return false;
	}
	const s32 w = a->weaponnum, func = a->gunfunc, step = g_Vars.lvupdate60;
	const bool pershot = weaponGetNumTicksPerShot((u32)w, (u32)func) < 1;
	if (pershot) {
		if (w == WEAPON_VERAVO && func == 1 && a->loadedammo[h] > 1) {
			const s32 before = (s32)a->veravocharge[h];
			f32 charge = a->veravocharge[h] + 0.05f * g_Vars.lvupdate60freal;
			a->veravocharge[h] = charge > VERAVO_MAXCHARGE ? VERAVO_MAXCHARGE : charge;
			if ((s32)a->veravocharge[h] != before) {
				a->loadedammo[h]--;
			}
		}
		if (a->nextbullettimer60[h] > 0) {
			return false;
		}
	}
	bool fires = false;
	if (a->cyclonedischarging[h] || a->burstsdone[h]) {
		fires = true;
	} else if (e.ready) {
		fires = true;
		if (w == WEAPON_CYCLONE && func == 1) {
			a->cyclonedischarging[h] = 1;
		}
		if (w == WEAPON_REAPER) {
			const s32 speed = a->reaperspeed[h] + step;
			a->reaperspeed[h] = (s16)(speed > REAPER_MAXSPEED ? REAPER_MAXSPEED : speed);
		}
	} else if (a->reaperspeed[h] > 0) {
		// A spinning Reaper keeps firing while it winds down.
		const s32 speed = a->reaperspeed[h] - step;
		a->reaperspeed[h] = (s16)(speed < 0 ? 0 : speed);
		fires = true;
	}
	if (fires && pershot) {
		a->nextbullettimer60[h] = botactGetShootInterval60(w, func);
		const u32 flags = s_funcFlags(w, func);
		if ((flags & (FUNCFLAG_BURST2 | FUNCFLAG_BURST3)) && a->loadedammo[h] > 1) {
			const s32 len = flags & FUNCFLAG_BURST2 ? 2 : 3;
			a->burstsdone[h] = (u8)((a->burstsdone[h] + 1) % len);
			if (a->burstsdone[h]) {
				a->nextbullettimer60[h] = BURST_GAP60;
			}
		}
	}
	return fires;
}

} // namespace

extern "C" {

// [SECTION] hands

void botTickHands(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	const Engage e = s_engage(chr);
	bool rightfired = false;
	for (s32 h = 0; h < 2; h++) {
		bool fires = false;
		if (a->nextbullettimer60[h] > 0) {
			a->nextbullettimer60[h] -= g_Vars.lvupdate60;
		}
		if (h == 1 && rightfired) {
			a->nextbullettimer60[1] = 1;
		}
		if (a->skrocket || a->changeguntimer60 > 0) {
			// Steering the rocket or changing weapon: the hands rest.
		} else if (a->ismeleeweapon) {
			s_melee(chr, h, e);
		} else if (a->weaponnum == WEAPON_SLAYER && a->gunfunc == 1 && e.target) {
			if (a->loadedammo[h] > 0) {
				chrUncloakTemporarily(chr);
				botactCreateSlayerRocket(chr);
				a->loadedammo[h]--;
			}
		} else if (botactIsWeaponThrowable(a->weaponnum, a->gunfunc)) {
			if (h == 0) {
				s_throw(chr, e);
			}
		} else {
			fires = s_gun(chr, h, e);
			if (fires) {
				chrUncloakTemporarily(chr);
				rightfired = rightfired || h == 0;
			}
		}
		chrSetHandFiring(chr, h, fires);
	}
}

// [SECTION] disarm

void botDisarm(chrdata *chr, prop *attackerprop)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	const s32 w = a->weaponnum;
	if (w == WEAPON_NONE || w == WEAPON_UNARMED || w == WEAPON_BRIEFCASE2) {
		return;
	}
	if (prop *left = chr->weapons_held[1]) {
		if (left->obj) {
			left->obj->hidden |= OBJHFLAG_REMOVE;
		}
		chr->weapons_held[1] = nullptr;
	}
	prop *dropped = chr->weapons_held[0];
	if (dropped) {
		chrSetFiring(chr, 0, 0);
		chr->weapons_held[0] = nullptr;
	} else {
		// Mid-change, nothing in hand: the weapon still falls. Not in hand, or the switch below would remove it.
		const s32 model = botactGetWeaponModel(w);
		dropped = model >= 0 ? chrGiveWeapon(chr, model, w, OBJFLAG_WEAPON_NOTINHAND) : nullptr;
	}
	if (dropped && dropped->obj) {
		objSetDropped(dropped, DROPTYPE_DEFAULT);
		chr->hidden |= CHRH_DROPITEMS;
		projectile *p = objGetProjectile ? objGetProjectile(dropped->obj) : nullptr;
		if (p) {
			// A short while only the attacker may take it.
			p->pickuptimer240 = 240;
			p->pickupby = attackerprop;
		}
	}
	botinvRemoveItem(chr, w);
	// The loaded rounds fall with the gun rather than returning to the reserve.
	a->loadedammo[0] = a->loadedammo[1] = 0;
	botinvSwitchToWeapon(chr, WEAPON_UNARMED, 0);
}

} // extern "C"
