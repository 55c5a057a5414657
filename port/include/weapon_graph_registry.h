#ifndef QV_WEAPON_GRAPH_REGISTRY_H
#define QV_WEAPON_GRAPH_REGISTRY_H
/*
 * The runtime tables of behaviour graphs and their front door.
 *
 * Compiled graphs (weapon_graph_runtime.h) are condensed into fixed tables
 * that gameplay reads instead of, or on top of, the console-era weapon,
 * projectile and object definitions:
 *   - held functions: 96 weapons x 2 functions (primary, secondary) and one
 *     settings record per weapon;
 *   - projectile and entity runtimes: 128 slots each. A slot is shared by
 *     every weapon that carries the asset (one owner bit per weapon) and by
 *     the catalog (the external flag); it is released only when neither is
 *     left;
 *   - effect runtimes: 64 records that answer which of the game's explosion,
 *     spark, smoke and sound types an effect reference stands for.
 *
 * Every value the graph may leave out carries a has_ flag: gameplay uses the
 * graph's value only when it is set and falls back to the console-era
 * definition otherwise.
 *
 * Registration (boot workers, catalog activation) and clearing are
 * serialised by one lock inside the registry; working storage is on the
 * heap. Lookups take no lock: they run on the main thread during play, when
 * nothing registers. Failures return -1 with one reason in the caller's
 * err buffer; the caller logs it.
 */
#include "types.h"
#include "weapon_graph_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WEAPON_GRAPH_HELD_WEAPONS 96
#define WEAPON_GRAPH_HELD_FUNCS 2
#define WEAPON_GRAPH_RUNTIME_SLOTS 128
#define WEAPON_GRAPH_OWNER_WORDS 3
#define EFFECT_GRAPH_RUNTIME_SLOTS 64
#define WEAPON_GRAPH_MAX_DEPENDENCY_IDS 64
#define WEAPON_GRAPH_MAX_EMBEDDED_EFFECTS 8

typedef struct weapon_graph_held_function_t {
	s32 valid;
	weapon_graph_opcode_e opcode;
	char parity_module[64];
	char node_id[64];
	char mode[16];
	char function_type[32];
	s32 has_function_type_id, function_type_id;
	s32 ammo_slot;
	u32 flags;
	char trigger_policy[32];
	s32 has_burst_count, burst_count;
	s32 has_damage;
	f32 damage;
	s32 has_spread;
	f32 spread;
	s32 has_recoil_anim_unk24, recoil_anim_unk24;
	s32 has_recoil_anim_unk25, recoil_anim_unk25;
	s32 has_recoil_anim_unk26, recoil_anim_unk26;
	s32 has_recoil_anim_unk27, recoil_anim_unk27;
	s32 has_recoildist;
	f32 recoildist;
	s32 has_recoilangle;
	f32 recoilangle;
	s32 has_slidemax;
	f32 slidemax;
	s32 has_impactforce;
	f32 impactforce;
	s32 has_duration_ticks60;
	u8 duration_ticks60;
	s32 has_shootsound;
	u16 shootsound;
	s32 has_penetration;
	u8 penetration;
	s32 has_initial_rpm;
	f32 initial_rpm;
	s32 has_max_rpm;
	f32 max_rpm;
	s32 has_turret_accel, turret_accel;
	s32 has_turret_decel, turret_decel;
	s32 has_recoverytime_ticks60, recoverytime_ticks60;
	s32 has_projectile_modelnum, projectile_modelnum;
	char projectile_model_ref[160];
	char projectile_ref[64];
	char entity_ref[64];
	char payload_ref[64];
	s32 has_scale;
	f32 scale;
	s32 has_speed;
	f32 speed;
	s32 has_travel_distance, travel_distance;
	s32 has_timer_ticks60, timer_ticks60;
	s32 has_reflect_angle;
	f32 reflect_angle;
	s32 has_soundnum, soundnum;
	s32 has_activation_time_ticks60, activation_time_ticks60;
	s32 has_recovery_time_ticks60, recovery_time_ticks60;
	s32 has_range;
	f32 range;
	s32 has_specialfunc, specialfunc;
	s32 has_device;
	u32 device;
	s32 has_sight;
	u32 sight;
	s32 has_zoom_fov;
	f32 zoom_fov;
	char reticle_ref[64];
	char overlay_ref[64];
	char camera_effect[160];
	s32 camera_effect_mode;
} weapon_graph_held_function_t;

typedef struct weapon_graph_projectile_runtime_t {
	s32 valid;
	char asset_id[64], graph_id[64];
	char parity_module[64];
	char source_sha256[65], ir_sha256[65];
	char model_ref[160];
	char model_archive[1024];
	s32 has_projectile_modelnum, projectile_modelnum;
	char source_mode[16];
	char source_function_type[32];
	s32 has_source_function_type_id, source_function_type_id;
	u32 flags;
	s32 has_scale;
	f32 scale;
	s32 has_damage;
	f32 damage;
	char motion_kind[64];
	s32 has_speed;
	f32 speed;
	s32 has_travel_distance, travel_distance;
	s32 has_timer60, timer60;
	s32 has_activation_time60, activation_time60;
	s32 has_recovery_time60, recovery_time60;
	s32 has_reflect_angle;
	f32 reflect_angle;
	s32 powered, calculate_trajectory;
	s32 has_trajectory_correction;
	char trajectory_aim_source[64];
	s32 trajectory_solve_velocity;
	f32 trajectory_max_angle;
	s32 has_homing;
	char homing_target_source[64], homing_target_filter[64], homing_lost_target_behavior[64],
		homing_retarget_policy[64], homing_runtime_constants[64];
	f32 homing_steering_gain, homing_steering_damping;
	s32 has_fly_by_wire;
	char fly_control_source[64], fly_bot_route_policy[64], fly_owner_death_behavior[64];
	f32 fly_turn_rate, fly_acceleration, fly_enemy_proximity_radius, fly_max_altitude;
	s32 fly_lost_target_timeout_ticks60, fly_smoke_interval_ticks60;
	s32 has_wall_hugger;
	char wall_stick_surface_filter[64], wall_fall_vector[64], wall_explosion_ref[64];
	s32 wall_stick_timer_ticks60;
	f32 wall_fall_threshold;
	s32 wall_post_fall_timer60;
	s32 has_sticky_attach;
	char sticky_surface_filter[64], sticky_prop_filter[64], sticky_embed_policy[64], sticky_on_attach[64];
	s32 sticky_allow_background, sticky_allow_char, sticky_allow_obj;
	s32 has_bounce_slide;
	s32 bounce_limit;
	f32 bounce_first_boost, bounce_rest_speed, bounce_slide_friction;
	s32 bounce_randomize_rotation;
	s32 has_timer;
	s32 timer_ticks60;
	char timer_starts[64], timer_on_expire[64];
	s32 has_impact;
	char impact_filter[64], impact_explosion_ref[64], impact_spark_ref[64];
	s32 impact_hit_sound;
	s32 impact_consume_on_hit, impact_stick_on_hit;
	s32 has_trail;
	char trail_type[64];
	s32 trail_interval_ticks60;
	s32 has_transition_to_entity;
	char entity_ref[64];
	char transition_when[64];
	s32 transfer_owner, transfer_ammo, transfer_position, delete_carrier;
	s32 has_pickup_recover;
	s32 pickup_timer_ticks60;
	char pickup_allowed_owner[64], recover_weapon_ref[64], recover_ammo_policy[64];
	s32 pickup_sound;
	s32 timer_start_policy;
	s32 timer_expire_policy;
	f32 wall_fall_vec[3];
	s32 wall_stick_bg_only;
	s32 impact_filter_mode;
	s32 impact_exptype;
	s32 trail_smoketype;
	s32 recover_weaponnum;
	s32 pickup_owner_only;
	s32 recover_ammo_none;
} weapon_graph_projectile_runtime_t;

typedef struct weapon_graph_entity_runtime_t {
	s32 valid;
	char asset_id[64], graph_id[64];
	char parity_module[64];
	char source_sha256[65], ir_sha256[65];
	char archetype[64];
	char model_ref[160];
	char model_archive[1024];
	s32 has_projectile_modelnum, projectile_modelnum;
	char source_mode[16];
	u32 flags;
	s32 has_activation_time60, activation_time60;
	s32 has_recovery_time60, recovery_time60;
	char runtime_detail[160];
	s32 has_armed_explosive;
	s32 arm_delay_ticks60;
	char detonation_policy[64], explosion_ref[64], armed_owner_filter[64], damage_response[64];
	s32 delete_on_detonate;
	s32 has_proxy_trigger;
	f32 proxy_radius;
	char proxy_target_filter[64], proxy_team_filter[64], proxy_owner_filter[64];
	s32 proxy_line_of_sight;
	char proxy_on_trigger[64];
	s32 has_remote_detonatable;
	char detonator_ref[64], owner_slot_source[64], coop_policy[64], anti_policy[64], self_attached_policy[64],
		on_remote_signal[64];
	s32 has_timed_detonatable;
	s32 timed_timer_ticks60;
	char timed_starts_when[64], timed_on_expire[64], timed_pause_policy[64];
	s32 has_nbomb_storm;
	char storm_ref[64], storm_owner_transfer[64], storm_activation_policy[64];
	s32 storm_delete_carrier;
	s32 has_autogun;
	char autogun_target_filter[64], autogun_team_policy[64], autogun_net_authority[64];
	s32 autogun_friendly_fire_suppression, autogun_pickup_recover;
	f32 autogun_aim_distance, autogun_turn_speed, autogun_fire_cadence;
	s32 autogun_alternate_muzzles;
	s32 autogun_beam_interval_ticks60;
	s32 autogun_ammo_reserve;
	s32 has_sticky_device;
	char sticky_attachment_filter[64], mission_behavior_ref[64], sticky_pickup_policy[64],
		sticky_disable_policy[64], sticky_visible_state[64];
	s32 has_owner_cleanup;
	char owner_lost_behavior[64], owner_death_behavior[64], replace_existing_policy[64];
	s32 max_active_per_owner;
	s32 has_interaction;
	char interact_filter[64];
	char interaction_action[64];
	char prompt_ref[64];
	s32 interaction_sound;
	char transfer_payload[64];
	s32 armed_damage_response_mode;
	s32 armed_exptype;
	s32 proxy_on_trigger_mode, proxy_target_filter_mode, proxy_team_filter_mode, proxy_owner_filter_mode;
	s32 remote_signal_mode;
	s32 timed_on_expire_mode, timed_starts_mode;
	s32 sticky_attachment_bg_only;
	s32 sticky_pickup_none;
	s32 sticky_disable_shootable;
	s32 sticky_visible_hidden;
} weapon_graph_entity_runtime_t;

typedef struct effect_graph_runtime_t {
	s32 valid;
	char asset_id[64];
	char source_sha256[65], ir_sha256[65];
	s32 has_explosion;
	char explosion_class[16];
	s16 explosion_type;
	f32 explosion_tint[4];
	s32 has_spark;
	s32 spark_type;
	u32 spark_color1, spark_color2;
	s32 has_smoke;
	s32 smoke_type;
	s32 has_sound;
	s32 soundnum;
	s32 has_intensity;
	f32 intensity;
} effect_graph_runtime_t;

// [SECTION] held functions

s32 heldIndexValid(s32 weaponnum, s32 funcindex);
s32 heldOpcodeIsSupported(s32 opcode);
s32 heldModeToFuncIndex(const char *mode);
void heldFunctionFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *mode_hint,
	weapon_graph_held_function_t *out);
void weaponGraphApplySettingsDefaults(s32 weaponnum);

// [SECTION] projectile runtimes and slots

void ownerBitsSet(u32 *bits, s32 weaponnum);
void ownerBitsClear(u32 *bits, s32 weaponnum);
s32 ownerBitsAny(const u32 *bits);
s32 projectileRuntimeFindIndex(const char *asset_id);
void projectileRuntimeFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node,
	weapon_graph_projectile_runtime_t *out);
s32 weaponGraphRuntimeRegisterProjectileIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap);
s32 weaponGraphResolveRecoverWeapon(const char *ref);
void weaponGraphParseFallVector(const char *text, f32 out[3]);
s32 weaponGraphParseTimerStartPolicy(const char *text);
s32 weaponGraphParseTimerExpirePolicy(const char *text);
s32 weaponGraphParseImpactFilterMode(const char *text);
s32 weaponGraphParseTrailSmokeType(const char *text);

// [SECTION] entity runtimes

s32 entityRuntimeFindIndex(const char *asset_id);
void entityRuntimeFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node,
	weapon_graph_entity_runtime_t *out);
s32 weaponGraphRuntimeRegisterEntityIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap);
s32 weaponGraphEntityRemoteSignalMatches(const weapon_graph_entity_runtime_t *entity, s32 weaponnum);
s32 weaponGraphAutogunFireInterval(f32 rpm);
s32 weaponGraphParseDamageResponseMode(const char *text);
s32 weaponGraphParseProxyTriggerMode(const char *text);
s32 weaponGraphParseProxyTargetFilterMode(const char *text);
s32 weaponGraphParseProxyTeamFilterMode(const char *text);
s32 weaponGraphParseProxyOwnerFilterMode(const char *text);
s32 weaponGraphParseRemoteSignalMode(const char *text);
s32 weaponGraphParseTimedExpireMode(const char *text);
s32 weaponGraphParseTimedStartsMode(const char *text);

// [SECTION] effects

s32 effectExplosionClassToType(const char *cls);
s32 effectSmokeClassToType(const char *cls);
u8 effectColorByte(f32 component);
u32 effectColorWord(const f32 *rgba, s32 count);
s32 effectRuntimeRegisterIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap);
/* The catalog's entry points keep its s32 buffer sizes. */
s32 effectGraphRuntimeRegisterGraphJson(const char *asset_id, const char *json, u32 json_size, char *err,
	s32 err_cap);
s32 effectGraphRuntimeRegisterArchiveBytes(const void *archive_bytes, u32 archive_size, char *err, u32 err_cap);
s32 effectGraphRuntimeRegisterArchive(const char *archive_path, char *err, s32 err_cap);
void effectGraphRuntimeClearAsset(const char *asset_id);
void effectGraphRuntimeClearAll(void);
const effect_graph_runtime_t *effectGraphRuntimeGet(const char *asset_id);
const effect_graph_runtime_t *effectGraphRuntimeGetForGameplay(const char *asset_id);
s32 effectGraphResolveExplosionType(const char *effect_ref, s32 fallback);
s32 effectGraphResolveSparkType(const char *effect_ref, s32 fallback);
s32 effectGraphResolveSmokeType(const char *effect_ref, s32 fallback);
s32 effectGraphResolveSound(const char *effect_ref, s32 fallback);

// [SECTION] registry

s32 weaponGraphRuntimeRegisterWeaponArchive(s32 weaponnum, const char *archive_path, char *err, s32 err_cap);
/* Weapon archives compiled since start, ahead or in turn (a registration of bytes its slot compiled before,
 * or that were compiled ahead, takes that result). */
u32 weaponGraphRuntimeArchiveCompileCount(void);
/* Nested payloads compiled since start (a later registration of the same archive before the drop takes them). */
u32 weaponGraphRuntimePayloadCompileCount(void);
/*
 * Compiles a weapon archive and scans its nested payloads ahead of its
 * registration (any thread): the next registration of the same bytes takes
 * the compile instead of compiling, and every registration of them until the
 * drop takes the scan. Work that fails or logs a line is not kept. The drop
 * frees what is kept.
 */
void weaponGraphRuntimeCompileWeaponArchiveAhead(const char *archive_path);
void weaponGraphRuntimeDropCompiledAhead(void);
s32 weaponGraphRuntimeRegisterWeaponSourceJson(s32 weaponnum, const char *asset_id, const char *primary_json,
	u32 primary_size, const char *secondary_json, u32 secondary_size, const char *shared_json, u32 shared_size,
	const char *settings_json, u32 settings_size, const char *variables_json, u32 variables_size,
	const char *presentation_json, u32 presentation_size, char *err, s32 err_cap);
s32 weaponGraphRuntimeRegisterWeaponGraphJson(s32 weaponnum, const char *asset_id, const char *json, u32 json_size,
	char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterHeldIr(s32 weaponnum, const weapon_graph_ir_t *ir, char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterBehaviorGraphJson(s32 graph_type, const char *asset_id, const char *json,
	u32 json_size, char *err, s32 err_cap);
s32 weaponGraphRuntimeRegisterBehaviorArchive(s32 graph_type, const char *archive_path, char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterBehaviorIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterBehaviorIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterProjectileIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterEntityIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap);
s32 weaponGraphRuntimeRegisterWeaponArchiveDependencies(const char *archive_path, const char *parent_id,
	s32 owner_weapon, char *err, u32 err_cap);

void weaponGraphRuntimeClearWeapon(s32 weaponnum);
void weaponGraphRuntimeClearWeaponDependencies(s32 weaponnum);
void weaponGraphRuntimeClearAsset(const char *asset_id);
void weaponGraphRuntimeClearAll(void);

const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunction(s32 weaponnum, s32 funcindex);
const weapon_graph_weapon_settings_t *weaponGraphRuntimeGetWeaponSettings(s32 weaponnum);
const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectile(const char *asset_id);
const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntity(const char *asset_id);
const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectileForHeldFunction(
	const weapon_graph_held_function_t *held);
const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForHeldFunction(
	const weapon_graph_held_function_t *held);
const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForProjectile(
	const weapon_graph_projectile_runtime_t *projectile);
const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex);
const weapon_graph_weapon_settings_t *weaponGraphRuntimeGetWeaponSettingsForGameplay(s32 weaponnum);
const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectileForGameplay(const char *asset_id);
const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForGameplay(const char *asset_id);

/* The records by slot (valid or not), for diagnostics and tests; null outside the table. */
const weapon_graph_projectile_runtime_t *weaponGraphRuntimeProjectileSlot(s32 slot);
const weapon_graph_entity_runtime_t *weaponGraphRuntimeEntitySlot(s32 slot);
const effect_graph_runtime_t *effectGraphRuntimeSlot(s32 slot);
/* Owner bits and external flag of a slot, for diagnostics and tests (null outside 0..127). */
const u32 *weaponGraphRuntimeProjectileOwnerBits(s32 slot);
const u32 *weaponGraphRuntimeEntityOwnerBits(s32 slot);
s32 weaponGraphRuntimeProjectileExternalRef(s32 slot);
s32 weaponGraphRuntimeEntityExternalRef(s32 slot);

void weaponGraphWarnTimerOverlap(s32 weaponnum);

// [SECTION] world services the effect runtime calls

/* A custom spark type of two colour words (the same pair gives the same type), or -1 when the registry is full. */
s32 sparksRegisterCustomTintedType(u32 color1, u32 color2);
void sparksResetCustomTypes(void);

#ifdef __cplusplus
}
#endif

#endif
