// Arbitrary bytes as a ROM hash cache file's text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char hash[65];
	memset(hash, 0x7f, sizeof(hash));
	if (catalogCacheParse((const char *)data, size, hash)) {
		// A found hash is 64 characters, none a quote or a terminator, and lies in the first 255 bytes.
		if (strlen(hash) != 64 || strchr(hash, '"') || size < 64) {
			abort();
		}
	}
	return 0;
}
