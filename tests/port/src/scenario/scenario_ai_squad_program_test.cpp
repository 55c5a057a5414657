// The released program on the fixture image under Xvfb boots stage 0x26 from the fixture stage's package with its
// level graph active and scenario sources strict: two characters of the fixture body on a patrol path and beside
// cover points, the first running an AI list with every command of the pads, paths, cover and squads and of the
// target movement, perception and alarm gates once (the branching ones branching to the label right after them,
// so both answers go on to the next), the second referenced by them. Every gate writes its note exactly once, no
// check fails (under strictness a failure would end the run) and the program quits cleanly after 600 frames. A
// variant whose jog_to_pad names the pad count logs the pad warning and runs on without strictness, and with it
// ends with the strictness report.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "scenario_ai_program_settings.h"

namespace {

using aiprogram::kBody;
using aiprogram::kHead;
using aiprogram::kSettled;
using aiprogram::kStrict;
using aiprogram::kVideo;

struct Command {
	const char *note;    // the note's start: "action <kind>" or "condition <kind>"
	const char *command; // without the label byte
	bool branches;
};

/* In list order: a preset is set before the commands that read it, the team and squadron lists are built before
 * the squad commands walk them (as a stage's own lists do). Chr 101 is the referenced character, pad 1 a
 * pad of the package, path 1 its patrol path. */
const std::vector<Command> kCommands = {
	{ "action set_pad_preset", "0x00b2.0.1", false },
	{ "action rebuild_teams", "0x0145", false },
	{ "action rebuild_squadrons", "0x0146", false },
	{ "action jog_to_pad", "0x001d.0.1", false },
	{ "action walk_to_pad", "0x001f.0.1", false },
	{ "action run_to_pad", "0x0020.0.1", false },
	{ "action go_to_pad_preset", "0x001e.1", false },
	{ "action set_path", "0x0021.1", false },
	{ "action start_patrol", "0x0022", false },
	{ "action chr_set_pad_preset", "0x00b3.101.0.1", false },
	{ "action chr_copy_pad_preset", "0x00b4.100.101", false },
	{ "action find_cover", "0x0121.0x09.0x0a", true },
	{ "action find_cover_within_dist", "0x0122.0.0.0.0.0x27.0x10", true },
	{ "action find_cover_outside_dist", "0x0123.0.0.0.0.0.0", true },
	{ "action go_to_cover", "0x0124.2", false },
	{ "action check_cover_out_of_sight", "0x0125", true },
	{ "action face_cover", "0x013c", true },
	{ "action danger_cover", "0x013e", false },
	{ "action release_cover", "0x012f", false },
	{ "action retreat", "0x0136.0x10.0", false },
	{ "action set_chr_preset", "0x00b0.101", false },
	{ "action set_chr_target", "0x00b1.101.100", false },
	{ "action set_action", "0x0132.6.0", false },
	{ "action set_team_orders", "0x0133.0", true },
	{ "action set_chr_preset_to_unalerted_teammate", "0x013a.10.0", true },
	{ "action orbit_target", "0x0139.0.0.0.90.0.0", false },
	{ "action set_squadron", "0x013b.0", false },
	{ "action chr_set_listening", "0x0148.101.1", false },
	{ "action try_run_from_target", "0x002a", true },
	{ "action try_jog_to_target_prop", "0x002b", true },
	{ "action try_walk_to_target_prop", "0x002c", true },
	{ "action try_run_to_target_prop", "0x002d", true },
	{ "action try_go_to_cover_prop", "0x002e", true },
	{ "action try_jog_to_chr", "0x002f.101", true },
	{ "action try_walk_to_chr", "0x0030.101", true },
	{ "action try_run_to_chr", "0x0031.101", true },
	{ "condition if_can_hear_alarm", "0x0039", true },
	{ "condition if_patrolling", "0x0023", true },
	{ "condition if_alarm_active", "0x003a", true },
	{ "condition if_gas_active", "0x003b", true },
	{ "condition if_hears_target", "0x003c", true },
	{ "condition if_saw_injury", "0x003d.0", true },
	{ "condition if_saw_death", "0x003e.0", true },
	{ "condition if_los_to_target", "0x003f", true },
	{ "condition if_los_to_attack_target", "0x017a", true },
	{ "condition if_target_nearly_in_sight", "0x0040.0.0.0.100", true },
	{ "condition if_nearly_in_targets_sight", "0x0041.0.0.0.100", true },
	{ "action set_pad_preset_to_pad_on_route_to_target", "0x0042", true },
	{ "condition if_saw_target_recently", "0x0043", true },
	{ "condition if_heard_target_recently", "0x0044", true },
};

/* The commands in a row, each branching one followed by its own label; then a yield loop. `jog` replaces the
 * jog_to_pad command. */
std::string commandsList(const std::string &jog = "")
{
	std::string list = "0x401:";
	for (size_t i = 0; i < kCommands.size(); i++) {
		const std::string label = std::to_string(i + 1);
		const std::string command = !jog.empty() && std::string(kCommands[i].note) == "action jog_to_pad"
				? jog
				: kCommands[i].command;
		list += kCommands[i].branches ? command + "." + label + ",0x0002." + label + "," : command + ",";
	}
	return list + "0x0002.90,0x0003,0x0001.90,0x0004";
}

size_t count(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
		n++;
	}
	return n;
}

/* The package: two characters on pads 0 and 1, a patrol path over them, two cover points. */
std::string package(const std::string &dir, const std::string &list)
{
	const std::string chrs = std::string(" --chr 0:") + kBody + ":0x401:" + kHead + " --chr 1:" + kBody + ":0x402:"
			+ kHead;
	return fixturestage::packageCommand(dir, chrs + " --path 1:1:0,1 --cover 100:0:100 --cover -100:0:100 --ailist "
					+ list + " --ailist 0x402:0x0002.90,0x0003,0x0001.90,0x0004");
}

TEST(ScenarioAiSquadProgram, EveryPadCoverSquadMovementAndPerceptionCommandWritesItsNoteOnceUnderStrictness)
{
	const std::string dir = "scenario_ai_squad_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim",
			std::string(kVideo) + kStrict);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(package(dir, commandsList()).c_str()));
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", kSettled);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		kSettled,
		"SYS: quit requested",
	})) << out;
	for (const Command &c : kCommands) {
		EXPECT_EQ(count(out, std::string("SCENARIO.GRAPH: AI ") + c.note + " "), 1u) << c.note;
		const std::string op(c.command, 6);
		EXPECT_EQ(std::string::npos, out.find("CHRAI: command " + op + " is not built")) << op;
	}
	EXPECT_EQ(std::string::npos, out.find("SCENARIO.GRAPH: cannot")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;
	for (const char *bad : { "FATAL", "ERROR: AddressSanitizer", "runtime error:" }) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
	}
}

TEST(ScenarioAiSquadProgram, AJogToThePadCountWarnsAndRunsOnAndUnderStrictnessEndsTheProgram)
{
	for (bool strict : { false, true }) {
		SCOPED_TRACE(strict ? "strict" : "lenient");
		const std::string dir = strict ? "scenario_ai_squad_program_strict" : "scenario_ai_squad_program_lenient";
		fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim",
				std::string(kVideo) + (strict ? kStrict : ""));
		if (HasFatalFailure()) {
			return;
		}
		// The package's four pads are numbered from 0: the pad count names no pad.
		ASSERT_EQ(0, system(package(dir, commandsList("0x001d.0.4")).c_str()));
		const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", kSettled);
		const std::string out = programrun::readFile(dir + "/out.txt");
		if (!strict) {
			ASSERT_EQ(0, rc) << out;
			EXPECT_EQ(count(out, "SCENARIO.GRAPH: cannot jog_to_pad AI action for 'base:fixture_world' (missing "
								 "runtime pad id 4 (pad rows=4))"),
					1u)
					<< out;
			// Nobody went to the pad, and the next commands ran.
			EXPECT_EQ(count(out, "SCENARIO.GRAPH: AI action jog_to_pad "), 0u);
			EXPECT_EQ(count(out, "SCENARIO.GRAPH: AI action walk_to_pad "), 1u) << out;
			EXPECT_NE(std::string::npos, out.find(kSettled)) << out;
		} else {
			EXPECT_EQ(1, rc) << out;
			EXPECT_NE(std::string::npos,
					out.find("ASSET.SOURCE_ONLY: scenario graph 'base:fixture_world' cannot jog_to_pad AI action from "
							 "public source (missing runtime pad id 4 (pad rows=4)); refusing legacy-only AI "
							 "behavior."))
					<< out;
			EXPECT_EQ(std::string::npos, out.find(kSettled));
		}
	}
}

} // namespace
