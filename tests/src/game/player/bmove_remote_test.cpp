/*
 * Remote player input on the host: a client record with its two latest
 * samples filled by the test, applied to the current player.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bmove_input_fixture.h"
#include "net.h"
#include "game/bmove.h"
#include "game/bmove_input.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"

using namespace bmtest;

namespace {

// Feeds hand-built movement samples to the host's remote-input code and checks what reaches the
// current player. Tests queue a sample with receive(), which shifts the older one back, then call
// step() to run one frame and record the sample's tick as applied. inmove, inmovetick and
// lerpticks on the client record carry the state between frames: a tick that differs from
// inmovetick marks a new sample, and lerpticks counts the frames spent on it. Tests that need the
// walk's side effects, such as taking a jump, write those player fields themselves.
class BmoveRemote : public ::testing::Test {
protected:
	void SetUp() override
	{
		worldInit();
		cl = attachClient();
		g_NetMode = NETMODE_SERVER;
		g_NetInterpTicks = 3;
	}
	void TearDown() override
	{
		// The net mode is a global, so it is put back here to keep later tests from running as a
		// server or client.
		g_NetMode = NETMODE_NONE;
		worldFree();
	}

	/* A new sample becomes the latest; the old latest the previous. */
	void receive(const netplayermove &m)
	{
		// The shift must come before the overwrite, or both slots would hold the new sample and
		// there would be nothing to interpolate from.
		cl->inmove[1] = cl->inmove[0];
		cl->inmove[0] = m;
		// Interpolation restarts with each sample, so its first frame runs with lerpticks 0.
		// inmovetick is left alone, which is how the sample still counts as new.
		cl->lerpticks = 0;
	}
	static netplayermove sample(u32 tick, u32 ucmd = 0)
	{
		netplayermove m = {};
		m.tick = tick;
		m.ucmd = ucmd;
		m.crosspos[0] = 160;
		m.crosspos[1] = 120;
		m.weaponnum = -1;
		return m;
	}
	/* The host's frame: input, then the walk's remote step marks the sample applied. */
	void step()
	{
		// Input has to run before inmovetick is updated; the other way round, a fresh sample would
		// already look applied and its one-shot buttons would be lost.
		bmoveProcessInput(1, 1, 1, 0);
		cl->inmovetick = cl->inmove[0].tick;
		// Counted after the input, so the first frame of a sample sees 0 and the second sees 1.
		cl->lerpticks++;
	}

	netclient *cl = nullptr;
};

// No sample has been received here, so the tick is still 0. The host then fills both slots with
// the player's own position, and the fire and jump bits already in the record have no effect.
TEST_F(BmoveRemote, FirstFrameKeepsThePlayerWhereItStands)
{
	g_World.pr->pos = {100, 20, -30};
	g_World.pl->vv_theta = 45.0f;
	g_World.pl->vv_verta = -10.0f;
	cl->inmove[0].ucmd = UCMD_FIRE | UCMD_JUMP;
	step();
	EXPECT_EQ(cl->inmove[0].pos.x, 100.0f);
	EXPECT_EQ(cl->inmove[1].pos.z, -30.0f);
	EXPECT_FLOAT_EQ(g_World.pl->vv_theta, 45.0f);
	EXPECT_FLOAT_EQ(g_World.pl->vv_verta, -10.0f);
	EXPECT_EQ(g_World.pl->speedforwards, 0.0f);
	EXPECT_EQ(g_World.pl->wantsjump, 0);
	EXPECT_EQ(g_Calls.triggeron, 0);
}

TEST_F(BmoveRemote, SpeedsAndAnglesApproachTheLatestSample)
{
	player *p = g_World.pl;
	netplayermove a = sample(10);
	a.movespeed[0] = 0.0f;
	a.angles[0] = 350.0f;
	p->vv_theta = 350.0f;
	receive(a);
	step();

	// Same tick: the latest values apply at once.
	netplayermove same = a;
	// Reusing the tick leaves a distance of zero between the two samples, so there is no span to
	// interpolate over.
	same.movespeed[0] = 1.0f;
	same.angles[0] = 10.0f;
	receive(same);
	step();
	EXPECT_FLOAT_EQ(p->speedforwards, 1.0f);
	EXPECT_FLOAT_EQ(p->speedgo, 1.0f);
	// The heading takes the shorter way round and is not wrapped afterwards: 350 + 20 gives 370,
	// not 10.
	EXPECT_FLOAT_EQ(p->vv_theta, 370.0f) << "350 to 10 turns 20 forward";

	// Two ticks apart: the heading moves half the way per frame, the speed by lerpticks / 2.
	p->vv_theta = 0.0f;
	// From 0 to 340 the shorter turn is -20. The first frame covers half of it, reaching -10; the
	// second covers half of the remaining -10, reaching -15. Speed instead blends between the two
	// samples by lerpticks / 2: forward goes from 1 to 0.5 and sideways from 0 to -0.5 on the
	// second frame.
	netplayermove b = sample(12);
	b.movespeed[0] = 0.0f;
	b.movespeed[1] = -1.0f;
	b.angles[0] = 340.0f;
	receive(b);
	step();
	EXPECT_FLOAT_EQ(p->vv_theta, -10.0f);
	EXPECT_FLOAT_EQ(p->speedforwards, 1.0f) << "lerpticks 0: still the previous speed";
	step();
	EXPECT_FLOAT_EQ(p->vv_theta, -15.0f);
	EXPECT_FLOAT_EQ(p->speedforwards, 0.5f);
	EXPECT_FLOAT_EQ(p->speedsideways, -0.5f);
	EXPECT_FLOAT_EQ(p->speedstrafe, -0.5f);

	// No interpolation when the sample asks for none.
	netplayermove c = sample(14, UCMD_NOLERP);
	c.angles[0] = 90.0f;
	c.movespeed[0] = 0.25f;
	receive(c);
	step();
	EXPECT_FLOAT_EQ(p->vv_theta, 90.0f);
	EXPECT_FLOAT_EQ(p->speedforwards, 0.25f);
}

// Each step sends a new tick, so a held button arrives as several new samples. Only the first may
// jump; the sample without the bit is what allows the fifth to jump again.
TEST_F(BmoveRemote, HoldingJumpJumpsOnceAndANewPressJumpsAgain)
{
	player *p = g_World.pl;
	struct Step {
		u32 ucmd;
		s32 wants;
	} steps[] = {
		{UCMD_JUMP, 1}, {UCMD_JUMP, 0}, {UCMD_JUMP, 0}, {0, 0}, {UCMD_JUMP, 1},
	};
	u32 tick = 5;
	for (const Step &s : steps) {
		receive(sample(tick++, s.ucmd));
		step();
		EXPECT_EQ(p->wantsjump, s.wants) << "tick " << tick - 1;
		// The walk takes the jump.
		if (p->wantsjump) {
			// Stands in for the walk, which does not run in this test. jumpconsumed records that
			// this press has been used, so wantsjump stays 0 while the button remains held.
			p->wantsjump = 0;
			p->jumpconsumed = 1;
		}
		step(); // a frame without a new sample changes nothing
		EXPECT_EQ(p->wantsjump, 0);
	}
}

// The expected value is a set of bits: 1 for activate, 2 for reload, 3 for both. It lasts one
// frame, because the second step() sees a tick that is already applied and must give 0.
TEST_F(BmoveRemote, ActivationOnlyOnTheHostReloadEverywhere)
{
	struct Case {
		s32 netmode;
		u32 ucmd;
		s32 expect;
	} cases[] = {
		{NETMODE_SERVER, UCMD_ACTIVATE, 1},
		{NETMODE_CLIENT, UCMD_ACTIVATE, 0},
		{NETMODE_SERVER, UCMD_RELOAD, 2},
		{NETMODE_CLIENT, UCMD_RELOAD, 2},
		{NETMODE_SERVER, UCMD_ACTIVATE | UCMD_RELOAD, 3},
	};
	u32 tick = 20;
	for (const Case &c : cases) {
		g_NetMode = c.netmode;
		receive(sample(tick++, c.ucmd));
		step();
		EXPECT_EQ(g_World.pl->varekactivateorreload, c.expect) << c.netmode << " " << c.ucmd;
		step(); // not a new sample any more
		EXPECT_EQ(g_World.pl->varekactivateorreload, 0);
	}
}

TEST_F(BmoveRemote, ClientSamplesAreClampedOrDropped)
{
	player *p = g_World.pl;
	p->aspect = 1.4545455f;
	const f32 inf = INFINITY, nan = NAN;
	// Each case spoils a valid sample through set and looks at one player field through read.
	// Finite values out of range are limited, so a forward speed of 9 becomes 1.35, while a
	// heading of 730 loses two full turns and becomes 10. A non-finite value rejects the whole
	// sample: the crosshair case also asks for speed 1, yet the earlier 0.5 remains.
	struct Case {
		const char *what;
		void (*set)(netplayermove *m);
		f32 (*read)(const player *p);
		f32 expect;
	} cases[] = {
		{"forward speed", [](netplayermove *m) { m->movespeed[0] = 9.0f; }, [](const player *p) { return p->speedforwards; }, 1.35f},
		{"backward speed", [](netplayermove *m) { m->movespeed[0] = -9.0f; }, [](const player *p) { return p->speedforwards; }, -1.35f},
		{"sideways speed", [](netplayermove *m) { m->movespeed[1] = 4.0f; }, [](const player *p) { return p->speedsideways; }, 1.0f},
		{"pitch", [](netplayermove *m) { m->angles[1] = 500.0f; }, [](const player *p) { return p->vv_verta; }, 90.0f},
		{"heading wraps", [](netplayermove *m) { m->angles[0] = 730.0f; }, [](const player *p) { return p->vv_theta; }, 10.0f},
		{"negative heading", [](netplayermove *m) { m->angles[0] = -30.0f; }, [](const player *p) { return p->vv_theta; }, -30.0f},
		{"crouch offset", [](netplayermove *m) { m->crouchofs = -500.0f; }, [](const player *p) { return p->crouchoffset; }, -90.0f},
		{"crouch offset up", [](netplayermove *m) { m->crouchofs = 40.0f; }, [](const player *p) { return p->crouchoffset; }, 0.0f},
		{"zoom", [](netplayermove *m) { m->zoomfov = 1e9f; m->ucmd |= UCMD_AIMMODE; }, [](const player *p) { return p->gunzoomfovs[2]; }, 175.0f},
		{"zoom fall-back", [](netplayermove *m) { m->zoomfov = -5.0f; m->ucmd |= UCMD_AIMMODE; }, [](const player *p) { return p->gunzoomfovs[0]; }, -5.0f},
		{"crosshair x", [](netplayermove *m) { m->crosspos[0] = 1e6f; }, [](const player *p) { return p->crosspos[0]; }, 320.0f},
		{"crosshair y", [](netplayermove *m) { m->crosspos[1] = -1e6f; }, [](const player *p) { return p->hands[1].crosspos[1]; }, 0.0f},
		{"non-finite speed drops the sample", [](netplayermove *m) { m->movespeed[0] = NAN; }, [](const player *p) { return p->speedforwards; }, 0.5f},
		{"non-finite heading drops the sample", [](netplayermove *m) { m->angles[0] = INFINITY; }, [](const player *p) { return p->vv_theta; }, 0.0f},
		{"non-finite crosshair drops the sample", [](netplayermove *m) { m->crosspos[0] = -INFINITY; m->movespeed[0] = 1.0f; }, [](const player *p) { return p->speedforwards; }, 0.5f},
	};
	(void)inf;
	(void)nan;
	u32 tick = 100;
	for (const Case &c : cases) {
		// A plain sample goes first so that every case starts from speed 0.5 and level angles,
		// whatever the previous case left behind. UCMD_NOLERP makes the result visible after a
		// single step.
		netplayermove base = sample(tick++, UCMD_NOLERP);
		base.movespeed[0] = 0.5f;
		receive(base);
		p->vv_theta = 0.0f;
		p->vv_verta = 0.0f;
		step();
		netplayermove m = sample(tick++, UCMD_NOLERP);
		m.movespeed[0] = 0.5f;
		c.set(&m);
		receive(m);
		step();
		EXPECT_FLOAT_EQ(c.read(p), c.expect) << c.what;
		EXPECT_TRUE(isfinite(p->vv_theta) && isfinite(p->vv_verta) && isfinite(p->speedforwards)) << c.what;
	}

	// A weapon is equipped only when the player carries it; weapon_id is never read.
	netplayermove w = sample(tick++, UCMD_SELECT | UCMD_DUALWIELD);
	memset(w.weapon_id, 'x', sizeof(w.weapon_id)); // no terminator
	w.weaponnum = WEAPON_VOZ150;
	// The refusal covers the weapon alone; the dual-wield bit of the same sample still takes
	// effect.
	g_Calls.carries = 0;
	receive(w);
	step();
	EXPECT_TRUE(g_Calls.equipped.empty());
	EXPECT_EQ(p->gunctrl.dualwielding, 1);
	g_Calls.carries = 1;
	// The previous step() recorded the old tick as applied, so the same request needs a new one to
	// count as a new sample.
	w.tick = tick++;
	receive(w);
	step();
	EXPECT_EQ(g_Calls.equipped, std::vector<s32>{WEAPON_VOZ150});
}

TEST_F(BmoveRemote, TheEyeFollowsAReceivedCrouchOffsetThatIsAlreadyAtItsTarget)
{
	// The walk step recomputes the scaled offset only while the offset moves, so a sample that
	// lands exactly on the target must rescale it here.
	player *p = g_World.pl;
	struct Case {
		f32 eyeheight, from, to;
		s32 expect;
	} cases[] = {
		{159.0f, -90.0f, 0.0f, 0},    // stood up between two samples
		{159.0f, 0.0f, -90.0f, -90},  // squatted between two samples
		{159.0f, -90.0f, -45.0f, -45},
		{100.0f, 0.0f, -90.0f, -31},  // a short body never puts its eye below 69
	};
	u32 tick = 10;
	for (const Case &c : cases) {
		// The starting offset is scaled first, so crouchoffsetreal holds a stale value that the
		// sample has to replace. In the first case it begins at -90 and must end at 0.
		p->vv_eyeheight = c.eyeheight;
		p->crouchoffset = c.from;
		bwalkUpdateCrouchOffsetReal();
		// The crouch bits are chosen to match the offset sent, which puts the offset at its target
		// on arrival.
		netplayermove m = sample(tick++, UCMD_NOLERP | (c.to == -90.0f ? UCMD_SQUAT : c.to == -45.0f ? UCMD_HALFCROUCH : 0));
		m.crouchofs = c.to;
		receive(m);
		step();
		// With an eye height of 159 a full squat leaves the eye at 159 - 90 = 69, so -90 stands.
		// With 100 only 100 - 69 = 31 units are available, so the result is -31.
		EXPECT_EQ(p->crouchoffsetreal, c.expect) << c.from << " to " << c.to;
		EXPECT_EQ(p->crouchoffsetrealsmall, c.expect) << c.from << " to " << c.to;
	}
}

TEST_F(BmoveRemote, TriggerQueuesStatisticsOnTheHost)
{
	receive(sample(30, UCMD_FIRE));
	step();
	EXPECT_EQ(g_Calls.triggeron, 1);
	EXPECT_EQ(g_Calls.statswrites, 1);
	// The sample still holds the fire bit, but a player waiting for the trigger's release must not
	// fire.
	g_World.pl->waitforzrelease = 1;
	step();
	EXPECT_EQ(g_Calls.triggeron, 0);
	g_World.pl->waitforzrelease = 0;
	// Called directly, since the argument 0 withholds the buttons; with the wait flag cleared
	// again, that argument is what keeps the trigger off. The write count staying at 1 shows that
	// neither blocked frame queued statistics.
	bmoveProcessRemoteInput(0);
	EXPECT_EQ(g_Calls.triggeron, 0) << "buttons withheld";
	EXPECT_EQ(g_Calls.statswrites, 1);

	// Firing is made audible on the host.
	g_Calls.firing[0] = 1;
	g_Calls.noise[0] = 300.0f;
	g_Vars.varekvisible = 1;
	step();
	ASSERT_FALSE(g_Calls.noises.empty());
	EXPECT_EQ(g_Calls.noises.back(), 300.0f);
}

// The argument 1 lets buttons through, so it is the null client pointer, not withheld input, that
// leaves the view and crouch untouched.
TEST_F(BmoveRemote, APlayerWithoutAClientIsLeftAlone)
{
	g_World.pl->client = nullptr;
	g_World.pl->vv_theta = 12.0f;
	g_World.pl->crouchpos = 1;
	bmoveProcessRemoteInput(1);
	EXPECT_EQ(g_World.pl->vv_theta, 12.0f);
	EXPECT_EQ(g_World.pl->crouchpos, 1);
}

} // namespace
