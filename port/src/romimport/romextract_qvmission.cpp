/*
 * Mission archives: every solo row of the authored arena table becomes
 * "missions/base_mission_<slug>.qvmission" and a pinned catalog entry of
 * type ASSET_MISSION whose primary file is the archive's mission graph.
 * The archive carries a copy of the mission's scenario archive (written
 * before by the arena exporter), the objective rows read back from that
 * scenario's "objectives.json", a mission graph linking the mission's
 * phases to its objectives and criteria, and a fixed briefing stub.
 *
 * The objective reader is a small scanner over outside bytes: it never
 * leaves its text, and a malformed object fails the whole read.
 *
 * Index:
 *   [SECTION] objective rows
 *   [SECTION] mission texts
 *   [SECTION] one mission
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "catalog_readable_ids.h"
#include "fs.h"
#include "game/stagetable.h"
#include "platform.h"
#include "romextract_qv_internal.h"
#include "romextract_qvmeta_internal.h"
#include "system.h"

namespace qvmeta {

// [SECTION] objective rows

namespace {

// Searches the half-open range [from, end) by length, so the text needs no terminator. A null from
// gives null, which lets a failed lookup pass through a chain of searches. The from >= end test
// comes before the subtraction, because a negative distance cast to size_t would become a huge
// length.
const char *s_find(const char *from, const char *end, const char *needle)
{
	const size_t n = strlen(needle);
	if (!from || from >= end || (size_t)(end - from) < n) {
		return nullptr;
	}
	return (const char *)memmem(from, (size_t)(end - from), needle, n);
}

// Returns end itself when only whitespace is left, so a caller has to compare the result with end
// before reading from it.
const char *s_jsonSkipWs(const char *p, const char *end)
{
	while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
		p++;
	}
	return p;
}

// Cuts a text that is too long and always terminates it: a 64-byte field keeps at most 63 bytes.
// The size must be at least 1, since size - 1 is unsigned and would wrap at 0.
void s_copyString(char *dst, size_t size, const std::string &src)
{
	const size_t n = src.size() < size - 1 ? src.size() : size - 1;
	memcpy(dst, src.data(), n);
	dst[n] = '\0';
}

} // namespace

// Counts brace depth outside strings only, so a brace inside a value does not end the object: for
// {"a":"}"} the result is the last brace, not the quoted one. The first byte must be the opening
// brace, which brings the depth to 1.
const char *s_jsonFindObjectEnd(const char *obj, const char *end)
{
	if (!obj || obj >= end || *obj != '{') {
		return nullptr;
	}
	s32 depth = 0;
	bool inString = false;
	for (const char *p = obj; p < end; p++) {
		if (inString) {
			// The byte after a backslash is stepped over, so an escaped quote does not close the
			// string. If the backslash is the last byte, p lands on end, the loop stops and the
			// result is null.
			if (*p == '\\') {
				p++;
			} else if (*p == '"') {
				inString = false;
			}
		} else if (*p == '"') {
			inString = true;
		} else if (*p == '{') {
			depth++;
		} else if (*p == '}' && --depth == 0) {
			return p;
		}
	}
	return nullptr;
}

// The output is emptied first and filled only once the closing quote is met, so it stays an empty
// string for both 0 and -1. A value longer than the buffer is cut and still reported as found.
s32 s_jsonObjectStringValue(const char *obj, const char *end, const char *key, char *out, size_t outSize)
{
	out[0] = '\0';
	// The quotes are part of the search text, so looking for "kind" does not stop inside
	// "operand_kind".
	std::string quoted = std::string("\"") + key + "\"";
	const char *k = s_find(obj, end, quoted.c_str());
	if (!k) {
		return 0;
	}
	const char *p = s_jsonSkipWs(k + quoted.size(), end);
	if (p >= end || *p != ':') {
		return -1;
	}
	p = s_jsonSkipWs(p + 1, end);
	// Only string values are accepted; a number, null or nested object after the colon is reported
	// as malformed.
	if (p >= end || *p != '"') {
		return -1;
	}
	std::string value;
	for (p++; p < end; p++) {
		if (*p == '"') {
			s_copyString(out, outSize, value);
			return 1;
		}
		if (*p == '\\') {
			// A backslash as the last byte of the range has nothing to escape; this leaves the for
			// loop and ends in -1.
			if (++p >= end) {
				break;
			}
			switch (*p) {
			case 'b': value += '\b'; break;
			case 'f': value += '\f'; break;
			case 'n': value += '\n'; break;
			case 'r': value += '\r'; break;
			case 't': value += '\t'; break;
			// Covers the escapes that stand for themselves, such as the quote, the backslash and
			// the slash.
			default: value += *p; break;
			}
		} else {
			value += *p;
		}
	}
	return -1;
}

// Fills rows from the front without gaps and returns how many are in use. An empty list gives 0,
// while a missing schema, a missing list, an unclosed object or too many objects give -1. Rows
// written before a failure stay in the array, so the caller must not use it after -1.
s32 s_parseScenarioObjectiveRows(const char *text, size_t size, qvmeta_objective_row *rows, s32 max_rows)
{
	if (!text || !rows || max_rows <= 0) {
		return -1;
	}
	const char *end = text + size;
	// The schema is compared as literal text, including the single space after the colon, so the
	// scenario writer's formatting matters here. Each following lookup starts where the previous
	// one matched, and a miss carries null down to the one test of close.
	const char *schema = s_find(text, end, "\"schema\": \"qv2.scenario.objectives.v1\"");
	const char *key = schema ? s_find(schema, end, "\"rows\"") : nullptr;
	const char *open = key ? (const char *)memchr(key, '[', (size_t)(end - key)) : nullptr;
	const char *close = open ? (const char *)memchr(open, ']', (size_t)(end - open)) : nullptr;
	if (!close) {
		return -1;
	}
	s32 count = 0;
	for (const char *p = open; p < close;) {
		const char *obj = (const char *)memchr(p, '{', (size_t)(close - p));
		if (!obj) {
			break;
		}
		// The object is followed to the end of the text rather than to close, so one that runs
		// past the closing bracket is noticed by the next test and fails the read.
		const char *objEnd = s_jsonFindObjectEnd(obj, end);
		// A full array is an error, not a reason to cut the list: with max_rows 512, 512 rows are
		// accepted and a further object gives -1.
		if (!objEnd || objEnd > close || count >= max_rows) {
			return -1;
		}
		qvmeta_objective_row &r = rows[count];
		// The slot may still hold parts of a skipped object, because count does not advance for an
		// object without an id or a kind; the next object then reuses the same slot.
		memset(&r, 0, sizeof(r));
		if (s_jsonObjectStringValue(obj, objEnd, "objective_id", r.objective_id, sizeof(r.objective_id)) == 1 &&
				s_jsonObjectStringValue(obj, objEnd, "kind", r.kind, sizeof(r.kind)) == 1) {
			// Each destination travels with its size, because sizeof no longer works once the
			// array has become a pointer. The scenario's "graph_node" goes into scenario_node,
			// which leaves the name "graph_node" free for the mission's own node id in the output.
			const std::pair<const char *, std::pair<char *, size_t>> optional[] = {
				{ "text_token", { r.text_token, sizeof(r.text_token) } },
				{ "difficulty_mask", { r.difficulty_mask, sizeof(r.difficulty_mask) } },
				{ "graph_node", { r.scenario_node, sizeof(r.scenario_node) } },
				{ "operand_kind", { r.operand_kind, sizeof(r.operand_kind) } },
				{ "target_ref", { r.target_ref, sizeof(r.target_ref) } },
				{ "target_record_ref", { r.target_record_ref, sizeof(r.target_record_ref) } },
				{ "pad_ref", { r.pad_ref, sizeof(r.pad_ref) } },
				{ "state_ref", { r.state_ref, sizeof(r.state_ref) } },
				{ "match_value", { r.match_value, sizeof(r.match_value) } },
				{ "initial_status", { r.initial_status, sizeof(r.initial_status) } },
			};
			// Optional values that are absent or malformed become empty strings and do not drop
			// the row.
			for (const auto &o : optional) {
				if (s_jsonObjectStringValue(obj, objEnd, o.first, o.second.first, o.second.second) != 1) {
					o.second.first[0] = '\0';
				}
			}
			count++;
		}
		p = objEnd + 1;
	}
	return count;
}

// The entry's text can be freed right after parsing because the rows hold copies, not pointers
// into it. An archive entry that cannot be read gives the same -1 as a text that cannot be parsed.
s32 s_loadScenarioObjectiveRows(const char *scenario_relpath, qvmeta_objective_row *rows, s32 max_rows)
{
	u32 size = 0;
	char *text = s_archiveEntryTextAlloc(scenario_relpath, "objectives.json", &size);
	if (!text) {
		return -1;
	}
	const s32 n = s_parseScenarioObjectiveRows(text, size, rows, max_rows);
	free(text);
	return n;
}

// Reuses the last dotted part of the scenario's node so both graphs number a row alike: kind
// "objective" with "scenario.objective.0002" gives "mission.objective.0002". With no dot, or
// nothing after it, the row index is used, so another kind at index 3 gives
// "mission.objective_step.0003". The objectives file and the graph both take their ids from here
// and must be given the same index for a row.
void s_missionObjectiveNodeId(const qvmeta_objective_row *row, s32 index, char *out, size_t outSize)
{
	const char *prefix = strcmp(row->kind, "objective") == 0 ? "mission.objective" : "mission.objective_step";
	const char *dot = strrchr(row->scenario_node, '.');
	if (dot && dot[1]) {
		snprintf(out, outSize, "%s.%s", prefix, dot + 1);
	} else {
		snprintf(out, outSize, "%s.%04d", prefix, index);
	}
}

// [SECTION] mission texts

s32 s_buildMissionObjectivesJson(const char *scenario_file, const qvmeta_objective_row *rows, s32 count,
		qvmeta_textbuf *out)
{
	if (s_textbufAppend(out, "{\n  \"schema\": \"qv2.mission.objectives.v1\",\n  \"rows\": [\n") != 0) {
		return -1;
	}
	for (s32 i = 0; i < count; i++) {
		const qvmeta_objective_row &r = rows[i];
		char node[192], source[192];
		s_missionObjectiveNodeId(&r, i, node, sizeof(node));
		// Names the source row inside the scenario copy carried by this archive: "::" separates
		// archive and member, "#" the objective id. With a file name of 63 characters and an id of
		// 63 the text is 30 + 63 + 29 + 63 = 185 characters, which fits in 192 with its
		// terminator.
		snprintf(source, sizeof(source), "dependencies/assets/scenarios/%s.qvscenario::objectives.json#%s", scenario_file,
				r.objective_id);
		const std::pair<const char *, const char *> fields[] = {
			{ "objective_id", r.objective_id }, { "kind", r.kind }, { "text_token", r.text_token },
			{ "difficulty_mask", r.difficulty_mask }, { "graph_node", node }, { "scenario_source", source },
			{ "operand_kind", r.operand_kind }, { "target_ref", r.target_ref },
			{ "target_record_ref", r.target_record_ref }, { "pad_ref", r.pad_ref }, { "state_ref", r.state_ref },
			{ "match_value", r.match_value }, { "initial_status", r.initial_status },
		};
		// The separator is written before every row except the first, so the list ends without a
		// trailing comma.
		if (s_textbufAppend(out, i ? ",\n    {\n" : "    {\n") != 0) {
			return -1;
		}
		for (size_t f = 0; f < sizeof(fields) / sizeof(fields[0]); f++) {
			if (s_textbufAppendf(out, "      \"%s\": ", fields[f].first) != 0 ||
					s_textbufAppendJsonString(out, fields[f].second) != 0 ||
					s_textbufAppend(out, f + 1 < sizeof(fields) / sizeof(fields[0]) ? ",\n" : "\n") != 0) {
				return -1;
			}
		}
		if (s_textbufAppend(out, "    }") != 0) {
			return -1;
		}
	}
	return s_textbufAppend(out, "\n  ]\n}\n");
}

// Collects nodes and edges in one string and appends it to out in a single step, so this function
// has one point of failure. A null slug is tolerated, but scenario_file must not be null. For
// count rows the graph has 8 + count nodes and 8 + count edges.
s32 s_buildMissionGraph(const char *mission_id, const char *scenario_id, const char *scenario_file, const char *slug,
		const qvmeta_objective_row *rows, s32 count, qvmeta_textbuf *out)
{
	const std::string module = std::string("og.mission.") + (slug ? slug : "");
	std::string g = "{\n  \"schema\": \"qv2.mission.graph.v1\",\n";
	g += "  \"catalog_id\": " + s_jsonQuoted(mission_id) + ",\n";
	g += "  \"scenario_ref\": " + s_jsonQuoted(scenario_id) + ",\n";
	g += "  \"runtime\": { \"parity_backend\": " + s_jsonQuoted(module.c_str()) + " },\n";
	g += "  \"nodes\": [\n";
	g += "    { \"id\": \"mission.load\", \"kind\": \"event.mission.load\", \"scenario\": " + s_jsonQuoted(scenario_id) +
			" },\n";
	for (const char *phase : { "load", "active", "complete", "failed", "end" }) {
		g += std::string("    { \"id\": \"mission.phase.") + phase + "\", \"kind\": \"mission.phase.source\", \"phase\": \"" +
				phase + "\" },\n";
	}
	const std::string table = std::string("dependencies/assets/scenarios/") + scenario_file + ".qvscenario::objectives.json";
	g += "    { \"id\": \"mission.objectives\", \"kind\": \"mission.objectives.source\", \"file\": \"objectives.json\", "
		 "\"scenario_table\": " +
			s_jsonQuoted(table.c_str()) + " },\n";
	// Edges are gathered while the nodes are written, because the edge list comes after the node
	// list in the text. These three lead from loading to the objectives.
	std::vector<std::pair<std::string, std::string>> edges = { { "mission.load", "mission.phase.load" },
		{ "mission.phase.load", "mission.phase.active" }, { "mission.phase.active", "mission.objectives" } };
	// Node id of the latest objective row, which makes the order of the rows significant: criteria
	// belong to the objective before them.
	std::string current;
	for (s32 i = 0; i < count; i++) {
		const qvmeta_objective_row &r = rows[i];
		char node[192];
		s_missionObjectiveNodeId(&r, i, node, sizeof(node));
		const bool objective = strcmp(r.kind, "objective") == 0;
		const std::pair<const char *, const char *> fields[] = {
			{ "id", node }, { "kind", objective ? "mission.objective.source" : "mission.objective.criteria.source" },
			{ "source_row", r.objective_id }, { "scenario_node", r.scenario_node }, { "text_token", r.text_token },
			{ "difficulty_mask", r.difficulty_mask }, { "criteria", r.kind }, { "operand_kind", r.operand_kind },
			{ "target_ref", r.target_ref }, { "target_record_ref", r.target_record_ref }, { "pad_ref", r.pad_ref },
			{ "state_ref", r.state_ref }, { "match_value", r.match_value }, { "initial_status", r.initial_status },
		};
		g += "    {";
		for (size_t f = 0; f < sizeof(fields) / sizeof(fields[0]); f++) {
			g += std::string(f ? ", \"" : " \"") + fields[f].first + "\": " + s_jsonQuoted(fields[f].second);
		}
		// The comma is unconditional because the backend node written after the loop is always the
		// last one.
		g += " },\n";
		// For the kinds objective, step, step, objective, both objectives hang from
		// "mission.objectives" and both steps from the first objective. A step that comes before
		// any objective is tied to "mission.objectives" directly.
		if (objective) {
			current = node;
			edges.push_back({ "mission.objectives", node });
		} else {
			edges.push_back({ current.empty() ? "mission.objectives" : current, node });
		}
	}
	g += "    { \"id\": \"mission.parity_backend\", \"kind\": \"mission.behavior.parity_backend\", \"module\": " +
			s_jsonQuoted(module.c_str()) + " }\n  ],\n";
	for (const char *to : { "mission.phase.complete", "mission.phase.failed" }) {
		edges.push_back({ "mission.objectives", to });
	}
	edges.push_back({ "mission.phase.complete", "mission.phase.end" });
	edges.push_back({ "mission.phase.failed", "mission.phase.end" });
	edges.push_back({ "mission.objectives", "mission.parity_backend" });
	g += "  \"edges\": [\n";
	for (size_t i = 0; i < edges.size(); i++) {
		g += "    { \"from\": " + s_jsonQuoted(edges[i].first.c_str()) + ", \"to\": " +
				s_jsonQuoted(edges[i].second.c_str()) + " }" + (i + 1 < edges.size() ? ",\n" : "\n");
	}
	g += "  ]\n}\n";
	return s_textbufAppend(out, g.c_str());
}

// [SECTION] one mission

namespace {

// Kept as an array rather than a pointer, so that sizeof minus the terminator gives its length
// when it is added to the archive.
const char k_Briefing[] = "{\n  \"schema\": \"qv2.mission.briefing.v1\",\n  \"sections\": [\n"
						  "    { \"id\": \"summary\", \"text\": \"Original mission briefing is loaded from base language "
						  "banks.\" }\n  ]\n}\n";

/* The tests of step 2, in order: every one must hold for the archive to stay. */
bool s_missionArchiveComplete(const char *rel)
{
	if (s_existingArchiveSize(rel) <= 0) {
		return false;
	}
	for (const char *e : { "mission.ini", "mission.graph.json", "objectives.json", "briefing.json" }) {
		if (!s_existingArchiveHasEntry(rel, e)) {
			return false;
		}
	}
	// These needles are exact text and must match what s_emitMission and the two builders write,
	// spacing included; a formatting change there without one here makes finished archives look
	// incomplete and be rewritten on each run. A changed QVMETA_SCENARIO_GRAPH_CACHE has that
	// effect once, until the archives carry the new value. "mission.objective.source" appears only
	// if some row has the kind "objective", so an archive with criteria alone never passes.
	return s_existingArchiveEntryContains(rel, "_meta/manifest.json", "\"objectives_file\": \"objectives.json\"") &&
			s_existingArchiveEntryContains(rel, "_meta/manifest.json", "\"briefing_file\": \"briefing.json\"") &&
			s_existingArchiveEntryContains(rel, "mission.graph.json", "mission.phase.source") &&
			s_existingArchiveEntryContains(rel, "mission.graph.json", "mission.objectives.source") &&
			s_existingArchiveEntryContains(rel, "mission.graph.json", "mission.objective.source") &&
			s_existingArchiveEntryContains(rel, "mission.ini", "scenario_graph_cache = " QVMETA_SCENARIO_GRAPH_CACHE) &&
			s_existingArchiveEntryContains(rel, "mission.graph.json", "\"operand_kind\"") &&
			s_existingArchiveEntryContains(rel, "objectives.json", "operand_kind") &&
			!s_existingArchiveEntryContains(rel, "mission.graph.json", "\"nodes\": []") &&
			!s_existingArchiveEntryContains(rel, "objectives.json", "original_qorvane_vell_setup");
}

// Fills the catalog entry with "<archive>::<member>" paths; the scenario is itself an archive
// stored as a member. If the catalog gives no entry, the function returns silently and the caller
// carries on with the archive.
void s_registerMission(const char *mission_id, const char *missions_dir, const char *mission_file,
		const char *scenario_file, s32 arena_index)
{
	asset_entry *e = assetCatalogRegister(mission_id, ASSET_MISSION);
	if (!e) {
		return;
	}
	snprintf(e->category, sizeof(e->category), "base");
	e->bundled = 1;
	e->enabled = 1;
	e->runtime_index = arena_index;
	auto &m = e->ext.mission;
	snprintf(m.scenario_archive, sizeof(m.scenario_archive),
			"%s/%s.qvmission::dependencies/assets/scenarios/%s.qvscenario", missions_dir, mission_file, scenario_file);
	snprintf(m.objectives_file, sizeof(m.objectives_file), "%s/%s.qvmission::objectives.json", missions_dir,
			mission_file);
	snprintf(m.briefing_file, sizeof(m.briefing_file), "%s/%s.qvmission::briefing.json", missions_dir, mission_file);
	snprintf(m.mission_graph_file, sizeof(m.mission_graph_file), "%s/%s.qvmission::mission.graph.json", missions_dir,
			mission_file);
	// Takes its text from the field filled just above, so the graph path has to be written first.
	catalogSetPrimaryFile(e, m.mission_graph_file);
	e->load_state = ASSET_STATE_LOADED;
	// The largest signed 32-bit value pins the entry.
	e->ref_count = 2147483647;
}

} // namespace

// Returns 0 when there is nothing to write (the row is no solo mission, its stage is unknown, or
// the archive is already complete), 1 when an archive was written, and -1 on failure.
s32 s_emitMission(const arena_authored_record_t *row, const char *missions_dir, const char *scenarios_dir,
		s32 arena_index, s32 force_rewrite)
{
	if (!row || !row->category || strcmp(row->category, "Solo Missions") != 0 || !row->slug ||
			stageGetIndex(row->stagenum) < 0) {
		return 0;
	}
	char missionId[96], scenarioId[96], missionFile[64], scenarioFile[64];
	snprintf(missionId, sizeof(missionId), "base:mission_%s", row->slug);
	snprintf(scenarioId, sizeof(scenarioId), "base:scenario_%s", row->slug);
	char rel[FS_PATH_MAX], scenarioRel[FS_PATH_MAX];
	// snprintf returns the length the full text would have had, so a result of at least the buffer
	// size means the scenario path was cut.
	if (!catalogIdToFilenameSlug(missionId, missionFile, sizeof(missionFile)) ||
			!catalogIdToFilenameSlug(scenarioId, scenarioFile, sizeof(scenarioFile)) ||
			!s_archiveRelPath(missions_dir, missionId, ".qvmission", rel, sizeof(rel)) ||
			snprintf(scenarioRel, sizeof(scenarioRel), "%s/%s.qvscenario", scenarios_dir, scenarioFile) >=
					(int)sizeof(scenarioRel)) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": fsFullPath failed for \"%s\"", missionId);
		return -1;
	}
	// Only remembered here, not acted on: a complete archive still needs its scenario and readable
	// objectives below before the mission is registered. With force_rewrite set, the existing
	// archive is not examined at all.
	const bool complete = !force_rewrite && s_missionArchiveComplete(rel);
	if (s_existingArchiveSize(scenarioRel) < 1) {
		sysLogPrintf(LOG_WARNING, "romextract qvmission: missing scenario dependency %s for %s", scenarioRel, missionId);
		return -1;
	}
	// Held on the heap because of its size: 512 rows of 592 bytes are 303104 bytes.
	std::vector<qvmeta_objective_row> rows(QVMETA_MAX_OBJECTIVE_ROWS);
	const s32 count = s_loadScenarioObjectiveRows(scenarioRel, rows.data(), QVMETA_MAX_OBJECTIVE_ROWS);
	// Zero rows count as a failure too, so a mission without objectives is neither registered nor
	// written.
	if (count < 1) {
		sysLogPrintf(LOG_WARNING, "romextract qvmission: missing decoded scenario objectives for %s", missionId);
		return -1;
	}
	// Comes before the test of complete so that an archive kept from an earlier run gets its
	// catalog entry as well. The entry remains if a later step returns -1.
	s_registerMission(missionId, missions_dir, missionFile, scenarioFile, arena_index);
	if (complete) {
		return 0;
	}

	// One string serves as the path in the descriptor, the path in the manifest and the member
	// name of the copied scenario, which keeps the three in agreement.
	const std::string dependency = std::string("dependencies/assets/scenarios/") + scenarioFile + ".qvscenario";
	std::string ini = "[mission]\n";
	ini += "catalog_id = " + romExtractQvIniText(missionId) + "\nscenario = " + romExtractQvIniText(scenarioId) +
			"\nscenario_archive = " + romExtractQvIniText(dependency.c_str()) +
			"\nscenario_graph_cache = " QVMETA_SCENARIO_GRAPH_CACHE "\nmission_graph_file = mission.graph.json\n"
			"objectives_file = objectives.json\nbriefing_file = briefing.json\ncategory = " +
			romExtractQvIniText(row->category) + "\n";
	std::string manifest = "{\n  \"schema\": \"qv.asset_archive.manifest.v1\",\n  \"qv_kind\": \"mission\",\n"
						   "  \"qv_schema_version\": 1,\n";
	manifest += "  \"catalog_id\": " + s_jsonQuoted(missionId) + ",\n  \"id\": " + s_jsonQuoted(missionId) +
			",\n  \"scenario\": " + s_jsonQuoted(scenarioId) +
			",\n  \"scenario_archive\": " + s_jsonQuoted(dependency.c_str()) +
			",\n  \"scenario_graph_cache\": \"" QVMETA_SCENARIO_GRAPH_CACHE "\",\n"
			"  \"mission_graph_file\": \"mission.graph.json\",\n  \"objectives_file\": \"objectives.json\",\n"
			"  \"briefing_file\": \"briefing.json\"\n}\n";
	// Tested before any buffer is filled or archive opened, so this return has nothing to release.
	if (ini.size() > 1535 || manifest.size() > 1535) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": mission text too long for \"%s\"", rel);
		return -1;
	}
	// Both start zeroed because a failed graph leaves the second buffer untouched, and the failure
	// path frees both.
	qvmeta_textbuf graph{}, objectives{};
	if (s_buildMissionGraph(missionId, scenarioId, scenarioFile, row->slug, rows.data(), count, &graph) != 0 ||
			s_buildMissionObjectivesJson(scenarioFile, rows.data(), count, &objectives) != 0) {
		s_textbufFree(&graph);
		s_textbufFree(&objectives);
		return -1;
	}
	char scenarioFull[FS_PATH_MAX];
	mod_archive_writer_t *zip = nullptr;
	asset_archive_writer *w = nullptr;
	s32 result = -1;
	// The scenario's disk path is resolved before the writer is opened, so a failure there leaves
	// no half-written archive to abandon; result then stays -1.
	if (fsFullPath(scenarioRel, scenarioFull, sizeof(scenarioFull)) && scenarioFull[0] &&
			s_openWriter(rel, "mission", missionId, "romextract_qvmeta", "arenadata_authored", arena_index, &zip, &w) ==
					0) {
		// The chain stops at the first add that fails. After that the writer goes to exactly one
		// of s_finishWriter or s_abortWriter and must not be used again.
		const bool ok = assetArchiveWriterAddDescriptor(w, "mission.ini", ini.data(), (u32)ini.size()) == 0 &&
				assetArchiveWriterAddManifestJson(w, manifest.data(), (u32)manifest.size()) == 0 &&
				assetArchiveWriterAddPublicMem(w, "mission.graph.json", graph.data, (u32)graph.len, "mission-graph") ==
						0 &&
				assetArchiveWriterAddPublicMem(w, "objectives.json", objectives.data, (u32)objectives.len,
						"objectives") == 0 &&
				assetArchiveWriterAddPublicMem(w, "briefing.json", k_Briefing, (u32)(sizeof(k_Briefing) - 1),
						"briefing") == 0 &&
				assetArchiveWriterAddPublicDisk(w, dependency.c_str(), scenarioFull, "scenario-dependency") == 0;
		if (ok) {
			result = s_finishWriter(zip, w, rel);
		} else {
			s_abortWriter(zip, w);
		}
	}
	// The text buffers are released only after the writer has been finished or abandoned, on
	// success and failure alike.
	s_textbufFree(&graph);
	s_textbufFree(&objectives);
	return result;
}

} // namespace qvmeta
