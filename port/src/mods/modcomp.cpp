/*
 * Component registration: a parsed descriptor becomes one catalog entry
 * with its type's fields, paths inside its component folder, its private
 * game numbers, the records bodies, heads and animations need at once, and
 * its dependencies. It keeps no state; scans call it one component at a time.
 */
#include "modcomp_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

#include "assetcatalog_svc.h"
#include "catalogmgr.h"
#include "fs.h"
#include "game/stagetable.h"
#include "loaderpool.h"
#include "modmgr.h"
#include "modmgr_internal.h"
#include "romdata.h"
#include "system.h"

namespace {

// [SECTION] tables

struct SectionType {
	const char *name;
	asset_type_e type;
};

// Section names of descriptors. Several names can share a type: "sfx", "voice", "music" and
// "audio" all become ASSET_AUDIO. "texture" and "textures" are two different types.
const SectionType k_Sections[] = {
	{"map", ASSET_MAP}, {"character", ASSET_CHARACTER}, {"skin", ASSET_SKIN}, {"bot_variant", ASSET_BOT_VARIANT},
	{"weapon", ASSET_WEAPON}, {"projectile", ASSET_PROJECTILE}, {"entity", ASSET_ENTITY},
	{"material", ASSET_MATERIAL}, {"textures", ASSET_TEXTURES}, {"sfx", ASSET_AUDIO}, {"voice", ASSET_AUDIO},
	{"music", ASSET_AUDIO}, {"audio", ASSET_AUDIO}, {"prop", ASSET_PROP}, {"vehicle", ASSET_VEHICLE},
	{"mission", ASSET_MISSION}, {"effect", ASSET_EFFECT}, {"theme", ASSET_THEME}, {"ui", ASSET_UI},
	{"font", ASSET_FONT}, {"tool", ASSET_TOOL}, {"animation", ASSET_ANIMATION}, {"hud", ASSET_HUD},
	{"gamemode", ASSET_GAMEMODE}, {"scenario", ASSET_SCENARIO}, {"texture", ASSET_TEXTURE},
	{"lang_bank", ASSET_LANG}, {"lang", ASSET_LANG}, {"arena", ASSET_ARENA}, {"body", ASSET_BODY},
	{"head", ASSET_HEAD}, {"mesh", ASSET_MODEL}, {"model", ASSET_MODEL}, {"botprofile", ASSET_BOT_PROFILE},
	{"bot_profile", ASSET_BOT_PROFILE},
};

// Category names, looked up apart from the section names because the same word can give another
// type: "sfx" is ASSET_SFX here but ASSET_AUDIO as a section.
const SectionType k_Categories[] = {
	{"maps", ASSET_MAP}, {"characters", ASSET_CHARACTER}, {"skins", ASSET_SKIN},
	{"bot_variants", ASSET_BOT_VARIANT}, {"weapons", ASSET_WEAPON}, {"projectiles", ASSET_PROJECTILE},
	{"entities", ASSET_ENTITY}, {"materials", ASSET_MATERIAL}, {"textures", ASSET_TEXTURES},
	{"texture", ASSET_TEXTURE}, {"sfx", ASSET_SFX}, {"music", ASSET_MUSIC}, {"props", ASSET_PROP},
	{"vehicles", ASSET_VEHICLE}, {"missions", ASSET_MISSION}, {"ui", ASSET_UI}, {"fonts", ASSET_FONT},
	{"tools", ASSET_TOOL}, {"animations", ASSET_ANIMATION}, {"hud", ASSET_HUD}, {"gamemodes", ASSET_GAMEMODE},
	{"scenarios", ASSET_SCENARIO}, {"audio", ASSET_AUDIO}, {"lang_banks", ASSET_LANG}, {"lang", ASSET_LANG},
	{"arenas", ASSET_ARENA}, {"bodies", ASSET_BODY}, {"heads", ASSET_HEAD}, {"effects", ASSET_EFFECT},
	{"botprofiles", ASSET_BOT_PROFILE}, {"bot_profiles", ASSET_BOT_PROFILE}, {"themes", ASSET_THEME},
};

// Keys whose value names a file. Being listed here has three effects: a bare name gets the
// component folder put in front, modcompDropUnsafeSources checks the path, and field() drops a
// value that is too long instead of cutting it. A new file key has to be added here, with the
// count below.
const char *const k_SourceKeys[] = {
	"bodyfile", "headfile", "mesh_archive", "hand_archive", "body_archive", "head_archive", "portrait_file",
	"model_file", "model", "lo_model_file", "hand_model_file", "prop_file", "behavior_graph", "graph",
	"primary_graph", "secondary_graph", "settings_file", "settings", "variables_file", "variables",
	"shared_context_file", "shared_context", "material_slots_file", "grip_sockets_file", "presentation_file",
	"primary_projectile_archive", "deployed_entity_archive", "fire_sound_archive", "idle_animation_archive",
	"reticle_archive", "nested_payloads", "scene_file", "scene", "runtime_source_file", "geometry_file", "geometry",
	"blender_scene_file", "blender_scene", "visual_scene_file", "visual_scene", "visual_material_file",
	"visual_materials_file", "collision_file", "collision_source_file", "collision_source", "tiles_file",
	"portals_file", "pads_file", "spawns_file", "volumes_file", "objects_file", "setup_fields_file", "ai_lists_file",
	"setup_file", "mpsetup_file", "rooms_file", "rooms", "material_file", "props_file", "props", "objectives_file",
	"objectives", "navigation_file", "waypoints_file", "waygroups_file", "covers_file", "paths_file",
	"level_graph_file", "mission_graph_file", "scenario_archive", "rules_file", "profile_file", "visual_source_file",
	"texture_manifest_file", "music_file", "midi_file", "file_path", "effect_file", "timeline_file", "theme_file",
	"ui_archive", "font_archive", "audio_archive", "music_archive", "effect_archive", "animation_file",
	"commands_file", "material_archive", "texture_file", "layout_file", "nineslice_file", "swatches_file",
	"texture_archive", "texture", "physics_file", "font_file", "glyphs_file", "font", "strings_file", "strings",
};
static_assert(sizeof(k_SourceKeys) / sizeof(k_SourceKeys[0]) == 100, "one hundred file keys");

// One word and its number. A null name ends each table, and the lookup loop relies on that entry.
struct Named {
	const char *name;
	s32 value;
};

const Named k_PropTypes[] = {{"object", 1}, {"door", 2}, {"character", 3}, {"weapon_pickup", 4}, {"eyespy", 5},
	{"player", 6}, {"explosion", 7}, {"smoke", 8}, {nullptr, 0}};
const Named k_GameModes[] = {{"combat", 0}, {"hold_the_briefcase", 1}, {"hacker_central", 2}, {"pop_a_cap", 3},
	{"king_of_the_hill", 4}, {"capture_the_case", 5}, {nullptr, 0}};
const Named k_HudElements[] = {{"crosshair", 0}, {"ammo", 1}, {"radar", 2}, {"health", 3}, {"timer", 4},
	{"score", 5}, {nullptr, 0}};
const Named k_EffectTypes[] = {{"tint", 0}, {"glow", 1}, {"shimmer", 2}, {"darken", 3}, {"screen", 4},
	{"particle", 5}, {nullptr, 0}};
const Named k_EffectTargets[] = {{"scene", 0}, {"player", 1}, {"character", 2}, {"prop", 3}, {"weapon", 4},
	{"level", 5}, {nullptr, 0}};
const Named k_BotTypes[] = {{"general", 0}, {"peace", 1}, {"shield", 2}, {"rocket", 3}, {"kaze", 4}, {"fist", 5},
	{"prey", 6}, {"coward", 7}, {"judge", 8}, {"feud", 9}, {"speed", 10}, {"turtle", 11}, {"venge", 12},
	{nullptr, 0}};
const Named k_BotDifficulties[] = {{"meat", 0}, {"easy", 1}, {"normal", 2}, {"hard", 3}, {"velnar", 4},
	{"vantis", 5}, {nullptr, 0}};

// Indexed directly by ModcompNamedTable, so the order here has to match the order of that enum.
const Named *const k_NamedTables[] = {k_PropTypes, k_GameModes, k_HudElements, k_EffectTypes, k_EffectTargets,
	k_BotTypes, k_BotDifficulties};

// Descriptor manifests and command sources are mod data: capped before they are loaded.
constexpr s32 k_RecordFileCap = 16 * 1024 * 1024;

// [SECTION] record helpers

void copyText(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

/* The value of the first key present (even when empty), else null. */
const char *firstPresent(const ini_section &s, std::initializer_list<const char *> keys)
{
	// The order of the keys is their precedence. An empty value still ends the search, so `def` in
	// text() is used just when none of the keys is present.
	for (const char *k : keys) {
		if (const char *v = iniGet(&s, k, nullptr)) {
			return v;
		}
	}
	return nullptr;
}

const char *text(const ini_section &s, std::initializer_list<const char *> keys, const char *def = "")
{
	const char *v = firstPresent(s, keys);
	return v ? v : def;
}

// Copies the value of the first key present. A value that doesn't fit is dropped when one of the
// keys names a file; other text, such as a name or description, is cut to size. With a 64 byte
// field, 63 characters fit and 64 are too long.
void field(char *dst, size_t size, const ini_section &s, std::initializer_list<const char *> keys)
{
	const char *v = text(s, keys);
	// A cut-short file name would point at some other file: such a value is dropped.
	if (strlen(v) >= size) {
		for (const char *k : keys) {
			if (modcompIsSourceKey(k)) {
				sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: file value of '%s' is %zu bytes, longer than the %zu "
					"its field holds; dropped: %s", k, strlen(v), size - 1, modmgrLogText(v).c_str());
				dst[0] = '\0';
				return;
			}
		}
	}
	copyText(dst, size, v);
}

s32 integer(const ini_section &s, const char *key, s32 def)
{
	return iniGetInt(&s, key, def);
}

const char *nonEmpty(const char *a, const char *b)
{
	// Falls back on empty as well as on null, unlike text(), where a present but empty key wins.
	return a && a[0] ? a : b;
}

/* Primary source: nothing happens for an empty text. */
void primary(asset_entry *e, const char *path)
{
	if (path && path[0]) {
		catalogSetPrimaryFile(e, path);
	}
}

bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string &t)
{
	size_t a = 0, b = t.size();
	while (a < b && isSpace(t[a])) {
		a++;
	}
	while (b > a && isSpace(t[b - 1])) {
		b--;
	}
	return t.substr(a, b - a);
}

/* Each trimmed part of text between the separators, empty parts included. */
template <class Fn>
void forEachPart(const char *text, const char *seps, Fn fn)
{
	std::string part;
	for (const char *p = text;; p++) {
		// The terminator is treated like a separator, so the last part is delivered too. "a,,b"
		// gives "a", "" and "b", and an empty text gives one empty part; callers have to cope with
		// empty parts.
		if (!*p || strchr(seps, *p)) {
			fn(trimmed(part));
			part.clear();
			if (!*p) {
				break;
			}
		} else {
			part += *p;
		}
	}
}

bool driveLetter(const char *v)
{
	// The second character is read just after the first proved to be a letter, so an empty string
	// is not read past its terminator.
	return ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z')) && v[1] == ':';
}

// [SECTION] private numbers and records

/* The first model of the mesh archive that has a size, else its "model.obj". */
std::string meshModel(const char *meshArchive)
{
	// "::" separates an archive from a name inside it. The order of the list is the preference
	// when an archive holds more than one model.
	for (const char *leaf : {"model.obj", "model.gltf", "model.glb"}) {
		const std::string p = std::string(meshArchive) + "::" + leaf;
		if (fsFileSize(p.c_str()) > 0) {
			return p;
		}
	}
	return std::string(meshArchive) + "::model.obj";
}

/* Loads the manifest of the archive that holds a body's or head's mesh into its private slot. */
void loadSlotRecord(const char *id, s32 slot, const char *mesh, bool body)
{
	// Slots up to 151 are left alone. The same test catches the negative slot of an id that got no
	// number.
	if (slot <= 151) {
		return;
	}
	const char *tag = body ? "BODY" : "HEAD";
	std::string manifest;
	const char *nest = nullptr;
	// Finds the last "::", so with nested archives the manifest comes from the innermost one
	// around the mesh: "a.pk::b.pk" leads to "a.pk::_meta/manifest.json". A mesh without "::" uses
	// its folder: "mods/x/mesh.pk" leads to "mods/x/_meta/manifest.json".
	for (const char *p = strstr(mesh, "::"); p; p = strstr(p + 1, "::")) {
		nest = p;
	}
	if (nest) {
		manifest = std::string(mesh, (size_t)(nest - mesh)) + "::_meta/manifest.json";
	} else {
		const char *slash = strrchr(mesh, '/');
		const char *back = strrchr(mesh, '\\');
		// Both kinds of slash may occur in one path, and the later one ends the folder part.
		if (back && (!slash || back > slash)) {
			slash = back;
		}
		if (!slash) {
			sysLogPrintf(LOG_WARNING, "ASSETCATALOG.SCANNER.%s.MANIFEST_PATH_MISSING: id=%s mesh=%s", tag, id, mesh);
			return;
		}
		manifest = std::string(mesh, (size_t)(slash - mesh)) + "/_meta/manifest.json";
	}
	if (manifest.size() >= 1088) {
		sysLogPrintf(LOG_WARNING, "ASSETCATALOG.SCANNER.%s.MANIFEST_PATH_MISSING: id=%s mesh=%s", tag, id, mesh);
		return;
	}
	u32 size = 0;
	char *json = modcompLoadCapped(manifest.c_str(), &size);
	if (!json) {
		sysLogPrintf(LOG_WARNING, "ASSETCATALOG.SCANNER.%s.MANIFEST_MISSING: id=%s path=%s", tag, id,
			manifest.c_str());
		return;
	}
	// The manifest text is owned here and freed straight after the parse, whether or not it was
	// accepted.
	const s32 ok = body ? loaderPoolParseBodyJsonForSlot(json, (s32)size, slot)
			: loaderPoolParseHeadJsonForSlot(json, (s32)size, slot);
	free(json);
	if (!ok) {
		return;
	}
	// The order matters: the parse fills the slot in the pool, the pool is finalized, and then
	// modcompRegisterSlotRecord reads the record back to hand it to the manager.
	loaderPoolFinalize();
	modcompRegisterSlotRecord(id, slot, body ? 1 : 0);
	sysLogPrintf(LOG_NOTE, "ASSETCATALOG.SCANNER.%s.LOADER_SLOT: id=%s slot=%d manifest=%s", tag, id, slot,
		manifest.c_str());
}

/* The body and head rules share everything but the slot kind and its fields. */
void bodyOrHead(asset_entry *e, const ini_section &s, const char *componentPath, bool body)
{
	const char *tag = body ? "BODY" : "HEAD";
	const s32 slot = body ? assetCatalogResolveBodyPrivateSlot(e->id) : assetCatalogResolveHeadPrivateSlot(e->id);
	const char *where = componentPath ? componentPath : "(null)";
	// Without a slot the entry stays registered, with runtime_index at the -1 set by
	// registerComponentEx, and the remaining fields are still filled in.
	if (slot >= 0) {
		sysLogPrintf(LOG_NOTE, "ASSETCATALOG.SCANNER.%s.CUSTOM_SLOT: id=%s slot=%d path=%s", tag, e->id, slot, where);
		e->runtime_index = slot;
	} else {
		sysLogPrintf(LOG_WARNING, "ASSETCATALOG.SCANNER.%s.RUNTIME_SLOT_MISSING: id=%s %s=%d path=%s", tag, e->id,
			body ? "bodynum" : "headnum", -1, where);
	}
	const char *mesh = text(s, {"mesh_archive"});
	if (body) {
		e->ext.body.bodynum = (s16)slot;
		e->ext.body.name_langid = (s16)integer(s, "name_langid", 0);
		e->ext.body.headnum = -1;
		e->ext.body.requirefeature = (u8)integer(s, "requirefeature", 0);
		catalogSetBodyDisplayName(e, text(s, {"display_name", "name"}));
		catalogSetBodyRigClass(e, text(s, {"rig_class"}));
		if (mesh[0]) {
			copyText(e->ext.body.mesh_archive, sizeof(e->ext.body.mesh_archive), mesh);
		}
		const char *hand = text(s, {"hand_archive"});
		if (hand[0]) {
			copyText(e->ext.body.hand_archive, sizeof(e->ext.body.hand_archive), hand);
		}
	} else {
		e->ext.head.headnum = (s16)slot;
		e->ext.head.requirefeature = (u8)integer(s, "requirefeature", 0);
		catalogSetHeadRigClass(e, text(s, {"rig_class"}));
		if (mesh[0]) {
			copyText(e->ext.head.mesh_archive, sizeof(e->ext.head.mesh_archive), mesh);
		}
	}
	// The primary source is the model inside the mesh archive, not the archive itself. Without a
	// mesh_archive the entry gets neither a source nor a slot record.
	if (mesh[0]) {
		primary(e, meshModel(mesh).c_str());
		loadSlotRecord(e->id, slot, mesh, body);
	}
}

/* `number`: the animation number of the entry a component replaces (-1 for none). */
void animation(asset_entry *e, const ini_section &s, s32 number)
{
	auto &a = e->ext.anim;
	a.anim_id = -1;
	// A clip carrying a numbered animation's id replaces that animation: the player asks by number.
	const s32 slot = number >= 0 ? number : assetCatalogResolveAnimPrivateSlot(e->id);
	// One number goes into three fields, so the clip is found under the same number by each of
	// them. Without a number anim_id stays -1.
	if (slot >= 0) {
		a.anim_id = slot;
		e->source_animnum = slot;
		e->runtime_index = slot;
	}
	field(a.name, sizeof(a.name), s, {"name"});
	a.frame_count = integer(s, "frame_count", 0);
	a.bytes_per_frame = integer(s, "bytes_per_frame", 0);
	a.header_len = integer(s, "header_len", 0);
	a.framelen = integer(s, "framelen", 0);
	a.flags = integer(s, "flags", 0);
	field(a.target_body, sizeof(a.target_body), s, {"target_body"});
	// The first of the three keys present gives the source. A clip that has just a commands_file
	// is therefore its own primary source, and the same file is parsed below.
	primary(e, text(s, {"animation_file", "commands_file", "file_path"}));
	const char *commands = text(s, {"commands_file"});
	if (!commands[0]) {
		return;
	}
	// The commands are parsed during registration. A missing or rejected file is logged and
	// nothing else: the entry and the fields set above remain.
	u32 size = 0;
	char *json = modcompLoadCapped(commands, &size);
	if (!json) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: animation command source missing for '%s': %s", e->id,
			commands);
		return;
	}
	const s32 ok = loaderPoolParseAnimationSourceJson(json, (s32)size, commands);
	free(json);
	if (ok) {
		loaderPoolFinalize();
		sysLogPrintf(LOG_NOTE, "assetcatalog_scanner: animation command source registered for '%s': %s", e->id,
			commands);
	} else {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: animation command source rejected for '%s': %s", e->id,
			commands);
	}
}

bool yes(const ini_section &s, const char *key)
{
	const char *v = iniGet(&s, key, nullptr);
	// True for a nonzero number or the lower case words "true" and "yes"; a missing key is false.
	return v && (iniGetInt(&s, key, 0) != 0 || !strcmp(v, "true") || !strcmp(v, "yes"));
}

/* `track`: the music number of the entry a music component replaces (-1 for none). */
void audio(asset_entry *e, const ini_section &s, s32 track)
{
	auto &a = e->ext.audio;
	// Has to run first: it sets sound_id to -1 and reads the category that the tests below depend
	// on.
	modcompAudioSampleFields(e, &s);
	field(a.file_path, sizeof(a.file_path), s, {"file_path"});
	const char *path = text(s, {"file_path"});
	// Tests for an empty text, not a missing key, so an empty file_path also lets music_file or
	// midi_file supply the source.
	if (!path[0]) {
		path = text(s, {"music_file", "midi_file"});
	}
	primary(e, path);
	// A song carrying the id of a numbered track replaces that track: the sequence player asks by number.
	if (a.category == 1 && track >= 0) {
		a.sound_id = track;
	}
	// Everything but category 1 gets a private sound number, provided it has a file. A song that
	// replaces no track keeps sound_id -1.
	if (a.category != 1 && path[0]) {
		const s32 slot = assetCatalogResolveSoundPrivateSlot(e->id);
		if (slot >= 0) {
			a.sound_id = slot;
			e->source_soundnum = slot;
		}
	}
}

// Numbers and fields of the entry that already holds the id, copied by value before the new
// registration writes to the catalog. The defaults, mostly -1, mean that there was nothing to take
// over.
struct Remembered {
	s32 weapon_id = -1, runtime_index = -1, mp_index = -1;
	u8 requirefeature = 0;
	s32 dual_wieldable = 0;
	char name[64] = "";
	s32 music_track = -1, anim_number = -1;
};

void weaponNumbers(asset_entry *e, const Remembered &r)
{
	e->ext.weapon.weapon_id = r.weapon_id;
	// An old weapon_id from 0 to 50 is kept as it is: it doubles as the mp_index, and the runtime
	// number is looked up from it. No private slot is asked for.
	if (r.weapon_id >= 0 && r.weapon_id <= 50) {
		e->mp_index = (s16)r.weapon_id;
		e->runtime_index = catalogGetMpWeaponNum(r.weapon_id);
		return;
	}
	// A base weapon's own runtime number stays with its id; only new ids take custom slots.
	const bool authored = r.runtime_index >= 0 && r.runtime_index < CATALOG_CUSTOM_WEAPON_BASE;
	s32 runtime = -1, mp = -1;
	// On success the new numbers replace all three fields. When the call fails for a base weapon,
	// the entry takes what the call left in runtime and mp, both -1 unless it wrote them.
	if (assetCatalogResolveWeaponPrivateSlots(e->id, r.runtime_index, authored ? 1 : 0, &runtime, &mp)) {
		e->ext.weapon.weapon_id = mp;
		e->mp_index = (s16)mp;
		e->runtime_index = runtime;
	} else if (authored) {
		e->mp_index = (s16)mp;
		e->runtime_index = runtime;
	} else {
		// registerComponentEx has already set runtime_index to -1, so the remembered numbers are
		// put back here.
		e->mp_index = (s16)r.mp_index;
		e->runtime_index = r.runtime_index;
	}
}

// A component that replaces a weapon inherits what its descriptor leaves out: the name when it is
// missing or empty, and dual_wieldable when the key is missing. requirefeature is taken from the
// old entry and not read from the descriptor.
void weaponFields(asset_entry *e, const ini_section &s, const Remembered &r)
{
	auto &w = e->ext.weapon;
	weaponNumbers(e, r);
	copyText(w.name, sizeof(w.name), nonEmpty(text(s, {"name"}), r.name));
	field(w.model_file, sizeof(w.model_file), s, {"model_file"});
	field(w.behavior_graph, sizeof(w.behavior_graph), s, {"behavior_graph", "graph"});
	field(w.primary_graph, sizeof(w.primary_graph), s, {"primary_graph"});
	field(w.secondary_graph, sizeof(w.secondary_graph), s, {"secondary_graph"});
	field(w.shared_context, sizeof(w.shared_context), s, {"shared_context_file", "shared_context"});
	field(w.settings_file, sizeof(w.settings_file), s, {"settings_file", "settings"});
	field(w.variables_file, sizeof(w.variables_file), s, {"variables_file", "variables"});
	field(w.presentation_file, sizeof(w.presentation_file), s, {"presentation_file", "presentation"});
	w.dual_wieldable = integer(s, "dual_wieldable", r.dual_wieldable);
	w.requirefeature = r.requirefeature;
	primary(e, text(s, {"primary_graph"}));
}

void scenarioFields(asset_entry *e, const ini_section &s)
{
	auto &c = e->ext.scenario;
	// The stage number is asked for under the entry's own id. An arena that names this scenario
	// asks under the same key.
	c.stagenum = modcompMintStage(e, e->id);
	c.mode = modcompModeBits(text(s, {"mode"}));
	field(c.scene_file, sizeof(c.scene_file), s,
		{"scene_file", "scene", "runtime_source_file", "blender_scene_file", "visual_scene_file"});
	field(c.collision_file, sizeof(c.collision_file), s,
		{"collision_file", "collision_source_file", "collision_source"});
	field(c.rooms_file, sizeof(c.rooms_file), s, {"rooms_file", "rooms", "geometry_file", "geometry"});
	field(c.portals_file, sizeof(c.portals_file), s, {"portals_file"});
	field(c.pads_file, sizeof(c.pads_file), s, {"pads_file"});
	field(c.spawns_file, sizeof(c.spawns_file), s, {"spawns_file"});
	field(c.volumes_file, sizeof(c.volumes_file), s, {"volumes_file"});
	field(c.objects_file, sizeof(c.objects_file), s, {"objects_file", "props_file"});
	field(c.setup_fields_file, sizeof(c.setup_fields_file), s, {"setup_fields_file"});
	field(c.ai_lists_file, sizeof(c.ai_lists_file), s, {"ai_lists_file"});
	field(c.objectives_file, sizeof(c.objectives_file), s, {"objectives_file"});
	field(c.navigation_file, sizeof(c.navigation_file), s, {"navigation_file"});
	field(c.navigation_waypoints_file, sizeof(c.navigation_waypoints_file), s, {"waypoints_file"});
	field(c.navigation_waygroups_file, sizeof(c.navigation_waygroups_file), s, {"waygroups_file"});
	field(c.navigation_covers_file, sizeof(c.navigation_covers_file), s, {"covers_file"});
	field(c.navigation_paths_file, sizeof(c.navigation_paths_file), s, {"paths_file"});
	field(c.level_graph_file, sizeof(c.level_graph_file), s, {"level_graph_file", "level_graph"});
	// Read back from the fields and not from the descriptor, so a scene file dropped for its
	// length counts as empty and the rooms file takes its place.
	primary(e, nonEmpty(c.scene_file, c.rooms_file));
}

void uiFields(asset_entry *e, const ini_section &s)
{
	auto &u = e->ext.ui;
	field(u.texture_file, sizeof(u.texture_file), s, {"file_path", "texture_file", "texture", "ui_file"});
	field(u.layout_file, sizeof(u.layout_file), s, {"layout_file"});
	field(u.nineslice_file, sizeof(u.nineslice_file), s, {"nineslice_file"});
	field(u.texture_name, sizeof(u.texture_name), s, {"texture_name"});
	u.width = integer(s, "width", 0);
	u.height = integer(s, "height", 0);
	u.data_size = integer(s, "data_size", 0);
	u.nineslice_left = integer(s, "nineslice_left", 0);
	u.nineslice_right = integer(s, "nineslice_right", 0);
	u.nineslice_top = integer(s, "nineslice_top", 0);
	u.nineslice_bottom = integer(s, "nineslice_bottom", 0);
	field(u.nineslice_edge_mode, sizeof(u.nineslice_edge_mode), s, {"nineslice_edge_mode"});
	field(u.nineslice_center_mode, sizeof(u.nineslice_center_mode), s, {"nineslice_center_mode"});
	primary(e, u.texture_file);
}

s32 named(const ini_section &s, ModcompNamedTable table, std::initializer_list<const char *> keys, s32 def)
{
	// A missing key arrives as null and gives `def`, as an empty or unknown word does.
	return modcompNamedValue(table, firstPresent(s, keys), def);
}

/* The fields of the type; the weapon's remembered numbers come from before registration. */
void typeFields(asset_entry *e, const ini_section &s, const char *componentPath, const Remembered &r)
{
	// Fills the part of `ext` that belongs to the entry's type and sets its primary source. It
	// runs after the common fields, so a runtime_index set here replaces the -1 written there.
	// Each case may use just its own member of `ext`.
	auto &x = e->ext;
	switch (e->type) {
	case ASSET_MAP: {
		x.map.stagenum = modcompMintStage(e, e->id);
		x.map.mode = modcompModeBits(text(s, {"mode"}));
		const char *music = text(s, {"music_file"});
		// The music file is copied but doesn't become the primary source; this case sets none.
		if (music[0]) {
			copyText(x.map.music_file, sizeof(x.map.music_file), music);
		}
		break;
	}
	case ASSET_CHARACTER: {
		field(x.character.bodyfile, sizeof(x.character.bodyfile), s, {"body_archive", "bodyfile"});
		field(x.character.headfile, sizeof(x.character.headfile), s, {"head_archive", "headfile"});
		field(x.character.portrait_file, sizeof(x.character.portrait_file), s, {"portrait_file"});
		const char *body = x.character.bodyfile;
		if (body[0]) {
			// The file table is asked for the name without its folder: "a/b/name" is looked up as
			// "name". A result of 0 or less leaves source_filenum untouched.
			const char *leaf = strrchr(body, '/');
			const s32 num = romdataFileGetNumForName(leaf ? leaf + 1 : body);
			if (num > 0) {
				e->source_filenum = num;
			}
		}
		primary(e, body);
		break;
	}
	case ASSET_SKIN:
		field(x.skin.target_id, sizeof(x.skin.target_id), s, {"target"});
		field(x.skin.skin_file, sizeof(x.skin.skin_file), s, {"skin_file", "file_path"});
		field(x.skin.texture_file, sizeof(x.skin.texture_file), s, {"texture_file", "texture"});
		field(x.skin.swatches_file, sizeof(x.skin.swatches_file), s, {"swatches_file"});
		field(x.skin.material_archive, sizeof(x.skin.material_archive), s, {"material_archive"});
		field(x.skin.texture_archive, sizeof(x.skin.texture_archive), s, {"texture_archive"});
		// The texture file is preferred as the source, and the skin file stands in when there is
		// none.
		primary(e, nonEmpty(x.skin.texture_file, x.skin.skin_file));
		break;
	case ASSET_BOT_VARIANT:
		field(x.bot_variant.base_type, sizeof(x.bot_variant.base_type), s, {"base_type"});
		// The default applies to a missing key; a base_type that is present but empty stays empty.
		if (!iniGet(&s, "base_type", nullptr)) {
			copyText(x.bot_variant.base_type, sizeof(x.bot_variant.base_type), "NormalSim");
		}
		x.bot_variant.accuracy = iniGetFloat(&s, "accuracy", 0.5f);
		x.bot_variant.reaction_time = iniGetFloat(&s, "reaction_time", 0.5f);
		x.bot_variant.aggression = iniGetFloat(&s, "aggression", 0.5f);
		break;
	case ASSET_WEAPON:
		weaponFields(e, s, r);
		break;
	case ASSET_PROJECTILE:
		field(x.projectile.name, sizeof(x.projectile.name), s, {"name"});
		field(x.projectile.model_file, sizeof(x.projectile.model_file), s, {"model_file", "model"});
		field(x.projectile.behavior_graph, sizeof(x.projectile.behavior_graph), s, {"behavior_graph", "graph"});
		field(x.projectile.entity_ref, sizeof(x.projectile.entity_ref), s, {"entity_ref", "transition_entity"});
		primary(e, x.projectile.behavior_graph);
		break;
	case ASSET_ENTITY:
		field(x.entity.name, sizeof(x.entity.name), s, {"name"});
		field(x.entity.archetype, sizeof(x.entity.archetype), s, {"archetype"});
		field(x.entity.model_file, sizeof(x.entity.model_file), s, {"model_file", "model"});
		field(x.entity.behavior_graph, sizeof(x.entity.behavior_graph), s, {"behavior_graph", "graph"});
		primary(e, x.entity.behavior_graph);
		break;
	case ASSET_MATERIAL:
		field(x.material.material_file, sizeof(x.material.material_file), s, {"material_file", "file_path"});
		field(x.material.texture_archive, sizeof(x.material.texture_archive), s, {"texture_archive"});
		field(x.material.effect_archive, sizeof(x.material.effect_archive), s, {"effect_archive"});
		primary(e, x.material.material_file);
		break;
	case ASSET_AUDIO:
		audio(e, s, r.music_track);
		break;
	case ASSET_PROP:
		x.prop.prop_type = named(s, MODCOMP_NAMED_PROP_TYPE, {"prop_key", "prop_type"}, 0);
		field(x.prop.name, sizeof(x.prop.name), s, {"name"});
		field(x.prop.prop_file, sizeof(x.prop.prop_file), s, {"prop_file", "file_path"});
		field(x.prop.model_file, sizeof(x.prop.model_file), s, {"model_file"});
		field(x.prop.behavior_graph, sizeof(x.prop.behavior_graph), s, {"behavior_graph", "graph"});
		x.prop.flags = (u32)integer(s, "flags", 0);
		x.prop.health = iniGetFloat(&s, "health", 100.0f);
		primary(e, nonEmpty(x.prop.model_file, x.prop.prop_file));
		break;
	case ASSET_VEHICLE:
		field(x.vehicle.model_file, sizeof(x.vehicle.model_file), s, {"model_file", "file_path"});
		field(x.vehicle.physics_file, sizeof(x.vehicle.physics_file), s, {"physics_file"});
		field(x.vehicle.behavior_graph, sizeof(x.vehicle.behavior_graph), s, {"behavior_graph"});
		primary(e, nonEmpty(x.vehicle.model_file, x.vehicle.behavior_graph));
		break;
	case ASSET_MISSION:
		field(x.mission.scenario_archive, sizeof(x.mission.scenario_archive), s, {"scenario_archive", "file_path"});
		field(x.mission.objectives_file, sizeof(x.mission.objectives_file), s, {"objectives_file"});
		field(x.mission.briefing_file, sizeof(x.mission.briefing_file), s, {"briefing_file"});
		field(x.mission.mission_graph_file, sizeof(x.mission.mission_graph_file), s, {"mission_graph_file", "graph"});
		primary(e, x.mission.mission_graph_file);
		break;
	case ASSET_UI:
		uiFields(e, s);
		break;
	case ASSET_ARENA: {
		field(x.arena.scenario_id, sizeof(x.arena.scenario_id), s, {"scenario"});
		// An arena uses the id of its scenario as the key, so both can meet on one stage number.
		// Without a scenario it uses its own id.
		x.arena.stagenum = modcompMintStage(e, nonEmpty(x.arena.scenario_id, e->id));
		field(x.arena.scenario_archive, sizeof(x.arena.scenario_archive), s, {"scenario_archive"});
		x.arena.requirefeature = (u8)integer(s, "requirefeature", 0);
		x.arena.name_langid = integer(s, "name_langid", 0);
		x.arena.load_mode = (u8)integer(s, "load_mode", 0);
		primary(e, x.arena.scenario_archive);
		break;
	}
	case ASSET_BODY:
		bodyOrHead(e, s, componentPath, true);
		break;
	case ASSET_HEAD:
		bodyOrHead(e, s, componentPath, false);
		break;
	case ASSET_ANIMATION:
		animation(e, s, r.anim_number);
		break;
	case ASSET_TEXTURE: {
		// The private number goes into source_texnum and runtime_index, while texture_id stays -1.
		x.texture.texture_id = -1;
		const s32 slot = assetCatalogResolveTexturePrivateSlot(e->id);
		if (slot >= 0) {
			e->source_texnum = slot;
			e->runtime_index = slot;
		}
		x.texture.width = integer(s, "width", 0);
		x.texture.height = integer(s, "height", 0);
		x.texture.format = integer(s, "format", 0);
		field(x.texture.file_path, sizeof(x.texture.file_path), s, {"file_path", "texture_file"});
		primary(e, x.texture.file_path);
		break;
	}
	case ASSET_GAMEMODE:
		// -1 marks a mode that is missing or unknown, because 0 is a real mode ("combat").
		x.gamemode.mode_id = named(s, MODCOMP_NAMED_GAME_MODE, {"mode_key", "mode_id"}, -1);
		field(x.gamemode.name, sizeof(x.gamemode.name), s, {"name"});
		field(x.gamemode.description, sizeof(x.gamemode.description), s, {"description"});
		x.gamemode.min_players = integer(s, "min_players", 2);
		x.gamemode.max_players = integer(s, "max_players", 4);
		x.gamemode.team_based = integer(s, "team_based", 0);
		x.gamemode.requirefeature = (u8)integer(s, "requirefeature", 0);
		field(x.gamemode.rules_file, sizeof(x.gamemode.rules_file), s, {"rules_file", "file_path"});
		primary(e, x.gamemode.rules_file);
		break;
	case ASSET_HUD:
		x.hud.element_type = named(s, MODCOMP_NAMED_HUD_ELEMENT, {"hud_key", "element", "element_type"}, 0);
		// Without a hud_id the element number is used, so element_type has to be set first: a
		// "radar" element without hud_id gets 2.
		x.hud.hud_id = integer(s, "hud_id", x.hud.element_type);
		field(x.hud.name, sizeof(x.hud.name), s, {"name"});
		field(x.hud.texture_file, sizeof(x.hud.texture_file), s, {"texture_file"});
		field(x.hud.layout_file, sizeof(x.hud.layout_file), s, {"layout_file", "file_path"});
		primary(e, x.hud.layout_file);
		break;
	case ASSET_EFFECT:
		field(x.effect.name, sizeof(x.effect.name), s, {"name"});
		// An effect without a known type is a "particle" (5), and one without a known target
		// applies to "scene" (0).
		x.effect.effect_type = named(s, MODCOMP_NAMED_EFFECT_TYPE, {"effect_key", "effect_type"}, 5);
		x.effect.target = named(s, MODCOMP_NAMED_EFFECT_TARGET, {"target_key", "target"}, 0);
		field(x.effect.effect_file, sizeof(x.effect.effect_file), s, {"effect_file", "behavior_graph", "file_path"});
		field(x.effect.timeline_file, sizeof(x.effect.timeline_file), s, {"timeline_file", "timeline"});
		field(x.effect.shader_id, sizeof(x.effect.shader_id), s, {"shader_id"});
		x.effect.intensity = iniGetFloat(&s, "intensity", 1.0f);
		primary(e, nonEmpty(x.effect.effect_file, x.effect.timeline_file));
		break;
	case ASSET_MODEL:
		// A model has no fields of its own here; all it gets is its source, from the first of
		// these keys present.
		primary(e, text(s, {"model_file", "model", "geometry_file", "geometry", "file_path"}));
		break;
	case ASSET_LANG:
		// source_bank is asked for just when bank_id is missing, and -1 means that neither was
		// given.
		x.lang.bank_id = iniGet(&s, "bank_id", nullptr) ? integer(s, "bank_id", -1) : integer(s, "source_bank", -1);
		field(x.lang.locale, sizeof(x.lang.locale), s, {"locale"});
		field(x.lang.lang_category, sizeof(x.lang.lang_category), s, {"category"});
		x.lang.string_count = (u32)integer(s, "string_count", 0);
		field(x.lang.strings_file, sizeof(x.lang.strings_file), s, {"strings_file", "strings", "file_path"});
		primary(e, x.lang.strings_file);
		break;
	case ASSET_BOT_PROFILE:
		x.bot_profile.type = named(s, MODCOMP_NAMED_BOT_TYPE, {"type_key", "type"}, 0);
		// A missing or unknown difficulty becomes 2, "normal".
		x.bot_profile.difficulty = named(s, MODCOMP_NAMED_BOT_DIFFICULTY, {"difficulty_key", "difficulty"}, 2);
		x.bot_profile.body = (s16)integer(s, "body", -1);
		x.bot_profile.name_langid = (s16)integer(s, "name_langid", 0);
		x.bot_profile.requirefeature = (u8)integer(s, "requirefeature", 0);
		field(x.bot_profile.target_body, sizeof(x.bot_profile.target_body), s,
			{"target_body", "body_id", "body_ref"});
		field(x.bot_profile.profile_file, sizeof(x.bot_profile.profile_file), s, {"profile_file", "file_path"});
		primary(e, x.bot_profile.profile_file);
		break;
	case ASSET_SCENARIO:
		scenarioFields(e, s);
		break;
	case ASSET_THEME:
		field(x.theme.theme_file, sizeof(x.theme.theme_file), s, {"theme_file", "file_path"});
		field(x.theme.ui_archive, sizeof(x.theme.ui_archive), s, {"ui_archive"});
		field(x.theme.font_archive, sizeof(x.theme.font_archive), s, {"font_archive"});
		field(x.theme.audio_archive, sizeof(x.theme.audio_archive), s, {"audio_archive"});
		field(x.theme.music_archive, sizeof(x.theme.music_archive), s, {"music_archive"});
		field(x.theme.effect_archive, sizeof(x.theme.effect_archive), s, {"effect_archive"});
		primary(e, x.theme.theme_file);
		break;
	default: // textures, tools and fonts keep the common fields only
		break;
	}
}

void dependencies(const asset_entry *e, const ini_section &s)
{
	char deps[512];
	copyText(deps, sizeof(deps), text(s, {"deps"}));
	// Commas and bars both separate ids, so "a, b|c" registers a, b and c. The empty parts of a
	// doubled or trailing separator are skipped.
	forEachPart(deps, ",|", [e](const std::string &t) {
		if (!t.empty()) {
			catalogDepRegister(e->id, t.c_str(), e->bundled);
		}
	});
	if (e->type == ASSET_PROJECTILE && e->ext.projectile.entity_ref[0]) {
		catalogDepRegister(e->id, e->ext.projectile.entity_ref, e->bundled);
	}
	if (e->type == ASSET_ANIMATION && e->ext.anim.target_body[0]) {
		// The direction is turned round here: the body is registered as depending on the clip, so
		// the clip is tied to the body it was made for.
		catalogDepRegister(e->ext.anim.target_body, e->id, e->bundled);
	}
}

} // namespace

// [SECTION] stage numbers, record files and sample fields

s32 modcompMintStage(asset_entry *e, const char *key)
{
	const s32 num = assetCatalogResolveStagenumPrivateSlot(key);
	if (num < 0 || !g_Stages || !e) {
		return num;
	}
	s32 templateRow = -1;
	for (s32 i = 0; i < g_NumStages; i++) {
		// A row that already has the number is used again, so registering the same key twice adds
		// no second row.
		if (g_Stages[i].id == num) {
			e->runtime_index = i;
			return num;
		}
		// The first row with id 0x32 serves as the template. The search still goes on to the end,
		// because a row with the wanted number may come after it.
		if (g_Stages[i].id == 0x32 && templateRow < 0) {
			templateRow = i;
		}
	}
	if (templateRow >= 0) {
		// Works on a copy, so the template row itself is not changed. The five file ids are set to
		// 0 so that the new stage doesn't point at the template's files, while all other values
		// are inherited.
		stagetableentry row = g_Stages[templateRow];
		row.id = (s16)num;
		row.bgfileid = row.tilefileid = row.padsfileid = row.setupfileid = row.mpsetupfileid = 0;
		const s32 index = stageTableAppend(&row);
		if (index >= 0) {
			e->runtime_index = index;
		}
	}
	return num;
}

// Reads the record of `slot` back from the pool and passes it to the body or head manager under
// `id`. Returns 0 when the pool has no record there, so the slot has to be parsed first.
s32 modcompRegisterSlotRecord(const char *id, s32 slot, s32 body)
{
	// The pool and the managers keep the same record in types of their own.
	if (body) {
		const body_data *b = loaderPoolGetBody(slot);
		if (!b) {
			return 0;
		}
		// The values are matched by position, so they have to follow the field order of
		// body_data_t. The empty braces stand for catalog_id, an array that can't be initialized
		// from another and is copied below.
		body_data_t m = {b->bodynum, {}, b->ismale, b->unk00_01, b->canvaryheight, b->type, b->height, b->filenum,
			b->scale, b->animscale, b->handfilenum, b->modeldef};
		memcpy(m.catalog_id, b->catalog_id, sizeof(m.catalog_id));
		catalogManagerRegisterBody(id, &m);
		return 1;
	}
	const head_data *h = loaderPoolGetHead(slot);
	if (!h) {
		return 0;
	}
	// As with the body, the order has to follow the fields of head_data_t; this record has no
	// canvaryheight and no handfilenum.
	head_data_t m = {h->headnum, {}, h->ismale, h->unk00_01, h->type, h->height, h->filenum, h->scale,
		h->animscale, h->modeldef};
	memcpy(m.catalog_id, h->catalog_id, sizeof(m.catalog_id));
	catalogManagerRegisterHead(id, &m);
	return 1;
}

// Loads a whole file of at most 16 MiB. Returns null for a missing, empty or larger file;
// otherwise the caller owns the memory and releases it with free.
char *modcompLoadCapped(const char *path, u32 *outSize)
{
	*outSize = 0;
	const s32 size = fsFileSize(path);
	// The size is tested before the load, so a file that is too large never gets memory. Exactly
	// 16,777,216 bytes still pass.
	if (size <= 0 || size > k_RecordFileCap) {
		return nullptr;
	}
	char *data = (char *)fsFileLoad(path, outSize);
	// A load that yields no bytes counts as a failure, so a caller with a non-null result has at
	// least one byte.
	if (data && *outSize == 0) {
		free(data);
		return nullptr;
	}
	return data;
}

void modcompAudioSampleFields(asset_entry *e, const ini_section *rec)
{
	const ini_section &s = *rec;
	auto &a = e->ext.audio;
	// No number is known at this point; audio() fills it in afterwards for a replaced track or a
	// private slot.
	a.sound_id = -1;
	field(a.name, sizeof(a.name), s, {"name"});
	a.category = modmgrParseAudioCategoryValue(firstPresent(s, {"audio_category", "kind", "category"}), 0);
	a.duration_ms = integer(s, "duration_ms", 0);
	// An explicit has_keymap wins. Without it, the presence of key_base decides, whatever its
	// value.
	a.has_keymap = integer(s, "has_keymap", iniGet(&s, "key_base", nullptr) ? 1 : 0);
	a.key_min = integer(s, "key_min", 0);
	a.key_max = integer(s, "key_max", 127);
	a.key_base = integer(s, "key_base", 60);
	a.key_detune = integer(s, "key_detune", 0);
	a.velocity_min = integer(s, "velocity_min", 0);
	a.velocity_max = integer(s, "velocity_max", 0);
	a.sample_pan = integer(s, "sample_pan", 64);
	a.sample_volume = integer(s, "sample_volume", 127);
	a.loop_start_samples = (u32)integer(s, "loop_start_samples", 0);
	a.loop_end_samples = (u32)integer(s, "loop_end_samples", 0);
	a.loop_count = (u32)integer(s, "loop_count", 0);
	a.attack_time_us = (u32)integer(s, "attack_time_us", 0);
	a.decay_time_us = (u32)integer(s, "decay_time_us", 0);
	a.release_time_us = (u32)integer(s, "release_time_us", 0);
	a.attack_volume = integer(s, "attack_volume", 127);
	a.decay_volume = integer(s, "decay_volume", 127);
	// A loop is recognized from its data too: start 100 with end 5000, or any loop_count but 0, is
	// enough. has_loop=0 therefore doesn't switch off a loop whose values are given.
	a.has_loop = yes(s, "has_loop") || a.loop_start_samples < a.loop_end_samples || a.loop_count != 0;
	// Missing keys give times of 0 and volumes of 127, which add up to no envelope. One value that
	// differs is enough to set it.
	a.has_envelope = yes(s, "has_envelope") || a.attack_time_us || a.decay_time_us || a.release_time_us
			|| a.attack_volume != 127 || a.decay_volume != 127;
}

// [SECTION] tables and value readers

asset_type_e modcompTypeForSection(const char *section)
{
	// The match is exact, including case. A null or unknown name gives ASSET_NONE, which
	// registerComponentEx turns into a refusal.
	for (const SectionType &t : k_Sections) {
		if (section && !strcmp(section, t.name)) {
			return t.type;
		}
	}
	return ASSET_NONE;
}

asset_type_e modcompTypeForCategory(const char *category)
{
	for (const SectionType &t : k_Categories) {
		if (category && !strcmp(category, t.name)) {
			return t.type;
		}
	}
	return ASSET_NONE;
}

s32 modcompIsSourceKey(const char *key)
{
	// Asked for every pair of every descriptor a scan reads.
	static const std::unordered_set<std::string_view> keys(std::begin(k_SourceKeys), std::end(k_SourceKeys));
	// The set is built once, on the first call. Its views point at string literals, which live as
	// long as the program, so it owns no text.
	return key && keys.count(key) ? 1 : 0;
}

s32 modcompIsBareFileName(const char *v)
{
	// True for "model.obj"; false for "a/model.obj", "x.pk::model.obj", "C:model.obj" and an empty
	// value. registerComponentEx puts the component folder in front of just those that pass.
	return v && v[0] && !strstr(v, "::") && !strchr(v, '/') && !strchr(v, '\\') && !driveLetter(v) ? 1 : 0;
}

// Empties each file value that fsOutsideNameCheck refuses and returns how many there were. It
// changes the caller's record, so it has to run before the record is registered to have an effect.
s32 modcompDropUnsafeSources(ini_section *rec, const char *label)
{
	s32 dropped = 0;
	for (s32 i = 0; rec && i < rec->count && i < INI_MAX_PAIRS; i++) {
		ini_pair &p = rec->pairs[i];
		if (!p.value[0] || !modcompIsSourceKey(p.key)) {
			continue;
		}
		std::string v(p.value);
		// The check sees a copy with forward slashes, so "a\b" is judged as "a/b". An accepted
		// value keeps its own slashes.
		for (char &c : v) {
			c = c == '\\' ? '/' : c;
		}
		const char *reason = nullptr;
		if (fsOutsideNameCheck(v.c_str(), FSNAME_NESTED, &reason)) {
			continue;
		}
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: unsafe %s '%s' dropped in %s (%s)", p.key,
			modmgrLogText(v.c_str()).c_str(), modmgrLogText(label ? label : "(null)").c_str(),
			reason ? reason : "refused");
		// The key stays with an empty value, so a lookup still finds it first and doesn't move on
		// to an alternative key.
		p.value[0] = '\0';
		dropped++;
	}
	return dropped;
}

// Turns a word or a number into the value of a table. "Weapon Pickup" becomes "weapon_pickup",
// which is 4 among the prop types. Null, empty and unknown words give `fallback`.
s32 modcompNamedValue(ModcompNamedTable table, const char *value, s32 fallback)
{
	if (!value || !value[0]) {
		return fallback;
	}
	// A value that starts with a digit or a sign is taken as a number and not checked against the
	// table: "7" gives 7 even when the table ends earlier.
	if ((value[0] >= '0' && value[0] <= '9') || value[0] == '-' || value[0] == '+') {
		long v = strtol(value, nullptr, 10);
		// long can be wider than 32 bits, so the value is clamped and not wrapped: 3000000000
		// gives 2147483647.
		return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (s32)v;
	}
	char low[64];
	size_t n = 0;
	for (; value[n] && n < sizeof(low) - 1; n++) {
		const char c = value[n];
		low[n] = c == ' ' || c == '-' ? '_' : (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
	}
	low[n] = '\0';
	for (const Named *t = k_NamedTables[table]; t->name; t++) {
		if (!strcmp(t->name, low)) {
			return t->value;
		}
	}
	return fallback;
}

s32 modcompModeBits(const char *value)
{
	char buf[64];
	copyText(buf, sizeof(buf), value);
	s32 bits = 0;
	// Each word adds its bit, so "mp|coop" gives 1 | 4 = 5. Unknown and empty parts add nothing,
	// and the words have to be in lower case.
	forEachPart(buf, "|", [&bits](const std::string &t) {
		bits |= t == "mp" ? 1 : t == "solo" ? 2 : t == "coop" ? 4 : 0;
	});
	return bits;
}

// [SECTION] registration

s32 registerComponent(const ini_section *rec, const char *componentPath, const char *categoryLabel)
{
	// Without flags a descriptor's own `bundled` value is kept.
	return registerComponentEx(rec, componentPath, categoryLabel, 0);
}

// Returns 1 when the component became a catalog entry and 0 when it was refused. The steps build
// on each other: complete the paths, find type and id, remember the old entry, register, fill in
// common and then type fields, and register the dependencies last.
s32 registerComponentEx(const ini_section *rec, const char *componentPath, const char *categoryLabel, u32 flags)
{
	if (!rec) {
		return 0;
	}
	// The paths are completed in a copy, so the caller's record stays as it was. Everything below
	// reads from `s`, not from `rec`.
	ini_section s = *rec;
	// The loop below indexes `pairs` up to the count, so it is held between 0 and the size of the
	// array.
	s.count = s.count < 0 ? 0 : s.count > INI_MAX_PAIRS ? INI_MAX_PAIRS : s.count;
	const char *comp = componentPath ? componentPath : "";
	for (s32 i = 0; i < s.count; i++) {
		ini_pair &p = s.pairs[i];
		// With the folder "mods/a/gun", "model.obj" becomes "mods/a/gun/model.obj". A value that
		// already has a folder, an archive or a drive is left alone, and without a component path
		// nothing is joined.
		if (comp[0] && modcompIsSourceKey(p.key) && modcompIsBareFileName(p.value)) {
			char joined[256];
			// Goes through a second buffer because p.value is part of the text being built;
			// snprintf must not read from the buffer it writes.
			snprintf(joined, sizeof(joined), "%s/%s", comp, p.value);
			copyText(p.value, sizeof(p.value), joined);
		}
	}
	const asset_type_e type = modcompTypeForSection(s.type);
	// Refused before anything is registered, so an unknown section leaves the catalog untouched.
	if (type == ASSET_NONE) {
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: unknown section type '%s' in %s", modmgrLogText(s.type).c_str(),
			modmgrLogText(componentPath ? componentPath : "(null)").c_str());
		return 0;
	}
	// The null default tells a missing key from an empty one: an empty `category` in the
	// descriptor still wins over the label.
	const char *category = text(s, {"category"}, nullptr);
	if (!category) {
		category = categoryLabel ? categoryLabel : "";
	}
	char id[64];
	// The id comes from catalog_id, then id, then the last part of the folder, and an empty value
	// passes on to the next. The folder "mods/a/gun" gives "gun".
	const char *given = text(s, {"catalog_id"});
	if (!given[0]) {
		given = text(s, {"id"});
	}
	if (!given[0]) {
		const char *slash = strrchr(comp, '/');
		given = slash ? slash + 1 : comp;
	}
	// Ids are cut to 63 characters here, before the first lookup, so the search for the old entry
	// and the registration use the same text.
	copyText(id, sizeof(id), given);

	Remembered r;
	if (type == ASSET_WEAPON) {
		const asset_entry *old = assetCatalogResolve(id);
		// An entry with the same id but another type has no weapon fields to take over, so `r`
		// keeps its defaults.
		if (old && old->type == ASSET_WEAPON) {
			r.weapon_id = old->ext.weapon.weapon_id;
			r.runtime_index = old->runtime_index;
			r.mp_index = old->mp_index;
			r.requirefeature = old->ext.weapon.requirefeature;
			r.dual_wieldable = old->ext.weapon.dual_wieldable;
			copyText(r.name, sizeof(r.name), old->ext.weapon.name);
		}
	}
	if (type == ASSET_AUDIO || type == ASSET_ANIMATION) {
		const asset_entry *old = assetCatalogResolve(id);
		// Just a song that has a track number is remembered; other sounds get a number through
		// audio().
		if (old && old->type == ASSET_AUDIO && type == ASSET_AUDIO && old->ext.audio.category == 1
				&& old->ext.audio.sound_id >= 0) {
			r.music_track = old->ext.audio.sound_id;
		}
		if (old && old->type == ASSET_ANIMATION && type == ASSET_ANIMATION && old->ext.anim.anim_id >= 0) {
			r.anim_number = old->ext.anim.anim_id;
		}
	}
	asset_entry *e = assetCatalogRegister(id, type);
	if (!e) {
		sysLogPrintf(LOG_ERROR, "assetcatalog_scanner: failed to register '%s'", id);
		return 0;
	}
	copyText(e->category, sizeof(e->category), category);
	copyText(e->dirpath, sizeof(e->dirpath), comp);
	e->model_scale = iniGetFloat(&s, "model_scale", 1.0f);
	e->enabled = integer(s, "enabled", 1);
	e->bundled = integer(s, "bundled", 0);
	// Applies when both the descriptor claims it and the caller forbids it. It has to come before
	// dependencies(), which passes e->bundled on.
	if (e->bundled && (flags & MODCOMP_UNBUNDLED)) {
		// Only the game's own folder may ship bundled entries; a mod's would survive its unloading.
		sysLogPrintf(LOG_WARNING, "assetcatalog_scanner: '%s' declares bundled=%d; registered as a mod component",
			e->id, e->bundled);
		e->bundled = 0;
	}
	e->temporary = 0;
	// Means "no runtime number yet"; the types that have one set it in typeFields.
	e->runtime_index = -1;
	typeFields(e, s, componentPath, r);
	// Has to follow typeFields, because it reads the entity_ref and target_body that were filled
	// in there.
	dependencies(e, s);
	return 1;
}
