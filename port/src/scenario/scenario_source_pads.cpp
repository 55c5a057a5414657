/*
 * Pads and navigation tables of a scenario package: "pads.json" and the
 * waypoint, waygroup and cover tables under "navigation/".
 *
 * The four readers share one shape: the right "schema" string, a "rows"
 * array, one object per row whose reference number equals its position
 * (rows are numbered 0, 1, 2 ... in file order, without gaps). One bad row
 * makes the whole table unusable; a table ending after its last row
 * without the closing bracket keeps the rows read. The readers log
 * nothing: the stage loader names the member that failed.
 *
 * A waypoint's index is its position in the waypoint table, a waygroup's
 * in the waygroup table; neighbour and member lists hold segment values
 * (index in bits 0-13, direction words in bits 14 and 15). Whether those
 * indices name rows of the other tables is checked where all three tables
 * are loaded (scenario_source_nav.cpp).
 *
 * Index:
 *   [SECTION] row tables
 *   [SECTION] pads
 *   [SECTION] waypoints, waygroups and covers
 *   [SECTION] counters
 */
#include <stdlib.h>
#include <string.h>

#include "scenario_source_internal.h"

using scnsrc::s_growArray;
using scnsrc::s_rowsArrayStarts;
using scnsrc::s_schemaIs;
using scnsrc::s_walkRows;

namespace {

// [SECTION] row tables

/* Reads the rows of a table into a new array. row(start, end, index, out) fills one row and returns 0 when it is
 * bad; drop(row) frees what a row owns. 1 with the array (never null) and its count, or 0 with nothing kept. */
template <typename T, typename Row, typename Drop> s32 s_parseRowTable(const char *text, const char *schema,
		s32 initial, Row row, Drop drop, T **out_rows, s32 *out_count)
{
	*out_rows = nullptr;
	*out_count = 0;
	if (!text) {
		return 0;
	}
	const char *end = text + strlen(text);
	if (!s_schemaIs(text, end, schema) || !s_rowsArrayStarts(text, end)) {
		return 0;
	}
	T *rows = nullptr;
	s32 count = 0, capacity = 0, ok = 1;
	if (!s_growArray(&rows, &capacity, 0, initial)) {
		return 0;
	}
	s_walkRows(
			text, end,
			[&](const char *start, const char *rowEnd) {
				T one;
				memset(&one, 0, sizeof(one));
				if (!row(start, rowEnd, count, &one)) {
					drop(&one);
					ok = 0;
					return 0;
				}
				if (!s_growArray(&rows, &capacity, count, initial)) {
					drop(&one);
					ok = 0;
					return 0;
				}
				rows[count++] = one;
				return 1;
			},
			[&](s32) { ok = 0; });
	if (!ok) {
		for (s32 i = 0; i < count; i++) {
			drop(&rows[i]);
		}
		free(rows);
		return 0;
	}
	*out_rows = rows;
	*out_count = count;
	return 1;
}

/* The row's reference number, which must equal its position. */
s32 s_rowRefIs(const char *start, const char *end, const char *key, s32 index)
{
	char ref[64];
	return s_jsonReadStringValue(start, end, key, ref, sizeof(ref)) && s_parseIndexedRef(ref) == index;
}

void s_freeSegments(scenario_source_segment_list_t *list)
{
	free(list->values);
	list->values = nullptr;
	list->count = 0;
}

void s_dropNothing(void *) {}

} // namespace

// [SECTION] pads

scenario_source_pad_row_t *s_parsePadsJson(const char *text, s32 *out_count)
{
	scenario_source_pad_row_t *rows = nullptr;
	s32 count = 0;
	const s32 ok = s_parseRowTable<scenario_source_pad_row_t>(
			text, "qv2.scenario.pads.v1", 64,
			[](const char *start, const char *end, s32 index, scenario_source_pad_row_t *row) {
				char room[64];
				f32 min[3], max[3];
				if (!s_rowRefIs(start, end, "pad_ref", index)
						|| !s_jsonReadStringValue(start, end, "room_ref", room, sizeof(room))
						|| !s_jsonReadS32Value(start, end, "liftnum", &row->liftnum)
						|| !s_jsonReadU32Value(start, end, "flags", &row->flags)
						|| !s_jsonReadFloatArray3Value(start, end, "position", row->pos)
						|| !s_jsonReadFloatArray3Value(start, end, "up", row->up)
						|| !s_jsonReadFloatArray3Value(start, end, "look", row->look)
						|| !s_jsonReadFloatArray3Value(start, end, "min", min)
						|| !s_jsonReadFloatArray3Value(start, end, "max", max)) {
					return 0;
				}
				row->room = s_parseRoomRef(room);
				for (s32 i = 0; i < 3; i++) {
					row->bbox[i * 2] = min[i];
					row->bbox[i * 2 + 1] = max[i];
				}
				return 1;
			},
			s_dropNothing, &rows, &count);
	if (out_count) {
		*out_count = ok ? count : 0;
	}
	return ok ? rows : nullptr;
}

// [SECTION] waypoints, waygroups and covers

namespace {

void s_dropWaypoint(scenario_source_waypoint_row_t *row)
{
	s_freeSegments(&row->neighbours);
}

void s_dropWaygroup(scenario_source_waygroup_row_t *row)
{
	s_freeSegments(&row->waypoints);
	s_freeSegments(&row->neighbours);
}

} // namespace

s32 s_parseWaypointsJson(const char *text, scenario_source_navigation_t *nav)
{
	if (!nav) {
		return 0;
	}
	scenario_source_waypoint_row_t *rows = nullptr;
	s32 count = 0;
	if (!s_parseRowTable<scenario_source_waypoint_row_t>(
				text, "qv2.scenario.waypoints.v1", 32,
				[](const char *start, const char *end, s32 index, scenario_source_waypoint_row_t *row) {
					char pad[64], group[64];
					if (!s_rowRefIs(start, end, "waypoint_ref", index)
							|| !s_jsonReadStringValue(start, end, "pad_ref", pad, sizeof(pad))
							|| !s_jsonReadStringValue(start, end, "group_ref", group, sizeof(group))
							|| !s_jsonReadS32Value(start, end, "step", &row->step)
							|| !s_parseSegmentJsonArray(start, end, "neighbours", "waypoint_", &row->neighbours)) {
						return 0;
					}
					row->padnum = s_parseIndexedRef(pad);
					row->groupnum = group[0] ? s_parseIndexedRef(group) : -1;
					return row->padnum >= 0 ? 1 : 0;
				},
				s_dropWaypoint, &rows, &count)) {
		return 0;
	}
	nav->waypoints = rows;
	nav->waypoint_count = count;
	return 1;
}

s32 s_parseWaygroupsJson(const char *text, scenario_source_navigation_t *nav)
{
	if (!nav) {
		return 0;
	}
	scenario_source_waygroup_row_t *rows = nullptr;
	s32 count = 0;
	if (!s_parseRowTable<scenario_source_waygroup_row_t>(
				text, "qv2.scenario.waygroups.v1", 16,
				[](const char *start, const char *end, s32 index, scenario_source_waygroup_row_t *row) {
					return s_rowRefIs(start, end, "waygroup_ref", index)
							&& s_jsonReadS32Value(start, end, "step", &row->step)
							&& s_parseSegmentJsonArray(start, end, "waypoints", "waypoint_", &row->waypoints)
							&& s_parseSegmentJsonArray(start, end, "neighbours", "waygroup_", &row->neighbours);
				},
				s_dropWaygroup, &rows, &count)) {
		return 0;
	}
	nav->waygroups = rows;
	nav->waygroup_count = count;
	return 1;
}

s32 s_parseCoversJson(const char *text, scenario_source_navigation_t *nav)
{
	if (!nav) {
		return 0;
	}
	scenario_source_cover_row_t *rows = nullptr;
	s32 count = 0;
	if (!s_parseRowTable<scenario_source_cover_row_t>(
				text, "qv2.scenario.covers.v1", 16,
				[](const char *start, const char *end, s32 index, scenario_source_cover_row_t *row) {
					return s_rowRefIs(start, end, "cover_ref", index)
							&& s_jsonReadU32Value(start, end, "flags", &row->flags)
							&& s_jsonReadFloatArray3Value(start, end, "position", row->pos)
							&& s_jsonReadFloatArray3Value(start, end, "look", row->look);
				},
				s_dropNothing, &rows, &count)) {
		return 0;
	}
	nav->covers = rows;
	nav->cover_count = count;
	return 1;
}

void s_freeNavigation(scenario_source_navigation_t *nav)
{
	if (!nav) {
		return;
	}
	for (s32 i = 0; nav->waypoints && i < nav->waypoint_count; i++) {
		s_dropWaypoint(&nav->waypoints[i]);
	}
	for (s32 i = 0; nav->waygroups && i < nav->waygroup_count; i++) {
		s_dropWaygroup(&nav->waygroups[i]);
	}
	free(nav->waypoints);
	free(nav->waygroups);
	free(nav->covers);
	memset(nav, 0, sizeof(*nav));
}

// [SECTION] counters

s32 s_countNavigationWaypointNeighbourRefs(const scenario_source_navigation_t *nav)
{
	s32 n = 0;
	for (s32 i = 0; nav && nav->waypoints && i < nav->waypoint_count; i++) {
		n += nav->waypoints[i].neighbours.count;
	}
	return n;
}

s32 s_countNavigationWaypointEdges(const scenario_source_navigation_t *nav)
{
	return s_countNavigationWaypointNeighbourRefs(nav) / 2;
}

s32 s_countNavigationWaygroupNeighbourRefs(const scenario_source_navigation_t *nav)
{
	s32 n = 0;
	for (s32 i = 0; nav && nav->waygroups && i < nav->waygroup_count; i++) {
		n += nav->waygroups[i].neighbours.count;
	}
	return n;
}

s32 s_countNavigationBranchWaypoints(const scenario_source_navigation_t *nav)
{
	s32 n = 0;
	for (s32 i = 0; nav && nav->waypoints && i < nav->waypoint_count; i++) {
		n += nav->waypoints[i].neighbours.count > 2;
	}
	return n;
}

s32 s_countNavigationDirectionalSegments(const scenario_source_navigation_t *nav)
{
	s32 n = 0;
	for (s32 i = 0; nav && nav->waypoints && i < nav->waypoint_count; i++) {
		const scenario_source_segment_list_t &l = nav->waypoints[i].neighbours;
		for (s32 j = 0; l.values && j < l.count; j++) {
			n += (l.values[j] & (SCENARIO_SEGMENT_OUTWARD | SCENARIO_SEGMENT_INWARD)) != 0;
		}
	}
	return n;
}
