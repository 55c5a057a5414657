#ifndef QV_GAME_CRC_H
#define QV_GAME_CRC_H
/*
 * The checksum pair that protects controller-pak save data: two sums of
 * generator steps over the bytes, forwards and then backwards. Stored saves
 * depend on exactly this rule. Pure.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Checksums of the bytes from start up to, not including, end. */
void crcCalculateU16Pair(const u8 *start, const u8 *end, u16 checksum[2]);
void crcCalculateU32Pair(const u8 *start, const u8 *end, u32 checksum[2]);

#ifdef __cplusplus
}
#endif

#endif
