/*
 * Mod music sequences: audio files in place of a track, public sequence
 * sources compiled to the sequence player's layout, legacy sequence files and
 * private track numbers for catalog songs.
 */
#ifndef QV_MODSEQUENCE_H
#define QV_MODSEQUENCE_H

#include <stddef.h>

#include "assetcatalog_load.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MOD_SEQ_TRACKS 16
#define MOD_SEQ_VIRTUAL_SLOTS 32

typedef struct mod_seq_event_t {
	u32 tick;
	u8 status;
	u8 byte1;
	u8 byte2;
	u32 duration;
	u32 tempo_us;
	u32 loop_count;
	char type[16];
} mod_seq_event_t;

typedef struct mod_seq_buf_t {
	u8 *data;
	u32 len;
	u32 cap;
} mod_seq_buf_t;

typedef struct mod_seq_track_t {
	mod_seq_event_t *events;
	u32 count;
	u32 cap;
	mod_seq_buf_t track;
	u32 last_tick;
	u32 loop_start_stack[16];
	u32 loop_start_count;
} mod_seq_track_t;

// [SECTION] JSON scanner over spans
const char *modJsonSkipWs(const char *p, const char *end);
const char *modJsonSkipString(const char *p, const char *end);
const char *modJsonFindMatching(const char *p, const char *end);
const char *modJsonValueEnd(const char *p, const char *end);
const char *modJsonFindKey(const char *obj, const char *end, const char *key, const char **valueEnd);
const char *modJsonReadArray(const char *obj, const char *end, const char *key, const char **arrEnd);
const char *modJsonObjectArray(const char *obj, const char *end, const char *key, const char **arrEnd);
const char *modJsonArrayNextObject(const char **cursor, const char *arrEnd, const char **objEnd);
s32 modJsonObjectString(const char *obj, const char *end, const char *key, char *out, size_t outSize);
s32 modJsonObjectU32(const char *obj, const char *end, const char *key, u32 *out);

// [SECTION] compiler
s32 modSequenceLoadEventsJson(const char *text, u32 len, mod_seq_track_t *tracks, u32 *outCount);
s32 modSequenceEmitEvent(mod_seq_track_t *t, const mod_seq_event_t *ev);
s32 modSequenceBuildTrack(mod_seq_track_t *t, s32 index);
/* A zeroed sysMemAlloc block of the exact size, or null. */
u8 *modSequenceBuildAlcBuffer(mod_seq_track_t *tracks, u32 division, u32 *outSize);
/* The events text compiled with a division; the caller frees with sysMemFree. */
u8 *modSequenceCompileFromText(const char *json, u32 jsonLen, u32 division, u32 *outSize, u32 *outEvents);
s32 modSequenceSiblingPath(const char *path, const char *name, char *out, size_t outSize);
s32 modSequenceParseDivision(const char *text, u32 len, u32 *out);
u8 *modSequenceCompilePublicSource(const CatalogResolveResult *res, s32 track, u32 *outSize);

// [SECTION] track start and loading
s32 modSequencePlayAudioSource(u16 tracknum);
void *modSequenceLoad(s32 seqnum, u32 *outSize);

// [SECTION] virtual tracks (0x4000 + slot)
s32 modSequenceVirtualIndex(s32 track);
const char *modSequenceVirtualTrackId(s32 track);
s32 modSequenceIsVirtualTrack(s32 track);
s32 modSequenceVirtualTrackForCatalogId(const char *id);
/* Empties the slots and forgets the "sequences/" flag (tests). */
void modSequenceResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
