/*
 * Entity runtimes: objects a weapon deploys that then act on their own
 * (mines, the storm of a gas bomb, an autogun, a sticky device). Common
 * fields are read from every node; each module group from nodes of its
 * opcode, with its policy words turned into modes. Slots follow the
 * projectile table's rules (owner bits, external flag). The remote signal
 * check and the autogun interval are the two gameplay readers.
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

// The records, external_refs and owner_bits of this table are parallel arrays under one slot
// number, so all three must be kept in step when a slot changes.
static slot_table<weapon_graph_entity_runtime_t> s_entities;
// One flag for all entities: after the first unresolved detonator is logged, later ones stay
// silent, even for a different reference.
static std::atomic<bool> s_warned_unresolved{false};

slot_table<weapon_graph_entity_runtime_t> &wgruntime::entityTable()
{
	return s_entities;
}

// [SECTION] policy words

s32 weaponGraphParseDamageResponseMode(const char *text)
{
	// In each of these parsers the number after the table equals its row count, here 2, so adding
	// a word means raising that number too.
	static const policy_word w[] = {{"detonate", 0}, {"ignore", 1}};
	return policyParse("damage_response", text, w, 2, 0, 0);
}

s32 weaponGraphParseProxyTriggerMode(const char *text)
{
	// "storm" and "create_storm" are two spellings of mode 1; code that reads the mode cannot tell
	// which one was written.
	static const policy_word w[] = {{"detonate", 0}, {"storm", 1}, {"create_storm", 1}};
	return policyParse("proxy on_trigger", text, w, 3, 0, 0);
}

s32 weaponGraphParseProxyTargetFilterMode(const char *text)
{
	static const policy_word w[] = {{"all", 0}, {"any", 0}, {"hostile_chr", 1}};
	return policyParse("proxy target_filter", text, w, 3, 0, 0);
}

s32 weaponGraphParseProxyTeamFilterMode(const char *text)
{
	static const policy_word w[] = {{"all", 0}, {"any", 0}, {"enemy_only", 1}};
	return policyParse("proxy team_filter", text, w, 3, 0, 0);
}

s32 weaponGraphParseProxyOwnerFilterMode(const char *text)
{
	// The one filter here with three modes, so its result must not be treated as a yes or no:
	// "owner_only" is 2, the opposite of "exclude_owner" at 1.
	static const policy_word w[] = {{"all", 0}, {"any", 0}, {"exclude_owner", 1}, {"owner_only", 2}};
	return policyParse("proxy owner_filter", text, w, 4, 0, 0);
}

s32 weaponGraphParseRemoteSignalMode(const char *text)
{
	static const policy_word w[] = {{"detonate", 0}, {"storm", 1}, {"create_storm", 1}};
	return policyParse("on_remote_signal", text, w, 3, 0, 0);
}

s32 weaponGraphParseTimedExpireMode(const char *text)
{
	// Shares modes 0 and 1 with the proxy trigger and remote signal tables, but "delete" (2)
	// exists for expiry alone.
	static const policy_word w[] = {{"detonate", 0}, {"storm", 1}, {"create_storm", 1}, {"delete", 2}};
	return policyParse("timed on_expire", text, w, 4, 0, 0);
}

s32 weaponGraphParseTimedStartsMode(const char *text)
{
	// Both words map to 0, so a timer graph may use either without any change in the stored mode.
	static const policy_word w[] = {{"thrown", 0}, {"armed", 0}};
	return policyParse("timed starts_when", text, w, 2, 0, 0);
}

// [SECTION] decoding a node

#define STR(key, field) readStr(ir, n, key, r->field, sizeof(r->field))

// Called once per node with the same record, so a graph's modules accumulate in r: a mine with an
// armed explosive node and a proxy trigger node ends up with both has_ flags set.
void entityRuntimeFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n,
	weapon_graph_entity_runtime_t *r)
{
	if (!ir || !n || !r) {
		return;
	}
	const char *parity = weaponGraphParityModuleNameForOpcode(n->opcode);
	// The first node that has a parity name decides it; later nodes do not replace it.
	if (!r->parity_module[0] && parity && parity[0]) {
		snprintf(r->parity_module, sizeof(r->parity_module), "%s", parity);
	}
	STR("archetype", archetype);
	char model[160] = "";
	// The short circuit makes "model_catalog_id" win, with "model_ref" read when the first is
	// absent.
	if (heldParamString(ir, n, "model_catalog_id", model, sizeof(model)) ||
			heldParamString(ir, n, "model_ref", model, sizeof(model))) {
		snprintf(r->model_ref, sizeof(r->model_ref), "%s", model);
		s32 num = 0;
		// The number is stored when the reference resolves and lies within the model table.
		// Otherwise the text in model_ref is still kept, so readers must check
		// has_projectile_modelnum before using projectile_modelnum.
		if (model[0] && heldResolveProjectileModelRef(model, &num) && modelnumInTable(num)) {
			r->has_projectile_modelnum = 1;
			r->projectile_modelnum = num;
		}
	}
	STR("model_archive", model_archive);
	STR("source_mode", source_mode);
	heldParamU32(ir, n, "flags", &r->flags);
	// The |= matters because this runs for every node: a plain assignment would let a later node
	// without the parameter clear the flag set by an earlier one.
	r->has_activation_time60 |=
		heldParamIntAlias(ir, n, "activation_time60", "activation_time_ticks60", &r->activation_time60);
	r->has_recovery_time60 |= heldParamIntAlias(ir, n, "recovery_time60", "recovery_time_ticks60", &r->recovery_time60);
	STR("runtime_detail", runtime_detail);

	switch (n->opcode) {
	case WEAPON_GRAPH_OP_ENTITY_ARMED_EXPLOSIVE:
		r->has_armed_explosive = 1;
		heldParamIntAlias(ir, n, "arm_delay", "arm_delay_ticks60", &r->arm_delay_ticks60);
		STR("detonation_policy", detonation_policy);
		STR("explosion_ref", explosion_ref);
		STR("owner_filter", armed_owner_filter);
		STR("damage_response", damage_response);
		heldParamBool(ir, n, "delete_on_detonate", &r->delete_on_detonate);
		// The mode is parsed from the text just stored in the record, so it must follow the STR
		// line that fills the field. The same order holds for the other modes below.
		r->armed_damage_response_mode = weaponGraphParseDamageResponseMode(r->damage_response);
		// Resolved once here, so the record carries both the reference text and its explosion type
		// number.
		r->armed_exptype = weaponGraphResolveExplosionRef(r->explosion_ref);
		break;
	case WEAPON_GRAPH_OP_ENTITY_PROXY_TRIGGER:
		r->has_proxy_trigger = 1;
		heldParamFloat(ir, n, "radius", &r->proxy_radius);
		STR("target_filter", proxy_target_filter);
		STR("team_filter", proxy_team_filter);
		STR("owner_filter", proxy_owner_filter);
		heldParamBool(ir, n, "line_of_sight", &r->proxy_line_of_sight);
		STR("on_trigger", proxy_on_trigger);
		r->proxy_on_trigger_mode = weaponGraphParseProxyTriggerMode(r->proxy_on_trigger);
		r->proxy_target_filter_mode = weaponGraphParseProxyTargetFilterMode(r->proxy_target_filter);
		r->proxy_team_filter_mode = weaponGraphParseProxyTeamFilterMode(r->proxy_team_filter);
		r->proxy_owner_filter_mode = weaponGraphParseProxyOwnerFilterMode(r->proxy_owner_filter);
		break;
	case WEAPON_GRAPH_OP_ENTITY_REMOTE_DETONATABLE:
		r->has_remote_detonatable = 1;
		STR("detonator_ref", detonator_ref);
		STR("owner_slot_source", owner_slot_source);
		STR("coop_policy", coop_policy);
		STR("anti_policy", anti_policy);
		STR("self_attached_policy", self_attached_policy);
		STR("on_remote_signal", on_remote_signal);
		r->remote_signal_mode = weaponGraphParseRemoteSignalMode(r->on_remote_signal);
		break;
	case WEAPON_GRAPH_OP_ENTITY_TIMED_DETONATABLE:
		r->has_timed_detonatable = 1;
		heldParamIntAlias(ir, n, "timer", "timer_ticks60", &r->timed_timer_ticks60);
		STR("starts_when", timed_starts_when);
		STR("on_expire", timed_on_expire);
		STR("pause_policy", timed_pause_policy);
		r->timed_on_expire_mode = weaponGraphParseTimedExpireMode(r->timed_on_expire);
		r->timed_starts_mode = weaponGraphParseTimedStartsMode(r->timed_starts_when);
		break;
	case WEAPON_GRAPH_OP_ENTITY_NBOMB_STORM:
		r->has_nbomb_storm = 1;
		STR("storm_ref", storm_ref);
		STR("owner_transfer", storm_owner_transfer);
		STR("activation_policy", storm_activation_policy);
		// Registration presets this to -1, so a reader can tell "not given" from an explicit
		// false.
		heldParamBool(ir, n, "delete_carrier", &r->storm_delete_carrier);
		break;
	case WEAPON_GRAPH_OP_ENTITY_AUTOGUN:
		r->has_autogun = 1;
		STR("target_filter", autogun_target_filter);
		STR("team_policy", autogun_team_policy);
		STR("net_authority", autogun_net_authority);
		// This flag, pickup_recover and alternate_muzzles also start at -1 for "not given"; the
		// floats and tick counts of this group have no such marker.
		heldParamBool(ir, n, "friendly_fire_suppression", &r->autogun_friendly_fire_suppression);
		heldParamBool(ir, n, "pickup_recover", &r->autogun_pickup_recover);
		heldParamFloat(ir, n, "aim_distance", &r->autogun_aim_distance);
		heldParamFloat(ir, n, "turn_speed", &r->autogun_turn_speed);
		heldParamFloat(ir, n, "fire_cadence", &r->autogun_fire_cadence);
		heldParamInt(ir, n, "alternate_muzzles", &r->autogun_alternate_muzzles);
		heldParamIntAlias(ir, n, "beam_interval", "beam_interval_ticks60", &r->autogun_beam_interval_ticks60);
		heldParamInt(ir, n, "ammo_reserve", &r->autogun_ammo_reserve);
		break;
	case WEAPON_GRAPH_OP_ENTITY_STICKY_DEVICE:
		r->has_sticky_device = 1;
		STR("attachment_filter", sticky_attachment_filter);
		STR("mission_behavior_ref", mission_behavior_ref);
		STR("pickup_policy", sticky_pickup_policy);
		STR("disable_policy", sticky_disable_policy);
		STR("visible_state", sticky_visible_state);
		// These four are plain yes or no tests against a single word. An empty or different word
		// gives 0 and, unlike the policy parsers' tables, there is no list of accepted words here.
		r->sticky_attachment_bg_only = strcmp(r->sticky_attachment_filter, "background_only") == 0;
		r->sticky_pickup_none = strcmp(r->sticky_pickup_policy, "none") == 0;
		r->sticky_disable_shootable = strcmp(r->sticky_disable_policy, "shootable") == 0;
		r->sticky_visible_hidden = strcmp(r->sticky_visible_state, "hidden") == 0;
		// An unresolved reference does not stop registration; the text stays in the record. The
		// copy is made because strStripControl edits in place and would alter the stored
		// reference.
		if (r->mission_behavior_ref[0] && !assetCatalogResolve(r->mission_behavior_ref)) {
			char shown[64];
			snprintf(shown, sizeof(shown), "%s", r->mission_behavior_ref);
			sysLogPrintf(LOG_WARNING,
				"WEAPONGRAPH.PARSE: sticky_device mission_behavior_ref '%s' does not resolve in the catalog "
				"(validation only; behavior unchanged)",
				strStripControl(shown));
		}
		break;
	case WEAPON_GRAPH_OP_ENTITY_OWNER_CLEANUP:
		r->has_owner_cleanup = 1;
		STR("owner_lost_behavior", owner_lost_behavior);
		STR("owner_death_behavior", owner_death_behavior);
		STR("replace_existing_policy", replace_existing_policy);
		heldParamInt(ir, n, "max_active_per_owner", &r->max_active_per_owner);
		break;
	case WEAPON_GRAPH_OP_ENTITY_INTERACTION:
		r->has_interaction = 1;
		STR("interact_filter", interact_filter);
		STR("action", interaction_action);
		STR("prompt_ref", prompt_ref);
		heldResolveSfxParam(ir, n, "sound", &r->interaction_sound);
		STR("transfer_payload", transfer_payload);
		break;
	default:
		break;
	}
}

#undef STR

// [SECTION] registration

s32 entityRuntimeFindIndex(const char *asset_id)
{
	return slotFind(s_entities, asset_id);
}

// Allocates a slot, presets the markers for absent values, decodes every node, and adds the slot
// to the index once at least one module was found. Returns 0, or -1 with err filled in.
s32 weaponGraphRuntimeRegisterEntityIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap)
{
	if (!ir || ir->asset_type != ASSET_ENTITY || !ir->asset_id[0]) {
		setErr(err, err_cap, "entity IR registration requires an entity graph with asset_id");
		return -1;
	}
	registry_hold hold;
	const s32 slot = slotAlloc(s_entities, ir->asset_id);
	if (slot < 0) {
		setErr(err, err_cap, "entity runtime table is full");
		return -1;
	}
	weapon_graph_entity_runtime_t *r = &s_entities.records[slot];
	r->valid = 1;
	copyIrIds(r, ir);
	// Set before the nodes are decoded, so a parameter that is present overwrites the -1. For
	// these fields 0 is a real value: max_active_per_owner 0 differs from no limit given.
	r->storm_delete_carrier = -1;
	r->autogun_friendly_fire_suppression = -1;
	r->autogun_pickup_recover = -1;
	r->autogun_alternate_muzzles = -1;
	r->max_active_per_owner = -1;
	r->armed_exptype = -1;
	// Bounds the loop by the size of the nodes array even if node_count says more.
	const s32 count = ir->node_count < WEAPON_GRAPH_MAX_NODES ? ir->node_count : WEAPON_GRAPH_MAX_NODES;
	for (s32 i = 0; i < count; i++) {
		entityRuntimeFromNode(ir, &ir->nodes[i], r);
	}
	// Common fields alone do not make an entity: a graph with just a model and flags is refused. A
	// new module group needs its has_ flag added here, or graphs made of that module alone would
	// be rejected.
	if (!r->has_armed_explosive && !r->has_proxy_trigger && !r->has_remote_detonatable &&
			!r->has_timed_detonatable && !r->has_nbomb_storm && !r->has_autogun && !r->has_sticky_device &&
			!r->has_owner_cleanup && !r->has_interaction) {
		// Undoes valid and everything decoded so far, so the failed graph does not keep the slot
		// occupied.
		slotZeroRecord(s_entities, slot);
		setErr(err, err_cap, "entity graph contains no runtime entity modules");
		return -1;
	}
	// Comes after the module check so that a rejected graph is not entered in the index.
	slotIndexAdd(s_entities, slot);
	// The flag is set but not cleared here, so registering with external_ref 0 leaves an earlier
	// mark to the slot helpers.
	if (external_ref) {
		s_entities.external_refs[slot] = 1;
	}
	ownerBitsSet(s_entities.owner_bits[slot], owner_weapon);
	return 0;
}

// [SECTION] gameplay readers

s32 weaponGraphEntityRemoteSignalMatches(const weapon_graph_entity_runtime_t *entity, s32 weaponnum)
{
	// No entity or no detonator named means there is no restriction: any weapon number matches,
	// even a negative one, because this test comes first.
	if (!entity || !entity->detonator_ref[0]) {
		return 1;
	}
	if (weaponnum < 0) {
		return 0;
	}
	catalog_weapon_result_t res = {};
	// A weapon number of 0 is handled as unresolved, so a reference that leads to it is rejected
	// below instead of being compared.
	if (catalogResolveWeapon(entity->detonator_ref, &res) && res.weapon_num > 0) {
		return res.weapon_num == weaponnum;
	}
	// exchange returns the previous value in one atomic step, so if two threads arrive together,
	// just one sees false and logs.
	if (!s_warned_unresolved.exchange(true)) {
		char shown[64];
		snprintf(shown, sizeof(shown), "%s", entity->detonator_ref);
		sysLogPrintf(LOG_WARNING,
			"WEAPONGRAPH.RUNTIME: detonator_ref '%s' unresolved at signal time; remote signal rejected",
			strStripControl(shown));
	}
	// An unresolved detonator refuses the signal; accepting it would let any weapon set off an
	// entity that names a specific one.
	return 0;
}

s32 weaponGraphAutogunFireInterval(f32 rpm)
{
	// The rate is passed on unchecked, so the result for zero or negative rpm is whatever
	// ticksPerShot decides.
	return ticksPerShot(1800.0, rpm);
}
