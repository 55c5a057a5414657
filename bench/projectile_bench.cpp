// The full pool of 200 objects in flight on the object stage: one tick of
// every flight (gravity, spin, the cylinder step, the floor rules), beside
// the same collision queries issued alone at the same positions. Goal: at
// most 5 % of a 60 Hz frame per tick, and within 2x of the queries alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "frame_budget.h"
#include "game/projectile.h"
#include "lib/collision.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

constexpr s32 kObjects = 200;

void BM_FullPoolInFlight(benchmark::State &state)
{
	ObjStage st(512);
	std::vector<projectile> projs(kObjects);
	std::vector<embedment> embeds(160);
	// A zeroed flags word does not mark a slot as free, so each slot gets the flag before the pool
	// is handed to the game.
	for (auto &p : projs) {
		p.flags = PROJECTILEFLAG_FREE;
	}
	g_Projectiles = projs.data();
	g_MaxProjectiles = kObjects;
	g_Embedments = embeds.data();
	g_MaxEmbedments = 0;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate60f = 1;

	ObjModel crate{{-10, 10, 0, 20, -10, 10}};
	std::vector<defaultobj *> objs;
	std::vector<coord> starts;
	for (s32 i = 0; i < kObjects; i++) {
		defaultobj *o = st.record(OBJTYPE_BASIC);
		// A grid 20 wide and 10 deep at seven staggered heights: object 199 starts at x 1810, y
		// 460, z 1720. Neighbours in a row are 90 apart and a crate is 20 wide, so none overlap at
		// the start.
		coord pos = {{{100.0f + (i % 20) * 90, 400.0f + (i % 7) * 20, 100.0f + (i / 20) * 180}}};
		if (!st.make(o, crate, pos)) {
			state.SkipWithError("no prop");
			return;
		}
		objs.push_back(o);
		starts.push_back(pos);
	}
	// Puts every object back at its start with the same speed, so each iteration times the same
	// first tick of flight and not a later stage of the fall. The projectile pointer is read only
	// after func0f0685e4 has run on the prop.
	auto launch = [&]() {
		for (s32 i = 0; i < kObjects; i++) {
			defaultobj *o = objs[(size_t)i];
			func0f0685e4(o->prop);
			projectile *p = o->projectile;
			p->flags = PROJECTILEFLAG_AIRBORNE | PROJECTILEFLAG_NOBOUNCESPIN;
			p->speed = {{{1.5f, 0.5f, -1.0f}}};
			o->prop->pos = starts[(size_t)i];
		}
	};
	auto tick = [&]() {
		for (defaultobj *o : objs) {
			projectileTick(o);
		}
	};
	auto queries = [&]() {
		for (defaultobj *o : objs) {
			prop *p = o->prop;
			coord to = {{{p->pos.x + 1.5f, p->pos.y - 0.5f, p->pos.z - 1.0f}}};
			RoomNum end[8], rooms[8];
			benchmark::DoNotOptimize(cdExamCylMove08(&p->pos, p->rooms, &to, end, 10, CDTYPE_ALL, 1, to.y + 20, to.y));
			// The room list is copied so that setup0f09233c works on a local array and the prop's
			// own list stays as it was for the queries below.
			roomsCopySafe(p->rooms, rooms, 8);
			setup0f09233c(o, &to, o->realrot, rooms);
			benchmark::DoNotOptimize(cdExamCylMove01(&p->pos, &to, 10, rooms, CDTYPE_ALL, 1, to.y + 20, to.y));
			f32 y;
			u16 col, flags;
			coord normal;
			benchmark::DoNotOptimize(cdFindCeilingRoomYColourFlagsNormalAtPos(&to, p->rooms, &y, &col, &flags, &normal));
			benchmark::DoNotOptimize(cdTestLos03(&p->pos, p->rooms, &to, 0x21, 3));
			benchmark::DoNotOptimize(cdFindFloorRoomYColourFlagsAtPos(&to, p->rooms, &y, &col, &flags));
		}
	};

	// Both start far above any real time, so the first iteration replaces them; the minimum then
	// drops iterations slowed by other work.
	double best = 1e9, bestq = 1e9;
	for (auto _ : state) {
		// Relaunching stays outside both timed spans. The queries must follow the tick, since they
		// start from the positions it leaves.
		launch();
		auto t0 = std::chrono::steady_clock::now();
		tick();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		t0 = std::chrono::steady_clock::now();
		queries();
		bestq = std::min(bestq, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	// The 0.5x in the label is the 2x goal turned round: a tick of 400 us beside queries of 250 us
	// gives 0.625, which meets it.
	framebudget::shareBeside(state, "200 objects in flight, one tick (goal <= 5 %, >= 0.5x of the queries)", best,
		"the same collision queries alone", bestq);
	// The pool globals point into this function's vectors, so they are cleared before those are
	// freed on return.
	g_Projectiles = nullptr;
	g_MaxProjectiles = 0;
	g_Embedments = nullptr;
}

} // namespace

// The count is fixed, so each best time is the minimum of 50 samples. The library's own time per
// iteration also includes the relaunch and the queries.
BENCHMARK(BM_FullPoolInFlight)->Iterations(50)->Unit(benchmark::kMillisecond);
