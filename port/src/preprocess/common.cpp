/*
 * Conversion rules shared by every converter of console data.
 *
 * The console stored its data big-endian with 32-bit pointers; the port
 * compiles the same records natively (little-endian, 64-bit pointers). A
 * 16- or 32-bit scalar is swapped at its width in its place; a pointer
 * becomes a 64-bit field holding the swapped value, relocated through the
 * marker table where a converter says so. Relocated values are offsets into
 * the converted data, never machine addresses. Bytes and byte arrays are
 * copied unchanged.
 *
 * Every helper here takes the size of the buffer it touches and refuses a
 * field that does not lie wholly inside it: converters read outside data
 * (mods, loose folders), and a bad offset must fail that one file.
 */
#include "preprocess/common.h"

#include "system.h"

ptrmarker ptrMarkers[PTRMARKER_MAX];
s32 numPtrMarkers = 0;

static inline bool s_fits(u32 size, u32 offset, u32 len)
{
	return offset <= size && len <= size - offset;
}

s32 ppReadBE16(const u8 *src, u32 size, u32 offset, u16 *out)
{
	if (!src || !s_fits(size, offset, 2)) {
		return 0;
	}
	*out = (u16)(src[offset] << 8 | src[offset + 1]);
	return 1;
}

s32 ppReadBE32(const u8 *src, u32 size, u32 offset, u32 *out)
{
	if (!src || !s_fits(size, offset, 4)) {
		return 0;
	}
	*out = (u32)src[offset] << 24 | (u32)src[offset + 1] << 16 | (u32)src[offset + 2] << 8 | src[offset + 3];
	return 1;
}

s32 ppWriteLE16(u8 *dst, u32 cap, u32 offset, u16 value)
{
	if (!dst || !s_fits(cap, offset, 2)) {
		return 0;
	}
	dst[offset] = (u8)value;
	dst[offset + 1] = (u8)(value >> 8);
	return 1;
}

s32 ppWriteLE32(u8 *dst, u32 cap, u32 offset, u32 value)
{
	if (!dst || !s_fits(cap, offset, 4)) {
		return 0;
	}
	for (s32 i = 0; i < 4; i++) {
		dst[offset + i] = (u8)(value >> (8 * i));
	}
	return 1;
}

s32 ppWriteLE64(u8 *dst, u32 cap, u32 offset, u64 value)
{
	if (!dst || !s_fits(cap, offset, 8)) {
		return 0;
	}
	for (s32 i = 0; i < 8; i++) {
		dst[offset + i] = (u8)(value >> (8 * i));
	}
	return 1;
}

s32 ppSwap16(u8 *buf, u32 size, u32 offset)
{
	u16 v;
	return ppReadBE16(buf, size, offset, &v) && ppWriteLE16(buf, size, offset, v);
}

s32 ppSwap32(u8 *buf, u32 size, u32 offset)
{
	u32 v;
	return ppReadBE32(buf, size, offset, &v) && ppWriteLE32(buf, size, offset, v);
}

s32 swapCrd(u8 *buf, u32 size, u32 offset)
{
	if (!s_fits(size, offset, 12)) {
		return 0;
	}
	return ppSwap32(buf, size, offset) && ppSwap32(buf, size, offset + 4) && ppSwap32(buf, size, offset + 8);
}

void ptrReset(void)
{
	numPtrMarkers = 0;
}

s32 ptrAdd(u32 src, uintptr_t host)
{
	if (numPtrMarkers >= PTRMARKER_MAX) {
		sysLogPrintf(LOG_ERROR, "ptrAdd(%p, %p): ptrmarker limit exceeded", (void *)(uintptr_t)src, (void *)host);
		return 0;
	}
	ptrMarkers[numPtrMarkers].ptr_src = src;
	ptrMarkers[numPtrMarkers].ptr_host = host;
	numPtrMarkers++;
	return 1;
}

ptrmarker *ptrFind(u32 src)
{
	for (s32 i = 0; i < numPtrMarkers; i++) {
		if (ptrMarkers[i].ptr_src == src) {
			return &ptrMarkers[i];
		}
	}
	return nullptr;
}
