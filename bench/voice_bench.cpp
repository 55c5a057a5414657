/*
 * The voice service's sending side at work: push-to-talk held, a tone on
 * the capture device (SDL's disk driver reading a file in real time, 20 ms
 * a buffer), each tick taking what was recorded, encoding it with Opus,
 * signing each frame with the identity key and sending it to 8 friends on
 * loopback (their own sockets at 127.0.0.2 to 127.0.0.9). The figure is the
 * main thread's CPU time of the ticks per frame sent, as a share of the
 * frame's own 20 ms; goal at most 10 %. Beside it, measured in the same
 * run, each step alone on the same data: one opus_encode of 320 samples,
 * one identitySign of a frame, and the 8 sends.
 */
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <arpa/inet.h>
#include <math.h>
#include <opus.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_quiet.h"
#include "bench_row.h"
#include "ed25519.h"
#include "identity.h"
#include "net_platform.h"
#include "platform.h"
#include "social.h"
#include "system.h"
#include "voice.h"

namespace {

constexpr int kFriends = 8;
constexpr double kFrameSeconds = 0.020;
constexpr double kGoal = 0.10;

u64 s_ClockMs = 1000;
u32 s_msClock(void)
{
	return (u32)s_ClockMs;
}
u64 s_unixClock(void)
{
	return 1700000000ull + s_ClockMs / 1000;
}

std::string s_cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

/* A fresh per-user folder, identity and store, agent "BENCH"; 8 friends
 * with endpoints at their sockets; voice on, its capture reading a tone. */
struct World {
	s32 socks[kFriends];
	u16 port = 0;
	bool ok = false;

	World()
	{
		for (s32 &s : socks) {
			s = -1;
		}
		if (system("rm -rf xdg && mkdir -p xdg/qorvanevell") != 0) {
			return;
		}
		setenv("XDG_DATA_HOME", (s_cwd() + "/xdg").c_str(), 1);
		// A minute of a 440 Hz sine at half scale, as the disk driver reads it.
		const std::string in = s_cwd() + "/voice_in.raw";
		FILE *f = fopen(in.c_str(), "wb");
		if (!f) {
			return;
		}
		for (int i = 0; i < VOICE_SAMPLE_RATE * 60; i++) {
			const s16 v = (s16)lrint(16383.0 * sin(2.0 * 3.14159265358979 * 440.0 * i / VOICE_SAMPLE_RATE));
			fwrite(&v, 2, 1, f);
		}
		fclose(f);
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
		setenv("SDL_DISKAUDIOFILE", (s_cwd() + "/voice_out.raw").c_str(), 1);
		voiceResetForTest();
		socialResetForTest();
		identityResetForTest();
		g_SocialUnixClock = s_unixClock;
		identityInit();
		socialInit();
		socialRebindToActiveAgent("BENCH");
		for (int i = 0; i < kFriends; i++) {
			const u32 host = 0x7f000002u + (u32)i;
			socks[i] = platUdpOpen(htonl(host), port);
			if (socks[i] < 0) {
				return;
			}
			port = platUdpLocalPort(socks[i]);
			u8 priv[32], pub[32];
			ed25519GenerateKeypair(priv, pub);
			const std::string agent = "FRIEND" + std::to_string(i);
			const u32 handle = socialDeriveHandleFromPubkeyAgent(pub, agent.c_str());
			char code[96];
			socialEncodeHandle(handle, code, sizeof(code));
			socialFriendAdd(code, agent.c_str());
			socialFriendUpdateEndpoint(handle, host, port, 3600);
		}
		g_VoiceMsClock = s_msClock;
		g_VoiceBindPort = 0;
		g_VoicePeerPort = port;
		voiceInit();
		voiceSetEnabled(1);
		voicePttBegin();
		ok = voiceLocalIsTransmitting() && voiceLocalPort() != 0;
	}
	~World()
	{
		voiceResetForTest();
		socialResetForTest();
		identityResetForTest();
		for (s32 s : socks) {
			if (s >= 0) {
				platUdpClose(s);
			}
		}
	}
	/* What reached the friends; returns the count at the first. */
	u32 drain()
	{
		u32 first = 0;
		u8 buf[2048];
		u32 a;
		u16 p;
		for (int i = 0; i < kFriends; i++) {
			while (platUdpWaitReadable(socks[i], 0) == 1 && platUdpRecvFrom(socks[i], buf, sizeof(buf), &a, &p) > 0) {
				first += i == 0;
			}
		}
		return first;
	}
};

struct Steps {
	double encode = 0, sign = 0, send = 0;
};
Steps s_Steps;

/* Each step alone, on a 20 ms frame of the same tone. */
void s_measureSteps(World &w)
{
	int err = 0;
	OpusEncoder *enc = opus_encoder_create(VOICE_SAMPLE_RATE, 1, OPUS_APPLICATION_VOIP, &err);
	opus_encoder_ctl(enc, OPUS_SET_BITRATE(24000));
	opus_encoder_ctl(enc, OPUS_SET_INBAND_FEC(1));
	opus_encoder_ctl(enc, OPUS_SET_PACKET_LOSS_PERC(10));
	const int n = 200;
	u8 packet[VOICE_MAX_PAYLOAD];
	opus_int32 len = 0;
	u64 t0 = platThreadCpuMicroseconds();
	for (int i = 0; i < n; i++) {
		s16 pcm[VOICE_FRAME_SAMPLES];
		for (int k = 0; k < VOICE_FRAME_SAMPLES; k++) {
			pcm[k] = (s16)lrint(16383.0 * sin(2.0 * 3.14159265358979 * 440.0 * (i * VOICE_FRAME_SAMPLES + k) / VOICE_SAMPLE_RATE));
		}
		len = opus_encode(enc, pcm, VOICE_FRAME_SAMPLES, packet, sizeof(packet));
	}
	u64 t1 = platThreadCpuMicroseconds();
	opus_encoder_destroy(enc);
	s_Steps.encode = (double)(t1 - t0) / 1e6 / n;
	std::vector<u8> frame(VOICE_FRAME_OVERHEAD + (size_t)(len > 0 ? len : 0), 0x11);
	u8 sig[64];
	t0 = platThreadCpuMicroseconds();
	for (int i = 0; i < n; i++) {
		identitySign(frame.data(), (u32)frame.size() - 64 + VOICE_TAG_SIZE, sig);
	}
	t1 = platThreadCpuMicroseconds();
	s_Steps.sign = (double)(t1 - t0) / 1e6 / n;
	const s32 sock = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	t0 = platThreadCpuMicroseconds();
	for (int i = 0; i < n; i++) {
		for (int k = 0; k < kFriends; k++) {
			platUdpSendTo(sock, htonl(0x7f000002u + (u32)k), w.port, frame.data(), (u32)frame.size());
		}
		if (i % 16 == 15) {
			w.drain();
		}
	}
	t1 = platThreadCpuMicroseconds();
	platUdpClose(sock);
	w.drain();
	s_Steps.send = (double)(t1 - t0) / 1e6 / n;
}

void BM_CaptureEncodeSignSend8(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	World w;
	if (!w.ok) {
		state.SkipWithError("voice did not come up with its devices and 8 friends");
		return;
	}
	// Half a second first: the device's buffers and the codec settle.
	for (int i = 0; i < 25; i++) {
		SDL_Delay(20);
		voiceTick();
		s_ClockMs += 20;
		w.drain();
	}
	const u32 sentBefore = voiceStatsTxFrames();
	u32 arrived = 0;
	double cpu = 0;
	for (auto _ : state) {
		state.PauseTiming();
		SDL_Delay(20); // the device records in real time
		state.ResumeTiming();
		const u64 t0 = platThreadCpuMicroseconds();
		voiceTick();
		cpu += (double)(platThreadCpuMicroseconds() - t0) / 1e6;
		state.PauseTiming();
		s_ClockMs += 20;
		arrived += w.drain();
		state.ResumeTiming();
	}
	const u32 frames = voiceStatsTxFrames() - sentBefore;
	arrived += w.drain();
	if (!frames || arrived < frames) {
		state.SkipWithError("frames were not sent to every friend");
		return;
	}
	s_measureSteps(w);
	const double perFrame = cpu / frames;
	state.counters["frames"] = frames;
	state.counters["per_frame_us"] = perFrame * 1e6;
	state.counters["frame%"] = 100.0 * perFrame / kFrameSeconds;
	const std::string label = "VOICE: capture, encode, sign and send to 8 friends per 20 ms frame (limit 10 %)";
	benchrow::row(label, label, perFrame * 1e3, "ms", "one 20 ms voice frame", kFrameSeconds * 1e3, kGoal);
	char text[512];
	snprintf(text, sizeof(text),
		"%s: %.4g ms = %.3g %% of 20 ms, ratio to the limit %.3g (%u frames); alone: opus_encode %.4g ms, "
		"identitySign %.4g ms, 8 sends %.4g ms",
		label.c_str(), perFrame * 1e3, 100.0 * perFrame / kFrameSeconds, perFrame / (kFrameSeconds * kGoal), frames,
		s_Steps.encode * 1e3, s_Steps.sign * 1e3, s_Steps.send * 1e3);
	static std::string s_line;
	static bool s_registered = false;
	s_line = text;
	if (!s_registered) {
		s_registered = true;
		atexit([] { printf("%s\n", s_line.c_str()); });
	}
}

} // namespace

BENCHMARK(BM_CaptureEncodeSignSend8)->Iterations(250)->Unit(benchmark::kMicrosecond);
