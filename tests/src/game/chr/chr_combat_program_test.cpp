// The program on the fixture stage served as solo stage 0x30 with the fixture weapon set and one guard taking cover
// from the player, on the fixed step and a seed:
//
//   guard C (chr 100, pad 4 in room 1, the pistol in its hand): patrols path 1 (pads 4 and 5, across room 1) until
//     it can see its target (the player), then finds cover (nearest to itself, out of the player's sight), runs to
//     it, waits until it has stopped and attacks kneeling.
//
// The doorway between rooms 1 and 2 is open (x = 1000, z -100 to 100). The player starts in room 2 on pad 6, out
// of the guard's sight, walking towards the doorway; the guard sees it through the doorway while it is still in
// room 2. Cover 0 lies in the open before the doorway, in the player's sight then; cover 1 in room 1's north-east
// corner, behind the wall from room 2, is the one taken. The script lets the player go in room 1, 600 units from
// cover 1.
//
// The package ships its covers and no waypoints: the waypoints are generated from its pads and paths (path 2 joins
// pad 5 to pad 7 beside cover 1) and the covers kept.
//
// The characters' trace ("CHR.TRACE:", every 60 frames) and the player's ("BMOVE: smoke player=0") tell the story.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";
const char *const kCarried = "base:model_unlabeled_a_variant_d";

struct TracePoint {
	int frame, chr, act;
	float x, y, z;
	int target, seen60, cover;
};

std::vector<TracePoint> traces(const std::string &log, int chrnum)
{
	std::vector<TracePoint> out;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		const size_t at = line.find("CHR.TRACE: smoke frame60=");
		if (at == std::string::npos) {
			continue;
		}
		TracePoint t;
		if (sscanf(line.c_str() + at,
				"CHR.TRACE: smoke frame60=%d chr=%d act=%d pos=(%f,%f,%f) target=%d seen60=%d cover=%d", &t.frame,
				&t.chr, &t.act, &t.x, &t.y, &t.z, &t.target, &t.seen60, &t.cover) == 9
			&& t.chr == chrnum) {
			out.push_back(t);
		}
	}
	return out;
}

struct PlayerPoint {
	int frame;
	double x, z;
};

std::vector<PlayerPoint> player(const std::string &log)
{
	std::vector<PlayerPoint> out;
	const std::string key = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		PlayerPoint p{};
		double y;
		if (sscanf(log.c_str() + at + key.size(), "%d pos=(%lf,%lf,%lf)", &p.frame, &p.x, &y, &p.z) == 4) {
			out.push_back(p);
		}
	}
	return out;
}

/*
 * The fixture ROM's pistol as a guard's gun: its exported record with weapon flag 0x10 (a gun a guard can use) added,
 * in a data-folder archive of its own that replaces the base one (the first start has exported the base archives).
 */
std::string guardPistolCommand(const std::string &dir)
{
	const std::string weapons = dir + "/data/ntsc-final/weapons";
	return "/usr/bin/python3 -c \"import json, sys, zipfile; "
		   "m = json.loads(zipfile.ZipFile(sys.argv[1]).read('_meta/manifest.json')); "
		   "m['flags'] = m.get('flags', 0) | 0x10; "
		   "[m.pop(k, None) for k in ('dependency_closure', 'embedded_archives', 'dependency_counts', 'dependencies', "
		   "'dependency_schema', 'primary_graph', 'secondary_graph', 'shared_context_file', 'settings_file', "
		   "'variables_file')]; "
		   "z = zipfile.ZipFile(sys.argv[2], 'w'); z.writestr('manifest.json', json.dumps(m)); "
		   "z.writestr('weapon.ini', '[weapon]\\nid=base:raduvu2\\n')\" '" + weapons + "/base_raduvu2.qvweapon' '"
		+ weapons + "/fixture_guard_pistol.qvweapon'";
}

const char *const kArgs = "--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step --debug-seed 136 "
						  "--smoke combat.json";

TEST(ChrCombatProgram, AGuardSeesThePlayerTakesCoverOutOfItsSightAndAttacksKneeling)
{
	const std::string dir = "chr_combat_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim --attack-anims",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// 0021 set path, 0022 start patrol; 0035 if can see target; 0121 find cover (criteria high, low; label); 0124 go
	// to cover (speed 2, running); 0032 if stopped; 0016 try attack kneel (entity 0x0200, the target; label);
	// 0002 label, 0003 yield, 0001 goto.
	const std::string guard = "0x501:0x0021.1,0x0022,"
							  "0x0002.2,0x0003,0x0035.3,0x0001.2,"
							  "0x0002.3,0x0121.0.5.4,0x0003,0x0001.3,"
							  "0x0002.4,0x0124.2,"
							  "0x0002.5,0x0003,0x0032.6,0x0001.5,"
							  "0x0002.6,0x0016.2.0.0.0.7,0x0003,0x0001.6,"
							  "0x0002.7,0x0003,0x0001.7,0x0004";
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kCarried, 10).c_str()));
	ASSERT_EQ(0, system(guardPistolCommand(dir).c_str()));
	// Pads 4 and 5 the patrol in room 1, 6 the player's spawn in room 2 facing the doorway, 7 beside cover 1.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, std::string("--solo-stage 0x30 --weapon-set --spawn 6 ")
		+ "--pad 1:200:0:-150 --pad 1:200:0:150 --pad 2:1900:0:480:-0.882:-0.471 --pad 1:800:0:350 "
		  "--doorway 1:5:-100:0:100:200 --doorway 2:4:-100:0:100:200 --path 1:1:4,5 --path 2:0:5,7 "
		  "--cover 650:0:-190 --cover 900:0:450 "
		  "--chr 4:" + kBody + ":0x501:" + kHead + " --ailist " + guard
		+ " --object weapon_pickup,100," + kCarried + ",pickup.weapon@base:raduvu2,base.flags=0x4000").c_str()));
	std::ofstream(dir + "/combat.json") << R"({"scenario_name": "combat", "timeout_seconds": 240, "verbose": 1, )"
										<< R"("input_sequence": [)"
										<< R"({"at_frame": 240, "type": "action", "name": "MoveForward", "action": "press"},)"
										<< R"({"at_frame": 493, "type": "action", "name": "MoveForward", "action": "release"},)"
										<< R"({"at_frame": 1500, "type": "exit"}]})";

	const int rc = fixturestage::runHeadless(dir, kArgs, "SMOKE: result=", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *bad : {"CHRAI: command 0x0121 is not built", "CHRAI: command 0x0124 is not built",
			 "CHRAI: command 0x0035 is not built", "CHR.GUARD:", "FATAL", "LeakSanitizer", "ERROR: AddressSanitizer",
			 "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"chrAssignCoverByCriteria", "chrConsiderGrenadeThrow"});

	const std::vector<TracePoint> c = traces(log, 100);
	const std::vector<PlayerPoint> p = player(log);
	ASSERT_GE(c.size(), 10u) << log;
	ASSERT_FALSE(p.empty()) << log;

	// The story: patrolling unseeing, then a sighting, a run to a cover with its number, then the attack.
	size_t i = 0;
	while (i < c.size() && c[i].act == 14 && c[i].seen60 == 0) {
		i++;
	}
	ASSERT_GT(i, 0u) << "guard C patrols first\n" << log;
	ASSERT_LT(i, c.size()) << log;
	size_t run = i;
	while (run < c.size() && c[run].act != 15) {
		run++;
	}
	ASSERT_LT(run, c.size()) << "guard C never ran to cover\n" << log;
	EXPECT_GT(c[run].seen60, 0) << "it saw the player first";
	EXPECT_EQ(c[run].cover, 1) << "the cover in the player's sight is passed over\n" << log;
	// It ran to cover 1 and stopped there; the player let go 600 from it.
	size_t arrived = run;
	while (arrived < c.size() && c[arrived].act == 15) {
		arrived++;
	}
	ASSERT_LT(arrived, c.size()) << "guard C never arrived\n" << log;
	EXPECT_LE(std::hypot(c[arrived].x - 900, c[arrived].z - 450), 60) << "it stands at its cover\n" << log;
	EXPECT_NE(std::string::npos, log.find("CHR: chrnum=100 went to (900, 0, 450) ended at (")) << log;
	const PlayerPoint &last = p.back();
	EXPECT_NEAR(std::hypot(last.x - c[arrived].x, last.z - c[arrived].z), 600, 30) << log;

	// Then it attacks kneeling from there.
	size_t attack = arrived;
	while (attack < c.size() && c[attack].act != 8) {
		attack++;
	}
	ASSERT_LT(attack, c.size()) << "guard C never attacked\n" << log;
	EXPECT_LE(std::hypot(c[attack].x - 900, c[attack].z - 450), 60) << "it attacks from its cover";
}

} // namespace
