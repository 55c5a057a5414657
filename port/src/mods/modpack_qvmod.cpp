/*
 * The ".qvmod" packer. Packing a folder runs in this order:
 *   1. read the root "mod.json" (1 byte to 8 MiB) for the comment mirror;
 *   2. check the layout: no forbidden payloads (".qvwpn", authored ".bin",
 *      ".tsv"), every typed asset archive valid against its descriptor, and
 *      in every member folder of the canonical families ("weapons",
 *      "scenarios" ...) a descriptor and its sidecars, written from
 *      templates when missing, whose source files exist inside the mod;
 *   3. add every file under its relative path and finish the archive (the
 *      writer works on a ".tmp" beside the target and renames on finish).
 * Walks skip dot-names, "Thumbs.db", "desktop.ini", the output archive and
 * its ".tmp" (compared as canonical paths), never follow symbolic links and
 * stop at a depth limit. Source values named in descriptors are outside
 * names: they must stay inside the mod folder.
 *
 * Index: [SECTION] errors, walk, templates, source checks, typed archives,
 * layout, comment mirror, packing.
 */
#include "modpack_qvmod.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "fs.h"
#include "modarchive.h"
#include "modfiles_internal.h"
#include "modini.h"
#include "modmgr.h"
#include "platform.h"
#include "system.h"

// [SECTION] errors

static thread_local char s_qvmodLastError[512];

// Declared separately because GCC does not take this attribute in that position on a definition;
// it makes the compiler check the arguments against fmt. The codes form groups: -1 bad arguments
// or no output, -2 no mod.json, -3 mod.json empty or too large, -4 reading, memory or archive
// writing, -5 size limit, -6 refused content, -7 template trouble.
static s32 s_fail(s32 code, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Stores the message for this thread and hands the code back, so callers can report and leave in
// one return statement.
static s32 s_fail(s32 code, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	// Longer messages are cut to 511 characters plus the terminator.
	vsnprintf(s_qvmodLastError, sizeof(s_qvmodLastError), fmt, ap);
	va_end(ap);
	return code;
}

// Points into the calling thread's buffer, so the text changes with the next pack or failure on
// that thread. Both packing entry points clear it first, which leaves it empty after a success.
const char *modpackQvmodLastError(void)
{
	return s_qvmodLastError;
}

static bool s_endsWithNoCase(const std::string &s, const char *suffix)
{
	// The length test must come first: without it the pointer would start before the string when s
	// is shorter than the suffix. ".TSV" matches ".tsv".
	size_t n = strlen(suffix);
	return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// [SECTION] walk

namespace {

// Shared by both walks of one pack. Files are opened through root; the canonical paths serve only
// to recognise the output archive.
struct WalkCtx {
	std::string root;          /* the mod folder as given */
	std::string canonRoot;     /* its canonical path */
	std::string canonOut;      /* canonical output path and its ".tmp" */
	std::string canonOutTmp;
};

// rel is relative to the mod root with '/' separators and later becomes the archive entry name.
// size is whatever platFileSize returned; the packer counts only positive values.
struct WalkFile {
	std::string rel;
	s64 size;
};

} // namespace

// Gives the output a form that the walk can compare with. "/tmp/out.qvmod" resolves "/tmp" and
// appends the leaf, while a bare "out.qvmod" resolves ".".
static std::string s_canonicalTarget(const char *path)
{
	// The output may not exist yet: canonical folder plus the leaf.
	std::string p(path);
	size_t slash = p.find_last_of('/');
	std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
	std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
	char buf[4096];
	// When the folder cannot be resolved the path is used as given, and the walk then compares
	// against that text.
	if (!platRealPath(dir.c_str(), buf, sizeof(buf))) {
		return p;
	}
	// The root folder already ends in a slash, so adding another would give "//leaf" and the
	// comparison would never match.
	return std::string(buf) + (strcmp(buf, "/") == 0 ? "" : "/") + leaf;
}

// The comparison is case-sensitive, and the rule applies to folders too: a dot-folder is left out
// with everything below it.
static bool s_skipName(const std::string &name)
{
	return name.empty() || name[0] == '.' || name == "Thumbs.db" || name == "desktop.ini";
}

/* Every regular file below rel, sorted; -1 with *failedDir set when a folder cannot be read. */
static s32 s_walk(const WalkCtx &ctx, const std::string &rel, s32 depth, std::vector<WalkFile> *out,
	std::string *failedDir)
{
	std::string dir = rel.empty() ? ctx.root : ctx.root + "/" + rel;
	// The root has depth 0. A folder beyond the limit is left out with a warning, not an error, so
	// its files are neither checked nor packed.
	if (depth > MODFILES_WALK_DEPTH_MAX) {
		sysLogPrintf(LOG_WARNING, "MODPACK.QVMOD: %s is nested too deep -- not walked", dir.c_str());
		return 0;
	}
	std::vector<ModDirEntry> entries;
	// An unreadable folder fails the whole walk, so an archive is not finished with part of the
	// mod silently absent.
	if (modDirListSorted(dir.c_str(), &entries) != 0) {
		*failedDir = dir;
		return -1;
	}
	for (const ModDirEntry &e : entries) {
		if (s_skipName(e.name)) {
			continue;
		}
		// At the root rel is empty, and a plain join would give a name with a leading slash.
		std::string childRel = rel.empty() ? e.name : rel + "/" + e.name;
		// Joining is enough here: links are not followed, so real names below a canonical root
		// stay canonical and no lookup per file is needed.
		std::string canon = ctx.canonRoot + "/" + childRel;
		// The output may lie inside the mod folder. An earlier archive must not be packed into the
		// new one, and during the packing walk the ".tmp" is the very file being written.
		if (canon == ctx.canonOut || canon == ctx.canonOutTmp) {
			continue;
		}
		if (e.type == PLAT_PATH_LINK) {
			sysLogPrintf(LOG_WARNING, "MODPACK.QVMOD: skipping symbolic link %s/%s", ctx.root.c_str(), childRel.c_str());
		} else if (e.type == PLAT_PATH_DIR) {
			// failedDir was already set by the deepest call that failed, so it is passed up
			// unchanged.
			if (s_walk(ctx, childRel, depth + 1, out, failedDir) != 0) {
				return -1;
			}
		} else if (e.type == PLAT_PATH_FILE) {
			// Entries that are neither link, folder nor regular file fall through without a
			// warning.
			out->push_back({ childRel, platFileSize((ctx.root + "/" + childRel).c_str()) });
		}
	}
	return 0;
}

// [SECTION] templates

static const char s_PadsIni[] =
	"; pads.ini - generated external map pad/spawn template\n[pads]\n"
	"; Add one pad_<n> row per spawn or navigation pad.\ndefault_spawn = 0,0,0\n; pad_0 = 0,0,0,0\n";
static const char s_SetupIni[] =
	"; setup.ini - generated external map setup template\n[setup]\n"
	"; Add setup props here once the importer supports authored props.\nprops = none\n";
// The file names here are paths relative to the scenario folder and match the sidecar list further
// down, for example navigation/waypoints.json. A renamed sidecar has to change in both places.
static const char s_NavigationIni[] =
	"[navigation]\nsource = scene.glb\ncollision_source = collision.obj\ngenerator = deterministic.surface_graph.v1\n"
	"portals_file = portals.json\npads_file = pads.json\nspawns_file = spawns.json\nvolumes_file = volumes.json\n"
	"waypoints_file = navigation/waypoints.json\nwaygroups_file = navigation/waygroups.json\n"
	"covers_file = navigation/covers.json\npaths_file = navigation/paths.json\n"
	"generated_cache = _meta/generated-navmesh.json\nsupports_walk = true\nsupports_jump = true\n"
	"supports_drop = true\nsupports_wall = true\nsupports_ceiling = true\n";
// The pieces are joined by the compiler as adjacent string literals, so schema must be a literal
// and not a variable.
#define QV_JSON_TABLE(schema) "{\n  \"schema\": \"" schema "\",\n  \"rows\": []\n}\n"
// row is pasted in as raw JSON, so its quotes must already be escaped for C.
#define QV_JSON_TABLE_ROW(schema, row) "{\n  \"schema\": \"" schema "\",\n  \"rows\": [\n    " row "\n  ]\n}\n"
// The starter rows refer to each other by name: the spawn, volume and path templates all use
// "pad_0000", and the volume repeats this pad's box from [-16, 0, -16] to [16, 64, 16]. Change
// them together.
static const char s_PadsJson[] = QV_JSON_TABLE_ROW("qv2.scenario.pads.v1",
	"{\"pad_ref\": \"pad_0000\", \"room_ref\": \"room_0000\", \"liftnum\": 0, \"flags\": \"0x00000\", "
	"\"position\": [0, 0, 0], \"up\": [0, 1, 0], \"look\": [0, 0, 1], "
	"\"bbox\": {\"min\": [-16, 0, -16], \"max\": [16, 64, 16]}}");
static const char s_SpawnsJson[] = QV_JSON_TABLE_ROW("qv2.scenario.spawns.v1",
	"{\"spawn_id\": \"spawn_0000\", \"pad_ref\": \"pad_0000\", \"room_ref\": \"room_0000\", \"team\": \"any\", "
	"\"profile\": \"default\", \"position\": [0, 0, 0], \"look\": [0, 0, 1]}");
static const char s_VolumesJson[] = QV_JSON_TABLE_ROW("qv2.scenario.volumes.v1",
	"{\"volume_id\": \"volume_pad_0000\", \"pad_ref\": \"pad_0000\", \"kind\": \"pad_bounds\", "
	"\"room_ref\": \"room_0000\", \"shape\": \"aabb\", \"min\": [-16, 0, -16], \"max\": [16, 64, 16]}");
static const char s_PathsJson[] = QV_JSON_TABLE_ROW("qv2.scenario.paths.v1",
	"{\"path_ref\": \"path_0000\", \"flags\": \"0x00\", \"pads\": [\"pad_0000\"]}");
static const char s_LevelGraphJson[] =
	"{\n  \"schema\": \"qv2.level.graph.v1\",\n  \"source\": \"scene.glb\",\n  \"nodes\": [],\n  \"links\": []\n}\n";

// Keyed by leaf name only. "navigation/covers.json" is found under "covers.json", so two sidecars
// in different subfolders cannot have the same leaf with different templates.
static const struct {
	const char *name;
	const char *text;
} s_Sidecars[] = {
	{ "pads.ini", s_PadsIni },
	{ "setup.ini", s_SetupIni },
	{ "navigation.ini", s_NavigationIni },
	{ "objects.json", QV_JSON_TABLE("qv2.scenario.objects.v1") },
	{ "setup.fields.json", QV_JSON_TABLE("qv2.scenario.setup.fields.v1") },
	{ "ailists.json", QV_JSON_TABLE("qv2.scenario.ai.lists.v1") },
	{ "objectives.json", QV_JSON_TABLE("qv2.scenario.objectives.v1") },
	{ "portals.json", QV_JSON_TABLE("qv2.scenario.portals.v1") },
	{ "waypoints.json", QV_JSON_TABLE("qv2.scenario.waypoints.v1") },
	{ "waygroups.json", QV_JSON_TABLE("qv2.scenario.waygroups.v1") },
	{ "covers.json", QV_JSON_TABLE("qv2.scenario.covers.v1") },
	{ "pads.json", s_PadsJson },
	{ "spawns.json", s_SpawnsJson },
	{ "volumes.json", s_VolumesJson },
	{ "paths.json", s_PathsJson },
	{ "level.graph.json", s_LevelGraphJson },
};

// An exact, case-sensitive match that returns static text the caller must not free. A null or
// unknown name gives nullptr.
const char *modpackQvmodSidecarTemplate(const char *name)
{
	for (const auto &row : s_Sidecars) {
		if (name && strcmp(row.name, name) == 0) {
			return row.text;
		}
	}
	return nullptr;
}

/* Writes root/rel from the kind's template when no regular file is there; 1 generated, 0 present, <0 failure. */
static s32 s_writeTemplateIfMissing(const std::string &root, const std::string &rel, const char *kind)
{
	// kind is either a family's kind, such as "weapon", or a sidecar's leaf name, such as
	// "pads.ini"; the two lookups below cover both forms.
	std::string full = root + "/" + rel;
	s32 type = platPathType(full.c_str());
	// An existing file is left alone whatever it holds, so authored content is never replaced by a
	// template.
	if (type == PLAT_PATH_FILE) {
		return 0;
	}
	// With no slash in rel, find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
	// taken.
	std::string leaf = rel.substr(rel.find_last_of('/') + 1);
	const char *text = modiniTemplateForKind(kind);
	if (!text) {
		text = modpackQvmodSidecarTemplate(leaf.c_str());
	}
	if (!text) {
		return s_fail(-7, "No INI template is registered for %s", rel.c_str());
	}
	// Sidecars may sit in a subfolder that does not exist yet, such as "ai" or "navigation".
	std::string parent = full.substr(0, full.find_last_of('/'));
	if (!modMakeDirs(parent.c_str())) {
		return s_fail(-7, "Could not create template directory for %s", rel.c_str());
	}
	// A link or folder in its place is never written through.
	if (type != PLAT_PATH_NONE || !modWriteFileAtomic(full.c_str(), text, strlen(text))) {
		return s_fail(-7, "Could not create missing INI template %s", rel.c_str());
	}
	return 1;
}

// [SECTION] source checks

namespace {

// The order matters for required lists: the first key with a value is the one that gets checked.
// For optional lists it only decides which failure is reported first.
typedef std::vector<const char *> KeyList;

const KeyList k_Model = { "model_file", "model" };
// Used for descriptors inside typed archives, where a model may also come from a nested mesh or
// hand archive or from geometry; folder descriptors use the shorter k_Model.
const KeyList k_ModelTyped = { "mesh_archive", "hand_archive", "model_file", "model", "geometry_file", "geometry",
	"file_path" };
const KeyList k_Behaviour = { "behavior_graph", "graph", "model_file", "model", "file_path" };
const KeyList k_Character = { "body_archive", "bodyfile", "body_file", "head_archive", "headfile", "head_file",
	"portrait_file" };
const KeyList k_Arena = { "scenario_archive", "geometry_file", "geometry" };
const KeyList k_ScenarioRequired = { "scene_file", "scene", "runtime_source_file", "rooms_file", "rooms",
	"geometry_file", "geometry" };
const KeyList k_Animation = { "animation_file", "commands_file", "file_path" };
const KeyList k_Audio = { "file_path" };
const KeyList k_Music = { "music_file", "midi_file", "track_file", "file_path" };
const KeyList k_Texture = { "texture_file", "file_path", "texture" };
const KeyList k_Font = { "font_file", "glyphs_file", "metrics_file", "file_path", "font" };
const KeyList k_Lang = { "strings_file", "strings", "file_path" };
const KeyList k_Material = { "material_file", "texture_archive", "texture_file", "effect_archive", "file_path" };
const KeyList k_Effect = { "effect_file", "behavior_graph", "graph", "texture_archive", "audio_archive", "file_path" };
const KeyList k_Metadata = { "file_path", "model_file", "texture_file", "theme_file", "swatches_file",
	"material_archive", "texture_archive", "rules_file", "scenario_archive", "ui_archive", "font_archive",
	"audio_archive", "music_archive", "effect_archive", "objectives_file", "briefing_file", "mission_graph_file",
	"graph" };
const KeyList k_Map = { "pads_file", "setup_file", "collision_file", "material_file", "texture_file",
	"texture_manifest_file", "blender_scene_file", "visual_scene_file", "visual_material_file",
	"visual_materials_file" };
const KeyList k_ScenarioOptional = { "collision_file", "collision_source_file", "collision_source", "objects_file",
	"setup_fields_file", "objectives_file", "tiles_file", "pads_file", "spawns_file", "volumes_file",
	"navigation_file", "waypoints_file", "waygroups_file", "covers_file", "paths_file", "level_graph_file",
	"material_file", "texture_file", "texture_manifest_file", "blender_scene_file", "visual_scene_file",
	"visual_material_file", "visual_materials_file", "visual_source_file" };
// The same keys as k_ScenarioOptional plus portals_file and ai_lists_file, which are therefore
// checked inside typed archives but not in scenario folders. A new scenario key usually belongs in
// both lists.
const KeyList k_ScenarioOptionalTyped = { "collision_file", "collision_source_file", "collision_source",
	"portals_file", "objects_file", "setup_fields_file", "ai_lists_file", "objectives_file", "tiles_file",
	"pads_file", "spawns_file", "volumes_file", "navigation_file", "waypoints_file", "waygroups_file", "covers_file",
	"paths_file", "level_graph_file", "material_file", "texture_file", "texture_manifest_file", "blender_scene_file",
	"visual_scene_file", "visual_material_file", "visual_materials_file", "visual_source_file" };
// As a required list this switches the required check off altogether; as an optional list it
// checks nothing.
const KeyList k_None = {};

// Paths are relative to the member folder. Each leaf needs a template, or packing a member that
// lacks the file stops with -7.
const std::vector<const char *> k_MapSidecars = { "pads.ini", "setup.ini" };
const std::vector<const char *> k_ScenarioSidecars = { "portals.json", "pads.json", "spawns.json", "volumes.json",
	"objects.json", "setup.fields.json", "ai/ailists.json", "objectives.json", "navigation/waypoints.json",
	"navigation/waygroups.json", "navigation/covers.json", "navigation/paths.json", "navigation.ini",
	"level.graph.json" };
const std::vector<const char *> k_NoSidecars = {};

// Ties a folder to the descriptor each of its member folders must hold. The lists are held by
// reference, so they have to be objects that live as long as the table, like the constants above.
struct Family {
	const char *folder;
	const char *descriptor;
	const char *kind;
	const KeyList &required;
	const KeyList &optional;
	const std::vector<const char *> &sidecars;
};

// Rows are checked from top to bottom and the first failure ends the pack. A folder may be nested,
// as in "audio/sfx", and two folders may share a descriptor, as "botprofiles" and "bot_profiles"
// do.
const Family k_Families[] = {
	{ "weapons", "weapon.ini", "weapon", k_Model, k_None, k_NoSidecars },
	{ "projectiles", "projectile.ini", "projectile", k_Behaviour, k_None, k_NoSidecars },
	{ "entities", "entity.ini", "entity", k_Behaviour, k_None, k_NoSidecars },
	{ "materials", "material.ini", "material", k_None, k_Material, k_NoSidecars },
	{ "textures", "texture.ini", "texture", k_Texture, k_None, k_NoSidecars },
	{ "skins", "skin.ini", "skin", k_None, k_Metadata, k_NoSidecars },
	{ "characters", "character.ini", "character", k_Character, k_None, k_NoSidecars },
	{ "characters/heads", "head.ini", "head", k_Model, k_None, k_NoSidecars },
	{ "characters/bodies", "body.ini", "body", k_Model, k_None, k_NoSidecars },
	{ "maps", "arena.ini", "arena", k_Arena, k_Map, k_MapSidecars },
	{ "scenarios", "scenario.ini", "scenario", k_ScenarioRequired, k_ScenarioOptional, k_ScenarioSidecars },
	{ "props", "prop.ini", "prop", k_Behaviour, k_None, k_NoSidecars },
	{ "vehicles", "vehicle.ini", "vehicle", k_Behaviour, k_None, k_NoSidecars },
	{ "missions", "mission.ini", "mission", k_None, k_Metadata, k_NoSidecars },
	{ "gamemodes", "gamemode.ini", "gamemode", k_None, k_Metadata, k_NoSidecars },
	{ "botprofiles", "botprofile.ini", "botprofile", k_None, k_Metadata, k_NoSidecars },
	{ "bot_profiles", "botprofile.ini", "botprofile", k_None, k_Metadata, k_NoSidecars },
	{ "effects", "effect.ini", "effect", k_None, k_Effect, k_NoSidecars },
	{ "hud", "hud.ini", "hud", k_None, k_Metadata, k_NoSidecars },
	{ "themes", "theme.ini", "theme", k_None, k_Metadata, k_NoSidecars },
	{ "audio/sfx", "sound.ini", "sfx", k_Audio, k_None, k_NoSidecars },
	{ "audio/voice", "voice.ini", "voice", k_Audio, k_None, k_NoSidecars },
	{ "audio/music", "music.ini", "music", k_Music, k_None, k_NoSidecars },
	{ "ui", "ui.ini", "ui", k_Texture, k_None, k_NoSidecars },
	{ "fonts", "font.ini", "font", k_Font, k_None, k_NoSidecars },
	{ "lang", "lang.ini", "lang", k_Lang, k_None, k_NoSidecars },
	{ "animations/weapon", "animation.ini", "animation", k_Animation, k_None, k_NoSidecars },
	{ "animations/character", "animation.ini", "animation", k_Animation, k_None, k_NoSidecars },
};

/* Checks one value; fn resolves it and returns 0 or a failure code. */
typedef s32 (*ValueCheck)(void *user, const char *desc, const char *key, const char *value);

} // namespace

/* Not absolute, no drive letter, no ".." component; then the shared outside-name rules. */
static bool s_relativeSourcePathIsSafe(const char *v, bool allowNested)
{
	if (!v || !v[0] || v[0] == '/' || v[0] == '\\') {
		return false;
	}
	// "C:scene.glb" is refused here although it holds no slash, because on Windows it would leave
	// the mod folder.
	if (((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z')) && v[1] == ':') {
		return false;
	}
	// The shared check gets one separator form, so "..\\x" is judged as "../x". The caller's value
	// itself is not changed.
	std::string n(v);
	for (char &c : n) {
		if (c == '\\') {
			c = '/';
		}
	}
	// "::" separates an archive from a name inside it. Both callers in this file pass false, so a
	// source value cannot reach into a nested archive.
	if (!allowNested && n.find("::") != std::string::npos) {
		return false;
	}
	return fsOutsideNameCheck(n.c_str(), 0, nullptr) != 0;
}

/* Required keys: first non-empty value wins; then every non-empty optional value. */
template <typename Check>
static s32 s_checkKeys(const ini_section &ini, const KeyList &required, const KeyList &optional, Check check)
{
	// check receives the key, its value and whether it is required, and returns 0 to go on; any
	// other result ends the run and is passed to the caller.
	if (!required.empty()) {
		// If no key has a value, check runs with the first key and an empty string, so the error
		// names the preferred setting. With k_Model, a lone model = gun.glb gives check("model",
		// "gun.glb", true); with neither key set it gives check("model_file", "", true).
		const char *key = required[0];
		const char *value = "";
		for (const char *k : required) {
			const char *v = iniGet(&ini, k, "");
			if (v[0]) {
				key = k;
				value = v;
				// Later alternatives are not looked at once one has a value, even if they are also
				// set.
				break;
			}
		}
		s32 rc = check(key, value, true);
		if (rc != 0) {
			return rc;
		}
	}
	for (const char *k : optional) {
		const char *v = iniGet(&ini, k, "");
		if (v[0]) {
			s32 rc = check(k, v, false);
			if (rc != 0) {
				return rc;
			}
		}
	}
	return 0;
}

// Works on the name alone and needs no file. Both descriptor checks run it before looking the
// target up, so a forbidden name is reported as such even when the file does not exist.
static s32 s_checkForbiddenTarget(const char *desc, const char *key, const std::string &resolved)
{
	if (assetArchiveEntryIsForbiddenBinPayload(resolved.c_str())) {
		return s_fail(-6, "%s points at forbidden authored .bin payload for %s: %s", desc, key, resolved.c_str());
	}
	if (s_endsWithNoCase(resolved, ".tsv")) {
		return s_fail(-6, "%s points at forbidden public .tsv payload for %s: %s", desc, key, resolved.c_str());
	}
	return 0;
}

// Checks a descriptor on disk: it parses the INI, finds the folder that bare file names belong to,
// then requires each checked value to name a regular file in the mod.
static s32 s_validateDescriptorSources(const std::string &root, const std::string &descRel, const KeyList &required,
	const KeyList &optional)
{
	ini_section ini;
	if (!iniParse((root + "/" + descRel).c_str(), &ini)) {
		return s_fail(-6, "Malformed INI descriptor: %s", descRel.c_str());
	}
	size_t slash = descRel.find_last_of('/');
	std::string base = slash == std::string::npos ? "" : descRel.substr(0, slash);
	// A typed archive's descriptor reads its sources from the folder named after the archive.
	if (assetArchivePathIsTyped(descRel.c_str())) {
		// For a typed path "audio/song.qvsong" the stem is "song" and the folder tried is
		// "audio/song". If that folder does not exist, sources are read from "audio" beside the
		// archive.
		std::string stem = descRel.substr(slash == std::string::npos ? 0 : slash + 1);
		stem = stem.substr(0, stem.find_last_of('.'));
		std::string beside = base.empty() ? stem : base + "/" + stem;
		if (platPathType((root + "/" + beside).c_str()) == PLAT_PATH_DIR) {
			base = beside;
		}
	}
	const char *desc = descRel.c_str();
	return s_checkKeys(ini, required, optional, [&](const char *key, const char *value, bool isRequired) -> s32 {
		if (!value[0]) {
			return isRequired ? s_fail(-6, "%s is missing required source setting %s", desc, key) : 0;
		}
		if (!s_relativeSourcePathIsSafe(value, false)) {
			return s_fail(-6, "%s uses unsafe source path for %s: %s", desc, key, value);
		}
		std::string v(value);
		for (char &c : v) {
			if (c == '\\') {
				c = '/';
			}
		}
		// A value with a separator counts from the mod root; a bare name counts from the
		// descriptor's folder. In "weapons/gun/weapon.ini", "gun.glb" means "weapons/gun/gun.glb",
		// while "textures/a.png" means that path below the root.
		std::string resolved = (strchr(value, '/') || strchr(value, '\\') || base.empty()) ? v : base + "/" + v;
		s32 rc = s_checkForbiddenTarget(desc, key, resolved);
		if (rc != 0) {
			return rc;
		}
		// A folder of that name is not enough; it is reported as a missing source file.
		if (platPathType((root + "/" + resolved).c_str()) != PLAT_PATH_FILE) {
			return s_fail(-6, "%s references missing source file for %s: %s", desc, key, resolved.c_str());
		}
		return 0;
	});
}

// [SECTION] typed archives

static void s_typedKeys(asset_type_e type, const std::string &path, const KeyList **req, const KeyList **opt)
{
	*req = &k_None;
	*opt = &k_None;
	// The outputs start as k_None, so a type without a case has no source keys to check and the
	// callers never see a null list.
	switch (type) {
	case ASSET_CHARACTER: *req = &k_Character; break;
	case ASSET_WEAPON: case ASSET_PROP: case ASSET_VEHICLE: case ASSET_BODY: case ASSET_HEAD: case ASSET_MODEL:
		*req = &k_ModelTyped;
		break;
	case ASSET_PROJECTILE: case ASSET_ENTITY: *req = &k_Behaviour; break;
	case ASSET_MISSION: case ASSET_GAMEMODE: case ASSET_HUD: case ASSET_BOT_PROFILE: case ASSET_THEME:
		*opt = &k_Metadata;
		break;
	case ASSET_UI: case ASSET_TEXTURE: *req = &k_Texture; break;
	case ASSET_ARENA: *req = &k_Arena; *opt = &k_Map; break;
	case ASSET_ANIMATION: *req = &k_Animation; break;
	// Songs and sounds share one asset type, so only the file extension can tell which keys apply.
	case ASSET_AUDIO: *req = s_endsWithNoCase(path, ".qvsong") ? &k_Music : &k_Audio; break;
	case ASSET_EFFECT: *opt = &k_Effect; break;
	case ASSET_LANG: *req = &k_Lang; break;
	case ASSET_MATERIAL: *opt = &k_Material; break;
	case ASSET_FONT: *req = &k_Font; break;
	case ASSET_SCENARIO: *req = &k_ScenarioRequired; *opt = &k_ScenarioOptionalTyped; break;
	default: break;
	}
}

// Validates the archive as a whole first, then opens it and checks that the sources its inner
// descriptor names are entries of the same archive. Names that are neither deprecated nor typed
// pass with 0.
static s32 s_validateTypedQvDescriptorFile(const std::string &root, const std::string &rel)
{
	const char *name = rel.c_str();
	if (assetArchivePathIsDeprecated(name)) {
		return s_fail(-6, "Deprecated .qvwpn files are not allowed in typed asset archives or .qvmod transport archives: %s",
			name);
	}
	if (!assetArchivePathIsTyped(name)) {
		return 0;
	}
	std::string full = root + "/" + rel;
	char err[512] = "";
	if (assetArchiveValidateFile(full.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)) != 0) {
		return s_fail(-6, "%s", err[0] ? err : "typed asset archive validation failed");
	}
	// From here on each way out has to close arc.
	mod_archive_t *arc = modArchiveOpen(full.c_str());
	if (!arc) {
		return s_fail(-6, "%s is not a zip-openable typed asset archive", name);
	}
	const char *descName = nullptr;
	s32 idx = assetArchiveFindDescriptorEntry(arc, full.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, &descName);
	if (idx < 0) {
		const char *expected = assetArchiveDescriptorForPath(full.c_str());
		modArchiveClose(arc);
		return s_fail(-6, "%s is missing its internal descriptor %s", name, expected ? expected : "(descriptor)");
	}
	u32 size = 0;
	char *text = (char *)modArchiveExtractAlloc(arc, idx, &size);
	if (!text) {
		modArchiveClose(arc);
		return s_fail(-6, "%s internal descriptor could not be read", name);
	}
	ini_section ini;
	s32 parsed = iniParseBuffer(name, text, size, &ini);
	// The extracted text belongs to this function and is released before the parse result is
	// tested, so both outcomes free it. The archive stays open because the key check looks up
	// entries in it.
	free(text);
	if (!parsed) {
		modArchiveClose(arc);
		return s_fail(-6, "%s internal descriptor is malformed", name);
	}
	const KeyList *req, *opt;
	s_typedKeys(assetArchiveTypeForPath(name), rel, &req, &opt);
	s32 rc = s_checkKeys(ini, *req, *opt, [&](const char *key, const char *value, bool isRequired) -> s32 {
		if (!value[0]) {
			return isRequired ? s_fail(-6, "%s is missing required internal archive setting %s", name, key) : 0;
		}
		if (!s_relativeSourcePathIsSafe(value, false)) {
			return s_fail(-6, "%s uses unsafe internal archive path for %s: %s", name, key, value);
		}
		s32 frc = s_checkForbiddenTarget(name, key, value);
		if (frc != 0) {
			return frc;
		}
		// The value is looked up as written, as a full entry name from the archive's root. Unlike
		// folder descriptors, a bare name is not joined to the descriptor's own folder.
		if (modArchiveFindEntry(arc, value) < 0) {
			return s_fail(-6, "%s references missing internal archive file for %s: %s", name, key, value);
		}
		return 0;
	});
	// The result is kept in rc so that this one close serves both a passed and a failed key check.
	modArchiveClose(arc);
	return rc;
}

// [SECTION] layout

static s32 s_validateFamilies(const WalkCtx &ctx, u32 *generated)
{
	// Each member folder goes through the same order: descriptor template, sidecar templates, then
	// the source check. The check must come last because it parses the descriptor and may look for
	// files that were only just written.
	for (const Family &fam : k_Families) {
		std::string famDir = ctx.root + "/" + fam.folder;
		// A mod need not have every family; absent ones are skipped without a message.
		if (platPathType(famDir.c_str()) != PLAT_PATH_DIR) {
			continue;
		}
		std::vector<ModDirEntry> members;
		if (modDirListSorted(famDir.c_str(), &members) != 0) {
			return s_fail(-4, "Could not scan canonical family folder %s", famDir.c_str());
		}
		bool isCharacters = strcmp(fam.folder, "characters") == 0;
		for (const ModDirEntry &m : members) {
			// Only real subfolders count as members. A loose file directly in a family folder gets
			// no descriptor check here, though the walk still lists it for packing.
			if (m.name[0] == '.' || m.type != PLAT_PATH_DIR) {
				if (m.type == PLAT_PATH_LINK) {
					sysLogPrintf(LOG_WARNING, "MODPACK.QVMOD: skipping symbolic link %s/%s", famDir.c_str(), m.name.c_str());
				}
				continue;
			}
			// "heads" and "bodies" are families of their own, checked by their rows.
			if (isCharacters && (m.name == "heads" || m.name == "bodies")) {
				continue;
			}
			std::string memberRel = std::string(fam.folder) + "/" + m.name;
			std::string descRel = memberRel + "/" + fam.descriptor;
			s32 rc = s_writeTemplateIfMissing(ctx.root, descRel, fam.kind);
			if (rc < 0) {
				return rc;
			}
			*generated += (u32)rc;
			for (const char *sidecar : fam.sidecars) {
				// The template lookup needs the leaf: for "ai/ailists.json" the file is written in
				// "ai" but looked up as "ailists.json". A scenario folder with nothing in it can
				// gain 15 files, its descriptor and 14 sidecars.
				const char *leaf = strrchr(sidecar, '/');
				rc = s_writeTemplateIfMissing(ctx.root, memberRel + "/" + sidecar, leaf ? leaf + 1 : sidecar);
				if (rc < 0) {
					return rc;
				}
				*generated += (u32)rc;
			}
			rc = s_validateDescriptorSources(ctx.root, descRel, fam.required, fam.optional);
			if (rc != 0) {
				return rc;
			}
		}
	}
	return 0;
}

// Runs from cheap to costly: names, then typed archives, then families. Only the last pass writes
// to the mod folder, so a mod refused by the first two gains no template files.
static s32 s_validateExternalFolderLayout(const WalkCtx &ctx)
{
	// This list is taken before templates are written and does not hold them, so it must not be
	// reused for packing.
	std::vector<WalkFile> files;
	std::string failedDir;
	if (s_walk(ctx, "", 0, &files, &failedDir) != 0) {
		return s_fail(-4, "Could not scan source folder %s", failedDir.c_str());
	}
	for (const WalkFile &f : files) {
		if (s_endsWithNoCase(f.rel, ".qvwpn")) {
			return s_fail(-6,
				"Deprecated .qvwpn files are not allowed in typed asset archives or .qvmod transport archives: %s",
				f.rel.c_str());
		}
		if (assetArchiveEntryIsForbiddenBinPayload(f.rel.c_str())) {
			return s_fail(-6, "Authored .bin files are not allowed in mod content or .qvmod transport archives: %s",
				f.rel.c_str());
		}
		if (s_endsWithNoCase(f.rel, ".tsv")) {
			return s_fail(-6, "Public .tsv files are not allowed in mod content or .qvmod transport archives: %s",
				f.rel.c_str());
		}
	}
	u32 typed = 0;
	for (const WalkFile &f : files) {
		if (assetArchivePathIsTyped(f.rel.c_str()) || assetArchivePathIsDeprecated(f.rel.c_str())) {
			s32 rc = s_validateTypedQvDescriptorFile(ctx.root, f.rel);
			if (rc != 0) {
				return rc;
			}
			typed++;
		}
	}
	u32 generated = 0;
	s32 rc = s_validateFamilies(ctx, &generated);
	// Reported before rc is tested, because templates written ahead of a failure stay on disk and
	// the user should know about them.
	if (generated) {
		sysLogPrintf(LOG_NOTE, "MODPACK.QVMOD: generated %u missing INI template(s) before packing", generated);
	}
	if (rc != 0) {
		return rc;
	}
	if (typed) {
		sysLogPrintf(LOG_NOTE, "MODPACK.QVMOD: validated %u typed .qv* content descriptor(s) before packing", typed);
	}
	return 0;
}

// [SECTION] comment mirror

/* The raw text of the first "key": "value" pair; false when none (or the key holds no string). */
static bool s_findJsonStringValue(const char *text, const char *key, std::string *out)
{
	// Scans quoted strings in order instead of parsing JSON, so nesting is ignored and the first
	// matching key at any depth is used.
	size_t keyLen = strlen(key);
	const char *p = text;
	while ((p = strchr(p, '"')) != nullptr) {
		const char *s = ++p;
		while (*p && *p != '"') {
			// An escape is stepped over as a pair, so \" does not end the string. Testing p[1]
			// keeps a backslash at the end of the text from carrying p past the terminator.
			p += (*p == '\\' && p[1]) ? 2 : 1;
		}
		if (!*p) {
			return false;
		}
		bool match = (size_t)(p - s) == keyLen && memcmp(s, key, keyLen) == 0;
		p++;
		if (!match) {
			continue;
		}
		const char *q = p;
		while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') {
			q++;
		}
		// A string without a colon after it is a value, not a key. In {"kind":"name","name":"X"}
		// the first "name" is followed by a comma and passed over, and the second yields X.
		if (*q != ':') {
			continue;
		}
		q++;
		while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') {
			q++;
		}
		if (*q != '"') {
			return false;
		}
		const char *v = ++q;
		while (*q && *q != '"') {
			q += (*q == '\\' && q[1]) ? 2 : 1;
		}
		// Escapes are not decoded; the caller gets the bytes between the quotes.
		out->assign(v, (size_t)(q - v));
		return true;
	}
	return false;
}

// Builds a small JSON object from the manifest for the archive comment. A manifest with name "A"
// and version "1" gives {"name":"A","version":"1"}; a null manifest or one without these fields
// gives {}.
void modpackQvmodCommentMirror(const char *manifest, char *out, u32 cap)
{
	if (!out || cap == 0) {
		return;
	}
	std::string name, creator, version, json = "{";
	bool hasName = manifest && s_findJsonStringValue(manifest, "name", &name);
	// "author" is tried only when "creator" yields no string, and the result is written under
	// "creator" either way.
	bool hasCreator = manifest && (s_findJsonStringValue(manifest, "creator", &creator) ||
		s_findJsonStringValue(manifest, "author", &creator));
	bool hasVersion = manifest && s_findJsonStringValue(manifest, "version", &version);
	auto add = [&](const char *key, std::string value, size_t cut) {
		// The limit counts bytes before escaping, so the written field can be longer than cut.
		if (value.size() > cut) {
			value.resize(cut);
		}
		// json starts as "{", so a size above 1 means a field is already there and a comma is due.
		if (json.size() > 1) {
			json += ",";
		}
		json += std::string("\"") + key + "\":\"";
		for (char c : value) {
			if (c == '"' || c == '\\') {
				json += '\\';
				json += c;
			} else if ((unsigned char)c < 0x20) {
				char esc[8];
				snprintf(esc, sizeof(esc), "\\u%04x", (unsigned)(unsigned char)c);
				json += esc;
			} else {
				json += c;
			}
		}
		json += "\"";
	};
	if (hasName) {
		add("name", name, 200);
	}
	if (hasCreator) {
		add("creator", creator, 100);
	}
	if (hasVersion) {
		add("version", version, 64);
	}
	json += "}";
	snprintf(out, cap, "%s", json.c_str());
}

// [SECTION] packing

s32 modpackQvmodFromFolder(const char *src_folder, const char *out_path)
{
	// Cleared before anything else, so a caller does not read the message of an earlier pack.
	s_qvmodLastError[0] = '\0';
	if (!src_folder || !src_folder[0] || !out_path || !out_path[0]) {
		return s_fail(-1, "Missing source folder or output path");
	}
	WalkCtx ctx;
	ctx.root = src_folder;
	// "mods/foo//" becomes "mods/foo", which keeps joined paths free of double slashes. The size
	// test keeps "/" from becoming empty.
	while (ctx.root.size() > 1 && ctx.root.back() == '/') {
		ctx.root.pop_back();
	}
	char canon[4096];
	ctx.canonRoot = platRealPath(ctx.root.c_str(), canon, sizeof(canon)) ? canon : ctx.root;
	ctx.canonOut = s_canonicalTarget(out_path);
	ctx.canonOutTmp = ctx.canonOut + ".tmp";

	std::string manifestPath = ctx.root + "/mod.json";
	char *manifest = nullptr;
	u64 manifestSize = 0;
	// Read before the layout check although it is only used for the comment at the end: a folder
	// without a usable mod.json fails here, before templates are written into it.
	s32 rr = modFileReadAll(manifestPath.c_str(), MODMGR_MANIFEST_MAX_BYTES, &manifest, &manifestSize);
	if (rr == MODREAD_MISSING) {
		return s_fail(-2, "mod.json not found in folder root: %s", ctx.root.c_str());
	}
	if (rr == MODREAD_TOO_LARGE || (rr == MODREAD_OK && manifestSize < 1)) {
		free(manifest);
		return s_fail(-3, "mod.json is empty or too large: %s", manifestPath.c_str());
	}
	if (rr == MODREAD_NOMEM) {
		return s_fail(-4, "Could not allocate memory for mod.json");
	}
	if (rr != MODREAD_OK) {
		return s_fail(-4, "Could not read mod.json: %s", manifestPath.c_str());
	}
	// The copy takes its length from manifestSize and supplies the terminator that the comment
	// scanner relies on.
	std::string manifestText(manifest, (size_t)manifestSize);
	free(manifest);

	// May create files in the source folder, so it has to finish before the packing walk below.
	s32 rc = s_validateExternalFolderLayout(ctx);
	if (rc != 0) {
		return rc;
	}
	// Opened only after the layout has passed, so a refused mod starts no archive. From here until
	// the finish, each failure must abort the writer.
	mod_archive_writer_t *w = modArchiveBegin(out_path);
	if (!w) {
		return s_fail(-1, "Could not open destination archive: %s", out_path);
	}
	std::vector<WalkFile> files;
	std::string failedDir;
	// A second walk, needed to pick up the templates that the layout check has just written.
	if (s_walk(ctx, "", 0, &files, &failedDir) != 0) {
		modArchiveAbort(w);
		return s_fail(-4, "Could not pack source folder: %s", failedDir.c_str());
	}
	u64 total = 0;
	for (const WalkFile &f : files) {
		// A size of zero or below adds nothing; converted to u64, a negative one would become huge
		// and trip the limit.
		total += f.size > 0 ? (u64)f.size : 0;
		// Counts source bytes, not packed ones, and runs before the file is added. A total of
		// exactly 0xFFFFFFFF still passes; one byte more gives -5.
		if (total > 0xFFFFFFFFull) {
			modArchiveAbort(w);
			return s_fail(-5, "Source folder exceeds 4 GiB while adding %s", f.rel.c_str());
		}
		if (modArchiveAddFileDisk(w, f.rel.c_str(), (ctx.root + "/" + f.rel).c_str()) != MODARCHIVE_OK) {
			modArchiveAbort(w);
			return s_fail(-4, "Could not add archive entry %s", f.rel.c_str());
		}
	}
	char comment[1024];
	modpackQvmodCommentMirror(manifestText.c_str(), comment, sizeof(comment));
	// Has to be set before the finish call, which completes the archive.
	modArchiveSetComment(w, comment);
	if (modArchiveFinish(w) != MODARCHIVE_OK) {
		return s_fail(-4, "Could not finish archive: %s", out_path);
	}
	return 0;
}

// Packs from memory instead of a folder: no templates are written and no family folders are
// checked. The manifest is passed separately and stored as "mod.json".
s32 modpackQvmodWriteSingle(const char *out_path, const char *manifest_json, u32 manifest_len,
	const modpack_entry_t *entries, s32 entry_count)
{
	s_qvmodLastError[0] = '\0';
	if (!out_path || !out_path[0] || !manifest_json) {
		return s_fail(-1, "Missing output path or manifest");
	}
	if (entry_count > 0 && !entries) {
		return s_fail(-1, "Entry list is missing");
	}
	// All entries are checked before the output is opened, so a refused one leaves no partial
	// archive. A count of zero or less is accepted and gives an archive with just the manifest.
	for (s32 i = 0; i < entry_count; i++) {
		const modpack_entry_t &e = entries[i];
		// Nameless entries are skipped without an error; the writing loop below must use the same
		// test, or it would add entries that were not checked.
		if (!e.entry_name || !e.entry_name[0]) {
			continue;
		}
		std::string n(e.entry_name);
		if (s_endsWithNoCase(n, ".qvwpn")) {
			return s_fail(-6,
				"Deprecated .qvwpn files are not allowed in typed asset archives or .qvmod transport archives: %s",
				e.entry_name);
		}
		if (assetArchiveEntryIsForbiddenBinPayload(e.entry_name)) {
			return s_fail(-6, "Authored .bin files are not allowed in mod content or .qvmod transport archives: %s",
				e.entry_name);
		}
		if (s_endsWithNoCase(n, ".tsv")) {
			return s_fail(-6, "Public .tsv files are not allowed in mod content or .qvmod transport archives: %s",
				e.entry_name);
		}
		// Typed entries without bytes skip the content checks, since there is nothing to open.
		if (assetArchivePathIsTyped(e.entry_name) && e.len > 0 && e.data) {
			char err[512] = "";
			if (assetArchiveValidateBytes(e.data, e.len, e.entry_name, ASSET_ARCHIVE_VALIDATE_RELEASE, err,
					sizeof(err)) != 0) {
				return s_fail(-6, "%s", err[0] ? err : "typed asset archive validation failed");
			}
			char inner[512] = "";
			// Looks inside the nested archive as well; a result above 0 means a match, and its
			// name is reported after "::".
			if (modArchiveMemFindForbiddenBinPayload(e.data, e.len, inner, sizeof(inner)) > 0) {
				return s_fail(-6, "Authored .bin files are not allowed inside typed asset archives: %s::%s",
					e.entry_name, inner);
			}
		}
	}
	mod_archive_writer_t *w = modArchiveBegin(out_path);
	if (!w) {
		return s_fail(-1, "Could not open destination archive: %s", out_path);
	}
	if (modArchiveAddFileMem(w, "mod.json", manifest_json, manifest_len) != MODARCHIVE_OK) {
		modArchiveAbort(w);
		return s_fail(-4, "Could not write mod.json into archive");
	}
	for (s32 i = 0; i < entry_count; i++) {
		const modpack_entry_t &e = entries[i];
		if (!e.entry_name || !e.entry_name[0]) {
			continue;
		}
		if (modArchiveAddFileMem(w, e.entry_name, e.data, e.len) != MODARCHIVE_OK) {
			modArchiveAbort(w);
			return s_fail(-4, "Could not write archive entry: %s", e.entry_name);
		}
	}
	// The manifest comes with a length and need not be terminated, while the scanner stops at a
	// zero byte; the copy provides one.
	std::string text(manifest_json, manifest_len);
	char comment[1024];
	modpackQvmodCommentMirror(text.c_str(), comment, sizeof(comment));
	modArchiveSetComment(w, comment);
	if (modArchiveFinish(w) != MODARCHIVE_OK) {
		return s_fail(-4, "Could not finish archive: %s", out_path);
	}
	return 0;
}
