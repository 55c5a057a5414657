// The social lobby screen on the headless GUI: the players and rooms
// listings and their rules, Join and Create Room and what they send, the
// dedicated server's reduced screen, Disconnect with its confirmation and
// the server's connect code (four groups on the default port, six on any
// other, decoded back). The bridge rows, the sends and the menu actions are
// the test's through the linker's wrapping (gui_room.cmake); the room cache
// is the network library's own.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "connectcode.h"
#include "menupool.h"
#include "net.h"
#include "netmsg.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_fixture.h"
#include "qvgui_lobby.h"
#include "qvgui_lobby_texts.h"
#include "system.h"

namespace {

// Everything the wrapped functions answer with or write down lives here. Each test starts from
// these defaults: mode 2, in which the screen shows no connect code, eight places and the default
// port.
struct Fake {
	s32 mode = 2;
	s32 maxClients = 8;
	u32 port = 27100;
	std::string publicIp;
	std::vector<lobbyplayer_view> players;
	s32 numBodies = 0;
	// Levels, not edges: once set, every frame rendered sees the action pressed until the test
	// clears it.
	bool accept = false, cancel = false;
	// One entry for each netSend that carried a buffer, in order of sending; byte 0 is the
	// message's id.
	std::vector<std::vector<u8>> sent;
	s32 disconnects = 0;
};
// Global because the wrapped functions have fixed signatures and no argument through which a test
// could hand them its state.
Fake g_F;

} // namespace

extern "C" {
// The linker wraps symbols, not C++ names, so both functions are spelled with their mangled names
// inside extern "C". The name encodes the parameter types, so a changed signature in ImGui needs a
// new name here and in the wrapping. For the AddText member the object is passed as an explicit
// first argument.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);

// Records the text with its colour, place and window, then draws it for real so that the layout
// goes on as usual. The cursor has to be read before the real call, which moves it.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	lobbytest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text),
		ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

// Text drawn straight to a draw list has no window name here, so texts() leaves it out, while
// code() looks at it too.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	lobbytest::g_Drawn.push_back({ e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

s32 __wrap_netGetMode(void) { return g_F.mode; }
s32 __wrap_netGetMaxClients(void) { return g_F.maxClients; }
u32 __wrap_netGetServerPort(void) { return g_F.port; }
const char *__wrap_netGetPublicIP(void) { return g_F.publicIp.c_str(); }
// Does nothing, so the player list stays exactly as the test set it.
void __wrap_lobbyUpdate(void) {}
s32 __wrap_lobbyGetPlayerCount(void) { return (s32)g_F.players.size(); }
// An inactive player still counts in lobbyGetPlayerCount but is refused here with 0 and out
// untouched, so a test can put a gap in the list.
s32 __wrap_lobbyGetPlayerInfo(s32 i, lobbyplayer_view *out)
{
	if (i < 0 || i >= (s32)g_F.players.size() || !out || !g_F.players[i].active) {
		return 0;
	}
	*out = g_F.players[i];
	return 1;
}
const char *__wrap_lobbyGetPlayerBodyId(s32 i)
{
	(void)i;
	return "";
}
// With the default 0 no body is a multiplayer body; raised to 3, body 0 gets its name and the
// others an empty one.
s32 __wrap_mpGetNumBodies(void) { return g_F.numBodies; }
const char *__wrap_mpGetBodyName(s32 n) { return n == 0 ? "Operative" : ""; }
s32 __wrap_qvguiMenuAcceptPressed(void) { return g_F.accept; }
s32 __wrap_qvguiMenuCancelPressed(void) { return g_F.cancel; }
// Checks that every send is reliable and on channel 0, then copies the bytes written so far (up to
// wp) before the buffer is started over. A null buffer records nothing.
u32 __wrap_netSend(netclient *dst, netbuf *buf, s32 reliable, s32 chan)
{
	(void)dst;
	EXPECT_EQ(1, reliable);
	EXPECT_EQ(0, chan);
	if (buf) {
		g_F.sent.emplace_back(buf->data, buf->data + buf->wp);
		netbufStartWrite(buf);
	}
	return 0;
}
// Only counts; mode and players stay as they are, so the screen can be rendered on afterwards.
s32 __wrap_netDisconnect(void)
{
	g_F.disconnects++;
	return 0;
}
}

namespace {

constexpr s32 W = 1280;
constexpr s32 H = 960;

lobbyplayer_view player(const char *name, s32 state, bool local = false)
{
	lobbyplayer_view v = {};
	v.active = 1;
	v.isLocal = local;
	v.state = state;
	snprintf(v.name, sizeof(v.name), "%s", name);
	return v;
}

class LobbyScreen : public guitest::GuiTest {
protected:
	// The faked state, the dedicated flag and the room messages are all global, so they are reset
	// on both sides of a test to keep one from leaking into the next.
	void SetUp() override
	{
		GuiTest::SetUp();
		g_F = Fake{};
		g_NetDedicated = 0;
		netRoomMessagesReset();
	}
	void TearDown() override
	{
		// The screen claims its menu type in the pool when it opens; the claim must not outlive
		// the test.
		menupoolReleaseAll();
		netRoomMessagesReset();
		g_NetDedicated = 0;
		g_F = Fake{};
		GuiTest::TearDown();
	}
	void render()
	{
		lobbytest::renderFrame(W, H, [] { qvguiLobbyScreenRender(W, H); });
	}
	// Looks among the recorded items, such as buttons; lobbytest::has looks for drawn text
	// instead.
	bool has(const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind("##social_lobby", label, &it) != 0;
	}
	// Needs a frame rendered beforehand, since the rectangle comes from its records. Move, press
	// and release each get a frame of their own, because an ImGui button acts on release over the
	// item it was pressed on. True means only that the item was found.
	bool click(const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind("##social_lobby", label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
		return true;
	}
	static std::vector<std::string> texts(const char *child)
	{
		std::vector<std::string> out;
		for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
			// A substring is enough: ImGui builds a child window's full name from its parent's
			// name, the given name and an id.
			if (d.window.find(child) != std::string::npos) {
				out.push_back(d.text);
			}
		}
		return out;
	}
	static void room(s32 i, u8 id, u8 state, u8 clients, const char *name)
	{
		g_RoomCache[i] = {};
		g_RoomCache[i].id = id;
		g_RoomCache[i].state = state;
		g_RoomCache[i].client_count = clients;
		g_RoomCache[i].max_players = 8;
		snprintf(g_RoomCache[i].name, sizeof(g_RoomCache[i].name), "%s", name);
		// The count only grows: writing room 0 again after room 2 leaves it at 3. A test that
		// wants fewer rooms sets g_RoomCacheCount itself.
		g_RoomCacheCount = i + 1 > g_RoomCacheCount ? i + 1 : g_RoomCacheCount;
	}
	/* The one Join button stands on the row of the room named name. */
	bool joinOnRowOf(const char *name)
	{
		QvguiRecItem it;
		const lobbytest::Drawn *d = lobbytest::find(name);
		if (!d || !qvguiItemRecFind("##social_lobby", "Join", &it)) {
			return false;
		}
		// The text's top must lie within the button's height, with one pixel of slack above: for a
		// button from 100 to 120, 99 passes and 120 does not.
		return d->pos.y >= it.y0 - 1.0f && d->pos.y < it.y1;
	}
	std::string code(void)
	{
		for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
			// rfind from position 0 tests for a prefix only; the prefix is six characters long,
			// hence substr(6).
			if (d.text.rfind("Code: ", 0) == 0) {
				return d.text.substr(6);
			}
		}
		return "";
	}
};

TEST_F(LobbyScreen, OpenLogsOnceAndClaimsTheMenuPool)
{
	// Taken before the first frame, so only later log lines count; three frames show that opening
	// is not logged again on each.
	const u32 since = sysLogEntryGetSequence();
	render();
	render();
	render();
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: social lobby OPEN", since));
	EXPECT_EQ(1, menupoolIsActive(MENU_TYPE_SOCIAL_LOBBY));
	EXPECT_TRUE(lobbytest::has("Social Lobby"));
	EXPECT_TRUE(lobbytest::has("  Players: 0 / 8"));
}

TEST_F(LobbyScreen, PlayersShowTheLocalMarkBodyAndState)
{
	render();
	EXPECT_EQ((std::vector<std::string>{ "Connected Players", "Waiting for players..." }), texts("##social_players"));

	// States 3, 1 and 4 each give a line of their own under the name; state 0 gives none.
	g_F.players = { player("Ann", 3, true), player("Bob", 1), player("Cy", 4), player("Dee", 0) };
	g_F.players.push_back(player("Gone", 3));
	g_F.players.back().active = 0; // a left player is skipped
	render();
	EXPECT_EQ((std::vector<std::string>{ "Connected Players", "Ann (you)", "  In Lobby", "Bob", "  connecting...",
				  "Cy", "  In Match", "Dee" }),
		texts("##social_players"));
	EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImVec4(0.5f, 1.0f, 0.5f, 1.0f)), lobbytest::find("Ann (you)")->col);

	g_F.numBodies = 3; // the body's name once the body number is a multiplayer body
	render();
	EXPECT_TRUE(lobbytest::has(" [Operative]"));
}

TEST_F(LobbyScreen, RoomListingHidesOnlyTheEmptyLoungeAndOffersJoinInTheLobbyState)
{
	room(0, 0, ROOM_STATE_LOBBY, 0, "Lounge");
	room(1, 1, ROOM_STATE_MATCH, 2, "Busy");
	// An empty name is listed as "Unnamed Room", and a single client takes the singular "1
	// player".
	room(2, 2, ROOM_STATE_LOBBY, 1, "");
	render();
	EXPECT_EQ((std::vector<std::string>{ "Active Rooms", "Busy", "[Match]", "  2 players", "Unnamed Room", "[Lobby]",
				  "  1 player" }),
		texts("##social_rooms"));
	// One Join, on the row of the room in the lobby state (a room in a match takes no one).
	EXPECT_TRUE(joinOnRowOf("Unnamed Room"));
	EXPECT_FALSE(joinOnRowOf("Busy"));
	EXPECT_TRUE(has("+ Create Room"));

	// A lounge with a client in it is listed.
	room(0, 0, ROOM_STATE_LOBBY, 1, "Lounge");
	render();
	EXPECT_TRUE(lobbytest::has("Lounge"));
	EXPECT_TRUE(joinOnRowOf("Lounge"));
}

TEST_F(LobbyScreen, DedicatedServerOffersOnlyDisconnect)
{
	g_F.mode = 1;
	g_NetDedicated = 1;
	render();
	EXPECT_TRUE(lobbytest::has("No active rooms."));
	EXPECT_FALSE(lobbytest::has("Create a room to get started."));
	room(0, 2, ROOM_STATE_LOBBY, 1, "Open");
	render();
	EXPECT_TRUE(lobbytest::has("Open"));
	EXPECT_FALSE(has("Join"));
	EXPECT_FALSE(has("+ Create Room"));
	EXPECT_TRUE(has("Disconnect"));

	// The mode is still 1 here, so the hint to create a room depends on the dedicated flag and not
	// on the mode.
	g_NetDedicated = 0;
	g_RoomCacheCount = 0;
	render();
	EXPECT_TRUE(lobbytest::has("No active rooms."));
	EXPECT_TRUE(lobbytest::has("Create a room to get started."));
}

TEST_F(LobbyScreen, JoinAndCreateSendTheirRequestsToTheServer)
{
	room(0, 3, ROOM_STATE_LOBBY, 1, "Night Shift");
	render();
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("Join"));
	EXPECT_EQ(1, guitest::logCount("LOBBY: sending CLC_ROOM_JOIN for room 3", since));
	// An assertion that stops the test, as the lines below index into the list.
	ASSERT_EQ(1u, g_F.sent.size());
	ASSERT_GE(g_F.sent[0].size(), 2u);
	EXPECT_EQ(CLC_ROOM_JOIN, g_F.sent[0][0]);
	EXPECT_EQ(3, g_F.sent[0][1]);

	ASSERT_TRUE(click("+ Create Room"));
	EXPECT_EQ(1, guitest::logCount("LOBBY: sending CLC_ROOM_CREATE to server", since));
	ASSERT_EQ(2u, g_F.sent.size());
	EXPECT_EQ(CLC_ROOM_CREATE, g_F.sent[1][0]);
}

TEST_F(LobbyScreen, DisconnectAsksFirstAndGoesOnlyWhenConfirmed)
{
	render();
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("Disconnect"));
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: social lobby DISCONNECT confirm OPEN via button/ESC", since));
	ASSERT_TRUE(lobbytest::has("Disconnect from the server and return to the main menu?"));

	// Cancel answers it once the guard's frames are past; nothing goes.
	render();
	render();
	render();
	g_F.cancel = true;
	render();
	g_F.cancel = false;
	render();
	EXPECT_FALSE(lobbytest::has("Disconnect from the server and return to the main menu?"));
	EXPECT_EQ(0, g_F.disconnects);

	// The cancel action opens it as well; accept on frames 1 and 2 does nothing, on frame 3 confirms.
	g_F.cancel = true;
	// This frame opens the dialog; the guard's count starts with the next one.
	render();
	g_F.cancel = false;
	// Two, because since was taken before the first opening.
	EXPECT_EQ(2, guitest::logCount("DISCONNECT confirm OPEN", since));
	g_F.accept = true;
	render();
	render();
	EXPECT_EQ(0, g_F.disconnects);
	render();
	g_F.accept = false;
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: social lobby DISCONNECT confirmed", since));
	EXPECT_EQ(1, g_F.disconnects);
}

// A configured port, the port its code must decode to and the number of groups. The count is
// checked through the four-group decoder: it must take the code when groups is 4 and refuse it
// otherwise.
struct CodeCase {
	u32 port;
	u16 decodedPort;
	s32 groups;
};

TEST_F(LobbyScreen, ServerCodeHasFourGroupsOnTheDefaultPortAndSixOnAnother)
{
	g_F.mode = 1;
	// Bad addresses leave it empty (asked again every frame).
	g_F.port = 27111;
	// In turn: nothing, an octet above 255, the all-zero address, three octets only and a trailing
	// character.
	for (const char *bad : { "", "256.1.2.3", "0.0.0.0", "10.0.0", "10.0.0.1x" }) {
		SCOPED_TRACE(bad);
		g_F.publicIp = bad;
		render();
		EXPECT_EQ("", code());
	}
	const CodeCase cases[] = {
		{ 27100, 27100, 4 },
		{ 27200, 27200, 6 },
		{ 0, 27100, 4 }, // no port configured: the default
	};
	g_F.publicIp = "198.51.100.23";
	for (const CodeCase &c : cases) {
		SCOPED_TRACE(c.port);
		g_F.port = c.port;
		// Taken anew for each case: neighbouring cases give different codes, and each new code
		// must be logged once over the two frames.
		const u32 since = sysLogEntryGetSequence();
		render();
		render();
		const std::string text = code();
		ASSERT_FALSE(text.empty());
		EXPECT_EQ(1, guitest::logCount(("LOBBY: connect code: " + text).c_str(), since)) << "logged once";
		u32 addr = 0;
		u16 port = 0;
		ASSERT_EQ(0, connectCodeDecodeWithPort(text.c_str(), &addr, &port));
		// The first octet is the lowest byte: 198 (0xC6), 51 (0x33), 100 (0x64) and 23 (0x17) make
		// 0x176433C6.
		EXPECT_EQ(198u | 51u << 8 | 100u << 16 | 23u << 24, addr);
		EXPECT_EQ(c.decodedPort, port);
		// The four-group decoder takes exactly the default port's codes.
		EXPECT_EQ(c.groups == 4, connectCodeDecode(text.c_str(), &addr) == 0) << text;
	}
	EXPECT_TRUE(has("Copy"));

	// A client shows none.
	g_F.mode = 2;
	render();
	EXPECT_EQ("", code());
}

} // namespace
