/*
 * The mission commands (stage end, objectives, counts, save-file flags,
 * training, the three puzzles), the light, portal, sky, glass and wind
 * commands, and the object, lift and vehicle commands, each run by the
 * interpreter from an AiListBuilder list on the tick fixture's grid of rooms
 * (rooms 1-9 of 3 x 3; pad 5 lies in room 3), with tagged objects made by the
 * test. The random draws, the objectives, the room lights, the sky, the lifts
 * and the stage end are the test's recorders; vehicles are zeroed records run
 * as the interpreter runs a vehicle's list.
 */
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/gamefile.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/sky.h"
#include "lib/vars.h"
#include "system.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b8;

namespace {

// A switch on or off carries no levels or time, so the recorder fills those fields with -1; a real
// operand byte cannot be negative.
struct LightCall {
	s32 room, op, to, from, duration;
};

struct Recorded {
	// A test scripts the random numbers here. Because drawn counts only scripted ones, a test can
	// queue one draw too many and see that it was not used.
	std::deque<u32> draws; /* answered by rngRandom while not empty */
	s32 drawn = 0;
	s32 allcomplete = 0;
	s32 stageends = 0;
	u8 knockouts = 0;
	u8 training[4] = {};
	std::vector<LightCall> lights;
	std::vector<f32> skyfracs;
	std::vector<std::pair<liftobj *, s32>> liftstops;
	std::vector<std::pair<tvscreen *, s32>> images;
	std::vector<s32> rockets;
	prop *choppertarget = nullptr;
};
Recorded s_Rec;

} // namespace

extern "C" {
// With the linker's --wrap option this name reaches the original generator, which still serves
// code that runs while no draws are queued.
u32 __real_rngRandom(void);
u32 __wrap_rngRandom(void)
{
	if (s_Rec.draws.empty()) {
		return __real_rngRandom();
	}
	const u32 v = s_Rec.draws.front();
	s_Rec.draws.pop_front();
	s_Rec.drawn++;
	return v;
}
s32 __wrap_objectiveIsAllComplete(void)
{
	return s_Rec.allcomplete;
}
void __wrap_roomSetLightsOn(s32 room, s32 enable)
{
	// On and off are stored as op 6 and 7, the operand values that lead here, so the light test
	// can compare both kinds of call in one table.
	s_Rec.lights.push_back({room, enable ? 6 : 7, -1, -1, -1});
}
void __wrap_roomSetLightOp(s32 room, s32 op, u8 to, u8 from, u8 duration)
{
	s_Rec.lights.push_back({room, op, to, from, duration});
}
void __wrap_envApplyTransitionFrac(f32 frac)
{
	s_Rec.skyfracs.push_back(frac);
}
void __wrap_liftGoToStop(liftobj *lift, s32 stop)
{
	s_Rec.liftstops.push_back({lift, stop});
}
/* The program's stage end, the match statistics, the training record, the monitors and the chopper's rockets:
 * libraries this program does not link. */
void func0000e990(void)
{
	s_Rec.stageends++;
}
u8 mpstatsGetTotalKnockoutCount(void)
{
	return s_Rec.knockouts;
}
struct trainingdata *dtGetData(void)
{
	// Only four bytes stand behind this pointer, so nothing may read further into the record than
	// that.
	return (struct trainingdata *)s_Rec.training;
}
void tvscreenSetImageByNum(tvscreen *screen, s32 image)
{
	s_Rec.images.push_back({screen, image});
}
void chopperFireRocket(chopperobj *chopper, s32 side)
{
	(void)chopper;
	s_Rec.rockets.push_back(side);
}
prop *chopperGetTargetProp(chopperobj *chopper)
{
	(void)chopper;
	return s_Rec.choppertarget;
}
}

namespace {

s32 s_countLog(const char *text)
{
	// The ring keeps lines from earlier tests, so a single count means little; the tests compare
	// the counts before and after a command.
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		n += line && strstr(line, text) ? 1 : 0;
	}
	return n;
}

/* Big enough for any object record the tests make. */
union AnyObj {
	// The tests look at one record both through base and through its own type. Casting a
	// defaultobj pointer to AnyObj, as they do, is valid only for records allocated as the whole
	// union, which object() does.
	defaultobj base;
	liftobj lift;
	autogunobj autogun;
	multimonitorobj multi;
	singlemonitorobj single;
	chopperobj chopper;
	truckobj truck;
	heliobj heli;
};

class AiStageCommand : public ::testing::Test {
protected:
	// Lies past the 32 slots of the tag table, so commands given this number find no object.
	static constexpr u8 MISSING = 60;
	qvtest::ChrTickWorld world{4, qvtest::ChrTickWorld::GRID, 3, 3};
	chrdata *self = nullptr;
	// Props and tags keep raw pointers to these records. Each has its own allocation, so adding
	// another one does not move those already handed out.
	std::vector<std::unique_ptr<AnyObj>> objs;
	std::vector<std::unique_ptr<tag>> tags;
	std::vector<tag *> tagptrs;
	std::vector<prop *> made;
	// Ten bytes hold flags 0 to 79. The commands write to the real game file, so its flags are
	// kept and put back.
	u8 savedFlags[10] = {};

	void SetUp() override
	{
		s_Rec = Recorded();
		self = world.create(1, 0);
		ASSERT_NE(self, nullptr);
		tagptrs.assign(32, nullptr);
		// Tests that call assign on the vector again also set this pointer again, so that it
		// follows the vector's storage.
		g_TagPtrs = tagptrs.data();
		g_NumTags = (s32)tagptrs.size();
		memcpy(savedFlags, g_GameFile.flags, sizeof(savedFlags));
		g_Vars.autocutplaying = 0;
		g_Vars.autocutfinished = 0;
	}
	void TearDown() override
	{
		g_TagPtrs = nullptr;
		g_NumTags = 0;
		memcpy(g_GameFile.flags, savedFlags, sizeof(savedFlags));
		g_Vars.autocutplaying = 0;
		g_Vars.autocutfinished = 0;
		for (prop *p : made) {
			// The prop leaves the room lists while its rooms are still valid, then loses its type
			// and object, because the object record is freed with the fixture.
			propDeregisterRooms(p);
			p->type = 0;
			p->obj = nullptr;
		}
		s_Rec = Recorded();
	}

	/* A tag with no object of its own: a plain record whose cmdoffset names it. */
	tag *bareTag(u8 tagnum)
	{
		auto t = std::make_unique<tag>();
		t->tagnum = tagnum;
		// Offset and pointer are both derived from the number, for tag 3 they are 103 and 0x1030,
		// so after a re-point either one tells which tag it was copied from.
		t->cmdoffset = (s16)(100 + tagnum);
		t->obj = (defaultobj *)(uintptr_t)(0x1000 + tagnum * 16); // never dereferenced by a re-point
		// The address is stored before the move, which leaves t empty; the record itself stays
		// where it is. The return below goes through the vector for the same reason.
		tagptrs[tagnum] = t.get();
		tags.push_back(std::move(t));
		return tags.back().get();
	}
	/* A tagged object of the type with a prop in room 1 at pad 0's position. */
	defaultobj *object(u8 tagnum, u8 type = 0x2a, u8 proptype = PROPTYPE_OBJ)
	{
		objs.push_back(std::make_unique<AnyObj>());
		// Clears the whole union, whichever type the test uses afterwards, so a field that a test
		// does not set reads 0.
		std::memset(objs.back().get(), 0, sizeof(AnyObj));
		defaultobj *obj = &objs.back()->base;
		obj->type = type;
		prop *p = propAllocate();
		EXPECT_NE(p, nullptr);
		p->type = proptype;
		p->obj = obj;
		p->pos = world.padPos(0);
		// The room list ends with -1. It is filled in before the prop is registered, since
		// registration enters the prop in these rooms.
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		obj->prop = p;
		obj->hidden |= OBJHFLAG_TAGGED;
		propActivate(p);
		propRegisterRooms(p);
		// Each prop made here must be listed, or TearDown would leave it in the rooms with a
		// pointer to a freed object.
		made.push_back(p);
		auto t = std::make_unique<tag>();
		t->tagnum = tagnum;
		t->obj = obj;
		tagptrs[tagnum] = t.get();
		tags.push_back(std::move(t));
		return obj;
	}

	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1302);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	/* Runs the list as the vehicle's own (the interpreter sets the running truck, hover vehicle or helicopter). */
	u32 runVehicle(defaultobj *vehicle, AiListBuilder &b)
	{
		u8 *list = b.registered(1303);
		u16 *offset = nullptr;
		// Each vehicle type keeps its list and offset in its own record, so the type must be set
		// before the call. The default serves hover cars and choppers alike, both through
		// chopperobj.
		switch (vehicle->type) {
		case OBJTYPE_TRUCK:
			((truckobj *)vehicle)->ailist = list;
			offset = &((truckobj *)vehicle)->aioffset;
			break;
		case OBJTYPE_HELI:
			((heliobj *)vehicle)->ailist = list;
			offset = &((heliobj *)vehicle)->aioffset;
			break;
		default:
			((chopperobj *)vehicle)->ailist = list;
			offset = &((chopperobj *)vehicle)->aioffset;
			break;
		}
		*offset = 0;
		// PROPTYPE_OBJ tells the interpreter that the entity is an object record and not a
		// character.
		chraiExecute(vehicle, PROPTYPE_OBJ);
		return *offset;
	}
	bool branchesIn(std::function<void(AiListBuilder &)> add, defaultobj *vehicle = nullptr)
	{
		AiListBuilder b;
		add(b);
		// For 0140, 2 opcode bytes and 3 operand bytes make 5, so falling through stops at 7 after
		// the yield. Branching passes the label of 3 bytes and the second yield of 2, so it stops
		// at 12.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = vehicle ? runVehicle(vehicle, b) : run(b);
		// An offset that fits neither way is reported with its value, since it points to a wrong
		// command length.
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	bool branches(u16 opcode, std::initializer_list<qvtest::AiOp> ops, defaultobj *vehicle = nullptr)
	{
		// The lambda captures by reference, which is fine because it is called before this
		// function returns and is not kept.
		return branchesIn([&](AiListBuilder &b) { b.cmd(opcode, ops); }, vehicle);
	}
	/* One command and a yield: true when the run stopped right past both. */
	bool steps(u16 opcode, std::initializer_list<qvtest::AiOp> ops, defaultobj *vehicle = nullptr)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 past = b.size() + 2;
		b.yield().end();
		return (vehicle ? runVehicle(vehicle, b) : run(b)) == past;
	}
};

// [SECTION] stage end, objectives and counts

TEST_F(AiStageCommand, EndLevelEndsTheStageButNotDuringAnAutomaticCutscene)
{
	g_Vars.autocutplaying = 1;
	// The same command has two outcomes: with an automatic cutscene playing it only raises
	// autocutfinished, without one it reaches the real stage end and leaves that flag alone.
	EXPECT_TRUE(steps(0x00dc, {}));
	EXPECT_EQ(s_Rec.stageends, 0) << "the cutscene sequence ends instead";
	EXPECT_EQ(g_Vars.autocutfinished, 1);

	g_Vars.autocutplaying = 0;
	g_Vars.autocutfinished = 0;
	EXPECT_TRUE(steps(0x00dc, {}));
	EXPECT_EQ(s_Rec.stageends, 1);
	EXPECT_EQ(g_Vars.autocutfinished, 0);
}

TEST_F(AiStageCommand, ObjectivesKillsAndKnockOuts)
{
	s_Rec.allcomplete = 1;
	EXPECT_TRUE(branches(0x00f7, {b8(1)}));
	s_Rec.allcomplete = 0;
	EXPECT_FALSE(branches(0x00f7, {b8(1)}));

	const s32 saved = g_Vars.killcount;
	const struct {
		s32 kills;
		u8 count;
		bool want;
	} kills[] = {{5, 4, true}, {5, 5, false}, {0, 0, false}, {300, 255, true}, {-1, 0, false}};
	for (const auto &c : kills) {
		g_Vars.killcount = c.kills;
		EXPECT_EQ(branches(0x00fc, {b8(c.count), b8(1)}), c.want) << c.kills << " > " << (int)c.count;
	}
	g_Vars.killcount = saved;

	const struct {
		u8 knockouts, count, mode;
		bool want;
	} kos[] = {{3, 2, 0, true}, {2, 2, 0, false}, {1, 2, 0, false}, {1, 2, 1, true}, {2, 2, 1, false},
			{3, 2, 1, false}, {3, 2, 2, false}, {1, 2, 7, false}};
	for (const auto &c : kos) {
		s_Rec.knockouts = c.knockouts;
		EXPECT_EQ(branches(0x01ab, {b8(c.count), b8(c.mode), b8(1)}), c.want)
				<< (int)c.knockouts << " mode " << (int)c.mode << " count " << (int)c.count;
	}
}

// [SECTION] save-file flags and training

TEST_F(AiStageCommand, SaveFileFlagsSetTestAndUnset)
{
	// The flag comes from the real game file and may be set already, so the test starts from a
	// known state.
	gamefileUnsetFlag(40);
	EXPECT_FALSE(branches(0x0192, {b8(40), b8(1)}));
	EXPECT_TRUE(branches(0x0193, {b8(40), b8(1)}));
	EXPECT_TRUE(steps(0x0190, {b8(40)}));
	EXPECT_TRUE(gamefileHasFlag(40));
	// 40 / 8 is 5 with remainder 0, hence index 5 and bit 0.
	EXPECT_EQ(g_GameFile.flags[5] & 1, 1) << "flag 40 is bit 0 of the sixth byte the save layer writes";
	EXPECT_TRUE(branches(0x0192, {b8(40), b8(1)}));
	EXPECT_FALSE(branches(0x0193, {b8(40), b8(1)}));
	EXPECT_TRUE(steps(0x0191, {b8(40)}));
	EXPECT_FALSE(gamefileHasFlag(40));
}

TEST_F(AiStageCommand, SaveFileFlagPastTheGameFilesIsRefusedOncePerList)
{
	u8 before[10];
	memcpy(before, g_GameFile.flags, sizeof(before));
	const s32 warned = s_countLog("the game file has no such flag");
	AiListBuilder b;
	// 80 is the first number past the ten flag bytes. The label stands after the first yield, so a
	// wrong branch by 0192 would end at a different offset.
	b.cmd(0x0190, {b8(80)}).cmd(0x0190, {b8(255)}).cmd(0x0191, {b8(200)}).cmd(0x0192, {b8(90), b8(1)}).yield()
			.label(1).yield().end();
	const u32 past = 3 + 3 + 3 + 4 + 2;
	EXPECT_EQ(run(b), past) << "refused commands step over themselves; the test does not branch";
	// The second run of the same list checks that the warnings are remembered across runs and not
	// only within one.
	EXPECT_EQ(run(b), past);
	EXPECT_EQ(memcmp(before, g_GameFile.flags, sizeof(before)), 0);
	// Four refused commands use three opcodes; the two 0190 share a warning.
	EXPECT_EQ(s_countLog("the game file has no such flag") - warned, 3) << "one warning per list and opcode";
}

TEST_F(AiStageCommand, TrainingHolographBit)
{
	// Only the bit 0x10 may count. The second value sets the four bits below it and must not
	// branch.
	s_Rec.training[0] = 0x10;
	EXPECT_TRUE(branches(0x01bd, {b8(1)}));
	s_Rec.training[0] = 0x0f; // a session that ran, failed, completed and finished is not the holograph
	EXPECT_FALSE(branches(0x01bd, {b8(1)}));
}

// [SECTION] puzzles

TEST_F(AiStageCommand, InvestigationTerminalsNameTwoDifferentTerminals)
{
	const struct {
		u32 r1, r2;
		u8 skip;
		s32 good, bad; /* terminal index, -1 unchanged */
	} cases[] = {
			{0, 0, 0, 0, 1}, {2, 2, 0, 2, 1}, {1, 1, 0, 1, 0}, {4, 5, 0, 1, 2}, {3, 6, 0, 0, 1},
			{1, 2, 1, -1, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.r1 << "," << c.r2 << " skip " << (int)c.skip);
		// The command overwrites the tags it re-points, so each case needs new ones; otherwise it
		// would start from the result of the case before.
		tags.clear();
		tagptrs.assign(32, nullptr);
		g_TagPtrs = tagptrs.data();
		tag *good = bareTag(1), *bad = bareTag(2);
		tag *terms[3] = {bareTag(3), bareTag(4), bareTag(5)};
		const s16 goodoff = good->cmdoffset, badoff = bad->cmdoffset;
		s_Rec.draws = {c.r1, c.r2};
		s_Rec.drawn = 0;
		EXPECT_TRUE(steps(0x0141, {b8(1), b8(2), b8(3), b8(4), b8(5), b8(0), b8(c.skip)}));
		// The number of draws matters beyond this command: each one moves the random sequence on
		// for later users, so a skipped puzzle must use as many as a played one.
		EXPECT_EQ(s_Rec.drawn, 2) << "both draws, also when skipped";
		if (c.good < 0) {
			EXPECT_EQ(good->cmdoffset, goodoff);
			EXPECT_EQ(bad->cmdoffset, badoff);
			continue;
		}
		EXPECT_EQ(good->cmdoffset, terms[c.r1 % 3]->cmdoffset);
		EXPECT_EQ(good->obj, terms[c.r1 % 3]->obj);
		if (c.r1 % 3 != c.r2 % 3) {
			EXPECT_EQ(bad->obj, terms[c.r2 % 3]->obj);
		} else {
			EXPECT_EQ(bad->obj, terms[c.bad]->obj);
		}
		// This is the rule behind the second choice: the two tags may not end up on the same
		// terminal.
		EXPECT_NE(good->obj, bad->obj);
	}
}

TEST_F(AiStageCommand, PuzzleWithAMissingTagChangesNothing)
{
	tag *good = bareTag(1), *bad = bareTag(2);
	bareTag(3);
	bareTag(5); // terminal tag 4 is missing
	const s16 goodoff = good->cmdoffset, badoff = bad->cmdoffset;
	const s32 warned = s_countLog("names no tag of the stage");
	// These draws are queued only to stay unused; a count of 0 below shows that the tags are
	// checked before anything is drawn.
	s_Rec.draws = {1, 2};
	EXPECT_TRUE(steps(0x0141, {b8(1), b8(2), b8(3), b8(4), b8(5), b8(0), b8(0)}));
	EXPECT_EQ(good->cmdoffset, goodoff);
	EXPECT_EQ(bad->cmdoffset, badoff);
	EXPECT_EQ(s_Rec.drawn, 0);

	// The ruins with one mine tag missing re-point none of the chosen pillars either.
	for (u8 t = 10; t < 25; t++) {
		bareTag(t);
	}
	const s16 chosen = tagptrs[10]->cmdoffset;
	// Tags 10 to 24 exist and only the last operand, 25, does not. The first chosen pillar must
	// still be untouched, so the command has to look up all sixteen before it changes one.
	EXPECT_TRUE(steps(0x01b1, {b8(10), b8(11), b8(12), b8(13), b8(14), b8(15), b8(16), b8(17), b8(18), b8(19),
			b8(20), b8(21), b8(22), b8(23), b8(24), b8(25)}));
	EXPECT_EQ(tagptrs[10]->cmdoffset, chosen);
	EXPECT_EQ(s_countLog("names no tag of the stage") - warned, 2);
}

TEST_F(AiStageCommand, RuinsPillarsRedrawInTheirOrder)
{
	// Chosen pillars 0-2, pillars 3-7, chosen mines 8-10, mines 11-15.
	for (u8 t = 0; t < 16; t++) {
		bareTag(t);
	}
	// i1 = 2, i2 = 2, i3 = 2; i2 redraws 12 (2) then 3; i3 (equal to i1) redraws 4.
	s_Rec.draws = {7, 2, 2, 12, 3, 4, 99};
	EXPECT_TRUE(steps(0x01b1, {b8(0), b8(1), b8(2), b8(3), b8(4), b8(5), b8(6), b8(7), b8(8), b8(9), b8(10),
			b8(11), b8(12), b8(13), b8(14), b8(15)}));
	EXPECT_EQ(s_Rec.drawn, 6);
	const s32 picks[3] = {2, 3, 4};
	for (s32 i = 0; i < 3; i++) {
		// Pick 2 names tag 3 + 2 = 5 for the pillar, offset 105, and tag 11 + 2 = 13 for the mine,
		// offset 113. One pick serves both, which keeps each mine with its pillar.
		EXPECT_EQ(tagptrs[i]->cmdoffset, 100 + 3 + picks[i]) << "chosen pillar " << i;
		EXPECT_EQ(tagptrs[8 + i]->cmdoffset, 100 + 11 + picks[i]) << "chosen mine " << i;
		EXPECT_EQ(tagptrs[8 + i]->obj, tagptrs[11 + picks[i]]->obj);
	}
	// Only the chosen tags are re-pointed. If the sources changed as well, a later pick could copy
	// an already moved target.
	EXPECT_EQ(tagptrs[3]->cmdoffset, 103) << "the pillars themselves keep their targets";
}

TEST_F(AiStageCommand, PelagicSwitchesBecomeAPermutation)
{
	const struct {
		std::vector<u32> draws;
		s32 want[8];
	} cases[] = {
			{{0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7}},
			{{5, 5, 13, 7, 8, 0, 1, 2}, {5, 0, 1, 7, 2, 3, 4, 6}},
			{{7, 6, 5, 4, 3, 2, 1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
	};
	for (const auto &c : cases) {
		tags.clear();
		tagptrs.assign(32, nullptr);
		g_TagPtrs = tagptrs.data();
		for (u8 t = 0; t < 16; t++) {
			bareTag(t);
		}
		s_Rec.draws.assign(c.draws.begin(), c.draws.end());
		s_Rec.drawn = 0;
		EXPECT_TRUE(steps(0x01b9, {}));
		// A collision costs no further draw, so the count is 8 whatever the numbers are.
		EXPECT_EQ(s_Rec.drawn, 8);
		std::set<defaultobj *> seen;
		for (s32 d = 0; d < 8; d++) {
			// Tags 8 to 15 are the ones re-pointed; their new targets come from tags 0 to 7.
			EXPECT_EQ(tagptrs[8 + d]->cmdoffset, 100 + c.want[d]) << "tag " << 8 + d;
			seen.insert(tagptrs[8 + d]->obj);
		}
		EXPECT_EQ(seen.size(), 8u) << "no two switches name the same object";
	}
}

TEST_F(AiStageCommand, InvestigationPadMapLastMatchWins)
{
	defaultobj *obj = object(3);
	const struct {
		u16 pad;
		s32 want;
	} cases[] = {{589, 147}, {582, 123}, {601, 186}, {123, -1}};
	for (const auto &c : cases) {
		obj->pad = c.pad;
		// Put back before each case so that a result from the case before cannot pass for the
		// answer. Pad 123 has no entry in the map and has to end at -1.
		self->padpreset1 = -1;
		EXPECT_TRUE(steps(0x0142, {b8(3), b8(0)}));
		EXPECT_EQ(self->padpreset1, c.want) << c.pad;
	}
	EXPECT_TRUE(steps(0x0142, {b8(MISSING), b8(0)}));
}

// [SECTION] lights, portals, sky, glass and wind

TEST_F(AiStageCommand, LightsByRoomOrByPad)
{
	// Rooms 0 to 9 exist, so 10, used at the end, is the first number the stage lacks.
	ASSERT_EQ(g_Vars.roomcount, 10);
	const struct {
		u16 operand;
		u8 op;
		// An operand from 10000 up is a pad, so 10005 means pad 5; a smaller one is the room
		// itself. Ops 6 and 7 become a plain switch and drop the levels and the time, while op 2
		// passes on 40, 100 and 60.
		LightCall want;
	} cases[] = {
			{10005, 7, {3, 7, -1, -1, -1}}, // the room of pad 5
			{5, 6, {5, 6, -1, -1, -1}},
			{9, 2, {9, 2, 40, 100, 60}},
	};
	for (const auto &c : cases) {
		s_Rec.lights.clear();
		EXPECT_TRUE(steps(0x0102, {b16(c.operand), b8(c.op), b8(40), b8(100), b8(60), b8(0), b8(0), b8(0)}));
		ASSERT_EQ(s_Rec.lights.size(), 1u) << c.operand;
		const LightCall &got = s_Rec.lights[0];
		EXPECT_EQ(got.room, c.want.room);
		EXPECT_EQ(got.op, c.want.op);
		EXPECT_EQ(got.to, c.want.to);
		EXPECT_EQ(got.from, c.want.from);
		EXPECT_EQ(got.duration, c.want.duration);
	}
	// A pad that does not resolve, and a room the stage lacks: nothing, but the list goes on.
	s_Rec.lights.clear();
	const s32 warned = s_countLog("the stage has no such room");
	EXPECT_TRUE(steps(0x0102, {b16(10000 + 9999), b8(7), b8(0), b8(0), b8(0), b8(0), b8(0), b8(0)}));
	EXPECT_TRUE(steps(0x0102, {b16(10), b8(7), b8(0), b8(0), b8(0), b8(0), b8(0), b8(0)}));
	EXPECT_TRUE(s_Rec.lights.empty());
	// Both commands change nothing, yet together they log this warning only once.
	EXPECT_EQ(s_countLog("the stage has no such room") - warned, 1);
}

TEST_F(AiStageCommand, EnvironmentRoomFlagsSkyGlassAndWind)
{
	for (s32 r = 0; r < g_Vars.roomcount; r++) {
		// The flags are cleared first, so a bit found later was set by the command under test.
		g_Rooms[r].flags = 0;
	}
	// Room operand 0 stands for all rooms except room 0; another number means that room alone. The
	// last byte sets the flag with 1 and clears it with 0.
	EXPECT_TRUE(steps(0x01d6, {b16(0), b8(9), b8(1)}));
	EXPECT_EQ(g_Rooms[0].flags & 0x4000, 0) << "room 0 is left alone";
	for (s32 r = 1; r < g_Vars.roomcount; r++) {
		EXPECT_EQ(g_Rooms[r].flags & 0x4000, 0x4000) << r;
	}
	EXPECT_TRUE(steps(0x01d6, {b16(4), b8(5), b8(0)}));
	EXPECT_EQ(g_Rooms[4].flags & 0x4000, 0);
	EXPECT_EQ(g_Rooms[5].flags & 0x4000, 0x4000);

	EXPECT_TRUE(steps(0x00f2, {}));
	ASSERT_EQ(s_Rec.skyfracs.size(), 1u);
	EXPECT_FLOAT_EQ(s_Rec.skyfracs[0], 1.0f);

	// Glass and wind are globals that the fixture does not restore, so this test saves them and
	// puts them back itself.
	const s32 glass = g_TintedGlassEnabled;
	EXPECT_TRUE(steps(0x0157, {b8(1)}));
	EXPECT_EQ(g_TintedGlassEnabled, 1);
	EXPECT_TRUE(steps(0x0157, {b8(0)}));
	EXPECT_EQ(g_TintedGlassEnabled, 0);
	g_TintedGlassEnabled = glass;

	const f32 wind = g_SkyWindSpeed;
	// The operand counts in tenths: 25 gives 2.5.
	EXPECT_TRUE(steps(0x01b2, {b8(25)}));
	EXPECT_FLOAT_EQ(g_SkyWindSpeed, 2.5f);
	g_SkyWindSpeed = wind;
}

TEST_F(AiStageCommand, PortalFlagsOnlySetAndStayInsideTheTable)
{
	const s32 n = bgGetNumPortals();
	const s32 warned = s_countLog("the stage has no such portal");
	ASSERT_GT(n, 0);
	ASSERT_NE(g_BgPortals, nullptr);
	// The last portal is the highest index allowed. The table belongs to the loaded stage, so its
	// flags are kept and restored.
	const u8 saved = g_BgPortals[n - 1].flags;
	g_BgPortals[n - 1].flags = 0x01;
	EXPECT_TRUE(steps(0x01d0, {b16((u16)(n - 1)), b8(0x04)}));
	EXPECT_EQ(g_BgPortals[n - 1].flags, 0x05) << "bits are only set";
	g_BgPortals[n - 1].flags = saved;
	AiListBuilder b;
	// n is the first index past the table and 0xffff the largest operand there is. Both commands
	// are in one list with one opcode, hence a single warning.
	b.cmd(0x01d0, {b16((u16)n), b8(0xff)}).cmd(0x01d0, {b16(0xffff), b8(0xff)}).yield().end();
	EXPECT_EQ(run(b), 12u);
	EXPECT_EQ(s_countLog("the stage has no such portal") - warned, 1);
}

// [SECTION] objects, lifts and vehicles

TEST_F(AiStageCommand, VehicleSpeedRotorAndPath)
{
	// These records have no prop and are in no room; the commands below work on the vehicle's own
	// fields alone.
	AnyObj truck{}, heli{}, car{}, chopper{};
	truck.base.type = OBJTYPE_TRUCK;
	heli.base.type = OBJTYPE_HELI;
	car.base.type = OBJTYPE_HOVERCAR;
	chopper.base.type = OBJTYPE_CHOPPER;

	// The speed operand is divided by 153.6: 15360 gives 100 and 7680 gives 50. The time passes
	// through unchanged.
	EXPECT_TRUE(steps(0x00d6, {b16(15360), b16(90)}, &truck.base));
	EXPECT_FLOAT_EQ(truck.truck.speedaim, 100.0f);
	EXPECT_FLOAT_EQ(truck.truck.speedtime60, 90.0f);
	EXPECT_TRUE(steps(0x00d6, {b16(7680), b16(30)}, &car.base));
	EXPECT_FLOAT_EQ(car.chopper.speedaim, 50.0f);
	EXPECT_FLOAT_EQ(car.chopper.speedtime60, 30.0f);

	// The rotor speed is in tenths of a degree, so 3600 is one full turn, again with 6.282185 in
	// place of 2 pi.
	EXPECT_TRUE(steps(0x00d7, {b16(3600), b16(120)}, &heli.base));
	EXPECT_FLOAT_EQ(heli.heli.rotoryspeedaim, 6.282185f);
	EXPECT_FLOAT_EQ(heli.heli.rotoryspeedtime, 120.0f);
	EXPECT_TRUE(steps(0x00d7, {b16(3600), b16(120)}, &truck.base)) << "no helicopter runs: only advances";

	path *loop = pathFindById(qvtest::ChrTickWorld::PATH_LOOP);
	ASSERT_NE(loop, nullptr);
	// The bit is cleared first so that its return can only come from the command. The step and the
	// armed mark below start at values other than 0 for the same reason.
	loop->flags &= ~4;
	car.chopper.nextstep = 3;
	car.chopper.weaponsarmed = 1;
	EXPECT_TRUE(steps(0x00d5, {b8(qvtest::ChrTickWorld::PATH_LOOP)}, &car.base));
	EXPECT_EQ(car.chopper.path, loop);
	EXPECT_EQ(car.chopper.nextstep, 0);
	EXPECT_EQ(loop->flags & 4, 4) << "the path is in use";
	EXPECT_EQ(car.chopper.weaponsarmed, 0) << "a hover car is no chopper";

	// Leftovers of an earlier flight: a chopper that gets a new path must drop all of them, unlike
	// the hover car, which only restarts its path and is disarmed.
	chopper.chopper.vx = 5;
	chopper.chopper.power = 3;
	chopper.chopper.timer60 = 70;
	chopper.chopper.attackmode = 2;
	EXPECT_TRUE(steps(0x00d5, {b8(qvtest::ChrTickWorld::PATH_LOOP)}, &chopper.base));
	EXPECT_EQ(chopper.chopper.path, loop);
	EXPECT_EQ(chopper.chopper.weaponsarmed, 1);
	EXPECT_FLOAT_EQ(chopper.chopper.bobstrength, 0.05f);
	EXPECT_EQ(chopper.chopper.vx, 0);
	EXPECT_EQ(chopper.chopper.power, 0);
	EXPECT_EQ(chopper.chopper.timer60, 0);
	EXPECT_EQ(chopper.chopper.attackmode, 0);
	EXPECT_TRUE(chopper.base.flags & 0x20000000) << "faces the next pad on its next patrol tick";

	truck.truck.nextstep = 2;
	EXPECT_TRUE(steps(0x00d5, {b8(qvtest::ChrTickWorld::PATH_TWO)}, &truck.base));
	EXPECT_EQ(truck.truck.path, pathFindById(qvtest::ChrTickWorld::PATH_TWO));
	EXPECT_EQ(truck.truck.nextstep, 0);
}

TEST_F(AiStageCommand, ChopperArmsTestsStepsAndFiresOnlyAsAVehicle)
{
	AnyObj chopper{};
	chopper.base.type = OBJTYPE_CHOPPER;
	EXPECT_FALSE(branches(0x013f, {b8(1)}, &chopper.base));
	EXPECT_TRUE(steps(0x0143, {}, &chopper.base));
	EXPECT_EQ(chopper.chopper.weaponsarmed, 1);
	EXPECT_TRUE(branches(0x013f, {b8(1)}, &chopper.base));
	EXPECT_TRUE(steps(0x0144, {}, &chopper.base));
	EXPECT_EQ(chopper.chopper.weaponsarmed, 0);
	EXPECT_FALSE(branches(0x013f, {b8(1)})) << "a character runs no hover vehicle";

	chopper.chopper.nextstep = 3;
	const struct {
		u8 mode, step;
		bool want;
	} cases[] = {{1, 2, true}, {1, 3, false}, {0, 4, true}, {0, 3, false}, {2, 0, false}};
	for (const auto &c : cases) {
		EXPECT_EQ(branches(0x0140, {b8(c.mode), b8(c.step), b8(1)}, &chopper.base), c.want)
				<< (int)c.mode << " " << (int)c.step;
	}

	EXPECT_TRUE(steps(0x0167, {b8(1)}, &chopper.base));
	// Run as a character's list, the command only advances; the count below has to stay at 1.
	EXPECT_TRUE(steps(0x0167, {b8(1)}));
	ASSERT_EQ(s_Rec.rockets.size(), 1u) << "a character fires no rocket";
	EXPECT_EQ(s_Rec.rockets[0], 1);

	// The chopper's target's height: 246 names it; a target that is no character falls through.
	self->prop->pos.y = 500;
	s_Rec.choppertarget = self->prop;
	// The byte after the height chooses the direction: 0 asks for below, 1 for above. At height
	// 500 the target is below 600 and not above it.
	EXPECT_TRUE(branches(0x016a, {b8(246), b16(600), b8(0), b8(1)}, &chopper.base));
	EXPECT_FALSE(branches(0x016a, {b8(246), b16(600), b8(1), b8(1)}, &chopper.base));
	// The height is signed. Read as unsigned, -20 would be 65516, and a target at 500 would not be
	// above it.
	EXPECT_TRUE(branches(0x016a, {b8(246), b16((u16)(s16)-20), b8(1), b8(1)}, &chopper.base));
	s_Rec.choppertarget = nullptr;
	EXPECT_FALSE(branches(0x016a, {b8(246), b16(600), b8(0), b8(1)}, &chopper.base));
	self->prop->pos.y = 0;
}

TEST_F(AiStageCommand, ObjectBoxToPadRoomHealthAndAutogun)
{
	defaultobj *obj = object(4);
	const coord pad = world.padPos(5);
	const struct {
		f32 dx, dy, dz;
		bool want;
	} cases[] = {{99, 199, 0, true}, {100, 0, 0, false}, {0, 200, 0, false}, {-99, -199, 99, true},
			{0, -200, 0, false}, {0, 0, -100, false}};
	for (const auto &c : cases) {
		obj->prop->pos = {{{pad.x + c.dx, pad.y + c.dy, pad.z + c.dz}}};
		EXPECT_EQ(branches(0x018f, {b8(4), b16(10), b16(5), b8(1)}), c.want) << c.dx << " " << c.dy << " " << c.dz;
	}
	EXPECT_FALSE(branches(0x018f, {b8(MISSING), b16(10), b16(5), b8(1)}));
	// A pad the stage lacks unpacks at the origin; an object standing there is still not near it.
	obj->prop->pos = {{{10, 0, 10}}};
	EXPECT_FALSE(branches(0x018f, {b8(4), b16(10), b16(9999), b8(1)}));

	// Only the prop's own room list is changed here. The command takes its operand as 0102 does,
	// as a room or as 10000 plus a pad.
	obj->prop->rooms[0] = 3;
	EXPECT_TRUE(branches(0x00ef, {b8(4), b16(3), b8(1)}));
	EXPECT_TRUE(branches(0x00ef, {b8(4), b16(10005), b8(1)})) << "pad 5 lies in room 3";
	EXPECT_FALSE(branches(0x00ef, {b8(4), b16(2), b8(1)}));
	EXPECT_FALSE(branches(0x00ef, {b8(4), b16(10000 + 9999), b8(1)}));

	EXPECT_TRUE(steps(0x019f, {b8(4), b16(250)}));
	EXPECT_EQ(obj->damage, 250);
	// The branch needs damage strictly below the operand: 250 < 251 branches, 250 < 250 does not.
	// A missing object does not branch even against 1000.
	EXPECT_TRUE(branches(0x019e, {b8(4), b16(251), b8(1)}));
	EXPECT_FALSE(branches(0x019e, {b8(4), b16(250), b8(1)}));
	EXPECT_FALSE(branches(0x019e, {b8(MISSING), b16(1000), b8(1)}));

	AnyObj *gun = (AnyObj *)object(6, OBJTYPE_AUTOGUN);
	gun->autogun.target = self->prop;
	EXPECT_TRUE(steps(0x01b8, {b8(6), b8(0x20)}));
	EXPECT_EQ(gun->autogun.targetteam, 0x20);
	// Changing the team also drops the current target, so the gun has to choose again under the
	// new team.
	EXPECT_EQ(gun->autogun.target, nullptr);
	EXPECT_TRUE(steps(0x01b8, {b8(4), b8(0x40)})) << "no autogun: nothing";
}

TEST_F(AiStageCommand, MonitorsTakeTheirScreenSlot)
{
	AnyObj *single = (AnyObj *)object(7, OBJTYPE_SINGLEMONITOR);
	AnyObj *multi = (AnyObj *)object(8, OBJTYPE_MULTIMONITOR);
	EXPECT_TRUE(steps(0x00da, {b8(7), b8(3), b8(12)}));
	// A multi-monitor has slots 0 to 3, so 3 is the last valid one. The single monitor above
	// ignores the slot number, having one screen.
	EXPECT_TRUE(steps(0x00da, {b8(8), b8(3), b8(13)}));
	EXPECT_TRUE(steps(0x00da, {b8(8), b8(4), b8(14)}));
	ASSERT_EQ(s_Rec.images.size(), 2u) << "slot 4 of a multi-monitor changes nothing";
	EXPECT_EQ(s_Rec.images[0].first, &single->single.screen);
	EXPECT_EQ(s_Rec.images[0].second, 12);
	EXPECT_EQ(s_Rec.images[1].first, &multi->multi.screens[3]);
	EXPECT_EQ(s_Rec.images[1].second, 13);
}

TEST_F(AiStageCommand, LiftsStationaryAtStopAndSent)
{
	AnyObj *lift = (AnyObj *)object(9, OBJTYPE_LIFT);
	lift->lift.levelcur = 1;
	// The stop number already says 1, but a remaining distance means that the lift has not
	// arrived; both tests must look at dist as well.
	lift->lift.dist = 40; // still moving towards stop 1
	EXPECT_FALSE(branches(0x018a, {b8(9), b8(1), b8(1)}));
	EXPECT_FALSE(branches(0x0188, {b8(9), b8(1)}));
	// With this flag the lift counts as stationary whatever distance remains, which is why 0188
	// branches while dist is still 40.
	lift->base.flags |= 0x10000000;
	EXPECT_TRUE(branches(0x0188, {b8(9), b8(1)}));
	lift->base.flags &= ~0x10000000u;
	lift->lift.dist = 0;
	EXPECT_TRUE(branches(0x018a, {b8(9), b8(1), b8(1)}));
	EXPECT_FALSE(branches(0x018a, {b8(9), b8(0), b8(1)}));
	EXPECT_TRUE(branches(0x0188, {b8(9), b8(1)}));

	object(10); // no lift
	EXPECT_FALSE(branches(0x0188, {b8(10), b8(1)}));
	EXPECT_TRUE(steps(0x0189, {b8(9), b8(2)}));
	// Tag 10 is an object of another type, so the command steps over itself and only one stop
	// request is recorded.
	EXPECT_TRUE(steps(0x0189, {b8(10), b8(2)}));
	ASSERT_EQ(s_Rec.liftstops.size(), 1u);
	EXPECT_EQ(s_Rec.liftstops[0].first, &lift->lift);
	EXPECT_EQ(s_Rec.liftstops[0].second, 2);
}

TEST_F(AiStageCommand, DoorOpensAtOnceAndSilently)
{
	world.addDoors();
	doorobj *door = world.doorRecord(qvtest::ChrTickWorld::DOOR_NEAR);
	ASSERT_NE(door, nullptr);
	ASSERT_EQ(door->base.prop, world.door(qvtest::ChrTickWorld::DOOR_NEAR));
	// The world made this door, not object(), so the tag is tied by hand and the door is not
	// listed in made; releasing it is not this fixture's task.
	door->base.hidden |= OBJHFLAG_TAGGED;
	auto t = std::make_unique<tag>();
	t->tagnum = 12;
	t->obj = &door->base;
	tagptrs[12] = t.get();
	tags.push_back(std::move(t));
	door->maxfrac = 1;
	// The door starts a quarter open and moving. It must jump to maxfrac and stop there, with
	// speed and mode both cleared, or it would go on moving from the new position.
	door->frac = 0.25f;
	door->fracspeed = 0.1f;
	door->mode = 1;
	g_Vars.lvframe60 = 777;
	EXPECT_TRUE(steps(0x00e8, {b8(12)}));
	EXPECT_FLOAT_EQ(door->frac, 1);
	EXPECT_FLOAT_EQ(door->fracspeed, 0);
	EXPECT_EQ(door->mode, 0);
	// The opening time is stamped with the current frame count, 777, as the door did not pass
	// through its normal opening.
	EXPECT_EQ(door->lastopen60, 777);

	// A tag that names no door changes nothing.
	object(13);
	EXPECT_TRUE(steps(0x00e8, {b8(13)}));
	EXPECT_TRUE(steps(0x00e8, {b8(MISSING)}));
}

TEST_F(AiStageCommand, ObjectsDisabledAndEnabledOnlyWithAModel)
{
	alignas(16) static u8 fakemodel[512] = {};
	defaultobj *obj = object(14);
	defaultobj *bare = object(15);
	// The commands only ask whether the pointer is null. The block is static and aligned so that
	// the pointer is valid for the whole test, but it holds no real model data.
	obj->model = (decltype(obj->model))fakemodel; // only its presence is asked
	obj->prop->flags |= PROPFLAG_ENABLED;
	bare->prop->flags |= PROPFLAG_ENABLED;

	EXPECT_TRUE(steps(0x0117, {b8(14)}));
	EXPECT_FALSE(obj->prop->flags & PROPFLAG_ENABLED);
	EXPECT_FALSE(obj->prop->active) << "taken out of the prop lists";
	// Looks in the room lists themselves instead of the prop's flags. roomGetProps fills in prop
	// indexes up to a negative end mark, and the loop also stops at the size of the array.
	auto listedInRoom1 = [&](prop *p) {
		const RoomNum rooms[] = {1, -1};
		s16 propnums[64];
		roomGetProps(rooms, propnums, 64);
		for (s32 i = 0; i < 64 && propnums[i] >= 0; i++) {
			if (&g_Vars.props[propnums[i]] == p) {
				return true;
			}
		}
		return false;
	};
	EXPECT_FALSE(listedInRoom1(obj->prop)) << "and out of its rooms";
	EXPECT_TRUE(listedInRoom1(bare->prop));
	EXPECT_TRUE(steps(0x0117, {b8(15)}));
	EXPECT_TRUE(bare->prop->flags & PROPFLAG_ENABLED) << "no model: nothing";

	// Enabling has to undo both effects: the flag comes back and the prop is active again.
	EXPECT_TRUE(steps(0x0116, {b8(14)}));
	EXPECT_TRUE(obj->prop->flags & PROPFLAG_ENABLED);
	EXPECT_TRUE(obj->prop->active);
	EXPECT_TRUE(steps(0x0116, {b8(MISSING)}));
}

TEST_F(AiStageCommand, PropPresetRemovedAndItsHeight)
{
	defaultobj *obj = object(11);
	obj->hidden |= 0x00200000;
	// The preset is an index into the prop array, not a pointer, and -1 stands for none.
	self->proppreset1 = (s16)(obj->prop - g_Vars.props);
	EXPECT_TRUE(steps(0x0104, {}));
	EXPECT_EQ(obj->hidden & 0x00200000, 0u);
	EXPECT_EQ(self->proppreset1, -1);
	// The command above has just cleared the preset. A height of 30000 is far above the object, so
	// only the missing preset can keep this from branching.
	EXPECT_FALSE(branches(0x0105, {b16(30000), b8(1)})) << "no prop preset: no branch";

	// maxprops is the first index past the array. The command must not look there, but it still
	// clears the preset and logs one warning.
	self->proppreset1 = (s16)g_Vars.maxprops;
	const s32 warned = s_countLog("the prop preset names no prop");
	EXPECT_TRUE(steps(0x0104, {}));
	EXPECT_EQ(self->proppreset1, -1);
	EXPECT_EQ(s_countLog("the prop preset names no prop") - warned, 1);
}

} // namespace
