/*
 * Held functions: the records gameplay reads for a weapon's primary and
 * secondary fire mode when its graph defines them, and the weapon's
 * settings. One IR node becomes one record; every value the node may leave
 * out has a has_ flag, and settings fill only values the graph left unset
 * (what the graph says always wins). The registry replaces a weapon's two
 * functions and its settings as one unit.
 */
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assetcatalog_svc.h"
#include "strutil.h"
#include "system.h"
#include "weapon_graph_runtime_internal.h"

using namespace wgruntime;

// Turns one graph node into a plain record and later completes that record from the weapon's
// settings. heldFunctionFromNode writes to a record the caller supplies and does not touch the
// tables, while weaponGraphApplySettingsDefaults works in place on the table rows, so a row's
// functions and settings must both be stored before it runs. Rows are indexed by weapon, then by
// function, with 0 for primary and 1 for secondary as heldModeToFuncIndex returns them. Static
// storage starts zeroed, and a zero valid field marks an empty entry. Nothing here takes the
// registry lock, so code that writes the tables must already hold it.
static weapon_graph_held_function_t s_held_functions[WEAPON_GRAPH_HELD_WEAPONS][WEAPON_GRAPH_HELD_FUNCS];
static weapon_graph_weapon_settings_t s_weapon_settings[WEAPON_GRAPH_HELD_WEAPONS];
// Shared by the whole process: the first unsupported camera_effect word is logged and later ones,
// even different words, stay silent. Clearing the tables does not reset it.
static std::atomic<bool> s_noted_camera_effect{false};

// [SECTION] tables

weapon_graph_held_function_t *wgruntime::heldTableRow(s32 weaponnum)
{
	// The result points at the weapon's first function, so callers index it with 0 or 1. An
	// out-of-range weapon gives null.
	return weaponnum >= 0 && weaponnum < WEAPON_GRAPH_HELD_WEAPONS ? s_held_functions[weaponnum] : nullptr;
}

weapon_graph_weapon_settings_t *wgruntime::settingsTableRow(s32 weaponnum)
{
	return weaponnum >= 0 && weaponnum < WEAPON_GRAPH_HELD_WEAPONS ? &s_weapon_settings[weaponnum] : nullptr;
}

void wgruntime::heldTablesClearAll(void)
{
	memset(s_held_functions, 0, sizeof(s_held_functions));
	memset(s_weapon_settings, 0, sizeof(s_weapon_settings));
}

s32 wgruntime::ticksPerShot(double numerator, f32 rpm)
{
	// Written as a negated test so that a NaN rpm also ends here; rpm <= 0 would let it through.
	if (!(rpm > 0.0f)) {
		return 1;
	}
	// Adding one half rounds to the nearest tick: 3600 / 1000 is 3.6, becomes 4.1 and truncates to
	// 4.
	const double v = numerator / (double)rpm + 0.5;
	// Tested before the cast, because converting a double beyond the s32 range is undefined. An
	// rpm of 0.000001 would ask for 3.6 billion ticks.
	if (!(v < 2147483647.0)) {
		return 0x7FFFFFFF;
	}
	const s32 t = (s32)v;
	// Very high rates round to zero ticks, such as 3600 / 9000 + 0.5 = 0.9, so one tick is the
	// floor.
	return t < 1 ? 1 : t;
}

bool wgruntime::modelnumInTable(s32 modelnum)
{
	return modelnum >= 0 && modelnum < NUM_MODELSTATES;
}

s32 heldIndexValid(s32 weaponnum, s32 funcindex)
{
	return weaponnum >= 0 && weaponnum < WEAPON_GRAPH_HELD_WEAPONS && funcindex >= 0 &&
		funcindex < WEAPON_GRAPH_HELD_FUNCS;
}

s32 heldOpcodeIsSupported(s32 opcode)
{
	// Relies on the enum order: an opcode placed between these two ends counts as supported here
	// without further change.
	return opcode == WEAPON_GRAPH_OP_FUNCTION_EMPTY ||
		(opcode >= WEAPON_GRAPH_OP_FIRE_HITSCAN && opcode <= WEAPON_GRAPH_OP_PRESENTATION_RETICLE_OVERLAY_CAMERA);
}

s32 heldModeToFuncIndex(const char *mode)
{
	// Null and unknown words both give -1, which heldIndexValid rejects. The match is exact, so
	// "Primary" is unknown too.
	if (!mode) {
		return -1;
	}
	if (strcmp(mode, "primary") == 0) {
		return 0;
	}
	return strcmp(mode, "secondary") == 0 ? 1 : -1;
}

// [SECTION] decoding a node

static s32 s_clampInt(s32 v, s32 lo, s32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

/* The first key of a list that yields a sound number: an earlier key that does not resolve lets a later one try. */
static s32 s_firstSound(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *const *keys,
	s32 count, s32 *out)
{
	for (s32 i = 0; i < count; i++) {
		if (heldResolveSfxParam(ir, n, keys[i], out)) {
			return 1;
		}
	}
	return 0;
}

// Builds the record from zero, so nothing from an earlier decode survives. The has_ flags set here
// decide later which fields s_applyEntry may fill.
void heldFunctionFromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *mode_hint,
	weapon_graph_held_function_t *out)
{
	if (!out) {
		return;
	}
	// Cleared before the ir and node checks, so a call without them still leaves an empty record
	// with valid 0 instead of stale data.
	memset(out, 0, sizeof(*out));
	if (!ir || !n) {
		return;
	}
	weapon_graph_held_function_t *h = out;
	h->valid = 1;
	h->opcode = n->opcode;
	// ammo_slot has no has_ flag; -1 is what tells a missing slot from slot 0.
	h->ammo_slot = -1;
	const char *parity = weaponGraphParityModuleNameForOpcode(n->opcode);
	snprintf(h->parity_module, sizeof(h->parity_module), "%s", parity ? parity : "");
	snprintf(h->node_id, sizeof(h->node_id), "%s", n->id);

	// The node's own mode wins over the caller's hint. With neither, mode stays an empty string.
	if (!heldParamString(ir, n, "mode", h->mode, sizeof(h->mode)) && mode_hint) {
		snprintf(h->mode, sizeof(h->mode), "%s", mode_hint);
	}
	heldParamString(ir, n, "function_type", h->function_type, sizeof(h->function_type));
	if (h->function_type[0]) {
		h->has_function_type_id = 1;
		h->function_type_id = heldFunctionTypeId(h->function_type);
	}
	heldParamInt(ir, n, "ammo_slot", &h->ammo_slot);
	heldParamU32(ir, n, "flags", &h->flags);
	heldParamString(ir, n, "trigger_policy", h->trigger_policy, sizeof(h->trigger_policy));
	h->has_burst_count = heldParamInt(ir, n, "burst_count", &h->burst_count);
	h->has_damage = heldParamFloat(ir, n, "damage", &h->damage);
	h->has_spread = heldParamFloat(ir, n, "spread", &h->spread);
	h->has_recoil_anim_unk24 = heldParamInt(ir, n, "recoil_anim_unk24", &h->recoil_anim_unk24);
	h->has_recoil_anim_unk25 = heldParamInt(ir, n, "recoil_anim_unk25", &h->recoil_anim_unk25);
	h->has_recoil_anim_unk26 = heldParamInt(ir, n, "recoil_anim_unk26", &h->recoil_anim_unk26);
	h->has_recoil_anim_unk27 = heldParamInt(ir, n, "recoil_anim_unk27", &h->recoil_anim_unk27);
	h->has_recoildist = heldParamFloat(ir, n, "recoildist", &h->recoildist);
	h->has_recoilangle = heldParamFloat(ir, n, "recoilangle", &h->recoilangle);
	h->has_slidemax = heldParamFloat(ir, n, "slidemax", &h->slidemax);
	h->has_impactforce = heldParamFloat(ir, n, "impactforce", &h->impactforce);
	// Scratch value reused by several parameters below; each use sits behind a successful read, so
	// a leftover number is not stored.
	s32 v = 0;
	if (heldParamInt(ir, n, "duration_ticks60", &v)) {
		h->has_duration_ticks60 = 1;
		// Clamped before narrowing to u8: 300 becomes 255, where a bare cast would wrap to 44.
		h->duration_ticks60 = (u8)s_clampInt(v, 0, 255);
	}
	static const char *const shoot_keys[] = {"shoot_sound_catalog_id", "shoot_sound_ref", "shootsound"};
	if (s_firstSound(ir, n, shoot_keys, 3, &v)) {
		h->has_shootsound = 1;
		// The same care for 16 bits: 70000 is stored as 65535 instead of wrapping to 4464.
		h->shootsound = (u16)s_clampInt(v, 0, 65535);
	}
	if (heldParamInt(ir, n, "penetration", &v)) {
		h->has_penetration = 1;
		h->penetration = (u8)s_clampInt(v, 0, 255);
	}
	h->has_initial_rpm = heldParamFloat(ir, n, "initial_rpm", &h->initial_rpm);
	h->has_max_rpm = heldParamFloat(ir, n, "max_rpm", &h->max_rpm);
	h->has_turret_accel = heldParamInt(ir, n, "turret_accel", &h->turret_accel);
	h->has_turret_decel = heldParamInt(ir, n, "turret_decel", &h->turret_decel);
	h->has_recoverytime_ticks60 = heldParamInt(ir, n, "recoverytime_ticks60", &h->recoverytime_ticks60);
	readStr2(ir, n, "projectile_model_catalog_id", "projectile_model_ref", h->projectile_model_ref,
		sizeof(h->projectile_model_ref));
	// A number outside the model table would index past it: the console-era model applies instead.
	if (h->projectile_model_ref[0] && heldResolveProjectileModelRef(h->projectile_model_ref, &v) &&
			modelnumInTable(v)) {
		h->has_projectile_modelnum = 1;
		h->projectile_modelnum = v;
	}
	readStr(ir, n, "projectile_ref", h->projectile_ref, sizeof(h->projectile_ref));
	readStr(ir, n, "entity_ref", h->entity_ref, sizeof(h->entity_ref));
	readStr(ir, n, "payload_ref", h->payload_ref, sizeof(h->payload_ref));
	h->has_scale = heldParamFloat(ir, n, "scale", &h->scale);
	h->has_speed = heldParamFloat(ir, n, "speed", &h->speed);
	h->has_travel_distance = heldParamInt(ir, n, "travel_distance", &h->travel_distance);
	h->has_timer_ticks60 = heldParamInt(ir, n, "timer_ticks60", &h->timer_ticks60);
	h->has_reflect_angle = heldParamFloat(ir, n, "reflect_angle", &h->reflect_angle);
	static const char *const sound_keys[] = {"projectile_sound_catalog_id", "special_sound_catalog_id",
		"sound_catalog_id", "soundnum"};
	h->has_soundnum = s_firstSound(ir, n, sound_keys, 4, &h->soundnum);
	h->has_activation_time_ticks60 = heldParamInt(ir, n, "activation_time_ticks60", &h->activation_time_ticks60);
	h->has_recovery_time_ticks60 = heldParamInt(ir, n, "recovery_time_ticks60", &h->recovery_time_ticks60);
	h->has_range = heldParamFloat(ir, n, "range", &h->range);
	h->has_specialfunc = heldParamInt(ir, n, "specialfunc", &h->specialfunc);
	h->has_device = heldParamU32(ir, n, "device", &h->device);
	// The sight may be a number, taken as it is, or a word looked up by heldSightId. An unknown
	// word leaves has_sight at 0, so a sight from the settings can still apply.
	if (heldParamInt(ir, n, "sight", &v)) {
		h->has_sight = 1;
		h->sight = (u32)v;
	} else {
		char text[64] = "";
		if (heldParamString(ir, n, "sight", text, sizeof(text)) ||
				heldParamString(ir, n, "sight_type", text, sizeof(text))) {
			const s32 id = heldSightId(text);
			if (id >= 0) {
				h->has_sight = 1;
				h->sight = (u32)id;
			}
		}
	}
	h->has_zoom_fov = heldParamFloatAlias(ir, n, "zoom_fov", "zoom_fovy", &h->zoom_fov);
	readStr(ir, n, "reticle_ref", h->reticle_ref, sizeof(h->reticle_ref));
	readStr(ir, n, "overlay_ref", h->overlay_ref, sizeof(h->overlay_ref));
	readStr(ir, n, "camera_effect", h->camera_effect, sizeof(h->camera_effect));
	// Only "xray" sets a mode; "none", an empty value and unknown words keep the 0 from the
	// memset.
	if (strcmp(h->camera_effect, "xray") == 0) {
		h->camera_effect_mode = 1;
	} else if (h->camera_effect[0] && strcmp(h->camera_effect, "none") != 0 &&
			!s_noted_camera_effect.exchange(true)) {
		char shown[160];
		// Cleaning happens on a copy, so the record keeps the word as the graph gave it.
		snprintf(shown, sizeof(shown), "%s", h->camera_effect);
		sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.PARSE: camera_effect '%s' has no backend yet; latching none",
			strStripControl(shown));
	}
}

// [SECTION] defaults from settings

static void s_applyEntry(weapon_graph_held_function_t *h, const weapon_graph_setting_entry_t *e)
{
	const bool number = e->type == WEAPON_GRAPH_PARAM_INT || e->type == WEAPON_GRAPH_PARAM_FLOAT;
	if (strcmp(e->key, "spread") == 0) {
		if (!h->has_spread && number) {
			h->spread = weaponGraphSettingNumber(e);
			// Raising the flag also makes the first entry win: with spread 2 followed by spread 5
			// in the settings, 2 stays.
			h->has_spread = 1;
		}
	} else if (strcmp(e->key, "zoom_fov") == 0) {
		if (!h->has_zoom_fov && number) {
			h->zoom_fov = weaponGraphSettingNumber(e);
			h->has_zoom_fov = 1;
		}
	} else if (strcmp(e->key, "sight") == 0) {
		if (h->has_sight) {
			return;
		}
		if (e->type == WEAPON_GRAPH_PARAM_INT) {
			h->sight = (u32)e->i_value;
			h->has_sight = 1;
		} else if (e->type == WEAPON_GRAPH_PARAM_STRING) {
			const s32 id = heldSightId(e->value);
			if (id >= 0) {
				h->sight = (u32)id;
				h->has_sight = 1;
			}
		}
	} else if (strcmp(e->key, "fire_cadence") == 0) {
		const f32 rpm = weaponGraphSettingCadenceRpm(e);
		// Skipped here because ticksPerShot would turn a useless rate into 1 tick, the fastest
		// cadence there is.
		if (!(rpm > 0.0f)) {
			return;
		}
		// One setting feeds two fields. Automatic fire keeps the rate as max_rpm; other opcodes
		// get a wait in sixtieths of a second, so 600 rpm becomes 3600 / 600 = 6 ticks.
		if (h->opcode == WEAPON_GRAPH_OP_FIRE_AUTO_CADENCE) {
			if (!h->has_max_rpm) {
				h->max_rpm = rpm;
				h->has_max_rpm = 1;
			}
		} else if (!h->has_recoverytime_ticks60) {
			h->recoverytime_ticks60 = ticksPerShot(3600.0, rpm);
			h->has_recoverytime_ticks60 = 1;
		}
	}
}

// The has_ flags do not tell a filled default from a graph value, so changed settings reach a row
// only after it has been decoded anew.
void weaponGraphApplySettingsDefaults(s32 weaponnum)
{
	weapon_graph_held_function_t *row = heldTableRow(weaponnum);
	const weapon_graph_weapon_settings_t *s = settingsTableRow(weaponnum);
	// s needs no null check of its own: both row lookups use the same range, so a non-null row
	// means s is valid to read.
	if (!row || !s->valid || s->setting_count <= 0) {
		return;
	}
	// Keeps the loop within WEAPON_GRAPH_MAX_SETTINGS even if the stored count is larger.
	const s32 count = s->setting_count < WEAPON_GRAPH_MAX_SETTINGS ? s->setting_count : WEAPON_GRAPH_MAX_SETTINGS;
	for (s32 f = 0; f < WEAPON_GRAPH_HELD_FUNCS; f++) {
		if (!row[f].valid) {
			continue;
		}
		for (s32 i = 0; i < count; i++) {
			s_applyEntry(&row[f], &s->settings[i]);
		}
	}
}
