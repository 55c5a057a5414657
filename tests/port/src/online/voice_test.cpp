/*
 * The voice service with its real parts: SDL's disk audio driver for its
 * capture and playback devices (a tone written here as the capture input,
 * the playback written to a file read back here), libopus, real keys and
 * UDP sockets on loopback. Friends are peers of the fixture: their own keys
 * and sockets, frames built and signed here as the protocol describes them,
 * their Opus decoded here.
 *
 * The devices run in real time (20 ms a buffer); the tests wait for what
 * they expect to arrive, with a bound far above what any machine needs, and
 * never for a fixed time. The service's own clock is the test's.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <arpa/inet.h>
#include <math.h>
#include <opus.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "peer_fixture.h"
#include "voice.h"

namespace {

using peerfix::Peer;

constexpr double kPi = 3.14159265358979323846;

/* A sine of `hz` at `amp` of full scale, 16 kHz mono signed 16-bit. */
std::vector<s16> sine(u32 samples, double hz, double amp, u32 from = 0)
{
	std::vector<s16> out(samples);
	for (u32 i = 0; i < samples; i++) {
		out[i] = (s16)lrint(amp * 32767.0 * sin(2.0 * kPi * hz * (double)(from + i) / VOICE_SAMPLE_RATE));
	}
	return out;
}

double dbfs(const s16 *pcm, size_t n)
{
	if (!n) {
		return -200.0;
	}
	double sum = 0;
	for (size_t i = 0; i < n; i++) {
		sum += (double)pcm[i] * pcm[i];
	}
	const double rms = sqrt(sum / (double)n) / 32768.0;
	return rms > 0 ? 20.0 * log10(rms) : -200.0;
}

/* The loudest stretch of `window` samples, in steps of 20 ms. */
double loudestDbfs(const std::vector<s16> &pcm, size_t window)
{
	std::vector<double> sums(pcm.size() + 1, 0.0);
	for (size_t i = 0; i < pcm.size(); i++) {
		sums[i + 1] = sums[i] + (double)pcm[i] * pcm[i];
	}
	double best = 0;
	for (size_t at = 0; at + window <= pcm.size(); at += VOICE_FRAME_SAMPLES) {
		best = std::max(best, sums[at + window] - sums[at]);
	}
	const double rms = window ? sqrt(best / (double)window) / 32768.0 : 0.0;
	return rms > 0 ? 20.0 * log10(rms) : -200.0;
}

std::vector<s16> readPcm(const std::string &path)
{
	const std::string bytes = peerfix::textOf(path);
	std::vector<s16> out(bytes.size() / 2);
	if (!out.empty()) {
		memcpy(out.data(), bytes.data(), out.size() * 2);
	}
	return out;
}

void writePcm(const std::string &path, const std::vector<s16> &pcm)
{
	FILE *f = fopen(path.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	ASSERT_EQ(pcm.size(), fwrite(pcm.data(), 2, pcm.size(), f));
	fclose(f);
}

/* One QVVOC frame from `p` (or under another sender's handle), signed with its key. */
std::vector<u8> voiceFrame(const Peer &p, u8 kind, u16 seq, const std::vector<u8> &payload, u32 sender = 0)
{
	const size_t len = payload.size();
	std::vector<u8> f(VOICE_FRAME_OVERHEAD + len, 0);
	memcpy(f.data(), "QVVOC", 5);
	f[5] = VOICE_FRAME_VERSION;
	f[6] = kind;
	peerfix::wr32(&f[8], sender ? sender : p.handle);
	peerfix::wr32(&f[12], 0);
	peerfix::wr16(&f[16], seq);
	peerfix::wr16(&f[18], (u16)len);
	if (len) {
		memcpy(&f[20], payload.data(), len);
	}
	memcpy(&f[20 + len], p.pub, 32);
	p.sign(f, 52 + len, g_VoiceDomainTag, VOICE_TAG_SIZE, 52 + len);
	return f;
}

/* A frame as a receiver reads it. */
struct Parsed {
	u8 kind = 0xff;
	u32 sender = 0, target = 0;
	u16 seq = 0;
	std::vector<u8> payload;
	bool verified = false;
};

Parsed parse(const std::vector<u8> &f, const u8 *expectPub)
{
	Parsed p;
	if (f.size() < VOICE_FRAME_OVERHEAD || memcmp(f.data(), "QVVOC", 5) != 0 || f[5] != VOICE_FRAME_VERSION) {
		return p;
	}
	const u16 len = peerfix::rd16(&f[18]);
	if (f.size() != (size_t)len + VOICE_FRAME_OVERHEAD) {
		return p;
	}
	p.kind = f[6];
	p.sender = peerfix::rd32(&f[8]);
	p.target = peerfix::rd32(&f[12]);
	p.seq = peerfix::rd16(&f[16]);
	p.payload.assign(f.begin() + 20, f.begin() + 20 + len);
	std::vector<u8> msg(f.begin(), f.begin() + 52 + len);
	msg.insert(msg.end(), g_VoiceDomainTag, g_VoiceDomainTag + VOICE_TAG_SIZE);
	p.verified = memcmp(&f[20 + len], expectPub, 32) == 0
		&& ed25519Verify(&f[52 + len], msg.data(), msg.size(), &f[20 + len]) == 1;
	return p;
}

/* Opus packets of a tone, 20 ms each, as a friend's encoder makes them. */
std::vector<std::vector<u8>> tonePackets(u32 frames, double amp)
{
	int err = 0;
	OpusEncoder *enc = opus_encoder_create(VOICE_SAMPLE_RATE, 1, OPUS_APPLICATION_VOIP, &err);
	EXPECT_EQ(OPUS_OK, err);
	opus_encoder_ctl(enc, OPUS_SET_BITRATE(24000));
	std::vector<std::vector<u8>> out;
	for (u32 i = 0; i < frames; i++) {
		const std::vector<s16> pcm = sine(VOICE_FRAME_SAMPLES, 440.0, amp, i * VOICE_FRAME_SAMPLES);
		u8 packet[VOICE_MAX_PAYLOAD];
		const int n = opus_encode(enc, pcm.data(), VOICE_FRAME_SAMPLES, packet, sizeof(packet));
		EXPECT_GT(n, 0);
		out.emplace_back(packet, packet + (n > 0 ? n : 0));
	}
	opus_encoder_destroy(enc);
	return out;
}

/* A socket of a friend's at 127.0.0.x on the port the service sends to. */
struct Listener {
	s32 sock = -1;
	explicit Listener(u32 hostAddr, u16 port) { sock = platUdpOpen(htonl(hostAddr), port); }
	~Listener() { platUdpClose(sock); }
	/* What is waiting now, without waiting. */
	std::vector<std::vector<u8>> take()
	{
		std::vector<std::vector<u8>> out;
		u8 buf[2048];
		u32 a;
		u16 p;
		while (platUdpWaitReadable(sock, 0) == 1) {
			const s32 n = platUdpRecvFrom(sock, buf, sizeof(buf), &a, &p);
			if (n <= 0) {
				break;
			}
			out.emplace_back(buf, buf + n);
		}
		return out;
	}
};

class Voice : public peerfix::Online {
protected:
	std::string in, out;

	void SetUp() override
	{
		peerfix::Online::SetUp();
		voiceResetForTest();
		in = peerfix::cwd() + "/capture_in.raw";
		out = peerfix::cwd() + "/playback_out.raw";
		remove(out.c_str());
		// Silence unless a test writes its tone.
		writePcm(in, std::vector<s16>(VOICE_SAMPLE_RATE / 10, 0));
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
		setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
		g_VoiceMsClock = peerfix::msClock;
		g_VoiceBindPort = 0;
		voiceInit();
	}

	void TearDown() override
	{
		voiceResetForTest();
		unsetenv("SDL_DISKAUDIOFILEIN");
		unsetenv("SDL_DISKAUDIOFILE");
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		peerfix::Online::TearDown();
	}

	/* A friend with an endpoint at its socket; frames to friends go to its port. */
	void reachable(Peer &p)
	{
		p.befriend();
		ASSERT_EQ(1, socialFriendUpdateEndpoint(p.handle, INADDR_LOOPBACK, p.port, 300));
		g_VoicePeerPort = p.port;
	}

	/* Ticks as the frame loop would (the clock 20 ms on each) until `done`,
	 * at most ~20 s of the devices' real time. */
	bool pump(const std::function<bool()> &done)
	{
		for (int i = 0; i < 2000; i++) {
			voiceTick();
			if (done()) {
				return true;
			}
			peerfix::advance(20);
			SDL_Delay(10);
		}
		return false;
	}

	/* Ticks through `n` frames, each tick with at least a frame of recorded
	 * audio waiting whenever voice is on (off, there is no capture device to
	 * wait for and the tick does nothing). */
	void tickFor(int n)
	{
		for (int i = 0; i < n; i++) {
			if (voiceEnabled()) {
				ASSERT_TRUE(captureHolds(VOICE_FRAME_SAMPLES * 2)) << "tick " << i;
			}
			voiceTick();
			peerfix::advance(20);
		}
	}

	/* Until the capture device holds `bytes`; the bound (~10 s) only ends a
	 * run whose device records nothing. */
	static bool captureHolds(u32 bytes)
	{
		for (int i = 0; i < 10000; i++) {
			if (voiceCaptureQueuedBytes() >= bytes) {
				return true;
			}
			SDL_Delay(1);
		}
		return false;
	}

	void deliver(const Peer &p, const std::vector<u8> &f)
	{
		voiceReceiveDatagram(f.data(), (u32)f.size(), peerfix::loopback(), p.port);
	}

	s32 peerEntries(u32 handle)
	{
		s32 n = 0;
		for (s32 i = 0; i < VOICE_MAX_PEERS; i++) {
			n += voicePeerAt(i)->handle == handle;
		}
		return n;
	}
};

std::vector<std::vector<u8>> framesFrom(Peer &p, std::vector<std::vector<u8>> *keep = nullptr)
{
	u8 buf[2048];
	u32 a;
	u16 port;
	std::vector<std::vector<u8>> got;
	while (platUdpWaitReadable(p.sock, 0) == 1) {
		const s32 n = platUdpRecvFrom(p.sock, buf, sizeof(buf), &a, &port);
		if (n <= 0) {
			break;
		}
		got.emplace_back(buf, buf + n);
	}
	if (keep) {
		keep->insert(keep->end(), got.begin(), got.end());
	}
	return got;
}

TEST_F(Voice, LifecycleLogsAndIgnoresRepeatsAndOutOfRangeModes)
{
	LogMark mark;
	voiceInit();
	EXPECT_EQ(1u, mark.count("VOICE: codec available (Opus)"));
	EXPECT_EQ(0, voiceEnabled());
	EXPECT_EQ(VOICE_CAPTURE_PUSH_TO_TALK, voiceGetCaptureMode());
	EXPECT_EQ(0u, voiceLocalPort()) << "no socket before voice is switched on";

	voiceSetEnabled(1);
	voiceSetEnabled(5); // any non-zero is on: no change
	EXPECT_EQ(1, voiceEnabled());
	EXPECT_EQ(1u, mark.count("VOICE: enabled=1"));
	EXPECT_EQ(1u, mark.count("VOICE: capture opened (freq=16000, ch=1, fmt=0x8010, bytes/frame=640)"));
	EXPECT_EQ(1u, mark.count("VOICE: playback opened"));
	EXPECT_NE(0u, voiceLocalPort());
	EXPECT_EQ(1u, mark.count(("VOICE: socket bound on UDP " + std::to_string(voiceLocalPort())).c_str()));

	voiceSetCaptureMode(3);
	voiceSetCaptureMode(-1);
	voiceSetCaptureMode(VOICE_CAPTURE_PUSH_TO_TALK);
	EXPECT_EQ(0u, mark.count("VOICE: capture mode"));
	voiceSetCaptureMode(VOICE_CAPTURE_VOICE_ACTIVE);
	EXPECT_EQ(VOICE_CAPTURE_VOICE_ACTIVE, voiceGetCaptureMode());
	EXPECT_EQ(1u, mark.count("VOICE: capture mode = 2"));

	voiceSetEnabled(0);
	voiceSetEnabled(0);
	EXPECT_EQ(1u, mark.count("VOICE: enabled=0"));
	EXPECT_NE(0u, voiceLocalPort()) << "off keeps the socket; shutdown closes it";
	voiceShutdown();
	EXPECT_EQ(0u, voiceLocalPort());
	EXPECT_EQ(0, voiceEnabled());
}

TEST_F(Voice, ToneHeldOnPushToTalkReachesEveryFriendAsSignedDecodableOpus)
{
	writePcm(in, sine(VOICE_SAMPLE_RATE * 4, 440.0, 0.5));
	Peer rook("ROOK");
	reachable(rook);
	// A second friend at another loopback address on the same port, and a
	// third without an endpoint, who gets nothing.
	Listener second(INADDR_LOOPBACK + 1, rook.port);
	ASSERT_GE(second.sock, 0);
	Peer kite("KITE");
	kite.befriend();
	ASSERT_EQ(1, socialFriendUpdateEndpoint(kite.handle, INADDR_LOOPBACK + 1, rook.port, 300));
	Peer away("AWAY");
	away.befriend();

	voiceSetEnabled(1);
	voicePttBegin();
	EXPECT_EQ(1, voicePttActive());
	EXPECT_EQ(1, voiceLocalIsTransmitting());
	std::vector<std::vector<u8>> got;
	ASSERT_TRUE(pump([&] {
		framesFrom(rook, &got);
		return got.size() >= 41;
	})) << "frames while push-to-talk is held: " << got.size();
	voicePttEnd();
	EXPECT_EQ(0, voicePttActive());
	EXPECT_EQ(0, voiceLocalIsTransmitting());
	ASSERT_TRUE(pump([&] {
		framesFrom(rook, &got);
		return parse(got.back(), identityGetPubkey()).kind == VOICE_KIND_PTT_END;
	}));
	const u32 sent = voiceStatsTxFrames();

	// Every frame is signed with our identity, from our handle, to everyone,
	// numbered from 0; the first and last are the empty begin and end.
	ASSERT_GE(got.size(), 42u);
	std::vector<Parsed> frames;
	for (size_t i = 0; i < got.size(); i++) {
		frames.push_back(parse(got[i], identityGetPubkey()));
		const Parsed &p = frames.back();
		EXPECT_TRUE(p.verified) << "frame " << i;
		EXPECT_EQ(socialMyHandle(), p.sender);
		EXPECT_EQ(0u, p.target);
		EXPECT_EQ((u16)i, p.seq);
	}
	EXPECT_EQ(VOICE_KIND_PTT_BEGIN, frames.front().kind);
	EXPECT_TRUE(frames.front().payload.empty());
	EXPECT_EQ((size_t)VOICE_FRAME_OVERHEAD, got.front().size());
	EXPECT_EQ(VOICE_KIND_PTT_END, frames.back().kind);
	EXPECT_TRUE(frames.back().payload.empty());
	EXPECT_EQ(got.size() - 2, (size_t)sent);

	// The audio decodes as the tone: skip the codec's first frames, then the
	// decoded level is that of the sine (-9 dBFS), well above -30.
	int err = 0;
	OpusDecoder *dec = opus_decoder_create(VOICE_SAMPLE_RATE, 1, &err);
	ASSERT_EQ(OPUS_OK, err);
	std::vector<s16> pcm;
	for (size_t i = 1; i + 1 < frames.size(); i++) {
		ASSERT_EQ(VOICE_KIND_AUDIO, frames[i].kind);
		ASSERT_GT(frames[i].payload.size(), 0u);
		ASSERT_LE(frames[i].payload.size(), (size_t)VOICE_MAX_PAYLOAD);
		opus_int16 out20[VOICE_FRAME_SAMPLES];
		const int n = opus_decode(dec, frames[i].payload.data(), (opus_int32)frames[i].payload.size(), out20,
			VOICE_FRAME_SAMPLES, 0);
		ASSERT_EQ(VOICE_FRAME_SAMPLES, n);
		if (i > 5) {
			pcm.insert(pcm.end(), out20, out20 + n);
		}
	}
	opus_decoder_destroy(dec);
	EXPECT_GT(dbfs(pcm.data(), pcm.size()), -30.0);

	// The second friend had the same bytes; released, nothing more goes out.
	tickFor(10);
	std::vector<std::vector<u8>> atSecond = second.take();
	EXPECT_EQ(got, atSecond);
	EXPECT_TRUE(framesFrom(rook).empty());
	EXPECT_EQ(sent, voiceStatsTxFrames());
	EXPECT_TRUE(away.received().empty());
}

/* Each way of not talking, with a tone on the capture input all along. */
TEST_F(Voice, NothingIsSentUnlessPushToTalkIsHeldInItsMode)
{
	writePcm(in, sine(VOICE_SAMPLE_RATE * 4, 440.0, 0.5));
	Peer rook("ROOK");
	reachable(rook);
	struct Case {
		const char *what;
		std::function<void()> setup;
	};
	const Case cases[] = {
		{ "enabled, push-to-talk never pressed", [] { voiceSetEnabled(1); } },
		{ "voice-active mode (no detector)",
			[] {
				voiceSetEnabled(1);
				voiceSetCaptureMode(VOICE_CAPTURE_VOICE_ACTIVE);
				voicePttBegin();
			} },
		{ "capture off",
			[] {
				voiceSetEnabled(1);
				voiceSetCaptureMode(VOICE_CAPTURE_OFF);
				voicePttBegin();
			} },
		{ "voice disabled",
			[] {
				voiceSetEnabled(0);
				voicePttBegin();
			} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		voiceResetForTest();
		g_VoiceMsClock = peerfix::msClock;
		g_VoiceBindPort = 0;
		g_VoicePeerPort = rook.port;
		voiceInit();
		c.setup();
		EXPECT_EQ(0, voicePttActive());
		EXPECT_EQ(0, voiceLocalIsTransmitting());
		tickFor(15);
		EXPECT_TRUE(framesFrom(rook).empty());
		EXPECT_EQ(0u, voiceStatsTxFrames());
	}
}

/* Leaving push-to-talk mode or switching voice off while talking ends the
 * transmission with an end frame; it takes a new press to talk again. */
TEST_F(Voice, TalkingEndsWithModeChangeOrDisableAndNeedsANewPress)
{
	writePcm(in, sine(VOICE_SAMPLE_RATE * 8, 440.0, 0.5));
	Peer rook("ROOK");
	reachable(rook);
	const std::function<void()> stops[] = {
		[] { voiceSetCaptureMode(VOICE_CAPTURE_VOICE_ACTIVE); },
		[] { voiceSetCaptureMode(VOICE_CAPTURE_OFF); },
		[] { voiceSetEnabled(0); },
	};
	for (size_t k = 0; k < 3; k++) {
		SCOPED_TRACE(k);
		voiceSetCaptureMode(VOICE_CAPTURE_PUSH_TO_TALK);
		voiceSetEnabled(1);
		voicePttBegin();
		std::vector<std::vector<u8>> got;
		ASSERT_TRUE(pump([&] {
			framesFrom(rook, &got);
			return got.size() >= 4;
		}));
		stops[k]();
		EXPECT_EQ(0, voicePttActive());
		framesFrom(rook, &got);
		EXPECT_EQ(VOICE_KIND_PTT_END, parse(got.back(), identityGetPubkey()).kind);
		const u32 sent = voiceStatsTxFrames();
		// Back in push-to-talk and on, but not pressed again: still silent.
		voiceSetCaptureMode(VOICE_CAPTURE_PUSH_TO_TALK);
		voiceSetEnabled(1);
		tickFor(10);
		EXPECT_TRUE(framesFrom(rook).empty());
		EXPECT_EQ(sent, voiceStatsTxFrames());
	}
}

TEST_F(Voice, FriendsFramesThroughTheSocketPlayAsTheToneAndShowAsTalking)
{
	Peer rook("ROOK");
	rook.befriend();
	voiceSetEnabled(1);
	const std::vector<std::vector<u8>> packets = tonePackets(50, 0.5);
	std::vector<u8> begin = voiceFrame(rook, VOICE_KIND_PTT_BEGIN, 0, {});
	ASSERT_EQ((s32)begin.size(), platUdpSendTo(rook.sock, peerfix::loopback(), voiceLocalPort(), begin.data(), (u32)begin.size()));
	for (size_t i = 0; i < packets.size(); i++) {
		const std::vector<u8> f = voiceFrame(rook, VOICE_KIND_AUDIO, (u16)(i + 1), packets[i]);
		ASSERT_EQ((s32)f.size(), platUdpSendTo(rook.sock, peerfix::loopback(), voiceLocalPort(), f.data(), (u32)f.size()));
	}
	EXPECT_EQ(0, voicePeerIsTalking(rook.handle));
	ASSERT_TRUE(pump([&] { return voiceStatsRxFrames() == packets.size(); })) << voiceStatsRxFrames();
	EXPECT_EQ(1, peerEntries(rook.handle));
	// Talking lasts 500 ms after the last decoded frame.
	EXPECT_EQ(1, voicePeerIsTalking(rook.handle));
	peerfix::advance(VOICE_TALKING_WINDOW_MS - 1);
	EXPECT_EQ(1, voicePeerIsTalking(rook.handle));
	peerfix::advance(1);
	EXPECT_EQ(0, voicePeerIsTalking(rook.handle));

	// The playback device's file holds the tone: 0.4 s of it at the sine's level.
	std::vector<s16> played;
	const bool heard = pump([&] {
		played = readPcm(out);
		return loudestDbfs(played, VOICE_SAMPLE_RATE * 2 / 5) > -30.0;
	});
	EXPECT_TRUE(heard) << "loudest 0.4 s of " << played.size() << " samples: "
					   << loudestDbfs(played, VOICE_SAMPLE_RATE * 2 / 5) << " dBFS";
}

/* Every receive check: each case is the good frame spoiled one way; only
 * the good one is decoded. */
TEST_F(Voice, ReceiveDropsEveryFrameThatFailsACheck)
{
	Peer rook("ROOK"), stranger("STRANGER"), foe("FOE"), quiet("QUIET"), rotated("ROTATED"), other("OTHER");
	rook.befriend();
	foe.befriend();
	ASSERT_EQ(1, socialBlockAdd(peerfix::codeOf(foe.handle).c_str(), "FOE"));
	quiet.befriend();
	ASSERT_EQ(1, socialFriendSetMuted(peerfix::codeOf(quiet.handle).c_str(), 1));
	rotated.befriend();
	ASSERT_EQ(1, socialFriendBindPubkey(rotated.handle, other.pub)); // an earlier key on record
	const std::vector<u8> packet = tonePackets(1, 0.5)[0];
	voiceSetEnabled(1);

	struct Case {
		const char *what;
		std::function<std::vector<u8>()> frame;
	};
	u16 seq = 100;
	const Case cases[] = {
		{ "115 bytes",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, {});
				f.pop_back();
				return f;
			} },
		{ "payload length 401",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, std::vector<u8>(401, 0x55));
				return f;
			} },
		{ "size is not L + 116",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, packet);
				f.push_back(0);
				return f;
			} },
		{ "magic",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, packet);
				f[0] = 'X';
				return f;
			} },
		{ "version 2",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, packet);
				f[5] = 2;
				return f;
			} },
		{ "stranger", [&] { return voiceFrame(stranger, 0, seq, packet); } },
		{ "blocked friend", [&] { return voiceFrame(foe, 0, seq, packet); } },
		{ "muted friend", [&] { return voiceFrame(quiet, 0, seq, packet); } },
		{ "handle does not bind the key", [&] { return voiceFrame(other, 0, seq, packet, rook.handle); } },
		{ "bad signature",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, packet);
				f.back() ^= 0x01;
				return f;
			} },
		{ "payload changed after signing",
			[&] {
				std::vector<u8> f = voiceFrame(rook, 0, seq, packet);
				f[20] ^= 0x80;
				return f;
			} },
		{ "key other than the bound one", [&] { return voiceFrame(rotated, 0, seq, packet); } },
		{ "push-to-talk begin", [&] { return voiceFrame(rook, VOICE_KIND_PTT_BEGIN, seq, {}); } },
		{ "push-to-talk end", [&] { return voiceFrame(rook, VOICE_KIND_PTT_END, seq, {}); } },
		{ "kind 3", [&] { return voiceFrame(rook, 3, seq, packet); } },
		{ "audio with no payload", [&] { return voiceFrame(rook, 0, seq, {}); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<u8> f = c.frame();
		deliver(rook, f);
		seq++;
		peerfix::advance(20);
		EXPECT_EQ(0u, voiceStatsRxFrames());
		for (s32 i = 0; i < VOICE_MAX_PEERS; i++) {
			EXPECT_EQ(0u, voicePeerAt(i)->handle) << "entry " << i;
		}
	}
	EXPECT_EQ(0, voicePeerIsTalking(quiet.handle));

	// The good frame passes; the same frame again, or an older one, is not played twice.
	const std::vector<u8> good = voiceFrame(rook, 0, 500, packet);
	deliver(rook, good);
	EXPECT_EQ(1u, voiceStatsRxFrames());
	EXPECT_EQ(1, voicePeerIsTalking(rook.handle));
	deliver(rook, good);
	deliver(rook, voiceFrame(rook, 0, 499, packet));
	EXPECT_EQ(1u, voiceStatsRxFrames());
	deliver(rook, voiceFrame(rook, 0, 501, packet));
	EXPECT_EQ(2u, voiceStatsRxFrames());
	// A sender that starts again from 0 is heard once its last frame is a second old.
	peerfix::advance(1000);
	deliver(rook, voiceFrame(rook, 0, 0, packet));
	EXPECT_EQ(3u, voiceStatsRxFrames());
	// A friend muted after talking is neither heard nor shown as talking.
	ASSERT_EQ(1, socialFriendSetMuted(peerfix::codeOf(rook.handle).c_str(), 1));
	EXPECT_EQ(0, voicePeerIsTalking(rook.handle));
	deliver(rook, voiceFrame(rook, 0, 1, packet));
	EXPECT_EQ(3u, voiceStatsRxFrames());
}

/* Forged frames from one address use up that address's allowance before
 * any of them costs more than a signature check, and a friend's own frames
 * past 75 a second are not decoded. */
TEST_F(Voice, AllowancesBoundWhatOneSourceAndOneSenderCost)
{
	Peer rook("ROOK");
	rook.befriend();
	const std::vector<u8> packet = tonePackets(1, 0.5)[0];
	const u32 forgedFrom = htonl(0x7f000002u), realFrom = htonl(0x7f000003u), thirdFrom = htonl(0x7f000004u);
	u16 seq = 1;
	auto send = [&](u32 from, bool forged) {
		std::vector<u8> f = voiceFrame(rook, 0, seq++, packet);
		if (forged) {
			f.back() ^= 0x01;
		}
		voiceReceiveDatagram(f.data(), (u32)f.size(), from, 27108);
	};
	for (int i = 0; i < 200; i++) {
		send(forgedFrom, true);
	}
	EXPECT_EQ(0u, voiceStatsRxFrames());
	send(forgedFrom, false);
	EXPECT_EQ(0u, voiceStatsRxFrames()) << "the flooding address has spent its allowance";
	send(realFrom, false);
	EXPECT_EQ(1u, voiceStatsRxFrames()) << "the forgeries did not spend the friend's own";

	peerfix::advance(1000);
	for (int i = 0; i < 200; i++) {
		send(i % 2 ? realFrom : thirdFrom, false);
	}
	EXPECT_EQ(1u + 75u, voiceStatsRxFrames()) << "one sender's frames within one second";
	peerfix::advance(1000);
	send(thirdFrom, false);
	EXPECT_EQ(77u, voiceStatsRxFrames());
}

TEST_F(Voice, NinthTalkerTakesTheEntryHeardFromLongestAgo)
{
	std::vector<std::unique_ptr<Peer>> talkers;
	for (int i = 0; i < 9; i++) {
		talkers.push_back(std::make_unique<Peer>(("TALKER" + std::to_string(i)).c_str()));
		talkers.back()->befriend();
	}
	const std::vector<u8> packet = tonePackets(1, 0.5)[0];
	for (int i = 0; i < 8; i++) {
		deliver(*talkers[i], voiceFrame(*talkers[i], 0, 1, packet));
		peerfix::advance(50);
	}
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(talkers[i]->handle, voicePeerAt(i)->handle);
		EXPECT_NE(nullptr, voicePeerAt(i)->dec);
	}
	// Talker 0 speaks again: talker 1 is now the one heard from longest ago.
	OpusDecoder *kept = voicePeerAt(0)->dec;
	deliver(*talkers[0], voiceFrame(*talkers[0], 0, 2, packet));
	EXPECT_EQ(kept, voicePeerAt(0)->dec) << "a known talker keeps its decoder";
	peerfix::advance(50);
	deliver(*talkers[8], voiceFrame(*talkers[8], 0, 1, packet));
	EXPECT_EQ(talkers[8]->handle, voicePeerAt(1)->handle);
	EXPECT_NE(nullptr, voicePeerAt(1)->dec);
	EXPECT_EQ(0, peerEntries(talkers[1]->handle));
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(i == 1 ? 0 : 1, peerEntries(talkers[i]->handle)) << i;
	}
	EXPECT_EQ(10u, voiceStatsRxFrames());
	// The replaced talker comes back in the next oldest entry (talker 2's).
	peerfix::advance(50);
	deliver(*talkers[1], voiceFrame(*talkers[1], 0, 9, packet));
	EXPECT_EQ(talkers[1]->handle, voicePeerAt(2)->handle);
}

} // namespace
