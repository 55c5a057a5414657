#ifndef QV_ASSET_RUNTIME_H
#define QV_ASSET_RUNTIME_H
/*
 * Runtime bindings: when an entry of a type whose data is more than one
 * blob is activated, the catalog publishes a flat, self-contained record
 * of its id, source path and the files and numbers the game needs, checked
 * for the files the type cannot work without. Game code looks bindings up
 * by type and id. Bindings live in chunks that never move, so a pointer
 * stays readable until assetRuntimeReset (a released binding stays in its
 * slot, inactive). Main thread only.
 */
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct asset_runtime_binding {
	s32 active;
	asset_type_e type;
	char id[64];
	char primary_path[1024];
	char authored_file[1024];
	char dependency_a[1024];
	char dependency_b[1024];
	char dependency_c[1024];
	char dependency_d[1024];
	char dependency_e[1024];
	char scenario_rooms_file[1024];
	char scenario_portals_file[1024];
	char scenario_pads_file[1024];
	char scenario_spawns_file[1024];
	char scenario_volumes_file[1024];
	char scenario_objects_file[1024];
	char scenario_setup_fields_file[1024];
	char scenario_ai_lists_file[1024];
	char scenario_objectives_file[1024];
	char scenario_navigation_file[1024];
	char scenario_navigation_waypoints_file[1024];
	char scenario_navigation_waygroups_file[1024];
	char scenario_navigation_covers_file[1024];
	char scenario_navigation_paths_file[1024];
	char lang_locale[16];
	char lang_category[32];
	u32 lang_string_count;
	s32 ui_width;
	s32 ui_height;
	s32 ui_data_size;
	s32 ui_nineslice_left;
	s32 ui_nineslice_right;
	s32 ui_nineslice_top;
	s32 ui_nineslice_bottom;
	char ui_nineslice_edge_mode[16];
	char ui_nineslice_center_mode[16];
	char target_id[64];
	char shader_id[64];
	char gamemode_name[64];
	char gamemode_description[256];
	char weapon_model_file[1024];
	s32 gamemode_min_players;
	s32 gamemode_max_players;
	s32 gamemode_team_based;
	s32 gamemode_requirefeature;
	s32 bot_profile_type;
	s32 bot_profile_difficulty;
	s32 bot_profile_body;
	s32 bot_profile_name_langid;
	s32 bot_profile_requirefeature;
	char display_name[64];
	s32 name_langid;
	s32 requirefeature;
	s32 runtime_id;
	s32 kind;
	s32 target_kind;
	f32 value0;
	f32 params[4];
} asset_runtime_binding;
typedef asset_runtime_binding asset_runtime_binding_t;

s32 assetRuntimeSupportsType(asset_type_e type);
s32 assetRuntimeActivateCatalogEntry(const asset_entry *entry, const char *sourcePath);
void assetRuntimeReleaseCatalogEntry(const char *assetId);
const asset_runtime_binding *assetRuntimeFind(const char *assetId);
const asset_runtime_binding *assetRuntimeFindByTypeAndId(asset_type_e type, const char *assetId);
const asset_runtime_binding *assetRuntimeFindByTypeKind(asset_type_e type, s32 kind);
const asset_runtime_binding *assetRuntimeFindByTarget(asset_type_e type, const char *targetId);
s32 assetRuntimePrimaryFileAccessible(const asset_runtime_binding *b);
/* The primary file read whole (the caller frees it with sysMemFree), or null. */
void *assetRuntimeLoadPrimaryFile(const asset_runtime_binding *b, u32 *outSize);
s32 assetRuntimeCount(asset_type_e type);
s32 assetRuntimeAccessibleCount(asset_type_e type);
void assetRuntimeReset(void);
/* Slots handed out and allocated; for tests and diagnostics. */
s32 assetRuntimeSlotCount(void);
s32 assetRuntimeCapacity(void);

#ifdef __cplusplus
}
#endif

#endif
