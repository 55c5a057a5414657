/*
 * Whether an arena or scenario archive already on disk is current: written
 * by this exporter (its marker texts), free of members that earlier
 * exporters wrote, complete, and for a scenario archive consistent with the
 * row counts and hashes its generated navmesh descriptor records. Every
 * error only makes a test false, so the exporter rewrites the archive.
 *
 * One check opens its archive once and extracts each member at most once:
 * the fast-cache test runs the check for every arena and stage at each
 * start. Nothing here writes.
 *
 * Index:
 *   [SECTION] one open archive
 *   [SECTION] single tests
 *   [SECTION] row count
 *   [SECTION] navmesh descriptor
 *   [SECTION] arena and scenario archives
 *   [SECTION] fast cache
 */
#include "romextract_qvarena_archive.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "system.h"

namespace {

#include "romextract_qvarena_ainames.inc"

// [SECTION] one open archive

bool s_contains(const void *hay, size_t size, const char *needle)
{
	// The search runs over a byte range, not a C string, so it also finds text inside scene.glb,
	// where zero bytes may come before the match. A null range and a null or empty needle give
	// false.
	const size_t n = needle ? strlen(needle) : 0;
	return hay && n > 0 && n <= size && memmem(hay, size, needle, n) != nullptr;
}

/* An archive opened once; members extracted on first use and kept until the view closes. */
class ArchiveView {
public:
	// The view owns the archive handle and the extracted buffers, so helpers take it by reference,
	// and pointers handed out by bytes() end here.
	~ArchiveView()
	{
		for (auto &m : members_) {
			free(m.second.data);
		}
		if (arc_) {
			modArchiveClose(arc_);
		}
	}
	/* The path resolved, the file non-empty and opened as a ZIP. */
	bool open(const char *rel)
	{
		char full[FS_PATH_MAX];
		// An absent or empty file is turned away before modArchiveOpen sees it. When open() gives
		// false, arc_ stays null, so callers test open() first and use the other methods only
		// after it succeeded.
		if (!rel || !rel[0] || !fsFullPath(rel, full, sizeof(full)) || !full[0] || platFileSize(full) <= 0) {
			return false;
		}
		arc_ = modArchiveOpen(full);
		return arc_ != nullptr;
	}
	bool has(const char *name) const { return modArchiveFindEntry(arc_, name) >= 0; }
	bool hasPrefix(const char *prefix) const
	{
		const size_t n = prefix ? strlen(prefix) : 0;
		// Without this test a zero-length compare would match the first named entry, and an empty
		// prefix would count as present.
		if (n == 0) {
			return false;
		}
		const s32 count = modArchiveGetEntryCount(arc_);
		for (s32 i = 0; i < count; i++) {
			const char *name = modArchiveGetEntryName(arc_, i);
			if (name && strncmp(name, prefix, n) == 0) {
				return true;
			}
		}
		return false;
	}
	/* The member's bytes (size 0 when absent or unreadable). */
	const u8 *bytes(const char *name, u32 *outSize)
	{
		// A failed lookup is remembered too: an absent or unreadable member is stored with size 0,
		// so asking again costs no second extraction.
		auto it = members_.find(name);
		if (it == members_.end()) {
			Member m;
			const s32 idx = modArchiveFindEntry(arc_, name);
			if (idx >= 0) {
				m.data = (u8 *)modArchiveExtractAlloc(arc_, idx, &m.size);
				if (!m.data) {
					m.size = 0;
				}
			}
			it = members_.emplace(name, m).first;
		}
		*outSize = it->second.size;
		// A non-null result means at least one byte, which lets callers test the pointer alone. It
		// stays valid while more members are added, because each buffer is its own heap block.
		return it->second.size ? it->second.data : nullptr;
	}
	bool contains(const char *name, const char *needle)
	{
		u32 size = 0;
		const u8 *data = bytes(name, &size);
		return data && s_contains(data, size, needle);
	}

private:
	struct Member {
		u8 *data = nullptr;
		u32 size = 0;
	};
	mod_archive_t *arc_ = nullptr;
	std::map<std::string, Member> members_;
};

// Declared ahead because the extern "C" wrapper that calls it stands before the tables and helpers
// it is built from.
bool s_navmeshCurrent(ArchiveView &v);

} // namespace

extern "C" {

void s_bytesSha256Hex(const void *data, size_t len, char out[65])
{
	out[0] = '\0';
	if (data && len > 0) {
		romExtractSha256Hex(data, len, out);
	}
}

// [SECTION] single tests

s32 s_existingZipArchive(const char *path)
{
	char full[FS_PATH_MAX];
	if (!path || !path[0] || !fsFullPath(path, full, sizeof(full)) || !full[0]) {
		return 0;
	}
	// Only the first two bytes decide; the archive is not read whole.
	FILE *f = fopen(full, "rb");
	if (!f) {
		return 0;
	}
	unsigned char head[2];
	const size_t n = fread(head, 1, 2, f);
	fclose(f);
	// A file shorter than two bytes fails on n. This is a cheap first filter for the archive
	// checks; whether the file really opens as an archive is left to ArchiveView::open.
	return n == 2 && head[0] == 'P' && head[1] == 'K';
}

s32 s_existingArchiveHasEntry(const char *path, const char *member)
{
	// Each of these single tests opens and closes the archive for itself. Code with several
	// questions about one archive should hold one ArchiveView, as the two archive checks further
	// down do.
	ArchiveView v;
	return member && v.open(path) && v.has(member);
}

s32 s_existingArchiveHasEntryPrefix(const char *path, const char *prefix)
{
	ArchiveView v;
	return v.open(path) && v.hasPrefix(prefix);
}

s32 s_existingArchiveEntryContains(const char *path, const char *member, const char *needle)
{
	ArchiveView v;
	return member && v.open(path) && v.contains(member, needle);
}

s32 s_existingArchiveTextContains(const char *text, u32 size, const char *needle)
{
	return s_contains(text, size, needle);
}

// [SECTION] row count

s32 s_countExistingArchiveJsonRows(const char *text, u32 size, const char *schema)
{
	// The schema text may stand anywhere in the member. Requiring it first keeps the rows of a
	// table with another schema from being counted.
	if (!text || size == 0 || !schema || !schema[0] || !s_contains(text, size, schema)) {
		return -1;
	}
	const char *end = text + size;
	// The first "rows" in the text is taken as the key, and only white space may stand around the
	// colon before the opening bracket. Anything else gives -1, which is distinct from 0, a valid
	// table without rows.
	const char *p = (const char *)memmem(text, size, "\"rows\"", 6);
	if (!p) {
		return -1;
	}
	p += 6;
	const auto skipSpace = [&p, end]() {
		while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
			p++;
		}
	};
	skipSpace();
	if (p >= end || *p != ':') {
		return -1;
	}
	p++;
	skipSpace();
	if (p >= end || *p != '[') {
		return -1;
	}
	p++;
	// Only braces opened at depth 0 count as rows. In [ {"a": {"b": 1}}, {"a": 2} ] the depth goes
	// 1, 2, 1, 0, 1, 0 and the result is 2; the inner object adds nothing.
	bool inString = false, escape = false;
	s32 depth = 0, rows = 0;
	for (; p < end; p++) {
		const char c = *p;
		// Braces and brackets inside a string are text, so they must not move the depth. The
		// escape flag keeps an escaped quote from ending the string early.
		if (inString) {
			if (escape) {
				escape = false;
			} else if (c == '\\') {
				escape = true;
			} else if (c == '"') {
				inString = false;
			}
			continue;
		}
		if (c == '"') {
			inString = true;
		} else if (c == '{') {
			rows += depth == 0;
			depth++;
		} else if (c == '}') {
			if (depth == 0) {
				return -1;
			}
			depth--;
		} else if (c == ']' && depth == 0) {
			return rows;
		}
	}
	// The text ended before the closing bracket, so a cut-off table gives -1 instead of the rows
	// seen so far.
	return -1;
}

// [SECTION] navmesh descriptor

s32 s_existingQvscenarioGeneratedNavmeshIsCurrent(const char *path)
{
	ArchiveView v;
	return v.open(path) && s_navmeshCurrent(v);
}

} // extern "C"

namespace {

struct CountedSource {
	const char *member, *key, *schema;
};
// The key is the name under which the descriptor stores the count, and the schema is what the row
// counter demands of the member. All three texts have to agree with what the builders write.
const CountedSource k_counted_sources[] = {
	{ "pads.json", "pads", "qv2.scenario.pads.v1" },
	{ "volumes.json", "volumes", "qv2.scenario.volumes.v1" },
	{ "navigation/waypoints.json", "waypoints", "qv2.scenario.waypoints.v1" },
	{ "navigation/waygroups.json", "waygroups", "qv2.scenario.waygroups.v1" },
	{ "navigation/covers.json", "covers", "qv2.scenario.covers.v1" },
	{ "navigation/paths.json", "paths", "qv2.scenario.paths.v1" },
};
// These are compared by hash alone. The scene and the collision mesh, for instance, are not row
// tables that could be counted.
const char *const k_hashed_only_sources[] = { "scene.glb", "collision.obj", "navigation.ini", "portals.json",
	"spawns.json" };

/* The descriptor records "<member>": "<sha256 of its bytes>". */
bool s_hashRecorded(const u8 *nav, u32 navSize, const char *member, const u8 *data, u32 size)
{
	char hex[65], text[256];
	s_bytesSha256Hex(data, size, hex);
	// The needle includes the quotes, the colon and one space, so the descriptor has to be written
	// with just this spacing to be recognised.
	const int n = snprintf(text, sizeof(text), "\"%s\": \"%s\"", member, hex);
	return n > 0 && n < (int)sizeof(text) && s_contains(nav, navSize, text);
}

bool s_existingQvscenarioNavmeshMetadataMatches(ArchiveView &v, const CountedSource &src, const u8 *nav, u32 navSize)
{
	u32 size = 0;
	const u8 *data = v.bytes(src.member, &size);
	if (!data) {
		return false;
	}
	const s32 rows = s_countExistingArchiveJsonRows((const char *)data, size, src.schema);
	// Zero rows pass: an empty table is valid and its count of 0 is looked up in the descriptor
	// like any other.
	if (rows == -1) {
		return false;
	}
	char text[256];
	// For 12 pads the text looked up is "pads": 12. The count is tested together with the hash of
	// the member's bytes, so a member edited without changing its number of rows is still noticed.
	const int n = snprintf(text, sizeof(text), "\"%s\": %d", src.key, rows);
	return n > 0 && n < (int)sizeof(text) && s_contains(nav, navSize, text) &&
			s_hashRecorded(nav, navSize, src.member, data, size);
}

bool s_navmeshCurrent(ArchiveView &v)
{
	u32 navSize = 0;
	const u8 *nav = v.bytes("_meta/generated-navmesh.json", &navSize);
	// Both headings are matched as literal text, including the space before the brace. A
	// descriptor without them records no counts or hashes to compare with.
	if (!nav || !s_contains(nav, navSize, "\"source_counts\": {") || !s_contains(nav, navSize, "\"source_hashes\": {")) {
		return false;
	}
	for (const CountedSource &src : k_counted_sources) {
		if (!s_existingQvscenarioNavmeshMetadataMatches(v, src, nav, navSize)) {
			return false;
		}
	}
	for (const char *member : k_hashed_only_sources) {
		u32 size = 0;
		const u8 *data = v.bytes(member, &size);
		if (!data || !s_hashRecorded(nav, navSize, member, data, size)) {
			return false;
		}
	}
	return true;
}

// [SECTION] arena and scenario archives

const char *const k_scenarioStaleMembers[] = { "rooms.obj", "tiles.tsv", "scenario.mtl", "portals.tsv",
	"navigation/waypoints.tsv", "navigation/waygroups.tsv", "navigation/covers.tsv", "navigation/paths.tsv",
	"objects.tsv", "setup.fields.tsv", "objectives.tsv" };
// Keep this list in step with the member table in s_emitOneQvscenarioSpec. A name added here that
// the emitter does not write would make each fresh archive count as stale, and it would be written
// again on the next run.
const char *const k_scenarioMembers[] = { "scenario.ini", "_meta/manifest.json", "scene.glb", "collision.obj",
	"portals.json", "pads.json", "spawns.json", "volumes.json", "navigation/waypoints.json", "navigation/waygroups.json",
	"navigation/covers.json", "navigation/paths.json", "objects.json", "setup.fields.json", "ai/ailists.json",
	"objectives.json", "navigation.ini", "level.graph.json", "_meta/generated-collision.json",
	"_meta/generated-navmesh.json" };
const char *const k_scenarioSchemas[][2] = {
	{ "navigation/waypoints.json", "qv2.scenario.waypoints.v1" },
	{ "navigation/waygroups.json", "qv2.scenario.waygroups.v1" },
	{ "navigation/covers.json", "qv2.scenario.covers.v1" },
	{ "navigation/paths.json", "qv2.scenario.paths.v1" },
	{ "objects.json", "qv2.scenario.objects.v1" },
	{ "setup.fields.json", "qv2.scenario.setup.fields.v1" },
	{ "objectives.json", "qv2.scenario.objectives.v1" },
};
// The scene is searched as raw bytes, without parsing the GLB. Changing the version tag therefore
// makes existing scenes stale and gets them exported again.
const char *const k_sceneTexts[] = { QVSCENARIO_SCENE_VERSION_TAG, "\"texCoord\":0", "\"TEXCOORD_1\"", "\"COLOR_0\"" };
const char *const k_graphTexts[] = { "scenario.global.settings.source", "scenario.portals.source",
	"\"portals\": \"portals.json\"", "\"collision\": \"collision.obj\"", "scenario.pads.source",
	"scenario.ai.lists.source", "scenario.navigation.paths.source" };

bool s_graphNamesPresent(ArchiveView &v)
{
	u32 size = 0;
	const u8 *graph = v.bytes("level.graph.json", &size);
	if (!graph) {
		return false;
	}
	// These fixed texts are searched one at a time; the long action and condition name lists below
	// go through a sorted index instead.
	for (const char *t : k_graphTexts) {
		if (!s_contains(graph, size, t)) {
			return false;
		}
	}
	// One walk per prefix collects what follows each of its occurrences; a name is present when one of them
	// starts with it, as when the graph text holds prefix + name.
	const auto allPresent = [&](const char *prefix, const char *const *names, size_t count) {
		const size_t n = strlen(prefix);
		// The views point into the graph text, which the archive view keeps alive, so nothing is
		// copied while the words are collected.
		std::vector<std::string_view> found;
		const u8 *end = graph + size;
		for (const u8 *at = graph; at < end;) {
			const u8 *hit = (const u8 *)memmem(at, (size_t)(end - at), prefix, n);
			if (!hit) {
				break;
			}
			const u8 *word = hit + n, *stop = word;
			while (stop < end && (isalnum(*stop) || *stop == '_')) {
				stop++;
			}
			found.emplace_back((const char *)word, (size_t)(stop - word));
			// Moving on by one byte, not past the word, keeps a further occurrence that begins
			// inside this one from being lost.
			at = hit + 1;
		}
		std::sort(found.begin(), found.end());
		for (size_t i = 0; i < count; i++) {
			const std::string_view name = names[i];
			// In sorted order, words that start with a name follow directly from where the name
			// itself would stand, so looking at one element is enough. With "jump_to" and "walk"
			// found, the name "jump" lands on "jump_to" and counts as present.
			const auto it = std::lower_bound(found.begin(), found.end(), name);
			if (it == found.end() || it->substr(0, name.size()) != name) {
				return false;
			}
		}
		return true;
	};
	return allPresent("scenario.ai.action.", k_actionNames, sizeof(k_actionNames) / sizeof(k_actionNames[0])) &&
			allPresent("scenario.ai.condition.", k_conditionNames,
					sizeof(k_conditionNames) / sizeof(k_conditionNames[0]));
}

} // namespace

extern "C" {

s32 s_existingQvarenaArchiveIsClean(const char *path, s32 scenario_expected)
{
	if (!s_existingZipArchive(path)) {
		return 0;
	}
	ArchiveView v;
	// An arena archive carries its stage as a scenario archive under
	// dependencies/assets/scenarios/, so scenario members unpacked into the arena itself mark an
	// older layout.
	if (!v.open(path) || v.hasPrefix("scenario/") || v.hasPrefix("_meta/scenario/")) {
		return 0;
	}
	for (const char *stale : { "geometry.obj", "setup.ini", "pads.ini", "arena.mtl" }) {
		if (v.has(stale)) {
			return 0;
		}
	}
	if (!v.has("arena.ini") || !v.has("_meta/manifest.json")) {
		return 0;
	}
	// An arena without a stage of its own has no scenario copy to test, so the member tests above
	// decide alone.
	if (!scenario_expected) {
		return 1;
	}
	// The cache tag is part of the needle, so a new QVSCENARIO_CACHE_KIND makes each arena archive
	// with a scenario stale, even when the arena's own data did not change.
	return v.hasPrefix("dependencies/assets/scenarios/") &&
			v.contains("arena.ini", "scenario_graph_cache = " QVSCENARIO_CACHE_KIND);
}

s32 s_existingQvscenarioArchiveIsClean(const char *path)
{
	if (!s_existingZipArchive(path)) {
		return 0;
	}
	ArchiveView v;
	// The order runs from cheap to costly: entry names first, then text in extracted members, and
	// the hashing of whole members last.
	if (!v.open(path) || v.hasPrefix("_meta/_meta/") || v.hasPrefix("visual/")) {
		return 0;
	}
	for (const char *stale : k_scenarioStaleMembers) {
		if (v.has(stale)) {
			return 0;
		}
	}
	for (const char *member : k_scenarioMembers) {
		if (!v.has(member)) {
			return 0;
		}
	}
	for (const auto &schema : k_scenarioSchemas) {
		if (!v.contains(schema[0], schema[1])) {
			return 0;
		}
	}
	u32 fieldsSize = 0;
	// The member was already extracted for its schema test, so this comes from the view's store.
	const u8 *fields = v.bytes("setup.fields.json", &fieldsSize);
	if (!fields || s_contains(fields, fieldsSize, "objective_step.argument")) {
		return 0;
	}
	for (const char *t : k_sceneTexts) {
		if (!v.contains("scene.glb", t)) {
			return 0;
		}
	}
	// The two needles follow the spacing that the emitter's line() and ManifestLines produce, "key
	// = value" and "key": "value". A change of format there has to be made here as well.
	if (!v.contains("scenario.ini", "collision_source = collision.obj") ||
			!v.contains("_meta/manifest.json", "\"collision_source\": \"collision.obj\"")) {
		return 0;
	}
	return s_graphNamesPresent(v) && s_navmeshCurrent(v);
}

// [SECTION] fast cache

s32 s_qvarenaOutputsCleanForFastCache(const char *arenas_dir, const char *scenarios_dir,
		const qvscenario_spec_list_t *standalone)
{
	const auto missing = [](const char *rel) {
		char full[FS_PATH_MAX];
		return !fsFullPath(rel, full, sizeof(full)) || !full[0] || platFileSize(full) <= 0;
	};
	// A null arena table ends the loop at once, and the standalone stages are still tested.
	for (s32 i = 0; g_ArenaData && i < g_ArenaDataCount; i++) {
		const arena_authored_record_t *a = &g_ArenaData[i];
		if (!a->catalog_id || !a->catalog_id[0]) {
			continue;
		}
		const bool hasScenario = s_arenaStageIndexForScenario(a) >= 0;
		char arena[FS_PATH_MAX];
		s_qvarenaArchiveRelPath(arenas_dir, a->catalog_id, ".qvarena", arena, sizeof(arena));
		// For arenas and their scenarios only an archive that exists and is stale blocks the fast
		// cache; an absent one is passed over. The standalone loop below is stricter and blocks on
		// absence too.
		if (!missing(arena) && !s_existingQvarenaArchiveIsClean(arena, hasScenario)) {
			sysLogPrintf(LOG_NOTE, "romextract qvarena: fast-cache blocked by stale archive \"%s\"", arena);
			return 0;
		}
		if (hasScenario) {
			char id[96], scenario[FS_PATH_MAX];
			s_scenarioCatalogIdFromSlug(a->slug, id, sizeof(id));
			s_qvarenaArchiveRelPath(scenarios_dir, id, ".qvscenario", scenario, sizeof(scenario));
			if (!missing(scenario) && !s_existingQvscenarioArchiveIsClean(scenario)) {
				sysLogPrintf(LOG_NOTE, "romextract qvscenario: fast-cache blocked by stale archive \"%s\"", scenario);
				return 0;
			}
		}
	}
	// A null list skips this part, so the result then rests on the arenas alone.
	for (s32 i = 0; standalone && i < standalone->count; i++) {
		char scenario[FS_PATH_MAX];
		s_qvarenaArchiveRelPath(scenarios_dir, standalone->specs[i].scenario_id, ".qvscenario", scenario,
				sizeof(scenario));
		if (missing(scenario) || !s_existingQvscenarioArchiveIsClean(scenario)) {
			sysLogPrintf(LOG_NOTE,
					"romextract qvscenario: fast-cache blocked by missing/stale standalone stage archive \"%s\"", scenario);
			return 0;
		}
	}
	return 1;
}

} // extern "C"
