// The weapon-graph edit model: reset, the loader over graph JSON files the
// tests write (node and edge limits, repeated ids, partial layouts, params
// that are no objects or too long, seeded lanes, refusals), the editor's
// JSON writer and the parameter rewrites.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "qvgui_weapongraph_editor.h"

namespace {

using nlohmann::json;

// The second field is the name that shared_context entries are matched against. The closing flag
// is the default that a reset copies, so context_enabled starts as on, off, on. Tests address the
// flags by position, so reordering the table changes what they check.
const QvWeaponGraphContextDef kContexts[] = {
	{"A", "alpha", "s", "src", "t", "l", true},
	{"B", "beta", "s", "src", "t", "l", false},
	{"C", "gamma", "s", "src", "t", "l", true},
};

// The graph goes through a file on disk, as an imported graph does; the file is the test's own (tests of this
// program run in parallel processes in one folder).
std::string throughFile(const std::string &text, const char *name)
{
	// The prefix is the running test's name, as in ResetTakesContextDefaults_graph.json.
	// current_test_info() is null outside a running test, so this helper must be called from a
	// test body.
	const std::string path = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
	{
		// The inner block ends the output stream, which flushes and closes the file before it is
		// read back. Binary mode on both sides keeps the bytes unchanged.
		std::ofstream out(path, std::ios::binary);
		out << text;
	}
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

struct Loaded {
	bool ok;
	std::string err;
};

// The model is not reset here, and most callers pass an uninitialised one, so each field they
// check afterwards must have been set by the loader itself.
Loaded load(QvWeaponGraphEditModel *m, const json &doc, const char *file = "graph.json")
{
	const std::string text = throughFile(doc.dump(), file);
	// Starting from "junk" means that an empty message after a successful load shows that the
	// loader cleared the buffer.
	char err[192] = "junk";
	const bool ok = qvguiWeaponGraphModelLoadJson(m, text.c_str(), nullptr, 0, kContexts, 3, err, sizeof(err));
	return {ok, err};
}

json node(const std::string &id, const char *kind = "fire.hitscan", const char *subgraph = "primary")
{
	return json{{"id", id}, {"kind", kind}, {"subgraph", subgraph}, {"params", json::object()}};
}

TEST(WeaponGraphModel, ResetTakesContextDefaults)
{
	QvWeaponGraphEditModel m;
	// A non-zero fill makes any checked field that the reset skips show up; zeroed memory would
	// hide a missed count or flag.
	memset(&m, 0x5a, sizeof(m));
	qvguiWeaponGraphModelReset(&m, kContexts, 3);
	EXPECT_EQ(0, m.node_count);
	EXPECT_EQ(0, m.edge_count);
	EXPECT_EQ(-1, m.primary_export);
	EXPECT_EQ(-1, m.secondary_export);
	EXPECT_EQ(-1, m.selected_node);
	EXPECT_EQ(-1, m.selected_edge);
	EXPECT_EQ(1, m.next_editor_id);
	EXPECT_FALSE(m.canvas_layout_seeded);
	EXPECT_TRUE(m.context_enabled[0]);
	EXPECT_FALSE(m.context_enabled[1]);
	EXPECT_TRUE(m.context_enabled[2]);
	// Index 3 is past the three contexts passed in, so its flag must be cleared as well, not left
	// at the fill value.
	EXPECT_FALSE(m.context_enabled[3]);
	EXPECT_STREQ("", m.add_filter);
	// With no table the count of 3 must not be trusted: flag 0, on a moment ago, goes off. The
	// null model below only has to return without a crash.
	qvguiWeaponGraphModelReset(&m, nullptr, 3);
	EXPECT_FALSE(m.context_enabled[0]);
	qvguiWeaponGraphModelReset(nullptr, kContexts, 3);
}

TEST(WeaponGraphModel, FiftyNodesLoadTheFirst48AndDropTheirEdges)
{
	json nodes = json::array(), edges = json::array();
	for (s32 i = 0; i < 50; i++) {
		nodes.push_back(node("n" + std::to_string(i)));
	}
	edges.push_back({{"from", "n0"}, {"to", "n1"}});
	// n47 is the last node kept and n48 the first one dropped, so this edge goes although one end
	// exists. The next one tests the same with the missing node as its source.
	edges.push_back({{"from", "n47"}, {"to", "n48"}});
	edges.push_back({{"from", "n49"}, {"to", "n0"}});
	edges.push_back({{"from", "n2"}, {"to", "n47"}});
	// A number as an end, and below it an edge that is no object, are skipped without failing the
	// load.
	edges.push_back({{"from", 3}, {"to", "n1"}});
	edges.push_back("n0");
	QvWeaponGraphEditModel m;
	const Loaded r = load(&m, {{"nodes", nodes}, {"edges", edges}});
	ASSERT_TRUE(r.ok) << r.err;
	EXPECT_EQ("", r.err);
	EXPECT_EQ(48, m.node_count);
	ASSERT_EQ(2, m.edge_count);
	EXPECT_EQ(0, m.edges[0].from);
	EXPECT_EQ(1, m.edges[0].to);
	EXPECT_EQ(2, m.edges[1].from);
	EXPECT_EQ(47, m.edges[1].to);
	// Editor ids: nodes 1..48, then the edges.
	EXPECT_EQ(1, m.nodes[0].editor_id);
	EXPECT_EQ(48, m.nodes[47].editor_id);
	// Dropped edges use up no editor id: 48 nodes take 1 to 48, the two surviving edges 49 and 50,
	// and 51 is next.
	EXPECT_EQ(49, m.edges[0].editor_id);
	EXPECT_EQ(50, m.edges[1].editor_id);
	EXPECT_EQ(51, m.next_editor_id);
}

TEST(WeaponGraphModel, EdgeLimitIs96AndDuplicatesAndSelfLinksStay)
{
	json nodes = json::array(), edges = json::array();
	nodes.push_back(node("a"));
	nodes.push_back(node("b"));
	for (s32 i = 0; i < 100; i++) {
		// Odd i links a to itself and even i links b to a, so the 100 edges hold just two distinct
		// pairs. Reaching 96 shows that repeats are neither merged nor refused.
		edges.push_back({{"from", i % 2 ? "a" : "b"}, {"to", "a"}});
	}
	QvWeaponGraphEditModel m;
	ASSERT_TRUE(load(&m, {{"nodes", nodes}, {"edges", edges}}).ok);
	EXPECT_EQ(96, m.edge_count);
	EXPECT_EQ(0, m.edges[1].from);
	EXPECT_EQ(0, m.edges[1].to);
}

TEST(WeaponGraphModel, RepeatedIdsAttachToTheLaterNode)
{
	json nodes = json::array({node("x"), node("dup", "event.trigger_pressed"), node("dup", "fire.burst")});
	json doc = {{"nodes", nodes},
		{"edges", json::array({{{"from", "x"}, {"to", "dup"}}})},
		{"exports", json::array({{{"name", "primary"}, {"node", "dup"}}, {{"name", "secondary"}, {"node", "x"}},
			{{"name", "tertiary"}, {"node", "x"}}})},
		{"editor", {{"layout", {{"nodes", json::array({{{"id", "dup"}, {"x", 10.5}, {"y", 20}}})}}}}}};
	QvWeaponGraphEditModel m;
	ASSERT_TRUE(load(&m, doc).ok);
	ASSERT_EQ(1, m.edge_count);
	// Both index 1 and index 2 are called "dup"; edges and exports resolve the name to index 2.
	EXPECT_EQ(2, m.edges[0].to);
	EXPECT_EQ(2, m.primary_export);
	EXPECT_EQ(0, m.secondary_export);
	// Layout differs from edges here: one entry positions every node with its id, so both "dup"
	// nodes get 10.5, 20.
	for (s32 i : {1, 2}) {
		EXPECT_TRUE(m.nodes[i].pos_valid) << i;
		EXPECT_FLOAT_EQ(10.5f, m.nodes[i].pos_x) << i;
		EXPECT_FLOAT_EQ(20.0f, m.nodes[i].pos_y) << i;
	}
}

TEST(WeaponGraphModel, PartialLayoutAndSeededLanes)
{
	json nodes = json::array({
		node("p0", "event.trigger_pressed", "primary"),
		node("p1", "fire.hitscan", "primary"),
		node("p2", "fire.burst", "primary"),
		node("p3", "fire.beam_tick", "primary"),
		node("sh", "gate.target_lock", "shared"),
		node("se", "fire.burst", "secondary"),
		node("xo", "fire.burst", "primary"),
		json{{"id", "empty_scope"}, {"kind", "spawn.thrown_physical"}},
	});
	// One numeric coordinate is enough for a position: xo has x 7 and its y becomes 0. p0 has no
	// usable number and is seeded instead. The entry without an id and the bare 5 are skipped.
	json doc = {{"nodes", nodes},
		{"editor", {{"layout", {{"nodes", json::array({{{"id", "xo"}, {"x", 7}}, {{"id", "p0"}, {"y", "no"}},
			{{"x", 1}, {"y", 1}}, 5})}}}}}};
	QvWeaponGraphEditModel m;
	ASSERT_TRUE(load(&m, doc).ok);
	struct Want {
		f32 x, y;
	};
	// Lanes count their nodes: primary from y 176, shared 48, secondary 304; two nodes per lane row.
	const Want want[] = {{48, 176}, {300, 176}, {300, 304}, {300, 304}, {48, 48}, {300, 304}, {7, 0}, {300, 432}};
	// Rows are 128 apart, and the event and gate nodes are expected at x 48, the fire and spawn
	// nodes at 300. p2 and p3, places 2 and 3 of the primary lane, share its second row: 176 + 128
	// = 304.
	for (s32 i = 0; i < 8; i++) {
		EXPECT_TRUE(m.nodes[i].pos_valid) << i;
		EXPECT_FLOAT_EQ(want[i].x, m.nodes[i].pos_x) << i;
		EXPECT_FLOAT_EQ(want[i].y, m.nodes[i].pos_y) << i;
	}
	EXPECT_STREQ("primary", m.nodes[7].subgraph);
}

TEST(WeaponGraphModel, SharedContextFlagsComeOnlyFromTheText)
{
	QvWeaponGraphEditModel m;
	ASSERT_TRUE(load(&m, {{"nodes", json::array({node("a")})}}).ok);
	// The table's defaults would turn on alpha and gamma, but a loaded graph without
	// shared_context leaves every flag off.
	for (bool on : m.context_enabled) {
		EXPECT_FALSE(on);
	}
	// An entry must be an object with a known name, so only beta counts; the bare string "alpha"
	// does not switch on flag 0.
	json ctx = json::array({{{"name", "beta"}}, {{"name", 5}}, "alpha", {{"name", "unknown"}}});
	ASSERT_TRUE(load(&m, {{"nodes", json::array({node("a")})}, {"shared_context", ctx}}).ok);
	EXPECT_FALSE(m.context_enabled[0]);
	EXPECT_TRUE(m.context_enabled[1]);
	EXPECT_FALSE(m.context_enabled[2]);
}

TEST(WeaponGraphModel, ParamsAreRewrittenOrReplaced)
{
	json big = json::object();
	for (s32 i = 0; i < 40; i++) {
		// Numbering from 100 keeps all keys at three digits, so their sorted order is also their
		// numeric order and key_100 comes first in the stored text.
		big["key_" + std::to_string(100 + i)] = "value/" + std::to_string(i);
	}
	json nodes = json::array({
		json{{"id", "list"}, {"kind", "k"}, {"params", json::array({1, 2})}},
		json{{"id", "big"}, {"kind", "k"}, {"params", big}},
		json{{"id", "obj"}, {"kind", "k"}, {"params", {{"b", json::array({1, 2})}, {"a", "x/y"}, {"c", json::object()},
			{"d", 8.0}, {"e", 0.1}, {"f", true}, {"g", nullptr}, {"h", "q\"\n"}}}},
		json{{"id", 7}, {"kind", json::array()}, {"subgraph", 1}},
	});
	QvWeaponGraphEditModel m;
	ASSERT_TRUE(load(&m, {{"nodes", nodes}}).ok);
	EXPECT_STREQ("{}", m.nodes[0].params);
	// The 40 rewritten pairs need over 900 characters, so the stored text is cut at 511.
	EXPECT_EQ(511u, strlen(m.nodes[1].params));
	EXPECT_EQ(0, strncmp(m.nodes[1].params, "{\n\"key_100\": \"value\\/0\",\n\"key_101\"", 34));
	// The writer's form: sorted keys, no indentation, escaped slashes, non-empty lists opened on a
	// new line, 8.0 written as 8 and 0.1 with 18 decimals.
	EXPECT_STREQ("{\n\"a\": \"x\\/y\",\n\"b\":\n[\n1,\n2\n],\n\"c\":\n{},\n\"d\": 8,\n\"e\": 0.100000000000000006,\n"
				 "\"f\": true,\n\"g\": null,\n\"h\": \"q\\\"\\n\"\n}",
		m.nodes[2].params);
	EXPECT_STREQ("", m.nodes[3].id);
	EXPECT_STREQ("", m.nodes[3].kind);
	EXPECT_STREQ("primary", m.nodes[3].subgraph);
	EXPECT_STREQ("{}", m.nodes[3].params);
}

TEST(WeaponGraphModel, RefusalsAndTheirMessages)
{
	QvWeaponGraphEditModel m;
	qvguiWeaponGraphModelReset(&m, kContexts, 3);
	m.node_count = 1;
	strcpy(m.nodes[0].id, "kept");
	char err[192];
	struct Case {
		std::string text;
		const char *err;
		bool changes;
	};
	// Depth counts the enclosing object too: these 65 arrays make 66 levels, which is refused.
	std::string deep(65, '[');
	deep += std::string(65, ']');
	// The case below cuts one bracket from each end with substr(1, 126), leaving 63 arrays inside
	// the object: 64 levels, which still parse.
	std::string ok64(64, '[');
	ok64 += std::string(64, ']');
	// This is valid JSON with a usable node, so its length is the only reason to refuse it.
	std::string huge = "{\"nodes\": [{\"id\": \"a\"}], \"pad\": \"" + std::string(8200, 'x') + "\"}";
	const Case cases[] = {
		{"", "", false},
		{"not json", "graph JSON could not be parsed", false},
		{"[1, 2]", "graph JSON could not be parsed", false},
		{"{\"nodes\": [", "graph JSON could not be parsed", false},
		{"{\"a\": " + deep + "}", "graph JSON could not be parsed", false},
		{huge, "graph JSON could not be parsed", false},
		{"{\"a\": " + ok64.substr(1, 126) + "}", "graph has no editable nodes", true},
		{"{\"nodes\": [1, \"x\", []]}", "graph has no editable nodes", true},
	};
	for (const Case &c : cases) {
		// Every case starts again from one kept node, because a text that parses resets the model
		// even when it is then refused. A count of 1 means untouched, 0 means reset.
		qvguiWeaponGraphModelReset(&m, kContexts, 3);
		m.node_count = 1;
		strcpy(m.nodes[0].id, "kept");
		strcpy(err, "junk");
		const std::string text = throughFile(c.text, "refused.json");
		EXPECT_FALSE(qvguiWeaponGraphModelLoadJson(&m, text.c_str(), nullptr, 0, kContexts, 3, err, sizeof(err)))
			<< c.text.substr(0, 40);
		EXPECT_STREQ(c.err, err) << c.text.substr(0, 40);
		EXPECT_EQ(c.changes ? 0 : 1, m.node_count) << c.text.substr(0, 40);
		if (c.changes) {
			// The model stays reset, every context flag cleared (only the text sets them), exports unset.
			EXPECT_FALSE(m.context_enabled[0]);
			EXPECT_EQ(-1, m.primary_export);
		}
	}
	// A short error buffer is cut, never overrun.
	char small[8];
	EXPECT_FALSE(qvguiWeaponGraphModelLoadJson(&m, "{}", nullptr, 0, kContexts, 3, small, sizeof(small)));
	// Eight bytes hold seven characters of "graph has no editable nodes" and the terminator.
	EXPECT_STREQ("graph h", small);
	EXPECT_FALSE(qvguiWeaponGraphModelLoadJson(nullptr, "{}", nullptr, 0, kContexts, 3, err, sizeof(err)));
	EXPECT_FALSE(qvguiWeaponGraphModelLoadJson(&m, nullptr, nullptr, 0, kContexts, 3, err, sizeof(err)));
	// The sized form needs no terminator.
	const char unterminated[] = {'{', '"', 'n', 'o', 'd', 'e', 's', '"', ':', '[', '{', '}', ']', '}', 'X'};
	// The length 14 ends at the last brace; reading on to the X would spoil the JSON. An empty
	// object counts as a node, unlike the non-objects refused above.
	EXPECT_TRUE(qvguiWeaponGraphModelLoadJsonN(&m, unterminated, 14, nullptr, 0, kContexts, 3, err, sizeof(err)));
	EXPECT_EQ(1, m.node_count);
}

TEST(WeaponGraphParams, ContextRefsOnAndOff)
{
	char params[512] = "{}";
	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext(params, "owner_player"));
	ASSERT_TRUE(qvguiWeaponGraphParamsSetContext(params, sizeof(params), "owner_player", true));
	EXPECT_STREQ("{\n\"context_refs\":\n[\n\"owner_player\"\n]\n}", params);
	EXPECT_TRUE(qvguiWeaponGraphParamsHasContext(params, "owner_player"));
	// Switching the last name off leaves an empty list; the key itself stays.
	ASSERT_TRUE(qvguiWeaponGraphParamsSetContext(params, sizeof(params), "owner_player", false));
	EXPECT_STREQ("{\n\"context_refs\":\n[]\n}", params);
	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext(params, "owner_player"));

	// An empty text counts as "{}"; a non-array list is replaced; repeated names all go.
	char empty[512] = "";
	ASSERT_TRUE(qvguiWeaponGraphParamsSetContext(empty, sizeof(empty), "a", true));
	EXPECT_STREQ("{\n\"context_refs\":\n[\n\"a\"\n]\n}", empty);
	char odd[512] = "{\"context_refs\": 5, \"z\": 1}";
	ASSERT_TRUE(qvguiWeaponGraphParamsSetContext(odd, sizeof(odd), "a", false));
	EXPECT_STREQ("{\n\"context_refs\":\n[],\n\"z\": 1\n}", odd);
	char rep[512] = "{\"context_refs\": [\"a\", 3, \"b\", \"a\"]}";
	// Switching on first removes both "a" entries and then appends one, so 3 and "b" keep their
	// order and "a" moves to the end.
	ASSERT_TRUE(qvguiWeaponGraphParamsSetContext(rep, sizeof(rep), "a", true));
	EXPECT_STREQ("{\n\"context_refs\":\n[\n3,\n\"b\",\n\"a\"\n]\n}", rep);

	char bad[512] = "[1]";
	// The root must be an object; a failed call leaves the text as it was.
	EXPECT_FALSE(qvguiWeaponGraphParamsSetContext(bad, sizeof(bad), "a", true));
	EXPECT_STREQ("[1]", bad);
	EXPECT_FALSE(qvguiWeaponGraphParamsSetContext(params, sizeof(params), "", true));
	EXPECT_FALSE(qvguiWeaponGraphParamsSetContext(params, sizeof(params), nullptr, true));
	EXPECT_FALSE(qvguiWeaponGraphParamsSetContext(nullptr, 512, "a", true));
	// Too long for the capacity: unchanged.
	char tight[24] = "{}";
	EXPECT_FALSE(qvguiWeaponGraphParamsSetContext(tight, sizeof(tight), "a_long_context_name", true));
	EXPECT_STREQ("{}", tight);

	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext("{\"context_refs\": \"a\"}", "a"));
	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext("{\"context_refs\": [\"a\"]}", ""));
	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext("{\"context_refs\": [\"a\"]}", nullptr));
	EXPECT_FALSE(qvguiWeaponGraphParamsHasContext("nonsense", "a"));
	EXPECT_TRUE(qvguiWeaponGraphParamsHasContext("{\"context_refs\": [1, \"a\"]}", "a"));
}

TEST(WeaponGraphParams, RewriteKeepsTheOldTextWhenItDoesNotFit)
{
	char params[20] = "{}";
	const char v1[] = "{\"b\": 1, \"a\": 2}";
	// The sizes passed leave out the literal's terminator. The result is 18 characters, which fits
	// the 20 bytes; the second text would need 28.
	ASSERT_TRUE(qvguiWeaponGraphParamsRewrite(params, sizeof(params), v1, sizeof(v1) - 1));
	EXPECT_STREQ("{\n\"a\": 2,\n\"b\": 1\n}", params);
	const char v2[] = "{\"long_key\": \"long value\"}";
	EXPECT_FALSE(qvguiWeaponGraphParamsRewrite(params, sizeof(params), v2, sizeof(v2) - 1));
	EXPECT_STREQ("{\n\"a\": 2,\n\"b\": 1\n}", params);
	EXPECT_FALSE(qvguiWeaponGraphParamsRewrite(params, sizeof(params), "{", 1));
}

} // namespace
