// Stage world speed: the visibility pass on a synthetic stage of 200 rooms
// (a 20 x 10 grid of box rooms) joined by 400 doorways, from 50 camera spots,
// against 2% of a 60 Hz frame; and navFindRoute over 2,000 waypoints in 100
// groups (a 10 x 10 grid of 20-waypoint chains), against 0.5% of a frame.
// Each prints its limit and the ratio of the measured time to it.
#include <benchmark/benchmark.h>

#include <math.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench_row.h"
#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/nav.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "stage_world.h"

namespace {

// One frame at 60 Hz is about 16,667 us; both benchmarks take their limits as a fraction of it.
constexpr double kFrameUs = 1e6 / 60.0;

// Owns the memory behind the stage globals the constructor sets. Those hold raw pointers into this
// object, so it must stay in place, uncopied, until they are cleared.
struct GridStage {
	std::vector<u8> pool = std::vector<u8>(16 << 20);
	std::vector<meshtri> tris;
	std::vector<u8> table;
	colmesh mesh = {};
	static constexpr s32 kW = 20, kH = 10;

	// Rooms are numbered row by row from 1: (0, 0) is room 1, (19, 0) room 20, (0, 1) room 21 and
	// (19, 9) room 200.
	static s32 roomAt(s32 x, s32 z) { return 1 + z * kW + x; }

	GridStage()
	{
		StageWorld w;

		for (s32 z = 0; z < kH; z++) {
			for (s32 x = 0; x < kW; x++) {
				w.rooms.push_back({roomAt(x, z), {{x * 1000.0f, 0, z * 1000.0f}}, {{x * 1000.0f + 1000, 300, z * 1000.0f + 1000}}});
			}
		}

		// A doorway is a quad 200 wide and 200 high in the shared wall: doorX(0, 0, 500) joins
		// rooms 1 and 2 at x = 1000, spanning z 400 to 600.
		auto doorX = [&](s32 x, s32 z, f32 zc) { // between (x, z) and (x + 1, z)
			const f32 px = (x + 1) * 1000.0f;
			w.portals.push_back({(s16)roomAt(x, z), (s16)roomAt(x + 1, z), 0,
					{{{px, 0, zc - 100}}, {{px, 200, zc - 100}}, {{px, 200, zc + 100}}, {{px, 0, zc + 100}}}});
		};
		auto doorZ = [&](s32 x, s32 z) { // between (x, z) and (x, z + 1)
			const f32 pz = (z + 1) * 1000.0f, xc = x * 1000.0f + 500;
			w.portals.push_back({(s16)roomAt(x, z), (s16)roomAt(x, z + 1), 0,
					{{{xc - 100, 0, pz}}, {{xc - 100, 200, pz}}, {{xc + 100, 200, pz}}, {{xc + 100, 0, pz}}}});
		};

		// 19 doorways in each of 10 rows make 190; the loop after this adds 20 in each of 9 steps,
		// 180, for 370 so far.
		for (s32 z = 0; z < kH; z++) {
			for (s32 x = 0; x + 1 < kW; x++) {
				doorX(x, z, z * 1000.0f + 500);
			}
		}

		for (s32 z = 0; z + 1 < kH; z++) {
			for (s32 x = 0; x < kW; x++) {
				doorZ(x, z);
			}
		}

		// Thirty second doorways make 400.
		for (s32 i = 0; i < 30; i++) {
			// The pair (i % 19, i % 10) repeats only after 190 values, so the 30 walls differ.
			// Centred at 250, the opening spans 150 to 350 and stays clear of the first one at 400
			// to 600.
			doorX(i % (kW - 1), i % kH, (i % kH) * 1000.0f + 250);
		}

		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		// The builder w ends with the constructor, so its results are kept in members; mesh.tris
		// points into this vector, which must not be resized afterwards.
		tris = w.meshTriangles();
		table = w.portalTable();
		mesh.tris = tris.data();
		mesh.numtris = (s32)tris.size();
		g_BgScenarioSourceMesh = &mesh;
		bgBuildScenarioSourceTables(0);
		bgAdoptPortalTableSized(table.data(), (u32)table.size(), (s32)w.portals.size());
	}
};

void BM_VisibilityPass(benchmark::State &state)
{
	GridStage stage;
	static player pl;
	g_Vars.currentplayer = &pl;
	g_Vars.currentplayerstats = &g_Vars.playerstats[0];
	g_Vars.tickmode = 1;
	viSetSize(320, 240);
	viSetViewSize(320, 240);
	viSetViewPosition(0, 0);
	viSetZRange(10.0f, 30000.0f);

	// The fixed seed gives the same 50 spots in every run, so timings compare.
	std::mt19937 rng(7);
	struct Spot {
		coord pos, look;
		s32 room;
	};
	std::vector<Spot> spots;

	// Positions keep at least 100 units from the walls: in column 3, x falls between 3100 and
	// 3899. The look direction is level and of unit length.
	for (s32 i = 0; i < 50; i++) {
		const s32 x = (s32)(rng() % GridStage::kW), z = (s32)(rng() % GridStage::kH);
		const f32 yaw = (f32)(rng() % 628) / 100.0f;
		spots.push_back({{{x * 1000.0f + 100 + (f32)(rng() % 800), 100, z * 1000.0f + 100 + (f32)(rng() % 800)}},
				{{sinf(yaw), 0, cosf(yaw)}}, GridStage::roomAt(x, z)});
	}

	const coord up = {{0, 1, 0}};
	size_t k = 0;
	s64 rooms = 0;
	const auto t0 = std::chrono::steady_clock::now();

	for (auto _ : state) {
		// Wraps after the last spot: iteration 50 uses spot 0 again.
		const Spot &s = spots[k++ % spots.size()];
		pl.cam_pos = s.pos;
		pl.cam_look = s.look;
		pl.cam_room = s.room;
		bgStandinSetPinholeCamera(&s.pos, &s.look, &up, 60.0f, 0, 0, 320, 240);
		bgTick();
		rooms += g_BgNumAttemptedDrawSlots;
	}

	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
		/ (double)state.iterations();
	// About 333 us.
	const double limit = kFrameUs * 0.02;
	state.counters["portals"] = bgGetNumPortals();
	state.counters["rooms_seen"] = (double)rooms / (double)state.iterations();
	state.counters["limit_us"] = limit;
	state.counters["ratio"] = us / limit;
	// The labels are chosen by the size of the limit: 2 % is not below 1 % of a frame, so this row
	// is the visibility pass. Moving the limit across 1 % would switch them.
	benchrow::row(limit < kFrameUs * 0.01 ? "route, 2,000 waypoints" : "visibility pass", limit < kFrameUs * 0.01 ? "navFindRoute over 2,000 waypoints" : "visibility pass", us, "us", limit < kFrameUs * 0.01 ? "0.5 % of a 60 Hz frame" : "2 % of a 60 Hz frame", limit, 1.0);
	// These globals refer to stage's memory or to pl, so they are reset before stage is destroyed
	// on return.
	g_Vars.currentplayer = nullptr;
	g_BgScenarioSourceMesh = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
}
// With no fixed iteration count the library may call the function several times, which is why it
// builds and tears down its stage on each call.
BENCHMARK(BM_VisibilityPass)->Unit(benchmark::kMicrosecond);

struct NavGrid {
	static constexpr s32 kGroups = 100, kPer = 20;
	std::vector<std::vector<s32>> links = std::vector<std::vector<s32>>(kGroups * kPer);
	std::vector<std::vector<s32>> glinks = std::vector<std::vector<s32>>(kGroups);
	std::vector<std::vector<s32>> members = std::vector<std::vector<s32>>(kGroups);
	// The extra element here and in groups holds the end marker.
	std::vector<waypoint> points = std::vector<waypoint>(kGroups * kPer + 1);
	std::vector<waygroup> groups = std::vector<waygroup>(kGroups + 1);

	void link(s32 a, s32 b)
	{
		links[a].push_back(b);
		links[b].push_back(a);
	}

	NavGrid()
	{
		for (s32 g = 0; g < kGroups; g++) {
			for (s32 i = 0; i < kPer; i++) {
				const s32 w = g * kPer + i;
				members[g].push_back(w);

				if (i > 0) {
					link(w - 1, w);
				}

				// Links 0-5, 5-10 and 10-15 cut the way from waypoint 0 to 19 of a group from 19
				// links to 7.
				if (i >= 5 && i % 5 == 0) {
					link(w - 5, w); // shortcuts inside the group
				}
			}

			members[g].push_back(-1);
		}

		for (s32 gy = 0; gy < 10; gy++) {
			for (s32 gx = 0; gx < 10; gx++) {
				const s32 g = gy * 10 + gx;

				if (gx + 1 < 10) {
					// Joins the last waypoint of a group to the first of its right neighbour, 19
					// to 20 for group 0. The group lists get the same edge both ways, so that the
					// two graphs agree.
					link(g * kPer + kPer - 1, (g + 1) * kPer);
					glinks[g].push_back(g + 1);
					glinks[g + 1].push_back(g);
				}

				if (gy + 1 < 10) {
					// Downward neighbours meet at their waypoint 10: 10 to 210 for group 0.
					link(g * kPer + 10, (g + 10) * kPer + 10);
					glinks[g].push_back(g + 10);
					glinks[g + 10].push_back(g);
				}
			}
		}

		for (s32 w = 0; w < kGroups * kPer; w++) {
			// The -1 ends the list and must be added before data() is taken, since push_back may
			// move the storage.
			links[w].push_back(-1);
			points[w] = {w, links[w].data(), w / kPer, 0};
		}

		points[kGroups * kPer] = {-1, nullptr, 0, 0};

		for (s32 g = 0; g < kGroups; g++) {
			glinks[g].push_back(-1);
			groups[g] = {glinks[g].data(), members[g].data(), 0};
		}

		groups[kGroups] = {nullptr, nullptr, 0};
		g_StageSetup.waypoints = points.data();
		g_StageSetup.waygroups = groups.data();
	}

	// The body runs before the vectors are freed, so g_StageSetup is not left pointing at released
	// memory.
	~NavGrid()
	{
		g_StageSetup.waypoints = nullptr;
		g_StageSetup.waygroups = nullptr;
	}
};

void BM_NavFindRoute(benchmark::State &state)
{
	NavGrid grid;
	std::mt19937 rng(11);
	std::vector<std::pair<s32, s32>> pairs;

	for (s32 i = 0; i < 256; i++) {
		// 2000 is kGroups * kPer written out; a larger bound could pick the end marker at index
		// 2000 or run past it.
		pairs.push_back({(s32)(rng() % 2000), (s32)(rng() % 2000)});
	}

	waypoint *arr[64];
	size_t k = 0;
	s64 entries = 0;
	const auto t0 = std::chrono::steady_clock::now();

	for (auto _ : state) {
		const auto &p = pairs[k++ % pairs.size()];
		entries += navFindRoute(&grid.points[p.first], &grid.points[p.second], arr, 64);
	}

	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
		/ (double)state.iterations();
	// About 83 us, below 1 % of a frame, which selects the route labels in the row call.
	const double limit = kFrameUs * 0.005;
	state.counters["route_len"] = (double)entries / (double)state.iterations();
	state.counters["limit_us"] = limit;
	state.counters["ratio"] = us / limit;
	benchrow::row(limit < kFrameUs * 0.01 ? "route, 2,000 waypoints" : "visibility pass", limit < kFrameUs * 0.01 ? "navFindRoute over 2,000 waypoints" : "visibility pass", us, "us", limit < kFrameUs * 0.01 ? "0.5 % of a 60 Hz frame" : "2 % of a 60 Hz frame", limit, 1.0);
}
BENCHMARK(BM_NavFindRoute)->Unit(benchmark::kMicrosecond);

} // namespace
