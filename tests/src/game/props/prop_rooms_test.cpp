// The rooms of props: chunked per-room lists, registration cuts, listing, compaction and room list helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/prop.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "prop_harness.h"

using qvtest::PropHarness;

namespace {

// Builds small room tables through PropHarness, moves props in and out of rooms, and compares the
// global chunk pool and the lists read from it with worked results. A room's entry in
// g_RoomPropListChunkIndexes names its first chunk, propnums[0] to [6] hold props, and propnums[7]
// links to the next chunk or ends the chain with a negative value. chunkChain reads that structure
// directly, capped at 300 links so a looped chain still ends, while propsIn goes through
// roomGetProps. After deregistering a prop, the tests also set its rooms[0] to -1, so that its own
// list agrees with the pool.
std::vector<s16> chunkChain(s32 room)
{
	std::vector<s16> out;
	for (s32 c = g_RoomPropListChunkIndexes[room]; c >= 0 && out.size() < 300; c = g_RoomPropListChunks[c].propnums[7]) {
		out.push_back((s16)c);
	}
	return out;
}

// The buffer starts as 99s, so the -1 that ends the reading loop has to be written by roomGetProps
// itself.
std::vector<s16> propsIn(std::vector<RoomNum> rooms, s32 len = 256)
{
	rooms.push_back(-1);
	std::vector<s16> buf((size_t)len + 1, 99);
	roomGetProps(rooms.data(), buf.data(), len);
	std::vector<s16> out;
	for (s32 i = 0; buf[(size_t)i] != -1; i++) {
		out.push_back(buf[(size_t)i]);
	}
	return out;
}

TEST(PropRooms, EighthPropTakesASecondChunkFreedAgainOnDeregistering)
{
	PropHarness h(4, 16);
	std::vector<prop *> ps;
	for (s32 i = 0; i < 8; i++) {
		ps.push_back(h.spawnObj({2}));
	}
	// Seven props fill a chunk, so the eighth spawned, ps[7], sits alone in the second one.
	const std::vector<s16> two = chunkChain(2);
	ASSERT_EQ(two.size(), 2u);
	propDeregisterRooms(ps[7]);
	ps[7]->rooms[0] = -1;
	EXPECT_EQ(chunkChain(2), std::vector<s16>{two[0]});
	// The surviving chunk must stop linking to the freed one, which is marked free by -2 in its
	// first entry.
	EXPECT_EQ(g_RoomPropListChunks[two[0]].propnums[7], -1);
	EXPECT_EQ(g_RoomPropListChunks[two[1]].propnums[0], -2);

	// The only prop of a room: the room's first chunk goes back to -1 and the chunk is free.
	prop *solo = h.spawnObj({3});
	const s16 c = chunkChain(3)[0];
	propDeregisterRooms(solo);
	solo->rooms[0] = -1;
	EXPECT_EQ(g_RoomPropListChunkIndexes[3], -1);
	EXPECT_EQ(g_RoomPropListChunks[c].propnums[0], -2);
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropRooms, InvalidRoomsAndMissingTerminatorsAreCutWithAWarning)
{
	PropHarness h(4, 8);
	struct Case {
		std::vector<RoomNum> rooms;
		std::vector<RoomNum> kept;
		const char *warning;
	};
	// With four rooms the valid numbers are 0 to 3, so 4 is the first one past the table. An
	// invalid room cuts the list at that point. The third case fills all eight entries with no -1:
	// seven rooms are kept and the last entry becomes the terminator.
	const Case cases[] = {
		{{1, 2, 4, -1}, {1, 2}, "PROP.ROOMS: register invalid room=4"},
		{{3, -5, -1}, {3}, "PROP.ROOMS: register invalid room=-5"},
		{{1, 2, 3, 1, 2, 3, 1, 2}, {1, 2, 3, 1, 2, 3, 1}, "PROP.ROOMS: register room list missing terminator"},
		{{1, -1}, {1}, nullptr},
	};
	for (const Case &c : cases) {
		prop *p = propAllocate();
		p->type = PROPTYPE_OBJ;
		for (s32 i = 0; i < 8; i++) {
			p->rooms[i] = i < (s32)c.rooms.size() ? c.rooms[(size_t)i] : -1;
		}
		// Marked after the allocation and before registering, so the counts below belong to this
		// case alone.
		LogMark log;
		propRegisterRooms(p);
		std::vector<RoomNum> kept;
		for (s32 i = 0; i < 8 && p->rooms[i] != -1; i++) {
			kept.push_back(p->rooms[i]);
		}
		EXPECT_EQ(kept, c.kept);
		EXPECT_EQ(log.count("PROP.ROOMS:"), c.warning ? 1u : 0u);
		if (c.warning) {
			EXPECT_EQ(log.count(c.warning), 1u);
		}
		// What was registered is exactly what deregistering takes away again.
		propDeregisterRooms(p);
		EXPECT_EQ(propsIn({1, 2, 3}), std::vector<s16>{});
		p->rooms[0] = -1;
		propFree(p);
	}
	// Single-room calls ignore rooms outside the table silently.
	LogMark log;
	prop *p = propAllocate();
	propRegisterRoom(p, 4);
	propRegisterRoom(p, -1);
	EXPECT_EQ(log.count("PROP"), 0u);
}

TEST(PropRooms, ListingGivesEachPropOnceWithinItsBuffer)
{
	PropHarness h(4, 16);
	prop *a = h.spawnObj({1, 2});
	prop *b = h.spawnObj({2});
	EXPECT_EQ(propsIn({2, 1, 2}), (std::vector<s16>{(s16)propGetIndex(a), (s16)propGetIndex(b)}))
		<< "the same room twice, and a prop of two rooms, are listed once";
	LogMark log;
	// The buffer warning is limited by frame number, so the test holds lvframe60 still for two
	// calls and then advances it to see a second warning.
	g_Vars.lvframe60 = 100;
	EXPECT_EQ(propsIn({2}, 1), std::vector<s16>{}) << "len 1 holds only the terminator";
	EXPECT_EQ(propsIn({2}, 1), std::vector<s16>{});
	EXPECT_EQ(log.count("roomGetProps: buffer full (len=1, holding 0 propnums)"), 1u) << "reported once a frame";
	g_Vars.lvframe60++;
	// A length of 2 leaves space for one prop and the terminator, so one of the two props in room
	// 2 is dropped.
	EXPECT_EQ(propsIn({2}, 2).size(), 1u);
	EXPECT_EQ(log.count("roomGetProps: buffer full"), 2u);
	EXPECT_EQ(propsIn({3}, 1), std::vector<s16>{});
	EXPECT_EQ(log.count("roomGetProps: buffer full"), 2u) << "nothing dropped from an empty room";
	s16 untouched = 7;
	// With length 0 there is no space even for the terminator, so nothing may be written.
	roomGetProps(nullptr, &untouched, 0);
	EXPECT_EQ(untouched, 7);
}

TEST(PropRooms, CompactionMergesAChainIntoFullChunks)
{
	PropHarness h(4, 32);
	std::vector<prop *> ps;
	for (s32 i = 0; i < 14; i++) {
		ps.push_back(h.spawnObj({1}));
	}
	ASSERT_EQ(chunkChain(1).size(), 2u);
	// [3 props] then [2 props]: remove four of the first chunk and five of the second.
	for (s32 i : {0, 1, 2, 3, 7, 8, 9, 10, 11}) {
		propDeregisterRoom(ps[(size_t)i], 1);
		ps[(size_t)i]->rooms[0] = -1;
	}
	const std::vector<s16> before = chunkChain(1);
	ASSERT_EQ(before.size(), 2u);
	propsDefragRoomProps();
	EXPECT_EQ(chunkChain(1), std::vector<s16>{before[0]});
	EXPECT_EQ(g_RoomPropListChunks[before[1]].propnums[0], -2);
	EXPECT_EQ(propsIn({1}).size(), 5u);
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropRooms, AFullChunkPoolDropsTheRegistrationWithOneWarning)
{
	PropHarness h(300, 8);
	prop *p = h.spawnObj({1});
	LogMark log;
	// Each room needs a chunk of its own even for a single prop. Rooms 1 to 256 use up the pool,
	// and the 43 registrations for rooms 257 to 299 are dropped under a single warning.
	for (s32 r = 2; r < 300; r++) {
		propRegisterRoom(p, (s16)r);
	}
	EXPECT_EQ(log.count("PROP.ROOMS: chunk pool full, registration dropped"), 1u);
	EXPECT_EQ(propsIn({256}), std::vector<s16>{(s16)propGetIndex(p)});
	EXPECT_EQ(propsIn({257}), std::vector<s16>{});
}

TEST(PropRooms, FreeChunksAreTakenAsASearchFromTheFirstChunkTakesThem)
{
	// The same moves, frees and compactions twice: as the rooms code runs them, and with the pool moved to a
	// fresh copy before every step, so that no search for a free chunk can start past the first one. The pools
	// are the same after every step, through a pool emptied in place (as fixtures do) half way.
	struct Pool {
		std::vector<s16> chunks, heads;
		bool operator==(const Pool &o) const { return chunks == o.chunks && heads == o.heads; }
	};
	const auto snapshot = [] {
		Pool pool;
		for (s32 c = 0; c < ROOMPROPLIST_NUMCHUNKS; c++) {
			pool.chunks.insert(pool.chunks.end(), g_RoomPropListChunks[c].propnums, g_RoomPropListChunks[c].propnums + 8);
		}
		pool.heads.assign(g_RoomPropListChunkIndexes, g_RoomPropListChunkIndexes + g_Vars.roomcount);
		return pool;
	};
	constexpr s32 kRooms = 12, kProps = 40, kSteps = 600;
	const auto run = [&](bool fresh) {
		PropHarness h(kRooms, kProps + 4);
		std::vector<prop *> ps;
		for (s32 i = 0; i < kProps; i++) {
			ps.push_back(h.spawnObj({(s16)(1 + i % (kRooms - 1))}));
		}
		// The harness's own pool, remembered so that it can be put back before the copies go out
		// of scope.
		roomproplistchunk *const own = g_RoomPropListChunks;
		std::vector<roomproplistchunk> copies[2];
		std::vector<Pool> pools;
		u32 seed = 12345;
		// A fixed seed and a local generator give both runs the same moves; the result lies in 0
		// to n - 1.
		const auto next = [&](u32 n) {
			seed = seed * 1103515245u + 12345u;
			return (seed >> 16) % n;
		};
		for (s32 step = 0; step < kSteps; step++) {
			if (fresh) {
				// Two copies take turns, so the source of each assign is never its destination and
				// the pool's address changes at every step.
				std::vector<roomproplistchunk> &copy = copies[step & 1];
				copy.assign(g_RoomPropListChunks, g_RoomPropListChunks + ROOMPROPLIST_NUMCHUNKS);
				g_RoomPropListChunks = copy.data();
			}
			// Step 300 empties the pool without calling the rooms code, so a search start
			// remembered from earlier steps no longer matches the pool's contents.
			if (step == kSteps / 2) {
				for (s32 c = 0; c < ROOMPROPLIST_NUMCHUNKS; c++) {
					g_RoomPropListChunks[c].propnums[0] = -2;
				}
				std::fill(g_RoomPropListChunkIndexes, g_RoomPropListChunkIndexes + g_Vars.roomcount, (s16)-1);
				for (prop *p : ps) {
					p->rooms[0] = -1;
				}
			} else if (step % 50 == 49) {
				propsDefragRoomProps();
			} else {
				std::vector<s16> rooms;
				// One to three rooms from 1 to 11, repeats possible, so moves also cover lists
				// that name a room twice.
				for (u32 k = 0, n = 1 + next(3); k < n; k++) {
					rooms.push_back((s16)(1 + next(kRooms - 1)));
				}
				h.move(ps[next(kProps)], rooms);
			}
			pools.push_back(snapshot());
		}
		EXPECT_EQ(h.checkInvariants(), "");
		// The copies are destroyed before the harness, so leaving the global pointer on one of
		// them would make it dangle during the harness's teardown.
		if (fresh) {
			std::copy(g_RoomPropListChunks, g_RoomPropListChunks + ROOMPROPLIST_NUMCHUNKS, own);
			g_RoomPropListChunks = own;
		}
		return pools;
	};
	const std::vector<Pool> kept = run(false), searched = run(true);
	ASSERT_EQ(kept.size(), searched.size());
	s32 differing = 0;
	for (size_t i = 0; i < kept.size(); i++) {
		differing += !(kept[i] == searched[i]);
	}
	EXPECT_EQ(differing, 0);
	// The steps took chunks beyond the first few: the search had somewhere to start.
	s32 used = 0;
	for (s32 c = 0; c < ROOMPROPLIST_NUMCHUNKS; c++) {
		// This is the state after step 299, the last before the pool is emptied. That step is a
		// compaction, so the count is of chunks still needed after merging.
		used += kept[kSteps / 2 - 1].chunks[(size_t)c * 8] != -2;
	}
	EXPECT_GT(used, 8);
}

TEST(PropRooms, RoomListHelpersKeepTheirLimits)
{
	struct AppendCase {
		std::vector<RoomNum> dst;
		std::vector<RoomNum> add;
		s32 maxlen;
		std::vector<RoomNum> want;
	};
	// maxlen counts rooms without the terminator. With a limit of 3, {1, 2} plus {4, 5} takes 4
	// and drops 5, while {1, 2} plus {2, 1, 6} still has space for 6 because duplicates use no
	// entry. The last case shows that repeats within the added list are also merged.
	const AppendCase cases[] = {
		{{1, 2, 3}, {4}, 3, {1, 2, 3}},
		{{1, 2}, {4, 5}, 3, {1, 2, 4}},
		{{1, 2}, {2, 1, 6}, 3, {1, 2, 6}},
		{{}, {7, 7}, 3, {7}},
	};
	for (const AppendCase &c : cases) {
		std::vector<RoomNum> dst = c.dst;
		dst.push_back(-1);
		dst.resize((size_t)c.maxlen + 2, 99);
		std::vector<RoomNum> add = c.add;
		add.push_back(-1);
		roomsAppend(add.data(), dst.data(), c.maxlen);
		std::vector<RoomNum> want = c.want;
		want.push_back(-1);
		EXPECT_EQ(std::vector<RoomNum>(dst.begin(), dst.begin() + (long)want.size()), want);
		if (c.want.size() == 3) {
			EXPECT_EQ(dst[3], -1) << "the terminator is the fourth entry";
		}
	}
	RoomNum src[] = {4, 5, 6, -1};
	RoomNum dst[4] = {9, 9, 9, 9};
	// Here the length includes the terminator, unlike roomsAppend: 1 writes only -1 and leaves
	// dst[1] alone, and 3 copies two rooms and then -1.
	roomsCopySafe(src, dst, 1);
	EXPECT_EQ(dst[0], -1);
	EXPECT_EQ(dst[1], 9);
	roomsCopySafe(src, dst, 3);
	EXPECT_EQ((std::vector<RoomNum>(dst, dst + 3)), (std::vector<RoomNum>{4, 5, -1}));
	RoomNum a[] = {1, 2, -1}, b[] = {3, 2, -1}, c[] = {5, -1};
	EXPECT_EQ(arrayIntersects(a, b), 1);
	EXPECT_EQ(arrayIntersects(a, c), 0);
}

TEST(PropRooms, APositionInNoRoomKeepsTheOldRooms)
{
	PropHarness h(4, 8);
	g_Rooms = nullptr; // no background rooms to contain it
	coord pos = {}, newpos = {{{1e6f, 0, 0}}};
	RoomNum rooms[] = {2, 3, -1};
	RoomNum out[8] = {9, 9, 9};
	// With no room found for the new position, the output is the starting list, terminator
	// included.
	func0f065e98(&pos, rooms, &newpos, out);
	EXPECT_EQ((std::vector<RoomNum>(out, out + 3)), (std::vector<RoomNum>{2, 3, -1}));
	g_Rooms = h.rooms.data();
}

} // namespace
