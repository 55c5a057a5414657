/*
 * Simulant weapon mechanics: reserves by ammo type, rounds loaded per hand
 * and reloads, throwing, and the interval between shots. Unlimited ammunition
 * (flags bit 0x1) reads every reserve as full and never changes one. Ammo
 * types from the weapon definitions are outside data: types outside 0..35
 * count as none.
 */
#include <math.h>
#include <string.h>

#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/mplayer.h"
#include "game/guntypes.h"
#include "game/nav.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "lib/vars.h"
#include "system.h"

#include "weapon_graph_registry.h"

#include "bot_local.h"

// The weapon graph runtime's (weak: programs without its library have no graph timings).
extern "C" const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum,
	s32 funcindex) __attribute__((weak));

namespace {
constexpr s32 MODEL_SKROCKET = 288;
constexpr s32 SFX_SKROCKET_LAUNCH = 32851;
constexpr s32 HITPART_GENERAL = 200;
} // namespace

namespace {

constexpr s32 BOT_ROCKET_ROUTE = 6; /* the pads a projectile's route holds */

// Type 0 stands for no ammunition, so it is refused although ammoheld has an entry 0.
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

// Weapon numbers outside 2..95 are turned away before the lookup. The result 0 covers no weapon,
// no ammunition and an unusable type alike, and the reserve functions answer 0 or do nothing for
// it.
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

// With include_equipped the rounds in both hands count too, if the current weapon and function use
// this type: 40 in reserve with 6 and 8 loaded give 54, while a question about another type gets
// its reserve alone.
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

// Returns how many rounds the caller may load, which can be fewer than asked: a reserve of 5 asked
// for 8 gives 5 and drops to 0. With unlimited ammunition the same call returns 8 and changes
// nothing, unless the type has capacity 0.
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
	// Added in 64 bits, so a huge quantity cannot overflow before the cap applies. With 90 held,
	// 30 given and a capacity of 100, the result is 100.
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
	// Cleared ahead of the exits below, so the reload timer ends even when no round can be loaded.
	a->timeuntilreload60[handnum] = 0;
	a->veravocharge[handnum] = 0;
	// An empty hand (the left of a single weapon) loads nothing from the reserve.
	if (!chrGetHeldProp(chr, handnum) || botactIsWeaponThrowable(a->weaponnum, a->gunfunc)) {
		return;
	}
	const s32 clip = botactGetClipCapacityByFunction(a->weaponnum, a->gunfunc);
	if (clip <= 0 || a->loadedammo[handnum] >= clip) {
		return;
	}
	// Asks for the missing rounds alone. With a clip of 30, 12 loaded and 10 in reserve, 18 are
	// requested, 10 arrive and the hand holds 22; the sound can play because taken is above 0.
	const s32 taken = botactTryRemoveAmmoFromReserve(a, a->weaponnum, a->gunfunc, clip - a->loadedammo[handnum]);
	a->loadedammo[handnum] += taken;
	if (taken > 0 && withsound) {
		botPlaySound(chr, a->weaponnum == WEAPON_VAZADIRO ? 1075 : 32847);
	}
}

// The first three are thrown with their secondary function alone. The default relies on
// WEAPON_GRENADE to WEAPON_REMOTEMINE being a run of throwable weapons: one inserted between them
// counts as throwable too.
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

// Answers 1 when both recoil parts are known. Otherwise it returns 0 without touching out, so the
// caller must bring its own value. The function is tested because a weak symbol is null when
// nothing defines it.
s32 botWeaponGraphShotInterval(s32 weaponnum, s32 funcnum, s32 *out)
{
	const weapon_graph_held_function_t *held = weaponGraphRuntimeGetHeldFunctionForGameplay
		? weaponGraphRuntimeGetHeldFunctionForGameplay(weaponnum, funcnum)
		: nullptr;
	if (!held || !held->has_recoil_anim_unk24 || !held->has_recoil_anim_unk25) {
		return 0;
	}
	*out = held->recoil_anim_unk24 + held->recoil_anim_unk25;
	return 1;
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
	// 1, 257 and 513 are 0x001, 0x101 and 0x201: they share the low byte 1, and their record is
	// read as weaponfunc_shoot. The cast must stay behind this test, as other types do not promise
	// those fields.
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
	// The throw used without a target or a solution: along the aim and about 20 degrees up, as
	// 0.9397 and 0.3420 are the cosine and sine of that angle. The vector has length 1, so the
	// speed below stays 16.67.
	coord dir = {sinf(aim) * 0.93971163f, 0.34196794f, cosf(aim) * 0.93971163f};
	prop *t = botLiveChrPropFromPropnum(chr->target);
	if (t && t->chr && chrIsTargetInFov(chr, 30, 0)) {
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
	// The same speed that botCalculateTrajectory was given; a different one would make the throw
	// miss the arc it solved.
	coord vel = {dir.x * 16.666666f, dir.y * 16.666666f, dir.z * 16.666666f};

	// The knife leaves blade first; every throw is tilted up and turned along the aim.
	Mtxf orient, rot, tmp;
	mtx4LoadIdentity(&orient);
	if (a->weaponnum == WEAPON_COMBATKNIFE) {
		Mtxf z;
		mtx4LoadZRotation(4.711639f, &z);
		mtx4LoadXRotation(3.1410925f, &rot);
		mtx4MultMtx4(&rot, &z, &orient);
	}
	mtx4LoadXRotation(0.3490103f, &rot);
	// The tilt is applied before the turn. The product alternates between tmp and orient, so no
	// multiplication writes onto one of its own inputs.
	mtx4MultMtx4(&rot, &orient, &tmp);
	mtx4LoadYRotation(aim, &rot);
	mtx4MultMtx4(&rot, &tmp, &orient);

	gset gs = {};
	gs.weaponnum = (u8)a->weaponnum;
	gs.weaponfunc = a->gunfunc;
	coord pos = chr->prop->pos;
	RoomNum rooms[8];
	memcpy(rooms, chr->prop->rooms, sizeof(rooms));
	if (bgunCreateThrownProjectile2) {
		bgunCreateThrownProjectile2(chr, &gs, &pos, rooms, &orient, &vel);
	}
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
	// With lvframe60 at 1024, character 5 gets ((1024 >> 9) * 16 + 5) * 8 = 296. The shift keeps
	// the seed unchanged for 512 ticks of that clock.
	navSetSeed(seed, seed);
	// At most 6 waypoints and the closing null that the route finder counts too.
	static_assert(sizeof(projectile->waypads) / sizeof(projectile->waypads[0]) == BOT_ROCKET_ROUTE);
	waypoint *route[BOT_ROCKET_ROUTE + 1];
	const s32 n = navFindRoute(from, to, route, BOT_ROCKET_ROUTE + 1);
	// Put back at once, so later route searches do not inherit this character's seed.
	navSetSeed(0, 0);
	s32 count = 0;
	// n also counts the closing null, so three waypoints come back as 4 and the null ends the loop
	// at 3. The bound by n is tested first because route starts out uninitialised.
	while (count < n && count < BOT_ROCKET_ROUTE && route[count]) {
		count++;
	}
	if (count < 2) {
		return 0;
	}
	for (s32 i = 0; i < count; i++) {
		projectile->waypads[i] = (s16)route[i]->padnum;
	}
	projectile->step = 0;
	projectile->numwaypads = (u8)count;
	return 1;
}

// Launches the rocket first and plans its route second. a->skrocket is set only if a route exists;
// otherwise the rocket gets timer 0 and the simulant does not keep hold of it.
void botactCreateSlayerRocket(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop || !weaponCreateProjectileFromWeaponNum || !bgun0f09ebcc || !objGetProjectile) {
		return;
	}
	weaponobj *rocket = weaponCreateProjectileFromWeaponNum(MODEL_SKROCKET, WEAPON_SKROCKET, chr);
	if (!rocket) {
		return;
	}
	const f32 yaw = chrGetInverseTheta(chr);
	const f32 pitch = chrGetPitchAngle(chr);
	coord dir = {sinf(yaw) * cosf(pitch), sinf(pitch), cosf(yaw) * cosf(pitch)};
	Mtxf rx, ry, orient, spin;
	mtx4LoadXRotation(pitch, &rx);
	mtx4LoadYRotation(yaw, &ry);
	mtx4MultMtx4(&ry, &rx, &orient);
	mtx4LoadIdentity(&spin);
	coord pos = chr->prop->pos;
	RoomNum rooms[8];
	memcpy(rooms, chr->prop->rooms, sizeof(rooms));
	bgun0f09ebcc(&rocket->base, &pos, rooms, &orient, &dir, &spin, chr->prop, &pos);

	projectile *p = objGetProjectile(&rocket->base);
	if (!p) {
		return;
	}
	rocket->timer240 = -1;
	p->unk010 = 7.5f;
	p->unk014 = pitch;
	p->unk018 = yaw;
	p->smoketimer240 = 0;
	p->pickuptimer240 = 0x7fffffff; // never picked up
	psCreate(nullptr, rocket->base.prop, SFX_SKROCKET_LAUNCH, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
		-1.0f);
	prop *t = botLiveChrPropFromPropnum(chr->target);
	if (t && botactFindRocketRoute(chr, &chr->prop->pos, &t->pos, chr->prop->rooms, t->rooms, p)) {
		botactGetRocketNextStepPos((u16)p->waypads[0], &p->nextsteppos);
		a->skrocket = rocket->base.prop;
	} else {
		rocket->timer240 = 0; // nowhere to fly: it ends at once
	}
}

// Returns 0 when the roll fails or a vector is missing, and 1 otherwise, also for another weapon.
// One roll decides for the whole shot: 0 to 29 of 100 go on to the loop, which can hit several
// characters in line, since it does not stop at the first.
s32 botactShootVazadiro(chrdata *chr, s32 flag, coord *vector, coord *origin)
{
	(void)flag;
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || a->weaponnum != WEAPON_VAZADIRO) {
		return 1;
	}
	const u32 r = rngRandom() % 100;
	if (r >= 30 || !vector || !origin) {
		return 0;
	}
	gset gs = {};
	gs.weaponnum = WEAPON_VAZADIRO;
	gs.weaponfunc = 0;
	const f32 damage = gsetGetDamage(&gs);
	const f32 len = sqrtf(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
	// A moving target is hard to find through a wall: after the first one, only a roll of 0 hits.
	u32 limit = 30;
	for (s32 i = 0; i < g_MpNumChrs && i < MP_MAX_PARTICIPANTS; i++) {
		chrdata *c = g_MpAllChrPtrs[i];
		prop *cp = c ? c->prop : nullptr;
		if (!cp) {
			continue;
		}
		if (cp->type == PROPTYPE_PLAYER) {
			const s32 pn = playermgrGetPlayerNumByProp(cp);
			const player *pl = pn >= 0 && pn < MAX_PLAYERS ? g_Vars.players[pn] : nullptr;
			if (pl && (pl->speedforwards != 0 || pl->speedsideways != 0)) {
				limit = 1;
			}
		} else if (c->actiontype != ACT_STAND) {
			limit = 1;
		}
		// The shooter is left out only after the movement test, so its own walking lowers limit
		// too. With r = 12, characters before the first mover in the list can be hit; the mover
		// and those after it cannot.
		if (c == chr || r >= limit || len <= 0) {
			continue;
		}
		// The shot line from the origin, forward only, must pass within the character's hit radius.
		const coord d = {cp->pos.x - origin->x, cp->pos.y - origin->y, cp->pos.z - origin->z};
		// along is how far down the shot line the character lies, off2 the squared distance from
		// that line. For vector (0,0,2) and d (30,0,100), along is 200 / 2 = 100 and off2 is 900 +
		// 10000 - 10000 = 900, so a radius of 30 still hits.
		const f32 along = (d.x * vector->x + d.y * vector->y + d.z * vector->z) / len;
		if (along < 0) {
			continue;
		}
		const f32 off2 = d.x * d.x + d.y * d.y + d.z * d.z - along * along;
		const f32 radius = chrGetHitRadius(c);
		if (off2 > radius * radius) {
			continue;
		}
		coord hitpos = cp->pos;
		modelnode *node = nullptr;
		struct model *hitmodel = nullptr;
		s32 side = -1;
		s32 hitpart = HITPART_GENERAL;
		bgunPlayPropHitSound(&gs, cp, -1);
		if (c->model && chrGetShield(c) > 0) {
			chrCalculateShieldHit(c, &hitpos, vector, &node, &hitpart, &hitmodel, &side);
		}
		if (chrEmitSparks) {
			chrEmitSparks(c, cp, hitpart, &hitpos, vector, chr);
		}
		const coord &ap = chr->prop ? chr->prop->pos : *origin;
		sysLogPrintf(LOG_NOTE, "COMBAT: BOT_HIT attacker_pos=(%.0f,%.0f,%.0f) target=%s pos=(%.0f,%.0f,%.0f) dmg=%.2f weapon=%d",
			ap.x, ap.y, ap.z, cp->type == PROPTYPE_PLAYER ? "PLAYER" : "CHR", cp->pos.x, cp->pos.y, cp->pos.z, damage,
			(s32)WEAPON_VAZADIRO);
		func0f0341dc(c, damage, vector, &gs, chr->prop, hitpart, cp, node, hitmodel, side, nullptr);
	}
	return 1;
}

void botactGetRocketNextStepPos(u16 padnum, coord *pos)
{
	pad pd;
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &pd);
	RoomNum rooms[2] = {(RoomNum)pd.room, -1};
	pos->x = pd.pos.x;
	pos->z = pd.pos.z;
	// The height comes from the floor found at the pad and not from the pad itself: a floor at 40
	// puts the next step at 190, which keeps the rocket clear of the ground.
	pos->y = cdFindFloorYColourTypeAtPos(&pd.pos, rooms, nullptr, nullptr) + 150;
}

} // extern "C"
