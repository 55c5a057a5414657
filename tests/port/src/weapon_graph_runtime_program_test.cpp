// The program registers graph weapons at start-up: a weapon archive in the
// data folder's weapons (with a nested projectile carrying an embedded
// effect and a trail word it does not know, a nested timed mine and an
// embedded mesh) is walked on the boot workers and registered into the
// runtime, as a player's "--extract-assets-only" start shows in its log.
#include <gtest/gtest.h>

#include <string>

#include "graph_runtime_fixture.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;
using graphfix::graph;
using graphfix::member;
using graphfix::node;
using graphfix::payload;
using graphfix::zip;

namespace {

// Builds the whole weapon in memory from the inside out, because each inner archive is a member of
// the one around it.
std::string graphWeapon()
{
	const std::string fx = zip({member("effect.ini", "[effect]\ncatalog_id=base:graph_gun_fx\neffect_file=f.json\n"),
		member("f.json", graph("effect", "", node("s", "effect.spark", "\"tint\":[1,0.5,0]")))});
	// The rocket carries three things the log is checked for: its own timer, a trail word outside
	// the known set, and the effect archive as a member.
	const std::string rocket = payload("projectile", "catalog_id=base:graph_rocket\n",
		graph("projectile", "base:graph_rocket",
			node("m", "projectile.motion", "\"motion_kind\":\"ballistic\"") + "," +
				node("t", "projectile.timer", "\"timer_ticks60\":90") + "," +
				node("r", "projectile.trail", "\"trail_type\":\"sparkly\"")),
		{member("fx.qveffect", fx)});
	const std::string mine = payload("entity", "catalog_id=base:graph_mine\n",
		graph("entity", "base:graph_mine", node("d", "entity.timed_detonatable", "\"timer_ticks60\":120")));
	// A single triangle is enough of a model for the mesh to be taken in and given a slot.
	const std::string mesh = zip({member("mesh.ini", "[mesh]\nid=base:graph_gun_model\nmodel_file=m.obj\n"),
		member("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")});
	// The node refers to the rocket and the mine by their catalog ids, so the ids must stay equal
	// to those above. Naming both in one node brings two timers into the same function, and the
	// log must then say that the projectile's wins.
	const std::string held = graph("weapon", "",
		node("f", "spawn.fired_projectile",
			"\"projectile_ref\":\"base:graph_rocket\",\"entity_ref\":\"base:graph_mine\""),
		",\"exports\":[{\"name\":\"primary\",\"node\":\"f\"}]");
	return zip({member("manifest.json", "{\"qv_kind\":\"weapon\",\"id\":\"base:graph_gun\",\"weapon_id\":61}"),
		member("weapon.ini", "[weapon]\nid=base:graph_gun\nbehavior_graph=w.json\n"), member("w.json", held),
		member("rocket.qvprojectile", rocket), member("mine.qventity", mine), member("model.qvmesh", mesh)});
}

TEST(WeaponGraphRuntimeProgram, StartUpRegistersGraphWeaponsOfTheDataFolder)
{
	const std::string base = romtest::cwd() + "/graph_weapons";
	const std::string weapons = base + "/data/ntsc-final/weapons";
	// Wiped first, so that no data extracted by an earlier run is picked up.
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + weapons + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	zipfix::writeFile(weapons + "/graph_gun.qvweapon", graphWeapon());

	// The program runs inside the test's folder, with a time limit that turns a hang into a
	// non-zero result, and both output streams go to the one file read below.
	const std::string cmd = "cd '" + base + "' && timeout 300 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
		base + "' --savedir ./save --extract-assets-only > out.txt 2>&1";
	ASSERT_EQ(0, romtest::sh(cmd));
	const std::string log = romtest::readText(base + "/out.txt");
	// The order of these lines is not checked. The mesh line stops before the slot number, so the
	// number may vary, and source=fx.qveffect shows that the effect came from the archive inside
	// the rocket.
	const char *lines[] = {
		"WEAPONGRAPH.MESH.INGEST: id=base:graph_gun_model slot=",
		"WEAPONGRAPH.EFFECT.INGEST: id=base:graph_gun_fx source=fx.qveffect",
		"WEAPONGRAPH.PARSE: unknown trail_type 'sparkly'; latching OG default",
		"func 0 authors both projectile.timer and entity.timed_detonatable; the projectile arm wins (B1 rule 7)",
	};
	for (const char *line : lines) {
		EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
	}
	// These texts must be absent; the whole log is printed if one turns up.
	EXPECT_EQ(std::string::npos, log.find("held IR unavailable")) << log;
	EXPECT_EQ(std::string::npos, log.find("WEAPONGRAPH.EFFECT.SCAN")) << log;
}

} // namespace
