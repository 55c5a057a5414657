/*
 * Weapon archives of a weapon table of the test's own (weapon_table_fixture.h)
 * over a data folder whose mesh, animation and sound archives the archive
 * writer made: every archive passes release validation, the typed archive
 * checker (nested archives too), unzip -t and python's json and configparser
 * on every member; python walks the table itself and recomputes the
 * dependency records, the binding files and the canonical digests of the
 * nested archives. Then the edge cases of the graphs, the payload plans and
 * the run (fast cache, old layouts, force, one failure).
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "fs.h"
#include "log_fixture.h"
#include "modarchive.h"
#include "romextract.h"
#include "romimport/romextract_qvweapon_internal.h"
#include "romimport_test_util.h"
#include "weapon_table_fixture.h"

using json = nlohmann::json;
using namespace qvweapon;

namespace {

// Arguments are the weapons folder, the two JSON files and the fixtures folder. The walk fixes an
// order: equip lists first, then per mode the fire list, the function's own sounds and the reload
// list. A list's name is added before its commands are followed; command type 5 adds a sound, 6
// and 7 enter another list, and the seen set ends cycles. Names and sounds stop at 128 and zero is
// no sound. The checker's source is cut at its "cmd = sys.argv[1]" line, so that line must keep
// its text.
const char *const k_CheckPy = R"PY(
import configparser, io, json, os, subprocess, sys, zipfile
wdir, table_path, sounds_path, fixtures = sys.argv[1:5]
# The format checker's functions, without its command line.
source = open(os.path.join(fixtures, "weapon_graph_check.py")).read()
exec(source[:source.index("\ncmd = sys.argv[1]")])
table = json.load(open(table_path))
sounds = json.load(open(sounds_path))
lists = table["lists"]
problems = []

def walk(i, anims, sfx, seen):
    if i < 0 or i in seen:
        return
    seen.add(i)
    if lists[i]["name"] and len(anims) < 128:
        anims.append(lists[i]["name"])
    for t, op, to in lists[i]["cmds"]:
        if t == 5:
            add(sfx, op)
        elif t in (6, 7):
            walk(to, anims, sfx, seen)

def add(sfx, n):
    if n > 0 and n not in sfx and len(sfx) < 128:
        sfx.append(n)

def expected(w):
    anims, sfx, seen = [], [], set()
    for i in w["anims"]:
        walk(i, anims, sfx, seen)
    for m in (0, 1):
        f = w["funcs"][m]
        if f:
            walk(f["fire"], anims, sfx, seen)
            if f["type"] in (1, 257, 513):
                add(sfx, f["shootsound"])
            if f["type"] in (4, 513):
                add(sfx, f["soundnum"])
        walk(w["reloads"][m], anims, sfx, seen)
    return anims, sfx

def parse_all(label, z):
    for n in z.namelist():
        data = z.read(n)
        try:
            if n.endswith(".json"):
                json.loads(data.decode())
            elif n.endswith(".ini"):
                configparser.ConfigParser(interpolation=None).read_string(data.decode())
        except Exception as e:
            problems.append(f"{label}::{n} does not parse: {e}")
        if n.startswith("dependencies/assets/") and n.rsplit(".", 1)[-1].startswith("qv"):
            parse_all(f"{label}::{n}", zipfile.ZipFile(io.BytesIO(data)))

count = 0
for f in sorted(os.listdir(wdir)):
    if not f.endswith(".qvweapon"):
        continue
    count += 1
    p = os.path.join(wdir, f)
    for cmd in ([sys.executable, os.path.join(fixtures, "typed_archive_check.py"), p], ["unzip", "-tq", p]):
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode != 0:
            problems.append(f"{f}: {cmd[0]} {r.stdout.strip()} {r.stderr.strip()}")
    z = zipfile.ZipFile(p)
    parse_all(f, z)
    m = json.loads(z.read("_meta/manifest.json"))
    w = table["weapons"][str(m["weapon_id"])]
    anims, sfx = expected(w)
    deps = m["dependencies"]
    if m["dependency_counts"] != {"animations": len(anims), "audio": len(sfx)}:
        problems.append(f"{f}: counts {m['dependency_counts']} expected {len(anims)} {len(sfx)}")
    got = [(d["id"], d["archive"]) for d in deps if d["role"] == "animation"]
    want = [("base:" + n, "dependencies/assets/animations/" + n + ".qvanim") for n in anims]
    if got != want:
        problems.append(f"{f}: animation records {got} expected {want}")
    got = [(d["id"], d["archive"]) for d in deps if d["role"] == "audio"]
    want = [(sounds[str(n)][0], sounds[str(n)][1]) for n in sfx if str(n) in sounds]
    if got != want:
        problems.append(f"{f}: audio records {got} expected {want}")
    for d in deps:
        if d["version"] != "" or d["fallback"] != {"id": "", "reason": ""} or d["required"] is not True:
            problems.append(f"{f}: record {d['archive']} has {d}")
    banims = json.loads(z.read("bindings/animations.json"))["animations"]
    if [(b["name"], b["archive_entry"], b["catalog_id"]) for b in banims] != \
            [(n, "dependencies/assets/animations/" + n + ".qvanim", "base:" + n) for n in anims]:
        problems.append(f"{f}: animation bindings {banims}")
    baudio = json.loads(z.read("bindings/audio.json"))["audio"]
    if [[b["catalog_id"], b["archive_entry"], b["sample_catalog_id"]] for b in baudio] != \
            [sounds[str(n)] for n in sfx if str(n) in sounds]:
        problems.append(f"{f}: audio bindings {baudio}")
    nested = json.loads(z.read("_meta/nested-payloads.json"))
    for row in nested["payloads"]:
        inner = z.read(row["archive"])
        if canonical_digest(io.BytesIO(inner)) != row["canonical_sha256"]:
            problems.append(f"{f}: digest of {row['archive']}")
        if derived(m["id"], row["type"], row["local_slug"]) != row["catalog_id"]:
            problems.append(f"{f}: id of {row['archive']} is {row['catalog_id']}")
print("checked", count, "problems", len(problems))
for p in problems:
    print(p)
)PY";

using weapontable::member;

/* A base folder with the parts table installed and its dependency archives written. */
struct WeaponRun {
	std::string base, weapons;
	// The constructor installs this table, and a test may change it later, but must then call
	// install() again for the change to count.
	weapontable::Table table;

	// The order matters: the base folder must exist before anything is written, and the table must
	// be filled and installed before its dependency archives are made from it. The checks are
	// EXPECT because ASSERT returns from the function, which GoogleTest does not allow in a
	// constructor; a failure here is recorded and the test goes on.
	explicit WeaponRun(const std::string &tag)
	{
		base = romtest::startBase(tag);
		EXPECT_TRUE(fsDataDirEnsure());
		weapontable::partsTable(table);
		table.install();
		EXPECT_TRUE(weapontable::writeDependencies(table));
		weapons = weapontable::dataFull("weapons");
	}

	std::string archive(const std::string &id) const { return weapons + "/" + weapontable::fileName(id) + ".qvweapon"; }

	std::string text(const std::string &id, const std::string &entry) const { return member(archive(id), entry); }
	// Text that is no JSON throws from json::parse, which GoogleTest reports as a failure of the
	// running test.
	json doc(const std::string &id, const std::string &entry) const { return json::parse(text(id, entry)); }
	/* A member of a nested archive. */
	std::string nested(const std::string &id, const std::string &entry, const std::string &inner) const
	{
		// The inner archive is never put on disk: its bytes are read as a member of the weapon
		// archive and the second extraction works on that memory.
		const std::string bytes = text(id, entry);
		u32 size = 0;
		char *m = (char *)modArchiveExtractMemAlloc(bytes.data(), (u32)bytes.size(), inner.c_str(), &size);
		// The length comes from size, so zero bytes inside a member are kept. A null result
		// becomes an empty string, and free accepts the null.
		std::string out = m ? std::string(m, size) : "";
		free(m);
		return out;
	}
	// Lists the entries in index order and keeps duplicates, so a test can see that a name was
	// stored twice. An archive that does not open gives an empty list.
	std::vector<std::string> names(const std::string &id) const
	{
		std::vector<std::string> out;
		mod_archive_t *a = modArchiveOpen(archive(id).c_str());
		for (s32 i = 0; a && i < modArchiveGetEntryCount(a); i++) {
			out.push_back(modArchiveGetEntryName(a, i));
		}
		if (a) {
			modArchiveClose(a);
		}
		return out;
	}
	/* The stamp of the weapons folder. */
	std::string stamp() const { return weapons + "/" QVEXTRACT_CACHE_NAME; }
};

// Counts the table installed at the moment, so call it after a WeaponRun exists. The tests use the
// result as the number of archives a full run writes.
int nonEmptySlots()
{
	int n = 0;
	for (int i = 0; i < g_WeaponDataCount; i++) {
		n += g_WeaponData[i] ? 1 : 0;
	}
	return n;
}

bool has(const std::string &text, const std::string &needle)
{
	return text.find(needle) != std::string::npos;
}

// Returns a copy, because callers pass the temporary that doc() returns and a reference into it
// would dangle. In the mode graphs node 0 is the trigger event and node 1 the module it starts.
json nodeParams(const json &graph, int node)
{
	return graph["nodes"][node]["params"];
}

// [SECTION] the whole table

TEST(WeaponExport, EveryArchivePassesTheIndependentChecksAndPythonsDependencyWalk)
{
	WeaponRun run("qvweapon_all");
	const int slots = nonEmptySlots();
	LogMark mark;
	EXPECT_EQ(slots, romExtractAllQvweapon(0));
	// Empty slots are counted as skipped, so the three numbers add up to the 86 slots: with 80
	// filled slots the line would say written=80 skipped=6 failed=0.
	EXPECT_EQ(1u, mark.count(("romextract qvweapon: written=" + std::to_string(slots) + " skipped=" +
							  std::to_string(86 - slots) + " failed=0 total=86")
								  .c_str()));
	EXPECT_EQ(0u, mark.count("LOUDFAIL"));

	// Payloads are built in temporary files with ".tmp" in their names before they are embedded; a
	// finished run must have removed them.
	std::string listing;
	romtest::sh("ls '" + run.weapons + "'", &listing);
	EXPECT_FALSE(has(listing, ".tmp")) << listing;
	// The catalog id is read by slot number, so the loop goes over the slots and passes by the
	// empty ones, which have no archive to validate.
	for (int s = 0; s < 86; s++) {
		if (!g_WeaponData[s]) {
			continue;
		}
		char err[512] = "";
		EXPECT_EQ(0, assetArchiveValidateFile(run.archive(g_WeaponDataCatalogIds[s]).c_str(),
							 ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)))
			<< g_WeaponDataCatalogIds[s] << ": " << err;
	}

	const std::string tablePath = run.base + "/table.json", soundsPath = run.base + "/sounds.json";
	const std::string table = run.table.describe();
	qvtest::writeBytes(tablePath, qvtest::Bytes(table.begin(), table.end()));
	const std::string sounds = weapontable::soundsJson();
	qvtest::writeBytes(soundsPath, qvtest::Bytes(sounds.begin(), sounds.end()));
	// The script gets the table as plain JSON and works out the dependencies again, so an error in
	// the exporter's own walk shows up as a difference and is not repeated on both sides.
	const std::string out = romtest::runPythonScript(run.base + "/check.py", k_CheckPy,
		{ run.weapons, tablePath, soundsPath, romtest::sourceDir() + "/tests/fixtures" });
	// The number checked is part of the expected text, so a folder with too few archives fails as
	// well. When there are problems the script prints one line for each, and the failed comparison
	// shows them.
	EXPECT_EQ("checked " + std::to_string(slots) + " problems 0\n", out);
}

// [SECTION] manifests and dependencies

TEST(WeaponExport, HeldModelsSoundsAndListsResolveAsTheTableSays)
{
	WeaponRun run("qvweapon_deps");
	ASSERT_GT(romExtractAllQvweapon(0), 0);

	// Hi and lo models: both records, the descriptor line and the manifest key.
	const json m = run.doc("base:raduvu2", "_meta/manifest.json");
	std::vector<std::string> models;
	for (const json &d : m["dependencies"]) {
		if (d["role"] == "model") {
			models.push_back(d["archive"]);
			// A SHA-256 digest is 32 bytes, written as 64 hex digits.
			EXPECT_EQ(64u, d["sha256"].get<std::string>().size());
		}
	}
	// The comparison also fixes the order of the records: hi before lo.
	EXPECT_EQ((std::vector<std::string>{ QVWEAPON_HELD_HI_ENTRY, QVWEAPON_HELD_LO_ENTRY }), models);
	EXPECT_EQ(QVWEAPON_HELD_HI_ENTRY, m["model_file"]);
	EXPECT_TRUE(has(run.text("base:raduvu2", "weapon.ini"), "model_file = " QVWEAPON_HELD_HI_ENTRY "\n"));

	// Lo only: one record, no hi entry, no model_file anywhere, the embedded hi model null.
	const json lo = run.doc("base:voz150", "_meta/manifest.json");
	EXPECT_EQ(1, std::count_if(lo["dependencies"].begin(), lo["dependencies"].end(),
					 [](const json &d) { return d["archive"] == QVWEAPON_HELD_LO_ENTRY; }));
	EXPECT_FALSE(lo.contains("model_file"));
	EXPECT_TRUE(lo["embedded_archives"]["hi_model"].is_null());
	EXPECT_EQ(QVWEAPON_HELD_LO_ENTRY, lo["embedded_archives"]["lo_model"]);
	EXPECT_FALSE(has(run.text("base:voz150", "weapon.ini"), "model_file"));
	for (const std::string &n : run.names("base:voz150")) {
		EXPECT_NE(QVWEAPON_HELD_HI_ENTRY, n);
	}

	// The alias with its own archive keeps its slug and its id; the mapped one takes its leaf's archive.
	const json audio = run.doc("base:raduvu2", "bindings/audio.json")["audio"];
	// An ASSERT, because the entries are read by index below. The order is that of the dependency
	// walk, so a change in the walk order moves these indexes.
	ASSERT_EQ(4u, audio.size()) << audio.dump();
	// For the mapped alias the two ids differ: catalog_id stays the alias that the weapon names,
	// while sample_catalog_id is sound 5, whose sample is played. For the alias with its own
	// archive both ids are the same.
	const json own = audio[3], mapped = audio[0];
	EXPECT_EQ(weapontable::sfxId(weapontable::k_OwnAlias), own["catalog_id"]);
	EXPECT_EQ(own["catalog_id"], own["sample_catalog_id"]);
	EXPECT_EQ(weapontable::sfxId(weapontable::k_MappedAlias), mapped["catalog_id"]);
	EXPECT_EQ(weapontable::sfxId(5), mapped["sample_catalog_id"]);
	EXPECT_EQ(weapontable::voiceId(weapontable::k_VoiceLine), audio[1]["catalog_id"]);
	EXPECT_TRUE(has(audio[1]["archive_entry"].get<std::string>(), ".qvvoice"));

	// The named list reached from the equip list and as the unequip list is embedded once.
	int b = 0;
	// Counted over the entry names, because reading a member by its name would not show that a
	// second entry of the same name exists.
	for (const std::string &n : run.names("base:raduvu2")) {
		b += n == "dependencies/assets/animations/invanim_test_b.qvanim" ? 1 : 0;
	}
	EXPECT_EQ(1, b);

	// No sounds anywhere: an empty audio array and no audio record.
	const json device = run.doc("base:nightvision", "_meta/manifest.json");
	EXPECT_EQ(0, device["dependency_counts"]["audio"]);
	// Compared as text, since the writer puts the closing bracket of an empty array on its own
	// line and a parsed document would not show that.
	EXPECT_EQ("{\n  \"audio\": [\n  ]\n}\n", run.text("base:nightvision", "bindings/audio.json"));

	// Keycard slots: one archive each, the same weapon apart from id and slot.
	for (int s = 62; s <= 68; s++) {
		const std::string id = "base:keycard_slot" + std::to_string(s);
		json k = run.doc(id, "_meta/manifest.json");
		json first = run.doc("base:keycard", "_meta/manifest.json");
		EXPECT_EQ(s, k["weapon_id"]);
		k.erase("id");
		k.erase("weapon_id");
		first.erase("id");
		first.erase("weapon_id");
		EXPECT_EQ(first, k) << id;
	}
}

TEST(WeaponExport, ManifestTextFollowsTheWritersRules)
{
	WeaponRun run("qvweapon_text");
	ASSERT_GT(romExtractAllQvweapon(0), 0);
	const std::string m = run.text("base:raduvu2", "_meta/manifest.json");
	// Position 0 means that the manifest starts with these keys in this order. The parsed document
	// cannot show it, because nlohmann::json sorts the keys of an object.
	EXPECT_EQ(0u, m.find("{\n  \"qv_kind\": \"weapon\",\n  \"qv_schema_version\": 1,\n  \"id\": \"base:raduvu2\",\n"
						 "  \"weapon_id\": 2,\n"));
	EXPECT_TRUE(has(m, "      \"sha256\": \""));
	EXPECT_TRUE(has(m, "    \"required_fields\": [\n      \"role\",\n"));
	EXPECT_TRUE(has(m, "  \"gunviscmds\": [\n  ],\n  \"partvisibility\": [\n  ],\n"));
	// The last closing brace and its newline are the final two characters: in a text of 100
	// characters they must be found at 98. Nothing may follow, not even a blank line.
	EXPECT_EQ(m.size() - 2, m.rfind("}\n"));
	// Models are named by catalog id or archive entry; names of model constants must not get into
	// the text.
	EXPECT_EQ(std::string::npos, m.find("MODEL_"));
	for (int s = 0; s < 86; s++) {
		if (!g_WeaponData[s]) {
			continue;
		}
		for (const char *g : { "behavior/primary.graph.json", "behavior/secondary.graph.json" }) {
			const std::string text = run.text(g_WeaponDataCatalogIds[s], g);
			// A later start takes "soundnum" in a graph as the sign of an old layout and writes
			// the archive again, so a fresh graph must not hold the word. Sounds are given by
			// catalog id, as in shoot_sound_catalog_id.
			EXPECT_FALSE(has(text, "soundnum") || has(text, "MODEL_")) << g_WeaponDataCatalogIds[s] << " " << g;
		}
	}
	const std::string ini = run.text("base:veravo", "weapon.ini");
	// The whole descriptor is compared, so an added, moved or renamed line fails here. There is no
	// model_file line for this weapon; that line is written when a hi model is embedded.
	EXPECT_EQ("[weapon]\nschema = qv.weapon.v1\ncategory = base\nbundled = 1\ndependency_closure = embedded.v14\n"
			  "catalog_id = base:veravo\nmanifest = _meta/manifest.json\nprimary_graph = behavior/primary.graph.json\n"
			  "secondary_graph = behavior/secondary.graph.json\nshared_context_file = behavior/shared-context.json\n"
			  "settings_file = behavior/settings.json\nvariables_file = behavior/variables.json\n"
			  "nested_payloads = _meta/nested-payloads.json\n",
		ini);
	EXPECT_EQ("{\n  \"schema\": \"qv.weapon_settings.v1\",\n  \"asset_id\": \"base:veravo\",\n"
			  "  \"dependency_closure\": \"embedded.v14\"\n}\n",
		run.text("base:veravo", "behavior/settings.json"));
}

TEST(WeaponExport, JsonWriterEscapesAndEndsRowListsAsJson)
{
	char out[128];
	jw_escape_into("a\"b\\c\nd\re\tf\x01g\xc3\xa9", out, sizeof(out));
	EXPECT_STREQ("a\\\"b\\\\c\\nd\\re\\tf\\u0001g\xc3\xa9", out);

	// A visibility list cut at its cap and a command list without end row still give JSON.
	std::vector<gunviscmd> vis(300, gunviscmd{ 1, 2, 3, 4, 5 });
	std::vector<modelpartvisibility> parts(300, modelpartvisibility{ 7, 1 });
	weapon w{};
	w.gunviscmds = vis.data();
	w.partvisibility = parts.data();
	qvweapon_anim_deps_t anim;
	qvweapon_audio_deps_t audio;
	// The two dependency structs are declared without values, so this call has to fill them before
	// the manifest writer reads them.
	s_collectWeaponDependencies(&w, &anim, &audio);
	FILE *fp = tmpfile();
	ASSERT_NE(nullptr, fp);
	jw_t jw{ fp, 0, 0 };
	const qvweapon_manifest_inputs_t in{ "base:x", 3, &w, nullptr, &anim, &audio, nullptr };
	s_emitWeaponManifest(&jw, &in);
	// The file was empty before the writer ran, so its position is now the length of the text. C
	// requires a repositioning between writing and reading the same stream; rewind does that and
	// flushes what was written.
	std::string text(ftell(fp), '\0');
	rewind(fp);
	ASSERT_EQ(text.size(), fread(text.data(), 1, text.size(), fp));
	fclose(fp);
	const json m = json::parse(text);
	// The two lists have caps of their own, so of 300 rows 258 and 257 are written. Both must
	// still close as valid arrays.
	EXPECT_EQ(258u, m["gunviscmds"].size());
	EXPECT_EQ(257u, m["partvisibility"].size());
	EXPECT_TRUE(m["bot_pref"].is_null());
	// The weapon was zeroed, so it has no functions; the slot stays in the array as null and the
	// index still tells the mode.
	EXPECT_TRUE(m["functions"][0].is_null());
}

// [SECTION] mode graphs

struct GraphCase {
	const char *id;
	// Mode 0 is the primary graph and 1 the secondary.
	int mode;
	// The event kind of node 0 and the trigger word in its parameters say the same thing twice,
	// and the test checks both.
	const char *event;
	const char *trigger;
	const char *kind;
};

TEST(WeaponExport, ModeGraphsNameTheirTriggerAndModule)
{
	WeaponRun run("qvweapon_graphs");
	ASSERT_GT(romExtractAllQvweapon(0), 0);
	// Trigger and module are chosen separately: fire.burst is started by a press for raduvu2 and
	// by holding for cyclone. A mode without a function still gets a graph, with a pressed trigger
	// and function.empty as its module.
	const GraphCase cases[] = {
		{ "base:veravo", 0, "event.trigger_pressed", "pressed", "fire.hitscan" },
		{ "base:veravo", 1, "event.trigger_released", "released", "fire.charge_release" },
		{ "base:laser", 0, "event.trigger_held", "held", "fire.auto_cadence" },
		{ "base:laser", 1, "event.trigger_held", "held", "fire.beam_tick" },
		{ "base:watchlaser", 0, "event.trigger_held", "held", "fire.beam_tick" },
		{ "base:watchlaser", 1, "event.trigger_held", "held", "fire.beam_tick" },
		{ "base:raduvu2", 0, "event.trigger_pressed", "pressed", "fire.burst" },
		{ "base:raduvu2", 1, "event.trigger_pressed", "pressed", "function.empty" },
		{ "base:cyclone", 1, "event.trigger_held", "held", "fire.burst" },
		{ "base:grenade", 0, "event.trigger_released", "released", "spawn.thrown_physical" },
		{ "base:slayer", 1, "event.trigger_pressed", "pressed", "spawn.fired_projectile" },
		{ "base:combatknife", 0, "event.trigger_pressed", "pressed", "melee.strike" },
		{ "base:combatboost", 0, "event.trigger_pressed", "pressed", "special.combat_boost" },
		{ "base:nightvision", 0, "event.trigger_pressed", "pressed", "device.activate" },
	};
	for (const GraphCase &c : cases) {
		SCOPED_TRACE(std::string(c.id) + " mode " + std::to_string(c.mode));
		const json g = run.doc(c.id, c.mode ? "behavior/secondary.graph.json" : "behavior/primary.graph.json");
		EXPECT_EQ(c.mode ? "secondary" : "primary", g["graph_id"]);
		EXPECT_EQ(c.event, g["nodes"][0]["kind"]);
		EXPECT_EQ(c.trigger, nodeParams(g, 0)["trigger"]);
		EXPECT_EQ(c.kind, g["nodes"][1]["kind"]);
		// The graph's first export must name the module node, not the trigger node.
		EXPECT_EQ(g["nodes"][1]["id"], g["exports"][0]["node"]);
	}
	const json veravo = nodeParams(run.doc("base:veravo", "behavior/secondary.graph.json"), 1);
	EXPECT_EQ("charge_release", veravo["trigger_policy"]);
	EXPECT_EQ("press_release", nodeParams(run.doc("base:veravo", "behavior/primary.graph.json"), 1)["trigger_policy"]);
	const json burst = nodeParams(run.doc("base:raduvu2", "behavior/primary.graph.json"), 1);
	EXPECT_EQ(50, burst["burst_count"]);
	EXPECT_EQ(weapontable::sfxId(weapontable::k_PlainSfx), burst["shoot_sound_catalog_id"]);
	// burst_count is written for weapons that fire bursts and left out otherwise, so a reader must
	// not expect a value of 0 or 1 in its place.
	EXPECT_FALSE(nodeParams(run.doc("base:veravo", "behavior/primary.graph.json"), 1).contains("burst_count"));
	EXPECT_EQ(2, nodeParams(run.doc("base:voz150", "behavior/primary.graph.json"), 1)["burst_count"]);
	// The whole object is compared, so an empty mode may carry no further parameters.
	// nlohmann::json turns a braced list of pairs into an object when the first item of each pair
	// is a string.
	EXPECT_EQ((json{ { "mode", "secondary" }, { "function_type", "none" }, { "source", "empty_slot" } }),
		nodeParams(run.doc("base:raduvu2", "behavior/secondary.graph.json"), 1));
	const json knife = nodeParams(run.doc("base:combatknife", "behavior/secondary.graph.json"), 1);
	EXPECT_TRUE(knife["entity_ref"].is_null());
	// A payload's id is the weapon's id, two underscores, the payload type, one underscore and the
	// local slug, here "thrown_knife". Without an entity the general payload_ref names the
	// projectile.
	EXPECT_EQ("base:combatknife__projectile_thrown_knife", knife["projectile_ref"]);
	EXPECT_EQ(knife["projectile_ref"], knife["payload_ref"]);
	EXPECT_EQ("boost", nodeParams(run.doc("base:combatboost", "behavior/primary.graph.json"), 1)["special_name"]);
	EXPECT_EQ("nightvision", nodeParams(run.doc("base:nightvision", "behavior/primary.graph.json"), 1)["device_name"]);
}

// [SECTION] nested payloads

std::vector<std::string> payloadSlugs(const WeaponRun &run, const std::string &id)
{
	// Gives "type:slug" strings in the order of the document, so the comparisons below fix the
	// order of the plan as well as its contents.
	std::vector<std::string> out;
	// The document needs a name: a range-for over a member of the temporary would use a reference
	// into an object already destroyed.
	const json doc = run.doc(id, "_meta/nested-payloads.json");
	for (const json &p : doc["payloads"]) {
		out.push_back(p["type"].get<std::string>() + ":" + p["local_slug"].get<std::string>());
	}
	return out;
}

TEST(WeaponExport, PayloadPlansFollowTheWeaponAndItsModes)
{
	WeaponRun run("qvweapon_payloads");
	ASSERT_GT(romExtractAllQvweapon(0), 0);
	// The primary mode's projectile comes first. In the secondary mode the entity stands before
	// the projectile that refers to it through entity_ref.
	EXPECT_EQ((std::vector<std::string>{ "projectile:timed_grenade", "entity:armed_proxy_grenade",
				  "projectile:proxy_pinball_grenade" }),
		payloadSlugs(run, "base:grenade"));
	const std::string pinball = run.nested("base:grenade", "dependencies/assets/projectiles/proxy_pinball_grenade.qvprojectile",
		"projectile.ini");
	EXPECT_TRUE(has(pinball, "entity_ref = base:grenade__entity_armed_proxy_grenade\n")) << pinball;
	// The grenade's model has a file: its visual is embedded.
	EXPECT_FALSE(run.nested("base:grenade", "dependencies/assets/projectiles/timed_grenade.qvprojectile",
					   QVWEAPON_VISUAL_ENTRY)
					 .empty());

	// Both modes need the same storm trigger. The first plans it and the second finds it by its
	// slug, so it is listed once, before the two projectiles.
	EXPECT_EQ((std::vector<std::string>{ "entity:nbomb_storm_trigger", "projectile:timed_nbomb", "projectile:proxy_nbomb" }),
		payloadSlugs(run, "base:nbomb"));
	for (const char *p : { "timed_nbomb", "proxy_nbomb" }) {
		const std::string ini = run.nested("base:nbomb", std::string("dependencies/assets/projectiles/") + p + ".qvprojectile",
			"projectile.ini");
		EXPECT_TRUE(has(ini, "entity_ref = base:nbomb__entity_nbomb_storm_trigger\n")) << ini;
		// No file for the N-bomb's model: named by its slug, no visual member, no member named.
		EXPECT_TRUE(has(ini, "model_catalog_id = base:model_nbomb\nmodel_archive = \n")) << ini;
	}
	for (const char *g : { "behavior/primary.graph.json", "behavior/secondary.graph.json" }) {
		EXPECT_EQ("base:nbomb__entity_nbomb_storm_trigger", nodeParams(run.doc("base:nbomb", g), 1)["entity_ref"]);
	}
	// Records repeat a payload per mode that reaches it; the archive holds it once.
	int stormRecords = 0;
	const json nbomb = run.doc("base:nbomb", "_meta/manifest.json");
	for (const json &d : nbomb["dependencies"]) {
		stormRecords += d["id"] == "base:nbomb__entity_nbomb_storm_trigger" ? 1 : 0;
	}
	// One record for each of the two modes, although the payload list above names the entity a
	// single time. Code that counts records therefore does not count embedded files.
	EXPECT_EQ(2, stormRecords);

	EXPECT_EQ((std::vector<std::string>{ "projectile:powered_rocket", "projectile:flybywire_rocket" }),
		payloadSlugs(run, "base:slayer"));
	EXPECT_EQ((std::vector<std::string>{ "projectile:rocket", "projectile:homing_rocket" }),
		payloadSlugs(run, "base:rocketlauncher"));
	EXPECT_EQ((std::vector<std::string>{ "projectile:grenade_round", "projectile:wallhugger_grenade_round" }),
		payloadSlugs(run, "base:devastator"));
	EXPECT_EQ((std::vector<std::string>{ "entity:deployed_autogun", "projectile:thrown_laptop" }),
		payloadSlugs(run, "base:laptopgun"));
	const json autogun = json::parse(
		run.nested("base:laptopgun", "dependencies/assets/entities/deployed_autogun.qventity", "behavior.graph.json"));
	EXPECT_EQ("entity.autogun", autogun["nodes"][0]["kind"]);

	// Homing: three nodes, motion to homing, homing exported; fly-by-wire over a wall-hugger.
	const json homing = json::parse(run.nested("base:rocketlauncher",
		"dependencies/assets/projectiles/homing_rocket.qvprojectile", "behavior.graph.json"));
	EXPECT_EQ(3u, homing["nodes"].size());
	// The edge at index 1 leads from motion to homing and the export names homing, so the homing
	// node is the end of the chain.
	EXPECT_EQ((json{ { "from", "motion" }, { "to", "homing" } }), homing["edges"][1]);
	EXPECT_EQ("homing", homing["exports"][0]["node"]);
	const json fbw = json::parse(
		run.nested("base:slayer", "dependencies/assets/projectiles/flybywire_rocket.qvprojectile", "behavior.graph.json"));
	// Two edges can join at most three nodes, so one of the four nodes stands outside the chain
	// that ends in fly_by_wire.
	EXPECT_EQ(4u, fbw["nodes"].size());
	EXPECT_EQ(2u, fbw["edges"].size());
	EXPECT_EQ("fly_by_wire", fbw["edges"][1]["to"]);
	EXPECT_EQ("fly_by_wire", fbw["exports"][0]["node"]);
	const json powered = json::parse(
		run.nested("base:rocketlauncher", "dependencies/assets/projectiles/rocket.qvprojectile", "behavior.graph.json"));
	EXPECT_EQ("powered", powered["nodes"][1]["params"]["motion_kind"]);
	EXPECT_EQ(true, powered["nodes"][1]["params"]["powered"]);
}

TEST(WeaponExport, APlanHoldsSixteenPayloadsAndAModelWithoutFileIsNamedForFileMinusOne)
{
	romtest::startBase("qvweapon_plan");
	// The parentheses value-initialise the plan, so it starts without payloads.
	std::unique_ptr<qvweapon_payload_plan_t> plan(new qvweapon_payload_plan_t());
	weapontable::Table t;
	weaponfunc *f = t.shootProjectile(0, 5);
	// Fills the plan with the slugs p0 to p15, sixteen different payloads. The checks below need
	// it full.
	for (int i = 0; i < 16; i++) {
		ASSERT_NE(nullptr, s_payloadPlanAdd(plan.get(), "base:gun", "data/w", "base_gun", ASSET_PROJECTILE,
							   ("p" + std::to_string(i)).c_str(), nullptr, nullptr, f, 0, 5));
	}
	// The same slug again is the planned one; a 17th is refused.
	EXPECT_EQ(&plan->payloads[3], s_payloadPlanAdd(plan.get(), "base:gun", "data/w", "base_gun", ASSET_PROJECTILE, "p3",
									  nullptr, nullptr, f, 1, 5));
	EXPECT_EQ(nullptr, s_payloadPlanAdd(plan.get(), "base:gun", "data/w", "base_gun", ASSET_PROJECTILE, "p16", nullptr,
						   nullptr, f, 0, 5));
	// The temporary name is the folder, the weapon's file stem, the slug, ".tmp" and the extension
	// of the payload type, so payloads of one weapon do not overwrite each other.
	EXPECT_STREQ("data/w/base_gun.p0.tmp.qvprojectile", plan->payloads[0].temp_relpath);
	// And a weapon planning past the cap fails the whole plan.
	char pr[64], er[64];
	// The plan still holds sixteen other slugs, so the payload this function needs finds no room
	// and the call returns -1.
	EXPECT_EQ(-1, s_planPayloadsForFunction(plan.get(), "base:gun", "data/w", "base_gun", 0, f, pr, er));

	char ref[64];
	s_modelRef(5, ref, sizeof(ref)); // no file in the model table, no slug
	char want[64];
	// The expected id is made by the catalog's own function for file -1, so the test does not
	// repeat the format of such an id.
	catalogReadableModelIdForFile(-1, nullptr, "unlabeled", want, sizeof(want));
	EXPECT_STREQ(want, ref);
	s_modelRef(289, ref, sizeof(ref));
	EXPECT_STREQ("base:model_crossbow_bolt", ref);
}

// [SECTION] the run

TEST(WeaponExport, LaterStartsSkipByStampOrTestAndRewriteOldLayouts)
{
	WeaponRun run("qvweapon_later");
	const int slots = nonEmptySlots();
	ASSERT_EQ(slots, romExtractAllQvweapon(0));
	const std::string before = romtest::folderListing(run.weapons);

	LogMark fast;
	EXPECT_EQ(0, romExtractAllQvweapon(0));
	EXPECT_EQ(1u, fast.count("romextract qvweapon: written=0 skipped=86 failed=0 total=86 (fast-cache)"));
	// The listing from before the second run must be unchanged: the fast path writes, renames and
	// removes nothing.
	EXPECT_EQ(before, romtest::folderListing(run.weapons));

	// Without the stamp every complete archive stays and the stamp comes back.
	remove(run.stamp().c_str());
	LogMark tested;
	EXPECT_EQ(0, romExtractAllQvweapon(0));
	EXPECT_EQ(1u, tested.count("romextract qvweapon: written=0 skipped=86 failed=0 total=86"));
	EXPECT_TRUE(romtest::exists(run.stamp()));

	// Old layouts: a settings line of the old form, a graph naming "soundnum".
	const char *py = R"PY(
import sys, zipfile
path, member, old, new = sys.argv[1:5]
items = [(i.filename, zipfile.ZipFile(path).read(i.filename)) for i in zipfile.ZipFile(path).infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in items:
        z.writestr(name, data.replace(old.encode(), new.encode()) if name == member else data)
)PY";
	romtest::runPythonScript(run.base + "/edit.py", py,
		{ run.archive("base:veravo"), "weapon.ini", "variables_file = behavior/variables.json",
			"variables_file = behavior/variables.json\nsettings = behavior/settings.json" });
	// Renames a key and leaves the graph valid JSON, so the word itself is what makes the archive
	// old, not a parse error.
	romtest::runPythonScript(run.base + "/edit.py", py,
		{ run.archive("base:laser"), "behavior/primary.graph.json", "\"penetration\"", "\"soundnum\"" });
	LogMark rewrite;
	// The stamp was left in place, so the changed archives alone must end the fast path. Two are
	// written, the edited ones, and the rest stay.
	EXPECT_EQ(2, romExtractAllQvweapon(0));
	// "settings = " does not match the current line "settings_file = behavior/settings.json", so
	// the search finds just the old form.
	EXPECT_FALSE(has(run.text("base:veravo", "weapon.ini"), "settings = "));
	EXPECT_FALSE(has(run.text("base:laser", "behavior/primary.graph.json"), "soundnum"));

	// Force rewrites everything, past the stamp.
	EXPECT_EQ(slots, romExtractAllQvweapon(1));
}

TEST(WeaponExport, ALaterStartLeavesEveryArchiveOfTheFolderSealedAsItNowIs)
{
	WeaponRun run("qvweapon_sealed");
	ASSERT_EQ(nonEmptySlots(), romExtractAllQvweapon(0));
	// An old layout an older run sealed: it matches its sidecar but fails the test, so it is written again.
	const char *py = R"PY(
import sys, zipfile
path, member, old, new = sys.argv[1:5]
items = [(i.filename, zipfile.ZipFile(path).read(i.filename)) for i in zipfile.ZipFile(path).infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in items:
        z.writestr(name, data.replace(old.encode(), new.encode()) if name == member else data)
)PY";
	romtest::runPythonScript(run.base + "/edit.py", py,
		{ run.archive("base:veravo"), "weapon.ini", "variables_file = behavior/variables.json",
			"variables_file = behavior/variables.json\nsettings = behavior/settings.json" });
	// The edit changed the bytes, so the archive is sealed again. Now its sidecar agrees with it,
	// and the layout test is what must catch it.
	ASSERT_EQ(1, romExtractArchiveSeal(run.archive("base:veravo").c_str(), QVWEAPON_CACHE_KIND));
	remove(run.stamp().c_str());
	// Goes over the folder and not over the slots, so that an archive without a slot is checked
	// too. The expected number keeps an empty folder from passing.
	const auto everyArchiveMatchesItsSidecar = [&run](int expected) {
		int archives = 0;
		for (const auto &e : std::filesystem::directory_iterator(run.weapons)) {
			const std::string path = e.path().string();
			if (e.path().extension() == ".qvweapon") {
				archives++;
				EXPECT_EQ(ROMEXTRACT_ARCHIVE_VERIFIED, romExtractArchiveCheck(path.c_str(), QVWEAPON_CACHE_KIND)) << path;
			}
		}
		EXPECT_EQ(expected, archives);
		EXPECT_TRUE(romExtractQvFastCacheVouches(QVWEAPON_CACHE_KIND, run.weapons.c_str(), ".qvweapon"));
	};
	// One written: the edited archive. Its sidecar has to be renewed with it, or the check that
	// follows would find the old digest.
	EXPECT_EQ(1, romExtractAllQvweapon(0));
	EXPECT_FALSE(has(run.text("base:veravo", "weapon.ini"), "settings = "));
	everyArchiveMatchesItsSidecar(nonEmptySlots());

	// An archive no slot names, never sealed, is sealed with the others.
	qvtest::writeBytes(run.weapons + "/base_retired.qvweapon", qvtest::readBytes(run.archive("base:laser")));
	remove(run.stamp().c_str());
	EXPECT_EQ(0, romExtractAllQvweapon(0));
	// Nothing was written, yet the extra archive must now have a seal: the stamp covers the
	// folder, and one unsealed file would keep later starts off the fast path.
	everyArchiveMatchesItsSidecar(nonEmptySlots() + 1);
	LogMark fast;
	EXPECT_EQ(0, romExtractAllQvweapon(0));
	EXPECT_EQ(1u, fast.count("(fast-cache)"));
}

TEST(WeaponExport, AWeaponWhoseHeldMeshIsMissingFailsAloneAndLeavesNoStamp)
{
	WeaponRun run("qvweapon_fail");
	const int slots = nonEmptySlots();
	// Done after the constructor, which wrote the mesh archives, and before the run. Only the hi
	// mesh goes, so the failure can be traced to that one entry.
	remove(weapontable::dataFull("meshes/" + weapontable::fileName(weapontable::modelId(weapontable::k_HiFile, "hi")) +
						".qvmesh")
			   .c_str());
	// A stale file of the retired extension goes whatever happens.
	romtest::sh("mkdir -p '" + run.weapons + "'");
	qvtest::writeBytes(run.weapons + "/base_raduvu2.qvwpn", qvtest::Bytes(8, 1));
	LogMark mark;
	// The result counts archives written, so the failed weapon lowers it by one and does not turn
	// it into an error code.
	EXPECT_EQ(slots - 1, romExtractAllQvweapon(0));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.EXTRACT.QVWEAPON: held model dependency embed failed for \"base:raduvu2\""));
	EXPECT_EQ(1u, mark.count("romextract qvweapon: missing dependency " QVWEAPON_HELD_HI_ENTRY " for base:raduvu2"));
	EXPECT_EQ(1u, mark.count(("romextract qvweapon: written=" + std::to_string(slots - 1) + " skipped=" +
							  std::to_string(86 - slots) + " failed=1 total=86")
								  .c_str()));
	EXPECT_FALSE(romtest::exists(run.archive("base:raduvu2")));
	EXPECT_FALSE(romtest::exists(run.weapons + "/base_raduvu2.qvwpn"));
	// A stamp here would send the next start down the fast path, and the failed weapon would never
	// be tried again.
	EXPECT_FALSE(romtest::exists(run.stamp()));
	std::string listing;
	romtest::sh("ls '" + run.weapons + "'", &listing);
	EXPECT_FALSE(has(listing, ".tmp")) << listing;

	// The next start tries again (no stamp): the one failure again, the others left in place.
	LogMark again;
	EXPECT_EQ(0, romExtractAllQvweapon(0));
	EXPECT_EQ(1u, again.count("failed=1 total=86"));
}

TEST(WeaponExport, EmptySlotsAndMissingBotPreferencesAreSkippedOrNull)
{
	WeaponRun run("qvweapon_prefs");
	// Shortens the bot preferences so that some weapons have no row, and installs the table again
	// for the exporter to see it. raduvu2 is slot 2 and keeps its row; watchlaser loses its own.
	run.table.shrinkPrefs(30);
	run.table.install();
	ASSERT_GT(romExtractAllQvweapon(0), 0);
	// An empty slot has a catalog id but no weapon, and the run must not write an archive for it.
	EXPECT_FALSE(romtest::exists(run.archive("base:nothing")));
	EXPECT_TRUE(run.doc("base:watchlaser", "_meta/manifest.json")["bot_pref"].is_null());
	EXPECT_TRUE(run.doc("base:raduvu2", "_meta/manifest.json")["bot_pref"].is_object());
}

} // namespace
