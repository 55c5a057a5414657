// Shields and cloaks of a busy frame: 30 shielded characters (a four-part
// body with a held gun and a hat, tests/fixtures/shieldtree.h) drawn in both
// passes, with 20 shield hits among them (their ripples running) and 4 cloak
// fades (the screen captures and the refraction shells in the translucent
// pass), plus the frame's tick of the hits; what is drawn goes to a counting
// renderer that reads every command, colour and vertex. Goal: within 3 % of a
// 60 Hz frame, with no heap allocation (counted in sanitizer builds).
//
// Reference, measured in the same run: the counting renderer's pass alone
// over the same lists (the least any drawing of them costs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "alloc_count.h"
#include "bench_quiet.h"
#include "frame_budget.h"
#include "game/cloak.h"
#include "game/shieldhit.h"
#include "lib/vars.h"
#include "shieldtree.h"

using namespace qvtest;

extern "C" void __wrap_cam0f0b4d68(const coord *in, f32 out[2])
{
	out[0] = 160 + in->x * 0.01f;
	out[1] = 120 + in->y * 0.01f;
}

namespace {

constexpr s32 kChrs = 30;
constexpr s32 kHits = 20;
constexpr s32 kFades = 4;

struct Counted {
	u64 cmds = 0, vertices = 0, tris = 0, sum = 0;
};

/* The counting renderer: each command, and each colour entry and vertex a command loads. */
void countList(const Gfx *from, const Gfx *to, Counted &c)
{
	for (const Gfx *g = from; g < to; g++) {
		const u32 op = (u32)(g->words.w0 >> 24) & 0xff;
		c.cmds++;
		if (op == GBI_VTX) {
			const Vtx *v = (const Vtx *)g->words.w1;
			const u32 n = (u32)(g->words.w0 & 0xffff) / sizeof(Vtx);
			for (u32 i = 0; i < n; i++) {
				c.sum += (u64)(v[i].x + v[i].y + v[i].z + v[i].colour + v[i].s + v[i].t);
			}
			c.vertices += n;
		} else if (op == GBI_COL) {
			const u32 *col = (const u32 *)g->words.w1;
			for (u32 i = 0; i < ((u32)g->words.w0 & 0xffff) / 4; i++) {
				c.sum += col[i];
			}
		} else if (op == GBI_TRI4) {
			c.tris += 4;
		}
	}
}

struct Scene {
	std::vector<std::unique_ptr<ShieldTree>> chrs;
	shieldhit records[NUM_SHIELDHITS] = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(200000);
	std::vector<std::pair<Gfx *, Gfx *>> lists;

	Scene()
	{
		for (s32 i = 0; i < kChrs; i++) {
			chrs.push_back(ShieldTree::standard());
			ShieldTree &t = *chrs.back();
			t.chr.cshield = 2 + (f32)(i % 6);
			t.chr.cmcount = (u16)(i * 37 % 301);
			t.chr.chrnum = (s16)(100 + i);
			if (i < kFades) {
				t.chr.cloakfadefrac = (u8)(20 + i * 20);
			}
		}
		for (s32 i = 0; i < CLOAK_NUM_CAPTURES; i++) {
			var8009ccc0[i] = 1 + i;
		}
		g_ShieldHits = records;
		g_ShieldHitActive = 0;
		g_Vars.lvframe60 = 1000;
		for (s32 h = 0; h < kHits; h++) {
			ShieldTree &t = *chrs[(size_t)(h * 7 % kChrs)];
			s16 pos[3] = {5, 120, 3};
			if (h % 4 == 3) {
				shieldhitCreate(&t.chrprop, t.chr.cshield, &t.chrprop, nullptr, nullptr, 0, nullptr);
			} else if (h % 4 == 2) {
				shieldhitCreate(&t.chrprop, t.chr.cshield, &t.gunprop, t.gun.boxes[0], &t.gun.m, h % 6, pos);
			} else {
				shieldhitCreate(&t.chrprop, t.chr.cshield, &t.chrprop, t.body.boxes[(size_t)(h % 4)], &t.body.m,
					h % 6, pos);
			}
		}
		lists.reserve(kChrs * 3);
	}

	~Scene()
	{
		// Each tree's destructor clears the table pointer when it is its own; this one is the scene's.
		g_ShieldHits = nullptr;
		g_ShieldHitActive = 0;
	}

	/* One frame: the hits' tick, both passes of every character. */
	void frame(s32 n)
	{
		g_Vars.lvframe60 = 1000 + n % 60;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.thisframestart240 = (1000 + n) * 4;
		shieldhitsTick();
		lists.clear();
		Gfx *gdlp = gdl.data();
		for (auto &t : chrs) {
			Gfx *start = gdlp;
			gdlp = chrRenderShield(gdlp, &t->chr, 255);
			lists.push_back({start, gdlp});
		}
		for (auto &t : chrs) {
			Gfx *start = gdlp;
			if (t->chr.cloakfadefrac && !t->chr.cloakfadefinished) {
				gdlp = chrRenderCloak(gdlp, &t->chrprop, &t->chrprop);
			}
			gdlp = chrRenderShield(gdlp, &t->chr, 255);
			lists.push_back({start, gdlp});
		}
	}

	Counted count() const
	{
		Counted c;
		for (const auto &l : lists) {
			countList(l.first, l.second, c);
		}
		return c;
	}
};

void BM_ShieldFrame(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	auto scene = std::make_unique<Scene>();
	double ours = 0, ref = 0;
	s64 frames = 0;
	Counted last;
	long allocs = -1;
	for (auto _ : state) {
		const bool counting = alloccount::available() && frames == 3;
		if (counting) {
			alloccount::start();
		}
		const auto t0 = std::chrono::steady_clock::now();
		scene->frame((s32)frames);
		last = scene->count();
		const auto t1 = std::chrono::steady_clock::now();
		if (counting) {
			allocs = alloccount::stop();
		}
		Counted again = scene->count();
		const auto t2 = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(last.sum);
		benchmark::DoNotOptimize(again.sum);
		ours += std::chrono::duration<double>(t1 - t0).count();
		ref += std::chrono::duration<double>(t2 - t1).count();
		frames++;
		// The ripples end and the flashes fade: start the hits again every 60 frames.
		if (frames % 60 == 0) {
			state.PauseTiming();
			scene.reset();
			scene = std::make_unique<Scene>();
			state.ResumeTiming();
		}
	}
	if (allocs > 0) {
		state.SkipWithError("the shield frame allocated from the heap");
	}
	framebudget::shareBeside(state,
		"30 shielded characters, both passes, 20 hits, 4 cloak fades (goal <= 3 %)", frames ? ours / frames : 0,
		"the counting pass alone", frames ? ref / frames : 0);
	state.counters["commands"] = (double)last.cmds;
	state.counters["vertices"] = (double)last.vertices;
	state.counters["allocs"] = (double)allocs;
}
BENCHMARK(BM_ShieldFrame)->Unit(benchmark::kMicrosecond);

} // namespace
