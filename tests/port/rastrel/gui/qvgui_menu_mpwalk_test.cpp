// The combat simulator's setup walked end to end as a user walks it, with
// clicks only, on the headless GUI over the real menu engine, hot-swap
// registry, menu graph, console setup dialogs and handlers, catalog and match
// setup: from the game setup hub an arena, a scenario with one option and one
// of its "More Options", the time limit at "No limit", a random weapon set with
// one weapon left out of its pool, two simulants (one added, edited and
// copied), the player's character and handicap, then "Start Game" and the
// menu tick that starts the match once every open menu is ready; the match
// begins with every one of those choices. No screen leads from the game setup
// to its sibling screens (player setup, "Stuff"), which the console reaches by
// swiping: there the walk uses the menu engine's sibling switch. Only the
// sounds, the menu-cancel action and the texts are the test's; texts and
// selectables are recorded on their way through, so hub rows are found by
// their label.
#include "qvgui_fixture.h"
#include "match_harness.h"

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "game/challenge.h"
#include "game/menutick.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "matchconfig.h"
#include "menupool.h"
#include "modmgr.h"
#include "qvgui_bridge.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_menu_botsetup.h"
#include "qvgui_menu_mpadvanced.h"
#include "qvgui_menu_mpsetup.h"
#include "qvgui_menu_playerconfig.h"
#include "system.h"

using namespace guitest;

extern "C" {
extern struct menudialogdef g_MpScenarioMenuDialog;
}

namespace {

bool s_Cancel = false;
std::vector<s32> s_Sounds;
/* Texts a test sets; the others read "Text <id>", so every text differs. */
std::map<s32, std::string> s_TextOverrides;

/* A text drawn through the draw list or as an ImGui text: where its line's middle is. */
struct DrawnText {
	std::string text;
	ImVec2 mid;
};
std::vector<DrawnText> s_Texts;

struct DrawnSelectable {
	ImVec2 min, max;
};
std::vector<DrawnSelectable> s_Selectables;

std::string s_str(const char *b, const char *e)
{
	return b ? (e ? std::string(b, e) : std::string(b)) : std::string();
}

} // namespace

extern "C" {

s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

/* No language banks are loaded. */
char *__wrap_langGet(s32 textid)
{
	static std::map<s32, std::string> s_Made;
	auto o = s_TextOverrides.find(textid);
	if (o != s_TextOverrides.end()) {
		return o->second.data();
	}
	std::string &t = s_Made[textid];
	if (t.empty()) {
		t = "Text " + std::to_string(textid);
	}
	return t.data();
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	const ImVec2 size = ImGui::CalcTextSize(b, e);
	s_Texts.push_back({ s_str(b, e), ImVec2(pos.x, pos.y + size.y / 2.0f) });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	s_Texts.push_back({ s_str(text, end), ImVec2(-1.0f, -1.0f) });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

bool __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size);
bool __wrap__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size)
{
	const bool r = __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(label, selected, flags, size);
	s_Selectables.push_back({ ImGui::GetItemRectMin(), ImGui::GetItemRectMax() });
	return r;
}

} // extern "C"

namespace {

constexpr u32 kStartArmed = 0x200000u;
constexpr s32 kTextNoLimit = 20592;
constexpr s32 kArenaZozevo = 0x21;
constexpr s32 kArenaComplex = 0x22;
constexpr s32 kArenaNameBase = 0x5000;

const char *const kHub = "##mp_adv";

class MpSetupWalk : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered them in an earlier context already.
		qvguiMenuMpAdvancedResetRegistrationForTests();
		qvguiMenuMpSetupResetForTests();
		qvguiMenuMpSettingsResetRegistrationForTests();
		qvguiMenuBotSetupResetForTests();
		qvguiMenuPlayerConfigResetForTests();
		qvguiMenuMpAdvancedRegister();
		qvguiMenuMpSetupRegister();
		qvguiMenuMpSettingsRegister();
		qvguiMenuBotSetupRegister();
		qvguiMenuPlayerConfigRegister();
		menuStageReset();
		menupoolReleaseAll();
		memset(g_MpFeaturesUnlocked, 0, sizeof(g_MpFeaturesUnlocked));
		s_Cancel = false;
		s_Sounds.clear();
		s_TextOverrides.clear();
		fillCatalog();
	}
	void TearDown() override
	{
		menuStageClose();
		mpParticipantPoolFree();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		assetCatalogInit();
		GuiTest::TearDown();
	}

	/* Two arenas, three scenarios, two heads, a plain body and one with its own head. */
	void fillCatalog(void)
	{
		assetCatalogInit();
		arena("base:arena_mp_zozevo", kArenaZozevo, "Zozevo", 0);
		arena("base:arena_mp_complex", kArenaComplex, "Complex", 1);
		// The stage the chosen arena's match loads.
		ASSERT_NE(assetCatalogRegisterMap("base:stage_complex", kArenaComplex, "stages/complex"), nullptr);
		assetCatalogRegisterGameMode("mode_combat", MPSCENARIO_COMBAT, "Combat", "", 1, 12, 0);
		assetCatalogRegisterGameMode("mode_htb", MPSCENARIO_HOLDTHEBRIEFCASE, "Briefcase", "", 1, 12, 0);
		assetCatalogRegisterGameMode("mode_koh", MPSCENARIO_KINGOFTHEHILL, "Hill", "", 2, 12, 1);
		s_TextOverrides[g_MpScenarioOverviews[MPSCENARIO_HOLDTHEBRIEFCASE].name] = "Hold the Briefcase";
		s_TextOverrides[kTextNoLimit] = "No limit";
		assetCatalogRegisterHead("head_amber", 160, 0);
		assetCatalogRegisterHead("head_zed", 161, 0);
		body("body_mariner", 170, "Mariner", false);
		m_Ghost = body("body_ghost", 171, "Ghost Suit", true);
		catalogBuildRuntimeCaches();
		// As the boot does once the catalog is built: the console's arena table follows it.
		modmgrCatalogChanged();
	}
	/* A base arena as the base registration makes it: its row of the console's arena table too. */
	void arena(const char *id, s32 stagenum, const char *name, s32 row)
	{
		const s32 langid = kArenaNameBase + stagenum;
		s_TextOverrides[langid] = name;
		asset_entry *e = assetCatalogRegisterArena(id, stagenum, 0, langid);
		ASSERT_NE(e, nullptr);
		e->bundled = 1;
		e->enabled = 1;
		e->runtime_index = row;
	}
	/* Body numbers 152 and up are the catalog manager's installed slots: their records are the test's. */
	static asset_entry *body(const char *id, s16 bodynum, const char *display, bool ownHead)
	{
		asset_entry *e = assetCatalogRegisterBody(id, bodynum, 0, -1, 0);
		snprintf(e->ext.body.display_name, sizeof(e->ext.body.display_name), "%s", display);
		body_data_t rec = {};
		rec.unk00_01 = ownHead ? 1 : 0;
		catalogManagerRegisterBody(e->id, &rec);
		return e;
	}

	/* One frame, with its texts and selectables. */
	static void drawFrame(void)
	{
		s_Texts.clear();
		s_Selectables.clear();
		menuFrames();
	}
	static bool drawn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	/* The text drawn next after the text label on the next frame: a slider row's value. */
	static std::string textAfter(const std::string &label)
	{
		drawFrame();
		for (size_t i = 0; i + 1 < s_Texts.size(); i++) {
			if (s_Texts[i].text == label) {
				return s_Texts[i + 1].text;
			}
		}
		return "(not drawn)";
	}
	/* The hub row of the last frame whose label text sits inside it. */
	static bool row(const std::string &label, QvguiRecItem *out)
	{
		for (const DrawnText &t : s_Texts) {
			if (t.text != label) {
				continue;
			}
			for (const DrawnSelectable &s : s_Selectables) {
				if (t.mid.x >= s.min.x && t.mid.x <= s.max.x && t.mid.y >= s.min.y && t.mid.y <= s.max.y) {
					*out = QvguiRecItem{ 0, s.min.x, s.min.y, s.max.x, s.max.y, 0, 0 };
					return true;
				}
			}
		}
		return false;
	}
	/* The other text drawn inside a hub row: its right side. */
	static std::string rightText(const std::string &label)
	{
		drawFrame();
		QvguiRecItem r;
		if (!row(label, &r)) {
			return "(no row)";
		}
		for (const DrawnText &t : s_Texts) {
			if (t.text != label && t.mid.x >= r.x0 && t.mid.x <= r.x1 && t.mid.y >= r.y0 && t.mid.y <= r.y1) {
				return t.text;
			}
		}
		return "";
	}
	/* Clicks a hub row by its label. */
	static bool clickRow(const char *label)
	{
		drawFrame();
		QvguiRecItem it;
		if (!row(label, &it)) {
			return false;
		}
		menuClickItem(it);
		return true;
	}
	/* Opens a combo by its label, then chooses the option with that text in its list. */
	static bool choose(const char *window, const char *combo, const std::string &option)
	{
		if (!menuClick(window, combo)) {
			return false;
		}
		if (!drawn("##Combo_00", option.c_str())) {
			// A long list: its end is scrolled into view.
			if (ImGuiWindow *w = ImGui::FindWindowByName("##Combo_00")) {
				ImGui::SetScrollY(w, 1e6f);
			}
			menuFrames(2);
		}
		return menuClick("##Combo_00", option.c_str());
	}
	/* Presses on the item's centre, moves to x, releases: a slider dragged to x. */
	static void drag(const QvguiRecItem &it, f32 x)
	{
		ImGuiIO &io = ImGui::GetIO();
		const f32 y = (it.y0 + it.y1) / 2.0f;
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, y);
		menuFrames();
		io.AddMouseButtonEvent(0, true);
		menuFrames();
		io.AddMousePosEvent(x, y);
		menuFrames();
		io.AddMouseButtonEvent(0, false);
		menuFrames();
		io.AddMousePosEvent(-1.0f, -1.0f);
		menuFrames();
	}
	/* Ctrl-click made the slider a text field: the text replaces its value and is entered. */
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
	static menudialogdef *onScreen(void)
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	/* A simulant slot's row label as the list shows it. */
	static std::string slotLabel(s32 slot)
	{
		std::string name = g_BotConfigsArray[slot].base.name;
		return std::to_string(slot + 1) + ": " + name.substr(0, name.find('\n'));
	}

	asset_entry *m_Ghost = nullptr;
};

TEST_F(MpSetupWalk, TheGameSetupHubWalksEveryScreenAndTheMatchStartsWithEachChoice)
{
	// The setup as the program starts it: the match configuration of the boot,
	// the setup's defaults and the one local player the menu tick seats while
	// the player's menu is open.
	qvtest::matchSetup(1, 10);
	matchConfigInit();
	ASSERT_EQ(g_MpSetup.stagenum, kArenaZozevo) << "the default arena";
	mpPlayerConfigSetBodyId(0, "body_ghost");
	const u32 since = sysLogEntryGetSequence();

	// 1. The game setup hub, opened as the setup menu opens it.
	menuPushRootDialog(&g_MpAdvancedSetupMenuDialog, MENUROOT_MPSETUP);
	menuFrames(3);
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);
	ASSERT_TRUE(drawn(kHub, "Back"));

	// 2. Arena: another than the current one; one click picks it and leaves.
	EXPECT_EQ(rightText("Arena"), "Zozevo");
	ASSERT_TRUE(clickRow("Arena"));
	ASSERT_EQ(onScreen(), &g_MpArenaMenuDialog);
	ASSERT_TRUE(menuClick("##mp_arena", "Complex"));
	EXPECT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);
	EXPECT_EQ(g_MpSetup.stagenum, kArenaComplex);
	EXPECT_STREQ(g_MpSetup.stage_id, "base:arena_mp_complex");
	EXPECT_EQ(rightText("Arena"), "Complex") << "the hub shows the choice as soon as the arena screen is left";

	// 3. Scenario, its options and one of its "More Options".
	ASSERT_TRUE(clickRow("Scenario"));
	ASSERT_EQ(onScreen(), &g_MpScenarioMenuDialog);
	ASSERT_TRUE(menuClick("##mp_scen", "Hold the Briefcase"));
	EXPECT_EQ(g_MpSetup.scenario, MPSCENARIO_HOLDTHEBRIEFCASE);
	ASSERT_TRUE(menuClick("##mp_scen", "Back"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);
	ASSERT_TRUE(clickRow("Options"));
	ASSERT_EQ(onScreen(), &g_HtbOptionsMenuDialog);
	const u32 options = g_MpSetup.options;
	ASSERT_TRUE(menuClick("##mp_opt_htb", "Show on Radar"));
	EXPECT_EQ(g_MpSetup.options, options ^ MPOPTION_HTB_ONRADAR);
	ASSERT_TRUE(menuClick("##mp_opt_htb", "More Options..."));
	ASSERT_EQ(onScreen(), &g_ExtGameOptionsMenuDialog);
	menuFrames();
	ASSERT_EQ(options & kStartArmed, 0u);
	ASSERT_TRUE(menuClick("##mp_extopt", "Start Armed"));
	const u32 chosenOptions = (options ^ MPOPTION_HTB_ONRADAR) | kStartArmed;
	EXPECT_EQ(g_MpSetup.options, chosenOptions);
	ASSERT_TRUE(menuClick("##mp_extopt", "Back"));
	EXPECT_EQ(onScreen(), &g_HtbOptionsMenuDialog);
	menuFrames();
	ASSERT_TRUE(menuClick("##mp_opt_htb", "Back"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 4. Limits: the time limit dragged to its end reads "No limit".
	ASSERT_TRUE(clickRow("Limits"));
	ASSERT_EQ(onScreen(), &g_MpLimitsMenuDialog);
	EXPECT_NE(textAfter("Time"), "No limit");
	QvguiRecItem slider;
	ASSERT_TRUE(qvguiItemRecFind("##mp_limits", "slider", &slider));
	drag(slider, slider.x1 + 200.0f);
	EXPECT_EQ(g_MpSetup.timelimit, 60);
	EXPECT_EQ(textAfter("Time"), "No limit");
	ASSERT_TRUE(menuClick("##mp_limits", "Back"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 5. Weapons: the first random set, and one weapon left out of its pool.
	ASSERT_TRUE(clickRow("Weapons"));
	ASSERT_EQ(onScreen(), &g_MpWeaponsMenuDialog);
	EXPECT_FALSE(drawn("##mp_weapons", "Select Weapons..."));
	// The menu lists the available predefined sets, then the two random sets and custom.
	const s32 sets = dd_GetOptionCount(menuhandlerMpWeaponSetDropdown, 1, 0);
	ASSERT_GE(sets, 3);
	const std::string randomSet = dd_GetOptionText(menuhandlerMpWeaponSetDropdown, 1, 0, sets - 3);
	ASSERT_TRUE(choose("##mp_weapons", "Set", randomSet));
	EXPECT_EQ(g_MpWeaponSetNum, 12);
	menuFrames();
	ASSERT_TRUE(menuClick("##mp_weapons", "Select Weapons..."));
	ASSERT_EQ(onScreen(), &g_MpSelectRandomWeaponsMenuDialog);
	menuFrames();
	const std::string weapon = mpGetWeaponLabel(0);
	const s32 weaponRow = mpGetWeaponRowAtPosition(0);
	ASSERT_FALSE(weapon.empty());
	ASSERT_GE(weaponRow, 0);
	ASSERT_EQ(g_MpWeaponSetRandomFilters[weaponRow], 1);
	ASSERT_TRUE(menuClick("##mp_srw", weapon.c_str()));
	EXPECT_EQ(g_MpWeaponSetRandomFilters[weaponRow], 0);
	ASSERT_TRUE(menuClick("##mp_srw", "Back"));
	ASSERT_EQ(onScreen(), &g_MpWeaponsMenuDialog);
	menuFrames();
	ASSERT_TRUE(menuClick("##mp_weapons", "Back"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 6. Simulants: one added from a profile, given a difficulty and the body
	// with its own head, then copied.
	ASSERT_TRUE(clickRow("Simulants"));
	ASSERT_EQ(onScreen(), &g_MpSimulantsMenuDialog);
	ASSERT_TRUE(menuClick("##bs_simulants", "Add Simulant..."));
	ASSERT_EQ(onScreen(), &g_MpAddSimulantMenuDialog);
	const std::string profile = list_GetOptionText(mpAddChangeSimulantMenuHandler, 0, 0);
	ASSERT_TRUE(menuClick("##bs_addsim", profile.c_str()));
	ASSERT_EQ(onScreen(), &g_MpSimulantsMenuDialog);
	ASSERT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 0));
	menuFrames();
	ASSERT_TRUE(menuClick("##bs_simulants", slotLabel(0).c_str())) << slotLabel(0);
	ASSERT_EQ(onScreen(), &g_MpEditSimulantMenuDialog);
	const s32 difficulties = dd_GetOptionCount(mpBotDifficultyMenuHandler, 0);
	ASSERT_GE(difficulties, 2);
	const s32 difficulty = difficulties - 1;
	ASSERT_NE(g_BotConfigsArray[0].difficulty, difficulty);
	ASSERT_TRUE(choose("##bs_editsim", "bs_diff_cb", dd_GetOptionText(mpBotDifficultyMenuHandler, 0, difficulty)));
	EXPECT_EQ(g_BotConfigsArray[0].difficulty, difficulty);
	ASSERT_TRUE(menuClick("##bs_editsim", "Character..."));
	ASSERT_EQ(onScreen(), &g_MpSimulantCharacterMenuDialog);
	ASSERT_TRUE(choose("##bs_simchar", "bs_body_cb", "Ghost Suit"));
	EXPECT_EQ(g_BotConfigsArray[0].base.mpbodynum, m_Ghost->mp_index);
	menuFrames();
	ASSERT_TRUE(menuClick("##bs_simchar", "Back"));
	ASSERT_EQ(onScreen(), &g_MpEditSimulantMenuDialog);
	menuFrames();
	ASSERT_TRUE(menuClick("##bs_editsim", "Copy Simulant"));
	ASSERT_EQ(onScreen(), &g_MpSimulantsMenuDialog);
	EXPECT_EQ(mpGetActiveBotCount(), 2);
	ASSERT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 1));
	EXPECT_EQ(g_BotConfigsArray[1].difficulty, difficulty);
	EXPECT_EQ(g_BotConfigsArray[1].base.mpbodynum, m_Ghost->mp_index);
	menuFrames();
	EXPECT_TRUE(drawn("##bs_simulants", slotLabel(1).c_str())) << slotLabel(1);
	ASSERT_TRUE(menuClick("##bs_simulants", "Back"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 7. The player's character, on the player setup beside the game setup.
	// No screen offers a way to its sibling (the console swipes to it), so
	// the least step is the menu engine's own sibling switch.
	ASSERT_TRUE(menuSwitchToDialog(&g_MpPlayerSetupViaAdvMenuDialog)) << "the hub opened without its siblings";
	menuFrames(2);
	ASSERT_EQ(onScreen(), &g_MpPlayerSetupViaAdvMenuDialog);
	ASSERT_TRUE(drawn("##mp_psh_a", "Back"));
	ASSERT_TRUE(clickRow("Character"));
	ASSERT_EQ(onScreen(), &g_MpCharacterMenuDialog);
	ASSERT_TRUE(menuClick("##pc_char", "Mariner"));
	EXPECT_STREQ(mpPlayerConfigGetBodyId(0), "body_mariner");
	const std::string head = mpPlayerConfigGetHeadId(0);
	ASSERT_TRUE(menuClick("##pc_char", "pc_char_head_next"));
	EXPECT_STRNE(mpPlayerConfigGetHeadId(0), head.c_str()) << "the head arrows are live for a body without its own head";
	const std::string playerHead = mpPlayerConfigGetHeadId(0);
	ASSERT_TRUE(menuClick("##pc_char", "Back"));
	ASSERT_EQ(onScreen(), &g_MpPlayerSetupViaAdvMenuDialog);
	ASSERT_TRUE(menuSwitchToDialog(&g_MpAdvancedSetupMenuDialog));
	menuFrames(2);
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 8. The player's handicap: 150 % typed into its slider.
	ASSERT_TRUE(clickRow("Player Handicaps"));
	ASSERT_EQ(onScreen(), &g_MpHandicapsMenuDialog);
	menuFrames();
	ASSERT_TRUE(menuClick("##handicap", "h", true)) << "no handicap row for the player";
	typeAndEnter("150");
	EXPECT_EQ(g_PlayerConfigsArray[0].handicap, 192);
	ASSERT_TRUE(menuClick("##handicap", "Done"));
	ASSERT_EQ(onScreen(), &g_MpAdvancedSetupMenuDialog);

	// 9. "Start Game" on "Stuff", the third of the hub's siblings, reached the same way.
	ASSERT_TRUE(menuSwitchToDialog(&g_MpStuffMenuDialog));
	menuFrames(2);
	ASSERT_EQ(onScreen(), &g_MpStuffMenuDialog);
	ASSERT_TRUE(clickRow("Start Game"));
	ASSERT_EQ(onScreen(), &g_MpReadyMenuDialog);
	// Every open menu shows the ready dialog: the menu tick closes the menus and starts the match.
	const u32 start = sysLogEntryGetSequence();
	menuTick();
	EXPECT_EQ(onScreen(), nullptr);

	char match[160];
	snprintf(match, sizeof(match), "MATCH: options=0x%08x onehitkills=0 slowmo=0 scenario=%d handicap0=192",
		chosenOptions, MPSCENARIO_HOLDTHEBRIEFCASE);
	EXPECT_EQ(logCount(match, start), 1) << match;
	EXPECT_EQ(logCount("PARTICIPANTS: 3 active (1 players, 2 bots)", start), 1);
	EXPECT_EQ(g_MpSetup.scenario, MPSCENARIO_HOLDTHEBRIEFCASE);
	EXPECT_EQ(g_MpSetup.options, chosenOptions);
	EXPECT_EQ(g_MpSetup.stagenum, kArenaComplex);
	EXPECT_STREQ(g_MpSetup.stage_id, "base:stage_complex");
	EXPECT_EQ(g_MpSetup.timelimit, 60);
	EXPECT_EQ(g_MpWeaponSetNum, 12);
	EXPECT_EQ(g_MpWeaponSetRandomFilters[weaponRow], 0);
	EXPECT_STREQ(mpPlayerConfigGetBodyId(0), "body_mariner");
	EXPECT_EQ(playerHead, mpPlayerConfigGetHeadId(0));
	for (s32 slot = 0; slot < 2; slot++) {
		SCOPED_TRACE(slot);
		EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + slot));
		EXPECT_EQ(g_BotConfigsArray[slot].difficulty, difficulty);
		EXPECT_EQ(g_BotConfigsArray[slot].base.mpbodynum, m_Ghost->mp_index);
	}
	EXPECT_EQ(g_Vars.mplayerisrunning, 1);
	EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=mp_advanced edge=start_game ", since), 1);
}

} // namespace
