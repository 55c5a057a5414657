/*
 * The cost in a frame of the AI graph gates of rooms, lists, random draws,
 * stats and flags and the cutscene characters: 60 characters each running
 * 20 of those commands (hiding and showing the cutscene characters over the
 * stage's 200 characters, the room test that walks the players' eyespies on
 * the stage that has them, switching another character's list, the flag
 * banks set, tested and cleared, the stage flags, an object's flag words,
 * a random draw and its test, a no-operation, the shot list, the dodge
 * ratings and the target-is-player test) through the AI interpreter over a
 * setup of 1,500 commands with 2,000 tags, with the level graph active and,
 * as the peer measured in the same run, inactive (the legacy paths), the
 * two taking turns frame by frame. Both run the character library's own
 * handlers. Each branching command branches to a label right after it, so
 * both answers run the same commands.
 * Printed beside its limits: 1.5x the inactive frame and 2% of a 60 Hz
 * frame (333 us), with both ratios; the frame share is taken in the thread's
 * CPU time (the wall clock's printed beside it).
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ai_gate_world.h"
#include "bench_row.h"
#include "game/chrai.h"
#include "game/eyespy.h"
#include "game/stagetable.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"

namespace {

constexpr int kChrs = 60;
constexpr int kAllChrs = 200; // the world's slots: its source characters and five of other kinds
constexpr int kTags = 2000;
constexpr double kFrameLimitSeconds = 0.02 / 60.0;
constexpr u16 kListId = 1027;
constexpr s32 kEyespyStageIndex = 10; // the stage whose room test walks the eyespies

/* The 20 commands; one that branches has a label of its own right after it. */
std::vector<u8> s_list()
{
	using Cmd = aibench::ListCmd;
	const u8 other = (u8)(aigate::SOURCE_CHR_FIRST + 1);
	const u8 object = 2; // tag 2: the first plain object
	const u8 hi = (u8)(kListId >> 8), lo = (u8)(kListId & 0xff);
	const std::vector<Cmd> cmds = {
		{ { 0x01, 0xd5, 0 }, -1 },                          // show_cutscene_chrs: hide
		{ { 0x01, 0xd5, 1 }, -1 },                          // show_cutscene_chrs: show
		{ { 0x00, 0x5b, other, 2, 0, 3, 0 }, 6 },           // if_chr_in_room, room type 2: the eyespy walk
		{ { 0x00, 0x05, other, hi, lo }, -1 },              // set_list of another character
		{ { 0x00, 0x9b, 0, 0, 0, 0x40, 1 }, -1 },           // set_flag
		{ { 0x00, 0x9d, 0, 0, 0, 0x40, 1, 1, 0 }, 8 },      // if_has_flag
		{ { 0x00, 0x9c, 0, 0, 0, 0x40, 1 }, -1 },           // unset_flag
		{ { 0x00, 0xa4, 0, 0, 0, 0x01 }, -1 },              // set_chrflag
		{ { 0x00, 0xa6, 0, 0, 0, 0x01, 0 }, 6 },            // if_has_chrflag
		{ { 0x00, 0xa5, 0, 0, 0, 0x01 }, -1 },              // unset_chrflag
		{ { 0x00, 0xa3, 0, 0, 0, 0x20, 1, 0 }, 7 },         // if_stage_flag_eq
		{ { 0x00, 0xaa, object, 0x80, 0, 0, 0 }, -1 },      // set_obj_flag, bank 1
		{ { 0x00, 0xac, object, 0x80, 0, 0, 0, 0 }, 7 },    // if_obj_has_flag, bank 1
		{ { 0x00, 0xab, object, 0x80, 0, 0, 0 }, -1 },      // unset_obj_flag, bank 1
		{ { 0x00, 0x36 }, -1 },                             // random
		{ { 0x00, 0x37, 128, 0 }, 3 },                      // if_random_less_than
		{ { 0x00, 0x91 }, -1 },                             // a no-operation
		{ { 0x00, 0x07, hi, lo }, -1 },                     // set_shot_list
		{ { 0x01, 0xc6, 2, 20 }, -1 },                      // set_dodge_rating, both ratings
		{ { 0x01, 0x83, 0 }, 2 },                           // if_target_is_player
	};
	return aibench::assembleList(cmds);
}

struct Bench {
	aigate::World world;
	std::vector<tag> extraTags;
	std::vector<u8> list = s_list();
	u8 *registered = nullptr;
	eyespy spies[2] = {};
	s32 keepStage = 0;

	void build(int commands)
	{
		aigate::WorldLayout layout;
		layout.sourceChrs = kAllChrs - 5;
		layout.objects = 30;
		layout.tags = 32;
		layout.extraTags = 8;
		const int fixed = layout.sourceChrs + 2 + layout.objects + layout.tags + layout.extraTags;
		layout.extraCmds = commands - fixed;
		world.build(layout);
		aibench::chainExtraTags(extraTags, (size_t)(kTags - layout.tags - layout.extraTags));
		// Both players fly an eyespy, each a character's prop somewhere along the row of characters.
		for (int i = 0; i < 2; i++) {
			spies[i] = eyespy();
			spies[i].prop = world.slots[(size_t)(20 + i * 40)].prop;
			world.players[i]->eyespy = &spies[i];
		}
		keepStage = g_Vars.stagenum;
		stageTableReset();
		g_Vars.stagenum = stageGetEntry(kEyespyStageIndex)->id;
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), kListId);
	}

	void frame()
	{
		for (int c = 0; c < kChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}

	void clear()
	{
		for (int i = 0; i < 2; i++) {
			world.players[i]->eyespy = nullptr;
		}
		g_Vars.stagenum = keepStage;
		world.clear();
	}
};

void BM_Gates3Frame(benchmark::State &state)
{
	const int commands = (int)state.range(0);
	static Bench b;
	b.build(commands);
	if (s_countRuntimeSetupObjectRows() != commands || s_countRuntimeSetupTags() != kTags
			|| chrsGetNumSlots() != kAllChrs || stageGetIndex(g_Vars.stagenum) != kEyespyStageIndex) {
		state.SkipWithError("the world is not the size asked for");
		b.clear();
		return;
	}
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds);
	const double inactive = t.inactive, active = t.active;
	printf("AI graph gates of rooms, lists, flags and cutscene characters, %d characters x 20 commands over %d "
		   "characters, %d-command setup, %d tags: %.1f us a frame with the graph active; inactive (legacy paths) "
		   "%.1f us, ratio %.2f (limit 1.5); in CPU time %.1f us active, %.1f us inactive, ratio %.2f; limit 2%% of "
		   "a 60 Hz frame 333 us, CPU-time ratio %.3f (wall %.3f)\n",
			kChrs, kAllChrs, commands, kTags, active * 1e6, inactive * 1e6, active / inactive, t.activeCpu * 1e6,
			t.inactiveCpu * 1e6, t.activeCpu / t.inactiveCpu, t.activeCpu / kFrameLimitSeconds,
			active / kFrameLimitSeconds);
	const std::string what = "60 characters x 20 room, list, flag and cutscene-character commands, 200 characters";
	benchrow::row("rooms, lists and flags frame, beside inactive", what, active * 1e6, "us",
		"the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("rooms, lists and flags frame, CPU time, frame share", what, t.activeCpu * 1e6, "us",
		"a 60 Hz frame", 1e6 / 60.0, 0.02);
	b.clear();
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
}

BENCHMARK(BM_Gates3Frame)->Arg(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
