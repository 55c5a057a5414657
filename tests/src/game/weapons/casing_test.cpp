// Casings in flight and the shot beam slots: the trapezoid fall, the spin
// once per 240th, landing with at most one click per cooldown, a paused
// frame, and the stage reset.
#include <gtest/gtest.h>

#include <string.h>

#include "game/bgun_mem.h"
#include "game/gunfx.h"
#include "gunmem_fixture.h"
#include "weapon_player_test.h"

using namespace gunmemfix;

namespace {

class Casings : public qvtest::WeaponTest {
protected:
	modeldef m_Def = {};

	void SetUp() override
	{
		WeaponTest::SetUp();
		casingsReset();
		g_Sounds.clear();
	}
	void TearDown() override
	{
		// The slots point at this fixture's model, which goes with it: later tests draw the casings.
		casingsReset();
		WeaponTest::TearDown();
	}
	void frame(s32 lvupdate240)
	{
		g_Vars.lvupdate240 = lvupdate240;
		g_Vars.lvupdate60freal = lvupdate240 / 4.0f;
		casingsTick();
	}
	casing &spawn(s32 i, f32 y, f32 ground)
	{
		casing &c = g_Casings[i];
		c = {};
		c.pos.y = y;
		c.ground = ground;
		c.speed.x = 2.0f;
		for (s32 k = 0; k < 3; k++) {
			c.rot[k][k] = 4096;
		}
		// A quarter turn about z per 240th.
		c.rotspeed[0][1] = 4096;
		c.rotspeed[1][0] = -4096;
		c.rotspeed[2][2] = 4096;
		c.modeldef = &m_Def;
		g_CasingsActive = 1;
		return c;
	}
};

TEST_F(Casings, FallsByTheTrapezoidRuleAndTurnsOncePer240th)
{
	casing &c = spawn(0, 100.0f, 0.0f);
	frame(8); // two 60ths
	EXPECT_NEAR(c.speed.y, -2 * 0.2777778f, 1e-5f);
	EXPECT_NEAR(c.pos.y, 100.0f - 2 * 0.2777778f, 1e-4f);
	EXPECT_NEAR(c.pos.x, 4.0f, 1e-5f);
	// Eight quarter turns: back where it started.
	EXPECT_EQ(c.rot[0][0], 4096);
	frame(2); // two quarter turns: half a turn
	EXPECT_NEAR(c.rot[0][0], -4096, 1);
	EXPECT_NEAR(c.rot[1][1], -4096, 1);
	EXPECT_NEAR(c.rot[2][2], 4096, 1);
	EXPECT_EQ(c.modeldef, &m_Def);
	EXPECT_TRUE(g_Sounds.empty());
}

TEST_F(Casings, BurstLandingInOneFramePlaysOneSound)
{
	for (s32 i = 0; i < 10; i++) {
		spawn(i, 0.1f, 0.0f);
	}
	frame(4);
	for (s32 i = 0; i < 10; i++) {
		EXPECT_EQ(g_Casings[i].modeldef, nullptr) << i;
	}
	ASSERT_EQ(g_Sounds.size(), 1u);
	EXPECT_EQ(g_Sounds[0], 32849);
	EXPECT_EQ(var8009d0d8, 20);
	frame(4); // nothing alive: the table is skipped, the cooldown still falls
	EXPECT_EQ(g_CasingsActive, 0);
	EXPECT_EQ(var8009d0d8, 16);
}

TEST_F(Casings, PausedFrameNeitherMovesNorLandsNorSounds)
{
	casing &c = spawn(0, 0.0001f, 0.0f);
	casing before = c;
	frame(0);
	EXPECT_EQ(memcmp(&c, &before, sizeof(c)), 0);
	EXPECT_TRUE(g_Sounds.empty());
	EXPECT_EQ(g_CasingsActive, 1);
}

TEST_F(Casings, StageResetLeavesNoCasingNoBusyBeamSlotAndNoKills)
{
	spawn(3, 10.0f, 0.0f);
	for (s32 i = 0; i < BGUN_MAX_FIRESLOTS; i++) {
		EXPECT_EQ(bgunAllocateFireslot(), i);
	}
	EXPECT_EQ(bgunAllocateFireslot(), -1);
	EXPECT_EQ(bgunFreeFireslot(7), -1);
	EXPECT_EQ(bgunAllocateFireslot(), 7);
	EXPECT_EQ(bgunFreeFireslot(99), -1);
	EXPECT_EQ(bgunGetFireslotBeam(20), nullptr);
	g_Vars.killcount = 5;
	g_Vars.knockoutcount = 2;

	casingsReset();
	EXPECT_EQ(g_Casings[3].modeldef, nullptr);
	EXPECT_EQ(g_CasingsActive, 0);
	EXPECT_EQ(g_Vars.killcount, 0);
	EXPECT_EQ(g_Vars.knockoutcount, 0u);
	EXPECT_EQ(bgunAllocateFireslot(), 0);
	EXPECT_EQ(g_Fireslots[0].beam.age, -1);
}

} // namespace
