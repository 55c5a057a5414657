/*
 * A firing-range frame at its heaviest: 18 targets shown and travelling,
 * the grenade's dry test searching 256 props in 20 rooms (the one grenade
 * still flying is the last prop, so every frame searches them all), and the
 * HUD's texts (their formatting; no fonts are loaded). Goal: under 1 % of a 60 Hz frame.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "firingrange_segment.h"
#include "frame_budget.h"
#include "game/guntypes.h"
#include "game/setup.h"
#include "game/training.h"
#include "lib/vars.h"
#include "training_range_world.h"

namespace {

constexpr s32 kProps = 256;

void BM_RangeFrame(benchmark::State &state)
{
	using namespace frseg;
	frworld::reset();
	frworld::World &w = frworld::world();

	// Grenade (weapon script 29): all 18 targets shown, each travelling slowly between random pads.
	// Ammunition 0: nothing to top up, so the dry test goes on to the rooms every frame.
	bytes script = cat({ maxActive(18), ammoLimit(0) });
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		script = cat({ script, addTarget(i, 0, 255, 7) });
	}
	Segment seg;
	seg.weapon(29, cat({ script, end() }));
	seg.target(0, cat({ move(34, 1, 0), move(34, 1, 0), restart() }));
	bytes data = seg.build();

	// 256 weapon props in the player's room and its 19 neighbours; only the last is a grenade in flight.
	static prop props[kProps];
	static weaponobj weapons[kProps];
	memset(props, 0, sizeof(props));
	memset(weapons, 0, sizeof(weapons));
	for (s32 i = 0; i < kProps; i++) {
		weapons[i].base.type = OBJTYPE_WEAPON;
		weapons[i].base.prop = &props[i];
		weapons[i].gunsettings.weaponnum = i == kProps - 1 ? WEAPON_GRENADE : WEAPON_RADUVU2;
		props[i].type = PROPTYPE_WEAPON;
		props[i].weapon = &weapons[i];
		w.roomprops.push_back((s16)i);
	}
	// Rooms 10 and 11 with ten neighbours each (one shared): 20 rooms searched.
	w.plprop.rooms[1] = 11;
	w.plprop.rooms[2] = -1;
	for (s32 r = 0; r < 10; r++) {
		w.neighbours[10].push_back((RoomNum)(20 + r));
		w.neighbours[11].push_back((RoomNum)(29 + r));
	}
	prop *savedprops = g_Vars.props;
	s32 savedmax = g_Vars.maxprops;
	g_Vars.props = props;
	g_Vars.maxprops = kProps;

	frReset();
	frSetSegment(data.data(), (u32)data.size());
	frSetTargetProps();
	frSetWeaponFound(WEAPON_GRENADE);
	for (s32 slot = 0; slot < frGetNumWeaponsAvailable(); slot++) {
		if (frGetWeaponBySlot(slot) == WEAPON_GRENADE) {
			frSetSlot(slot);
		}
	}
	frBeginSession(WEAPON_GRENADE);
	frIncrementNumShots(); // the shot ends the countdown at once
	std::vector<Gfx> gdl(256);
	auto frame = [&]() {
		frTick();
		frRenderHud(gdl.data());
	};
	for (s32 i = 0; i < 10; i++) {
		frame();
	}

	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	s32 travelling = 0;
	for (const frtarget &t : g_FrData.targets) {
		travelling += t.active && t.travelling;
	}
	if (!g_FrIsValidWeapon || travelling != FR_NUM_TARGETS || w.lastroomcount != 20) {
		state.SkipWithError("the session ended, targets stopped or the dry test searched other rooms");
	}
	framebudget::share(state, "range frame: 18 travelling targets, dry test over 256 props in 20 rooms, HUD (goal <= 1 %)",
		best);
	frEndSession(1);
	frReset();
	frworld::freeAllocs();
	g_Vars.props = savedprops;
	g_Vars.maxprops = savedmax;
	g_Vars.currentplayer = nullptr;
}

} // namespace

BENCHMARK(BM_RangeFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);
