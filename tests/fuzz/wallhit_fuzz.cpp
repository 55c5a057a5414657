// Drives the wall hits with arbitrary arguments: creations on the background
// and on a model (any texture, room, normal and position floats including NaN
// and infinities, sizes, alphas, rotations, timers, speeds, layers), ticks with
// any frame time, removals, character blood retirement, recolouring and the
// draws, checking the pool's invariants after every step.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "game/room.h"
#include "game/wallhit.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "prop_harness.h"
#include "wallhit_fixture.h"

namespace {

using fuzzseeds::Reader;

f32 s_float(Reader &in)
{
	return (in.take<u8>() & 1) ? in.take<f32>() : (f32)in.take<s16>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader in{data, size};
	const s32 numplayers = 1 + in.take<u8>() % 4;
	qvtest::PropHarness h(12, 32, false, 256u << 10);
	h.setPlayers(numplayers);
	g_Vars.stagenum = 0x26;
	g_Vars.coopplayernum = (in.take<u8>() & 1) ? 1 : -1;
	g_Vars.antiplayernum = -1;
	for (s32 i = 0; i < numplayers; i++) {
		g_Vars.playerstats[i].mpindex = i;
	}
	setCurrentPlayerNum(0);
	roomsReset();
	wallhitReset();

	prop *obj = h.spawnObj({3});
	prop *chr = h.spawn(PROPTYPE_CHR, {2});
	Mtxf mtx[2] = {};
	for (Mtxf &m : mtx) {
		for (s32 i = 0; i < 4; i++) {
			m.m[i][i] = 1.0f;
		}
	}
	modeldef def = {};
	def.nummatrices = 2;
	model mdl = {};
	mdl.definition = &def;
	mdl.matrices = mtx;
	obj->obj->model = &mdl;

	std::vector<Gfx> gdl(4096);
	for (s32 step = 0; step < 256 && in.n > 0; step++) {
		const u8 op = in.take<u8>();
		switch (op % 8) {
		case 0:
		case 1: {
			coord pos = {{{s_float(in), s_float(in), s_float(in)}}};
			coord normal = {{{s_float(in), s_float(in), s_float(in)}}};
			coord view = {{{s_float(in), s_float(in), s_float(in)}}};
			const u8 flags = in.take<u8>();
			const s16 tex = (s16)(in.take<s8>());
			const RoomNum room = (RoomNum)(in.take<s8>());
			const s8 mtxindex = in.take<s8>();
			const f32 w = s_float(in), ht = s_float(in);
			const u8 mina = in.take<u8>(), maxa = in.take<u8>();
			const s32 rot = in.take<s16>();
			const u32 tmax = in.take<u8>(), tspeed = in.take<u8>();
			wallhitCreateWith20Args((flags & 1) ? &pos : nullptr, (flags & 2) ? &normal : nullptr,
					(flags & 4) ? &view : nullptr, nullptr, nullptr, tex, room, (flags & 8) ? obj : nullptr,
					(flags & 16) ? chr : nullptr, mtxindex, (s8)flags, nullptr, w, ht, mina, maxa, rot, tmax, tspeed,
					(flags >> 5) & 1);
			break;
		}
		case 2:
			g_Vars.lvupdate240 = in.take<u8>();
			g_Vars.lvframenum += 1;
			roomsTick();
			wallhitsTick();
			break;
		case 3:
			wallhitRemoveOne();
			break;
		case 4:
			wallhitRemoveOneInRoom((s32)in.take<s8>());
			break;
		case 5:
			(in.take<u8>() & 1) ? wallhitFadeSplatsForRemovedChr(chr) : wallhitRemoveOldestWoundedSplatByChr(chr);
			break;
		case 6: {
			const s32 room = in.take<u8>() % 12;
			g_Rooms[room].flags ^= (u16)(in.take<u8>() << 2);
			g_Rooms[room].highlightfrac_r = s_float(in);
			wallhitsRecolour();
			wallhitRenderBgHits(room, gdl.data());
			break;
		}
		case 7: {
			const u8 b = in.take<u8>();
			if (b & 1) {
				wallhitsFreeByProp(obj, (s8)(b & 2));
			} else {
				// 4 per hit at most (matrix, colours, vertices, triangles) plus texture selects and the frame.
				wallhitRenderPropHits(gdl.data(), obj, b & 2);
			}
			break;
		}
		}
		const std::string broken = qvtest::wallhitCheckInvariants();
		if (!broken.empty()) {
			fprintf(stderr, "wall hits, step %d (op %d): %s\n", step, op % 8, broken.c_str());
			abort();
		}
	}

	obj->obj->model = nullptr;
	g_Vars.coopplayernum = -1;
	return 0;
}
