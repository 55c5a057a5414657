/*
 * The animation, alarm and pad-preset commands, the conditions on characters
 * and perception, and the conditions on distances, rooms and the world, each
 * run by the interpreter from an AiListBuilder list on the tick fixture's
 * characters. What lies above the characters (the cutscene state, the
 * objectives, the stage table, the angle to the target) is wrapped so a case
 * can set it; unset, the wraps pass through.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/bg.h"
#include "game/eyespy.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/anim.h"
#include "lib/vars.h"
#include "system.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {

// Values that the __wrap_ functions below answer with. An empty optional passes the call on; the
// objective fields share objectivesSet instead, because a count of 0 is itself a valid answer.
struct Wraps {
	std::optional<s32> cutscene;
	std::optional<f32> angle;
	std::optional<s32> stageindex;
	s32 objectives = 0;
	s32 status[4] = {};
	s32 bits[4] = {};
	bool objectivesSet = false;
	bool gateHandles = false; /* the injury test's graph gate takes the command */
};
Wraps s_Wraps;

// Answers for the two chopper stubs and a record of the calls, so a case can check the arguments
// and whether the second question was asked at all.
struct ChopperView {
	s32 fov = 0, sight = 0;
	std::vector<std::pair<defaultobj *, s32>> fovasked; /* object, fov */
	s32 sightasked = 0;
};
ChopperView s_Chopper;

} // namespace

extern "C" {
// The linker's --wrap option sends calls of a wrapped name to __wrap_name and leaves the original
// reachable as __real_name.
s32 __real_playerCurrentCutsceneInProgress(void);
f32 __real_chrGetAngleToTarget(chrdata *chr);
s32 __real_stageGetIndex(s32 stagenum);
s32 __real_objectiveGetCount(void);
s32 __real_objectiveCheck(s32 index);
s32 __real_objectiveGetDifficultyBits(s32 index);
extern s32 g_CutsceneFrameOverrun240;

s32 __wrap_playerCurrentCutsceneInProgress(void)
{
	return s_Wraps.cutscene ? *s_Wraps.cutscene : __real_playerCurrentCutsceneInProgress();
}
f32 __wrap_chrGetAngleToTarget(chrdata *chr)
{
	return s_Wraps.angle ? *s_Wraps.angle : __real_chrGetAngleToTarget(chr);
}
s32 __wrap_stageGetIndex(s32 stagenum)
{
	return s_Wraps.stageindex ? *s_Wraps.stageindex : __real_stageGetIndex(stagenum);
}
s32 __wrap_objectiveGetCount(void)
{
	return s_Wraps.objectivesSet ? s_Wraps.objectives : __real_objectiveGetCount();
}
s32 __wrap_objectiveCheck(s32 index)
{
	if (!s_Wraps.objectivesSet) {
		return __real_objectiveCheck(index);
	}
	// A command that asks past the count fails the test from in here, even when the answer would
	// not have changed its branch. The value returned stays inside the array of 4 either way.
	EXPECT_TRUE(index >= 0 && index < s_Wraps.objectives) << "objective " << index << " read past the count";
	return index >= 0 && index < 4 ? s_Wraps.status[index] : 0;
}
s32 __wrap_objectiveGetDifficultyBits(s32 index)
{
	if (!s_Wraps.objectivesSet) {
		return __real_objectiveGetDifficultyBits(index);
	}
	return index >= 0 && index < 4 ? s_Wraps.bits[index] : 0;
}

/* The machines' chopper view, which this program does not link: the sight-line test's fallback asks it. */
s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov)
{
	s_Chopper.fovasked.push_back({obj, fov});
	return s_Chopper.fov;
}
s32 chopperCheckTargetInSight(defaultobj *obj)
{
	(void)obj;
	s_Chopper.sightasked++;
	return s_Chopper.sight;
}

/* The injury test's graph gate: when it handles the command it moves the offset past it, as a full gate does. */
s32 scenarioSourceAiGraphExecuteIfInjured(chrdata *basechr, s32 chrnum, s32 label)
{
	(void)basechr;
	(void)chrnum;
	(void)label;
	if (!s_Wraps.gateHandles) {
		return 0;
	}
	g_Vars.aioffset += 4;
	return 1;
}
}

namespace {

/* Lines of the log ring holding text. */
s32 s_countLog(const char *text)
{
	// The ring can also hold lines from earlier runs, so a caller compares the count before and
	// after.
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		n += line && strstr(line, text) ? 1 : 0;
	}
	return n;
}

// Fixture for single commands: they run from self's list, and the offset saved by the run tells
// how they ended. other is character 2, the usual operand; 99 is a number that no character here
// has.
class AiCondCommand : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	player *players[2] = {};

	void SetUp() override
	{
		s_Wraps = Wraps();
		self = world.create(1, 0);
		other = world.create(2, 1);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
	}
	void TearDown() override
	{
		s_Wraps = Wraps();
		g_CutsceneFrameOverrun240 = 0;
		for (player *&p : players) {
			std::free(p);
			p = nullptr;
		}
		// The global table would otherwise keep pointing at the structures just freed.
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
	}
	/* A zeroed player in slot n whose prop is prop. */
	player *addPlayer(s32 n, prop *prop)
	{
		// Zeroed memory gives a player that is not dead and has no drone. n must be 0 or 1, and
		// TearDown frees what the slot holds.
		players[n] = (player *)std::calloc(1, sizeof(player));
		players[n]->prop = prop;
		g_Vars.players[n] = players[n];
		return players[n];
	}

	// Registers b, starts it from offset 0 and returns the saved offset, which is the position
	// after the yield that stopped the run. A run that meets the end without a yield returns 0.
	// The list's bytes belong to b, so b must outlive the run.
	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1300);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	/* One command, then "yield; label 1; yield; end": true when it jumped to label 1. */
	bool branches(std::function<void(AiListBuilder &)> add)
	{
		AiListBuilder b;
		add(b);
		// Both paths end in a yield and so save different offsets. For a command of 4 bytes the
		// fall-through yield saves 6; a jump crosses the label (3 bytes) and the second yield (2)
		// and saves 11. Any other offset fails the check, for instance when the command advances
		// by a wrong length. The command under test has to name label 1.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b);
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	bool branches(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		return branches([&](AiListBuilder &b) { b.cmd(opcode, ops); });
	}
	void placeOther(f32 dx)
	{
		other->prop->pos = self->prop->pos;
		other->prop->pos.x += dx;
	}
	// The target field holds an index into g_Vars.props, not a pointer or a character number.
	s16 propIndex(chrdata *chr) { return (s16)(chr->prop - g_Vars.props); }
};

// [SECTION] animations and alarms

TEST_F(AiCondCommand, AnimationCodesSpeedAndCutsceneOverrun)
{
	constexpr u16 ANIM = 0x3d; // 100 frames in the fixture
	// The last-frame cases expect 99, the index of the last of these 100 frames.
	ASSERT_EQ(animGetNumFrames(ANIM), 100);
	// Start 0xffff stands for frame 0 and 0xfffe for the last frame; end 0xffff becomes -1. The
	// speed is 1 divided by the speed byte, so 4 gives 0.25.
	const struct {
		u16 start, end;
		u8 speedbyte;
		s32 cutscene, overrun;
		f32 wantstart, wantend, wantspeed;
	} cases[] = {
		{0xffff, 0xffff, 1, 0, 0, 0, -1, 1},
		{0xfffe, 50, 4, 0, 0, 99, 50, 0.25f},
		{10, 60, 2, 0, 8, 10, 60, 0.5f},     // the overrun counts only in a cutscene
		{10, 60, 2, 1, 8, 11, 60, 0.5f},     // 8 × 0.5 × 0.25 = 1
		{0xfffe, 0xffff, 2, 1, 8, 99, -1, 0.5f}, // the last-frame code is not shifted
		{20, 30, 0, 0, 0, 20, 30, 1},        // speed byte 0 plays as 1
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.start << " speed " << (int)c.speedbyte << " cutscene " << c.cutscene);
		self->actiontype = ACT_STAND;
		s_Wraps.cutscene = c.cutscene;
		g_CutsceneFrameOverrun240 = c.overrun;
		// 77 is a marker: a cutscene clears it to 0, and outside one it has to survive.
		self->prop->propupdate240 = 77;
		AiListBuilder b;
		b.cmd(0x000b, {b16(ANIM), b16(c.start), b16(c.end), b8(0), b8(0), b8(CHRREF_SELF), b8(c.speedbyte)})
				.yield().end();
		EXPECT_EQ(run(b), 14u) << "past the command and the yield";
		EXPECT_EQ(self->actiontype, ACT_ANIM);
		EXPECT_FLOAT_EQ(self->act_anim.startframe, c.wantstart);
		EXPECT_FLOAT_EQ(self->act_anim.endframe, c.wantend);
		EXPECT_FLOAT_EQ(self->act_anim.speed, c.wantspeed);
		EXPECT_EQ(self->prop->propupdate240, c.cutscene ? 0 : 77);
		if (c.start == 0xfffe) {
			EXPECT_NEAR(modelGetCurAnimFrame(self->model), 99, 0.5) << "the last frame shows at once";
		}
	}
}

TEST_F(AiCondCommand, AnimationOfAnotherCharacterAndRefusals)
{
	AiListBuilder b;
	b.cmd(0x000b, {b16(0x3d), b16(5), b16(0xffff), b8(0), b8(0), b8(2), b8(1)}).yield().end();
	run(b);
	EXPECT_EQ(other->actiontype, ACT_ANIM);
	EXPECT_FLOAT_EQ(other->act_anim.startframe, 5);

	// An animation number the table lacks is stepped over; a missing character just advances.
	self->actiontype = ACT_STAND;
	AiListBuilder bad;
	bad.cmd(0x000b, {b16(0x7ff0), b16(0), b16(0xffff), b8(0), b8(0), b8(CHRREF_SELF), b8(1)})
			.cmd(0x000b, {b16(0x3d), b16(0), b16(0xffff), b8(0), b8(0), b8(99), b8(1)})
			.yield().end();
	// Taken before the first run. The second run registers the same list again and still adds no
	// line.
	const s32 before = s_countLog("no animation of that number");
	// Two commands of 12 bytes and the yield: both refusals advance by the full length.
	EXPECT_EQ(run(bad), 26u);
	EXPECT_EQ(self->actiontype, ACT_STAND);
	run(bad);
	EXPECT_EQ(s_countLog("no animation of that number") - before, 1) << "one warning per list and opcode";
}

TEST_F(AiCondCommand, SurprisesStartAndAlarmWithoutItsLibraryAdvance)
{
	AiListBuilder b;
	b.cmd(0x000d).cmd(0x000e).cmd(0x0028).cmd(0x0029).yield().end();
	EXPECT_EQ(run(b), 10u);
	// No alarm object at pad 3: the alarm does not start and the list falls through.
	EXPECT_FALSE(branches(0x0027, {b16(3), b8(1)}));
}

TEST_F(AiCondCommand, PadPresetSearchesBranchOnThePadChosen)
{
	self->target = propIndex(other);
	bool any = false;
	for (u16 op : {0x0076, 0x0075}) {
		for (u8 quadrant : {1, 2, 4, 8, 16, 32}) {
			// -1 means no pad chosen. Setting it before each search ties the jump to the pad that
			// this search found.
			self->padpreset1 = -1;
			const bool jumped = branches(op, {b8(quadrant), b8(1)});
			EXPECT_EQ(jumped, self->padpreset1 != -1) << std::hex << op << " quadrant " << std::dec << (int)quadrant;
			any = any || jumped;
		}
	}
	// Without one success the comparison above would hold even if no search ever found a pad.
	EXPECT_TRUE(any) << "some quadrant round the target has a waypoint";
	// With no target the searches must leave the preset alone as well as not jump.
	self->target = -2;
	for (u16 op : {0x0076, 0x0075}) {
		for (u8 quadrant : {1, 16, 32}) {
			self->padpreset1 = -1;
			EXPECT_FALSE(branches(op, {b8(quadrant), b8(1)})) << "no target";
			EXPECT_EQ(self->padpreset1, -1);
		}
	}
	EXPECT_FALSE(branches(0x0042, {b8(1)})) << "no target, no route";
	EXPECT_FALSE(branches(0x002a, {b8(1)})) << "no target to run from";
}

// [SECTION] characters and perception

TEST_F(AiCondCommand, LifeTestsOnPlayersGuardsAndMissingCharacters)
{
	// The prop type decides whether the player structure or the body is asked. A player whose body
	// is in ACT_DEAD sets the two against each other, and opcode 0x0034 follows isdead.
	const s32 savedtype = other->prop->type;
	other->prop->type = PROPTYPE_PLAYER;
	player *p = addPlayer(0, other->prop);
	p->isdead = 1;
	other->actiontype = ACT_DEAD;
	EXPECT_FALSE(branches(0x0033, {b8(2), b8(1)})) << "a player's body is never dead here";
	EXPECT_TRUE(branches(0x0034, {b8(2), b8(1)})) << "the player's death finished";
	EXPECT_FALSE(branches(0x017b, {b8(2), b8(1)})) << "a player is never knocked out";
	p->isdead = 0;
	EXPECT_FALSE(branches(0x0034, {b8(2), b8(1)})) << "a living player, whatever its body's action";
	other->prop->type = savedtype;

	EXPECT_TRUE(branches(0x0034, {b8(2), b8(1)})) << "a guard in ACT_DEAD";
	other->actiontype = ACT_STAND;
	EXPECT_FALSE(branches(0x0033, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x0034, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x017b, {b8(2), b8(1)}));
	for (s32 act : {ACT_DRUGGEDDROP, ACT_DRUGGEDKO, ACT_DRUGGEDCOMINGUP}) {
		other->actiontype = act;
		EXPECT_TRUE(branches(0x017b, {b8(2), b8(1)})) << act;
	}
	other->actiontype = ACT_STAND;
	model *m = other->model;
	// The pointer is put back below because the model still belongs to the character.
	other->model = nullptr;
	EXPECT_TRUE(branches(0x017b, {b8(2), b8(1)})) << "no model is knocked out";
	EXPECT_TRUE(branches(0x0033, {b8(2), b8(1)})) << "no model is dead";
	other->model = m;

	// A missing character counts as dead and as knocked out, so a list waiting for either goes on.
	// The tests of the second group do not jump for it.
	for (u16 op : {0x0033, 0x0034, 0x017b}) {
		EXPECT_TRUE(branches(op, {b8(99), b8(1)})) << std::hex << op << " on a missing character";
	}
	for (u16 op : {0x0045, 0x0048, 0x0083, 0x0168}) {
		EXPECT_FALSE(branches(op, {b8(99), b8(1)})) << std::hex << op << " on a missing character";
	}
}

TEST_F(AiCondCommand, ActionAndScreenTests)
{
	self->actiontype = ACT_ANIM;
	EXPECT_TRUE(branches(0x000c, {b8(1)}));
	self->actiontype = ACT_PATROL;
	EXPECT_FALSE(branches(0x000c, {b8(1)}));
	EXPECT_TRUE(branches(0x0023, {b8(1)}));
	self->actiontype = ACT_GOPOS;
	// ACT_GOPOS answers by its flags: with 0x08 set it counts as patrolling like ACT_PATROL, with
	// 0x04 alone it does not.
	self->act_gopos.flags = 0x08;
	EXPECT_TRUE(branches(0x0023, {b8(1)})) << "going along a patrol path";
	self->act_gopos.flags = 0x04;
	EXPECT_FALSE(branches(0x0023, {b8(1)}));
	self->actiontype = ACT_STAND;

	self->chrflags &= ~CHRC_DRAWN;
	EXPECT_TRUE(branches(0x0046, {b8(1)}));
	self->chrflags |= CHRC_DRAWN;
	EXPECT_FALSE(branches(0x0046, {b8(1)}));
	for (u8 bit : {0x02, 0x40, 0x80}) {
		self->prop->flags = bit;
		EXPECT_TRUE(branches(0x0047, {b8(1)})) << (int)bit;
	}
	self->prop->flags = 0x01;
	EXPECT_FALSE(branches(0x0047, {b8(1)}));

	// Rooms on screen: the character's own rooms, and a pad's room (pads below 10000 name it by number).
	const u16 saved = g_Rooms[1].flags;
	// g_Rooms is global, so the flags are put back at the end. The test on other follows this room
	// because other stands in it.
	g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	EXPECT_TRUE(branches(0x0048, {b8(2), b8(1)}));
	EXPECT_TRUE(branches(0x0049, {b16(1), b8(1)}));
	EXPECT_FALSE(branches(0x0049, {b16(0x7fff), b8(1)})) << "no such room";
	g_Rooms[1].flags &= ~ROOMFLAG_ONSCREEN;
	EXPECT_FALSE(branches(0x0048, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x0049, {b16(1), b8(1)}));
	g_Rooms[1].flags = saved;
}

TEST_F(AiCondCommand, SightLineFallsBackToTheRunningChoppersView)
{
	// In a chopper's list there is no character: the chopper's 64/256 field of view, then a clear line, answer.
	chopperobj chopper{};
	chopper.base.type = OBJTYPE_CHOPPER;
	const struct {
		const char *name;
		s32 fov, sight;
		bool branches, sightasked;
	} cases[] = {
		{"in its view and in sight", 1, 1, true, true},
		{"out of its view: the line is not tested", 0, 1, false, false},
		{"in its view, the line blocked", 1, 0, false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		s_Chopper = ChopperView();
		s_Chopper.fov = c.fov;
		s_Chopper.sight = c.sight;
		AiListBuilder b;
		b.cmd(0x017a, {b8(1)});
		const u32 fall = b.size() + 2; /* where the yield after the command leaves the list */
		b.yield().label(1).yield().end();
		chopper.ailist = b.registered(1301);
		chopper.aioffset = 0;
		chraiExecute(&chopper, PROPTYPE_OBJ);
		// The command takes 3 bytes, so falling through saves 5 and the jump saves 10.
		EXPECT_EQ(chopper.aioffset, c.branches ? fall + 5 : fall);
		ASSERT_EQ(s_Chopper.fovasked.size(), 1u);
		EXPECT_EQ(s_Chopper.fovasked[0].first, &chopper.base);
		EXPECT_EQ(s_Chopper.fovasked[0].second, 64);
		// The line of sight is asked after the field of view, and a target out of view spares that
		// call.
		EXPECT_EQ(s_Chopper.sightasked, c.sightasked ? 1 : 0);
	}
	// A character's list with no target of its own never asks a chopper.
	s_Chopper = ChopperView();
	s_Chopper.fov = s_Chopper.sight = 1;
	self->target = -1;
	EXPECT_FALSE(branches(0x017a, {b8(1)}));
	EXPECT_TRUE(s_Chopper.fovasked.empty());
}

TEST_F(AiCondCommand, SuspiciousItemsInTheCharactersRooms)
{
	world.addDoors();
	// The door's prop is borrowed as the item. Switching the prop type and leaving the object
	// behind it alone shows how the type and the suspicious bit each count. The type is restored
	// at the end.
	prop *item = world.door(qvtest::ChrTickWorld::DOOR_FAR);
	ASSERT_NE(item, nullptr);
	self->prop->pos = {850, 0, 1900}; // in clear view of the far door's middle
	EXPECT_FALSE(branches(0x004c, {b8(1)})) << "a door is not suspicious";
	const u8 savedtype = item->type;
	item->type = PROPTYPE_OBJ;
	EXPECT_FALSE(branches(0x004c, {b8(1)})) << "a healthy object";
	item->obj->hidden |= 0x00100000;
	EXPECT_TRUE(branches(0x004c, {b8(1)})) << "an object with the suspicious bit";
	item->type = PROPTYPE_WEAPON;
	EXPECT_TRUE(branches(0x004c, {b8(1)})) << "a weapon with the suspicious bit";
	item->obj->hidden &= ~0x00100000u;
	EXPECT_FALSE(branches(0x004c, {b8(1)}));
	item->type = savedtype;
}

TEST_F(AiCondCommand, InjuryBitsReportOnce)
{
	const struct {
		u16 opcode;
		u32 bit;
	} cases[] = {{0x0083, CHRC_DAMAGED}, {0x0168, CHRC_SHIELDHIT}};
	for (const auto &c : cases) {
		// Testing uses the bit up: the first test jumps and clears it, and the second finds
		// nothing until a new hit sets it again.
		other->chrflags |= c.bit;
		EXPECT_TRUE(branches(c.opcode, {b8(2), b8(1)})) << std::hex << c.opcode;
		EXPECT_EQ(other->chrflags & c.bit, 0u);
		EXPECT_FALSE(branches(c.opcode, {b8(2), b8(1)})) << "the second test in a row";
		other->chrflags |= c.bit;
		EXPECT_TRUE(branches(c.opcode, {b8(2), b8(1)})) << "hit again";
	}
	// A graph gate that takes the command leaves the character alone.
	s_Wraps.gateHandles = true;
	// The gate moves past the 4-byte command and the run goes on at the yield. If the handler went
	// on as well, it would clear the bit and jump.
	other->chrflags |= CHRC_DAMAGED;
	EXPECT_FALSE(branches(0x0083, {b8(2), b8(1)}));
	EXPECT_NE(other->chrflags & CHRC_DAMAGED, 0u) << "the handler did its own work after the gate";
}

TEST_F(AiCondCommand, FieldOfViewAgainstTheStoredTurn)
{
	// 64 steps are a quarter of a 6.282185 turn: 1.57054625.
	const struct {
		f32 angle;
		bool left, outleft;
	} cases[] = {{1.5705f, true, false}, {1.5706f, false, true}, {0.0f, true, false}};
	for (const auto &c : cases) {
		// The wrap fixes the angle, so the cases can sit close to the limit on both sides: 1.5705
		// is inside, 1.5706 outside. The two opcodes give opposite answers in each case.
		s_Wraps.angle = c.angle;
		EXPECT_EQ(branches(0x004d, {b8(64), b8(1)}), c.left) << c.angle;
		EXPECT_EQ(branches(0x004f, {b8(64), b8(1)}), c.outleft) << c.angle;
	}
	s_Wraps.angle.reset();
	self->yvisang = 0;
	for (u8 selector : {0, 1}) {
		EXPECT_FALSE(branches(0x004e, {b8(30), b8(selector), b8(1), b8(1)})) << "yvisang 0 never jumps";
	}
}

TEST_F(AiCondCommand, HealthTestsKeepTheirInvertedSense)
{
	other->maxdamage = 4;
	other->damage = 1; // health 3
	// Operands are tenths: 40 means 4.0. Both comparisons are strict, so the operand 30 against a
	// health of 3 jumps for neither opcode.
	const struct {
		u16 opcode;
		u8 value;
		bool want;
	} cases[] = {
		{0x0081, 40, true},  // "greater than" 4.0 jumps: health 3 is below it
		{0x0081, 30, false},
		{0x0081, 20, false},
		{0x0082, 20, true},  // "less than" 2.0 jumps: health 3 is above it
		{0x0082, 30, false},
		{0x0082, 40, false},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(branches(c.opcode, {b8(2), b8(c.value), b8(1)}), c.want) << std::hex << c.opcode << " " << (int)c.value;
	}
	// A player's health is 8 × its health: 0.5 reads as 4.
	const s32 savedtype = other->prop->type;
	other->prop->type = PROPTYPE_PLAYER;
	addPlayer(0, other->prop)->varekhealth = 0.5f;
	EXPECT_TRUE(branches(0x0081, {b8(2), b8(41), b8(1)}));
	EXPECT_FALSE(branches(0x0081, {b8(2), b8(40), b8(1)}));
	other->prop->type = savedtype;
	EXPECT_FALSE(branches(0x0081, {b8(99), b8(250), b8(1)})) << "a missing character";

	// The shield operand is also in tenths but two bytes wide. 2.5 lies below 2.6 and above 2.4,
	// and 25 equals it, so neither test jumps for that.
	other->cshield = 2.5f;
	EXPECT_TRUE(branches(0x010f, {b8(2), b16(26), b8(1)}));
	EXPECT_FALSE(branches(0x010f, {b8(2), b16(25), b8(1)}));
	EXPECT_TRUE(branches(0x0110, {b8(2), b16(24), b8(1)}));
	EXPECT_FALSE(branches(0x0110, {b8(2), b16(25), b8(1)}));
}

// [SECTION] distances, rooms and the world

TEST_F(AiCondCommand, DistanceOperandsAreTensAndExclusive)
{
	self->target = propIndex(other);
	// The operand 25 stands for 250 units, and at exactly 250 neither test jumps. The first pair
	// of opcodes measures to self's target, the second to the character in the operand; both are
	// other here.
	const struct {
		f32 dx;
		bool less, greater;
	} cases[] = {{249.5f, true, false}, {250.0f, false, false}, {250.5f, false, true}};
	for (const auto &c : cases) {
		placeOther(c.dx);
		EXPECT_EQ(branches(0x0052, {b16(25), b8(1)}), c.less) << c.dx;
		EXPECT_EQ(branches(0x0053, {b16(25), b8(1)}), c.greater) << c.dx;
		EXPECT_EQ(branches(0x0056, {b16(25), b8(2), b8(1)}), c.less) << c.dx;
		EXPECT_EQ(branches(0x0057, {b16(25), b8(2), b8(1)}), c.greater) << c.dx;
	}
	EXPECT_FALSE(branches(0x0056, {b16(25), b8(99), b8(1)})) << "a missing character is not close";
}

TEST_F(AiCondCommand, PadPresetStandsForPad9000)
{
	const coord b = world.padPos(1);
	// 50 units from pad 1: inside the 100 of operand 10 and outside the 40 of operand 4.
	other->prop->pos = {b.x + 50, b.y, b.z};
	self->padpreset1 = 1;
	EXPECT_TRUE(branches(0x0054, {b8(2), b16(10), b16(9000), b8(1)})) << "measured to self's preset, pad 1";
	EXPECT_FALSE(branches(0x0055, {b8(2), b16(10), b16(9000), b8(1)}));
	EXPECT_TRUE(branches(0x0055, {b8(2), b16(4), b16(9000), b8(1)}));
	EXPECT_TRUE(branches(0x01df, {b8(2), b16(10), b16(9000), b8(1)}));
	other->padpreset1 = 0; // the measured character's own preset plays no part
	EXPECT_TRUE(branches(0x0054, {b8(2), b16(10), b16(9000), b8(1)}));
	self->padpreset1 = -1;
	// 60000 would cover a distance in this arena and 0 would let one pass, so the missing preset
	// is what stops both tests.
	EXPECT_FALSE(branches(0x0054, {b8(2), b16(60000), b16(9000), b8(1)})) << "no preset never jumps";
	EXPECT_FALSE(branches(0x0055, {b8(2), b16(0), b16(9000), b8(1)}));
	EXPECT_FALSE(branches(0x0054, {b8(99), b16(60000), b16(1), b8(1)})) << "a missing character";
}

TEST_F(AiCondCommand, ChrInRoomCheckTypes)
{
	// Pads below 10000 name their room by number; the arena is room 1.
	ASSERT_EQ(other->prop->rooms[0], 1);
	EXPECT_TRUE(branches(0x005b, {b8(2), b8(0), b16(1), b8(1)}));
	EXPECT_FALSE(branches(0x005b, {b8(2), b8(0), b16(2), b8(1)}));
	// Check type 1 compares with roomtosearch and does not use the pad operand, which is 0 here.
	self->roomtosearch = 1;
	EXPECT_TRUE(branches(0x005b, {b8(2), b8(1), b16(0), b8(1)}));
	self->roomtosearch = 3;
	EXPECT_FALSE(branches(0x005b, {b8(2), b8(1), b16(0), b8(1)}));

	// Check type 2: a player's drone near the pad, only on the stage at index 10.
	other->prop->pos = world.padPos(5);
	// other's prop doubles as the drone's, so moving other to pad 5 has put the drone there.
	player *p = addPlayer(0, self->prop);
	eyespy drone = {};
	drone.prop = other->prop;
	p->eyespy = &drone;
	s_Wraps.stageindex = 10;
	EXPECT_TRUE(branches(0x005b, {b8(2), b8(2), b16(5), b8(1)}));
	EXPECT_FALSE(branches(0x005b, {b8(2), b8(2), b16(0), b8(1)})) << "the drone is far from pad 0";
	for (u8 type : {3, 4, 255}) {
		EXPECT_FALSE(branches(0x005b, {b8(2), b8(type), b16(5), b8(1)})) << (int)type;
	}
	s_Wraps.stageindex = 9;
	EXPECT_FALSE(branches(0x005b, {b8(2), b8(2), b16(5), b8(1)}));
	// The drone is a local variable, so the player may not keep its address.
	p->eyespy = nullptr;

	// Opcode 0x005c asks for the room of self's target, not of a numbered character.
	self->target = propIndex(other);
	EXPECT_TRUE(branches(0x005c, {b16(1), b8(1)}));
	EXPECT_FALSE(branches(0x005c, {b16(2), b8(1)}));
}

TEST_F(AiCondCommand, ObjectivesApplyOnlyAtTheirDifficulties)
{
	s_Wraps.objectivesSet = true;
	s_Wraps.objectives = 2;
	s_Wraps.status[0] = 1;
	s_Wraps.status[1] = 2;
	// Bit n marks an objective as belonging to difficulty n: the first belongs to 1, the second to
	// 1 and 2. Status 1 satisfies opcode 0x0073 and status 2 satisfies opcode 0x0074.
	s_Wraps.bits[0] = 1 << 1;
	s_Wraps.bits[1] = (1 << 1) | (1 << 2);
	qvtest::chrStageDifficulty() = 1;
	EXPECT_TRUE(branches(0x0073, {b8(0), b8(1)}));
	EXPECT_FALSE(branches(0x0074, {b8(0), b8(1)}));
	EXPECT_TRUE(branches(0x0074, {b8(1), b8(1)}));
	EXPECT_FALSE(branches(0x0073, {b8(2), b8(1)})) << "past the count, never read";
	// Just the difficulty changes: objective 0 keeps its status but no longer counts, while
	// objective 1 still does.
	qvtest::chrStageDifficulty() = 2;
	EXPECT_FALSE(branches(0x0073, {b8(0), b8(1)})) << "complete, but not an objective at this difficulty";
	EXPECT_TRUE(branches(0x0074, {b8(1), b8(1)}));

	qvtest::chrStageDifficulty() = 1;
	// Against difficulty 1, operand 2 satisfies the below test and operand 1 does not, so equality
	// does not count.
	EXPECT_TRUE(branches(0x0077, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x0077, {b8(1), b8(1)}));
	EXPECT_TRUE(branches(0x0078, {b8(0), b8(1)}));
	EXPECT_FALSE(branches(0x007b, {b8(0), b8(1)})) << "no stage number is below 0";
	EXPECT_FALSE(branches(0x0079, {b16(0), b8(1)})) << "no stage time below 0";
	EXPECT_FALSE(branches(0x003a, {b8(1)})) << "no alarm without the machines' library";
	EXPECT_FALSE(branches(0x003b, {b8(1)}));
}

} // namespace
