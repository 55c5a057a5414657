/*
 * The AI graph gates' cost in a frame: 60 characters each running 20 gated
 * commands (the basic motion, lifecycle and combat commands, every
 * reference source-backed) through the AI interpreter (chraiExecute and the
 * command handlers) over a setup of 1,500 commands with 2,000 tags,
 * with the level graph active and, as the peer measured in the same run,
 * inactive (the handlers' legacy paths), the two taking turns frame by
 * frame. Both run the character library's own operations (stop, kneel,
 * surrender, the tries, facing, drops, ...), as a stage does: the gates are
 * measured against the work they guard, not against do-nothing fakes. Both
 * runs report how many of those operations they performed ("ops_active",
 * "ops_inactive"); when the counts differ the runs did different work and
 * the benchmark fails instead of giving a ratio.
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
#include "bench_row.h"
#include "game/chrai.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"

/* The character and vehicle operations the 20 commands perform, counted on their way in (the link wraps them,
 * cmake/modules/scenario_ai.cmake): both runs must do the same operations, or their ratio compares different
 * work. */
static s64 s_ChrOps = 0;

#define QV_COUNTED(ret, name, params, args)                                                                            \
	extern "C" ret __real_##name params;                                                                                 \
	extern "C" ret __wrap_##name params                                                                                  \
	{                                                                                                                  \
		s_ChrOps++;                                                                                                    \
		return __real_##name args;                                                                                     \
	}
QV_COUNTED(s32, chrTryStop, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryKneel, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTrySurrender, (chrdata * chr), (chr))
QV_COUNTED(s32, chrFadeOut, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTrySidestep, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryJumpOut, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryRunSideways, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryAttackWalk, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryAttackRun, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryAttackRoll, (chrdata * chr), (chr))
QV_COUNTED(s32, chrTryAttackStand, (chrdata * chr, u32 flags, s32 id), (chr, flags, id))
QV_COUNTED(s32, chrTryAttackKneel, (chrdata * chr, u32 flags, s32 id), (chr, flags, id))
QV_COUNTED(s32, chrTryAttackLie, (chrdata * chr, u32 flags, s32 id), (chr, flags, id))
QV_COUNTED(s32, chrTryModifyAttack, (chrdata * chr, u32 flags, s32 id), (chr, flags, id))
QV_COUNTED(s32, chrFaceEntity, (chrdata * chr, u32 flags, u32 id), (chr, flags, id))
QV_COUNTED(s32, chrConsiderGrenadeThrow, (chrdata * chr, u32 flags, s32 id), (chr, flags, id))
QV_COUNTED(void, chrDamageByImpact, (chrdata * chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart),
	(chr, damage, vector, gset, aprop, hitpart))
QV_COUNTED(s32, chrDropItem, (chrdata * chr, u32 modelnum, u32 weaponnum), (chr, modelnum, weaponnum))
QV_COUNTED(s32, chopperStop, (chopperobj * obj), (obj))
QV_COUNTED(s32, chopperAttack, (chopperobj * obj), (obj))
#undef QV_COUNTED

namespace {

constexpr int kChrs = 60;
constexpr int kTags = 2000;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;

/* The 20 gated commands. A command that branches has a label of its own right after it, so a branch the real
 * character operations take runs into the next command as the false branch does. */
std::vector<u8> s_list()
{
	using Cmd = aibench::ListCmd;
	const std::vector<Cmd> cmds = { { { 0x00, 0x09 }, -1 }, { { 0x00, 0x0a }, -1 }, { { 0x00, 0x0f, 0 }, 2 },
		{ { 0x00, 0x10, 0 }, 2 }, { { 0x00, 0x11, 0 }, 2 }, { { 0x00, 0x12, 0 }, 2 }, { { 0x00, 0x13, 0 }, 2 },
		{ { 0x00, 0x14, 0 }, 2 }, { { 0x00, 0x15, 0, 1, 0, 2, 0 }, 6 }, { { 0x01, 0xba, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0xf0, 0 }, 2 }, { { 0x00, 0xf1, 0 }, 2 }, { { 0x00, 0x17, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0x18, 0, 1, 0, 2, 0 }, 6 }, { { 0x00, 0x1b, 0, 1, 0, 2, 0 }, 6 },
		{ { 0x00, 0x19, 253, 3, 5, 0, 0, 0 }, -1 }, { { 0x00, 0x1a, 253, (u8)aigate::SOURCE_CHR_FIRST, 2 }, -1 },
		{ { 0x00, 0x1c, 0, 3, 3, 0 }, 5 }, { { 0x00, 0x26, (u8)aigate::DEPARTED_CHR }, -1 }, { { 0x00, 0x24 }, -1 } };
	return aibench::assembleList(cmds);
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
		aibench::chainExtraTags(extraTags, (size_t)(kTags - layout.tags - layout.extraTags));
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
			// The damage command of one run flags the character for its shot list, which would preempt the
			// next run's list: each run starts from the same character.
			chr->chrflags &= ~(u32)(CHRC_WASHIT | CHRC_AIMEDAT);
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}
};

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
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds, &s_ChrOps);
	const double inactive = t.inactive, active = t.active;
	const s64 inactiveOps = t.inactiveOps, activeOps = t.activeOps;
	printf("AI graph gates, %d characters x 20 gated commands, %d-command setup, %d tags: %.1f us a frame with the "
		   "graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit 1.5); limit 2%% of a 60 Hz frame 333 us, "
		   "ratio %.3f\n",
			kChrs, commands, kTags, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	const std::string size = std::to_string(commands) + "-command setup";
	benchrow::row("gated frame, " + size + ", beside inactive", "60 characters x 20 gated commands, " + size,
		active * 1e6, "us", "the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("gated frame, " + size + ", frame share", "60 characters x 20 gated commands, " + size,
		active * 1e6, "us", "a 60 Hz frame", 1e6 / 60.0, 0.02);
	b.world.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
	if (inactiveOps != activeOps || activeOps == 0) {
		benchrow::rows().erase("gated frame, " + size + ", beside inactive");
		const std::string why = "the runs did different work: " + std::to_string(activeOps) + " operations active, "
			+ std::to_string(inactiveOps) + " inactive";
		state.SkipWithError(why.c_str());
	}
}

BENCHMARK(BM_GatedFrame)->Arg(1500)->Arg(15000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
