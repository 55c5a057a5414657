/*
 * Nerve-bomb storms: damage by age, the hum, pauses, slot reuse, the dome's
 * subdivision by player count, the screen tint and the gassed area.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/guntypes.h"
#include "game/nbomb.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "weather_fakes.h"

using namespace weatherfake;

namespace {

// Drives storms through a stage faked in plain memory and reads the results back from the storm
// table, from call records kept by the fakes, and from the display lists the render passes write.
// The fixture points the game's globals at its own rooms, props and players, so the tests share
// that global state and rely on it being rebuilt for each one. Time moves only when a test moves
// the stage clock, usually through the fixture's tick, and a storm's age is counted in those
// ticks. Rendering is checked by scanning command words instead of pixels.
constexpr s32 SFX_SHIP_HUM = 33036;

class Nbomb : public ::testing::Test {
protected:
	std::vector<room> rooms = std::vector<room>(8);
	std::vector<prop> props = std::vector<prop>(4);
	chrdata guard = {};
	player one = {}, two = {};
	Mtxf identity = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(1024);
	coord centre = {{{0, 0, 0}}};
	std::vector<u8> pool = std::vector<u8>(1u << 20);

	// Storage is wired up before the fakes and the storm code are reset. The globals hold raw
	// pointers into this fixture's members, so a test that resizes a vector has to set its pointer
	// again.
	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		g_Vars.props = props.data();
		g_Vars.maxprops = (s32)props.size();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &one;
		g_Vars.currentplayer = &one;
		g_Vars.lvframe240 = 1000;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60freal = 1;
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_Vars.stagenum = 0x1d;
		// Far from a storm at the origin, so the camera starts outside it; tests that need a tint
		// move it in.
		one.cam_pos = {{{5000, 0, 0}}};
		mtx4LoadIdentity(&identity);
		camSetWorldToScreenMtxf(&identity);
		// Rooms 1 to 7 are separate cubes 400 wide with centres 1000 apart: room 1 spans x -200 to
		// 200, room 2 spans 800 to 1200. A storm of radius about 500 at the origin therefore
		// reaches room 1 alone.
		for (s32 r = 1; r < 8; r++) {
			const f32 x = (f32)(r - 1) * 1000;
			rooms[r].bbmin[0] = x - 200;
			rooms[r].bbmax[0] = x + 200;
			rooms[r].bbmin[1] = rooms[r].bbmin[2] = -200;
			rooms[r].bbmax[1] = rooms[r].bbmax[2] = 200;
		}
		props[0].type = PROPTYPE_CHR;
		props[0].chr = &guard;
		props[0].pos = {{{50, 0, 0}}};
		fakeReset();
		roomprops = {0};
		func0f0099a4();
		gfxReset();
	}
	void TearDown() override
	{
		// These point into members that die with the fixture, so they are cleared before the next
		// test can follow them.
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
	}
	/* One 60th of stage time. */
	void tick()
	{
		// Four 240ths, matching lvupdate240, so one call ages a storm by 1.
		g_Vars.lvframe240 += 4;
		nbombsTick();
	}
	// Counts the drawn triangles of a list, which must end with the 0xb8000000 command or the walk
	// runs on past it. A 0xb1 command packs four triangles as 4-bit vertex indices, two in w1 and
	// one in w0 for each; a slot whose three indices are equal is padding and is not counted.
	s32 triangles(const Gfx *list)
	{
		s32 n = 0;
		for (const Gfx *g = list; (u32)g->words.w0 != 0xb8000000u; g++) {
			if ((u32)(g->words.w0 >> 24) == 0xb1) {
				for (s32 k = 0; k < 4; k++) {
					const u32 a = (u32)(g->words.w1 >> (8 * k)) & 0xf, b = (u32)(g->words.w1 >> (8 * k + 4)) & 0xf,
							  c = (u32)(g->words.w0 >> (4 * k)) & 0xf;
					n += !(a == b && b == c);
				}
			}
		}
		return n;
	}
	/* The alpha of the one colour a screen tint or gas pass writes, -1 without one. */
	s32 screenAlpha(Gfx *(*pass)(Gfx *))
	{
		gfxSwapBuffers();
		Gfx *end = pass(gdl.data());
		for (Gfx *g = gdl.data(); g < end; g++) {
			// This command's w1 is the address of the colour, whose fourth byte is the alpha; the
			// first one found decides the result.
			if ((u32)g->words.w0 == 0x07000004u) {
				return ((const u8 *)g->words.w1)[3];
			}
		}
		return -1;
	}
};

TEST_F(Nbomb, ACharacterInsideTakesDamageEveryTickUntilAge350)
{
	guard.hidden = CHRH_CLOAKED;
	prop owner = {};
	nbombCreateStorm(&centre, &owner);
	std::vector<s32> hurtages;
	for (s32 i = 0; i < 400; i++) {
		const size_t before = damage.size();
		tick();
		if (damage.size() > before) {
			// If the storm ended in the same tick its age is already -1; 371 stands in, a value
			// the checks below cannot accept as the last age.
			hurtages.push_back(g_Nbombs[0].age240 < 0 ? 371 : g_Nbombs[0].age240);
		}
	}
	ASSERT_EQ(350u, hurtages.size());
	EXPECT_EQ(1, hurtages.front());
	EXPECT_EQ(350, hurtages.back());
	EXPECT_FLOAT_EQ(0.01f, damage[0].amount);
	EXPECT_EQ(WEAPON_NBOMB, damage[0].weaponnum);
	EXPECT_EQ(&owner, damage[0].owner);
	EXPECT_TRUE(guard.chrflags & 0x200000);
	EXPECT_FALSE(guard.hidden & CHRH_CLOAKED);
	/* Only the room the sphere reaches is dimmed. */
	EXPECT_EQ(1, dimmed.front());
	for (s32 r : dimmed) {
		EXPECT_EQ(1, r);
	}
	EXPECT_EQ(-1, g_Nbombs[0].age240);
}

TEST_F(Nbomb, GrowsThenPulsesAndFades)
{
	nbombCreateStorm(&centre, nullptr);
	// Ages must ascend, since one storm is ticked on from case to case. A radius of 0 means it is
	// not checked. The last two alphas fit a linear fade from 127 over the 40 ticks before age
	// 350: 127 * 20 / 40 gives 63, 127 * 1 / 40 gives 3.
	const struct {
		s32 age;
		f32 radius;
		s32 alpha;
	} cases[] = {{5, 250.0f, 127}, {80, 500.0f, 127}, {110, 525.0f, 127}, {330, 0, 63}, {349, 0, 3}};
	s32 age = 0;
	for (const auto &c : cases) {
		while (age < c.age) {
			tick();
			age++;
		}
		if (c.radius > 0) {
			EXPECT_NEAR(c.radius, g_Nbombs[0].radius, 0.5f) << c.age;
		}
		EXPECT_EQ(c.alpha, nbombCalculateAlpha(&g_Nbombs[0])) << c.age;
	}
}

TEST_F(Nbomb, TheHumFollowsTheYoungestStormAndDoesNotRestart)
{
	nbombCreateStorm(&centre, nullptr);
	std::vector<s32> vols;
	for (s32 age = 1; age <= 400; age++) {
		// Cleared before each tick so that a volume left from an earlier tick cannot pass for a
		// new one.
		lastvolume = -1;
		tick();
		if (age == 1 || age == 300 || age == 325 || age == 349) {
			vols.push_back(lastvolume);
		}
	}
	// The falling values fit a linear fade over the last 50 ticks: 32767 * 25 / 50 gives 16383 at
	// age 325, and 32767 / 50 gives 655 at age 349.
	EXPECT_EQ((std::vector<s32>{32767, 32767, 16383, 655}), vols);
	EXPECT_FALSE(playing(SFX_SHIP_HUM));
	EXPECT_EQ(0, g_NbombsActive);
	s32 humstarts = 0;
	for (const Call &c : calls) {
		humstarts += c.kind == Call::START && c.soundnum == SFX_SHIP_HUM;
	}
	EXPECT_EQ(1, humstarts);
}

TEST_F(Nbomb, APauseStopsStartSoundsAndHumButNotTheClock)
{
	nbombCreateStorm(&centre, nullptr);
	tick();
	ASSERT_TRUE(playing(1));
	ASSERT_TRUE(playing(SFX_SHIP_HUM));
	// A zero update length is what marks the pause; the storm code is still called.
	g_Vars.lvupdate240 = 0;
	nbombsTick();
	EXPECT_FALSE(playing(1));
	EXPECT_FALSE(playing(SFX_SHIP_HUM));
	/* The stage clock ran on during the pause: the age follows it. */
	g_Vars.lvframe240 += 400;
	g_Vars.lvupdate240 = 4;
	tick();
	// 1 from the tick before the pause, 100 from the 400 units added, 1 from this tick.
	EXPECT_EQ(102, g_Nbombs[0].age240);
}

TEST_F(Nbomb, ASeventhStormReplacesTheOldest)
{
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		coord at = {{{(f32)i * 1000, 0, 0}}};
		nbombCreateStorm(&at, nullptr);
		// Ticking after each creation gives every storm a different age, which makes slot 0 the
		// oldest without a tie.
		tick();
	}
	coord last = {{{9999, 0, 0}}};
	nbombCreateStorm(&last, nullptr);
	EXPECT_EQ(9999.0f, g_Nbombs[0].pos.x);
	EXPECT_EQ(0, g_Nbombs[0].age240);
	for (s32 i = 1; i < NBOMB_MAX; i++) {
		EXPECT_EQ((f32)i * 1000, g_Nbombs[i].pos.x);
	}
}

TEST_F(Nbomb, TheDomeIsCoarserInSplitScreen)
{
	nbombCreateStorm(&centre, nullptr);
	tick();
	const struct {
		bool split;
		// A quarter of the triangles, as when the subdivision is halved in both directions.
		s32 triangles;
	} cases[] = {{false, 512}, {true, 128}};
	for (const auto &c : cases) {
		g_Vars.players[1] = c.split ? &two : nullptr;
		gfxSwapBuffers();
		Gfx *end = nbombsRender(gdl.data());
		const Gfx *dome = nullptr;
		for (Gfx *g = gdl.data(); g < end; g++) {
			// The dome is a separate list called from the main one, with its address in w1; the
			// last such call is kept.
			if ((u32)g->words.w0 == 0x06000000u) {
				dome = (const Gfx *)g->words.w1;
			}
		}
		ASSERT_NE(nullptr, dome);
		EXPECT_EQ(c.triangles, triangles(dome)) << c.split;
	}
	g_Vars.players[1] = nullptr;
}

TEST_F(Nbomb, TheScreenIsTintedOnlyInsideAStorm)
{
	nbombCreateStorm(&centre, nullptr);
	for (s32 i = 0; i < 100; i++) {
		tick();
	}
	// At this age the radius is a little over 500, so 600 away is outside, while the next
	// position, about 112 away, is inside.
	one.cam_pos = {{{600, 0, 0}}};
	EXPECT_EQ(-1, screenAlpha(nbombRenderOverlay));
	one.cam_pos = {{{100, 50, 0}}};
	EXPECT_EQ(127, screenAlpha(nbombRenderOverlay));
}

TEST_F(Nbomb, GasStrengthFollowsRoomsDoorsAndCutscene)
{
	g_Vars.stagenum = 25;
	// The cases name rooms 145 and 150, beyond the fixture's eight. Resizing may move the storage,
	// hence the new g_Rooms.
	rooms.resize(160);
	g_Rooms = rooms.data();
	g_Vars.roomcount = 160;
	const struct {
		s32 camroom;
		coord cam;
		f32 door48, door50;
		s32 tickmode, frame;
		s32 alpha;
	} cases[] = {
		{145, {{{0, 0, 0}}}, 0, 0, TICKMODE_NORMAL, 0, 25},
		{145, {{{0, 0, 0}}}, 0.5f, 0, TICKMODE_NORMAL, 0, 88},
		{150, {{{0, 0, 0}}}, 0, 0, TICKMODE_NORMAL, 0, 127},
		{-1, {{{-1473, -308, -13660 + 664}}}, 0, 1, TICKMODE_NORMAL, 0, 63},
		{-1, {{{-1473, -308, -13660 + 2000}}}, 0, 1, TICKMODE_NORMAL, 0, -1},
		{150, {{{0, 0, 0}}}, 0, 0, TICKMODE_CUTSCENE, 2000, -1},
		{150, {{{0, 0, 0}}}, 0, 0, TICKMODE_CUTSCENE, 2390, 63},
	};
	// Each case sets every input again, so none depends on the one before. Opening door 48 halfway
	// lifts room 145 from 25 to 88; with no room holding the camera, distance counts, and 664
	// along z still gives 63 where 2000 gives nothing. In the cutscene the frame decides: nothing
	// at 2000, 63 at 2390.
	for (const auto &c : cases) {
		camroomcontains = c.camroom;
		one.cam_pos = c.cam;
		doorfracs = {{48, c.door48}, {49, 0}, {50, c.door50}};
		g_Vars.tickmode = c.tickmode;
		cutsceneframe = c.frame;
		EXPECT_EQ(c.alpha, screenAlpha(gasRender)) << c.camroom << " " << c.frame;
	}
	// Room 150 gave the full 127 on stage 25, so the missing gas here comes from the stage number
	// alone.
	g_Vars.stagenum = 0x1d;
	camroomcontains = 150;
	g_Vars.tickmode = TICKMODE_NORMAL;
	EXPECT_EQ(-1, screenAlpha(gasRender));
}

} // namespace
