/*
 * The game's file table.
 *
 * Game code names its data files by number (1 to 2047, the range ROM import
 * serves, which also holds the synthetic numbers of private model slots).
 * ROM import holds each file's stored bytes (raw or studio-compressed, from
 * the best source it has); this module loads them into stage memory,
 * inflates them, hands them to ROM import's conversion step and records two
 * sizes per file: the loaded (inflated, converted) size and the size of the
 * buffer it went into. Numbers outside the range are refused and never
 * index the tables.
 *
 * A compressed file is loaded only when its buffer leaves more than 7 bytes
 * beyond the stored size rounded up to 8 (the room the console needed to
 * inflate in place). The inflation itself reads from ROM import's copy, so
 * output can never overrun input that is still to be read.
 *
 * Buffers belong to the stage pool and vanish with it; releasing the pool
 * (filesStop with the stage pool) forgets every loaded size.
 */
#include "game/file.h"

#include <string.h>

#include "lib/memp.h"
#include "lib/vzip.h"
#include "romdata.h"
#include "system.h"

uintptr_t g_FileTable[FILE_NUM_SLOTS];
fileinfo g_FileInfo[FILE_NUM_SLOTS];
u8 g_LoadType;

namespace {

bool s_valid(s32 filenum)
{
	return filenum >= 1 && filenum < FILE_NUM_SLOTS;
}

s32 s_numOfEntry(const uintptr_t *entry)
{
	if (entry < g_FileTable || entry >= g_FileTable + FILE_NUM_SLOTS) {
		return 0;
	}
	return (s32)(entry - g_FileTable);
}

u32 s_studioInflatedSize(const u8 *data, u32 stored)
{
	u8 head[64] = {};
	if (data) {
		memcpy(head, data, stored < sizeof(head) ? stored : sizeof(head));
	}
	if (!vzipIs1173(head, sizeof(head))) {
		return 0;
	}
	return (u32)head[2] << 16 | (u32)head[3] << 8 | head[4];
}

/* The loading step with the conversion to apply. */
void s_load(u8 *dst, u32 allocationlen, s32 filenum, fileinfo *info, u32 loadtype)
{
	u32 stored = 0;
	const u8 *data = s_valid(filenum) ? romdataFileLoad(filenum, &stored) : nullptr;
	if (!data || stored == 0 || !dst) {
		return;
	}

	u32 datasize;
	if (allocationlen == 0) {
		// A raw copy for a caller that knows the stored size.
		memcpy(dst, data, stored);
		datasize = stored;
	} else if (!vzipIs1173(data, stored) && !vzipIs1172(data, stored)) {
		// Stored without compression (a loose or mod file): copied as it is when it fits.
		if (stored > allocationlen) {
			info->loadedsize = 0;
			return;
		}
		memcpy(dst, data, stored);
		info->loadedsize = stored;
		datasize = stored;
	} else {
		const u64 rounded = ((u64)stored + 7) & ~7ull;
		if ((u64)allocationlen < rounded || allocationlen - rounded <= 7) {
			info->loadedsize = 0;
			return;
		}
		const s32 n = vzipInflate(data, stored, dst, allocationlen, nullptr);
		if (n <= 0) {
			sysLogPrintf(LOG_WARNING, "FILE: file %d did not inflate (stored %u bytes, buffer %u)", filenum, stored,
					allocationlen);
			info->loadedsize = 0;
			return;
		}
		u32 padded = ((u32)n + 15) & ~15u;
		if (padded > allocationlen) {
			padded = allocationlen;
		}
		memset(dst + n, 0, padded - (u32)n);
		info->loadedsize = padded;
		datasize = padded;
	}

	if (loadtype != 0) {
		u32 converted = datasize;
		romdataFilePreprocess(filenum, (s32)loadtype, dst, datasize, &converted);
		if (info->loadedsize != 0 && converted != datasize) {
			info->loadedsize = converted;
		}
	}
}

bool s_methodOk(s32 filenum, u32 method)
{
	if (method == FILELOADMETHOD_EXTRAMEM || method == FILELOADMETHOD_DEFAULT) {
		return true;
	}
	sysLogPrintf(LOG_WARNING, "FILE: load method %u refused for file %d", method, filenum);
	return false;
}

u32 s_takeLoadType(u32 loadtype)
{
	const u32 t = loadtype ? loadtype : g_LoadType;
	if (g_LoadType) {
		g_LoadType = 0;
	}
	return t;
}

} // namespace

extern "C" {

void filesInit(void)
{
	memset(g_FileInfo, 0, sizeof(g_FileInfo));
}

void filesStop(u8 pool)
{
	if (pool != MEMPOOL_STAGE) {
		return;
	}
	for (s32 i = 1; i < FILE_NUM_SLOTS; i++) {
		g_FileInfo[i].loadedsize = 0;
	}
}

void func0f167330(void)
{
	filesStop(5);
}

u8 *fileGetRomAddress(s32 filenum)
{
	return s_valid(filenum) ? romdataFileLoad(filenum, nullptr) : nullptr;
}

s32 fileGetRomSize(s32 filenum)
{
	if (!s_valid(filenum)) {
		return 0;
	}
	const s32 size = romdataFileGetSize(filenum);
	return size < 0 ? 0 : size;
}

u32 fileGetRomSizeByTableAddress(uintptr_t *entry)
{
	return (u32)fileGetRomSize(s_numOfEntry(entry));
}

u32 file0f166ea8(uintptr_t *entry)
{
	(void)entry;
	return 0;
}

s32 fileGetInflatedSize(s32 filenum, u32 loadtype)
{
	u32 stored = 0;
	const u8 *data = s_valid(filenum) ? romdataFileLoad(filenum, &stored) : nullptr;
	const u32 inflated = s_studioInflatedSize(data, data ? stored : 0);
	return inflated ? (s32)romdataFileGetEstimatedSize(inflated, loadtype) : 0;
}

void fileLoad(u8 *dst, u32 allocationlen, uintptr_t *entry, fileinfo *info)
{
	const s32 filenum = s_numOfEntry(entry);
	if (!filenum || !info) {
		return;
	}
	s_load(dst, allocationlen, filenum, info, s_takeLoadType(0));
}

void *fileLoadRomToNew(s32 filenum, u32 method, u32 loadtype)
{
	u32 stored = 0;
	const u8 *data = s_valid(filenum) ? romdataFileLoad(filenum, &stored) : nullptr;
	if (!data || stored == 0) {
		sysLogPrintf(LOG_ERROR,
				"CATALOG_CRITICAL: filenum=%d not found in ROM data (loadtype=%d) -- this asset should be in the catalog but is missing",
				filenum, (s32)loadtype);
		return nullptr;
	}
	if (!s_methodOk(filenum, method)) {
		return nullptr;
	}

	u64 estimate = (u32)fileGetInflatedSize(filenum, loadtype);
	if (estimate == 0 && !vzipIs1173(data, stored) && !vzipIs1172(data, stored)) {
		// Raw data: its stored size (grown as its conversion may need) is what loads.
		estimate = loadtype >= 1 && loadtype <= 7 ? romdataFileGetEstimatedSize(stored, loadtype) : stored;
	}
	u64 size = (estimate + 32) & ~15ull;
	if (method == FILELOADMETHOD_EXTRAMEM) {
		size += 0x8000;
	}
	if (size > 0xFFFFFFF0ull) {
		sysLogPrintf(LOG_WARNING, "FILE: file %d needs %llu bytes, refused", filenum, (unsigned long long)size);
		return nullptr;
	}

	u8 *buf = (u8 *)mempAlloc((u32)size, MEMPOOL_STAGE);
	if (!buf) {
		return nullptr;
	}
	fileinfo *info = &g_FileInfo[filenum];
	info->loadedsize = (u32)size;
	info->allocsize = (u32)size;
	s_load(buf, (u32)size, filenum, info, s_takeLoadType(loadtype));

	if (info->loadedsize == 0) {
		// Nothing arrived: the caller must not take the empty buffer for the file.
		sysLogPrintf(LOG_WARNING, "fileLoadRomToNew: file %d failed to load (size=%u), returning NULL", filenum,
				(u32)size);
		return nullptr;
	}
	if (method == FILELOADMETHOD_DEFAULT) {
		mempRealloc(buf, (s32)info->loadedsize, MEMPOOL_STAGE);
	}
	return buf;
}

void *fileLoadRomToAddr(s32 filenum, u32 method, void *ptr, u32 size)
{
	if (!s_valid(filenum) || !s_methodOk(filenum, method)) {
		if (!s_valid(filenum)) {
			sysLogPrintf(LOG_WARNING, "fileLoadRomToAddr: file %d failed to load (size=%u), returning NULL", filenum,
					size);
		}
		return nullptr;
	}
	fileinfo *info = &g_FileInfo[filenum];
	info->allocsize = size;
	info->loadedsize = 0;
	s_load((u8 *)ptr, size, filenum, info, s_takeLoadType(0));
	if (info->loadedsize != 0 || size == 0) {
		return ptr;
	}
	sysLogPrintf(LOG_WARNING, "fileLoadRomToAddr: file %d failed to load (size=%u), returning NULL", filenum, size);
	return nullptr;
}

void fileRemove(s32 filenum)
{
	if (!s_valid(filenum)) {
		return;
	}
	g_FileTable[filenum] = 0;
	romdataFileFree(filenum);
}

s32 fileGetLoadedSize(s32 filenum)
{
	return s_valid(filenum) ? (s32)g_FileInfo[filenum].loadedsize : 0;
}

u32 fileGetAllocationSize(s32 filenum)
{
	return s_valid(filenum) ? g_FileInfo[filenum].allocsize : 0;
}

void fileSetSize(s32 filenum, void *ptr, u32 size, s32 reallocate)
{
	if (!s_valid(filenum)) {
		return;
	}
	g_FileInfo[filenum].loadedsize = size;
	g_FileInfo[filenum].allocsize = size;
	if (reallocate && ptr) {
		mempRealloc(ptr, (s32)size, MEMPOOL_STAGE);
	}
}

} // extern "C"
