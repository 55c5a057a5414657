// Deformation of a destroyed object whose display list holds 2,000 vertices
// (private copies from the vertex store, squash, per-vertex generator,
// colour rule, jitter, clamp), beside a plain loop that copies the same
// vertices and jitters them with the same generator draws. Goal: within 3x
// of the plain loop.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <vector>

#include "frame_budget.h"
#include "game/objdamage.h"
#include "game/vtxstore.h"
#include "lib/mema.h"
#include "lib/rng.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

constexpr s32 kVertices = 2000;

void BM_ObjDeform2000Vertices(benchmark::State &state)
{
	std::vector<u8> heap(1u << 20);
	memaReset(heap.data(), heap.size());
	ObjStage st;
	vtxstoreReset();
	g_VtxstoreTypes[VTXSTORETYPE_OBJVTX].val1 = g_VtxstoreTypes[VTXSTORETYPE_OBJVTX].val2 = 1 << 20;
	g_VtxstoreTypes[VTXSTORETYPE_OBJCOL].val1 = g_VtxstoreTypes[VTXSTORETYPE_OBJCOL].val2 = 1 << 20;
	ObjModel model{{-100, 100, 0, 200, -100, 100}};
	std::vector<Vtx> verts(kVertices);
	for (s32 i = 0; i < kVertices; i++) {
		// x and z stay within -100..99 and y within 0..199, inside the model's box; i = 1999 gives
		// (99, 199, 93).
		verts[i] = Vtx{(s16)(i % 200 - 100), (s16)(i / 10 % 200), (s16)(i * 7 % 200 - 100), 0, 4, 0, 0};
	}
	model.dlPart(1, verts, {0xffffffffu, 0x808080ffu, 0x404040ffu});
	defaultobj *o = st.record(OBJTYPE_BASIC);
	o->modelnum = 5;
	st.make(o, model, {{500, 0, 500}});
	o->hidden2 |= OBJH2FLAG_DESTROYED;

	std::vector<Vtx> copy(kVertices);
	// Every call starts again from the untouched vertices, so jitter never builds up across
	// iterations. The salt is drawn once per call, then each vertex reseeds the generator from its
	// coordinate sum plus that salt.
	auto plain = [&]() {
		memcpy(copy.data(), verts.data(), sizeof(Vtx) * kVertices);
		const u32 salt = rngRandom();
		for (Vtx &v : copy) {
			rng2SetSeed((u64)(v.x + v.y + v.z + salt));
			if (random2() % 100 < 50) {
				v.colour = 0;
			}
			// A draw of 0 moves the coordinate by -10 and a draw of 19 by +9.
			v.x = (s16)(v.x + (s32)(random2() % 20) - 10);
			v.y = (s16)(v.y + (s32)(random2() % 20) - 10);
			v.z = (s16)(v.z + (s32)(random2() % 20) - 10);
		}
		benchmark::DoNotOptimize(copy.data());
	};

	double best = 1e9, bestplain = 1e9;
	s32 deformed = 1;
	for (auto _ : state) {
		// Undo what the previous pass left on the object, so each iteration deforms it from the
		// same state.
		o->hidden2 &= ~OBJH2FLAG_DEFORMED;
		o->realrot[1][1] = 1.0f;
		auto t0 = std::chrono::steady_clock::now();
		objDeform(o, 1);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		// One pass that ends without the flag holds this at 0 for the rest of the run.
		deformed &= (o->hidden2 & OBJH2FLAG_DEFORMED) ? 1 : 0;
		// Frees the pass's vertex copies after the clock was read, so the release is not in the
		// measured time.
		modelFreeVertices(VTXSTORETYPE_OBJVTX, o->model);
		t0 = std::chrono::steady_clock::now();
		plain();
		bestplain = std::min(bestplain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	state.counters["deformed"] = deformed;
	state.counters["x_plain"] = bestplain > 0 ? best / bestplain : 0;
	framebudget::shareBeside(state, "objDeform of 2,000 vertices (goal within 3x of the plain loop)", best,
		"plain copy-and-jitter loop", bestplain);
	// The heap vector dies with this function, so the allocator must let go of it first.
	memaReset(nullptr, 0);
}

} // namespace

// The framework's own time covers both loops and the release; the comparison is in the counters.
BENCHMARK(BM_ObjDeform2000Vertices)->Iterations(200)->Unit(benchmark::kMicrosecond);
