#ifndef QV_ASSETCATALOG_H
#define QV_ASSETCATALOG_H
/*
 * The asset catalog: every base-game and mod asset as one asset_entry found
 * by a string id (at most 63 bytes, compared byte for byte).
 *
 * Names that are easy to confuse:
 *   assetCatalogInit      - the registry of entries (this header's first section)
 *   catalogInit           - the model catalog's metadata (body and head models)
 *   catalogLoadInit       - the ROM-number interception
 *   assetCatalogGetCount  - occupied registry entries
 *   catalogGetCount       - entries of the model catalog
 *
 * Entry pointers stay valid until assetCatalogInit runs again: entries live
 * in chunks that never move. Every registry operation takes the catalog's
 * recursive lock; the entry setters and data-source setters act on a pointer
 * the caller holds and take none.
 */
#include "types.h"
#include "assetprovider.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ASSET_ID_MAX 64 /* bytes of an id buffer: 63 and the terminator */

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

/* Where an entry's bytes come from: the override when its provider is set, else the primary. */
typedef struct asset_source_t {
	asset_data_handle_t primary;
	asset_data_handle_t override;
	u32 flags;
} asset_source_t;

typedef struct asset_entry {
	char id[64];
	u32 id_hash;  /* FNV-1a of the id: its place in the index */
	u32 net_hash; /* CRC-32 of the id: names the asset across the network */
	asset_type_e type;
	char category[64];
	char dirpath[1024];
	f32 model_scale;
	s32 enabled;
	s32 temporary;
	s32 bundled;
	s32 runtime_index;
	s16 mp_index;
	union {
		struct { s32 stagenum; s32 mode; char music_file[1024]; } map;
		struct { char bodyfile[1024]; char headfile[1024]; char portrait_file[1024]; } character;
		struct {
			char target_id[64]; char skin_file[128]; char texture_file[128]; char swatches_file[128];
			char material_archive[1024]; char texture_archive[1024];
		} skin;
		struct { char base_type[32]; f32 accuracy; f32 reaction_time; f32 aggression; } bot_variant;
		struct {
			s32 stagenum; char scenario_id[64]; char scenario_archive[1024]; u8 requirefeature;
			s32 name_langid; u8 load_mode;
		} arena;
		struct {
			s16 bodynum; s16 name_langid; s16 headnum; u8 requirefeature; char display_name[64];
			char mesh_archive[1024]; char hand_archive[1024]; char rig_class[32];
		} body;
		struct { s16 headnum; u8 requirefeature; char mesh_archive[1024]; char rig_class[32]; } head;
		struct {
			/* A mod archive's graph members name its folder in full: the graph fields hold any path. */
			s32 weapon_id; char name[64]; char model_file[128]; char behavior_graph[1024];
			char primary_graph[1024]; char secondary_graph[1024]; char shared_context[1024];
			char settings_file[1024]; char variables_file[1024]; char presentation_file[1024];
			s32 dual_wieldable; u8 requirefeature;
		} weapon;
		struct { char name[64]; char model_file[128]; char behavior_graph[128]; char entity_ref[64]; } projectile;
		struct { char name[64]; char archetype[64]; char model_file[128]; char behavior_graph[128]; } entity;
		struct {
			s32 anim_id; char name[64]; s32 frame_count; s32 bytes_per_frame; s32 header_len;
			s32 framelen; s32 flags; char target_body[64];
		} anim;
		struct { s32 texture_id; s32 width; s32 height; s32 format; char file_path[128]; } texture;
		struct {
			s32 prop_type; char name[64]; char prop_file[128]; char model_file[128];
			char behavior_graph[128]; u32 flags; f32 health;
		} prop;
		struct {
			s32 mode_id; char name[64]; char description[256]; s32 min_players; s32 max_players;
			s32 team_based; u8 requirefeature; char rules_file[128];
		} gamemode;
		struct {
			s32 stagenum; s32 mode;
			char scene_file[1024]; char collision_file[1024]; char rooms_file[1024]; char portals_file[1024];
			char pads_file[1024]; char spawns_file[1024]; char volumes_file[1024]; char objects_file[1024];
			char setup_fields_file[1024]; char ai_lists_file[1024]; char objectives_file[1024];
			char navigation_file[1024]; char navigation_waypoints_file[1024];
			char navigation_waygroups_file[1024]; char navigation_covers_file[1024];
			char navigation_paths_file[1024]; char level_graph_file[1024];
		} scenario;
		struct {
			s32 sound_id; char name[64]; s32 category; s32 duration_ms; char file_path[128];
			s32 has_keymap; s32 key_min; s32 key_max; s32 key_base; s32 key_detune;
			s32 velocity_min; s32 velocity_max; s32 sample_pan; s32 sample_volume;
			s32 has_loop; u32 loop_start_samples; u32 loop_end_samples; u32 loop_count;
			s32 has_envelope; u32 attack_time_us; u32 decay_time_us; u32 release_time_us;
			s32 attack_volume; s32 decay_volume; s16 unlockstage;
		} audio;
		struct { s32 hud_id; char name[64]; s32 element_type; char texture_file[128]; char layout_file[128]; } hud;
		struct {
			char texture_file[128]; char layout_file[128]; char nineslice_file[128]; char texture_name[64];
			s32 width; s32 height; s32 data_size; s32 nineslice_left; s32 nineslice_right;
			s32 nineslice_top; s32 nineslice_bottom; char nineslice_edge_mode[16]; char nineslice_center_mode[16];
		} ui;
		struct {
			char name[64]; s32 effect_type; s32 target; char effect_file[128]; char timeline_file[128];
			char shader_id[64]; f32 intensity; f32 params[4];
		} effect;
		struct { char material_file[128]; char texture_archive[1024]; char effect_archive[1024]; } material;
		struct { char model_file[128]; char physics_file[128]; char behavior_graph[128]; } vehicle;
		struct {
			char scenario_archive[1024]; char objectives_file[128]; char briefing_file[128];
			char mission_graph_file[128];
		} mission;
		struct {
			char theme_file[128]; char ui_archive[1024]; char font_archive[1024]; char audio_archive[1024];
			char music_archive[1024]; char effect_archive[1024];
		} theme;
		struct { s32 bank_id; char locale[16]; char lang_category[32]; u32 string_count; char strings_file[128]; } lang;
		struct { char font_file[128]; char metrics_file[128]; } font;
		struct {
			s32 type; s32 difficulty; s16 body; s16 name_langid; u8 requirefeature; char target_body[64];
			char profile_file[128];
		} bot_profile;
	} ext;
	s32 source_filenum;
	s32 source_texnum;
	s32 source_animnum;
	s32 source_soundnum;
	asset_source_t source;
	asset_load_state_t load_state;
	void *loaded_data;
	u32 data_size_bytes;
	asset_payload_kind_t payload_kind;
	s32 ref_count; /* 2,147,483,647 pins an entry for the whole run */
	s32 occupied;
} asset_entry;
typedef asset_entry asset_entry_t;

typedef void (*asset_iter_fn)(const asset_entry *entry, void *userdata);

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
	s32 weapons_registered;
	s32 heads_registered;
	s32 bodies_registered;
	s32 arenas_registered;
	s32 meshes_registered;
	s32 animations_registered;
	s32 sfx_registered;
	s32 voices_registered;
	s32 songs_registered;
	s32 scenarios_registered;
	s32 uis_registered;
	s32 fonts_registered;
	s32 langs_registered;
	s32 metadata_registered;
	s32 total_files_scanned;
	s32 total_envelope_failures;
	s32 total_register_failures;
} loader_walker_result_t;

struct modeldef;
struct colmesh;
struct animtableentry;
struct weapon;
struct aibotweaponpreference;

// [SECTION] registry (port/src/catalog/assetcatalog.cpp)

/* FNV-1a and CRC-32 over the id's bytes without the terminator. */
u32 assetCatalogHashId(const char *id);
u32 assetCatalogNetHashId(const char *id);

void assetCatalogInit(void);
void assetCatalogClear(void);
void assetCatalogClearMods(void);
void catalogRefreshMods(const char *modsdir);
u32 assetCatalogGetGeneration(void);
/* Slots of the id index (0 before init); for tests and diagnostics. */
s32 assetCatalogGetIndexSize(void);

asset_entry *assetCatalogRegister(const char *id, asset_type_e type);
asset_entry *assetCatalogRegisterTextures(const char *id);
asset_entry *assetCatalogRegisterSfx(const char *id);
asset_entry *assetCatalogRegisterMap(const char *id, s32 stagenum, const char *dirpath);
asset_entry *assetCatalogRegisterSkin(const char *id, const char *targetId);
asset_entry *assetCatalogRegisterBotVariant(const char *id, const char *baseType, f32 accuracy, f32 reactionTime,
		f32 aggression);
asset_entry *assetCatalogRegisterArena(const char *id, s32 stagenum, u8 requirefeature, s32 nameLangid);
asset_entry *assetCatalogRegisterBody(const char *id, s16 bodynum, s16 nameLangid, s16 headnum, u8 requirefeature);
asset_entry *assetCatalogRegisterHead(const char *id, s16 headnum, u8 requirefeature);
asset_entry *assetCatalogRegisterWeapon(const char *id, s32 weaponId, const char *name, const char *modelFile,
		s32 dualWieldable);
asset_entry *assetCatalogRegisterAnimation(const char *id, s32 animId, const char *name, s32 frameCount,
		const char *targetBody);
asset_entry *assetCatalogRegisterGameMode(const char *id, s32 modeId, const char *name, const char *description,
		s32 minPlayers, s32 maxPlayers, s32 teamBased);
asset_entry *assetCatalogRegisterBotProfile(const char *id, s32 type, s32 difficulty, s16 body, s16 nameLangid,
		u8 requirefeature);
asset_entry *assetCatalogRegisterHud(const char *id, s32 hudId, const char *name, s32 elementType,
		const char *textureFile);
asset_entry *assetCatalogRegisterCharacter(const char *id, const char *bodyfile, const char *headfile);
asset_entry *assetCatalogRegisterTexture(const char *id, s32 textureId, s32 width, s32 height, s32 format,
		const char *filePath);
asset_entry *assetCatalogRegisterProp(const char *id, s32 propType, const char *name, const char *modelFile, u32 flags,
		f32 health);
asset_entry *assetCatalogRegisterAudio(const char *id, s32 soundId, const char *name, s32 category, s32 durationMs,
		const char *filePath);

const asset_entry *assetCatalogResolve(const char *id);
s32 assetCatalogIsEnabled(const char *id);
asset_entry *assetCatalogGetMutable(const char *id);
s32 assetCatalogHasEntry(const char *id);
s32 assetCatalogResolveBodyIndex(const char *id);
s32 assetCatalogResolveStageIndex(const char *id);
const asset_entry *assetCatalogResolveByNetHash(u32 netHash);
s32 assetCatalogGetCount(void);
s32 assetCatalogGetCountByType(asset_type_e type);
s32 assetCatalogGetPoolSize(void);
const asset_entry *assetCatalogGetByIndex(s32 index);
void assetCatalogIterateByType(asset_type_e type, asset_iter_fn fn, void *userdata);
void assetCatalogIterateByTypeIncludingDisabled(asset_type_e type, asset_iter_fn fn, void *userdata);
/* Every enabled entry, of any type, in pool order. */
void assetCatalogIterateEnabled(asset_iter_fn fn, void *userdata);
void assetCatalogIterateByCategory(const char *category, asset_iter_fn fn, void *userdata);
s32 assetCatalogGetSkinsForTarget(const char *targetId, const asset_entry **out, s32 maxout);
s32 assetCatalogGetUniqueCategories(char (*out)[64], s32 maxout);

void assetCatalogSetEnabled(const char *id, s32 enabled);
void assetCatalogSetCategoryById(const char *id, const char *category);
asset_load_state_t assetCatalogGetLoadState(const char *id);
void assetCatalogSetLoadState(const char *id, asset_load_state_t state);
void catalogSetBodyDisplayName(asset_entry *e, const char *name);
void catalogSetBodyRigClass(asset_entry *e, const char *rigClass);
void catalogSetHeadRigClass(asset_entry *e, const char *rigClass);

void catalogSetPrimary(asset_entry *e, asset_data_handle_t h);
void catalogSetPrimaryFile(asset_entry *e, const char *path);
asset_data_handle_t catalogHandleForSourceFile(const char *path);
void catalogSetPrimaryRomFilenum(asset_entry *e, s32 filenum);
void catalogBindPrimaryFromDiskOrRom(asset_entry *e, s32 filenum);
void catalogSetOverride(asset_entry *e, asset_data_handle_t h);
void catalogClearOverride(asset_entry *e);
asset_data_handle_t catalogEffectiveHandle(const asset_entry *e);

// [SECTION] private slot ranges (port/src/catalog/assetcatalog_slots.cpp)

#define CATALOG_CUSTOM_STAGE_BASE 96
#define CATALOG_CUSTOM_BODYHEAD_BASE 152
#define CATALOG_CUSTOM_MODEL_BASE 441
#define CATALOG_CUSTOM_ANIM_BASE 1207
#define CATALOG_CUSTOM_SOUND_BASE 1546
#define CATALOG_CUSTOM_TEXTURE_BASE 3503
#define CATALOG_CUSTOM_WEAPON_BASE 86
#define CATALOG_CUSTOM_MPWEAPON_BASE 41
#define CATALOG_CUSTOM_WEAPON_SLOTS 10

s32 assetCatalogResolveStagenumPrivateSlot(const char *id);
s32 assetCatalogResolveBodyPrivateSlot(const char *id);
s32 assetCatalogResolveHeadPrivateSlot(const char *id);
s32 assetCatalogResolveModelPrivateSlot(const char *id);
s32 assetCatalogResolveAnimPrivateSlot(const char *id);
s32 assetCatalogResolveSoundPrivateSlot(const char *id);
s32 assetCatalogResolveTexturePrivateSlot(const char *id);
s32 assetCatalogResolveWeaponPrivateSlots(const char *id, s32 authoredRuntimeWeaponId, s32 hasAuthoredRuntimeWeaponId,
		s32 *runtimeWeaponIdOut, s32 *mpWeaponIdOut);
void assetCatalogRefreshWeaponPrivateSlotDefaults(s32 runtimeWeaponId, const struct weapon *weapon,
		const struct aibotweaponpreference *botPref);
/* PLACEHOLDER rule (the project's own, copied from nothing: no table gives the base rows' ammunition): a base
 * weapon's rows that carry none, as the placeholder rows do, take its functions' own ammo types with ten clips
 * each, as the custom slots do; rows an installed table gives ammunition keep theirs. */
void assetCatalogFillBaseWeaponRowAmmo(s32 runtimeWeaponId, const struct weapon *weapon,
	const struct aibotweaponpreference *botPref);
s32 assetCatalogModelPrivateSourceFilenum(s32 runtimeModelSlot);
void assetCatalogResetCustomStageSlots(void);
void assetCatalogResetCustomBodyHeadSlots(void);
void assetCatalogResetCustomModelSlots(void);
void assetCatalogResetCustomAnimSlots(void);
void assetCatalogResetCustomSoundSlots(void);
void assetCatalogResetCustomTextureSlots(void);
void assetCatalogResetCustomWeaponSlots(void);

// [SECTION] dependencies and the ROM hash cache (port/src/catalog/assetcatalog_deps.cpp, assetcatalog_cache.cpp)

typedef void (*CatalogDepIterFn)(const char *depId, void *userdata);

void catalogDepRegister(const char *ownerId, const char *depId, s32 isBundled);
void catalogDepForEach(const char *ownerId, CatalogDepIterFn fn, void *userdata);
void catalogDepClearMods(void);
void catalogDepClear(void);
s32 catalogDepCount(void);
/* 1 matched or newly cached, 0 changed (cache rewritten), -1 the ROM cannot be hashed. */
s32 catalogCacheVerifyRom(const char *romPath, char *outHexDigest);
/* The same check for a digest already computed (64 hex digits): 1, 0 or -1 as above. */
s32 catalogCacheCheckRomHash(const char *hex);
/* The 64 digits of a cache file's text (at most its first 255 bytes), or 0 when it holds none. */
s32 catalogCacheParse(const char *text, size_t len, char *outHash65);

// [SECTION] registration of scanned content (port/src/mods/modscan.cpp, port/src/mods/modcomp_botvariant.cpp)
// Base-game registration: assetcatalog_base.h (included at the end).

s32 assetCatalogScanComponents(const char *modsDir);
s32 assetCatalogScanBotVariants(const char *modsDir);

// [SECTION] source policy (port/src/catalog/asset_source_debug.cpp; the rest in asset_source_debug.h)

/* The type loads are restricted to mod or extracted sources for (1..31), 0 none. */
s32 assetSourceDebugOnlyType(void);
void assetSourceDebugSetOnlyType(s32 type);

// [SECTION] model catalog and managers (port/src/catalog/catalog.cpp)

void catalogInit(void);
void catalogManagerHeadInit(void);
void catalogManagerBodyInit(void);
void catalogManagerArenaInit(void);

// [SECTION] typed queries (port/src/catalog/assetcatalog_api.cpp)

/*
 * Every query zeroes its result record first, so a miss leaves a zeroed
 * record. filenum is the entry's source_filenum (-1 when negative), handle
 * its effective data source, session_id its wire id in the current session
 * catalog (0 when not listed).
 */
typedef struct catalog_body_result_t {
	const asset_entry *entry;
	s32 filenum;
	asset_data_handle_t handle;
	f32 model_scale;
	const char *display_name;
	u32 net_hash;
	u16 session_id;
} catalog_body_result_t;
typedef catalog_body_result_t catalog_head_result_t;

typedef struct catalog_stage_result_t {
	const asset_entry *entry;
	s32 bgfileid, padsfileid, setupfileid, mpsetupfileid, tilefileid;
	s32 stagenum;
	u32 net_hash;
	u16 session_id;
	asset_data_handle_t bg_handle, pads_handle, setup_handle, mpsetup_handle, tile_handle;
} catalog_stage_result_t;

typedef struct catalog_model_result_t {
	const asset_entry *entry;
	s32 filenum;
	asset_data_handle_t handle;
	s32 modelnum;
	u32 net_hash;
	u16 session_id;
} catalog_model_result_t;

typedef struct catalog_prop_result_t {
	const asset_entry *entry;
	s32 filenum;
	asset_data_handle_t handle;
	s32 prop_type;
	u32 net_hash;
	u16 session_id;
} catalog_prop_result_t;

typedef struct catalog_weapon_result_t {
	const asset_entry *entry;
	s32 filenum;
	asset_data_handle_t handle; /* the weapon's model source */
	s32 weapon_num;
	s32 mp_weapon_id;
	u32 net_hash;
	u16 session_id;
} catalog_weapon_result_t;

typedef enum catalog_checked_result_e {
	CATALOG_CHECKED_OK = 0,
	CATALOG_CHECKED_OOB = 1,
	CATALOG_CHECKED_UNPOPULATED = 2,
} catalog_checked_result_e;

extern s32 g_CatalogFailure;
extern char g_CatalogFailureMsg[256];

s32 catalogResolveBody(const char *id, catalog_body_result_t *out);
s32 catalogResolveHead(const char *id, catalog_head_result_t *out);
s32 catalogResolveStage(const char *id, catalog_stage_result_t *out);
s32 catalogResolveModel(const char *id, catalog_model_result_t *out);
s32 catalogResolveProp(const char *id, catalog_prop_result_t *out);
s32 catalogResolveWeapon(const char *id, catalog_weapon_result_t *out);
s32 catalogResolveAudio(const char *id, catalog_audio_result_t *out);

/* Wire ids come from peers: anything may arrive. */
s32 catalogResolveBodyBySession(u16 sessionId, catalog_body_result_t *out);
s32 catalogResolveHeadBySession(u16 sessionId, catalog_head_result_t *out);
s32 catalogResolveStageBySession(u16 sessionId, catalog_stage_result_t *out);
s32 catalogResolvePropBySession(u16 sessionId, catalog_prop_result_t *out);
s32 catalogResolveWeaponBySession(u16 sessionId, catalog_weapon_result_t *out);
const asset_entry *catalogResolveByNetHash(u32 netHash);
struct netbuf;
void catalogWriteAssetRef(struct netbuf *buf, u16 sessionId);
u16 catalogReadAssetRef(struct netbuf *buf);

void assetCatalogIterateUnlockedByType(asset_type_e type, asset_iter_fn fn, void *userdata);
s32 assetCatalogGetUnlockedCountByType(asset_type_e type);
void assetCatalogIterateUnlockedMusic(asset_iter_fn fn, void *userdata);
s32 assetCatalogGetUnlockedMusicCount(void);

const char *catalogGetBodyDefaultHead(const char *bodyId);
const char *catalogGetBodyDisplayName(s32 mpbodynum);
/* Valid until the next call (a shared buffer of 256 ids). */
const char **catalogGetBodyValidHeadIds(const char *bodyId, s32 *outCount);
/* A random unlocked rig-compatible head whose model is present; the body's default head when none is. */
const char *catalogPickRandomHeadIdForBody(const char *bodyId);
/* 1 when an entry's model source can be had (the ROM file's sources or the archive are there), judged without
 * reading or inflating it; an entry naming no source is left to its loader (1). */
s32 catalogEntryModelIsPresent(const asset_entry *e);
s32 catalogGetBodyDefaultMpHeadIdx(s32 mpbodynum);

s32 catalogGetBodyFilenumByIndex(s32 bodynum);
s32 catalogGetHeadFilenumByIndex(s32 headnum);
f32 catalogGetBodyScaleByIndex(s32 bodynum);
s32 catalogGetStageResultByIndex(s32 stageindex, catalog_stage_result_t *out);
s32 catalogResolveModelByModelnum(s32 modelnum, catalog_model_result_t *out);
s32 catalogGetModelFilenumByModelnum(s32 modelnum);
s32 catalogGetPropFilenumByIndex(s32 propnum);
asset_data_handle_t catalogGetBodyHandle(s32 bodynum);
asset_data_handle_t catalogGetHeadHandle(s32 headnum);
asset_data_handle_t catalogGetModelHandle(s32 modelnum);
asset_data_handle_t catalogGetPropHandle(s32 propnum);

s32 catalogGetBodyIsMale(s32 bodynum);
s32 catalogGetBodyType(s32 bodynum);
s32 catalogGetBodyHeight(s32 bodynum);
f32 catalogGetBodyAnimScale(s32 bodynum);
s32 catalogGetBodyCanVaryHeight(s32 bodynum);
s32 catalogGetBodyIsComplete(s32 bodynum);
s32 catalogGetBodyHandFilenum(s32 bodynum);
s32 catalogGetHeadIsMale(s32 headnum);
s32 catalogGetHeadType(s32 headnum);
s32 catalogGetHeadHeight(s32 headnum);

s32 catalogGetMpWeaponNum(s32 idx);
s32 catalogGetMpWeaponUnlockFeature(s32 idx);
s32 catalogGetMpWeaponPriAmmoType(s32 idx);
s32 catalogGetMpWeaponPriAmmoQty(s32 idx);
s32 catalogGetMpWeaponSecAmmoType(s32 idx);
s32 catalogGetMpWeaponSecAmmoQty(s32 idx);

s32 catalogGetMpWeaponNumChecked(s32 idx, s32 *out);
s32 catalogGetMpWeaponPriAmmoTypeChecked(s32 idx, s32 *out);
s32 catalogGetMpWeaponPriAmmoQtyChecked(s32 idx, s32 *out);
s32 catalogGetBodyScaleChecked(s32 bodynum, f32 *out);
s32 catalogGetBodyAnimScaleChecked(s32 bodynum, f32 *out);
s32 catalogGetBodyHandFilenumChecked(s32 bodynum, s32 *out);
s32 catalogGetBodyModeldefChecked(s32 bodynum, struct modeldef **out);
s32 catalogGetHeadModeldefChecked(s32 headnum, struct modeldef **out);
s32 catalogGetStageResultByIndexChecked(s32 stageindex, catalog_stage_result_t *out);
const char *catalogCheckedResultName(s32 result);

void catalogClearHealth(void);
s32 catalogAssertHealthy(const char *checkpoint);

// [SECTION] runtime caches and number maps (port/src/catalog/assetcatalog_caches.cpp)

/*
 * Built once after registration. A cell whose entry is no longer occupied
 * counts as empty and the scans answer instead, so a dropped mod entry is
 * never returned.
 */
void catalogBuildRuntimeCaches(void);
const char *catalogMpBodyId(s32 mpIdx);
const char *catalogMpHeadId(s32 mpIdx);
const char *catalogFindMpIndexedAssetId(asset_type_e type, s32 mpIdx);
const char *catalogIdByRuntime(asset_type_e type, s32 runtimeIndex);
/* catalogIdByRuntime for the numbers 0..count-1 at once, into out[count]; how many were found. */
s32 catalogIdsByRuntime(asset_type_e type, const char **out, s32 count);
const char *catalogStageIdByStageTableIndex(s32 stageTableIndex);
const char *catalogModelIdByModelnum(s32 modelnum);
const char *catalogBodyIdByBodynum(s32 bodynum);
const char *catalogHeadIdByHeadnum(s32 headnum);
const char *catalogGameModeIdByScenarioIndex(s32 scenarioIndex);
const char *catalogStageIdByStagenum(s32 stagenum);
const char *catalogStageIdBySoloStageIndex(s32 soloStageIndex);
const char *catalogWeaponIdByMpWeaponId(s32 mpWeaponId);
const char *catalogWeaponIdByRuntimeWeaponNum(s32 weaponNum);
const char *catalogIdBySourceFilenum(asset_type_e type, s32 sourceFilenum);
asset_data_handle_t catalogHandleBySourceFilenum(asset_type_e type, s32 sourceFilenum);
asset_data_handle_t catalogHandleByModelSourceFilenum(asset_type_e preferredType, s32 sourceFilenum);
const char *catalogIdBySourceHandle(asset_type_e type, asset_data_handle_t h);

// [SECTION] typed archive walker (port/src/catalog/loaderwalker.cpp; more in loaderwalker.h and loaderpool.h)

s32 loaderWalkerLoadAll(loader_walker_result_t *out);
void loaderWalkerScanUi(const char *dataDir, loader_walker_kind_result_t *out);
s32 loaderPoolIsActive(void);

#ifdef __cplusplus
}
#endif

/* Load, stage activation and number interception. */
#include "assetcatalog_load.h"
/* Base-game registration and its tables. */
#include "assetcatalog_base.h"

#endif
