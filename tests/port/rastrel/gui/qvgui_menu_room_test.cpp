// The room screen's frame on the headless GUI: the session start, the
// leader rule, the leave confirmation and its frame guard, the cancel
// action's gates, Start Match per tab (solo and network, the simulant cap,
// the automatic start), the settings push and the listen host's connect
// code. The panels of the tabs are the test's recorders (their files are
// tested on their own); the menu actions, the network bridge and the start
// requests are the test's through the linker's wrapping (gui_room.cmake).
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "connectcode.h"
#include "matchconfig.h"
#include "menupool.h"
#include "net.h"
#include "netmsg.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_fixture.h"
#include "qvgui_lobby.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_menu_room_internal.h"
#include "system.h"

namespace {

// The wrappers below read their answers from this struct and write what the room screen asked for
// back into it, so a test steers and inspects the screen through g_F alone. SetUp and TearDown
// replace it with a fresh one. Within a test render() clears only the panels; the other records
// pile up until the test clears them.
struct Fake {
	// Menu actions, each pressed for the frames it is set.
	bool accept = false, cancel = false, tabPrev = false, tabNext = false, skipUp = false, skipDown = false;
	// One-shot: the wrapper that hands it out sets it back to 0, so one request can fire one
	// start. The other answers stay set until a test changes them.
	s32 autoStart = 0;
	s32 hotswap = 0;
	s32 countdown = 0;
	// The tests use 1 for a listen host and 2 for a client; the solo room runs with the default 0.
	s32 mode = 0;
	s32 leader = 0;
	s32 humans = 1;
	std::string publicIp;
	// The selected arena of the combat simulator tab.
	bool haveArena = true;
	std::string arenaId = "base:arena_fixture";
	std::string arenaName = "Fixture Arena";
	u8 arenaStagenum = 0x1f;
	// Campaign and counter-operative choices.
	u8 coopStagenum = 0x09, antiStagenum = 0x0b, antiClient = 255;
	s32 coopDifficulty = 1, antiDifficulty = 2;
	// Set to null, it plays a catalog that has no stage for the number, which the campaign start
	// must survive.
	const char *stageIdOfStagenum = "base:stage_fixture";
	// Recorded.
	std::vector<std::string> panels; // "cs:1", "players:0", ...
	s32 matchStarts = 0;
	s32 matchStartRc = 0;
	// Holds both kinds of start request; withSims tells which call made it. The wrappers fill it
	// by position, so a field added or moved here must be added or moved in both push_back lists
	// too.
	struct Start {
		u8 gamemode;
		std::string stage;
		u8 difficulty, anti, numSims, simType, timelimit;
		u32 options;
		u8 scenario, scorelimit;
		u16 teamscorelimit;
		u8 weaponSet;
		bool withSims;
	};
	std::vector<Start> starts;
	s32 settingsSent = 0;
	s32 hostLeaves = 0;
	// First byte of each message that reached netSend with something written in it; tests compare
	// it with the message ids.
	std::vector<u8> sentIds;
	// Lobby players' characters and the preview renderer.
	std::vector<std::pair<std::string, std::string>> chars; // head, body per lobby player
	bool botSettings = false, humanHovered = false, previewReady = false;
	// Counts up with each bake: the first portrait gets texture 100, the next 101, so a test can
	// tell which bake it holds and which one was freed.
	u32 nextTex = 100;
	std::vector<std::string> previewRequests; // "head/body"
	std::vector<u32> freed;
};
Fake g_F;

} // namespace

// [SECTION] wrapped texts

extern "C" {
// The linker's wrapping points calls of X to __wrap_X and leaves the original reachable as
// __real_X. The names are already the mangled C++ ones, so the declarations must stay inside
// extern "C" or the compiler would mangle them again.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);

// Records the text, its colour, its place and its window, then draws it. The cursor position has
// to be read before the real call, because drawing the text moves the cursor on.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	lobbytest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text),
		ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

// Stands in for a member function, so the object arrives as the ordinary first parameter dl. A
// draw list does not tell its window here: the name is left empty, and the flag that is false for
// window texts is true.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	lobbytest::g_Drawn.push_back({ e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

// [SECTION] menu actions, bridge and requests

s32 __wrap_qvguiMenuAcceptPressed(void) { return g_F.accept; }
s32 __wrap_qvguiMenuCancelPressed(void) { return g_F.cancel; }
s32 __wrap_qvguiMenuTabPrevPressed(void) { return g_F.tabPrev; }
s32 __wrap_qvguiMenuTabNextPressed(void) { return g_F.tabNext; }
s32 __wrap_qvguiMenuSkipUpPressed(void) { return g_F.skipUp; }
s32 __wrap_qvguiMenuSkipDownPressed(void) { return g_F.skipDown; }
// Reads and clears in one step. Without the clearing, each later frame would see the request again
// and start another match.
s32 __wrap_bootConsumeDebugAutoStartMatch(void)
{
	const s32 v = g_F.autoStart;
	g_F.autoStart = 0;
	return v;
}
s32 __wrap_qvguiHotswapWasActive(void) { return g_F.hotswap; }
s32 __wrap_qvguiCountdownIsActive(void) { return g_F.countdown; }
s32 __wrap_netGetMode(void) { return g_F.mode; }
s32 __wrap_lobbyIsLocalLeader(void) { return g_F.leader; }
s32 __wrap_lobbyGetPlayerCount(void) { return g_F.humans; }
void __wrap_lobbyUpdate(void) {}
const char *__wrap_netGetPublicIP(void) { return g_F.publicIp.c_str(); }
s32 __wrap_matchStart(void)
{
	g_F.matchStarts++;
	return g_F.matchStartRc;
}
s32 __wrap_netLobbyRequestStartWithSims(u8 gamemode, const char *stageId, u8 difficulty, u8 anti, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSet)
{
	// A null stage becomes an empty string, since building a std::string from a null pointer is
	// undefined. The 0 returned below lets the request count as sent.
	g_F.starts.push_back({ gamemode, stageId ? stageId : "", difficulty, anti, numSims, simType, timelimit, options,
		scenario, scorelimit, teamscorelimit, weaponSet, true });
	return 0;
}
s32 __wrap_netLobbyRequestStart(u8 gamemode, const char *stageId, u8 difficulty)
{
	// The plain request carries neither counter-operative, simulants nor limits, so those fields
	// are recorded as 0. A record with a nonzero anti can therefore only come from the request
	// with simulants.
	g_F.starts.push_back({ gamemode, stageId ? stageId : "", difficulty, 0, 0, 0, 0, 0, 0, 0, 0, 0, false });
	return 0;
}
const char *__wrap_catalogStageIdByStagenum(s32 stagenum)
{
	(void)stagenum;
	return g_F.stageIdOfStagenum;
}
void __wrap_netSendRoomSettingsUpdate(void) { g_F.settingsSent++; }
void __wrap_netListenHostRoomLeave(void) { g_F.hostLeaves++; }
u32 __wrap_netSend(netclient *dst, netbuf *buf, s32 reliable, s32 chan)
{
	(void)dst;
	(void)reliable;
	(void)chan;
	// An empty buffer leaves no record, because its first byte would not be the id of any message.
	// The byte is taken before the buffer is set up for writing again.
	if (buf && buf->wp > 0) {
		g_F.sentIds.push_back(buf->data[0]);
	}
	netbufStartWrite(buf);
	return 0;
}

const char *__wrap_lobbyGetPlayerHeadId(s32 i)
{
	// An index outside the list gives an empty string and not null. The pointer belongs to
	// g_F.chars and holds only until the test changes that entry.
	return i >= 0 && i < (s32)g_F.chars.size() ? g_F.chars[i].first.c_str() : "";
}
const char *__wrap_lobbyGetPlayerBodyId(s32 i)
{
	return i >= 0 && i < (s32)g_F.chars.size() ? g_F.chars[i].second.c_str() : "";
}
void __wrap_qvguiCharPreviewRequest(const char *head, const char *body)
{
	// A new request makes the preview unready, so the portrait code has to wait until the test
	// sets previewReady, as it would for a real render that takes some frames.
	g_F.previewRequests.push_back(std::string(head) + "/" + body);
	g_F.previewReady = false;
}
s32 __wrap_qvguiCharPreviewIsReady(void) { return g_F.previewReady; }
u32 __wrap_qvguiCharPreviewBakeToTexture(void) { return g_F.nextTex++; }
void __wrap_qvguiCharPreviewFreeTexture(u32 tex) { g_F.freed.push_back(tex); }
bool __wrap__Z24roomBotSettingsRequestedv(void) { return g_F.botSettings; }
bool __wrap__Z19roomHumanRowHoveredv(void) { return g_F.humanHovered; }

// [SECTION] the other room files: recorders and fixed answers

void __wrap__Z18renderCombatSimTabffb(f32, f32, bool leader) { g_F.panels.push_back(leader ? "cs:1" : "cs:0"); }
// The end of the mangled name spells the parameter types: ffb is two floats and a bool. If the
// real function's signature changes, its symbol changes too and this wrapper no longer catches the
// calls, so both must be changed together.
void __wrap__Z17renderCampaignTabffb(f32, f32, bool leader)
{
	g_F.panels.push_back(leader ? "campaign:1" : "campaign:0");
}
void __wrap__Z18renderCounterOpTabffb(f32, f32, bool leader)
{
	g_F.panels.push_back(leader ? "counterop:1" : "counterop:0");
}
void __wrap__Z20renderLevelEditorTabff(f32, f32) { g_F.panels.push_back("le"); }
void __wrap__Z28renderLevelEditorObjectPanelff(f32, f32) { g_F.panels.push_back("le_objects"); }
void __wrap__Z17renderPlayerPanelffb(f32, f32, bool leader)
{
	g_F.panels.push_back(leader ? "players:1" : "players:0");
}
void __wrap__Z23roomPlayersRenderModalsb(bool) {}
void __wrap__Z18roomCsRenderModalsb(bool) {}
// With an arena, the two strings point into g_F and stay valid while the test leaves them alone.
// Without one, it returns false and the outputs are not written.
bool __wrap__Z19roomCsSelectedArenaPPKcS1_Ph(const char **id, const char **name, u8 *stagenum)
{
	if (!g_F.haveArena) {
		return false;
	}
	*id = g_F.arenaId.c_str();
	*name = g_F.arenaName.c_str();
	*stagenum = g_F.arenaStagenum;
	return true;
}
u8 __wrap__Z16roomCoopStagenumv(void) { return g_F.coopStagenum; }
u8 __wrap__Z16roomAntiStagenumv(void) { return g_F.antiStagenum; }
u8 __wrap__Z16roomAntiClientIdv(void) { return g_F.antiClient; }
s32 __wrap__Z18roomCoopDifficultyv(void) { return g_F.coopDifficulty; }
s32 __wrap__Z18roomAntiDifficultyv(void) { return g_F.antiDifficulty; }
}

namespace {

constexpr s32 W = 1280;
constexpr s32 H = 960;

// Drives the whole room screen frame by frame with the tab panels, menu actions and network calls
// replaced. What a test can check afterwards is the last frame's texts and items, the log lines
// since a noted sequence number, and the records in g_F.
class RoomScreen : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		g_F = Fake{};
		g_NetDedicated = 0;
		// The local room, the room cache and the dedicated flag are globals that outlive a test,
		// so each test starts from no room and an empty cache.
		g_LocalRoomId = ROOM_NONE;
		g_RoomCacheCount = 0;
		memset(g_RoomCache, 0, sizeof(g_RoomCache));
	}
	void TearDown() override
	{
		// The room is closed, the screen reset and the menu pool released while the GUI still
		// exists; the base class goes last. A solo room or menu claim left behind would reach the
		// next test.
		qvguiSoloRoomClose();
		qvguiRoomScreenReset();
		menupoolReleaseAll();
		g_NetDedicated = 0;
		g_F = Fake{};
		GuiTest::TearDown();
	}
	void render()
	{
		// Cleared before each frame, so the list holds the panels of the last frame only and can
		// be compared as a whole, order included.
		g_F.panels.clear();
		lobbytest::renderFrame(W, H, [] { qvguiRoomScreenRender(W, H); });
	}
	void openSolo()
	{
		// One frame has been drawn on return, so the reset of the configuration on the first frame
		// is already over and values a test sets afterwards are kept.
		qvguiSoloRoomOpen();
		render();
	}
	void openNetwork(s32 mode, bool leader)
	{
		// The reset drops what an earlier case left on the screen, such as an open confirmation.
		// Mode and leader are set before the frame, so that frame already sees them.
		qvguiRoomScreenReset();
		g_F.mode = mode;
		g_F.leader = leader ? 1 : 0;
		render();
	}
	bool has(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	/* Moves the mouse onto the item (as drawn last frame), presses and releases it over two frames. */
	bool click(const char *window, const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		// Aims at the middle of the item: x0 = 100 and x1 = 300 give 200. Move, press and release
		// each get a frame of their own, since a button must be hovered before it is pressed and
		// fires on the release. The click's effect has thus happened by the time this returns.
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
		return true;
	}
	static bool confirmShown(void)
	{
		return lobbytest::has("Return to the main menu? Any unsaved match setup will be lost.") ||
			lobbytest::has("Leave this room and return to the lobby?");
	}
	void pressFor(bool Fake::*action, s32 frames = 1)
	{
		// The wrapper reports the action in each frame while the field is set, so two frames mean
		// two presses in a row. No frame follows the release: the texts and panels seen after the
		// call are those of the last pressed frame, and tests that need the result draw one more.
		g_F.*action = true;
		for (s32 i = 0; i < frames; i++) {
			render();
		}
		g_F.*action = false;
	}
	/* Bots in slots 1..n with difficulty diff each (slot 0 is the local player). */
	static void setBots(s32 n, u8 diff)
	{
		// Slots beyond n keep what an earlier call put there; numSlots alone takes them out of the
		// match. With n = 39 it becomes 40, with n = 0 it is 1, the local player.
		for (s32 i = 1; i <= n; i++) {
			g_MatchConfig.slots[i].type = MATCHSLOT_BOT;
			g_MatchConfig.slots[i].botDifficulty = diff;
		}
		g_MatchConfig.numSlots = (u8)(n + 1);
	}
};

// [SECTION] session and leader

TEST_F(RoomScreen, SoloOpenLogsOnceResetsTheConfigurationOnceAndClaimsTheMenuPool)
{
	// Noted before the room opens, so the later count covers only lines logged from here on and
	// not those of other tests.
	const u32 since = sysLogEntryGetSequence();
	g_MatchConfig.timelimit = 7;
	openSolo();
	EXPECT_EQ(60, g_MatchConfig.timelimit) << "the first frame puts the configuration to its defaults";
	EXPECT_TRUE(lobbytest::has("Combat Simulator"));
	EXPECT_EQ(1, menupoolIsActive(MENU_TYPE_ROOM));

	g_MatchConfig.timelimit = 4;
	render();
	render();
	EXPECT_EQ(4, g_MatchConfig.timelimit) << "later frames only edit";
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: room OPEN (solo=1)", since));

	// Back from a match: the session (and its edits) survive.
	qvguiSoloRoomClose();
	qvguiSoloRoomReturn();
	render();
	EXPECT_EQ(4, g_MatchConfig.timelimit);
}

struct LeaderCase {
	bool solo;
	s32 mode;
	s32 lobbyLeader;
	bool leader;
};

TEST_F(RoomScreen, OnlyTheLeaderGetsEditingPanelsAndStartMatch)
{
	const LeaderCase cases[] = {
		{ true, 0, 0, true },   // the solo room is always its own leader
		{ false, 2, 1, true },  // client, lobby leader
		{ false, 2, 0, false }, // client, not the leader
		{ false, 1, 0, false }, // listen host, not the leader
	};
	for (const LeaderCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "solo=" << c.solo << " mode=" << c.mode << " leader=" << c.lobbyLeader);
		if (c.solo) {
			openSolo();
		} else {
			openNetwork(c.mode, c.lobbyLeader != 0);
		}
		render();
		const std::string flag = c.leader ? ":1" : ":0";
		// Comparing the whole list also proves that no other tab's panel was drawn in that frame.
		EXPECT_EQ((std::vector<std::string>{ "cs" + flag, "players" + flag }), g_F.panels);
		EXPECT_EQ(c.leader, has("##room_interior", "Start Match"));
		EXPECT_EQ(!c.leader, lobbytest::has("Waiting for the room leader to start..."));
		EXPECT_EQ(c.leader, lobbytest::has("Configure match, then Start."));
		EXPECT_TRUE(has("##room_interior", c.solo ? "Back to Menu" : "Leave Room"));
		qvguiSoloRoomClose();
	}
}

TEST_F(RoomScreen, NetworkTitleNamesTheCachedRoomOfTheLocalRoomId)
{
	g_RoomCacheCount = 2;
	g_RoomCache[0] = { 0, ROOM_STATE_LOBBY, 1, 32, 0, "Lounge" };
	// Room id 2 sits at index 1 on purpose: a title taken by index instead of by id would not find
	// Night Shift. Id 3 matches no entry, and the title falls back to the bare word.
	g_RoomCache[1] = { 2, ROOM_STATE_LOBBY, 2, 8, 3, "Night Shift" };
	g_LocalRoomId = 2;
	openNetwork(2, false);
	EXPECT_TRUE(lobbytest::has("Room: Night Shift"));
	g_LocalRoomId = 3; // not in the cache
	render();
	EXPECT_TRUE(lobbytest::has("Room"));
	EXPECT_FALSE(lobbytest::has("Room: Night Shift"));
}

// [SECTION] leave confirmation

TEST_F(RoomScreen, LeaveConfirmationIgnoresAcceptInItsFirstTwoFrames)
{
	openSolo();
	const u32 since = sysLogEntryGetSequence();
	pressFor(&Fake::cancel); // frame 0 of the confirmation
	ASSERT_TRUE(confirmShown());
	// The accept that may still be held from the menu below: frames 1 and 2 do nothing.
	pressFor(&Fake::accept, 2);
	EXPECT_TRUE(confirmShown());
	EXPECT_EQ(0, guitest::logCount("MENU_IMGUI: room CLOSE confirmed", since));
	EXPECT_EQ(1, qvguiSoloRoomIsActive());

	pressFor(&Fake::accept); // frame 3
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: room CLOSE confirmed via Back to Menu (solo=1)", since));
	EXPECT_EQ(0, qvguiSoloRoomIsActive()) << "the solo room closed";
	EXPECT_EQ(0, menupoolIsActive(MENU_TYPE_ROOM));

	// The next entry starts a new session (the configuration is reset again).
	g_MatchConfig.timelimit = 3;
	qvguiSoloRoomReturn();
	render();
	// A confirmed leave ends the session, so the 3 set above is replaced by the default. Closing
	// without the confirmation, as a match start does, keeps the edits through
	// qvguiSoloRoomReturn.
	EXPECT_EQ(60, g_MatchConfig.timelimit);
}

TEST_F(RoomScreen, CancelInTheConfirmationClosesItAndTheRoomStays)
{
	openSolo();
	pressFor(&Fake::cancel);
	// Two idle frames pass the confirmation's guard, so that the next cancel falls on frame 3.
	render();
	render();
	ASSERT_TRUE(confirmShown());
	pressFor(&Fake::cancel); // frame 3: the cancel action answers it
	// The frame that took the cancel may still have drawn the question, so its absence is checked
	// one frame later. This also shows that the same press does not open it again.
	render();
	EXPECT_FALSE(confirmShown());
	EXPECT_EQ(1, qvguiSoloRoomIsActive());
	// It can be asked again.
	pressFor(&Fake::cancel);
	EXPECT_TRUE(confirmShown());
}

struct CancelCase {
	bool solo;
	s32 countdown;
	s32 hotswap;
	bool opens;
};

TEST_F(RoomScreen, CancelActionOpensTheConfirmationUnlessACountdownOrHotSwappedDialogHasIt)
{
	const CancelCase cases[] = {
		{ false, 0, 0, true },
		{ false, 1, 0, false }, // the countdown's own cancel
		{ false, 0, 1, false }, // a console dialog drawn last frame took it
		{ true, 1, 0, true },   // no network countdown in the solo room
		{ true, 0, 1, false },
	};
	for (const CancelCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "solo=" << c.solo << " countdown=" << c.countdown << " hotswap=" << c.hotswap);
		if (c.solo) {
			openSolo();
		} else {
			openNetwork(2, true);
		}
		g_F.countdown = c.countdown;
		g_F.hotswap = c.hotswap;
		pressFor(&Fake::cancel);
		EXPECT_EQ(c.opens, confirmShown());
		// The countdown and the dialog hold back only the cancel action; the button must keep
		// working while they are still set, which is why they are cleared after this check.
		if (!c.opens && !c.solo) {
			// The Leave button still asks.
			ASSERT_TRUE(click("##room_interior", "Leave Room"));
			EXPECT_TRUE(confirmShown());
		}
		g_F.countdown = 0;
		g_F.hotswap = 0;
		qvguiSoloRoomClose();
	}
}

TEST_F(RoomScreen, ConfirmedLeaveOfANetworkRoomSendsTheLeaveAndShowsTheLobby)
{
	const u32 since = sysLogEntryGetSequence();
	openNetwork(2, false);
	// Marks the client as inside a room first, so that the 0 checked at the end can only come from
	// the confirmed leave.
	qvguiSetInRoom(1);
	pressFor(&Fake::cancel);
	render();
	render();
	pressFor(&Fake::accept);
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: room CLOSE confirmed via Leave Room (solo=0)", since));
	EXPECT_EQ((std::vector<u8>{ CLC_ROOM_LEAVE }), g_F.sentIds);
	EXPECT_EQ(0, qvguiIsInRoom());

	// A listen host leaves locally.
	g_F.sentIds.clear();
	openNetwork(1, true);
	qvguiSetInRoom(1);
	pressFor(&Fake::cancel);
	render();
	render();
	pressFor(&Fake::accept);
	EXPECT_TRUE(g_F.sentIds.empty());
	// The count is not cleared between the two halves, so 1 also shows that the client's leave did
	// not take the host's path.
	EXPECT_EQ(1, g_F.hostLeaves);
	EXPECT_EQ(0, qvguiIsInRoom());
}

// [SECTION] start match

TEST_F(RoomScreen, SoloStartCopiesTheArenaClosesTheRoomAndStartsLocally)
{
	openSolo();
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	EXPECT_EQ(1, g_F.matchStarts);
	EXPECT_TRUE(g_F.starts.empty()) << "nothing goes to a server";
	EXPECT_STREQ("base:arena_fixture", g_MatchConfig.stage_id);
	EXPECT_EQ(1, guitest::logCount("ROOM: stage selected: \"Fixture Arena\" id='base:arena_fixture' stagenum=0x1f",
		since));
	EXPECT_EQ(0, qvguiSoloRoomIsActive());
}

TEST_F(RoomScreen, SoloStartThatFailsBringsTheRoomBack)
{
	openSolo();
	// Makes the local start report failure. The room closes for a start, so a failed one has to
	// reopen it, still as a solo room, or the player would be left without a screen.
	g_F.matchStartRc = -1;
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	EXPECT_EQ(1, g_F.matchStarts);
	EXPECT_EQ(1, qvguiSoloRoomIsActive());
	EXPECT_TRUE(roomIsSolo());
}

TEST_F(RoomScreen, StartWithoutArenasDoesNothing)
{
	openSolo();
	// Taken away after the first frame: the button is still there and can be clicked, but the
	// start ends with rc=-1 before matchStart and the room stays open.
	g_F.haveArena = false;
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	EXPECT_EQ(0, g_F.matchStarts);
	EXPECT_EQ(1, guitest::logCount("MENU.GRAPH.RESULT source=room edge=start_match rc=-1", since));
	EXPECT_EQ(1, qvguiSoloRoomIsActive());
}

struct SimCase {
	s32 humans;
	s32 bots;
	u8 numSims;
};

// The expected numbers keep humans and simulants within 32 together, with at least one human
// counted. For 3 humans and 39 bots, 32 - 3 leaves 29; for 8 and 5 the bots fit and stay 5; for 0
// humans the result is 31, as for 1.
TEST_F(RoomScreen, NetworkStartNeverAsksForMoreSimulantsThanTheHumansLeave)
{
	const SimCase cases[] = {
		{ 0, 39, 31 }, // no lobby players yet still count one human
		{ 1, 39, 31 },
		{ 3, 39, 29 },
		{ 8, 5, 5 },
		{ 8, 30, 24 },
		{ 2, 0, 0 },
	};
	for (const SimCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "humans=" << c.humans << " bots=" << c.bots);
		g_F.starts.clear();
		openNetwork(2, true);
		g_F.humans = c.humans;
		setBots(c.bots, 3);
		// Set after the room's first frame, because a new session puts the configuration to its
		// defaults there. Each field gets a value of its own, so two arguments swapped in the long
		// request would show up.
		g_MatchConfig.weaponSetIndex = -1;
		g_MatchConfig.timelimit = 5;
		g_MatchConfig.scorelimit = 11;
		g_MatchConfig.teamscorelimit = 321;
		g_MatchConfig.options = 0x42;
		g_MatchConfig.scenario = 2;
		ASSERT_TRUE(click("##room_interior", "Start Match"));
		ASSERT_EQ(1u, g_F.starts.size());
		const Fake::Start &s = g_F.starts[0];
		EXPECT_TRUE(s.withSims);
		EXPECT_EQ(0, s.gamemode);
		EXPECT_EQ("base:arena_fixture", s.stage);
		EXPECT_EQ(255, s.anti);
		EXPECT_EQ(c.numSims, s.numSims);
		EXPECT_EQ(c.bots ? 3 : 2, s.simType) << "the first bot's difficulty, 2 without bots";
		EXPECT_EQ(5, s.timelimit);
		EXPECT_EQ(0x42u, s.options);
		EXPECT_EQ(2, s.scenario);
		EXPECT_EQ(11, s.scorelimit);
		EXPECT_EQ(321, s.teamscorelimit);
		EXPECT_EQ(255, s.weaponSet) << "no weapon set goes as 255";
		EXPECT_EQ(0, g_F.matchStarts);
	}
}

TEST_F(RoomScreen, AutomaticStartFiresOnceWithoutDrawingTheButton)
{
	// Set before the room opens, so the first frame takes it and starts the match at once. The two
	// frames drawn after the return find the request used up.
	g_F.autoStart = 1;
	const u32 since = sysLogEntryGetSequence();
	qvguiSoloRoomOpen();
	render();
	EXPECT_EQ(1, guitest::logCount("ROOM: --debug-auto-start-match -- firing Start Match", since));
	EXPECT_EQ(1, g_F.matchStarts);
	EXPECT_FALSE(has("##room_interior", "Start Match"));
	qvguiSoloRoomReturn();
	render();
	render();
	EXPECT_EQ(1, g_F.matchStarts) << "consumed once";
	EXPECT_TRUE(has("##room_interior", "Start Match"));
}

TEST_F(RoomScreen, ControllerTabsWrapAndPickThePanels)
{
	openNetwork(2, true);
	// The tabs run 0 combat simulator, 1 campaign, 2 counter-operative, 3 level editor, and
	// stepping wraps at both ends. The extra frame after each press lets the new tab draw its
	// panels before they are compared.
	pressFor(&Fake::tabPrev); // 0 -> 3
	render();
	EXPECT_EQ((std::vector<std::string>{ "le", "le_objects" }), g_F.panels);
	EXPECT_TRUE(has("##room_interior", "Launch Level Editor"));
	EXPECT_FALSE(has("##room_interior", "Start Match"));
	pressFor(&Fake::tabNext); // 3 -> 0
	render();
	EXPECT_EQ((std::vector<std::string>{ "cs:1", "players:1" }), g_F.panels);
	pressFor(&Fake::tabNext);
	render();
	EXPECT_EQ((std::vector<std::string>{ "campaign:1", "players:1" }), g_F.panels);
	render();
	EXPECT_EQ((std::vector<std::string>{ "campaign:1", "players:1" }), g_F.panels) << "the tab bar keeps it";
}

TEST_F(RoomScreen, CampaignAndCounterOpStartsNeedTheirStageAndTheCounterOperative)
{
	openNetwork(2, true);
	pressFor(&Fake::tabNext);
	render();
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	ASSERT_EQ(1u, g_F.starts.size());
	EXPECT_FALSE(g_F.starts[0].withSims);
	EXPECT_EQ(1, g_F.starts[0].gamemode);
	EXPECT_EQ("base:stage_fixture", g_F.starts[0].stage);
	EXPECT_EQ(1, g_F.starts[0].difficulty);

	g_F.starts.clear();
	g_F.stageIdOfStagenum = nullptr;
	u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	EXPECT_EQ(1, guitest::logCount("ROOM: no catalog entry for coop stagenum=0x09", since));
	EXPECT_TRUE(g_F.starts.empty());

	// The stage is found again, so the rejection that follows can only come from the
	// counter-operative not being chosen: antiClient is still 255.
	g_F.stageIdOfStagenum = "base:stage_fixture";
	pressFor(&Fake::tabNext); // counter-operative
	render();
	since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	EXPECT_EQ(1, guitest::logCount("ROOM: Counter-Op start rejected -- no anti player selected", since));
	EXPECT_TRUE(g_F.starts.empty());

	g_F.antiClient = 4;
	ASSERT_TRUE(click("##room_interior", "Start Match"));
	ASSERT_EQ(1u, g_F.starts.size());
	const Fake::Start &s = g_F.starts[0];
	EXPECT_EQ(2, s.gamemode);
	EXPECT_EQ(2, s.difficulty);
	// This start goes through the request with simulants even though it asks for none, because
	// only that one can carry the chosen player.
	EXPECT_EQ(4, s.anti);
	EXPECT_EQ(0, s.numSims);
	EXPECT_EQ(60, s.timelimit);
	EXPECT_EQ(255, s.weaponSet);
}

// [SECTION] settings push, jumps and connect code

struct PushCase {
	s32 mode;
	s32 dedicated;
	s32 leader;
	s32 sent;
};

TEST_F(RoomScreen, OnlyALeaderOnAClientOrListenHostPushesSettings)
{
	const PushCase cases[] = {
		{ 2, 0, 1, 1 },
		{ 1, 0, 1, 1 },
		{ 2, 0, 0, 0 },
		{ 1, 1, 1, 0 },
	};
	for (const PushCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode=" << c.mode << " dedicated=" << c.dedicated << " leader=" << c.leader);
		g_NetDedicated = c.dedicated;
		openNetwork(c.mode, c.leader != 0);
		// Cleared after opening, so a push made by the first frame does not count. Two frames
		// follow the mark: a result of 1 shows that a sent change is not sent again.
		g_F.settingsSent = 0;
		roomMarkSettingsDirty();
		render();
		render();
		EXPECT_EQ(c.sent, g_F.settingsSent);
		EXPECT_EQ(c.sent == 0, roomSettingsDirty()) << "unsent settings stay pending";
		g_NetDedicated = 0;
	}
}

TEST_F(RoomScreen, SkipActionsJumpInTheRegionThatHasFocus)
{
	openNetwork(2, true);
	roomRememberFocusedRegion(ROOM_FOCUS_PLAYERS);
	pressFor(&Fake::skipDown);
	EXPECT_EQ(1, roomTakePlayerSectionJump());
	EXPECT_EQ(0, roomTakePlayerSectionJump()) << "taken once";

	// With the footer focused the skip action is not meant for the player panel, so no jump may be
	// left waiting there.
	roomRememberFocusedRegion(ROOM_FOCUS_FOOTER);
	pressFor(&Fake::skipUp);
	EXPECT_EQ(0, roomTakePlayerSectionJump());

	// On another tab the skip actions jump nowhere.
	roomRememberFocusedRegion(ROOM_FOCUS_PLAYERS);
	pressFor(&Fake::tabNext);
	pressFor(&Fake::skipDown);
	EXPECT_EQ(0, roomTakePlayerSectionJump());
}

TEST_F(RoomScreen, ListenHostCodeDecodesToItsPublicAddress)
{
	g_F.publicIp = "";
	openNetwork(1, true);
	render();
	EXPECT_FALSE(has("##room_interior", "Copy")) << "no address yet, no code";
	g_F.publicIp = "203.0.113.7";
	render();
	render();
	std::string code;
	for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
		// rfind with position 0 matches only at the start of the text. The prefix is 6 characters
		// long, so substr(6) leaves the bare code.
		if (d.text.rfind("Code: ", 0) == 0) {
			code = d.text.substr(6);
		}
	}
	ASSERT_FALSE(code.empty());
	u32 addr = 0;
	ASSERT_EQ(0, connectCodeDecode(code.c_str(), &addr));
	// 203 is 0xCB, 0 is 0x00, 113 is 0x71 and 7 is 0x07, which makes 0x077100CB. Four different
	// octets would expose a reversed byte order.
	EXPECT_EQ(203u | 0u << 8 | 113u << 16 | 7u << 24, addr) << "the first octet in the low byte";
	EXPECT_TRUE(has("##room_interior", "Copy"));

	// A client shows no code.
	openNetwork(2, true);
	render();
	EXPECT_FALSE(has("##room_interior", "Copy"));
}

// [SECTION] character override

TEST_F(RoomScreen, CharacterOverrideKeepsTheFirstBackupAndTheResetRestoresIt)
{
	mpPlayerConfigSetHeadBody(0, "base:head_a", "base:body_a");
	const u32 since = sysLogEntryGetSequence();
	roomCharOverrideCaptureIfNeeded();
	EXPECT_TRUE(roomCharOverrideActive());
	EXPECT_EQ(1, guitest::logCount("ROOM.CHAR: override captured. backup body='base:body_a' head='base:head_a'", since));

	// The room's character, then a second capture: the saved one stays the first.
	mpPlayerConfigSetHeadBody(0, "base:head_b", "base:body_b");
	// Capturing again must not overwrite the backup: it would then hold head_b and body_b, and the
	// player's own character would be lost on leaving the room.
	roomCharOverrideCaptureIfNeeded();
	EXPECT_EQ(1, guitest::logCount("ROOM.CHAR: override captured", since));

	qvguiRoomScreenReset();
	EXPECT_FALSE(roomCharOverrideActive());
	EXPECT_STREQ("base:head_a", mpPlayerConfigGetHeadId(0));
	EXPECT_STREQ("base:body_a", mpPlayerConfigGetBodyId(0));
	EXPECT_EQ(1, guitest::logCount("ROOM.CHAR: override restored. body='base:body_a' head='base:head_a'", since));

	roomCharOverrideRestore(); // nothing held: nothing written
	EXPECT_EQ(1, guitest::logCount("ROOM.CHAR: override restored", since));
	// The player configuration is global and TearDown does not touch it, so the test empties it
	// itself.
	mpPlayerConfigSetHeadBody(0, "", "");
}

// [SECTION] lobby portraits

TEST_F(RoomScreen, PortraitsBakeOneAtATimeWaitForTheRendererAndFollowCharacterChanges)
{
	lobbyPortraitsReset();
	// Player 1 has a body but no head and therefore cannot be baked; the queue must pass over it
	// and not wait there.
	g_F.chars = { { "h0", "b0" }, { "", "b1" }, { "h2", "b2" } };
	lobbyPortraitsSync(3);
	lobbyPortraitsTick(3);
	lobbyPortraitsTick(3); // still waiting: no second request
	EXPECT_EQ((std::vector<std::string>{ "h0/b0" }), g_F.previewRequests);

	g_F.previewReady = true;
	lobbyPortraitsTick(3);
	f32 alpha = -1.0f;
	EXPECT_EQ(100u, lobbyPortraitTexture(0, &alpha));
	EXPECT_FLOAT_EQ(0.04f, alpha);

	// The hover preview and Bot Settings own the renderer meanwhile.
	g_F.botSettings = true;
	// Each owner of the renderer is tried alone, with one tick each. A request made now would
	// replace the character that the owner is showing, so the number of requests has to stay at 1.
	lobbyPortraitsTick(3);
	g_F.botSettings = false;
	g_F.humanHovered = true;
	lobbyPortraitsTick(3);
	g_F.humanHovered = false;
	EXPECT_EQ(1u, g_F.previewRequests.size());

	// Player 1 has no head: player 2 is next.
	lobbyPortraitsTick(3);
	EXPECT_EQ("h2/b2", g_F.previewRequests.back());
	g_F.previewReady = true;
	lobbyPortraitsTick(3);
	EXPECT_EQ(101u, lobbyPortraitTexture(2, nullptr));
	EXPECT_EQ(0u, lobbyPortraitTexture(1, nullptr));

	// Player 0 changes character: the old bake goes; player 2 leaves: so does its.
	g_F.chars[0] = { "h9", "b0" };
	// The character list still has three entries; it is the count of 2 that makes player 2 leave.
	// Both textures must be freed, or each change would leak one; the record shows 101 of player 2
	// before 100 of player 0.
	lobbyPortraitsSync(2);
	EXPECT_EQ(0u, lobbyPortraitTexture(0, nullptr));
	EXPECT_EQ(0u, lobbyPortraitTexture(2, nullptr));
	EXPECT_EQ((std::vector<u32>{ 101u, 100u }), g_F.freed);
	lobbyPortraitsTick(2);
	EXPECT_EQ("h9/b0", g_F.previewRequests.back());
	EXPECT_EQ(0u, lobbyPortraitTexture(8, nullptr)) << "outside the eight slots";
}

} // namespace
