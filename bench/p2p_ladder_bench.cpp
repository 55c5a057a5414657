/*
 * One peer-pair ladder tick with the table full of 64 working pairs, two
 * ways: all on the LAN tier, each looked up in a full cache of 64 other
 * friends; and spread over the tiers as a full table leaves them once the
 * LAN tier has passed (32 direct probes awaiting their acknowledgement, 16
 * STUN attempts awaiting a discovery, 16 UPnP attempts awaiting the
 * gateway). A friend's LAN announce reaches the LAN receive path each
 * frame. The
 * ladder's clock stands still between the tier's entry and its deadline,
 * so every tick does the same work: the polls, the LAN cache lookups and
 * the timeout checks of all 64 pairs. Goal: at most 1 % of a 60 Hz frame
 * (167 us), printed beside that reference with the ratio.
 *
 * Every socket sits on 127.0.0.1; announces are off and the probed hints
 * are loopback addresses nobody listens on, so nothing leaves the machine.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "bench_quiet.h"
#include "config.h"
#include "frame_budget.h"
#include "identity.h"
#include "net_platform.h"
#include "p2p.h"
#include "social.h"
#include "system.h"

namespace {

using Clock = std::chrono::steady_clock;

u32 s_NowMs = 100000;
u32 s_clock(void)
{
	return s_NowMs;
}

void s_wr32(u8 *p, u32 v)
{
	for (int i = 0; i < 4; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
}

/* A friend's LAN announce (protocol 51, the source address as listen address). */
void s_announce(u8 *f, u32 handle)
{
	memset(f, 0, 32);
	memcpy(f, "QVLAN\x01", 6);
	s_wr32(f + 8, handle);
	f[16] = 0x5D;
	f[17] = 0x69; // port 27101
	f[18] = 51;
}

/* The table full of working pairs. onLan: all 64 still on the LAN tier
 * (each tick looks each up in a full cache of 64 other friends); else
 * spread over direct, STUN and UPnP as a full table leaves them. */
void s_setup(bool onLan)
{
	benchquiet::QuietStdout quiet;
	static bool s_Home = false;
	if (!s_Home) {
		// The run's temporary folder holds the identity and the social store.
		char cwd[4096];
		setenv("XDG_DATA_HOME", (std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/xdg").c_str(), 1);
		identityInit();
		socialInit();
		s_Home = true;
	}
	p2pResetForTest();
	g_P2pMsClock = s_clock;
	g_P2pBindIpv4 = 0x7F000001u;
	g_P2pLanPort = 0;
	configSetFromString("Net.P2P.LanAnnounceAddr", "");
	p2pInit();
	for (u32 i = 0; i < P2P_MAX_PAIRS; i++) {
		p2pPairBegin(0x10000u + i, 0x7F000100u + i, 27105);
	}
	if (onLan) {
		u8 f[32];
		for (u32 i = 0; i < 64; i++) {
			s_announce(f, 0x20000u + i);
			p2pLanReceiveDatagram(f, sizeof(f), htonl(0x7F000200u + i), 27101);
		}
		s_NowMs += 1;
	} else {
		s_NowMs += P2P_TIER_TIMEOUT_MS;
		p2pTick(); // out of the LAN tier: direct, then STUN and UPnP as the tables fill
		s_NowMs += 1;
	}
}

void BM_LadderTick64(benchmark::State &state)
{
	const bool onLan = state.range(0) == 0;
	s_setup(onLan);
	s32 working = 0;
	for (s32 i = 0; i < p2pPairCount(); i++) {
		working += p2pPairGetState(p2pPairIdAt(i)) == P2P_PAIR_WORKING ? 1 : 0;
	}
	if (working != P2P_MAX_PAIRS) {
		state.SkipWithError("the table does not hold 64 working pairs");
		return;
	}
	// A friend who is not paired announces each frame, as the drain hands it over.
	u8 frame[32];
	s_announce(frame, 0x20000u);
	double total = 0;
	for (auto _ : state) {
		const auto t0 = Clock::now();
		p2pLanReceiveDatagram(frame, sizeof(frame), htonl(0x7F000200u), 27101);
		p2pTick();
		total += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	for (s32 i = 0; i < p2pPairCount(); i++) {
		if (p2pPairGetState(p2pPairIdAt(i)) != P2P_PAIR_WORKING) {
			state.SkipWithError("a pair left the working state during the run");
			return;
		}
	}
	const double perTick = total / (double)(state.iterations() ? state.iterations() : 1);
	const std::string what = std::string("P2P: ladder tick, 64 working pairs ")
		+ (onLan ? "on the LAN tier, 64 cached friends" : "on direct, STUN and UPnP");
	const std::string label = what + " (goal <= 1 %)";
	framebudget::share(state, label, perTick);
	const double reference = framebudget::kFrameSeconds * 0.01;
	char text[256];
	snprintf(text, sizeof(text), "%s: %.4g us beside 1 %% of 16.7 ms (%.4g us), ratio %.3g", label.c_str(),
		perTick * 1e6, reference * 1e6, perTick / reference);
	framebudget::lines()[label + " beside"] = text;
	benchrow::row(what, what, perTick * 1e6, "us", "1 % of a 60 Hz frame", reference * 1e6, 1.0);
}
BENCHMARK(BM_LadderTick64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
