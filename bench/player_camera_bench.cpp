// Camera projection speed: 100 000 camera-space points through cam0f0b4d04
// (halves and reciprocals, one division per point) beside the same points
// through full 4x4 perspective products with the divide, in the same run,
// each one point per call as the game's callers project.
// Goal: the projection takes at most half the time of the products.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_pairs.h"
#include "game/camera.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/vars.h"

namespace {

constexpr size_t kPoints = 100000;

struct Points {
	std::vector<coord> in;
	std::vector<f32> out;
	Points() : in(kPoints), out(kPoints * 2)
	{
		std::mt19937 rng(3);
		std::uniform_real_distribution<f32> depth(10, 5000);
		std::uniform_real_distribution<f32> slope(-0.6f, 0.6f);
		for (coord &c : in) {
			const f32 z = depth(rng);
			c.x = slope(rng) * z;
			c.y = slope(rng) * z;
			c.z = -z;
		}
	}
};

Points &points()
{
	static Points p;
	return p;
}

/* One player with a 320 by 220 view at 60 degrees, current. */
void s_player(void)
{
	static player p;
	g_Vars.players[0] = &p;
	g_Vars.currentplayer = &p;
	camSetScreenSize(320, 220);
	camSetScreenPosition(0, 0);
	camSetPerspective(10, 60, 320.0f / 220.0f);
	camSetScale();
}

void BM_Cam0f0b4d04(benchmark::State &state)
{
	s_player();
	Points &p = points();
	for (auto _ : state) {
		for (size_t i = 0; i < kPoints; i++) {
			cam0f0b4d04(&p.in[i], &p.out[i * 2]);
		}
		benchmark::DoNotOptimize(p.out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * (s64)kPoints);
}

/* The reference: what a caller would do without the halves and
 * reciprocals, one point per call as the game's callers project (aim,
 * glare, beams): the homogeneous point times the full 4x4 perspective (all
 * sixteen products, x y z w), the divide by w and the viewport mapping. */
__attribute__((noinline)) void s_projectFull4x4(const Mtxf *persp, const coord *v, f32 *out)
{
	f32 o[4];
	for (s32 c = 0; c < 4; c++) {
		o[c] = v->x * persp->m[0][c] + v->y * persp->m[1][c] + v->z * persp->m[2][c] + persp->m[3][c];
	}
	const f32 w = 1.0f / o[3];
	out[0] = 160.0f + o[0] * w * 160.0f;
	out[1] = 110.0f - o[1] * w * 110.0f;
	benchmark::DoNotOptimize(o[2]);
}

void BM_RefFull4x4(benchmark::State &state)
{
	Mtxf persp;
	const f32 f = 1.7320508f; // 1 / tan(30 degrees)
	const f32 a = 320.0f / 220.0f;
	const f32 m[4][4] = {{f / a, 0, 0, 0}, {0, f, 0, 0}, {0, 0, -1.002f, -1}, {0, 0, -20.02f, 0}};
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			persp.m[r][c] = m[r][c];
		}
	}
	Points &p = points();
	for (auto _ : state) {
		for (size_t i = 0; i < kPoints; i++) {
			s_projectFull4x4(&persp, &p.in[i], &p.out[i * 2]);
		}
		benchmark::DoNotOptimize(p.out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * (s64)kPoints);
}

} // namespace

BENCHMARK(BM_Cam0f0b4d04)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefFull4x4)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Camera: 100 000 points projected", {
		{"cam0f0b4d04", "BM_Cam0f0b4d04", "BM_RefFull4x4", 0.5},
	});
	benchmark::Shutdown();
	return 0;
}
