// The ".qvmod" packer: folder layout checks, generated templates, the comment mirror and the written archive.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "log_fixture.h"
#include "modarchive.h"
#include "modini.h"
#include "modpack_qvmod.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

namespace {

// Builds small mods on disk or in memory, runs the packer on them and checks the return code, the
// last-error text and what ends up in the folder and the archive. A ModFolder owns one temp
// directory, removed with the object; the mod sits in root/mod and the default output beside it,
// so the archive is outside the tree being packed. The order is to write the files, pack, and read
// modpackQvmodLastError before the next packer call. The folder tests list the archive with unzip,
// and the memory test opens it with modArchiveOpen.
struct ModFolder {
	std::string root; // temp folder; the mod is root/mod
	ModFolder()
	{
		// mkdtemp replaces the X characters in place, so the template has to be a writable array
		// and not a pointer to a literal.
		char t[] = "/tmp/qv_modpack_XXXXXX";
		root = mkdtemp(t);
		mkdir("mod");
	}
	// Paths are put between single quotes for the shell here and in the helpers below, so a name
	// passed to them must not contain a single quote.
	~ModFolder() { (void)!system(("rm -rf '" + root + "'").c_str()); }
	std::string mod() const { return root + "/mod"; }
	// Takes a path relative to root, unlike write and exists, which start at root/mod: a folder
	// inside the mod is "mod/extras" here.
	void mkdir(const std::string &rel) const { (void)!system(("mkdir -p '" + root + "/" + rel + "'").c_str()); }
	void write(const std::string &rel, const std::string &bytes) const
	{
		std::string full = mod() + "/" + rel;
		(void)!system(("mkdir -p \"$(dirname '" + full + "')\"").c_str());
		// The unnamed stream is destroyed at the end of the statement, so the bytes are flushed
		// and the file closed before the packer reads it. An existing file is replaced.
		std::ofstream(full, std::ios::binary) << bytes;
	}
	bool exists(const std::string &rel) const { return access((mod() + "/" + rel).c_str(), F_OK) == 0; }
	std::string out() const { return root + "/out.qvmod"; }
};

// The escaped quotes in the name show how escapes reach the archive comment, and the id is a key
// that the comment leaves out.
const char *k_Manifest = "{\"id\":\"demo\",\"name\":\"Big \\\"Q\\\" Mod\",\"author\":\"Ann\",\"version\":\"1.0\"}";

// Paths relative to a scenario folder. The 14 entries match the number in the log line that the
// first test expects, so the two change together.
const char *k_Sidecars[] = { "portals.json", "pads.json", "spawns.json", "volumes.json", "objects.json",
	"setup.fields.json", "ai/ailists.json", "objectives.json", "navigation/waypoints.json",
	"navigation/waygroups.json", "navigation/covers.json", "navigation/paths.json", "navigation.ini",
	"level.graph.json" };

// Has to pack without error on its own: the refusal test adds one bad file to it and expects the
// message about that file. The scenario has no sidecars, which leaves them for the packer to
// generate.
void writeGoodMod(const ModFolder &f)
{
	f.write("mod.json", k_Manifest);
	f.write("weapons/rifle/weapon.ini", "[weapon]\nname = Rifle\nmodel_file = model.gltf\n");
	f.write("weapons/rifle/model.gltf", "{}");
	f.write("scenarios/level1/scenario.ini", "[scenario]\nscene_file = scene.glb\n");
	f.write("scenarios/level1/scene.glb", "glb");
}

TEST(ModPackQvmod, PacksAFolderWithGeneratedSidecarsAndACommentMirror)
{
	ModFolder f;
	writeGoodMod(f);
	LogMark mark;
	ASSERT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), 0) << modpackQvmodLastError();
	EXPECT_STREQ(modpackQvmodLastError(), "");
	for (const char *s : k_Sidecars) {
		// The templates are written into the source folder itself, not just into the archive.
		EXPECT_TRUE(f.exists(std::string("scenarios/level1/") + s)) << s;
	}
	EXPECT_EQ(mark.count("MODPACK.QVMOD: generated 14 missing INI template(s) before packing"), 1u);

	std::string out;
	ASSERT_EQ(zipfix::shell("python3 -m zipfile -t '" + f.out() + "'", &out), 0) << out;
	ASSERT_EQ(zipfix::shell("unzip -Z1 '" + f.out() + "' | sort", &out), 0);
	// The newline in the searched text pins the end of the name, as unzip -Z1 prints one name per
	// line.
	EXPECT_NE(out.find("mod.json\n"), std::string::npos);
	EXPECT_NE(out.find("weapons/rifle/model.gltf\n"), std::string::npos);
	EXPECT_NE(out.find("scenarios/level1/navigation/paths.json\n"), std::string::npos);
	// unzip -z prints the archive name before the comment, so tail keeps the last line, which is
	// the JSON. Printing sorted(d) shows the exact key set: author has become creator and id is
	// gone.
	ASSERT_EQ(zipfix::shell("unzip -z '" + f.out() + "' | tail -n 1 | python3 -c "
		"'import json,sys; d=json.load(sys.stdin); print(d[\"name\"], d[\"creator\"], d[\"version\"], sorted(d))'", &out), 0)
		<< out;
	// The backslashes survive decoding because the mirror escapes the raw manifest text once more:
	// \"Q\" in mod.json is stored as \\\"Q\\\" and decodes back to \"Q\".
	EXPECT_EQ(out, "Big \\\"Q\\\" Mod Ann 1.0 ['creator', 'name', 'version']\n");

	// Every generated JSON sidecar is valid JSON and every INI sidecar parses.
	for (const char *s : k_Sidecars) {
		std::string p = f.mod() + "/scenarios/level1/" + s;
		// navigation.ini is the one sidecar that takes the INI branch.
		if (strstr(s, ".json")) {
			EXPECT_EQ(zipfix::shell("python3 -m json.tool '" + p + "' > /dev/null"), 0) << s;
		} else {
			ini_section ini;
			EXPECT_EQ(iniParse(p.c_str(), &ini), 1) << s;
		}
	}
	// A second pack leaves the generated files as they are: nothing is missing any more.
	LogMark again;
	ASSERT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), 0);
	EXPECT_EQ(again.count("generated"), 0u);
}

TEST(ModPackQvmod, RefusesContentWithItsCodeAndMessage)
{
	// The cases also fix the order of checks. sub/t.tsv is not on disk, yet the message is about
	// the forbidden type, so that check comes before the one for a missing file. gone.gltf is
	// looked up beside its descriptor and is reported as weapons/bad/gone.gltf. The .QVWPN case
	// shows that extensions match in either letter case.
	struct Case {
		const char *rel;
		const char *data;
		// -6 is refused content. -7 is a component folder that lacks its descriptor and has no
		// template to generate it from: characters/hero holds just a readme, so character.ini is
		// what the packer misses.
		s32 code;
		const char *message; // "%R" stands for the mod folder
	} cases[] = {
		{ "data/x.bin", "b", -6, "Authored .bin files are not allowed in mod content or .qvmod transport archives: data/x.bin" },
		{ "a.tsv", "t", -6, "Public .tsv files are not allowed in mod content or .qvmod transport archives: a.tsv" },
		{ "old.QVWPN", "w", -6,
			"Deprecated .qvwpn files are not allowed in typed asset archives or .qvmod transport archives: old.QVWPN" },
		{ "weapons/bad/weapon.ini", "[weapon]\nmodel_file = ../x.gltf\n", -6,
			"weapons/bad/weapon.ini uses unsafe source path for model_file: ../x.gltf" },
		{ "weapons/bad/weapon.ini", "[weapon]\nmodel_file = C:x.gltf\n", -6,
			"weapons/bad/weapon.ini uses unsafe source path for model_file: C:x.gltf" },
		{ "weapons/bad/weapon.ini", "[weapon]\nmodel = gone.gltf\n", -6,
			"weapons/bad/weapon.ini references missing source file for model: weapons/bad/gone.gltf" },
		{ "weapons/bad/weapon.ini", "[weapon]\nname = x\n", -6,
			"weapons/bad/weapon.ini is missing required source setting model_file" },
		{ "weapons/bad/weapon.ini", "no section\n", -6, "Malformed INI descriptor: weapons/bad/weapon.ini" },
		{ "weapons/bad/weapon.ini", "[weapon]\nmodel_file = sub/t.tsv\n", -6,
			"weapons/bad/weapon.ini points at forbidden public .tsv payload for model_file: sub/t.tsv" },
		{ "characters/hero/readme.txt", "x", -7, "No INI template is registered for characters/hero/character.ini" },
	};
	for (const Case &c : cases) {
		// A new folder for each case, since a bad file left from the previous one could be
		// reported first.
		ModFolder f;
		writeGoodMod(f);
		f.write(c.rel, c.data);
		EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), c.code) << c.rel;
		EXPECT_STREQ(modpackQvmodLastError(), c.message) << c.rel;
		// A refused pack leaves neither the archive nor the .tmp file next to it.
		EXPECT_NE(access(f.out().c_str(), F_OK), 0) << c.rel;
		EXPECT_NE(access((f.out() + ".tmp").c_str(), F_OK), 0) << c.rel;
	}
}

TEST(ModPackQvmod, TypedArchivesAreCheckedAgainstTheirDescriptor)
{
	struct Case {
		std::vector<typedfix::Member> members;
		s32 code;
		// A leading slash marks text that follows the temp root, an empty string is compared as it
		// is, and nullptr means that the code alone is checked.
		const char *message;
	} cases[] = {
		{ { { "hud.ini", "[hud]\ntexture_file = t.png\n" }, { "t.png", "png" } }, 0, "" },
		// The release validation of the archive policy runs first and names the problem.
		{ { { "hud.ini", "[hud]\ntexture_file = gone.png\n" } }, -6,
			"/mod/extras/x.qvhud references missing internal file in hud.ini: gone.png" },
		{ { { "hud.ini", "[hud]\ntexture_file = a::b.png\n" } }, -6,
			"/mod/extras/x.qvhud has unsafe internal reference texture_file in hud.ini: a::b.png" },
		{ { { "hud.ini", "[hud]\nrules_file = data.tsv\n" }, { "data.tsv", "t" } }, -6, nullptr },
	};
	for (const Case &c : cases) {
		ModFolder f;
		f.write("mod.json", "{}");
		// python's zipfile does not create parent directories, so the folder has to exist first.
		f.mkdir("mod/extras");
		ASSERT_TRUE(typedfix::pythonZip(f.mod() + "/extras/x.qvhud", c.members));
		LogMark mark;
		EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), c.code) << c.members[0].data;
		if (c.message) {
			std::string err = modpackQvmodLastError();
			// Messages about the inside of a typed archive carry its full disk path, so f.root is
			// put in front of "/mod/extras/x.qvhud ...".
			EXPECT_EQ(err, c.message[0] == '/' ? f.root + c.message : std::string(c.message));
		}
		if (c.code == 0) {
			EXPECT_EQ(mark.count("MODPACK.QVMOD: validated 1 typed .qv* content descriptor(s) before packing"), 1u);
		}
	}
	ModFolder f;
	f.write("mod.json", "{}");
	f.write("extras/broken.qvhud", "not a zip");
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), -6);
	EXPECT_NE(std::string(modpackQvmodLastError()).find("extras/broken.qvhud"), std::string::npos) << modpackQvmodLastError();
}

TEST(ModPackQvmod, ManifestAndArgumentFailures)
{
	// The steps share one folder and build on each other: no mod.json, then an empty one, one too
	// large, and one of the largest accepted size, which stays in place for the last call.
	ModFolder f;
	EXPECT_EQ(modpackQvmodFromFolder("", f.out().c_str()), -1);
	EXPECT_STREQ(modpackQvmodLastError(), "Missing source folder or output path");
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), -2);
	EXPECT_EQ(std::string(modpackQvmodLastError()), "mod.json not found in folder root: " + f.mod());
	f.write("mod.json", "");
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), -3);
	// The limit is 8 MiB: 8 * 1024 * 1024 = 8388608 bytes are accepted and one more is refused.
	f.write("mod.json", std::string(8388609, ' '));
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), -3);
	EXPECT_EQ(std::string(modpackQvmodLastError()), "mod.json is empty or too large: " + f.mod() + "/mod.json");
	f.write("mod.json", std::string(8388608, ' '));
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), 0) << modpackQvmodLastError();
	// The packer does not create the output's directory; this failure shares code -1 with a
	// missing argument.
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), (f.root + "/no/dir/x.qvmod").c_str()), -1);
}

TEST(ModPackQvmod, MissingWeaponDescriptorGetsItsTemplateAndNamesItsSource)
{
	ModFolder f;
	f.write("mod.json", k_Manifest);
	f.mkdir("mod/weapons/rifle");
	// The empty rifle folder gets a generated weapon.ini that names model.gltf, and validation
	// then fails because that file does not exist.
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), -6);
	EXPECT_STREQ(modpackQvmodLastError(),
		"weapons/rifle/weapon.ini references missing source file for model_file: weapons/rifle/model.gltf");
	// The template stays after the failed pack, so adding the model is enough for the next one to
	// succeed.
	EXPECT_TRUE(f.exists("weapons/rifle/weapon.ini"));
	f.write("weapons/rifle/model.gltf", "{}");
	EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), 0) << modpackQvmodLastError();
}

TEST(ModPackQvmod, SourcePathsResolveFromTheDescriptorOrTheRoot)
{
	// A bare name is found beside the descriptor, while a value with a folder in it starts at the
	// mod root: sub/x.wav fails when the file is only under audio/sfx/boom/sub. A backslash counts
	// as a slash, and ../ is refused even though the file exists.
	struct { const char *value; const char *file; s32 code; } cases[] = {
		{ "x.wav", "audio/sfx/boom/x.wav", 0 },
		{ "sub/x.wav", "sub/x.wav", 0 },
		{ "sub\\x.wav", "sub/x.wav", 0 },
		{ "sub/x.wav", "audio/sfx/boom/sub/x.wav", -6 },
		{ "../x.wav", "audio/sfx/x.wav", -6 },
	};
	for (auto &c : cases) {
		ModFolder f;
		f.write("mod.json", "{}");
		f.write("audio/sfx/boom/sound.ini", std::string("[audio]\nfile_path = ") + c.value + "\n");
		f.write(c.file, "RIFF");
		EXPECT_EQ(modpackQvmodFromFolder(f.mod().c_str(), f.out().c_str()), c.code) << c.value << " " << c.file;
	}
}

TEST(ModPackQvmod, SkipsItsOwnOutputLinksAndHiddenFiles)
{
	ModFolder f;
	f.write("mod.json", "{}");
	f.write("keep.txt", "k");
	f.write(".hidden", "h");
	f.write("Thumbs.db", "t");
	ASSERT_EQ(symlink("/etc/passwd", (f.mod() + "/link.txt").c_str()), 0);
	ASSERT_EQ(symlink("/etc", (f.mod() + "/linkdir").c_str()), 0);
	std::string inside = f.mod() + "/self.qvmod";
	ASSERT_EQ(modpackQvmodFromFolder(f.mod().c_str(), inside.c_str()), 0) << modpackQvmodLastError();
	// Packed again through another spelling of the same path: still not packed into itself.
	ASSERT_EQ(modpackQvmodFromFolder(f.mod().c_str(), (f.root + "/mod/../mod/self.qvmod").c_str()), 0);
	std::string out;
	ASSERT_EQ(zipfix::shell("unzip -Z1 '" + inside + "' | sort | tr '\\n' ' '", &out), 0);
	// The exact list shows that neither link added an entry, not even for files below the linked
	// directory. tr turns each newline into a space, hence the one at the end.
	EXPECT_EQ(out, "keep.txt mod.json ");
}

TEST(ModPackQvmod, WritesOneArchiveFromMemory)
{
	ModFolder f;
	// The entry with an empty name is skipped without an error, so the count of 3 below is two
	// named entries plus the manifest.
	modpack_entry_t entries[] = { { "a/b.txt", "hello", 5 }, { "", "skipped", 7 }, { "c.json", "{}", 2 } };
	const char *manifest = "{\"name\":\"Mem\",\"creator\":\"C\",\"author\":\"A\"}";
	ASSERT_EQ(modpackQvmodWriteSingle(f.out().c_str(), manifest, (u32)strlen(manifest), entries, 3), 0);
	mod_archive_t *arc = modArchiveOpen(f.out().c_str());
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(modArchiveGetEntryCount(arc), 3);
	// When the manifest has both keys, creator wins over author.
	EXPECT_STREQ(modArchiveGetComment(arc), "{\"name\":\"Mem\",\"creator\":\"C\"}");
	modArchiveClose(arc);

	modpack_entry_t bad[] = { { "level.bin", "x", 1 } };
	EXPECT_EQ(modpackQvmodWriteSingle(f.out().c_str(), manifest, (u32)strlen(manifest), bad, 1), -6);
	EXPECT_STREQ(modpackQvmodLastError(),
		"Authored .bin files are not allowed in mod content or .qvmod transport archives: level.bin");
	EXPECT_EQ(modpackQvmodWriteSingle(f.out().c_str(), nullptr, 0, nullptr, 0), -1);
	// The error names the entry list, so a null list is refused when the count is above zero.
	EXPECT_EQ(modpackQvmodWriteSingle(f.out().c_str(), manifest, 1, nullptr, 2), -1);
	EXPECT_STREQ(modpackQvmodLastError(), "Entry list is missing");
}

TEST(ModPackQvmod, CommentMirrorCases)
{
	// Spaces around the colon are accepted and not copied. A name that is not a string is left
	// out, and "name" as the value of title is not taken for the key. The two backslashes in the
	// raw author text become four.
	struct { const char *manifest; const char *want; } cases[] = {
		{ "{}", "{}" },
		{ "{\"name\" : \"N\", \"version\":\"2\"}", "{\"name\":\"N\",\"version\":\"2\"}" },
		{ "{\"name\": 5, \"author\": \"A\\\\B\"}", "{\"creator\":\"A\\\\\\\\B\"}" },
		{ "{\"title\":\"name\",\"name\":\"Real\"}", "{\"name\":\"Real\"}" },
	};
	for (auto &c : cases) {
		char out[1024];
		modpackQvmodCommentMirror(c.manifest, out, sizeof(out));
		EXPECT_STREQ(out, c.want) << c.manifest;
	}
	char out[1024];
	std::string longName = "{\"name\":\"" + std::string(300, 'n') + "\"}";
	modpackQvmodCommentMirror(longName.c_str(), out, sizeof(out));
	// The name is cut to 200 characters, giving 200 + 11 = 211 in all. The buffer holds 1024, so
	// the limit is on the value and not on the output size.
	EXPECT_EQ(strlen(out), 200u + strlen("{\"name\":\"\"}"));
}

} // namespace
