// The whole character frame (chraTickBg plus every character's chrTick:
// AI and action step, animation with root motion, collision with sliding,
// ground following, drawing decision and matrices) for 100 and 200 guards
// running between two pads of their room on a 200-room synthetic stage
// (20 by 10 rooms of sceneGrid, one guard or two per room).
//
// Reference, measured in the same run: the collision and ground queries the
// same characters make, called directly on the collision library for each
// guard's position and next step (the rooms at the destination, the
// cylinder move, the ground under the cylinder and the rendered floor),
// with each guard's perimeter switched off as the movement code does. Each
// iteration times one character frame and then one round of the direct
// queries; the row prints the frame's share of a 60 Hz frame and its ratio
// to the queries ("x_queries").
//
// Goals: the character frame within 3x of the direct queries, and 200
// characters under 10 % of a 60 Hz frame (limits printed beside the
// figures).
//
// The route frame: 200 guards going to positions over the waypoint graph
// (room to room through the doorways, two rooms along their row and back),
// half of them off screen and so moving unseen. Goals: the frame within
// 8 % of a 60 Hz frame, and an unseen guard's tick at most 0.2 of a steered
// one's, both measured in the same run. Each tick is timed on its own, so
// the cost of the two clock reads (an empty interval, measured in the same
// run) is taken off each: it is the same for both kinds and would weigh
// five times as much on the cheap unseen tick.
//
// The sight frame: 100 and 200 guards, one a room, each checking sight of
// its neighbour every tick (range, blind arc, fog, the reaction draw, then
// the eye line), the even ones attacking their neighbour with a rifle
// (stand attacks with the placeholder tables, shots through the driver).
// Goals: 200 within 12 % of a 60 Hz frame, and no more line tests than
// checks that came to the reaction draw (counted through link-time wraps).
#include <benchmark/benchmark.h>

#include <math.h>

#include <string.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_row.h"
#include "bench_quiet.h"
#include "chrtick.h"
#include "frame_budget.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "lib/capsule.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "loaderpool.h"

using namespace qvtest;

extern "C" s32 chrTryAttackStand(chrdata *chr, u32 attackflags, s32 entityid);

namespace {

constexpr s32 kNx = 20;
constexpr s32 kNz = 10;
constexpr f32 kStep = 5;  // a running guard's step per frame

struct Runner {
	chrdata *chr;
	s32 padA, padB;
	bool toB = true;
};

/* Sends every guard that came to rest back to its other pad. */
void keepRunning(ChrTickWorld &w, std::vector<Runner> &runners)
{
	for (Runner &r : runners) {
		if (r.chr->actiontype == ACT_STAND) {
			coord to = w.padPos(r.toB ? r.padB : r.padA);
			r.toB = !r.toB;
			chrRunToPos(r.chr, &to);
		}
	}
}

/* The collision and ground queries of one movement step of every guard, called directly. */
f32 directQueries(std::vector<Runner> &runners)
{
	f32 sum = 0;
	for (Runner &r : runners) {
		chrdata *c = r.chr;
		prop *p = c->prop;
		const f32 theta = chrGetRotY(c);
		coord next = {{{p->pos.x + sinf(theta) * kStep, p->pos.y, p->pos.z + cosf(theta) * kStep}}};
		f32 radius, ymax, ymin;
		chrGetBbox(p, &radius, &ymax, &ymin);
		RoomNum dstrooms[8], nearrooms[21];

		chrSetPerimEnabled(c, 0);
		func0f065d1c(&p->pos, p->rooms, &next, dstrooms, nearrooms, 20);
		sum += (f32)cdExamCylMove01(&p->pos, &next, radius, nearrooms, 63, 1, ymax - p->pos.y, ymin - p->pos.y);
		chrSetPerimEnabled(c, 1);

		coord test = next;
		test.y = c->manground + 69;
		u16 floorcol, floorflags;
		u8 floortype;
		RoomNum floorroom;
		s32 inlift;
		prop *lift;
		sum += cdFindGroundInfoAtCyl(&test, radius, dstrooms, &floorcol, &floortype, &floorflags, &floorroom, &inlift,
				&lift);
		sum += capsuleFindRenderedFloor(p, &test, radius, ymin - p->pos.y, dstrooms, 240, nullptr);
	}
	return sum;
}

void BM_CharacterFrame(benchmark::State &state)
{
	const s32 n = (s32)state.range(0);
	std::unique_ptr<ChrTickWorld> w;
	std::vector<Runner> runners;
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, kNx, kNz);
		for (s32 i = 0; i < n; i++) {
			// Two guards share a room on opposite pads, running against each other's start.
			const s32 room = i % (kNx * kNz);
			const bool second = i >= kNx * kNz;
			Runner r;
			r.padA = room * 2 + (second ? 1 : 0);
			r.padB = room * 2 + (second ? 0 : 1);
			r.chr = w->create(1000 + i, r.padA);
			if (r.chr) {
				runners.push_back(r);
			}
		}
		for (s32 i = 0; i < 60; i++) {
			keepRunning(*w, runners);
			w->frame();
		}
	}
	if ((s32)runners.size() != n) {
		state.SkipWithError("not every guard could be placed");
		return;
	}

	benchquiet::QuietStdout quiet;
	double frames = 0, queries = 0;
	s64 count = 0;
	f32 sink = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		keepRunning(*w, runners);
		w->frame();
		const auto t1 = std::chrono::steady_clock::now();
		sink += directQueries(runners);
		const auto t2 = std::chrono::steady_clock::now();
		const double frame = std::chrono::duration<double>(t1 - t0).count();
		frames += frame;
		queries += std::chrono::duration<double>(t2 - t1).count();
		count++;
		state.SetIterationTime(frame);
	}
	benchmark::DoNotOptimize(sink);

	s32 running = 0;
	for (const Runner &r : runners) {
		running += r.chr->actiontype == ACT_RUNPOS;
	}
	const double frame = frames / (double)count;
	const double query = queries / (double)count;
	char label[96];
	snprintf(label, sizeof(label), "%d characters (%d running)", n, running);
	framebudget::share(state, label, frame);
	state.counters["x_queries"] = query > 0 ? frame / query : 0;
	char text[160];
	snprintf(text, sizeof(text), "; direct queries %.4g ms, %.2fx (limit 3x)%s", query * 1e3,
			query > 0 ? frame / query : 0, n == 200 ? ", frame limit 10 %" : "");
	framebudget::lines()[label] += text;
	// The frame within 3x of the direct queries at every size; 200 characters within 10 % of a frame.
	benchrow::rows()[label].goal = n == 200 ? 0.10 : 0.0;
	if (n != 200) {
		benchrow::rows().erase(label);
	}
	benchrow::row(std::string(label) + ", beside direct queries", std::string(label) + " beside the direct queries",
		frame * 1e3, "ms", "direct queries", query * 1e3, 3.0);
	w.reset();
}

/* A guard on a route: between its pad and the pad two rooms along its row. */
struct Walker {
	chrdata *chr;
	s32 padA, padB;
	bool toB = true;
	bool unseen;
};

void keepWalking(std::vector<Walker> &walkers)
{
	for (Walker &r : walkers) {
		if (r.chr->actiontype != ACT_GOPOS) {
			chrGoToPad(r.chr, r.toB ? r.padB : r.padA, 1);
			r.toB = !r.toB;
		}
	}
}

/* Each character's tick timed into the sum of its kind. */
double s_UnseenSeconds = 0, s_SeenSeconds = 0;
s32 s_UnseenTicks = 0, s_SeenTicks = 0;
double s_ClockSeconds = 0;

/* What an empty interval between two clock reads measures, on average. */
double clockOverhead()
{
	const s32 n = 200000;
	double sum = 0;
	for (s32 i = 0; i < n; i++) {
		const auto t0 = std::chrono::steady_clock::now();
		sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	return sum / n;
}

s32 timedTick(prop *p)
{
	// By the movement the tick starts in: unseen (counting) or steered.
	chrdata *c = p->chr;
	const bool unseen = c && c->actiontype == ACT_GOPOS && c->act_gopos.waydata.mode == 6;
	const auto t0 = std::chrono::steady_clock::now();
	const s32 r = chrTick(p);
	const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - s_ClockSeconds;
	(unseen ? s_UnseenSeconds : s_SeenSeconds) += dt;
	(unseen ? s_UnseenTicks : s_SeenTicks)++;
	return r;
}

void BM_RouteFrame(benchmark::State &state)
{
	const s32 n = 200;
	std::unique_ptr<ChrTickWorld> w;
	std::vector<Walker> walkers;
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, kNx, kNz);
		for (s32 i = 0; i < n; i++) {
			const s32 room = i % (kNx * kNz);
			const s32 col = room % kNx;
			const s32 dest = col + 2 < kNx ? room + 2 : room - 2;
			Walker r;
			r.padA = room * 2 + (i >= kNx * kNz ? 1 : 0);
			r.padB = dest * 2;
			r.unseen = i % 2 == 1;
			r.chr = w->create(2000 + i, r.padA);
			if (r.chr) {
				if (r.unseen) {
					chrTickCalls().offscreen.insert(r.chr->prop);
				}
				walkers.push_back(r);
			}
		}
		for (s32 i = 0; i < 120; i++) {
			keepWalking(walkers);
			w->frame();
		}
	}
	if ((s32)walkers.size() != n) {
		state.SkipWithError("not every guard could be placed");
		return;
	}

	benchquiet::QuietStdout quiet;
	double frames = 0;
	s64 count = 0;
	s_UnseenSeconds = s_SeenSeconds = 0;
	s_UnseenTicks = s_SeenTicks = 0;
	s_ClockSeconds = clockOverhead();
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		keepWalking(walkers);
		w->frame(4, timedTick);
		const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames += frame;
		count++;
		state.SetIterationTime(frame);
	}
	s32 magic = 0, walking = 0;
	for (const Walker &r : walkers) {
		walking += r.chr->actiontype == ACT_GOPOS;
		magic += r.chr->actiontype == ACT_GOPOS && r.chr->act_gopos.waydata.mode == 6;
	}
	const double frame = frames / (double)count;
	const double unseen = s_UnseenTicks ? s_UnseenSeconds / s_UnseenTicks : 0;
	const double seen = s_SeenTicks ? s_SeenSeconds / s_SeenTicks : 0;
	const std::string label = "200 characters on routes, half off screen (limit 8 %)";
	framebudget::share(state, label, frame);
	state.counters["unseen_x_seen"] = seen > 0 ? unseen / seen : 0;
	char text[200];
	snprintf(text, sizeof(text), "; %d walking, %d unseen at the end; an unseen guard's tick %.4g us, a steered one's "
			"%.4g us (each less the clock's %.3g us), %.3gx (limit 0.2x)", walking, magic, unseen * 1e6, seen * 1e6,
			s_ClockSeconds * 1e6, seen > 0 ? unseen / seen : 0);
	framebudget::lines()[label] += text;
	benchrow::row("unseen guard's tick beside a steered one's", "an unseen guard's tick on a route", unseen * 1e6, "us",
		"a steered guard's tick", seen * 1e6, 0.2);
	w.reset();
}


// [SECTION] sight checks and attacks

/* The weapon the attackers hold: an automatic rifle usable by guards (the bench's own record). */
struct BenchRifle {
	weapon w = {};
	weaponfunc_any_t f = {};
	inventory_ammo ammo = {};
	weaponobj obj = {};
	BenchRifle()
	{
		memset((void *)&w, 0, sizeof(w));
		memset((void *)&f, 0, sizeof(f));
		memset((void *)&ammo, 0, sizeof(ammo));
		f.base.type = 0x101;
		f.shoot.damage = 1;
		f.shootauto.maxrpm = 900;
		ammo.clipsize = 30;
		w.functions[0] = &f.base;
		w.ammos[0] = &ammo;
		w.flags = 0x10;
		obj.gunsettings = {WEAPON_AR34, 0, 0, 0};
	}
};
BenchRifle *s_Rifle = nullptr;

/* Line tests (the eye line of a sight check), reaction draws and the checks whose draw passed (so past range, blind
 * arc, fog and reaction: the ones entitled to a line test) counted while the sight checks run. */
bool s_CountSight = false;
s64 s_LineTests = 0, s_ReactionDraws = 0, s_DrawsPassed = 0;
s32 s_Slowness = -1; /* the reaction's bound for the draw that follows, -1 before one */

/* The frame of n guards, each checking sight of its neighbour every tick, the even ones attacking it. */
void BM_SightAttackFrame(benchmark::State &state)
{
	const s32 n = (s32)state.range(0);
	BenchRifle rifle;
	s_Rifle = &rifle;
	std::unique_ptr<ChrTickWorld> w;
	std::vector<chrdata *> guards;
	std::vector<prop> guns((size_t)n);
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, kNx, kNz);
		for (s32 i = 0; i < n; i++) {
			const s32 room = i % (kNx * kNz);
			chrdata *c = w->create(3000 + i, room * 2 + (i >= kNx * kNz ? 1 : 0));
			if (!c) {
				break;
			}
			// Facing about the grid: some see their neighbour, some have it in the blind arc.
			chrSetRotY(c, (f32)(i % 8) * 0.785f);
			c->visionrange = 20;
			guns[(size_t)i].type = PROPTYPE_WEAPON;
			guns[(size_t)i].weapon = &rifle.obj;
			c->weapons_held[0] = &guns[(size_t)i];
			guards.push_back(c);
		}
		for (size_t i = 0; i < guards.size(); i++) {
			chrdata *other = guards[i ^ 1 < guards.size() ? i ^ 1 : i];
			guards[i]->target = (s16)(other->prop - g_Vars.props);
		}
	}
	if ((s32)guards.size() != n) {
		state.SkipWithError("not every guard could be placed");
		return;
	}

	benchquiet::QuietStdout quiet;
	double frames = 0;
	s64 count = 0, checks = 0, seen = 0;
	s_LineTests = s_ReactionDraws = s_DrawsPassed = 0;
	s32 attacking = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		for (size_t i = 0; i < guards.size(); i += 2) {
			if (guards[i]->actiontype != ACT_ATTACK) {
				chrTryAttackStand(guards[i], 0x200, 0);
			}
		}
		s_CountSight = true;
		for (chrdata *c : guards) {
			seen += chrCheckCanSeeTarget(c);
		}
		s_CountSight = false;
		checks += (s64)guards.size();
		w->frame();
		const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames += frame;
		count++;
		state.SetIterationTime(frame);
	}
	for (size_t i = 0; i < guards.size(); i += 2) {
		attacking += guards[i]->actiontype == ACT_ATTACK;
	}
	const double frame = frames / (double)count;
	char label[160];
	snprintf(label, sizeof(label), "%d characters checking sight every tick, half attacking%s", n,
		n == 200 ? " (limit 12 %)" : "");
	framebudget::share(state, label, frame);
	// The frame's share has its goal at 200 characters only; every size keeps its line-test row.
	if (n != 200) {
		benchrow::rows().erase(label);
	}
	char text[200];
	snprintf(text, sizeof(text), "; %d of %d attacking at the end; %lld checks, %lld reaction draws (%lld passed), "
		"%lld line tests, %lld seen", attacking, n / 2, (long long)checks, (long long)s_ReactionDraws,
		(long long)s_DrawsPassed, (long long)s_LineTests, (long long)seen);
	framebudget::lines()[label] += text;
	// The line test is the last step: never more of them than checks that passed the first four.
	benchrow::row(std::string(label) + ", line tests", std::string(label) + ": line tests beside checks past the draw",
		(double)s_LineTests, "tests", "checks past the draw", (double)(s_DrawsPassed > 0 ? s_DrawsPassed : 1), 1.0);
	w.reset();
	s_Rifle = nullptr;
}

} // namespace

extern "C" {

weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (s_Rifle && weaponId == WEAPON_AR34) {
		return &s_Rifle->w;
	}
	return weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME ? loaderPoolGetWeapon(weaponId) : nullptr;
}

s32 __real_cdTestLos07(const coord *from, const RoomNum *fromrooms, const coord *to, const RoomNum *torooms,
	RoomNum *endrooms, u32 types, u16 geoflags);
s32 __wrap_cdTestLos07(const coord *from, const RoomNum *fromrooms, const coord *to, const RoomNum *torooms,
	RoomNum *endrooms, u32 types, u16 geoflags)
{
	s_LineTests += s_CountSight;
	return __real_cdTestLos07(from, fromrooms, to, torooms, endrooms, types, geoflags);
}

s32 __real_chrGetPercentageOfSlowness(chrdata *chr, s32 percentage);
s32 __wrap_chrGetPercentageOfSlowness(chrdata *chr, s32 percentage)
{
	const s32 e = __real_chrGetPercentageOfSlowness(chr, percentage);
	if (s_CountSight) {
		s_Slowness = e;
	}
	return e;
}

u32 __real_rngRandom(void);
u32 __wrap_rngRandom(void)
{
	const u32 r = __real_rngRandom();
	if (s_CountSight) {
		s_ReactionDraws++;
		// The check's draw passes on a multiple of the bound plus one, as the sight check takes it.
		if (s_Slowness >= 0 && r % ((u32)s_Slowness + 1) == 0) {
			s_DrawsPassed++;
		}
		s_Slowness = -1;
	}
	return r;
}

} // extern "C"

BENCHMARK(BM_SightAttackFrame)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterFrame)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
