/*
 * Ties the editor, the map files and play mode to one shared model of a map. A catalog entry names
 * what can be placed, an object is the placed instance with its transform and properties, and
 * undo, prefabs, saving and play mode all work on those same object records. Cross-references
 * between records are uids or channel names, not addresses. Apart from the catalog entry, the
 * records hold no pointers, so a plain struct assignment copies one completely, text included.
 * Entry points that take an index and those that take a uid are not interchangeable, though both
 * are plain integers.
 */
#ifndef QV_FORGECORE_H
#define QV_FORGECORE_H
/*
 * The level editor's model ("GRID"): the built-in catalog of placeable
 * items, the placed objects with selection, placement ghost, held object,
 * prefabs, budget and dependencies, the map-wide records, undo, the logic
 * graph, the map files and the spawn-point generator. Plain global state,
 * main thread only; every entry point initialises the core lazily.
 */
#include "lib/mathtypes.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] catalog

/* Enumerations stored in one byte of a record take any byte from a map: their type is that byte. */
typedef enum forge_category : u8 {
	// The values run from 0 to 11 and FORGE_CAT_COUNT is 12. Since the type is a whole byte, a
	// value read from a map can be 12 to 255, so check it against the count before using it as a
	// table index.
	FORGE_CAT_GEOMETRY = 0,
	FORGE_CAT_PROP,
	FORGE_CAT_WEAPON_PAD,
	FORGE_CAT_SPAWN_POINT,
	FORGE_CAT_PICKUP,
	FORGE_CAT_LIGHT,
	FORGE_CAT_EFFECT,
	FORGE_CAT_ZONE,
	FORGE_CAT_INTERACTABLE,
	FORGE_CAT_AI,
	FORGE_CAT_LOGIC,
	FORGE_CAT_PREFAB,
	FORGE_CAT_COUNT
} forge_category;

// The strings are borrowed pointers, and a placed object keeps only the id, copied into its
// 48-byte catalog_id. An id therefore has to stay within 47 characters plus the terminator, or it
// could no longer be matched by forgeCatalogFind once stored.
typedef struct forge_catalog_entry {
	const char *id;
	const char *name;
	forge_category category;
	const char *subcategory;
	const char *tags;
	// At most 65535 per entry, so even a full map of 1024 objects sums to 67107840, which fits the
	// s32 triangle total in forge_budget_stats.
	u16 tri_cost;
	u8 flags;
	u8 default_sub_type;
} forge_catalog_entry;

#define FORGE_CATALOG_COUNT 141

s32 forgeStrStartsWith(const char *s, const char *prefix);
s32 forgeStrCaseContains(const char *hay, const char *needle);
// n is the size of dst, which differs between fields of the same record (48 for ids, 32 for an
// object label, 64 for names and channels), so pass the size of the destination field and not a
// shared constant.
void forgeCopyStr(char *dst, const char *src, size_t n);
f32 forgeSnap(f32 v, f32 step);
s32 forgeIdIsBase(const char *id);
u32 forgeObjectNextUid(void);
s32 forgeCatalogCount(void);
const forge_catalog_entry *forgeCatalogGet(s32 index);
const forge_catalog_entry *forgeCatalogFind(const char *id);
s32 forgeCatalogSearch(const char *query, s32 *out_indices, s32 max);
const char *forgeCategoryName(s32 category);

// [SECTION] objects

#define FORGE_MAX_OBJECTS 1024
// Twice FORGE_PREFAB_MAX_OBJECTS: a full selection of 64 cannot fit in one prefab of 32, so code
// that turns a selection into a prefab has to handle the excess.
#define FORGE_MAX_SELECTION 64
// Each prefab embeds 32 whole object records. With the usual alignment an object takes 656 bytes
// and a prefab 21124, so 64 prefabs come to about 1.35 MB; a field added to forge_object is
// multiplied by all of that.
#define FORGE_MAX_PREFABS 64
#define FORGE_PREFAB_MAX_OBJECTS 32

enum { FORGE_COLLISION_SOLID = 0, FORGE_COLLISION_PASSTHROUGH = 1, FORGE_COLLISION_PROJECTILE_ONLY = 2 };
enum { FORGE_SPAWN_INITIAL = 0, FORGE_SPAWN_RESPAWN = 1, FORGE_SPAWN_BOTH = 2 };
enum { FORGE_AI_PATROL = 0, FORGE_AI_GUARD, FORGE_AI_AGGRESSIVE, FORGE_AI_PASSIVE, FORGE_AI_SCRIPTED };
enum { FORGE_DOOR_SLIDE_LEFT = 0, FORGE_DOOR_SLIDE_RIGHT, FORGE_DOOR_SLIDE_UP, FORGE_DOOR_SWING };
enum { FORGE_SWITCH_INTERACT = 0, FORGE_SWITCH_SHOOT, FORGE_SWITCH_PROXIMITY };
enum { FORGE_LIGHT_POINT = 0, FORGE_LIGHT_SPOT, FORGE_LIGHT_AREA, FORGE_LIGHT_EMISSIVE };
enum { FORGE_ZONE_SHAPE_BOX = 0, FORGE_ZONE_SHAPE_SPHERE = 1 };
// Values 0 to 12 name a zone type and FORGE_ZONE_COUNT is 13. The zone record stores the type as a
// plain u8, so a byte from a map needs a range check before it selects a name or a behaviour.
typedef enum forge_zone_type : u8 {
	FORGE_ZONE_TRIGGER = 0,
	FORGE_ZONE_RADIATION,
	FORGE_ZONE_GRAVITY,
	FORGE_ZONE_TELEPORTER,
	FORGE_ZONE_KILL,
	FORGE_ZONE_WATER,
	FORGE_ZONE_SOUND,
	FORGE_ZONE_NO_WEAPON,
	FORGE_ZONE_FOG,
	FORGE_ZONE_SOFT_BOUND,
	FORGE_ZONE_SPAWN_AREA,
	FORGE_ZONE_HILL,
	FORGE_ZONE_TERRITORY,
	FORGE_ZONE_COUNT
} forge_zone_type;

typedef struct forge_weapon_pad_props {
	char weapon_id[48];
	s32 ammo;
	u8 dual_wield, team_lock, respawn_effect;
	f32 respawn_sec;
} forge_weapon_pad_props;

typedef struct forge_spawn_props {
	u8 type;
	u8 team;
	s32 priority;
	f32 facing_deg;
	f32 radius;
} forge_spawn_props;

// With the usual alignment this is the largest member of the property union (460 bytes against 396
// for a zone), so growing it enlarges every object, prefab and undo record, whatever their
// category.
typedef struct forge_ai_props {
	char body_id[48], head_id[48], weapon_id[48];
	char dialog_alert[64], dialog_combat[64], dialog_death[64];
	u8 behavior, faction, respawn, is_boss;
	f32 health_mult, alert_radius, respawn_delay_sec;
	u32 patrol_path_uid;
	char boss_name[64];
	f32 boss_scale;
	// Counts the used entries of both arrays below, which share one index: threshold 2 belongs
	// with node uid 2. The byte can hold 255 but the arrays stop at 4, so keep it at 4 or less
	// before looping on it.
	u8 num_phase_thresholds;
	f32 phase_thresholds[4];
	u32 phase_logic_node_uids[4];
} forge_ai_props;

typedef struct forge_door_props {
	u8 open_dir;
	u8 auto_close, locked;
	f32 open_speed_sec, auto_close_delay_sec;
	char key_id[48];
	char open_sound[64], close_sound[64];
} forge_door_props;

typedef struct forge_elevator_props {
	// num_stops bounds the walk over stops_y and must not pass 8. A byte of 9 would already make a
	// loop read beyond the array into whatever follows this record.
	u8 num_stops, call_button, loop;
	f32 speed_units_per_sec, wait_time_sec;
	f32 stops_y[8];
} forge_elevator_props;

typedef struct forge_switch_props {
	u8 type;
	u8 activation;
	u8 team_lock;
	f32 cooldown_sec;
	// Names another record by uid. Copying the switch copies the number, so a duplicate still
	// points at the original's target until someone assigns a new one.
	u32 target_uid;
	char channel_out[64];
} forge_switch_props;

typedef struct forge_light_props {
	u8 type;
	u8 cast_shadows, night_only;
	f32 color[3];
	f32 intensity, range, inner_cone_deg, outer_cone_deg, falloff, width, height;
	char cookie_texture[64];
} forge_light_props;

// One flat record serves all the zone types, so switching the type byte leaves the values of the
// other types in place, and switching back finds them again. The price is size: every zone carries
// all five 64-byte texts.
typedef struct forge_zone_props {
	u8 type;
	u8 shape;
	u8 team_filter;
	u8 once_or_repeat;
	f32 size[3];
	f32 trigger_delay_sec, damage_per_sec, gravity_mult;
	f32 gravity_dir[3];
	f32 current_dir[3];
	f32 current_speed;
	f32 fog_color[3];
	f32 fog_density;
	u32 teleport_target_uid;
	char sound_loop_id[64], enter_sound_id[64], channel_on_enter[64], channel_on_exit[64], death_message[64];
} forge_zone_props;

typedef struct forge_effect_props {
	u8 kind;
	u8 looping;
	f32 intensity, range;
	char asset_id[48];
	f32 color[3];
} forge_effect_props;

typedef struct forge_pickup_props {
	char item_id[48];
	s32 quantity;
	f32 respawn_sec;
	u8 team_lock;
} forge_pickup_props;

// The members share the same bytes, and nothing in the union says which one is live. Ask
// forgeObjectPropsKind first: writing door fields into an object that holds a light overwrites the
// light's type, flags and colour.
typedef union forge_object_props {
	forge_weapon_pad_props weapon_pad;
	forge_spawn_props spawn;
	forge_ai_props ai;
	forge_door_props door;
	forge_elevator_props elevator;
	forge_switch_props sw;
	forge_light_props light;
	forge_zone_props zone;
	forge_effect_props effect;
	forge_pickup_props pickup;
} forge_object_props;

// A copy of this struct takes everything, including uid, in_use and selected, not just the
// authored values. Code that makes a second object from a copy must give it a uid of its own,
// since look-ups, the selection and undo all identify an object by that number.
typedef struct forge_object {
	u32 uid;
	u8 in_use;
	u8 selected;
	u8 visible;
	u8 collision_mode;
	u8 category;
	u8 team;
	u8 enabled;
	u8 from_base;
	char catalog_id[48];
	char label[32];
	f32 pos[3];
	f32 rot[3];
	f32 scale[3];
	char material_id[48];
	f32 tint[3];
	f32 emissive;
	u8 cast_shadows;
	u8 lod_bias;
	forge_object_props props;
} forge_object;

// The ghost is only a preview: it has a catalog id and a transform but no uid, so nothing can
// select it, link to it or record it for undo. A real object comes from forgePlaceCommit.
typedef struct forge_placement_state {
	u8 ghost_active;
	u8 ghost_valid;
	char pending_catalog_id[48];
	f32 ghost_pos[3];
	f32 ghost_rot[3];
	f32 ghost_scale[3];
} forge_placement_state;

typedef struct forge_prefab {
	u8 in_use;
	u8 num_objects;
	char name[64];
	char author[64];
	forge_object objects[FORGE_PREFAB_MAX_OBJECTS];
} forge_prefab;

// Each resource is a triple of current amount, soft limit and hard limit. forgeBudgetOverSoft and
// forgeBudgetOverHard read a filled record, so call forgeBudgetCompute on it first; an
// uninitialised one would give meaningless answers.
typedef struct forge_budget_stats {
	s32 objects, objects_soft, objects_hard;
	s32 triangles, triangles_soft, triangles_hard;
	s32 lights, lights_soft, lights_hard;
	s32 logic_nodes, logic_nodes_soft, logic_nodes_hard;
	s32 effects, effects_soft, effects_hard;
	s32 audio_emitters, audio_emitters_soft, audio_emitters_hard;
} forge_budget_stats;

/* The property record an object's category and catalog id select (FORGE_PROPS_*). */
enum {
	// These numbers do not follow forge_category: a pickup is category 4 but record kind 3, and a
	// light is 5 against 4. Never cast one to the other.
	FORGE_PROPS_NONE = 0,
	FORGE_PROPS_WEAPON_PAD,
	FORGE_PROPS_SPAWN,
	FORGE_PROPS_PICKUP,
	FORGE_PROPS_LIGHT,
	FORGE_PROPS_EFFECT,
	FORGE_PROPS_ZONE,
	FORGE_PROPS_DOOR,
	FORGE_PROPS_ELEVATOR,
	FORGE_PROPS_SWITCH,
	FORGE_PROPS_AI
};
// Takes the whole object because the category is not enough: doors, elevators and switches have
// separate records but no category of their own, so the catalog id has to tell them apart.
s32 forgeObjectPropsKind(const forge_object *o);

s32 forgeObjectCount(void);
// The argument is a position, while the next function takes a uid. Both are integers, so passing a
// uid here compiles without complaint and reaches the wrong object.
forge_object *forgeObjectGet(s32 index);
forge_object *forgeObjectFindByUid(u32 uid);
forge_object *forgeObjectAllocate(forge_category cat, const char *id);
void forgeObjectRemove(u32 uid);
void forgeObjectInitDefaults(forge_object *o, const forge_catalog_entry *entry);

s32 forgeSelectionCount(void);
// Yields a uid, not an object, so resolve it through forgeObjectFindByUid. When removing several
// selected objects, copy the uids out first, as the positions may shift while the selection
// changes.
u32 forgeSelectionGet(s32 index);
void forgeSelectionAdd(u32 uid);
void forgeSelectionRemove(u32 uid);
void forgeSelectionClear(void);
void forgeSelectionSelectOnly(u32 uid);
void forgeSelectionDelete(void);
void forgeSelectionDuplicate(f32 ox, f32 oy, f32 oz);

// The struct is defined further down with the map records, so the typedef name does not exist yet
// at this point and the getter has to use the struct tag.
struct forge_editor_state;
forge_placement_state *forgeGetPlacement(void);
struct forge_editor_state *forgeGetEditor(void);
// Starts a placement from a catalog id. forgePlaceUpdate then moves the ghost with the camera, and
// either forgePlaceCommit or forgePlaceCancel ends it.
void forgePlaceBegin(const char *id);
void forgePlaceUpdate(const f32 *cpos, f32 yaw_deg, f32 pitch_deg, f32 distance);
u32 forgePlaceCommit(void);
void forgePlaceCancel(void);
u32 forgeHeldGetUid(void);
void forgeHeldSetUid(u32 uid);
void forgeHeldRelease(void);
void forgeHeldUpdateFromCamera(const f32 *cpos, f32 yaw_deg, f32 pitch_deg, f32 distance);

s32 forgePrefabCount(void);
forge_prefab *forgePrefabGet(s32 index);
forge_prefab *forgePrefabSaveFromSelection(const char *name);
s32 forgePrefabInstantiate(s32 prefab_index, const f32 *origin);

void forgeBudgetCompute(forge_budget_stats *out);
s32 forgeBudgetOverSoft(const forge_budget_stats *stats);
s32 forgeBudgetOverHard(const forge_budget_stats *stats);

void forgeImportBaseStageObjects(void);
s32 forgeObjectResetToBase(u32 uid);
s32 forgeObjectRemoveFromBase(u32 uid);
s32 forgeCountBaseObjects(void);
s32 forgeCountDeltaObjects(void);

// out points to rows of 48 characters, the width of the id fields in the object records. Room for
// 10 ids is char[10][48], 480 bytes, with max given in rows.
s32 forgeCollectDependencies(char (*out)[48], s32 max);

// [SECTION] map records and the core

typedef enum forge_tool {
	FORGE_TOOL_SELECT = 0,
	FORGE_TOOL_PLACE,
	FORGE_TOOL_TRANSLATE,
	FORGE_TOOL_ROTATE,
	FORGE_TOOL_SCALE,
	FORGE_TOOL_LINK,
	FORGE_TOOL_COUNT
} forge_tool;

typedef enum forge_edit_target {
	FORGE_TARGET_OBJECTS = 0,
	FORGE_TARGET_LOGIC,
	FORGE_TARGET_GAMETYPE,
	FORGE_TARGET_MISSION,
	FORGE_TARGET_LIGHTING,
	FORGE_TARGET_SETTINGS,
	FORGE_TARGET_COUNT
} forge_edit_target;

// Working state of the editor rather than of the map. Grid size and rotation snap also exist in
// forge_map_settings as separate fields, so assigning one copy does not change the other.
typedef struct forge_editor_state {
	forge_tool tool;
	forge_edit_target target;
	u8 snap_grid_enabled;
	u8 snap_surface_enabled;
	u8 snap_edge_enabled;
	u8 paused_sim;
	u8 zone_viz_enabled;
	u8 logic_wires_viz_enabled;
	u8 category_filter;
	u8 budget_warning_shown;
	f32 grid_size;
	f32 rotation_snap_deg;
	char search_filter[64];
} forge_editor_state;

enum { FORGE_WEAPONS_MAP_DEFAULTS = 0, FORGE_WEAPONS_MATCH_OVERRIDE, FORGE_WEAPONS_PREFER_MAP };
enum { FORGE_VARIANT_NEW_EMPTY = 0, FORGE_VARIANT_EDIT_STAGE, FORGE_VARIANT_EDIT_MAP };

typedef struct forge_map_settings {
	char map_name[64];
	char author[64];
	char description[256];
	char base_stage_id[48];
	u32 gamemode_flags;
	u8 max_players;
	u8 recommended_players;
	u8 map_size_tag;
	u8 team_spawn_mode;
	u8 use_initial_only;
	s32 min_spawn_points;
	f32 respawn_delay_sec;
	f32 spawn_protection_sec;
	s32 default_time_limit_sec;
	s32 default_score_limit;
	u8 health_setting, radar_setting, auto_aim, friendly_fire, one_hit_kills;
	f32 bounds_min[3];
	f32 bounds_max[3];
	f32 soft_bounds_timer_sec;
	char briefing_text[256], debrief_text[256];
	u8 is_mission;
	u8 sequential_objectives;
	f32 grid_size;
	f32 rotation_snap_deg;
	u8 surface_snap;
	u8 edge_snap;
	u8 weapon_source;
	u8 allow_match_override;
	u8 variant_mode;
	char variant_source_slug[64];
} forge_map_settings;

enum { FORGE_GT_SINGLE = 0, FORGE_GT_BEST_OF_N, FORGE_GT_WAVE_BASED, FORGE_GT_PHASE_BASED };
enum {
	FORGE_WIN_SCORE_TARGET = 0,
	FORGE_WIN_LAST_ALIVE,
	FORGE_WIN_TIMER_EXPIRES,
	FORGE_WIN_BOSS_KILLED,
	FORGE_WIN_OBJECTIVES_COMPLETE
};
// FORGE_ROLE_NONE is 0, so a zero-filled record means no role; keep it first if roles are added.
typedef enum forge_gametype_role : u8 {
	FORGE_ROLE_NONE = 0,
	FORGE_ROLE_INFECTED,
	FORGE_ROLE_VIP,
	FORGE_ROLE_JUGGERNAUT,
	FORGE_ROLE_DEFENDER,
	FORGE_ROLE_HUNTER
} forge_gametype_role;

#define FORGE_MAX_WAVES 32

typedef struct forge_wave {
	u8 in_use;
	u8 is_boss;
	u8 escalate;
	s32 enemy_count;
	f32 enemy_scale;
	f32 enemy_health_mult;
	f32 enemy_speed_mult;
	f32 spawn_delay_sec;
	f32 intermission_sec;
	char enemy_catalog_id[48];
	u32 spawn_zone_uid;
} forge_wave;

// The whole game type is one flat record with its waves embedded. Score and time limits also
// appear as defaults in forge_map_settings, so check which of the two a caller means before
// editing either.
typedef struct forge_gametype {
	char name[64];
	char description[256];
	u8 structure;
	u8 win_condition;
	u8 num_rounds;
	u8 role_mode;
	s32 score_limit;
	s32 time_limit_sec;
	u32 modifier_flags;
	s32 score_per_kill;
	s32 score_per_headshot, score_per_objective, score_per_survive_sec;
	char starting_weapon[48];
	f32 health_mult;
	// Keep this within 0 to FORGE_MAX_WAVES before using it as a loop bound; valid wave indices
	// are 0 to 31. Each wave also has its own in_use byte, so the count and the flags have to be
	// kept in agreement.
	s32 num_waves;
	forge_wave waves[FORGE_MAX_WAVES];
	u8 show_wave_counter, show_boss_bar;
	u8 show_role_indicator, show_survival_timer;
} forge_gametype;

typedef struct forge_skylight {
	f32 direction_yaw_deg;
	f32 direction_pitch_deg;
	f32 color[3];
	f32 intensity;
	u8 cast_shadow;
	u8 shadow_softness;
} forge_skylight;

typedef struct forge_atmosphere {
	u8 fog_enable;
	u8 bloom_enable;
	u8 color_grade;
	f32 fog_color[3];
	f32 fog_near, fog_far, fog_height;
	f32 ambient_color[3];
	f32 ambient_intensity;
	f32 exposure;
	f32 bloom_strength;
	char sky_id[48];
	u8 weather_kind;
	u8 weather_intensity;
	u8 tod_enable;
	f32 tod_cycle_sec;
	f32 tod_current_phase;
} forge_atmosphere;

enum { FORGE_BOT_SPAWN_ANY = 0, FORGE_BOT_SPAWN_NEAR_ME, FORGE_BOT_SPAWN_SMART };

typedef struct forge_bot_settings {
	u8 spawn_mode;
	u8 active_count, frozen_count;
	u8 all_frozen;
	f32 near_me_radius;
	f32 smart_aggression;
	char default_body_id[48];
	char default_difficulty[64];
	// Requests waiting for the play-mode tick to act on them, not totals. The zone-only tick
	// leaves them waiting.
	s32 pending_add_active, pending_add_frozen, pending_remove_all;
} forge_bot_settings;

typedef struct forge_boss_state {
	u8 active;
	u8 current_phase;
	u8 num_phases;
	u32 chr_uid;
	f32 max_health;
	f32 current_health;
	char name[64];
} forge_boss_state;

typedef enum forge_objective_kind : u8 { FORGE_OBJ_PRIMARY = 0, FORGE_OBJ_SECONDARY, FORGE_OBJ_BONUS } forge_objective_kind;
typedef enum forge_objective_status : u8 { FORGE_OBJ_PENDING = 0, FORGE_OBJ_COMPLETE, FORGE_OBJ_FAILED } forge_objective_status;

#define FORGE_MAX_OBJECTIVES 16

// Zero-filled fields read as a primary, pending objective, so in_use is what separates a real
// entry from an empty one. The two uids refer to logic nodes, not to placed objects.
typedef struct forge_objective {
	u8 in_use;
	u8 kind;
	u8 status;
	u8 order;
	u32 completion_node_uid;
	u32 failure_node_uid;
	char description[128];
} forge_objective;

forge_map_settings *forgeMapSettings(void);
forge_gametype *forgeGameType(void);
forge_skylight *forgeSkylight(void);
forge_atmosphere *forgeAtmosphere(void);
forge_bot_settings *forgeBotSettings(void);
forge_boss_state *forgeBossState(void);

void forgeCoreInit(void);
void forgeCoreReset(void);
void forgeCoreTick(void);
// Differs from forgeGametypeReset in the play mode section only by the capital T. Both are
// separate functions with the same signature, so mixing them up compiles silently.
void forgeGameTypeReset(void);
void forgeBotAddRequest(s32 active);
void forgeBotRemoveAll(void);
void forgeBotFreezeAll(s32 frozen);
// phases must point to at least num_phases floats. The chr_uid given here is the identity that
// forgeBossApplyDamage is later called with.
void forgeBossSetActive(u32 chr_uid, const char *name, f32 max_health, const f32 *phases, s32 num_phases);
void forgeBossApplyDamage(u32 chr_uid, f32 amount);
s32 forgeObjectiveCount(void);
forge_objective *forgeObjectiveGet(s32 index);
forge_objective *forgeObjectiveAllocate(forge_objective_kind kind);
void forgeObjectiveRemove(s32 index);
void forgeObjectiveSetStatus(s32 index, forge_objective_status status);

/* The editor's own random numbers (0-32767), apart from the game's generators. */
void forgeRandSeed(u64 seed);
// There are 32768 possible results, so a modulo is slightly uneven: with % 100, the remainders 0
// to 67 each come from 328 values and 68 to 99 from 327.
s32 forgeRand(void);

// [SECTION] undo

#define FORGE_UNDO_RING 256

enum { FORGE_UNDO_PLACE = 0, FORGE_UNDO_DELETE, FORGE_UNDO_TRANSFORM, FORGE_UNDO_PROPCHANGE, FORGE_UNDO_BARRIER };

// Holds full copies of the object and no pointer to it, so a deleted object can be rebuilt from
// its record alone. With the usual alignment an entry takes 1320 bytes and the ring of 256 about
// 338 KB.
typedef struct forge_undo_entry {
	u8 in_use;
	u8 op_kind;
	u32 uid;
	forge_object before;
	forge_object after;
} forge_undo_entry;

s32 forgeUndoAdvance(s32 i);
s32 forgeUndoRetreat(s32 i);
void forgeUndoPush(const forge_undo_entry *entry);
void forgeUndoPushBarrier(const char *label);
void forgeUndoRecordPlace(u32 uid, const forge_object *snap);
void forgeUndoRecordDelete(u32 uid, const forge_object *snap);
// Copy the object into a local before changing it and pass that copy as before. A pointer to the
// object being edited would show the new values on both sides, and undo would have nothing to go
// back to.
void forgeUndoRecordTransform(u32 uid, const forge_object *before, const forge_object *after);
void forgeUndoRecordPropChange(u32 uid, const forge_object *before, const forge_object *after);
s32 forgeUndoCanUndo(void);
s32 forgeUndoCanRedo(void);
void forgeUndoApplyUndo(void);
void forgeUndoApplyRedo(void);
/* Empties the ring (a new map: old records would name reused uids). */
void forgeUndoClear(void);

// [SECTION] logic graph

#define FORGE_MAX_LOGIC_NODES 256
#define FORGE_MAX_LOGIC_WIRES 512
#define FORGE_MAX_CHANNELS 32
#define FORGE_LOGIC_DEPTH_CAP 128
// Depth and number of firings are separate limits because a branching graph grows sideways: if
// every node feeds two others, the twelfth level down already holds 4096 firings, far short of a
// depth of 128.
#define FORGE_LOGIC_FIRING_BUDGET 4096

typedef enum forge_logic_kind : u8 { FORGE_LOGIC_EVENT = 0, FORGE_LOGIC_CONDITION, FORGE_LOGIC_ACTION } forge_logic_kind;

// Events are 0 to 11 (up to ON_INTERACT), conditions 12 to 20 (HAS_ITEM to RANDOM) and actions 21
// to 43. An op inserted in the middle shifts every later number, so any code that relies on the
// numeric values must change with it.
typedef enum forge_logic_op : u8 {
	FORGE_OP_ON_PLAYER_ENTER = 0,
	FORGE_OP_ON_PLAYER_EXIT,
	FORGE_OP_ON_OBJECT_DESTROYED,
	FORGE_OP_ON_SWITCH,
	FORGE_OP_ON_KILL,
	FORGE_OP_ON_KILL_COUNT,
	FORGE_OP_ON_ITEM_PICKUP,
	FORGE_OP_ON_TIMER,
	FORGE_OP_ON_ROUND_START,
	FORGE_OP_ON_ROUND_END,
	FORGE_OP_ON_CHANNEL,
	FORGE_OP_ON_INTERACT,
	FORGE_OP_HAS_ITEM,
	FORGE_OP_KILL_COUNT_GE,
	FORGE_OP_ALL_ENEMIES_DEAD,
	FORGE_OP_SWITCH_STATE,
	FORGE_OP_CHANNEL_STATE,
	FORGE_OP_TEAM_SCORE_GE,
	FORGE_OP_PLAYER_COUNT,
	FORGE_OP_TIMER_ELAPSED,
	FORGE_OP_RANDOM,
	FORGE_OP_OPEN_DOOR,
	FORGE_OP_CLOSE_DOOR,
	FORGE_OP_ACTIVATE_ELEVATOR,
	FORGE_OP_SPAWN_OBJECT,
	FORGE_OP_SPAWN_AI,
	FORGE_OP_DESTROY_OBJECT,
	FORGE_OP_PLAY_SOUND,
	FORGE_OP_SHOW_MESSAGE,
	FORGE_OP_SET_CHANNEL,
	FORGE_OP_TELEPORT_PLAYER,
	FORGE_OP_CHANGE_ZONE,
	FORGE_OP_SET_TIMER,
	FORGE_OP_AWARD_SCORE,
	FORGE_OP_END_MISSION,
	FORGE_OP_LOCK_DOOR,
	FORGE_OP_UNLOCK_DOOR,
	FORGE_OP_ENABLE_OBJECT,
	FORGE_OP_DISABLE_OBJECT,
	FORGE_OP_CAMERA_EVENT,
	FORGE_OP_SPAWN_WAVE,
	FORGE_OP_TRIGGER_BOSS_PHASE,
	FORGE_OP_OBJECTIVE_COMPLETE,
	FORGE_OP_OBJECTIVE_FAIL,
	FORGE_OP_COUNT
} forge_logic_op;

// kind and op are stored separately and nothing in the record ties them together, so set them as a
// matching pair: an action op belongs with FORGE_LOGIC_ACTION.
typedef struct forge_logic_node {
	u32 uid;
	u8 in_use;
	u8 kind;
	u8 op;
	u8 executed_this_frame;
	f32 canvas_x;
	f32 canvas_y;
	char label[32];
	u32 target_uid_a;
	u32 target_uid_b;
	s32 param_int_a;
	s32 param_int_b;
	f32 param_float_a;
	f32 param_float_b;
	char param_text_a[128];
	char param_text_b[128];
} forge_logic_node;

// Both ends are node uids, so a wire stays right when nodes change position in their table. The
// ports tell apart several connections on the same node.
typedef struct forge_logic_wire {
	u32 src_node_uid;
	u32 dst_node_uid;
	u8 src_port;
	u8 dst_port;
	u8 in_use;
} forge_logic_wire;

// Channels are linked by name: a switch's channel_out or a zone's channel_on_enter reaches a
// channel by matching text. Those fields are also 64 bytes, so a name that fits in one fits in the
// other.
typedef struct forge_channel {
	char name[64];
	u8 state;
	u8 in_use;
} forge_channel;

s32 forgeLogicNodeCount(void);
forge_logic_node *forgeLogicNodeGet(s32 index);
forge_logic_node *forgeLogicNodeFindByUid(u32 uid);
forge_logic_node *forgeLogicNodeAllocate(forge_logic_kind kind, forge_logic_op op);
void forgeLogicNodeRemove(u32 uid);
s32 forgeLogicWireCount(void);
forge_logic_wire *forgeLogicWireGet(s32 index);
s32 forgeLogicWireCreate(u32 src_uid, u32 dst_uid, u8 src_port, u8 dst_port);
void forgeLogicWireRemove(s32 index);
s32 forgeChannelCount(void);
forge_channel *forgeChannelGet(s32 index);
forge_channel *forgeChannelFind(const char *name);
forge_channel *forgeChannelCreate(const char *name);
void forgeChannelSet(const char *name, u8 state);
void forgeLogicFireEvent(forge_logic_op event_op, u32 related_uid);
// Channels need their own call because forgeLogicFireEvent carries only an op and a uid, with no
// room for a channel's name or its new state.
void forgeLogicFireChannelChange(const char *name, u8 state);
void forgeLogicFollowOutputs(u32 from_uid);
s32 forgeLogicEvalCondition(const forge_logic_node *node);
void forgeLogicExecuteAction(forge_logic_node *node);
void forgeLogicResetPerFrameFlags(void);
void forgeLogicDetectCycles(s32 *out_warn_count);
void forgeLogicTick(void);

// [SECTION] map files

s32 forgeSerializeSaveToMod(const char *slug);
s32 forgeSerializeLoadFromMod(const char *slug);
void forgeSerializeBuildModDir(const char *slug, char *out, size_t n);
s32 forgeSerializeMakeDirsRecursive(const char *path);
/* The "map.json" text of the current model (malloc'd, 1 on success), and the reader behind
 * forgeSerializeLoadFromMod over such a text of size bytes (1 when a map was read; label names it in warnings). */
s32 forgeSerializeWriteMapText(const char *slug, char **out_text, size_t *out_len);
s32 forgeSerializeReadMapText(const char *text, size_t size, const char *label);
#define FORGE_MAP_FILE_MAX (8u * 1024u * 1024u)
#define FORGE_JSON_DEPTH_MAX 64

// [SECTION] spawn generator and AI utilities

s32 navspawnGeneratePoints(s32 max_count, coord *out_pos, f32 *out_yaw);
s32 forgeAiCount(void);
s32 forgeAiPatrolPointCount(void);
s32 forgeAiWalkPatrolChain(u32 head_uid, u32 *out_uids, s32 max_out);
s32 forgeAiGenerateNavmesh(void);
s32 forgeAiWriteNavmesh(const char *mod_dir);

// [SECTION] play mode

struct prop;
// Only pointers to these two structs are used here, so the forward declarations spare includers
// the game's own headers. Code that reads their fields must include the full definitions.
struct doorobj;
void forgeRuntimeTick(void);
struct prop *forgeRuntimeFindPropByUid(u32 uid);
struct doorobj *forgeRuntimeFindDoorByUid(u32 uid);
void forgeRuntimeSpawnBotAt(u32 forge_uid);
// wave_index is a position in the game type's waves array, so the usable range ends at
// FORGE_MAX_WAVES - 1, which is 31.
void forgeGametypeTriggerWave(s32 wave_index);
void forgeRuntimeEnterPlay(void);
void forgeRuntimeExitPlay(void);
s32 forgeRuntimeIsActive(void);
s32 forgeRuntimeHandleCount(void);
s32 forgeRuntimeZoneCount(void);
s32 forgeRuntimeBotsSpawned(void);
s32 forgeRuntimeSpawnInjected(void);
/* The zone pass of the play-mode tick alone (the bot requests are skipped). */
void forgeRuntimeTickZones(void);
/* Puts simulant aibotnum radius units (clamped to 100-5000) in front of the current player. */
void forgeRuntimeTeleportBotNearPlayer(s32 aibotnum, f32 radius);
/* A door's opening movement for its open_dir and yaw; SLIDE_UP also sets doortype 4. */
void forgeRuntimeDoorVector(u8 open_dir, f32 yaw_deg, coord *out, u16 *doortype);
void forgeGametypeReset(void);
void forgeGametypeTick(f32 dt);
void forgeGametypeApplyModifiers(u32 flags);
const char *forgeGametypeRoleName(forge_gametype_role r);
s32 forgeGametypeCurrentWaveIndex(void);
s32 forgeGametypeWaveActive(void);
f32 forgeGametypeIntermissionTimer(void);
void forgeRuntimeResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
