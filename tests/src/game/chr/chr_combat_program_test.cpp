// The program on the fixture stage served as solo stage 0x30 with the fixture weapon set and one guard taking cover
// from the player, on the fixed step and a seed:
//
//   guard C (chr 100, pad 4 in room 1, the pistol in its hand): patrols path 1 (pads 4 and 5, across room 1) until
//     it can see its target (the player), then finds cover (nearest to itself, out of the player's sight), runs to
//     it, waits until it has stopped and attacks kneeling, attack after attack.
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
// The characters' trace ("CHR.TRACE:", every 60 frames) and the player's ("BMOVE: smoke player=0") tell the story;
// each of the guard's shots logs its line ("CHR.TRACE: smoke shot"), each that lands the player's hit after it.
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

struct Shot {
	int incone, hit;
	double dist;    /* guard to player when it was fired, from their last positions in the log */
	bool playerhit; /* a "COMBAT: PLAYER_HIT" line came after it, before the next shot */
};

/* Guard `chrnum`'s shots in log order, each with the distance to player 0 and whether the player's hit followed. */
std::vector<Shot> shots(const std::string &log, int chrnum)
{
	std::vector<Shot> out;
	std::istringstream in(log);
	std::string line;
	double gx = 0, gy = 0, gz = 0, px = 0, py = 0, pz = 0;
	const std::string trace = "CHR.TRACE: smoke frame60=", shot = "CHR.TRACE: smoke shot chr=",
					  bmove = "BMOVE: smoke player=0 frame60=", hit = "COMBAT: PLAYER_HIT varekhealth_before=";
	while (std::getline(in, line)) {
		size_t at;
		int frame, chr, hand, weapon, act;
		if ((at = line.find(trace)) != std::string::npos) {
			double x, y, z;
			if (sscanf(line.c_str() + at + trace.size(), "%d chr=%d act=%d pos=(%lf,%lf,%lf)", &frame, &chr, &act, &x,
					&y, &z) == 6 && chr == chrnum) {
				gx = x, gy = y, gz = z;
			}
		} else if ((at = line.find(bmove)) != std::string::npos) {
			sscanf(line.c_str() + at + bmove.size(), "%d pos=(%lf,%lf,%lf)", &frame, &px, &py, &pz);
		} else if ((at = line.find(shot)) != std::string::npos) {
			Shot s{};
			if (sscanf(line.c_str() + at + shot.size(), "%d hand=%d weapon=%d incone=%d hit=%d", &chr, &hand, &weapon,
					&s.incone, &s.hit) == 5 && chr == chrnum) {
				s.dist = std::sqrt((px - gx) * (px - gx) + (py - gy) * (py - gy) + (pz - gz) * (pz - gz));
				out.push_back(s);
			}
		} else if (line.find(hit) != std::string::npos && !out.empty()) {
			out.back().playerhit = true;
		}
	}
	return out;
}

/*
 * The guards' accuracy model in numpy single precision: a shot in the cone adds 0.16 (times 300 / distance beyond
 * 300 for a plain gun), times the rating's factor, the mode's (1 outside a mode), the difficulty's and 2 for a gun
 * without an automatic rate, to the guard's sum; at 1 or more it hits and the sum starts again. Input: a line
 * "scale mode rating taper single", then a line "incone distance" per shot; output: 0 or 1 per shot.
 */
const char *const kAccuracyModel = R"(import sys
import numpy as np
f = np.float32
scale, mode, rating, taper, single = [float(v) for v in sys.stdin.readline().split()]
total = f(0)
for line in sys.stdin:
    incone, dist = line.split()
    if not int(incone):
        print(0)
        continue
    d = f(dist)
    a = f(0.16)
    if d > f(taper):
        a = f(a * f(f(taper) / d))
    if rating > 0:
        a = f(a * f(1 + f(rating) / f(10)))
    elif rating < -99:
        a = f(0)
    elif rating < 0:
        a = f(a * f(f(rating + 100) / f(100)))
    m = f(min(mode, 10))
    a = f(a * m) if m <= 1 else f(a * f(9) / f(f(10.001) - m))
    a = f(a * f(scale))
    if single:
        a = f(a * f(2))
    total = f(total + a)
    if total >= 1:
        print(1)
        total = f(0)
    else:
        print(0)
)";

/* The model's hits for these shots; empty without python3 and numpy. */
std::vector<int> modelHits(const std::string &dir, const std::vector<Shot> &s, double scale, int rating, bool single)
{
	std::ofstream(dir + "/accuracy_model.py") << kAccuracyModel;
	{
		std::ofstream in(dir + "/accuracy_in.txt");
		in << scale << " 1 " << rating << " 300 " << (single ? 1 : 0) << "\n";
		for (const Shot &shot : s) {
			char buf[64];
			snprintf(buf, sizeof(buf), "%d %.3f\n", shot.incone, shot.dist);
			in << buf;
		}
	}
	std::vector<int> out;
	const std::string cmd = "/usr/bin/python3 '" + dir + "/accuracy_model.py' < '" + dir + "/accuracy_in.txt' 2>/dev/null";
	if (FILE *p = popen(cmd.c_str(), "r")) {
		int v;
		while (fscanf(p, "%d", &v) == 1) {
			out.push_back(v);
		}
		pclose(p);
	}
	if (out.size() != s.size()) {
		out.clear();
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
	// 0002 label, 0003 yield, 0001 goto the first such label (branches look ahead only, so the attack is taken
	// again through label 8).
	const std::string guard = "0x501:0x0021.1,0x0022,"
							  "0x0002.2,0x0003,0x0035.3,0x0001.2,"
							  "0x0002.3,0x0121.0.5.4,0x0003,0x0001.3,"
							  "0x0002.4,0x0124.2,"
							  "0x0002.5,0x0003,0x0032.6,0x0001.5,"
							  "0x0002.6,0x0016.2.0.0.0.7,0x0003,0x0001.6,"
							  "0x0002.7,0x0003,0x0032.8,0x0001.7,"
							  "0x0002.8,0x0001.6,0x0004";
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
										<< R"({"at_frame": 4200, "type": "exit"}]})";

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

	// Then it attacks kneeling from there, the player standing 600 away (before any hit pushes it back).
	size_t attack = arrived;
	while (attack < c.size() && c[attack].act != 8) {
		attack++;
	}
	ASSERT_LT(attack, c.size()) << "guard C never attacked\n" << log;
	EXPECT_LE(std::hypot(c[attack].x - 900, c[attack].z - 450), 60) << "it attacks from its cover";
	size_t still = 0;
	while (still + 1 < p.size() && p[still].frame < c[attack].frame) {
		still++;
	}
	EXPECT_NEAR(std::hypot(p[still].x - c[arrived].x, p[still].z - c[arrived].z), 600, 30) << log;

	// Its shots, attack after attack: the hits come in the model's rhythm for the pistol (a gun without an
	// automatic rate) at their distance on difficulty 0 (enemy accuracy 0.6) with rating 0, and each hit's damage
	// follows its shot line; no hit without one.
	ASSERT_NE(std::string::npos, log.find("BOOT: --launch-mission '0x30' -> stagenum=0x30 difficulty=0")) << log;
	const std::vector<Shot> s = shots(log, 100);
	ASSERT_GE(s.size(), 24u) << "two hits' worth of shots\n" << log;
	const std::vector<int> model = modelHits(dir, s, 0.6, 0, true);
	if (model.empty()) {
		GTEST_SKIP() << "python3 with numpy is needed for the accuracy model";
	}
	int hits = 0;
	for (size_t k = 0; k < s.size(); k++) {
		SCOPED_TRACE(testing::Message() << "shot " << k << " at " << s[k].dist);
		EXPECT_EQ(s[k].incone, 1) << "the player stands in the guard's aim";
		EXPECT_EQ(s[k].hit, model[k]);
		EXPECT_EQ(s[k].playerhit, s[k].hit == 1) << "a player hit follows each hit and no other shot";
		hits += s[k].hit;
	}
	EXPECT_GE(hits, 2) << log;
}

} // namespace
