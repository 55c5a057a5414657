/*
 * Object records: the type table's columns, toggles, freeing with and
 * without regeneration, freeing at stage end, the look-ups by pad and
 * position, and the collision-type answers of objects and doors.
 */
#include <gtest/gtest.h>

#include "game/propobj.h"
#include "log_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

// Each row pins three answers for one type, and the "!= 0" folds any non-zero return into a bool
// before the comparison. Type 30 is pausable while its neighbour 31 answers no to all three, so a
// table shifted by one entry fails here.
TEST(ObjRecords, TypeTableColumns)
{
	struct Case {
		s32 type;
		bool setup, stop, pause;
	};
	const Case cases[] = {
		{OBJTYPE_DOOR, true, true, false}, {OBJTYPE_BASIC, true, true, true}, {OBJTYPE_DEBRIS, true, false, false},
		{OBJTYPE_MINE, true, false, false}, {OBJTYPE_TANK, false, true, false}, {OBJTYPE_CHR, false, false, false},
		{OBJTYPE_LINKGUNS, false, false, true}, {30, false, false, true}, {31, false, false, false},
		{OBJTYPE_LIFT, true, true, false}, {OBJTYPE_ESCASTEP, true, true, true}, {16, false, false, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(objTypeIsCreatedBySetup(c.type) != 0, c.setup) << c.type;
		EXPECT_EQ(objTypeIsFreedAtStop(c.type) != 0, c.stop) << c.type;
		EXPECT_EQ(objTypeIsPausable(c.type) != 0, c.pause) << c.type;
	}
}

TEST(ObjRecords, InitTurnsTogglesOffAndRefusesBadModelNumbers)
{
	ObjStage st;
	// The loop below looks up parts 201 to 203, one for each of the three toggles asked for here.
	ObjModel m({-20, 20, 0, 40, -20, 20});
	m.toggles(3);
	defaultobj *o = st.record(OBJTYPE_BASIC, 0, OBJFLAG3_DRAWAFTERBG);
	prop *p = st.make(o, m, {{{500, 0, 500}}});
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->type, PROPTYPE_OBJ);
	EXPECT_EQ(p->obj, o);
	EXPECT_EQ(o->model->obj, o);
	EXPECT_TRUE(p->flags & PROPFLAG_DRAWAFTERBG);
	EXPECT_EQ(o->floorcol, 0xfff);
	for (s32 part = 201; part <= 203; part++) {
		// The node belongs to the model definition, but its visible state sits in the data of this
		// one model instance, so it has to be read through o->model.
		auto *rw = (modelrwdata_toggle *)modelGetNodeRwData(o->model, modelGetPart(o->model->definition, part));
		ASSERT_NE(rw, nullptr);
		EXPECT_EQ(rw->visible, 0) << part;
	}

	defaultobj *bad = st.record(OBJTYPE_BASIC);
	bad->modelnum = 9000;
	// The mark is taken after the good object is made and before the bad init, so the count of one
	// covers the refused model number alone.
	LogMark mark;
	EXPECT_EQ(objInitWithAutoModel(bad), nullptr);
	EXPECT_EQ(bad->prop, nullptr);
	EXPECT_EQ(mark.matching("outside the model table").size(), 1u);
	EXPECT_EQ(objInitWithModelDef(bad, nullptr), nullptr) << "no model: nothing made";
}

TEST(ObjRecords, FreeKeepsOrReleasesThePropAndItsChildren)
{
	for (s32 canregen = 0; canregen < 2; canregen++) {
		ObjStage st;
		ObjModel m({-20, 20, 0, 40, -20, 20});
		defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
		prop *p = st.make(o, m, {{{500, 0, 500}}});
		defaultobj *held = st.record(OBJTYPE_BASIC);
		prop *hp = st.make(held, m, {{{500, 0, 500}}});
		// The second prop leaves its room and the prop list before it is hung under p. Were it
		// still registered, the room query after the free could return it, and the check for an
		// empty room would fail.
		propDeregisterRooms(hp);
		propDelist(hp);
		propReparent(hp, p);
		ASSERT_EQ(p->child, hp);

		s16 props[8];
		RoomNum rooms[2] = {1, -1};
		objFree(o, 1, canregen);
		EXPECT_EQ(held->prop, nullptr) << "children go for good";
		EXPECT_EQ(p->child, nullptr);
		roomGetProps(rooms, props, 8);
		if (canregen) {
			// With regeneration on, the record keeps both its prop and its model, and only the
			// children are lost. Without it both links are cleared and the room list starts with
			// its -1 terminator.
			EXPECT_EQ(o->prop, p);
			EXPECT_NE(o->model, nullptr);
			EXPECT_EQ(props[0], propGetIndex(p)) << "still registered in its room";
		} else {
			EXPECT_EQ(o->prop, nullptr);
			EXPECT_EQ(o->model, nullptr);
			EXPECT_EQ(props[0], -1);
		}
	}
}

TEST(ObjRecords, StageEndLeavesDebrisAndMines)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20});
	const u8 types[] = {OBJTYPE_BASIC, OBJTYPE_DEBRIS, OBJTYPE_MINE, OBJTYPE_KEY};
	std::vector<defaultobj *> objs;
	for (u8 t : types) {
		defaultobj *o = st.record(t);
		ASSERT_NE(st.make(o, m, {{{500, 0, 500}}}), nullptr);
		objs.push_back(o);
	}
	// objsStop walks the records listed here. The indices checked below follow the order of types:
	// 0 basic, 1 debris, 2 mine, 3 key.
	objWraps().cmds = objs;
	objsStop();
	EXPECT_EQ(objs[0]->prop, nullptr);
	EXPECT_NE(objs[1]->prop, nullptr);
	EXPECT_NE(objs[2]->prop, nullptr);
	EXPECT_EQ(objs[3]->prop, nullptr);
}

TEST(ObjRecords, LookupsByPadAndPosition)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20});
	defaultobj *door = st.record(OBJTYPE_DOOR, OBJFLAG_COLLIDES);
	prop *dp = st.make(door, m, {{{300, 0, 300}}});
	// st.make produces a PROPTYPE_OBJ prop, so the type is changed afterwards. The pad look-up has
	// to skip this door and the weapon although both carry pad 7 and come before the crate.
	dp->type = PROPTYPE_DOOR;
	door->pad = 7;
	defaultobj *weapon = st.record(OBJTYPE_WEAPON, OBJFLAG_COLLIDES);
	prop *wp = st.make(weapon, m, {{{300, 0, 300}}});
	wp->type = PROPTYPE_WEAPON;
	weapon->pad = 7;
	EXPECT_EQ(objFindByPadNum(7), nullptr) << "doors and weapons do not count";
	defaultobj *crate = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *cp = st.make(crate, m, {{{600, 0, 600}}});
	crate->pad = 7;
	EXPECT_EQ(objFindByPadNum(7), cp);

	RoomNum rooms[2] = {1, -1}, other[2] = {0, -1};
	// The crate at (600, 600) covers 580 to 620 in x and z, so (610, 590) is inside and 700 is
	// not. The y of 500 is far above its top of 40 and still matches, because height plays no
	// part.
	coord in = {{{610, 500, 590}}}, out = {{{700, 0, 700}}};
	EXPECT_EQ(objFindByPos(&in, rooms), cp);
	EXPECT_EQ(objFindByPos(&out, rooms), nullptr);
	EXPECT_EQ(objFindByPos(&in, other), nullptr);
}

TEST(ObjRecords, CollisionTypeMasks)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20});
	struct Case {
		const char *name;
		u8 type;
		u32 flags, flags2;
		u32 types;
		bool match;
	};
	// The extra bits narrow the question instead of widening it: CDBIT_OBJECTS alone matches the
	// plain crate, and adding 0x80 rejects it unless the object has OBJFLAG2_IMMUNETOGUNFIRE.
	const Case cases[] = {
		{"plain", OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0, CDBIT_OBJECTS, true},
		{"plainspecialbit", OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0, CDBIT_SPECIALOBJECTS, false},
		{"special", OBJTYPE_BASIC, OBJFLAG_COLLIDES | 0x800, 0, CDBIT_SPECIALOBJECTS, true},
		{"specialobjbit", OBJTYPE_BASIC, OBJFLAG_COLLIDES | 0x800, 0, CDBIT_OBJECTS, false},
		{"restrict1", OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0, CDBIT_OBJECTS | 0x80, false},
		{"restrict1immune", OBJTYPE_BASIC, OBJFLAG_COLLIDES, OBJFLAG2_IMMUNETOGUNFIRE, CDBIT_OBJECTS | 0x80, true},
		{"excludesafe", OBJTYPE_SAFE, OBJFLAG_COLLIDES, 0, CDBIT_OBJECTS | 0x400, false},
		{"flagged", OBJTYPE_BASIC, OBJFLAG_COLLIDES | 0x4000000, 0, CDBIT_OBJECTS | 0x100, false},
	};
	for (const Case &c : cases) {
		defaultobj *o = st.record(c.type, c.flags);
		o->flags2 = c.flags2;
		prop *p = st.make(o, m, {{{500, 0, 500}}});
		EXPECT_EQ(propIsOfCdType(p, c.types) != 0, c.match) << c.name;
	}
	defaultobj *bare = st.record(OBJTYPE_BASIC, 0, OBJFLAG3_NOGEOMETRY);
	EXPECT_EQ(propIsOfCdType(st.make(bare, m, {{{500, 0, 500}}}), 0xffff), 0) << "no geometry, no match";

	struct DoorCase {
		f32 frac;
		u32 flags2;
		u32 expect;
	};
	// The state comes from frac against maxfrac, which is 1 below: 0 is closed, 1 is open and 0.5
	// is moving. Bit 29 of flags2 adds the flagged bit on top of the state.
	const DoorCase doors[] = {
		{0, 0, CDBIT_DOORSCLOSED}, {1, 0, CDBIT_DOORSOPEN}, {0.5f, 0, CDBIT_DOORSMOVING},
		{0, 1u << 29, CDBIT_DOORSCLOSED | CDBIT_DOORSFLAGGED},
	};
	for (const DoorCase &c : doors) {
		doorobj *d = (doorobj *)st.record(OBJTYPE_DOOR, OBJFLAG_COLLIDES);
		prop *p = st.make(&d->base, m, {{{500, 0, 500}}});
		p->type = PROPTYPE_DOOR;
		d->maxfrac = 1;
		d->frac = c.frac;
		d->base.flags2 = c.flags2;
		EXPECT_EQ(propDoorGetCdTypes(p), c.expect) << c.frac;
		// The flagged bit is masked out, so this asks for the opening state alone. CDBIT_DOORS
		// accepts a door in any of the three states, and a door never answers to CDBIT_OBJECTS.
		EXPECT_EQ(propIsOfCdType(p, c.expect & ~CDBIT_DOORSFLAGGED), 1) << c.frac;
		EXPECT_EQ(propIsOfCdType(p, CDBIT_DOORS), 1) << c.frac;
		EXPECT_EQ(propIsOfCdType(p, CDBIT_OBJECTS), 0) << c.frac;
	}
}

TEST(ObjRecords, MatricesForTheCameraByType)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20});
	defaultobj *o = st.record(OBJTYPE_HANGINGMONITORS);
	ASSERT_NE(st.make(o, m, {{{500, 10, 500}}}), nullptr);
	// Two screens hang from parts 0 and 1 (positions), part 2 is something else.
	modelnode nodes[3]{};
	modelrodata rd[3]{};
	nodes[0].type = nodes[1].type = MODELNODETYPE_POSITION;
	nodes[2].type = MODELNODETYPE_DL;
	rd[0].position.pos = {{{0, -30, 0}}};
	rd[1].position.pos = {{{5, -30, 0}}};
	for (s32 i = 0; i < 3; i++) {
		nodes[i].rodata = &rd[i];
	}
	// Only the pointer table is handed to the definition, so the part numbers must lie directly
	// behind its three entries. Splitting the struct would break the part look-up.
	struct {
		modelnode *ptrs[3];
		s16 nums[4];
	} parts = {{&nodes[0], &nodes[1], &nodes[2]}, {0, 1, 2, 0}};
	modeldef *def = o->model->definition;
	def->parts = parts.ptrs;
	def->numparts = 3;
	def->nummatrices = 5;
	Mtxf mtx[5];
	// Zeroed so that a matrix nobody writes can be told from one placed at x 500.
	memset(mtx, 0, sizeof(mtx));
	o->model->matrices = mtx;

	objInitMatrices(o->prop);
	// The camera is the identity: the first matrix is the placement, the screens hang below it.
	EXPECT_EQ(mtx[0].m[3][0], 500.0f);
	EXPECT_EQ(mtx[0].m[3][1], 10.0f);
	// Part n fills matrix n + 1. Part 0 hangs 30 below the placement, 10 - 30 = -20, and part 1
	// sits 5 further along x, 500 + 5 = 505.
	EXPECT_EQ(mtx[1].m[3][1], -20.0f);
	EXPECT_EQ(mtx[2].m[3][0], 505.0f);
	EXPECT_EQ(mtx[3].m[3][0], 0.0f) << "part 2 is no position: left as it was";
	// The matrices and the parts table are locals that die before st and m do, so the links are
	// cut before those are torn down.
	o->model->matrices = nullptr;
	def->parts = nullptr;
	def->numparts = 0;
}
