// Harm and wounds at a busy moment, and the cost of a bruise.
//
// The harm frame: 100 guards on a 200-room synthetic stage (20 by 10 rooms
// of sceneGrid); in one frame's worth of work 64 of them are shot (the
// damage path with its reactions, flinches and the alerts of the guards
// near the victims), 8 are shot dead (death animations, dropped items,
// corpse set-up) and 20 corpses fade (the corpse tick with its item drops).
// A fresh stage is built for each iteration outside the timed part, since
// the dead stay dead. Goal: within 3 % of a 60 Hz frame.
//
// The bruise: a 2,000-vertex body (ten boxes of 200 vertices under two
// matrices, loads of 16 as the renderer's slots take them) bruised at one
// box, that is the search of the struck box's lists and the paint pass over
// every list of the model. Reference, measured in the same run: one plain
// pass over the same lists, reading each command and each loaded vertex's
// position and colour entry. Goal: the bruise within 3x of the plain pass.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_quiet.h"
#include "bench_row.h"
#include "chrtick.h"
#include "chrwounds_fixture.h"
#include "frame_budget.h"
#include "game/chr.h"
#include "game/chrdamage.h"
#include "game/vtxstore.h"
#include "lib/mema.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "model_env.h"

using namespace qvtest;

extern "C" void chrBruise(model *model, s32 hitpart, modelnode *node, coord *pos);

namespace {

constexpr s32 kGuards = 100;

void BM_HarmFrame(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	double total = 0, hitsec = 0, deathsec = 0, corpsesec = 0;
	s64 count = 0;
	s32 dead = 0, faded = 0;
	for (auto _ : state) {
		std::unique_ptr<ChrTickWorld> w = std::make_unique<ChrTickWorld>(kGuards, ChrTickWorld::GRID, 20, 10);
		std::vector<chrdata *> guards;
		for (s32 i = 0; i < kGuards; i++) {
			// Two guards a room in the first 50 rooms, so that every shot is heard by a neighbour.
			if (chrdata *c = w->create(1000 + i, (i / 2) * 2 + (i & 1))) {
				guards.push_back(c);
			}
		}
		if ((s32)guards.size() != kGuards) {
			state.SkipWithError("not every guard could be placed");
			return;
		}
		w->frame();
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.stagenum = 0x30;
		coord dir = {{{0, 0, 1}}};
		prop *shooter = guards[kGuards - 1]->prop;
		// The corpses to fade: shot dead and laid down before the timed part.
		for (s32 i = 72; i < 92; i++) {
			chrDamage(guards[(size_t)i], 1000, &dir, nullptr, shooter, 15, 1, nullptr, nullptr, nullptr, 0, nullptr,
				0, nullptr);
		}
		for (s32 f = 0; f < 120; f++) {
			w->frame();
		}
		for (s32 i = 72; i < 92; i++) {
			guards[(size_t)i]->act_dead.fadenow = 1;
		}

		const auto t0 = std::chrono::steady_clock::now();
		for (s32 i = 0; i < 64; i++) {
			chrDamage(guards[(size_t)i], 0.5f, &dir, nullptr, shooter, 1 + i % 16, 1, nullptr, nullptr, nullptr, 0,
				nullptr, 0, nullptr);
		}
		const auto th = std::chrono::steady_clock::now();
		for (s32 i = 64; i < 72; i++) {
			chrDamage(guards[(size_t)i], 1000, &dir, nullptr, shooter, 15, 1, nullptr, nullptr, nullptr, 0, nullptr,
				0, nullptr);
		}
		const auto td = std::chrono::steady_clock::now();
		for (s32 i = 72; i < 92; i++) {
			chrTickDead(guards[(size_t)i]);
		}
		const auto tc = std::chrono::steady_clock::now();
		hitsec += std::chrono::duration<double>(th - t0).count();
		deathsec += std::chrono::duration<double>(td - th).count();
		corpsesec += std::chrono::duration<double>(tc - td).count();
		const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		total += dt;
		count++;
		state.SetIterationTime(dt);
		dead = faded = 0;
		for (chrdata *c : guards) {
			dead += c->actiontype == ACT_DIE || c->actiontype == ACT_DEAD;
			faded += c->act_dead.fadetimer60 >= 0 && c->act_dead.fadenow;
		}
		w.reset();
	}
	char label[128];
	snprintf(label, sizeof(label), "64 hits, 8 deaths, 20 fading corpses over %d characters (goal <= 3 %%)", kGuards);
	framebudget::share(state, label, count ? total / (double)count : 0);
	state.counters["hits_ms"] = count ? hitsec / (double)count * 1e3 : 0;
	state.counters["deaths_ms"] = count ? deathsec / (double)count * 1e3 : 0;
	state.counters["corpses_ms"] = count ? corpsesec / (double)count * 1e3 : 0;
	state.counters["dead"] = dead;
	state.counters["fading"] = faded;
}

/* The plain pass: every command of every list node, each loaded vertex's position and colour entry read. */
u32 plainPass(model *m)
{
	u32 sum = 0;
	s32 steps = 0;
	for (modelnode *n = m->definition->rootnode; n && steps < MODEL_MAX_NODES; steps++) {
		if ((n->type & 0xff) == MODELNODETYPE_DL) {
			modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(m, n);
			const modelrodata_dl *ro = &n->rodata->dl;
			const Gfx *gdl = (const Gfx *)((const u8 *)ro->colours + ((uintptr_t)rw->gdl & 0xfffffe));
			u32 col = 0;
			for (const Gfx *g = gdl; ((u32)g->words.w0 >> 24) != GBI_ENDDL; g++) {
				const u32 op = (u32)g->words.w0 >> 24;
				if (op == GBI_COL) {
					col = (u32)(g->words.w1 & 0xfffffe) / 4;
				} else if (op == GBI_VTX) {
					const u32 first = (u32)(g->words.w1 & 0xfffffe) / sizeof(Vtx);
					const u32 count = ((u32)g->words.w0 & 0xffff) / sizeof(Vtx);
					for (u32 k = 0; k < count; k++) {
						const Vtx &v = rw->vertices[first + k];
						sum += (u32)(v.x + v.y + v.z) + rw->colours[col + (v.colour >> 2)];
					}
				} else if (op == GBI_MTX) {
					sum += (u32)(g->words.w1 >> 6);
				}
			}
		}
		if (n->child) {
			n = n->child;
			continue;
		}
		while (n && !n->next) {
			n = n->parent;
		}
		n = n ? n->next : nullptr;
	}
	return sum;
}

void BM_Bruise(benchmark::State &state)
{
	std::vector<NodeBox> boxes;
	for (s32 b = 0; b < 10; b++) {
		NodeBox s{1 + b, (s16)(b & 1), {}, 200};
		for (s32 i = 0; i < 200; i++) {
			s.verts.push_back({(s16)(i % 20 * 3 - 30), (s16)(i / 20 * 4 - 20), (s16)(b * 2 - 10), (u8)(i * 4)});
		}
		boxes.push_back(s);
	}
	WoundModelFile f(boxes);
	modelEnvResetHeap();
	static std::vector<u8> store(4u << 20);
	memaReset(store.data(), store.size());
	mempResetPool(MEMPOOL_STAGE);
	g_Vars.stagenum = 0x26;
	vtxstoreReset();
	LoadedModel lm(f.b.bytes(), false);
	if (lm.ok != 1) {
		state.SkipWithError("the body was refused");
		return;
	}
	g_Vars.hitboundscount = 0;
	double bruise = 0, plain = 0;
	s64 count = 0;
	u32 sink = 0;
	for (auto _ : state) {
		coord pos = {{{(f32)(count % 40 - 20), 5, 0}}};
		const auto t0 = std::chrono::steady_clock::now();
		chrBruise(&lm.m, 1, lm.node(f.boxes[(size_t)(count % 10)]), &pos);
		const auto t1 = std::chrono::steady_clock::now();
		sink += plainPass(&lm.m);
		const auto t2 = std::chrono::steady_clock::now();
		const double b = std::chrono::duration<double>(t1 - t0).count();
		bruise += b;
		plain += std::chrono::duration<double>(t2 - t1).count();
		count++;
		state.SetIterationTime(b);
	}
	benchmark::DoNotOptimize(sink);
	framebudget::shareBeside(state, "a bruise of a 2,000-vertex body (within 3x of a plain pass)",
		count ? bruise / (double)count : 0, "plain pass over its lists", count ? plain / (double)count : 0);
}

} // namespace

BENCHMARK(BM_HarmFrame)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bruise)->UseManualTime()->Unit(benchmark::kMicrosecond);
