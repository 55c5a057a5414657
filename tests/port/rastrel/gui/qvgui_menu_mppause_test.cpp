// The multiplayer pause screens on the headless GUI, opened through the real
// menu engine, hot-swap registry and menu graph over the console pause
// dialogs: the register-all order that lets them replace the generic
// bindings, the control hub's rows as its handlers hide them, the inventory
// list's highlight, the statistics (title, suicides, kills both ways, no
// ranking for the selection) over the console's stats-for dropdown, the
// rankings' skipped nameless rows and unnamed teams, the display options
// through the console's checkbox handler, back on every screen with the
// opening frame's press ignored, and the hub, rankings and options over a
// running headless match's own rankings.
#include "qvgui_fixture.h"
#include "match_harness.h"

#include <string>
#include <vector>

#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menupool.h"
#include "qvgui_internal.h"
#include "qvgui_menu_mppause.h"
#include "qvgui_typeddialog.h"
#include "system.h"

using namespace guitest;

namespace {

// Runs real pause dialogs on a headless GUI while link-time wraps stand between the screens and
// the code they call. Some wraps record what is drawn or played and then pass drawing on; others
// answer for the console's handlers from the statics below and note each MENUOP_SET they receive.
// A test sets those statics, opens a dialog, draws one captured frame, and compares the recorded
// titles, texts, previews and selectables, or clicks an item and checks what its handler was
// given. The statics outlive a test, so the fixture's SetUp puts the inputs back to their
// defaults, and drawFrame empties the draw records.
bool s_Cancel = false;
std::vector<s32> s_Sounds;
std::vector<std::string> s_Titles;
std::vector<std::string> s_Texts;
std::vector<std::string> s_ComboPreviews;
/* Selectables drawn: label and whether drawn selected. */
std::vector<std::pair<std::string, bool>> s_Selectables;

/* The rankings of the match itself instead of the test's rows. */
bool s_RealRankings = false;
// Rows the ranking wraps copy out, in the order given here. The order is the ranking, since
// nothing sorts them.
std::vector<ranking> s_PlayerRanks;
std::vector<ranking> s_TeamRanks;
const char *s_StatsTitle = nullptr;
const char *s_PauseText = nullptr;
const char *s_WeaponDesc = "\n";
// Answers to MENUOP_CHECKHIDDEN. By default the pause button shows while the team and controls
// rows are hidden.
bool s_PauseHidden = false;
bool s_TeamHidden = true;
bool s_ControlsHidden = true;
// Bit n hides the limit row whose item param is n, so 0x5 hides rows 0 and 2 and leaves row 1.
u32 s_LimitHiddenMask = 0;
std::vector<s32> s_PauseSets;
std::vector<s32> s_TeamSets;
s32 s_ControlsSets = 0;
s32 s_TeamSelected = 0;
std::vector<const char *> s_InvOptions;
s32 s_InvSelected = 0;
std::vector<s32> s_InvSets;

// A null end means b is NUL-terminated, as in ImGui. A null b is recorded as "(null)", because
// building a std::string from null is undefined.
std::string s_str(const char *b, const char *e)
{
	return b ? (e ? std::string(b, e) : std::string(b)) : std::string("(null)");
}

} // namespace

extern "C" {

// Reports the press on every frame while the flag stays true, like a button held down, so a test
// must clear the flag before it reopens a screen.
s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

// Records the id in place of playing it, so tests can check sounds with no audio running.
void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

void __real_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused);
// Records the title before forwarding, so the list follows draw order and the window is still
// really drawn.
void __wrap_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused)
{
	s_Titles.push_back(s_str(title, nullptr));
	__real_qvguiDrawQvDialog(x, y, w, h, title, focused);
}

bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
// The linker wraps by symbol name, so C++ functions need their mangled names here. This one is
// ImGui::BeginCombo(const char *, const char *, int), and its signature must stay in step with the
// ImGui headers.
bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	s_ComboPreviews.push_back(s_str(preview, nullptr));
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	s_Texts.push_back(s_str(text, end));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// Texts drawn straight to a draw list join the same record as TextUnformatted's, so a test need
// not know which call a screen uses.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	s_Texts.push_back(s_str(b, e));
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

bool __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size);
bool __wrap__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size)
{
	s_Selectables.emplace_back(s_str(label, nullptr), selected);
	return __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(label, selected, flags, size);
}

s32 __real_mpGetPlayerRankings(ranking *out);
s32 __real_mpGetTeamRankings(ranking *out);

// Copies the test's rows with no bounds check: out has to hold as many entries as the test put in.
// With s_RealRankings set, the match's own function fills it.
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	if (s_RealRankings) {
		return __real_mpGetPlayerRankings(out);
	}
	for (size_t i = 0; i < s_PlayerRanks.size(); i++) {
		out[i] = s_PlayerRanks[i];
	}
	return (s32)s_PlayerRanks.size();
}

s32 __wrap_mpGetTeamRankings(ranking *out)
{
	if (s_RealRankings) {
		return __real_mpGetTeamRankings(out);
	}
	for (size_t i = 0; i < s_TeamRanks.size(); i++) {
		out[i] = s_TeamRanks[i];
	}
	return (s32)s_TeamRanks.size();
}

// May return null, which is the default. The screen then has to supply its own title, "Player
// Stats".
char *__wrap_mpMenuTitleStatsFor(struct menudialogdef *)
{
	return (char *)s_StatsTitle;
}

char *__wrap_menutextPauseOrUnpause(struct menuitem *)
{
	return (char *)s_PauseText;
}

char *__wrap_mpMenuTextWeaponDescription(struct menuitem *)
{
	return (char *)s_WeaponDesc;
}

// The static buffer is overwritten by the next call, so a caller has to use one row's text before
// asking for another. The text ends in a newline, which the hub drops before drawing.
char *__wrap_mpMenuTextInGameLimit(struct menuitem *item)
{
	static char text[32];
	snprintf(text, sizeof(text), "Limit %d\n", item->param);
	return text;
}

MenuItemHandlerResult __wrap_menuhandlerMpInGameLimitLabel(s32 op, struct menuitem *item, union handlerdata *)
{
	// The shift binds tighter than the &, so this reads (mask >> param) & 1. With mask 0x2, param
	// 1 gives 1 and is hidden, while params 0 and 2 give 0.
	return op == MENUOP_CHECKHIDDEN && (s_LimitHiddenMask >> item->param & 1);
}

// Keeps the item's param and not just a count, so a test can tell that the screen passed on the
// pause item itself.
MenuItemHandlerResult __wrap_menuhandlerMpPause(s32 op, struct menuitem *item, union handlerdata *)
{
	if (op == MENUOP_CHECKHIDDEN) {
		return s_PauseHidden;
	}
	if (op == MENUOP_SET) {
		s_PauseSets.push_back(item->param);
	}
	return 0;
}

// Follows the dropdown protocol: the count and the selected index go back through data, while an
// option's text is the return value, cast from a pointer.
MenuItemHandlerResult __wrap_menuhandlerNetTeamSwitch(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const names[] = { "Red\n", "Blue\n", "Green\n" };
	switch (op) {
	case MENUOP_CHECKHIDDEN:
		return s_TeamHidden;
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 3;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)(data->dropdown.value < 3 ? names[data->dropdown.value] : nullptr);
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)s_TeamSelected;
		break;
	case MENUOP_SET:
		s_TeamSets.push_back((s32)data->dropdown.value);
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult __wrap_menuhandlerNetPauseControls(s32 op, struct menuitem *, union handlerdata *)
{
	if (op == MENUOP_CHECKHIDDEN) {
		return s_ControlsHidden;
	}
	if (op == MENUOP_SET) {
		s_ControlsSets++;
	}
	return 0;
}

// Same protocol as the team dropdown, but through data->list. A null entry in s_InvOptions is
// handed on as it is, which lets a test offer a row without text.
MenuItemHandlerResult __wrap_menuhandlerInventoryList(s32 op, struct menuitem *, union handlerdata *data)
{
	switch (op) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)s_InvOptions.size();
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)(data->list.value < s_InvOptions.size() ? s_InvOptions[data->list.value] : nullptr);
	case MENUOP_GETSELECTEDINDEX:
		// Going through intptr_t sign-extends a negative selection, so -1 arrives as a huge
		// unsigned value, past the end of the list.
		data->list.value = (uintptr_t)(intptr_t)s_InvSelected;
		break;
	case MENUOP_SET:
		s_InvSets.push_back((s32)data->list.value);
		break;
	default:
		break;
	}
	return 0;
}

} // extern "C"

namespace {

// Pairs a dialog definition with the ImGui window its screen draws in and the title expected when
// no handler supplies another.
struct Screen {
	menudialogdef *def;
	const char *window;
	const char *title;
};

const Screen kScreens[] = {
	{ &g_MpPauseControlMenuDialog, "##mp_pause_ctrl", "Pause" },
	{ &g_MpPauseInventoryMenuDialog, "##mp_pause_inv", "Inventory" },
	{ &g_MpPausePlayerStatsMenuDialog, "##mp_pause_pstats", "Player Stats" },
	{ &g_MpPausePlayerRankingMenuDialog, "##mp_pause_prank", "Player Ranking" },
	{ &g_MpPauseTeamRankingsMenuDialog, "##mp_pause_trank", "Team Ranking" },
	{ &g_MpPlayerOptionsMenuDialog, "##mp_player_opts", "Options" },
};

// Zeroes the whole record first, so fields a test does not name hold no stray values. A null cfg
// makes a row without a participant.
ranking rank(mpchrconfig *cfg, u32 num, s32 score)
{
	ranking r = {};
	r.mpchr = cfg;
	r.teamnum = num;
	r.score = score;
	return r;
}

// Copies at most one byte less than the field after clearing it, so the name stays terminated even
// if it is cut short.
void setName(mpchrconfig &cfg, const char *name)
{
	memset(cfg.name, 0, sizeof(cfg.name));
	strncpy(cfg.name, name, sizeof(cfg.name) - 1);
}

bool contains(const std::vector<std::string> &v, const std::string &s)
{
	for (const std::string &x : v) {
		if (x == s) {
			return true;
		}
	}
	return false;
}

/* The texts of v from the first equal to from, as many as n. */
std::vector<std::string> after(const std::vector<std::string> &v, const std::string &from, size_t n)
{
	// The end is clamped to the size of v, so a short record gives fewer than n texts and the
	// comparison fails instead of reading past the end. If from was not drawn, the result is
	// empty.
	for (size_t i = 0; i < v.size(); i++) {
		if (v[i] == from) {
			return std::vector<std::string>(v.begin() + (ptrdiff_t)i, v.begin() + (ptrdiff_t)std::min(v.size(), i + n));
		}
	}
	return {};
}

// Gives each test an empty menu, participant pool and set of configs, plus helpers to open a
// dialog, capture a frame and click. Tests depend on the zeroed configs: killcounts they do not
// set count as 0.
class MpPause : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuMpPauseResetRegistrationForTests();
		qvguiMenuMpPauseRegister();
		menuStageReset();
		menupoolReleaseAll();
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		memset(g_MpSelectedPlayersForStats, 0, sizeof(g_MpSelectedPlayersForStats));
		memset(g_BossFile.teamnames, 0, sizeof(g_BossFile.teamnames));
		s_Cancel = false;
		s_Sounds.clear();
		s_RealRankings = false;
		s_PlayerRanks.clear();
		s_TeamRanks.clear();
		s_StatsTitle = nullptr;
		s_PauseText = nullptr;
		s_WeaponDesc = "\n";
		s_PauseHidden = false;
		s_TeamHidden = true;
		s_ControlsHidden = true;
		s_LimitHiddenMask = 0;
		s_PauseSets.clear();
		s_TeamSets.clear();
		s_ControlsSets = 0;
		s_TeamSelected = 0;
		s_InvOptions.clear();
		s_InvSelected = 0;
		s_InvSets.clear();
	}
	void TearDown() override
	{
		// The menu closes before the participants are freed, so no open screen is left reading
		// them.
		menuStageClose();
		mpParticipantPoolFree();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		GuiTest::TearDown();
	}
	// Runs a few frames so that the screen is up and past its opening frame, on which back is
	// ignored. A click can follow at once.
	void open(menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MPPAUSE);
		menuFrames(3);
	}
	// Lets one test open several dialogs in turn, each as a fresh root.
	void close(void)
	{
		menuStageClose();
		menuStageReset();
	}
	/* One frame's texts, titles, previews and selectables. */
	void drawFrame(void)
	{
		// Clearing first keeps the records to a single frame. The frames run by open() also
		// record, so without this a three-row list would leave more than three selectables.
		s_Texts.clear();
		s_Titles.clear();
		s_ComboPreviews.clear();
		s_Selectables.clear();
		menuFrames();
	}
	// Finds an item by window and label among the recorded GUI items. Plain text is looked up in
	// s_Texts instead.
	static bool drawn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	bool click(const char *window, const char *label)
	{
		return menuClick(window, label);
	}
	bool played(s32 id) const
	{
		return countOf(s_Sounds, id) > 0;
	}
	// Null means no dialog is open, which is how tests tell that back left the pause menu.
	static menudialogdef *onScreen(void)
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
};

TEST_F(MpPause, RegisterAllBindsTheSixScreensOverTheGenericDialogs)
{
	qvguiMenuWarningResetRegistrationForTests();
	qvguiMenuMpPauseResetRegistrationForTests();
	qvguiHotswapInit();
	// Taken before registering, so log lines from SetUp or earlier tests are not counted.
	const u32 since = sysLogEntryGetSequence();
	qvguiMenusRegisterAll();
	// Registering once more must change nothing: the log line is expected once across both calls.
	qvguiMenuMpPauseRegister();
	EXPECT_EQ(logCount("MENU_IMGUI: Batch 8 MP Pause & In-Game registered (6 dialogs)", since), 1);

	for (const Screen &s : kScreens) {
		SCOPED_TRACE(s.window);
		open(s.def);
		drawFrame();
		// Looking for Back inside the screen's own window proves the binding, since a generic
		// dialog would not draw it under that window name.
		EXPECT_TRUE(drawn(s.window, "Back")) << "not drawn by its screen";
		EXPECT_TRUE(contains(s_Titles, s.title));
		close();
	}
	// The end-game question keeps the typed dialogs' modal.
	open(&g_MpEndGameMenuDialog);
	EXPECT_NE(ImGui::FindWindowByName("##mp_endgame_modal"), nullptr);
}

TEST_F(MpPause, ControlHubShowsTheRowsItsHandlersDoNotHide)
{
	struct HubCase {
		const char *name;
		bool pauseHidden, teamHidden, controlsHidden;
		u32 limitsHidden;
	};
	// The masks differ so that each limit row is seen both shown and hidden: 0x2 leaves rows 0 and
	// 2, 0x5 leaves row 1, and 0x7 leaves none.
	const HubCase cases[] = {
		{ "local match", false, true, true, 0x2 },
		{ "network game", true, false, false, 0x5 },
		{ "everything hidden", true, true, true, 0x7 },
	};
	for (const HubCase &c : cases) {
		SCOPED_TRACE(c.name);
		s_PauseHidden = c.pauseHidden;
		s_TeamHidden = c.teamHidden;
		s_ControlsHidden = c.controlsHidden;
		s_LimitHiddenMask = c.limitsHidden;
		open(&g_MpPauseControlMenuDialog);
		drawFrame();
		EXPECT_EQ(drawn("##mp_pause_ctrl", "Pause"), !c.pauseHidden);
		EXPECT_EQ(drawn("##mp_pause_ctrl", "Team"), !c.teamHidden);
		// This row's item is recorded under the id hub_h_row, not its caption, so the item and its
		// drawn text are checked separately. End Game works the same way with hub_row.
		EXPECT_EQ(drawn("##mp_pause_ctrl", "hub_h_row"), !c.controlsHidden);
		EXPECT_EQ(contains(s_Texts, "Controls"), !c.controlsHidden);
		EXPECT_TRUE(drawn("##mp_pause_ctrl", "hub_row")) << "End Game is always offered";
		EXPECT_TRUE(contains(s_Texts, "End Game"));
		for (s32 row = 0; row < 3; row++) {
			EXPECT_EQ(contains(s_Texts, "Limit " + std::to_string(row)), !(c.limitsHidden >> row & 1)) << row;
		}
		// Matches only the prefix, because the time after it depends on the clock.
		bool time = false;
		for (const std::string &t : s_Texts) {
			time = time || t.rfind("Game Time: ", 0) == 0;
		}
		EXPECT_TRUE(time);
		close();
	}
}

TEST_F(MpPause, ControlHubRowsRunTheirHandlers)
{
	s_TeamHidden = false;
	s_ControlsHidden = false;
	s_TeamSelected = 1;
	s_PauseText = "Unpause\n";
	open(&g_MpPauseControlMenuDialog);
	drawFrame();
	EXPECT_TRUE(contains(s_ComboPreviews, "Blue\n"));
	ASSERT_TRUE(click("##mp_pause_ctrl", "Unpause"));
	EXPECT_EQ(s_PauseSets, (std::vector<s32>{ 1 }));
	EXPECT_TRUE(played(3));

	ASSERT_TRUE(click("##mp_pause_ctrl", "Team"));
	// An open combo lists its options in a popup window of its own, so the second click names that
	// window and not the hub. Green is option 2, which is the value the handler receives.
	ASSERT_TRUE(click("##Combo_00", "Green\n"));
	EXPECT_EQ(s_TeamSets, (std::vector<s32>{ 2 }));

	ASSERT_TRUE(click("##mp_pause_ctrl", "hub_h_row"));
	EXPECT_EQ(s_ControlsSets, 1);

	// The pause click already recorded sound 3, so the list is emptied to prove that this row
	// plays it too.
	s_Sounds.clear();
	ASSERT_TRUE(click("##mp_pause_ctrl", "hub_row"));
	EXPECT_EQ(onScreen(), &g_MpEndGameMenuDialog);
	EXPECT_TRUE(played(3));
}

TEST_F(MpPause, PauseButtonWithoutATextSaysPause)
{
	open(&g_MpPauseControlMenuDialog);
	ASSERT_TRUE(click("##mp_pause_ctrl", "Pause"));
	EXPECT_EQ(s_PauseSets, (std::vector<s32>{ 1 }));
}

TEST_F(MpPause, InventoryHighlightsTheSelectionOrRowZeroAndSetsTheClickedRow)
{
	s_InvOptions = { "Falcon 2", "CMP150", nullptr };
	struct SelCase {
		s32 selected;
		s32 highlighted;
	};
	// With three rows, 1 is a valid selection, while -1 and 7 fall outside the list and must
	// highlight row 0.
	for (const SelCase c : { SelCase{ 1, 1 }, SelCase{ -1, 0 }, SelCase{ 7, 0 } }) {
		SCOPED_TRACE(c.selected);
		s_InvSelected = c.selected;
		open(&g_MpPauseInventoryMenuDialog);
		drawFrame();
		ASSERT_EQ(s_Selectables.size(), 3u);
		for (s32 i = 0; i < 3; i++) {
			EXPECT_EQ(s_Selectables[(size_t)i].second, i == c.highlighted) << i;
		}
		EXPECT_EQ(s_Selectables[2].first, "") << "a null option text draws empty";
		close();
	}

	s_WeaponDesc = "A reliable sidearm.\n";
	open(&g_MpPauseInventoryMenuDialog);
	drawFrame();
	EXPECT_TRUE(contains(s_Texts, "A reliable sidearm.\n"));
	s_Sounds.clear();
	ASSERT_TRUE(click("##mp_pause_inv", "CMP150"));
	EXPECT_EQ(s_InvSets, (std::vector<s32>{ 1 }));
	EXPECT_TRUE(played(3));

	// The dialog stays open here, so the screen must ask for the description again on each frame.
	s_WeaponDesc = "\n";
	drawFrame();
	EXPECT_FALSE(contains(s_Texts, "\n")) << "no weapon, no description";
}

TEST_F(MpPause, StatsShowTheSelectedParticipantsKillsBothWays)
{
	// killcounts is indexed by the victim's participant slot. The first bot sits in slot 8, so
	// alice.killcounts[8] is her kills of Sim, and her own slot 0 holds her suicides.
	mpchrconfig &alice = g_PlayerConfigsArray[0].base;
	mpchrconfig &bob = g_PlayerConfigsArray[1].base;
	mpchrconfig &sim = g_BotConfigsArray[0].base;
	setName(alice, "Alice\n");
	setName(bob, "Bob\n");
	setName(sim, "Sim\n");
	alice.killcounts[0] = 2; // suicides
	alice.killcounts[1] = 3;
	alice.killcounts[8] = 5;
	bob.killcounts[0] = 4;
	sim.killcounts[0] = 1;
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 0, -1, 255);
	// The second argument is the participant's slot, which links a row to killcounts. The row
	// without a participant must not appear in the table.
	s_PlayerRanks = { rank(&bob, 1, 9), rank(nullptr, 20, 4), rank(&alice, 0, 3), rank(&sim, 8, 1) };
	s_StatsTitle = "Stats for Alice\n";

	open(&g_MpPausePlayerStatsMenuDialog);
	drawFrame();
	EXPECT_TRUE(contains(s_Titles, "Stats for Alice")) << "the title is one line";
	EXPECT_TRUE(contains(s_ComboPreviews, "Alice"));
	// The ranking and the handler's title carry names with a newline. The drawn heading has none.
	EXPECT_EQ(after(s_Texts, "Alice", 2), (std::vector<std::string>{ "Alice", "   Suicides: 2" }));
	// Deaths: times the row's participant killed Alice; kills: times Alice killed it.
	EXPECT_EQ(after(s_Texts, "   Suicides: 2", 7),
		(std::vector<std::string>{ "   Suicides: 2", "Bob", "4", "3", "Sim", "1", "5" }));

	// The console's dropdown picks the next selection, shown on the next frame.
	ASSERT_TRUE(click("##mp_pause_pstats", "Stats For"));
	ASSERT_TRUE(click("##Combo_00", "Bob"));
	EXPECT_EQ(g_MpSelectedPlayersForStats[0], 1);
	drawFrame();
	// Bob is in slot 1 and bob.killcounts[1] was never set, so his suicides read 0 even though he
	// killed Alice four times.
	EXPECT_EQ(after(s_Texts, "Bob", 2), (std::vector<std::string>{ "Bob", "   Suicides: 0" }));
}

TEST_F(MpPause, StatsWithoutARankingForTheSelectionSayNoDataAndKeepTheDropdown)
{
	mpchrconfig &alice = g_PlayerConfigsArray[0].base;
	setName(alice, "Alice\n");
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	// Slot 1 takes part but has no ranking row, which is the case under test.
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	s_PlayerRanks = { rank(&alice, 0, 3) };

	open(&g_MpPausePlayerStatsMenuDialog);
	// Opening selects the menu's own player; then a participant the rankings do not hold.
	g_MpSelectedPlayersForStats[0] = 1;
	drawFrame();
	EXPECT_TRUE(contains(s_Texts, "(no data)"));
	// Alice has a ranking row, yet she must not be drawn: without data for the selection, the
	// table is left out altogether.
	EXPECT_FALSE(contains(s_Texts, "Alice"));
	EXPECT_TRUE(drawn("##mp_pause_pstats", "Stats For"));
	EXPECT_TRUE(contains(s_Titles, "Player Stats")) << "no title text";
}

TEST_F(MpPause, PlayerRankingSkipsNamelessEntriesKeepingPositions)
{
	mpchrconfig &alice = g_PlayerConfigsArray[0].base;
	mpchrconfig &blank = g_PlayerConfigsArray[1].base;
	mpchrconfig &bob = g_PlayerConfigsArray[2].base;
	setName(alice, "Alice\n");
	setName(blank, "\n");
	setName(bob, "Bob\n");
	s_PlayerRanks = { rank(&alice, 0, 10), rank(nullptr, 5, 8), rank(&bob, 2, 6), rank(&blank, 1, 2) };
	open(&g_MpPausePlayerRankingMenuDialog);
	drawFrame();
	// A position is the row's index plus one, counted before skipping. The null row uses up 2, so
	// Bob at index 2 shows as 3, and the name that is only a newline uses up 4.
	EXPECT_EQ(after(s_Texts, "1", 6), (std::vector<std::string>{ "1", "Alice", "10", "3", "Bob", "6" }));
	EXPECT_FALSE(contains(s_Texts, "2"));
	EXPECT_FALSE(contains(s_Texts, "4"));

	s_PlayerRanks.clear();
	drawFrame();
	EXPECT_TRUE(contains(s_Texts, "(no active players)"));
}

TEST_F(MpPause, TeamRankingNamesEveryTeamAndSaysTeamForAnUnnamedOne)
{
	// Copies no terminator. The zeroes SetUp wrote to the record end the name.
	memcpy(g_BossFile.teamnames[1], "Red\n", 4);
	memcpy(g_BossFile.teamnames[2], "ABCDEFGHIJKL", 12); // fills the record, no terminator
	s_TeamRanks = { rank(nullptr, 1, 9), rank(nullptr, 3, 4), rank(nullptr, 2, 1) };
	open(&g_MpPauseTeamRankingsMenuDialog);
	drawFrame();
	// Positions follow the ranking order and names follow teamnum: team 3 comes second and has an
	// empty name, so it shows as "Team", while team 2 comes third.
	EXPECT_EQ(after(s_Texts, "1", 9),
		(std::vector<std::string>{ "1", "Red", "9", "2", "Team", "4", "3", "ABCDEFGHIJKL", "1" }));
	EXPECT_TRUE(contains(s_Titles, "Team Ranking"));

	s_TeamRanks.clear();
	drawFrame();
	EXPECT_TRUE(contains(s_Texts, "(no team data)"));
}

TEST_F(MpPause, DisplayOptionsToggleTheirBitThroughTheConsoleHandler)
{
	// Bit 0x2 belongs to Highlight Players, so only that row starts checked.
	g_PlayerConfigsArray[0].base.displayoptions = 0x2;
	open(&g_MpPlayerOptionsMenuDialog);
	struct Row {
		const char *label;
		bool checked;
	};
	for (const Row r : { Row{ "Highlight Pickups", false }, Row{ "Highlight Players", true },
			 Row{ "Highlight Teams", false }, Row{ "Radar", false } }) {
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind("##mp_player_opts", r.label, &it)) << r.label;
		EXPECT_EQ((it.status & ImGuiItemStatusFlags_Checked) != 0, r.checked) << r.label;
	}
	ASSERT_TRUE(click("##mp_player_opts", "Radar"));
	// Radar is bit 0x8: 0x2 becomes 0xA, and clearing 0x2 with the next click leaves 0x8. The
	// other option bits must survive each toggle.
	EXPECT_EQ(g_PlayerConfigsArray[0].base.displayoptions, 0xAu);
	ASSERT_TRUE(click("##mp_player_opts", "Highlight Players"));
	EXPECT_EQ(g_PlayerConfigsArray[0].base.displayoptions, 0x8u);
	EXPECT_EQ(onScreen(), &g_MpPlayerOptionsMenuDialog) << "a toggle left the screen";
}

TEST_F(MpPause, BackLeavesEveryScreenThroughResumeButNotOnItsOpeningFrame)
{
	for (const Screen &s : kScreens) {
		SCOPED_TRACE(s.window);
		s_Cancel = true;
		s_Sounds.clear();
		const u32 since = sysLogEntryGetSequence();
		menuPushRootDialog(s.def, MENUROOT_MPPAUSE);
		s32 frames = 0;
		// Stops on the first frame that draws Back, with the press held throughout. The limit of
		// ten keeps a screen that never appears from hanging the test.
		while (!drawn(s.window, "Back")) {
			menuFrames();
			ASSERT_LT(++frames, 10);
		}
		EXPECT_EQ(onScreen(), s.def) << "the opening frame's back closed the screen";
		menuFrames(2);
		EXPECT_EQ(onScreen(), nullptr);
		EXPECT_TRUE(played(13));
		// The press is still held over both frames, yet the resume edge may fire only once.
		EXPECT_EQ(logCount("edge=resume", since), 1);
		// Must be released before reopening, or the frames run by open() would close the screen
		// before the click.
		s_Cancel = false;
		close();

		open(s.def);
		ASSERT_TRUE(click(s.window, "Back"));
		EXPECT_EQ(onScreen(), nullptr) << "Back did not leave";
		close();
	}
}

TEST_F(MpPause, InARunningMatchTheHubRankingsAndOptionsShowTheMatchAndBackResumes)
{
	s_RealRankings = true;
	qvtest::matchSetup(2, 10);
	g_MpSetup.options |= MPOPTION_TEAMSENABLED;
	g_PlayerConfigsArray[1].base.team = 1;
	// The team is set on the participant as well as in its config, so both name team 1 when the
	// match starts.
	mpGetParticipant(1)->team = 1;
	memcpy(g_BossFile.teamnames[0], "Red\n", 4);
	memcpy(g_BossFile.teamnames[1], "Blue\n", 5);
	mpStartMatch();
	mpApplyLimits();
	setName(g_PlayerConfigsArray[0].base, "Alice\n");
	setName(g_PlayerConfigsArray[1].base, "Bob\n");
	// Bob kills Alice twice: he leads.
	g_PlayerConfigsArray[1].base.killcounts[0] = 2;
	g_PlayerConfigsArray[0].base.numdeaths = 2;
	for (s32 frame = 1; frame <= 30; frame++) {
		// Four units of lvupdate240 equal one of lvupdate60, so the two counters describe the same
		// step. Thirty frames make half a second of play.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframe60 += 1;
		g_Vars.lvframenum += 1;
		scenarioTick();
	}
	// The remaining checks need a running match, so the test stops here if it is over.
	ASSERT_NE(g_MpSetup.paused, 2) << "the match ended";

	// The hub as the console pause root opens it, then the screens its chain holds.
	open(&g_MpPauseControlMenuDialog);
	drawFrame();
	EXPECT_TRUE(drawn("##mp_pause_ctrl", "hub_row"));
	bool time = false;
	for (const std::string &t : s_Texts) {
		time = time || t.rfind("Game Time: ", 0) == 0;
	}
	EXPECT_TRUE(time);
	close();

	open(&g_MpPausePlayerRankingMenuDialog);
	drawFrame();
	EXPECT_EQ(after(s_Texts, "1", 6), (std::vector<std::string>{ "1", "Bob", "2", "2", "Alice", "0" }));
	close();

	open(&g_MpPauseTeamRankingsMenuDialog);
	drawFrame();
	// Each team has one player, so team scores equal player scores: Bob's 2 for Blue, Alice's 0
	// for Red.
	EXPECT_EQ(after(s_Texts, "1", 6), (std::vector<std::string>{ "1", "Blue", "2", "2", "Red", "0" }));
	close();

	open(&g_MpPlayerOptionsMenuDialog);
	const u32 before = g_PlayerConfigsArray[0].base.displayoptions;
	ASSERT_TRUE(click("##mp_player_opts", "Radar"));
	// Compares with the value read before the click, since the match setup decides whether the
	// radar bit starts on or off.
	EXPECT_EQ(g_PlayerConfigsArray[0].base.displayoptions, before ^ 8u);

	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("##mp_player_opts", "Back"));
	EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=mp_pause edge=resume", since), 1);
	EXPECT_EQ(onScreen(), nullptr);
}

} // namespace
