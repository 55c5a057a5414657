/*
 * The replays tab's view of the theater's list: one entry's name, frame
 * count and size. A file of its own so the shell's tests can put their
 * own list in its place.
 */
#include "qvgui_friends_internal.h"

#include <stdio.h>

#include "theater.h"

extern "C" s32 qvguiFriendsReplayEntry(s32 idx, char *name, s32 nameSize, u32 *frames, u32 *bytes)
{
	const theater_replay_entry_t *e = theaterListAt(idx);
	if (!e) {
		return 0;
	}
	if (name && nameSize > 0) {
		snprintf(name, (size_t)nameSize, "%s", e->filename);
	}
	if (frames) {
		*frames = e->frame_count;
	}
	if (bytes) {
		*bytes = e->size_bytes;
	}
	return 1;
}
