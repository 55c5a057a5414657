#ifndef QV_ASSETCATALOG_LOAD_H
#define QV_ASSETCATALOG_LOAD_H
/*
 * The catalog's load side: the typed payload lifecycle of entries, stage
 * activation with the mod stage's path resolution and the stage diff, and
 * the interception of the game's console numbers (ROM files, textures,
 * animations, sounds, music tracks) by catalog entries.
 */
#include "types.h"
#include "assetcatalog.h"
#include "lib/anim.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] load and release (port/src/catalog/assetcatalog_load.cpp)

/* The payload of an animation clip entry: its table row and frame data (owned by the asset compiler). */
typedef struct catalog_animation_clip_payload {
	animtableentry entry;
	u32 data_size;
	void *data;
} catalog_animation_clip_payload;

/* 1 when the entry holds its payload (or is held for the whole run), 0 otherwise. */
s32 catalogLoadTypedAsset(s32 type, const char *id);
void catalogRetainTypedAsset(s32 type, const char *id);
void catalogReleaseTypedAsset(s32 type, const char *id);
struct modeldef *catalogGetLoadedModeldef(const char *id);
struct colmesh *catalogGetLoadedColmesh(const char *id);
/* Frame data of a loaded clip, with its table row and byte count; null (outs zeroed) otherwise. */
const void *catalogGetLoadedAnimationClip(const char *id, const struct animtableentry **outRow, u32 *outSize);
const char *entryGetFilePath(const asset_entry *e);
/* The metadata build of an entry (also the boot preload of bundled entries); 1 on success. */
s32 catalogLoadMetadataPayload(asset_entry *e);

// [SECTION] stage activation and diff (port/src/catalog/assetcatalog_resolve.cpp)

asset_entry *assetCatalogFindModMapByStagenum(s32 stagenum);
void assetCatalogActivateStage(s32 stagenum);
void assetCatalogDeactivateStage(void);
/* assetCatalogResolvePath: see assetcatalog.h */
s32 catalogComputeStageDiff(const char *newStageId, const char **loadList, s32 *loadCount, const char **unloadList,
		s32 *unloadCount, s32 maxItems);

// [SECTION] ROM-number interception (port/src/catalog/assetcatalog_intercept.cpp)

/*
 * What an entry claiming a console number answers. catalog_id is the
 * claiming entry's pool index (-1 when none): catalogEntryIdAt names it.
 */
typedef struct CatalogResolveResult {
	const char *path;        /* file to read instead of the console data, or null */
	s32 catalog_id;          /* pool index of the claiming entry, -1 when none */
	s32 is_mod_override;     /* 1 when path is set */
	s32 source_only_blocked; /* 1 when no fall-back to console data is allowed */
} CatalogResolveResult;

/*
 * Indexes every usable entry by its source numbers (the highest pool index
 * wins), preloads bundled metadata payloads from files and seeds the custom
 * animation rows. Run after every catalog rebuild; until the first run every
 * resolve answers that nothing claims the number.
 */
void catalogLoadInit(void);
CatalogResolveResult catalogResolveFile(s32 fileNum);
CatalogResolveResult catalogResolveTexture(s32 texNum);
CatalogResolveResult catalogResolveAnim(s32 animNum);
CatalogResolveResult catalogResolveSound(s32 soundNum);
/*
 * The id of the entry claiming a sound number (catalogEntryIdAt of
 * catalogResolveSound's catalog_id, counted as the same query), or null
 * when nothing claims it. Read without the lock while the registry is
 * unchanged since the last catalogLoadInit.
 */
const char *catalogResolveSoundId(s32 soundNum);
CatalogResolveResult catalogResolveMusicSequence(s32 track);
/* The override path or null; ends the program when the source policy forbids the console data. */
const char *catalogGetFileOverride(s32 fileNum);
const char *catalogGetTextureOverride(s32 texNum);
const char *catalogGetAnimOverride(s32 animNum);
const char *catalogGetSoundOverride(s32 soundNum);
void catalogSeedCustomAnimRows(void);
void catalogLoadLogStats(void);
/* The id of the entry at a pool position, or null. */
const char *catalogEntryIdAt(s32 poolIndex);

#ifdef __cplusplus
}
#endif

#endif
