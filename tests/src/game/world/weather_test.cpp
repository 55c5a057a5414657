/*
 * Weather: the configuration by stage id and the weather-proof rooms, the
 * intensity switch, the rain tick's lanes, loops, streaks and wind, the
 * particle counts, and the drawing (re-centring, clipping, snow fades,
 * muffling, lightning, splashes, batches). Sounds, room flashes, sparks and
 * neighbours are answered by the test.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>

#include <map>
#include <vector>

#include "game/bg.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/stagetable.h"
#include "game/weather.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "weather_fakes.h"

using namespace weatherfake;

namespace {

coord P(f32 x, f32 y, f32 z)
{
	return coord{{{x, y, z}}};
}

// The sounds expected of lanes 0 to 2, in the unsigned 16-bit form in which the fake records them.
constexpr s32 LANE_SOUNDS[3] = {0x80b7, 0x80b6, 0x80b8};

// Lends the game's globals a small stage: a memory pool, 160 rooms, three stage table entries, one
// player and an identity camera matrix, all owned by the fixture. A test calls load(), configures
// rain or snow, then drives ticks() and render() itself, since neither calls the other.
class Weather : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(2u << 20);
	std::vector<struct room> rooms = std::vector<struct room>(160);
	std::vector<stagetableentry> stages = std::vector<stagetableentry>(3);
	player one = {};
	Mtxf identity = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(8192);

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &one;
		g_Vars.currentplayer = &one;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_Vars.stagenum = 0x1d;
		one.cam_room = 1;
		mtx4LoadIdentity(&identity);
		camSetWorldToScreenMtxf(&identity);
		g_Stages = stages.data();
		g_NumStages = (s32)stages.size();
		// Whatever the weather draws at random then repeats from run to run.
		rngSetSeed(11);
		fakeReset();
		gfxReset();
	}
	void TearDown() override
	{
		// Weather is stopped while the pool, rooms and player still exist; the globals are cleared
		// afterwards because the memory behind them goes away with the fixture.
		weatherStop();
		g_Stages = nullptr;
		g_NumStages = 0;
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
	}

	// Puts the id into the table entry that g_StageIndex selects. It leaves g_Vars.stagenum alone,
	// so a test that needs another stage number sets it before calling this.
	void load(s16 id)
	{
		stages[1].id = id;
		g_StageIndex = 1;
		weatherReset();
	}
	// Rooms not passed through here keep the zeroed box and flags they were created with, so they
	// don't count as on screen.
	void setRoom(s32 n, coord min, coord max, bool onscreen = true)
	{
		for (s32 a = 0; a < 3; a++) {
			rooms[n].bbmin[a] = min.f[a];
			rooms[n].bbmax[a] = max.f[a];
		}
		rooms[n].flags = onscreen ? ROOMFLAG_ONSCREEN : 0;
	}
	void ticks(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			weatherTick();
		}
	}
	std::vector<Gfx> render()
	{
		gfxSwapBuffers();
		Gfx *end = weatherRender(gdl.data());
		// The commands are copied out, because the next render() writes over gdl from its start.
		return std::vector<Gfx>(gdl.data(), end);
	}
	/* Every particle active at a known place, relative to the camera. */
	void place(std::initializer_list<coord> at)
	{
		weatherparticledata *d = g_WeatherData->particledata[0];
		for (weatherparticle &p : d->particles) {
			// Clears the whole array first, so that only the listed particles can be drawn. The
			// running count in unkd0 is not adjusted, so don't compare it with active() after
			// this.
			p.active = 0;
		}
		s32 i = 0;
		for (const coord &c : at) {
			d->particles[i].pos = c;
			d->particles[i].active = 1;
			i++;
		}
		// With the present camera position stored as the previous one, the next render() sees no
		// camera movement and leaves the particles where they were put.
		d->unk3e80 = one.cam_pos;
	}
	/* Heavy rain without wind in the camera's room 1, beside a weather-proof building to the east (room 3, x 300 to
	 * 500, a neighbour of room 1). */
	void rainBesideABuilding()
	{
		load(29);
		weatherConfigureRain(3);
		one.cam_room = 1;
		setRoom(1, {{{-1000, -100, -1000}}}, {{{1000, 900, 1000}}});
		setRoom(3, {{{300, -100, -100}}}, {{{500, 300, 100}}});
		neighbours[1] = {3};
		g_WeatherData->windspeedx = 0;
		g_WeatherData->windspeedz = 0;
	}
	// Matches the whole first word, size included, so a load of four streaks and a load of one are
	// looked up separately.
	static std::vector<const Vtx *> vertexLoads(const std::vector<Gfx> &l, u32 word)
	{
		std::vector<const Vtx *> out;
		for (const Gfx &g : l) {
			if ((u32)g.words.w0 == word) {
				out.push_back((const Vtx *)g.words.w1);
			}
		}
		return out;
	}
	// Counts by walking the array, independently of the running count in unkd0, so that the two
	// can be checked against each other.
	s32 active() const
	{
		s32 n = 0;
		for (const weatherparticle &p : g_WeatherData->particledata[0]->particles) {
			n += (p.active & 3) != 0;
		}
		return n;
	}
};

TEST_F(Weather, StageIdsPickTheirRecordAndWeatherProofRooms)
{
	const struct {
		s16 id;
		s32 stagenum;
		bool weather;
		std::vector<s32> proof, open;
	} cases[] = {
		{29, 0x1d, true, {3, 4, 25, 105, 98}, {1, 2, 26, 100}},
		{39, 0x27, true, {1, 2, 110, 137}, {111, 136, 145}},
		{28, 0x1c, true, {31, 81, 100, 45, 64, 80}, {1, 37, 63, 101}},
		{30, 0x1e, true, {}, {1, 3, 100}},
		{29, 90, true, {}, {3, 4, 25}},
		{12, 0x0c, false, {}, {1, 3}},
	};
	for (const auto &c : cases) {
		for (struct room &r : rooms) {
			// The cases share the rooms, so flags set for one stage could otherwise show up in the
			// next case's open rooms.
			r.extra_flags = 0;
		}
		g_Vars.stagenum = c.stagenum;
		load(c.id);
		EXPECT_EQ(c.weather, g_WeatherData != nullptr) << c.id;
		EXPECT_EQ(c.weather, g_WeatherActive != 0) << c.id;
		for (s32 r : c.proof) {
			EXPECT_TRUE(weatherIsRoomWeatherProof(r)) << c.id << " room " << r;
		}
		for (s32 r : c.open) {
			EXPECT_FALSE(weatherIsRoomWeatherProof(r)) << c.id << " room " << r;
		}
		weatherStop();
	}
	// Numbers outside the room array, below zero or past roomcount, must answer false instead of
	// being used as an index.
	EXPECT_FALSE(weatherIsRoomWeatherProof(-1));
	EXPECT_FALSE(weatherIsRoomWeatherProof(100000));
}

TEST_F(Weather, ListedRoomsBeyondTheStageAreSkipped)
{
	// Stage 29 also lists rooms such as 98 and 105, which don't exist once the stage has 50 rooms.
	// Room 48 is listed and still has to be marked.
	rooms.resize(50);
	g_Rooms = rooms.data();
	g_Vars.roomcount = 50;
	load(29);
	EXPECT_TRUE(weatherIsRoomWeatherProof(48));
	EXPECT_FALSE(weatherIsRoomWeatherProof(49));
}

TEST_F(Weather, ResetStartsIdleWithSeededInactiveParticles)
{
	load(29);
	weatherdata *w = g_WeatherData;
	EXPECT_EQ(WEATHERTYPE_NONE, w->type);
	EXPECT_EQ(-1, w->unk94);
	EXPECT_EQ(150.0f, w->unkb8);
	EXPECT_EQ(15.0f, w->unkc8);
	EXPECT_EQ(0, active());
	for (const weatherparticle &p : w->particledata[0]->particles) {
		EXPECT_TRUE(p.pos.x >= -800 && p.pos.x < 800 && p.pos.y >= -800 && p.pos.y < 800);
		EXPECT_TRUE(p.inc.y <= -10 && p.inc.y > -50);
		// This factor scales the wind that a particle takes on when it respawns, as the fixed wind
		// test checks.
		EXPECT_TRUE(p.unk1c >= 0.7f && p.unk1c < 1.7f);
	}
	/* Nothing falls or sounds until the AI chooses rain or snow. */
	ticks(10);
	EXPECT_TRUE(calls.empty());
}

TEST_F(Weather, HeavyRainRaisesTheThirdLoopAndStartsLightning)
{
	load(29);
	weatherConfigureRain(3);
	weatherdata *w = g_WeatherData;
	EXPECT_EQ(0, w->unk94);
	// These frame numbers are drawn at random, so only their ranges can be checked.
	EXPECT_TRUE(w->unk98 >= 1 && w->unk98 <= 8 && w->unka4 >= 10 && w->unka4 <= 25);
	EXPECT_EQ(30.0f, w->unkc8);
	EXPECT_EQ(500, w->unkd4);
	// Starting lane 1 at 0.5 shows a fall beside lane 2's rise. Both take 100 ticks, so at tick 50
	// lane 2 is at 0.5 and lane 1 at 0.25, while unkb8 is halfway from 150 to 300, at 225.
	w->unk58[1].unk00 = 0.5f;
	ticks(50);
	EXPECT_NEAR(0.5f, w->unk58[2].unk00, 1e-4);
	EXPECT_NEAR(0.25f, w->unk58[1].unk00, 1e-4);
	EXPECT_NEAR(225.0f, w->unkb8, 1e-2);
	ticks(50);
	EXPECT_NEAR(1.0f, w->unk58[2].unk00, 1e-5);
	EXPECT_NEAR(0.0f, w->unk58[0].unk00, 1e-5);
	EXPECT_NEAR(0.0f, w->unk58[1].unk00, 1e-5);
	EXPECT_NEAR(300.0f, w->unkb8, 1e-2);
	/* The third loop plays at three quarters of its level. */
	ASSERT_TRUE(playing(LANE_SOUNDS[2]));
	// The level is 1 here, so the volume is 32767 * 3 / 4 = 24575, give or take rounding.
	EXPECT_NEAR(32767 * 3 / 4, calls.back().vol, 1);
	EXPECT_FALSE(playing(LANE_SOUNDS[0]));
}

TEST_F(Weather, TheSameIntensityOnlyChangesTheType)
{
	load(29);
	weatherConfigureSnow(1);
	weatherdata *w = g_WeatherData;
	EXPECT_EQ(500, w->unkd4);
	// Copied by value, because w points at the live record that the next call changes.
	const weatherdata before = *w;
	weatherConfigureRain(1);
	EXPECT_EQ(WEATHERTYPE_RAIN, w->type);
	EXPECT_EQ(before.unk94, w->unk94);
	EXPECT_EQ(before.unkc8, w->unkc8);
	EXPECT_EQ(before.unk58[0].unk08, w->unk58[0].unk08);
}

TEST_F(Weather, PauseStopsTheLoopsAndTheNextTickRestartsThem)
{
	load(29);
	weatherConfigureRain(2);
	ticks(5);
	ASSERT_TRUE(playing(LANE_SOUNDS[1]));
	paused = 1;
	weatherTick();
	EXPECT_FALSE(playing(LANE_SOUNDS[1]));
	// Rain isn't configured again: the tick alone has to notice that the loop is gone and start
	// it.
	paused = 0;
	weatherTick();
	EXPECT_TRUE(playing(LANE_SOUNDS[1]));
}

TEST_F(Weather, CutsceneOnlyWeatherNeitherTicksNorDrawsInPlay)
{
	load(30);
	weatherConfigureRain(3);
	const weatherdata before = *g_WeatherData;
	ticks(5);
	// An unchanged lane level shows that the ticks did no fading at all, not merely that nothing
	// was drawn.
	EXPECT_EQ(before.unk58[2].unk00, g_WeatherData->unk58[2].unk00);
	EXPECT_TRUE(render().empty());
	// Nothing but the tick mode changes, so it alone decides whether this stage's rain runs.
	g_Vars.tickmode = TICKMODE_CUTSCENE;
	weatherTick();
	EXPECT_GT(g_WeatherData->unk58[2].unk00, 0.0f);
	EXPECT_FALSE(render().empty());
}

TEST_F(Weather, CameraBelowTheFloorOfTheRecordStopsWeather)
{
	g_Vars.stagenum = 0x27;
	load(39);
	weatherConfigureRain(3);
	// The limit is on the camera's z, not its height: y is 0 throughout, -2500 stops the weather
	// and -1000 lets it run.
	one.cam_pos = {{{0, 0, -2500}}};
	const f32 level = g_WeatherData->unk58[2].unk00;
	weatherTick();
	EXPECT_EQ(level, g_WeatherData->unk58[2].unk00);
	EXPECT_TRUE(render().empty());
	one.cam_pos.z = -1000;
	weatherTick();
	EXPECT_GT(g_WeatherData->unk58[2].unk00, level);
}

TEST_F(Weather, FixedWindNeverTurnsAndPushesOnlyRespawns)
{
	g_Vars.stagenum = 0x27;
	load(39);
	weatherConfigureRain(3);
	weatherparticledata *d = g_WeatherData->particledata[0];
	// Drop 0 starts far above the box's bottom at -800, so it can't respawn in the first tick and
	// keeps its own push of 3. Drop 1 starts half a unit above the bottom, falls through it and
	// takes on the wind of -5 times its factor.
	d->particles[0].pos.y = 700;
	d->particles[0].inc.x = 3;
	d->particles[1].pos.y = -799.5f;
	for (s32 i = 0; i < 2000; i++) {
		weatherTick();
		ASSERT_FLOAT_EQ(1.5707964f, g_WeatherData->windanglerad);
		ASSERT_EQ(-5.0f, g_WeatherData->windspeedz);
		if (i == 0) {
			EXPECT_EQ(3.0f, d->particles[0].inc.x);
			EXPECT_FLOAT_EQ(-5.0f * d->particles[1].unk1c, d->particles[1].inc.z);
		}
	}
}

TEST_F(Weather, FreeWindTurnsSlowlyTowardsItsTarget)
{
	load(29);
	weatherConfigureRain(1);
	weatherdata *w = g_WeatherData;
	f32 prev = w->windanglerad;
	s32 turns = 0;
	for (s32 i = 0; i < 3000; i++) {
		const s32 wasturning = w->unk10;
		weatherTick();
		// A turn is counted when unk10 goes from zero or below to positive, so a turn lasting many
		// ticks counts once.
		if (w->unk10 > 0 && wasturning <= 0) {
			turns++;
		}
		// Leaves out the wrap at a full turn: going from about 6.28 to 0 is a small step that
		// would look like a huge one.
		if (w->windanglerad != 0 && prev < 6.2f) {
			ASSERT_LE(fabsf(w->windanglerad - prev), 0.02f) << i;
		}
		prev = w->windanglerad;
		// The wind changes direction but not strength, so its x and z parts combine to 20 at every
		// angle.
		ASSERT_NEAR(20.0f, hypotf(w->windspeedx, w->windspeedz), 1e-3);
	}
	EXPECT_GT(turns, 0);
}

TEST_F(Weather, ActivationsRideOnRespawnsWithinTheirLimits)
{
	// The limit is the greatest change in the number of active particles in one tick, checked both
	// while they build up and while they thin out.
	const struct {
		bool snow;
		s32 limit;
	} cases[] = {{false, 2}, {true, 20}};
	for (const auto &c : cases) {
		load(29);
		if (c.snow) {
			weatherConfigureSnow(1);
		} else {
			weatherConfigureRain(3);
		}
		s32 prev = 0, peak = 0;
		for (s32 i = 0; i < 4000; i++) {
			weatherTick();
			/* The draw's wrap brings fallen particles back to the top. */
			render();
			const s32 n = g_WeatherData->unkd0;
			ASSERT_LE(n - prev, c.limit);
			// The running count has to agree with the flags in the array after every tick, or the
			// limits would be tested against a wrong number.
			ASSERT_EQ(n, active());
			ASSERT_LE(n, g_WeatherData->unkd4);
			peak = n > peak ? n : peak;
			prev = n;
		}
		// Without this the checks above would also pass if hardly anything ever fell.
		EXPECT_GT(peak, 100) << c.snow;
		if (c.snow) {
			weatherConfigureSnow(0);
		} else {
			weatherConfigureRain(0);
		}
		for (s32 i = 0; i < 400; i++) {
			weatherTick();
			render();
			ASSERT_LE(prev - g_WeatherData->unkd0, c.limit);
			ASSERT_GE(g_WeatherData->unkd0, 0);
			prev = g_WeatherData->unkd0;
		}
		weatherStop();
	}
}

TEST_F(Weather, LightRainFadesEveryLaneOnceFewDropsRemain)
{
	load(29);
	weatherConfigureRain(1);
	ticks(100);
	weatherConfigureRain(0);
	// Choosing intensity 0 doesn't silence the lanes at once; unk04 is still 1 while many drops
	// are falling.
	EXPECT_EQ(1.0f, g_WeatherData->unk58[0].unk04);
	for (s32 i = 0; i < 300 && g_WeatherData->unkd0 >= 100; i++) {
		weatherTick();
	}
	// One more tick, so that the lanes are updated with the count already below 100.
	weatherTick();
	for (s32 lane = 0; lane < 4; lane++) {
		EXPECT_EQ(0.0f, g_WeatherData->unk58[lane].unk04) << lane;
	}
	ticks(120);
	EXPECT_FALSE(playing(LANE_SOUNDS[0]));
}

TEST_F(Weather, SixHundredTicksMatchTheReference)
{
	// Seeded again directly before load(), so that the random sequence starts where the script's
	// does. The seed and the number of ticks must equal the 11 and 600 passed on the command line
	// below.
	rngSetSeed(11);
	load(29);
	weatherConfigureRain(3);
	// At 0 the draw adds no splashes, as the splash test further down shows.
	g_Vars.lvupdate240 = 0;
	for (s32 i = 0; i < 600; i++) {
		weatherTick();
		// Drawing is part of the simulation, since it wraps fallen particles back to the top;
		// ticks alone would drift from the reference.
		render();
	}
	const std::string cmd = std::string(QV_PYTHON3) + " '" + QV_SOURCE_DIR + "/tests/fixtures/weather_ref.py' 11 600";
	FILE *pipe = popen(cmd.c_str(), "r");
	ASSERT_NE(nullptr, pipe);
	std::string out;
	char buf[4096];
	for (size_t n; (n = fread(buf, 1, sizeof(buf), pipe)) > 0;) {
		out.append(buf, n);
	}
	// The script's exit status comes from pclose(), so a failed run stops the test before its
	// output is parsed.
	ASSERT_EQ(0, pclose(pipe));
	const nlohmann::json ref = nlohmann::json::parse(out);
	const weatherdata *w = g_WeatherData;
	EXPECT_NEAR(ref["angle"].get<f64>(), w->windanglerad, 1e-4);
	EXPECT_NEAR(ref["wx"].get<f64>(), w->windspeedx, 1e-4);
	EXPECT_NEAR(ref["wz"].get<f64>(), w->windspeedz, 1e-4);
	for (s32 lane = 0; lane < 3; lane++) {
		EXPECT_NEAR(ref["lanes"][lane].get<f64>(), w->unk58[lane].unk00, 1e-4) << lane;
	}
	EXPECT_NEAR(ref["streak"].get<f64>(), w->unkb8, 1e-4);
	EXPECT_EQ(ref["active"].get<s32>(), w->unkd0);
	// Deviations are counted and checked once, so a mismatch gives one failure and not one for
	// each value of each particle.
	s32 off = 0;
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		const weatherparticle &p = w->particledata[0]->particles[i];
		const nlohmann::json &r = ref["particles"][i];
		// The order has to match the columns of the script's particle rows.
		const f32 got[8] = {p.pos.x, p.pos.y, p.pos.z, p.inc.x, p.inc.y, p.inc.z, p.unk1c, (f32)p.active};
		for (s32 k = 0; k < 8; k++) {
			off += fabs(r[k].get<f64>() - got[k]) > 1e-4;
		}
	}
	EXPECT_EQ(0, off);
}

// [SECTION] drawing

TEST_F(Weather, ACameraJumpLargerThanTheBoxShiftsByHalfTheBox)
{
	load(29);
	weatherConfigureRain(3);
	place({P(100, 0, 100)});
	one.cam_pos = {{{50, 0, 0}}};
	render();
	// A small move is subtracted as it is: 100 - 50 = 50.
	EXPECT_FLOAT_EQ(50.0f, g_WeatherData->particledata[0]->particles[0].pos.x);
	one.cam_pos = {{{50, 0, 5000}}};
	render();
	const coord &p = g_WeatherData->particledata[0]->particles[0].pos;
	// The jump of 5000 along z isn't subtracted. Each axis moves by -800, half the 1600 box,
	// instead: 50, 0 and 100 become -750, -800 and -700.
	EXPECT_FLOAT_EQ(-750.0f, p.x);
	EXPECT_FLOAT_EQ(-800.0f, p.y);
	EXPECT_FLOAT_EQ(-700.0f, p.z);
}

TEST_F(Weather, RainBatchesFourStreaksAndClipsWeatherProofRooms)
{
	rainBesideABuilding();
	// The two left out are (400, 0, 0), between the building's walls at x 300 and 500, and (100,
	// 100, 100), above the camera at y 0.
	place({P(-400, 0, 0), P(400, 0, 0), P(0, 0, 0), P(-300, 0, 50), P(0, 0, -300), P(0, 0, 300), P(100, 100, 100)});
	const std::vector<Gfx> l = render();
	/* Seven drops, one inside the building's column and one above the camera: two batches, 4 + 1 streaks. */
	std::vector<std::pair<u32, u32>> words;
	for (const Gfx &g : l) {
		const u32 op = (u32)g.words.w0 >> 24;
		// A vertex load's second word is an address that differs between runs, so 0 is stored in
		// its place.
		if (op == 0x04 || op == 0xb1) {
			words.push_back({(u32)g.words.w0, op == 0xb1 ? (u32)g.words.w1 : 0});
		}
	}
	const std::vector<std::pair<u32, u32>> want = {
			{0x04b00090, 0}, {0xb100b852, 0xa9764310}, {0x04200024, 0}, {0xb1000002, 0x10}};
	EXPECT_EQ(want, words);
	const Vtx *v = vertexLoads(l, 0x04b00090)[0];
	/* A streak at (-400, 0, 0): width 1 + 400 / 250, leaning up by the streak height. */
	EXPECT_EQ(-400, v[0].x);
	// The width 1 + 400 / 250 = 2.6 is cut to 2 in the integer vertex, giving z 2 and -2.
	EXPECT_EQ(2, v[0].z);
	EXPECT_EQ(-2, v[1].z);
	// No tick has run, so the streak height is still the 150 set at reset, not the 300 that heavy
	// rain grows to.
	EXPECT_EQ(150, v[2].y);
	EXPECT_EQ(4, v[2].colour);
	EXPECT_EQ(256, v[1].s);
}

/* The clip takes the building's box as it stands: a drop half a unit beyond its wall is drawn, and its vertices,
 * truncated toward the camera, lie on the wall's own plane (where the wall and the streak meet in the depth test);
 * half a unit inside, it is not drawn. */
TEST_F(Weather, ADropJustBeyondAWeatherProofWallIsDrawnOnTheWall)
{
	rainBesideABuilding();
	place({P(500.5f, 0, 0), P(499.5f, 0, 0)});
	const std::vector<Gfx> l = render();
	const std::vector<const Vtx *> loads = vertexLoads(l, 0x04200024);
	ASSERT_EQ(1u, loads.size()) << "one streak drawn";
	EXPECT_EQ(500, loads[0][0].x);
	EXPECT_EQ(500, loads[0][1].x);
	EXPECT_EQ(500, loads[0][2].x);
}

TEST_F(Weather, OneSplashPerFrameOnTheFloorBelowADrop)
{
	load(29);
	weatherConfigureRain(3);
	setRoom(1, {{{-1000, -10, -1000}}}, {{{1000, 900, 1000}}});
	place({P(100, 5, 100), P(200, 5, 200)});
	for (weatherparticle &p : g_WeatherData->particledata[0]->particles) {
		// A fall of 30 is more than the 15 units from either drop to the floor at y -10, yet only
		// one of the two may splash in a frame.
		p.inc.y = -30;
	}
	render();
	ASSERT_EQ(1u, splashes.size());
	EXPECT_EQ(15, splashes[0].type);
	EXPECT_EQ(1, splashes[0].room);
	EXPECT_FLOAT_EQ(-10.0f, splashes[0].pos.y);
	// With no game time passed, a second draw must not add another splash.
	g_Vars.lvupdate240 = 0;
	render();
	EXPECT_EQ(1u, splashes.size());
}

TEST_F(Weather, IndoorsMufflesTheRainAndOutdoorsRestoresIt)
{
	load(29);
	weatherConfigureRain(3);
	one.cam_room = 3;
	// The draw notices which room the camera is in and sets up the fade; the ticks then carry it
	// out. Without this render() the new room would have no effect yet.
	render();
	for (s32 i = 0; i < 9; i++) {
		weatherTick();
	}
	EXPECT_NEAR(0.65f, g_WeatherData->unk88, 1e-5);
	one.cam_room = 1;
	render();
	// Seven ticks remain to climb from 0.65 back to 1, which is 0.05 a tick.
	EXPECT_EQ(7, g_WeatherData->unk90);
	ticks(7);
	EXPECT_NEAR(1.0f, g_WeatherData->unk88, 1e-5);
}

TEST_F(Weather, LightningFlagsTheSkyBeforeEachFlashAndThunders)
{
	load(29);
	weatherConfigureRain(3);
	weatherdata *w = g_WeatherData;
	// Fixed frames replace the random ones. The flashes fall on frames 2, 5 and 7 with brightness
	// 150, 200 and 150, and the sky flag is up one frame before each, on 1, 4 and 6.
	w->unk98 = 2;
	w->unk9c = 5;
	w->unka0 = 7;
	w->unka4 = 12;
	std::vector<s32> sky, bright;
	for (s32 f = 0; f < 14; f++) {
		// Emptied for each frame, so that a brightness set earlier isn't read again as a new
		// flash.
		flashes.clear();
		render();
		sky.push_back(g_SkyLightningActive);
		bright.push_back(flashes.count(1) ? flashes[1] : 0);
		EXPECT_EQ(0u, flashes.count(3)) << "weather-proof room flashed";
	}
	EXPECT_EQ((std::vector<s32>{0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}), sky);
	EXPECT_EQ((std::vector<s32>{0, 0, 150, 0, 0, 200, 0, 150, 0, 0, 0, 0, 0, 0}), bright);
	ASSERT_NE(nullptr, w->audiohandles[3]);
	// No tick runs in this test, so no loop adjustment can follow the thunder and it is the last
	// recorded call. Its number is one of ten.
	const s32 snd = calls.back().soundnum;
	EXPECT_TRUE(snd >= 0x80ba && snd <= 0x80c3) << std::hex << snd;
	EXPECT_EQ(32767, calls.back().vol);
	EXPECT_GE(lastpitch, 0.4f);
	EXPECT_LT(lastpitch, 1.9f);
}

TEST_F(Weather, ConfiguredButUnchosenWeatherDrawsOnlyTheStateLists)
{
	load(29);
	const std::vector<Gfx> l = render();
	// Idle weather still emits two commands, unlike cutscene-only weather during play, which emits
	// none.
	ASSERT_EQ(2u, l.size());
	EXPECT_EQ(0x06000000u, (u32)l[0].words.w0);
	EXPECT_EQ(0x06000000u, (u32)l[1].words.w0);
}

TEST_F(Weather, SnowflakesHideInsideBuildingsAndFadeBesideThem)
{
	load(29);
	weatherConfigureSnow(1);
	one.cam_room = 1;
	setRoom(1, {{{-1000, -100, -1000}}}, {{{1000, 900, 1000}}});
	setRoom(3, {{{100, -100, -100}}}, {{{300, 300, 100}}});
	neighbours[1] = {3};
	/* Inside the grown box, 30 beside it along x, far from it; none near the box faces. */
	place({P(97, 0, 0), P(60, 0, 0), P(-300, 0, 0)});
	const std::vector<Gfx> l = render();
	const std::vector<const Vtx *> pairs = vertexLoads(l, 0x04700060);
	// Both visible flakes share one load with four vertices each: vertex 0 begins the flake at 60
	// and vertex 4 the one at -300, which is too far from the building to fade.
	ASSERT_EQ(1u, pairs.size());
	/* The faded flake (index 1): |60 - 45| / 50 = 0.3 of the ramp, entry 4. */
	EXPECT_EQ(4 * 4, pairs[0][0].colour);
	EXPECT_EQ(0, pairs[0][4].colour);
	EXPECT_EQ(0xb1004602u, (u32)l.back().words.w0);
	EXPECT_EQ(0x76543210u, (u32)l.back().words.w1);
}

} // namespace
