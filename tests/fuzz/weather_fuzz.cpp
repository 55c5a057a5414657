// A configuration record of arbitrary bytes (flags, box, floor, wind and a
// room list with any numbers) over a room table of any size, then rain and
// snow of any intensity, ticks of any length, camera jumps and draws, and
// storms created, ticked and drawn with the tint and the gassed area:
// nothing may read outside the rooms or the particles, the active count
// stays within the set and matches the particles, and the lists keep to
// their caps. Sounds, sparks and neighbours are the tests' fakes.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/nbomb.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "game/weather.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "world/weather_fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<u8> pool(4u << 20);
	static std::vector<room> rooms(300);
	static std::vector<stagetableentry> stages(1);
	static std::vector<prop> props(8);
	static std::vector<chrdata> chrs(8);
	static player viewer, other;
	static Mtxf identity;
	static std::vector<Gfx> gdl(16384);
	static const weathercfg saved = g_WeatherConfig[0];
	static u8 *base = nullptr;
	if (!base) {
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		gfxReset();
		/* The display-list buffers stay; each input's weather is allocated after them. */
		base = g_MempOnboardPools[MEMPOOL_STAGE].leftpos;
	}
	fuzzseeds::Reader in{data, size};

	/* Every global this touches starts from the same state. */
	weatherfake::fakeReset();
	rngSetSeed(1);
	g_SkyLightningActive = 0;
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = base;
	mtx4LoadIdentity(&identity);
	camSetWorldToScreenMtxf(&identity);
	memset(rooms.data(), 0, rooms.size() * sizeof(room));
	g_Rooms = rooms.data();
	g_Vars.roomcount = 1 + in.u8() % (s32)rooms.size();
	for (s32 r = 0; r < g_Vars.roomcount; r++) {
		for (s32 a = 0; a < 3; a++) {
			rooms[r].bbmin[a] = in.f(3000);
			rooms[r].bbmax[a] = rooms[r].bbmin[a] + in.f(3000);
		}
		rooms[r].flags = in.u8() & ROOMFLAG_ONSCREEN;
	}
	for (s32 k = in.u8() % 32; k > 0; k--) {
		weatherfake::neighbours[in.u8() % g_Vars.roomcount].push_back((s16)in.u16());
	}
	memset(props.data(), 0, props.size() * sizeof(prop));
	for (size_t i = 0; i < props.size(); i++) {
		props[i].type = in.u8() & 7;
		props[i].chr = &chrs[i];
		props[i].pos = {{{in.f(1000), in.f(1000), in.f(1000)}}};
		weatherfake::roomprops.push_back((s16)(in.u8() % 12 - 2));
	}
	g_Vars.props = props.data();
	g_Vars.maxprops = (s32)props.size();
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.players[0] = &viewer;
	g_Vars.players[1] = (in.u8() & 1) ? &other : nullptr;
	g_Vars.currentplayer = &viewer;
	viewer.cam_room = (s16)in.u16();
	viewer.cam_pos = {{{in.f(5000), in.f(5000), in.f(5000)}}};
	g_Vars.stagenum = in.u8() & 1 ? 25 : 90 - (in.u8() & 1);
	g_Vars.tickmode = in.u8() & 7;
	g_Vars.lvframe240 = 0;

	weathercfg cfg = in.take<weathercfg>();
	cfg.stagenum = 1 + (in.u8() & 0x3f);
	for (f32 *v : {&cfg.windspeed, &cfg.ymin, &cfg.ymax, &cfg.zmax, &cfg.windanglerad, &cfg.windspeedx,
			 &cfg.windspeedz}) {
		*v = in.f(2000);
	}
	g_WeatherConfig[0] = cfg;
	stages[0].id = (s16)cfg.stagenum;
	g_Stages = stages.data();
	g_NumStages = 1;
	g_StageIndex = 0;
	weatherReset();
	func0f0099a4();

	while (in.n) {
		const u8 op = in.u8();
		const size_t dimmedbefore = weatherfake::dimmed.size();
		g_Vars.lvupdate60 = op >> 5;
		g_Vars.lvupdate60f = (f32)g_Vars.lvupdate60;
		g_Vars.lvupdate60freal = g_Vars.lvupdate60f;
		g_Vars.lvupdate240 = g_Vars.lvupdate60 * 4;
		g_Vars.lvframe240 += g_Vars.lvupdate240;
		weatherfake::paused = op & 0x10 ? 1 : 0;
		switch (op & 0xf) {
		case 0: weatherConfigureRain(in.u8()); break;
		case 1: weatherConfigureSnow(in.u8()); break;
		case 2: case 3: case 4: weatherTick(); break;
		case 5: viewer.cam_pos = {{{in.f(1e6f), in.f(1e6f), in.f(1e6f)}}}; break;
		case 6: viewer.cam_room = (s16)in.u16(); break;
		case 7: {
			coord at = {{{in.f(3000), in.f(3000), in.f(3000)}}};
			nbombCreateStorm(&at, nullptr);
			break;
		}
		case 8: nbombsTick(); break;
		case 9: weatherfake::endAll(); break;
		default:
			gfxSwapBuffers();
			weatherRender(gdl.data());
			nbombsRender(gdl.data());
			nbombRenderOverlay(gdl.data());
			gasRender(gdl.data());
			break;
		}
		if (weatherdata *w = g_WeatherData) {
			s32 active = 0;
			for (const weatherparticle &p : w->particledata[0]->particles) {
				active += (p.active & 3) != 0;
			}
			if (active != w->unkd0 || w->unkd0 < 0 || w->unkd0 > WEATHER_NUMPARTICLES) {
				__builtin_trap();
			}
		}
		if (weatherfake::dimmed.size() - dimmedbefore > (size_t)NBOMB_MAX * NBOMB_MAXROOMS) {
			__builtin_trap();
		}
		for (size_t i = dimmedbefore; i < weatherfake::dimmed.size(); i++) {
			if (weatherfake::dimmed[i] < 1 || weatherfake::dimmed[i] >= g_Vars.roomcount) {
				__builtin_trap();
			}
		}
	}

	weatherStop();
	g_WeatherConfig[0] = saved;
	g_Stages = nullptr;
	g_NumStages = 0;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	g_Vars.props = nullptr;
	g_Vars.maxprops = 0;
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.currentplayer = nullptr;
	return 0;
}
