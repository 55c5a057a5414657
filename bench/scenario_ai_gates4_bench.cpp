/*
 * The cost in a frame of the AI graph gates of enemy detection, quips and
 * safety: 60 characters each running detect_enemy (the search over the
 * eight teams with a line of sight to each candidate in range), say_quip
 * and if_safety_less_than (the walk of its own team) through the AI
 * interpreter over eight teams of 30 characters (the team table holds 249
 * members, so eight teams of 40 do not fit it), with the level graph active
 * and, as the peer measured in the same run, inactive (the legacy paths),
 * the two taking turns frame by frame. Both run the character library's own
 * handlers. Each branching command branches to a label right after it, so
 * both answers run the same commands.
 * Printed beside its limits: 1.5x the inactive frame and 2% of a 60 Hz
 * frame (333 us), with both ratios; the frame share is taken in the thread's
 * CPU time (the wall clock's printed beside it), which a busy machine does
 * not inflate with the time others held the core.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ai_gate_world.h"
#include "bench_row.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"


namespace {

constexpr int kRunners = 60;
constexpr int kTeams = 8;
constexpr int kPerTeam = 30;
constexpr int kChrs = kTeams * kPerTeam;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;
constexpr u16 kListId = 1028;

/* detect_enemy within 2000 units, say_quip (row 1, every time, a gap of 5), if_safety_less_than 5, each branching
 * command to a label right after it. */
std::vector<u8> s_list()
{
	return {
		0x01, 0x28, 200, 10, 0x00, 0x02, 10,                    // detect_enemy
		0x01, 0x30, 253, 1, 255, 5, 0, 0, 1, 2,                 // say_quip
		0x01, 0x29, 5, 11, 0x00, 0x02, 11,                      // if_safety_less_than
		0x00, 0x04,
	};
}

struct Bench {
	aigate::World world;
	std::vector<u8> list = s_list();
	u8 *registered = nullptr;
	s16 teams[TEAMLIST_ENTRIES] = {};

	void build()
	{
		aigate::WorldLayout layout;
		layout.sourceChrs = kChrs;
		world.build(layout);
		// Eight teams on a line 10 units apart, each character alert in its team, every other team in range.
		static u8 model[64];
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->team = (u8)(1 << (c % kTeams));
			chr->squadron = (u8)(c % kTeams);
			chr->alertness = 200;
			chr->model = (struct model *)model;
			chr->prop->pos.x = (f32)(c * 8);
		}
		g_TeamList = (u8 *)teams;
		rebuildTeams();
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), kListId);
	}

	void frame()
	{
		for (int c = 0; c < kRunners; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			chr->target = -1;
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}

	void clear()
	{
		g_TeamList = nullptr;
		world.clear();
	}
};

void BM_Gates4Frame(benchmark::State &state)
{
	static Bench b;
	b.build();
	if (chrsGetNumSlots() < kChrs) {
		state.SkipWithError("the world is not the size asked for");
		b.clear();
		return;
	}
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds);
	const double inactive = t.inactive, active = t.active;
	printf("AI graph gates of enemy detection, quips and safety, %d characters x 3 commands over %d teams of %d: "
		   "%.1f us a frame with the graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit 1.5); in CPU "
		   "time %.1f us active, %.1f us inactive, ratio %.2f; limit 2%% of a 60 Hz frame 333 us, CPU-time ratio %.3f "
		   "(wall %.3f)\n",
			kRunners, kTeams, kPerTeam, active * 1e6, inactive * 1e6, active / inactive, t.activeCpu * 1e6,
			t.inactiveCpu * 1e6, t.activeCpu / t.inactiveCpu, t.activeCpu / kFrameLimitSeconds,
			active / kFrameLimitSeconds);
	const std::string what = "60 characters x detect_enemy, say_quip, if_safety_less_than, 8 teams of 30";
	benchrow::row("detection, quips and safety frame, beside inactive", what, active * 1e6, "us",
		"the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("detection, quips and safety frame, CPU time, frame share", what, t.activeCpu * 1e6, "us",
		"a 60 Hz frame", 1e6 / 60.0, 0.02);
	b.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
}

BENCHMARK(BM_Gates4Frame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
