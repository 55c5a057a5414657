// Scenario packages: the scenario of a stage, member paths, members loaded
// and hashed from generated packages, the JSON text scanner with its line
// and field cutters, the background validation and the fatal fallback.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "../catalog/catalog_svc_fake.h"
#include "lib/mesh.h"
#include "log_fixture.h"
#include "modmgr.h"
#include "../romimport/romimport_test_util.h"
#include "scenario/scenario_source_internal.h"
#include "scenario_test_util.h"

/* One mod, "ringmod", for the tests that ask for it; none otherwise (the core's null manager answers the same). */
static modinfo s_RingMod;
// Set in the child process of one death test, so the process running the other tests keeps it
// false.
static bool s_HaveRingMod;

// The flag is tested before the ids are compared: while no mod is set up `s_RingMod.id` is empty,
// and an empty id would otherwise match it. A null id finds nothing.
modinfo *modmgrFindMod(const char *id)
{
	return s_HaveRingMod && id && !strcmp(id, s_RingMod.id) ? &s_RingMod : nullptr;
}

namespace {

// The catalog, its fake and the active graphs are globals shared by the whole test program. The
// fixture resets them before and after each test, so results do not depend on the order in which
// tests run.
class ScenarioSource : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		g_Fake.reset();
		// The folder name contains the running test's name, so packages written by one test do not
		// mix with those of another.
		base = romtest::startBase(std::string("scenario_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		// The background test switches strictness on for scenarios, which would turn silent
		// failures into error lines in later tests if it stayed on.
		assetSourceDebugSetOnlyType(0);
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
		g_Fake.reset();
	}
};

// The values given to one registered scenario. Mode 0 is compatible with whatever mode the map
// has, and a map of mode 0 takes whatever mode the scenario has.
struct ScenarioDesc {
	const char *id;
	const char *category;
	s32 stagenum;
	s32 mode;
};

// One map and its candidates. The map is registered with number 5, so a scenario with another
// `stagenum` can be found through its derived id alone. The candidates are registered in list
// order, which lets a case put the better one last.
struct LookupCase {
	const char *name;
	const char *mapId;
	const char *mapCategory;
	s32 mapMode;
	s32 preferMp;
	std::vector<ScenarioDesc> scenarios;
	const char *expected; // null: none
};

// A scenario with the right stage number and a compatible mode wins, the map's category deciding
// between several. After those comes the derived id, where "mod:m" gives "mod:scenario_m", and
// last a scenario of the stage whose mode does not fit. The derived id is found even with stage
// number 9 and a foreign mode.
TEST_F(ScenarioSource, LookupPrefersCategoryThenCompatibleThenDerivedThenIncompatible)
{
	const LookupCase cases[] = {
		{ "category match wins when later", "mod:m", "A", 2, 0, { { "x:s1", "B", 5, 2 }, { "y:s2", "A", 5, 2 } }, "y:s2" },
		{ "other stage numbers never match", "mod:m", "A", 2, 0, { { "x:s1", "A", 6, 2 } }, nullptr },
		{ "mode 0 scenario matches any", "mod:m", "A", 2, 0, { { "x:s1", "B", 5, 1 }, { "x:s0", "B", 5, 0 } }, "x:s0" },
		{ "mode 0 map matches any", "mod:m", "A", 0, 0, { { "x:s1", "B", 5, 4 } }, "x:s1" },
		{ "prefer mp asks for mode 1", "mod:m", "A", 2, 1, { { "x:s2", "A", 5, 2 }, { "x:s1", "B", 5, 1 } }, "x:s1" },
		{ "map mode 3 and scenario mode 2 fall back", "mod:m", "A", 3, 0, { { "x:s2", "A", 5, 2 } }, "x:s2" },
		{ "an exact mode beats the fallback", "mod:m", "A", 3, 0, { { "x:s2", "A", 5, 2 }, { "x:s3", "B", 5, 3 } }, "x:s3" },
		{ "compatible beats derived", "mod:m", "A", 2, 0, { { "mod:scenario_m", "A", 5, 1 }, { "x:ok", "B", 5, 2 } },
				"x:ok" },
		{ "derived beats incompatible", "mod:m", "A", 2, 0, { { "x:inc", "A", 5, 1 }, { "mod:scenario_m", "B", 9, 1 } },
				"mod:scenario_m" },
		{ "no derived id without a colon", "plain", "A", 2, 0, { { "plain:scenario_", "B", 9, 2 } }, nullptr },
		{ "no derived id for a trailing colon", "mod:", "A", 2, 0, { { "mod:scenario_", "B", 9, 2 } }, nullptr },
		{ "a colon first gives no derived id", ":m", "A", 2, 0, { { ":scenario_m", "B", 9, 2 } }, nullptr },
	};
	for (const LookupCase &c : cases) {
		SCOPED_TRACE(c.name);
		// Empties the catalog, since a scenario left from the case before would also match stage
		// 5.
		assetCatalogInit();
		asset_entry *map = assetCatalogRegisterMap(c.mapId, 5, "maps");
		ASSERT_NE(nullptr, map);
		strcpy(map->category, c.mapCategory);
		map->ext.map.mode = c.mapMode;
		for (const ScenarioDesc &s : c.scenarios) {
			asset_entry *e = assetCatalogRegister(s.id, ASSET_SCENARIO);
			ASSERT_NE(nullptr, e);
			strcpy(e->category, s.category);
			e->ext.scenario.stagenum = s.stagenum;
			e->ext.scenario.mode = s.mode;
		}
		catalog_stage_result_t stage = {};
		stage.entry = map;
		stage.stagenum = 5;
		// With `preferMp` set the wanted mode is 1 instead of the map's 2, so "x:s1" wins although
		// "x:s2" has the map's category.
		const asset_entry *found = scenarioSourceFindEntryForStage(&stage, c.preferMp);
		// Writing "(none)" for null on both sides lets one string comparison cover found and not
		// found.
		EXPECT_STREQ(c.expected ? c.expected : "(none)", found ? found->id : "(none)");
	}
	EXPECT_EQ(nullptr, s_findScenarioForStage(nullptr, 0));
}

// Goes through the sources of a member path from weakest to strongest: the package named by the
// pads or scene file, then the declared field, then the path bound by an active level graph.
TEST_F(ScenarioSource, MemberPathsComeFromTheGraphTheDeclaredFieldOrThePackage)
{
	asset_entry *s = assetCatalogRegister("mod:s", ASSET_SCENARIO);
	char out[SCENARIO_SOURCE_PATH_MAX];
	// The package is the text before the first "::", taken from the pads file or, when that has
	// none, from the scene file. "a::b::pads.json" therefore belongs to package "a". With no "::"
	// in either there is no package and the path stays empty.
	struct Case {
		const char *pads, *scene, *member, *expected;
	} cases[] = {
		{ "pkg.qvscenario::pads.json", "", "ai/ailists.json", "pkg.qvscenario::ai/ailists.json" },
		{ "pads.json", "mods/p.qvscenario::scene.glb", "ai/ailists.json", "mods/p.qvscenario::ai/ailists.json" },
		{ "pads.json", "scene.glb", "ai/ailists.json", "" },
		{ "", "", "spawns.json", "" },
		{ "a::b::pads.json", "", "x.json", "a::x.json" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.member + std::string(" from ") + c.pads + " / " + c.scene);
		strcpy(s->ext.scenario.pads_file, c.pads);
		strcpy(s->ext.scenario.scene_file, c.scene);
		// The return value and the text must agree: 1 with a path, 0 with an empty string.
		EXPECT_EQ(c.expected[0] ? 1 : 0, s_scenarioMemberPath(s, c.member, out, sizeof(out)));
		EXPECT_STREQ(c.expected, out);
	}
	// A path that does not fit is not formed at all.
	strcpy(s->ext.scenario.pads_file, "pkg::pads.json");
	// "pkg::spawns.json" has 16 characters and needs 17 bytes with its terminator. At 12 the
	// result is emptied, because a shortened path could name another file; at 17 it just fits.
	EXPECT_EQ(0, s_scenarioMemberPath(s, "spawns.json", out, 12));
	EXPECT_STREQ("", out);
	EXPECT_EQ(1, s_scenarioMemberPath(s, "spawns.json", out, 17));
	EXPECT_STREQ("pkg::spawns.json", out);

	// Declared fields win over the package default; pads fall back beside the scene.
	strcpy(s->ext.scenario.pads_file, "");
	strcpy(s->ext.scenario.scene_file, "pkg::scene.glb");
	strcpy(s->ext.scenario.spawns_file, "other::my_spawns.json");
	EXPECT_EQ(1, s_scenarioSpawnsPath(s, out, sizeof(out)));
	EXPECT_STREQ("other::my_spawns.json", out);
	EXPECT_EQ(1, s_scenarioPadsPath(s, out, sizeof(out)));
	EXPECT_STREQ("pkg::pads.json", out);
	// The default member for paths lies in a subfolder of the package, unlike spawns, pads and
	// portals.
	EXPECT_EQ(1, s_scenarioPathsPath(s, out, sizeof(out)));
	EXPECT_STREQ("pkg::navigation/paths.json", out);

	// The graph-bound path serves only the active scenario, and never portals.
	asset_entry *other = assetCatalogRegister("mod:other", ASSET_SCENARIO);
	strcpy(other->ext.scenario.scene_file, "o::scene.glb");
	// The graph state is written by hand here, and in two steps, to show that the matching id and
	// a bound path have no effect until `level_graph_active` is set.
	strcpy(s_ActiveScenarioGraphs.scenario_id, "mod:s");
	strcpy(s_ActiveScenarioGraphs.spawns_path, "pkg::bound/spawns.json");
	strcpy(s_ActiveScenarioGraphs.portals_path, "pkg::bound/portals.json");
	EXPECT_EQ(1, s_scenarioSpawnsPath(s, out, sizeof(out)));
	EXPECT_STREQ("other::my_spawns.json", out) << "no level graph active yet";
	s_ActiveScenarioGraphs.level_graph_active = 1;
	EXPECT_EQ(1, s_scenarioSpawnsPath(s, out, sizeof(out)));
	EXPECT_STREQ("pkg::bound/spawns.json", out);
	// This scenario's id is not the active one, so it keeps the default of its own package while
	// the bound path is in force.
	EXPECT_EQ(1, s_scenarioSpawnsPath(other, out, sizeof(out)));
	EXPECT_STREQ("o::spawns.json", out);
	// A portals path is bound too, yet the package default comes back.
	EXPECT_EQ(1, s_scenarioPortalsPath(s, out, sizeof(out)));
	EXPECT_STREQ("pkg::portals.json", out);
	EXPECT_EQ(0, s_scenarioObjectsPath(nullptr, out, sizeof(out)));
	EXPECT_STREQ("", out);
}

// A graph may name a member alone or with its full package path. The full form must repeat the
// scenario's own package and then give a plain relative name.
TEST_F(ScenarioSource, GraphMembersStayInsideTheirOwnPackage)
{
	asset_entry *s = assetCatalogRegister("mod:s", ASSET_SCENARIO);
	strcpy(s->ext.scenario.pads_file, "mods/a/pkg.qvscenario::pads.json");
	char out[SCENARIO_SOURCE_PATH_MAX];
	// Beside a foreign package, the refused names climb with "..", start at the root, hold a
	// second "::" or extend the package name with ".bak". The last shows that the "::" must follow
	// the package name directly; comparing just the beginning would let it through.
	struct Case {
		const char *member, *expected;
	} cases[] = {
		{ "level.graph.json", "mods/a/pkg.qvscenario::level.graph.json" },
		{ "mods/a/pkg.qvscenario::graphs/level.json", "mods/a/pkg.qvscenario::graphs/level.json" },
		{ "mods/b/evil.qvscenario::level.json", "" },
		{ "mods/a/pkg.qvscenario::../level.json", "" },
		{ "mods/a/pkg.qvscenario::/etc/passwd", "" },
		{ "mods/a/pkg.qvscenario::x::y.json", "" },
		{ "mods/a/pkg.qvscenario.bak::level.json", "" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.member);
		// Taken anew for each case, so the count below covers this call's lines and not those of
		// earlier cases.
		LogMark mark;
		EXPECT_EQ(c.expected[0] ? 1 : 0, s_graphMemberPath(s, c.member, out, sizeof(out)));
		EXPECT_STREQ(c.expected, out);
		// A refusal is logged for names that carry a package. The empty name fails quietly, as a
		// graph that names no member is not reported as a bad reference.
		const bool refused = !c.expected[0] && strstr(c.member, "::");
		EXPECT_EQ(refused ? 1u : 0u, mark.count("SCENARIO.SOURCE: graph member '"));
	}
}

// Builds a real package and compares the loader and both hash functions with what the command-line
// tools make of the same members.
TEST_F(ScenarioSource, MembersOfAGeneratedPackageLoadAndHashLikeUnzip)
{
	const std::string pkg = base + "/pkg.qvscenario";
	// The "zero:" defect makes empty.json a member of no bytes, although text is given for it. The
	// readme puts line breaks and a subfolder into the test.
	const std::string out = scntest::makePackage(pkg,
			R"({"members": {"pads.json": "{\"schema\": \"p\", \"rows\": []}", "empty.json": "x",
			    "notes/readme.txt": "line1\nline2\n"},
			    "spawns": [{"spawn_id": "a", "pad_ref": "pad_1"}],
			    "defects": ["zero:empty.json"]})");
	ASSERT_FALSE(out.empty());
	asset_entry *s = assetCatalogRegister("mod:s", ASSET_SCENARIO);
	snprintf(s->ext.scenario.pads_file, sizeof(s->ext.scenario.pads_file), "%s::pads.json", pkg.c_str());
	char path[SCENARIO_SOURCE_PATH_MAX];
	// The scenario declares no spawns file, so this path is the default beside its pads file.
	ASSERT_EQ(1, s_scenarioSpawnsPath(s, path, sizeof(path)));
	EXPECT_EQ(pkg + "::spawns.json", path);
	for (const char *member : { "spawns.json", "pads.json", "notes/readme.txt" }) {
		SCOPED_TRACE(member);
		const std::string p = pkg + "::" + member;
		u32 size = 0;
		// The text is a heap copy that the caller frees. Its size equals strlen, so it is
		// terminated and the terminator is not counted.
		char *text = s_loadOptionalText(p.c_str(), &size);
		ASSERT_NE(nullptr, text);
		EXPECT_EQ(strlen(text), size);
		// SHA-256 in hexadecimal takes 64 digits, plus one byte for the terminator.
		char hash[65];
		s_hashSourceTextHex(text, size, hash);
		free(text);
		std::string expected;
		// The tools' output ends with a line break, so the comparison takes its first 64
		// characters.
		ASSERT_EQ(0, romtest::sh("unzip -p '" + pkg + "' '" + member + "' | sha256sum | cut -c1-64", &expected));
		EXPECT_EQ(expected.substr(0, 64), hash);
		char fileHash[65];
		EXPECT_EQ(1, s_hashSourceFileHex(p.c_str(), fileHash));
		EXPECT_STREQ(hash, fileHash);
	}
	// A zero-byte member, a missing member and an empty path count as missing.
	for (const std::string &p : { pkg + "::empty.json", pkg + "::nothing.json", std::string() }) {
		// The size starts at 7 and the hash at "x", so the checks show that a failed call clears
		// them instead of leaving old values.
		u32 size = 7;
		EXPECT_EQ(nullptr, s_loadOptionalText(p.c_str(), &size)) << p;
		EXPECT_EQ(0u, size);
		char hash[65] = "x";
		EXPECT_EQ(0, s_hashSourceFileHex(p.c_str(), hash));
		EXPECT_STREQ("", hash);
	}
}

// Checks the scanner's string readers, its key search, its object cutting and its text counter,
// mostly at the edge of the range they are given. A range's end is exclusive.
TEST_F(ScenarioSource, ScannerReadsStringsKeysAndObjectsInsideTheirRange)
{
	// Backslashes are dropped and the next character kept, by both string readers.
	struct Case {
		const char *text, *key, *expected;
		// This is the result of the range reader. An empty string counts as read there, and an
		// unclosed one fails although the text gathered so far stays in the buffer.
		s32 ok;
	} cases[] = {
		{ R"({"name": "a\"b", "x": "y"})", "name", "a\"b", 1 },
		{ R"({"name": "line\nnext"})", "name", "linennext", 1 },
		{ R"({"name":"back\\slash"})", "name", "back\\slash", 1 },
		{ R"({"name": ""})", "name", "", 1 },
		{ R"({"name": 12})", "name", "", 0 },
		{ R"({"name" "x"})", "name", "", 0 },
		{ R"({"name": "open)", "name", "open", 0 },
		{ R"({"other": 1})", "name", "", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		char out[64] = "junk";
		const char *end = c.text + strlen(c.text);
		EXPECT_EQ(c.ok, s_jsonReadStringValue(c.text, end, c.key, out, sizeof(out)));
		EXPECT_STREQ(c.expected, out);
		char whole[64] = "junk";
		// The whole-text reader judges by content instead: `"name": ""` gives 0 here and 1 above,
		// and the unclosed "open" gives 1 here and 0 above. The two cannot be swapped without
		// checking their callers.
		EXPECT_EQ(c.expected[0] ? 1 : 0, s_jsonStringValueForKey(c.text, c.key, whole, sizeof(whole)));
		EXPECT_STREQ(c.expected, whole);
		char optional[64] = "junk";
		// The optional reader's result is not looked at; a caller sees a missing field as an empty
		// string.
		s_jsonReadOptionalStringValue(c.text, end, c.key, optional, sizeof(optional));
		EXPECT_STREQ(c.expected, optional);
	}
	// Cut at the capacity, still read to the closing quote.
	const char *longText = R"({"k": "abcdefgh", "n": 1})";
	char small[4];
	// Four bytes hold three letters and the terminator. The cut is not reported: the call still
	// succeeds.
	EXPECT_EQ(1, s_jsonReadStringValue(longText, longText + strlen(longText), "k", small, sizeof(small)));
	EXPECT_STREQ("abc", small);

	// A range that cuts the key's first occurrence finds nothing, even with a later one in another row.
	const char *rows = R"([{"team": "red"}, {"team": "blue"}])";
	// Points at the key's opening quote. The quoted key has six characters, so ranges ending 3 or
	// 5 further on cut it, and one ending at 6 just holds it. The pointer returned is the one
	// behind the closing quote.
	const char *first = strstr(rows, "\"team\"");
	EXPECT_EQ(nullptr, s_jsonFindKeyInRange(rows, first + 3, "team"));
	EXPECT_EQ(nullptr, s_jsonFindKeyInRange(rows, first + 5, "team"));
	EXPECT_EQ(first + 6, s_jsonFindKeyInRange(rows, first + 6, "team"));
	const char *second = strstr(first + 1, "\"team\"");
	// Starting one character later skips the opening quote of the first key, so the search finds
	// the second.
	EXPECT_EQ(second + 6, s_jsonFindKeyInRange(first + 1, rows + strlen(rows), "team"));
	EXPECT_EQ(nullptr, s_jsonFindKeyInRange(nullptr, rows, "team"));
	// The range ends right after the colon, so the key is found but nothing of its value lies
	// inside.
	EXPECT_EQ(nullptr, s_jsonValueAfterKey(rows, first + 7, "team")) << "value outside the range";

	// Objects end at the brace that closes them, not at braces inside strings.
	const char *obj = R"(x {"a": "}\"{", "b": {"c": 1}} tail)";
	const char *open = strchr(obj, '{');
	// The result points at the closing brace itself, not behind it. That is why a range ending at
	// this pointer finds no end in the next check.
	const char *close = s_jsonFindObjectEnd(open, obj + strlen(obj));
	ASSERT_NE(nullptr, close);
	EXPECT_STREQ("} tail", close);
	EXPECT_EQ(nullptr, s_jsonFindObjectEnd(open, close));
	// From the position of a key the function goes back to the brace that opens its object and
	// copies that object alone: the inner one, not the whole text. The copy is the caller's to
	// free.
	char *copy = s_jsonObjectForKeyOccurrence(obj, strstr(obj, "\"c\""));
	ASSERT_NE(nullptr, copy);
	EXPECT_STREQ(R"({"c": 1})", copy);
	free(copy);
	EXPECT_EQ(nullptr, s_jsonObjectForKeyOccurrence("no brace", "no brace" + 3));
	EXPECT_EQ(nullptr, s_jsonObjectForKeyOccurrence("{\"open", "{\"open" + 2));

	// Matches do not overlap: "aaaa" holds "aa" twice, where an overlapping count would give
	// three. An empty search text counts as zero instead of matching everywhere.
	EXPECT_EQ(2, s_countTextOccurrences("aaaa", "aa"));
	EXPECT_EQ(3, s_countTextOccurrences("x.y.z.", "."));
	EXPECT_EQ(0, s_countTextOccurrences("abc", ""));
	EXPECT_EQ(0, s_countTextOccurrences(nullptr, "a"));
	char key[200];
	memset(key, 'k', 94);
	key[94] = '\0';
	EXPECT_EQ(0, s_jsonStringValueForKey("{}", key, small, sizeof(small))) << "key plus quotes reaches 96";
}

TEST_F(ScenarioSource, LineAndFieldCuttersSplitInPlace)
{
	// A writable array, as the cutters put terminators into the text and return pointers into it.
	// It mixes both kinds of line ending, and its last line has none.
	char text[] = "one\r\ntwo\tthree\nlast";
	char *cursor = text;
	EXPECT_STREQ("one", s_nextLine(&cursor));
	char *line = s_nextLine(&cursor);
	EXPECT_STREQ("two\tthree", line);
	// Fields are cut through a cursor of their own, so the line cursor still stands at the next
	// line.
	char *fields = line;
	EXPECT_STREQ("two", s_nextField(&fields));
	EXPECT_STREQ("three", s_nextField(&fields));
	// The cursor becomes null once the last piece is handed out. This marks the end, and a further
	// call with it returns null, so a loop can run until it gets null.
	EXPECT_EQ(nullptr, fields);
	EXPECT_STREQ("last", s_nextLine(&cursor));
	EXPECT_EQ(nullptr, cursor);
	EXPECT_EQ(nullptr, s_nextLine(&cursor));
	EXPECT_EQ(nullptr, s_nextLine(nullptr));
	EXPECT_EQ(nullptr, s_nextField(nullptr));
}

// The validation runs again on repeated calls but logs when the scenario differs from the last one
// logged. The second half takes the mesh away and looks at the failure with and without
// strictness.
TEST_F(ScenarioSource, BackgroundSceneIsValidatedAndLoggedOncePerChangeOfScenario)
{
	auto addScenario = [](const char *id, s32 stagenum) {
		asset_entry *s = assetCatalogRegister(id, ASSET_SCENARIO);
		catalogSetPrimaryFile(s, "scene.glb");
		char(*files)[1024] = &s->ext.scenario.scene_file;
		for (s32 i = 0; i < 17; i++) {
			strcpy(files[i], "part.json");
		}
		strcpy(s->ext.scenario.collision_file, "collision.obj");
		s->ext.scenario.stagenum = stagenum;
		return s;
	};
	asset_entry *mapA = assetCatalogRegisterMap("mod:a", 5, "maps");
	asset_entry *mapB = assetCatalogRegisterMap("mod:b", 6, "maps");
	addScenario("mod:scn_a", 5);
	addScenario("mod:scn_b", 6);
	// `none` has stage number 7 and no entry; no scenario is registered for it, so validation
	// returns 0.
	catalog_stage_result_t a = {}, b = {}, none = {};
	a.entry = mapA, a.stagenum = 5;
	b.entry = mapB, b.stagenum = 6;
	none.stagenum = 7;
	// The fake mesh loader reports three triangles, the number the expected log line ends up with.
	g_Fake.colmeshTris = 3;
	const char *lineA = "SCENARIO.SOURCE: validated background scene source 'mod:scn_a' for stage 'mod:a' source=part.json "
						"tris=3; native BG renderer can consume scene.glb";
	LogMark mark;
	EXPECT_EQ(1, scenarioSourceValidateBackgroundGeometryForStage(&a, 0));
	EXPECT_EQ(1, scenarioSourceValidateBackgroundGeometryForStage(&a, 0));
	EXPECT_EQ(1u, mark.count(lineA));
	EXPECT_EQ(1, scenarioSourceValidateBackgroundGeometryForStage(&b, 0));
	EXPECT_EQ(1, scenarioSourceValidateBackgroundGeometryForStage(&a, 0));
	// Two lines for four calls: the repeat for A is silent, and A is logged again after B. Only
	// the latest scenario is remembered, not a list of those seen.
	EXPECT_EQ(2u, mark.count(lineA));
	EXPECT_EQ(0, scenarioSourceValidateBackgroundGeometryForStage(&none, 0));

	// No mesh: silent without strictness, an error line under it.
	g_Fake.colmeshResult = 0;
	// A second scenario for stage 5. Giving it and the map the same category makes the lookup
	// prefer it to "mod:scn_a", as the error line expected below confirms.
	asset_entry *c = addScenario("mod:scn_c", 5);
	strcpy(c->category, "first");
	strcpy(mapA->category, "first");
	LogMark noMesh;
	EXPECT_EQ(0, scenarioSourceValidateBackgroundGeometryForStage(&a, 0));
	EXPECT_EQ(0u, noMesh.count("SCENARIO.SOURCE: background geometry"));
	// From here the same failure is reported. The mark was taken before both calls, so the count
	// of 1 belongs to the strict one.
	assetSourceDebugSetOnlyType(ASSET_SCENARIO);
	EXPECT_EQ(0, scenarioSourceValidateBackgroundGeometryForStage(&a, 0));
	EXPECT_EQ(1u, noMesh.count("SCENARIO.SOURCE: background geometry public scene 'mod:scn_c' produced no renderable "
							   "scene mesh"));
}

// Each block runs in a child process that must exit with code 1 and print the expected text. The
// child builds its own base and catalog, as this test has no fixture to do it.
TEST(ScenarioSourceDeath, FallbackEndsTheProgramWithTheAssetChainSentence)
{
	// In this style the child starts the test program anew and runs up to the block instead of
	// continuing from a plain fork, which matters if threads are running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The scenario has stage number 9 and is still named in the message for stage 5: it is reached
	// through the id derived from "mod:m".
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_fatal");
				assetCatalogInit();
				asset_entry *map = assetCatalogRegisterMap("mod:m", 5, "maps");
				asset_entry *s = assetCatalogRegister("mod:scenario_m", ASSET_SCENARIO);
				s->ext.scenario.stagenum = 9;
				catalog_stage_result_t stage = {};
				stage.entry = map;
				stage.stagenum = 5;
				scenarioSourceFatalRuntimeFallbackForStage(&stage, 0, "pads", 12, "pads source compile failed");
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.FALLBACK: Scenario stage 'mod:m' cannot use legacy pads id=12 after public "
							 ".qvscenario source activation failed for 'mod:scenario_m' (pads source compile failed); "
							 "runtime ROM/RomProvider fallback after extraction is an asset-chain failure."));
	// The package the player can act on: its file, and for a mod's package the mod and its folder.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_fatal_pkg");
				assetCatalogInit();
				asset_entry *map = assetCatalogRegisterMap("base:m", 5, "maps");
				asset_entry *s = assetCatalogRegister("base:scenario_m", ASSET_SCENARIO);
				s->ext.scenario.stagenum = 5;
				snprintf(s->ext.scenario.pads_file, sizeof(s->ext.scenario.pads_file), "%s",
						"data/scenarios/m.qvscenario::pads.json");
				catalog_stage_result_t stage = {};
				stage.entry = map;
				stage.stagenum = 5;
				scenarioSourceFatalRuntimeFallbackForStage(&stage, 0, "pads", 12, "pads source compile failed");
			},
			::testing::ExitedWithCode(1),
			scntest::literal("runtime ROM/RomProvider fallback after extraction is an asset-chain failure. Package: "
							 "data/scenarios/m.qvscenario. Delete that file and start the game again: it is rebuilt "
							 "from your ROM."));
	// The mod is set up inside the block, so it exists in this child alone. The pads field is
	// empty here, and the package in the message comes from the scene file.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_fatal_mod");
				assetCatalogInit();
				snprintf(s_RingMod.id, sizeof(s_RingMod.id), "ringmod");
				snprintf(s_RingMod.dirpath, sizeof(s_RingMod.dirpath), "mods/ringmod");
				s_HaveRingMod = true;
				asset_entry *map = assetCatalogRegisterMap("ringmod:m", 5, "maps");
				asset_entry *s = assetCatalogRegister("ringmod:scenario_m", ASSET_SCENARIO);
				s->ext.scenario.stagenum = 5;
				snprintf(s->ext.scenario.scene_file, sizeof(s->ext.scenario.scene_file), "%s",
						"mods/ringmod/scenarios/m.qvscenario::scene.glb");
				catalog_stage_result_t stage = {};
				stage.entry = map;
				stage.stagenum = 5;
				scenarioSourceFatalRuntimeFallbackForStage(&stage, 0, "pads", 12, "pads source compile failed");
			},
			::testing::ExitedWithCode(1),
			scntest::literal("Package: mods/ringmod/scenarios/m.qvscenario. It comes from mod 'ringmod' (mods/ringmod): "
							 "disable or remove that mod to play this stage."));
	// Nothing is known in this call, and the message must still be complete: a null stage prints
	// as '?', an empty kind as "payload", a null reason as "source load failed", and the advice
	// changes because there is no package to name.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_fatal2");
				assetCatalogInit();
				scenarioSourceFatalRuntimeFallbackForStage(nullptr, 0, "", -1, nullptr);
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.FALLBACK: Scenario stage '?' cannot use legacy payload id=-1 after public "
							 ".qvscenario source activation failed for '(missing scenario source)' (source load failed); "
							 "runtime ROM/RomProvider fallback after extraction is an asset-chain failure. No scenario "
							 "package provides this stage: reinstall the game."));
}

} // namespace
