/*
 * World event messages of the mission state: stage flags, objective
 * states, the alarm and cutscenes from the server, and the clients' skip
 * and co-op ready requests.
 *
 * The server's game calls a writer at the moment the event happens; a
 * client's reader replays it through the same game functions. A reader
 * reads its whole payload first and acts only on a connection in game; a
 * client's request acts only on the sender's own player.
 *
 * Game functions of libraries not every program with networking links are
 * weak references here (the alarm's sound).
 */
#include <string.h>

#include "game/bgun.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "launchsvc.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netmsg_world.h"
#include "netsync.h"
#include "scene.h"
#include "system.h"

extern "C" {
extern s32 g_AlarmTimer;
void alarmStopAudio(void) __attribute__((weak));
void playerDieByShooter(s32 shooter, s32 force) __attribute__((weak));
void playerStartNewLife(void) __attribute__((weak));
}

#define NETCLFLAG_COOPREADY 0x02

namespace {

bool s_inGame(const netclient *cl)
{
	return cl && cl->state == CLSTATE_GAME;
}

} // namespace

extern "C" {

// [SECTION] player statistics

u32 netmsgSvcPlayerStatsWrite(netbuf *dst, netclient *cl)
{
	player *p = cl ? cl->player : nullptr;
	chrdata *chr = p && p->prop ? p->prop->chr : nullptr;
	if (!s_inGame(cl) || !chr) {
		return dst->error;
	}
	u8 flags = p->isdead ? 0x01 : 0;
	flags |= p->gunctrl.dualwielding ? 0x02 : 0;
	flags |= p->hands[0].inuse ? 0x04 : 0;
	flags |= p->hands[1].inuse ? 0x08 : 0;
	netmsgWriteId(dst, SVC_PLAYER_STATS);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteU8(dst, flags);
	netWriteWeaponRef(dst, p->gunctrl.weaponnum);
	netbufWriteF32(dst, chr->damage);
	netbufWriteF32(dst, p->varekhealth);
	netbufWriteF32(dst, chr->cshield);
	netbufWriteCoord(dst, &p->varekshotspeed);
	for (s32 h = 0; h < 2; h++) {
		if (flags & (0x04 << h)) {
			netbufWriteS16(dst, (s16)p->hands[h].loadedammo[0]);
			netbufWriteS16(dst, (s16)p->hands[h].loadedammo[1]);
		}
	}
	u32 mask = 0;
	for (s32 i = 0; i < 32; i++) {
		mask |= p->ammoheldarr[i] ? 1u << i : 0;
	}
	netbufWriteU32(dst, mask);
	for (s32 i = 0; i < 32; i++) {
		if (mask & (1u << i)) {
			netbufWriteS16(dst, (s16)p->ammoheldarr[i]);
		}
	}
	netbufWriteS16(dst, (s16)p->ammoheldarr[32]);
	const s32 attacker = chr->lastattacker ? mpPlayerGetIndex(chr->lastattacker) : -1;
	netbufWriteS8(dst, attacker >= 0 && attacker < 128 ? (s8)attacker : -1);
	return dst->error;
}

u32 netmsgSvcPlayerStatsRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 id = netbufReadU8(src);
	const u8 flags = netbufReadU8(src);
	const s32 weapon = netReadWeaponRef(src);
	const f32 damage = netbufReadF32(src);
	const f32 health = netbufReadF32(src);
	const f32 shield = netbufReadF32(src);
	coord shotspeed;
	netbufReadCoord(src, &shotspeed);
	s16 ammo[2][2] = {};
	for (s32 h = 0; h < 2; h++) {
		if (flags & (0x04 << h)) {
			ammo[h][0] = netbufReadS16(src);
			ammo[h][1] = netbufReadS16(src);
		}
	}
	const u32 mask = netbufReadU32(src);
	s16 held[33] = {};
	for (s32 i = 0; i < 32; i++) {
		if (mask & (1u << i)) {
			held[i] = netbufReadS16(src);
		}
	}
	held[32] = netbufReadS16(src);
	const s8 attacker = netbufReadS8(src);
	if (src->error) {
		return src->error;
	}
	if (id > NET_LOCAL_RECORD) {
		return 1;
	}
	/* A client in the lobby gets the match's broadcasts too: read whole, the
	 * message is passed over, so the rest of its packet (lobby messages among
	 * them) is still read. */
	if (!s_inGame(g_NetLocalClient)) {
		return 0;
	}
	if (g_NetClients[id].state != CLSTATE_GAME) {
		return 1;
	}
	netclient *who = &g_NetClients[id];
	player *p = who->player;
	chrdata *chr = p && p->prop ? p->prop->chr : nullptr;
	if (!chr) {
		return 0;
	}
	chr->damage = damage;
	chr->cshield = shield;
	p->varekhealth = health;
	p->varekshotspeed = shotspeed;
	for (s32 h = 0; h < 2; h++) {
		if (flags & (0x04 << h)) {
			p->hands[h].loadedammo[0] = ammo[h][0];
			p->hands[h].loadedammo[1] = ammo[h][1];
		}
	}
	for (s32 i = 0; i < 33; i++) {
		p->ammoheldarr[i] = held[i];
	}
	if (who->playernum > 7) {
		sysLogPrintf(LOG_WARNING, "NET: SvcPlayerStatsRead invalid playernum %d", (s32)who->playernum);
		return 1;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(who->playernum);
	if (!p->isdead && (flags & 0x01) && playerDieByShooter) {
		// The server names the attacker by its own numbering, in which this
		// machine's player 0 has another number.
		s32 shooter = attacker >= 0 ? netLocalPlayerSlot(attacker) : attacker;
		if (shooter < 0 || shooter == g_Vars.currentplayernum) {
			shooter = chr->lastattacker ? mpPlayerGetIndex(chr->lastattacker) : -1;
			if (shooter < 0) {
				shooter = g_Vars.currentplayernum;
			}
		}
		playerDieByShooter(shooter, 1);
	} else if (p->isdead && !(flags & 0x01) && playerStartNewLife) {
		playerStartNewLife();
	}
	if (!p->isdead && weapon >= 1 && weapon <= 95
		&& (weapon != p->gunctrl.weaponnum || ((flags & 0x02) != 0) != (p->gunctrl.dualwielding != 0))) {
		p->gunctrl.dualwielding = (flags & 0x02) ? 1 : 0;
		bgunEquipWeapon(weapon);
	}
	setCurrentPlayerNum(prev);
	return 0;
}

// [SECTION] stage flags

u32 netmsgSvcStageFlagWrite(netbuf *dst)
{
	netmsgWriteId(dst, SVC_STAGE_FLAG);
	netbufWriteU32(dst, g_StageFlags);
	return dst->error;
}

u32 netmsgSvcStageFlagRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 flags = netbufReadU32(src);
	if (src->error || !s_inGame(g_NetLocalClient)) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_FLAG read flags=0x%08x", flags);
	g_StageFlags = flags;
	scenarioSourceObjectiveGraphRecordStageFlags(flags);
	return 0;
}

// [SECTION] objectives

void netmsgSvcObjectiveStatusQueue(s32 index, s32 status)
{
	(void)status; /* the table already holds it */
	netmsgSvcObjStatusWrite(&g_NetMsgRel, index);
}

// [SECTION] alarm

u32 netmsgSvcAlarmWrite(netbuf *dst, u8 active)
{
	netmsgWriteId(dst, SVC_ALARM);
	netbufWriteU8(dst, active ? 1 : 0);
	return dst->error;
}

u32 netmsgSvcAlarmRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 active = netbufReadU8(src);
	if (src->error || !s_inGame(g_NetLocalClient)) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_ALARM read active=%u", (u32)active);
	if (!active) {
		g_AlarmTimer = 0;
		if (alarmStopAudio) {
			alarmStopAudio();
		}
	} else if (g_AlarmTimer <= 0) {
		g_AlarmTimer = 1;
	}
	return 0;
}

// [SECTION] cutscenes

u32 netmsgSvcCutsceneWrite(netbuf *dst, s32 active, u32 player_mask)
{
	netmsgWriteId(dst, SVC_CUTSCENE);
	netbufWriteU8(dst, active ? 1 : 0);
	netbufWriteU8(dst, (u8)player_mask);
	return dst->error;
}

u32 netmsgSvcCutsceneRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 active = netbufReadU8(src);
	u32 mask = netbufReadU8(src);
	if (src->error || !s_inGame(g_NetLocalClient)) {
		return src->error;
	}
	if (mask == 0) {
		mask = playerCutsceneActiveMask() & 0xFF;
		mask = mask ? mask : 1;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_CUTSCENE read active=%u player_mask=0x%02x", (u32)active, mask);
	playerSetCutsceneActiveMask(mask, active ? 1 : 0);
	sceneFire(active ? SCENE_EVENT_CUTSCENE_START : SCENE_EVENT_CUTSCENE_END, nullptr);
	return 0;
}

u32 netmsgClcCutsceneSkipWrite(netbuf *dst, u8 playernum)
{
	netbufWriteU8(dst, CLC_CUTSCENE_SKIP);
	netbufWriteU8(dst, playernum);
	return dst->error;
}

u32 netmsgClcCutsceneSkipRead(netbuf *src, netclient *cl)
{
	const u8 requested = netbufReadU8(src);
	if (src->error || !s_inGame(cl)) {
		return src->error;
	}
	/* The sender's own player, whatever number it asks for. */
	const u32 player = cl->playernum;
	if (player > 7) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_CUTSCENE_SKIP rejected client=%u requested=%u authoritative=%u", cl->id,
			(u32)requested, player);
		return 0;
	}
	bool any = false;
	for (s32 i = 0; i < 8; i++) {
		any |= g_Vars.players[i] && playerInCutscene(i);
	}
	if (any) {
		playerSetCutsceneSkipRequested((s32)player, 1);
		sysLogPrintf(LOG_NOTE, "NET: CLC_CUTSCENE_SKIP client=%u player=%u requested=%u", cl->id, player,
			(u32)requested);
	} else {
		sysLogPrintf(LOG_NOTE, "NET: CLC_CUTSCENE_SKIP ignored outside cutscene client=%u player=%u", cl->id, player);
	}
	return 0;
}

// [SECTION] co-op ready

u32 netmsgClcCoopReadyRead(netbuf *src, netclient *cl)
{
	if (!cl || cl->state < CLSTATE_LOBBY) {
		return 1;
	}
	if (cl->state == CLSTATE_GAME) {
		sysLogPrintf(LOG_NOTE, "NET: ignored late CLC_COOP_READY from client %d (game already started)", (s32)cl->id);
		return src->error;
	}
	if (cl->state != CLSTATE_LOBBY) {
		return src->error;
	}
	cl->flags |= NETCLFLAG_COOPREADY;
	u32 ready = 0;
	bool all = true;
	u32 present = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const netclient *c = &g_NetClients[i];
		if (c->state < CLSTATE_LOBBY) {
			continue;
		}
		present++;
		const bool r = (c->flags & NETCLFLAG_COOPREADY) != 0;
		ready += r;
		all &= r;
	}
	char name[NET_MAX_NAME];
	netSanitizeText(name, sizeof(name), cl->settings.name);
	sysLogPrintf(LOG_NOTE, "NET: CLC_COOP_READY client %d (%s) ready, %u/%u clients ready", (s32)cl->id, name, ready,
		(u32)g_NetNumClients);
	if ((g_NetGameMode == 1 || g_NetGameMode == 2) && all && present > 0) {
		sysLogPrintf(LOG_NOTE, "NET: all clients ready, starting co-op mission");
		netServerCoopStageStart(g_MissionConfig.stagenum, g_MissionConfig.difficulty & 0x7F);
	}
	return src->error;
}

} // extern "C"
