// Object ticks and draws at a realistic size: 1,000 crates, 199 of them in
// the one room on screen, four player views per frame.
//
// Frame: each view ticks every object (objTickPlayer: visibility, shade,
// matrices for what is seen, held-object ticks; the first view also runs
// the once-per-frame part) and draws the seen ones in both passes
// (objRender, up to the model renderer, which is recorded, not run); goal at
// most 5 % of a 60 Hz frame. Reference: the same objects' plain placement
// matrices (rotation, translation, camera product) for every view, measured
// in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "frame_budget.h"
#include "game/camera.h"
#include "game/propobj.h"
#include "lib/mtx.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

constexpr s32 kObjects = 1000;
constexpr s32 kVisible = 199;
constexpr s32 kViews = 4;

void BM_ObjectsFrameFourViews(benchmark::State &state)
{
	ObjStage st(kObjects + 16);
	for (s32 i = 0; i < kViews; i++) {
		st.addPlayer({{{0, 100, 0}}});
	}
	st.setOnscreen(1);
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	crate.footprint(OBJPART_FLOOR, {{-5, 40, -5}, {-5, 40, 5}, {5, 40, 5}, {5, 40, -5}});
	std::vector<prop *> props;
	for (s32 i = 0; i < kObjects; i++) {
		const bool seen = i < kVisible;
		coord pos = {{{(f32)(100 + (i % 30) * 120), 0, (f32)(100 + (i / 30 % 30) * 120)}}};
		if (!seen) {
			pos.x += 4000;
		}
		prop *p = st.make(st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES), crate, pos, nullptr, seen ? 1 : 2);
		if (!p) {
			state.SkipWithError("stage pool too small");
			return;
		}
		props.push_back(p);
	}

	Gfx gdl[64];
	auto frame = [&]() {
		for (prop *p : props) {
			p->flags |= PROPFLAG_NEEDSFRAMETICK;
		}
		for (s32 v = 0; v < kViews; v++) {
			g_Vars.currentplayer = g_Vars.players[v];
			g_Vars.currentplayernum = v;
			for (prop *p : props) {
				objTickPlayer(p);
			}
			for (prop *p : props) {
				if (p->flags & PROPFLAG_ONSCREEN) {
					objRender(p, gdl, 0);
					objRender(p, gdl, 1);
				}
			}
		}
		objWraps().gfxmem.clear();
		objWraps().draws.clear();
		objWraps().heldticks.clear();
	};
	auto plain = [&]() {
		Mtxf place, out;
		Mtxf *cam = camGetWorldToScreenMtxf();
		for (s32 v = 0; v < kViews; v++) {
			for (prop *p : props) {
				mtx3ToMtx4(p->obj->realrot, &place);
				mtx4SetTranslation(&p->pos, &place);
				mtx4MultMtx4(cam, &place, &out);
				benchmark::DoNotOptimize(out.m[3][2]);
			}
		}
	};
	frame();

	double best = 1e9, bestplain = 1e9;
	s32 seen = 0;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		t0 = std::chrono::steady_clock::now();
		plain();
		bestplain = std::min(bestplain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	for (prop *p : props) {
		seen += (p->flags & PROPFLAG_ONSCREEN) ? 1 : 0;
	}
	state.counters["onscreen"] = seen;
	framebudget::shareBeside(state, "object ticks and draws, 1000 objects, 4 views of 199 (goal <= 5 %)", best,
		"plain placement matrices", bestplain);
}

} // namespace

BENCHMARK(BM_ObjectsFrameFourViews)->Iterations(30)->Unit(benchmark::kMillisecond);
