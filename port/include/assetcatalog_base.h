#ifndef QV_ASSETCATALOG_BASE_H
#define QV_ASSETCATALOG_BASE_H
/*
 * Base-game registration and the fixed tables it reads: one catalog entry
 * for every asset the console game has, with ids "base:" plus a readable
 * slug, category "base" ("sp" for single-player bodies and heads), bundled
 * so they survive mod changes, and pinned (loaded, reference count
 * 2,147,483,647) except the language banks and the UI panel.
 *
 * The authored body and head records (g_BodyData, g_HeadData) serve the
 * managers, the model catalog and the extractors too. Both are installable
 * (pointer and count) so tests can put their own rows in place; rows whose
 * console values are not known are this project's own placeholders.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] registration (port/src/catalog/assetcatalog_base.cpp, assetcatalog_base_extended.cpp)

/* Steps B1..B9, then the extended steps; the number of entries registered. */
s32 assetCatalogRegisterBaseGame(void);
/* Steps E1..E18; the number of entries registered. */
s32 assetCatalogRegisterBaseGameExtended(void);
/* Model entries for every stage's background, tile, pads, setup and mp setup files. */
s32 assetCatalogRegisterStageSceneFiles(void);
/* Model entries for weapon, cartridge and menu model files. */
s32 assetCatalogRegisterWeaponModelFiles(void);

/* The neck rig family of a body or head type: "" for an unknown type. */
const char *rigClassForHeadBodyType(u8 type);
/* Heads the body system prepares for a stage: 5, 4 or defaultCount. */
s32 bodiesGetActiveHeadCountForStageId(const char *stageId, s32 defaultCount);

// [SECTION] base tables (port/src/catalog/assetcatalog_base_tables.cpp)

typedef struct catalog_base_name_row_t {
	s32 index;        /* stage-table index, multiplayer body or head index */
	const char *name; /* slug */
	const char *desc; /* display name (bodies), else null */
} catalog_base_name_row_t;

typedef struct arena_authored_record_t {
	const char *catalog_id;
	const char *slug;
	const char *category;
	s16 stagenum;
	u8 requirefeature;
	s32 name_langid;
	u8 load_mode; /* 0 playable, 1 canvas */
} arena_authored_record_t;

typedef struct catalog_base_weapon_row_t {
	s32 weapon_id; /* multiplayer weapon id */
	const char *slug;
	const char *name;
	s32 dual_wieldable;
} catalog_base_weapon_row_t;

typedef struct catalog_base_prop_row_t {
	s32 prop_type;
	const char *slug;
	const char *name;
	f32 health;
} catalog_base_prop_row_t;

typedef struct catalog_base_effect_row_t {
	const char *slug;
	const char *name;
	s32 effect_type;
	s32 target;
	const char *shader_id;
	f32 intensity;
} catalog_base_effect_row_t;

typedef struct catalog_base_vehicle_row_t {
	const char *slug;
	s32 modelnum;
} catalog_base_vehicle_row_t;

typedef struct catalog_base_gamemode_row_t {
	s32 mode_id;
	const char *slug;
	const char *name;
	const char *description;
	s32 min_players;
	s32 max_players;
	s32 team_based;
} catalog_base_gamemode_row_t;

typedef struct catalog_base_track_row_t {
	s32 musicnum;
	s32 duration; /* seconds */
	const char *slug;
	const char *display_name;
} catalog_base_track_row_t;

typedef struct catalog_base_hud_row_t {
	s32 hud_id;
	const char *slug;
	const char *name;
	s32 element_type;
} catalog_base_hud_row_t;

typedef struct catalog_base_lang_row_t {
	s32 bank_id;
	const char *slug;
} catalog_base_lang_row_t;

extern const catalog_base_name_row_t k_BaseStages[];
extern const s32 k_BaseStagesCount;
extern const catalog_base_name_row_t k_BaseBodies[];
extern const s32 k_BaseBodiesCount;
extern const catalog_base_name_row_t k_BaseHeads[];
extern const s32 k_BaseHeadsCount;
extern const catalog_base_weapon_row_t k_BaseWeapons[];
extern const s32 k_BaseWeaponsCount;
extern const catalog_base_prop_row_t k_BaseProps[];
extern const s32 k_BasePropsCount;
extern const char *const k_BaseMaterials[];
extern const s32 k_BaseMaterialsCount;
extern const catalog_base_effect_row_t k_BaseEffects[];
extern const s32 k_BaseEffectsCount;
extern const catalog_base_vehicle_row_t k_BaseVehicles[];
extern const s32 k_BaseVehiclesCount;
extern const catalog_base_gamemode_row_t k_BaseGameModes[];
extern const s32 k_BaseGameModesCount;
extern const catalog_base_track_row_t k_BaseMusicTracks[];
extern const s32 k_BaseMusicTracksCount;
extern const char *const k_BotProfileSlugs[];
extern const s32 k_BotProfileSlugsCount;
extern const catalog_base_hud_row_t k_BaseHud[];
extern const s32 k_BaseHudCount;
extern const catalog_base_lang_row_t k_BaseLangBanks[];
extern const s32 k_BaseLangBanksCount;

/* The arena table: also read by the arena managers and the arena extractors. */
extern const arena_authored_record_t *g_ArenaData;
extern s32 g_ArenaDataCount;

// [SECTION] authored body and head records

typedef struct body_authored_record_t {
	const char *catalog_id;
	s16 bodynum;
	u8 ismale;
	u8 unk00_01; /* 1 when the body model includes its head */
	u8 canvaryheight;
	u8 type; /* selects the neck rig family */
	u16 height;
	u16 filenum; /* ROM file of the body model, 0 for none */
	f32 scale;
	f32 animscale;
	u16 handfilenum; /* ROM file of the first-person hands, 0 for none */
} body_authored_record_t;

typedef struct head_authored_record_t {
	const char *catalog_id;
	s16 headnum;
	u8 ismale;
	u8 unk00_01;
	u8 type;
	u16 height;
	u16 filenum;
	f32 scale;
	f32 animscale;
} head_authored_record_t;

extern const body_authored_record_t *g_BodyData;
extern s32 g_BodyDataCount;
extern const head_authored_record_t *g_HeadData;
extern s32 g_HeadDataCount;

/* The first row with that number, or null. */
const body_authored_record_t *bodyDataLookupByBodynum(s32 bodynum);
const head_authored_record_t *headDataLookupByHeadnum(s32 headnum);

#ifdef __cplusplus
}
#endif

#endif
