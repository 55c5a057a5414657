// Feeds arbitrary bytes to the replay reader as playback walks a file:
// every state frame it hands on holds at most 16 participants, each name
// NUL-terminated, and it never reads past the data.
#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include "spectator.h"
#include "theater.h"

namespace {

struct Seen {
	size_t size;
	s32 frames;
};

void onFrame(void *user, u32, u32, const spectator_participant_s *parts, s32 count)
{
	Seen *seen = (Seen *)user;
	if (count < 0 || count > SPECTATOR_MAX_PARTICIPANTS || !parts) {
		__builtin_trap();
	}
	for (s32 i = 0; i < count; i++) {
		if (parts[i].name[31] != '\0') {
			__builtin_trap();
		}
	}
	seen->frames++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Seen seen = { size, 0 };
	const s32 n = theaterReadReplayMemory(data, size, onFrame, &seen);
	// Every state frame takes at least its 14 bytes after the 32-byte header.
	if (n < -1 || (n >= 0 && (n != seen.frames || (size_t)n * 14 + THEATER_HEADER_SIZE > size))) {
		__builtin_trap();
	}
	return 0;
}
