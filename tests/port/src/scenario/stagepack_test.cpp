// The stage package builder: the default package the build wrote (its checkers, the real catalog walk, the level
// graph activation, the setup compile, pads with generated navigation, portals and tiles), broken source tables
// refused with their readers' messages, and the tool's own readers of stage.json, the colours and the scene.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string.h>

#include <string>
#include <vector>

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

std::string defaultPackage()
{
	return romtest::binaryDir() + "/bin/content/scenarios/qv_default_stage.qvscenario";
}

std::string defaultSources()
{
	return romtest::sourceDir() + "/content/stages/default";
}

class Stagepack : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		base = romtest::startBase(std::string("stagepack_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
	}
	/* A copy of the default sources to spoil. */
	std::string copySources(const std::string &name)
	{
		const std::string dir = base + "/" + name;
		romtest::sh("rm -rf '" + dir + "' && cp -r '" + defaultSources() + "' '" + dir + "'");
		return dir;
	}
};

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);
	f << text;
}

/* The text with every occurrence of from replaced (the test fails when there is none). */
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
	EXPECT_NE(std::string::npos, text.find(from)) << from;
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
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/stagepack_check.py' '"
					+ pkg + "'",
				&out))
			<< out;
	const json summary = json::parse(out);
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
	ASSERT_EQ(0, romtest::sh("mkdir -p '" + dir + "' && cd '" + dir + "' && unzip -q '" + pkg + "' scene.glb"));
	const int rc = romtest::sh("node '" + romtest::sourceDir() + "/tests/fixtures/gltf_validate.js' '" + dir + "/scene.glb'", &out);
	if (rc == 3) {
		ADD_FAILURE() << "gltf-validator is not installed (scripts/setup.sh installs it)";
	} else {
		EXPECT_EQ(0, rc) << out;
	}
	ASSERT_EQ(0, romtest::sh("assimp info '" + dir + "/scene.glb' | grep -E '^Faces:' | tr -s ' '", &out)) << out;
	// Three rooms: floor, ceiling and walls (a doorway wall in three quads), two triangles a quad.
	EXPECT_EQ("Faces: 52\n", out);

	// The stage scene renderer's own reader: one draw group, the floor colour of scene.materials.json on the floor.
	qvscene::Scene scene;
	ASSERT_TRUE(qvscene::buildCpuScene("qv:default_stage", (dir + "/scene.glb").c_str(), scene));
	ASSERT_EQ(52u * 3, scene.vertices.size());
	EXPECT_EQ(1u, scene.groups.size());
	size_t floor = 0;
	for (const qvscene::Vertex &v : scene.vertices) {
		if (v.y == 0.0f && v.r == 92 / 255.0f && v.g == 124 / 255.0f && v.b == 70 / 255.0f && v.a == 1.0f) {
			floor++;
		}
	}
	EXPECT_EQ(3u * 2 * 3, floor) << "two floor triangles in each of the three rooms";
}

TEST_F(Stagepack, TheDefaultPackageActivatesCompilesItsSetupAndLoadsItsPadsPortalsAndTiles)
{
	scnstage::StagePool pool;
	// The real walk of the content folder beside the program registers the package from its manifest.
	loader_walker_kind_result_t walked = {};
	loaderWalkerScanScenarios((romtest::binaryDir() + "/bin/content").c_str(), &walked);
	const asset_entry *scenario = assetCatalogResolve("qv:default_stage");
	ASSERT_NE(nullptr, scenario);
	EXPECT_EQ(0x26, scenario->ext.scenario.stagenum);
	EXPECT_EQ(0, scenario->ext.scenario.mode) << "kind any serves every mode";
	catalog_stage_result_t stage = {};
	stage.entry = assetCatalogRegisterMap("qv:stage_0x26", 0x26, "maps");
	stage.stagenum = 0x26;
	ASSERT_NE(nullptr, stage.entry);

	LogMark mark;
	ASSERT_EQ(1, scenarioSourceActivateGraphsForStage(&stage, 0));
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	EXPECT_STREQ("qv:default_stage", s->scenario_id);
	EXPECT_STREQ("any", s->level_global_settings_kind);
	EXPECT_EQ(1, s->level_volume_count);
	EXPECT_EQ(3, s->level_volumes[0].padnum);
	EXPECT_EQ(3, s->level_volumes[0].room);
	EXPECT_EQ(5, s->nav_source_counts.pads);
	EXPECT_EQ(1, s->nav_source_counts.paths);
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: activated level graph 'qv:default_stage'"));

	// The level tick confirms the graph's identity; the objective's room comes from the volume row.
	EXPECT_EQ(1, scenarioSourceLevelGraphRecordTick("lvTick.start"));
	EXPECT_EQ(1u, mark.count("SCENARIO.GRAPH: level tick from graph source"));
	s32 matches = -1;
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 3, "objective.enter_room", &matches));
	EXPECT_EQ(1, matches);
	EXPECT_EQ(1, scenarioSourceLevelGraphCheckPadRoom(3, 2, "objective.enter_room", &matches));
	EXPECT_EQ(0, matches);

	u32 size = 0;
	EXPECT_NE(nullptr, scenarioSourceLoadSetupForStage(&stage, 0, &size));
	EXPECT_GT(size, 0u);
	const std::string a = defaultPackage() + "::";
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled setup.fields.json '" + a + "setup.fields.json', spawns.json '"
									 + a + "spawns.json', navigation/paths.json '" + a
									 + "navigation/paths.json', and ai/ailists.json '" + a
									 + "ai/ailists.json' for stage 'qv:stage_0x26' as 4 setup records, 2 spawns, 1 paths, 1 "
									   "AI lists (252 bytes) path_flags=circular:1,flying:0"));

	// No navigation tables shipped: the stage load derives them from the circular patrol over pads 0, 2, 3.
	EXPECT_NE(nullptr, scenarioSourceLoadPadsForStage(&stage, 0, &size));
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '"
									 + a + "pads.json' and navigation/paths.json '" + a
									 + "navigation/paths.json' through empty waypoint, waygroup, and cover sources as 5 "
									   "waypoints, 3 waygroups, 5 covers, 3 path edges, 0 branch waypoints"));
	EXPECT_EQ(1u, scnstage::count(mark, "SCENARIO.SOURCE: compiled pads.json '" + a
									 + "pads.json' for stage 'qv:stage_0x26' as 5 pads, 5 waypoints, 3 waygroups, 5 covers (844 bytes)"));

	s32 portals = 0;
	EXPECT_NE(nullptr, scenarioSourceLoadPortalsForStage(&stage, 0, &portals));
	EXPECT_EQ(2, portals);
	s32 rooms = 0, tiles = 0;
	EXPECT_NE(nullptr, scenarioSourceLoadTilesForStage(&stage, 0, &size, &rooms, &tiles));
	EXPECT_EQ(4, rooms) << "rooms 1 to 3 and the empty room 0";
	EXPECT_EQ(46, tiles) << "the floors and walls of collision.obj";
}

struct BrokenCase {
	const char *name;
	const char *file;     // the member of the source folder to spoil
	const char *from;     // its text replaced ...
	const char *to;       // ... by this ("" with from "" empties the file)
	const char *message;  // the reader's message the build ends with
};

TEST_F(Stagepack, ABrokenSourceFailsWithItsReadersMessageAndKeepsTheOldPackage)
{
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
	};
	const std::string out = base + "/stage.qvscenario";
	std::string err;
	ASSERT_EQ(0, stagepackBuild(defaultSources().c_str(), out.c_str(), &err)) << err;
	const std::string good = romtest::readText(out);
	for (size_t i = 0; i < cases.size(); i++) {
		const BrokenCase &c = cases[i];
		SCOPED_TRACE(c.name);
		const std::string dir = copySources("case" + std::to_string(i));
		const std::string file = dir + "/" + c.file;
		writeText(file, c.from[0] ? replaced(romtest::readText(file), c.from, c.to) : std::string(c.to));
		EXPECT_EQ(-1, stagepackBuild(dir.c_str(), out.c_str(), &err));
		EXPECT_NE(std::string::npos, err.find(c.message)) << err;
		EXPECT_TRUE(good == romtest::readText(out)) << "the last good package stays";
	}
	// The tool's exit status and message, as the build step sees them.
	const std::string dir = copySources("tool");
	writeText(dir + "/pads.json", "{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [ {\"pad_ref\": \"pad_0\"} ]}");
	std::string said;
	EXPECT_EQ(1, romtest::sh("ASAN_OPTIONS=detect_leaks=0 '" + romtest::binaryDir() + "/bin/qv_stagepack' '" + dir + "' '"
					+ out + "'",
				&said));
	EXPECT_NE(std::string::npos, said.find("qv_stagepack: " + dir + "/pads.json: no usable pad rows in public source"))
			<< said;
	EXPECT_EQ(2, romtest::sh("ASAN_OPTIONS=detect_leaks=0 '" + romtest::binaryDir() + "/bin/qv_stagepack' '" + dir + "'"));
}

TEST_F(Stagepack, StageIdentityAndColoursAreCheckedBeforeAnythingIsWritten)
{
	struct Case {
		const char *text;
		bool ok;
		s32 stage;
	};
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
		EXPECT_EQ(c.ok, err.empty()) << c.text << ": " << err;
		EXPECT_EQ(c.stage, st.stagenum) << c.text;
	}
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
	EXPECT_EQ(255, out[0].rgba[3]) << "opaque unless given";
	EXPECT_EQ(7, out[1].rgba[3]);
}

/* The floats of an accessor of a GLB (tightly packed or with its view's stride). */
std::vector<float> accessorFloats(const std::vector<u8> &glb, const json &doc, int accessor, int comps)
{
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const u8 *bin = glb.data() + 28 + jsonLen;
	const json &a = doc["accessors"][accessor];
	const json &v = doc["bufferViews"][a["bufferView"].get<int>()];
	std::vector<float> out;
	for (int i = 0; i < a["count"].get<int>() * comps; i++) {
		float f;
		memcpy(&f, bin + v["byteOffset"].get<size_t>() + 4 * (size_t)i, 4);
		out.push_back(f);
	}
	return out;
}

TEST_F(Stagepack, SceneVerticesCarryTheirMaterialsColourAndTheirRoom)
{
	const std::string obj = "g room_2\nusemtl floor\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n"
							"g room_5\nusemtl wall\nv 0 1 0\nf 1 2 4\n";
	const std::vector<stagepack_colour> colours = { { "floor", { 255, 0, 51, 255 } }, { "wall", { 0, 102, 0, 128 } } };
	std::vector<u8> glb;
	std::string err;
	ASSERT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err)) << err;
	u32 jsonLen;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const json doc = json::parse(std::string((const char *)glb.data() + 20, jsonLen));
	const json &attrs = doc["meshes"][0]["primitives"][0]["attributes"];
	const std::vector<float> c = accessorFloats(glb, doc, attrs["COLOR_0"].get<int>(), 4);
	ASSERT_EQ(24u, c.size());
	EXPECT_EQ((std::vector<float>{ 1, 0, 0.2f, 1 }), std::vector<float>(c.begin(), c.begin() + 4));
	EXPECT_EQ((std::vector<float>{ 0, 0.4f, 0, 128 / 255.0f }), std::vector<float>(c.begin() + 12, c.begin() + 16));
	const std::vector<float> p = accessorFloats(glb, doc, attrs["POSITION"].get<int>(), 3);
	ASSERT_EQ(18u, p.size());
	EXPECT_EQ((std::vector<float>{ 0, 0, 0, 0, 0, 1, 1, 0, 0 }), std::vector<float>(p.begin(), p.begin() + 9))
			<< "the OBJ's winding kept";
	// Rooms: the u16 of each 4-byte element.
	const json &rv = doc["bufferViews"][doc["accessors"][attrs["_QV_ROOM"].get<int>()]["bufferView"].get<int>()];
	const u8 *room = glb.data() + 28 + jsonLen + rv["byteOffset"].get<size_t>();
	EXPECT_EQ(2, room[0] | room[1] << 8);
	EXPECT_EQ(5, room[12] | room[13] << 8);

	const std::vector<stagepack_colour> floorOnly = { colours[0] };
	EXPECT_EQ(0, stagepackBuildSceneGlb(obj.data(), obj.size(), floorOnly, &glb, &err));
	EXPECT_EQ("material 'wall' of triangle 2 has no colour in scene.materials.json", err);
	EXPECT_TRUE(glb.empty());
	const std::string noFaces = "v 0 0 0\n";
	EXPECT_EQ(0, stagepackBuildSceneGlb(noFaces.data(), noFaces.size(), colours, &glb, &err));
}

} // namespace
