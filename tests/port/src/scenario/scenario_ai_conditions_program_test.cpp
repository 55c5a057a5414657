// The released program on the fixture image under Xvfb boots stage 0x26 from the fixture stage's package with its
// level graph active and scenario sources strict: two characters of the fixture body, the first running an AI list
// with every spatial and distance perception condition and every character lifecycle and state condition once
// (each branching to the label right after it, so both answers go on to the next), the second referenced by them.
// Every gate writes its note exactly once, no check fails (under strictness a failure would end the run) and the
// program quits cleanly after 600 frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "scenario_ai_program_settings.h"

namespace {

using aiprogram::kBody;
using aiprogram::kHead;
using aiprogram::kSettled;
const std::string kSettings = std::string(aiprogram::kVideo) + aiprogram::kStrict;

/* Each condition's kind and its command without the label byte; chr 101 is the referenced character, pad 1 the pad. */
const std::vector<std::pair<const char *, const char *>> kConditions = {
	{ "if_los_to_chr", "0x0045.101" },
	{ "if_never_been_on_screen", "0x0046" },
	{ "if_on_screen", "0x0047" },
	{ "if_chr_in_on_screen_room", "0x0048.101" },
	{ "if_room_is_on_screen", "0x0049.0.1" },
	{ "if_target_aiming_at_me", "0x004a" },
	{ "if_near_miss", "0x004b" },
	{ "if_sees_suspicious_item", "0x004c" },
	{ "if_check_fov_with_target", "0x004e.20.0.0" },
	{ "if_target_in_fov_left", "0x004d.128" },
	{ "if_target_out_of_fov_left", "0x004f.128" },
	{ "if_target_in_fov", "0x0050.30" },
	{ "if_target_out_of_fov", "0x0051.30" },
	{ "if_distance_to_target_less_than", "0x0052.0.100" },
	{ "if_distance_to_target_greater_than", "0x0053.0.100" },
	{ "if_chr_distance_to_pad_less_than", "0x0054.101.0.100.0.1" },
	{ "if_chr_distance_to_pad_greater_than", "0x0055.101.0.100.0.1" },
	{ "if_distance_to_chr_less_than", "0x0056.0.100.101" },
	{ "if_distance_to_chr_greater_than", "0x0057.0.100.101" },
	{ "if_any_chr_near_self", "0x0058.0.100" },
	{ "if_distance_from_target_to_pad_less_than", "0x0059.0.100.0.1" },
	{ "if_distance_from_target_to_pad_greater_than", "0x005a.0.100.0.1" },
	{ "if_idle", "0x000c" },
	{ "if_stopped", "0x0032" },
	{ "if_chr_dead", "0x0033.101" },
	{ "if_chr_death_animation_finished", "0x0034.101" },
	{ "if_chr_knocked_out", "0x017b.101" },
	{ "if_can_see_target", "0x0035" },
	{ "if_num_arghs_less_than", "0x007d.3" },
	{ "if_num_arghs_greater_than", "0x007e.3" },
	{ "if_num_close_arghs_less_than", "0x007f.3" },
	{ "if_num_close_arghs_greater_than", "0x0080.3" },
	{ "if_chr_health_greater_than", "0x0081.101.50" },
	{ "if_chr_health_less_than", "0x0082.101.50" },
	{ "if_chr_shield_less_than", "0x010f.101.0.30" },
	{ "if_chr_shield_greater_than", "0x0110.101.0.30" },
	{ "if_injured", "0x0083.101" },
	{ "if_shield_damaged", "0x0168.101" },
	{ "if_morale_less_than", "0x0088.6" },
	{ "if_morale_less_than_random", "0x0089" },
	{ "if_alertness", "0x008e.50.0" },
	{ "if_chr_alertness_less_than", "0x008f.50.101" },
	{ "if_alertness_less_than_random", "0x0090" },
};

/* The conditions in a row, each followed by its own label; then a yield loop. */
std::string conditionsList()
{
	std::string list = "0x401:";
	for (size_t i = 0; i < kConditions.size(); i++) {
		const std::string label = std::to_string(i + 1);
		list += std::string(kConditions[i].second) + "." + label + ",0x0002." + label + ",";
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

TEST(ScenarioAiConditionsProgram, EveryPerceptionAndStateConditionWritesItsNoteOnceUnderStrictness)
{
	const std::string dir = "scenario_ai_conditions_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims --chr-run-anim", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	const std::string chrs = std::string(" --chr 0:") + kBody + ":0x401:" + kHead + " --chr 1:" + kBody + ":0x402:"
			+ kHead;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, chrs + " --ailist " + conditionsList()
										  + " --ailist 0x402:0x0002.90,0x0003,0x0001.90,0x0004")
								.c_str()));
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", kSettled);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"SCENARIO.GRAPH: activated level graph 'base:fixture_world'",
		"TICK: lvTick enter tick=0 stagenum=0x26",
		kSettled,
		"SYS: quit requested",
	})) << out;
	for (const auto &c : kConditions) {
		EXPECT_EQ(count(out, std::string("SCENARIO.GRAPH: AI condition ") + c.first + " "), 1u) << c.first;
		const std::string op(c.second, 6);
		EXPECT_EQ(std::string::npos, out.find("CHRAI: command " + op + " is not built")) << op;
	}
	EXPECT_EQ(std::string::npos, out.find("SCENARIO.GRAPH: cannot")) << out;
	EXPECT_EQ(std::string::npos, out.find("ASSET.SOURCE_ONLY")) << out;
	for (const char *bad : { "FATAL", "ERROR: AddressSanitizer", "runtime error:" }) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
	}
}

} // namespace
