/*
 * Metadata family walker.
 *
 * Fourteen families of small typed archives (characters, skins, props,
 * vehicles, missions, game modes, bot profiles, HUD elements, effects,
 * materials, themes, and a second pass over arenas, bodies and heads) name
 * the members holding each part of an asset. Each family's folder goes
 * through the shared kind scan; its registration fills the family's entry
 * fields with member paths ("archive::member") and a few values. The
 * registration function takes no family argument: it finds the family by
 * the archive's `qv_kind`, which the walk has already matched to it.
 */
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "assetcatalog.h"
#include "assetcatalog_internal.h"
#include "loaderwalker_internal.h"
#include "system.h"

namespace {

// One row per family. The kind, subdir and ext strings go into the walker step, while type,
// fallback_member and primary_keys drive registration. primary_keys must end in a null pointer
// because s_registerMeta loops until it meets one, so a row can hold at most six keys; the theme
// row already holds six and leaves the seventh slot as its terminator.
struct meta_walker_desc_t {
	asset_type_e type;
	const char *kind;
	const char *subdir;
	const char *ext;
	const char *fallback_member;
	const char *primary_keys[7];
};

// Row order is the order in which the steps are built, and key order within a row is priority: the
// first key with non-empty text names the entry's primary file. A new row also needs a matching
// case in applyTypeFields, or its entries get a primary file but no type-specific fields.
const meta_walker_desc_t s_MetaFamilies[] = {
	{ASSET_ARENA, "arena", "arenas", ".qvarena", "arena.ini", {"scenario_archive"}},
	{ASSET_CHARACTER, "character", "characters", ".qvcharacter", "character.ini",
		{"body_archive", "head_archive", "portrait_file"}},
	{ASSET_BODY, "body", "bodies", ".qvbody", "body.ini", {"mesh_archive", "hand_archive"}},
	{ASSET_HEAD, "head", "heads", ".qvhead", "head.ini", {"mesh_archive"}},
	{ASSET_SKIN, "skin", "skins", ".qvskin", "skin.ini",
		{"skin_file", "swatches_file", "material_archive", "texture_archive"}},
	{ASSET_PROP, "prop", "props", ".qvprop", "prop.ini", {"model_file", "prop_file", "behavior_graph"}},
	{ASSET_VEHICLE, "vehicle", "vehicles", ".qvvehicle", "vehicle.ini", {"model_file", "behavior_graph", "physics_file"}},
	{ASSET_MISSION, "mission", "missions", ".qvmission", "mission.ini",
		{"mission_graph_file", "objectives_file", "briefing_file", "scenario_archive"}},
	{ASSET_GAMEMODE, "gamemode", "gamemodes", ".qvgamemode", "rules.json", {"rules_file"}},
	{ASSET_BOT_PROFILE, "botprofile", "botprofiles", ".qvbotprofile", "profile.json", {"profile_file"}},
	{ASSET_HUD, "hud", "hud", ".qvhud", "layout.json", {"layout_file", "texture_file"}},
	{ASSET_EFFECT, "effect", "effects", ".qveffect", "effect.graph.json",
		{"effect_file", "behavior_graph", "timeline_file", "timeline"}},
	{ASSET_MATERIAL, "material", "materials", ".qvmaterial", "material.json",
		{"material_file", "file_path", "texture_archive", "effect_archive"}},
	{ASSET_THEME, "theme", "themes", ".qvtheme", "theme.json",
		{"theme_file", "ui_archive", "font_archive", "audio_archive", "music_archive", "effect_archive"}},
};

// Maps a spelled-out name to its stored number. Tables of this type end with a null name, which is
// where Meta::named stops.
struct Named {
	const char *name;
	s32 value;
};

const Named k_GameModes[] = {{"combat", 0}, {"hold_the_briefcase", 1}, {"hacker_central", 2}, {"pop_a_cap", 3},
	{"king_of_the_hill", 4}, {"capture_the_case", 5}, {nullptr, 0}};
const Named k_BotTypes[] = {{"general", 0}, {"peace", 1}, {"shield", 2}, {"rocket", 3}, {"kaze", 4}, {"fist", 5},
	{"prey", 6}, {"coward", 7}, {"judge", 8}, {"feud", 9}, {"speed", 10}, {"turtle", 11}, {"venge", 12},
	{nullptr, 0}};
const Named k_BotDifficulties[] = {{"meat", 0}, {"easy", 1}, {"normal", 2}, {"hard", 3}, {"velnar", 4}, {"vantis", 5},
	{nullptr, 0}};

// A view over one archive's envelope text for the duration of one registration. It owns nothing:
// source points at a local buffer in s_registerMeta, so its text has to be copied into entry
// fields and the pointer itself must not be kept.
struct Meta {
	const char *text;
	u32 len;
	const char *archive;
	const char *source;

	bool has(const char *key) const
	{
		const char *v;
		u32 l;
		return loaderWalkerEnvelopeStr(text, len, key, &v, &l) != 0;
	}
	// The fallback applies when the reader reports failure for the key; an explicit 0 that reads
	// successfully is returned as 0.
	s32 integer(const char *key, s32 fallback) const
	{
		s64 v = 0;
		return loaderWalkerEnvelopeInt(text, len, key, &v) ? (s32)v : fallback;
	}
	// Turns the member name stored under a key into a path inside this archive. The output is
	// emptied first, and an empty name counts as absent, so it is rejected before any path is
	// built.
	bool memberOf(const char *key, char *out, u32 n) const
	{
		char m[1025];
		out[0] = '\0';
		return loaderWalkerEnvelopeStrCopy(text, len, key, m, sizeof(m)) && m[0]
			&& loaderWalkerArchiveMemberPath(archive, m, out, n);
	}
	// Emptied, then the first key giving a member path, else (with useSource) the source path.
	void fill(char *field, u32 size, const char *k1, const char *k2 = nullptr, const char *k3 = nullptr,
			bool useSource = false) const
	{
		field[0] = '\0';
		char p[1100];
		for (const char *k : {k1, k2, k3}) {
			if (k && memberOf(k, p, sizeof(p))) {
				catalogCopyText(field, size, p, SIZE_MAX);
				return;
			}
		}
		if (useSource) {
			// The source path is cut to 127 characters plus the terminator even when the field is
			// larger; paths found through a key do not pass through this cap.
			snprintf(field, size < 128 ? size : 128, "%s", source);
		}
	}
	// The name key takes precedence over the integer key, even when the name is unknown. With
	// mode_key "pop_a_cap" the result is 3; with mode_key "foo" and mode_id 4 it is the fallback,
	// because mode_id is read only if mode_key cannot be. The integer is not checked against the
	// table, so mode_id 42 comes back as 42.
	s32 named(const char *nameKey, const char *intKey, s32 fallback, const Named *table) const
	{
		char name[64];
		if (loaderWalkerEnvelopeStrCopy(text, len, nameKey, name, sizeof(name))) {
			for (const Named *t = table; name[0] && t->name; t++) {
				if (!strcmp(t->name, name)) {
					return t->value;
				}
			}
			return fallback;
		}
		return integer(intKey, fallback);
	}
};

// Passes sizeof(field), so the field must be a char array and not a pointer, and a Meta called m
// must be in scope.
#define FILL(field, ...) m.fill(field, sizeof(field), __VA_ARGS__)

// Writes the part of ext that matches the entry's type, so the type must already be set and agree
// with the family. Optional fields filled through FILL end up empty when their keys are missing,
// which clears old text when a bundled entry is registered again.
void applyTypeFields(asset_entry *e, const Meta &m)
{
	auto &x = e->ext;
	switch (e->type) {
	case ASSET_ARENA:
		loaderWalkerEnvelopeStrCopy(m.text, m.len, "scenario", x.arena.scenario_id, sizeof(x.arena.scenario_id));
		FILL(x.arena.scenario_archive, "scenario_archive");
		break;
	case ASSET_CHARACTER:
		FILL(x.character.bodyfile, "body_archive", "bodyfile");
		FILL(x.character.headfile, "head_archive", "headfile");
		FILL(x.character.portrait_file, "portrait_file");
		break;
	case ASSET_BODY:
		FILL(x.body.mesh_archive, "mesh_archive");
		FILL(x.body.hand_archive, "hand_archive");
		break;
	case ASSET_HEAD:
		FILL(x.head.mesh_archive, "mesh_archive");
		break;
	case ASSET_SKIN:
		// Without a target key the existing target_id is left as it is, unlike the fields below,
		// which are emptied first.
		if (m.has("target")) {
			loaderWalkerEnvelopeStrCopy(m.text, m.len, "target", x.skin.target_id, sizeof(x.skin.target_id));
		}
		FILL(x.skin.skin_file, "skin_file", nullptr, nullptr, true);
		FILL(x.skin.texture_file, "texture_file");
		FILL(x.skin.swatches_file, "swatches_file");
		FILL(x.skin.material_archive, "material_archive");
		FILL(x.skin.texture_archive, "texture_archive");
		break;
	case ASSET_PROP:
		// The source path need not come from prop_file. An archive naming model_file but no
		// prop_file has the model as its primary member, so prop_file receives that same model
		// path.
		FILL(x.prop.prop_file, "prop_file", nullptr, nullptr, true);
		FILL(x.prop.model_file, "model_file");
		FILL(x.prop.behavior_graph, "behavior_graph", "graph");
		break;
	case ASSET_VEHICLE:
		FILL(x.vehicle.model_file, "model_file");
		FILL(x.vehicle.physics_file, "physics_file");
		FILL(x.vehicle.behavior_graph, "behavior_graph");
		break;
	case ASSET_MISSION:
		FILL(x.mission.scenario_archive, "scenario_archive");
		FILL(x.mission.objectives_file, "objectives_file");
		FILL(x.mission.briefing_file, "briefing_file");
		FILL(x.mission.mission_graph_file, "mission_graph_file", nullptr, nullptr, true);
		break;
	case ASSET_GAMEMODE:
		// An unknown or missing mode yields -1, which keeps it distinct from 0, the value of
		// "combat".
		x.gamemode.mode_id = m.named("mode_key", "mode_id", -1, k_GameModes);
		// Cleared before the reads so that an absent key leaves an empty string and not text from
		// an earlier registration.
		x.gamemode.name[0] = '\0';
		x.gamemode.description[0] = '\0';
		loaderWalkerEnvelopeStrCopy(m.text, m.len, "name", x.gamemode.name, sizeof(x.gamemode.name));
		loaderWalkerEnvelopeStrCopy(m.text, m.len, "description", x.gamemode.description,
				sizeof(x.gamemode.description));
		x.gamemode.min_players = m.integer("min_players", 2);
		x.gamemode.max_players = m.integer("max_players", 8);
		x.gamemode.team_based = m.integer("team_based", 0);
		x.gamemode.requirefeature = (u8)m.integer("requirefeature", 0);
		FILL(x.gamemode.rules_file, "rules_file", nullptr, nullptr, true);
		break;
	case ASSET_BOT_PROFILE:
		// With no usable keys a profile becomes type 0, "general", and difficulty 2, "normal".
		x.bot_profile.type = m.named("type_key", "type", 0, k_BotTypes);
		x.bot_profile.difficulty = m.named("difficulty_key", "difficulty", 2, k_BotDifficulties);
		x.bot_profile.body = (s16)m.integer("body", -1);
		x.bot_profile.name_langid = (s16)m.integer("name_langid", 0);
		x.bot_profile.requirefeature = (u8)m.integer("requirefeature", 0);
		x.bot_profile.target_body[0] = '\0';
		loaderWalkerEnvelopeStrCopy(m.text, m.len, "target_body", x.bot_profile.target_body,
				sizeof(x.bot_profile.target_body));
		FILL(x.bot_profile.profile_file, "profile_file", nullptr, nullptr, true);
		break;
	case ASSET_HUD:
		FILL(x.hud.texture_file, "texture_file");
		FILL(x.hud.layout_file, "layout_file", nullptr, nullptr, true);
		break;
	case ASSET_EFFECT:
		// The two keys are tried in the same order as in this family's primary_keys, so when
		// either gives a path, effect_file and the primary file agree.
		FILL(x.effect.effect_file, "effect_file", "behavior_graph", nullptr, true);
		FILL(x.effect.timeline_file, "timeline_file", "timeline");
		break;
	case ASSET_MATERIAL:
		FILL(x.material.material_file, "material_file", "file_path", nullptr, true);
		FILL(x.material.texture_archive, "texture_archive", "texture_file");
		FILL(x.material.effect_archive, "effect_archive");
		break;
	case ASSET_THEME:
		FILL(x.theme.theme_file, "theme_file", nullptr, nullptr, true);
		FILL(x.theme.ui_archive, "ui_archive");
		FILL(x.theme.font_archive, "font_archive");
		FILL(x.theme.audio_archive, "audio_archive");
		FILL(x.theme.music_archive, "music_archive");
		FILL(x.theme.effect_archive, "effect_archive");
		break;
	default:
		break;
	}
}

#undef FILL

// Returns 1 when the entry is registered, refreshed or deliberately left alone, and -1 on failure.
// The checks on an existing entry come first, so an id held by another type or by a mod is turned
// away before anything is written.
s32 s_registerMeta(const char *text, u32 len, const char *id, const char *path, const meta_walker_desc_t *fam)
{
	asset_entry *e = assetCatalogGetMutable(id);
	if (e && e->type != fam->type) {
		sysLogPrintf(LOG_WARNING, "LOADER.UNIVERSAL.META: '%s' type mismatch existing=%d expected=%d", id, (s32)e->type,
				(s32)fam->type);
		return -1;
	}
	if (e && !e->bundled) {
		return 1; // a mod's entry is never rewritten
	}
	char member[1025] = {};
	for (const char *const *k = fam->primary_keys; *k; k++) {
		if (loaderWalkerEnvelopeStrCopy(text, len, *k, member, sizeof(member)) && member[0]) {
			break;
		}
		// Drops whatever a failed read may have left, since the test after the loop takes any
		// non-empty text as the chosen member.
		member[0] = '\0';
	}
	// No key gave a name, so the family's conventional member is used: an arena without
	// scenario_archive gets "arena.ini" inside its own archive.
	if (!member[0]) {
		snprintf(member, sizeof(member), "%s", fam->fallback_member ? fam->fallback_member : "");
	}
	char source[1100];
	// The path is resolved before the catalog is touched, so a failure here does not leave a
	// half-filled new entry behind.
	if (!member[0] || !loaderWalkerArchiveMemberPath(path, member, source, sizeof(source))) {
		return -1;
	}
	// An existing bundled entry is reused and overwritten in place; only an unknown id is
	// registered.
	if (!e) {
		e = assetCatalogRegister(id, fam->type);
	}
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	catalogSetPrimaryFile(e, source);
	applyTypeFields(e, Meta{text, len, path, source});
	return 1;
}

// Gives every family the same callback by looking the row up from the kind. The first matching row
// wins, and a null or unmatched kind returns -1.
s32 s_registerFamilyMeta(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	for (const meta_walker_desc_t &fam : s_MetaFamilies) {
		if (kind && loaderWalkerKindMatches(fam.kind, kind)) {
			return s_registerMeta(text, len, id, path, &fam);
		}
	}
	return -1;
}

} // namespace

// Fills out with one step per family and returns how many were written. A null out gives 0, and a
// max below the table size gives just the first max families. The steps point at strings in the
// static table, so they stay valid after the return.
s32 loaderWalkerMetadataSteps(loader_walker_step_t *out, s32 max)
{
	s32 n = 0;
	for (const meta_walker_desc_t &fam : s_MetaFamilies) {
		if (!out || n >= max) {
			break;
		}
		out[n++] = {{fam.kind, fam.subdir, fam.ext, 1, nullptr}, s_registerFamilyMeta, nullptr, {}};
	}
	return n;
}

// Runs every family over one tier directory and adds up their counts. The return value is always
// 0, so failures show only in the totals, and a caller passing a null out cannot see them.
s32 loaderWalkerScanMetadataFamiliesKind(const char *tierDir, loader_walker_kind_result_t *out)
{
	// Sized from the table, so a new family is picked up here without another edit.
	loader_walker_step_t steps[sizeof(s_MetaFamilies) / sizeof(s_MetaFamilies[0])];
	const s32 n = loaderWalkerMetadataSteps(steps, (s32)(sizeof(steps) / sizeof(steps[0])));
	loaderWalkerRunSteps(tierDir, steps, n);
	loader_walker_kind_result_t sum = {};
	for (s32 i = 0; i < n; i++) {
		// The counts are read from the steps themselves, so this loop has to follow
		// loaderWalkerRunSteps.
		sum.entries_scanned += steps[i].result.entries_scanned;
		sum.entries_registered += steps[i].result.entries_registered;
		sum.envelope_failures += steps[i].result.envelope_failures;
		sum.register_failures += steps[i].result.register_failures;
	}
	if (out) {
		*out = sum;
	}
	return 0;
}

// Performs the same scan but reports through the metadata result type, copying the four counts one
// by one. It also returns 0 in every case and accepts a null out.
s32 loaderWalkerScanMetadataFamilies(const char *tierDir, loader_walker_metadata_result_t *out)
{
	loader_walker_kind_result_t r = {};
	loaderWalkerScanMetadataFamiliesKind(tierDir, &r);
	if (out) {
		out->entries_scanned = r.entries_scanned;
		out->entries_registered = r.entries_registered;
		out->envelope_failures = r.envelope_failures;
		out->register_failures = r.register_failures;
	}
	return 0;
}
