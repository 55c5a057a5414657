// Image sources over random bytes: a decoded image is at most 255 x 255 and
// its rows are padded with zero pixels; anything else is refused with a reason.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "modhooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	modtexrgba32source s = {};
	const char *reason = modTextureDecodeRgba32(data, (u32)size, &s);
	if (reason) {
		if (s.pixels) {
			abort();
		}
		return 0;
	}
	if (s.width < 1 || s.width > 255 || s.height < 1 || s.height > 255 || s.stride_pixels % 4
		|| s.data_size != s.height * s.stride_pixels * 4) {
		abort();
	}
	for (s32 y = 0; y < s.height; y++) {
		for (s32 x = s.width; x < s.stride_pixels; x++) {
			if (s.pixels[y * s.stride_pixels + x]) {
				abort();
			}
		}
	}
	modTextureFreeRgba32Source(&s);
	return 0;
}
