// The program with a mods folder of components, started with
// "--extract-assets-only": a "mod_" folder of the mods directory, an enabled
// folder mod in the external layout (a weapon folder and a body archive
// whose manifest fills body slot 152) and an enabled ".qvmod" archive mod.
// The log shows each scan's registration lines, the catalog count grows by
// exactly the four components, and the typed archive walk that runs later
// keeps the mod body in its slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "zip_fixture.h"

namespace {

/* The number after field in the last line holding key; -1 when there is none. */
int lastNumberAfter(const std::string &log, const std::string &key, const std::string &field = "")
{
	size_t at = log.rfind(key);
	if (at == std::string::npos) {
		return -1;
	}
	at += key.size();
	if (!field.empty()) {
		const size_t f = log.find(field, at);
		if (f == std::string::npos || f > log.find('\n', at)) {
			return -1;
		}
		at = f + field.size();
	}
	return atoi(log.c_str() + at);
}

TEST(ModCompProgram, ScansRegisterTheModsComponentsAtStart)
{
	const std::string dir = "modcomp_program";
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string mods = std::string(cwd) + "/" + dir + "/mods";
	auto write = [&](const std::string &rel, const std::string &bytes) {
		zipfix::shell("mkdir -p \"$(dirname '" + mods + "/" + rel + "')\"");
		zipfix::writeFile(mods + "/" + rel, bytes);
	};
	// Folder mods stay folders: the one-shot migration has run.
	write(".qvmod-migration-done", "done\n");

	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --extract-assets-only", "extract-assets-only shutdown"));
	const std::string before = programrun::readFile(dir + "/out.txt");
	const int baseEntries = lastNumberAfter(before, "Asset Catalog: ");
	const int baseBodies = lastNumberAfter(before, "LOADER.POOL.BODY.OK:", " bodies=");
	ASSERT_GT(baseEntries, 0) << before;
	ASSERT_GE(baseBodies, 0) << before;

	write("mod_x/_components/weapons/laser/laser.ini", "[weapon]\nname = Laser\nmodel_file = gun.gltf\n");
	write("extmod/mod.json", R"({"id":"extmod","name":"Ext","version":"1.0.0"})");
	write("extmod/weapons/blaster/weapon.ini", "[weapon]\ncatalog_id = mod:blaster\nmodel_file = ../../escape.gltf\n");
	zipfix::Archive body;
	body.entries.push_back({"body.ini", "[body]\ncatalog_id = mod:hero\ndisplay_name = Hero\nmesh_archive = meshes/hero.qvmesh\n"});
	body.entries.push_back({"_meta/manifest.json", R"({"qv_kind":"body","id":"mod:hero","scale":1.25})"});
	write("extmod/characters/bodies/hero.qvbody", zipfix::build(body));
	zipfix::Archive pack;
	pack.entries.push_back({"mod.json", R"({"id":"arcmod","name":"Arc","version":"1.0.0"})"});
	pack.entries.push_back({"weapons/rifle/weapon.ini", "[weapon]\ncatalog_id = mod:rifle\nmodel_file = model.gltf\n"});
	write("arcmod.qvmod", zipfix::build(pack));
	zipfix::writeFile(dir + "/save/mods-enabled.json", "[\"extmod\", \"arcmod\"]\n");
	write("bot_variants/sly/bot.ini", "[bot_variant]\nname = Sly\nbase_type = HardSim\naccuracy = 0.900\n");

	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --extract-assets-only", "extract-assets-only shutdown"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"modmgr: loading mod 'arcmod' from archive",
		"assetcatalog_scanner: archive arcmod: 1 component descriptors registered",
		"modmgr: loading mod 'extmod' from ./mods/extmod",
		"assetcatalog_scanner: unsafe model_file '../../escape.gltf' dropped",
		"ASSETCATALOG.SCANNER.BODY.CUSTOM_SLOT: id=mod:hero slot=152 path=./mods/extmod/characters/bodies",
		"ASSETCATALOG.SCANNER.BODY.LOADER_SLOT: id=mod:hero slot=152 manifest=./mods/extmod/characters/bodies/"
			"hero.qvbody::_meta/manifest.json",
		"assetcatalog_scanner: folder extmod: 2 external-layout/.qv* descriptors registered",
		"assetcatalog_scanner: mod_x/weapons: 1 components",
		"assetcatalog_scanner: mod_x: 1 total components",
		"assetcatalog_scanner: scan complete, 1 mod components registered",
		"assetcatalog_scanner: bot_variants: 1 variant(s) registered",
		"Asset Catalog: " + std::to_string(baseEntries + 5) + " entries registered",
	}));
	// The walk after the scans resets the pools but keeps the mod's body.
	EXPECT_EQ(baseBodies + 1, lastNumberAfter(out, "LOADER.POOL.BODY.OK:", " bodies=")) << out;

	// A scripted start through the frame loop registers the same components.
	zipfix::writeFile(dir + "/script.json", R"({"scenario_name":"mods","timeout_seconds":120,"input_sequence":[)"
		R"({"at_ms":100,"type":"key","scancode":104},{"at_ms":200,"type":"exit"}]})");
	ASSERT_EQ(0, zipfix::shell("cd '" + dir + "' && timeout 300 '" + programrun::program() + "' --savedir ./save --smoke "
		"script.json " + programrun::withFixtureRom(dir, "") + " > smoke.txt 2>&1"));
	const std::string smoke = programrun::readFile(dir + "/smoke.txt");
	EXPECT_TRUE(programrun::inOrder(smoke, {
		"assetcatalog_scanner: archive arcmod: 1 component descriptors registered",
		"assetcatalog_scanner: folder extmod: 2 external-layout/.qv* descriptors registered",
		"assetcatalog_scanner: scan complete, 1 mod components registered",
		"assetcatalog_scanner: bot_variants: 1 variant(s) registered",
		"Asset Catalog: " + std::to_string(baseEntries + 5) + " entries registered",
	}));
}

} // namespace

// A mod component whose mesh the asset compiler reads: the first start
// compiles it into the private cache under the save folder, the second
// finds the cache and leaves its files as they were.
TEST(ModCompProgram, ComponentMeshCompilesOnceThenHitsTheCache)
{
	const std::string dir = "modcomp_cache_program";
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	const std::string crate = dir + "/mods/mod_x/_components/props/crate";
	ASSERT_EQ(0, zipfix::shell("mkdir -p '" + crate + "'"));
	zipfix::writeFile(crate + "/crate.ini", "[prop]\ncatalog_id = mod:crate\nmodel_file = model.obj\n");
	zipfix::writeFile(crate + "/model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
	const std::string args = "--savedir ./save --extract-assets-only --debug-load-catalog-assets prop=mod:crate "
		"--debug-load-catalog-assets-source-only";
	const std::string source = "source=./mods/mod_x/_components/props/crate/model.obj cache=$S/mod-cache/mod_x/mod_crate/";

	ASSERT_EQ(0, programrun::run(dir, args, "extract-assets-only shutdown"));
	std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {"assetcatalog_scanner: mod_x/props: 1 components",
		"MODASSET.COMPILER: cached external prop 'mod:crate' " + source,
		"CATALOG.LIFECYCLE.ACTIVATE: activated prop metadata payload 'mod:crate'"}));
	std::string listing;
	ASSERT_EQ(0, zipfix::shell("cd '" + dir + "/save/mod-cache' && find . -type f | sort | xargs sha256sum", &listing));
	EXPECT_NE(std::string::npos, listing.find("./mod_x/mod_crate/prop-")) << listing;

	ASSERT_EQ(0, programrun::run(dir, args, "extract-assets-only shutdown"));
	out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {"MODASSET.COMPILER: cache hit for external prop 'mod:crate' " + source,
		"CATALOG.LIFECYCLE.ACTIVATE: activated prop metadata payload 'mod:crate'"}));
	EXPECT_EQ(std::string::npos, out.find("MODASSET.COMPILER: cached external")) << out;
	std::string again;
	zipfix::shell("cd '" + dir + "/save/mod-cache' && find . -type f | sort | xargs sha256sum", &again);
	EXPECT_EQ(listing, again);
}
