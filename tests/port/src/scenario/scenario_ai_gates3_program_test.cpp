// The released program on the fixture image under Xvfb boots stage 0x26 from the fixture stage's package with its
// level graph active and scenario sources strict, on the fixed step and a frame-keyed exit: a door in the doorway
// between rooms 1 and 2, a lift between two stop pads in room 3, a crate to use and move, a crate to destroy, an
// autogun, a chopper and two characters of the fixture body, the first running an AI list with every command of the
// room, object, interaction, animation, list and alarm gates, the stat and flag gates, the door, lift, weather,
// lighting and environment gates and the gun, property, walking, perception and inventory gates once (the branching
// ones branching to the label right after them, so both answers go on to the next), the second referenced by them.
// The list ends by returning to a list that restarts the running list in a yield loop (set_list 253).
//
// Each log-once flag of those gates writes its note exactly once (the flags are read from the node kind table, and a
// flag counts when a gate source sets it, so gates built later are expected as they land), no check fails (under
// strictness a failure would end the run) and the program quits cleanly on its script's exit after frame 601. A
// variant whose lift_go_to_stop names stop 4 logs "invalid lift stop 4" and runs on without strictness, and with it
// ends with the strictness report.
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
const char *const kLiftModel = "base:model_unlabeled_a_variant_jo";
const char *const kArgs = "--savedir ./save --verbose --boot-stage 0x26 --debug-fixed-step --debug-seed 1 --smoke run.json";

/*
 * In list order. Chr 100 runs the list, chr 101 is the referenced character; tag 1 the door, 2 the lift (lift number
 * 1, stops 0 and 1 on pads 5 and 6), 3 the autogun, 4 the crate, 5 the crate to destroy; pad 1 is in room 2. Flag
 * words are set and cleared again before the list yields, so no flag outlives the frame. What ends a thing comes
 * last: the destroy, the gift, the kill, the inventory clear; then the return to list 0x404, which restarts the
 * running list at list 0x403.
 */
const std::vector<Command> kCommands = {
	// Rooms, objects and weapons.
	{ "if_chr_in_room", "0x005b.101.0.0.1", true },
	{ "if_chr_in_room", "0x005b.101.1.0.1", true },
	{ "if_chr_in_room", "0x005b.101.2.0.1", true },
	{ "if_target_in_room", "0x005c.0.1", true },
	{ "if_chr_has_object", "0x005d.101.4", true },
	{ "if_weapon_thrown", "0x005e.0", true },
	{ "if_weapon_thrown_on_object", "0x005f.0.4", true },
	{ "if_chr_has_weapon_equipped", "0x0060.101.0", true },
	{ "if_gun_unclaimed", "0x0061.4.0", true },
	{ "if_gun_unclaimed", "0x0061.4.1", true },
	{ "if_object_healthy", "0x0062.4", true },
	{ "if_chr_activated_object", "0x0063.243.4", true },
	{ "if_chr_activated_object", "0x0063.101.4", true },
	// Object interaction (the destroy and the gift come last).
	{ "obj_interact", "0x0065.4", false },
	{ "drop_object_from_chr", "0x0067.4", false },
	{ "chr_drop_items", "0x0068.101", false },
	{ "chr_drop_weapon", "0x0069.101", false },
	{ "object_move_to_pad", "0x006b.4.0.3", false },
	// Animation.
	{ "chr_do_animation", "0x000b.0.42.0xff.0xff.0xff.0xff.0.0.101.1", false },
	{ "be_surprised_one_hand", "0x000d", false },
	{ "be_surprised_look_around", "0x000e", false },
	{ "be_surprised_surrender", "0x00ff", false },
	// Random draws, print and the nine no-operations.
	{ "random", "0x0036", false },
	{ "if_random_less_than", "0x0037.128", true },
	{ "if_random_greater_than", "0x0038.128", true },
	{ "print", "0x00b5.0", false },
	{ "noop", "0x0091", false },
	{ "noop", "0x00d8.0", false },
	{ "noop", "0x00d9.0", false },
	{ "noop", "0x00db.0", false },
	{ "noop", "0x010d", false },
	{ "noop", "0x0100.0", false },
	{ "noop", "0x0101.0", false },
	{ "noop", "0x016c", false },
	{ "noop", "0x01bb.0.0", false },
	// The special lists (set_list, set_return_list and return_list end the list).
	{ "set_shot_list", "0x0007.0x04.0x03", false },
	{ "set_punch_dodge_list", "0x01c1.0x04.0x03", false },
	{ "set_shooting_at_me_list", "0x01c2.0x04.0x03", false },
	{ "set_dark_room_list", "0x01c3.0x04.0x03", false },
	{ "set_player_dead_list", "0x01c4.0x04.0x03", false },
	// Alarms.
	{ "try_start_alarm", "0x0027.0.1", true },
	{ "activate_alarm", "0x0028", false },
	{ "deactivate_alarm", "0x0029", false },
	// Stats and flags.
	{ "add_health", "0x0097.0.10", false },
	{ "set_shield", "0x010e.0.10", false },
	{ "set_reaction_speed", "0x0098.20", false },
	{ "set_recovery_speed", "0x0099.20", false },
	{ "set_accuracy", "0x009a.20", false },
	{ "set_dodge_rating", "0x01c6.2.20", false },
	{ "set_unarmed_dodge_rating", "0x01c7.20", false },
	{ "set_flag", "0x009b.0.0.0.0x40.1", false },
	{ "if_has_flag", "0x009d.0.0.0.0x40.1.1", true },
	{ "unset_flag", "0x009c.0.0.0.0x40.1", false },
	{ "chr_set_flag", "0x009e.101.0.0.0.0x40.1", false },
	{ "if_chr_has_flag", "0x00a0.101.0.0.0.0x40.1", true },
	{ "chr_unset_flag", "0x009f.101.0.0.0.0x40.1", false },
	{ "set_stage_flag", "0x00a1.0.0.0.0x20", false },
	{ "if_stage_flag_eq", "0x00a3.0.0.0.0x20.1", true },
	{ "unset_stage_flag", "0x00a2.0.0.0.0x20", false },
	{ "set_chrflag", "0x00a4.0.0.0.0x01", false },
	{ "if_has_chrflag", "0x00a6.0.0.0.0x01", true },
	{ "unset_chrflag", "0x00a5.0.0.0.0x01", false },
	{ "chr_set_chrflag", "0x00a7.101.0.0.0.0x01", false },
	{ "if_chr_has_chrflag", "0x00a9.101.0.0.0.0x01", true },
	{ "chr_unset_chrflag", "0x00a8.101.0.0.0.0x01", false },
	{ "chr_set_hidden_flag", "0x011b.101.0x80.0.0.0", false },
	{ "if_chr_has_hidden_flag", "0x011d.101.0x80.0.0.0", true },
	{ "chr_unset_hidden_flag", "0x011c.101.0x80.0.0.0", false },
	{ "set_obj_flag", "0x00aa.4.0x80.0.0.0", false },
	{ "if_obj_has_flag", "0x00ac.4.0x80.0.0.0", true },
	{ "unset_obj_flag", "0x00ab.4.0x80.0.0.0", false },
	{ "set_obj_flag", "0x00ad.4.0x80.0.0.0", false },
	{ "if_obj_has_flag", "0x00af.4.0x80.0.0.0", true },
	{ "unset_obj_flag", "0x00ae.4.0x80.0.0.0", false },
	{ "set_obj_flag", "0x0118.4.0x80.0.0.0", false },
	{ "if_obj_has_flag", "0x011a.4.0x80.0.0.0", true },
	{ "unset_obj_flag", "0x0119.4.0x80.0.0.0", false },
	// Doors.
	{ "open_door", "0x006c.1", false },
	{ "if_door_state", "0x006e.1.0x0c", true },
	{ "close_door", "0x006d.1", false },
	{ "if_object_is_door", "0x006f.1", true },
	{ "lock_door", "0x0070.1.0x02", false },
	{ "if_door_locked", "0x0072.1.0x02", true },
	{ "unlock_door", "0x0071.1.0xff", false },
	// Lifts.
	{ "if_lift_stationary", "0x0188.2", true },
	{ "lift_go_to_stop", "0x0189.2.1", false },
	{ "if_lift_at_stop", "0x018a.2.1", true },
	{ "activate_lift", "0x018d.1.2", false },
	{ "if_using_lift", "0x01a5", true },
	// Weather, sky, lighting, rooms and the environment.
	{ "configure_rain", "0x018b.0", false },
	{ "configure_snow", "0x01b6.0", false },
	{ "switch_to_alt_sky", "0x00f2", false },
	{ "set_wind_speed", "0x01b2.25", false },
	{ "set_lights", "0x0102.0.1.6.0.0.0.0.0.0", false },
	{ "set_room_flag", "0x01d4.0.1.0.0", false },
	{ "show_cutscene_chrs", "0x01d5.1", false },
	{ "configure_environment", "0x01d6.0.1.5.0", false },
	{ "if_distance_to_target2_less_than", "0x01d7.0.10", true },
	{ "if_distance_to_target2_greater_than", "0x01d8.0.10", true },
	// Guns, properties, walking, perception and inventory (the kill and the clear come last).
	{ "if_distance_to_gun_less_than", "0x0171.0.10", true },
	{ "recover_gun", "0x0172.0", true },
	{ "chr_copy_properties", "0x0173.101", true },
	{ "player_auto_walk", "0x0177.101.0.1.0.0.0.0", false },
	{ "if_player_auto_walk_finished", "0x0178.101", true },
	{ "if_obj_in_room", "0x00ef.4.0.3", true },
	{ "if_player_looking_at_object", "0x0181.101.4", true },
	{ "if_target_is_player", "0x0183", true },
	{ "remove_weapon_from_inventory", "0x01dc.0", false },
	{ "release_object", "0x01ad.0", false },
	{ "chr_grab_object", "0x01af.101.4", false },
	{ "toggle_p1p2", "0x01b3.101", false },
	{ "chr_set_p1p2", "0x01b5.101.100", false },
	{ "chr_set_cloaked", "0x01b7.101.0.0", false },
	{ "set_autogun_target_team", "0x01b8.3.1", false },
	// The ends: a destroy, a gift, a kill, the inventory clear.
	{ "destroy_object", "0x0066.5", false },
	{ "give_object_to_chr", "0x006a.4.101", false },
	{ "chr_kill", "0x01db.101", false },
	{ "clear_inventory", "0x01ae.0", false },
	// Return to list 0x404 (its set_list 253 restarts the running list at the yield loop of list 0x403).
	{ "set_return_list", "0x0006.253.0x04.0x04", false },
	{ "return_list", "0x0008", false },
};

/* List 0x404, which return_list goes to: set_list 253 restarts the running list at list 0x403, the yield loop. */
const Command kRestart = { "set_list", "0x0005.253.0x04.0x03", false };

/* The gun command needs the gun a character dropped, and the package's characters carry none: under strictness the
 * missing gun would end the run, so it runs in the lenient variant alone (before the gun conditions, mode 2: +4). */
const Command kGunCommand = { "do_gun_command", "0x0170.2", true };

/* The commands in a row, each branching one followed by its own label. `lift` replaces the lift_go_to_stop
 * command; `gun` adds the gun command. */
std::string commandsList(const std::string &lift = "", bool gun = false)
{
	std::vector<Command> commands;
	for (const Command &c : kCommands) {
		if (gun && std::string(c.kind) == "if_distance_to_gun_less_than") {
			commands.push_back(kGunCommand);
		}
		commands.push_back(c);
	}
	std::string list = "0x401:";
	for (size_t i = 0; i < commands.size(); i++) {
		Command c = commands[i];
		if (!lift.empty() && std::string(c.kind) == "lift_go_to_stop") {
			c.command = lift.c_str();
		}
		list += withLabel(c, (int)i + 1);
	}
	return list + kLoop;
}

/*
 * The package: the characters on pads 0 (room 1) and 1 (room 2); the door on pad 2 in the doorway at x = 1000; the
 * lift's boarding pad 4 and its stop pads 5 and 6 (lift number 1) in room 3, its other two stops unnamed; the
 * autogun on pad 7, the chopper on pad 8 and the crates on pads 3 and 9. The door's and lift's motion fields are
 * 16.16 setup slots given as floats of the same bits (as the door and lift program tests).
 */
std::string package(const std::string &dir, const std::string &list)
{
	const std::string crate = std::string(",") + fixturestage::kCrateModel;
	return fixturestage::packageCommand(dir, std::string(" --chr 0:") + kBody + ":0x401:" + kHead + " --chr 1:"
			+ kBody + ":0x402:" + kHead
			+ " --pad 3:2500:0:250 --pad 3:2500:0:380 --pad 3:2500:100:380 --pad 1:600:0:-300 --pad 4:3500:200:0"
			  " --pad 1:300:0:300"
			  " --pad-box 5:-60:60:-1:1:-60:60 --pad-box 6:-60:60:-1:1:-60:60"
			  " --pad-flags 4:0x400:1 --pad-flags 5:0x800:1 --pad-flags 6:0x800:1"
			  " --doorway 1:5:-100:0:100:200 --doorway 2:4:-100:0:100:200"
			  " --object door,2" + crate
			+ ",base.flags=0x10000000,door.maxfrac=9.183549615799121e-41,door.perimfrac=9.183549615799121e-41,"
			  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=2.802596928649634e-42,"
			  "door.autoclosetime=600"
			  " --object lift,5," + kLiftModel
			+ ",lift.stops[0].pad=5,lift.stops[1].pad=6,lift.stops[2].pad=none,lift.stops[3].pad=none,"
			  "lift.accel=9.178504941327552e-43,lift.max_speed=9.183549615799121e-41"
			  " --object autogun,7" + crate + ",autogun.max_speed=0.5,autogun.aim_distance=3000,autogun.ammo_quantity=0"
			+ " --object chopper,8" + crate + ",base.flags=0x8,ailist=0x405"
			+ " --object prop,3" + crate + " --object prop,9" + crate
			+ " --tag 1:0 --tag 2:1 --tag 3:2 --tag 4:4 --tag 5:5"
			  " --ailist " + list + " --ailist 0x402:" + kLoop + " --ailist 0x403:" + kLoop
			+ " --ailist 0x404:" + kRestart.command + ",0x0004 --ailist 0x405:" + kLoop);
}

/* The data folder's mesh archive for kLiftModel: a slab 120 units square and 2 high standing on its origin. */
std::string slabMeshCommand(const std::string &dir)
{
	std::ofstream(dir + "/slab_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << kLiftModel
										   << R"(", "geometry": "model.obj"})";
	std::ofstream obj(dir + "/slab.obj");
	for (int i = 0; i < 8; i++) {
		obj << "v " << ((i % 4 == 1 || i % 4 == 2) ? 60 : -60) << " " << (i % 4 >= 2 ? 2 : 0) << " "
			<< (i < 4 ? -60 : 60) << "\n";
	}
	obj << "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\nf 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";
	obj.close();
	return "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
		   "z.write(sys.argv[2], 'manifest.json'); z.write(sys.argv[3], 'model.obj')\" '" + dir
		+ "/data/ntsc-final/meshes/fixture_slab.qvmesh' '" + dir + "/slab_mesh.json' '" + dir + "/slab.obj'";
}

/* The node kind groups of these families: rooms, objects and weapons to list control (10 to 15), alarms (28), the
 * flags (29, 30), doors to the target distance (31 to 39) and guns to p1p2 and cloaking (45 to 51). The stat
 * commands share group 25 with others and are named. */
bool ofTheseFamilies(const std::string &name, const Kind &k)
{
	static const std::set<std::string> stats = { "add_health", "set_shield", "set_reaction_speed",
		"set_recovery_speed", "set_accuracy", "set_dodge_rating", "set_unarmed_dodge_rating" };
	return (k.group >= 10 && k.group <= 15) || k.group == 28 || (k.group >= 29 && k.group <= 39)
			|| (k.group >= 45 && k.group <= 51) || stats.count(name) > 0;
}

/* A fresh run folder with the fixture ROM, the meshes of the crates, door, autogun, chopper and lift, the package
 * and the script ending the run on frame 620 of the fixed step. */
void prepareRun(const std::string &dir, bool strict, const std::string &list)
{
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim",
			std::string(kVideo) + (strict ? kStrict : ""));
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	ASSERT_EQ(0, system(slabMeshCommand(dir).c_str()));
	ASSERT_EQ(0, system(package(dir, list).c_str()));
	std::ofstream(dir + "/run.json") << programrun::FrameKeyScript{ 620 }.exit().json("gates", 240);
}

int runToExit(const std::string &dir)
{
	return programrun::run(dir, kArgs, "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 240);
}

TEST(ScenarioAiGates3Program, EveryGateOfTheseFamiliesWritesItsNoteOnceUnderStrictness)
{
	const std::map<std::string, Kind> kinds = kindTable();
	ASSERT_FALSE(kinds.empty()) << "no node kind table under " << source("port/include");
	const std::set<std::string> built = builtFlags(kinds);

	// Every kind the lists name is a kind of these families in the table, and they name every one (the gun command
	// runs in the variant); the flags expected are those of their kinds.
	std::set<std::string> flags = { kinds.at(kRestart.kind).flag }, named = { kGunCommand.kind, kRestart.kind };
	for (const Command &c : kCommands) {
		const auto k = kinds.find(c.kind);
		ASSERT_NE(kinds.end(), k) << c.kind;
		EXPECT_TRUE(ofTheseFamilies(k->first, k->second)) << c.kind;
		flags.insert(k->second.flag);
		named.insert(c.kind);
	}
	for (const auto &k : kinds) {
		if (ofTheseFamilies(k.first, k.second)) {
			EXPECT_EQ(1u, named.count(k.first)) << "the list does not run " << k.first;
		}
	}

	const std::string dir = "scenario_ai_gates3_program";
	prepareRun(dir, true, commandsList());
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
	// The gun test and the gun recovery note only what they did with the gun a character dropped: without one they
	// branch as their rows say and write nothing.
	const std::set<std::string> gunNotes = { kinds.at("if_distance_to_gun_less_than").flag,
		kinds.at("recover_gun").flag };
	size_t expected = 0;
	for (const std::string &flag : flags) {
		if (built.count(flag)) {
			expected++;
			EXPECT_EQ(gunNotes.count(flag) ? 0u : 1u, notesOf(out, kinds, flag)) << flag;
		}
	}
	EXPECT_GT(expected, 60u) << "the gate sources set too few of the list's flags";
	for (const Command &c : kCommands) {
		const std::string op(c.command, 6);
		EXPECT_EQ(std::string::npos, out.find("CHRAI: command " + op + " is not built")) << op;
	}
	EXPECT_EQ(std::string::npos, out.find("SCENARIO.GRAPH: cannot")) << out;
	EXPECT_EQ(std::string::npos, out.find("WARNING: SCENARIO")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;
	expectCleanLog(out);
}

TEST(ScenarioAiGates3Program, ALiftStopOfFourWarnsAndRunsOnAndUnderStrictnessEndsTheProgram)
{
	const bool gunBuilt = builtFlags(kindTable()).count("ai_action_do_gun_command_logged") > 0;
	for (bool strict : { false, true }) {
		SCOPED_TRACE(strict ? "strict" : "lenient");
		const std::string dir = strict ? "scenario_ai_gates3_program_strict" : "scenario_ai_gates3_program_lenient";
		// A lift has stops 0 to 3.
		prepareRun(dir, strict, commandsList("0x0189.2.4", true));
		if (HasFatalFailure()) {
			return;
		}
		const int rc = runToExit(dir);
		const std::string out = programrun::readFile(dir + "/out.txt");
		if (!strict) {
			ASSERT_EQ(0, rc) << out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: cannot lift_go_to_stop AI action for "
												"'base:fixture_world' (invalid lift stop 4)"))
					<< out;
			// The lift went nowhere, and the next commands ran.
			EXPECT_EQ(0, programrun::count(out, "SCENARIO.GRAPH: AI action lift_go_to_stop ")) << out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: AI action if_lift_at_stop ")) << out;
			// The gun command without a gun warns, takes its false branch and the list runs on.
			EXPECT_EQ(gunBuilt ? 1 : 0, programrun::count(out, "SCENARIO.GRAPH: cannot do_gun_command AI action for "
												"'base:fixture_world' (missing current gun prop)"))
					<< out;
			EXPECT_EQ(gunBuilt ? 1 : 0, programrun::count(out, "SCENARIO.GRAPH: AI action do_gun_command ")) << out;
			EXPECT_EQ(1, programrun::count(out, "SCENARIO.GRAPH: AI action set_return_list ")) << out;
			EXPECT_TRUE(programrun::inOrder(out, { kSettled, "SMOKE: result=scripted_exit" })) << out;
		} else {
			EXPECT_EQ(1, rc) << out;
			EXPECT_NE(std::string::npos,
					out.find("ASSET.SOURCE_ONLY: scenario graph 'base:fixture_world' cannot lift_go_to_stop AI action "
							 "from public source (invalid lift stop 4); refusing legacy-only AI behavior."))
					<< out;
			EXPECT_EQ(std::string::npos, out.find(kSettled));
		}
		for (const char *bad : { "ERROR: AddressSanitizer", "runtime error:" }) {
			EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
		}
	}
}

} // namespace
