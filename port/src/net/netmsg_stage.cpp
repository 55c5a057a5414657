/*
 * The end of a networked stage: the server's SVC_STAGE_END and what every
 * machine does with it. A combat-simulator end returns the match room's
 * clients to the lobby (the server keeps them, a client forgets the other
 * players until the next start); a co-op or counter-op end only stops the
 * mission. Either way the stage ends and the session's catalog references
 * are dropped.
 *
 * Simulant authority: on a dedicated server nobody plays the simulants, so
 * once a stage runs the server hands them to the lowest in-game client
 * (SVC_BOT_AUTHORITY, no payload) when every in-game client reported its
 * stage ready (CLC_STAGE_READY), or at the ready deadline.
 */
#include "framesvc.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "net_internal.h"
#include "netplayers.h"
#include "qvmain.h"
#include "scene.h"
#include "system.h"

namespace {

void s_unlinkPlayer(netclient *cl)
{
	if (cl->player) {
		cl->player->client = nullptr;
		cl->player->isremote = 0;
	}
	cl->player = nullptr;
	cl->config = nullptr;
}

struct ReadyCount {
	s32 ready = 0;
	s32 total = 0;
	netclient *first = nullptr;
};

ReadyCount s_countReady(void)
{
	ReadyCount c;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient &cl = g_NetClients[i];
		if (cl.state == CLSTATE_GAME) {
			c.total++;
			c.ready += cl.stage_ready != 0;
			if (!c.first) {
				c.first = &cl;
			}
		}
	}
	return c;
}

void s_sendBotAuthority(netclient *cl)
{
	netmsgSvcBotAuthorityWrite(&cl->out);
	netSend(cl, &cl->out, 1, NETCHAN_STATE);
	g_NetBotAuthorityClientId = (u8)cl->id;
}

} // namespace

extern "C" {

u32 netmsgSvcBotAuthorityWrite(netbuf *dst)
{
	netmsgWriteId(dst, SVC_BOT_AUTHORITY);
	return dst->error;
}

u32 netmsgSvcBotAuthorityRead(netbuf *src)
{
	(void)src;
	g_NetPendingBotAuthority = 1;
	sysLogPrintf(LOG_NOTE, "NET: SVC_BOT_AUTHORITY received — deferred until stage load complete");
	return 0;
}

u32 netmsgClcStageReadyWrite(netbuf *dst)
{
	netbufWriteU8(dst, CLC_STAGE_READY);
	return dst->error;
}

u32 netmsgClcStageReadyRead(netbuf *src, netclient *cl)
{
	(void)src;
	if (!g_NetDedicated || g_NetBotAuthorityDelegated) {
		return 0;
	}
	if (cl->state != CLSTATE_GAME) {
		sysLogPrintf(LOG_NOTE, "NET: ignored CLC_STAGE_READY from client %u (state=%u, not GAME)", cl->id, cl->state);
		return 0;
	}
	cl->stage_ready = 1;
	const ReadyCount c = s_countReady();
	sysLogPrintf(LOG_NOTE, "NET: client %u stage ready (%d/%d)", cl->id, c.ready, c.total);
	if (c.total >= 1 && c.ready == c.total) {
		s_sendBotAuthority(c.first);
		sysLogPrintf(LOG_NOTE, "NET: all clients ready, sending BOT_AUTHORITY to client %u ('%s')", c.first->id,
			c.first->settings.name);
		g_NetBotAuthorityDelegated = 1;
		g_NetStageReadyDeadline = -1;
	}
	return 0;
}

void netServerStageReadyTick(void)
{
	if (g_NetMode != NETMODE_SERVER || !g_NetDedicated || g_NetBotAuthorityDelegated || g_NetStageReadyDeadline < 0
			|| g_NetTick < (u32)g_NetStageReadyDeadline) {
		return;
	}
	const ReadyCount c = s_countReady();
	sysLogPrintf(LOG_NOTE, "NET: stage ready timeout, sending BOT_AUTHORITY anyway (ready: %d/%d)", c.ready, c.total);
	if (c.first) {
		s_sendBotAuthority(c.first);
		sysLogPrintf(LOG_NOTE, "NET: SVC_BOT_AUTHORITY (timeout) sent to client %u ('%s') — %u bot stubs ready",
			c.first->id, c.first->settings.name, (u32)mpGetActiveBotCount());
	}
	g_NetBotAuthorityDelegated = 1;
	g_NetStageReadyDeadline = -1;
}

u32 netmsgSvcStageEndWrite(netbuf *dst, u8 room_id)
{
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_END write mode=%u room=%u", g_NetGameMode, room_id);
	netmsgWriteId(dst, SVC_STAGE_END);
	netbufWriteU8(dst, g_NetGameMode);
	if (g_NetGameMode == 0) {
		for (netclient &cl : g_NetClients) {
			/* Only authenticated records: a stage end lets nobody past CLC_AUTH. */
			const bool authed = cl.state >= CLSTATE_LOBBY;
			if (authed && cl.room_id == room_id) {
				cl.state = CLSTATE_LOBBY;
				cl.playernum = 0;
				s_unlinkPlayer(&cl);
			}
		}
	}
	return dst->error;
}

u32 netmsgSvcStageEndRead(netbuf *src)
{
	const u8 mode = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	const bool coop = mode == 1 || mode == 2;
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_END read mode=%u path=%s", mode, coop ? "co-op" : "mp");
	sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: SVC_STAGE_END received — entering endscreen teardown (manifest=%d)",
		mode == 1 ? "COOP" : mode == 2 ? "COUNTEROP" : "CAMPAIGN", g_ClientManifest.num_entries);
	if (coop) {
		objectivesDisableChecking();
	} else {
		const u8 room = g_NetLocalClient ? g_NetLocalClient->room_id : NET_NULL_CLIENT;
		for (netclient &cl : g_NetClients) {
			if (&cl != g_NetLocalClient && cl.state != CLSTATE_DISCONNECTED && cl.room_id == room) {
				s_unlinkPlayer(&cl);
				cl.state = CLSTATE_DISCONNECTED;
			}
		}
		if (g_NetLocalClient) {
			g_NetLocalClient->state = CLSTATE_LOBBY;
		}
		g_NumReasonsToEndMpMatch = 1;
	}
	mainEndStage();
	sessionCatalogTeardown();
	sceneStageTransitionPrepare(SCENE_TRANSITION_CLEAR_MANIFEST, "SVC_STAGE_END");
	g_NetLocalBotAuthority = 0;
	g_NetPendingBotAuthority = 0;
	g_NetMatchRoomId = NET_NULL_CLIENT;
	return 0;
}

void netServerStageEnd(void)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	g_NetStageReadyDeadline = -1;
	g_NetBotAuthorityDelegated = 0;
	g_NetBotAuthorityClientId = NET_NULL_CLIENT;
	sysLogPrintf(LOG_NOTE, "NET: === STAGE END === game mode=%u tick=%u", g_NetGameMode, g_NetTick);
	if (!g_NetDedicated && g_NetLocalClient) {
		g_NetLocalClient->state = CLSTATE_LOBBY;
	}
	netmsgSvcStageEndWrite(&g_NetMsgRel, g_NetMatchRoomId);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
	g_NetMatchRoomId = NET_NULL_CLIENT;
	g_NetCounterOpClientId = NET_NULL_CLIENT;
	netStageStartReset();
	sessionCatalogTeardown();
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_END sent, returning to lobby");
	/* Back in the lobby every client gets the lobby table again, so later
	 * settings name their characters. */
	sessionCatalogBuildLobby();
	sessionCatalogBroadcast();
}

} // extern "C"
