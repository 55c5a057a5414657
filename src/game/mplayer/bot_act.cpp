/*
 * Simulant weapon mechanics: reserves by ammo type, rounds loaded per hand
 * and reloads, throwing, and the interval between shots. Unlimited ammunition
 * (flags bit 0x1) reads every reserve as full and never changes one. Ammo
 * types from the weapon definitions are outside data: types outside 0..35
 * count as none.
 */
#include <math.h>

#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/nav.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "lib/vars.h"

#include "bot_local.h"

namespace {

bool s_typeOk(s32 type)
{
	return type > 0 && type < BOT_NUM_AMMOTYPES;
}

s32 s_capacity(s32 type)
{
	const s32 cap = bgunGetCapacityByAmmotype(type);
	return cap < 0 ? 0 : cap;
}

} // namespace

extern "C" {

void botPlaySound(chrdata *chr, s32 soundnum)
{
	if (chr && chr->prop) {
		psCreate(nullptr, chr->prop, soundnum, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
}

s32 botactGetAmmoTypeByFunction(s32 weaponnum, s32 funcnum)
{
	if (weaponnum < 2 || weaponnum > 95) {
		return 0;
	}
	inventory_ammo *ammo = weaponGetAmmoByFunction((u32)weaponnum, (u32)funcnum);
	if (!ammo) {
		return 0;
	}
	return s_typeOk((s32)ammo->type) ? (s32)ammo->type : 0;
}

s32 botactGetClipCapacityByFunction(s32 weaponnum, s32 funcnum)
{
	if (weaponnum < 2 || weaponnum > 95) {
		return 0;
	}
	inventory_ammo *ammo = weaponGetAmmoByFunction((u32)weaponnum, (u32)funcnum);
	return ammo && ammo->clipsize > 0 ? ammo->clipsize : 0;
}

s32 botactGetAmmoQuantityByType(aibot *aibot, s32 ammotype, s32 include_equipped)
{
	if (!aibot || !aibot->ammoheld || !s_typeOk(ammotype)) {
		return 0;
	}
	s32 qty = aibot->flags & BOTFLAG_UNLIMITEDAMMO ? s_capacity(ammotype) : aibot->ammoheld[ammotype];
	if (include_equipped && botactGetAmmoTypeByFunction(aibot->weaponnum, aibot->gunfunc) == ammotype) {
		qty += aibot->loadedammo[0] + aibot->loadedammo[1];
	}
	return qty;
}

s32 botactGetAmmoQuantityByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 include_equipped)
{
	if (!aibot) {
		return 0;
	}
	return botactGetAmmoQuantityByType(aibot, botactGetAmmoTypeByFunction(weaponnum, funcnum), include_equipped);
}

s32 botactTryRemoveAmmoFromReserve(aibot *aibot, s32 weaponnum, s32 funcnum, s32 tryqty)
{
	const s32 type = botactGetAmmoTypeByFunction(weaponnum, funcnum);
	if (!aibot || !aibot->ammoheld || !s_typeOk(type) || tryqty <= 0) {
		return 0;
	}
	if (aibot->flags & BOTFLAG_UNLIMITEDAMMO) {
		return s_capacity(type) > 0 ? tryqty : 0;
	}
	const s32 have = aibot->ammoheld[type];
	if (have <= 0) {
		return 0;
	}
	const s32 taken = have < tryqty ? have : tryqty;
	aibot->ammoheld[type] -= taken;
	return taken;
}

void botactGiveAmmoByType(aibot *aibot, s32 ammotype, s32 quantity)
{
	if (!aibot || !aibot->ammoheld || !s_typeOk(ammotype) || quantity <= 0 || (aibot->flags & BOTFLAG_UNLIMITEDAMMO)) {
		return;
	}
	const s32 cap = s_capacity(ammotype);
	s64 sum = (s64)aibot->ammoheld[ammotype] + quantity;
	aibot->ammoheld[ammotype] = (s32)(sum > cap ? cap : sum);
}

void botactGiveAmmoByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 qty)
{
	botactGiveAmmoByType(aibot, botactGetAmmoTypeByFunction(weaponnum, funcnum), qty);
}

void botactReload(chrdata *chr, s32 handnum, s32 withsound)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || handnum < 0 || handnum > 1) {
		return;
	}
	a->timeuntilreload60[handnum] = 0;
	a->veravocharge[handnum] = 0;
	if (botactIsWeaponThrowable(a->weaponnum, a->gunfunc)) {
		return;
	}
	const s32 clip = botactGetClipCapacityByFunction(a->weaponnum, a->gunfunc);
	if (clip <= 0 || a->loadedammo[handnum] >= clip) {
		return;
	}
	const s32 taken = botactTryRemoveAmmoFromReserve(a, a->weaponnum, a->gunfunc, clip - a->loadedammo[handnum]);
	a->loadedammo[handnum] += taken;
	if (taken > 0 && withsound) {
		botPlaySound(chr, a->weaponnum == WEAPON_VAZADIRO ? 1075 : 32847);
	}
}

s32 botactIsWeaponThrowable(s32 weaponnum, s32 is_secondary)
{
	switch (weaponnum) {
	case WEAPON_LAPTOPGUN:
	case WEAPON_DRAGON:
	case WEAPON_COMBATKNIFE:
		return is_secondary ? 1 : 0;
	default:
		return weaponnum >= WEAPON_GRENADE && weaponnum <= WEAPON_REMOTEMINE;
	}
}

s32 botactGetProjectileThrowInterval(s32 weapon)
{
	if (weapon == WEAPON_COMBATKNIFE) {
		return 120;
	}
	return weapon == WEAPON_GRENADE || weapon == WEAPON_NBOMB ? 90 : 60;
}

s32 botactGetWeaponByAmmoType(s32 ammotype)
{
	switch (ammotype) {
	case 7: return WEAPON_GRENADE;
	case 9: return WEAPON_COMBATKNIFE;
	case 12: return WEAPON_REMOTEMINE;
	case 13: return WEAPON_PROXIMITYMINE;
	case 14: return WEAPON_TIMEDMINE;
	case 18: return WEAPON_NBOMB;
	default: return 0;
	}
}

s32 botactGetWeaponModel(s32 weapon)
{
	return playermgrGetModelOfWeapon(weapon);
}

s32 botactGetShootInterval60(s32 weaponnum, s32 funcnum)
{
	s32 fromgraph = 0;
	if (botWeaponGraphShotInterval(weaponnum, funcnum, &fromgraph)) {
		return fromgraph;
	}
	weaponfunc *f = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME && funcnum >= 0 && funcnum <= 1
		? weaponGetFunctionById((u32)weaponnum, (u32)funcnum)
		: nullptr;
	if (!f) {
		return 1;
	}
	if (f->type == 1 || f->type == 257 || f->type == 513) {
		const weaponfunc_shoot *s = (const weaponfunc_shoot *)f;
		return s->unk24 + s->unk25;
	}
	if (f->type == 3) {
		return weaponnum == WEAPON_REAPER ? 1 : 60;
	}
	return 1;
}

void botactThrow(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop) {
		return;
	}
	const f32 aim = chrGetInverseTheta(chr);
	coord dir = {sinf(aim) * 0.93971163f, 0.34196794f, cosf(aim) * 0.93971163f};
	prop *t = botLiveChrPropFromPropnum(chr->target);
	if (t && t->chr && botTargetInFov(chr, t, 30)) {
		coord aimpos = t->pos;
		if (a->weaponnum == WEAPON_GRENADE || a->weaponnum == WEAPON_NBOMB) {
			aimpos.y = t->chr->manground;
		} else if (t->type == PROPTYPE_PLAYER) {
			aimpos.y = t->pos.y - 25;
		}
		coord traj;
		if (botCalculateTrajectory(&chr->prop->pos, 16.666666f, &aimpos, &traj)) {
			dir = traj;
		}
	}
	const coord vel = {dir.x * 16.666666f, dir.y * 16.666666f, dir.z * 16.666666f};
	botLaunchThrown(chr, a->weaponnum, a->gunfunc, &vel, aim);
	if (a->weaponnum == WEAPON_REMOTEMINE) {
		a->flags |= BOTFLAG_THREWREMOTEMINE;
	}
}

s32 botactFindRocketRoute(chrdata *chr, coord *frompos, coord *topos, RoomNum *fromrooms, RoomNum *torooms,
	projectile *projectile)
{
	if (!chr || !projectile) {
		return 0;
	}
	waypoint *from = waypointFindClosestToPos(frompos, fromrooms);
	waypoint *to = waypointFindClosestToPos(topos, torooms);
	if (!from || !to) {
		return 0;
	}
	// The route finder's seed follows the stage clock and the character, so peers plan the same route.
	const u32 seed = (u32)(((g_Vars.lvframe60 >> 9) * 16 + chr->chrnum) * 8);
	navSetSeed(seed, seed);
	waypoint *route[6];
	const s32 n = navFindRoute(from, to, route, 6);
	navSetSeed(0, 0);
	if (n < 2) {
		return 0;
	}
	for (s32 i = 0; i < n && i < 6; i++) {
		projectile->waypads[i] = (s16)route[i]->padnum;
	}
	projectile->step = 0;
	projectile->numwaypads = (u8)(n < 6 ? n : 6);
	return 1;
}

void botactGetRocketNextStepPos(u16 padnum, coord *pos)
{
	pad pd;
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &pd);
	RoomNum rooms[2] = {(RoomNum)pd.room, -1};
	pos->x = pd.pos.x;
	pos->z = pd.pos.z;
	pos->y = cdFindFloorYColourTypeAtPos(&pd.pos, rooms, nullptr, nullptr) + 150;
}

} // extern "C"
