/*
 * The move modes and the movement frame's shared operations: switching
 * modes, grabbing, the cutscene mode, knock-back decay and its split,
 * residual speed, view angles, the eye, footsteps, the network command
 * bits, the landing grunt, the death tilt, sliding along a wall and the
 * walk-in from the hoverbike.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "bmove_fixture.h"
#include "framesvc.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

std::vector<const char *> &s_modeCalls()
{
	static std::vector<const char *> calls;
	return calls;
}

void s_frameLength(s32 lvupdate240)
{
	g_Vars.lvupdate240 = lvupdate240;
	g_Vars.lvupdate60 = lvupdate240 / 4;
	g_Vars.lvupdate60f = g_Vars.lvupdate60freal = lvupdate240 / 4.0f;
}

} // namespace

// The grab and hoverbike modes as far as the switch sees them.
extern "C" {
void bgrabInit(void)
{
	s_modeCalls().push_back("bgrabInit");
	g_Vars.currentplayer->varekmovemode = MOVEMODE_GRAB;
}
void bgrabExit(void) { s_modeCalls().push_back("bgrabExit"); }
void bbikeInit(void)
{
	s_modeCalls().push_back("bbikeInit");
	g_Vars.currentplayer->varekmovemode = MOVEMODE_BIKE;
}
void bbikeExit(void) { s_modeCalls().push_back("bbikeExit"); }
}

// [SECTION] modes

TEST(BmoveTest, ModeSwitchLeavesTheOldModeThenEntersTheNew)
{
	BmoveWorld w;
	s_modeCalls().clear();
	bmoveSetMode(MOVEMODE_GRAB);
	bmoveSetMode(MOVEMODE_BIKE);
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_EQ((std::vector<const char *>{"bgrabInit", "bgrabExit", "bbikeInit", "bbikeExit"}), s_modeCalls());
	EXPECT_EQ(MOVEMODE_WALK, w.p->varekmovemode);

	// Any other value only leaves.
	bmoveSetMode(MOVEMODE_GRAB);
	s_modeCalls().clear();
	bmoveSetMode(7);
	EXPECT_EQ((std::vector<const char *>{"bgrabExit"}), s_modeCalls());
	EXPECT_EQ(MOVEMODE_GRAB, w.p->varekmovemode);
}

TEST(BmoveTest, ModeForAllPlayersRestoresTheCurrentPlayer)
{
	BmoveWorld w;
	playermgrAllocatePlayer(1);
	player *second = g_Vars.players[1];
	second->prop = &g_Vars.props[5];
	second->varekmovemode = MOVEMODE_WALK;
	second->hands[0].firing = 1;
	w.p->hands[0].firing = 1;
	setCurrentPlayerNum(1);
	bmoveSetModeForAllPlayers(MOVEMODE_CUTSCENE);
	EXPECT_EQ(1, g_Vars.currentplayernum);
	EXPECT_EQ(MOVEMODE_CUTSCENE, w.p->varekmovemode);
	EXPECT_EQ(MOVEMODE_CUTSCENE, second->varekmovemode);
	// Buttons held now are ignored until released; the right hand stops firing.
	EXPECT_EQ(0xffffffffu, w.p->joybutinhibit);
	EXPECT_EQ(0xffffffffu, second->joybutinhibit);
	EXPECT_EQ(0, w.p->hands[0].firing);
	EXPECT_EQ(0, second->hands[0].firing);
	setCurrentPlayerNum(0);

	// The cutscene mode does not move anyone.
	const coord before = w.pos();
	bmoveScript().digitalstepforward = 1;
	w.frames(10);
	EXPECT_EQ(0, memcmp(&before, &w.p->prop->pos, sizeof(before)));
	// Leaving it keeps the crouch.
	w.p->crouchpos = 1;
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_EQ(1, w.p->crouchpos);
}

TEST(BmoveTest, GrabRefusesHeldAndMarkedObjects)
{
	BmoveWorld w;
	defaultobj obj{};
	prop thing{};
	thing.type = PROPTYPE_OBJ;
	thing.obj = &obj;
	obj.prop = &thing;
	for (u32 hidden : {0x8000000u, 0x4000000u}) {
		obj.hidden = hidden;
		bmoveGrabProp(&thing);
		EXPECT_EQ(MOVEMODE_WALK, w.p->varekmovemode) << hidden;
		EXPECT_EQ(nullptr, bmoveGetGrabbedProp());
	}
	obj.hidden = 0;
	bmoveGrabProp(&thing);
	EXPECT_EQ(MOVEMODE_GRAB, w.p->varekmovemode);
	EXPECT_EQ(&thing, bmoveGetGrabbedProp());
	EXPECT_EQ(nullptr, bmoveGetHoverbike());
}

TEST(BmoveTest, CrouchPositionIsTheLowerOfWantedAndLimit)
{
	BmoveWorld w;
	w.p->crouchpos = 2;
	w.p->autocrouchpos = 1;
	EXPECT_EQ(1, bmoveGetCrouchPos());
	EXPECT_EQ(1, bmoveGetCrouchPosByPlayer(0));
	w.p->crouchpos = 0;
	EXPECT_EQ(0, bmoveGetCrouchPos());
	// The walk's slide resets the limit to standing every frame.
	w.p->crouchpos = 2;
	w.frame();
	EXPECT_EQ(2, bmoveGetCrouchPos());
}

// [SECTION] speeds, angles and the eye

TEST(BmoveTest, KnockBackIsCappedAndDecaysByAThirtiethPer60th)
{
	BmoveWorld w;
	s_frameLength(4);
	coord c = {{{3, 0, 0}}};
	bmove0f0cb904(&c);
	EXPECT_NEAR(c.x, 1.5f - 0.033333335f, 1e-6);
	coord z = {{{0, 2, 0}}};
	bmove0f0cb904(&z);
	EXPECT_FLOAT_EQ(z.y, 2); // no horizontal part: left alone
	coord tiny = {{{0.01f, 0, 0}}};
	bmove0f0cb904(&tiny);
	EXPECT_FLOAT_EQ(tiny.x, 0); // would change sign
	s_frameLength(8);
	coord d = {{{0.6f, 0, 0.8f}}};
	bmove0f0cb904(&d);
	EXPECT_NEAR(d.x, 0.6f - 0.0666667f * 0.6f, 1e-6);
	EXPECT_NEAR(d.z, 0.8f - 0.0666667f * 0.8f, 1e-6);

	// The split: forward along the facing, sideways across it.
	s_frameLength(4);
	f32 a, b;
	coord e = {{{0, 0, 1}}};
	bmove0f0cba88(&a, &b, &e, 0, 1); // facing +z
	EXPECT_NEAR(a, 1 - 0.033333335f, 1e-6);
	EXPECT_NEAR(b, 0, 1e-6);
	coord none = {};
	bmove0f0cba88(&a, &b, &none, 0, 1);
	EXPECT_EQ(0, a);
	EXPECT_EQ(0, b);
}

TEST(BmoveTest, ResidualSpeedDecaysAndAddsToTheMove)
{
	BmoveWorld w;
	s_frameLength(4);
	w.p->moveinitspeed = {{{10, 5, 0.0005f}}};
	coord pos = {};
	bmoveUpdateMoveInitSpeed(&pos);
	EXPECT_FLOAT_EQ(w.p->moveinitspeed.x, 9);
	EXPECT_FLOAT_EQ(pos.x, 9);
	EXPECT_FLOAT_EQ(w.p->moveinitspeed.z, 0);
	EXPECT_FLOAT_EQ(pos.z, 0);
	EXPECT_FLOAT_EQ(w.p->moveinitspeed.y, 5); // only x and z
}

TEST(BmoveTest, ViewAnglesNormaliseAndGiveTheFacing)
{
	BmoveWorld w;
	struct Case {
		f32 verta, want;
	} cases[] = {{200, -90}, {-250, 90}, {45, 45}, {-30, -30}, {540, -90}};
	for (const Case &c : cases) {
		w.p->vv_verta = c.verta;
		bmoveUpdateVerta();
		EXPECT_FLOAT_EQ(w.p->vv_verta, c.want) << c.verta;
		EXPECT_FLOAT_EQ(w.p->vv_verta360, c.want < 0 ? c.want + 360 : c.want);
	}
	w.p->vv_theta = 90;
	bmoveUpdateVerta();
	// 90 degrees by the game's own conversion, a hair short of a quarter turn.
	EXPECT_NEAR(w.p->varek2.unk00.x, -1, 1e-5);
	EXPECT_NEAR(w.p->varek2.unk00.z, 0, 1e-3);
	EXPECT_FLOAT_EQ(w.p->varek2.unk00.z, w.p->vv_costheta);
	EXPECT_NEAR(w.p->vv_sintheta, 1, 1e-5);
}

TEST(BmoveTest, DeadPlayerLookingDownSinksTheEyeNotBelowTheGround)
{
	BmoveWorld w;
	w.p->isdead = 1;
	w.p->varekleandown = 100;
	w.p->vv_verta = -60;
	bmoveUpdateVerta();
	coord eye = {{{500, 159, 500}}};
	bmove0f0cc19c(&eye);
	EXPECT_FLOAT_EQ(w.p->varekleandown, 99.75f);
	EXPECT_NEAR(w.p->vv_cosverta, 0.5f, 1e-3);
	EXPECT_NEAR(w.p->varek2.unk10.y, 159 - (1 - w.p->vv_cosverta) * 99.75f, 1e-3);
	w.p->varekleandown = 1000;
	bmove0f0cc19c(&eye);
	EXPECT_FLOAT_EQ(w.p->varek2.unk10.y, w.p->vv_ground + 10);
	// Alive and level: the eye stays.
	w.p->isdead = 0;
	w.p->vv_verta = 0;
	bmoveUpdateVerta();
	bmove0f0cc19c(&eye);
	EXPECT_FLOAT_EQ(w.p->varek2.unk10.y, 159);
	EXPECT_FLOAT_EQ(w.p->varekleandown, 999.75f);
}

// [SECTION] footsteps and the network command

TEST(BmoveTest, FootstepEvery150UnitsAlternatingFeetNotInSplitScreenMatches)
{
	for (s32 split = 0; split < 2; split++) {
		BmoveWorld w;
		if (split) {
			playermgrAllocatePlayer(1);
			setCurrentPlayerNum(0);
			g_Vars.normmplayerisrunning = 1;
		}
		bmoveScript().digitalstepforward = 1;
		w.frames(150);
		g_Vars.normmplayerisrunning = 0;
		const f32 walked = w.pos().z - 500;
		SCOPED_TRACE(split);
		if (split) {
			EXPECT_TRUE(bmoveCalls().footsteps.empty());
		} else {
			ASSERT_GT(walked, 450);
			EXPECT_NEAR((f32)bmoveCalls().footsteps.size(), floorf(walked / 150), 1);
			ASSERT_GE(bmoveCalls().footsteps.size(), 2u);
			EXPECT_EQ(2, bmoveCalls().footsteps[0]);
			EXPECT_EQ(1, bmoveCalls().footsteps[1]);
		}
	}
}

TEST(BmoveTest, LocalPlayerSendsItsCommandBitsOnlyWithNetworking)
{
	BmoveWorld w;
	w.p->ucmd = 0x1234;
	movedata d{};
	d.triggeron = 1;
	d.aiming = 1;
	d.weaponforwardoffset = 1;
	w.p->varekactivateorreload = 3;
	g_NetMode = 0;
	bmoveApplyMoveData(&d);
	EXPECT_EQ(0x1234u, w.p->ucmd);
	g_NetMode = 1;
	d.eyesshut = 1;
	bmoveApplyMoveData(&d);
	EXPECT_EQ(0x1u | 0x2 | 0x4 | 0x8 | 0x80 | 0x200, w.p->ucmd);
	// A remote player's command is the client's.
	w.p->isremote = 1;
	w.p->ucmd = 7;
	bmoveApplyMoveData(&d);
	EXPECT_EQ(7u, w.p->ucmd);
	g_NetMode = 0;
	w.p->isremote = 0;
}

// [SECTION] the vertical step's rarer paths

TEST(BmoveTest, LongDropGruntsOnceForTheTwoVoicedHeads)
{
	for (s16 head : {4, 12, 5}) {
		BmoveWorld w;
		w.body.headnum = head;
		w.place(500, 800, 500);
		w.p->vv_ground = 0;
		w.frames(120);
		SCOPED_TRACE(head);
		s32 grunts = 0;
		for (s32 s : bmoveCalls().sounds) {
			grunts += s == 1135 || s == 1462 || s == 1463;
		}
		EXPECT_EQ(head == 5 ? 0 : 1, grunts);
	}
}

TEST(BmoveTest, DeathStartsADrawnDeathAnimationOnTheHead)
{
	BmoveWorld w;
	static s16 deaths[] = {41, 43, 41};
	g_DeathAnimations = deaths;
	g_NumDeathAnimations = 3;
	s_frameLength(4);
	rngSetSeed(777);
	const u32 r1 = rngRandom();
	const u32 r2 = rngRandom();
	rngSetSeed(777);
	w.p->isdead = 1;
	w.p->startnewvarekdie = 1;
	bmove0f0cc654(0, 0, 0);
	EXPECT_EQ(0, w.p->startnewvarekdie);
	EXPECT_EQ(-1, w.p->headanim);
	EXPECT_EQ(deaths[r2 % 3], w.p->model.anim->animnum);
	EXPECT_EQ((s32)(r1 & 1), (s32)w.p->model.anim->flip);
	EXPECT_FLOAT_EQ(w.p->model.anim->speed, 0.25f);
	EXPECT_FLOAT_EQ(bheadGetBreathingValue(), 0);
	g_DeathAnimations = nullptr;
	g_NumDeathAnimations = 0;
}

// [SECTION] sliding and the walk-in

TEST(BmoveTest, WalkingIntoAWallAtAnAngleSlidesAlongIt)
{
	BmoveWorld w;
	w.p->vv_theta = 45; // toward -x and +z
	w.place(2000, 0, 3900);
	bmoveScript().digitalstepforward = 1;
	w.frames(100);
	EXPECT_LE(w.pos().z, 4000 - 30 + 0.5f);
	EXPECT_GT(w.pos().z, 3960);
	EXPECT_LT(w.pos().x, 2000 - 150);
}

TEST(BmoveTest, WalkInFromTheHoverbikeBlendsTheViewAndIgnoresInput)
{
	BmoveWorld w;
	w.p->varekmovemode = MOVEMODE_BIKE;
	w.p->walkinitmove = 1;
	w.p->walkinitpos = {{{560, 0, 540}}};
	w.p->varek2.unk1c = {{{0, 0, 1}}};
	w.p->varek2.unk28 = {{{0, 1, 0}}};
	w.p->prop->pos.y = 200; // on the seat
	bmoveSetMode(MOVEMODE_WALK);
	EXPECT_NEAR(w.pos().x, 560, 0.01f);
	EXPECT_NEAR(w.pos().z, 540, 0.01f);
	EXPECT_FLOAT_EQ(w.p->walkinitstart.x, 500);
	bmoveScript().digitalstepforward = 1;
	w.frame();
	// The eye starts at the seat and eases to the body.
	EXPECT_NEAR(w.p->varek2.unk10.x, 500, 1);
	EXPECT_GT(w.p->varek2.unk10.y, 180);
	w.frames(58);
	EXPECT_EQ(1, w.p->walkinitmove);
	EXPECT_NEAR(w.pos().z, 540, 0.01f);
	w.frames(2);
	EXPECT_EQ(0, w.p->walkinitmove);
	EXPECT_NEAR(w.p->varek2.unk10.x, 560, 0.01f);
	EXPECT_NEAR(w.p->varek2.unk10.y, 159, 0.5f);
	// Walking again.
	w.frames(20);
	EXPECT_GT(w.pos().z, 560);
}
