// The menu tick and the menu roots: scripted frame sequences over the real
// dialog stack, match pool and players. Services that leave the stage,
// open screens or play sounds are wrapped by recorders (stage_menutick.cmake);
// per-player actions are injected through the action map's wrap.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <stdarg.h>

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "alloc_count.h"
#include "bootsvc.h"
#include "game/player_tick.h"
#include "assetcatalog_svc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/camera.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menutick.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/tex.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "menupool.h"
#include "player_table.h"

extern "C" {
extern s32 g_FileState;
// Tests either push these definitions as they are or compare their addresses with
// curdialog->definition to tell which dialog was opened.
extern struct menudialogdef g_CombatSimulatorMenuDialog;
extern struct menudialogdef g_MpQuickGoMenuDialog;
extern struct menudialogdef g_MpReadyMenuDialog;
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
}

namespace {

// The recorders append here in call order, and many tests compare the whole vector, so order and
// extra calls both count. stage() does not clear it; a test clears it itself just before the tick
// it wants to observe.
std::vector<std::string> g_calls;
// tick() does not empty this set, so an action stays pressed on every following tick until the
// test replaces or clears the entries.
std::set<std::pair<s32, s32>> g_pressed; // (player, action) pressed this frame
std::vector<s32> g_scaleAtOpen;          // g_ScaleX whenever a test dialog opened
std::vector<s32> g_textures;             // general texture indexes loaded
// The catalog wrap hands out this string's buffer directly, so the pointer is good only until the
// string is next assigned.
std::string g_stageId = "base:stage_deep";
bool g_hudPieceInTable = true;

// GCC does not accept the attribute after the declarator of a definition, so a separate
// declaration carries it. It lets the compiler check the arguments of each call() against its
// format.
void call(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void call(const char *fmt, ...)
{
	// vsnprintf cuts longer text to 159 characters and still terminates it, so an expected string
	// must stay below that length to match.
	char buf[160];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	g_calls.emplace_back(buf);
}

bool called(const std::string &what)
{
	for (const std::string &c : g_calls) {
		if (c == what) {
			return true;
		}
	}
	return false;
}

s32 countCalls(const std::string &what)
{
	s32 n = 0;
	for (const std::string &c : g_calls) {
		n += c == what;
	}
	return n;
}

// The test dialogs' handler. Only the open operation is recorded; returning 0 for the rest leaves
// the dialogs without behaviour of their own.
MenuDialogHandlerResult recordOpen(s32 op, menudialogdef *, handlerdata *)
{
	if (op == MENUOP_DIALOGOPEN) {
		g_scaleAtOpen.push_back(g_ScaleX);
	}
	return 0;
}

// The end marker comes first, so both test dialogs are empty and nothing in them can react to
// input.
menuitem s_EndItems[] = {menuitem(MENUITEMTYPE_END, 0, 0, 0, 0)};
// A and B differ in title and address alone. The tests rely on the address to tell them apart.
menudialogdef s_DialogA = {MENUDIALOGTYPE_DEFAULT, "A", s_EndItems, recordOpen, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef s_DialogB = {MENUDIALOGTYPE_DEFAULT, "B", s_EndItems, recordOpen, MENUDIALOGFLAG_LITERALTITLE, nullptr};
// The wrapped loader only works out an index from an entry's address, so the entries can stay
// zeroed.
textureconfig s_GeneralTextures[56];

} // namespace

extern "C" {
// The linker's wrap option redirects calls by symbol name, so these functions need C linkage and
// exact names. The real function does not run unless the wrapper calls it, and none here does.
void __wrap_mainChangeToStage(s32 stagenum) { call("mainChangeToStage(0x%02x)", stagenum); }
void __wrap_qvguiMainMenuOpenAtView(s32 view, const char *reason)
{
	call("qvguiMainMenuOpenAtView(%d,%s)", view, reason);
	// No dialog of the test opens on this path, so recordOpen would miss it; the scale has to be
	// noted here.
	g_scaleAtOpen.push_back(g_ScaleX);
}
void __wrap_playerPause(s32 root) { call("playerPause(%d)", root); }
struct sndstate *__wrap_sndStart(s32, s16 sound, struct sndstate **, s32, s32, f32, s32, s32)
{
	// Sound numbers such as 0x8098 are negative as s16. Without the cast, integer promotion would
	// print 0xffff8098 and the expected strings would not match.
	call("sndStart(0x%x)", (u16)sound);
	return nullptr;
}
void __wrap_musicStartMenu(void) { call("musicStartMenu"); }
void __wrap_musicQueueStopAllEvent(void) { call("musicQueueStopAllEvent"); }
s32 __wrap_actionPressed(s32 player, s32 action) { return g_pressed.count({player, action}) ? 1 : 0; }
void __wrap_sceneStageTransitionPrepare(u32 flags, const char *reason) { call("transition(%u,%s)", flags, reason); }
void __wrap_mpStartMatch(void) { call("mpStartMatch"); }
s32 __wrap_bossfileSave(void)
{
	call("bossfileSave");
	return 0;
}
// The menu is not an argument, so the recorder notes g_MpPlayerNum as it stands at the moment of
// the call. The co-op and counter-op recorders below do the same with the current player number.
void __wrap_func0f17fcb0(s32 silent) { call("func0f17fcb0(%d) menu %d", silent, g_MpPlayerNum); }
void __wrap_mpPushEndscreenDialog(u32 playernum, u32 slot) { call("mpPushEndscreenDialog(%u,%u)", playernum, slot); }
void __wrap_endscreenPushCoop(void) { call("endscreenPushCoop player %d", g_Vars.currentplayernum); }
void __wrap_endscreenPushAnti(void) { call("endscreenPushAnti player %d", g_Vars.currentplayernum); }
void __wrap_endscreenPushSolo(void) { call("endscreenPushSolo"); }
s32 __wrap_isStageDifficultyUnlocked(s32, s32) { return 1; }
void __wrap_qvguiSoloRoomReturn(void) { call("qvguiSoloRoomReturn"); }
void __wrap_bgunFreeGunMem(void) { call("bgunFreeGunMem"); }
void __wrap_playerRemoveChrBody(void) { call("playerRemoveChrBody"); }
s32 __wrap_filemgrSaveOrLoad(struct fileguid *, s32 fdop, s32 playernum)
{
	call("save(%d,%d)", fdop, playernum);
	return 1;
}
void __wrap_gamefileLoadDefaults(struct gamefile *) { call("gamefileLoadDefaults"); }
void __wrap_titleSetNextStage(s32 stagenum) { call("titleSetNextStage(0x%02x)", stagenum); }
void __wrap_titleSetNextMode(s32 mode) { call("titleSetNextMode(%d)", mode); }
void __wrap_setNumPlayers(s32 num) { call("setNumPlayers(%d)", num); }
void __wrap_viBlack(s32 black) { call("viBlack(%d)", black); }
// Sets the requested background without adding to g_calls, so the exact call lists in the tests
// stay free of background changes.
void __wrap_menuSetBackground(s32 bg) { g_MenuData.nextbg = (u8)bg; }
s32 __wrap_inputAutoLockMouse(s32) { return 0; }
// Fixed metrics replace the fonts: every text is 11 high and 6 wide per byte, so "A" measures 6 by
// 11. A null text has width 0.
void __wrap_textMeasure(s32 *h, s32 *w, const char *text, struct fontchar *, struct font *, s32)
{
	*h = 11;
	*w = text ? 6 * (s32)strlen(text) : 0;
}
// The subtraction gives a meaningful index only for an entry of the table g_TexGeneralConfigs
// points at, which SetUp sets to s_GeneralTextures.
void __wrap_texLoadFromConfig(textureconfig *config) { g_textures.push_back((s32)(config - g_TexGeneralConfigs)); }
const char *__wrap_catalogStageIdByStagenum(s32) { return g_stageId.c_str(); }
// File 601 is the one number with a name, and clearing g_hudPieceInTable takes even that away,
// which plays data lacking the model file.
const char *__wrap_romdataFileGetName(s32 filenum) { return filenum == 601 && g_hudPieceInTable ? "HudPiece" : nullptr; }
}

namespace {

// Each test starts on the training stage with one player. A test with several cases calls stage()
// again for each, which renews the players and the menu state but leaves some globals, such as
// var80087260, g_BossFile and the participant pool, for the test to reset.
class MenuTick : public qvtest::PlayerTableTest {
protected:
	void SetUp() override
	{
		PlayerTableTest::SetUp();
		menupoolInit(); // the dialog registry, as at program start
		g_calls.clear();
		g_pressed.clear();
		g_scaleAtOpen.clear();
		g_textures.clear();
		g_stageId = "base:stage_deep";
		g_hudPieceInTable = true;
		stage(STAGE_CITRAINING, 1);
		g_FileState = 1;
		// -1 means that no main menu view is waiting. Zero is a real view, so zeroing this instead
		// would make a tick open the main menu.
		g_PostExitMainMenuView = -1;
		var80087260 = 0;
		g_ViRes = 0;
		g_ClientManifest.num_entries = 0;
		g_BossFile.locktype = 0;
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		mpParticipantPoolInit(0);
		g_TexGeneralConfigs = s_GeneralTextures;
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
	}

	void TearDown() override
	{
		// menuClose() works on the menu selected by g_MpPlayerNum, so the loop moves that number
		// along and skips menus without a dialog. This comes before the participant pool and the
		// players are torn down.
		for (s32 i = 0; i < MAX_MENUS; i++) {
			g_MpPlayerNum = i;
			if (g_Menus[i].curdialog) {
				menuClose();
			}
		}
		g_MpPlayerNum = 0;
		func0f110bf8();
		var80062944 = var80062948 = 0;
		g_TexGeneralConfigs = nullptr;
		mpParticipantPoolFree();
		PlayerTableTest::TearDown();
	}

	/* A fresh stage as the stage loader leaves it. */
	void stage(s32 stagenum, s32 players, s32 coop = -1, s32 anti = -1)
	{
		// coop and anti are player numbers, with -1 for none: {2, 1, -1, 0, 0x1d} is a two-player
		// co-op session. The players must exist before setCurrentPlayerNum() can select one.
		allocate({players, coop, anti, 0, stagenum});
		setCurrentPlayerNum(0);
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.restartlevel = 0;
		g_Vars.mpsetupmenu = 0;
		g_Vars.usingadvsetup = 0;
		g_Vars.modifiedfiles = 0;
		memset(g_Vars.waitingtojoin, 0, sizeof(g_Vars.waitingtojoin));
		for (s32 i = 0; i < 8; i++) {
			g_Vars.playerstats[i].mpindex = i;
		}
		g_Vars.tickmode = TICKMODE_NORMAL;
		// One tick counts as exactly one 60 Hz frame, which the fade values and tick counts in the
		// tests depend on.
		g_Vars.diffframe60f = 1;
		// Starts beyond the first few frames, during which the tick holds back its openings on the
		// training stage. Tests of that wait set the counter to 0 after this call.
		g_Vars.lvframenum = 10;
		// menuReset() takes its buffers from the stage pool. Emptying the pool first keeps
		// repeated stages from using it up; emptying it afterwards would let later allocations
		// overlap those buffers.
		mempResetPool(MEMPOOL_STAGE);
		menuReset();
		// Drops the loads made by menuReset(), so a test sees just the ones that follow.
		g_textures.clear();
	}

	static void openRoot(s32 menunum, menudialogdef *def, s32 root)
	{
		// The push has no menu argument and acts on g_MpPlayerNum. Going back to 0 afterwards
		// keeps later calls on the first menu.
		g_MpPlayerNum = menunum;
		menuPushRootDialog(def, root);
		g_MpPlayerNum = 0;
	}

	static void closeMenu(s32 menunum)
	{
		g_MpPlayerNum = menunum;
		menuClose();
		g_MpPlayerNum = 0;
	}

	static void tick(s32 frames = 1)
	{
		for (s32 i = 0; i < frames; i++) {
			// The counter moves before the tick, so after lvframenum = 0 the first menuTick() sees
			// frame 1 and tick(3) ends on frame 3.
			g_Vars.lvframenum++;
			menuTick();
		}
	}
};

// [SECTION] root exits

TEST_F(MenuTick, SoloEndscreenCloseChangesStageOnNextTickOrReloadsWithRestart)
{
	struct Case {
		s32 restartlevel;
		const char *change;
		s32 postexitview;
	};
	// Without a restart the stage changes to 0x5a and view 1 is left waiting for the main menu.
	// With a restart the same stage 0x1d is loaded again and no view is left.
	for (const Case &c : {Case{0, "mainChangeToStage(0x5a)", 1}, Case{1, "mainChangeToStage(0x1d)", -1}}) {
		SCOPED_TRACE(c.restartlevel);
		stage(0x1d, 1);
		g_PostExitMainMenuView = -1;
		g_Vars.restartlevel = c.restartlevel;
		openRoot(0, &s_DialogA, MENUROOT_ENDSCREEN);
		tick();
		EXPECT_TRUE(g_MenuData.isdialogopen);
		closeMenu(0);
		// Closing only removes the dialog; the exit is carried out by the next tick, which notices
		// that the root is gone. Clearing here limits the comparison to that tick.
		g_calls.clear();
		tick();
		EXPECT_EQ(std::vector<std::string>{c.change}, g_calls);
		EXPECT_EQ(c.postexitview, g_PostExitMainMenuView);
		tick();
		EXPECT_EQ(1, countCalls(c.change)) << "the exit is performed once";
	}

	// The title hands over to the training stage: the main menu opens at view 1 once it is ready.
	stage(STAGE_CITRAINING, 1);
	g_PostExitMainMenuView = 1;
	// Frames 1 to 3 must hold the opening back, and the fourth tick, on frame 4, performs it and
	// sets the waiting view to -1.
	g_Vars.lvframenum = 0;
	g_calls.clear();
	tick(3);
	EXPECT_FALSE(called("qvguiMainMenuOpenAtView(1,post-exit)"));
	EXPECT_TRUE(called("viBlack(0)")) << "the camera is held on the training stage without blanking";
	tick();
	EXPECT_TRUE(called("qvguiMainMenuOpenAtView(1,post-exit)"));
	EXPECT_TRUE(called("playerPause(2)"));
	EXPECT_TRUE(called("sndStart(0x8098)"));
	EXPECT_EQ(-1, g_PostExitMainMenuView);
}

TEST_F(MenuTick, MpEndscreenExitsLogTheirLinesAndReturnToTheLobby)
{
	struct Case {
		const char *name;
		s32 coop, anti, restart, normmp, stageindex, manifest;
		std::vector<std::string> calls;
		std::vector<std::string> logs;
	};
	// The three escaped bytes in the log texts are a right arrow in UTF-8. The space after them
	// also ends the last escape, since a hex escape runs on for as long as hex digits follow.
	const std::vector<Case> cases = {
		{"co-op restart with manifest", 1, -1, 1, 0, 17, 3,
			{"transition(1,menutick MPENDSCREEN restart)", "mainChangeToStage(0x1d)"},
			{"GAMELOOP.MANIFEST: restart-level clearing manifest (3 entries) before STAGE 0x1d reload",
				"GAMELOOP.COOP: MPENDSCREEN restart-level \xe2\x86\x92 mainChangeToStage(0x1d)"}},
		{"combat lobby return", -1, -1, 0, 1, 0, 0,
			{"titleSetNextStage(0x26)", "setNumPlayers(1)", "titleSetNextMode(5)", "mainChangeToStage(0x26)"},
			{"GAMELOOP.CAMPAIGN: MPENDSCREEN \xe2\x86\x92 CITRAINING lobby return"}},
		{"counter-op lobby return with manifest", -1, 1, 0, 0, 4, 2,
			{"transition(1,menutick MPENDSCREEN exit)", "titleSetNextStage(0x26)", "setNumPlayers(1)",
				"titleSetNextMode(5)", "mainChangeToStage(0x26)"},
			{"GAMELOOP.MANIFEST: MPENDSCREEN exit clearing manifest (2 entries) before CITRAINING",
				"GAMELOOP.COUNTEROP: MPENDSCREEN \xe2\x86\x92 CITRAINING lobby return"}},
		{"co-op continue screen", 1, -1, 0, 0, 3, 0, {"endscreenPushSolo"}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		stage(0x1d, 2, c.coop, c.anti);
		g_Vars.restartlevel = c.restart;
		g_Vars.normmplayerisrunning = c.normmp;
		g_Vars.mplayerisrunning = c.normmp;
		g_MissionConfig.stageindex = (u8)c.stageindex;
		g_ClientManifest.num_entries = c.manifest;
		g_BossFile.locktype = 5;
		// Different teams in slots 0 and 4 act as markers: after the exit, slot 0 shows whether
		// the two groups of configurations were exchanged. stage() does not touch them, so they
		// are set again for each case.
		g_PlayerConfigsArray[0].base.team = 1;
		g_PlayerConfigsArray[4].base.team = 4;
		openRoot(0, &s_DialogA, MENUROOT_MPENDSCREEN);
		tick();
		closeMenu(0);
		g_calls.clear();
		LogMark mark;
		tick();
		EXPECT_EQ(c.calls, g_calls);
		for (const std::string &l : c.logs) {
			EXPECT_EQ(1u, mark.matching(l.c_str()).size()) << l;
		}
		// A finished combat match leaves 3 behind, the value from which the training stage later
		// reopens the setup lobby.
		EXPECT_EQ(c.normmp ? 3 : 0, var80087260);
		const bool session = c.coop >= 0 || c.anti >= 0;
		// In a co-op or counter-op session slot 0 must end up with the 4 from slot 4; after a
		// combat match it keeps its own 1.
		EXPECT_EQ(session && !c.normmp ? 4 : 1, g_PlayerConfigsArray[0].base.team) << "configurations swapped back";
		// The last expected call tells whether the case ends in the lobby. back() needs a
		// non-empty list, so every case must name at least one call.
		const bool lobby = c.calls.back() == "mainChangeToStage(0x26)";
		EXPECT_EQ(lobby ? 0u : c.normmp, g_Vars.mplayerisrunning);
		// Going back to the lobby clears the lock; a restart or the continue screen leaves the 5
		// set above.
		EXPECT_EQ(lobby ? 0 : 5, g_BossFile.locktype);
		var80087260 = 0;
	}
}

TEST_F(MenuTick, CoopContinueExitCleansUpAndLeavesCoop)
{
	stage(0x1d, 2, 1);
	g_MissionConfig.iscoop = 1;
	g_ClientManifest.num_entries = 1;
	openRoot(0, &s_DialogA, MENUROOT_COOPCONTINUE);
	tick();
	closeMenu(0);
	g_calls.clear();
	LogMark mark;
	tick();
	EXPECT_EQ((std::vector<std::string>{"transition(1,menutick COOPCONTINUE exit)", "titleSetNextStage(0x26)",
				  "setNumPlayers(1)", "titleSetNextMode(5)", "mainChangeToStage(0x26)"}),
		g_calls);
	EXPECT_EQ(1u, mark.matching("GAMELOOP.MANIFEST: COOPCONTINUE clearing manifest (1 entries) before CITRAINING").size());
	EXPECT_EQ(1u, mark.matching("GAMELOOP.COOP: COOPCONTINUE \xe2\x86\x92 CITRAINING lobby return").size());
	EXPECT_EQ(0, g_MissionConfig.iscoop);
}

// [SECTION] pending commands

TEST_F(MenuTick, EveryReadyDialogStartsTheMatchInOneTickOneElsewherePreventsIt)
{
	for (bool bothready : {true, false}) {
		SCOPED_TRACE(bothready);
		stage(STAGE_CITRAINING, 2);
		// Two bits go in to show that saving the boss file clears just its own: 0x3 becomes 0x1.
		g_Vars.modifiedfiles = 0x2 | 0x1;
		openRoot(0, &g_MpReadyMenuDialog, MENUROOT_MPSETUP);
		g_MpPlayerNum = 1;
		// Menu 1 joins the root already opened by menu 0, so it uses the plain push. With dialog B
		// there, one player is ready and the other is not, and no match may start.
		menuPushDialog(bothready ? &g_MpReadyMenuDialog : &s_DialogB);
		g_MpPlayerNum = 0;
		g_calls.clear();
		tick();
		EXPECT_EQ(bothready, called("mpStartMatch"));
		EXPECT_EQ(bothready, called("bossfileSave"));
		EXPECT_EQ(1, g_Vars.anyplayerready);
		if (bothready) {
			EXPECT_EQ(nullptr, g_Menus[0].curdialog);
			EXPECT_EQ(nullptr, g_Menus[1].curdialog);
			EXPECT_EQ(-1, g_MenuData.prevmenuroot);
			EXPECT_EQ(0x1u, g_Vars.modifiedfiles);
		} else {
			// Nothing started, so both menus are still open and both players count as joined. They
			// are closed by hand before the next stage.
			EXPECT_NE(nullptr, g_Menus[0].curdialog);
			EXPECT_EQ(2, g_MpNumJoined);
			EXPECT_EQ(1, mpIsParticipantActive(0));
			EXPECT_EQ(1, mpIsParticipantActive(1));
			closeMenu(0);
			closeMenu(1);
		}
	}
}

TEST_F(MenuTick, ChangeAgentLoadsDefaultsRestartsTrainingAndStopsMusic)
{
	g_FileState = 1;
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	tick();
	// This only leaves a command behind; the following menuTick() carries it out. With a null
	// dialog the second argument is the command itself, while a dialog with an ordinary root asks
	// for that dialog to be opened.
	func0f0f820c(nullptr, MENUROOT_CMD_CHANGEAGENT);
	g_calls.clear();
	tick();
	EXPECT_EQ((std::vector<std::string>{"gamefileLoadDefaults", "mainChangeToStage(0x26)", "musicQueueStopAllEvent"}),
		g_calls);
	EXPECT_EQ(2, g_FileState);
	EXPECT_EQ(-1, g_MenuData.prevmenuroot);
}

TEST_F(MenuTick, EndscreensCommandAdvancesDeepSeaOnceOrPushesEachParticipant)
{
	// Co-op on Deep Sea with two participants: one advance, no end screens.
	stage(0x38, 2, 1);
	g_MissionConfig.stageindex = 5;
	g_MissionConfig.difficulty = 2;
	g_SoloStages[6].stagenum = 0x2b;
	// The 80 characters are more than stage_id takes: the copy must come out as 63 characters, cut
	// short but still terminated.
	g_stageId = std::string(80, 'x');
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	func0f0f820c(nullptr, MENUROOT_CMD_ENDSCREENS);
	LogMark mark;
	tick();
	EXPECT_EQ((std::vector<std::string>{"titleSetNextStage(0x2b)", "titleSetNextMode(5)",
				  "transition(1,menutick deep sea auto advance)", "mainChangeToStage(0x2b)"}),
		g_calls);
	EXPECT_EQ(6, g_MissionConfig.stageindex);
	EXPECT_EQ(0x2b, g_MissionConfig.stagenum);
	EXPECT_EQ(63u, strlen(g_MissionConfig.stage_id));
	EXPECT_EQ(1u, mark.matching("GAMELOOP.COOP: Deep Sea auto-advance \xe2\x86\x92 stageindex=6 stagenum=0x2b manifest=0").size());

	// A combat match: every active participant's end screen, the game file and the saved player files queued.
	stage(0x1f, 2);
	// stage() leaves the participants alone, so without this the two from the co-op part would
	// still be in the pool.
	mpParticipantPoolInit(0);
	g_Vars.mplayerisrunning = 1;
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	// Slot 1 stays empty on purpose. The expected calls (0,0) and (1,2) show that the first number
	// counts the active participants without gaps while the second is the slot.
	mpAddParticipantAt(2, PARTICIPANT_LOCAL, 0, 0, 2);
	g_PlayerConfigsArray[2].fileguid = {5, 0x123};
	// The fixture does not reset this global, so the test keeps the old value and puts it back at
	// the end.
	const fileguid gameFile = g_GameFileGuid;
	g_GameFileGuid = {7, 0x77};
	func0f0f820c(nullptr, MENUROOT_CMD_ENDSCREENS);
	g_calls.clear();
	tick();
	EXPECT_EQ((std::vector<std::string>{"mpPushEndscreenDialog(0,0)", "mpPushEndscreenDialog(1,2)"}), g_calls);
	ASSERT_EQ(2, g_MenuData.savequeuelen);
	// Entry 4 stands for the game file and comes first; 2 is the player in slot 2. Slot 0 has an
	// all-zero file id from SetUp and therefore queues nothing.
	EXPECT_EQ(4, g_MenuData.savequeue[0]);
	EXPECT_EQ(2, g_MenuData.savequeue[1]);

	// A game file stored nowhere (an agent that no pak holds) is not queued: its save could only end in the
	// pak-missing dialog, which the GUI draws as nothing, so the end screens would never close.
	for (const fileguid none : {fileguid{0, 0}, fileguid{7, 0}, fileguid{0, 0x77}}) {
		stage(0x1f, 2);
		mpParticipantPoolInit(0);
		g_Vars.mplayerisrunning = 1;
		g_MenuData.savequeuelen = 0;
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
		mpAddParticipantAt(2, PARTICIPANT_LOCAL, 0, 0, 2);
		g_PlayerConfigsArray[2].fileguid = {5, 0x123};
		// One zero half is enough to count as stored nowhere: {7, 0} and {0, 0x77} are left out
		// just like {0, 0}, so player 2's file remains as the single entry.
		g_GameFileGuid = none;
		func0f0f820c(nullptr, MENUROOT_CMD_ENDSCREENS);
		tick();
		ASSERT_EQ(1, g_MenuData.savequeuelen) << none.fileid << " " << none.deviceserial;
		EXPECT_EQ(2, g_MenuData.savequeue[0]);
	}
	g_GameFileGuid = gameFile;
}

// [SECTION] joins and the setup

TEST_F(MenuTick, PauseJoinsTheSetupByModeAndTheLobbySoundPlaysOnce)
{
	struct Case {
		s32 mode;
		const char *expect;
	};
	// Mode 2 puts the player in the lobby queue with a sound, mode 3 opens the quick-go dialog
	// without one, and mode 1 calls func0f17fcb0 for menu 1.
	for (const Case &c : {Case{2, "sndStart(0x809a)"}, Case{3, nullptr}, Case{1, "func0f17fcb0(0) menu 1"}}) {
		SCOPED_TRACE(c.mode);
		stage(STAGE_CITRAINING, 2);
		g_Vars.mpsetupmenu = c.mode;
		g_BossFile.locktype = 5;
		g_PlayerConfigsArray[1].base.team = 3;
		openRoot(0, &s_DialogA, MENUROOT_MPSETUP);
		g_pressed = {{1, ACTION_PAUSE}};
		g_calls.clear();
		// Holding pause for five ticks checks that a player already in the queue is not added
		// again: in mode 2 the sound may be heard once.
		tick(5); // pause held
		g_pressed.clear();
		EXPECT_EQ(0x80, g_PlayerConfigsArray[1].handicap);
		EXPECT_EQ(0, g_PlayerConfigsArray[1].base.team) << "the challenge lock puts everyone in team 0";
		if (c.mode == 2) {
			EXPECT_EQ(1, countCalls(c.expect));
			EXPECT_EQ(1, g_Vars.waitingtojoin[1]);
			g_pressed = {{1, ACTION_CANCEL_USE}};
			tick();
			EXPECT_EQ(0, g_Vars.waitingtojoin[1]) << "cancel leaves the lobby queue";
		} else if (c.mode == 3) {
			ASSERT_NE(nullptr, g_Menus[1].curdialog);
			EXPECT_EQ(&g_MpQuickGoMenuDialog, g_Menus[1].curdialog->definition);
		} else {
			// The recorder opens no dialog, so menu 1 still looks unjoined and held pause can
			// trigger the call again; hence at least one call, not exactly one.
			EXPECT_LE(1, countCalls(c.expect));
		}
		g_pressed.clear();
		closeMenu(0);
		closeMenu(1);
		// Lets the tick work off the closed root before the next case builds a new stage.
		tick();
	}
}

TEST_F(MenuTick, MatchEndReturnsToTheSetupLobbyOnTheTrainingStage)
{
	stage(STAGE_CITRAINING, 2);
	// As with the main menu after an exit, three ticks must hold everything back, the player's
	// control included, and the fourth opens the lobby.
	g_Vars.lvframenum = 0;
	var80087260 = 3;
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	tick(3);
	EXPECT_EQ(3, var80087260) << "held until the camera is ready";
	EXPECT_EQ(0, g_PlayersWithControl[0]);
	g_calls.clear();
	tick();
	EXPECT_EQ(0, var80087260);
	EXPECT_EQ(2, g_Vars.mpsetupmenu);
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&g_CombatSimulatorMenuDialog, g_Menus[0].curdialog->definition);
	EXPECT_EQ(MENUROOT_MPSETUP, g_MenuData.root);
	// Only the first player gets the lobby dialog at once; the second is put in the queue to join.
	EXPECT_EQ(1, g_Vars.waitingtojoin[1]);
	EXPECT_TRUE(called("qvguiSoloRoomReturn"));
	EXPECT_TRUE(called("sndStart(0x8098)"));
	EXPECT_TRUE(called("playerPause(3)"));

	// The lobby's last menu closes: the main menu comes back over the training room.
	closeMenu(0);
	tick();
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&g_CiMenuViaPcMenuDialog, g_Menus[0].curdialog->definition);
	EXPECT_EQ(MENUROOT_MAINMENU, g_MenuData.root);
}

TEST_F(MenuTick, FirstArrivalOpensTheAgentSelectionAfterThirtyFrames)
{
	g_FileState = 0;
	g_Vars.lvframenum = 0;
	// A non-zero start value makes the later check for 0 show that the opening tick really resets
	// it.
	g_Vars.currentplayer->pausemode = 3;
	// Ends on frame 30, still one short: the selection opens on frame 31, and the changed
	// g_FileState keeps the five later ticks from opening it again.
	tick(30);
	EXPECT_FALSE(called("playerPause(6)"));
	EXPECT_EQ(0, g_PlayersWithControl[0]);
	tick();
	EXPECT_EQ(1, countCalls("playerPause(6)"));
	EXPECT_EQ(1, g_FileState);
	EXPECT_EQ(0, g_Vars.currentplayer->pausemode);
	tick(5);
	EXPECT_EQ(1, countCalls("playerPause(6)"));

	// An agent selection the main menu opened first counts as the first one.
	stage(STAGE_CITRAINING, 1);
	g_FileState = 0;
	g_calls.clear();
	openRoot(0, &g_FilemgrFileSelectMenuDialog, MENUROOT_MAINMENU);
	// The stage starts at frame 10, so 40 ticks reach frame 50, well past the thirty-frame wait.
	// Any automatic opening would have happened by then.
	tick(40);
	EXPECT_EQ(1, g_FileState);
	EXPECT_FALSE(called("playerPause(6)"));

	// So does the combat simulator's setup, opened from a start-up main menu before the stage was ready.
	closeMenu(0);
	tick();
	stage(STAGE_CITRAINING, 1);
	g_FileState = 0;
	g_calls.clear();
	openRoot(0, &s_DialogA, MENUROOT_MPSETUP);
	tick(40);
	EXPECT_EQ(1, g_FileState);
	EXPECT_FALSE(called("playerPause(6)"));
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&s_DialogA, g_Menus[0].curdialog->definition);
}

// [SECTION] background

TEST_F(MenuTick, InterruptedFadeInFadesBackFromTheMirroredProgress)
{
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	ASSERT_EQ(MENUBG_BLUR, g_MenuData.nextbg);
	tick(5); // 0.04 per frame from no background
	EXPECT_NEAR(0.20f, g_MenuData.bgfrac, 1e-5);
	EXPECT_EQ(MENUBG_NONE, g_MenuData.bg);
	// Closing during the fade-in turns the fade round: 0.20 moves on to 0.24, the two backgrounds
	// change places, and the progress becomes 1 - 0.24 = 0.76 so that the picture does not jump.
	closeMenu(0);
	tick();
	// This tick still advanced the fade-in to 0.24, then reversed it.
	EXPECT_EQ(MENUBG_BLUR, g_MenuData.bg);
	EXPECT_EQ(MENUBG_NONE, g_MenuData.nextbg);
	EXPECT_NEAR(0.76f, g_MenuData.bgfrac, 1e-5);
	tick(5); // 0.04 per frame fading a background to nothing
	EXPECT_NEAR(0.96f, g_MenuData.bgfrac, 1e-5);
	EXPECT_EQ(MENUBG_BLUR, g_MenuData.bg);
	// The first tick brings 0.96 to about 1; the second leaves room for float rounding. Then no
	// background is left and 255 says that none is waiting.
	tick(2);
	EXPECT_EQ(MENUBG_NONE, g_MenuData.bg);
	EXPECT_EQ(255, g_MenuData.nextbg);
	EXPECT_EQ(0, var8009dfc0);
}

TEST_F(MenuTick, FullBackgroundHoldsTheSaveQueueFiftyTicksThenSavesTheNewest)
{
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	// The fade needs 25 frames at 0.04 each, so 30 ticks are enough for a full background, which
	// var8009dfc0 reports as 1.
	tick(30);
	ASSERT_EQ(1, var8009dfc0);
	func0f0fd548(4);
	g_calls.clear();
	// The entry must wait through 51 quiet ticks; the 52nd saves it and empties the queue.
	tick(51);
	EXPECT_TRUE(g_calls.empty());
	tick();
	EXPECT_EQ(std::vector<std::string>{"save(0,0)"}, g_calls);
	EXPECT_EQ(0, g_MenuData.savequeuelen);
}

TEST_F(MenuTick, EndscreenBackgroundsChainToSuccessAndFreeTheParticles)
{
	stage(0x1d, 1);
	openRoot(0, &s_DialogA, MENUROOT_ENDSCREEN);
	std::vector<s32> seen;
	// The limit ends the loop if the chain gets stuck, and the comparison below then fails instead
	// of the test hanging.
	for (s32 i = 0; i < 1200 && g_MenuData.bg != MENUBG_SUCCESS; i++) {
		tick();
		// Only changes are stored, so the length of each phase does not matter. MENUBG_NONE comes
		// first because bg keeps its old value while the next background fades in.
		if (seen.empty() || seen.back() != g_MenuData.bg) {
			seen.push_back(g_MenuData.bg);
		}
	}
	EXPECT_EQ((std::vector<s32>{MENUBG_NONE, MENUBG_BLUR, MENUBG_BLACK8, MENUBG_SUCCESS}), seen);
	EXPECT_EQ(1, var8009dfc0);
}

TEST_F(MenuTick, ClosedMenusHandTheGunMemoryBackAndAFullBackgroundRemovesTheBody)
{
	stage(0x1d, 1);
	player *p = g_Vars.currentplayer;
	u8 body[16];
	p->gunmem2 = body;
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	tick(30);
	ASSERT_EQ(1, var8009dfc0);
	EXPECT_LE(1, countCalls("playerRemoveChrBody")) << "the world is hidden, so is the body";
	// The recorder removes no body and leaves this pointer set, so the test clears it itself;
	// otherwise it would keep pointing at the local array.
	p->gunmem2 = nullptr;

	// The preview borrowed the gun memory; closing fades the background out and gives it back.
	u8 area[16];
	p->gunctrl.gunmemowner = 1;
	p->gunctrl.loadall = 0;
	// Makes it look as if the menu's model preview is using the gun memory, so that closing has
	// something to give back.
	g_Menus[0].menumodel.allocstart = area;
	closeMenu(0);
	g_calls.clear();
	// The return takes two ticks: this one frees the memory and marks it released, and the next
	// one asks for the guns to be reloaded. The free must not happen a second time.
	tick();
	EXPECT_EQ(1, countCalls("bgunFreeGunMem"));
	EXPECT_EQ(nullptr, g_Menus[0].menumodel.allocstart);
	EXPECT_EQ(1, g_MenuData.gunmemreleased);
	tick();
	EXPECT_EQ(1, p->gunctrl.loadall) << "the guns reload once the world shows again";
	EXPECT_EQ(0, var8009dfc0);
	EXPECT_EQ(1, countCalls("bgunFreeGunMem"));
	p->gunctrl.gunmemowner = 0;
}

// [SECTION] file lists

TEST_F(MenuTick, SetupCreatesItsFileListOnceAndTheLastCloseStopsTheLists)
{
	openRoot(0, &s_DialogA, MENUROOT_MPSETUP);
	tick();
	ASSERT_NE(nullptr, g_FileLists[0]);
	EXPECT_EQ(FILETYPE_MPPLAYER, g_FileLists[0]->filetype);
	EXPECT_EQ(1, var80062948);
	filelist *list = g_FileLists[0];
	// The same pointer after three more ticks shows that the list was kept and not rebuilt.
	tick(3);
	EXPECT_EQ(list, g_FileLists[0]) << "created once";
	closeMenu(0);
	tick();
	EXPECT_EQ(nullptr, g_FileLists[0]);
	EXPECT_EQ(0, var80062944);
	EXPECT_EQ(0, var80062948);

	// A list created between two ticks (by an agent screen) is closed by a stop as well.
	filelistCreate(1, FILETYPE_GAME);
	menuStop();
	EXPECT_EQ(nullptr, g_FileLists[1]);
}

// [SECTION] per-player flags and the scale

TEST_F(MenuTick, RootsThatNeedPaksAndCoopInhibitDevicesWhileTheMenuIsOpen)
{
	const std::set<s32> pakroots = {1, 2, 3, 5, 6, 7, 10, 11, 13};
	for (s32 root = 1; root <= 13; root++) {
		if (root == MENUROOT_PICKTARGET || root == MENUROOT_COOPCONTINUE) {
			continue; // pushed as another root, or only in co-op
		}
		SCOPED_TRACE(root);
		stage(0x1d, 1);
		openRoot(0, &s_DialogA, root);
		// Root and count are written directly because pushing may record another root than the one
		// asked for. menuTick() is then called without moving the frame counter.
		g_MenuData.root = root;
		g_MenuData.count = 1;
		menuTick();
		// 31 sets the five lowest bits; roots outside the set must leave the value at 0.
		EXPECT_EQ(pakroots.count(root) ? 31 : 0, g_Vars.paksneededformenu);
		EXPECT_EQ(1, g_Vars.players[0]->menuisactive);
		closeMenu(0);
	}

	stage(0x1d, 2, 1);
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	tick();
	// In co-op an open menu sets the four lowest bits for the player, and the first tick after
	// closing clears them again.
	EXPECT_EQ(0xfu, g_Vars.players[0]->devicesinhibit);
	closeMenu(0);
	tick();
	EXPECT_EQ(0u, g_Vars.players[0]->devicesinhibit);
	EXPECT_EQ(0, g_Vars.paksneededformenu);
}

TEST_F(MenuTick, HighResolutionDialogsOpenedByTheTickUseScaleTwoAndTheTickEndsAtOne)
{
	g_ViRes = 1;
	// View 0 is waiting, and since the stage is already beyond its first frames the next tick
	// opens the main menu.
	g_PostExitMainMenuView = 0;
	tick();
	func0f0f820c(&s_DialogB, MENUROOT_TRAINING);
	tick();
	// One entry comes from the main menu recorder and one from dialog B's own open handler. Both
	// see scale 2, though each tick puts the scale back to 1 before it ends.
	EXPECT_EQ((std::vector<s32>{2, 2}), g_scaleAtOpen);
	EXPECT_EQ(1, g_ScaleX);
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&s_DialogB, g_Menus[0].curdialog->definition);
}

// [SECTION] reset

TEST_F(MenuTick, ResetAllocatesTheStageAreasAndGivesTheHudPieceItsStartPose)
{
	struct Case {
		s32 stagenum;
		u32 mp;
		bool previews;
		bool hudpiece;
		size_t textures;
	};
	for (const Case &c : {Case{STAGE_CITRAINING, 0, true, true, 7 + 25}, Case{0x1d, 0, false, true, 7},
			 Case{0x1f, 1, false, false, 8}}) {
		SCOPED_TRACE(c.stagenum);
		stage(c.stagenum, 1);
		// stage() has just cleared this flag and run menuReset() without it, so the flag is set
		// now and the reset is repeated further down. The fields cleared in between show that
		// their values come from the second run.
		g_Vars.mplayerisrunning = c.mp;
		g_MissionConfig.iscoop = 1;
		g_MissionConfig.qvmode = 1;
		g_MenuData.hudpiece.alloclen = 0;
		g_Menus[3].menumodel.alloclen = 0;
		g_BlurBuffer = nullptr;
		const u32 before = mempGetStageFree();
		g_textures.clear();
		menuReset();
		const u32 used = before - mempGetStageFree();
		EXPECT_NE(nullptr, g_BlurBuffer);
		// The blur buffer takes 19200 bytes, each of the four previews 230400 and the HUD piece
		// 76800. The training stage thus needs 19200 + 921600 + 76800 = 1017600, stage 0x1d 96000
		// and the combat match 19200.
		const u32 expect = 19200 + (c.previews ? 4 * 230400 : 0) + (c.hudpiece ? 76800 : 0);
		EXPECT_GE(used, expect);
		EXPECT_LT(used, expect + 1024) << "alignment only";
		EXPECT_EQ(c.previews ? 230400u : 0u, g_Menus[3].menumodel.alloclen);
		EXPECT_EQ(c.previews, g_Menus[3].menumodel.allocstart != nullptr);
		// Previews belong to the first four menus, so the fifth must have no area even on the
		// training stage.
		EXPECT_EQ(nullptr, g_Menus[4].menumodel.allocstart);
		EXPECT_EQ(c.textures, g_textures.size());
		// The reset ends co-op on the training stage alone; on the other stages the 1 set above
		// must survive.
		EXPECT_EQ(c.stagenum == STAGE_CITRAINING ? 0 : 1, g_MissionConfig.iscoop);
		const menumodel &h = g_MenuData.hudpiece;
		if (c.hudpiece) {
			EXPECT_EQ(76800u, h.alloclen);
			EXPECT_EQ(601u, h.newparams);
			EXPECT_FLOAT_EQ(-205.5f, h.curposx);
			EXPECT_FLOAT_EQ(244.7f, h.newposy);
			EXPECT_FLOAT_EQ(68.3f, h.curposz);
			EXPECT_FLOAT_EQ(-3.1415927f, h.curroty);
			EXPECT_FLOAT_EQ(0.12209f, h.newscale);
		} else {
			EXPECT_EQ(nullptr, h.allocstart);
		}
		EXPECT_EQ(-1, g_MenuData.prevmenuroot);
		EXPECT_EQ(255, g_MenuData.nextbg);
		EXPECT_EQ(255, g_MenuData.savequeue[4]);
	}

	// Data without the piece's model file: the area is kept, nothing is asked to load.
	g_hudPieceInTable = false;
	// The last case left a match running, and a match gets no HUD piece area at all, so the
	// missing file could not be told apart.
	g_Vars.mplayerisrunning = 0;
	menuReset();
	EXPECT_EQ(76800u, g_MenuData.hudpiece.alloclen);
	EXPECT_EQ(0u, g_MenuData.hudpiece.newparams);
}

// [SECTION] allocations

TEST_F(MenuTick, SixHundredFramesOfMenusOpeningAndClosingAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	// Warm up once so one-time log and pool set-up is out of the way.
	openRoot(0, &s_DialogA, MENUROOT_MAINMENU);
	tick(40);
	closeMenu(0);
	tick(40);
	// Reserving ahead keeps growth of the recorders' own vectors out of the count.
	g_calls.reserve(4096);
	g_scaleAtOpen.reserve(4096);
	alloccount::start();
	for (s32 f = 0; f < 600; f++) {
		// Every 60 frames a menu opens and 30 frames later it closes, ten times in all. Dialog B
		// opens at frames 0, 120 and so on, and dialog A at 60, 180 and so on.
		if (f % 60 == 0) {
			openRoot(0, f % 120 ? &s_DialogA : &s_DialogB, MENUROOT_MAINMENU);
		} else if (f % 60 == 30) {
			closeMenu(0);
		}
		tick();
	}
	// Counting stops before the check, so that allocations by the test framework are not included.
	const long allocs = alloccount::stop();
	EXPECT_EQ(0, allocs);
}

} // namespace
