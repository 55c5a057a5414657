// The graph compiler: limits, typing, the unit and catalog-id rules,
// variables, the cycle check and the IR digest.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "weapon_graph_runtime.h"

namespace {

// The tests build small graph documents as text, compile them and check the return code, the exact
// error message and the fields of the resulting IR. Node text goes from node through join into
// weaponDoc, and compile hands the finished text to weaponGraphCompileJson and returns everything
// a test inspects. The variable table is the one input that does not travel with the document: it
// is set beforehand through weaponGraphCompileVariablesSet and stays in force for later compiles
// on that thread. A test that sets a table must therefore put the earlier one back before its own
// table dies.
struct Compiled {
	std::unique_ptr<weapon_graph_ir_t> ir = std::make_unique<weapon_graph_ir_t>();
	char err[WEAPON_GRAPH_ERR_CAP] = "";
	int rc = -1;
};

Compiled compile(asset_type_e type, const std::string &json)
{
	Compiled c;
	// The length is passed explicitly, so a NUL byte inside the document reaches the compiler
	// instead of ending the text early.
	c.rc = weaponGraphCompileJson(type, json.data(), (u32)json.size(), c.ir.get(), c.err, sizeof(c.err));
	return c;
}

// The params argument is the inside of a JSON object without its braces, pasted in unescaped, so
// the caller writes the quotes. With "x":1 the result ends in ,"params":{"x":1}}, and with no
// params the key is left out altogether.
std::string node(const std::string &id, const std::string &kind, const std::string &params = "")
{
	std::string s = "{\"id\":\"" + id + "\",\"kind\":\"" + kind + "\"";
	if (!params.empty()) {
		s += ",\"params\":{" + params + "}";
	}
	return s + "}";
}

std::string join(const std::vector<std::string> &items)
{
	std::string s;
	for (size_t i = 0; i < items.size(); i++) {
		s += (i ? "," : "") + items[i];
	}
	return s;
}

// The extra text lands straight after the closing bracket of the nodes array, so it has to start
// with its own comma.
std::string weaponDoc(const std::string &nodes, const std::string &extra = "")
{
	return "{\"schema\":\"qv.weapon_graph.v1\",\"asset_id\":\"base:gun\",\"graph_id\":\"g\",\"nodes\":[" + nodes + "]" +
		extra + "}";
}

// The ids run from n0 to n(n-1) and must differ, because the compiler refuses a repeated node id
// before a limit test could prove anything.
std::vector<std::string> nodes(int n)
{
	std::vector<std::string> v;
	for (int i = 0; i < n; i++) {
		v.push_back(node("n" + std::to_string(i), "fire.hitscan"));
	}
	return v;
}

} // namespace

TEST(WeaponGraphCompile, EachLimitHoldsAtItsSizeAndRefusesOneMore)
{
	struct Case {
		const char *what;
		int limit;
		// A plain function pointer is enough because the lambdas in the table capture nothing; one
		// with a capture would not convert to it.
		std::string (*doc)(int n);
		const char *err;
	};
	const Case cases[] = {
		{"nodes", 64, [](int n) { return weaponDoc(join(nodes(n))); }, "too many graph nodes"},
		{"contexts", 16,
			[](int n) {
				std::vector<std::string> c;
				for (int i = 0; i < n; i++) {
					c.push_back("{\"name\":\"c" + std::to_string(i) + "\",\"scope\":\"s\",\"source\":\"x\"}");
				}
				return weaponDoc(node("a", "fire.hitscan"), ",\"shared_context\":[" + join(c) + "]");
			},
			"too many graph shared contexts"},
		{"subgraphs", 8,
			[](int n) {
				std::vector<std::string> s;
				for (int i = 0; i < n; i++) {
					s.push_back("{\"id\":\"s" + std::to_string(i) + "\",\"entry\":\"n0\"}");
				}
				return weaponDoc(join(nodes(1)), ",\"subgraphs\":[" + join(s) + "]");
			},
			"too many graph subgraphs"},
		{"edges", 128,
			[](int n) {
				std::vector<std::string> e;
				for (int i = 0; i < n; i++) {
					// Sources run over n0 to n62 and the target is always n63, which has no
					// outgoing edge, so no count of edges can form a cycle. At 128 edges the pairs
					// repeat, edge 63 being n0 to n63 again, so repeated edges count towards the
					// limit one by one.
					e.push_back("{\"from\":\"n" + std::to_string(i % 63) + "\",\"to\":\"n63\"}");
				}
				return weaponDoc(join(nodes(64)), ",\"edges\":[" + join(e) + "]");
			},
			"too many graph edges"},
		{"exports", 16,
			[](int n) {
				std::vector<std::string> x;
				for (int i = 0; i < n; i++) {
					x.push_back("{\"name\":\"primary\",\"node\":\"n0\"}");
				}
				return weaponDoc(join(nodes(1)), ",\"exports\":[" + join(x) + "]");
			},
			"too many graph exports"},
		{"params", 512,
			[](int n) {
				std::vector<std::string> ns;
				// The counter n is used up across both loops, eight params to a node. For 512 it
				// reaches 0 exactly at the end of the 64th node; for 513 one param is left over.
				for (int k = 0; k < 64 && n > 0; k++) {
					std::vector<std::string> p;
					for (int i = 0; i < 8 && n > 0; i++, n--) {
						p.push_back("\"p" + std::to_string(i) + "\":" + std::to_string(i));
					}
					ns.push_back(node("n" + std::to_string(k), "fire.hitscan", join(p)));
				}
				if (n > 0) {
					// The leftover param goes into a rebuilt first node, giving 9 + 63 * 8 = 513.
					// A 65th node would break the node limit as well and could hide the param
					// error.
					ns[0] = node("n0", "fire.hitscan", "\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8,\"z\":9");
				}
				return weaponDoc(join(ns));
			},
			"too many graph params"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Compiled ok = compile(ASSET_WEAPON, c.doc(c.limit));
		EXPECT_EQ(ok.rc, 0) << ok.err;
		// The same builder makes both documents, so the extra item is the only difference, and the
		// exact message shows which limit refused it.
		Compiled over = compile(ASSET_WEAPON, c.doc(c.limit + 1));
		EXPECT_EQ(over.rc, -1);
		EXPECT_STREQ(over.err, c.err);
	}
}

TEST(WeaponGraphCompile, RefusesBadDocumentsWithTheirReason)
{
	struct Case {
		asset_type_e type;
		// This is a std::string rather than a C string because one row carries a NUL byte, and
		// that row gives its length of 57 so the constructor does not stop there.
		std::string json;
		const char *err;
	};
	// Each row breaks one rule and pins the whole message. An array holding only numbers and
	// strings counts as having no nodes, an edge from a node to itself is the smallest cycle, and
	// nan, inf and the overflowing 1e999 share one refusal.
	const Case cases[] = {
		{ASSET_WEAPON, weaponDoc("1,\"x\",2"), "graph has no nodes"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan"), ",\"edges\":[{\"from\":\"a\",\"to\":\"a\"}]"),
			"graph contains a cycle"},
		{ASSET_WEAPON, weaponDoc(node("a", "projectile.motion")), "unsupported weapon graph module projectile.motion"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan", "\"cooldown\":5")),
			"time-like param cooldown needs explicit units"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan", "\"projectile_ref\":\"rocket\"")),
			"projectile_ref must be a catalog id, got rocket"},
		{ASSET_WEAPON, "{\"schema\":\"qv.weapon_graph.v1\",\"nodes\":[" + node("a", "fire.hitscan") + "]}",
			"graph missing graph_id"},
		{ASSET_WEAPON, "[1]", "graph root must be a JSON object"},
		{ASSET_WEAPON, "{\"schema\":\"qv.effect_graph.v1\"}", "graph schema must be qv.weapon_graph.v1"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan") + "," + node("a", "fire.burst")),
			"duplicate graph node id a"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan"), ",\"edges\":[{\"from\":\"a\",\"to\":\"b\"}]"),
			"edge references missing node a -> b"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan"), ",\"exports\":[{\"name\":\"p\",\"node\":\"q\"}]"),
			"export p references missing node q"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan", "\"x\":nan")), "unsupported param value for x"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan", "\"x\":1e999")), "unsupported param value for x"},
		{ASSET_WEAPON, weaponDoc(node("a", "fire.hitscan", "\"x\":inf")), "unsupported param value for x"},
		{ASSET_MODEL, weaponDoc(node("a", "fire.hitscan")), "unsupported graph asset type 23"},
		// A key with a NUL byte inside is not the key its first bytes spell.
		{ASSET_WEAPON, std::string("{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"g\",\"nodes\0x\":[", 57) +
			node("a", "fire.hitscan") + "]}", "graph missing nodes array"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		Compiled r = compile(c.type, c.json);
		EXPECT_EQ(r.rc, -1);
		EXPECT_STREQ(r.err, c.err);
	}
}

TEST(WeaponGraphCompile, TypesParametersByTheirFirstCharacter)
{
	// The first character picks the type, so truex reads as a bool. A number with a point or an
	// exponent becomes a float, and 99999999999 is held at the largest s32. Both cooldown keys
	// pass the units rule that refuses a bare cooldown.
	Compiled r = compile(ASSET_WEAPON,
		weaponDoc(node("a", "fire.hitscan",
			"\"i\":3,\"f\":3.0,\"e\":1e2,\"s\":\"hi\\nthere\",\"arr\":[1, 2],\"b\":truex,\"z\":null,"
			"\"cooldown_ticks60\":4,\"runtime_cooldown\":1,\"projectile_ref\":\"\",\"big\":99999999999")));
	ASSERT_EQ(r.rc, 0) << r.err;
	struct Want {
		const char *key;
		weapon_graph_param_type_e type;
		const char *text;
	};
	// The rows stand in key order because the compiler sorts params, so row i is matched with
	// param i. A new key has to go in at its sorted place, and the fixed indexes below the loop
	// move with it.
	const Want wants[] = {
		{"arr", WEAPON_GRAPH_PARAM_ARRAY, "[1, 2]"},
		{"b", WEAPON_GRAPH_PARAM_BOOL, "true"},
		{"big", WEAPON_GRAPH_PARAM_INT, "2147483647"},
		{"cooldown_ticks60", WEAPON_GRAPH_PARAM_INT, "4"},
		{"e", WEAPON_GRAPH_PARAM_FLOAT, "100"},
		{"f", WEAPON_GRAPH_PARAM_FLOAT, "3"},
		{"i", WEAPON_GRAPH_PARAM_INT, "3"},
		{"projectile_ref", WEAPON_GRAPH_PARAM_STRING, ""},
		{"runtime_cooldown", WEAPON_GRAPH_PARAM_INT, "1"},
		{"s", WEAPON_GRAPH_PARAM_STRING, "hinthere"},
		{"z", WEAPON_GRAPH_PARAM_NULL, "null"},
	};
	const weapon_graph_ir_t &ir = *r.ir;
	// This stops the test on a wrong count, before the loop reads params the node does not have.
	ASSERT_EQ(ir.nodes[0].param_count, (s32)(sizeof(wants) / sizeof(wants[0])));
	for (size_t i = 0; i < sizeof(wants) / sizeof(wants[0]); i++) {
		const weapon_graph_ir_param_t &p = ir.params[i];
		SCOPED_TRACE(wants[i].key);
		EXPECT_STREQ(p.key, wants[i].key); // sorted by key
		EXPECT_EQ(p.type, wants[i].type);
		EXPECT_STREQ(p.value, wants[i].text);
	}
	EXPECT_EQ(ir.params[6].i_value, 3);
	EXPECT_FLOAT_EQ(ir.params[4].f_value, 100.0f);
	EXPECT_EQ(ir.params[1].b_value, 1);
}

TEST(WeaponGraphCompile, VariablesReplaceDollarNamesOnlyWithATable)
{
	const std::string doc = weaponDoc(node("a", "fire.hitscan", "\"spread\":\"$spread\",\"lit\":0.1"));
	Compiled plain = compile(ASSET_WEAPON, doc);
	ASSERT_EQ(plain.rc, 0) << plain.err;
	// After sorting, lit is param 0 and spread is param 1, whatever order the document uses.
	EXPECT_EQ(plain.ir->params[1].type, WEAPON_GRAPH_PARAM_STRING);
	EXPECT_STREQ(plain.ir->params[1].value, "$spread");
	EXPECT_STREQ(plain.ir->params[0].value, "0.1");

	auto table = std::make_unique<weapon_graph_weapon_settings_t>();
	*table = {};
	table->variable_count = 1;
	strcpy(table->variables[0].key, "spread");
	table->variables[0].type = WEAPON_GRAPH_PARAM_FLOAT;
	table->variables[0].f_value = 0.1f;
	const weapon_graph_weapon_settings_t *prev = weaponGraphCompileVariablesSet(table.get());
	Compiled sub = compile(ASSET_WEAPON, doc);
	// The table is read through the pointer at compile time, so renaming its key after the set is
	// enough to leave $spread unresolved in the next compile.
	strcpy(table->variables[0].key, "other");
	Compiled missing = compile(ASSET_WEAPON, doc);
	// The earlier table goes back before the first ASSERT on the results, since a failing ASSERT
	// leaves the test at once and the setting would still point at a freed table.
	weaponGraphCompileVariablesSet(prev);
	ASSERT_EQ(sub.rc, 0) << sub.err;
	EXPECT_EQ(sub.ir->params[1].type, WEAPON_GRAPH_PARAM_FLOAT);
	// The variable's text is printed from the f32 nearest to 0.1, while the literal above keeps
	// the text 0.1.
	EXPECT_STREQ(sub.ir->params[1].value, "0.100000001");
	EXPECT_EQ(missing.rc, -1);
	EXPECT_STREQ(missing.err, "unresolved weapon variable '$spread' for param spread");
}

// Node d is reached by two paths, which the cycle check must not take for a loop. Edges, subgraphs
// and exports refer to nodes by their place in the document, so a is 0 and d is 3, and a subgraph
// without an entry gets -1.
TEST(WeaponGraphCompile, DiamondEffectDefaultAndSubgraphsCompile)
{
	Compiled d = compile(ASSET_WEAPON,
		weaponDoc(join({node("a", "event.trigger_pressed"), node("b", "gate.ammo_available"),
					  node("c", "gate.cooldown_ready"), node("d", "fire.hitscan")}),
			",\"edges\":[{\"from\":\"a\",\"to\":\"b\"},{\"from\":\"a\",\"to\":\"c\"},{\"from\":\"b\",\"to\":\"d\"},"
			"{\"from\":\"c\",\"to\":\"d\"}],\"subgraphs\":[{\"id\":\"main\",\"entry\":\"a\"},{\"id\":\"idle\"}],"
			"\"exports\":[{\"name\":\"\",\"node\":\"d\"}]"));
	ASSERT_EQ(d.rc, 0) << d.err;
	EXPECT_EQ(d.ir->edge_count, 4);
	EXPECT_EQ(d.ir->subgraphs[0].entry_node, 0);
	EXPECT_EQ(d.ir->subgraphs[1].entry_node, -1);
	EXPECT_EQ(d.ir->exports[0].node, 3);
	EXPECT_EQ(strlen(d.ir->ir_sha256), 64u);

	// An effect graph may leave out graph_id, which a weapon graph may not, and its catalog_id
	// ends up in asset_id.
	Compiled e = compile(ASSET_EFFECT,
		"{\"schema\":\"qv2.effect.graph.v1\",\"catalog_id\":\"base:fx\",\"nodes\":[" + node("t", "effect.tint") + "]}");
	ASSERT_EQ(e.rc, 0) << e.err;
	EXPECT_STREQ(e.ir->graph_id, "effect_graph");
	EXPECT_STREQ(e.ir->asset_id, "base:fx");
	EXPECT_EQ(e.ir->nodes[0].opcode, WEAPON_GRAPH_OP_EFFECT_TINT);
}

TEST(WeaponGraphCompile, IrDigestFollowsContentNotParamOrder)
{
	const std::string a = node("a", "fire.hitscan", "\"x\":1,\"y\":\"s\"");
	// Only param order and spacing differ from the first text, so the IR digest must match while
	// the digest of the source text must not.
	const std::string a2 = node("a", "fire.hitscan", "\"y\":\"s\",  \"x\":1");
	const std::string b = node("b", "fire.burst");
	Compiled one = compile(ASSET_WEAPON, weaponDoc(a + "," + b));
	Compiled again = compile(ASSET_WEAPON, weaponDoc(a + "," + b));
	Compiled swapped = compile(ASSET_WEAPON, weaponDoc(a2 + "," + b));
	// Node order is part of the content: the same two nodes the other way round give another IR
	// digest.
	Compiled reordered = compile(ASSET_WEAPON, weaponDoc(b + "," + a));
	ASSERT_EQ(one.rc, 0);
	EXPECT_STREQ(one.ir->ir_sha256, again.ir->ir_sha256);
	EXPECT_STREQ(one.ir->ir_sha256, swapped.ir->ir_sha256);
	EXPECT_STRNE(one.ir->source_sha256, swapped.ir->source_sha256);
	EXPECT_STRNE(one.ir->ir_sha256, reordered.ir->ir_sha256);
}

TEST(WeaponGraphCompile, TablesNameTheirRows)
{
	EXPECT_EQ(weaponGraphModuleCount(), 54);
	EXPECT_EQ(weaponGraphParityModuleCount(), 34);
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_WEAPON, "fire.hitscan"), 108);
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_WEAPON, "presentation.reticle_overlay_camera"), 121);
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_PROJECTILE, "projectile.pickup_recover"), 312);
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_ENTITY, "entity.interaction"), 508);
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_EFFECT, "effect.smoke"), 708);
	// A kind is looked up within its asset type, so a weapon kind is invalid for an effect.
	EXPECT_EQ(weaponGraphOpcodeForKind(ASSET_EFFECT, "fire.hitscan"), WEAPON_GRAPH_OP_INVALID);
	EXPECT_STREQ(weaponGraphOpcodeName(0), "invalid");
	EXPECT_STREQ(weaponGraphOpcodeName(999), "unknown");
	EXPECT_STREQ(weaponGraphOpcodeName(309), "projectile.impact");
	EXPECT_STREQ(weaponGraphParityModuleNameForOpcode(311), "og.projectile.transition_to_entity");
	EXPECT_STREQ(weaponGraphParityModuleNameForOpcode(118), "");
	// Valid rows are 0 to 33, and the index equal to the count gives a null pointer.
	EXPECT_EQ(weaponGraphParityModuleAt(34), nullptr);
	EXPECT_EQ(weaponGraphParityModuleAt(33)->opcode, 708);
	// Every parity row stands for an opcode of the module table.
	for (int i = 0; i < weaponGraphParityModuleCount(); i++) {
		EXPECT_STRNE(weaponGraphOpcodeName(weaponGraphParityModuleAt(i)->opcode), "unknown");
	}
	char err[WEAPON_GRAPH_ERR_CAP];
	EXPECT_EQ(weaponGraphValidateJson(ASSET_WEAPON, "{}", 2, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "graph schema must be qv.weapon_graph.v1");
}

TEST(WeaponGraphCompile, VariablesOfOneThreadNeverReachAnother)
{
	const std::string doc = weaponDoc(node("a", "fire.hitscan", "\"spread\":\"$spread\""));
	auto run = [&doc](s32 value, std::string *seen) {
		// The table lives on the worker's own stack, so the lambda clears the setting before it
		// returns.
		weapon_graph_weapon_settings_t table = {};
		table.variable_count = 1;
		strcpy(table.variables[0].key, "spread");
		table.variables[0].type = WEAPON_GRAPH_PARAM_INT;
		table.variables[0].i_value = value;
		weaponGraphCompileVariablesSet(&table);
		// Many rounds give the two threads time to overlap; a single compile each could finish
		// without ever meeting the other.
		for (int i = 0; i < 200; i++) {
			Compiled c = compile(ASSET_WEAPON, doc);
			if (c.rc != 0 || c.ir->params[0].i_value != value) {
				*seen = c.ir->params[0].value;
				break;
			}
		}
		weaponGraphCompileVariablesSet(nullptr);
	};
	std::string seenA, seenB;
	std::thread a(run, 1, &seenA), b(run, 2, &seenB);
	a.join();
	b.join();
	// The results are read after both joins, so the strings are no longer being written.
	EXPECT_EQ(seenA, "");
	EXPECT_EQ(seenB, "");
	// The main thread set no table here, so the name must stay as plain text even after the
	// workers used theirs.
	Compiled plain = compile(ASSET_WEAPON, doc);
	EXPECT_STREQ(plain.ir->params[0].value, "$spread");
}
