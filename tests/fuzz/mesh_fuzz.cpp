// Feeds arbitrary bytes to the mesh world's builders: as a stage's tile
// block (each room's geometry through meshWorldAddRoomGeo), as a room's
// graphics block with batches pointing anywhere in it, as a model's display
// list and vertices, and as raw triangles (any floats, NaN and infinities
// included); then finalises the grid and runs the queries and a capsule
// sweep over the result.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/tiles.h"
#include "gbi.h"
#include "lib/capsule.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "tilebuilder.h"

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;

	template <typename T>
	T take()
	{
		T v = {};
		size_t k = n < sizeof(T) ? n : sizeof(T);
		memcpy(&v, p, k);
		p += k;
		n -= k;
		return v;
	}

	/* A coordinate that is usually tame, sometimes raw bits. */
	f32 coordValue()
	{
		u8 kind = take<u8>();
		if (kind < 200) {
			return (f32)take<s16>();
		}
		return take<f32>();
	}
};

void addRoomGraphics(const uint8_t *data, size_t size)
{
	if (size < 4) {
		return;
	}

	Reader in{data, size};
	const s32 numbatches = in.take<u8>() % 8;
	std::vector<vtxbatch> batches(numbatches);
	std::vector<u32> offsets(numbatches);

	for (s32 i = 0; i < numbatches; i++) {
		batches[i].gbicmdindex = in.take<u16>();
		batches[i].type = in.take<u8>() % 3;
		offsets[i] = in.take<u16>();
	}

	// The rest is the graphics block, 8-aligned so commands can be read.
	const size_t len = in.n;
	std::vector<u64> storage(len / 8 + 2);
	u8 *block = reinterpret_cast<u8 *>(storage.data());
	memcpy(block, in.p, len);

	for (s32 i = 0; i < numbatches; i++) {
		batches[i].gdl = len ? reinterpret_cast<Gfx *>(block + ((offsets[i] % (len + 1)) & ~(size_t)7)) : NULL;
	}

	std::vector<room> rooms(2);
	std::vector<bgroom> bg(2);
	rooms[1].gfxdata = len ? block : NULL;
	rooms[1].gfxdatalen = (u32)len;
	rooms[1].vtxbatches = batches.data();
	rooms[1].numvtxbatches = numbatches;
	bg[1].pos.x = 100;

	room *savedrooms = g_Rooms;
	bgroom *savedbg = g_BgRooms;
	s32 savedcount = g_Vars.roomcount;
	g_Rooms = rooms.data();
	g_BgRooms = bg.data();
	g_Vars.roomcount = 2;

	meshWorldAddRenderedRoom(1);

	g_Rooms = savedrooms;
	g_BgRooms = savedbg;
	g_Vars.roomcount = savedcount;
}

void addModelList(const uint8_t *data, size_t size)
{
	// Commands first, exactly as many as the input holds (the list need not
	// end: its byte bound must stop the walk), then the vertices.
	Reader in{data, size};
	const size_t wanted = (in.take<u16>() % 64) + 1;
	const size_t numcmds = wanted * sizeof(Gfx) < in.n ? wanted : in.n / sizeof(Gfx);
	std::vector<Gfx> cmds(numcmds);
	const size_t cmdbytes = numcmds * sizeof(Gfx);
	if (cmdbytes) {
		memcpy(cmds.data(), in.p, cmdbytes);
	}
	in.p += cmdbytes;
	in.n -= cmdbytes;

	const size_t numverts = in.n / sizeof(Vtx);
	std::vector<Vtx> verts(numverts + 1);
	memcpy(verts.data(), in.p, numverts * sizeof(Vtx));

	// Vertex loads may address the array itself: point the first one at it.
	for (size_t i = 0; i < numcmds && i < 4; i++) {
		if (((cmds[i].words.w0 >> 24) & 0xff) == GBI_VTX && (cmds[i].words.w1 & 0x100)) {
			cmds[i].words.w1 = (uintptr_t)verts.data() + (cmds[i].words.w1 & 0xff);
		}
	}

	colmesh mesh;
	meshInit(&mesh);
	s32 skipped = 0;
	extractGfxTris(cmds.data(), cmdbytes, verts.data(), (s32)numverts, &mesh, 1.5f, NULL, NULL, &skipped);
	meshWorldAddMesh(&mesh, NULL);
	meshFree(&mesh);
}

void addRawTriangles(const uint8_t *data, size_t size)
{
	Reader in{data, size};
	colmesh mesh;
	meshInit(&mesh);

	while (in.n >= 9) {
		coord v[3];
		for (coord &c : v) {
			c.x = in.coordValue();
			c.y = in.coordValue();
			c.z = in.coordValue();
		}
		meshAddTriangle(&mesh, &v[0], &v[1], &v[2]);
	}

	meshWorldAddMesh(&mesh, NULL);
	meshFree(&mesh);
}

void query(const uint8_t *data, size_t size)
{
	Reader in{data, size};
	RoomNum rooms[] = {0, 1, -1};

	for (s32 i = 0; i < 4; i++) {
		coord a, b, n;
		a.x = in.coordValue();
		a.y = in.coordValue();
		a.z = in.coordValue();
		b.x = in.coordValue();
		b.y = in.coordValue();
		b.z = in.coordValue();

		meshRayCastWorld(&a, &b, rooms, &n);
		f32 y, ny;
		meshFindFloorAt(&a, (f32)(in.take<u8>()), &y, &ny);
		capsuleFindRenderedFloor(NULL, &a, 20, -30, rooms, 2000, &n);

		capsulecast c = {};
		c.start = a;
		c.radius = 20;
		c.ymin_offset = -30;
		c.ymax_offset = 60;
		c.move.x = b.x - a.x;
		c.move.y = b.y - a.y;
		c.move.z = b.z - a.z;
		c.rooms[0] = 1;
		c.rooms[1] = -1;
		c.cdtypes = 0x3f;
		capsuleSweep(&c);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}

	static qvtest::OwnedBytes tiles;
	g_Vars.roomcount = 8;
	meshWorldShutdown();
	meshWorldInit();

	const uint8_t mode = data[0] % 4;
	data++;
	size--;

	// The last quarter of the input drives the queries.
	const size_t qsize = size / 4;
	const size_t bsize = size - qsize;

	switch (mode) {
	case 0:
		qvtest::TileBuilder::installRaw(tiles, std::vector<u8>(data, data + bsize));
		for (s32 r = 0; r < g_TileNumRooms; r++) {
			meshWorldAddRoomGeo(r);
		}
		break;
	case 1:
		addRoomGraphics(data, bsize);
		break;
	case 2:
		addModelList(data, bsize);
		break;
	default:
		addRawTriangles(data, bsize);
		break;
	}

	meshWorldFinalize();
	query(data + bsize, qsize);
	qvtest::TileBuilder::uninstall();
	meshWorldShutdown();
	return 0;
}
