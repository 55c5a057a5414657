/*
 * The cutscene, fade and title commands, each run by the interpreter from
 * an AiListBuilder list on the tick fixture's characters. The player's
 * cutscene start and fades are the test's recorders (the player library is
 * not linked here); the cutscene state and the weapons made and deleted for
 * characters are wrapped so a case can set and watch them; the stage-intro
 * skip state is the test's stand-in for the player layer's.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/vars.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {

struct Fade {
	s32 player;
	f32 colourfrac, time, frac;
	bool operator==(const Fade &) const = default;
};
struct Made {
	s32 model, weaponnum;
	u32 flags;
	bool operator==(const Made &) const = default;
};

struct Recorded {
	s32 cutsceneStarts = 0;
	s32 bodyOnStart = -1; /* the start that gives the current player its body */
	std::optional<s32> cutscene;
	std::vector<Fade> fades;
	Fade pending{};
	std::vector<s32> deleted; /* hands, in order */
	std::vector<Made> made;
};
Recorded s_Rec;

} // namespace

extern "C" {
extern s32 g_CutsceneFrameOverrun240;
u32 var8007074c;
s32 __real_playerCurrentCutsceneInProgress(void);

void playerStartCutscene(s16 animnum)
{
	(void)animnum;
	s_Rec.cutsceneStarts++;
	if (s_Rec.cutsceneStarts == s_Rec.bodyOnStart && g_Vars.currentplayer) {
		g_Vars.currentplayer->haschrbody = 1;
	}
}
void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac)
{
	EXPECT_EQ(r | g | b, 0) << "the fades are to and from black";
	s_Rec.pending = {g_Vars.currentplayernum, frac, 0, 0};
}
void playerSetFadeFrac(f32 maxfadetime, f32 frac)
{
	s_Rec.pending.time = maxfadetime;
	s_Rec.pending.frac = frac;
	s_Rec.fades.push_back(s_Rec.pending);
}
s32 __wrap_playerCurrentCutsceneInProgress(void)
{
	return s_Rec.cutscene ? *s_Rec.cutscene : __real_playerCurrentCutsceneInProgress();
}
void __wrap_weaponDeleteFromChr(chrdata *chr, s32 hand)
{
	(void)chr;
	s_Rec.deleted.push_back(hand);
}
prop *__wrap_weaponCreateForChr(chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, weaponobj *obj,
	modeldef *modeldef)
{
	(void)obj;
	(void)modeldef;
	s_Rec.made.push_back({modelnum, weaponnum, flags});
	return chr ? chr->prop : nullptr;
}
}

namespace {

class AiCutsceneCommand : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	chrdata *third = nullptr;
	player *players[2] = {};
	u8 savedOtherType = 0;

	void SetUp() override
	{
		s_Rec = Recorded();
		self = world.create(1, 0);
		other = world.create(2, 1);
		third = world.create(3, 2);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
		ASSERT_NE(third, nullptr);
		for (s32 i = 0; i < 2; i++) {
			players[i] = (player *)std::calloc(1, sizeof(player));
			players[i]->colourfadetimemax60 = -1;
			g_Vars.players[i] = players[i];
		}
		// Character 2's prop stands for player 1's body.
		players[1]->prop = other->prop;
		savedOtherType = other->prop->type;
		other->prop->type = PROPTYPE_PLAYER;
		setCurrentPlayerNum(0);
	}
	void TearDown() override
	{
		other->prop->type = savedOtherType;
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayernum = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		for (player *&p : players) {
			std::free(p);
			p = nullptr;
		}
		g_TagPtrs = nullptr;
		g_NumTags = 0;
		g_CutsceneFrameOverrun240 = 0;
		s_Rec = Recorded();
	}

	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1303);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	bool branches(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b);
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	bool steps(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 past = b.size() + 2;
		b.yield().end();
		return run(b) == past;
	}
};

// [SECTION] camera animation

TEST_F(AiCutsceneCommand, CameraAnimationRunsAgainEachTickUntilTheBodyExists)
{
	s_Rec.bodyOnStart = 3;
	AiListBuilder b;
	b.cmd(0x0111, {b16(7)}).yield().end();
	self->ailist = b.registered(1304);
	self->aioffset = 0;
	for (s32 tick = 1; tick <= 2; tick++) {
		SCOPED_TRACE(tick);
		self->sleep = 0;
		chraiExecute(self, PROPTYPE_CHR);
		EXPECT_EQ(self->aioffset, 0u) << "the owner stays at the command";
		EXPECT_EQ(self->sleep, -1);
		EXPECT_EQ(s_Rec.cutsceneStarts, tick);
	}
	self->sleep = 0;
	chraiExecute(self, PROPTYPE_CHR);
	EXPECT_EQ(s_Rec.cutsceneStarts, 3);
	EXPECT_EQ(self->aioffset, 6u) << "the body exists: on past the command to the yield";
}

TEST_F(AiCutsceneCommand, CutsceneTestFollowsThePlayerLayer)
{
	s_Rec.cutscene = 1;
	EXPECT_TRUE(branches(0x0113, {b8(1)}));
	s_Rec.cutscene = 0;
	EXPECT_FALSE(branches(0x0113, {b8(1)}));
}

// [SECTION] object animations

TEST_F(AiCutsceneCommand, ObjectAnimationStartFramesAndTheCutsceneOverrun)
{
	// An object carrying a model with an animation record (a character's is at hand).
	defaultobj obj{};
	prop *p = propAllocate();
	ASSERT_NE(p, nullptr);
	p->type = PROPTYPE_OBJ;
	p->obj = &obj;
	obj.prop = p;
	obj.model = third->model;
	obj.hidden = OBJHFLAG_TAGGED;
	tag t{};
	t.tagnum = 2;
	t.obj = &obj;
	std::vector<tag *> tags(4, nullptr);
	tags[2] = &t;
	g_TagPtrs = tags.data();
	g_NumTags = (s32)tags.size();
	ASSERT_NE(obj.model->anim, nullptr);
	ASSERT_EQ(animGetNumFrames(0x3d), 100);
	ASSERT_LT(animGetNumFrames(0), 2) << "an animation shorter than two frames";

	const struct {
		s16 anim;
		u16 start;
		u8 divisor;
		s32 cutscene, overrun;
		f32 wantframe, wantspeed;
	} cases[] = {
		{0x3d, 0xffff, 1, 0, 0, 0, 1},
		{0x3d, 0xfffe, 2, 0, 0, 98, 0.5f},
		{0, 0xfffe, 1, 0, 0, 0, 1},       // fewer than two frames: never below 0
		{0x3d, 0xfffe, 2, 1, 40, 98, 0.5f}, // the near-last code is not shifted by the overrun
		{0x3d, 10, 2, 1, 40, 15, 0.5f},   // 40 × 0.5 × 0.25 = 5
		{0x3d, 10, 2, 0, 40, 10, 0.5f},   // no cutscene, no shift
		{0x3d, 20, 0, 0, 0, 20, 1},       // divisor 0 plays as 1
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "anim " << c.anim << " start " << c.start << " cutscene " << c.cutscene);
		s_Rec.cutscene = c.cutscene;
		g_CutsceneFrameOverrun240 = c.overrun;
		EXPECT_TRUE(steps(0x0112, {b16((u16)c.anim), b8(2), b8(c.divisor), b16(c.start)}));
		EXPECT_EQ(obj.model->anim->animnum, c.anim);
		EXPECT_NEAR(modelGetCurAnimFrame(obj.model), c.wantframe, 0.01);
		EXPECT_FLOAT_EQ(obj.model->anim->speed, c.wantspeed);
	}

	// Tag 255 is the running character's special object; a negative one names nothing.
	self->myspecial = 2;
	EXPECT_TRUE(steps(0x0112, {b16(0x3d), b8(255), b8(1), b16(30)}));
	EXPECT_NEAR(modelGetCurAnimFrame(obj.model), 30, 0.01);
	self->myspecial = -1;
	EXPECT_TRUE(steps(0x0112, {b16(0x3d), b8(255), b8(1), b16(40)}));
	EXPECT_NEAR(modelGetCurAnimFrame(obj.model), 30, 0.01);
	p->type = 0;
	p->obj = nullptr;
}

// [SECTION] fades

TEST_F(AiCutsceneCommand, FadesActAsTheChosenPlayerThenAsEveryPlayer)
{
	EXPECT_TRUE(steps(0x00e3, {b8(2)}));
	EXPECT_TRUE(steps(0x00e3, {b8(3)})) << "character 3 is no player: no fade";
	EXPECT_TRUE(steps(0x00e4, {b8(0)}));
	const std::vector<Fade> want = {{1, 0, 60, 1}, {0, 1, 60, 0}, {1, 1, 60, 0}};
	EXPECT_EQ(s_Rec.fades, want);
	EXPECT_EQ(g_Vars.currentplayernum, 0) << "the current player is put back";

	players[1]->colourfadetimemax60 = 30;
	EXPECT_FALSE(branches(0x00e5, {b8(2), b8(1)}));
	players[1]->colourfadetimemax60 = -1;
	EXPECT_TRUE(branches(0x00e5, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x00e5, {b8(3), b8(1)})) << "not a player";
}

/* A skipped intro fading to black (state 2) keeps its fade: both commands step over and fade nobody. */
TEST_F(AiCutsceneCommand, FadesLeaveTheFadeOfASkippedIntroAlone)
{
	struct Case {
		u32 state;
		size_t fades; /* 00E3 on player 1, then 00E4 on both */
	};
	const Case cases[] = {{0, 3}, {1, 3}, {2, 0}, {3, 3}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.state);
		s_Rec.fades.clear();
		var8007074c = c.state;
		EXPECT_TRUE(steps(0x00e3, {b8(2)}));
		EXPECT_TRUE(steps(0x00e4, {b8(0)}));
		EXPECT_EQ(s_Rec.fades.size(), c.fades);
		EXPECT_EQ(g_Vars.currentplayernum, 0);
	}
	var8007074c = 0;
}

// [SECTION] characters in cutscenes

TEST_F(AiCutsceneCommand, HidingAndShowingRestoreExactlyTheSameCharacters)
{
	constexpr u32 HIDDEN = 0x400, KEEP = 0x800000;
	self->chrflags = 0;
	other->chrflags = KEEP;  // stays in view through the cutscene
	third->chrflags = HIDDEN; // hidden by something else already
	self->hidden2 = other->hidden2 = third->hidden2 = 0;
	EXPECT_TRUE(steps(0x01d5, {b8(0)}));
	EXPECT_EQ(self->hidden2 & 1, 1);
	EXPECT_EQ(self->chrflags, HIDDEN);
	EXPECT_EQ(other->hidden2 & 1, 0);
	EXPECT_EQ(other->chrflags, KEEP);
	EXPECT_EQ(third->hidden2 & 1, 0);
	EXPECT_TRUE(steps(0x01d5, {b8(0)})) << "hiding twice changes nothing more";
	EXPECT_EQ(third->hidden2 & 1, 0);

	EXPECT_TRUE(steps(0x01d5, {b8(1)}));
	EXPECT_EQ(self->hidden2 & 1, 0);
	EXPECT_EQ(self->chrflags, 0u);
	EXPECT_EQ(other->chrflags, KEEP);
	EXPECT_EQ(third->chrflags, HIDDEN) << "showing leaves the one it did not hide";
}

TEST_F(AiCutsceneCommand, CutsceneWeaponsKeepPistolsAndReplaceTheRest)
{
	weaponobj gun{};
	prop gunprop{};
	gunprop.type = PROPTYPE_WEAPON;
	gunprop.weapon = &gun;
	const s32 model5 = playermgrGetModelOfWeapon(5);
	const s32 model3 = playermgrGetModelOfWeapon(3), model6 = playermgrGetModelOfWeapon(6);
	ASSERT_GE(model5, 0);

	struct Case {
		s32 held; /* weapon in hand 0, -1 none */
		u8 first, second;
		std::vector<s32> deleted;
		std::vector<Made> made;
	};
	const Case cases[] = {
		{4, 255, 255, {}, {}},                  // a pistol stays for the camera
		{10, 255, 255, {}, {}},
		{11, 255, 255, {1, 0}, {}},             // anything past them is put away, hand 1 first
		{-1, 255, 255, {}, {}},
		{-1, 255, 5, {}, {{model5, 5, 0}}},      // empty hands take the second weapon in hand 0
		{4, 255, 5, {}, {}},
		{4, 3, 6, {1, 0}, {{model3, 3, 0}, {model6, 6, 0x10000000}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "held " << c.held << " " << (int)c.first << "," << (int)c.second);
		s_Rec.deleted.clear();
		s_Rec.made.clear();
		gun.gunsettings.weaponnum = (u8)c.held;
		self->weapons_held[0] = c.held >= 0 ? &gunprop : nullptr;
		EXPECT_TRUE(steps(0x01ca, {b8(CHRREF_SELF), b8(c.first), b8(c.second)}));
		EXPECT_EQ(s_Rec.deleted, c.deleted);
		EXPECT_EQ(s_Rec.made, c.made);
	}
	self->weapons_held[0] = nullptr;
	s_Rec.made.clear();
	EXPECT_TRUE(steps(0x01ca, {b8(77), b8(3), b8(6)})) << "no such character";
	EXPECT_TRUE(s_Rec.made.empty());
}

} // namespace
