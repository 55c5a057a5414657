/*
 * Display-list conversion. A console command is 8 bytes (two big-endian
 * words w0, w1; the opcode is the top byte of w0); the native command is 16
 * bytes, each word widened to 64 bits. An address in w1 is segmented: bits
 * 24-27 the segment, bits 0-23 the offset. Converted lists mark the
 * address-carrying commands by setting bit 0 of word 1, so the renderer
 * resolves them against its segment table.
 *
 * When a converter moves a file's vertex block or textures, it records where
 * they went (gbiSetVtx, gbiAddTexAddr) and rewrites the segment-5 addresses
 * of the converted lists afterwards (gbiGdlRewriteAddrs).
 */
#include "preprocess/common.h"

#include "system.h"

u32 srcVtxOffset = 0;
u32 dstVtxOffset = 0;
texaddr texAddrs[GBI_MAX_TEXADDRS];
s32 numTexAddrs = 0;

#define GBI_MAX_REWRITE_CMDS 8192

void gbiReset(void)
{
	srcVtxOffset = 0;
	dstVtxOffset = 0;
	numTexAddrs = 0;
}

void gbiSetVtx(u32 srcOffset, u32 dstOffset)
{
	srcVtxOffset = srcOffset & 0xFFFFFF;
	dstVtxOffset = dstOffset & 0xFFFFFF;
}

s32 gbiAddTexAddr(u32 srcOffset, u32 dstOffset)
{
	if (numTexAddrs >= GBI_MAX_TEXADDRS) {
		// More textures than the table holds: the extra one resolves to offset 0.
		sysLogPrintf(LOG_WARNING, "gbiAddTexAddr: texture address table full (%d); 0x%06x ignored", GBI_MAX_TEXADDRS,
				srcOffset & 0xFFFFFF);
		return 0;
	}
	texAddrs[numTexAddrs].src = srcOffset & 0xFFFFFF;
	texAddrs[numTexAddrs].dst = dstOffset & 0xFFFFFF;
	numTexAddrs++;
	return 1;
}

u32 gbiFindTexAddr(u32 srcOffset)
{
	srcOffset &= 0xFFFFFF;
	for (s32 i = 0; i < numTexAddrs; i++) {
		if (texAddrs[i].src == srcOffset) {
			return texAddrs[i].dst;
		}
	}
	return 0;
}

s32 gbiIsAddrOpcode(u8 opcode)
{
	switch (opcode) {
	case 0x01:
	case 0x03:
	case 0x04:
	case 0x06:
	case 0x07:
	case 0xFD:
	case 0xFE:
	case 0xFF:
		return 1;
	default:
		return 0;
	}
}

static u64 s_readLE64(const u8 *p)
{
	u64 v = 0;
	for (s32 i = 7; i >= 0; i--) {
		v = v << 8 | p[i];
	}
	return v;
}

u32 gbiConvertGdl(u8 *dst, u32 dstPos, u32 dstCap, const u8 *src, u32 srcPos, u32 srcSize, s32 segmented)
{
	if (!dst || dstPos > 0xFFFFFFF0u) {
		return 0;
	}
	dstPos = (dstPos + 7) & ~7u;
	for (;;) {
		if (dstPos > dstCap || dstCap - dstPos < GBI_NATIVE_CMD) {
			sysLogPrintf(LOG_WARNING, "gbiConvertGdl: destination full at dstpos=%u cap=%u", dstPos, dstCap);
			return 0;
		}
		u32 w0, w1;
		if (!src || srcPos > srcSize || srcSize - srcPos < GBI_CONSOLE_CMD) {
			sysLogPrintf(LOG_WARNING, "gbiConvertGdl: source overrun at srcpos=%u src_size=%u — synthesizing ENDDL",
					srcPos, srcSize);
			ppWriteLE64(dst, dstCap, dstPos, 0xB8000000u);
			ppWriteLE64(dst, dstCap, dstPos + 8, 0);
			return dstPos + GBI_NATIVE_CMD;
		}
		ppReadBE32(src, srcSize, srcPos, &w0);
		ppReadBE32(src, srcSize, srcPos + 4, &w1);
		srcPos += GBI_CONSOLE_CMD;
		const u8 opcode = (u8)(w0 >> 24);
		if (segmented && gbiIsAddrOpcode(opcode)) {
			w1 |= 1;
		}
		ppWriteLE64(dst, dstCap, dstPos, w0);
		ppWriteLE64(dst, dstCap, dstPos + 8, w1);
		dstPos += GBI_NATIVE_CMD;
		if (opcode == GBI_OP_ENDDL) {
			return dstPos;
		}
	}
}

s32 gbiConvertVtx(u8 *buf, u32 size, u32 offset, u32 count)
{
	if (offset == 0) {
		return 1;
	}
	if (offset > size || count > (size - offset) / 12) {
		sysLogPrintf(LOG_WARNING, "gbiConvertVtx: %u vertices at offset 0x%x pass the end (%u bytes)", count, offset,
				size);
		return 0;
	}
	for (u32 i = 0; i < count; i++) {
		const u32 v = offset + i * 12;
		// x, y, z, then flags and colour stay, then s, t.
		ppSwap16(buf, size, v);
		ppSwap16(buf, size, v + 2);
		ppSwap16(buf, size, v + 4);
		ppSwap16(buf, size, v + 8);
		ppSwap16(buf, size, v + 10);
	}
	return 1;
}

u32 gbiRewriteAddr(u32 w1, u8 opcode, s32 *ok)
{
	if (ok) {
		*ok = 1;
	}
	if (((w1 >> 24) & 0xF) != 5) {
		return w1;
	}
	const u32 offset = w1 & 0xFFFFFF;
	const u32 upper = w1 & 0xFF000000u;
	if (opcode == 0xFD) {
		return upper | (gbiFindTexAddr(offset) & 0xFFFFFF);
	}
	if (offset < srcVtxOffset) {
		// Outside data cannot end the process: the file's conversion fails instead.
		sysLogPrintf(LOG_ERROR, "Tried to load data from offset 0x%x but segment starts at 0x%x", offset, srcVtxOffset);
		if (ok) {
			*ok = 0;
		}
		return w1;
	}
	return upper | ((offset - srcVtxOffset + dstVtxOffset) & 0xFFFFFF);
}

s32 gbiGdlRewriteAddrs(u8 *buf, u32 size, u32 offset)
{
	offset &= 0xFFFFFF;
	if (offset == 0) {
		return 1;
	}
	for (u32 i = 0; i < GBI_MAX_REWRITE_CMDS; i++) {
		const u32 at = offset + i * GBI_NATIVE_CMD;
		if (at > size || size - at < GBI_NATIVE_CMD) {
			sysLogPrintf(LOG_WARNING, "gbiGdlRewriteAddrs: list at offset=0x%08x runs past the end (%u bytes)", offset,
					size);
			return 0;
		}
		const u32 w0 = (u32)s_readLE64(buf + at);
		u32 w1 = (u32)s_readLE64(buf + at + 8);
		const u8 opcode = (u8)(w0 >> 24);
		if (opcode == 0x04 || opcode == 0x07 || opcode == 0xBC || opcode == 0xFD) {
			s32 ok = 1;
			w1 = gbiRewriteAddr(w1, opcode, &ok);
			if (!ok) {
				return 0;
			}
		}
		if (gbiIsAddrOpcode(opcode)) {
			w1 |= 1;
		}
		ppWriteLE64(buf, size, at + 8, w1);
		if (opcode == GBI_OP_ENDDL) {
			return 1;
		}
	}
	sysLogPrintf(LOG_WARNING, "gbiGdlRewriteAddrs: no ENDDL within %u commands at offset=0x%08x", GBI_MAX_REWRITE_CMDS,
			offset);
	return 1;
}
