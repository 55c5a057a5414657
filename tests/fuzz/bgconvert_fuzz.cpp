/*
 * The background converters on arbitrary data: section 1 (QV_BG_FUZZ 0)
 * and one room's geometry (1). Each must stay inside its input and its
 * buffer, report a converted size that fits it, and leave refused data as
 * it was. Seeds come from the test-side background builder.
 */
#include <stdlib.h>
#include <string.h>

#include "bg_builder.h"
#include "fuzz_seeds.h"
#include "preprocess/filebg.h"

#ifndef QV_BG_FUZZ
#define QV_BG_FUZZ 0
#endif

static const u32 k_RoomBase = 0x0F100000;

static void s_writeSeeds(void)
{
	using namespace qvtest;
	BgFileDesc f = bgSmallStage();
	BgLightDesc l;
	l.roomnum = 1;
	f.lights = { l, l };
	f.commands = { { 'd', 1, 16 }, { 2, 1, 4 } };
	if (QV_BG_FUZZ == 0) {
		fuzzseeds::writeSeed("primary", buildBgPrimary(f, { 0x0F100000, 0x0F100100, 0x0F100200 }));
	} else {
		BgRoomDesc r = f.rooms[0];
		fuzzseeds::writeSeed("room", buildBgRoomGfx(r, k_RoomBase));
		r.branch = true;
		r.gdls.push_back(r.gdls[0]);
		fuzzseeds::writeSeed("branch", buildBgRoomGfx(r, k_RoomBase));
		r.noColours = true;
		fuzzseeds::writeSeed("nocolours", buildBgRoomGfx(r, k_RoomBase));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "bgconvert", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0 || size > (1u << 16)) {
		return 0;
	}
	if (QV_BG_FUZZ == 0) {
		// The first byte picks the spare room behind the data (none to plenty).
		const u32 spare = (u32)data[0] * 8;
		const u32 len = (u32)size + spare;
		u8 *buf = (u8 *)calloc(1, len);
		memcpy(buf, data, size);
		u8 *before = (u8 *)malloc(len);
		memcpy(before, buf, len);
		if (!preprocessBgSection1(buf, len, 0x0F000000) && memcmp(before, buf, len) != 0) {
			abort();
		}
		free(before);
		free(buf);
		return 0;
	}
	const u32 cap = preprocessBgRoomCapacity((u32)size);
	u8 *buf = (u8 *)calloc(1, cap);
	memcpy(buf, data, size);
	const u32 out = preprocessBgRoom(buf, (u32)size, k_RoomBase);
	if (out > cap || (out == 0 && memcmp(buf, data, size) != 0)) {
		abort();
	}
	free(buf);
	return 0;
}
