/*
 * Play mode ("GRID.RUNTIME") and the wave game type ("GRID.WAVE", "GRID.GT").
 *
 * Entering play mode turns the editor's enabled objects into game objects in
 * the running stage: props and doors from two pools taken from the stage
 * memory pool (64 defaultobj, 16 doorobj, obtained once per stage load),
 * weapons lying on pads, the map's spawn points appended to the spawn pool
 * (at most 40 per entry), zones watched against the current player, and
 * simulants for AI objects. Every created thing gets a handle; leaving play
 * mode frees the props and doors, removes the simulants and rebuilds the
 * spawn pool when points were injected.
 *
 * Simulants are the bot manager's (created and spawned by it), but play mode
 * places a map's simulant on its AI object and takes its own simulants out of
 * the world again one by one: the manager's remove-all only forgets every
 * simulant, the stage's own too, and leaves their characters standing.
 *
 * A stage load frees the stage pool with every prop in it. Play mode
 * remembers the stage it was entered on (stage number and frame); an exit
 * after another load only drops its handles, since freeing the old props
 * would corrupt the new stage's prop lists.
 *
 * Index: [SECTION] state, [SECTION] spawning, [SECTION] simulants,
 * [SECTION] enter and exit, [SECTION] tick, [SECTION] waves.
 */
#include <math.h>
#include <string.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "bootsvc.h"
#include "forge_internal.h"
#include "forgecore.h"
#include "game/bg.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/modeldef.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/weaponobj.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"

// [SECTION] state

namespace {

constexpr s32 kMaxHandles = 256;
constexpr s32 kMaxZones = 128;
constexpr s32 kPropPool = 64;
constexpr s32 kDoorPool = 16;
constexpr s32 kMaxSpawns = 40;

struct ForgePropHandle {
	u32 forge_uid;
	prop *p;
	doorobj *door;
	u8 is_spawn_point;
	u8 is_bot;
	// The spawned object: a pickup or its destruction may free the prop during play (the object then no
	// longer owns it), and the freed prop must not be handed out or freed again.
	defaultobj *obj;
};

struct ForgeZoneRt {
	u32 forge_uid;
	u8 type, shape, team_filter, enabled;
	f32 pos[3];
	f32 half[3];
	u32 teleport_uid;
	char channel_on_enter[64];
	char channel_on_exit[64];
	f32 damage_per_sec;
	u8 was_inside;
};

ForgePropHandle s_handles[kMaxHandles];
s32 s_handle_count;
ForgeZoneRt s_zone_rt[kMaxZones];
s32 s_zone_count;
s32 s_active;
s32 s_spawn_injected;
s32 s_bots_spawned;
// The characters of the simulants play mode made, in creation order (a full
// handle table must not lose one).
chrdata *s_sims[BOT_MAX];
s32 s_sim_count;
// Players play mode put at the head of the match's list (none while a match
// keeps its own list).
s32 s_listed_players;
s32 s_prop_count;
s32 s_door_count;
defaultobj *s_prop_pool;
doorobj *s_door_pool;
// The stage load the pools (and the live props) belong to.
s32 s_pool_stagenum = -1;
s32 s_pool_frame = -1;
s32 s_enter_stagenum = -1;
s32 s_enter_frame = -1;

s32 s_current_wave_index = -1;
s32 s_wave_active;
f32 s_intermission_timer;

struct ForgePlayCounts {
	s32 spawns, bots, weapons, props, zones, deferred;
};

bool forgeSameStageLoad(s32 stagenum, s32 frame)
{
	return stagenum == g_StageNum && frame >= 0 && g_Vars.lvframenum >= frame;
}

bool forgeObjectFinite(const forge_object *o)
{
	for (s32 i = 0; i < 3; i++) {
		if (!isfinite(o->pos[i]) || !isfinite(o->rot[i]) || !isfinite(o->scale[i])) {
			return false;
		}
	}
	if (o->category == FORGE_CAT_ZONE) {
		for (s32 i = 0; i < 3; i++) {
			if (!isfinite(o->props.zone.size[i])) {
				return false;
			}
		}
	}
	return true;
}

void forgeAddHandle(u32 uid, prop *p, doorobj *door, u8 is_spawn, u8 is_bot, defaultobj *obj = nullptr)
{
	if (s_handle_count >= kMaxHandles) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: handle pool full (max=%d)", kMaxHandles);
		return;
	}
	s_handles[s_handle_count++] = ForgePropHandle{uid, p, door, is_spawn, is_bot, obj};
}

// The handle's prop while its object still owns it; null once it was freed.
prop *forgeHandleProp(const ForgePropHandle &h)
{
	return h.p && (!h.obj || h.obj->prop == h.p) ? h.p : nullptr;
}

void forgeEnsurePools(void)
{
	if (!forgeSameStageLoad(s_pool_stagenum, s_pool_frame)) {
		s_prop_pool = nullptr;
		s_door_pool = nullptr;
	}
	if (!s_prop_pool) {
		s_prop_pool = (defaultobj *)mempAlloc(sizeof(defaultobj) * kPropPool, MEMPOOL_STAGE);
		if (!s_prop_pool) {
			sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: failed to alloc prop pool (%d slots)", kPropPool);
		}
	}
	if (!s_door_pool) {
		s_door_pool = (doorobj *)mempAlloc(sizeof(doorobj) * kDoorPool, MEMPOOL_STAGE);
		if (!s_door_pool) {
			sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: failed to alloc door pool (%d slots)", kDoorPool);
		}
	}
	s_pool_stagenum = g_StageNum;
	s_pool_frame = g_Vars.lvframenum;
}

// Ends the program under the strict asset-source setting; false when the handle is refused.
bool forgeModelSourceOk(s32 type, const char *context, const char *id, asset_data_handle_t h)
{
	assetSourceDebugFatalHandleFallback(type, context, id, h);
	if (assetSourceDebugHandleRequiresPublicFileSource(type, h)) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: source-only %s '%s' refused non-public model handle",
			assetSourceDebugTypeLabel(type), id ? FORGE_LT(id) : "(null)");
		return false;
	}
	return true;
}

void forgeIdentity(f32 m[3][3])
{
	memset(m, 0, sizeof(f32) * 9);
	m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// The rooms the room search starts from: those holding the position, else those it lies
// above, else the nearest. The search only grows a list through portals, so a prop
// placed with none would be registered in no room (never drawn, never collided).
void forgeSeedRooms(prop *p)
{
	RoomNum in[21], above[21], best = -1;
	in[0] = above[0] = -1;
	bgFindRoomsByPos(&p->pos, in, above, 20, &best);
	const RoomNum *from = in[0] != -1 ? in : above;
	s32 n = 0;
	for (; n < 7 && from[n] != -1; n++) {
		p->rooms[n] = from[n];
	}
	if (n == 0 && best != -1) {
		p->rooms[n++] = best;
	}
	p->rooms[n] = -1;
}

void forgeFinishSpawn(const forge_object *o, defaultobj *obj, prop *p, doorobj *door)
{
	if (obj->model) {
		modelSetScale(obj->model, 1.0f);
	}
	p->pos = coord{o->pos[0], o->pos[1], o->pos[2]};
	forgeIdentity(obj->realrot);
	propActivate(p);
	propEnable(p);
	propDeregisterRooms(p);
	forgeSeedRooms(p);
	setup0f0923d4(obj);
	forgeAddHandle(o->uid, p, door, 0, 0, obj);
}

void forgeAttachCollision(const forge_object *o, defaultobj *obj, prop *p)
{
	if (o->collision_mode != FORGE_COLLISION_SOLID) {
		meshDetachFromProp(p);
	} else if (obj->model) {
		meshAttachModelToProp(p, obj->model);
	}
}

} // namespace

// [SECTION] spawning

namespace {

// The front half of a pooled prop or door spawn: a free pool slot, the catalog entry, an
// accepted model source and the loaded modeldef. Logs why and returns null when any is missing;
// kind ("prop" / "door") names the pool in the log lines.
modeldef *forgeLoadPooledModel(const forge_object *o, const char *kind, const char *context, const char *id,
	bool poolReady, s32 used, s32 cap)
{
	if (!poolReady) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: %s pool not available for uid=%u", kind, o->uid);
		return nullptr;
	}
	if (used >= cap) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: %s pool full -- uid=%u '%s' dropped", kind, o->uid, id);
		return nullptr;
	}
	catalog_prop_result_t res;
	if (!catalogResolveProp(o->catalog_id, &res) || !res.handle.provider) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: %s uid=%u -- cannot resolve '%s'", kind, o->uid, id);
		return nullptr;
	}
	if (!forgeModelSourceOk(ASSET_PROP, context, o->catalog_id, res.handle)) {
		return nullptr;
	}
	modeldef *def = modeldefLoadToNewFromHandle(res.handle, res.filenum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: %s uid=%u -- modeldefLoadToNewFromHandle(%d) failed", kind, o->uid,
			res.filenum);
	}
	return def;
}

void forgeSpawnProp(const forge_object *o)
{
	// Kept alive for the whole spawn: the log lines below use it.
	const ForgeLogText idText(o->catalog_id);
	const char *id = idText.c_str();
	modeldef *def =
		forgeLoadPooledModel(o, "prop", "forge prop modeldef", id, s_prop_pool != nullptr, s_prop_count, kPropPool);
	if (!def) {
		return;
	}
	defaultobj *obj = &s_prop_pool[s_prop_count];
	memset(obj, 0, sizeof(*obj));
	obj->type = OBJTYPE_BASIC;
	obj->maxdamage = 1000;
	obj->floorcol = 0xFFF;
	obj->extrascale = 256;
	if (o->collision_mode != FORGE_COLLISION_SOLID) {
		obj->flags3 = 0x400;
	}
	prop *p = objInit(obj, def, nullptr, nullptr);
	if (!p) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: prop uid=%u -- objInit failed", o->uid);
		return;
	}
	s_prop_count++;
	forgeAttachCollision(o, obj, p);
	forgeFinishSpawn(o, obj, p, nullptr);
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: spawned prop uid=%u '%s' at (%.0f,%.0f,%.0f)", o->uid, id, o->pos[0],
		o->pos[1], o->pos[2]);
}

void forgeSpawnDoor(const forge_object *o)
{
	// Kept alive for the whole spawn: the log lines below use it.
	const ForgeLogText idText(o->catalog_id);
	const char *id = idText.c_str();
	modeldef *def =
		forgeLoadPooledModel(o, "door", "forge door modeldef", id, s_door_pool != nullptr, s_door_count, kDoorPool);
	if (!def) {
		return;
	}
	doorobj *door = &s_door_pool[s_door_count];
	memset(door, 0, sizeof(*door));
	door->base.type = OBJTYPE_DOOR;
	door->base.maxdamage = 1000;
	door->base.extrascale = 256;
	door->base.floorcol = 0xFFF;
	if (o->collision_mode != FORGE_COLLISION_SOLID) {
		door->base.flags3 = 0x400;
	}
	door->maxfrac = 0.9f;
	door->perimfrac = 0.3f;
	door->accel = door->decel = 0.003f;
	door->maxspeed = 0.08f;
	door->autoclosetime = 300;
	door->portalnum = -1;
	door->fadealpha = 255;
	forgeRuntimeDoorVector(o->props.door.open_dir, o->rot[1], &door->unk98, &door->doortype);
	door->doorflags = 0x80 | (o->props.door.auto_close ? 0x10 : 0);
	prop *p = objInitWithModelDef(&door->base, def);
	if (!p) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: door uid=%u -- objInitWithModelDef failed", o->uid);
		return;
	}
	s_door_count++;
	p->type = PROPTYPE_DOOR;
	door->startpos = coord{o->pos[0], o->pos[1], o->pos[2]};
	forgeAttachCollision(o, &door->base, p);
	forgeFinishSpawn(o, &door->base, p, door);
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: spawned door uid=%u '%s' type=%d at (%.0f,%.0f,%.0f)", o->uid, id,
		door->doortype, o->pos[0], o->pos[1], o->pos[2]);
}

void forgeSpawnWeaponPad(const forge_object *o)
{
	const char *wid = o->props.weapon_pad.weapon_id;
	if (!wid[0]) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: weapon pad uid=%u has no weapon_id", o->uid);
		return;
	}
	catalog_weapon_result_t res;
	if (!catalogResolveWeapon(wid, &res) || res.weapon_num < 0 || !res.handle.provider) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: weapon pad uid=%u -- cannot resolve '%s'", o->uid, FORGE_LT(wid));
		return;
	}
	weaponobj *weapon = weaponCreate(0, 0, nullptr);
	if (!weapon) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: weapon pad uid=%u -- no free weapon slot", o->uid);
		return;
	}
	// The slot still holds its last object: made a fresh weapon lying free (no owner, no set-up pad, no
	// collision geometry to stop a player walking onto it), or the pickup code would not see a weapon at all.
	weaponResetRecord(weapon, 0, -1, 0x00000001, OBJFLAG3_NOGEOMETRY);
	weapon->gunsettings = gset{};
	weapon->gunsettings.weaponnum = (u8)res.weapon_num;
	if (!forgeModelSourceOk(ASSET_WEAPON, "forge weapon pad modeldef", wid, res.handle)) {
		return;
	}
	modeldef *def = modeldefLoadToNewFromHandle(res.handle, res.filenum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: weapon pad uid=%u -- modeldefLoadToNewFromHandle(%d) failed", o->uid,
			res.filenum);
		return;
	}
	prop *p = func0f08ae0c(weapon, def);
	if (!p) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: weapon pad uid=%u -- func0f08ae0c failed", o->uid);
		return;
	}
	forgeFinishSpawn(o, &weapon->base, p, nullptr);
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: spawned weapon pad uid=%u '%s' wnum=%d at (%.0f,%.0f,%.0f)", o->uid,
		FORGE_LT(wid), res.weapon_num, o->pos[0], o->pos[1], o->pos[2]);
}

void forgeRegisterZone(const forge_object *o)
{
	if (s_zone_count >= kMaxZones) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: zone pool full -- uid=%u dropped", o->uid);
		return;
	}
	ForgeZoneRt &z = s_zone_rt[s_zone_count++];
	z = ForgeZoneRt{};
	const forge_zone_props &zp = o->props.zone;
	z.forge_uid = o->uid;
	z.type = zp.type;
	z.shape = zp.shape;
	z.team_filter = zp.team_filter;
	z.enabled = 1;
	for (s32 i = 0; i < 3; i++) {
		z.pos[i] = o->pos[i];
		z.half[i] = zp.size[i];
	}
	z.teleport_uid = zp.teleport_target_uid;
	forgeCopyStr(z.channel_on_enter, zp.channel_on_enter, sizeof(z.channel_on_enter));
	forgeCopyStr(z.channel_on_exit, zp.channel_on_exit, sizeof(z.channel_on_exit));
	z.damage_per_sec = zp.damage_per_sec;
	sysLogPrintf(LOG_NOTE,
		"GRID.RUNTIME: registered zone uid=%u type=%d shape=%d at (%.0f,%.0f,%.0f) half=(%.1f,%.1f,%.1f)", z.forge_uid,
		z.type, z.shape, z.pos[0], z.pos[1], z.pos[2], z.half[0], z.half[1], z.half[2]);
}

} // namespace

// [SECTION] simulants

namespace {

// Outside a match nobody lists the players, yet a simulant takes the next
// match index and a player's shot names its attacker by player number: the
// first simulant would share player 0's number and its death read as a
// suicide. Players come first, as a match lists them, so both numbers agree.
void forgeListPlayers(void)
{
	if (g_Vars.mplayerisrunning || g_MpNumChrs != 0) {
		return;
	}
	s32 n = 0;
	for (; n < playerGetCount() && n < MAX_PLAYERS; n++) {
		const player *p = g_Vars.players[n];
		chrdata *chr = p && p->prop ? p->prop->chr : nullptr;
		if (!chr) {
			break; // the numbers must stay contiguous from 0
		}
		const s32 cfg = g_Vars.playerstats[n].mpindex;
		g_MpAllChrPtrs[n] = chr;
		g_MpAllChrConfigPtrs[n] = &g_PlayerConfigsArray[cfg >= 0 && cfg < MAX_MPPLAYERCONFIGS ? cfg : n].base;
	}
	g_MpNumChrs = n;
	s_listed_players = n;
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: listed %d player(s) ahead of play mode's simulants", n);
}

// A player's character may be made anew while play runs (a new body); its entry follows.
void forgeRefreshListedPlayers(void)
{
	for (s32 i = 0; i < s_listed_players && i < g_MpNumChrs; i++) {
		const player *p = g_Vars.players[i];
		if (p && p->prop && p->prop->chr) {
			g_MpAllChrPtrs[i] = p->prop->chr;
		}
	}
}

void forgeUnlistPlayers(void)
{
	if (s_listed_players > 0 && g_MpNumChrs == s_listed_players) {
		for (s32 i = 0; i < s_listed_players; i++) {
			g_MpAllChrPtrs[i] = nullptr;
			g_MpAllChrConfigPtrs[i] = nullptr;
		}
		g_MpNumChrs = 0;
	}
	s_listed_players = 0;
}

// Whether a live simulant runs on this configuration entry (a stage's own
// simulants may leave body_id empty).
bool forgeBotConfigInUse(s32 slot)
{
	for (s32 i = 0; i < g_BotCount && i < BOT_MAX; i++) {
		const chrdata *c = g_MpBotChrPtrs[i];
		if (c && c->aibot && c->aibot->config == &g_BotConfigsArray[slot]) {
			return true;
		}
	}
	return false;
}

// Returns the new simulant's character, or null. A map's simulant (at_object)
// stands on its AI object once the bot manager has spawned it.
chrdata *forgeSpawnBotChr(const forge_object *o, bool at_object)
{
	s32 slot = -1;
	for (s32 i = MP_MAX_SIMULANTS - 1; i >= 0; i--) {
		// The set-up gives every unused entry its default body, so a body alone does not mark an entry taken:
		// a configured simulant is an active participant.
		const bool configured = g_BotConfigsArray[i].base.body_id[0] && mpIsParticipantActive(MP_MAX_PLAYERS + i);
		if (!configured && !forgeBotConfigInUse(i)) {
			slot = i;
			break;
		}
	}
	if (slot < 0) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: no free bot config slot for AI uid=%u '%s'", o->uid,
			FORGE_LT(o->catalog_id));
		return nullptr;
	}
	mpbotconfig &cfg = g_BotConfigsArray[slot];
	memset(&cfg, 0, sizeof(cfg));
	const forge_ai_props &ai = o->props.ai;
	forgeCopyStr(cfg.base.body_id, ai.body_id[0] ? ai.body_id : "base:body_dd_guard", 64);
	if (const asset_entry *e = assetCatalogResolve(cfg.base.body_id)) {
		if (e->mp_index >= 0) {
			cfg.base.mpbodynum = (u8)e->mp_index;
		}
	}
	forgeCopyStr(cfg.base.head_id, ai.head_id[0] ? ai.head_id : "base:head_dd_guard", 64);
	if (const asset_entry *e = assetCatalogResolve(cfg.base.head_id)) {
		if (e->mp_index >= 0) {
			cfg.base.mpheadnum = (u8)e->mp_index;
		}
	}
	forgeCopyStr(cfg.base.name, o->label[0] ? o->label : "Grid Bot", 15);
	cfg.base.team = o->team <= 3 ? o->team : 0;
	cfg.difficulty = ai.faction == 1 ? 3 : ai.faction == 2 ? 2 : 1;
	const s32 chrnum = g_BotCount;
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: spawn bot uid=%u slot=%d chrnum=%d body='%s' at (%.0f,%.0f,%.0f)", o->uid,
		slot, chrnum, FORGE_LT(cfg.base.body_id), o->pos[0], o->pos[1], o->pos[2]);
	botmgrAllocateBot(chrnum, slot);
	// A bot counts when it exists: the manager refuses some requests (full
	// character pool, too many participants) with its own warning.
	chrdata *chr = g_BotCount > chrnum && chrnum < BOT_MAX ? g_MpBotChrPtrs[chrnum] : nullptr;
	if (!chr || !chr->prop) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: spawn bot uid=%u slot=%d -- no simulant was created", o->uid, slot);
		cfg.base.body_id[0] = '\0';
		return nullptr;
	}
	// Placed now: the manager's once-per-stage failsafe would leave a simulant
	// made on a later entry where the character pool put it.
	botSpawn(chr, 0);
	if (at_object) {
		coord pos{o->pos[0], o->pos[1], o->pos[2]};
		RoomNum in[21], above[21], best = -1;
		in[0] = -1;
		bgFindRoomsByPos(&pos, in, above, 20, &best);
		RoomNum rooms[8] = {in[0] != -1 ? in[0] : best, -1, -1, -1, -1, -1, -1, -1};
		if (rooms[0] != -1 && chrMoveToPos(chr, &pos, rooms, o->rot[1] * 0.017453292f, 1)) {
			chr->aibot->roty = chrGetRotY(chr);
			chr->aibot->lookangle = chr->aibot->roty;
		} else {
			sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: spawn bot uid=%u -- no room at (%.0f,%.0f,%.0f), left where it spawned",
				o->uid, o->pos[0], o->pos[1], o->pos[2]);
		}
	}
	forgeAddHandle(o->uid, nullptr, nullptr, 0, 1);
	if (s_sim_count < BOT_MAX) {
		s_sims[s_sim_count++] = chr;
	}
	s_bots_spawned++;
	return chr;
}

s32 forgeSpawnBot(const forge_object *o, bool at_object)
{
	chrdata *chr = forgeSpawnBotChr(o, at_object);
	return chr ? chr->aibot->aibotnum : -1;
}

void forgeDropFrom(chrdata **list, s32 *count, const void *item)
{
	for (s32 i = 0; i < *count; i++) {
		if (list[i] == item) {
			memmove(&list[i], &list[i + 1], sizeof(list[0]) * (size_t)(*count - i - 1));
			list[--*count] = nullptr;
			return;
		}
	}
}

// Takes play mode's simulants out of the world and out of the manager's and
// the match's lists, order kept, and frees their configuration entries; every
// other simulant stays. Returns how many were removed.
s32 forgeRemoveSimulants(void)
{
	s32 removed = 0;
	for (s32 k = 0; k < s_sim_count; k++) {
		chrdata *chr = s_sims[k];
		s_sims[k] = nullptr;
		bool known = false;
		for (s32 i = 0; i < g_BotCount && i < BOT_MAX; i++) {
			known = known || g_MpBotChrPtrs[i] == chr;
		}
		if (!chr || !known) {
			continue; // the manager forgot it already (a stage load)
		}
		forgeDropFrom(g_MpBotChrPtrs, &g_BotCount, chr);
		for (s32 i = 0; i < g_MpNumChrs; i++) {
			if (g_MpAllChrPtrs[i] == chr) {
				memmove(&g_MpAllChrPtrs[i], &g_MpAllChrPtrs[i + 1], sizeof(g_MpAllChrPtrs[0]) * (size_t)(g_MpNumChrs - i - 1));
				memmove(&g_MpAllChrConfigPtrs[i], &g_MpAllChrConfigPtrs[i + 1],
					sizeof(g_MpAllChrConfigPtrs[0]) * (size_t)(g_MpNumChrs - i - 1));
				g_MpNumChrs--;
				g_MpAllChrPtrs[g_MpNumChrs] = nullptr;
				g_MpAllChrConfigPtrs[g_MpNumChrs] = nullptr;
				break;
			}
		}
		if (chr->aibot && chr->aibot->config) {
			chr->aibot->config->base.body_id[0] = '\0';
		}
		prop *p = chr->prop;
		if (p) {
			// As the character tick ends a removed character: the character, then its prop.
			chrRemove(p, 1);
			propDelist(p);
			propDisable(p);
			propFree(p);
		}
		removed++;
	}
	s_sim_count = 0;
	return removed;
}

} // namespace

namespace {

void forgeTeleportChrNearPlayer(chrdata *chr, s32 aibotnum, f32 radius)
{
	player *pl = g_Vars.currentplayer;
	if (!chr || !chr->prop || !pl || !pl->prop) {
		return;
	}
	radius = radius < 100.0f ? 100.0f : radius > 5000.0f ? 5000.0f : radius;
	const f32 y = pl->vv_theta * 0.017453292f;
	const coord &pp = pl->prop->pos;
	// In front along the player's facing (-sin, 0, cos), as the walk moves.
	chr->prop->pos = coord{pp.x - sinf(y) * radius, pp.y, pp.z + cosf(y) * radius};
	sysLogPrintf(LOG_NOTE,
		"GRID.RUNTIME: Spawn Near Me -- teleported aibotnum=%d to (%.0f,%.0f,%.0f) (radius=%.0f from player yaw=%.0fdeg)",
		aibotnum, chr->prop->pos.x, chr->prop->pos.y, chr->prop->pos.z, radius, pl->vv_theta);
}

} // namespace

extern "C" void forgeRuntimeTeleportBotNearPlayer(s32 aibotnum, f32 radius)
{
	if (aibotnum < 0 || aibotnum >= BOT_MAX) {
		return;
	}
	// The simulant with that number; the manager's list is in creation order, so
	// its entry of the same index is only the fallback for records without one.
	chrdata *chr = nullptr;
	for (s32 i = 0; i < BOT_MAX && !chr; i++) {
		chrdata *c = g_MpBotChrPtrs[i];
		if (c && c->aibot && c->aibot->aibotnum == aibotnum) {
			chr = c;
		}
	}
	if (!chr && g_MpBotChrPtrs[aibotnum] && !g_MpBotChrPtrs[aibotnum]->aibot) {
		chr = g_MpBotChrPtrs[aibotnum];
	}
	forgeTeleportChrNearPlayer(chr, aibotnum, radius);
}

namespace {

void forgeBotRequests(s32 *pending, u32 uid_base, u8 faction, u8 *count)
{
	forge_bot_settings *b = forgeBotSettings();
	while (*pending > 0) {
		(*pending)--;
		forge_object tmp{};
		tmp.uid = uid_base | ((u32)s_bots_spawned & 0xFFFF);
		tmp.category = FORGE_CAT_AI;
		tmp.enabled = 1;
		forgeCopyStr(tmp.props.ai.body_id, b->default_body_id[0] ? b->default_body_id : "base:body_dd_guard", 48);
		forgeCopyStr(tmp.props.ai.head_id, "base:head_dd_guard", 48);
		tmp.props.ai.faction = faction;
		chrdata *chr = forgeSpawnBotChr(&tmp, false);
		if (!chr) {
			continue;
		}
		(*count)++;
		if (b->spawn_mode == FORGE_BOT_SPAWN_NEAR_ME) {
			forgeTeleportChrNearPlayer(chr, chr->aibot->aibotnum, b->near_me_radius);
		}
	}
}

void forgeRemoveBotHandles(void)
{
	for (s32 i = 0; i < s_handle_count;) {
		if (s_handles[i].is_bot) {
			s_handles[i] = s_handles[--s_handle_count];
		} else {
			i++;
		}
	}
}

} // namespace

// [SECTION] enter and exit

extern "C" {

void forgeRuntimeDoorVector(u8 open_dir, f32 yaw_deg, coord *out, u16 *doortype)
{
	const f32 r = yaw_deg * 0.017453292f;
	switch (open_dir) {
	case FORGE_DOOR_SLIDE_LEFT:
		*out = coord{-100.0f * cosf(r), 0.0f, -100.0f * sinf(r)};
		break;
	case FORGE_DOOR_SLIDE_RIGHT:
		*out = coord{100.0f * cosf(r), 0.0f, 100.0f * sinf(r)};
		break;
	case FORGE_DOOR_SLIDE_UP:
		*doortype = 4;
		*out = coord{0.0f, 100.0f, 0.0f};
		break;
	default:
		*out = coord{100.0f, 0.0f, 0.0f};
		break;
	}
}

void forgeRuntimeExitPlay(void)
{
	if (!s_active) {
		return;
	}
	s_active = 0;
	const bool same_load = forgeSameStageLoad(s_enter_stagenum, s_enter_frame);
	s32 freed = 0;
	if (!same_load) {
		sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: exitPlay after a stage load -- dropping %d handles (props went with the old stage)",
			s_handle_count);
		s_prop_pool = nullptr;
		s_door_pool = nullptr;
	} else {
		for (s32 i = 0; i < s_handle_count; i++) {
			ForgePropHandle &h = s_handles[i];
			if (!forgeHandleProp(h) || h.is_bot || h.is_spawn_point) {
				continue;
			}
			// Off the chain and out of its rooms first, as the prop tick frees a prop.
			propDeregisterRooms(h.p);
			propDelist(h.p);
			propDisable(h.p);
			projectilesUnrefOwner(h.p);
			propFree(h.p);
			h.p = nullptr;
			freed++;
		}
	}
	// After a stage load the simulants and the spawn pool are the new stage's own.
	const s32 bots = same_load ? forgeRemoveSimulants() : 0;
	s_sim_count = 0;
	if (same_load) {
		forgeUnlistPlayers();
	}
	s_listed_players = 0;
	if (bots > 0) {
		sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: removed %d forge bots via botmgrRemoveAll", bots);
	}
	const s32 spawns = same_load ? s_spawn_injected : 0;
	if (spawns > 0) {
		const forge_map_settings *ms = forgeMapSettings();
		spawnPoolBuildGlobal(ms->base_stage_id[0] ? ms->base_stage_id : "base:training", 0,
			g_MpNumChrs >= 1 ? g_MpNumChrs : 8);
		sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: spawn pool rebuilt (forge points flushed)");
	}
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: exitPlay -- freed=%d bots_removed=%d spawns_flushed=%d zones_cleared=%d doors_cleared=%d",
		freed, bots, spawns, s_zone_count, s_door_count);
	s_handle_count = 0;
	s_spawn_injected = 0;
	s_bots_spawned = 0;
	s_prop_count = 0;
	s_door_count = 0;
	s_zone_count = 0;
}

void forgeRuntimeEnterPlay(void)
{
	if (s_active) {
		forgeRuntimeExitPlay();
	}
	s_handle_count = 0;
	s_spawn_injected = 0;
	s_bots_spawned = 0;
	s_prop_count = 0;
	s_door_count = 0;
	s_zone_count = 0;
	s_active = 1;
	s_enter_stagenum = g_StageNum;
	s_enter_frame = g_Vars.lvframenum;
	forgeEnsurePools();
	// Before any simulant, including the ones the bot-testing requests add later.
	forgeListPlayers();
	if (forgeObjectCount() == 0) {
		sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: enterPlay -- no objects placed, nothing to instantiate");
		return;
	}
	ForgePlayCounts n{};
	coord spawn_pos[kMaxSpawns];
	f32 spawn_facing[kMaxSpawns];
	s32 nspawn = 0;
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_object *o = forgeObjectGet(i);
		if (!o || !o->in_use || !o->enabled) {
			continue;
		}
		if (!forgeObjectFinite(o)) {
			sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: object uid=%u has a non-finite position, rotation or size -- skipped",
				o->uid);
			continue;
		}
		switch (o->category) {
		case FORGE_CAT_GEOMETRY:
		case FORGE_CAT_PROP:
			forgeSpawnProp(o);
			n.props++;
			break;
		case FORGE_CAT_WEAPON_PAD:
			forgeSpawnWeaponPad(o);
			n.weapons++;
			break;
		case FORGE_CAT_SPAWN_POINT:
			if (nspawn >= kMaxSpawns) {
				sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: spawn point uid=%u dropped -- pool full", o->uid);
				break;
			}
			spawn_pos[nspawn] = coord{o->pos[0], o->pos[1], o->pos[2]};
			spawn_facing[nspawn] = o->props.spawn.facing_deg * 0.017453292f;
			nspawn++;
			forgeAddHandle(o->uid, nullptr, nullptr, 1, 0);
			break;
		case FORGE_CAT_ZONE:
			forgeRegisterZone(o);
			n.zones++;
			break;
		case FORGE_CAT_INTERACTABLE:
			n.props++;
			if (strstr(o->catalog_id, ":door_")) {
				forgeSpawnDoor(o);
			} else {
				forgeSpawnProp(o);
				n.deferred++;
				sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: interactable '%s' uid=%u -- spawned visual; interaction deferred",
					FORGE_LT(o->catalog_id), o->uid);
			}
			break;
		case FORGE_CAT_AI:
			if (forgeSpawnBot(o, true) >= 0) {
				n.bots++;
			}
			break;
		default:
			break;
		}
	}
	n.spawns = nspawn;
	if (nspawn > 0) {
		s_spawn_injected = spawnPoolAppendForgePoints(spawn_pos, spawn_facing, nspawn);
		sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: injected %d/%d forge spawn points into pool", s_spawn_injected, nspawn);
	}
	sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: enterPlay -- spawns=%d bots=%d weapons=%d props=%d zones=%d deferred=%d",
		n.spawns, n.bots, n.weapons, n.props, n.zones, n.deferred);
}

s32 forgeRuntimeIsActive(void)
{
	return s_active;
}

s32 forgeRuntimeHandleCount(void)
{
	return s_handle_count;
}

s32 forgeRuntimeZoneCount(void)
{
	return s_zone_count;
}

s32 forgeRuntimeBotsSpawned(void)
{
	return s_bots_spawned;
}

s32 forgeRuntimeSpawnInjected(void)
{
	return s_spawn_injected;
}

struct prop *forgeRuntimeFindPropByUid(u32 uid)
{
	if (uid == 0) {
		return nullptr;
	}
	for (s32 i = 0; i < s_handle_count; i++) {
		if (s_handles[i].forge_uid == uid) {
			return forgeHandleProp(s_handles[i]);
		}
	}
	return nullptr;
}

struct doorobj *forgeRuntimeFindDoorByUid(u32 uid)
{
	if (uid == 0) {
		return nullptr;
	}
	for (s32 i = 0; i < s_handle_count; i++) {
		if (s_handles[i].forge_uid == uid) {
			return s_handles[i].door;
		}
	}
	return nullptr;
}

void forgeRuntimeSpawnBotAt(u32 forge_uid)
{
	const forge_object *o = forgeObjectFindByUid(forge_uid);
	if (!o) {
		sysLogPrintf(LOG_WARNING, "GRID.RUNTIME: spawnBotAt uid=%u -- object not found", forge_uid);
		return;
	}
	forgeSpawnBot(o, true);
}

// [SECTION] tick

void forgeRuntimeTickZones(void)
{
	player *pl = g_Vars.currentplayer;
	if (s_zone_count == 0 || !pl || !pl->prop) {
		return;
	}
	for (s32 i = 0; i < s_zone_count; i++) {
		ForgeZoneRt &z = s_zone_rt[i];
		if (!z.enabled) {
			continue;
		}
		const coord &p = pl->prop->pos;
		const f32 d[3] = {p.x - z.pos[0], p.y - z.pos[1], p.z - z.pos[2]};
		bool inside;
		if (z.shape == FORGE_ZONE_SHAPE_SPHERE) {
			inside = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < z.half[0] * z.half[0];
		} else {
			inside = fabsf(d[0]) <= z.half[0] && fabsf(d[1]) <= z.half[1] && fabsf(d[2]) <= z.half[2];
		}
		if (inside && !z.was_inside) {
			z.was_inside = 1;
			if (z.channel_on_enter[0]) {
				forgeChannelSet(z.channel_on_enter, 1);
			}
			if (z.type == FORGE_ZONE_TELEPORTER) {
				if (const forge_object *t = forgeObjectFindByUid(z.teleport_uid)) {
					pl->prop->pos = coord{t->pos[0], t->pos[1], t->pos[2]};
				}
			}
			forgeLogicFireEvent(FORGE_OP_ON_PLAYER_ENTER, z.forge_uid);
		} else if (!inside && z.was_inside) {
			z.was_inside = 0;
			if (z.channel_on_exit[0]) {
				forgeChannelSet(z.channel_on_exit, 1);
			}
			forgeLogicFireEvent(FORGE_OP_ON_PLAYER_EXIT, z.forge_uid);
		}
	}
}

void forgeRuntimeTick(void)
{
	if (!s_active) {
		return;
	}
	forge_bot_settings *b = forgeBotSettings();
	forgeRefreshListedPlayers();
	g_BotUpdatesDisabled = b->all_frozen != 0;
	forgeBotRequests(&b->pending_add_active, 0xFEED0000u, 1, &b->active_count);
	forgeBotRequests(&b->pending_add_frozen, 0xFEED8000u, 2, &b->frozen_count);
	if (b->pending_remove_all > 0) {
		b->pending_remove_all = 0;
		if (s_bots_spawned > 0) {
			forgeRemoveSimulants();
			sysLogPrintf(LOG_NOTE, "GRID.RUNTIME: Bots-tab removeAll -- cleared %d forge bots", s_bots_spawned);
			s_bots_spawned = 0;
			forgeRemoveBotHandles();
		}
		b->active_count = 0;
		b->frozen_count = 0;
	}
	forgeRuntimeTickZones();
}

// [SECTION] waves

void forgeGametypeTriggerWave(s32 wave_index)
{
	forge_gametype *g = forgeGameType();
	if (wave_index < 0 || wave_index >= g->num_waves || wave_index >= FORGE_MAX_WAVES) {
		sysLogPrintf(LOG_WARNING, "GRID.WAVE: invalid index %d", wave_index);
		return;
	}
	const forge_wave &w = g->waves[wave_index];
	if (!w.in_use) {
		sysLogPrintf(LOG_WARNING, "GRID.WAVE: index %d not in use", wave_index);
		return;
	}
	s_current_wave_index = wave_index;
	s_wave_active = 1;
	s_intermission_timer = w.intermission_sec;
	f32 c[3] = {0.0f, 0.0f, 0.0f};
	if (const forge_object *zone = forgeObjectFindByUid(w.spawn_zone_uid)) {
		c[0] = zone->pos[0];
		c[1] = zone->pos[1];
		c[2] = zone->pos[2];
	}
	sysLogPrintf(LOG_NOTE, "GRID.WAVE: spawn wave %d count=%d scale=%.2f hp=%.2f at (%.0f,%.0f,%.0f) boss=%d", wave_index,
		w.enemy_count, w.enemy_scale, w.enemy_health_mult, c[0], c[1], c[2], w.is_boss);
	// The wave record may move under allocation: copy what the loop needs.
	const forge_wave wave = w;
	s32 placed = 0;
	for (s32 k = 0; k < wave.enemy_count; k++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_AI, wave.enemy_catalog_id);
		if (!o) {
			break;
		}
		const f32 s = (k & 1) ? 1.0f : -1.0f;
		o->pos[0] = c[0] + s * (f32)(k % 8) * 16.0f;
		o->pos[1] = c[1];
		o->pos[2] = c[2] + (f32)((k / 8) % 8) * 16.0f;
		o->props.ai.health_mult = wave.enemy_health_mult;
		o->props.ai.is_boss = wave.is_boss;
		if (wave.is_boss) {
			forgeCopyStr(o->props.ai.boss_name, "Wave Boss", sizeof(o->props.ai.boss_name));
			o->props.ai.boss_scale = wave.enemy_scale;
		}
		placed++;
	}
	if (placed < wave.enemy_count) {
		sysLogPrintf(LOG_WARNING, "GRID.WAVE: only placed %d of %d enemies", placed, wave.enemy_count);
	}
}

void forgeGametypeReset(void)
{
	s_current_wave_index = -1;
	s_intermission_timer = 0.0f;
	s_wave_active = 0;
}

void forgeGametypeTick(f32 dt)
{
	if (s_wave_active && s_intermission_timer > 0.0f) {
		s_intermission_timer -= dt;
		if (s_intermission_timer < 0.0f) {
			s_intermission_timer = 0.0f;
		}
	}
}

void forgeGametypeApplyModifiers(u32 flags)
{
	static const char *const kNames[8] = {"LOW_GRAVITY", "ONE_HIT_KILLS", "INFINITE_AMMO", "NO_RADAR",
		"FRIENDLY_FIRE", "NO_AUTO_AIM", "FAST_MOVE", "TEAM_SHUFFLE"};
	for (s32 i = 0; i < 8; i++) {
		if (flags & (1u << i)) {
			sysLogPrintf(LOG_NOTE, "GRID.GT: modifier %s", kNames[i]);
		}
	}
}

const char *forgeGametypeRoleName(forge_gametype_role r)
{
	static const char *const kNames[6] = {"None", "Infection", "VIP", "Juggernaut", "Horde Defender", "Gun-Game Hunter"};
	return (u32)r < 6 ? kNames[r] : "?";
}

s32 forgeGametypeCurrentWaveIndex(void)
{
	return s_current_wave_index;
}

s32 forgeGametypeWaveActive(void)
{
	return s_wave_active;
}

f32 forgeGametypeIntermissionTimer(void)
{
	return s_intermission_timer;
}

// For tests: play mode off with no pools, as at program start.
void forgeRuntimeResetForTest(void)
{
	s_active = 0;
	s_handle_count = s_zone_count = s_spawn_injected = s_bots_spawned = s_prop_count = s_door_count = 0;
	s_sim_count = 0;
	s_listed_players = 0;
	s_prop_pool = nullptr;
	s_door_pool = nullptr;
	s_pool_stagenum = s_pool_frame = s_enter_stagenum = s_enter_frame = -1;
	forgeGametypeReset();
}

} // extern "C"
