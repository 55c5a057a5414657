// Feeds arbitrary bytes to the smoke script reader (not terminated, so a
// read past the end is caught) and checks what it built: event types and
// bounds, capture names that stay inside the script's folder when joined,
// item and text fields that are terminated, and text split into pieces a
// text-input event holds without cutting a character.
#include <stdlib.h>
#include <string.h>

#include "actionmap.h"
#include "fs.h"
#include "boot/smoke_internal.h"
#include "system.h"

namespace {

struct Split {
	const char *end;
	size_t total;
};

bool continuation(char c)
{
	return ((unsigned char)c & 0xC0) == 0x80;
}

void checkPiece(const char *piece, size_t len, void *ctx)
{
	Split *split = (Split *)ctx;
	if (len == 0 || len > SMOKE_TEXT_CHUNK) {
		abort();
	}
	// A piece ends inside a sequence only when a whole piece's worth of the
	// text is continuation bytes (no character to keep whole).
	if (piece + len < split->end && continuation(piece[len])) {
		for (size_t i = 1; i < len; i++) {
			if (len != SMOKE_TEXT_CHUNK || !continuation(piece[i])) {
				abort();
			}
		}
	}
	split->total += len;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool once = [] {
		actionmapInit();
		sysLogSetVerbose(0);
		return true;
	}();
	(void)once;
	char *copy = (char *)malloc(size ? size : 1);
	memcpy(copy, data, size);
	static SmokeState st;
	memset(&st, 0, sizeof(st));
	smokeParseScript(copy, size, &st);
	s32 fixedStep = -1, hasSeed = -1;
	u32 seed = 0;
	smokeParseRepeatOptions(copy, size, &fixedStep, &hasSeed, &seed);
	free(copy);
	if (st.event_count < 0 || st.event_count > SMOKE_MAX_EVENTS || st.timeout_ms < 1000
			|| st.timeout_ms > SMOKE_MAX_TIMEOUT * 1000 || !memchr(st.scenario_name, 0, sizeof(st.scenario_name))) {
		abort();
	}
	// Both readers agree on the options.
	if ((fixedStep != 0) != (st.fixed_step != 0) || (hasSeed != 0) != (st.has_seed != 0)
			|| (hasSeed && seed != st.seed)) {
		abort();
	}
	for (s32 i = 0; i < st.event_count; i++) {
		const SmokeEvent &e = st.events[i];
		if (e.type <= SMOKE_EVENT_NONE || e.type > SMOKE_EVENT_TEXT) {
			abort();
		}
		if (e.at_frame < -1 || (e.release_at_frame >= 0 && e.release_at_frame != e.at_frame + 1)) {
			abort();
		}
		if (!memchr(e.arg, 0, sizeof(e.arg)) || !memchr(e.window, 0, sizeof(e.window))) {
			abort();
		}
		if (e.type == SMOKE_EVENT_MOUSE_MOVE && (e.mouse_x < -SMOKE_MAX_MOTION || e.mouse_x > SMOKE_MAX_MOTION
				|| e.mouse_y < -SMOKE_MAX_MOTION || e.mouse_y > SMOKE_MAX_MOTION)) {
			abort();
		}
		if ((e.type >= SMOKE_EVENT_KEY_PRESS && e.type <= SMOKE_EVENT_KEY_TAP)
				&& (e.scancode <= 0 || e.scancode >= 512)) {
			abort();
		}
		if (e.type == SMOKE_EVENT_CAPTURE) {
			// Whatever the name, the file it writes lies below the script's folder.
			char path[512];
			if (!fsOutsideNameJoin("/fuzz/scripts", e.arg, path, sizeof(path))
					|| strncmp(path, "/fuzz/scripts/", 14) != 0 || strstr(path, "/../") || strstr(path, "/./")) {
				abort();
			}
		}
		if ((e.type == SMOKE_EVENT_ITEM && (!e.arg[0] || !e.window[0])) || (e.type == SMOKE_EVENT_TEXT && !e.arg[0])) {
			abort();
		}
		if (e.type == SMOKE_EVENT_TEXT) {
			Split split = { e.arg + strlen(e.arg), 0 };
			smokeSplitText(e.arg, checkPiece, &split);
			if (split.total != strlen(e.arg)) {
				abort();
			}
		}
	}
	return 0;
}
