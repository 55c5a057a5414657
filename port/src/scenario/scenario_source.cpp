/*
 * Scenario source packages: the common ground of every compiler that turns
 * a stage's public ".qvscenario" package into native stage data.
 *
 * Concepts:
 *   scenario entry  the catalog entry of type ASSET_SCENARIO that serves a
 *                   stage. Chosen anew on every call: a compatible entry of
 *                   the map's own category, then any compatible entry, then
 *                   the id derived from the map id ("mod:x" ->
 *                   "mod:scenario_x"), then incompatible entries.
 *   member path     "<archive>::<member>". The archive of a package is the
 *                   archive part of its declared pads path or, failing that,
 *                   of its declared scene path. Package members come from
 *                   mods, so a graph may only name members of its own
 *                   archive, by names that pass the outside-name check.
 *   range           a start and an end pointer into one NUL-terminated
 *                   text. The scanner never looks past a range's end (nor
 *                   past a NUL inside it): rows bound the search to
 *                   themselves, so an optional key costs its row only.
 *
 * The only state is the id of the last background scene that was logged.
 *
 * Index:
 *   [SECTION] scenario lookup
 *   [SECTION] member paths
 *   [SECTION] loading and hashing
 *   [SECTION] JSON text scanner
 *   [SECTION] line and field cutters
 *   [SECTION] background geometry and the fatal fallback
 */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "scenario_source_internal.h"
#include "assetcatalog_load.h"
#include "asset_source_debug.h"
#include "fs.h"
#include "lib/mesh.h"
#include "modmgr.h"
#include "sha256.h"
#include "system.h"

namespace {

char s_LastBackgroundSceneId[64];

const char *s_orText(const char *value, const char *fallback)
{
	return value && value[0] ? value : fallback;
}

/* Outside text shown in a log line, with control characters replaced. */
void s_printable(char *out, size_t out_n, const char *value)
{
	s_copyString(out, out_n, value);
	for (char *p = out; *p; p++) {
		if ((unsigned char)*p < 32 || *p == 127) {
			*p = '?';
		}
	}
}

/* End of the usable range: the first NUL before end, else end. */
const char *s_rangeEnd(const char *start, const char *end)
{
	const void *nul = memchr(start, '\0', (size_t)(end - start));
	return nul ? (const char *)nul : end;
}

/* The archive part of a declared path ("a::m" -> "a"), as a length; 0 when there is none. */
size_t s_archivePartLength(const char *declared)
{
	const char *sep = declared ? strstr(declared, "::") : nullptr;
	return sep && sep != declared ? (size_t)(sep - declared) : 0;
}

} // namespace

// [SECTION] scenario lookup

void s_matchScenarioEntry(const asset_entry *entry, void *userdata)
{
	scenario_source_match *m = (scenario_source_match *)userdata;
	if (!entry || !m || !m->stage || entry->ext.scenario.stagenum != m->stage->stagenum) {
		return;
	}
	const asset_entry *map = m->stage->entry;
	const s32 category = map && map->category[0] && strncmp(map->category, entry->category, 64) == 0;
	const s32 mode = entry->ext.scenario.mode;
	const s32 compatible = mode == m->desired_mode || mode == 0 || m->desired_mode == 0;
	const asset_entry **slot;
	if (compatible) {
		slot = category ? &m->category_exact : &m->exact;
	} else {
		slot = category ? &m->category_fallback : &m->fallback;
	}
	if (!*slot) {
		*slot = entry;
	}
}

const asset_entry *s_findScenarioByDerivedStageId(const catalog_stage_result_t *stage)
{
	const asset_entry *map = stage ? stage->entry : nullptr;
	if (!map || !map->id[0]) {
		return nullptr;
	}
	const char *colon = strchr(map->id, ':');
	if (!colon || colon == map->id || colon[1] == '\0') {
		return nullptr;
	}
	char id[128];
	const int n = snprintf(id, sizeof(id), "%.*s:scenario_%s", (int)(colon - map->id), map->id, colon + 1);
	if (n <= 0 || n > 63) {
		return nullptr;
	}
	const asset_entry *e = assetCatalogResolve(id);
	return e && e->type == ASSET_SCENARIO ? e : nullptr;
}

const asset_entry *s_findScenarioForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	if (!stage) {
		return nullptr;
	}
	scenario_source_match m;
	memset(&m, 0, sizeof(m));
	m.stage = stage;
	if (prefer_mp) {
		m.desired_mode = 1;
	} else if (stage->entry && stage->entry->type == ASSET_MAP) {
		m.desired_mode = stage->entry->ext.map.mode;
	}
	assetCatalogIterateByType(ASSET_SCENARIO, s_matchScenarioEntry, &m);
	const asset_entry *derived = s_findScenarioByDerivedStageId(stage);
	const asset_entry *order[] = { m.category_exact, m.exact, derived, m.category_fallback, m.fallback };
	for (const asset_entry *e : order) {
		if (e) {
			return e;
		}
	}
	return nullptr;
}

const asset_entry *scenarioSourceFindEntryForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	return s_findScenarioForStage(stage, prefer_mp);
}

void s_catalogIdToFilenameSlug(const char *id, char *out, size_t out_n)
{
	if (!out || out_n == 0) {
		return;
	}
	size_t n = 0;
	for (; id && id[n] && n + 1 < out_n; n++) {
		const unsigned char c = (unsigned char)id[n];
		out[n] = (char)(((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_');
	}
	out[n] = '\0';
}

// [SECTION] member paths

void s_copyString(char *out, size_t out_n, const char *value)
{
	if (!out || out_n == 0) {
		return;
	}
	size_t n = 0;
	if (value) {
		while (n + 1 < out_n && value[n]) {
			n++;
		}
		memcpy(out, value, n);
	}
	out[n] = '\0';
}

s32 s_startsWith(const char *value, const char *prefix)
{
	return value && prefix && strncmp(value, prefix, strlen(prefix)) == 0;
}

void s_copyMemberPath(char *out, size_t out_n, const char *archive_member_path, const char *fallback_member)
{
	if (!out || out_n == 0) {
		return;
	}
	out[0] = '\0';
	if (!archive_member_path || !archive_member_path[0] || !fallback_member || !fallback_member[0]) {
		return;
	}
	const char *sep = strstr(archive_member_path, "::");
	if (!sep) {
		return;
	}
	const size_t archive = (size_t)(sep - archive_member_path);
	const size_t member = strlen(fallback_member);
	if (archive + 2 + member >= out_n) {
		return;
	}
	memcpy(out, archive_member_path, archive);
	memcpy(out + archive, "::", 2);
	memcpy(out + archive + 2, fallback_member, member + 1);
}

s32 s_scenarioMemberPath(const asset_entry *scenario, const char *member, char *out, size_t out_n)
{
	if (!out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!scenario || !member || !member[0]) {
		return 0;
	}
	s_copyMemberPath(out, out_n, scenario->ext.scenario.pads_file, member);
	if (!out[0]) {
		s_copyMemberPath(out, out_n, scenario->ext.scenario.scene_file, member);
	}
	return out[0] != '\0';
}

s32 s_graphMemberPath(const asset_entry *scenario, const char *member, char *out, size_t out_n)
{
	if (!out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!scenario || !member || !member[0]) {
		return 0;
	}
	if (!strstr(member, "::")) {
		return s_scenarioMemberPath(scenario, member, out, out_n);
	}
	// A nested member names an archive: only the package's own, by a name that stays inside it.
	const char *own = scenario->ext.scenario.pads_file;
	size_t ownLen = s_archivePartLength(own);
	if (!ownLen) {
		own = scenario->ext.scenario.scene_file;
		ownLen = s_archivePartLength(own);
	}
	const char *reason = "not the package's own archive";
	if (ownLen && strncmp(member, own, ownLen) == 0 && member[ownLen] == ':' && member[ownLen + 1] == ':') {
		if (fsOutsideNameCheck(member + ownLen + 2, 0, &reason)) {
			s_copyString(out, out_n, member);
			return out[0] != '\0';
		}
	}
	char shown[256];
	s_printable(shown, sizeof(shown), member);
	sysLogPrintf(LOG_WARNING, "SCENARIO.SOURCE: graph member '%s' of '%s' refused (%s)", shown, scenario->id,
			reason ? reason : "refused");
	return 0;
}

s32 s_scenarioDeclaredOrMemberPath(const asset_entry *scenario, const char *declared_path, const char *fallback_member,
		char *out, size_t out_n)
{
	if (!out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	if (declared_path && declared_path[0]) {
		s_copyString(out, out_n, declared_path);
		return out[0] != '\0';
	}
	return s_scenarioMemberPath(scenario, fallback_member, out, out_n);
}

namespace {

/* Graph binding, then the declared field, then the default member. */
s32 s_memberPathOf(const asset_entry *scenario, const char *bound, const char *declared, const char *member, char *out,
		size_t out_n)
{
	if (!out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!scenario) {
		return 0;
	}
	if (bound && s_activeGraphPathForScenario(scenario, bound, out, out_n)) {
		return 1;
	}
	if (declared && declared[0]) {
		s_copyString(out, out_n, declared);
		return out[0] != '\0';
	}
	return s_scenarioMemberPath(scenario, member, out, out_n);
}

} // namespace

s32 s_scenarioSetupFieldsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, s_ActiveScenarioGraphs.setup_fields_path,
			scenario ? scenario->ext.scenario.setup_fields_file : nullptr, "setup.fields.json", out, out_n);
}

s32 s_scenarioObjectsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, s_ActiveScenarioGraphs.objects_path,
			scenario ? scenario->ext.scenario.objects_file : nullptr, "objects.json", out, out_n);
}

s32 s_scenarioSpawnsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, s_ActiveScenarioGraphs.spawns_path,
			scenario ? scenario->ext.scenario.spawns_file : nullptr, "spawns.json", out, out_n);
}

s32 s_scenarioAiListsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, s_ActiveScenarioGraphs.ai_lists_path,
			scenario ? scenario->ext.scenario.ai_lists_file : nullptr, "ai/ailists.json", out, out_n);
}

s32 s_scenarioPathsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, s_ActiveScenarioGraphs.paths_path,
			scenario ? scenario->ext.scenario.navigation_paths_file : nullptr, "navigation/paths.json", out, out_n);
}

s32 s_scenarioPortalsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	return s_memberPathOf(scenario, nullptr, scenario ? scenario->ext.scenario.portals_file : nullptr, "portals.json",
			out, out_n);
}

s32 s_scenarioPadsPath(const asset_entry *scenario, char *out, size_t out_n)
{
	if (!s_memberPathOf(scenario, s_ActiveScenarioGraphs.pads_path,
				scenario ? scenario->ext.scenario.pads_file : nullptr, nullptr, out, out_n)
			&& scenario) {
		// A declared pads path was taken above: the default lies beside the scene.
		s_copyMemberPath(out, out_n, scenario->ext.scenario.scene_file, "pads.json");
	}
	return out && out_n && out[0] != '\0';
}

// [SECTION] loading and hashing

char *s_loadOptionalText(const char *path, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!path || !path[0]) {
		return nullptr;
	}
	u32 size = 0;
	void *data = fsFileLoad(path, &size);
	if (!data || size == 0) {
		free(data);
		return nullptr;
	}
	// Loads from archives and from disk differ in their padding: the text always ends in its own NUL.
	char *text = (char *)malloc((size_t)size + 1);
	if (!text) {
		free(data);
		return nullptr;
	}
	memcpy(text, data, size);
	text[size] = '\0';
	free(data);
	if (out_size) {
		*out_size = size;
	}
	return text;
}

void s_hashSourceTextHex(const char *text, size_t size, char *out_hash)
{
	if (!out_hash) {
		return;
	}
	out_hash[0] = '\0';
	if (!text) {
		return;
	}
	u8 digest[32];
	sha256Hash(text, size, digest);
	sha256ToHex(digest, out_hash);
}

s32 s_hashSourceFileHex(const char *path, char *out_hash)
{
	if (!out_hash) {
		return 0;
	}
	out_hash[0] = '\0';
	u32 size = 0;
	char *text = s_loadOptionalText(path, &size);
	if (!text) {
		return 0;
	}
	s_hashSourceTextHex(text, size, out_hash);
	free(text);
	return 1;
}

char *s_loadStageMember(const catalog_stage_result_t *stage, s32 prefer_mp,
		s32 (*path_of)(const asset_entry *, char *, size_t), const char *member, const asset_entry **out_scenario,
		char *path, size_t path_n)
{
	*out_scenario = nullptr;
	path[0] = '\0';
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	if (!scenario || !scenario->id[0] || !path_of(scenario, path, path_n)) {
		return nullptr;
	}
	*out_scenario = scenario;
	u32 size = 0;
	char *text = s_loadOptionalText(path, &size);
	if (!text) {
		// Logged also without strictness: the fallback that follows a missing table needs its cause in the log.
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: missing public %s for '%s' at %s", member, scenario->id, path);
	}
	return text;
}

const char *s_stageIdText(const catalog_stage_result_t *stage)
{
	return stage && stage->entry ? s_orText(stage->entry->id, "?") : "?";
}

// [SECTION] JSON text scanner

const char *s_jsonFindKeyInRange(const char *start, const char *end, const char *key)
{
	if (!start || !end || !key || end <= start) {
		return nullptr;
	}
	char pattern[96];
	const int n = snprintf(pattern, sizeof(pattern), "\"%s\"", key);
	const size_t plen = n < 0 ? 0 : (n >= (int)sizeof(pattern) ? sizeof(pattern) - 1 : (size_t)n);
	// The first occurrence lying wholly inside the range: an occurrence that crosses the end is the
	// first one overall only when no complete one precedes it, so searching the range alone agrees.
	const char *limit = s_rangeEnd(start, end);
	const void *hit = memmem(start, (size_t)(limit - start), pattern, plen);
	return hit ? (const char *)hit + plen : nullptr;
}

const char *s_jsonValueAfterKey(const char *start, const char *end, const char *key)
{
	const char *p = s_jsonFindKeyInRange(start, end, key);
	if (!p) {
		return nullptr;
	}
	while (p < end && *p && isspace((unsigned char)*p)) {
		p++;
	}
	if (p >= end || *p != ':') {
		return nullptr;
	}
	p++;
	while (p < end && *p && isspace((unsigned char)*p)) {
		p++;
	}
	return p < end ? p : nullptr;
}

s32 s_jsonReadStringValue(const char *start, const char *end, const char *key, char *out, size_t out_n)
{
	if (out && out_n) {
		out[0] = '\0';
	}
	const char *p = s_jsonValueAfterKey(start, end, key);
	if (!p || *p != '"') {
		return 0;
	}
	p++;
	size_t n = 0;
	while (p < end && *p && *p != '"') {
		if (*p == '\\') {
			p++;
			if (p >= end || !*p) {
				break;
			}
		}
		if (out && n + 1 < out_n) {
			out[n++] = *p;
		}
		p++;
	}
	if (out && out_n) {
		out[n] = '\0';
	}
	return p < end && *p == '"';
}

void s_jsonReadOptionalStringValue(const char *start, const char *end, const char *key, char *out, size_t out_n)
{
	(void)s_jsonReadStringValue(start, end, key, out, out_n);
}

const char *s_jsonFindObjectEnd(const char *open, const char *end)
{
	if (!open || !end || open >= end || *open != '{') {
		return nullptr;
	}
	s32 depth = 0;
	s32 inString = 0;
	for (const char *p = open; p < end && *p; p++) {
		if (inString) {
			if (*p == '\\') {
				if (p + 1 >= end || !p[1]) {
					return nullptr;
				}
				p++;
			} else if (*p == '"') {
				inString = 0;
			}
		} else if (*p == '"') {
			inString = 1;
		} else if (*p == '{') {
			depth++;
		} else if (*p == '}' && --depth == 0) {
			return p;
		}
	}
	return nullptr;
}

char *s_jsonObjectForKeyOccurrence(const char *text, const char *key_pos)
{
	if (!text || !key_pos || key_pos < text) {
		return nullptr;
	}
	const char *open = key_pos;
	while (open > text && *open != '{') {
		open--;
	}
	if (*open != '{') {
		return nullptr;
	}
	const char *close = s_jsonFindObjectEnd(open, open + strlen(open));
	if (!close) {
		return nullptr;
	}
	const size_t n = (size_t)(close - open) + 1;
	char *copy = (char *)malloc(n + 1);
	if (!copy) {
		return nullptr;
	}
	memcpy(copy, open, n);
	copy[n] = '\0';
	return copy;
}

s32 s_jsonStringValueForKey(const char *text, const char *key, char *out, size_t out_n)
{
	if (out && out_n) {
		out[0] = '\0';
	}
	if (!text || !key || !key[0] || strlen(key) + 2 >= 96 || !out || out_n == 0) {
		return 0;
	}
	char pattern[96];
	snprintf(pattern, sizeof(pattern), "\"%s\"", key);
	const char *p = strstr(text, pattern);
	if (!p) {
		return 0;
	}
	p = strchr(p + strlen(pattern), ':');
	if (!p) {
		return 0;
	}
	p++;
	while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
		p++;
	}
	if (*p != '"') {
		return 0;
	}
	p++;
	size_t n = 0;
	while (*p && *p != '"' && n + 1 < out_n) {
		if (*p == '\\') {
			p++;
			if (!*p) {
				break;
			}
		}
		out[n++] = *p++;
	}
	out[n] = '\0';
	return n > 0;
}

s32 s_countTextOccurrences(const char *text, const char *needle)
{
	if (!text || !needle || !needle[0]) {
		return 0;
	}
	const size_t len = strlen(needle);
	s32 count = 0;
	for (const char *p = strstr(text, needle); p; p = strstr(p + len, needle)) {
		count++;
	}
	return count;
}

// [SECTION] line and field cutters

char *s_nextLine(char **cursor)
{
	if (!cursor || !*cursor) {
		return nullptr;
	}
	char *line = *cursor;
	char *lf = strchr(line, '\n');
	if (!lf) {
		*cursor = nullptr;
		return line;
	}
	*lf = '\0';
	if (lf > line && lf[-1] == '\r') {
		lf[-1] = '\0';
	}
	*cursor = lf + 1;
	return line;
}

char *s_nextField(char **cursor)
{
	if (!cursor || !*cursor) {
		return nullptr;
	}
	char *field = *cursor;
	char *sep = strpbrk(field, "\t\n\r");
	if (!sep) {
		*cursor = nullptr;
		return field;
	}
	*sep = '\0';
	*cursor = sep + 1;
	return field;
}

// [SECTION] background geometry and the fatal fallback

s32 scenarioSourceValidateBackgroundGeometryForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	if (!scenario || !scenario->id[0]) {
		return 0;
	}
	const s32 strict = assetSourceDebugIsEnabledFor(ASSET_SCENARIO);
	if (!catalogLoadTypedAsset(ASSET_SCENARIO, scenario->id)) {
		if (strict) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: background geometry cannot activate public scene source '%s'",
					scenario->id);
		}
		return 0;
	}
	const colmesh *mesh = catalogGetLoadedColmesh(scenario->id);
	if (!mesh || mesh->numtris <= 0) {
		if (strict) {
			sysLogPrintf(LOG_ERROR,
					"SCENARIO.SOURCE: background geometry public scene '%s' produced no renderable scene mesh",
					scenario->id);
		}
		return 0;
	}
	if (strncmp(scenario->id, s_LastBackgroundSceneId, 64) == 0) {
		return 1;
	}
	const char *stageId = s_stageIdText(stage);
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.SOURCE: validated background scene source '%s' for stage '%s' source=%s tris=%d; native BG "
			"renderer can consume scene.glb",
			scenario->id, stageId, s_orText(scenario->ext.scenario.scene_file, "scene.glb"), mesh->numtris);
	s_copyString(s_LastBackgroundSceneId, sizeof(s_LastBackgroundSceneId), scenario->id);
	return 1;
}

namespace {

/* The package file of a scenario: the archive part of its pads or scene path, else its folder. */
void s_scenarioPackagePath(const asset_entry *scenario, char *out, size_t out_n)
{
	out[0] = '\0';
	for (const char *declared : {scenario->ext.scenario.pads_file, scenario->ext.scenario.scene_file}) {
		const size_t n = s_archivePartLength(declared);
		if (n) {
			snprintf(out, out_n, "%.*s", (int)n, declared);
			return;
		}
	}
	snprintf(out, out_n, "%s", scenario->dirpath[0] ? scenario->dirpath : scenario->ext.scenario.scene_file);
}

/* The mod that owns a scenario id ("<mod id>:<name>"), or null for a base or program package. */
const modinfo *s_scenarioOwningMod(const asset_entry *scenario)
{
	const char *colon = strchr(scenario->id, ':');
	if (!colon || colon == scenario->id || (size_t)(colon - scenario->id) >= sizeof(((modinfo *)nullptr)->id)) {
		return nullptr;
	}
	char modId[sizeof(((modinfo *)nullptr)->id)];
	snprintf(modId, sizeof(modId), "%.*s", (int)(colon - scenario->id), scenario->id);
	return strcmp(modId, "base") ? modmgrFindMod(modId) : nullptr;
}

} // namespace

void scenarioSourceFatalRuntimeFallbackForStage(const catalog_stage_result_t *stage, s32 prefer_mp, const char *payload,
		s32 legacy_id, const char *reason)
{
	const char *stageId = s_stageIdText(stage);
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	const char *scenarioId = scenario ? s_orText(scenario->id, "(missing scenario source)") : "(missing scenario source)";
	// The player can only act on a file: name the package and what to do
	// with it (the mod that brought it, a rebuild from the ROM, a reinstall).
	char where[1400];
	snprintf(where, sizeof(where), " No scenario package provides this stage: reinstall the game.");
	if (scenario) {
		char package[1025];
		char shown[1025];
		s_scenarioPackagePath(scenario, package, sizeof(package));
		s_printable(shown, sizeof(shown), package[0] ? package : "(unknown)");
		const modinfo *mod = s_scenarioOwningMod(scenario);
		const bool extracted = strncmp(package, "data/", 5) == 0 || strstr(package, "/data/") != nullptr;
		if (mod) {
			char folder[1025];
			s_printable(folder, sizeof(folder), mod->is_archive ? mod->archive_path : mod->dirpath);
			snprintf(where, sizeof(where),
					" Package: %s. It comes from mod '%s' (%s): disable or remove that mod to play this stage.", shown,
					mod->id, folder);
		} else if (extracted) {
			snprintf(where, sizeof(where),
					" Package: %s. Delete that file and start the game again: it is rebuilt from your ROM.", shown);
		} else {
			snprintf(where, sizeof(where), " Package: %s. It comes with the game: reinstall the game.", shown);
		}
	}
	// The sentence itself is the one the logs and tools look for; what the player can do follows it.
	sysFatalError("ASSET.FALLBACK: Scenario stage '%s' cannot use legacy %s id=%d after public .qvscenario source "
				  "activation failed for '%s' (%s); runtime ROM/RomProvider fallback after extraction is an "
				  "asset-chain failure.%s",
			stageId, s_orText(payload, "payload"), legacy_id, scenarioId, s_orText(reason, "source load failed"),
			where);
}
