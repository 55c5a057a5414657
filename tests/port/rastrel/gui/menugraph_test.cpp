// The menu graph: the table's shape, and every fire operation's refusals
// (-1 to -4), steps and log lines. The menu engine's four stack calls are
// recorded through the linker's wrapping; the pool is the real one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/menu.h"
#include "input_fixture.h"
#include "menugraph.h"
#include "menupool.h"

using amtest::logCount;

namespace {

// Stack calls in the order they were made, shared by the wrappers below and the tests. Comparing
// the whole vector therefore checks order as well as count.
std::vector<std::string> g_Calls;
// When true, the wrapped switch returns 0, which menuGraphFireSwitchSibling turns into -4.
bool g_RefuseSwitch;

} // namespace

extern "C" {
// With the linker's wrapping, calls to menuPushDialog land here. C linkage keeps the symbol name
// unmangled so that it matches. The real function is not called, so no dialog opens. The entry
// names the dialog's pool type, not the dialog: g_MpHandicapsMenuDialog gives "push mp_settings".
void __wrap_menuPushDialog(struct menudialogdef *def)
{
	g_Calls.push_back("push " + std::string(menupoolTypeName(menupoolTypeForDialogdef(def))));
}
void __wrap_menuPopDialog(void)
{
	g_Calls.push_back("pop");
}
void __wrap_func0f0f8120(void)
{
	g_Calls.push_back("close all");
}
s32 __wrap_menuSwitchToDialog(struct menudialogdef *def)
{
	g_Calls.push_back("switch " + std::string(menupoolTypeName(menupoolTypeForDialogdef(def))));
	return g_RefuseSwitch ? 0 : 1;
}
extern menudialogdef g_SoloMissionInventoryMenuDialog;
extern menudialogdef g_SoloMissionOptionsMenuDialog;
extern menudialogdef g_MpArenaMenuDialog;
extern menudialogdef g_MpHandicapsMenuDialog;
}

namespace {

class MenuGraph : public intest::InputTest {
protected:
	void SetUp() override
	{
		InputTest::SetUp();
		inputCtxInit();
		g_Calls.clear();
		g_RefuseSwitch = false;
	}
};

s32 s_ok(void *)
{
	return 0;
}

s32 s_five(void *)
{
	return 5;
}

// Only reads the table, so it runs without the fixture.
TEST(MenuGraphTable, FortyFiveNodesOf142EdgesWithValidTargetsAndUniqueIds)
{
	ASSERT_EQ(45, menuGraphNodeCount());
	s32 edges = 0;
	std::set<s32> types;
	for (s32 i = 0; i < menuGraphNodeCount(); i++) {
		const MenuGraphNode *n = menuGraphNodeAt(i);
		ASSERT_NE(n, nullptr);
		// insert reports false in second for a type already seen, so two nodes of one type fail
		// here.
		EXPECT_TRUE(types.insert(n->type).second) << n->name;
		EXPECT_STREQ(menupoolTypeName(n->type), n->name);
		EXPECT_EQ(n, menuGraphNode(n->type));
		std::set<std::string> ids;
		for (s32 e = 0; e < n->edge_count; e++) {
			const MenuGraphEdge &edge = n->edges[e];
			EXPECT_TRUE(ids.insert(edge.id).second) << n->name << "." << edge.id;
			EXPECT_TRUE(edge.trigger == ACTION_USE || edge.trigger == ACTION_CANCEL_USE) << edge.id;
			EXPECT_NE(MENU_GRAPH_DEST_STAGE_CHANGE, edge.kind) << edge.id;
			// Which payload field is read depends on the edge's kind. A push target may be 0,
			// while a sibling target starts at 1.
			if (edge.kind == MENU_GRAPH_DEST_PUSH_MENU) {
				EXPECT_GE(edge.payload.push_target, 0) << edge.id;
				EXPECT_LT(edge.payload.push_target, (s32)MENU_TYPE_COUNT) << edge.id;
			}
			if (edge.kind == MENU_GRAPH_DEST_SWITCH_SIBLING) {
				EXPECT_GE(edge.payload.sibling_target, 1) << edge.id;
				EXPECT_LT(edge.payload.sibling_target, (s32)MENU_TYPE_COUNT) << edge.id;
			}
			// Compares addresses: the lookup must return the table's own entry. That works only
			// because edge is a reference; a copy would have another address.
			EXPECT_EQ(&edge, menuGraphEdge(n->type, edge.id));
		}
		edges += n->edge_count;
	}
	EXPECT_EQ(142, edges);
	// Every options screen opens the extended options' console dialogs.
	for (s32 options : { MENU_TYPE_MAIN_SETTINGS_VIEW, MENU_TYPE_CI_OPTIONS, MENU_TYPE_SOLO_OPTIONS }) {
		const MenuGraphEdge *e = menuGraphEdge(options, "extended_options");
		ASSERT_NE(nullptr, e) << options;
		EXPECT_EQ(MENU_GRAPH_DEST_PUSH_MENU, e->kind) << options;
	}
	for (s32 none : { MENU_TYPE_MAIN_ONLINE_VIEW, MENU_TYPE_CONTROL_DIAGRAM, MENU_TYPE_NETWORK_JOINING,
			 MENU_TYPE_MODDING_HUB, MENU_TYPE_THEME_EDITOR, MENU_TYPE_STATS_PANEL, MENU_TYPE_DEBUG_OVERLAY }) {
		EXPECT_EQ(nullptr, menuGraphNode(none)) << none;
	}
	EXPECT_STREQ("local_op", menuGraphDestKindName(MENU_GRAPH_DEST_LOCAL_OP));
	// A kind past the named ones or below zero gets a name too, so a log line can print it.
	EXPECT_STREQ("unknown", menuGraphDestKindName(10));
	EXPECT_STREQ("unknown", menuGraphDestKindName(-1));
	EXPECT_EQ(nullptr, menuGraphEdge(MENU_TYPE_MAIN_MENU, nullptr));
}

// The codes tell the refusals apart: -1 for an edge not found or a null argument, -2 for an edge
// whose kind does not fit the operation, -3 for a dialog of another type than the edge's target,
// -4 for a switch the engine turned down.
TEST_F(MenuGraph, RefusalsChangeNothing)
{
	// Taken before the array below, whose initialisers already fire the operations; logCount then
	// counts only what this test logged.
	const u32 since = sysLogEntryGetSequence();
	// Each got is filled by firing while the array is built, top to bottom. The loop afterwards
	// only compares.
	struct Case {
		const char *what;
		s32 rc;
		s32 got;
	} cases[] = {
		{ "missing edge", -1, menuGraphFirePop(MENU_TYPE_MAIN_MENU, "nope") },
		{ "type without node", -1, menuGraphFirePop(MENU_TYPE_CONTROL_DIAGRAM, "back") },
		{ "null id", -1, menuGraphFirePop(MENU_TYPE_MAIN_MENU, nullptr) },
		{ "null dialog", -1, menuGraphFirePushDialog(MENU_TYPE_MAIN_MENU, "cheats", nullptr) },
		{ "null operation", -1, menuGraphFireSceneOp(MENU_TYPE_SOLO_MISSION, "start", nullptr, nullptr) },
		{ "pop edge through push op", -2, menuGraphFirePushOp(MENU_TYPE_MAIN_SETTINGS_VIEW, "back", s_ok, nullptr) },
		{ "push edge through pop", -2, menuGraphFirePop(MENU_TYPE_MAIN_MENU, "settings") },
		{ "wrong sibling type", -3,
			menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &g_SoloMissionOptionsMenuDialog) },
		{ "wrong push type", -3, menuGraphFirePushDialog(MENU_TYPE_MP_ADVANCED, "handicaps", &g_MpArenaMenuDialog) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.rc, c.got) << c.what;
	}
	EXPECT_TRUE(g_Calls.empty());
	// Five matches the -1 cases: a null dialog or null operation is logged as a missing edge, just
	// like an unknown id.
	EXPECT_EQ(5, logCount("dest=missing ok=0", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=main_settings_view edge=back dest=pop_to_parent ok=0", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission_pause edge=inventory target=solo_inventory actual=solo_options ok=0", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=main_menu edge=(null) dest=missing ok=0", since));

	// The dialog now has the right type, so the request gets as far as the engine and its refusal
	// gives -4. This must follow the check that g_Calls is empty, as the switch wrapper records
	// the attempt.
	g_RefuseSwitch = true;
	EXPECT_EQ(-4, menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &g_SoloMissionInventoryMenuDialog));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission_pause edge=inventory target=solo_inventory dest=switch_sibling ok=0", since));
}

TEST_F(MenuGraph, PushReplaceSwitchAndPopSteps)
{
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(0, menuGraphFirePushDialog(MENU_TYPE_MP_ADVANCED, "handicaps", &g_MpHandicapsMenuDialog));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=mp_advanced edge=handicaps trigger=24 dest=push_menu target=mp_settings ok=1", since));
	// Replacing is a pop followed by a push, seen as "pop", "push mp_setup" in g_Calls, but it is
	// logged as one step with replace=1.
	EXPECT_EQ(0, menuGraphFireReplaceDialog(MENU_TYPE_MP_SETUP, "more_options", &g_MpArenaMenuDialog));
	EXPECT_EQ(1, logCount("edge=more_options trigger=24 dest=push_menu target=mp_setup replace=1 ok=1", since));
	EXPECT_EQ(0, menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &g_SoloMissionInventoryMenuDialog));
	EXPECT_EQ(0, menuGraphFirePop(MENU_TYPE_MAIN_SETTINGS_VIEW, "back"));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=main_settings_view edge=back trigger=25 dest=pop_to_parent ok=1", since));

	// The wrapped calls leave the pool alone, so two slots are taken by hand to give "close"
	// something to release. Neither belongs to the main menu, which shows that slots of other
	// types go too.
	menupoolAcquire(MENU_TYPE_ROOM, nullptr, nullptr);
	menupoolAcquire(MENU_TYPE_MP_SETUP, nullptr, nullptr);
	EXPECT_EQ(0, menuGraphFirePop(MENU_TYPE_MAIN_MENU, "close"));
	EXPECT_EQ(0, menupoolCountActive()) << "pop to root releases every slot";
	// The two pops differ: "back" goes to the parent and records "pop", while "close" goes to the
	// root and records "close all" with no "pop" before it.
	EXPECT_EQ((std::vector<std::string>{ "push mp_settings", "pop", "push mp_setup", "switch solo_inventory", "pop",
				  "close all" }),
		g_Calls);
}

TEST_F(MenuGraph, OperationsLogTheirResultAndAFailedPopOpPopsNothing)
{
	const u32 since = sysLogEntryGetSequence();
	// The operation runs before the pop and its nonzero result cancels it: 5 comes back unchanged
	// and is logged with ok=0.
	EXPECT_EQ(5, menuGraphFirePopOp(MENU_TYPE_MAIN_SETTINGS_VIEW, "back", s_five, nullptr));
	EXPECT_TRUE(g_Calls.empty()) << "nothing popped";
	EXPECT_EQ(1, logCount("MENU.GRAPH.RESULT source=main_settings_view edge=back rc=5 ok=0", since));
	EXPECT_EQ(0, menuGraphFirePopOp(MENU_TYPE_MAIN_SETTINGS_VIEW, "back", s_ok, nullptr));
	// A single entry after two attempts on the same edge: the failed one added nothing and the
	// successful one popped once.
	EXPECT_EQ(std::vector<std::string>{ "pop" }, g_Calls);

	// As above, the operations fire while the array is built. Their FIRE lines name the
	// destination without an outcome; that follows in a separate RESULT line. The logged op can
	// differ from the edge id, as "load" gives op=load_agent.
	struct Case {
		s32 rc;
		const char *line;
	} cases[] = {
		{ menuGraphFireSceneOp(MENU_TYPE_SOLO_MISSION, "start", s_ok, nullptr),
			"MENU.GRAPH.FIRE source=solo_mission edge=start trigger=24 dest=scene_event event=3" },
		{ menuGraphFireNetworkOp(MENU_TYPE_ROOM, "leave_room", s_five, nullptr),
			"MENU.GRAPH.FIRE source=room edge=leave_room trigger=25 dest=network_op op=leave_room" },
		{ menuGraphFireLocalOp(MENU_TYPE_AGENT_SELECT, "load", s_ok, nullptr),
			"MENU.GRAPH.FIRE source=agent_select edge=load trigger=24 dest=local_op op=load_agent" },
		{ menuGraphFireProcessOp(MENU_TYPE_MAIN_MENU, "quit", s_ok, nullptr),
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" },
		{ menuGraphFirePushOp(MENU_TYPE_MAIN_MENU, "social", s_ok, nullptr),
			"MENU.GRAPH.FIRE source=main_menu edge=social trigger=24 dest=push_menu target=social_shell" },
	};
	EXPECT_EQ(0, cases[0].rc);
	// An operation's own result passes through, so a positive code is the operation's failure,
	// while the graph's refusals are negative.
	EXPECT_EQ(5, cases[1].rc);
	for (const Case &c : cases) {
		EXPECT_EQ(1, logCount(c.line, since)) << c.line;
	}
	EXPECT_EQ(1, logCount("MENU.GRAPH.RESULT source=room edge=leave_room rc=5 ok=0", since));
	EXPECT_EQ(1, logCount("MENU.GRAPH.RESULT source=main_menu edge=quit rc=0 ok=1", since));
	// "load" is a local_op edge, so the network call refuses it by kind. s_ok would have returned
	// 0, so the -2 comes from the graph.
	EXPECT_EQ(-2, menuGraphFireNetworkOp(MENU_TYPE_AGENT_SELECT, "load", s_ok, nullptr));
}

} // namespace
