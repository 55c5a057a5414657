// The native stage tables a scenario package compiles into, at the sizes of
// a large stage, each beside nlohmann-json parsing the same text in the
// same run (goal: within 3x):
//   - 10,000 pads (the wide padfile) with navigation generated over 100
//     paths of 20 pads: reading pads.json and paths.json, generating,
//     writing the padfile;
//   - 1,000 four-vertex portals between 1,000 rooms: reading portals.json
//     and writing the portal table;
//   - the tile cache of a 100,000-triangle collision mesh over 1,000 rooms,
//     beside parsing the same triangles written as JSON rows.
// Generation alone over 1,000, 10,000 and 16,384 pads (paths over a tenth
// of the pads) shows its growth: 10,000 pads within 15x of 1,000.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_pairs.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "scenario/scenario_source_internal.h"

namespace {

std::vector<u8> g_Pool(64 << 20);

// Starts the stage pool again from its first byte, so whatever an earlier iteration placed there
// must no longer be used. The row arrays are outside this pool and need their own free. The
// benchmarks call it inside the timed loop, so its cost counts towards their result.
void resetPool(void)
{
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], g_Pool.data(), (u32)g_Pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_Pool.data();
}

std::string padsText(int n)
{
	std::string t = "{\"schema\": \"qv2.scenario.pads.v1\", \"rows\": [\n";
	char row[512];
	for (int i = 0; i < n; i++) {
		// Pads lie on a grid 100 wide with a spacing of 50, and ten consecutive pads share a room.
		// Pad 1234 is at x = 34 * 50 = 1700 and z = 12 * 50 = 600, in room_124, with flags 2 << 10
		// = 2048 and a box from 1680 to 1720 in x.
		const float x = (float)(i % 100) * 50.0f, z = (float)(i / 100) * 50.0f;
		snprintf(row, sizeof(row),
				"%s  {\"pad_ref\": \"pad_%d\", \"room_ref\": \"room_%d\", \"liftnum\": 0, \"flags\": %d, "
				"\"position\": [%g, 0, %g], \"up\": [0, 1, 0], \"look\": [0, 0, 1], \"min\": [%g, 0, %g], "
				"\"max\": [%g, 80, %g]}",
				i ? ",\n" : "", i, 1 + i / 10, (i % 4) << 10, x, z, x - 20, z - 20, x + 20, z + 20);
		t += row;
	}
	return t + "\n]}\n";
}

/* paths rows of len pads each, over consecutive pads from a spread start. */
std::string pathsText(int pads, int paths, int len)
{
	std::string t = "{\"schema\": \"qv2.scenario.paths.v1\", \"rows\": [\n";
	for (int i = 0; i < paths; i++) {
		// Names would repeat from the 257th path on. The callers stay below that: the largest,
		// 16,384 pads, asks for 163 paths.
		t += (i ? ",\n" : "") + std::string("  {\"path_ref\": \"path_") + std::to_string(i % 256) + "\", \"flags\": "
			+ std::to_string(i % 2) + ", \"pads\": [";
		// The product is taken in 64 bits before the division. Path 3 of 100 over 10,000 pads
		// starts at pad 300.
		const int start = (int)((long long)i * pads / paths);
		for (int j = 0; j < len; j++) {
			// Pad numbers wrap at the end of the table, so a reference stays within the pads that
			// exist. In a path of 20 pads, positions 3, 10 and 17 carry the "_outward" suffix.
			t += (j ? ", \"pad_" : "\"pad_") + std::to_string((start + j) % pads) + (j % 7 == 3 ? "_outward\"" : "\"");
		}
		t += "]}";
	}
	return t + "\n]}\n";
}

// The order matters: BM_Padfile10k passes entries 0, 1 and 2 to the waypoint, waygroup and cover
// parsers. With no authored rows, the navigation has to come from the generator.
const char *kEmpty[3] = {
	"{\"schema\": \"qv2.scenario.waypoints.v1\", \"rows\": []}",
	"{\"schema\": \"qv2.scenario.waygroups.v1\", \"rows\": []}",
	"{\"schema\": \"qv2.scenario.covers.v1\", \"rows\": []}",
};

void BM_Padfile10k(benchmark::State &state)
{
	const std::string pads = padsText(10000), paths = pathsText(10000, 100, 20);
	for (auto _ : state) {
		resetPool();
		s32 n = 0;
		scenario_source_pad_row_t *rows = s_parsePadsJson(pads.c_str(), &n);
		// Both tables start zeroed because the cleanup below runs even when the chain stops before
		// filling them.
		scenario_source_navigation_t nav = {};
		scenario_source_path_table_t table = {};
		u32 size = 0;
		// Each step needs the ones before it: parsing sets rows and n, the path table feeds the
		// generator, and the padfile is written from the generated navigation. The first failure
		// ends the chain.
		const s32 ok = rows && s_parseWaypointsJson(kEmpty[0], &nav) && s_parseWaygroupsJson(kEmpty[1], &nav)
				&& s_parseCoversJson(kEmpty[2], &nav) && s_loadPathSourceRows(paths.c_str(), &table)
				&& s_generateNavigationTablesFromPads(rows, n, &table, &nav) && s_buildPadfile(rows, n, &nav, &size);
		if (!ok || n != 10000) {
			state.SkipWithError("padfile compile failed");
		}
		benchmark::DoNotOptimize(size);
		s_freePathTable(&table);
		s_freeNavigation(&nav);
		free(rows);
	}
}
BENCHMARK(BM_Padfile10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefNlohmannPadfile10k(benchmark::State &state)
{
	const std::string pads = padsText(10000), paths = pathsText(10000, 100, 20);
	for (auto _ : state) {
		// Both documents are destroyed at the end of the iteration, so the reference pays for
		// releasing its trees just as the compile pays for its cleanup.
		nlohmann::json a = nlohmann::json::parse(pads), b = nlohmann::json::parse(paths);
		benchmark::DoNotOptimize(a["rows"].size() + b["rows"].size());
	}
}
BENCHMARK(BM_RefNlohmannPadfile10k)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string portalsText(int n)
{
	std::string t = "{\"schema\": \"qv2.scenario.portals.v1\", \"rows\": [\n";
	char row[512];
	for (int i = 0; i < n; i++) {
		const float x = (float)i * 100.0f;
		// The portals close a ring of 1,000 rooms: portal 0 joins room_1 and room_2, portal 999
		// joins room_1000 and room_1. Each is an upright rectangle in the plane x = 100 * i. The
		// modulus is tied to the 1,000 rows the callers ask for.
		snprintf(row, sizeof(row),
				"%s  {\"portal_ref\": \"portal_%d\", \"room_a\": \"room_%d\", \"room_b\": \"room_%d\", \"flags\": %d, "
				"\"vertices\": [[%g, 0, 40], [%g, 0, 60], [%g, 40, 60], [%g, 40, 40]]}",
				i ? ",\n" : "", i, 1 + i, 1 + (i + 1) % 1000, i % 5, x, x, x, x);
		t += row;
	}
	return t + "\n]}\n";
}

void BM_Portals1k(benchmark::State &state)
{
	const std::string text = portalsText(1000);
	for (auto _ : state) {
		resetPool();
		s32 n = 0;
		scenario_source_portal_row_t *rows = s_parsePortalsJson(text.c_str(), &n);
		u32 size = 0;
		if (!rows || n != 1000 || !s_buildPortalTable(rows, n, "bench", &size)) {
			state.SkipWithError("portal compile failed");
		}
		free(rows);
	}
}
BENCHMARK(BM_Portals1k)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RefNlohmannPortals1k(benchmark::State &state)
{
	const std::string text = portalsText(1000);
	for (auto _ : state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j["rows"].size());
	}
}
BENCHMARK(BM_RefNlohmannPortals1k)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::vector<meshtri> meshTris(int n)
{
	std::vector<meshtri> tris((size_t)n);
	for (int i = 0; i < n; i++) {
		meshtri &t = tris[(size_t)i];
		t = {};
		const float x = (float)(i % 300), z = (float)(i / 300);
		t.v0 = { { { x, 0, z } } };
		t.v1 = { { { x + 1, (float)(i % 3), z } } };
		t.v2 = { { { x, 0.5f, z + 1 } } };
		// Every tenth triangle goes to room 0, the others to 1 + i % 1000. Triangle 1999 lands in
		// room 1000, the highest number, while rooms 1, 11, 21 and so on up to 991 receive none.
		t.roomnum = (s16)(i % 10 == 0 ? 0 : 1 + i % 1000);
		t.flags = (u16)(i & 7);
	}
	return tris;
}

void BM_Tiles100k(benchmark::State &state)
{
	std::vector<meshtri> tris = meshTris(100000);
	// The mesh only points into this vector, which must therefore outlive the loop and keep its
	// size.
	colmesh mesh = {};
	mesh.tris = tris.data();
	mesh.numtris = (s32)tris.size();
	for (auto _ : state) {
		resetPool();
		u32 size = 0;
		s32 rooms = 0, tiles = 0;
		// The expected 1001 covers room numbers 0 to 1000, rooms without triangles included; it is
		// not the number of rooms in use. A change to the room formula in meshTris must keep this
		// figure in step.
		if (!s_buildTileCache(&mesh, "bench", &size, &rooms, &tiles) || rooms != 1001) {
			state.SkipWithError("tile cache failed");
		}
	}
}
BENCHMARK(BM_Tiles100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefNlohmannTiles100k(benchmark::State &state)
{
	// The same triangles as JSON rows: room, flags and nine coordinates.
	std::vector<meshtri> tris = meshTris(100000);
	// The text is complete before the loop starts, so formatting 100,000 rows stays out of the
	// timing.
	std::string text = "[";
	char row[256];
	for (size_t i = 0; i < tris.size(); i++) {
		const meshtri &t = tris[i];
		snprintf(row, sizeof(row), "%s[%d, %d, %g, %g, %g, %g, %g, %g, %g, %g, %g]", i ? ",\n" : "", t.roomnum,
				t.flags, t.v0.x, t.v0.y, t.v0.z, t.v1.x, t.v1.y, t.v1.z, t.v2.x, t.v2.y, t.v2.z);
		text += row;
	}
	text += "]";
	for (auto _ : state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j.size());
	}
}
BENCHMARK(BM_RefNlohmannTiles100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Generate(benchmark::State &state)
{
	const int n = (int)state.range(0);
	// With n / 100 paths of 10 pads, the paths cover a tenth of the pads: 100 of 1,000, 1,000 of
	// 10,000 and 1,630 of 16,384.
	const std::string paths = pathsText(n, n / 100, 10);
	std::vector<scenario_source_pad_row_t> pads((size_t)n);
	// The rows are filled in directly instead of parsed, and the path table is loaded once before
	// the loop, which leaves generation and the release of its result as the timed work. Pads
	// differ just in their x position.
	for (int i = 0; i < n; i++) {
		pads[(size_t)i] = {};
		pads[(size_t)i].pos[0] = (f32)i;
	}
	scenario_source_path_table_t table = {};
	if (!s_loadPathSourceRows(paths.c_str(), &table)) {
		state.SkipWithError("paths failed");
		return;
	}
	for (auto _ : state) {
		scenario_source_navigation_t nav = {};
		// Generation has to yield one waypoint per pad, also for the nine tenths of the pads that
		// no path visits.
		if (!s_generateNavigationTablesFromPads(pads.data(), n, &table, &nav) || nav.waypoint_count != n) {
			state.SkipWithError("generation failed");
		}
		s_freeNavigation(&nav);
	}
	s_freePathTable(&table);
}
BENCHMARK(BM_Generate)->Arg(1000)->Arg(10000)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	// The benchmark names must match the registered ones, with the argument and the "/real_time"
	// suffix that UseRealTime adds. The last limit follows from the one before it: 15 * 1.6384 =
	// 24.6, rounded up to 25.
	benchpairs::runWithPairs("Scenario stage tables", {
		{ "padfile, 10,000 pads and 100 paths, vs nlohmann parse", "BM_Padfile10k/real_time",
				"BM_RefNlohmannPadfile10k/real_time", 3.0 },
		{ "portal table, 1,000 portals, vs nlohmann parse", "BM_Portals1k/real_time",
				"BM_RefNlohmannPortals1k/real_time", 3.0 },
		{ "tile cache, 100,000 triangles, vs nlohmann parse", "BM_Tiles100k/real_time",
				"BM_RefNlohmannTiles100k/real_time", 3.0 },
		{ "generation, 10,000 vs 1,000 pads", "BM_Generate/10000/real_time", "BM_Generate/1000/real_time", 15.0 },
		// The 10,000-pad allowance grown in proportion.
		{ "generation, 16,384 vs 1,000 pads", "BM_Generate/16384/real_time", "BM_Generate/1000/real_time", 25.0 },
	});
	benchmark::Shutdown();
	return 0;
}
