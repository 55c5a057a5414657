// Map import over source trees written by the test in a base folder of its
// own whose mods folder is the mod manager's: the layouts and what each
// emits, the refusals (native payloads in any case and subfolder, hidden
// folders ignored, 17 levels, no geometry, no folder), map names, overwrite,
// links neither followed nor copied, a source folder that holds the mods
// folder, and the generated JSON and INI files read back by python3.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fs.h"
#include "log_fixture.h"
#include "mapimport.h"
#include "modmgr.h"
#include "system.h"

namespace {

// Builds small source trees in a temporary base folder, runs the import on them and judges it by
// the context it fills, the files on disk and the log. The fixture points the file system and the
// mod manager at that folder, so a finished import lands in mods/imported_<name>, while
// .importing_<name> is the working folder that must not remain. The helpers hand paths to the
// shell in single quotes, so a path used here must not contain one. Generated files are parsed by
// Python instead of being matched as text.
int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

// access follows links, so a link whose target is gone counts as absent. Where the link itself
// matters, the tests use test -L.
bool exists(const std::string &p)
{
	return access(p.c_str(), F_OK) == 0;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string &p)
{
	std::ifstream f(p, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class MapImport : public ::testing::Test {
protected:
	std::string root, mods, oldCwd;
	// argv points into these strings. Both are members so that the pointers stay valid for the
	// whole test, and args must not change once argv is built.
	std::vector<std::string> args;
	std::vector<char *> argv;

	void SetUp() override
	{
		// mkdtemp writes the chosen name over the six X characters, so it needs a writable array
		// and not a string literal.
		char t[] = "/tmp/qv_mapimport_XXXXXX";
		root = mkdtemp(t);
		mods = root + "/mods";
		char cwd[PATH_MAX];
		oldCwd = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
		// The working folder is elsewhere: nothing may land there.
		ASSERT_EQ(0, sh("mkdir -p '" + mods + "' '" + root + "/save' '" + root + "/cwd'"));
		ASSERT_EQ(0, chdir((root + "/cwd").c_str()));
		write("mods/.qvmod-migration-done", "done\n");
		args = { "qv_mapimport_test", "--savedir", root + "/save", "--basedir", root, "--moddir", mods };
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		// Ends the list with a null pointer, as in the argv that main receives; the count passed
		// below leaves it out.
		argv.push_back(nullptr);
		// The options carry the save, base and mods folders, so they are set before the file
		// system and the mod manager start. The shutdown before the scan drops whatever an earlier
		// test in this process had loaded.
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		modmgrShutdown();
		modmgrScanDirectory();
		ASSERT_NE(nullptr, modmgrGetModsDir());
		// Taken back in the mod manager's own spelling, because the tests compare output_dir with
		// it as text.
		mods = modmgrGetModsDir();
	}
	void TearDown() override
	{
		modmgrShutdown();
		// The process has to leave root before it is deleted, or the next test would start in a
		// folder that no longer exists.
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		EXPECT_EQ(0, sh("test -z \"$(ls -A '" + root + "/cwd')\" || ls -A '" + root + "/cwd' >&2")) << "files in the working folder";
		sh("rm -rf '" + root + "'");
	}
	// The path is relative to root. Missing parent folders are made first, since opening a stream
	// for writing does not create them.
	void write(const std::string &rel, const std::string &bytes) const
	{
		const std::string full = root + "/" + rel;
		(void)!sh("mkdir -p \"$(dirname '" + full + "')\"");
		std::ofstream(full, std::ios::binary) << bytes;
	}
	/* A real GLB from the stage scene writer. */
	void glb(const std::string &rel) const
	{
		// The writer's output goes to a side folder, so only the one file copied from it becomes
		// part of an import source. A failed ASSERT here ends this helper, not the test that
		// called it.
		const std::string tmp = root + "/glb";
		ASSERT_EQ(0, sh("mkdir -p '" + tmp + "' && " QV_PYTHON3 " '" QV_FIXTURES_DIR "/scene_glb.py' '" + tmp + "' >/dev/null"));
		const std::string full = root + "/" + rel;
		ASSERT_EQ(0, sh("mkdir -p \"$(dirname '" + full + "')\" && cp '" + tmp + "/quad_tex.glb' '" + full + "'"));
	}
	// The code is wrapped in single quotes for the shell, so it may use double quotes only. The
	// argument arrives as sys.argv[1], and a failed Python assert gives a nonzero result.
	int py(const std::string &code, const std::string &arg) const
	{
		return sh(QV_PYTHON3 " -c '" + code + "' '" + arg + "'");
	}
};

TEST_F(MapImport, EachLayoutEmitsItsFoldersDescriptorsAndManifest)
{
	struct Case {
		const char *name;
		std::vector<const char *> files;  // written under src/<name>/ (scene.glb is a real GLB)
		std::vector<const char *> expect; // present under the output folder
		std::vector<const char *> absent;
		const char *ini;                  // a generated descriptor under the output ("" for none)
		const char *iniCheck;             // python over configparser c
		// False when the source brings its own mod.json, which must then be copied and not
		// rewritten.
		bool generatedManifest;
	} cases[] = {
		{ "glbonly", { "scene.glb" }, { "scenarios/glbonly/scene.glb", "mod.json", "import_metadata.json" }, {},
			"scenarios/glbonly/scenario.ini",
			"c[\"scenario\"][\"catalog_id\"]==\"imported:glbonly_scenario\" and c[\"source\"][\"scene_file\"]==\"scene.glb\""
			" and c[\"source\"][\"collision_fallback\"]==\"generated\" and c[\"scenario\"][\"mode\"]==\"mp\"",
			true },
		{ "objpads", { "geometry.obj", "pads.json" }, { "maps/objpads/geometry.obj", "maps/objpads/pads.json" }, {},
			"maps/objpads/arena.ini",
			"c[\"arena\"][\"catalog_id\"]==\"imported:objpads\" and c[\"geometry\"][\"geometry_file\"]==\"geometry.obj\"",
			true },
		{ "collonly", { "collision.obj" }, { "maps/collonly/collision.obj" }, {}, "maps/collonly/arena.ini",
			"c[\"geometry\"][\"geometry_file\"]==\"collision.obj\"", true },
		{ "arch", { "Town.QVARENA", "notes.txt" }, { "arenas/Town.QVARENA", "mod.json" }, { "arenas/notes.txt", "maps" },
			"", "", true },
		{ "scen", { "run.qvscenario" }, { "scenarios/run.qvscenario" }, {}, "", "", true },
		// A scenario layout keeps its own descriptor.
		{ "ownscen", { "scene.gltf", "scenario.ini" }, { "scenarios/ownscen/scene.gltf", "scenarios/ownscen/scenario.ini" },
			{}, "scenarios/ownscen/scenario.ini", "c[\"scenario\"][\"catalog_id\"]==\"own\"", true },
		// "Maps" is not "maps": no mod layout, so the folder goes below maps/<name>/ with its own arena.ini.
		{ "casefold", { "Maps/x/geometry.obj" }, { "maps/casefold/Maps/x/geometry.obj" }, { "Maps" },
			"maps/casefold/arena.ini", "c[\"geometry\"][\"geometry_file\"]==\"geometry.obj\"", true },
		// A mod layout is copied unchanged and keeps its manifest.
		{ "modlayout", { "mod.json", "maps/one/collision.obj", "maps/one/arena.ini" },
			{ "maps/one/collision.obj", "maps/one/arena.ini", "mod.json" }, { "scenarios", "arenas" }, "", "", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string src = "src/" + std::string(c.name);
		for (const char *f : c.files) {
			// Only scene.glb gets real model bytes. Geometry files such as geometry.obj hold
			// placeholder text, and the import accepts them as they are.
			if (strcmp(f, "scene.glb") == 0) {
				glb(src + "/" + f);
			} else if (strcmp(f, "mod.json") == 0) {
				// Id, name and version differ from what the import would generate, so a rewritten
				// manifest could not pass for the copied one.
				write(src + "/" + f, "{\"id\":\"kept\",\"name\":\"Kept\",\"version\":\"2.0\"}");
			} else if (strcmp(f, "scenario.ini") == 0) {
				write(src + "/" + f, "[scenario]\ncatalog_id = own\n");
			} else {
				write(src + "/" + f, std::string("data of ") + f);
			}
		}
		LogMark mark;
		import_context_t ctx;
		// With a null name the map is called after its folder. The case names are lower case
		// letters only, so sanitising leaves them as they are.
		ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/" + src).c_str(), nullptr, &ctx)) << ctx.error;
		EXPECT_STREQ(c.name, ctx.map_name);
		const std::string out = mods + "/imported_" + c.name;
		EXPECT_EQ(out, ctx.output_dir);
		EXPECT_TRUE(ctx.parse_ok && ctx.normalize_ok && ctx.generate_ok && ctx.emit_ok && ctx.validate_ok
			&& ctx.register_ok);
		EXPECT_EQ(1, ctx.generated_spawns);
		EXPECT_EQ(c.generatedManifest ? 1 : 0, ctx.generated_modjson);
		for (const char *e : c.expect) {
			EXPECT_TRUE(exists(out + "/" + e)) << e;
		}
		for (const char *e : c.absent) {
			EXPECT_FALSE(exists(out + "/" + e)) << e;
		}
		// The working folder has to be gone after success too, or a later scan of the mods folder
		// would meet it.
		EXPECT_FALSE(exists(mods + "/.importing_" + c.name));
		if (c.ini[0]) {
			// iniCheck is a Python expression over the parser c. The part after the comma is the
			// assert's message and prints the first section when the check fails.
			EXPECT_EQ(0, py(std::string("import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
										"assert ") + c.iniCheck + ", dict(c[c.sections()[0]])",
							 out + "/" + c.ini));
		}
		if (c.generatedManifest) {
			// Pins the key order as well: json.load keeps the order of the file, so list(m) must
			// give the seven keys as listed. For objpads the id is imported:objpads and the name
			// is "objpads (Imported)".
			EXPECT_EQ(0, py(std::string("import json,sys; m=json.load(open(sys.argv[1])); "
										"assert m[\"id\"]==\"imported:") + c.name + "\" and m[\"name\"]==\"" + c.name
								 + " (Imported)\" and m[\"version\"]==\"1.0.0\" and m[\"base_fallback\"]==\"base:area52\" "
								   "and m[\"content\"][\"arenas\"]==[{\"id\":\"imported:" + c.name + "\",\"name\":\""
								 + c.name + "\",\"mode\":1}] and list(m)==[\"id\",\"name\",\"version\",\"author\","
											"\"description\",\"base_fallback\",\"content\"], m",
							 out + "/mod.json"));
		} else {
			EXPECT_EQ(readFile(root + "/" + src + "/mod.json"), readFile(out + "/mod.json"));
		}
		// Checked for the copied mod layout as well, which receives this file although its
		// manifest is left alone.
		EXPECT_EQ(0, py(std::string("import json,sys; m=json.load(open(sys.argv[1])); "
									"assert m[\"map_name\"]==\"") + c.name + "\" and m[\"has_source_geometry\"]==1 and "
							 "m[\"result\"]==0 and m[\"generated_spawns\"]==1 and m[\"error\"]==\"\", m",
						 out + "/import_metadata.json"));
		// The six stages in order, and the mod is not enabled by the import.
		std::vector<std::string> lines = mark.lines();
		std::string log;
		for (const std::string &l : lines) {
			log += l + "\n";
		}
		// Each search starts at the previous hit, so a stage logged before its predecessor is not
		// found. The ASSERT stops at the first miss, because no position is left to search from.
		size_t at = 0;
		for (const char *stage : { "=== BEGIN IMPORT ===", "PARSE complete", "NORMALIZE complete", "GENERATE complete",
				 "EMIT complete -- output: ", "VALIDATE complete -- all checks passed",
				 "REGISTER complete -- map '", "=== IMPORT COMPLETE ===" }) {
			at = log.find(stage, at);
			ASSERT_NE(std::string::npos, at) << stage << "\n" << log;
		}
		EXPECT_NE(std::string::npos, log.find("name='(auto)'"));
	}
}

TEST_F(MapImport, RefusalsCarryTheirCodeAndMessageAndLeaveNoOutput)
{
	std::string deep = "src/deep";
	// Makes the nested folders d0 to d16 below src/deep, with a file at the bottom so that the
	// last level is not empty. The source also has a scene at its top, so depth is the only ground
	// for refusing it.
	for (int i = 0; i < 17; i++) {
		deep += "/d" + std::to_string(i);
	}
	struct Case {
		const char *name;
		std::vector<std::string> files;
		mapimport_result_e code;
		const char *message; // contained in the error text
		// The expected first_forbidden_path, relative to the source folder and in its original
		// case. Empty when the refusal has another cause.
		const char *forbidden;
	} cases[] = {
		{ "upperbin", { "src/upperbin/scene.glb", "src/upperbin/sub/deeper/STAGE.BIN" }, MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD,
			"Map Import accepts editable source, not native payloads: sub/deeper/STAGE.BIN", "sub/deeper/STAGE.BIN" },
		{ "setfile", { "src/setfile/geometry.obj", "src/setfile/a/x.Set" }, MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD,
			"not native payloads: a/x.Set", "a/x.Set" },
		{ "padfile", { "src/padfile/level.pads", "src/padfile/geometry.obj" }, MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD,
			"not native payloads: level.pads", "level.pads" },
		{ "nogeom", { "src/nogeom/pads.json", "src/nogeom/readme.txt" }, MAPIMPORT_ERR_NO_SOURCE_GEOMETRY,
			"No editable map source found in '", "" },
		{ "deep", { deep + "/x.txt", "src/deep/scene.glb" }, MAPIMPORT_ERR_VALIDATE_FAILED,
			"Source layout is nested too deeply: ", "" },
		{ "missing", {}, MAPIMPORT_ERR_NO_SOURCE_DIR, "Cannot open source directory: ", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (const std::string &f : c.files) {
			// One byte is enough, since these refusals follow from names and depth and not from
			// contents. The "missing" case writes nothing, so its folder does not exist.
			write(f, "x");
		}
		import_context_t ctx;
		const std::string src = root + "/src/" + c.name;
		EXPECT_EQ(c.code, mapImport(src.c_str(), "", &ctx));
		EXPECT_EQ(c.code, ctx.result);
		EXPECT_NE(std::string::npos, std::string(ctx.error).find(c.message)) << ctx.error;
		EXPECT_STREQ(c.forbidden, ctx.first_forbidden_path);
		// All of these are refused in the first stage, before an output or a working folder is
		// left behind.
		EXPECT_EQ(0, ctx.parse_ok);
		EXPECT_FALSE(exists(mods + "/imported_" + c.name));
		EXPECT_FALSE(exists(mods + "/.importing_" + c.name));
		char err[256];
		// The flat call must give the same code and message as the context. Its three count
		// pointers may be null.
		EXPECT_EQ((s32)c.code, mapImportRunFull(src.c_str(), nullptr, err, sizeof(err), nullptr, nullptr, nullptr));
		EXPECT_STREQ(ctx.error, err);
	}
	// The same payload in a hidden folder is ignored.
	glb("src/hidden/scene.glb");
	write("src/hidden/.cache/stage.bin", "x");
	import_context_t ctx;
	EXPECT_EQ(MAPIMPORT_OK, mapImport((root + "/src/hidden").c_str(), nullptr, &ctx)) << ctx.error;
	// The copy takes hidden entries along.
	EXPECT_TRUE(exists(mods + "/imported_hidden/scenarios/hidden/.cache/stage.bin"));
}

TEST_F(MapImport, NamesAreSanitisedOrTakenFromTheFolder)
{
	// 80 letters are more than a map name holds. The name is cut to 63 characters, not refused.
	const std::string longName(80, 'a');
	// In "My Map-2.0!" the letters become lower case, the space, dash and dot become underscores
	// and the exclamation mark is dropped, which gives my_map_2_0. If nothing is left the name is
	// unnamed_map. A null or empty name falls back to the folder, which goes through the same
	// rules.
	struct Case {
		const char *given; // null: none
		const char *folder;
		const char *expect;
	} cases[] = {
		{ "My Map-2.0!", "f1", "my_map_2_0" },
		{ "!!!", "f2", "unnamed_map" },
		{ nullptr, "Level One", "level_one" },
		{ "", "Back-Yard", "back_yard" },
		{ longName.c_str(), "f3", nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		glb(std::string("src/") + c.folder + "/scene.glb");
		import_context_t ctx;
		ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/src/" + c.folder).c_str(), c.given, &ctx)) << ctx.error;
		const std::string expect = c.expect ? c.expect : std::string(63, 'a');
		EXPECT_EQ(expect, ctx.map_name);
		EXPECT_TRUE(exists(mods + "/imported_" + expect + "/scenarios/" + expect + "/scenario.ini"));
		// The lookup sanitises its argument too, so the raw "My Map-2.0!" finds
		// imported_my_map_2_0.
		EXPECT_EQ(1, mapImportExists(c.given && c.given[0] ? c.given : expect.c_str()));
	}
	char out[64];
	// Slashes and backslashes are dropped, not turned into underscores, so a name cannot introduce
	// another path level.
	mapImportSanitizeName("a\\b/C.d", out, sizeof(out));
	EXPECT_STREQ("abc_d", out);
	// The folder's last component after a backslash too.
	import_context_t ctx;
	// The result is ignored on purpose: no such folder exists here, yet the name is already
	// derived from the path.
	mapImportParse("C:\\maps\\Swamp Fort", &ctx);
	EXPECT_STREQ("swamp_fort", ctx.map_name);
	EXPECT_EQ(0, mapImportExists("never imported"));
	// Runs one step past the known codes on both sides. An unknown code gets a fixed text and
	// never null, so callers can print the result unchecked.
	for (s32 r = -1; r <= 11; r++) {
		EXPECT_NE(nullptr, mapImportResultStr(r));
	}
	EXPECT_STREQ("Native map payloads are not accepted", mapImportResultStr(3));
	EXPECT_STREQ("Unknown error", mapImportResultStr(11));
	EXPECT_STREQ("Unknown error", mapImportResultStr(-1));
}

TEST_F(MapImport, ASecondImportOfTheSameNameReplacesTheFirst)
{
	glb("src/a/scene.glb");
	write("src/a/first.txt", "1");
	import_context_t ctx;
	ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/src/a").c_str(), "Same", &ctx));
	// This file exists only in the old output, and first.txt only in the old source. Both must be
	// missing afterwards, which shows that the old folder is removed and not merged with the new
	// one.
	write("mods/imported_same/stale.txt", "left behind");
	sh("rm '" + root + "/src/a/first.txt'");
	write("src/a/second.txt", "2");
	// Marked after the first import, so only lines of the second are counted.
	LogMark mark;
	ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/src/a").c_str(), "Same", &ctx));
	EXPECT_EQ(1u, mark.count("MAPIMPORT: map 'same' already imported -- overwriting"));
	EXPECT_EQ(1u, mark.count("MAPIMPORT: removing existing import at '"));
	const std::string out = mods + "/imported_same";
	EXPECT_FALSE(exists(out + "/stale.txt"));
	EXPECT_FALSE(exists(out + "/scenarios/same/first.txt"));
	EXPECT_TRUE(exists(out + "/scenarios/same/second.txt"));
}

TEST_F(MapImport, LinksAreNeitherFollowedNorCopied)
{
	// Outside the source: a native payload that following the link would find.
	glb("outside/scene.glb");
	write("outside/stage.bin", "native");
	write("src/linked/geometry.obj", "v 0 0 0\n");
	ASSERT_EQ(0, sh("ln -s '" + root + "/outside' '" + root + "/src/linked/elsewhere'"));
	// The link has an accepted extension but a native file behind it, so neither its name nor its
	// target may bring it into the output.
	ASSERT_EQ(0, sh("ln -s '" + root + "/outside/stage.bin' '" + root + "/src/linked/alias.obj'"));
	import_context_t ctx;
	// Success is itself a check: following the folder link would reach stage.bin and end in the
	// native payload refusal.
	ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/src/linked").c_str(), nullptr, &ctx)) << ctx.error;
	const std::string out = mods + "/imported_linked/maps/linked";
	EXPECT_TRUE(exists(out + "/geometry.obj"));
	EXPECT_FALSE(exists(out + "/elsewhere"));
	// exists alone would miss a copied link with a broken target, so the link itself is tested as
	// well.
	EXPECT_NE(0, sh("test -L '" + out + "/alias.obj'"));
	EXPECT_FALSE(exists(out + "/alias.obj"));
	EXPECT_TRUE(exists(root + "/outside/stage.bin"));

	// An earlier output replaced by a link to a folder outside: the overwrite removes the link, not the folder.
	ASSERT_EQ(0, sh("rm -rf '" + mods + "/imported_linked' && ln -s '" + root + "/outside' '" + mods + "/imported_linked'"));
	ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/src/linked").c_str(), nullptr, &ctx)) << ctx.error;
	// Removing the old output through the link would have emptied the outside folder. Both files
	// must survive, and the last check shows that a real folder has taken the link's place.
	EXPECT_TRUE(exists(root + "/outside/scene.glb"));
	EXPECT_TRUE(exists(root + "/outside/stage.bin"));
	EXPECT_NE(0, sh("test -L '" + mods + "/imported_linked'"));
}

TEST_F(MapImport, ASourceHoldingTheModsFolderIsNotCopiedIntoItself)
{
	// The base folder itself as the source: its mods folder holds the temporary folder while the copy runs.
	write("geometry.obj", "v 0 0 0\n");
	import_context_t ctx;
	// The name is given because the folder's own name has random characters from mkdtemp.
	ASSERT_EQ(MAPIMPORT_OK, mapImport(root.c_str(), "base", &ctx)) << ctx.error;
	const std::string out = mods + "/imported_base/maps/base";
	EXPECT_TRUE(exists(out + "/geometry.obj"));
	// The working folder lies inside the source while the copy runs. Were it not left out, it
	// would be copied into itself.
	EXPECT_FALSE(exists(out + "/mods/.importing_base"));
	EXPECT_FALSE(exists(out + "/mods/imported_base"));
}

TEST_F(MapImport, WrittenJsonEscapesQuotesBackslashesAndControlCharacters)
{
	// The folder name holds a double quote, a backslash followed by the letter n, and a real tab.
	// Written raw, the quote would end the JSON string, the backslash and n would read back as a
	// newline, and the tab would be invalid.
	const std::string folder = "src/we\"ird\\na\tme";
	write(folder + "/geometry.obj", "v 0 0 0\n");
	import_context_t ctx;
	ASSERT_EQ(MAPIMPORT_OK, mapImport((root + "/" + folder).c_str(), "odd", &ctx)) << ctx.error;
	const std::string want = root + "/" + folder;
	// The expected path travels through a file, so it needs no further quoting inside the Python
	// code.
	write("want.txt", want);
	for (const char *f : { "mod.json", "import_metadata.json" }) {
		SCOPED_TRACE(f);
		// One expression serves both files: the metadata has the path in source_dir, while the
		// manifest has it in the description after a fixed prefix.
		EXPECT_EQ(0, sh(QV_PYTHON3 " -c 'import json,sys; m=json.load(open(sys.argv[1])); w=open(sys.argv[2]).read(); "
						"v=m.get(\"source_dir\") or m[\"description\"][len(\"Imported map from \"):]; "
						"assert v==w, (v, w)' '"
			+ mods + "/imported_odd/" + f + "' '" + root + "/want.txt'"));
	}
}

TEST_F(MapImport, RunFullCopiesTheErrorWithinItsBufferAndReportsZeroCounts)
{
	write("src/none/readme.txt", "x");
	char err[10];
	// Filled with Z so that a missing terminator would show. Ten bytes hold nine characters and
	// the terminator, hence "No editab".
	memset(err, 'Z', sizeof(err));
	// Start at -1 so that the zeros below prove the counts are written even when the import fails.
	s32 rooms = -1, pads = -1, spawns = -1;
	EXPECT_EQ(2, mapImportRunFull((root + "/src/none").c_str(), nullptr, err, sizeof(err), &rooms, &pads, &spawns));
	EXPECT_STREQ("No editab", err);
	EXPECT_EQ(0, rooms);
	EXPECT_EQ(0, pads);
	EXPECT_EQ(0, spawns);
	// With a size of 0 the buffer must stay as it is; not even a terminator may be written.
	char untouched[4] = "abc";
	EXPECT_EQ(2, mapImportRunFull((root + "/src/none").c_str(), nullptr, untouched, 0, nullptr, nullptr, nullptr));
	EXPECT_STREQ("abc", untouched);
	glb("src/ok/scene.glb");
	rooms = pads = spawns = -1;
	EXPECT_EQ(0, mapImportRunFull((root + "/src/ok").c_str(), nullptr, err, sizeof(err), &rooms, &pads, &spawns));
	// Success overwrites the message left by the earlier failure with an empty string.
	EXPECT_STREQ("", err);
	// The context counts one generated spawn for a lone scene.glb, yet the spawn count returned
	// here is 0, so the two must not be taken for the same number.
	EXPECT_EQ(0, rooms + pads + spawns);
}

} // namespace
