// The program on the fixture ROM, headless and with LeakSanitizer on, playing
// the fixture stage served as solo stage 0x30 with the fixture weapon set:
// its intro names two spawn pads and gives a pistol, a second gun and a
// throwable with their ammunition. A --smoke script drives the player
// through the program's own input path: it fires and reloads the pistol,
// cycles to the other two weapons, holds the active menu open, moves the
// mouse up to the pistol's slot and releases, opens the menu again by holding
// next-weapon and picks the throwable with the mouse, then walks off the
// floor into the hole in front of the start pad. The kill plane forces the death and
// the solo stage ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* How often the log holds `what`. */
int count(const std::string &log, const std::string &what)
{
	int n = 0;
	for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
		n++;
	}
	return n;
}

/* The log from `from` on to `to` (both searched from the start; the end of the log when `to` is missing). */
std::string between(const std::string &log, const std::string &from, const std::string &to)
{
	const size_t a = log.find(from);
	if (a == std::string::npos) {
		return "";
	}
	const size_t b = log.find(to, a);
	return log.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST(PlayerSpawnProgram, IntroWeaponsFireReloadCycleAndMenuPicksBeforeTheKillPlaneEndsTheStage)
{
	const std::string dir = "player_spawn_weapons";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Pad 0 stands at (300, 0, 0) looking along +z, the hole in front of it; pad 3 is the second spawn pad.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir,
						"--floor-hole 1:100:100:500:500 --solo-stage 0x30 --spawn 0 --spawn 3 --weapon-set").c_str()));
	// The first event leaves a slow start well behind: the stage must stand before it. The menu's mouse motion
	// (upwards, three steps well past the menu's dead zone together) leaves the slot the held d-pad chose below.
	std::ofstream(dir + "/weapons.json") << R"({"scenario_name": "weapons", "timeout_seconds": 90, "verbose": 1,
		"input_sequence": [
		{"at_ms": 9000, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_ms": 9500, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_ms": 10000, "type": "action", "name": "Reload"},
		{"at_ms": 11000, "type": "action", "name": "WeaponNext"},
		{"at_ms": 12000, "type": "action", "name": "WeaponNext"},
		{"at_ms": 13000, "type": "action", "name": "DpadDown", "action": "press"},
		{"at_ms": 13300, "type": "mouse_move", "dx": 0, "dy": -150},
		{"at_ms": 13350, "type": "mouse_move", "dx": 0, "dy": -150},
		{"at_ms": 13400, "type": "mouse_move", "dx": 0, "dy": -150},
		{"at_ms": 14000, "type": "action", "name": "DpadDown", "action": "release"},
		{"at_ms": 14500, "type": "action", "name": "WeaponNext", "action": "press"},
		{"at_ms": 15100, "type": "mouse_move", "dx": -150, "dy": 0},
		{"at_ms": 15150, "type": "mouse_move", "dx": -150, "dy": 0},
		{"at_ms": 15200, "type": "mouse_move", "dx": -150, "dy": 0},
		{"at_ms": 15800, "type": "action", "name": "WeaponNext", "action": "release"},
		{"at_ms": 16500, "type": "action", "name": "MoveForward", "action": "press"}]})";
	const int rc = fixturestage::runHeadless(dir,
			"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke weapons.json",
			"endscreenPrepare", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string gave = "GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave ";
	const std::string wpn = "LOG.WPN.DIAG: ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		gave + "R=2 L=-1 default=2",
		gave + "R=11 L=-1 default=2",
		gave + "R=30 L=-1 default=2",
		"SPAWN: summary stage=0x30 npts=2",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		// The first intro weapon is drawn.
		wpn + "bgunEquipWeapon enter player=0 wpn=2 cur_wpn=0",
		"SMOKE: action press id=20 at_ms=9000",
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=2",
		"SMOKE: action tap-press id=23 at_ms=10000",
		wpn + "bgunSetState player=0 hand=0 0->1 valid=1 wpn=2",
		wpn + "bgunSetState player=0 hand=0 1->0 valid=1 wpn=2",
		"SMOKE: action tap-press id=33 at_ms=11000",
		wpn + "bgunEquipWeapon enter player=0 wpn=11 cur_wpn=2",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=11",
		"SMOKE: action tap-press id=33 at_ms=12000",
		wpn + "bgunEquipWeapon enter player=0 wpn=30 cur_wpn=11",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=30",
		"SMOKE: action press id=17 at_ms=13000",
		"SMOKE: mouse move dxy=(0,-150) at_ms=13300",
		"SMOKE: action release id=17 at_ms=14000",
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=2 cur_gunctrl_wpn=30",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=2",
		// Held next-weapon opens the menu as well and keeps it open; the mouse goes left to the throwable.
		"SMOKE: action press id=33 at_ms=14500",
		"SMOKE: action release id=33 at_ms=15800",
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=30 cur_gunctrl_wpn=2",
		"SMOKE: action press id=0 at_ms=16500",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SYS: quit requested",
		"shutdown",
	}));
	// The intro gives each weapon once; nothing is equipped while the menu is held open, and its release asks for
	// the pistol the mouse chose, not the gun below that the held d-pad chose first.
	EXPECT_EQ(3, count(log, gave)) << log;
	const std::string menu = between(log, "SMOKE: action press id=17", "SMOKE: action release id=17");
	EXPECT_EQ(0, count(menu, "bgunEquipWeapon")) << menu;
	EXPECT_EQ(1, count(between(log, "SMOKE: action release id=17", "SMOKE: action press id=33 at_ms=14500"),
						  "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << log;
	// The long hold is no tap: it cycles nothing, and the menu it opened equips once, on its release.
	const std::string hold = between(log, "SMOKE: action press id=33 at_ms=14500", "SMOKE: action press id=0");
	EXPECT_EQ(0, count(hold, "bgunEquipWeapon enter player=0 wpn=11")) << hold;
	EXPECT_EQ(1, count(hold, "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << hold;
	EXPECT_EQ(0, count(between(log, "SMOKE: action press id=33 at_ms=14500", "SMOKE: action release id=33 at_ms=15800"),
						  "bgunEquipWeapon")) << hold;

	EXPECT_EQ(1, count(log, "KILLPLANE:")) << log;
	EXPECT_EQ(1, count(log, "LOAD: lv entering stage load sequence")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
