#ifndef QV_VOICE_H
#define QV_VOICE_H
/*
 * The voice service (port/src/online/voice.cpp): while push-to-talk is
 * held the microphone goes to every friend as signed QVVOC frames on UDP
 * 27108, one Opus packet of 20 ms (320 samples at 16 kHz mono) each; what
 * friends send is verified, decoded with one decoder per talker (eight at
 * most) and queued to a playback device. Voice opens its own SDL capture
 * and playback devices, whether or not the game's sound is on. Off until
 * the player enables it; the social hub starts and stops it, the main tick
 * ticks it, the friends sidebar drives push-to-talk (voicePttBegin on the
 * press of the push-to-talk action, voicePttEnd on its release) and the
 * social panel the switch and the capture mode. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
	VOICE_CAPTURE_OFF = 0,
	VOICE_CAPTURE_PUSH_TO_TALK = 1,
	VOICE_CAPTURE_VOICE_ACTIVE = 2
} voice_capture_mode_t;

#define VOICE_PORT 27108
#define VOICE_FRAME_VERSION 1
/* Magic to payload length; then the payload, the public key and the signature. */
#define VOICE_HEADER_SIZE 20
#define VOICE_MAX_PAYLOAD 400
/* A frame is VOICE_FRAME_OVERHEAD + payload length bytes. */
#define VOICE_FRAME_OVERHEAD 116
#define VOICE_FRAME_MAX (VOICE_FRAME_OVERHEAD + VOICE_MAX_PAYLOAD)
#define VOICE_TAG_SIZE 11
#define VOICE_MAX_PEERS 8
#define VOICE_SAMPLE_RATE 16000
#define VOICE_FRAME_SAMPLES 320
/* A friend shows as talking this long after its last decoded frame. */
#define VOICE_TALKING_WINDOW_MS 500

enum {
	VOICE_KIND_AUDIO = 0,
	VOICE_KIND_PTT_BEGIN = 1,
	VOICE_KIND_PTT_END = 2
};

/* The voice domain tag every peer signs after the frame's first 52 + L bytes. */
extern const u8 g_VoiceDomainTag[VOICE_TAG_SIZE];

struct OpusDecoder;

/* One remote talker; handle 0 for a free entry. */
typedef struct voice_peer_s {
	u32 handle;
	struct OpusDecoder *dec; /* owned by the entry, null until its first frame */
	u32 last_recv_ms;        /* clock of its last decoded frame */
	/* The sequence number of that frame: a copy or an older frame within a
	 * second of it is not played again. */
	u16 last_seq;
	u16 _pad;
} voice_peer_t;

void voiceInit(void);
void voiceShutdown(void);
void voiceTick(void);

s32 voiceEnabled(void);
/* On opens the socket, the encoder and both devices; off stops talking and
 * closes the capture device (playback stays open). */
void voiceSetEnabled(s32 on);
s32 voiceGetCaptureMode(void);
/* Values above 2 are ignored; off also stops talking. The voice-active mode
 * has no detector: nothing is sent in it. */
void voiceSetCaptureMode(s32 mode);

/* Push-to-talk: begin only when enabled, in push-to-talk mode and not yet
 * talking; end when talking. */
void voicePttBegin(void);
void voicePttEnd(void);
s32 voicePttActive(void);
s32 voiceLocalIsTransmitting(void);
/* 1 when voice is on and an unmuted friend's frame was decoded in the last 500 ms. */
s32 voicePeerIsTalking(u32 friendHandle);

/* Frames decoded and frames sent since voiceInit. */
u32 voiceStatsRxFrames(void);
u32 voiceStatsTxFrames(void);

/* The port the socket is bound to, 0 without a socket. */
u16 voiceLocalPort(void);
/* One received datagram through the whole receive path (the drain hands
 * each here; tests and the fuzz target call it directly). addr in network
 * byte order, port in host order. */
void voiceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
/* Tests: the peer table entry idx (0 to 7). */
const voice_peer_t *voicePeerAt(s32 idx);

/* The milliseconds tick (SDL's); tests replace it. */
extern u32 (*g_VoiceMsClock)(void);
/* The port the socket binds first (27108); tests use 0 for any. */
extern u16 g_VoiceBindPort;
/* The port frames are sent to at a friend's endpoint (27108); tests set their peer's. */
extern u16 g_VoicePeerPort;
/* Tests: closes devices, codecs and socket and forgets every table. */
void voiceResetForTest(void);
/* Tests: bytes the capture device has recorded and the next tick has not
 * taken yet, 0 without a capture device. */
u32 voiceCaptureQueuedBytes(void);

#ifdef __cplusplus
}
#endif

#endif
