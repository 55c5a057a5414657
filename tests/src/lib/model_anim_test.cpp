#include <gtest/gtest.h>

#include <math.h>

#include "anim_fixture.h"
#include "lib/model.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

enum {
	ANIM_NONE,
	ANIM_TEN,        // 10 frames
	ANIM_TEN_LOOP,   // 10 frames, looping
	ANIM_LOOP30,     // 30 frames, looping
	ANIM_ABSOLUTE,   // 10 frames, absolute root positions x = 5 f
	ANIM_WALK,       // 10 frames, root step 10 forward per frame
	ANIM_THIRTY,     // 30 frames
};

AnimDesc frameless(uint16_t numframes, uint8_t flags)
{
	AnimDesc s;
	s.numframes = numframes;
	s.flags = flags;
	return s;
}

/* Ten frames of a root part (translation and rotation) with the given translation per frame. */
AnimDesc rootAnim(uint8_t flags, int (*x)(int), int (*z)(int))
{
	AnimDesc s;
	s.flags = flags;
	s.parts = {animPartTR(10, 16)};
	for (int f = 0; f < 10; f++) {
		AnimPartFrame p;
		p.trans[0] = (uint32_t)x(f) & 0x3ff;
		p.trans[2] = (uint32_t)z(f) & 0x3ff;
		s.frames.push_back({p});
	}
	return s;
}

class ModelAnim : public ::testing::Test {
protected:
	InstalledAnims anims;

	void SetUp() override
	{
		AnimSegmentBuilder b;
		b.add(AnimDesc{});
		b.add(frameless(10, 0));
		b.add(frameless(10, ANIMFLAG_LOOP));
		b.add(frameless(30, ANIMFLAG_LOOP));
		b.add(rootAnim(ANIMFLAG_ABSOLUTETRANSLATION, [](int f) { return 5 * f; }, [](int) { return 0; }));
		b.add(rootAnim(0, [](int) { return 0; }, [](int) { return 10; }));
		b.add(frameless(30, 0));
		anims.install(b);
		var8005efbc = 0;
		modelSetAnimMergingEnabled(1);
	}

	/* A position root with a held point: no character root, so no root motion. */
	static std::vector<uint8_t> plainModel()
	{
		MB b;
		b.setNumMatrices(2);
		uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		b.link(root, b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 1, 0, 1)));
		return b.bytes();
	}

	/* A character: chr info root on part 0 with one joint. */
	static std::vector<uint8_t> chrModel()
	{
		MB b;
		b.setNumMatrices(2);
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		b.link(root, b.addNode(MB::POSITION, b.addPosition(0, 10, 0, 1, 1)));
		return b.bytes();
	}
};

// [SECTION] frames

TEST_F(ModelAnim, ConstrainsOrWrapsFrames)
{
	struct Case { s32 frame; s16 anim; f32 endframe; s32 want; } cases[] = {
		{12, ANIM_TEN, -1, 9},
		{-3, ANIM_TEN, -1, 0},
		{5, ANIM_TEN, -1, 5},
		{12, ANIM_TEN_LOOP, -1, 2},
		{-3, ANIM_TEN_LOOP, -1, 7},
		{-10, ANIM_TEN_LOOP, -1, 0},
		{-20, ANIM_TEN_LOOP, -1, 0},
		{8, ANIM_TEN, 5.5f, 6},   // 5 < 8: the end frame's ceiling
		{5, ANIM_TEN, 5.5f, 5},
		{3, ANIM_NONE, -1, 0},    // no frames at all
		{-7, ANIM_NONE, -1, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(modelConstrainOrWrapAnimFrame(c.frame, c.anim, c.endframe), c.want)
			<< "frame " << c.frame << " anim " << c.anim << " end " << c.endframe;
	}

	// The character code's switch makes every animation wrap.
	var8005efbc = 1;
	EXPECT_EQ(modelConstrainOrWrapAnimFrame(12, ANIM_TEN, -1), 2);
	EXPECT_EQ(modelConstrainOrWrapAnimFrame(-3, ANIM_TEN, -1), 7);
	var8005efbc = 0;
}

TEST_F(ModelAnim, SetsFramesEitherWay)
{
	LoadedModel lm(plainModel());
	anim &a = lm.a;
	a.animnum = ANIM_THIRTY;

	a.speed = -1;
	modelSetAnimFrame(&lm.m, 5.3f);
	EXPECT_EQ(a.framea, 5);
	EXPECT_EQ(a.frameb, 4);
	EXPECT_NEAR(a.frac, -0.3f, 1e-5);
	EXPECT_NEAR(a.frame, 5.3f, 1e-5);

	a.speed = 1;
	modelSetAnimFrame(&lm.m, 5.3f);
	EXPECT_EQ(a.framea, 5);
	EXPECT_EQ(a.frameb, 6);
	EXPECT_NEAR(a.frac, 0.3f, 1e-5);
	EXPECT_NEAR(a.frame, 5.3f, 1e-5);

	// Past the end both frames are the last one: no blend.
	modelSetAnimFrame(&lm.m, 40.5f);
	EXPECT_EQ(a.framea, 29);
	EXPECT_EQ(a.frameb, 29);
	EXPECT_EQ(a.frac, 0);
	EXPECT_EQ(a.frame, 29);

	// The merge source follows its own speed and end frame.
	a.animnum2 = ANIM_TEN_LOOP;
	a.speed2 = 1;
	a.endframe2 = -1;
	modelSetAnimFrame2(&lm.m, 2, 9.25f);
	EXPECT_EQ(a.frame2a, 9);
	EXPECT_EQ(a.frame2b, 0);
	EXPECT_NEAR(a.frac2, 0.25f, 1e-6);
	EXPECT_NEAR(a.frame2, 9.25f, 1e-6);
}

TEST_F(ModelAnim, QueriesAndSettersWithoutAnimRecord)
{
	LoadedModel lm(plainModel(), false);
	model *m = &lm.m;
	EXPECT_EQ(modelGetAnimNum(m), 0);
	EXPECT_EQ(modelIsFlipped(m), 0);
	EXPECT_EQ(modelGetCurAnimFrame(m), 0);
	EXPECT_EQ(modelGetAnimEndFrame(m), 0);
	EXPECT_EQ(modelGetNumAnimFrames(m), 0);
	EXPECT_EQ(modelGetAnimSpeed(m), 1);
	EXPECT_EQ(modelGetAbsAnimSpeed(m), 1);
	EXPECT_EQ(modelGetEffectiveAnimSpeed(m), 1);
	EXPECT_EQ(modelIsAnimMerging(m), 0);
	modelSetAnimation(m, ANIM_TEN, 0, 0, 1, 10);
	modelSetAnimSpeed(m, 2, 0);
	modelTickAnim(m, 3, 1);
	modelSetAnimation(nullptr, ANIM_TEN, 0, 0, 1, 10);
}

TEST_F(ModelAnim, EndFrameIsStoredOnlyBeforeTheLast)
{
	LoadedModel lm(plainModel());
	modelSetAnimation(&lm.m, ANIM_THIRTY, 0, 0, 1, 0);
	EXPECT_EQ(modelGetAnimEndFrame(&lm.m), 29);
	modelSetAnimEndFrame(&lm.m, 29);
	EXPECT_EQ(lm.a.endframe, -1);
	modelSetAnimEndFrame(&lm.m, 28);
	EXPECT_EQ(lm.a.endframe, 28);
	EXPECT_EQ(modelGetAnimEndFrame(&lm.m), 28);
	EXPECT_EQ(modelGetNumAnimFrames(&lm.m), 30);
}

// [SECTION] ramps, merges and loops

TEST_F(ModelAnim, SpeedRampReachesItsTarget)
{
	LoadedModel lm(plainModel());
	modelSetAnimation(&lm.m, ANIM_THIRTY, 0, 0, 0, 0);
	modelSetAnimSpeed(&lm.m, 1, 10);
	modelTickAnim(&lm.m, 5, 0);
	EXPECT_NEAR(lm.a.speed, 0.5f, 1e-6);
	EXPECT_GT(lm.a.timespeed, 0);
	modelTickAnim(&lm.m, 5, 0);
	EXPECT_EQ(lm.a.speed, 1);
	EXPECT_EQ(lm.a.timespeed, 0);

	// Twenty quarter steps are five full ones.
	modelSetAnimSpeed(&lm.m, 0, 10);
	modelTickAnimQuarterSpeed(&lm.m, 20, 0);
	EXPECT_NEAR(lm.a.speed, 0.5f, 1e-6);

	// The playback rate ramps by elapsed ticks, whatever the rate.
	modelSetAnimPlaySpeed(&lm.m, 3, 4);
	modelTickAnim(&lm.m, 2, 0);
	EXPECT_NEAR(lm.a.playspeed, 2, 1e-6);
	modelTickAnim(&lm.m, 2, 0);
	EXPECT_EQ(lm.a.playspeed, 3);
	EXPECT_EQ(lm.a.timeplay, 0);
	EXPECT_NEAR(modelGetEffectiveAnimSpeed(&lm.m), lm.a.speed * 3, 1e-6);
}

TEST_F(ModelAnim, MergeFadesOutOverItsLength)
{
	LoadedModel lm(plainModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_THIRTY, 0, 3, 1, 0);
	modelSetAnimation(m, ANIM_TEN_LOOP, 0, 0, 1, 20);
	EXPECT_EQ(lm.a.animnum2, ANIM_THIRTY);
	EXPECT_EQ(lm.a.fracmerge, 1);
	EXPECT_EQ(lm.a.frame2, 3);
	EXPECT_EQ(modelIsAnimMerging(m), 0); // not advanced yet

	// A second start before the merge has advanced keeps the first source.
	modelSetAnimation(m, ANIM_TEN, 0, 0, 1, 20);
	EXPECT_EQ(lm.a.animnum2, ANIM_THIRTY);

	modelTickAnim(m, 5, 0);
	EXPECT_NEAR(lm.a.fracmerge, 0.75f, 1e-6);
	EXPECT_EQ(modelIsAnimMerging(m), 1);
	EXPECT_NEAR(lm.a.frame2, 8, 1e-5); // the source plays on at its own speed
	modelTickAnim(m, 14, 0);
	EXPECT_NEAR(lm.a.fracmerge, 0.05f, 1e-5);
	modelTickAnim(m, 1, 0);
	EXPECT_EQ(lm.a.fracmerge, 0);
	EXPECT_EQ(lm.a.animnum2, 0);
	EXPECT_EQ(lm.a.timemerge, 0);

	// At a play speed of 0 the merge does not advance.
	modelSetAnimation(m, ANIM_THIRTY, 0, 0, 1, 20);
	lm.a.playspeed = 0;
	modelTickAnim(m, 5, 0);
	EXPECT_EQ(lm.a.fracmerge, 1);
	EXPECT_EQ(lm.a.animnum2, ANIM_TEN);

	// No merge length, or no animation playing: no merge source.
	lm.a.playspeed = 1;
	modelSetAnimation(m, ANIM_TEN, 0, 0, 1, 0);
	EXPECT_EQ(lm.a.animnum2, 0);
	EXPECT_EQ(lm.a.fracmerge, 0);
}

TEST_F(ModelAnim, AbsoluteAnimationIsNeverFadedOut)
{
	LoadedModel lm(plainModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_ABSOLUTE, 0, 0, 1, 0);
	modelSetAnimation(m, ANIM_TEN, 0, 0, 1, 30);
	EXPECT_EQ(lm.a.animnum2, 0);
	EXPECT_EQ(lm.a.timemerge, 0);

	modelSetAnimation(m, ANIM_ABSOLUTE, 0, 0, 1, 0);
	modelSetAnimationWithMerge(m, ANIM_TEN, 0, 0, 1, 30, 1);
	EXPECT_EQ(lm.a.animnum2, 0);

	// Absolute into absolute merges.
	modelSetAnimation(m, ANIM_ABSOLUTE, 0, 0, 1, 0);
	modelSetAnimation(m, ANIM_ABSOLUTE, 0, 4, 1, 30);
	EXPECT_EQ(lm.a.animnum2, ANIM_ABSOLUTE);
	EXPECT_EQ(lm.a.timemerge, 30);

	// With domerge 0 the source is left as it was.
	modelSetAnimation(m, ANIM_THIRTY, 0, 0, 1, 0);
	modelSetAnimationWithMerge(m, ANIM_TEN, 0, 0, 1, 30, 0);
	EXPECT_EQ(lm.a.animnum2, 0);
}

int s_flips;
void countFlip(void)
{
	s_flips++;
}

TEST_F(ModelAnim, LoopWrapsAndMergeSourceGoesOn)
{
	for (f32 loopmerge : {0.0f, 8.0f}) {
		SCOPED_TRACE(loopmerge);
		LoadedModel lm(plainModel());
		model *m = &lm.m;
		modelSetAnimation(m, ANIM_LOOP30, 0, 28.5f, 1, 0);
		modelSetAnimLooping(m, 0, loopmerge);
		modelSetAnimFlipFunction(m, countFlip);
		s_flips = 0;

		modelTickAnim(m, 1, 0);
		EXPECT_EQ(s_flips, 1);
		EXPECT_NEAR(lm.a.frame, 0.5f, 1e-5);
		EXPECT_EQ(lm.a.looping, 1);
		if (loopmerge > 0) {
			// The merge source starts at the end pose and goes on to 29.5 (wrapping frame b).
			EXPECT_EQ(lm.a.animnum2, ANIM_LOOP30);
			EXPECT_EQ(lm.a.frame2a, 29);
			EXPECT_EQ(lm.a.frame2b, 0);
			EXPECT_NEAR(lm.a.frac2, 0.5f, 1e-5);
		} else {
			EXPECT_EQ(lm.a.animnum2, 0);
		}

		modelTickAnim(m, 1, 0);
		EXPECT_EQ(s_flips, 1);
		EXPECT_NEAR(lm.a.frame, 1.5f, 1e-5);
		EXPECT_EQ(lm.a.framea, 1);
		EXPECT_EQ(lm.a.frameb, 2);
		if (loopmerge > 0) {
			EXPECT_EQ(lm.a.frame2a, 0); // 30.5 wraps in a looping animation
			EXPECT_NEAR(lm.a.frac2, 0.5f, 1e-5);
			EXPECT_NEAR(lm.a.fracmerge, 7.0f / 8, 1e-6);
		}
	}

	// The same two steps in one tick.
	LoadedModel lm(plainModel());
	modelSetAnimation(&lm.m, ANIM_LOOP30, 0, 28.5f, 1, 0);
	modelSetAnimLooping(&lm.m, 0, 0);
	modelSetAnimFlipFunction(&lm.m, countFlip);
	s_flips = 0;
	modelTickAnim(&lm.m, 2, 0);
	EXPECT_EQ(s_flips, 1);
	EXPECT_NEAR(lm.a.frame, 1.5f, 1e-5);
}

TEST_F(ModelAnim, LoopKeepsEndFrameAndSpeedRamp)
{
	LoadedModel lm(plainModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_THIRTY, 0, 18, 1, 0);
	modelSetAnimLooping(m, 10, 0);
	modelSetAnimEndFrame(m, 20);
	modelSetAnimSpeed(m, 2, 100);
	modelTickAnim(m, 3, 0);
	// 18 -> 19.01 -> 20.03 wraps to 10.03 -> 11.06: the ramp runs on through the wrap.
	EXPECT_NEAR(lm.a.frame, 11.06f, 1e-4);
	EXPECT_EQ(lm.a.endframe, 20);
	EXPECT_EQ(lm.a.timespeed, 100);
	EXPECT_NEAR(lm.a.elapsespeed, 3, 1e-6);

	// Backwards the loop runs from the end frame down to the loop frame.
	modelSetAnimation(m, ANIM_THIRTY, 0, 11, -1, 0);
	modelSetAnimLooping(m, 10, 0);
	modelSetAnimEndFrame(m, 20);
	modelTickAnim(m, 2, 0);
	EXPECT_NEAR(lm.a.frame, 19, 1e-5); // 10 reached: restart at 20, then 19
}

TEST_F(ModelAnim, SpeedAutoAimsAtTheTargetFrame)
{
	LoadedModel lm(plainModel());
	modelSetAnimation(&lm.m, ANIM_THIRTY, 0, 25, 0, 0);
	modelSetAnimSpeedAuto(&lm.m, 5, 10); // 10 frames on through the end
	EXPECT_NEAR(lm.a.newspeed, 2, 1e-6);
	EXPECT_EQ(lm.a.timespeed, 10);
	modelSetAnimSpeedAuto(&lm.m, 28, 0); // no ramp length: left alone
	EXPECT_EQ(lm.a.timespeed, 10);
}

// [SECTION] root motion

TEST_F(ModelAnim, StartingMidFramePreservesTheRoot)
{
	LoadedModel lm(chrModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_TEN, 0, 0, 1, 0);

	modelrwdata_chrinfo *chr = lm.chr();
	chr->pos = {{{100, 7, -20}}};
	chr->ground = 2;
	chr->yrot = 1.0f;

	modelSetAnimation(m, ANIM_WALK, 0, 3.4f, 1, 0);
	EXPECT_NEAR(lm.a.frac, 0.4f, 1e-5);
	EXPECT_EQ(chr->unk01, 1);
	modelUpdateInfo(m);
	EXPECT_NEAR(chr->pos.x, 100, 1e-3);
	EXPECT_NEAR(chr->pos.y, 7, 1e-3);
	EXPECT_NEAR(chr->pos.z, -20, 1e-3);
	EXPECT_NEAR(chr->yrot, 1.0f, 1e-5);
}

TEST_F(ModelAnim, WalkingCrossesFramesAlongTheFacing)
{
	struct Case { f32 yrot, dx, dz; } cases[] = {
		{0, 0, 30},
		{1.5707963f, 30, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.yrot);
		LoadedModel lm(chrModel());
		model *m = &lm.m;
		modelrwdata_chrinfo *chr = lm.chr();
		chr->yrot = c.yrot;
		modelSetAnimation(m, ANIM_WALK, 0, 0, 1, 0);

		modelTickAnim(m, 3, 1);
		EXPECT_EQ(lm.a.framea, 3);
		EXPECT_EQ(lm.a.frac, 0);
		modelUpdateInfo(m);
		EXPECT_NEAR(chr->pos.x, c.dx, 1e-2);
		EXPECT_NEAR(chr->pos.z, c.dz, 1e-2);

		// Half a frame further: halfway to the next stored step.
		modelTickAnimQuarterSpeed(m, 2, 1);
		EXPECT_NEAR(lm.a.frac, 0.5f, 1e-5);
		modelUpdateInfo(m);
		EXPECT_NEAR(chr->pos.x, c.dx * 35 / 30, 1e-2);
		EXPECT_NEAR(chr->pos.z, c.dz * 35 / 30, 1e-2);
	}
}

TEST_F(ModelAnim, AbsoluteAnimationTakesTheRootFromItsFrames)
{
	LoadedModel lm(chrModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_ABSOLUTE, 0, 2, 1, 0);
	modelrwdata_chrinfo *chr = lm.chr();
	EXPECT_EQ(chr->unk34.x, 10);
	EXPECT_EQ(chr->unk01, 0);

	modelTickAnim(m, 3, 1);
	EXPECT_EQ(lm.a.framea, 5);
	EXPECT_EQ(lm.a.frameb, 6);
	EXPECT_EQ(chr->unk34.x, 25);
	EXPECT_EQ(chr->unk24.x, 30);
	EXPECT_EQ(chr->unk01, 1);
	modelUpdateInfo(m);
	EXPECT_EQ(chr->pos.x, 25);
}

TEST_F(ModelAnim, BackwardMergeMeetsTheRequestedSourceFrame)
{
	LoadedModel lm(chrModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_THIRTY, 0, 6, -1, 0);  // a backward animation becomes the merge source
	modelSetAnimation(m, ANIM_WALK, 0, 8, -1, 10);
	ASSERT_EQ(lm.a.animnum2, ANIM_THIRTY);
	EXPECT_EQ(lm.a.frame2a, 6);
	EXPECT_EQ(lm.a.frame2b, 5); // copied from the backward pass

	struct Case { f32 cur2, end2; } cases[] = {
		{6.0f, 5.3f},   // crosses a boundary backwards
		{5.3f, 5.1f},   // within one frame
		{5.1f, 7.75f},  // the source running forwards while the animation runs backwards
	};
	f32 cur = 8;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.end2);
		modelSetAnimFrame2WithChrStuff(m, cur, cur - 0.5f, c.cur2, c.end2);
		cur -= 0.5f;
		f32 shown = lm.a.frame2a + lm.a.frac2 * (lm.a.frame2b - lm.a.frame2a);
		EXPECT_NEAR(shown, c.end2, 1e-5);
		EXPECT_NEAR(lm.a.frame2, c.end2, 1e-5);
		EXPECT_GE(lm.a.frac2, 0);
		EXPECT_LT(lm.a.frac2, 1);
	}

	// The playing animation itself meets its frame as well.
	f32 shown = lm.a.framea + lm.a.frac * (lm.a.frameb - lm.a.framea);
	EXPECT_NEAR(shown, 6.5f, 1e-5);
	EXPECT_NEAR(lm.a.frame, 6.5f, 1e-5);
}

TEST_F(ModelAnim, CopyForMergeKeepsTheRootHeights)
{
	LoadedModel lm(chrModel());
	model *m = &lm.m;
	modelSetAnimation(m, ANIM_WALK, 0, 2, 1, 0);
	modelrwdata_chrinfo *chr = lm.chr();
	chr->unk34.y = 3;
	chr->unk24.y = 4;
	modelCopyAnimForMerge(m, 5);
	EXPECT_EQ(chr->unk02, 1);
	EXPECT_EQ(chr->unk4c.y, 3);
	EXPECT_EQ(chr->unk40.y, 4);
	EXPECT_EQ(lm.a.animnum2, ANIM_WALK);

	LoadedModel other(chrModel());
	modelCopyAnimData(m, &other.m);
	EXPECT_EQ(other.a.animnum, ANIM_WALK);
	EXPECT_EQ(other.a.animnum2, ANIM_WALK);
}

} // namespace
