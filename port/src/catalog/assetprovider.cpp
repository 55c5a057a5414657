/*
 * The file and ROM providers.
 *
 * File handles carry an offset into the path intern pool: a fixed 1 MiB
 * block of zero-terminated paths that only grows, so a path never moves and
 * reading one back needs no lock (an offset is handed out only after its
 * bytes are written). Offset 0 never names a path. A hash index beside the
 * pool finds an already-interned path without scanning; equal paths give
 * equal offsets and so equal handles. The pool holds at most 16,384 paths;
 * once full, new paths give the empty handle and one warning is logged.
 *
 * ROM handles carry a ROM file number; the ROM file layer does the work and
 * keeps the bytes it returns.
 */
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "assetcatalog_internal.h"
#include "fs.h"
#include "romdata.h"
#include "system.h"

namespace {

char s_PathPool[FILEPROVIDER_POOL_BYTES];
s32 s_PathPoolUsed = 1;
s32 s_PathOffsets[FILEPROVIDER_MAX_PATHS];
s32 s_PathCount;
s32 s_Warned;
std::mutex s_PathMutex;

/* Offsets by FNV-1a of the path, linear probing; 0 is an empty slot. Twice the path limit keeps probes short. */
constexpr s32 kIndexSlots = FILEPROVIDER_MAX_PATHS * 2;
s32 s_PathIndex[kIndexSlots];

// [SECTION] file provider

s32 s_fileResolveSize(const asset_provider_t *, asset_data_handle_t h)
{
	const char *path = fileProviderPath(h);
	if (!path) {
		return 0;
	}
	const s32 size = fsFileSize(path);
	return size < 0 ? 0 : size;
}

s32 s_fileLoad(const asset_provider_t *, asset_data_handle_t h, void *dst, s32 dstSize)
{
	if (!dst || dstSize <= 0) {
		return -1;
	}
	const char *path = fileProviderPath(h);
	if (!path) {
		return -1;
	}
	u32 size = 0;
	void *data = fsFileLoad(path, &size);
	if (!data || size == 0) {
		sysMemFree(data);
		return -1;
	}
	const u32 n = size < (u32)dstSize ? size : (u32)dstSize;
	memcpy(dst, data, n);
	sysMemFree(data);
	return (s32)n;
}

void s_fileUnload(const asset_provider_t *, asset_data_handle_t)
{
}

char *s_fileDescribe(const asset_provider_t *, asset_data_handle_t h, char *buf, s32 bufSize)
{
	if (!buf || bufSize <= 0) {
		return nullptr;
	}
	const char *path = fileProviderPath(h);
	snprintf(buf, (size_t)bufSize, "FileProvider:%s", path ? path : "(null)");
	return buf;
}

// [SECTION] ROM provider

s32 s_romResolveSize(const asset_provider_t *, asset_data_handle_t h)
{
	return romdataFileGetSize(romProviderFilenum(h));
}

s32 s_romLoad(const asset_provider_t *, asset_data_handle_t h, void *dst, s32 dstSize)
{
	if (!dst || dstSize <= 0) {
		return -1;
	}
	u32 size = 0;
	const u8 *data = romdataFileLoad(romProviderFilenum(h), &size);
	if (!data || size == 0) {
		return -1;
	}
	const u32 n = size < (u32)dstSize ? size : (u32)dstSize;
	memcpy(dst, data, n);
	return (s32)n;
}

void s_romUnload(const asset_provider_t *, asset_data_handle_t)
{
}

char *s_romDescribe(const asset_provider_t *, asset_data_handle_t h, char *buf, s32 bufSize)
{
	if (!buf || bufSize <= 0) {
		return nullptr;
	}
	const s32 num = romProviderFilenum(h);
	const char *name = romdataFileGetName(num);
	if (name) {
		snprintf(buf, (size_t)bufSize, "RomProvider:filenum=%d (%s)", num, name);
	} else {
		snprintf(buf, (size_t)bufSize, "RomProvider:filenum=%d", num);
	}
	return buf;
}

const asset_provider_t s_FileProvider = { "FileProvider", s_fileResolveSize, s_fileLoad, s_fileUnload, s_fileDescribe };
const asset_provider_t s_RomProvider = { "RomProvider", s_romResolveSize, s_romLoad, s_romUnload, s_romDescribe };

} // namespace

const asset_provider_t *fileProvider(void)
{
	return &s_FileProvider;
}

const asset_provider_t *romProvider(void)
{
	return &s_RomProvider;
}

s32 assetHandleIsEmpty(asset_data_handle_t h)
{
	return h.provider ? 0 : 1;
}

s32 fileProviderInternPath(const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	const size_t len = strlen(path);
	const u32 hash = assetCatalogHashId(path);
	std::lock_guard<std::mutex> lock(s_PathMutex);
	u32 slot = hash & (kIndexSlots - 1);
	while (s_PathIndex[slot] != 0) {
		if (strcmp(s_PathPool + s_PathIndex[slot], path) == 0) {
			return s_PathIndex[slot];
		}
		slot = (slot + 1) & (kIndexSlots - 1);
	}
	const s64 needed = (s64)len + 1;
	if (s_PathPoolUsed + needed > FILEPROVIDER_POOL_BYTES || s_PathCount >= FILEPROVIDER_MAX_PATHS) {
		if (!s_Warned) {
			sysLogPrintf(LOG_WARNING,
					"FileProvider: path intern pool exhausted (%d paths, %d bytes used, need %d more). Further mod paths will "
					"return null handles until reset.",
					s_PathCount, s_PathPoolUsed, (s32)needed);
			s_Warned = 1;
		}
		return 0;
	}
	const s32 offset = s_PathPoolUsed;
	memcpy(s_PathPool + offset, path, (size_t)needed);
	s_PathOffsets[s_PathCount++] = offset;
	__atomic_store_n(&s_PathPoolUsed, offset + (s32)needed, __ATOMIC_RELEASE);
	s_PathIndex[slot] = offset;
	return offset;
}

void fileProviderResetForTests(void)
{
	std::lock_guard<std::mutex> lock(s_PathMutex);
	__atomic_store_n(&s_PathPoolUsed, 1, __ATOMIC_RELEASE);
	s_PathCount = 0;
	s_Warned = 0;
	memset(s_PathIndex, 0, sizeof(s_PathIndex));
}

s32 fileProviderPathCountForTests(void)
{
	std::lock_guard<std::mutex> lock(s_PathMutex);
	return s_PathCount;
}

s32 fileProviderPathBytesForTests(void)
{
	std::lock_guard<std::mutex> lock(s_PathMutex);
	return s_PathPoolUsed;
}

asset_data_handle_t fileProviderHandle(const char *path)
{
	asset_data_handle_t h{};
	const s32 offset = fileProviderInternPath(path);
	if (offset != 0) {
		h.provider = &s_FileProvider;
		h.opaque[0] = (u32)offset;
	}
	return h;
}

const char *fileProviderGetPath(s32 offset)
{
	// No lock: the pool only grows and an offset is published after its bytes.
	if (offset > 0 && offset < __atomic_load_n(&s_PathPoolUsed, __ATOMIC_ACQUIRE)) {
		return s_PathPool + offset;
	}
	return nullptr;
}

const char *fileProviderPath(asset_data_handle_t h)
{
	if (h.provider != &s_FileProvider) {
		return nullptr;
	}
	return fileProviderGetPath((s32)(u32)h.opaque[0]);
}

asset_data_handle_t romProviderHandle(s32 filenum)
{
	asset_data_handle_t h{};
	h.provider = &s_RomProvider;
	h.opaque[0] = (u32)filenum;
	return h;
}

s32 romProviderFilenum(asset_data_handle_t h)
{
	if (h.provider != &s_RomProvider) {
		return -1;
	}
	return (s32)(u32)h.opaque[0];
}
