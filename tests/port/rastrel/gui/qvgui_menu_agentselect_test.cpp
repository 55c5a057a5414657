// The agent select screen on the headless GUI context over the real menu
// engine: the file-select dialog is pushed as the main menu pushes it, its
// own handler creates the game-file list and the test fills the list's
// entries with packed overviews. Play-time, difficulty and stage texts,
// wrap-around, the default toggle written to qv.ini, the once-per-run
// default load, the confirmation's first frames, delete and back.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "config.h"
#include "fs.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menurender.h"
#include "gbi.h"
#include "menugraph.h"
#include "menupool.h"
#include "prefs.h"
#include "qvgui_agentselect.h"
#include "qvgui_mainmenu.h"
#include "system.h"

using namespace guitest;

// Drives the agent select screen with simulated key presses and checks the selected row, the
// sounds, the log lines and the file ids that result. Each test gets its own save folder and fresh
// screen registrations, then open() goes through the main menu to the file-select dialog and fills
// the list that dialog created. From there tapKey() and tick() advance the menu engine and the GUI
// together, one frame at a time. The order matters: the list exists only once the dialog has been
// pushed, and it is gone again after the dialog closes.
static std::vector<s32> s_Sounds;

extern "C" {
extern struct menudialogdef g_CiMenuViaPauseMenuDialog;
}

extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

/* Text n reads "T<n>", so stage names can be told apart. */
extern "C" char *__wrap_langGet(s32 textid)
{
	// Eight buffers used in turn, so a caller can hold several texts at once, as a stage text does
	// with its two names. The ninth call overwrites the first result.
	static char buf[8][32];
	static int next;
	char *b = buf[next++ % 8];
	snprintf(b, sizeof(buf[0]), "T%d", textid);
	return b;
}

namespace {

/* The overview as a game file's first bytes hold it: the name in 10 bytes,
 * then stage (5 bits), play time (32 bits) and difficulty (2 bits), most
 * significant bit first. */
void packOverview(char out[16], const char *name, u32 stage, u32 seconds, u32 difficulty)
{
	// Writes 16 bytes whatever the name's length. A name of ten characters fills its field and has
	// no terminator.
	memset(out, 0, 16);
	strncpy(out, name, 10);
	// Bit 80 is the first one after the ten name bytes. Stage 1 is written as 00001 in bits 80 to
	// 84, so only bit 84 is set: byte 10, mask 0x80 >> 4 = 0x08.
	u32 bit = 80;
	auto put = [&](u32 value, u32 width) {
		for (s32 i = (s32)width - 1; i >= 0; i--, bit++) {
			if ((value >> i) & 1) {
				out[bit / 8] = (char)((u8)out[bit / 8] | (0x80 >> (bit % 8)));
			}
		}
	};
	put(stage, 5);
	put(seconds, 32);
	put(difficulty, 2);
}

// A missing file reads as an empty string, so a search in it fails the test and does not crash it.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

class AgentSelect : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		useFreshSaveDir();
		// The restarted GUI's registry is empty: bind the screen again, as at program start.
		qvguiMenuAgentSelectResetForTests();
		qvguiMenuAgentSelectRegister();
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		menuStageReset();
		g_PlayersWithControl[0] = 0;
		menupoolReleaseAll();
		s_Sounds.clear();
	}
	void TearDown() override
	{
		// Dialogs are popped before the pool and the stage are cleared, and the GUI goes down
		// last.
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		func0f110bf8();
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	void useFreshSaveDir(void)
	{
		// The folder carries the test's name and is emptied first, so a default agent written to
		// qv.ini by one test or an earlier run cannot reach another.
		m_Dir = std::string("agentselect_fx/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "'").c_str()));
		char cwd[1024];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		// Static, so the strings and the pointer array stay valid after this function returns.
		static std::string args[3];
		args[0] = "qv_gui_agentselect_test";
		args[1] = "--savedir";
		args[2] = std::string(cwd) + "/" + m_Dir;
		static char *argv[4] = { args[0].data(), args[1].data(), args[2].data(), nullptr };
		// The array above is initialised only on the first call, while assigning a new folder can
		// move a string's storage, so the pointers are taken again each time.
		argv[0] = args[0].data();
		argv[1] = args[1].data();
		argv[2] = args[2].data();
		sysInitArgs(3, argv);
		fsInit();
	}
	// One game frame: the menu render pass queues the open dialog, the GUI draws it.
	void tick(void)
	{
		if (g_MenuData.count > 0 || g_Menus[0].curdialog) {
			static Gfx s_List[4096];
			menuRender(s_List);
		}
		frame();
	}
	// Takes two frames, one with the key down and one with it released; tests that count frames
	// have to allow for both.
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	/* The main menu, then its "Change Agent" edge, with `count` agents (file ids 10, 11, ...). */
	void open(s32 count)
	{
		qvguiMainMenuOpenAtView(0, nullptr);
		tick();
		tick();
		// The push has to come before fill(), which writes into the list the dialog's handler
		// creates.
		changeAgent();
		fill(count);
		tick();
		tick();
	}
	void changeAgent(void)
	{
		ASSERT_EQ(0, menuGraphFirePushDialog(MENU_TYPE_MAIN_MENU, "change_agent", &g_FilemgrFileSelectMenuDialog));
		ASSERT_NE(g_FileLists[0], nullptr) << "the dialog's handler creates the game-file list";
	}
	// Agent i gets file id 10 + i, stage i, i minutes of play time and difficulty i, so AGENT2 is
	// file 12 with 120 seconds. Difficulty has only two bits and would wrap to 0 at the fifth
	// agent.
	void fill(s32 count)
	{
		filelist *l = g_FileLists[0];
		l->timeuntilupdate = 0;
		l->numfiles = (s16)count;
		for (s32 i = 0; i < count; i++) {
			char name[11];
			snprintf(name, sizeof(name), "AGENT%d", i);
			l->files[i].fileid = 10 + i;
			l->files[i].deviceserial = 0x1234;
			packOverview(l->files[i].name, name, (u32)i, 60u * (u32)i, (u32)i);
		}
	}
	bool soundPlayed(s32 id) const
	{
		for (s32 s : s_Sounds) {
			if (s == id) {
				return true;
			}
		}
		return false;
	}
	std::string m_Dir;
};

TEST(AgentSelectTexts, PlayTimeDifficultyAndStage)
{
	// 90061 is one day, one hour, one minute and one second. The largest 32-bit value is 49710
	// days and 23295 seconds, which is 06:28:15.
	const struct {
		u32 seconds;
		const char *text;
	} times[] = { { 0, "0:00" }, { 3599, "59:59" }, { 3600, "1:00:00" }, { 86399, "23:59:59" }, { 86400, "1d 00:00:00" },
		{ 90061, "1d 01:01:01" }, { 0xFFFFFFFFu, "49710d 06:28:15" } };
	for (const auto &c : times) {
		char buf[32];
		formatPlayTime(c.seconds, buf, sizeof(buf));
		EXPECT_STREQ(c.text, buf) << c.seconds;
	}
	// Values past the third name stay on it, so 3 and 4 give the same text as 2.
	const char *const names[] = { "Agent", "Special Agent", "Velnar Agent", "Velnar Agent", "Velnar Agent" };
	for (u32 d = 0; d < 5; d++) {
		EXPECT_STREQ(names[d], agentSelectDifficultyName(d)) << d;
	}
	// The stage table is global, so the two entries changed here are put back at the end. The
	// checks between do not stop the test, so the restore is reached even if one fails.
	const solostage saved0 = g_SoloStages[0], saved16 = g_SoloStages[16];
	g_SoloStages[0].name1 = 101;
	g_SoloStages[0].name2 = 102;
	g_SoloStages[16].name1 = 161;
	g_SoloStages[16].name2 = 162;
	// Stage 0 has a fixed text and stage n uses entry n - 1: 1 reads entry 0 and 17 reads entry
	// 16. The packed field can hold up to 31, which is held at entry 16.
	const struct {
		u32 stage;
		const char *text;
	} stages[] = { { 0, "New Recruit" }, { 1, "T101 T102" }, { 17, "T161 T162" }, { 31, "T161 T162" } };
	for (const auto &c : stages) {
		char buf[64];
		agentSelectStageText(c.stage, buf, sizeof(buf));
		EXPECT_STREQ(c.text, buf) << c.stage;
	}
	g_SoloStages[0] = saved0;
	g_SoloStages[16] = saved16;
}

TEST_F(AgentSelect, DrawsNothingWithoutTheGameFileList)
{
	ASSERT_EQ(g_FileLists[0], nullptr);
	menudialog d = {};
	d.definition = &g_FilemgrFileSelectMenuDialog;
	// The screen is called directly, without a pushed dialog, so the test must open and finish the
	// ImGui frame itself.
	qvguiNewFrame();
	EXPECT_EQ(0, renderAgentSelect(&d, &g_Menus[0], 640, 480));
	EXPECT_EQ(nullptr, ImGui::FindWindowByName("##agent_select"));
	qvguiRender();
	amtest::endFrame();
}

TEST_F(AgentSelect, UpAndDownWrapThroughTheNewAgentRow)
{
	open(2);
	ASSERT_NE(nullptr, ImGui::FindWindowByName("##agent_select"));
	EXPECT_EQ(0, agentSelectGetSelectedIdx());
	// Two agents occupy rows 0 and 1, which puts New Agent on row 2.
	const s32 downs[] = { 1, 2, 0 }; // AGENT1, New Agent, back to the first agent
	for (s32 want : downs) {
		s_Sounds.clear();
		tapKey(SDL_SCANCODE_DOWN);
		EXPECT_EQ(want, agentSelectGetSelectedIdx());
		EXPECT_TRUE(soundPlayed(2));
	}
	tapKey(SDL_SCANCODE_UP);
	EXPECT_EQ(2, agentSelectGetSelectedIdx()) << "up from the first agent lands on New Agent";
}

TEST_F(AgentSelect, WithNoAgentsOnlyNewAgentRemains)
{
	open(0);
	tapKey(SDL_SCANCODE_DOWN);
	EXPECT_EQ(0, agentSelectGetSelectedIdx());
	tapKey(SDL_SCANCODE_UP);
	EXPECT_EQ(0, agentSelectGetSelectedIdx());
}

TEST_F(AgentSelect, DefaultToggleIsSavedAtOnceAndClearsOnTheSameAgent)
{
	open(2);
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_D);
	// Row 1 is file 11. Setting it again on the same agent gives -1, the value for no default, and
	// the file is read straight after each key without closing the screen.
	EXPECT_EQ(11, agentSelectGetDefaultFileId());
	const std::string ini = m_Dir + "/qv.ini";
	EXPECT_NE(std::string::npos, readFile(ini).find("DefaultFileId=11")) << readFile(ini);
	tapKey(SDL_SCANCODE_D);
	EXPECT_EQ(-1, agentSelectGetDefaultFileId());
	EXPECT_NE(std::string::npos, readFile(ini).find("DefaultFileId=-1")) << readFile(ini);
}

TEST_F(AgentSelect, TheDefaultAgentLoadsOnTheFirstAppearanceOnly)
{
	// Set before the screen opens, because the load is tried when it first appears.
	configSetFromString("Agent.DefaultFileId", "11");
	ASSERT_EQ(11, agentSelectGetDefaultFileId());
	const u32 since = sysLogEntryGetSequence();
	open(3);
	EXPECT_EQ(1, logCount("qvgui_menu_agentselect: loading default agent (file 11)", since));
	EXPECT_EQ(11, g_GameFileGuid.fileid);
	EXPECT_EQ(1, agentSelectGetSelectedIdx());
	EXPECT_EQ(1, logCount("PREFS.AGENT: prefs reset to defaults (Agent Select open)", since));

	// Closed and opened again in the same run: the look resets, nothing loads.
	while (g_Menus[0].curdialog) {
		menuPopDialog();
	}
	tick();
	tick();
	// Cleared so that a second load would show as a nonzero id.
	g_GameFileGuid.fileid = 0;
	// The list is empty when the screen appears and is filled only afterwards, so the default
	// agent turning up late must not trigger a load either.
	open(0);
	fill(3);
	tick();
	tick();
	// The count still starts from the first opening, so 1 means that nothing was added, while the
	// preference reset below has risen to 2.
	EXPECT_EQ(1, logCount("qvgui_menu_agentselect: loading default agent", since));
	EXPECT_EQ(0, g_GameFileGuid.fileid);
	EXPECT_EQ(2, logCount("PREFS.AGENT: prefs reset to defaults (Agent Select open)", since));
}

TEST_F(AgentSelect, AnUnknownDefaultLoadsAndHighlightsNothing)
{
	// The filled list holds only files 10 and 11, so 99 matches no row and the selection stays on
	// the first.
	configSetFromString("Agent.DefaultFileId", "99");
	const u32 since = sysLogEntryGetSequence();
	g_GameFileGuid.fileid = 0;
	open(2);
	EXPECT_EQ(0, logCount("loading default agent", since));
	EXPECT_EQ(0, g_GameFileGuid.fileid);
	EXPECT_EQ(0, agentSelectGetSelectedIdx());
}

TEST_F(AgentSelect, DeleteConfirmationIgnoresTheFirstFramesAndCancelChangesNothing)
{
	open(2);
	g_FilemgrFileToDelete.fileid = 0;
	tapKey(SDL_SCANCODE_DOWN);
	// Delete asked, then accept and cancel inside the first two frames: nothing.
	amtest::key(SDL_SCANCODE_DELETE, true);
	// A single frame with the key down, not tapKey(), so that Return and Escape fall in the two
	// frames right after the request.
	tick();
	amtest::key(SDL_SCANCODE_DELETE, false);
	ASSERT_EQ(1, agentSelectGetConfirmMode());
	EXPECT_TRUE(soundPlayed(4));
	amtest::key(SDL_SCANCODE_RETURN, true);
	tick();
	amtest::key(SDL_SCANCODE_RETURN, false);
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	tick();
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	EXPECT_EQ(1, agentSelectGetConfirmMode()) << "within two frames of the request";
	EXPECT_NE(nullptr, ImGui::FindWindowByName("##agent_select_confirm_modal"));
	EXPECT_EQ(0, g_FilemgrFileToDelete.fileid);
	// One more frame takes the modal past its waiting time, so the next Escape is answered.
	tick();
	s_Sounds.clear();
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, agentSelectGetConfirmMode());
	EXPECT_TRUE(soundPlayed(13));
	EXPECT_EQ(0, g_FilemgrFileToDelete.fileid);
	EXPECT_EQ(0, logCount("edge=back", since)) << "Escape answered the modal only";
	EXPECT_EQ(&g_FilemgrFileSelectMenuDialog, g_Menus[0].curdialog->definition);
}

TEST_F(AgentSelect, ConfirmedDeleteOfTheLastAgentMovesToTheNewLastRow)
{
	open(3);
	// Up from row 0 wraps to New Agent on row 3, and the second press reaches row 2, the last
	// agent.
	tapKey(SDL_SCANCODE_UP);
	tapKey(SDL_SCANCODE_UP);
	ASSERT_EQ(2, agentSelectGetSelectedIdx());
	tapKey(SDL_SCANCODE_DELETE);
	// Lets the frames pass in which the confirmation ignores input; without them the Return could
	// be dropped.
	tick();
	tick();
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(0, agentSelectGetConfirmMode());
	EXPECT_EQ(12, g_FilemgrFileToDelete.fileid);
	EXPECT_EQ(0x1234, g_FilemgrFileToDelete.deviceserial);
	// The file manager refreshes the list on a later tick.
	g_FileLists[0]->numfiles = 2;
	// With two files left, row 2 would now be New Agent; the selection has to move to row 1, the
	// last remaining agent.
	tick();
	EXPECT_EQ(1, agentSelectGetSelectedIdx());
}

TEST_F(AgentSelect, AcceptLoadsTheRowAndCancelGoesBack)
{
	open(2);
	tapKey(SDL_SCANCODE_DOWN);
	u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=agent_select edge=load", since));
	EXPECT_EQ(11, g_GameFileGuid.fileid);
	EXPECT_EQ(0x1234, g_GameFileGuid.deviceserial);

	// Empties the dialog stack after the load, so the second part starts again from the main menu.
	while (g_Menus[0].curdialog) {
		menuPopDialog();
	}
	tick();
	open(2);
	since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=agent_select edge=back", since));
	ASSERT_NE(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(&g_CiMenuViaPauseMenuDialog, g_Menus[0].curdialog->definition) << "back on the main menu";
	EXPECT_EQ(nullptr, g_FileLists[0]) << "closing the dialog frees the lists";
	EXPECT_TRUE(soundPlayed(13));
}

TEST_F(AgentSelect, BlankNameLoadsThePreferencesOfItsFileId)
{
	filelistfile f = {};
	f.fileid = 42;
	// Ten spaces, not an empty field: a name of blanks has to be treated as no name, with the file
	// id used in its place.
	packOverview(f.name, "          ", 0, 0, 0);
	const u32 since = sysLogEntryGetSequence();
	prefsLoadForFile(&f);
	// The null call must change nothing: the counts below still show a single load, and id42 stays
	// active.
	prefsLoadForFile(nullptr);
	EXPECT_EQ(0, logCount("prefsAgentLoad called with empty name", since));
	EXPECT_EQ(1, logCount("/prefs_id42.ini", since));
	EXPECT_STREQ("id42", prefsAgentGetActive());
}

} // namespace
