// The room's combat simulator tab on the headless GUI over a catalog the
// tests write: the arena list's sections, names, sort and locked arenas;
// a stage id that names a map rewritten to its arena; the limit and
// handicap sliders at their ends; option bits (inverted and scenario ones);
// weapon sets and the custom slots; the spawn-weapon list and choice; a
// non-leader's disabled controls and the music and team pushes; and
// scenario files saved, loaded and deleted through the modals (read back by
// python3's json), the delete confirmation ignoring its first frames.
#include "qvgui_fixture.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menupool.h"
#include "matchconfig.h"
#include "qvgui_menu_room_internal.h"
#include "scenario_save.h"
#include "system.h"

using namespace guitest;

// [SECTION] recorded services

namespace {

s32 s_DirtyCalls;
bool s_Accept, s_Cancel; // the menu actions held this frame
std::vector<std::string> s_Pushes; // menu-graph edges the tab fired
std::vector<s32> s_Sounds;
std::map<s32, std::string> s_Texts;   // language bank of the test
std::map<s32, bool> s_Unlocked;       // features the test unlocked
struct Drawn {
	std::string text;
};
std::vector<Drawn> s_Drawn; // unformatted texts of the last frame
struct Combo {
	std::string label, preview;
	ImVec2 pos; // the combo's top-left corner
};
std::vector<Combo> s_Combos; // combos of the last frame (the recorder gets no label for them)

} // namespace

extern "C" {
/* roomMarkSettingsDirty() under its C++ name. */
void __real__Z21roomMarkSettingsDirtyv(void);
void __wrap__Z21roomMarkSettingsDirtyv(void)
{
	s_DirtyCalls++;
	__real__Z21roomMarkSettingsDirtyv();
}

void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

s32 __wrap_menuGraphFirePushDialog(s32 source, const char *id, struct menudialogdef *def)
{
	EXPECT_EQ(source, (s32)MENU_TYPE_ROOM);
	s_Pushes.push_back(std::string(id) + (def == &g_MpTeamsMenuDialog ? ":teams"
			: def == &g_MpSelectTunesMenuDialog ? ":tunes" : ":other"));
	return 0;
}

s32 __wrap_qvguiMenuAcceptPressed(void)
{
	return s_Accept ? 1 : 0;
}

s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

void __wrap_menuPlaySound(s32 id)
{
	(void)id;
}

const char *__wrap_langSafe(s32 textid)
{
	auto it = s_Texts.find(textid);
	return it == s_Texts.end() ? "" : it->second.c_str();
}

s32 __wrap_challengeIsFeatureUnlocked(s32 feature)
{
	return feature == 0 || s_Unlocked[feature] ? 1 : 0;
}

bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	s_Combos.push_back({label, preview ? preview : "", ImGui::GetCursorScreenPos()});
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

/* Weapon set names come from the language banks: every text is named after its id. */
char *__wrap_langGet(s32 textid)
{
	static char buf[32];
	snprintf(buf, sizeof(buf), "T%05d", (int)textid);
	return buf;
}

void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	const std::string t = end ? std::string(text, end) : std::string(text);
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
	s_Drawn.push_back({t});
}
}

// [SECTION] fixture

namespace {

const char *const kWin = "cs_test";
const int W = 1000, H = 2400;
const char *const kDelWin = "Delete Scenario?";

bool drawn(const std::string &text)
{
	for (const Drawn &d : s_Drawn) {
		if (d.text == text) {
			return true;
		}
	}
	return false;
}

std::string readFile(const std::string &path)
{
	std::string out;
	if (FILE *f = fopen(path.c_str(), "rb")) {
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
			out.append(buf, n);
		}
		fclose(f);
	}
	return out;
}

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

class CombatSimTab : public GuiTest {
protected:
	bool leader = true;
	std::string dir;

	void SetUp() override
	{
		GuiTest::SetUp();
		char cwd[4096];
		dir = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/cs_" +
			::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
		static std::string s_Arg;
		static char prog[] = "qv_gui_room_cs_test", opt[] = "--savedir";
		static char *argv[] = {prog, opt, nullptr, nullptr};
		s_Arg = dir;
		argv[2] = s_Arg.data();
		sysInitArgs(3, argv);
		fsInit();

		s_DirtyCalls = 0;
		s_Accept = s_Cancel = false;
		s_Pushes.clear();
		s_Sounds.clear();
		s_Texts.clear();
		s_Unlocked.clear();
		assetCatalogInit();
		matchConfigInit();
		matchResetHandicaps();
		roomCsReset();
	}
	void TearDown() override
	{
		roomCsReset();
		GuiTest::TearDown();
	}

	static asset_entry *arena(const char *id, s32 stagenum, s32 langid, const char *category, s32 bundled,
		u8 feature = 0)
	{
		asset_entry *e = assetCatalogRegisterArena(id, stagenum, feature, langid);
		EXPECT_NE(e, nullptr);
		snprintf(e->category, sizeof(e->category), "%s", category);
		e->bundled = bundled;
		return e;
	}

	/* One 60 Hz frame with the tab in a window as the room lays it out, then the modals. */
	void frame()
	{
		s_Drawn.clear();
		s_Combos.clear();
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2((float)W, (float)H);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2((float)W, (float)H));
		ImGui::Begin(kWin, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		renderCombatSimTab(700.0f, (float)H - 40.0f, leader);
		ImGui::End();
		roomCsRenderModals(leader);
		ImGui::Render();
		amtest::endFrame();
	}
	void frames(int n)
	{
		for (int i = 0; i < n; i++) {
			frame();
		}
	}
	bool find(const char *label, QvguiRecItem *it, const char *window = nullptr)
	{
		if (window) {
			return qvguiItemRecFind(window, label, it) != 0;
		}
		if (qvguiItemRecFind(kWin, label, it)) {
			return true;
		}
		// Combo lists and modals are windows of their own.
		ImGuiContext &g = *ImGui::GetCurrentContext();
		for (ImGuiWindow *w : g.Windows) {
			if (w->Active && qvguiItemRecFind(w->Name, label, it)) {
				return true;
			}
		}
		return false;
	}
	void clickAt(float x, float y, int extraFrames = 2)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(x, y);
		frame();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		frame();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		frames(extraFrames);
	}
	void clickIn(const char *window, const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(find(label, &it, window)) << label << " is drawn in " << window;
		clickAt((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f, 2);
	}
	const Combo *combo(const char *label)
	{
		for (const Combo &c : s_Combos) {
			if (c.label == label) {
				return &c;
			}
		}
		return nullptr;
	}
	/* Combos report no label to the recorder: opened by a click on their recorded corner. */
	void openCombo(const char *label)
	{
		const Combo *c = combo(label);
		ASSERT_NE(c, nullptr) << label << " is drawn";
		clickAt(c->pos.x + 20.0f, c->pos.y + ImGui::GetFrameHeight() / 2.0f);
	}
	void click(const char *label, int extraFrames = 2)
	{
		QvguiRecItem it;
		ASSERT_TRUE(find(label, &it)) << label << " is drawn";
		clickAt((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f, extraFrames);
	}
	/* Drags the slider labelled label from its middle far past its right end. */
	void dragToMax(const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(find(label, &it)) << label << " is drawn";
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		frame();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		frame();
		io.AddMousePosEvent(it.x1 + 400.0f, (it.y0 + it.y1) / 2.0f);
		frame();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		frames(2);
	}
	/* Ctrl+click turns a slider into a text field: types the value and Return. */
	void typeInto(const char *label, const std::string &text, bool ctrl)
	{
		QvguiRecItem it;
		ASSERT_TRUE(find(label, &it)) << label << " is drawn";
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		frame();
		if (ctrl) {
			io.AddKeyEvent(ImGuiMod_Ctrl, true);
		}
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		frame();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		if (ctrl) {
			io.AddKeyEvent(ImGuiMod_Ctrl, false);
		}
		frame();
		io.AddKeyEvent(ImGuiMod_Ctrl, true);
		io.AddKeyEvent(ImGuiKey_A, true);
		frame();
		io.AddKeyEvent(ImGuiKey_A, false);
		io.AddKeyEvent(ImGuiMod_Ctrl, false);
		frame();
		io.AddInputCharactersUTF8(text.c_str());
		frame();
		io.AddKeyEvent(ImGuiKey_Enter, true);
		frame();
		io.AddKeyEvent(ImGuiKey_Enter, false);
		frames(2);
	}
	/* The y of each label's row in the open list, in the order given (-1 when missing). */
	std::vector<float> rows(const std::vector<std::string> &labels)
	{
		std::vector<float> ys;
		for (const std::string &l : labels) {
			QvguiRecItem it;
			ys.push_back(find(l.c_str(), &it) ? it.y0 : -1.0f);
		}
		return ys;
	}
	std::string selectedId()
	{
		const char *id = nullptr;
		return roomCsSelectedArena(&id, nullptr, nullptr) && id ? id : "";
	}
};

} // namespace

// [SECTION] arena list

TEST_F(CombatSimTab, ArenaListKeepsSectionsSortsNamesAndDropsLockedArenas)
{
	s_Texts[20790] = "Zeta Ruins"; // byte order would put it before "base:"
	s_Texts[20791] = "Alpha Yard";
	s_Texts[20792] = "Bunker";
	s_Texts[20793] = "Vault";
	arena("base:mp_zeta", 0x20, 20790, "Multiplayer", 1);
	arena("base:mp_alpha", 0x21, 20791, "Multiplayer", 1);
	arena("base:mp_noname", 0x22, 20799, "Multiplayer", 1); // no text: the catalog's name
	arena("base:solo_bunker", 0x09, 20792, "Solo Missions", 1);
	arena("mod:vault", 0x60, 20793, "Solo Missions", 0); // not bundled: a mod map whatever its category
	arena("base:mp_locked", 0x23, 20791, "Multiplayer", 1, 7);

	const u32 since = sysLogEntryGetSequence();
	frames(2);
	EXPECT_TRUE(roomCsArenaListBuilt());
	EXPECT_EQ(roomCsArenaCount(), 5) << "the locked arena is left out";
	EXPECT_EQ(1, logCount("CATALOG: arena list built: 5 arenas (MP=3, Campaign=1, Mod=1)", since));
	EXPECT_EQ(0, logCount("base:mp_locked", since));

	// The combo's label is all hidden ("##arena"); its list is a window of its own.
	openCombo("##arena");
	const std::vector<float> ys = rows({"Alpha Yard", "base:mp_noname", "Zeta Ruins", "Bunker", "Vault"});
	for (size_t i = 0; i < ys.size(); i++) {
		ASSERT_GE(ys[i], 0.0f) << "row " << i << " is listed";
		if (i > 0) {
			EXPECT_GT(ys[i], ys[i - 1]) << "row " << i << " follows row " << i - 1;
		}
	}
	const s32 dirty = s_DirtyCalls;
	click("Vault");
	EXPECT_EQ(selectedId(), "mod:vault");
	EXPECT_STREQ(g_MatchConfig.stage_id, "mod:vault");
	EXPECT_EQ(g_MatchConfig.stagenum, 0x60) << "the stage number goes with the id";
	EXPECT_EQ(s_DirtyCalls, dirty + 1);
	EXPECT_EQ(1, logCount("ROOM: arena selected \"Vault\" id='mod:vault'", since));

	// Unlocking takes effect with the next session's list only.
	s_Unlocked[7] = true;
	frames(1);
	EXPECT_EQ(roomCsArenaCount(), 5);
	roomCsReset();
	frames(1);
	EXPECT_EQ(roomCsArenaCount(), 6);
}

TEST_F(CombatSimTab, StageIdIsResolvedToAnArenaOfTheList)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	arena("base:mp_b", 0x21, 0, "Multiplayer", 1);
	assetCatalogRegisterMap("base:map_b", 0x21, "")->runtime_index = 0x21;
	assetCatalogRegisterMap("base:map_none", 0x40, "")->runtime_index = 0x40;
	buildArenaListFromCatalog();
	const struct {
		const char *stage;
		const char *selected;
	} cases[] = {
		{"base:mp_b", "base:mp_b"},     // an arena of the list
		{"base:map_b", "base:mp_b"},    // a map: the arena of its stage number
		{"base:map_none", "base:mp_b"}, // no arena of that stage: the selection stays
		{"mod:gone", "base:mp_b"},
		{"", "base:mp_b"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.stage);
		snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", c.stage);
		syncArenaFromConfig();
		EXPECT_EQ(selectedId(), c.selected);
		EXPECT_STREQ(g_MatchConfig.stage_id, c.selected) << "the configuration names the arena";
	}
	// A reset selection falls back to the first arena.
	roomCsReset();
	buildArenaListFromCatalog();
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "mod:gone");
	syncArenaFromConfig();
	EXPECT_EQ(selectedId(), "base:mp_a");
	EXPECT_STREQ(g_MatchConfig.stage_id, "base:mp_a");
}

TEST_F(CombatSimTab, EmptyCatalogLeavesNoArenaToStart)
{
	frames(2);
	EXPECT_TRUE(roomCsArenaListBuilt());
	EXPECT_EQ(roomCsArenaCount(), 0);
	const char *id = "x";
	EXPECT_FALSE(roomCsSelectedArena(&id, nullptr, nullptr));
	g_MatchConfig.stage_id[0] = '\0';
	syncArenaFromConfig();
	EXPECT_STREQ(g_MatchConfig.stage_id, "");
}

// [SECTION] limits, handicaps and options

TEST_F(CombatSimTab, LimitSlidersAtTheirEndsMeanNoLimit)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	g_MatchConfig.timelimit = 9;
	g_MatchConfig.scorelimit = 9;
	frames(2);
	EXPECT_FALSE(drawn("No limit"));
	dragToMax("Time (min)");
	EXPECT_EQ(g_MatchConfig.timelimit, 60);
	dragToMax("Score");
	EXPECT_EQ(g_MatchConfig.scorelimit, 100);
	frames(1);
	s32 noLimit = 0;
	for (const Drawn &d : s_Drawn) {
		noLimit += d.text == "No limit";
	}
	EXPECT_EQ(noLimit, 2);
	EXPECT_GE(s_DirtyCalls, 2);
}

TEST_F(CombatSimTab, HandicapPercentIsStoredOnTheByteScale)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	snprintf(g_MatchConfig.slots[0].name, sizeof(g_MatchConfig.slots[0].name), "%s", "Joanna");
	frames(2);
	const struct {
		const char *typed;
		u8 stored;
	} cases[] = {{"200", 255}, {"1", 1}, {"100", 128}, {"50", 64}, {"0", 0}, {"150", 192}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		typeInto("P1: Joanna", c.typed, true);
		EXPECT_EQ(matchGetPlayerHandicap(0), c.stored);
	}
}

TEST_F(CombatSimTab, OptionTogglesSetTheirBitsInvertedOnesShowThemCleared)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	const struct {
		const char *label;
		u32 bit;
		bool inverted;
	} cases[] = {
		{"Auto-Aim", 0x8, true}, {"Radar", 0x4, true}, {"Teams", 0x2, false}, {"One-Hit Kills", 0x1, false},
		{"Friendly Fire", 0x2000000, false}, {"Player Highlight", 0x10, true}, {"No Doors", 0x8000000, false},
		{"Slow Motion", 0x40, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		g_MatchConfig.options = 0;
		frames(2);
		QvguiRecItem box;
		ASSERT_TRUE(find(c.label, &box));
		EXPECT_EQ((box.status & ImGuiItemStatusFlags_Checked) != 0, c.inverted) << "the bit is clear";
		const s32 dirty = s_DirtyCalls;
		click(c.label);
		// An inverted toggle shows the bit cleared as ticked: the click ticks it off and sets the bit.
		EXPECT_EQ(g_MatchConfig.options, c.bit);
		EXPECT_EQ(s_DirtyCalls, dirty + 1);
		click(c.label);
		EXPECT_EQ(g_MatchConfig.options, 0u);
	}
}

TEST_F(CombatSimTab, WeaponSetChoiceAppliesItAndTheCustomSetOffersCatalogWeapons)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	assetCatalogRegisterWeapon("base:w_magnum", 5, "Magnum", "", 0);
	assetCatalogRegisterWeapon("base:w_auto", 6, "autogun", "", 0);
	assetCatalogRegisterWeapon("base:w_unnamed", 7, "", "", 0);
	mpSetWeaponSet(0);
	frames(2);
	const s32 custom = mpGetNumWeaponSetMenuEntries(3) - 1;
	ASSERT_GT(custom, 0);
	EXPECT_EQ(combo("Slot 1##cws"), nullptr) << "a predefined set has no slots to choose";
	const std::string name = mpGetWeaponSetName(custom);
	click(name.c_str());
	EXPECT_EQ(g_MpWeaponSetNum, 14);
	EXPECT_EQ(g_MatchConfig.weaponSetIndex, custom);
	EXPECT_EQ(s_DirtyCalls, 1);
	frames(1);
	for (int slot = 1; slot <= 6; slot++) {
		EXPECT_NE(combo(("Slot " + std::to_string(slot) + "##cws").c_str()), nullptr) << slot;
	}
	// An id the options do not hold is shown raw and kept.
	snprintf(g_MatchConfig.weapon_ids[1], sizeof(g_MatchConfig.weapon_ids[1]), "%s", "mod:gone");
	frames(1);
	EXPECT_EQ(combo("Slot 2##cws")->preview, "mod:gone");
	EXPECT_STREQ(g_MatchConfig.weapon_ids[1], "mod:gone");
	openCombo("Slot 1##cws");
	// Sorted without regard to case; a weapon without a name shows its id.
	const std::vector<float> ys = rows({"autogun", "base:w_unnamed", "Magnum"});
	for (size_t i = 0; i < ys.size(); i++) {
		ASSERT_GE(ys[i], 0.0f) << i;
		if (i > 0) {
			EXPECT_GT(ys[i], ys[i - 1]);
		}
	}
	click("Magnum");
	EXPECT_STREQ(g_MatchConfig.weapon_ids[0], "base:w_magnum");
	frames(1);
	EXPECT_EQ(combo("Slot 1##cws")->preview, "Magnum");
	mpSetWeaponSet(0);
}

TEST_F(CombatSimTab, ScenarioChoiceSetsItsModeAndShowsItsToggles)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	asset_entry *koh = assetCatalogRegisterGameMode("base:mode_koh", 4, "koh", "", 2, 8, 0);
	ASSERT_NE(koh, nullptr);
	koh->runtime_index = 4;
	g_MatchConfig.scenario = 0;
	g_MatchConfig.options = 0;
	frames(2);
	QvguiRecItem it;
	EXPECT_FALSE(find("Hill on Radar", &it)) << "Combat has no scenario toggles";
	openCombo("##scenario");
	EXPECT_FALSE(roomCsTakeStartMatchFocusRequest());
	click("King of the Hill");
	EXPECT_EQ(g_MatchConfig.scenario, 4);
	EXPECT_TRUE(roomCsTakeStartMatchFocusRequest()) << "Start Match takes the focus";
	EXPECT_FALSE(roomCsTakeStartMatchFocusRequest()) << "once";
	EXPECT_STREQ(g_MatchConfig.scenario_id, "base:mode_koh");
	frames(1);
	click("Mobile Hill");
	EXPECT_EQ(g_MatchConfig.options, 0x8000u);
}

// [SECTION] spawn weapon

TEST_F(CombatSimTab, SpawnWeaponListSkipsUnarmedRowsAndChoosingOneIsNotASettingsEdit)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	assetCatalogRegisterWeapon("base:w_magnum", 5, "magnum", "", 0);
	assetCatalogRegisterWeapon("base:w_auto", 6, "Autogun", "", 0);
	assetCatalogRegisterWeapon("base:w_zap", 8, "Zap", "", 0);
	assetCatalogRegisterWeapon("base:w_shield", 39, "Shield", "", 0);
	assetCatalogRegisterWeapon("base:w_row47", 47, "Row47", "", 0);
	assetCatalogRegisterWeapon("base:w_none", 0, "Nothing", "", 0);
	buildSpawnWeaponList();
	EXPECT_EQ(roomCsSpawnWeaponCount(), 5) << "Random, Fiesta and three weapons";

	g_MatchConfig.options = MATCH_OPTION_SPAWN_ARMED;
	g_MatchConfig.spawnWeaponMode = SPAWNWEAPON_MODE_RANDOM;
	frames(2);
	openCombo("Spawn Weapon##spawnwep");
	// Byte order after the two fixed entries.
	const std::vector<float> ys = rows({"Random", "Fiesta", "Autogun", "Zap", "magnum"});
	for (size_t i = 1; i < ys.size(); i++) {
		ASSERT_GE(ys[i], 0.0f);
		EXPECT_GT(ys[i], ys[i - 1]);
	}
	QvguiRecItem it;
	EXPECT_FALSE(find("Shield", &it));
	const s32 dirty = s_DirtyCalls;
	click("magnum");
	EXPECT_STREQ(g_MatchConfig.spawn_weapon_id, "base:w_magnum");
	EXPECT_EQ(g_MatchConfig.spawnWeaponMode, SPAWNWEAPON_MODE_SPECIFIC);
	EXPECT_EQ(s_DirtyCalls, dirty);
	openCombo("Spawn Weapon##spawnwep");
	click("Fiesta");
	EXPECT_STREQ(g_MatchConfig.spawn_weapon_id, "");
	EXPECT_EQ(g_MatchConfig.spawnWeaponMode, SPAWNWEAPON_MODE_FIESTA);

	frames(1);
	EXPECT_EQ(combo("Spawn Weapon##spawnwep")->preview, "Fiesta");
	// A loaded configuration re-selects its entry; without the option the combo is not offered.
	snprintf(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), "%s", "base:w_auto");
	g_MatchConfig.spawnWeaponMode = SPAWNWEAPON_MODE_SPECIFIC;
	syncSpawnWeaponFromConfig();
	frames(1);
	EXPECT_EQ(combo("Spawn Weapon##spawnwep")->preview, "Autogun");
	g_MatchConfig.options = 0;
	frames(2);
	EXPECT_EQ(combo("Spawn Weapon##spawnwep"), nullptr);
}

// [SECTION] leader

TEST_F(CombatSimTab, NonLeaderCannotEditAnything)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	arena("base:mp_b", 0x21, 0, "Multiplayer", 1);
	leader = false;
	g_MatchConfig.options = 0;
	frames(2);
	const matchconfig before = g_MatchConfig;
	for (const char *label : {"Teams", "Auto-Aim", "Save Scenario", "Load Scenario", "Team Setup..."}) {
		SCOPED_TRACE(label);
		click(label);
	}
	dragToMax("Time (min)");
	dragToMax("P1: Player");
	EXPECT_EQ(memcmp(&before, &g_MatchConfig, sizeof(before)), 0) << "the configuration is untouched";
	EXPECT_EQ(s_DirtyCalls, 0);
	QvguiRecItem it;
	EXPECT_FALSE(find("Name:", &it));
	EXPECT_FALSE(drawn("Save Scenario")) << "no save modal opened";
	// Music is everyone's; the team setup is the leader's.
	click("Select Music...");
	EXPECT_EQ(s_Pushes, std::vector<std::string>({"select_music:tunes"}));
	leader = true;
	frames(1);
	click("Team Setup...");
	EXPECT_EQ(s_Pushes, std::vector<std::string>({"select_music:tunes", "team_setup:teams"}));
}

// [SECTION] scenario files

TEST_F(CombatSimTab, SavedScenarioLoadsBackAndDeletesAfterConfirmation)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	arena("base:mp_b", 0x21, 0, "Multiplayer", 1);
	frames(2);
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "base:mp_b");
	syncArenaFromConfig();
	g_MatchConfig.timelimit = 7;
	g_MatchConfig.scorelimit = 12;
	g_MatchConfig.options = 0x2 | 0x40;
	const u32 since = sysLogEntryGetSequence();

	// Save "a", then "a/b": the saver keeps the name inside the folder.
	for (const char *name : {"a", "a/b"}) {
		SCOPED_TRACE(name);
		click("Save Scenario");
		typeInto("savename", name, false);
		click("Save");
		EXPECT_TRUE(drawn(std::string("Saved: ") + name));
	}
	const std::string folder = dir + "/scenarios";
	ASSERT_TRUE(exists(folder + "/a.json"));
	ASSERT_TRUE(exists(folder + "/a_b.json"));
	EXPECT_FALSE(exists(dir + "/a"));
	EXPECT_EQ(1, logCount("MENU_IMGUI: scenario SAVE OK \"a/b\"", since));
#ifdef QV_PYTHON3
	const std::string cmd = std::string(QV_PYTHON3) +
		" -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if isinstance(d, dict) else 1)' '" +
		folder + "/a_b.json'";
	EXPECT_EQ(0, system(cmd.c_str())) << readFile(folder + "/a_b.json");
#endif

	// Change everything, then load "a" back by its listed name.
	g_MatchConfig.timelimit = 30;
	g_MatchConfig.scorelimit = 1;
	g_MatchConfig.options = 0;
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "base:mp_a");
	syncArenaFromConfig();
	click("Load Scenario");
	click("a");
	click("Load");
	EXPECT_EQ(g_MatchConfig.timelimit, 7);
	EXPECT_EQ(g_MatchConfig.scorelimit, 12);
	EXPECT_EQ(g_MatchConfig.options & (0x2 | 0x40), 0x2u | 0x40u);
	EXPECT_TRUE(drawn("Loaded: a"));

	// Delete "a_b": the confirmation ignores clicks in its first frames.
	click("Load Scenario");
	click("a_b");
	click("Delete", 0);
	frames(3); // the confirmation opens and sizes itself
	ASSERT_TRUE(drawn("Permanently delete \"a_b\"?"));
	EXPECT_TRUE(exists(folder + "/a_b.json"));
	// Cancel first: nothing is deleted and the list stays open.
	clickIn(kDelWin, "Cancel");
	EXPECT_TRUE(exists(folder + "/a_b.json"));
	EXPECT_FALSE(drawn("Permanently delete \"a_b\"?"));
	click("a_b");
	click("Delete", 0);
	frames(6);
	ASSERT_TRUE(drawn("Permanently delete \"a_b\"?"));
	clickIn(kDelWin, "Delete");
	EXPECT_FALSE(exists(folder + "/a_b.json"));
	EXPECT_TRUE(exists(folder + "/a.json"));
	EXPECT_EQ(1, logCount("MENU_IMGUI: scenario DELETE confirmed", since));
	frames(1);
	EXPECT_TRUE(drawn("Deleted: a_b"));
}

TEST_F(CombatSimTab, ScenarioFileNamesAreShownWithoutFolderAndSuffix)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	const std::string folder = dir + "/scenarios";
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
	// The folder lists only names with a stem, so ".json" alone never shows.
	for (const char *f : {"a.json", "match.json", "b.json.json", "c.txt"}) {
		FILE *fp = fopen((folder + "/" + f).c_str(), "w");
		ASSERT_NE(fp, nullptr);
		fputs("{\"version\": 2}\n", fp);
		fclose(fp);
	}
	frames(2);
	click("Load Scenario");
	QvguiRecItem it;
	EXPECT_TRUE(find("a", &it));
	EXPECT_TRUE(find("match", &it));
	EXPECT_TRUE(find("b.json", &it)) << "one suffix comes off";
	EXPECT_FALSE(find("a.json", &it));
	EXPECT_FALSE(find("c.txt", &it));
	EXPECT_FALSE(find("c", &it));
}

TEST_F(CombatSimTab, DeleteConfirmationIgnoresTheMenuActionsOfItsFirstFrames)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	ASSERT_EQ(0, scenarioSave("keep"));
	const std::string file = dir + "/scenarios/keep.json";
	ASSERT_TRUE(exists(file));
	frames(2);
	click("Load Scenario");
	click("keep");
	// The confirmation opens in the frame the Delete click lands.
	click("Delete", 0);
	s_Accept = true;
	frames(2);
	EXPECT_TRUE(exists(file)) << "accept held through frames 1 and 2 does nothing";
	s_Accept = false;
	frames(1);
	s_Cancel = true;
	frames(1);
	s_Cancel = false;
	frames(2);
	EXPECT_TRUE(exists(file)) << "cancel closes it";
	EXPECT_FALSE(drawn("Permanently delete \"keep\"?"));
	click("keep");
	click("Delete", 0);
	frames(3);
	s_Accept = true;
	frames(1);
	s_Accept = false;
	EXPECT_FALSE(exists(file)) << "accept in frame 4 confirms";
	frames(1);
	EXPECT_TRUE(drawn("Deleted: keep"));
	EXPECT_TRUE(drawn("No saved scenarios found.")) << "the list is read again";
}

// The saver writes the arena's id ("arenaId") but the loader applies only
// its stage number and leaves the default arena's id in the configuration,
// so the tab cannot select the saved arena again. Enabled once the loader
// copies a resolving "arenaId" into stage_id.
TEST_F(CombatSimTab, ALoadedScenarioSelectsItsSavedArena)
{
	arena("base:mp_a", 0x20, 0, "Multiplayer", 1);
	arena("base:mp_b", 0x21, 0, "Multiplayer", 1);
	frames(2);
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "base:mp_b");
	syncArenaFromConfig();
	ASSERT_EQ(0, scenarioSave("arena"));
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "base:mp_a");
	syncArenaFromConfig();
	click("Load Scenario");
	click("arena");
	click("Load");
	EXPECT_STREQ(g_MatchConfig.stage_id, "base:mp_b");
	EXPECT_EQ(selectedId(), "base:mp_b");
}
