/*
 * Projectile runtimes: one record per registered projectile graph, decoded
 * node by node (a module met twice is applied twice, later parameters
 * overwrite earlier ones), found by catalog id from gameplay. The slot
 * rules shared with the entity table live in the internal header: a slot
 * is shared by the weapons that carry the asset (owner bits) and by the
 * catalog (the external flag), and is released only when neither remains.
 */
#include <atomic>
#include <cstdio>
#include <cstring>

#include "assetcatalog.h"
#include "strutil.h"
#include "system.h"
#include "weapon_graph_internal.h"
#include "weapon_graph_runtime_internal.h"

using namespace wgruntime;

// Registers projectile graphs into a slot table and hosts helpers shared through the headers: the
// registry lock, the id hash, owner bits and the policy-word parsers. A registration checks the
// IR, takes the locks, gets a slot, sets defaults, applies the nodes in order, and links the slot
// into the id index only once the record proves usable. Defaults have to come before the nodes
// because several parsers leave a value alone when the graph gives none. The zeroed static table
// is a valid empty one, as links are stored as slot + 1.
static slot_table<weapon_graph_projectile_runtime_t> s_projectiles;

slot_table<weapon_graph_projectile_runtime_t> &wgruntime::projectileTable()
{
	return s_projectiles;
}

std::recursive_mutex &wgruntime::registryLock()
{
	// A function-local static is built on first use, and C++ makes that thread-safe, so the lock
	// is ready even for a caller that runs during static initialisation.
	static std::recursive_mutex lock;
	return lock;
}

u32 wgruntime::idHash(const char *id)
{
	// Eight bytes a step: ids are long and share prefixes ("mod:pack_projectile_12").
	const size_t n = strlen(id);
	u64 h = 0x9E3779B97F4A7C15ull ^ n;
	size_t i = 0;
	// The 22-character id above takes two steps of eight bytes and leaves a tail of six.
	for (; i + 8 <= n; i += 8) {
		u64 w;
		// memcpy avoids an unaligned read. The word depends on the machine's byte order, so the
		// hash suits only in-memory tables and not saved data.
		memcpy(&w, id + i, 8);
		h = (h ^ w) * 0xFF51AFD7ED558CCDull;
		h ^= h >> 32;
	}
	u64 tail = 0;
	// For a length that is a multiple of eight this copies nothing and tail stays 0.
	memcpy(&tail, id + i, n - i);
	h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
	h ^= h >> 29;
	return (u32)h | 1u; // never 0, the hash of a free slot
}

s32 wgruntime::policyParse(const char *field, const char *text, const policy_word *words, s32 count,
	s32 empty_value, s32 og_default)
{
	if (!text || !text[0]) {
		return empty_value;
	}
	for (s32 i = 0; i < count; i++) {
		if (strcmp(text, words[i].word) == 0) {
			return words[i].value;
		}
	}
	return policyLatchUnknown(field, text, og_default);
}

// [SECTION] owner bits

void ownerBitsSet(u32 *bits, s32 weaponnum)
{
	if (bits && weaponnum >= 0 && weaponnum < WEAPON_GRAPH_HELD_WEAPONS) {
		// Weapon 37 is bit 5 of word 1. A number out of range, such as -1, sets nothing, so a
		// registration without an owning weapon can pass one.
		bits[weaponnum / 32] |= 1u << (weaponnum % 32);
	}
}

void ownerBitsClear(u32 *bits, s32 weaponnum)
{
	if (bits && weaponnum >= 0 && weaponnum < WEAPON_GRAPH_HELD_WEAPONS) {
		bits[weaponnum / 32] &= ~(1u << (weaponnum % 32));
	}
}

s32 ownerBitsAny(const u32 *bits)
{
	// Reads exactly three words, enough for 96 weapons; a larger WEAPON_GRAPH_OWNER_WORDS needs
	// this line extended, or slotReleaseIfUnowned would free slots that are still owned.
	return bits && (bits[0] | bits[1] | bits[2]) != 0;
}

// [SECTION] policy words

s32 weaponGraphParseTimerStartPolicy(const char *text)
{
	// Missing and unknown words both end as 0, on_spawn, but only an unknown one goes through
	// policyLatchUnknown.
	static const policy_word w[] = {{"on_spawn", 0}, {"on_impact", 1}, {"on_attach", 2}};
	return policyParse("timer_starts", text, w, 3, 0, 0);
}

s32 weaponGraphParseTimerExpirePolicy(const char *text)
{
	static const policy_word w[] = {{"explode", 0}, {"delete", 1}};
	return policyParse("timer_on_expire", text, w, 2, 0, 0);
}

s32 weaponGraphParseImpactFilterMode(const char *text)
{
	static const policy_word w[] = {{"any", 0}, {"background", 1}, {"props", 2}, {"chr", 3}};
	return policyParse("impact_filter", text, w, 4, 0, 0);
}

s32 weaponGraphParseTrailSmokeType(const char *text)
{
	// Here the two fallbacks differ: no word means no trail (-1), while an unknown word gets the
	// rocket trail (8).
	static const policy_word w[] = {{"none", -1}, {"rocket", 8}, {"grenade", 9}, {"homing", 11}};
	return policyParse("trail_type", text, w, 4, -1, 8);
}

void weaponGraphParseFallVector(const char *text, f32 out[3])
{
	// An empty text or "down" leaves out untouched, so the caller must have stored the default
	// vector first.
	if (!text || !text[0] || strcmp(text, "down") == 0 || !out) {
		return;
	}
	// Parsed into a local first: "1, 2" yields only two numbers and must not leave out half
	// changed.
	f32 v[3];
	if (sscanf(text, " %f , %f , %f", &v[0], &v[1], &v[2]) == 3) {
		out[0] = v[0];
		out[1] = v[1];
		out[2] = v[2];
		return;
	}
	policyLatchUnknown("fall_vector", text, 0);
}

s32 weaponGraphResolveRecoverWeapon(const char *ref)
{
	if (!ref || !ref[0]) {
		return -1;
	}
	catalog_weapon_result_t res = {};
	// Weapon number 0 counts as unresolved. An empty ref returned -1 earlier without a log line,
	// as naming no weapon is normal.
	if (catalogResolveWeapon(ref, &res) && res.weapon_num > 0) {
		return res.weapon_num;
	}
	char shown[64];
	snprintf(shown, sizeof(shown), "%s", ref);
	sysLogPrintf(LOG_NOTE,
		"WEAPONGRAPH.PARSE: recover_weapon_ref '%s' unresolved at registration; consume site keeps the OG fallback",
		strStripControl(shown));
	return -1;
}

// [SECTION] decoding a node

static void s_parity(const weapon_graph_ir_node_t *n, char *out, u32 cap)
{
	const char *p = weaponGraphParityModuleNameForOpcode(n->opcode);
	// The first node with a module name fixes parity_module for the record, unlike the parameters,
	// where a later node overwrites.
	if (!out[0] && p && p[0]) {
		snprintf(out, cap, "%s", p);
	}
}

// Both macros expect ir, n and r in scope, and the field must be a char array, because sizeof
// supplies its capacity.
#define STR(key, field) readStr(ir, n, key, r->field, sizeof(r->field))
#define STR2(k0, k1, field) readStr2(ir, n, k0, k1, r->field, sizeof(r->field))

// Adds one node to a record without clearing it. The caller zeroes the record and sets its
// defaults, then calls this for the nodes in graph order.
void projectileRuntimeFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n,
	weapon_graph_projectile_runtime_t *r)
{
	if (!ir || !n || !r) {
		return;
	}
	s_parity(n, r->parity_module, sizeof(r->parity_module));
	switch (n->opcode) {
	case WEAPON_GRAPH_OP_PROJECTILE_SPAWN_STATE: {
		STR2("model_catalog_id", "model_ref", model_ref);
		STR("model_archive", model_archive);
		s32 num = 0;
		// The number is stored only when it resolves inside the model table, but model_ref keeps
		// its text either way, and that text alone satisfies the module check at registration.
		if (r->model_ref[0] && heldResolveProjectileModelRef(r->model_ref, &num) && modelnumInTable(num)) {
			r->has_projectile_modelnum = 1;
			r->projectile_modelnum = num;
		}
		STR("source_mode", source_mode);
		STR("source_function_type", source_function_type);
		if (r->source_function_type[0]) {
			r->has_source_function_type_id = 1;
			r->source_function_type_id = heldFunctionTypeId(r->source_function_type);
		}
		heldParamU32(ir, n, "flags", &r->flags);
		// The flag is or-ed so that a second spawn node without a scale does not erase the first
		// one's: scale 2 followed by a node that omits it stays 2 with has_scale set.
		r->has_scale |= heldParamFloat(ir, n, "scale", &r->scale);
		r->has_damage |= heldParamFloat(ir, n, "damage", &r->damage);
		break;
	}
	case WEAPON_GRAPH_OP_PROJECTILE_MOTION:
		STR("motion_kind", motion_kind);
		r->has_speed |= heldParamFloatAlias(ir, n, "speed", "initial_speed", &r->speed);
		r->has_travel_distance |= heldParamInt(ir, n, "travel_distance", &r->travel_distance);
		r->has_timer60 |= heldParamIntAlias(ir, n, "timer60", "timer_ticks60", &r->timer60);
		r->has_activation_time60 |=
			heldParamIntAlias(ir, n, "activation_time60", "activation_time_ticks60", &r->activation_time60);
		r->has_recovery_time60 |=
			heldParamIntAlias(ir, n, "recovery_time60", "recovery_time_ticks60", &r->recovery_time60);
		r->has_reflect_angle |= heldParamFloat(ir, n, "reflect_angle", &r->reflect_angle);
		heldParamBool(ir, n, "powered", &r->powered);
		heldParamBool(ir, n, "calculate_trajectory", &r->calculate_trajectory);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_TRAJECTORY_CORRECTION:
		// The node's presence is itself the switch; the flag is raised even when no parameter
		// follows. The other module flags below work the same way.
		r->has_trajectory_correction = 1;
		STR("aim_source", trajectory_aim_source);
		heldParamBool(ir, n, "solve_velocity", &r->trajectory_solve_velocity);
		heldParamFloat(ir, n, "max_angle", &r->trajectory_max_angle);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_HOMING:
		r->has_homing = 1;
		STR("target_source", homing_target_source);
		STR("target_filter", homing_target_filter);
		STR("lost_target_behavior", homing_lost_target_behavior);
		STR("retarget_policy", homing_retarget_policy);
		STR("runtime_constants", homing_runtime_constants);
		heldParamFloat(ir, n, "steering_gain", &r->homing_steering_gain);
		heldParamFloat(ir, n, "steering_damping", &r->homing_steering_damping);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_FLY_BY_WIRE:
		r->has_fly_by_wire = 1;
		STR("control_source", fly_control_source);
		STR("bot_route_policy", fly_bot_route_policy);
		STR("owner_death_behavior", fly_owner_death_behavior);
		heldParamFloat(ir, n, "turn_rate", &r->fly_turn_rate);
		heldParamFloat(ir, n, "acceleration", &r->fly_acceleration);
		heldParamFloat(ir, n, "enemy_proximity_radius", &r->fly_enemy_proximity_radius);
		heldParamFloat(ir, n, "max_altitude", &r->fly_max_altitude);
		heldParamInt(ir, n, "lost_target_timeout_ticks60", &r->fly_lost_target_timeout_ticks60);
		heldParamInt(ir, n, "smoke_interval_ticks60", &r->fly_smoke_interval_ticks60);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_WALL_HUGGER:
		r->has_wall_hugger = 1;
		STR("stick_surface_filter", wall_stick_surface_filter);
		STR("fall_vector", wall_fall_vector);
		STR("explosion_ref", wall_explosion_ref);
		heldParamInt(ir, n, "stick_timer_ticks60", &r->wall_stick_timer_ticks60);
		heldParamFloat(ir, n, "fall_threshold", &r->wall_fall_threshold);
		heldParamIntAlias(ir, n, "post_fall_timer60", "post_fall_timer_ticks60", &r->wall_post_fall_timer60);
		// Must follow the read of fall_vector above, since it parses the record's text and not the
		// node.
		weaponGraphParseFallVector(r->wall_fall_vector, r->wall_fall_vec);
		// Only the exact word "background" sets this; any other filter, or none, gives 0.
		r->wall_stick_bg_only = strcmp(r->wall_stick_surface_filter, "background") == 0;
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_STICKY_ATTACH:
		r->has_sticky_attach = 1;
		STR("surface_filter", sticky_surface_filter);
		STR("prop_filter", sticky_prop_filter);
		STR("embed_policy", sticky_embed_policy);
		STR("on_attach", sticky_on_attach);
		heldParamBool(ir, n, "allow_background", &r->sticky_allow_background);
		heldParamBool(ir, n, "allow_char", &r->sticky_allow_char);
		heldParamBool(ir, n, "allow_obj", &r->sticky_allow_obj);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_BOUNCE_SLIDE:
		r->has_bounce_slide = 1;
		heldParamInt(ir, n, "bounce_limit", &r->bounce_limit);
		heldParamFloat(ir, n, "first_bounce_boost", &r->bounce_first_boost);
		heldParamFloat(ir, n, "rest_speed", &r->bounce_rest_speed);
		heldParamFloat(ir, n, "slide_friction", &r->bounce_slide_friction);
		// -1 keeps "not given" apart from an explicit 0 or 1. It is set again for each bounce
		// node, so the last one decides.
		r->bounce_randomize_rotation = -1;
		heldParamBool(ir, n, "randomize_rotation", &r->bounce_randomize_rotation);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_TIMER:
		r->has_timer = 1;
		heldParamIntAlias(ir, n, "timer", "timer_ticks60", &r->timer_ticks60);
		STR("timer_starts", timer_starts);
		STR("on_expire", timer_on_expire);
		// Parsed from the stored text, so a second timer node that omits timer_starts keeps the
		// policy of the first.
		r->timer_start_policy = weaponGraphParseTimerStartPolicy(r->timer_starts);
		r->timer_expire_policy = weaponGraphParseTimerExpirePolicy(r->timer_on_expire);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_IMPACT:
		r->has_impact = 1;
		STR("impact_filter", impact_filter);
		STR("explosion_ref", impact_explosion_ref);
		STR("spark_ref", impact_spark_ref);
		heldResolveSfxParam(ir, n, "hit_sound", &r->impact_hit_sound);
		heldParamBool(ir, n, "consume_on_hit", &r->impact_consume_on_hit);
		heldParamBool(ir, n, "stick_on_hit", &r->impact_stick_on_hit);
		r->impact_filter_mode = weaponGraphParseImpactFilterMode(r->impact_filter);
		r->impact_exptype = weaponGraphResolveExplosionRef(r->impact_explosion_ref);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_TRAIL:
		r->has_trail = 1;
		STR("trail_type", trail_type);
		heldParamIntAlias(ir, n, "interval", "interval_ticks60", &r->trail_interval_ticks60);
		// A trail node without a type gives -1, and "grenade" gives 9.
		r->trail_smoketype = weaponGraphParseTrailSmokeType(r->trail_type);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_TRANSITION_TO_ENTITY:
		r->has_transition_to_entity = 1;
		STR("entity_ref", entity_ref);
		STR("when", transition_when);
		heldParamBool(ir, n, "transfer_owner", &r->transfer_owner);
		heldParamBool(ir, n, "transfer_ammo", &r->transfer_ammo);
		heldParamBool(ir, n, "transfer_position", &r->transfer_position);
		heldParamBool(ir, n, "delete_carrier", &r->delete_carrier);
		break;
	case WEAPON_GRAPH_OP_PROJECTILE_PICKUP_RECOVER:
		r->has_pickup_recover = 1;
		heldParamIntAlias(ir, n, "pickup_timer", "pickup_timer_ticks60", &r->pickup_timer_ticks60);
		STR("allowed_owner", pickup_allowed_owner);
		STR("recover_weapon_ref", recover_weapon_ref);
		STR("recover_ammo_policy", recover_ammo_policy);
		heldResolveSfxParam(ir, n, "sound", &r->pickup_sound);
		r->recover_weaponnum = weaponGraphResolveRecoverWeapon(r->recover_weapon_ref);
		r->pickup_owner_only =
			strcmp(r->pickup_allowed_owner, "owner") == 0 || strcmp(r->pickup_allowed_owner, "owner_only") == 0;
		r->recover_ammo_none = strcmp(r->recover_ammo_policy, "none") == 0;
		break;
	default:
		break;
	}
}

#undef STR
#undef STR2

// [SECTION] registration

s32 projectileRuntimeFindIndex(const char *asset_id)
{
	// Takes no lock. The index holds only while the slot stays registered, so a caller that could
	// race with a clear needs the registry lock around both lookup and use.
	return slotFind(s_projectiles, asset_id);
}

// Returns 0 on success and -1 with a message in err. Registering an id again rebuilds its record
// from zero in the same slot, and the new owner joins the existing ones.
s32 weaponGraphRuntimeRegisterProjectileIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap)
{
	if (!ir || ir->asset_type != ASSET_PROJECTILE || !ir->asset_id[0]) {
		setErr(err, err_cap, "projectile IR registration requires a projectile graph with asset_id");
		return -1;
	}
	// Taken before the table is touched and released on every return path below by its destructor.
	registry_hold hold;
	const s32 slot = slotAlloc(s_projectiles, ir->asset_id);
	if (slot < 0) {
		setErr(err, err_cap, "projectile runtime table is full");
		return -1;
	}
	weapon_graph_projectile_runtime_t *r = &s_projectiles.records[slot];
	r->valid = 1;
	copyIrIds(r, ir);
	// Zero would not mean "none" in these fields: the trail parser and
	// weaponGraphResolveRecoverWeapon both use -1 for that, and a graph without the matching node
	// never calls them.
	r->impact_exptype = -1;
	r->trail_smoketype = -1;
	r->recover_weaponnum = -1;
	// The straight-down vector that "down", an empty text and an unreadable one all leave in
	// place.
	r->wall_fall_vec[0] = 0.0f;
	r->wall_fall_vec[1] = -10.0f;
	r->wall_fall_vec[2] = 0.0f;
	const s32 count = ir->node_count < WEAPON_GRAPH_MAX_NODES ? ir->node_count : WEAPON_GRAPH_MAX_NODES;
	for (s32 i = 0; i < count; i++) {
		projectileRuntimeFromNode(ir, &ir->nodes[i], r);
	}
	// Timer, impact, trail, bounce, sticky or pickup nodes alone do not make a projectile; a
	// model, a motion kind or one of these modules is required.
	if (!r->model_ref[0] && !r->motion_kind[0] && !r->has_homing && !r->has_fly_by_wire && !r->has_wall_hugger &&
			!r->has_transition_to_entity) {
		// Sets valid back to 0, which frees the slot. A reused slot's old record went at
		// allocation, so after this failure the id has no record at all.
		slotZeroRecord(s_projectiles, slot);
		setErr(err, err_cap, "projectile graph contains no runtime projectile modules");
		return -1;
	}
	// Needs asset_id in place, as the hash is taken from the record. It must run once per
	// allocation: linking a slot already at the head of its chain would point it at itself, and
	// slotFind would never end.
	slotIndexAdd(s_projectiles, slot);
	// The flag is only raised here; a weapon's registration with external_ref 0 leaves the
	// catalog's hold as it was.
	if (external_ref) {
		s_projectiles.external_refs[slot] = 1;
	}
	ownerBitsSet(s_projectiles.owner_bits[slot], owner_weapon);
	return 0;
}
