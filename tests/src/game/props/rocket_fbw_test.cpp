/*
 * The fly-by-wire rocket on the object stage: the route points and the
 * re-planning at the route's end, the turn towards the route point, the
 * creep and timeout of a rocket whose owner has no target, the altitude
 * limit, a strike, the proximity rule, flying straight at a target in
 * sight, losing the owner, the smoke trail and the settings that fall back
 * to defaults.
 * The simulants' route planner, pad positions and visibility rule are the
 * test's own (that library is not linked here).
 */
#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <vector>

#include "game/bot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/projectile.h"
#include "obj_fixture.h"
#include "projectile_pools.h"

using namespace qvtest;

namespace {

struct SimFake {
	bool routefound = true;
	std::vector<s16> route{20, 21};
	s32 plans = 0;
	coord planfrom{}, planto{};
	std::set<chrdata *> invisible;
	std::vector<std::pair<coord, s16>> smoke;
};
SimFake g_Sim;

/* Pad n stands at (n x 100, 300, 3000). */
coord s_padPos(s32 padnum)
{
	return {{{padnum * 100.0f, 300.0f, 3000.0f}}};
}

} // namespace

extern "C" s32 botactFindRocketRoute(chrdata *chr, coord *frompos, coord *topos, s16 *fromrooms, s16 *torooms,
	projectile *p)
{
	(void)chr, (void)fromrooms, (void)torooms;
	g_Sim.plans++;
	g_Sim.planfrom = *frompos;
	g_Sim.planto = *topos;
	if (!g_Sim.routefound) {
		return 0;
	}
	for (size_t i = 0; i < g_Sim.route.size(); i++) {
		p->waypads[i] = g_Sim.route[i];
	}
	p->step = 0;
	p->numwaypads = (u8)g_Sim.route.size();
	return 1;
}

extern "C" void botactGetRocketNextStepPos(u16 padnum, coord *pos)
{
	*pos = s_padPos(padnum);
}

extern "C" s32 botIsTargetInvisible(chrdata *botchr, chrdata *otherchr)
{
	(void)botchr;
	return g_Sim.invisible.count(otherchr) ? 1 : 0;
}

/* The smoke library is not linked here: the test records the trail. */
extern "C" struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type)
{
	(void)rooms;
	g_Sim.smoke.push_back({*pos, type});
	return nullptr;
}

namespace {

/* A character standing on an object prop of the stage (turned back into the object's prop at the end). */
struct StandIn {
	prop *p = nullptr;
	defaultobj *obj = nullptr;
	chrdata chr{};
	aibot bot{};
	void make(ObjStage &st, ObjModel &model, coord at, u8 team)
	{
		obj = st.record(OBJTYPE_BASIC);
		p = st.make(obj, model, at);
		chr.prop = p;
		chr.team = team;
		chr.target = -1;
		chr.actiontype = ACT_STAND;
		p->type = PROPTYPE_CHR;
		p->chr = &chr;
	}
	~StandIn()
	{
		if (p) {
			p->type = PROPTYPE_OBJ;
			p->obj = obj;
		}
	}
};

struct Rocket {
	ObjStage st;
	Pools pools;
	ObjModel model{{-5, 5, -5, 5, -20, 20}};
	ObjModel body{{-10, 10, 0, 60, -10, 10}};
	defaultobj *o = nullptr;
	prop *p = nullptr;
	weaponobj *w = nullptr;
	projectile *pr = nullptr;
	StandIn owner, target;

	/* At `at` heading along +z, level, at 7.5 a 60th; the owner is a simulant steering it at `target`. */
	explicit Rocket(coord at = {{{1000, 300, 500}}}, void (*geometry)(GeoList &) = nullptr) : st(64, geometry)
	{
		o = st.record(OBJTYPE_WEAPON);
		p = st.make(o, model, at);
		w = (weaponobj *)o;
		w->gunsettings.weaponnum = WEAPON_SKROCKET;
		w->timer240 = -1;
		func0f0685e4(p);
		pr = o->projectile;
		pr->unk010 = 7.5f;
		pr->unk014 = pr->unk018 = 0;
		pr->nextsteppos = {{{at.x, at.y, at.z + 2000}}};
		pr->numwaypads = 0;
		pr->step = 0;

		owner.make(st, body, {{{200, 0, 200}}}, 1);
		owner.chr.aibot = &owner.bot;
		owner.bot.skrocket = p;
		target.make(st, body, {{{1000, 0, 3500}}}, 2);
		owner.chr.target = (s16)(target.p - g_Vars.props);
		pr->ownerprop = owner.p;

		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1.0f;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvframe60 = g_Vars.lvframenum = 100;
		g_MpNumChrs = 0;
		g_Sim = SimFake();
	}
	~Rocket()
	{
		g_MpNumChrs = 0;
		for (chrdata *&c : g_MpAllChrPtrs) {
			c = nullptr;
		}
	}

	void route(std::vector<s16> pads, u8 step)
	{
		for (size_t i = 0; i < pads.size() && i < 6; i++) {
			pr->waypads[i] = pads[i];
		}
		pr->numwaypads = (u8)pads.size();
		pr->step = step;
	}

	void match(std::vector<chrdata *> chrs)
	{
		g_MpNumChrs = (s32)chrs.size();
		for (size_t i = 0; i < chrs.size(); i++) {
			g_MpAllChrPtrs[i] = chrs[i];
		}
	}

	s32 tick()
	{
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		return projectileTick(o);
	}
};

f32 s_dist(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

} // namespace

TEST(RocketFbw, WithinAHundredUnitsOfItsPointItTakesTheNextPadAndReplansAtTheRouteEnd)
{
	struct Case {
		const char *name;
		f32 ahead;   // the route point lies this far along x
		u8 step, len; // position on and length of the route 10, 11, 12 ... (len may exceed the six pads)
		bool hastarget, found;
		u8 wantstep, wantlen;
		s32 wantplans;
		s32 wantpad; // -1: the point is unchanged
		bool detonates;
	} cases[] = {
		{"just inside", 99.9f, 0, 3, true, true, 1, 3, 0, 11, false},
		{"exactly 100 away", 100.0f, 0, 3, true, true, 0, 3, 0, -1, false},
		{"last pad reached", 50, 2, 3, true, true, 0, 2, 1, -1, false},
		{"no route found", 50, 2, 3, true, false, 3, 3, 1, -1, true},
		{"owner without a target", 50, 2, 3, false, true, 3, 0, 0, -1, true},
		{"route longer than its six pads", 50, 5, 9, true, true, 0, 2, 1, -1, false},
	};
	for (const Case &c : cases) {
		Rocket r;
		const coord start = r.p->pos;
		std::vector<s16> pads;
		for (s32 i = 0; i < c.len && i < 6; i++) {
			pads.push_back((s16)(10 + i));
		}
		r.route(pads, c.step);
		r.pr->numwaypads = c.len;
		const coord point = {{{start.x + c.ahead, start.y, start.z}}};
		r.pr->nextsteppos = point;
		if (!c.hastarget) {
			r.owner.chr.target = -1;
		}
		g_Sim.routefound = c.found;
		r.tick();
		EXPECT_EQ(r.pr->step, c.wantstep) << c.name;
		EXPECT_EQ(r.pr->numwaypads, c.wantlen) << c.name;
		EXPECT_EQ(g_Sim.plans, c.wantplans) << c.name;
		if (c.wantplans) {
			EXPECT_EQ(g_Sim.planfrom.z, start.z) << c.name << ": planned from where the rocket was";
			EXPECT_EQ(g_Sim.planto.z, r.target.p->pos.z) << c.name << ": towards the owner's target";
		}
		const coord want = c.wantpad >= 0 ? s_padPos(c.wantpad) : point;
		EXPECT_EQ(r.pr->nextsteppos.x, want.x) << c.name;
		EXPECT_EQ(r.pr->nextsteppos.z, want.z) << c.name;
		EXPECT_EQ(r.w->timer240 == 0, c.detonates) << c.name;
	}
}

TEST(RocketFbw, TurnsTowardsItsPointTheShorterWayAndFliesWhereItPoints)
{
	struct Case {
		f32 dx, dz;
	} cases[] = {{1000, 0}, {-1000, 0}};
	for (const Case &c : cases) {
		Rocket r;
		const coord start = r.p->pos;
		r.pr->nextsteppos = {{{start.x + c.dx, start.y, start.z + c.dz}}};
		r.tick();
		// Four 240ths of turning by 0.01875 of what is left each; to the left it goes below 0 and wraps.
		f32 goal = atan2f(c.dx, c.dz);
		if (goal > 3.1415927f) {
			goal -= 6.282185f; // the game's atan2f answers in 0 to a full turn
		}
		const f32 turned = goal * (1 - powf(1 - 0.01875f, 4));
		const f32 yaw = turned < 0 ? 6.282185f + turned : turned;
		EXPECT_NEAR(r.pr->unk018, yaw, 1e-4f) << c.dx;
		EXPECT_NEAR(r.pr->unk014, 0.0f, 1e-6f);

		const f32 speed = 7.5f + 0.0018f;
		EXPECT_FLOAT_EQ(r.pr->unk010, speed);
		const coord dir = {{{sinf(r.pr->unk018), 0, cosf(r.pr->unk018)}}};
		EXPECT_NEAR(r.p->pos.x - start.x, dir.x * speed, 1e-3f);
		EXPECT_NEAR(r.p->pos.z - start.z, dir.z * speed, 1e-3f);
		// The model's z axis points along the flight.
		for (s32 i = 0; i < 3; i++) {
			EXPECT_NEAR(r.o->realrot[2][i], dir.f[i], 2e-3f) << i;
		}
	}
}

TEST(RocketFbw, OwnerWithoutATargetCreepsAndDetonatesAfterTheTimeout)
{
	struct Case {
		s32 timeout;
		s32 ticks; // the tick that detonates it
	} cases[] = {{0, 481}, {-5, 481}, {100, 26}};
	for (const Case &c : cases) {
		Rocket r;
		r.owner.chr.target = -1;
		r.pr->flylosttimeout240 = c.timeout;
		r.route({10, 11}, 0);
		coord prev = r.p->pos;
		s32 ticks = 0;
		while (r.w->timer240 != 0 && ticks < 1000) {
			r.tick();
			ticks++;
			ASSERT_NEAR(s_dist(r.p->pos, prev), 0.1f, 1e-3f) << "tick " << ticks;
			prev = r.p->pos;
		}
		EXPECT_EQ(ticks, c.ticks) << c.timeout;
		EXPECT_EQ(r.pr->numwaypads, 0) << "the route is dropped";
		EXPECT_NEAR(r.pr->unk010, 7.5f + 0.0018f * ticks, 1e-3f) << "the stored speed still grows";
	}

	// A target again: the lost time starts over and the rocket flies at its speed.
	Rocket r;
	r.owner.chr.target = -1;
	for (s32 i = 0; i < 100; i++) {
		r.tick();
	}
	EXPECT_EQ(r.pr->losttimer240, 400);
	r.owner.chr.target = (s16)(r.target.p - g_Vars.props);
	const coord before = r.p->pos;
	r.tick();
	EXPECT_EQ(r.pr->losttimer240, 0);
	EXPECT_NEAR(s_dist(r.p->pos, before), r.pr->unk010, 1e-3f);
}

TEST(RocketFbw, DetonatesAboveItsAltitudeLimit)
{
	struct Case {
		f32 y, pitch, limit;
		bool detonates;
	} cases[] = {
		{9995, 0, 0, false},
		{9995, 1.5f, 0, true}, // climbing steeply across 10000
		{9995, 1.5f, NAN, true},
		{400, 0, 500, false},
		{600, 0, 500, true},
	};
	for (const Case &c : cases) {
		Rocket r(coord{{{1000, c.y, 500}}});
		r.pr->ownerprop = nullptr; // straight on, no steering
		r.pr->unk014 = c.pitch;
		r.pr->flymaxaltitude = c.limit;
		r.tick();
		EXPECT_EQ(r.w->timer240 == 0, c.detonates) << c.y << " " << c.pitch << " " << c.limit;
	}
}

TEST(RocketFbw, DetonatesNearAnOpponentOfItsOwnerOnly)
{
	struct Case {
		const char *name;
		u8 team;
		f32 dist, radius;
		bool dead, invisible, detonates;
	} cases[] = {
		{"opponent inside", 2, 249, 0, false, false, true},
		{"opponent outside", 2, 251, 0, false, false, false},
		{"friend", 1, 50, 0, false, false, false},
		{"dead opponent", 2, 50, 0, true, false, false},
		{"opponent simulants cannot see", 2, 50, 0, false, true, false},
		{"wider radius", 2, 400, 500, false, false, true},
		{"non-finite radius", 2, 400, INFINITY, false, false, false},
	};
	for (const Case &c : cases) {
		Rocket r;
		StandIn other;
		const coord at = r.p->pos;
		other.make(r.st, r.body, {{{at.x + c.dist, at.y, at.z}}}, c.team);
		if (c.dead) {
			other.chr.actiontype = ACT_DEAD;
		}
		if (c.invisible) {
			g_Sim.invisible.insert(&other.chr);
		}
		r.pr->flyproxradius = c.radius;
		r.match({&r.owner.chr, &other.chr});
		// The owner itself is always near enough, and never counts.
		r.owner.p->pos = at;
		r.tick();
		EXPECT_EQ(r.w->timer240 == 0, c.detonates) << c.name;
	}
}

TEST(RocketFbw, OnTheOwnersTurnItFliesStraightAtATargetInSight)
{
	for (s32 frame = 0; frame < 2; frame++) {
		Rocket r;
		r.route({10, 11, 12}, 1);
		r.match({&r.target.chr, &r.owner.chr});
		const coord point = r.pr->nextsteppos;
		// The tick advances lvframenum by one; the owner is match index 1 of 2.
		g_Vars.lvframenum = frame;
		r.tick();
		if (frame == 0) {
			EXPECT_EQ(r.pr->nextsteppos.z, r.target.p->pos.z);
			EXPECT_EQ(r.pr->nextsteppos.x, r.target.p->pos.x);
			EXPECT_EQ(r.pr->numwaypads, 0);
		} else {
			EXPECT_EQ(r.pr->nextsteppos.z, point.z);
			EXPECT_EQ(r.pr->numwaypads, 3);
		}
		EXPECT_EQ(r.w->timer240, -1);
	}
}

TEST(RocketFbw, LetGoByAnOwnerWhoDiesOrStopsSteering)
{
	struct Case {
		const char *name;
		bool dead, steering, kept;
	} cases[] = {
		{"alive and steering", false, true, true},
		{"dead", true, true, false},
		{"steering another way", false, false, false},
	};
	for (const Case &c : cases) {
		Rocket r;
		if (c.dead) {
			r.owner.chr.actiontype = ACT_DEAD;
		}
		if (!c.steering) {
			r.owner.bot.skrocket = nullptr;
		}
		r.tick();
		EXPECT_EQ(r.pr->ownerprop != nullptr, c.kept) << c.name;
	}

	// Without an owner it flies straight on and keeps no lost time.
	Rocket r;
	r.pr->ownerprop = nullptr;
	r.pr->losttimer240 = 40;
	r.pr->unk018 = 1.0f;
	r.pr->nextsteppos = r.p->pos; // would turn it, were anyone steering
	const coord before = r.p->pos;
	EXPECT_EQ(r.tick(), 1);
	EXPECT_EQ(r.pr->unk018, 1.0f);
	EXPECT_EQ(r.pr->losttimer240, 0);
	EXPECT_NEAR(r.p->pos.x - before.x, sinf(1.0f) * r.pr->unk010, 1e-3f);
	EXPECT_EQ(r.w->timer240, -1);
}

TEST(RocketFbw, TrailsSmokeEveryIntervalAndAcceleratesByItsSetting)
{
	struct Case {
		s32 interval;
		f32 accel;
		std::vector<s32> puffs;
		f32 growth;
	} cases[] = {
		{0, 0, {1, 8, 15}, 0.0018f},
		{8, NAN, {1, 4, 7, 10, 13}, 0.0018f},
		{24, 0.01f, {1, 8, 15}, 0.01f},
	};
	for (const Case &c : cases) {
		Rocket r;
		r.pr->flysmokeinterval240 = c.interval;
		r.pr->flyaccel = c.accel;
		std::vector<s32> puffs;
		for (s32 t = 1; t <= 15; t++) {
			const size_t n = g_Sim.smoke.size();
			r.tick();
			if (g_Sim.smoke.size() > n) {
				puffs.push_back(t);
				EXPECT_EQ(g_Sim.smoke.back().second, 8);
				EXPECT_EQ(g_Sim.smoke.back().first.z, r.p->pos.z) << "at the rocket";
			}
		}
		EXPECT_EQ(puffs, c.puffs) << c.interval;
		EXPECT_NEAR(r.pr->unk010, 7.5f + 15 * c.growth, 1e-4f);
	}
}

TEST(RocketFbw, DetonatesWhereThePreciseStepStrikes)
{
	// A wall across z = 505 in front of the rocket; only a sticky object's precise step looks for it.
	auto wall = [](GeoList &room) { sceneWallI(room, 500, 505, 1500, 505, 0, 600); };
	for (const bool sticky : {true, false}) {
		Rocket r(coord{{{1000, 300, 500}}}, wall);
		if (sticky) {
			r.pr->flags |= PROJECTILEFLAG_STICKY;
		}
		const coord before = r.p->pos;
		EXPECT_EQ(r.tick(), sticky ? 0 : 1) << sticky;
		EXPECT_EQ(r.w->timer240 == 0, sticky) << sticky;
		EXPECT_EQ(r.p->pos.z == before.z, sticky) << sticky << ": it stays where it struck";
	}
}
