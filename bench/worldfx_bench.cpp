// A busy frame's effect work, as a share of one 60 Hz frame (goal at most
// 5 %): 24 explosions whose blasts reach 256 props and 50 characters in
// their rooms, 50 characters' footstep checks, 40 tracer beams ticked and
// drawn, 20 casings, 8 bolt beams and 8 laser sights ticked and their lists
// built. The GPU is not involved: the display lists are only written. The
// character and object damage and the sounds the effects call are the
// engine's stand-ins.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <random>
#include <vector>

#include "frame_budget.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/explosion.h"
#include "game/footstep.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "model_env.h"
#include "model_fixture.h"
#include "prop_harness.h"

using qvtest::PropHarness;

extern "C" s32 __real_explosionTick(prop *p);

namespace {

constexpr s32 kRooms = 8;

void BM_EffectsFrame(benchmark::State &state)
{
	PropHarness h(kRooms, 600);
	h.setPlayers(1);
	for (s32 r = 0; r < kRooms; r++) {
		room &rm = h.rooms[(size_t)r];
		rm.bbmin[0] = r * 1000.0f;
		rm.bbmax[0] = r * 1000.0f + 1000;
		rm.bbmax[1] = 400;
		rm.bbmax[2] = 1000;
	}
	std::mt19937 rng(3);
	auto at = [&](s32 r) {
		return coord{{{r * 1000.0f + (f32)(rng() % 1000), (f32)(rng() % 300), (f32)(rng() % 1000)}}};
	};
	for (s32 i = 0; i < 256; i++) {
		const s32 r = i % kRooms;
		h.spawnObj({(s16)r})->pos = at(r);
	}
	std::vector<prop *> chrs;
	std::vector<model> models(50);
	std::vector<anim> anims(50);
	for (s32 i = 0; i < 50; i++) {
		const s32 r = i % kRooms;
		prop *p = h.spawn(PROPTYPE_CHR, {(s16)r});
		p->pos = at(r);
		models[(size_t)i].anim = &anims[(size_t)i];
		anims[(size_t)i].speed = 1;
		p->chr->model = &models[(size_t)i];
		p->chr->floortype = 1 + (u8)(i % 8);
		chrs.push_back(p);
	}
	player *pl = h.players[0];
	g_Vars.currentplayer = pl;
	Mtxf w2s, s2w;
	mtx4LoadIdentity(&w2s);
	mtx4LoadIdentity(&s2w);
	camSetWorldToScreenMtxf(&w2s);
	camSetProjectionMtxF(&s2w);
	pl->cam_pos = {{{500, 100, 500}}};
	pl->c_lodscalez = 1;
	g_Vars.stagenum = 0x26;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60f = 1;
	g_Vars.lvupdate60freal = 1;
	rngSetSeed(11);
	explosionsReset();
	boltbeamsReset();
	lasersightsReset();
	// Each run has its own casing model: no slot may keep the last run's.
	memset(g_Casings, 0, sizeof(g_Casings));

	std::vector<beam> beams(40);
	Mtxf ident;
	mtx4LoadIdentity(&ident);
	std::vector<Gfx> gdl(4096);
	// A casing model as small as they come: one quad on a position node.
	using MB = qvtest::ModelFileBuilder;
	MB mb;
	mb.setNumMatrices(1);
	const uint32_t root = mb.addNode(MB::POSITION, mb.addPosition(0, 0, 0, 0, 0));
	mb.setRoot(root);
	const uint32_t verts = mb.addVertices(4);
	mb.addColours(1);
	mb.link(root, mb.addNode(MB::DL, mb.addDl(mb.addGdl(), 0, verts, 4, 1, 0)));
	qvtest::LoadedModel casingmodel(mb.bytes(), false);

	double best = 1e9, cmds = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		// Keep 24 explosions alive, each blasting its room.
		for (s32 i = 0; i < EXPLOSION_MAX_SLOTS; i++) {
			explosion &e = g_Explosions[i];
			if (!e.prop || e.age > 40) {
				if (e.prop) {
					propExecuteTickOperation(e.prop, TICKOP_FREE);
					e.prop = nullptr;
				}
				const s32 r = i % kRooms;
				coord pos = at(r);
				RoomNum rooms[] = {(RoomNum)r, -1};
				explosionCreateSimple(nullptr, &pos, rooms, 13, 0);
			}
		}
		for (s32 i = 0; i < EXPLOSION_MAX_SLOTS; i++) {
			if (prop *p = g_Explosions[i].prop) {
				if (__real_explosionTick(p) == TICKOP_FREE) {
					propExecuteTickOperation(p, TICKOP_FREE);
				}
			}
		}
		for (prop *c : chrs) {
			c->chr->model->anim->frame = (f32)(rng() % 30);
			footstepCheckDefault(c->chr);
		}
		for (beam &b : beams) {
			if (b.age == -1 || b.maxdist == 0) {
				coord from = {{{500, 100, 400}}}, to = {{{500 + (f32)(rng() % 400), 100, -(f32)(rng() % 4000)}}};
				beamCreate(&b, 1, &from, &to);
			}
			beamTick(&b);
		}
		Gfx *g = gdl.data();
		for (beam &b : beams) {
			g = beamRender(g, &b, 1, 0);
		}
		for (s32 i = 0; i < 20; i++) {
			if (!g_Casings[i].modeldef) {
				casingCreate(casingmodel.def, &ident);
			}
		}
		casingsRender(&g);
		for (s32 i = 0; i < 8; i++) {
			if (boltbeamFindByProp((prop *)chrs[(size_t)i]) < 0) {
				const s32 n = boltbeamCreate(chrs[(size_t)i]);
				coord head = {{{500, 100, -100}}}, tail = {{{500, 100, -600}}};
				boltbeamSetHeadPos(n, &head);
				boltbeamSetTailPos(n, &tail);
			}
			coord near = {{{500, 90, 450}}}, far = {{{520, 90, -900}}}, dot = {{{520, 90, -900}}}, rot = {{{0, 0, 1}}};
			lasersightSetBeam(i, 0, &near, &far);
			lasersightSetDot(i, &dot, &rot);
		}
		boltbeamsTick();
		g = boltbeamsRender(g);
		g = lasersightRenderBeam(g);
		g = lasersightRenderDot(g);
		benchmark::DoNotOptimize(g);
		cmds = (double)(g - gdl.data());
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	s32 live = 0;
	for (s32 i = 0; i < g_MaxExplosions; i++) {
		live += g_Explosions[i].prop != nullptr;
	}
	state.counters["explosions"] = live;
	state.counters["gdl_cmds"] = cmds;
	explosionsStop();
	memset(g_Casings, 0, sizeof(g_Casings));
	g_Vars.currentplayer = nullptr;
	framebudget::share(state, "effects frame: 24 explosions over 256 props and 50 characters, 50 footstep checks, "
							  "40 beams, 20 casings, 8 bolt beams, 8 laser sights (goal <= 5 %)",
		best);
}

} // namespace

BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);
