// The program on the fixture ROM, headless and with LeakSanitizer on, playing
// the fixture stage served as solo stage 0x30 with the fixture weapon set:
// its intro names two spawn pads and gives a pistol, a second gun and a
// throwable with their ammunition. A frame-keyed --smoke script on the fixed
// step drives the player through the program's own input path: it fires and
// reloads the pistol, cycles to the other two weapons, holds the active menu
// open, moves the mouse up to the pistol's slot and releases, opens the menu
// again by holding next-weapon and picks the throwable with the mouse, pauses
// and resumes, then walks off the floor into the hole in front of the start
// pad. The kill plane forces the death and the solo stage ends.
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
using programrun::count;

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
	// On the fixed step the stage stands in the first frames, well before the first event at frame 120 (2 s of game
	// time). The menu's mouse motion (upwards, three steps well past the menu's dead zone together) leaves the slot
	// the held d-pad chose below. The walk into the hole ends the stage well before the exit.
	const struct {
		int frame;
		const char *event;
	} events[] = {
		{ 120, R"("type": "action", "name": "FirePrimary", "action": "press")" },
		{ 150, R"("type": "action", "name": "FirePrimary", "action": "release")" },
		{ 180, R"("type": "action", "name": "Reload")" },
		{ 240, R"("type": "action", "name": "WeaponNext")" },
		{ 300, R"("type": "action", "name": "WeaponNext")" },
		{ 360, R"("type": "action", "name": "DpadDown", "action": "press")" },
		{ 378, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 381, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 384, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 420, R"("type": "action", "name": "DpadDown", "action": "release")" },
		{ 450, R"("type": "action", "name": "WeaponNext", "action": "press")" },
		{ 486, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 489, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 492, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 528, R"("type": "action", "name": "WeaponNext", "action": "release")" },
		{ 570, R"("type": "key", "key": "Escape")" },
		{ 750, R"("type": "key", "key": "Escape")" },
		{ 840, R"("type": "action", "name": "MoveForward", "action": "press")" },
		{ 1200, R"("type": "exit")" },
	};
	std::string script = R"({"scenario_name": "weapons", "timeout_seconds": 120, "verbose": 1, "fixed_step": true, )"
		R"("seed": 1, "input_sequence": [)";
	for (const auto &e : events) {
		script += std::string(&e == events ? "" : ",") + "{\"at_frame\": " + std::to_string(e.frame) + ", " + e.event + "}";
	}
	std::ofstream(dir + "/weapons.json") << script << "]}";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke weapons.json", "SMOKE: result=",
		150);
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
		"SMOKE: action press id=20",
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=2",
		"SMOKE: action tap-press id=23",
		wpn + "bgunSetState player=0 hand=0 0->1 valid=1 wpn=2",
		wpn + "bgunSetState player=0 hand=0 1->0 valid=1 wpn=2",
		"SMOKE: action tap-press id=33",
		wpn + "bgunEquipWeapon enter player=0 wpn=11 cur_wpn=2",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=11",
		"SMOKE: action tap-press id=33",
		wpn + "bgunEquipWeapon enter player=0 wpn=30 cur_wpn=11",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=30",
		"SMOKE: action press id=17",
		"SMOKE: mouse move dxy=(0,-150)",
		"SMOKE: action release id=17",
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=2 cur_gunctrl_wpn=30",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=2",
		// Held next-weapon opens the menu as well and keeps it open; the mouse goes left to the throwable.
		"SMOKE: action press id=33",
		"SMOKE: action release id=33",
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=30 cur_gunctrl_wpn=2",
		// The pause key opens the pause menu and stops the stage; the second press resumes it.
		"SMOKE: tap-press scancode=41",
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired solo_mission_pause",
		"SMOKE: tap-press scancode=41",
		"MENU.GRAPH.FIRE source=solo_mission_pause edge=resume",
		"MENUPOOL: released solo_mission_pause",
		"BMOVE: smoke player=0 frame60=",
		"SMOKE: action press id=0",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SMOKE: result=scripted_exit",
		"shutdown",
	}));
	// The intro gives each weapon once; nothing is equipped while the menu is held open, and its release asks for
	// the pistol the mouse chose, not the gun below that the held d-pad chose first.
	EXPECT_EQ(3, count(log, gave)) << log;
	const std::string menu = between(log, "SMOKE: action press id=17", "SMOKE: action release id=17");
	EXPECT_EQ(0, count(menu, "bgunEquipWeapon")) << menu;
	EXPECT_EQ(1, count(between(log, "SMOKE: action release id=17", "SMOKE: action press id=33"),
						  "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << log;
	// The long hold is no tap: it cycles nothing, and the menu it opened equips once, on its release.
	const std::string hold = between(log, "SMOKE: action press id=33", "SMOKE: action press id=0");
	EXPECT_EQ(0, count(hold, "bgunEquipWeapon enter player=0 wpn=11")) << hold;
	EXPECT_EQ(1, count(hold, "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << hold;
	EXPECT_EQ(0, count(between(log, "SMOKE: action press id=33", "SMOKE: action release id=33"),
						  "bgunEquipWeapon")) << hold;

	// The player stands on pad 0 facing along its look direction until the walk; the movement notes (one every
	// 60 stage sixtieths, a second) stop while the pause menu is open for three seconds.
	const std::string firstNote = between(log, "BMOVE: smoke player=0", "\n");
	EXPECT_TRUE(firstNote.find(" pos=(300.0,159.0,0.0) theta=0.0") != std::string::npos
		|| firstNote.find(" pos=(300.0,159.0,0.0) theta=360.0") != std::string::npos) << firstNote;
	// The frame that sees the pause key still ticks the stage (its note may fall in it); the frames after do not.
	EXPECT_EQ(0, count(between(log, "MENUPOOL: attached ctx to active solo_mission_pause", "edge=resume"),
					  "BMOVE: smoke")) << log;
	EXPECT_EQ(1, count(log, "KILLPLANE:")) << log;
	EXPECT_EQ(1, count(log, "LOAD: lv entering stage load sequence")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
