// Portal crossing and the room tracer.
#include "collision_testutil.h"

#include "lib/portal.h"

using namespace qvtest;

namespace {

// Checks portal crossing on its own, then whole traces that carry a list of start rooms along a
// segment and report the end rooms and the rooms touched. The fixture installs a two-room scene
// before each of its tests, and its trace helper turns the -1 terminated arrays of the room tracer
// into vectors. The last two tests build their own rooms and portals instead. Traces share a
// global stamp and a per-portal cache, which some tests read directly.
class PortalTest : public CollisionTest {
protected:
	void SetUp() override
	{
		CollisionTest::SetUp();
		sceneTwoRooms(tiles, portals);
		portals.install();
	}

	// The start list is taken by value, so adding the -1 terminator leaves the caller's vector
	// alone. Without a touched vector the tracer is given NULL.
	std::vector<RoomNum> trace(coord a, coord b, std::vector<RoomNum> start, std::vector<RoomNum> *touched = nullptr)
	{
		start.push_back(-1);
		RoomNum end[8];
		// One entry more than the 20 passed in the call, which leaves a place for the closing -1.
		RoomNum more[21];
		portal00018148(&a, &b, start.data(), end, touched ? more : NULL, 20);
		if (touched) {
			touched->clear();
			for (s32 i = 0; more[i] != -1; i++) {
				touched->push_back(more[i]);
			}
		}
		std::vector<RoomNum> out;
		for (s32 i = 0; end[i] != -1; i++) {
			out.push_back(end[i]);
		}
		return out;
	}

	TileBuilder tiles;
	PortalBuilder portals;
};

} // namespace

TEST_F(PortalTest, SegmentThroughAPortalAndItsDirection)
{
	coord a = C(500, 100, 500), b = C(1500, 100, 500);
	// The result also tells the direction: 1 towards higher x, 2 for the same segment reversed.
	EXPECT_EQ(portalCalculateIntersection(0, &a, &b), 1);
	EXPECT_EQ(portalCalculateIntersection(0, &b, &a), 2);
	EXPECT_FLOAT_EQ(var8007fcb4, 1000);

	// The doorway is centred on (1000, 150, 500). Touching is not crossing: a segment along its
	// bottom edge at y 0 counts as a miss.
	struct Case {
		const char *what;
		coord a, b;
	} misses[] = {
		{"through the wall beside", C(500, 100, 200), C(1500, 100, 200)},
		{"above the doorway", C(500, 400, 500), C(1500, 400, 500)},
		{"short of the plane", C(500, 100, 500), C(900, 100, 500)},
		{"lying in the plane", C(1000, 100, 450), C(1000, 100, 550)},
		{"along the bottom edge", C(500, 0, 500), C(1500, 0, 500)},
		{"of zero length", C(1000, 100, 500), C(1000, 100, 500)},
	};
	for (const Case &c : misses) {
		EXPECT_EQ(portalCalculateIntersection(0, &c.a, &c.b), 0) << c.what;
	}

	coord avg;
	portalGetAvgVertexPos(0, &avg);
	EXPECT_COORD_NEAR(avg, 1000, 150, 500, 1e-4);
}

TEST_F(PortalTest, RoomListsTakeEachRoomOnceAndHoldFifteen)
{
	RoomNum rooms[16] = {3, 5, -1};
	portal00017dc4(rooms, 5);
	EXPECT_EQ(rooms[2], -1);
	portal00017dc4(rooms, 7);
	EXPECT_EQ(rooms[2], 7);
	EXPECT_EQ(rooms[3], -1);
	// With 3, 5 and 7 in entries 0 to 2, room 10 lands in entry 3 and 21 in entry 14. Rooms 22 to
	// 29 are dropped, so entry 15 keeps the terminator.
	for (RoomNum r = 10; r < 30; r++) {
		portal00017dc4(rooms, r);
	}
	EXPECT_EQ(rooms[14], 21);
	EXPECT_EQ(rooms[15], -1);
}

TEST_F(PortalTest, TraceThroughTheDoorway)
{
	std::vector<RoomNum> touched;
	EXPECT_EQ(trace(C(500, 100, 500), C(1500, 100, 500), {1}, &touched), std::vector<RoomNum>({2}));
	EXPECT_EQ(touched, std::vector<RoomNum>({1, 2}));

	EXPECT_EQ(trace(C(500, 100, 200), C(1500, 100, 200), {1}, &touched), std::vector<RoomNum>({1}));
	EXPECT_EQ(touched, std::vector<RoomNum>({1}));

	EXPECT_EQ(trace(C(200, 100, 200), C(800, 100, 800), {1}, &touched), std::vector<RoomNum>({1}));
	EXPECT_EQ(touched, std::vector<RoomNum>({1}));

	// From room 2 back into room 1, and from both start rooms.
	EXPECT_EQ(trace(C(1500, 100, 500), C(500, 100, 500), {2}), std::vector<RoomNum>({1}));
	EXPECT_EQ(trace(C(1500, 100, 500), C(500, 100, 500), {1}), std::vector<RoomNum>({1}))
		<< "the portal only leads out of the room on its start side";
	// Room 2 is both a start room and reached through the portal, yet it is listed once.
	EXPECT_EQ(trace(C(500, 100, 500), C(1500, 100, 500), {1, 2}, &touched), std::vector<RoomNum>({2}));
	EXPECT_EQ(touched, std::vector<RoomNum>({1, 2}));

	RoomNum start[] = {1, -1}, end[8];
	coord a = C(500, 100, 500), b = C(1500, 100, 500);
	portal00018148(&a, &b, start, end, NULL, 20);
	EXPECT_EQ(end[0], 2);
}

TEST_F(PortalTest, StampRestartsAfter254Traces)
{
	var8005ef20 = 253;
	trace(C(500, 100, 500), C(1500, 100, 500), {1});
	EXPECT_EQ(var8005ef20, 254);
	EXPECT_EQ(portalGetCacheEntry(0)[0], 254);

	// Stamp 255 marks a stale entry, so 254 is followed by 0. Entries left from the earlier round
	// must be reset then, or an old stamp could match a new trace.
	trace(C(500, 100, 500), C(1500, 100, 500), {1});
	EXPECT_EQ(var8005ef20, 0);
	EXPECT_EQ(portalGetCacheEntry(0)[0], 0);
	EXPECT_EQ(portalGetCacheEntry(1)[0], 255) << "every other entry is stale";
}

TEST_F(CollisionTest, TraceOutAndBackListsTheFirstRoomOnce)
{
	// Room 1 wraps round room 2: west of x 1000 and north of z 1000.
	PortalBuilder portals;
	portals.setRooms({{{0, 0, 0}, {0, 0, 0}}, {{-1000, 0, 0}, {1000, 500, 2000}}, {{1000, 0, 0}, {2000, 500, 1000}}});
	portals.portal(1, 2, {{1000, 0, 0}, {1000, 300, 0}, {1000, 300, 1000}, {1000, 0, 1000}});
	portals.portal(2, 1, {{1000, 0, 1000}, {1000, 300, 1000}, {2000, 300, 1000}, {2000, 0, 1000}});
	portals.install();

	RoomNum start[] = {1, -1}, end[8], touched[21];
	// The segment meets x 1000 at z 815, inside the first portal, then z 1000 at x 1150, inside
	// the second, and so ends in room 1 again.
	coord a = C(500, 100, 200), b = C(1800, 100, 1800);
	portal00018148(&a, &b, start, end, touched, 20);
	EXPECT_EQ(end[0], 1);
	EXPECT_EQ(end[1], -1);
	EXPECT_EQ(touched[0], 1);
	EXPECT_EQ(touched[1], 2);
	EXPECT_EQ(touched[2], -1);
}

TEST_F(CollisionTest, CrossingCacheGrowsWithTheStagesPortals)
{
	// A corridor of 500 rooms, 10 units each, joined by 499 portals.
	PortalBuilder portals;
	std::vector<RoomBox> rooms;
	for (s32 r = 0; r < 500; r++) {
		rooms.push_back({{r * 10.0f, -100, -100}, {r * 10.0f + 10, 100, 100}});
	}
	portals.setRooms(rooms);
	for (s32 r = 0; r < 499; r++) {
		// Portal r stands at the far end of room r: the last, 498, is at x 4990, and the end point
		// at 4995 lies in room 499.
		f32 x = (r + 1) * 10.0f;
		portals.portal((s16)r, (s16)(r + 1), {{x, -100, -100}, {x, 100, -100}, {x, 100, 100}, {x, -100, 100}});
	}
	portals.install();

	RoomNum start[] = {0, -1}, end[8], touched[21];
	coord a = C(5, 0, 0), b = C(4995, 0, 0);
	portal00018148(&a, &b, start, end, touched, 20);
	EXPECT_EQ(end[0], 499);
	EXPECT_EQ(end[1], -1);
	EXPECT_EQ(touched[14], 14);
	EXPECT_EQ(touched[15], -1) << "the touched list holds at most 15 rooms";
	ASSERT_NE(portalGetCacheEntry(498), nullptr);
	EXPECT_EQ(portalGetCacheEntry(498)[1], 0) << "crossed";

	// The end room must contain the end point for the room-checked trace.
	RoomNum newrooms[8];
	func0f065d1c(&a, start, &b, newrooms, NULL, 20);
	EXPECT_EQ(newrooms[0], 499);
	// The room boxes reach only to z 100, so no room contains this point and the list comes back
	// empty.
	coord outside = C(4995, 0, 500);
	func0f065d1c(&a, start, &outside, newrooms, NULL, 20);
	EXPECT_EQ(newrooms[0], -1);
}
