// The match settings screens on the headless GUI, opened through the real
// menu engine and hot-swap registry over the real catalog, mod playlist,
// music queue and match configuration: a team name typed too long is
// stored cut, the handicap percentages stored at their edges, playlist
// rows added and removed one at a time, a full playlist refusing a
// seventeenth track, the room told of changes only by its leader on a
// network session, the menu music back after a preview, and the opening
// frame's back press ignored on every screen, and the library's limit.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "audio.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/music.h"
#include "matchconfig.h"
#include "menupool.h"
#include "net.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_menu_adaptors.h"
#include "system.h"

using namespace guitest;

// The tests and the wrapped functions below talk through these file statics. They outlive a test,
// so SetUp puts each of them back to its start value.
static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
static s32 s_RoomSends = 0;
static std::vector<std::string> s_ModPlays;
static s32 s_ModStops = 0;

// With the linker's --wrap option, calls to the plain name from other objects land in the __wrap_
// function. Here the cancel action reads as held for as long as a test leaves the flag set, frame
// after frame.
extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

// Counts the update in place of sending it, so a test can act as if in a session without a
// connection.
extern "C" void __wrap_netSendRoomPlaylistUpdate(void)
{
	s_RoomSends++;
}

// Answers 1 without opening the path. A null path is kept as an empty string, because building a
// std::string from null is undefined.
extern "C" s32 __wrap_modMusicPlay(const char *path)
{
	s_ModPlays.push_back(path ? path : "");
	return 1;
}

extern "C" void __wrap_modMusicStop(void)
{
	s_ModStops++;
}

namespace {

const char *const kTunes = "##qvms_tunes";

// Rebuilds the match configuration from zero. The simulant goes to slot 1, so setHumans(2, 1)
// gives human, simulant, human; no other slot can become a simulant, so bots is passed as 0 or 1.
void setHumans(s32 humans, s32 bots)
{
	memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
	s32 n = 0;
	for (s32 i = 0; i < humans + bots; i++) {
		matchslot &s = g_MatchConfig.slots[n++];
		// A simulant between the humans: the rows count humans only.
		s.type = i == 1 && bots > 0 ? MATCHSLOT_BOT : MATCHSLOT_PLAYER;
		snprintf(s.name, sizeof(s.name), "Slot%d", i);
	}
	g_MatchConfig.numSlots = (u8)n;
}

// Copies the ids into strings of its own, so a list taken before a click can be compared with the
// one after it.
std::vector<std::string> playlist(void)
{
	std::vector<std::string> ids;
	for (s32 i = 0; i < audioGetModPlaylistCount(); i++) {
		ids.push_back(audioGetModPlaylistEntry(i));
	}
	return ids;
}

// Each test starts with no session, an empty playlist, shuffle off and fresh records, then drives
// the screens through the helpers below.
class MpSettings : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuMpSettingsResetRegistrationForTests();
		qvguiMenuMpSettingsRegister();
		menuStageReset();
		menupoolReleaseAll();
		// The library test counts mod tracks exactly (64 listed, 2 left over), which holds only if
		// no track of an earlier test is still in the catalog.
		assetCatalogInit();
		audioClearModPlaylist();
		audioSetModShuffle(0);
		s_Cancel = false;
		s_Sounds.clear();
		s_RoomSends = 0;
		s_ModPlays.clear();
		s_ModStops = 0;
	}
	void TearDown() override
	{
		// The screen is closed first, before the playlist, the match slots and the client pointer
		// it may draw from are cleared.
		menuStageClose();
		audioClearModPlaylist();
		memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
		leaveSession();
		GuiTest::TearDown();
	}
	// Used by TearDown and by the offline case of the room test, which must undo the session a
	// case before it may have set up.
	static void leaveSession(void)
	{
		g_NetMode = NETMODE_NONE;
		g_NetDedicated = 0;
		g_NetLocalClient = nullptr;
		memset(&g_Lobby, 0, sizeof(g_Lobby));
	}
	/* A network session with the local client in the lobby, leading it or not. */
	static void joinSession(s32 mode, bool leader)
	{
		// Client 3 stands at lobby index 0, so code that took the client id for a lobby index
		// would look at an empty entry and find no leader.
		g_NetMode = mode;
		g_NetLocalClient = &g_NetClients[3];
		g_NetLocalClient->id = 3;
		memset(&g_Lobby, 0, sizeof(g_Lobby));
		g_Lobby.numPlayers = 1;
		g_Lobby.players[0].active = 1;
		g_Lobby.players[0].clientId = 3;
		g_Lobby.players[0].isLeader = leader ? 1 : 0;
	}
	// Three frames let the screen open and its items be recorded before a test looks for them. The
	// held-back test pushes the dialog itself, because it has to stop at the opening frame.
	void open(menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
	}
	static bool find(const char *window, const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind(window, label, out) != 0;
	}
	static bool drawn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return find(window, label, &it);
	}
	bool click(const char *window, const char *label, bool ctrl = false)
	{
		return menuClick(window, label, ctrl);
	}
	/* Scrolls the library to its end, where the mod rows follow the base game's. */
	static void showModRows(void)
	{
		// Either label may anchor the position; the mouse then goes 20 to the right and 60 below
		// it, over the list. A failed ASSERT here returns from this helper but not from the
		// calling test, whose next click then fails.
		QvguiRecItem it;
		ASSERT_TRUE(find(kTunes, "Library", &it) || find(kTunes, "Shuffle", &it));
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(it.x0 + 20.0f, it.y1 + 60.0f);
		menuFrames();
		// ImGui sends the wheel to the window under the mouse, so the position gets a frame of its
		// own first. Negative is downwards.
		io.AddMouseWheelEvent(0.0f, -20.0f);
		menuFrames(3);
		// Parks the mouse outside the display, so no row stays hovered.
		io.AddMousePosEvent(-1.0f, -1.0f);
		menuFrames();
	}
	// Needs a text field that is already active. Ctrl+A selects the old text so that the typed one
	// replaces it, and each key is pressed and released on separate frames so that ImGui sees
	// both.
	static void typeAndEnter(const char *text)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddKeyEvent(ImGuiMod_Ctrl, true);
		io.AddKeyEvent(ImGuiKey_A, true);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_A, false);
		io.AddKeyEvent(ImGuiMod_Ctrl, false);
		menuFrames();
		io.AddInputCharactersUTF8(text);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, true);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, false);
		menuFrames(2);
	}
	s32 played(s32 id) const
	{
		return countOf(s_Sounds, id);
	}
	static bool onScreen(void)
	{
		return g_Menus[0].curdialog != nullptr;
	}
	// Category 1 is what the library lists as music, and clearing bundled puts the entry among the
	// mod tracks.
	static void registerModTrack(const char *id, const char *name)
	{
		asset_entry *e = assetCatalogRegisterAudio(id, -1, name, 1, 1000, "music/track.ogg");
		ASSERT_NE(e, nullptr);
		e->bundled = 0;
	}
};

TEST_F(MpSettings, EveryRegisterCallLogsAndEachDialogShowsItsScreen)
{
	// Taken after SetUp's own registration, so only the two calls below are counted.
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuMpSettingsRegister();
	qvguiMenuMpSettingsRegister();
	EXPECT_EQ(logCount("qvgui_menu_mpsettings: registered (handicaps + Batch 12 Music & Team Names)", since), 2);

	struct ScreenCase {
		menudialogdef *def;
		const char *window;
		const char *item;
	};
	const ScreenCase cases[] = {
		{ &g_MpTeamNamesMenuDialog, "##qvms_teamnames", "name" },
		{ &g_MpSoundtrackMenuDialog, "##qvms_soundtrack", "Multiple Tunes" },
		{ &g_MpSelectTunesMenuDialog, kTunes, "Shuffle" },
		{ &g_MpHandicapsMenuDialog, "##handicap", "Restore Defaults" },
	};
	setHumans(1, 0);
	for (const ScreenCase &c : cases) {
		SCOPED_TRACE(c.window);
		open(c.def);
		EXPECT_TRUE(drawn(c.window, c.item));
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(MpSettings, ATeamNameTypedTooLongIsStoredCutToElevenCharacters)
{
	// A known old name shows that the typed text replaces it and is not appended.
	qvguiMpsTeamNameSet(0, "Old");
	open(&g_MpTeamNamesMenuDialog);
	ASSERT_TRUE(click("##qvms_teamnames", "name"));
	typeAndEnter("ABCDEFGHIJKLMNOPQRST");
	// The buffer has room for 15 characters, so a result of 11 shows the cut made in storing, not
	// one made by this read.
	char name[16];
	qvguiMpsTeamNameGet(0, name, sizeof(name));
	EXPECT_STREQ(name, "ABCDEFGHIJK");
	EXPECT_GE(played(10), 1);
	qvguiMpsTeamNameGet(1, name, sizeof(name));
	EXPECT_STRNE(name, "ABCDEFGHIJK") << "the edit reached another team";
}

TEST_F(MpSettings, HandicapPercentagesStoreTheirScaleValues)
{
	struct HandicapCase {
		const char *percent;
		u8 stored;
	};
	// The expected values agree with percent times 255 / 200, rounded: 199 gives 253.7 and stores
	// 254, 100 gives 127.5 and stores 128, and 200 reaches 255, the most a u8 holds.
	const HandicapCase cases[] = {
		{ "100", 128 }, { "1", 1 }, { "199", 254 }, { "200", 255 }, { "0", 0 },
	};
	setHumans(2, 1);
	open(&g_MpHandicapsMenuDialog);
	EXPECT_TRUE(drawn("##handicap", "h"));
	for (const HandicapCase &c : cases) {
		SCOPED_TRACE(c.percent);
		// 60 %, so every case is a change.
		matchSetPlayerHandicap(0, 77);
		matchSetPlayerHandicap(1, 77);
		menuFrames();
		s_Sounds.clear();
		// Ctrl-click turns an ImGui slider into a text field, which typeAndEnter then fills.
		ASSERT_TRUE(click("##handicap", "h", true));
		typeAndEnter(c.percent);
		EXPECT_EQ(matchGetPlayerHandicap(0), c.stored);
		EXPECT_EQ(matchGetPlayerHandicap(1), 77) << "the second human's row changed";
		EXPECT_GE(played(10), 1);
	}
	// The last case leaves the players at 0 and 77, so both values have to move to reach neutral.
	ASSERT_TRUE(click("##handicap", "Restore Defaults"));
	EXPECT_EQ(matchGetPlayerHandicap(0), MATCH_HANDICAP_NEUTRAL);
	EXPECT_EQ(matchGetPlayerHandicap(1), MATCH_HANDICAP_NEUTRAL);
}

TEST_F(MpSettings, ChoosingASelectedEntryRemovesThatOneEntryPerClick)
{
	// The test gives these ids no catalog entry, so their rows are found by the id itself.
	for (const char *id : { "x:a", "x:b", "x:c" }) {
		audioAddModPlaylistEntry(id);
	}
	open(&g_MpSelectTunesMenuDialog);
	ASSERT_TRUE(click(kTunes, "x:b"));
	EXPECT_EQ(playlist(), (std::vector<std::string>{ "x:a", "x:c" }));
	EXPECT_EQ(played(13), 1);
	ASSERT_TRUE(click(kTunes, "x:a"));
	EXPECT_EQ(playlist(), (std::vector<std::string>{ "x:c" }));
	EXPECT_FALSE(drawn(kTunes, "Clear All")) << "one entry has nothing to clear all of";
}

TEST_F(MpSettings, AFullPlaylistRefusesASeventeenthTrackYetAnswersAndTellsTheRoom)
{
	registerModTrack("m:aardvark", "Aardvark");
	char id[16];
	for (s32 i = 0; i < AUDIO_PLAYLIST_MAX; i++) {
		snprintf(id, sizeof(id), "x:%02d", i);
		ASSERT_GE(audioAddModPlaylistEntry(id), 0);
	}
	const std::vector<std::string> full = playlist();
	// Leading a session makes the room update observable; offline the count would stay 0 whatever
	// the click did.
	joinSession(NETMODE_CLIENT, true);
	open(&g_MpSelectTunesMenuDialog);
	s_Sounds.clear();
	showModRows();
	ASSERT_TRUE(click(kTunes, "Aardvark"));
	EXPECT_EQ(playlist(), full);
	// The refusal shows in the unchanged playlist alone: the click still gives its sound and one
	// room update.
	EXPECT_EQ(played(3), 1);
	EXPECT_EQ(s_RoomSends, 1);
}

TEST_F(MpSettings, TheLibraryListsSixtyFourModTracksAndTellsOfTheRestOncePerCatalogGeneration)
{
	// Registered by hand because it needs category 0. It must be skipped with a log line and not
	// be counted among the two tracks over the limit (66 - 64).
	asset_entry *sfx = assetCatalogRegisterAudio("m:sfx", 7, "Click", 0, 100, "sfx/click.wav");
	ASSERT_NE(sfx, nullptr);
	sfx->bundled = 0;
	char id[16], name[16];
	for (s32 i = 0; i < 66; i++) {
		snprintf(id, sizeof(id), "m:t%02d", i);
		snprintf(name, sizeof(name), "Track %02d", i);
		registerModTrack(id, name);
	}
	const u32 since = sysLogEntryGetSequence();
	// The catalog does not change between the visits, so the list line comes twice but the notes
	// on left-out entries once.
	for (s32 visit = 0; visit < 2; visit++) {
		open(&g_MpSelectTunesMenuDialog);
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
	EXPECT_EQ(logCount("mod_tracks=64 ", since), 2);
	EXPECT_EQ(logCount("SELECTTUNES: 2 mod and 0 base music entries not listed", since), 1);
	EXPECT_EQ(logCount("SELECTTUNES: skip 'm:sfx' (category=0, want 1 MUSIC)", since), 1);
}

TEST_F(MpSettings, OnlyALeaderOnANetworkSessionTellsTheRoom)
{
	struct SendCase {
		const char *what;
		s32 mode;
		bool leader;
		s32 sends;
	};
	const SendCase cases[] = {
		{ "offline", NETMODE_NONE, true, 0 },
		{ "client leading", NETMODE_CLIENT, true, 1 },
		{ "client not leading", NETMODE_CLIENT, false, 0 },
		{ "listen host leading", NETMODE_SERVER, true, 1 },
	};
	registerModTrack("m:beta", "Beta");
	for (const SendCase &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case needs an empty playlist, or its first click would remove the track instead of
		// adding it.
		audioClearModPlaylist();
		if (c.mode == NETMODE_NONE) {
			leaveSession();
		} else {
			joinSession(c.mode, c.leader);
		}
		open(&g_MpSelectTunesMenuDialog);
		// Cleared after opening, so the count holds what the two clicks cause: 2 when leading a
		// session, otherwise 0.
		s_RoomSends = 0;
		showModRows();
		ASSERT_TRUE(click(kTunes, "Beta"));
		EXPECT_EQ(playlist(), (std::vector<std::string>{ "m:beta" })) << "the local playlist changes anyway";
		// Chosen again, it leaves the playlist.
		ASSERT_TRUE(click(kTunes, "Beta"));
		EXPECT_TRUE(playlist().empty());
		EXPECT_EQ(s_RoomSends, 2 * c.sends);
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(MpSettings, LeavingTheTuneScreenDuringAPreviewRestoresTheMenuMusic)
{
	struct LeaveCase {
		const char *how;
		bool cancel;
	};
	for (const LeaveCase &c : { LeaveCase{ "Back button", false }, LeaveCase{ "cancel action", true } }) {
		SCOPED_TRACE(c.how);
		g_MenuTrack = -1;
		open(&g_MpSelectTunesMenuDialog);
		// If the preview and the menu music were the same track, g_MenuTrack could not show that
		// the music came back, hence the ASSERT_NE.
		const s32 menuMusic = menuChooseMusic();
		const s32 preview = mpGetTrackMusicNum(0);
		ASSERT_NE(preview, menuMusic) << "the preview must differ from the menu music";
		ASSERT_TRUE(click(kTunes, ">"));
		EXPECT_EQ(g_MenuTrack, preview);
		EXPECT_TRUE(drawn(kTunes, "[]"));
		// Drops any stop made while the preview started, so the count below belongs to leaving.
		s_ModStops = 0;
		if (c.cancel) {
			s_Cancel = true;
			menuFrames(2);
			s_Cancel = false;
		} else {
			ASSERT_TRUE(click(kTunes, "Back"));
		}
		EXPECT_FALSE(onScreen());
		EXPECT_EQ(g_MenuTrack, menuMusic);
		EXPECT_GE(s_ModStops, 1);
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(MpSettings, BackHeldWhileOpeningLeavesOnlyOnTheNextFrame)
{
	struct BackCase {
		menudialogdef *def;
		const char *window;
	};
	const BackCase cases[] = {
		{ &g_MpTeamNamesMenuDialog, "##qvms_teamnames" },
		{ &g_MpSoundtrackMenuDialog, "##qvms_soundtrack" },
		{ &g_MpSelectTunesMenuDialog, kTunes },
		{ &g_MpHandicapsMenuDialog, "##handicap" },
	};
	setHumans(1, 0);
	for (const BackCase &c : cases) {
		SCOPED_TRACE(c.window);
		s_Sounds.clear();
		// Set before the push, so the very first frame of the screen already sees back held.
		s_Cancel = true;
		menuPushRootDialog(c.def, MENUROOT_MPSETUP);
		s32 frames = 0;
		// ImGui keeps a window once it is made, so this stops at the opening frame only for a
		// window not yet shown in this context. A second case with the same window would end the
		// loop too early.
		while (!ImGui::FindWindowByName(c.window)) {
			menuFrames();
			ASSERT_LT(++frames, 10);
		}
		EXPECT_TRUE(onScreen()) << "the opening frame's back closed the screen";
		// Back is still held, so these frames must close the screen, with a single back sound.
		menuFrames(2);
		EXPECT_FALSE(onScreen());
		EXPECT_EQ(played(13), 1);
		s_Cancel = false;
		menuStageClose();
		menuStageReset();
	}
}

} // namespace
