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

#include <initializer_list>

#include "game/door.h"
#include "game/lift.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netmsg_prop.h"
#include "netplayers.h"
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
/* The projectiles' library: a moving object gets its flight record there (weak). */
extern "C" void func0f0685e4(struct prop *prop) __attribute__((weak));
// Without this library an SVC_PROP_MOVE still stores speed and flags, and the flight record keeps
// the rotation it has.
extern "C" void mtx4LoadRotation(const coord *src, Mtxf *dest) __attribute__((weak));
/* The weapon objects' library: a client builds the server's weapons and laptop guns there (weak). */
extern "C" weaponobj *weaponCreateProjectileFromGset(s32 modelnum, gset *gset, chrdata *chr) __attribute__((weak));
// Needs the owner's character. Where the library is absent, a laptop gun spawn ends with 1 and
// makes no prop.
extern "C" autogunobj *laptopDeploy(s32 modelnum, gset *gset, chrdata *chr) __attribute__((weak));
// Used for the flight sound alone, so a program without it spawns the same objects silently.
extern "C" s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags,
	u32 flags2, s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
	__attribute__((weak));
// Without it extrascale is still stored in the object, but the model keeps its scale.
extern "C" void modelSetScale(struct model *model, f32 scale) __attribute__((weak));
/* The objects' library: a client replays a player's use of an object there (weak). */
extern "C" s32 propobjInteract(struct prop *prop) __attribute__((weak));

namespace {

// Takes null. The test of p->door lets the door writer and reader use the record without another
// check.
bool s_isDoor(const prop *p)
{
	return p && p->type == PROPTYPE_DOOR && p->door;
}

// A true result is what permits the cast of p->obj to liftobj in the lift writer and reader.
bool s_isLift(const prop *p)
{
	return p && p->type == PROPTYPE_OBJ && p->obj && p->obj->type == OBJTYPE_LIFT;
}

// Needs a prop that is not null. Writers call it once their fields are in the buffer.
void s_noteSent(prop *p)
{
	netPropMarkDirty(p->syncid);
	netPropSnapUpdate(p);
}

/* The object record of an object, door or weapon prop. */
defaultobj *s_objOf(prop *p)
{
	// The three kinds are read through the same obj pointer for their common part. Null and props
	// of other kinds, such as characters and players, give null, so the result must be tested
	// before use.
	return p && (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_DOOR || p->type == PROPTYPE_WEAPON) ? p->obj : nullptr;
}

/* The flight record of an object, flying free or embedded. */
projectile *s_projectileOf(defaultobj *obj)
{
	// The embedded flag is tested first, so an object with both flags set yields the record of its
	// embedment. With neither flag the answer is null, whatever the pointers hold. Null is
	// accepted, so the result of s_objOf can be passed straight in.
	if (!obj) {
		return nullptr;
	}
	if (obj->hidden & OBJHFLAG_EMBEDDED) {
		return obj->embedment ? obj->embedment->projectile : nullptr;
	}
	return (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
}

bool s_finite(const coord &c)
{
	// One NaN or infinite component is enough to refuse the whole coordinate.
	return isfinite(c.x) && isfinite(c.y) && isfinite(c.z);
}

/* The player of client `id` while the local client is in the game, or -1: the player a pickup or a use is
 * replayed as. */
s32 s_inGamePlayerOfClient(u8 id)
{
	// The id comes off the wire and indexes g_NetClients, so it is bounded first. NET_MAX_CLIENTS
	// itself is accepted as an index.
	if (!g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME || id > NET_MAX_CLIENTS) {
		return -1;
	}
	const s32 num = g_NetClients[id].playernum;
	// The range test must stand before the read of the eight player slots. A client without a
	// player in its slot gives -1, which the callers treat as nothing to replay.
	return num >= 0 && num < 8 && g_Vars.players[num] ? num : -1;
}

/* Takes received rooms, re-registering an active prop when they changed. */
void s_takeRooms(prop *p, const s16 *rooms)
{
	// An invalid list leaves the prop where it is registered, and an equal one saves a needless
	// round of deregistering and registering.
	if (!netRoomsValid(rooms) || propRoomsEqual(rooms, p->rooms)) {
		return;
	}
	const bool active = p->active;
	// The active flag is noted once so that both halves of the change agree. Deregistering gets
	// only the prop, so it has to run while p->rooms still holds the old list; after the copy the
	// prop would stay listed in rooms it has left.
	if (active) {
		propDeregisterRooms(p);
	}
	memcpy(p->rooms, rooms, sizeof(s16) * NET_ROOMS_MAX);
	if (active) {
		propRegisterRooms(p);
	}
}

} // namespace

extern "C" {

u32 netmsgSvcPropDamageWrite(netbuf *dst, prop *p, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	// Characters and players are turned away before the message id goes out, so a refused call
	// leaves no partial message in the buffer.
	if (!p || !p->obj || p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) {
		return dst->error;
	}
	// Without a hit position the prop's own position stands in, as the payload has no way to mark
	// it absent.
	const coord at = pos ? *pos : p->pos;
	netmsgWriteId(dst, SVC_PROP_DAMAGE);
	netbufWritePropPtr(dst, p);
	netbufWriteCoord(dst, &at);
	// The damage the object holds at the call goes out beside the amount of this hit. The reader
	// stores the first and then applies the second, so with 40 held and a hit of 5 it sets 40 and
	// passes on -5.
	netbufWriteF32(dst, (f32)p->obj->damage);
	netbufWriteF32(dst, damage);
	netWriteWeaponRef(dst, weaponnum);
	netbufWriteS8(dst, (s8)playernum);
	// Bits 0xC0 belong to each machine and are left out: 0x100000C4 goes out as 0x10000004. The
	// reader keeps its own two bits in their place.
	netbufWriteU32(dst, p->obj->hidden & ~0xC0u);
	netPropMarkDirty(p->syncid);
	return dst->error;
}

u32 netmsgSvcPropDamageRead(netbuf *src, netclient *cl)
{
	(void)cl;
	// A prop that cannot be found does not stop the reading: the remaining fields must still be
	// consumed, or the next message would start in the middle of this one.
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
	// Only weapon numbers 1 to 95 reach the damage code. Anything else drops the hit with a 0
	// result and leaves the object unchanged.
	if (!p || !p->obj || p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER || weapon < 1 || weapon > 95) {
		return 0;
	}
	defaultobj *obj = p->obj;
	/* A hostile value must not overflow the conversion. */
	obj->damage = before == before ? (s16)(before < -32768.0f ? -32768.0f : before > 32767.0f ? 32767.0f : before) : 0;
	// Merges both sides: local bits 0x80 and a received 0x10000004 give 0x10000084.
	obj->hidden = (obj->hidden & 0xC0u) | (hidden & ~0xC0u);
	if (objDamageReceived) {
		/* Negated: the objects take a negative amount as the server's report. */
		objDamageReceived(obj, -amount, &pos, weapon, attacker);
	}
	return 0;
}

// [SECTION] prop motion

void netmsgSvcPropMoveWrite(netbuf *dst, prop *p, coord *initrot)
{
	// The message names its prop by sync id, so a prop with id 0 cannot be sent and nothing is
	// written.
	if (!p || !p->syncid) {
		return;
	}
	defaultobj *obj = s_objOf(p);
	projectile *proj = s_projectileOf(obj);
	// A flight record is found only through an object, so testing proj first also guards the read
	// of obj->type.
	const bool hover = proj && (obj->type == OBJTYPE_HOVERBIKE || obj->type == OBJTYPE_HOVERPROP);
	u8 flags = obj ? NETPROPMOVE_OBJ : 0;
	flags |= proj ? NETPROPMOVE_PROJECTILE : 0;
	// A rotation is sent only along with a flight record, since the reader loads it into the
	// record's matrix. An initrot given for an object without one is dropped.
	flags |= proj && initrot ? NETPROPMOVE_ROTATION : 0;
	flags |= hover ? NETPROPMOVE_HOVER : 0;
	netmsgWriteId(dst, SVC_PROP_MOVE);
	netbufWriteU8(dst, flags);
	netbufWritePropPtr(dst, p);
	netbufWriteCoord(dst, &p->pos);
	netbufWriteRooms(dst, p->rooms, NET_ROOMS_MAX);
	// The flag byte is the reader's only guide to the optional sections. They follow in a fixed
	// order, flight, rotation, hover, and a change here needs the same change in
	// netmsgSvcPropMoveRead.
	if (proj) {
		netbufWriteCoord(dst, &proj->speed);
		netbufWriteF32(dst, proj->unk0dc);
		netbufWriteU32(dst, proj->flags);
		netbufWriteS8(dst, (s8)proj->bouncecount);
		netbufWritePropPtr(dst, proj->ownerprop);
		netbufWritePropPtr(dst, proj->targetprop);
	}
	if (flags & NETPROPMOVE_ROTATION) {
		netbufWriteCoord(dst, initrot);
	}
	if (hover) {
		// The order of these six values is the order of hover[0] to hover[5] in the reader.
		for (f32 v : {proj->unk08c, proj->unk098, proj->unk0e0, proj->unk0e4, proj->unk0ec, proj->unk0f0}) {
			netbufWriteF32(dst, v);
		}
	}
	s_noteSent(p);
}

// Returns the buffer's error for a short payload, 0 when the motion is applied or the prop is
// unknown, and 1 when the message is refused or the client is not in the game.
u32 netmsgSvcPropMoveRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 flags = netbufReadU8(src);
	prop *p = netbufReadPropPtr(src);
	coord pos;
	netbufReadCoord(src, &pos);
	// The leading -1 makes this an empty list until the read fills it; plain zeros would name room
	// 0 eight times.
	s16 rooms[NET_ROOMS_MAX] = {-1, 0, 0, 0, 0, 0, 0, 0};
	netbufReadRooms(src, rooms, NET_ROOMS_MAX);
	coord speed = {}, rot = {};
	f32 unk0dc = 0;
	u32 pflags = 0;
	s8 bounces = 0;
	prop *owner = nullptr, *target = nullptr;
	if (flags & NETPROPMOVE_PROJECTILE) {
		netbufReadCoord(src, &speed);
		unk0dc = netbufReadF32(src);
		pflags = netbufReadU32(src);
		bounces = netbufReadS8(src);
		owner = netbufReadPropPtr(src);
		target = netbufReadPropPtr(src);
	}
	if (flags & NETPROPMOVE_ROTATION) {
		netbufReadCoord(src, &rot);
	}
	f32 hover[6] = {};
	// Sections that were not sent leave zeros, which are finite, so the test needs no look at the
	// flags.
	bool finite = s_finite(pos) && s_finite(speed) && s_finite(rot) && isfinite(unk0dc);
	if (flags & NETPROPMOVE_HOVER) {
		for (f32 &v : hover) {
			v = netbufReadF32(src);
			finite = finite && isfinite(v);
		}
	}
	if (src->error) {
		return src->error;
	}
	if (!p) {
		return 0;
	}
	if (!g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME) {
		return 1;
	}
	// The refusal covers the message as a whole and comes before the first store, so a bad speed
	// cannot leave a half-moved prop.
	if (!finite) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_MOVE: refusing non-finite motion of prop %u", p->syncid);
		return 1;
	}
	// Position and rooms apply to any prop, even one without an object. They stay applied when a
	// later step finds no object or flight record and returns 1.
	p->pos = pos;
	s_takeRooms(p, rooms);
	if (!(flags & NETPROPMOVE_OBJ)) {
		return 0;
	}
	defaultobj *obj = s_objOf(p);
	if (!obj) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_MOVE: prop %u should have an obj, but doesn't", p->syncid);
		return 1;
	}
	if (!(flags & NETPROPMOVE_PROJECTILE)) {
		return 0;
	}
	// The record is looked up only after this call, because an object that was at rest gets its
	// record here.
	if (func0f0685e4) {
		func0f0685e4(p);
	}
	projectile *proj = s_projectileOf(obj);
	if (!proj) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_MOVE: prop %u should have a projectile, but doesn't", p->syncid);
		return 1;
	}
	proj->speed = speed;
	proj->unk0dc = unk0dc;
	proj->flags = pflags;
	proj->bouncecount = bounces;
	// Owner and target are overwritten even when they were not found, so the record does not keep
	// those of an earlier flight.
	proj->ownerprop = owner;
	proj->targetprop = target;
	if ((flags & NETPROPMOVE_ROTATION) && mtx4LoadRotation) {
		mtx4LoadRotation(&rot, &proj->mtx);
	}
	if (flags & NETPROPMOVE_HOVER) {
		proj->unk08c = hover[0];
		proj->unk098 = hover[1];
		proj->unk0e0 = hover[2];
		proj->unk0e4 = hover[3];
		proj->unk0ec = hover[4];
		proj->unk0f0 = hover[5];
	}
	// Stored a second time because func0f0685e4 has had the prop in between; the server's position
	// has the last word.
	p->pos = pos;
	return 0;
}

// [SECTION] prop creation

namespace {

// The number does not fit a signed 16-bit value, so the cast makes it negative: 0x80A9 is 32937,
// stored as -32599.
constexpr s16 SFX_PROJECTILE_LOOP = (s16)0x80A9;
// This bit decides on both ends whether three more floats follow the matrix, so writer and reader
// must test the same one.
constexpr u32 PROJECTILEFLAG_POWERED = 0x10;

/* The object section of SVC_PROP_SPAWN, read whole before anything applies. */
struct spawnobj {
	u32 flags, flags2, flags3, hidden;
	u8 hidden2;
	u16 extrascale;
	s16 pad;
	f32 realrot[3][3];
	// Derived from the hidden word and not sent by itself. The members below it are read only when
	// it is true and otherwise keep the zeros the caller set.
	bool flies;
	coord nextsteppos;
	prop *owner, *target;
	u32 pflags;
	f32 unk08c;
	s16 pickuptimer240, droptype;
	// The writer sends the matrix as 16 consecutive floats, and they are copied into the record as
	// one block.
	f32 mtx[16];
	f32 accel[3];
};

bool s_finiteAll(const f32 *v, s32 n)
{
	for (s32 i = 0; i < n; i++) {
		if (!isfinite(v[i])) {
			return false;
		}
	}
	return true;
}

void s_readSpawnObj(netbuf *src, spawnobj &o)
{
	// The order of reads mirrors the tail of netmsgSvcPropSpawnWrite field by field. Errors are
	// left in the buffer for the caller to test.
	o.flags = netbufReadU32(src);
	o.flags2 = netbufReadU32(src);
	o.flags3 = netbufReadU32(src);
	o.hidden = netbufReadHidden(src);
	o.hidden2 = netbufReadU8(src);
	o.extrascale = netbufReadU16(src);
	o.pad = netbufReadS16(src);
	for (auto &row : o.realrot) {
		for (f32 &v : row) {
			v = netbufReadF32(src);
		}
	}
	// The writer clears this bit when it has no record to send, so the bit can be relied on to
	// announce the flight section.
	o.flies = (o.hidden & OBJHFLAG_PROJECTILE) != 0;
	if (!o.flies) {
		return;
	}
	netbufReadCoord(src, &o.nextsteppos);
	o.owner = netbufReadPropPtr(src);
	o.target = netbufReadPropPtr(src);
	o.pflags = netbufReadU32(src);
	o.unk08c = netbufReadF32(src);
	o.pickuptimer240 = netbufReadS16(src);
	o.droptype = netbufReadS16(src);
	for (f32 &v : o.mtx) {
		v = netbufReadF32(src);
	}
	// With flags 0x12 the bit 0x10 is set and 12 more bytes follow; with 0x02 the section ends at
	// the matrix.
	if (o.pflags & PROJECTILEFLAG_POWERED) {
		for (f32 &v : o.accel) {
			v = netbufReadF32(src);
		}
	}
}

bool s_spawnObjFinite(const spawnobj &o)
{
	// Relies on the caller having zeroed the struct: the fields of a section that was not sent
	// then pass as finite.
	return s_finiteAll(&o.realrot[0][0], 9) && s_finite(o.nextsteppos) && isfinite(o.unk08c) && s_finiteAll(o.mtx, 16)
		&& s_finiteAll(o.accel, 3);
}

void s_applySpawnObj(prop *p, defaultobj *obj, const spawnobj &o, const coord &pos)
{
	// The flight part comes before the flag words. s_projectileOf goes by the hidden flags as
	// func0f0685e4 leaves them, and the received words then replace whatever that call set.
	if (o.flies) {
		if (func0f0685e4) {
			func0f0685e4(p);
		}
		if (projectile *proj = s_projectileOf(obj)) {
			proj->nextsteppos = o.nextsteppos;
			proj->ownerprop = o.owner;
			proj->targetprop = o.target;
			proj->flags = o.pflags;
			proj->unk08c = o.unk08c;
			proj->pickuptimer240 = o.pickuptimer240;
			proj->droptype = o.droptype;
			// Flight time is not in the message, so it counts from 0 on the client.
			proj->flighttime240 = 0;
			memcpy(&proj->mtx, o.mtx, sizeof(o.mtx));
			if (o.pflags & PROJECTILEFLAG_POWERED) {
				proj->unk010 = o.accel[0];
				proj->unk014 = o.accel[1];
				proj->unk018 = o.accel[2];
				// These two timers are not sent either; a powered projectile starts with the same
				// fixed values on each client.
				proj->powerlimit240 = 1200;
				proj->smoketimer240 = 24;
			}
			// The sound starts only for an object that has a flight record: a weapon with bit 0x02
			// in its projectile flags, or an autogun.
			const bool loud = (p->type == PROPTYPE_WEAPON && (o.pflags & 0x02)) || obj->type == OBJTYPE_AUTOGUN;
			if (loud && psCreate) {
				psCreate(nullptr, p, SFX_PROJECTILE_LOOP, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
					-1.0f);
			}
		}
	}
	obj->flags = o.flags;
	obj->flags2 = o.flags2;
	obj->flags3 = o.flags3;
	obj->hidden = o.hidden;
	obj->hidden2 = o.hidden2;
	obj->extrascale = o.extrascale;
	obj->pad = o.pad;
	memcpy(obj->realrot, o.realrot, sizeof(o.realrot));
	if (obj->model && modelSetScale) {
		// extrascale is a fixed-point factor with 256 as 1: 256 leaves the scale alone and 384
		// makes it 1.5 times as large. It multiplies the model's present scale, so it must run
		// once on a newly made model; a second run would scale it again.
		modelSetScale(obj->model, obj->model->scale * o.extrascale / 256.0f);
	}
	p->pos = pos;
}

/* The client id of the player named by the owner nibble of a hidden word, 0 for none. */
u8 s_ownerClientId(const defaultobj *obj)
{
	// The owner is a player number in the top four bits: 0x30000000 names player 3. Values 8 to 15
	// name no player and give 0.
	const u32 owner = (obj->hidden >> 28) & 0xF;
	const netclient *cl = owner < 8 ? netClientForPlayerNum((s32)owner) : nullptr;
	return cl ? (u8)cl->id : 0;
}

} // namespace

void netmsgSvcPropSpawnWrite(netbuf *dst, prop *p)
{
	if (!p || !p->syncid) {
		return;
	}
	defaultobj *obj = s_objOf(p);
	// An object that is only embedded gets no flight section, although s_projectileOf could find a
	// record for it.
	projectile *proj = obj && (obj->hidden & OBJHFLAG_PROJECTILE) ? s_projectileOf(obj) : nullptr;
	u8 flags = p->active ? 0x01 : 0;
	flags |= obj ? 0x02 : 0;
	flags |= p->forcetick ? 0x04 : 0;
	netmsgWriteId(dst, SVC_PROP_SPAWN);
	netbufWriteU8(dst, flags);
	// The id goes as a plain number and not as a prop reference, because the client has no prop
	// under it yet.
	netbufWriteU32(dst, p->syncid);
	netbufWriteCoord(dst, &p->pos);
	netbufWriteRooms(dst, p->rooms, NET_ROOMS_MAX);
	netbufWritePropPtr(dst, p->parent);
	netbufWriteU8(dst, p->type);
	// Prop type and object type must precede the next section, as the reader chooses its layout by
	// these two.
	netbufWriteU8(dst, obj ? obj->type : 0);
	netbufWriteU8(dst, p->flags);
	if (p->type == PROPTYPE_WEAPON && obj) {
		const weaponobj *w = p->weapon;
		netWriteModelRef(dst, obj->modelnum);
		netWriteWeaponRef(dst, w->gunsettings.weaponnum);
		// A negative number means no dual weapon. A 1 takes its place to keep the field filled,
		// and the reader discards the value.
		netWriteWeaponRef(dst, w->dualweaponnum < 0 ? 1 : w->dualweaponnum);
		netbufWriteS8(dst, (s8)w->gunsettings.unk0639);
		netbufWriteS8(dst, (s8)w->gunsettings.unk063a);
		netbufWriteU8(dst, w->gunsettings.weaponfunc);
		netbufWriteS16(dst, w->timer240);
	} else if (p->type == PROPTYPE_OBJ && obj && obj->type == OBJTYPE_AUTOGUN) {
		const autogunobj *a = (const autogunobj *)obj;
		netWriteModelRef(dst, obj->modelnum);
		netbufWriteU8(dst, a->ammoquantity);
		netbufWriteU8(dst, a->firecount);
		netbufWriteU8(dst, a->targetteam);
		// The owner travels as a client id, because the reader finds the character through
		// g_NetClients and not through a player number.
		netbufWriteU8(dst, s_ownerClientId(obj));
	} else if (p->type == PROPTYPE_OBJ && obj) {
		netWriteModelRef(dst, obj->modelnum);
	}
	if (!obj) {
		return;
	}
	netbufWriteU32(dst, obj->flags);
	netbufWriteU32(dst, obj->flags2);
	netbufWriteU32(dst, obj->flags3);
	/* The flight section follows the flag: without a record to send the flag goes clear. */
	netbufWriteU32(dst, proj ? obj->hidden : obj->hidden & ~OBJHFLAG_PROJECTILE);
	netbufWriteU8(dst, obj->hidden2);
	netbufWriteU16(dst, obj->extrascale);
	netbufWriteS16(dst, obj->pad);
	for (const auto &row : obj->realrot) {
		for (f32 v : row) {
			netbufWriteF32(dst, v);
		}
	}
	if (proj) {
		netbufWriteCoord(dst, &proj->nextsteppos);
		netbufWritePropPtr(dst, proj->ownerprop);
		netbufWritePropPtr(dst, proj->targetprop);
		netbufWriteU32(dst, proj->flags);
		netbufWriteF32(dst, proj->unk08c);
		netbufWriteS16(dst, (s16)proj->pickuptimer240);
		netbufWriteS16(dst, proj->droptype);
		const f32 *m = &proj->mtx.m[0][0];
		for (s32 i = 0; i < 16; i++) {
			netbufWriteF32(dst, m[i]);
		}
		if (proj->flags & PROJECTILEFLAG_POWERED) {
			netbufWriteF32(dst, proj->unk010);
			netbufWriteF32(dst, proj->unk014);
			netbufWriteF32(dst, proj->unk018);
		}
	}
	s_noteSent(p);
}

// Works in three stages: read the payload, build a prop of the right kind, then set its id, rooms,
// state and object fields. Nothing is built until the read has succeeded and the id and floats
// have been checked, so a refused message leaves no stray prop.
u32 netmsgSvcPropSpawnRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 flags = netbufReadU8(src);
	const u32 syncid = netbufReadU32(src);
	coord pos;
	netbufReadCoord(src, &pos);
	s16 rooms[NET_ROOMS_MAX] = {-1, 0, 0, 0, 0, 0, 0, 0};
	netbufReadRooms(src, rooms, NET_ROOMS_MAX);
	prop *parent = netbufReadPropPtr(src);
	const u8 type = netbufReadU8(src);
	const u8 objtype = netbufReadU8(src);
	const u8 pflags = netbufReadU8(src);
	s32 modelnum = 0;
	gset gs = {};
	s16 timer240 = -1;
	u8 ammo = 0, firecount = 0, team = 0, ownerid = 0;
	if (type == PROPTYPE_WEAPON) {
		modelnum = netReadModelRef(src);
		gs.weaponnum = (u8)netReadWeaponRef(src);
		(void)netReadWeaponRef(src); /* the dual weapon: pairs form on the client by themselves */
		gs.unk0639 = (u8)netbufReadS8(src);
		gs.unk063a = (u8)netbufReadS8(src);
		gs.weaponfunc = netbufReadU8(src);
		timer240 = netbufReadS16(src);
	} else if (type == PROPTYPE_OBJ && objtype == OBJTYPE_AUTOGUN) {
		modelnum = netReadModelRef(src);
		ammo = netbufReadU8(src);
		firecount = netbufReadU8(src);
		team = netbufReadU8(src);
		ownerid = netbufReadU8(src);
	} else if (type == PROPTYPE_OBJ && objtype) {
		modelnum = netReadModelRef(src);
	}
	spawnobj o = {};
	if (flags & 0x02) {
		s_readSpawnObj(src, o);
	}
	if (src->error) {
		return src->error;
	}
	if (!g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME) {
		return 1;
	}
	if (!syncid || !s_finite(pos) || !s_spawnObjFinite(o)) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_SPAWN: refusing prop %u (no id or a non-finite field)", syncid);
		return 1;
	}
	prop *p = nullptr;
	if (type == PROPTYPE_WEAPON) {
		weaponobj *w = weaponCreateProjectileFromGset ? weaponCreateProjectileFromGset(modelnum, &gs, nullptr) : nullptr;
		if (w) {
			// Holds only when no object section came; otherwise s_applySpawnObj replaces it with
			// the server's word.
			w->base.flags3 = 0x400;
			w->timer240 = timer240;
			p = w->base.prop;
		}
	} else if (type == PROPTYPE_OBJ && objtype == OBJTYPE_AUTOGUN) {
		// A laptop gun is deployed on behalf of a character. If the owner's client has no player,
		// prop or character here, nothing is built and the result is 1.
		const netclient *owner = ownerid <= NET_MAX_CLIENTS ? &g_NetClients[ownerid] : nullptr;
		chrdata *chr = owner && owner->player && owner->player->prop ? owner->player->prop->chr : nullptr;
		autogunobj *a = chr && laptopDeploy ? laptopDeploy(modelnum, nullptr, chr) : nullptr;
		if (chr && !a) {
			sysLogPrintf(LOG_WARNING, "NETMSG: laptopDeploy returned NULL for modelnum %d \u2014 spawn skipped", modelnum);
		}
		if (!a) {
			return 1;
		}
		a->ammoquantity = ammo;
		a->firecount = firecount;
		a->targetteam = team;
		p = a->base.prop;
	} else if (type == PROPTYPE_OBJ || type == PROPTYPE_DOOR || type == PROPTYPE_CHR || type == PROPTYPE_PLAYER) {
		/* A bare prop of a kind the game reads a record of would be read through a null record. */
		sysLogPrintf(LOG_WARNING, "NET: SVC_PROP_SPAWN: prop %u of type %u needs a record the message cannot make",
			syncid, (u32)type);
		return 1;
	} else {
		// Kinds that need no record get a bare prop and are filled in below.
		p = propAllocate();
	}
	if (!p) {
		sysLogPrintf(LOG_WARNING, "NET: no prop allocated when spawning prop %u (%u)", syncid, (u32)type);
		return 0;
	}
	p->type = type;
	p->syncid = syncid;
	// Enters the new prop under the server's id, replacing any id its builder gave it, so that
	// messages naming this id can refer to it.
	netSyncIdMapSet(syncid, p);
	p->pos = pos;
	p->forcetick = (flags & 0x04) ? 1 : 0;
	// Must come before the registration below, which files the prop under the rooms it holds. An
	// invalid list leaves the rooms from the builder.
	if (netRoomsValid(rooms)) {
		memcpy(p->rooms, rooms, sizeof(rooms));
	}
	if (flags & 0x01) {
		propActivate(p);
		propRegisterRooms(p);
	} else {
		propPause(p);
	}
	// This is bit 0x04 of the sender's prop flags, not of the message's flag byte, where 0x04
	// means forcetick.
	if (pflags & 0x04) {
		propEnable(p);
	} else {
		propDisable(p);
	}
	// A prop must not become its own parent, which would make the tree loop.
	if (parent && parent != p) {
		propReparent(p, parent);
	}
	// Comes last so that the server's words and position override what building, activating and
	// reparenting changed.
	if ((flags & 0x02) && s_objOf(p)) {
		s_applySpawnObj(p, s_objOf(p), o, pos);
	}
	return 0;
}

u32 netmsgSvcPropPickupWrite(netbuf *dst, netclient *cl, prop *p, s32 tickop)
{
	if (!cl || !p) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_PROP_PICKUP);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteS8(dst, (s8)tickop);
	netbufWritePropPtr(dst, p);
	netPropMarkDirty(p->syncid);
	netPropSnapUpdate(p);
	return dst->error;
}

// The client id and tick operation come before the prop here, while SVC_PROP_USE begins with the
// prop. An unknown prop or a client without a player gives 1 and replays nothing.
u32 netmsgSvcPropPickupRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 id = netbufReadU8(src);
	const s8 tickop = netbufReadS8(src);
	prop *p = netbufReadPropPtr(src);
	if (src->error) {
		return src->error;
	}
	const s32 playernum = p ? s_inGamePlayerOfClient(id) : -1;
	if (playernum < 0) {
		return 1;
	}
	// The pickup code acts for the current player, so the picking player is made current for the
	// replay and the former one is put back at the end. A return added in between would leave the
	// wrong player current.
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playernum);
	if (propPickupByPlayer) {
		propPickupByPlayer(p, 1);
	}
	// A tick operation of 0 is skipped here, whereas the replay of a use passes it on.
	if (tickop) {
		propExecuteTickOperation(p, tickop);
	}
	setCurrentPlayerNum(prev);
	return 0;
}

u32 netmsgSvcPropUseWrite(netbuf *dst, netclient *cl, prop *p, s32 tickop)
{
	if (!cl || !p) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_PROP_USE);
	netbufWritePropPtr(dst, p);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteS8(dst, (s8)tickop);
	s_noteSent(p);
	return dst->error;
}

u32 netmsgSvcPropUseRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	const u8 id = netbufReadU8(src);
	const s8 tickop = netbufReadS8(src);
	if (src->error) {
		return src->error;
	}
	const s32 playernum = p ? s_inGamePlayerOfClient(id) : -1;
	if (playernum < 0) {
		return 1;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playernum);
	/* Lifts move only through their own message. */
	if ((p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) && !s_isLift(p) && propobjInteract) {
		propobjInteract(p);
	}
	// Runs for every kind of prop, so a door or a lift, which skips the interaction above, still
	// gets its tick operation.
	propExecuteTickOperation(p, tickop);
	setCurrentPlayerNum(prev);
	return 0;
}

u32 netmsgSvcPropSyncWrite(netbuf *dst)
{
	u32 count = 0;
	const u32 crc = netPropSyncChecksum(&count);
	// A checksum goes out only when some prop is marked dirty and at least one prop was counted.
	if (netPropDirtyCount() <= 0 || count == 0) {
		return dst->error;
	}
	// The marks are cleared only once the message is certain to be written; an early return keeps
	// them for the next call.
	netPropDirtyBitsClear();
	netmsgWriteId(dst, SVC_PROP_SYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU16(dst, (u16)count);
	netbufWriteU32(dst, crc);
	return dst->error;
}

// Takes the 10 bytes of payload (4 + 2 + 4) off the buffer, so the next message is read from its
// own start.
u32 netmsgSvcPropSyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	(void)netbufReadU32(src);
	(void)netbufReadU16(src);
	(void)netbufReadU32(src);
	return src->error;
}

// Appends to the shared reliable buffer and not to one the caller passes. It sends the mode and
// flags the door holds at the call, so a caller has to change the door first.
void netmsgSvcPropDoorWrite(prop *doorprop, s32 playernum)
{
	if (!s_isDoor(doorprop)) {
		return;
	}
	// A player number outside 0 to 7, such as -1, means that no player acted and goes out as
	// NET_NULL_CLIENT.
	const netclient *actor = playernum >= 0 && playernum < 8 ? netClientForPlayerNum(playernum) : nullptr;
	doorobj *door = doorprop->door;
	netbuf *dst = &g_NetMsgRel;
	netmsgWriteId(dst, SVC_PROP_DOOR);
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
	// An id above NET_MAX_CLIENTS gives no actor, and the mode change then runs under whichever
	// player is current.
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
	// Both words are stored after the mode change, so anything doorSetMode alters in them gives
	// way to the server's values.
	door->base.hidden = hidden;
	door->base.flags = flags;
	if (g_Vars.currentplayernum != prev) {
		setCurrentPlayerNum(prev);
	}
	return 0;
}

// Stops, motion and position go out together, so the client can carry on from the same point at
// the same speed.
void netmsgSvcPropLiftWrite(prop *liftprop)
{
	if (!s_isLift(liftprop)) {
		return;
	}
	liftobj *lift = (liftobj *)liftprop->obj;
	netbuf *dst = &g_NetMsgRel;
	netmsgWriteId(dst, SVC_PROP_LIFT);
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
	// An unknown prop or a client outside the game is no error: the payload has been consumed and
	// the result is 0.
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
	// A position that is not finite is passed over. The lift then keeps its place, while the stops
	// and motion above and the rooms below still apply.
	if (isfinite(pos.x) && isfinite(pos.y) && isfinite(pos.z)) {
		p->pos = pos;
	}
	s_takeRooms(p, rooms);
	return 0;
}

} // extern "C"
