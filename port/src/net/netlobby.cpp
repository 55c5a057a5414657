/*
 * The lobby: every connected client past authentication, rebuilt from the
 * client table, with one leader who speaks for the clients in no room.
 *
 * The leader is held as a position in the rebuilt list, not as a client id:
 * when the leader leaves and a client of a higher slot moves into its
 * position, that client leads without a new election. A listen server's own
 * client is never listed, so the first remote client that passed
 * authentication leads.
 */
#include <stdio.h>
#include <string.h>

#include "net_internal.h"
#include "netroom.h"
#include "system.h"

lobbystate g_Lobby;

extern "C" {

void lobbyInit(void)
{
	memset(&g_Lobby, 0, sizeof(g_Lobby));
	g_Lobby.leaderSlot = NET_NULL_CLIENT;
	sysLogPrintf(LOG_NOTE, "LOBBY: initialized (dedicated server model)");
}

void lobbySetLeader(u8 slot)
{
	if (slot >= NET_MAX_CLIENTS) {
		return;
	}
	g_Lobby.leaderSlot = slot;
	if (g_Lobby.players[slot].active) {
		sysLogPrintf(LOG_NOTE, "LOBBY: leader changed to slot %d (%s)", slot, g_Lobby.players[slot].name);
	}
}

u8 lobbyGetLeader(void)
{
	return g_Lobby.leaderSlot;
}

void lobbyUpdate(void)
{
	if (g_NetMode == NETMODE_NONE) {
		return;
	}
	s32 n = 0;
	s32 firstReady = -1;
	for (s32 i = 0; i < NET_MAX_CLIENTS && n < NET_MAX_CLIENTS; i++) {
		const netclient *cl = &g_NetClients[i];
		if (cl->state == CLSTATE_DISCONNECTED) {
			continue;
		}
		if (g_NetMode == NETMODE_SERVER && cl == g_NetLocalClient) {
			continue;
		}
		lobbyplayer *p = &g_Lobby.players[n];
		memset(p, 0, sizeof(*p));
		p->active = 1;
		p->clientId = (u8)cl->id;
		snprintf(p->body_id, sizeof(p->body_id), "%.63s", cl->settings.body_id);
		snprintf(p->head_id, sizeof(p->head_id), "%.63s", cl->settings.head_id);
		p->team = cl->settings.team;
		if (cl->settings.name[0]) {
			snprintf(p->name, sizeof(p->name), "%.31s", cl->settings.name);
		} else {
			snprintf(p->name, sizeof(p->name), "Player %d", (s32)cl->id);
		}
		p->isReady = cl->state == CLSTATE_GAME;
		if (cl->state >= CLSTATE_LOBBY) {
			if (firstReady < 0) {
				firstReady = n;
			}
			if (g_Lobby.leaderSlot == NET_NULL_CLIENT) {
				g_Lobby.leaderSlot = (u8)n;
				sysLogPrintf(LOG_NOTE, "LOBBY: immediate leader assigned: slot %d (client %d, %s)", n, (s32)cl->id,
					cl->settings.name);
			}
		}
		n++;
	}
	for (s32 i = n; i < NET_MAX_CLIENTS; i++) {
		memset(&g_Lobby.players[i], 0, sizeof(g_Lobby.players[i]));
	}
	g_Lobby.numPlayers = (u8)n;

	if (g_Lobby.leaderSlot >= n) {
		if (firstReady >= 0) {
			g_Lobby.leaderSlot = (u8)firstReady;
			sysLogPrintf(LOG_NOTE, "LOBBY: leader elected: slot %d (%s)", firstReady,
				g_Lobby.players[firstReady].name);
		} else {
			g_Lobby.leaderSlot = n > 0 ? 0 : NET_NULL_CLIENT;
		}
	}
	if (g_Lobby.leaderSlot < n) {
		g_Lobby.players[g_Lobby.leaderSlot].isLeader = 1;
	}
	g_Lobby.inGame = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		if (g_NetClients[i].state == CLSTATE_GAME) {
			g_Lobby.inGame = 1;
		}
	}
}

s32 lobbyIsLocalLeader(void)
{
	if (g_NetMode == NETMODE_NONE || !g_NetLocalClient) {
		return 1;
	}
	for (s32 i = 0; i < g_Lobby.numPlayers; i++) {
		if (g_Lobby.players[i].active && g_Lobby.players[i].clientId == g_NetLocalClient->id) {
			return g_Lobby.players[i].isLeader;
		}
	}
	return 0;
}

} // extern "C"
