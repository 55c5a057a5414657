/*
 * Doors on the small object stage with the real collision: the sound
 * table, mode changes, group movement with auto-close and portals, the
 * airlock queue, blocking, beam fades, ranges and locks, use, and the
 * server's door messages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "alloc_count.h"
#include "door_fixture.h"
#include "log_fixture.h"

using namespace qvtest;

TEST(Door, SoundTableRowsByColumn)
{
	struct Case {
		s32 soundtype;
		std::vector<s32> open, close, opened, closed;
	};
	// The four lists are the sounds expected from the opening, closing, opened and closed calls,
	// in that order. Types 0, 33 and -3 must stay silent in all four, which covers numbers on both
	// sides of the rows that have sounds.
	const Case cases[] = {
		{0, {}, {}, {}, {}},
		{6, {0x8004}, {}, {}, {0x8003}},
		{14, {0x8017, 0x8019}, {0x8017, 0x8019}, {0x816d}, {0x8018}},
		{18, {0x81b0, 0x8014, 0x8016}, {0x81b0, 0x8014, 0x8016}, {0x8015}, {0x8015}},
		{26, {0x042c, 0x042b}, {}, {0x042c}, {}},
		{32, {0x81ab, 0x81ad}, {}, {0x81ab}, {}},
		{33, {}, {}, {}, {}},
		{-3, {}, {}, {}, {}},
	};
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE);
	for (const Case &c : cases) {
		doorPlayOpeningSound(c.soundtype, d->base.prop);
		// `sounds()` hands over what was recorded since its last call, so each comparison sees the
		// sounds of one call and nothing left from the one before.
		EXPECT_EQ(s.sounds(), c.open) << c.soundtype;
		doorPlayClosingSound(c.soundtype, d->base.prop);
		EXPECT_EQ(s.sounds(), c.close) << c.soundtype;
		doorPlayOpenedSound(c.soundtype, d->base.prop);
		EXPECT_EQ(s.sounds(), c.opened) << c.soundtype;
		doorPlayClosedSound(c.soundtype, d->base.prop);
		EXPECT_EQ(s.sounds(), c.closed) << c.soundtype;
	}
}

TEST(Door, ModeRequestsOnShutAndQueuedDoors)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE, 1000, 6);
	doorSetMode(d, DOORMODE_CLOSING);
	EXPECT_EQ(d->mode, DOORMODE_IDLE) << "a shut idle door told to close stays idle";
	EXPECT_TRUE(s.sounds().empty());
	// A queued door has not moved yet. Cancelling its request therefore leaves nothing to close,
	// and it goes straight to idle without passing through the closing mode.
	d->mode = DOORMODE_QUEUEDOPEN;
	doorSetMode(d, DOORMODE_CLOSING);
	EXPECT_EQ(d->mode, DOORMODE_IDLE) << "a queued door told to close becomes idle";
}

TEST(Door, OpensClosesItselfAndShutsItsPortal)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE, 1000, 6, 1);
	// The portal is shut by hand first, so that finding it open after the request shows that the
	// request opened it.
	doorDeactivatePortal(d);
	ASSERT_TRUE(s.portals[1].flags & PORTALFLAG_CLOSED);

	doorsRequestMode(d, DOORMODE_OPENING);
	EXPECT_EQ(s.sounds(), std::vector<s32>{0x8004});
	EXPECT_FALSE(s.portals[1].flags & PORTALFLAG_CLOSED) << "opens when the door starts to open";
	s32 frames = 0;
	while (d->mode != DOORMODE_IDLE && frames < 200) {
		s.frame({d});
		frames++;
	}
	EXPECT_FLOAT_EQ(d->frac, 1.0f);
	EXPECT_EQ(d->lastopen60, g_Vars.lvframe60);
	EXPECT_NEAR(d->base.prop->pos.x, 900.0f, 0.01f) << "slid by its travel vector";
	EXPECT_TRUE(d->base.hidden & OBJHFLAG_PERIMOPEN);
	EXPECT_TRUE(s.sounds().empty()) << "row 6 is silent when fully open";

	// The wait counts from the frame the door came to rest open. It holds through 120 frames and
	// ends on the 121st, so the elapsed time has to exceed the auto-close time, not just reach it.
	for (s32 f = 0; f < 120; f++) {
		s.frame({d});
	}
	EXPECT_EQ(d->mode, DOORMODE_IDLE) << "waits its auto-close time";
	s.frame({d});
	EXPECT_EQ(d->mode, DOORMODE_CLOSING);
	// `frames` still holds the count of the opening, so 600 bounds both movements together and a
	// stuck door fails the checks below instead of hanging.
	while (d->mode != DOORMODE_IDLE && frames < 600) {
		s.frame({d});
		frames++;
	}
	EXPECT_FLOAT_EQ(d->frac, 0.0f);
	EXPECT_EQ(d->lastopen60, 0);
	EXPECT_EQ(s.sounds(), std::vector<s32>{0x8003});
	EXPECT_TRUE(s.portals[1].flags & PORTALFLAG_CLOSED) << "closes once its last door is shut";
}

TEST(Door, GroupMovesOncePerFrameAndKeepsPortalWhileOneIsOpen)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SLIDE, 1000, 0, 2);
	doorobj *b = s.door(DOORTYPE_SLIDE, 1100, 0, 2);
	DoorStage::link({a, b});
	doorsRequestMode(a, DOORMODE_OPENING);
	EXPECT_EQ(b->mode, DOORMODE_OPENING);
	s.frame({a, b});
	EXPECT_FLOAT_EQ(a->frac, b->frac);
	const f32 once = a->frac;
	// Ticking any door of a group moves the whole group, guarded by the frame. Without that guard
	// a pair would move twice per frame, once for each door's tick.
	doorTick(b->base.prop); // a second pass in the same frame
	EXPECT_FLOAT_EQ(b->frac, once) << "the group moved once this frame";

	// Sets up the moment `a` finishes closing while `b` stands half open on the same portal.
	// Shutting the portal now would hide the room that can still be seen past `b`.
	b->frac = 0.5f;
	a->frac = 0.0f;
	a->mode = DOORMODE_CLOSING;
	b->mode = DOORMODE_IDLE;
	s.frame({a});
	EXPECT_FALSE(s.portals[2].flags & PORTALFLAG_CLOSED) << "a sibling on the same portal is still open";
}

TEST(Door, AirlockQueuesUntilItsSiblingIsShut)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SLIDE, 1000, 5);
	doorobj *b = s.door(DOORTYPE_SLIDE, 3000, 5);
	DoorStage::link({a, b});
	a->base.flags2 |= OBJFLAG2_DOORAIRLOCK;
	// Writing `frac` directly does not move the collision, so the tiles are updated to match the
	// open position. The call after it throws away sounds recorded during the setup.
	b->frac = 1.0f;
	doorUpdateTiles(b);
	s.sounds();

	doorsRequestMode(a, DOORMODE_OPENING);
	EXPECT_EQ(a->mode, DOORMODE_QUEUEDOPEN);
	EXPECT_EQ(b->mode, DOORMODE_CLOSING);
	// In this row opening and closing start with the same number, so it is the count of one that
	// shows the queued door has stayed silent. Its own start sound comes later, when it really
	// opens.
	EXPECT_EQ(s.sounds(), std::vector<s32>{0x8001}) << "only the sibling's closing start";
	s32 frames = 0;
	while (!(b->mode == DOORMODE_IDLE && b->frac <= 0.0f) && frames < 400) {
		// Only `b` is ticked here. The queued door checks its sibling in its own tick, so it stays
		// queued even after `b` has shut, until the single frame given to `a` below.
		s.frame({b});
		frames++;
		ASSERT_EQ(a->mode, DOORMODE_QUEUEDOPEN);
	}
	s.sounds();
	ASSERT_EQ(b->mode, DOORMODE_IDLE) << frames << " " << b->frac;
	s.frame({a});
	EXPECT_EQ(a->mode, DOORMODE_OPENING) << "opens in the first tick its sibling is shut";
	EXPECT_EQ(s.sounds(), std::vector<s32>{0x8001});
}

TEST(Door, ClosingDoorStopsForAnObstacleAndMovesOnOnceItLeaves)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE);
	d->frac = 0.6f;
	doorUpdateTiles(d);
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	defaultobj *c = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	// The crate stands at x 1000, where the shut door belongs, so a door closing from 0.6 meets it
	// on the way.
	prop *cp = s.st.make(c, crate, {{{1000, 0, 1000}}});
	ASSERT_NE(cp, nullptr);

	doorsRequestMode(d, DOORMODE_CLOSING);
	for (s32 f = 0; f < 60; f++) {
		s.frame({d});
	}
	EXPECT_EQ(d->mode, DOORMODE_CLOSING) << "the mode is kept";
	EXPECT_GT(d->frac, 0.3f) << "held short of the crate";
	// A blocked door loses its speed and goes back to its last free position, but keeps its mode.
	// It tries again every frame, which is why it shuts after the crate is gone without a new
	// request.
	EXPECT_FLOAT_EQ(d->fracspeed, 0.0f);
	const f32 held = d->frac;
	s.frame({d});
	EXPECT_FLOAT_EQ(d->frac, held) << "restored each frame";

	propDeregisterRooms(cp);
	propDisable(cp);
	for (s32 f = 0; f < 200 && d->mode != DOORMODE_IDLE; f++) {
		s.frame({d});
	}
	EXPECT_EQ(d->mode, DOORMODE_IDLE);
	EXPECT_FLOAT_EQ(d->frac, 0.0f);
}

TEST(Door, BeamWaitsForItsFadeBeforeMoving)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_BEAM);
	doorSetMode(d, DOORMODE_OPENING);
	EXPECT_EQ(d->laserfade, 255);
	for (s32 f = 1; f <= 60; f++) {
		s.frame({d});
		ASSERT_FLOAT_EQ(d->frac, 0.0f) << f;
		// The fade is whole-number arithmetic over 60 frames: 59 * 255 / 60 gives 250 after the
		// first and 0 after the last. The door must not move until then, and starts on frame 61.
		ASSERT_EQ(d->laserfade, (60 - f) * 255 / 60) << f;
	}
	s.frame({d});
	EXPECT_GT(d->frac, 0.0f);

	d->mode = DOORMODE_IDLE; // stopped part-way, at rest
	d->fracspeed = 0.0f;
	doorSetMode(d, DOORMODE_CLOSING);
	const f32 before = d->frac;
	s.frame({d});
	EXPECT_LT(d->frac, before) << "closing moves at once";
	// Closing fades the beam back in from nothing while the door already moves; the first frame
	// gives 255 / 60, which truncates to 4.
	EXPECT_EQ(d->laserfade, 1 * 255 / 60);
}

TEST(Door, RangesBelongToSlideRiseAndSwingOnly)
{
	DoorStage s;
	struct Case {
		u16 type;
		u16 flags;
		f32 z;
		s32 inrange;
	};
	// The door stands at z 1000. 150 units away is in range and 300 is not, unless the long-range
	// flag is set. The last two types are out of range even at distance 0, because they have no
	// range at all.
	const Case cases[] = {
		{DOORTYPE_SLIDE, 0, 850, 1},
		{DOORTYPE_SLIDE, 0, 700, 0},
		{DOORTYPE_SLIDE, DOORFLAG_LONGRANGE, 700, 1},
		{DOORTYPE_RISE, 0, 1150, 1},
		{DOORTYPE_SWING, 0, 1150, 1},
		{DOORTYPE_SLIDE1, 0, 1000, 0},
		{DOORTYPE_BEAM, 0, 1000, 0},
	};
	doorobj *d = s.door(DOORTYPE_SLIDE);
	for (const Case &c : cases) {
		d->doortype = c.type;
		d->doorflags = c.flags;
		coord pos = {{{1000, 50, c.z}}};
		EXPECT_EQ(doorIsPosInRange(d, &pos, 0, 0), c.inrange) << c.type << " " << c.z;
	}
	// The front is the side of smaller z, and the mirrored flag swaps the sides.
	coord front = {{{1000, 0, 900}}}, back = {{{1000, 0, 1100}}};
	EXPECT_EQ(posIsInFrontOfDoor(&front, d), 1);
	EXPECT_EQ(posIsInFrontOfDoor(&back, d), 0);
	d->doorflags |= DOORFLAG_MIRRORED;
	EXPECT_EQ(posIsInFrontOfDoor(&front, d), 0);
}

TEST(Door, LocksByKeyAndSide)
{
	struct Case {
		const char *name;
		u32 keyflags, held, flags2;
		f32 z;
		s32 unlocked;
	};
	// The held keys must contain the door's key bit: 0x6 includes 0x4, 0x2 does not. In the last
	// four rows no key is held, so the side the user stands on decides. Setting both side bits
	// does not open both sides but leaves the door locked.
	const Case cases[] = {
		{"nokey", 0, 0, 0, 900, 1},
		{"key held", 0x4, 0x6, 0, 900, 1},
		{"key missing", 0x4, 0x2, 0, 900, 0},
		{"front side open", 0x4, 0, OBJFLAG2_DOORFRONTUNLOCKED, 900, 1},
		{"front side from behind", 0x4, 0, OBJFLAG2_DOORFRONTUNLOCKED, 1100, 0},
		{"back side", 0x4, 0, OBJFLAG2_DOORBACKUNLOCKED, 1100, 1},
		{"both bits lock both sides", 0x4, 0, OBJFLAG2_DOORFRONTUNLOCKED | OBJFLAG2_DOORBACKUNLOCKED, 900, 0},
	};
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE);
	ObjModel body({-20, 20, 0, 40, -20, 20});
	prop *user = s.st.make(s.st.record(OBJTYPE_BASIC), body, {{{1000, 0, 900}}});
	for (const Case &c : cases) {
		d->keyflags = c.keyflags;
		d->base.flags2 = c.flags2;
		doorFixture().heldkeys = c.held;
		user->pos.z = c.z;
		EXPECT_EQ(doorIsUnlocked(user, d->base.prop), c.unlocked) << c.name;
	}
}

TEST(Door, UseTogglesAtHalfAndReportsLocks)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE);
	d->frac = 0.5f;
	doorsActivate(d->base.prop, 1);
	EXPECT_EQ(d->mode, DOORMODE_OPENING) << "exactly half open opens";
	// Back at rest, so the next use is decided by the position alone: 0.5 still opens, and
	// anything above it closes.
	d->mode = DOORMODE_IDLE;
	d->frac = 0.51f;
	doorsActivate(d->base.prop, 1);
	EXPECT_EQ(d->mode, DOORMODE_CLOSING);

	doorobj *locked = s.door(DOORTYPE_SLIDE, 3000);
	locked->keyflags = 0x8;
	// Unlike `doorsActivate` above, this goes through the lock check. Without the key the try
	// leaves a message and a mark on the door but does not move it.
	propdoorInteract(locked->base.prop);
	EXPECT_EQ(doorFixture().hudtexts.size(), 1u);
	EXPECT_TRUE(locked->base.flags2 & OBJFLAG2_DOORTRIEDLOCKED);
	EXPECT_EQ(locked->mode, DOORMODE_IDLE);
	doorFixture().heldkeys = 0x8;
	propdoorInteract(locked->base.prop);
	EXPECT_EQ(locked->mode, DOORMODE_OPENING) << "opens with the key";
	EXPECT_FALSE(locked->base.flags2 & OBJFLAG2_DOORTRIEDLOCKED) << "the use clears the bit";
}

TEST(Door, TwoWayDoorSwingsAwayFromItsUserWithItsGroup)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SWING);
	doorobj *b = s.door(DOORTYPE_SWING, 1100);
	DoorStage::link({a, b});
	a->base.flags |= OBJFLAG_DOORTWOWAY;
	ObjModel body({-20, 20, 0, 40, -20, 20});
	prop *user = s.st.make(s.st.record(OBJTYPE_BASIC), body, {{{1000, 0, 1100}}});
	doorsChooseSwingDirection(user, a);
	EXPECT_TRUE(a->base.flags & OBJFLAG_DOORSWINGREVERSED) << "used from behind";
	// `b` does not carry the two-way flag itself; it takes the direction from the door that was
	// used, so that both leaves swing the same way.
	EXPECT_TRUE(b->base.flags & OBJFLAG_DOORSWINGREVERSED);
	user->pos.z = 900;
	doorsChooseSwingDirection(user, a);
	EXPECT_FALSE(a->base.flags & OBJFLAG_DOORSWINGREVERSED);
	EXPECT_FALSE(b->base.flags & OBJFLAG_DOORSWINGREVERSED);
}

TEST(Door, ServerSendsEachModeChangeOnce)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SLIDE);
	doorobj *b = s.door(DOORTYPE_SLIDE, 1100);
	DoorStage::link({a, b});
	doorsRequestMode(a, DOORMODE_OPENING);
	EXPECT_EQ(doorFixture().doormessages, 0) << "no session, no messages";
	g_NetMode = 1;
	doorsRequestMode(a, DOORMODE_CLOSING);
	// The request reaches both doors through the sibling link and each change sends its own
	// message. A walk that handled a door twice would send more than two.
	EXPECT_EQ(doorFixture().doormessages, 2) << "one per door of the group";
}

TEST(Door, SiblingLoopThatNeverReturnsEndsTheWalk)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SLIDE);
	doorobj *b = s.door(DOORTYPE_SLIDE, 1100);
	doorobj *c = s.door(DOORTYPE_SLIDE, 1200);
	a->sibling = b;
	b->sibling = c;
	c->sibling = b; // a loop that never comes back to a
	// The links run a, b, c, b, so a walk that waits to get back to its start would never end. It
	// has to stop by another rule and still reach `b` and `c`; a broken walk shows up here as a
	// hang, not as a failed check.
	doorsRequestMode(a, DOORMODE_OPENING);
	EXPECT_EQ(b->mode, DOORMODE_OPENING);
	EXPECT_EQ(c->mode, DOORMODE_OPENING);
	s.frame({a});
	EXPECT_GT(a->frac, 0.0f);
}

TEST(Door, DoorsAtRestAndMovingAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	DoorStage s;
	doorobj *rest = s.door(DOORTYPE_SLIDE, 1000);
	doorobj *moving = s.door(DOORTYPE_SLIDE, 3000);
	doorSetMode(moving, DOORMODE_OPENING);
	s.frame({rest, moving}); // the first sound records may grow the recorder
	// Room for the sounds of the measured frames, so that growth of the test's own recorder is not
	// counted against the doors.
	objWraps().sounds.reserve(64);
	alloccount::start();
	for (s32 f = 0; f < 30; f++) {
		s.frame({rest, moving});
	}
	EXPECT_EQ(alloccount::stop(), 0);
	EXPECT_GT(moving->frac, 0.0f);
}

namespace {

/* The current player standing at z (x 1000) facing along facez, its prop a small box in room 1. */
prop *placePlayer(DoorStage &s, ObjModel &body, f32 z, f32 facez)
{
	player *pl = s.st.addPlayer({{{1000, 100, z}}});
	// The player's prop is made from a basic object, so its type is not a player's. The auto-close
	// test makes use of this and switches the type when the range walk should count it.
	pl->prop = s.st.make(s.st.record(OBJTYPE_BASIC), body, {{{1000, 0, z}}});
	pl->varek2.unk00 = {{{0, 0, facez}}};
	return pl->prop;
}

} // namespace

TEST(Door, AutomaticDoorOpensForAPlayerApproachingIt)
{
	struct Case {
		const char *name;
		u16 type;
		f32 z, facez;
		bool opens;
	};
	// The door is at z 1000, so a player at 900 looks at it along +z and one at 1100 along -z.
	// Distance and type alone are not enough: the third row is in range but looks the other way.
	const Case cases[] = {
		{"facing it", DOORTYPE_SLIDE, 900, 1, true},
		{"from behind facing it", DOORTYPE_SLIDE, 1100, -1, true},
		{"facing away", DOORTYPE_SLIDE, 900, -1, false},
		{"out of range", DOORTYPE_SLIDE, 700, 1, false},
		{"a type without a range", DOORTYPE_SLIDE2, 900, 1, false},
	};
	for (const Case &c : cases) {
		DoorStage s;
		ObjModel body({-20, 20, 0, 40, -20, 20});
		doorobj *d = s.door(c.type);
		d->doorflags |= DOORFLAG_AUTOMATIC;
		placePlayer(s, body, c.z, c.facez);
		doorsCheckAutomatic();
		EXPECT_EQ(d->mode == DOORMODE_OPENING, c.opens) << c.name;
	}
}

TEST(Door, AutomaticDoorPostponesClosingWhileSomeoneIsInRange)
{
	DoorStage s;
	ObjModel body({-20, 20, 0, 40, -20, 20});
	doorobj *d = s.door(DOORTYPE_SLIDE);
	d->doorflags |= DOORFLAG_AUTOMATIC;
	d->autoclosetime = 10;
	prop *who = placePlayer(s, body, 800, 1);
	doorsCheckAutomatic();
	for (s32 f = 0; f < 200 && d->mode != DOORMODE_IDLE; f++) {
		s.frame({d});
	}
	ASSERT_TRUE(doorIsOpen(d));
	who->type = PROPTYPE_PLAYER; // counts as a player for the range walk only
	const s32 opened = d->lastopen60;
	// Three times the auto-close time. Without the postponement the door would start to close on
	// the 11th of these frames.
	for (s32 f = 0; f < 30; f++) {
		s.frame({d});
	}
	EXPECT_EQ(d->mode, DOORMODE_IDLE) << "postponed";
	EXPECT_GT(d->lastopen60, opened + 10) << "moved forward to the frame of the check";
	who->type = PROPTYPE_OBJ;
	// Once the range is empty the count runs from the last frame that postponed it, so 11 frames
	// are enough to exceed the time of 10.
	for (s32 f = 0; f < 11 && d->mode == DOORMODE_IDLE; f++) {
		s.frame({d});
	}
	EXPECT_EQ(d->mode, DOORMODE_CLOSING) << "closes once its range is empty";
}

// A dropout door opens by itself and is never closed again, however short its auto-close time; a sliding door of
// the same time closes.
TEST(Door, ADropoutDoorOpensByItselfAndNeverAutoCloses)
{
	for (const u16 type : {DOORTYPE_DROPOUT, DOORTYPE_SLIDE}) {
		DoorStage s;
		doorobj *d = s.door(type);
		d->autoclosetime = 10;
		// Only the sliding door needs a request. The dropout door gets none, so its opened flag
		// below shows that it started by itself.
		if (type == DOORTYPE_SLIDE) {
			doorSetMode(d, DOORMODE_OPENING);
		}
		bool closed = false;
		for (s32 f = 0; f < 400; f++) {
			s.frame({d});
			closed = closed || d->mode == DOORMODE_CLOSING;
		}
		EXPECT_EQ(closed, type == DOORTYPE_SLIDE) << type;
		if (type == DOORTYPE_DROPOUT) {
			EXPECT_TRUE(d->base.hidden & OBJHFLAG_DOOROPENED);
			EXPECT_TRUE(d->base.flags & OBJFLAG_UNUSABLE);
		}
	}
}

TEST(Door, WindowedDoorPortalClosesForOneViewerOnlyWhenOpaqueShutAndIntact)
{
	struct Case {
		const char *name;
		s32 players, opacity;
		f32 frac;
		bool skeleton;
		bool closed;
	};
	const Case cases[] = {
		{"one viewer, opaque, shut", 1, 255, 0, false, true},
		{"two viewers", 2, 255, 0, false, false},
		{"see-through", 1, 200, 0, false, false},
		{"ajar", 1, 255, 0.1f, false, false},
		{"glass toggle missing counts as broken", 1, 255, 0, true, false},
	};
	for (const Case &c : cases) {
		DoorStage s;
		if (c.skeleton) {
			// The skeleton promises a windowed door, but the model has no glass toggle to go with
			// it. The missing part is logged and the glass treated as broken, so the portal stays
			// open. The skeleton is set before the door is made from the model.
			s.model.skeleton(s.st.skel(OBJSKEL_WINDOWEDDOOR));
		}
		doorobj *d = s.door(DOORTYPE_SLIDE, 1000, 0, 3);
		d->doorflags |= DOORFLAG_WINDOWED;
		d->frac = c.frac;
		doorFixture().opacity = c.opacity;
		// Opened first, so that a closed portal afterwards can only come from the windowed update.
		doorActivatePortal(d);
		LogMark mark;
		doorUpdatePortalIfWindowed(d->base.prop, c.players);
		EXPECT_EQ(d->fadealpha, c.opacity) << c.name;
		EXPECT_EQ((s.portals[3].flags & PORTALFLAG_CLOSED) != 0, c.closed) << c.name;
		if (c.skeleton) {
			EXPECT_FALSE(mark.matching("WindowedDoor.portal-toggle").empty()) << c.name;
		}
	}
}

TEST(Door, BreakingTheGlassOfAShutPortalOnlyMarksItSeeThrough)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE, 1000, 0, 1);
	doorDeactivatePortal(d);
	doorDestroyGlass(d);
	EXPECT_TRUE(s.portals[1].flags & PORTALFLAG_SEETHROUGH);
	// Breaking the glass does not open the portal by itself; the new mark is added and the closed
	// flag stays as it was.
	EXPECT_TRUE(s.portals[1].flags & PORTALFLAG_CLOSED);
}

TEST(Door, SixBladeDoorSoundsOnceEachWayAcrossThirtyPercent)
{
	DoorStage s;
	s.model.skeleton(s.st.skel(OBJSKEL_13));
	doorobj *d = s.door(DOORTYPE_SLIDE);
	auto count = [&](s32 sfx) {
		s32 n = 0;
		// `sounds()` empties the recorder, so each call counts the sounds of one frame, and the
		// sums in the loops below count none of them twice.
		for (s32 x : s.sounds()) {
			n += x == sfx;
		}
		return n;
	};
	doorSetMode(d, DOORMODE_OPENING);
	s32 up = 0;
	for (s32 f = 0; f < 200 && d->mode == DOORMODE_OPENING; f++) {
		s.frame({d});
		up += count(0x8014);
	}
	EXPECT_EQ(up, 1);
	doorSetMode(d, DOORMODE_CLOSING);
	s32 down = 0;
	for (s32 f = 0; f < 200 && d->mode == DOORMODE_CLOSING; f++) {
		s.frame({d});
		down += count(0x8015);
	}
	EXPECT_EQ(down, 1);
}

TEST(Door, JammingDoorRaisesSparksAndSoundsShut)
{
	DoorStage s;
	doorobj *d = s.door(DOORTYPE_SLIDE, 1000, 5);
	d->base.flags3 |= OBJFLAG3_DOORSPARKS;
	d->maxspeed = 0.002f; // slow enough to meet a jam on the way
	doorSetMode(d, DOORMODE_OPENING);
	s.sounds();
	// At no more than 0.002 per frame the full way takes at least 500 frames. The loop ends at the
	// first sparks, and the limit of 2000 turns a door that never jams into a failed check.
	for (s32 f = 0; f < 2000 && doorFixture().sparks.empty(); f++) {
		s.frame({d});
	}
	const std::vector<s32> &sp = doorFixture().sparks;
	ASSERT_GE(sp.size(), 3u);
	EXPECT_EQ(sp[0], 9);
	EXPECT_EQ(sp[1], 9);
	// Either of two values is accepted for the third entry, so the test does not depend on which
	// one a run produces.
	EXPECT_TRUE(sp[2] == 12 || sp[2] == 13);
	const std::vector<s32> played = s.sounds();
	EXPECT_NE(std::find(played.begin(), played.end(), 0x8002), played.end()) << "the fully-shut sound of the jam";
}

TEST(Door, UseTestPicksANearDoorTheViewerFaces)
{
	struct Case {
		const char *name;
		f32 z, theta;
		u32 flags;
		bool onscreen;
		s32 result;
	};
	// Result 0 means the door was taken as the one to use, and 1 that it was passed over. The
	// player's facing comes from `theta` in degrees here, as `placePlayer` is given the same
	// direction in every row. Standing 100 units away is near enough, 600 is not.
	const Case cases[] = {
		{"facing it", 900, 0, 0, true, 0},
		{"ten degrees off", 900, 10, 0, true, 0},
		{"facing away", 900, 180, 0, true, 1},
		{"off screen", 900, 0, 0, false, 1},
		{"unusable", 900, 0, OBJFLAG_UNUSABLE, true, 1},
		{"too far", 400, 0, 0, true, 1},
	};
	for (const Case &c : cases) {
		DoorStage s;
		ObjModel body({-20, 20, 0, 40, -20, 20});
		doorobj *d = s.door(DOORTYPE_SLIDE);
		d->maxfrac = 1.0f;
		d->base.flags |= c.flags;
		if (c.onscreen) {
			d->base.prop->flags |= PROPFLAG_ONSCREEN;
		}
		placePlayer(s, body, c.z, 1);
		g_Vars.currentplayer->vv_theta = c.theta;
		g_InteractProp = nullptr;
		EXPECT_EQ(doorTestForInteract(d->base.prop), c.result) << c.name;
		EXPECT_EQ(g_InteractProp == d->base.prop, c.result == 0) << c.name;
		// The pointer is global and the door's stage ends with this pass, so it is cleared before
		// it can refer to a prop that is gone.
		g_InteractProp = nullptr;
	}
}
