/*
 * Rooms and the hub.
 *
 * A server groups its clients in up to four rooms. Room 0 is the permanent
 * "Lounge": it is never closed, only reset, and a lobby start by a client in
 * no room (room id 255) binds its match to it. Rooms 1-3 are created by
 * clients and closed when their last member leaves. A room's creator alone
 * may change its settings and start its match; a password room stores the
 * SHA-256 of a fixed salt followed by the password, never the password.
 *
 * The hub watches the lobby's in-game flag once per server frame: room 0
 * follows it through match -> postgame -> lobby (postgame lasts one tick),
 * and a server match with a time limit is ended when it has run out. Its
 * own state is "active" while any room is loading, playing or in postgame.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bootsvc.h"
#include "launchsvc.h"
#include "net_internal.h"
#include "netroom.h"
#include "sha256.h"
#include "system.h"

// [SECTION] rooms

const char g_RoomPasswordSalt[ROOM_SALT_LEN + 1] = "QorvaneVell-room-v1!\n";

static hub_room_t s_Rooms[ROOM_MAX];
static s32 s_Initialised;

static const char *const s_RoomAdj[64] = {
	"Fat", "Tiny", "Big", "Red", "Blue", "Green", "Purple", "Golden", "Sneaky", "Lazy", "Wild", "Brave", "Jolly",
	"Angry", "Happy", "Shy", "Fast", "Slow", "Loud", "Quiet", "Fuzzy", "Shiny", "Rusty", "Dusty", "Cosmic", "Magic",
	"Frozen", "Burning", "Ancient", "Modern", "Secret", "Dark", "Jumpy", "Bouncy", "Salty", "Spicy", "Smooth", "Rough",
	"Electric", "Mystic", "Funky", "Crispy", "Wobbly", "Dizzy", "Grumpy", "Silly", "Fancy", "Slippery", "Sparkly",
	"Fluffy", "Crunchy", "Turbo", "Mega", "Ultra", "Hyper", "Super", "Neon", "Retro", "Toxic", "Atomic", "Radical",
	"Extreme", "Epic", "Legendary",
};

static const char *const s_RoomNoun[64] = {
	"Monkey", "Penguin", "Tiger", "Dragon", "Robot", "Wizard", "Pirate", "Ninja", "Cheese", "Pizza", "Taco", "Waffle",
	"Donut", "Pickle", "Muffin", "Cookie", "Falcon", "Eagle", "Cobra", "Zevidiz", "Parrot", "Lobster", "Walrus",
	"Panda", "Castle", "Rocket", "Hammer", "Crystal", "Tornado", "Volcano", "Comet", "Glacier", "Dinosaur", "Viking",
	"Cowboy", "Astronaut", "Clown", "Chef", "Ghost", "Zombie", "Banana", "Mushroom", "Cactus", "Pumpkin", "Potato",
	"Onion", "Pretzel", "Biscuit", "Van", "Bus", "Tank", "Submarine", "Blimp", "Sled", "Canoe", "Skateboard", "Hat",
	"Boot", "Sock", "Mitten", "Crown", "Trophy", "Medal", "Badge",
};

static u8 roomLimit(const hub_room_t *room)
{
	return room->max_players >= 1 && room->max_players <= NET_MAX_CLIENTS ? room->max_players : NET_MAX_CLIENTS;
}

extern "C" {

void roomsResetForTest(void)
{
	memset(s_Rooms, 0, sizeof(s_Rooms));
	s_Initialised = 0;
}

void roomsInit(void)
{
	if (s_Initialised) {
		return;
	}
	memset(s_Rooms, 0, sizeof(s_Rooms));
	for (s32 i = 0; i < ROOM_MAX; i++) {
		s_Rooms[i].id = (u8)i;
		s_Rooms[i].state = ROOM_STATE_CLOSED;
	}
	s_Rooms[0].state = ROOM_STATE_LOBBY;
	snprintf(s_Rooms[0].name, sizeof(s_Rooms[0].name), "Lounge");
	s_Initialised = 1;
	sysLogPrintf(LOG_NOTE, "HUB ROOM: subsystem initialised, room 0 open");
}

const char *roomStateName(s32 state)
{
	static const char *const names[] = {"Lobby", "Loading", "Match", "Postgame", "Closed", "Preparing"};
	return state >= 0 && state < 6 ? names[state] : "?";
}

void roomHashPassword(const char *plaintext, u8 *out)
{
	sha256_ctx ctx;
	sha256Init(&ctx);
	sha256Update(&ctx, g_RoomPasswordSalt, ROOM_SALT_LEN);
	if (plaintext) {
		sha256Update(&ctx, plaintext, strlen(plaintext));
	}
	sha256Final(&ctx, out);
}

hub_room_t *roomCreate(const char *name)
{
	hub_room_t *room = nullptr;
	for (hub_room_t &r : s_Rooms) {
		if (r.state == ROOM_STATE_CLOSED) {
			room = &r;
			break;
		}
	}
	if (!room) {
		sysLogPrintf(LOG_WARNING, "HUB ROOM: no free slots (max %d)", ROOM_MAX);
		return nullptr;
	}
	memset(room->clients, 0, sizeof(room->clients));
	room->client_count = 0;
	room->stagenum = 0;
	room->scenario = 0;
	room->rng_seed = 0;
	room->state = ROOM_STATE_LOBBY;
	room->created_tick = g_NetTick;
	room->state_enter_tick = g_NetTick;
	snprintf(room->name, sizeof(room->name), "%s", name ? name : "Room");
	char clean[ROOM_NAME_MAX];
	netSanitizeText(clean, sizeof(clean), room->name);
	sysLogPrintf(LOG_NOTE, "HUB ROOM: created room %u \"%s\"", room->id, clean);
	return room;
}

s32 roomJoin(hub_room_t *room, u8 clientId)
{
	if (!room || room->state == ROOM_STATE_CLOSED) {
		return 0;
	}
	for (u8 i = 0; i < room->client_count; i++) {
		if (room->clients[i] == clientId) {
			return 0;
		}
	}
	if (room->client_count >= roomLimit(room)) {
		return 0;
	}
	room->clients[room->client_count++] = clientId;
	char clean[ROOM_NAME_MAX];
	netSanitizeText(clean, sizeof(clean), room->name);
	sysLogPrintf(LOG_NOTE, "HUB ROOM: client %u joined room %u \"%s\" (%u/%u)", clientId, room->id, clean,
		room->client_count, room->max_players);
	return 1;
}

hub_room_t *roomCreateConfigured(const char *name, u8 maxPlayers, room_access_t access, const char *password,
	u8 creatorClientId)
{
	hub_room_t *room = roomCreate(name);
	if (!room) {
		return nullptr;
	}
	room->max_players = maxPlayers == 0 || maxPlayers > NET_MAX_CLIENTS ? NET_MAX_CLIENTS : maxPlayers;
	room->access = access;
	room->creator_client_id = creatorClientId;
	memset(room->password_hash, 0, sizeof(room->password_hash));
	if (access == ROOM_ACCESS_PASSWORD && password && *password) {
		roomHashPassword(password, room->password_hash);
	}
	roomJoin(room, creatorClientId);
	sysLogPrintf(LOG_NOTE, "HUB ROOM: room %u configured by client %u (access=%u max=%u)", room->id,
		creatorClientId, (u32)access, room->max_players);
	return room;
}

s32 roomCheckPassword(const hub_room_t *room, const char *plaintext)
{
	if (!room) {
		return 0;
	}
	if (room->access != ROOM_ACCESS_PASSWORD) {
		return 1;
	}
	u8 any = 0;
	for (u8 b : room->password_hash) {
		any |= b;
	}
	if (!any || !plaintext || !*plaintext) {
		return 0;
	}
	u8 hash[32];
	roomHashPassword(plaintext, hash);
	u8 diff = 0;
	for (s32 i = 0; i < 32; i++) {
		diff |= (u8)(hash[i] ^ room->password_hash[i]);
	}
	return diff == 0;
}

void roomTransition(hub_room_t *room, room_state_t state)
{
	if (!room || room->state == state) {
		return;
	}
	char clean[ROOM_NAME_MAX];
	netSanitizeText(clean, sizeof(clean), room->name);
	sysLogPrintf(LOG_NOTE, "HUB ROOM: room %u \"%s\" %s -> %s", room->id, clean, roomStateName(room->state),
		roomStateName(state));
	room->state = state;
	room->state_enter_tick = g_NetTick;
}

void roomDestroy(hub_room_t *room)
{
	if (!room) {
		return;
	}
	if (room->id != 0) {
		char clean[ROOM_NAME_MAX];
		netSanitizeText(clean, sizeof(clean), room->name);
		sysLogPrintf(LOG_NOTE, "HUB ROOM: closing room %u \"%s\"", room->id, clean);
		room->state = ROOM_STATE_CLOSED;
		room->client_count = 0;
		return;
	}
	roomTransition(room, ROOM_STATE_LOBBY);
	room->client_count = 0;
	sysLogPrintf(LOG_NOTE, "HUB ROOM: room 0 reset to lobby");
}

void roomLeave(hub_room_t *room, u8 clientId)
{
	if (!room) {
		return;
	}
	s32 at = -1;
	for (u8 i = 0; i < room->client_count; i++) {
		if (room->clients[i] == clientId) {
			at = i;
			break;
		}
	}
	if (at < 0) {
		return;
	}
	memmove(&room->clients[at], &room->clients[at + 1], (size_t)(room->client_count - at - 1));
	room->client_count--;
	char clean[ROOM_NAME_MAX];
	netSanitizeText(clean, sizeof(clean), room->name);
	sysLogPrintf(LOG_NOTE, "HUB ROOM: client %u left room %u \"%s\" (%u remaining)", clientId, room->id, clean,
		room->client_count);
	netReadyGateOnClientLeft(clientId);
	if (room->client_count == 0 && room->id != 0) {
		netReadyGateAbortForRoom(room->id, "Room closed");
		roomDestroy(room);
	}
}

hub_room_t *roomGetById(u8 id)
{
	if (id >= ROOM_MAX || s_Rooms[id].state == ROOM_STATE_CLOSED) {
		return nullptr;
	}
	return &s_Rooms[id];
}

hub_room_t *roomGetByIndex(s32 idx)
{
	if (!s_Initialised || idx < 0) {
		return nullptr;
	}
	for (hub_room_t &r : s_Rooms) {
		if (r.state != ROOM_STATE_CLOSED && idx-- == 0) {
			return &r;
		}
	}
	return nullptr;
}

s32 roomGetActiveCount(void)
{
	if (!s_Initialised) {
		return 0;
	}
	s32 n = 0;
	for (const hub_room_t &r : s_Rooms) {
		n += r.state != ROOM_STATE_CLOSED;
	}
	return n;
}

void roomGenerateName(char *buf, s32 bufsize)
{
	if (!buf || bufsize <= 0) {
		return;
	}
	const s32 r = rand();
	snprintf(buf, (size_t)bufsize, "%s %s", s_RoomAdj[r & 63], s_RoomNoun[(r >> 8) & 63]);
}

} // extern "C"

// [SECTION] hub

static s32 s_HubInitialised;
static hub_state_t s_HubState;
static s32 s_LastInGame;
static u32 s_MatchStartMs;
static s32 s_MatchEndSent;

extern "C" {

const char *hubGetStateName(s32 state)
{
	return state == HUB_STATE_LOUNGE ? "Lounge" : state == HUB_STATE_ACTIVE ? "Active" : "Unknown";
}

void hubInit(void)
{
	if (s_HubInitialised) {
		return;
	}
	roomsInit();
	identityInit();
	s_HubState = HUB_STATE_LOUNGE;
	s_LastInGame = 0;
	s_MatchEndSent = 0;
	s_HubInitialised = 1;
	sysLogPrintf(LOG_NOTE, "HUB: initialised, state=LOUNGE");
}

void hubShutdown(void)
{
	if (!s_HubInitialised) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "HUB: shutting down");
	s_HubInitialised = 0;
}

hub_state_t hubGetState(void)
{
	return s_HubState;
}

void hubTick(void)
{
	if (!s_HubInitialised) {
		return;
	}
	const s32 inGame = g_Lobby.inGame != 0;
	hub_room_t *lounge = roomGetById(0);
	if (lounge) {
		if (inGame && !s_LastInGame) {
			roomTransition(lounge, ROOM_STATE_MATCH);
			s_MatchStartMs = g_NetMsClock();
			s_MatchEndSent = 0;
		} else if (!inGame && s_LastInGame) {
			if (lounge->state == ROOM_STATE_MATCH) {
				roomTransition(lounge, ROOM_STATE_POSTGAME);
			}
		} else if (!inGame && lounge->state == ROOM_STATE_POSTGAME) {
			roomTransition(lounge, ROOM_STATE_LOBBY);
		}
	}
	s_LastInGame = inGame;

	const u32 tl = g_MpSetup.timelimit;
	if (g_NetMode == NETMODE_SERVER && inGame && !s_MatchEndSent && tl <= 59) {
		const u32 elapsed = g_NetMsClock() - s_MatchStartMs;
		if (elapsed >= (tl + 1) * 60000u) {
			sysLogPrintf(LOG_NOTE, "HUB: timelimit expired (tl=%u, elapsed=%ums), ending match", tl, elapsed);
			netServerStageEnd();
			s_MatchEndSent = 1;
		}
	}

	hub_state_t next = HUB_STATE_LOUNGE;
	for (s32 i = 0; i < ROOM_MAX; i++) {
		const hub_room_t *r = roomGetById((u8)i);
		if (r && (r->state == ROOM_STATE_LOADING || r->state == ROOM_STATE_MATCH || r->state == ROOM_STATE_POSTGAME)) {
			next = HUB_STATE_ACTIVE;
		}
	}
	if (next != s_HubState) {
		sysLogPrintf(LOG_NOTE, "HUB: state %s -> %s", hubGetStateName(s_HubState), hubGetStateName(next));
		s_HubState = next;
	}
}

s32 hubGetMaxSlots(void)
{
	return g_NetMaxClients;
}

void hubSetMaxSlots(s32 max)
{
	g_NetMaxClients = max < 1 ? 1 : max > NET_MAX_CLIENTS ? NET_MAX_CLIENTS : max;
}

s32 hubGetUsedSlots(void)
{
	return g_NetNumClients;
}

s32 hubGetFreeSlots(void)
{
	return hubGetMaxSlots() - hubGetUsedSlots();
}

} // extern "C"
