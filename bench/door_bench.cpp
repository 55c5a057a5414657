// Doors and lifts at a stage's size: 200 doors in pairs (a quarter of the
// pairs opening and closing, the rest at rest) and 10 lifts shuttling
// between two stops, for four player passes per frame (each pass ticks every
// door; the lifts tick once). Goal: at most 1 % of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "door_fixture.h"
#include "frame_budget.h"

using namespace qvtest;

namespace {

constexpr s32 kDoors = 200;
constexpr s32 kLifts = 10;
constexpr s32 kPasses = 4;

void BM_DoorsAndLiftsFourPasses(benchmark::State &state)
{
	DoorStage s(kDoors + kLifts + 16);
	std::vector<doorobj *> doors;
	for (s32 i = 0; i < kDoors; i++) {
		doorobj *d = s.door(DOORTYPE_SLIDE, 200.0f + (f32)(i % 20) * 180.0f, 5);
		d->base.prop->pos.z = 200.0f + (f32)(i / 20) * 350.0f;
		d->startpos = d->base.prop->pos;
		d->autoclosetime = 30;
		doors.push_back(d);
		if (i % 2 == 1) {
			DoorStage::link({doors[(size_t)i - 1], d});
		}
	}
	for (s32 i = 0; i < kDoors; i += 8) {
		doorsRequestMode(doors[(size_t)i], DOORMODE_OPENING); // these keep cycling by auto-close
	}
	ObjModel cage({-100, 100, 0, 20, -100, 100});
	std::vector<prop *> lifts;
	for (s32 i = 0; i < kLifts; i++) {
		liftobj *l = (liftobj *)s.st.record(OBJTYPE_LIFT);
		prop *p = s.st.make(&l->base, cage, {{{2000, 0, 2000}}});
		l->pads[0] = 1;
		l->pads[1] = 2;
		l->pads[2] = l->pads[3] = -1;
		l->accel = 0.5f;
		l->maxspeed = 8.0f;
		lifts.push_back(p);
	}

	auto frame = [&]() {
		g_Vars.lvframe60 += 1;
		g_Vars.lvframe240 += 4;
		g_Vars.lvframenum += 1;
		for (prop *l : lifts) {
			liftTick(l);
		}
		for (s32 pass = 0; pass < kPasses; pass++) {
			for (doorobj *d : doors) {
				doorTick(d->base.prop);
			}
		}
		objWraps().sounds.clear();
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
	framebudget::share(state, "200 doors and 10 lifts, 4 player passes (goal <= 1 %)", best);
}

} // namespace

BENCHMARK(BM_DoorsAndLiftsFourPasses)->Iterations(200)->Unit(benchmark::kMicrosecond);
