// The server's work for one answered query (the token checked against the
// current and the previous slot, the 512-byte response built with its
// checksum) beside its floor: the two SHA-256 computations of the same
// 58-byte token blocks. Both are timed interleaved in the same iterations,
// in the thread's CPU time; the socket's send is left out of both (it is
// the system's, the same for any server). Goal: ratio <= 1.5.
#include <benchmark/benchmark.h>

#include <enet/enet.h>
#include <string.h>

#include "bench_row.h"
#include "net_internal.h"
#include "netquery.h"
#include "platform.h"
#include "sha256.h"

namespace {

u64 benchWall(void)
{
	return 1800000000ull;
}

void BM_AnsweredQuery(benchmark::State &state)
{
	g_NetWallSeconds = benchWall;
	ENetAddress from;
	enet_address_set_host_ip(&from, "192.0.2.10");
	from.port = 40000;
	/* A token of the previous slot: verification computes both digests. */
	u64 token = 0;
	netServerComputeQueryToken(&from, benchWall() / 30 - 1, &token);
	u8 tok[8];
	for (s32 i = 0; i < 8; i++) {
		tok[i] = (u8)(token >> (8 * i));
	}
	u8 block[58];
	memset(block, 0x5A, sizeof(block));
	u8 out[NETQUERY_RESPONSE_MAX];
	u8 digest[32];
	double ours = 0, floor = 0;
	for (auto _ : state) {
		u64 t0 = platThreadCpuMicroseconds();
		for (s32 i = 0; i < 1000; i++) {
			benchmark::DoNotOptimize(netServerVerifyQueryToken(&from, tok));
			benchmark::DoNotOptimize(netServerBuildQueryResponse(out));
		}
		u64 t1 = platThreadCpuMicroseconds();
		for (s32 i = 0; i < 1000; i++) {
			block[0] = (u8)i;
			sha256Hash(block, sizeof(block), digest);
			benchmark::DoNotOptimize(digest);
			block[1] = (u8)i;
			sha256Hash(block, sizeof(block), digest);
			benchmark::DoNotOptimize(digest);
		}
		u64 t2 = platThreadCpuMicroseconds();
		ours += (double)(t1 - t0);
		floor += (double)(t2 - t1);
	}
	const double n = (double)state.iterations() * 1000.0;
	state.counters["query_us"] = ours / n;
	state.counters["two_sha256_us"] = floor / n;
	state.counters["ratio"] = floor > 0 ? ours / floor : 0;
	benchrow::row("answered query", "an answered query (token check over two slots, response with checksum)",
		ours / n, "us", "two SHA-256 of its token blocks", floor / n, 1.5);
}
BENCHMARK(BM_AnsweredQuery)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace
