// The shot trace at a realistic size: 199 objects on screen (fixture models:
// one hit box with a 16-triangle pane each, glass so that no hit stops the
// walk) and 130 background rooms (30 along the ray and 100 forced on screen,
// each a 12-triangle stand-in wall, since the fixture has no stage).
//
// Trace: shotCalculateHits in triangle mode (box then triangles) and in cheap
// mode (boxes only, the widening above 0), as a share of a 60 Hz frame.
//
// Prop walk: the trace's object tests over the 199 props against the least
// form they replace, the same ray tested against every triangle of every
// prop (no depth or box culling), measured in the same run; goal: the walk
// takes at most 0.2 of the reference's time (at least 5x faster). Measured
// twice: with glass (nothing stops the trace, so every prop on the ray is
// tested to its triangles: the worst case) and with solid crates (the first
// one struck cuts the depth, as a shot of penetration 1 does).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "frame_budget.h"
#include "game/bg.h"
#include "game/modelhit.h"
#include "game/player.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "model_env.h"
#include "modelhit_fixture.h"
#include "system.h"

using qvtest::BoxSpec;
using qvtest::HitModelFile;
using qvtest::LoadedModel;
using qvtest::Tri;

namespace {

constexpr s32 kProps = 199;
constexpr s32 kRoomTris = 12;

struct Target {
	std::unique_ptr<HitModelFile> file;
	std::unique_ptr<LoadedModel> lm;
	defaultobj obj{};
	prop p{};
};

struct Gallery {
	std::vector<std::unique_ptr<Target>> targets;
	std::vector<prop *> onscreen;
	player pl{};
	prop plprop{};
	Mtxf ident;

	explicit Gallery(u8 objtype = OBJTYPE_GLASS)
	{
		qvtest::modelEnvResetHeap();
		// A busy server keeps the combat lines out of its log; so does the benchmark.
		sysLogSetChannelMask(0xffff & ~LOGCH_COMBAT);
		mtx4LoadIdentity(&ident);
		pl.prop = &plprop;
		pl.projectionmtx = &ident;
		pl.worldtoscreenmtx = &ident;
		plprop.rooms[0] = 1;
		plprop.rooms[1] = -1;
		g_Vars.currentplayer = &pl;
		g_Vars.players[0] = &pl;

		std::vector<Tri> pane;
		for (s32 i = 0; i < 16; i++) {
			const int16_t x = (int16_t)(-40 + i * 5);
			pane.push_back(Tri{{{{x, -40, 0}}, {{(int16_t)(x + 5), -40, 0}}, {{x, 40, 0}}}});
		}

		std::mt19937 rng(5);
		std::uniform_real_distribution<float> u(-1, 1);

		for (s32 i = 0; i < kProps; i++) {
			auto t = std::make_unique<Target>();
			t->file = std::make_unique<HitModelFile>(std::vector<BoxSpec>{{5, {-45, -45, -10}, {45, 45, 10}, pane}});
			t->lm = std::make_unique<LoadedModel>(t->file->b.bytes(), false);
			t->lm->m.matrices = t->lm->mtx.data();
			for (Mtxf &m : t->lm->mtx) {
				mtx4LoadIdentity(&m);
			}
			// One in ten stands on the ray; the rest are spread over the view.
			const f32 depth = 100 + (f32)i * 25;
			const bool onray = i % 10 == 0;
			t->lm->mtx[0].m[3][0] = onray ? 0 : u(rng) * depth;
			t->lm->mtx[0].m[3][1] = onray ? 0 : u(rng) * depth * 0.75f;
			t->lm->mtx[0].m[3][2] = -depth;
			t->obj.type = objtype;
			t->obj.model = &t->lm->m;
			t->obj.prop = &t->p;
			t->p.type = PROPTYPE_OBJ;
			t->p.obj = &t->obj;
			t->p.flags = PROPFLAG_ONSCREEN;
			t->p.z = depth;
			t->p.pos = {{{t->lm->mtx[0].m[3][0], t->lm->mtx[0].m[3][1], -depth}}};
			targets.push_back(std::move(t));
		}

		for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
			onscreen.push_back(&(*it)->p); // far to near
		}
		g_Vars.onscreenprops = onscreen.data();
		g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
	}

	~Gallery()
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.players[0] = nullptr;
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
	}
};

coord g_Origin = {{{0, 0, 0}}};
coord g_Dir = {{{0.001f, 0.002f, -1}}};

double bestOf(benchmark::State &state, const std::function<void()> &work)
{
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		work();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	return best;
}

void trace(f32 widening)
{
	var8005efc0 = widening;
	shotCalculateHits(0, 1, &g_Origin, &g_Dir, &g_Origin, &g_Dir, 0, SHOT_MAXDIST, 0);
	var8005efc0 = 0;
}

void BM_ShotTraceTriangles(benchmark::State &state)
{
	Gallery g;
	const double t = bestOf(state, [] { trace(0); });
	framebudget::share(state, "shotCalculateHits, 130 rooms, 199 props, triangle mode (goal <= 1 %)", t);
}

void BM_ShotTraceCheap(benchmark::State &state)
{
	Gallery g;
	const double t = bestOf(state, [] { trace(1); });
	framebudget::share(state, "shotCalculateHits, 130 rooms, 199 props, cheap (box) mode (goal <= 1 %)", t);
}

/* The least form: the ray against every triangle of every prop, each list in its node's space. */
s32 everyTriangle(Gallery &g)
{
	s32 hits = 0;
	for (auto &t : g.targets) {
		model *m = &t->lm->m;
		modelnode *dl = t->lm->node(t->file->dls[0]);
		Mtxf inv;
		mtx000172f0(&m->matrices[0], &inv);
		coord o, d;
		mtx4TransformVec(&inv, &g_Origin, &o);
		mtx4RotateVec(&inv, &g_Dir, &d);
		const coord end = {{{o.x + 32767 * d.x, o.y + 32767 * d.y, o.z + 32767 * d.z}}};
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(m, dl);
		Gfx *gdl = (Gfx *)((u8 *)dl->rodata->dl.colours + ((uintptr_t)rw->gdl & 0xfffffe));
		hitthing h;
		hits += bgTestHitOnObj(&o, &end, &d, gdl, nullptr, rw->vertices, dl->rodata->dl.numvertices, &h);
	}
	return hits;
}

void BM_PropWalkBesideEveryTriangle(benchmark::State &state)
{
	const bool crates = state.range(0) != 0;
	Gallery g(crates ? 0 : OBJTYPE_GLASS);
	shotdata sd{};
	const auto walk = [&] {
		memset(&sd, 0, sizeof(sd));
		sd.gunpos2d = sd.gunpos3d = g_Origin;
		sd.gundir2d = sd.gundir3d = g_Dir;
		sd.penetration = 1;
		sd.distance = SHOT_MAXDIST;
		for (s32 i = (s32)g.onscreen.size() - 1; i >= 0; i--) {
			objTestHit(g.onscreen[i], &sd);
		}
		benchmark::DoNotOptimize(sd.hits[0].prop);
	};
	const double t = bestOf(state, walk);

	double ref = 1e9;
	for (s32 i = 0; i < 200; i++) {
		const auto t0 = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(everyTriangle(g));
		ref = std::min(ref, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}

	framebudget::shareBeside(state,
		crates ? "prop walk of the trace, 199 solid crates (goal <= 0.2 of every triangle, >= 5x)"
			   : "prop walk of the trace, 199 panes of glass (goal <= 0.2 of every triangle, >= 5x)",
		t, "every triangle of every prop", ref);
}

BENCHMARK(BM_ShotTraceTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotTraceCheap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropWalkBesideEveryTriangle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// [SECTION] the background and the gun

extern "C" {

modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	modelnode *root = obj && obj->model ? obj->model->definition->rootnode : nullptr;
	return root && root->child ? &root->child->rodata->bbox : nullptr;
}

/* A room's walls: a fan of triangles far beside the ray, tested in full. */
s32 __wrap_bgTestHitInRoom(const coord *frompos, const coord *topos, s32 roomnum, hitthing *hitthing)
{
	const coord dir = {{{topos->x - frompos->x, topos->y - frompos->y, topos->z - frompos->z}}};
	for (s32 i = 0; i < kRoomTris; i++) {
		const f32 x = 500.0f + (f32)roomnum * 10 + (f32)i;
		const coord a = {{{x, -100, -200}}}, b = {{{x + 50, -100, -200}}}, c = {{{x, 100, -300}}};
		coord hit, normal;
		if (func0002f560(&a, &b, &c, nullptr, frompos, topos, &dir, &hit, &normal)) {
			*hitthing = {};
			hitthing->pos = hit;
			hitthing->unk0c = normal;
			return 1;
		}
	}
	return 0;
}

s32 __wrap_bgGetForceOnscreenRooms(RoomNum *rooms, s32 len)
{
	s32 n = 0;
	for (; n < 100 && n < len; n++) {
		rooms[n] = (RoomNum)(31 + n);
	}
	rooms[n] = -1;
	return n;
}

void __wrap_portal00018148(const coord *pos1, const coord *pos2, const RoomNum *rooms1, RoomNum *rooms2,
		RoomNum *rooms3, s32 max)
{
	(void)pos1, (void)pos2, (void)rooms1;
	s32 n = 0;
	for (; n < 30 && n < max; n++) {
		rooms3[n] = (RoomNum)(1 + n);
	}
	rooms3[n] = -1;
	rooms2[0] = 1;
	rooms2[1] = -1;
}

void __wrap_func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	(void)pos, (void)rooms, (void)newpos;
	newrooms[0] = 1;
	newrooms[1] = -1;
}

} // extern "C"
