// Team Control on the headless GUI, opened through the real menu engine and
// hot-swap registry over a match configuration the test writes: the five
// presets (the pairs preset with humans before, between and after the
// simulants, nine humans), the greyed presets and hidden assignments while
// teams are off, the kept assignment across off and on, a team chosen in a
// slot's combo, a team outside the table shown as the first, and Done and
// back with the opening frame's press ignored.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "game/mpsetupmenu.h"
#include "matchconfig.h"
#include "menupool.h"
#include "qvgui_menu_adaptors.h"
#include "system.h"

using namespace guitest;

static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
static std::vector<std::string> s_ComboPreviews;

extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

extern "C" bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
extern "C" bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	s_ComboPreviews.push_back(preview ? preview : "(null)");
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

namespace {

const char *const kWin = "##team_setup";

/* Slots from a type string: 'P' human, 'B' simulant, '-' empty; teams all 6. */
void setSlots(const char *types, bool teamsOn)
{
	memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
	const s32 n = (s32)strlen(types);
	for (s32 i = 0; i < n; i++) {
		matchslot &s = g_MatchConfig.slots[i];
		s.type = types[i] == 'P' ? MATCHSLOT_PLAYER : types[i] == 'B' ? MATCHSLOT_BOT : MATCHSLOT_EMPTY;
		s.team = 6;
		snprintf(s.name, sizeof(s.name), "%c%d", types[i], i);
	}
	g_MatchConfig.numSlots = (u8)n;
	g_MatchConfig.options = teamsOn ? MATCH_OPTION_TEAMS : 0;
}

std::vector<s32> teams(void)
{
	std::vector<s32> t;
	for (s32 i = 0; i < g_MatchConfig.numSlots; i++) {
		t.push_back(g_MatchConfig.slots[i].team);
	}
	return t;
}

class TeamSetup : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuTeamSetupResetRegistrationForTests();
		qvguiMenuTeamSetupRegister();
		menuStageReset();
		menupoolReleaseAll();
		s_Cancel = false;
		s_Sounds.clear();
		s_ComboPreviews.clear();
	}
	void TearDown() override
	{
		menuStageClose();
		memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
		GuiTest::TearDown();
	}
	void open(menudialogdef *def = &g_MpTeamsMenuDialog)
	{
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
	}
	static bool find(const char *window, const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind(window, label, out) != 0;
	}
	static bool drawn(const char *label)
	{
		QvguiRecItem it;
		return find(kWin, label, &it);
	}
	bool click(const char *window, const char *label)
	{
		return menuClick(window, label);
	}
	bool played(s32 id) const
	{
		return countOf(s_Sounds, id) > 0;
	}
	static bool onScreen(void)
	{
		return g_Menus[0].curdialog != nullptr;
	}
};

TEST_F(TeamSetup, BothDialogsShowTheScreenAndEveryRegisterCallLogs)
{
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuTeamSetupRegister();
	qvguiMenuTeamSetupRegister();
	EXPECT_EQ(logCount("qvgui_menu_teamsetup: registered", since), 2);

	for (menudialogdef *def : { &g_MpTeamsMenuDialog, &g_MpAutoTeamMenuDialog }) {
		setSlots("PB", true);
		open(def);
		EXPECT_TRUE(drawn("Teams Enabled"));
		EXPECT_TRUE(drawn("Human-Simulant Pairs"));
		EXPECT_TRUE(menupoolIsDialogActive(def));
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TeamSetup, PresetsAssignEverySlotInSlotOrder)
{
	struct PresetCase {
		const char *button;
		const char *types;
		std::vector<s32> expected;
	};
	const PresetCase cases[] = {
		{ "Two Teams", "PBBPB", { 0, 1, 0, 1, 0 } },
		{ "Three Teams", "PBBPB", { 0, 1, 2, 0, 1 } },
		{ "Four Teams", "BBBBBB", { 0, 1, 2, 3, 0, 1 } },
		{ "Humans vs. Simulants", "PBPB", { 0, 1, 0, 1 } },
		// The last human finds no simulant after it; the simulant left over joins team 0.
		{ "Human-Simulant Pairs", "PBPBBP", { 0, 0, 1, 1, 0, 2 } },
		// Humans after every simulant get no partner.
		{ "Human-Simulant Pairs", "BBPP", { 0, 0, 0, 1 } },
		// The ninth human wraps round to team 0.
		{ "Human-Simulant Pairs", "PPPPPPPPP", { 0, 1, 2, 3, 4, 5, 6, 7, 0 } },
	};
	for (const PresetCase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.button << " over " << c.types);
		setSlots(c.types, true);
		open();
		s_Sounds.clear();
		ASSERT_TRUE(click(kWin, c.button));
		EXPECT_EQ(teams(), c.expected);
		EXPECT_TRUE(played(3));
		EXPECT_TRUE(onScreen()) << "a preset left the screen";
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TeamSetup, TeamsOffGreysThePresetsAndHidesTheAssignments)
{
	setSlots("PBB", false);
	open();
	EXPECT_FALSE(drawn("team0"));
	ASSERT_TRUE(drawn("Two Teams"));
	ASSERT_TRUE(click(kWin, "Two Teams"));
	EXPECT_EQ(teams(), (std::vector<s32>{ 6, 6, 6 }));

	s_Sounds.clear();
	ASSERT_TRUE(click(kWin, "Teams Enabled"));
	EXPECT_NE(g_MatchConfig.options & MATCH_OPTION_TEAMS, 0u);
	EXPECT_TRUE(played(10));
	EXPECT_TRUE(drawn("team0"));
	EXPECT_TRUE(drawn("team2"));
	ASSERT_TRUE(click(kWin, "Two Teams"));
	EXPECT_EQ(teams(), (std::vector<s32>{ 0, 1, 0 }));
}

TEST_F(TeamSetup, TurningTeamsOffAndOnKeepsEveryAssignment)
{
	setSlots("PBB", true);
	g_MatchConfig.slots[1].team = 3;
	g_MatchConfig.slots[2].team = 5;
	g_MatchConfig.options |= MATCH_OPTION_SPAWN_ARMED;
	open();
	ASSERT_TRUE(click(kWin, "Teams Enabled"));
	EXPECT_EQ(g_MatchConfig.options, MATCH_OPTION_SPAWN_ARMED);
	ASSERT_TRUE(click(kWin, "Teams Enabled"));
	EXPECT_EQ(g_MatchConfig.options, MATCH_OPTION_SPAWN_ARMED | MATCH_OPTION_TEAMS);
	EXPECT_EQ(teams(), (std::vector<s32>{ 6, 3, 5 }));
	s_ComboPreviews.clear();
	menuFrames();
	EXPECT_EQ(s_ComboPreviews, (std::vector<std::string>{ "Grey", "Yellow", "Purple" }));
}

TEST_F(TeamSetup, ATeamOutsideTheTableShowsAsTheFirstUntilOneIsChosen)
{
	setSlots("PB", true);
	g_MatchConfig.slots[1].team = 200;
	open();
	s_ComboPreviews.clear();
	menuFrames();
	EXPECT_EQ(s_ComboPreviews, (std::vector<std::string>{ "Grey", "Red" }));
	EXPECT_EQ(g_MatchConfig.slots[1].team, 200) << "drawing changed the slot";

	ASSERT_TRUE(click(kWin, "team1"));
	s_Sounds.clear();
	ASSERT_TRUE(click("##Combo_00", "Yellow"));
	EXPECT_EQ(g_MatchConfig.slots[1].team, 3);
	EXPECT_EQ(g_MatchConfig.slots[0].team, 6);
	EXPECT_TRUE(played(10));
}

TEST_F(TeamSetup, DoneLeavesTheScreen)
{
	setSlots("PB", true);
	open();
	s_Sounds.clear();
	ASSERT_TRUE(click(kWin, "Done"));
	EXPECT_FALSE(onScreen());
	EXPECT_TRUE(played(13));
}

TEST_F(TeamSetup, BackHeldWhileOpeningLeavesOnlyOnTheNextFrame)
{
	setSlots("PB", true);
	s_Cancel = true;
	menuPushRootDialog(&g_MpTeamsMenuDialog, MENUROOT_MPSETUP);
	s32 frames = 0;
	while (!ImGui::FindWindowByName(kWin)) {
		menuFrames();
		ASSERT_LT(++frames, 10);
	}
	EXPECT_TRUE(onScreen()) << "the opening frame's back closed the screen";
	menuFrames(2);
	EXPECT_FALSE(onScreen());
	EXPECT_TRUE(played(13));
}

} // namespace
