// One frame of weapon objects: 200 weapons ticked (120 of them armed
// proximity mines in the proximity table, the rest fading-capable guns on
// screen) after 40 characters have tested the table. Beside it, a plain loop
// doing the same 40 x 120 distance tests over packed positions. Goal: at
// most 2 % of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "frame_budget.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/weaponobj.h"
#include "obj_fixture.h"

using namespace qvtest;

/* Storms are the weather library's, not linked here. */
extern "C" void __wrap_nbombCreateStorm(coord *pos, prop *ownerprop) { (void)pos, (void)ownerprop; }

namespace {

constexpr s32 kWeapons = 200;
constexpr s32 kMines = 120;
constexpr s32 kChrs = 40;

void BM_WeaponTickWithProxies(benchmark::State &state)
{
	ObjStage st(kWeapons + kChrs + 16);
	ObjModel gun{ObjBox{-5, 5, -5, 5, -20, 20}};
	memset(g_Proxies, 0, sizeof(g_Proxies));
	std::vector<prop *> props;
	for (s32 i = 0; i < kWeapons; i++) {
		auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
		const bool mine = i < kMines;
		w->gunsettings.weaponnum = mine ? WEAPON_PROXIMITYMINE : WEAPON_CYCLONE;
		w->timer240 = mine ? 1 : -1;
		prop *p = st.make(&w->base, gun, {100.0f + (f32)(i % 20) * 90, 0, 100.0f + (f32)(i / 20) * 90});
		p->type = PROPTYPE_WEAPON;
		if (mine) {
			weaponRegisterProxy(w);
		} else {
			p->flags |= PROPFLAG_ONSCREEN;
		}
		props.push_back(p);
	}
	// Characters stand well away from every mine, so the frame repeats.
	std::vector<chrdata> chrs(kChrs);
	std::vector<prop> bodies(kChrs);
	memset((void *)chrs.data(), 0, sizeof(chrdata) * kChrs);
	for (s32 i = 0; i < kChrs; i++) {
		bodies[(size_t)i].type = PROPTYPE_CHR;
		bodies[(size_t)i].flags = PROPFLAG_ENABLED;
		bodies[(size_t)i].pos = {(f32)i * 50, 0, 3500};
		bodies[(size_t)i].chr = &chrs[(size_t)i];
		chrs[(size_t)i].prop = &bodies[(size_t)i];
		chrs[(size_t)i].model = (struct model *)&bodies[(size_t)i]; // only tested for presence
		chrs[(size_t)i].hidden2 = 0x40;
	}
	g_ChrSlots = chrs.data();
	g_NumChrSlots = kChrs;

	auto frame = [&]() {
		g_Vars.hardfreeabletally = 0;
		chrsTriggerProxies();
		for (prop *p : props) {
			weaponTick(p);
		}
	};
	std::vector<f32> mx(kMines), mz(kMines);
	for (s32 i = 0; i < kMines; i++) {
		mx[(size_t)i] = props[(size_t)i]->pos.x;
		mz[(size_t)i] = props[(size_t)i]->pos.z;
	}
	auto plain = [&]() {
		s32 hits = 0;
		for (s32 c = 0; c < kChrs; c++) {
			for (s32 m = 0; m < kMines; m++) {
				const f32 dx = mx[(size_t)m] - bodies[(size_t)c].pos.x, dz = mz[(size_t)m] - bodies[(size_t)c].pos.z;
				hits += dx * dx + dz * dz < 62500.0f;
			}
		}
		benchmark::DoNotOptimize(hits);
	};

	double best = 1e9, bestplain = 1e9;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		t0 = std::chrono::steady_clock::now();
		plain();
		bestplain = std::min(bestplain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::shareBeside(state, "weapon ticks, 200 weapons, 120 proxies, 40 characters (goal <= 2 %)", best,
		"plain distance tests", bestplain);
	g_ChrSlots = nullptr;
	g_NumChrSlots = 0;
	memset(g_Proxies, 0, sizeof(g_Proxies));
}

} // namespace

BENCHMARK(BM_WeaponTickWithProxies)->Iterations(50)->Unit(benchmark::kMicrosecond);
