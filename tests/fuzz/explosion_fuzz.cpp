// Explosions from arbitrary requests on the props harness: random types
// (also outside the table), room lists (also unknown rooms), positions and
// owners, ticked for random frame lengths, with doorways between the rooms.
// No request may read past the type table or the room and portal tables,
// and the prop lists stay sound.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/explosion.h"
#include "game/player.h"
#include "lib/vars.h"
#include "prop_harness.h"

extern "C" s32 __real_explosionTick(prop *p);

namespace {

struct Reader {
	const uint8_t *d;
	size_t n, at = 0;
	uint8_t u8() { return at < n ? d[at++] : 0; }
	int16_t s16() { return (int16_t)(u8() | u8() << 8); }
	float f() { return (float)s16(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	qvtest::PropHarness h(3, 120);
	player pl = {};
	pl.c_lodscalez = 1.0f;
	g_Vars.currentplayer = &pl;
	g_Vars.stagenum = 0x26;
	for (s32 r = 0; r < 3; r++) {
		h.rooms[(size_t)r].bbmin[0] = r * 200.0f;
		h.rooms[(size_t)r].bbmax[0] = r * 200.0f + 200;
		h.rooms[(size_t)r].bbmax[1] = 200;
		h.rooms[(size_t)r].bbmax[2] = 200;
	}
	// Doorways 0|1 and 1|2.
	std::vector<uint8_t> portals(8 * 3 + 2 * (4 + 4 * sizeof(coord)), 0);
	for (s32 i = 0; i < 2; i++) {
		const uint16_t off = (uint16_t)(24 + i * (4 + 4 * sizeof(coord)));
		const int16_t r1 = (int16_t)i, r2 = (int16_t)(i + 1);
		memcpy(&portals[(size_t)i * 8], &off, 2);
		memcpy(&portals[(size_t)i * 8 + 2], &r1, 2);
		memcpy(&portals[(size_t)i * 8 + 4], &r2, 2);
		portals[off] = 4;
		const f32 x = 200.0f * (i + 1);
		const coord c[4] = {{x, 50, 50}, {x, 150, 50}, {x, 150, 150}, {x, 50, 150}};
		memcpy(&portals[off + 4u], c, sizeof(c));
	}
	bgAdoptPortalTableSized(portals.data(), (u32)portals.size(), 2);
	explosionsReset();

	Reader in{data, size};
	for (s32 step = 0; step < 64 && in.at < in.n; step++) {
		if (in.u8() & 1) {
			coord pos = {in.f(), in.f(), in.f()};
			RoomNum rooms[4] = {(RoomNum)(in.s16() % 6), (RoomNum)(in.s16() % 6), -1, -1};
			explosionCreateSimple(nullptr, &pos, rooms, (s16)((int8_t)in.u8()), (s8)in.u8());
		} else {
			g_Vars.lvupdate60 = in.u8() % 20;
			g_Vars.lvupdate60freal = (f32)g_Vars.lvupdate60;
			for (s32 i = 0; i < g_MaxExplosions; i++) {
				// A finished explosion frees its slot; the walk then frees its prop.
				prop *p = g_Explosions[i].prop;
				if (p && __real_explosionTick(p) == TICKOP_FREE) {
					propExecuteTickOperation(p, TICKOP_FREE);
				}
			}
			coord eye = {in.f(), in.f(), in.f()}, dir = {1, 0, 0}, out = {};
			explosionsUpdateShake(&eye, &dir, &out);
		}
	}
	explosionsStop();
	const std::string err = h.checkInvariants(false);
	bgAdoptPortalTableSized(nullptr, 0, 0);
	g_Vars.currentplayer = nullptr;
	if (!err.empty()) {
		fprintf(stderr, "explosions: %s\n", err.c_str());
		abort();
	}
	return 0;
}
