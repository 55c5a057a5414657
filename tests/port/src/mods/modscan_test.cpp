// The component scans over trees and archives built by each test: the mods
// directory's "_components" layout, an installed folder in the external
// layout with typed archives at any depth, and a mod archive written by
// python3's zipfile, with the hostile entries a mod may carry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "modarchive.h"
#include "mods/modcomp_internal.h"
#include "modmgr.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

namespace {

// Lays out component folders and archives under a temp root, runs one of the three scans and
// checks the number it returns, the catalog entries found by id and the log lines. The catalog is
// shared by the whole process, so SetUp clears it before each test. Files come first, then a
// LogMark, then the scan, so that the counted lines belong to that scan. In all three scans a
// component of the wrong type for its folder is logged but still registered under the type its
// section names. The last test needs no fixture, as it checks a path helper on plain strings.
class ModScan : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		// A short root of fixed length: names joined to it must fit the catalog's
		// 128-byte file fields wherever the checkout lives.
		char tmpl[] = "/tmp/qvms-XXXXXX";
		// A failure here skips the test body but not TearDown, which then finds root empty and
		// removes nothing.
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		root = tmpl;
	}

	void TearDown() override
	{
		if (!root.empty()) {
			zipfix::shell("rm -rf '" + root + "'");
		}
	}

	void write(const std::string &rel, const std::string &bytes)
	{
		const std::string full = root + "/" + rel;
		zipfix::shell("mkdir -p \"$(dirname '" + full + "')\"");
		zipfix::writeFile(full, bytes);
	}

	/* A typed or mod archive written by python3's zipfile. */
	bool zip(const std::string &rel, const std::vector<typedfix::Member> &members)
	{
		const std::string full = root + "/" + rel;
		zipfix::shell("mkdir -p \"$(dirname '" + full + "')\"");
		return typedfix::pythonZip(full, members);
	}
};

TEST_F(ModScan, ModsDirectoryComponents)
{
	write("mods/mod_x/_components/weapons/laser/laser.ini", "[weapon]\nname = Laser\nmodel_file = gun.gltf\n");
	// A second descriptor in the same folder adds no component: laser stays a weapon and is
	// counted once.
	write("mods/mod_x/_components/weapons/laser/zz.ini", "[prop]\n");
	// A prop in the weapons folder. The mismatch is logged, and the entry takes its type from the
	// section and its id from catalog_id; without catalog_id the folder name serves, as with
	// laser.
	write("mods/mod_x/_components/weapons/crate/a.ini", "[prop]\ncatalog_id = mod:crate\n");
	write("mods/mod_x/_components/weapons/empty/readme.txt", "no descriptor\n");
	write("mods/mod_x/_components/widgets/w/w.ini", "[weapon]\n");
	// The upper-case extension is accepted as well.
	write("mods/mod_x/_components/sfx/beep/beep.INI", "[sfx]\nfile_path = beep.wav\n");
	// The same layout as mod_x in a folder whose name does not start with mod_; its component is
	// not registered.
	write("mods/x_mod/_components/weapons/other/o.ini", "[weapon]\n");
	write("mods/mod_y", "a file, not a mod\n");
	LogMark mark;
	// laser, mod:crate and beep. The empty weapon folder and the unknown widgets category add
	// nothing.
	EXPECT_EQ(3, assetCatalogScanComponents((root + "/mods").c_str()));
	const asset_entry *laser = assetCatalogResolve("laser");
	ASSERT_NE(nullptr, laser);
	EXPECT_EQ(ASSET_WEAPON, laser->type);
	EXPECT_STREQ("mod_x", laser->category);
	// A file value is joined to the folder of its descriptor.
	EXPECT_EQ(root + "/mods/mod_x/_components/weapons/laser/gun.gltf", laser->ext.weapon.model_file);
	ASSERT_NE(nullptr, assetCatalogResolve("mod:crate"));
	EXPECT_EQ(ASSET_PROP, assetCatalogResolve("mod:crate")->type);
	EXPECT_EQ(ASSET_AUDIO, assetCatalogResolve("beep")->type);
	EXPECT_EQ(nullptr, assetCatalogResolve("other"));
	for (const char *line : {
		"assetcatalog_scanner: type mismatch in 'sfx/beep': expected 7, got [sfx]=20",
		"assetcatalog_scanner: mod_x/sfx: 1 components",
		"assetcatalog_scanner: no valid .ini in component 'weapons/empty'",
		"assetcatalog_scanner: type mismatch in 'weapons/crate': expected 5, got [prop]=9",
		"assetcatalog_scanner: mod_x/weapons: 2 components",
		"assetcatalog_scanner: skipping unknown category 'widgets'",
		"assetcatalog_scanner: mod_x: 3 total components",
		"assetcatalog_scanner: scan complete, 3 mod components registered"}) {
		EXPECT_EQ(1u, mark.count(line)) << line;
	}

	write("empty/.keep", "");
	LogMark again;
	// An existing directory without mods gives 0, while a missing or empty path gives -1.
	EXPECT_EQ(0, assetCatalogScanComponents((root + "/empty").c_str()));
	EXPECT_EQ(1u, again.count("scan complete, 0 mod components registered"));
	EXPECT_EQ(-1, assetCatalogScanComponents((root + "/absent").c_str()));
	EXPECT_EQ(1u, again.count("cannot open mods directory"));
	EXPECT_EQ(-1, assetCatalogScanComponents(""));
}

TEST_F(ModScan, ExternalLayoutProbesAndTypedArchives)
{
	const std::string mod = root + "/ext";
	// Shares its id with the archive below, so this pair shows which of the two the catalog keeps.
	write("ext/weapons/laser/weapon.ini", "[weapon]\ncatalog_id = mod:laser\nname = Loose\n");
	ASSERT_TRUE(zip("ext/weapons/laser.qvweapon",
		{{"weapon.ini", "[weapon]\ncatalog_id = mod:laser\nname = Archived\nmodel_file = model.gltf\n"
			"primary_graph = ../escape.json\nbundled = 1\n"}}));
	// Without a catalog_id the id is the archive's name, here "some".
	ASSERT_TRUE(zip("ext/deep/inside/some.qvmesh", {{"mesh.ini", "[mesh]\nmodel_file = m.obj\n"}}));
	ASSERT_TRUE(zip("ext/deep/inside/other.qvmesh",
		{{"mesh.ini", "[mesh]\ncatalog_id = mod:other\nmodel_file = m.obj\n"}}));
	// A folder named like the archive beside it becomes the component's dirpath, deep/inside/some.
	// other.qvmesh has no such folder and gets its parent, deep/inside.
	write("ext/deep/inside/some/.keep", "");
	// Two descriptors of different kinds in one folder both register, each under its own id.
	write("ext/maps/yard/arena.ini", "[arena]\ncatalog_id = mod:yard\n");
	write("ext/maps/yard/map.ini", "[map]\ncatalog_id = mod:yardmap\n");
	write("ext/audio/sfx/beep/SOUND.INI", "[sfx]\nfile_path = beep.wav\n");
	write("ext/props/bad/prop.ini", "no section\n");
	write("ext/props/odd/prop.ini", "[weapon]\ncatalog_id = mod:odd\n");
	// A typed file may also be plain descriptor text instead of a zip; this one and loose.qvprop
	// are read that way.
	write("ext/props/wrong.qvprop", "[weapon]\ncatalog_id = mod:wrongkind\n");
	write("ext/loose.qvprop", "[prop]\ncatalog_id = mod:loose\nmodel_file = p.gltf\n");
	// The link points back at the mod itself, so following it would walk the same tree again and
	// again.
	zipfix::shell("ln -s . '" + mod + "/loop'");
	std::string deep = "ext";
	// 100 nested folders go well past the 32 levels that are walked, so the descriptor at the
	// bottom stays unregistered.
	for (int i = 0; i < 100; i++) {
		deep += "/d";
	}
	write(deep + "/far.qvmesh", "[mesh]\ncatalog_id = mod:far\n");

	LogMark mark;
	EXPECT_EQ(0, assetCatalogScanExternalLayoutFolder(nullptr, "ext"));
	// Counts descriptors, not distinct ids: mod:laser twice, then some, mod:other, mod:yard,
	// mod:yardmap, beep, mod:odd, mod:wrongkind and mod:loose make 10.
	EXPECT_EQ(10, assetCatalogScanExternalLayoutFolder(mod.c_str(), "ext"));
	const asset_entry *laser = assetCatalogResolve("mod:laser");
	ASSERT_NE(nullptr, laser);
	EXPECT_STREQ("Archived", laser->ext.weapon.name); // the archive, found last, wins
	// Two colons separate the archive's path from the member inside it.
	EXPECT_EQ(mod + "/weapons/laser.qvweapon::model.gltf", laser->ext.weapon.model_file);
	// A value that climbs out with ../ is dropped by itself; the rest of the descriptor still
	// registers.
	EXPECT_STREQ("", laser->ext.weapon.primary_graph);
	// A mod cannot mark itself as bundled: the declared value is logged and the field stays 0.
	EXPECT_EQ(0, laser->bundled);
	EXPECT_EQ(mod + "/weapons/laser", laser->dirpath);
	EXPECT_STREQ("ext", laser->category);
	const asset_entry *some = assetCatalogResolve("some");
	ASSERT_NE(nullptr, some);
	EXPECT_EQ(mod + "/deep/inside/some", some->dirpath);
	EXPECT_EQ(ASSET_MODEL, some->type);
	const asset_entry *other = assetCatalogResolve("mod:other");
	ASSERT_NE(nullptr, other);
	EXPECT_EQ(mod + "/deep/inside", other->dirpath);
	EXPECT_EQ(ASSET_ARENA, assetCatalogResolve("mod:yard")->type);
	EXPECT_EQ(ASSET_MAP, assetCatalogResolve("mod:yardmap")->type);
	EXPECT_EQ(ASSET_AUDIO, assetCatalogResolve("beep")->type);
	EXPECT_EQ(ASSET_WEAPON, assetCatalogResolve("mod:odd")->type);
	EXPECT_EQ(mod + "/p.gltf", assetCatalogResolve("mod:loose")->ext.prop.model_file);
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:far"));
	EXPECT_EQ(ASSET_WEAPON, assetCatalogResolve("mod:wrongkind")->type);
	for (const char *line : {
		"assetcatalog_scanner: invalid external-layout INI '",
		"assetcatalog_scanner: external-layout type mismatch in 'odd/prop.ini': expected 9, got [weapon]=5",
		"/props/wrong.qvprop': expected 9, got [weapon]=5",
		"assetcatalog_scanner: unsafe primary_graph '../escape.json' dropped",
		"assetcatalog_scanner: 'mod:laser' declares bundled=1",
		"assetcatalog_scanner: symbolic link 'loop' in mod 'ext' not followed",
		"is deeper than 32 levels; not walked",
		"assetcatalog_scanner: folder ext: 10 external-layout/.qv* descriptors registered"}) {
		EXPECT_EQ(1u, mark.count(line)) << line;
	}
}

TEST_F(ModScan, FileValuesTooLongForTheirFieldsAreDroppedNotCut)
{
	// root (16) + "/ext/" + folder + "/w.qvweapon::model.gltf": 144 bytes
	// overflow the 128-byte model field, 284 the 256-byte descriptor value.
	const std::string mid(100, 'm'), big(240, 'b');
	ASSERT_TRUE(zip("ext/" + mid + "/w.qvweapon",
		{{"weapon.ini", "[weapon]\ncatalog_id = mod:mid\nname = Mid\nmodel_file = model.gltf\n"}}));
	ASSERT_TRUE(zip("ext/" + big + "/w.qvweapon",
		{{"weapon.ini", "[weapon]\ncatalog_id = mod:big\nname = Big\nmodel_file = model.gltf\n"}}));
	// 16 + 5 + 5 + 23 = 49 bytes once joined, which fits both limits, so this one keeps its file.
	ASSERT_TRUE(zip("ext/short/w.qvweapon",
		{{"weapon.ini", "[weapon]\ncatalog_id = mod:short\nname = Short\nmodel_file = model.gltf\n"}}));

	LogMark mark;
	// An overlong file value costs the component just that field; all three still register.
	EXPECT_EQ(3, assetCatalogScanExternalLayoutFolder((root + "/ext").c_str(), "ext"));
	for (const char *id : {"mod:mid", "mod:big"}) {
		const asset_entry *e = assetCatalogResolve(id);
		ASSERT_NE(nullptr, e) << id;
		EXPECT_STREQ("", e->ext.weapon.model_file) << id;
	}
	EXPECT_STREQ("Mid", assetCatalogResolve("mod:mid")->ext.weapon.name);
	const asset_entry *fits = assetCatalogResolve("mod:short");
	ASSERT_NE(nullptr, fits);
	EXPECT_EQ(root + "/ext/short/w.qvweapon::model.gltf", fits->ext.weapon.model_file);
	// The two lengths fail at different steps. 144 bytes still fit the descriptor value and are
	// dropped at the 128-byte field, whose last byte is the terminator; 284 bytes already fail
	// when the path is joined.
	EXPECT_EQ(1u, mark.count("file value of 'model_file' is 144 bytes, longer than the 127 its field holds; dropped"));
	EXPECT_EQ(1u, mark.count("file value of 'model_file' is longer than 255 bytes once joined to its archive or folder"));
}

TEST_F(ModScan, ModArchiveMembers)
{
	// Built as bytes because it becomes a member of the mod archive below, an archive inside an
	// archive.
	const std::string rifle = typedfix::pythonZipBytes(root + "/rifle.qvweapon",
		{{"weapon.ini", "[weapon]\ncatalog_id = mod:rifle\nmodel_file = model.gltf\nmaterial = skin.json\n"
			"texture_file = /etc/passwd\n"}});
	// Makes a descriptor that opens with a proper section but is over 2 MiB long, which the scan
	// reports as one it could not read.
	std::string big(2 * 1024 * 1024, ';');
	const std::string arc = root + "/pack.qvmod";
	ASSERT_TRUE(typedfix::pythonZip(arc, {
		{"mod.json", "{}"},
		{"weapon.ini", "[weapon]\ncatalog_id = mod:root\n"},
		{"weapons/laser/weapon.ini", "[weapon]\nmodel_file = model.gltf\nmaterial = skin.json\n"},
		{"weapons/rifle.qvweapon", rifle},
		{"characters/bodies/hero/body.ini", "[head]\ncatalog_id = mod:mixed\n"},
		{"_components/props/crate/crate.ini", "[prop]\n"},
		{"weapons/big/weapon.ini", "[weapon]\n" + big},
		{"weapons/broken/weapon.ini", "no section\n"},
		{"notes/readme.txt", "x"},
	}));
	mod_archive_t *a = modArchiveOpen(arc.c_str());
	ASSERT_NE(nullptr, a);
	LogMark mark;
	// Without a mod name nothing is scanned and the result is 0.
	EXPECT_EQ(0, assetCatalogScanComponentsFromArchive(a, ""));
	// The laser folder, the nested rifle archive, mod:mixed and the crate below _components make
	// 4.
	EXPECT_EQ(4, assetCatalogScanComponentsFromArchive(a, "packmod"));
	// The checks below run with the archive closed, so what the catalog holds must not depend on
	// the open handle.
	modArchiveClose(a);
	const asset_entry *laser = assetCatalogResolve("laser");
	ASSERT_NE(nullptr, laser);
	// A loose member's file value is a path inside the mod archive, without the archive's own
	// name.
	EXPECT_STREQ("weapons/laser/model.gltf", laser->ext.weapon.model_file);
	// A descriptor at the top of the archive lies in no component folder and is passed over.
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:root"));
	const asset_entry *r = assetCatalogResolve("mod:rifle");
	ASSERT_NE(nullptr, r);
	// For a nested archive the value names each step: the mod archive, the typed archive in it and
	// the file in that.
	EXPECT_EQ(arc + "::weapons/rifle.qvweapon::model.gltf", r->ext.weapon.model_file);
	EXPECT_STREQ("weapons/rifle", r->dirpath);
	EXPECT_STREQ("packmod", r->category);
	EXPECT_EQ(ASSET_HEAD, assetCatalogResolve("mod:mixed")->type);
	EXPECT_EQ(ASSET_PROP, assetCatalogResolve("crate")->type);
	for (const char *line : {
		"assetcatalog_scanner: unsafe texture_file '/etc/passwd' dropped",
		"assetcatalog_scanner: could not read archive INI 'weapons/big/weapon.ini' for 'packmod'",
		"assetcatalog_scanner: invalid archive descriptor 'weapons/broken/weapon.ini' for 'packmod'",
		"assetcatalog_scanner: archive packmod: 4 component descriptors registered"}) {
		EXPECT_EQ(1u, mark.count(line)) << line;
	}
	EXPECT_EQ(1u, mark.count("archive type mismatch in 'characters/bodies/hero/body.ini': expected 15, got [head]=16"));
}

TEST(ModScanPaths, TypedComponentPath)
{
	// The last separator of either kind splits off the name and is written back as a slash, while
	// earlier backslashes stay: a\b\c.qvmesh gives a\b/c. Only the last extension goes, so
	// x.tar.qvmesh gives x.tar, and a name that is nothing but an extension leaves the folder
	// alone.
	struct Case {
		const char *in, *out;
	} cases[] = {
		{"weapons/laser.qvweapon", "weapons/laser"}, {"laser.qvweapon", "laser"}, {"a\\b\\c.qvmesh", "a\\b/c"},
		{"dir/.qvmesh", "dir"}, {"x.tar.qvmesh", "x.tar"},
	};
	for (const Case &c : cases) {
		char out[1024];
		modcompTypedComponentPath(c.in, out, sizeof(out));
		EXPECT_STREQ(c.out, out) << c.in;
	}
}

} // namespace
