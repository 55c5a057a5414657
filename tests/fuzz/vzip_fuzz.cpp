// Feeds arbitrary blocks to the studio decompressor. The first two bytes
// choose the destination capacity; the destination is an exact-size heap
// block so any write past it is caught.
#include <stdlib.h>
#include <string.h>

#include "lib/vzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	u32 cap = ((u32)data[0] << 8 | data[1]) * 4;
	data += 2;
	size -= 2;

	u8 *src = (u8 *)malloc(size ? size : 1);
	memcpy(src, data, size);
	u8 *dst = (u8 *)malloc(cap ? cap : 1);
	s32 n = vzipInflate(src, (u32)size, dst, cap, nullptr);
	if (n < 0 || (u32)n > cap) {
		abort();
	}
	free(dst);
	free(src);
	return 0;
}
