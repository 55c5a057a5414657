// Feeds arbitrary bytes to the smoke script reader (not terminated, so a
// read past the end is caught) and checks what it built.
#include <stdlib.h>
#include <string.h>

#include "actionmap.h"
#include "smoke_internal.h"
#include "system.h"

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
	free(copy);
	if (st.event_count < 0 || st.event_count > SMOKE_MAX_EVENTS || st.timeout_ms < 1000
			|| st.timeout_ms > SMOKE_MAX_TIMEOUT * 1000 || !memchr(st.scenario_name, 0, sizeof(st.scenario_name))) {
		abort();
	}
	for (s32 i = 0; i < st.event_count; i++) {
		const SmokeEvent &e = st.events[i];
		if (e.type <= SMOKE_EVENT_NONE || e.type > SMOKE_EVENT_MOUSE_MOVE) {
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
	}
	return 0;
}
