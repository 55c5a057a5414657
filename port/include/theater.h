#ifndef QV_THEATER_H
#define QV_THEATER_H
/*
 * The replay theater: records what a live spectator sees into a ".qvth"
 * file in the per-user "replays" folder and plays such files back through
 * the spectator (spectator.h). port/src/online/theater.cpp. Main thread only.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define THEATER_MAX_LIST 32

typedef struct theater_replay_entry_s {
	char filename[96];
	u64 start_time_unix;
	u32 frame_count;
	u32 size_bytes;
} theater_replay_entry_t;

void theaterInit(void);
void theaterShutdown(void);
s32 theaterStartRecording(const char *name);
void theaterStopRecording(void);
s32 theaterIsRecording(void);
s32 theaterIsReplaying(void);
s32 theaterStartReplay(const char *name);
void theaterStopReplay(void);
void theaterTick(void);
s32 theaterRefreshList(void);
const theater_replay_entry_t *theaterListAt(s32 idx);

/* The spectator hands every live snapshot it ingests here; while recording
 * it becomes the next state frame (at most one each 100 ms). */
struct spectator_participant_s;
void theaterRecordSnapshot(const struct spectator_participant_s *parts, s32 count);

#define THEATER_HEADER_SIZE 32
#define THEATER_VERSION 1
#define THEATER_FANOUT_HZ 10
#define THEATER_KIND_STATE 0
#define THEATER_KIND_END 2
/* Largest body of a record other than a state frame. */
#define THEATER_MAX_OTHER_RECORD 65536u

/* 1 when name is a replay's file name: one path component that passes the
 * shared outside-name check, at most 95 characters, ending ".qvth". */
s32 theaterNameValid(const char *name);
/* The replay folder ("<per-user home>/replays"), made on first use. */
const char *theaterDir(void);

/* Replay bytes walked as playback walks them (header checked, then one
 * record after the other until the end record, the end of the data or the
 * first damaged record), each state frame handed to fn. The number of
 * state frames, or -1 when the header is refused. */
typedef void (*theater_frame_fn)(void *user, u32 hostHandle, u32 frameIndex,
	const struct spectator_participant_s *parts, s32 count);
s32 theaterReadReplayMemory(const u8 *data, size_t size, theater_frame_fn fn, void *user);
/* One list entry from a file's name and first bytes (fileSize its whole
 * size): 1 and out filled when the list shows it, else 0. */
s32 theaterListEntryFromMemory(const char *name, const u8 *data, size_t size, u64 fileSize,
	theater_replay_entry_t *out);

/* The milliseconds tick and the calendar clock (seconds since 1970); tests replace them. */
extern u32 (*g_TheaterMsClock)(void);
extern u64 (*g_TheaterUnixClock)(void);
/* Tests: closes any file, forgets the folder and the list, restores the clocks. */
void theaterResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
