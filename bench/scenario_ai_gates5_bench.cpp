/*
 * The cost in a frame of the AI graph gates of sounds, timers, spawns and
 * clones, in two frames:
 * - 60 characters each running 20 sound and timer commands (a sound played
 *   and assigned on a channel, a channel muted and tested, its volume set,
 *   set by distance and tested, a speech without a subtitle, sounds tied to
 *   an object, to a character and to a pad, a sound played from an object,
 *   and the timer restarted, paused, resumed, reset and tested three ways),
 *   each sound proved in the catalog by the gate, over 200 characters;
 * - 20 spawns and clones (seven characters spawned at a pad, seven beside a
 *   character and six clones with their guns), each body, head, weapon and
 *   model proved in the catalog by the gate, over the same world.
 * Both go through the AI interpreter with the level graph active and, as
 * the peer measured in the same run, inactive (the legacy paths), the two
 * taking turns frame by frame, on the character library's own handlers and
 * the prop sound player's own channels. Each branching command branches to
 * a label right after it, so both answers run the same commands.
 * The program has no sound device: a sound the prop sound player starts is
 * counted and hands back no sound. A spawn hands back the next of 20
 * prepared characters (the placement and model of a real spawn need a
 * stage's geometry and body files), counted the same way. Both runs report
 * their counts ("ops_active", "ops_inactive"); when they differ the runs
 * did different work and the benchmark fails instead of giving a ratio.
 * Printed beside its limits: 1.5x the inactive frame and 2% of a 60 Hz
 * frame (333 us), with both ratios.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ai_gate_world.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "bench_row.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/propsnd.h"
#include "lib/memp.h"
#include "lib/snd.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario_ai_bench_frames.h"

namespace {

constexpr int kRunners = 60;
constexpr int kAllChrs = 200; // the world's slots: its source characters and five of other kinds
constexpr int kPool = 20;     // the characters a frame's spawns and clones hand back
constexpr double kFrameLimitSeconds = 0.02 / 60.0;
constexpr u16 kSoundListId = 1029;
constexpr u16 kSpawnListId = 1030;
constexpr s32 kBody = 20, kHead = 5, kGunModel = 7, kGunWeapon = 5;
constexpr s32 kSounds[] = { 0x50, 0x51, 0x52, 0x53, 0x54 };

/* The spawns and the sound device's starts both runs ask for, counted on their way in (the link wraps them,
 * cmake/modules/scenario_ai.cmake). */
s64 s_Spawns = 0;
s64 s_SoundStarts = 0;
std::vector<prop *> s_Pool;
size_t s_PoolNext = 0;

prop *s_nextPooled()
{
	s_Spawns++;
	if (s_Pool.empty()) {
		return nullptr;
	}
	prop *p = s_Pool[s_PoolNext % s_Pool.size()];
	s_PoolNext++;
	return p;
}

} // namespace

/* The sound device's start: the program has none, so a start hands back no sound, as on a machine without audio. */
extern "C" sndstate *__wrap_snd00010718(sndstate **handle, s32, s32, s32, s32, f32, s32, s32, s32)
{
	s_SoundStarts++;
	if (handle) {
		*handle = nullptr;
	}
	return nullptr;
}

extern "C" prop *__wrap_chrSpawnAtPad(chrdata *, s32, s32, s32, u8 *, u32)
{
	return s_nextPooled();
}

extern "C" prop *__wrap_chrSpawnAtChr(chrdata *, s32, s32, u32, u8 *, u32)
{
	return s_nextPooled();
}

namespace {

/* The catalog entries the commands name: the sounds, the spawns' body and head, the clone's gun and its model. Set
 * up again when another benchmark of the program has built a catalog of its own since. */
void s_catalog()
{
	if (assetCatalogHasEntry("bench:gates5_body")) {
		return;
	}
	if (assetCatalogGetCount() == 0) {
		assetCatalogInit();
	}
	for (s32 sound : kSounds) {
		const std::string id = "bench:gates5_sound_" + std::to_string(sound);
		asset_entry *e = assetCatalogRegister(id.c_str(), ASSET_AUDIO);
		e->source_soundnum = sound;
		e->bundled = 1;
	}
	assetCatalogRegister("bench:gates5_body", ASSET_BODY)->runtime_index = kBody;
	assetCatalogRegister("bench:gates5_head", ASSET_HEAD)->runtime_index = kHead;
	assetCatalogRegister("bench:gates5_gun_model", ASSET_MODEL)->runtime_index = kGunModel;
	assetCatalogRegister("bench:gates5_gun", ASSET_WEAPON)->runtime_index = kGunWeapon;
	catalogBuildRuntimeCaches(); // as the boot does
	catalogLoadInit();           // the sound numbers' interception
}

/* The 20 sound and timer commands; one that branches has a label of its own right after it. */
std::vector<u8> s_soundList()
{
	using Cmd = aibench::ListCmd;
	const u8 object = 2; // tag 2: the first plain object
	const u8 other = (u8)(aigate::SOURCE_CHR_FIRST + 1);
	const std::vector<Cmd> cmds = {
		{ { 0x00, 0xce, 0x00, 0x50, 2 }, -1 },                                      // play_sound
		{ { 0x01, 0x7c, 0x00, 0x51, 3 }, -1 },                                      // assign_sound
		{ { 0x00, 0xd3, 3 }, -1 },                                                  // audio_mute_channel
		{ { 0x01, 0x38, 2, 0 }, 3 },                                                // if_channel_free
		{ { 0x00, 0xd1, 2, 0x40, 0x00, 0x00, 0x0a }, -1 },                          // set_object_sound_volume
		{ { 0x00, 0xd2, 2, 0x03, 0xe8, 0x00, 0x0a }, -1 },                          // ..._by_distance
		{ { 0x00, 0xd4, 2, 0x10, 0x00, 0 }, 5 },                                    // if_object_sound_volume_less_than
		{ { 0x00, 0xcd, CHRREF_SELF, 0xff, 0xff, 0x00, 0x52, 4, 0 }, -1 },          // speak, no text
		{ { 0x00, 0xcf, 2, object, 0x00, 0x0a }, -1 },                              // set_object_sound_playing
		{ { 0x01, 0x6b, 2, object, 0x00, 0x0a, 0x09, 0xc4, 0x0b, 0xb8 }, -1 },      // play_repeating_sound_from_object
		{ { 0x01, 0x79, 2, other, 0x00, 0x0a, 0x09, 0xc4, 0x0b, 0xb8, 1 }, -1 },    // play_sound_from_entity, a character
		{ { 0x00, 0xd0, 0, 0x00, 0x03, 0x00, 0x53 }, -1 },                          // play_repeating_sound_from_pad
		{ { 0x01, 0xd9, 2, object, 0x00, 0x54, 0x00, 0x00, 0, 0, 0 }, -1 },         // play_sound_from_prop
		{ { 0x00, 0xb6 }, -1 },                                                     // restart_timer
		{ { 0x00, 0xb8 }, -1 },                                                     // pause_timer
		{ { 0x00, 0xb9 }, -1 },                                                     // resume_timer
		{ { 0x00, 0xba, 0 }, 2 },                                                   // if_timer_stopped
		{ { 0x00, 0xbb, 0 }, 2 },                                                   // if_timer_greater_than_random
		{ { 0x00, 0xbc, 0x00, 0x00, 0x3c, 0 }, 5 },                                 // if_timer_less_than 1 s
		{ { 0x00, 0xb7 }, -1 },                                                     // reset_timer
	};
	return aibench::assembleList(cmds);
}

/* The 20 spawns and clones: at a pad, beside a character and clones of six armed characters, each branching to a
 * label right after it. */
std::vector<u8> s_spawnList()
{
	using Cmd = aibench::ListCmd;
	const u8 hi = (u8)(kSpawnListId >> 8), lo = (u8)(kSpawnListId & 0xff);
	std::vector<Cmd> cmds;
	for (int i = 0; i < 20; i++) {
		const u8 chr = (u8)(aigate::SOURCE_CHR_FIRST + 1 + i % 6);
		switch (i % 3) {
		case 0: // spawn_chr_at_pad
			cmds.push_back({ { 0x00, 0xc6, (u8)kBody, (u8)kHead, 0x00, 0x03, hi, lo, 0, 0, 0, 0x10, 0 }, 12 });
			break;
		case 1: // spawn_chr_at_chr
			cmds.push_back({ { 0x00, 0xc7, (u8)kBody, (u8)kHead, chr, hi, lo, 0, 0, 0, 0x10, 0 }, 11 });
			break;
		default: // duplicate_chr
			cmds.push_back({ { 0x00, 0xca, chr, hi, lo, 0, 0, 0, 0x10, 0 }, 9 });
			break;
		}
	}
	return aibench::assembleList(cmds);
}

/* The world both frames share: 200 characters, the last 20 source ones the spawns' pool, the stage's team and
 * squadron lists. */
struct World {
	aigate::World world;
	s16 teams[TEAMLIST_ENTRIES] = {};
	s16 squadrons[SQUADRONLIST_ENTRIES] = {};
	std::vector<weaponobj> guns;
	std::vector<prop> gunProps;
	std::vector<u8> stagePool = std::vector<u8>(64u << 10);

	void build()
	{
		aigate::WorldLayout layout;
		layout.sourceChrs = kAllChrs - 5;
		layout.objects = 30;
		layout.tags = 32;
		world.build(layout);
		for (int c = 0; c < layout.sourceChrs; c++) {
			chrdata *chr = &world.slots[(size_t)c];
			chr->team = (u8)(1 << (c % 8));
			chr->squadron = (u8)(c % 16);
			chr->bodynum = (s16)kBody;
			chr->headnum = (s16)kHead;
		}
		// The clones' sources (characters 11 to 16) are cloneable and hold a gun each in the right hand.
		guns.assign(6, weaponobj());
		gunProps.assign(6, prop());
		for (int i = 0; i < 6; i++) {
			chrdata *chr = world.chr(aigate::SOURCE_CHR_FIRST + 1 + i);
			chr->chrflags |= 0x00000002;
			guns[(size_t)i].base.type = OBJTYPE_WEAPON;
			guns[(size_t)i].base.modelnum = (s16)kGunModel;
			guns[(size_t)i].gunsettings.weaponnum = (u8)kGunWeapon;
			gunProps[(size_t)i].type = PROPTYPE_WEAPON;
			gunProps[(size_t)i].obj = &guns[(size_t)i].base;
			gunProps[(size_t)i].rooms[0] = -1;
			guns[(size_t)i].base.prop = &gunProps[(size_t)i];
			chr->weapons_held[0] = &gunProps[(size_t)i];
		}
		// The stage's setup marks its tagged objects, as the object look-ups by tag ask.
		for (tag *t = g_TagsLinkedList; t; t = t->next) {
			if (t->obj) {
				t->obj->hidden |= OBJHFLAG_TAGGED;
			}
		}
		s_Pool.clear();
		s_PoolNext = 0;
		for (int i = 0; i < kPool; i++) {
			s_Pool.push_back(world.slots[(size_t)(layout.sourceChrs - kPool + i)].prop);
		}
		g_TeamList = (u8 *)teams;
		g_SquadronList = (u8 *)squadrons;
		rebuildTeams();
		rebuildSquadrons();
		// The prop sound player's channels, as a stage's start makes them.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], stagePool.data(), (u32)stagePool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = stagePool.data();
		psReset();
	}

	void clear()
	{
		s_Pool.clear();
		g_PsChannels = nullptr;
		g_TeamList = nullptr;
		g_SquadronList = nullptr;
		world.clear();
		memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
	}
};

struct SoundBench {
	World w;
	std::vector<u8> list = s_soundList();
	u8 *registered = nullptr;

	void build()
	{
		w.build();
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), kSoundListId);
	}

	void frame()
	{
		for (int c = 0; c < kRunners; c++) {
			chrdata *chr = &w.world.slots[(size_t)c];
			chr->ailist = registered;
			chr->aioffset = 0;
			chraiExecute(chr, PROPTYPE_CHR);
		}
	}
};

struct SpawnBench {
	World w;
	std::vector<u8> list = s_spawnList();
	u8 *registered = nullptr;

	void build()
	{
		w.build();
		scenarioSourceAiGraphStageReset();
		aigate::activateByHand("mod:bench");
		registered = chraiRegisterList(list.data(), (u32)list.size(), kSpawnListId);
	}

	/* One frame: the first source character runs the 20 spawns and clones. */
	void frame()
	{
		s_PoolNext = 0;
		chrdata *chr = &w.world.slots[0];
		chr->ailist = registered;
		chr->aioffset = 0;
		chraiExecute(chr, PROPTYPE_CHR);
	}
};

void BM_Gates5SoundTimerFrame(benchmark::State &state)
{
	s_catalog();
	static SoundBench b;
	b.build();
	if (chrsGetNumSlots() != kAllChrs) {
		state.SkipWithError("the world is not the size asked for");
		b.w.clear();
		return;
	}
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds, &s_SoundStarts);
	const double inactive = t.inactive, active = t.active;
	const s64 inactiveOps = t.inactiveOps, activeOps = t.activeOps;
	printf("AI graph gates of sounds and timers, %d characters x 20 commands over %d characters: %.1f us a frame "
		   "with the graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit 1.5); limit 2%% of a 60 Hz "
		   "frame 333 us, ratio %.3f\n",
			kRunners, kAllChrs, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	const std::string what = "60 characters x 20 sound and timer commands, each sound checked in the catalog";
	benchrow::row("sounds and timers frame, beside inactive", what, active * 1e6, "us",
		"the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("sounds and timers frame, frame share", what, active * 1e6, "us", "a 60 Hz frame", 1e6 / 60.0,
		0.02);
	b.w.clear();
	if (inactiveOps != activeOps || activeOps == 0) {
		benchrow::rows().erase("sounds and timers frame, beside inactive");
		const std::string why = "the runs did different work: " + std::to_string(activeOps) + " sound starts active, "
			+ std::to_string(inactiveOps) + " inactive";
		state.SkipWithError(why.c_str());
	}
}

void BM_Gates5SpawnFrame(benchmark::State &state)
{
	s_catalog();
	static SpawnBench b;
	b.build();
	if (chrsGetNumSlots() != kAllChrs || s_Pool.size() != (size_t)kPool) {
		state.SkipWithError("the world is not the size asked for");
		b.w.clear();
		return;
	}
	const aibench::Alternated t = aibench::alternate(state, b, kFrameLimitSeconds, &s_Spawns);
	const double inactive = t.inactive, active = t.active;
	const s64 inactiveOps = t.inactiveOps, activeOps = t.activeOps;
	printf("AI graph gates of spawns and clones, 20 a frame (7 at a pad, 7 beside a character, 6 clones) over %d "
		   "characters: %.1f us a frame with the graph active; inactive (legacy paths) %.1f us, ratio %.2f (limit "
		   "1.5); limit 2%% of a 60 Hz frame 333 us, ratio %.3f\n",
			kAllChrs, active * 1e6, inactive * 1e6, active / inactive, active / kFrameLimitSeconds);
	const std::string what = "20 spawns and clones, each body, head, weapon and model checked in the catalog";
	benchrow::row("spawns and clones frame, beside inactive", what, active * 1e6, "us",
		"the same frame, graph inactive", inactive * 1e6, 1.5);
	benchrow::row("spawns and clones frame, frame share", what, active * 1e6, "us", "a 60 Hz frame", 1e6 / 60.0,
		0.02);
	b.w.clear();
	if (inactiveOps != activeOps || activeOps == 0) {
		benchrow::rows().erase("spawns and clones frame, beside inactive");
		const std::string why = "the runs did different work: " + std::to_string(activeOps) + " spawns active, "
			+ std::to_string(inactiveOps) + " inactive";
		state.SkipWithError(why.c_str());
	}
}

BENCHMARK(BM_Gates5SoundTimerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gates5SpawnFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
