#ifndef QV_SMOKE_INTERNAL_H
#define QV_SMOKE_INTERNAL_H
/* The smoke harness's records and script reader, shared with its tests and
 * its fuzz target. */
#include <stddef.h>

#include "types.h"

#define SMOKE_MAX_EVENTS      512
#define SMOKE_MAX_FILE_BYTES  (2 * 1024 * 1024)
#define SMOKE_TAP_MS          16
#define SMOKE_DEFAULT_TIMEOUT 90
#define SMOKE_MAX_TIMEOUT     3600
#define SMOKE_MAX_MOTION      10000

typedef enum SmokeEventType {
	SMOKE_EVENT_NONE = 0,
	SMOKE_EVENT_WAIT = 1,
	SMOKE_EVENT_KEY_PRESS = 2,
	SMOKE_EVENT_KEY_RELEASE = 3,
	SMOKE_EVENT_KEY_TAP = 4,
	SMOKE_EVENT_ACTION_PRESS = 5,
	SMOKE_EVENT_ACTION_RELEASE = 6,
	SMOKE_EVENT_ACTION_TAP = 7,
	SMOKE_EVENT_MOUSE_PRESS = 8,
	SMOKE_EVENT_MOUSE_RELEASE = 9,
	SMOKE_EVENT_MOUSE_TAP = 10,
	SMOKE_EVENT_EXIT = 11,
	/* relative motion of the mouse by (mouse_x, mouse_y) pixels, as a locked mouse reports it */
	SMOKE_EVENT_MOUSE_MOVE = 12,
} SmokeEventType;

typedef struct SmokeEvent {
	s32 at_ms;
	SmokeEventType type;
	s32 scancode;
	s32 action_id;
	s32 mouse_x;
	s32 mouse_y;
	s32 mouse_button;
	s32 release_at_ms;
	s32 released; /* taps: 0 not pressed, 1 waiting for release, 2 released */
} SmokeEvent;

typedef struct SmokeState {
	s32 active;
	char test_path[1024];
	char scenario_name[96];
	s32 timeout_ms;
	u32 channel_mask;
	s32 verbose;
	SmokeEvent events[SMOKE_MAX_EVENTS];
	s32 event_count;
	s32 next_event_idx;
	u32 start_ticks_ms;
	s32 events_fired;
	s32 exited;
} SmokeState;

/* Reads a script of len bytes (no terminator needed) into st's script
 * fields (name, timeout, mask, verbose, events). Returns 1 when the text is
 * an object, 0 otherwise (nothing else refuses a script). */
s32 smokeParseScript(const char *text, size_t len, SmokeState *st);
/* A "log_channel_mask" string: "all", "none", a number or a name list. */
u32 smokeParseChannelMaskString(const char *text);
/* A key name: one letter or digit, or a row of the key table; 0 unknown. */
s32 smokeResolveKeyName(const char *name);

SmokeState *smokeGetState(void);
/* Tests replace the millisecond clock and the process exit; null restores. */
void smokeSetClockForTest(u32 (*clock)(void));
void smokeSetExitForTest(void (*exitFn)(s32 code));

#endif
