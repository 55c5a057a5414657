// A server's handling of one lobby start whose host manifest has 4,096
// entries, from reading the record to both sends (the match manifest and
// the first countdown), with three clients in the lounge. No transport:
// the sends are written and dropped. The reference is a quarter of a
// 60 Hz frame (16.7 ms / 4 = 4.17 ms); prints the time and the ratio.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "assetcatalog.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "netroom.h"
#include "system.h"

namespace {

void put(std::vector<u8> &v, const std::string &s)
{
	const u16 n = (u16)(s.size() + 1);
	v.push_back((u8)n);
	v.push_back((u8)(n >> 8));
	v.insert(v.end(), s.begin(), s.end());
	v.push_back(0);
}

std::vector<u8> startRecord(void)
{
	std::vector<u8> p = {CLC_LOBBY_START, 0};
	put(p, "bench:arena");
	for (u8 b : {0, 255, 0, 0, 5, 0, 0, 0, 0}) {
		p.push_back(b);
	}
	put(p, "base:combat");
	for (u8 b : {0, 0, 0, 0}) {
		p.push_back(b);
	}
	for (int i = 0; i < 7; i++) {
		put(p, "");
	}
	p.push_back(1);
	p.insert(p.end(), 8, 128);
	p.push_back(4096 & 0xFF);
	p.push_back(4096 >> 8);
	for (int i = 0; i < 4096; i++) {
		p.push_back((u8)(i % 12 == 4 ? 3 : i % 12));
		p.push_back(255);
		put(p, "bench:entry_" + std::to_string(i));
	}
	return p;
}

void BM_LobbyStartWith4096EntryManifest(benchmark::State &state)
{
	sysLogSetVerbose(0);
	assetCatalogInit();
	assetCatalogRegisterArena("bench:arena", 0x22, 0, 0);
	matchConfigInit();
	g_NetDedicated = 1;
	netClientResetAll();
	g_NetMode = NETMODE_SERVER;
	g_NetLocalClient = nullptr;
	roomsInit();
	std::vector<u8> packet = startRecord();
	double totalNs = 0;
	s64 n = 0;
	for (auto _ : state) {
		state.PauseTiming();
		netReadyGateReset();
		roomDestroy(roomGetById(0));
		for (s32 i = 0; i < 3; i++) {
			g_NetClients[i].state = CLSTATE_LOBBY;
			snprintf(g_NetClients[i].settings.name, sizeof(g_NetClients[i].settings.name), "p%d", i);
		}
		std::vector<u8> copy = packet;
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		netDispatchPacket(&g_NetClients[0], copy.data(), (u32)copy.size());
		totalNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
					   .count();
		n++;
		benchmark::DoNotOptimize(readyGateGet()->active);
	}
	const double ms = n ? totalNs / n / 1e6 : 0;
	const double limit = 16.7 / 4;
	state.counters["ms_per_start"] = ms;
	state.counters["limit_ms"] = limit;
	state.counters["ratio"] = ms / limit;
	benchrow::row("lobby start", "lobby start with a 4,096-entry manifest", ms, "ms", "a quarter of a frame", limit, 1.0);
	state.SetLabel("reference: a quarter of a 16.7 ms frame; goal ratio <= 1");
	printf("lobby start, 4,096-entry manifest: %.3f ms, limit %.3f ms, ratio %.3f\n", ms, limit, ms / limit);
	g_NetMode = NETMODE_NONE;
}

BENCHMARK(BM_LobbyStartWith4096EntryManifest)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
