/*
 * The AI condition gates' cost in a frame: 60 characters each running 20
 * gated conditions of spatial and distance perception and of character
 * lifecycle and state (every reference source-backed) through the AI
 * interpreter over a setup of 1,500 commands with 2,000 tags, with the level
 * graph active and, as the peer measured in the same run, inactive (the
 * handlers' legacy tests), the two taking turns frame by frame. Both run the
 * character library's own queries (lines of sight, fields of view,
 * distances, pad rooms, health, ...). Each condition branches to a label
 * right after it, so both answers run the same commands.
 * Printed beside its limits: 1.5x the inactive frame and 2% of a 60 Hz
 * frame (333 us), with both ratios.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "ai_gate_world.h"
#include "assetcatalog.h"
#include "bench_row.h"
#include "game/chrai.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"

namespace {

constexpr int kChrs = 60;
constexpr int kTags = 2000;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;

/* The 20 conditions, each with its label byte last and the label right after it. */
std::vector<u8> s_list()
{
	const u8 other = (u8)(aigate::SOURCE_CHR_FIRST + 1);
	const std::vector<std::vector<u8>> cmds = { { 0x00, 0x45, other }, { 0x00, 0x46 }, { 0x00, 0x47 },
		{ 0x00, 0x49, 0, 1 }, { 0x00, 0x4d, 128 }, { 0x00, 0x50, 30 }, { 0x00, 0x52, 0, 100 },
		{ 0x00, 0x54, other, 0, 100, 0, 3 }, { 0x00, 0x56, 0, 100, other }, { 0x00, 0x59, 0, 100, 0, 3 },
		{ 0x00, 0x0c }, { 0x00, 0x32 }, { 0x00, 0x33, other }, { 0x00, 0x34, other }, { 0x00, 0x7d, 3 },
		{ 0x00, 0x81, other, 50 }, { 0x01, 0x0f, other, 0, 30 }, { 0x00, 0x83, other }, { 0x00, 0x8e, 50, 0 },
		{ 0x00, 0x8f, 50, other } };
	std::vector<u8> list;
	u8 label = 10;
	for (const std::vector<u8> &c : cmds) {
		list.insert(list.end(), c.begin(), c.end());
		list.push_back(label);
		list.insert(list.end(), { 0x00, 0x02, label });
		label++;
	}
	list.push_back(0x00);
	list.push_back(0x04);
	return list;
}

struct Bench {
	aigate::World world;
	std::vector<tag> extraTags;
	std::vector<u8> list = s_list();
	u8 *registered = nullptr;

	void build(int commands)
	{
		aigate::WorldLayout layout;
		layout.sourceChrs = kChrs;
		layout.objects = 30;
		layout.tags = 32;
		layout.extraTags = 8;
		const int fixed = layout.sourceChrs + 2 + layout.objects + layout.tags + layout.extraTags;
		layout.extraCmds = commands - fixed;
		world.build(layout);
		aibench::chainExtraTags(extraTags, (size_t)(kTags - layout.tags - layout.extraTags));
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), 1026);
	}

	void frame()
	{
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			// The injury test clears the bit it reports; each run starts from the same character.
			world.slots[1].chrflags |= CHRC_DAMAGED;
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}
};

void BM_ConditionFrame(benchmark::State &state)
{
	const int commands = (int)state.range(0);
	Bench b;
	b.build(commands);
	if (s_countRuntimeSetupObjectRows() != commands || s_countRuntimeSetupTags() != kTags) {
		state.SkipWithError("the world is not the size asked for");
		return;
	}
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds);
	const double inactive = t.inactive, active = t.active;
	printf("AI condition gates, %d characters x 20 gated conditions, %d-command setup, %d tags: %.1f us a frame with "
		   "the graph active; inactive (legacy tests) %.1f us, ratio %.2f (limit 1.5); limit 2%% of a 60 Hz frame "
		   "333 us, ratio %.3f\n",
			kChrs, commands, kTags, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	const std::string size = std::to_string(commands) + "-command setup";
	benchrow::row("gated conditions, " + size + ", beside inactive", "60 characters x 20 gated conditions, " + size,
		active * 1e6, "us", "the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("gated conditions, " + size + ", frame share", "60 characters x 20 gated conditions, " + size,
		active * 1e6, "us", "a 60 Hz frame", 1e6 / 60.0, 0.02);
	b.world.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
}

BENCHMARK(BM_ConditionFrame)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
