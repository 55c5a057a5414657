// The third-person body's animation choice: movement kinds and speed
// factors (walk, run, backwards, crouches), the table rows, and the facing
// offset lagging the view by at most about 6 degrees per 60th up to the
// row's limit.
#include <gtest/gtest.h>

#include <math.h>

#include "game/player_body.h"

namespace {

TEST(ThirdPersonAnim, MovementGivesKindFactorAndDirection)
{
	const struct {
		const char *name;
		s32 crouch;
		f32 side, fwd, turn;
		bool canrun;
		s32 kind;
		f32 factor, target;
	} cases[] = {
		{"still", 2, 0, 0, 0.01f, true, 0, 1, 0},
		{"still, half crouch", 1, 0, 0, 0, true, 3, 1, 0},
		{"still, full crouch", 0, 0, 0, 0, true, 5, 1, 0},
		{"sideways 0.3: walk at 0.6", 2, 0.3f, 0, 0, true, 1, 0.6f, 1.5707964f},
		{"straight back: walk backwards", 2, 0, -0.3f, 0, true, 1, -0.6f, 0},
		{"fast: run", 2, 0, 0.8f, 0, true, 2, 0.8f, 0},
		{"fast without the head animation: walk", 2, 0, 0.8f, 0, false, 1, 1.2f, 0},
		{"turning on the spot walks", 2, 0, 0, 0.2f, true, 1, 0.4f, 0},
		{"full crouch walk", 0, 0, 0.3f, 0, true, 6, 0.857143f, 0},
		{"half crouch walk capped", 1, 0, 0.9f, 0, true, 4, 1.2f, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		thirdpersonmotion m;
		playerThirdPersonMotion(c.crouch, c.side, c.fwd, c.turn, c.canrun, &m);
		EXPECT_EQ(m.kind, c.kind);
		EXPECT_NEAR(m.factor, c.factor, 1e-4f);
		// The game's own arctangent is a close approximation.
		EXPECT_NEAR(m.target, c.target, 3e-3f);
	}
}

TEST(ThirdPersonAnim, TableRowsNameTheirAnimationsAndFacingLimits)
{
	const struct {
		s32 row;
		s16 anim;
		f32 speed, start, end, limit;
	} cases[] = {
		{0, 65, 0.1f, 79, 87, 1.0470308f},     {2 * 7 + 0, 106, 0.25f, 0, -1, 1.0470308f},
		{2 * 7 + 2, 89, 0.5f, -1, -1, 1.0470308f}, {1 * 7 + 6, 646, 0.45f, -1, -1, 0.5235154f},
		{3 * 7 + 0, 122, 0.1f, 32, 42, 1.0470308f}, {2 * 7 + 5, 644, 0.001f, 0, 0.1f, 0.5235154f},
	};
	for (const auto &c : cases) {
		const thirdpersonanim &r = var80070ba4[c.row];
		EXPECT_EQ(r.animnum ? r.animnum : r.animcfg->animnum, c.anim) << c.row;
		EXPECT_FLOAT_EQ(r.speed, c.speed) << c.row;
		EXPECT_FLOAT_EQ(r.startframe, c.start) << c.row;
		EXPECT_FLOAT_EQ(r.endframe, c.end) << c.row;
		EXPECT_FLOAT_EQ(r.maxoffset, c.limit) << c.row;
		// Only the empty-handed rows name their animations without a record.
		EXPECT_EQ(r.animcfg == nullptr, c.row / 7 == 2) << c.row;
	}
}

} // namespace

#include "lib/vars.h"

namespace {

TEST(ThirdPersonAnim, FacingLagsAQuarterTurnByAboutSixDegreesAFrameUpToTheRowLimit)
{
	g_Vars.lvupdate60freal = 1.0f;
	for (const f32 limit : {var80070ba4[1].maxoffset, var80070ba4[6].maxoffset}) {
		f32 off = 0.0f;
		s32 frames = 0;
		while (frames < 100) {
			const f32 next = playerThirdPersonLag(off, 1.5707964f, limit);
			EXPECT_LE(next - off, 0.10470308f + 1e-6f);
			if (next == off) {
				break;
			}
			off = next;
			frames++;
		}
		EXPECT_FLOAT_EQ(off, limit);
		EXPECT_EQ(frames, (s32)ceilf(limit / 0.10470308f - 1e-4f));
		// Back towards the view at the same rate.
		EXPECT_NEAR(playerThirdPersonLag(off, 0.0f, limit), off - 0.10470308f, 1e-6f);
	}
}

} // namespace
