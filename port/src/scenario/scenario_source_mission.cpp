/*
 * The mission of a solo stage: found for the stage's scenario, validated,
 * and its objectives table loaded into the active graph state, at the end
 * of a level graph activation.
 *
 * Concepts:
 *   mission entry   a catalog entry of type ASSET_MISSION (".qvmission"
 *                   archives). Its "mission_graph_file" is the mission
 *                   graph's path; the archive part of that path is the
 *                   mission's own archive.
 *   mission search  "base:scenario_x" names its mission "base:mission_x";
 *                   any other scenario takes the first enabled mission
 *                   whose graph mentions the scenario's id, else the first
 *                   whose "scenario_archive" holds the scenario's slug.
 *   phase node      a node of kind "mission.phase.source"; a mission needs
 *                   five of them to drive its phases.
 *
 * Every failure of the mission step is reported once (fatal under mission
 * strictness) and leaves the level graph active with no mission: the
 * objectives code then works natively.
 *
 * Index:
 *   [SECTION] mission search
 *   [SECTION] member paths
 *   [SECTION] the mission step
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scenario_source_mission.h"
#include "asset_source_debug.h"
#include "framesvc.h"
#include "fs.h"
#include "scenario_source_level.h"
#include "strutil.h"
#include "system.h"

namespace {

const char kPhaseKind[] = "\"kind\": \"mission.phase.source\"";

} // namespace

// [SECTION] mission search

s32 s_missionGraphMentionsScenario(const asset_entry *mission, const char *scenario_id)
{
	if (!mission || !mission->ext.mission.mission_graph_file[0] || !scenario_id || !scenario_id[0]) {
		return 0;
	}
	u32 size = 0;
	char *text = s_loadGraphText(mission->ext.mission.mission_graph_file, &size);
	if (!text) {
		return 0;
	}
	const s32 found = memmem(text, size, scenario_id, strlen(scenario_id)) != nullptr;
	free(text);
	return found;
}

void s_matchMissionEntry(const asset_entry *entry, void *userdata)
{
	scenario_source_mission_match *m = (scenario_source_mission_match *)userdata;
	if (!entry || !m || !m->scenario || !m->scenario->id[0]) {
		return;
	}
	if (!m->archive_match && m->scenario_slug[0] && strstr(entry->ext.mission.scenario_archive, m->scenario_slug)) {
		m->archive_match = entry;
	}
	if (!m->graph_match && s_missionGraphMentionsScenario(entry, m->scenario->id)) {
		m->graph_match = entry;
	}
}

const asset_entry *s_findMissionForScenario(const asset_entry *scenario)
{
	if (!scenario || !scenario->id[0]) {
		return nullptr;
	}
	static const char kBase[] = "base:scenario_";
	if (s_startsWith(scenario->id, kBase)) {
		char id[64];
		snprintf(id, sizeof(id), "base:mission_%s", scenario->id + sizeof(kBase) - 1);
		const asset_entry *e = assetCatalogResolve(id);
		return e && e->type == ASSET_MISSION ? e : nullptr;
	}
	scenario_source_mission_match m;
	memset(&m, 0, sizeof(m));
	m.scenario = scenario;
	s_catalogIdToFilenameSlug(scenario->id, m.scenario_slug, sizeof(m.scenario_slug));
	assetCatalogIterateByType(ASSET_MISSION, s_matchMissionEntry, &m);
	return m.graph_match ? m.graph_match : m.archive_match;
}

// [SECTION] member paths

s32 s_missionGraphMemberPath(const asset_entry *mission, const char *member, char *out, size_t out_n)
{
	if (!out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!member || !member[0]) {
		return 0;
	}
	const char *graph = mission ? mission->ext.mission.mission_graph_file : "";
	const char *sep = strstr(graph, "::");
	const size_t own = sep && sep != graph ? (size_t)(sep - graph) : 0;
	const char *nested = strstr(member, "::");
	if (nested) {
		// Package text may only name members of the mission's own archive, by names that stay inside it.
		const char *reason = "not the mission's own archive";
		if (own && (size_t)(nested - member) == own && strncmp(member, graph, own) == 0
				&& fsOutsideNameCheck(nested + 2, 0, &reason)) {
			s_copyString(out, out_n, member);
			return out[0] != '\0';
		}
		char shown[256];
		s_copyString(shown, sizeof(shown), member);
		strStripControl(shown); // package text in a log line
		sysLogPrintf(LOG_WARNING, "MISSION.GRAPH: mission member '%s' of '%s' refused (%s)", shown,
				mission ? mission->id : "?", reason ? reason : "refused");
		return 0;
	}
	const size_t len = strlen(member);
	if (!own || own + 2 + len >= out_n) {
		return 0;
	}
	memcpy(out, graph, own);
	memcpy(out + own, "::", 2);
	memcpy(out + own + 2, member, len + 1);
	return 1;
}

s32 s_bindMissionGraphObjectivesPath(const asset_entry *mission, const char *graph_text, char *out, size_t out_n)
{
	if (!mission || !out || out_n == 0) {
		return 0;
	}
	out[0] = '\0';
	char file[160];
	if (s_jsonStringValueForKey(graph_text, "file", file, sizeof(file))) {
		s_missionGraphMemberPath(mission, file, out, out_n);
	}
	if (!out[0] && mission->ext.mission.objectives_file[0]) {
		s_copyString(out, out_n, mission->ext.mission.objectives_file);
	}
	if (!out[0]) {
		s_missionGraphMemberPath(mission, "objectives.json", out, out_n);
	}
	return out[0] != '\0';
}

s32 s_countMissionPhaseNodes(const char *graph_text)
{
	return s_countTextOccurrences(graph_text, kPhaseKind);
}

// [SECTION] the mission step

namespace {

s32 s_missionStepFails(const char *id, const char *path, const char *reason, char *text)
{
	s_graphFailure(ASSET_MISSION, id, path, reason);
	free(text);
	return 0;
}

} // namespace

s32 s_activateMissionGraphForScenario(const asset_entry *scenario)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	const asset_entry *mission = s_findMissionForScenario(scenario);
	if (!mission || !mission->id[0]) {
		if (assetSourceDebugIsEnabledFor(ASSET_MISSION)) {
			s_graphFailure(ASSET_MISSION, scenario ? scenario->id : nullptr, nullptr,
					"no mission catalog entry for scenario");
		}
		return 0;
	}
	const char *id = mission->id;
	const char *graphPath = mission->ext.mission.mission_graph_file;
	if (!graphPath[0]) {
		return s_missionStepFails(id, nullptr, "missing mission.graph.json binding", nullptr);
	}
	u32 size = 0;
	char *text = s_loadGraphText(graphPath, &size);
	if (!text) {
		return s_missionStepFails(id, graphPath, "load failed", nullptr);
	}
	if (!s_validateGraphText(ASSET_MISSION, id, graphPath, text, "qv2.mission.graph.v1", scenario->id)) {
		free(text);
		return 0;
	}
	const s32 phases = s_countMissionPhaseNodes(text);
	if (phases < 5) {
		return s_missionStepFails(id, graphPath, "missing executable mission phase source nodes", text);
	}
	char objectivesPath[SCENARIO_SOURCE_PATH_MAX];
	if (!s_bindMissionGraphObjectivesPath(mission, text, objectivesPath, sizeof(objectivesPath))) {
		return s_missionStepFails(id, graphPath, "missing mission objectives table binding", text);
	}
	scenario_source_objective_node *objectives = nullptr;
	scenario_source_objective_criteria *criteria = nullptr;
	s32 objectiveCount = 0;
	s32 criteriaCount = 0;
	if (!s_loadMissionObjectiveSourceRows(objectivesPath, text, &objectives, &objectiveCount, &criteria,
				&criteriaCount)) {
		return s_missionStepFails(id, objectivesPath, "missing executable mission objective source rows", text);
	}
	s_copyString(s->mission_id, sizeof(s->mission_id), id);
	s_copyString(s->mission_graph_path, sizeof(s->mission_graph_path), graphPath);
	s_copyString(s->mission_objectives_path, sizeof(s->mission_objectives_path), objectivesPath);
	s->mission_graph_size = size;
	s_freeMissionObjectiveSourceRows(s->mission_objectives, s->mission_objective_criteria);
	s->mission_objectives = objectives;
	s->mission_objective_nodes = objectiveCount;
	s->mission_objective_criteria = criteria;
	s->mission_objective_criteria_nodes = criteriaCount;
	s->mission_phase_node_count = phases;
	s->mission_graph_active = 1;
	s->mission_objective_runtime_active = 1;
	s->mission_stage_flags = 0;
	s->mission_stage_flags_valid = 1;
	sysLogPrintf(LOG_NOTE, "MISSION.GRAPH: activated mission graph '%s' scenario='%s' path=%s bytes=%u backend=%s", id,
			scenario->id, graphPath, size, strstr(text, "\"parity_backend\"") ? "parity" : "graph");
	sysLogPrintf(LOG_NOTE,
			"MISSION.GRAPH: objective runtime source '%s' objectives=%d criteria=%d backend=graph.objective.source",
			objectivesPath, objectiveCount, criteriaCount);
	sysLogPrintf(LOG_NOTE, "MISSION.GRAPH: phase source '%s' phases=%d backend=graph.mission.phase+mission.graph.nodes",
			graphPath, phases);
	scenarioSourceMissionGraphRecordPhase("load", "mission.graph.activate");
	free(text);
	return 1;
}
