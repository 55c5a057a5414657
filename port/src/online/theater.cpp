/*
 * The replay theater: live spectating recorded into ".qvth" files in the
 * per-user "replays" folder, and such files played back through the
 * spectator at the rate their header gives.
 *
 * File: a 32-byte header ("QVTH", u32 version 1, u64 start time in seconds
 * since 1970, u32 frame count, u32 fan-out rate, u64 reserved), then
 * records: u8 kind, u32 length of the body, the body. Kind 0 is a state
 * frame (u32 host handle, u32 frame index, u8 count n, n participant
 * records of 64 bytes), kind 2 ends the stream, other kinds are skipped.
 * Everything little-endian, written byte by byte.
 *
 * A recording goes to "<name>.part" and is renamed over "<name>" once its
 * frame count and end record are on disk, so a replay under its own name is
 * never half written; a ".part" left by a process that ended meanwhile is
 * taken in at the next start when its header is whole (it plays to its last
 * whole record), otherwise removed.
 *
 * The reader trusts nothing it reads: a state frame's length must be
 * 9 + 64 n with n <= 16 and match its count, other records are at most
 * 64 KiB, and every record lies inside the file; playback stops at the
 * first record that does not.
 *
 * Index: bytes, reading records, leftover recordings, one record of
 * playback, finishing a recording (file-local helpers); names and folder,
 * lifecycle, recording, playback, list, reader over memory.
 */
#include "theater.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs.h"
#include "net_platform.h"
#include "platform.h"
#include "spectator.h"
#include "system.h"

#define LOGW(...) sysLogPrintf(LOG_WARNING, "THEATER: " __VA_ARGS__)
#define LOGN(...) sysLogPrintf(LOG_NOTE, "THEATER: " __VA_ARGS__)

#define THEATER_RECORD_INTERVAL_MS 100u
#define THEATER_NAME_MAX 95
#define THEATER_PART_SUFFIX ".part"
#define THEATER_STATE_MAX_BODY (9u + SPECTATOR_RECORD_SIZE * SPECTATOR_MAX_PARTICIPANTS)

static u32 s_defaultMsClock(void)
{
	return platMilliseconds();
}

static u64 s_defaultUnixClock(void)
{
	return platUnixSeconds();
}

u32 (*g_TheaterMsClock)(void) = s_defaultMsClock;
u64 (*g_TheaterUnixClock)(void) = s_defaultUnixClock;

namespace {

struct Recorder {
	int fd = -1; /* open ".part" file; >= 0 means recording */
	u64 start_time_unix = 0;
	u32 frame_count = 0;
	u32 last_record_ms = 0;
	bool recorded_once = false;
	char path[400] = {};
	char part_path[408] = {};
};

struct Player {
	int fd = -1; /* >= 0 means replaying */
	u32 header_fanout_hz = 0;
	u32 frame_count = 0;
	u32 last_play_ms = 0;
	u32 playback_start_ms = 0;
	u64 file_size = 0;
	u64 offset = 0;
	char path[400] = {};
};

Recorder s_Recorder;
Player s_Replay;
theater_replay_entry_t s_List[THEATER_MAX_LIST];
s32 s_ListCount = 0;
char s_Dir[512];

// [SECTION] bytes

/* Little-endian writes at a cursor that moves on. */
struct Out {
	u8 *p;

	void u8v(u8 v) { *p++ = v; }
	void u16v(u16 v)
	{
		p[0] = (u8)v;
		p[1] = (u8)(v >> 8);
		p += 2;
	}
	void u32v(u32 v)
	{
		for (int i = 0; i < 4; i++) {
			p[i] = (u8)(v >> (8 * i));
		}
		p += 4;
	}
	void u64v(u64 v)
	{
		u32v((u32)v);
		u32v((u32)(v >> 32));
	}
	void f32v(f32 v)
	{
		u32 bits;
		memcpy(&bits, &v, 4);
		u32v(bits);
	}
};

u16 s_get16(const u8 *p)
{
	return (u16)(p[0] | (p[1] << 8));
}

u32 s_get32(const u8 *p)
{
	return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

u64 s_get64(const u8 *p)
{
	return (u64)s_get32(p) | ((u64)s_get32(p + 4) << 32);
}

f32 s_getF32(const u8 *p)
{
	const u32 bits = s_get32(p);
	f32 v;
	memcpy(&v, &bits, 4);
	return v;
}

/* One participant as the file keeps it: in use, padding 0, at most 31 name characters. */
void s_putParticipant(Out &o, const spectator_participant_s &p)
{
	o.u8v(1);
	o.u8v(p.team);
	o.u8v(p.is_bot);
	o.u8v(0);
	o.u16v((u16)p.score);
	o.u16v((u16)p.deaths);
	for (int i = 0; i < 3; i++) {
		o.f32v(p.pos[i]);
	}
	o.f32v(p.angle_theta);
	o.f32v(p.angle_verta);
	o.u32v(p.weapon_runtime_idx);
	const size_t len = strnlen(p.name, 31);
	memcpy(o.p, p.name, len);
	memset(o.p + len, 0, 32 - len);
	o.p += 32;
}

void s_getParticipant(const u8 *r, spectator_participant_s *p)
{
	memset(p, 0, sizeof(*p));
	p->in_use = r[0];
	p->team = r[1];
	p->is_bot = r[2];
	p->_pad = r[3];
	p->score = (s16)s_get16(r + 4);
	p->deaths = (s16)s_get16(r + 6);
	for (int i = 0; i < 3; i++) {
		p->pos[i] = s_getF32(r + 8 + 4 * i);
	}
	p->angle_theta = s_getF32(r + 20);
	p->angle_verta = s_getF32(r + 24);
	p->weapon_runtime_idx = s_get32(r + 28);
	memcpy(p->name, r + 32, 32);
	p->name[31] = '\0';
}

void s_header(u8 *b, u64 startUnix, u32 frames, u32 fanout)
{
	Out o{ b };
	memcpy(o.p, "QVTH", 4);
	o.p += 4;
	o.u32v(THEATER_VERSION);
	o.u64v(startUnix);
	o.u32v(frames);
	o.u32v(fanout);
	o.u64v(0);
}

/* A name fit for a log line: control bytes and non-ASCII shown as '?'. */
std::string s_printable(const char *name)
{
	std::string out;
	for (const char *c = name ? name : ""; *c && out.size() < 600; c++) {
		out += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
	}
	return out;
}

bool s_endsWithNoCase(const char *s, const char *tail)
{
	const size_t n = strlen(s), t = strlen(tail);
	return n >= t && strcasecmp(s + n - t, tail) == 0;
}

// [SECTION] reading records

/* Bytes read ahead from a file, so a tick's record costs no system call
 * most of the time. */
struct ReadAhead {
	u8 data[16384];
	size_t pos = 0, len = 0;
};

/* Where a reader takes its bytes from: an open file (read ahead when ahead
 * is set) or a block of memory. */
struct Source {
	int fd = -1;
	ReadAhead *ahead = nullptr;
	const u8 *mem = nullptr;
	u64 size = 0;  /* the whole file or block */
	u64 offset = 0;

	/* Bytes read, fewer only at the end. */
	size_t read(void *buf, size_t len)
	{
		u8 *dst = (u8 *)buf;
		size_t done = 0;
		if (mem) {
			const u64 left = offset < size ? size - offset : 0;
			done = (size_t)std::min<u64>(left, len);
			memcpy(dst, mem + offset, done);
		} else {
			while (done < len) {
				if (ahead && ahead->pos < ahead->len) {
					const size_t n = std::min(ahead->len - ahead->pos, len - done);
					memcpy(dst + done, ahead->data + ahead->pos, n);
					ahead->pos += n;
					done += n;
					continue;
				}
				const bool fill = ahead && len - done < sizeof(ahead->data);
				const s64 n = fill ? platRead(fd, ahead->data, sizeof(ahead->data)) : platRead(fd, dst + done, len - done);
				if (n <= 0) {
					break;
				}
				if (fill) {
					ahead->pos = 0;
					ahead->len = (size_t)n;
				} else {
					done += (size_t)n;
				}
			}
		}
		offset += done;
		return done;
	}
};

ReadAhead s_ReplayAhead;

enum RecordResult {
	RECORD_STATE,   /* a state frame, in the table */
	RECORD_SKIPPED, /* another kind, passed over */
	RECORD_END,     /* the end record or the end of the data */
	RECORD_DAMAGED, /* stop: the record does not fit */
};

struct StateFrame {
	u32 host = 0;
	u32 index = 0;
	s32 count = 0;
	spectator_participant_s parts[SPECTATOR_MAX_PARTICIPANTS];
};

/* The next record of src. kind and length are set for the damage log. */
RecordResult s_readRecord(Source &src, StateFrame &out, u8 &kind, u32 &length)
{
	kind = 0;
	length = 0;
	u8 head[5];
	const size_t got = src.read(head, 5);
	if (got == 0) {
		return RECORD_END;
	}
	kind = head[0];
	if (kind == THEATER_KIND_END) {
		return RECORD_END;
	}
	if (got < 5) {
		return RECORD_DAMAGED;
	}
	length = s_get32(head + 1);
	const u64 left = src.offset <= src.size ? src.size - src.offset : 0;
	if (length > left) {
		return RECORD_DAMAGED;
	}
	if (kind != THEATER_KIND_STATE) {
		if (length > THEATER_MAX_OTHER_RECORD) {
			return RECORD_DAMAGED;
		}
		u8 skip[4096];
		u32 todo = length;
		while (todo > 0) {
			const size_t n = std::min<size_t>(todo, sizeof(skip));
			if (src.read(skip, n) != n) {
				return RECORD_DAMAGED;
			}
			todo -= (u32)n;
		}
		return RECORD_SKIPPED;
	}
	if (length < 9 || length > THEATER_STATE_MAX_BODY || (length - 9) % SPECTATOR_RECORD_SIZE != 0) {
		return RECORD_DAMAGED;
	}
	u8 body[THEATER_STATE_MAX_BODY];
	if (src.read(body, length) != length) {
		return RECORD_DAMAGED;
	}
	const u32 n = body[8];
	if (n > SPECTATOR_MAX_PARTICIPANTS || 9 + SPECTATOR_RECORD_SIZE * n != length) {
		return RECORD_DAMAGED;
	}
	memset(out.parts, 0, sizeof(out.parts));
	out.host = s_get32(body);
	out.index = s_get32(body + 4);
	out.count = (s32)n;
	for (u32 i = 0; i < n; i++) {
		s_getParticipant(body + 9 + SPECTATOR_RECORD_SIZE * i, &out.parts[i]);
	}
	return RECORD_STATE;
}

struct Header {
	u32 version = 0;
	u64 start_unix = 0;
	u32 frame_count = 0;
	u32 fanout = 0;
};

enum HeaderResult { HEADER_OK, HEADER_BAD_MAGIC, HEADER_CUT };

HeaderResult s_readHeader(Source &src, Header &h)
{
	u8 b[THEATER_HEADER_SIZE];
	const size_t got = src.read(b, sizeof(b));
	if (got < 4 || memcmp(b, "QVTH", 4) != 0) {
		return HEADER_BAD_MAGIC;
	}
	if (got < sizeof(b)) {
		return HEADER_CUT;
	}
	h.version = s_get32(b + 4);
	h.start_unix = s_get64(b + 8);
	h.frame_count = s_get32(b + 16);
	h.fanout = s_get32(b + 20);
	return HEADER_OK;
}

// [SECTION] leftover recordings

bool s_joinName(const char *name, char *out, size_t outSize)
{
	const int n = snprintf(out, outSize, "%s/%s", theaterDir(), name);
	return n > 0 && (size_t)n < outSize;
}

bool s_headerWhole(const char *path)
{
	Source src;
	src.fd = platOpenRead(path);
	if (src.fd < 0) {
		return false;
	}
	Header h;
	const bool whole = s_readHeader(src, h) == HEADER_OK;
	platClose(src.fd);
	return whole;
}

struct Names {
	std::vector<std::string> qvth, part;
};

s32 s_collectName(const char *name, s32 type, void *user)
{
	Names *names = (Names *)user;
	if (type != PLAT_PATH_FILE) {
		return 0;
	}
	if (s_endsWithNoCase(name, ".qvth")) {
		names->qvth.push_back(name);
	} else if (s_endsWithNoCase(name, ".qvth" THEATER_PART_SUFFIX)) {
		names->part.push_back(name);
	}
	return 0;
}

/* Recordings a process left behind when it ended mid-recording. */
void s_takeInLeftovers(void)
{
	Names names;
	if (platDirList(theaterDir(), s_collectName, &names) < 0) {
		return;
	}
	std::sort(names.part.begin(), names.part.end());
	for (const std::string &part : names.part) {
		const std::string name = part.substr(0, part.size() - strlen(THEATER_PART_SUFFIX));
		char partPath[620], path[620];
		if (!s_joinName(part.c_str(), partPath, sizeof(partPath))) {
			continue;
		}
		if (theaterNameValid(name.c_str()) && s_joinName(name.c_str(), path, sizeof(path)) && s_headerWhole(partPath)
				&& platRename(partPath, path) == 0) {
			platSyncDir(theaterDir());
			LOGN("recovered the cut recording %s (it plays to its last whole record)", s_printable(path).c_str());
		} else if (platRemove(partPath) == 0) {
			LOGW("removed the unfinished recording %s: %s", s_printable(partPath).c_str(),
				theaterNameValid(name.c_str()) ? "its header is not whole" : "its name is not a replay's");
		}
	}
}

// [SECTION] one record of playback

void s_stopReplayQuiet(void)
{
	if (s_Replay.fd >= 0) {
		platClose(s_Replay.fd);
	}
	s_Replay = Player();
}

void s_playOne(void)
{
	Source src;
	src.fd = s_Replay.fd;
	src.ahead = &s_ReplayAhead;
	src.size = s_Replay.file_size;
	src.offset = s_Replay.offset;
	StateFrame frame;
	u8 kind;
	u32 length;
	const RecordResult r = s_readRecord(src, frame, kind, length);
	s_Replay.offset = src.offset;
	switch (r) {
	case RECORD_STATE:
		spectatorIngestParticipantSnapshot(frame.parts, frame.count, frame.host);
		break;
	case RECORD_SKIPPED:
		break;
	case RECORD_END:
		LOGN("replay end-of-file %s", s_printable(s_Replay.path).c_str());
		theaterStopReplay();
		break;
	case RECORD_DAMAGED:
		LOGW("damaged record in %s (kind=%u length=%u at offset %llu): replay stopped", s_printable(s_Replay.path).c_str(),
			kind, length, (unsigned long long)(src.offset));
		theaterStopReplay();
		break;
	}
}

// [SECTION] finishing a recording

/* Writes the header's frame count and the end record, commits the file and
 * renames it into place. */
void s_finishRecording(void)
{
	Recorder &r = s_Recorder;
	const u8 end[5] = { THEATER_KIND_END, 0, 0, 0, 0 };
	u8 count[4];
	for (int i = 0; i < 4; i++) {
		count[i] = (u8)(r.frame_count >> (8 * i));
	}
	const bool written = platWriteAll(r.fd, end, sizeof(end)) == 0 && platWriteAt(r.fd, 16, count, sizeof(count)) == 0
		&& platSyncFd(r.fd) == 0;
	const bool closed = platCloseChecked(r.fd) == 0;
	r.fd = -1;
	if (!written || !closed || platRename(r.part_path, r.path) != 0) {
		LOGW("cannot finish %s (kept as %s): the disk may be full", s_printable(r.path).c_str(),
			s_printable(r.part_path).c_str());
	} else {
		platSyncDir(theaterDir());
	}
	LOGN("recording stopped %s (frames=%u)", s_printable(r.path).c_str(), r.frame_count);
	r = Recorder();
}

} // namespace

// [SECTION] names and folder

s32 theaterNameValid(const char *name)
{
	if (!name || !fsOutsideNameCheck(name, 0, nullptr) || strchr(name, '/')) {
		return 0;
	}
	const size_t n = strlen(name);
	return n > 5 && n <= THEATER_NAME_MAX && s_endsWithNoCase(name, ".qvth") ? 1 : 0;
}

const char *theaterDir(void)
{
	if (!s_Dir[0]) {
		char home[480];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_Dir, sizeof(s_Dir), "%s/replays", home);
		if (platMkdir(s_Dir) != 0) {
			LOGW("cannot create the replay folder %s", s_printable(s_Dir).c_str());
		}
	}
	return s_Dir;
}

// [SECTION] lifecycle

void theaterInit(void)
{
	// Brought online again (another agent): what runs is finished, not dropped.
	if (s_Recorder.fd >= 0) {
		theaterStopRecording();
	}
	if (s_Replay.fd >= 0) {
		s_stopReplayQuiet();
	}
	s_Recorder = Recorder();
	s_Replay = Player();
	theaterDir();
	s_takeInLeftovers();
}

void theaterShutdown(void)
{
	if (s_Recorder.fd >= 0) {
		theaterStopRecording();
	}
	if (s_Replay.fd >= 0) {
		theaterStopReplay();
	}
}

void theaterResetForTest(void)
{
	if (s_Recorder.fd >= 0) {
		platClose(s_Recorder.fd);
	}
	s_Recorder = Recorder();
	s_stopReplayQuiet();
	memset(s_List, 0, sizeof(s_List));
	s_ListCount = 0;
	s_Dir[0] = '\0';
	g_TheaterMsClock = s_defaultMsClock;
	g_TheaterUnixClock = s_defaultUnixClock;
}

// [SECTION] recording

s32 theaterStartRecording(const char *name)
{
	if (!name) {
		name = "untitled.qvth";
	}
	if (s_Recorder.fd >= 0) {
		LOGW("already recording %s; stop it before starting %s", s_printable(s_Recorder.path).c_str(),
			s_printable(name).c_str());
		return -1;
	}
	Recorder r;
	if (!theaterNameValid(name)) {
		LOGW("cannot record to \"%s\": give one file name ending .qvth (at most %d characters)",
			s_printable(name).c_str(), THEATER_NAME_MAX);
		return -1;
	}
	if (!s_joinName(name, r.path, sizeof(r.path))) {
		LOGW("cannot open %s for write", s_printable(name).c_str());
		return -1;
	}
	snprintf(r.part_path, sizeof(r.part_path), "%s" THEATER_PART_SUFFIX, r.path);
	r.fd = platOpenTruncate(r.part_path);
	if (r.fd < 0) {
		LOGW("cannot open %s for write", s_printable(r.path).c_str());
		return -1;
	}
	r.start_time_unix = g_TheaterUnixClock();
	u8 head[THEATER_HEADER_SIZE];
	s_header(head, r.start_time_unix, 0, THEATER_FANOUT_HZ);
	if (platWriteAll(r.fd, head, sizeof(head)) != 0) {
		platClose(r.fd);
		platRemove(r.part_path);
		LOGW("cannot open %s for write", s_printable(r.path).c_str());
		return -1;
	}
	s_Recorder = r;
	LOGN("recording started -> %s", s_printable(r.path).c_str());
	return 0;
}

void theaterStopRecording(void)
{
	if (s_Recorder.fd >= 0) {
		s_finishRecording();
	}
}

s32 theaterIsRecording(void)
{
	return s_Recorder.fd >= 0 ? 1 : 0;
}

/* Each snapshot the spectator accepted live becomes one state frame, so a
 * recording holds exactly what was seen (never a snapshot twice), at most
 * one each 100 ms. */
void theaterRecordSnapshot(const spectator_participant_s *parts, s32 count)
{
	Recorder &r = s_Recorder;
	if (r.fd < 0 || !parts || count < 0) {
		return;
	}
	const spectator_state_s *st = spectatorGet();
	if (!st || st->source != SPECTATOR_SOURCE_LIVE) {
		return;
	}
	const u32 now = g_TheaterMsClock();
	if (r.recorded_once && now - r.last_record_ms < THEATER_RECORD_INTERVAL_MS) {
		return;
	}
	r.recorded_once = true;
	r.last_record_ms = now;
	const s32 slots = count < SPECTATOR_MAX_PARTICIPANTS ? count : SPECTATOR_MAX_PARTICIPANTS;
	u8 n = 0;
	for (s32 i = 0; i < slots; i++) {
		n += parts[i].in_use ? 1 : 0;
	}
	u8 rec[5 + THEATER_STATE_MAX_BODY];
	Out o{ rec };
	o.u8v(THEATER_KIND_STATE);
	o.u32v(9u + SPECTATOR_RECORD_SIZE * n);
	o.u32v(st->host_handle);
	o.u32v(r.frame_count);
	o.u8v(n);
	for (s32 i = 0; i < slots; i++) {
		if (parts[i].in_use) {
			s_putParticipant(o, parts[i]);
		}
	}
	if (platWriteAll(r.fd, rec, (size_t)(o.p - rec)) != 0) {
		LOGW("cannot write to %s: recording stopped", s_printable(r.path).c_str());
		theaterStopRecording();
		return;
	}
	r.frame_count++;
}

// [SECTION] playback

s32 theaterStartReplay(const char *name)
{
	if (s_Replay.fd >= 0) {
		LOGW("already replaying %s", s_printable(s_Replay.path).c_str());
		return -1;
	}
	Player p;
	if (!theaterNameValid(name) || !s_joinName(name, p.path, sizeof(p.path))) {
		LOGW("cannot open %s for read", s_printable(name).c_str());
		return -1;
	}
	const std::string shown = s_printable(p.path);
	Source src;
	src.fd = platOpenRead(p.path);
	const s64 size = src.fd >= 0 ? platFileSize(p.path) : -1;
	if (src.fd < 0 || size < 0) {
		if (src.fd >= 0) {
			platClose(src.fd);
		}
		LOGW("cannot open %s for read", shown.c_str());
		return -1;
	}
	src.size = (u64)size;
	Header h;
	const HeaderResult hr = s_readHeader(src, h);
	if (hr != HEADER_OK) {
		platClose(src.fd);
		if (hr == HEADER_BAD_MAGIC) {
			LOGW("bad magic in %s", shown.c_str());
		} else {
			LOGW("cut header in %s (%llu bytes)", shown.c_str(), (unsigned long long)src.size);
		}
		return -1;
	}
	if (h.version != THEATER_VERSION) {
		platClose(src.fd);
		LOGW("unsupported version %u in %s", h.version, shown.c_str());
		return -1;
	}
	p.fd = src.fd;
	s_ReplayAhead.pos = s_ReplayAhead.len = 0;
	p.file_size = src.size;
	p.offset = src.offset;
	p.header_fanout_hz = h.fanout ? h.fanout : THEATER_FANOUT_HZ;
	p.frame_count = h.frame_count;
	p.playback_start_ms = g_TheaterMsClock();
	s_Replay = p;
	spectatorBeginTheater();
	LOGN("replay opened %s (frames=%u, fanout=%u Hz)", shown.c_str(), p.frame_count, p.header_fanout_hz);
	return 0;
}

void theaterStopReplay(void)
{
	s_stopReplayQuiet();
	spectatorStop();
}

s32 theaterIsReplaying(void)
{
	return s_Replay.fd >= 0 ? 1 : 0;
}

void theaterTick(void)
{
	if (s_Replay.fd < 0) {
		return;
	}
	// Spectating ended or turned live elsewhere (the overlay's stop, a
	// friend's match): the file would feed a session that is not its own.
	const spectator_state_s *st = spectatorGet();
	if (!st || st->source != SPECTATOR_SOURCE_THEATER) {
		LOGN("replay stopped %s (spectating ended)", s_printable(s_Replay.path).c_str());
		s_stopReplayQuiet();
		return;
	}
	const u32 now = g_TheaterMsClock();
	if (now - s_Replay.last_play_ms >= 1000u / s_Replay.header_fanout_hz) {
		s_Replay.last_play_ms = now;
		s_playOne();
	}
}

// [SECTION] list

s32 theaterListEntryFromMemory(const char *name, const u8 *data, size_t size, u64 fileSize,
	theater_replay_entry_t *out)
{
	if (!out) {
		return 0;
	}
	memset(out, 0, sizeof(*out));
	if (!theaterNameValid(name)) {
		return 0;
	}
	Source src;
	src.mem = data ? data : (const u8 *)"";
	src.size = data ? size : 0;
	Header h;
	if (s_readHeader(src, h) != HEADER_OK) {
		return 0;
	}
	snprintf(out->filename, sizeof(out->filename), "%s", name);
	out->start_time_unix = h.start_unix;
	out->frame_count = h.frame_count;
	out->size_bytes = fileSize > 0xffffffffull ? 0xffffffffu : (u32)fileSize;
	return 1;
}

s32 theaterRefreshList(void)
{
	memset(s_List, 0, sizeof(s_List));
	s_ListCount = 0;
	Names names;
	if (platDirList(theaterDir(), s_collectName, &names) < 0) {
		return 0;
	}
	std::sort(names.qvth.begin(), names.qvth.end());
	for (const std::string &name : names.qvth) {
		if (s_ListCount >= THEATER_MAX_LIST) {
			break;
		}
		char path[620];
		if (!theaterNameValid(name.c_str()) || !s_joinName(name.c_str(), path, sizeof(path))) {
			continue;
		}
		const int fd = platOpenRead(path);
		if (fd < 0) {
			continue;
		}
		u8 head[THEATER_HEADER_SIZE];
		Source src;
		src.fd = fd;
		src.size = sizeof(head);
		const size_t got = src.read(head, sizeof(head));
		platClose(fd);
		const s64 size = platFileSize(path);
		if (theaterListEntryFromMemory(name.c_str(), head, got, size > 0 ? (u64)size : 0, &s_List[s_ListCount])) {
			s_ListCount++;
		}
	}
	return s_ListCount;
}

const theater_replay_entry_t *theaterListAt(s32 idx)
{
	return idx >= 0 && idx < s_ListCount ? &s_List[idx] : nullptr;
}

// [SECTION] reader over memory

s32 theaterReadReplayMemory(const u8 *data, size_t size, theater_frame_fn fn, void *user)
{
	Source src;
	src.mem = data ? data : (const u8 *)"";
	src.size = data ? size : 0;
	Header h;
	if (s_readHeader(src, h) != HEADER_OK || h.version != THEATER_VERSION) {
		return -1;
	}
	s32 frames = 0;
	for (;;) {
		StateFrame frame;
		u8 kind;
		u32 length;
		const RecordResult r = s_readRecord(src, frame, kind, length);
		if (r == RECORD_STATE) {
			frames++;
			if (fn) {
				fn(user, frame.host, frame.index, frame.parts, frame.count);
			}
		} else if (r != RECORD_SKIPPED) {
			break;
		}
	}
	return frames;
}
