/*
 * Decoding a stage's worth of game textures: 300 blobs of mixed formats and
 * methods from the independent encoder (tex_encoder.py bench), decoded the
 * way the shared pool decodes them (into the 5112-byte scratch area). The
 * reference, measured in the same run, is zlib inflating the same decoded
 * bytes, texture by texture; the goal is a ratio of at most 4.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <zlib.h>

#include <chrono>

#include "bench_row.h"
#include "tex_cases.h"

namespace {

struct Stage {
	std::vector<texcases::Case> cases;
	std::vector<std::vector<uint8_t>> deflated; // each texture's decoded bytes, zlib-compressed
	size_t outBytes = 0;
};

const Stage &stage()
{
	static Stage s = [] {
		Stage st;
		st.cases = texcases::load("bench");
		for (const texcases::Case &c : st.cases) {
			uLongf len = compressBound((uLong)c.expect.size());
			std::vector<uint8_t> z(len);
			compress2(z.data(), &len, c.expect.data(), (uLong)c.expect.size(), 9);
			z.resize(len);
			st.deflated.push_back(z);
			st.outBytes += c.expect.size();
		}
		return st;
	}();
	return s;
}

double decodeStage(const Stage &s)
{
	static uint8_t scratch[TEX_SCRATCH_LEN] __attribute__((aligned(16)));
	static tex record;
	texpool pool = {};
	pool.rightpos = &record;
	surfaceReset();
	auto start = std::chrono::steady_clock::now();
	int32_t total = 0;
	for (size_t i = 0; i < s.cases.size(); i++) {
		const std::vector<uint8_t> &b = s.cases[i].blob;
		record.texturenum = (uint16_t)i;
		uint8_t h = b[0];
		total += (h & 0x40) ? texInflateZlib(b.data() + 1, (uint32_t)b.size() - 1, scratch, 5072, h >> 7, h & 0x3f, &pool)
		                    : texInflateNonZlib(b.data() + 1, (uint32_t)b.size() - 1, scratch, 5072, h >> 7, h & 0x3f, &pool);
	}
	benchmark::DoNotOptimize(total);
	if ((size_t)total != s.outBytes) {
		fprintf(stderr, "decoded %d bytes, expected %zu\n", total, s.outBytes);
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double inflateStage(const Stage &s)
{
	static uint8_t out[8192];
	auto start = std::chrono::steady_clock::now();
	size_t total = 0;
	for (size_t i = 0; i < s.deflated.size(); i++) {
		uLongf len = sizeof(out);
		uncompress(out, &len, s.deflated[i].data(), (uLong)s.deflated[i].size());
		total += len;
	}
	benchmark::DoNotOptimize(total);
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeStageTextures(benchmark::State &state)
{
	const Stage &s = stage();
	if (s.cases.size() != 300) {
		state.SkipWithError("the python encoder did not run");
		return;
	}
	double decode = 0, inflate = 0;
	for (auto _ : state) {
		decode += decodeStage(s);
		inflate += inflateStage(s);
	}
	const double n = (double)state.iterations();
	char label[160];
	snprintf(label, sizeof(label), "300 textures, %zu bytes: decode %.0f us, zlib reference %.0f us, ratio %.2f (goal <= 4)",
		s.outBytes, decode / n * 1e6, inflate / n * 1e6, inflate > 0 ? decode / inflate : 0.0);
	state.SetLabel(label);
	state.counters["decode_us"] = decode / n * 1e6;
	state.counters["zlib_us"] = inflate / n * 1e6;
	state.counters["ratio_to_zlib"] = inflate > 0 ? decode / inflate : 0.0;
	benchrow::row("decode stage textures", "300 textures of a stage decoded", decode / n * 1e6, "us",
		"zlib inflating the same bytes", inflate / n * 1e6, 4.0);
	state.SetBytesProcessed(state.iterations() * (int64_t)s.outBytes);
}
BENCHMARK(BM_DecodeStageTextures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
