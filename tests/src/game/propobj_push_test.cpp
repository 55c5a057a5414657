/*
 * Pushes between objects: what objCollide passes on to the obstacle the
 * last collision test named, and the push of a contact. The slide the
 * pushed object starts is answered by the test (objApplyMomentum wrapped).
 */
#include <gtest/gtest.h>

#include "obj_fixture.h"

#include "game/weaponobj.h"
#include "lib/collision.h"

#include <vector>

using namespace qvtest;

namespace {

// Checks how hard a moving object shoves what it runs into, without letting anything slide. The
// fixture names an obstacle as the result of the last collision test, the test calls objCollide or
// func0f082e84, and the wrapped objApplyMomentum writes each push into g_Momenta. The expected
// numbers rest on a frame of two sixtieths, set in SetUp.
struct Momentum {
	defaultobj *obj;
	coord speed;
	f32 rotation;
	s32 addspeed, addrotation;
};
std::vector<Momentum> g_Momenta;

} // namespace

// The linker's wrap option sends calls of objApplyMomentum here, and C linkage keeps the name it
// looks for. The real function is not called, so the pushed object stays where it is.
extern "C" void __wrap_objApplyMomentum(defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation)
{
	// The speed is copied out because the pointer may refer to a local of the caller that is gone
	// when the test looks.
	g_Momenta.push_back({obj, *speed, rotation, addspeed, addrotation});
}

namespace {

class ObjPush : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_Momenta.clear();
		g_Vars.lvupdate60freal = 2.0f;
		g_Vars.lvupdate240 = 8;
		mover = st.record(OBJTYPE_BASIC);
		st.make(mover, box, {1000, 0, 1000});
	}

	void blockBy(prop *obstacle)
	{
		// The blocking edge runs along z at x 1100, with the contact 100 units from the mover in
		// +x.
		const coord e1 = {1100, 0, 900}, e2 = {1100, 0, 1100}, at = {1100, 0, 1000};
		cdSetObstacleVtxColProp(&e1, &e2, &at, obstacle);
	}

	ObjStage st;
	ObjModel box{ObjBox{-20, 20, 0, 40, -20, 20}};
	defaultobj *mover = nullptr;
};

TEST_F(ObjPush, OnlyPushableObjectsAreShovedAndSoftenTheRebound)
{
	struct Case {
		u8 proptype;
		u32 flags3, hidden;
		f32 result;
	} cases[] = {
		{PROPTYPE_CHR, 0x1, 0, 1.0f},
		{PROPTYPE_PLAYER, 0x1, 0, 1.0f},
		{PROPTYPE_DOOR, 0x1, 0, 1.0f},
		{PROPTYPE_WEAPON, 0x1, 0, 1.0f},
		{PROPTYPE_OBJ, 0, 0, 1.0f},
		{PROPTYPE_OBJ, 0x1, OBJHFLAG_RIDDEN, 1.0f},
		{PROPTYPE_OBJ, 0x1, OBJHFLAG_GRABBED, 1.0f},
		{PROPTYPE_OBJ, 0x1, 0, 0.5f},
	};
	// Only the last row meets all conditions at once: an object, with flags3 bit 0x1, neither
	// ridden nor grabbed. Every other row breaks one of them and expects the full factor 1 and no
	// push.
	for (const Case &c : cases) {
		g_Momenta.clear();
		defaultobj *o = st.record(OBJTYPE_BASIC, 0, c.flags3);
		prop *p = st.make(o, box, {1150, 0, 1000});
		o->hidden |= c.hidden;
		p->type = c.proptype;
		blockBy(p);
		coord disp = {6, 0, 2};
		EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0), c.result) << (int)c.proptype << " " << c.flags3;
		if (c.result == 0.5f) {
			ASSERT_EQ(g_Momenta.size(), 1u);
			EXPECT_EQ(g_Momenta[0].obj, o);
			EXPECT_FLOAT_EQ(g_Momenta[0].speed.x, 1.5f); // half of 6 over 2 sixtieths
			EXPECT_FLOAT_EQ(g_Momenta[0].speed.z, 0.5f);
			EXPECT_EQ(g_Momenta[0].addspeed, 1);
		} else {
			EXPECT_TRUE(g_Momenta.empty());
		}
		p->type = PROPTYPE_OBJ;
	}
	cdSetObstacleVtxColProp(&mover->prop->pos, &mover->prop->pos, &mover->prop->pos, nullptr);
	coord disp = {1, 0, 0};
	EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0), 1.0f);
	g_Vars.lvupdate240 = 0;
	EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0), 1.0f);
}

TEST_F(ObjPush, TurningMoverSpinsTheObstacleAboutTheContact)
{
	defaultobj *o = st.record(OBJTYPE_BASIC, 0, 0x1);
	prop *p = st.make(o, box, {1150, 0, 1000});
	blockBy(p);
	coord disp = {0, 0, 0};
	EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0.2f), 0.5f);
	ASSERT_EQ(g_Momenta.size(), 2u);
	// The contact lies straight ahead along +x: the push is sideways along +z at w = 0.1.
	EXPECT_NEAR(g_Momenta[1].speed.x, 0.0f, 1e-6);
	EXPECT_NEAR(g_Momenta[1].speed.z, 1.0f, 1e-6);
	// The sideways speed matches this rotation at the contact's distance: 0.01 times 100 units is
	// 1.0.
	EXPECT_NEAR(g_Momenta[1].rotation, 0.01f, 1e-7);
	EXPECT_EQ(g_Momenta[1].addrotation, 1);
}

TEST_F(ObjPush, ContactPushFollowsTheMoverAlongTheNormal)
{
	// Only the part of the velocity along dir counts: of (10, 0, 3) the 10 remains and gives 2.0,
	// while the 3 along z is dropped. The contact lies 5 units beside the mover's centre, and the
	// push carries a small rotation.
	coord contact = {1000, 0, 1005}, dir = {1, 0, 0}, vel = {10, 0, 3};
	func0f082e84(mover, &contact, &dir, &vel, 0);
	ASSERT_EQ(g_Momenta.size(), 1u);
	EXPECT_FLOAT_EQ(g_Momenta[0].speed.x, 2.0f);
	EXPECT_FLOAT_EQ(g_Momenta[0].speed.z, 0.0f);
	EXPECT_NEAR(g_Momenta[0].rotation, 0.005f, 1e-7);
	EXPECT_EQ(g_Momenta[0].addspeed, 1);
	EXPECT_EQ(g_Momenta[0].addrotation, 0);
}

} // namespace
