/*
 * Scenario and arena archives from stage files in a fixture image (the
 * stage scene is a stand-in scene of the test's own), read back by python's
 * zipfile and json, unzip -t and the typed archive checker; the checks of
 * archives on disk and the row counter.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bg_builder.h"
#include "fs.h"
#include "game/stagetable.h"
#include "modarchive.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport/romextract_qvarena_archive.h"
#include "log_fixture.h"
#include "romimport_test_util.h"
#include "stage_console.h"

using namespace qvtest;

namespace {

// [SECTION] a scene of the test's own

bool g_textured = true;
struct TestScene {
	std::string glb;
};

qvscenario_bgscene_t *testSceneNew(void)
{
	return reinterpret_cast<qvscenario_bgscene_t *>(new TestScene());
}

s32 testSceneBuild(const u8 *bg, u32 size, qvscenario_bgscene_t *scene, qvscenario_scene_summary_t *out)
{
	TestScene *s = reinterpret_cast<TestScene *>(scene);
	s->glb = std::string("glTF\x02\0\0\0", 8) + "{\"asset\":{\"generator\":\"" QVSCENARIO_SCENE_VERSION_TAG "\"},"
			+ (g_textured ? "\"baseColorTexture\":{\"index\":0,\"texCoord\":0}," : "")
			+ "\"attributes\":{\"TEXCOORD_1\":1,\"COLOR_0\":2}}" + std::string((const char *)bg, size);
	*out = qvscenario_scene_summary_t{};
	out->glb = (const u8 *)s->glb.data();
	out->glb_size = (u32)s->glb.size();
	out->room_count = 1;
	out->tri_count = 2;
	return 0;
}

void testSceneFree(qvscenario_bgscene_t *scene)
{
	delete reinterpret_cast<TestScene *>(scene);
}

s32 testPortals(const u8 *, u32, qvscenario_textbuf_t *out, s32 *count)
{
	*count = 0;
	return s_textbufAppend(out, "{\n  \"schema\": \"qv2.scenario.portals.v1\",\n  \"rows\": [\n  ]\n}\n");
}

const qvscenario_scene_ops_t k_testScene = { testSceneNew, testSceneBuild, testSceneFree, testPortals };

// [SECTION] the fixture stage

struct Stage {
	std::string base, scenarios;
	s32 full = -1, noTiles = -1, noSetup = -1, noBg = -1; /* stage table indexes */
};

Stage startStage(const std::string &tag, const Bytes &bgFile = Bytes(64, 0x5A))
{
	Stage st;
	RomImageBuilder image = romStandardImage();
	ConsolePads pads;
	pads.pads.resize(2);
	pads.pads[0].header = 0x4000;
	const int padsNum = image.addFile("bgdata/stage_padsZ", pads.build());
	ConsoleTiles tiles;
	tiles.rooms = { { ConsoleTile{ 0, 0, 0, 0, {}, { 0, 0, 0, 100, 0, 0, 0, 0, 100 } } }, {} };
	const int tilesNum = image.addFile("bgdata/stage_tilesZ", tiles.build());
	const int setupNum = image.addFile("Ustagesetup", ConsoleSetup{}.build());
	const int bgNum = image.addFile("bgdata/bg_stage.seg", bgFile);
	st.base = romtest::startWithRom(tag, image.build());
	EXPECT_EQ(0, romdataInit());
	EXPECT_GT(romExtractAllFiles(), 0);
	stageTableInit();
	const auto add = [](s16 id, int bg, int tl, int pd, int su) {
		stagetableentry row{};
		row.id = id;
		row.bgfileid = (u16)bg;
		row.tilefileid = (u16)tl;
		row.padsfileid = (u16)pd;
		row.setupfileid = (u16)su;
		return stageTableAppend(&row);
	};
	st.full = add(0x5A, bgNum, tilesNum, padsNum, setupNum);
	st.noTiles = add(0x5B, bgNum, 0, padsNum, setupNum);
	st.noSetup = add(0x5C, bgNum, tilesNum, padsNum, 0);
	st.noBg = add(0x5D, 0, tilesNum, padsNum, setupNum);
	EXPECT_TRUE(fsDataDirEnsure());
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	st.scenarios = std::string(dataDir) + "/scenarios";
	EXPECT_TRUE(fsCreateDir(st.scenarios.c_str()));
	return st;
}

qvscenario_emit_spec_t specFor(s32 stageIdx, const char *id, const char *slug)
{
	qvscenario_emit_spec_t spec{};
	snprintf(spec.scenario_id, sizeof(spec.scenario_id), "%s", id);
	snprintf(spec.slug, sizeof(spec.slug), "%s", slug);
	spec.stagenum = 0x5A;
	spec.stage_idx = stageIdx;
	spec.provenance_index = stageIdx;
	return spec;
}

std::string fullOf(const std::string &rel)
{
	char full[FS_PATH_MAX];
	fsFullPath(rel.c_str(), full, sizeof(full));
	return full;
}

/* Tests of this program run in parallel in one folder: each process writes its own scripts. */
std::string scriptPath(const char *name)
{
	return romtest::cwd() + "/" + name + "_" + std::to_string(getpid()) + ".py";
}

/* Member names in order, then the manifest and scenario.ini as python read them. */
const char *k_readBack = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
print("MEMBERS " + " ".join(names))
m = json.loads(z.read("_meta/manifest.json"))
print("MANIFEST " + json.dumps(m, sort_keys=True))
print("INI " + z.read("scenario.ini").decode().replace("\n", "|"))
for n in ("objects.json", "setup.fields.json", "ai/ailists.json", "navigation/paths.json", "objectives.json"):
    if n in names:
        print("ROWS %s %d" % (n, len(json.loads(z.read(n))["rows"])))
)PY";

std::string readBack(const std::string &archive)
{
	return romtest::runPythonScript(scriptPath("qvarena_readback"), k_readBack, { archive });
}

bool passesChecks(const std::string &archive, std::string *out)
{
	std::string unzip, typed;
	const int u = romtest::sh("unzip -tq '" + archive + "'", &unzip);
	const int t = romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" +
			archive + "' 2>&1", &typed);
	*out = unzip + typed;
	return u == 0 && t == 0;
}

/* Rewrites one member of an archive with other bytes (python), keeping every other member. */
void replaceMember(const std::string &archive, const std::string &member, const std::string &text)
{
	const char *py = R"PY(
import sys, zipfile
src, member, text = sys.argv[1], sys.argv[2], sys.argv[3]
items = [(i, zipfile.ZipFile(src).read(i.filename)) for i in zipfile.ZipFile(src).infolist()]
with zipfile.ZipFile(src, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in items:
        z.writestr(info.filename, text.encode() if info.filename == member else data)
    if member not in [i.filename for i, _ in items]:
        z.writestr(member, text.encode())
)PY";
	romtest::runPythonScript(scriptPath("qvarena_replace"), py, { archive, member, text });
}

const std::vector<std::string> k_fullOrder = { "scene.glb", "collision.obj", "portals.json", "pads.json", "spawns.json",
	"volumes.json", "navigation/waypoints.json", "navigation/waygroups.json", "navigation/covers.json", "objects.json",
	"setup.fields.json", "ai/ailists.json", "navigation/paths.json", "objectives.json", "navigation.ini",
	"level.graph.json", "_meta/generated-collision.json", "_meta/generated-navmesh.json", "scenario.ini",
	"_meta/manifest.json" };

/* The payload members in written order (sidecars and writer documents left out). */
std::vector<std::string> payloadOrder(const std::string &listing)
{
	std::vector<std::string> out;
	const size_t at = listing.find("MEMBERS ");
	const std::string line = listing.substr(at + 8, listing.find('\n', at) - at - 8);
	size_t p = 0;
	while (p < line.size()) {
		size_t e = line.find(' ', p);
		e = e == std::string::npos ? line.size() : e;
		const std::string n = line.substr(p, e - p);
		for (const std::string &k : k_fullOrder) {
			if (k == n) {
				out.push_back(n);
			}
		}
		p = e + 1;
	}
	return out;
}

bool has(const std::string &text, const std::string &needle)
{
	return text.find(needle) != std::string::npos;
}

} // namespace

// [SECTION] row count

TEST(QvarenaRowCount, TopLevelObjectsOfTheRowsArray)
{
	struct Case {
		const char *text;
		const char *schema;
		s32 rows;
	};
	const Case cases[] = {
		// A nested object in the first row and a closing brace inside a string in the second.
		{ R"({"schema": "s.v1", "rows" : [ {"a": {"b": 1}}, {"c": "x}]y"} ]})", "s.v1", 2 },
		{ R"({"schema": "s.v1", "rows": [ {"q": "a\"}"}, {} ]})", "s.v1", 2 },
		{ R"({"schema": "s.v1", "rows": [ {"list": [1, 2, {"d": []}]} ]})", "s.v1", 1 },
		{ R"({"schema": "s.v1", "rows": [ ]})", "s.v1", 0 },
		{ R"({"schema": "s.v1", "rows": [ {"a": 1}, )", "s.v1", -1 },   // ends inside the array
		{ R"({"schema": "s.v1", "rows": [ } ]})", "s.v1", -1 },          // closing brace at depth 0
		{ R"({"schema": "s.v1", "rows": {}})", "s.v1", -1 },             // not an array
		{ R"({"schema": "s.v1", "rowz": []})", "s.v1", -1 },             // no rows key
		{ R"({"schema": "s.v1", "rows": []})", "other.v1", -1 },         // schema absent
		{ R"({"schema": "s.v1", "rows": []})", "", -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(c.rows, s_countExistingArchiveJsonRows(c.text, (u32)strlen(c.text), c.schema));
	}
	// Only the first size bytes count.
	const char *text = R"({"schema": "s.v1", "rows": [ {}, {} ]})";
	EXPECT_EQ(-1, s_countExistingArchiveJsonRows(text, (u32)strlen(text) - 5, "s.v1"));
	EXPECT_EQ(-1, s_countExistingArchiveJsonRows(nullptr, 10, "s.v1"));
}

// [SECTION] scenario archive

TEST(QvarenaScenarioArchive, MembersInOrderManifestAndCleanCheck)
{
	const Stage st = startStage("qvarena_scenario");
	s_qvscenarioSetSceneOps(&k_testScene);
	g_textured = true;
	const qvscenario_emit_spec_t spec = specFor(st.full, "base:scenario_test", "te\"st\\slug");
	ASSERT_EQ(1, s_emitOneQvscenarioSpec(&spec, st.scenarios.c_str(), 0));
	const std::string rel = st.scenarios + "/base_scenario_test.qvscenario";
	const std::string archive = fullOf(rel);
	const std::string listing = readBack(archive);
	EXPECT_EQ(k_fullOrder, payloadOrder(listing)) << listing;
	// The slug's quote and backslash are escaped in the manifest (python parsed it) and kept in the descriptor.
	EXPECT_TRUE(has(listing, "\"display_name\": \"te\\\"st\\\\slug\"")) << listing;
	EXPECT_TRUE(has(listing, "\"pad_count\": 2")) << listing;
	EXPECT_TRUE(has(listing, "\"visual_triangle_count\": 2")) << listing;
	EXPECT_TRUE(has(listing, "\"scene_export_version\": \"" QVSCENARIO_SCENE_VERSION_TAG "\"")) << listing;
	EXPECT_TRUE(has(listing, "INI [scenario]|catalog_id = base:scenario_test|kind = solo|")) << listing;
	EXPECT_TRUE(has(listing, "|collision_source = collision.obj|")) << listing;
	std::string out;
	EXPECT_TRUE(passesChecks(archive, &out)) << out;

	// Current: the check holds and a second call loads nothing and writes nothing.
	EXPECT_EQ(1, s_existingQvscenarioArchiveIsClean(rel.c_str()));
	EXPECT_EQ(1, s_existingQvscenarioGeneratedNavmeshIsCurrent(rel.c_str()));
	const std::string before = sha256Hex(readBytes(archive));
	EXPECT_EQ(0, s_emitOneQvscenarioSpec(&spec, st.scenarios.c_str(), 0));
	EXPECT_EQ(before, sha256Hex(readBytes(archive)));
	// force_rewrite writes it again.
	EXPECT_EQ(1, s_emitOneQvscenarioSpec(&spec, st.scenarios.c_str(), 1));

	// Each of these edits makes the archive unclean; the next call rewrites it clean.
	struct Edit {
		const char *member;
		const char *text;
	};
	const Edit edits[] = {
		{ "pads.json", "{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [ {}, {} ]}" }, // same count, other bytes
		{ "visual/tex_0001.tga", "x" },
		{ "rooms.obj", "v 0 0 0\n" },
		{ "setup.fields.json", "{\"schema\": \"qv2.scenario.setup.fields.v1\", \"x\": \"objective_step.argument\"}" },
		{ "scene.glb", "glTF without the tag" },
		{ "_meta/generated-navmesh.json", "{}" },
	};
	for (const Edit &e : edits) {
		SCOPED_TRACE(e.member);
		replaceMember(archive, e.member, e.text);
		EXPECT_EQ(0, s_existingQvscenarioArchiveIsClean(rel.c_str()));
		EXPECT_EQ(1, s_emitOneQvscenarioSpec(&spec, st.scenarios.c_str(), 0));
		EXPECT_EQ(1, s_existingQvscenarioArchiveIsClean(rel.c_str()));
	}
	s_qvscenarioSetSceneOps(nullptr);
}

TEST(QvarenaScenarioArchive, AbsentGroupsAndNeverCleanArchives)
{
	const Stage st = startStage("qvarena_groups");
	s_qvscenarioSetSceneOps(&k_testScene);

	// No tile file: no collision.obj, yet both texts still name it; never clean.
	g_textured = true;
	const qvscenario_emit_spec_t noTiles = specFor(st.noTiles, "base:scenario_notiles", "notiles");
	ASSERT_EQ(1, s_emitOneQvscenarioSpec(&noTiles, st.scenarios.c_str(), 0));
	const std::string noTilesRel = st.scenarios + "/base_scenario_notiles.qvscenario";
	std::string listing = readBack(fullOf(noTilesRel));
	const std::vector<std::string> order = payloadOrder(listing);
	EXPECT_EQ(order.end(), std::find(order.begin(), order.end(), "collision.obj")) << listing;
	EXPECT_TRUE(has(listing, "\"collision_source\": \"collision.obj\"")) << listing;
	EXPECT_FALSE(has(listing, "\"room_count\"")) << listing;
	EXPECT_EQ(0, s_existingQvscenarioArchiveIsClean(noTilesRel.c_str()));
	EXPECT_EQ(1, s_emitOneQvscenarioSpec(&noTiles, st.scenarios.c_str(), 0));

	// No setup file: the five setup members hold empty tables; spawns.json still comes with the pads.
	const qvscenario_emit_spec_t noSetup = specFor(st.noSetup, "base:scenario_nosetup", "nosetup");
	ASSERT_EQ(1, s_emitOneQvscenarioSpec(&noSetup, st.scenarios.c_str(), 0));
	listing = readBack(fullOf(st.scenarios + "/base_scenario_nosetup.qvscenario"));
	for (const char *m : { "objects.json", "setup.fields.json", "ai/ailists.json", "navigation/paths.json", "objectives.json" }) {
		EXPECT_TRUE(has(listing, std::string("ROWS ") + m + " 0")) << listing;
	}
	EXPECT_TRUE(has(listing, " spawns.json")) << listing;

	// A scene without a textured material is written but never clean.
	g_textured = false;
	const qvscenario_emit_spec_t plain = specFor(st.full, "base:scenario_plain", "plain");
	ASSERT_EQ(1, s_emitOneQvscenarioSpec(&plain, st.scenarios.c_str(), 0));
	EXPECT_EQ(0, s_existingQvscenarioArchiveIsClean((st.scenarios + "/base_scenario_plain.qvscenario").c_str()));
	EXPECT_EQ(1, s_emitOneQvscenarioSpec(&plain, st.scenarios.c_str(), 0));
	g_textured = true;

	// No background: the archive fails and nothing is written.
	const qvscenario_emit_spec_t noBg = specFor(st.noBg, "base:scenario_nobg", "nobg");
	EXPECT_EQ(-1, s_emitOneQvscenarioSpec(&noBg, st.scenarios.c_str(), 0));
	EXPECT_FALSE(romtest::exists(fullOf(st.scenarios + "/base_scenario_nobg.qvscenario")));
	// No stage row, a negative index: skipped.
	const qvscenario_emit_spec_t noRow = specFor(9999, "base:scenario_norow", "norow");
	EXPECT_EQ(0, s_emitOneQvscenarioSpec(&noRow, st.scenarios.c_str(), 0));
	const qvscenario_emit_spec_t negative = specFor(-1, "base:scenario_neg", "neg");
	EXPECT_EQ(0, s_emitOneQvscenarioSpec(&negative, st.scenarios.c_str(), 0));

	// With the exporter's own scene form linked: either a written archive or a failure, never a partial one.
	s_qvscenarioSetSceneOps(nullptr);
	const qvscenario_emit_spec_t real = specFor(st.full, "base:scenario_real", "real");
	const s32 r = s_emitOneQvscenarioSpec(&real, st.scenarios.c_str(), 0);
	EXPECT_TRUE(r == 1 || r == -1);
	EXPECT_EQ(r == 1, romtest::exists(fullOf(st.scenarios + "/base_scenario_real.qvscenario")));
}

TEST(QvarenaScenarioArchive, TheBackgroundExportersSceneGoesIn)
{
	// A background of the console builder's small stage, through the exporter's own scene.
	const Stage st = startStage("qvarena_realscene", buildBgFile(bgSmallStage()));
	s_qvscenarioSetSceneOps(nullptr);
	const qvscenario_emit_spec_t spec = specFor(st.full, "base:scenario_real", "real");
	ASSERT_EQ(1, s_emitOneQvscenarioSpec(&spec, st.scenarios.c_str(), 0));
	const std::string archive = fullOf(st.scenarios + "/base_scenario_real.qvscenario");
	std::string out;
	EXPECT_TRUE(passesChecks(archive, &out)) << out;
	const char *py = R"PY(
import json, struct, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
glb = z.read("scene.glb")
magic, version, length = struct.unpack_from("<4sII", glb)
print("GLB %s %d %d" % (magic.decode(), version, length == len(glb)))
m = json.loads(z.read("_meta/manifest.json"))
print("TRIS %d" % m["visual_triangle_count"])
print("PORTALS %s" % json.loads(z.read("portals.json"))["schema"])
)PY";
	out = romtest::runPythonScript(scriptPath("qvarena_glb"), py, { archive });
	EXPECT_TRUE(has(out, "GLB glTF 2 1")) << out;
	EXPECT_FALSE(has(out, "TRIS 0")) << out;
	EXPECT_TRUE(has(out, "PORTALS qv2.scenario.portals.v1")) << out;
}

// [SECTION] the run

namespace {

/* A stage number the stage table does not hold yet (above the private range). */
s16 freeStageNumber(s16 from)
{
	for (s16 id = from; id < 0x400; id++) {
		bool taken = false;
		for (s32 i = 0; i < g_NumStages; i++) {
			taken = taken || g_Stages[i].id == id;
		}
		if (!taken) {
			return id;
		}
	}
	return -1;
}

} // namespace

TEST(QvarenaRun, ArenasScenariosStandalonesFastCacheAndRewrites)
{
	Stage st = startStage("qvarena_run");
	s_qvscenarioSetSceneOps(&k_testScene);
	g_textured = true;
	const s16 pipes = freeStageNumber(0x80);
	ASSERT_GE(pipes, 0);
	g_Stages[st.full].id = pipes;
	const s16 solo = freeStageNumber(pipes + 1);
	ASSERT_GE(solo, 0);
	g_Stages[st.noSetup].id = solo;
	const s16 nostage = freeStageNumber(solo + 1);
	ASSERT_GE(nostage, 0);

	// Arena rows of the test's own: one with a stage, a random arena and one whose stage has no row.
	static const arena_authored_record_t rows[] = {
		{ "base:arena_mp_pipes", "mp_pipes", "Vantis", pipes, 3, 0x5101, 0 },
		{ "base:arena_random", "random", "Random", 2, 0, 0x5102, 0 },
		{ "base:arena_nostage", "nostage", "Classic", nostage, 0, 0x5103, 0 },
		{ "", "empty", "Classic", pipes, 0, 0, 0 },
	};
	const arena_authored_record_t *savedRows = g_ArenaData;
	const s32 savedCount = g_ArenaDataCount;
	g_ArenaData = rows;
	g_ArenaDataCount = 4;

	// Base map entries: one standalone stage, one whose stage an arena writes, one with a minted number, one of a mod.
	assetCatalogInit();
	const auto map = [](const char *id, s32 stagenum, s32 bundled, const char *category) {
		asset_entry *e = assetCatalogRegisterMap(id, stagenum, "");
		ASSERT_NE(nullptr, e);
		e->bundled = bundled;
		snprintf(e->category, sizeof(e->category), "%s", category);
		e->ext.map.mode = 1;
	};
	map("base:solo_stage", solo, 1, "base");
	map("base:mp_pipes", pipes, 1, "base");
	map("base:minted", CATALOG_CUSTOM_STAGE_BASE + 3, 1, "base");
	map("mod:other", solo, 0, "mod");

	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string arenas = std::string(dataDir) + "/arenas";
	ASSERT_TRUE(fsCreateDir(arenas.c_str()));
	writeBytes(fullOf(arenas + "/base_arena_mp_pipes.zip"), Bytes(10, 1));
	writeBytes(fullOf(st.scenarios + "/base_scenario_mp_pipes.zip"), Bytes(10, 2));

	LogMark first;
	// Arenas: 3 written (empty id skipped); scenarios: the two arena rows with a stage (the row without an id
	// still has its stage) and the standalone one.
	EXPECT_EQ(6, romExtractAllQvarena(0));
	EXPECT_EQ(1u, first.matching("romextract qvarena: removed stale typed-archive zip").size());
	EXPECT_EQ(1u, first.matching("romextract qvscenario: removed stale typed-archive zip").size());
	EXPECT_FALSE(romtest::exists(fullOf(arenas + "/base_arena_mp_pipes.zip")));
	EXPECT_EQ(1u, first.matching("romextract qvarena: arenas written=3 skipped=1 failed=0 total=4").size());
	EXPECT_EQ(1u, first.matching("romextract qvscenario: written=3 skipped=2 failed=0 standalone=1").size());

	const std::string pipesArena = fullOf(arenas + "/base_arena_mp_pipes.qvarena");
	const std::string pipesScenario = fullOf(st.scenarios + "/base_scenario_mp_pipes.qvscenario");
	const std::string soloScenario = fullOf(st.scenarios + "/base_scenario_solo_stage.qvscenario");
	EXPECT_TRUE(romtest::exists(soloScenario));
	EXPECT_FALSE(romtest::exists(fullOf(st.scenarios + "/base_scenario_minted.qvscenario")));
	const char *arenaPy = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
m = z.read("_meta/manifest.json").decode()
json.loads(m)
print("LAST " + m.strip().splitlines()[-2].strip())
print("INI " + z.read("arena.ini").decode().replace("\n", "|"))
dep = [n for n in z.namelist() if n.startswith("dependencies/")]
print("DEP " + " ".join(dep))
if dep:
    print("SAME " + str(z.read(dep[0]) == open(sys.argv[2], "rb").read()))
)PY";
	std::string out = romtest::runPythonScript(scriptPath("qvarena_arena"), arenaPy, { pipesArena, pipesScenario });
	EXPECT_TRUE(has(out, "DEP dependencies/assets/scenarios/base_scenario_mp_pipes.qvscenario\n")) << out;
	EXPECT_TRUE(has(out, "SAME True")) << out;
	EXPECT_TRUE(has(out, "LAST \"scenario_archive\": \"dependencies/assets/scenarios/base_scenario_mp_pipes.qvscenario\"")) << out;
	EXPECT_TRUE(has(out, "|scenario_graph_cache = " QVSCENARIO_CACHE_KIND "|")) << out;
	for (const char *name : { "base_arena_random", "base_arena_nostage" }) {
		SCOPED_TRACE(name);
		const std::string arena = fullOf(arenas + "/" + name + ".qvarena");
		out = romtest::runPythonScript(scriptPath("qvarena_arena"), arenaPy, { arena, arena });
		EXPECT_TRUE(has(out, "LAST \"scenario\": null")) << out;
		EXPECT_TRUE(has(out, "DEP \n")) << out;
		EXPECT_FALSE(has(out, "scenario = ")) << out;
		EXPECT_EQ(1, s_existingQvarenaArchiveIsClean((arenas + "/" + name + ".qvarena").c_str(), 0));
	}
	for (const std::string &a : { pipesArena, pipesScenario, soloScenario }) {
		EXPECT_TRUE(passesChecks(a, &out)) << a << out;
	}

	// A second start answers from the stamps and changes nothing.
	const std::string arenasBefore = romtest::folderListing(fullOf(arenas));
	const std::string scenariosBefore = romtest::folderListing(fullOf(st.scenarios));
	LogMark second;
	EXPECT_EQ(0, romExtractAllQvarena(0));
	EXPECT_EQ(1u, second.matching("romextract qvarena: arenas written=0 skipped=4 failed=0 total=4 (fast-cache)").size());
	EXPECT_EQ(1u, second.matching("romextract qvscenario: written=0 skipped=5 failed=0 standalone=1 (fast-cache)").size());
	EXPECT_EQ(arenasBefore, romtest::folderListing(fullOf(arenas)));
	EXPECT_EQ(scenariosBefore, romtest::folderListing(fullOf(st.scenarios)));

	// Stamps that vouch are taken at their word: an archive whose bytes went bad
	// behind an unchanged size and time is not even opened.
	ASSERT_EQ(0, romtest::sh("cp -p '" + pipesArena + "' '" + pipesArena + ".kept' && head -c $(stat -c %s '" +
							 pipesArena + "') /dev/zero > '" + pipesArena + "' && touch -r '" + pipesArena + ".kept' '" +
							 pipesArena + "'"));
	LogMark vouched;
	EXPECT_EQ(0, romExtractAllQvarena(0));
	EXPECT_EQ(1u, vouched.matching("romextract qvarena: arenas written=0 skipped=4 failed=0 total=4 (fast-cache)").size());
	EXPECT_EQ(0u, vouched.matching("fast-cache blocked").size());
	ASSERT_EQ(0, romtest::sh("mv '" + pipesArena + ".kept' '" + pipesArena + "'"));

	// Other bytes in one scenario's pads.json: that archive alone is rewritten.
	replaceMember(pipesScenario, "pads.json", "{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [ {}, {} ]}");
	const std::string soloBefore = sha256Hex(readBytes(soloScenario));
	LogMark third;
	EXPECT_EQ(1, romExtractAllQvarena(0));
	EXPECT_EQ(1u, third.matching("romextract qvscenario: fast-cache blocked by stale archive").size());
	EXPECT_EQ(soloBefore, sha256Hex(readBytes(soloScenario)));
	EXPECT_EQ(1, s_existingQvscenarioArchiveIsClean((st.scenarios + "/base_scenario_mp_pipes.qvscenario").c_str()));

	// Every arena archive gone and every scenario clean: the clean test passes; a standalone archive gone blocks it.
	qvscenario_spec_list_t *list = new qvscenario_spec_list_t{};
	assetCatalogIterateByType(ASSET_MAP, s_collectStandaloneStageScenario, list);
	ASSERT_EQ(1, list->count);
	romtest::sh("rm -f '" + fullOf(arenas) + "'/*.qvarena");
	EXPECT_EQ(1, s_qvarenaOutputsCleanForFastCache(arenas.c_str(), st.scenarios.c_str(), list));
	romtest::sh("rm -f '" + soloScenario + "'");
	LogMark fourth;
	EXPECT_EQ(0, s_qvarenaOutputsCleanForFastCache(arenas.c_str(), st.scenarios.c_str(), list));
	EXPECT_EQ(1u, fourth.matching("fast-cache blocked by missing/stale standalone stage archive").size());
	delete list;

	// force_rewrite writes every archive again.
	EXPECT_EQ(6, romExtractAllQvarena(1));

	g_ArenaData = savedRows;
	g_ArenaDataCount = savedCount;
	s_qvscenarioSetSceneOps(nullptr);
}

TEST(QvarenaRun, StandaloneSpecsFromBaseEntriesUpTo128)
{
	Stage st = startStage("qvarena_specs");
	const s16 stage = freeStageNumber(0x80);
	ASSERT_GE(stage, 0);
	g_Stages[st.full].id = stage;
	const arena_authored_record_t *savedRows = g_ArenaData;
	const s32 savedCount = g_ArenaDataCount;
	g_ArenaDataCount = 0;

	qvscenario_spec_list_t *list = new qvscenario_spec_list_t{};
	asset_entry *e = new asset_entry{};
	e->type = ASSET_MAP;
	e->bundled = 1;
	snprintf(e->category, sizeof(e->category), "base");
	e->ext.map.stagenum = stage;
	struct Kind {
		const char *id;
		s32 mode;
		const char *kind;
	};
	for (const Kind &k : { Kind{ "base:citraining", 1, "firingrange" }, Kind{ "base:a", 1, "mp" }, Kind{ "base:b", 4, "coop" },
			 Kind{ "base:c", 0, "solo" }, Kind{ "plain", 0, "solo" } }) {
		snprintf(e->id, sizeof(e->id), "%s", k.id);
		e->ext.map.mode = k.mode;
		s_collectStandaloneStageScenario(e, list);
		EXPECT_STREQ(k.kind, list->specs[list->count - 1].kind) << k.id;
	}
	EXPECT_STREQ("base:scenario_plain", list->specs[4].scenario_id);
	EXPECT_STREQ("stagecatalog", list->specs[0].provenance_source);
	EXPECT_EQ(st.full, list->specs[0].stage_idx);
	// Not base, not bundled, a minted private number: no spec.
	snprintf(e->category, sizeof(e->category), "mod");
	s_collectStandaloneStageScenario(e, list);
	snprintf(e->category, sizeof(e->category), "base");
	e->bundled = 0;
	s_collectStandaloneStageScenario(e, list);
	e->bundled = 1;
	e->ext.map.stagenum = CATALOG_CUSTOM_STAGE_BASE;
	s_collectStandaloneStageScenario(e, list);
	EXPECT_EQ(5, list->count);
	// The 129th spec is refused with the capacity line.
	e->ext.map.stagenum = stage;
	for (s32 i = list->count; i < 128; i++) {
		snprintf(e->id, sizeof(e->id), "base:s%d", i);
		s_collectStandaloneStageScenario(e, list);
	}
	ASSERT_EQ(128, list->count);
	LogMark mark;
	snprintf(e->id, sizeof(e->id), "base:s128");
	s_collectStandaloneStageScenario(e, list);
	EXPECT_EQ(128, list->count);
	EXPECT_EQ(1u, mark.matching("romextract qvscenario: standalone stage scenario spec capacity exceeded at 'base:s128'").size());
	delete e;
	delete list;
	g_ArenaData = savedRows;
	g_ArenaDataCount = savedCount;
}
