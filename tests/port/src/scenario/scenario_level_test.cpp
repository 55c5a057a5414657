// The level graph: activation over generated packages (groups, identity, table bindings, the generated navigation
// binding, trigger volume nodes against rows, the note lines), the census against one search per kind, the volumes
// reader, the pad-room decision and the level tick with their runtime failures.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "../catalog/catalog_svc_fake.h"
#include "scenario/scenario_source_level.h"
#include "scenario_stage_test_util.h"

namespace {

using json = nlohmann::json;
const char *const kScenario = "mod:scenario_stage";

// The catalog fake, the catalog and the active graph state are globals that outlive a test, so
// this fixture resets all three on both sides of each test. A test may therefore leave a
// half-built activation behind, as the failure cases do, without changing the result of the next
// one.
class ScenarioLevel : public ::testing::Test {
protected:
	std::string base;
	scnstage::StagePool pool;
	void SetUp() override
	{
		g_Fake.reset();
		// The running test's name is part of the folder name, so case 0 of one test does not share
		// a package with case 0 of another.
		base = romtest::startBase(std::string("scenario_level_")
				+ ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		// Zero takes back the strictness a test may have set. Left on, it would turn the next
		// test's ordinary reported failure into the end of the program.
		assetSourceDebugSetOnlyType(0);
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
		g_Fake.reset();
	}
};

// The index i goes into the id alone. Pad and room are written as references, so volume(0, 2, 2)
// gives "pad_2" and "room_2", and the reader has to take the numbers back out of those texts. The
// box runs from 0 to 10 on each axis, which the inverted case later breaks with a minimum of 11.
json volume(int i, int pad, int room)
{
	return { { "volume_id", "volume_" + std::to_string(i) }, { "pad_ref", "pad_" + std::to_string(pad) },
		{ "kind", "objective.room" }, { "room_ref", "room_" + std::to_string(room) }, { "shape", "aabb" },
		{ "min", { 0, 0, 0 } }, { "max", { 10, 10, 10 } } };
}

/* The fixture stage with an activation-ready level; level keys given replace the defaults. */
json levelDesc(json level = json::object())
{
	// The default volume has pad 2 and room 2, which the good activation test looks for in the
	// state.
	json l = { { "scenario", kScenario }, { "kind", "any" }, { "volumes", { volume(0, 2, 2) } } };
	// The merge replaces whole top-level keys. A case that gives "volumes" replaces the default
	// list and does not add to it, while a case that gives "edits" keeps the default volume.
	l.update(level);
	return { { "level", l } };
}

std::vector<std::string> graphNotes(const LogMark &mark)
{
	return mark.matching("SCENARIO.GRAPH: ");
}

/* The ring keeps the start of a long line: a ring line matches a text it begins. */
bool sameLine(const std::string &ring, const std::string &text)
{
	// The prefix rule applies from 200 characters on. A shorter ring line has to equal the text in
	// full, so a note that stops early at 40 characters fails here and does not pass as a cut one.
	return ring == text || (ring.size() >= 200 && text.compare(0, ring.size(), ring) == 0);
}

// Reads one member out of the finished archive with unzip, so the expected values come from the
// bytes in the package and not from the loader under test. The filter is appended to the shell
// command as it stands and must begin with its own pipe sign, as in " | wc -c". An empty filter
// returns the member's text.
std::string member(const scnstage::Stage &stage, const std::string &name, const char *filter = "")
{
	std::string out;
	romtest::sh("unzip -p '" + stage.archive + "' '" + name + "'" + filter, &out);
	// Trailing newlines, blanks and dashes are dropped so that the output can be compared as a
	// plain value. A member whose text really ends in one of them comes back shorter.
	while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '-')) {
		out.pop_back();
	}
	return out;
}

TEST_F(ScenarioLevel, GoodActivationCommitsTheStateAndWritesTheNotesInOrder)
{
	scnstage::Stage stage;
	ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, 0, levelDesc()));
	// The mark is set after the package is built, so the notes counted below are those of the
	// activation and the exact total of 79 can hold.
	LogMark mark;
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage.result, 0));
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	// A member is named by the archive path, two colons and the path inside the archive. Every
	// bound path and every note below is built from this prefix.
	const std::string a = stage.archive + "::";
	EXPECT_EQ(1, s->level_graph_active);
	EXPECT_STREQ(kScenario, s->scenario_id);
	EXPECT_STREQ(kScenario, s->level_global_settings_scenario);
	EXPECT_STREQ("any", s->level_global_settings_kind);
	EXPECT_EQ(a + "navigation/waypoints.json", s->waypoints_path);
	EXPECT_EQ(1, s->level_volume_count);
	EXPECT_EQ(2, s->level_volumes[0].padnum);
	EXPECT_EQ(2, s->level_volumes[0].room);
	EXPECT_EQ(1, s->level_ai_kneel_node_count);
	EXPECT_EQ(1, s->level_volume_node_count);
	EXPECT_EQ(0, s->mission_graph_active) << "no mission is found";
	// Digests and counts the binding accepted are those python wrote; the pads digest is the member's own.
	EXPECT_EQ(member(stage, "pads.json", " | sha256sum | cut -c1-64"), s->nav_source_hashes.pads);
	EXPECT_EQ(8, s->nav_source_counts.pads);
	EXPECT_EQ(1, s->nav_source_counts.paths);

	// The activation note prints the graph's size in bytes, which depends on the generated text,
	// so it is measured from the member and not written as a constant.
	const std::string size = member(stage, "level.graph.json", " | wc -c");
	// These nine texts are the first nine notes in their order: the eight summaries and then the
	// first AI family. The loop below compares by index, so a new note placed among them shifts
	// the rest and fails the test even when every text is still written.
	const std::vector<std::string> golden = {
		"SCENARIO.GRAPH: activated level graph 'mod:scenario_stage' path=" + a + "level.graph.json bytes=" + size
				+ " stage='mod:stage'",
		"SCENARIO.GRAPH: table refs 'mod:scenario_stage' portals=" + a + "portals.json pads=" + a + "pads.json spawns="
				+ a + "spawns.json setup=" + a + "setup.fields.json ai=" + a + "ai/ailists.json objects=" + a
				+ "objects.json volumes=" + a + "volumes.json objectives=" + a + "objectives.json waypoints=" + a
				+ "navigation/waypoints.json waygroups=" + a + "navigation/waygroups.json covers=" + a
				+ "navigation/covers.json paths=" + a + "navigation/paths.json",
		"SCENARIO.GRAPH: global settings source '" + a
				+ "level.graph.json' nodes=1 scenario='mod:scenario_stage' kind='any' "
				  "backend=graph.global.settings+level.graph.nodes",
		"SCENARIO.GRAPH: volume source '" + a + "volumes.json' volumes=1 backend=graph.trigger.volumes+volumes.json",
		"SCENARIO.GRAPH: pad source '" + a + "pads.json' nodes=1 backend=graph.pads+pads.json",
		"SCENARIO.GRAPH: navigation generate source '" + a + "navigation.ini' cache=" + a
				+ "_meta/generated-navmesh.json nodes=1 source_counts=pads:8,volumes:1,waypoints:0,waygroups:0,covers:0,"
				  "paths:1 source_hashes=sha256 capabilities=walk,jump,drop,wall,ceiling "
				  "backend=graph.navigation.generate+navigation.ini+generated-navmesh.json",
		"SCENARIO.GRAPH: trigger volume nodes '" + a
				+ "level.graph.json' nodes=1 rows=1 backend=graph.trigger.volumes+level.graph.nodes+volumes.json",
		"SCENARIO.GRAPH: AI list source '" + a + "ai/ailists.json' nodes=1 backend=graph.ai.lists+ai/ailists.json",
		"SCENARIO.GRAPH: AI basic/lifecycle actions '" + a
				+ "level.graph.json' stop=1 kneel=1 surrender=1 fade_out=1 remove_chr=1 "
				  "backend=graph.ai.action.character_lifecycle+ai/ailists.json",
	};
	const std::vector<std::string> notes = graphNotes(mark);
	ASSERT_EQ(8u + 70u + 1u, notes.size()) << "eight summaries, seventy AI families and the path line";
	for (size_t i = 0; i < golden.size(); i++) {
		EXPECT_TRUE(sameLine(notes[i], golden[i])) << notes[i] << "\n" << golden[i];
	}
	// The path line stands between the list-control and the pad families; the last family ends the notes.
	size_t pathLine = 0;
	// Searching backwards from position 0 can match at the start of the line alone, so this is a
	// test for a prefix. The index is found by searching because the path line stands somewhere
	// inside the seventy family lines, and its two neighbours are then checked from it.
	for (size_t i = 0; i < notes.size(); i++) {
		pathLine = notes[i].rfind("SCENARIO.GRAPH: path source '", 0) == 0 ? i : pathLine;
	}
	EXPECT_NE(std::string::npos, notes[pathLine - 1].find("AI list-control actions"));
	EXPECT_NE(std::string::npos, notes[pathLine + 1].find("AI pad actions"));
	EXPECT_TRUE(sameLine(notes[pathLine],
			"SCENARIO.GRAPH: path source '" + a
					+ "navigation/paths.json' nodes=1 backend=graph.navigation.paths+navigation/paths.json"));
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.GRAPH: AI vehicle motion actions '" + a
											 + "level.graph.json' hovercar_begin_path=1 set_vehicle_speed=1 "
											   "set_rotor_speed=1 backend=graph.ai.action.vehicle+navigation/paths.json"));
}

struct FailCase {
	const char *name;
	json level;            // level keys over the defaults
	json defects;          // the generator's defects
	const char *reason;    // the reported reason
	const char *at;        // the member whose path is reported
};

TEST_F(ScenarioLevel, EveryBrokenActivationReportsItsReasonAndLeavesTheStateZero)
{
	// The text stops just before the comma after the first count, so one edit can put a second
	// blank in front of the 8 and leave the rest of the cache file unchanged.
	const std::string cacheCounts = "\"source_counts\": { \"pads\": 8";
	// Several cases keep the JSON valid and break the exact text. Dropping the blank after "kind":
	// hides the stop node from the count, and a doubled blank in the counts fails although the
	// number is still 8. In "another scenario first" the right id still occurs under "note", so
	// finding it anywhere in the file is not enough. Where two node kinds are missing, the
	// settings node is the one reported. Kneel fails with 0 nodes and with 2, since exactly one is
	// wanted.
	const std::vector<FailCase> cases = {
		{ "two kneel nodes", { { "kind_counts", { { "scenario.ai.action.kneel", 2 } } } }, json::array(),
				"missing executable AI basic/lifecycle action source nodes", "level.graph.json" },
		{ "no kneel node", { { "kind_counts", { { "scenario.ai.action.kneel", 0 } } } }, json::array(),
				"missing executable AI basic/lifecycle action source nodes", "level.graph.json" },
		{ "stop without its blank",
				{ { "edits", { { "level.graph.json", "\"kind\": \"scenario.ai.action.stop\"",
								   "\"kind\":\"scenario.ai.action.stop\"" } } } },
				json::array(), "missing executable AI basic/lifecycle action source nodes", "level.graph.json" },
		{ "settings and a pad action missing",
				{ { "kind_counts", { { "scenario.global.settings.source", 0 }, { "scenario.ai.action.walk_to_pad", 0 } } } },
				json::array(), "missing executable global settings source node", "level.graph.json" },
		{ "another scenario first",
				{ { "edits", { { "level.graph.json", "\"scenario\": \"mod:scenario_stage\"", "\"scenario\": \"mod:other\", \"note\": \"mod:scenario_stage\"" } } } },
				json::array(), "global settings source scenario mismatch", "level.graph.json" },
		{ "no waypoints key", { { "tables", { { "waypoints", nullptr } } } }, json::array(),
				"missing level graph table 'waypoints'", "level.graph.json" },
		{ "a nested table of another archive", { { "tables", { { "pads", "/elsewhere.zip::pads.json" } } } },
				json::array(), "invalid level graph table 'pads'", "level.graph.json" },
		{ "two volume nodes, three rows",
				{ { "volume_nodes", 2 }, { "volumes", { volume(0, 1, 1), volume(1, 2, 1), volume(2, 3, 2) } } },
				json::array(), "trigger volume node count differs from volumes.json rows", "level.graph.json" },
		{ "a bad volume row", { { "volumes", { volume(0, 1, 1), json::object() } } }, json::array(),
				"missing executable level volume source rows", "volumes.json" },
		{ "no navigation source text",
				{ { "edits", { { "level.graph.json", "\"source\": \"navigation.ini\"", "\"source\": \"nav.ini\"" } } } },
				json::array(), "missing navigation.generate source/cache binding", "level.graph.json" },
		{ "no scene", json::object(), { "drop:scene.glb" }, "navigation surface/collision source hash load failed", "level.graph.json" },
		{ "an empty contract", json::object(), { "zero:navigation.ini" }, "navigation.generate source load failed", "navigation.ini" },
		{ "a contract line missing",
				{ { "edits", { { "navigation.ini", "supports_wall = true", "supports_wall = false" } } } }, json::array(),
				"navigation.ini missing deterministic nav generation contract", "navigation.ini" },
		{ "a table of another schema", json::object(), { "schema:spawns.json" },
				"navigation source table hash/count load failed", "level.graph.json" },
		{ "no cache", json::object(), { "drop:_meta/generated-navmesh.json" },
				"generated navmesh cache metadata load failed", "_meta/generated-navmesh.json" },
		{ "the cache not cache-only",
				{ { "edits", { { "_meta/generated-navmesh.json", "\"cache_only\": true", "\"cache_only\": false" } } } },
				json::array(), "generated navmesh metadata missing deterministic cache contract", "_meta/generated-navmesh.json" },
		{ "two blanks in the counts",
				{ { "edits", { { "_meta/generated-navmesh.json", cacheCounts, "\"source_counts\": { \"pads\":  8" } } } },
				json::array(), "generated navmesh metadata source counts mismatch public navigation tables", "_meta/generated-navmesh.json" },
		{ "one changed byte in a hashed member",
				{ { "edits", { { "pads.json", "\"room_1\"", "\"room_9\"" } } } }, json::array(),
				"generated navmesh metadata source hashes mismatch public navigation inputs", "_meta/generated-navmesh.json" },
	};
	int n = 0;
	for (const FailCase &c : cases) {
		SCOPED_TRACE(c.name);
		scnstage::Stage stage;
		json desc = levelDesc(c.level);
		// The defects stand beside "level" in the description and not inside it. They damage or
		// drop members of the generated package, while the level keys shape its contents.
		desc["defects"] = c.defects;
		ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, n++, desc));
		LogMark mark;
		EXPECT_EQ(0, scenarioSourceActivateGraphsForStage(&stage.result, 0));
		EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.GRAPH: graph source 'mod:scenario_stage' at " + stage.archive + "::"
											 + c.at + " is not usable (" + c.reason + ")"));
		// One report in all; its start, which the log ring never cuts whatever the folder's length.
		EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: graph source '"));
		EXPECT_EQ(0u, mark.count("activated level graph"));
		// Whichever step failed, nothing bound before it may remain. The flag, the counts and the
		// table paths read as they do after a reset, so later code cannot work from half an
		// activation.
		const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
		EXPECT_EQ(0, s->level_graph_active);
		EXPECT_EQ(0, s->level_ai_kneel_node_count);
		EXPECT_EQ(0, s->level_volume_count);
		EXPECT_STREQ("", s->pads_path);
	}
}

TEST_F(ScenarioLevel, NoVolumeNodesWithAnEmptyTablePassAndNestedTablesOfTheOwnArchiveBindUnchanged)
{
	// The volume table is empty here, so a graph without volume nodes agrees with it: zero nodes
	// against zero rows. The same mismatch check refuses two nodes against three rows in the
	// failure table.
	scnstage::Stage stage;
	ASSERT_TRUE(scnstage::makeFixtureCase(&stage, base, 0,
			levelDesc({ { "volumes", json::array() }, { "tables", { { "pads", "@::pads.json" } } } })));
	// The nested value names the package's own archive, known only once it is written; values are read up to 159
	// characters, so the archive is named through a short link.
	const std::string link = "/tmp/qv_level_" + std::to_string(getpid()) + ".qvscenario";
	ASSERT_EQ(0, romtest::sh("ln -sfn '" + stage.archive + "' '" + link + "'"));
	// The nested value has to stand in two places, the catalog entry's pads file and the graph's
	// own table, so both are rewritten to name the archive through the link.
	snprintf(stage.scenario->ext.scenario.pads_file, sizeof(stage.scenario->ext.scenario.pads_file), "%s::pads.json",
			link.c_str());
	std::string graph = member(stage, "level.graph.json");
	const size_t at = graph.find("\"@::pads.json\"");
	ASSERT_NE(std::string::npos, at);
	// The search found the opening quote, so the placeholder is one character further on. Exactly
	// that one character is replaced, which leaves "::pads.json" and both quotes as they were.
	graph.replace(at + 1, 1, link);
	const std::string file = base + "/level.graph.json";
	{
		// The inner block closes the stream, so the text is on disk before the activation opens
		// the file.
		std::ofstream f(file, std::ios::binary);
		f << graph;
	}
	strcpy(stage.scenario->ext.scenario.level_graph_file, file.c_str());
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage.result, 1));
	// A value that already names an archive is bound as it was written. Putting the package's own
	// prefix in front of it would give a path with two archives in it.
	EXPECT_EQ(link + "::pads.json", s_ActiveScenarioGraphs.pads_path);
	EXPECT_EQ(file, s_ActiveScenarioGraphs.level_graph_path);
	EXPECT_EQ(0, s_ActiveScenarioGraphs.level_volume_count);
	// No rows means a null pointer together with the zero count, and not an empty allocation.
	EXPECT_EQ(nullptr, s_ActiveScenarioGraphs.level_volumes);
	remove(link.c_str());
}

TEST_F(ScenarioLevel, NoScenarioIsSilentUnlessStrict)
{
	catalog_stage_result_t stage = {};
	stage.stagenum = 0x26;
	LogMark mark;
	EXPECT_EQ(0, scenarioSourceActivateGraphsForStage(&stage, 0));
	EXPECT_EQ(0u, mark.count("SCENARIO.GRAPH"));
	// Strictness is set before the death test, so the child process starts with it. The child ends
	// and this process goes on, which is why TearDown has to clear the setting.
	assetSourceDebugSetOnlyType(ASSET_SCENARIO);
	EXPECT_DEATH(scenarioSourceActivateGraphsForStage(&stage, 0),
			scntest::literal("ASSET.SOURCE_ONLY: Scenario graph source '?' at (missing) is not usable (no scenario "
							 "catalog entry)"));
}

// [SECTION] census

TEST(ScenarioLevelCensus, OnePassCountsEqualOneSearchPerKind)
{
	const std::string stop = "\"kind\": \"scenario.ai.action.stop\"";
	const std::string kneel = "\"kind\": \"scenario.ai.action.kneel\"";
	// Each text is counted in two ways that must agree, also where matches touch or nest. In the
	// last one a single quote both closes the first match and opens the second, so the result
	// depends on where the search goes on after a match. The longer name "stopx" and the text
	// without its closing quote must not count as stop.
	const std::vector<std::string> texts = {
		"",
		stop + stop, // the second shares the first's closing quote: one
		stop + "," + stop,
		"\"kind\": " + stop, // a census text inside a broken one
		"\"kind\": \"\"kind\": \"scenario.ai.action.stop\"",
		stop.substr(0, stop.size() - 1), // unterminated
		"\"kind\": \"scenario.ai.action.stopx\"" + kneel,
		"\"kind\":  \"scenario.ai.action.stop\"",
		stop + kneel + stop.substr(1),
		"\"kind\": \"scenario.ai.action.stop\"kind\": \"scenario.ai.action.stop\"",
	};
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	for (const std::string &t : texts) {
		SCOPED_TRACE(t);
		// The state is zeroed for each text so that no count carries over from the one before.
		scenario_source_graph_state state = {};
		s_levelGraphCensus(t.c_str(), &state);
		for (s32 i = 0; i < n; i++) {
			const std::string needle = "\"kind\": \"" + std::string(kinds[i].kind) + "\"";
			// A plain search for the full quoted text of one kind is slow but simple, so it serves
			// as the reference for the single pass that counts every kind together. The exact
			// spelling, with one blank after the colon, is part of what is compared.
			ASSERT_EQ(s_countTextOccurrences(t.c_str(), needle.c_str()), *scenarioSourceNodeCount(&state, &kinds[i]))
					<< kinds[i].kind;
		}
	}
}

// [SECTION] volumes

TEST(ScenarioLevelVolumes, RowsLoadInFileOrderAndOneBadRowRejectsTheFile)
{
	auto text = [](std::vector<json> rows) { return scnstage::table("qv2.scenario.volumes.v1", rows); };
	// From here on each variant starts as a good row and breaks or stretches one key, so a refusal
	// can be put down to that key.
	json noRoom = volume(1, 4, 0);
	noRoom["room_ref"] = "lobby";
	json badShape = volume(1, 4, 1);
	badShape["shape"] = "sphere";
	json noPad = volume(1, 4, 1);
	noPad["pad_ref"] = "start";
	json inverted = volume(1, 4, 1);
	inverted["min"] = { 0, 11, 0 };
	json noMax = volume(1, 4, 1);
	noMax.erase("max");
	json longId = volume(1, 4, 1);
	longId["volume_id"] = std::string(40, 'v');
	// A room reference without a number is accepted and becomes -1, while a pad reference without
	// one is refused. The sphere case puts a good row first and still expects a count of 0,
	// because one bad row rejects the whole file and the rows before it are not kept.
	const struct {
		const char *name;
		std::string text;
		s32 ok;
		s32 count;
	} cases[] = {
		{ "empty rows", text({}), 1, 0 },
		{ "two rows", text({ volume(0, 3, 2), volume(1, 5, 7) }), 1, 2 },
		{ "a room without a number", text({ noRoom }), 1, 1 },
		{ "an id cut to 31", text({ longId }), 1, 1 },
		{ "a sphere", text({ volume(0, 3, 2), badShape }), 0, 0 },
		{ "a pad without a number", text({ noPad }), 0, 0 },
		{ "min above max", text({ inverted }), 0, 0 },
		{ "no max", text({ noMax }), 0, 0 },
		{ "another schema", scnstage::table("qv2.scenario.pads.v1", { volume(0, 3, 2) }), 0, 0 },
		{ "rows not an array", "{\"schema\": \"qv2.scenario.volumes.v1\", \"rows\": {}}", 0, 0 },
		{ "an element not an object", "{\"schema\": \"qv2.scenario.volumes.v1\", \"rows\": [1]}", 0, 0 },
		{ "an unterminated row", "{\"schema\": \"qv2.scenario.volumes.v1\", \"rows\": [{\"volume_id\": \"a\"", 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The outputs start as a pointer and a count the reader would not produce. The checks
		// below therefore show that it writes both, also when it refuses the text.
		scenario_source_volume_row *rows = (scenario_source_volume_row *)1;
		s32 count = -1;
		EXPECT_EQ(c.ok, s_parseLevelVolumeRows(c.text.c_str(), &rows, &count));
		EXPECT_EQ(c.count, count);
		EXPECT_EQ(c.count == 0, rows == nullptr);
		if (c.count == 2) {
			EXPECT_STREQ("volume_1", rows[1].id);
			EXPECT_EQ(5, rows[1].padnum);
			EXPECT_EQ(7, rows[1].room);
			EXPECT_EQ(10.0f, rows[1].max[2]);
		} else if (c.count == 1) {
			// A single accepted row comes from noRoom or longId. The first gives room -1 and the
			// eight letters of "volume_1". The second gives room 1 and an id cut from 40 to 31
			// characters.
			EXPECT_EQ(std::string(c.name) == "a room without a number" ? -1 : 1, rows[0].room);
			EXPECT_EQ(std::string(c.name) == "an id cut to 31" ? 31u : 8u, strlen(rows[0].id));
		}
		// The caller owns the rows it gets back. Freeing the null pointer of an empty or refused
		// table does nothing.
		free(rows);
	}
	scenario_source_volume_row *rows = nullptr;
	s32 count = 0;
	EXPECT_EQ(0, s_loadLevelVolumeSourceRows("", &rows, &count));
	EXPECT_EQ(0, s_loadLevelVolumeSourceRows("/nonexistent/volumes.json", &rows, &count));
}

/* An active level graph with the given rows (owned by the state). */
void activeWith(std::vector<scenario_source_volume_row> rows)
{
	// The reset comes before any field is set. The state owns its volume rows, so writing a new
	// pointer over the old one would lose those of the activation before.
	s_resetActiveScenarioGraphs();
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	strcpy(s->scenario_id, "mod:s");
	strcpy(s->level_graph_path, "pkg::level.graph.json");
	strcpy(s->volumes_path, "pkg::volumes.json");
	strcpy(s->level_global_settings_scenario, "mod:s");
	strcpy(s->level_global_settings_kind, "any");
	s->level_global_settings_node_count = 1;
	s->level_volume_count = (s32)rows.size();
	// The extra byte keeps the size above zero for an empty list, where malloc may otherwise
	// return null. The copy below is skipped for an empty list because its data pointer may be
	// null.
	s->level_volumes = (scenario_source_volume_row *)malloc(rows.size() * sizeof(rows[0]) + 1);
	if (!rows.empty()) {
		memcpy(s->level_volumes, rows.data(), rows.size() * sizeof(rows[0]));
	}
	s->level_graph_active = 1;
}

scenario_source_volume_row row(s32 pad, s32 room, const char *shape = "aabb")
{
	scenario_source_volume_row r = {};
	strcpy(r.shape, shape);
	r.padnum = pad;
	r.room = room;
	return r;
}

// These tests build no package. They fill the active state by hand through activeWith, so each
// runtime check can be tried against a state that a real activation would have refused.
class ScenarioLevelRuntime : public ::testing::Test {
protected:
	void TearDown() override
	{
		assetSourceDebugSetOnlyType(0);
		s_resetActiveScenarioGraphs();
	}
};

TEST_F(ScenarioLevelRuntime, PadRoomDecisions)
{
	// The result tells whether the graph could decide, and matches tells what it decided. Pad 3
	// with room 5 gives 1 and 0: there is a row, and it names another room. Pad 4 has rows for
	// rooms 6 and 1, and asking for 6 matches because its first row is used. Room -1 and negative
	// pads give no answer and no warning, while a pad without a usable row gives no answer and one
	// warning.
	const struct {
		const char *name;
		s32 active;
		s32 pad, room;
		s32 result, matches;
		const char *warning; // null: none
	} cases[] = {
		{ "no active graph", 0, 3, 2, 0, 0, nullptr },
		{ "room -1 at once", 1, 3, -1, 0, 0, nullptr },
		{ "a negative pad", 1, -1, 2, 0, 0, nullptr },
		{ "the pad's room", 1, 3, 2, 1, 1, nullptr },
		{ "another room", 1, 3, 5, 1, 0, nullptr },
		{ "the first row of a pad", 1, 4, 6, 1, 1, nullptr },
		{ "a pad without a row", 1, 9, 2, 0, 0, "runtime pad was not present in volumes.json" },
		{ "a row without a room", 1, 7, 2, 0, 0, "volume row is not executable trigger source" },
		{ "a row of another shape", 1, 8, 2, 0, 0, "volume row is not executable trigger source" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Every case needs a fresh activation, because a report is written once per activation and
		// a second case would otherwise find its warning already used up.
		activeWith({ row(3, 2), row(4, 6), row(4, 1), row(7, -1), row(8, 2, "sphere") });
		s_ActiveScenarioGraphs.level_graph_active = c.active;
		LogMark mark;
		// Starting from -1 shows that the count is written in every case, also where the graph
		// gives no answer.
		s32 matches = -1;
		EXPECT_EQ(c.result, scenarioSourceLevelGraphCheckPadRoom(c.pad, c.room, "objective.enter_room", &matches));
		EXPECT_EQ(c.matches, matches);
		const std::string warning = "SCENARIO.GRAPH: cannot bind trigger volume pad=" + std::to_string(c.pad)
				+ " room=" + std::to_string(c.room) + " for 'mod:s' (" + (c.warning ? c.warning : "") + ")";
		EXPECT_EQ(c.warning ? 1u : 0u, mark.count(warning.c_str()));
		EXPECT_EQ(c.result ? 1u : 0u, mark.count("SCENARIO.GRAPH: trigger volume evaluated from graph source"));
	}
}

TEST_F(ScenarioLevelRuntime, EachReportIsWrittenOncePerActivation)
{
	activeWith({ row(3, 2) });
	LogMark mark;
	s32 m = 0;
	// A null reason is logged as "runtime". The next call is decided as well, with 0 matches, but
	// adds no line.
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 2, nullptr, &m));
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 4, "objective.throw_in_room", &m));
	EXPECT_EQ(0, m);
	EXPECT_EQ(0, scenarioSourceLevelGraphCheckPadRoom(10, 2, "x", &m));
	// Pad 11 differs from pad 10 and still adds no second warning, so the limit is one per
	// activation and not one per pad. The null pointer shows that a caller may leave out the match
	// count.
	EXPECT_EQ(0, scenarioSourceLevelGraphCheckPadRoom(11, 2, "x", nullptr));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: trigger volume evaluated from graph source 'pkg::volumes.json' pad=3 "
							 "room=2 source_room=2 matched=1 reason=runtime backend=graph.trigger.volumes+objective.status"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: trigger volume evaluated"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: cannot bind trigger volume"));
	EXPECT_EQ(1, scenarioSourceLevelGraphRecordTick("lvTick.start"));
	EXPECT_EQ(1, scenarioSourceLevelGraphRecordTick(""));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: level tick from graph source 'pkg::level.graph.json' scenario='mod:s' "
							 "kind='any' reason=lvTick.start backend=graph.global.settings+level.tick"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: level tick from graph source"));
	activeWith({ row(3, 2) }); // a new activation logs again
	EXPECT_EQ(1, scenarioSourceLevelGraphRecordTick(nullptr));
	EXPECT_EQ(1u, mark.count("reason=runtime backend=graph.global.settings+level.tick"));
}

TEST_F(ScenarioLevelRuntime, LevelTickConfirmations)
{
	const struct {
		const char *name;
		// The lambdas capture nothing, so they convert to plain function pointers. Each changes
		// one field of a good state, which ties the reported reason to that field.
		void (*change)(scenario_source_graph_state *);
		s32 result;
		const char *reason; // null: confirmed
	} cases[] = {
		{ "no active graph", [](scenario_source_graph_state *s) { s->level_graph_active = 0; }, 1, nullptr },
		{ "the identity holds", [](scenario_source_graph_state *) {}, 1, nullptr },
		{ "no graph path", [](scenario_source_graph_state *s) { s->level_graph_path[0] = '\0'; }, 0,
				"missing level graph source path" },
		{ "no kind", [](scenario_source_graph_state *s) { s->level_global_settings_kind[0] = '\0'; }, 0,
				"missing global settings runtime identity" },
		{ "two settings nodes", [](scenario_source_graph_state *s) { s->level_global_settings_node_count = 2; }, 0,
				"missing executable global settings source node" },
		{ "another scenario", [](scenario_source_graph_state *s) { strcpy(s->level_global_settings_scenario, "x:y"); },
				0, "global settings source scenario mismatch" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		activeWith({});
		c.change(&s_ActiveScenarioGraphs);
		LogMark mark;
		EXPECT_EQ(c.result, scenarioSourceLevelGraphRecordTick("lvTick.start"));
		if (c.reason) {
			// A cleared path is printed as "(missing)", so the expected text is chosen from the
			// state after the change has been made.
			const std::string path = s_ActiveScenarioGraphs.level_graph_path[0] ? "pkg::level.graph.json" : "(missing)";
			EXPECT_EQ(1u, mark.count(("SCENARIO.GRAPH: cannot level tick for 'mod:s' from source '" + path + "' ("
											 + c.reason + ")")
											  .c_str()));
		}
	}
	EXPECT_EQ(0, s_scenarioGraphRuntimeFailure(nullptr, nullptr));
}

TEST_F(ScenarioLevelRuntime, RuntimeFailuresAreFatalUnderStrictness)
{
	activeWith({ row(3, -1) });
	assetSourceDebugSetOnlyType(ASSET_SCENARIO);
	EXPECT_DEATH(scenarioSourceLevelGraphCheckPadRoom(3, 2, "objective.enter_room", nullptr),
			scntest::literal("ASSET.SOURCE_ONLY: level graph 'mod:s' cannot bind trigger volume pad=3 room=2 from "
							 "public source 'pkg::volumes.json' (volume row is not executable trigger source); refusing "
							 "legacy-only trigger evaluation."));
	// The death test above ended a child process, so the state here is still the good one with its
	// single row. Clearing the kind now gives the tick its own failure.
	s_ActiveScenarioGraphs.level_global_settings_kind[0] = '\0';
	EXPECT_DEATH(scenarioSourceLevelGraphRecordTick("lvTick.start"),
			scntest::literal("ASSET.SOURCE_ONLY: level graph 'mod:s' cannot level tick from public source "
							 "'pkg::level.graph.json' (missing global settings runtime identity); refusing legacy-only "
							 "level behavior."));
}

} // namespace
