// The program on the fixture stage served as solo stage 0x30 with guard H (chr 100, pad 4 in room 1) and two mates
// (chr 101 and 102, pads 8 and 9, idle, free to take orders), on the fixed step and a seed. H's list turns each test
// into a run to one of two pads, so its "went to" lines tell the branch taken:
//
//   H puts itself in team 2 and the mates (one in the player's view, one behind it) in team 128 (out of its team, and never detected), then waits until it
//   detects the player (spawned in room 1, 900 units away); judges its safety alone (6 - 2 = 4, below 5: runs to
//   pad 5; pad 7 on the other branch); takes both mates into its team and judges again (6 - 1 = 5, not below 5:
//   runs to pad 6; pad 7 otherwise); sets its intent to 8 and hands orders to the squad (9 to a mate in view at
//   50, 14 to one out of view; each mate runs to the pad of its order; H parks when none were given);
//   alerts its squad and asks for a quip while no mate talks (the stage graph's gate reports the fixture's missing
//   quip sound); restarts its timer, waits until it is above 2 s and duplicates itself (the
//   clone, a new number, appears in the trace and in the duplicate's own line); then runs back to pad 5.
//
// The characters' trace ("CHR.TRACE:", every 60 frames) and the verbose lines of the ends of go-to-position tell
// the story; the log has no "not built" line for the commands used.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";
const float kPad5[2] = {500, 200};
const float kPad6[2] = {500, 400};
const float kPad7[2] = {200, 400};
const float kPad11[2] = {600, 0};
const float kPad12[2] = {600, -200};

const char *const kCarried = "base:model_unlabeled_a_variant_d";

/* The fixture image's pistol as a guard's gun: its exported record with weapon flag 0x10 (a gun a guard can use)
 * added, in an archive of its own that replaces the base one. */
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

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

struct Went {
	int frame;
	float x, z;
};

std::vector<Went> wentTo(const std::string &log, int chrnum)
{
	std::vector<Went> out;
	const std::string key = "CHR: chrnum=" + std::to_string(chrnum) + " went to (";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Went w;
		float y, ex, ey, ez;
		if (sscanf(log.c_str() + at + key.size(), "%f, %f, %f) ended at (%f, %f, %f) frame=%d", &w.x, &y, &w.z, &ex,
					&ey, &ez, &w.frame) == 7) {
			out.push_back(w);
		}
	}
	return out;
}

bool at(const Went &w, const float *pad)
{
	return std::hypot(w.x - pad[0], w.z - pad[1]) < 1.0f;
}

/* The characters the trace names, with the first frame each appears at. */
std::vector<std::pair<int, int>> tracedChrs(const std::string &log)
{
	std::vector<std::pair<int, int>> out;
	std::set<int> seen;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		const size_t p = line.find("CHR.TRACE: smoke frame60=");
		int frame, chr;
		if (p != std::string::npos && sscanf(line.c_str() + p, "CHR.TRACE: smoke frame60=%d chr=%d", &frame, &chr) == 2
				&& seen.insert(chr).second) {
			out.push_back({chr, frame});
		}
	}
	return out;
}

TEST(ChrTacticsProgram, GuardDetectsJudgesSafetyOrdersQuipsWaitsAndDuplicatesItself)
{
	const std::string dir = "chr_tactics_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// H holds the pistol in its right hand (a setup pickup held by chr 100, flag 0x4000), so its clone gets one too.
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kCarried, 20).c_str()));
	ASSERT_EQ(0, system(guardPistolCommand(dir).c_str()));
	// 010b set a character's team (chr, team), 0145 rebuild teams, 0146 rebuild squadrons, 00a4 set chrflags (four
	// bytes), 0128 detect enemy (distance / 10, label), 0129 if safety below (threshold, label), 0020 run to pad
	// (high, low), 0032 if stopped, 0132 set intent (intent, keep orders), 0133 team orders (unused, label), 0131 raise
	// the squad's alertness (amount: the mates within 1000 count as near for the quip), 0130 quip (chr, row, chance,
	// gap, nearby mode 1: with mates near, none talking; flags, text row, colour), 00b6 restart timer, 00bd if timer above (three
	// bytes of 60ths, label), 00ca duplicate (chr, list high, low, four flag bytes: 0x10 lets it appear in sight, label);
	// 0134 if orders (unused, order, label); 0002 label, 0003 yield, 0001 goto.
	const std::string h = "0x401:0x010b.253.2,0x010b.101.128,0x010b.102.128,0x0145,0x0146,0x00a4.0.0.0.2,"
						  "0x0002.0,0x0128.255.1,0x0003,0x0001.0,"
						  "0x0002.1,0x0129.5.2,0x0020.0.7,0x0001.90,"
						  "0x0002.2,0x0020.0.5,0x0002.3,0x0003,0x0032.4,0x0001.3,"
						  "0x0002.4,0x010b.101.2,0x010b.102.2,0x0145,0x0129.5.5,0x0020.0.6,0x0001.6,"
						  "0x0002.5,0x0020.0.7,0x0001.90,"
						  "0x0002.6,0x0003,0x0032.7,0x0001.6,"
						  "0x0002.7,0x0132.8.0,0x0133.0.8,0x0001.90,"
						  "0x0002.8,0x0131.200,0x0130.253.0.255.0.1.0.0.0,0x00b6,"
						  "0x0002.9,0x0003,0x00bd.0.0.120.10,0x0001.9,"
						  "0x0002.10,0x00ca.253.0x4.0x3.0.0.0.0x10.11,0x0001.90,"
						  "0x0002.11,0x0020.0.5,"
						  "0x0002.90,0x0003,0x0001.90,0x0004";
	const std::string mate = "0x402:0x0132.1.0,0x0002.9,0x0003,0x0134.0.9.20,0x0134.0.14.21,0x0001.9,"
							 "0x0002.20,0x0020.0.11,0x0001.90,0x0002.21,0x0020.0.12,0x0002.90,0x0003,0x0001.90,0x0004";
	const std::string clone = "0x403:0x0002.9,0x0003,0x0001.9,0x0004";
	// Pads 4 H's start, 5 and 6 the right answers' pads, 7 the wrong answers', 8 and 9 the mates' (9 behind the
	// player, who looks along +z), 10 the player's, 11 and 12 where a mate given orders 9 or 14 runs.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 10 --pad 1:200:0:200 "
		"--pad 1:500:0:200 --pad 1:500:0:400 --pad 1:200:0:400 --pad 1:700:0:300 --pad 1:700:0:-450 "
		"--pad 1:900:0:-400 --pad 1:600:0:0 --pad 1:600:0:-200 " + guard(4, 0x401) + guard(8, 0x402) + guard(9, 0x402) + " --ailist " + h + " --ailist "
		+ mate + " --ailist " + clone + " --object weapon_pickup,100," + kCarried
		+ ",pickup.weapon@base:raduvu2,base.flags=0x4000").c_str()));
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "tactics", "timeout_seconds": 240, "verbose": 1, )"
									  << R"("input_sequence": [{"at_frame": 900, "type": "exit"}]})";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step --debug-seed 139 --smoke walk.json",
		"SMOKE: result=", 240);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: setupLoadStage complete",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *op : {"0x010b", "0x0145", "0x0146", "0x0128", "0x0129", "0x0132", "0x0133", "0x0130", "0x00b6",
			 "0x00bd", "0x00ca"}) {
		EXPECT_EQ(std::string::npos, log.find(std::string("CHRAI: command ") + op + " is not built")) << op;
	}
	for (const char *bad : {"FATAL", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	// The branches: alone below 5 (pad 5), with two mates not (pad 6), then after the clone back to pad 5.
	const std::vector<Went> went = wentTo(log, 100);
	ASSERT_GE(went.size(), 3u) << log;
	EXPECT_TRUE(at(went[0], kPad5)) << log;
	EXPECT_TRUE(at(went[1], kPad6)) << log;
	EXPECT_TRUE(at(went[2], kPad5)) << log;
	for (const Went &w : went) {
		EXPECT_FALSE(at(w, kPad7)) << "a wrong branch, frame " << w.frame;
	}
	// The orders: 9 to the mate in the player's view (at 50), 14 to the one behind it.
	const std::vector<Went> m101 = wentTo(log, 101), m102 = wentTo(log, 102);
	ASSERT_EQ(m101.size(), 1u) << log;
	ASSERT_EQ(m102.size(), 1u) << log;
	EXPECT_TRUE(at(m101[0], kPad11)) << log;
	EXPECT_TRUE(at(m102[0], kPad12)) << log;
	// The clone: a new number in the trace, after H reached pad 6 and waited its 2 s.
	int clonefirst = -1;
	for (const auto &c : tracedChrs(log)) {
		if (c.first != 100 && c.first != 101 && c.first != 102 && c.first >= 0) {
			clonefirst = c.second;
		}
	}
	ASSERT_GE(clonefirst, 0) << log;
	EXPECT_GE(clonefirst, went[1].frame + 120) << log;
	// The duplicate's own line names the same new number and what it was given: the pistol (weapon 2) in the right
	// hand; the fixture body has no left hand, so no second gun and no pair.
	const std::string dupkey = "CHRAI: chrnum=100 duplicated as chrnum=";
	const size_t dupat = log.find(dupkey);
	ASSERT_NE(dupat, std::string::npos) << log;
	int dupnum = -1, right = 0, left = 0, paired = -1, hat = -1;
	ASSERT_EQ(5, sscanf(log.c_str() + dupat + dupkey.size(), "%d weapons=%d,%d paired=%d hat=%d", &dupnum, &right,
					 &left, &paired, &hat));
	EXPECT_EQ(log.find(dupkey, dupat + 1), std::string::npos) << "one clone only";
	for (const auto &c : tracedChrs(log)) {
		if (c.first != 100 && c.first != 101 && c.first != 102 && c.first >= 0) {
			EXPECT_EQ(c.first, dupnum);
		}
	}
	EXPECT_EQ(right, 2);
	EXPECT_EQ(left, -1);
	EXPECT_EQ(paired, 0);
	EXPECT_EQ(hat, 0);
	// The quip was asked for, once, before the wait on the timer. The stage's level graph is active, so its gate
	// serves the command: row 0's sound (918) is none of the fixture's exported sounds, so the gate reports it and
	// consumes the command instead of playing a sound the catalog does not hold.
	const std::string quipkey =
		"cannot say_quip AI action for 'base:fixture_world' (unresolved quip audio catalog id for runtime audio 918";
	const size_t quipat = log.find(quipkey);
	ASSERT_NE(quipat, std::string::npos) << log;
	EXPECT_EQ(log.find(quipkey, quipat + 1), std::string::npos) << "one quip only";
	EXPECT_LT(quipat, dupat);
}

} // namespace
