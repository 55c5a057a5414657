// The program registers graph weapons at start-up: a weapon archive in the
// data folder's weapons (with a nested projectile carrying an embedded
// effect and a trail word it does not know, a nested timed mine and an
// embedded mesh) is walked on the boot workers and registered into the
// runtime, as a player's "--extract-assets-only" start shows in its log.
// A match started with it as the spawn weapon starts holding it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "fixture_stage_run.h"
#include "graph_runtime_fixture.h"
#include "rom_fixture.h"
#include "../romimport/romimport_test_util.h"

using namespace qvtest;
using graphfix::graph;
using graphfix::member;
using graphfix::node;
using graphfix::payload;
using graphfix::zip;

namespace {

/* The graph weapon with its ids in namespace ns ("base" for the data folder, "mod" for a mod's). */
std::string graphWeapon(const std::string &ns = "base")
{
	const std::string fx = zip({member("effect.ini", "[effect]\ncatalog_id=" + ns + ":graph_gun_fx\neffect_file=f.json\n"),
		member("f.json", graph("effect", "", node("s", "effect.spark", "\"tint\":[1,0.5,0]")))});
	const std::string rocket = payload("projectile", "catalog_id=" + ns + ":graph_rocket\n",
		graph("projectile", ns + ":graph_rocket",
			node("m", "projectile.motion", "\"motion_kind\":\"ballistic\"") + "," +
				node("t", "projectile.timer", "\"timer_ticks60\":90") + "," +
				node("r", "projectile.trail", "\"trail_type\":\"sparkly\"")),
		{member("fx.qveffect", fx)});
	const std::string mine = payload("entity", "catalog_id=" + ns + ":graph_mine\n",
		graph("entity", ns + ":graph_mine", node("d", "entity.timed_detonatable", "\"timer_ticks60\":120")));
	const std::string mesh = zip({member("mesh.ini", "[mesh]\nid=" + ns + ":graph_gun_model\nmodel_file=m.obj\n"),
		member("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")});
	const std::string primary = graph("weapon", ns + ":graph_gun",
		node("f", "spawn.fired_projectile",
			"\"projectile_ref\":\"" + ns + ":graph_rocket\",\"entity_ref\":\"" + ns + ":graph_mine\""),
		",\"exports\":[{\"name\":\"primary\",\"node\":\"f\"}]");
	const std::string secondary = graph("weapon", ns + ":graph_gun",
		node("s", "fire.hitscan", "\"mode\":\"secondary\",\"damage\":1"),
		",\"exports\":[{\"name\":\"secondary\",\"node\":\"s\"}]");
	auto side = [&ns](const std::string &kind, const std::string &more) {
		return "{\"schema\":\"qv.weapon_" + kind + ".v1\",\"asset_id\":\"" + ns + ":graph_gun\"" + more + "}";
	};
	// The catalog binds a weapon only with all five split members; without an authored weapon number it takes a
	// custom slot, whose multiplayer row a match can spawn with.
	const std::string files = "\"primary_graph\":\"w.json\",\"secondary_graph\":\"w2.json\","
		"\"shared_context\":\"ctx.json\",\"settings\":\"settings.json\",\"variables\":\"vars.json\"";
	return zip({member("manifest.json", "{\"qv_kind\":\"weapon\",\"id\":\"" + ns + ":graph_gun\"," + files + "}"),
		member("weapon.ini", "[weapon]\nid=" + ns + ":graph_gun\nprimary_graph=w.json\nsecondary_graph=w2.json\n"
			"shared_context_file=ctx.json\nsettings_file=settings.json\nvariables_file=vars.json\n"),
		member("w.json", primary), member("w2.json", secondary),
		member("ctx.json", side("shared_context", ",\"contexts\":[]")), member("settings.json", side("settings", "")),
		member("vars.json", side("variables", ",\"variables\":[]")), member("rocket.qvprojectile", rocket),
		member("mine.qventity", mine), member("model.qvmesh", mesh)});
}

TEST(WeaponGraphRuntimeProgram, StartUpRegistersGraphWeaponsOfTheDataFolder)
{
	const std::string base = romtest::cwd() + "/graph_weapons";
	const std::string weapons = base + "/data/ntsc-final/weapons";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + weapons + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	zipfix::writeFile(weapons + "/graph_gun.qvweapon", graphWeapon());

	const std::string cmd = "cd '" + base + "' && timeout 300 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
		base + "' --savedir ./save --extract-assets-only > out.txt 2>&1";
	ASSERT_EQ(0, romtest::sh(cmd));
	const std::string log = romtest::readText(base + "/out.txt");
	const char *lines[] = {
		"WEAPONGRAPH.MESH.INGEST: id=base:graph_gun_model slot=",
		"WEAPONGRAPH.EFFECT.INGEST: id=base:graph_gun_fx source=fx.qveffect",
		"WEAPONGRAPH.PARSE: unknown trail_type 'sparkly'; latching OG default",
		"func 0 authors both projectile.timer and entity.timed_detonatable; the projectile arm wins (B1 rule 7)",
	};
	for (const char *line : lines) {
		EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
	}
	EXPECT_EQ(std::string::npos, log.find("held IR unavailable")) << log;
	EXPECT_EQ(std::string::npos, log.find("WEAPONGRAPH.EFFECT.SCAN")) << log;
}

/* The verbose "WEAPONGRAPH.COMPILE" lines of a log, counted by weapon slot and archive file name. */
std::map<std::string, int> compilesPerArchive(const std::string &log)
{
	std::map<std::string, int> counts;
	const std::string tag = "WEAPONGRAPH.COMPILE: weapon ";
	for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
		const size_t end = log.find('\n', at);
		const std::string line = log.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
		const size_t slot = line.find(' ');
		const size_t slash = line.rfind('/');
		// The walker and the catalog name an archive by different paths: its slot and file name identify it.
		counts[line.substr(0, slot) + " " + line.substr(slash == std::string::npos ? slot + 9 : slash + 1)]++;
	}
	return counts;
}

/*
 * At start-up the walker registers every weapon archive and the catalog's preload registers the base ones again:
 * each archive compiles once a start, the first start and a later one alike, while the second registration still
 * ingests what the archive carries.
 */
TEST(WeaponGraphRuntimeProgram, EachWeaponArchiveCompilesOncePerStart)
{
	const std::string base = romtest::cwd() + "/graph_weapons_once";
	const std::string weapons = base + "/data/ntsc-final/weapons";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + weapons + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	zipfix::writeFile(weapons + "/graph_gun.qvweapon", graphWeapon());
	const std::string cmd = "cd '" + base + "' && timeout 300 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
		base + "' --savedir ./save --extract-assets-only --verbose > out.txt 2>&1";
	for (const char *start : {"first start", "later start"}) {
		SCOPED_TRACE(start);
		ASSERT_EQ(0, romtest::sh(cmd));
		const std::string log = romtest::readText(base + "/out.txt");
		const std::map<std::string, int> counts = compilesPerArchive(log);
		ASSERT_FALSE(counts.empty()) << log;
		bool sawGraphGun = false;
		for (const auto &[archive, n] : counts) {
			EXPECT_EQ(n, 1) << archive;
			sawGraphGun |= archive.find(" graph_gun.qvweapon") != std::string::npos;
		}
		EXPECT_TRUE(sawGraphGun) << log;
		size_t ingests = 0;
		for (size_t at = log.find("WEAPONGRAPH.MESH.INGEST: id=base:graph_gun_model slot="); at != std::string::npos;
				at = log.find("WEAPONGRAPH.MESH.INGEST: id=base:graph_gun_model slot=", at + 1)) {
			ingests++;
		}
		EXPECT_EQ(ingests, 2u) << log;
		EXPECT_EQ(std::string::npos, log.find("held IR unavailable")) << log;
	}
}

TEST(WeaponGraphRuntimeProgram, AMatchStartsHoldingTheGraphWeaponAsItsSpawnWeapon)
{
	const std::string dir = "graph_weapon_match";
	fixturestage::prepare(dir, "--text-bank 1 --block-font");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set").c_str()));
	zipfix::writeFile(dir + "/data/ntsc-final/weapons/graph_gun.qvweapon", graphWeapon());

	ASSERT_EQ(0, fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection "
		"base:combat 0 --debug-auto-start-match --debug-spawn-weapon base:graph_gun --debug-weapon-diag",
		"SPAWN: player 0 spawned with weapon", 120));
	const std::string log = programrun::readFile(dir + "/out.txt");
	// The first custom weapon slot: runtime number 86, multiplayer row 41.
	EXPECT_TRUE(programrun::inOrder(log, {
		"CATALOG.WEAPON.CUSTOM_SLOT_DEFAULTS: runtime=86 mp=41",
		"WEAPONGRAPH.MESH.INGEST: id=base:graph_gun_model slot=",
		"CATALOG.LIFECYCLE.ACTIVATE: activated weapon metadata payload 'base:graph_gun'",
		"MATCHSETUP: spawn weapon mode=SPECIFIC 'base:graph_gun' \xe2\x86\x92 weaponnum=86",
		"LOG.WPN.DIAG: bgunEquipWeapon enter player=0 wpn=86",
		"SPAWN: player 0 spawned with weapon 86",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("'base:graph_gun' weapon runtime adapter rejected")) << log;
	EXPECT_EQ(std::string::npos, log.find("held IR unavailable")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
}

/*
 * The same weapon in a folder mod: the start-up registers it and ingests its graphs (its mesh among them) as it does
 * the data folder's, and a match started with it as the spawn weapon starts holding it.
 */
TEST(WeaponGraphRuntimeProgram, AModsGraphWeaponIsIngestedAndAMatchStartsHoldingIt)
{
	const std::string dir = "graph_weapon_mod";
	fixturestage::prepare(dir, "--text-bank 1 --block-font");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set").c_str()));
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/mods/gunmod/weapons'").c_str()));
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";
	std::ofstream(dir + "/mods/gunmod/mod.json") << R"({"id":"gunmod","name":"Gun","version":"1.0.0"})";
	std::ofstream(dir + "/save/mods-enabled.json") << "[\"gunmod\"]\n";
	zipfix::writeFile(dir + "/mods/gunmod/weapons/graph_gun.qvweapon", graphWeapon("mod"));

	ASSERT_EQ(0, fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection "
		"base:combat 0 --debug-auto-start-match --debug-spawn-weapon mod:graph_gun --debug-weapon-diag",
		"SPAWN: player 0 spawned with weapon", 120));
	const std::string log = programrun::readFile(dir + "/out.txt");
	// The mod's folder is named in full: its members' paths run past the catalog's short file fields, which must
	// keep them all the same.
	EXPECT_TRUE(programrun::inOrder(log, {
		"modmgr: loading mod 'gunmod' from ",
		"MATCHSETUP: spawn weapon mode=SPECIFIC 'mod:graph_gun' \xe2\x86\x92 weaponnum=86",
		"WEAPONGRAPH.MESH.INGEST: id=mod:graph_gun_model slot=",
		"CATALOG.LIFECYCLE.ACTIVATE: activated weapon metadata payload 'mod:graph_gun'",
		"LOG.WPN.DIAG: bgunEquipWeapon enter player=0 wpn=86",
		"SPAWN: player 0 spawned with weapon 86",
	})) << log;
	for (const char *bad : {"held IR unavailable", "longer than the 127 its field holds",
			 "'mod:graph_gun' weapon runtime adapter rejected", "load failed 'mod:graph_gun'"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
}

} // namespace
