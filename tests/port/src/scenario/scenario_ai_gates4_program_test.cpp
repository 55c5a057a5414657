// The released program on the fixture image under Xvfb launches the fixture mission on stage 0x26 from the fixture
// stage's package (its ".qvmission" in the data folder) with its level and mission graphs active and scenario sources
// strict, on the fixed step and a frame-keyed exit: two characters of the fixture body in one squadron, a chopper on
// a path and six tagged crates, the first character running an AI list with every command of the intent, prop
// target, vehicle and investigation gates, the safety, detection, branch and effect gates, the quip, shuffle, attack
// order and stat gates and the mission, quadrant and device gates once (the branching ones branching to the label
// right after them, so both answers go on to the next), kill_varek last; the chopper's own list runs the chopper's
// commands.
//
// Each log-once flag of those gates writes its note exactly once (the flags are read from the node kind table, and a
// flag counts when a gate source sets it, so gates built later are expected as they land), the objective note names
// the mission graph, no check fails (under strictness a failure would end the run) and the program quits cleanly on
// its script's exit after frame 601. A variant whose set_target carries flags logs "unsupported legacy set_target
// flags" and runs on without strictness, and with it ends with the strictness report.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
using aiprogram::Kind;
using aiprogram::kindTable;
using aiprogram::kLoop;
using aiprogram::notesOf;
using aiprogram::withLabel;
using aiprogram::source;
using aiprogram::kBody;
using aiprogram::kHead;
using aiprogram::kSettled;
using aiprogram::kStrict;
using aiprogram::kVideo;
const char *const kArgs =
		"--savedir ./save --verbose --launch-mission 0x26 --debug-fixed-step --debug-seed 1 --smoke run.json";
const char *const kMissionPath = "data/ntsc-final/missions/fixture_mission.qvmission::mission.graph.json";

/*
 * In list order. Chr 100 runs the list, chr 101 is the referenced character; tags 0 to 15 name the six crates in
 * turn (tag 2 the first, tags 10 to 15 the investigation terminals). What ends a thing comes last: the title
 * commands, the character number set to its own, the kill of the main player.
 */
const std::vector<Command> kCommands = {
	// Intent and status.
	{ "if_chr_ammo_quantity_less_than", "0x00eb.101.3.5", true },
	{ "if_chr_target", "0x0108.100.101.0", true },
	{ "if_compare_chr_presets_team", "0x010c.1", true },
	{ "if_human", "0x011e.101", true },
	{ "if_zozevo", "0x011f.101", true },
	{ "if_orders", "0x0134.0.3", true },
	{ "if_has_orders", "0x0135", true },
	{ "if_chr_in_squadron_doing_action", "0x0137.2", true },
	{ "if_chr_listening", "0x0149.101.4.0", true },
	{ "if_not_listening", "0x014b", true },
	{ "if_chr_injured_target", "0x0165.101", true },
	{ "if_action", "0x0166.2", true },
	{ "if_chr_not_talking", "0x01a7.101", true },
	// Prop presets and targets.
	{ "set_target", "0x0106.101.0.0", false },
	{ "if_prop_preset_blocking_sight_to_target", "0x0103", true },
	{ "if_prop_preset_height_less_than", "0x0105.0.100", true },
	{ "if_presets_target_is_not_my_target", "0x0107", true },
	{ "set_chr_preset_to_chr_near_self", "0x0109.4.0.50", true },
	{ "set_chr_preset_to_chr_near_pad", "0x010a.4.0.50.0.3", true },
	{ "remove_object_at_prop_preset", "0x0104", false },
	// Vehicles and investigation.
	{ "if_dangerous_object_nearby", "0x013d.5", true },
	{ "shuffle_investigation_terminals", "0x0141.10.11.12.13.14.15.0", false },
	{ "set_pad_preset_to_investigation_terminal", "0x0142.2.0", false },
	// Safety and detection.
	{ "if_safety2_less_than", "0x0120.5", true },
	{ "if_safety_less_than", "0x0129.5", true },
	{ "if_player_using_cmp_or_ar34", "0x0126", true },
	{ "detect_enemy_on_same_floor", "0x0127", true },
	{ "detect_enemy", "0x0128.0", true },
	{ "if_target_moving_slowly", "0x012a.0", true },
	{ "if_target_moving_closer", "0x012b", true },
	{ "if_target_moving_away", "0x012c", true },
	// Branches.
	{ "if_squadron_is_dead", "0x0147.3", true },
	{ "if_true", "0x014a.0xff.0xff.0xff", true },
	{ "if_num_chrs_in_squadron_greater_than", "0x0152.0.3", true },
	{ "if_natural_anim", "0x0169.42", true },
	{ "if_y", "0x016a.101.0xff.0x38.0", true },
	{ "if_sound_timer", "0x0186.0x01.0x00.0", true },
	{ "if_target_y_difference_less_than", "0x01a6.10", true },
	{ "if_object_distance_to_pad_less_than", "0x018f.2.0.10.0.3", true },
	// Effects.
	{ "chr_explosions", "0x00fb.101", false },
	{ "set_tinted_glass_enabled", "0x0157.1", false },
	{ "chr_adjust_motion_blur", "0x016d.101.5.1", false },
	{ "punch_or_kick", "0x0182.1", true },
	{ "set_target_to_eyespy_if_in_sight", "0x0187", true },
	{ "mini_zozevo_try_pounce", "0x018e.3.0x01.0x02.4", true },
	{ "avoid", "0x01c5", false },
	{ "chr_emit_sparks", "0x01d2.101", false },
	{ "set_dr_zudedo_images", "0x01d3.101.7.7", false },
	// Quips, shuffles and attack orders.
	{ "say_quip", "0x0130.101.1.0.5.0.0.1.2", false },
	{ "say_ci_staff_quip", "0x01a2.4.0xff", false },
	{ "shuffle_ruins_pillars", "0x01b1.0.1.2.3.4.5.6.7.8.9.10.11.12.13.14.15", false },
	{ "shuffle_pelagic_switches", "0x01b9", false },
	{ "try_attack_amount", "0x0184.20.80", false },
	// Stats.
	{ "set_morale", "0x0084.40", false },
	{ "add_morale", "0x0085.200", false },
	{ "chr_add_morale", "0x0086.200.101", false },
	{ "subtract_morale", "0x0087.50", false },
	{ "set_alertness", "0x008a.60", false },
	{ "add_alertness", "0x008b.200", false },
	{ "chr_add_alertness", "0x008c.200.101", false },
	{ "subtract_alertness", "0x008d.50", false },
	{ "increase_squadron_alertness", "0x0131.30", false },
	{ "set_hear_distance", "0x0092.0x09.0xc4", false },
	{ "set_view_distance", "0x0093.70", false },
	{ "set_grenade_probability", "0x0094.90", false },
	{ "set_max_damage", "0x0096.101.0x01.0x2c", false },
	// Mission globals, quadrants and devices.
	{ "if_objective_complete", "0x0073.0", true },
	{ "if_objective_failed", "0x0074.0", true },
	{ "if_all_objectives_complete", "0x00f7", true },
	{ "if_difficulty_less_than", "0x0077.2", true },
	{ "if_difficulty_greater_than", "0x0078.1", true },
	{ "if_stage_timer_less_than", "0x0079.0.100", true },
	{ "if_stage_timer_greater_than", "0x007a.0.100", true },
	{ "if_stage_id_less_than", "0x007b.0x27", true },
	{ "if_stage_id_greater_than", "0x007c.0x25", true },
	{ "if_waypoint_within_quadrant", "0x0075.1", true },
	{ "set_pad_preset_to_target_quadrant", "0x0076.1", true },
	{ "if_num_players_less_than", "0x00ea.3", true },
	{ "if_kill_count_greater_than", "0x00fc.2", true },
	{ "if_num_knocked_out_chrs", "0x01ab.2.0", true },
	{ "if_pouncebits_eq", "0x01bc.3", true },
	{ "if_training_pc_holographed", "0x01bd", true },
	{ "if_player_using_device", "0x01be.101.0", true },
	// Title commands, the character number (its own) and the kill of the main player come last.
	{ "title_init_mode", "0x01c8.4", false },
	{ "try_exit_title", "0x01c9", true },
	{ "set_chr_num", "0x0095.100", false },
	{ "kill_varek", "0x00fe", false },
};

/* The chopper's commands, run by the chopper's own list after it begins path 0 (the hoverbot step needs a path). */
const char *const kBeginPath = "0x00d5.0";
const std::vector<Command> kChopperCommands = {
	{ "if_heli_weapons_armed", "0x013f", true },
	{ "if_hoverbot_next_step", "0x0140.1.0", true },
	{ "heli_arm_weapons", "0x0143", false },
	{ "heli_unarm_weapons", "0x0144", false },
	{ "hovercopter_fire_rocket", "0x0167.1", false },
};

/* The commands in a row, each branching one followed by its own label, then the yield loop. `setTarget` replaces
 * the set_target command. */
std::string commandsList(const std::string &id, const std::vector<Command> &cmds, const std::string &setTarget = "",
		const std::string &first = "")
{
	std::string list = id + ":" + (first.empty() ? "" : first + ",");
	for (size_t i = 0; i < cmds.size(); i++) {
		Command c = cmds[i];
		if (!setTarget.empty() && std::string(c.kind) == "set_target") {
			c.command = setTarget.c_str();
		}
		list += withLabel(c, (int)i + 1);
	}
	return list + kLoop;
}

/* Tags 0 to 15 on the six crates in turn (the shuffles name them all; the switches' shuffle tags 0 to 15), tag 16
 * the chopper. */
std::string tags()
{
	std::string t = " --tag 16:0";
	for (int i = 0; i < 16; i++) {
		t += " --tag " + std::to_string(i) + ":" + std::to_string(1 + i % 6);
	}
	return t;
}

/* The package: the characters on pads 0 (room 1) and 1 (room 2), both of squadron 1, the first's natural animation
 * the public running one (42); the chopper on pad 4 (path 0 its loop over pads 4 to 6); the six crates on pads 5, 6,
 * 2, 3, 7 and 8 (room 3 and the description's); the fixture mission's archive in the data folder's missions. */
std::string package(const std::string &dir, const std::string &list)
{
	const std::string crate = std::string(",") + fixturestage::kCrateModel;
	const std::string missions = dir + "/data/ntsc-final/missions";
	return "mkdir -p '" + missions + "' && "
		+ fixturestage::packageCommand(dir, "--mission '" + missions + "/fixture_mission.qvmission'"
				+ " --chr 0:" + kBody + ":0x401:" + kHead + " --chr 1:" + kBody + ":0x402:" + kHead
				+ " --chr-field 0:character.natural_animation=42 --chr-field 0:character.squadron=1"
				+ " --chr-field 1:character.squadron=1"
				+ " --pad 3:2500:200:0 --pad 3:2500:0:250 --pad 3:2500:0:-250 --pad 3:2200:0:0 --pad 3:2800:0:0"
				+ " --path 0:0x01:4,5,6 --object chopper,4" + crate + ",base.flags=0x8,ailist=0x405"
				+ " --object prop,5" + crate + " --object prop,6" + crate + " --object prop,2" + crate
				+ " --object prop,3" + crate + " --object prop,7" + crate + " --object prop,8" + crate
				+ tags()
				+ " --ailist " + list + " --ailist 0x402:" + kLoop + " --ailist "
				+ commandsList("0x405", kChopperCommands, "", kBeginPath));
}

/* A fresh run folder with the fixture ROM, the crates' mesh, the package with its mission and the script ending
 * the run on frame 620 of the fixed step. */
void prepareRun(const std::string &dir, bool strict, const std::string &list)
{
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim",
			std::string(kVideo) + (strict ? kStrict : ""));
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	ASSERT_EQ(0, system(package(dir, list).c_str()));
	std::ofstream(dir + "/run.json") << programrun::FrameKeyScript{ 620 }.exit().json("gates4", 240);
}

int runToExit(const std::string &dir)
{
	return programrun::run(dir, kArgs, "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 240);
}

TEST(ScenarioAiGates4Program, EveryGateOfTheseFamiliesWritesItsNoteOnceUnderStrictness)
{
	const std::map<std::string, Kind> kinds = kindTable();
	ASSERT_FALSE(kinds.empty()) << "no node kind table under " << source("port/include");
	const std::set<std::string> built = builtFlags(kinds);

	std::set<std::string> flags;
	for (const std::vector<Command> *cmds : { &kCommands, &kChopperCommands }) {
		for (const Command &c : *cmds) {
			const auto k = kinds.find(c.kind);
			ASSERT_NE(kinds.end(), k) << c.kind;
			flags.insert(k->second.flag);
		}
	}

	const std::string dir = "scenario_ai_gates4_program";
	prepareRun(dir, true, commandsList("0x401", kCommands));
	if (HasFatalFailure()) {
		return;
	}
	const int rc = runToExit(dir);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		kSettled,
		"SMOKE: result=scripted_exit",
	})) << out;
	size_t expected = 0;
	for (const std::string &flag : flags) {
		if (built.count(flag)) {
			expected++;
			EXPECT_EQ(1u, notesOf(out, kinds, flag)) << flag;
		}
	}
	EXPECT_GT(expected, 40u) << "the gate sources set too few of the list's flags";
	// The objective test names the mission graph it records into.
	const std::string objective = "SCENARIO.GRAPH: AI condition if_objective_complete ";
	const size_t at = out.find(objective);
	if (built.count(kinds.at("if_objective_complete").flag)) {
		ASSERT_NE(std::string::npos, at) << out;
		EXPECT_NE(std::string::npos, out.substr(at, out.find('\n', at) - at).find(kMissionPath)) << out;
	}
	for (const std::vector<Command> *cmds : { &kCommands, &kChopperCommands }) {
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

TEST(ScenarioAiGates4Program, SetTargetFlagsWarnAndRunOnAndUnderStrictnessEndTheProgram)
{
	for (bool strict : { false, true }) {
		SCOPED_TRACE(strict ? "strict" : "lenient");
		const std::string dir = strict ? "scenario_ai_gates4_program_strict" : "scenario_ai_gates4_program_lenient";
		// The legacy set_target's flags byte has no graph form.
		prepareRun(dir, strict, commandsList("0x401", kCommands, "0x0106.101.0.1"));
		if (HasFatalFailure()) {
			return;
		}
		const int rc = runToExit(dir);
		const std::string out = programrun::readFile(dir + "/out.txt");
		if (!strict) {
			ASSERT_EQ(0, rc) << out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: cannot set_target AI action for "
												"'base:fixture_world' (unsupported legacy set_target flags)"))
					<< out;
			// The target stayed, and the next commands ran.
			EXPECT_EQ(0, programrun::count(out, "SCENARIO.GRAPH: AI action set_target ")) << out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: AI condition if_prop_preset_height_less_than "))
					<< out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: cannot ")) << out;
			EXPECT_TRUE(programrun::inOrder(out, { kSettled, "SMOKE: result=scripted_exit" })) << out;
		} else {
			EXPECT_EQ(1, rc) << out;
			EXPECT_NE(std::string::npos,
					out.find("ASSET.SOURCE_ONLY: scenario graph 'base:fixture_world' cannot set_target AI action "
							 "from public source (unsupported legacy set_target flags); refusing legacy-only AI "
							 "behavior."))
					<< out;
			EXPECT_EQ(std::string::npos, out.find(kSettled));
		}
		for (const char *bad : { "ERROR: AddressSanitizer", "runtime error:" }) {
			EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
		}
	}
}

} // namespace
