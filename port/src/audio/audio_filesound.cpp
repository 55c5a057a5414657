/*
 * This folder holds PC audio: output, the mixer and file sounds.
 *
 * The file-sound mixer: decoded sound files that stand in for sound-bank
 * sounds, played in 32 slots and mixed into the frame the output queues.
 *
 * A slot embeds a sound player handle record (`sndstate`); its address is
 * the handle the caller keeps, so the sound player's handle calls pass
 * file-sound handles here. The slot cycle: 0 free -> 1 playing -> 2
 * releasing (a stop with an envelope release) -> 0.
 *
 * Each slot holds its PCM converted to the output format (stereo 22050 Hz)
 * and reads it at integer positions stepped by its pitch. Its send goes to
 * one of two echo buses: single-tap 4096-frame delay lines with feedback,
 * which keep the mix path busy until they have decayed to zeros. Nothing is
 * allocated while mixing.
 *
 * Index: [SECTION] slots, loading, start, events, mixing.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "audio_internal.h"
#include "fs.h"
#include "lib/sndplayer.h"
#include "system.h"

// Loads a sound file into a free slot, then adds that slot's samples to the caller's buffer on
// each mix call until the sound ends, is stopped or is reset. Starts and posted events store raw
// settings in the embedded handle record and derive effective values beside them, which the mix
// loop reads. Each mix call clears the echo sends, lets the slots fill them, then runs the echo,
// so that order has to stay. A slot owns its PCM block, and one release routine frees it and
// clears the caller's pointer.
#define FILESOUND_SLOTS 32
#define FX_BUSES 2
#define FX_FRAMES 4096

// [SECTION] slots

typedef struct audio_file_sound_s {
	s32 allocated;
	sndstate state;
	s16 *pcm;
	u32 frames;
	// Position in the PCM, in output-rate frames with a fraction; mixing drops the fraction when
	// it picks a sample.
	f32 cursor;
	f32 step;
	f32 base_pitch;
	u8 sample_pan, sample_volume, key_volume_index;
	// Effective value after sample and group scaling; the raw request stays in state.vol so it can
	// be derived again. The pan below works the same way with state.pan.
	u16 volume;
	u8 pan;
	u32 loop_start_frame, loop_end_frame, loop_count;
	s32 has_loop;
	s32 has_envelope;
	u8 fxmix_key_offset;
	u8 effective_fxmix;
	// All four count mixed output frames, not positions in the PCM, so looping does not disturb
	// the envelope.
	u32 age_frames, attack_frames, decay_frames, release_frames;
	f32 attack_volume_scale, decay_volume_scale;
	s32 releasing;
	u32 release_elapsed_frames;
	f32 release_start_scale;
	// Where the caller keeps its handle, or null. The pointer must stay valid while the slot is in
	// use, because the release writes through it.
	sndstate **handle;
} audio_file_sound_s;

static audio_file_sound_s s_FileSounds[FILESOUND_SLOTS];
// Per-bus input for the current mix call only, indexed from the start of the call. It is 32-bit so
// that several slots can add up before the single clamp in the echo pass.
static s32 s_FileSoundFxSend[FX_BUSES][FX_FRAMES][2];
static s16 s_FileSoundFxDelay[FX_BUSES][FX_FRAMES][2];
static u32 s_FileSoundFxWritePos[FX_BUSES];
// Kept in step with every write to the delay lines, so asking whether an echo still sounds needs
// no scan of 16384 samples.
static u32 s_FxNonZero; // non-zero samples in the delay lines
static const f32 s_Feedback[FX_BUSES] = { 0.34f, 0.48f };
static const f32 s_ReturnGain[FX_BUSES] = { 0.42f, 0.5f };

// Compares addresses only and never reads through the handle, so a pointer that belongs to another
// player simply finds no slot.
static audio_file_sound_s *s_slotOf(const sndstate *handle)
{
	if (!handle) {
		return nullptr;
	}
	for (s32 i = 0; i < FILESOUND_SLOTS; i++) {
		if (&s_FileSounds[i].state == handle) {
			return &s_FileSounds[i];
		}
	}
	return nullptr;
}

// The one way back to state 0. It also works on a slot that is already free, since free accepts
// null and the fields are just cleared again.
static void s_release(audio_file_sound_s *fs)
{
	free(fs->pcm);
	fs->pcm = nullptr;
	fs->frames = 0;
	fs->cursor = 0.0f;
	fs->state.state = 0;
	fs->allocated = 0;
	// The caller may have stored another sound's handle there since, so it is cleared only while
	// it still points at this slot.
	if (fs->handle && *fs->handle == &fs->state) {
		*fs->handle = nullptr;
	}
	fs->handle = nullptr;
}

// Stops everything at once, without release fades. The delay lines and their non-zero count have
// to be cleared together or the echo would report the wrong activity.
void audioFileSoundsReset(void)
{
	for (audio_file_sound_s &fs : s_FileSounds) {
		s_release(&fs);
	}
	memset(s_FileSoundFxDelay, 0, sizeof(s_FileSoundFxDelay));
	memset(s_FileSoundFxWritePos, 0, sizeof(s_FileSoundFxWritePos));
	s_FxNonZero = 0;
}

// Tells whether the address lies in the slot table, not whether it is playing: a free slot's
// handle matches too.
s32 audioFileSoundOwnsHandle(const sndstate *handle)
{
	return s_slotOf(handle) != nullptr;
}

s32 audioFileSoundGetState(const sndstate *handle)
{
	audio_file_sound_s *fs = s_slotOf(handle);
	return fs ? fs->state.state : 0;
}

s32 audioFileSoundsActive(void)
{
	for (const audio_file_sound_s &fs : s_FileSounds) {
		if ((fs.state.state == 1 || fs.state.state == 2) && fs.pcm) {
			return 1;
		}
	}
	return 0;
}

s32 audioFileSoundFxActive(void)
{
	return s_FxNonZero != 0;
}

// [SECTION] effective values

static u16 s_effectiveVolume(s32 volume, u8 sampleVolume, u8 keyIndex)
{
	// A key index outside the groups falls back to group 0. Volume 32767 with sample volume 127
	// and a group value of 32767 stays 32767; halving any one of them halves the result.
	s16 group = func00033ec4(keyIndex < SNDP_NUM_GROUPS ? keyIndex : 0);
	s64 v = (s64)volume * sampleVolume / 127;
	v = v * group / 32767;
	return (u16)(v < 0 ? 0 : v > 32767 ? 32767 : v);
}

static u8 s_effectivePan(s32 pan, u8 samplePan)
{
	// 64 is the neutral pan on both sides: 64 with 64 gives 64, while 100 with 100 gives 136 and
	// is held at 127.
	s32 p = pan + samplePan - 64;
	return (u8)(p < 0 ? 0 : p > 127 ? 127 : p);
}

static u8 s_effectiveFxmix(u8 raw, u8 offset)
{
	// The offset is added to the low seven bits and held at 127, so it cannot carry into bit 7,
	// which passes through. Raw 0x85 with offset 10 gives 0x8F.
	u32 low = (u32)(raw & 127) + offset;
	return (u8)((raw & 0x80) | (low > 127 ? 127 : low));
}

static f32 s_step(f32 pitch, f32 base)
{
	f32 s = pitch * base;
	// A zero, negative or NaN product becomes 1, so the cursor always moves forward.
	return s > 0.0f ? s : 1.0f;
}

static f32 s_envelopeScale(const audio_file_sound_s *fs)
{
	if (!fs->has_envelope) {
		return 1.0f;
	}
	if (fs->releasing) {
		// The fade runs linearly from the level held when the release began: 25 of 100 frames
		// after a start at 0.8 gives 0.6.
		if (fs->release_frames > 0 && fs->release_elapsed_frames < fs->release_frames) {
			return (1.0f - (f32)fs->release_elapsed_frames / (f32)fs->release_frames) * fs->release_start_scale;
		}
		return 0.0f;
	}
	if (fs->attack_frames > 0 && fs->age_frames < fs->attack_frames) {
		// Counting from age + 1 makes the first frame audible and the last attack frame reach the
		// full attack level: four frames give 1/4, 2/4, 3/4 and 4/4 of it.
		return (f32)(fs->age_frames + 1) / (f32)fs->attack_frames * fs->attack_volume_scale;
	}
	if (fs->decay_frames == 0) {
		return fs->decay_volume_scale;
	}
	// The sum is taken in 64 bits because each length may be as large as 0xFFFFFFFF. From attack
	// level 1.0 to decay level 0.5 over 10 frames, the fifth frame after the attack gives 0.75.
	if ((u64)fs->age_frames < (u64)fs->attack_frames + fs->decay_frames) {
		u32 into = fs->age_frames > fs->attack_frames ? fs->age_frames - fs->attack_frames : 0;
		return fs->attack_volume_scale +
			(fs->decay_volume_scale - fs->attack_volume_scale) * (f32)into / (f32)fs->decay_frames;
	}
	return fs->decay_volume_scale;
}

f32 audioFileSoundEnvelopeScaleOf(const sndstate *handle)
{
	audio_file_sound_s *fs = s_slotOf(handle);
	return fs ? s_envelopeScale(fs) : 0.0f;
}

s32 audioFileSoundInfo(const sndstate *handle, audiofilesoundinfo *out)
{
	audio_file_sound_s *fs = s_slotOf(handle);
	if (!fs || !out) {
		return 0;
	}
	out->frames = fs->frames;
	out->cursor = fs->cursor;
	out->step = fs->step;
	out->volume = fs->volume;
	out->pan = fs->pan;
	out->loop_start_frame = fs->loop_start_frame;
	out->loop_end_frame = fs->loop_end_frame;
	out->loop_count = fs->loop_count;
	out->has_loop = fs->has_loop;
	out->attack_frames = fs->attack_frames;
	out->decay_frames = fs->decay_frames;
	out->release_frames = fs->release_frames;
	out->releasing = fs->releasing;
	out->release_elapsed_frames = fs->release_elapsed_frames;
	out->release_start_scale = fs->release_start_scale;
	out->effective_fxmix = fs->effective_fxmix;
	return 1;
}

// [SECTION] loading

static const u64 kMaxFrames = (u64)AUDIO_PCM_MAX_SECONDS * AUDIO_RATE;

/* Stereo 22050 Hz from a parsed WAV; frees the WAV. */
static s32 s_fromWav(audiowav *w, s16 **outPcm, u32 *outFrames, s32 *outRate)
{
	s32 rate = w->freq > 0 ? w->freq : AUDIO_RATE;
	*outRate = rate;
	u32 bytesPerFrame = (u32)w->bytesPerSample * w->channels;
	// The converted length, checked against the cap before it is allocated.
	u64 srcFrames = bytesPerFrame ? w->len / bytesPerFrame : 0;
	// The zero test comes first and stops a WAV without a usable frame size. The length is judged
	// after resampling, so a high source rate does not count against the cap.
	if (bytesPerFrame == 0 || srcFrames * AUDIO_RATE / (u64)rate > kMaxFrames) {
		sysLogPrintf(LOG_WARNING, "AUDIO: sound file refused (channels=%u rate=%d bytes=%u)", w->channels, rate,
				w->len);
		audioSdlWavFree(w);
		return 0;
	}
	// A shallow copy that only swaps in the usable rate; the samples still belong to w, so w is
	// freed after the conversion.
	audiowav src = *w;
	src.freq = rate;
	u8 *buf = nullptr;
	u32 len = 0;
	s32 r = audioSdlConvert(&src, 2, AUDIO_RATE, &buf, &len);
	// A negative result means no conversion was needed, and zero leaves no buffer. The mask keeps
	// whole 4-byte stereo frames: 10 bytes become 8.
	if (r < 0) {
		// Already the output format: the loaded data as it stands.
		len = w->len & ~3u;
		if (w->len > 3) {
			buf = (u8 *)malloc(len);
			if (buf) {
				memcpy(buf, w->buf, len);
			}
		}
	}
	audioSdlWavFree(w);
	if (!buf || len < 4) {
		free(buf);
		return 0;
	}
	*outPcm = (s16 *)buf;
	*outFrames = len / 4;
	return 1;
}

// Tries the file system's loader, then the disk, then the mod music loader. On success the caller
// owns the block and frees it with free. The source rate is reported because loop points are given
// in source samples.
s32 audioLoadFilePcmStereo22050(const char *path, s16 **out_pcm, u32 *out_frames, s32 *out_source_rate)
{
	if (!path || !*path || !out_pcm || !out_frames) {
		return 0;
	}
	s32 rateDummy;
	s32 *outRate = out_source_rate ? out_source_rate : &rateDummy;
	*out_pcm = nullptr;
	*out_frames = 0;
	*outRate = AUDIO_RATE;

	audiowav w;
	bool parsed = false;
	u32 size = 0;
	void *data = fsFileLoad(path, &size);
	if (data) {
		parsed = audioSdlWavParseMemory((const u8 *)data, size, &w) != 0;
		free(data);
	}
	// The straight-from-disk try never opens an absolute or escaping name.
	if (!parsed && fsOutsideNameCheck(path, 0, nullptr)) {
		parsed = audioSdlWavParseFile(path, &w) != 0;
	}
	// Once a WAV has parsed, its result is final: a refused one does not go on to the music
	// loader.
	if (parsed) {
		return s_fromWav(&w, out_pcm, out_frames, outRate);
	}

	u32 samples = 0;
	s32 rate = AUDIO_RATE;
	s16 *pcm = modMusicLoadAudioPcm22050(path, &samples, &rate);
	if (!pcm || samples < 2 || samples / 2 > kMaxFrames) {
		free(pcm);
		return 0;
	}
	*out_pcm = pcm;
	*out_frames = samples / 2;
	*outRate = rate;
	return 1;
}

// [SECTION] start

static u32 s_toOutputFrame(u32 src, s32 rate, u32 frames)
{
	// Rounds to the nearest output frame and holds it inside the sound: source sample 3 at 44100
	// Hz becomes frame 2.
	u64 r = rate > 0 ? (u64)rate : AUDIO_RATE;
	u64 f = ((u64)src * AUDIO_RATE + r / 2) / r;
	return f > frames ? frames : (u32)f;
}

static u32 s_envFrames(u32 us, f32 step)
{
	if (us == 0) {
		return 0;
	}
	// Dividing by the step shortens the envelope as the sound plays faster: one second at step 2
	// is 11025 frames. A non-zero time yields at least one frame, so it is never taken for "no
	// such phase".
	f64 f = (f64)us / step * AUDIO_RATE / 1000000.0;
	f = floor(f + 0.5);
	return f < 1.0 ? 1 : f > 4294967295.0 ? 0xFFFFFFFFu : (u32)f;
}

static f32 s_scale127(s32 v)
{
	return (f32)(v < 0 ? 0 : v > 127 ? 127 : v) / 127.0f;
}

// Returns null when the file cannot be loaded or all slots are busy, and then leaves *handle
// untouched. Loading comes before the slot search, so a full table still costs the decode.
sndstate *audioStartFileSound(const char *path, u16 volume, u8 pan, f32 pitch, f32 base_pitch, u8 sample_pan,
		u8 sample_volume, u8 key_volume_index, s32 has_loop, u32 loop_start_samples, u32 loop_end_samples,
		u32 loop_count, s32 has_envelope, u32 attack_time_us, u32 decay_time_us, u32 release_time_us,
		s32 attack_volume, s32 decay_volume, u8 fxmix, u8 fxbus, u8 fxmix_key_offset, sndstate **handle)
{
	// Written as a negated test so that NaN is replaced as well as zero and negative values.
	if (!(pitch > 0.0f)) {
		pitch = 1.0f;
	}
	if (!(base_pitch > 0.0f)) {
		base_pitch = 1.0f;
	}
	s16 *pcm = nullptr;
	u32 frames = 0;
	s32 rate = AUDIO_RATE;
	if (!audioLoadFilePcmStereo22050(path, &pcm, &frames, &rate)) {
		return nullptr;
	}
	audio_file_sound_s *fs = nullptr;
	for (audio_file_sound_s &s : s_FileSounds) {
		if (s.state.state == 0) {
			fs = &s;
			break;
		}
	}
	if (!fs) {
		free(pcm);
		return nullptr;
	}
	s_release(fs);
	memset(&fs->state, 0, sizeof(fs->state));
	fs->allocated = 1;
	fs->pcm = pcm;
	fs->frames = frames;
	fs->cursor = 0.0f;
	fs->base_pitch = base_pitch;
	fs->step = s_step(pitch, base_pitch);
	fs->sample_pan = sample_pan;
	fs->sample_volume = sample_volume;
	fs->key_volume_index = key_volume_index & 31;
	fs->volume = s_effectiveVolume(volume, sample_volume, fs->key_volume_index);
	fs->pan = s_effectivePan(pan, sample_pan);

	fs->loop_start_frame = s_toOutputFrame(loop_start_samples, rate, frames);
	fs->loop_end_frame = s_toOutputFrame(loop_end_samples, rate, frames);
	fs->loop_count = loop_count;
	// Checked after both points were converted and clamped, as they may have met. A loop kept here
	// has a length of at least one frame, which the wrap in the mix loop needs to finish.
	fs->has_loop = has_loop && fs->loop_start_frame < fs->loop_end_frame && fs->loop_start_frame < frames;

	fs->has_envelope = has_envelope;
	fs->fxmix_key_offset = fxmix_key_offset;
	fs->effective_fxmix = s_effectiveFxmix(fxmix, fxmix_key_offset);
	fs->age_frames = 0;
	fs->attack_frames = s_envFrames(attack_time_us, fs->step);
	fs->decay_frames = s_envFrames(decay_time_us, fs->step);
	fs->release_frames = s_envFrames(release_time_us, fs->step);
	fs->attack_volume_scale = s_scale127(attack_volume);
	fs->decay_volume_scale = s_scale127(decay_volume);
	fs->releasing = 0;
	fs->release_elapsed_frames = 0;
	fs->release_start_scale = 1.0f;
	fs->handle = handle;

	fs->state.state = 1;
	fs->state.vol = (s16)(volume > 32767 ? 32767 : volume);
	fs->state.pan = pan;
	fs->state.pitch = pitch;
	fs->state.basepitch = base_pitch;
	fs->state.fxmix = fxmix;
	fs->state.fxbus = fxbus < 2 ? fxbus : 0;
	fs->state.flags = 0;
	if (handle) {
		*handle = &fs->state;
	}
	return &fs->state;
}

// [SECTION] events

static void s_beginRelease(audio_file_sound_s *fs)
{
	if (fs->state.state == 0) {
		return;
	}
	if (fs->has_envelope && fs->release_frames > 0) {
		// From the level reached: a second stop restarts the fade there.
		fs->release_start_scale = s_envelopeScale(fs);
		fs->release_elapsed_frames = 0;
		fs->releasing = 1;
		fs->state.state = 2;
	} else {
		s_release(fs);
	}
}

void audioFileSoundStop(sndstate *handle)
{
	audio_file_sound_s *fs = s_slotOf(handle);
	if (fs) {
		s_beginRelease(fs);
	}
}

void audioFileSoundPostEvent(sndstate *handle, s16 type, s32 data)
{
	audio_file_sound_s *fs = s_slotOf(handle);
	// Events for a free slot are dropped, so a late one cannot revive it.
	if (!fs || fs->state.state == 0 || fs->state.state >= 3) {
		return;
	}
	switch ((u16)type) {
	case AL_SNDP_STOP_EVT:
	case AL_SNDP_END_EVT:
	case AL_SNDP_DECAY_EVT:
		s_beginRelease(fs);
		break;
	case AL_SNDP_PAN_EVT:
		fs->state.pan = (u8)(data < 0 ? 0 : data > 127 ? 127 : data);
		fs->pan = s_effectivePan(fs->state.pan, fs->sample_pan);
		break;
	case AL_SNDP_VOL_EVT:
		fs->state.vol = (s16)(data < 0 ? 0 : data > 32767 ? 32767 : data);
		fs->volume = s_effectiveVolume(fs->state.vol, fs->sample_volume, fs->key_volume_index);
		break;
	case AL_SNDP_PITCH_EVT: {
		f32 p;
		// The event's integer carries the bits of a float, so they are copied rather than
		// converted: 0x40000000 is pitch 2.0.
		memcpy(&p, &data, sizeof(p));
		if (!(p > 0.0f)) {
			p = 1.0f;
		}
		fs->state.pitch = p;
		fs->step = s_step(fs->base_pitch, p);
		break;
	}
	case AL_SNDP_FXMIX_EVT:
		fs->state.fxmix = (u8)(data < 0 ? 0 : data > 255 ? 255 : data);
		fs->effective_fxmix = s_effectiveFxmix(fs->state.fxmix, fs->fxmix_key_offset);
		break;
	case AL_SNDP_FXBUS_EVT:
		fs->state.fxbus = (u8)(data == 0 || data == 1 ? data : 0);
		break;
	case AL_SNDP_SURROUND_EVT:
		// Replaces only bit 7 and keeps the send amount in the low seven bits.
		fs->state.fxmix = (u8)((fs->state.fxmix & 127) | (data & 0x80));
		fs->effective_fxmix = s_effectiveFxmix(fs->state.fxmix, fs->fxmix_key_offset);
		break;
	default:
		break;
	}
}

// [SECTION] mixing

static inline s16 s_sat(s32 v)
{
	return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

static void s_mixSlot(audio_file_sound_s *fs, s16 *dst, u32 frames)
{
	// Derived again on every call, so a change in the group's volume reaches sounds that are
	// already playing.
	fs->volume = s_effectiveVolume(fs->state.vol, fs->sample_volume, fs->key_volume_index);
	f32 panPos = (f32)fs->pan / 127.0f;
	f32 base = (f32)fs->volume / 32767.0f;
	f32 send = (f32)(fs->effective_fxmix & 127) / 127.0f;
	s32(*acc)[2] = s_FileSoundFxSend[fs->state.fxbus < FX_BUSES ? fs->state.fxbus : 0];
	for (u32 i = 0; i < frames; i++) {
		// The end is tested before a sample is read. The release frees the PCM, so the loop has to
		// return straight after it.
		if (fs->cursor >= (f32)fs->frames) {
			s_release(fs);
			return;
		}
		f32 scale = s_envelopeScale(fs);
		// Pan 64 at full level gives about 0.99 left and 1.0 right after the clamp; pan 0 silences
		// the right side and pan 127 the left.
		f32 l = 2.0f * (1.0f - panPos) * scale * base;
		f32 r = 2.0f * panPos * scale * base;
		l = l < 1.0f ? l : 1.0f;
		r = r < 1.0f ? r : 1.0f;
		u32 at = (u32)fs->cursor;
		// Guards the index against rounding, as a large frame count may not be exact as a float.
		if (at >= fs->frames) {
			at = fs->frames - 1;
		}
		s32 sl = (s32)(l * fs->pcm[at * 2]);
		s32 sr = (s32)(r * fs->pcm[at * 2 + 1]);
		if (send > 0.0f) {
			// Taken after volume, pan and envelope, so the echo follows the sound as it is heard.
			acc[i][0] += (s32)(sl * send);
			acc[i][1] += (s32)(sr * send);
		}
		dst[i * 2] = s_sat(dst[i * 2] + sl);
		dst[i * 2 + 1] = s_sat(dst[i * 2 + 1] + sr);
		fs->cursor += fs->step;
		if (fs->releasing) {
			fs->release_elapsed_frames++;
			if (fs->release_elapsed_frames >= fs->release_frames) {
				s_release(fs);
				return;
			}
		} else {
			fs->age_frames++;
		}
		// Also runs during a release, so a looped sound keeps looping while it fades.
		if (fs->has_loop && fs->loop_start_frame < fs->loop_end_frame && fs->cursor >= (f32)fs->loop_end_frame) {
			// 0xFFFFFFFF loops without end; other counts drop by one per wrap, and at 0 the sound
			// plays on to its end.
			if (fs->loop_count == 0xFFFFFFFFu || fs->loop_count != 0) {
				if (fs->loop_count != 0xFFFFFFFFu) {
					fs->loop_count--;
				}
				f32 len = (f32)(fs->loop_end_frame - fs->loop_start_frame);
				// Subtracting the length keeps the overshoot: with a loop from 100 to 150, cursor
				// 152.5 becomes 102.5. A large step may need several rounds.
				while (fs->cursor >= (f32)fs->loop_end_frame) {
					fs->cursor -= len;
				}
				if (fs->cursor < (f32)fs->loop_start_frame) {
					fs->cursor = (f32)fs->loop_start_frame;
				}
			}
		}
	}
}

static void s_fxMixInto(s16 *dst, u32 frames)
{
	for (u32 i = 0; i < frames; i++) {
		for (s32 b = 0; b < FX_BUSES; b++) {
			s16 *d = s_FileSoundFxDelay[b][s_FileSoundFxWritePos[b]];
			for (s32 c = 0; c < 2; c++) {
				// What was stored here 4096 frames ago, about 186 ms at 22050 Hz. It is heard now
				// and goes back in weakened, together with the new send.
				s16 old = d[c];
				dst[i * 2 + c] = s_sat(dst[i * 2 + c] + (s32)(old * s_ReturnGain[b]));
				// The cast drops the fraction, so a tail really reaches zero: on bus 0 a sample of
				// 10 goes to 3, 1 and then 0.
				s16 next = s_sat((s32)(old * s_Feedback[b]) + s_FileSoundFxSend[b][i][c]);
				// Adds one when a zero becomes non-zero, takes one off for the reverse, and
				// otherwise changes nothing.
				s_FxNonZero += (next != 0) - (old != 0);
				d[c] = next;
			}
			s_FileSoundFxWritePos[b] = (s_FileSoundFxWritePos[b] + 1) % FX_FRAMES;
		}
	}
}

void audioMixFileSoundsInto(s16 *dst, u32 frames)
{
	if (!dst) {
		return;
	}
	// The send buffers hold this many frames, so one call mixes no more and leaves the rest of dst
	// as it was.
	if (frames > FX_FRAMES) {
		frames = FX_FRAMES;
	}
	for (s32 b = 0; b < FX_BUSES; b++) {
		memset(s_FileSoundFxSend[b], 0, frames * sizeof(s_FileSoundFxSend[b][0]));
	}
	for (audio_file_sound_s &fs : s_FileSounds) {
		if ((fs.state.state == 1 || fs.state.state == 2) && fs.pcm && fs.frames) {
			s_mixSlot(&fs, dst, frames);
		}
	}
	// Runs even when no slot plays, since that is how the remaining echo fades out.
	s_fxMixInto(dst, frames);
}
