/*
 * The compact-MIDI sequence reader: up to 16 tracks of (delta, event)
 * pairs, read one event at a time in time order (the lower track first on a
 * tie). The channel of every channel event is its track number.
 *
 * The byte stream is compressed: 0xFE 0xFE is one byte 0xFE, and
 * 0xFE hi lo n stands for n bytes copied literally from hi*256 + lo bytes
 * before the 0xFE. A loop-end event keeps its remaining count in the data
 * itself, so playing a sequence consumes it; a new reader on a freshly
 * loaded copy starts the counts afresh.
 *
 * Sequences are outside data. `n_alCSeqNew` reads every track to its end
 * once (loops not taken, nothing written) and refuses the sequence if any
 * read, back-reference or loop jump would leave the data, a track does not
 * end, or the header is wrong. The reader also checks every byte it reads,
 * so a loop jump that lands somewhere odd can only end its track; and a
 * loop that jumps back again and again without any time passing stops
 * looping after 64 jumps, so a player is never stuck at one instant.
 */
#include <string.h>

#include "lib/naudio/n_libaudio.h"
#include "system.h"

#define MAX_IDLE_JUMPS 64

namespace {

struct TrackReader {
	ALCSeq *seq;
	s32 track;
	bool dryRun; // the load-time walk: no loops taken, nothing written
	bool fault;
};

u8 *s_dataStart(const ALCSeq *seq)
{
	return (u8 *)seq->base;
}

bool s_inData(const ALCSeq *seq, const u8 *p, u64 n)
{
	const u8 *start = s_dataStart(seq);
	return p >= start && p <= seq->end && (u64)(seq->end - p) >= n;
}

bool s_getByte(TrackReader &r, u8 *out)
{
	ALCSeq *seq = r.seq;
	s32 t = r.track;
	if (seq->curBULen[t]) {
		if (!s_inData(seq, seq->curBUPtr[t], 1)) {
			return r.fault = true, false;
		}
		*out = *seq->curBUPtr[t]++;
		seq->curBULen[t]--;
		return true;
	}
	if (!s_inData(seq, seq->curLoc[t], 1)) {
		return r.fault = true, false;
	}
	u8 *fe = seq->curLoc[t];
	u8 b = *seq->curLoc[t]++;
	if (b == AL_CMIDI_BLOCK_CODE) {
		if (!s_inData(seq, seq->curLoc[t], 1)) {
			return r.fault = true, false;
		}
		u8 hi = *seq->curLoc[t]++;
		if (hi != AL_CMIDI_BLOCK_CODE) {
			if (!s_inData(seq, seq->curLoc[t], 2)) {
				return r.fault = true, false;
			}
			u8 lo = *seq->curLoc[t]++;
			u8 len = *seq->curLoc[t]++;
			u64 back = ((u64)hi << 8) + lo;
			u64 at = (u64)(fe - s_dataStart(seq));
			if (len == 0 || back > at || !s_inData(seq, fe - back, len)) {
				return r.fault = true, false;
			}
			seq->curBUPtr[t] = fe - back;
			seq->curBULen[t] = len;
			*out = *seq->curBUPtr[t]++;
			seq->curBULen[t]--;
			return true;
		}
	}
	*out = b;
	return true;
}

// Standard MIDI variable-length number, at most four bytes.
bool s_readVarLen(TrackReader &r, u32 *out)
{
	u32 v = 0;
	for (s32 i = 0; i < 4; i++) {
		u8 c;
		if (!s_getByte(r, &c)) {
			return false;
		}
		v = (v << 7) | (c & 0x7F);
		if (!(c & 0x80)) {
			*out = v;
			return true;
		}
	}
	r.fault = true;
	return false;
}

void s_endTrack(ALCSeq *seq, s32 t, N_ALEvent *evt)
{
	seq->validTracks &= ~(1u << t);
	evt->type = seq->validTracks ? AL_TRACK_END : AL_SEQ_END_EVT;
}

void s_loopEnd(TrackReader &r, s32 loops, N_ALEvent *evt)
{
	ALCSeq *seq = r.seq;
	s32 t = r.track;
	u8 *p = seq->curLoc[t];
	if (!s_inData(seq, p, 6)) {
		r.fault = true;
		return;
	}
	u8 loopCount = p[0];
	u8 remaining = p[1];
	u32 distance = ((u32)p[2] << 24) | ((u32)p[3] << 16) | ((u32)p[4] << 8) | p[5];
	u8 *eventEnd = p + 6;
	u64 endAt = (u64)(eventEnd - s_dataStart(seq));
	bool targetOk = distance > 0 && distance <= endAt && endAt - distance >= AL_CSEQ_HEADER_SIZE;

	if (r.dryRun) {
		if (!targetOk) {
			r.fault = true;
			return;
		}
		seq->curLoc[t] = eventEnd;
	} else if (loops && remaining != 0 && targetOk && seq->idleJumps[t] < MAX_IDLE_JUMPS) {
		if (remaining != 0xFF) {
			p[1] = remaining - 1;
		}
		seq->curLoc[t] = eventEnd - distance;
		seq->idleJumps[t]++;
	} else {
		if (loops && remaining != 0 && seq->idleJumps[t] >= MAX_IDLE_JUMPS) {
			static bool s_logged = false;
			if (!s_logged) {
				s_logged = true;
				sysLogPrintf(LOG_WARNING, "AUDIO: sequence track %d loops without time passing; loop not taken", t);
			}
		}
		p[1] = loopCount;
		seq->curLoc[t] = eventEnd;
	}
	seq->lastStatus[t] = 0;
	evt->type = AL_CSP_LOOPEND;
	evt->msg.loop.ticks = 0;
	evt->msg.loop.value = 0;
}

// Reads one event of the track into evt. On a fault the track ends.
void s_getTrackEvent(TrackReader &r, N_ALEvent *evt, s32 loops)
{
	ALCSeq *seq = r.seq;
	s32 t = r.track;
	u8 b;
	if (!s_getByte(r, &b)) {
		return;
	}

	if (b == AL_MIDI_Meta) {
		u8 type;
		if (!s_getByte(r, &type)) {
			return;
		}
		switch (type) {
		case AL_MIDI_META_TEMPO:
			evt->type = AL_TEMPO_EVT;
			evt->msg.tempo.status = b;
			evt->msg.tempo.type = type;
			evt->msg.tempo.len = 3;
			if (!s_getByte(r, &evt->msg.tempo.byte1) || !s_getByte(r, &evt->msg.tempo.byte2) ||
				!s_getByte(r, &evt->msg.tempo.byte3)) {
				return;
			}
			seq->lastStatus[t] = 0;
			break;
		case AL_MIDI_META_EOT:
			s_endTrack(seq, t, evt);
			break;
		case AL_CMIDI_LOOPSTART_CODE: {
			u8 hi, lo;
			if (!s_getByte(r, &hi) || !s_getByte(r, &lo)) {
				return;
			}
			evt->type = AL_CSP_LOOPSTART;
			evt->msg.loop.value = (u16)((hi << 8) | lo);
			seq->lastStatus[t] = 0;
			break;
		}
		case AL_CMIDI_LOOPEND_CODE:
			s_loopEnd(r, loops, evt);
			break;
		default:
			evt->type = AL_CSEQ_UNKNOWN_META;
			break;
		}
		return;
	}

	evt->type = AL_SEQ_MIDI_EVT;
	ALMIDIEvent *m = &evt->msg.midi;
	if (b & 0x80) {
		m->status = (u8)((b & 0xF0) | t);
		if (!s_getByte(r, &m->byte1)) {
			return;
		}
		seq->lastStatus[t] = m->status;
	} else {
		m->status = seq->lastStatus[t];
		m->byte1 = b;
	}
	m->byte2 = 0;
	m->duration = 0;
	u8 kind = m->status & 0xF0;
	if (kind != AL_MIDI_ProgramChange && kind != AL_MIDI_ChannelPressure) {
		if (!s_getByte(r, &m->byte2)) {
			return;
		}
		if (kind == AL_MIDI_NoteOn && !s_readVarLen(r, &m->duration)) {
			return;
		}
	}
}

// Reads each track to its end without taking loops or writing anything.
bool s_validate(ALCSeq *seq, const char **why, s32 *badTrack)
{
	*badTrack = -1;
	u64 size = (u64)(seq->end - s_dataStart(seq));
	if (size < AL_CSEQ_HEADER_SIZE) {
		*why = "shorter than its header";
		return false;
	}
	ALCMidiHdr hdr;
	memcpy(&hdr, s_dataStart(seq), sizeof(hdr));
	if (hdr.division == 0) {
		*why = "zero ticks per quarter note";
		return false;
	}
	for (s32 t = 0; t < AL_CMIDI_TRACKS; t++) {
		if (!hdr.trackOffset[t]) {
			continue;
		}
		*badTrack = t;
		if (hdr.trackOffset[t] < AL_CSEQ_HEADER_SIZE || hdr.trackOffset[t] >= size) {
			*why = "track offset outside the data";
			return false;
		}
		seq->curLoc[t] = s_dataStart(seq) + hdr.trackOffset[t];
		seq->curBULen[t] = 0;
		seq->curBUPtr[t] = nullptr;
		seq->lastStatus[t] = 0;
		seq->validTracks = 1u << t;

		TrackReader r = {seq, t, true, false};
		N_ALEvent evt;
		u32 delta;
		while (!r.fault && (seq->validTracks & (1u << t))) {
			if (!s_readVarLen(r, &delta)) {
				break;
			}
			s_getTrackEvent(r, &evt, 0);
		}
		if (r.fault) {
			*why = "a read, back-reference or loop jump leaves the data, or the track does not end";
			return false;
		}
	}
	*badTrack = -1;
	return true;
}

} // namespace

s32 n_alCSeqNew(ALCSeq *seq, u8 *data, u32 size)
{
	memset(seq, 0, sizeof(*seq));
	seq->base = (ALCMidiHdr *)data;
	seq->end = data ? data + size : nullptr;
	seq->deltaFlag = 1;

	const char *why = "no data";
	s32 badTrack = -1;
	bool ok = data && ((uintptr_t)data & 3) == 0 && s_validate(seq, &why, &badTrack);
	if (data && ((uintptr_t)data & 3)) {
		why = "not 4-byte aligned in memory";
	}
	for (s32 t = 0; t < AL_CMIDI_TRACKS; t++) {
		seq->curLoc[t] = nullptr;
		seq->curBUPtr[t] = nullptr;
		seq->curBULen[t] = 0;
		seq->lastStatus[t] = 0;
		seq->evtDeltaTicks[t] = 0;
		seq->idleJumps[t] = 0;
	}
	seq->validTracks = 0;
	if (!ok) {
		if (badTrack >= 0) {
			sysLogPrintf(LOG_WARNING, "AUDIO: sequence refused: track %d: %s", badTrack, why);
		} else {
			sysLogPrintf(LOG_WARNING, "AUDIO: sequence refused: %s", why);
		}
		return 0;
	}

	for (s32 t = 0; t < AL_CMIDI_TRACKS; t++) {
		if (seq->base->trackOffset[t]) {
			seq->validTracks |= 1u << t;
			seq->curLoc[t] = data + seq->base->trackOffset[t];
			TrackReader r = {seq, t, false, false};
			if (!s_readVarLen(r, &seq->evtDeltaTicks[t])) {
				seq->validTracks &= ~(1u << t);
			}
		}
	}
	seq->qnpt = 1.0f / (f32)seq->base->division;
	return 1;
}

s32 __alCSeqNextDelta(ALCSeq *seq, s32 *pDeltaTicks)
{
	if (!seq->validTracks) {
		return 0;
	}
	u32 first = 0xFFFFFFFF;
	for (s32 i = 0; i < AL_CMIDI_TRACKS; i++) {
		if (seq->validTracks & (1u << i)) {
			if (seq->deltaFlag) {
				seq->evtDeltaTicks[i] -= seq->lastDeltaTicks;
			}
			if (seq->evtDeltaTicks[i] < first) {
				first = seq->evtDeltaTicks[i];
			}
		}
	}
	seq->deltaFlag = 0;
	*pDeltaTicks = (s32)first;
	return 1;
}

void n_alCSeqNextEvent(ALCSeq *seq, N_ALEvent *evt, s32 loops)
{
	if (!seq->validTracks) {
		evt->type = AL_SEQ_END_EVT;
		evt->msg.midi.ticks = 0;
		return;
	}

	s32 firstTrack = -1;
	u32 first = 0;
	for (s32 i = 0; i < AL_CMIDI_TRACKS; i++) {
		if (seq->validTracks & (1u << i)) {
			if (seq->deltaFlag) {
				seq->evtDeltaTicks[i] -= seq->lastDeltaTicks;
			}
			if (firstTrack < 0 || seq->evtDeltaTicks[i] < first) {
				first = seq->evtDeltaTicks[i];
				firstTrack = i;
			}
		}
	}

	TrackReader r = {seq, firstTrack, false, false};
	s_getTrackEvent(r, evt, loops);
	if (r.fault) {
		static bool s_logged = false;
		if (!s_logged) {
			s_logged = true;
			sysLogPrintf(LOG_WARNING, "AUDIO: sequence track %d reads outside its data; track ended", firstTrack);
		}
		s_endTrack(seq, firstTrack, evt);
	}
	evt->msg.midi.ticks = (s32)first;
	seq->lastTicks += first;
	seq->lastDeltaTicks = first;

	if (evt->type != AL_TRACK_END && evt->type != AL_SEQ_END_EVT) {
		u32 delta;
		if (s_readVarLen(r, &delta)) {
			seq->evtDeltaTicks[firstTrack] += delta;
			if (delta) {
				seq->idleJumps[firstTrack] = 0;
			}
		} else {
			// The next event cannot be reached: the track ends there.
			seq->validTracks &= ~(1u << firstTrack);
		}
	}
	seq->deltaFlag = 1;
}
