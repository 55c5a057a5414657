/*
 * The send schedule: what netEndFrame writes every frame between its two
 * flushes of the shared buffers.
 *
 * Moves. Each frame every side records the move of each player it is
 * responsible for (a client its own, a server every playing record's,
 * the listen host's included) into outmove[0], the previous one moving to
 * outmove[1]. A move travels reliably when nothing was sent yet, a forced
 * move is outstanding on the server, an activate is asked for, or one of
 * the bits that must not be lost (trigger, activate, reload, aiming, a
 * weapon switch, dual weapons: 0x18F) changed; otherwise unreliably when
 * it is due, not yet acknowledged and differs from the previous move; else
 * not at all.
 *
 * Cadences (net ticks). Simulant moves every server update (the writer
 * leaves out what has not changed since it last wrote), their states
 * every 15th, one checksum every 60th, a prop dirty check every 120th;
 * NPC moves every 3rd, states every 30th, a checksum every 120th (co-op
 * and counter-op only); scores every 300th while a match runs; preserved
 * players are aged every 600th. Pending resync bits are answered at the
 * end of the server's part of the frame.
 *
 * The world-state writers it calls belong to the movement and state sync
 * (netmsg_move.cpp); the spectator frame is a weak least form until
 * spectating is built (netsched_standins.cpp).
 */
#include <stddef.h>
#include <string.h>

#include "audio.h"
#include "game/bgun.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netmsg_move.h"
#include "netsched.h"
#include "system.h"

namespace {

s32 s_NpcBroadcastStarted;

bool s_isSimulant(const chrdata *chr)
{
	return chr && chr->prop && chr->aibot;
}

bool s_isNpc(const chrdata *chr)
{
	return chr && chr->prop && chr->prop->type == PROPTYPE_CHR && !chr->aibot;
}

/* Writes the move of one record into the buffer its rules choose. */
void s_sendMove(netclient *cl, bool server)
{
	netClientRecordMove(cl, cl->player);
	netbuf *dst = nullptr;
	if (netClientNeedReliableMove(cl)) {
		dst = &g_NetMsgRel;
	} else if (netClientNeedMove(cl)) {
		dst = &g_NetMsg;
	}
	if (dst) {
		cl->moveunsettled = dst == &g_NetMsg;
		if (server) {
			netmsgSvcPlayerMoveWrite(dst, cl);
		} else {
			netmsgClcMoveWrite(dst);
		}
	}
}

void s_clientFrame(void)
{
	netclient *me = g_NetLocalClient;
	if (!me || me->state != CLSTATE_GAME || !me->player || !me->player->prop) {
		return;
	}
	if (g_NetTick > 100) {
		s_sendMove(me, false);
	}
	if (g_NetTick >= g_NetNextUpdate) {
		g_NetNextUpdate = g_NetTick + g_NetClientUpdateRate;
	}
	if (g_NetPendingResyncReqFlags) {
		netmsgClcResyncReqWrite(&g_NetMsgRel, g_NetPendingResyncReqFlags);
		g_NetPendingResyncReqFlags = 0;
	}
}

void s_serverSimulants(void)
{
	if (g_NetTick < 600 && g_NetTick % 60 == 0) {
		s32 valid = 0;
		for (s32 i = 0; i < g_NumChrSlots && g_ChrSlots; i++) {
			valid += s_isSimulant(&g_ChrSlots[i]);
		}
		sysLogPrintf(LOG_NOTE, "MATCH-TRACE: SVC_CHR_MOVE broadcast frame=%d bots=%d valid=%d", (s32)g_NetTick,
			(s32)mpGetActiveBotCount(), valid);
	}
	s32 simulants = 0;
	for (s32 i = 0; i < g_NumChrSlots && g_ChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!s_isSimulant(chr)) {
			continue;
		}
		simulants++;
		netmsgSvcChrMoveWrite(&g_NetMsg, chr);
		if (g_NetTick % 15 == 0) {
			netmsgSvcChrStateWrite(&g_NetMsgRel, chr);
		}
	}
	if (g_NetTick % 60 == 0 && simulants) {
		netmsgSvcChrSyncWrite(&g_NetMsgRel);
	}
	if (g_NetTick % 120 == 0 && g_Vars.mplayerisrunning && netPropDirtyCheck()) {
		g_NetPendingResyncFlags |= 0x02;
	}
	g_NetNextUpdate = g_NetTick + g_NetServerUpdateRate;
}

void s_serverNpcs(void)
{
	if (!s_NpcBroadcastStarted) {
		u32 npcs = 0;
		for (s32 i = 0; i < g_NumChrSlots && g_ChrSlots; i++) {
			npcs += s_isNpc(&g_ChrSlots[i]);
		}
		sysLogPrintf(LOG_NOTE, "NET: starting NPC broadcast with %u npcs", npcs);
		s_NpcBroadcastStarted = 1;
	}
	for (s32 i = 0; i < g_NumChrSlots && g_ChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!s_isNpc(chr)) {
			continue;
		}
		if (g_NetTick % 3 == 0) {
			netmsgSvcNpcMoveWrite(&g_NetMsg, chr);
		}
		if (g_NetTick % 30 == 0) {
			netmsgSvcNpcStateWrite(&g_NetMsgRel, chr);
		}
	}
	if (g_NetTick % 120 == 0) {
		netmsgSvcNpcSyncWrite(&g_NetMsgRel);
	}
}

void s_serverResyncs(void)
{
	const u8 flags = g_NetPendingResyncFlags;
	if (flags & 0x01) {
		sysLogPrintf(LOG_NOTE, "NET: sending chr resync to all clients (%u bots)", (u32)mpGetActiveBotCount());
		netmsgSvcChrResyncWrite(&g_NetMsgRel);
	}
	if (flags & 0x02) {
		sysLogPrintf(LOG_NOTE, "NET: sending prop resync to all clients");
		netmsgSvcPropResyncWrite(&g_NetMsgRel);
	}
	if (flags & 0x04) {
		sysLogPrintf(LOG_NOTE, "NET: sending score resync to all clients");
		netmsgSvcPlayerScoresWrite(&g_NetMsgRel);
	}
	if (flags & 0x08) {
		u32 npcs = 0;
		for (s32 i = 0; i < g_NumChrSlots && g_ChrSlots; i++) {
			npcs += s_isNpc(&g_ChrSlots[i]);
		}
		sysLogPrintf(LOG_NOTE, "NET: sending npc resync to all clients (%u npcs)", npcs);
		netmsgSvcNpcResyncWrite(&g_NetMsgRel);
		if (netmsgSvcStageFlagWrite) {
			netmsgSvcStageFlagWrite(&g_NetMsgRel);
		}
		for (s32 i = 0; i <= g_ObjectiveLastIndex; i++) {
			netmsgSvcObjStatusWrite(&g_NetMsgRel, i);
		}
	}
	g_NetPendingResyncFlags = 0;
}

void s_serverFrame(void)
{
	if (g_NetNumClients <= 0) {
		return;
	}
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if ((cl->state == CLSTATE_GAME || cl->state == CLSTATE_PREPARING) && cl->player) {
			s_sendMove(cl, true);
		}
	}
	if (g_NetTick >= g_NetNextUpdate) {
		s_serverSimulants();
	}
	if (g_NetGameMode == 1 || g_NetGameMode == 2) {
		s_serverNpcs();
	}
	if (g_NetTick % 300 == 0 && g_Vars.mplayerisrunning) {
		netmsgSvcPlayerScoresWrite(&g_NetMsgRel);
	}
	s_serverResyncs();
}

void s_botAuthorityFrame(void)
{
	if (!g_NetLocalBotAuthority || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME) {
		return;
	}
	const s32 bots = mpGetActiveBotCount();
	if (bots <= 0) {
		return;
	}
	netmsgClcBotMoveWrite(&g_NetMsg);
	if (g_NetTick < 600 && g_NetTick % 60 == 0) {
		sysLogPrintf(LOG_NOTE, "MATCH-TRACE: CLC_BOT_MOVE frame=%d bots=%d authority=%d", (s32)g_NetTick, bots,
			g_NetLocalBotAuthority);
	}
}

} // namespace

extern "C" {

// [SECTION] moves

void netClientRecordMove(netclient *cl, player *pl)
{
	if (!cl || !pl) {
		return;
	}
	cl->outmove[1] = cl->outmove[0];
	netplayermove &m = cl->outmove[0];
	m.tick = g_NetTick;
	m.crouchofs = pl->crouchoffset;
	m.leanofs = pl->swaytarget / 75.0f;
	m.movespeed[0] = pl->speedforwards;
	m.movespeed[1] = pl->speedsideways;
	m.angles[0] = pl->vv_theta;
	m.angles[1] = pl->vv_verta;
	m.pos = pl->prop ? pl->prop->pos : pl->cam_pos;
	m.crosspos[0] = pl->crosspos[0];
	m.crosspos[1] = pl->crosspos[1];
	if (!pl->isremote) {
		/* Crosshair x is sent for the console's 4:3 screen. */
		m.crosspos[0] = (m.crosspos[0] - 160.0f) * viGetAspect() / 1.4545455f + 160.0f;
	}
	m.ucmd = pl->ucmd;
	if (g_NetMode == NETMODE_SERVER && pl->isremote && cl->inmove[0].tick != 0) {
		m.ucmd |= cl->inmove[0].ucmd & 0x38D;
		m.crosspos[0] = cl->inmove[0].crosspos[0];
		m.crosspos[1] = cl->inmove[0].crosspos[1];
	}
	if (pl->crouchpos == 1) {
		m.ucmd |= 0x10;
	} else if (pl->crouchpos == 0) {
		m.ucmd |= 0x20;
	}
	if (pl->gunctrl.switchtoweaponnum < 0 || pl->gunctrl.throwing) {
		m.weaponnum = -1;
	} else {
		m.ucmd |= 0x80;
		m.weaponnum = pl->gunctrl.switchtoweaponnum;
	}
	if (pl->gunctrl.dualwielding && !pl->gunctrl.throwing) {
		m.ucmd |= 0x100;
		if (!(cl->outmove[1].ucmd & 0x100)) {
			m.ucmd |= 0x80;
		}
	}
	if (cl->playernum < 8 && g_Vars.players[cl->playernum]) {
		const s32 prev = g_Vars.currentplayernum;
		setCurrentPlayerNum(cl->playernum);
		if (bgunIsUsingSecondaryFunction()) {
			m.ucmd |= 0x400;
		}
		if (pl->insightaimmode) {
			m.ucmd |= 0x08;
			m.zoomfov = currentPlayerGetGunZoomFov();
		} else {
			m.zoomfov = 0.0f;
		}
		setCurrentPlayerNum(prev);
	}
	if (cl != g_NetLocalClient && !cl->forcetick && (m.ucmd & UCMD_FORCEMOVE)) {
		cl->forcetick = m.tick;
		sysLogPrintf(LOG_NOTE, "NET: forcing client %u to move at tick %u", cl->id, m.tick);
	}
}

s32 netClientNeedReliableMove(netclient *cl)
{
	const netplayermove &now = cl->outmove[0];
	const netplayermove &prev = cl->outmove[1];
	if (prev.tick == 0) {
		return 1;
	}
	if (g_NetMode == NETMODE_SERVER && cl->forcetick) {
		return 1;
	}
	/* The first move that repeats one sent unreliably goes reliably: the player has come to rest, no change follows
	 * to repair a lost last step, and every copy would stand short of the player for as long as it stays. */
	const size_t from = offsetof(netplayermove, ucmd);
	if (cl->moveunsettled
		&& memcmp((const u8 *)&now + from, (const u8 *)&prev + from, sizeof(netplayermove) - from) == 0) {
		return 1;
	}
	return ((now.ucmd ^ prev.ucmd) & 0x18F) != 0 || (now.ucmd & 0x02) != 0;
}

s32 netClientNeedMove(netclient *cl)
{
	const netplayermove &now = cl->outmove[0];
	if (g_NetTick < g_NetNextUpdate) {
		return 0;
	}
	if (now.tick != 0 && cl->outmoveack >= now.tick) {
		return 0;
	}
	const size_t from = offsetof(netplayermove, ucmd);
	return memcmp((const u8 *)&now + from, (const u8 *)&cl->outmove[1] + from, sizeof(netplayermove) - from) != 0;
}

// [SECTION] the frame

void netSendSchedule(void)
{
	netTraceTick();
	if (g_NetMode == NETMODE_CLIENT) {
		s_clientFrame();
		s_botAuthorityFrame();
	} else if (g_NetMode == NETMODE_SERVER) {
		netSendSpectateStateFrame();
		s_serverFrame();
		/* Preserved players age even while nobody is connected. */
		netServerPreservedTick();
	}
	/* The room list, the gate and the music send at once through the shared
	 * reliable buffer, rewinding it first: what the schedule wrote leaves
	 * before them. */
	netFlushSendBuffers();
	netRoomListFlushIfDirty();
	netDistribTick();
	readyGateTickCountdown();
	if (g_NetMode == NETMODE_SERVER) {
		audioNetworkMusicTick();
		netServerStageReadyTick();
	}
}

void netSendScheduleReset(void)
{
	s_NpcBroadcastStarted = 0;
}

} // extern "C"
