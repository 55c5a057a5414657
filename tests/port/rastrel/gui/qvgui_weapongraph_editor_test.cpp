// The weapon-graph node editor on the headless GUI at 1920 x 1080, over the
// builder's model and tables, driven by injected mouse and keys: links
// dragged between exec pins (both ways, refused ones with their messages),
// a link dropped on empty canvas opening the add menu a frame later,
// Delete, Alt-click, Ctrl+C / Ctrl+V, a position change and "Add Node" in
// one frame, the scope filter, shared nodes in every tab; and the canvas
// context's life with the GUI's.
#include <string.h>

#include <string>

#include "imgui_internal.h"
#include "qvgui_fixture.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weapongraph_editor.h"

namespace {

struct WeaponGraphEditor : guitest::GuiTest {
	QvWeaponGraphEditModel *m = weaponGraphBuilderModel();
	const char *filter = nullptr;
	QvWeaponGraphEditorResult res = {};
	bool returned = false;

	void SetUp() override
	{
		GuiTest::SetUp();
		ImGui::GetIO().ConfigInputTrickleEventQueue = false;
		weaponEditSetDisplayName("");
		qvguiWeaponGraphNodeEditorResetForTest();
		weaponGraphBuilderClear();
	}

	// Two primary nodes, an event and a shot, without links.
	void twoNodes()
	{
		weaponGraphBuilderClear();
		ASSERT_EQ(0, weaponGraphBuilderAddModuleInScope("event.trigger_pressed", "primary"));
		ASSERT_EQ(1, weaponGraphBuilderAddModuleInScope("fire.hitscan", "primary"));
		ASSERT_TRUE(weaponGraphBuilderSyncJson());
	}

	// One frame of the editor in a window of its own; with apply, a true return goes to the builder.
	void frame(bool apply = false)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1920, 1080);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1400, 1000));
		ImGui::Begin("weapon graph", nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
		QvWeaponGraphEditorDesc d = {};
		static const char *const scopes[] = {"primary", "secondary", "shared"};
		d.model = m;
		d.adapter = weaponGraphEditorAdapter();
		d.modules = weaponGraphModules();
		d.module_count = weaponGraphBuilderModuleCount;
		d.contexts = weaponGraphContexts();
		d.context_count = weaponGraphBuilderContextCount;
		d.scopes = scopes;
		d.scope_count = 3;
		d.scope_filter = filter;
		d.scale = 1.0f;
		returned = qvguiWeaponGraphNodeEditorRender(&d, &res);
		if (apply && returned) {
			weaponGraphBuilderApplyEditorResult(&res);
		}
		ImGui::End();
		ImGui::Render();
	}

	ImVec2 pin(s32 node, s32 kind)
	{
		ImVec2 p(-1, -1);
		EXPECT_TRUE(qvguiWeaponGraphNodeEditorPinScreenPos(m->nodes[node].editor_id, kind, &p.x, &p.y));
		return p;
	}
	ImVec2 nodeTitle(s32 node)
	{
		ImVec2 p(-1, -1);
		EXPECT_TRUE(qvguiWeaponGraphNodeEditorNodeScreenPos(m->nodes[node].editor_id, &p.x, &p.y));
		return p;
	}
	void move(ImVec2 p)
	{
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		frame();
	}
	void button(bool down)
	{
		ImGui::GetIO().AddMouseButtonEvent(0, down);
	}
	// A press at a, a move to b, the release there: the result is the release frame's.
	void drag(ImVec2 a, ImVec2 b)
	{
		move(a);
		button(true);
		frame();
		move(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
		move(b);
		button(false);
		frame();
	}
	void click(ImVec2 p, bool apply = false)
	{
		move(p);
		button(true);
		frame(apply);
		button(false);
		frame(apply);
	}
	void key(ImGuiKey k, bool ctrl = false)
	{
		ImGuiIO &io = ImGui::GetIO();
		if (ctrl) {
			io.AddKeyEvent(ImGuiMod_Ctrl, true);
		}
		io.AddKeyEvent(k, true);
		frame();
		io.AddKeyEvent(k, false);
		if (ctrl) {
			io.AddKeyEvent(ImGuiMod_Ctrl, false);
		}
	}
	bool itemCentre(const char *label, ImVec2 *p)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind("weapon graph", label, &it)) {
			return false;
		}
		*p = ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f);
		return true;
	}
};

TEST_F(WeaponGraphEditor, CanvasContextLivesWithTheGui)
{
	EXPECT_TRUE(qvguiWeaponGraphNodeEditorIsUp());
	qvguiWeaponGraphNodeEditorInit();
	EXPECT_TRUE(qvguiWeaponGraphNodeEditorIsUp());
	qvguiWeaponGraphNodeEditorShutdown();
	EXPECT_FALSE(qvguiWeaponGraphNodeEditorIsUp());
	// The render makes it again when drawn first.
	frame();
	EXPECT_TRUE(qvguiWeaponGraphNodeEditorIsUp());
	EXPECT_FALSE(qvguiWeaponGraphNodeEditorRender(nullptr, &res));
}

TEST_F(WeaponGraphEditor, DraggingExecPinsLinksBothWays)
{
	twoNodes();
	frame();
	frame();
	EXPECT_TRUE(m->canvas_layout_seeded);
	drag(pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT), pin(1, QV_WEAPON_GRAPH_PIN_EXEC_IN));
	EXPECT_TRUE(returned);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE, res.action);
	EXPECT_EQ(0, res.a);
	EXPECT_EQ(1, res.b);
	EXPECT_TRUE(res.status_ok);
	EXPECT_STREQ("Graph link added", res.status);

	// From the shot's input back to the event's output: the same link, the ends swapped.
	frame();
	drag(pin(1, QV_WEAPON_GRAPH_PIN_EXEC_IN), pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT));
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE, res.action);
	EXPECT_EQ(0, res.a);
	EXPECT_EQ(1, res.b);
	ASSERT_TRUE(weaponGraphBuilderApplyEditorResult(&res));
	EXPECT_EQ(1, m->edge_count);
	EXPECT_STREQ("Graph link added", weaponStatusText());

	// Now it exists; output to output is no link at all.
	frame();
	drag(pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT), pin(1, QV_WEAPON_GRAPH_PIN_EXEC_IN));
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	EXPECT_FALSE(res.status_ok);
	EXPECT_STREQ("That graph link already exists", res.status);
	frame();
	drag(pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT), pin(1, QV_WEAPON_GRAPH_PIN_EXEC_OUT));
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	EXPECT_STREQ("Links must connect exec output to exec input", res.status);
	frame();
	drag(pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT), pin(0, QV_WEAPON_GRAPH_PIN_EXEC_IN));
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	EXPECT_FALSE(res.status_ok);
	EXPECT_STREQ("A node cannot link to itself", res.status);
}

TEST_F(WeaponGraphEditor, ALinkToANodeLeavingTheTabIsRefused)
{
	twoNodes();
	filter = "primary";
	frame();
	frame();
	const ImVec2 a = pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT), b = pin(1, QV_WEAPON_GRAPH_PIN_EXEC_IN);
	move(a);
	button(true);
	frame();
	move(b);
	// The target moves to the other tab while the drag is over its pin (as the inspector's Mode does).
	strcpy(m->nodes[1].subgraph, "secondary");
	button(false);
	frame();
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	EXPECT_FALSE(res.status_ok);
	EXPECT_STREQ("Links must stay inside the visible graph tab", res.status);
}

TEST_F(WeaponGraphEditor, ALinkDroppedOnEmptyCanvasOpensTheAddMenuNextFrame)
{
	twoNodes();
	frame();
	frame();
	const ImVec2 out = pin(1, QV_WEAPON_GRAPH_PIN_EXEC_OUT);
	drag(out, ImVec2(out.x + 150, out.y + 200));
	EXPECT_TRUE(returned);
	EXPECT_TRUE(res.status_ok);
	EXPECT_STREQ("Choose a compatible node from the add-node menu", res.status);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	ImGuiContext &g = *ImGui::GetCurrentContext();
	EXPECT_EQ(0, g.OpenPopupStack.Size);
	frame();
	ASSERT_EQ(1, g.OpenPopupStack.Size);
	frame();
	// The menu lists the modules; choosing one adds it like the palette does, unlinked.
	QvguiRecItem it;
	ImGuiWindow *popup = g.OpenPopupStack[0].Window;
	ASSERT_NE(nullptr, popup);
	ASSERT_TRUE(qvguiItemRecFind(popup->Name, "Burst", &it));
	move(ImVec2((it.x0 + it.x1) * 0.5f, (it.y0 + it.y1) * 0.5f));
	button(true);
	frame();
	button(false);
	frame();
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE, res.action);
	EXPECT_EQ(5, res.module_index);
	EXPECT_STREQ("Add node requested", res.status);
	ASSERT_TRUE(weaponGraphBuilderApplyEditorResult(&res));
	EXPECT_EQ(3, m->node_count);
	EXPECT_EQ(0, m->edge_count);
}

TEST_F(WeaponGraphEditor, DeleteAltClickAndCopyPaste)
{
	twoNodes();
	ASSERT_TRUE(weaponGraphBuilderAddEdge(0, 1, true));
	frame();
	frame();
	click(nodeTitle(1));
	EXPECT_EQ(1, m->selected_node);
	key(ImGuiKey_Delete);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE, res.action);
	EXPECT_EQ(1, res.a);
	EXPECT_STREQ("Graph node removed", res.status);

	key(ImGuiKey_C, true);
	EXPECT_STREQ("Copied graph node", res.status);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	key(ImGuiKey_V, true);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE, res.action);
	EXPECT_EQ(1, res.a);
	EXPECT_STREQ("Duplicated graph node", res.status);

	ImGuiIO &io = ImGui::GetIO();
	io.AddKeyEvent(ImGuiMod_Alt, true);
	move(pin(0, QV_WEAPON_GRAPH_PIN_EXEC_OUT));
	button(true);
	frame();
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN, res.action);
	EXPECT_EQ(0, res.a);
	EXPECT_EQ(QV_WEAPON_GRAPH_PIN_EXEC_OUT, res.b);
	EXPECT_STREQ("Pin links removed", res.status);
	button(false);
	frame();
	io.AddKeyEvent(ImGuiMod_Alt, false);
	// No link drag was started by the Alt-click.
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);

	QvWeaponGraphEditorResult brk = {};
	brk.action = QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN;
	brk.a = 0;
	brk.b = QV_WEAPON_GRAPH_PIN_EXEC_OUT;
	ASSERT_TRUE(weaponGraphBuilderApplyEditorResult(&brk));
	EXPECT_EQ(0, m->edge_count);
}

TEST_F(WeaponGraphEditor, DraggingANodeStoresItsPosition)
{
	twoNodes();
	frame();
	frame();
	const f32 x0 = m->nodes[0].pos_x, y0 = m->nodes[0].pos_y;
	const ImVec2 t = nodeTitle(0);
	move(t);
	button(true);
	frame();
	move(ImVec2(t.x + 40, t.y + 30));
	EXPECT_TRUE(res.model_changed);
	button(false);
	frame();
	EXPECT_FLOAT_EQ(x0 + 40, m->nodes[0].pos_x);
	EXPECT_FLOAT_EQ(y0 + 30, m->nodes[0].pos_y);
	frame();
	EXPECT_FALSE(res.model_changed);
	EXPECT_FALSE(returned);
}

TEST_F(WeaponGraphEditor, AMoveAndAddNodeInOneFrameReturnBoth)
{
	twoNodes();
	frame();
	frame();
	ImVec2 add;
	ASSERT_TRUE(itemCentre("Add Node", &add));
	m->module_pick = 5;
	move(add);
	button(true);
	frame();
	// The canvas keeps its own position; the stored one differs, so the frame writes it back.
	m->nodes[0].pos_x += 25.0f;
	button(false);
	frame();
	EXPECT_TRUE(res.model_changed);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE, res.action);
	EXPECT_EQ(5, res.a);
	EXPECT_EQ(5, res.module_index);
	EXPECT_EQ(0, res.b);
	EXPECT_STREQ("primary", res.scope);
	EXPECT_STREQ("Add node requested", res.status);
}

TEST_F(WeaponGraphEditor, AScopeFilterAddsToItsScope)
{
	twoNodes();
	filter = "secondary";
	m->scope_pick = 0;
	m->module_pick = 3;
	frame();
	frame();
	ImVec2 add;
	ASSERT_TRUE(itemCentre("Add Node", &add));
	EXPECT_EQ(1, m->scope_pick);
	click(add);
	// The release frame asked; the next frame asks nothing.
	move(add);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	m->scope_pick = 0;
	move(ImVec2(add.x + 1, add.y));
	button(true);
	frame();
	button(false);
	frame();
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE, res.action);
	EXPECT_STREQ("secondary", res.scope);
	EXPECT_EQ(1, res.b);
	EXPECT_EQ(3, res.module_index);
	ASSERT_TRUE(weaponGraphBuilderApplyEditorResult(&res));
	ASSERT_EQ(3, m->node_count);
	EXPECT_STREQ("secondary", m->nodes[2].subgraph);
	// The tab's palette keeps the pick on its scope; the builder restored what it found.
	EXPECT_EQ(1, m->scope_pick);
}

TEST_F(WeaponGraphEditor, SharedNodesShowInEveryTab)
{
	weaponGraphBuilderSeedLaptopControl();
	for (const char *tab : {"primary", "secondary"}) {
		filter = tab;
		m->canvas_layout_seeded = false;
		frame();
		frame();
		f32 x, y;
		EXPECT_TRUE(qvguiWeaponGraphNodeEditorNodeScreenPos(m->nodes[4].editor_id, &x, &y)) << tab;
		const bool primary = strcmp(tab, "primary") == 0;
		EXPECT_EQ(primary, qvguiWeaponGraphNodeEditorNodeScreenPos(m->nodes[0].editor_id, &x, &y)) << tab;
		EXPECT_EQ(!primary, qvguiWeaponGraphNodeEditorNodeScreenPos(m->nodes[3].editor_id, &x, &y)) << tab;
	}
	filter = nullptr;
	frame();
	for (s32 i = 0; i < 5; i++) {
		f32 x, y;
		EXPECT_TRUE(qvguiWeaponGraphNodeEditorNodeScreenPos(m->nodes[i].editor_id, &x, &y)) << i;
	}
}

TEST_F(WeaponGraphEditor, InspectorConnectAndContextRefs)
{
	twoNodes();
	frame();
	frame();
	click(nodeTitle(0));
	EXPECT_EQ(0, m->selected_node);
	frame();
	EXPECT_EQ(1, m->edge_to);
	ImVec2 connect;
	ASSERT_TRUE(itemCentre("Connect Selected", &connect));
	click(connect, true);
	EXPECT_EQ(1, m->edge_count);
	frame();
	click(connect);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	EXPECT_FALSE(res.status_ok);
	EXPECT_STREQ("That graph link already exists", res.status);
}

// The editor's keys are not taken from a text field being typed in: F, Ctrl+C and Ctrl+V there edit the text.
TEST_F(WeaponGraphEditor, KeysTypedIntoAFieldDoNotFrameOrCopy)
{
	twoNodes();
	frame();
	frame();
	click(nodeTitle(0));
	frame();
	ImVec2 field;
	ASSERT_TRUE(itemCentre("Node ID", &field));
	click(field);
	ASSERT_TRUE(ImGui::GetIO().WantTextInput);
	key(ImGuiKey_F);
	EXPECT_STRNE("Framed graph nodes", res.status);
	key(ImGuiKey_C, true);
	EXPECT_STRNE("Copied graph node", res.status);
	key(ImGuiKey_V, true);
	EXPECT_EQ(QV_WEAPON_GRAPH_EDITOR_ACTION_NONE, res.action);
	// Outside the field the same keys act.
	key(ImGuiKey_Escape);
	frame();
	ASSERT_FALSE(ImGui::GetIO().WantTextInput);
	key(ImGuiKey_F);
	EXPECT_STREQ("Framed graph nodes", res.status);
}

// The graph tab: seed buttons, Clear with the empty graph for the catalog id, Validate on the text.
struct WeaponGraphTab : WeaponGraphEditor {
	void tabFrame()
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1920, 1080);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1400, 1000));
		ImGui::Begin("weapon graph", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		weaponRenderGraphBuilder("primary", "Primary Graph", 1.0f);
		ImGui::End();
		ImGui::Render();
	}
	void press(const char *label)
	{
		tabFrame();
		ImVec2 p;
		ASSERT_TRUE(itemCentre(label, &p)) << label;
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		tabFrame();
		button(true);
		tabFrame();
		button(false);
		tabFrame();
	}
};

TEST_F(WeaponGraphTab, SeedClearAndValidateButtons)
{
	weaponEditSetCatalogId("mod:weapon_tab");
	press("Seed Mine Link");
	EXPECT_EQ(4, m->node_count);
	EXPECT_STREQ("Graph builder updated behavior.graph.json", weaponStatusText());
	press("Validate Graph");
	EXPECT_TRUE(weaponStatusOk());
	EXPECT_STREQ("Graph validation passed", weaponStatusText());
	press("Clear");
	EXPECT_EQ(0, m->node_count);
	EXPECT_STREQ("Graph builder cleared", weaponStatusText());
	char empty[512];
	weaponDefaultGraph("mod:weapon_tab", empty, sizeof(empty));
	EXPECT_STREQ(empty, weaponGraphBuilderText());
	press("Validate Graph");
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_EQ(0, strncmp(weaponStatusText(), "Graph validation failed: ", 25)) << weaponStatusText();
	EXPECT_EQ(0, m->node_count);
}

} // namespace
