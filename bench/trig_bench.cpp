// The game's trigonometric and rounding functions against the C library's
// (looked up past the program's own definitions with RTLD_NEXT), over a
// spread of arguments like the game's: angles of a few turns, unit cosines.
//
// Each function is measured two ways, both through a function pointer the
// compiler cannot see through:
//   - throughput: four independent sums over the arguments, so calls overlap;
//   - latency: a dependent chain, each call's argument waiting for the
//     previous result (argument + result x 0, which keeps the argument).
// The same loops around an identity function give the harness's floor (the
// call and the loop), and every figure is given net of it, in nanoseconds
// per call, with the game's net time over the C library's ("x_libm") and,
// for functions as cheap as the floor, the ratio of the whole calls
// ("x_libm_gross"). The identity rows show the floor itself.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <math.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bench_row.h"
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

__attribute__((noinline)) f32 identity1(f32 x)
{
	return x;
}

__attribute__((noinline)) f32 identity2(f32 x, f32 y)
{
	return x;
}

enum Mode { kThroughput, kLatency };

/* One pass over the arguments; the result keeps the calls alive. */
f32 pass1(Fn1 fn, const std::vector<f32> &a, Mode mode)
{
	benchmark::DoNotOptimize(fn);
	const size_t n = a.size();

	if (mode == kThroughput) {
		f32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
		for (size_t i = 0; i + 4 <= n; i += 4) {
			s0 += fn(a[i]);
			s1 += fn(a[i + 1]);
			s2 += fn(a[i + 2]);
			s3 += fn(a[i + 3]);
		}
		return (s0 + s1) + (s2 + s3);
	}

	f32 x = 0;
	for (size_t i = 0; i < n; i++) {
		x = fn(a[i] + x * 0.0f);
	}
	return x;
}

f32 pass2(Fn2 fn, const std::vector<f32> &a, Mode mode)
{
	benchmark::DoNotOptimize(fn);
	const size_t n = a.size();

	if (mode == kThroughput) {
		f32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
		for (size_t i = 0; i + 4 <= n; i += 4) {
			s0 += fn(a[i], a[n - 1 - i]);
			s1 += fn(a[i + 1], a[n - 2 - i]);
			s2 += fn(a[i + 2], a[n - 3 - i]);
			s3 += fn(a[i + 3], a[n - 4 - i]);
		}
		return (s0 + s1) + (s2 + s3);
	}

	f32 x = 0;
	for (size_t i = 0; i < n; i++) {
		x = fn(a[i] + x * 0.0f, a[n - 1 - i]);
	}
	return x;
}

/* Nanoseconds per call of one pass: the best of five runs of 200 passes. */
double nsPerCall(const std::function<f32()> &pass, size_t calls)
{
	double best = 1e30;
	for (int run = 0; run < 5; run++) {
		const auto t0 = std::chrono::steady_clock::now();
		for (int r = 0; r < 200; r++) {
			benchmark::DoNotOptimize(pass());
		}
		const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		best = t < best ? t : best;
	}
	return best * 1e9 / (200.0 * calls);
}

/* The timed loop runs the game's function; the counters compare it with
 * the C library's and the floor, all net of the floor. */
typedef std::function<f32()> Pass;

void report(benchmark::State &state, const std::string &name, const Pass &game, const Pass &libm, const Pass &floor,
	size_t calls)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(game());
	}
	state.SetItemsProcessed(state.iterations() * (s64)calls);

	const double f = nsPerCall(floor, calls);
	const double g = nsPerCall(game, calls) - f;
	const double l = nsPerCall(libm, calls) - f;
	state.counters["floor_ns"] = f;
	state.counters["game_ns"] = g;
	state.counters["libm_ns"] = l;
	state.counters["x_libm"] = l > 0 ? g / l : 0;
	// A function as cheap as the floor (floorf is one instruction) leaves a
	// net time within the noise: the ratio of the whole calls is given too.
	state.counters["x_libm_gross"] = (g + f) / (l + f);
	// The row compares whole calls: a net time within the floor's noise makes no ratio. The game's own functions
	// may cost up to twice the C library's, the price of giving the same bits everywhere.
	benchrow::row(name, name + " (whole calls, game's function)", g + f, "ns", "C library's",
		l + f, 2.0);
}

/* The floor's own row: the identity function in the same loops, what every
 * other row's figures are net of. */
void BM_Identity(benchmark::State &state, bool binary, Mode mode)
{
	const std::vector<f32> a = angles();
	for (auto _ : state) {
		benchmark::DoNotOptimize(binary ? pass2(&identity2, a, mode) : pass1(&identity1, a, mode));
	}
	state.SetItemsProcessed(state.iterations() * (s64)a.size());
	state.counters["floor_ns"] = nsPerCall([&] { return binary ? pass2(&identity2, a, mode) : pass1(&identity1, a, mode); },
		a.size());
}

void BM_Unary(benchmark::State &state, Fn1 game, const char *libmname, bool unitargs, Mode mode)
{
	const Fn1 libm = (Fn1)dlsym(RTLD_NEXT, libmname);
	if (!libm) {
		state.SkipWithError("function not found");
		return;
	}
	const std::vector<f32> a = unitargs ? unit() : angles();
	report(
		state, std::string(libmname) + (mode == kThroughput ? " throughput" : " latency"), [&] { return pass1(game, a, mode); }, [&] { return pass1(libm, a, mode); },
		[&] { return pass1(&identity1, a, mode); }, a.size());
}

void BM_Binary(benchmark::State &state, Fn2 game, const char *libmname, Mode mode)
{
	const Fn2 libm = (Fn2)dlsym(RTLD_NEXT, libmname);
	if (!libm) {
		state.SkipWithError("function not found");
		return;
	}
	const std::vector<f32> a = angles();
	report(
		state, std::string(libmname) + (mode == kThroughput ? " throughput" : " latency"), [&] { return pass2(game, a, mode); }, [&] { return pass2(libm, a, mode); },
		[&] { return pass2(&identity2, a, mode); }, a.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_Identity, identity_throughput, false, kThroughput);
BENCHMARK_CAPTURE(BM_Identity, identity_latency, false, kLatency);
BENCHMARK_CAPTURE(BM_Identity, identity2_throughput, true, kThroughput);
BENCHMARK_CAPTURE(BM_Identity, identity2_latency, true, kLatency);
BENCHMARK_CAPTURE(BM_Unary, sinf_throughput, &sinf, "sinf", false, kThroughput);
BENCHMARK_CAPTURE(BM_Unary, sinf_latency, &sinf, "sinf", false, kLatency);
BENCHMARK_CAPTURE(BM_Unary, cosf_throughput, &cosf, "cosf", false, kThroughput);
BENCHMARK_CAPTURE(BM_Unary, cosf_latency, &cosf, "cosf", false, kLatency);
BENCHMARK_CAPTURE(BM_Unary, acosf_throughput, &acosf, "acosf", true, kThroughput);
BENCHMARK_CAPTURE(BM_Unary, acosf_latency, &acosf, "acosf", true, kLatency);
BENCHMARK_CAPTURE(BM_Unary, floorf_throughput, &floorf, "floorf", false, kThroughput);
BENCHMARK_CAPTURE(BM_Unary, floorf_latency, &floorf, "floorf", false, kLatency);
BENCHMARK_CAPTURE(BM_Binary, atan2f_throughput, &atan2f, "atan2f", kThroughput);
BENCHMARK_CAPTURE(BM_Binary, atan2f_latency, &atan2f, "atan2f", kLatency);
