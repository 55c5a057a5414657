// Feeds arbitrary text to the statistics file reader.
#include <stdint.h>
#include <stddef.h>

#include "playerstats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	statsParseText((const char *)data, size);
	// The table is never emptied by the reader; start each input from a full table's worth of room.
	if (statsGetCount() > 400) {
		statsInit();
	}
	return 0;
}
