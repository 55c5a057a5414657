// The social shell on the headless GUI at 1920 x 1080 over the real social
// store, presence and chat (a fresh per-user folder, real keys, friends that
// are real peers with sockets on loopback) and the real menu pool and
// action map: the sidebar's cards from the store, "Message" through chat,
// add by code, invitations answered on the wire, the modals, the six tabs,
// the cancel order, the forced close when another screen takes the pool,
// and the main menu's Social edge. The services of later pieces (file
// transfer prompts and sends, share, listening room, voice, spectating,
// replays, group slots) and the match state are the test's recording fakes
// through the linker's wrapping (gui_friends.cmake); "Open file location"
// runs a recording xdg-open first on PATH.
#include "qvgui_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chat.h"
#include "filetransfer.h"
#include "listenroom.h"
#include "menupool.h"
#include "peer_fixture.h"
#include "presence.h"
#include "qvgui_friends.h"
#include "qvgui_friends_internal.h"
#include "qvgui_hud.h"
#include "qvgui_mainmenu.h"
#include "qvgui_lobby_texts.h"
#include "share.h"
#include "social.h"
#include "system.h"
#include "video.h"
#include "voice.h"

using lobbytest::g_Drawn;

namespace {

// One received mod that waits for the player's answer. An entry may have an empty name, which the
// modal test uses to check that the id becomes the title.
struct Pending {
	std::string id, name;
	u32 sender;
};

// Both the script and the record of the wrapped services: a test sets the values that the wrappers
// return and reads back the calls they noted. SetUp and TearDown each assign a fresh one, so no
// count or scripted result reaches the next test.
struct Fakes {
	std::vector<Pending> pending;
	s32 accepts = 0, declines = 0;
	std::vector<std::string> sentFiles;
	// Returned unchanged by the file send. The tests use -1 for a refused send and 0 for an
	// accepted one.
	s32 sendFileResult = 0;
	// Holds copies as std::string, so the record can still be read after the modal's own text
	// buffers have been cleared or reused.
	struct Convert {
		std::string src, name, desc, creator, tags, version;
	};
	std::vector<Convert> converts;
	// A profile is handed out only when this is set and profile.owner_handle equals the handle
	// asked for; setting one without the other still yields none.
	bool hasProfile = false;
	share_profile_t profile = {};
	std::vector<share_mod_entry_t> aggregate;
	std::vector<std::pair<u32, std::string>> modRequests;
	bool voiceOn = false;
	s32 voiceMode = 0;
	s32 pttBegins = 0, pttEnds = 0;
	std::vector<u32> spectates;
	std::vector<FriendsGroupSlot> slots;
	std::vector<u32> drops;
	s32 replayRefreshes = 0;
	// The match state that the status indicator asks for. The tests use 0, 1 and 2 for paused, and
	// of these only 2 brings the indicator back during a running match.
	s32 matchRunning = 0, paused = 0;
	std::vector<s32> sounds;
};
// Global because the wrappers below are free functions with fixed signatures and have no way to
// reach the running test's object.
Fakes g_F;

} // namespace

extern "C" {
// The linker wraps symbols by their final name, so the mangled C++ name is spelled out here, and
// extern "C" keeps the compiler from mangling it a second time. The __real_ symbol reaches the
// library's function; calling the plain name from the wrapper would lead back into the wrapper.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// Recorded before the real call, because drawing the text moves the cursor and the noted
	// position would then be that of the next item. A null end means that the text runs to its
	// terminating zero.
	g_Drawn.push_back({ end ? std::string(text, end) : std::string(text), ImGui::GetColorU32(ImGuiCol_Text),
		ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// Text put straight on a draw list has no current window to name, so the window stays empty and
// the flag is true. The status indicator's test finds its text by that flag.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	g_Drawn.push_back({ e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
// A combo draws its preview without going through TextUnformatted, so the preview has to be noted
// here to be visible to drawn(). The entry gets "combo" as its window and colour 0, and a null
// preview becomes an empty string.
bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	g_Drawn.push_back({ preview ? preview : "", 0, ImGui::GetCursorScreenPos(), "combo", false, -1.0f });
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

// A count above zero is enough for the shell to report an open surface, even before the first
// frame is rendered.
s32 __wrap_fileTransferPendingModEnableCount(void) { return (s32)g_F.pending.size(); }
// Shows the front entry without removing it; only accept or decline moves on to the next. With
// nothing waiting it returns 0 and leaves the outputs untouched. Longer strings are cut to the
// caller's buffer sizes.
s32 __wrap_fileTransferPendingModEnablePeek(char *id, size_t idSize, char *name, size_t nameSize, u32 *sender)
{
	if (g_F.pending.empty()) {
		return 0;
	}
	snprintf(id, idSize, "%s", g_F.pending[0].id.c_str());
	snprintf(name, nameSize, "%s", g_F.pending[0].name.c_str());
	*sender = g_F.pending[0].sender;
	return 1;
}
// Takes away the front entry, the same one that the peek shows, so the second of two waiting mods
// comes up next. An entry has to be waiting when this is called.
s32 __wrap_fileTransferPendingModEnableAccept(void)
{
	g_F.accepts++;
	g_F.pending.erase(g_F.pending.begin());
	return 0;
}
void __wrap_fileTransferPendingModEnableDecline(void)
{
	g_F.declines++;
	g_F.pending.erase(g_F.pending.begin());
}
// Notes the path before giving the scripted result, so a refused send shows up in sentFiles just
// like an accepted one.
s32 __wrap_fileTransferSendFile(u32 h, const char *path)
{
	(void)h;
	g_F.sentFiles.push_back(path);
	return g_F.sendFileResult;
}
// Converts nothing and creates no file: it keeps the arguments, fills in a fixed output path and
// reports success, which lets the modal close.
s32 __wrap_fileTransferConvertMusicToMod(const char *src, const char *name, const char *desc, const char *creator,
	const char *tags, const char *version, char *out, size_t outSize)
{
	g_F.converts.push_back({ src, name, desc, creator, tags, version });
	snprintf(out, outSize, "/mods/x");
	return 0;
}
// Gives null for a friend other than the profile's owner, which is how a test gets the text for a
// friend who has not broadcast yet.
const share_profile_t *__wrap_shareProfileFor(u32 h)
{
	return g_F.hasProfile && g_F.profile.owner_handle == h ? &g_F.profile : nullptr;
}
s32 __wrap_shareAggregateModCount(void) { return (s32)g_F.aggregate.size(); }
// The pointer leads into the vector, so it holds only until a test changes g_F.aggregate. An index
// out of range gives null.
const share_mod_entry_t *__wrap_shareAggregateModAt(s32 i)
{
	return i >= 0 && i < (s32)g_F.aggregate.size() ? &g_F.aggregate[(size_t)i] : nullptr;
}
s32 __wrap_shareSendModRequest(u32 h, const char *id)
{
	g_F.modRequests.emplace_back(h, id);
	return 0;
}
s32 __wrap_voiceEnabled(void) { return g_F.voiceOn; }
s32 __wrap_voiceGetCaptureMode(void) { return g_F.voiceMode; }
void __wrap_voicePttBegin(void) { g_F.pttBegins++; }
void __wrap_voicePttEnd(void) { g_F.pttEnds++; }
s32 __wrap_spectatorBeginLive(u32 h)
{
	g_F.spectates.push_back(h);
	return 0;
}
// Returns 1 and a copy of the slot for a valid index. For a negative index or one past the end it
// returns 0 and does not write to out.
s32 __wrap_qvguiFriendsGroupSlot(s32 idx, FriendsGroupSlot *out)
{
	if (idx < 0 || idx >= (s32)g_F.slots.size()) {
		return 0;
	}
	*out = g_F.slots[(size_t)idx];
	return 1;
}
// Only notes the handle. The slot stays in g_F.slots, so a dismissed connection goes on being
// listed until the test clears the slots itself.
void __wrap_groupSessionDropPeer(u32 h) { g_F.drops.push_back(h); }
s32 __wrap_theaterRefreshList(void)
{
	g_F.replayRefreshes++;
	return 0;
}
// Reports no entry for any index, so the replay tab shows its empty text in these tests.
s32 __wrap_qvguiFriendsReplayEntry(s32, char *, s32, u32 *, u32 *) { return 0; }
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return g_F.matchRunning; }
s32 __wrap_qvguiPauseGetPaused(void) { return g_F.paused; }
void __wrap_qvguiPlaySound(s32 id) { g_F.sounds.push_back(id); }
}

namespace {

constexpr s32 W = 1920;
constexpr s32 H = 1080;
// The names under which the item recorder files each window's buttons. In ImGui everything from
// "##" on belongs to the id and is not displayed.
const char *const kSidebar = "##qv2_friends_sidebar";
const char *const kPanel = "##qv2_social_menu";
const char *const kChat = "##qv2_chat_panel";

// Lets the shell read the peer fixture's clock, so peerfix::advance() moves the shell's idea of
// time and no test has to wait for real seconds.
u32 friendsClock(void)
{
	return peerfix::clockMs();
}

// Each test starts from empty stores with one local agent, "Ace", and no surface open. The modules
// keep their state in globals, so the fixture resets them on both sides of a test. Tests drive the
// shell through click(), type() and tap(), which render frames themselves, and then look at the
// recorded items, the drawn text, the stores or g_F.
class Friends : public guitest::GuiTest {
protected:
	std::string home;

	void SetUp() override
	{
		GuiTest::SetUp();
		g_F = Fakes{};
		// The folder is emptied and put in the environment before the modules are initialised
		// below, so they start without friends, keys or settings left over from an earlier test.
		const std::string xdg = peerfix::cwd() + "/xdg";
		ASSERT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		home = xdg + "/qorvanevell";
		identityResetForTest();
		socialResetForTest();
		presenceResetForTest();
		chatResetForTest();
		// The clock starts above zero because a last-seen time of 0 is shown as "never"; a friend
		// heard at time 0 would look as if it had not answered.
		peerfix::clockMs() = 1000;
		peerfix::clockUnix() = 1700000000;
		// The clock hooks are set after the resets and before the init calls, so times taken
		// during initialisation already come from the fixture's clock.
		g_SocialUnixClock = peerfix::unixClock;
		g_PresenceMsClock = peerfix::msClock;
		g_ChatMsClock = peerfix::msClock;
		g_FriendsMsClock = friendsClock;
		// Binding to port 0 lets the system choose a free port, so the sockets do not collide with
		// another process that uses a fixed one.
		g_PresenceBindPort = 0;
		g_ChatBindPort = 0;
		identityInit();
		socialInit();
		// "Ace" is the name that later checks expect as the creator proposed for a converted mod
		// and at the start of the status indicator.
		socialRebindToActiveAgent("Ace");
		presenceInit();
		chatInit();
		presenceMarkAgentLoaded();
		listeningRoomInit();
		qvguiFriendsResetForTest();
		videoSetUiScaleMult(1.0f);
	}
	// Undoes the setup from the outside in: first the shell and the menu pool, then presence and
	// chat, and last the friend store and the identity that they were built on.
	void TearDown() override
	{
		qvguiFriendsResetForTest();
		menupoolReleaseAll();
		videoSetUiScaleMult(1.0f);
		// The hook is a global and would otherwise still point at this file's clock after the
		// test.
		g_FriendsMsClock = nullptr;
		listeningRoomInit();
		presenceResetForTest();
		chatResetForTest();
		socialResetForTest();
		identityResetForTest();
		g_F = Fakes{};
		GuiTest::TearDown();
	}

	/* One headless frame of the shell, then the frame ends of the action map and the context stack. */
	/* The display's size: its height sets the UI scale with the multiplier. */
	s32 dispW = W, dispH = H;

	// One step of time for nearly all tests here; only the main menu test steps with
	// guitest::menuFrames instead. The frame ends follow the drawing, so input that was queued
	// before the call is seen by the shell before the action map moves on. The size is copied into
	// the lambda.
	void render()
	{
		const s32 w = dispW, h = dispH;
		lobbytest::renderFrame(w, h, [w, h] { qvguiFriendsRender(w, h); });
		amtest::endFrame();
		inputCtxEndFrame();
	}
	void frames(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			render();
		}
	}
	// Asks about recorded items such as buttons and inputs, while drawn() asks about text. Both
	// describe rendered frames, so a change to a store shows only after the next render().
	bool has(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	// Clicks the centre of a recorded item over four frames and returns false, without rendering,
	// if no such item is recorded. Where several cards have a button with the same label, the
	// tests rely on getting the first one. The item must have been rendered before, since its
	// rectangle comes from the record.
	bool click(const char *window, const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		// The pointer rests on the item for a frame before the press, so that it is hovered when
		// the button goes down. Press and release get a frame each, because an ImGui button
		// normally fires on the release.
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
		// Moves the pointer away so that no item stays hovered and influences later frames.
		io.AddMousePosEvent(-1.0f, -1.0f);
		render();
		return true;
	}
	/* Clicks an input, types text into it and, with enter, presses Enter. */
	bool type(const char *window, const char *label, const char *text, bool enter = false)
	{
		if (!click(window, label)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		// The text goes in at the caret and nothing is cleared first, so callers start from an
		// empty field. The test that needs to empty a filled field selects and deletes its content
		// itself.
		io.AddInputCharactersUTF8(text);
		render();
		if (enter) {
			io.AddKeyEvent(ImGuiKey_Enter, true);
			render();
			io.AddKeyEvent(ImGuiKey_Enter, false);
			render();
		}
		return true;
	}
	/* A key tap through the action map, a frame on the press and one on the release. */
	void tap(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		render();
		// Without the release the key would stay held, and a second tap of the same key would not
		// be a new press.
		amtest::key(sc, false);
		render();
	}
	static bool drawn(const std::string &text) { return lobbytest::has(text); }
	static bool drawnIn(const std::string &window, const std::string &text)
	{
		for (const lobbytest::Drawn &d : lobbytest::drawnIn(window)) {
			if (d.text == text) {
				return true;
			}
		}
		return false;
	}
};

/* A friend that sent us one presence frame of its own (state, from its socket). */
void hello(peerfix::Peer &p, u8 state)
{
	// The frame is addressed to the local handle and comes from the peer's own socket, so it takes
	// the same way in as a frame from another program.
	p.toPresence(p.presence(PRESENCE_KIND_PING, state, socialMyHandle()));
}

// [SECTION] sidebar

TEST_F(Friends, SidebarListsTheStoresFriendsWithTheirStatesAndOnlyAPlayingFriendCanBeSpectated)
{
	render();
	qvguiFriendsSidebarOpen();
	render();
	EXPECT_TRUE(drawn("No friends added yet."));
	EXPECT_TRUE(drawn("(0 / 0 online)"));

	peerfix::Peer rook("Rook"), vale("Vale"), kite("Kite");
	rook.befriend();
	vale.befriend();
	kite.befriend();
	hello(rook, PRESENCE_IN_MATCH);
	hello(vale, PRESENCE_ONLINE_IDLE);
	render();
	render();
	// The in-match and the idle friend both count as online, while the third has sent nothing: 2
	// of 3.
	EXPECT_TRUE(drawn("(2 / 3 online)"));
	EXPECT_TRUE(drawn("Rook"));
	EXPECT_TRUE(drawn("In Match"));
	EXPECT_TRUE(drawn("Online"));
	EXPECT_TRUE(drawn("seen never")) << "Kite never answered";
	// Only the friend in a match has Spectate, in the first card.
	QvguiRecItem spectate;
	ASSERT_TRUE(qvguiItemRecFind(kSidebar, "Spectate", &spectate));
	// The button ends above the second friend's name, which places it in the first card, the one
	// of the friend in a match.
	const lobbytest::Drawn *valeName = lobbytest::find("Vale");
	ASSERT_NE(valeName, nullptr);
	EXPECT_LT(spectate.y1, valeName->pos.y) << "above the second card";
	ASSERT_TRUE(click(kSidebar, "Spectate"));
	EXPECT_EQ(std::vector<u32>{ rook.handle }, g_F.spectates);

	// Invite goes out on the wire as an invitation to a match.
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 3600));
	// Empties the peer's socket first, so the frames read after the click cannot include earlier
	// presence traffic.
	rook.received();
	ASSERT_TRUE(click(kSidebar, "Invite"));
	bool invited = false;
	for (const auto &f : rook.received()) {
		// The size is checked before the bytes are indexed. Byte 6 is the frame's kind and byte 18
		// the kind of invitation, where 1 stands for a match.
		invited = invited || (f.size() == PRESENCE_FRAME_SIZE && f[6] == PRESENCE_KIND_INVITE && f[18] == 1);
	}
	EXPECT_TRUE(invited);

	// Mute flips in the store and on the button.
	ASSERT_TRUE(click(kSidebar, "Mute"));
	EXPECT_EQ(1, socialFriendByHandle(rook.handle)->muted);
	EXPECT_TRUE(has(kSidebar, "Unmute"));
	ASSERT_TRUE(click(kSidebar, "Unmute"));
	EXPECT_EQ(0, socialFriendByHandle(rook.handle)->muted);

	// Remove takes the first card away.
	ASSERT_TRUE(click(kSidebar, "Remove"));
	EXPECT_EQ(nullptr, socialFriendByHandle(rook.handle));
	render();
	// The removed friend was one of the two online, so one online friend out of two remains.
	EXPECT_TRUE(drawn("(1 / 2 online)"));
}

TEST_F(Friends, LastSeenTexts)
{
	// The pairs sit on both sides of each unit's limit. 60999 - 1000 is 59999 ms, still 59
	// seconds, and one millisecond more gives "1m ago"; likewise 3599999 ms is 59 minutes and
	// 3600000 ms is one hour. A last time of 0 means never. A last time later than now has to read
	// "now", where a plain unsigned difference would wrap to a huge age.
	const struct {
		u32 last, now;
		const char *text;
	} cases[] = { { 0, 5000, "never" }, { 5000, 5000, "now" }, { 6000, 5000, "now" }, { 1000, 60999, "59s ago" },
		{ 1000, 61000, "1m ago" }, { 1000, 3600999, "59m ago" }, { 1000, 3601000, "1h ago" },
		{ 1, 7200001, "2h ago" } };
	for (const auto &c : cases) {
		char out[32];
		qvguiFriendsFormatLastSeen(c.last, c.now, out, sizeof(out));
		EXPECT_STREQ(c.text, out) << c.last << " " << c.now;
	}
}

TEST_F(Friends, CardButtonsShareRowsOfThreeUntilTheyAreNarrowerThan72ScaledPixels)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// The smallest scale: 540 lines (base 0.5) times the least multiplier (0.5).
	struct {
		s32 height;
		f32 mult;
		// True when each button is expected to have a row to itself. The second case has a scale
		// of 0.5 * 0.5 = 0.25, the first a scale of 1.
		bool fullRows;
	} cases[] = { { 1080, 1.0f, false }, { 540, 0.5f, true } };
	for (const auto &c : cases) {
		dispH = c.height;
		videoSetUiScaleMult(c.mult);
		qvguiFriendsSidebarOpen();
		render();
		render();
		QvguiRecItem invite, message, profile;
		ASSERT_TRUE(qvguiItemRecFind(kSidebar, "Invite", &invite)) << c.mult;
		ASSERT_TRUE(qvguiItemRecFind(kSidebar, "Message", &message)) << c.mult;
		ASSERT_TRUE(qvguiItemRecFind(kSidebar, "Profile", &profile)) << c.mult;
		if (c.fullRows) {
			// Half a pixel of tolerance absorbs rounding. Stacked buttons start at or below the
			// end of the one before and share both side edges, while buttons in one row share
			// their top edge.
			EXPECT_GT(message.y0, invite.y1 - 0.5f) << "one button a row ";
			EXPECT_NEAR(invite.x0, message.x0, 0.5f);
			EXPECT_NEAR(invite.x1, message.x1, 0.5f);
		} else {
			EXPECT_NEAR(invite.y0, message.y0, 0.5f) << "three a row";
			EXPECT_NEAR(invite.y0, profile.y0, 0.5f);
			EXPECT_LT(invite.x1, message.x0);
		}
		// Closes the sidebar again, so the next case opens it afresh under its own height and
		// multiplier.
		qvguiFriendsResetForTest();
	}
}

TEST_F(Friends, BlockingAFriendFromItsCardMovesItToTheBlockList)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	qvguiFriendsSocialOpen();
	render();
	render();
	ASSERT_TRUE(click(kPanel, "Block"));
	// Blocking is a move: the friend leaves the one list and appears in the other with its name,
	// which the Blocked tab then shows without a friend record to take it from.
	EXPECT_EQ(0, socialFriendCount());
	ASSERT_EQ(1, socialBlockCount());
	EXPECT_STREQ("Rook", socialBlockAt(0)->agent_name);
	render();
	EXPECT_TRUE(drawn("No friends yet. Use \"Add by code\"."));
	tap(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(1, qvguiFriendsSocialActiveTab());
	EXPECT_TRUE(drawn("Rook"));
	ASSERT_TRUE(click(kPanel, "Unblock"));
	EXPECT_EQ(0, socialBlockCount());
	render();
	EXPECT_TRUE(drawn("No one is blocked."));
}

// [SECTION] chat

TEST_F(Friends, MessageSendsThroughChatAndAFailedSendKeepsTheLine)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// Directs chat's sends to the peer's socket, where received() can read them.
	g_ChatPeerPort = rook.port;
	qvguiFriendsSidebarOpen();
	render();
	render();
	ASSERT_TRUE(click(kSidebar, "Message"));
	ASSERT_EQ(rook.handle, qvguiFriendsChatTargetHandle());
	EXPECT_TRUE(drawn("Chat with Rook"));
	EXPECT_TRUE(drawn("[Offline]"));

	// A stale endpoint: the send fails and the line stays.
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 60));
	// The endpoint was given 60 seconds to live and the clock moves on 61, so it is too old to
	// send to.
	peerfix::advance(61000);
	ASSERT_TRUE(type(kChat, "qv2_chat_compose", "hello there", true));
	// A failed send leaves neither a history entry nor a frame on the wire.
	EXPECT_EQ(0, chatHistoryCount(rook.handle));
	EXPECT_TRUE(rook.received().empty());

	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 3600));
	// Nothing is typed again here: the text that arrives is the line kept from the failed send.
	ASSERT_TRUE(click(kChat, "Send"));
	ASSERT_EQ(1, chatHistoryCount(rook.handle));
	EXPECT_STREQ("hello there", chatHistoryAt(rook.handle, 0)->text);
	EXPECT_EQ(CHAT_DIR_OUT, chatHistoryAt(rook.handle, 0)->direction);
	const auto got = rook.received();
	// Exactly one frame, so the earlier failed attempt was not queued and sent late.
	ASSERT_EQ(1u, got.size());
	EXPECT_EQ(0, memcmp(got[0].data(), "QVCHT", 5));
	render();
	EXPECT_TRUE(drawn("you:"));
	EXPECT_TRUE(drawn("hello there"));

	// The line was emptied: Send with nothing typed sends nothing.
	ASSERT_TRUE(click(kChat, "Send"));
	EXPECT_EQ(1, chatHistoryCount(rook.handle));
}

TEST_F(Friends, TheChatHeaderFollowsPresenceAndWarnsOnceTheFriendLeaves)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	qvguiFriendsChatOpen(rook.handle);
	render();
	const std::string offline = "Offline -- message will not be delivered until Rook is online again.";
	EXPECT_TRUE(drawn("[Offline]")) << "no presence record";
	EXPECT_FALSE(drawn(offline)) << "only a known record that went offline warns";
	// From here on the friend has a presence record. The goodbye further down turns that record
	// offline, which is different from having none, and only then does the warning appear.
	hello(rook, PRESENCE_IN_MISSION);
	render();
	EXPECT_TRUE(drawn("[In Mission]"));
	rook.toPresence(rook.presence(PRESENCE_KIND_BYE, PRESENCE_OFFLINE, socialMyHandle()));
	render();
	EXPECT_TRUE(drawn("[Offline]"));
	EXPECT_TRUE(drawn(offline));
}

TEST_F(Friends, SendFileHandsThePathToTheTransferAndKeepsItWhenRefused)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	qvguiFriendsChatOpen(rook.handle);
	render();
	const struct {
		s32 result;
		bool kept;
	} cases[] = { { -1, true }, { 0, false } };
	ASSERT_TRUE(type(kChat, "qv2_chat_attach", "/tmp/a file.bin"));
	for (const auto &c : cases) {
		g_F.sendFileResult = c.result;
		g_F.sentFiles.clear();
		ASSERT_TRUE(click(kChat, "Send file"));
		EXPECT_EQ(std::vector<std::string>{ "/tmp/a file.bin" }, g_F.sentFiles) << c.result;
	}
	// Emptied by the accepted send: another click hands nothing over.
	g_F.sentFiles.clear();
	ASSERT_TRUE(click(kChat, "Send file"));
	EXPECT_TRUE(g_F.sentFiles.empty());
}

TEST_F(Friends, ARemovedFriendsChatPanelClosesOnTheNextFrame)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	qvguiFriendsChatOpen(rook.handle);
	render();
	ASSERT_TRUE(has(kChat, "Send"));
	// Removed directly in the store while the panel is open, as can happen from another surface.
	// The panel has to notice by itself that its friend is gone.
	socialFriendRemove(peerfix::codeOf(rook.handle).c_str());
	render();
	EXPECT_EQ(0, qvguiFriendsChatIsOpen());
	// The panel closes during the frame before, so one more frame is rendered before checking that
	// its button is no longer recorded.
	render();
	EXPECT_FALSE(has(kChat, "Send"));
	EXPECT_EQ(0, qvguiFriendsAnySurfaceIsOpen());
}

TEST_F(Friends, AttachmentsOfferTheirActionsOnlyWithAStoredPath)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// The folder name contains a space and an apostrophe, which would split the argument or break
	// the quoting if the path were put unescaped into a shell command.
	const std::string dir = home + "/in box/it's here";
	ASSERT_EQ(0, system(("mkdir -p \"" + dir + "\"").c_str()));
	// An attachment with an empty path is still listed with its name and size but has no file to
	// act on, so it must not get buttons.
	ASSERT_EQ(0, chatHistoryAppendAttachment(rook.handle, FT_KIND_IMAGE, "lost.png", "", 10));
	ASSERT_EQ(0, chatHistoryAppendAttachment(rook.handle, FT_KIND_MUSIC, "track.final.mp3",
		(dir + "/track.final.mp3").c_str(), 3000));
	qvguiFriendsChatOpen(rook.handle);
	render();
	render();
	EXPECT_TRUE(drawn("[image] lost.png (10 bytes)"));
	EXPECT_TRUE(drawn("[music] track.final.mp3 (3000 bytes)"));
	QvguiRecItem it;
	s32 opens = 0;
	for (const char *label : { "Open file location", "Copy path", "Convert to mod..." }) {
		opens += qvguiItemRecFind(kChat, label, &it);
	}
	EXPECT_EQ(3, opens) << "one set of buttons: the music file's";

	// "Open file location" runs the browser once with the folder as one argument.
	const std::string stub = peerfix::cwd() + "/stubbin";
	const std::string rec = peerfix::cwd() + "/xdg-open.args";
	ASSERT_EQ(0, system(("mkdir -p '" + stub + "' && rm -f '" + rec + "'").c_str()));
	{
		FILE *f = fopen((stub + "/xdg-open").c_str(), "w");
		ASSERT_NE(f, nullptr);
		// The script appends the number of its arguments and then each argument on its own line.
		// One run with an unsplit path gives "1" and the folder; a split path would give a higher
		// count, and a second run would add more lines.
		fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$@\" >> '%s'\n", rec.c_str());
		fclose(f);
	}
	ASSERT_EQ(0, system(("chmod +x '" + stub + "/xdg-open'").c_str()));
	const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
	// The stub folder goes first on PATH only for the click, and the old value is put back right
	// after it.
	setenv("PATH", (stub + ":" + oldPath).c_str(), 1);
	ASSERT_TRUE(click(kChat, "Open file location"));
	setenv("PATH", oldPath.c_str(), 1);
	// The opener is collected by the platform layer: wait for its record instead.
	for (int i = 0; i < 500 && peerfix::textOf(rec).empty(); i++) {
		usleep(10000);
	}
	EXPECT_EQ("1\n" + dir + "\n", peerfix::textOf(rec));

	ASSERT_TRUE(click(kChat, "Copy path"));
	EXPECT_EQ(dir + "/track.final.mp3", std::string(ImGui::GetClipboardText()));

	// Convert proposes the name without its last extension and the local agent as creator.
	ASSERT_TRUE(click(kChat, "Convert to mod..."));
	render();
	EXPECT_TRUE(has("Convert to Mod", "Convert"));
	EXPECT_TRUE(drawn("Type:        Music mod"));
	ASSERT_TRUE(click("Convert to Mod", "Convert"));
	// "track.final.mp3" becomes "track.final": only the part after the last dot is dropped. The
	// source keeps the full stored path.
	ASSERT_EQ(1u, g_F.converts.size());
	EXPECT_EQ("track.final", g_F.converts[0].name);
	EXPECT_EQ("Ace", g_F.converts[0].creator);
	EXPECT_EQ("music,user-converted", g_F.converts[0].tags);
	EXPECT_EQ("1.0.0", g_F.converts[0].version);
	EXPECT_EQ(dir + "/track.final.mp3", g_F.converts[0].src);
	render();
	EXPECT_FALSE(has("Convert to Mod", "Convert"));
}

TEST_F(Friends, ConvertStaysDisabledWhileTheCreatorIsEmptyAndCancelClosesOnlyTheModal)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(0, chatHistoryAppendAttachment(rook.handle, FT_KIND_MUSIC, "song", "/tmp/song", 1));
	qvguiFriendsChatOpen(rook.handle);
	render();
	render();
	ASSERT_TRUE(click(kChat, "Convert to mod..."));
	render();
	// Empty the creator: select all, delete.
	ASSERT_TRUE(click("Convert to Mod", "Creator"));
	ImGuiIO &io = ImGui::GetIO();
	// Ctrl goes down before A to make the shortcut, and is released before Backspace goes down, so
	// Backspace arrives as a plain key that deletes the selection.
	io.AddKeyEvent(ImGuiMod_Ctrl, true);
	io.AddKeyEvent(ImGuiKey_A, true);
	render();
	io.AddKeyEvent(ImGuiKey_A, false);
	io.AddKeyEvent(ImGuiMod_Ctrl, false);
	io.AddKeyEvent(ImGuiKey_Backspace, true);
	render();
	io.AddKeyEvent(ImGuiKey_Backspace, false);
	render();
	// A disabled button is still recorded, so the click itself succeeds; what counts is that no
	// conversion was requested and that the modal is still there.
	ASSERT_TRUE(click("Convert to Mod", "Convert"));
	EXPECT_TRUE(g_F.converts.empty());
	EXPECT_TRUE(has("Convert to Mod", "Convert"));
	// The cancel action closes the modal, not the chat panel under it.
	tap(SDL_SCANCODE_ESCAPE);
	render();
	EXPECT_FALSE(has("Convert to Mod", "Convert"));
	EXPECT_EQ(1, qvguiFriendsChatIsOpen());
}

TEST_F(Friends, TwoReceivedModsShowTheModalOneAfterTheOther)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// The first sender is unknown and the second is a friend, which selects two different
	// explanations. The second entry also has no name.
	g_F.pending = { { "alpha.mod", "Alpha Pack", 0x1234u }, { "beta.mod", "", rook.handle } };
	EXPECT_EQ(1, qvguiFriendsAnySurfaceIsOpen());
	render();
	render();
	EXPECT_TRUE(drawn("Alpha Pack"));
	EXPECT_TRUE(drawn("This mod was downloaded from a player who is not in your friends list. It was installed "
					  "disabled."));
	ASSERT_TRUE(click("Downloaded Mod", "Keep disabled"));
	EXPECT_EQ(1, g_F.declines);
	// The answer took the first entry off the queue, so the following frames show the modal for
	// the second.
	render();
	render();
	EXPECT_TRUE(drawn("beta.mod")) << "no name: the id is the title";
	EXPECT_TRUE(drawn("This mod was sent by your friend Rook without a request from you. It was installed disabled."));
	ASSERT_TRUE(click("Downloaded Mod", "Enable now"));
	EXPECT_EQ(1, g_F.accepts);
	render();
	EXPECT_FALSE(has("Downloaded Mod", "Enable now"));
	EXPECT_EQ(0, qvguiFriendsAnySurfaceIsOpen());
}

// [SECTION] add friend, invitations, profile

TEST_F(Friends, AddByCodeKeepsTheModalOnAFailureAndAddsTheFriendOnSuccess)
{
	qvguiFriendsSidebarOpen();
	render();
	render();
	ASSERT_TRUE(click(kSidebar, "Add by code"));
	render();
	ASSERT_TRUE(has("Add Friend", "Add"));
	// Text that does not decode to a handle. The modal has to stay open with the reason, and the
	// store has to stay empty.
	ASSERT_TRUE(type("Add Friend", "Code", "not a code"));
	ASSERT_TRUE(click("Add Friend", "Add"));
	render();
	EXPECT_TRUE(drawn("Could not add: invalid code or list is full."));
	EXPECT_TRUE(has("Add Friend", "Add"));
	EXPECT_EQ(0, socialFriendCount());

	// The cancel action is the modal's: the sidebar stays.
	g_F.sounds.clear();
	tap(SDL_SCANCODE_ESCAPE);
	render();
	EXPECT_FALSE(has("Add Friend", "Add"));
	EXPECT_EQ(1, qvguiFriendsSidebarIsOpen());
	EXPECT_EQ(std::vector<s32>{ 13 }, g_F.sounds) << "the back sound, once";

	peerfix::Peer rook("Rook");
	g_F.sounds.clear();
	ASSERT_TRUE(click(kSidebar, "Add by code"));
	EXPECT_EQ(std::vector<s32>{ 1 }, g_F.sounds) << "the open sound";
	render();
	EXPECT_FALSE(drawn("Could not add: invalid code or list is full.")) << "closing cleared the status";
	// The field is empty again after the modal was cancelled; otherwise the valid code would be
	// added to the rejected text and fail as well.
	ASSERT_TRUE(type("Add Friend", "Code", peerfix::codeOf(rook.handle).c_str()));
	ASSERT_TRUE(type("Add Friend", "Nickname", "Birdie"));
	ASSERT_TRUE(click("Add Friend", "Add"));
	render();
	EXPECT_FALSE(has("Add Friend", "Add"));
	ASSERT_EQ(1, socialFriendCount());
	EXPECT_EQ(rook.handle, socialFriendAt(0)->handle);
	EXPECT_STREQ("Birdie", socialFriendAt(0)->nickname);
	EXPECT_TRUE(has(kSidebar, "Message"));
	// The new friend's first frames are taken although its key is not bound yet.
	hello(rook, PRESENCE_ONLINE_IDLE);
	ASSERT_NE(nullptr, presencePeerByHandle(rook.handle));
}

TEST_F(Friends, InvitationsAreAnsweredOnTheWire)
{
	peerfix::Peer rook("Rook"), vale("Vale");
	rook.befriend();
	vale.befriend();
	struct {
		peerfix::Peer *from;
		u8 kind;
		const char *text;
		const char *button;
		// The expected byte 18 of the response: 1 for accepted and 0 for declined.
		u8 accepted;
	} cases[] = {
		{ &rook, 1, "Rook invited you to match", "Accept", 1 },
		{ &vale, 3, "Vale invited you to listening room", "Decline", 0 },
	};
	// An answer is sent to the friend's endpoint, so each friend needs one that is still valid.
	for (peerfix::Peer *p : { &rook, &vale }) {
		ASSERT_EQ(1, socialFriendUpdateEndpoint(p->handle, 0x7f000001u, p->port, 3600));
	}
	g_PresenceBindPort = 0;
	qvguiFriendsSidebarOpen();
	for (const auto &c : cases) {
		c.from->toPresence(c.from->presence(PRESENCE_KIND_INVITE, PRESENCE_ONLINE_IDLE, socialMyHandle(), c.kind));
		// Each round answers its invitation before the next one arrives, so exactly one is waiting
		// here.
		ASSERT_EQ(1, presenceInviteCount());
		c.from->received(); // the contact's own answers
		render();
		render();
		EXPECT_TRUE(drawn(c.text));
		ASSERT_TRUE(click(kSidebar, c.button)) << c.button;
		EXPECT_EQ(0, presenceInviteCount());
		bool answered = false;
		for (const auto &f : c.from->received()) {
			// The size check comes first because bytes 6 and 18 are read from the frame.
			if (f.size() == PRESENCE_FRAME_SIZE && f[6] == PRESENCE_KIND_INVITE_RESPONSE) {
				EXPECT_EQ(c.accepted, f[18]) << c.button;
				answered = true;
			}
		}
		EXPECT_TRUE(answered) << c.button;
		render();
		EXPECT_FALSE(drawn(c.text));
	}
}

TEST_F(Friends, ConnectionsShowEachSlotsStateAndDismissDropsAFailedOne)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// One slot for each text: state 1 is a sent invitation, state 2 shows its tier label, and
	// state 4 is a failure. With fail set to 4 the slot's own reason text is shown; with fail set
	// to 2 it is the fixed text about a blocking network, although no reason text was filled in.
	FriendsGroupSlot inv = {}, res = {}, fail = {}, blocked = {};
	inv.handle = rook.handle;
	inv.state = 1;
	// A handle that is not in the friend list, so the row says "friend" instead of a name.
	res.handle = 0x77u;
	res.state = 2;
	snprintf(res.tierLabel, sizeof(res.tierLabel), "Trying NAT traversal...");
	fail.handle = 0x78u;
	fail.state = 4;
	fail.fail = 4;
	snprintf(fail.reasonText, sizeof(fail.reasonText), "invite rejected");
	blocked.handle = 0x79u;
	blocked.state = 4;
	blocked.fail = 2;
	g_F.slots = { inv, res, fail, blocked };
	qvguiFriendsSidebarOpen();
	render();
	render();
	EXPECT_TRUE(drawn("Connections"));
	EXPECT_TRUE(drawn("Rook -- invite sent, waiting..."));
	EXPECT_TRUE(drawn("friend -- Trying NAT traversal..."));
	EXPECT_TRUE(drawn("friend -- invite rejected"));
	EXPECT_TRUE(drawn("Connection failed. Your network blocks the traffic this game uses. Contact your network admin "
					  "or try a different network."));
	ASSERT_TRUE(click(kSidebar, "Dismiss"));
	// Two slots have failed and both offer Dismiss. The click must drop only the first, 0x78, and
	// leave 0x79 alone.
	EXPECT_EQ(std::vector<u32>{ 0x78u }, g_F.drops) << "one drop a frame, the first failed slot";

	g_F.slots.clear();
	render();
	EXPECT_FALSE(drawn("Connections"));
}

TEST_F(Friends, ProfileShowsStatsAndPublicModsAndTheCancelActionClosesOnlyIt)
{
	peerfix::Peer rook("Rook"), vale("Vale");
	rook.befriend();
	vale.befriend();
	socialFriendSetNickname(peerfix::codeOf(rook.handle).c_str(), "Birdie");
	g_F.hasProfile = true;
	g_F.profile.owner_handle = rook.handle;
	g_F.profile.kills = 12;
	g_F.profile.deaths = 3;
	g_F.profile.missions_completed = 7;
	share_mod_entry_t mine = {}, other = {};
	mine.owner_handle = rook.handle;
	snprintf(mine.mod_id, sizeof(mine.mod_id), "rook.maps");
	snprintf(mine.display_name, sizeof(mine.display_name), "Rook Maps");
	snprintf(mine.version, sizeof(mine.version), "2.1");
	mine.size_bytes = 4096;
	// A copy with another owner and id but the same display name, so only the line with the id can
	// tell whether this mod was drawn by mistake.
	other = mine;
	other.owner_handle = vale.handle;
	snprintf(other.mod_id, sizeof(other.mod_id), "vale.skins");
	// The other friend's mod comes first, so a profile that took the first entry instead of
	// filtering by owner would request the wrong mod.
	g_F.aggregate = { other, mine };

	qvguiFriendsSidebarOpen();
	render();
	render();
	ASSERT_TRUE(click(kSidebar, "Profile"));
	render();
	EXPECT_TRUE(drawn("\"Birdie\""));
	EXPECT_TRUE(drawn("Kills:    12"));
	EXPECT_TRUE(drawn("Deaths:   3"));
	EXPECT_TRUE(drawn("Missions: 7"));
	EXPECT_TRUE(drawn("Rook Maps v2.1"));
	// 4096 bytes divided by 1024 are shown as 4 KB.
	EXPECT_TRUE(drawn("rook.maps  -  4 KB"));
	EXPECT_FALSE(drawn("vale.skins  -  4 KB")) << "only the friend's own mods";
	EXPECT_TRUE(drawn("State:    Offline"));
	ASSERT_TRUE(click("Player Profile", "Request download"));
	ASSERT_EQ(1u, g_F.modRequests.size());
	EXPECT_EQ(rook.handle, g_F.modRequests[0].first);
	EXPECT_EQ("rook.maps", g_F.modRequests[0].second);
	ASSERT_TRUE(click("Player Profile", "Subscribe to listening room"));
	EXPECT_EQ(LR_STATE_LISTENER, listeningRoomState());
	EXPECT_EQ(rook.handle, listeningRoomHostHandle());

	// The cancel key closes the profile, which lies on top, and leaves the sidebar under it open.
	tap(SDL_SCANCODE_ESCAPE);
	render();
	EXPECT_FALSE(has("Player Profile", "Close"));
	EXPECT_EQ(1, qvguiFriendsSidebarIsOpen());

	// Vale has broadcast nothing.
	qvguiFriendsProfileOpen(vale.handle);
	render();
	render();
	EXPECT_TRUE(drawn("(Friend has not broadcast stats yet -- arrives within ~60s of contact.)"));
	ASSERT_TRUE(click("Player Profile", "Close"));
	EXPECT_FALSE(has("Player Profile", "Close"));
}

// [SECTION] social panel

TEST_F(Friends, CardsOutOfViewAreSkippedUntilScrolledTo)
{
	// Thirty cards are more than the panel can show at this size. These friends exist only as
	// codes in the store, since no frames are exchanged with them.
	for (s32 i = 0; i < 30; i++) {
		char code[96], name[16];
		ASSERT_EQ(0, socialEncodeHandle(0x1000u + (u32)i, code, sizeof(code)));
		snprintf(name, sizeof(name), "Pal %02d", i);
		ASSERT_EQ(1, socialFriendAdd(code, name));
	}
	qvguiFriendsSocialOpen();
	render();
	render();
	EXPECT_TRUE(drawn("Pal 00"));
	EXPECT_FALSE(drawn("Pal 29"));
	ImGuiIO &io = ImGui::GetIO();
	// ImGui scrolls the window under the pointer, so the pointer is placed in the middle of the
	// screen, over the panel.
	io.AddMousePosEvent(W / 2.0f, H / 2.0f);
	// Scrolls until the last card is drawn. The limit of 40 steps ends the loop if it never
	// appears, and the check after it then fails.
	for (s32 i = 0; i < 40 && !drawn("Pal 29"); i++) {
		io.AddMouseWheelEvent(0.0f, -20.0f);
		render();
	}
	EXPECT_TRUE(drawn("Pal 29"));
	// The first card must have dropped out of the drawing, which shows that skipping works above
	// the visible part as well as below it.
	EXPECT_FALSE(drawn("Pal 00"));
	// The last card's buttons work like the first's.
	ASSERT_TRUE(click(kPanel, "Profile"));
	EXPECT_TRUE(has("Player Profile", "Close"));
}

TEST_F(Friends, TheSixTabsCycleWithTheTabActionsExceptUnderABlockingModal)
{
	qvguiFriendsSocialOpen();
	render();
	render();
	EXPECT_EQ(0, qvguiFriendsSocialActiveTab());
	// One text for each tab, at the tab's own index; each is what that tab shows with empty
	// stores.
	const char *const marks[6] = { "No friends yet. Use \"Add by code\".", "No one is blocked.",
		"No replays yet. Start recording to create one.", "Not in a listening room.",
		"None registered. Select an installed mod below to flag it public.", "My connect code" };
	EXPECT_TRUE(drawn(marks[0]));
	// Six steps from tab 0 visit 1 to 5 and come back to 0, since 6 % 6 is 0.
	for (s32 t = 1; t <= 6; t++) {
		tap(SDL_SCANCODE_PAGEDOWN);
		EXPECT_EQ(t % 6, qvguiFriendsSocialActiveTab());
		render();
		EXPECT_TRUE(drawn(marks[t % 6])) << t;
	}
	tap(SDL_SCANCODE_PAGEUP);
	EXPECT_EQ(5, qvguiFriendsSocialActiveTab()) << "back from the first wraps to the last";
	render();
	EXPECT_TRUE(drawn(std::string("Visibility: ") + qvguiFriendsVisibilityLabel(socialVisibilityGet())));
	EXPECT_TRUE(drawn("Pairs:     0"));

	// With the modal open the tab key must do nothing, so the panel stays on tab 5.
	qvguiFriendsAddFriendOpen();
	render();
	tap(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(5, qvguiFriendsSocialActiveTab());

	// Opening on Public mods selects it once; the player may then move on.
	qvguiFriendsResetForTest();
	qvguiFriendsSocialOpenPublicMods();
	render();
	render();
	EXPECT_EQ(4, qvguiFriendsSocialActiveTab());
	EXPECT_TRUE(drawn("No valid installed mods"));
	ASSERT_TRUE(click(kPanel, "Add selected mod"));
	EXPECT_EQ(0, shareModPublicCount()) << "nothing chosen, nothing published";
	render();
	tap(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(5, qvguiFriendsSocialActiveTab());
	// A further frame after leaving the tab: if the open call's choice were applied on every
	// frame, the panel would jump back to tab 4 here.
	render();
	EXPECT_EQ(5, qvguiFriendsSocialActiveTab()) << "the open call's tab is selected once";
}

TEST_F(Friends, SettingsWriteVisibilityAndTheNotificationMask)
{
	qvguiFriendsSocialOpen();
	render();
	// One step back from tab 0 wraps to the settings on tab 5.
	tap(SDL_SCANCODE_PAGEUP);
	ASSERT_EQ(5, qvguiFriendsSocialActiveTab());
	ASSERT_TRUE(click(kPanel, "Appear Offline"));
	EXPECT_EQ(SOCIAL_VIS_APPEAR_OFFLINE, socialVisibilityGet());
	const u32 mask = socialNotifMaskGet();
	// The click flips the bit, so it must be set beforehand for the check below to mean that it
	// was switched off.
	ASSERT_TRUE(mask & SOCIAL_NOTIF_SOCIAL);
	ASSERT_TRUE(click(kPanel, "Social / achievements"));
	EXPECT_EQ(mask & ~SOCIAL_NOTIF_SOCIAL, socialNotifMaskGet());
	// The choice must reach the file on disk as well as the mask in memory.
	EXPECT_NE(std::string::npos, peerfix::textOf(home + "/social/presence.json").find("\"social\": false"))
		<< peerfix::textOf(home + "/social/presence.json");
	// A came-online toast is no longer queued.
	EXPECT_EQ(0, qvguiToastEnqueue(0, 1, "Rook came online", ""));
}

TEST_F(Friends, AListenerSeesTheHostsTracksWithWhatIsStillMissing)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(0, listeningRoomSubscribe(rook.handle));
	qvguiFriendsSocialOpen();
	render();
	for (s32 i = 0; i < 3; i++) {
		tap(SDL_SCANCODE_PAGEDOWN);
	}
	ASSERT_EQ(3, qvguiFriendsSocialActiveTab());
	render();
	EXPECT_TRUE(drawn("Listening to Rook"));
	EXPECT_TRUE(drawn("Waiting for the host to share their playlist..."));
	EXPECT_FALSE(has(kPanel, "Save current track permanently")) << "no current track";

	// The host's announcement, as the share service hands it over: nothing of it is installed here.
	lr_track_t t[3] = {};
	const char *names[3] = { "Opening", "Chase", "Finale" };
	for (s32 i = 0; i < 3; i++) {
		snprintf(t[i].track_id, sizeof(t[i].track_id), "mod:track%d", i);
		snprintf(t[i].display_name, sizeof(t[i].display_name), "%s", names[i]);
	}
	// Three tracks with index 1 as the current one, so "Chase" gets the marker. As none is
	// installed here, the current track shows as downloading and the others as queued.
	ASSERT_EQ(0, listeningRoomApplyHostTracks(rook.handle, t, 3, 1));
	render();
	EXPECT_TRUE(drawn("  Opening (queued)"));
	EXPECT_TRUE(drawn("> Chase (downloading...)"));
	EXPECT_TRUE(drawn("  Finale (queued)"));
	EXPECT_TRUE(has(kPanel, "Save current track permanently"));
	ASSERT_TRUE(click(kPanel, "Leave room"));
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
	render();
	EXPECT_TRUE(drawn("Not in a listening room."));
}

TEST_F(Friends, AHostBuildsItsPlaylistFromTheTab)
{
	qvguiFriendsSocialOpen();
	render();
	for (s32 i = 0; i < 3; i++) {
		tap(SDL_SCANCODE_PAGEDOWN);
	}
	ASSERT_TRUE(click(kPanel, "Host a room"));
	EXPECT_EQ(LR_STATE_HOST, listeningRoomState());
	render();
	EXPECT_TRUE(drawn("You are hosting"));
	const struct {
		// The second entry has an empty name, so the loop leaves that field alone and the track
		// must take its id as its name.
		const char *id, *name;
	} adds[] = { { "mod:theme", "Theme" }, { "mod:chase", "" } };
	for (const auto &a : adds) {
		ASSERT_TRUE(type(kPanel, "track id", a.id));
		if (a.name[0]) {
			ASSERT_TRUE(type(kPanel, "name", a.name));
		}
		ASSERT_TRUE(click(kPanel, "Add"));
	}
	ASSERT_EQ(2, listeningRoomTrackCount());
	EXPECT_STREQ("mod:chase", listeningRoomTrackAt(1)->display_name) << "no name: the id";
	// An empty id adds nothing.
	ASSERT_TRUE(click(kPanel, "Add"));
	EXPECT_EQ(2, listeningRoomTrackCount());
	render();
	EXPECT_TRUE(drawn("  Theme"));
	ASSERT_TRUE(click(kPanel, "Play"));
	// Each track has its own Play button; the click reaches the first, so track 0 becomes the
	// current one.
	EXPECT_EQ(0, listeningRoomCurrentIdx());
	render();
	EXPECT_TRUE(drawn("> Theme"));
	ASSERT_TRUE(click(kPanel, "Remove"));
	ASSERT_EQ(1, listeningRoomTrackCount());
	// Removing the first track moves the second from index 1 to index 0.
	EXPECT_STREQ("mod:chase", listeningRoomTrackAt(0)->track_id);
	ASSERT_TRUE(click(kPanel, "Stop hosting"));
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
}

TEST_F(Friends, TheReplayListRefreshesByItselfOnlyWhileItsTabIsShown)
{
	qvguiFriendsSocialOpen();
	render();
	// Longer than the refresh interval, so a refresh here could only mean that the list is kept up
	// to date behind another tab.
	peerfix::advance(6000);
	render();
	EXPECT_EQ(0, g_F.replayRefreshes) << "the Friends tab is shown";
	tap(SDL_SCANCODE_PAGEDOWN);
	tap(SDL_SCANCODE_PAGEDOWN);
	ASSERT_EQ(2, qvguiFriendsSocialActiveTab());
	// Tapping to the tab renders several frames, yet only one refresh is made, because the clock
	// does not move in between.
	EXPECT_EQ(1, g_F.replayRefreshes) << "on first showing";
	// Exactly the interval. The comparison is strict, so the refresh is due only one millisecond
	// later.
	peerfix::advance(5000);
	render();
	EXPECT_EQ(1, g_F.replayRefreshes) << "5,000 ms are not more than 5,000";
	peerfix::advance(1);
	render();
	EXPECT_EQ(2, g_F.replayRefreshes);
	ASSERT_TRUE(click(kPanel, "Refresh"));
	// The button refreshes at once, whatever the interval, and the frames of the click add no
	// second refresh.
	EXPECT_EQ(3, g_F.replayRefreshes);
}

// [SECTION] shell

TEST_F(Friends, TheCancelActionClosesChatThenPanelThenSidebar)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	// The sidebar is opened after the panel but is closed last, which shows that cancelling
	// follows a fixed order of surfaces and not the order in which they were opened.
	qvguiFriendsSocialOpen();
	qvguiFriendsSidebarOpen();
	qvguiFriendsChatOpen(rook.handle);
	render();
	EXPECT_TRUE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, qvguiFriendsChatIsOpen());
	EXPECT_EQ(1, qvguiFriendsSocialIsOpen());
	EXPECT_EQ(1, qvguiFriendsSidebarIsOpen());
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, qvguiFriendsSocialIsOpen());
	EXPECT_EQ(1, qvguiFriendsSidebarIsOpen());
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, qvguiFriendsSidebarIsOpen());
	EXPECT_EQ(0, qvguiFriendsAnySurfaceIsOpen());
	// The pool entry is held while any surface is open and given back with the last one.
	EXPECT_FALSE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
}

TEST_F(Friends, TheShellClosesWhenAnotherScreenTakesTheMenuPool)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	qvguiFriendsSocialOpen();
	qvguiFriendsChatOpen(rook.handle);
	qvguiFriendsAddFriendOpen();
	render();
	ASSERT_TRUE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
	// Remembers the log position, so that only lines written after this point are counted.
	const u32 since = sysLogEntryGetSequence();
	// Takes the entry away behind the shell's back. The shell finds out in the next frame and has
	// to close all its surfaces, the modal included, instead of acquiring the entry again.
	menupoolReleaseAll(); // as a stage change does
	render();
	EXPECT_EQ(1, guitest::logCount("MENU_IMGUI: social shell closed -- another screen took the menu pool", since));
	EXPECT_EQ(0, qvguiFriendsSocialIsOpen());
	EXPECT_EQ(0, qvguiFriendsChatIsOpen());
	EXPECT_EQ(0, qvguiFriendsAnySurfaceIsOpen());
	EXPECT_FALSE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
	render();
	EXPECT_FALSE(has(kPanel, "Close"));
	EXPECT_FALSE(has("Add Friend", "Add"));

	// Opened again, it holds the pool again.
	qvguiFriendsSocialOpen();
	render();
	EXPECT_TRUE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
	EXPECT_TRUE(has(kPanel, "Close"));
}

TEST_F(Friends, TheSocialToggleFlipsTheSidebarAndPushToTalkFollowsTheKey)
{
	qvguiFriendsSidebarOpen();
	render();
	tap(SDL_SCANCODE_TAB);
	EXPECT_EQ(0, qvguiFriendsSidebarIsOpen());

	g_F.voiceOn = true;
	g_F.voiceMode = VOICE_CAPTURE_PUSH_TO_TALK;
	qvguiFriendsSidebarOpen();
	render();
	amtest::key(SDL_SCANCODE_V, true);
	// The key is held over two frames and must begin talking only once; the end comes with the
	// release.
	render();
	render();
	EXPECT_EQ(1, g_F.pttBegins);
	EXPECT_EQ(0, g_F.pttEnds);
	amtest::key(SDL_SCANCODE_V, false);
	render();
	EXPECT_EQ(1, g_F.pttEnds);
	g_F.voiceMode = VOICE_CAPTURE_VOICE_ACTIVE;
	tap(SDL_SCANCODE_V);
	EXPECT_EQ(1, g_F.pttBegins) << "no push-to-talk in the voice-activated mode";
}

TEST_F(Friends, TheStatusIndicatorHidesDuringARunningMatchUntilItsPauseMode)
{
	const std::string code = socialMyConnectCode();
	// The text up to the connect code, with the state's label taken from the shell itself, so the
	// check does not depend on the label's wording.
	const std::string state = std::string("Ace | ") + qvguiFriendsStateLabel(presenceGetLocalState()) + " | ";
	const struct {
		s32 running, paused, vis;
		bool shown;
		std::string text;
	} cases[] = {
		{ 0, 0, SOCIAL_VIS_PUBLIC, true, state },
		{ 1, 0, SOCIAL_VIS_PUBLIC, false, "" },
		{ 1, 1, SOCIAL_VIS_PUBLIC, false, "" },
		{ 1, 2, SOCIAL_VIS_PUBLIC, true, state },
		{ 0, 0, SOCIAL_VIS_APPEAR_OFFLINE, true, "Ace | Appear Offline | " },
	};
	for (const auto &c : cases) {
		g_F.matchRunning = c.running;
		g_F.paused = c.paused;
		// The visibility is set for each case, because the last one changes it to Appear Offline,
		// which replaces the state's label.
		socialVisibilitySet(c.vis);
		render();
		const lobbytest::Drawn *pill = nullptr;
		for (const lobbytest::Drawn &d : g_Drawn) {
			if (d.foreground && d.text.rfind("Ace | ", 0) == 0) {
				pill = &d;
			}
		}
		EXPECT_EQ(c.shown, pill != nullptr) << c.running << " " << c.paused;
		if (pill) {
			// rfind with position 0 matches only at the start, so this is a prefix check; the
			// connect code is looked for separately behind it.
			EXPECT_EQ(0u, pill->text.rfind(c.text, 0)) << pill->text;
			EXPECT_NE(std::string::npos, pill->text.find(" | " + code)) << pill->text;
		}
	}
	// A click on the pill opens the sidebar.
	g_F.matchRunning = 0;
	socialVisibilitySet(SOCIAL_VIS_PUBLIC);
	render();
	// Searched again after the new frame, because the pointer leads into g_Drawn, and each render
	// records the text anew. For the same reason its position is read before the next render.
	const lobbytest::Drawn *pill = nullptr;
	for (const lobbytest::Drawn &d : g_Drawn) {
		if (d.foreground && d.text.rfind("Ace | ", 0) == 0) {
			pill = &d;
		}
	}
	ASSERT_NE(pill, nullptr);
	ImGuiIO &io = ImGui::GetIO();
	// A few pixels inward from the text's upper left corner, which lies inside the indicator. The
	// click is made by hand because the indicator is found by its text and not as a recorded item.
	io.AddMousePosEvent(pill->pos.x + 4.0f, pill->pos.y + 4.0f);
	render();
	io.AddMouseButtonEvent(0, true);
	render();
	io.AddMouseButtonEvent(0, false);
	render();
	EXPECT_EQ(1, qvguiFriendsSidebarIsOpen());
}

TEST_F(Friends, TheMainMenusSocialAndPublicModsButtonsOpenThePanelOnTheirTabs)
{
	// The main menu runs on its own stage, so the fixture's frames are not used here: menuFrames()
	// and menuClick() step it. The pool is emptied after registration so that nothing holds an
	// entry when the menu opens.
	guitest::menuStageReset();
	qvguiMenuMainMenuResetRegistrationForTests();
	qvguiMenuMainMenuRegister();
	menupoolReleaseAll();
	const struct {
		const char *button, *edge;
		s32 tab;
	} cases[] = { { "Social", "edge=social rc=0 ok=1", 0 }, { "Public Mods", "edge=public_mods rc=0 ok=1", 4 } };
	for (const auto &c : cases) {
		qvguiMainMenuOpenAtView(0, "test");
		guitest::menuFrames(2);
		const u32 since = sysLogEntryGetSequence();
		ASSERT_TRUE(guitest::menuClick("##main_menu", c.button)) << c.button;
		EXPECT_EQ(1, guitest::logCount(c.edge, since)) << c.button;
		EXPECT_EQ(1, qvguiFriendsSocialIsOpen()) << c.button;
		// The panel is already open after the click, but its tab is selected while drawing, so one
		// frame is needed before the active tab is read.
		guitest::menuFrames(1);
		EXPECT_EQ(c.tab, qvguiFriendsSocialActiveTab()) << c.button;
		EXPECT_TRUE(menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
		// Closes the panel and sets the stage up again, so the second button starts from the same
		// closed state as the first.
		qvguiFriendsResetForTest();
		guitest::menuStageClose();
		guitest::menuStageReset();
	}
	guitest::menuStageClose();
}

} // namespace
