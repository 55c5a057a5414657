// One frame of weapon objects: 200 weapons ticked (120 of them armed
// proximity mines in the proximity table, the rest fading-capable guns on
// screen) after 40 characters have tested the table, and 40 pushed crates
// sliding in contact: a row of 40 touching crates driven into a wall, so
// each blocked crate pushes its neighbour and rebounds. Beside it, a plain
// loop doing the same 40 x 120 distance tests over packed positions. Goal:
// at most 2 % of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "frame_budget.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "lib/mtx.h"
#include "obj_fixture.h"
#include "projectile_pools.h"

using namespace qvtest;

namespace {

constexpr s32 kWeapons = 200;
constexpr s32 kMines = 120;
constexpr s32 kChrs = 40;
constexpr s32 kMaxCrates = 40;

/* A wall across x = 3900 in room 1, which the row of crates is driven into. */
void s_wall(GeoList &room)
{
	sceneWallI(room, 3900, 0, 3900, 4000, 0, 500);
}

void BM_WeaponTickWithProxies(benchmark::State &state)
{
	// Run with and without the crates, so the line shows what each part costs.
	const s32 numCrates = (s32)state.range(0);
	ObjStage st(kWeapons + kChrs + kMaxCrates + 16, s_wall);
	Pools pools(kMaxCrates + 8);
	ObjModel gun{ObjBox{-5, 5, -5, 5, -20, 20}};
	ObjModel box{ObjBox{-20, 20, 0, 40, -20, 20}};
	memset(g_Proxies, 0, sizeof(g_Proxies));
	std::vector<prop *> props;
	for (s32 i = 0; i < kWeapons; i++) {
		auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON);
		const bool mine = i < kMines;
		w->gunsettings.weaponnum = mine ? WEAPON_PROXIMITYMINE : WEAPON_CYCLONE;
		w->timer240 = mine ? 1 : -1;
		// In room 2, so that the crates' collision tests in room 1 meet the crates and the wall alone.
		prop *p = st.make(&w->base, gun, {4100.0f + (f32)(i % 20) * 90, 0, 100.0f + (f32)(i / 20) * 90}, nullptr, 2);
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

	// The crates touch along x, the last one against the wall, far from the weapons and characters.
	std::vector<defaultobj *> crates;
	for (s32 i = 0; i < numCrates; i++) {
		defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0x1);
		st.make(o, box, {3879.0f - (f32)(numCrates - 1 - i) * 40.5f, 4, 3000});
		crates.push_back(o);
	}
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1.0f;
	g_Vars.lvupdate240 = 4;
	// Every frame starts from the same push: the row back in place, each crate sliding at the wall.
	auto arm = [&]() {
		for (s32 i = 0; i < numCrates; i++) {
			Mtxf id;
			mtx4LoadIdentity(&id);
			coord pos = {3879.0f - (f32)(numCrates - 1 - i) * 40.5f, 4, 3000};
			RoomNum rooms[2] = {1, -1};
			func0f06a580(crates[(size_t)i], &pos, &id, rooms);
			coord speed = {3, 0, 0};
			objApplyMomentum(crates[(size_t)i], &speed, 0, 0, 0);
		}
	};

	auto frame = [&]() {
		g_Vars.hardfreeabletally = 0;
		chrsTriggerProxies();
		for (prop *p : props) {
			weaponTick(p);
		}
		for (defaultobj *o : crates) {
			objTickPushedSlide(o);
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
		arm();
		auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		t0 = std::chrono::steady_clock::now();
		plain();
		bestplain = std::min(bestplain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::shareBeside(state,
		"weapon ticks, 200 weapons, 120 proxies, 40 characters, " + std::to_string(numCrates)
			+ " crates sliding in contact (goal <= 2 %)",
		best, "plain distance tests", bestplain);
	g_ChrSlots = nullptr;
	g_NumChrSlots = 0;
	memset(g_Proxies, 0, sizeof(g_Proxies));
}

} // namespace

BENCHMARK(BM_WeaponTickWithProxies)->Arg(0)->Arg(kMaxCrates)->Iterations(50)->Unit(benchmark::kMicrosecond);
