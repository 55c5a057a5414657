// The stage package builder: the default package the build wrote (its checkers, the real catalog walk, the level
// graph activation, the setup compile, pads with generated navigation, portals and tiles), broken source tables
// refused with their readers' messages, and the tool's own readers of stage.json, the colours and the scene.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>

#include "asset_archive_policy.h"
#include "loaderwalker.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"
#include "scenario_scene_internal.h"
#include "scenario/scenario_source_level.h"
#include "scenario/scenario_source_setup.h"
#include "scenario_stage_test_util.h"
#include "stagepack.h"

namespace {

using json = nlohmann::json;

// Path of the package that the build itself produces, so the tests using it need that build step
// to have run. Tests that build packages write them under base instead.
std::string defaultPackage()
{
	return romtest::binaryDir() + "/bin/content/scenarios/qv_default_stage.qvscenario";
}

// The source folder the default package is built from, inside the source tree. Tests pass it to
// the builder as input or spoil a copy made by copySources, so the tree itself stays as it is.
std::string defaultSources()
{
	return romtest::sourceDir() + "/content/stages/default";
}

// The asset catalog and the active level graphs are state of the whole process, so they are
// cleared both before and after each test. Without that, an entry such as qv:default_stage
// registered by one test could still be found by the next when both run in one process.
class Stagepack : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		// The folder is named after the running test, so that two tests of this fixture do not
		// build into the same place.
		base = romtest::startBase(std::string("stagepack_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		// The graphs go first and the catalog they were activated from second.
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
	}
	/* A copy of the default sources to spoil. */
	std::string copySources(const std::string &name)
	{
		// An old copy has to go first: cp -r into a folder that exists would put the sources one
		// level deeper, and the build would read the stale files. The paths stand between single
		// quotes, so base and name must not contain one.
		const std::string dir = base + "/" + name;
		romtest::sh("rm -rf '" + dir + "' && cp -r '" + defaultSources() + "' '" + dir + "'");
		return dir;
	}
};

void writeText(const std::string &path, const std::string &text)
{
	// Binary mode keeps the bytes as given, which matters because a GLB is written through here
	// too. A file that is not there yet is created, but its folder must exist.
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f << text;
}

/* The text with every occurrence of from replaced (the test fails when there is none). */
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
	// This check does not stop the test: with no match the loop does nothing and the text comes
	// back unchanged, so a case whose wording no longer fits the sources is reported here.
	EXPECT_NE(std::string::npos, text.find(from)) << from;
	// The search goes on behind the inserted text, so a replacement that contains the searched
	// text is not replaced again. The searched text must not be empty: it would be found at every
	// position and the loop would not end.
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
		text.replace(at, from.size(), to);
	}
	return text;
}

TEST_F(Stagepack, TheBuildWritesTheDefaultPackageThatEveryCheckerAccepts)
{
	const std::string pkg = defaultPackage();
	ASSERT_TRUE(romtest::exists(pkg)) << "the build writes " << pkg;
	char err[256];
	EXPECT_EQ(0, assetArchiveValidateFile(pkg.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;

	// Python recomputes the counts and digests of the navmesh cache and reads every JSON member.
	std::string out;
	// A failing check ends the test here, because the JSON parse below needs the script's report
	// and would throw on an error text.
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/stagepack_check.py' '"
					+ pkg + "'",
				&out))
			<< out;
	const json summary = json::parse(out);
	// The package ships no waypoints, waygroups or covers of its own. The next test shows the
	// stage load deriving them from the pads and the path.
	EXPECT_EQ(json({ { "pads", 5 }, { "volumes", 1 }, { "waypoints", 0 }, { "waygroups", 0 }, { "covers", 0 },
					  { "paths", 1 } }),
			summary["counts"]);
	EXPECT_EQ("qv:default_stage", summary["id"]);
	EXPECT_EQ("any", summary["kind"]);
	EXPECT_EQ(0x26, summary["stagenum"]);
	EXPECT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '"
					+ pkg + "'",
				&out))
			<< out;

	// scene.glb: the Khronos validator and assimp.
	const std::string dir = base + "/unpacked";
	// unzip runs after the cd, so the package path has to be absolute.
	ASSERT_EQ(0, romtest::sh("mkdir -p '" + dir + "' && cd '" + dir + "' && unzip -q '" + pkg + "' scene.glb"));
	const int rc = romtest::sh("node '" + romtest::sourceDir() + "/tests/fixtures/gltf_validate.js' '" + dir + "/scene.glb'", &out);
	// Exit status 3 is the script's word for a missing validator. It counts as a failure, not a
	// skip, so a machine without the tool cannot pass unnoticed.
	if (rc == 3) {
		ADD_FAILURE() << "gltf-validator is not installed (scripts/setup.sh installs it)";
	} else {
		EXPECT_EQ(0, rc) << out;
	}
	// grep keeps the one line with the total and tr squeezes its column padding to single blanks,
	// so that the text can be compared exactly.
	ASSERT_EQ(0, romtest::sh("assimp info '" + dir + "/scene.glb' | grep -E '^Faces:' | tr -s ' '", &out)) << out;
	// Three rooms: floor, ceiling and walls (a doorway wall in three quads), two triangles a quad.
	EXPECT_EQ("Faces: 52\n", out);

	// The stage scene renderer's own reader: one draw group, the floor colour of scene.materials.json on the floor.
	qvscene::Scene scene;
	ASSERT_TRUE(qvscene::buildCpuScene("qv:default_stage", (dir + "/scene.glb").c_str(), scene));
	// Triangles share no vertices in the reader's scene, so the count is three per face. The
	// groups and the floor count below rest on that.
	ASSERT_EQ(52u * 3, scene.vertices.size());
	EXPECT_EQ(1u, scene.groups.size());
	size_t floor = 0;
	for (const qvscene::Vertex &v : scene.vertices) {
		// Walls also have corners at height 0, so the height alone does not pick out the floor;
		// the colour does. The floats can be compared exactly because both sides are a byte
		// divided by 255.
		if (v.y == 0.0f && v.r == 92 / 255.0f && v.g == 124 / 255.0f && v.b == 70 / 255.0f && v.a == 1.0f) {
			floor++;
		}
	}
	// That is 18 vertices. More would mean that another surface took the floor's colour, fewer
	// that a room lost part of its floor.
	EXPECT_EQ(3u * 2 * 3, floor) << "two floor triangles in each of the three rooms";
}

TEST_F(Stagepack, TheDefaultPackageActivatesCompilesItsSetupAndLoadsItsPadsPortalsAndTiles)
{
	// The pool has to be set up before the loads further down. It lasts to the end of the test
	// body, so it is emptied before TearDown runs.
	scnstage::StagePool pool;
	// The real walk of the content folder beside the program registers the package from its manifest.
	loader_walker_kind_result_t walked = {};
	loaderWalkerScanScenarios((romtest::binaryDir() + "/bin/content").c_str(), &walked);
	const asset_entry *scenario = assetCatalogResolve("qv:default_stage");
	ASSERT_NE(nullptr, scenario);
	EXPECT_EQ(0x26, scenario->ext.scenario.stagenum);
	EXPECT_EQ(0, scenario->ext.scenario.mode) << "kind any serves every mode";
	catalog_stage_result_t stage = {};
	// The walk registers the scenario, while the map entry is added by hand. The two ids differ,
	// and what they have in common here is the stage number 0x26. The map's id is the one that
	// turns up in the log lines below.
	stage.entry = assetCatalogRegisterMap("qv:stage_0x26", 0x26, "maps");
	stage.stagenum = 0x26;
	ASSERT_NE(nullptr, stage.entry);

	// Set after the walk, so that the counts below take in just the lines from the activation on.
	LogMark mark;
	// Activation comes before everything that asks the level graph: the tick and the pad and room
	// check below are answered from the state filled here.
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage, 0));
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	EXPECT_STREQ("qv:default_stage", s->scenario_id);
	EXPECT_STREQ("any", s->level_global_settings_kind);
	EXPECT_EQ(1, s->level_volume_count);
	// The one volume stands at pad 3 in room 3. These are the numbers the objective check below is
	// asked about.
	EXPECT_EQ(3, s->level_volumes[0].padnum);
	EXPECT_EQ(3, s->level_volumes[0].room);
	EXPECT_EQ(5, s->nav_source_counts.pads);
	EXPECT_EQ(1, s->nav_source_counts.paths);
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: activated level graph 'qv:default_stage'"));

	// The level tick confirms the graph's identity; the objective's room comes from the volume row.
	EXPECT_EQ(1, scenarioSourceLevelGraphRecordTick("lvTick.start"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: level tick from graph source"));
	// Starting at -1 shows whether the call wrote its answer, since neither expected answer is -1.
	// The return value says that the check was made, and matches says how it came out: room 3
	// gives 1, room 2 gives 0, and both calls return 1.
	s32 matches = -1;
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 3, "objective.enter_room", &matches));
	EXPECT_EQ(1, matches);
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 2, "objective.enter_room", &matches));
	EXPECT_EQ(0, matches);

	u32 size = 0;
	EXPECT_NE(nullptr, scenarioSourceLoadSetupForStage(&stage, 0, &size));
	EXPECT_GT(size, 0u);
	const std::string a = defaultPackage() + "::";
	// This line is longer than the log's ring keeps, so it is counted with scnstage::count, which
	// also looks for the whole text in the log file, and not with mark.count as the short lines
	// above. The paths are spelled out to prove that the members came from this package.
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled setup.fields.json '" + a + "setup.fields.json', spawns.json '"
									 + a + "spawns.json', navigation/paths.json '" + a
									 + "navigation/paths.json', and ai/ailists.json '" + a
									 + "ai/ailists.json' for stage 'qv:stage_0x26' as 4 setup records, 2 spawns, 1 paths, 1 "
									   "AI lists (252 bytes) path_flags=circular:1,flying:0"));

	// No navigation tables shipped: the stage load derives them from the circular patrol over pads 0, 2, 3.
	EXPECT_NE(nullptr, scenarioSourceLoadPadsForStage(&stage, 0, &size));
	// Three edges come from three pads because the patrol is circular: 0 to 2, 2 to 3 and back
	// from 3 to 0. An open path over the same pads would give two. The waypoints and covers number
	// five, like the pads.
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '"
									 + a + "pads.json' and navigation/paths.json '" + a
									 + "navigation/paths.json' through empty waypoint, waygroup, and cover sources as 5 "
									   "waypoints, 3 waygroups, 5 covers, 3 path edges, 0 branch waypoints"));
	// The compiled table must carry the same counts as the generation line above, which shows that
	// the generated tables went into it.
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled pads.json '" + a
									 + "pads.json' for stage 'qv:stage_0x26' as 5 pads, 5 waypoints, 3 waygroups, 5 covers (844 bytes)"));

	s32 portals = 0;
	EXPECT_NE(nullptr, scenarioSourceLoadPortalsForStage(&stage, 0, &portals));
	EXPECT_EQ(2, portals);
	s32 rooms = 0, tiles = 0;
	// Rooms are counted from room 0, so three rooms with the highest number 3 give four. The 46
	// tiles are the scene's 52 triangles without the 6 of the three ceilings.
	EXPECT_NE(nullptr, scenarioSourceLoadTilesForStage(&stage, 0, &size, &rooms, &tiles));
	EXPECT_EQ(4, rooms) << "rooms 1 to 3 and the empty room 0";
	EXPECT_EQ(46, tiles) << "the floors and walls of collision.obj";
}

// One way to spoil the default sources, and what the build must say about it. A non-empty from has
// to occur in the file, and all its occurrences are replaced. An empty from makes to the whole
// file, which also lets a case add a file that the sources lack.
struct BrokenCase {
	const char *name;
	const char *file;     // the member of the source folder to spoil
	const char *from;     // its text replaced ...
	const char *to;       // ... by this ("" with from "" empties the file)
	const char *message;  // the reader's message the build ends with
};

// One good package is built first, then every spoiled copy is built onto the same path. Each such
// build must fail with the reader's own message and leave the good package byte for byte as it
// was.
TEST_F(Stagepack, ABrokenSourceFailsWithItsReadersMessageAndKeepsTheOldPackage)
{
	// The sources have five pads, pad_0 to pad_4, so pad_5 is the first number past the end and
	// pad_9 and pad_12 lie well beyond it. Each case breaks a single rule, so that the message can
	// come from just one reader.
	const std::vector<BrokenCase> cases = {
		{ "pads out of order", "pads.json", "\"pad_ref\": \"pad_1\"", "\"pad_ref\": \"pad_7\"",
				"no usable pad rows in public source" },
		{ "a spawn without its pad", "spawns.json", "\"pad_ref\": \"pad_1\"", "\"pad\": \"pad_1\"", "bad spawn row source" },
		{ "a spawn past the pads", "spawns.json", "\"pad_ref\": \"pad_4\"", "\"pad_ref\": \"pad_5\"",
				"spawn 1 stands at pad 5 of 5 pads" },
		{ "a volume past the pads", "volumes.json", "\"pad_3\"", "\"pad_12\"", "volume 'volume_0' stands at pad 12 of 5 pads" },
		{ "a path through a pad that is not there", "navigation/paths.json", "\"pad_3\"", "\"pad_9\"",
				"could not generate deterministic public navigation tables from pads.json for 'qv:default_stage'" },
		{ "a portal into its own room", "portals.json", "\"room_b\": \"room_2\"", "\"room_b\": \"room_1\"",
				"no usable portal rows in public source" },
		{ "a volume that is no box", "volumes.json", "\"aabb\"", "\"sphere\"",
				"missing executable level volume source rows" },
		{ "an unknown setup field", "setup.fields.json", "\"objective.index\"", "\"objective.colour\"",
				"invalid public setup.fields.json for 'qv:default_stage': unsupported setup source field "
				"'objective.colour' on 'setup_0000'" },
		{ "an AI list without its end", "ai/ailists.json", "\"opcode\": 4,", "\"opcode\": 9,",
				"invalid public ai/ailists.json for 'qv:default_stage': AI list 'ailist_0' does not reach its end "
				"command inside its bytes" },
		{ "a setup table of another schema", "setup.fields.json", "qv2.scenario.setup.fields.v1", "qv2.other.v1",
				"missing qv2.scenario.setup.fields.v1 schema" },
		{ "one navigation table alone", "navigation/covers.json", "", "{\"schema\": \"qv2.scenario.covers.v1\", \"rows\": []}",
				"missing public navigation table 'navigation/waypoints.json' for 'qv:default_stage'" },
		{ "collision without rooms", "collision.obj", "g room_", "g part_", "has no room-tagged triangles for tile cache" },
		{ "a scene material without a colour", "scene.materials.json", "\"ceiling\"", "\"roof\"",
				"material 'ceiling' of triangle" },
		{ "an unknown kind", "stage.json", "\"kind\": \"any\"", "\"kind\": \"deathmatch\"", "\"kind\" must be one of" },
		{ "a lamp without its reach", "lights.json", "",
				"{\"lamps\": [{\"room_ref\": \"room_1\", \"position\": [0, 0, 0], \"brightness\": 9}]}",
				"lights.json: lamp 1 needs \"radius\", a number above 0" },
	};
	const std::string out = base + "/stage.qvscenario";
	std::string err;
	// The builder returns 0 for success and -1 for failure, unlike the parse functions and the
	// scene builder, which return 1 for success and 0 for a refusal.
	ASSERT_EQ(0, stagepackBuild(defaultSources().c_str(), out.c_str(), &err)) << err;
	const std::string good = romtest::readText(out);
	for (size_t i = 0; i < cases.size(); i++) {
		const BrokenCase &c = cases[i];
		SCOPED_TRACE(c.name);
		const std::string dir = copySources("case" + std::to_string(i));
		const std::string file = dir + "/" + c.file;
		// The test on from is also what keeps an empty search text away from replaced, whose loop
		// would not end on it.
		writeText(file, c.from[0] ? replaced(romtest::readText(file), c.from, c.to) : std::string(c.to));
		EXPECT_EQ(-1, stagepackBuild(dir.c_str(), out.c_str(), &err));
		// The text is searched for and not compared whole, since the error can begin with the path
		// of the source file, as the tool's output below shows.
		EXPECT_NE(std::string::npos, err.find(c.message)) << err;
		// Comparing inside EXPECT_TRUE keeps a failure from printing two whole archives into the
		// test log.
		EXPECT_TRUE(good == romtest::readText(out)) << "the last good package stays";
	}
	// The tool's exit status and message, as the build step sees them.
	const std::string dir = copySources("tool");
	// The schema is right and the row has nothing but its name, so it is the row and not the table
	// that gets refused.
	writeText(dir + "/pads.json", "{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [ {\"pad_ref\": \"pad_0\"} ]}");
	std::string said;
	// Leak detection is switched off because a leak report would replace the tool's exit status
	// with the sanitizer's own. The status is what is being tested: 1 for sources that do not
	// build.
	EXPECT_EQ(1, romtest::sh("ASAN_OPTIONS=detect_leaks=0 '" + romtest::binaryDir() + "/bin/qv_stagepack' '" + dir + "' '"
					+ out + "'",
				&said));
	EXPECT_NE(std::string::npos, said.find("qv_stagepack: " + dir + "/pads.json: no usable pad rows in public source"))
			<< said;
	// With no output path the call itself is wrong, which the tool tells apart from a failed build
	// by exit status 2.
	EXPECT_EQ(2, romtest::sh("ASAN_OPTIONS=detect_leaks=0 '" + romtest::binaryDir() + "/bin/qv_stagepack' '" + dir + "'"));
}

TEST_F(Stagepack, StageIdentityAndColoursAreCheckedBeforeAnythingIsWritten)
{
	// After a refusal the stage number must read 0, so the rejected rows expect 0 there and not
	// the number in their text.
	struct Case {
		const char *text;
		bool ok;
		s32 stage;
	};
	// The number may be a JSON integer or a text in decimal or hex: "0x26" and 38 are the same
	// stage. The rows pin both ends of the range, 255 accepted while 0 and 256 are refused. An id
	// needs one colon with something before it. The kind must match in case, and a name may be
	// empty but not left out or contain a line break.
	const std::vector<Case> stages = {
		{ R"({"id": "qv:default_stage", "stage": "0x26", "kind": "any", "name": "Default"})", true, 0x26 },
		{ R"({"id": "mod:a.b-c", "stage": 38, "kind": "co-op", "name": ""})", true, 38 },
		{ R"({"id": "mod:x", "stage": "255", "kind": "mp", "name": "n"})", true, 255 },
		{ R"({"id": "nocolon", "stage": 38, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": ":x", "stage": 38, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:a:b", "stage": 38, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:a\"b", "stage": 38, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:../x", "stage": 38, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 0, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 256, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": "0x", "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 38.5, "kind": "any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 38, "kind": "Any", "name": "n"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 38, "kind": "any", "name": "a\nb"})", false, 0 },
		{ R"({"id": "mod:x", "stage": 38, "kind": "any"})", false, 0 },
		{ R"([1, 2])", false, 0 },
		{ R"({"id": "mod:x", )", false, 0 },
	};
	for (const Case &c : stages) {
		stagepack_stage st;
		std::string err;
		EXPECT_EQ(c.ok ? 1 : 0, stagepackParseStage(c.text, strlen(c.text), &st, &err)) << c.text;
		// The error text doubles as a signal: it must be empty exactly when the description is
		// accepted.
		EXPECT_EQ(c.ok, err.empty()) << c.text << ": " << err;
		EXPECT_EQ(c.stage, st.stagenum) << c.text;
	}
	// A colour is three or four integers from 0 to 255 under the key "materials". An empty set is
	// fine at this point, because a material that lacks its colour is found later, when the
	// scene's triangles ask for it.
	const std::vector<std::pair<const char *, bool>> colours = {
		{ R"({"materials": {"floor": [1, 2, 3], "wall": [4, 5, 6, 7]}})", true },
		{ R"({"materials": {}})", true },
		{ R"({"materials": {"floor": [1, 2, 256]}})", false },
		{ R"({"materials": {"floor": [1, 2]}})", false },
		{ R"({"materials": {"floor": [1, 2, 3.5]}})", false },
		{ R"({"materials": {"floor": "red"}})", false },
		{ R"({"floor": [1, 2, 3]})", false },
	};
	for (const auto &c : colours) {
		std::vector<stagepack_colour> out;
		std::string err;
		EXPECT_EQ(c.second ? 1 : 0, stagepackParseMaterials(c.first, strlen(c.first), &out, &err)) << c.first;
	}
	std::vector<stagepack_colour> out;
	std::string err;
	const char *two = R"({"materials": {"floor": [1, 2, 3], "wall": [4, 5, 6, 7]}})";
	ASSERT_EQ(1, stagepackParseMaterials(two, strlen(two), &out, &err));
	ASSERT_EQ(2u, out.size());
	// The floor is given with three numbers, so its fourth, the alpha, has to be filled in. The
	// wall's own 7 must come through unchanged.
	EXPECT_EQ(255, out[0].rgba[3]) << "opaque unless given";
	EXPECT_EQ(7, out[1].rgba[3]);
}

/* The floats of an accessor of a GLB (tightly packed or with its view's stride). */
std::vector<float> accessorFloats(const std::vector<u8> &glb, const json &doc, int accessor, int comps)
{
	// Offsets into a GLB: a 12-byte header, then the JSON chunk's length at 12 and its type at 16,
	// so the JSON starts at 20. Behind it come 8 more bytes of chunk header, which puts the binary
	// data at 20 + jsonLen + 8. The stored length is little-endian and is copied as it stands, so
	// the host must be little-endian too.
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const u8 *bin = glb.data() + 28 + jsonLen;
	const json &a = doc["accessors"][accessor];
	const json &v = doc["bufferViews"][a["bufferView"].get<int>()];
	std::vector<float> out;
	// The floats are read back to back from the start of the buffer view, so the accessor has to
	// begin its view and be tightly packed. memcpy is used because a byte vector promises no
	// alignment for floats.
	for (int i = 0; i < a["count"].get<int>() * comps; i++) {
		float f;
		memcpy(&f, bin + v["byteOffset"].get<size_t>() + 4 * (size_t)i, 4);
		out.push_back(f);
	}
	return out;
}

TEST_F(Stagepack, SceneVerticesCarryTheirMaterialsColourAndTheirRoom)
{
	// OBJ vertex numbers run through the whole file, not per group: the face of room_5 uses
	// vertices 1 and 2 from the block of room_2 and adds vertex 4.
	const std::string obj = "g room_2\nusemtl floor\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n"
							"g room_5\nusemtl wall\nv 0 1 0\nf 1 2 4\n";
	// The bytes are picked for easy fractions: 51 of 255 is 0.2 and 102 of 255 is 0.4.
	const std::vector<stagepack_colour> colours = { { "floor", { 255, 0, 51, 255 } }, { "wall", { 0, 102, 0, 128 } } };
	std::vector<u8> glb;
	std::string err;
	ASSERT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err)) << err;
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const json doc = json::parse(std::string((const char *)glb.data() + 20, jsonLen));
	const json &attrs = doc["meshes"][0]["primitives"][0]["attributes"];
	const std::vector<float> c = accessorFloats(glb, doc, attrs["COLOR_0"].get<int>(), 4);
	// Two triangles of three corners with four components each. The corners are not shared, so the
	// second triangle's colour starts at float 12, even though the OBJ uses the same two vertices
	// in both faces.
	ASSERT_EQ(24u, c.size());
	EXPECT_EQ((std::vector<float>{ 1, 0, 0.2f, 1 }), std::vector<float>(c.begin(), c.begin() + 4));
	EXPECT_EQ((std::vector<float>{ 0, 0.4f, 0, 128 / 255.0f }), std::vector<float>(c.begin() + 12, c.begin() + 16));
	const std::vector<float> p = accessorFloats(glb, doc, attrs["POSITION"].get<int>(), 3);
	ASSERT_EQ(18u, p.size());
	EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0, 0, 1, 1, 0, 0 }), std::vector<float>(p.begin(), p.begin() + 9))
			<< "the OBJ's winding kept";
	// Rooms: the u16 of each 4-byte element.
	const json &rv = doc["bufferViews"][doc["accessors"][attrs["_QV_ROOM"].get<int>()]["bufferView"].get<int>()];
	// The elements are four bytes apart, so vertex 3, the first of the second triangle, has its
	// room at byte 12. The low byte comes first.
	const u8 *room = glb.data() + 28 + jsonLen + rv["byteOffset"].get<size_t>();
	EXPECT_EQ(2, room[0] | room[1] << 8);
	EXPECT_EQ(5, room[12] | room[13] << 8);

	const std::vector<stagepack_colour> floorOnly = { colours[0] };
	// The buffer still holds the good scene from above, so finding it empty afterwards proves that
	// a refusal clears it. Triangles are counted from 1 in the message.
	EXPECT_EQ(0, stagepackBuildSceneGlb(obj.data(), obj.size(), floorOnly, &glb, &err));
	EXPECT_EQ("material 'wall' of triangle 2 has no colour in scene.materials.json", err);
	EXPECT_TRUE(glb.empty());
	// A file with vertices but no faces is refused as well, so no empty scene is built.
	const std::string noFaces = "v 0 0 0\n";
	EXPECT_EQ(0, stagepackBuildSceneGlb(noFaces.data(), noFaces.size(), colours, &glb, &err));
}

TEST_F(Stagepack, SceneVerticesAreLitByTheirRoomsLevelAndTheLampsNearThem)
{
	// Room 2 at 40% of its colour; room 3 as authored, with a red lamp at its first corner reaching 2 units.
	const std::string obj = "g room_2\nusemtl grey\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n"
							"g room_3\nusemtl grey\nv 10 0 0\nv 11 0 0\nv 10 0 5\nf 4 5 6\n";
	const std::vector<stagepack_colour> colours = { { "grey", { 100, 100, 100, 255 } } };
	// Brightness 102 is 102 / 255 = 0.4 of the colour, which takes 100 to 40. Room 3 has no row of
	// its own and stays as authored until its lamp adds to it. The lamp of room_9 stands at the
	// same spot and reaches much farther, so it would show at once if lamps lit rooms other than
	// their own.
	const std::string text = R"({"rooms": [{"room_ref": "room_2", "brightness": 102}],
		"lamps": [{"room_ref": "room_3", "position": [10, 0, 0], "colour": [255, 0, 0], "brightness": 255,
		"radius": 2}, {"room_ref": "room_9", "position": [10, 0, 0], "brightness": 255, "radius": 100}]})";
	stagepack_lights lights;
	std::string err;
	ASSERT_EQ(1, stagepackParseLights(text.data(), text.size(), &lights, &err)) << err;
	std::vector<u8> glb;
	// Passing the lights changes more than the colours: it also moves every face off its plane, as
	// the positions below show.
	ASSERT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err, &lights)) << err;
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const json doc = json::parse(std::string((const char *)glb.data() + 20, jsonLen));
	const std::vector<float> c =
			accessorFloats(glb, doc, doc["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"].get<int>(), 4);
	ASSERT_EQ(24u, c.size());
	// Turns a vertex's colour back into bytes. Adding a half before the cast rounds to the
	// nearest, so a value such as 149.99999 reads as 150.
	const auto rgb = [&](int vertex) {
		return std::vector<int>{ (int)(c[4 * vertex] * 255 + 0.5f), (int)(c[4 * vertex + 1] * 255 + 0.5f),
			(int)(c[4 * vertex + 2] * 255 + 0.5f), (int)(c[4 * vertex + 3] * 255 + 0.5f) };
	};
	for (int v = 0; v < 3; v++) {
		EXPECT_EQ((std::vector<int>{ 40, 40, 40, 255 }), rgb(v)) << "room 2's corner " << v;
	}
	// Each face a unit in front of its plane, towards the side it faces: room 2's floor up, room 3's (wound the
	// other way) down.
	const std::vector<float> at =
			accessorFloats(glb, doc, doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>(), 3);
	ASSERT_EQ(18u, at.size());
	// The direction follows from the winding: (0, 0, 0), (0, 0, 1), (1, 0, 0) has its normal along
	// +y, so the floor rises to y = 1. Room 3's corners turn the other way round and end at y =
	// -1.
	EXPECT_EQ((std::vector<float>{ 0, 1, 0, 0, 1, 1, 1, 1, 0 }), std::vector<float>(at.begin(), at.begin() + 9));
	EXPECT_EQ((std::vector<float>{ 10, -1, 0, 11, -1, 0, 10, -1, 5 }), std::vector<float>(at.begin() + 9, at.end()));
	// Room 3's corners in file order (10, 0, 0), (11, 0, 0), (10, 0, 5): at the lamp twice the red, halfway along
	// its reach one and a half times, out of it as authored; the lamp of a room without faces lights nothing.
	EXPECT_EQ((std::vector<int>{ 200, 100, 100, 255 }), rgb(3));
	EXPECT_EQ((std::vector<int>{ 150, 100, 100, 255 }), rgb(4));
	EXPECT_EQ((std::vector<int>{ 100, 100, 100, 255 }), rgb(5));
	// Without lights the colours stay as authored.
	ASSERT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err)) << err;
	// The buffer has been rebuilt with other JSON, so the length read earlier no longer fits and
	// is read again.
	memcpy(&jsonLen, glb.data() + 12, 4);
	const json plain = json::parse(std::string((const char *)glb.data() + 20, jsonLen));
	const std::vector<float> p =
			accessorFloats(glb, plain, plain["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"].get<int>(), 4);
	ASSERT_EQ(24u, p.size());
	EXPECT_NEAR(100 / 255.0f, p[0], 1e-4);
	// Float 12 is the red of vertex 3, the corner at the lamp, which was doubled while the lights
	// were in use.
	EXPECT_NEAR(100 / 255.0f, p[12], 1e-4);

	// A light list the tool cannot use is refused with its reason and leaves nothing behind.
	const std::pair<const char *, const char *> bad[] = {
		{ R"({"rooms": [], "lamp": []})", "unknown key \"lamp\" (rooms and lamps are known)" },
		{ R"({"rooms": [{"room_ref": "hall", "brightness": 9}]})", "room 1 needs just \"room_ref\"" },
		{ R"({"rooms": [{"room_ref": "room_1", "brightness": 256}]})", "room 1 needs just \"room_ref\"" },
		{ R"({"rooms": [{"room_ref": "room_1", "brightness": 9}, {"room_ref": "room_1", "brightness": 8}]})",
				"room 2 lists room_1 again" },
		{ R"({"lamps": [{"room_ref": "room_1", "position": [0, 0], "brightness": 9, "radius": 1}]})",
				"lamp 1 needs \"position\", three finite numbers" },
		{ R"({"lamps": [{"room_ref": "room_1", "position": [0, 0, 0], "colour": [0, 0, 300], "brightness": 9,
				"radius": 1}]})", "lamp 1 \"colour\" must be [r, g, b] of integers 0 to 255" },
		{ R"({"lamps": [{"room_ref": "room_1", "position": [0, 0, 0], "brightness": 9, "radius": -1}]})",
				"lamp 1 needs \"radius\", a number above 0" },
		{ R"({"lamps": [{"room_ref": "room_1", "position": [0, 0, 0], "brightness": 9, "radius": 1, "on": 1}]})",
				"lamp 1 has an unknown key \"on\"" },
		{ "[1]", "not a JSON object" },
	};
	for (const auto &b : bad) {
		// The lights still hold the good list when the loop begins, so the check that both lists
		// are empty shows that a refusal clears them and does not just leave them alone.
		EXPECT_EQ(0, stagepackParseLights(b.first, strlen(b.first), &lights, &err)) << b.first;
		// The message must start with the reason. This reader adds no file name; in the build's
		// error above the text stands behind "lights.json: ".
		EXPECT_EQ(0u, err.find(b.second)) << b.first << ": " << err;
		EXPECT_TRUE(lights.rooms.empty() && lights.lamps.empty()) << b.first;
	}
}

/* The JSON chunk of a GLB. */
json glbJson(const std::vector<u8> &glb)
{
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	return json::parse(std::string((const char *)glb.data() + 20, jsonLen));
}

/* The bytes of a buffer view of a GLB. */
std::vector<u8> viewBytes(const std::vector<u8> &glb, const json &doc, int view)
{
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	// The range is cut by the view's own offset and length, so what comes back is the stored image
	// file without the padding that may follow it.
	const json &v = doc["bufferViews"][view];
	const u8 *at = glb.data() + 28 + jsonLen + v["byteOffset"].get<size_t>();
	return std::vector<u8>(at, at + v["byteLength"].get<size_t>());
}

// Parses one pattern description by wrapping it as the only material of a file, so it goes through
// the same checks and defaults as a real one.
stagepack_pattern parsedPattern(const std::string &description)
{
	const std::string text = "{\"materials\": {\"p\": " + description + "}}";
	std::vector<stagepack_colour> out;
	std::string err;
	EXPECT_EQ(1, stagepackParseMaterials(text.data(), text.size(), &out, &err)) << description << ": " << err;
	// After a failed parse the list is empty and a default pattern is returned, so the caller goes
	// on without reading past the end while the failure above is already recorded.
	return out.empty() ? stagepack_pattern() : out[0].pattern;
}

TEST_F(Stagepack, APatternedMaterialGivesAGlbWithItsImageAndTextureCoordinates)
{
	// Room 1 and room 2 share the wall plane x = 600, a face for each looking opposite ways; room 1's floor is a
	// flat colour; room 2's floor quad is tiled by projection, and one triangle brings its own texture coordinates.
	const std::string obj = "g room_1\nusemtl brick\nv 600 0 0\nv 600 80 0\nv 600 80 240\nv 600 0 240\n"
							"f 1 2 3\nf 1 3 4\nusemtl floor\nv 0 0 0\nv 0 0 600\nv 600 0 600\nf 5 6 7\n"
							"g room_2\nusemtl brick\nf 1 3 2\nf 1 4 3\n"
							"usemtl tiles\nv 600 0 0\nv 1200 0 0\nv 1200 0 600\nv 600 0 600\nf 8 10 9\nf 8 11 10\n"
							"vt 0.25 0.5\nvt 1.5 0.5\nvt 0.25 2\nf 8/1 9/2 11/3\n";
	// The repeats differ between the axes, 120 by 80 and 300 by 150, so swapped axes or a mixed-up
	// material would show in the coordinates below.
	const std::string materials = R"({"materials": {"floor": [10, 20, 30],
		"brick": {"pattern": "brick", "colour": [156, 74, 52], "joint_colour": [196, 188, 172], "size": [64, 32],
			"cells": [4, 4], "repeat": [120, 80]},
		"tiles": {"pattern": "floor_tiles", "colour": [200, 200, 190], "colour2": [40, 60, 40], "repeat": [300, 150]},
		"unused": {"pattern": "concrete", "colour": [1, 2, 3]}}})";
	std::vector<stagepack_colour> colours;
	std::string err;
	ASSERT_EQ(1, stagepackParseMaterials(materials.data(), materials.size(), &colours, &err)) << err;
	std::vector<u8> glb;
	ASSERT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err)) << err;
	const json doc = glbJson(glb);

	// One PNG image per pattern in use, in first-use order, each the generator's texels exactly.
	ASSERT_TRUE(doc.contains("images"));
	ASSERT_EQ(2u, doc["images"].size()) << "the unused pattern makes no image";
	// The pointer returned leads into colours, so that vector must not change while the expected
	// patterns are in use. An unknown name gives null, which the assertion below catches.
	const auto patternOf = [&](const char *name) -> const stagepack_pattern * {
		for (const stagepack_colour &c : colours) {
			if (c.material == name) {
				return &c.pattern;
			}
		}
		return nullptr;
	};
	const stagepack_pattern *expected[2] = { patternOf("brick"), patternOf("tiles") };
	ASSERT_TRUE(expected[0] && expected[1]);
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(expected[i]->kind);
		EXPECT_EQ("image/png", doc["images"][i]["mimeType"]);
		const std::vector<u8> png = viewBytes(glb, doc, doc["images"][i]["bufferView"].get<int>());
		ASSERT_GT(png.size(), 8u);
		EXPECT_EQ(0, memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
		int w = 0, h = 0, comp = 0;
		// The last argument asks for four channels whatever the file holds, so the decoded texels
		// have the same layout as the generated ones.
		u8 *texels = stbi_load_from_memory(png.data(), (int)png.size(), &w, &h, &comp, 4);
		ASSERT_NE(nullptr, texels);
		std::vector<u8> want;
		stagepackPatternImage(*expected[i], &want);
		EXPECT_EQ(expected[i]->width, w);
		EXPECT_EQ(expected[i]->height, h);
		// The size is compared first, so memcmp cannot read past the decoded image when the
		// dimensions are wrong.
		EXPECT_TRUE(want.size() == (size_t)w * h * 4 && memcmp(want.data(), texels, want.size()) == 0)
				<< "the embedded image is the generated one";
		stbi_image_free(texels);
	}

	// Primitives: the flat colour untextured, each pattern textured, white, with TEXCOORD_1 of one image a unit.
	struct Want {
		const char *what;
		size_t vertices;
		bool textured;
	};
	// The map sorts the primitives by material number, and the three names below depend on that
	// order: the flat colour first, then the patterns in the order of their images. The stored
	// pointers lead into doc.
	std::map<int, const json *> byMaterial;
	for (const json &prim : doc["meshes"][0]["primitives"]) {
		byMaterial[prim["material"].get<int>()] = &prim;
	}
	// The iterator is advanced without further checks below, so the test has to stop here when
	// there are not three primitives.
	ASSERT_EQ(3u, byMaterial.size());
	auto it = byMaterial.begin();
	const json &flat = *(it++)->second, &brick = *(it++)->second, &tiles = *it->second;
	// Follows the chain from material to texture to image and gives the image's number, or -1 for
	// a material without a texture.
	const auto texture = [&](const json &prim) {
		const json &m = doc["materials"][prim["material"].get<int>()];
		const json &pbr = m["pbrMetallicRoughness"];
		return pbr.contains("baseColorTexture") ? doc["textures"][pbr["baseColorTexture"]["index"].get<int>()]["source"].get<int>()
												: -1;
	};
	EXPECT_EQ(-1, texture(flat));
	EXPECT_EQ(0, texture(brick));
	EXPECT_EQ(1, texture(tiles));
	const std::vector<float> flatColour = accessorFloats(glb, doc, flat["attributes"]["COLOR_0"].get<int>(), 4);
	EXPECT_EQ((std::vector<float>{ 10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1 }),
			std::vector<float>(flatColour.begin(), flatColour.begin() + 4));
	for (const json *prim : { &brick, &tiles }) {
		for (float c : accessorFloats(glb, doc, (*prim)["attributes"]["COLOR_0"].get<int>(), 4)) {
			EXPECT_EQ(1.0f, c) << "a patterned surface leaves its image's colours as they are";
		}
	}
	// The wall: (z, y) over the repeat, for both faces alike, so the two rooms' faces agree at every point.
	const std::vector<float> wp = accessorFloats(glb, doc, brick["attributes"]["POSITION"].get<int>(), 3);
	const std::vector<float> wt = accessorFloats(glb, doc, brick["attributes"]["TEXCOORD_1"].get<int>(), 2);
	// Four triangles: the wall's two for each of the two rooms, with two coordinates per corner.
	ASSERT_EQ(4u * 3 * 3, wp.size());
	ASSERT_EQ(4u * 3 * 2, wt.size());
	for (size_t k = 0; k < 12; k++) {
		// For the corner (600, 80, 240) this gives u = 240 / 120 = 2 and v = 1 - 80 / 80 = 0.
		// Images have their top row at v = 0, so subtracting from 1 puts the image's top at the
		// upper edge of the wall.
		EXPECT_NEAR(wp[3 * k + 2] / 120.0f, wt[2 * k], 1e-5) << "vertex " << k;
		EXPECT_NEAR(1.0f - wp[3 * k + 1] / 80.0f, wt[2 * k + 1], 1e-5) << "vertex " << k;
	}
	// The tiled floor: (x, z) over the repeat; the triangle with its own coordinates takes them (v up in the OBJ).
	const std::vector<float> fp = accessorFloats(glb, doc, tiles["attributes"]["POSITION"].get<int>(), 3);
	const std::vector<float> ft = accessorFloats(glb, doc, tiles["attributes"]["TEXCOORD_1"].get<int>(), 2);
	ASSERT_EQ(3u * 3 * 2, ft.size());
	for (size_t k = 0; k < 6; k++) {
		// The first six vertices are the projected quad. Its corner (1200, 0, 600) gets u = 4 and
		// v = 1 - 600 / 150 = -3; coordinates outside 0 to 1 are meant, since they make the image
		// repeat.
		EXPECT_NEAR(fp[3 * k] / 300.0f, ft[2 * k], 1e-5) << "vertex " << k;
		EXPECT_NEAR(1.0f - fp[3 * k + 2] / 150.0f, ft[2 * k + 1], 1e-5) << "vertex " << k;
	}
	// Six vertices of two floats come before the triangle with its own coordinates. Its v values
	// are turned over as 1 - v: 0.5 stays 0.5, and 2 becomes -1.
	const std::vector<float> own(ft.begin() + 12, ft.end());
	for (size_t k = 0; k < 6; k++) {
		EXPECT_NEAR((std::vector<float>{ 0.25f, 0.5f, 1.5f, 0.5f, 0.25f, -1.0f })[k], own[k], 1e-5) << k;
	}

	// The renderer's own reader takes the images and samples them with TEXCOORD_1, repeating; the Khronos
	// validator accepts the file.
	qvscene::Scene scene;
	ASSERT_TRUE(qvscene::buildCpuSceneFromBytes("patterns", "patterns.glb", glb.data(), glb.size(), scene));
	ASSERT_EQ(2u, scene.images.size());
	int textured = 0;
	for (const qvscene::DrawGroup &g : scene.groups) {
		const qvscene::Material &m = scene.materials[(size_t)g.material];
		if (m.image >= 0) {
			textured++;
			// The pattern's coordinates are in the second set, so a reader falling back to the
			// first would draw the image in the wrong place.
			EXPECT_EQ(1, m.primary_texcoord);
			EXPECT_EQ(10497, m.wrap_s);
			EXPECT_EQ(10497, m.wrap_t);
		}
	}
	EXPECT_EQ(2, textured);
	qvscene::releaseImagePixels(scene);
	const std::string path = base + "/patterns.glb";
	writeText(path, std::string(glb.begin(), glb.end()));
	std::string out;
	const int rc = romtest::sh("node '" + romtest::sourceDir() + "/tests/fixtures/gltf_validate.js' '" + path + "'", &out);
	if (rc == 3) {
		ADD_FAILURE() << "gltf-validator is not installed (scripts/setup.sh installs it)";
	} else {
		EXPECT_EQ(0, rc) << out;
	}
}

TEST_F(Stagepack, EveryPatternKindMakesManyTonesThatRepeatWithoutASeam)
{
	// Joints far from the cells' colour, so that a texel tells which it is.
	struct Case {
		const char *kind;
		int cellW, cellH, joint; // texels
		bool staggered;
	};
	// The cell sizes are the default image of 128 texels divided by each kind's default cells: 4
	// by 8 bricks give 32 by 16, while a single concrete slab fills the whole image.
	const Case cases[] = {
		{ "brick", 32, 16, 2, true },
		{ "metal_plate", 64, 64, 2, false },
		{ "floor_tiles", 32, 32, 2, false },
		{ "concrete", 128, 128, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		const stagepack_pattern p = parsedPattern(
				std::string("{\"pattern\": \"") + c.kind + "\", \"colour\": [220, 120, 40], \"joint_colour\": [20, 40, 220]}");
		ASSERT_EQ(128, p.width);
		ASSERT_EQ(128, p.height);
		std::vector<u8> a, b;
		stagepackPatternImage(p, &a);
		stagepackPatternImage(p, &b);
		ASSERT_EQ(128u * 128 * 4, a.size());
		EXPECT_TRUE(a == b) << "the same description, the same texels";
		std::set<u32> tones;
		// The three colour bytes are packed into one number so that the set counts distinct tones.
		// The alpha is left out and must be opaque in every texel.
		for (size_t i = 0; i < a.size(); i += 4) {
			tones.insert((u32)a[i] << 16 | (u32)a[i + 1] << 8 | a[i + 2]);
			EXPECT_EQ(255, a[i + 3]);
		}
		EXPECT_GE(tones.size(), 40u);
		const auto joint = [&](int x, int y) {
			const u8 *t = a.data() + ((size_t)(y & 127) * 128 + (size_t)(x & 127)) * 4;
			// Cells are given more red than blue and joints more blue than red, and shading does
			// not turn that round. Masking with 127 wraps the coordinates, -1 becoming 127, which
			// works because the image is 128 texels wide and high.
			return t[2] > t[0];
		};
		// Along a column clear of the upright joints and a row clear of the level ones, wrapping past the edge
		// into the next repeat: joints and cells come in runs of the same lengths, so no seam where images meet.
		const auto runs = [&](bool down, int line) {
			const auto at = [&](int i) { return down ? joint(line, i) : joint(i, line); };
			int start = 0;
			// Looks for a place where a run begins, comparing texel 0 with texel 127 across the
			// edge. Starting inside a run would cut it in two and report two wrong lengths.
			while (start < 128 && at(start) == at(start - 1)) {
				start++;
			}
			std::vector<std::pair<bool, int>> out;
			// No change anywhere along the line means one single run, as on a slab without joints.
			if (start == 128) {
				out.push_back({ at(0), 128 });
				return out;
			}
			// Goes exactly once round the image from the start of a run, so the last run ends
			// where the first began and a run crossing the edge is counted whole.
			for (int i = start; i < start + 128;) {
				int n = 0;
				while (n < 128 && at(i + n) == at(i)) {
					n++;
				}
				out.push_back({ at(i), n });
				i += n;
			}
			return out;
		};
		for (bool down : { true, false }) {
			const int cell = down ? c.cellH : c.cellW;
			// Clear of the crossing joints, also in the staggered rows (shifted by half a cell).
			const int across = down ? c.cellW : c.cellH, period = c.staggered && down ? across / 2 : across;
			int checked = 0;
			for (int line = 0; line < 128; line++) {
				// Leaves out the joint that runs along the line and one texel on either side. For
				// brick columns, period 16 and joint 2, the remainders 3 to 14 stay, which is 96
				// of the 128 columns.
				if (line % period < c.joint + 1 || line % period > period - 2) {
					continue;
				}
				SCOPED_TRACE(std::string(down ? "column " : "row ") + std::to_string(line));
				checked++;
				for (const auto &r : runs(down, line)) {
					if (c.joint == 0) {
						EXPECT_FALSE(r.first) << "a slab without joints";
					} else {
						// A cell's size includes its joint. Down a brick column the runs must be 2
						// and 14 texels, and along a row 2 and 30.
						EXPECT_EQ(r.first ? c.joint : cell - c.joint, r.second) << (r.first ? "joint" : "cell");
					}
				}
			}
			// Guards the test itself: were the filter to skip nearly every line, the loop above
			// would pass without having compared much.
			EXPECT_GT(checked, 10);
		}
	}
}

TEST_F(Stagepack, ABadPatternIsRefusedWithItsReasonAndWritesNothing)
{
	struct Case {
		const char *description;
		const char *reason;
	};
	// Some limits follow from the defaults of 128 texels and a joint of 2. 64 cells across are 2
	// texels each, all of it joint. With 7 staggered rows the last has the same shift as the
	// first, which it meets in the next repeat. With 3 columns of two alternating colours, two
	// cells of the same colour meet there.
	const Case cases[] = {
		{ R"({"pattern": "marble", "colour": [1, 2, 3]})", "\"pattern\" must be one of brick, concrete, metal_plate, floor_tiles" },
		{ R"({"colour": [1, 2, 3]})", "\"pattern\" must be one of" },
		{ R"({"pattern": "brick"})", "\"colour\" must be [r, g, b]" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3, 4]})", "\"colour\" must be [r, g, b]" },
		{ R"({"pattern": "floor_tiles", "colour": [1, 2, 3], "colour2": [1, 2, 256]})", "\"colour2\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "joint_colour": "white"})", "\"joint_colour\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "colour_2": [1, 2, 3]})", "unknown key \"colour_2\"" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "size": [4, 128]})", "\"size\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "size": [2048, 128]})", "\"size\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "size": [64.5, 64]})", "\"size\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "cells": [0, 8]})", "\"cells\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "cells": [64, 8]})", "\"cells\" leave no room inside the joints" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "cells": [4, 7]})", "staggered rows need an even number of rows" },
		{ R"({"pattern": "floor_tiles", "colour": [1, 2, 3], "colour2": [4, 5, 6], "cells": [3, 4]})",
				"\"colour2\" needs even numbers" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "joint": -1})", "\"joint\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "stagger": 1})", "\"stagger\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "shades": 0})", "\"shades\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "spread": 1.5})", "\"spread\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "grain": "lots"})", "\"grain\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "repeat": [0, 80]})", "\"repeat\" must be" },
		{ R"({"pattern": "brick", "colour": [1, 2, 3], "repeat": [120]})", "\"repeat\" must be" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.description);
		// A good flat colour stands beside the bad pattern, so the empty list checked below shows
		// that one bad material discards the whole file.
		const std::string text = std::string("{\"materials\": {\"floor\": [1, 2, 3], \"wall\": ") + c.description + "}}";
		std::vector<stagepack_colour> out;
		std::string err;
		EXPECT_EQ(0, stagepackParseMaterials(text.data(), text.size(), &out, &err));
		EXPECT_EQ(0u, err.find("material 'wall': pattern ")) << err;
		EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
		EXPECT_TRUE(out.empty());
	}
	// The defaults fill what a short description leaves out.
	const stagepack_pattern p = parsedPattern(R"({"pattern": "brick", "colour": [200, 100, 40]})");
	EXPECT_EQ(128, p.width);
	EXPECT_EQ(4, p.columns);
	EXPECT_EQ(8, p.rows);
	EXPECT_EQ(0.5f, p.stagger);
	EXPECT_EQ(128.0f, p.repeat[0]) << "a texel a world unit";
	// 110 is 0.55 of the 200 given as the colour's red.
	EXPECT_EQ(110, p.joint_colour[0]) << "joints a darker tone of the colour";

	// Through the tool: the build stops on the file and its reason, no package appears and an old one stays.
	const std::string dir = copySources("bad_pattern");
	// All three materials that the scene uses are present, so the wall's odd number of rows is the
	// one thing left to refuse.
	writeText(dir + "/scene.materials.json", R"({"materials": {"floor": [1, 2, 3], "ceiling": [4, 5, 6],
		"wall": {"pattern": "brick", "colour": [1, 2, 3], "cells": [4, 7]}}})");
	// Nothing has been built at this path before, so a file found here afterwards could only come
	// from the failed build.
	const std::string fresh = base + "/fresh.qvscenario";
	std::string err;
	EXPECT_EQ(-1, stagepackBuild(dir.c_str(), fresh.c_str(), &err));
	EXPECT_EQ(dir + "/scene.materials.json: material 'wall': pattern staggered rows need an even number of rows in "
					"\"cells\" to repeat without a seam",
			err);
	EXPECT_FALSE(romtest::exists(fresh));
	std::string listing;
	romtest::sh("ls -a '" + base + "'", &listing);
	// The builder's unfinished files carry ".building-" in their names, and none may stay behind
	// after a failure. ls -a also shows names that begin with a dot.
	EXPECT_EQ(std::string::npos, listing.find(".building-")) << listing;
	const std::string old = base + "/old.qvscenario";
	// The same broken sources are now built over a good package, because a new path alone cannot
	// show that an existing file is kept.
	ASSERT_EQ(0, stagepackBuild(defaultSources().c_str(), old.c_str(), &err)) << err;
	const std::string good = romtest::readText(old);
	EXPECT_EQ(-1, stagepackBuild(dir.c_str(), old.c_str(), &err));
	EXPECT_TRUE(good == romtest::readText(old)) << "the last good package stays";
}

TEST_F(Stagepack, APackageWithPatternedMaterialsCarriesTheirImagesInItsScene)
{
	// The default sources with their walls and floors patterned: the package's scene.glb holds both images.
	const std::string dir = copySources("patterned");
	// The ceiling stays a flat colour, so the package mixes both sorts of material in one scene.
	writeText(dir + "/scene.materials.json", R"({"materials": {"ceiling": [4, 5, 6],
		"wall": {"pattern": "brick", "colour": [156, 74, 52], "repeat": [120, 80]},
		"floor": {"pattern": "floor_tiles", "colour": [186, 178, 160], "colour2": [70, 92, 64]}}})");
	const std::string pkg = base + "/patterned.qvscenario";
	std::string err;
	ASSERT_EQ(0, stagepackBuild(dir.c_str(), pkg.c_str(), &err)) << err;
	char verr[256];
	EXPECT_EQ(0, assetArchiveValidateFile(pkg.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, verr, sizeof(verr))) << verr;
	std::string out;
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/stagepack_check.py' '"
					+ pkg + "'",
				&out))
			<< out;
	// This is the same folder as the copied sources. The build has finished with them by now, and
	// -o lets unzip overwrite without stopping to ask.
	const std::string unpacked = base + "/patterned";
	ASSERT_EQ(0, romtest::sh("mkdir -p '" + unpacked + "' && cd '" + unpacked + "' && unzip -q -o '" + pkg + "' scene.glb"));
	qvscene::Scene scene;
	ASSERT_TRUE(qvscene::buildCpuScene("patterned", (unpacked + "/scene.glb").c_str(), scene));
	ASSERT_EQ(2u, scene.images.size());
	EXPECT_EQ(52u * 3, scene.vertices.size()) << "every face kept";
	for (const qvscene::Image &img : scene.images) {
		EXPECT_EQ(128, img.width);
		EXPECT_EQ(128, img.height);
		EXPECT_NE(nullptr, img.rgba);
	}
	// The default package needs just one group, since its flat colours are carried by the
	// vertices. Each image needs a group of its own, which makes three.
	EXPECT_EQ(3u, scene.groups.size()) << "the ceiling's colour, the bricks and the tiles";
	// The pixels are released after the last look at img.rgba.
	qvscene::releaseImagePixels(scene);
}

} // namespace
