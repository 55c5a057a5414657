// The statistics panel on the headless GUI context, opened from the main
// menu's Stats button over a "playerstats.json" the test writes and the
// store loads: the duration texts, the Overview's ratios and "--" forms, the
// tabs by button and by bumper with their wrap, the weapon table's order,
// the modes table, and the achievements with their progress bars. Drawn
// texts, bars and menu sounds are recorded through the linker's wrapping.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "achievements.h"
#include "fs.h"
#include "playerstats.h"
#include "qvgui_mainmenu.h"
#include "qvgui_stats.h"
#include "system.h"

using namespace guitest;

namespace {

struct Drawn {
	std::string text;
	std::string window;
	ImU32 colour;
	f32 fraction; // a progress bar's, else -1
};

std::vector<Drawn> s_Drawn;
std::vector<s32> s_Sounds;
// An extra achievement after the real ones (a goal of 0), when set.
bool s_ExtraAchievement = false;
const achievement_def_t s_Extra = { "zero_goal", "Zero Goal", "Nothing to do", 0, 0, "doors.opened" };

} // namespace

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	s_Drawn.push_back({ end ? std::string(text, end) : std::string(text), w ? w->Name : "",
		ImGui::GetColorU32(ImGuiCol_Text), -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(float fraction, const ImVec2 &size, const char *overlay);
void __wrap__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(float fraction, const ImVec2 &size, const char *overlay)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	s_Drawn.push_back({ overlay ? overlay : "(none)", w ? w->Name : "", 0, fraction });
	__real__ZN5ImGui11ProgressBarEfRK6ImVec2PKc(fraction, size, overlay);
}

void __real_menuPlaySound(s32 menusound);
void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

s32 __real_achievementGetCount(void);
s32 __wrap_achievementGetCount(void)
{
	return __real_achievementGetCount() + (s_ExtraAchievement ? 1 : 0);
}

const achievement_def_t *__real_achievementGetByIndex(s32 idx);
const achievement_def_t *__wrap_achievementGetByIndex(s32 idx)
{
	if (s_ExtraAchievement && idx == __real_achievementGetCount()) {
		return &s_Extra;
	}
	return __real_achievementGetByIndex(idx);
}
}

namespace {

/* "$S" is a fresh folder holding a "playerstats.json" of those members; the store and the achievements load it. */
void loadStats(const char *name, const std::vector<std::pair<const char *, u64>> &members)
{
	const std::string dir = std::string("stats_fx/") + name;
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	{
		std::ofstream f(dir + "/playerstats.json", std::ios::binary);
		f << "{\n";
		for (size_t i = 0; i < members.size(); i++) {
			f << "  \"" << members[i].first << "\": " << members[i].second << (i + 1 < members.size() ? "," : "") << "\n";
		}
		f << "}\n";
	}
	char cwd[1024];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	static std::string args[3];
	args[0] = "qv_gui_stats_test";
	args[1] = "--savedir";
	args[2] = std::string(cwd) + "/" + dir;
	static char *argv[4];
	for (int i = 0; i < 3; i++) {
		argv[i] = args[i].data();
	}
	argv[3] = nullptr;
	sysInitArgs(3, argv);
	fsInit();
	statsInit();
	achievementsInit();
}

class StatsPanel : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		menuStageReset();
		g_PlayersWithControl[0] = 0;
		qvguiMainMenuSetView(0, "test");
		menupoolReleaseAll();
		qvguiMenuStatsHide();
		s_ExtraAchievement = false;
	}
	void TearDown() override
	{
		qvguiMenuStatsHide();
		s_ExtraAchievement = false;
		menuStageClose();
		GuiTest::TearDown();
	}
	// One game frame; the texts of the last frame stay in s_Drawn.
	void tick(void)
	{
		s_Drawn.clear();
		menuFrames();
	}
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	/* The main menu opened and its Stats button clicked: the panel shows. */
	void openPanel(void)
	{
		qvguiMainMenuOpenAtView(0, nullptr);
		tick();
		tick();
		ASSERT_TRUE(menuClick("##main_menu", "Stats"));
		tick();
		ASSERT_EQ(QVGUI_MAINMENU_VIEW_STATS, qvguiMainMenuGetView());
		ASSERT_TRUE(qvguiMenuStatsIsVisible());
	}
	void showTab(const char *label)
	{
		ASSERT_TRUE(menuClick("##stats_viewer", label)) << label;
		tick();
	}
	/* The text drawn right after label in the stats window (a row's value), or "(missing)". */
	static std::string valueOf(const char *label, int nth = 0)
	{
		for (size_t i = 0; i + 1 < s_Drawn.size(); i++) {
			if (s_Drawn[i].text == label && s_Drawn[i].window.find("##stats_viewer") == 0 && nth-- == 0) {
				return s_Drawn[i + 1].text;
			}
		}
		return "(missing)";
	}
	static bool drawn(const std::string &text)
	{
		for (const Drawn &d : s_Drawn) {
			if (d.text == text) {
				return true;
			}
		}
		return false;
	}
	static std::vector<std::string> textsIn(const char *window)
	{
		std::vector<std::string> out;
		for (const Drawn &d : s_Drawn) {
			if (d.fraction < 0.0f && d.window.find(window) != std::string::npos) {
				out.push_back(d.text);
			}
		}
		return out;
	}
};

TEST(StatsDuration, FormsByMagnitude)
{
	const struct {
		u64 seconds;
		const char *text;
	} cases[] = { { 0, "0s" }, { 59, "59s" }, { 60, "1m 0s" }, { 3599, "59m 59s" }, { 3600, "1h 0m" },
		{ 3661, "1h 1m" }, { 360000, "100h 0m" } };
	for (const auto &c : cases) {
		char buf[32];
		EXPECT_STREQ(c.text, formatDuration(c.seconds, buf, sizeof(buf))) << c.seconds;
	}
}

TEST_F(StatsPanel, OverviewRatiosAndTheirEmptyForms)
{
	// Five kills and no deaths: the ratio is the kill count; no shots and no decided matches read "--".
	loadStats("overview_nodeaths", { { "kills.total", 5 }, { "mp.time_played_seconds", 3599 },
		{ "solo.time_played_seconds", 59 }, { "mp.distance_units", 1234 } });
	openPanel();
	EXPECT_EQ(QVGUI_STATS_TAB_OVERVIEW, qvguiMenuStatsGetTab());
	EXPECT_EQ("5", valueOf("Total Kills"));
	EXPECT_EQ("0", valueOf("Total Deaths"));
	EXPECT_EQ("5.00", valueOf("K/D Ratio"));
	EXPECT_EQ("--", valueOf("Hit %"));
	EXPECT_EQ("--", valueOf("Headshot %"));
	EXPECT_EQ("--", valueOf("Win Rate"));
	EXPECT_EQ("59m 59s", valueOf("Time Played", 0));
	EXPECT_EQ("59s", valueOf("Time Played", 1));
	EXPECT_EQ("1234 units", valueOf("Distance"));
	for (const char *caption : { "Combat", "Accuracy", "Opponents", "Combat Simulator", "Solo Missions",
			 "World Interaction" }) {
		EXPECT_TRUE(drawn(caption)) << caption;
	}
	EXPECT_EQ("0", valueOf("  Ammo Crates"));
	qvguiMenuStatsHide();
	menuStageClose();
	tick(); // a frame without the menu: it opens afresh

	loadStats("overview_counts", { { "kills.total", 7 }, { "deaths.total", 2 }, { "shots.total", 200 },
		{ "mp.shots_hit", 50 }, { "shots.headshot", 5 }, { "mp.matches_won", 1 }, { "mp.matches_lost", 3 } });
	menuStageReset();
	openPanel();
	EXPECT_EQ("3.50", valueOf("K/D Ratio"));
	EXPECT_EQ("25.0%", valueOf("Hit %"));
	EXPECT_EQ("2.5%", valueOf("Headshot %"));
	EXPECT_EQ("25.0%", valueOf("Win Rate"));
}

TEST_F(StatsPanel, FourTabsByButtonAndByBumperWithWrap)
{
	loadStats("tabs", {});
	openPanel();
	QvguiRecItem it;
	for (const char *tab : { "Overview", "Weapons", "Modes", "Achievements" }) {
		EXPECT_TRUE(qvguiItemRecFind("##stats_viewer", tab, &it)) << tab;
	}
	s_Sounds.clear();
	showTab("Modes");
	EXPECT_EQ(QVGUI_STATS_TAB_MODES, qvguiMenuStatsGetTab());
	EXPECT_EQ(1, countOf(s_Sounds, 2));
	tapKey(SDL_SCANCODE_PAGEDOWN);
	tapKey(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(QVGUI_STATS_TAB_OVERVIEW, qvguiMenuStatsGetTab()); // Achievements, then round to Overview
	tapKey(SDL_SCANCODE_PAGEUP);
	EXPECT_EQ(QVGUI_STATS_TAB_ACHIEVEMENTS, qvguiMenuStatsGetTab());
	EXPECT_EQ(3, countOf(s_Sounds, 0));

	// Empty tables say so.
	showTab("Weapons");
	EXPECT_TRUE(drawn("No weapon stats recorded yet."));
	showTab("Modes");
	EXPECT_TRUE(drawn("No mode stats recorded yet."));

	// Close hides the panel and the menu goes back to its top level; showing it again starts on Overview.
	s_Sounds.clear();
	ASSERT_TRUE(menuClick("##stats_viewer", "Close"));
	tick();
	EXPECT_FALSE(qvguiMenuStatsIsVisible());
	EXPECT_EQ(0, qvguiMainMenuGetView());
	EXPECT_EQ(1, countOf(s_Sounds, 13));
	ASSERT_TRUE(menuClick("##main_menu", "Stats"));
	tick();
	EXPECT_EQ(QVGUI_STATS_TAB_OVERVIEW, qvguiMenuStatsGetTab());
}

TEST_F(StatsPanel, WeaponsByKillsInExchangeOrderAndModesInTableOrder)
{
	// Table order: raduvu2 (1 kill), dorave4 (2), veravo (1), cyclone (3), laser (0 kills, fired).
	// The exchange sort leaves veravo ahead of raduvu2, both with 1 kill; the unused weapons stay out.
	loadStats("weapons", { { "kills.weapon.raduvu2", 1 }, { "shots.weapon.raduvu2", 10 },
		{ "kills.weapon.dorave4", 2 }, { "kills.weapon.veravo", 1 }, { "kills.weapon.cyclone", 3 },
		{ "shots.weapon.laser", 40 }, { "kills.mode.king_of_hill", 4 }, { "deaths.mode.combat", 2 } });
	openPanel();
	showTab("Weapons");
	const std::vector<std::string> want = { "Cyclone", "3", "0", "DorAve 4", "2", "0", "Veravo", "1", "0", "Raduvu 2",
		"1", "10", "Laser", "0", "40" };
	EXPECT_EQ(want, textsIn("##stats_body"));
	showTab("Modes");
	const std::vector<std::string> modes = { "Combat", "0", "2", "King of the Hill", "4", "0" };
	EXPECT_EQ(modes, textsIn("##stats_body"));
}

TEST_F(StatsPanel, AchievementsShowTheirCountMarksAndProgress)
{
	loadStats("achievements", { { "kills.total", 150 }, { "shots.headshot", 25 }, { "doors.opened", 7 } });
	s_ExtraAchievement = true;
	openPanel();
	showTab("Achievements");
	const s32 total = achievementGetCount();
	EXPECT_EQ(ACHIEVEMENT_COUNT + 1, total);
	EXPECT_TRUE(drawn("Achievements: 2 / " + std::to_string(total))); // First Blood and Centurion
	struct Row {
		const char *name;
		const char *mark;
		f32 fraction;
		const char *overlay;
		const char *progress;
	} rows[] = {
		{ "First Blood", "[+]", 1.0f, "Complete", "150 / 1" },
		{ "Centurion", "[+]", 1.0f, "Complete", "150 / 100" },
		{ "Warlord", "[ ]", 0.15f, "", "150 / 1000" },
		{ "Sharpshooter", "[ ]", 0.25f, "", "25 / 100" },
		{ "Zero Goal", "[ ]", 0.0f, "", "7 / 0" }, // a goal of 0: an empty bar and its value over 0
	};
	for (const Row &r : rows) {
		size_t at = 0;
		while (at < s_Drawn.size() && s_Drawn[at].text != r.name) {
			at++;
		}
		ASSERT_LT(at + 3, s_Drawn.size()) << r.name;
		EXPECT_EQ(r.mark, s_Drawn[at - 1].text) << r.name;
		const ImU32 markColour = ImGui::ColorConvertFloat4ToU32(
			r.mark[1] == '+' ? ImVec4(0.3f, 1.0f, 0.5f, 1.0f) : ImVec4(0.5f, 0.5f, 0.5f, 1.0f));
		EXPECT_EQ(markColour, s_Drawn[at - 1].colour) << r.name;
		EXPECT_EQ(0u, s_Drawn[at + 1].text.rfind("  ", 0)) << r.name; // the description, indented
		EXPECT_NEAR(r.fraction, s_Drawn[at + 2].fraction, 1e-4f) << r.name;
		EXPECT_EQ(r.overlay, s_Drawn[at + 2].text) << r.name;
		EXPECT_EQ(r.progress, s_Drawn[at + 3].text) << r.name;
	}
}

} // namespace
