// The swarm driver's tick with 4,096 live CPU bots: their targets, their
// movement intents (the characters' locomotion faked: no wall ahead, no
// leap, nothing under a cast) and the death poll, over characters and props
// of the benchmark's own. Averaged over 600 ticks against 5 % of a 60 Hz
// frame.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <vector>

#include "actionmap.h"
#include "assetcatalog.h"
#include "bench_quiet.h"
#include "bench_row.h"
#include "framesvc.h"
#include "qvmain.h"
#include "swarmtest.h"
#include "swarmtest_driver.h"
#include "testscen.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"

namespace {

// Replaces the swarm driver's services with stubs that work on one World, reached through the
// global w, then times swarmTestTick in batches of 600. Characters come from a fixed pool and are
// really moved by setPos, while animation, collision and damage stubs do nothing or return
// constants. w and the service table must be set before the scenario launches and stay valid until
// the session has ended.
constexpr double kFrameUs = 1e6 / 60.0;
constexpr int kTicks = 600;
constexpr int kPool = SWARM_MAX_SLOTS + 16;

// Slot i ties together chrs[i], used[i] and props[1 + i]; props[0] is kept for the player, hence
// the extra element.
struct World {
	std::vector<prop> props = std::vector<prop>(kPool + 1);
	std::vector<chrdata> chrs = std::vector<chrdata>(kPool);
	std::vector<u8> used = std::vector<u8>(kPool);
	// One zeroed block that every character's model pointer shares, as the model stubs never look
	// inside it.
	std::vector<u8> modelBytes = std::vector<u8>(sizeof(model) * 2);
	// Counted in s32 words, 128 for each slot. stageUsed only grows, so removing a character gives
	// nothing back.
	std::vector<s32> stageMemory = std::vector<s32>(kPool * 128);
	size_t stageUsed = 0;
	int cursor = 0;
	player me{};
	s32 pressed = -1;
	u64 perf = 0;
};

World *w;

s32 pressed(s32 player, s32 action)
{
	return player == 0 && action == w->pressed;
}
u64 perf(void)
{
	// Each read moves the clock on by 1000 / 60000 s, one 60 Hz frame, so the driver sees the same
	// times however fast the host is.
	return w->perf += 1000;
}
u64 freq(void)
{
	return 60000;
}
s32 give(s32)
{
	return 1;
}
void equip(s32) {}
chrdata *allocChr(s32, s32, coord *pos, RoomNum *rooms, u8 *)
{
	// The search resumes after the last slot handed out, so filling the pool doesn't rescan the
	// used slots; after one full lap without a free slot it gives up with null.
	for (int n = 0; n < kPool; n++) {
		const int i = w->cursor;
		w->cursor = (w->cursor + 1) % kPool;
		if (w->used[i]) {
			continue;
		}
		w->used[i] = 1;
		chrdata *chr = &w->chrs[i];
		memset((void *)chr, 0, sizeof(*chr));
		prop *p = &w->props[1 + i];
		memset((void *)p, 0, sizeof(*p));
		p->type = PROPTYPE_CHR;
		p->chr = chr;
		p->pos = *pos;
		p->rooms[0] = rooms[0];
		p->rooms[1] = -1;
		chr->prop = p;
		chr->model = (model *)w->modelBytes.data();
		chr->chrnum = (s16)(100 + i);
		chr->surface_up[1] = 1.0f;
		return chr;
	}
	return nullptr;
}
s32 place(coord *, RoomNum *)
{
	return 1;
}
void removeChr(chrdata *chr)
{
	chr->prop->type = 0;
	chr->prop->chr = nullptr;
	// The pointer's offset in chrs is the slot number, so only characters from allocChr may come
	// here.
	w->used[chr - w->chrs.data()] = 0;
}
void beginDead(chrdata *chr)
{
	chr->actiontype = ACT_DEAD;
}
void botinv(chrdata *chr, s32 maxitems)
{
	chr->aibot->items = (invitem *)(w->stageMemory.data() + w->stageUsed);
	w->stageUsed += 64;
	chr->aibot->maxitems = (s8)maxitems;
}
void *stageAlloc(u32 len)
{
	void *p = w->stageMemory.data() + w->stageUsed;
	// Rounds bytes up to whole words to keep the next block aligned: 5 bytes take (5 + 3) / 4 = 2
	// words.
	w->stageUsed += (len + 3) / 4;
	return p;
}
void scale(model *, f32) {}
f32 rotY(model *)
{
	return 0.0f;
}
void setAnim(model *, s16, s32, f32, f32, f32) {}
s16 animNum(model *)
{
	return 0;
}
s32 gpuOk(void)
{
	// Zero reports no GPU path, which keeps the work on the CPU.
	return 0;
}
void gpuStep(coord *, chrdata **, s32, s32, s32) {}
void gpuInvalidate(void) {}
s32 wallAhead(chrdata *, const coord *)
{
	return 0;
}
s32 leap(chrdata *)
{
	return 0;
}
f32 ray(const coord *, const coord *, const RoomNum *, coord *)
{
	return 1.0f;
}
s32 contact(chrdata *, const coord *, const RoomNum *, f32)
{
	return 0;
}
void damage(chrdata *, f32, coord *, gset *, prop *, s32) {}
s32 setPos(chrdata *chr, coord *pos, RoomNum *, f32, s32)
{
	chr->prop->pos = *pos;
	return 1;
}

void BM_SwarmTickCpu4096(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	World world;
	w = &world;
	g_NetMode = 0;
	g_StageNum = 0x43;
	// Filled by position, so the order must match the struct; perf and freq share a signature and
	// would swap without a compile error.
	g_SwarmServices = SwarmServices{pressed, perf, freq, give, equip, allocChr, place, removeChr, beginDead, botinv,
		stageAlloc, scale, rotY, setAnim, animNum, gpuOk, gpuStep, gpuInvalidate, wallAhead, leap, ray, contact, damage,
		setPos};
	prop &pp = world.props[0];
	pp.type = PROPTYPE_PLAYER;
	pp.rooms[0] = 1;
	pp.rooms[1] = -1;
	world.me.prop = &pp;
	g_Vars.props = world.props.data();
	g_Vars.maxprops = (s32)world.props.size();
	g_Vars.currentplayer = &world.me;
	g_Vars.lvframe60 = 1;
	assetCatalogInit();
	assetCatalogClear();
	assetCatalogRegisterMap("base:mp_felicity", 0x43, "");
	testScenarioSetMatchStartForTest([]() -> s32 { return 0; });
	testScenarioLaunch(TESTSCEN_SWARM_CPU, nullptr);
	swarmTestTick();
	world.pressed = ACTION_TESTSCEN_CYCLE_PREV; // from the start the ladder wraps to 4,096
	swarmTestTick();
	// The stub reports the action on every query while it is set, so it is released after one
	// tick.
	world.pressed = -1;
	const s32 live = swarmTestGetInPlayCount();
	long ticks = 0;
	double us = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		for (int t = 0; t < kTicks; t++) {
			g_Vars.lvframe60++;
			swarmTestTick();
		}
		us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
		ticks += kTicks;
	}
	const double tickUs = ticks ? us / (double)ticks : 0.0;
	state.counters["tick_us"] = tickUs;
	// 5 % of 16,667 us is about 833 us; a 417 us tick gives a ratio of 0.5.
	state.counters["limit_us"] = kFrameUs * 0.05;
	state.counters["ratio"] = tickUs / (kFrameUs * 0.05);
	state.counters["live_bots"] = live;
	benchrow::row("swarm cpu tick", "swarm driver tick, 4096 CPU bots", tickUs, "us", "5 % of a 60 Hz frame",
		kFrameUs * 0.05, 1.0);
	// Ends the session while w and the stubs still stand, since world is a local that dies with
	// this function.
	swarmTestOnSessionEnd();
	testScenarioSetMatchStartForTest(nullptr);
	swarmTestServicesReset();
	g_Vars.props = nullptr;
	g_Vars.maxprops = 0;
	g_Vars.currentplayer = nullptr;
	w = nullptr;
}
// Three iterations make 1,800 ticks on the same swarm, which isn't rebuilt in between.
BENCHMARK(BM_SwarmTickCpu4096)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
