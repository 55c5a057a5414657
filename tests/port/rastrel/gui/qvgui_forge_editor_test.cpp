// The level editor's window and HUD on the headless GUI over a session in
// free-fly, drawn by the GUI's own frame path: the sidebar's wrap and tab
// cycling, actions ignored while hidden, a held object forcing the Objects
// tab, scroll anchors pending until their section is drawn, the header's
// undo, the tick keeping ghost and held object ahead of the camera, and the
// HUD: hidden under another menu but not under the editor's own context,
// the grid-snap badge following the grid size in the same frame, the bot
// keys and the spawn-mode cycle; the Setup tab's slugs, its save through
// the confirmation, reset and load, and a typed slug that is no plain name.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "forge.h"
#include "forgecore.h"
#include "fs.h"
#include "game/chr.h"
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

} // namespace
