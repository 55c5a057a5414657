#ifndef QV_ROMEXTRACT_QVSONG_H
#define QV_ROMEXTRACT_QVSONG_H
/*
 * Song archives: every entry of the sequence table (ROM segment
 * "sequences") converted from the console's compact MIDI form into a
 * format-0 standard MIDI file and a JSON list of its events, written as
 * "<data>/audio/music/<file name of base:song_sequence_<n>>.qvsong".
 * romExtractAllQvsong (romextract.h) runs the table on the boot pool; the
 * converter is exposed for tests and fuzzing.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVSONG_CACHE_KIND "qvsong_sequence_json_v1"
#define QVSONG_MAX_EVENTS 250000

enum {
	QVSONG_SEQ_EVT_MIDI = 1,
	QVSONG_SEQ_EVT_TEMPO = 3,
	QVSONG_SEQ_EVT_SEQUENCE_END = 4,
	QVSONG_SEQ_EVT_TRACK_END = 18,
	QVSONG_SEQ_EVT_LOOP_START = 19,
	QVSONG_SEQ_EVT_LOOP_END = 20,
};

/*
 * One compact-MIDI sequence (header big-endian, as the ROM holds it) into
 * a MIDI file and the events JSON: heap blocks (free()) and their lengths,
 * the division, the number of events parsed and whether it loops. 0, or -1
 * for an invalid sequence (nothing returned).
 */
s32 romExtractQvsongExportSequence(const u8 *seq, u32 len, u8 **midi, u32 *midiLen, char **json, u32 *jsonLen,
		u32 *division, u32 *eventCount, s32 *loops);

/*
 * The table walk over a given "sequences" segment (native table) into the
 * data-relative folder rel, on the boot pool, without fast cache or log
 * summary: songs written, or -1 when the table does not fit the segment.
 */
s32 romExtractQvsongWalkTable(const u8 *seg, u32 size, const char *rel, s32 forceRewrite, s32 *written, s32 *skipped,
		s32 *failed);

#ifdef __cplusplus
}
#endif

#endif
