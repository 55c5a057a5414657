// Block overlap and block outline tests.
#include "collision_testutil.h"

#include <vector>

using namespace qvtest;

namespace {

// Owns the bytes of a geometry list, so the pointers handed out stay good only while this object
// lives. block() reads the bytes from the front, so the list must begin with a block.
struct Bytes {
	std::vector<u8> b;
	explicit Bytes(const GeoList &l) : b(l.bytes()) {}
	const geoblock *block() const { return reinterpret_cast<const geoblock *>(b.data()); }
	u8 *start() { return b.data(); }
	u8 *end() { return b.data() + b.size(); }
};

Bytes box(f32 x0, f32 z0, f32 x1, f32 z1, f32 ymin = 0, f32 ymax = 100)
{
	GeoList l;
	sceneBoxBlock(l, x0, z0, x1, z1, ymin, ymax);
	return Bytes(l);
}

} // namespace

TEST_F(CollisionTest, BlockOverlapAgainstBlocksAndCylinders)
{
	Bytes block = box(0, 0, 100, 100);

	struct Case {
		const char *what;
		GeoList list;
		// 1 when the tested block is clear of the list, 0 when something overlaps it.
		s32 clear;
	} cases[] = {
		{"sharing an edge", GeoList(), 1},
		{"small block inside", GeoList(), 0},
		{"crossing like a plus sign", GeoList(), 0},
		{"apart", GeoList(), 1},
		{"above", GeoList(), 1},
		{"cylinder reaching the outline", GeoList(), 0},
		{"cylinder short of the outline", GeoList(), 1},
		{"cylinder below", GeoList(), 1},
		{"cylinder of another kind", GeoList(), 1},
		{"tiles are stepped over", GeoList(), 1},
	};
	// Both blocks have a side on x 100; touching without shared area counts as clear.
	sceneBoxBlock(cases[0].list, 100, 0, 200, 100, 0, 100);
	sceneBoxBlock(cases[1].list, 40, 40, 60, 60, 0, 100);
	// No corner of either block lies inside the other here, so comparing corners alone would miss
	// this overlap.
	sceneBoxBlock(cases[2].list, 40, -50, 60, 150, 0, 100);
	sceneBoxBlock(cases[3].list, 101, 0, 200, 100, 0, 100);
	sceneBoxBlock(cases[4].list, 0, 0, 100, 100, 100.5f, 200);
	// Centre x 110 less radius 10 is exactly 100, the block's side, and that already counts as a
	// hit; radius 9.9 in the next case leaves a gap of 0.1.
	cases[5].list.cyl(0x4, 0, 100, 110, 50, 10);
	cases[6].list.cyl(0x4, 0, 100, 110, 50, 9.9f);
	cases[7].list.cyl(0x4, -100, -1, 50, 50, 10);
	// The cylinder stands in the middle of the block, so only its 0x2 flag, which the 0x4 mask
	// does not select, keeps it from blocking.
	cases[8].list.cyl(0x2, 0, 100, 50, 50, 10);
	sceneWallI(cases[9].list, 50, 0, 50, 100, 0, 100);

	for (Case &c : cases) {
		Bytes list(c.list);
		EXPECT_EQ(cdTestBlockOverlapsGeolist(list.start(), list.end(), block.block(), 0x4), c.clear) << c.what;
	}

	// The roles are swapped: the large block is now in the list and the small one is tested
	// against it.
	Bytes inside = box(40, 40, 60, 60);
	EXPECT_EQ(cdTestBlockOverlapsGeolist(block.start(), block.end(), inside.block(), 0x4), 0) << "large around small";
	EXPECT_EQ(cdTestBlockOverlapsGeolist(block.start(), block.end(), inside.block(), 0x2), 1) << "blocks need 0x1c";
}

TEST_F(CollisionTest, SeparatingEdgeBetweenTwoBlocks)
{
	Bytes a = box(0, 0, 100, 100);
	Bytes touching = box(100, 0, 200, 100);
	Bytes crossing = box(40, -50, 60, 150);

	// Checked in both orders, since the edges tried may belong to only one of the two blocks.
	EXPECT_EQ(cdBlockExcludesBlockLaterally(a.block(), touching.block()), 1);
	EXPECT_EQ(cdBlockExcludesBlockLaterally(touching.block(), a.block()), 1);
	EXPECT_EQ(cdBlockExcludesBlockLaterally(a.block(), crossing.block()), 0);
	EXPECT_EQ(cdBlockExcludesBlockLaterally(crossing.block(), a.block()), 0);

	// A flat block (all on one line) takes the side away from block2's
	// first vertex off the line.
	GeoList flat;
	flat.block(0x4, 0, 100, {{0, 0}, {100, 0}});
	Bytes f(flat);
	// "Above" is along z: this block spans z 10 to 20, all on one side of the flat block's line at
	// z 0, while the next spans -10 to 20 and has corners on both sides.
	Bytes above = box(10, 10, 20, 20);
	Bytes astride = box(10, -10, 20, 20);
	EXPECT_EQ(cdBlockExcludesBlockLaterally(f.block(), above.block()), 1);
	EXPECT_EQ(cdBlockExcludesBlockLaterally(f.block(), astride.block()), 0);
}

TEST_F(CollisionTest, BlockOverlapOverRoomsAndProps)
{
	TileBuilder tiles;
	tiles.room();
	sceneBoxBlock(tiles.room(), 500, 500, 600, 600, 0, 100);
	tiles.install();
	PropWorld props;
	GeoList barrel;
	barrel.cyl(0x4, 0, 100, 300, 50, 20);
	s32 n = props.add(PROPTYPE_OBJ, {300, 0, 50}, {1, -1}, &barrel, CDTYPE_OBJS);
	props.install();
	RoomNum rooms[] = {1, -1};

	GeoList slab;
	sceneDoor(slab, 270, 0, 270, 100, 40, 0, 100);
	Bytes door(slab);
	EXPECT_EQ(cdTestBlockOverlapsAnyProp(door.block(), rooms, CDTYPE_BG | CDTYPE_OBJS), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n));
	EXPECT_EQ(cdTestBlockOverlapsAnyProp(door.block(), rooms, CDTYPE_BG), 1);

	Bytes other = box(550, 550, 700, 700);
	// Set beforehand so that the null below shows that a hit on room geometry clears the recorded
	// prop.
	cdSetObstacleProp(props.get(n));
	EXPECT_EQ(cdTestBlockOverlapsAnyProp(other.block(), rooms, CDTYPE_BG | CDTYPE_OBJS), 0);
	EXPECT_EQ(cdGetObstacleProp(), nullptr);
}

TEST_F(CollisionTest, OutlineEdgesAgainstWalls)
{
	TileBuilder tiles;
	GeoList &room = tiles.room();
	// The test follows the block's outline only, so a wall that meets none of the four sides
	// leaves it clear.
	sceneWallI(room, 40, 50, 60, 50, 0, 200); // wholly inside the outline
	tiles.install();
	RoomNum rooms[] = {0, -1};
	Bytes block = box(0, 0, 100, 100, 0, 50);

	EXPECT_EQ(cd0002f02c(block.block(), rooms, CDTYPE_BG), 1);

	TileBuilder crossing;
	sceneWallF(crossing.room(), 80, -50, 80, 150, 0, 200);
	crossing.install();
	// The getters below read what this blocked call recorded, so the test stops here if it was not
	// blocked.
	ASSERT_EQ(cd0002f02c(block.block(), rooms, CDTYPE_BG), 0);

	coord p1, p2, pos, e1, e2;
	ASSERT_EQ(cdGetSavedPos(&p1, &p2), 1);
	// The side along z 0, taken at the block's top, y 50. The wall at x 80 cuts it at (80, 50, 0),
	// and the wall's edge is reported at that same height.
	EXPECT_COORD_NEAR(p1, 0, 50, 0, 0);
	EXPECT_COORD_NEAR(p2, 100, 50, 0, 0);
	cdGetPos(&pos, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(pos, 80, 50, 0, 1e-3);
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(e1, 80, 50, -50, 0);
	EXPECT_COORD_NEAR(e2, 80, 50, 150, 0);
	EXPECT_EQ(cdGetObstacleProp(), nullptr);

	// A wall entirely above the block does not count.
	TileBuilder high;
	// The wall starts at y 60 and the block ends at 50.
	sceneWallF(high.room(), 80, -50, 80, 150, 60, 200);
	high.install();
	EXPECT_EQ(cd0002f02c(block.block(), rooms, CDTYPE_BG), 1);

	// Against a prop's cylinder the prop is recorded.
	TileBuilder::uninstall();
	PropWorld props;
	GeoList post;
	// Centred on the side along z 0, so the outline runs straight through it.
	post.cyl(0x4, 0, 100, 50, 0, 5);
	s32 n = props.add(PROPTYPE_OBJ, {50, 0, 0}, {0, -1}, &post, CDTYPE_OBJS);
	props.install();
	EXPECT_EQ(cd0002f02c(block.block(), rooms, CDTYPE_BG | CDTYPE_OBJS), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n));
}
