/*
 * Model matrix speed: matrices per second for a 40-node animated character
 * (a chr info root and 39 joints, a third with half rotations), frames a and
 * b blended, with and without a merge source, computed by the fast walker
 * (frame decoding into fixed-point slots) and by the general walker (per
 * part frame reads and float tweening). The frames are in the cache, as
 * they are after the first model drawn in a frame.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "anim_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

const int kParts = 40;

AnimSpec randomAnim(std::mt19937 &rng)
{
	AnimSpec s;
	s.framelen = 14;
	for (int p = 0; p < kParts; p++) {
		s.parts.push_back(p < 3 ? animPartTR(8, 14) : animPartR(14));
	}
	for (int f = 0; f < 2; f++) {
		std::vector<AnimPartFrame> frame;
		for (int p = 0; p < kParts; p++) {
			AnimPartFrame v;
			for (int a = 0; a < 3; a++) {
				v.rot[a] = rng() & 0x3fff;
				v.trans[a] = rng() & 0xff;
			}
			frame.push_back(v);
		}
		s.frames.push_back(frame);
	}
	return s;
}

struct Scene {
	InstalledAnims anims;
	std::vector<uint8_t> bytes;
	int nummatrices = 0;

	Scene()
	{
		std::mt19937 rng(7);
		AnimSegmentBuilder ab;
		ab.add(AnimSpec{});
		ab.add(randomAnim(rng));
		ab.add(randomAnim(rng));
		anims.install(ab);

		MB b;
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, (int16_t)nummatrices++));
		b.setRoot(root);
		std::vector<uint32_t> joints = {root};
		for (int p = 1; p < kParts; p++) {
			bool halfrot = p % 3 == 0;
			int16_t m0 = (int16_t)nummatrices++;
			int16_t m1 = halfrot ? (int16_t)nummatrices++ : -1;
			uint32_t node = b.addNode((uint16_t)(MB::POSITION | (halfrot ? MB::HALFROT : 0)),
				b.addPosition(1, 10, 2, (uint16_t)p, m0, m1));
			b.link(joints[(size_t)(rng() % joints.size())], node);
			joints.push_back(node);
		}
		b.setNumMatrices((int16_t)nummatrices);
		bytes = b.bytes();
	}
};

Scene &scene()
{
	static Scene s;
	return s;
}

void setUp(LoadedModel &lm, bool merge)
{
	anim &a = lm.a;
	a.animnum = 1;
	a.framea = 0;
	a.frameb = 1;
	a.frac = 0.4f;
	if (merge) {
		a.animnum2 = 2;
		a.frame2a = 1;
		a.frame2b = 0;
		a.frac2 = 0.7f;
		a.fracmerge = 0.6f;
	}
	lm.chr()->yrot = 1.2f;
	animLoadHeader(a.animnum);
	a.frameslot1 = animLoadFrame(a.animnum, a.framea);
	a.frameslot2 = animLoadFrame(a.animnum, a.frameb);
	if (merge) {
		animLoadHeader(a.animnum2);
		a.frameslot3 = animLoadFrame(a.animnum2, a.frame2a);
		a.frameslot4 = animLoadFrame(a.animnum2, a.frame2b);
	}
	animForgetFrameBirths();
	lm.m.matrices = lm.mtx.data();
}

void BM_FastWalker(benchmark::State &state)
{
	Scene &sc = scene();
	LoadedModel lm(sc.bytes);
	setUp(lm, state.range(0) != 0);
	Mtxf camera;
	mtx4LoadIdentity(&camera);
	modelrenderdata rd = lm.renderdata(&camera);

	for (auto _ : state) {
		if (!modelasm00018680(&rd, &lm.m)) {
			state.SkipWithError("the fast walker refused the model");
			break;
		}
		benchmark::DoNotOptimize(lm.mtx.data());
	}
	state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * sc.nummatrices,
		benchmark::Counter::kIsRate);
}

void BM_GeneralWalker(benchmark::State &state)
{
	Scene &sc = scene();
	LoadedModel lm(sc.bytes);
	setUp(lm, state.range(0) != 0);
	Mtxf camera;
	mtx4LoadIdentity(&camera);
	modelrenderdata rd = lm.renderdata(&camera);

	for (auto _ : state) {
		modelUpdateMatrices(&rd, &lm.m);
		benchmark::DoNotOptimize(lm.mtx.data());
	}
	state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * sc.nummatrices,
		benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FastWalker)->ArgName("merge")->Arg(0)->Arg(1);
BENCHMARK(BM_GeneralWalker)->ArgName("merge")->Arg(0)->Arg(1);
