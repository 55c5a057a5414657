/*
 * The AI graph gates' cost in a frame: 60 characters each running 20 gated
 * commands (the basic motion, lifecycle and combat commands, every
 * reference source-backed) through the AI interpreter (chraiExecute and the
 * command handlers) over a setup of 1,500 commands with 2,000 tags,
 * with the level graph active and, as the peer measured in the same run,
 * inactive (the handlers' legacy paths), the two taking turns frame by
 * frame. Both run the character library's own operations (stop, kneel,
 * surrender, the tries, facing, drops, ...), as a stage does: the gates are
 * measured against the work they guard, not against do-nothing fakes.
 * Printed beside its limits: 1.5x the inactive frame and 2% of a 60 Hz
 * frame (333 us), with both ratios. A setup of 15,000 commands shows that
 * the cost does not grow with the stream (its walks are cached per stage).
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
#include "scenario/scenario_source_ai_internal.h"

namespace {

constexpr int kChrs = 60;
constexpr int kTags = 2000;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;

/* The 20 gated commands. A command that branches has a label of its own right after it, so a branch the real
 * character operations take runs into the next command as the false branch does. */
std::vector<u8> s_list()
{
	struct Cmd {
		std::vector<u8> bytes;
		s32 label; // the byte holding the label, -1 for none
	};
	const std::vector<Cmd> cmds = { { { 0x00, 0x09 }, -1 }, { { 0x00, 0x0a }, -1 }, { { 0x00, 0x0f, 0 }, 2 },
		{ { 0x00, 0x10, 0 }, 2 }, { { 0x00, 0x11, 0 }, 2 }, { { 0x00, 0x12, 0 }, 2 }, { { 0x00, 0x13, 0 }, 2 },
		{ { 0x00, 0x14, 0 }, 2 }, { { 0x00, 0x15, 0, 1, 0, 2, 0 }, 6 }, { { 0x01, 0xba, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0xf0, 0 }, 2 }, { { 0x00, 0xf1, 0 }, 2 }, { { 0x00, 0x17, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0x18, 0, 1, 0, 2, 0 }, 6 }, { { 0x00, 0x1b, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0x19, 253, 3, 5, 0, 0, 0 }, -1 }, { { 0x00, 0x1a, 253, (u8)aigate::SOURCE_CHR_FIRST, 2 }, -1 },
		{ { 0x00, 0x1c, 0, 3, 3, 0 }, 5 }, { { 0x00, 0x26, (u8)aigate::DEPARTED_CHR }, -1 }, { { 0x00, 0x24 }, -1 } };
	std::vector<u8> list;
	u8 label = 10;
	for (const Cmd &c : cmds) {
		list.insert(list.end(), c.bytes.begin(), c.bytes.end());
		if (c.label >= 0) {
			list[list.size() - c.bytes.size() + (size_t)c.label] = label;
			list.insert(list.end(), { 0x00, 0x02, label });
			label++;
		}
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

/* One frame with the graph active or inactive, timed. */
double s_frameSeconds(Bench &b, bool active)
{
	s_ActiveScenarioGraphs.level_graph_active = active ? 1 : 0;
	const auto t0 = std::chrono::steady_clock::now();
	b.frame();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_GatedFrame(benchmark::State &state)
{
	static bool catalog = [] {
		assetCatalogInit();
		assetCatalogRegister("bench:model_3", ASSET_MODEL)->runtime_index = 3;
		assetCatalogRegister("bench:weapon_3", ASSET_WEAPON)->runtime_index = 3;
		catalogBuildRuntimeCaches(); // as the boot does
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
	// Notes and caches first; then the two runs take turns frame by frame, so a load change on the machine meets
	// both alike. The time reported is the active frame's.
	s_frameSeconds(b, false);
	s_frameSeconds(b, true);
	double inactiveTotal = 0, activeTotal = 0;
	s64 frames = 0;
	for (auto _ : state) {
		inactiveTotal += s_frameSeconds(b, false);
		const double a = s_frameSeconds(b, true);
		activeTotal += a;
		state.SetIterationTime(a);
		frames++;
	}
	const double inactive = inactiveTotal / (double)frames, active = activeTotal / (double)frames;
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

BENCHMARK(BM_GatedFrame)->Arg(1500)->Arg(15000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
