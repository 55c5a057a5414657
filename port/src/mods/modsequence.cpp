/*
 * Mod music sequences: a track start may play a mod audio file instead, a
 * public "sequence.json" source compiles into the sequence player's compact
 * big-endian layout, "sequences/%04x.bin" loads whole, and catalog songs
 * without a number of their own get one of 32 private track numbers.
 */
#include "modsequence_internal.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "audio.h"
#include "bootsvc.h"
#include "fs.h"
#include "modsequence_internal.h"
#include "system.h"

// [SECTION] limits

/* Outside input is bounded: the JSON text, the event count and the compiled size. */
static constexpr u32 SEQ_MAX_JSON_BYTES = 4u * 1024u * 1024u;
static constexpr u32 SEQ_MAX_EVENTS = 65536u;
static constexpr u32 SEQ_MAX_COMPILED = 16u * 1024u * 1024u;
static constexpr u32 SEQ_MAX_INI_BYTES = 64u * 1024u;

// [SECTION] byte buffer and tracks

static s32 seqBufReserve(mod_seq_buf_t *b, u64 extra)
{
	u64 need = (u64)b->len + extra;
	if (need > 0xffffffffull || need > SEQ_MAX_COMPILED) {
		return 0;
	}
	if (need <= b->cap) {
		return 1;
	}
	u64 cap = b->cap ? b->cap : 256;
	while (cap < need) {
		cap *= 2;
		if (cap > 0x80000000ull) {
			return 0;
		}
	}
	u8 *data = (u8 *)realloc(b->data, (size_t)cap);
	if (!data) {
		return 0;
	}
	b->data = data;
	b->cap = (u32)cap;
	return 1;
}

static s32 seqBufAppend(mod_seq_buf_t *b, const u8 *bytes, u32 n)
{
	if (!seqBufReserve(b, n)) {
		return 0;
	}
	memcpy(b->data + b->len, bytes, n);
	b->len += n;
	return 1;
}

static s32 seqBufByte(mod_seq_buf_t *b, u8 v)
{
	return seqBufAppend(b, &v, 1);
}

static s32 seqBufVlq(mod_seq_buf_t *b, u32 value)
{
	u8 tmp[5];
	s32 n = 0;
	do {
		tmp[n++] = (u8)(value & 0x7f);
		value >>= 7;
	} while (value && n < 5);
	u8 out[5];
	for (s32 i = 0; i < n; i++) {
		out[i] = tmp[n - 1 - i] | (i + 1 < n ? 0x80 : 0);
	}
	return seqBufAppend(b, out, (u32)n);
}

static s32 seqTrackPush(mod_seq_track_t *t, const mod_seq_event_t *ev)
{
	if (t->count == t->cap) {
		u32 cap = t->cap ? t->cap * 2 : 64;
		if (cap > SEQ_MAX_EVENTS) {
			cap = SEQ_MAX_EVENTS;
		}
		if (cap <= t->count) {
			return 0;
		}
		auto *events = (mod_seq_event_t *)realloc(t->events, sizeof(mod_seq_event_t) * cap);
		if (!events) {
			return 0;
		}
		t->events = events;
		t->cap = cap;
	}
	t->events[t->count++] = *ev;
	return 1;
}

static void seqTracksFree(mod_seq_track_t *tracks)
{
	for (s32 i = 0; i < MOD_SEQ_TRACKS; i++) {
		free(tracks[i].events);
		free(tracks[i].track.data);
		memset(&tracks[i], 0, sizeof(tracks[i]));
	}
}

// [SECTION] JSON scanner over spans

static bool jsonWs(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char *modJsonSkipWs(const char *p, const char *end)
{
	while (p < end && jsonWs(*p)) {
		p++;
	}
	return p;
}

/* p at the opening quote; gives the character after the closing one, or null. */
const char *modJsonSkipString(const char *p, const char *end)
{
	if (p >= end || *p != '"') {
		return nullptr;
	}
	for (p++; p < end; p++) {
		if (*p == '\\') {
			p++;
			continue;
		}
		if (*p == '"') {
			return p + 1;
		}
	}
	return nullptr;
}

/* p at '{' or '['; gives the character after its matching bracket, or null. */
const char *modJsonFindMatching(const char *p, const char *end)
{
	if (p >= end || (*p != '{' && *p != '[')) {
		return nullptr;
	}
	char stack[256];
	s32 depth = 0;
	while (p < end) {
		char c = *p;
		if (c == '"') {
			p = modJsonSkipString(p, end);
			if (!p) {
				return nullptr;
			}
			continue;
		}
		if (c == '{' || c == '[') {
			if (depth == (s32)sizeof(stack)) {
				return nullptr;
			}
			stack[depth++] = c == '{' ? '}' : ']';
		} else if (c == '}' || c == ']') {
			if (depth == 0 || stack[depth - 1] != c) {
				return nullptr;
			}
			if (--depth == 0) {
				return p + 1;
			}
		}
		p++;
	}
	return nullptr;
}

/* The end of the value starting at p (after white space), or null. */
const char *modJsonValueEnd(const char *p, const char *end)
{
	p = modJsonSkipWs(p, end);
	if (p >= end) {
		return nullptr;
	}
	if (*p == '"') {
		return modJsonSkipString(p, end);
	}
	if (*p == '{' || *p == '[') {
		return modJsonFindMatching(p, end);
	}
	const char *q = p;
	while (q < end && !jsonWs(*q) && *q != ',' && *q != '}' && *q != ']') {
		q++;
	}
	return q == p ? nullptr : q;
}

/* Looks a key up among the object's own members; gives the value's start. */
const char *modJsonFindKey(const char *obj, const char *end, const char *key, const char **valueEnd)
{
	obj = modJsonSkipWs(obj, end);
	if (obj >= end || *obj != '{') {
		return nullptr;
	}
	size_t keylen = strlen(key);
	const char *p = obj + 1;
	for (;;) {
		p = modJsonSkipWs(p, end);
		if (p >= end || *p == '}') {
			return nullptr;
		}
		const char *kend = modJsonSkipString(p, end);
		if (!kend) {
			return nullptr;
		}
		bool match = (size_t)(kend - p - 2) == keylen && memcmp(p + 1, key, keylen) == 0;
		p = modJsonSkipWs(kend, end);
		if (p >= end || *p != ':') {
			return nullptr;
		}
		const char *vstart = modJsonSkipWs(p + 1, end);
		const char *vend = modJsonValueEnd(vstart, end);
		if (!vend) {
			return nullptr;
		}
		if (match) {
			if (valueEnd) {
				*valueEnd = vend;
			}
			return vstart;
		}
		p = modJsonSkipWs(vend, end);
		if (p < end && *p == ',') {
			p++;
			continue;
		}
		return nullptr;
	}
}

/* The span of the array value of key, or null. */
const char *modJsonReadArray(const char *obj, const char *end, const char *key, const char **arrEnd)
{
	const char *vend = nullptr;
	const char *v = modJsonFindKey(obj, end, key, &vend);
	if (!v || *v != '[') {
		return nullptr;
	}
	*arrEnd = vend;
	return v;
}

const char *modJsonObjectArray(const char *obj, const char *end, const char *key, const char **arrEnd)
{
	return modJsonReadArray(obj, end, key, arrEnd);
}

/*
 * Walks an array: *cursor starts at '[' and moves past each element. Gives
 * the next object element's span, or null at the end or at a non-object.
 */
const char *modJsonArrayNextObject(const char **cursor, const char *arrEnd, const char **objEnd)
{
	const char *p = *cursor;
	if (*p == '[') {
		p++;
	} else {
		p = modJsonSkipWs(p, arrEnd);
		if (p >= arrEnd || *p != ',') {
			return nullptr;
		}
		p++;
	}
	p = modJsonSkipWs(p, arrEnd);
	if (p >= arrEnd || *p != '{') {
		return nullptr;
	}
	const char *e = modJsonFindMatching(p, arrEnd);
	if (!e) {
		return nullptr;
	}
	*objEnd = e;
	*cursor = e;
	return p;
}

s32 modJsonObjectString(const char *obj, const char *end, const char *key, char *out, size_t outSize)
{
	const char *vend = nullptr;
	const char *v = modJsonFindKey(obj, end, key, &vend);
	if (!v || *v != '"' || outSize == 0) {
		return 0;
	}
	size_t n = 0;
	for (const char *p = v + 1; p < vend - 1; p++) {
		if (*p == '\\' && p + 1 < vend - 1) {
			p++;
		}
		if (n + 1 >= outSize) {
			return 0;
		}
		out[n++] = *p;
	}
	out[n] = '\0';
	return 1;
}

s32 modJsonObjectU32(const char *obj, const char *end, const char *key, u32 *out)
{
	const char *vend = nullptr;
	const char *v = modJsonFindKey(obj, end, key, &vend);
	if (!v || v >= vend || !isdigit((unsigned char)*v)) {
		return 0;
	}
	u64 value = 0;
	const char *p = v;
	while (p < vend && isdigit((unsigned char)*p)) {
		value = value * 10 + (u64)(*p - '0');
		if (value > 0xffffffffull) {
			return 0;
		}
		p++;
	}
	if (modJsonSkipWs(p, vend) != vend) {
		return 0;
	}
	*out = (u32)value;
	return 1;
}

// [SECTION] events file

s32 modSequenceLoadEventsJson(const char *text, u32 len, mod_seq_track_t *tracks, u32 *outCount)
{
	const char *end = text + len;
	const char *arrEnd = nullptr;
	const char *arr = modJsonObjectArray(text, end, "events", &arrEnd);
	if (!arr) {
		return 0;
	}
	u32 total = 0;
	const char *cursor = arr;
	const char *objEnd = nullptr;
	const char *obj;
	while ((obj = modJsonArrayNextObject(&cursor, arrEnd, &objEnd)) != nullptr) {
		mod_seq_event_t ev = {};
		u32 track = 0;
		u32 v = 0;
		if (!modJsonObjectU32(obj, objEnd, "tick", &ev.tick) || !modJsonObjectU32(obj, objEnd, "track", &track)
				|| track >= MOD_SEQ_TRACKS || !modJsonObjectString(obj, objEnd, "type", ev.type, sizeof(ev.type))) {
			return 0;
		}
		if (modJsonObjectU32(obj, objEnd, "status", &v)) {
			ev.status = (u8)v;
		}
		if (modJsonObjectU32(obj, objEnd, "byte1", &v)) {
			ev.byte1 = (u8)v;
		}
		if (modJsonObjectU32(obj, objEnd, "byte2", &v)) {
			ev.byte2 = (u8)v;
		}
		modJsonObjectU32(obj, objEnd, "duration", &ev.duration);
		modJsonObjectU32(obj, objEnd, "tempo_us", &ev.tempo_us);
		modJsonObjectU32(obj, objEnd, "loop_count", &ev.loop_count);
		if (total >= SEQ_MAX_EVENTS || !seqTrackPush(&tracks[track], &ev)) {
			return 0;
		}
		total++;
	}
	*outCount = total;
	return 1;
}

// [SECTION] track compilation

static s32 seqEmitLoopEnd(mod_seq_track_t *t, u32 count)
{
	if (t->loop_start_count == 0 || count >= 256) {
		return 0;
	}
	u32 start = t->loop_start_stack[--t->loop_start_count];
	u32 dist = t->track.len + 8 - start;
	u8 bytes[8] = { 0xff, 0x2d, (u8)count, (u8)count, (u8)(dist >> 24), (u8)(dist >> 16), (u8)(dist >> 8), (u8)dist };
	return seqBufAppend(&t->track, bytes, sizeof(bytes));
}

s32 modSequenceEmitEvent(mod_seq_track_t *t, const mod_seq_event_t *ev)
{
	if (ev->tick < t->last_tick || !seqBufVlq(&t->track, ev->tick - t->last_tick)) {
		return 0;
	}
	mod_seq_buf_t *b = &t->track;
	if (strcmp(ev->type, "midi") == 0) {
		if (!(ev->status & 0x80)) {
			return 0;
		}
		u8 hi = ev->status >> 4;
		u8 bytes[3] = { ev->status, ev->byte1, ev->byte2 };
		if (!seqBufAppend(b, bytes, hi == 0xc || hi == 0xd ? 2 : 3)) {
			return 0;
		}
		if (hi == 0x9 && !seqBufVlq(b, ev->duration)) {
			return 0;
		}
	} else if (strcmp(ev->type, "tempo") == 0) {
		if (ev->tempo_us >= (1u << 24)) {
			return 0;
		}
		u8 bytes[5] = { 0xff, 0x51, (u8)(ev->tempo_us >> 16), (u8)(ev->tempo_us >> 8), (u8)ev->tempo_us };
		if (!seqBufAppend(b, bytes, 5)) {
			return 0;
		}
	} else if (strcmp(ev->type, "loop_start") == 0) {
		if (t->loop_start_count >= 16 || ev->loop_count >= 65536) {
			return 0;
		}
		t->loop_start_stack[t->loop_start_count++] = b->len - 1;
		u8 bytes[4] = { 0xff, 0x2e, (u8)(ev->loop_count >> 8), (u8)ev->loop_count };
		if (!seqBufAppend(b, bytes, 4)) {
			return 0;
		}
	} else if (strcmp(ev->type, "loop_end") == 0) {
		if (!seqEmitLoopEnd(t, ev->loop_count ? ev->loop_count : 255)) {
			return 0;
		}
	} else if (strcmp(ev->type, "track_end") == 0 || strcmp(ev->type, "sequence_end") == 0) {
		while (t->loop_start_count) {
			if (!seqEmitLoopEnd(t, 255)) {
				return 0;
			}
		}
		if (!seqBufByte(b, 0xff) || !seqBufByte(b, 0x2f)) {
			return 0;
		}
	} else {
		return 0;
	}
	t->last_tick = ev->tick;
	return 1;
}

s32 modSequenceBuildTrack(mod_seq_track_t *t, s32 index)
{
	bool ended = false;
	for (u32 i = 0; i < t->count; i++) {
		if (!modSequenceEmitEvent(t, &t->events[i])) {
			return 0;
		}
		ended = strcmp(t->events[i].type, "track_end") == 0 || strcmp(t->events[i].type, "sequence_end") == 0;
	}
	if (t->loop_start_count) {
		return 0;
	}
	if (t->count && !ended) {
		/* Left open, the player would run past the track's data: close it. */
		sysLogPrintf(LOG_WARNING, "MOD: sequence track %d has no track_end; closing it", index);
		u8 bytes[3] = { 0x00, 0xff, 0x2f };
		if (!seqBufAppend(&t->track, bytes, 3)) {
			return 0;
		}
	}
	return 1;
}

u8 *modSequenceBuildAlcBuffer(mod_seq_track_t *tracks, u32 division, u32 *outSize)
{
	if (division < 1 || division > 32767) {
		return nullptr;
	}
	u64 total = 68;
	for (s32 i = 0; i < MOD_SEQ_TRACKS; i++) {
		total += tracks[i].track.len;
	}
	if (total == 68 || total > SEQ_MAX_COMPILED) {
		return nullptr;
	}
	u8 *out = (u8 *)sysMemAlloc((u32)total);
	if (!out) {
		return nullptr;
	}
	memset(out, 0, (size_t)total);
	u32 pos = 68;
	for (s32 i = 0; i < MOD_SEQ_TRACKS; i++) {
		const mod_seq_buf_t *b = &tracks[i].track;
		if (b->len == 0) {
			continue;
		}
		out[i * 4 + 0] = (u8)(pos >> 24);
		out[i * 4 + 1] = (u8)(pos >> 16);
		out[i * 4 + 2] = (u8)(pos >> 8);
		out[i * 4 + 3] = (u8)pos;
		memcpy(out + pos, b->data, b->len);
		pos += b->len;
	}
	out[64] = (u8)(division >> 24);
	out[65] = (u8)(division >> 16);
	out[66] = (u8)(division >> 8);
	out[67] = (u8)division;
	*outSize = (u32)total;
	return out;
}

u8 *modSequenceCompileFromText(const char *json, u32 jsonLen, u32 division, u32 *outSize, u32 *outEvents)
{
	if (jsonLen > SEQ_MAX_JSON_BYTES) {
		return nullptr;
	}
	mod_seq_track_t tracks[MOD_SEQ_TRACKS] = {};
	u32 count = 0;
	u8 *result = nullptr;
	if (modSequenceLoadEventsJson(json, jsonLen, tracks, &count) && count > 0) {
		bool ok = true;
		for (s32 i = 0; i < MOD_SEQ_TRACKS && ok; i++) {
			ok = modSequenceBuildTrack(&tracks[i], i) != 0;
		}
		if (ok) {
			result = modSequenceBuildAlcBuffer(tracks, division, outSize);
		}
	}
	seqTracksFree(tracks);
	if (result && outEvents) {
		*outEvents = count;
	}
	return result;
}

// [SECTION] siblings and division

s32 modSequenceSiblingPath(const char *path, const char *name, char *out, size_t outSize)
{
	size_t prefix = 0;
	const char *arch = strstr(path, "::");
	if (arch) {
		prefix = (size_t)(arch - path) + 2;
	} else {
		const char *slash = strrchr(path, '/');
		if (!slash) {
			slash = strrchr(path, '\\');
		}
		prefix = slash ? (size_t)(slash - path) + 1 : 0;
	}
	size_t total = prefix + strlen(name);
	if (total >= 1025 || total >= outSize) {
		return 0;
	}
	memcpy(out, path, prefix);
	strcpy(out + prefix, name);
	return 1;
}

s32 modSequenceParseDivision(const char *text, u32 len, u32 *out)
{
	const char *p = text;
	const char *end = text + len;
	while (p < end) {
		const char *eol = p;
		while (eol < end && *eol != '\r' && *eol != '\n') {
			eol++;
		}
		const char *a = p;
		const char *b = eol;
		p = eol < end ? eol + 1 : end;
		while (a < b && isspace((unsigned char)*a)) {
			a++;
		}
		while (b > a && isspace((unsigned char)b[-1])) {
			b--;
		}
		if (a == b || *a == '#' || *a == ';' || *a == '[') {
			continue;
		}
		const char *eq = (const char *)memchr(a, '=', (size_t)(b - a));
		if (!eq) {
			continue;
		}
		const char *kb = eq;
		while (kb > a && isspace((unsigned char)kb[-1])) {
			kb--;
		}
		if (kb - a != 8 || strncasecmp(a, "division", 8) != 0) {
			continue;
		}
		char value[64];
		const char *v = eq + 1;
		while (v < b && isspace((unsigned char)*v)) {
			v++;
		}
		size_t n = (size_t)(b - v);
		if (n >= sizeof(value)) {
			n = sizeof(value) - 1;
		}
		memcpy(value, v, n);
		value[n] = '\0';
		char *stop = nullptr;
		long d = strtol(value, &stop, 0);
		if (stop == value || d < 1 || d > 32767) {
			return 0;
		}
		*out = (u32)d;
		return 1;
	}
	return 0;
}

// [SECTION] sources

static bool seqHasAudioEnding(const char *path)
{
	const char *dot = strrchr(path, '.');
	return dot && (strcasecmp(dot, ".wav") == 0 || strcasecmp(dot, ".ogg") == 0 || strcasecmp(dot, ".mp3") == 0);
}

static const char *seqEntryId(s32 catalogId)
{
	const char *id = catalogId >= 0 ? catalogEntryIdAt(catalogId) : nullptr;
	return id ? id : "?";
}

u8 *modSequenceCompilePublicSource(const CatalogResolveResult *res, s32 track, u32 *outSize)
{
	if (!res->is_mod_override || !res->path || seqHasAudioEnding(res->path)) {
		return nullptr;
	}
	char mid[1025];
	char events[1025];
	char ini[1025];
	if (!modSequenceSiblingPath(res->path, "sequence.mid", mid, sizeof(mid))
			|| !modSequenceSiblingPath(res->path, "sequence.json", events, sizeof(events))
			|| !modSequenceSiblingPath(res->path, "music.ini", ini, sizeof(ini))) {
		return nullptr;
	}
	if (fsFileSize(mid) <= 0) {
		return nullptr;
	}
	s32 iniSize = fsFileSize(ini);
	s32 jsonSize = fsFileSize(events);
	if (iniSize <= 0 || (u32)iniSize > SEQ_MAX_INI_BYTES || jsonSize <= 0 || (u32)jsonSize > SEQ_MAX_JSON_BYTES) {
		return nullptr;
	}
	u32 iniLen = 0;
	char *iniText = (char *)fsFileLoad(ini, &iniLen);
	u32 division = 0;
	bool ok = iniText && modSequenceParseDivision(iniText, iniLen, &division);
	sysMemFree(iniText);
	if (!ok) {
		return nullptr;
	}
	u32 jsonLen = 0;
	char *json = (char *)fsFileLoad(events, &jsonLen);
	if (!json) {
		return nullptr;
	}
	u32 count = 0;
	u8 *seq = modSequenceCompileFromText(json, jsonLen, division, outSize, &count);
	sysMemFree(json);
	if (seq) {
		sysLogPrintf(LOG_NOTE, "CATALOG: music sequence %d -> public sequence source mid=\"%s\" events=\"%s\" (%u events, %u bytes)",
				track, mid, events, count, *outSize);
	}
	return seq;
}

s32 modSequencePlayAudioSource(u16 tracknum)
{
	CatalogResolveResult res = catalogResolveMusicSequence(tracknum);
	if (!res.is_mod_override || !res.path || !seqHasAudioEnding(res.path)) {
		return 0;
	}
	modMusicPlay(res.path);
	if (modMusicIsPlaying()) {
		sysLogPrintf(LOG_NOTE, "CATALOG: music sequence %d -> public audio source \"%s\" (entry %d)", tracknum, res.path,
				res.catalog_id);
		return 1;
	}
	if (assetSourceDebugIsEnabledFor(ASSET_AUDIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: music sequence %d maps to public audio source '%s' for audio '%s' but streaming "
				"playback failed; refusing ROM/static fallback.",
				tracknum, res.path, seqEntryId(res.catalog_id));
	}
	sysLogPrintf(LOG_WARNING, "MOD: music sequence %d catalog audio source failed (%s), falling back to legacy sequence",
			tracknum, res.path);
	assetFallbackRecord(ASSET_MUSIC, tracknum, "audio source playback failed -> legacy sequence");
	return 0;
}

static s32 s_SequencesDir = -1;

void *modSequenceLoad(s32 seqnum, u32 *outSize)
{
	u32 dummy = 0;
	if (!outSize) {
		outSize = &dummy;
	}
	*outSize = 0;
	CatalogResolveResult res = catalogResolveMusicSequence(seqnum);
	if (res.is_mod_override && res.path) {
		u8 *seq = modSequenceCompilePublicSource(&res, seqnum, outSize);
		if (seq) {
			return seq;
		}
		*outSize = 0;
		if (assetSourceDebugIsEnabledFor(ASSET_AUDIO)) {
			sysFatalError("ASSET.SOURCE_ONLY: music sequence %d maps to public audio source '%s' for audio '%s' but "
					"sequencer-native public source compile failed; refusing ROM/static fallback.",
					seqnum, res.path, seqEntryId(res.catalog_id));
		}
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.FALLBACK: music sequence %d public source compile failed -> legacy sequence",
				seqnum);
		assetFallbackRecord(ASSET_MUSIC, seqnum, "sequence source compile failed -> legacy");
	}
	if (res.source_only_blocked) {
		sysFatalError("ASSET.SOURCE_ONLY: music sequence %d maps to audio '%s' but has no public FileProvider source; "
				"refusing ROM/static fallback.",
				seqnum, seqEntryId(res.catalog_id));
	}
	if (s_SequencesDir < 0) {
		s_SequencesDir = fsFileSize("sequences/") >= 0 ? 1 : 0;
	}
	if (!s_SequencesDir) {
		return nullptr;
	}
	char name[32];
	snprintf(name, sizeof(name), "sequences/%04x.bin", (unsigned)(seqnum & 0xffff));
	if (fsFileSize(name) <= 0) {
		return nullptr;
	}
	u32 size = 0;
	void *data = fsFileLoad(name, &size);
	if (!data) {
		return nullptr;
	}
	sysLogPrintf(LOG_NOTE, "mod: loaded external sequence %04x", (unsigned)(seqnum & 0xffff));
	*outSize = size;
	return data;
}

void modSequenceResetFolderFlagForTest(void)
{
	s_SequencesDir = -1;
}
