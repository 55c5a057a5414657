// The program on the fixture stage served as solo stage 0x30 with one weapon
// of the setup lying ahead of the start pad, drawn with the data folder's
// mesh archive (an OBJ box standing for the crate model). A --smoke script
// on the fixed step captures the weapon ahead and walks player 0 onto it and
// back. The pickup collects and frees it, the second capture shows the
// floor where it lay, and the statistics file written at the exit counts
// one weapon picked up. The verbose log names no stand-in of the object
// damage and pickup services.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <ctype.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "wall_camera.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using wallcam::white;

/* White pixels above the view's bottom band and left of the HUD's counts and gauge (whose full units can be nearly
 * white): the weapon's box, drawn with the white crate mesh. */
screencap::Box whiteBox(const screencap::Image &img, int *count)
{
	screencap::Box b{1 << 30, 1 << 30, -1, -1};
	*count = 0;
	for (int y = 0; y < 455; y++) {
		for (int x = 0; x < 500; x++) {
			if (white(img.at(x, y))) {
				b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
				(*count)++;
			}
		}
	}
	return b;
}

/* A run of the program on the stage served as 0x30 with a --smoke script of before.png and after.png: its log, the
 * two captures and the white box in the first. */
struct BoxRun {
	std::string log;
	screencap::Image before, after;
	screencap::Box box{};
};

/* Runs the script to its exit; the box must be in the first capture. */
void runSeeingTheBox(const std::string &dir, const std::string &script, BoxRun *run)
{
	remove((dir + "/save/playerstats.json").c_str());
	const int rc = fixturestage::runBeforeAndAfter(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke "
		+ script, &run->before, &run->after);
	run->log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << run->log;
	ASSERT_FALSE(::testing::Test::HasFailure()) << "no capture";
	int seen = 0;
	run->box = whiteBox(run->before, &seen);
	ASSERT_GT(seen, 0) << "the box is not in the first capture\n" << run->log;
}

/* The object damage, pickup and use services run real: no stand-in of theirs in the log. */
void expectRealServices(const std::string &log)
{
	for (const char *name : {"objDamage", "objTakeGunfire", "func0f085050", "objCheckDestroyed", "objHit",
			 "propExplode", "glassDestroy", "objDeform", "modelFreeVertices", "func0f091030", "doorIsPadlockFree",
			 "propsTestForPickup", "propPickupByPlayer", "ammoHandlePickup", "weaponGetPickupAmmoQty",
			 "propFindForInteract", "currentPlayerInteract", "objTestForInteract", "propobjInteract",
			 "propGetActionUseHoldThresholdMs", "propFindForUplink", "ammotypePlayPickupSound",
			 "currentPlayerQueuePickupWeaponHudmsg"}) {
		const std::string line = std::string("STANDIN: ") + name;
		for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
			const char next = at + line.size() < log.size() ? log[at + line.size()] : '\n';
			const bool exact = !isalnum((unsigned char)next) && next != '_';
			EXPECT_FALSE(exact) << line << "\n" << log;
		}
	}
}

TEST(ObjPickupProgram, WalkingOntoTheWeaponAheadPicksItUpRemovesItFromTheViewAndCountsIt)
{
	const std::string dir = "obj_pickup_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// Pad 4, after the description's four: 300 units ahead of the start pad (the player looks along +z).
	const std::string options = std::string("--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:0:300 "
		"--object weapon_pickup,4,") + fixturestage::kCrateModel + ",pickup.weapon@base:raduvu2";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// About 280 units forward (onto the weapon), then as long back.
	fixturestage::writeWalkThereAndBackByFrame(dir);

	BoxRun run;
	runSeeingTheBox(dir, "walk.json", &run);
	if (HasFatalFailure()) {
		return;
	}
	const std::string &log = run.log;
	const screencap::Image &after = run.after;
	const screencap::Box &weapon = run.box;

	EXPECT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=8 pad=4 placed at (300.0,0.0,300.0) room=1",
		"SETUP: prop iteration done (1 objects)",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=0 ",
		// The pickup sounds (a gun's sound) and frees the weapon (tick operation 1). The weapon set holds this
		// weapon already: its message is the ammunition's it gives (flags 1).
		"PICKUP.SOUND: player=0 sound=232",
		"PICKUP.HUDMSG: player=0 flags=1 text=\"",
		"PICKUP: player=0 object type=8 pad=4 op=1",
		"SMOKE: action release id=1 ",
		"SMOKE: captured frame 438 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
		"STATS: saved",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "PICKUP: ")) << log;
	EXPECT_EQ(1, programrun::count(log, "PICKUP.SOUND: ")) << log;
	EXPECT_EQ(1, programrun::count(log, "PICKUP.HUDMSG: ")) << log;
	EXPECT_EQ(std::string::npos, log.find("text=\"\"")) << "an empty pickup message\n" << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	expectRealServices(log);

	// The weapon lay ahead, across the view's middle column and whole above the bottom band; back at the start its
	// box shows the floor.
	EXPECT_LT(weapon.x0, 320);
	EXPECT_GT(weapon.x1, 320);
	EXPECT_LT(weapon.y1, 450);
	int left = 0;
	for (int y = weapon.y0; y <= weapon.y1; y++) {
		for (int x = weapon.x0; x <= weapon.x1; x++) {
			left += white(after.at(x, y));
		}
	}
	EXPECT_EQ(0, left) << "the picked-up weapon is still drawn";

	// python3 reads the statistics file the program wrote at the exit.
	const std::string check = dir + "/check.py";
	std::ofstream(check) << "import json, sys\n"
		"s = json.load(open(sys.argv[1] + '/save/playerstats.json'))\n"
		"print('weapons=%d items=%d' % (s.get('items.weapons_picked_up', 0), s.get('items.picked_up', 0)))\n";
	const std::string out = dir + "/check.txt";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + check + "' '" + dir + "' > '" + out + "' 2>&1").c_str()))
		<< programrun::readFile(out);
	EXPECT_EQ("weapons=1 items=1\n", programrun::readFile(out));
}

/*
 * An item that walking over does not collect (flags 0x80000), held upright 120 units up on a pad 180 units ahead
 * (flag 0x8: no floor search), where it is both in view and within the use's reach of 200: nothing picks it up
 * while the player stands; holding the use action past its hold time (a tap reloads) does, and it leaves the
 * view.
 */
TEST(ObjPickupProgram, TheUseActionPicksUpTheItemAheadThatWalkingDoesNotCollect)
{
	const std::string dir = "obj_use_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	const std::string options = std::string("--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:120:180 "
		"--object weapon_pickup,4,") + fixturestage::kCrateModel + ",pickup.weapon@base:raduvu2,base.flags=0x80008";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// The view two and a half seconds after the use began.
	fixturestage::writeHoldUseByFrame(dir, 270);

	BoxRun run;
	runSeeingTheBox(dir, "use.json", &run);
	if (HasFatalFailure()) {
		return;
	}
	const std::string &log = run.log;
	const screencap::Image &after = run.after;
	const screencap::Box &item = run.box;

	EXPECT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=8 pad=4 placed at (300.0,120.0,180.0) room=1",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=24 ",
		"PICKUP: player=0 object type=8 pad=4 op=1",
		"SMOKE: action release id=24 ",
		"SMOKE: captured frame 270 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "PICKUP: ")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	expectRealServices(log);

	// The item stood ahead across the view's middle column; after the use its box shows the wall behind.
	EXPECT_LT(item.x0, 320);
	EXPECT_GT(item.x1, 320);
	int left = 0;
	for (int y = item.y0; y <= item.y1; y++) {
		for (int x = item.x0; x <= item.x1; x++) {
			left += white(after.at(x, y));
		}
	}
	EXPECT_EQ(0, left) << "the used item is still drawn";
}

} // namespace
