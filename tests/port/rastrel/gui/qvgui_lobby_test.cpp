// The lobby layer on the headless GUI: the dispatcher and its memory of the
// network mode, the dedicated server's and the listen host's windows, the
// server log, the sidebar, the distribution prompt and bars, the
// preparation status and the network kill feed (the network library's own
// ring). The bridge rows and the connect code are the test's through the
// linker's wrapping; the distribution service is a recording fake.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "framesvc.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_fixture.h"
#include "qvgui_lobby.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_style.h"

using lobbytest::Drawn;

// [SECTION] wrapped texts (shared with the spectator tests)

extern "C" {
// The GNU linker's wrap option sends outside calls of a symbol to its __wrap_ form and keeps the
// original reachable as __real_. The names are mangled C++ symbols, so they encode the parameter
// types: a changed signature in Dear ImGui changes the symbol, and these declarations, the
// wrappers below and the linker's list must change together.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
void __real__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(float fraction, const ImVec2 &size, const char *overlay);

void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// Window, colour and cursor position are read before the real call, because drawing the text
	// advances the cursor. The record therefore holds the place where the text starts.
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	lobbytest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text),
		ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	// A draw list does not tell which window it belongs to, so the window name stays empty and the
	// entry is marked foreground. drawnIn with a window name leaves such entries out; an empty
	// name includes them. The explicit first parameter stands for the member function's this
	// pointer.
	lobbytest::g_Drawn.push_back({ e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

void __wrap__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(float fraction, const ImVec2 &size, const char *overlay)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// A bar is recorded under its overlay text, with its fill in fraction and 0 for the colour. A
	// null overlay becomes an empty string, since std::string cannot be built from a null pointer.
	lobbytest::g_Drawn.push_back(
		{ overlay ? overlay : "", 0, ImGui::GetCursorScreenPos(), w ? w->Name : "", false, fraction });
	__real__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(fraction, size, overlay);
}
}

namespace {

// [SECTION] bridge rows and services of the test

struct Client {
	std::string name;
	// The cases below use 3 for a client that is not preparing, 5 for one whose components are
	// being checked or downloaded and 6 for one that is ready.
	s32 state;
	distrib_server_client_status_t queue;
};

struct Fake {
	s32 mode = 0;
	s32 inLobby = 0;
	s32 maxClients = 8;
	u32 port = 27100;
	// While this is empty the windows show a port line and no code. Text of whatever form brings
	// up the code line instead.
	std::string publicIp;
	std::vector<Client> clients;
	// The player count is this vector's size, so an entry with active 0 still counts although its
	// lookup fails.
	std::vector<lobbyplayer_view> players;
	s32 matchRunning = 0;
	s32 countdownResets = 0;
	std::vector<u32> encoded; // addresses given to the connect code
	// Holds the client index of each status query, which lets a case prove that a frame asked for
	// no queue figures at all.
	std::vector<s32> serverStatusAsked;
	distrib_client_status_t distrib = {};
	std::vector<s32> temporary; // netDistribClientSetTemporary calls
	// The room and lobby screens the layer hands over to, recorded: they draw nothing here.
	s32 roomRenders = 0, lobbyRenders = 0, roomResets = 0, solo = -1;
};
// The wrappers are plain C functions without a context argument, so they reach the test's data
// through this one global. SetUp and TearDown replace it whole, which also clears the recorded
// calls.
Fake g_F;

} // namespace

extern "C" {
// The screens only count their calls. Whatever lands in g_Drawn therefore comes from the lobby
// layer itself, and cases can compare a frame's texts exactly.
void __wrap_qvguiRoomScreenRender(s32, s32) { g_F.roomRenders++; }
void __wrap_qvguiLobbyScreenRender(s32, s32) { g_F.lobbyRenders++; }
void __wrap_qvguiRoomScreenReset(void) { g_F.roomResets++; }
void __wrap_qvguiRoomScreenSetSolo(s32 solo) { g_F.solo = solo; }
s32 __wrap_netGetMode(void) { return g_F.mode; }
s32 __wrap_netGetMaxClients(void) { return g_F.maxClients; }
u32 __wrap_netGetServerPort(void) { return g_F.port; }
// The pointer leads into the string held by g_F and holds until publicIp is next changed, so a
// case sets the address between frames and not during one.
const char *__wrap_netGetPublicIP(void) { return g_F.publicIp.c_str(); }
s32 __wrap_netLocalClientInLobby(void) { return g_F.inLobby; }
s32 __wrap_netLobbyGetClientCount(void) { return (s32)g_F.clients.size(); }
s32 __wrap_netLobbyGetClientState(s32 i)
{
	return i >= 0 && i < (s32)g_F.clients.size() ? g_F.clients[i].state : 0;
}
const char *__wrap_netLobbyGetClientName(s32 i)
{
	return i >= 0 && i < (s32)g_F.clients.size() ? g_F.clients[i].name.c_str() : "???";
}
s32 __wrap_lobbyGetPlayerCount(void) { return (s32)g_F.players.size(); }
s32 __wrap_lobbyGetPlayerInfo(s32 i, lobbyplayer_view *out)
{
	// An inactive slot answers 0 and leaves the output alone, even though lobbyGetPlayerCount
	// includes it. Callers must check the result for each index.
	if (i < 0 || i >= (s32)g_F.players.size() || !out || !g_F.players[i].active) {
		return 0;
	}
	*out = g_F.players[i];
	return 1;
}
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return g_F.matchRunning; }
void __wrap_qvguiCountdownReset(void) { g_F.countdownResets++; }
s32 __wrap_connectCodeEncode(u32 addr, char *buf, s32 size)
{
	// The address is recorded before the buffer is checked, so a refused call shows up in the list
	// as well. Success writes one fixed text for every address; the cases check the address here
	// and look for that text on screen.
	g_F.encoded.push_back(addr);
	if (!buf || size < 32) {
		return -1;
	}
	snprintf(buf, (size_t)size, "ab cd ef gh");
	return 0;
}

void __wrap_netDistribClientGetStatus(distrib_client_status_t *out)
{
	*out = g_F.distrib;
}
void __wrap_netDistribClientSetTemporary(s32 temporary)
{
	g_F.temporary.push_back(temporary);
}
void __wrap_netDistribServerGetClientStatus(s32 i, distrib_server_client_status_t *out)
{
	// Queries with an index out of range are recorded too, and get a zeroed status rather than
	// leaving the output unset.
	g_F.serverStatusAsked.push_back(i);
	*out = i >= 0 && i < (s32)g_F.clients.size() ? g_F.clients[i].queue : distrib_server_client_status_t{};
}
}

namespace {

constexpr s32 W = 640;
constexpr s32 H = 480;

// Builds an active player from a zeroed view. The name is cut to the size of the view's array and
// stays terminated.
lobbyplayer_view player(const char *name, s32 state, bool leader = false, bool local = false)
{
	lobbyplayer_view v = {};
	v.active = 1;
	v.isLeader = leader;
	v.isLocal = local;
	v.state = state;
	snprintf(v.name, sizeof(v.name), "%s", name);
	return v;
}

class Lobby : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		// The base fixture comes first, because the frames drawn below need a working GUI context.
		GuiTest::SetUp();
		g_F = Fake{};
		g_NetDedicated = 0;
		netDistribKillFeedReset();
		// The layer's memory of the mode starts from no network, as at start-up.
		render();
		// If the previous case left the layer remembering a network, the frames with mode 0 make
		// it notice the end of that session now. The reset this may trigger is wiped from the
		// counter afterwards, so each case counts from 0.
		render();
		g_F.countdownResets = 0;
	}
	void TearDown() override
	{
		// A frame with mode 0 lets the layer see the network end while the fake still answers its
		// calls. The room and solo flags live outside g_F, so they have to be cleared by their own
		// calls.
		g_F = Fake{};
		render();
		qvguiSetInRoom(0);
		qvguiSoloRoomClose();
		g_NetDedicated = 0;
		netDistribKillFeedReset();
		GuiTest::TearDown();
	}
	void render()
	{
		// W and H are constants at namespace scope, so the lambda needs no capture.
		lobbytest::renderFrame(W, H, [] { qvguiLobbyRender(W, H); });
	}
	/* Clicks the item labelled label in window, as a mouse would. */
	bool click(const char *window, const char *label)
	{
		// The rectangle comes from an earlier frame, so the window must have been rendered before
		// click is called. An unknown label returns false without sending events, which is why
		// callers wrap the call in ASSERT_TRUE.
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		// Move, press and release each get a frame of their own: a Dear ImGui button must be
		// hovered when the press arrives and by default reports the click on release. The third
		// frame is thus the one in which the button acts.
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
		return true;
	}
	static std::vector<std::string> texts(const std::string &window)
	{
		// Keeps drawing order and includes child windows. Text put straight on a draw list is
		// missing, as it carries no window name.
		std::vector<std::string> out;
		for (const Drawn &d : lobbytest::drawnIn(window)) {
			out.push_back(d.text);
		}
		return out;
	}
};

// [SECTION] dispatcher

TEST_F(Lobby, LeavingTheNetworkClearsTheRoomAndResetsTheCountdownOnce)
{
	// Mode 2 with inLobby set is a client waiting in the lobby; mode 1 is used below for the
	// hosting side.
	g_F.mode = 2;
	g_F.inLobby = 1;
	qvguiSetInRoom(1);
	render();
	EXPECT_EQ(1, qvguiIsInRoom());
	EXPECT_EQ(0, g_F.countdownResets) << "joining a network resets nothing";

	g_F.mode = 0;
	// Several idle frames in a row check that the reset hangs on the change from network to no
	// network. A layer that reset on each frame without a network would count 3 here.
	render();
	render();
	render();
	EXPECT_EQ(0, qvguiIsInRoom());
	EXPECT_EQ(1, g_F.countdownResets);

	// A second session and its end: once more.
	g_F.mode = 1;
	// The layer has to see one frame in mode 1, or the return to 0 would be no change and the
	// count would stay at 1.
	render();
	g_F.mode = 0;
	render();
	EXPECT_EQ(2, g_F.countdownResets);
}

TEST_F(Lobby, NoNetworkDrawsNothingAndMatchWithoutClientsDrawsNothing)
{
	render();
	EXPECT_TRUE(lobbytest::g_Drawn.empty());
	// inLobby is still 0 and the client list is empty. The feed gets an entry first, so an empty
	// frame proves that the missing clients suppress it and not a lack of kills.
	g_F.mode = 2; // a match runs: not in the lobby
	netDistribClientHandleKillFeed("a", "b", "gun", 0);
	render();
	EXPECT_TRUE(lobbytest::g_Drawn.empty()) << "no clients, no sidebar and no feed";
}

// [SECTION] server and host windows

struct AddressCase {
	const char *text;
	u32 addr;
};

TEST_F(Lobby, DedicatedServerShowsPortWithoutAddressAndCodeOfPackedAddress)
{
	g_NetDedicated = 1;
	g_F.mode = 1;
	g_F.clients = { { "Ann", 3, {} }, { "Bob", 3, {} }, { "Cy", 4, {} } };
	render();
	// The exact count matters as much as the texts: a further line in the window, such as a code
	// without an address, would fail here.
	const auto info = texts("##dedicated_server_info");
	ASSERT_EQ(3u, info.size());
	EXPECT_EQ("DEDICATED SERVER", info[0]);
	EXPECT_EQ("Port: 27100 (UPnP inactive)", info[1]);
	EXPECT_EQ("Players: 3 / 8", info[2]);
	EXPECT_TRUE(g_F.encoded.empty()) << "no address, no code";
	// find returns a pointer into g_Drawn, which the next frame clears, so the result is used at
	// once and not kept across render.
	EXPECT_EQ(qvguiRgbaToImU32(qvguiGetTextWarning(), -1), lobbytest::find("DEDICATED SERVER")->col);

	// Text that is not dotted IPv4 encodes address 0; the first number is the low byte.
	const AddressCase cases[] = {
		{ "1.2.3.4", 0x04030201u },
		{ "203.0.113.7\r\n", 0x077100CBu },
		{ "255.255.255.255", 0xFFFFFFFFu },
		{ "not an address", 0 },
		{ "1.2.3", 0 },
		{ "1.2.3.4.5", 0 },
		{ "256.1.1.1", 0 },
		{ "1..2.3", 0 },
		{ "0001.2.3.4", 0 },
		{ "::1", 0 },
		{ "<html>1.2.3.4</html>", 0 },
	};
	// In the second case 203 is 0xCB, 0 is 00, 113 is 0x71 and 7 is 07, giving 0x077100CB; the
	// trailing line end is tolerated. Extra or missing numbers, values above 255, empty parts, a
	// four-digit part and surrounding text all give 0.
	for (const AddressCase &c : cases) {
		SCOPED_TRACE(c.text);
		g_F.publicIp = c.text;
		g_F.encoded.clear();
		render();
		// One frame encodes exactly once, and it does so for unreadable text too, with address 0.
		// The list is emptied before each frame to make that visible.
		ASSERT_EQ(1u, g_F.encoded.size());
		EXPECT_EQ(c.addr, g_F.encoded[0]);
		EXPECT_EQ(c.addr, qvguiLobbyPackIPv4(c.text));
		const Drawn *code = lobbytest::find("ab cd ef gh");
		ASSERT_NE(code, nullptr);
		EXPECT_EQ("##dedicated_server_info", code->window);
		EXPECT_EQ(qvguiImU32TintSuccess(-1), code->col);
		EXPECT_FALSE(lobbytest::has("Port: 27100 (UPnP inactive)"));
	}
	// A null address is accepted and packs to 0, like text that cannot be read.
	EXPECT_EQ(0u, qvguiLobbyPackIPv4(nullptr));
	EXPECT_TRUE(lobbytest::hasWindow("##server_log"));
}

TEST_F(Lobby, CopyPutsTheCodeOnTheClipboardAndAFailingClipboardIsHarmless)
{
	g_NetDedicated = 1;
	g_F.mode = 1;
	g_F.publicIp = "10.0.0.1";
	// The clipboard hook is a plain function pointer, so its lambda cannot capture locals and
	// writes to these statics instead. Statics outlive a run of the test, hence the explicit
	// reset.
	static std::string s_Clip;
	static s32 s_Calls;
	s_Clip.clear();
	s_Calls = 0;
	ImGuiIO &io = ImGui::GetIO();
	auto *prevSet = io.SetClipboardTextFn;
	io.SetClipboardTextFn = [](void *, const char *text) {
		s_Calls++;
		s_Clip = text;
	};
	// This frame puts the Copy button's rectangle on record; without it click would find nothing
	// to aim at.
	render();
	ASSERT_TRUE(click("##dedicated_server_info", "Copy"));
	EXPECT_EQ("ab cd ef gh", s_Clip);

	// A clipboard that refuses (no back-end at all): the click does nothing else.
	io.SetClipboardTextFn = nullptr;
	// With no hook installed Dear ImGui drops the text. The call count stays at 1 from the first
	// click, and the window goes on showing the code.
	ASSERT_TRUE(click("##dedicated_server_info", "Copy"));
	EXPECT_EQ(1, s_Calls);
	EXPECT_TRUE(lobbytest::has("ab cd ef gh"));
	io.SetClipboardTextFn = prevSet;
}

TEST_F(Lobby, ListenHostShowsItsWindowThenTheLobbyLayers)
{
	g_F.mode = 1;
	g_F.inLobby = 1;
	g_F.clients = { { "Host", 3, {} }, { "Guest", 3, {} } };
	render();
	const auto info = texts("##listen_host_info");
	ASSERT_EQ(3u, info.size());
	EXPECT_EQ("HOSTING (THIS PC)", info[0]);
	// The three escaped bytes are the UTF-8 form of the ellipsis character, so the comparison does
	// not depend on the source file's encoding.
	EXPECT_EQ("Port 27100 (discovering WAN\xE2\x80\xA6)", info[1]);
	EXPECT_EQ("Players: 2 / 8", info[2]);
	EXPECT_FALSE(lobbytest::hasWindow("##server_log")) << "the log window is the dedicated server's";

	// Once an address is known, the code and its Copy button appear.
	g_F.publicIp = "192.168.1.20";
	render();
	EXPECT_TRUE(lobbytest::has("ab cd ef gh"));
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##listen_host_info", "Copy", &it));

	// A client in the lobby has no host window.
	g_F.mode = 2;
	render();
	EXPECT_FALSE(lobbytest::hasWindow("##listen_host_info"));
}

TEST_F(Lobby, ServerLogColoursByPrefixDrawsLinesUnformattedAndClipsTheRing)
{
	g_NetDedicated = 1;
	g_F.mode = 1;
	// The colour is chosen from the start of the formatted line and not from the log level: all
	// four lines are logged as LOG_NOTE.
	sysLogPrintf(LOG_NOTE, "ERROR: disk %s", "gone");
	sysLogPrintf(LOG_NOTE, "WARNING: slow");
	// The percent signs arrive as an argument, so the ring stores them literally. Were the window
	// to pass the stored line on as a format string, the text found below would differ or the draw
	// would read arguments that do not exist.
	sysLogPrintf(LOG_NOTE, "CHAT: hi %s", "%s%n%x");
	sysLogPrintf(LOG_NOTE, "plain line");
	for (s32 i = 0; i < 3; i++) {
		render(); // the child's scroll settles at the bottom
	}
	const auto lines = lobbytest::drawnIn("##server_log");
	// Reports a missing line as a failure but returns 0, so the remaining colours are still
	// checked. It searches a copy of the drawn texts, which later frames do not disturb.
	auto colourOf = [&](const char *text) -> ImU32 {
		for (const Drawn &d : lines) {
			if (d.text == text) {
				return d.col;
			}
		}
		ADD_FAILURE() << "not drawn: " << text;
		return 0;
	};
	EXPECT_EQ(qvguiImU32TintDanger(-1), colourOf("ERROR: disk gone"));
	EXPECT_EQ(qvguiRgbaToImU32(qvguiGetTextWarning(), -1), colourOf("WARNING: slow"));
	EXPECT_EQ(qvguiImU32TintSuccess(-1), colourOf("CHAT: hi %s%n%x"));
	EXPECT_EQ(ImGui::GetColorU32(ImVec4(0.7f, 0.7f, 0.8f, 0.9f)), colourOf("plain line"));

	// As many lines as the ring holds push out the four above, so the newest line sits at index
	// LOG_RING_SIZE - 1.
	for (s32 i = 0; i < LOG_RING_SIZE; i++) {
		sysLogPrintf(LOG_NOTE, "fill %d", i);
	}
	for (s32 i = 0; i < 3; i++) {
		render();
	}
	ASSERT_EQ(LOG_RING_SIZE, sysLogRingGetCount());
	const auto full = lobbytest::drawnIn("##server_log");
	EXPECT_LT(full.size(), 100u) << "only the lines in view are laid out";
	bool lastSeen = false;
	for (const Drawn &d : full) {
		lastSeen |= d.text == sysLogRingGetLine(LOG_RING_SIZE - 1);
	}
	EXPECT_TRUE(lastSeen) << "the view follows the newest line";
}

TEST_F(Lobby, SidebarColoursByRoleAndStateAndStepsAsideForTheMatch)
{
	// Mode 2 without inLobby is the state in which the sidebar is shown. It also needs a non-empty
	// client list, though the names come from the player views.
	g_F.mode = 2;
	g_F.clients = { { "A", 4, {} }, { "B", 4, {} } };
	g_F.players = { player("Leader", 4, true), player("Me", 3, false, true), player("Other", 1) };
	// The inactive player separates the two sources: the heading counts all four slots, while only
	// three names follow it. That makes four texts in total.
	g_F.players.push_back(player("Gone", 0));
	g_F.players.back().active = 0;
	render();
	const auto side = lobbytest::drawnIn("##ingame_players");
	ASSERT_EQ(4u, side.size());
	EXPECT_EQ("Connected: 4", side[0].text);
	EXPECT_EQ("Leader", side[1].text);
	EXPECT_EQ(qvguiRgbaToImU32(qvguiGetTextWarning(), -1), side[1].col);
	EXPECT_EQ("Me", side[2].text);
	EXPECT_EQ(qvguiImU32TintSuccess(-1), side[2].col);
	EXPECT_EQ("Other", side[3].text);
	EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_Text), side[3].col);
	// The name sits right of its dot: 6 a + 6 pixels in (a = 1 at 480 high).
	EXPECT_NEAR(side[1].pos.x - ImGui::FindWindowByName("##ingame_players")->DC.CursorStartPos.x, 12.0f, 0.5f);

	g_F.matchRunning = 1;
	render();
	EXPECT_FALSE(lobbytest::hasWindow("##ingame_players"));
}

// [SECTION] network kill feed

TEST_F(Lobby, KillFeedShowsTheNewestFiveOfSixUnformattedAndColoured)
{
	// A running match hides the sidebar but not the feed, so these texts belong to the feed alone.
	g_F.mode = 2;
	g_F.clients = { { "A", 4, {} } };
	g_F.matchRunning = 1;
	// Six entries for five visible rows: k1, the oldest, must be the one that disappears.
	netDistribClientHandleKillFeed("k1", "v1", "Falcon", 0);
	netDistribClientHandleKillFeed("k2", "v2", "Falcon", 0);
	// The last argument selects the look: 0 is white, 1 replaces the arrow with [HS] and turns the
	// line yellow, and 2 keeps the arrow but turns the line orange.
	netDistribClientHandleKillFeed("k3", "v3", "Falcon", 1);
	netDistribClientHandleKillFeed("k4", "v4", "Falcon", 2);
	netDistribClientHandleKillFeed("%s%n", "v5", "%x", 0);
	netDistribClientHandleKillFeed("k6", "v6", "Falcon", 0);
	render();
	const auto feed = lobbytest::drawnIn("##net_killfeed");
	// Rows run from newest to oldest, so feed[0] is k6 and feed[4] is k2.
	ASSERT_EQ(5u, feed.size());
	EXPECT_EQ("k6 > v6 (Falcon)", feed[0].text);
	EXPECT_EQ("%s%n > v5 (%x)", feed[1].text);
	EXPECT_EQ("k4 > v4 (Falcon)", feed[2].text);
	EXPECT_EQ("k3 [HS] v3 (Falcon)", feed[3].text);
	EXPECT_EQ("k2 > v2 (Falcon)", feed[4].text);
	EXPECT_EQ(IM_COL32(255, 255, 255, 255), feed[0].col);
	EXPECT_EQ(ImGui::GetColorU32(ImVec4(1.0f, 0.65f, 0.2f, 1.0f)), feed[2].col);
	EXPECT_EQ(ImGui::GetColorU32(ImVec4(1.0f, 0.95f, 0.3f, 1.0f)), feed[3].col);
	const ImGuiWindow *w = ImGui::FindWindowByName("##net_killfeed");
	ASSERT_NE(w, nullptr);
	// b = 480 / 720 = 0.667: width 186, 5 lines of 9 + 2 and margins of 4.
	EXPECT_FLOAT_EQ(186.0f, w->Size.x);
	// Height is 8 + 55 = 63 pixels. The left edge below is 640 - 5 - 186 = 449, which leaves a 5
	// pixel gap to the right border.
	EXPECT_FLOAT_EQ(2.0f * 4.0f + 5.0f * (9.0f + 2.0f), w->Size.y);
	EXPECT_FLOAT_EQ((float)W - 5.0f - 186.0f, w->Pos.x);
}

// [SECTION] distribution overlays

TEST_F(Lobby, ByteSizesFollowTheirUnits)
{
	const struct {
		u32 bytes;
		const char *text;
	} cases[] = {
		{ 0, "0 B" },
		{ 1023, "1023 B" },
		{ 1024, "1.0 KB" },
		{ 1048575, "1024.0 KB" },
		{ 1048576, "1.0 MB" },
		{ 0xFFFFFFFFu, "4096.0 MB" },
	};
	// The unit is picked from the whole byte count before rounding: 1048575 is one byte short of a
	// megabyte, so it stays in KB and rounds up to 1024.0. MB is the largest unit here, even for
	// the highest 32-bit value.
	for (const auto &c : cases) {
		char buf[32];
		qvguiLobbyFormatBytes(c.bytes, buf, sizeof(buf));
		EXPECT_STREQ(c.text, buf) << c.bytes;
	}
}

class Distrib : public Lobby {
protected:
	void SetUp() override
	{
		// The base set-up replaces g_F, so the values below have to come after it. State 3 keeps
		// the preparation status window out of these cases.
		Lobby::SetUp();
		g_F.mode = 2;
		g_F.inLobby = 1;
		g_F.clients = { { "Me", 3, {} } };
	}
};

TEST_F(Distrib, ReceivingBarCountsAndLabelsBothSizes)
{
	g_F.distrib.state = DISTRIB_CLIENT_RECEIVING;
	// The counter names the component in progress: 2 received out of 5 means the third is under
	// way, shown as [3/5].
	g_F.distrib.missing_count = 5;
	g_F.distrib.received_count = 2;
	// The doubled percent signs are halved by snprintf, so the stored id contains a literal %s%n
	// that the bar must draw as text.
	snprintf(g_F.distrib.current_id, sizeof(g_F.distrib.current_id), "mod:%%s%%n-pack");
	g_F.distrib.current_bytes_received = 1023;
	g_F.distrib.current_bytes_total = 1048576;
	render();
	const auto bar = texts("##distrib_recv");
	ASSERT_EQ(3u, bar.size());
	EXPECT_EQ("  Downloading: mod:%s%n-pack", bar[0]);
	EXPECT_EQ("[3/5]", bar[1]);
	EXPECT_EQ("1023 B / 1.0 MB", bar[2]);
	EXPECT_NEAR(1023.0 / 1048576.0, lobbytest::drawnIn("##distrib_recv")[2].fraction, 1e-6);

	// More received than announced fills the bar; an unknown total leaves it empty.
	g_F.distrib.current_bytes_received = 2048;
	// 2048 of 1024 would be a fill of 2, which is limited to 1. The label still reports the real
	// figures.
	g_F.distrib.current_bytes_total = 1024;
	render();
	EXPECT_FLOAT_EQ(1.0f, lobbytest::drawnIn("##distrib_recv")[2].fraction);
	EXPECT_EQ("2.0 KB / 1.0 KB", lobbytest::drawnIn("##distrib_recv")[2].text);
	// A total of 0 must not be divided by; the bar answers with an empty fill.
	g_F.distrib.current_bytes_total = 0;
	render();
	EXPECT_FLOAT_EQ(0.0f, lobbytest::drawnIn("##distrib_recv")[2].fraction);
}

TEST_F(Distrib, SkipMakesNoCallAndShowsTheComparingBarUntilTheStateLeaves)
{
	g_F.distrib.state = DISTRIB_CLIENT_COMPARING;
	g_F.distrib.missing_count = 1;
	render();
	EXPECT_TRUE(lobbytest::has("  This server requires 1 mod component not installed locally."));
	ASSERT_TRUE(click("##distrib_prompt", "Skip"));
	EXPECT_TRUE(g_F.temporary.empty());
	render();
	EXPECT_FALSE(lobbytest::hasWindow("##distrib_prompt"));
	EXPECT_EQ((std::vector<std::string>{ "  Comparing mod catalog with server..." }), texts("##distrib_diffing"));

	// Idle resets the answer: the next comparison asks again, in the plural for two.
	g_F.distrib.state = DISTRIB_CLIENT_IDLE;
	// Leaving the comparing state forgets the Skip. Without this frame the layer would see one
	// continuous comparison and go on showing the bar.
	render();
	EXPECT_TRUE(lobbytest::g_Drawn.empty());
	g_F.distrib.state = DISTRIB_CLIENT_COMPARING;
	g_F.distrib.missing_count = 2;
	render();
	EXPECT_TRUE(lobbytest::has("  This server requires 2 mod components not installed locally."));
}

TEST_F(Distrib, DownloadKeepsAndThisSessionKeepsTemporarily)
{
	const struct {
		const char *button;
		s32 temporary;
	} cases[] = { { "Download", 0 }, { "This Session", 1 } };
	// The frame in the done state at the top of each round clears the previous round's answer, so
	// the prompt appears again for the second button.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.button);
		g_F.temporary.clear();
		g_F.distrib.state = DISTRIB_CLIENT_DONE;
		render();
		g_F.distrib.state = DISTRIB_CLIENT_COMPARING;
		g_F.distrib.missing_count = 3;
		render();
		ASSERT_TRUE(click("##distrib_prompt", c.button));
		// Comparing the whole list proves a single call as well as its value: 0 keeps the download
		// and 1 limits it to the session.
		EXPECT_EQ((std::vector<s32>{ c.temporary }), g_F.temporary);
		render();
		EXPECT_FALSE(lobbytest::hasWindow("##distrib_prompt"));
	}
	// Nothing missing: straight to the comparing bar.
	g_F.distrib.state = DISTRIB_CLIENT_IDLE;
	render();
	g_F.distrib.state = DISTRIB_CLIENT_COMPARING;
	g_F.distrib.missing_count = 0;
	render();
	EXPECT_TRUE(lobbytest::hasWindow("##distrib_diffing"));
}

TEST_F(Distrib, FailureShowsTheDangerBar)
{
	g_F.distrib.state = DISTRIB_CLIENT_FAILED;
	render();
	const auto err = lobbytest::drawnIn("##distrib_err");
	ASSERT_EQ(1u, err.size());
	EXPECT_EQ("  Mod download failed. You may be missing required components.", err[0].text);
	EXPECT_EQ(qvguiImU32TintDanger(-1), err[0].col);
}

TEST_F(Distrib, PreparationStatusHasQueueFiguresOnlyOnTheHost)
{
	distrib_server_client_status_t queued = {};
	queued.queue_remaining = 3;
	queued.queue_total = 4;
	snprintf(queued.current_id, sizeof(queued.current_id), "base:skin");
	// Covers each label once. State 6 is ready; state 5 reads as a download when components remain
	// in its queue and as checking when none do; state 3 has no label, and an empty name falls
	// back to Player.
	g_F.clients = { { "Ann", 6, {} }, { "Bob", 5, queued }, { "Cy", 5, {} }, { "", 3, {} } };

	g_F.mode = 1; // the listen host
	render();
	EXPECT_EQ((std::vector<std::string>{ "  Player Status", "  [READY] Ann", "  [DL 3 left] Bob", "(base:skin)",
				  "  [CHECKING] Cy", "  Player" }),
		texts("##host_distrib"));
	const u32 warn = qvguiRgbaToImU32(qvguiGetTextWarning(), -1);
	// The expected colour is the warning colour with its alpha byte cleared and replaced by 200.
	EXPECT_EQ((warn & ~IM_COL32_A_MASK) | (200u << IM_COL32_A_SHIFT), lobbytest::find("  [CHECKING] Cy")->col);
	EXPECT_EQ(ImGui::GetColorU32(ImGuiCol_TextDisabled), lobbytest::find("(base:skin)")->col);

	g_F.mode = 2; // a client: no queue figures to ask for
	// The host's frame above has asked for statuses already, so the record is emptied before the
	// client's frame. Without figures Bob changes from a download to plain checking.
	g_F.serverStatusAsked.clear();
	render();
	EXPECT_TRUE(g_F.serverStatusAsked.empty());
	EXPECT_TRUE(lobbytest::has("  [CHECKING] Bob"));

	for (Client &c : g_F.clients) {
		c.state = 3;
	}
	render();
	EXPECT_FALSE(lobbytest::hasWindow("##host_distrib")) << "nobody preparing";
}

// [SECTION] room flags

TEST_F(Lobby, SoloRoomFlagsFollowOpenReturnAndClose)
{
	EXPECT_EQ(0, qvguiSoloRoomIsActive());
	// Returning raises the flag without resetting the room screen: roomResets is still 1 after the
	// later open, which accounts for that one.
	qvguiSoloRoomReturn();
	EXPECT_EQ(1, qvguiSoloRoomIsActive());
	EXPECT_EQ(1, g_F.solo);
	qvguiSoloRoomClose();
	EXPECT_EQ(0, qvguiSoloRoomIsActive());
	EXPECT_EQ(0, g_F.solo);
	render();
	EXPECT_EQ(0, g_F.roomRenders) << "no room without the network or the solo room";

	// Opening starts a fresh solo session of the room screen, which draws the local room in place of the hub.
	guitest::menuStageReset();
	// The root is noted after the menu stage has been reset, so a change seen below could only
	// come from opening the solo room.
	const s32 root = g_MenuData.root;
	qvguiSoloRoomOpen();
	EXPECT_EQ(1, qvguiSoloRoomIsActive());
	EXPECT_EQ(1, g_F.roomResets);
	EXPECT_EQ(1, g_F.solo);
	EXPECT_EQ(root, g_MenuData.root) << "no console hub is pushed";
	render();
	EXPECT_EQ(1, g_F.roomRenders);
	EXPECT_EQ(0, g_F.lobbyRenders);
	qvguiSoloRoomClose();
	render();
	EXPECT_EQ(1, g_F.roomRenders);
	guitest::menuStageClear();
}

} // namespace
