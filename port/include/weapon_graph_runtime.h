/*
 * Defines the compiled form of a behaviour graph and the calls that build and read it. JSON,
 * weapon sources or an archive go in through the compile functions, and one weapon_graph_ir_t
 * comes out. That record holds flat arrays tied together by numbers instead of pointers, so a
 * plain copy of it stays valid. The registry then turns its nodes into gameplay records, fetching
 * each value by node and key through the heldParam readers. Variables are not an argument of the
 * compile calls, so a thread has to set its table before it compiles graphs that use "$name".
 */
#ifndef QV_WEAPON_GRAPH_RUNTIME_H
#define QV_WEAPON_GRAPH_RUNTIME_H
/*
 * Behaviour graphs of weapons, projectiles, deployed entities and effects:
 * the compiler of graph JSON into the fixed-capacity IR, the module
 * vocabulary (kind -> opcode, opcode -> parity module), weapon sources and
 * tunables (settings, variables, presentation), the archive compile entry
 * points, and the parameter readers and reference resolvers gameplay tables
 * use to turn IR parameters into sound, model, function, sight and
 * explosion numbers.
 *
 * Compiles allocate nothing but the digest context: the scanner works in
 * place on the caller's text, results go into the IR's fixed arrays.
 * Failures return -1 with one reason in the caller's err buffer; the caller
 * logs it. The weapon variables a compile substitutes for "$name"
 * parameters travel with the calling thread (weaponGraphCompileVariablesSet),
 * so compiles on two threads never see each other's variables.
 */
#include "assetcatalog.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// These capacities size the arrays inside weapon_graph_ir_t and weapon_graph_weapon_settings_t, so
// changing one changes the struct layout for everything that includes this header.
#define WEAPON_GRAPH_MAX_CONTEXTS 16
#define WEAPON_GRAPH_MAX_NODES 64
#define WEAPON_GRAPH_MAX_EDGES 128
#define WEAPON_GRAPH_MAX_EXPORTS 16
#define WEAPON_GRAPH_MAX_SUBGRAPHS 8
// One pool shared by all nodes of a graph: with the full 64 nodes, that averages 8 parameters
// each.
#define WEAPON_GRAPH_MAX_PARAMS 512
#define WEAPON_GRAPH_MAX_SETTINGS 32
#define WEAPON_GRAPH_ERR_CAP 192
// Matches the opcode enum without INVALID: 1 empty function, 22 from 100, 13 from 300, 9 from 500
// and 9 from 700 make 54. A new opcode has to be counted here too.
#define WEAPON_GRAPH_MODULE_COUNT 54
#define WEAPON_GRAPH_PARITY_COUNT 34

// Numbers run on implicitly from 100, 300, 500 and 700, so an opcode inserted in the middle of a
// block renumbers the rest of it. Append at the end of a block instead, where the gap before the
// next one leaves room; the numbers in the trailing comments are checkpoints for this.
typedef enum weapon_graph_opcode_e {
	WEAPON_GRAPH_OP_INVALID = 0,
	WEAPON_GRAPH_OP_FUNCTION_EMPTY = 1,
	WEAPON_GRAPH_OP_EVENT_TRIGGER_PRESSED = 100,
	WEAPON_GRAPH_OP_EVENT_TRIGGER_HELD,
	WEAPON_GRAPH_OP_EVENT_TRIGGER_RELEASED,
	WEAPON_GRAPH_OP_GATE_AMMO_AVAILABLE,
	WEAPON_GRAPH_OP_GATE_COOLDOWN_READY,
	WEAPON_GRAPH_OP_GATE_TARGET_LOCK,
	WEAPON_GRAPH_OP_AMMO_CONSUME,
	WEAPON_GRAPH_OP_AMMO_RESERVE_TRANSFER,
	WEAPON_GRAPH_OP_FIRE_HITSCAN, /* 108 */
	WEAPON_GRAPH_OP_FIRE_AUTO_CADENCE,
	WEAPON_GRAPH_OP_FIRE_BURST,
	WEAPON_GRAPH_OP_FIRE_CHARGE_RELEASE,
	WEAPON_GRAPH_OP_FIRE_BEAM_TICK,
	WEAPON_GRAPH_OP_SPAWN_FIRED_PROJECTILE,
	WEAPON_GRAPH_OP_SPAWN_THROWN_PHYSICAL,
	WEAPON_GRAPH_OP_MELEE_STRIKE,
	WEAPON_GRAPH_OP_SPECIAL_REMOTE_DETONATOR,
	WEAPON_GRAPH_OP_SPECIAL_COMBAT_BOOST,
	WEAPON_GRAPH_OP_SPECIAL_WEAPON_STATE,
	WEAPON_GRAPH_OP_DEVICE_ACTIVATE,
	WEAPON_GRAPH_OP_PRESENTATION_WEAPON_VISIBILITY,
	WEAPON_GRAPH_OP_PRESENTATION_RETICLE_OVERLAY_CAMERA, /* 121 */
	WEAPON_GRAPH_OP_PROJECTILE_SPAWN_STATE = 300,
	WEAPON_GRAPH_OP_PROJECTILE_MOTION,
	WEAPON_GRAPH_OP_PROJECTILE_TRAJECTORY_CORRECTION,
	WEAPON_GRAPH_OP_PROJECTILE_HOMING,
	WEAPON_GRAPH_OP_PROJECTILE_FLY_BY_WIRE,
	WEAPON_GRAPH_OP_PROJECTILE_WALL_HUGGER,
	WEAPON_GRAPH_OP_PROJECTILE_STICKY_ATTACH,
	WEAPON_GRAPH_OP_PROJECTILE_BOUNCE_SLIDE,
	WEAPON_GRAPH_OP_PROJECTILE_TIMER,
	WEAPON_GRAPH_OP_PROJECTILE_IMPACT,
	WEAPON_GRAPH_OP_PROJECTILE_TRAIL,
	WEAPON_GRAPH_OP_PROJECTILE_TRANSITION_TO_ENTITY,
	WEAPON_GRAPH_OP_PROJECTILE_PICKUP_RECOVER, /* 312 */
	WEAPON_GRAPH_OP_ENTITY_ARMED_EXPLOSIVE = 500,
	WEAPON_GRAPH_OP_ENTITY_PROXY_TRIGGER,
	WEAPON_GRAPH_OP_ENTITY_REMOTE_DETONATABLE,
	WEAPON_GRAPH_OP_ENTITY_TIMED_DETONATABLE,
	WEAPON_GRAPH_OP_ENTITY_NBOMB_STORM,
	WEAPON_GRAPH_OP_ENTITY_AUTOGUN,
	WEAPON_GRAPH_OP_ENTITY_STICKY_DEVICE,
	WEAPON_GRAPH_OP_ENTITY_OWNER_CLEANUP,
	WEAPON_GRAPH_OP_ENTITY_INTERACTION, /* 508 */
	WEAPON_GRAPH_OP_EFFECT_TINT = 700,
	WEAPON_GRAPH_OP_EFFECT_GLOW,
	WEAPON_GRAPH_OP_EFFECT_SHIMMER,
	WEAPON_GRAPH_OP_EFFECT_DARKEN,
	WEAPON_GRAPH_OP_EFFECT_SCREEN,
	WEAPON_GRAPH_OP_EFFECT_PARTICLE,
	WEAPON_GRAPH_OP_EFFECT_EXPLOSION, /* 706 */
	WEAPON_GRAPH_OP_EFFECT_SPARK,
	WEAPON_GRAPH_OP_EFFECT_SMOKE, /* 708 */
} weapon_graph_opcode_e;

// NULL is 0, so a zeroed entry reads as null. JSON has a single number type, while integers and
// floats have separate tags here; code that accepts a number must consider both.
typedef enum weapon_graph_param_type_e {
	WEAPON_GRAPH_PARAM_NULL = 0,
	WEAPON_GRAPH_PARAM_STRING = 1,
	WEAPON_GRAPH_PARAM_INT = 2,
	WEAPON_GRAPH_PARAM_FLOAT = 3,
	WEAPON_GRAPH_PARAM_BOOL = 4,
	WEAPON_GRAPH_PARAM_OBJECT = 5,
	WEAPON_GRAPH_PARAM_ARRAY = 6,
} weapon_graph_param_type_e;

typedef struct weapon_graph_ir_context_t {
	char name[64];
	char scope[64];
	char source[64];
	char type[64];
	char lifetime[64];
} weapon_graph_ir_context_t;

typedef struct weapon_graph_ir_node_t {
	char id[64];
	char kind[64];
	char subgraph[64];
	weapon_graph_opcode_e opcode;
	// Start and length of the node's run in the IR's params array: start 12 with count 3 means
	// entries 12, 13 and 14. Moving entries in that array breaks the nodes that refer to them.
	s32 param_start;
	s32 param_count;
} weapon_graph_ir_node_t;

typedef struct weapon_graph_ir_param_t {
	char key[64];
	weapon_graph_param_type_e type;
	s32 i_value;
	f32 f_value;
	s32 b_value;
	// Room for 159 characters and the terminator. Many registry fields that receive strings hold
	// only 64 bytes, so a copy must be bounded by its destination and not by this size.
	char value[160];
} weapon_graph_ir_param_t;

typedef struct weapon_graph_ir_edge_t {
	s32 from;
	s32 to;
} weapon_graph_ir_edge_t;

typedef struct weapon_graph_ir_export_t {
	char name[64];
	s32 node;
} weapon_graph_ir_export_t;

typedef struct weapon_graph_ir_subgraph_t {
	char id[64];
	char entry[64];
	// The entry node as a number, beside its name in entry. Nodes point the other way by text,
	// through their subgraph field.
	s32 entry_node;
} weapon_graph_ir_subgraph_t;

// About 141 KiB with 4-byte enums, of which the 512 parameters of 240 bytes take 120 KiB. That is
// a lot for a thread's stack, so prefer heap storage.
typedef struct weapon_graph_ir_t {
	asset_type_e asset_type;
	char schema[64];
	char asset_id[64];
	char graph_id[64];
	// A SHA-256 digest as 64 hex digits plus the terminator.
	char source_sha256[65];
	char ir_sha256[65];
	weapon_graph_ir_context_t contexts[WEAPON_GRAPH_MAX_CONTEXTS];
	s32 context_count;
	weapon_graph_ir_node_t nodes[WEAPON_GRAPH_MAX_NODES];
	s32 node_count;
	weapon_graph_ir_edge_t edges[WEAPON_GRAPH_MAX_EDGES];
	s32 edge_count;
	weapon_graph_ir_export_t exports[WEAPON_GRAPH_MAX_EXPORTS];
	s32 export_count;
	weapon_graph_ir_subgraph_t subgraphs[WEAPON_GRAPH_MAX_SUBGRAPHS];
	s32 subgraph_count;
	weapon_graph_ir_param_t params[WEAPON_GRAPH_MAX_PARAMS];
	s32 param_count;
} weapon_graph_ir_t;

// Each row carries one opcode, so 34 rows cannot cover 54 opcodes: at least 20 have no row of
// their own, and a lookup by opcode must allow for that.
typedef struct weapon_graph_parity_module_t {
	s32 opcode;
	const char *module_name;
	const char *behavior_family;
	const char *legacy_backend;
	const char *parity_scope;
} weapon_graph_parity_module_t;

typedef struct weapon_graph_setting_entry_t {
	char key[64];
	weapon_graph_param_type_e type;
	s32 i_value;
	f32 f_value;
	s32 b_value;
	char value[160];
	// IR parameters have no such field, so the unit is lost once only the value is carried into
	// one.
	char unit[24];
} weapon_graph_setting_entry_t;

// Settings and variables have 32 places each, counted separately. Zeroed memory reads as not
// valid.
typedef struct weapon_graph_weapon_settings_t {
	s32 valid;
	weapon_graph_setting_entry_t settings[WEAPON_GRAPH_MAX_SETTINGS];
	s32 setting_count;
	weapon_graph_setting_entry_t variables[WEAPON_GRAPH_MAX_SETTINGS];
	s32 variable_count;
} weapon_graph_weapon_settings_t;

// [SECTION] compiler

s32 weaponGraphCompileJson(asset_type_e graph_type, const char *json, u32 json_size, weapon_graph_ir_t *out,
	char *err, u32 err_cap);
s32 weaponGraphValidateJson(asset_type_e graph_type, const char *json, u32 json_size, char *err, u32 err_cap);
const char *weaponGraphSchemaForType(asset_type_e type);
// The graph type is part of the lookup, so a kind has to be resolved with the type of the graph it
// appears in.
weapon_graph_opcode_e weaponGraphOpcodeForKind(asset_type_e graph_type, const char *kind);
const char *weaponGraphOpcodeName(s32 opcode);
s32 weaponGraphModuleCount(void);
s32 weaponGraphParityModuleCount(void);
const weapon_graph_parity_module_t *weaponGraphParityModuleAt(s32 index);
const weapon_graph_parity_module_t *weaponGraphParityModuleForOpcode(s32 opcode);
const char *weaponGraphParityModuleNameForOpcode(s32 opcode);
const weapon_graph_setting_entry_t *weaponGraphFindVariable(const weapon_graph_weapon_settings_t *table,
	const char *name);
/* The variables table "$name" parameters resolve against on this thread (null: none); returns the previous one. */
const weapon_graph_weapon_settings_t *weaponGraphCompileVariablesSet(const weapon_graph_weapon_settings_t *table);

// [SECTION] sources and tunables

s32 weaponGraphParseTunablesJson(const char *json, u32 json_size, s32 is_variables, weapon_graph_setting_entry_t *out,
	s32 cap, s32 *count, char *err, u32 err_cap);
// The table has no array for presentation, so entries kept from it take places among the settings
// or variables.
s32 weaponGraphParsePresentationJson(const char *json, u32 json_size, weapon_graph_weapon_settings_t *table,
	char *err, u32 err_cap);
s32 weaponGraphParseWeaponTunables(const char *settings_json, u32 settings_size, const char *variables_json,
	u32 variables_size, const char *presentation_json, u32 presentation_size, weapon_graph_weapon_settings_t *out,
	char *err, u32 err_cap);
s32 weaponGraphTunableKeyReserved(const char *key);
s32 weaponGraphSettingKeyKnown(const char *key);
f32 weaponGraphSettingNumber(const weapon_graph_setting_entry_t *entry);
f32 weaponGraphSettingCadenceRpm(const weapon_graph_setting_entry_t *entry);
s32 policyLatchUnknown(const char *field, const char *value, s32 og_default);
// Primary, secondary and shared sources end up in one IR, so the limits of 64 nodes and 512
// parameters apply to them together.
s32 weaponGraphCompileWeaponSourceJson(const char *asset_id, const char *primary_json, u32 primary_size,
	const char *secondary_json, u32 secondary_size, const char *shared_json, u32 shared_size, weapon_graph_ir_t *out,
	char *err, u32 err_cap);

// Declared at file scope so that the prototypes below name the same type as
// weapon_graph_archive.h. In C, a struct tag first seen inside a parameter list is local to that
// prototype.
struct weapon_graph_archive_descriptor_t;
s32 weaponGraphArchiveReadTunables(const char *archive_path, const struct weapon_graph_archive_descriptor_t *descriptor,
	weapon_graph_weapon_settings_t *out, char *err, u32 err_cap);
s32 composeWeaponGraphFromAuthoringFiles(const char *archive_path,
	const struct weapon_graph_archive_descriptor_t *descriptor, char **out_graph, u32 *out_graph_size, char *err,
	u32 err_cap);
s32 weaponGraphCompileArchiveFile(const char *archive_path, asset_type_e graph_type, weapon_graph_ir_t *out,
	char *err, u32 err_cap);
// Nested payloads are archives inside another archive and have no path of their own; this form
// takes their bytes directly.
s32 weaponGraphCompileArchiveBytes(const void *archive_bytes, u32 archive_size, asset_type_e graph_type,
	weapon_graph_ir_t *out, char *err, u32 err_cap);

// [SECTION] parameter readers and resolvers

const weapon_graph_ir_param_t *heldParam(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node,
	const char *key);
s32 heldParamString(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, char *out,
	u32 out_cap);
// The value goes through out and the result is separate, so a parameter of 0 can be told from an
// absent one. The has_ flags of the registry records depend on that difference.
s32 heldParamInt(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out);
s32 heldParamIntAlias(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key0,
	const char *key1, s32 *out);
s32 heldParamFloat(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, f32 *out);
s32 heldParamFloatAlias(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key0,
	const char *key1, f32 *out);
s32 heldParamBool(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out);
// Flags, device and sight are u32 in the held function record, while i_value is signed: a mask
// with the top bit set, such as 0x80000000, exceeds its positive range.
s32 heldParamU32(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, u32 *out);
s32 heldResolveSfxParam(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out);
s32 heldParseHexSuffix(const char *text, s32 *out);
s32 heldResolveProjectileModelRef(const char *ref, s32 *out);
// Without an out parameter, the id and any failure share the return value, so check the result
// before using it as an id.
s32 heldFunctionTypeId(const char *text);
s32 heldSightId(const char *text);
s32 weaponGraphResolveExplosionRef(const char *ref);
s32 weaponGraphRuntimeEnabled(void);
void weaponGraphRuntimeSetEnabled(s32 enabled);

#ifdef __cplusplus
}
#endif

#endif
