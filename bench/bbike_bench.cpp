// A hoverbike frame (the movement frame in bike mode) riding straight ahead over the movement fixture's open floor,
// beside the collision queries that frame makes called directly: the rooms and the short move at the target, the
// seat's rooms and the ground under it, and the player's rooms at the end. Goal: within 3x of the queries. The
// queries are asked where the bike stood before each frame of an untimed run, so they meet the same geometry.
// The fixture's stand-ins record every call they take (the engine sound's volume and pitch, the rider's speeds);
// those records are emptied with their room kept before each timed run, so the frames time the step and not the
// records' growth.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bbike_wraps.h"
#include "bmove_fixture.h"
#include "frame_budget.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/collision.h"
#include "lib/vars.h"

namespace {

constexpr s32 kFrames = 200;

void BM_BikeFrame(benchmark::State &state)
{
	qvtest::BmoveWorld w;
	hoverbikeobj bike{};
	prop *bp = &g_Vars.props[2];
	memset(bp, 0, sizeof(*bp));
	bp->type = PROPTYPE_OBJ;
	bp->obj = &bike.base;
	bike.base.prop = bp;
	bike.base.type = OBJTYPE_HOVERBIKE;
	const f32 rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	memcpy(bike.base.realrot, rot, sizeof(rot));

	auto emptyRecords = []() {
		qvtest::BikeIo &io = qvtest::bikeIo();
		auto empty = [](auto &v) {
			v.clear();
			v.reserve(4 * kFrames);
		};
		empty(io.forwards), empty(io.sideways), empty(io.thetas), empty(io.pitches), empty(io.volumes);
		empty(io.stops), empty(io.momentum), empty(io.scenes), empty(io.scenekinds), empty(io.joymasks);
		qvtest::BmoveCalls &calls = qvtest::bmoveCalls();
		empty(calls.shooters), empty(calls.pushdirs), empty(calls.pushvels), empty(calls.footsteps);
		empty(calls.sounds), empty(calls.laserhits), empty(calls.yeets), empty(calls.objdamage);
		empty(calls.objweapons);
	};
	auto restart = [&]() {
		emptyRecords();
		bmoveSetMode(MOVEMODE_WALK);
		bp->pos = {{{2000, 50, 400}}};
		bp->rooms[0] = 1;
		bp->rooms[1] = -1;
		w.place(1900, 0, 400);
		w.p->hoverbike = bp;
		bmoveSetMode(MOVEMODE_BIKE);
		w.p->varekvehiclemode = 2;
	};
	auto frames = [&]() {
		for (s32 i = 0; i < kFrames; i++) {
			bike.speed[0] = 0;
			bike.speed[1] = 8;
			w.frame();
		}
	};
	// Where the bike stood before each frame of a run, so the queries alone are asked along the same path.
	struct Stand {
		coord pos;
		RoomNum rooms[8];
	};
	std::vector<Stand> path(kFrames);
	restart();
	for (s32 i = 0; i < kFrames; i++) {
		path[i].pos = bp->pos;
		memcpy(path[i].rooms, bp->rooms, sizeof(path[i].rooms));
		bike.speed[0] = 0;
		bike.speed[1] = 8;
		w.frame();
	}
	auto queries = [&]() {
		for (s32 i = 0; i < kFrames; i++) {
			Stand &at = path[i];
			const coord dst = {{{at.pos.x, at.pos.y, at.pos.z + 8}}};
			RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
			RoomNum more[21];
			more[0] = -1;
			func0f065dfc(&at.pos, at.rooms, &dst, dstrooms, more, 20);
			benchmark::DoNotOptimize(cdExamCylMove02(&at.pos, &dst, qvtest::BBIKE_RADIUS, more, 63, 1, 50, -20));
			const coord seat = {{{dst.x, dst.y + 80, dst.z - 50}}};
			RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
			func0f065e74(&at.pos, at.rooms, &seat, rooms);
			bmoveFindEnteredRoomsByPos(w.p, &seat, rooms);
			benchmark::DoNotOptimize(
				cdFindGroundInfoAtCyl(&seat, 30, rooms, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
			bmoveUpdateRooms(w.p);
		}
	};

	double best = 1e9, bestq = 1e9;
	for (auto _ : state) {
		restart();
		auto t0 = std::chrono::steady_clock::now();
		frames();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		restart();
		t0 = std::chrono::steady_clock::now();
		queries();
		bestq = std::min(bestq, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::shareBeside(state, "one bike frame (within 3x of its collision queries)", best / kFrames,
		"the same collision queries alone", bestq / kFrames);
	bmoveSetMode(MOVEMODE_WALK);
	w.p->hoverbike = nullptr;
}

} // namespace

BENCHMARK(BM_BikeFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
