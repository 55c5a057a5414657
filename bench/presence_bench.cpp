/*
 * The presence receive path under load, on the service's own clock.
 *
 * Flood: 20,000 forged frames a second from 10 source addresses, aimed at
 * the local handle under a friend's handle (a third of a thousand each
 * 60 Hz frame), handed to presenceReceiveDatagram as the socket drain
 * would, then the frame's presenceTick; main-thread time per frame as a
 * share of 16.7 ms, goal at most 5 %; and the same through the service's
 * real socket on loopback from 10 sender sockets, where the tick's drain
 * reads at most 256 datagrams and the kernel drops what overflows its
 * receive queue. Forged two ways: signed with a key that is not the
 * friend's (the handle does not bind it), and the friend's own key with a
 * signature that does not verify (the costly case: every frame the
 * per-source allowance lets through costs a verification). The slowest
 * frame is reported too: the allowance lets a source's frames through in
 * a burst at the start of its window.
 *
 * Valid: one accepted frame from the friend (a pong, and a ping, which
 * also signs and sends its pong) beside one ed25519Verify of the same
 * signed bytes measured in the same run; goal within 1.5x. The clock moves
 * past the per-sender allowance between frames. An accepted frame stores
 * the friend's agent name, which rewrites the social files: that rewrite
 * alone (socialSave) is reported beside it.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_quiet.h"
#include "chat.h"
#include "ed25519.h"
#include "frame_budget.h"
#include "identity.h"
#include "net_platform.h"
#include "platform.h"
#include "presence.h"
#include "social.h"
#include "system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFramesPerSecond = 60;
constexpr int kForgedPerSecond = 20000;
constexpr int kSources = 10;

u64 s_ClockUs = 1000000;
u32 s_msClock(void)
{
	return (u32)(s_ClockUs / 1000);
}
u64 s_unixClock(void)
{
	return 1700000000ull + s_ClockUs / 1000000;
}

void s_wr32(u8 *p, u32 v)
{
	for (int i = 0; i < 4; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
}

struct Keys {
	u8 priv[32], pub[32];
	Keys() { ed25519GenerateKeypair(priv, pub); }
};

/* A QVPRS frame from `sender` carrying `pub`, signed with `signer`. */
std::vector<u8> s_frame(u8 kind, u32 sender, u32 target, const char *agent, const u8 *pub, const u8 *signer, u32 nonce)
{
	std::vector<u8> f(PRESENCE_FRAME_SIZE, 0);
	memcpy(f.data(), "QVPRS", 5);
	f[5] = PRESENCE_FRAME_VERSION;
	f[6] = kind;
	f[7] = PRESENCE_ONLINE_IDLE;
	s_wr32(&f[8], sender);
	s_wr32(&f[12], target);
	f[16] = 51;
	s_wr32(&f[20], nonce);
	memcpy(&f[24], agent, strlen(agent) < 15 ? strlen(agent) : 15);
	memcpy(&f[88], pub, 32);
	u8 msg[PRESENCE_SIGNED_SIZE + PRESENCE_TAG_SIZE];
	memcpy(msg, f.data(), PRESENCE_SIGNED_SIZE);
	memcpy(msg + PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE);
	ed25519Sign(signer, msg, sizeof(msg), &f[120]);
	return f;
}

/* A fresh per-user folder, identity and store; the agent "BENCH" loaded
 * and one friend "ROOK" whose key the store holds; both services on free
 * ports of loopback. */
struct World {
	Keys rook;
	u32 rookHandle = 0;

	World()
	{
		if (system("rm -rf xdg && mkdir -p xdg/qorvanevell") != 0) {
			return;
		}
		char cwd[4096];
		setenv("XDG_DATA_HOME", (std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/xdg").c_str(), 1);
		presenceResetForTest();
		chatResetForTest();
		socialResetForTest();
		identityResetForTest();
		s_ClockUs = 1000000;
		g_SocialUnixClock = s_unixClock;
		identityInit();
		socialInit();
		socialRebindToActiveAgent("BENCH");
		g_PresenceMsClock = s_msClock;
		g_ChatMsClock = s_msClock;
		g_PresenceBindPort = 0;
		g_ChatBindPort = 0;
		rookHandle = socialDeriveHandleFromPubkeyAgent(rook.pub, "ROOK");
		char code[96];
		socialEncodeHandle(rookHandle, code, sizeof(code));
		socialFriendAdd(code, "ROOK");
		socialFriendBindPubkey(rookHandle, rook.pub);
		presenceInit();
		chatInit();
		presenceMarkAgentLoaded();
	}
	~World()
	{
		presenceResetForTest();
		chatResetForTest();
		socialResetForTest();
		identityResetForTest();
	}
	bool ready() const { return presenceLocalPort() != 0 && socialFriendByHandle(rookHandle) && socialMyHandle(); }
};

double s_VerifySeconds = 0.0;

/* The drop warnings go to standard error as well: away from the report,
 * still written (their cost is part of the path). */
struct QuietLog {
	benchquiet::QuietStdout out;
	int saved = dup(2);
	QuietLog()
	{
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 2);
		close(null);
	}
	~QuietLog()
	{
		sysLogFlush();
		dup2(saved, 2);
		close(saved);
	}
};

/* One 60 Hz frame's share of the flood, then the frame's tick; returns
 * the main thread's CPU seconds for it. Through the socket the senders' work
 * is theirs: only the tick, whose drain reads the queued datagrams, is
 * timed. */
struct Flood {
	std::vector<std::vector<u8>> frames;
	u32 sources[kSources];
	s32 socks[kSources] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
	bool viaSocket = false;
	u64 sent = 0;
	u64 frameNo = 0;

	~Flood()
	{
		for (s32 s : socks) {
			if (s >= 0) {
				platUdpClose(s);
			}
		}
	}

	double frame()
	{
		frameNo++;
		const u64 due = frameNo * kForgedPerSecond / kFramesPerSecond;
		// The main thread's own CPU time: a busy machine does not inflate it.
		u64 t0 = platThreadCpuMicroseconds();
		for (; sent < due; sent++) {
			const std::vector<u8> &f = frames[(size_t)(sent % frames.size())];
			if (viaSocket) {
				platUdpSendTo(socks[sent % kSources], htonl(INADDR_LOOPBACK), presenceLocalPort(), f.data(),
					(u32)f.size());
			} else {
				presenceReceiveDatagram(f.data(), (u32)f.size(), sources[sent % kSources], 27105);
			}
		}
		if (viaSocket) {
			t0 = platThreadCpuMicroseconds();
		}
		presenceTick();
		const double secs = (double)(platThreadCpuMicroseconds() - t0) / 1e6;
		s_ClockUs += 1000000 / kFramesPerSecond;
		return secs;
	}
};

void BM_ForgedFlood(benchmark::State &state)
{
	const bool badSignature = state.range(0) != 0;
	const bool viaSocket = state.range(1) != 0;
	QuietLog quiet;
	World w;
	if (!w.ready()) {
		state.SkipWithError("the presence service did not come up");
		return;
	}
	Keys forger;
	Flood flood;
	flood.viaSocket = viaSocket;
	for (int i = 0; i < kSources; i++) {
		flood.sources[i] = htonl(0x7f000002u + (u32)i);
		if (viaSocket && (flood.socks[i] = platUdpOpen(flood.sources[i], 0)) < 0) {
			state.SkipWithError("no sender socket on loopback");
			return;
		}
	}
	for (u32 n = 0; n < 16; n++) {
		std::vector<u8> f = badSignature
			? s_frame(PRESENCE_KIND_PING, w.rookHandle, socialMyHandle(), "ROOK", w.rook.pub, forger.priv, n)
			: s_frame(PRESENCE_KIND_PING, w.rookHandle, socialMyHandle(), "ROOK", forger.pub, forger.priv, n);
		flood.frames.push_back(f);
	}
	// A second of frames first: the allowance's windows are then in step with the run.
	for (int i = 0; i < kFramesPerSecond; i++) {
		flood.frame();
	}
	double total = 0, worst = 0;
	for (auto _ : state) {
		const double secs = flood.frame();
		total += secs;
		worst = std::max(worst, secs);
	}
	if (presencePeerByHandle(w.rookHandle)) {
		state.SkipWithError("a forged frame was accepted");
		return;
	}
	const double perFrame = total / (double)(state.iterations() ? state.iterations() : 1);
	const std::string label = std::string("PRESENCE: 20,000 forged frames/s from 10 sources (")
		+ (badSignature ? "friend's key, bad signature" : "key not the friend's")
		+ (viaSocket ? ", through the socket's drain" : "") + ") per frame (goal <= 5 %)";
	framebudget::share(state, label, perFrame);
	state.counters["worst_frame%"] = 100.0 * worst / framebudget::kFrameSeconds;
	char text[256];
	snprintf(text, sizeof(text), "%s: slowest frame %.3g %% of 16.7 ms (%.4g ms)", label.c_str(),
		100.0 * worst / framebudget::kFrameSeconds, worst * 1e3);
	framebudget::lines()[label + " slowest"] = text;
}

/* One accepted frame of `kind` from the friend beside one verification of
 * the same signed bytes. */
void s_validBeside(benchmark::State &state, u8 kind, const char *what)
{
	QuietLog quiet;
	World w;
	if (!w.ready()) {
		state.SkipWithError("the presence service did not come up");
		return;
	}
	const u32 src = htonl(0x7f000002u);
	double recvSecs = 0, verifySecs = 0, saveSecs = 0;
	u32 nonce = 1;
	u32 accepted = 0;
	for (auto _ : state) {
		state.PauseTiming();
		const std::vector<u8> f
			= s_frame(kind, w.rookHandle, socialMyHandle(), "ROOK", w.rook.pub, w.rook.priv, nonce++);
		u8 msg[PRESENCE_SIGNED_SIZE + PRESENCE_TAG_SIZE];
		memcpy(msg, f.data(), PRESENCE_SIGNED_SIZE);
		memcpy(msg + PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE);
		// Past the sender's one frame per 5 s, so each frame is accepted.
		s_ClockUs += 5001000;
		const presence_peer_t *before = presencePeerByHandle(w.rookHandle);
		const u32 lastBefore = before ? before->last_pong_ms : 0;
		state.ResumeTiming();
		const auto t0 = Clock::now();
		presenceReceiveDatagram(f.data(), (u32)f.size(), src, 9);
		const auto t1 = Clock::now();
		const s32 ok = ed25519Verify(&f[120], msg, sizeof(msg), &f[88]);
		const auto t2 = Clock::now();
		benchmark::DoNotOptimize(ok);
		recvSecs += std::chrono::duration<double>(t1 - t0).count();
		verifySecs += std::chrono::duration<double>(t2 - t1).count();
		const presence_peer_t *after = presencePeerByHandle(w.rookHandle);
		accepted += after && after->last_pong_ms != lastBefore && ok == 1;
	}
	// What the accepted frame's store of the agent name costs on its own, apart
	// from the frames: its synced writes leave work to the kernel (the disk's
	// completions) that the next system call runs, so between frames it was
	// charged to the pong's send and never to the verification beside it.
	constexpr int kSaves = 16;
	const auto s0 = Clock::now();
	for (int i = 0; i < kSaves; i++) {
		socialSave();
	}
	saveSecs = std::chrono::duration<double>(Clock::now() - s0).count() / kSaves;
	const double n = (double)(state.iterations() ? state.iterations() : 1);
	if (accepted != state.iterations()) {
		state.SkipWithError("a valid frame was not accepted");
		return;
	}
	s_VerifySeconds = verifySecs / n;
	const double ours = recvSecs / n;
	const std::string label = std::string("PRESENCE: valid ") + what + " receive path (within 1.5x of ed25519Verify)";
	state.counters["recv_us"] = ours * 1e6;
	state.counters["verify_us"] = s_VerifySeconds * 1e6;
	state.counters["ratio"] = s_VerifySeconds > 0 ? ours / s_VerifySeconds : 0;
	state.counters["files_us"] = saveSecs * 1e6;
	benchrow::row(label, label, ours * 1e6, "us", "one ed25519Verify", s_VerifySeconds * 1e6, 1.5);
	char text[256];
	snprintf(text, sizeof(text),
		"%s: %.4g us; one ed25519Verify %.4g us, ratio %.3g (the social files' rewrite alone %.4g us)", label.c_str(), ours * 1e6, s_VerifySeconds * 1e6, s_VerifySeconds > 0 ? ours / s_VerifySeconds : 0.0,
		saveSecs * 1e6);
	framebudget::lines()[label] = text;
}

void BM_ValidPongVsVerify(benchmark::State &state)
{
	s_validBeside(state, PRESENCE_KIND_PONG, "pong");
}

void BM_ValidPingVsVerify(benchmark::State &state)
{
	s_validBeside(state, PRESENCE_KIND_PING, "ping (answered with a signed pong)");
}

} // namespace

BENCHMARK(BM_ForgedFlood)->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 1, 1 })->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_ValidPongVsVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidPingVsVerify)->Unit(benchmark::kMicrosecond);
