/*
 * The end of a networked stage: the server's SVC_STAGE_END and what every
 * machine does with it. A combat-simulator end returns the match room's
 * clients to the lobby (the server keeps them, a client forgets the other
 * players until the next start); a co-op or counter-op end only stops the
 * mission. Either way the stage ends and the session's catalog references
 * are dropped.
 */
#include "framesvc.h"
#include "game/lv.h"
#include "game/objectives.h"
#include "game/player.h"
#include "net_internal.h"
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

} // namespace

extern "C" {

u32 netmsgSvcStageEndWrite(netbuf *dst, u8 room_id)
{
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_END write mode=%u room=%u", g_NetGameMode, room_id);
	netbufWriteU8(dst, SVC_STAGE_END);
	netbufWriteU8(dst, g_NetGameMode);
	if (g_NetGameMode == 0) {
		for (netclient &cl : g_NetClients) {
			/* Only authenticated records: a stage end lets nobody past CLC_AUTH. */
			const bool authed = cl.state == CLSTATE_LOBBY || cl.state == CLSTATE_GAME || cl.state == CLSTATE_PREPARING;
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
	sessionCatalogTeardown();
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_END sent, returning to lobby");
}

} // extern "C"
