/*
 * The smaller segment converters, all in place: the animation table at the
 * end of the animations segment, the multiplayer configurations and the
 * texture list. Each checks its input first and converts only what it has
 * checked, so a refused segment is left untouched (and reported empty).
 */
#include <string.h>

#include "lib/anim.h"
#include "preprocess.h"
#include "preprocess/common.h"
#include "romimport_svc.h"
#include "system.h"

#define ANIMROW_SIZE 12

static u8 *s_refuse(u32 *outSize)
{
	if (outSize) {
		*outSize = 0;
	}
	return nullptr;
}

u8 *preprocessAnimations(u8 *data, u32 size, u32 *outSize)
{
	if (!data || size < ROM_ANIMTABLE_LEN) {
		sysLogPrintf(LOG_WARNING, "preprocessAnimations: segment of %u bytes cannot hold the %d-byte table", size,
				ROM_ANIMTABLE_LEN);
		return s_refuse(outSize);
	}
	u8 *table = data + size - ROM_ANIMTABLE_LEN;
	u32 count;
	ppReadBE32(table, ROM_ANIMTABLE_LEN, 0, &count);
	if (count > (ROM_ANIMTABLE_LEN - 4) / ANIMROW_SIZE) {
		sysLogPrintf(LOG_WARNING, "preprocessAnimations: table claims %u rows; %d fit", count,
				(ROM_ANIMTABLE_LEN - 4) / ANIMROW_SIZE);
		return s_refuse(outSize);
	}
	_animationsTableRomStart = table;
	_animationsTableRomEnd = data + size;
	ppSwap32(table, ROM_ANIMTABLE_LEN, 0);
	for (u32 i = 0; i < count; i++) {
		const u32 at = 4 + i * ANIMROW_SIZE;
		animtableentry e;
		u16 v16;
		ppReadBE16(table, ROM_ANIMTABLE_LEN, at, &v16);
		e.numframes = v16;
		ppReadBE16(table, ROM_ANIMTABLE_LEN, at + 2, &v16);
		e.bytesperframe = v16;
		ppReadBE32(table, ROM_ANIMTABLE_LEN, at + 4, &e.data);
		ppReadBE16(table, ROM_ANIMTABLE_LEN, at + 8, &v16);
		e.headerlen = v16;
		e.framelen = table[at + 10];
		e.flags = table[at + 11];
		if (modAnimationLoadDescriptor((s32)i, &e) > 0) {
			e.data = 0xFFFFFFFF;
		}
		// The row's native layout, written byte by byte: the table need not be aligned.
		static_assert(sizeof(animtableentry) == ANIMROW_SIZE, "animation row");
		memcpy(table + at, &e, ANIMROW_SIZE);
	}
	return nullptr;
}

u8 *preprocessMpConfigs(u8 *data, u32 size, u32 *outSize)
{
	(void)outSize;
	for (u32 rec = 0; data && size >= MPCONFIG_NATIVE_SIZE && rec <= size - MPCONFIG_NATIVE_SIZE;
			rec += MPCONFIG_NATIVE_SIZE) {
		u8 *r = data + rec;
		ppSwap32(r, MPCONFIG_NATIVE_SIZE, 20);
		ppSwap32(r, MPCONFIG_NATIVE_SIZE, 104);
		ppSwap16(r, MPCONFIG_NATIVE_SIZE, 92);
		ppSwap16(r, MPCONFIG_NATIVE_SIZE, 108);
		for (u32 i = 94; i <= 99; i++) {
			if (r[i] > 34) {
				r[i] += 2;
			}
		}
	}
	return nullptr;
}

u8 *preprocessTexturesList(u8 *data, u32 size, u32 *outSize)
{
	(void)outSize;
	for (u32 at = 0; data && size >= 8 && at <= size - 8; at += 8) {
		u8 *e = data + at;
		const u8 b0 = e[0];
		const u8 hi = e[1], mid = e[2], lo = e[3];
		// Native bit fields fill from the low bits: the console's high nibble
		// (sound surface type) lands in the low nibble, the 24-bit offset above.
		e[0] = (u8)((b0 << 4) | (b0 >> 4));
		e[1] = lo;
		e[2] = mid;
		e[3] = hi;
	}
	return nullptr;
}
