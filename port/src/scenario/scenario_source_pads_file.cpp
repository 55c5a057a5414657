/*
 * The source padfile: a stage's pads and navigation tables written in the
 * native padfile layout, so the native pad and route code prepares and
 * walks it exactly as it would a console pad file.
 *
 * Layout (little-endian, offsets from the buffer's start):
 *   header      numpads, numcovers (s32), waypoint, waygroup and cover
 *               table offsets (u64; the cover offset is 0 without covers)
 *   pad offsets u16 each (narrow) or u32 each (wide)
 *   pad records 64 bytes each, back to back
 *   waypoints   (8-aligned) w + 1 entries of 24 bytes, then each
 *               waypoint's neighbour list ending in -1
 *   waygroups   (8-aligned) g + 1 entries of 24 bytes, then every group's
 *               member list, then every group's neighbour list
 *   covers      (8-aligned) 28 bytes each
 *
 * The narrow form holds while the record zone (32 + 66n) ends at or below
 * 65,535, i.e. up to 992 pads. Beyond that the 16-bit header offsets cannot
 * reach the records, so the wide form writes 32-bit offsets and hands them
 * to pad preparation through the side channel: one record naming the
 * buffer, the offsets and their count, cleared at every pad load and every
 * stage reset, so no other buffer ever matches it.
 *
 * Sizes are computed in 64 bits and refused when they do not fit the
 * stage pool.
 *
 * Index:
 *   [SECTION] records
 *   [SECTION] the padfile
 *   [SECTION] the wide-offset side channel
 *   [SECTION] loading a stage's pads
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "scenario_source_internal.h"
#include "lib/memp.h"
#include "system.h"

// Programs without the AI graph gates link no cache to forget.
#pragma weak scenarioSourceAiGraphStageReset

namespace {

struct WidePadOffsets {
	const void *buffer;
	const u32 *offsets;
	s32 count;
};

WidePadOffsets s_SourceWidePads;

template <typename T> u8 *s_put(u8 *p, T value)
{
	memcpy(p, &value, sizeof(value));
	return p + sizeof(value);
}

/* Bytes of a segment list written as words ending in -1. */
u64 s_listBytes(const scenario_source_segment_list_t &l)
{
	return 4ull * ((u64)(l.count > 0 ? l.count : 0) + 1);
}

u8 *s_putList(u8 *p, const scenario_source_segment_list_t &l)
{
	for (s32 i = 0; l.values && i < l.count; i++) {
		p = s_put<u32>(p, l.values[i]);
	}
	return s_put<s32>(p, -1);
}

} // namespace

// [SECTION] records

u64 s_alignSize(u64 size, u64 alignment)
{
	return alignment ? (size + alignment - 1) & ~(alignment - 1) : size;
}

u8 *s_writeFloat(u8 *cursor, f32 value)
{
	return s_put<f32>(cursor, value);
}

u32 s_scenarioPadFlags(u32 flags)
{
	// Bits 0-8 select packed encodings this writer never uses; bit 9 says the record carries a bounding box.
	return ((flags & ~0x1ffu) | 0x200u) & 0x3fe00u;
}

void s_writePadRecord(u8 *dst, const scenario_source_pad_row_t *row)
{
	const u32 header = (s_scenarioPadFlags(row->flags) << 14) | (((u32)row->room & 0x3ffu) << 4)
			| ((u32)row->liftnum & 0xfu);
	u8 *p = s_put<u32>(dst, header);
	for (const f32 *v : { row->pos, row->up, row->look }) {
		for (s32 i = 0; i < 3; i++) {
			p = s_writeFloat(p, v[i]);
		}
	}
	for (s32 i = 0; i < 6; i++) {
		p = s_writeFloat(p, row->bbox[i]);
	}
}

// [SECTION] the padfile

void *s_buildPadfile(const scenario_source_pad_row_t *rows, s32 row_count, const scenario_source_navigation_t *nav,
		u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (row_count < 0 || (row_count > 0 && !rows)) {
		return nullptr;
	}
	static const scenario_source_navigation_t none = {};
	if (!nav) {
		nav = &none;
	}
	const u64 n = (u64)row_count;
	const s32 wide = SCENARIO_PADFILE_HEADER_SIZE + 66 * n > SCENARIO_PADFILE_NARROW_MAX;
	const u64 offsetBytes = wide ? 4 : 2;
	const u64 recordStart = SCENARIO_PADFILE_HEADER_SIZE + offsetBytes * n;
	const u64 recordEnd = recordStart + SCENARIO_PAD_RECORD_SIZE * n;
	const s32 w = nav->waypoints ? nav->waypoint_count : 0;
	const s32 g = nav->waygroups ? nav->waygroup_count : 0;
	const s32 c = nav->covers ? nav->cover_count : 0;
	const u64 waypointsOffset = s_alignSize(recordEnd, 8);
	u64 end = waypointsOffset + 24ull * ((u64)w + 1);
	for (s32 i = 0; i < w; i++) {
		end += s_listBytes(nav->waypoints[i].neighbours);
	}
	const u64 waygroupsOffset = s_alignSize(end, 8);
	end = waygroupsOffset + 24ull * ((u64)g + 1);
	for (s32 i = 0; i < g; i++) {
		end += s_listBytes(nav->waygroups[i].waypoints) + s_listBytes(nav->waygroups[i].neighbours);
	}
	const u64 coverTable = s_alignSize(end, 8);
	const u64 total = coverTable + 28ull * (u64)c;
	u8 *buf = total <= 0xffffffffull - 15 ? (u8 *)mempAlloc((u32)s_alignSize(total, 16), MEMPOOL_STAGE) : nullptr;
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: could not allocate %llu bytes for pads.json runtime buffer",
				(unsigned long long)total);
		return nullptr;
	}
	memset(buf, 0, (size_t)s_alignSize(total, 16));

	// Header, offsets and records.
	u8 *p = s_put<s32>(buf, row_count);
	p = s_put<s32>(p, c);
	p = s_put<u64>(p, waypointsOffset);
	p = s_put<u64>(p, waygroupsOffset);
	s_put<u64>(p, c > 0 ? coverTable : 0);
	s32 cut = 0;
	for (s32 i = 0; i < row_count; i++) {
		const u64 record = recordStart + SCENARIO_PAD_RECORD_SIZE * (u64)i;
		if (wide) {
			s_put<u32>(buf + SCENARIO_PADFILE_HEADER_SIZE + 4 * (u64)i, (u32)record);
		} else {
			s_put<u16>(buf + SCENARIO_PADFILE_HEADER_SIZE + 2 * (u64)i, (u16)record);
		}
		s_writePadRecord(buf + record, &rows[i]);
		cut += rows[i].room < 0 || rows[i].room > 0x3ff || rows[i].liftnum < 0 || rows[i].liftnum > 0xf;
	}
	if (cut) {
		sysLogPrintf(LOG_WARNING,
				"SCENARIO.SOURCE: %d pads.json pads have a room outside 0..1023 or a lift outside 0..15; stored in "
				"their low bits",
				cut);
	}
	if (wide) {
		s_SourceWidePads.buffer = buf;
		s_SourceWidePads.offsets = (const u32 *)(buf + SCENARIO_PADFILE_HEADER_SIZE);
		s_SourceWidePads.count = row_count;
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.SOURCE: pads.json runtime uses 32-bit source pad offsets for %d pads (%u byte record zone)",
				row_count, (u32)(SCENARIO_PADFILE_HEADER_SIZE + 68 * n));
	}

	// Waypoints: the table with its terminator, then the neighbour lists.
	u8 *list = buf + waypointsOffset + 24ull * ((u64)w + 1);
	for (s32 i = 0; i <= w; i++) {
		u8 *e = buf + waypointsOffset + 24ull * (u64)i;
		if (i == w) {
			s_put<s32>(e, -1);
			continue;
		}
		const scenario_source_waypoint_row_t &row = nav->waypoints[i];
		s_put<s32>(e, row.padnum);
		s_put<u64>(e + 8, (u64)(list - buf));
		s_put<s32>(e + 16, row.groupnum);
		s_put<s32>(e + 20, row.step);
		list = s_putList(list, row.neighbours);
	}

	// Waygroups: the table, all member lists, then all neighbour lists.
	list = buf + waygroupsOffset + 24ull * ((u64)g + 1);
	for (s32 i = 0; i < g; i++) {
		u8 *e = buf + waygroupsOffset + 24ull * (u64)i;
		s_put<u64>(e + 8, (u64)(list - buf));
		s_put<s32>(e + 16, nav->waygroups[i].step);
		list = s_putList(list, nav->waygroups[i].waypoints);
	}
	for (s32 i = 0; i < g; i++) {
		s_put<u64>(buf + waygroupsOffset + 24ull * (u64)i, (u64)(list - buf));
		list = s_putList(list, nav->waygroups[i].neighbours);
	}

	for (s32 i = 0; i < c; i++) {
		const scenario_source_cover_row_t &row = nav->covers[i];
		p = buf + coverTable + 28ull * (u64)i;
		for (s32 k = 0; k < 3; k++) {
			p = s_writeFloat(p, row.pos[k]);
		}
		for (s32 k = 0; k < 3; k++) {
			p = s_writeFloat(p, row.look[k]);
		}
		s_put<u16>(p, (u16)row.flags);
	}
	if (out_size) {
		*out_size = (u32)total;
	}
	return buf;
}

// [SECTION] the wide-offset side channel

void s_clearSourceWidePadOffsets(void)
{
	memset(&s_SourceWidePads, 0, sizeof(s_SourceWidePads));
}

const u32 *scenarioSourcePadsGetWideOffsets(const void *padfiledata, s32 *out_count)
{
	const s32 match = padfiledata && padfiledata == s_SourceWidePads.buffer;
	if (out_count) {
		*out_count = match ? s_SourceWidePads.count : 0;
	}
	return match ? s_SourceWidePads.offsets : nullptr;
}

void scenarioSourceStageReset(void)
{
	s_clearSourceWidePadOffsets();
	// The AI graph gates cache walks of the stage's setup stream; a program without the gates links none.
	if (scenarioSourceAiGraphStageReset) {
		scenarioSourceAiGraphStageReset();
	}
}

// [SECTION] loading a stage's pads

void *scenarioSourceLoadPadsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	s_clearSourceWidePadOffsets();
	const asset_entry *scenario = nullptr;
	char path[SCENARIO_SOURCE_PATH_MAX];
	char *text = s_loadStageMember(stage, prefer_mp, s_scenarioPadsPath, "pads.json", &scenario, path, sizeof(path));
	if (!text) {
		return nullptr;
	}
	s32 count = 0;
	scenario_source_pad_row_t *rows = s_parsePadsJson(text, &count);
	free(text);
	if (!rows) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: no usable pad rows in public source '%s'", path);
		return nullptr;
	}
	scenario_source_navigation_t nav;
	memset(&nav, 0, sizeof(nav));
	if (!s_loadNavigationTables(scenario, rows, count, path, &nav)) {
		free(rows);
		return nullptr;
	}
	u32 bytes = 0;
	void *buf = s_buildPadfile(rows, count, &nav, &bytes);
	const s32 w = nav.waypoint_count, g = nav.waygroup_count, c = nav.cover_count;
	free(rows);
	s_freeNavigation(&nav);
	if (!buf) {
		return nullptr;
	}
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.SOURCE: compiled pads.json '%s' for stage '%s' as %d pads, %d waypoints, %d waygroups, %d covers "
			"(%d bytes)",
			path, s_stageIdText(stage), count, w, g, c, (s32)bytes);
	if (out_size) {
		*out_size = bytes;
	}
	return buf;
}
