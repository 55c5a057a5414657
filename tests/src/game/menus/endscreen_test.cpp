/*
 * Mission end screens over a real save folder and EEPROM image: the result
 * recorded in the game file, the statistics and the agent's saves (read
 * back by python3), the cheat rows, the texts and what comes next. Dialogs
 * go through the real menu engine with the menu fixture's neighbours.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/bossfile.h"
#include "game/cheats.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/solomission.h"
#include "game/stagetable.h"
#include "game/training.h"
#include "game/training_devices.h"
#include "game/training_menus.h"
#include "lib/vars.h"
#include "framesvc.h"
#include "log_fixture.h"
#include "net.h"
#include "qvmain.h"
#include "menu_fixture.h"
#include "pak_fixture.h"
#include "playerstats.h"
#include "savefile.h"

extern "C" struct menudialogdef g_SoloMissionPauseMenuDialog;
extern "C" struct menudialogdef g_FrWeaponListMenuDialog;

namespace {

// Shared state for every test here: the solo player and the co-op or counter-op partner live in
// the fixture, and g_Vars only points at them. Setting a field of m_Player or m_Coop therefore
// changes what the end screen code sees at once. A test runs a stage with playAs and finish, then
// looks at g_GameFile, the statistics, the files in dir and the open dialog.
class Endscreen : public pakfix::PakTest {
protected:
	// Order matters. The clears come before resetMenus, which stores player pointers in g_Vars and
	// reads g_MissionConfig.iscoop, and before playAs, which sets the stage in both structures. A
	// clear moved after them would leave null players or stage 0.
	void SetUp() override
	{
		pakfix::PakTest::SetUp();
		memset(&g_Vars, 0, sizeof(g_Vars));
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		memset(&g_GameFileGuid, 0, sizeof(g_GameFileGuid));
		memset(&m_Player, 0, sizeof(m_Player));
		memset(&m_Coop, 0, sizeof(m_Coop));
		g_CheatsActiveBank0 = g_CheatsActiveBank1 = 0;
		g_AltTitleUnlocked = g_AltTitleEnabled = 0;
		restart();
		stageTableInit();
		saveInit();
		statsInit();
		memset(filemgrData(), 0, sizeof(filemgrdata));
		resetMenus();
		// The name decides the JSON file the tests look for, agent_BOB.json. g_GameFileGuid stays
		// zero, so BOB has no file in the pak until a test saves him through
		// filemgrPushSelectLocationDialog.
		strcpy(g_GameFile.name, "BOB");
		playAs(0, 0x30, 0);
	}
	/* Empty menus (the fixture's own players replaced by the test's). */
	void resetMenus()
	{
		menuFixtureReset();
		// These pointers have to be set after menuFixtureReset, which installs players of its own.
		// Isdead, aborted and the view time are left as they were, so a death set before this call
		// is still in force after it.
		g_Vars.currentplayer = &m_Player;
		g_Vars.varek = &m_Player;
		g_Vars.players[0] = &m_Player;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		// The partner is connected only when iscoop is already set, so a co-op test sets
		// g_MissionConfig.iscoop first and calls this again. Counter-op gets no partner here and
		// has to fill in players[1] and antiplayernum itself.
		if (g_MissionConfig.iscoop) {
			g_Vars.coop = &m_Coop;
			g_Vars.coopplayernum = 1;
			g_Vars.players[1] = &m_Coop;
		}
	}
	void TearDown() override
	{
		// An unwritable folder cannot be emptied by an ordinary user, so the mode is put back
		// before the removal. The base teardown runs while the folder still exists, and the
		// error_code overload keeps a failed removal from throwing out of TearDown.
		chmod(dir.c_str(), 0755);
		pakfix::PakTest::TearDown();
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
	std::string saveFolder(const std::string &name) override
	{
		const char *tmp = getenv("TMPDIR");
		// An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, which
		// is why it gets the string's own buffer and why pattern is the finished path afterwards.
		// A folder that cannot be made gives an empty string.
		std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv_" + name + "_XXXXXX";
		return mkdtemp(&pattern[0]) ? pattern : "";
	}
	static void playAs(s32 stageindex, s32 stagenum, s32 difficulty)
	{
		// The row in the stage table and the stage number are separate values that the caller must
		// pair correctly: row 0 goes with 0x30, row 1 with 0x33, row 16 with 0x2a. The best times
		// are indexed by row, while the stage changes use the number.
		g_MissionConfig.stageindex = (u8)stageindex;
		g_MissionConfig.stagenum = (u8)stagenum;
		g_MissionConfig.difficulty = (u8)difficulty;
		g_Vars.stagenum = stagenum;
	}
	/* Ends the solo stage after `seconds` (in 60ths) and leaves the menus as they would be the next stage. */
	void finish(s32 time60)
	{
		// Sixty units make a second, so finish(60 * 77) is a run of 77 seconds. The end screen
		// stays open afterwards, and another finish records nothing until leaveEndscreen has
		// closed it.
		m_Player.varekviewlevtime60 = time60;
		endscreenPrepare();
	}
	void leaveEndscreen()
	{
		// The game file, the statistics and any active cheat carry over on purpose, so a test can
		// play several stages and check the sums. Only the menus and the player's death and abort
		// marks are reset.
		resetMenus();
		m_Player.isdead = 0;
		m_Player.aborted = 0;
	}
	const menudialogdef *current() const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	std::string python(const std::string &program) const
	{
		// The script goes into the save folder, so it disappears with it, and gets that folder as
		// its only argument. Error output is merged into the result, so a Python traceback shows
		// up in the failed expectation's message. If the process cannot start, the result is empty
		// and the searches in it fail.
		const std::string script = dir + "/check.py";
		pakfix::writeFile(script, program);
		std::string out;
		FILE *p = popen((std::string(QV_PYTHON3) + " '" + script + "' '" + dir + "' 2>&1").c_str(), "r");
		char buf[512];
		while (p && fgets(buf, sizeof(buf), p)) {
			out += buf;
		}
		if (p) {
			pclose(p);
		}
		return out;
	}

	player m_Player;
	player m_Coop;
};

TEST_F(Endscreen, BestTimesAreClampedAndOnlyTheFirstCompletionIsFirst)
{
	// 30 units are 0 whole seconds, and 0 is what the table holds before a row is completed, so
	// the shortest time kept is 1. The second run takes 5000 seconds against that best of 1 and
	// leaves it alone, and the nonzero entry is why it no longer counts as first.
	struct {
		s32 time60;
		u16 expect;
		s32 first;
	} runs[] = {
		{30, 1, 1},         // half a second is stored as one
		{60 * 5000, 1, 0},  // slower: the best time stays, not first any more
	};
	for (const auto &r : runs) {
		finish(r.time60);
		EXPECT_EQ(r.expect, g_GameFile.besttimes[0][0]);
		EXPECT_EQ(r.first, g_Menus[0].scratch.endscreen.isfirstcompletion);
		EXPECT_EQ(&g_SoloMissionEndscreenCompletedMenuDialog, current());
		EXPECT_EQ(MENUROOT_ENDSCREEN, g_MenuData.root);
		leaveEndscreen();
	}
	playAs(1, 0x33, 1);
	finish(60 * 5000);
	// Best times are 12 bits wide in the saved file, so 5000 seconds is held at 2^12 - 1 = 4095.
	// The total has no such limit and takes both long runs in full: 0 + 5000 + 5000 = 10000.
	EXPECT_EQ(4095, g_GameFile.besttimes[1][1]);
	EXPECT_EQ(10000u, g_GameFile.totaltime) << "half a second adds no whole second";
	EXPECT_EQ(2, g_GameFile.autostageindex) << "the next row";
	EXPECT_EQ(1, g_GameFile.autodifficulty);
	EXPECT_EQ(2, g_GameFile.thumbnail) << "1 + the highest row completed";
	// All three runs count as completions, including the slower repeat that left the best time
	// unchanged.
	EXPECT_EQ(3u, statGet("solo.missions_completed"));
	EXPECT_EQ(0u, statGet("solo.mission_failures"));
	EXPECT_EQ(10000u, statGet("solo.time_played_seconds"));
	EXPECT_EQ(1, m_Player.pausemode == 3);
	ASSERT_FALSE(g_MenuFakes.paused.empty());
	EXPECT_EQ(1, g_MenuFakes.paused.back());

	// A total time at its cap stays there.
	leaveEndscreen();
	// 0x7ffffff0 plus 100 seconds would be 0x80000054, past the cap of 0x7fffffff, so the sum has
	// to stop at the cap instead of passing it.
	g_GameFile.totaltime = 0x7ffffff0;
	finish(60 * 100);
	EXPECT_EQ(0x7fffffffu, g_GameFile.totaltime);
}

TEST_F(Endscreen, DeathAfterTheObjectivesFailsWithoutABestTime)
{
	// Only the death mark is set; no objective is left open. The failure therefore comes from the
	// player's state alone, and a check of the objectives by themselves would have called this run
	// completed.
	m_Player.isdead = 1;
	const LogMark mark;
	finish(60 * 20);
	EXPECT_EQ(1u, mark.matching("GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x30 stageindex=0 diff=0 iscoop=0 isanti=0")
			.size());
	EXPECT_EQ(&g_SoloMissionEndscreenFailedMenuDialog, current());
	EXPECT_EQ(0, g_GameFile.besttimes[0][0]);
	EXPECT_EQ(1u, statGet("solo.mission_failures"));
	EXPECT_EQ(0u, statGet("solo.missions_completed"));
	EXPECT_EQ(20u, g_GameFile.totaltime) << "the time played still counts";

	// A second call while the end screen is open records nothing more.
	finish(60 * 20);
	EXPECT_EQ(1u, statGet("solo.mission_failures"));
	EXPECT_EQ(20u, g_GameFile.totaltime);

	// With a cheat active nothing is counted, but the agent is still saved.
	leaveEndscreen();
	// The player is alive again for this run, so without the cheat it would be a completion with a
	// best time of 20. The zeros expected below come from the cheat bank alone.
	g_CheatsActiveBank0 = 1;
	m_Player.isdead = 0;
	finish(60 * 20);
	EXPECT_EQ(0, g_GameFile.besttimes[0][0]);
	EXPECT_EQ(0u, statGet("solo.missions_completed"));
	EXPECT_TRUE(std::filesystem::exists(dir + "/agent_BOB.json"));
}

TEST_F(Endscreen, TheFinalStageGoesToTheCreditsOnceAndTheTitleUnlocksOnce)
{
	// Row 16 is the last one, so there is no next mission to offer. The first completion makes
	// endscreenContinue change stage directly to 0x5c and record that number in g_MissionConfig as
	// well.
	playAs(16, 0x2a, 0);
	finish(60 * 100);
	EXPECT_EQ(1, g_AltTitleUnlocked);
	EXPECT_EQ(1, g_AltTitleEnabled);
	endscreenContinue(0);
	ASSERT_EQ(1u, g_MenuFakes.stageChanges.size());
	EXPECT_EQ(0x5c, g_MenuFakes.stageChanges[0]);
	EXPECT_EQ(0x5c, g_MissionConfig.stagenum);

	// Again: the continue-or-replay choice; the title stays as it was even when switched off meanwhile.
	leaveEndscreen();
	// Switching the title off by hand separates the two flags: unlocked stays 1, and a later
	// completion must see that and leave the player's own choice of enabled alone.
	g_AltTitleEnabled = 0;
	playAs(16, 0x2a, 0);
	finish(60 * 90);
	EXPECT_EQ(0, g_AltTitleEnabled) << "unlocked once only";
	endscreenContinue(0);
	// The fixture's reset in leaveEndscreen drops the stage changes recorded earlier, so an empty
	// list speaks for this continue only. The run of 90 seconds beats the earlier 100 but is still
	// a repeat, which is enough to get the choice.
	EXPECT_TRUE(g_MenuFakes.stageChanges.empty());
	EXPECT_EQ(&g_MissionContinueOrReplyMenuDialog, current());
}

TEST_F(Endscreen, DeepSeaLeadsStraightIntoTheNextRowWhenUnlocked)
{
	// Unlike an ordinary row, 13 opens no next-mission dialog: continuing changes stage at once.
	// The row, the stage id and the requested stage number must all move together, here to 14,
	// base:defense and 0x2d.
	playAs(13, 0x38, 0);
	finish(60 * 100);
	endscreenContinue(0);
	ASSERT_EQ(1u, g_MenuFakes.stageChanges.size());
	EXPECT_EQ(0x2d, g_MenuFakes.stageChanges[0]);
	EXPECT_EQ(14, g_MissionConfig.stageindex);
	EXPECT_STREQ("base:defense", g_MissionConfig.stage_id);
}

TEST_F(Endscreen, AnOrdinaryCompletionOffersTheNextMissionOrTheChoice)
{
	finish(60 * 100);
	// Continuing already moves the configuration on to row 1, though the dialog is only being
	// offered. The replay handler works from that moved row, which is why it is refused at row 0
	// and allowed at row 1.
	endscreenContinue(0);
	EXPECT_EQ(&g_NextMissionMenuDialog, current());
	EXPECT_EQ(1, g_MissionConfig.stageindex);
	EXPECT_STREQ("base:investigation", g_MissionConfig.stage_id);

	// Replay previous is refused on row 0 (there is no row before it).
	g_MissionConfig.stageindex = 0;
	EXPECT_EQ(1u, endscreenHandleReplayPreviousMission(MENUOP_CHECKDISABLED, nullptr, nullptr));
	g_MissionConfig.stageindex = 1;
	EXPECT_EQ(0u, endscreenHandleReplayPreviousMission(MENUOP_CHECKDISABLED, nullptr, nullptr));
}

TEST_F(Endscreen, CoopWithOneDeadPlayerContinuesAndCountsACompletionOnlyTheSecondTime)
{
	// The co-op flag has to be set before resetMenus, which connects m_Coop only when it finds it.
	// The partner's death is set once here and holds for the whole test, because resetMenus does
	// not clear it.
	g_MissionConfig.iscoop = 1;
	resetMenus();
	m_Coop.isdead = 1;
	endscreenPushCoop();
	EXPECT_EQ(MENUROOT_MPENDSCREEN, g_MenuData.root);
	EXPECT_EQ(&g_2PMissionEndscreenCompletedHMenuDialog, current());
	EXPECT_EQ(1, g_GameFile.coopcompletions[0] & 1);
	EXPECT_EQ(0, g_Menus[0].scratch.endscreen.isfirstcompletion) << "first time in co-op: 0";
	EXPECT_EQ(0, g_GameFile.besttimes[0][0]) << "no solo best time in co-op";
	// In co-op the completion bit is the memory between calls. The first push finds bit 0 clear,
	// sets it and reports 0; the second finds it set and reports 1, the reverse of what the solo
	// runs report.
	endscreenPushCoop();
	EXPECT_EQ(1, g_Menus[0].scratch.endscreen.isfirstcompletion);

	resetMenus();
	endscreenPushSolo();
	EXPECT_EQ(MENUROOT_COOPCONTINUE, g_MenuData.root);
	EXPECT_EQ(&g_NextMissionMenuDialog, current()) << "one death alone does not fail the run";

	resetMenus();
	g_MissionConfig.stageindex = 0;
	// The partner is still dead from the start of the test, so this one mark makes both players
	// dead and turns the offer of the next mission into a retry. Row 0 is set again so that the
	// retry starts from the first row.
	m_Player.isdead = 1;
	endscreenPushSolo();
	EXPECT_EQ(&g_RetryMissionMenuDialog, current()) << "both dead";

	// Missing statistics: the warning, no dialog.
	resetMenus();
	g_Vars.currentplayerstats = nullptr;
	const LogMark mark;
	endscreenPushCoop();
	EXPECT_EQ(1u, mark.matching("endscreenPushCoop aborted \xe2\x80\x94 NULL currentplayerstats").size());
	EXPECT_EQ(nullptr, current());
}

TEST_F(Endscreen, CheatRowsReplaceTheLastShotRows)
{
	menuitem rows[6];
	for (s32 i = 0; i < 6; i++) {
		rows[i] = menuitem(MENUITEMTYPE_LABEL, (u8)(i + 1), 0, 0, 0, endscreenHandleCheatInfo);
	}
	// Read the strings by column. Row 1 is hidden in all four cases; row 2 shows as soon as there
	// is any cheat; row 3 follows the timed cheat and row 5 the completion cheat. Row 4 gives way
	// to either cheat, while row 6 gives way only when both need the space.
	struct {
		u32 cheatinfo;
		const char *hidden; // rules 1-6, 'h' hidden
	} cases[] = {
		{0, "hhh.h."},                       // nothing: the shot rows show
		{0x100 | 0x200, "h..hh."},           // timed cheat now: heading, name, no other shots
		{0x100 | 0x200 | 0x1800, "h..h.h"},  // both now: the limb row goes too
		{0x1800, "h.hh.."},                  // completion cheat now
	};
	for (const auto &c : cases) {
		g_Menus[0].scratch.endscreen.cheatinfo = c.cheatinfo;
		std::string got;
		for (menuitem &r : rows) {
			got += endscreenHandleCheatInfo(MENUOP_CHECKHIDDEN, &r, nullptr) ? 'h' : '.';
		}
		EXPECT_EQ(c.hidden, got) << std::hex << c.cheatinfo;
	}
}

TEST_F(Endscreen, TheMissionTimeIsItsOwnTextWhateverTheMenusBufferHeld)
{
	m_Player.varekviewlevtime60 = 60 * 100;
	// Another text of the menus leaves its words in the buffer they share; the time must not follow them.
	snprintf(g_StringPointer, sizeof(g_StringPointer), "Stage: Somewhere\n");
	// 60 * 100 units are 100 seconds, or 1:40. The call is made twice because a text that was
	// appended to the shared buffer, instead of starting it afresh, would grow with each frame
	// drawn.
	EXPECT_STREQ("1:40\n", endscreenMenuTextMissionTime(nullptr));
	EXPECT_STREQ("1:40\n", endscreenMenuTextMissionTime(nullptr)) << "a second frame's text";
}

TEST_F(Endscreen, AccuracyIsBoundedAndZeroWithoutShots)
{
	struct {
		s32 shots, head, object;
		// Slot 0 counts the shots and the other slots the hits. 1 hit from 4 shots is 25%; 1 + 5 =
		// 6 hits from 2 shots would be 300% and is held at 100%. With no shots the division must
		// not take place, and the text is 0.0%.
		const char *expect;
	} cases[] = {{0, 0, 0, "0.0%"}, {4, 1, 0, "25.0%"}, {2, 1, 5, "100.0%"}};
	for (const auto &c : cases) {
		memset(g_Vars.playerstats[0].shotcount, 0, sizeof(g_Vars.playerstats[0].shotcount));
		g_Vars.playerstats[0].shotcount[0] = c.shots;
		g_Vars.playerstats[0].shotcount[1] = c.head;
		g_Vars.playerstats[0].shotcount[6] = c.object;
		EXPECT_STREQ(c.expect, endscreenMenuTextAccuracy(nullptr));
	}
}

TEST_F(Endscreen, ACompletionRewritesThePakGenerationTheJsonAndTheStatistics)
{
	// BOB saved to the pak first: the store knows the agent.
	gamefileLoadDefaults(&g_GameFile);
	// The name goes in after the defaults, so that nothing they write can displace it. The save
	// that follows gives BOB a file id, and resetMenus then closes whatever dialogs the save left,
	// since finish does nothing over an open end screen.
	strcpy(g_GameFile.name, "BOB");
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	ASSERT_NE(0, g_GameFileGuid.fileid);
	resetMenus();
	finish(60 * 77);
	EXPECT_EQ(&g_SoloMissionEndscreenCompletedMenuDialog, current()) << "no error dialog over it";

	// The newest generation of BOB's file holds best time 77 for row 0, difficulty 0 (bit 240 of the body).
	const std::string out = python(R"(
import json, os, subprocess, sys
d = sys.argv[1]
tool = os.path.join(os.environ.get('QV_SOURCE_DIR', '.'), 'tests/fixtures/pak_image.py')
lines = subprocess.run([sys.executable, tool, 'list', os.path.join(d, 'eeprom.bin')], capture_output=True,
    text=True).stdout.split('\n')
best = {}
for l in lines:
    f = dict(kv.split('=', 1) for kv in l.split() if '=' in kv)
    if f.get('type') == '128' and f.get('occupied') == '1' and 'body' in f:
        bits = ''.join('{:08b}'.format(b) for b in bytes.fromhex(f['body']))
        best[int(f['gen'])] = (int(f['id']), int(bits[240:252], 2))
gen = max(best)
print('gens=%d newest=%d' % (len(best), best[gen][1]))
agent = json.load(open(os.path.join(d, 'agent_BOB.json')))
print('json=%d' % agent['besttimes'][0][0])
stats = json.load(open(os.path.join(d, 'playerstats.json')))
print('stats=%d' % stats['solo.missions_completed'])
)");
	EXPECT_NE(std::string::npos, out.find("newest=77")) << out;
	EXPECT_NE(std::string::npos, out.find("json=77")) << out;
	EXPECT_NE(std::string::npos, out.find("stats=1")) << out;
}

TEST_F(Endscreen, AnAgentKnownOnlyFromJsonIsNotWrittenToThePak)
{
	const LogMark mark;
	// The fixture's zero file id is the whole setup: the agent was never stored in the pak, so the
	// completion saves the JSON file, logs why the pak was passed over and creates no pak file for
	// him.
	finish(60 * 10);
	EXPECT_EQ(1u, mark.matching("is known only from its JSON file").size());
	EXPECT_TRUE(std::filesystem::exists(dir + "/agent_BOB.json"));
}

TEST_F(Endscreen, AnUnwritableSaveWarnsAndShowsOneSaveError)
{
	gamefileLoadDefaults(&g_GameFile);
	strcpy(g_GameFile.name, "BOB");
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	ASSERT_NE(0, g_GameFileGuid.fileid);
	resetMenus();
	// Folders holding a file where the agent file and the image go: no rename can replace them, even for root.
	for (const char *name : {"agent_BOB.json", "eeprom.bin"}) {
		std::filesystem::remove(dir + "/" + name);
		std::filesystem::create_directories(dir + "/" + name + "/keep");
	}
	const LogMark mark;
	finish(60 * 10);
	EXPECT_EQ(1u, mark.matching("could not be saved to its JSON file").size());
	EXPECT_EQ(1u, mark.matching("could not be saved to the pak store").size());
	EXPECT_EQ(&g_FilemgrSaveErrorMenuDialog, current());
	// Both saves fail, yet the depth is 2: the end screen and a single error dialog. A dialog for
	// each failure would make it 3.
	EXPECT_EQ(2, g_Menus[0].depth) << "one error dialog over the end screen";
	EXPECT_EQ(10, g_GameFile.besttimes[0][0]) << "the result stays in memory for a retry";
}

TEST_F(Endscreen, PauseOpensTheMissionMenuOrTheInstituteHubOrTheRoomsTerminal)
{
	prop body = {};
	m_Player.prop = &body;
	// What runs: nothing, a range session, device or holo training running, or finished with a result.
	enum Session { NONE, RANGE, DT_RUNS, DT_DONE, HT_RUNS, HT_FAILED };
	// Order of the decisions: outside stage 0x26 the mission menu opens; inside it an unfinished
	// tour gives the hub even while device training runs. After that the room decides: 10 is the
	// range, 30 the devices, 22 to 25 holo training. A finished device session shows its result in
	// room 10 too, ahead of the weapon list.
	struct {
		s32 stagenum, room;
		bool tourdone;
		Session session;
		const menudialogdef *expect;
		s32 root;
	} cases[] = {
		{0x30, 10, true, NONE, &g_SoloMissionPauseMenuDialog, MENUROOT_MAINMENU},
		{0x26, 10, false, NONE, &g_CiMenuViaPauseMenuDialog, MENUROOT_MAINMENU},
		{0x26, 10, false, DT_RUNS, &g_CiMenuViaPauseMenuDialog, MENUROOT_MAINMENU},
		{0x26, 10, true, NONE, &g_FrWeaponListMenuDialog, MENUROOT_TRAINING},
		{0x26, 10, true, RANGE, &g_FrTrainingInfoInGameMenuDialog, MENUROOT_TRAINING},
		{0x26, 3, true, NONE, &g_CiMenuViaPauseMenuDialog, MENUROOT_MAINMENU},
		{0x26, 3, true, DT_RUNS, &g_DtDetailsMenuDialog, MENUROOT_TRAINING},
		{0x26, 10, true, DT_DONE, &g_DtCompletedMenuDialog, MENUROOT_TRAINING},
		{0x26, 30, true, NONE, &g_DtListMenuDialog, MENUROOT_TRAINING},
		{0x26, 30, true, DT_RUNS, &g_DtDetailsMenuDialog, MENUROOT_TRAINING},
		{0x26, 30, true, DT_DONE, &g_DtCompletedMenuDialog, MENUROOT_TRAINING},
		{0x26, 22, true, NONE, &g_HtListMenuDialog, MENUROOT_TRAINING},
		{0x26, 25, true, HT_RUNS, &g_HtDetailsMenuDialog, MENUROOT_TRAINING},
		{0x26, 24, true, HT_FAILED, &g_HtFailedMenuDialog, MENUROOT_TRAINING},
		{0x26, 24, true, DT_RUNS, &g_HtListMenuDialog, MENUROOT_TRAINING}, // the holo rooms ask holo training only
	};
	// g_StageNum lies outside g_Vars, so SetUp does not reset it. It is kept here and put back
	// after the loop, or the last case would leave later tests on stage 0x26.
	const s32 stagenum = g_StageNum;
	for (const auto &c : cases) {
		resetMenus();
		g_Vars.stagenum = c.stagenum;
		g_StageNum = c.stagenum;
		body.rooms[0] = (RoomNum)c.room;
		if (c.tourdone) {
			gamefileSetFlag(GAMEFILEFLAG_TOURDONE);
		} else {
			gamefileUnsetFlag(GAMEFILEFLAG_TOURDONE);
		}
		memset(&g_DtData, 0, sizeof(g_DtData));
		memset(&g_HtData, 0, sizeof(g_HtData));
		g_FrIsValidWeapon = c.session == RANGE;
		g_DtData.intraining = c.session == DT_RUNS;
		// A result needs two marks: finished says the session is over, and completed or failed
		// picks the dialog. Both training structures are cleared for each case, so no result leaks
		// into the next one.
		g_DtData.finished = g_DtData.completed = c.session == DT_DONE;
		g_HtData.intraining = c.session == HT_RUNS;
		g_HtData.finished = g_HtData.failed = c.session == HT_FAILED;
		EXPECT_EQ(1, soloChoosePauseDialog());
		EXPECT_EQ(c.expect, current()) << std::hex << c.stagenum << " room " << std::dec << c.room << " session "
									   << c.session;
		EXPECT_EQ(c.root, g_MenuData.root);
	}
	g_StageNum = stagenum;
	g_FrIsValidWeapon = 0;
	memset(&g_DtData, 0, sizeof(g_DtData));
	memset(&g_HtData, 0, sizeof(g_HtData));
	resetMenus();
	g_Menus[0].openinhibit = 1;
	EXPECT_EQ(0, soloChoosePauseDialog());
	EXPECT_EQ(nullptr, current());
	// The prop is a local of this test while m_Player belongs to the fixture, so the pointer is
	// dropped before the prop goes out of scope.
	m_Player.prop = nullptr;
}

TEST_F(Endscreen, AnOptionsCloseSavesTheChangedGameFileOnceAndAFailureVetoesOneClose)
{
	gamefileLoadDefaults(&g_GameFile);
	strcpy(g_GameFile.name, "BOB");
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	ASSERT_NE(0, g_GameFileGuid.fileid);
	resetMenus();
	// Gives the highest generation among the occupied game files, or -1 when there are none. The 5
	// skips the characters of " gen=", and stoi stops at the space after the number. One save
	// raises the result by one, which makes it a count of writes.
	auto generation = [&] {
		s32 gen = -1;
		for (const std::string &line : list()) {
			if (line.find(" type=128 ") != std::string::npos && line.find(" occupied=1 ") != std::string::npos) {
				gen = std::max(gen, std::stoi(line.substr(line.find(" gen=") + 5)));
			}
		}
		return gen;
	};
	const s32 before = generation();
	handlerdata data = {};
	g_Vars.modifiedfiles = 1;
	menudialog0010559c(MENUOP_DIALOGCLOSE, nullptr, &data);
	EXPECT_EQ(0u, data.dialog1.preventclose);
	EXPECT_EQ(0u, g_Vars.modifiedfiles & 1);
	EXPECT_EQ(before + 1, generation()) << "written once";
	menudialog0010559c(MENUOP_DIALOGCLOSE, nullptr, &data);
	EXPECT_EQ(before + 1, generation()) << "nothing changed, nothing written";

	// Co-op keeps the bit for later.
	g_MissionConfig.iscoop = 1;
	// The bit set here is deliberately left set by the co-op close. It is also what gives the
	// failing closes further down something to save.
	g_Vars.modifiedfiles = 1;
	menudialog0010559c(MENUOP_DIALOGCLOSE, nullptr, &data);
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);
	EXPECT_EQ(before + 1, generation());
	g_MissionConfig.iscoop = 0;

	// The image cannot be replaced: the first close is vetoed, the second goes through; the bit stays.
	std::filesystem::remove(imagePath());
	std::filesystem::create_directories(imagePath() + "/keep");
	resetMenus();
	// The handler data is cleared before each close, so a 1 or 0 in preventclose is the answer of
	// that call. Refusing once lets the player see the failure; refusing again would trap him in
	// the menu, while the kept bit still marks the file as unsaved.
	data = {};
	menudialog0010559c(MENUOP_DIALOGCLOSE, nullptr, &data);
	EXPECT_EQ(1u, data.dialog1.preventclose);
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);
	data = {};
	menudialog0010559c(MENUOP_DIALOGCLOSE, nullptr, &data);
	EXPECT_EQ(0u, data.dialog1.preventclose);
	EXPECT_EQ(1u, g_Vars.modifiedfiles & 1);
}

TEST_F(Endscreen, StatusLinesFollowTheModeAndTheFirstMatchingCause)
{
	const std::map<s32, std::string> texts = {{21630, "cheat"}, {22311, "aborted"}, {22309, "failed"},
		{22310, "completed"}, {21629, "agent cheat"}, {22308, "agent aborted"}, {22306, "agent dead"},
		{22307, "agent ok"}};
	struct {
		const char *what;
		// Causes are tried in the order cheat, abort, death. The mission line looks at the whole
		// team: one death in co-op still reads completed, two read failed, and a partner's abort
		// counts. The agent line looks at the viewing player only. For the counter-op player the
		// mission line is turned round, so it reads completed once the main player is dead.
		s32 mode; // 0 solo, 1 co-op, 2 counter-op seen by the main player, 3 seen by the counter-op player
		s32 maindead, mainaborted, otherdead, otheraborted, cheat;
		const char *mission, *agent;
	} cases[] = {
		{"solo done", 0, 0, 0, 0, 0, 0, "completed", "agent ok"},
		{"solo dead", 0, 1, 0, 0, 0, 0, "failed", "agent dead"},
		{"solo aborted and dead", 0, 1, 1, 0, 0, 0, "aborted", "agent aborted"},
		{"a cheat first", 0, 1, 1, 0, 0, 1, "cheat", "agent cheat"},
		{"co-op, one dead", 1, 1, 0, 0, 0, 0, "completed", "agent dead"},
		{"co-op, both dead", 1, 1, 0, 1, 0, 0, "failed", "agent dead"},
		{"co-op, partner aborted", 1, 0, 0, 0, 1, 0, "aborted", "agent ok"},
		{"counter-op main, anti aborted", 2, 0, 0, 0, 1, 0, "aborted", "agent ok"},
		{"counter-op main dead", 2, 1, 0, 0, 0, 0, "failed", "agent dead"},
		{"counter-op anti, main alive", 3, 0, 0, 0, 0, 0, "failed", "agent ok"},
		{"counter-op anti, main dead", 3, 1, 0, 0, 0, 0, "completed", "agent ok"},
	};
	for (const auto &c : cases) {
		g_MissionConfig.iscoop = c.mode == 1;
		g_MissionConfig.isanti = c.mode >= 2;
		// The co-op flag is set before this call and the pointers after it, because resetMenus
		// makes the solo or co-op arrangement and would overwrite them. currentplayer then decides
		// whose screen is being read; varek stays m_Player throughout.
		resetMenus();
		g_MenuFakes.texts = texts;
		g_Vars.coop = c.mode == 1 ? &m_Coop : nullptr;
		g_Vars.players[1] = c.mode != 0 ? &m_Coop : nullptr;
		g_Vars.antiplayernum = c.mode >= 2 ? 1 : -1;
		g_Vars.currentplayer = c.mode == 3 ? &m_Coop : &m_Player;
		m_Player.isdead = c.maindead;
		m_Player.aborted = c.mainaborted;
		m_Coop.isdead = c.otherdead;
		m_Coop.aborted = c.otheraborted;
		g_CheatsActiveBank0 = (u32)c.cheat;
		EXPECT_STREQ(c.mission, endscreenMenuTextMissionStatus(nullptr)) << c.what;
		EXPECT_STREQ(c.agent, endscreenMenuTextAgentStatus(nullptr)) << c.what;
	}
	g_CheatsActiveBank0 = 0;
}

TEST_F(Endscreen, AbortEndsTheStageExceptForANetworkCoopClient)
{
	// SetUp does not clear this flag or the two network ones, so the test sets them itself and
	// puts them back to 0. The first call must only mark the player as aborted; the second, with
	// the network values at 0, must also end the stage and open the failed screen.
	g_MainIsEndscreen = 0;
	g_NetMode = 2;
	g_NetGameMode = 1;
	menuhandlerAbortMission(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(1, m_Player.aborted);
	EXPECT_EQ(0, g_MainIsEndscreen) << "the client leaves through the disconnect";
	g_NetMode = 0;
	g_NetGameMode = 0;
	m_Player.aborted = 0;
	const LogMark mark;
	menuhandlerAbortMission(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(1, g_MainIsEndscreen);
	EXPECT_EQ(1u, mark.matching("GAMELOOP.CAMPAIGN: endscreenPrepare").size());
	EXPECT_EQ(&g_SoloMissionEndscreenFailedMenuDialog, current());
	g_MainIsEndscreen = 0;
}

} // namespace
