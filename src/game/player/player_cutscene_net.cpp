/*
 * The network half of the cutscene state: the mask of players a server
 * tells its clients are in a cutscene, and a client's skip request. Built
 * with the network library; the offline forms are weak, in
 * player_cutscene.cpp.
 */
#include "game/player.h"
#include "lib/vars.h"
#include "framesvc.h"
#include "net.h"

#define NETCLFLAG_NOCUTSCENE 0x04

extern "C" {

/* The skip message's writer (the network library's world events). */
u32 netmsgClcCutsceneSkipWrite(netbuf *dst, u8 playernum);

u32 playerBuildCutsceneNetworkMask(void)
{
	u32 mask = 0;

	if (g_NetMode == NETMODE_SERVER && (g_NetGameMode == 1 || g_NetGameMode == 2)) {
		s32 max = g_NetMaxClients;
		max = max < 0 ? 0 : max > NET_MAX_CLIENTS ? NET_MAX_CLIENTS : max;
		for (s32 i = 0; i < max; i++) {
			const netclient *cl = &g_NetClients[i];
			if (cl->state == CLSTATE_GAME && !(cl->flags & NETCLFLAG_NOCUTSCENE) && cl->playernum < MAX_PLAYERS) {
				mask |= 1u << cl->playernum;
			}
		}
	}

	if ((mask & 0xff) == 0) {
		const s32 num = g_Vars.currentplayernum;
		mask = num >= 0 && num < MAX_PLAYERS ? 1u << num : 0;
	}
	return mask;
}

void playerSendCutsceneSkipRequest(s32 playernum)
{
	if (g_NetMode != NETMODE_CLIENT || !g_NetLocalClient || g_NetLocalClient->state != CLSTATE_GAME) {
		return;
	}
	// The server applies it to the sending client's own player only.
	netmsgClcCutsceneSkipWrite(&g_NetMsgRel, (u8)(playernum >= 0 && playernum < MAX_PLAYERS ? playernum : 0));
}

}
