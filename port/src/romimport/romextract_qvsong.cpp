/*
 * Song archives from the sequence table.
 *
 * At boot (phase BOOT_PHASE_EMIT_SONG) every table entry is read (inflated
 * when compressed), parsed as a compact-MIDI sequence and written with
 * "music.ini" and a manifest as a typed asset archive holding
 * "sequence.mid" (format 0) and "sequence.json" (every parsed event).
 * Entries run in parallel on the boot pool with their own parser and
 * buffers; the counters are atomic. The fast-cache stamp is written only
 * when nothing failed.
 *
 * Compact MIDI: 16 big-endian track offsets and the division, then track
 * data read through back references (0xFE 0xFE is one 0xFE; 0xFE h l n
 * repeats the n bytes starting h*256+l bytes before the 0xFE, taken
 * literally). Events carry no note-offs: a note-on has a duration. The
 * sequence is outside data: a reference before its start, a read past its
 * end, a number over 4 bytes or a tick past 32 bits makes it invalid.
 *
 * Index:
 *   [SECTION] parser
 *   [SECTION] export
 *   [SECTION] one song
 *   [SECTION] the walk
 */
#include "romextract_qvsong.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "lib/vzip.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// [SECTION] parser

namespace {

// 16 track offsets of 4 bytes each plus the 4-byte division: 16 * 4 + 4 = 68. s_seqParserInit
// tests the length against this before it reads any header field.
constexpr u32 k_HeaderLen = 68;

// Reads four bytes without a bounds check, so the caller must know that at + 3 lies inside the
// data.
u32 s_be32(const u8 *d, u32 at)
{
	return (u32)d[at] << 24 | (u32)d[at + 1] << 16 | (u32)d[at + 2] << 8 | d[at + 3];
}

// One parsed event. Fields that a type does not use stay 0, and s_jsonEvent prints them all the
// same.
struct qvsong_seq_evt_t {
	u32 type = 0;
	u32 tick = 0;
	u32 track = 0;
	u32 status = 0, byte1 = 0, byte2 = 0;
	u8 tempo[3] = {};
	u32 duration = 0;
	u32 loopCount = 0;
};

// Read state of one track. While refLeft is above 0 the bytes come from refPos and pos stands
// still just behind the reference. delta is the wait from the parser's current tick to this
// track's next event. running is the last status byte, 0 when there is none.
struct qvsong_seq_track_t {
	u32 pos = 0;
	u32 refPos = 0, refLeft = 0;
	u64 delta = 0;
	u8 running = 0;
};

// The parser borrows seq and does not free it, so the data must outlive the parser.
struct qvsong_seq_parser_t {
	const u8 *seq = nullptr;
	u32 len = 0;
	qvsong_seq_track_t tracks[16];
	// Bit i is set while track i still has events to read; an unused track's bit is never set.
	u32 live = 0;
	u32 tick = 0;
	u32 division = 0;
};

/* The next byte of a track through its back references; false past the data. */
bool s_seqGetByte(qvsong_seq_parser_t *p, qvsong_seq_track_t *t, u8 *out)
{
	// Repeated bytes go out untested, so a 0xFE among them is plain data and references cannot
	// nest. No bounds check is needed here because the whole range was checked when the reference
	// was opened.
	if (t->refLeft > 0) {
		*out = p->seq[t->refPos++];
		t->refLeft--;
		return true;
	}
	if (t->pos >= p->len) {
		return false;
	}
	// The distance of a back reference counts from the 0xFE itself, so its position is kept before
	// pos moves on.
	const u32 at = t->pos;
	const u8 b = p->seq[t->pos++];
	if (b != 0xFE) {
		*out = b;
		return true;
	}
	if (t->pos >= p->len) {
		return false;
	}
	if (p->seq[t->pos] == 0xFE) {
		t->pos++;
		*out = 0xFE;
		return true;
	}
	// The sum is taken in 64 bits so that it cannot wrap for a position close to the 32-bit limit.
	if ((u64)t->pos + 3 > p->len) {
		return false;
	}
	const u32 back = (u32)p->seq[t->pos] << 8 | p->seq[t->pos + 1];
	const u32 n = p->seq[t->pos + 2];
	t->pos += 3;
	// Each test guards a later step: n == 0 would make refLeft wrap to a huge count, back > at
	// would wrap the start position, and the last test keeps the repeated range inside the data.
	if (n == 0 || back > at || (u64)(at - back) + n > p->len) {
		return false;
	}
	// Example: 0xFE at 200 followed by 00 10 04 gives back = 16 and n = 4. The byte at 184 is
	// returned now, refPos becomes 185, refLeft 3, and pos waits at 204.
	t->refPos = at - back;
	t->refLeft = n - 1;
	*out = p->seq[t->refPos++];
	return true;
}

// Seven bits per byte, highest group first, with the top bit set on every byte but the last. 0x83
// 0x60 gives 3 << 7 | 0x60 = 480. Four bytes hold at most 0x0FFFFFFF. *out is written only on
// success.
bool s_seqReadVarLen(qvsong_seq_parser_t *p, qvsong_seq_track_t *t, u32 *out)
{
	u32 v = 0;
	for (s32 i = 0; i < 4; i++) {
		u8 b;
		if (!s_seqGetByte(p, t, &b)) {
			return false;
		}
		v = v << 7 | (b & 0x7F);
		if (!(b & 0x80)) {
			*out = v;
			return true;
		}
	}
	return false;
}

// Resets the parser, checks the header and reads the first delta of each used track, which
// s_seqNextEvent needs before it can choose one. A header without any used track is valid and
// yields no events.
bool s_seqParserInit(qvsong_seq_parser_t *p, const u8 *seq, u32 len)
{
	*p = qvsong_seq_parser_t();
	p->seq = seq;
	p->len = len;
	if (!seq || len < k_HeaderLen) {
		return false;
	}
	p->division = s_be32(seq, 64);
	// The MIDI file's division field has 16 bits, and a set top bit there means SMPTE timing
	// instead of ticks per quarter note, so 32767 is the largest usable value.
	if (p->division < 1 || p->division > 32767) {
		return false;
	}
	for (u32 i = 0; i < 16; i++) {
		const u32 off = s_be32(seq, 4 * i);
		// Offset 0 marks an unused track.
		if (off == 0) {
			continue;
		}
		if (off >= len) {
			return false;
		}
		p->tracks[i].pos = off;
		u32 d;
		if (!s_seqReadVarLen(p, &p->tracks[i], &d)) {
			return false;
		}
		p->tracks[i].delta = d;
		p->live |= 1u << i;
	}
	return true;
}

/* 1 one event in *e, 0 no live track, -1 invalid. */
s32 s_seqNextEvent(qvsong_seq_parser_t *p, qvsong_seq_evt_t *e)
{
	// After -1 a track may have been left in the middle of an event, so the caller must stop and
	// not ask for another one.
	if (p->live == 0) {
		return 0;
	}
	s32 best = -1;
	// Picks the live track with the shortest wait. The strict comparison lets the lowest track
	// number win a tie, which keeps the order of simultaneous events fixed.
	for (s32 i = 0; i < 16; i++) {
		if ((p->live >> i & 1) && (best < 0 || p->tracks[i].delta < p->tracks[best].delta)) {
			best = i;
		}
	}
	const u64 step = p->tracks[best].delta;
	if ((u64)p->tick + step > 0xFFFFFFFFull) {
		return -1;
	}
	// All waits stay relative to p->tick, so the step comes off every live track. Waits of 10, 4
	// and 7 become 6, 0 and 3 while the tick moves on by 4.
	for (s32 i = 0; i < 16; i++) {
		if (p->live >> i & 1) {
			p->tracks[i].delta -= step;
		}
	}
	p->tick += (u32)step;
	qvsong_seq_track_t *t = &p->tracks[best];
	*e = qvsong_seq_evt_t();
	e->tick = p->tick;
	e->track = (u32)best;
	u8 b;
	if (!s_seqGetByte(p, t, &b)) {
		return -1;
	}
	if (b == 0xFF) {
		// A meta event ends running status: the next channel event of this track has to bring its
		// own status byte.
		t->running = 0;
		u8 type;
		if (!s_seqGetByte(p, t, &type)) {
			return -1;
		}
		if (type == 0x51) {
			e->type = QVSONG_SEQ_EVT_TEMPO;
			e->status = 0xFF;
			// The three tempo bytes follow the type directly, with no length byte as in a standard
			// MIDI file.
			for (u8 &x : e->tempo) {
				if (!s_seqGetByte(p, t, &x)) {
					return -1;
				}
			}
		} else if (type == 0x2F) {
			// An ended track has no delta behind it, hence the return before the read at the
			// bottom. The end of the last live track is reported as the end of the sequence.
			p->live &= ~(1u << best);
			e->type = p->live ? QVSONG_SEQ_EVT_TRACK_END : QVSONG_SEQ_EVT_SEQUENCE_END;
			return 1;
		} else if (type == 0x2E) {
			u8 b1, b2;
			if (!s_seqGetByte(p, t, &b1) || !s_seqGetByte(p, t, &b2)) {
				return -1;
			}
			e->type = QVSONG_SEQ_EVT_LOOP_START;
			e->byte1 = b1;
			e->byte2 = b2;
			e->loopCount = (u32)b1 << 8 | b2;
		} else if (type == 0x2D) {
			u8 c, skip;
			if (!s_seqGetByte(p, t, &c)) {
				return -1;
			}
			// These five bytes are not kept, but they must be consumed: the event's delta comes
			// after them.
			for (s32 i = 0; i < 5; i++) {
				if (!s_seqGetByte(p, t, &skip)) {
					return -1;
				}
			}
			e->type = QVSONG_SEQ_EVT_LOOP_END;
			e->loopCount = c;
		} else {
			// An unknown meta type carries no length, so there is no way to find where the next
			// event starts.
			return -1;
		}
	} else {
		u8 status;
		u8 first;
		// A byte with the top bit set is a new status. Any other byte is already the first data
		// byte of an event that reuses the track's last status.
		if (b & 0x80) {
			status = b;
			if (!s_seqGetByte(p, t, &first)) {
				return -1;
			}
		} else {
			if (t->running == 0) {
				return -1;
			}
			status = t->running;
			first = b;
		}
		t->running = status;
		e->type = QVSONG_SEQ_EVT_MIDI;
		// The channel is the track number, whatever the low four bits of the status say: 0x93 on
		// track 5 becomes 0x95.
		e->status = (u32)((status & 0xF0) | (u32)best);
		e->byte1 = first;
		const u32 hi = status & 0xF0;
		// Program change (0xC0) and channel pressure (0xD0) have one data byte; byte2 stays 0 for
		// them.
		if (hi != 0xC0 && hi != 0xD0) {
			u8 second;
			if (!s_seqGetByte(p, t, &second)) {
				return -1;
			}
			e->byte2 = second;
		}
		if (hi == 0x90 && !s_seqReadVarLen(p, t, &e->duration)) {
			return -1;
		}
	}
	u32 d;
	if (!s_seqReadVarLen(p, t, &d)) {
		return -1;
	}
	// The step above brought this track's wait down to 0, so it is now exactly d.
	t->delta += d;
	return 1;
}

// [SECTION] export

struct qvsong_midi_evt_t {
	// One event ready for the MIDI file. Only the first count bytes are written; the longest case,
	// a tempo event, fills all 6. order is the sequence in which events were created.
	u32 tick;
	u32 order;
	u8 count;
	u8 bytes[6];
};

// Ties go by creation order. If a note of 48 ticks starts at 0 and the same key is struck again at
// 48, the first note's off was created earlier and so comes before the new note-on instead of
// cutting it short.
bool s_midiEvtCmp(const qvsong_midi_evt_t &a, const qvsong_midi_evt_t &b)
{
	return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
}

// The inverse of s_seqReadVarLen, but for all 32 bits, which need up to five groups. Groups are
// collected lowest first and written in reverse: 480 is stored as 60, 83 and goes out as 83 60. A
// value of 0 still writes one byte.
void s_putVarLen(std::vector<u8> &out, u32 v)
{
	u8 tmp[5];
	s32 n = 0;
	tmp[n++] = (u8)(v & 0x7F);
	while (v >>= 7) {
		tmp[n++] = (u8)(0x80 | (v & 0x7F));
	}
	while (n > 0) {
		out.push_back(tmp[--n]);
	}
}

void s_put32(std::vector<u8> &out, u32 v)
{
	out.push_back((u8)(v >> 24));
	out.push_back((u8)(v >> 16));
	out.push_back((u8)(v >> 8));
	out.push_back((u8)v);
}

// Expects events sorted by tick: the unsigned difference to the last tick would wrap if one went
// back. The track is built first because its length stands in front of its data.
std::vector<u8> s_buildMidiFile(const std::vector<qvsong_midi_evt_t> &events, u32 division)
{
	std::vector<u8> track;
	u32 last = 0;
	for (const qvsong_midi_evt_t &e : events) {
		s_putVarLen(track, e.tick - last);
		last = e.tick;
		track.insert(track.end(), e.bytes, e.bytes + e.count);
	}
	// Delta 0 and the end-of-track meta event, which the standard requires at the end of a track.
	const u8 end[4] = {0x00, 0xFF, 0x2F, 0x00};
	track.insert(track.end(), end, end + 4);
	std::vector<u8> out = {'M', 'T', 'h', 'd'};
	s_put32(out, 6);
	// Format 0, one track, then the division in two bytes.
	const u8 head[6] = {0, 0, 0, 1, (u8)(division >> 8), (u8)division};
	out.insert(out.end(), head, head + 6);
	const u8 mtrk[4] = {'M', 'T', 'r', 'k'};
	out.insert(out.end(), mtrk, mtrk + 4);
	s_put32(out, (u32)track.size());
	out.insert(out.end(), track.begin(), track.end());
	return out;
}

const char *s_typeName(u32 type)
{
	switch (type) {
	case QVSONG_SEQ_EVT_MIDI: return "midi";
	case QVSONG_SEQ_EVT_TEMPO: return "tempo";
	case QVSONG_SEQ_EVT_SEQUENCE_END: return "sequence_end";
	case QVSONG_SEQ_EVT_TRACK_END: return "track_end";
	case QVSONG_SEQ_EVT_LOOP_START: return "loop_start";
	case QVSONG_SEQ_EVT_LOOP_END: return "loop_end";
	default: return "unknown";
	}
}

const char *s_statusName(u32 status)
{
	// Tested before the mask below, which would turn 0xFF into 0xF0 and lose the difference.
	if (status == 0xFF) {
		return "meta";
	}
	switch (status & 0xF0) {
	case 0x80: return "note_off";
	case 0x90: return "note_on";
	case 0xB0: return "control_change";
	case 0xC0: return "program_change";
	case 0xD0: return "channel_pressure";
	case 0xE0: return "pitch_bend";
	default: return "none";
	}
}

void s_jsonEvent(std::string &out, const qvsong_seq_evt_t &e, bool first)
{
	// Microseconds per quarter note: the bytes 07 A1 20 give 500000, which is 120 beats a minute.
	const u32 tempo = e.type == QVSONG_SEQ_EVT_TEMPO ? (u32)e.tempo[0] << 16 | (u32)e.tempo[1] << 8 | e.tempo[2] : 0;
	char line[320];
	// The separator goes in front of every event but the first, so the list has no trailing comma.
	// The longest possible line is about 270 characters and fits the buffer.
	snprintf(line, sizeof(line),
			"%s    { \"tick\": %u, \"track\": %u, \"type\": \"%s\", \"status\": %u, \"status_name\": \"%s\", "
			"\"channel\": %u, \"byte1\": %u, \"byte2\": %u, \"duration\": %u, \"tempo_us\": %u, \"loop_count\": %u }",
			first ? "" : ",\n", e.tick, e.track, s_typeName(e.type), e.status, s_statusName(e.status), e.status & 15,
			e.byte1, e.byte2, e.duration, tempo, e.loopCount);
	out += line;
}

} // namespace

// Returns 0 with *midi and *json allocated by malloc for the caller to free, or -1 with both null
// and the other outputs 0. The outputs are overwritten at the start, so they must not hold memory
// the caller still owns.
s32 romExtractQvsongExportSequence(const u8 *seq, u32 len, u8 **midi, u32 *midiLen, char **json, u32 *jsonLen,
		u32 *division, u32 *eventCount, s32 *loops)
{
	*midi = nullptr;
	*json = nullptr;
	*midiLen = *jsonLen = *division = *eventCount = 0;
	*loops = 0;
	qvsong_seq_parser_t p;
	if (!s_seqParserInit(&p, seq, len)) {
		return -1;
	}
	std::string js;
	char head[160];
	snprintf(head, sizeof(head),
			"{\n  \"qv_kind\": \"song_sequence\",\n  \"qv_schema_version\": 1,\n  \"division\": %u,\n  \"events\": [\n",
			p.division);
	js = head;
	std::vector<qvsong_midi_evt_t> events;
	events.reserve(1024);
	u32 order = 0, parsed = 0;
	bool looped = false;
	for (;;) {
		qvsong_seq_evt_t e;
		const s32 r = s_seqNextEvent(&p, &e);
		if (r < 0) {
			return -1;
		}
		// Reached only when no track was in use from the start, since the loop otherwise leaves at
		// the end of the sequence. The result is then a valid file without events.
		if (r == 0) {
			break;
		}
		// Bounds the work and memory a sequence can demand. Every parsed event counts once,
		// including loops and track ends that put nothing in the MIDI file.
		if (++parsed > QVSONG_MAX_EVENTS) {
			return -1;
		}
		if (e.type == QVSONG_SEQ_EVT_TEMPO) {
			// Adds the length byte 03 that the compact form leaves out.
			events.push_back({e.tick, order++, 6, {0xFF, 0x51, 0x03, e.tempo[0], e.tempo[1], e.tempo[2]}});
		} else if (e.type == QVSONG_SEQ_EVT_MIDI) {
			const u32 hi = e.status & 0xF0;
			const u8 n = (hi == 0xC0 || hi == 0xD0) ? 2 : 3;
			events.push_back({e.tick, order++, n, {(u8)e.status, (u8)e.byte1, (u8)e.byte2, 0, 0, 0}});
			// The note's duration becomes a separate note-off on the same channel: 0x95 at tick
			// 100 with duration 24 gives 0x85 at tick 124.
			if (hi == 0x90) {
				if ((u64)e.tick + e.duration > 0xFFFFFFFFull) {
					return -1;
				}
				events.push_back({e.tick + e.duration, order++, 3, {(u8)(0x80 | (e.status & 15)), (u8)e.byte1, 0, 0, 0, 0}});
			}
		} else if (e.type == QVSONG_SEQ_EVT_LOOP_START || e.type == QVSONG_SEQ_EVT_LOOP_END) {
			// Loop points appear only in the JSON and in the loops flag; the MIDI file plays
			// straight through.
			looped = true;
		}
		s_jsonEvent(js, e, parsed == 1);
		if (e.type == QVSONG_SEQ_EVT_SEQUENCE_END) {
			break;
		}
	}
	js += "\n  ]\n}\n";
	// Note-offs were added together with their note-on, ahead of events that come sooner, so the
	// list has to be sorted before deltas are taken.
	std::stable_sort(events.begin(), events.end(), s_midiEvtCmp);
	const std::vector<u8> file = s_buildMidiFile(events, p.division);
	*midi = (u8 *)malloc(file.size());
	*json = (char *)malloc(js.size() + 1);
	if (!*midi || !*json) {
		free(*midi);
		free(*json);
		*midi = nullptr;
		*json = nullptr;
		return -1;
	}
	memcpy(*midi, file.data(), file.size());
	// Copies the terminating null too, while *jsonLen leaves it out.
	memcpy(*json, js.c_str(), js.size() + 1);
	*midiLen = (u32)file.size();
	*jsonLen = (u32)js.size();
	*division = p.division;
	*eventCount = parsed;
	*loops = looped ? 1 : 0;
	return 0;
}

// [SECTION] one song

namespace {

// Entry names for the up-to-date check. The list is passed without a count, so the null must stay
// last.
const char *const k_SongMembers[] = {"music.ini", "_meta/manifest.json", "sequence.mid", "sequence.json", nullptr};

// Releases one song's buffers at every return of s_emitOneSong. A pointer that was never set is
// null, which free accepts.
struct SongBuffers {
	u8 *seq = nullptr;
	u8 *midi = nullptr;
	char *json = nullptr;
	~SongBuffers()
	{
		free(seq);
		free(midi);
		free(json);
	}
};

// Returns 0 when there is nothing to write, -1 on failure, otherwise the archive writer's result;
// s_songItem hands this value to the counters.
s32 s_emitOneSong(s32 slot, u32 romaddr, u32 binlen, u32 ziplen, const u8 *seg, u32 segSize, const char *folder, s32 force)
{
	if (binlen == 0) {
		return 0;
	}
	char catalogId[128], slug[64], rel[FS_PATH_MAX + 100], full[FS_PATH_MAX + 100];
	catalogReadableSongId(slot, catalogId, sizeof(catalogId));
	if (!fsIdToFileName(catalogId, slug, sizeof(slug))) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: no file name for slot=%d", slot);
		return -1;
	}
	snprintf(rel, sizeof(rel), "%s/%s.qvsong", folder, slug);
	// Cleared first so that an empty string shows a failed path lookup: the up-to-date check is
	// then passed over and the song is refused before writing.
	full[0] = '\0';
	fsFullPath(rel, full, sizeof(full));
	if (!force && full[0] && romExtractQvArchiveIsCurrent(full, k_SongMembers, "_meta/manifest.json", "\"qv_kind\"")) {
		return 0;
	}
	// The entry's stored size. A ziplen of 0 means that the data is not compressed.
	const u32 slice = ziplen ? ziplen : binlen;
	// Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the test.
	if ((u64)romaddr + slice > segSize) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: slot=%d slice len=%u past segment (romaddr=0x%x size=0x%x)", slot,
				slice, romaddr, segSize);
		return -1;
	}
	SongBuffers buf;
	u32 seqLen = binlen;
	if (ziplen) {
		buf.seq = (u8 *)malloc((size_t)binlen + 64);
		if (!buf.seq) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: malloc failed for slot=%d inflated len=%u", slot, binlen);
			return -1;
		}
		const s32 n = vzipInflate(seg + romaddr, ziplen, buf.seq, binlen + 64, nullptr);
		if (n <= 0 || (u32)n > binlen + 64) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: vzip inflate failed for slot=%d ziplen=%u binlen=%u", slot,
					ziplen, binlen);
			return -1;
		}
		// The parser gets the length actually inflated, which may differ from the table's binlen
		// by up to the 64 spare bytes above it.
		seqLen = (u32)n;
	} else {
		buf.seq = (u8 *)malloc(binlen);
		if (!buf.seq) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: malloc failed for slot=%d seq len=%u", slot, binlen);
			return -1;
		}
		memcpy(buf.seq, seg + romaddr, binlen);
	}
	u32 midiLen = 0, jsonLen = 0, division = 0, events = 0;
	s32 loops = 0;
	if (romExtractQvsongExportSequence(buf.seq, seqLen, &buf.midi, &midiLen, &buf.json, &jsonLen, &division, &events,
				&loops) != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: sequence export failed for slot=%d seq_len=%u", slot, seqLen);
		return -1;
	}
	const char *format = ziplen ? "TOVAN_CMIDI_VZIP" : "TOVAN_CMIDI";
	const std::string jId = romExtractQvJsonText(catalogId), iId = romExtractQvIniText(catalogId);
	char manifest[1200];
	int n = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"song\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"source_format\": \"%s\",\n"
			"  \"format\": \"MIDI\",\n  \"midi\": \"sequence.mid\",\n  \"events\": \"sequence.json\",\n  \"midi_size\": %u,\n"
			"  \"events_size\": %u,\n  \"division\": %u,\n  \"event_count\": %u,\n  \"binlen\": %u,\n  \"ziplen\": %u,\n"
			"  \"loops\": %s,\n  \"source_index\": %d,\n  \"source_offset\": %u\n}\n",
			jId.c_str(), format, midiLen, jsonLen, division, events, binlen, ziplen, loops ? "true" : "false", slot, romaddr);
	// snprintf returns the length the full text would have, so a value at or above the buffer size
	// means it was cut. Such a manifest is refused rather than written.
	if (n < 0 || n >= (int)sizeof(manifest)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: manifest.json snprintf truncated for slot=%d", slot);
		return -1;
	}
	// Kept apart because n is reused for the ini text below.
	const u32 manifestLen = (u32)n;
	char ini[768];
	n = snprintf(ini, sizeof(ini),
			"[music]\ncatalog_id = %s\nsource_format = %s\nformat = MIDI\nmusic_file = sequence.mid\n"
			"midi_file = sequence.mid\nevents_file = sequence.json\nmidi_size = %u\nevents_size = %u\ndivision = %u\n"
			"event_count = %u\nbinlen = %u\nziplen = %u\nloops = %s\nsource_index = %d\nsource_offset = %u\n",
			iId.c_str(), format, midiLen, jsonLen, division, events, binlen, ziplen, loops ? "true" : "false", slot, romaddr);
	if (n < 0 || n >= (int)sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: music.ini snprintf truncated for slot=%d", slot);
		return -1;
	}
	if (!full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: fsFullPath empty for \"%s\"", rel);
		return -1;
	}
	char who[48];
	snprintf(who, sizeof(who), "slot=%d", slot);
	// The members point into buf without owning anything; buf lives until this function returns,
	// after the archive is written.
	const QvArchiveMember members[2] = {{"sequence.mid", buf.midi, midiLen, "midi"}, {"sequence.json", buf.json, jsonLen, "events"}};
	return romExtractQvWriteArchive("LOUDFAIL.EXTRACT.QVSONG", full, "song", catalogId, "romextract_qvsong", "sequences", slot,
			"", "music.ini", ini, (u32)n, manifest, manifestLen, members, 2, who);
}

// [SECTION] the walk

struct qvsong_walk_ctx_t {
	// Shared by all pool workers: everything but the counters in n is only read during the walk.
	const u8 *seg;
	u32 size;
	const char *folder;
	s32 force;
	QvFanoutCounters n;
};

// Reads in the machine's own byte order, unlike s_be32 for the sequence data. memcpy allows any
// alignment.
u16 s_ne16(const u8 *d, u32 at)
{
	u16 v;
	memcpy(&v, d + at, 2);
	return v;
}

u32 s_ne32(const u8 *d, u32 at)
{
	u32 v;
	memcpy(&v, d + at, 4);
	return v;
}

void s_songItem(s32 slot, void *arg)
{
	qvsong_walk_ctx_t *ctx = (qvsong_walk_ctx_t *)arg;
	// The table has a 4-byte header and 8-byte rows: data offset (4), binlen (2), ziplen (2). Slot
	// 3 starts at 28, with its lengths at 32 and 34. The walk has already checked that every row
	// fits.
	const u32 at = 4 + 8 * (u32)slot;
	const s32 r = s_emitOneSong(slot, s_ne32(ctx->seg, at), s_ne16(ctx->seg, at + 4), s_ne16(ctx->seg, at + 6), ctx->seg,
			ctx->size, ctx->folder, ctx->force);
	const s32 done = ctx->n.record(r);
	// Reports every 16th finished song and the last one, not each of them.
	if (done % 16 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

} // namespace

s32 romExtractQvsongWalkTable(const u8 *seg, u32 size, const char *rel, s32 forceRewrite, s32 *written, s32 *skipped,
		s32 *failed)
{
	*written = *skipped = *failed = 0;
	// Also keeps size - 4 below from wrapping.
	if (!seg || size < 4) {
		return -1;
	}
	const u32 count = s_ne16(seg, 0);
	// Every row must lie inside the segment: 36 bytes have room for (36 - 4) / 8 = 4 rows.
	if (count > (size - 4) / 8) {
		return -1;
	}
	qvsong_walk_ctx_t ctx;
	ctx.seg = seg;
	ctx.size = size;
	ctx.folder = rel;
	ctx.force = forceRewrite;
	ctx.n.count = (s32)count;
	// Blocks until the range is finished, which is why ctx can live on this stack frame and the
	// counters can be read right after.
	bootPoolForRangeBlocking(0, (s32)count, s_songItem, &ctx);
	*written = ctx.n.written.load();
	*skipped = ctx.n.skipped.load();
	*failed = ctx.n.failed.load();
	return *written;
}

// Returns the number of songs written, 0 when the segment is absent or the fast cache is current,
// and -1 when the table or the output folders cannot be used.
s32 romExtractAllQvsong(s32 forceRewrite)
{
	const u8 *seg = nullptr;
	u32 size = 0;
	for (s32 i = 0; i < romdataSegmentCount(); i++) {
		const char *name = romdataSegmentGetName(i);
		if (name && strcmp(name, "sequences") == 0) {
			seg = romdataSegmentGetData(i);
			size = seg ? romdataSegmentGetSize(i) : 0;
		}
	}
	if (!seg || size == 0) {
		sysLogPrintf(LOG_NOTE, "romextract qvsong: \"sequences\" segment not loaded (server build or pre-romdata-init); skipping");
		return 0;
	}
	if (size < 2) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVSONG: sequences segment too small (size=%u)", size);
		return -1;
	}
	const u32 count = s_ne16(seg, 0);
	const u32 cap = size >= 4 ? (size - 4) / 8 : 0;
	// Repeats the walk's own check so that the reason gets logged, and before count is used as the
	// progress total.
	if (count > cap) {
		sysLogPrintf(LOG_WARNING,
				"LOUDFAIL.EXTRACT.QVSONG: seqtable count=%u exceeds segment-derived cap %u (seg_size=%u hdr_bytes=%u)", count, cap,
				size, 4u);
		return -1;
	}
	char audioRel[FS_PATH_MAX], audioFull[FS_PATH_MAX], rel[FS_PATH_MAX], fullDir[FS_PATH_MAX];
	if (!romExtractQvOutputDir("LOUDFAIL.EXTRACT.QVSONG", "audio", audioRel, sizeof(audioRel), audioFull, sizeof(audioFull)) ||
			!romExtractQvOutputDir("LOUDFAIL.EXTRACT.QVSONG", "audio/music", rel, sizeof(rel), fullDir, sizeof(fullDir))) {
		return -1;
	}
	// With a current stamp no song is opened at all; the whole table is reported as skipped.
	if (romExtractQvFastCacheCanSkip(QVSONG_CACHE_KIND, fullDir, ".qvsong", forceRewrite)) {
		bootProgressUpdate((s32)count, (s32)count);
		sysLogPrintf(LOG_NOTE, "romextract qvsong: written=0 skipped=%u failed=0 total=%u (out=%s, fast-cache)", count, count, rel);
		return 0;
	}
	bootProgressUpdate(0, (s32)count);
	s32 written = 0, skipped = 0, failed = 0;
	romExtractQvsongWalkTable(seg, size, rel, forceRewrite, &written, &skipped, &failed);
	sysLogPrintf(LOG_NOTE, "romextract qvsong: written=%d skipped=%d failed=%d total=%u (out=%s)", written, skipped, failed,
			count, rel);
	// A run cut short by the program's end has not seen every song: no stamp.
	if (failed == 0 && !bootPoolStopRequested()) {
		romExtractQvFastCacheWrite(QVSONG_CACHE_KIND, fullDir, ".qvsong");
	}
	// Failed songs do not change the result; they show only in the log and in the absent stamp.
	return written;
}
