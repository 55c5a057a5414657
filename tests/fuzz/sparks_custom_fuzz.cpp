// Registers custom spark rows made of arbitrary bytes (as effect graphs
// hand them over), then bursts of any type number with arbitrary
// directions and normals, ticks and draws them: nothing may read outside
// the ring, the groups or the registry, and every group keeps to the ring.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "game/bg.h"
#include "game/camera.h"
#include "game/player.h"
#include "game/sparks.h"
#include "lib/mtx.h"
#include "lib/vars.h"

namespace {

using fuzzseeds::Reader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<room> rooms(4);
	static player viewer;
	static Mtxf worldtocam;
	static std::vector<Gfx> gdl(8192);
	mtx4LoadIdentity(&worldtocam);
	camSetWorldToScreenMtxf(&worldtocam);
	g_Rooms = rooms.data();
	g_Vars.roomcount = (s32)rooms.size();
	for (room &r : rooms) {
		r.flags = ROOMFLAG_ONSCREEN;
	}
	g_Vars.currentplayer = &viewer;
	viewer.cam_look = {{{0, 0, -1}}};
	viewer.fovy = 60;
	sparksReset();
	sparksResetCustomTypes();

	Reader r{data, size};
	while (r.n > 0) {
		switch (r.take<uint8_t>() % 4) {
		case 0: {
			const sparktype row = r.take<sparktype>();
			sparksRegisterCustomType(&row);
			break;
		}
		case 1: {
			coord pos = r.take<coord>(), dir = r.take<coord>(), normal = r.take<coord>();
			const uint8_t which = r.take<uint8_t>();
			const s32 room = r.take<int8_t>();
			const s32 type = r.take<int8_t>();
			sparksCreate(room, nullptr, &pos, (which & 1) ? &dir : nullptr, (which & 2) ? &normal : nullptr, type);
			break;
		}
		case 2:
			g_Vars.lvupdate60 = r.take<uint8_t>() % 8;
			sparksTick();
			break;
		default:
			viewer.visionmode = r.take<uint8_t>() & 1 ? 1 : 3;
			viewer.eraserpropdist = r.take<f32>();
			viewer.cam_look = r.take<coord>();
			if (sparksRender(gdl.data()) > gdl.data() + gdl.size()) {
				abort();
			}
			break;
		}
		for (const sparkgroup &g : g_SparkGroups) {
			if (g.age > 0 && (g.startindex < 0 || g.startindex >= SPARKS_MAX || g.numsparks < 0 || g.numsparks > SPARKS_MAX)) {
				fprintf(stderr, "sparks: group outside the ring\n");
				abort();
			}
		}
	}
	g_Vars.currentplayer = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	return 0;
}
