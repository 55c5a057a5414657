// The swarm stress test's pieces: the 23-step ladder wrapping both ways, the
// ring spawn's geometry (30 bots: 24 at 600, 6 at 800 60 degrees apart), the
// jittered respawn with its 32-bit hash, the bot size draw at its ends, the
// mode setters that ignore other values, the visibility cycle, the leap
// gate, the wall tilt, the fallback seek's step and the marking of swarm bots.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "swarmtest.h"
#include "swarmtest_internal.h"
#include "system.h"

namespace {

constexpr f32 kPi = 3.14159265358979323846f;

s32 countSince(const char *text, u32 since)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && strstr(e->text, text)) {
			n++;
		}
	}
	return n;
}

struct SwarmTest : ::testing::Test {
	void SetUp() override { swarmTestResetModesForTest(); }
	void TearDown() override { swarmTestResetModesForTest(); }
};

TEST_F(SwarmTest, LadderStepsWrapBothWaysAndTheLineListsAllSizes)
{
	EXPECT_EQ(8, SWARM_TEST_CYCLE[swarmLadderStep(0, +1)]);
	EXPECT_EQ(4096, SWARM_TEST_CYCLE[swarmLadderStep(0, -1)]) << "PREV from the start";
	EXPECT_EQ(0, swarmLadderStep(22, +1));
	EXPECT_EQ(16, SWARM_TEST_CYCLE[swarmLadderStep(swarmLadderStep(0, +1), +1)]);
	char line[256];
	swarmLadderLine(line, sizeof(line));
	EXPECT_STREQ("TESTSCEN.SWARM.LADDER: STEPS=23 entries=[4,8,16,32,48,64,128,256,512,768,1024,1280,1536,1792,"
				 "2048,2304,2560,2816,3072,3328,3584,3840,4096]",
		line);
	// A short buffer is cut, never overrun.
	char small[20];
	memset(small, 'x', sizeof(small));
	swarmLadderLine(small, 16);
	EXPECT_EQ(15u, strlen(small));
	EXPECT_EQ('x', small[16]);
}

TEST_F(SwarmTest, ThirtyRingedBotsStandTwentyFourAt600AndSixAt800SixtyDegreesApart)
{
	const coord player = {{{100.0f, 50.0f, -200.0f}}};
	for (s32 i = 0; i < 30; i++) {
		const coord p = swarmRingPosition(i, 30, player);
		const f32 dx = p.x - player.x;
		const f32 dz = p.z - player.z;
		EXPECT_FLOAT_EQ(player.y, p.y);
		EXPECT_NEAR(i < 24 ? 600.0f : 800.0f, sqrtf(dx * dx + dz * dz), 0.01f) << "slot " << i;
		const f32 step = i < 24 ? 2 * kPi / 24 : 2 * kPi / 6;
		const f32 want = (f32)(i % 24) * step;
		EXPECT_NEAR(cosf(want), dx / sqrtf(dx * dx + dz * dz), 1e-4f) << "slot " << i;
		EXPECT_NEAR(sinf(want), dz / sqrtf(dx * dx + dz * dz), 1e-4f) << "slot " << i;
	}
	// Exactly two full rings: the second is spread over 24, not over 0.
	const coord last = swarmRingPosition(47, 48, player);
	EXPECT_NEAR(800.0f * cosf(23 * 2 * kPi / 24), last.x - player.x, 0.01f);
}

TEST_F(SwarmTest, JitterHashWrapsAtThirtyTwoBitsAndStaysWithin30To157)
{
	const coord player = {{{0.0f, 10.0f, 0.0f}}};
	// Slot 4095 at a late frame overflows 32 bits; the wrapped hash picks the spot.
	const u32 h = 4095u * 2654435761u + 900000u * 374761393u + 2u * 668265263u;
	const f32 angle = (f32)(h & 1023u) * 2 * kPi / 1024.0f;
	const f32 radius = (f32)((h >> 10) & 127u) + 30.0f;
	const coord p = swarmJitterPosition(4095, 900000, 2, player);
	EXPECT_NEAR(cosf(angle) * radius, p.x, 1e-3f);
	EXPECT_NEAR(sinf(angle) * radius, p.z, 1e-3f);
	EXPECT_FLOAT_EQ(10.0f, p.y);
	for (s32 slot = 0; slot < 64; slot++) {
		for (s32 j = 0; j < 3; j++) {
			const coord q = swarmJitterPosition(slot, 1234, j, player);
			const f32 r = sqrtf(q.x * q.x + q.z * q.z);
			EXPECT_GE(r, 30.0f - 1e-3f);
			EXPECT_LE(r, 157.0f + 1e-3f);
		}
	}
	// The three attempts differ.
	const coord a = swarmJitterPosition(7, 60, 0, player);
	const coord b = swarmJitterPosition(7, 60, 1, player);
	EXPECT_FALSE(a.x == b.x && a.z == b.z);
}

TEST_F(SwarmTest, BotSizeDrawCoversItsRangeWithFloors)
{
	struct Case {
		u32 draw;
		f32 scale;
		f32 radius;
		f32 height;
	} cases[] = {
		{0u, 0.35f, 10.0f, 64.0f},
		{0x80000000u, 0.425f, 12.0f, 78.0f},
		{0xffffffffu, 0.65f, 19.0f, 120.0f},
	};
	for (const Case &c : cases) {
		const SwarmBotSize s = swarmBotSizeFromDraw(c.draw);
		EXPECT_NEAR(c.scale, s.scale, 1e-5f) << c.draw;
		EXPECT_FLOAT_EQ(c.radius, s.radius) << c.draw;
		EXPECT_FLOAT_EQ(c.height, s.height) << c.draw;
	}
}

TEST_F(SwarmTest, ModeSettersIgnoreOtherValues)
{
	EXPECT_EQ(SWARM_TEAMS_SIMS_VS_PLAYERS, swarmTestGetTeamMode());
	EXPECT_EQ(SWARM_SPAWN_RING, swarmTestGetSpawnStrategy());
	EXPECT_EQ((u32)SWARM_VIS_ALWAYS_SEE, swarmTestGetVisMode());
	swarmTestSetTeamMode(1);
	swarmTestSetTeamMode(2);
	swarmTestSetTeamMode(-1);
	EXPECT_EQ(SWARM_TEAMS_TWO_TEAMS_PLUS_PLAYER, swarmTestGetTeamMode());
	swarmTestSetTeamMode(0);
	EXPECT_EQ(SWARM_TEAMS_SIMS_VS_PLAYERS, swarmTestGetTeamMode());
	swarmTestSetSpawnStrategy(1);
	swarmTestSetSpawnStrategy(5);
	EXPECT_EQ(SWARM_SPAWN_VOLUME, swarmTestGetSpawnStrategy());
}

TEST_F(SwarmTest, VisibilityCyclesThroughItsThreeModesWithALine)
{
	const u32 since = sysLogEntryGetSequence();
	swarmTestCycleVisMode();
	EXPECT_EQ((u32)SWARM_VIS_INVISIBLE, swarmTestGetVisMode());
	EXPECT_EQ(1, countSince("TESTSCEN.SWARM: visibility mode -> INVISIBLE", since));
	swarmTestCycleVisMode();
	EXPECT_EQ((u32)SWARM_VIS_NORMAL, swarmTestGetVisMode());
	EXPECT_EQ(1, countSince("TESTSCEN.SWARM: visibility mode -> NORMAL", since));
	swarmTestCycleVisMode();
	EXPECT_EQ((u32)SWARM_VIS_ALWAYS_SEE, swarmTestGetVisMode());
	EXPECT_EQ(1, countSince("TESTSCEN.SWARM: visibility mode -> ALWAYS_SEE", since));
}

TEST_F(SwarmTest, LeapGateSpansByCountAndGrantsAtMost24AFrame)
{
	// 200 bots: span 16; slot 5 may try only where (5 + frame) mod 16 is 0.
	EXPECT_EQ(0, swarmSkjumpStartAllowed(5, 100, 200));
	EXPECT_EQ(1, swarmSkjumpStartAllowed(5, 107, 200));
	EXPECT_EQ(0, swarmSkjumpStartAllowed(5, 115, 200));
	EXPECT_EQ(1, swarmSkjumpStartAllowed(5, 123, 200));
	struct Case {
		s32 count;
		s32 span;
	} spans[] = {{16, 4}, {17, 8}, {128, 8}, {129, 16}};
	for (const Case &c : spans) {
		swarmTestResetModesForTest();
		EXPECT_EQ(1, swarmSkjumpStartAllowed(c.span, 1024, c.count)) << c.count;
		EXPECT_EQ(0, swarmSkjumpStartAllowed(c.span + c.span / 2, 1024, c.count)) << c.count;
	}
	// Every 16th slot of 4096 lines up on frame 0: the 25th grant is refused, and a new frame counts afresh.
	swarmTestResetModesForTest();
	s32 granted = 0;
	for (s32 slot = 0; slot < 4096; slot += 16) {
		granted += swarmSkjumpStartAllowed(slot, 0, 4096);
	}
	EXPECT_EQ(24, granted);
	EXPECT_EQ(1, swarmSkjumpStartAllowed(15, 1, 4096));
}

TEST_F(SwarmTest, FlatGroundIsNoWallAndATiltedUpIs)
{
	const f32 flat[3] = {0.0f, 1.0f, 0.0f};
	const f32 wall[3] = {-1.0f, 0.0f, 0.0f};
	const f32 slope[3] = {0.2f, 0.96f, -0.1f};
	EXPECT_FLOAT_EQ(0.0f, swarmSurfaceHorizUp(flat));
	EXPECT_FLOAT_EQ(1.0f, swarmSurfaceHorizUp(wall));
	EXPECT_NEAR(0.3f, swarmSurfaceHorizUp(slope), 1e-6f);
}

TEST_F(SwarmTest, SeekMovesFiveUnitsAStepAndStaysWithinOne)
{
	const coord player = {{{0.0f, 0.0f, 0.0f}}};
	coord pos = {{{12.0f, 40.0f, 0.0f}}};
	coord next{};
	f32 heading = -1.0f;
	ASSERT_EQ(1, swarmSeekStep(pos, player, &next, &heading));
	EXPECT_FLOAT_EQ(7.0f, next.x);
	EXPECT_FLOAT_EQ(40.0f, next.y) << "the seek keeps the bot's height";
	EXPECT_FLOAT_EQ(0.0f, next.z);
	EXPECT_NEAR(270.0f, heading, 1e-3f) << "facing -x, turned into 0..360";
	pos = next;
	ASSERT_EQ(1, swarmSeekStep(pos, player, &next, &heading));
	EXPECT_FLOAT_EQ(2.0f, next.x);
	pos = next;
	ASSERT_EQ(1, swarmSeekStep(pos, player, &next, &heading));
	EXPECT_FLOAT_EQ(0.0f, next.x) << "the last step is the distance left";
	// Within one unit the bot stays where it is.
	const coord close = {{{0.6f, 0.0f, 0.6f}}};
	next = close;
	EXPECT_EQ(0, swarmSeekStep(close, player, &next, &heading));
	EXPECT_FLOAT_EQ(0.6f, next.x);
}

TEST_F(SwarmTest, SwarmBotsAreTheCharactersWithTheMarkBit)
{
	chrdata chr{};
	EXPECT_EQ(0, swarmTestIsSwarmChr(nullptr));
	EXPECT_EQ(0, swarmTestIsSwarmChr(&chr));
	chr.hidden = 0x100;
	EXPECT_EQ(0, swarmTestIsSwarmChr(&chr));
	chr.hidden = 0x40100;
	EXPECT_EQ(1, swarmTestIsSwarmChr(&chr));
}

} // namespace
