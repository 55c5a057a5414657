/*
 * The portal table of a scenario stage, compiled from "portals.json" into
 * the native layout the visibility code walks:
 *
 *   n + 1 records of 8 bytes  verticesoffset (u16), roomnum1, roomnum2
 *                             (s16), flags (u8), one zero byte; the last
 *                             record is all zero
 *   n vertex blocks           count (u8), 3 zero bytes, count x (x, y, z)
 *
 * Every vertex block must be reachable through a 16-bit offset, so the
 * whole table is at most 65,535 bytes. Rooms are stored in 16 bits: a room
 * above 32,767 would wrap into another room, so it makes the table
 * unusable, as does a room of 0, a portal joining a room to itself, fewer
 * than 3 or more than 32 vertices, or a coordinate that is not finite.
 *
 * Index:
 *   [SECTION] rows
 *   [SECTION] the table
 */
#include <stdlib.h>
#include <string.h>

#include "scenario_source_internal.h"
#include "lib/memp.h"
#include "system.h"

using scnsrc::s_growArray;
using scnsrc::s_rowsArrayStarts;
using scnsrc::s_schemaIs;
using scnsrc::s_skipBlanks;
using scnsrc::s_walkRows;

// [SECTION] rows

s32 s_parsePortalVerticesJson(const char *start, const char *end, scenario_source_portal_row_t *row)
{
	const char *p = s_jsonValueAfterKey(start, end, "vertices");
	if (!p || !row || *p != '[') {
		return 0;
	}
	row->vertex_count = 0;
	p = s_skipBlanks(p + 1, end, 0);
	while (p < end && *p == '[') {
		if (row->vertex_count >= SCENARIO_PORTAL_MAX_VERTICES) {
			return 0;
		}
		p = s_readFloat3(p, end, row->vertices[row->vertex_count]);
		if (!p) {
			return 0;
		}
		row->vertex_count++;
		p = s_skipBlanks(p, end, 0);
		if (p < end && *p == ',') {
			p = s_skipBlanks(p + 1, end, 0);
		}
	}
	return p < end && *p == ']' && row->vertex_count >= 3;
}

scenario_source_portal_row_t *s_parsePortalsJson(const char *text, s32 *out_count)
{
	if (out_count) {
		*out_count = 0;
	}
	const char *end = text ? text + strlen(text) : nullptr;
	if (!text || !s_schemaIs(text, end, "qv2.scenario.portals.v1") || !s_rowsArrayStarts(text, end)) {
		return nullptr;
	}
	scenario_source_portal_row_t *rows = nullptr;
	s32 count = 0, capacity = 0, ok = 1;
	if (!s_growArray(&rows, &capacity, 0, 64)) {
		return nullptr;
	}
	// Anything but a complete object ends the table with the rows read so far; a bad row rejects it whole.
	s_walkRows(
			text, end,
			[&](const char *start, const char *rowEnd) {
				char ref[64], a[64], b[64];
				u32 flags = 0;
				if (!s_growArray(&rows, &capacity, count, 64)) {
					ok = 0;
					return 0;
				}
				scenario_source_portal_row_t *row = &rows[count];
				memset(row, 0, sizeof(*row));
				if (!s_jsonReadStringValue(start, rowEnd, "portal_ref", ref, sizeof(ref))
						|| !s_jsonReadStringValue(start, rowEnd, "room_a", a, sizeof(a))
						|| !s_jsonReadStringValue(start, rowEnd, "room_b", b, sizeof(b))
						|| !s_jsonReadU32Value(start, rowEnd, "flags", &flags)
						|| !s_parsePortalVerticesJson(start, rowEnd, row)) {
					ok = 0;
					return 0;
				}
				row->room1 = s_parseRoomRef(a);
				row->room2 = s_parseRoomRef(b);
				row->flags = flags;
				if (row->room1 <= 0 || row->room2 <= 0 || row->room1 == row->room2 || row->room1 > 32767
						|| row->room2 > 32767) {
					ok = 0;
					return 0;
				}
				count++;
				return 1;
			},
			[](s32) {});
	if (!ok) {
		free(rows);
		return nullptr;
	}
	if (out_count) {
		*out_count = count;
	}
	return rows;
}

// [SECTION] the table

void *s_buildPortalTable(const scenario_source_portal_row_t *rows, s32 count, const char *scenario_id, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (count < 0 || (count > 0 && !rows)) {
		return nullptr;
	}
	u64 size = 8ull * ((u64)count + 1);
	for (s32 i = 0; i < count; i++) {
		size += 4 + 12ull * (u64)rows[i].vertex_count;
	}
	if (out_size) {
		*out_size = (u32)(size > 0xffffffffull ? 0xffffffffull : size);
	}
	if (size > SCENARIO_PORTAL_TABLE_MAX) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: portal table too large for '%s' portals=%d bytes=%u", scenario_id,
				count, (u32)(size > 0xffffffffull ? 0xffffffffull : size));
		return nullptr;
	}
	const u32 rounded = (u32)((size + 15) & ~15ull);
	u8 *buf = (u8 *)mempAlloc(rounded, MEMPOOL_STAGE);
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: portal table allocation failed for '%s' bytes=%u", scenario_id,
				(u32)size);
		return nullptr;
	}
	memset(buf, 0, rounded);
	u32 block = 8u * ((u32)count + 1);
	for (s32 i = 0; i < count; i++) {
		const scenario_source_portal_row_t &row = rows[i];
		u8 *rec = buf + 8 * i;
		const u16 offset = (u16)block;
		const s16 r1 = (s16)row.room1, r2 = (s16)row.room2;
		memcpy(rec, &offset, 2);
		memcpy(rec + 2, &r1, 2);
		memcpy(rec + 4, &r2, 2);
		rec[6] = (u8)row.flags;
		buf[block] = (u8)row.vertex_count;
		memcpy(buf + block + 4, row.vertices, 12u * (u32)row.vertex_count);
		block += 4 + 12u * (u32)row.vertex_count;
	}
	return buf;
}

void *scenarioSourceLoadPortalsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, s32 *out_count)
{
	if (out_count) {
		*out_count = 0;
	}
	const asset_entry *scenario = nullptr;
	char path[SCENARIO_SOURCE_PATH_MAX];
	char *text = s_loadStageMember(stage, prefer_mp, s_scenarioPortalsPath, "portals.json", &scenario, path, sizeof(path));
	if (!text) {
		return nullptr;
	}
	s32 count = 0;
	scenario_source_portal_row_t *rows = s_parsePortalsJson(text, &count);
	free(text);
	if (!rows) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: no usable portal rows in public source '%s'", path);
		return nullptr;
	}
	u32 size = 0;
	void *table = s_buildPortalTable(rows, count, scenario->id, &size);
	free(rows);
	if (!table) {
		return nullptr;
	}
	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: compiled portals.json '%s' for stage '%s' as %d portals (%u bytes)", path,
			s_stageIdText(stage), count, size);
	if (out_count) {
		*out_count = count;
	}
	return table;
}
