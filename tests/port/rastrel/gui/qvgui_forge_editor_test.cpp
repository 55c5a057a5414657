// The level editor's window and HUD on the headless GUI over a session in
// free-fly, drawn by the GUI's own frame path: the sidebar's wrap and tab
// cycling, actions ignored while hidden, a held object forcing the Objects
// tab, scroll anchors pending until their section is drawn, the header's
// undo, the tick keeping ghost and held object ahead of the camera, and the
// HUD: hidden under another menu but not under the editor's own context,
// the grid-snap badge following the grid size in the same frame, the bot
// keys and the spawn-mode cycle; the Setup tab's slugs, its save through
// the confirmation, reset and load, and a typed slug that is no plain name;
// the Objects tab's search, filter, one-click placement (also into a full
// pool), banner and every category's panel; the Level tab's fields hidden
// with their values kept, light buttons, objectives and its tables; the
// Control tab's channels, the node kind keeping its operation, Fire only on
// events, the wire rejection and the zones list; the Gameplay tab's waves
// (at most 32, cleared and started again), rounds only for Best of N, the
// Team Shuffle bit, the boss simulation and the bots panel.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "forge.h"
#include "forgecore.h"
#include "fs.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/prop.h"
#include "qvgui_fixture.h"
#include "qvgui_forge.h"
#include "qvmain.h"

namespace {

struct ForgeEditor : guitest::GuiTest {
	player *pl = nullptr;
	prop *pr = nullptr;
	chrdata *chr = nullptr;
	player *prevCurrent = nullptr;
	player *prevSlot0 = nullptr;
	s32 prevStage = 0;

	void SetUp() override
	{
		GuiTest::SetUp();
		forgeSessionResetForTest();
		forgeRuntimeResetForTest();
		forgeCoreReset();
		forgeEditorResetForTest();
		pl = (player *)calloc(1, sizeof(player));
		pr = (prop *)calloc(1, sizeof(prop));
		chr = (chrdata *)calloc(1, sizeof(chrdata));
		pr->chr = chr;
		pr->pos = coord{100.0f, 50.0f, -200.0f};
		chr->prop = pr;
		chr->bodynum = 0x56;
		chr->headnum = 4;
		pl->prop = pr;
		prevCurrent = g_Vars.currentplayer;
		prevSlot0 = g_Vars.players[0];
		g_Vars.currentplayer = pl;
		g_Vars.players[0] = pl;
		prevStage = g_StageNum;
		g_StageNum = 0x26;
		g_MainChangeToStageNum = -1;
		g_MainIsEndscreen = 0;
	}

	void TearDown() override
	{
		forgeTransitionToInactive("test end");
		g_Vars.currentplayer = prevCurrent;
		g_Vars.players[0] = prevSlot0;
		g_StageNum = prevStage;
		free(pl);
		free(pr);
		free(chr);
		GuiTest::TearDown();
	}

	void startSession()
	{
		forgeRequestEnterSession();
		forgeTick();
		ASSERT_EQ(FORGE_SESSION_FREEFLY, forgeGetSessionState());
	}

	// One frame with the action pressed on it, as the action map reports a fresh press.
	static void press(s32 action)
	{
		actionmapGetState(0, action)->pressed = 1;
		actionmapGetState(0, action)->held = 1;
		guitest::frame();
		actionmapGetState(0, action)->held = 0;
	}

	static bool drawn(const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind("The Grid -- Editor", label, &it) != 0;
	}

	static void click(const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind("The Grid -- Editor", label, &it)) << label;
		ImGui::GetIO().AddMousePosEvent((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		guitest::frame();
	}

	// The last GUI frame's foreground vertices of one colour: the HUD's elements each have their own
	// (the mouse cursor, drawn there too, comes and goes with the input context).
	static s32 hudVertices(u32 col)
	{
		ImDrawData *dd = ImGui::GetDrawData();
		if (!dd || !dd->Valid) {
			return 0;
		}
		s32 n = 0;
		for (const ImDrawVert &v : ImGui::GetForegroundDrawList()->VtxBuffer) {
			n += v.col == col;
		}
		return n;
	}
};

TEST(ForgeEditorTables, TabLabelsAndSidebarTables)
{
	const char *const tabs[] = {"Level", "Objects", "Control", "Gameplay", "Setup"};
	const s32 counts[] = {5, 13, 4, 7, 3};
	for (s32 t = 0; t < 5; t++) {
		EXPECT_STREQ(tabs[t], forgeTabLabel(t));
		EXPECT_EQ(counts[t], forgeSidebarForTab(t).count) << t;
	}
	EXPECT_STREQ("?", forgeTabLabel(5));
	EXPECT_STREQ("?", forgeTabLabel(-1));
	EXPECT_EQ(0, forgeSidebarForTab(5).count);
	// Payloads: Objects rows are categories (All = 12), the others anchors; Gameplay skips anchor 6.
	const ForgeSidebarList obj = forgeSidebarForTab(FORGE_TAB_OBJECTS);
	EXPECT_STREQ("All", obj.items[0].label);
	EXPECT_EQ(12, obj.items[0].payload);
	for (s32 i = 1; i < obj.count; i++) {
		EXPECT_EQ(i - 1, obj.items[i].payload) << obj.items[i].label;
	}
	const ForgeSidebarList gp = forgeSidebarForTab(FORGE_TAB_GAMEPLAY);
	EXPECT_STREQ("Bots", gp.items[6].label);
	EXPECT_EQ(7, gp.items[6].payload);
	EXPECT_STREQ(forgeCategoryName(FORGE_CAT_ZONE), fcat_label(FORGE_CAT_ZONE));
}

TEST(ForgeEditorTables, HudLabelsColoursAndSpeedTags)
{
	EXPECT_STREQ("NORMAL", forgehudModeLabel(FORGE_SESSION_NORMAL));
	EXPECT_STREQ("FREEFLY", forgehudModeLabel(FORGE_SESSION_FREEFLY));
	EXPECT_STREQ("INACTIVE", forgehudModeLabel(FORGE_SESSION_INACTIVE));
	EXPECT_STREQ("INACTIVE", forgehudModeLabel(7));
	EXPECT_EQ(IM_COL32(180, 230, 140, 230), forgehudModeColor(FORGE_SESSION_NORMAL));
	EXPECT_EQ(IM_COL32(120, 220, 255, 230), forgehudModeColor(FORGE_SESSION_FREEFLY));
	EXPECT_EQ(IM_COL32(180, 180, 180, 200), forgehudModeColor(-3));
	const struct {
		f32 scale;
		const char *tag;
	} cases[] = {{2.5f, "BOOST"}, {4.0f, "BOOST"}, {2.49f, "NORMAL"}, {1.0f, "NORMAL"}, {0.41f, "NORMAL"},
		{0.4f, "PRECISION"}, {0.1f, "PRECISION"}};
	for (const auto &c : cases) {
		EXPECT_STREQ(c.tag, forgehudSpeedTag(c.scale)) << c.scale;
	}
}

TEST_F(ForgeEditor, WindowDrawsOnlyInFreeflyAndHoldsTheFrameGate)
{
	// No session: the gate has no reason (scanlines are off) and nothing is drawn.
	EXPECT_EQ(0, qvguiFrameGate());
	guitest::frame();
	EXPECT_FALSE(drawn("Undo"));
	startSession();
	EXPECT_EQ(1, qvguiFrameGate());
	guitest::frame();
	EXPECT_TRUE(drawn("Undo"));
	EXPECT_TRUE(drawn("Redo"));
	EXPECT_TRUE(drawn("Prefabs")); // the Objects sidebar's last row
	EXPECT_EQ(FORGE_TAB_OBJECTS, forgeEditorActiveTab());
	// Walking: the window goes, its visibility stays as it was; flying again brings it back.
	forgeTransitionToNormal("test");
	guitest::frame();
	EXPECT_FALSE(drawn("Undo"));
	EXPECT_EQ(1, forgeEditorIsVisible());
	forgeTransitionToFreefly("test");
	guitest::frame();
	EXPECT_TRUE(drawn("Undo"));
}

TEST_F(ForgeEditor, TabActionsWrapAndTheTabBarFollows)
{
	startSession();
	guitest::frame();
	const struct {
		s32 action;
		s32 tab;
	} steps[] = {{ACTION_FORGE_TAB_PREV, FORGE_TAB_LEVEL}, {ACTION_FORGE_TAB_PREV, FORGE_TAB_SETUP},
		{ACTION_FORGE_TAB_NEXT, FORGE_TAB_LEVEL}, {ACTION_FORGE_TAB_NEXT, FORGE_TAB_OBJECTS},
		{ACTION_FORGE_TAB_NEXT, FORGE_TAB_CONTROL}, {ACTION_FORGE_TAB_NEXT, FORGE_TAB_GAMEPLAY}};
	for (const auto &s : steps) {
		press(s.action);
		// The next frame draws what the tab bar keeps open: the forced tab stays.
		guitest::frame();
		EXPECT_EQ(s.tab, forgeEditorActiveTab()) << s.action;
	}
	// The recorder keeps the last finished frame: one more shows the sidebar the tab bar settled on.
	guitest::frame();
	EXPECT_TRUE(drawn("Game Type")); // the Gameplay sidebar
	EXPECT_FALSE(drawn("Prefabs"));
}

TEST_F(ForgeEditor, SidebarWrapsBothWaysAndActivatesItsRow)
{
	startSession();
	guitest::frame();
	EXPECT_EQ(0, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS));
	press(ACTION_FORGE_SIDEBAR_UP);
	EXPECT_EQ(12, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS)); // "Prefabs"
	press(ACTION_FORGE_SIDEBAR_ACTIVATE);
	EXPECT_EQ(FORGE_CAT_PREFAB, forgeGetEditor()->category_filter);
	press(ACTION_FORGE_SIDEBAR_DOWN);
	EXPECT_EQ(0, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS));
	press(ACTION_FORGE_SIDEBAR_DOWN);
	press(ACTION_FORGE_SIDEBAR_DOWN);
	press(ACTION_FORGE_SIDEBAR_ACTIVATE); // "Props"
	EXPECT_EQ(FORGE_CAT_PROP, forgeGetEditor()->category_filter);
	// A click on a row selects and applies it: "All" clears the filter.
	click("All");
	EXPECT_EQ(0, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS));
	EXPECT_EQ(12, forgeGetEditor()->category_filter);
	// Each tab keeps its own row.
	press(ACTION_FORGE_TAB_NEXT);
	guitest::frame();
	EXPECT_EQ(FORGE_TAB_CONTROL, forgeEditorActiveTab());
	press(ACTION_FORGE_SIDEBAR_UP);
	EXPECT_EQ(3, forgeEditorSidebarSelection(FORGE_TAB_CONTROL));
	EXPECT_EQ(0, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS));
}

TEST_F(ForgeEditor, HiddenWindowIgnoresTabAndSidebarActions)
{
	startSession();
	guitest::frame();
	press(ACTION_FORGE_SIDEBAR_TOGGLE);
	EXPECT_EQ(0, forgeEditorIsVisible());
	EXPECT_FALSE(drawn("Undo"));
	const u8 filter = forgeGetEditor()->category_filter;
	press(ACTION_FORGE_TAB_NEXT);
	press(ACTION_FORGE_SIDEBAR_DOWN);
	press(ACTION_FORGE_SIDEBAR_ACTIVATE);
	EXPECT_EQ(FORGE_TAB_OBJECTS, forgeEditorActiveTab());
	EXPECT_EQ(0, forgeEditorSidebarSelection(FORGE_TAB_OBJECTS));
	EXPECT_EQ(filter, forgeGetEditor()->category_filter);
	EXPECT_FALSE(drawn("Undo"));
	press(ACTION_FORGE_SIDEBAR_TOGGLE);
	EXPECT_EQ(1, forgeEditorIsVisible());
	EXPECT_TRUE(drawn("Undo"));
}

TEST_F(ForgeEditor, AHeldObjectForcesTheObjectsTabAndActivateReleasesIt)
{
	startSession();
	guitest::frame();
	press(ACTION_FORGE_TAB_PREV);
	guitest::frame();
	ASSERT_EQ(FORGE_TAB_LEVEL, forgeEditorActiveTab());
	press(ACTION_FORGE_SIDEBAR_TOGGLE);
	ASSERT_EQ(0, forgeEditorIsVisible());
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small");
	ASSERT_NE(nullptr, o);
	const u32 uid = o->uid;
	forgeHeldSetUid(uid);
	// With an object held the toggle shows the window on Objects, the held object the only selection.
	press(ACTION_FORGE_SIDEBAR_TOGGLE);
	EXPECT_EQ(1, forgeEditorIsVisible());
	guitest::frame();
	EXPECT_EQ(FORGE_TAB_OBJECTS, forgeEditorActiveTab());
	ASSERT_EQ(1, forgeSelectionCount());
	EXPECT_EQ(uid, forgeSelectionGet(0));
	// Pressed again it still shows the window rather than hiding it.
	press(ACTION_FORGE_SIDEBAR_TOGGLE);
	EXPECT_EQ(1, forgeEditorIsVisible());
	// Activate drops the object and does nothing else that frame.
	press(ACTION_FORGE_SIDEBAR_DOWN);
	const u8 filter = forgeGetEditor()->category_filter;
	press(ACTION_FORGE_SIDEBAR_ACTIVATE);
	EXPECT_EQ(0u, forgeHeldGetUid());
	EXPECT_EQ(filter, forgeGetEditor()->category_filter);
	press(ACTION_FORGE_SIDEBAR_ACTIVATE);
	EXPECT_EQ(FORGE_CAT_GEOMETRY, forgeGetEditor()->category_filter);
}

TEST_F(ForgeEditor, ScrollRequestsWaitForTheirSection)
{
	startSession();
	guitest::frame();
	// "Bots" on the Gameplay list while Objects is open: pending until the Gameplay tab draws its bots panel.
	forgeSidebarActivate(FORGE_TAB_GAMEPLAY, 6);
	forgeSidebarActivate(FORGE_TAB_CONTROL, 2);
	guitest::frame();
	EXPECT_EQ(7, forgeEditorScrollRequest(FORGE_TAB_GAMEPLAY));
	EXPECT_EQ(2, forgeEditorScrollRequest(FORGE_TAB_CONTROL));
	press(ACTION_FORGE_TAB_NEXT); // Control
	guitest::frame();
	EXPECT_EQ(-1, forgeEditorScrollRequest(FORGE_TAB_CONTROL));
	EXPECT_EQ(7, forgeEditorScrollRequest(FORGE_TAB_GAMEPLAY));
	press(ACTION_FORGE_TAB_NEXT); // Gameplay
	guitest::frame();
	EXPECT_EQ(-1, forgeEditorScrollRequest(FORGE_TAB_GAMEPLAY));
	// Rows outside a list and unknown tabs are ignored.
	forgeSidebarActivate(FORGE_TAB_SETUP, 3);
	forgeSidebarActivate(FORGE_TAB_SETUP, -1);
	forgeSidebarActivate(9, 0);
	EXPECT_EQ(-1, forgeEditorScrollRequest(FORGE_TAB_SETUP));
	forgeSidebarActivate(FORGE_TAB_SETUP, 2);
	EXPECT_EQ(2, forgeEditorScrollRequest(FORGE_TAB_SETUP));
}

TEST_F(ForgeEditor, HeaderUndoRemovesAPlacedObject)
{
	startSession();
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small");
	ASSERT_NE(nullptr, o);
	forgeUndoRecordPlace(o->uid, o);
	guitest::frame();
	ASSERT_EQ(1, forgeObjectCount());
	click("Undo");
	EXPECT_EQ(0, forgeObjectCount());
	click("Redo");
	EXPECT_EQ(1, forgeObjectCount());
}

TEST_F(ForgeEditor, TickKeepsGhostAndHeldObject400UnitsAheadOfTheCamera)
{
	// Outside free-fly the tick leaves both alone.
	forgePlaceBegin("base:prop_crate_small");
	forgeGetEditor()->snap_grid_enabled = 0;
	forgeGetPlacement()->ghost_pos[0] = 1.0f;
	qvguiForgeEditorTick();
	EXPECT_EQ(1.0f, forgeGetPlacement()->ghost_pos[0]);
	startSession();
	forgeGetEditor()->snap_grid_enabled = 0;
	forgeGetEditor()->snap_surface_enabled = 0;
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small");
	ASSERT_NE(nullptr, o);
	forgeHeldSetUid(o->uid);
	qvguiForgeEditorTick();
	coord c;
	forgeGetCameraPos(&c);
	const f32 *g = forgeGetPlacement()->ghost_pos;
	const f32 *h = forgeObjectFindByUid(o->uid)->pos;
	const f32 dg = sqrtf((g[0] - c.x) * (g[0] - c.x) + (g[1] - c.y) * (g[1] - c.y) + (g[2] - c.z) * (g[2] - c.z));
	const f32 dh = sqrtf((h[0] - c.x) * (h[0] - c.x) + (h[1] - c.y) * (h[1] - c.y) + (h[2] - c.z) * (h[2] - c.z));
	EXPECT_NEAR(400.0f, dg, 1.0f);
	EXPECT_NEAR(400.0f, dh, 1.0f);
}

TEST_F(ForgeEditor, HudHidesUnderAnotherMenuButNotUnderTheEditorsOwnContext)
{
	const u32 badge = forgehudModeColor(FORGE_SESSION_FREEFLY);
	const u32 reticle = IM_COL32(200, 240, 255, 230);
	startSession();
	ASSERT_EQ(&g_CtxForgeEditor, inputCtxGetTop());
	ASSERT_EQ(1, qvguiIsActive());
	guitest::frame();
	EXPECT_GT(hudVertices(badge), 0);
	EXPECT_GT(hudVertices(reticle), 0);
	inputCtxPush(&g_CtxImGuiMenu);
	guitest::frame();
	EXPECT_EQ(0, hudVertices(badge)) << "not even the mode badge under a menu";
	EXPECT_EQ(0, hudVertices(reticle));
	inputCtxPopImmediate();
	guitest::frame();
	EXPECT_GT(hudVertices(badge), 0);
}

TEST_F(ForgeEditor, GridSnapBadgeFollowsTheGridSizeInTheSameFrame)
{
	const u32 text = IM_COL32(220, 240, 255, 230);
	const u32 lattice = IM_COL32(100, 180, 220, 70);
	startSession();
	forge_editor_state *ed = forgeGetEditor();
	ed->snap_grid_enabled = 1;
	ed->grid_size = 0.0f;
	guitest::frame();
	EXPECT_EQ(0, hudVertices(text)) << "a grid size of 0 hides the badge";
	EXPECT_EQ(0, hudVertices(lattice));
	ed->grid_size = 8.0f;
	guitest::frame();
	const s32 small = hudVertices(text);
	EXPECT_GT(small, 0);
	EXPECT_GT(hudVertices(lattice), 0);
	ed->grid_size = 1024.0f;
	guitest::frame();
	EXPECT_GT(hudVertices(text), small) << "the badge shows the new size on the frame it changed";
	ed->snap_grid_enabled = 0;
	guitest::frame();
	EXPECT_EQ(0, hudVertices(text));
	EXPECT_EQ(0, hudVertices(lattice));
}

TEST_F(ForgeEditor, NormalStateBotKeysAndTheSpawnModeCycle)
{
	startSession();
	forgeTransitionToNormal("test");
	ASSERT_EQ(FORGE_SESSION_NORMAL, forgeGetSessionState());
	guitest::frame();
	EXPECT_GT(hudVertices(forgehudModeColor(FORGE_SESSION_NORMAL)), 0);
	EXPECT_EQ(0, hudVertices(IM_COL32(200, 240, 255, 230))) << "no reticle while walking";
	forge_bot_settings *b = forgeBotSettings();
	const u8 modes[] = {FORGE_BOT_SPAWN_NEAR_ME, FORGE_BOT_SPAWN_SMART, FORGE_BOT_SPAWN_ANY, FORGE_BOT_SPAWN_NEAR_ME};
	ASSERT_EQ(FORGE_BOT_SPAWN_ANY, b->spawn_mode);
	for (u8 m : modes) {
		press(ACTION_FORGE_BOT_SPAWN_CYCLE);
		EXPECT_EQ(m, b->spawn_mode);
	}
	press(ACTION_FORGE_BOT_ADD);
	EXPECT_EQ(1, b->pending_add_active);
	press(ACTION_FORGE_BOT_FREEZE_TOGGLE);
	EXPECT_EQ(1, b->all_frozen);
	press(ACTION_FORGE_BOT_FREEZE_TOGGLE);
	EXPECT_EQ(0, b->all_frozen);
	press(ACTION_FORGE_BOT_REMOVE_ALL);
	EXPECT_EQ(1, b->pending_remove_all);
}

} // namespace

namespace {

TEST(ForgeSetupSlug, SlugsFromMapNames)
{
	const struct {
		const char *name;
		size_t n;
		const char *slug;
	} cases[] = {{"My Map #2!", 64, "my-map-2"}, {"Under_score-Dash", 64, "under_score-dash"},
		{"ÄÖ Grüße", 64, "-gre"}, {"abcdefgh", 5, "abcd"}, {"../../etc", 64, "etc"}};
	for (const auto &c : cases) {
		char out[64];
		f_slug_from_name(c.name, out, c.n);
		EXPECT_STREQ(c.slug, out) << c.name;
		EXPECT_EQ(1, fsOutsideNameCheck(out, 0, nullptr)) << out;
	}
	// Nothing left: a numbered name, a new number each time.
	char a[64], b[64];
	f_slug_from_name("#!?", a, sizeof(a));
	f_slug_from_name("", b, sizeof(b));
	EXPECT_EQ(0, strncmp(a, "grid-map-", 9)) << a;
	EXPECT_EQ(0, strncmp(b, "grid-map-", 9)) << b;
	EXPECT_STRNE(a, b);
	char untouched[4] = "xyz";
	f_slug_from_name("name", untouched, 0);
	EXPECT_STREQ("xyz", untouched);
}

// The Setup tab in a window tall enough that every row is on it.
struct ForgeSetup : ForgeEditor {
	std::string cwd;

	void SetUp() override
	{
		ForgeEditor::SetUp();
		char buf[4096];
		ASSERT_NE(nullptr, getcwd(buf, sizeof(buf)));
		cwd = buf;
		// One folder per test: ctest runs the cases of this program side by side in one directory.
		const std::string dir = std::string("forge_setup_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/mods'").c_str()));
		ASSERT_EQ(0, chdir(dir.c_str()));
		forgeSetupSetSaveSlug("");
		startSession();
		guitest::frame();
		press(ACTION_FORGE_TAB_PREV);
		guitest::frame();
		press(ACTION_FORGE_TAB_PREV);
		guitest::frame();
		ASSERT_EQ(FORGE_TAB_SETUP, forgeEditorActiveTab());
		// Wide enough for the save row's three buttons.
		ImGui::SetWindowPos("The Grid -- Editor", ImVec2(0, 0));
		ImGui::SetWindowSize("The Grid -- Editor", ImVec2(1400, 470));
		scrollToBottom();
	}

	// The tab area scrolled to its end, where the save, load and reset buttons are.
	static void scrollToBottom()
	{
		for (ImGuiWindow *w : GImGui->Windows) {
			if (strstr(w->Name, "##GridTabArea")) {
				ImGui::SetScrollY(w, w->ScrollMax.y);
			}
		}
		guitest::frame();
		guitest::frame();
	}

	void TearDown() override
	{
		EXPECT_EQ(0, chdir(cwd.c_str()));
		ForgeEditor::TearDown();
	}

	static bool drawnIn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}

	static void clickIn(const char *window, const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind(window, label, &it)) << label;
		ImGui::GetIO().AddMousePosEvent((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		guitest::frame();
		scrollToBottom();
	}
};

TEST_F(ForgeSetup, SaveThroughTheModalThenResetAndLoadBack)
{
	forgeCopyStr(forgeMapSettings()->map_name, "My Map #2!", 64);
	forgeSetupSetSaveSlug("");
	scrollToBottom();
	EXPECT_STREQ("my-map-2", forgeSetupSaveSlug());
	ASSERT_NE(nullptr, forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small"));
	ASSERT_NE(nullptr, forgeObjectAllocate(FORGE_CAT_COUNT, "base:spawn_player"));
	const u32 since = sysLogEntryGetSequence();
	clickIn("The Grid -- Editor", "Save As Mod");
	ASSERT_TRUE(drawnIn("Confirm Save -- Mod Dependencies", "Save"));
	clickIn("Confirm Save -- Mod Dependencies", "Save");
	EXPECT_FALSE(drawnIn("Confirm Save -- Mod Dependencies", "Save")) << "the dialog closes";
	EXPECT_EQ(1, guitest::logCount("GRID.SERIALIZE: saved 'my-map-2' -> ", since));
	EXPECT_EQ(0, access("mods/Forge Maps/my-map-2/mod.json", R_OK));
	EXPECT_EQ(0, access("mods/Forge Maps/my-map-2/map.json", R_OK));
	// Reset clears the map at once and keeps the slug.
	clickIn("The Grid -- Editor", "Reset Map (destructive)");
	EXPECT_EQ(0, forgeObjectCount());
	EXPECT_STREQ("my-map-2", forgeSetupSaveSlug());
	clickIn("The Grid -- Editor", "Load From Mod");
	EXPECT_EQ(2, forgeObjectCount());
	EXPECT_STREQ("My Map #2!", forgeMapSettings()->map_name);
}

TEST_F(ForgeSetup, ATypedSlugThatIsNoPlainNameSavesAndLoadsNothing)
{
	ASSERT_NE(nullptr, forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small"));
	forgeSetupSetSaveSlug("../escape");
	scrollToBottom();
	const u32 since = sysLogEntryGetSequence();
	clickIn("The Grid -- Editor", "Save As Mod");
	EXPECT_FALSE(drawnIn("Confirm Save -- Mod Dependencies", "Save"));
	clickIn("The Grid -- Editor", "Load From Mod");
	EXPECT_EQ(1, forgeObjectCount());
	EXPECT_EQ(0, guitest::logCount("GRID.SERIALIZE:", since));
	EXPECT_NE(0, access("../escape", F_OK));
	EXPECT_NE(0, access("mods/escape", F_OK));
}

TEST_F(ForgeSetup, GridSizeReachesTheEditorAndTheHudInTheSameFrame)
{
	forgeGetEditor()->snap_grid_enabled = 1;
	forgeMapSettings()->grid_size = 0.0f;
	guitest::frame();
	EXPECT_EQ(0, hudVertices(IM_COL32(220, 240, 255, 230)));
	forgeMapSettings()->grid_size = 250.0f;
	guitest::frame();
	EXPECT_EQ(250.0f, forgeGetEditor()->grid_size);
	EXPECT_GT(hudVertices(IM_COL32(220, 240, 255, 230)), 0);
	// Quick Re-Derive gives a new number each time for a name of symbols only.
	forgeCopyStr(forgeMapSettings()->map_name, "!!!", 64);
	scrollToBottom();
	clickIn("The Grid -- Editor", "Quick Re-Derive Slug");
	const std::string first = forgeSetupSaveSlug();
	clickIn("The Grid -- Editor", "Quick Re-Derive Slug");
	EXPECT_EQ(0, first.rfind("grid-map-", 0)) << first;
	EXPECT_NE(first, forgeSetupSaveSlug());
}

// [SECTION] Objects tab

TEST(ForgeObjectsTabTables, ComboMappingAndCaseFreeContains)
{
	const s32 filters[][2] = {{12, 0}, {13, 0}, {255, 0}, {0, 1}, {7, 8}, {11, 12}};
	for (const auto &f : filters) {
		EXPECT_EQ(f[1], forgeCatalogComboIndex(f[0])) << f[0];
	}
	const s32 back[][2] = {{0, 12}, {1, 0}, {8, 7}, {12, 11}};
	for (const auto &b : back) {
		EXPECT_EQ(b[1], forgeCatalogFilterFromCombo(b[0])) << b[0];
	}
	EXPECT_EQ(1, f_icontains("Small Crate", "cRATE"));
	EXPECT_EQ(0, f_icontains("Small Crate", "crates"));
	EXPECT_EQ(1, f_icontains(nullptr, "x"));
	EXPECT_EQ(1, f_icontains("x", nullptr));
	EXPECT_EQ(1, f_icontains("x", ""));
}

// The Objects tab in a window tall enough for the catalog and, scrolled, the properties panel.
struct ForgeObjectsTab : ForgeEditor {
	void SetUp() override
	{
		ForgeEditor::SetUp();
		startSession();
		guitest::frame();
		ASSERT_EQ(FORGE_TAB_OBJECTS, forgeEditorActiveTab());
		ImGui::SetWindowPos("The Grid -- Editor", ImVec2(0, 0));
		// Inside the headless display, where the mouse reaches.
		ImGui::SetWindowSize("The Grid -- Editor", ImVec2(640, 470));
		guitest::frame();
		guitest::frame();
	}

	// Scrolls the tab area down from its top until the item's centre shows; false when it never does.
	static bool reveal(const char *label)
	{
		ImGuiWindow *tab = tabArea();
		if (!tab) {
			return false;
		}
		guitest::frame();
		for (f32 y = 0.0f;; y += 120.0f) {
			ImGui::SetScrollY(tab, y);
			guitest::frame();
			guitest::frame();
			// Its centre inside the view, where a click lands.
			QvguiRecItem it;
			if (qvguiItemRecFind("The Grid -- Editor", label, &it)
				&& (it.y0 + it.y1) * 0.5f > tab->InnerClipRect.Min.y + 2.0f
				&& (it.y0 + it.y1) * 0.5f < tab->InnerClipRect.Max.y - 2.0f) {
				return true;
			}
			if (y >= tab->ScrollMax.y) {
				return false;
			}
		}
	}

	// The tab area itself, not one of the children inside it.
	static ImGuiWindow *tabArea()
	{
		for (ImGuiWindow *w : GImGui->Windows) {
			const char *p = strstr(w->Name, "##GridTabArea");
			if (p && !strchr(p, '/')) {
				return w;
			}
		}
		return nullptr;
	}

	static void scrollTabArea(bool bottom)
	{
		// One frame first so the scroll range counts what changed.
		guitest::frame();
		if (ImGuiWindow *w = tabArea()) {
			ImGui::SetScrollY(w, bottom ? w->ScrollMax.y : 0.0f);
		}
		guitest::frame();
		guitest::frame();
	}

	// The catalog's own region: the sidebar has rows named like its headers.
	static std::string catalogWindow()
	{
		for (ImGuiWindow *w : GImGui->Windows) {
			if (strstr(w->Name, "/CatalogList_")) {
				return w->Name;
			}
		}
		return "";
	}

	static bool listed(const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(catalogWindow().c_str(), label, &it) != 0;
	}

	static void clickListed(const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind(catalogWindow().c_str(), label, &it)) << label;
		ImGui::GetIO().AddMousePosEvent((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		guitest::frame();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		guitest::frame();
	}

	// The properties panel of one object made from a catalog id, selected alone.
	static forge_object *selectNew(const char *id)
	{
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, id);
		if (o) {
			forgeSelectionSelectOnly(o->uid);
		}
		scrollTabArea(true);
		return o;
	}
};

TEST_F(ForgeObjectsTab, SearchingCrateOpensPropsAndPickupsWithTheirCrates)
{
	forgeCopyStr(forgeGetEditor()->search_filter, "CrAtE", 64);
	guitest::frame();
	guitest::frame();
	for (const char *l : {"Props", "Pickups", "Small Crate", "Medium Crate", "Large Crate", "Ammo Crate"}) {
		EXPECT_TRUE(listed(l)) << l;
	}
	for (const char *l : {"Geometry", "Zones", "Desk", "Shield"}) {
		EXPECT_FALSE(listed(l)) << l;
	}
	forgeCopyStr(forgeGetEditor()->search_filter, "no-such-thing", 64);
	guitest::frame();
	guitest::frame();
	for (const char *l : {"Props", "Pickups", "Small Crate"}) {
		EXPECT_FALSE(listed(l)) << l;
	}
}

TEST_F(ForgeObjectsTab, TheZonesFilterShowsOnlyZoneEntries)
{
	forgeSidebarActivate(FORGE_TAB_OBJECTS, 8);
	ASSERT_EQ(FORGE_CAT_ZONE, forgeGetEditor()->category_filter);
	guitest::frame();
	EXPECT_TRUE(listed("Zones"));
	EXPECT_FALSE(listed("Props"));
	EXPECT_FALSE(listed("Trigger Zone")) << "closed without a search";
	clickListed("Zones");
	EXPECT_TRUE(listed("Trigger Zone"));
	EXPECT_TRUE(listed("Kill Zone"));
	EXPECT_FALSE(listed("Small Crate"));
	// Back to all through the sidebar's first row.
	forgeSidebarActivate(FORGE_TAB_OBJECTS, 0);
	guitest::frame();
	EXPECT_TRUE(listed("Props"));
	EXPECT_TRUE(listed("Geometry"));
}

TEST_F(ForgeObjectsTab, OneClickPlacesAheadOfTheCameraAndHoldsIt)
{
	forgeGetEditor()->snap_grid_enabled = 0;
	forgeGetEditor()->snap_surface_enabled = 0;
	forgeCopyStr(forgeGetEditor()->search_filter, "crate", 64);
	guitest::frame();
	clickListed("Small Crate");
	ASSERT_EQ(1, forgeObjectCount());
	const u32 uid = forgeHeldGetUid();
	ASSERT_NE(0u, uid);
	ASSERT_EQ(1, forgeSelectionCount());
	EXPECT_EQ(uid, forgeSelectionGet(0));
	const forge_object *o = forgeObjectFindByUid(uid);
	ASSERT_NE(nullptr, o);
	EXPECT_STREQ("base:prop_crate_small", o->catalog_id);
	coord c;
	forgeGetCameraPos(&c);
	const f32 dx = o->pos[0] - c.x, dy = o->pos[1] - c.y, dz = o->pos[2] - c.z;
	EXPECT_NEAR(400.0f, sqrtf(dx * dx + dy * dy + dz * dz), 1.0f);
	EXPECT_FALSE(forgeGetPlacement()->ghost_active) << "the ghost is gone after one click";
}

TEST_F(ForgeObjectsTab, OneClickWithAFullPoolSelectsAndHoldsNothing)
{
	while (forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_desk")) {
	}
	ASSERT_EQ(FORGE_MAX_OBJECTS, forgeObjectCount());
	forgeCopyStr(forgeGetEditor()->search_filter, "crate", 64);
	guitest::frame();
	clickListed("Small Crate");
	EXPECT_EQ(FORGE_MAX_OBJECTS, forgeObjectCount());
	EXPECT_EQ(0u, forgeHeldGetUid());
	EXPECT_EQ(0, forgeSelectionCount());
}

TEST_F(ForgeObjectsTab, EveryCategoryPanelShowsItsFields)
{
	// Combos, colours and three-float rows carry no label for the recorder: the rows around them stand for them.
	struct Case {
		const char *id;
		std::vector<const char *> shown, hidden;
	};
	const Case cases[] = {
		{"base:pad_pistol", {"Weapon ID (Default)", "Ammo (-1 = weapon default)", "Dual Wield",
			"Respawn (sec, 0 = one-time pickup)", "Team Lock (0=any, 1..8)"}, {"Item ID"}},
		{"base:spawn_player", {"Priority", "Facing (deg)", "Zone Radius"}, {"Weapon ID (Default)"}},
		{"base:pickup_ammo", {"Item ID", "Quantity", "Respawn (s)", "Team Lock"}, {"Priority"}},
		{"base:light_point", {"Intensity", "Range", "Night Only"}, {"Inner Cone", "Width"}},
		{"base:fx_fire", {"Asset ID", "Looping", "Range"}, {"Night Only"}},
		{"base:zone_trigger", {"Team Filter", "Repeating", "Trigger Delay", "Channel on Enter",
			"Channel on Exit"}, {"Damage/sec", "Gravity Mult", "Target UID"}},
		{"base:zone_teleporter", {"Target UID", "Channel on Enter"}, {"Damage/sec"}},
		{"base:door_slide_single", {"Open Speed (s)", "Auto Close", "Locked"}, {"Stops", "Key ID"}},
		{"base:switch_wall", {"Cooldown (s)", "Channel Out"}, {"Open Speed (s)"}},
		{"base:ai_guard_doroz", {"Body ID", "Head ID", "Weapon ID", "Health x", "Alert Radius", "Respawn", "Boss"},
			{"Phase Threshold Count", "Boss Name"}},
		{"base:prop_desk", {"Label", "Visible", "Cast Shadows",
			"Emissive", "Team", "Duplicate (+1 grid)", "Delete", "Deselect"}, {"Priority", "Asset ID"}},
	};
	for (const Case &c : cases) {
		forgeCoreReset();
		ASSERT_NE(nullptr, selectNew(c.id)) << c.id;
		for (const char *l : c.shown) {
			EXPECT_TRUE(reveal(l)) << c.id << ": " << l;
		}
		for (const char *l : c.hidden) {
			EXPECT_FALSE(reveal(l)) << c.id << ": " << l;
		}
	}
	// A light's own kind brings its own fields.
	forgeCoreReset();
	forge_object *spot = selectNew("base:light_point");
	spot->props.light.type = FORGE_LIGHT_SPOT;
		EXPECT_TRUE(reveal("Inner Cone"));
	EXPECT_TRUE(reveal("Cookie Texture"));
	spot->props.light.type = FORGE_LIGHT_AREA;
		EXPECT_TRUE(reveal("Width"));
	EXPECT_FALSE(reveal("Inner Cone"));
}

TEST_F(ForgeObjectsTab, ElevatorStopsAndBossPhasesFollowTheirCounts)
{
	forge_object *e = selectNew("base:elevator_multi");
	ASSERT_NE(nullptr, e);
	e->props.elevator.num_stops = 2;
		EXPECT_TRUE(reveal("Stop 0 Y"));
	EXPECT_TRUE(reveal("Stop 1 Y"));
	EXPECT_FALSE(reveal("Stop 2 Y"));
	// A count from a map past the array draws the array only.
	e->props.elevator.num_stops = 200;
		EXPECT_TRUE(reveal("Stop 7 Y"));
	EXPECT_FALSE(reveal("Stop 8 Y"));

	forgeCoreReset();
	forge_object *b = selectNew("base:ai_boss");
	ASSERT_NE(nullptr, b);
	b->props.ai.is_boss = 1;
	b->props.ai.num_phase_thresholds = 0;
		EXPECT_TRUE(reveal("Phase Threshold Count"));
	EXPECT_FALSE(reveal("Phase 1 threshold"));
	b->props.ai.num_phase_thresholds = 2;
		EXPECT_TRUE(reveal("Phase 1 threshold"));
	EXPECT_TRUE(reveal("Phase 2 threshold"));
	EXPECT_FALSE(reveal("Phase 3 threshold"));
	b->props.ai.num_phase_thresholds = 9;
		EXPECT_TRUE(reveal("Phase 4 threshold"));
	EXPECT_FALSE(reveal("Phase 5 threshold"));
}

TEST_F(ForgeObjectsTab, ThePanelShowsTheFirstOfSeveralSelected)
{
	forge_object *a = forgeObjectAllocate(FORGE_CAT_COUNT, "base:elevator_multi");
	forge_object *z = forgeObjectAllocate(FORGE_CAT_COUNT, "base:zone_trigger");
	forge_object *d = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_desk");
	ASSERT_TRUE(a && z && d);
	forgeSelectionSelectOnly(a->uid);
	forgeSelectionAdd(z->uid);
	forgeSelectionAdd(d->uid);
	ASSERT_EQ(3, forgeSelectionCount());
		EXPECT_TRUE(reveal("Stops"));
	EXPECT_FALSE(reveal("Channel on Enter"));
	ASSERT_TRUE(reveal("Deselect"));
	click("Deselect");
	EXPECT_EQ(0, forgeSelectionCount());
}

TEST_F(ForgeObjectsTab, RemovingABaseObjectEndsThePanelThatFrame)
{
	forgeImportBaseStageObjects();
	if (forgeCountBaseObjects() == 0) {
		// No base stage in this harness: mark one object as the base's.
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_desk");
		ASSERT_NE(nullptr, o);
		o->from_base = 1;
	}
	forge_object *base = nullptr;
	for (s32 i = 0; i < FORGE_MAX_OBJECTS && !base; i++) {
		forge_object *o = forgeObjectGet(i);
		if (o && o->in_use && o->from_base) {
			base = o;
		}
	}
	ASSERT_NE(nullptr, base);
	const u32 uid = base->uid;
	forgeSelectionSelectOnly(uid);
		ASSERT_TRUE(reveal("Reset to Base"));
	ASSERT_TRUE(reveal("Label"));
	ASSERT_TRUE(reveal("Remove Base Object (delta-delete)"));
	click("Remove Base Object (delta-delete)");
	EXPECT_EQ(nullptr, forgeObjectFindByUid(uid));
	EXPECT_FALSE(reveal("Label"));
	EXPECT_FALSE(reveal("Reset to Base"));
}

TEST_F(ForgeObjectsTab, PlacementBannerCommitsOrCancels)
{
	forgePlaceBegin("base:prop_desk");
	guitest::frame();
	ASSERT_TRUE(drawn("Place Here"));
	ASSERT_TRUE(drawn("Cancel (Esc)"));
	forgeGetPlacement()->ghost_valid = 1;
	click("Place Here");
	guitest::frame();
	EXPECT_EQ(1, forgeObjectCount());
	EXPECT_EQ(1, forgeSelectionCount());
	EXPECT_FALSE(forgeGetPlacement()->ghost_active);
	EXPECT_FALSE(drawn("Place Here"));
	forgePlaceBegin("base:prop_desk");
	guitest::frame();
	press(ACTION_FORGE_PLACE_CANCEL);
	EXPECT_FALSE(forgeGetPlacement()->ghost_active);
	EXPECT_EQ(1, forgeObjectCount());
}

// [SECTION] Level tab

TEST(ForgeLevelTables, SkyStageAndMusicRows)
{
	ASSERT_EQ(12, forgeLevelSkyStageOptionCount());
	ASSERT_EQ(19, forgeLevelMusicOptionCount());
	const s32 stages[][2] = {{0, 0x59}, {1, 0x27}, {6, 0x47}, {11, 0x5B}, {12, -1}, {-1, -1}};
	for (const auto &r : stages) {
		EXPECT_EQ(r[1], forgeLevelSkyStageOptionStage(r[0])) << r[0];
	}
	const s32 tracks[][2] = {{0, -1}, {1, 12}, {13, 58}, {18, 7}, {19, -1}};
	for (const auto &r : tracks) {
		EXPECT_EQ(r[1], forgeLevelMusicOptionTrack(r[0])) << r[0];
	}
}

TEST(ForgeLevelTables, FogFarBelowNearBecomesNearPlusOne)
{
	environment *env = envGetCurrent();
	const environment saved = *env;
	const s32 cases[][4] = {{1000, 500, 1000, 1001}, {1000, 1000, 1000, 1000}, {200, 9000, 200, 9000}, {0, 0, 0, 0}};
	for (const auto &c : cases) {
		forgeLevelApplyFog(c[0], c[1]);
		s32 n = -1, f = -1;
		forgeLevelGetFog(&n, &f);
		EXPECT_EQ(c[2], n) << c[0] << " " << c[1];
		EXPECT_EQ(c[3], f) << c[0] << " " << c[1];
	}
	*env = saved;
}

// The Level tab, its sections scrolled into view as the Objects tab's are.
struct ForgeLevelTab : ForgeObjectsTab {
	void SetUp() override
	{
		ForgeObjectsTab::SetUp();
		press(ACTION_FORGE_TAB_PREV);
		guitest::frame();
		ASSERT_EQ(FORGE_TAB_LEVEL, forgeEditorActiveTab());
	}
};

TEST_F(ForgeLevelTab, FogAndWeatherFieldsHideButKeepTheirValues)
{
	forge_atmosphere *at = forgeAtmosphere();
	at->fog_enable = 1;
	at->fog_near = 123.0f;
	at->weather_kind = 1;
	at->weather_intensity = 42;
	EXPECT_TRUE(reveal("Fog Near"));
	EXPECT_TRUE(reveal("Fog Height"));
	EXPECT_TRUE(reveal("Weather Intensity"));
	ASSERT_TRUE(reveal("Fog"));
	click("Fog");
	EXPECT_EQ(0, at->fog_enable);
	EXPECT_FALSE(reveal("Fog Near"));
	EXPECT_FALSE(reveal("Fog Far"));
	EXPECT_EQ(123.0f, at->fog_near);
	at->weather_kind = 0;
	EXPECT_FALSE(reveal("Weather Intensity"));
	EXPECT_EQ(42, at->weather_intensity);
	EXPECT_FALSE(reveal("Bloom Strength"));
	at->bloom_enable = 1;
	EXPECT_TRUE(reveal("Bloom Strength"));
}

TEST_F(ForgeLevelTab, LightButtonsIgnoreTheSoftCapButNotAFullPool)
{
	for (s32 i = 0; i < 40; i++) {
		ASSERT_NE(nullptr, forgeObjectAllocate(FORGE_CAT_LIGHT, "base:light_point"));
	}
	ASSERT_EQ(40, forgeLevelPlacedLightCount());
	ASSERT_TRUE(reveal("New Spot Light"));
	click("New Spot Light");
	EXPECT_EQ(41, forgeLevelPlacedLightCount());
	ASSERT_EQ(1, forgeSelectionCount());
	EXPECT_STREQ("base:light_spot", forgeObjectFindByUid(forgeSelectionGet(0))->catalog_id);
	forgeSelectionClear();
	while (forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_desk")) {
	}
	ASSERT_TRUE(reveal("New Area Light"));
	click("New Area Light");
	EXPECT_EQ(41, forgeLevelPlacedLightCount());
	EXPECT_EQ(0, forgeSelectionCount());
}

TEST_F(ForgeLevelTab, MissionObjectivesAddAndCompleteAtOnce)
{
	forgeMapSettings()->is_mission = 0;
	EXPECT_FALSE(reveal("Add Primary"));
	EXPECT_FALSE(reveal("Briefing"));
	forgeMapSettings()->is_mission = 1;
	ASSERT_TRUE(reveal("Add Secondary"));
	click("Add Secondary");
	ASSERT_EQ(1, forgeObjectiveCount());
	forge_objective *ob = nullptr;
	s32 slot = -1;
	for (s32 i = 0; i < FORGE_MAX_OBJECTIVES && !ob; i++) {
		if (forgeObjectiveGet(i) && forgeObjectiveGet(i)->in_use) {
			ob = forgeObjectiveGet(i);
			slot = i;
		}
	}
	ASSERT_NE(nullptr, ob);
	EXPECT_EQ(FORGE_OBJ_SECONDARY, ob->kind);
	// Linked to a node that never fires: the button completes it regardless.
	ob->completion_node_uid = 999;
	ASSERT_TRUE(reveal("Complete"));
	click("Complete");
	EXPECT_EQ(FORGE_OBJ_COMPLETE, forgeObjectiveGet(slot)->status);
	// "X" is also the name of colour fields' first channel: the row's own sits just right of its "Fail".
	ASSERT_TRUE(reveal("Fail"));
	QvguiRecItem fail;
	ASSERT_TRUE(qvguiItemRecFind("The Grid -- Editor", "Fail", &fail));
	const f32 x = fail.x1 + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize("X").x * 0.5f + 1.0f;
	ImGui::GetIO().AddMousePosEvent(x, (fail.y0 + fail.y1) * 0.5f);
	guitest::frame();
	ImGui::GetIO().AddMouseButtonEvent(0, true);
	guitest::frame();
	ImGui::GetIO().AddMouseButtonEvent(0, false);
	guitest::frame();
	EXPECT_EQ(0, forgeObjectiveCount());
}

// [SECTION] Control and Gameplay tabs

TEST(ForgeControlTables, KindOpAndZoneNames)
{
	const struct {
		s32 op;
		const char *name;
	} ops[] = {{0, "On Player Enter"}, {8, "On Round Start"}, {11, "On Interact"}, {12, "Has Item"},
		{13, "Kill Count >= N"}, {20, "Random"}, {21, "Open Door"}, {28, "Show Message"}, {29, "Set Channel"},
		{43, "Objective Fail"}, {44, "?"}, {-1, "?"}, {255, "?"}};
	for (const auto &c : ops) {
		EXPECT_STREQ(c.name, flogic_op_name(c.op)) << c.op;
	}
	const char *const kinds[] = {"Event", "Condition", "Action", "?"};
	const u32 colours[] = {IM_COL32(240, 240, 240, 220), IM_COL32(240, 220, 100, 220), IM_COL32(120, 220, 140, 220),
		IM_COL32(180, 180, 180, 220)};
	const s32 first[] = {0, 12, 21, 0}, last[] = {11, 20, 43, 11};
	for (s32 k = 0; k < 4; k++) {
		EXPECT_STREQ(kinds[k], flogic_kind_name(k));
		EXPECT_EQ(colours[k], flogic_kind_color(k)) << k;
		s32 a = -1, b = -1;
		flogic_kind_ops(k == 3 ? 7 : k, &a, &b);
		EXPECT_EQ(first[k], a) << k;
		EXPECT_EQ(last[k], b) << k;
	}
	EXPECT_STREQ("Trigger", fzone_name(0));
	EXPECT_STREQ("Teleporter", fzone_name(3));
	EXPECT_STREQ("Hill (KotH)", fzone_name(11));
	EXPECT_STREQ("Territory", fzone_name(12));
	EXPECT_STREQ("?", fzone_name(13));
}

// The Control tab (one tab right of Objects), its sections scrolled into view.
struct ForgeControlTab : ForgeObjectsTab {
	void SetUp() override
	{
		forgeControlResetForTest();
		ForgeObjectsTab::SetUp();
		press(ACTION_FORGE_TAB_NEXT);
		guitest::frame();
		ASSERT_EQ(FORGE_TAB_CONTROL, forgeEditorActiveTab());
	}

	static s32 openPopups() { return GImGui->OpenPopupStack.Size; }

	static void typeInto(const char *label, const char *text)
	{
		ASSERT_TRUE(reveal(label)) << label;
		click(label);
		ImGui::GetIO().AddInputCharactersUTF8(text);
		guitest::frame();
		guitest::frame();
	}
};

TEST_F(ForgeControlTab, ChannelsAddOnlyANamedOneAndEditTheirRows)
{
	ASSERT_TRUE(reveal("Add"));
	click("Add");
	EXPECT_EQ(0, forgeChannelCount()) << "an empty name adds nothing";
	EXPECT_FALSE(drawn("state"));
	typeInto("Name", "door");
	ASSERT_TRUE(reveal("Add"));
	click("Add");
	ASSERT_EQ(1, forgeChannelCount());
	ASSERT_NE(nullptr, forgeChannelFind("door"));
	// The field was emptied: a second Add makes nothing more.
	click("Add");
	EXPECT_EQ(1, forgeChannelCount());
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(reveal("state"));
	click("state");
	EXPECT_EQ(1, forgeChannelFind("door")->state);
	EXPECT_EQ(1, guitest::logCount("GRID.LOGIC: channel 'door' ON", since));
	ASSERT_TRUE(reveal("X"));
	click("X");
	EXPECT_EQ(0, forgeChannelCount());
}

TEST_F(ForgeControlTab, AKindChangeShowsItsFirstOperationAndRemembersIt)
{
	EXPECT_EQ(FORGE_LOGIC_EVENT, forgeControlAddKind());
	EXPECT_EQ(FORGE_OP_ON_ROUND_START, forgeControlAddOp()) << "the choice at start";
	ASSERT_TRUE(reveal("Action"));
	click("Action");
	EXPECT_EQ(FORGE_LOGIC_ACTION, forgeControlAddKind());
	EXPECT_EQ(FORGE_OP_OPEN_DOOR, forgeControlAddOp());
	// A remembered action stays while the kind does.
	forgeControlSetAddOp(FORGE_LOGIC_ACTION, FORGE_OP_SHOW_MESSAGE);
	guitest::frame();
	EXPECT_EQ(FORGE_OP_SHOW_MESSAGE, forgeControlAddOp());
	ASSERT_TRUE(reveal("Add Node"));
	click("Add Node");
	ASSERT_EQ(1, forgeLogicNodeCount());
	forge_logic_node *nd = nullptr;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES && !nd; i++) {
		if (forgeLogicNodeGet(i)->in_use) {
			nd = forgeLogicNodeGet(i);
		}
	}
	ASSERT_NE(nullptr, nd);
	EXPECT_EQ(FORGE_LOGIC_ACTION, nd->kind);
	EXPECT_EQ(FORGE_OP_SHOW_MESSAGE, nd->op);
	click("Condition");
	EXPECT_EQ(FORGE_OP_HAS_ITEM, forgeControlAddOp());
	click("Event");
	EXPECT_EQ(FORGE_OP_ON_PLAYER_ENTER, forgeControlAddOp());
}

TEST_F(ForgeControlTab, FireIsOfferedOnlyOnEventNodesAndFollowsTheirWires)
{
	forge_logic_node *act = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
	ASSERT_NE(nullptr, act);
	forgeCopyStr(act->param_text_a, "door", sizeof(act->param_text_a));
	act->param_int_a = 1;
	forge_logic_node *cond = forgeLogicNodeAllocate(FORGE_LOGIC_CONDITION, FORGE_OP_RANDOM);
	ASSERT_NE(nullptr, cond);
	const u32 act_uid = act->uid;
	guitest::frame();
	guitest::frame();
	EXPECT_TRUE(reveal("pa")) << "the node rows are drawn";
	EXPECT_FALSE(reveal("Fire")) << "no event node, no Fire";
	forge_logic_node *ev = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_ROUND_START);
	ASSERT_NE(nullptr, ev);
	ASSERT_GE(forgeLogicWireCreate(ev->uid, act_uid, 0, 0), 0);
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(reveal("Fire"));
	click("Fire");
	ASSERT_NE(nullptr, forgeChannelFind("door"));
	EXPECT_EQ(1, forgeChannelFind("door")->state);
	EXPECT_EQ(1, guitest::logCount("GRID.LOGIC: channel 'door' ON", since));
	EXPECT_EQ(3, forgeLogicNodeCount());
}

TEST_F(ForgeControlTab, ARejectedWireOpensThePopupAndAddsNoRow)
{
	forge_logic_node *a = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_ROUND_START);
	forge_logic_node *b = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SHOW_MESSAGE);
	ASSERT_TRUE(a && b);
	const u32 ua = a->uid, ub = b->uid;
	// Both uids 0 at start: no node has them.
	ASSERT_TRUE(reveal("Create Wire"));
	EXPECT_EQ(0, openPopups());
	click("Create Wire");
	EXPECT_EQ(0, forgeLogicWireCount());
	EXPECT_EQ(1, openPopups());
	ImGui::ClosePopupsOverWindow(nullptr, false);
	guitest::frame();
	// Typed after the 0 the fields hold, the nodes' uids make a wire and no popup.
	typeInto("Source UID", std::to_string(ua).c_str());
	typeInto("Dest UID", std::to_string(ub).c_str());
	ASSERT_TRUE(reveal("Create Wire"));
	click("Create Wire");
	EXPECT_EQ(1, forgeLogicWireCount());
	EXPECT_EQ(0, openPopups());
	// A removed node takes its wires, and a wire to it is rejected.
	forgeLogicNodeRemove(ub);
	ASSERT_TRUE(reveal("Create Wire"));
	click("Create Wire");
	EXPECT_EQ(0, forgeLogicWireCount());
	EXPECT_EQ(1, openPopups());
}

TEST_F(ForgeControlTab, ZoneButtonsPlaceAndSelectAndRowsSelectAndRemove)
{
	ASSERT_TRUE(reveal("New Kill Zone"));
	click("New Kill Zone");
	ASSERT_EQ(1, forgeObjectCount());
	ASSERT_EQ(1, forgeSelectionCount());
	forge_object *kill = forgeObjectFindByUid(forgeSelectionGet(0));
	ASSERT_NE(nullptr, kill);
	EXPECT_STREQ("base:zone_kill", kill->catalog_id);
	EXPECT_EQ(FORGE_CAT_ZONE, kill->category);
	const u32 kill_uid = kill->uid;
	click("New Teleporter");
	ASSERT_EQ(2, forgeObjectCount());
	EXPECT_STREQ("base:zone_teleporter", forgeObjectFindByUid(forgeSelectionGet(0))->catalog_id);
	// A prop is no zone: it gets no row. The first row's buttons are the kill zone's.
	ASSERT_NE(nullptr, forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small"));
	ASSERT_TRUE(reveal("Select"));
	click("Select");
	ASSERT_EQ(1, forgeSelectionCount());
	EXPECT_EQ(kill_uid, forgeSelectionGet(0));
	ASSERT_TRUE(reveal("X"));
	click("X");
	EXPECT_EQ(2, forgeObjectCount());
	EXPECT_EQ(nullptr, forgeObjectFindByUid(kill_uid));
	ASSERT_TRUE(reveal("Show Zone Wireframes (V)"));
	const u8 viz = forgeGetEditor()->zone_viz_enabled;
	click("Show Zone Wireframes (V)");
	EXPECT_NE(viz, forgeGetEditor()->zone_viz_enabled);
}

// The Gameplay tab (two tabs right of Objects).
struct ForgeGameplayTab : ForgeObjectsTab {
	void SetUp() override
	{
		ForgeObjectsTab::SetUp();
		press(ACTION_FORGE_TAB_NEXT);
		guitest::frame();
		press(ACTION_FORGE_TAB_NEXT);
		guitest::frame();
		ASSERT_EQ(FORGE_TAB_GAMEPLAY, forgeEditorActiveTab());
	}
};

TEST_F(ForgeGameplayTab, AddWaveStopsAt32AndClearStartsAgainWithTheDefaults)
{
	forge_gametype *g = forgeGameType();
	for (s32 i = 0; i < FORGE_MAX_WAVES; i++) {
		forgeGameplayAddWave();
	}
	ASSERT_EQ(32, g->num_waves);
	ASSERT_TRUE(reveal("Add Wave"));
	click("Add Wave");
	EXPECT_EQ(32, g->num_waves);
	// A wave left as a map may have it: Clear keeps the records, Add clears the one it reuses.
	g->waves[0].is_boss = 1;
	g->waves[0].escalate = 1;
	g->waves[0].spawn_zone_uid = 77;
	g->waves[0].enemy_count = 99;
	click("Clear Waves");
	EXPECT_EQ(0, g->num_waves);
	EXPECT_EQ(99, g->waves[0].enemy_count);
	click("Add Wave");
	ASSERT_EQ(1, g->num_waves);
	const forge_wave &w = g->waves[0];
	EXPECT_EQ(1, w.in_use);
	EXPECT_EQ(4, w.enemy_count);
	EXPECT_EQ(1.0f, w.enemy_scale);
	EXPECT_EQ(1.0f, w.enemy_health_mult);
	EXPECT_EQ(1.0f, w.enemy_speed_mult);
	EXPECT_EQ(1.0f, w.spawn_delay_sec);
	EXPECT_EQ(10.0f, w.intermission_sec);
	EXPECT_STREQ("base:ai_guard_zozevo", w.enemy_catalog_id);
	EXPECT_EQ(0u, w.spawn_zone_uid);
	EXPECT_EQ(0, w.is_boss);
	EXPECT_EQ(0, w.escalate);
	EXPECT_TRUE(reveal("boss"));
	// A count read from a map beyond the records draws only the records.
	g->num_waves = 1000;
	guitest::frame();
	EXPECT_TRUE(reveal("boss"));
}

TEST_F(ForgeGameplayTab, RoundsShowOnlyForBestOfN)
{
	forge_gametype *g = forgeGameType();
	const struct {
		u8 structure;
		bool rounds;
	} cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {200, false}};
	for (const auto &c : cases) {
		g->structure = c.structure;
		guitest::frame();
		EXPECT_TRUE(reveal("Score Limit"));
		EXPECT_EQ(c.rounds, reveal("Rounds")) << (int)c.structure;
	}
}

TEST_F(ForgeGameplayTab, TeamShuffleSetsBit0x80AndKeepsTheOthers)
{
	forge_gametype *g = forgeGameType();
	g->modifier_flags = 0x305;
	ASSERT_TRUE(reveal("Team Shuffle"));
	click("Team Shuffle");
	EXPECT_EQ(0x385u, g->modifier_flags);
	click("Low Gravity");
	EXPECT_EQ(0x384u, g->modifier_flags);
	click("Team Shuffle");
	EXPECT_EQ(0x304u, g->modifier_flags);
}

TEST_F(ForgeGameplayTab, BossSimulationAndBotPanel)
{
	EXPECT_FALSE(reveal("Damage 50 HP"));
	ASSERT_TRUE(reveal("Simulate: Activate Boss (HP=500)"));
	click("Simulate: Activate Boss (HP=500)");
	forge_boss_state *b = forgeBossState();
	ASSERT_EQ(1, b->active);
	EXPECT_EQ(1u, b->chr_uid);
	EXPECT_STREQ("Simulated Boss", b->name);
	EXPECT_EQ(500.0f, b->max_health);
	EXPECT_EQ(3, b->num_phases);
	ASSERT_TRUE(reveal("Damage 50 HP"));
	click("Damage 50 HP");
	EXPECT_EQ(450.0f, b->current_health);

	forge_bot_settings *bots = forgeBotSettings();
	ASSERT_TRUE(reveal("+ Add Active Bot"));
	click("+ Add Active Bot");
	ASSERT_TRUE(reveal("+ Add Frozen Bot"));
	click("+ Add Frozen Bot");
	EXPECT_EQ(1, bots->pending_add_active);
	EXPECT_EQ(1, bots->pending_add_frozen);
	ASSERT_TRUE(reveal("Freeze all bots (hold positions)"));
	click("Freeze all bots (hold positions)");
	EXPECT_EQ(1, bots->all_frozen);
	const struct {
		u8 mode;
		bool radius, aggression;
	} modes[] = {{FORGE_BOT_SPAWN_ANY, false, false}, {FORGE_BOT_SPAWN_NEAR_ME, true, false},
		{FORGE_BOT_SPAWN_SMART, false, true}};
	for (const auto &m : modes) {
		bots->spawn_mode = m.mode;
		guitest::frame();
		EXPECT_EQ(m.radius, reveal("Near-Me Radius (units)")) << (int)m.mode;
		EXPECT_EQ(m.aggression, reveal("Smart Aggression")) << (int)m.mode;
	}
}

} // namespace
