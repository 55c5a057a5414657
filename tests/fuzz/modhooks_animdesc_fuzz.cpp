// The animation descriptor reader over random text: a refused descriptor
// leaves the row as it was, an accepted one changes only its sizes and flags.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lib/anim.h"
#include "modhooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const animtableentry before = {3, 8, 0x4000, 2, 1, 0};
	animtableentry row = before;
	const s32 ok = modAnimationParseDescriptor("fuzz.txt", (const char *)data, size, &row);
	if (row.data != before.data || (!ok && memcmp(&row, &before, sizeof(row)) != 0)) {
		abort();
	}
	return 0;
}
