/*
 * Pads-file preparation and the waypoint order over arbitrary pads files:
 * pad rooms, box write-back, the waypoint and waygroup tables with their
 * lists and links, the cover table and its classification, then the
 * waypoints sorted by room. The file is copied into an aligned buffer of
 * its own size, so nothing may read or write outside it; every promoted
 * list and link is then walked as route finding would.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "game/bg.h"
#include "game/pad.h"
#include "game/setup.h"
#include "game/setup_pads.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "pad_fixture.h"

namespace {

std::vector<u8> s_Pool(8u << 20);
std::vector<room> s_Rooms(4);

void writeSeeds(void)
{
	qvtest::PadFileBuilder b;
	for (int i = 0; i < 6; i++) {
		qvtest::PadRecord p;
		p.header = ((u32)(i % 3 + 1) << 4) | (i == 2 ? 0x2000u : 0) | (i == 4 ? (0x2000u << 14) : 0) | (1u << 23);
		p.pos = {100.0f + 1000.0f * (f32)(i % 3), 50, 0};
		p.bbox = {-10, 10, 0, 20, -10, 10};
		b.pads.push_back(p);
	}
	b.waypoints = {{0, {1, 2}, 0}, {1, {0}, 0}, {2, {0, 3}, 1}, {3, {2}, 1}, {4, {}, 1}};
	b.waygroups = {{{1}, {0, 1}}, {{0}, {2, 3, 4}}};
	b.covers = {{{100, 50, 0}, {1, 0, 0}, 0}, {{1100, 50, 0}, {1, 1, 1}, 0x20}, {{2100, 50, 0}, {0, 0, 1}, 0}};
	fuzzseeds::writeSeed("full", b.build());
	b.waypointEnd = false;
	b.waygroups.clear();
	fuzzseeds::writeSeed("open", b.build());
}

void setRooms()
{
	for (size_t i = 0; i < s_Rooms.size(); i++) {
		s_Rooms[i] = {};
		s_Rooms[i].bbmin[0] = 1000.0f * (f32)(i - 1);
		s_Rooms[i].bbmax[0] = 1000.0f * (f32)i;
		s_Rooms[i].bbmin[1] = 0;
		s_Rooms[i].bbmax[1] = 300;
		s_Rooms[i].bbmin[2] = -500;
		s_Rooms[i].bbmax[2] = 500;
	}
	g_Rooms = s_Rooms.data();
	g_Vars.roomcount = (s32)s_Rooms.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "setup_pads", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1u << 20)) {
		return 0;
	}
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], s_Pool.data(), (u32)s_Pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = s_Pool.data();
	setRooms();
	std::vector<u64> aligned((size + 7) / 8 + 1);
	u8 *file = (u8 *)aligned.data();
	memcpy(file, data, size);
	g_StageSetup = {};
	g_StageSetup.padfiledata = size ? file : nullptr;
	setupSetPadFileDataSize((s32)size);
	if (g_StageSetup.padfiledata) {
		setupPreparePads();
	}
	setupLoadWaypoints();

	// Route finding's walk: every link and member names a row of its table.
	s64 sum = 0;
	s32 numwps = 0;
	for (const waypoint *w = g_StageSetup.waypoints; w && w->padnum >= 0; w++) {
		numwps++;
		for (const s32 *l = w->neighbours; *l >= 0; l++) {
			sum += g_StageSetup.waypoints[*l & 0x3fff].padnum;
		}
	}
	for (const waygroup *g = g_StageSetup.waygroups; g && g->neighbours; g++) {
		for (const s32 *l = g->neighbours; *l >= 0; l++) {
			sum += g_StageSetup.waygroups[*l & 0x3fff].step;
		}
		for (const s32 *m = g->waypoints; *m >= 0; m++) {
			sum += g_StageSetup.waypoints[*m].padnum;
		}
	}
	for (s32 k = 0; g_Vars.waypointnums && k < numwps; k++) {
		sum += g_StageSetup.waypoints[g_Vars.waypointnums[k]].padnum;
	}
	for (s32 i = 0; i < getNumSpecialCovers(); i++) {
		sum += coverGetNumBySpecialNum(i);
	}
	static volatile s64 s_Sink;
	s_Sink = sum;
	padsSetFile(nullptr, 0);
	g_StageSetup = {};
	g_Vars.waypointnums = nullptr;
	return 0;
}
