// The game's trigonometric and rounding functions against the C library's
// (looked up past the program's own definitions with RTLD_NEXT), over a
// spread of arguments like the game's: angles of a few turns, unit cosines.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <math.h>

#include <vector>

#include "lib/trig.h"

namespace {

typedef f32 (*Fn1)(f32);
typedef f32 (*Fn2)(f32, f32);

std::vector<f32> angles()
{
	std::vector<f32> v(1024);
	for (size_t i = 0; i < v.size(); i++) {
		v[i] = ((f32)i - 512.0f) * 0.0173f;
	}
	return v;
}

std::vector<f32> unit()
{
	std::vector<f32> v(1024);
	for (size_t i = 0; i < v.size(); i++) {
		v[i] = ((f32)i - 512.0f) / 512.0f;
	}
	return v;
}

void runUnary(benchmark::State &state, Fn1 fn, const std::vector<f32> &args)
{
	if (!fn) {
		state.SkipWithError("function not found");
		return;
	}
	for (auto _ : state) {
		f32 sum = 0.0f;
		for (f32 a : args) {
			sum += fn(a);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * (s64)args.size());
}

void runBinary(benchmark::State &state, Fn2 fn)
{
	if (!fn) {
		state.SkipWithError("function not found");
		return;
	}
	std::vector<f32> a = angles();
	for (auto _ : state) {
		f32 sum = 0.0f;
		for (size_t i = 0; i < a.size(); i++) {
			sum += fn(a[i], a[a.size() - 1 - i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * (s64)a.size());
}

Fn1 libm1(const char *name)
{
	return (Fn1)dlsym(RTLD_NEXT, name);
}

void BM_GameSinf(benchmark::State &s) { runUnary(s, &sinf, angles()); }
void BM_LibmSinf(benchmark::State &s) { runUnary(s, libm1("sinf"), angles()); }
void BM_GameCosf(benchmark::State &s) { runUnary(s, &cosf, angles()); }
void BM_LibmCosf(benchmark::State &s) { runUnary(s, libm1("cosf"), angles()); }
void BM_GameAcosf(benchmark::State &s) { runUnary(s, &acosf, unit()); }
void BM_LibmAcosf(benchmark::State &s) { runUnary(s, libm1("acosf"), unit()); }
void BM_GameFloorf(benchmark::State &s) { runUnary(s, &floorf, angles()); }
void BM_LibmFloorf(benchmark::State &s) { runUnary(s, libm1("floorf"), angles()); }
void BM_GameAtan2f(benchmark::State &s) { runBinary(s, &atan2f); }
void BM_LibmAtan2f(benchmark::State &s) { runBinary(s, (Fn2)dlsym(RTLD_NEXT, "atan2f")); }

} // namespace

BENCHMARK(BM_GameSinf);
BENCHMARK(BM_LibmSinf);
BENCHMARK(BM_GameCosf);
BENCHMARK(BM_LibmCosf);
BENCHMARK(BM_GameAcosf);
BENCHMARK(BM_LibmAcosf);
BENCHMARK(BM_GameFloorf);
BENCHMARK(BM_LibmFloorf);
BENCHMARK(BM_GameAtan2f);
BENCHMARK(BM_LibmAtan2f);
