/*
 * The voice service: push-to-talk voice between friends.
 *
 * Voice is off until the player switches it on. On, it has a UDP socket on
 * 27108 (any free port when that is taken), an Opus encoder, a capture and
 * a playback device of its own (16 kHz, signed 16-bit, mono), opened here
 * whatever the game's own sound does. Off again closes the capture device
 * only; shutting the service down closes everything.
 *
 * Sending: while push-to-talk is held the tick takes what the capture
 * device recorded, encodes it in frames of 20 ms (320 samples) and sends
 * each packet as one signed QVVOC frame of 116 + L bytes to every friend
 * with a known endpoint. The press and the release each send an empty
 * frame (kinds 1 and 2) that receivers ignore. Talking starts only in the
 * push-to-talk mode: the voice-active mode has no detector, so nothing is
 * ever sent in it. While not talking the recorded audio is thrown away
 * each tick, so the capture queue never grows.
 *
 * Receiving passes, in this order: size, magic, version and the payload
 * length against the datagram's size; a sender who is a friend, not muted
 * and not blocked; an allowance per source address (before any signature
 * work); the handle binding the carried key, the signature and the key
 * bound on first use; an allowance per sender, counted on verified frames
 * only; then only non-empty audio frames, and not one played already. A
 * drop writes no log line. Each talker has its own decoder in one of eight
 * entries; a ninth talker takes the entry heard from longest ago. Decoded
 * audio is queued to the playback device, at most a second of it.
 *
 * Everything runs on the main thread: SDL's audio threads only move the
 * queues, no callback is used.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] devices and codec
 *   [SECTION] sending
 *   [SECTION] receiving
 *   [SECTION] lifecycle and tick
 *   [SECTION] interface
 */
#include "voice.h"

#include <SDL2/SDL.h>
#include <opus.h>
#include <string.h>

#include "ed25519.h"
#include "identity.h"
#include "net_platform.h"
#include "peerguard.h"
#include "social.h"
#include "system.h"

// [SECTION] state

// The project's own voice domain tag (the protocol leaves its value to us):
// 11 ASCII bytes, the same on every peer.
const u8 g_VoiceDomainTag[VOICE_TAG_SIZE] = { 'q', 'v', '-', 'v', 'o', 'i', 'c', 'e', '-', 'v', '1' };

static u32 s_defaultClock(void)
{
	return SDL_GetTicks();
}

u32 (*g_VoiceMsClock)(void) = s_defaultClock;
u16 g_VoiceBindPort = VOICE_PORT;
u16 g_VoicePeerPort = VOICE_PORT;

#define OPUS_BITRATE 24000
#define OPUS_LOSS_PERCENT 10
#define SCRATCH_BYTES 2560u
#define RECV_BUF_BYTES 2048u
/* Read per tick at most, as for the other peer services: enough that a
 * flood never fills the socket's buffer, bounded all the same. */
#define DRAIN_MAX 1024u
/* Per source address: three talkers' 50 frames a second behind one address. */
#define SOURCE_WINDOW_MS 1000u
#define SOURCE_MAX_FRAMES 160u
/* Per sender: a talker sends 50 a second; the rest is jitter. */
#define SENDER_WINDOW_MS 1000u
#define SENDER_MAX_FRAMES 75u
/* A frame whose sequence number is not ahead of the last one played within
 * this time is a copy; after it a restarted sender counting from 0 is
 * heard again. */
#define REPLAY_WINDOW_MS 1000u
/* Playback queued at most (bytes of 16-bit mono at 16 kHz): talkers sent
 * faster than the device plays are cut here rather than building up delay. */
#define PLAYBACK_QUEUE_MAX 32000u
/* A device that failed to open is tried again at most this often. */
#define REOPEN_INTERVAL_MS 1000u

static s32 s_Enabled;
static s32 s_Mode = VOICE_CAPTURE_PUSH_TO_TALK;
static s32 s_PttActive;
static peersock_t s_Net = { -1, 0, 0 };
static OpusEncoder *s_Encoder;
static SDL_AudioDeviceID s_CaptureDev;
static SDL_AudioDeviceID s_PlaybackDev;
static u32 s_CaptureBytesPerFrame = VOICE_FRAME_SAMPLES * 2;
static u8 s_CaptureScratch[SCRATCH_BYTES];
static u32 s_CaptureScratchUsed;
static u16 s_NextSeq;
static u32 s_TxFrames;
static u32 s_RxFrames;
static voice_peer_t s_Peers[VOICE_MAX_PEERS];
static peerguard_t s_Sources; /* keyed by source address */
static peerguard_t s_Senders; /* the same allowance, keyed by sender handle */
static s32 s_SdlAudioUp;
static u32 s_PlaybackTriedMs;
static s32 s_PlaybackTried;
/* Failures already written, so a missing device or port is told once. */
static s32 s_SocketFailLogged;
static s32 s_CaptureFailLogged;
static s32 s_PlaybackFailLogged;

static u32 s_now(void)
{
	return g_VoiceMsClock();
}

// [SECTION] devices and codec

static s32 s_sdlAudio(void)
{
	if (!s_SdlAudioUp) {
		if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
			return 0;
		}
		s_SdlAudioUp = 1;
	}
	return 1;
}

static void s_ensureSocket(void)
{
	if (s_Net.ready) {
		return;
	}
	// No address reuse, as for presence and chat: with it a second game on
	// this machine would share the port instead of moving to a free one.
	const s32 sock = platUdpOpenService(peerBindAddress(), g_VoiceBindPort, PLAT_UDP_FALLBACK_PORT, &s_Net.port);
	if (sock < 0) {
		if (!s_SocketFailLogged) {
			s_SocketFailLogged = 1;
			sysLogPrintf(LOG_WARNING, "VOICE: could not open a UDP socket -- voice is not sent or heard; retrying");
		}
		return;
	}
	s_Net.fd = sock;
	s_Net.ready = 1;
	s_SocketFailLogged = 0;
	sysLogPrintf(LOG_NOTE, "VOICE: socket bound on UDP %u", s_Net.port);
}

static void s_closeSocket(void)
{
	peerSockClose(&s_Net);
}

static void s_openEncoder(void)
{
	if (s_Encoder) {
		return;
	}
	int err = 0;
	OpusEncoder *enc = opus_encoder_create(VOICE_SAMPLE_RATE, 1, OPUS_APPLICATION_VOIP, &err);
	if (!enc || err != OPUS_OK) {
		sysLogPrintf(LOG_WARNING, "VOICE: opus_encoder_create failed err=%d", err);
		if (enc) {
			opus_encoder_destroy(enc);
		}
		return;
	}
	opus_encoder_ctl(enc, OPUS_SET_BITRATE(OPUS_BITRATE));
	opus_encoder_ctl(enc, OPUS_SET_INBAND_FEC(1));
	opus_encoder_ctl(enc, OPUS_SET_PACKET_LOSS_PERC(OPUS_LOSS_PERCENT));
	s_Encoder = enc;
}

static SDL_AudioSpec s_voiceSpec(void)
{
	SDL_AudioSpec spec;
	memset(&spec, 0, sizeof(spec));
	spec.freq = VOICE_SAMPLE_RATE;
	spec.format = AUDIO_S16LSB;
	spec.channels = 1;
	spec.samples = VOICE_FRAME_SAMPLES;
	spec.callback = nullptr; // queue mode: the main thread moves the samples
	return spec;
}

static void s_openCapture(void)
{
	if (s_CaptureDev) {
		return;
	}
	SDL_AudioSpec want = s_voiceSpec();
	SDL_AudioSpec got;
	memset(&got, 0, sizeof(got));
	const SDL_AudioDeviceID dev = s_sdlAudio() ? SDL_OpenAudioDevice(nullptr, 1, &want, &got, 0) : 0;
	if (!dev) {
		if (!s_CaptureFailLogged) {
			s_CaptureFailLogged = 1;
			sysLogPrintf(LOG_WARNING, "VOICE: SDL_OpenAudioDevice (capture) failed: %s", SDL_GetError());
		}
		return;
	}
	s_CaptureFailLogged = 0;
	s_CaptureDev = dev;
	s_CaptureBytesPerFrame = (u32)got.channels * VOICE_FRAME_SAMPLES * 2;
	s_CaptureScratchUsed = 0;
	sysLogPrintf(LOG_NOTE, "VOICE: capture opened (freq=%d, ch=%d, fmt=0x%04x, bytes/frame=%u)", got.freq,
		got.channels, got.format, s_CaptureBytesPerFrame);
	SDL_PauseAudioDevice(dev, 0);
}

static void s_closeCapture(void)
{
	if (s_CaptureDev) {
		SDL_CloseAudioDevice(s_CaptureDev);
	}
	s_CaptureDev = 0;
	s_CaptureScratchUsed = 0;
}

static void s_openPlayback(void)
{
	if (s_PlaybackDev) {
		return;
	}
	s_PlaybackTried = 1;
	s_PlaybackTriedMs = s_now();
	SDL_AudioSpec want = s_voiceSpec();
	SDL_AudioSpec got;
	memset(&got, 0, sizeof(got));
	const SDL_AudioDeviceID dev = s_sdlAudio() ? SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0) : 0;
	if (!dev) {
		if (!s_PlaybackFailLogged) {
			s_PlaybackFailLogged = 1;
			sysLogPrintf(LOG_WARNING, "VOICE: SDL_OpenAudioDevice (playback) failed: %s", SDL_GetError());
		}
		return;
	}
	s_PlaybackFailLogged = 0;
	s_PlaybackDev = dev;
	sysLogPrintf(LOG_NOTE, "VOICE: playback opened");
	SDL_PauseAudioDevice(dev, 0);
}

static void s_closePlayback(void)
{
	if (s_PlaybackDev) {
		SDL_CloseAudioDevice(s_PlaybackDev);
	}
	s_PlaybackDev = 0;
	s_PlaybackTried = 0;
}

// [SECTION] sending

/* 1 when the frame was built and signed (and sent to every friend reachable). */
static s32 s_broadcast(u8 kind, const u8 *payload, u32 len)
{
	if (!s_Net.ready || len > VOICE_MAX_PAYLOAD) {
		return 0;
	}
	const u8 *pub = identityGetPubkey();
	if (!pub) {
		return 0;
	}
	u8 frame[VOICE_FRAME_MAX];
	memset(frame, 0, VOICE_HEADER_SIZE);
	memcpy(frame, "QVVOC", 5);
	frame[5] = VOICE_FRAME_VERSION;
	frame[6] = kind;
	peerWr32(frame + 8, socialMyHandle());
	peerWr32(frame + 12, 0); // every friend
	peerWr16(frame + 16, s_NextSeq++);
	peerWr16(frame + 18, (u16)len);
	if (len) {
		memcpy(frame + VOICE_HEADER_SIZE, payload, len);
	}
	memcpy(frame + VOICE_HEADER_SIZE + len, pub, 32);
	const u32 body = VOICE_HEADER_SIZE + len + 32;
	u8 msg[VOICE_HEADER_SIZE + VOICE_MAX_PAYLOAD + 32 + VOICE_TAG_SIZE];
	memcpy(msg, frame, body);
	memcpy(msg + body, g_VoiceDomainTag, VOICE_TAG_SIZE);
	if (identitySign(msg, body + VOICE_TAG_SIZE, frame + body) != 1) {
		return 0;
	}
	const u32 size = VOICE_FRAME_OVERHEAD + len;
	for (s32 i = 0; i < socialFriendCount(); i++) {
		const social_friend_t *f = socialFriendAt(i);
		u32 ip = 0;
		if (!f || !f->handle || socialBlockIsHandle(f->handle) || !socialFriendGetEndpoint(f->handle, &ip, nullptr)
				|| !ip) {
			continue;
		}
		platUdpSendTo(s_Net.fd, peerHostToNet(ip), g_VoicePeerPort, frame, size);
	}
	return 1;
}

static void s_stopTalking(void)
{
	if (!s_PttActive) {
		return;
	}
	s_PttActive = 0;
	s_broadcast(VOICE_KIND_PTT_END, nullptr, 0);
	s_CaptureScratchUsed = 0;
}

static void s_captureEncodeSend(void)
{
	if (!s_CaptureDev || !s_Encoder) {
		return;
	}
	if (s_CaptureScratchUsed < s_CaptureBytesPerFrame && s_CaptureScratchUsed < SCRATCH_BYTES) {
		s_CaptureScratchUsed += SDL_DequeueAudio(s_CaptureDev, s_CaptureScratch + s_CaptureScratchUsed,
			SCRATCH_BYTES - s_CaptureScratchUsed);
	}
	while (s_CaptureBytesPerFrame && s_CaptureScratchUsed >= s_CaptureBytesPerFrame) {
		opus_int16 pcm[VOICE_FRAME_SAMPLES];
		memcpy(pcm, s_CaptureScratch, sizeof(pcm));
		u8 packet[VOICE_MAX_PAYLOAD];
		const opus_int32 n = opus_encode(s_Encoder, pcm, VOICE_FRAME_SAMPLES, packet, VOICE_MAX_PAYLOAD);
		if (n > 0 && s_broadcast(VOICE_KIND_AUDIO, packet, (u32)n)) {
			s_TxFrames++;
		}
		s_CaptureScratchUsed -= s_CaptureBytesPerFrame;
		memmove(s_CaptureScratch, s_CaptureScratch + s_CaptureBytesPerFrame, s_CaptureScratchUsed);
	}
}

// [SECTION] receiving

static voice_peer_t *s_findOrAllocPeer(u32 handle)
{
	const u32 now = s_now();
	voice_peer_t *freeEntry = nullptr;
	voice_peer_t *oldest = nullptr;
	for (voice_peer_t &p : s_Peers) {
		if (p.handle == handle) {
			return &p;
		}
		if (!p.handle) {
			if (!freeEntry) {
				freeEntry = &p;
			}
		} else if (!oldest || now - p.last_recv_ms > now - oldest->last_recv_ms) {
			oldest = &p;
		}
	}
	voice_peer_t *p = freeEntry ? freeEntry : oldest;
	if (p->dec) {
		opus_decoder_destroy(p->dec);
	}
	memset(p, 0, sizeof(*p));
	p->handle = handle;
	return p;
}

static voice_peer_t *s_decoderFor(u32 handle)
{
	voice_peer_t *p = s_findOrAllocPeer(handle);
	if (!p->dec) {
		int err = 0;
		OpusDecoder *dec = opus_decoder_create(VOICE_SAMPLE_RATE, 1, &err);
		if (!dec || err != OPUS_OK) {
			sysLogPrintf(LOG_WARNING, "VOICE: opus_decoder_create failed err=%d", err);
			if (dec) {
				opus_decoder_destroy(dec);
			}
			return nullptr;
		}
		p->dec = dec;
	}
	return p;
}

/* A copy of, or a frame older than, the last frame played from this peer
 * within the replay window. */
static s32 s_isReplay(u32 handle, u16 seq)
{
	for (const voice_peer_t &p : s_Peers) {
		if (p.handle == handle && p.dec) {
			return s_now() - p.last_recv_ms < REPLAY_WINDOW_MS && (s16)(u16)(seq - p.last_seq) <= 0;
		}
	}
	return 0;
}

void voiceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)port;
	if (!data || len < VOICE_FRAME_OVERHEAD || memcmp(data, "QVVOC", 5) != 0 || data[5] != VOICE_FRAME_VERSION) {
		return;
	}
	const u32 plen = peerRd16(data + 18);
	if (plen > VOICE_MAX_PAYLOAD || len != plen + VOICE_FRAME_OVERHEAD) {
		return;
	}
	const u32 from = peerRd32(data + 8);
	const social_friend_t *f = from ? socialFriendByHandle(from) : nullptr;
	if (!f || f->muted || socialBlockIsHandle(from)) {
		return;
	}
	if (!peerguardAllow(&s_Sources, addr, s_now(), SOURCE_WINDOW_MS, SOURCE_MAX_FRAMES)) {
		return;
	}
	const u32 body = VOICE_HEADER_SIZE + plen + 32;
	const u8 *pub = data + VOICE_HEADER_SIZE + plen;
	if (!socialHandleBindsPubkey(from, pub)) {
		return;
	}
	u8 msg[VOICE_HEADER_SIZE + VOICE_MAX_PAYLOAD + 32 + VOICE_TAG_SIZE];
	memcpy(msg, data, body);
	memcpy(msg + body, g_VoiceDomainTag, VOICE_TAG_SIZE);
	if (ed25519Verify(data + body, msg, body + VOICE_TAG_SIZE, pub) != 1) {
		return;
	}
	if (socialFriendBindPubkey(from, pub) < 0) {
		return;
	}
	if (!peerguardAllow(&s_Senders, from, s_now(), SENDER_WINDOW_MS, SENDER_MAX_FRAMES)) {
		return;
	}
	const u16 seq = peerRd16(data + 16);
	if (data[6] != VOICE_KIND_AUDIO || plen == 0 || s_isReplay(from, seq)) {
		return;
	}
	voice_peer_t *peer = s_decoderFor(from);
	if (!peer) {
		return;
	}
	peer->last_recv_ms = s_now();
	peer->last_seq = seq;
	if (!s_PlaybackDev && (!s_PlaybackTried || s_now() - s_PlaybackTriedMs >= REOPEN_INTERVAL_MS)) {
		s_openPlayback();
	}
	opus_int16 pcm[VOICE_FRAME_SAMPLES];
	const int samples = opus_decode(peer->dec, data + VOICE_HEADER_SIZE, (opus_int32)plen, pcm, VOICE_FRAME_SAMPLES, 0);
	if (samples <= 0) {
		return;
	}
	if (s_PlaybackDev && SDL_GetQueuedAudioSize(s_PlaybackDev) + (u32)samples * 2 <= PLAYBACK_QUEUE_MAX) {
		SDL_QueueAudio(s_PlaybackDev, pcm, (Uint32)samples * 2);
	}
	s_RxFrames++;
}

static void s_onDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	voiceReceiveDatagram(data, len, addr, port);
}

static void s_drainReceive(void)
{
	u8 buf[RECV_BUF_BYTES];
	platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_onDatagram, nullptr);
}

static void s_ignoreDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	(void)data;
	(void)len;
	(void)addr;
	(void)port;
}

/* What friends sent while voice was off is old: never played. */
static void s_discardWaiting(void)
{
	if (s_Net.ready) {
		u8 buf[RECV_BUF_BYTES];
		// More rounds than a socket's buffer holds datagrams; a flood cannot hold us here.
		for (s32 round = 0; round < 64; round++) {
			if (platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_ignoreDatagram, nullptr) != (s32)DRAIN_MAX) {
				break;
			}
		}
	}
}

// [SECTION] lifecycle and tick

static void s_clearPeers(void)
{
	for (voice_peer_t &p : s_Peers) {
		if (p.dec) {
			opus_decoder_destroy(p.dec);
		}
	}
	memset(s_Peers, 0, sizeof(s_Peers));
}

static void s_closeAll(void)
{
	s_closeCapture();
	s_closePlayback();
	if (s_Encoder) {
		opus_encoder_destroy(s_Encoder);
	}
	s_Encoder = nullptr;
	s_clearPeers();
	s_closeSocket();
	if (s_SdlAudioUp) {
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		s_SdlAudioUp = 0;
	}
}

static void s_resetState(void)
{
	s_Enabled = 0;
	s_Mode = VOICE_CAPTURE_PUSH_TO_TALK;
	s_PttActive = 0;
	s_TxFrames = 0;
	s_RxFrames = 0;
	s_NextSeq = 0;
	s_CaptureScratchUsed = 0;
	s_CaptureBytesPerFrame = VOICE_FRAME_SAMPLES * 2;
	memset(&s_Sources, 0, sizeof(s_Sources));
	memset(&s_Senders, 0, sizeof(s_Senders));
	s_SocketFailLogged = 0;
	s_CaptureFailLogged = 0;
	s_PlaybackFailLogged = 0;
}

void voiceInit(void)
{
	// A second start (the hub online again) must not leak what the first opened.
	s_closeAll();
	s_resetState();
	sysLogPrintf(LOG_NOTE, "VOICE: codec available (Opus)");
}

void voiceShutdown(void)
{
	s_stopTalking();
	s_Enabled = 0;
	s_closeAll();
}

void voiceTick(void)
{
	if (!s_Enabled) {
		return;
	}
	if (!s_Net.ready) {
		s_ensureSocket();
	}
	if (!s_Net.ready) {
		return;
	}
	if (s_PttActive && s_Mode == VOICE_CAPTURE_PUSH_TO_TALK) {
		s_captureEncodeSend();
	} else if (s_CaptureDev) {
		// Recorded while nobody talks: never sent, so never kept.
		SDL_ClearQueuedAudio(s_CaptureDev);
	}
	s_drainReceive();
}

// [SECTION] interface

s32 voiceEnabled(void)
{
	return s_Enabled;
}

void voiceSetEnabled(s32 on)
{
	on = on ? 1 : 0;
	if (on == s_Enabled) {
		return;
	}
	if (on) {
		s_Enabled = 1;
		s_ensureSocket();
		s_discardWaiting();
		s_openEncoder();
		s_openCapture();
		s_openPlayback();
	} else {
		s_stopTalking();
		s_Enabled = 0;
		s_closeCapture();
	}
	sysLogPrintf(LOG_NOTE, "VOICE: enabled=%d", s_Enabled);
}

s32 voiceGetCaptureMode(void)
{
	return s_Mode;
}

void voiceSetCaptureMode(s32 mode)
{
	if (mode < VOICE_CAPTURE_OFF || mode > VOICE_CAPTURE_VOICE_ACTIVE || mode == s_Mode) {
		return;
	}
	s_Mode = mode;
	// Talking belongs to push-to-talk alone: leaving that mode, for off or
	// for the voice-active mode that has no detector, ends it.
	if (mode != VOICE_CAPTURE_PUSH_TO_TALK) {
		s_stopTalking();
	}
	sysLogPrintf(LOG_NOTE, "VOICE: capture mode = %d", mode);
}

void voicePttBegin(void)
{
	if (!s_Enabled || s_Mode != VOICE_CAPTURE_PUSH_TO_TALK || s_PttActive) {
		return;
	}
	s_PttActive = 1;
	s_CaptureScratchUsed = 0;
	if (s_CaptureDev) {
		SDL_ClearQueuedAudio(s_CaptureDev);
	}
	s_broadcast(VOICE_KIND_PTT_BEGIN, nullptr, 0);
}

void voicePttEnd(void)
{
	s_stopTalking();
}

s32 voicePttActive(void)
{
	return s_PttActive;
}

s32 voiceLocalIsTransmitting(void)
{
	return s_Enabled && s_Mode == VOICE_CAPTURE_PUSH_TO_TALK && s_PttActive;
}

s32 voicePeerIsTalking(u32 friendHandle)
{
	if (!s_Enabled || !friendHandle) {
		return 0;
	}
	const social_friend_t *f = socialFriendByHandle(friendHandle);
	if (!f || f->muted) {
		return 0;
	}
	for (const voice_peer_t &p : s_Peers) {
		if (p.handle == friendHandle && p.dec) {
			return s_now() - p.last_recv_ms < VOICE_TALKING_WINDOW_MS;
		}
	}
	return 0;
}

u32 voiceStatsRxFrames(void)
{
	return s_RxFrames;
}

u32 voiceStatsTxFrames(void)
{
	return s_TxFrames;
}

u16 voiceLocalPort(void)
{
	return s_Net.ready ? s_Net.port : 0;
}

const voice_peer_t *voicePeerAt(s32 idx)
{
	return idx >= 0 && idx < VOICE_MAX_PEERS ? &s_Peers[idx] : nullptr;
}

void voiceResetForTest(void)
{
	s_closeAll();
	s_resetState();
	g_VoiceMsClock = s_defaultClock;
	g_VoiceBindPort = VOICE_PORT;
	g_VoicePeerPort = VOICE_PORT;
}

u32 voiceCaptureQueuedBytes(void)
{
	return s_CaptureDev ? SDL_GetQueuedAudioSize(s_CaptureDev) : 0;
}
