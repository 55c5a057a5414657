// The room and social lobby screens on the headless GUI back-end at
// 1920 x 1080, as a share of a 60 Hz frame. The room (goal: at most 5 %)
// as its leader in a network room: the combat simulator tab over 100
// catalog arenas beside the player panel with 39 bots and 8 humans with
// their portraits, once with the arena list shut and once open (every
// arena drawn); beside each, the same screen with 1 human, no bots and one
// arena. The lobby (goal: at most 3 %) with 32 players and 4 rooms, beside
// an empty one. Bots, arenas, bodies and heads go through the match
// configuration and the catalog; the lobby rows, the network mode and the
// preview renderer are the benchmark's through the linker's wrapping
// (gui_room_bench.cmake); the room cache is the network library's own.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "matchconfig.h"
#include "menupool.h"
#include "net.h"
#include "netroom.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_lobby.h"
#include "system.h"

namespace {

constexpr s32 kBodies = 6;

struct World {
	std::vector<lobbyplayer_view> players;
	std::vector<std::string> heads, bodies; // per lobby player
	bool leader = true;
	u32 nextTex = 1000;
};
World g_W;

} // namespace

// [SECTION] wrapped lobby rows, network mode and preview renderer

extern "C" {
s32 __wrap_netGetMode(void) { return NETMODE_CLIENT; }
s32 __wrap_netGetMaxClients(void) { return NET_MAX_CLIENTS; }
void __wrap_lobbyUpdate(void) {}
s32 __wrap_lobbyIsLocalLeader(void) { return g_W.leader ? 1 : 0; }
s32 __wrap_lobbyGetPlayerCount(void) { return (s32)g_W.players.size(); }
s32 __wrap_lobbyGetPlayerInfo(s32 i, lobbyplayer_view *out)
{
	if (i < 0 || i >= (s32)g_W.players.size() || !out) {
		return 0;
	}
	*out = g_W.players[i];
	return 1;
}
const char *__wrap_lobbyGetPlayerHeadId(s32 i)
{
	return i >= 0 && i < (s32)g_W.heads.size() ? g_W.heads[i].c_str() : "";
}
const char *__wrap_lobbyGetPlayerBodyId(s32 i)
{
	return i >= 0 && i < (s32)g_W.bodies.size() ? g_W.bodies[i].c_str() : "";
}
// Every portrait is baked at once: the steady frame draws all of them.
void __wrap_qvguiCharPreviewRequest(const char *, const char *) {}
s32 __wrap_qvguiCharPreviewIsReady(void) { return 1; }
u32 __wrap_qvguiCharPreviewBakeToTexture(void) { return g_W.nextTex++; }
void __wrap_qvguiCharPreviewFreeTexture(u32) {}
// Nothing leaves the process: the leader's settings push and any send are dropped.
void __wrap_netSendRoomSettingsUpdate(void) {}
u32 __wrap_netSend(netclient *, netbuf *buf, s32, s32)
{
	if (buf) {
		netbufStartWrite(buf);
	}
	return 0;
}
}

namespace {

// [SECTION] the world

std::string bodyId(s32 i)
{
	char id[64];
	snprintf(id, sizeof(id), "base:body_bench_%02d", i);
	return id;
}

std::string headId(s32 i)
{
	char id[64];
	snprintf(id, sizeof(id), "base:head_bench_%02d", i);
	return id;
}

/* A fresh catalog: bodies with their heads, and `arenas` arenas spread over
 * the three sections (base multiplayer, solo missions, mods). */
void fillCatalog(s32 arenas)
{
	assetCatalogInit();
	for (s32 i = 0; i < kBodies; i++) {
		assetCatalogRegisterHead(headId(i).c_str(), (s16)(160 + i), 0)->mp_index = (s16)i;
		asset_entry *b = assetCatalogRegisterBody(bodyId(i).c_str(), (s16)(170 + i), 0, (s16)(160 + i), 0);
		b->mp_index = (s16)i;
		snprintf(b->ext.body.display_name, sizeof(b->ext.body.display_name), "Bench Operative %d", i);
	}
	for (s32 i = 0; i < arenas; i++) {
		const bool mod = i % 3 == 2;
		const bool solo = !mod && i % 5 == 1;
		char id[64];
		snprintf(id, sizeof(id), "%s:arena_%s_%03d", mod ? "benchmod" : "base", mod ? "mod" : solo ? "solo" : "mp", i);
		asset_entry *e = assetCatalogRegisterArena(id, 0x20 + i, 0, 0);
		snprintf(e->category, sizeof(e->category), "%s", solo ? "Solo Missions" : "Multiplayer");
		e->bundled = mod ? 0 : 1;
	}
}

void fillLobby(s32 humans)
{
	static const s32 kStates[] = { 3, 3, 3, 4, 1, 3, 2, 3 };
	g_W.players.clear();
	g_W.heads.clear();
	g_W.bodies.clear();
	for (s32 i = 0; i < humans; i++) {
		lobbyplayer_view v = {};
		v.active = 1;
		v.isLeader = i == 0;
		v.isLocal = i == 0;
		v.isReady = i % 2;
		v.team = (u8)(i % 4);
		v.state = kStates[i % 8];
		v.clientId = (u8)i;
		snprintf(v.name, sizeof(v.name), "Bench Player With Long Name %02d", i);
		g_W.players.push_back(v);
		g_W.heads.push_back(headId(i % kBodies));
		g_W.bodies.push_back(bodyId((i + 1) % kBodies));
	}
}

void fillRooms(s32 rooms)
{
	static const u8 kStates[] = { ROOM_STATE_LOBBY, ROOM_STATE_MATCH, ROOM_STATE_LOBBY, ROOM_STATE_PREPARING };
	memset(g_RoomCache, 0, sizeof(g_RoomCache));
	g_RoomCacheCount = rooms < ROOM_MAX ? rooms : ROOM_MAX;
	for (s32 i = 0; i < g_RoomCacheCount; i++) {
		room_cache_entry_t &e = g_RoomCache[i];
		e.id = (u8)(i + 1);
		e.state = kStates[i % 4];
		e.client_count = (u8)(2 + 2 * i);
		e.max_players = 8;
		snprintf(e.name, sizeof(e.name), "Bench Room %d", i + 1);
	}
	g_LocalRoomId = g_RoomCacheCount > 0 ? 1 : ROOM_NONE;
}

/* Bots through the configuration's own writer up to its simulant limit
 * (32 minus the configuration's humans); the slots above it are filled
 * with copies of written bots, as the 40-slot record holds them. */
void fillBots(s32 bots)
{
	s32 added = 0;
	for (; added < bots; added++) {
		char name[32];
		snprintf(name, sizeof(name), "Simulant %02d", added + 1);
		const s32 b = added % kBodies;
		if (matchConfigAddBot(added % 8, added % 5, bodyId(b).c_str(), headId(b).c_str(), name) < 0) {
			break;
		}
	}
	for (; added < bots && added > 0 && g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS; added++) {
		const s32 idx = g_MatchConfig.numSlots;
		g_MatchConfig.slots[idx] = g_MatchConfig.slots[1 + added % (idx - 1)];
		snprintf(g_MatchConfig.slots[idx].name, sizeof(g_MatchConfig.slots[idx].name), "Simulant %02d", added + 1);
		g_MatchConfig.numSlots++;
	}
}

s32 botCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < g_MatchConfig.numSlots; i++) {
		n += g_MatchConfig.slots[i].type == MATCHSLOT_BOT;
	}
	return n;
}

void roomFrame(void)
{
	qvguibench::frame([] { qvguiRoomScreenRender(1920, 1080); });
}

void lobbyFrame(void)
{
	qvguibench::frame([] { qvguiLobbyScreenRender(1920, 1080); });
}

/* The active window whose name holds `part` (a child's full name carries its parents'), or null. */
ImGuiWindow *activeWindow(const char *part)
{
	for (ImGuiWindow *w : ImGui::GetCurrentContext()->Windows) {
		if (w->WasActive && strstr(w->Name, part)) {
			return w;
		}
	}
	return nullptr;
}

/* Opens the arena list as a click on its combo would: the combo draws no
 * label an item query could find it by, so its popup is opened by the id
 * the combo gives it inside the tab's settings child. True once the list's
 * window is drawn. */
bool openArenaList(void)
{
	roomFrame();
	ImGuiWindow *settings = activeWindow("/##room_cs_settings_");
	if (!settings) {
		return false;
	}
	const ImGuiID combo = ImHashStr("##arena", 0, settings->ID);
	const ImGuiID popup = ImHashStr("##ComboPopup", 0, combo);
	qvguibench::frame([popup] {
		ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
		qvguiRoomScreenRender(1920, 1080);
	});
	roomFrame();
	roomFrame();
	return activeWindow("##Combo_") != nullptr;
}

/* A room session as its leader: the first frame resets the configuration, then the lobby and the bots come. */
void roomSetUp(s32 bots, s32 humans, s32 arenas)
{
	qvguiRoomScreenReset();
	menupoolReleaseAll();
	fillCatalog(arenas);
	fillLobby(humans);
	fillRooms(1);
	roomFrame();
	fillBots(bots);
	// Every portrait baked (two frames each) and the panel's rows settled.
	for (int i = 0; i < 2 * humans + 4; i++) {
		roomFrame();
	}
}

void roomTearDown(void)
{
	// The arena list a benchmark opened shuts with its session.
	if (!ImGui::GetCurrentContext()->OpenPopupStack.empty()) {
		ImGui::ClosePopupToLevel(0, false);
	}
	qvguiRoomScreenReset();
	menupoolReleaseAll();
}

double s_SmallRoomSeconds = 0.0;
double s_SmallRoomListSeconds = 0.0;
double s_EmptyLobbySeconds = 0.0;

// [SECTION] benchmarks

void BM_RoomSmall(benchmark::State &state)
{
	roomSetUp(0, 1, 1);
	s_SmallRoomSeconds = qvguibench::timed(state, roomFrame);
	framebudget::sharePeer(state, "GUI: room, 1 human, no bots, 1 arena", s_SmallRoomSeconds);
	roomTearDown();
}

void BM_RoomFull(benchmark::State &state)
{
	roomSetUp(39, 8, 100);
	state.counters["bots"] = botCount();
	if (const ImGuiWindow *list = activeWindow("/##room_players_list_")) {
		// The rows' height against the list's own: the list scrolls over all of them.
		state.counters["rows_px"] = list->ContentSize.y;
		state.counters["list_px"] = list->Size.y;
	}
	const double secs = qvguibench::timed(state, roomFrame);
	qvguibench::report(state, "GUI: room, 39 bots, 8 humans, 100 arenas (limit 5 %)", secs,
		"room of 1 human", s_SmallRoomSeconds);
	roomTearDown();
}

void BM_RoomSmallArenaListOpen(benchmark::State &state)
{
	roomSetUp(0, 1, 1);
	if (!openArenaList()) {
		state.SkipWithError("the arena list did not open");
		roomTearDown();
		return;
	}
	s_SmallRoomListSeconds = qvguibench::timed(state, roomFrame);
	framebudget::sharePeer(state, "GUI: room, arena list open, 1 arena", s_SmallRoomListSeconds);
	roomTearDown();
}

void BM_RoomFullArenaListOpen(benchmark::State &state)
{
	roomSetUp(39, 8, 100);
	if (!openArenaList()) {
		state.SkipWithError("the arena list did not open");
		roomTearDown();
		return;
	}
	const double secs = qvguibench::timed(state, roomFrame);
	qvguibench::report(state, "GUI: room, arena list open, 39 bots, 8 humans, 100 arenas (limit 5 %)", secs,
		"list of 1 arena", s_SmallRoomListSeconds);
	roomTearDown();
}

void lobbySetUp(s32 players, s32 rooms)
{
	menupoolReleaseAll();
	fillCatalog(0);
	fillLobby(players);
	fillRooms(rooms);
	g_LocalRoomId = ROOM_NONE;
}

void BM_LobbyEmpty(benchmark::State &state)
{
	lobbySetUp(0, 0);
	s_EmptyLobbySeconds = qvguibench::timed(state, lobbyFrame);
	framebudget::sharePeer(state, "GUI: lobby, no players, no rooms", s_EmptyLobbySeconds);
	menupoolReleaseAll();
}

void BM_LobbyFull(benchmark::State &state)
{
	lobbySetUp(32, 4);
	const double secs = qvguibench::timed(state, lobbyFrame);
	if (const ImGuiWindow *list = activeWindow("/##social_players_")) {
		state.counters["rows_px"] = list->ContentSize.y;
		state.counters["list_px"] = list->Size.y;
	}
	qvguibench::report(state, "GUI: lobby, 32 players, 4 rooms (limit 3 %)", secs, "empty lobby",
		s_EmptyLobbySeconds);
	menupoolReleaseAll();
}

} // namespace

// Each full screen runs after its small peer, whose time it is reported beside.
BENCHMARK(BM_RoomSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomSmallArenaListOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomFullArenaListOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyFull)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	g_NetDedicated = 0;
	return qvguibench::runAll(argc, argv);
}
