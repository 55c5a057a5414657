// The mod manager: discovery, the selection, apply, path lookup, the merged tables,
// archive validation and installation, the component state.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "config.h"
#include "fs.h"
#include "log_fixture.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "modvfs.h"
#include "program_run.h"
#include "system.h"
#include "zip_fixture.h"

namespace {

// Resolves links and "." parts so that two spellings of one folder compare equal. A path that
// cannot be resolved comes back unchanged.
std::string canonical(const std::string &p)
{
	char buf[PATH_MAX];
	return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

/* A mods tree in a fresh folder that is also the current directory, so "./mods" is its mods folder. */
struct ModTree {
	// oldCwd is kept because the tree becomes the current directory; the destructor has to return
	// there before it deletes root.
	std::string root, oldCwd;
	// argv points into the strings held by args, so args must not grow or change once the pointers
	// have been taken.
	std::vector<std::string> args;
	std::vector<char *> argv;

	// The manager, the settings, the catalog and the current directory belong to the process, not
	// to this object. So the constructor also resets what an earlier test may have left: it shuts
	// the manager down, empties the saved setting, puts the threshold at 50 and initialises the
	// catalog. Two trees must not be alive at once.
	ModTree()
	{
		char t[] = "/tmp/qv_modmgr_XXXXXX";
		root = mkdtemp(t);
		char cwd[PATH_MAX];
		oldCwd = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
		EXPECT_EQ(0, chdir(root.c_str()));
		zipfix::shell("mkdir -p '" + mods() + "' '" + root + "/save'");
		// The one-shot migration has run for this folder: folder mods stay folders.
		write(modMigrateSentinelName(), "done\n");
		args = { "qv_mods_test", "--savedir", root + "/save", "--basedir", root };
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		// The closing null pointer follows the C convention for argv and is not part of the count,
		// which comes from args.
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		modmgrSetSizeThresholdMB(50);
		assetCatalogInit();
	}
	~ModTree()
	{
		// The order matters: the manager shuts down while its files still exist, then the process
		// leaves the folder, and only then is the folder removed.
		modmgrShutdown();
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		zipfix::shell("rm -rf '" + root + "'");
	}
	std::string mods() const { return root + "/mods"; }
	/* The mods folder as the manager names it (the current directory's "./mods"). */
	static std::string chosen() { return modmgrGetModsDir() ? modmgrGetModsDir() : "(none)"; }
	std::string save() const { return root + "/save"; }
	// rel starts at the mods folder but may climb out of it: the load tests write the saved
	// selection with "../save/mods-enabled.json".
	void write(const std::string &rel, const std::string &bytes) const
	{
		std::string full = mods() + "/" + rel;
		zipfix::shell("mkdir -p \"$(dirname '" + full + "')\"");
		std::ofstream(full, std::ios::binary) << bytes;
	}
	/* A folder mod: mod.json with the id and name, plus files. */
	void folderMod(const std::string &rel, const std::string &json, const std::map<std::string, std::string> &files = {}) const
	{
		write(rel + "/mod.json", json);
		for (const auto &f : files) {
			write(rel + "/" + f.first, f.second);
		}
	}
	/* A ZIP archive written by python3 zipfile; entries in the given order. */
	void zip(const std::string &rel, const std::vector<std::pair<std::string, std::string>> &entries,
		const std::string &dir = "") const
	{
		// Without dir the archive lands in the mods folder and takes part in the next scan. Naming
		// another folder keeps it out of discovery, as the validation and install tests need.
		std::string full = (dir.empty() ? mods() : dir) + "/" + rel;
		zipfix::shell("mkdir -p \"$(dirname '" + full + "')\"");
		std::string py = "import zipfile\nz = zipfile.ZipFile(r'''" + full + "''', 'w')\n";
		// The contents travel as hex digits, so quotes, line breaks, zero bytes and whole nested
		// archives pass through the Python source unchanged. Entry names are pasted as they are
		// and must not contain three single quotes in a row.
		for (const auto &e : entries) {
			py += "z.writestr(r'''" + e.first + "''', bytes.fromhex('" + hex(e.second) + "'))\n";
		}
		py += "z.close()\n";
		EXPECT_EQ(0, zipfix::python(py));
	}
	static std::string hex(const std::string &s)
	{
		static const char k[] = "0123456789abcdef";
		std::string out;
		// The byte has to be unsigned: a value above 0x7f in a signed char would shift to a
		// negative index. For example 0x4b gives k[4] and k[11], which is "4b".
		for (unsigned char c : s) {
			out += k[c >> 4];
			out += k[c & 15];
		}
		return out;
	}
	// Shutting down first makes each call act like a new launch on the same tree, so a test can
	// change files and start again. The ASSERT lines end only this method; the calling test
	// carries on after a failure here.
	void start() const
	{
		modmgrShutdown();
		modmgrInit();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		// The manager names its folder relative to the current directory while mods() is absolute,
		// so both are resolved before comparing. The check stops a run that picked up some other
		// mods folder.
		ASSERT_EQ(canonical(modmgrGetModsDir()), canonical(mods()))
			<< "another mods folder is in the way (the program's ../mods or mods)";
	}
	// The ids keep the manager's own order, so comparing this list also checks the sorting.
	std::vector<std::string> ids() const
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < modmgrGetCount(); i++) {
			out.push_back(modmgrGetModId(i));
		}
		return out;
	}
	// Built from the enabled flags only: a mod can be listed here and not be loaded, as one
	// waiting for a restart is.
	std::vector<std::string> enabledIds() const
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < modmgrGetCount(); i++) {
			if (modmgrGetModEnabled(i)) {
				out.push_back(modmgrGetModId(i));
			}
		}
		return out;
	}
	// Gives -1 for an id that is not listed. An index holds only until the next start, rescan or
	// swap, so look it up again after those.
	s32 indexOf(const char *id) const
	{
		for (s32 i = 0; i < modmgrGetCount(); i++) {
			if (!strcmp(modmgrGetModId(i), id)) {
				return i;
			}
		}
		return -1;
	}
};

// extra is pasted in front of the closing brace and must therefore begin with a comma. Nothing is
// escaped, so id and name must be plain text.
std::string json(const std::string &id, const std::string &name, const std::string &extra = "")
{
	return "{\"id\":\"" + id + "\",\"name\":\"" + name + "\"" + extra + "}";
}

TEST(ModMgrDiscovery, RegistersFoldersCategoriesAndArchivesButNothingReservedOrBackedUp)
{
	ModTree t;
	t.folderMod("Beta", json("beta", "Beta"));
	t.folderMod("Alpha", json("alpha", "Alpha"), { { "data/x.txt", "alpha" } });
	// A folder whose mod.json cannot be read is still listed, under its folder name and marked
	// invalid, so that the user can see the reason.
	t.write("Broken/mod.json", "not json");
	t.write("Sound/audio.ini", "[audio]\nname = Boom\ncategory = sfx\nfile_path = boom.wav\n");
	t.folderMod("Cat/Inner", json("inner", "Inner"));
	// The reserved names count only directly below the mods folder. Inside a category "shared" is
	// an ordinary mod folder, while a ".legacy_backup" ending is skipped at both levels.
	t.folderMod("Cat/shared", json("catshared", "CatShared"));
	t.folderMod("Cat/Old.legacy_backup", json("oldcat", "OldCat"));
	t.folderMod("X.legacy_backup", json("oldx", "OldX"));
	t.folderMod("shared/f", json("sharedfolder", "SharedFolder"));
	t.zip("shared/f/x.qvmod", { { "mod.json", json("sharedarc", "SharedArc") } });
	t.folderMod("inbox/y", json("inboxy", "InboxY"));
	t.folderMod("untrusted/z", json("untrustedz", "UntrustedZ"));
	t.folderMod(".hidden", json("hidden", "Hidden"));
	t.zip("pack.qvmod", { { "mod.json", json("pack", "Pack") }, { "data/y.txt", "packed" } });
	t.zip("Other.ZIP", { { "mod.json", json("other", "Other") } });
	// An archive without a root mod.json is not listed at all, whereas "tracks" further down has a
	// manifest and is listed as invalid because of its contents.
	t.zip("nomanifest.qvmod", { { "readme.txt", "hi" } });
	t.write("garbage.qvmod", "this is no zip");
	t.zip("tracks.qvmod", { { "mod.json", json("tracks", "Tracks") }, { "music/tracks.tsv", "a\tb\n" } });
	// Exactly 1 MiB on disk: a stored noise entry and a comment that fills the rest.
	std::string big = t.mods() + "/big.qvmod";
	// The archive is built twice. The first pass, with an empty comment, measures the size; the
	// second fills the gap up to 1048576 bytes with comment text. The million noise bytes keep the
	// gap below the 65535 bytes a ZIP comment can hold, and the fixed seed makes both passes write
	// the same noise.
	ASSERT_EQ(0, zipfix::python("import zipfile, os, random\nr = random.Random(7)\np = r'''" + big + "'''\n"
		"def make(c):\n  z = zipfile.ZipFile(p, 'w')\n  z.writestr('mod.json', '{\"id\":\"big\",\"name\":\"Big\"}')\n"
		"  z.writestr('noise.bin2', bytes(r.getrandbits(8) for _ in range(1000000)))\n  z.comment = c\n  z.close()\n"
		"make(b'')\nmake(b'x' * (1048576 - os.path.getsize(p)))\nassert os.path.getsize(p) == 1048576\n"));

	// The mark must come before the start, since the lines counted at the end are written during
	// discovery.
	LogMark log;
	t.start();

	// Sorted by name; the category's "shared" is scanned like any folder.
	// "Sound" is named by its audio.ini ("Boom"); "Broken" by its folder.
	EXPECT_EQ(t.ids(), (std::vector<std::string>{ "alpha", "beta", "big", "Sound", "Broken", "catshared", "inner",
		"other", "pack", "tracks" }));
	// Sorting goes by display name, not by id or folder. "Sound" stands between "big" and "Broken"
	// in the list of ids because its name is "Boom".
	std::vector<std::string> names;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		names.push_back(modmgrGetModName(i));
	}
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << ::testing::PrintToString(names);
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo *m = modmgrGetMod(i);
		std::string where = std::string(m->dirpath) + m->archive_path;
		EXPECT_EQ(where.find("legacy_backup"), std::string::npos) << where;
		EXPECT_EQ(where.find(t.mods() + "/shared"), std::string::npos) << where;
		EXPECT_EQ(where.find("/inbox"), std::string::npos) << where;
		EXPECT_EQ(m->enabled, 0);
	}
	const modinfo *broken = modmgrFindMod("Broken");
	ASSERT_NE(broken, nullptr);
	EXPECT_EQ(broken->valid, 0);
	EXPECT_STREQ(broken->validation_error, "Malformed mod.json \xE2\x80\x94 failed to parse");
	const modinfo *tracks = modmgrFindMod("tracks");
	ASSERT_NE(tracks, nullptr);
	EXPECT_EQ(tracks->valid, 0);
	EXPECT_STREQ(tracks->validation_error, "External-format archives cannot contain public .tsv payloads: music/tracks.tsv");
	const modinfo *sound = modmgrFindMod("Sound");
	ASSERT_NE(sound, nullptr);
	EXPECT_EQ(sound->has_audioini, 1);
	EXPECT_EQ(modmgrFindMod("big")->size_bytes, 1048576u);
	// A folder's size is the sum of its files: 5 bytes for the text "alpha" plus the manifest. An
	// archive counts as its size on disk, as "big" shows.
	EXPECT_EQ(modmgrFindMod("alpha")->size_bytes, 5u + (u32)json("alpha", "Alpha").size());
	EXPECT_EQ(modmgrFindMod("inner")->is_archive, 0);

	EXPECT_EQ(log.count("modmgr: skipping reserved top-level 'shared' (read-only inbox)"), 1u);
	EXPECT_EQ(log.count("modmgr: skipping reserved top-level 'inbox' (read-only inbox)"), 1u);
	EXPECT_EQ(log.count("modmgr: entering category folder 'Cat'"), 1u);
	// One line for each of the ten listed mods. The invalid ones are included; the reserved,
	// hidden and backed-up folders are not.
	EXPECT_EQ(log.count("modmgr: discovered mod ["), 10u);
	EXPECT_EQ(log.count("' (CatShared) [mod.json] from 'Cat'"), 1u);
	EXPECT_EQ(log.count("has no root mod.json -- not a mod"), 1u);
	EXPECT_EQ(log.count("garbage.qvmod' could not be opened (err="), 1u);
	EXPECT_EQ(log.count("modmgr: shared inbox present -- 1 friend folder(s), 1 archive(s) (browse-only, never auto-mounted)"), 1u);
	EXPECT_EQ(log.count("modmgr: initialized \xE2\x80\x94 10 mods, 0 enabled"), 1u);
	EXPECT_EQ(log.count("[.qvmod] file="), 4u);
}

TEST(ModMgrDiscovery, KeepsTheFirst32ByNameWhateverTheDirectoryOrder)
{
	ModTree t;
	// The folders are created from m40 down to m01, so the order of creation is the reverse of the
	// order by name. Ending up with m01 to m32 shows that the limit of 32 is applied after sorting
	// and not while reading the directory.
	for (int i = 40; i > 0; i--) {
		char n[16];
		snprintf(n, sizeof(n), "m%02d", i);
		t.folderMod(n, json(n, n));
	}
	t.start();
	ASSERT_EQ(modmgrGetCount(), 32);
	EXPECT_STREQ(modmgrGetModId(0), "m01");
	EXPECT_STREQ(modmgrGetModId(31), "m32");
	// Out-of-range getters give their empty values.
	EXPECT_STREQ(modmgrGetModId(32), "");
	EXPECT_STREQ(modmgrGetModId(-1), "");
	EXPECT_EQ(modmgrGetMod(32), nullptr);
	EXPECT_EQ(modmgrGetModTag(0, 0), nullptr);
	EXPECT_STREQ(modmgrGetModDep(0, 0), "");
}

TEST(ModMgrSelection, SavedFileThenTheSettingDecideWhatIsEnabled)
{
	// The saved file decides whenever it holds a list, even an empty one: "[]" enables nothing
	// although the setting names alpha. An object, an empty file or no file at all leaves the
	// choice to the setting. Entries that are not strings are passed over, and an unknown id is
	// reported without stopping the rest. The setting is split at commas, its blanks are trimmed
	// and empty pieces are skipped.
	struct Case {
		const char *file;    // null: no file
		const char *setting; // Mods.EnabledMods
		std::vector<std::string> enabled;
		const char *warning; // expected warning text, or null
	} cases[] = {
		{ "[\"beta\", \"ghost\", 5, {\"a\":[1]}, \"Inv\"]", "", { "beta", "Inv" },
			"modmgr: mods-enabled.json references unknown mod 'ghost'" },
		{ "{}", "alpha", { "alpha" }, nullptr },
		{ "{}", "", {}, nullptr },
		{ nullptr, " alpha , ,beta ,, nobody", { "alpha", "beta" }, "modmgr: config references unknown mod 'nobody'" },
		{ "[]", "alpha", {}, nullptr },
		{ "", "beta", { "beta" }, nullptr },
		{ "[} \"beta\"", "alpha", { "beta" }, nullptr }, // a stray brace and no end: read what is there
	};
	ModTree t;
	t.folderMod("A", json("alpha", "A"));
	t.folderMod("B", json("beta", "B"));
	t.write("C/mod.json", json("gamma", "C"));
	t.write("Inv/mod.json", "[]"); // invalid, yet the saved file enables it (loading skips it)
	for (const Case &c : cases) {
		std::string path = t.save() + "/mods-enabled.json";
		// All rows share one tree, so the file of the row before has to go first or the rows
		// without a file would read it.
		unlink(path.c_str());
		if (c.file) {
			std::ofstream(path) << c.file;
		}
		configSetFromString("Mods.EnabledMods", c.setting);
		// A new mark for each row, so a warning from an earlier start is not counted again.
		LogMark log;
		t.start();
		EXPECT_EQ(t.enabledIds(), c.enabled) << (c.file ? c.file : "(no file)") << " / " << c.setting;
		if (c.warning) {
			EXPECT_EQ(log.count(c.warning), 1u) << c.warning;
		}
	}
}

TEST(ModMgrSelection, SetEnabledRefusesInvalidModsAndDependenciesAreListed)
{
	ModTree t;
	t.folderMod("A", json("alpha", "A"));
	// The empty third dependency is neither counted nor listed, so two are missing at first.
	t.folderMod("B", json("beta", "B", ",\"dependencies\":[\"alpha\",\"zeta\",\"\"]"));
	t.write("C/mod.json", "[]");
	t.start();
	s32 a = t.indexOf("alpha"), b = t.indexOf("beta"), c = t.indexOf("C");
	ASSERT_GE(c, 0);
	modmgrSetEnabled(c, 1);
	EXPECT_EQ(modmgrGetModEnabled(c), 0);
	// A refused change leaves the dirty flag clear as well, so there is nothing to apply.
	EXPECT_EQ(modmgrIsDirty(), 0);

	char missing[64] = "untouched";
	EXPECT_EQ(modmgrCheckDependencies(b, missing, sizeof(missing)), 2);
	EXPECT_STREQ(missing, "alpha, zeta");
	modmgrSetEnabled(a, 1);
	EXPECT_EQ(modmgrIsDirty(), 1);
	// A dependency counts as met only while it is enabled. Being installed is not enough, which is
	// why alpha was missing before the line above.
	EXPECT_EQ(modmgrCheckDependencies(b, missing, sizeof(missing)), 1);
	EXPECT_STREQ(missing, "zeta");
	char small[5] = "x";
	modmgrSetEnabled(a, 0);
	// "alpha" needs six bytes with its NUL and the buffer has five. The list stops there, and the
	// shorter "zeta" is not put in its place. The return value is still 2.
	EXPECT_EQ(modmgrCheckDependencies(b, small, sizeof(small)), 2); // counted, not listed
	EXPECT_STREQ(small, "");
	strcpy(missing, "kept");
	EXPECT_EQ(modmgrCheckDependencies(a, missing, sizeof(missing)), 0);
	// With nothing missing the buffer is not written, so a caller must go by the count and not by
	// the text. An index out of range answers 0 in the same way.
	EXPECT_STREQ(missing, "kept");
	EXPECT_EQ(modmgrCheckDependencies(99, missing, sizeof(missing)), 0);
}

TEST(ModMgrPaths, EarlierFolderModWinsUntilSwappedAndArchivesAreServedByTheirMount)
{
	ModTree t;
	// The names Aaa, Bbb, Ccc and Ddd fix the sorted order, and with it which folder is searched
	// first. Both One and Two hold data/x.txt, so the path returned tells which of them won.
	t.folderMod("One", json("one", "Aaa"), { { "data/x.txt", "one" } });
	t.folderMod("Two", json("two", "Bbb"), { { "data/x.txt", "two" }, { "data/only2.txt", "2" } });
	t.folderMod("Off", json("off", "Ccc"), { { "data/off.txt", "off" } });
	t.zip("arc.qvmod", { { "mod.json", json("arc", "Ddd") }, { "data/y.txt", "from archive" } });
	// A folder link inside a mod never leads the lookup out of the mod's folder.
	zipfix::shell("mkdir -p '" + t.root + "/outside' && echo secret > '" + t.root + "/outside/s.txt' && ln -s '" + t.root +
		"/outside' '" + t.mods() + "/One/linked'");
	std::ofstream(t.save() + "/mods-enabled.json") << "[\"one\",\"two\",\"arc\"]";
	t.start();
	EXPECT_EQ(t.enabledIds(), (std::vector<std::string>{ "one", "two", "arc" }));
	const char *p = modmgrResolvePath("data/x.txt");
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(std::string(p), t.chosen() + "/One/data/x.txt");
	EXPECT_EQ(std::string(modmgrResolvePath("data/only2.txt")), t.chosen() + "/Two/data/only2.txt");
	// These paths must not resolve: a file of a disabled mod, a file that exists only in an
	// archive, paths that climb or start at the root, a path through the folder link, a directory
	// and the empty path.
	for (const char *bad : { "data/off.txt", "data/y.txt", "a/../../x", "/etc/passwd", "../mods/One/data/x.txt", "linked/s.txt",
			"data", "" }) {
		EXPECT_EQ(modmgrResolvePath(bad), nullptr) << bad;
	}
	// An archive has no path on disk for its members, so modmgrResolvePath does not find
	// data/y.txt. Its contents are reached through the mount, which fsFileLoad also consults.
	EXPECT_TRUE(modmgrFindMod("arc")->loaded);
	EXPECT_TRUE(modVfsCanResolve("data/y.txt"));
	u32 size = 0;
	char *bytes = (char *)fsFileLoad("data/y.txt", &size);
	ASSERT_NE(bytes, nullptr);
	EXPECT_EQ(std::string(bytes, size), "from archive");
	free(bytes);

	modmgrSwapOrder(t.indexOf("one"), t.indexOf("two"));
	EXPECT_EQ(modmgrIsDirty(), 1);
	// The swap changes the lookup at once, before any apply, because the search follows the order
	// of the list.
	EXPECT_EQ(std::string(modmgrResolvePath("data/x.txt")), t.chosen() + "/Two/data/x.txt");
	modmgrRescanDirectory(); // sorted by name again; flags kept
	EXPECT_EQ(std::string(modmgrResolvePath("data/x.txt")), t.chosen() + "/One/data/x.txt");
	EXPECT_EQ(t.enabledIds(), (std::vector<std::string>{ "one", "two", "arc" }));
	// A rescan makes new records and keeps only the choice. The archive is still enabled but is
	// not loaded again by the rescan itself.
	EXPECT_EQ(modmgrFindMod("arc")->loaded, 0);
}

TEST(ModMgrApply, WritesTheSelectionAndDefersRestartMods)
{
	ModTree t;
	t.folderMod("A", json("alpha", "A"), { { "data/a.txt", "a" } });
	t.folderMod("B", json("beta", "B", ",\"requires_restart\":true"), { { "data/b.txt", "b" } });
	t.folderMod("C", json("gamma", "C"));
	t.folderMod("D", json("delta", "D", ",\"requires_restart\":true"));
	// No selection file exists yet, so the setting makes beta the one mod that is loaded at the
	// start. That gives a restart mod to turn off, while delta is one to turn on.
	configSetFromString("Mods.EnabledMods", "beta");
	t.start();
	s32 a = t.indexOf("alpha"), b = t.indexOf("beta"), c = t.indexOf("gamma"), d = t.indexOf("delta");
	ASSERT_EQ(modmgrFindMod("beta")->loaded, 1);
	modmgrSetEnabled(b, 0);
	modmgrSetEnabled(c, 1);
	modmgrSetEnabled(a, 1);
	modmgrSetEnabled(d, 1);
	LogMark log;
	modmgrApplyChanges();
	EXPECT_EQ(modmgrIsDirty(), 0);
	// The restart mods keep their running state but show the user's choice.
	EXPECT_EQ(modmgrGetModEnabled(b), 0);
	// enabled is the user's choice and loaded is what is running. For a restart mod the two may
	// differ after an apply, and that difference is what the pending flag reports: beta is off but
	// loaded, delta is on but not loaded.
	EXPECT_EQ(modmgrFindMod("beta")->loaded, 1);
	EXPECT_EQ(modmgrGetModPendingRestart(b), 1);
	EXPECT_EQ(modmgrGetModEnabled(d), 1);
	EXPECT_EQ(modmgrFindMod("delta")->loaded, 0);
	EXPECT_EQ(modmgrGetModPendingRestart(d), 1);
	EXPECT_EQ(modmgrGetPendingRestartCount(), 2);
	EXPECT_EQ(modmgrFindMod("alpha")->loaded, 1);
	EXPECT_EQ(modmgrGetModPendingRestart(a), 0);
	EXPECT_EQ(log.count("modmgr: 'beta' requires_restart=true -- disable deferred until next launch"), 1u);
	EXPECT_EQ(log.count("modmgr: 'delta' requires_restart=true -- enable deferred until next launch"), 1u);
	EXPECT_EQ(log.count("modmgr: apply complete -- 2 mod(s) require restart to take effect"), 1u);

	std::string saved = zipfix::readFile(t.save() + "/mods-enabled.json");
	// The file stores the choices and not the running state, so delta is in it and beta is not.
	// The order is that of the list, alpha, gamma, delta, although gamma was switched on before
	// alpha.
	EXPECT_EQ(saved, "[\n  \"alpha\",\n  \"gamma\",\n  \"delta\"\n]\n");
	EXPECT_EQ(0, zipfix::shell("python3 -m json.tool '" + t.save() + "/mods-enabled.json' > /dev/null"));
	// The same choice also goes into the settings file as a comma list. That copy is what a start
	// falls back to when the JSON file holds no list.
	EXPECT_NE(zipfix::readFile(t.save() + "/qv.ini").find("alpha,gamma,delta"), std::string::npos);
	std::string state = zipfix::readFile(t.mods() + "/.modstate");
	// Searching backwards from position 0 can match only at the start of the text, so this is a
	// test for a prefix.
	EXPECT_EQ(state.rfind("# mods/.modstate -- disabled component IDs\n# Written by Mod Manager. One ID per line. # = comment.\n", 0), 0u);

	// The next launch takes the saved choice.
	t.start();
	EXPECT_EQ(t.enabledIds(), (std::vector<std::string>{ "alpha", "gamma", "delta" }));
	EXPECT_EQ(modmgrFindMod("beta")->loaded, 0);
	// Neither of these mods asks for a restart, so both are dropped at once and the log reports an
	// apply without a pending count.
	modmgrSetEnabled(t.indexOf("alpha"), 0);
	modmgrSetEnabled(t.indexOf("gamma"), 0);
	LogMark none;
	modmgrApplyChanges();
	EXPECT_EQ(zipfix::readFile(t.save() + "/mods-enabled.json"), "[\n  \"delta\"\n]\n");
	EXPECT_EQ(none.count("modmgr: apply complete -- no stage restart"), 1u);
}

// The selection file is replaced without waiting for the disk, after the
// settings were saved synced: what a crash can leave of it (the old list,
// an empty file, a block of zeros) still starts with the saved selection
// or the one before, never with a lost or mixed one.
TEST(ModMgrApply, ACrashAfterApplyStartsWithTheNewOrTheOldSelection)
{
	ModTree t;
	t.folderMod("A", json("alpha", "A"));
	t.folderMod("B", json("beta", "B"));
	t.folderMod("C", json("gamma", "C"));
	t.start();
	// The first apply produces the older list, with beta alone. The second apply shares no mod
	// with it, so a mixed result would show at once.
	modmgrSetEnabled(t.indexOf("beta"), 1);
	modmgrApplyChanges();
	const std::string before = zipfix::readFile(t.save() + "/mods-enabled.json");
	modmgrSetEnabled(t.indexOf("alpha"), 1);
	modmgrSetEnabled(t.indexOf("gamma"), 1);
	modmgrSetEnabled(t.indexOf("beta"), 0);
	modmgrApplyChanges();
	const std::vector<std::string> saved{ "alpha", "gamma" };
	// The new and the old list are both readable, so each is used as it stands. An empty file and
	// a block of zeros hold no list, and the start then takes the selection from the settings,
	// which is already the new one.
	const struct {
		const char *what;
		std::string list;
		std::vector<std::string> expected;
	} cases[] = {
		{ "new list", zipfix::readFile(t.save() + "/mods-enabled.json"), saved },
		{ "old list", before, { "beta" } },
		{ "empty file", "", saved },
		{ "zeros", std::string(64, '\0'), saved },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		zipfix::writeFile(t.save() + "/mods-enabled.json", c.list);
		// A fresh launch: the settings come from the file alone.
		configSetFromString("Mods.EnabledMods", "");
		// The setting was emptied in memory just before, so what it holds now can come only from
		// the saved file.
		ASSERT_EQ(configLoad((t.save() + "/qv.ini").c_str()), 1);
		t.start();
		EXPECT_EQ(t.enabledIds(), c.expected);
	}
}

/* Every catalog entry a mod registered: id, type, folder and category, in catalog order. */
std::vector<std::string> modEntries()
{
	std::vector<std::string> out;
	for (s32 type = 1; type < ASSET_TYPE_COUNT; type++) {
		// The callback is a plain function pointer, so the lambda may capture nothing. The vector
		// reaches it through the user pointer instead.
		assetCatalogIterateByType((asset_type_e)type, [](const asset_entry *e, void *user) {
			// Bundled entries belong to the base game and are left out, which keeps the list to
			// what the mods added.
			if (!e->bundled) {
				((std::vector<std::string> *)user)->push_back(std::string(e->id) + " type=" + std::to_string(e->type) +
					" dir=" + e->dirpath + " cat=" + e->category);
			}
		}, &out);
	}
	return out;
}

/* The lines loading writes: the loads, their content, component scans and mounts. */
std::vector<std::string> loadLines(const LogMark &mark)
{
	std::vector<std::string> out;
	// Lines keep their log order, so comparing two results also compares the order of loading.
	// Most patterns must stand at the start of a line; "content registered" is searched anywhere
	// because the mod's id comes before it.
	for (const std::string &l : mark.lines()) {
		if (l.rfind("modmgr: loading mod", 0) == 0 || l.find("content registered") != std::string::npos ||
			l.rfind("assetcatalog_scanner: folder", 0) == 0 || l.rfind("assetcatalog_scanner: archive", 0) == 0 ||
			l.rfind("ASSETCATALOG.SCANNER", 0) == 0 || l.rfind("modvfs: mounted", 0) == 0 ||
			l.rfind("modmgr: audio.ini", 0) == 0) {
			out.push_back(l);
		}
	}
	return out;
}

/* A mod archive whose manifest lists one head, with one data file. */
std::vector<std::pair<std::string, std::string>> headArchive(const std::string &head, const std::string &data)
{
	// The id stays "beta" whatever the arguments, so replacing the archive changes the contents of
	// one mod and does not add a second. The head id shows which manifest was read and data shows
	// which bytes are mounted.
	return { { "mod.json", json("beta", "Beta", ",\"content\":{\"heads\":[{\"id\":\"" + head + "\",\"headnum\":2}]}") },
		{ "data/x.txt", data } };
}

// Start-up loads each mod from what the scan has just read of it (the folder's
// listings, the manifest, the open archive): the catalog and the load's lines
// come out as a reload, which reads everything afresh, makes them.
TEST(ModMgrLoad, StartUpRegistersWhatAFreshReadRegisters)
{
	// The tree mixes the sources a start can draw on: bodies and arenas listed in a manifest,
	// descriptors in folders, packed components, an archive mod and a folder with only an
	// audio.ini.
	ModTree t;
	t.folderMod("Alpha", json("alpha", "Alpha", ",\"content\":{\"bodies\":[{\"id\":\"b1\",\"bodynum\":3}],"
		"\"arenas\":[{\"id\":\"yard\",\"stagenum\":40}]}"), {
		{ "weapons/laser/weapon.ini", "[weapon]\ncatalog_id = mod:laser\nname = Laser\n" },
		{ "characters/heads/h/head.ini", "[head]\ncatalog_id = mod:head\n" },
		{ "textures/t.png", "png" }, { "props/crate/readme.txt", "the crate's own folder" } });
	t.zip("Alpha/props/crate.qvprop", { { "prop.ini", "[prop]\ncatalog_id = mod:crate\nmodel_file = m.gltf\n" } });
	// The barrel has no folder of its own name beside it, unlike the crate. That decides the
	// folder recorded below: the crate gets ./mods/Alpha/props/crate and the barrel gets the
	// parent, ./mods/Alpha/props.
	t.zip("Alpha/props/barrel.qvprop", { { "prop.ini", "[prop]\ncatalog_id = mod:barrel\n" } });
	t.zip("beta.qvmod", headArchive("h1", "one"));
	t.write("Gamma/audio.ini", "[audio]\nname = Gamma\n");
	t.write("../save/mods-enabled.json", "[\"alpha\", \"beta\"]\n");
	LogMark atStart;
	t.start();
	// Both lists are copied out before the reload, which registers the entries anew.
	const std::vector<std::string> started = modEntries(), startLines = loadLines(atStart);
	const asset_entry *crate = assetCatalogResolve("mod:crate");
	ASSERT_NE(nullptr, crate);
	EXPECT_STREQ("./mods/Alpha/props/crate", crate->dirpath);
	EXPECT_STREQ("alpha", crate->category);
	ASSERT_NE(nullptr, assetCatalogResolve("mod:barrel"));
	EXPECT_STREQ("./mods/Alpha/props", assetCatalogResolve("mod:barrel")->dirpath);
	for (const char *id : { "alpha:b1", "alpha:yard", "mod:laser", "mod:head", "beta:h1" }) {
		EXPECT_NE(nullptr, assetCatalogResolve(id)) << id;
	}
	// A second mark separates the lines of the reload from those of the start.
	LogMark atReload;
	modmgrReload();
	EXPECT_EQ(started, modEntries());
	EXPECT_EQ(startLines, loadLines(atReload));
	// The fixed count keeps the comparison above from passing with two empty lists.
	EXPECT_EQ(9u, startLines.size());
}

// Apply and reload load every mod as it is on disk now: a changed manifest, a
// new descriptor, an archive replaced or rewritten in place since the last
// load are what the next load reads, and an archive left alone keeps serving.
TEST(ModMgrLoad, ReloadsReadWhatChangedSinceTheLastLoad)
{
	// The whole sequence runs twice on a fresh tree, once through reload and once through apply,
	// as both must read the disk again.
	for (bool apply : { false, true }) {
	ModTree t;
	t.folderMod("Alpha", json("alpha", "Alpha", ",\"content\":{\"bodies\":[{\"id\":\"b1\",\"bodynum\":3}]}"));
	t.zip("beta.qvmod", headArchive("h1", "one"));
	t.write("../save/mods-enabled.json", "[\"alpha\", \"beta\"]\n");
	t.start();
	const std::string arc = t.mods() + "/beta.qvmod";
	// The steps build on each other: alpha:b22 from the second step must still be there in the
	// third, and the old ids must be gone. Keep their order when adding one.
	const struct {
		const char *what;
		std::function<void()> change;
		std::vector<const char *> present, absent;
		const char *data;
	} cases[] = {
		{ "nothing changed", [] {}, { "alpha:b1", "beta:h1" }, {}, "one" },
		{ "manifest rewritten",
			[&] { t.folderMod("Alpha", json("alpha", "Alpha", ",\"content\":{\"bodies\":[{\"id\":\"b22\",\"bodynum\":3}]}")); },
			{ "alpha:b22" }, { "alpha:b1" }, "one" },
		{ "descriptor added", [&] { t.write("Alpha/props/door/prop.ini", "[prop]\ncatalog_id = mod:door\n"); },
			{ "mod:door", "alpha:b22" }, {}, "one" },
		{ "archive replaced",
			[&] {
				// The new archive is written under an ending that is not scanned and then renamed
				// over the old one, so the path leads to a different file. The last step instead
				// writes into the existing file, which is the other way an archive can change
				// under a mount.
				t.zip("beta.new", headArchive("h22", "two"));
				ASSERT_EQ(0, rename((t.mods() + "/beta.new").c_str(), arc.c_str()));
			},
			{ "beta:h22" }, { "beta:h1" }, "two" },
		{ "archive rewritten in place", [&] { t.zip("beta.qvmod", headArchive("h333", "three!")); },
			{ "beta:h333" }, { "beta:h22" }, "three!" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.what) + (apply ? " (apply)" : " (reload)"));
		c.change();
		if (apply) {
			modmgrApplyChanges();
		} else {
			modmgrReload();
		}
		for (const char *id : c.present) {
			EXPECT_NE(nullptr, assetCatalogResolve(id)) << id;
		}
		for (const char *id : c.absent) {
			EXPECT_EQ(nullptr, assetCatalogResolve(id)) << id;
		}
		u32 size = 0;
		// The bytes are allocated for the caller and must be freed. A null result turns into
		// "(none)" for the message, and free accepts null.
		char *data = (char *)modVfsResolveAllocFromMount("beta", "data/x.txt", &size);
		EXPECT_EQ(std::string(c.data), data ? std::string(data, size) : std::string("(none)"));
		free(data);
	}
	}
}

// The model catalog reads the lists before the manager starts and before
// base registration: they are the base lists then, whatever the catalog holds.
TEST(ModMgrTables, ListsBeforeStartAreTheBaseLists)
{
	ModTree t;
	assetCatalogRegisterBody("b:early", 10, 100, 3, 0);
	// Announcing the change gives the manager every reason to rebuild its lists. Before the start
	// it must still answer with the base tables and not with the one body registered above.
	modmgrCatalogChanged();
	EXPECT_EQ(modmgrGetTotalBodies(), NUM_MPBODIES);
	EXPECT_EQ(modmgrGetTotalHeads(), NUM_MPHEADS);
	struct Row {
		s32 index, want;
	} const rows[] = { { 0, 0 }, { 5, 5 }, { NUM_MPBODIES - 1, NUM_MPBODIES - 1 }, { NUM_MPBODIES, 0 }, { -1, 0 } };
	// Indices outside the table, -1 and NUM_MPBODIES here, give row 0 and not a null pointer, so
	// callers can use the result without a check.
	for (const Row &r : rows) {
		EXPECT_EQ(modmgrGetBody(r.index), &g_MpBodies[r.want]) << r.index;
	}
	EXPECT_EQ(modmgrGetHead(NUM_MPHEADS - 1), &g_MpHeads[NUM_MPHEADS - 1]);
	EXPECT_EQ(modmgrGetHead(NUM_MPHEADS), &g_MpHeads[0]);
	// Once started, the catalog's rows.
	t.start();
	// After the start the one registered body is the whole list, and the base table is no longer
	// used.
	EXPECT_EQ(modmgrGetTotalBodies(), 1);
	EXPECT_EQ(modmgrGetBody(0)->bodynum, 10);
}

TEST(ModMgrTables, EmptyTablesReportTheBaseCountsAndBadIndicesGiveRowZero)
{
	ModTree t;
	t.start();
	modmgrCatalogChanged();
	// With no catalog rows the totals are those of the base tables, although there are no rows
	// behind them: index 5 is below 63 and still gives row 0.
	EXPECT_EQ(modmgrGetTotalBodies(), 63);
	EXPECT_EQ(modmgrGetTotalHeads(), 76);
	EXPECT_EQ(modmgrGetTotalArenas(), 75);
	EXPECT_EQ(modmgrGetBody(5), modmgrGetBody(0));
	EXPECT_EQ(modmgrGetHead(-1), modmgrGetHead(0));

	assetCatalogRegisterBody("b:one", 10, 100, 3, 0);
	assetCatalogRegisterBody("b:two", 11, 101, 4, 2);
	assetCatalogRegisterHead("h:one", 7, 0);
	asset_entry *arena = assetCatalogRegisterArena("a:one", 40, 1, 55);
	ASSERT_NE(arena, nullptr);
	// Arenas are placed by runtime_index and not in order of registration. One arena at index 4
	// therefore makes the total 5.
	arena->runtime_index = 4;
	asset_entry *far = assetCatalogRegisterArena("a:far", 41, 0, 56);
	// An index of 300 does not fit the arena table, so the entry is logged and left out while the
	// total stays 5.
	far->runtime_index = 300;
	LogMark log;
	modmgrCatalogChanged();
	EXPECT_EQ(modmgrGetTotalBodies(), 2);
	EXPECT_EQ(modmgrGetBody(1)->bodynum, 11);
	EXPECT_EQ(modmgrGetBody(1)->headnum, 4);
	EXPECT_EQ(modmgrGetBody(1)->requirefeature, 2);
	EXPECT_EQ(modmgrGetBody(2), modmgrGetBody(0));
	// The rebuild also writes each body's row back into its catalog entry; b:two is the second
	// row, so mp_index is 1.
	EXPECT_EQ(assetCatalogResolve("b:two")->mp_index, 1);
	EXPECT_EQ(modmgrGetTotalHeads(), 1);
	EXPECT_EQ(modmgrGetTotalArenas(), 5);
	EXPECT_EQ(modmgrGetArena(4)->stagenum, 40);
	EXPECT_EQ(modmgrGetArena(4)->name, 55);
	EXPECT_EQ(log.count("modmgr: arena \"a:far\" runtime_index 300 out of cache range"), 1u);
	EXPECT_EQ(log.count("modmgr: rebuilt catalog caches \xE2\x80\x94 bodies=2 heads=1 arenas=5"), 1u);
	// The catalog outlives the tree, so the rows made here are cleared for the tests that follow.
	assetCatalogInit();
}

// [SECTION] archives

TEST(ModMgrArchives, NamesExtensionsTrustAndThreshold)
{
	// The first number is for ".qvmod" alone and the second for either archive ending. Case does
	// not matter, a bare ".qvmod" counts, and a longer ending such as ".qvmodx" does not.
	struct Ext {
		const char *name;
		s32 qvmod, archive;
	} exts[] = { { "Mod.QVMOD", 1, 1 }, { "mod.zip", 0, 1 }, { ".qvmod", 1, 1 }, { "a.qvmodx", 0, 0 },
		{ ".zip", 0, 1 }, { "x.Zip", 0, 1 } };
	for (const Ext &e : exts) {
		EXPECT_EQ(modmgrHasQvmodExtension(e.name), e.qvmod) << e.name;
		EXPECT_EQ(modmgrHasArchiveExtension(e.name), e.archive) << e.name;
	}
	EXPECT_TRUE(modmgrArchiveEntryIsTypedQvAssetArchive("w/Rifle.QVWEAPON"));
	EXPECT_FALSE(modmgrArchiveEntryIsTypedQvAssetArchive("w/rifle.qvweapons"));

	// The answer is 0 for a path that lies in shared, inbox or untrusted directly below the root.
	// Path and root are normalised first, so "./", a doubled slash, backslashes and "a/.." do not
	// change it. Whole folder names are compared with their case: "shared.qvmod", "Shared" and
	// "modsX" give 1, and so does an empty root.
	struct Trust {
		const char *path, *root;
		s32 trusted;
	} trust[] = {
		{ "mods/shared/f/x.qvmod", "mods", 0 },
		{ "mods/./shared/f/x.qvmod", "mods", 0 },
		{ "mods//shared/f/x.qvmod", "./mods", 0 },
		{ "mods\\inbox\\x.qvmod", "mods", 0 },
		{ "mods/a/../untrusted/x.qvmod", "mods", 0 },
		{ "mods/shared.qvmod", "mods", 1 },
		{ "mods/installed/x.qvmod", "mods", 1 },
		{ "mods/Shared/f/x.qvmod", "mods", 1 },
		{ "modsX/shared/f/x.qvmod", "mods", 1 },
		{ "/elsewhere/shared/x.qvmod", "mods", 1 },
		{ "mods/shared/x.qvmod", "", 1 },
	};
	for (const Trust &c : trust) {
		EXPECT_EQ(modmgrArchivePathIsTrusted(c.path, c.root), c.trusted) << c.path << " in " << c.root;
	}
	EXPECT_EQ(modmgrArchivePathIsTrusted(nullptr, "mods"), 1);

	// Each forbidden character becomes one underscore: the six after the q in the second row give
	// six. A leading dot is replaced too, a missing ending is added, and a path with no file name
	// at all becomes "imported.qvmod".
	struct Name {
		const char *src, *out;
	} names[] = {
		{ "/tmp/in/a|b.qvmod", "a_b.qvmod" },
		{ "C:\\x\\q\"*:<>?.qvmod", "q______.qvmod" },
		{ "/tmp/in/", "imported.qvmod" },
		{ "", "imported.qvmod" },
		{ "/tmp/plain", "plain.qvmod" },
		{ "/tmp/.hidden.qvmod", "_hidden.qvmod" },
	};
	for (const Name &n : names) {
		char out[96];
		modmgrSanitizeInstallFilename(n.src, out, sizeof(out));
		EXPECT_STREQ(out, n.out) << n.src;
	}
	char out[96];
	modmgrSanitizeInstallFilename((std::string(120, 'n') + ".QvMod").c_str(), out, sizeof(out));
	// The buffer of 96 holds 95 characters. The ending takes 6 of them and keeps its case, so 89
	// of the 120 letters remain. Cutting the stem and not the whole name keeps the file
	// recognisable as an archive.
	EXPECT_EQ(std::string(out), std::string(89, 'n') + ".QvMod");
	EXPECT_STREQ(modmgrPathLeaf("a/b\\c.qvmod"), "c.qvmod");
	EXPECT_STREQ(modmgrPathLeaf(nullptr), "");
	EXPECT_EQ(modmgrPathEqualsNoCase("Mods\\Installed\\A.qvmod", "mods/installed/a.QVMOD"), 1);
	EXPECT_EQ(modmgrPathEqualsNoCase("mods/a", "mods/ab"), 0);

	ModTree t;
	t.zip("a.qvmod", { { "mod.json", json("a", "A") } });
	t.zip("b.qvmod", { { "mod.json", json("b", "B") } });
	// The records' sizes are set directly here; the folder test below sizes sparse files from disk.
	t.start();
	modinfo *a = modmgrFindMod("a"), *b = modmgrFindMod("b");
	// 52428800 is 50 * 1024 * 1024. A size equal to the limit does not exceed it, one byte more
	// does.
	a->size_bytes = 52428800u;
	b->size_bytes = 52428801u;
	// Zero and negative limits switch the check off. From 4096 MB on, the limit in bytes no longer
	// fits 32 bits, and no size that does can exceed it; a product wrapped to 0 would report both
	// mods instead.
	struct Limit {
		s32 mb;
		s32 a, b;
	} limits[] = { { 50, 0, 1 }, { 0, 0, 0 }, { -5, 0, 0 }, { 4096, 0, 0 }, { 10000, 0, 0 } };
	for (const Limit &l : limits) {
		modmgrSetSizeThresholdMB(l.mb);
		EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("a")), l.a) << l.mb;
		EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("b")), l.b) << l.mb;
	}
	// The threshold is returned as it was set, without being cut to a range.
	EXPECT_EQ(modmgrGetSizeThresholdMB(), 10000);
	// The largest 32-bit size, 4294967295, is one byte below 4096 MB and so does not exceed it.
	// Against 4095 MB, which is 4293918720 bytes, it does.
	a->size_bytes = 0xffffffffu;
	modmgrSetSizeThresholdMB(4096);
	EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("a")), 0);
	modmgrSetSizeThresholdMB(4095);
	EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("a")), 1);
	EXPECT_EQ(modmgrExceedsThreshold(99), 0);
}

TEST(ModMgrArchives, FolderSizesOfSparseFilesCrossTheThreshold)
{
	ModTree t;
	t.folderMod("Exact", json("exact", "Exact"));
	t.folderMod("Over", json("over", "Over"));
	// The manifest lengths are needed for the padding: the one for "exact" is 29 bytes, so its pad
	// file gets 52428771. truncate only sets the length, so these large files take almost no space
	// on disk and are quick to make.
	std::string j = json("exact", "Exact"), k = json("over", "Over");
	// The manifests count too: the padding makes each folder the wanted size.
	ASSERT_EQ(0, zipfix::shell("truncate -s " + std::to_string(52428800 - j.size()) + " '" + t.mods() + "/Exact/pad' && "
		"truncate -s " + std::to_string(52428801 - k.size()) + " '" + t.mods() + "/Over/pad'"));
	t.start();
	EXPECT_EQ(modmgrFindMod("exact")->size_bytes, 52428800u);
	EXPECT_EQ(modmgrFindMod("over")->size_bytes, 52428801u);
	modmgrSetSizeThresholdMB(50);
	EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("exact")), 0);
	EXPECT_EQ(modmgrExceedsThreshold(t.indexOf("over")), 1);
}

TEST(ModMgrArchives, ValidationRefusesEachFaultWithItsMessage)
{
	ModTree t;
	// The archives are built outside the mods folder, so they meet only the validation called here
	// and never the scan.
	std::string in = t.root + "/in";
	// "level.binary" has to pass: only the exact ending ".bin" is refused.
	t.zip("ok.qvmod", { { "mod.json", json("ok", "Ok") }, { "data/level.binary", "x" } }, in);
	t.zip("mod.zip", { { "mod.json", json("z", "Z") } }, in);
	t.zip("nomani.qvmod", { { "data/mod.json", "{}" } }, in);
	t.zip("bin.qvmod", { { "mod.json", "{}" }, { "data/level.bin", "x" } }, in);
	// Each part of the path is checked, without regard to case. A folder named "Level.BIN" is
	// refused although the file below it has no ending.
	t.zip("binslash.qvmod", { { "mod.json", "{}" }, { "DATA/Level.BIN/x", "x" } }, in);
	t.zip("tsv.qvmod", { { "mod.json", "{}" }, { "tracks.tsv", "a\tb" } }, in);
	// A nested weapon archive holding an authored ".bin".
	std::string nested = t.root + "/nested.qvweapon";
	t.zip("nested.qvweapon", { { "weapon.ini", "[weapon]\nname = rifle\n" }, { "model.bin", "x" } }, t.root);
	t.zip("weapon.qvmod", { { "mod.json", "{}" }, { "weapons/rifle.qvweapon", zipfix::readFile(nested) } }, in);
	t.zip("junkweapon.qvmod", { { "mod.json", "{}" }, { "weapons/bad.qvweapon", "junk" } }, in);
	// A typed member of 8 MiB of zeros, and a good one with 1 MiB of zeros after its end record: both are refused
	// as their bytes stream past, without holding them.
	t.zip("zeros.qvmod", { { "mod.json", "{}" }, { "weapons/zeros.qvweapon", std::string(8u << 20, '\0') } }, in);
	std::string good = t.root + "/good.qvweapon";
	t.zip("good.qvweapon", { { "weapon.ini", "[weapon]\nname = rifle\n" } }, t.root);
	t.zip("padded.qvmod", { { "mod.json", "{}" },
		{ "weapons/padded.qvweapon", zipfix::readFile(good) + std::string(1u << 20, '\0') } }, in);
	zipfix::writeFile(in + "/garbage.qvmod", "PK not really");
	// The error is only the start of the expected message, because some messages go on with codes
	// or positions from the ZIP reader. A path to a missing file gets the same message as an empty
	// path.
	struct Case {
		std::string path;
		s32 ok;
		std::string error; // prefix
	} cases[] = {
		{ in + "/ok.qvmod", 1, "" },
		{ "", 0, "No .qvmod archive path was provided" },
		{ in + "/missing.qvmod", 0, "No .qvmod archive path was provided" },
		{ in + "/mod.zip", 0, "Expected a .qvmod archive" },
		{ in + "/garbage.qvmod", 0, "Archive could not be opened (err=-" },
		{ in + "/nomani.qvmod", 0, "Archive is missing root mod.json" },
		{ in + "/bin.qvmod", 0, "External-format archives cannot contain authored .bin payloads: data/level.bin" },
		{ in + "/binslash.qvmod", 0, "External-format archives cannot contain authored .bin payloads: DATA/Level.BIN/x" },
		{ in + "/tsv.qvmod", 0, "External-format archives cannot contain public .tsv payloads: tracks.tsv" },
		{ in + "/weapon.qvmod", 0, "External-format archives cannot contain " },
		{ in + "/junkweapon.qvmod", 0,
			"External-format archives cannot contain invalid typed archive payloads: weapons/bad.qvweapon: " },
		{ in + "/zeros.qvmod", 0, "External-format archives cannot contain invalid typed archive payloads: "
			"weapons/zeros.qvweapon: not a ZIP archive at byte 4" },
		{ in + "/padded.qvmod", 0, "External-format archives cannot contain invalid typed archive payloads: "
			"weapons/padded.qvweapon: bytes after the archive's end record at byte " },
	};
	for (const Case &c : cases) {
		char err[256] = "stale";
		EXPECT_EQ(modmgrValidateArchiveFile(c.path.c_str(), err, sizeof(err)), c.ok) << c.path;
		EXPECT_EQ(std::string(err).rfind(c.error, 0), 0u) << c.path << ": " << err;
	}
	// A member declaring more than a typed archive may hold is refused from its header alone.
	assetArchiveSetNestedCapBytes(1u << 20);
	char capErr[256] = "";
	EXPECT_EQ(modmgrValidateArchiveFile((in + "/zeros.qvmod").c_str(), capErr, sizeof(capErr)), 0);
	EXPECT_STREQ(capErr, "External-format archives cannot contain invalid typed archive payloads: weapons/zeros.qvweapon: "
		"declares 8388608 bytes, more than the 1048576 a typed archive may hold");
	// The cap belongs to the process and would otherwise stay at 1 MiB for later checks and tests.
	assetArchiveSetNestedCapBytes(0);
	// The archive policy already refuses a nested ".bin" and names it; its message is kept whole.
	char err[256];
	modmgrValidateArchiveFile((in + "/weapon.qvmod").c_str(), err, sizeof(err));
	EXPECT_STREQ(err, "External-format archives cannot contain invalid typed archive payloads: weapons/rifle.qvweapon: "
		"weapons/rifle.qvweapon contains forbidden authored .bin payload: model.bin");
	// No buffer: still answers.
	EXPECT_EQ(modmgrValidateArchiveFile((in + "/bin.qvmod").c_str(), nullptr, 0), 0);
	char tiny[8];
	EXPECT_EQ(modmgrValidateArchiveFile((in + "/tsv.qvmod").c_str(), tiny, sizeof(tiny)), 0);
	// Seven characters and the NUL fill the eight bytes. The message is cut, and the verdict is
	// the same as with a large buffer.
	EXPECT_STREQ(tiny, "Externa");
}

TEST(ModMgrArchives, ARefusedArchiveIsRefusedFromMemoryUntilItChanges)
{
	ModTree t;
	const std::string path = t.mods() + "/bad.qvmod";
	// "junk" and "junq" have the same length, so both archives come out the same size and only
	// their bytes differ.
	const auto put = [&](const char *member) {
		t.zip("bad.qvmod", { { "mod.json", json("bad", "Bad") }, { "weapons/bad.qvweapon", member } });
	};
	// Sets both file times to a whole second, so a rewritten archive can be given exactly the time
	// of the old one.
	const auto setTime = [&](time_t when) {
		struct timespec ts[2] = { { when, 0 }, { when, 0 } };
		ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), ts, 0));
	};
	put("junk");
	setTime(1700000000);
	// The steps share one archive and must run in this order. A refusal is remembered with the
	// file's size, time and digest. Step three keeps size and time, so only the digest can reveal
	// the change. Step five keeps the bytes and alters only the time, which is enough to have the
	// archive read again.
	struct Step {
		const char *what;
		std::function<void()> change;
		bool fromMemory;
	} steps[] = {
		{ "the first start reads it", [] {}, false },
		{ "unchanged: its record answers", [] {}, true },
		{ "other bytes, same size and time: the digest differs", [&] { put("junq"); setTime(1700000000); }, false },
		{ "then unchanged again", [] {}, true },
		{ "a new time", [&] { setTime(1700000500); }, false },
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(st.what);
		st.change();
		LogMark mark;
		t.start();
		// Exactly one of the two log lines may appear in each start: either the record answers or
		// the archive is checked afresh.
		EXPECT_EQ(mark.count("bad.qvmod' is unchanged since it was refused -- not read again"),
			st.fromMemory ? 1u : 0u);
		EXPECT_EQ(mark.count("bad.qvmod' rejected for invalid typed archive payload"),
			st.fromMemory ? 0u : 1u);
		const modinfo_t *m = modmgrFindMod("bad");
		ASSERT_NE(m, nullptr);
		EXPECT_EQ(m->valid, 0);
		// The reason has to be the same whether it was just found or comes from the record, so the
		// user sees no difference between the two.
		EXPECT_EQ(std::string(m->validation_error).rfind(
			"External-format archives cannot contain invalid typed archive payloads: weapons/bad.qvweapon: ", 0), 0u)
			<< m->validation_error;
	}
}

TEST(ModMgrArchives, InstallCopiesRescansAndEnables)
{
	ModTree t;
	std::string in = t.root + "/in";
	t.zip("a|b.qvmod", { { "mod.json", json("ab", "AB") }, { "data/z.txt", "zz" } }, in);
	t.zip("dep.qvmod", { { "mod.json", json("dep", "Dep", ",\"dependencies\":[\"nowhere\"]") } }, in);
	t.zip("bad.qvmod", { { "mod.json", "{\"id\":\"b,c\"}" } }, in);
	t.zip(std::string(110, 'L') + ".qvmod", { { "mod.json", json("long", "Long") } }, in);
	t.folderMod("F", json("f", "F"));
	// f is enabled beforehand to show that the rescan done by an install does not lose the
	// existing selection.
	std::ofstream(t.save() + "/mods-enabled.json") << "[\"f\"]";
	t.start();
	char err[256];
	LogMark log;
	// The second argument asks for the mod to be enabled as well. The result is its index in the
	// list after the rescan, so indices taken earlier may no longer match.
	s32 idx = modmgrInstallArchiveFile((in + "/a|b.qvmod").c_str(), 1, err, sizeof(err));
	ASSERT_GE(idx, 0) << err;
	std::string dst = t.chosen() + "/installed/a_b.qvmod";
	// The "|" of the source name is replaced in the installed name, while the contents must stay
	// the same byte for byte.
	EXPECT_EQ(0, zipfix::shell("cmp '" + in + "/a|b.qvmod' '" + dst + "'"));
	EXPECT_STREQ(modmgrGetModId(idx), "ab");
	EXPECT_EQ(modmgrGetModEnabled(idx), 1);
	EXPECT_EQ(modmgrGetMod(idx)->loaded, 1);
	EXPECT_EQ(modmgrGetModEnabled(t.indexOf("f")), 1); // the rescan kept the selection
	EXPECT_EQ(log.count(("modmgr: installed .qvmod archive -> " + dst + " and applied").c_str()), 1u);
	EXPECT_NE(zipfix::readFile(t.save() + "/mods-enabled.json").find("\"ab\""), std::string::npos);
	EXPECT_TRUE(modVfsCanResolve("data/z.txt"));
	// Installing again replaces the file and finds the same mod, already enabled.
	EXPECT_EQ(modmgrInstallArchiveFile((in + "/a|b.qvmod").c_str(), 1, err, sizeof(err)), t.indexOf("ab")) << err;
	// The copy is first written under a ".tmp" name beside the target. After a success that file
	// must be gone.
	EXPECT_EQ(access((dst + ".tmp").c_str(), F_OK), -1);

	EXPECT_EQ(modmgrInstallArchiveFile((in + "/dep.qvmod").c_str(), 1, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "Installed archive is missing dependencies: nowhere");
	// A missing dependency stops an install only when the mod is also to be enabled. With 0 the
	// same archive goes in and is listed.
	EXPECT_EQ(modmgrInstallArchiveFile((in + "/dep.qvmod").c_str(), 0, err, sizeof(err)), t.indexOf("dep"));
	EXPECT_EQ(modmgrInstallArchiveFile((in + "/bad.qvmod").c_str(), 0, err, sizeof(err)), -1);
	// The message handed back is the mod's own validation error, found by reading the manifest.
	EXPECT_STREQ(err, "Invalid characters in mod id");
	s32 longIdx = modmgrInstallArchiveFile((in + "/" + std::string(110, 'L') + ".qvmod").c_str(), 0, err, sizeof(err));
	ASSERT_GE(longIdx, 0) << err;
	// The stem of 110 letters is cut to 89 so that the name and its ending fit 95 characters, the
	// same limit as in the file name checks above.
	EXPECT_EQ(std::string(modmgrPathLeaf(modmgrGetModArchivePath(longIdx))), std::string(89, 'L') + ".qvmod");

	// A copy that cannot be written keeps the old file and leaves no temporary.
	ASSERT_EQ(0, zipfix::shell("chmod a-w '" + t.mods() + "/installed'"));
	// A user such as root can write in spite of the mode bits, and the copy would then succeed.
	// The failure is tested only where the folder really refuses writing.
	if (access((t.mods() + "/installed").c_str(), W_OK) != 0) {
		EXPECT_EQ(modmgrInstallArchiveFile((in + "/a|b.qvmod").c_str(), 0, err, sizeof(err)), -1);
		EXPECT_EQ(std::string(err), "Archive could not be installed to " + dst);
		EXPECT_EQ(0, zipfix::shell("cmp '" + in + "/a|b.qvmod' '" + dst + "'"));
	}
	// Without the write permission the tree's destructor could not delete the files in this
	// folder.
	zipfix::shell("chmod u+w '" + t.mods() + "/installed'");
}

TEST(ModMgrComponentState, CommentsChangeNothingAndListedIdsAreDisabled)
{
	ModTree t;
	t.start();
	// bundled decides what may be saved later: the two entries set to 0 stand for mod components,
	// the one set to 1 for the base game.
	assetCatalogRegister("m:one", ASSET_WEAPON)->bundled = 0;
	assetCatalogRegister("m:two", ASSET_SKIN)->bundled = 0;
	assetCatalogRegister("base:three", ASSET_WEAPON)->bundled = 1;
	t.write(".modstate", "# only\n#comments\r\n\n");
	LogMark quiet;
	modmgrLoadComponentState();
	// A file with nothing but comments and blank lines disables nothing and does not even write
	// the summary line.
	EXPECT_EQ(quiet.count("modmgr:"), 0u);
	EXPECT_EQ(assetCatalogIsEnabled("m:one"), 1);

	t.write(".modstate", "# header\nm:two\r\nnobody\nbase:three\n");
	LogMark log;
	modmgrLoadComponentState();
	// The 3 counts the listed ids and not the entries found: "nobody" is included although the
	// catalog has no such entry. The CR at the end of a line is not part of the id.
	EXPECT_EQ(log.count("modmgr: loaded component state (3 disabled from .modstate)"), 1u);
	EXPECT_EQ(assetCatalogIsEnabled("m:two"), 0);
	EXPECT_EQ(assetCatalogIsEnabled("m:one"), 1);

	// Saved in the type order (skins before weapons); base entries are never written.
	assetCatalogSetEnabled("m:one", 0);
	modmgrSaveComponentState();
	// The file is rebuilt from the catalog, so "nobody" disappears and base:three is left out as a
	// bundled entry, although both were in the file that was loaded.
	EXPECT_EQ(zipfix::readFile(t.mods() + "/.modstate"),
		"# mods/.modstate -- disabled component IDs\n# Written by Mod Manager. One ID per line. # = comment.\n"
		"m:two\nm:one\n");
	// Long lines are read in pieces of 67 characters.
	std::vector<std::string> got;
	// The callback receives only the id and has no user pointer. A lambda without captures can
	// still reach a static, so the vector is passed through this one.
	static std::vector<std::string> *s_got;
	s_got = &got;
	std::string text = std::string(70, 'x') + "\nshort\n";
	// The line of 70 characters gives one piece of 67 and one of 3, and "short" makes the third.
	// Each piece is passed on as an id of its own.
	EXPECT_EQ(modmgrParseComponentState(text.data(), (u32)text.size(), [](const char *id) { s_got->push_back(id); }), 3);
	EXPECT_EQ(got, (std::vector<std::string>{ std::string(67, 'x'), "xxx", "short" }));
	assetCatalogInit();
}

} // namespace

// [SECTION] the program

namespace {

TEST(ModMgrProgram, StartsWithTheModsTreeAndTheSavedSelection)
{
	// This test runs the real program as a separate process, so the folder is made below the
	// current directory and emptied first in case an earlier run left it behind.
	const std::string dir = "modmgr_program";
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string mods = std::string(cwd) + "/" + dir + "/mods";
	auto write = [&](const std::string &rel, const std::string &bytes) {
		zipfix::shell("mkdir -p \"$(dirname '" + mods + "/" + rel + "')\"");
		std::ofstream(mods + "/" + rel, std::ios::binary) << bytes;
	};
	auto zip = [&](const std::string &rel, const std::string &manifest) {
		zipfix::shell("mkdir -p \"$(dirname '" + mods + "/" + rel + "')\"");
		ASSERT_EQ(0, zipfix::python("import zipfile\nz = zipfile.ZipFile(r'''" + mods + "/" + rel + "''', 'w')\n"
			"z.writestr('mod.json', r'''" + manifest + "''')\nz.close()\n"));
	};
	// The first start migrates "Legacy" into an archive and keeps the folder as a backup.
	write("Legacy/mod.json", json("legacy", "Legacy"));
	// This is the mix from the discovery test in small: a category with a mod, a "shared" and a
	// backup inside it, a backup at the top, a sound folder and the read-only inbox.
	write("Cat/Inner/mod.json", json("inner", "Inner"));
	write("Cat/shared/mod.json", json("catshared", "CatShared"));
	write("Cat/Old.legacy_backup/mod.json", json("oldcat", "OldCat"));
	write("Sound/audio.ini", "[audio]\nname = Boom\nfile_path = boom.wav\n");
	write("X.legacy_backup/mod.json", json("oldx", "OldX"));
	write("shared/f2/readme.txt", "friend");
	zip("shared/f/x.qvmod", json("friend", "Friend"));
	zip("pack.qvmod", json("pack", "Pack"));
	// The selection names "legacy" by its id. It must still apply after the folder has become an
	// archive, since the id comes from the manifest and not from the path.
	std::ofstream(dir + "/save/mods-enabled.json") << "[\"inner\", \"pack\", \"legacy\"]\n";

	EXPECT_EQ(0, programrun::run(dir, "--savedir ./save"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	// Five mods are expected: inner, catshared, Sound, pack and legacy, of which the three in the
	// saved list count as enabled. Sound is not in that list, yet its load line is expected too.
	// The inbox counts f and f2 as friend folders and x.qvmod as its one archive.
	for (const char *line : { "modmgr: skipping reserved top-level 'shared' (read-only inbox)",
			"modmgr: entering category folder 'Cat'", "modmgr: loaded mods-enabled.json",
			"modmgr: loading mod 'inner' from ./mods/Cat/Inner", "modmgr: loading mod 'pack' from archive './mods/pack.qvmod'",
			"modmgr: loading mod 'legacy' from archive './mods/Legacy.qvmod'",
			"modmgr: loading mod 'Sound' from ./mods/Sound",
			"modmgr: shared inbox present -- 2 friend folder(s), 1 archive(s) (browse-only, never auto-mounted)",
			"modmgr: initialized \xE2\x80\x94 5 mods, 3 enabled", "modmgr: shutdown" }) {
		EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
	}
	size_t discovered = 0;
	// Each hit is cut at its line end, and the search goes on one character further, so every
	// discovery line is checked and counted once.
	for (size_t at = out.find("modmgr: discovered mod ["); at != std::string::npos;
			at = out.find("modmgr: discovered mod [", at + 1)) {
		std::string line = out.substr(at, out.find('\n', at) - at);
		EXPECT_EQ(line.find("legacy_backup"), std::string::npos) << line;
		EXPECT_EQ(line.find("/shared/"), std::string::npos) << line;
		EXPECT_EQ(line.find("friend"), std::string::npos) << line;
		discovered++;
	}
	EXPECT_EQ(discovered, 5u) << out;
	struct stat st;
	// The migration must leave both: the new archive, and the old folder under its backup name
	// with the manifest still in it.
	EXPECT_EQ(0, stat((mods + "/Legacy.qvmod").c_str(), &st));
	EXPECT_EQ(0, stat((mods + "/Legacy.legacy_backup/mod.json").c_str(), &st));
	zipfix::shell("rm -rf '" + dir + "'");
}

} // namespace

namespace {

/* The program's peak resident size in kB over a start that plays 60 frames on the fixed step and ends, and its
 * output. */
long peakOfAStart(const std::string &dir, std::string *out)
{
	// The stream is a temporary and closes at the end of the statement, so the script is complete
	// before the program starts and reads it.
	std::ofstream(dir + "/peak.json") << programrun::FrameKeyScript{60}.exit().json("peak", 60);
	const long kb = programrun::peakKb(dir, "--savedir ./save --smoke peak.json");
	*out = programrun::readFile(dir + "/out.txt");
	// The output is handed back through out on every call, replacing the text of the start before
	// it, so out must not be null.
	return kb;
}

} // namespace

/* A mod whose typed-name member inflates to 200 MiB of zeros (a few hundred kB on disk): the start that
 * refuses it stays within 50 MB of a start without it, and the next start refuses it from its record. */
TEST(ModMgrProgram, AHugeTypedMemberIsRefusedWithoutInflatingItAndThenFromMemory)
{
	const std::string dir = "modmgr_program_huge_" + std::to_string(getpid()); // runs of the suite may overlap
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	std::string out;
	// The first starts also fill the extraction's caches (a start can end before they are all written).
	peakOfAStart(dir, &out);
	peakOfAStart(dir, &out);
	// This third start is the baseline. The results of the two before it are dropped, because the
	// work of filling the caches would raise the figure and hide a later increase.
	const long without = peakOfAStart(dir, &out);
	ASSERT_GT(without, 0) << out;
	// Python writes the member as 200 blocks of 1 MiB, so it never holds the whole 200 MiB itself.
	// The member is compressed, unlike the archives made by the tree's zip method.
	ASSERT_EQ(0, zipfix::python("import zipfile\n"
		"with zipfile.ZipFile(r'''" + dir + "/mods/huge.qvmod''', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
		"    z.writestr('mod.json', r'''" + json("huge", "Huge") + "''')\n"
		"    with z.open('weapons/huge.qvweapon', 'w') as m:\n"
		"        block = bytes(1 << 20)\n"
		"        for i in range(200): m.write(block)\n"));
	const long with = peakOfAStart(dir, &out);
	ASSERT_GT(with, 0) << out;
	// Checked before the memory figure: a low peak means something only if the start really met
	// this archive and refused it.
	EXPECT_EQ(programrun::count(out, "huge.qvmod' rejected for invalid typed archive payload"), 1) << out;
	// Both peaks are in kB, so the limit is 50 * 1024 = 51200. That is a quarter of the 200 MiB
	// the member inflates to, so a start that held it all in memory would go far beyond the limit.
	EXPECT_LT(with - without, 50L * 1024) << "peak " << with << " kB against " << without << " kB";
	// The two figures go into the test report as well, where they can be followed even when the
	// test passes.
	RecordProperty("peak_kb_without", (int)without);
	RecordProperty("peak_kb_with", (int)with);
	peakOfAStart(dir, &out);
	// Nothing has touched the archive since the last start, so its record must answer. The next
	// check makes sure that it was not also examined again; out holds only the text of this last
	// start.
	EXPECT_EQ(programrun::count(out, "huge.qvmod' is unchanged since it was refused -- not read again"), 1) << out;
	EXPECT_EQ(programrun::count(out, "huge.qvmod' rejected for invalid typed archive payload"), 0) << out;
	zipfix::shell("rm -rf '" + dir + "'");
}
