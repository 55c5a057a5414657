/*
 * The active scenario graph state and the graph text utilities.
 *
 * s_ActiveScenarioGraphs is the one record of the level and mission graphs
 * of the running stage. It is zero before the first activation; every
 * activation starts by resetting it, so every log-once flag fires at most
 * once per activation and a failed activation leaves all counts, paths and
 * active flags at 0. The record owns its four row arrays until the reset.
 *
 * The node kind table (scenario_source_kinds.def) is the single list of the
 * 426 kinds: it lays out the record's count and flag members, gives the
 * census order and the group failure reasons, and is read by test tools.
 *
 * Graph texts are checked by presence of a few markers only (schema,
 * scenario reference, nodes, links); a failure is a warning, or the end of
 * the program when the asset-source policy is strict for that type.
 *
 * Index:
 *   [SECTION] node kinds
 *   [SECTION] state, reset and queries
 *   [SECTION] graph texts and failure reports
 */
#include <stdlib.h>
#include <string.h>

#include "scenario_source_internal.h"
#include "asset_source_debug.h"
#include "fs.h"
#include "system.h"

scenario_source_graph_state s_ActiveScenarioGraphs;

// [SECTION] node kinds

namespace {

const scenario_source_node_kind s_NodeKinds[] = {
#define QV_SCN_SOURCE_KIND(kind, group, count) \
	{ kind, group, #count, offsetof(scenario_source_graph_state, count), nullptr, 0 },
#define QV_SCN_AI_KIND(kind, group, count, flag, owns_flag) \
	{ kind, group, #count, offsetof(scenario_source_graph_state, count), #flag, \
			offsetof(scenario_source_graph_state, flag) },
#include "scenario_source_kinds.def"
};

const char *const s_GroupReasons[] = {
#define QV_SCN_GROUP(group, reason) reason,
#include "scenario_source_kinds.def"
};

static_assert(sizeof(s_NodeKinds) / sizeof(s_NodeKinds[0]) == SCENARIO_SOURCE_NODE_KIND_COUNT, "node kinds");
static_assert(sizeof(s_GroupReasons) / sizeof(s_GroupReasons[0]) == SCENARIO_SOURCE_GROUP_COUNT, "groups");

} // namespace

const scenario_source_node_kind *scenarioSourceNodeKinds(s32 *outCount)
{
	if (outCount) {
		*outCount = SCENARIO_SOURCE_NODE_KIND_COUNT;
	}
	return s_NodeKinds;
}

const char *scenarioSourceGroupReason(s32 group)
{
	return group >= 1 && group <= SCENARIO_SOURCE_GROUP_COUNT ? s_GroupReasons[group - 1] : nullptr;
}

s32 *scenarioSourceNodeCount(scenario_source_graph_state *state, const scenario_source_node_kind *kind)
{
	return state && kind ? (s32 *)((char *)state + kind->count_offset) : nullptr;
}

// [SECTION] state, reset and queries

void s_freeMissionObjectiveSourceRows(struct scenario_source_objective_node *objectives,
		struct scenario_source_objective_criteria *criteria)
{
	free(objectives);
	free(criteria);
}

void s_resetActiveScenarioGraphs(void)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	free(s->setup_links);
	free(s->level_volumes);
	s_freeMissionObjectiveSourceRows(s->mission_objectives, s->mission_objective_criteria);
	memset(s, 0, sizeof(*s));
}

void s_activeGraphBeginSourceSetupRefs(void)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s->source_setup_chr_count = 0;
	s->source_setup_chr_ref_count = 0;
	s->source_setup_record_count = 0;
	s->source_setup_record_ref_count = 0;
}

void s_activeGraphAddSourceSetupRecord(s32 order, s32 is_chr, s32 chrnum)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s->source_setup_record_count++;
	if (order >= 0 && s->source_setup_record_ref_count < SCENARIO_SOURCE_RECORD_REFS_MAX) {
		s->source_setup_record_refs[s->source_setup_record_ref_count++] = order;
	}
	if (is_chr) {
		s->source_setup_chr_count++;
		if (chrnum >= 0 && s->source_setup_chr_ref_count < SCENARIO_SOURCE_CHR_REFS_MAX) {
			s->source_setup_chr_refs[s->source_setup_chr_ref_count++] = chrnum;
		}
	}
}

namespace {

s32 s_listContains(const s32 *list, s32 count, s32 value)
{
	for (s32 i = 0; i < count; i++) {
		if (list[i] == value) {
			return 1;
		}
	}
	return 0;
}

} // namespace

s32 s_sourceSetupContainsChrnum(s32 chrnum)
{
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	return chrnum >= 0 && s_listContains(s->source_setup_chr_refs, s->source_setup_chr_ref_count, chrnum);
}

s32 s_sourceSetupContainsRecordOrder(s32 order)
{
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	return order >= 0 && s_listContains(s->source_setup_record_refs, s->source_setup_record_ref_count, order);
}

s32 s_activeGraphPathForScenario(const asset_entry *scenario, const char *path, char *out, size_t out_n)
{
	if (!scenario || !scenario->id[0] || !path || !path[0] || !out || out_n == 0) {
		return 0;
	}
	if (!s_ActiveScenarioGraphs.level_graph_active || strncmp(scenario->id, s_ActiveScenarioGraphs.scenario_id, 64) != 0) {
		return 0;
	}
	s_copyString(out, out_n, path);
	return out[0] != '\0';
}

// [SECTION] graph texts and failure reports

char *s_loadGraphText(const char *path, u32 *out_size)
{
	return s_loadOptionalText(path, out_size);
}

void s_graphFailure(asset_type_e type, const char *asset_id, const char *path, const char *reason)
{
	reason = reason && reason[0] ? reason : "invalid graph";
	path = path && path[0] ? path : "(missing)";
	asset_id = asset_id && asset_id[0] ? asset_id : "?";
	if (assetSourceDebugIsEnabledFor(type)) {
		sysFatalError("ASSET.SOURCE_ONLY: %s graph source '%s' at %s is not usable (%s); refusing legacy "
					  "mission/setup fallback.",
				assetSourceDebugTypeLabel(type), asset_id, path, reason);
	}
	sysLogPrintf(LOG_WARNING, "%s.GRAPH: graph source '%s' at %s is not usable (%s)",
			type == ASSET_MISSION ? "MISSION" : "SCENARIO", asset_id, path, reason);
}

s32 s_validateGraphText(asset_type_e type, const char *asset_id, const char *path, const char *text, const char *schema,
		const char *required_ref)
{
	const char *reason = nullptr;
	if (!text || !text[0]) {
		reason = "empty file";
	} else if (!schema || !schema[0] || !strstr(text, schema)) {
		reason = "schema mismatch";
	} else if (required_ref && required_ref[0] && !strstr(text, required_ref)) {
		reason = "missing scenario reference";
	} else if (!strstr(text, "\"nodes\"")) {
		reason = "missing nodes";
	} else if (strstr(text, "\"nodes\": []") || strstr(text, "\"nodes\":[]")) {
		reason = "empty nodes";
	} else if (type == ASSET_MISSION && !strstr(text, "mission.objective")) {
		reason = "missing mission objective nodes";
	} else if (type == ASSET_MISSION && !strstr(text, "mission.objective.source")
			&& !strstr(text, "mission.objective.criteria.source")) {
		reason = "missing executable mission objective source nodes";
	} else if (!strstr(text, "\"links\"") && !strstr(text, "\"edges\"")) {
		reason = "missing links or edges";
	}
	if (reason) {
		s_graphFailure(type, asset_id, path, reason);
		return 0;
	}
	return 1;
}

s32 s_countSourceJsonRowsText(const char *text, size_t size, const char *schema_name, s32 *out_rows)
{
	if (out_rows) {
		*out_rows = 0;
	}
	if (!text || !schema_name || !out_rows) {
		return 0;
	}
	const char *end = text + size;
	char schema[64];
	s32 rows = 0;
	s32 ok = s_jsonReadStringValue(text, end, "schema", schema, sizeof(schema)) && strcmp(schema, schema_name) == 0;
	const char *p = ok ? s_jsonValueAfterKey(text, end, "rows") : nullptr;
	ok = p && *p == '[';
	if (ok) {
		for (p++;;) {
			while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ',')) {
				p++;
			}
			if (p >= end || !*p || *p == ']') {
				break;
			}
			const char *close = *p == '{' ? s_jsonFindObjectEnd(p, end) : nullptr;
			if (!close) {
				ok = 0;
				break;
			}
			rows++;
			p = close + 1;
		}
	}
	if (ok) {
		*out_rows = rows;
	}
	return ok;
}

s32 s_countAndHashSourceJsonRows(const char *path, const char *schema_name, s32 *out_rows, char *out_hash)
{
	if (out_rows) {
		*out_rows = 0;
	}
	if (out_hash) {
		out_hash[0] = '\0';
	}
	if (!path || !path[0] || !schema_name || !out_rows || !out_hash) {
		return 0;
	}
	u32 size = 0;
	char *text = s_loadGraphText(path, &size);
	if (!text) {
		return 0;
	}
	s_hashSourceTextHex(text, size, out_hash);
	const s32 ok = s_countSourceJsonRowsText(text, size, schema_name, out_rows);
	free(text);
	return ok;
}
