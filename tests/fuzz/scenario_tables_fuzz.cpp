// Feeds arbitrary input to the stage tables of a scenario package. The
// first byte picks the target:
//   0-4  the pads, waypoint, waygroup, cover and portal readers (text in an
//        exact-size buffer with its terminator); portal rows are then built
//        into the native table
//   5    padfile building with generated navigation: pads and paths made
//        from the bytes (path pads may lie beyond the pads)
//   6    the tile cache of a mesh made from the bytes (any rooms, any
//        coordinates)
// Every result is walked by its own layout rules, so an offset or count
// that leaves its buffer aborts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "scenario/scenario_source_internal.h"

namespace {

// One pool serves every input. Blocks the builders place in it are not freed one by one; resetPool
// rewinds it instead.
std::vector<u8> g_Pool(32 << 20);

// Runs before each build, so every input starts with a whole pool. A block built before the call
// must not be read after it, because the next build may write over it.
void resetPool(void)
{
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], g_Pool.data(), (u32)g_Pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_Pool.data();
	scenarioSourceStageReset();
}

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

// Reads through memcpy because offsets come from the block itself and need not be aligned for T.
// With a size of 100, a u32 at 96 passes and one at 97 aborts.
template <typename T> T at(const u8 *buf, u64 off, u64 size)
{
	check(off + sizeof(T) <= size);
	T v;
	memcpy(&v, buf + off, sizeof(T));
	return v;
}

/* Walks a -1-terminated list; returns the offset after it. */
u64 walkList(const u8 *buf, u64 off, u64 size, s32 count, s32 limit)
{
	for (s32 i = 0; i < count; i++, off += 4) {
		// Only the index bits are compared with the limit; the other bits of an entry are not part
		// of its index.
		check((s32)(at<u32>(buf, off, size) & SCENARIO_SEGMENT_INDEX_MASK) < limit);
	}
	// The terminator must follow exactly count entries, so a list that runs on past the count in
	// its table aborts here.
	check(at<s32>(buf, off, size) == -1);
	return off + 4;
}

// The header holds the pad count at 0, the cover count at 4, then 64-bit offsets from the start of
// the block: waypoints at 8, waygroups at 16, covers at 24. The pad records themselves are not
// inspected.
void checkPadfile(const u8 *buf, u32 size, const scenario_source_navigation_t &nav, s32 pads)
{
	check(at<s32>(buf, 0, size) == pads && at<s32>(buf, 4, size) == nav.cover_count);
	const u64 wp = at<u64>(buf, 8, size), wg = at<u64>(buf, 16, size);
	// Runs one row past the count on purpose: that extra row must begin with -1, which ends the
	// waypoint table.
	for (s32 i = 0; i <= nav.waypoint_count; i++) {
		const u64 e = wp + 24ull * (u64)i;
		if (i == nav.waypoint_count) {
			check(at<s32>(buf, e, size) == -1);
			break;
		}
		walkList(buf, at<u64>(buf, e + 8, size), size, nav.waypoints[i].neighbours.count, nav.waypoint_count);
	}
	for (s32 i = 0; i < nav.waygroup_count; i++) {
		const u64 e = wg + 24ull * (u64)i;
		// In a waygroup row the waypoint list's offset is at 8 and the neighbour list's at 0. Each
		// list is bounded by the count of the table it points into.
		walkList(buf, at<u64>(buf, e + 8, size), size, nav.waygroups[i].waypoints.count, nav.waypoint_count);
		walkList(buf, at<u64>(buf, e, size), size, nav.waygroups[i].neighbours.count, nav.waygroup_count);
	}
	check(at<u64>(buf, wg + 24ull * (u64)nav.waygroup_count, size) == 0);
	const u64 cv = at<u64>(buf, 24, size);
	// Covers come last, 28 bytes each, and must end exactly at the block's size. Without covers
	// the offset has to be zero.
	check(nav.cover_count == 0 ? cv == 0 : cv + 28ull * (u64)nav.cover_count == size);
}

void writeSeeds(void)
{
	const char *texts[] = {
		"\x00{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [{\"pad_ref\": \"pad_0\", \"room_ref\": \"room_1500\", "
		"\"liftnum\": \"0x2\", \"flags\": 1024, \"position\": [1, 2, 3], \"up\": [0, 1, 0], \"look\": [0, 0, 1], "
		"\"min\": [0, 0, 0], \"max\": [1, 1, 1]}]}",
		"\x01{\"schema\": \"qv2.scenario.waypoints.v1\", \"rows\": [{\"waypoint_ref\": \"waypoint_0\", \"pad_ref\": "
		"\"pad_3\", \"group_ref\": \"\", \"step\": 1, \"neighbours\": [\"waypoint_1_outward\"]}]}",
		"\x02{\"schema\": \"qv2.scenario.waygroups.v1\", \"rows\": [{\"waygroup_ref\": \"waygroup_0\", \"step\": 0, "
		"\"waypoints\": [\"waypoint_0\"], \"neighbours\": [\"waygroup_1\"]}]}",
		"\x03{\"schema\": \"qv2.scenario.covers.v1\", \"rows\": [{\"cover_ref\": \"cover_0\", \"flags\": \"0x3\", "
		"\"position\": [1, 2, 3], \"look\": [1, 0, 0]}]}",
		"\x04{\"schema\": \"qv2.scenario.portals.v1\", \"rows\": [{\"portal_ref\": \"p\", \"room_a\": \"room_1\", "
		"\"room_b\": \"room_2\", \"flags\": 1, \"vertices\": [[0, 0, 0], [1, 0, 0] [1, 1, 0], [0, 1, 0]]}, 5]}",
	};
	int i = 0;
	for (const char *t : texts) {
		// The selector is the first byte, and in the first seed it is NUL. Measuring starts after
		// it and the 1 adds it back; a plain strlen would give that seed no length.
		const size_t n = 1 + strlen(t + 1);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t, t + n));
	}
	// Target 5, then 40 pads (low byte first) and up to 3 paths. The first generated byte is 0 and
	// serves as path flags; no later one is 0, so they all form a single path of 29 tokens.
	std::vector<uint8_t> nav = { 5, 40, 0, 3 };
	for (int k = 0; k < 60; k++) {
		nav.push_back((uint8_t)(k * 37));
	}
	fuzzseeds::writeSeed("seed_nav", nav);
	// The 200 bytes after the selector make five triangles of 40 bytes.
	std::vector<uint8_t> mesh = { 6 };
	for (int k = 0; k < 200; k++) {
		mesh.push_back((uint8_t)(k * 53 + 1));
	}
	fuzzseeds::writeSeed("seed_mesh", mesh);
}

// Pads and portals are checked and freed inside their cases. The other three readers each fill one
// table of nav and share the build after the switch.
void readers(u8 which, const char *text)
{
	scenario_source_navigation_t nav = {};
	switch (which) {
	case 0: {
		s32 n = 0;
		scenario_source_pad_row_t *rows = s_parsePadsJson(text, &n);
		check(rows || n == 0);
		if (rows) {
			u32 size = 0;
			resetPool();
			const u8 *buf = (const u8 *)s_buildPadfile(rows, n, nullptr, &size);
			check(buf != nullptr);
			// nav is still empty here, which matches the null navigation given to the builder: no
			// waypoints, waygroups or covers are expected.
			checkPadfile(buf, size, nav, n);
		}
		free(rows);
		return;
	}
	case 1:
		check(s_parseWaypointsJson(text, &nav) || nav.waypoint_count == 0);
		for (s32 i = 0; i < nav.waypoint_count; i++) {
			check(nav.waypoints[i].padnum >= 0);
		}
		break;
	case 2:
		(void)s_parseWaygroupsJson(text, &nav);
		break;
	case 3:
		(void)s_parseCoversJson(text, &nav);
		break;
	case 4: {
		s32 n = 0;
		scenario_source_portal_row_t *rows = s_parsePortalsJson(text, &n);
		for (s32 i = 0; rows && i < n; i++) {
			const scenario_source_portal_row_t &r = rows[i];
			check(r.room1 > 0 && r.room2 > 0 && r.room1 != r.room2 && r.room1 <= 32767 && r.room2 <= 32767);
			check(r.vertex_count >= 3 && r.vertex_count <= SCENARIO_PORTAL_MAX_VERTICES);
		}
		if (rows) {
			resetPool();
			u32 size = 0;
			const u8 *buf = (const u8 *)s_buildPortalTable(rows, n, "fuzz", &size);
			check(!buf || size <= SCENARIO_PORTAL_TABLE_MAX);
			for (s32 i = 0; buf && i < n; i++) {
				// Each portal has an 8-byte row that begins with the 16-bit offset of its vertex
				// block. That block is 4 bytes, the first being the vertex count, plus 12 per
				// vertex, so four vertices at offset 40 need a size of at least 92.
				const u16 off = at<u16>(buf, 8ull * (u64)i, size);
				check(buf[off] == (u8)rows[i].vertex_count && off + 4u + 12u * buf[off] <= size);
			}
		}
		free(rows);
		return;
	}
	}
	// The padfile is written from whatever the readers accepted once the references are sound.
	if (s_checkNavigationReferences(&nav, "w", "g")) {
		std::vector<scenario_source_pad_row_t> pads(4);
		resetPool();
		u32 size = 0;
		const u8 *buf = (const u8 *)s_buildPadfile(pads.data(), 4, &nav, &size);
		check(buf != nullptr);
		checkPadfile(buf, size, nav, 4);
	}
	s_freeNavigation(&nav);
}

void generated(const uint8_t *data, size_t size)
{
	if (size < 3) {
		return;
	}
	// Gives 0 to 1399 pads, enough to reach both sides of the wide-offset limit checked below.
	const s32 pads = (s32)((data[0] | data[1] << 8) % 1400);
	std::vector<scenario_source_pad_row_t> rows((size_t)pads);
	for (s32 i = 0; i < pads; i++) {
		rows[(size_t)i] = {};
		rows[(size_t)i].room = data[(size_t)i % size] * 7;
		rows[(size_t)i].liftnum = data[(size_t)i % size] >> 3;
	}
	// Paths: each byte after the count is a pad token (index and direction bits); a zero byte ends a path.
	scenario_source_path_table_t paths = {};
	const s32 count = data[2] % 8;
	size_t p = 3;
	for (s32 r = 0; r < count && p < size; r++) {
		scenario_source_path_row_t row = {};
		row.id = r;
		row.flags = data[p] & 3;
		std::vector<s32> padlist;
		std::vector<u32> segs;
		// A path is one flags byte followed by two-byte tokens, low byte first. A zero low byte,
		// 64 tokens or too little input ends it.
		for (p++; p + 1 < size && data[p] != 0 && padlist.size() < 64; p += 2) {
			const u32 seg = (u32)(data[p] | data[p + 1] << 8);
			// The modulus lets pad numbers run up to two past the first invalid one, and keeps the
			// divisor above zero when there are no pads. The raw token is kept separately in segs.
			padlist.push_back((s32)(seg & SCENARIO_SEGMENT_INDEX_MASK) % (pads + 3));
			segs.push_back(seg);
		}
		p++;
		if (padlist.empty()) {
			continue;
		}
		row.pads = (s32 *)malloc(padlist.size() * sizeof(s32));
		row.pad_segments = (u32 *)malloc(segs.size() * sizeof(u32));
		memcpy(row.pads, padlist.data(), padlist.size() * sizeof(s32));
		memcpy(row.pad_segments, segs.data(), segs.size() * sizeof(u32));
		row.pad_count = (s32)padlist.size();
		// The table owns both arrays once the append succeeds; after a failed append they are
		// still this function's to free.
		if (!s_pathAppendRow(&paths, &row)) {
			free(row.pads);
			free(row.pad_segments);
		}
	}
	scenario_source_navigation_t nav = {};
	if (s_generateNavigationTablesFromPads(rows.data(), pads, &paths, &nav)) {
		check(nav.waypoint_count == pads && nav.cover_count == pads);
		check(s_checkNavigationReferences(&nav, "w", "g"));
		s32 members = 0;
		for (s32 g = 0; g < nav.waygroup_count; g++) {
			members += nav.waygroups[g].waypoints.count;
		}
		check(members == pads);
		resetPool();
		u32 bytes = 0;
		const u8 *buf = (const u8 *)s_buildPadfile(rows.data(), pads, &nav, &bytes);
		check(buf != nullptr);
		checkPadfile(buf, bytes, nav, pads);
		// 992 pads give 65504, which fits in 16 bits; 993 give 65570, so from there on a wide
		// offset table must exist with one entry per pad.
		const s32 wide = 32 + 66 * pads > 65535;
		s32 n = 0;
		check((scenarioSourcePadsGetWideOffsets(buf, &n) != nullptr) == (wide != 0) && n == (wide ? pads : 0));
	}
	s_freeNavigation(&nav);
	s_freePathTable(&paths);
}

void tiles(const uint8_t *data, size_t size)
{
	// 40 bytes per triangle: room (s16), flags (u16), nine coordinates.
	const size_t n = size / 40;
	std::vector<meshtri> tris(n);
	for (size_t i = 0; i < n; i++) {
		const uint8_t *d = data + i * 40;
		meshtri &t = tris[i];
		memcpy(&t.roomnum, d, 2);
		memcpy(&t.flags, d + 2, 2);
		memcpy(t.v0.f, d + 4, 12);
		memcpy(t.v1.f, d + 16, 12);
		memcpy(t.v2.f, d + 28, 12);
	}
	colmesh mesh = {};
	// The mesh only borrows the vector's storage, so tris has to outlive the build.
	mesh.tris = tris.data();
	mesh.numtris = (s32)n;
	resetPool();
	u32 bytes = 0;
	s32 rooms = 0, count = 0;
	u8 *buf = (u8 *)s_buildTileCache(&mesh, "fuzz", &bytes, &rooms, &count);
	if (!buf) {
		return;
	}
	check(cdCheckTileRooms(buf, bytes) == rooms);
	u32 prev = at<u32>(buf, 4, bytes);
	for (s32 r = 1; r <= rooms; r++) {
		const u32 next = at<u32>(buf, 4 + 4ull * (u64)r, bytes);
		// Neighbouring offsets bracket one room's tiles. Equal offsets are allowed and mean the
		// room has none.
		check(next >= prev && (next - prev) % SCENARIO_TILE_STRIDE == 0);
		for (u32 off = prev; off < next; off += SCENARIO_TILE_STRIDE) {
			check(buf[off] == 1 && buf[off + 1] == 3);
			for (s32 k = 6; k < 12; k++) {
				check(buf[off + k] < 3);
			}
		}
		prev = next;
	}
	// One word precedes the rooms + 1 offsets, hence rooms + 2 words: 3 rooms and 2 tiles take 20
	// bytes plus two strides.
	check(prev == bytes && bytes == 4u * ((u32)rooms + 2) + SCENARIO_TILE_STRIDE * (u32)count);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "scenario_tables", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 which = data[0] % 7;
	if (which == 5) {
		generated(data + 1, size - 1);
	} else if (which == 6) {
		tiles(data + 1, size - 1);
	} else {
		// An input of the selector alone becomes an empty text, just the terminator.
		std::vector<char> buf(data + 1, data + size);
		buf.push_back('\0');
		readers(which, buf.data());
	}
	return 0;
}
