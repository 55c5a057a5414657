/*
 * Pushes between objects: what objCollide passes on to the obstacle the
 * last collision test named, the push of a contact, and the slide record
 * objApplyMomentum writes (speed, spin and the presets of the object's
 * kind). The obstacles carry a record of the test's own, so what each push
 * added shows in it.
 */
#include <gtest/gtest.h>

#include "obj_fixture.h"

#include "game/hover.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/mtx.h"

#include <list>

using namespace qvtest;

namespace {

class ObjPush : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_Vars.lvupdate60freal = 2.0f;
		g_Vars.lvupdate240 = 8;
		mover = st.record(OBJTYPE_BASIC);
		st.make(mover, box, {1000, 0, 1000});
	}

	void blockBy(prop *obstacle)
	{
		const coord e1 = {1100, 0, 900}, e2 = {1100, 0, 1100}, at = {1100, 0, 1000};
		cdSetObstacleVtxColProp(&e1, &e2, &at, obstacle);
	}

	/* A reset record of the test's own, already in motion by `speed` and `spin`. */
	projectile *giveRecord(defaultobj *o, coord speed = {0, 0, 0}, f32 spin = 0)
	{
		records.emplace_back();
		projectile *p = &records.back();
		projectileReset(p);
		p->obj = o;
		p->speed = speed;
		p->unk0dc = spin;
		o->projectile = p;
		o->hidden |= OBJHFLAG_PROJECTILE;
		return p;
	}

	ObjStage st;
	ObjModel box{ObjBox{-20, 20, 0, 40, -20, 20}};
	defaultobj *mover = nullptr;
	std::list<projectile> records;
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
	for (const Case &c : cases) {
		defaultobj *o = st.record(OBJTYPE_BASIC, 0, c.flags3);
		prop *p = st.make(o, box, {1150, 0, 1000});
		o->hidden |= c.hidden;
		p->type = c.proptype;
		projectile *rec = giveRecord(o, {1, 0, 1});
		blockBy(p);
		coord disp = {6, 0, 2};
		EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0), c.result) << (int)c.proptype << " " << c.flags3;
		if (c.result == 0.5f) {
			EXPECT_TRUE(rec->flags & PROJECTILEFLAG_SLIDING);
			// Half of 6 and 2 over 2 sixtieths, added to what it had.
			EXPECT_FLOAT_EQ(rec->speed.x, 2.5f);
			EXPECT_FLOAT_EQ(rec->speed.z, 1.5f);
		} else {
			EXPECT_FALSE(rec->flags & PROJECTILEFLAG_SLIDING);
			EXPECT_FLOAT_EQ(rec->speed.x, 1.0f);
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
	projectile *rec = giveRecord(o, {0, 0, 0}, 0.02f);
	blockBy(p);
	coord disp = {0, 0, 0};
	EXPECT_FLOAT_EQ(objCollide(mover, &disp, 0.2f), 0.5f);
	// The contact lies straight ahead along +x: the push is sideways along +z at w = 0.1, and its spin adds.
	EXPECT_NEAR(rec->speed.x, 0.0f, 1e-6);
	EXPECT_NEAR(rec->speed.z, 1.0f, 1e-6);
	EXPECT_NEAR(rec->unk0dc, 0.03f, 1e-7);
}

TEST_F(ObjPush, ContactPushFollowsTheMoverAlongTheNormal)
{
	projectile *rec = giveRecord(mover, {1, 0, 0}, 0.3f);
	coord contact = {1000, 0, 1005}, dir = {1, 0, 0}, vel = {10, 0, 3};
	func0f082e84(mover, &contact, &dir, &vel, 0);
	EXPECT_FLOAT_EQ(rec->speed.x, 3.0f) << "the speed adds";
	EXPECT_FLOAT_EQ(rec->speed.z, 0.0f);
	EXPECT_NEAR(rec->unk0dc, 0.005f, 1e-7) << "the spin is set";
}

TEST_F(ObjPush, SlidePresetsFollowTheKindAndTheTurnedBox)
{
	struct Case {
		const char *name;
		u8 type;
		u32 flags;
		ObjBox box;
		f32 yrot;
		f32 restitution, friction, spindecel, damping, spinthreshold, speedthreshold;
	} cases[] = {
		{"hover prop, alternative push", OBJTYPE_HOVERPROP, OBJFLAG_HOVERALTPUSH, {-20, 20, 0, 40, -20, 20}, 0, 0.8f,
			0.0027777778f, 4.1881234e-5f, 0.974f, 0.07852732f, 6.6666665f},
		{"hoverbike, alternative push", OBJTYPE_HOVERBIKE, OBJFLAG_HOVERALTPUSH, {-200, 200, 0, 40, -200, 200}, 0,
			0.8f, 0.0027777778f, 4.1881234e-5f, 0.974f, 0.07852732f, 6.6666665f},
		{"hover prop", OBJTYPE_HOVERPROP, 0, {-200, 200, 0, 40, -20, 20}, 0, 0.5f, 0.013888889f, 0.00020940616f,
			0.961f, 0.07852732f, 6.6666665f},
		{"151 deep", OBJTYPE_BASIC, 0, {-20, 20, 0, 40, -75.5f, 75.5f}, 0, 0.1f, 0.055555556f, 0.00083762466f, 0.961f,
			0.009815915f, 0.8333333f},
		{"exactly 150 wide", OBJTYPE_BASIC, 0, {-75, 75, 0, 40, -20, 20}, 0, 0.1f, 0.055555556f, 0.00083762466f,
			0.961f, 0.01963183f, 0.8333333f},
		{"exactly 75 wide", OBJTYPE_BASIC, 0, {-37.5f, 37.5f, 0, 40, -20, 20}, 0, 0.1f, 0.055555556f,
			0.00041881233f, 0.961f, 0.07852732f, 1.6666666f},
		// A 120-unit square turned by an eighth of a turn spans 170 units.
		{"square turned", OBJTYPE_BASIC, 0, {-60, 60, 0, 40, -60, 60}, 0.7853982f, 0.1f, 0.055555556f,
			0.00083762466f, 0.961f, 0.009815915f, 0.8333333f},
		{"square unturned", OBJTYPE_BASIC, 0, {-60, 60, 0, 40, -60, 60}, 0, 0.1f, 0.055555556f, 0.00083762466f,
			0.961f, 0.01963183f, 0.8333333f},
	};
	for (const Case &c : cases) {
		ObjModel model{c.box};
		defaultobj *o = st.record(c.type, c.flags);
		Mtxf rot;
		mtx4LoadYRotation(c.yrot, &rot);
		st.make(o, model, {500, 0, 500}, &rot);
		projectile *rec = giveRecord(o, {4, 1, 4}, 0.5f);
		coord speed = {1, 2, 3};
		objApplyMomentum(o, &speed, 0.25f, 0, 0);
		EXPECT_TRUE(rec->flags & PROJECTILEFLAG_SLIDING) << c.name;
		EXPECT_EQ(rec->speed.x, 1.0f) << c.name << ": set, not added";
		EXPECT_EQ(rec->speed.y, 2.0f) << c.name;
		EXPECT_EQ(rec->speed.z, 3.0f) << c.name;
		EXPECT_EQ(rec->unk0dc, 0.25f) << c.name;
		EXPECT_EQ(rec->unk08c, c.restitution) << c.name;
		EXPECT_EQ(rec->unk098, c.friction) << c.name;
		EXPECT_EQ(rec->unk0e0, c.spindecel) << c.name;
		EXPECT_EQ(rec->unk0e4, c.damping) << c.name;
		EXPECT_EQ(rec->unk0ec, c.spinthreshold) << c.name;
		EXPECT_EQ(rec->unk0f0, c.speedthreshold) << c.name;
	}
}

TEST_F(ObjPush, ObjectWithoutARecordIsLeftAlone)
{
	// The pool gives nothing here (the test's record source is empty).
	coord speed = {5, 0, 5};
	objApplyMomentum(mover, &speed, 0.1f, 1, 1);
	EXPECT_FALSE(mover->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_EQ(mover->projectile, nullptr);
}

} // namespace
