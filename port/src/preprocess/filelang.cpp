/*
 * Text banks (load type 3). Console: a table of big-endian u32 string
 * offsets (0 = absent; the table ends where the first string begins), then
 * the strings. Native: a table of u64 offsets, then the strings, each
 * string copied up to the next string's start with its length rounded down
 * to 4 (the zeroed buffer terminates the last one).
 */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "preprocess.h"
#include "preprocess/common.h"
#include "system.h"

u32 convertLangFile(u8 *dst, u32 dstCap, const u8 *src, u32 srcSize)
{
	// The string count comes from the first non-zero table word.
	u32 first = 0;
	for (u32 at = 0; at + 4 <= srcSize; at += 4) {
		u32 v;
		ppReadBE32(src, srcSize, at, &v);
		if (v != 0) {
			first = v;
			break;
		}
	}
	const u32 count = first ? first / 4 : 1;
	if ((u64)count * 4 > srcSize && first != 0) {
		sysLogPrintf(LOG_WARNING, "preprocessLangFile: table of %u strings passes the end (%u bytes)", count, srcSize);
		return 0;
	}
	std::vector<u32> offs(count, 0);
	for (u32 i = 0; i < count; i++) {
		ppReadBE32(src, srcSize, i * 4, &offs[i]); // a one-word bank of zeros may be shorter than 4
	}
	// For each string, where the next present string starts (or the end of the file).
	std::vector<u32> next(count, srcSize);
	u32 following = srcSize;
	for (u32 i = count; i-- > 0;) {
		next[i] = following;
		if (offs[i] != 0) {
			following = offs[i];
		}
	}
	u64 pos = (u64)count * 8;
	if (pos > dstCap) {
		sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess a lang file, size %d newsize %d", (s32)srcSize,
				(s32)pos);
		return 0;
	}
	memset(dst, 0, dstCap);
	for (u32 i = 0; i < count; i++) {
		if (offs[i] == 0) {
			continue;
		}
		if (offs[i] > srcSize) {
			sysLogPrintf(LOG_WARNING, "preprocessLangFile: string %u at 0x%x lies outside the bank (%u bytes)", i,
					offs[i], srcSize);
			return 0;
		}
		const u32 end = next[i] < srcSize ? next[i] : srcSize; // a later offset past the end reads to the end
		const u32 len = end > offs[i] ? (end - offs[i]) & ~3u : 0;
		if (pos + len > dstCap) {
			sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess a lang file, size %d newsize %d", (s32)srcSize,
					(s32)(pos + len));
			return 0;
		}
		ppWriteLE64(dst, dstCap, i * 8, pos);
		memcpy(dst + pos, src + offs[i], len);
		pos += len;
	}
	return (u32)((pos + 15) & ~(u64)15);
}

u8 *preprocessLangFile(u8 *data, u32 size, u32 *outSize)
{
	const u32 cap = romdataFileGetEstimatedSize(size, LOADTYPE_LANG);
	u8 *tmp = (u8 *)calloc(1, cap ? cap : 1);
	u32 newSize = 0;
	if (tmp) {
		newSize = convertLangFile(tmp, cap, data, size);
		if (newSize > cap) {
			sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess a lang file, size %d newsize %d", (s32)size,
					(s32)newSize);
			newSize = 0;
		}
	}
	if (newSize) {
		memcpy(data, tmp, newSize);
	}
	free(tmp);
	if (outSize) {
		*outSize = newSize;
	}
	return nullptr;
}
