/*
 * Object ticks: regeneration and its return, flying objects deferred to the
 * tail of the walk, visibility for the current player, the held-object
 * ticks of hidden objects, bounce damage, and the draw-distance and fade
 * tests.
 */
#include <gtest/gtest.h>

#include "game/propobj.h"
#include "log_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

// Members are built in the order they are declared: o is initialised through st.record, so st must
// stay above it.
struct RegenStage {
	ObjStage st;
	ObjModel crate{{-20, 20, 0, 40, -20, 20}};
	defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *p = nullptr;

	RegenStage()
	{
		// Marks the record as able to regenerate before anything frees it. The constructor cannot
		// assert, so tests check p themselves.
		o->hidden2 |= OBJH2FLAG_CANREGEN;
		p = st.make(o, crate, {{{500, 0, 500}}});
		objWraps().cmds = {o};
	}

	/* Frees it into regeneration and ticks until the return; the frame it came back on. */
	s32 runUntilBack(s32 maxframes = 1300)
	{
		// Returns the number of ticks the return took, or -1 when the object is still hidden after
		// maxframes. The default of 1300 leaves room above the expected 1141.
		propExecuteTickOperation(p, TICKOP_FREE);
		for (s32 f = 1; f <= maxframes; f++) {
			objTick(p);
			if (!(o->hidden & OBJHFLAG_REGENHIDDEN)) {
				return f;
			}
		}
		return -1;
	}
};

} // namespace

TEST(ObjTick, RegeneratingObjectReturnsBelowSixtyWithItsSound)
{
	RegenStage r;
	ASSERT_NE(r.p, nullptr);
	// The timer starts at 1200 and loses 1 a tick, and the object returns on the first tick that
	// leaves it under 60: 1200 - 1141 = 59.
	EXPECT_EQ(r.runUntilBack(), 1200 - 59);
	EXPECT_EQ(r.p->timetoregen, 59);
	EXPECT_TRUE(r.p->flags & PROPFLAG_ENABLED);
	EXPECT_EQ(r.p->rooms[0], 1);
	ASSERT_EQ(objWraps().sounds.size(), 1u);
	EXPECT_EQ(objWraps().sounds[0].soundnum, 82);
	EXPECT_EQ(objWraps().sounds[0].p, r.p);

	// Seventy ticks outlast the 59 still on the timer, so this also shows that it stops at 0 and
	// does not go negative.
	for (s32 f = 0; f < 70; f++) {
		objTick(r.p);
	}
	EXPECT_EQ(r.p->timetoregen, 0);
	EXPECT_EQ(objWraps().sounds.size(), 1u) << "one sound per return";
}

TEST(ObjTick, DamagedObjectIsRepairedButStaysHidden)
{
	RegenStage r;
	r.o->flags &= ~OBJFLAG_COLLIDES;
	propExecuteTickOperation(r.p, TICKOP_FREE);
	// The damage has to be set after the free. When the timer gets to the point of return, after
	// 1141 ticks, it is spent on the repair and the object is not shown.
	r.o->damage = 5; // damaged while waiting
	for (s32 f = 0; f < 1141; f++) {
		objTick(r.p);
	}
	EXPECT_EQ(r.o->damage, 0);
	EXPECT_TRUE(r.o->flags & OBJFLAG_COLLIDES) << "restored from the perimeter bit";
	EXPECT_TRUE(r.o->hidden & OBJHFLAG_REGENHIDDEN);
	EXPECT_FALSE(r.p->flags & PROPFLAG_ENABLED);
}

TEST(ObjTick, InsideObjectReturnsSilentlyIntoItsHostOrFallsBack)
{
	struct Case {
		const char *name;
		bool hostlive;
		bool intohost;
	};
	const Case cases[] = {{"host", true, true}, {"nohost", false, false}};
	for (const Case &c : cases) {
		RegenStage r;
		ObjModel box({-50, 50, 0, 60, -50, 50});
		defaultobj *host = r.st.record(OBJTYPE_BASIC);
		if (c.hostlive) {
			ASSERT_NE(r.st.make(host, box, {{{800, 0, 800}}}), nullptr);
		}
		// With OBJFLAG_INSIDEOBJECT set, the pad field leads to a record instead of a pad: r.o is
		// at index 0, so a pad of 1 reaches host. In the second case host was never made and has
		// no prop, which forces the fallback.
		objWraps().cmds = {r.o, host};
		r.o->flags |= OBJFLAG_INSIDEOBJECT;
		r.o->pad = 1;
		LogMark mark;
		ASSERT_GT(r.runUntilBack(), 0) << c.name;
		if (c.intohost) {
			EXPECT_EQ(r.p->parent, host->prop) << c.name;
			EXPECT_EQ(host->prop->child, r.p) << c.name;
			EXPECT_TRUE(objWraps().sounds.empty()) << c.name;
		} else {
			EXPECT_EQ(r.p->parent, nullptr) << c.name;
			EXPECT_TRUE(r.p->flags & PROPFLAG_ENABLED) << c.name;
			EXPECT_EQ(objWraps().sounds.size(), 1u) << c.name;
			EXPECT_EQ(mark.matching("holds no usable object").size(), 1u) << c.name;
		}
	}
}

TEST(ObjTick, FlyingObjectIsDeferredOncePerPass)
{
	ObjStage st;
	st.addPlayer({{{0, 100, 0}}});
	ObjModel grenade({-2, 2, 0, 4, -2, 2});
	defaultobj *o = st.record(OBJTYPE_WEAPON);
	prop *p = st.make(o, grenade, {{{500, 20, 500}}});
	projectile proj{};
	o->projectile = &proj;
	o->hidden |= OBJHFLAG_PROJECTILE;
	// The first call only sets the deferred bit and asks to be ticked again; the second finds the
	// bit, clears it and does the work. Without the bit the object would be put off without end.
	EXPECT_EQ(objTickPlayer(p), TICKOP_RETICK);
	EXPECT_TRUE(o->hidden & OBJHFLAG_DEFERRED);
	EXPECT_EQ(objTickPlayer(p), TICKOP_NONE);
	EXPECT_FALSE(o->hidden & OBJHFLAG_DEFERRED);

	proj.flags = 0x800; // sliding: ticked in place
	EXPECT_EQ(objTickPlayer(p), TICKOP_NONE);
}

TEST(ObjTick, VisibilityShadeAndHeldTicks)
{
	struct Case {
		const char *name;
		u32 flags2, hidden;
		bool onscreenroom;
		coord pos;
		bool visible;
	};
	const Case cases[] = {
		{"seen", 0, 0, true, {{{500, 0, 500}}}, true},
		{"roomoff", 0, 0, false, {{{500, 0, 500}}}, false},
		{"invisible", OBJFLAG2_INVISIBLE, 0, true, {{{500, 0, 500}}}, false},
		{"regenhidden", 0, OBJHFLAG_REGENHIDDEN, true, {{{500, 0, 500}}}, false},
		{"ignorerooms", OBJFLAG2_IGNOREROOMS, 0, false, {{{500, 0, 500}}}, true},
		{"toofar", OBJFLAG2_IGNOREROOMS, 0, false, {{{32100, 0, 0}}}, false},
	};
	for (const Case &c : cases) {
		ObjStage st;
		st.addPlayer({{{0, 0, 0}}});
		if (c.onscreenroom) {
			st.setOnscreen(1);
		}
		ObjModel crate({-20, 20, 0, 40, -20, 20});
		defaultobj *o = st.record(OBJTYPE_BASIC);
		o->flags2 = c.flags2;
		prop *p = st.make(o, crate, {{{500, 0, 500}}});
		// Moved after st.make, so the room registration stays that of the first position. In the
		// "toofar" case rooms are ignored, which leaves distance as the only thing that can hide
		// the object.
		p->pos = c.pos;
		o->hidden |= c.hidden;
		p->flags |= PROPFLAG_NEEDSFRAMETICK;
		// Cleared so that the later match with nextcol shows the shade being taken over at once.
		memset(o->shadecol, 0, 4);
		EXPECT_EQ(objTickPlayer(p), TICKOP_NONE) << c.name;
		EXPECT_EQ((p->flags & PROPFLAG_ONSCREEN) != 0, c.visible) << c.name;
		EXPECT_EQ(objWraps().heldticks.size(), 1u) << c.name << ": held objects tick whether seen or not";
		if (c.visible) {
			EXPECT_NE(o->model->matrices, nullptr) << c.name;
			EXPECT_EQ(memcmp(o->shadecol, o->nextcol, 4), 0) << c.name << ": first frame on screen takes the shade";
			EXPECT_FALSE(p->flags & PROPFLAG_NEEDSFRAMETICK) << c.name;
		}
	}
}

TEST(ObjTick, BounceDamagesOnBehalfOfTheOwner)
{
	ObjStage st;
	st.addPlayer({{{0, 0, 0}}});
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	defaultobj *o = st.record(OBJTYPE_BASIC);
	prop *p = st.make(o, crate, {{{500, 0, 500}}});
	// The owner's player number is packed into the hidden flags from OBJHFLAG_OWNERSHIFT upwards,
	// so the 3 stored here must come back as the playernum of the damage.
	o->hidden |= OBJHFLAG_BOUNCED | (3u << OBJHFLAG_OWNERSHIFT);
	objTickPlayer(p);
	EXPECT_FALSE(o->hidden & OBJHFLAG_BOUNCED);
	ASSERT_EQ(objWraps().damages.size(), 1u);
	EXPECT_GE(objWraps().damages[0].amount, 2.0f);
	EXPECT_LT(objWraps().damages[0].amount, 6.0f);
	EXPECT_EQ(objWraps().damages[0].weaponnum, 0);
	EXPECT_EQ(objWraps().damages[0].playernum, 3);
}

TEST(ObjTick, DrawDistanceAndFadeFactor)
{
	ObjStage st;
	st.addPlayer({{{100, 0, 100}}});
	// The player stands at z 100, so the two points are 31999 and 32001 away, one on either side
	// of a limit of 32000.
	coord near = {{{100, 0, 32099}}}, far = {{{100, 0, 32101}}};
	EXPECT_EQ(posIsInDrawDistance(&near), 1);
	EXPECT_EQ(posIsInDrawDistance(&far), 0);

	struct Case {
		f32 z, frac;
	};
	const Case cases[] = {{400, 1.0f}, {1000, 1.0f}, {1500, 0.5f}, {2000, 0.0f}, {2500, 0.0f}};
	objWraps().hasfade = true;
	// Opacity falls in a straight line from 1 at the first distance to 0 at the second: at 1500 it
	// is (2000 - 1500) / (2000 - 1000) = 0.5.
	objWraps().fade = {1000, 2000, 500};
	prop p{};
	for (const Case &c : cases) {
		p.z = c.z;
		EXPECT_FLOAT_EQ(objCalculateFadeDistOpacityFrac(&p, 100), c.frac) << c.z;
	}
	objWraps().hasfade = false;
	p.z = 5000;
	EXPECT_EQ(objCalculateFadeDistOpacityFrac(&p, 100), 1.0f);
}

TEST(ObjTick, WalkingAnimationMovesTheObjectAcrossRoomsOncePerFrame)
{
	ObjStage st;
	st.addPlayer({{{0, 0, 0}}});
	st.addPlayer({{{0, 0, 0}}});
	// The table is a local, so g_Anims must be put back before the test ends. Entry 1, which the
	// anim uses, has ten frames.
	animtableentry table[2] = {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}};
	animtableentry *saved = g_Anims;
	g_Anims = table;
	anim a{};
	a.animnum = 1;

	ObjModel crate({-20, 20, 0, 40, -20, 20});
	defaultobj *o = st.record(OBJTYPE_BASIC, 0, OBJFLAG3_ROOMSBYPOS);
	prop *p = st.make(o, crate, {{{3990, 2, 500}}});
	o->model->anim = &a;
	objWraps().animstep = {{{200, 30, 0}}}; // 20 units along x a frame, 3 up

	// Two views a frame: only the first advances the walk.
	for (s32 frame = 0; frame < 2; frame++) {
		// Set once per frame, not once per view: the first view's tick uses it up, so two frames
		// of two views give a.frame 2 and x 3990 + 2 x 20 = 4030.
		p->flags |= PROPFLAG_NEEDSFRAMETICK;
		for (s32 view = 0; view < 2; view++) {
			g_Vars.currentplayer = g_Vars.players[view];
			objTickPlayer(p);
		}
	}
	EXPECT_FLOAT_EQ(a.frame, 2.0f);
	EXPECT_FLOAT_EQ(p->pos.x, 4030.0f);
	EXPECT_EQ(p->rooms[0], 2) << "moved on into the next room";
	EXPECT_FLOAT_EQ(p->pos.y, 0 + 4 + 3) << "on the ground, its clearance and the height offset";

	// Over no ground (room 2's floor ends at x 6000) it keeps its height.
	p->pos = {{{7000, 50, 500}}};
	p->flags |= PROPFLAG_NEEDSFRAMETICK;
	objTickPlayer(p);
	EXPECT_FLOAT_EQ(p->pos.x, 7020.0f);
	EXPECT_FLOAT_EQ(p->pos.y, 50.0f);

	// At its last frame the animation ends and the object stays where it walked to.
	a.frame = 8.5f;
	// From 8.5 a step of one frame passes 9, the last of the ten frames counted from 0, and that
	// ends the animation.
	p->flags |= PROPFLAG_NEEDSFRAMETICK;
	objTickPlayer(p);
	EXPECT_EQ(o->model->anim, nullptr);
	g_Anims = saved;
}
