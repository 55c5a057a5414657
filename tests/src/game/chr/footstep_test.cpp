// Footstep sounds: the sound by floor type and gait with its no-repeat
// draw, the Zozevo's alternating feet, steps falling on an animation's foot
// frames, and the counted steps of a character moving without animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/footstep.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"

namespace {

// Scripted results for rngRandom, taken from the front. Once the queue is empty each draw gives 0
// but still counts in s_drawCount, so a test can check how often the code drew as well as what it
// got.
std::deque<u32> s_draws;
s32 s_drawCount;
// The animation number every model reports. SetUp leaves it alone, so a test that goes through
// tick must set it first.
s16 s_animnum;

struct Played {
	const prop *p;
	s32 sound;
	u32 flags;
	s32 type;
};
std::vector<Played> s_played;

} // namespace

// Calls to rngRandom arrive here through the linker's --wrap option. The name has to stay
// unmangled for that, hence extern "C".
extern "C" u32 __wrap_rngRandom(void)
{
	s_drawCount++;
	if (s_draws.empty()) {
		return 0;
	}
	const u32 v = s_draws.front();
	s_draws.pop_front();
	return v;
}

extern "C" s16 __wrap_modelGetAnimNum(model *m)
{
	(void)m;
	return s_animnum;
}

extern "C" s32 __wrap_psCreate(struct audiochannel *channel, prop *p, s32 soundnum, s32 padnum, s32 vol, u32 flags,
	u32 flags2, s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	(void)channel, (void)padnum, (void)vol, (void)flags2, (void)pos, (void)pitch, (void)rooms, (void)room;
	(void)dist1, (void)dist2, (void)dist3;
	s_played.push_back({p, soundnum, flags, type});
	return 8;
}

namespace {

// Looks the row up by animation number so the tests don't depend on the table's order; -1 when the
// number is not listed.
s32 rowOf(s32 animnum)
{
	for (s32 i = 0; i < FOOTSTEP_NUM_ANIMS; i++) {
		if (g_FootstepAnims[i].animnum == animnum) {
			return i;
		}
	}
	return -1;
}

struct Footsteps : ::testing::Test {
	player pl = {};
	prop plprop = {};
	chrdata chr = {};
	prop chrprop = {};
	model m = {};
	anim a = {};

	// Besides running before each test, this is called again for every row of the floor table, so
	// it has to empty the draw queue and both records itself.
	void SetUp() override
	{
		s_draws.clear();
		s_drawCount = 0;
		s_played.clear();
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &pl;
		g_Vars.currentplayer = &pl;
		pl.prop = &plprop;
		g_Vars.lvupdate240 = 4;
		m.anim = &a;
		a.speed = 1.0f;
		chr.model = &m;
		chr.prop = &chrprop;
		chrprop.chr = &chr;
		chr.floortype = 1;
	}
	void TearDown() override
	{
		// These globals outlive the fixture while pl is a member of it, so the pointers must go
		// before it is destroyed.
		g_Vars.players[0] = g_Vars.players[1] = nullptr;
		g_Vars.currentplayer = nullptr;
	}
	// One animated tick: the animation moves to `frame`.
	s8 tick(f32 frame)
	{
		// Only the new frame is set here. The check itself moves chr.oldframe on: after tick(8),
		// tick(9) expects 0, which would be 1 if the span still began at 7.
		a.frame = frame;
		footstepCheckDefault(&chr);
		return chr.footstep;
	}
};

TEST_F(Footsteps, TheSoundFollowsFloorAndGaitAndAvoidsRepeatingTheLastSample)
{
	const s32 walk = rowOf(43), run = rowOf(41);
	// A last of 16 matches floor 2, slot 0 (2 * 8 + 0), so draws of 0 are rejected until 5 gives
	// slot 5. 0xff matches no sample. Silent floors still use up one draw.
	struct Row {
		u8 floor;
		s32 row;
		std::vector<u32> draws;
		u8 last;
		s32 sound;
		s32 draws_used;
	} rows[] = {
		{0, walk, {1}, 0xff, -1, 1},          // floor 0 holds no sounds
		{9, walk, {1}, 0xff, -1, 1},          // above 8 counts as floor 0
		{1, walk, {1}, 0xff, 0x80dd, 1},      // slot 1
		{1, walk, {4}, 0xff, 0x80de, 1},      // slot 4 (& 5 keeps bits 0 and 2)
		{1, run, {7}, 0xff, 0x80e3, 1},       // running: slot 2 + (7 & 5) = 7
		{2, walk, {0, 0, 5}, 16, 0x80c7, 3},  // redrawn while it equals the last sample
		{2, walk, std::vector<u32>(20, 0), 16, 0x80c4, 16}, // after 16 equal draws the repeat stands
	};
	for (const Row &r : rows) {
		// Comes before the assignments because it puts floortype back to 1, and it restarts the
		// draw count for this row.
		SetUp();
		chr.footstep = 1;
		chr.floortype = r.floor;
		chr.lastfootsample = r.last;
		s_draws.assign(r.draws.begin(), r.draws.end());
		EXPECT_EQ(footstepChooseSound(&chr, r.row), r.sound) << "floor " << (int)r.floor;
		EXPECT_EQ(s_drawCount, r.draws_used) << "floor " << (int)r.floor;
	}

	// The floor is still 2 from the last row, which does have sounds, so the -1 comes from the
	// missing step alone.
	chr.footstep = 0;
	EXPECT_EQ(footstepChooseSound(&chr, walk), -1) << "no step this tick";
}

TEST_F(Footsteps, AZozevoAlternatesItsTwoSoundsExceptBody123)
{
	chr.race = RACE_ZOZEVO;
	chr.bodynum = 5;
	// The foot stays 1 through all four calls, so the alternation has to come from state kept
	// between calls, not from this field.
	chr.footstep = 1;
	chr.floortype = 4;
	EXPECT_EQ(footstepChooseSound(&chr, 0), 0x8191);
	EXPECT_EQ(footstepChooseSound(&chr, 0), 0x8192);
	chr.floortype = 2;
	EXPECT_EQ(footstepChooseSound(&chr, 0), 0x818f);
	EXPECT_EQ(footstepChooseSound(&chr, 0), 0x8190);
	EXPECT_EQ(s_drawCount, 0);

	chr.bodynum = 123;
	// Floor 2 is still set: 1 & 5 picks slot 1, the sound after slot 0's 0x80c4.
	s_draws = {1};
	EXPECT_EQ(footstepChooseSound(&chr, rowOf(43)), 0x80c5) << "body 123 uses the floor table";
}

TEST_F(Footsteps, StepsFallWhenTheAnimationPassesItsFootFrames)
{
	s_animnum = 43; // feet at 8 and 25
	chr.oldframe = 7;
	EXPECT_EQ(tick(8), 1);
	ASSERT_EQ(s_played.size(), 1u);
	EXPECT_EQ(s_played[0].p, &chrprop);
	EXPECT_EQ(s_played[0].flags, 0x400u);
	EXPECT_EQ(s_played[0].type, 0x10);
	EXPECT_EQ(tick(9), 0);
	EXPECT_EQ(tick(26), 2);
	EXPECT_EQ(s_played.size(), 2u);
	EXPECT_EQ(chr.magicanim, rowOf(43));
	EXPECT_FLOAT_EQ(chr.magicspeed, 0.25f);

	// Short ticks: the step falls where the scaled frame meets the foot exactly.
	g_Vars.lvupdate240 = 2;
	chr.oldframe = 7.5f;
	EXPECT_EQ(tick(8.2f), 1);
	g_Vars.lvupdate240 = 0;
	// The same move from 7 to 8 made a step at 4 240ths, so only the zero tick length can suppress
	// it here.
	chr.oldframe = 7;
	EXPECT_EQ(tick(8), 0) << "a paused tick makes no step";

	g_Vars.lvupdate240 = 4;
	s_animnum = 1;
	chr.oldframe = 7;
	EXPECT_EQ(tick(8), 0);
	EXPECT_EQ(chr.magicanim, -1) << "off the listed animations the counting stops";

	s_animnum = 43;
	// The same player in both slots is enough, as the slot only has to be filled. The 2 written to
	// footstep is a marker that a check arriving at frame 8 would overwrite.
	g_Vars.players[1] = &pl;
	chr.footstep = 2;
	const size_t before = s_played.size();
	tick(8);
	EXPECT_EQ(chr.footstep, 2) << "two players: nothing is checked";
	EXPECT_EQ(s_played.size(), before);
}

TEST_F(Footsteps, AZozevoRunStepsOnFramesTwoSeventeenTenAndTwentyFive)
{
	chr.race = RACE_ZOZEVO;
	s_animnum = ANIM_ZOZEVO_RUNNING;
	chr.oldframe = 1;
	EXPECT_EQ(tick(2), 1);
	EXPECT_EQ(tick(10), 2);
	EXPECT_EQ(tick(17), 1);
	EXPECT_EQ(tick(25), 2);
	EXPECT_EQ(tick(26), 0);
}

TEST_F(Footsteps, ACharacterWithoutAnimationCountsItsStepsNearThePlayerAndWraps)
{
	s_animnum = 43;
	a.speed = 1.0f;
	chr.oldframe = 0;
	// One animated tick has to come first: it stores the table row and the speed that
	// footstepCheckMagic then counts with.
	tick(0.5f);
	ASSERT_EQ(chr.magicanim, rowOf(43));
	// 4 240ths a tick at a quarter of the speed: one frame a tick.
	std::vector<s8> feet;
	for (int i = 0; i < 34; i++) {
		footstepCheckMagic(&chr);
		feet.push_back(chr.footstep);
	}
	// The count starts at 0 and each call adds 1 before testing, so index i holds frame i + 1.
	EXPECT_EQ(feet[7], 1) << "frame 8";
	EXPECT_EQ(feet[24], 2) << "frame 25";
	EXPECT_EQ(std::count(feet.begin(), feet.end(), 0), 32);
	footstepCheckMagic(&chr);
	EXPECT_FLOAT_EQ(chr.magicframe, 1.0f) << "past 34 the count wraps";

	chrprop.pos = {2000, 0, 0};
	chr.oldframe = 7;
	// The next call would reach frame 8 and put down foot 1, so the expected 0 is due to the
	// distance only.
	chr.magicframe = 7;
	footstepCheckMagic(&chr);
	EXPECT_EQ(chr.footstep, 0) << "too far from the player to be heard";
}

} // namespace
