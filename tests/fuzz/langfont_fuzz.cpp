/*
 * The language and font readers and builders take outside data (mods'
 * strings files and font archives, ROM banks and segments): each must stay
 * inside its input whatever the bytes. One source, built once per target
 * (QV_LANGFONT_FUZZ selects it):
 *   0 the strings-file reader (bank tables)
 *   1 the font catalog's metrics and PGM parser (the first two bytes give
 *     the atlas member's length, the rest is atlas then metrics)
 *   2 the text-bank builder (stored source, inflation, strings.json)
 *   3 the font export builder (atlas and metrics of a native font)
 * Every input is copied into an exact-size heap block, so any access past
 * it is caught. Run without a corpus folder, a target starts from seeds
 * made by the test builders (removed at exit).
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fontcatalog.h"
#include "fuzz_seeds.h"
#include "langmanifest.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "romextract_qvfont.h"
#include "romextract_qvlang.h"

#ifndef QV_LANGFONT_FUZZ
#define QV_LANGFONT_FUZZ 0
#endif

namespace {

qvtest::Bytes nativeFont(const qvtest::FontDesc &desc)
{
	qvtest::Bytes console = qvtest::buildFont(desc);
	u32 size = 0;
	u8 *native = preprocessFont(console.data(), (u32)console.size(), &size);
	qvtest::Bytes out(native, native + (native ? size : 0));
	free(native);
	return out;
}

/* A font's two members as target 1 takes them. */
qvtest::Bytes fontMembers(const qvtest::FontDesc &desc)
{
	const qvtest::Bytes font = nativeFont(desc);
	u8 *atlas = nullptr;
	char *metrics = nullptr;
	u32 al = 0, ml = 0;
	s32 count = 0;
	qvtest::Bytes out;
	if (romExtractQvfontBuildExports("seed", font.data(), (u32)font.size(), &atlas, &al, &metrics, &ml, &count) == 0) {
		out.push_back((uint8_t)(al >> 8));
		out.push_back((uint8_t)al);
		out.insert(out.end(), atlas, atlas + al);
		out.insert(out.end(), metrics, metrics + ml);
	}
	free(atlas);
	free(metrics);
	return out;
}

void writeSeeds(void)
{
	using namespace qvtest;
	std::vector<Bytes> seeds;
	switch (QV_LANGFONT_FUZZ) {
	case 0: {
		const std::string a = "\xEF\xBB\xBF{\"strings\":[{\"index\":0x10,\"text\":\"a\\u00e9\\u20ac\\u0000\"},"
							  "{\"index\":\"3\",\"text\":\"b\\n\"},{\"index\":511,\"text\":\"c\"}]}";
		seeds.push_back(Bytes(a.begin(), a.end()));
		break;
	}
	case 1:
		seeds.push_back(fontMembers(langFontXs())); // a small atlas: its length fits the two bytes
		break;
	case 2:
		seeds.push_back(buildTextBank(langBankStrings(1)));
		seeds.push_back(compress1173(buildTextBank(langBankStrings(38))));
		seeds.push_back(Bytes({ 0, 0, 0, 6, 0, 0, 'H', 'i' }));
		break;
	default:
		seeds.push_back(nativeFont(langFontXs()));
		seeds.push_back(nativeFont(langFontWide()));
		break;
	}
	for (size_t i = 0; i < seeds.size(); i++) {
		fuzzseeds::writeSeed(("seed" + std::to_string(i)).c_str(), seeds[i]);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "langfont", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	uint8_t *buf = size ? (uint8_t *)malloc(size) : nullptr;
	if (size) {
		memcpy(buf, data, size);
	}
	switch (QV_LANGFONT_FUZZ) {
	case 0: {
		size_t tableSize = 0;
		s32 err = 0;
		u8 *t = langManifestBuildBankTable((const char *)buf, size, &tableSize, &err);
		if (t) {
			// Every slot points inside the table at a terminated text.
			for (int i = 0; i < LANG_BANK_SLOTS; i++) {
				u64 off;
				memcpy(&off, t + i * 8, 8);
				if (off && (off < LANG_BANK_TABLE_BYTES || off >= tableSize || !memchr(t + off, 0, tableSize - off))) {
					abort();
				}
			}
		}
		free(t);
		break;
	}
	case 1: {
		if (size < 2) {
			break;
		}
		const size_t al = (size_t)buf[0] << 8 | buf[1];
		const size_t atlasLen = al < size - 2 ? al : size - 2;
		u8 *payload = nullptr;
		u32 len = 0;
		if (fontCatalogBuildFromMembers("fuzz:font", "fuzz", buf + 2, atlasLen, (const char *)buf + 2 + atlasLen,
					size - 2 - atlasLen, &payload, &len)) {
			if (len < 2184 + 16) {
				abort();
			}
		}
		free(payload);
		break;
	}
	case 2: {
		u32 len = 0;
		u8 *source = romExtractQvlangPrepareSource(buf, (u32)size, &len);
		if (source) {
			u8 *exact = (u8 *)malloc(len ? len : 1);
			memcpy(exact, source, len);
			u32 jsonLen = 0, count = 0;
			char *json = romExtractQvlangBuildStringsJson(exact, len, &jsonLen, &count);
			if (json && strlen(json) != jsonLen) {
				abort();
			}
			free(json);
			free(exact);
		}
		free(source);
		break;
	}
	default: {
		u8 *atlas = nullptr;
		char *metrics = nullptr;
		u32 al = 0, ml = 0;
		s32 count = 0;
		if (romExtractQvfontBuildExports("fuzz", buf, (u32)size, &atlas, &al, &metrics, &ml, &count) == 0) {
			// What the exporter writes, the font catalog reads back.
			u8 *payload = nullptr;
			u32 len = 0;
			if (!fontCatalogBuildFromMembers("fuzz:font", "fuzz", atlas, al, metrics, ml, &payload, &len)) {
				abort();
			}
			free(payload);
		}
		free(atlas);
		free(metrics);
		break;
	}
	}
	free(buf);
	return 0;
}
