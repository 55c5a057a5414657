// Builds the background's room and portal tables from arbitrary bytes: a
// room-tagged mesh (any room numbers, any floats) and a portal table block
// of any size, with any record offsets, rooms, flags and vertex counts;
// then runs a visibility pass, the room queries and the entered-room flood
// over the result.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/vars.h"

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;

	template <typename T>
	T take()
	{
		T v = {};
		size_t k = n < sizeof(T) ? n : sizeof(T);
		if (k) {
			memcpy(&v, p, k);
		}
		p += k;
		n -= k;
		return v;
	}
};

std::vector<u8> s_Pool(4 << 20);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], s_Pool.data(), (u32)s_Pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = s_Pool.data();

	Reader in{data, size};
	const s32 numtris = in.take<u8>() % 64;
	std::vector<meshtri> tris(numtris);

	for (meshtri &t : tris) {
		t.roomnum = (RoomNum)(in.take<s8>());
		for (coord *v : {&t.v0, &t.v1, &t.v2}) {
			for (s32 a = 0; a < 3; a++) {
				v->f[a] = (in.take<u8>() & 1) ? in.take<f32>() : (f32)in.take<s16>();
			}
		}
	}

	colmesh mesh = {};
	mesh.tris = tris.data();
	mesh.numtris = numtris;
	g_BgScenarioSourceMesh = &mesh;
	bgBuildScenarioSourceTables(0);

	const u8 mode = in.take<u8>();
	const s32 count = in.take<u8>() % 48;
	std::vector<u8> block;

	if (mode & 1) {
		// A well-formed layout with random rooms (some outside the table), flags and outlines, then one byte
		// changed anywhere.
		block.resize(8 * (count + 1));

		for (s32 i = 0; i < count; i++) {
			const u16 off = (u16)block.size();
			const s16 r1 = (s16)(in.take<u8>() % (g_Vars.roomcount + 2)) - 1;
			const s16 r2 = (s16)(in.take<u8>() % (g_Vars.roomcount + 2)) - 1;
			memcpy(&block[8 * i], &off, 2);
			memcpy(&block[8 * i + 2], &r1, 2);
			memcpy(&block[8 * i + 4], &r2, 2);
			block[8 * i + 6] = in.take<u8>() & 0x0f;
			const u8 nv = in.take<u8>() % 7;
			block.push_back(nv);
			block.insert(block.end(), 3, 0);

			for (s32 v = 0; v < nv * 3; v++) {
				const f32 f = (f32)in.take<s16>();
				const size_t at = block.size();
				block.resize(at + 4);
				memcpy(&block[at], &f, 4);
			}
		}

		if ((mode & 2) && !block.empty()) {
			block[in.take<u16>() % block.size()] ^= in.take<u8>();
		}
	} else {
		block.assign(in.n ? in.p : nullptr, in.n ? in.p + in.n : nullptr);
		block.resize((block.size() + 3) & ~(size_t)3);
	}
	bgAdoptPortalTableSized(block.empty() ? nullptr : block.data(), (u32)block.size(), count);

	static player pl;
	pl = {};
	pl.cam_pos = {{0, 0, 0}};
	pl.cam_look = {{0, 0, -1}};
	pl.cam_up = {{0, 1, 0}};
	pl.cam_room = count % (g_Vars.roomcount ? g_Vars.roomcount : 1);
	g_Vars.currentplayer = &pl;
	g_Vars.currentplayerstats = &g_Vars.playerstats[0];
	const coord up = {{0, 1, 0}};
	bgStandinSetPinholeCamera(&pl.cam_pos, &pl.cam_look, &up, 60.0f, 0, 0, 320, 240);
	bgTick();

	const coord pos = {{1.0f, 2.0f, 3.0f}}, far = {{500.0f, -20.0f, 40.0f}};
	RoomNum in1[9], above[9], best;
	bgFindRoomsByPos(&pos, in1, above, 8, &best);

	for (s32 r = 0; r < g_Vars.roomcount && r < 8; r++) {
		bgTestPosInRoom(&pos, (RoomNum)r);
		RoomNum n[6];
		bgRoomGetNeighbours(r, n, 5);
	}

	RoomNum rooms[9] = {(RoomNum)(g_Vars.roomcount - 1), 1, -1};
	const coord bmin = {{-1e4f, -1e4f, -1e4f}}, bmax = {{1e4f, 1e4f, 1e4f}};
	bgFindEnteredRooms(&bmin, &bmax, rooms, 8, count & 1);
	bgFindPortalBetweenPositions(&pos, &far);

	g_BgScenarioSourceMesh = nullptr;
	g_Vars.currentplayer = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	return 0;
}
