#ifndef QV_PREPROCESS_COMMON_H
#define QV_PREPROCESS_COMMON_H
/*
 * Rules every converter shares: byte swapping at a field's width, the
 * pointer-marker table that relocates console addresses to converted
 * offsets, and display-list conversion (8-byte console commands to 16-byte
 * native ones, with segmented addresses rewritten for the moved vertex and
 * texture blocks).
 *
 * The marker table and the display-list state are process-wide and not
 * locked: one conversion runs at a time, and each resets what it uses.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] bounded big-endian reads and native writes

/* Each returns 0 (and leaves *out alone) when the field does not lie inside size bytes. */
s32 ppReadBE16(const u8 *src, u32 size, u32 offset, u16 *out);
s32 ppReadBE32(const u8 *src, u32 size, u32 offset, u32 *out);
s32 ppWriteLE16(u8 *dst, u32 cap, u32 offset, u16 value);
s32 ppWriteLE32(u8 *dst, u32 cap, u32 offset, u32 value);
s32 ppWriteLE64(u8 *dst, u32 cap, u32 offset, u64 value);
/* Swaps a big-endian field of that width in place. */
s32 ppSwap16(u8 *buf, u32 size, u32 offset);
s32 ppSwap32(u8 *buf, u32 size, u32 offset);
/* Swaps the three 32-bit words of a point. */
s32 swapCrd(u8 *buf, u32 size, u32 offset);

// [SECTION] pointer markers

#define PTRMARKER_MAX 8192

typedef struct ptrmarker {
	u32 ptr_src;
	uintptr_t ptr_host;
} ptrmarker;

extern ptrmarker ptrMarkers[PTRMARKER_MAX];
extern s32 numPtrMarkers;

void ptrReset(void);
/* 1, or 0 with an error line when the table is full (the conversion then fails). */
s32 ptrAdd(u32 src, uintptr_t host);
ptrmarker *ptrFind(u32 src);

// [SECTION] display lists

#define GBI_MAX_TEXADDRS 64
#define GBI_CONSOLE_CMD 8
#define GBI_NATIVE_CMD 16
#define GBI_OP_ENDDL 0xB8

typedef struct texaddr {
	u32 src;
	u32 dst;
} texaddr;

extern u32 srcVtxOffset;
extern u32 dstVtxOffset;
extern texaddr texAddrs[GBI_MAX_TEXADDRS];
extern s32 numTexAddrs;

void gbiReset(void);
void gbiSetVtx(u32 srcOffset, u32 dstOffset);
/* 1, or 0 with a warning when all 64 pairs are taken (the pair is ignored). */
s32 gbiAddTexAddr(u32 srcOffset, u32 dstOffset);
u32 gbiFindTexAddr(u32 srcOffset);
s32 gbiIsAddrOpcode(u8 opcode);
/*
 * Converts the list at src[srcPos] (srcSize bytes in all) into dst from
 * dstPos rounded up to 8; returns the position after the converted list,
 * or 0 when dst (dstCap bytes) cannot hold it.
 */
u32 gbiConvertGdl(u8 *dst, u32 dstPos, u32 dstCap, const u8 *src, u32 srcPos, u32 srcSize, s32 segmented);
/* Swaps count vertices at offset of a converted file; 0 when they do not fit. */
s32 gbiConvertVtx(u8 *buf, u32 size, u32 offset, u32 count);
/* Rewrites the addresses of a converted list at offset; 0 when refused. */
s32 gbiGdlRewriteAddrs(u8 *buf, u32 size, u32 offset);
/* The rewritten word 1; *ok (optional) becomes 0 for an address below the vertex block. */
u32 gbiRewriteAddr(u32 w1, u8 opcode, s32 *ok);

#ifdef __cplusplus
}
#endif

#endif
