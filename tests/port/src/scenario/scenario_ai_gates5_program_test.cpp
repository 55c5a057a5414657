// The released program on the fixture image under Xvfb boots stage 0x26 from the fixture stage's package with its
// level graph active and scenario sources strict, on the fixed step and a frame-keyed exit: two characters of the
// fixture body, a chopper on a path, a single monitor, a door and two tagged crates. The first character runs an AI
// list with every command of the speech, sound and music gates, the player weapon, cutscene and control gates, the
// spawning, equipment and lifecycle gates, the teleport, presentation, model part and object health gates and the
// timer, countdown, savefile flag and HUD message gates once (the branching ones branching to the label right after
// them, so both answers go on to the next); a few frames later it ends the level and warps, then runs the commands
// of the earlier gate families that no other program run lists. The chopper's list begins its path, sets its speed
// and runs the timer commands a vehicle answers.
//
// Each log-once flag of those gates writes its note exactly once (the flags are read from the node kind table, and a
// flag counts when a gate source sets it), no check fails (under strictness a failure would end the run), the level
// ends through end_level and the program quits cleanly on its script's exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "scenario_ai_program_kinds.h"
#include "scenario_ai_program_settings.h"

namespace {

using aiprogram::builtFlags;
using aiprogram::Command;
using aiprogram::expectCleanLog;
using aiprogram::kBody;
using aiprogram::kHead;
using aiprogram::Kind;
using aiprogram::kindTable;
using aiprogram::kLoop;
using aiprogram::kStrict;
using aiprogram::kVideo;
using aiprogram::notesOf;
using aiprogram::withLabel;

const char *const kArgs = "--savedir ./save --verbose --boot-stage 0x26 --debug-fixed-step --debug-seed 1 --smoke run.json";

/*
 * In list order. Chr 100 runs the list, chr 101 is the referenced character and 248 the player; tag 1 names the
 * first crate, 2 the second, 3 the monitor and 4 the door. Sound 1, text 0x200 (bank 1's first), track 58, the
 * fixture body and head (0), the pistol's model (245) and the camera animation 1200 are in the catalog. What ends or moves the player comes
 * late: the cutscene, the warps and the level's end.
 */
const std::vector<Command> kCommands = {
	// Speech and sounds.
	{ "speak", "0x00cd.101.0x02.0x00.0x00.0x01.0.0", false },
	{ "play_sound", "0x00ce.0x00.0x01.0", false },
	{ "assign_sound", "0x017c.0x00.0x01.1", false },
	{ "audio_mute_channel", "0x00d3.1", false },
	{ "if_channel_free", "0x0138.2", true },
	{ "set_object_sound_volume", "0x00d1.0.0x40.0x00.0.30", false },
	{ "set_object_sound_volume_by_distance", "0x00d2.0.0x01.0xf4.0.30", false },
	{ "set_object_sound_playing", "0x00cf.0.1.0.30", false },
	{ "play_repeating_sound_from_object", "0x016b.0.1.0.0.0x03.0xe8.0x07.0xd0", false },
	{ "play_sound_from_entity", "0x0179.0.101.0.30.0x03.0xe8.0x07.0xd0.1", false },
	{ "play_repeating_sound_from_pad", "0x00d0.0.0.3.0x00.0x01", false },
	{ "if_object_sound_volume_less_than", "0x00d4.0.0x10.0x00", true },
	{ "play_sound_from_prop", "0x01d9.0.1.0x00.0x01.0.0.0.0.0x02", false },
	{ "play_temporary_primary_track", "0x01da.58", false },
	// Music.
	{ "play_x_track", "0x00f9.0.5.10", false },
	{ "stop_x_track", "0x00fa.0", false },
	{ "play_track_isolated", "0x015b.58", false },
	{ "play_default_tracks", "0x015c", false },
	{ "play_cutscene_track", "0x017d.58", false },
	{ "stop_cutscene_track", "0x017e", false },
	{ "play_temporary_track", "0x017f.58", false },
	{ "stop_ambient_track", "0x0180", false },
	{ "if_music_event_queue_is_empty", "0x01dd.0", true },
	{ "if_coop_mode", "0x01de", true },
	// Player weapons.
	{ "chr_draw_weapon", "0x00ec.248.2", false },
	{ "chr_draw_weapon_in_cutscene", "0x00ed.248.2", false },
	{ "set_player_force_speed", "0x00ee.248.0.0", false },
	{ "chr_set_invincible", "0x00f3.248", false },
	{ "if_player_is_invincible", "0x00f8.248", true },
	{ "if_chr_has_no_gun", "0x016f.101.0", true },
	{ "chr_delete_weapon", "0x00e9.101.1", false },
	{ "if_trigger_shot_list", "0x00fd.101", true },
	// Spawning and equipment.
	{ "spawn_chr_at_pad", "0x00c6.0.0.0.3.0x04.0x02.0.0.0.0", true },
	{ "spawn_chr_at_chr", "0x00c7.0.0.101.0x04.0x02.0.0.0.0", true },
	{ "try_equip_weapon", "0x00c8.0.0xf5.2.0.0.0.0", true },
	{ "try_equip_hat", "0x00c9.0.0xf5.0.0.0.0", true },
	{ "set_obj_image", "0x00da.3.0.1", false },
	{ "object_do_animation", "0x0112.0.1.1.1.0.0", false },
	{ "set_door_open", "0x00e8.4", false },
	// Entity lifecycle.
	{ "duplicate_chr", "0x00ca.101.0x04.0x02.0.0.0.0", true },
	{ "chr_move_to_pad", "0x00e2.101.0.3.0", true },
	{ "chr_set_team", "0x010b.101.2", false },
	{ "damage_chr_by_amount", "0x016e.101.64.1", false },
	{ "do_preset_animation", "0x01a3.0", false },
	{ "if_player_chr_portal_distance_less_than", "0x01aa", true },
	{ "if_chr_reposition_valid", "0x01b4", true },
	{ "disable_obj", "0x0117.2", false },
	{ "enable_obj", "0x0116.2", false },
	{ "disable_chr", "0x0115.101", false },
	{ "enable_chr", "0x0114.101", false },
	// Presentation, model parts and object health.
	{ "chr_set_cutscene_weapon", "0x01ca.101.255.255", false },
	{ "fade_screen", "0x01cb.0.0.0.0.0.0", false },
	{ "if_fade_complete", "0x01cc", true },
	{ "set_chr_hudpiece_visible", "0x01cd.101.1", false },
	{ "set_passive_mode", "0x01ce.0", false },
	{ "chr_set_firing_in_cutscene", "0x01cf.101.0", false },
	{ "set_portal_flag", "0x01d0.0.0.0", false },
	{ "if_chr_same_floor_distance_to_pad_less_than", "0x01df.101.0x03.0xe8.0.3", true },
	{ "chr_toggle_model_part", "0x018c.101.0", false },
	{ "obj_set_model_part_visible", "0x01d1.1.0.1", false },
	{ "if_obj_health_less_than", "0x019e.1.0x01.0x00", true },
	{ "set_obj_health", "0x019f.1.0x00.0x50", false },
	{ "set_chr_special_death_animation", "0x01a0.101.0", false },
	{ "set_room_to_search", "0x01a1", false },
	{ "remove_references_to_chr", "0x01e0", false },
	// Timers and the countdown.
	{ "reset_timer", "0x00b7", false },
	{ "pause_timer", "0x00b8", false },
	{ "resume_timer", "0x00b9", false },
	{ "if_timer_stopped", "0x00ba", true },
	{ "if_timer_greater_than_random", "0x00bb", true },
	{ "if_timer_less_than", "0x00bc.0.0.60", true },
	{ "show_countdown_timer", "0x00be", false },
	{ "set_countdown_timer", "0x00c0.0.30", false },
	{ "start_countdown_timer", "0x00c2", false },
	{ "if_countdown_timer_stopped", "0x00c3", true },
	{ "if_countdown_timer_less_than", "0x00c4.0.10", true },
	{ "if_countdown_timer_greater_than", "0x00c5.0.10", true },
	{ "stop_countdown_timer", "0x00c1", false },
	{ "hide_countdown_timer", "0x00bf", false },
	// Savefile flags and HUD messages.
	{ "set_savefile_flag", "0x0190.5", false },
	{ "if_savefile_flag_set", "0x0192.5", true },
	{ "unset_savefile_flag", "0x0191.5", false },
	{ "if_savefile_flag_unset", "0x0193.5", true },
	{ "show_hudmsg", "0x00cb.248.0x02.0x00", false },
	{ "show_hudmsg_middle", "0x01a4.0.0.0x02.0x00", false },
	{ "show_hudmsg_top_middle", "0x00cc.248.0x02.0x00.0", false },
	// Teleports, control, fades, the cutscene and the warps.
	// The full-white test before the teleport: past its start the test asks for the teleport's sound, whose mapping
	// row the game's tables leave a placeholder.
	{ "if_chr_teleport_full_white", "0x01c0.L.248", true },
	{ "chr_begin_or_end_teleport", "0x01bf.0.0.248", false },
	{ "revoke_control", "0x00e0.248.0", false },
	{ "grant_control", "0x00e1.248", false },
	{ "player_fade_in", "0x00e3.248", false },
	{ "players_fade_out", "0x00e4.0", false },
	{ "if_colour_fade_complete", "0x00e5.248", true },
	{ "set_camera_animation", "0x0111.0x04.0xb0", false },
	{ "if_in_cutscene", "0x0113", true },
	{ "if_cutscene_button_pressed", "0x0174", true },
	{ "reorient_for_cutscene_stop", "0x0175.10", false },
	{ "end_cutscene", "0x00dd", false },
};

/* The character's timer restarted and tested, then (after a wait) the level's end and the warps. */
const std::vector<Command> kEnd = {
	{ "restart_timer", "0x00b6", false },
	{ "if_timer_greater_than", "0x00bd.0.0.120", true },
	{ "end_level", "0x00dc", false },
	// A warp holds the running list; the level's end runs on in the same pass.
	{ "warp_mir_to_pad", "0x00de.0.3", false },
	{ "warp_mir_to_tag", "0x00df.1.0.0.0.0", false },
	{ "prepare_warp_orbit", "0x00f4.0.100.0.0.0.0.0.3.0.0.0.0", false },
	{ "begin_warp_latch", "0x00f5", false },
	{ "if_warp_latch_complete", "0x00f6", true },
};

/* The commands of the earlier gate families that no other program run lists, after the warps in the same pass: the
 * moves and attacks the running character tries, its item drop, kneel, surrender, fade and removal of the referenced
 * character, a character's damage to another, the grenade, attack and injury tests and the stop. */
const std::vector<Command> kEarlier = {
	{ "try_sidestep", "0x000f", true },
	{ "try_jump_out", "0x0010", true },
	{ "try_run_sideways", "0x0011", true },
	{ "try_attack_walk", "0x0012", true },
	{ "try_attack_run", "0x0013", true },
	{ "try_attack_roll", "0x0014", true },
	{ "try_attack_stand", "0x0015.0.0.0.0", true },
	{ "try_attack_kneel", "0x0016.0.0.0.0", true },
	{ "try_attack_lie", "0x01ba.0.0.0.0", true },
	{ "try_modify_attack", "0x0017.0.0.0.0", true },
	{ "face_entity", "0x0018.0.0.0.0", true },
	{ "consider_grenade_throw", "0x001b.0.0.0.0", true },
	{ "drop_item", "0x001c.0.0xf5.2", true },
	{ "if_attacking", "0x00f1", true },
	{ "if_attack_locked", "0x00f0", true },
	{ "chr_damage_chr", "0x001a.100.101.0", false },
	{ "apply_gset_damage", "0x0019.101.0.2.0.0.0", false },
	{ "kneel", "0x000a", false },
	{ "surrender", "0x0024", false },
	{ "fade_out", "0x0025", false },
	{ "remove_chr", "0x0026.101", false },
	{ "stop", "0x0009", false },
};

/* The chopper's commands: it begins path 0, sets its speed and tests its timer. */
const std::vector<Command> kChopperCommands = {
	{ "hovercar_begin_path", "0x00d5.0", false },
	{ "set_vehicle_speed", "0x00d6.0x01.0x00.0.60", false },
	{ "restart_timer", "0x00b6", false },
	{ "if_timer_less_than", "0x00bc.0.0.60", true },
	{ "if_timer_greater_than", "0x00bd.0.0.60", true },
};

std::string commandsList(const std::string &id, const std::vector<Command> &cmds)
{
	std::string list = id + ":";
	int label = 1;
	for (const Command &c : cmds) {
		list += withLabel(c, label++);
	}
	return list + kLoop;
}

/* The main list: the commands, the timer's two, eight yields (the vehicles' lists have run by then, and the
 * stage's agent selection, which pauses play, opens at frame 31), end_level and the warps. */
std::string mainList()
{
	std::string list = "0x401:";
	int label = 1;
	for (const Command &c : kCommands) {
		list += withLabel(c, label++);
	}
	list += withLabel(kEnd[0], 240) + withLabel(kEnd[1], 241);
	for (int i = 0; i < 8; i++) {
		list += "0x0003,";
	}
	for (size_t i = 2; i < kEnd.size(); i++) {
		list += withLabel(kEnd[i], 240 + (int)i);
	}
	label = 200;
	for (const Command &c : kEarlier) {
		list += withLabel(c, label++);
	}
	return list + kLoop;
}

/* Tag 1 the first crate (object 3), 2 the second (4), 3 the monitor (1), 4 the door (2) and 16 the chopper (0). */
const char *const kTags = " --tag 1:3 --tag 2:4 --tag 3:1 --tag 4:2 --tag 16:0";

/* The package: the characters on pads 0 (room 1) and 1 (room 2); the chopper on pad 4 (path 0 its loop over pads 4
 * to 6), the monitor on pad 5, the door on pad 6 and the crates on pads 2 and 7. */
std::string package(const std::string &dir)
{
	const std::string crate = std::string(",") + fixturestage::kCrateModel;
	return fixturestage::packageCommand(dir, std::string(" --chr 0:") + kBody + ":0x401:" + kHead + " --chr 1:" + kBody
			+ ":0x402:" + kHead
			+ " --pad 3:2500:200:0 --pad 3:2500:0:250 --pad 3:2500:0:-250 --pad 3:2200:0:0 --pad 3:2800:0:0"
			+ " --path 0:0x01:4,5,6 --object chopper,4" + crate + ",base.flags=0x8,ailist=0x405"
			+ " --object single_monitor,5" + crate + " --object door,6" + crate
			+ " --object prop,2" + crate + " --object prop,7" + crate + kTags
			+ " --ailist " + mainList() + " --ailist 0x402:" + kLoop
			+ " --ailist " + commandsList("0x405", kChopperCommands));
}

TEST(ScenarioAiGates5Program, EveryGateOfTheseFamiliesWritesItsNoteOnceUnderStrictnessAndEndLevelEndsTheStage)
{
	const std::map<std::string, Kind> kinds = kindTable();
	ASSERT_FALSE(kinds.empty()) << "no node kind table";
	const std::set<std::string> built = builtFlags(kinds);

	std::set<std::string> flags;
	for (const std::vector<Command> *cmds : { &kCommands, &kEnd, &kChopperCommands }) {
		for (const Command &c : *cmds) {
			const auto k = kinds.find(c.kind);
			ASSERT_NE(kinds.end(), k) << c.kind;
			flags.insert(k->second.flag);
		}
	}
	// set_rotor_speed is the 109th: only a helicopter's list runs it, and no object's tick runs a helicopter's list.
	EXPECT_EQ(108u, flags.size()) << "a flag for each gate of these families but the rotor's";
	for (const Command &c : kEarlier) {
		const auto k = kinds.find(c.kind);
		ASSERT_NE(kinds.end(), k) << c.kind;
		flags.insert(k->second.flag);
	}

	const std::string dir = "scenario_ai_gates5_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim --camera-anim 1200",
			std::string(kVideo) + kStrict);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	ASSERT_EQ(0, system(package(dir).c_str()));
	std::ofstream(dir + "/run.json") << programrun::FrameKeyScript{ 200 }.exit().json("gates5", 240);
	const int rc = programrun::run(dir, kArgs, "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 240);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x26",
		"SMOKE: result=scripted_exit",
	})) << out;
	size_t expected = 0;
	std::string missing;
	for (const std::string &flag : flags) {
		if (built.count(flag)) {
			expected++;
			const size_t n = notesOf(out, kinds, flag);
			EXPECT_EQ(1u, n) << flag;
			if (n != 1) {
				missing += " " + flag;
			}
		}
	}
	EXPECT_GE(expected, 22u) << "the gate sources set too few of the list's flags";
	EXPECT_TRUE(missing.empty()) << "flags without exactly one note:" << missing << "\n" << out;
	for (const std::vector<Command> *cmds : { &kCommands, &kEnd, &kEarlier, &kChopperCommands }) {
		for (const Command &c : *cmds) {
			const std::string op(c.command, 6);
			EXPECT_EQ(std::string::npos, out.find("CHRAI: command " + op + " is not built")) << op;
		}
	}
	EXPECT_EQ(std::string::npos, out.find("SCENARIO.GRAPH: cannot")) << out;
	EXPECT_EQ(std::string::npos, out.find("WARNING: SCENARIO")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;
	expectCleanLog(out);
}

} // namespace
