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
	/* reads back the frame's image into a PNG beside the script (arg: the file name) */
	SMOKE_EVENT_CAPTURE = 13,
	/* clicks the centre of the GUI item labelled arg in the window named window */
	SMOKE_EVENT_ITEM = 14,
	/* types arg as text input */
	SMOKE_EVENT_TEXT = 15,
	/* presses and releases button pad_button of the script's virtual game controller */
	SMOKE_EVENT_PAD_TAP = 16,
	/* holds the script until a file named arg exists beside it; the events after it keep their distance from
	 * the frame (or millisecond) it came */
	SMOKE_EVENT_WAIT_FILE = 17,
} SmokeEventType;

/* Frames an item event waits for its item with the fixed step, and milliseconds without. */
#define SMOKE_ITEM_WAIT_FRAMES 120
#define SMOKE_ITEM_WAIT_MS     2000
/* The most bytes one text-input event carries (SDL's field less its terminator). */
#define SMOKE_TEXT_CHUNK       31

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
	s32 at_frame; /* -1: keyed by at_ms; else frames counted from "SMOKE: frame 0" */
	s32 release_at_frame;
	char arg[256];   /* capture: the file name; item: the label; text: the text */
	char window[96]; /* item: the window's name */
	s32 pad_button;  /* pad: an SDL game controller button */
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
	/* "fixed_step" and "seed" of the script */
	s32 fixed_step;
	s32 has_seed;
	u32 seed;
} SmokeState;

/* Reads a script of len bytes (no terminator needed) into st's script
 * fields (name, timeout, mask, verbose, events). Returns 1 when the text is
 * an object, 0 otherwise (nothing else refuses a script). */
s32 smokeParseScript(const char *text, size_t len, SmokeState *st);
/* A "log_channel_mask" string: "all", "none", a number or a name list. */
u32 smokeParseChannelMaskString(const char *text);
/* A key name: one letter or digit, or a row of the key table; 0 unknown. */
s32 smokeResolveKeyName(const char *name);

/* Reads only the script's "fixed_step" and "seed" (which take effect before
 * the rest of the start-up); 1 when the text is an object. */
s32 smokeParseRepeatOptions(const char *text, size_t len, s32 *fixedStep, s32 *hasSeed, u32 *seed);
/* Splits text into the pieces of SMOKE_TEXT_CHUNK bytes or fewer that
 * text-input events carry, never inside a UTF-8 sequence; calls emit for
 * each and returns the count. */
s32 smokeSplitText(const char *text, void (*emit)(const char *piece, size_t len, void *ctx), void *ctx);

SmokeState *smokeGetState(void);
/* Tests replace the millisecond clock and the process exit; null restores. */
void smokeSetClockForTest(u32 (*clock)(void));
void smokeSetExitForTest(void (*exitFn)(s32 code));

#endif
