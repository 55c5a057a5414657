#ifndef QV_LIB_NAUDIO_N_LIBAUDIO_H
#define QV_LIB_NAUDIO_N_LIBAUDIO_H
/*
 * The wavetable synthesizer of the console game: its records and calls.
 *
 * - The audio heap (`ALHeap`) hands out 16-byte-rounded blocks and never
 *   frees; everything below is carved from it once, at start-up.
 * - The synthesizer (`N_ALSynth`, one, `n_syn`) owns the physical voices,
 *   the pool of timed parameter records, the aux buses with their reverb,
 *   and the list of client players (`ALPlayer`) it calls back at the sample
 *   times they ask for. `n_alAudioFrame` renders a whole number of 184-sample
 *   blocks of interleaved stereo.
 * - Players own virtual voices (`N_ALVoice`) and bind them to physical ones
 *   with `n_alSynAllocVoice` (stealing the oldest of the lowest priority when
 *   none is free); every setter posts one parameter record that takes effect
 *   at a block boundary.
 * - The timed event queue (`ALEventQueue`) is what the players schedule on.
 * - The instrument bank image and the compact-MIDI sequence are outside data:
 *   `alBnkfNew` and `n_alCSeqNew` check every offset, count and loop bound
 *   before anything is used, and refuse a malformed image with a log line.
 *
 * Times: microseconds (`ALMicroTime`) at the interface, samples at 22020 per
 * second inside. Pans are 0..127 (64 centre); bit 7 of an fx-mix byte is the
 * surround flag.
 */
#include "types.h"
#include "audiocmd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s32 ALMicroTime;

// Player clocks run for hours and wrap like the console's 32-bit counters;
// adding and subtracting through unsigned keeps that wrap defined.
static inline ALMicroTime alTimeAdd(ALMicroTime a, ALMicroTime b)
{
	return (ALMicroTime)((u32)a + (u32)b);
}

static inline ALMicroTime alTimeSub(ALMicroTime a, ALMicroTime b)
{
	return (ALMicroTime)((u32)a - (u32)b);
}

/* One 8-byte command of the console design's command lists (they stay empty). */
typedef union {
	u64 force_align;
	u32 words[2];
} Acmd;

// ---------------------------------------------------------------------------
// Heap and links

typedef struct ALHeap {
	u8 *base;
	u8 *cur;
	s32 len;
	s32 count;
} ALHeap;

typedef struct ALLink {
	struct ALLink *next;
	struct ALLink *prev;
} ALLink;

void alHeapInit(ALHeap *hp, u8 *base, s32 len);
/* num x size bytes rounded up to 16; null (cur unchanged) when they do not fit. */
void *alHeapDBAlloc(u8 *file, s32 line, ALHeap *hp, s32 num, s32 size);
#define alHeapAlloc(hp, num, size) alHeapDBAlloc(0, 0, (hp), (num), (size))

static inline void alLink(ALLink *ln, ALLink *to)
{
	ln->next = to->next;
	ln->prev = to;
	if (to->next) {
		to->next->prev = ln;
	}
	to->next = ln;
}

static inline void alUnlink(ALLink *ln)
{
	if (ln->next) {
		ln->next->prev = ln->prev;
	}
	if (ln->prev) {
		ln->prev->next = ln->next;
	}
}

// ---------------------------------------------------------------------------
// Instrument bank image (native layout; references are offsets from the
// image start until `alBnkfNew` makes them addresses)

#define AL_BANK_VERSION 0x4231

enum { AL_ADPCM_WAVE = 0, AL_RAW16_WAVE = 1 };

typedef struct ALEnvelope {
	ALMicroTime attackTime;
	ALMicroTime decayTime; /* -1: a sound effect that holds until stopped */
	ALMicroTime releaseTime;
	u8 attackVolume;
	u8 decayVolume;
} ALEnvelope;

typedef struct ALKeyMap {
	u8 velocityMin;
	u8 velocityMax;
	u8 keyMin;
	u8 keyMax;
	u8 keyBase;
	s8 detune;
} ALKeyMap;

typedef struct ALADPCMloop {
	u32 start;
	u32 end;
	u32 count; /* 0xFFFFFFFF: endless */
	ADPCM_STATE state;
} ALADPCMloop;

typedef struct ALADPCMBook {
	s32 order;
	s32 npredictors;
	s16 book[128];
} ALADPCMBook;

typedef struct ALRawLoop {
	u32 start;
	u32 end;
	u32 count;
} ALRawLoop;

typedef struct ALADPCMWaveInfo {
	ALADPCMloop *loop;
	ALADPCMBook *book;
} ALADPCMWaveInfo;

typedef struct ALRAWWaveInfo {
	ALRawLoop *loop;
} ALRAWWaveInfo;

typedef struct ALWaveTable {
	u8 *base;
	s32 len;
	u8 type;
	u8 flags;
	union {
		ALADPCMWaveInfo adpcmWave;
		ALRAWWaveInfo rawWave;
	} waveInfo;
} ALWaveTable;

typedef struct ALSound {
	ALEnvelope *envelope;
	ALKeyMap *keyMap;
	ALWaveTable *wavetable;
	u8 samplePan;
	u8 sampleVolume;
	u8 flags;
} ALSound;

typedef struct ALInstrument {
	u8 volume;
	u8 pan;
	u8 priority;
	u8 flags;
	u8 tremType;
	u8 tremRate;
	u8 tremDepth;
	u8 tremDelay;
	u8 vibType;
	u8 vibRate;
	u8 vibDepth;
	u8 vibDelay;
	s16 bendRange;
	s16 soundCount;
	ALSound *soundArray[1];
} ALInstrument;

typedef struct ALBank {
	s16 instCount;
	u8 flags;
	u8 pad;
	s32 sampleRate;
	ALInstrument *percussion;
	ALInstrument *instArray[1];
} ALBank;

typedef struct ALBankFile {
	s16 revision;
	s16 bankCount;
	ALBank *bankArray[1];
} ALBankFile;

/*
 * Makes a bank image ready: every reference becomes an address and each
 * wave table's base is moved into the sample data. The image (fileSize
 * bytes) and the sample data (tableSize bytes) are checked first: another
 * revision, a reference outside the image or misaligned for its record, a
 * count running past the image, a wave outside the sample data, a codebook
 * larger than the decoder's table, an empty or inverted loop, or a record
 * marked ready before its time refuses the whole image (logged, nothing
 * changed). Returns 1 when the image is ready, 0 when refused.
 */
s32 alBnkfNew(ALBankFile *file, u32 fileSize, u8 *table, u32 tableSize);

/* Frequency ratio 2^(cents / 1200) by repeated squaring in single precision. */
f32 alCents2Ratio(s32 cents);

// ---------------------------------------------------------------------------
// Compact-MIDI sequence reader

#define AL_CMIDI_TRACKS 16
#define AL_CSEQ_HEADER_SIZE 68

typedef struct ALCMidiHdr {
	u32 trackOffset[AL_CMIDI_TRACKS];
	u32 division;
} ALCMidiHdr;

typedef struct ALCSeq {
	ALCMidiHdr *base;
	u32 validTracks;
	f32 qnpt;
	u32 lastTicks;
	u32 lastDeltaTicks;
	u32 deltaFlag;
	u8 *curLoc[AL_CMIDI_TRACKS];
	u8 *curBUPtr[AL_CMIDI_TRACKS];
	u8 curBULen[AL_CMIDI_TRACKS];
	u8 lastStatus[AL_CMIDI_TRACKS];
	u32 evtDeltaTicks[AL_CMIDI_TRACKS];
	/* Bounds of the data, and loop jumps taken since time last passed per
	 * track (a loop that takes no time is not taken for ever). */
	u8 *end;
	u16 idleJumps[AL_CMIDI_TRACKS];
} ALCSeq;

/* Event types (`ALMsg`). */
enum {
	AL_SEQ_REF_EVT = 0,
	AL_SEQ_MIDI_EVT = 1,
	AL_SEQP_MIDI_EVT = 2,
	AL_TEMPO_EVT = 3,
	AL_SEQ_END_EVT = 4,
	AL_NOTE_END_EVT = 5,
	AL_SEQP_ENV_EVT = 6,
	AL_SEQP_META_EVT = 7,
	AL_SEQP_PROG_EVT = 8,
	AL_SEQP_API_EVT = 9,
	AL_SEQP_VOL_EVT = 10,
	AL_SEQP_LOOP_EVT = 11,
	AL_SEQP_PRIORITY_EVT = 12,
	AL_SEQP_SEQ_EVT = 13,
	AL_SEQP_BANK_EVT = 14,
	AL_SEQP_PLAY_EVT = 15,
	AL_SEQP_STOP_EVT = 16,
	AL_SEQP_STOPPING_EVT = 17,
	AL_TRACK_END = 18,
	AL_CSP_LOOPSTART = 19,
	AL_CSP_LOOPEND = 20,
	AL_CSP_NOTEOFF_EVT = 21,
	AL_TREM_OSC_EVT = 22,
	AL_VIB_OSC_EVT = 23,
	/* A meta event of a type the format does not define: its type byte is
	 * consumed and nothing else happens (players read on). */
	AL_CSEQ_UNKNOWN_META = 24,
};

/* MIDI status and meta values. */
enum {
	AL_MIDI_NoteOff = 0x80,
	AL_MIDI_NoteOn = 0x90,
	AL_MIDI_PolyKeyPressure = 0xA0,
	AL_MIDI_ControlChange = 0xB0,
	AL_MIDI_ProgramChange = 0xC0,
	AL_MIDI_ChannelPressure = 0xD0,
	AL_MIDI_PitchBendChange = 0xE0,
	AL_MIDI_Meta = 0xFF,
	AL_MIDI_META_TEMPO = 0x51,
	AL_MIDI_META_EOT = 0x2F,
	AL_CMIDI_LOOPSTART_CODE = 0x2E,
	AL_CMIDI_LOOPEND_CODE = 0x2D,
	AL_CMIDI_BLOCK_CODE = 0xFE,
};

/*
 * Attaches the reader to a sequence of `size` bytes in native byte order
 * and reads every track's first delta. The header, every track, every
 * back-reference and every loop jump are checked first by reading each
 * track to its end; a malformed sequence is refused (logged): the reader
 * then has no track and yields nothing. Returns 1 when attached, 0 when
 * refused.
 */
s32 n_alCSeqNew(ALCSeq *seq, u8 *data, u32 size);

struct N_ALEvent;
/* 0 when no track remains, else 1 with the ticks to the next event. */
s32 __alCSeqNextDelta(ALCSeq *seq, s32 *pDeltaTicks);
/* The next event in time order; loops = 1 lets loop ends jump back. */
void n_alCSeqNextEvent(ALCSeq *seq, struct N_ALEvent *evt, s32 loops);

// ---------------------------------------------------------------------------
// Events and the timed event queue

typedef struct ALMIDIEvent {
	s32 ticks;
	u8 status;
	u8 byte1;
	u8 byte2;
	u32 duration;
} ALMIDIEvent;

typedef struct ALTempoEvent {
	s32 ticks;
	u8 status;
	u8 type;
	u8 len;
	u8 byte1;
	u8 byte2;
	u8 byte3;
} ALTempoEvent;

typedef struct ALEndEvent {
	s32 ticks;
	u8 status;
	u8 type;
	u8 len;
} ALEndEvent;

typedef struct ALCSPLoopEvent {
	s32 ticks;
	u16 value;
} ALCSPLoopEvent;

/* The variants the players add are theirs to list; `raw` fixes the size. */
typedef struct N_ALEvent {
	s16 type;
	union {
		ALMIDIEvent midi;
		ALTempoEvent tempo;
		ALEndEvent end;
		ALCSPLoopEvent loop;
		void *ptrs[3];
		u8 raw[32];
	} msg;
} N_ALEvent;

typedef struct N_ALEventListItem {
	ALLink node;
	ALMicroTime delta;
	N_ALEvent evt;
} N_ALEventListItem;

typedef struct ALEventQueue {
	ALLink freeList;
	ALLink allocList;
	s32 eventCount;
} ALEventQueue;

#define AL_EVTQ_END 0x7FFFFFFF

void n_alEvtqNew(ALEventQueue *evtq, N_ALEventListItem *items, s32 itemCount);
/* force = 0 keeps the last free item for the periodic tick events (force = 1). */
void n_alEvtqPostEvent(ALEventQueue *evtq, N_ALEvent *evt, ALMicroTime delta, s32 force);
ALMicroTime n_alEvtqNextEvent(ALEventQueue *evtq, N_ALEvent *evt);
void n_alEvtqFlushType(ALEventQueue *evtq, s16 type);

// ---------------------------------------------------------------------------
// Synthesizer

struct N_PVoice;
struct ALFx;

typedef uintptr_t (*ALDMAproc)(uintptr_t addr, s32 len, void *state);
typedef ALDMAproc (*ALDMANew)(void *state);

typedef struct ALSynConfig {
	s32 maxVVoices;
	s32 maxPVoices;
	s32 maxUpdates;
	s32 maxFXbusses;
	ALDMANew dmaproc;
	ALHeap *heap;
	s32 outputRate;
	u8 fxTypes[4];
	s32 *params[2];
} ALSynConfig;

typedef struct ALPlayer {
	struct ALPlayer *next;
	void *clientData;
	ALMicroTime (*handler)(void *);
	ALMicroTime callTime;
	s32 samplesLeft;
} ALPlayer;

typedef struct N_ALVoice {
	ALLink node;
	struct N_PVoice *pvoice;
	ALWaveTable *table;
	void *clientPrivate;
	s16 state;
	s16 priority;
	s16 fxBus;
	s16 unityPitch;
} N_ALVoice;

typedef struct ALVoiceConfig {
	s16 priority;
	s16 fxBus;
	u8 unityPitch;
} ALVoiceConfig;

/* Parameter record types. */
enum {
	AL_FILTER_FREE_VOICE = 0,
	AL_FILTER_SET_PITCH = 7,
	AL_FILTER_SET_VOLUME = 11,
	AL_FILTER_SET_PAN = 12,
	AL_FILTER_START_VOICE_ALT = 13,
	AL_FILTER_STOP_VOICE = 15,
	AL_FILTER_SET_FXAMT = 16,
	AL_FILTER_SET_LOWPASS = 17,
	AL_FILTER_SET_FILTERTYPE = 18,
	AL_FILTER_SET_FILTERFREQ = 19,
};

/* Parameter ids of `n_alEnvmixerParam` and `n_alLoadParam`. */
enum {
	AL_FILTER_ADD_UPDATE = 3,
	AL_FILTER_RESET = 4,
	AL_FILTER_SET_WAVETABLE = 5,
	AL_FILTER_START = 9,
};

typedef union ALParamData {
	f32 f;
	s32 i;
} ALParamData;

typedef struct ALParam {
	struct ALParam *next;
	s32 delta;
	s16 type;
	union {
		ALParamData d;
		struct N_PVoice *pvoice; /* the free record */
	} data;
	ALParamData moredata;
	ALParamData stillmoredata;
	ALParamData yetstillmoredata;
} ALParam;

/* The start record, laid over the same storage. */
typedef struct ALStartParamAlt {
	struct ALParam *next;
	s32 delta;
	s16 type;
	s16 unity;
	f32 pitch;
	s16 volume;
	u8 pan;
	u8 fxMix;
	u8 unk14; /* voice low-pass amount */
	u8 unk15; /* voice filter type */
	f32 unk18; /* voice filter frequency */
	s32 samples; /* attack ramp in samples */
	ALWaveTable *wave;
} ALStartParamAlt;

typedef union ALParamRecord {
	ALParam param;
	ALStartParamAlt start;
} ALParamRecord;

/* The decoder's loop (sample positions and count). */
typedef struct ALDecLoop {
	u32 start;
	u32 end;
	u32 count;
} ALDecLoop;

typedef struct N_PVoice {
	ALLink node;
	N_ALVoice *vvoice;

	/* Decoder */
	ADPCM_STATE dc_state;
	ADPCM_STATE dc_lstate;
	ALDecLoop dc_loop;
	ALWaveTable *dc_table;
	s32 dc_bookSize;
	ALDMAproc dc_dma;
	void *dc_dmaState;
	s32 dc_sample;
	s32 dc_lastsam;
	s32 dc_first;
	uintptr_t dc_memin;

	/* Resampler */
	RESAMPLE_STATE rs_state;
	f32 rs_ratio;
	s32 rs_upitch;
	f32 rs_delta;
	s32 rs_first;

	/* Envelope mixer */
	ENVMIX_STATE em_state;
	s16 em_pan;
	s16 em_volume;
	s16 em_cvolL;
	s16 em_cvolR;
	s16 em_dryamt;
	s16 em_wetamt;
	u16 em_lratl;
	s16 em_lratm;
	u16 em_rratl;
	s16 em_rratm;
	s16 em_ltgt;
	s16 em_rtgt;
	s32 em_delta;
	s32 em_segEnd;
	s32 em_first;
	ALParam *em_ctrlList;
	ALParam *em_ctrlTail;
	s32 em_motion;

	/* 0, or 552 while handed over after a steal */
	s32 offset;

	/* Voice filter settings: stored and handed to the executor, whose filter
	 * calls leave the samples unchanged. */
	u8 unk8c;
	struct {
		s16 type;
		f32 freq;
	} fx;
	s32 unkb8;
	u8 unkbc[8];
} N_PVoice;

typedef struct N_ALMainBus {
	void (*handler)(s32 sampleOffset, s32 bus);
} N_ALMainBus;

typedef struct ALBusLowPass {
	s16 cutoff;
	s32 dirty;
	u8 state[2][8];
} ALBusLowPass;

typedef struct N_ALAuxBus {
	s32 sourceCount;
	s32 maxSources;
	N_PVoice **sources;
	struct ALFx *fx;
	ALBusLowPass unk44;
} N_ALAuxBus;

typedef struct N_ALSynth {
	ALPlayer *head;
	ALLink pFreeList;
	ALLink pAllocList;
	ALLink pLameList;
	s32 paramSamples;
	s32 curSamples;
	ALDMANew dma;
	ALHeap *heap;
	ALParam *paramList;
	N_ALMainBus *mainBus;
	N_ALAuxBus *auxBus;
	s32 numPVoices;
	s32 maxAuxBusses;
	s32 outputRate;
	s32 maxOutSamples;
	s16 *sv_dramout;
	s32 sv_first;
} N_ALSynth;

typedef struct N_ALGlobals {
	N_ALSynth drvr;
} N_ALGlobals;

extern N_ALSynth *n_syn;
extern N_ALGlobals *n_alGlobals;

/* Once only: a second call does nothing. */
void n_alInit(N_ALGlobals *g, ALSynConfig *c);
/* Builds the synthesizer `n_syn` points at from the configuration. */
void n_alSynNew(ALSynConfig *c);
void n_alSynAddSeqPlayer(ALPlayer *client);
void n_alSynAddSndPlayer(ALPlayer *client);
/* Renders outLen stereo frames (whole 184-frame blocks) into outBuf. */
Acmd *n_alAudioFrame(Acmd *cmdList, s32 *cmdLen, s16 *outBuf, s32 outLen);

s32 n_alSynAllocVoice(N_ALVoice *voice, ALVoiceConfig *vc);
void n_alSynFreeVoice(N_ALVoice *voice);
void n_alSynStopVoice(N_ALVoice *voice);
void n_alSynStartVoiceParams(N_ALVoice *voice, ALWaveTable *w, f32 pitch, s16 vol, u8 pan, u8 fxmix,
	u8 filterType, f32 filterFreq, u8 lowpass, ALMicroTime t);
void n_alSynSetVol(N_ALVoice *voice, s16 vol, ALMicroTime t);
void n_alSynSetPan(N_ALVoice *voice, u8 pan);
void n_alSynSetPitch(N_ALVoice *voice, f32 ratio);
void n_alSynSetFXMix(N_ALVoice *voice, u8 fxmix);
void n_alSynFilter11(N_ALVoice *voice, u8 amount);
void n_alSynFilter12(N_ALVoice *voice, u8 type);
void n_alSynFilter13(N_ALVoice *voice, f32 freq);
void n_alSynSetPriority(N_ALVoice *voice, s16 priority);

/* Microseconds to samples at the output rate: plain (rounded) and aligned
 * down to a multiple of 16. */
s32 _timeToSamplesNoRound(s32 micros);
s32 _timeToSamples(s32 micros);

// ---------------------------------------------------------------------------
// Oscillator callbacks of the sequence players

typedef ALMicroTime (*ALOscInit)(void **oscState, f32 *initVal, u8 oscType, u8 oscRate, u8 oscDepth, u8 oscDelay,
	u8 fadeIn);
typedef ALMicroTime (*ALOscUpdate)(void *oscState, f32 *updateVal);
typedef void (*ALOscStop)(void *oscState);

typedef struct ALSeqpConfig {
	s32 maxVoices;
	s32 maxEvents;
	u8 maxChannels;
	u8 debugFlags;
	ALHeap *heap;
	ALOscInit initOsc;
	ALOscUpdate updateOsc;
	ALOscStop stopOsc;
} ALSeqpConfig;

#ifdef __cplusplus
}
#endif

#endif
