#ifndef QV_ASSETCATALOG_H
#define QV_ASSETCATALOG_H
/*
 * The asset catalog: every base-game and mod asset by string id. Only the
 * path lookup the path layer needs and the least forms of what start-up
 * calls (port/src/assetcatalog.cpp, catalog.cpp, loaderwalker.cpp) exist
 * so far.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The catalog's file for a game-relative path, or null. The result lives in
 * a per-thread buffer that the thread's next call overwrites.
 */
const char *assetCatalogResolvePath(const char *relPath);

typedef enum asset_type_e {
	ASSET_NONE = 0,
	ASSET_MAP = 1,
	ASSET_CHARACTER = 2,
	ASSET_SKIN = 3,
	ASSET_BOT_VARIANT = 4,
	ASSET_WEAPON = 5,
	ASSET_TEXTURES = 6,
	ASSET_SFX = 7,
	ASSET_MUSIC = 8,
	ASSET_PROP = 9,
	ASSET_VEHICLE = 10,
	ASSET_MISSION = 11,
	ASSET_UI = 12,
	ASSET_TOOL = 13,
	ASSET_ARENA = 14,
	ASSET_BODY = 15,
	ASSET_HEAD = 16,
	ASSET_ANIMATION = 17,
	ASSET_TEXTURE = 18,
	ASSET_GAMEMODE = 19,
	ASSET_AUDIO = 20,
	ASSET_HUD = 21,
	ASSET_EFFECT = 22,
	ASSET_MODEL = 23,
	ASSET_LANG = 24,
	ASSET_BOT_PROFILE = 25,
	ASSET_PROJECTILE = 26,
	ASSET_ENTITY = 27,
	ASSET_MATERIAL = 28,
	ASSET_FONT = 29,
	ASSET_SCENARIO = 30,
	ASSET_THEME = 31,
	ASSET_TYPE_COUNT = 32,
} asset_type_e;

typedef enum asset_load_state_t {
	ASSET_STATE_REGISTERED = 0,
	ASSET_STATE_ENABLED = 1,
	ASSET_STATE_LOADED = 2,
	ASSET_STATE_ACTIVE = 3,
} asset_load_state_t;

typedef enum asset_payload_kind_t {
	ASSET_PAYLOAD_NONE = 0,
	ASSET_PAYLOAD_SYSMEM_BYTES = 1,
	ASSET_PAYLOAD_STAGE_MODELDEF = 2,
	ASSET_PAYLOAD_COLMESH = 3,
	ASSET_PAYLOAD_ANIMATION_CLIP = 4,
	ASSET_PAYLOAD_RUNTIME_ACTIVE = 5,
} asset_payload_kind_t;

/* Least form of a catalog entry: the fields start-up reads. */
typedef struct asset_entry {
	char id[64];
	asset_type_e type;
	s16 mp_index;
	union {
		struct { s32 stagenum; s32 mode; } map;
		struct { s32 stagenum; u8 load_mode; } arena;
		struct { s32 stagenum; s32 mode; } scenario;
		struct { s32 anim_id; } anim;
	} ext;
	asset_load_state_t load_state;
	void *loaded_data;
	u32 data_size_bytes;
	asset_payload_kind_t payload_kind;
	s32 ref_count;
} asset_entry;
typedef asset_entry asset_entry_t;

typedef struct catalog_audio_result_t {
	const asset_entry *entry;
	s32 sound_id;
	s32 category; /* 0 sound, 1 song, 2 voice */
	const char *file_path;
} catalog_audio_result_t;

typedef struct loader_walker_kind_result_t {
	s32 entries_scanned;
	s32 entries_registered;
	s32 envelope_failures;
	s32 register_failures;
} loader_walker_kind_result_t;

typedef struct loader_walker_result_t {
	s32 archives_registered;
} loader_walker_result_t;

struct modeldef;
struct colmesh;
struct animtableentry;

// [SECTION] registry (port/src/assetcatalog.cpp)

void assetCatalogInit(void);
s32 assetCatalogRegisterBaseGame(void);
s32 assetCatalogRegisterStageSceneFiles(void);
s32 assetCatalogScanComponents(const char *modsDir);
s32 assetCatalogScanBotVariants(const char *modsDir);
s32 assetCatalogGetCount(void);
s32 assetCatalogRegisterWeaponModelFiles(void);
const asset_entry *assetCatalogResolve(const char *id);
asset_entry *assetCatalogGetMutable(const char *id);
/* The type loads are restricted to mod or extracted sources for (1..31), 0 none. */
s32 assetSourceDebugOnlyType(void);
void assetSourceDebugSetOnlyType(s32 type);

// [SECTION] model catalog and load layer (port/src/catalog.cpp)

void catalogInit(void);
void catalogManagerHeadInit(void);
void catalogManagerBodyInit(void);
void catalogManagerArenaInit(void);
s32 catalogCacheVerifyRom(const char *romPath, char *outHexDigest);
void catalogBuildRuntimeCaches(void);
void catalogLoadInit(void);
void catalogLoadLogStats(void);
s32 catalogLoadTypedAsset(s32 type, const char *id);
void catalogReleaseTypedAsset(s32 type, const char *id);
s32 catalogResolveAudio(const char *id, catalog_audio_result_t *out);
const char *catalogGetAnimOverride(s32 animnum);
struct modeldef *catalogGetLoadedModeldef(const char *id);
struct colmesh *catalogGetLoadedColmesh(const char *id);
const asset_entry *catalogGetLoadedAnimationClip(const char *id, struct animtableentry *outRow, u32 *outBytes);

// [SECTION] typed archive walker (port/src/loaderwalker.cpp)

s32 loaderWalkerLoadAll(loader_walker_result_t *out);
void loaderWalkerScanUi(const char *dataDir, loader_walker_kind_result_t *out);
s32 loaderPoolIsActive(void);

#ifdef __cplusplus
}
#endif

#endif
