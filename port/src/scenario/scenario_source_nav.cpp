/*
 * Navigation of a scenario stage: the three navigation tables loaded for
 * the pads of a stage, and the tables generated from the pads and paths
 * when a package ships them empty.
 *
 * Generation is deterministic: every pad becomes one waypoint and one
 * cover spot. Waypoint order is the order in which the paths meet the pads
 * (path rows in table order, each row's pads in order), then the pads on
 * no path in ascending number; without paths waypoint i is pad i and the
 * pads form one chain. Path steps become links in both directions, the
 * reverse link with the direction words exchanged; a pair linked twice
 * keeps one neighbour entry carrying the bits of both links. Waygroups are
 * the connected parts of the link graph, numbered by their lowest waypoint,
 * so no group has neighbours. Each pad is placed once through a table of
 * pad -> waypoint, so generation stays linear in the pads and path steps.
 *
 * The loaded tables index each other (a waypoint's neighbours and group,
 * a waygroup's members and neighbours); the route search follows those
 * numbers, so a reference outside its table makes the table invalid.
 *
 * Index:
 *   [SECTION] segment lists and edges
 *   [SECTION] generation
 *   [SECTION] references between the tables
 *   [SECTION] loading a stage's tables
 */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "scenario_source_internal.h"
#include "system.h"

// [SECTION] segment lists and edges

u32 s_reverseSegmentFlags(u32 value)
{
	u32 out = value & ~(SCENARIO_SEGMENT_OUTWARD | SCENARIO_SEGMENT_INWARD);
	if (value & SCENARIO_SEGMENT_OUTWARD) {
		out |= SCENARIO_SEGMENT_INWARD;
	}
	if (value & SCENARIO_SEGMENT_INWARD) {
		out |= SCENARIO_SEGMENT_OUTWARD;
	}
	return out;
}

s32 s_segmentListAppendOrMerge(scenario_source_segment_list_t *list, u32 value)
{
	if (!list) {
		return 0;
	}
	for (s32 i = 0; list->values && i < list->count; i++) {
		if ((list->values[i] & SCENARIO_SEGMENT_INDEX_MASK) == (value & SCENARIO_SEGMENT_INDEX_MASK)) {
			list->values[i] |= value & ~SCENARIO_SEGMENT_INDEX_MASK;
			return 1;
		}
	}
	// The list keeps no capacity: it grows to the next power of two whenever its count reaches one, which is never
	// smaller than what a reader allocated for the same count.
	const s32 n = list->count;
	if (!list->values || n == 0 || (n & (n - 1)) == 0) {
		const size_t room = n > 0 ? (size_t)n * 2 : 1;
		u32 *grown = (u32 *)realloc(list->values, room * sizeof(u32));
		if (!grown) {
			return 0;
		}
		list->values = grown;
	}
	list->values[list->count++] = value;
	return 1;
}

s32 s_generatedNavigationAddEdge(scenario_source_navigation_t *nav, s32 a, s32 b, u32 flags)
{
	if (!nav || a < 0 || b < 0 || a >= nav->waypoint_count || b >= nav->waypoint_count || a == b) {
		return 1;
	}
	const u32 dir = flags & (SCENARIO_SEGMENT_OUTWARD | SCENARIO_SEGMENT_INWARD);
	return s_segmentListAppendOrMerge(&nav->waypoints[a].neighbours, (u32)b | dir)
			&& s_segmentListAppendOrMerge(&nav->waypoints[b].neighbours, (u32)a | s_reverseSegmentFlags(dir));
}

s32 s_generateNavigationWaygroupsFromEdges(scenario_source_navigation_t *nav)
{
	if (!nav || !nav->waypoints || nav->waypoint_count <= 0) {
		return 0;
	}
	const s32 n = nav->waypoint_count;
	std::vector<s32> group((size_t)n, -1);
	std::vector<s32> queue;
	queue.reserve((size_t)n);
	s32 groups = 0;
	for (s32 i = 0; i < n; i++) {
		if (group[(size_t)i] >= 0) {
			continue;
		}
		queue.clear();
		queue.push_back(i);
		group[(size_t)i] = groups;
		for (size_t q = 0; q < queue.size(); q++) {
			const scenario_source_segment_list_t &l = nav->waypoints[queue[q]].neighbours;
			for (s32 j = 0; j < l.count; j++) {
				const s32 to = (s32)(l.values[j] & SCENARIO_SEGMENT_INDEX_MASK);
				if (to >= n) {
					return 0;
				}
				if (group[(size_t)to] < 0) {
					group[(size_t)to] = groups;
					queue.push_back(to);
				}
			}
		}
		groups++;
	}
	scenario_source_waygroup_row_t *rows =
			(scenario_source_waygroup_row_t *)calloc((size_t)groups, sizeof(scenario_source_waygroup_row_t));
	if (!rows) {
		return 0;
	}
	std::vector<s32> sizes((size_t)groups, 0);
	for (s32 i = 0; i < n; i++) {
		sizes[(size_t)group[(size_t)i]]++;
	}
	s32 ok = 1;
	for (s32 g = 0; g < groups && ok; g++) {
		rows[g].waypoints.values = (u32 *)malloc((size_t)sizes[(size_t)g] * sizeof(u32));
		ok = rows[g].waypoints.values != nullptr;
	}
	if (!ok) {
		for (s32 g = 0; g < groups; g++) {
			free(rows[g].waypoints.values);
		}
		free(rows);
		return 0;
	}
	for (s32 i = 0; i < n; i++) {
		scenario_source_waygroup_row_t &row = rows[group[(size_t)i]];
		row.waypoints.values[row.waypoints.count++] = (u32)i;
		nav->waypoints[i].groupnum = group[(size_t)i];
	}
	for (s32 g = 0; g < nav->waygroup_count; g++) {
		free(nav->waygroups[g].waypoints.values);
		free(nav->waygroups[g].neighbours.values);
	}
	free(nav->waygroups);
	nav->waygroups = rows;
	nav->waygroup_count = groups;
	return 1;
}

// [SECTION] generation

s32 s_generateNavigationTablesFromPads(const scenario_source_pad_row_t *pads, s32 pad_count,
		const scenario_source_path_table_t *path_table, scenario_source_navigation_t *nav)
{
	if (!nav || pad_count < 0 || (pad_count > 0 && !pads) || pad_count > SCENARIO_NAV_GENERATE_MAX_PADS) {
		return 0;
	}
	s_freeNavigation(nav);
	if (pad_count == 0) {
		return 1;
	}
	const s32 withPaths = path_table && path_table->rows && path_table->count > 0;
	// Waypoint order: pads as the paths meet them, then the rest in pad order.
	std::vector<s32> waypointOfPad((size_t)pad_count, -1);
	std::vector<s32> padOfWaypoint;
	padOfWaypoint.reserve((size_t)pad_count);
	for (s32 r = 0; withPaths && r < path_table->count; r++) {
		const scenario_source_path_row_t &row = path_table->rows[r];
		for (s32 j = 0; j < row.pad_count; j++) {
			const s32 pad = row.pads[j];
			if (pad < 0 || pad >= pad_count) {
				return 0;
			}
			if (waypointOfPad[(size_t)pad] < 0) {
				waypointOfPad[(size_t)pad] = (s32)padOfWaypoint.size();
				padOfWaypoint.push_back(pad);
			}
		}
	}
	for (s32 pad = 0; pad < pad_count; pad++) {
		if (waypointOfPad[(size_t)pad] < 0) {
			waypointOfPad[(size_t)pad] = (s32)padOfWaypoint.size();
			padOfWaypoint.push_back(pad);
		}
	}
	nav->waypoints = (scenario_source_waypoint_row_t *)calloc((size_t)pad_count, sizeof(*nav->waypoints));
	nav->covers = (scenario_source_cover_row_t *)calloc((size_t)pad_count, sizeof(*nav->covers));
	if (!nav->waypoints || !nav->covers) {
		s_freeNavigation(nav);
		return 0;
	}
	nav->waypoint_count = nav->cover_count = pad_count;
	for (s32 i = 0; i < pad_count; i++) {
		const scenario_source_pad_row_t &pad = pads[padOfWaypoint[(size_t)i]];
		nav->waypoints[i].padnum = padOfWaypoint[(size_t)i];
		memcpy(nav->covers[i].pos, pad.pos, sizeof(pad.pos));
		memcpy(nav->covers[i].look, pad.look, sizeof(pad.look));
	}
	s32 ok = 1;
	if (withPaths) {
		for (s32 r = 0; ok && r < path_table->count; r++) {
			const scenario_source_path_row_t &row = path_table->rows[r];
			for (s32 j = 1; ok && j < row.pad_count; j++) {
				ok = s_generatedNavigationAddEdge(nav, waypointOfPad[(size_t)row.pads[j - 1]],
						waypointOfPad[(size_t)row.pads[j]], row.pad_segments[j - 1]);
			}
			if (ok && (row.flags & 1) && row.pad_count > 2) {
				ok = s_generatedNavigationAddEdge(nav, waypointOfPad[(size_t)row.pads[row.pad_count - 1]],
						waypointOfPad[(size_t)row.pads[0]], row.pad_segments[row.pad_count - 1]);
			}
		}
	} else {
		for (s32 i = 1; ok && i < pad_count; i++) {
			ok = s_generatedNavigationAddEdge(nav, i - 1, i, 0);
		}
	}
	if (!ok || !s_generateNavigationWaygroupsFromEdges(nav)) {
		s_freeNavigation(nav);
		return 0;
	}
	return 1;
}

// [SECTION] references between the tables

s32 s_checkNavigationReferences(const scenario_source_navigation_t *nav, const char *waypoints_path,
		const char *waygroups_path)
{
	if (!nav) {
		return 0;
	}
	auto bad = [](const char *path, const char *table, s32 row, const char *what, s32 value, s32 rows) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: invalid public navigation table '%s'", path);
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: %s row %d names %s %d outside its table of %d rows", table, row, what,
				value, rows);
		return 0;
	};
	for (s32 i = 0; i < nav->waypoint_count; i++) {
		const scenario_source_waypoint_row_t &w = nav->waypoints[i];
		if (w.groupnum < -1 || w.groupnum >= nav->waygroup_count) {
			return bad(waypoints_path, "waypoint", i, "waygroup", w.groupnum, nav->waygroup_count);
		}
		for (s32 j = 0; j < w.neighbours.count; j++) {
			const s32 to = (s32)(w.neighbours.values[j] & SCENARIO_SEGMENT_INDEX_MASK);
			if (to >= nav->waypoint_count) {
				return bad(waypoints_path, "waypoint", i, "neighbour waypoint", to, nav->waypoint_count);
			}
		}
	}
	for (s32 i = 0; i < nav->waygroup_count; i++) {
		const scenario_source_waygroup_row_t &g = nav->waygroups[i];
		for (s32 j = 0; j < g.waypoints.count; j++) {
			const s32 to = (s32)(g.waypoints.values[j] & SCENARIO_SEGMENT_INDEX_MASK);
			if (to >= nav->waypoint_count) {
				return bad(waygroups_path, "waygroup", i, "member waypoint", to, nav->waypoint_count);
			}
		}
		for (s32 j = 0; j < g.neighbours.count; j++) {
			const s32 to = (s32)(g.neighbours.values[j] & SCENARIO_SEGMENT_INDEX_MASK);
			if (to >= nav->waygroup_count) {
				return bad(waygroups_path, "waygroup", i, "neighbour waygroup", to, nav->waygroup_count);
			}
		}
	}
	return 1;
}

// [SECTION] loading a stage's tables

namespace {

/* Graph binding for this scenario, then the declared field, then the package member. */
s32 s_navTablePath(const asset_entry *scenario, const char *bound, const char *declared, const char *member,
		char *out, size_t out_n)
{
	out[0] = '\0';
	if (s_activeGraphPathForScenario(scenario, bound, out, out_n)) {
		return 1;
	}
	return s_scenarioDeclaredOrMemberPath(scenario, declared, member, out, out_n);
}

} // namespace

s32 s_loadNavigationTables(const asset_entry *scenario, const scenario_source_pad_row_t *pads, s32 pad_count,
		const char *pads_path, scenario_source_navigation_t *nav)
{
	if (!scenario || !nav) {
		return 0;
	}
	s_freeNavigation(nav);
	const char *id = scenario->id;
	struct {
		const char *member;
		const char *bound;
		const char *declared;
		s32 (*parse)(const char *, scenario_source_navigation_t *);
		char path[SCENARIO_SOURCE_PATH_MAX];
	} tables[3] = {
		{ "navigation/waypoints.json", s_ActiveScenarioGraphs.waypoints_path,
				scenario->ext.scenario.navigation_waypoints_file, s_parseWaypointsJson, "" },
		{ "navigation/waygroups.json", s_ActiveScenarioGraphs.waygroups_path,
				scenario->ext.scenario.navigation_waygroups_file, s_parseWaygroupsJson, "" },
		{ "navigation/covers.json", s_ActiveScenarioGraphs.covers_path, scenario->ext.scenario.navigation_covers_file,
				s_parseCoversJson, "" },
	};
	for (auto &t : tables) {
		u32 size = 0;
		char *text = s_navTablePath(scenario, t.bound, t.declared, t.member, t.path, sizeof(t.path))
				? s_loadOptionalText(t.path, &size)
				: nullptr;
		if (!text) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: missing public navigation table '%s' for '%s'", t.member, id);
			s_freeNavigation(nav);
			return 0;
		}
		const s32 parsed = t.parse(text, nav);
		free(text);
		if (!parsed) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: invalid public navigation table '%s'", t.path);
			s_freeNavigation(nav);
			return 0;
		}
	}
	if (!s_checkNavigationReferences(nav, tables[0].path, tables[1].path)) {
		s_freeNavigation(nav);
		return 0;
	}
	if (nav->waypoint_count == 0 && nav->waygroup_count == 0) {
		// A package that ships its covers but no waypoints still gets routes: the covers it gives are kept in place
		// of the pads' generated ones.
		scenario_source_cover_row_t *givencovers = nav->covers;
		const s32 givencount = nav->cover_count;
		nav->covers = nullptr;
		nav->cover_count = 0;
		char pathsPath[SCENARIO_SOURCE_PATH_MAX];
		scenario_source_path_table_t paths;
		memset(&paths, 0, sizeof(paths));
		s32 havePaths = 0;
		u32 size = 0;
		char *text = s_navTablePath(scenario, s_ActiveScenarioGraphs.paths_path,
							 scenario->ext.scenario.navigation_paths_file, "navigation/paths.json", pathsPath,
							 sizeof(pathsPath))
				? s_loadOptionalText(pathsPath, &size)
				: nullptr;
		if (text) {
			havePaths = s_loadPathSourceRows(text, &paths);
			free(text);
			if (!havePaths) {
				sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: invalid public navigation path table '%s'", pathsPath);
				s_freePathTable(&paths);
				s_freeNavigation(nav);
				free(givencovers);
				return 0;
			}
		}
		if (!s_generateNavigationTablesFromPads(pads, pad_count, havePaths ? &paths : nullptr, nav)) {
			sysLogPrintf(LOG_ERROR,
					"SCENARIO.SOURCE: could not generate deterministic public navigation tables from pads.json for "
					"'%s'",
					id);
			s_freePathTable(&paths);
			s_freeNavigation(nav);
			free(givencovers);
			return 0;
		}
		const char *padsShown = pads_path && pads_path[0] ? pads_path : "pads.json";
		if (havePaths && paths.count > 0) {
			sysLogPrintf(LOG_NOTE,
					"SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '%s' and "
					"navigation/paths.json '%s' through empty waypoint, waygroup, and cover sources as %d waypoints, %d "
					"waygroups, %d covers, %d path edges, %d branch waypoints "
					"backend=source.navigation.generated+pads.json+navigation/paths.json+navigation/waypoints.json+"
					"navigation/waygroups.json+navigation/covers.json",
					padsShown, pathsPath, nav->waypoint_count, nav->waygroup_count, nav->cover_count,
					s_countNavigationWaypointEdges(nav), s_countNavigationBranchWaypoints(nav));
			const s32 flagged = s_countNavigationDirectionalSegments(nav);
			if (flagged > 0) {
				sysLogPrintf(LOG_NOTE,
						"SCENARIO.SOURCE: generated directional path segments from public navigation/paths.json '%s' "
						"as %d flagged neighbour refs "
						"backend=source.navigation.generated+navigation/paths.json+waypoint-segment-flags",
						pathsPath, flagged);
			}
		} else {
			sysLogPrintf(LOG_NOTE,
					"SCENARIO.SOURCE: generated deterministic navigation tables from public pads.json '%s' through "
					"empty waypoint, waygroup, and cover sources as %d waypoints, %d waygroups, %d covers "
					"backend=source.navigation.generated+pads.json+navigation/waypoints.json+navigation/"
					"waygroups.json+navigation/covers.json",
					padsShown, nav->waypoint_count, nav->waygroup_count, nav->cover_count);
		}
		if (givencount > 0) {
			free(nav->covers);
			nav->covers = givencovers;
			nav->cover_count = givencount;
			sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: kept %d covers of navigation/covers.json beside the waypoints "
				"generated from pads.json", givencount);
		} else {
			free(givencovers);
		}
		s_freePathTable(&paths);
	}
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.SOURCE: compiled navigation tables waypoints '%s', waygroups '%s', covers '%s' as %d waypoints, "
			"%d waygroups, %d covers, waypoint_neighbour_refs=%d, waygroup_neighbour_refs=%d "
			"backend=source.navigation.tables+navigation/waypoints.json+navigation/waygroups.json+navigation/"
			"covers.json",
			tables[0].path, tables[1].path, tables[2].path, nav->waypoint_count, nav->waygroup_count, nav->cover_count,
			s_countNavigationWaypointNeighbourRefs(nav), s_countNavigationWaygroupNeighbourRefs(nav));
	return 1;
}
