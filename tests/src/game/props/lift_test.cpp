/*
 * Lifts and escalator steps on the small object stage: legs that wait for
 * the stop's door and open the next one, shuttling over missing stops,
 * key-locked stops, turning round, calls from lift doors while someone
 * rides, server messages, carrying, and the step's wrap.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "door_fixture.h"

using namespace qvtest;

namespace {

/* A lift on pads 1 (y 0) and 2 (y 300), 2 per tick squared up to 10 per tick. */
struct LiftStage : DoorStage {
	ObjModel cage{{-100, 100, 0, 20, -100, 100}};
	liftobj *lift = nullptr;

	explicit LiftStage(std::initializer_list<s16> pads = {1, 2, -1, -1})
	{
		lift = (liftobj *)st.record(OBJTYPE_LIFT);
		prop *p = st.make(&lift->base, cage, {{{2000, 0, 2000}}});
		EXPECT_NE(p, nullptr);
		s32 i = 0;
		for (s16 pad : pads) {
			lift->pads[i++] = pad;
		}
		lift->accel = 2.0f;
		lift->maxspeed = 10.0f;
		lift->soundtype = 5;
	}

	// Advances the frame counters first, then the lift, then the doors of its stops, so a door the
	// lift has just told to close or open gets its own tick in the same frame. Stops without a
	// door are null and skipped.
	void tick(s32 n = 1)
	{
		for (s32 i = 0; i < n; i++) {
			g_Vars.lvframe60 += 1;
			g_Vars.lvframe240 += 4;
			g_Vars.lvframenum += 1;
			liftTick(lift->base.prop);
			for (doorobj *d : lift->doors) {
				if (d) {
					doorTick(d->base.prop);
				}
			}
		}
	}

	/* Ticks until the lift stands at a stop again; the number of ticks. */
	s32 untilArrived(s32 limit = 400)
	{
		// At least one tick is run before the check, so a call on a standing lift can set off and
		// count the new leg. -1 means the limit ran out first.
		for (s32 n = 1; n <= limit; n++) {
			tick();
			if (lift->levelcur == lift->levelaim) {
				return n;
			}
		}
		return -1;
	}
};

} // namespace

TEST(Lift, ShuttlesBetweenItsStopsWithItsSounds)
{
	LiftStage s({1, -1, 3, -1}); // stops 0 and 2 only
	s.tick();
	EXPECT_EQ(s.lift->levelaim, 2) << "the missing stop 1 is skipped";
	s.sounds();
	const s32 up = s.untilArrived();
	ASSERT_GT(up, 0);
	EXPECT_FLOAT_EQ(s.lift->base.prop->pos.y, 600.0f);
	EXPECT_EQ(s.sounds(), (std::vector<s32>{0x8001, 0x8002})) << "its start and arrival";
	s.tick();
	EXPECT_EQ(s.lift->levelaim, 0);
	// Each leg's count starts after the tick that picked its stop, so the two numbers compare like
	// with like.
	EXPECT_EQ(s.untilArrived(), up) << "the way down takes as long";
	EXPECT_FLOAT_EQ(s.lift->base.prop->pos.y, 0.0f);
}

TEST(Lift, WaitsForItsDoorsAndOpensTheNextOnArrival)
{
	LiftStage s;
	doorobj *bottom = s.door(DOORTYPE_SLIDE, 2000);
	doorobj *top = s.door(DOORTYPE_SLIDE, 2000);
	s.lift->doors[0] = bottom;
	s.lift->doors[1] = top;
	bottom->frac = 1.0f; // standing open
	s.tick();
	EXPECT_EQ(s.lift->levelaim, 0) << "waits while its stop's door is open";

	// Sets the aim directly, past the wait just tested, so the leg starts with the door still open
	// and has to close it itself.
	s.lift->levelaim = 1; // sent up
	s.tick();
	EXPECT_EQ(bottom->mode, DOORMODE_CLOSING);
	EXPECT_FLOAT_EQ(s.lift->base.prop->pos.y, 0.0f) << "does not move before its door is shut";
	ASSERT_GT(s.untilArrived(), 0);
	EXPECT_TRUE(doorIsClosed(bottom));
	EXPECT_EQ(top->mode, DOORMODE_OPENING) << "opens the reached stop's door";

	// The door is put shut and idle by hand, leaving the key flag as the only thing that can hold
	// the lift; a door still open would hold it under the waiting rule as well.
	top->keyflags = 0x1;
	top->mode = DOORMODE_IDLE;
	top->frac = 0.0f;
	s.tick(30);
	EXPECT_EQ(s.lift->levelcur, 1);
	EXPECT_EQ(s.lift->levelaim, 1) << "a key-locked stop's door holds the lift";
}

TEST(Lift, TurningRoundKeepsItsPositionAndFlipsItsSpeed)
{
	LiftStage s;
	s.tick(); // heads for stop 1
	// Eight ticks at 10 or less a tick cover at most 80 of the 300, so the lift is caught between
	// its stops.
	s.tick(8);
	const f32 y = s.lift->base.prop->pos.y;
	const f32 speed = s.lift->speed;
	ASSERT_GT(y, 0.0f);
	ASSERT_LT(y, 300.0f);
	liftGoToStop(s.lift, 0);
	// The leg is swapped end for end: it now runs from stop 1 to stop 0, with dist counted from
	// stop 1. At y 60, say, dist becomes 240. The speed changes sign because the lift is still
	// moving up, which is backwards on the new leg.
	EXPECT_EQ(s.lift->levelcur, 1);
	EXPECT_EQ(s.lift->levelaim, 0);
	EXPECT_FLOAT_EQ(s.lift->speed, -speed);
	EXPECT_NEAR(300.0f - s.lift->dist, y, 0.01f) << "the leg from the other end starts where it stands";
	s.tick();
	EXPECT_LE(fabsf(s.lift->base.prop->pos.y - y), fabsf(speed) + 2.01f) << "no jump";

	for (s32 stop : {-1, 4, 7}) {
		liftGoToStop(s.lift, stop);
		EXPECT_EQ(s.lift->levelaim, 0) << "stop " << stop << " is refused";
	}
}

TEST(Lift, DoorCallTakesTheUseButARiddenLiftStays)
{
	LiftStage s;
	s.lift->pads[1] = 2;
	ObjModel button({-5, 5, 0, 10, -5, 5});
	defaultobj *b = s.st.record(OBJTYPE_BASIC);
	prop *bp = s.st.make(b, button, {{{1500, 0, 1500}}});
	b->hidden |= OBJHFLAG_LIFTDOOR;
	linkliftdoorobj link{};
	link.door = bp;
	link.lift = s.lift->base.prop;
	link.stopnum = 1;
	g_LiftDoors = &link;
	s.lift->levelcur = s.lift->levelaim = 0;

	player *pl = s.st.addPlayer({{{2000, 50, 2000}}});
	pl->lift = s.lift->base.prop;
	EXPECT_EQ(doorCallLift(bp, 1), 1);
	EXPECT_EQ(s.lift->levelaim, 0) << "someone rides it";
	pl->lift = nullptr;

	g_NetMode = 1;
	EXPECT_EQ(doorCallLift(bp, 1), 1);
	EXPECT_EQ(s.lift->levelaim, 1);
	EXPECT_EQ(doorFixture().liftmessages, 1) << "the server sends the change once";

	g_NetMode = 2;
	s.lift->levelaim = 0;
	EXPECT_EQ(doorCallLift(bp, 1), 0) << "clients never call lifts";
	// Left to itself a standing lift picks its next stop within a tick, so five ticks with the aim
	// unchanged show that a client does not choose stops.
	s.tick(5);
	EXPECT_EQ(s.lift->levelaim, 0) << "nor send them on";
	g_LiftDoors = nullptr;
}

TEST(Lift, CarriesWhatStandsOnItByItsDisplacement)
{
	LiftStage s;
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	defaultobj *c = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *cp = s.st.make(c, crate, {{{2000, 20, 2000}}});
	// Riders are passed as indices into g_Vars.props, ended by -1.
	s16 riders[2] = {(s16)(cp - g_Vars.props), -1};
	coord from = {{{2000, 0, 2000}}}, to = {{{2010, 25, 2000}}};
	platformDisplaceProps(s.lift->base.prop, riders, &from, &to);
	EXPECT_FLOAT_EQ(cp->pos.x, 2010.0f);
	EXPECT_FLOAT_EQ(cp->pos.y, 45.0f);
	EXPECT_EQ(cp->rooms[0], 1);
}

TEST(Lift, CarriesAPlayerWhoseFeetAreOnItsFloorButNotOneBeneathIt)
{
	// The feet of a carried player move by exactly dy and are not snapped to the lift: in the
	// second row 100 + 25 = 125, although the lift's floor ends at 125.5.
	struct Case {
		const char *what;
		f32 feet, liftground, dy;
		f32 wantfeet;
	} cases[] = {
		{"a rider on its floor goes down with it", 100, 100, -10, 90},
		{"a rider on its floor goes up with it", 100, 100.5f, 25, 125},
		// Its eye above the lift's floor, its feet on the room's floor 150 below: it stays standing there.
		{"a player beneath a descending lift stays on the room's floor", 0, 150, -10, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		LiftStage s;
		player *pl = s.st.addPlayer({{{2000, c.feet + 159, 2000}}});
		prop *pp = propAllocate();
		ASSERT_NE(pp, nullptr);
		pp->type = PROPTYPE_PLAYER;
		pp->pos = {{{2000, c.feet + 159, 2000}}};
		pp->rooms[0] = 1;
		pp->rooms[1] = -1;
		pl->prop = pp;
		// In each case the player is recorded as riding the lift, even the one beneath it, so the
		// heights of the feet and the lift's ground have to tell them apart.
		pl->lift = s.lift->base.prop;
		pl->inlift = 1;
		pl->vv_manground = c.feet;
		pl->vv_ground = c.liftground;
		pl->liftground = c.liftground;

		s16 riders[2] = {(s16)(pp - g_Vars.props), -1};
		coord from = s.lift->base.prop->pos;
		coord to = {{{from.x, from.y + c.dy, from.z}}};
		platformDisplaceProps(s.lift->base.prop, riders, &from, &to);
		EXPECT_FLOAT_EQ(pl->vv_manground, c.wantfeet);
		EXPECT_FLOAT_EQ(pp->pos.y, c.wantfeet + 159);
		propFree(pp);
	}
}

TEST(EscaStep, WrapsAfterItsLastKeyframeWithoutCarrying)
{
	DoorStage s;
	ObjModel stepmodel({-50, 50, 0, 10, -50, 50});
	escastepobj *step = (escastepobj *)s.st.record(OBJTYPE_ESCASTEP);
	prop *sp = s.st.make(&step->base, stepmodel, {{{-1535.98f, -102.0f, -4040.0f}}});
	step->base.flags |= OBJFLAG_ESCASTEPNOFLOORCOL;
	// 799 plus 2 ticks is 801, which wraps to 1 in a cycle of 800 frames.
	step->frame = 799;
	g_Vars.lvupdate60 = 2;
	escastepTick(sp);
	g_Vars.lvupdate60 = 1;
	EXPECT_EQ(step->frame, 1);
	const escastepkeyframe *k = g_EscaStepKeyframesX;
	// The second keyframe sits at frame 41, so frame 1 is 1/41 of the way from the first.
	EXPECT_NEAR(sp->pos.z, k[0].pos.z + (k[1].pos.z - k[0].pos.z) / 41.0f, 0.01f);
	EXPECT_FLOAT_EQ(step->startz, sp->pos.z) << "a wrap carries nothing";

	step->frame = 100;
	escastepTick(sp);
	// One tick takes frame 100 to 101, between the keyframes at 41 and 149: 60 / 108, about 0.556
	// of the way.
	const f32 t = (101.0f - 41.0f) / (149.0f - 41.0f);
	EXPECT_NEAR(sp->pos.z, k[1].pos.z + (k[2].pos.z - k[1].pos.z) * t, 0.01f);
}

TEST(Lift, DoorLinkChainThatLeadsBackEndsThere)
{
	DoorStage s;
	doorobj *a = s.door(DOORTYPE_SLIDE);
	doorobj *b = s.door(DOORTYPE_SLIDE, 3000);
	a->base.hidden |= OBJHFLAG_LIFTDOOR;
	b->base.hidden |= OBJHFLAG_LIFTDOOR;
	// Each link's lift field names the other door, so the links form a ring: a leads to b and b
	// back to a. Following every link would never end.
	linkliftdoorobj ab{}, ba{};
	ab.door = a->base.prop;
	ab.lift = b->base.prop;
	ba.door = b->base.prop;
	ba.lift = a->base.prop;
	ab.next = &ba;
	g_LiftDoors = &ab;
	EXPECT_EQ(doorCallLift(a->base.prop, 1), 1);
	EXPECT_EQ(b->mode, DOORMODE_OPENING) << "the linked door answers";
	EXPECT_EQ(a->mode, DOORMODE_IDLE) << "the use does not come back round to the used door";
	g_LiftDoors = nullptr;
}

namespace {

std::string traceJson(const std::vector<f32> &trace)
{
	std::string s = "[";
	char buf[32];
	for (size_t i = 0; i < trace.size(); i++) {
		snprintf(buf, sizeof(buf), "%s%.6f", i ? "," : "", trace[i]);
		s += buf;
	}
	return s + "]";
}

/* Runs the independent recomputation on the traces; empty when they match. */
std::string checkMotion(const std::string &json)
{
	// mkstemp writes the chosen name over the X's, so this must be a writable array; the same
	// array then names the file for the script and for remove.
	char path[] = "/tmp/qv_doormotion_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return "mkstemp failed";
	}
	FILE *f = fdopen(fd, "w");
	fputs(json.c_str(), f);
	// Closing flushes the buffered text and closes fd with it; the script must not start before
	// that.
	fclose(f);
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR "/tests/fixtures/door_motion.py " + path;
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[256];
	while (p && fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	const int rc = p ? pclose(p) : -1;
	remove(path);
	// Exit status 0 is a match. Otherwise the script's printed output becomes the failure text,
	// with a fixed message when it printed nothing.
	return rc == 0 ? "" : out.empty() ? "python failed" : out;
}

} // namespace

TEST(Lift, DoorFractionsAndLiftLegsMatchAnIndependentRecomputation)
{
	struct DoorCase {
		f32 accel, decel, maxspeed, maxfrac;
	};
	const DoorCase doors[] = {{0.01f, 0.01f, 0.05f, 1.0f}, {0.004f, 0.02f, 0.1f, 90.0f}, {1.0f, 1.0f, 3.0f, 10.0f}};
	std::string json = "{\"doors\":[";
	for (const DoorCase &c : doors) {
		DoorStage s;
		doorobj *d = s.door(DOORTYPE_SLIDE);
		d->accel = c.accel;
		d->decel = c.decel;
		d->maxspeed = c.maxspeed;
		d->maxfrac = c.maxfrac;
		d->perimfrac = c.maxfrac;
		doorSetMode(d, DOORMODE_OPENING);
		std::vector<f32> trace;
		for (s32 f = 0; f < 2000 && d->mode == DOORMODE_OPENING; f++) {
			s.frame({d});
			trace.push_back(d->frac);
		}
		char head[160];
		// c refers into the array, so its address equals doors only for the first row, which gets
		// no leading comma. Nine significant digits are enough to restore a float exactly.
		snprintf(head, sizeof(head), "%s{\"accel\":%.9g,\"decel\":%.9g,\"maxspeed\":%.9g,\"maxfrac\":%.9g,\"trace\":",
			&c == doors ? "" : ",", c.accel, c.decel, c.maxspeed, c.maxfrac);
		json += head + traceJson(trace) + "}";
	}
	json += "],\"lifts\":[";
	struct LiftCase {
		s16 to;
		f32 accel, maxspeed;
	};
	const LiftCase lifts[] = {{2, 2.0f, 10.0f}, {3, 0.3f, 4.5f}};
	for (const LiftCase &c : lifts) {
		LiftStage s({1, c.to, -1, -1});
		s.lift->accel = c.accel;
		s.lift->maxspeed = c.maxspeed;
		s.tick(); // picks its next stop
		std::vector<f32> trace;
		for (s32 f = 0; f < 2000 && s.lift->levelcur != s.lift->levelaim; f++) {
			s.tick();
			trace.push_back(s.lift->base.prop->pos.y);
		}
		const f32 len = c.to == 2 ? 300.0f : 600.0f;
		char head[160];
		snprintf(head, sizeof(head), "%s{\"len\":%.9g,\"accel\":%.9g,\"maxspeed\":%.9g,\"trace\":",
			&c == lifts ? "" : ",", len, c.accel, c.maxspeed);
		json += head + traceJson(trace) + "}";
	}
	json += "]}";
	EXPECT_EQ(checkMotion(json), "");
}
