// The behaviour-graph builder: the seven seeds against the python golden
// (tests/fixtures/weapon_graph_seeds.py, written from the builder's tables)
// and the weapon graph compiler as the judge, regeneration through the
// loader, the model operations with their limits and messages, the text
// utilities, the naming rules and the editor results.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "assetcatalog.h"
#include "qvgui_weapongraph_builder.h"
#include "weapon_graph_runtime.h"

namespace {

using nlohmann::json;

// Binary mode keeps line ends as they are, since the golden files are compared byte for byte. A
// file that cannot be opened gives an empty string, which then fails the comparison.
std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// Runs the weapon graph compiler's check, which returns 0 for a good document. `err`, if given,
// receives the message in both cases, so a caller can print it with a failed expectation.
bool validates(const char *text, std::string *err = nullptr)
{
	char e[192] = "";
	const bool ok = weaponGraphValidateJson(ASSET_WEAPON, text, (u32)strlen(text), e, sizeof(e)) == 0;
	if (err) {
		*err = e;
	}
	return ok;
}

// The builder keeps one model, one text buffer and one status outside the fixture. `m` points into
// that shared state, so the tests see changes right after a call and can also set up states by
// writing to it.
struct WeaponGraphBuilder : ::testing::Test {
	QvWeaponGraphEditModel *m = weaponGraphBuilderModel();
	void SetUp() override
	{
		weaponEditSetDisplayName("");
		weaponEditSetCatalogId("");
		weaponGraphBuilderClear();
		weaponGraphBuilderText()[0] = '\0';
		// Cleared last, so that no message from the resets above is left for a test to find.
		weaponSetStatus(true, "");
	}
	// A copy of the buffer, so a text taken earlier survives the next regeneration and can be
	// compared with it.
	std::string text() const
	{
		return weaponGraphBuilderText();
	}
	// Module 3 yields nodes named fire_hitscan_01, fire_hitscan_02 and so on. A failed assertion
	// in here leaves this helper, not the test that called it.
	void addNodes(s32 n, s32 module = 3)
	{
		for (s32 i = 0; i < n; i++) {
			ASSERT_TRUE(weaponGraphBuilderAddModule(module, false)) << i;
		}
	}
};

struct Seed {
	// Name of the golden file without its ending: "thrown" is read from seed_golden/thrown.json.
	const char *file;
	void (*run)(void);
};

const Seed kSeeds[] = {
	{"single_shot", weaponGraphBuilderSeedSingleShot},
	{"dual_fire_modes", weaponGraphBuilderSeedDualFireModes},
	{"projectile", weaponGraphBuilderSeedProjectile},
	{"mine_link", weaponGraphBuilderSeedMineLink},
	{"automatic", weaponGraphBuilderSeedAutomatic},
	{"thrown", weaponGraphBuilderSeedThrown},
	{"laptop_control", weaponGraphBuilderSeedLaptopControl},
};

TEST_F(WeaponGraphBuilder, SeedsMatchThePythonGoldenValidateAndSurviveALoad)
{
	const std::string dir = "seed_golden";
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/weapon_graph_seeds.py " + dir;
	// The script writes the golden files afresh, into a folder below the working directory. If it
	// fails there is nothing to compare with, so the test stops here.
	ASSERT_EQ(0, system(cmd.c_str()));
	for (const Seed &s : kSeeds) {
		SCOPED_TRACE(s.file);
		// There is no clearing between the seeds, so each one has to replace the model the
		// previous one left.
		s.run();
		EXPECT_TRUE(weaponStatusOk());
		EXPECT_STREQ("Graph builder updated behavior.graph.json", weaponStatusText());
		const std::string t1 = text();
		EXPECT_EQ(readFile(dir + "/" + s.file + ".json"), t1);
		std::string err;
		EXPECT_TRUE(validates(t1.c_str(), &err)) << err;

		// The loaded model regenerates the same document; params come back in the editor's
		// written form (8.0 as 8), after which the text is a fixed point.
		ASSERT_TRUE(weaponGraphBuilderLoadEditModelFromJson(true)) << weaponStatusText();
		const std::string t2 = text();
		// Compared as parsed JSON, where 8.0 and 8 are equal numbers although their texts differ.
		// The second load below is then held to the exact text.
		EXPECT_EQ(json::parse(t1), json::parse(t2));
		EXPECT_TRUE(validates(t2.c_str()));
		ASSERT_TRUE(weaponGraphBuilderLoadEditModelFromJson(true));
		EXPECT_EQ(t2, text());
		// Deterministic: a second run gives the same text.
		s.run();
		EXPECT_EQ(t1, text());
	}
}

TEST_F(WeaponGraphBuilder, SeedModelsEditorIdsAndExports)
{
	weaponGraphBuilderSeedLaptopControl();
	ASSERT_EQ(5, m->node_count);
	ASSERT_EQ(3, m->edge_count);
	// Nodes and edges draw their editor ids from one counter. The order of creation shows in the
	// numbers: nodes 1 and 2, edge 3, nodes 4 and 5, edge 6, node 7, edge 8.
	const s32 nodeIds[] = {1, 2, 4, 5, 7};
	const s32 edgeIds[] = {3, 6, 8};
	// A grid of three columns, 230 apart, and rows 120 apart, starting at 48, 48. Node 4 is in
	// column 1 of row 1: 48 + 230 = 278 and 48 + 120 = 168.
	const f32 pos[][2] = {{48, 48}, {278, 48}, {508, 48}, {48, 168}, {278, 168}};
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(nodeIds[i], m->nodes[i].editor_id) << i;
		EXPECT_FLOAT_EQ(pos[i][0], m->nodes[i].pos_x) << i;
		EXPECT_FLOAT_EQ(pos[i][1], m->nodes[i].pos_y) << i;
	}
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(edgeIds[i], m->edges[i].editor_id) << i;
	}
	// Edges and exports refer to nodes by their index in the model, not by editor id: index 4 is
	// the node whose editor id is 7.
	EXPECT_EQ(4, m->edges[2].from);
	EXPECT_EQ(1, m->edges[2].to);
	EXPECT_EQ(1, m->primary_export);
	EXPECT_EQ(3, m->secondary_export);

	weaponGraphBuilderSeedThrown();
	// The released-trigger event took the empty primary export when it was added.
	EXPECT_EQ(0, m->primary_export);
	EXPECT_EQ(1, m->secondary_export);
	// In the written document an export names its node by id, so indexes do not leave the model.
	EXPECT_NE(std::string::npos, text().find("{ \"name\": \"primary\", \"node\": \"event_trigger_released_01\" }"));

	weaponGraphBuilderSeedSingleShot();
	EXPECT_EQ(2, m->node_count);
	EXPECT_EQ(1, m->edge_count);
	EXPECT_EQ(1, m->primary_export);
	EXPECT_EQ(-1, m->secondary_export);
	const bool want[9] = {true, true, true, true, false, false, false, false, false};
	for (s32 i = 0; i < 9; i++) {
		EXPECT_EQ(want[i], m->context_enabled[i]) << i;
	}
}

TEST_F(WeaponGraphBuilder, NodeAndEdgeLimits)
{
	// Fills the model to its limit. The status is cleared afterwards so that the message checked
	// below must come from the refused call.
	addNodes(48);
	weaponSetStatus(true, "");
	EXPECT_FALSE(weaponGraphBuilderAddModule(3, false));
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("Graph builder node limit reached", weaponStatusText());
	EXPECT_EQ(48, m->node_count);
	weaponSetStatus(true, "");
	weaponGraphBuilderDuplicateNode(0);
	EXPECT_STREQ("Graph builder node limit reached", weaponStatusText());
	EXPECT_EQ(48, m->node_count);
	EXPECT_FALSE(weaponGraphBuilderAddModule(17, false));
	EXPECT_FALSE(weaponGraphBuilderAddModule(-1, false));

	for (s32 e = 0; e < 96; e++) {
		// Gives 96 different edges without a loop to the same node. The first 48 lead to the next
		// node, the others two ahead: e = 50 goes from 2 to (2 + 1 + 1) % 48 = 4, and e = 47 wraps
		// from 47 to 0.
		ASSERT_TRUE(weaponGraphBuilderAddEdge(e % 48, (e % 48 + 1 + e / 48) % 48, false)) << e;
	}
	// No edge from 0 to 5 was made above and both nodes exist, so the limit is the one reason left
	// to refuse it.
	EXPECT_FALSE(weaponGraphBuilderAddEdge(0, 5, false));
	EXPECT_STREQ("Graph builder edge limit reached", weaponStatusText());
	EXPECT_EQ(96, m->edge_count);
	// The earlier checks come first.
	EXPECT_FALSE(weaponGraphBuilderAddEdge(0, 1, false));
	EXPECT_STREQ("That graph edge already exists", weaponStatusText());
	EXPECT_FALSE(weaponGraphBuilderAddEdge(3, 3, false));
	EXPECT_STREQ("Graph edges cannot point to the same node", weaponStatusText());
	EXPECT_FALSE(weaponGraphBuilderAddEdge(0, 48, false));
	EXPECT_STREQ("Choose valid graph nodes before adding an edge", weaponStatusText());
	EXPECT_FALSE(weaponGraphBuilderAddEdge(-1, 2, false));
	EXPECT_STREQ("Choose valid graph nodes before adding an edge", weaponStatusText());
}

TEST_F(WeaponGraphBuilder, RegeneratingWithoutNodesLeavesTheText)
{
	strcpy(weaponGraphBuilderText(), "user text");
	EXPECT_FALSE(weaponGraphBuilderSyncJson());
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("Add at least one graph module before generating", weaponStatusText());
	EXPECT_EQ("user text", text());
}

TEST_F(WeaponGraphBuilder, NodeIdsSkipTakenNumbers)
{
	addNodes(2, 0);
	// The number tried first is the node count plus one. With two nodes that is 03, which is taken
	// here, so the next node gets 04. The free 01 is not used.
	strcpy(m->nodes[0].id, "fire_hitscan_02");
	strcpy(m->nodes[1].id, "fire_hitscan_03");
	addNodes(1, 3);
	EXPECT_STREQ("fire_hitscan_04", m->nodes[2].id);
	strcpy(m->nodes[2].id, "x");
	weaponGraphBuilderDuplicateNode(0);
	// The copy's id is built from the whole id of its source, number included, and gets its own
	// number behind it.
	EXPECT_STREQ("fire_hitscan_02_04", m->nodes[3].id);

	struct Row {
		const char *kind;
		const char *want;
	};
	// Letters become lower case, a run of other characters becomes one underscore, and underscores
	// at the ends are dropped. If nothing is left, or the kind is null, the base is "node". Four
	// nodes exist by now, hence 05.
	const Row rows[] = {
		{"Fire.HitScan", "fire_hitscan_05"},
		{"..a..b..", "a_b_05"},
		{"", "node_05"},
		{nullptr, "node_05"},
		{"!!!", "node_05"},
		{"abc___", "abc_05"},
	};
	for (const Row &r : rows) {
		char id[64];
		weaponGraphBuilderMakeNodeId(r.kind, id, sizeof(id));
		EXPECT_STREQ(r.want, id) << (r.kind ? r.kind : "(null)");
	}
	// A base of 63 characters keeps the number inside the id's 63.
	char id[64];
	weaponGraphBuilderMakeNodeId(std::string(80, 'q').c_str(), id, sizeof(id));
	EXPECT_EQ(63u, strlen(id));
}

TEST_F(WeaponGraphBuilder, RemovingANodeFixesEdgesAndExports)
{
	addNodes(3);
	ASSERT_TRUE(weaponGraphBuilderAddEdge(0, 1, false));
	ASSERT_TRUE(weaponGraphBuilderAddEdge(1, 2, false));
	ASSERT_TRUE(weaponGraphBuilderAddEdge(0, 2, false));
	// Set up so that one export points behind the removed node and the other at it. The first must
	// move from 2 to 1, the second must become -1.
	m->primary_export = 2;
	m->secondary_export = 1;
	m->edge_from = 2;
	m->edge_to = 1;
	m->selected_node = 0;
	m->selected_edge = 1;
	m->canvas_layout_seeded = true;
	const s32 thirdEditorId = m->nodes[2].editor_id;
	weaponGraphBuilderRemoveNode(1);
	ASSERT_EQ(2, m->node_count);
	// The last node moved down one place and kept its editor id, so the id still finds it after
	// indexes have shifted.
	EXPECT_EQ(thirdEditorId, m->nodes[1].editor_id);
	ASSERT_EQ(1, m->edge_count);
	// Two of the three edges touched node 1 and went with it. The remaining one, from 0 to 2, now
	// reads 0 to 1.
	EXPECT_EQ(0, m->edges[0].from);
	EXPECT_EQ(1, m->edges[0].to);
	EXPECT_EQ(1, m->primary_export);
	EXPECT_EQ(-1, m->secondary_export);
	// The picks for a new edge do not shift as the exports do: from 2 and 1 they end at 0 and 1.
	EXPECT_EQ(0, m->edge_from);
	EXPECT_EQ(1, m->edge_to);
	// The selection is dropped although node 0 itself is still there.
	EXPECT_EQ(-1, m->selected_node);
	EXPECT_EQ(-1, m->selected_edge);
	EXPECT_FALSE(m->canvas_layout_seeded);
	// The document keeps the ids: the surviving node is still fire_hitscan_03 and is not
	// renumbered to its new place.
	EXPECT_NE(std::string::npos, text().find("\"from\": \"fire_hitscan_01\", \"to\": \"fire_hitscan_03\""));
	weaponGraphBuilderRemoveNode(5);
	EXPECT_EQ(2, m->node_count);

	weaponGraphBuilderRemoveEdge(0);
	EXPECT_EQ(0, m->edge_count);
	weaponGraphBuilderRemoveEdge(0);
	EXPECT_EQ(0, m->edge_count);
}

TEST_F(WeaponGraphBuilder, DuplicatePositionsAndBreakPin)
{
	addNodes(2);
	m->nodes[0].pos_x = 100;
	m->nodes[0].pos_y = 50;
	// Marks the position as unset, for the second duplicate below.
	m->nodes[1].pos_valid = false;
	m->primary_export = 0;
	ASSERT_TRUE(weaponGraphBuilderAddEdge(0, 1, false));
	weaponGraphBuilderDuplicateNode(0);
	ASSERT_EQ(3, m->node_count);
	// A copy lies 36 to the right of and below its source: 100 + 36 = 136 and 50 + 36 = 86. It
	// becomes the selected node, and the source's edges are not copied.
	EXPECT_FLOAT_EQ(136, m->nodes[2].pos_x);
	EXPECT_FLOAT_EQ(86, m->nodes[2].pos_y);
	EXPECT_TRUE(m->nodes[2].pos_valid);
	EXPECT_EQ(2, m->selected_node);
	EXPECT_EQ(1, m->edge_count);
	EXPECT_STREQ(m->nodes[0].params, m->nodes[2].params);
	weaponGraphBuilderDuplicateNode(1);
	// A source without a valid position gives the copy a fixed place instead of an offset from
	// stale numbers.
	EXPECT_FLOAT_EQ(80, m->nodes[3].pos_x);
	EXPECT_FLOAT_EQ(80, m->nodes[3].pos_y);

	weaponSetStatus(true, "");
	const std::string before = text();
	// Node 1 has one link, and it comes in. Breaking the outgoing side finds nothing, which is
	// reported as a failure and leaves text and edges untouched.
	weaponGraphBuilderBreakPin(1, QV_WEAPON_GRAPH_PIN_EXEC_OUT);
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("No graph links were attached to that pin", weaponStatusText());
	EXPECT_EQ(before, text());
	EXPECT_EQ(1, m->edge_count);
	weaponGraphBuilderBreakPin(1, QV_WEAPON_GRAPH_PIN_EXEC_IN);
	EXPECT_EQ(0, m->edge_count);
	EXPECT_TRUE(weaponStatusOk());
	ASSERT_TRUE(weaponGraphBuilderAddEdge(0, 1, false));
	ASSERT_TRUE(weaponGraphBuilderAddEdge(2, 0, false));
	// With this pin number the links on both sides go: the one from node 0 to 1 and the one from 2
	// to 0.
	weaponGraphBuilderBreakPin(0, 7);
	EXPECT_EQ(0, m->edge_count);
}

TEST_F(WeaponGraphBuilder, OutputTooLargeCutsTheText)
{
	addNodes(30);
	weaponGraphBuilderSyncJson();
	for (s32 i = 0; i < 30; i++) {
		// Each params text is 10 + 480 + 3 = 493 characters, so 30 nodes bring 14790 characters of
		// params alone, more than the text buffer takes.
		std::string p = "{ \"pad\": \"" + std::string(480, 'p') + "\" }";
		strcpy(m->nodes[i].params, p.c_str());
	}
	EXPECT_FALSE(weaponGraphBuilderSyncJson());
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("Graph builder output is too large", weaponStatusText());
	// Unlike the refusal for an empty model, this failure has already overwritten the text: the
	// buffer is full up to its terminator and the document breaks off.
	EXPECT_EQ((size_t)WEAPON_EDIT_GRAPH_SIZE - 1, text().size());
}

TEST_F(WeaponGraphBuilder, InvalidParamsFailValidationAndKeepTheText)
{
	addNodes(1);
	// Params are put into the document as they stand. The validation runs on the finished text, so
	// the bad piece is in the buffer even though the call fails.
	strcpy(m->nodes[0].params, "{ broken");
	EXPECT_FALSE(weaponGraphBuilderSyncJson());
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_EQ(0, strncmp(weaponStatusText(), "Graph builder validation failed: ", 33)) << weaponStatusText();
	EXPECT_NE(std::string::npos, text().find("{ broken"));
}

TEST_F(WeaponGraphBuilder, TextUtilities)
{
	char buf[64] = "{ \"mode\": \"primary\", \"x\": \"mode\" }";
	// The name must match as a key. The second "mode" is the value of another field and stays.
	weaponReplaceJsonStringField(buf, sizeof(buf), "mode", "shared");
	EXPECT_STREQ("{ \"mode\": \"shared\", \"x\": \"mode\" }", buf);
	weaponReplaceJsonStringField(buf, sizeof(buf), "absent", "v");
	EXPECT_STREQ("{ \"mode\": \"shared\", \"x\": \"mode\" }", buf);
	char tight[24] = "{ \"mode\": \"a\" }";
	// The result would need 26 characters and a terminator, and the buffer has 24 bytes. A value
	// that does not fit changes nothing instead of being cut.
	weaponReplaceJsonStringField(tight, sizeof(tight), "mode", "longer_value");
	EXPECT_STREQ("{ \"mode\": \"a\" }", tight);
	char noQuote[32] = "{ \"mode\": 5 }";
	// The field's value is not a string, so it is left alone.
	weaponReplaceJsonStringField(noQuote, sizeof(noQuote), "mode", "v");
	EXPECT_STREQ("{ \"mode\": 5 }", noQuote);

	char esc[16];
	// Quote, backslash and newline are escaped; carriage return and tab are dropped, which joins
	// d, e and f.
	weaponJsonEscape("a\"b\\c\nd\re\tf", esc, sizeof(esc));
	EXPECT_STREQ("a\\\"b\\\\c\\ndef", esc);
	char cut[5];
	// Five bytes hold a, b, the two characters of the escaped quote and the terminator; the rest
	// is left out.
	weaponJsonEscape("ab\"cd", cut, sizeof(cut));
	EXPECT_STREQ("ab\\\"", cut);
	// After abc one byte is free, but the escaped quote needs two. The output ends before it, so
	// it cannot finish with half an escape.
	weaponJsonEscape("abc\"", cut, sizeof(cut));
	EXPECT_STREQ("abc", cut);

	char out[8];
	size_t pos = 0;
	EXPECT_TRUE(weaponAppendf(out, sizeof(out), &pos, "%s", "abc"));
	// Three characters are in, and eight bytes leave room for four more and the terminator. The
	// text is cut to fit and the call says so; once full, a further append fails and changes
	// nothing.
	EXPECT_FALSE(weaponAppendf(out, sizeof(out), &pos, "%s", "defgh"));
	EXPECT_STREQ("abcdefg", out);
	EXPECT_FALSE(weaponAppendf(out, sizeof(out), &pos, "%s", "x"));
	EXPECT_STREQ("abcdefg", out);

	char empty[512];
	// Without an asset id the empty document uses "user:weapon".
	weaponDefaultGraph(nullptr, empty, sizeof(empty));
	EXPECT_STREQ("{\n  \"schema\": \"qv.weapon_graph.v1\",\n  \"asset_id\": \"user:weapon\",\n"
				 "  \"graph_id\": \"custom_modular\",\n  \"shared_context\": [],\n  \"subgraphs\": [],\n"
				 "  \"nodes\": [],\n  \"edges\": [],\n  \"exports\": []\n}\n",
		empty);
	weaponDefaultGraph("mod:weapon_x", empty, sizeof(empty));
	EXPECT_NE(nullptr, strstr(empty, "\"asset_id\": \"mod:weapon_x\","));
}

TEST_F(WeaponGraphBuilder, NamingRulesGiveTheAssetId)
{
	struct Row {
		const char *name;
		const char *id;
	};
	// Unlike in node ids, characters that are not allowed become one underscore each: the colon
	// and the space in "Weapon: Laser" give two. A hyphen inside stays; underscores and hyphens at
	// the ends go. "weapon_" is put in front unless the name already begins with it. If nothing is
	// left, the result is false and the id is empty.
	const Row rows[] = {
		{"Raduvu 2 Custom", "mod:weapon_raduvu_2_custom"},
		{"Weapon: Laser", "mod:weapon__laser"},
		{"__x__", "mod:weapon_x"},
		{"weapon_gun", "mod:weapon_gun"},
		{"--a-b--", "mod:weapon_a-b"},
		{"!!!", ""},
		{"", ""},
	};
	for (const Row &r : rows) {
		char id[64];
		EXPECT_EQ(r.id[0] != 0, weaponCatalogIdForDisplayName(r.name, id, sizeof(id))) << r.name;
		EXPECT_STREQ(r.id, id) << r.name;
	}
	// The slug is cut to 63 characters after "weapon_" is put in front.
	char id[80];
	EXPECT_TRUE(weaponCatalogIdForDisplayName(std::string(120, 'z').c_str(), id, sizeof(id)));
	EXPECT_EQ(4u + 63u, strlen(id));

	weaponEditSetDisplayName("Weapon: Laser");
	weaponGraphBuilderSeedSingleShot();
	EXPECT_NE(std::string::npos, text().find("\"asset_id\": \"mod:weapon__laser\","));
	// No id can be made from this name and the catalog id is empty, so the document falls back to
	// "mod:weapon_custom".
	weaponEditSetDisplayName("!!!");
	weaponGraphBuilderSyncJson();
	EXPECT_NE(std::string::npos, text().find("\"asset_id\": \"mod:weapon_custom\","));
}

TEST_F(WeaponGraphBuilder, LoadFailureResetsTheModelAndReports)
{
	weaponGraphBuilderSeedSingleShot();
	// Broken by hand after a seed, so the test can see that the old nodes do not survive a failed
	// load. The text itself is kept, so what the user typed is not lost.
	strcpy(weaponGraphBuilderText(), "{ nope");
	EXPECT_FALSE(weaponGraphBuilderLoadEditModelFromJson(false));
	EXPECT_EQ(0, m->node_count);
	EXPECT_TRUE(m->context_enabled[0]);
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("Graph editor could not load JSON: graph JSON could not be parsed", weaponStatusText());
	EXPECT_EQ("{ nope", text());

	weaponGraphBuilderSeedSingleShot();
	// A load brings other nodes, so the flag for the canvas layout must come back cleared.
	m->canvas_layout_seeded = true;
	EXPECT_TRUE(weaponGraphBuilderLoadEditModelFromJson(false));
	EXPECT_STREQ("Loaded behavior graph into node editor", weaponStatusText());
	EXPECT_FALSE(m->canvas_layout_seeded);
}

TEST_F(WeaponGraphBuilder, EditorResultsApplyAndTheEditorsMessageWins)
{
	QvWeaponGraphEditorResult r = {};
	r.action = QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE;
	r.module_index = 0;
	r.b = -1;
	// A scope given by name decides the node's subgraph and is also written into the "mode" of its
	// params. The user's own pick, `scope_pick`, must be unchanged afterwards.
	strcpy(r.scope, "secondary");
	r.status_ok = true;
	strcpy(r.status, "Add node requested");
	m->scope_pick = 0;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&r));
	ASSERT_EQ(1, m->node_count);
	EXPECT_STREQ("secondary", m->nodes[0].subgraph);
	EXPECT_NE(nullptr, strstr(m->nodes[0].params, "\"mode\": \"secondary\""));
	EXPECT_EQ(0, m->scope_pick);
	// Adding the node regenerates the document, which sets a status of its own. The editor's text
	// is applied after that and is what remains.
	EXPECT_STREQ("Add node requested", weaponStatusText());

	// An unknown scope name falls back to primary.
	strcpy(r.scope, "bogus");
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&r));
	EXPECT_STREQ("primary", m->nodes[1].subgraph);
	// With an empty name the scope comes from `b`, where 2 stands for shared.
	r.scope[0] = '\0';
	r.b = 2;
	r.module_index = 13;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&r));
	EXPECT_STREQ("shared", m->nodes[2].subgraph);

	QvWeaponGraphEditorResult e = {};
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE;
	e.a = 0;
	e.b = 1;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(1, m->edge_count);
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_SET_SECONDARY;
	e.a = 0;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(0, m->secondary_export);
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY;
	// There are three nodes, so 9 is out of range. The request counts as handled, but the export
	// and the text stay as they were.
	e.a = 9;
	const std::string before = text();
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(0, m->primary_export);
	EXPECT_EQ(before, text());

	e = {};
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE;
	// Adds a fourth node at index 3. It is the one removed again at the end, after the link into
	// node 1 has been broken.
	e.a = 2;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(4, m->node_count);
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN;
	e.a = 1;
	e.b = QV_WEAPON_GRAPH_PIN_EXEC_IN;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(0, m->edge_count);
	e.action = QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE;
	e.a = 3;
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(3, m->node_count);

	// A local edit regenerates; its result is the outcome and a failure keeps the builder's message.
	e = {};
	e.action = 99;
	e.model_changed = true;
	strcpy(e.status, "Node parameter updated");
	e.status_ok = true;
	// Written straight into the model, as an edit in the node editor would do; the document does
	// not know of it until the result is applied.
	strcpy(m->nodes[0].params, "{ broken");
	EXPECT_FALSE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_EQ(0, strncmp(weaponStatusText(), "Graph builder validation failed: ", 33));
	// Empty but well-formed params pass, so this time the editor's message is the one that stays.
	strcpy(m->nodes[0].params, "{}");
	EXPECT_TRUE(weaponGraphBuilderApplyEditorResult(&e));
	EXPECT_STREQ("Node parameter updated", weaponStatusText());
}

// Needs no fixture, because it reads tables and does not touch the model.
TEST(WeaponGraphBuilderTables, CountsContextsAndAdapter)
{
	EXPECT_EQ(3, weaponGraphBuilderScopeCount);
	EXPECT_EQ(17, weaponGraphBuilderModuleCount);
	EXPECT_EQ(9, weaponGraphBuilderContextCount);
	// An index outside the three scopes gives "primary", and a null or unknown name gives index 0,
	// so both directions fall back to the same scope.
	EXPECT_STREQ("primary", weaponGraphScopeName(5));
	EXPECT_STREQ("shared", weaponGraphScopeName(2));
	EXPECT_EQ(0, weaponGraphScopeIndex(nullptr));
	EXPECT_EQ(0, weaponGraphScopeIndex("other"));
	EXPECT_EQ(1, weaponGraphScopeIndex("secondary"));
	const QvGameplayGraphEditorAdapter *a = weaponGraphEditorAdapter();
	EXPECT_STREQ("weapon", a->graph_kind);
	EXPECT_STREQ(".qvweapon", a->asset_extension);
	EXPECT_STREQ("weapon.ini", a->descriptor_file);
	EXPECT_STREQ("behavior/primary.graph.json", a->primary_graph_file);
	EXPECT_STREQ("behavior/secondary.graph.json", a->secondary_graph_file);
	EXPECT_TRUE(a->supports_shared_context);
	EXPECT_TRUE(a->supports_saved_layout);
	// Every module's default params is one JSON object whose first "mode" a node's scope rewrites.
	for (s32 i = 0; i < weaponGraphBuilderModuleCount; i++) {
		const QvWeaponGraphModuleDef &mod = weaponGraphModules()[i];
		// The parse throws on malformed text, so a broken table entry fails the test here.
		const json p = json::parse(mod.default_params);
		EXPECT_TRUE(p.is_object()) << mod.kind;
		EXPECT_TRUE(p.contains("mode")) << mod.kind;
		EXPECT_TRUE(p["context_refs"].is_array()) << mod.kind;
	}
	EXPECT_STREQ("hacked_by_player", weaponGraphContexts()[8].name);
	EXPECT_FALSE(weaponGraphContexts()[4].default_enabled);
}

} // namespace
