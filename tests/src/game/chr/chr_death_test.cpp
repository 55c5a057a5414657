/*
 * Injury reactions, deaths, throws, knock-outs and corpses on guards of the
 * headless tick loop: two hits in one frame, the first hit part kept, a
 * throw by an explosion on top of a guard, a roll that must finish before
 * the reaction, the knocked-out that never fade, a simulant's corpse that
 * respawns, the corpse fade, the crowd told over several ticks, and what a
 * guard reports of the hurt and the dead it saw.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "chrtick.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/chrdamage.h"
#include "game/chrmgr.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

/* What the match statistics, the simulants and the eye line were asked (their libraries are not linked here). */
struct DeathCalls {
	std::vector<chrdata *> spawned; /* botSpawn with respawning 1 */
	std::vector<chrdata *> droppedall;
	std::vector<std::pair<s32, s32>> deaths; /* mpstatsRecordDeath */
	// The one answer chrHasLosToPosWasteful gives for whatever chr and position it is asked about;
	// nobody sees anything until a test turns it on.
	bool los = false;
};
// One record serves the whole program, so it outlives a test. A test that counts entries first
// assigns a fresh DeathCalls, and one that turns los on turns it off again.
DeathCalls &calls()
{
	static DeathCalls c;
	return c;
}

// A fatal ASSERT cannot stand in a function that returns a value, so a failed create is reported
// here and the null still reaches the caller.
chrdata *standingGuard(ChrTickWorld &w, s32 chrnum, s32 padnum)
{
	chrdata *g = w.create(chrnum, padnum);
	EXPECT_NE(g, nullptr);
	return g;
}

void settle(ChrTickWorld &w, s32 frames = 30)
{
	for (s32 i = 0; i < frames; i++) {
		w.frame();
	}
}

// Asks by number, so a test never has to read the chrdata of a guard that may already be gone.
bool removed(s32 chrnum)
{
	return chrFindByLiteralId(chrnum) == nullptr;
}

} // namespace

extern "C" {

// Only records the request and leaves the chr as it was, so a test can compare the recorded
// pointer with its own guard afterwards.
void botSpawn(chrdata *chr, u8 respawning)
{
	if (respawning == 1) {
		calls().spawned.push_back(chr);
	}
}

void botinvDropAll(chrdata *chr, s32 weaponnum)
{
	(void)weaponnum;
	calls().droppedall.push_back(chr);
}

void mpstatsRecordDeath(s32 aplayernum, s32 vplayernum)
{
	calls().deaths.push_back({aplayernum, vplayernum});
}

// These three keep the count in g_Vars.knockoutcount, where a test can set it directly before the
// first knock-out.
u8 mpstatsGetTotalKnockoutCount(void)
{
	return (u8)g_Vars.knockoutcount;
}

void mpstatsIncrementTotalKnockoutCount(void)
{
	g_Vars.knockoutcount++;
}

void mpstatsDecrementTotalKnockoutCount(void)
{
	g_Vars.knockoutcount--;
}

s32 chrHasLosToPosWasteful(chrdata *chr, coord *pos, RoomNum *rooms)
{
	(void)chr;
	(void)pos;
	(void)rooms;
	return calls().los;
}

} // extern "C"

TEST(ChrArgh, ASecondHitInTheSameFrameReplacesTheReactionWithoutBlendingAndTheFirstPartStays)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 1, 5);
	settle(w);
	ASSERT_EQ(g->hitpart, 0);

	// Read before any hit, as the reference for both blends of this frame.
	const s16 stand = modelGetAnimNum(g->model);
	chrBeginArgh(g, 2.0f, 3); // left thigh, from the side
	ASSERT_EQ(g->actiontype, ACT_ARGH);
	EXPECT_EQ(g->model->anim->animnum2, stand) << "the first reaction blends from the stand";
	EXPECT_EQ(g->hitpart, 3);

	// Without this the next blend check would prove nothing: blending from the first reaction and
	// blending from the stand would give the same number.
	ASSERT_NE(modelGetAnimNum(g->model), stand);
	chrBeginArgh(g, 2.0f, 15);
	EXPECT_EQ(g->actiontype, ACT_ARGH);
	EXPECT_EQ(g->model->anim->animnum2, stand) << "the second of the frame is not blended from the first";
	const s16 anim = modelGetAnimNum(g->model);
	// Any row of the torso's injury table will do, so the test does not depend on which one was
	// picked.
	const animtablerow *torso = g_AnimTablesHuman[15].injuryanims;
	bool fromtorso = false;
	for (s32 i = 0; i < g_AnimTablesHuman[15].injuryanimcount; i++) {
		fromtorso = fromtorso || torso[i].animnum == anim;
	}
	EXPECT_TRUE(fromtorso) << anim;
	EXPECT_EQ(g->hitpart, 3) << "the first body part hit is kept";

	// One tick is enough for the reaction to stop counting as begun in this frame.
	w.frame();
	chrBeginArgh(g, 2.0f, 15);
	EXPECT_EQ(g->model->anim->animnum2, anim) << "a hit in a later frame blends from the reaction";

	settle(w, 200);
	EXPECT_EQ(g->actiontype, ACT_STAND) << "the reaction ends in a stand";
	EXPECT_EQ(g->hitpart, 3);
}

TEST(ChrYeet, AnExplosionThrowsAlongItsDirectionAndOneRightOnTopAlongZ)
{
	struct Case {
		const char *what;
		coord offset; /* explosion relative to the guard, which faces +z */
		std::vector<s16> anims;
	} cases[] = {
		{"on top", {{{0, 0, 0}}}, {}},
		{"behind: thrown forwards", {{{0, 0, -300}}}, {0x82, 0x8a, 0x89}},
		{"in front: thrown backwards", {{{0, 0, 300}}}, {36, 37}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ChrTickWorld w;
		chrdata *g = standingGuard(w, 1, 5);
		settle(w);
		// Turned after settling, so that an explosion at z - 300 is behind the guard and one at z
		// + 300 in front.
		chrSetRotY(g, 0);
		coord at = {{{g->prop->pos.x + c.offset.x, g->prop->pos.y + c.offset.y, g->prop->pos.z + c.offset.z}}};
		chrYeetFromPos(g, &at, 40);
		EXPECT_EQ(g->actiontype, ACT_DIE);
		EXPECT_EQ(g->act_die.thudframe2, -1);
		const f32 dist = sqrtf(c.offset.x * c.offset.x + c.offset.z * c.offset.z);
		// At distance 0 there is no direction to throw along, and the division below would be by
		// zero; the expected throw is the full 25 along +z.
		if (dist == 0) {
			EXPECT_FLOAT_EQ(g->fallspeed.x, 0);
			EXPECT_FLOAT_EQ(g->fallspeed.y, 0);
			EXPECT_FLOAT_EQ(g->fallspeed.z, 25);
			continue;
		}
		// The throw has speed 25 away from the blast: an offset of -300 gives 300 / 300 * 25 = 25,
		// an offset of 300 gives -25.
		EXPECT_NEAR(g->fallspeed.z, -c.offset.z / dist * 25, 1e-3);
		const s16 anim = modelGetAnimNum(g->model);
		EXPECT_NE(std::find(c.anims.begin(), c.anims.end(), anim), c.anims.end()) << anim;
	}
}

TEST(ChrArgh, ARollWithOneGunFinishesToItsEndFrameBeforeTheHitTells)
{
	// Entry 4 is a one-handed roll: it ends at unk14 (68) when the turn's end (unk04) lies beyond it.
	std::vector<attackanimconfig> rolls(6, attackanimconfig{});
	// Every entry gets the same numbers, so the different ends expected of entries 0 and 4 come
	// from their place in the table alone.
	for (attackanimconfig &cfg : rolls) {
		cfg.animnum = ANIM_KNEEL_SHOOT_RIGHT_HAND; // 160 frames in the tick loop
		cfg.unk04 = 100;
		cfg.unk14 = 68;
	}
	rolls[5].animnum = 0;
	attackanimconfig *saved = g_RollAttackAnims;
	// The global now points into a local vector, so the saved table has to be back before the
	// vector goes.
	g_RollAttackAnims = rolls.data();

	struct Case {
		s32 entry;
		f32 frame;
		s32 prevents;
		f32 end;
	} cases[] = {
		{4, 10, 1, 68},
		{0, 10, 1, 92}, /* two-handed: the turn's end less 8 */
		{4, 70, 0, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.entry);
		ChrTickWorld w;
		chrdata *g = standingGuard(w, 1, 5);
		settle(w);
		g->actiontype = ACT_ATTACKROLL;
		g->act_attack.animcfg = &rolls[c.entry];
		modelSetAnimation(g->model, ANIM_KNEEL_SHOOT_RIGHT_HAND, 0, c.frame, 0.5f, 0);
		// Starts at -1, the value the third case expects back: at frame 70 the roll is past its
		// cut at 68 and holds nothing up.
		f32 end = -1;
		EXPECT_EQ(chrIsAnimPreventingArgh(g, &end), c.prevents);
		EXPECT_FLOAT_EQ(end, c.end);
	}

	// Killed in the roll: the reaction waits for frame 68.
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 1, 5);
	settle(w);
	g->actiontype = ACT_ATTACKROLL;
	g->act_attack.animcfg = &rolls[4];
	modelSetAnimation(g->model, ANIM_KNEEL_SHOOT_RIGHT_HAND, 0, 10, 1, 0);
	g->maxdamage = 1;
	coord dir = {{{0, 0, 1}}};
	chrDamageByMisc(g, 50, &dir, nullptr, nullptr);
	ASSERT_EQ(g->actiontype, ACT_PREARGH);
	s32 frames = 0;
	while (g->actiontype == ACT_PREARGH && frames < 300) {
		// The bound is 69 because the animation may stand on the cut frame itself before the
		// reaction takes over.
		EXPECT_LT(modelGetCurAnimFrame(g->model), 68 + 1) << "never past the cut";
		w.frame();
		frames++;
	}
	EXPECT_EQ(g->actiontype, ACT_DIE) << "then it dies";
	// From frame 10 to the cut at 68 there are 58 frames to play, so 50 ticks leaves a little
	// slack.
	EXPECT_GE(frames, 50);
	g_RollAttackAnims = saved;
}

TEST(ChrKnockOut, TheThirdKnockedOutFadesWhenUnseenForTwoSecondsTheFirstTwoNever)
{
	ChrTickWorld w(8);
	// Starts at zero so that the order of the loop below makes g[0] and g[1] the first two and
	// g[2] the third.
	g_Vars.knockoutcount = 0;
	std::vector<chrdata *> g;
	for (s32 i = 0; i < 3; i++) {
		g.push_back(standingGuard(w, 10 + i, ChrTickWorld::CROWD_PAD + i));
	}
	settle(w);
	for (chrdata *c : g) {
		chrKnockOut(c, 0, 15, nullptr);
		EXPECT_EQ(c->actiontype, ACT_DRUGGEDCOMINGUP);
	}
	EXPECT_TRUE(g[0]->chrflags & CHRC_KOCOUNTSALIVE);
	EXPECT_TRUE(g[1]->chrflags & CHRC_KOCOUNTSALIVE);
	EXPECT_FALSE(g[2]->chrflags & CHRC_KOCOUNTSALIVE);

	w.frame();
	EXPECT_EQ(g[0]->actiontype, ACT_DRUGGEDDROP) << "the fall starts on the next tick";
	w.runUntil(300, [&] { return g[2]->actiontype == ACT_DRUGGEDKO; });
	ASSERT_EQ(g[2]->actiontype, ACT_DRUGGEDKO);
	settle(w, 5);

	for (chrdata *c : g) {
		c->act_dead.fadewheninvis = 1;
		chrTickCalls().offscreen.insert(c->prop);
	}
	s32 frames = 0;
	// Guard 12 is g[2]. Once it is removed its pointer is not read again; the checks that follow
	// use g[0] and the numbers 10 and 11.
	while (!removed(12) && frames < 400) {
		w.frame();
		frames++;
	}
	EXPECT_GE(frames, 120);
	EXPECT_LE(frames, 123);
	// More than three times the wait that removed the third, so the first two are not merely
	// slower.
	settle(w, 400);
	EXPECT_FALSE(removed(10));
	EXPECT_FALSE(removed(11));
	EXPECT_EQ(g[0]->actiontype, ACT_DRUGGEDKO);
	// The set is shared between tests and still holds the props of this world.
	chrTickCalls().offscreen.clear();
	g_Vars.knockoutcount = 0;
}

TEST(ChrDeath, AKilledGuardLiesUntilAskedAndThenFadesOverNinetyTicks)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 1, 5);
	settle(w);
	EXPECT_EQ(chrFadeCorpse(g), 0) << "only a corpse fades";

	coord dir = {{{0, 0, 1}}};
	// chrBeginDeath is called directly, without a hit to raise the damage, so the guard's health
	// is used up by hand.
	g->damage = g->maxdamage;
	chrBeginDeath(g, &dir, 2.0f, 8, nullptr, 0, -1);
	ASSERT_EQ(g->actiontype, ACT_DIE);
	const s16 anim = modelGetAnimNum(g->model);
	bool fromhead = false;
	for (s32 i = 0; i < g_AnimTablesHuman[8].deathanimcount; i++) {
		fromhead = fromhead || g_AnimTablesHuman[8].deathanims[i].animnum == anim;
	}
	EXPECT_TRUE(fromhead) << anim;
	w.runUntil(300, [&] { return g->actiontype == ACT_DEAD; });
	ASSERT_EQ(g->actiontype, ACT_DEAD);
	settle(w, 300);
	EXPECT_EQ(g->fadealpha, 255) << "a corpse nobody asks to fade stays";
	EXPECT_EQ(g->ailist, nullptr) << "and runs no list";

	ASSERT_EQ(chrFadeCorpse(g), 1);
	// The ticks below are called directly rather than through the world, and each has to count as
	// a single one.
	g_Vars.lvupdate60 = 1;
	chrTickDead(g);
	// The first tick after the request leaves the timer at 0; the fade is counted from there.
	EXPECT_EQ(g->act_dead.fadetimer60, 0);
	// The alpha is 255 * (90 - t) / 90 rounded down: 252.2 at t = 1, 127.5 at 45, 2.8 at 89 and 0
	// at 90.
	struct Step {
		s32 t;
		u8 alpha;
	} steps[] = {{1, 252}, {45, 127}, {89, 2}, {90, 0}};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.t);
		// Set one short, since the tick adds one before it works out the alpha. The removal mark
		// is cleared so that each step shows its own.
		g->act_dead.fadetimer60 = s.t - 1;
		g->hidden &= ~CHRH_REMOVE;
		chrTickDead(g);
		EXPECT_EQ(g->fadealpha, s.alpha);
		EXPECT_EQ((g->hidden & CHRH_REMOVE) != 0, s.t >= 90);
	}
}

TEST(ChrDeath, ASimulantDropsItsInventoryAndRespawnsOnceItsCorpseHasFaded)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 1, 5);
	settle(w);
	auto bot = std::make_unique<aibot>();
	bot->weaponnum = 3;
	bot->hasbriefcase = 1;
	bot->hasuplink = 1;
	// The guard only borrows the aibot, which is destroyed before the world because it is declared
	// later; hence the pointer is cleared at the end.
	g->aibot = bot.get();
	calls() = DeathCalls();

	chrDie(g, 2);
	ASSERT_EQ(g->actiontype, ACT_DIE);
	EXPECT_EQ(g->blurnumtimesdied, 1);
	ASSERT_EQ(calls().droppedall.size(), 1u);
	ASSERT_EQ(calls().deaths.size(), 1u);
	EXPECT_EQ(calls().deaths[0].first, 2);
	EXPECT_EQ(bot->hasbriefcase, 0);
	EXPECT_EQ(bot->hasuplink, 0);
	chrDie(g, 2);
	EXPECT_EQ(calls().deaths.size(), 1u) << "a dying simulant does not die again";

	// Goes straight to the corpse without playing out the death animation, so the frames counted
	// below are those of the fade alone.
	chrBeginDead(g);
	EXPECT_EQ(g->act_dead.fadetimer60, 0) << "a simulant's corpse fades at once";
	s32 frames = 0;
	while (calls().spawned.empty() && frames < 200) {
		w.frame();
		frames++;
	}
	ASSERT_EQ(calls().spawned.size(), 1u);
	EXPECT_EQ(calls().spawned[0], g);
	EXPECT_EQ(frames, 90);
	EXPECT_FALSE(removed(1)) << "respawned, not removed";
	g->aibot = nullptr;
}

TEST(ChrAlert, AnInjuryIsToldToSevenInRangeATickAndTheRestOnTheNext)
{
	ChrTickWorld w(16);
	std::vector<chrdata *> g;
	// Row 0 of the crowd (450 apart) and four of row 1: from the first, cols 5-7 of row 0 lie beyond 2000.
	for (s32 i = 0; i < 12; i++) {
		g.push_back(standingGuard(w, 10 + i, ChrTickWorld::CROWD_PAD + i));
	}
	settle(w, 2);
	calls().los = true;
	chrdata *dying = g[0];
	dying->actiontype = ACT_DIE;
	// The index of the next chr to tell; the second call carries on from where the first left it.
	dying->act_die.notifychrindex = 0;

	chrAlertOthersOfInjury(dying, 1);
	for (s32 i = 0; i < 12; i++) {
		SCOPED_TRACE(i);
		// Seven are told, the dying guard itself among them: 0 to 4, then 8 and 9. Column 4 is
		// 1800 away and column 5 is 2250, so 5 to 7 are passed over without using up a place. The
		// 10 is the dying guard's number.
		EXPECT_EQ(g[i]->chrseedie, (i <= 4 || i == 8 || i == 9) ? 10 : -1);
	}
	// Only 10 and 11 are left to tell.
	chrAlertOthersOfInjury(dying, 1);
	for (s32 i = 0; i < 12; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(g[i]->chrseedie, (i >= 5 && i <= 7) ? -1 : 10) << "out of range are never told";
		EXPECT_EQ(g[i]->chrseeshot, -1);
	}

	calls().los = false;
	g[11]->chrseeshot = -1;
	g[11]->actiontype = ACT_ARGH;
	g[11]->act_argh.notifychrindex = 0;
	chrAlertOthersOfInjury(g[11], 0);
	// Guard 9 was told in the first round above and stands in the same row, so here it is the
	// sight line that stops the news.
	EXPECT_EQ(g[9]->chrseeshot, -1) << "nobody who cannot see it";
}

TEST(ChrAlert, WhatAGuardReportsOfTheHurtAndTheDeadItSaw)
{
	enum Fn { INJURY, DEATH };
	// Mode 0 reports whoever was seen, mode 1 a guard of the same side or a number with no chr
	// behind it, mode 2 also one not of the same side. What is kept differs: in mode 0 the injury
	// is forgotten and the death remembered, while a refusal in mode 1 keeps the injury and
	// forgets the death.
	struct Case {
		Fn fn;
		s16 seen; /* -1 none, 2 a guard, 99 no such chr */
		u8 mode;
		bool sameside;
		s32 result;
		s16 after;
	} cases[] = {
		{INJURY, 2, 0, false, 1, -1},
		{INJURY, 2, 1, true, 1, 2},
		{INJURY, 99, 1, false, 1, 99},
		{INJURY, 2, 1, false, 0, 2},
		{INJURY, 2, 2, false, 1, -1},
		{INJURY, -1, 0, false, 0, -1},
		{DEATH, 2, 0, false, 1, 2},
		{DEATH, 2, 1, true, 1, 2},
		{DEATH, 99, 1, false, 1, 99},
		{DEATH, 2, 1, false, 0, -1},
		{DEATH, 2, 2, false, 1, -1},
		{DEATH, -1, 1, true, 0, -1},
	};
	ChrTickWorld w;
	chrdata *a = standingGuard(w, 1, 5);
	// Guard 2 has to exist for the cases that saw it; 99 is never created.
	ASSERT_NE(standingGuard(w, 2, 6), nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.fn == INJURY ? "injury" : "death") << " seen " << c.seen << " mode "
									 << (s32)c.mode << " same side " << c.sameside);
		chrTickCalls().hostile = c.sameside; // the fixture's team answer
		// A reference, so the case sets and later checks the very field that the function under
		// test reads.
		s16 &field = c.fn == INJURY ? a->chrseeshot : a->chrseedie;
		field = c.seen;
		EXPECT_EQ(c.fn == INJURY ? chrSawInjury(a, c.mode) : chrSawDeath(a, c.mode), c.result);
		EXPECT_EQ(field, c.after);
	}
	chrTickCalls().hostile = false;
}
