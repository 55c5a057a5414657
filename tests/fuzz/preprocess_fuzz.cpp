/*
 * The converters of console data read outside data (mods and loose folders
 * reach them): each must stay inside its input and output whatever the
 * bytes. One source, built once per converter (QV_PP_FUZZ selects it):
 *   0 text banks      1 fonts          2 animation table   3 mp configs
 *   4 texture list    5 audio banks    6 sequence table    7 MIDI header
 *   8 display lists   9 the ROM file table and name table
 * Every input is copied into an exact-size heap block, so any access past
 * it is caught. Run without a corpus folder, a target starts from seeds
 * made by the fixture ROM's builders (removed at exit).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "preprocess.h"
#include "preprocess/common.h"
#include "rom_fixture.h"
#include "romdata.h"

#ifndef QV_PP_FUZZ
#define QV_PP_FUZZ 0
#endif

static char s_SeedDir[128];

static void s_writeSeed(int n, const std::vector<uint8_t> &bytes)
{
	char path[200];
	snprintf(path, sizeof(path), "%s/seed%d", s_SeedDir, n);
	FILE *f = fopen(path, "wb");
	if (f) {
		fwrite(bytes.data(), 1, bytes.size(), f);
		fclose(f);
	}
}

static std::vector<std::vector<uint8_t>> s_seeds(void)
{
	using namespace qvtest;
	switch (QV_PP_FUZZ) {
	case 0:
		return { buildTextBank({ std::string("one"), std::nullopt, std::string("three three") }) };
	case 1:
		return { buildFont(sampleFont(1)) };
	case 2: {
		AnimTableRow r;
		r.numframes = 4;
		r.data = 16;
		return { buildAnimationsSegment(Bytes(32, 1), { r, r }, ROMFIX_ANIMTABLE_LEN + 64) };
	}
	case 3:
		return { noiseBytes(4596 * 2, 3) };
	case 4:
		return { noiseBytes(64, 4) };
	case 5:
		return { buildSoundBank(sampleSoundBank()) };
	case 6:
		return { buildSequenceTable({ { 1, 2, 3 }, { 4, 5, 6 } }) };
	case 7:
		return { noiseBytes(68, 7) };
	case 8: {
		Bytes head = { 0x00, 0x10, 0x00, 0x40, 0x00, 0x20, 0x00, 0x80 };
		Bytes gdl = buildConsoleGdl({ { 0x04000000, 0x05000020 }, { 0xFD100000, 0x05000040 }, { 0xB8000000, 0 } });
		head.insert(head.end(), gdl.begin(), gdl.end());
		return { head };
	}
	default: {
		// Data segment tail (the table) and image: the table's entries point into the image.
		Bytes seed;
		appendBE32(seed, 20); // table bytes, then entries 0..4
		appendBE32(seed, 0);
		appendBE32(seed, 0x10);
		appendBE32(seed, 0x20);
		appendBE32(seed, 0x28);
		appendBE32(seed, 0);
		Bytes img(0x40, 'a');
		putBE32(img, 0x28 + 4, 12);
		putBE32(img, 0x28 + 8, 0);
		seed.insert(seed.end(), img.begin(), img.end());
		return { seed };
	}
	}
}

static void s_cleanup(void)
{
	std::error_code ec;
	if (s_SeedDir[0]) {
		std::filesystem::remove_all(s_SeedDir, ec);
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	for (int i = 1; i < *argc; i++) {
		if ((*argv)[i][0] != '-') {
			return 0; // a corpus was given
		}
	}
	snprintf(s_SeedDir, sizeof(s_SeedDir), "/tmp/qv_preprocess%d_seeds_%d", QV_PP_FUZZ, (int)getpid());
	mkdir(s_SeedDir, 0700);
	atexit(s_cleanup);
	int n = 0;
	for (const auto &s : s_seeds()) {
		s_writeSeed(n++, s);
	}
	static std::vector<char *> args;
	args.assign(*argv, *argv + *argc);
	args.push_back(s_SeedDir);
	args.push_back(nullptr);
	*argv = args.data();
	*argc += 1;
	return 0;
}

static void s_fuzzGbi(const uint8_t *data, size_t size)
{
	if (size < 8) {
		return;
	}
	const u32 srcVtx = (u32)data[0] << 8 | data[1];
	const u32 dstVtx = (u32)data[2] << 8 | data[3];
	const u32 tex = (u32)data[4] << 8 | data[5];
	const u32 cap = ((u32)data[6] << 8 | data[7]) & 0x3FFF;
	std::vector<u8> src(data + 8, data + size);
	u8 *dst = (u8 *)malloc(cap ? cap : 1);
	gbiReset();
	gbiSetVtx(srcVtx, dstVtx);
	gbiAddTexAddr(tex, tex * 2);
	const u32 end = gbiConvertGdl(dst, 8, cap, src.data(), 0, (u32)src.size(), data[0] & 1);
	if (end > cap) {
		abort();
	}
	if (end) {
		gbiGdlRewriteAddrs(dst, end, 8);
		gbiConvertVtx(dst, end, 8, end / 12);
	}
	free(dst);
}

static void s_fuzzTable(const uint8_t *data, size_t size)
{
	if (size < 4) {
		return;
	}
	const u32 tableLen = ((u32)data[0] << 24 | (u32)data[1] << 16 | (u32)data[2] << 8 | data[3]) % (u32)(size - 3);
	std::vector<u8> seg(ROM_FILETABLE_OFFSET, 0);
	seg.insert(seg.end(), data + 4, data + 4 + tableLen);
	const size_t imgLen = size - 4 - tableLen;
	u8 *img = (u8 *)malloc(imgLen ? imgLen : 1);
	memcpy(img, data + 4 + tableLen, imgLen);
	memset(fileSlots, 0, sizeof(fileSlots));
	romDataSeg = seg.data();
	romDataSegSize = (u32)seg.size();
	g_RomFile = img;
	g_RomFileSize = (u32)imgLen;
	romdataInitFiles();
	for (s32 i = 1; i < ROM_NUM_FILESLOTS; i++) {
		u32 len = 0;
		const u8 *p = romdataFileGetRomData(i, &len);
		if (p && (p < img || p + len > img + imgLen)) {
			abort();
		}
		// A name from the image ends inside it (the four fixed names live elsewhere).
		const char *name = romdataFileGetName(i);
		if (name && (const u8 *)name >= img && (const u8 *)name < img + imgLen &&
				!memchr(name, 0, (size_t)(img + imgLen - (const u8 *)name))) {
			abort();
		}
	}
	g_RomFile = nullptr;
	g_RomFileSize = 0;
	romDataSeg = nullptr;
	romDataSegSize = 0;
	free(img);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1u << 20)) {
		return 0;
	}
	if (QV_PP_FUZZ == 8) {
		s_fuzzGbi(data, size);
		return 0;
	}
	if (QV_PP_FUZZ == 9) {
		s_fuzzTable(data, size);
		return 0;
	}
	// The text bank converter works in the caller's buffer of the estimated size.
	const u32 cap = QV_PP_FUZZ == 0 ? romdataFileGetEstimatedSize((u32)size, LOADTYPE_LANG) : (u32)size;
	u8 *buf = (u8 *)malloc(cap > size ? cap : (size ? size : 1));
	memcpy(buf, data, size);
	u32 out = (u32)size;
	u8 *fresh = nullptr;
	switch (QV_PP_FUZZ) {
	case 0:
		fresh = preprocessLangFile(buf, (u32)size, &out);
		if (out > cap) {
			abort();
		}
		break;
	case 1:
		fresh = preprocessFont(buf, (u32)size, &out);
		break;
	case 2:
		fresh = preprocessAnimations(buf, (u32)size, &out);
		break;
	case 3:
		fresh = preprocessMpConfigs(buf, (u32)size, &out);
		break;
	case 4:
		fresh = preprocessTexturesList(buf, (u32)size, &out);
		break;
	case 5:
		fresh = preprocessALBankFile(buf, (u32)size, &out);
		if (fresh && out > 3 * size) {
			abort();
		}
		break;
	case 6:
		fresh = preprocessSequences(buf, (u32)size, &out);
		break;
	case 7:
		fresh = preprocessALCMidiHdr(buf, (u32)size, &out);
		break;
	default:
		break;
	}
	if (fresh) {
		// Every byte the converter claims must be readable.
		volatile u8 sum = 0;
		for (u32 i = 0; i < out; i++) {
			sum = (u8)(sum + fresh[i]);
		}
		free(fresh);
	}
	free(buf);
	return 0;
}
