// Component packs: export, manifest reading, validation and import, checked against an independent python reader.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "args_fixture.h"
#include "assetcatalog.h"
#include "fs.h"
#include "log_fixture.h"
#include "modpack.h"
#include "zip_fixture.h"

namespace {

// Exports catalog components to a .qvpk pack, reads it back through the manifest reader, the
// validator, the importer and a python script, and then feeds the importer malformed packs. The
// fixture gives each test a temp root with the mods directory inside it, and registers components
// straight into the asset catalog. That catalog is shared state: export and validation look
// components up in it and import adds to it, so a test clears it wherever an import has to start
// from nothing. Crafted packs go to root/hostile.qvpk and are judged by the counts returned and
// the files on disk.
const std::string k_Fixtures = QV_FIXTURES_DIR;

class ModPack : public ::testing::Test {
protected:
	std::string root;
	std::string mods;
	// Owned by the fixture. It is a pointer because the arguments contain root, which is not known
	// until SetUp has made the directory.
	Args *args = nullptr;

	void SetUp() override
	{
		char t[] = "/tmp/qv_modpack_XXXXXX";
		root = mkdtemp(t);
		mods = root + "/mods";
		(void)!system(("mkdir -p '" + mods + "'").c_str());
		// The arguments must be in place before fsInit so that imports land in the temp mods
		// directory and not in a real one.
		args = new Args({ "--portable", "--basedir", root.c_str(), "--moddir", mods.c_str() });
		fsInit();
		assetCatalogClear();
		assetCatalogInit();
	}
	void TearDown() override
	{
		delete args;
		(void)!system(("rm -rf '" + root + "'").c_str());
	}
	// Relative to root, so callers name the tree themselves, as in "src/rifle/weapon.ini".
	void write(const std::string &rel, const std::string &bytes) const
	{
		std::string full = root + "/" + rel;
		(void)!system(("mkdir -p \"$(dirname '" + full + "')\"").c_str());
		std::ofstream(full, std::ios::binary) << bytes;
	}
	bool exists(const std::string &rel) const { return access((root + "/" + rel).c_str(), F_OK) == 0; }
	// Registers a source folder directly, without a scan. A bundled component is one that export
	// leaves out, and the category becomes the folder name under mods on import.
	asset_entry *component(const char *id, asset_type_e type, const std::string &folder, s32 bundled = 0) const
	{
		asset_entry *e = assetCatalogRegister(id, type);
		snprintf(e->dirpath, sizeof(e->dirpath), "%s/%s", root.c_str(), folder.c_str());
		snprintf(e->category, sizeof(e->category), "weapons");
		e->enabled = 1;
		e->bundled = bundled;
		return e;
	}
	/* Runs python with the pack helper imported; the program writes root/hostile.qvpk. */
	void craft(const std::string &body) const
	{
		// body is a python expression that yields the bytes of the pack. A failed ASSERT returns
		// from this helper only; the calling test carries on with the failure recorded.
		ASSERT_EQ(zipfix::python("import sys\nsys.path.insert(0, '" + k_Fixtures + "')\nfrom qvpk import *\n" +
			"open('" + root + "/hostile.qvpk', 'wb').write(" + body + ")\n"), 0);
	}
	s32 importHostile(modpack_import_result_t *r) const { return modpackImport((root + "/hostile.qvpk").c_str(), 0, r); }
};

TEST_F(ModPack, ExportThenImportRestoresTheFilesAndRegistersThem)
{
	write("src/rifle/weapon.ini", "[weapon]\nversion = 2.1\nmodel_scale = 1.5\nmodel_file = model.gltf\n");
	// 20000 equal bytes shrink well, so this record is stored compressed (comp 1). The noise
	// component below does not shrink and is stored as it is (comp 0).
	write("src/rifle/model.gltf", std::string(20000, 'm'));
	write("src/rifle/sub/deep/tex.png", zipfix::noise(3000, 7));
	write("src/rifle/.hidden", "not exported");
	write("src/noise/weapon.ini", "[weapon]\n");
	write("src/noise/blob.dat", zipfix::noise(5000, 9));
	component("rifle_pack", ASSET_WEAPON, "src/rifle");
	component("noise_pack", ASSET_WEAPON, "src/noise");
	// Points at the same folder as rifle_pack, so the bundled flag is what keeps it out of the
	// pack.
	component("base_gun", ASSET_WEAPON, "src/rifle", 1);
	const char *ids[] = { "rifle_pack", "base_gun", "missing", "noise_pack" };
	char err[256];
	std::string pack = root + "/out.qvpk";
	// The line break in the name is removed, which keeps "evil=1" from becoming a manifest line of
	// its own. The bundled and the unknown id are skipped without failing the export.
	ASSERT_EQ(modpackExport(ids, 4, "My \"Pack\"\nevil=1", "Ann", nullptr, pack.c_str(), err, sizeof(err)), 0) << err;
	EXPECT_STREQ(err, "");

	std::string out;
	ASSERT_EQ(zipfix::shell("python3 '" + k_Fixtures + "/qvpk.py' dump '" + pack + "' '" + root + "/py' | python3 -c "
		"'import json,sys; d=json.load(sys.stdin); m=d[\"manifest\"].splitlines(); "
		"print(d[\"count\"], m[0], m[1], m[3], m[5], m[6]); "
		"[print(r[\"id\"], r[\"version\"], r[\"comp\"], r[\"stored\"] < r[\"raw\"], r[\"files\"]) for r in d[\"records\"]]'",
		&out), 0) << out;
	// The count and the manifest text keep all four requested ids, but two records follow;
	// modpackReadManifest below reports 2. noise_pack has no version in its INI and gets 1.0.0.
	EXPECT_EQ(out, "4 [qvpack] name=My \"Pack\"evil=1 version=1.0.0 component_count=4 "
		"components=rifle_pack,base_gun,missing,noise_pack\n"
		"rifle_pack 2.1 1 True ['model.gltf', 'sub/deep/tex.png', 'weapon.ini']\n"
		"noise_pack 1.0.0 0 False ['blob.dat', 'weapon.ini']\n");
	EXPECT_EQ(zipfix::shell("diff -r -x .hidden '" + root + "/src/rifle' '" + root + "/py/weapons/rifle_pack'"), 0);

	modpack_manifest_t m;
	ASSERT_EQ(modpackReadManifest(pack.c_str(), &m), 1);
	EXPECT_STREQ(m.name, "My \"Pack\"evil=1");
	EXPECT_STREQ(m.author, "Ann");
	EXPECT_EQ(m.component_count, 2);
	EXPECT_STREQ(m.components[1].id, "noise_pack");
	modpack_validate_result_t v;
	ASSERT_EQ(modpackValidate(pack.c_str(), &v), 1);
	// Both components are still registered from the export, so validation has to run before the
	// catalog is cleared.
	EXPECT_EQ(v.conflict_count, 2);
	EXPECT_STREQ(v.warnings, "Already installed: rifle_pack, noise_pack");

	// Emptied so that what resolves after the import can only have come from it.
	assetCatalogClear();
	assetCatalogInit();
	modpack_import_result_t r;
	// The result is the number of components imported.
	ASSERT_EQ(modpackImport(pack.c_str(), 0, &r), 2) << r.error_msg;
	EXPECT_EQ(zipfix::shell("diff -r -x .hidden '" + root + "/src/rifle' '" + mods + "/weapons/rifle_pack'", &out), 0) << out;
	const asset_entry *e = assetCatalogResolve("rifle_pack");
	ASSERT_NE(e, nullptr);
	EXPECT_STREQ(e->category, "weapons");
	EXPECT_FLOAT_EQ(e->model_scale, 1.5f);
	EXPECT_EQ(e->temporary, 0);
	EXPECT_EQ(std::string(e->dirpath), mods + "/weapons/rifle_pack");

	// With the third argument set to 1 the files go below mods/.temp and the entry is marked
	// temporary. The catalog is cleared again so that the entry checked is not the one from the
	// first import.
	assetCatalogClear();
	assetCatalogInit();
	ASSERT_EQ(modpackImport(pack.c_str(), 1, &r), 2);
	EXPECT_TRUE(exists("mods/.temp/weapons/noise_pack/blob.dat"));
	e = assetCatalogResolve("noise_pack");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->temporary, 1);
}

TEST_F(ModPack, ExportWithNothingExportableLeavesNoFile)
{
	write("src/g/weapon.ini", "[weapon]\n");
	component("base_gun", ASSET_WEAPON, "src/g", 1);
	const char *ids[] = { "base_gun", "missing" };
	char err[256];
	std::string pack = root + "/none.qvpk";
	EXPECT_EQ(modpackExport(ids, 2, nullptr, nullptr, nullptr, pack.c_str(), err, sizeof(err)), -1);
	EXPECT_STREQ(err, "No components were exportable (all bundled or missing)");
	EXPECT_FALSE(exists("none.qvpk"));
	std::string out;
	// Lists hidden names too, so a temporary file is found under whatever name it was left in
	// root.
	zipfix::shell("ls -a '" + root + "' | tr '\\n' ' '", &out);
	EXPECT_EQ(out.find(".tmp"), std::string::npos) << out;
	EXPECT_EQ(modpackExport(ids, 0, nullptr, nullptr, nullptr, pack.c_str(), err, sizeof(err)), -1);
	EXPECT_STREQ(err, "Invalid arguments");
}

TEST_F(ModPack, HostilePacksAreRefusedOrSkipped)
{
	struct Case {
		const char *python;
		s32 imported; // -1: the pack is refused
		// Counts refused records, not skipped files: the record with ../../x.txt, C:/y.txt and
		// ok.txt is imported with 0 errors and just ok.txt written. Three records with an unusable
		// id or category give 0 imported and 3 errors.
		s32 errors;
		const char *written; // a file that must exist afterwards (relative to mods), or ""
	} cases[] = {
		{ "pack([], count=257)", -1, 0, "" },
		{ "b'QVPK' + struct.pack('<III', 2, 0, 0)", -1, 0, "" },
		{ "pack([], manifest='x' * 65537)", -1, 0, "" },
		{ "pack([record('a', 'c', ca([('f', b'x')]), stored=1000)])", 0, 1, "" },
		{ "pack([record('a', 'c', ca([('f', b'x')]), raw=0xFFFFFFFF)])", 0, 1, "" },
		{ "pack([record('a', 'c', ca([('f', b'x')]), compress=False, raw=0x7FFFFFFF, stored=12)])", 0, 1, "" },
		{ "pack([record('a', 'c', ca([('../../x.txt', b'x'), ('C:/y.txt', b'y'), ('ok.txt', b'k')]))])", 1, 0,
			"c/a/ok.txt" },
		{ "pack([record('a', 'c', ca([('a/b/c.txt', b'deep'), ('\\\\lead.txt', b'l')]))])", 1, 0, "c/a/a/b/c.txt" },
		{ "pack([record('a', 'c', ca([('nonul.txt', b'x')], terminate=False))])", 0, 1, "" },
		{ "pack([record('a', 'c', b'NOPE' + bytes(10))])", 0, 1, "" },
		{ "pack([record('..', 'c', ca([('f', b'x')])), record('a/b', 'c', ca([('f', b'x')])), "
			"record('a', 'c:d', ca([('f', b'x')]))])", 0, 3, "" },
		{ "pack([record('a', 'c', ca([('f', b'x')]), data=b'garbage!')])", 0, 1, "" },
		{ "pack([record('a', 'c', ca([('f', b'x')]))[:-3]])", 0, 1, "" },
		{ "pack([record('ok%d' % i, 'c', ca([('weapon.ini', b'[weapon]')])) for i in range(70)], count=70)", 64, 0,
			"c/ok63/weapon.ini" },
	};
	for (const Case &c : cases) {
		// The mods tree is emptied before each import, because many cases share the folder c/a and
		// a leftover file could satisfy a later check.
		craft(c.python);
		(void)!system(("rm -rf '" + mods + "'/* '" + root + "/x.txt' '" + root + "/y.txt'").c_str());
		modpack_import_result_t r;
		s32 got = importHostile(&r);
		EXPECT_EQ(got, c.imported) << c.python;
		if (c.imported >= 0) {
			EXPECT_EQ(r.error_count, c.errors) << c.python;
		} else {
			EXPECT_STREQ(r.error_msg, "Pack file corrupt or wrong version (expected QVPK v1)") << c.python;
		}
		if (c.written[0]) {
			EXPECT_TRUE(exists("mods/" + std::string(c.written))) << c.python;
		}
		// From mods/c/a, the path ../../x.txt leads to mods/x.txt, which the next check covers;
		// this one looks a level higher.
		EXPECT_FALSE(exists("x.txt")) << c.python;
		EXPECT_FALSE(exists("mods/x.txt")) << c.python;
	}
	// Of the 70 records, ok0 to ok63 are the 64 that get imported. This has to follow the loop
	// directly, while the last case's files are still on disk.
	EXPECT_FALSE(exists("mods/c/ok64"));
	modpack_manifest_t m;
	craft("pack([], count=257)");
	// The reader and the validator report a refused pack as 0, where import returns -1.
	EXPECT_EQ(modpackReadManifest((root + "/hostile.qvpk").c_str(), &m), 0);
	modpack_validate_result_t v;
	EXPECT_EQ(modpackValidate((root + "/hostile.qvpk").c_str(), &v), 0);
	EXPECT_STREQ(v.warnings, "Cannot read pack file or wrong format");
}

TEST_F(ModPack, ImportNeverWritesThroughALink)
{
	(void)!system(("mkdir -p '" + root + "/outside' '" + mods + "/c/a' && ln -s '" + root + "/outside' '" + mods +
		"/c/a/sub'").c_str());
	craft("pack([record('a', 'c', ca([('sub/evil.txt', b'x'), ('fine.txt', b'f')]))])");
	modpack_import_result_t r;
	// The record still counts as imported: the file behind the link is skipped and its neighbour
	// is written.
	EXPECT_EQ(importHostile(&r), 1);
	EXPECT_FALSE(exists("outside/evil.txt"));
	EXPECT_TRUE(exists("mods/c/a/fine.txt"));
}

} // namespace
