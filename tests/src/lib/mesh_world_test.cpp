// Building the world mesh from rooms: their collision geometry (tile data)
// and their opaque display lists, malformed data included.
#include "mesh_testutil.h"

#include <string.h>

#include <memory>

#include "gbi_builder.h"

using namespace qvtest;

namespace {

std::vector<coord> triVerts(s32 i)
{
	const meshtri &t = g_WorldMesh.tris[i];
	return {t.v0, t.v1, t.v2};
}

// Vertices are compared in order with a tolerance of 0, so a fan started at another corner or
// wound the other way fails even though it covers the same area. Flags are compared whole, extra
// bits included.
void expectTri(s32 i, coord a, coord b, coord c, u16 flags, const char *what)
{
	std::vector<coord> v = triVerts(i);
	EXPECT_NEAR3(v[0], a.x, a.y, a.z, 0) << what << " (tri " << i << ")";
	EXPECT_NEAR3(v[1], b.x, b.y, b.z, 0) << what << " (tri " << i << ")";
	EXPECT_NEAR3(v[2], c.x, c.y, c.z, 0) << what << " (tri " << i << ")";
	EXPECT_EQ(g_WorldMesh.tris[i].flags, flags) << what << " (tri " << i << ")";
}

/*
 * Rooms with graphics: room r's graphics block holds its vertices (from
 * offset 0) followed by its display list; vertex loads address the vertices
 * by offset. Room 0 is empty, as in every stage.
 */
class RoomGfx {
public:
	// verts and dl are only a recipe until install() copies them into one block; changing them
	// afterwards has no effect on what the mesh builder reads. batches is not copied: the room
	// record points straight at it, so a load() after install() could leave that pointer dangling.
	struct Room {
		std::vector<Vtx> verts;
		gbi::DisplayList dl;
		std::vector<vtxbatch> batches;
		coord pos = {};
	};

	explicit RoomGfx(s32 count) : m_Rooms(count), m_Records(count), m_Bg(count) {}

	Room &at(s32 r) { return m_Rooms.at(r); }

	/* Appends a vertex load of `count` vertices at vertex index `at` and
	 * records it as a batch of `type`. */
	void load(s32 r, u32 count, u32 at, u16 type = VTXBATCHTYPE_OPA, u32 first = 0)
	{
		Room &rm = m_Rooms.at(r);
		vtxbatch b = {};
		// Has to be read before vtxAt() appends: the list's present size is the index the load
		// command is about to get. With a load and one triangle already in the list, the new batch
		// starts at command 2.
		b.gbicmdindex = (u16)rm.dl.size();
		b.type = type;
		rm.batches.push_back(b);
		// The vertex index becomes a byte offset from the start of the block, which holds because
		// install() puts the vertices at offset 0.
		rm.dl.vtxAt(first, count, gbi::segAddr(0xe, at * sizeof(Vtx)));
	}

	void install()
	{
		m_Blocks.clear();
		for (size_t r = 0; r < m_Rooms.size(); r++) {
			Room &rm = m_Rooms[r];
			::room &rec = m_Records[r];
			rec = ::room();
			m_Bg[r].pos = rm.pos;
			if (rm.dl.size() == 0 && rm.verts.empty()) {
				m_Blocks.emplace_back();
				continue;
			}
			// Rounds the vertex bytes up to a multiple of 16, where the display list then starts:
			// 132 bytes become (132 + 15) & ~15 = 144.
			size_t vbytes = (rm.verts.size() * sizeof(Vtx) + 15) & ~(size_t)15;
			size_t len = vbytes + rm.dl.size() * sizeof(Gfx);
			// Whole u64 words give the block 8-byte alignment, and the extra one covers a
			// remainder: a len of 150 gets 19 words, 152 bytes. Growing m_Blocks moves the inner
			// vectors but not their storage, so the gfxdata pointers of earlier rooms stay valid.
			m_Blocks.emplace_back(len / 8 + 1);
			u8 *base = reinterpret_cast<u8 *>(m_Blocks.back().data());
			memcpy(base, rm.verts.data(), rm.verts.size() * sizeof(Vtx));
			memcpy(base + vbytes, rm.dl.data(), rm.dl.size() * sizeof(Gfx));
			rec.gfxdata = base;
			// The true length, not the rounded storage size, so that reading past the last command
			// counts as leaving the block.
			rec.gfxdatalen = (u32)len;
			for (vtxbatch &b : rm.batches) {
				// Each batch gets the start of the room's list, not its own load; gbicmdindex
				// selects the command within it.
				b.gdl = reinterpret_cast<Gfx *>(base + vbytes);
			}
			rec.vtxbatches = rm.batches.data();
			rec.numvtxbatches = (s32)rm.batches.size();
		}
		// The globals borrow this object's vectors, so a RoomGfx has to outlive the mesh calls
		// that read them.
		g_Rooms = m_Records.data();
		g_BgRooms = m_Bg.data();
		g_Vars.roomcount = (s32)m_Rooms.size();
	}

	::room &record(s32 r) { return m_Records.at(r); }

private:
	std::vector<Room> m_Rooms;
	std::vector<::room> m_Records;
	std::vector<bgroom> m_Bg;
	std::vector<std::vector<u64>> m_Blocks;
};

} // namespace

// [SECTION] Room geometry

TEST_F(MeshTest, RoomGeometryBecomesTriangles)
{
	TileBuilder tiles;
	tiles.room();
	tiles.room()
		.tileI(0x8001, {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}})
		.tileF(0, {{0, 0, 0}, {50, 0, 0}, {100, 50, 0}, {50, 100, 0}, {0, 50, 0}})
		.cyl(0x4, 0, 100, 500, 500, 30)
		.block(0x1c, 10, 50, {{200, 200}, {200, 300}, {300, 300}, {300, 200}})
		.tileF(0, {{0, 80, 0}, {100, 80, 0}, {0, 80, 100}});
	tiles.install();

	meshWorldAddRoomGeo(1);
	// A fan of n vertices gives n - 2 triangles, so 2 and 3 for the first two tiles. The cylinder
	// gives none, the block two for each of its four sides and two for its top, the last tile one.
	ASSERT_EQ(g_WorldMesh.numtris, 2 + 3 + 8 + 2 + 1);

	expectTri(0, C(0, 0, 0), C(0, 0, 100), C(100, 0, 100), 0x8001, "integer fan keeps the tile's flags");
	expectTri(1, C(0, 0, 0), C(100, 0, 100), C(100, 0, 0), 0x8001, "integer fan");
	// This fan lies in the plane z = 0 and is therefore vertical, which makes it a wall.
	expectTri(2, C(0, 0, 0), C(50, 0, 0), C(100, 50, 0), MESH_TRIFLAG_WALL, "float fan, flags 0 classified");
	expectTri(4, C(0, 0, 0), C(50, 100, 0), C(0, 50, 0), MESH_TRIFLAG_WALL, "last of the float fan");
	expectTri(5, C(200, 10, 200), C(200, 10, 300), C(200, 50, 300), MESH_TRIFLAG_WALL, "block wall, lower");
	expectTri(6, C(200, 10, 200), C(200, 50, 300), C(200, 50, 200), MESH_TRIFLAG_WALL, "block wall, upper");
	// Sides take two triangles each from 5 on, so the fourth starts at 5 + 2 * 3 = 11 and joins
	// the last corner (300, 200) back to the first.
	expectTri(11, C(300, 10, 200), C(200, 10, 200), C(200, 50, 200), MESH_TRIFLAG_WALL, "closing wall");
	expectTri(13, C(200, 50, 200), C(200, 50, 300), C(300, 50, 300), MESH_TRIFLAG_FLOOR, "block top, no bottom");
	expectTri(14, C(200, 50, 200), C(300, 50, 300), C(300, 50, 200), MESH_TRIFLAG_FLOOR, "block top");
	// The edges (100, 0, 0) and (0, 0, 100) have a cross product that points down, y = -10000,
	// hence a ceiling.
	expectTri(15, C(0, 80, 0), C(100, 80, 0), C(0, 80, 100), MESH_TRIFLAG_CEILING, "after the cylinder");

	// Rooms outside the tile data add nothing, nor does room 0's empty list.
	meshWorldAddRoomGeo(0);
	meshWorldAddRoomGeo(2);
	meshWorldAddRoomGeo(-1);
	EXPECT_EQ(g_WorldMesh.numtris, 16);

	TileBuilder::uninstall();
	meshWorldAddRoomGeo(1);
	EXPECT_EQ(g_WorldMesh.numtris, 16);
}

TEST_F(MeshTest, UnknownOrMalformedRecordEndsTheRoomKeepingWhatCameBefore)
{
	struct Case {
		const char *what;
		std::vector<u8> bad;
		const char *warning;
	} cases[] = {
		{"a record of type 7", {7, 3, 0, 0, 0, 0, 0, 0}, "MESHCOL: room 1: unknown geometry type 7"},
		{"a float tile of two vertices", {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
				0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
				"MESHCOL: room 1: malformed geometry (type 1, 2 vertices)"},
		{"a block cut short by the end of the room", {2, 4, 4, 0, 0, 0, 0x20, 0x41},
				"MESHCOL: room 1: malformed geometry (type 2, 4 vertices)"},
	};

	for (const Case &k : cases) {
		meshWorldShutdown();
		meshWorldInit();
		TileBuilder tiles;
		tiles.room();
		tiles.room().tileF(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 0, 0}}).raw(k.bad);
		// The cut-short block has to be the last data, so that the end falls inside it. In the
		// other cases a valid tile follows, and the count of 1 below shows that it was not added.
		if (k.bad[0] != 2) {
			tiles.room(1).tileF(0x1, {{0, 5, 0}, {0, 5, 100}, {100, 5, 0}});
		}
		tiles.install();

		LogSince log;
		meshWorldAddRoomGeo(1);
		EXPECT_EQ(g_WorldMesh.numtris, 1) << k.what;
		EXPECT_EQ(log.matching(k.warning, LOG_WARNING).size(), 1u) << k.what;
	}
}

// [SECTION] Rendered rooms

TEST_F(MeshTest, RenderedRoomTakesOpaqueBatchesPlacedAtTheRoom)
{
	RoomGfx gfx(3);
	RoomGfx::Room &r1 = gfx.at(1);
	r1.pos = C(1000, 10, 2000);
	// 0-3: a floor square; 4-7: a wall square; 8-10: a ceiling triangle.
	r1.verts = {gbi::vtx(0, 0, 0), gbi::vtx(0, 0, 100), gbi::vtx(100, 0, 100), gbi::vtx(100, 0, 0),
		gbi::vtx(0, 0, 0), gbi::vtx(100, 0, 0), gbi::vtx(100, 100, 0), gbi::vtx(0, 100, 0),
		gbi::vtx(0, 90, 0), gbi::vtx(100, 90, 0), gbi::vtx(0, 90, 100)};

	gfx.load(1, 4, 0);
	r1.dl.tri1(0, 1, 2)
		.raw(gbi::op(GBI_SETGEOMETRYMODE), 0) // passed over
		.tri4({{0, 2, 3}, {1, 1, 1}, {3, 2, 5}}) // the second is empty, the third names slot 5 of 4
		.tri1(0, 0, 0);                           // all slot 0: skipped
	gfx.load(1, 4, 4, VTXBATCHTYPE_XLU);           // translucent: never read
	r1.dl.tri4({{0, 1, 2}, {0, 2, 3}});
	gfx.load(1, 3, 8, VTXBATCHTYPE_OPA, 5);        // the first-slot field is not used
	r1.dl.tri1(0, 1, 2).endDl();
	gfx.install();

	LogSince log;
	// Two triangles come from batch 0 and one from batch 2. Reading batch 0 has to stop at the
	// next vertex load, or it would run on into the translucent batch and add the wall.
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 3);
	ASSERT_EQ(g_WorldMesh.numtris, 3);
	expectTri(0, C(1000, 10, 2000), C(1000, 10, 2100), C(1100, 10, 2100), MESH_TRIFLAG_FLOOR, "placed at the room");
	expectTri(1, C(1000, 10, 2000), C(1100, 10, 2100), C(1100, 10, 2000), MESH_TRIFLAG_FLOOR, "from four-triangles");
	expectTri(2, C(1000, 100, 2000), C(1100, 100, 2000), C(1000, 100, 2100), MESH_TRIFLAG_CEILING, "third batch");
	EXPECT_EQ(gfx.record(1).loaded240, 1) << "loaded on the way";
	EXPECT_TRUE(log.matching("MESHCOL:", LOG_WARNING).empty());

	// Room 0, rooms past the count, rooms without graphics or batches: 0.
	EXPECT_EQ(meshWorldAddRenderedRoom(0), 0);
	EXPECT_EQ(meshWorldAddRenderedRoom(2), 0);
	EXPECT_EQ(meshWorldAddRenderedRoom(3), 0);
	gfx.record(1).numvtxbatches = 0;
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 0);
	g_BgRooms = NULL;
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 0);
	EXPECT_EQ(g_WorldMesh.numtris, 3);
}

TEST_F(MeshTest, MalformedRoomBatchesAreSkippedWithAWarning)
{
	RoomGfx gfx(2);
	RoomGfx::Room &r1 = gfx.at(1);
	for (s16 i = 0; i < 8; i++) {
		// Even vertices have x = 0, odd ones 100, and the pairs have z = 0, 100, -200 and -300.
		// The triangles 0-1-2 and 1-2-3 of the two good batches therefore have an area and are not
		// dropped as empty.
		r1.verts.push_back(gbi::vtx(i % 2 ? 100 : 0, 0, i < 4 ? (i / 2) * 100 : (i / 2) * -100));
	}

	gfx.load(1, 3, 0);                  // good
	r1.dl.tri1(0, 1, 2);
	gfx.load(1, 4, 7);                  // vertices 7..10 of 8: past the block's vertices ... and commands
	r1.dl.tri1(0, 1, 2);
	gfx.load(1, 3, 1);                  // good
	r1.dl.tri1(0, 1, 2);
	gfx.load(1, 3, 0);                  // runs off the end of the block
	r1.dl.tri1(0, 1, 2).tri1(0, 2, 1);
	gfx.install();

	// Point the second load's vertices past the whole block.
	room &rec = gfx.record(1);
	Gfx *dl = rec.vtxbatches[0].gdl;
	// Edits the command inside the block, since install() has already copied r1.dl. An offset of
	// gfxdatalen is the first byte past the block.
	dl[rec.vtxbatches[1].gbicmdindex].words.w1 = gbi::segAddr(0xe, rec.gfxdatalen);

	// A batch whose vertex load lies past the block, and one that is no load.
	std::vector<vtxbatch> batches(rec.vtxbatches, rec.vtxbatches + rec.numvtxbatches);
	vtxbatch past = batches[0];
	past.gbicmdindex = 4000;
	vtxbatch notaload = batches[0];
	notaload.gbicmdindex = 1;
	batches.push_back(past);
	batches.push_back(notaload);
	rec.vtxbatches = batches.data();
	rec.numvtxbatches = (s32)batches.size();

	LogSince log;
	// Batch 3 has two readable triangles before the block ends, yet they are not counted: a batch
	// is added whole or not at all.
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 2) << "the first and third batches";
	EXPECT_EQ(log.matching("MESHCOL: room 1 batch 1: 4 vertices at offset", LOG_WARNING).size(), 1u);
	EXPECT_EQ(log.matching("MESHCOL: room 1 batch 3: display list runs past the room's graphics, skipped",
			LOG_WARNING).size(), 1u);
	EXPECT_EQ(log.matching("MESHCOL: room 1 batch 4: vertex load 4000 lies outside", LOG_WARNING).size(), 1u);
	EXPECT_EQ(log.matching("MESHCOL:", LOG_WARNING).size(), 3u) << "a batch that is no load is passed over";
}

TEST_F(MeshTest, RoomBatchWithoutAnEndStopsAfter4096Commands)
{
	RoomGfx gfx(2);
	RoomGfx::Room &r1 = gfx.at(1);
	r1.verts = {gbi::vtx(0, 0, 0), gbi::vtx(0, 0, 100), gbi::vtx(100, 0, 0)};
	gfx.load(1, 3, 0);
	for (s32 i = 0; i < 4096; i++) {
		r1.dl.tri1(0, 1, 2);
	}
	gfx.install();

	LogSince log;
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 0);
	EXPECT_EQ(log.matching("display list does not end within 4096 commands, skipped", LOG_WARNING).size(), 1u);

	// One command fewer and an end: all 4095 triangles.
	RoomGfx ok(2);
	RoomGfx::Room &o1 = ok.at(1);
	o1.verts = r1.verts;
	ok.load(1, 3, 0);
	// 4095 triangles and the end make exactly 4096 commands after the load, just within the limit.
	for (s32 i = 0; i < 4095; i++) {
		o1.dl.tri1(0, 1, 2);
	}
	o1.dl.endDl();
	ok.install();
	EXPECT_EQ(meshWorldAddRenderedRoom(1), 4095);
}

TEST_F(MeshTest, StageLoadTakesRenderedRoomsAndFallsBackToGeometry)
{
	// Room 1 has graphics, room 2 only collision geometry, room 3 neither.
	RoomGfx gfx(4);
	RoomGfx::Room &r1 = gfx.at(1);
	r1.verts = {gbi::vtx(0, 0, 0), gbi::vtx(0, 0, 500), gbi::vtx(500, 0, 500), gbi::vtx(500, 0, 0)};
	gfx.load(1, 4, 0);
	r1.dl.tri4({{0, 1, 2}, {0, 2, 3}}).endDl();
	gfx.install();

	TileBuilder tiles;
	// Rooms 0 and 1 get empty tile lists, so the floor of room 1 can come only from its graphics.
	tiles.room();
	tiles.room();
	sceneFlatFloor(tiles.room(), 1000, 250, 250, 20);
	tiles.room();
	tiles.install();

	// The stage loader's order.
	LogSince log;
	meshWorldShutdown();
	meshWorldInit();
	for (s32 r = 1; r < g_Vars.roomcount; r++) {
		// A return of 0 is what triggers the fallback. A room that gave even one rendered triangle
		// adds no collision tiles, so its surfaces are not in the mesh twice.
		if (meshWorldAddRenderedRoom(r) == 0) {
			meshWorldAddRoomGeo(r);
		}
	}
	meshWorldFinalize();

	// Two triangles are rendered ones from room 1 and two are the tile floor of room 2; room 3
	// adds nothing from either source.
	EXPECT_EQ(log.matching("MESHCOL: world mesh finalized: 4 tris, 5x2 grid (10 cells)", LOG_NOTE).size(), 1u);
	coord onfirst = C(100, 50, 100), onsecond = C(1100, 50, 100);
	EXPECT_EQ(meshFindFloor(&onfirst, 10, NULL), 0.0f);
	EXPECT_EQ(meshFindFloor(&onsecond, 10, NULL), 20.0f);
}
