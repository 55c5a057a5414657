// The program on the fixture ROM, headless and with LeakSanitizer on, playing
// the fixture stage served as solo stage 0x30 with the fixture weapon set:
// its intro names two spawn pads and gives a pistol, a second gun and a
// throwable with their ammunition. A --smoke script drives the player
// through the program's own input path: it fires and reloads the pistol,
// cycles to the other two weapons, holds the active menu open, moves the
// mouse up to the pistol's slot and releases, opens the menu again by holding
// next-weapon and picks the throwable with the mouse, pauses and resumes, then walks off the
// floor into the hole in front of the start pad. The kill plane forces the death and
// the solo stage ends.
#include <gtest/gtest.h>
#include <stdio.h>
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
	// The first event leaves a slow start well behind: the stage must stand before it, or the run is repeated with
	// every event later. The menu's mouse motion (upwards, three steps well past the menu's dead zone together)
	// leaves the slot the held d-pad chose below.
	const struct {
		int ms;
		const char *event;
	} events[] = {
		{ 9000, R"("type": "action", "name": "FirePrimary", "action": "press")" },
		{ 9500, R"("type": "action", "name": "FirePrimary", "action": "release")" },
		{ 10000, R"("type": "action", "name": "Reload")" },
		{ 11000, R"("type": "action", "name": "WeaponNext")" },
		{ 12000, R"("type": "action", "name": "WeaponNext")" },
		{ 13000, R"("type": "action", "name": "DpadDown", "action": "press")" },
		{ 13300, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 13350, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 13400, R"("type": "mouse_move", "dx": 0, "dy": -150)" },
		{ 14000, R"("type": "action", "name": "DpadDown", "action": "release")" },
		{ 14500, R"("type": "action", "name": "WeaponNext", "action": "press")" },
		{ 15100, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 15150, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 15200, R"("type": "mouse_move", "dx": -150, "dy": 0)" },
		{ 15800, R"("type": "action", "name": "WeaponNext", "action": "release")" },
		{ 16500, R"("type": "key", "key": "Escape")" },
		{ 19500, R"("type": "key", "key": "Escape")" },
		{ 21000, R"("type": "action", "name": "MoveForward", "action": "press")" },
	};
	int offset = 0;
	int rc = -1;
	std::string log;
	for (const int later : { 0, 12000, 30000 }) {
		offset = later;
		std::string script = "{\"scenario_name\": \"weapons\", \"timeout_seconds\": " + std::to_string(100 + later / 1000)
			+ ", \"verbose\": 1, \"input_sequence\": [";
		for (const auto &e : events) {
			script += std::string(&e == events ? "" : ",") + "{\"at_ms\": " + std::to_string(e.ms + later) + ", " + e.event + "}";
		}
		std::ofstream(dir + "/weapons.json") << script << "]}";
		rc = fixturestage::runHeadless(dir,
			"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke weapons.json",
			"endscreenPrepare", 90 + later / 1000);
		log = programrun::readFile(dir + "/out.txt");
		const size_t stage = log.find("INTRO: mainLoop - entering tick loop with g_StageNum=0x30");
		const size_t first = log.find("SMOKE: action press id=20");
		if (stage != std::string::npos && first != std::string::npos && stage < first) {
			break;
		}
		fprintf(stderr, "the stage stood only after the script's first event (%d ms later); running again\n", later);
	}
	const auto at = [&offset](int ms) { return " at_ms=" + std::to_string(ms + offset); };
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
		"SMOKE: action press id=20" + at(9000),
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=2",
		"SMOKE: action tap-press id=23" + at(10000),
		wpn + "bgunSetState player=0 hand=0 0->1 valid=1 wpn=2",
		wpn + "bgunSetState player=0 hand=0 1->0 valid=1 wpn=2",
		"SMOKE: action tap-press id=33" + at(11000),
		wpn + "bgunEquipWeapon enter player=0 wpn=11 cur_wpn=2",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=11",
		"SMOKE: action tap-press id=33" + at(12000),
		wpn + "bgunEquipWeapon enter player=0 wpn=30 cur_wpn=11",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=30",
		"SMOKE: action press id=17" + at(13000),
		"SMOKE: mouse move dxy=(0,-150)" + at(13300),
		"SMOKE: action release id=17" + at(14000),
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=2 cur_gunctrl_wpn=30",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=2",
		// Held next-weapon opens the menu as well and keeps it open; the mouse goes left to the throwable.
		"SMOKE: action press id=33" + at(14500),
		"SMOKE: action release id=33" + at(15800),
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=30 cur_gunctrl_wpn=2",
		// The pause key opens the pause menu and stops the stage; the second press resumes it.
		"SMOKE: tap-press scancode=41" + at(16500),
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired solo_mission_pause",
		"SMOKE: tap-press scancode=41" + at(19500),
		"MENU.GRAPH.FIRE source=solo_mission_pause edge=resume",
		"MENUPOOL: released solo_mission_pause",
		"BMOVE: smoke player=0 frame60=",
		"SMOKE: action press id=0" + at(21000),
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
	EXPECT_EQ(1, count(between(log, "SMOKE: action release id=17", "SMOKE: action press id=33" + at(14500)),
						  "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << log;
	// The long hold is no tap: it cycles nothing, and the menu it opened equips once, on its release.
	const std::string hold = between(log, "SMOKE: action press id=33" + at(14500), "SMOKE: action press id=0");
	EXPECT_EQ(0, count(hold, "bgunEquipWeapon enter player=0 wpn=11")) << hold;
	EXPECT_EQ(1, count(hold, "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=")) << hold;
	EXPECT_EQ(0, count(between(log, "SMOKE: action press id=33" + at(14500), "SMOKE: action release id=33" + at(15800)),
						  "bgunEquipWeapon")) << hold;

	// The player stands on pad 0 facing along its look direction until the walk; the movement notes (one every
	// 60 stage sixtieths, about a second) stop while the pause menu is open for three seconds.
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
