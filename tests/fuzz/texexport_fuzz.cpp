/*
 * Texture decoding for export over outside bytes: the texture list and data
 * segments (loose segment copies replace the ROM's) decide every offset,
 * length and format the decoder meets. Input: a 16-bit big-endian texture
 * number, a 32-bit big-endian list length, the list (native layout), then
 * the data segment. Both segments are copied into exact-size heap blocks,
 * so any access past them is caught; a decoded image must come with sizes
 * that agree. Run without a corpus folder, the target starts from seeds of
 * the standard image's texture segments (removed at exit).
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romextract_qvtexture.h"

namespace {

void writeSeeds(void)
{
	using namespace qvtest;
	Bytes list, data;
	buildTextureSegments(romStandardTextureBlobs(), &list, &data);
	preprocessTexturesList(list.data(), (u32)list.size(), nullptr);
	int i = 0;
	for (const RomTextureBlob &t : romStandardTextures()) {
		Bytes seed = { (uint8_t)(t.num >> 8), (uint8_t)t.num, (uint8_t)(list.size() >> 24), (uint8_t)(list.size() >> 16),
			(uint8_t)(list.size() >> 8), (uint8_t)list.size() };
		seed.insert(seed.end(), list.begin(), list.end());
		seed.insert(seed.end(), data.begin(), data.end());
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), seed);
		if (i == 6) {
			break;
		}
	}
}

u8 *copyOf(const uint8_t *p, size_t n)
{
	u8 *out = (u8 *)malloc(n ? n : 1);
	if (n) {
		memcpy(out, p, n);
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "texexport", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 6) {
		return 0;
	}
	const u16 texnum = (u16)(data[0] << 8 | data[1]);
	size_t listLen = (size_t)data[2] << 24 | (size_t)data[3] << 16 | (size_t)data[4] << 8 | data[5];
	listLen = listLen > size - 6 ? size - 6 : listLen;
	const size_t dataLen = size - 6 - listLen;
	romfile *list = romdataGetSeg("textureslist");
	romfile *tex = romdataGetSeg("texturesdata");
	list->data = copyOf(data + 6, listLen);
	list->size = (u32)listLen;
	tex->data = copyOf(data + 6 + listLen, dataLen);
	tex->size = (u32)dataLen;

	u8 *tga = nullptr, *png = nullptr;
	u32 tgaSize = 0, pngSize = 0;
	s32 w = 0, h = 0, alpha = 0;
	if (romExtractDecodeTextureImages(texnum, &tga, &tgaSize, &png, &pngSize, &w, &h, &alpha) == 0) {
		if (w < 1 || w > 255 || h < 1 || h > 255 || tgaSize != 18u + 4u * (u32)(w * h) || pngSize < 8 ||
				memcmp(png, "\x89PNG", 4) != 0 || (alpha != 0 && alpha != 1)) {
			abort();
		}
		free(tga);
		free(png);
	} else if (tga || png || tgaSize || pngSize || w || h || alpha) {
		abort();
	}
	(void)romExtractTextureSlotIsEmpty(texnum);

	free(list->data);
	free(tex->data);
	list->data = tex->data = nullptr;
	list->size = tex->size = 0;
	return 0;
}
