// The weapon tick of four players, each dual wielding an automatic gun with
// the trigger in bursts and a full inventory (the hands fire, run dry, reload
// and fire again), as a share of the 16.7 ms frame. Goal: at most 2 %.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>

#include "bench_quiet.h"
#include "boot.h"
#include "frame_budget.h"
#include "framesvc.h"
#include "game/bgun.h"
#include "game/inv.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "weapon_fixture.h"

namespace {

constexpr s32 kPlayers = 4;

void s_startPlayers(void)
{
	weaponfix::startPlayers(kPlayers);
}

void BM_WeaponTickFourDualWielders(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	s_startPlayers();
	static weaponfix::Set set;
	for (s32 w = WEAPON_RADUVU2; w <= WEAPON_REMOTEMINE; w++) {
		set.gun(w, (u32)(w % 30 + 1));
	}
	weaponfunc_any_t *f = (weaponfunc_any_t *)set.weapons[WEAPON_K7AVENGER]->functions[0];
	f->base.type = 0x101;
	f->shootauto.initialrpm = 600;
	f->shootauto.maxrpm = 1200;
	f->shootauto.turretaccel = 30;
	f->shootauto.turretdecel = 30;
	f->shoot.shootsound = 0; // no sound system here
	for (s32 i = 0; i < kPlayers; i++) {
		setCurrentPlayerNum(i);
		weaponfix::preparePlayer(&set);
		invInit(kPlayers);
		bgunReset();
		for (s32 w = WEAPON_RADUVU2; w <= WEAPON_REMOTEMINE; w++) {
			invGiveSingleWeapon(w);
		}
		invGiveDoubleWeapon(WEAPON_K7AVENGER, WEAPON_K7AVENGER);
	}
	g_Vars.tickmode = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60f = 1.0f;
	// Each player takes the gun and then the second one (the left hand joins).
	for (s32 i = 0; i < kPlayers; i++) {
		setCurrentPlayerNum(i);
		bgunEquipWeapon(WEAPON_K7AVENGER);
		for (s32 f = 0; f < 60; f++) {
			g_Vars.currentplayer->gunctrl.dualwielding = f >= 30;
			bgunTickGameplay(0);
		}
	}

	double total = 0;
	s64 frames = 0;
	s64 shots = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		g_Vars.lvframenum++;
		g_Vars.lvframe60++;
		for (s32 i = 0; i < kPlayers; i++) {
			setCurrentPlayerNum(i);
			player *p = g_Vars.currentplayer;
			p->ammoheldarr[(WEAPON_K7AVENGER % 30) + 1] = 500;
			// Bursts of 50 frames; the release lets an empty gun reload.
			bgunTickGameplay(frames % 60 < 50);
			bgunTickUnequippedReload();
			for (const hand &h : p->hands) {
				shots += h.firing ? h.shotstotake : 0;
			}
		}
		const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		total += dt;
		frames++;
		state.SetIterationTime(dt);
	}
	setCurrentPlayerNum(0);
	weaponfix::g_Set = nullptr;
	// The work measured: shots taken per frame by the eight hands.
	state.counters["shots/frame"] = frames ? (double)shots / (double)frames : 0;
	framebudget::share(state, "bgunTickGameplay, 4 dual-wielding players firing (limit 2 %)", total / (double)frames);
}

} // namespace

BENCHMARK(BM_WeaponTickFourDualWielders)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
