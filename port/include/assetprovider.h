#ifndef QV_ASSETPROVIDER_H
#define QV_ASSETPROVIDER_H
/*
 * Asset data handles and their providers, and the load front end.
 *
 * A handle is a small value naming a provider and, inside it, where an
 * asset's bytes are; it owns nothing and is copied freely. The file
 * provider names a path (a loose file, "archive.zip::member", a file inside
 * a mounted mod archive; the path layer resolves it) interned in a 1 MiB
 * pool that only grows, so a path's offset is stable for the process. The
 * ROM provider names a ROM file number. The front end (assetLoad*) sends
 * ROM handles through the game's file table so ROM files keep their
 * console loading rules, and drives every other provider through its
 * operation table.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct asset_provider_s asset_provider_t;

typedef struct asset_data_handle_t {
	const asset_provider_t *provider; /* null: the empty handle */
	u64 opaque[2];                    /* provider-owned */
} asset_data_handle_t;

struct asset_provider_s {
	const char *name;
	s32 (*resolve_size)(const asset_provider_t *p, asset_data_handle_t h);
	s32 (*load)(const asset_provider_t *p, asset_data_handle_t h, void *dst, s32 dstSize);
	void (*unload)(const asset_provider_t *p, asset_data_handle_t h);
	char *(*describe)(const asset_provider_t *p, asset_data_handle_t h, char *buf, s32 bufSize);
};

/* The file table's load methods: 17 adds 0x8000 bytes of headroom, 34 none. */
#define ASSET_LOAD_METHOD_HEADROOM 17
#define ASSET_LOAD_METHOD_EXACT 34

#define FILEPROVIDER_POOL_BYTES (1024 * 1024)
#define FILEPROVIDER_MAX_PATHS 16384

// [SECTION] providers (port/src/catalog/assetprovider.cpp)

const asset_provider_t *fileProvider(void);
const asset_provider_t *romProvider(void);
/* Pool offset of the path (equal paths, equal offsets); 0 for null/empty or a full pool. */
s32 fileProviderInternPath(const char *path);
asset_data_handle_t fileProviderHandle(const char *path);
const char *fileProviderGetPath(s32 offset);
const char *fileProviderPath(asset_data_handle_t h);
asset_data_handle_t romProviderHandle(s32 filenum);
s32 romProviderFilenum(asset_data_handle_t h);
s32 assetHandleIsEmpty(asset_data_handle_t h);

// [SECTION] load front end (port/src/catalog/assetload.cpp)

s32 assetLoad(asset_data_handle_t h, void *dst, s32 dstSize);
s32 assetLoadGetInflatedSize(asset_data_handle_t h, u32 loadType);
s32 assetLoadGetLoadedSize(asset_data_handle_t h);
/* 1 when the handle's data can be had; a ROM file without any source is refused with one warning, not fatal. */
s32 assetLoadIsPresent(asset_data_handle_t h);
void *assetLoadToNew(asset_data_handle_t h, u32 method, u32 loadType);
void *assetLoadToAddr(asset_data_handle_t h, u32 method, void *dst, u32 size);
void *assetLoadRomToNew(s32 filenum, u32 method, u32 loadType);
void *assetLoadRomToAddr(s32 filenum, u32 method, void *dst, u32 size);
void assetUnload(asset_data_handle_t h);
const char *assetDescribe(asset_data_handle_t h, char *buf, s32 bufSize);

// [SECTION] the game's file table by ROM file number (src/game/stage/file.cpp)

s32 fileGetInflatedSize(s32 filenum, u32 loadType);
s32 fileGetLoadedSize(s32 filenum);
void *fileLoadRomToNew(s32 filenum, u32 method, u32 loadType);
void *fileLoadRomToAddr(s32 filenum, u32 method, void *dst, u32 size);

#ifdef __cplusplus
}
#endif

#endif
