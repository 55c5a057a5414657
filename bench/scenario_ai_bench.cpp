/*
 * The AI graph gates' cost in a frame: 60 characters each running 20 gated
 * commands (the basic motion, lifecycle and combat commands, every
 * reference source-backed) through the AI interpreter (chraiExecute and the
 * command handlers) over a setup of 1,500 commands with 2,000 tags,
 * with the level graph active and, as the peer measured in the same run,
 * inactive (the handlers' legacy paths). Printed beside its limits: 1.5x the
 * inactive frame and 2% of a 60 Hz frame (333 us), with both ratios. A
 * setup of 15,000 commands shows that the cost does not grow with the
 * stream (its walks are cached per stage).
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "ai_gate_handlers.h"
#include "ai_gate_world.h"
#include "assetcatalog.h"
#include "game/chrai.h"
#include "scenario_source_ai_internal.h"

namespace {

constexpr int kChrs = 60;
constexpr int kTags = 2000;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;

/* The 20 gated commands; nothing starts and no condition holds, so each runs into the next. */
std::vector<u8> s_list()
{
	const std::vector<std::vector<u8>> cmds = { { 0x00, 0x09 }, { 0x00, 0x0a }, { 0x00, 0x0f, 7 }, { 0x00, 0x10, 7 },
		{ 0x00, 0x11, 7 }, { 0x00, 0x12, 7 }, { 0x00, 0x13, 7 }, { 0x00, 0x14, 7 }, { 0x00, 0x15, 0, 1, 0, 2, 7 },
		{ 0x01, 0xba, 0, 1, 0, 2, 7 }, { 0x00, 0xf0, 7 }, { 0x00, 0xf1, 7 }, { 0x00, 0x17, 0, 1, 0, 2, 7 },
		{ 0x00, 0x18, 0, 1, 0, 2, 7 }, { 0x00, 0x1b, 0, 1, 0, 2, 7 }, { 0x00, 0x19, 253, 3, 5, 0, 0, 0 },
		{ 0x00, 0x1a, 253, (u8)aigate::SOURCE_CHR_FIRST, 2 }, { 0x00, 0x1c, 0, 3, 3, 7 },
		{ 0x00, 0x26, (u8)aigate::DEPARTED_CHR }, { 0x00, 0x24 } };
	std::vector<u8> list;
	for (const auto &c : cmds) {
		list.insert(list.end(), c.begin(), c.end());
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
		// The rest of the 2,000 tags hang in the list after the stream's own.
		extraTags.assign((size_t)(kTags - layout.tags - layout.extraTags), tag());
		tag *last = g_TagsLinkedList;
		while (last && last->next) {
			last = last->next;
		}
		for (size_t i = 0; i < extraTags.size(); i++) {
			extraTags[i].next = i + 1 < extraTags.size() ? &extraTags[i + 1] : nullptr;
		}
		if (last && !extraTags.empty()) {
			last->next = &extraTags[0];
		}
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		aigate::fakesReset();
		aigate::fakes().record = false;
		aigate::fakes().tryResult = 0;
		aigate::fakes().chopperResult = 0;
		registered = chraiRegisterList(list.data(), (u32)list.size(), 1025);
	}

	/* One frame: every source character runs the list to its end. */
	void frame()
	{
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}
};

double s_seconds(Bench &b, bool active, benchmark::State *state)
{
	s_ActiveScenarioGraphs.level_graph_active = active ? 1 : 0;
	b.frame(); // notes and caches first
	double total = 0;
	s64 frames = 0;
	if (state) {
		for (auto _ : *state) {
			const auto t0 = std::chrono::steady_clock::now();
			b.frame();
			total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
			frames++;
		}
	} else {
		for (; frames < 200; frames++) {
			const auto t0 = std::chrono::steady_clock::now();
			b.frame();
			total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		}
	}
	return total / (double)frames;
}

void BM_GatedFrame(benchmark::State &state)
{
	static bool catalog = [] {
		assetCatalogInit();
		assetCatalogRegister("bench:model_3", ASSET_MODEL)->runtime_index = 3;
		assetCatalogRegister("bench:weapon_3", ASSET_WEAPON)->runtime_index = 3;
		return true;
	}();
	(void)catalog;
	const int commands = (int)state.range(0);
	Bench b;
	b.build(commands);
	if (s_countRuntimeSetupObjectRows() != commands || s_countRuntimeSetupTags() != kTags) {
		state.SkipWithError("the world is not the size asked for");
		return;
	}
	const double inactive = s_seconds(b, false, nullptr);
	const double active = s_seconds(b, true, &state);
	state.counters["inactive_us"] = inactive * 1e6;
	state.counters["x_inactive"] = active / inactive;
	state.counters["x_frame_limit"] = active / kFrameLimitSeconds;
	printf("AI graph gates, %d characters x 20 gated commands, %d-command setup, %d tags: %.1f us a frame with the "
		   "graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit 1.5); limit 2%% of a 60 Hz frame 333 us, "
		   "ratio %.3f\n",
			kChrs, commands, kTags, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	b.world.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
}

BENCHMARK(BM_GatedFrame)->Arg(1500)->Arg(15000)->Unit(benchmark::kMicrosecond);

} // namespace
