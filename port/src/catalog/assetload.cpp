/*
 * The load front end: every asset load goes through a data handle. ROM
 * handles go through the game's file table, so ROM files keep their console
 * loading rules (inflation, per-type preprocessing, headroom); every other
 * provider is driven through its operation table, its buffers taken from
 * the stage memory pool. An empty handle answers every call with its
 * neutral value.
 */
#include <stdio.h>

#include "assetprovider.h"
#include "lib/memp.h"
#include "romdata.h"
#include "system.h"

namespace {

const char *s_name(const asset_provider_t *p)
{
	return p && p->name ? p->name : "?";
}

bool s_isRom(asset_data_handle_t h)
{
	return h.provider == romProvider();
}

} // namespace

s32 assetLoad(asset_data_handle_t h, void *dst, s32 dstSize)
{
	if (!h.provider || !h.provider->load) {
		return -1;
	}
	return h.provider->load(h.provider, h, dst, dstSize);
}

s32 assetLoadGetInflatedSize(asset_data_handle_t h, u32 loadType)
{
	if (!h.provider) {
		return 0;
	}
	if (s_isRom(h)) {
		const s32 num = romProviderFilenum(h);
		return num < 0 ? 0 : fileGetInflatedSize(num, loadType);
	}
	return h.provider->resolve_size ? h.provider->resolve_size(h.provider, h) : 0;
}

s32 assetLoadIsPresent(asset_data_handle_t h)
{
	if (!h.provider) {
		return 0;
	}
	if (s_isRom(h)) {
		const s32 num = romProviderFilenum(h);
		u32 size = 0;
		return num >= 0 && romdataFileLoadIfPresent(num, &size) && size > 0;
	}
	return h.provider->resolve_size && h.provider->resolve_size(h.provider, h) > 0;
}

s32 assetLoadGetLoadedSize(asset_data_handle_t h)
{
	if (!h.provider) {
		return 0;
	}
	if (s_isRom(h)) {
		const s32 num = romProviderFilenum(h);
		return num < 0 ? 0 : fileGetLoadedSize(num);
	}
	return h.provider->resolve_size ? h.provider->resolve_size(h.provider, h) : 0;
}

void *assetLoadToNew(asset_data_handle_t h, u32 method, u32 loadType)
{
	if (!h.provider) {
		return nullptr;
	}
	if (s_isRom(h)) {
		const s32 num = romProviderFilenum(h);
		return num < 0 ? nullptr : fileLoadRomToNew(num, method, loadType);
	}
	const s32 size = h.provider->resolve_size ? h.provider->resolve_size(h.provider, h) : 0;
	if (size <= 0) {
		sysLogPrintf(LOG_WARNING, "assetLoadToNew: %s reports zero size", s_name(h.provider));
		return nullptr;
	}
	// The size rounded up to 16 plus 16..31 bytes of headroom, and the method's extra room.
	u32 alloc = ((u32)size + 32) & ~15u;
	if (method == ASSET_LOAD_METHOD_HEADROOM) {
		alloc += 0x8000;
	}
	void *buf = mempAlloc(alloc, MEMPOOL_STAGE);
	if (!buf) {
		return nullptr;
	}
	const s32 got = h.provider->load ? h.provider->load(h.provider, h, buf, (s32)alloc) : -1;
	// A failed load leaves its block to the pool: stage memory is reclaimed only by a reset.
	return got < 1 ? nullptr : buf;
}

void *assetLoadToAddr(asset_data_handle_t h, u32 method, void *dst, u32 size)
{
	if (!h.provider || !dst || size == 0) {
		return nullptr;
	}
	if (s_isRom(h)) {
		const s32 num = romProviderFilenum(h);
		return num < 0 ? nullptr : fileLoadRomToAddr(num, method, dst, size);
	}
	const s32 got = h.provider->load ? h.provider->load(h.provider, h, dst, (s32)size) : -1;
	if (got > 0) {
		return dst;
	}
	sysLogPrintf(LOG_WARNING, "assetLoadToAddr: %s load returned %d (size=%u)", s_name(h.provider), got, size);
	return nullptr;
}

void *assetLoadRomToNew(s32 filenum, u32 method, u32 loadType)
{
	return assetLoadToNew(romProviderHandle(filenum), method, loadType);
}

void *assetLoadRomToAddr(s32 filenum, u32 method, void *dst, u32 size)
{
	return assetLoadToAddr(romProviderHandle(filenum), method, dst, size);
}

void assetUnload(asset_data_handle_t h)
{
	if (h.provider && h.provider->unload) {
		h.provider->unload(h.provider, h);
	}
}

const char *assetDescribe(asset_data_handle_t h, char *buf, s32 bufSize)
{
	if (!buf || bufSize < 1) {
		return nullptr;
	}
	if (!h.provider) {
		snprintf(buf, (size_t)bufSize, "(null handle)");
		return buf;
	}
	if (h.provider->describe) {
		return h.provider->describe(h.provider, h, buf, bufSize);
	}
	snprintf(buf, (size_t)bufSize, "%s", s_name(h.provider));
	return buf;
}
