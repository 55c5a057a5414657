/*
 * Metadata and mission archives written from catalog entries of the test's
 * own and from the authored arena table over scenario archives whose
 * "objectives.json" python's zipfile wrote: key tables and defaults, the
 * eight kinds read back by python (json, configparser), the typed archive
 * checker and release validation, the tests that keep an archive, one
 * failure, and the missions' rows, graph, rewrite markers and scenario
 * checks.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "game/stagetable.h"
#include "log_fixture.h"
#include "modarchive.h"
#include "romextract.h"
#include "romimport/romextract_qvmeta_internal.h"
#include "romimport_test_util.h"
#include "weapon_table_fixture.h"

using json = nlohmann::json;
using namespace qvmeta;

namespace {

// [SECTION] set-up

std::string data(const std::string &rel)
{
	return weapontable::dataFull(rel);
}

using weapontable::member;

// Marks an entry as one of the base content, which the exporter writes out. The mod's prop in
// registerKinds skips this and gets no archive. The entry comes back, so a caller can go on
// filling its kind's own fields.
asset_entry *bundled(asset_entry *e, s32 runtimeIndex = 0)
{
	EXPECT_NE(nullptr, e);
	snprintf(e->category, sizeof(e->category), "base");
	e->bundled = 1;
	e->runtime_index = runtimeIndex;
	return e;
}

/* A catalog with one entry of every kind (and a mod's prop, and a model, neither written). */
void registerKinds()
{
	// Twelve of the entries below turn into archives: one game mode, two bots, one HUD, three
	// materials, one effect, one prop, one skin and two vehicles. The totals the tests expect (26,
	// 326, 25, 59, 57 and "checked 12") rest on that number, so a new bundled entry of these kinds
	// means changing them all. The quotes in the description must come back intact from the JSON
	// manifest.
	bundled(assetCatalogRegisterGameMode("base:gm_capture", 5, "Capture", "Take \"the\" case", 2, 8, 1), 5);
	bundled(assetCatalogRegisterBotProfile("base:bot_rocket", 3, 2, -1, 0, 4));
	asset_entry *bp = bundled(assetCatalogRegisterBotProfile("base:bot_judge", 8, 4, -1, 0, 0));
	// This bot names a body of its own, while the rocket bot above sets none and so shows the
	// default.
	snprintf(bp->ext.bot_profile.target_body, sizeof(bp->ext.bot_profile.target_body), "base:body_x");
	bundled(assetCatalogRegisterHud("base:hud_radar", 3, "Radar", 2, ""));
	bundled(assetCatalogRegister("base:material_translucent_emissive", ASSET_MATERIAL));
	bundled(assetCatalogRegister("base:material_emissive", ASSET_MATERIAL));
	bundled(assetCatalogRegister("base:material_default", ASSET_MATERIAL));
	// Target 9 lies past the end of the target keys, so the export has to fall back on "target";
	// type 1 lies inside its table and gives "glow".
	asset_entry *fx = bundled(assetCatalogRegister("base:fx_glow", ASSET_EFFECT));
	fx->ext.effect.effect_type = 1;
	fx->ext.effect.target = 9;
	snprintf(fx->ext.effect.shader_id, sizeof(fx->ext.effect.shader_id), "glow_add");
	fx->ext.effect.intensity = 0.25f;
	// The tab in the name would break up a line of an INI file; the test expects it dropped, as
	// "Barreltwo".
	bundled(assetCatalogRegisterProp("base:prop_barrel", 1, "Barrel\ttwo", "", 0, 75.5f));
	bundled(assetCatalogRegisterSkin("base:skin_x_default", ""));
	// A model path has two parts: the archive, then "::" and the member inside it. The bike's mesh
	// is written by MetaRun, the bare vehicle's is not, so the pair covers an embedded model and a
	// missing one.
	asset_entry *bike = bundled(assetCatalogRegister("base:vehicle_hoverbike", ASSET_VEHICLE));
	snprintf(bike->ext.vehicle.model_file, sizeof(bike->ext.vehicle.model_file),
		"data/ntsc-final/vehicles/base_vehicle_hoverbike.qvvehicle::dependencies/assets/models/base_model_bike.qvmesh");
	asset_entry *bare = bundled(assetCatalogRegister("base:vehicle_bare", ASSET_VEHICLE));
	snprintf(bare->ext.vehicle.model_file, sizeof(bare->ext.vehicle.model_file),
		"data/ntsc-final/vehicles/base_vehicle_bare.qvvehicle::dependencies/assets/models/base_model_none.qvmesh");
	asset_entry *mod = assetCatalogRegisterProp("mymod:prop_crate", 1, "Crate", "", 0, 10.0f);
	mod->bundled = 0;
	bundled(assetCatalogRegister("base:model_other", ASSET_MODEL));
}

// Python reads the rows from a plain triple-quoted string, so \\" there becomes \" in the JSON and
// the token decodes to objective_text_"7". The rows also hold a nested object with a brace inside
// a string, a row without objective_id, and a graph node without a dot. The "noblank" variant is
// the same JSON apart from the missing space after the schema key's colon.
const char *const k_ScenarioPy = R"PY(
import sys, zipfile
path, variant = sys.argv[1], sys.argv[2]
rows = '''[
    { "objective_id": "objective_step_0000", "kind": "tag_destroyed", "graph_node": "level.objective_step.0000",
      "operand_kind": "tag_target", "target_ref": "tag_0003", "match_value": "0", "initial_status": "-1" },
    { "objective_id": "objective_0001", "kind": "objective", "text_token": "objective_text_\\"7\\"",
      "difficulty_mask": "0x07", "graph_node": "level.objective.0001", "note": { "a": "}" } },
    { "kind": "objective", "graph_node": "level.objective.9999" },
    { "objective_id": "objective_step_0002", "kind": "stage_flag_set", "graph_node": "nodot",
      "state_ref": "stage_flag_0x00000004" }
  ]'''
schema = {"standard": '"schema": "qv2.scenario.objectives.v1"',
          "noblank": '"schema":"qv2.scenario.objectives.v1"'}[variant]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("scenario.ini", "[scenario]\ncatalog_id = base:scenario_x\n")
    z.writestr("objectives.json", "{\n  " + schema + ",\n  \"rows\": " + rows + "\n}\n")
)PY";

// One scenario archive is written for each of these slugs, and the tests expect one mission for
// each: the 14 in their totals.
const char *const k_SoloSlugs[] = { "defection", "investigation", "villa", "chicago", "g5building", "infiltration",
	"airbase", "airforceone", "crashsite", "pelagic", "deepsea", "defense", "attackship", "zozevoruins" };

/* A base folder with a catalog of its own kinds, the stage table and scenario archives for every solo row. */
struct MetaRun {
	std::string base;
	explicit MetaRun(const std::string &tag, bool withScenarios = true)
	{
		// The order matters: the catalog has to be set up before registerKinds adds to it, and the
		// folders have to exist before the scripts open archives in them. The export itself is
		// left to each test, which can change files or add entries first.
		base = romtest::startBase(tag);
		EXPECT_TRUE(fsDataDirEnsure());
		assetCatalogInit();
		stageTableInit();
		registerKinds();
		romtest::sh("mkdir -p '" + data("scenarios") + "' '" + data("meshes") + "'");
		if (withScenarios) {
			for (const char *slug : k_SoloSlugs) {
				scenario(slug, "standard");
			}
		}
		// Written for the hoverbike alone. The mesh named by the bare vehicle must stay absent, or
		// the test for a vehicle without a model would lose its case.
		weapontable::writeMesh("base:model_bike");
	}
	// Python opens the archive for writing from scratch, so a second call for the same slug
	// replaces it. A test uses this to swap in the other schema text after a first export.
	void scenario(const std::string &slug, const char *variant) const
	{
		romtest::runPythonScript(base + "/scenario.py", k_ScenarioPy,
			{ data("scenarios/base_scenario_" + slug + ".qvscenario"), variant });
	}
	static std::string mission(const std::string &slug) { return data("missions/base_mission_" + slug + ".qvmission"); }
};

// Walks the folders of the eight kinds and leaves out missions, so it counts 12 archives and not
// 26. Each JSON and INI member has to parse, and the file name has to follow from the manifest's
// id: base:gm_capture gives base_gm_capture.qvgamemode. Interpolation is off, so a percent sign in
// a value is plain text. The typed checker and unzip's own test then run on each archive, and one
// file can add several problems.
const char *const k_ReadBackPy = R"PY(
import configparser, json, os, subprocess, sys, zipfile
root, checker = sys.argv[1], sys.argv[2]
n = bad = 0
for d in sorted(os.listdir(root)):
    if d in ("scenarios", "meshes", "missions") or not os.path.isdir(os.path.join(root, d)):
        continue
    for f in sorted(os.listdir(os.path.join(root, d))):
        if not f.endswith(tuple(".qv" + k for k in ("gamemode", "botprofile", "hud", "material", "effect", "prop", "skin", "vehicle"))):
            continue
        n += 1
        p = os.path.join(root, d, f)
        z = zipfile.ZipFile(p)
        try:
            for name in z.namelist():
                if name.endswith(".json"):
                    json.loads(z.read(name).decode())
                elif name.endswith(".ini"):
                    configparser.ConfigParser(interpolation=None).read_string(z.read(name).decode())
            m = json.loads(z.read("_meta/manifest.json"))
            assert m["qv_schema_version"] == 1 and f == m["id"].replace(":", "_") + "." + f.rsplit(".", 1)[1], f
        except Exception as e:
            bad += 1
            print(f, e)
        for cmd in ([sys.executable, checker, p], ["unzip", "-tq", p]):
            r = subprocess.run(cmd, capture_output=True, text=True)
            if r.returncode:
                bad += 1
                print(f, r.stdout)
print("checked", n, "problems", bad)
)PY";

// [SECTION] key tables

TEST(MetaExport, KeyTablesGiveTheirKeysAndTheLastDefaultForAnyOtherNumber)
{
	struct Case {
		const char *(*fn)(s32);
		s32 n;
		const char *key;
	};
	// Covers the first and last key of some tables and numbers just outside them. The default
	// differs by table and need not be the last key: difficulty 5 is "vantis", but 99 gives
	// "normal". The same goes for bots, where 12 is "venge" and 13 falls back to "general".
	const Case cases[] = {
		{ s_modeKey, 0, "combat" }, { s_modeKey, 5, "capture_the_case" }, { s_modeKey, 6, "custom" },
		{ s_modeKey, -1, "custom" }, { s_botTypeKey, 0, "general" }, { s_botTypeKey, 12, "venge" },
		{ s_botTypeKey, 13, "general" }, { s_botDifficultyKey, 2, "normal" }, { s_botDifficultyKey, 5, "vantis" },
		{ s_botDifficultyKey, 99, "normal" }, { s_hudElementKey, 5, "score" }, { s_hudElementKey, 6, "hud" },
		{ s_propKey, 0, "prop" }, { s_propKey, 8, "smoke" }, { s_effectTypeKey, 5, "particle" },
		{ s_effectTypeKey, 6, "effect" }, { s_effectTargetKey, 5, "level" }, { s_effectTargetKey, 6, "target" },
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(c.key, c.fn(c.n)) << c.n;
	}
	struct Material {
		const char *id, *preset, *name;
	};
	// The first id contains both "translucent" and "emissive" and has to count as translucent. A
	// lookup that tried "emissive" first would give it the wrong preset and name.
	const Material materials[] = {
		{ "base:material_translucent_emissive", "classic_alpha", "Translucent Material" },
		{ "base:material_emissive", "classic_emissive", "Emissive Material" },
		{ "base:material_default", "classic_lit", "Default Material" },
	};
	for (const Material &m : materials) {
		EXPECT_STREQ(m.preset, s_materialPresetKey(m.id));
		EXPECT_STREQ(m.name, s_materialName(m.id));
	}
}

TEST(MetaExport, TextBufferGrowsByDoublingAndEscapesJsonStrings)
{
	qvmeta_textbuf b{};
	// The first append allocates 4096 bytes. Adding 5000 to the one already there makes 5001,
	// which no longer fits, so one doubling to 8192 is enough. The length leaves out the
	// terminating zero.
	ASSERT_EQ(0, s_textbufAppend(&b, "x"));
	EXPECT_EQ(4096u, b.cap);
	ASSERT_EQ(0, s_textbufAppendf(&b, "%s", std::string(5000, 'y').c_str()));
	EXPECT_EQ(8192u, b.cap);
	EXPECT_EQ(5001u, b.len);
	s_textbufFree(&b);
	ASSERT_EQ(0, s_textbufAppendJsonString(&b, "a\"\\\b\f\n\r\t\x01\xc3\xa9"));
	EXPECT_STREQ("\"a\\\"\\\\\\b\\f\\n\\r\\t\\u0001\xc3\xa9\"", b.data);
	s_textbufFree(&b);
	// A null string is written as an empty JSON string and not as null, so the output keeps its
	// type.
	ASSERT_EQ(0, s_textbufAppendJsonString(&b, nullptr));
	EXPECT_STREQ("\"\"", b.data);
	s_textbufFree(&b);
}

// [SECTION] the eight kinds

TEST(MetaExport, EveryBundledRowBecomesAnArchiveThatPassesTheChecksAndALaterRunKeepsIt)
{
	MetaRun run("qvmeta_kinds");
	LogMark mark;
	const s32 written = romExtractAllQvmeta(0);
	// Twelve archives from registerKinds and fourteen missions, one for each scenario.
	EXPECT_EQ(12 + 14, written);
	EXPECT_EQ(1u, mark.count("romextract qvmeta: written=26 skipped=33 failed=0"));
	EXPECT_FALSE(romtest::exists(data("props/mymod_prop_crate.qvprop")));
	const std::string out = romtest::runPythonScript(run.base + "/readback.py", k_ReadBackPy,
		{ data(""), romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py" });
	EXPECT_EQ("checked 12 problems 0\n", out);
	for (const char *rel : { "gamemodes/base_gm_capture.qvgamemode", "vehicles/base_vehicle_hoverbike.qvvehicle",
				 "skins/base_skin_x_default.qvskin", "missions/base_mission_villa.qvmission" }) {
		// The release validation runs in the port's own code, apart from the Python checks above,
		// and takes in a mission, which the read-back script passes over.
		char err[512] = "";
		EXPECT_EQ(0, assetArchiveValidateFile(data(rel).c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)))
			<< rel << ": " << err;
	}

	// What the rows say, with their defaults.
	const std::string gm = data("gamemodes/base_gm_capture.qvgamemode");
	// The mode was registered with number 5, the table's "capture_the_case", and that key becomes
	// the last part of the backend name.
	EXPECT_TRUE(json::parse(member(gm, "rules.json"))["teams"]["required"].get<bool>());
	EXPECT_EQ("og.mpscenario.capture_the_case", json::parse(member(gm, "rules.json"))["runtime"]["parity_backend"]);
	EXPECT_EQ("Take \"the\" case", json::parse(member(gm, "_meta/manifest.json"))["description"]);
	// The backend name joins the bot's type key and difficulty key: "rocket" and "normal".
	const json rocket = json::parse(member(data("botprofiles/base_bot_rocket.qvbotprofile"), "profile.json"));
	EXPECT_EQ("base:vantis_combat", rocket["target_body"]);
	EXPECT_EQ("normal", rocket["difficulty_key"]);
	EXPECT_EQ("og.botprofile.rocket.normal", rocket["runtime"]["parity_backend"]);
	EXPECT_EQ("base:body_x", json::parse(member(data("botprofiles/base_bot_judge.qvbotprofile"), "profile.json"))["target_body"]);
	const json alpha = json::parse(member(data("materials/base_material_translucent_emissive.qvmaterial"), "material.json"));
	EXPECT_EQ("classic_alpha", alpha["shading_model"]);
	// The translucent preset halves the alpha and leaves emissive off, although the id contains
	// that word. The plain emissive material below has it on.
	EXPECT_EQ(0.5, alpha["base_color"][3]);
	EXPECT_FALSE(alpha["emissive"].get<bool>());
	EXPECT_TRUE(json::parse(member(data("materials/base_material_emissive.qvmaterial"), "material.json"))["emissive"].get<bool>());
	const json fx = json::parse(member(data("effects/base_fx_glow.qveffect"), "effect.graph.json"));
	EXPECT_EQ("effect.glow", fx["nodes"][0]["kind"]);
	EXPECT_EQ("target", fx["target"]);
	EXPECT_TRUE(member(data("effects/base_fx_glow.qveffect"), "effect.ini").find("name = glow\n") != std::string::npos);
	EXPECT_TRUE(member(data("props/base_prop_barrel.qvprop"), "prop.ini").find("name = Barreltwo\nprop_key = object\n"
																			 "health = 75.500\n") != std::string::npos);
	EXPECT_EQ("base:body_default", json::parse(member(data("skins/base_skin_x_default.qvskin"), "skin.json"))["target"]);
	// An exact size pins a member whose whole text is not compared here. A change to that text
	// which alters its length has to change this number too; the vehicle's two members below work
	// the same way.
	EXPECT_EQ(116u, member(data("skins/base_skin_x_default.qvskin"), "swatches.json").size());
	EXPECT_EQ("layout.json", json::parse(member(data("hud/base_hud_radar.qvhud"), "_meta/manifest.json"))["layout_file"]);

	// The vehicle whose mesh exists embeds it under the member its model path names; the other names none.
	const std::string bike = data("vehicles/base_vehicle_hoverbike.qvvehicle");
	EXPECT_TRUE(member(bike, "vehicle.ini").find("model_file = dependencies/assets/models/base_model_bike.qvmesh\n") !=
		std::string::npos);
	EXPECT_FALSE(member(bike, "dependencies/assets/models/base_model_bike.qvmesh").empty());
	EXPECT_EQ(212u, member(bike, "physics.json").size());
	EXPECT_EQ(240u, member(bike, "behavior.graph.json").size());
	const std::string bare = data("vehicles/base_vehicle_bare.qvvehicle");
	EXPECT_EQ(std::string::npos, member(bare, "vehicle.ini").find("model_file"));
	EXPECT_FALSE(json::parse(member(bare, "_meta/manifest.json")).contains("model_file"));

	// A later run keeps them all; a game mode whose manifest lost "team_based" is written again.
	LogMark later;
	// The 26 archives of the first run now count as skipped: 33 + 26 = 59.
	EXPECT_EQ(0, romExtractAllQvmeta(0));
	EXPECT_EQ(1u, later.count("romextract qvmeta: written=0 skipped=59 failed=0"));
	// All members are read into a list before the archive is opened for writing, because mode "w"
	// empties the file. The manifest stays valid JSON; it just lacks the key the exporter looks
	// for.
	romtest::runPythonScript(run.base + "/edit.py", R"PY(
import sys, zipfile
p = sys.argv[1]
items = [(i.filename, zipfile.ZipFile(p).read(i.filename)) for i in zipfile.ZipFile(p).infolist()]
with zipfile.ZipFile(p, "w") as z:
    for n, d in items:
        z.writestr(n, d.replace(b'"team_based"', b'"teams"') if n == "_meta/manifest.json" else d)
)PY",
		{ gm });
	// The edited game mode alone is written again. With 1 as the argument, the next call writes
	// archives even though they are all up to date by then.
	EXPECT_EQ(1, romExtractAllQvmeta(0));
	EXPECT_EQ(1, romExtractAllQvmeta(1) > 0 ? 1 : 0);
}

/* Every member of every archive under the data folder: file, name, CRC and size (ZIP times differ between runs). */
std::string archiveMembers(const std::string &base)
{
	// Paths are printed relative to the data folder, so listings from two different bases can be
	// compared line by line. Archives are compared by the CRC and size of their members, other
	// files by size alone, and files starting with a dot are left out.
	const char *py = "import sys, os, zipfile\n"
					 "d = sys.argv[1]\n"
					 "for root, dirs, files in sorted(os.walk(d)):\n"
					 "    for f in sorted(files):\n"
					 "        p = os.path.join(root, f)\n"
					 "        if zipfile.is_zipfile(p):\n"
					 "            for i in zipfile.ZipFile(p).infolist():\n"
					 "                print(os.path.relpath(p, d), i.filename, '%08x' % i.CRC, i.file_size)\n"
					 "        elif not f.startswith('.'):  # a stamp holds the folder's times\n"
					 "            print(os.path.relpath(p, d), os.path.getsize(p))\n";
	return romtest::runPythonScript(base + "/members.py", py, { data("") });
}

/* The lines of a that b lacks, and those of b that a lacks. */
std::string lineDiff(const std::string &a, const std::string &b)
{
	// The last line counts even without a newline at its end: "a\nb" gives "a" and "b". The
	// comparison looks at whether a line occurs at all, so neither order nor repeats show up in
	// the result.
	auto lines = [](const std::string &t) {
		std::vector<std::string> out;
		for (size_t at = 0, end; at < t.size(); at = end + 1) {
			end = t.find('\n', at);
			end = end == std::string::npos ? t.size() : end;
			out.push_back(t.substr(at, end - at));
		}
		return out;
	};
	const std::vector<std::string> la = lines(a), lb = lines(b);
	std::string out;
	for (const std::string &l : la) {
		if (std::find(lb.begin(), lb.end(), l) == lb.end()) {
			out += "- " + l + "\n";
		}
	}
	for (const std::string &l : lb) {
		if (std::find(la.begin(), la.end(), l) == la.end()) {
			out += "+ " + l + "\n";
		}
	}
	return out;
}

/*
 * The metadata export of a catalog with many rows on the boot pool with
 * `workers` workers (0: no pool). The archives it embeds (the scenarios and
 * the mesh, ZIPs of their own with their times) are kept in `inputs` by the
 * first run and taken from there by the next, so both embed the same bytes.
 */
std::string exportMetaWith(const std::string &tag, s32 workers, const std::string &inputs, s32 *written,
	std::string *summary)
{
	// MetaRun has just written new scenarios and a new mesh, whose ZIP times differ from those of
	// another run. Missions and the bike embed these files whole, so without shared inputs their
	// CRCs would differ even if the exporter did the same work.
	MetaRun run(tag);
	if (romtest::exists(inputs)) {
		romtest::sh("rm -rf '" + data("scenarios") + "' '" + data("meshes") + "' && cp -a '" + inputs + "/scenarios' '"
			+ inputs + "/meshes' '" + data("") + "'");
	} else {
		romtest::sh("mkdir -p '" + inputs + "' && cp -a '" + data("scenarios") + "' '" + data("meshes") + "' '" + inputs
			+ "/'");
	}
	// 150 props and 150 skins, numbered 000 to 149, give the workers enough rows to overlap. With
	// the 12 and the 14 that makes 326 archives.
	for (s32 i = 0; i < 150; i++) {
		char id[64];
		snprintf(id, sizeof(id), "base:prop_pool_%03d", i);
		bundled(assetCatalogRegisterProp(id, 1 + i % 3, "Pool prop", "", 0, (f32)i));
		snprintf(id, sizeof(id), "base:skin_pool_%03d", i);
		bundled(assetCatalogRegisterSkin(id, i % 2 ? "base:body_x" : ""));
	}
	if (workers > 0) {
		// The worker count has to be in the config before the pool starts, as bootPoolInit takes
		// no argument for it.
		configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
		bootPoolInit();
	}
	LogMark mark;
	*written = romExtractAllQvmeta(0);
	if (workers > 0) {
		// The pool is stopped and the setting put back to 0, so later tests in this process do not
		// inherit the workers. This also comes before the files are listed.
		bootPoolShutdown();
		configSetFromString("Boot.WorkerThreads", "0");
	}
	*summary = mark.count("romextract qvmeta: written=326 skipped=33 failed=0") == 1 ? "summary" : "no summary";
	return archiveMembers(run.base);
}

// The rows' archives go out on the boot pool: what many workers write is what one thread writes.
TEST(MetaExport, ManyWorkersWriteWhatOneThreadWrites)
{
	s32 alone = 0, pooled = 0;
	std::string aloneSummary, pooledSummary;
	const std::string inputs = romtest::cwd() + "/qvmeta_pool_inputs";
	// Inputs left by an earlier run of the test program would be taken for this run's, so the
	// folder is removed first. The single-threaded export then fills it and the pooled one copies
	// from it, which fixes the order of the two calls.
	romtest::sh("rm -rf '" + inputs + "'");
	const std::string one = exportMetaWith("qvmeta_pool_one", 0, inputs, &alone, &aloneSummary);
	const std::string many = exportMetaWith("qvmeta_pool_many", 12, inputs, &pooled, &pooledSummary);
	EXPECT_EQ(12 + 300 + 14, alone);
	EXPECT_EQ(alone, pooled);
	EXPECT_EQ("summary", aloneSummary);
	EXPECT_EQ("summary", pooledSummary);
	// Two empty listings would also show no difference, so these two checks make sure that the
	// listing really holds the pool's rows.
	EXPECT_NE(std::string::npos, one.find("props/base_prop_pool_149.qvprop prop.json")) << one.substr(0, 2000);
	EXPECT_NE(std::string::npos, one.find("skins/base_skin_pool_000.qvskin skin.json"));
	EXPECT_EQ("", lineDiff(one, many));
}

// A failure in one archive must not stop the others: 25 of the 26 are still written, but the call
// returns -1 and not the count.
TEST(MetaExport, OneFailedArchiveMakesTheRunFailAfterEveryOtherWasWritten)
{
	MetaRun run("qvmeta_fail");
	// A folder where the prop's archive goes: its replace fails.
	romtest::sh("mkdir -p '" + data("props/base_prop_barrel.qvprop") + "/x'");
	// The folder holds a child, so a rename cannot put the finished file in its place.
	LogMark mark;
	EXPECT_EQ(-1, romExtractAllQvmeta(0));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVMETA: modArchiveFinish failed for \"data/ntsc-final/props/base_prop_barrel.qvprop\""));
	EXPECT_EQ(1u, mark.count("romextract qvmeta: written=25 skipped=33 failed=1"));
	EXPECT_TRUE(romtest::exists(data("vehicles/base_vehicle_bare.qvvehicle")));
	// A failed run must leave no cache file, not even in the folder of a kind that had no failure.
	EXPECT_FALSE(romtest::exists(data("gamemodes/" QVEXTRACT_CACHE_NAME)));
}

// [SECTION] missions

TEST(MetaExport, ObjectiveRowReaderStaysInsideItsTextAndRefusesBrokenObjects)
{
	// The expected result is the number of rows read: -1 means the text was refused, 0 that it was
	// accepted but held no usable row.
	struct Case {
		const char *text;
		s32 rows;
	};
	// The schema line is matched as text, so the second case fails for want of one space. The next
	// three are refused for rows that are no array, an object that never closes, and a "]" inside
	// an id. Objects whose objective_id is absent or a number are passed over without an error,
	// which gives 0.
	const Case cases[] = {
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [{\"objective_id\": \"a\", \"kind\": \"objective\"}]}", 1 },
		{ "{\"schema\":\"qv2.scenario.objectives.v1\", \"rows\": [{\"objective_id\": \"a\", \"kind\": \"objective\"}]}", -1 },
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": 1}", -1 },
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [{\"objective_id\": \"a\", \"kind\": \"objective\"", -1 },
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [{\"objective_id\": \"a]\", \"kind\": \"x\"}]}", -1 },
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [{\"kind\": \"x\"}, {\"objective_id\": 3, \"kind\": \"x\"}]}", 0 },
		{ "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [{\"objective_id\": \"a\\\\\\\"b\\n\", \"kind\": \"k\"}]}", 1 },
	};
	std::vector<qvmeta_objective_row> rows(QVMETA_MAX_OBJECTIVE_ROWS);
	for (const Case &c : cases) {
		EXPECT_EQ(c.rows, s_parseScenarioObjectiveRows(c.text, strlen(c.text), rows.data(), QVMETA_MAX_OBJECTIVE_ROWS))
			<< c.text;
	}
	// The index depends on the order of the table above. After C++ has read the literal, the JSON
	// holds a\\\"b\n, which decodes to a, a backslash, a quote, b and a newline.
	const char *escaped = cases[6].text;
	ASSERT_EQ(1, s_parseScenarioObjectiveRows(escaped, strlen(escaped), rows.data(), 4));
	EXPECT_STREQ("a\\\"b\n", rows[0].objective_id);
	// 512 objects are read; a 513th fails the whole read.
	for (const int objects : { 512, 513 }) {
		// Each object is followed by a comma, the last one too, and the reader accepts that. At
		// 513 it returns -1 and does not cut the list off at 512.
		std::string many = "{\"schema\": \"qv2.scenario.objectives.v1\", \"rows\": [";
		for (int i = 0; i < objects; i++) {
			many += "{\"objective_id\": \"o\", \"kind\": \"k\"},";
		}
		many += "]}";
		EXPECT_EQ(objects == 512 ? 512 : -1,
			s_parseScenarioObjectiveRows(many.data(), many.size(), rows.data(), QVMETA_MAX_OBJECTIVE_ROWS));
	}
}

TEST(MetaExport, SoloRowsBecomeMissionsWithTheirObjectivesGraphAndPinnedEntry)
{
	MetaRun run("qvmeta_missions");
	// An ASSERT, since everything below reads archives that this run has to have written.
	ASSERT_EQ(26, romExtractAllQvmeta(0));
	for (const char *slug : k_SoloSlugs) {
		EXPECT_TRUE(romtest::exists(MetaRun::mission(slug))) << slug;
	}
	std::string count;
	// The pattern counts names ending in the mission suffix, so a cache file in the folder would
	// not add to it.
	romtest::sh("ls '" + data("missions") + "' | grep -c 'qvmission$'", &count);
	EXPECT_EQ("14\n", count);

	const std::string m = MetaRun::mission("villa");
	EXPECT_EQ("[mission]\ncatalog_id = base:mission_villa\nscenario = base:scenario_villa\n"
			  "scenario_archive = dependencies/assets/scenarios/base_scenario_villa.qvscenario\n"
			  "scenario_graph_cache = " QVMETA_SCENARIO_GRAPH_CACHE "\nmission_graph_file = mission.graph.json\n"
			  "objectives_file = objectives.json\nbriefing_file = briefing.json\ncategory = Solo Missions\n",
		member(m, "mission.ini"));
	EXPECT_EQ(160u, member(m, "briefing.json").size());
	const json manifest = json::parse(member(m, "_meta/manifest.json"));
	EXPECT_EQ("mission", manifest["qv_kind"]);
	EXPECT_EQ("base:mission_villa", manifest["catalog_id"]);
	// The row without objective_id is left out; node ids by the graph node's last part or the row's position.
	const json objectives = json::parse(member(m, "objectives.json"));
	// Three of the four source rows remain. The first two keep the last part of their graph node,
	// so level.objective.0001 becomes mission.objective.0001. The last has no dot and takes its
	// position among the kept rows: it is fourth in the source but gets 0002.
	ASSERT_EQ(3u, objectives["rows"].size());
	EXPECT_EQ("mission.objective_step.0000", objectives["rows"][0]["graph_node"]);
	EXPECT_EQ("mission.objective.0001", objectives["rows"][1]["graph_node"]);
	EXPECT_EQ("mission.objective_step.0002", objectives["rows"][2]["graph_node"]);
	EXPECT_EQ("objective_text_\"7\"", objectives["rows"][1]["text_token"]);
	EXPECT_EQ("dependencies/assets/scenarios/base_scenario_villa.qvscenario::objectives.json#objective_0001",
		objectives["rows"][1]["scenario_source"]);
	const json graph = json::parse(member(m, "mission.graph.json"));
	// Seven fixed nodes (load, the phases load, active, complete, failed and end, and the
	// objectives), then one for each row, then the parity backend. The rows therefore start at
	// index 7 and the backend sits at 10.
	ASSERT_EQ(7u + 3u + 1u, graph["nodes"].size());
	EXPECT_EQ("mission.objective.criteria.source", graph["nodes"][7]["kind"]);
	EXPECT_EQ("mission.objective.source", graph["nodes"][8]["kind"]);
	EXPECT_EQ("og.mission.villa", graph["nodes"][10]["module"]);
	std::vector<std::string> edges;
	for (const json &e : graph["edges"]) {
		edges.push_back(e["from"].get<std::string>() + ">" + e["to"].get<std::string>());
	}
	// A criterion before the first objective hangs from the objectives; one after it from that objective.
	EXPECT_EQ((std::vector<std::string>{ "mission.load>mission.phase.load", "mission.phase.load>mission.phase.active",
				  "mission.phase.active>mission.objectives", "mission.objectives>mission.objective_step.0000",
				  "mission.objectives>mission.objective.0001", "mission.objective.0001>mission.objective_step.0002",
				  "mission.objectives>mission.phase.complete", "mission.objectives>mission.phase.failed",
				  "mission.phase.complete>mission.phase.end", "mission.phase.failed>mission.phase.end",
				  "mission.objectives>mission.parity_backend" }),
		edges);
	// The embedded scenario has to match the source archive byte for byte. The pipeline's status
	// is that of cmp, so "same" is printed just when there is no difference.
	std::string same;
	romtest::sh("unzip -p '" + m + "' dependencies/assets/scenarios/base_scenario_villa.qvscenario | cmp - '" +
			data("scenarios/base_scenario_villa.qvscenario") + "' && echo same",
		&same);
	EXPECT_EQ("same\n", same);

	// The pinned catalog entry, its graph member primary.
	const asset_entry *e = assetCatalogResolve("base:mission_villa");
	// The export also registers each mission in the catalog. The entry counts as loaded, and its
	// reference count is the largest 32-bit signed value, which marks it as pinned.
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_MISSION, e->type);
	EXPECT_EQ(ASSET_STATE_LOADED, e->load_state);
	EXPECT_EQ(2147483647, e->ref_count);
	EXPECT_STREQ("data/ntsc-final/missions/base_mission_villa.qvmission::mission.graph.json", e->ext.mission.mission_graph_file);
	// The effective handle has to lead to the graph member inside the archive, and not merely to
	// the archive. The provider is checked first because the call below goes through it.
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	ASSERT_NE(nullptr, h.provider);
	char described[512] = "";
	h.provider->describe(h.provider, h, described, sizeof(described));
	EXPECT_NE(nullptr, strstr(described, "base_mission_villa.qvmission::mission.graph.json")) << described;
}

TEST(MetaExport, MissionsAreRewrittenOnOldMarkersAndFailWithoutTheirScenario)
{
	MetaRun run("qvmeta_mission_rewrite");
	ASSERT_EQ(26, romExtractAllQvmeta(0));
	// Replaces the first match in one named member and copies the other members unchanged, so each
	// edit below spoils one mission in one place.
	const char *edit = R"PY(
import sys, zipfile
p, member, old, new = sys.argv[1:5]
items = [(i.filename, zipfile.ZipFile(p).read(i.filename)) for i in zipfile.ZipFile(p).infolist()]
with zipfile.ZipFile(p, "w") as z:
    for n, d in items:
        z.writestr(n, d.replace(old.encode(), new.encode(), 1) if n == member else d)
)PY";
	romtest::runPythonScript(run.base + "/edit.py", edit,
		{ MetaRun::mission("villa"), "objectives.json", "\"rows\": [", "\"legacy\": \"original_qorvane_vell_setup\",\n  \"rows\": [" });
	// Leaves the graph valid JSON but with an empty node list, the old nodes now sitting under
	// another key. Villa's edit above adds an old marker text instead, so the two missions are
	// rewritten for different reasons.
	romtest::runPythonScript(run.base + "/edit.py", edit,
		{ MetaRun::mission("chicago"), "mission.graph.json", "\"nodes\": [", "\"nodes\": [],\n  \"old_nodes\": [" });
	LogMark rewrite;
	// Just the two edited missions are written; the marker is gone from villa because its
	// objectives are built again from the scenario.
	EXPECT_EQ(2, romExtractAllQvmeta(0));
	EXPECT_EQ(std::string::npos, member(MetaRun::mission("villa"), "objectives.json").find("original_qorvane_vell_setup"));

	// Another schema text, and a complete mission whose scenario went: both fail, the rest stay.
	run.scenario("pelagic", "noblank");
	// The deepsea mission still embeds its own copy of the scenario, but that does not stand in
	// for the source file: the export reports the dependency as missing.
	remove(data("scenarios/base_scenario_deepsea.qvscenario").c_str());
	LogMark fail;
	EXPECT_EQ(-1, romExtractAllQvmeta(0));
	EXPECT_EQ(1u, fail.count("romextract qvmission: missing decoded scenario objectives for base:mission_pelagic"));
	EXPECT_EQ(1u, fail.count("romextract qvmission: missing scenario dependency data/ntsc-final/scenarios/"
							 "base_scenario_deepsea.qvscenario for base:mission_deepsea"));
	// Of the 59 rows kept in a run without changes, the two failing missions drop out, which
	// leaves 57.
	EXPECT_EQ(1u, fail.count("romextract qvmeta: written=0 skipped=57 failed=2"));
}

} // namespace
