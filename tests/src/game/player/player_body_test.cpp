// The third-person body on the movement fixture's stage and the character
// fixture's catalog: a match body is made from the catalog (a body of 501
// parts is refused for body 86 with head 4), the heights follow the body
// and head (a counter-op opponent's eye at most 159, 13 above the eye
// without a head, never above the tallest pair), and leaving the view
// removes the body in solo play only.
#include <gtest/gtest.h>

#include "bmove_fixture.h"
#include "game/player_body.h"
#include "game/player_tick.h"
#include "lib/vars.h"
#include "log_fixture.h"

namespace {

using qvtest::BmoveWorld;
using qvtest::chrStageBodies;
using qvtest::chrStageBodySources;
using qvtest::chrStageHeads;

struct BodyCase {
	const char *name;
	bool complete;    // the chosen body (0) has its head built in
	s32 parts;        // parts of the chosen body's model (0: as built)
	u16 height;       // the chosen body's height
	bool counterop;   // the player is the counter-op opponent
	s32 bodynum, headnum;
	f32 eye, head;
};

void PrintTo(const BodyCase &c, std::ostream *os)
{
	*os << c.name;
}

class PlayerBody : public ::testing::TestWithParam<BodyCase> {
protected:
	BmoveWorld w;

	void SetUp() override
	{
		// Body 86 with head 4 is the fallback; body 91 with head 8 the tallest pair.
		w.stage.addBody(86, true, false);
		w.stage.addBody(91, true, false);
		w.stage.addHead(4, 0);
		w.stage.addHead(8, 0);
		chrStageBodies()[86].height = 170;
		chrStageBodies()[91].height = 190;
		chrStageHeads()[4].height = 20;
		chrStageHeads()[8].height = 25;
		w.p->prop->chr = nullptr;
		w.p->haschrbody = 0;
		g_Vars.mplayerisrunning = 1;
	}

	void TearDown() override
	{
		g_Vars.mplayerisrunning = 0;
		g_Vars.antiplayernum = -1;
		g_Vars.varek = w.p;
	}
};

TEST_P(PlayerBody, MatchBodyFromTheCatalogWithItsHeights)
{
	const BodyCase &c = GetParam();
	chrStageBodies()[0].unk00_01 = c.complete;
	chrStageBodies()[0].height = c.height;
	if (c.parts) {
		chrStageBodySources()[0]->numparts = (s16)c.parts;
	}
	if (c.counterop) {
		// The opponent is another player than the main one.
		g_Vars.antiplayernum = 0;
		g_Vars.varek = nullptr;
	}
	const LogMark mark;
	playerTickChrBody();

	ASSERT_EQ(1, w.p->haschrbody);
	ASSERT_NE(nullptr, w.p->prop->chr);
	ASSERT_NE(nullptr, w.p->model00d4);
	EXPECT_EQ(PROPTYPE_PLAYER, w.p->prop->type);
	EXPECT_EQ(c.bodynum, w.p->prop->chr->bodynum);
	EXPECT_EQ(c.headnum, w.p->prop->chr->headnum);
	EXPECT_FLOAT_EQ(c.eye, w.p->vv_eyeheight);
	EXPECT_FLOAT_EQ(c.eye, w.p->vv_height);
	EXPECT_FLOAT_EQ(c.head, w.p->vv_headheight);
	EXPECT_EQ(c.parts > 500 ? 1u : 0u, mark.count("PLAYER: bodymodeldef bad (multi) for bodynum=0"));

	// A match keeps the body when the view returns to the eye.
	playerRemoveChrBody();
	EXPECT_EQ(1, w.p->haschrbody);
	EXPECT_NE(nullptr, w.p->model00d4);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerBody,
	::testing::Values(
		BodyCase{"CompleteBodyHeadThirteenAboveTheEye", true, 0, 180, false, 0, -1, 180, 193},
		BodyCase{"FiveHundredAndOnePartsFallBackToBody86", true, 501, 180, false, 86, 4, 170, 190},
		BodyCase{"CounterOpOpponentEyeAtMost159", true, 0, 180, true, 0, -1, 159, 172},
		BodyCase{"HeadNeverAboveTheTallestPair", true, 0, 210, false, 0, -1, 210, 215}),
	[](const ::testing::TestParamInfo<BodyCase> &i) { return std::string(i.param.name); });

TEST_F(PlayerBody, SoloRemovalDropsTheBodyAndItsGunMemory)
{
	g_Vars.mplayerisrunning = 0;
	w.p->haschrbody = 1;
	w.p->gunmem2 = reinterpret_cast<u8 *>(w.p);
	playerRemoveChrBody();
	EXPECT_EQ(0, w.p->haschrbody);
	EXPECT_EQ(nullptr, w.p->model00d4);
	EXPECT_EQ(nullptr, w.p->gunmem2);
}

} // namespace

namespace {

class PlayerBodyFrame : public ::testing::Test {
protected:
	BmoveWorld w;

	void SetUp() override
	{
		w.p->prop->chr = nullptr;
		w.p->haschrbody = 0;
		g_Vars.mplayerisrunning = 1;
		chrStageBodies()[0].unk00_01 = 1;
		playerTickChrBody();
		ASSERT_NE(nullptr, w.p->prop->chr);
	}

	void TearDown() override { g_Vars.mplayerisrunning = 0; }
};

TEST_F(PlayerBodyFrame, SeenFromOutsideTheBodyFollowsTheViewAndFallsBackToTheFirstPersonMuzzle)
{
	chrdata *chr = w.p->prop->chr;
	w.p->cameramode = 2;
	w.p->vv_theta = 90;
	w.p->angleoffset = 0;
	w.p->hands[0].muzzlepos = {{{11, 22, 33}}};
	w.p->hands[1].muzzlepos = {{{44, 55, 66}}};
	g_Vars.lvframenum = 10;
	w.p->chrmuzzlelast[0] = 9; // seen last frame: kept
	w.p->chrmuzzlelastpos[0] = {{{1, 2, 3}}};
	w.p->chrmuzzlelast[1] = 5; // not seen for frames: the first-person muzzle
	const coord before = w.p->prop->pos;
	g_Vars.currentplayerindex = 0;

	playerTickThirdPerson(w.p->prop);

	EXPECT_EQ(ACT_VAREKMULTI, chr->actiontype);
	EXPECT_TRUE(chr->hidden & 0x800) << "the body is ticked once per frame";
	EXPECT_FLOAT_EQ(1, w.p->chrmuzzlelastpos[0].x);
	EXPECT_FLOAT_EQ(44, w.p->chrmuzzlelastpos[1].x);
	EXPECT_FLOAT_EQ(66, w.p->chrmuzzlelastpos[1].z);
	EXPECT_FLOAT_EQ(before.x, w.p->prop->pos.x) << "the prop keeps its place";
	EXPECT_FLOAT_EQ(before.z, w.p->prop->pos.z);
}

TEST_F(PlayerBodyFrame, AtTheEyeTheBodyTakesThePlayersGround)
{
	chrdata *chr = w.p->prop->chr;
	w.p->cameramode = 0;
	w.p->vv_ground = 12;
	w.p->vv_manground = 14;
	w.p->prop->flags |= PROPFLAG_ONSCREEN;
	EXPECT_EQ(0, playerTickThirdPerson(w.p->prop));
	EXPECT_FLOAT_EQ(12, chr->ground);
	EXPECT_FLOAT_EQ(14, chr->manground);
	EXPECT_NEAR(140, chr->sumground, 0.001);
	EXPECT_FALSE(w.p->prop->flags & PROPFLAG_ONSCREEN);
}

} // namespace
