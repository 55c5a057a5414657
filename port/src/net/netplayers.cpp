/*
 * Players of a networked stage and their preservation.
 *
 * Player numbers: at a stage start the records that play (those the launch
 * moved to game, at most eight) get numbers in slot order on the server
 * (the listen host is 0); lobby records that stay behind get none. Only
 * numbers 0..7 have a player and a match player record; a record numbered
 * 8 or more keeps its number but no player. A client is always player 0
 * on its own machine; the record the server numbered 0 (a listen host's
 * slot 0) takes the local record's server-side number instead.
 *
 * Preserved players: a named in-game client that drops keeps its score,
 * team and number for 18,000 ticks under its reconnect cookie, so that the
 * same name with the same cookie comes back into its slot. The table is
 * emptied at every stage start.
 */
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "game/mplayer.h"
#include "game/player.h"
#include "lib/vars.h"
#include "matchconfig_local.h"
#include "net_internal.h"
#include "netplayers.h"
#include "system.h"

extern "C" {
netpreservedplayer g_NetPreservedPlayers[NET_MAX_PRESERVED];
s32 g_NetNumPreserved;
}

namespace {

bool s_nameEq(const char *a, const char *b)
{
	return strncasecmp(a, b, 15) == 0;
}

void s_copyName(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src);
}

/* Fills match player record n from a remote record's settings. */
void s_fillConfigFromSettings(netclient *cl, mpplayerconfig *cfg)
{
	cfg->base.mpbodynum = 0;
	cfg->base.mpheadnum = 0;
	matchMpIndexOf(cl->settings.body_id, ASSET_BODY, &cfg->base.mpbodynum);
	matchMpIndexOf(cl->settings.head_id, ASSET_HEAD, &cfg->base.mpheadnum);
	s_copyName(cfg->base.body_id, sizeof(cfg->base.body_id), cl->settings.body_id);
	s_copyName(cfg->base.head_id, sizeof(cfg->base.head_id), cl->settings.head_id);
	cfg->controlmode = 9;
	snprintf(cfg->base.name, sizeof(cfg->base.name), "%.13s\n", cl->settings.name);
	u16 opts = (u16)((g_PlayerConfigsArray[0].options & 0x0800) | (cl->settings.options & ~0x0800));
	opts = (u16)((opts & ~0x0012) | 0x4001);
	cfg->options = opts;
}

void s_link(netclient *cl, s32 n)
{
	mpplayerconfig *cfg = &g_PlayerConfigsArray[n];
	cl->config = cfg;
	cfg->client = cl;
	cl->player = g_Vars.players[n];
	if (cl->player) {
		cl->player->client = cl;
		cl->player->isremote = cl != g_NetLocalClient;
	}
}

} // namespace

extern "C" {

// [SECTION] player numbers

netclient *s_ServerPlayerZero;

void netPlayersAllocate(void)
{
	s_ServerPlayerZero = nullptr;
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient) {
		/* The record the server numbered 0 takes the local record's number.
		 * On a listen server that is the host in slot 0; a dedicated
		 * server's slot 0 may be anybody, or nobody who plays. */
		for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
			netclient *cl = &g_NetClients[i];
			if (cl != g_NetLocalClient && cl->state == CLSTATE_GAME && cl->playernum == 0) {
				cl->playernum = g_NetLocalClient->playernum;
				s_ServerPlayerZero = cl;
				break;
			}
		}
		g_NetLocalClient->playernum = 0;
	}
	s32 counter = 0;
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if (cl->state != CLSTATE_GAME) {
			continue;
		}
		if (g_NetMode == NETMODE_SERVER) {
			cl->playernum = (u8)counter++;
		}
		const s32 n = cl->playernum;
		if (n > 7) {
			/* Only eight players exist; such a record takes part without one. */
			cl->player = nullptr;
			cl->config = nullptr;
			continue;
		}
		if (cl != g_NetLocalClient) {
			s_fillConfigFromSettings(cl, &g_PlayerConfigsArray[n]);
		}
		s_link(cl, n);
		g_PlayerConfigsArray[n].handicap = 0x80;
		sysLogPrintf(LOG_NOTE, "NET: allocated playernum=%d body='%s' head='%s' name=%s", n, cl->settings.body_id,
			cl->settings.head_id, cl->settings.name);
	}
}

/* The match's view of the client table (its participants at a start):
 * the slot count, and a record's state when it belongs to the match's set,
 * else 0. Once a launch chose its players (records in game), the lobby
 * records it left behind are outside the set; before any choice (a listen
 * host's own start, a setup join) the lobby records are the set. */
s32 mpNetMaxClients(void)
{
	return g_NetMode == NETMODE_SERVER ? g_NetMaxClients : 0;
}

s32 mpNetClientState(s32 client)
{
	if (g_NetMode != NETMODE_SERVER || client < 0 || client >= NET_MAX_CLIENTS) {
		return 0;
	}
	bool chosen = false;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		chosen |= g_NetClients[i].state == CLSTATE_GAME;
	}
	const u32 st = g_NetClients[client].state;
	if (chosen && st != CLSTATE_GAME) {
		return 0;
	}
	return (s32)st;
}

netclient *netClientServerPlayerZero(void)
{
	return g_NetMode == NETMODE_CLIENT ? s_ServerPlayerZero : nullptr;
}

s32 netLocalPlayerSlot(s32 slot)
{
	if (g_NetMode != NETMODE_CLIENT) {
		return slot;
	}
	const netclient *zero = netClientServerPlayerZero();
	if (!zero || zero->playernum > 7) {
		return slot;
	}
	const s32 own = zero->playernum;
	return slot == 0 ? own : slot == own ? 0 : slot;
}

// [SECTION] preserved players

void netServerPreservedClear(void)
{
	memset(g_NetPreservedPlayers, 0, sizeof(g_NetPreservedPlayers));
	g_NetNumPreserved = 0;
}

void netServerPreservePlayer(netclient *cl)
{
	if (!cl || !cl->settings.name[0] || cl->playernum > 7) {
		return;
	}
	netpreservedplayer *slot = nullptr;
	for (netpreservedplayer &p : g_NetPreservedPlayers) {
		if (p.active && s_nameEq(p.name, cl->settings.name)) {
			slot = &p;
			break;
		}
	}
	if (!slot) {
		for (netpreservedplayer &p : g_NetPreservedPlayers) {
			if (!p.active) {
				slot = &p;
				g_NetNumPreserved++;
				break;
			}
		}
	}
	if (!slot) {
		sysLogPrintf(LOG_WARNING, "NET: no room to preserve player %s", cl->settings.name);
		return;
	}
	const mpplayerconfig &cfg = g_PlayerConfigsArray[cl->playernum];
	memset(slot, 0, sizeof(*slot));
	snprintf(slot->name, sizeof(slot->name), "%.14s", cl->settings.name);
	slot->playernum = cl->playernum;
	slot->team = cl->settings.team;
	memcpy(slot->cookie, cl->auth_cookie, sizeof(slot->cookie));
	memcpy(slot->killcounts, cfg.base.killcounts, sizeof(slot->killcounts));
	slot->numdeaths = cfg.base.numdeaths;
	slot->numpoints = cfg.base.numpoints;
	slot->active = 1;
	slot->preserveframe = g_NetTick;
	sysLogPrintf(LOG_NOTE, "NET: preserved player %s (playernum %u, %d kills, %d deaths)", slot->name, slot->playernum,
		slot->numpoints, slot->numdeaths);
}

s32 netServerHasPreserved(void)
{
	return g_NetNumPreserved > 0;
}

void *netServerFindPreserved(const char *name)
{
	if (!name) {
		return nullptr;
	}
	for (netpreservedplayer &p : g_NetPreservedPlayers) {
		if (p.active && s_nameEq(p.name, name)) {
			return &p;
		}
	}
	return nullptr;
}

void *netServerFindPreservedByCookie(const char *name, const u8 *cookie)
{
	if (!name || !*name || !cookie) {
		return nullptr;
	}
	u8 any = 0;
	for (s32 i = 0; i < 16; i++) {
		any |= cookie[i];
	}
	if (!any) {
		return nullptr;
	}
	auto *p = (netpreservedplayer *)netServerFindPreserved(name);
	if (!p) {
		return nullptr;
	}
	/* Every byte is compared, so the time taken tells nothing about the cookie. */
	u8 diff = 0;
	for (s32 i = 0; i < 16; i++) {
		diff |= (u8)(p->cookie[i] ^ cookie[i]);
	}
	return diff ? nullptr : p;
}

void netServerRestorePreserved(netclient *cl, void *entry)
{
	auto *p = (netpreservedplayer *)entry;
	if (!cl || !p || p->playernum > 7) {
		return;
	}
	const s32 n = p->playernum;
	cl->playernum = p->playernum;
	cl->settings.team = p->team;
	mpplayerconfig *cfg = &g_PlayerConfigsArray[n];
	memcpy(cfg->base.killcounts, p->killcounts, sizeof(p->killcounts));
	cfg->base.numdeaths = p->numdeaths;
	cfg->base.numpoints = p->numpoints;
	s_link(cl, n);
	if (cl->player) {
		cl->player->isremote = 1;
		if (cl->player->isdead) {
			cl->player->dostartnewlife = 1;
			sysLogPrintf(LOG_NOTE, "NET: scheduling respawn for reconnected player %s", cl->settings.name);
		}
	}
	s_fillConfigFromSettings(cl, cfg);
	cl->state = CLSTATE_GAME;
	p->active = 0;
	g_NetNumPreserved--;
	sysLogPrintf(LOG_NOTE, "NET: restored player %s to playernum %u", cl->settings.name, cl->playernum);
}

// [SECTION] ageing

void netServerPreservedTick(void)
{
	if (g_NetNumPreserved <= 0 || g_NetTick % 600 != 0) {
		return;
	}
	for (netpreservedplayer &p : g_NetPreservedPlayers) {
		if (p.active && g_NetTick - p.preserveframe > NET_PRESERVE_TICKS) {
			sysLogPrintf(LOG_NOTE, "NET: preserved player %s timed out", p.name);
			p.active = 0;
			g_NetNumPreserved--;
		}
	}
}

} // extern "C"
