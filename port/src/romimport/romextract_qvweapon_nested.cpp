/*
 * Nested projectile and entity archives: what a weapon fires or throws
 * becomes a projectile archive (".qvprojectile"), and what a thrown weapon
 * leaves in the world an entity archive (".qventity"). Both modes are
 * planned first (at most 16 payloads, each catalog id once), each payload
 * is written as a temporary archive beside the weapon's, hashed by the
 * canonical content digest and listed in the weapon's payload inventory;
 * the weapon archive then embeds the temporary archives.
 *
 * A payload whose model has no ROM file carries no visual mesh; its texts
 * then name no "model_archive" member, so nothing points at an absent one.
 *
 * Index:
 *   [SECTION] slugs and references
 *   [SECTION] the plan
 *   [SECTION] texts
 *   [SECTION] archives
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "catalog_readable_ids.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract_qv_internal.h"
#include "romextract_qvweapon_internal.h"

namespace qvweapon {

// [SECTION] slugs and references

const char *s_modelSlug(s32 modelnum)
{
	// Models outside this list give nullptr, so each caller brings its own fallback: s_modelRef
	// turns to an "unlabeled" id, and the slug builders below use the mode name instead.
	switch (modelnum) {
	case 18: return "bug";
	case 255: return "dragon";
	case 271: return "knife";
	case 272: return "nbomb";
	case 274: return "grenade";
	case 275: return "timed_mine";
	case 276: return "proximity_mine";
	case 277: return "remote_mine";
	case 278: return "ecm_mine";
	case 287: return "dyrocket";
	case 288: return "skrocket";
	case 289: return "crossbow_bolt";
	case 290: return "devastator_grenade";
	case 291: return "dragon_grenade";
	case 343: return "autogun";
	case 433: return "target_amplifier";
	default: return nullptr;
	}
}

// Picks the id in three steps: a model with a mesh file gets the catalog's readable id, one
// without a file but with a slug gets a fixed id, and the rest share the "unlabeled" form. Model
// 289 without a file would give "base:model_crossbow_bolt".
void s_modelRef(s32 modelnum, char *out, size_t cap)
{
	// No id is written past 64 bytes, terminator included, even when the caller's buffer is
	// larger.
	const s32 c = (s32)(cap < 64 ? cap : 64);
	const s32 fileid = s_meshFilenumForModelnum(modelnum);
	const char *slug = s_modelSlug(modelnum);
	if (fileid != 0) {
		catalogReadableModelIdForModelnum(modelnum, fileid, out, c);
	} else if (slug) {
		snprintf(out, (size_t)c, "base:model_%s", slug);
	} else {
		catalogReadableModelIdForFile(-1, nullptr, "unlabeled", out, c);
	}
}

namespace {

// Names a thrown projectile by the weapon that throws it. These rows are consulted before the
// model slug, so a listed weapon never reaches the generic "thrown_" name.
struct ThrowSlug {
	const char *weapon;
	const char *slug;
	const char *secondary; /* the slug in mode 1, when it differs */
};

const ThrowSlug k_ThrowSlugs[] = {
	{ "base:laptopgun", "thrown_laptop", nullptr },
	{ "base:dragon", "thrown_dragon_proxy", nullptr },
	{ "base:grenade", "timed_grenade", "proxy_pinball_grenade" },
	{ "base:nbomb", "timed_nbomb", "proxy_nbomb" },
	{ "base:timedmine", "thrown_timed_mine", nullptr },
	{ "base:proximitymine", "thrown_proximity_mine", nullptr },
	{ "base:remotemine", "thrown_remote_mine", nullptr },
	{ "base:ecmmine", "sticky_ecm_mine", nullptr },
	{ "base:combatknife", "thrown_knife", nullptr },
	{ "base:commsrider", "sticky_comms_device", nullptr },
	{ "base:tracerbug", "sticky_tracer_device", nullptr },
	{ "base:targetamplifier", "sticky_target_amplifier", nullptr },
};

// Describes what a thrown weapon leaves behind. A weapon without a row, such as base:combatknife,
// plans a projectile but no entity.
struct EntitySlug {
	const char *weapon;
	const char *slug;
	// Beyond being written into the texts, this string selects the graph node kind by substring in
	// s_entityKindForArchetype, so renaming one can change the kind.
	const char *archetype;
	// When set, the row matches in mode 1 and in no other. The grenade thus leaves an armed entity
	// from its secondary function, while its primary throw leaves none.
	bool secondaryOnly;
};

const EntitySlug k_EntitySlugs[] = {
	{ "base:laptopgun", "deployed_autogun", "autogun", false },
	{ "base:dragon", "armed_dragon_proxy", "armed_proxy_explosive", false },
	{ "base:grenade", "armed_proxy_grenade", "proxy_grenade_trigger", true },
	{ "base:nbomb", "nbomb_storm_trigger", "nbomb_storm", false },
	{ "base:timedmine", "armed_timed_mine", "armed_timed_mine", false },
	{ "base:proximitymine", "armed_proximity_mine", "armed_proxy_mine", false },
	{ "base:remotemine", "armed_remote_mine", "armed_remote_mine", false },
	{ "base:ecmmine", "armed_ecm_device", "sticky_device", false },
	{ "base:commsrider", "attached_comms_device", "sticky_device", false },
	{ "base:tracerbug", "attached_tracer_device", "sticky_device", false },
	{ "base:targetamplifier", "attached_target_amplifier", "sticky_device", false },
};

// A null on either side compares unequal, even against another null, so a missing catalog id
// matches no table row.
bool s_same(const char *a, const char *b)
{
	return a && b && strcmp(a, b) == 0;
}

/* A text cut to the field (fields of one plan never overlap). */
void s_copy(char *dst, size_t size, const char *src)
{
	// Reads at most size - 1 characters, which keeps room for the terminator; size must therefore
	// be at least 1. A null source becomes an empty string.
	const size_t n = src ? strnlen(src, size - 1) : 0;
	memcpy(dst, src ? src : "", n);
	dst[n] = '\0';
}

} // namespace

// Leaves out empty when f is null or its type is neither 513 nor 2, and s_payloadPlanAdd refuses
// an empty slug. The name becomes part of the payload's catalog id and file names, so changing a
// rule here renames the payloads that depend on it. cap must be at least 1, since the terminator
// is written first.
void s_projectileSlugForFunction(const char *catalog_id, s32 mode, const weaponfunc *f, char *out, size_t cap)
{
	out[0] = '\0';
	if (!f) {
		return;
	}
	const size_t c = cap < 64 ? cap : 64;
	if (f->type == 513) {
		const u32 flags = f->flags;
		const s32 model = ((const weaponfunc_shootprojectile *)f)->projectilemodelnum;
		// The first matching test wins, and the three flag tests come before the model tests.
		// Flags 0x900 give "flybywire_rocket" although 0x100 is also set, and model 290 with 0x100
		// gives "wallhugger_grenade_round" rather than "grenade_round". Bit 0x200 matters for
		// model 289 alone, where it selects "sedative_bolt".
		const char *fixed = (flags & 0x800) ? "flybywire_rocket"
				: (flags & 0x40000000) ? "homing_rocket"
				: (flags & 0x100) ? "wallhugger_grenade_round"
				: model == 289 ? ((flags & 0x200) ? "sedative_bolt" : "lethal_bolt")
				: model == 288 ? "powered_rocket"
				: model == 287 ? "rocket"
				: model == 290 || model == 291 ? "grenade_round"
				: nullptr;
		if (fixed) {
			snprintf(out, c, "%s", fixed);
		} else {
			// Reached by models with no fixed name: model 274 becomes "grenade_projectile". A
			// model without a slug takes the mode's name, which keeps two such functions of one
			// weapon apart as long as their mode names differ.
			const char *slug = s_modelSlug(model);
			snprintf(out, c, "%s_projectile", slug ? slug : s_modeName(mode));
		}
		return;
	}
	if (f->type == 2) {
		for (const ThrowSlug &t : k_ThrowSlugs) {
			if (s_same(catalog_id, t.weapon)) {
				// Mode 1 uses the secondary slug if the row has one: base:grenade gives
				// "proxy_pinball_grenade" there and "timed_grenade" in other modes, while
				// base:laptopgun stays "thrown_laptop" in both.
				snprintf(out, c, "%s", mode == 1 && t.secondary ? t.secondary : t.slug);
				return;
			}
		}
		const char *slug = s_modelSlug(((const weaponfunc_throw *)f)->projectilemodelnum);
		snprintf(out, c, "thrown_%s", slug ? slug : s_modeName(mode));
	}
}

// A nullptr result means the throw leaves no entity, which is a normal outcome and not an error.
// The archetype is cleared before the search, so the caller never sees a stale one. Both strings
// come from the static table and need no freeing.
const char *s_entitySlugForThrow(const char *catalog_id, s32 mode, const weaponfunc_throw *tw,
		const char **archetype_out)
{
	if (archetype_out) {
		*archetype_out = nullptr;
	}
	if (!tw) {
		return nullptr;
	}
	for (const EntitySlug &e : k_EntitySlugs) {
		if (s_same(catalog_id, e.weapon) && (!e.secondaryOnly || mode == 1)) {
			if (archetype_out) {
				*archetype_out = e.archetype;
			}
			return e.slug;
		}
	}
	return nullptr;
}

const char *s_entityKindForArchetype(const char *archetype)
{
	// A null archetype becomes "deployed_entity", which matches none of the tests below and so
	// ends as "entity.sticky_device".
	const char *a = archetype ? archetype : "deployed_entity";
	if (strcmp(a, "autogun") == 0) {
		return "entity.autogun";
	}
	// From here on the tests look for substrings, so one kind covers several archetypes:
	// "armed_proxy_mine", "proxy_grenade_trigger" and "armed_proxy_explosive" all become
	// "entity.proxy_trigger". A new archetype containing two of these words takes the kind of the
	// earlier test.
	if (strstr(a, "proxy")) {
		return "entity.proxy_trigger";
	}
	if (strstr(a, "remote")) {
		return "entity.remote_detonatable";
	}
	if (strstr(a, "timed")) {
		return "entity.timed_detonatable";
	}
	if (strstr(a, "storm")) {
		return "entity.nbomb_storm";
	}
	return "entity.sticky_device";
}

// [SECTION] the plan

qvweapon_nested_payload_t *s_payloadPlanFind(qvweapon_payload_plan_t *plan, const char *catalog_id)
{
	// A null plan or id ends the loop at once and counts as not found. The returned pointer refers
	// to a slot inside the plan, so it is valid only as long as the plan itself.
	for (s32 i = 0; plan && catalog_id && i < plan->count; i++) {
		if (strcmp(plan->payloads[i].catalog_id, catalog_id) == 0) {
			return &plan->payloads[i];
		}
	}
	return nullptr;
}

// Returns the payload for the derived id, adding it if it is new, or nullptr if the id can't be
// derived, the plan is full or the temporary path is unusable. Nothing is written to disk here;
// the slot just holds what s_emitNestedPayloadArchives needs later.
qvweapon_nested_payload_t *s_payloadPlanAdd(qvweapon_payload_plan_t *plan, const char *parent_id,
		const char *out_dir, const char *parent_filename, asset_type_e type, const char *local_slug,
		const char *entity_ref, const char *archetype, const weaponfunc *func, s32 mode_index,
		s32 projectile_modelnum)
{
	char id[64];
	if (!plan || !local_slug || !local_slug[0] ||
			weaponGraphArchiveDerivedNestedId(parent_id, type, local_slug, id, sizeof(id)) != 0) {
		return nullptr;
	}
	// The first caller wins: if both modes of a weapon fire a "rocket", they share one payload,
	// which keeps the function, mode and model of the first. The lookup comes before the capacity
	// test so that a full plan can still return an id it already holds.
	if (qvweapon_nested_payload_t *known = s_payloadPlanFind(plan, id)) {
		return known;
	}
	if (plan->count >= QVWEAPON_MAX_PAYLOADS) {
		return nullptr;
	}
	// The slot past the current end is filled in place and becomes part of the plan only when
	// count is raised at the end. A failure before that leaves the list as it was.
	qvweapon_nested_payload_t *p = &plan->payloads[plan->count];
	memset(p, 0, sizeof(*p));
	const bool entity = type == ASSET_ENTITY;
	const char *ext = entity ? ".qventity" : ".qvprojectile";
	p->type = type;
	// archetype and func are stored as pointers, not copies. What they point to must stay alive
	// until the archives have been written, because the texts are built from them then.
	p->archetype = archetype;
	p->func = func;
	p->mode_index = mode_index;
	p->projectile_modelnum = projectile_modelnum;
	char slug[64];
	s_copy(slug, sizeof(slug), local_slug);
	s_copy(p->local_slug, sizeof(p->local_slug), slug);
	s_copy(p->catalog_id, sizeof(p->catalog_id), id);
	s_copy(p->entity_ref, sizeof(p->entity_ref), entity_ref);
	// For the slug "rocket" this is the entry
	// "dependencies/assets/projectiles/rocket.qvprojectile".
	snprintf(p->archive_entry, sizeof(p->archive_entry), "%s/%s%s",
			entity ? "dependencies/assets/entities" : "dependencies/assets/projectiles", slug, ext);
	// The weapon's file name is part of the temporary name, so two weapons in the same directory
	// that both have a "rocket" don't write to the same file. The result has the form
	// out_dir/parent_filename.rocket.tmp.qvprojectile.
	const int n = snprintf(p->temp_relpath, sizeof(p->temp_relpath), "%s/%s.%s.tmp%s", out_dir, parent_filename,
			slug, ext);
	// A cut-off path would name a different file, so truncation is treated as a failure. The
	// half-filled slot is then wiped.
	if (n <= 0 || (size_t)n >= sizeof(p->temp_relpath) ||
			!fsFullPath(p->temp_relpath, p->temp_fullpath, sizeof(p->temp_fullpath)) || !p->temp_fullpath[0]) {
		memset(p, 0, sizeof(*p));
		return nullptr;
	}
	plan->count++;
	return p;
}

// Plans what one weapon function needs and hands back the catalog ids for the weapon to refer to.
// A result of 0 with two empty strings means the function neither fires nor throws a projectile;
// -1 means a payload could not be planned. Payloads added before a failure remain in the plan.
s32 s_planPayloadsForFunction(qvweapon_payload_plan_t *plan, const char *parent_id, const char *out_dir,
		const char *parent_filename, s32 mode, const weaponfunc *f, char projectile_ref[64], char entity_ref[64])
{
	projectile_ref[0] = entity_ref[0] = '\0';
	if (!f || (f->type != 513 && f->type != 2)) {
		return 0;
	}
	char slug[64];
	s_projectileSlugForFunction(parent_id, mode, f, slug, sizeof(slug));
	if (f->type == 513) {
		const qvweapon_nested_payload_t *p = s_payloadPlanAdd(plan, parent_id, out_dir, parent_filename,
				ASSET_PROJECTILE, slug, nullptr, nullptr, f, mode,
				((const weaponfunc_shootprojectile *)f)->projectilemodelnum);
		if (!p) {
			return -1;
		}
		snprintf(projectile_ref, 64, "%s", p->catalog_id);
		return 0;
	}
	const weaponfunc_throw *tw = (const weaponfunc_throw *)f;
	const char *archetype = nullptr;
	// The entity has to be planned before the projectile, since the projectile's entity_ref holds
	// the entity's catalog id. One throw can therefore use two slots of the plan: base:grenade in
	// mode 1 adds "armed_proxy_grenade" and then "proxy_pinball_grenade".
	if (const char *entity = s_entitySlugForThrow(parent_id, mode, tw, &archetype)) {
		const qvweapon_nested_payload_t *e = s_payloadPlanAdd(plan, parent_id, out_dir, parent_filename,
				ASSET_ENTITY, entity, nullptr, archetype, f, mode, tw->projectilemodelnum);
		if (!e) {
			return -1;
		}
		snprintf(entity_ref, 64, "%s", e->catalog_id);
	}
	const qvweapon_nested_payload_t *p = s_payloadPlanAdd(plan, parent_id, out_dir, parent_filename,
			ASSET_PROJECTILE, slug, entity_ref, nullptr, f, mode, tw->projectilemodelnum);
	if (!p) {
		return -1;
	}
	snprintf(projectile_ref, 64, "%s", p->catalog_id);
	return 0;
}

// Can run after a complete or a partial emission: payloads whose file doesn't exist are skipped,
// going by a negative size. The plan's entries and count are left as they are, so the paths remain
// readable but the files are gone.
void s_payloadPlanCleanup(qvweapon_payload_plan_t *plan)
{
	for (s32 i = 0; plan && i < plan->count; i++) {
		const qvweapon_nested_payload_t &p = plan->payloads[i];
		if (p.temp_relpath[0] && p.temp_fullpath[0] && platFileSize(p.temp_fullpath) >= 0) {
			platRemove(p.temp_fullpath);
		}
	}
}

// [SECTION] texts

namespace {

bool s_fits(const std::string &text, char *out, size_t cap)
{
	// Text that is too long is refused instead of cut, as a shortened ini or JSON would be
	// malformed or lose members. A buffer of 1024 bytes takes at most 1023 characters.
	if (text.empty() || text.size() >= cap) {
		return false;
	}
	memcpy(out, text.c_str(), text.size() + 1);
	return true;
}

const char *s_bool(bool v)
{
	return v ? "true" : "false";
}

} // namespace

// Builds both texts in growing strings and copies them to the caller's buffers at the end. Values
// that the function's type lacks get neutral defaults, so the motion node has the same set of
// members for shots and throws.
s32 s_buildProjectileTexts(const qvweapon_nested_payload_t *p, bool hasVisual, char *ini, size_t iniCap, char *graph,
		size_t graphCap)
{
	const weaponfunc *f = p->func;
	const bool shoot = f && f->type == 513;
	const bool thrown = f && f->type == 2;
	// At most one of these two views is non-null. Each later read tests its view first, because
	// type decides which structure f really points to.
	const weaponfunc_shootprojectile *sp = shoot ? (const weaponfunc_shootprojectile *)f : nullptr;
	const weaponfunc_throw *tw = thrown ? (const weaponfunc_throw *)f : nullptr;
	const u32 flags = f ? f->flags : 0;
	const bool powered = (flags & 0x8000000) != 0;
	// The powered bit changes the motion kind for shots only. A throw is always "ballistic_throw",
	// though the "powered" member still reports the bit.
	const char *motion = shoot ? (powered ? "powered" : "ballistic") : "ballistic_throw";
	const s32 speed = sp ? sp->speed : 0;
	const s32 travel = sp ? sp->traveldist : 0;
	// Throws have no such timer and write -1, which keeps them distinct from a shot whose timer is
	// 0.
	const s32 timer = sp ? sp->timer60 : -1;
	const s32 activation = tw ? tw->activatetime60 : 0;
	const s32 recovery = tw ? tw->recoverytime60 : 0;
	const f32 reflect = sp ? sp->reflectangle : 0.0f;
	const f32 scale = sp ? sp->scale : 1.0f;
	const f32 damage = sp ? sp->base.damage : tw ? tw->damage : 0.0f;
	char model[64];
	s_modelRef(p->projectile_modelnum, model, sizeof(model));
	const char *archive = hasVisual ? QVWEAPON_VISUAL_ENTRY : "";

	std::string d = "[projectile]\nschema = qv.projectile.v1\n";
	romExtractQvAppendf(d, "catalog_id = %s\nname = %s\nmodel_catalog_id = %s\nmodel_archive = %s\n"
						   "behavior_graph = behavior.graph.json\n",
			p->catalog_id, p->local_slug, model, archive);
	// Set only for throws that leave an entity. For all others the line is left out rather than
	// written empty.
	if (p->entity_ref[0]) {
		romExtractQvAppendf(d, "entity_ref = %s\n", p->entity_ref);
	}

	const bool homing = (flags & 0x40000000) != 0, fbw = (flags & 0x800) != 0, hugger = (flags & 0x100) != 0;
	std::string g = "{\n  \"schema\": \"qv.projectile_graph.v1\",\n";
	romExtractQvAppendf(g, "  \"asset_id\": \"%s\",\n  \"graph_id\": \"base_projectile_payload_v1\",\n  \"nodes\": [\n",
			p->catalog_id);
	romExtractQvAppendf(g,
			"    {\n      \"id\": \"spawn_state\",\n      \"kind\": \"projectile.spawn_state\",\n      \"params\": {\n"
			"        \"model_catalog_id\": \"%s\",\n        \"model_archive\": \"%s\",\n        \"source_mode\": \"%s\",\n"
			"        \"source_function_type\": \"%s\",\n        \"scale\": %.7g,\n        \"damage\": %.7g,\n"
			"        \"flags\": %u\n      }\n    },\n",
			model, archive, s_modeName(p->mode_index), shoot ? "shoot_projectile" : "throw", (double)scale,
			(double)damage, flags);
	romExtractQvAppendf(g,
			"    {\n      \"id\": \"motion\",\n      \"kind\": \"projectile.motion\",\n      \"params\": {\n"
			"        \"motion_kind\": \"%s\",\n        \"speed\": %d,\n        \"travel_distance\": %d,\n"
			"        \"timer60\": %d,\n        \"activation_time60\": %d,\n        \"recovery_time60\": %d,\n"
			"        \"reflect_angle\": %.7g,\n        \"powered\": %s,\n        \"calculate_trajectory\": %s\n"
			"      }\n    }",
			motion, speed, travel, timer, activation, recovery, (double)reflect, s_bool(powered),
			s_bool((flags & 0x800000) != 0));
	// The motion node above ends without a comma, so each optional node brings its own leading
	// one. That keeps the JSON valid for whatever combination of flags is set.
	if (homing) {
		g += ",\n    {\n      \"id\": \"homing\",\n      \"kind\": \"projectile.homing\",\n      \"params\": { "
			 "\"target_source\": \"current_lock\", \"runtime_constants\": \"extract_in_runtime_adapter\" }\n    }";
	}
	if (fbw) {
		g += ",\n    {\n      \"id\": \"fly_by_wire\",\n      \"kind\": \"projectile.fly_by_wire\",\n      \"params\": { "
			 "\"control_source\": \"owner\", \"bot_route_policy\": \"runtime_existing\" }\n    }";
	}
	if (hugger) {
		g += ",\n    {\n      \"id\": \"wall_hugger\",\n      \"kind\": \"projectile.wall_hugger\",\n      \"params\": { "
			 "\"stick_surface_filter\": \"background\", \"post_fall_timer60\": 360 }\n    }";
	}
	g += "\n  ],\n  \"edges\": [\n    { \"from\": \"spawn_state\", \"to\": \"motion\" }";
	if (homing) {
		g += ",\n    { \"from\": \"motion\", \"to\": \"homing\" }";
	}
	if (fbw) {
		g += ",\n    { \"from\": \"motion\", \"to\": \"fly_by_wire\" }";
	} else if (hugger) {
		g += ",\n    { \"from\": \"motion\", \"to\": \"wall_hugger\" }";
	}
	// The exported node is the most specific behavior present, in this order of precedence. With
	// flags 0x40000100 both homing and wall_hugger hang off motion, and "homing" is exported; with
	// none of the three bits set it is "motion".
	const char *main = fbw ? "fly_by_wire" : homing ? "homing" : hugger ? "wall_hugger" : "motion";
	romExtractQvAppendf(g, "\n  ],\n  \"exports\": [\n    { \"name\": \"main\", \"node\": \"%s\" }\n  ]\n}\n", main);
	// The graph is copied only if the ini fitted, so after -1 the buffers must not be used.
	return s_fits(d, ini, iniCap) && s_fits(g, graph, graphCap) ? 0 : -1;
}

// Produces three texts that repeat the same id, model and archetype. All are filled from the same
// local values, which keeps them in agreement; a change to one should be carried to the others.
s32 s_buildEntityTexts(const qvweapon_nested_payload_t *p, bool hasVisual, char *ini, size_t iniCap, char *graph,
		size_t graphCap, char *bindings, size_t bindingsCap)
{
	const weaponfunc *f = p->func;
	// A function that isn't a throw leaves tw null, and both times are then written as 0.
	const weaponfunc_throw *tw = f && f->type == 2 ? (const weaponfunc_throw *)f : nullptr;
	const char *archetype = p->archetype ? p->archetype : "deployed_entity";
	char model[64];
	s_modelRef(p->projectile_modelnum, model, sizeof(model));
	const char *archive = hasVisual ? QVWEAPON_VISUAL_ENTRY : "";

	std::string d = "[entity]\nschema = qv.entity.v1\n";
	romExtractQvAppendf(d, "catalog_id = %s\nname = %s\narchetype = %s\nmodel_catalog_id = %s\nmodel_archive = %s\n"
						   "bindings_file = bindings.json\nbehavior_graph = behavior.graph.json\n",
			p->catalog_id, p->local_slug, archetype, model, archive);

	std::string g = "{\n  \"schema\": \"qv.entity_graph.v1\",\n";
	romExtractQvAppendf(g,
			"  \"asset_id\": \"%s\",\n  \"graph_id\": \"base_entity_payload_v1\",\n  \"nodes\": [\n    {\n"
			"      \"id\": \"entity_behavior\",\n      \"kind\": \"%s\",\n      \"params\": {\n"
			"        \"archetype\": \"%s\",\n        \"model_catalog_id\": \"%s\",\n        \"model_archive\": \"%s\",\n"
			"        \"source_mode\": \"%s\",\n        \"activation_time60\": %d,\n        \"recovery_time60\": %d,\n"
			"        \"flags\": %u,\n        \"runtime_detail\": \"module adapter extracts current C constants\"\n"
			"      }\n    }\n  ],\n  \"edges\": [],\n  \"exports\": [\n"
			"    { \"name\": \"main\", \"node\": \"entity_behavior\" }\n  ]\n}\n",
			p->catalog_id, s_entityKindForArchetype(p->archetype), archetype, model, archive,
			s_modeName(p->mode_index), tw ? tw->activatetime60 : 0, tw ? tw->recoverytime60 : 0, f ? f->flags : 0);

	std::string b = "{\n  \"schema\": \"qv.entity_bindings.v1\",\n";
	romExtractQvAppendf(b, "  \"asset_id\": \"%s\",\n  \"model_catalog_id\": \"%s\",\n  \"model_archive\": \"%s\",\n"
						   "  \"archetype\": \"%s\"\n}\n",
			p->catalog_id, model, archive, archetype);
	return s_fits(d, ini, iniCap) && s_fits(g, graph, graphCap) && s_fits(b, bindings, bindingsCap) ? 0 : -1;
}

// [SECTION] archives

namespace {

// Writes one payload to its temporary path. The texts are built before the archive is opened, so a
// text that doesn't fit fails without leaving an open archive to abort.
s32 s_writePayloadArchive(const qvweapon_nested_payload_t *p, bool entity)
{
	const bool hasVisual = s_meshFilenumForModelnum(p->projectile_modelnum) != 0;
	char ini[1024], graph[4096], bindings[512];
	const s32 built = entity ? s_buildEntityTexts(p, hasVisual, ini, sizeof(ini), graph, sizeof(graph), bindings,
									  sizeof(bindings))
							 : s_buildProjectileTexts(p, hasVisual, ini, sizeof(ini), graph, sizeof(graph));
	if (built != 0) {
		return -1;
	}
	mod_archive_writer_t *zip = modArchiveBegin(p->temp_fullpath);
	if (!zip) {
		return -1;
	}
	// Zeroed and kept on the heap for the length of this call; a failed allocation makes ok false
	// and goes through the same abort path as other errors.
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	bool ok = w && assetArchiveWriterInit(w, zip, entity ? "entity" : "projectile", p->catalog_id) == 0;
	if (ok) {
		assetArchiveWriterSetProvenance(w, "romextract_qvweapon", "weapondata_authored", p->mode_index, p->local_slug);
		// The chain stops at the first step that fails. The !entity test also guards bindings,
		// which is never filled for a projectile. The metadata is finished last, once all members
		// have been added.
		ok = assetArchiveWriterAddDescriptor(w, entity ? "entity.ini" : "projectile.ini", ini, (u32)strlen(ini)) == 0 &&
				(!entity ||
						assetArchiveWriterAddPublicMem(w, "bindings.json", bindings, (u32)strlen(bindings), "bindings") ==
								0) &&
				assetArchiveWriterAddPublicMem(w, "behavior.graph.json", graph, (u32)strlen(graph), "behavior") == 0 &&
				s_addProjectileModelDependency(w, p->catalog_id, p->projectile_modelnum, QVWEAPON_VISUAL_ENTRY) == 0 &&
				assetArchiveWriterFinishMetadata(w) == 0;
	}
	// Released on success and failure alike, before the archive itself is closed; free accepts the
	// null left by a failed allocation.
	free(w);
	// After modArchiveBegin has succeeded, each path ends in exactly one of abort or finish.
	if (!ok) {
		modArchiveAbort(zip);
		return -1;
	}
	return modArchiveFinish(zip) == 0 ? 0 : -1;
}

} // namespace

s32 s_writeProjectileArchive(const qvweapon_nested_payload_t *p)
{
	return s_writePayloadArchive(p, false);
}

s32 s_writeEntityArchive(const qvweapon_nested_payload_t *p)
{
	return s_writePayloadArchive(p, true);
}

// Writes the planned payloads in plan order and fills one inventory row for each. It stops at the
// first failure with -1 and leaves the temporary files already written, which s_payloadPlanCleanup
// removes. Clearing the inventory first means a repeated call starts from zero rows.
s32 s_emitNestedPayloadArchives(qvweapon_payload_plan_t *plan)
{
	memset(&plan->inventory, 0, sizeof(plan->inventory));
	for (s32 i = 0; i < plan->count; i++) {
		const qvweapon_nested_payload_t &p = plan->payloads[i];
		const s32 rc = p.type == ASSET_ENTITY ? s_writeEntityArchive(&p) : s_writeProjectileArchive(&p);
		if (rc != 0 || plan->inventory.count >= WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS) {
			return -1;
		}
		weapon_graph_archive_payload_t &row = plan->inventory.payloads[plan->inventory.count];
		// The digest is read back from the file on disk, so the archive has to be finished first.
		if (weaponGraphArchiveCanonicalSha256File(p.temp_fullpath, row.canonical_sha256) != 0) {
			return -1;
		}
		row.type = p.type;
		s_copy(row.archive_entry, sizeof(row.archive_entry), p.archive_entry);
		s_copy(row.local_slug, sizeof(row.local_slug), p.local_slug);
		s_copy(row.catalog_id, sizeof(row.catalog_id), p.catalog_id);
		// Raised only once the row is complete, so a row whose digest failed is never counted.
		plan->inventory.count++;
	}
	return 0;
}

} // namespace qvweapon
