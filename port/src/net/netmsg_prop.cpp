/*
 * World event messages of objects, doors and lifts: the server tells its
 * clients when an object takes a hit, a door changes mode and a lift heads
 * for a stop; a client applies the hit through the objects' own path for
 * received damage, replays the door through its mode change and places
 * the lift.
 *
 * Writers mark the prop dirty and refresh its snapshot, so the periodic
 * dirty check reports only changes no event covered. Readers read the
 * whole payload first and skip a prop that is missing or of another kind.
 */
#include <math.h>
#include <string.h>

#include "game/door.h"
#include "game/lift.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netmsg_prop.h"
#include "netsync.h"
#include "system.h"

/* The doors' library: a weak reference, since not every program with the
 * network library has it (then a door's mode is stored as received). */
extern "C" void doorSetMode(doorobj *door, s32 newmode) __attribute__((weak));
/* The objects' library: a client applies a hit the server reports through
 * it (weak for the same reason; without it only the damage is stored). */
/* The pickups' library: a client's replay of the server's pickup (weak). */
extern "C" s32 propPickupByPlayer(struct prop *prop, s32 showhudmsg) __attribute__((weak));
extern "C" void objDamageReceived(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
	__attribute__((weak));

namespace {

bool s_isDoor(const prop *p)
{
	return p && p->type == PROPTYPE_DOOR && p->door;
}

bool s_isLift(const prop *p)
{
	return p && p->type == PROPTYPE_OBJ && p->obj && p->obj->type == OBJTYPE_LIFT;
}

void s_noteSent(prop *p)
{
	netPropMarkDirty(p->syncid);
	netPropSnapUpdate(p);
}

} // namespace

extern "C" {

u32 netmsgSvcPropDamageWrite(netbuf *dst, prop *p, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	if (!p || !p->obj || p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) {
		return dst->error;
	}
	const coord at = pos ? *pos : p->pos;
	netbufWriteU8(dst, SVC_PROP_DAMAGE);
	netbufWritePropPtr(dst, p);
	netbufWriteCoord(dst, &at);
	netbufWriteF32(dst, (f32)p->obj->damage);
	netbufWriteF32(dst, damage);
	netWriteWeaponRef(dst, weaponnum);
	netbufWriteS8(dst, (s8)playernum);
	netbufWriteU32(dst, p->obj->hidden & ~0xC0u);
	netPropMarkDirty(p->syncid);
	return dst->error;
}

u32 netmsgSvcPropDamageRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	coord pos;
	netbufReadCoord(src, &pos);
	const f32 before = netbufReadF32(src);
	const f32 amount = netbufReadF32(src);
	const s32 weapon = netReadWeaponRef(src);
	const s8 attacker = netbufReadS8(src);
	const u32 hidden = netbufReadHidden(src);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME) {
		return src->error;
	}
	if (!p || !p->obj || p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER || weapon < 1 || weapon > 95) {
		return 0;
	}
	defaultobj *obj = p->obj;
	/* A hostile value must not overflow the conversion. */
	obj->damage = before == before ? (s16)(before < -32768.0f ? -32768.0f : before > 32767.0f ? 32767.0f : before) : 0;
	obj->hidden = (obj->hidden & 0xC0u) | (hidden & ~0xC0u);
	if (objDamageReceived) {
		/* Negated: the objects take a negative amount as the server's report. */
		objDamageReceived(obj, -amount, &pos, weapon, attacker);
	}
	return 0;
}

u32 netmsgSvcPropPickupWrite(netbuf *dst, netclient *cl, prop *p, s32 tickop)
{
	if (!cl || !p) {
		return dst->error;
	}
	netbufWriteU8(dst, SVC_PROP_PICKUP);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteS8(dst, (s8)tickop);
	netbufWritePropPtr(dst, p);
	netPropMarkDirty(p->syncid);
	netPropSnapUpdate(p);
	return dst->error;
}

u32 netmsgSvcPropPickupRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 id = netbufReadU8(src);
	const s8 tickop = netbufReadS8(src);
	prop *p = netbufReadPropPtr(src);
	if (src->error) {
		return src->error;
	}
	if (!p || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME || id > NET_MAX_CLIENTS) {
		return 1;
	}
	const netclient *who = &g_NetClients[id];
	if (who->playernum >= 8 || !g_Vars.players[who->playernum]) {
		return 1;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(who->playernum);
	if (propPickupByPlayer) {
		propPickupByPlayer(p, 1);
	}
	if (tickop) {
		propExecuteTickOperation(p, tickop);
	}
	setCurrentPlayerNum(prev);
	return 0;
}

u32 netmsgSvcPropSyncWrite(netbuf *dst)
{
	u32 count = 0;
	const u32 crc = netPropSyncChecksum(&count);
	if (netPropDirtyCount() <= 0 || count == 0) {
		return dst->error;
	}
	netPropDirtyBitsClear();
	netbufWriteU8(dst, SVC_PROP_SYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU16(dst, (u16)count);
	netbufWriteU32(dst, crc);
	return dst->error;
}

u32 netmsgSvcPropSyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	(void)netbufReadU32(src);
	(void)netbufReadU16(src);
	(void)netbufReadU32(src);
	return src->error;
}

void netmsgSvcPropDoorWrite(prop *doorprop, s32 playernum)
{
	if (!s_isDoor(doorprop)) {
		return;
	}
	const netclient *actor = playernum >= 0 && playernum < 8 ? netClientForPlayerNum(playernum) : nullptr;
	doorobj *door = doorprop->door;
	netbuf *dst = &g_NetMsgRel;
	netbufWriteU8(dst, SVC_PROP_DOOR);
	netbufWritePropPtr(dst, doorprop);
	netbufWriteU8(dst, actor ? (u8)actor->id : NET_NULL_CLIENT);
	netbufWriteS8(dst, door->mode);
	netbufWriteU32(dst, door->base.flags);
	netbufWriteU32(dst, door->base.hidden);
	s_noteSent(doorprop);
}

u32 netmsgSvcPropDoorRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	const u8 actorid = netbufReadU8(src);
	const s8 mode = netbufReadS8(src);
	const u32 flags = netbufReadU32(src);
	const u32 hidden = netbufReadHidden(src);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME || !p) {
		return src->error;
	}
	if (!s_isDoor(p)) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_DOOR: prop %u should be a door, but isn't", p->syncid);
		return 0;
	}
	const netclient *actor = actorid <= NET_MAX_CLIENTS ? &g_NetClients[actorid] : nullptr;
	const s32 prev = g_Vars.currentplayernum;
	if (actor) {
		if (actor->playernum > 7) {
			sysLogPrintf(LOG_WARNING, "NET: SvcPropDoorRead invalid playernum %d", (s32)actor->playernum);
			return 1;
		}
		if (g_Vars.players[actor->playernum]) {
			setCurrentPlayerNum(actor->playernum);
		}
	}
	doorobj *door = p->door;
	if (doorSetMode) {
		doorSetMode(door, mode);
	} else {
		door->mode = mode;
	}
	door->base.hidden = hidden;
	door->base.flags = flags;
	if (g_Vars.currentplayernum != prev) {
		setCurrentPlayerNum(prev);
	}
	return 0;
}

void netmsgSvcPropLiftWrite(prop *liftprop)
{
	if (!s_isLift(liftprop)) {
		return;
	}
	liftobj *lift = (liftobj *)liftprop->obj;
	netbuf *dst = &g_NetMsgRel;
	netbufWriteU8(dst, SVC_PROP_LIFT);
	netbufWritePropPtr(dst, liftprop);
	netbufWriteS8(dst, lift->levelcur);
	netbufWriteS8(dst, lift->levelaim);
	netbufWriteF32(dst, lift->accel);
	netbufWriteF32(dst, lift->speed);
	netbufWriteF32(dst, lift->dist);
	netbufWriteU32(dst, lift->base.flags);
	netbufWriteCoord(dst, &liftprop->pos);
	netbufWriteRooms(dst, liftprop->rooms, NET_ROOMS_MAX);
	s_noteSent(liftprop);
}

u32 netmsgSvcPropLiftRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	const s8 levelcur = netbufReadS8(src);
	const s8 levelaim = netbufReadS8(src);
	const f32 accel = netbufReadF32(src);
	const f32 speed = netbufReadF32(src);
	const f32 dist = netbufReadF32(src);
	const u32 flags = netbufReadU32(src);
	coord pos;
	netbufReadCoord(src, &pos);
	s16 rooms[NET_ROOMS_MAX] = {-1, 0, 0, 0, 0, 0, 0, 0};
	netbufReadRooms(src, rooms, NET_ROOMS_MAX);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME || !p) {
		return src->error;
	}
	if (!s_isLift(p)) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_LIFT: prop %u should be a lift, but isn't", p->syncid);
		return 0;
	}
	liftobj *lift = (liftobj *)p->obj;
	lift->levelcur = levelcur;
	lift->levelaim = levelaim;
	lift->speed = speed;
	lift->dist = dist;
	lift->accel = accel;
	lift->base.flags = flags;
	if (isfinite(pos.x) && isfinite(pos.y) && isfinite(pos.z)) {
		p->pos = pos;
	}
	if (netRoomsValid(rooms) && !propRoomsEqual(rooms, p->rooms)) {
		const bool active = p->active;
		if (active) {
			propDeregisterRooms(p);
		}
		memcpy(p->rooms, rooms, sizeof(rooms));
		if (active) {
			propRegisterRooms(p);
		}
	}
	return 0;
}

} // extern "C"
