// Feeds arbitrary texture blobs to both texture decoders. The first two
// bytes choose the destination capacity; the blob (header byte first) and
// the destination are exact-size heap blocks, so any read past the blob or
// write past the destination is caught.
#include <stdlib.h>
#include <string.h>

#include "fuzz_seeds.h"
#include "tex_cases.h"

static void s_writeSeeds(void)
{
	auto seed = [](const char *name, std::vector<uint8_t> blob, uint16_t cap) {
		blob.insert(blob.begin(), {(uint8_t)(cap >> 8), (uint8_t)cap});
		fuzzseeds::writeSeed(name, blob);
	};
	seed("plain", texcases::plainBlob(1, {{8, 8}}, 3, false, 0xf801), 5072);
	seed("explicit", texcases::plainBlob(5, {{8, 8}, {5, 3}}, 2, true, 0x5a), 5072);
	seed("paletted", texcases::palettedBlob(9, 16, 16, 20, 3), 2600);
	seed("paletted4", texcases::palettedBlob(11, 9, 5, 3), 700);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "tex_decode", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3) {
		return 0;
	}
	uint32_t cap = ((uint32_t)data[0] << 8 | data[1]) % 20000;
	uint8_t header = data[2];
	data += 3;
	size -= 3;
	uint8_t *src = (uint8_t *)malloc(size ? size : 1);
	memcpy(src, data, size);
	uint8_t *dst = (uint8_t *)malloc(cap ? cap : 1);
	static tex record;
	texpool pool = {};
	pool.rightpos = &record;
	record = tex{};
	record.texturenum = (uint16_t)(size & 0xfff);
	int32_t lods = header & 0x3f;
	int32_t n = (header & 0x40) ? texInflateZlib(src, (uint32_t)size, dst, cap, header >> 7, lods, &pool)
	                            : texInflateNonZlib(src, (uint32_t)size, dst, cap, header >> 7, lods, &pool);
	if (n < 0 || (uint32_t)n > cap || (n & 7)) {
		abort();
	}
	free(dst);
	free(src);
	return 0;
}
