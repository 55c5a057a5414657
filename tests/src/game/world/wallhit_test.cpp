/*
 * Wall hits on the props harness: limits, the pool and count invariants over
 * scripted hits, the removal policy, creation geometry and colours, the tick's
 * timers and the display-list trace of the draws.
 */
#include "game/wallhit.h"

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/gamefile_svc.h"
#include "game/room.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "prop_harness.h"
#include "wallhit_fixture.h"
#include "wallhit_ref.h"

using qvtest::PropHarness;

static f32 s_GunFov;

/* The gun zoom the tick reads; the weapons give the real one. */
extern "C" f32 __wrap_currentPlayerGetGunZoomFov(void)
{
	return s_GunFov;
}

namespace {

struct WallhitStage {
	explicit WallhitStage(s32 numplayers = 1, s32 coop = -1, s32 stagenum = 0x26)
		: h(30, 200, false, 128u << 10)
	{
		s_GunFov = 0;
		g_Vars.stagenum = stagenum;
		g_Vars.coopplayernum = coop;
		g_Vars.antiplayernum = -1;
		g_Vars.lvframenum = 100;
		g_Vars.lvupdate240 = 4;
		h.setPlayers(numplayers);
		for (s32 i = 0; i < numplayers; i++) {
			g_Vars.playerstats[i].mpindex = i;
			optionsSetPaintball(i, 0);
		}
		g_Vars.currentplayernum = 0;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		bgrooms.assign(30, bgroom());
		for (s32 r = 0; r < 30; r++) {
			bgrooms[(size_t)r].pos = {{{r * 1000.0f, 0, 0}}};
		}
		g_BgRooms = bgrooms.data();
		roomsReset();
		wallhitReset();
		rngSetSeed(1234);
	}
	~WallhitStage()
	{
		g_BgRooms = nullptr;
		g_Vars.coopplayernum = -1;
	}

	/* A background hit at a point of room r on a wall facing +z. */
	void hit(s32 r, s16 tex = 2, f32 x = 0, prop *chr = nullptr)
	{
		coord pos = {{{r * 1000.0f + x, 50, 0}}};
		coord normal = {{{0, 0, 1}}};
		wallhitCreateWith20Args(&pos, &normal, nullptr, nullptr, nullptr, tex, (RoomNum)r, nullptr, chr, -1, 0,
				nullptr, 8, 8, 255, 255, 0, 0, 0, 0);
	}

	std::string check() const
	{
		return qvtest::wallhitCheckInvariants();
	}

	static s32 fadingIn(s32 r)
	{
		s32 n = 0;
		for (wallhit *w = g_ActiveWallhits; w; w = w->globalnext) {
			n += w->fading && w->roomnum == r;
		}
		return n;
	}

	PropHarness h;
	std::vector<bgroom> bgrooms;
};

} // namespace

TEST(Wallhit, ResetChoosesLimitsByPlayersAndMode)
{
	struct Case {
		s32 players, coop, stage;
		s32 max, minprop, maxprop, minbg, maxbg, critical, goal;
		f32 ratio;
	};
	const Case cases[] = {
		{1, -1, 0x26, 360, 50, 120, 10, 60, 25, 40, 0.5f},
		{2, 1, 0x26, 200, 25, 100, 4, 40, 20, 30, 0.4f},
		{2, -1, 0x26, 80, 10, 40, 1, 25, 5, 15, 0.3f},
		{3, 1, 0x26, 80, 10, 40, 1, 25, 5, 15, 0.3f},
		{1, -1, 90, 0, 50, 120, 10, 60, 25, 40, 0.5f},
		{1, -1, 92, 0, 50, 120, 10, 60, 25, 40, 0.5f},
	};
	for (const Case &c : cases) {
		WallhitStage s(c.players, c.coop, c.stage);
		SCOPED_TRACE(std::to_string(c.players) + " players, coop " + std::to_string(c.coop) + ", stage "
				+ std::to_string(c.stage));
		EXPECT_EQ(g_WallhitsMax, c.max);
		EXPECT_EQ(g_MinPropWallhits, c.minprop);
		EXPECT_EQ(g_MaxPropWallhits, c.maxprop);
		EXPECT_EQ(g_MinBgWallhitsPerRoom, c.minbg);
		EXPECT_EQ(g_MaxBgWallhitsPerRoom, c.maxbg);
		EXPECT_EQ(g_WallhitsCriticalSpareLimit, c.critical);
		EXPECT_EQ(g_WallhitsGoalSpareLimit, c.goal);
		EXPECT_FLOAT_EQ(g_WallhitTargetBloodRatio, c.ratio);
		EXPECT_EQ(g_WallhitsNumFree, c.max);
		s.hit(3);
		wallhitsTick();
		EXPECT_EQ(g_WallhitsNumSettled, c.max ? 1 : 0);
		if (c.max) {
			// Slots are handed out from the highest index down.
			EXPECT_EQ(g_ActiveWallhits, &g_Wallhits[c.max - 1]);
		}
	}
}

TEST(Wallhit, ScriptedHitsFillThePoolAndTheTickFreesTheFullestUnseenRoomFirst)
{
	WallhitStage s(2, 1); // co-operative pair: 200 slots, critical 20, goal 30
	g_Rooms[2].flags = ROOMFLAG_ONSCREEN;
	g_Rooms[3].flags = ROOMFLAG_STANDBY;

	s32 removedbeforefull = 0;
	for (s32 i = 0; i < 500; i++) {
		g_Vars.lvframenum = 100 + i;
		const s32 r = 1 + i % 6; // rooms 1..6; room 6 takes the extra hits below
		s.hit(r, (s16)(i % 7), (f32)(i % 40));
		if (i % 5 == 0) {
			s.hit(6, 2, (f32)(i % 40));
		}
		setCurrentPlayerNum(i % 2);
		const s32 before = g_WallhitsNumUsed;
		wallhitsTick();
		removedbeforefull += g_WallhitsNumUsed > before;
		const std::string broken = s.check();
		ASSERT_EQ(broken, "") << "frame " << i;
		for (s32 r2 = 1; r2 < 30; r2++) {
			ASSERT_LE(g_WallhitCountsPerRoom[r2], g_MaxBgWallhitsPerRoom);
		}
	}
	setCurrentPlayerNum(0);
	EXPECT_EQ(g_WallhitsNumFree + g_WallhitsNumUsed < g_WallhitsGoalSpareLimit + 8, true);
	EXPECT_GT(removedbeforefull, 0);

	// The room on screen lost hits only to its own limit: it holds at least as many as any unseen room.
	for (s32 r = 4; r <= 6; r++) {
		EXPECT_GE(g_WallhitCountsPerRoom[2], g_WallhitCountsPerRoom[r]) << "room " << r;
	}
}

// The tick's walk starts at the lowest record ever taken: whatever the order of takes and frees (the free list
// hands the last freed record out first) and across a new stage's records, every record in use is ticked and
// none other is touched.
TEST(Wallhit, TheTickVisitsEveryRecordInUse)
{
	struct Case {
		s32 players, coop, hits;
	};
	const Case cases[] = {{1, -1, 30}, {1, -1, 900}, {2, 1, 500}, {3, -1, 200}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.hits) + " hits");
		WallhitStage s(c.players, c.coop);
		std::mt19937 rng((u32)c.hits);
		for (s32 i = 0; i < c.hits; i++) {
			g_Vars.lvframenum = 100 + i;
			s.hit(1 + (s32)(rng() % 12), (s16)(rng() % 7), (f32)(rng() % 40));
			if (rng() % 3 == 0) {
				// Free a random record in use: a later hit takes it back first.
				const s32 k = (s32)(rng() % (u32)g_WallhitsMax);
				if (g_Wallhits[k].inuse) {
					wallhitFree(&g_Wallhits[k]);
				}
			}
			for (s32 k = 0; k < g_WallhitsMax; k++) {
				g_Wallhits[k].unk6f_05 = 0;
			}
			std::vector<wallhit> before(g_Wallhits, g_Wallhits + g_WallhitsMax);
			wallhitsTick();
			for (s32 k = 0; k < g_WallhitsMax; k++) {
				if (g_Wallhits[k].inuse) {
					ASSERT_EQ(g_Wallhits[k].unk6f_05, 1u) << "record " << k << " in use was not ticked, hit " << i;
				} else if (!before[(size_t)k].inuse) {
					ASSERT_EQ(memcmp(&before[(size_t)k], &g_Wallhits[k], sizeof(wallhit)), 0)
							<< "record " << k << " not in use was touched, hit " << i;
				}
			}
			ASSERT_EQ(s.check(), "") << "hit " << i;
		}
	}
}

TEST(Wallhit, RemoveOnePrefersUnseenRoomsThenRoomsOffScreenThenAny)
{
	// Settled hits per room: 1 has 30, 2 has 50, 3 has 45, 4 has 20; prop hits do not take part before pass 3.
	const s32 fill[] = {0, 30, 50, 45, 20};
	struct Case {
		u16 flags[5];
		s32 victimroom;
	};
	const Case cases[] = {
		{{0, 0, 0, 0, 0}, 2},
		{{0, 0, ROOMFLAG_ONSCREEN, 0, 0}, 3},
		{{0, 0, ROOMFLAG_ONSCREEN, ROOMFLAG_STANDBY, 0}, 1},
		{{0, ROOMFLAG_STANDBY, ROOMFLAG_ONSCREEN, ROOMFLAG_STANDBY, ROOMFLAG_ONSCREEN}, 3},
		{{0, ROOMFLAG_ONSCREEN, ROOMFLAG_ONSCREEN, ROOMFLAG_ONSCREEN, ROOMFLAG_ONSCREEN}, 2},
	};
	for (const Case &c : cases) {
		WallhitStage s;
		for (s32 r = 1; r <= 4; r++) {
			for (s32 i = 0; i < fill[r]; i++) {
				g_Vars.lvframenum = 100 + r * 100 + i;
				s.hit(r, 2, (f32)i);
			}
			g_Rooms[r].flags = c.flags[r];
		}
		wallhitRemoveOne();
		SCOPED_TRACE("expected room " + std::to_string(c.victimroom));
		EXPECT_EQ(WallhitStage::fadingIn(c.victimroom), 1);
		EXPECT_EQ(g_WallhitsNumUsed, 1);
		// The oldest of the room: its first hit.
		wallhit *first = nullptr;
		for (s32 i = 0; i < g_WallhitsMax; i++) {
			if (g_Wallhits[i].roomnum == c.victimroom && (!first || g_Wallhits[i].createdframe < first->createdframe)) {
				first = &g_Wallhits[i];
			}
		}
		EXPECT_TRUE(first->fading);
	}
}

TEST(Wallhit, SpareBelowCriticalRemovesEveryFrameAndBelowGoalEveryEighth)
{
	// 360 slots, critical 25, goal 40.
	struct Case {
		s32 spare;
		s32 frames;
		s32 removals;
	};
	for (const Case &c : {Case{20, 4, 4}, Case{35, 16, 2}, Case{45, 16, 0}}) {
		WallhitStage t;
		// Background hits over rooms 1..29, 12 each at most, until the spare count is reached.
		for (s32 i = 0; g_WallhitsNumFree > c.spare; i++) {
			t.hit(1 + i % 29, 2, (f32)(i % 30));
		}
		ASSERT_EQ(g_WallhitsNumFree, c.spare);
		const s32 settled = g_WallhitsNumSettled;
		for (s32 f = 0; f < c.frames; f++) {
			g_Vars.lvupdate240 = 0; // fades last: spare stays below the limits
			wallhitsTick();
		}
		SCOPED_TRACE("spare " + std::to_string(c.spare));
		EXPECT_EQ(settled - g_WallhitsNumSettled, c.removals);
		EXPECT_EQ(t.check(), "");
	}
}

TEST(Wallhit, RoomLimitFadesOldestOtherHitOrBloodAboveTheRatio)
{
	struct Case {
		s32 blood;       /* of the 60 hits filling the room, this many are blood (the first ones) */
		bool dripfirst;  /* the oldest blood is a drip */
		const char *victim;
	};
	const Case cases[] = {
		{10, false, "other"},
		{40, false, "blood"},
		{40, true, "drip"},
	};
	for (const Case &c : cases) {
		WallhitStage s;
		SCOPED_TRACE(c.victim);
		prop *chr = s.h.spawn(PROPTYPE_CHR, {1});
		for (s32 i = 0; i < g_MaxBgWallhitsPerRoom; i++) {
			g_Vars.lvframenum = 100 + i;
			// The drip comes last so "oldest blood" and "oldest drip" differ.
			const bool blood = i < c.blood;
			const s16 tex = blood ? (c.dripfirst && i == c.blood - 1 ? WALLHIT_TEX_DRIP : 9) : 2;
			s.hit(4, tex, (f32)i, blood ? chr : nullptr);
		}
		wallhit *first = &g_Wallhits[g_WallhitsMax - 1];
		wallhit *firstother = &g_Wallhits[g_WallhitsMax - 1 - c.blood];
		wallhit *drip = &g_Wallhits[g_WallhitsMax - c.blood];
		g_Vars.lvframenum = 1000;
		s.hit(4);
		EXPECT_EQ(g_WallhitCountsPerRoom[4], g_MaxBgWallhitsPerRoom);
		EXPECT_EQ(WallhitStage::fadingIn(4), 1);
		wallhit *expected = std::string(c.victim) == "other" ? firstother : std::string(c.victim) == "drip" ? drip
				: first;
		EXPECT_TRUE(expected->fading);
		EXPECT_EQ(expected->timermax, 30);
		EXPECT_EQ(s.check(), "");
	}
}

TEST(Wallhit, RemovingACharacterFadesItsDripsAndAboutAThirdOfItsBlood)
{
	WallhitStage s;
	prop *chr = s.h.spawn(PROPTYPE_CHR, {1});
	prop *other = s.h.spawn(PROPTYPE_CHR, {1});
	for (s32 i = 0; i < 200; i++) {
		s.hit(1 + i % 10, i % 4 == 0 ? WALLHIT_TEX_DRIP : 10, (f32)(i % 20), i < 180 ? chr : other);
	}
	g_Vars.lvframenum = 5000;
	wallhitFadeSplatsForRemovedChr(chr);

	s32 drips = 0, blood = 0, bloodfaded = 0, renewed = 0;
	for (s32 i = 0; i < g_WallhitsMax; i++) {
		const wallhit &w = g_Wallhits[i];
		if (!w.inuse) {
			continue;
		}
		if (w.chrprop != chr) {
			EXPECT_FALSE(w.fading);
			continue;
		}
		if (w.texturenum == WALLHIT_TEX_DRIP) {
			drips++;
			EXPECT_TRUE(w.fading);
			EXPECT_EQ(w.timermax, 120);
		} else {
			blood++;
			bloodfaded += w.fading;
			renewed += !w.fading && w.createdframe == 5000;
		}
	}
	EXPECT_EQ(drips, 45);
	EXPECT_EQ(blood, 135);
	EXPECT_GT(bloodfaded, 135 / 5);
	EXPECT_LT(bloodfaded, 135 / 2);
	EXPECT_EQ(renewed, blood - bloodfaded);

	// The oldest remaining drip of the other character goes first.
	wallhitRemoveOldestWoundedSplatByChr(other);
	s32 otherfaded = 0;
	for (s32 i = 0; i < g_WallhitsMax; i++) {
		otherfaded += g_Wallhits[i].inuse && g_Wallhits[i].chrprop == other && g_Wallhits[i].fading;
	}
	EXPECT_EQ(otherfaded, 1);
	EXPECT_EQ(s.check(), "");
}

TEST(Wallhit, CornersFollowTheNormalAndTheViewSide)
{
	// Texture 6 keeps rotation 0; half-extents 6 x 4; corner 0 is A + B, corner 1 A - B.
	struct Case {
		coord normal;
		coord view;
		bool useview;
		s16 c0[3];
		s16 c1[3];
	};
	const Case cases[] = {
		{{{{0, 1, 0}}}, {{{0, 0, 0}}}, false, {-6, 0, -4}, {-6, 0, 4}},   // floor: width along -X, height along -Z
		{{{{0, -1, 0}}}, {{{0, 0, 0}}}, false, {-6, 0, 4}, {-6, 0, -4}},  // ceiling: height along +Z
		{{{{0, 0, 1}}}, {{{0, 0, 0}}}, false, {6, -4, 0}, {6, 4, 0}},     // wall facing +z
		{{{{0, 0, -1}}}, {{{0, 0, 0}}}, false, {-6, -4, 0}, {-6, 4, 0}},
		{{{{1, 0, 0}}}, {{{0, 0, 0}}}, false, {0, -6, 4}, {0, -6, -4}},
		{{{{0, 0, 1}}}, {{{0, 0, -50}}}, true, {6, 4, 0}, {6, -4, 0}},    // seen from behind: V flips
		{{{{0, 0, 1e-4f}}}, {{{0, 0, 0}}}, false, {6, -4, 0}, {6, 4, 0}}, // degenerate normal: (0, 0, 1)
	};
	for (const Case &c : cases) {
		WallhitStage s;
		coord pos = {{{3000, 0, 0}}}; // room 3 sits at x 3000: the quad is stored relative to it
		coord n = c.normal;
		coord view = c.view;
		view.x += 3000;
		wallhitCreateWith20Args(&pos, &n, c.useview ? &view : nullptr, nullptr, nullptr, 6, 3, nullptr, nullptr, -1,
				0, nullptr, 6, 4, 255, 255, 0, 0, 0, 0);
		ASSERT_EQ(g_WallhitsNumSettled, 1);
		const wallhit &w = *g_ActiveWallhits;
		SCOPED_TRACE(std::to_string(c.normal.x) + "," + std::to_string(c.normal.y) + "," + std::to_string(c.normal.z));
		EXPECT_EQ(w.vertices[0].x, c.c0[0]);
		EXPECT_EQ(w.vertices[0].y, c.c0[1]);
		EXPECT_EQ(w.vertices[0].z, c.c0[2]);
		EXPECT_EQ(w.vertices[1].x, c.c1[0]);
		EXPECT_EQ(w.vertices[1].y, c.c1[1]);
		EXPECT_EQ(w.vertices[1].z, c.c1[2]);
		// Corner 2 mirrors corner 0, corner 3 mirrors corner 1.
		EXPECT_EQ(w.vertices[2].x, -c.c0[0]);
		EXPECT_EQ(w.vertices[3].y, -c.c1[1]);
		for (s32 i = 0; i < 4; i++) {
			EXPECT_EQ(w.vertices[i].colour, i * 4);
		}
	}
}

TEST(Wallhit, CornersOfRandomDecalsMatchTheReference)
{
	// Texture 6 keeps the given rotation, so normals, view sides, sizes and rotations all come from the case.
	struct Case {
		coord normal, view, base;
		bool useview;
		f32 w, h;
		s32 rot;
	};
	std::mt19937 rng(2010);
	std::uniform_real_distribution<f32> d(-1, 1);
	std::vector<Case> cases;
	for (s32 i = 0; i < 40; i++) {
		Case c;
		c.normal = {{{d(rng), d(rng), d(rng)}}};
		if (i % 8 == 0) {
			c.normal.f[i / 8 % 3] = 0; // in a coordinate plane
		}
		c.base = {{{d(rng) * 9000, d(rng) * 300, d(rng) * 300}}}; // some past the clamp
		c.view = {{{c.base.x + d(rng) * 100, c.base.y + d(rng) * 100, c.base.z + d(rng) * 100}}};
		c.useview = i % 3 != 0;
		c.w = 1 + (d(rng) + 1) * 30;
		c.h = 1 + (d(rng) + 1) * 30;
		c.rot = (s32)(rng() % 360);
		cases.push_back(c);
	}
	std::vector<std::string> lines;
	for (const Case &c : cases) {
		std::ostringstream l;
		l.precision(9);
		l << "decal " << c.normal.x << ' ' << c.normal.y << ' ' << c.normal.z << ' ' << c.view.x << ' ' << c.view.y
		  << ' ' << c.view.z << ' ' << (c.useview ? 1 : 0) << ' ' << c.w << ' ' << c.h << ' ' << c.rot << ' ' << c.base.x
		  << ' ' << c.base.y << ' ' << c.base.z;
		lines.push_back(l.str());
	}
	const auto ref = wallhitref::run(lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	for (size_t i = 0; i < cases.size(); i++) {
		WallhitStage s; // room 0 sits at the origin: the stored corners are the world corners
		Case c = cases[i];
		wallhitCreateWith20Args(&c.base, &c.normal, c.useview ? &c.view : nullptr, nullptr, nullptr, 6, 0, nullptr,
				nullptr, -1, 0, nullptr, c.w, c.h, 255, 255, c.rot, 0, 0, 0);
		ASSERT_EQ(g_WallhitsNumSettled, 1);
		const wallhit &w = *g_ActiveWallhits;
		for (s32 v = 0; v < 4; v++) {
			const s16 got[3] = {w.vertices[v].x, w.vertices[v].y, w.vertices[v].z};
			for (s32 a = 0; a < 3; a++) {
				// float against double: a point within rounding of a half may land one unit apart
				EXPECT_NEAR(got[a], ref[i][(size_t)(v * 3 + a)], 1.0) << "case " << i << " corner " << v;
			}
		}
	}
}

TEST(Wallhit, FarPositionsAreClampedAndHalvesRoundAwayFromZero)
{
	WallhitStage s;
	coord pos = {{{1000 + 9000.0f, -0.5f, 2.5f}}};
	coord n = {{{0, 0, 1}}};
	wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, 6, 1, nullptr, nullptr, -1, 0, nullptr, 0, 0, 255,
			255, 0, 0, 0, 0);
	const wallhit &w = *g_ActiveWallhits;
	EXPECT_EQ(w.vertices[0].x, 8000);
	EXPECT_EQ(w.vertices[0].y, -1);
	EXPECT_EQ(w.vertices[0].z, 3);
}

TEST(Wallhit, BadArgumentsCreateNothing)
{
	WallhitStage s;
	coord pos = {{{10, 10, 10}}};
	coord n = {{{0, 0, 1}}};
	coord nan = {{{NAN, 0, 1}}};
	coord inf = {{{10, INFINITY, 10}}};
	struct Case {
		coord *pos, *normal;
		s16 tex;
		RoomNum room;
		const char *what;
	};
	const Case cases[] = {
		{&pos, &n, 18, 1, "texture 18"},
		{&pos, &n, -1, 1, "texture -1"},
		{&pos, &n, 2, 30, "room past the table"},
		{&pos, &n, 2, -1, "room -1"},
		{nullptr, &n, 2, 1, "no position"},
		{&pos, nullptr, 2, 1, "no normal"},
		{&pos, &nan, 2, 1, "NaN normal"},
		{&inf, &n, 2, 1, "infinite position"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		wallhitCreate(c.pos, c.normal, nullptr, nullptr, nullptr, c.tex, c.room, nullptr, -1, 0, nullptr, 0);
		EXPECT_EQ(g_WallhitsNumFree, g_WallhitsMax);
		EXPECT_EQ(s.check(), "");
	}
	// A timer speed below 8 runs at the normal speed instead of backwards.
	wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, 2, 1, nullptr, nullptr, -1, 0, nullptr, 4, 4, 255,
			255, 0, 20, 3, 0);
	EXPECT_EQ(g_ActiveWallhits->timerspeed, 8);
	wallhitsTick();
	EXPECT_EQ(g_ActiveWallhits->timercur, 2);
}

TEST(Wallhit, PaintballShotMakesAGrowingPrimaryColourBlot)
{
	WallhitStage s;
	optionsSetPaintball(0, 1);
	coord pos = {{{2000, 0, 0}}};
	coord n = {{{0, 0, 1}}};
	for (s16 tex : {(s16)2, (s16)WALLHIT_TEX_SCORCH}) {
		wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, tex, 2, nullptr, nullptr, -1, 0, nullptr, 30, 30,
				255, 255, 0, 0, 0, 0);
		const wallhit &w = *g_ActiveWallhits;
		EXPECT_EQ(w.texturenum, WALLHIT_TEX_PAINT);
		EXPECT_EQ(w.timermax, 10);
		// Size: 15 x 15 for a bullet hole, the scorch's own 30 for a scorch; the quad may be rotated.
		const f32 half = tex == 2 ? 15.0f : 30.0f;
		const f32 dx = w.vertices[0].x - w.vertices[2].x, dy = w.vertices[0].y - w.vertices[2].y;
		EXPECT_NEAR(sqrtf(dx * dx + dy * dy), 2 * sqrtf(2) * half, 1.5f);
		for (s32 i = 0; i < 4; i++) {
			for (u8 ch : {w.basecolours[i].r, w.basecolours[i].g, w.basecolours[i].b}) {
				EXPECT_TRUE(ch == 0 || ch == 255);
			}
			EXPECT_EQ(w.finalcolours[i].a, 0); // grows in from transparent
		}
	}
	// Blood stays blood, only rotated.
	wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, 9, 2, nullptr, nullptr, -1, 0, nullptr, 20, 20, 255,
			255, 0, 0, 0, 0);
	EXPECT_EQ(g_ActiveWallhits->texturenum, 9);
	EXPECT_EQ(g_ActiveWallhits->timermax, 0);
	optionsSetPaintball(0, 0);
}

TEST(Wallhit, GrowInScalesACopyAndAFadeDuringGrowInKeepsItsPlace)
{
	WallhitStage s;
	coord pos = {{{1000, 0, 0}}};
	coord n = {{{0, 0, 1}}};
	wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, 6, 1, nullptr, nullptr, -1, 0, nullptr, 10, 10, 200,
			200, 0, 20, 0, 0);
	wallhit *w = g_ActiveWallhits;
	wallhitsTick(); // step (4 + 2) / 4 = 1.5, amount 2
	EXPECT_EQ(w->timercur, 2);
	ASSERT_NE(w->vertices2, nullptr);
	const f32 k = 0.2f + 0.8f * sinf(0.1f * 1.5707964f);
	EXPECT_EQ(w->vertices2[0].x, (s16)(10 * k));
	EXPECT_EQ(w->finalcolours[0].a, (u8)(255 * 0.2f));
	wallhitsTick();
	EXPECT_EQ(w->timercur, 4);

	wallhitFade(w, 30);
	EXPECT_EQ(w->timermax, 20);
	EXPECT_EQ(w->timercur, 4);
	wallhitsTick();
	EXPECT_EQ(w->vertices2, nullptr);
	EXPECT_EQ(w->timercur, 2);
	EXPECT_EQ(w->finalcolours[1].a, (u8)(255 * 0.1f));
	wallhitsTick();
	EXPECT_FALSE(w->inuse);
	EXPECT_EQ(g_WallhitsNumFree, g_WallhitsMax);
	EXPECT_EQ(s.check(), "");
}

TEST(Wallhit, ZoomFactorSetsTheDetailDistance)
{
	WallhitStage s;
	Mtxf cam = {};
	s.h.players[0]->projectionmtx = &cam;
	struct Case {
		f32 fov, zoominfovy, factor;
		f32 dist;
		s32 detail;
	};
	const Case cases[] = {
		{0, 60, 1, 250, 32},
		{60, 15, 1, 250, 32},
		{15, 15, 4, 1000, 32},
		{15, 60, 1, 1700, 4},
		{15, 15, 4, 1700, 16},
	};
	for (const Case &c : cases) {
		s_GunFov = c.fov;
		s.h.players[0]->zoominfovy = c.zoominfovy;
		wallhitsTick();
		EXPECT_FLOAT_EQ(var8007f748, c.factor);
		coord pos = {{{0, -c.dist, 0}}};
		const f32 d = c.dist / c.factor;
		const s32 expected = d > 1600 ? 4 : d > 400 ? 8 : d > 300 ? 16 : d > 200 ? 32 : d > 100 ? 64 : 128;
		EXPECT_EQ(wallhit0f140750(&pos), expected);
	}
	s_GunFov = 0;
}

namespace {

/* The opcodes of a display list, with the word-1 values kept for checks. */
struct Trace {
	std::vector<Gfx> cmds;
	s32 count(u32 op) const
	{
		s32 n = 0;
		for (const Gfx &g : cmds) {
			n += (g.words.w0 >> 24) == op;
		}
		return n;
	}
};

Trace s_trace(Gfx *start, Gfx *end)
{
	return Trace{std::vector<Gfx>(start, end)};
}

} // namespace

TEST(Wallhit, BackgroundDrawLoadsTheRoomOnceAndSelectsTexturesOnChange)
{
	WallhitStage s;
	// Two bullet holes, then a scorch, then a bullet hole: three texture selects, four hits.
	const s16 texes[] = {2, 2, 7, 2};
	for (s32 i = 0; i < 4; i++) {
		s.hit(5, texes[i], (f32)i);
	}
	std::vector<Gfx> gdl(512);
	Gfx *end = wallhitRenderBgHits(5, gdl.data());
	EXPECT_EQ(s_trace(gdl.data(), end).count(0x04), 0) << "hits are drawn only after their first tick";

	wallhitsTick();
	end = wallhitRenderBgHits(5, gdl.data());
	const Trace t = s_trace(gdl.data(), end);
	EXPECT_EQ(t.count(0x01), 1);
	EXPECT_EQ(t.count(0xBB), 3);
	EXPECT_EQ(t.count(0x07), 4);
	EXPECT_EQ(t.count(0x04), 4);
	EXPECT_EQ(t.count(0xB1), 4);
	// The newest hit is at the list head; its vertices are drawn straight from the record.
	for (const Gfx &g : t.cmds) {
		if ((g.words.w0 >> 24) == 0x04) {
			EXPECT_EQ(g.words.w0, 0x04300030u);
			EXPECT_EQ(g.words.w1, (uintptr_t)g_Wallhits[g_WallhitsMax - 4].vertices);
			break;
		}
	}
	EXPECT_EQ(t.cmds.front().words.w0, 0xB6000000u);
	EXPECT_EQ(t.cmds[1].words.w0, 0xB7000000u);
	EXPECT_EQ(t.cmds.back().words.w1, 0x40u);
	EXPECT_EQ(wallhitRenderBgHits(6, gdl.data()), gdl.data());

	// A hit growing in is drawn from this frame's scaled copy, and from its own record once grown.
	coord pos = {{{6000, 0, 0}}};
	coord n = {{{0, 0, 1}}};
	wallhitCreateWith20Args(&pos, &n, nullptr, nullptr, nullptr, 6, 6, nullptr, nullptr, -1, 0, nullptr, 8, 8, 255,
			255, 0, 4, 0, 0);
	wallhit *growing = g_ActiveWallhits;
	auto drawnFrom = [&]() {
		Gfx *e = wallhitRenderBgHits(6, gdl.data());
		for (const Gfx &g : s_trace(gdl.data(), e).cmds) {
			if ((g.words.w0 >> 24) == 0x04) {
				return (const Vtx *)g.words.w1;
			}
		}
		return (const Vtx *)nullptr;
	};
	wallhitsTick();
	ASSERT_NE(growing->vertices2, nullptr);
	EXPECT_EQ(drawnFrom(), growing->vertices2);
	for (s32 i = 0; i < 4; i++) {
		wallhitsTick();
	}
	EXPECT_EQ(growing->timermax, 0);
	EXPECT_EQ(drawnFrom(), growing->vertices);
}

TEST(Wallhit, PropHitsDrawPerMatrixAndNotInXray)
{
	WallhitStage s;
	prop *p = s.h.spawnObj({2});
	modeldef def = {};
	def.nummatrices = 2;
	Mtxf mtx[2];
	for (Mtxf &m : mtx) {
		memset(&m, 0, sizeof(m));
		for (s32 i = 0; i < 4; i++) {
			m.m[i][i] = 2.0f; // a model scaled by two
		}
	}
	model mdl = {};
	mdl.definition = &def;
	mdl.matrices = mtx;
	p->obj->model = &mdl;

	coord rel = {{{0, 0, 0}}};
	coord n = {{{0, 0, 1}}};
	for (s8 m : {(s8)0, (s8)0, (s8)1}) {
		wallhitCreateWith20Args(&rel, &n, nullptr, nullptr, nullptr, 6, 1, p, nullptr, m, 0, nullptr, 6, 4, 255, 255,
				0, 0, 0, 0);
	}
	EXPECT_EQ(g_WallhitCountsPerRoom[0], 3);
	EXPECT_EQ(p->obj->hidden2 & 1, 1);
	// Keeps its world size: half-extents 6 x 4 divided by the scale.
	EXPECT_EQ(p->opawallhits->vertices[0].x, 3);
	EXPECT_EQ(p->opawallhits->vertices[0].y, -2);

	std::vector<Gfx> gdl(256);
	s.h.players[0]->visionmode = 1;
	EXPECT_EQ(wallhitRenderPropHits(gdl.data(), p, 0), gdl.data());
	EXPECT_EQ(p->obj->hidden2 & 1, 1);

	s.h.players[0]->visionmode = 3;
	Gfx *end = wallhitRenderPropHits(gdl.data(), p, 0);
	const Trace t = s_trace(gdl.data(), end);
	EXPECT_EQ(t.count(0x01), 2);
	EXPECT_EQ(t.count(0xBB), 1);
	EXPECT_EQ(t.count(0x07), 3);

	// An empty layer clears its flag so the object draw stops asking.
	p->obj->hidden2 |= 2;
	EXPECT_EQ(wallhitRenderPropHits(gdl.data(), p, 1), gdl.data());
	EXPECT_EQ(p->obj->hidden2 & 2, 0);

	wallhitFree(p->opawallhits); // settled: it leaves its count on the way
	EXPECT_EQ(g_WallhitCountsPerRoom[0], 2);
	EXPECT_EQ(s.check(), "");
	wallhitsFreeByProp(p, 0);
	EXPECT_EQ(p->opawallhits, nullptr);
	EXPECT_EQ(g_WallhitCountsPerRoom[0], 0);
	EXPECT_EQ(g_WallhitsNumFree, g_WallhitsMax);
	EXPECT_EQ(s.check(), "");
	p->obj->model = nullptr;
}

TEST(Wallhit, RecolourScalesBaseColoursByTheRoomHighlight)
{
	WallhitStage s;
	s.hit(7, 1);
	s.hit(8, 1);
	g_Rooms[7].flags |= 0x1000;
	g_Rooms[7].highlightfrac_r = 0.5f;
	g_Rooms[7].highlightfrac_g = 1.0f;
	g_Rooms[7].highlightfrac_b = 0.0f;
	wallhit *in7 = &g_Wallhits[g_WallhitsMax - 1];
	wallhit *in8 = &g_Wallhits[g_WallhitsMax - 2];
	const Col before8 = in8->finalcolours[0];
	wallhitsRecolour();
	EXPECT_EQ(in7->finalcolours[2].r, (u8)(in7->basecolours[2].r * 0.5f));
	EXPECT_EQ(in7->finalcolours[2].g, in7->basecolours[2].g);
	EXPECT_EQ(in7->finalcolours[2].b, 0);
	EXPECT_EQ(in7->finalcolours[2].a, in7->basecolours[2].a);
	EXPECT_EQ(memcmp(&in8->finalcolours[0], &before8, sizeof(Col)), 0);
}
