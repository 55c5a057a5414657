// Machinery at a stage's size: 20 autoguns and 20 cameras tracking a player
// who walks a circle among them, with the real collision's sight tests, and
// 100 monitors drawn once each; and 100 settling hover props, 10 hover cars
// lapping a path and 2 choppers patrolling. Goal: at most 2 % of a 60 Hz
// frame each.
#include <benchmark/benchmark.h>

#include <math.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "frame_budget.h"
#include "game/chr.h"
#include "game/hover.h"
#include "game/objdamage.h"
#include "game/pad.h"
#include "lib/libsvc.h"
#include "game/machines.h"
#include "game/tex.h"
#include "lib/model.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "pad_fixture.h"

using namespace qvtest;

namespace {

constexpr s32 kGuns = 20, kCams = 20, kScreens = 100;

void BM_GunsCamerasAndMonitors(benchmark::State &state)
{
	// Asks for 20 + 20 + 16 = 56: the machines plus some room to spare.
	ObjStage st(kGuns + kCams + 16);
	player *pl = st.addPlayer({{{0, 100, 0}}});
	chrdata body{};
	prop *me = propAllocate();
	me->type = PROPTYPE_PLAYER;
	me->chr = &body;
	me->rooms[0] = 1;
	me->rooms[1] = -1;
	body.prop = me;
	pl->prop = me;
	g_Vars.varek = pl;
	g_Vars.varekvisible = 1;
	// The update fields all describe one 60 Hz tick: 1 in sixtieths is 4 in 240ths. They have to
	// agree if changed.
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate60f = 1;
	g_CctvWaitScale = 1000; // watching without raising the alarm

	ObjModel gunmodel({-10, 10, 0, 20, -10, 10});
	gunmodel.rwPart(5, MODELNODETYPE_CHRGUNFIRE).rwPart(7, MODELNODETYPE_CHRGUNFIRE);
	ObjModel cammodel({-10, 10, 0, 20, -10, 10});
	std::vector<prop *> guns, cams;
	// Sized in full before the loop because each gun keeps a pointer to its element; growing the
	// vector later would leave those pointers dangling.
	std::vector<beam> beams(kGuns);
	for (s32 i = 0; i < kGuns; i++) {
		autogunobj *g = (autogunobj *)st.record(OBJTYPE_AUTOGUN);
		g->aimdist = 3000;
		g->maxspeed = 0.05f;
		g->ymaxleft = 3;
		g->ymaxright = -3;
		g->ammoquantity = 255;
		g->lastseevarek60 = g->lastaimvarek60 = g->allowsoundframe = -1;
		g->nextchrtest = -1;
		g->base.flags |= OBJFLAG_AUTOGUNALERTED;
		beams[(size_t)i].age = -1;
		g->beam = &beams[(size_t)i];
		// Guns stand in a row at z 300, from x 200 to 200 + 180 * 19 = 3620, and the cameras face
		// them across the floor at z 3700 with the same x positions. The player's circle spans z
		// 500 to 3500, so it stays between the two rows.
		guns.push_back(st.make(&g->base, gunmodel, {{{200.0f + 180.0f * (f32)i, 50, 300}}}));
	}
	for (s32 i = 0; i < kCams; i++) {
		cctvobj *c = (cctvobj *)st.record(OBJTYPE_CCTV);
		c->yleft = 0.8f;
		c->yright = -0.8f;
		c->ymaxspeed = 0.01f;
		c->toleft = 1;
		cams.push_back(st.make(&c->base, cammodel, {{{200.0f + 180.0f * (f32)i, 200, 3700}}}));
	}

	textureconfig textures[96]{};
	for (textureconfig &t : textures) {
		t.width = 64;
		t.height = 32;
	}
	g_TexScreenConfigs = textures;
	Vtx verts[4] = {};
	modelrodata rodata{};
	rodata.dl.vertices = verts;
	modelnode node{};
	node.type = MODELNODETYPE_DL;
	node.rodata = &rodata;
	std::vector<tvscreen> screens((size_t)kScreens);
	for (s32 i = 0; i < kScreens; i++) {
		tvscreen &s = screens[(size_t)i];
		s = tvscreen{};
		s.pause60 = -1;
		// Current, old and new values are equal, so a blend between them gives the same picture at
		// any fraction.
		s.xscale = s.yscale = s.xscaleold = s.yscaleold = s.xscalenew = s.yscalenew = 1;
		s.xmid = s.ymid = s.xmidold = s.ymidold = s.xmidnew = s.ymidnew = 0.5f;
		s.colfrac = 1;
		// Image numbers run from 0 to 54 and start over, so with 100 screens the first 45 images
		// appear twice and the other ten once.
		tvscreenSetImageByNum(&s, i % 55);
	}
	// One buffer for a whole frame, 64 commands per screen or 6400 in all. Each render call
	// returns where the next one continues, and every frame starts again at the front.
	std::vector<Gfx> gdl(64 * kScreens);

	s32 frameno = 0;
	// One game frame, used for both the warm-up and the timed loop. The player moves and the frame
	// counters advance before any machine ticks, so all guns and cameras work from the same new
	// position.
	auto frame = [&]() {
		// A hundredth of a radian per frame: the 10 warm-up and 300 timed frames cover about 3.1
		// radians, roughly half the circle.
		const f32 a = (f32)frameno * 0.01f;
		me->pos = {{{2000 + 1500 * cosf(a), 70, 2000 + 1500 * sinf(a)}}};
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		frameno++;
		for (prop *g : guns) {
			autogunTick(g);
			autogunTickShoot(g);
		}
		for (prop *c : cams) {
			cctvTick(c);
		}
		machineArenaReset();
		Gfx *out = gdl.data();
		for (tvscreen &s : screens) {
			out = tvscreenRender(nullptr, &node, &s, out, 1, 1);
		}
		// The fixture's records are emptied each frame so that they don't pile up over the run.
		objWraps().sounds.clear();
		machineRecord() = MachineRecord();
	};
	for (s32 i = 0; i < 10; i++) {
		frame();
	}

	// Keeps the fastest frame, in seconds, so an interruption by the system doesn't count. The
	// share is therefore a best case and not an average; 2 % of a frame is about 0.33 ms.
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::share(state, "20 autoguns, 20 cameras, 100 monitors (goal <= 2 %)", best);
}

// Here the player's prop stands still and only the vehicles move. The paths, pads and pad list are
// locals reached through pointers, so they must outlive the last frame.
void BM_HoverVehicles(benchmark::State &state)
{
	constexpr s32 kHoverProps = 100, kCars = 10, kChoppers = 2;
	ObjStage st(kHoverProps + kCars + kChoppers + 16);
	player *pl = st.addPlayer({{{0, 100, 0}}});
	prop *me = propAllocate();
	me->type = PROPTYPE_PLAYER;
	me->rooms[0] = 1;
	me->rooms[1] = -1;
	me->pos = {{{100, 50, 100}}};
	pl->prop = me;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate60f = 1;

	PadFileBuilder pads;
	const f32 corners[4][2] = {{500, 500}, {500, 1500}, {1500, 1500}, {1500, 500}};
	for (const auto &c : corners) {
		PadRecord r;
		r.header = 1u << 4;
		r.pos = {c[0], 10, c[1]};
		pads.pads.push_back(r);
	}
	std::vector<uint8_t> padsfile = pads.build();
	padsSetFile(padsfile.data(), (u32)padsfile.size());
	// Indices into the four corner pads in the order they were added, closed by -1. The 4 in each
	// path leaves the -1 out.
	s32 padlist[5] = {0, 1, 2, 3, -1};
	// Twelve entries: 0 to 9 for the cars, 10 shared by the choppers, and 11 left zeroed with a
	// null pad list.
	std::vector<path> paths(kCars + 2);
	for (s32 i = 0; i <= kCars; i++) {
		paths[(size_t)i] = path{padlist, (u8)i, PATHFLAG_LOOP | PATHFLAG_HOVERCAR | PATHFLAG_TAKEN, 4};
	}
	g_StageSetup.paths = paths.data();

	ObjModel model({-20, 20, 0, 30, -50, 50});
	std::vector<prop *> hovers, cars, choppers;
	for (s32 i = 0; i < kHoverProps; i++) {
		hoverpropobj *h = (hoverpropobj *)st.record(OBJTYPE_HOVERPROP);
		// Two rows of fifty: prop 73 lands in column 23 of row 1, at x 905 and z 240.
		prop *p = st.make(&h->base, model, {{{100.0f + 35.0f * (f32)(i % 50), 100, 200.0f + 40.0f * (f32)(i / 50)}}});
		h->hov.type = (u8)(i % 5);
		h->hov.y = 3000; // sinking 5 a tick: settling for the whole run
		h->hov.prevframe60 = h->hov.prevgroundframe60 = -1;
		hovers.push_back(p);
	}
	for (s32 i = 0; i < kCars; i++) {
		hovercarobj *c = (hovercarobj *)st.record(OBJTYPE_HOVERCAR, i % 2 ? OBJFLAG_HOVERCARONGROUND : 0);
		cars.push_back(st.make(&c->base, model, {{{500, 35, 500}}}));
		c->path = &paths[(size_t)i];
		// All cars start at the first corner but head for different steps, so they spread out over
		// the square.
		c->nextstep = i % 4;
		c->speed = c->speedaim = 4;
		c->speedtime60 = -1;
	}
	for (s32 i = 0; i < kChoppers; i++) {
		chopperobj *c = (chopperobj *)st.record(OBJTYPE_CHOPPER, OBJFLAG_CHOPPERINSTANTTURN);
		choppers.push_back(st.make(&c->base, model, {{{1000, 600, 1000.0f + 200.0f * (f32)i}}}));
		c->path = &paths[(size_t)kCars];
		c->target = -1;
		c->bobstrength = 0.05f;
		c->patroltimer60 = 1000000;
	}

	auto frame = [&]() {
		g_Vars.lvframe60++;
		for (prop *p : hovers) {
			hoverpropTick(p, 0);
		}
		for (prop *p : cars) {
			hovercarTick(p);
		}
		for (prop *p : choppers) {
			chopperTick(p);
		}
		objWraps().sounds.clear();
	};
	for (s32 i = 0; i < 10; i++) {
		frame();
	}
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::share(state, "100 settling hover props, 10 hover cars, 2 choppers (goal <= 2 %)", best);
	// The vector dies with this function, so the global setup must not keep pointing at it.
	g_StageSetup.paths = nullptr;
}

} // namespace

// The fixed count bounds how far the scene evolves: at 5 a tick, 310 frames take 1550 off the
// hover props' 3000, so they are still settling at the end. A much larger count would time props
// at rest.
BENCHMARK(BM_GunsCamerasAndMonitors)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverVehicles)->Iterations(300)->Unit(benchmark::kMicrosecond);
