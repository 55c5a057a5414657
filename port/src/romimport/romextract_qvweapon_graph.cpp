/*
 * The weapon's two behaviour graphs ("behavior/primary.graph.json" for
 * trigger mode 0, "behavior/secondary.graph.json" for mode 1) and their
 * three companion texts. A graph holds one trigger event node and one
 * action node whose parameters copy the mode's function; sounds, models
 * and nested payloads appear as catalog ids, never as console numbers, so
 * the weapon graph runtime needs nothing of the authored table.
 *
 * Index:
 *   [SECTION] names
 *   [SECTION] parameters
 *   [SECTION] a graph file
 *   [SECTION] companion texts
 */
#include <stdio.h>
#include <string.h>

#include "catalog_readable_ids.h"
#include "fs.h"
#include "romextract_qvweapon_internal.h"

namespace qvweapon {

// [SECTION] names

const char *s_modeName(s32 mode)
{
	// Any mode other than 0 counts as secondary.
	return mode == 0 ? "primary" : "secondary";
}

// These are the type values that decide which record a function pointer may be cast to, here and
// in the dependency walk. A new type needs a name here as well as a case in s_weaponModuleKind and
// s_emitWeaponGraphParams.
const char *s_funcTypeName(s32 type)
{
	switch (type) {
	case 0: return "none";
	case 1: return "shoot_single";
	case 2: return "throw";
	case 3: return "melee";
	case 4: return "special";
	case 5: return "device";
	case 257: return "shoot_automatic";
	case 513: return "shoot_projectile";
	default: return "unknown";
	}
}

// Matches a single bit, not a mask: a value with two bits, such as 3, gives "unknown". The graph
// also stores the number itself, so the value is not lost.
const char *s_deviceName(u32 device)
{
	switch (device) {
	case 1: return "nightvision";
	case 2: return "xray_scanner";
	case 4: return "eyespy";
	case 8: return "ir_scanner";
	case 16: return "rtracker";
	case 32: return "suicide_pill";
	case 64: return "cloak_device";
	case 128: return "rcp120_cloak";
	default: return "unknown";
	}
}

// Values without a name give "unknown"; the number is written beside the name in the graph.
const char *s_specialName(s32 specialfunc)
{
	switch (specialfunc) {
	case 5: return "detonate";
	case 6: return "boost";
	case 7: return "revert_boost";
	case 8: return "crouch";
	case 9: return "rcp120_cloak";
	case 12: return "uplink";
	default: return "unknown";
	}
}

// The tests run in order of priority and the first hit wins: flags 0x22 give 50, not 3. A result
// of 0 means no burst, and callers then leave the burst count out.
s32 s_burstCountForFlags(u32 flags)
{
	if (flags & 0x20) {
		return 50;
	}
	if (flags & 0x20000) {
		return 5;
	}
	if (flags & 0x2) {
		return 3;
	}
	if (flags & 0x1000) {
		return 2;
	}
	return 0;
}

namespace {

// A null catalog id matches nothing, so the weapon-specific cases below fall back to the general
// ones.
bool s_is(const char *catalog_id, const char *id)
{
	return catalog_id && strcmp(catalog_id, id) == 0;
}

} // namespace

// Chooses the kind of the action node from the function type, refined by burst flags and by a few
// weapon ids. s_weaponTriggerEventKind and the trigger policy compare against the exact text
// "fire.charge_release", so renaming that kind means changing them too.
const char *s_weaponModuleKind(const char *catalog_id, s32 mode, const weaponfunc *f)
{
	if (!f || f->type == 0) {
		return "function.empty";
	}
	const s32 burst = s_burstCountForFlags(f->flags);
	switch (f->type) {
	case 1:
		// Tested before the burst flags, so the secondary mode of this weapon stays a charge shot
		// whatever its flags say.
		if (s_is(catalog_id, "base:veravo") && mode == 1) {
			return "fire.charge_release";
		}
		return burst > 0 ? "fire.burst" : "fire.hitscan";
	case 2: return "spawn.thrown_physical";
	case 3: return "melee.strike";
	case 4: {
		// The cast is valid only because the type is known to be 4 here.
		const s32 sf = ((const weaponfunc_special *)f)->specialfunc;
		return sf == 5 ? "special.remote_detonator" : sf == 6 || sf == 7 ? "special.combat_boost" : "special.weapon_state";
	}
	case 5: return "device.activate";
	case 257:
		// The first weapon is a beam in its secondary mode only, the second in both modes. As
		// above, the id test comes before the burst flags.
		if ((s_is(catalog_id, "base:laser") && mode == 1) || s_is(catalog_id, "base:watchlaser")) {
			return "fire.beam_tick";
		}
		return burst > 0 ? "fire.burst" : "fire.auto_cadence";
	case 513: return "spawn.fired_projectile";
	default: return "function.unknown";
	}
}

// Decides when the action starts: on release for charge shots and throws, while held for type 257,
// on press for the rest, including an empty slot. A type 257 function is held even when its action
// kind is a burst or a beam.
const char *s_weaponTriggerEventKind(const char *catalog_id, s32 mode, const weaponfunc *f)
{
	if (!f) {
		return "event.trigger_pressed";
	}
	// The kind is asked first because a charge shot has type 1 and would otherwise fall through to
	// the pressed event.
	if (strcmp(s_weaponModuleKind(catalog_id, mode, f), "fire.charge_release") == 0) {
		return "event.trigger_released";
	}
	if (f->type == 257) {
		return "event.trigger_held";
	}
	if (f->type == 2) {
		return "event.trigger_released";
	}
	return "event.trigger_pressed";
}

// [SECTION] parameters

namespace {

// The key is written even when there is no sound or no id for it, with null as its value, so
// readers find the same set of keys. The argument last is 1 for the final field of an object, here
// and in the other helpers.
void s_emitSfxCatalogField(jw_t *w, const char *key, s32 sfx, s32 last)
{
	char id[64];
	if (sfx > 0 && catalogReadableSoundRefId(sfx, id, sizeof(id))) {
		jw_field_str(w, key, id, last);
	} else {
		jw_field_null(w, key, last);
	}
}

void s_emitModelField(jw_t *w, const char *key, s32 modelnum, s32 last)
{
	char id[64];
	s_modelRef(modelnum, id, sizeof(id));
	jw_field_str(w, key, id, last);
}

void s_emitRefField(jw_t *w, const char *key, const char *ref, s32 last)
{
	// An empty reference and a null one are passed on alike, so callers need not tell them apart.
	jw_field_str(w, key, ref && ref[0] ? ref : nullptr, last);
}

// Writes the block shared by the three shooting types. The final argument applies to its last
// field alone: a single shot ends its object here and passes 1, while the other two add fields and
// pass 0. A field added at the end must take over that argument.
void s_emitShootGraphParams(jw_t *w, const weaponfunc_shoot *s, s32 last)
{
	const recoilsettings *r = s->recoilsettings;
	// The recoil record is optional. Without one the key stays, with a null value.
	if (r) {
		jw_open_object(w, "recoilsettings");
		jw_field_f32(w, "xrange", r->xrange, 0);
		jw_field_f32(w, "yrange", r->yrange, 0);
		jw_field_f32(w, "zrange", r->zrange, 0);
		jw_field_f32(w, "unk0c", r->unk0c, 0);
		jw_field_uint(w, "unk10", r->unk10, 1);
		jw_close_object(w, 0);
	} else {
		jw_field_null(w, "recoilsettings", 0);
	}
	jw_field_int(w, "recoverytime_ticks60", s->recoverytime60, 0);
	jw_field_f32(w, "damage", s->damage, 0);
	jw_field_f32(w, "spread", s->spread, 0);
	jw_field_int(w, "recoil_anim_unk24", s->unk24, 0);
	jw_field_int(w, "recoil_anim_unk25", s->unk25, 0);
	jw_field_int(w, "recoil_anim_unk26", s->unk26, 0);
	jw_field_int(w, "recoil_anim_unk27", s->unk27, 0);
	jw_field_f32(w, "recoildist", s->recoildist, 0);
	jw_field_f32(w, "recoilangle", s->recoilangle, 0);
	jw_field_f32(w, "slidemax", s->slidemax, 0);
	jw_field_f32(w, "impactforce", s->impactforce, 0);
	jw_field_int(w, "duration_ticks60", s->duration60, 0);
	s_emitSfxCatalogField(w, "shoot_sound_catalog_id", s->shootsound, 0);
	jw_field_int(w, "penetration", s->penetration, last);
}

// Writes the params object of the action node: fields common to all types, then those of the
// record the type names. The common fields announce that more follows, so each case must end with
// exactly one field marked last.
void s_emitWeaponGraphParams(jw_t *w, const char *catalog_id, const weaponfunc *f, s32 mode,
		const char *projectile_ref, const char *entity_ref)
{
	jw_open_object(w, "params");
	jw_field_str(w, "mode", s_modeName(mode), 0);
	// An empty slot still gets a params object, so the graph keeps its two nodes and its edge
	// whether or not the weapon has this function.
	if (!f || f->type == 0) {
		jw_field_str(w, "function_type", "none", 0);
		jw_field_str(w, "source", "empty_slot", 1);
		jw_close_object(w, 1);
		return;
	}
	jw_field_str(w, "function_type", s_funcTypeName(f->type), 0);
	jw_field_lang_or_int(w, "name", f->name, 0);
	jw_field_int(w, "ammo_slot", f->ammoindex, 0);
	jw_field_uint(w, "flags", f->flags, 0);
	jw_field_anim_ref(w, "fire_animation", f->fire_animation, 0);
	const s32 burst = s_burstCountForFlags(f->flags);
	switch (f->type) {
	case 1: {
		// Asks the same function that names the node, so the policy and the node kind cannot
		// disagree.
		const bool charge = strcmp(s_weaponModuleKind(catalog_id, mode, f), "fire.charge_release") == 0;
		jw_field_str(w, "trigger_policy", charge ? "charge_release" : "press_release", 0);
		// The key is absent when there is no burst. A function with flag 0x2 gets a burst_count of
		// 3.
		if (burst > 0) {
			jw_field_int(w, "burst_count", burst, 0);
		}
		s_emitShootGraphParams(w, (const weaponfunc_shoot *)f, 1);
		break;
	}
	case 257: {
		const weaponfunc_shootauto *a = (const weaponfunc_shootauto *)f;
		jw_field_str(w, "trigger_policy", "held_repeat", 0);
		if (burst > 0) {
			jw_field_int(w, "burst_count", burst, 0);
		}
		// The rate fields follow, so the shared block must not close the list of fields.
		s_emitShootGraphParams(w, &a->base, 0);
		jw_field_f32(w, "initial_rpm", a->initialrpm, 0);
		jw_field_f32(w, "max_rpm", a->maxrpm, 0);
		jw_field_int(w, "turret_accel", a->turretaccel, 0);
		jw_field_int(w, "turret_decel", a->turretdecel, 1);
		break;
	}
	case 513: {
		// A type 513 record begins with a complete shoot record, so it is written through the
		// shared block, between the projectile's identity and its flight values.
		const weaponfunc_shootprojectile *p = (const weaponfunc_shootprojectile *)f;
		s_emitRefField(w, "projectile_ref", projectile_ref, 0);
		s_emitModelField(w, "projectile_model_catalog_id", p->projectilemodelnum, 0);
		s_emitShootGraphParams(w, &p->base, 0);
		jw_field_f32(w, "scale", p->scale, 0);
		jw_field_int(w, "speed", p->speed, 0);
		jw_field_int(w, "travel_distance", p->traveldist, 0);
		jw_field_int(w, "timer_ticks60", p->timer60, 0);
		jw_field_f32(w, "reflect_angle", p->reflectangle, 0);
		s_emitSfxCatalogField(w, "projectile_sound_catalog_id", p->soundnum, 1);
		break;
	}
	case 2: {
		const weaponfunc_throw *t = (const weaponfunc_throw *)f;
		// The payload is the projectile reference if there is one, otherwise the entity reference.
		// Both are also written under their own keys, so a reader can tell which kind was chosen.
		const char *payload = projectile_ref && projectile_ref[0] ? projectile_ref : entity_ref;
		s_emitRefField(w, "payload_ref", payload, 0);
		s_emitRefField(w, "projectile_ref", projectile_ref, 0);
		s_emitRefField(w, "entity_ref", entity_ref, 0);
		s_emitModelField(w, "projectile_model_catalog_id", t->projectilemodelnum, 0);
		jw_field_int(w, "activation_time_ticks60", t->activatetime60, 0);
		jw_field_int(w, "recovery_time_ticks60", t->recoverytime60, 0);
		jw_field_f32(w, "damage", t->damage, 1);
		break;
	}
	case 3: {
		const weaponfunc_melee *m = (const weaponfunc_melee *)f;
		jw_field_f32(w, "damage", m->damage, 0);
		jw_field_f32(w, "range", m->range, 1);
		break;
	}
	case 4: {
		const weaponfunc_special *s = (const weaponfunc_special *)f;
		jw_field_int(w, "specialfunc", s->specialfunc, 0);
		jw_field_str(w, "special_name", s_specialName(s->specialfunc), 0);
		jw_field_int(w, "recovery_time_ticks60", s->recoverytime60, 0);
		s_emitSfxCatalogField(w, "special_sound_catalog_id", s->soundnum, 1);
		break;
	}
	case 5: {
		const u32 device = ((const weaponfunc_device *)f)->device;
		jw_field_uint(w, "device", device, 0);
		jw_field_str(w, "device_name", s_deviceName(device), 1);
		break;
	}
	default:
		// The common fields are already out and expect a successor, so an unknown type also needs
		// this closing field.
		jw_field_str(w, "runtime_detail", "unknown_function_type", 1);
		break;
	}
	jw_close_object(w, 1);
}

const char *s_triggerWord(const char *kind)
{
	// Finds the plain word inside the event kind, for example "held" in "event.trigger_held". The
	// kinds produced above contain just one of the three words, so the order of the search does
	// not matter.
	for (const char *word : { "held", "released", "pressed" }) {
		if (strstr(kind, word)) {
			return word;
		}
	}
	return "pressed";
}

} // namespace

// [SECTION] a graph file

s32 s_emitWeaponModeGraphFile(const char *graph_tmp_relpath, const char *catalog_id, const weaponfunc *func,
		s32 mode, const char *projectile_ref, const char *entity_ref)
{
	// A null path and a file that cannot be opened are the same failure, reported before anything
	// is written.
	FILE *fp = graph_tmp_relpath ? s_openScratchWrite(graph_tmp_relpath) : nullptr;
	if (!fp) {
		return -1;
	}
	// This one name serves as graph id, subgraph, mode parameter and export name, so it must stay
	// the same throughout the file.
	const char *m = s_modeName(mode);
	// The edge and the export refer to the nodes by these ids, so they are fixed once here and
	// reused below.
	const char *trigger = mode == 0 ? "primary_trigger" : "secondary_trigger";
	const char *action = mode == 0 ? "primary_action" : "secondary_action";
	const char *event = s_weaponTriggerEventKind(catalog_id, mode, func);
	jw_t w{ fp, 0, 0 };
	jw_begin_document(&w);
	jw_field_str(&w, "schema", "qv.weapon_graph.v1", 0);
	jw_field_str(&w, "asset_id", catalog_id, 0);
	jw_field_str(&w, "graph_id", m, 0);
	// These three paths are the same for both modes, so the primary and secondary graphs share one
	// set of companion texts.
	jw_field_str(&w, "shared_context", "behavior/shared-context.json", 0);
	jw_field_str(&w, "settings", "behavior/settings.json", 0);
	jw_field_str(&w, "variables", "behavior/variables.json", 0);
	jw_open_array(&w, "nodes");
	jw_open_object(&w, nullptr);
	jw_field_str(&w, "id", trigger, 0);
	jw_field_str(&w, "kind", event, 0);
	jw_field_str(&w, "subgraph", m, 0);
	jw_open_object(&w, "params");
	jw_field_str(&w, "mode", m, 0);
	jw_field_str(&w, "trigger", s_triggerWord(event), 1);
	jw_close_object(&w, 1);
	jw_close_object(&w, 0);
	jw_open_object(&w, nullptr);
	jw_field_str(&w, "id", action, 0);
	jw_field_str(&w, "kind", s_weaponModuleKind(catalog_id, mode, func), 0);
	jw_field_str(&w, "subgraph", m, 0);
	// The params object is closed as the last member of the node, so any further node field has to
	// be written before this call.
	s_emitWeaponGraphParams(&w, catalog_id, func, mode, projectile_ref, entity_ref);
	jw_close_object(&w, 1);
	jw_close_array(&w, 0);
	jw_open_array(&w, "edges");
	jw_open_object(&w, nullptr);
	// The only edge leads from the trigger to the action.
	jw_field_str(&w, "from", trigger, 0);
	jw_field_str(&w, "to", action, 1);
	jw_close_object(&w, 1);
	jw_close_array(&w, 0);
	jw_open_array(&w, "exports");
	jw_open_object(&w, nullptr);
	jw_field_str(&w, "name", m, 0);
	// The export names the action node, not the trigger, as the result of this graph.
	jw_field_str(&w, "node", action, 1);
	jw_close_object(&w, 1);
	jw_close_array(&w, 1);
	jw_end_document(&w);
	// The error flag must be read before the close, because the stream no longer exists
	// afterwards. The close is checked too, as buffered text may reach the disk only then; either
	// error makes the result -1.
	const bool streamError = ferror(fp) != 0;
	const bool closeError = fclose(fp) != 0;
	return streamError || closeError ? -1 : 0;
}

// [SECTION] companion texts

namespace {

// snprintf returns the length it wanted, so a result equal to the capacity already means a cut
// text: with 100 bytes, 99 characters are the most that pass. The callers hand on either the exact
// length or -1.
s32 s_checked(int n, s32 cap)
{
	return n <= 0 || n >= cap ? -1 : n;
}

} // namespace

// Fixed text apart from the asset id, for which a null id is written as an empty string. Three
// contexts live as long as the weapon instance; the damage credit lasts for the projectile's life,
// so it has its own scope and lifetime. Returns the length without the terminator.
s32 s_buildWeaponSharedContextJson(const char *catalog_id, char *out, s32 out_cap)
{
	if (!out || out_cap <= 0) {
		return -1;
	}
	const int n = snprintf(out, (size_t)out_cap,
			"{\n"
			"  \"schema\": \"qv.weapon_shared_context.v1\",\n"
			"  \"asset_id\": \"%s\",\n"
			"  \"contexts\": [\n"
			"    { \"name\": \"owner_player\", \"scope\": \"player\", \"source\": \"equipped_player\", \"type\": "
			"\"player_ref\", \"lifetime\": \"weapon_instance\" },\n"
			"    { \"name\": \"owner_team\", \"scope\": \"player\", \"source\": \"equipped_player_team\", \"type\": "
			"\"team_ref\", \"lifetime\": \"weapon_instance\" },\n"
			"    { \"name\": \"weapon_instance\", \"scope\": \"weapon\", \"source\": \"equipped_weapon\", \"type\": "
			"\"weapon_instance_ref\", \"lifetime\": \"weapon_instance\" },\n"
			"    { \"name\": \"damage_credit_player\", \"scope\": \"projectile\", \"source\": \"owner_player\", "
			"\"type\": \"player_ref\", \"lifetime\": \"projectile_life\" }\n"
			"  ]\n"
			"}\n",
			catalog_id ? catalog_id : "");
	return s_checked(n, out_cap);
}

// Follows the same contract as the shared context: length on success, -1 for a missing buffer or a
// text that does not fit.
s32 s_buildWeaponSettingsJson(const char *catalog_id, char *out, s32 out_cap)
{
	if (!out || out_cap <= 0) {
		return -1;
	}
	const int n = snprintf(out, (size_t)out_cap,
			"{\n  \"schema\": \"qv.weapon_settings.v1\",\n  \"asset_id\": \"%s\",\n"
			"  \"dependency_closure\": \"embedded.v14\"\n}\n",
			catalog_id ? catalog_id : "");
	return s_checked(n, out_cap);
}

// The list of variables is empty, but the file has a purpose: both graphs name it by path.
s32 s_buildWeaponVariablesJson(const char *catalog_id, char *out, s32 out_cap)
{
	if (!out || out_cap <= 0) {
		return -1;
	}
	const int n = snprintf(out, (size_t)out_cap,
			"{\n  \"schema\": \"qv.weapon_variables.v1\",\n  \"asset_id\": \"%s\",\n  \"variables\": []\n}\n",
			catalog_id ? catalog_id : "");
	return s_checked(n, out_cap);
}

} // namespace qvweapon
