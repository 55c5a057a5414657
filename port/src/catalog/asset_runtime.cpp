/*
 * The runtime binding store. Slots are handed out in order and never
 * compacted: a released binding stays in its slot, inactive, and a later
 * activation of its id appends a new slot. Slots live in chunks that never
 * move (256, then each chunk as large as all before it), so the capacity
 * doubles as before while pointers handed out stay readable.
 */
#include <stdlib.h>
#include <string.h>

#include "asset_runtime.h"
#include "assetcatalog_internal.h"
#include "fs.h"
#include "system.h"

namespace {

// Turns catalog entries into flat binding records that can be looked up by id, type, kind or
// target. Activation takes the active slot of the id or appends one, wipes it, and lets s_fill
// copy the fields of the entry's type; the slot stays active only if the files that type needs are
// named. Release merely clears the active flag, and the searches skip inactive slots. Searches run
// in slot order, so the earliest matching slot wins. Loading goes through the binding's primary
// path, not through the authored or dependency names.
constexpr s32 kFirstChunk = 256;
// With the first chunk at 256 slots and the total doubling after it, 20 chunks hold 256 << 19 =
// 134,217,728 slots, which still fits an s32.
constexpr s32 kMaxChunks = 20;

asset_runtime_binding *s_Chunks[kMaxChunks];
s32 s_NumChunks;
// Counts slots handed out, released ones included. It is the bound of every scan here and falls
// back to 0 only in assetRuntimeReset.
s32 s_BindingCount;
s32 s_BindingCapacity;

// Maps a slot number to its chunk without a search. The number must be below the capacity, since
// neither the chunk index nor the pointer is checked.
asset_runtime_binding *slotAt(s32 i)
{
	u32 q = (u32)i >> 8;
	if (q == 0) {
		return &s_Chunks[0][i];
	}
	// For slot 700, q is 2 and the scan gives c = 2. Chunk 2 starts at 256 << 1 = 512, so the slot
	// is element 188 of that chunk.
	s32 c = 32 - __builtin_clz(q);
	return &s_Chunks[c][i - (kFirstChunk << (c - 1))];
}

// Adds one chunk and leaves the store unchanged on failure. Existing chunks are not reallocated,
// which keeps pointers to earlier bindings readable.
bool s_grow()
{
	if (s_NumChunks >= kMaxChunks) {
		return false;
	}
	// The new chunk equals the present capacity, giving sizes 256, 256, 512, 1024 and so on.
	// slotAt computes chunk starts from exactly this sequence, so both must change together.
	const s32 n = s_BindingCapacity ? s_BindingCapacity : kFirstChunk;
	auto *chunk = (asset_runtime_binding *)calloc((size_t)n, sizeof(asset_runtime_binding));
	if (!chunk) {
		return false;
	}
	s_Chunks[s_NumChunks++] = chunk;
	s_BindingCapacity += n;
	return true;
}

// Null and empty ids match nothing. Activation reuses the slot found here, so an id has at most
// one active binding, while inactive slots with the same id may lie before it.
asset_runtime_binding *s_findActive(const char *id)
{
	if (!id || !id[0]) {
		return nullptr;
	}
	for (s32 i = 0; i < s_BindingCount; i++) {
		asset_runtime_binding *b = slotAt(i);
		if (b->active && strncmp(b->id, id, 64) == 0) {
			return b;
		}
	}
	return nullptr;
}

// Takes the limit from sizeof(dst), so the destination must be a real array; a pointer would give
// the pointer's size instead.
#define CP(dst, src) catalogCopyText((dst), sizeof(dst), (src), sizeof(dst) - 1)

bool s_set(const char *s)
{
	return s && s[0];
}

// The comparison is case-sensitive. The length test comes first because n - m would wrap around
// for a suffix longer than the string.
bool s_endsWith(const char *s, const char *suffix)
{
	const size_t n = strlen(s);
	const size_t m = strlen(suffix);
	return n >= m && strcmp(s + n - m, suffix) == 0;
}

/* Copies the type's fields; returns whether every file the type needs is named. */
bool s_fill(asset_runtime_binding *b, const asset_entry *e)
{
	// The caller has already zeroed the binding and set its id, type and primary path. A case
	// therefore writes just the fields its type uses, and the rest read as zero or empty.
	const auto &x = e->ext;
	switch (e->type) {
	case ASSET_CHARACTER:
		CP(b->authored_file, x.character.bodyfile);
		CP(b->dependency_a, x.character.headfile);
		CP(b->dependency_b, x.character.portrait_file);
		return s_set(b->authored_file);
	case ASSET_SKIN:
		// Without a skin file the texture takes its place, so authored_file and dependency_a then
		// name the same file.
		CP(b->authored_file, s_set(x.skin.skin_file) ? x.skin.skin_file : x.skin.texture_file);
		CP(b->dependency_a, x.skin.texture_file);
		CP(b->dependency_b, x.skin.swatches_file);
		CP(b->dependency_c, x.skin.material_archive);
		CP(b->dependency_d, x.skin.texture_archive);
		CP(b->target_id, x.skin.target_id);
		// One of the skin, texture or swatches files is enough; the two archives alone are not.
		return s_set(b->authored_file) || s_set(b->dependency_a) || s_set(b->dependency_b);
	case ASSET_WEAPON:
		CP(b->authored_file, x.weapon.primary_graph);
		CP(b->dependency_a, x.weapon.secondary_graph);
		CP(b->dependency_b, x.weapon.shared_context);
		CP(b->dependency_c, x.weapon.settings_file);
		CP(b->dependency_d, x.weapon.variables_file);
		CP(b->dependency_e, x.weapon.model_file);
		// The model name is stored twice, as dependency_e and under its own field, so a change to
		// one has to be made to the other.
		CP(b->weapon_model_file, x.weapon.model_file);
		b->runtime_id = e->runtime_index;
		b->kind = x.weapon.weapon_id;
		b->target_kind = b->requirefeature = x.weapon.requirefeature;
		b->value0 = (f32)x.weapon.dual_wieldable;
		b->params[0] = (f32)e->mp_index;
		CP(b->display_name, x.weapon.name);
		// Both graphs, the shared context, the settings and the variables must all be named. The
		// model file is optional.
		return s_set(b->authored_file) && s_set(b->dependency_a) && s_set(b->dependency_b) && s_set(b->dependency_c) &&
				s_set(b->dependency_d);
	case ASSET_PROP:
		// A prop with a model lists the model first and its prop file as dependency_a. Without a
		// model the prop file moves up and dependency_a stays empty, so the file is not listed
		// twice.
		CP(b->authored_file, s_set(x.prop.model_file) ? x.prop.model_file : x.prop.prop_file);
		CP(b->dependency_a, s_set(x.prop.model_file) ? x.prop.prop_file : "");
		CP(b->dependency_b, x.prop.behavior_graph);
		b->runtime_id = b->kind = x.prop.prop_type;
		b->target_kind = (s32)x.prop.flags;
		b->value0 = x.prop.health;
		CP(b->display_name, x.prop.name);
		return s_set(b->authored_file);
	case ASSET_VEHICLE:
		CP(b->authored_file, x.vehicle.model_file);
		CP(b->dependency_a, x.vehicle.physics_file);
		CP(b->dependency_b, x.vehicle.behavior_graph);
		// The physics file is needed in every case, together with at least a model or a behavior
		// graph.
		return s_set(b->dependency_a) && (s_set(b->authored_file) || s_set(b->dependency_b));
	case ASSET_MISSION:
		CP(b->authored_file, x.mission.mission_graph_file);
		CP(b->dependency_a, x.mission.scenario_archive);
		CP(b->dependency_b, x.mission.objectives_file);
		CP(b->dependency_c, x.mission.briefing_file);
		return s_set(b->authored_file) && s_set(b->dependency_a) && s_set(b->dependency_b) && s_set(b->dependency_c);
	case ASSET_UI:
		CP(b->authored_file, x.ui.texture_file);
		CP(b->dependency_a, x.ui.layout_file);
		CP(b->dependency_b, x.ui.nineslice_file);
		CP(b->target_id, x.ui.texture_name);
		b->ui_width = x.ui.width;
		b->ui_height = x.ui.height;
		b->ui_data_size = x.ui.data_size;
		b->ui_nineslice_left = x.ui.nineslice_left;
		b->ui_nineslice_right = x.ui.nineslice_right;
		b->ui_nineslice_top = x.ui.nineslice_top;
		b->ui_nineslice_bottom = x.ui.nineslice_bottom;
		CP(b->ui_nineslice_edge_mode, x.ui.nineslice_edge_mode);
		CP(b->ui_nineslice_center_mode, x.ui.nineslice_center_mode);
		return s_set(b->authored_file);
	case ASSET_ARENA:
		CP(b->authored_file, x.arena.scenario_archive);
		CP(b->target_id, x.arena.scenario_id);
		b->runtime_id = x.arena.stagenum;
		b->kind = x.arena.load_mode;
		b->target_kind = b->requirefeature = x.arena.requirefeature;
		b->name_langid = x.arena.name_langid;
		return s_set(b->authored_file);
	case ASSET_BODY:
		CP(b->authored_file, x.body.mesh_archive);
		CP(b->dependency_a, x.body.hand_archive);
		CP(b->target_id, x.body.rig_class);
		b->runtime_id = x.body.bodynum;
		b->kind = x.body.headnum;
		CP(b->display_name, x.body.display_name);
		b->name_langid = x.body.name_langid;
		b->requirefeature = x.body.requirefeature;
		return s_set(b->authored_file);
	case ASSET_HEAD:
		CP(b->authored_file, x.head.mesh_archive);
		CP(b->target_id, x.head.rig_class);
		b->runtime_id = x.head.headnum;
		b->requirefeature = x.head.requirefeature;
		return s_set(b->authored_file);
	case ASSET_GAMEMODE:
		CP(b->authored_file, x.gamemode.rules_file);
		CP(b->gamemode_name, x.gamemode.name);
		CP(b->gamemode_description, x.gamemode.description);
		b->runtime_id = x.gamemode.mode_id;
		// The team flag and the minimum player count go both into the general kind and target_kind
		// fields and into the game mode's own fields. Lookups by kind read the general copy.
		b->kind = b->gamemode_team_based = x.gamemode.team_based;
		b->target_kind = b->gamemode_min_players = x.gamemode.min_players;
		b->gamemode_max_players = x.gamemode.max_players;
		b->gamemode_requirefeature = x.gamemode.requirefeature;
		return s_set(b->authored_file);
	case ASSET_HUD:
		CP(b->authored_file, x.hud.layout_file);
		CP(b->dependency_a, x.hud.texture_file);
		b->runtime_id = x.hud.hud_id;
		b->kind = x.hud.element_type;
		return s_set(b->authored_file);
	case ASSET_EFFECT:
		CP(b->authored_file, x.effect.effect_file);
		CP(b->dependency_a, x.effect.timeline_file);
		CP(b->shader_id, x.effect.shader_id);
		b->kind = x.effect.effect_type;
		b->target_kind = x.effect.target;
		b->value0 = x.effect.intensity;
		// The byte count comes from the destination, so the source params array must be at least
		// that large.
		memcpy(b->params, x.effect.params, sizeof(b->params));
		return s_set(b->authored_file) || s_set(b->dependency_a);
	case ASSET_LANG:
		CP(b->authored_file, x.lang.strings_file);
		CP(b->lang_locale, x.lang.locale);
		CP(b->lang_category, x.lang.lang_category);
		b->runtime_id = x.lang.bank_id;
		b->lang_string_count = x.lang.string_count;
		// Bank 0 is valid; a negative bank refuses the entry even when its strings file is named.
		return s_set(b->authored_file) && x.lang.bank_id >= 0;
	case ASSET_BOT_PROFILE:
		CP(b->authored_file, x.bot_profile.profile_file);
		CP(b->target_id, x.bot_profile.target_body);
		b->runtime_id = b->bot_profile_type = x.bot_profile.type;
		b->kind = b->bot_profile_difficulty = x.bot_profile.difficulty;
		b->target_kind = b->bot_profile_body = x.bot_profile.body;
		b->bot_profile_name_langid = x.bot_profile.name_langid;
		b->bot_profile_requirefeature = x.bot_profile.requirefeature;
		return s_set(b->authored_file);
	case ASSET_PROJECTILE:
		CP(b->authored_file, x.projectile.behavior_graph);
		CP(b->dependency_a, x.projectile.model_file);
		CP(b->target_id, x.projectile.entity_ref);
		CP(b->display_name, x.projectile.name);
		return s_set(b->authored_file);
	case ASSET_ENTITY:
		CP(b->authored_file, x.entity.behavior_graph);
		CP(b->dependency_a, x.entity.model_file);
		CP(b->target_id, x.entity.archetype);
		CP(b->display_name, x.entity.name);
		return s_set(b->authored_file);
	case ASSET_MATERIAL:
		CP(b->authored_file, x.material.material_file);
		CP(b->dependency_a, x.material.texture_archive);
		CP(b->dependency_b, x.material.effect_archive);
		return s_set(b->authored_file);
	case ASSET_FONT:
		CP(b->authored_file, x.font.font_file);
		CP(b->dependency_a, x.font.metrics_file);
		// A font image ending in ".pgm" also needs its metrics file: "a.pgm" alone is refused,
		// while "a.ttf" alone is accepted. The suffix test sees ".PGM" as a different ending.
		return s_set(b->authored_file) && (!s_endsWith(b->authored_file, ".pgm") || s_set(b->dependency_a));
	case ASSET_SCENARIO: {
		const auto &s = x.scenario;
		CP(b->authored_file, s.scene_file);
		CP(b->dependency_a, s.collision_file);
		CP(b->dependency_b, s.level_graph_file);
		CP(b->scenario_rooms_file, s.rooms_file);
		CP(b->scenario_portals_file, s.portals_file);
		CP(b->scenario_pads_file, s.pads_file);
		CP(b->scenario_spawns_file, s.spawns_file);
		CP(b->scenario_volumes_file, s.volumes_file);
		CP(b->scenario_objects_file, s.objects_file);
		CP(b->scenario_setup_fields_file, s.setup_fields_file);
		CP(b->scenario_ai_lists_file, s.ai_lists_file);
		CP(b->scenario_objectives_file, s.objectives_file);
		CP(b->scenario_navigation_file, s.navigation_file);
		CP(b->scenario_navigation_waypoints_file, s.navigation_waypoints_file);
		CP(b->scenario_navigation_waygroups_file, s.navigation_waygroups_file);
		CP(b->scenario_navigation_covers_file, s.navigation_covers_file);
		CP(b->scenario_navigation_paths_file, s.navigation_paths_file);
		b->runtime_id = s.stagenum;
		b->kind = s.mode;
		// The collision and rooms files may be absent; every other component is needed.
		const char *needed[] = { s.scene_file, s.level_graph_file, s.portals_file, s.pads_file, s.spawns_file,
			s.volumes_file, s.objects_file, s.setup_fields_file, s.ai_lists_file, s.objectives_file, s.navigation_file,
			s.navigation_waypoints_file, s.navigation_waygroups_file, s.navigation_covers_file, s.navigation_paths_file };
		// The check reads the entry's own names after the copies are done. A missing one leaves a
		// filled binding behind, which the caller then marks inactive.
		for (const char *f : needed) {
			if (!s_set(f)) {
				return false;
			}
		}
		return true;
	}
	case ASSET_THEME:
		CP(b->authored_file, x.theme.theme_file);
		CP(b->dependency_a, x.theme.ui_archive);
		CP(b->dependency_b, x.theme.font_archive);
		CP(b->dependency_c, x.theme.audio_archive);
		CP(b->dependency_d, x.theme.music_archive);
		CP(b->dependency_e, x.theme.effect_archive);
		return s_set(b->authored_file);
	default:
		// Activation filters types through assetRuntimeSupportsType first. A type added there
		// without a case here would be refused at this point after taking a slot.
		return false;
	}
}

#undef CP

} // namespace

// This list must name the same types as the cases in s_fill, since activation asks here before it
// touches a slot.
s32 assetRuntimeSupportsType(asset_type_e type)
{
	switch (type) {
	case ASSET_CHARACTER: case ASSET_SKIN: case ASSET_WEAPON: case ASSET_PROP: case ASSET_VEHICLE:
	case ASSET_MISSION: case ASSET_UI: case ASSET_ARENA: case ASSET_BODY: case ASSET_HEAD: case ASSET_GAMEMODE:
	case ASSET_HUD: case ASSET_EFFECT: case ASSET_LANG: case ASSET_BOT_PROFILE: case ASSET_PROJECTILE:
	case ASSET_ENTITY: case ASSET_MATERIAL: case ASSET_FONT: case ASSET_SCENARIO: case ASSET_THEME:
		return 1;
	default:
		return 0;
	}
}

// Returns 1 when the entry ends up active, and 0 for a null entry, an empty id, an unsupported
// type, a failed allocation or a missing needed file. Activating an id that is already active
// rewrites its slot in place, so pointers held to it see the new contents.
s32 assetRuntimeActivateCatalogEntry(const asset_entry *entry, const char *sourcePath)
{
	if (!entry || !entry->id[0] || !assetRuntimeSupportsType(entry->type)) {
		return 0;
	}
	asset_runtime_binding *b = s_findActive(entry->id);
	if (!b) {
		// Growth is tried only when a new slot is needed and all existing ones are handed out.
		if (s_BindingCount >= s_BindingCapacity && !s_grow()) {
			return 0;
		}
		// The slot is counted before it is filled, so an activation that s_fill refuses still uses
		// it up.
		b = slotAt(s_BindingCount++);
	}
	// Clears what an earlier activation of the id left, because s_fill does not write the fields
	// of other types.
	memset(b, 0, sizeof(*b));
	b->active = 1;
	b->type = entry->type;
	catalogCopyText(b->id, sizeof(b->id), entry->id, sizeof(b->id) - 1);
	catalogCopyText(b->primary_path, sizeof(b->primary_path), sourcePath, sizeof(b->primary_path) - 1);
	// A refusal also ends an earlier active binding of the same id, as its contents were
	// overwritten above.
	if (!s_fill(b, entry)) {
		b->active = 0;
		return 0;
	}
	return 1;
}

// The contents stay in the slot, so a pointer held by a caller still reads the old data with
// active at 0. An unknown id does nothing.
void assetRuntimeReleaseCatalogEntry(const char *assetId)
{
	asset_runtime_binding *b = s_findActive(assetId);
	if (b) {
		b->active = 0;
	}
}

const asset_runtime_binding *assetRuntimeFind(const char *assetId)
{
	return s_findActive(assetId);
}

// An id has one active binding, so a type mismatch means null rather than a further search.
const asset_runtime_binding *assetRuntimeFindByTypeAndId(asset_type_e type, const char *assetId)
{
	const asset_runtime_binding *b = s_findActive(assetId);
	return b && b->type == type ? b : nullptr;
}

// Types whose case in s_fill sets no kind keep 0 there. Asking for kind 0 of such a type returns
// its first active binding.
const asset_runtime_binding *assetRuntimeFindByTypeKind(asset_type_e type, s32 kind)
{
	for (s32 i = 0; i < s_BindingCount; i++) {
		const asset_runtime_binding *b = slotAt(i);
		if (b->active && b->type == type && b->kind == kind) {
			return b;
		}
	}
	return nullptr;
}

const asset_runtime_binding *assetRuntimeFindByTarget(asset_type_e type, const char *targetId)
{
	// Bindings without a target hold an empty target_id, so an empty search text would match the
	// first of them.
	if (!targetId || !targetId[0]) {
		return nullptr;
	}
	for (s32 i = 0; i < s_BindingCount; i++) {
		const asset_runtime_binding *b = slotAt(i);
		if (b->active && b->type == type && strncmp(b->target_id, targetId, 64) == 0) {
			return b;
		}
	}
	return nullptr;
}

// A file of size 0 counts as accessible, since only a negative size means failure. The file system
// is asked on each call, so the answer can change between calls.
s32 assetRuntimePrimaryFileAccessible(const asset_runtime_binding *b)
{
	return b && b->active && b->primary_path[0] && fsFileSize(b->primary_path) >= 0 ? 1 : 0;
}

void *assetRuntimeLoadPrimaryFile(const asset_runtime_binding *b, u32 *outSize)
{
	// Cleared before the check so that a caller reads 0 when the binding or its file is not
	// accessible.
	if (outSize) {
		*outSize = 0;
	}
	if (!assetRuntimePrimaryFileAccessible(b)) {
		return nullptr;
	}
	return fsFileLoad(b->primary_path, outSize);
}

// ASSET_NONE counts the active bindings of all types. Each call scans all slots handed out.
s32 assetRuntimeCount(asset_type_e type)
{
	s32 n = 0;
	for (s32 i = 0; i < s_BindingCount; i++) {
		const asset_runtime_binding *b = slotAt(i);
		n += b->active && (type == ASSET_NONE || b->type == type) ? 1 : 0;
	}
	return n;
}

// Counts like assetRuntimeCount but also looks up the file size of each matching active binding,
// so its cost grows with file system work.
s32 assetRuntimeAccessibleCount(asset_type_e type)
{
	s32 n = 0;
	for (s32 i = 0; i < s_BindingCount; i++) {
		const asset_runtime_binding *b = slotAt(i);
		n += b->active && (type == ASSET_NONE || b->type == type) && assetRuntimePrimaryFileAccessible(b) ? 1 : 0;
	}
	return n;
}

// Zeroes the used slots but keeps the chunks and the capacity, so refilling needs no allocation.
// Pointers handed out earlier read as inactive until their slot is given out again from 0 upward.
void assetRuntimeReset(void)
{
	for (s32 i = 0; i < s_BindingCount; i++) {
		memset(slotAt(i), 0, sizeof(asset_runtime_binding));
	}
	s_BindingCount = 0;
}

// Includes released and refused slots, so it can exceed assetRuntimeCount(ASSET_NONE).
s32 assetRuntimeSlotCount(void)
{
	return s_BindingCount;
}

s32 assetRuntimeCapacity(void)
{
	return s_BindingCapacity;
}
