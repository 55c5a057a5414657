/*
 * A simulant's spawn fade-in in the program: the fixture stage served as
 * the arena, one simulant with the fixture image's body and head placed in
 * front of the player on the fixed step. At its first frame it is drawn at
 * alpha 0; the beam tick counts its 120 sixtieths down, so three seconds on
 * its figure shows where it stands. A guard shot by the player bleeds sparks
 * of its body's blood colour at the hit point and flinches.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

} // namespace

bool white(screencap::Rgb p)
{
	return p.r >= 235 && p.g >= 235 && p.b >= 235;
}

namespace {

const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";
// What the armed guard carries, drawn as a 40-unit box.
const char *const kCarried = "base:model_unlabeled_a_variant_d";

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

/* The fixture image's pistol as a guard's gun: its exported record with weapon flag 0x10 (a gun a guard can use)
 * added, in an archive of its own that replaces the base one. The fixture's record is the player's pistol and lacks
 * the flag, so a guard holding it holds nothing it can use. */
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

} // namespace

/*
 * The legacy character-damages-character command from two guards' lists at their first frame: guard 100 holds the
 * pistol (a setup pickup held by it, flag 0x4000) and strikes guard E (102) at hit part 3, unarmed guard 101 tries
 * hit part 5, the unarmed one first (the victim stands on the ground by then). The scenario graph's gate, which
 * notes its first strike, applies nothing for the unarmed guard; then one damage line names the pistol with its
 * damage at guard E's position (its hit part the one the strike's direction finds on the body).
 */
TEST(ChrWoundsProgram, AListsDamageCommandStrikesWithTheHeldGunAndAnUnarmedGuardDealsNothing)
{
	const std::string dir = "chr_wounds_damagechr";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kCarried, 200).c_str()));
	ASSERT_EQ(0, system(guardPistolCommand(dir).c_str()));
	// Yields (0003), 001A attacker, victim, hit part; then idle: 0002 label, 0003 yield, 0001 goto, 0004 end.
	const std::string idle = "0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string wait = "0x0003,0x0003,0x0003,0x0003,0x0003,";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:160:0:400 "
		"--pad 1:360:0:400 --pad 1:600:0:300" + guard(4, 0x402) + guard(5, 0x403) + guard(6, 0x401)
		+ " --ailist 0x401:" + idle + " --ailist 0x402:" + wait + wait + "0x001A.100.102.3," + idle
		+ " --ailist 0x403:" + wait + "0x001A.101.102.5," + idle + " --object weapon_pickup,100," + kCarried
		+ ",pickup.weapon@base:raduvu2,base.flags=0x4000").c_str()));
	std::ofstream(dir + "/strike.json") << R"({"scenario_name": "strike", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [{"at_frame": 90, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke strike.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"CHR: chrnum=102 made on pad 6 at (600, 100, 300)",
		"SETUP: setupLoadStage complete",
		"SCENARIO.GRAPH: AI action chr_damage_chr attacker=101 attacker_chr_rows=3 source_attacker_chr=101 victim=102 "
		"victim_chr_rows=3 source_victim_chr=102 hitpart=5 applied=0 ",
		"COMBAT: chrDamage sender=NPC receiver=NPC pos=(600,0,300) dmg_raw=1.00 ",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "COMBAT: chrDamage sender=")) << "the unarmed guard deals nothing\n" << log;
	const size_t at = log.find("COMBAT: chrDamage sender=");
	ASSERT_NE(std::string::npos, at);
	float x, y, z, dmg, hp, maxhp, shield;
	int weapon, hitpart;
	ASSERT_EQ(9, sscanf(log.c_str() + at,
					  "COMBAT: chrDamage sender=NPC receiver=NPC pos=(%f,%f,%f) dmg_raw=%f hp=%f/%f shield=%f "
					  "weapon=%d hitpart=%d",
					  &x, &y, &z, &dmg, &hp, &maxhp, &shield, &weapon, &hitpart))
		<< log.substr(at, 200);
	EXPECT_GE(hitpart, 1) << "a part of guard E's body";
	EXPECT_EQ(2, weapon) << "the pistol's gun settings";
	EXPECT_FLOAT_EQ(1.0f, dmg) << "the pistol's primary damage in the fixture's record";
	for (const char *bad : {"CHRCRASH:", "FATAL", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

TEST(ChrWoundsProgram, ASpawnedSimulantIsNotDrawnAtItsFirstFrameAndIsThreeSecondsOn)
{
	const std::string dir = "chr_wounds_fadein";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// The simulant spawns at the first frame and is held in front of the player for 180 frames.
	std::ofstream(dir + "/fade.json") << R"({"scenario_name": "fade", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 1, "type": "capture", "file": "first.png"},
		{"at_frame": 180, "type": "capture", "file": "later.png"},
		{"at_frame": 181, "type": "exit"}]})";
	remove((dir + "/first.png").c_str());
	remove((dir + "/later.png").c_str());
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 1 --debug-auto-start-match "
		"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat --debug-place-bot-near-player "
		"--smoke fade.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"SMOKE: captured frame 1 to first.png (640x480)",
		"BOOT: --debug-place-bot-near-player consumed: ",
		"SMOKE: captured frame 180 to later.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *bad : {"CHRCRASH:", "FATAL", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"chrTickBeams", "chrBruise", "chrHandleJointPositioned", "chrDisfigure",
		"chrTickPoisoned", "chrDropItemsForOwnerReap", "chrDropConcealedItems", "chrGetBloodColour", "chrSetPoisoned",
		"chrDrZudedoEmitSparks"});

	screencap::Image first, later;
	ASSERT_TRUE(screencap::readPng(dir + "/first.png", &first)) << "no first capture";
	ASSERT_TRUE(screencap::readPng(dir + "/later.png", &later)) << "no later capture";
	const screencap::Box win{0, 0, 639, 479};
	EXPECT_EQ(0u, screencap::regions(first, win, white, 50).size()) << "at alpha 0 the simulant is not drawn";
	// Three seconds on its fade has run out: its white figure stands upright in the middle of the view.
	const std::vector<screencap::Region> figures = screencap::regions(later, win, white, 2000);
	ASSERT_EQ(1u, figures.size()) << "the simulant's figure";
	const screencap::Region &f = figures[0];
	EXPECT_NEAR(f.cx, 320, 60);
	EXPECT_GT(f.box.y1 - f.box.y0, f.box.x1 - f.box.x0) << "a figure standing up";
}


namespace {

/*
 * Guard D, straight ahead of the start pad, shot by the player. The fixture body drawn boxed with head boxes (hit
 * part 8): the player's head shot kills at once (its damage is 25-fold), and a head hit flinches the head. One tap
 * kills, a second hits the body where it fell; each hit's picture is taken 12 frames after it (the shot leaves on
 * the tap's frame), one before the first shot.
 */
const int kTaps[] = {110, 150};
constexpr int kBeforeFrame = 100;
constexpr int kSparkDelay = 12;
constexpr int kShotExitFrame = 190;

/* Body 86 bleeds the common red: chrGetBloodColour's row for it gives the blood sparks 0x401010 (their base). */
constexpr int kBloodR = 0x40, kBloodG = 0x10, kBloodB = 0x10;

/* Within 16 of the blood sparks' colour in each channel (the white figure, the stage's floor, its sky and the
 * crosshair are not). */
bool blood(screencap::Rgb p)
{
	return std::abs(p.r - kBloodR) <= 16 && std::abs(p.g - kBloodG) <= 16 && std::abs(p.b - kBloodB) <= 16;
}

std::string hitFile(int tap)
{
	return "hit" + std::to_string(tap + kSparkDelay) + ".png";
}

std::string shotScript()
{
	std::vector<std::pair<int, std::string>> events = {
		{kBeforeFrame, R"("type": "capture", "file": "before.png")"}, {kShotExitFrame, R"("type": "exit")"}};
	for (const int t : kTaps) {
		events.push_back({t, R"("type": "action", "name": "FirePrimary", "action": "press")"});
		events.push_back({t + 4, R"("type": "action", "name": "FirePrimary", "action": "release")"});
		events.push_back({t + kSparkDelay, R"("type": "capture", "file": ")" + hitFile(t) + "\""});
	}
	std::stable_sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
	std::string s = R"({"scenario_name": "wounds", "timeout_seconds": 120, "verbose": 1, "fixed_step": true,
		"seed": 1, "input_sequence": [)";
	for (size_t i = 0; i < events.size(); i++) {
		s += (i ? ", " : "") + std::string(R"({"at_frame": )") + std::to_string(events[i].first) + ", "
			+ events[i].second + "}";
	}
	return s + "]}";
}

/* Where the numpy view reference (tests/fixtures/bodyview_ref.py) puts world points on the 640 x 480 window seen
 * from the start pad's eye (300, 159, 0), looking 4 degrees down along +z at field of view 60: each point as a
 * 4-unit square about it across the view; screen x and y of its centre, empty without numpy. */
std::vector<std::pair<double, double>> projectPoints(const std::vector<std::vector<float>> &points)
{
	std::vector<std::string> cases;
	for (const auto &p : points) {
		char c[160];
		snprintf(c, sizeof c, "640 480 60 300 159 0 0 -0.0697565 0.9975641 %.2f %.2f %.2f 0 4 4", p[0], p[1] - 2,
			p[2]);
		cases.push_back(c);
	}
	std::vector<std::pair<double, double>> out;
	for (const auto &v : pyref::run("bodyview_ref.py", cases)) {
		if (v.size() != 4 || v[1] <= 0) {
			return {};
		}
		out.push_back({v[0], (v[2] + v[3]) / 2});
	}
	return out;
}

/* The blood-coloured pixels of a capture within `r` of a screen point, with their mean colour. */
struct BloodCount {
	int n = 0;
	double r = 0, g = 0, b = 0;
};

BloodCount bloodAround(const screencap::Image &img, double cx, double cy, int r)
{
	BloodCount c;
	for (int y = (int)cy - r; y <= (int)cy + r; y++) {
		for (int x = (int)cx - r; x <= (int)cx + r; x++) {
			if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
				continue;
			}
			const screencap::Rgb p = img.at(x, y);
			if (blood(p)) {
				c.n++, c.r += p.r, c.g += p.g, c.b += p.b;
			}
		}
	}
	if (c.n) {
		c.r /= c.n, c.g /= c.n, c.b /= c.n;
	}
	return c;
}

} // namespace

/*
 * The player (the weapon set's gun, FirePrimary taps on the fixed step) shoots guard D dead. Each hit throws the
 * body's blood sparks at the hit point: 12 frames on, the capture shows pixels of the blood sparks' colour round
 * where numpy puts the logged hit point, and none were there before the first shot. The head hit flinches the head:
 * the trace's flinch counter, idle (-1) before, runs after the hit and is back to -1 once it passed 29.
 */
TEST(ChrWoundsProgram, ThePlayerShootsAGuardDeadAndEachHitSparksInItsBloodColourWhileItFlinches)
{
	const std::string dir = "chr_wounds_shot";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --boxed-body --boxed-head --body-joints "
		"--chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	const std::string idle = "0x0002.9,0x0003,0x0001.9,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:0:400"
		+ guard(4, 0x401) + " --ailist 0x401:" + idle).c_str()));
	std::ofstream(dir + "/wounds.json") << shotScript();
	remove((dir + "/before.png").c_str());
	for (const int t : kTaps) {
		remove((dir + "/" + hitFile(t)).c_str());
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke wounds.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"CHR: chrnum=100 made on pad 4 at (300, 100, 400) ground 0 room 1",
		"SMOKE: captured frame 100 to before.png (640x480)",
		"COMBAT: PLAYER_HIT chr=",
		"COMBAT: DMG_APPLIED dmg_scaled=200.00 hp_after=200.00/4.00 dead=YES",
		"SMOKE: captured frame 122 to hit122.png (640x480)",
		"COMBAT: PLAYER_HIT chr=",
		"SMOKE: captured frame 162 to hit162.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(2, programrun::count(log, "COMBAT: PLAYER_HIT chr=")) << log;
	for (const char *bad : {"CHRCRASH:", "FATAL", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"chrTickBeams", "chrBruise", "chrHandleJointPositioned", "chrDisfigure",
		"chrTickPoisoned", "chrDropItemsForOwnerReap", "chrDropConcealedItems", "chrGetBloodColour", "chrSetPoisoned",
		"chrDrZudedoEmitSparks"});

	// The hits: each a head hit with its blood bursts (types 2 and 3) at the logged point.
	std::vector<std::vector<float>> hits;
	for (size_t at = log.find("COMBAT: PLAYER_HIT chr="); at != std::string::npos;
			at = log.find("COMBAT: PLAYER_HIT chr=", at + 1)) {
		const size_t p = log.find(" pos=(", at);
		float x, y, z;
		int hitpart;
		ASSERT_EQ(3, sscanf(log.c_str() + p, " pos=(%f,%f,%f)", &x, &y, &z)) << log.substr(at, 200);
		const size_t hp = log.find(" hitpart=", at);
		ASSERT_EQ(1, sscanf(log.c_str() + hp, " hitpart=%d", &hitpart));
		EXPECT_EQ(8, hitpart) << "a head hit";
		hits.push_back({x, y, z});
	}
	ASSERT_EQ(2u, hits.size());
	EXPECT_EQ(2, programrun::count(log, "SPARKS: burst of type 2 (5 sparks) in room 1 at (")) << log;
	EXPECT_EQ(2, programrun::count(log, "SPARKS: burst of type 3 (4 sparks) in room 1 at (")) << log;

	// The trace's flinch: idle before the hit, running after it, back to idle within 30 frames of it.
	std::vector<std::pair<size_t, int>> flinches; // log offset, flinch
	int lastAct = -1;
	for (size_t at = log.find("CHR.TRACE: smoke frame60="); at != std::string::npos;
			at = log.find("CHR.TRACE: smoke frame60=", at + 1)) {
		int frame, chrnum, act;
		if (sscanf(log.c_str() + at, "CHR.TRACE: smoke frame60=%d chr=%d act=%d", &frame, &chrnum, &act) != 3
				|| chrnum != 100) {
			continue;
		}
		const size_t f = log.find(" flinch=", at);
		int flinch;
		ASSERT_EQ(1, sscanf(log.c_str() + f, " flinch=%d", &flinch)) << log.substr(at, 200);
		flinches.push_back({at, flinch});
		lastAct = act;
	}
	const size_t firstHit = log.find("COMBAT: PLAYER_HIT chr=");
	ASSERT_GE(flinches.size(), 3u) << log;
	size_t i = 0;
	for (; i < flinches.size() && flinches[i].first < firstHit; i++) {
		EXPECT_EQ(-1, flinches[i].second) << "no flinch before the hit";
	}
	ASSERT_GT(i, 0u) << "a trace before the hit";
	ASSERT_LT(i, flinches.size());
	EXPECT_GT(flinches[i].second, 0) << "the flinch runs after the hit";
	EXPECT_LE(flinches[i].second, 29);
	EXPECT_EQ(-1, flinches.back().second) << "and is over by the end";
	EXPECT_EQ(5, lastAct) << "guard D lies dead";

	screencap::Image before, after[2];
	ASSERT_TRUE(screencap::readPng(dir + "/before.png", &before));
	for (int k = 0; k < 2; k++) {
		ASSERT_TRUE(screencap::readPng(dir + "/" + hitFile(kTaps[k]), &after[k])) << hitFile(kTaps[k]);
	}
	const auto spots = projectPoints(hits);
	if (spots.size() != 2) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	constexpr int kAround = 45;
	for (int k = 0; k < 2; k++) {
		// The bursts spread some 40 pixels round the hit point in 12 frames; the figure hides those behind its face.
		const BloodCount none = bloodAround(before, spots[k].first, spots[k].second, kAround);
		EXPECT_EQ(0, none.n) << "no blood before the first shot round hit " << k;
		const BloodCount c = bloodAround(after[k], spots[k].first, spots[k].second, kAround);
		EXPECT_GT(c.n, 100) << "the sparks of hit " << k << " round (" << spots[k].first << ", " << spots[k].second
							<< ")";
		EXPECT_NEAR(kBloodR, c.r, 12) << k;
		EXPECT_NEAR(kBloodG, c.g, 12) << k;
		EXPECT_NEAR(kBloodB, c.b, 12) << k;
		// Nowhere else: what shows of the blood colour on screen lies round the hit point.
		const BloodCount wide = bloodAround(after[k], spots[k].first, spots[k].second, 3 * kAround);
		EXPECT_EQ(wide.n, c.n) << "blood pixels away from hit " << k;
	}
}
