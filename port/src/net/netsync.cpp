/*
 * Sync identities, checksums, dirty tracking and the shared field encoders.
 *
 * A world message never carries a pointer or an array index: props travel
 * as their u32 sync id (0 none), resolved through the map of netstage.cpp,
 * which is a cache only (a stale slot falls back to a scan). Models and
 * weapons travel as the session catalog's u16 ids, so two machines whose
 * catalogs number them differently still agree.
 *
 * The server marks a prop dirty and refreshes its snapshot whenever an
 * event message told clients about it; the dirty check every 120 ticks
 * then finds only changes no event covered and asks for a prop resync.
 *
 * The checksums mix exact IEEE-754 bit patterns, so they agree only when
 * both sides hold bit-identical floats; a last-bit change shows.
 *
 * Every reader here bounds what it stores (a room list never runs past its
 * array, a weapon number past the weapon table) and returns the buffer's
 * sticky error flag; callers read whole payloads before acting.
 *
 * Index: [SECTION] prop references, dirty flags and snapshots, checksums,
 * field encoders, weapon selection.
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/bmove_input.h" /* the inventory queries */
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/vars.h"
#include "manifest.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netsync.h"
#include "system.h"

namespace {

u8 s_PropDirtyFlags[NET_SYNCID_MAP_SIZE];
s32 s_PropDirtyCount;
netpropsnap s_PropSnaps[NET_PROPSNAP_MAX];
s32 s_PropSnapCount;

u32 s_bits(f32 v)
{
	u32 b;
	memcpy(&b, &v, sizeof(b));
	return b;
}

u32 s_rotl(u32 v, u32 n)
{
	return (v << n) | (v >> (32 - n));
}

u32 s_mixChr(u32 crc, const chrdata *chr)
{
	const coord &p = chr->prop->pos;
	u32 v = (s_bits(p.y) << 7) ^ s_bits(p.x) ^ (s_bits(p.z) << 13) ^ (s_bits(chr->damage) << 19)
		^ ((u32)chr->myaction << 24);
	return s_rotl(crc ^ v, 5);
}

netpropsnap *s_findSnap(u32 syncid)
{
	for (s32 i = 0; i < s_PropSnapCount; i++) {
		if (s_PropSnaps[i].syncid == syncid) {
			return &s_PropSnaps[i];
		}
	}
	return nullptr;
}

} // namespace

extern "C" {

// [SECTION] prop references

prop *netbufReadPropPtr(netbuf *buf)
{
	const u32 id = netbufReadU32(buf);
	if (buf->error || id == 0) {
		return nullptr;
	}
	return netSyncIdFind(id);
}

u32 netbufWritePropPtr(netbuf *buf, const prop *p)
{
	return netbufWriteU32(buf, p ? p->syncid : 0);
}

// [SECTION] dirty flags and snapshots

void netPropMarkDirty(u32 syncid)
{
	if (syncid >= 1 && syncid < NET_SYNCID_MAP_SIZE && !s_PropDirtyFlags[syncid]) {
		s_PropDirtyFlags[syncid] = 1;
		s_PropDirtyCount++;
	}
}

void netPropDirtyBitsClear(void)
{
	if (s_PropDirtyCount > 0) {
		memset(s_PropDirtyFlags, 0, sizeof(s_PropDirtyFlags));
		s_PropDirtyCount = 0;
	}
}

s32 netPropDirtyCount(void)
{
	return s_PropDirtyCount;
}

s32 netPropIsDirty(u32 syncid)
{
	return syncid < NET_SYNCID_MAP_SIZE ? s_PropDirtyFlags[syncid] : 0;
}

void netPropSnapUpdate(prop *p)
{
	if (!p || !p->syncid || !p->obj) {
		return;
	}
	netpropsnap *s = s_findSnap(p->syncid);
	if (!s) {
		if (s_PropSnapCount >= NET_PROPSNAP_MAX) {
			return;
		}
		s = &s_PropSnaps[s_PropSnapCount++];
		s->syncid = p->syncid;
	}
	s->hidden = p->obj->hidden;
	s->damage = p->obj->damage;
}

void netPropSnapReset(void)
{
	s_PropSnapCount = 0;
}

s32 netPropSnapCount(void)
{
	return s_PropSnapCount;
}

s32 netPropIsSynced(const prop *p)
{
	if (!p || p->type != PROPTYPE_OBJ || !p->obj || !p->syncid) {
		return 0;
	}
	switch (p->obj->type) {
	case OBJTYPE_DOOR:
	case OBJTYPE_AUTOGUN:
	case OBJTYPE_GLASS:
	case OBJTYPE_TINTEDGLASS:
	case OBJTYPE_LIFT:
	case OBJTYPE_HOVERBIKE:
	case OBJTYPE_HOVERPROP:
	case OBJTYPE_CHOPPER:
		return 1;
	default:
		return 0;
	}
}

s32 netPropDirtyCheck(void)
{
	s32 dirty = 0;
	for (prop *p = g_Vars.activeprops; p; p = p->next) {
		if (!netPropIsSynced(p)) {
			continue;
		}
		const defaultobj *obj = p->obj;
		netpropsnap *s = s_findSnap(p->syncid);
		if (!s) {
			netPropSnapUpdate(p);
			dirty = 1;
		} else if (s->hidden != obj->hidden || s->damage != obj->damage) {
			sysLogPrintf(LOG_NOTE, "NET.PROP: syncid=%u dirty hidden %u\u2192%u damage %d\u2192%d", p->syncid,
				s->hidden, obj->hidden, (s32)s->damage, (s32)obj->damage);
			s->hidden = obj->hidden;
			s->damage = obj->damage;
			dirty = 1;
		}
	}
	return dirty;
}

// [SECTION] checksums

s32 propRoomsEqual(const s16 *a, const s16 *b)
{
	for (s32 i = 0; i < NET_ROOMS_MAX; i++) {
		if (a[i] != b[i]) {
			return 0;
		}
		if (a[i] < 0) {
			break;
		}
	}
	return 1;
}

s32 netRoomsValid(const s16 *rooms)
{
	for (s32 i = 0; i < NET_ROOMS_MAX; i++) {
		if (rooms[i] < 0) {
			break;
		}
		if (g_Vars.roomcount > 0 && rooms[i] >= g_Vars.roomcount) {
			return 0;
		}
	}
	return 1;
}

s32 netBotCount(void)
{
	return g_BotCount < 0 ? 0 : g_BotCount > BOT_MAX ? BOT_MAX : g_BotCount;
}

u32 netChrSyncChecksum(void)
{
	u32 crc = 0;
	const s32 n = netBotCount();
	for (s32 i = 0; i < n; i++) {
		const chrdata *chr = g_MpBotChrPtrs[i];
		if (chr && chr->prop) {
			crc = s_mixChr(crc, chr);
		}
	}
	return crc;
}

s32 netIsNpc(const chrdata *chr)
{
	return chr && chr->prop && chr->prop->type == PROPTYPE_CHR && !chr->aibot;
}

u32 netNpcCount(void)
{
	u32 n = 0;
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		n += netIsNpc(&g_ChrSlots[i]);
	}
	return n;
}

u32 netNpcSyncChecksum(void)
{
	u32 crc = 0;
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		if (netIsNpc(&g_ChrSlots[i])) {
			crc = s_mixChr(crc, &g_ChrSlots[i]);
		}
	}
	return crc;
}

u32 netPropSyncChecksum(u32 *outcount)
{
	u32 crc = 0;
	u32 count = 0;
	for (const prop *p = g_Vars.activeprops; p; p = p->next) {
		if (!netPropIsSynced(p)) {
			continue;
		}
		const defaultobj *obj = p->obj;
		u32 v = (s_bits(p->pos.y) << 5) ^ s_bits(p->pos.x) ^ (s_bits(p->pos.z) << 11) ^ (obj->hidden << 17)
			^ ((u32)(s32)obj->damage << 23) ^ ((u32)obj->type << 28);
		crc = s_rotl(crc ^ v, 7);
		count++;
	}
	if (outcount) {
		*outcount = count;
	}
	return crc;
}

// [SECTION] field encoders

u32 netbufWriteGset(netbuf *buf, const gset *g)
{
	netbufWriteU8(buf, g->weaponnum);
	netbufWriteU8(buf, g->unk0639);
	netbufWriteU8(buf, g->unk063a);
	netbufWriteU8(buf, g->weaponfunc);
	return buf->error;
}

u32 netbufReadGset(netbuf *buf, gset *g)
{
	g->weaponnum = netbufReadU8(buf);
	g->unk0639 = netbufReadU8(buf);
	g->unk063a = netbufReadU8(buf);
	g->weaponfunc = netbufReadU8(buf);
	return buf->error;
}

u32 netbufReadHidden(netbuf *buf)
{
	u32 hidden = netbufReadU32(buf);
	/* The top nibble names the client that owns or last touched the object;
	 * here it becomes that client's player number. */
	const u32 id = hidden >> 28;
	const netclient &cl = g_NetClients[id];
	if (cl.playernum <= 7) {
		hidden = (hidden & 0x0FFFFFFFu) | ((u32)cl.playernum << 28);
	}
	return hidden;
}

u32 netWriteModelRef(netbuf *buf, s32 modelnum)
{
	const char *id = catalogModelIdByModelnum(modelnum);
	return netbufWriteU16(buf, id ? sessionCatalogGetId(id) : 0);
}

s32 netReadModelRef(netbuf *buf)
{
	const u16 ref = netbufReadU16(buf);
	if (buf->error || ref == 0) {
		return 0;
	}
	const asset_entry *e = sessionCatalogLocalResolve(ref);
	return e && e->type == ASSET_MODEL && e->runtime_index >= 0 ? e->runtime_index : 0;
}

u32 netWriteWeaponRef(netbuf *buf, s32 weaponnum)
{
	const char *id = catalogWeaponIdByRuntimeWeaponNum(weaponnum);
	return netbufWriteU16(buf, id ? sessionCatalogGetId(id) : 0);
}

s32 netReadWeaponRef(netbuf *buf)
{
	const u16 ref = netbufReadU16(buf);
	if (buf->error || ref == 0) {
		return 1;
	}
	const asset_entry *e = sessionCatalogLocalResolve(ref);
	if (!e || e->type != ASSET_WEAPON) {
		return 1;
	}
	if (e->runtime_index >= 1 && e->runtime_index < WEAPON_NUM_RUNTIME) {
		return e->runtime_index;
	}
	const s32 row = e->ext.weapon.weapon_id;
	if (row >= 0 && row < NUM_MPWEAPONS) {
		const s32 w = g_MpWeapons[row].weaponnum;
		return w >= 1 && w < WEAPON_NUM_RUNTIME ? w : 1;
	}
	return 1;
}

u32 netbufWriteRooms(netbuf *buf, const s16 *rooms, s32 num)
{
	for (s32 i = 0; i < num && i < NET_ROOMS_MAX; i++) {
		netbufWriteS16(buf, rooms[i]);
		if (rooms[i] < 0) {
			break;
		}
	}
	return buf->error;
}

u32 netbufReadRooms(netbuf *buf, s16 *rooms, s32 num)
{
	for (s32 i = 0; i < num && i < NET_ROOMS_MAX; i++) {
		const s16 r = netbufReadS16(buf);
		if (buf->error) {
			break;
		}
		rooms[i] = r;
		if (r < 0) {
			break;
		}
	}
	return buf->error;
}

u32 netbufWritePlayerMove(netbuf *buf, const netplayermove *m)
{
	netbufWriteU32(buf, m->tick);
	netbufWriteU32(buf, m->ucmd);
	netbufWriteF32(buf, m->leanofs);
	netbufWriteF32(buf, m->crouchofs);
	netbufWriteF32(buf, m->movespeed[0]);
	netbufWriteF32(buf, m->movespeed[1]);
	netbufWriteF32(buf, m->angles[0]);
	netbufWriteF32(buf, m->angles[1]);
	netbufWriteF32(buf, m->crosspos[0]);
	netbufWriteF32(buf, m->crosspos[1]);
	netbufWriteS8(buf, m->weaponnum);
	netbufWriteCoord(buf, &m->pos);
	if (m->ucmd & 0x08) {
		netbufWriteF32(buf, m->zoomfov);
	}
	return buf->error;
}

u32 netbufReadPlayerMove(netbuf *buf, netplayermove *m)
{
	m->tick = netbufReadU32(buf);
	m->ucmd = netbufReadU32(buf);
	m->leanofs = netbufReadF32(buf);
	m->crouchofs = netbufReadF32(buf);
	m->movespeed[0] = netbufReadF32(buf);
	m->movespeed[1] = netbufReadF32(buf);
	m->angles[0] = netbufReadF32(buf);
	m->angles[1] = netbufReadF32(buf);
	m->crosspos[0] = netbufReadF32(buf);
	m->crosspos[1] = netbufReadF32(buf);
	m->weaponnum = netbufReadS8(buf);
	if ((u8)m->weaponnum >= WEAPON_NUM_RUNTIME) {
		m->weaponnum = 1;
	}
	netbufReadCoord(buf, &m->pos);
	m->zoomfov = (m->ucmd & 0x08) ? netbufReadF32(buf) : 0.0f;
	m->weapon_id[0] = '\0';
	return buf->error;
}

// [SECTION] weapon selection

s32 netmsgClientCanSelectWeapon(netclient *cl, s32 weaponnum, s32 dual)
{
	if (!cl || cl->playernum > 7 || !cl->player || weaponnum < 1 || weaponnum > 95
		|| !g_Vars.players[cl->playernum]) {
		return 0;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(cl->playernum);
	const s32 single = invHasSingleWeaponIncAllGuns(weaponnum);
	const s32 pair = !dual || invHasDoubleWeaponIncAllGuns(weaponnum, weaponnum);
	setCurrentPlayerNum(prev);
	return single && pair;
}

} // extern "C"
