// Feeds an arbitrary file name and arbitrary first bytes to the replay
// list's reader: an entry it keeps has a name that passes the replay name
// check, NUL-terminated, and nothing else is kept.
#include <stdint.h>
#include <stddef.h>
#include <string.h>

#include <string>

#include "theater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	const size_t nameLen = data[0] % 128 < size - 1 ? data[0] % 128 : size - 1;
	const std::string name((const char *)data + 1, nameLen);
	const uint8_t *head = data + 1 + nameLen;
	const size_t headLen = size - 1 - nameLen;
	theater_replay_entry_t e;
	memset(&e, 0xa5, sizeof(e));
	const s32 kept = theaterListEntryFromMemory(name.c_str(), head, headLen, (u64)size << 20, &e);
	if (kept != 0 && kept != 1) {
		__builtin_trap();
	}
	if (kept) {
		if (strnlen(e.filename, sizeof(e.filename)) == sizeof(e.filename) || !theaterNameValid(e.filename)
				|| strcmp(e.filename, name.c_str()) != 0 || headLen < THEATER_HEADER_SIZE) {
			__builtin_trap();
		}
	} else if (e.filename[0] != '\0' || e.frame_count != 0) {
		__builtin_trap();
	}
	return 0;
}
