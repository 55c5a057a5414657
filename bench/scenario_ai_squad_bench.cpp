/*
 * The cost in a frame of the AI graph gates of pads, cover and squads and
 * of target movement and perception: 60 characters in two squadrons, each
 * running 20 of those commands (going to pads, presets, intents, team
 * orders over the squad, the cover searches, going to, checking and
 * releasing cover, listening, a try towards the target and perception
 * conditions) through the AI interpreter over a setup of 1,500 commands,
 * with the level graph active and, as the peer measured in the same run,
 * inactive (the legacy paths), the two taking turns frame by frame. Both
 * run the character library's own operations and count them; when the
 * counts differ the runs did different work and the benchmark fails
 * instead of giving a ratio. Printed beside its limits: 1.5x the inactive
 * frame and 2% of a 60 Hz frame (333 us).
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
#include "game/chrmgr.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"

/* The operations the 20 commands perform, counted on their way in (the link wraps them,
 * cmake/modules/scenario_ai.cmake). */
static s64 s_SquadOps = 0;

#define QV_COUNTED(ret, name, params, args)                                                                            \
	extern "C" ret __real_##name params;                                                                                 \
	extern "C" ret __wrap_##name params                                                                                  \
	{                                                                                                                  \
		s_SquadOps++;                                                                                                  \
		return __real_##name args;                                                                                     \
	}
QV_COUNTED(s32, chrGoToPad, (chrdata * chr, s32 pad, u32 flags), (chr, pad, flags))
QV_COUNTED(s32, chrSetPadPreset, (chrdata * chr, s32 pad), (chr, pad))
QV_COUNTED(s32, chrSetChrPreset, (chrdata * chr, s32 preset), (chr, preset))
QV_COUNTED(s32, chrAssignCoverByCriteria, (chrdata * chr, u16 criteria, s32 refdist), (chr, criteria, refdist))
QV_COUNTED(s16, chrGoToCover, (chrdata * chr, u8 speed), (chr, speed))
QV_COUNTED(s32, chrCheckCoverOutOfSight, (chrdata * chr, s32 cover, s32 soft), (chr, cover, soft))
QV_COUNTED(void, coverSetInUse, (s32 cover, s32 enable), (cover, enable))
QV_COUNTED(s32, chrGoToTarget, (chrdata * chr, u32 flags), (chr, flags))
QV_COUNTED(s32, chrIsHearingTarget, (chrdata * chr), (chr))
QV_COUNTED(s32, chrSawTargetRecently, (chrdata * chr), (chr))
QV_COUNTED(s32, chrSawInjury, (chrdata * chr, u8 mode), (chr, mode))
QV_COUNTED(s32, chrIsInTargetsFovX, (chrdata * chr, u8 fov), (chr, fov))
#undef QV_COUNTED

namespace {

constexpr int kChrs = 60;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;

/* The 20 commands; one that branches has a label of its own right after it, so a taken branch runs into the next
 * command as the false branch does. */
std::vector<u8> s_list()
{
	using Cmd = aibench::ListCmd;
	const u8 mate = (u8)(aigate::SOURCE_CHR_FIRST + 1);
	const std::vector<Cmd> cmds = { { { 0x00, 0x1d, 0, 3 }, -1 }, { { 0x00, 0x1f, 0, 4 }, -1 },
		{ { 0x00, 0x20, 0, 5 }, -1 }, { { 0x00, 0x1e, 1 }, -1 }, { { 0x00, 0xb2, 0, 6 }, -1 },
		{ { 0x00, 0xb0, mate }, -1 }, { { 0x01, 0x32, 6, 1 }, -1 }, { { 0x01, 0x33, 0, 0 }, 3 },
		{ { 0x01, 0x21, 0x00, 0x00, 0 }, 4 }, { { 0x01, 0x22, 0x00, 0x00, 0, 0, 0x27, 0x10, 0 }, 8 },
		{ { 0x01, 0x24, 2 }, -1 }, { { 0x01, 0x25, 0 }, 2 }, { { 0x01, 0x2f }, -1 }, { { 0x01, 0x3b, 1 }, -1 },
		{ { 0x01, 0x48, 253, 0 }, -1 }, { { 0x00, 0x2b, 0 }, 2 }, { { 0x00, 0x3c, 0 }, 2 }, { { 0x00, 0x43, 0 }, 2 },
		{ { 0x00, 0x23, 0 }, 2 }, { { 0x00, 0x3d, 1, 0 }, 3 } };
	return aibench::assembleList(cmds);
}

struct Bench {
	aigate::World world;
	std::vector<u8> list = s_list();
	u8 *registered = nullptr;
	s16 teams[TEAMLIST_ENTRIES] = {};
	s16 squadrons[SQUADRONLIST_ENTRIES] = {};

	void build(int commands)
	{
		aigate::WorldLayout layout;
		layout.sourceChrs = kChrs;
		layout.objects = 30;
		layout.tags = 32;
		layout.extraTags = 8;
		layout.covers = 16;
		const int fixed = layout.sourceChrs + 2 + layout.objects + layout.tags + layout.extraTags;
		layout.extraCmds = commands - fixed;
		world.build(layout);
		// Two squadrons of 30 in one team, in range of each other, with the intent orders are given for. (The gate
		// orders at most 49 gathered members, the legacy handler 48: squads below both do the same work.)
		static u8 model[64];
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->squadron = (u8)(1 + c % 2);
			chr->team = 1;
			chr->myaction = 1;
			chr->model = (struct model *)model;
			chr->prop->pos.x = (f32)(c * 10);
		}
		g_TeamList = (u8 *)teams;
		g_SquadronList = (u8 *)squadrons;
		rebuildTeams();
		rebuildSquadrons();
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), 1025);
	}

	void frame()
	{
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			chr->listening = 0;
			chraiExecute(chr, PROPTYPE_CHR);
			// The list's set_action gives the runner the intent that orders the squad; back to one the next
			// runner's orders reach.
			chr->myaction = 1;
		}
	}

	void clear()
	{
		g_TeamList = nullptr;
		g_SquadronList = nullptr;
		world.clear();
	}
};

void BM_SquadGatedFrame(benchmark::State &state)
{
	const int commands = (int)state.range(0);
	static Bench b;
	b.build(commands);
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds, &s_SquadOps);
	const double inactive = t.inactive, active = t.active;
	const s64 inactiveOps = t.inactiveOps, activeOps = t.activeOps;
	printf("AI graph gates of pads, cover, squads and perception, %d characters x 20 commands, %d-command setup: "
		   "%.1f us a frame with the graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit 1.5); limit 2%% "
		   "of a 60 Hz frame 333 us, ratio %.3f\n",
			kChrs, commands, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	const std::string what = "60 characters x 20 pad, cover, squad and perception commands";
	benchrow::row("squad gated frame, beside inactive", what, active * 1e6, "us", "the same frame, graph inactive",
		inactive * 1e6, 1.5);
	benchrow::row("squad gated frame, frame share", what, active * 1e6, "us", "a 60 Hz frame", 1e6 / 60.0, 0.02);
	b.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
	if (inactiveOps != activeOps || activeOps == 0) {
		benchrow::rows().erase("squad gated frame, beside inactive");
		const std::string why = "the runs did different work: " + std::to_string(activeOps) + " operations active, "
			+ std::to_string(inactiveOps) + " inactive";
		state.SkipWithError(why.c_str());
	}
}

BENCHMARK(BM_SquadGatedFrame)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
