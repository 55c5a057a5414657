/*
 * The attribute, morale, flag, preset and character-state commands, each
 * run by the interpreter on fixture characters.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/bg.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/vars.h"
#include "system.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {

// Each weather call in the order made, 'r' for rain and 's' for snow, with its intensity.
std::vector<std::pair<char, u32>> s_weatherCalls;

} // namespace

namespace {

/* The one weapon of these tests: usable in a hand, a single-shot primary of damage 7. */
weaponfunc_any_t s_TestFunc;
// File-level storage, because the lookup below hands out a pointer that is used after it returns.
weapon s_TestWeapon;

} // namespace

// Rebuilds the weapon from zero on each lookup, so a change made through an earlier pointer does
// not carry over. Ids other than the one known here get null.
extern "C" weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (weaponId != WEAPON_RADUVU2) {
		return nullptr;
	}
	memset((void *)&s_TestFunc, 0, sizeof(s_TestFunc));
	s_TestFunc.base.type = 1;
	// This 7 is the figure the damage test later looks for in the log as dmg_raw=7.00.
	s_TestFunc.shoot.damage = 7;
	memset((void *)&s_TestWeapon, 0, sizeof(s_TestWeapon));
	s_TestWeapon.functions[0] = &s_TestFunc.base;
	s_TestWeapon.flags = 0x10;
	return &s_TestWeapon;
}

/* The weather the commands configure (the weather library's own tests cover what it does). */
extern "C" void __wrap_weatherConfigureRain(u32 intensity) { s_weatherCalls.push_back({'r', intensity}); }
extern "C" void __wrap_weatherConfigureSnow(u32 intensity) { s_weatherCalls.push_back({'s', intensity}); }

namespace {

// Fixture with two characters: self, number 1, runs the command lists, and other, number 2, is the
// one that commands name. A test sets fields, runs a list through run() or branches(), and reads
// the fields back.
class AiCommand : public ::testing::Test {
protected:
	// Four covers self, other and the two characters that the spawn test adds.
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	AiListBuilder list;

	void SetUp() override
	{
		self = world.create(1, 0);
		other = world.create(2, 1);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
		// The cheat list is shared between tests, so it is emptied both before and after each one.
		qvtest::chrStageCheats().clear();
	}
	void TearDown() override { qvtest::chrStageCheats().clear(); }

	/* Runs the list once from offset 0 on self; the offset it yields at. */
	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1200);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	/* Runs one command followed by "yield; label 1; yield; end": true when it jumped to label 1. */
	bool branches(std::function<void(AiListBuilder &)> add)
	{
		AiListBuilder b;
		add(b);
		// The first yield ends two bytes after the tested command; label 1 and the second yield
		// take five more. For a three-byte command such as 0x0089, falling through stops at 5 and
		// jumping at 10.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b);
		// An offset that is neither of the two means a wrong command length, and is reported
		// instead of being taken for a missed branch.
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
};

TEST_F(AiCommand, MoraleAndAlertnessSaturate)
{
	const struct {
		u16 opcode;
		u8 start, amount, want;
		// A pointer to member, so that one table and one loop serve both morale and alertness.
		u8 chrdata::*field;
	} cases[] = {
		{0x0085, 200, 100, 255, &chrdata::morale},
		{0x0087, 20, 50, 0, &chrdata::morale},
		{0x008b, 250, 10, 255, &chrdata::alertness},
		{0x008d, 5, 6, 0, &chrdata::alertness},
		{0x0084, 9, 77, 77, &chrdata::morale},
		{0x008a, 9, 66, 66, &chrdata::alertness},
	};
	for (const auto &c : cases) {
		self->*c.field = c.start;
		AiListBuilder b;
		b.cmd(c.opcode, {b8(c.amount)}).yield().end();
		run(b);
		// In the saturating rows 200 + 100 stops at 255 and 20 - 50 stops at 0, where a plain byte
		// would give 44 and 226.
		EXPECT_EQ(self->*c.field, c.want) << std::hex << c.opcode;
	}
	other->morale = 250;
	other->alertness = 1;
	AiListBuilder b;
	// The last command names character 99, which does not exist. It must change nothing.
	b.cmd(0x0086, {b8(10), b8(2)}).cmd(0x008c, {b8(10), b8(2)}).cmd(0x0086, {b8(10), b8(99)}).yield().end();
	run(b);
	EXPECT_EQ(other->morale, 255);
	EXPECT_EQ(other->alertness, 11);
}

TEST_F(AiCommand, MoraleAndAlertnessTests)
{
	self->morale = 10;
	self->alertness = 10;
	// Above both the morale and the alertness of 10, which is what makes 0089 and 0090 branch.
	self->random = 20;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0088, {b8(11), b8(1)}); }));
	// Equal is not below: 10 against 10 does not branch.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0088, {b8(10), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0089, {b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0090, {b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x008e, {b8(11), b8(0), b8(1)}); }));
	// The second byte turns the comparison round: 0 asked whether 10 is below 11, 1 asks whether
	// it is above 9.
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x008e, {b8(9), b8(1), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x008e, {b8(255), b8(2), b8(1)}); })) << "mode 2 never";
	other->alertness = 3;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x008f, {b8(4), b8(2), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x008f, {b8(4), b8(99), b8(1)}); })) << "missing character";
}

TEST_F(AiCommand, AttributeSettersAndCheats)
{
	AiListBuilder b;
	b.cmd(0x0092, {b16(1500)})
			.cmd(0x0093, {b8(40)})
			.cmd(0x0094, {b8(7)})
			.cmd(0x0098, {b8(0xfe)})
			.cmd(0x0099, {b8(3)})
			.cmd(0x009a, {b8(0x80)})
			.cmd(0x01c6, {b8(7), b8(33)})
			.cmd(0x01c7, {b8(12)})
			.cmd(0x010e, {b16(5)})
			.yield()
			.end();
	run(b);
	// The operand is in thousandths, so 1500 becomes 1.5.
	EXPECT_FLOAT_EQ(self->hearingscale, 1.5f);
	EXPECT_FLOAT_EQ(self->visionrange, 40);
	EXPECT_EQ(self->grenadeprob, 7);
	// The byte is read as signed: 0xfe is -2 here, and 0x80 below is -128.
	EXPECT_EQ(self->speedrating, -2);
	EXPECT_EQ(self->arghrating, 3);
	EXPECT_EQ(self->accuracyrating, -128);
	EXPECT_EQ(self->dodgerating, 33) << "mode 7 sets both";
	EXPECT_EQ(self->maxdodgerating, 33);
	EXPECT_EQ(self->unarmeddodgerating, 12);
	// The operand 5 counts in tenths.
	EXPECT_NEAR(chrGetShield(self), 0.5f, 1e-5);

	qvtest::chrStageCheats() = {12, 21};
	// The same list is run again and still asks for 40, so a value of 9 afterwards shows that the
	// command was overruled.
	self->visionrange = 9;
	run(b);
	EXPECT_FLOAT_EQ(self->visionrange, 9) << "cheat 21 keeps the view distance";
	// The list asks for 0.5 as before, and the cheat lifts that to 8.
	EXPECT_NEAR(chrGetShield(self), 8.0f, 1e-5) << "cheat 12 raises a shield below 8";
}

TEST_F(AiCommand, FlagBanksNeedAnyBitChrflagsAndHiddenNeedAll)
{
	AiListBuilder set;
	// The last byte picks the bank: 0 is flags, and both 1 and 5 reach flags2, so any value but 0
	// seems to do. Setting 0x30 and then clearing 0x20 leaves 0x10.
	set.cmd(0x009b, {b32(0x1), b8(0)}).cmd(0x009b, {b32(0x30), b8(1)}).cmd(0x009c, {b32(0x20), b8(5)}).yield().end();
	self->flags = self->flags2 = 0;
	run(set);
	EXPECT_EQ(self->flags, 0x1u);
	EXPECT_EQ(self->flags2, 0x10u);

	// Only the lower of the two tested bits is set, so mask 0x3 matches in part. That is what
	// separates "any bit" from "all bits" below.
	self->chrflags = (self->chrflags & ~0x3u) | 0x1;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x009d, {b32(0x3), b8(1), b8(0), b8(1)}); })) << "any bit";
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x009d, {b32(0x3), b8(0), b8(0), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x009d, {b32(0x2), b8(0), b8(0), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00a6, {b32(0x3), b8(1)}); })) << "chrflags: all bits";
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00a6, {b32(0x1), b8(1)}); }));

	AiListBuilder chr;
	chr.cmd(0x009e, {b8(2), b32(0x100), b8(0)})
			.cmd(0x00a7, {b8(2), b32(0x00100000)})
			.cmd(0x011b, {b8(2), b32(0x00000c00)})
			.cmd(0x011c, {b8(2), b32(0x00000400)})
			.cmd(0x009e, {b8(77), b32(0x100), b8(0)})
			.yield()
			.end();
	other->flags = 0;
	// Both bits are cleared first. The list then sets 0xc00 and clears 0x400, which must leave
	// 0x800.
	other->hidden &= ~0xc00u;
	run(chr);
	EXPECT_EQ(other->flags, 0x100u);
	EXPECT_TRUE(other->chrflags & 0x00100000);
	EXPECT_EQ(other->hidden & 0xc00u, 0x800u);
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00a0, {b8(2), b32(0x1ff), b8(0), b8(1)}); }));
	// Mask 0xc00 against 0x800 is a partial match, and hidden flags need all bits.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x011d, {b8(2), b32(0xc00), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x011d, {b8(2), b32(0x800), b8(1)}); }));
	// Mask 0 would hold for any character under an all-bits test, so only the missing character
	// can stop this branch.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00a9, {b8(88), b32(0), b8(1)}); })) << "missing character";
}

TEST_F(AiCommand, StageFlagTestSenses)
{
	g_StageFlags = 0x4;
	// Bit 0x4 is set and the mask is 0x6, so one matching bit is enough. Sense 0 on the next line
	// gives the opposite answer.
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00a3, {b32(0x6), b8(1), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00a3, {b32(0x6), b8(0), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00a3, {b32(0x8), b8(0), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00a3, {b32(0x4), b8(2), b8(1)}); })) << "sense 2 never";
	// The stage flags are global and would otherwise reach the next test.
	g_StageFlags = 0;
}

TEST_F(AiCommand, PresetCommands)
{
	AiListBuilder b;
	// The order counts: 00b2 sets the running character's pad preset to 4, and 00b3 then resolves
	// 9000 through it.
	b.cmd(0x00b0, {b8(2)})
			.cmd(0x00b2, {b16(4)})
			.cmd(0x00b3, {b8(2), b16(9000)})
			.cmd(0x00b1, {b8(2), b8(253)})
			.yield()
			.end();
	// Starts at a value no command here writes, so the 4 must come from the list.
	other->padpreset1 = -1;
	run(b);
	EXPECT_EQ(self->chrpreset1, 2);
	EXPECT_EQ(self->padpreset1, 4);
	EXPECT_EQ(other->padpreset1, 4) << "9000 resolves against the running character";
	EXPECT_EQ(other->chrpreset1, 1) << "253 is the running character";
	AiListBuilder copy;
	// Source first, destination second. The second command has no source, and character 2 must
	// keep the 6 from the first.
	copy.cmd(0x00b4, {b8(253), b8(2)}).cmd(0x00b4, {b8(99), b8(2)}).yield().end();
	self->padpreset1 = 6;
	run(copy);
	EXPECT_EQ(other->padpreset1, 6);
}

// 0106: mode 0 targets byte 2's character, another mode that character's own target, a flags byte nothing; a
// changed target forgets when it was last seen and heard.
TEST_F(AiCommand, SetTargetTakesACharacterOrItsTargetAndForgetsTheOldSightings)
{
	// Targets are stored as an index into the prop array, which the pointer difference gives.
	const s16 selfprop = (s16)(self->prop - g_Vars.props), otherprop = (s16)(other->prop - g_Vars.props);
	auto setTarget = [&](u8 chr, u8 mode, u8 flags) {
		AiListBuilder b;
		b.cmd(0x0106, {b8(chr), b8(mode), b8(flags)}).yield().end();
		EXPECT_EQ(7u, run(b)) << "five bytes, then the yield";
	};
	// Plants a sighting: the marker 77 in the three times and one bit in each flag word, so the
	// checks can tell forgotten from kept.
	auto seen = [&] {
		self->lastseetarget60 = self->lastvisibletarget60 = self->lastheartarget60 = 77;
		self->hidden |= 0x2;
		self->chrflags |= 0x4;
	};
	self->target = -1;
	seen();
	setTarget(2, 0, 0);
	EXPECT_EQ(otherprop, self->target);
	// None of the three can be negative here, as each is 77 or 0, so a sum of 0 means all of them
	// were cleared.
	EXPECT_EQ(0, self->lastseetarget60 + self->lastvisibletarget60 + self->lastheartarget60);
	EXPECT_EQ(0u, self->hidden & 0x2);
	EXPECT_EQ(0u, self->chrflags & 0x4);

	seen();
	setTarget(2, 0, 0);
	EXPECT_EQ(77, self->lastseetarget60) << "the same target keeps its sightings";
	EXPECT_EQ(0x2u, self->hidden & 0x2);

	other->target = selfprop;
	setTarget(2, 1, 0);
	EXPECT_EQ(selfprop, self->target) << "the other character's own target";
	EXPECT_EQ(0, self->lastseetarget60);

	// Without the flags byte this call would have switched the target back to character 2.
	setTarget(2, 0, 1);
	EXPECT_EQ(selfprop, self->target) << "a flags byte names no target";
	setTarget(99, 0, 0);
	EXPECT_EQ(-1, self->target) << "a character that does not exist";
}

TEST_F(AiCommand, MotionBlurSaturatesAndDamageByAmount)
{
	other->blurdrugamount = 5;
	AiListBuilder b;
	b.cmd(0x016d, {b8(2), b8(10), b8(0)}).yield().end();
	run(b);
	// A last byte of 0 subtracts: 5 - 10 is -5, so the amount may go below zero.
	EXPECT_EQ(other->blurdrugamount, -5);
	// 32760 + 200 is 32960, past the s16 limit of 32767. The case further down does the same at
	// the negative end.
	other->blurdrugamount = 32760;
	AiListBuilder up;
	up.cmd(0x016d, {b8(2), b8(200), b8(1)}).yield().end();
	run(up);
	EXPECT_EQ(other->blurdrugamount, 32767) << "saturates, never wraps";
	other->blurdrugamount = -32760;
	AiListBuilder down;
	down.cmd(0x016d, {b8(2), b8(200), b8(0)}).yield().end();
	run(down);
	EXPECT_EQ(other->blurdrugamount, -32768);

	other->damage = 3;
	other->maxdamage = 10; // hurt, not killed: a dying guard could not be healed
	AiListBuilder hurt;
	hurt.cmd(0x016e, {b8(2), b8(64), b8(0)}).yield().end();
	run(hurt);
	// 64 adds 2, so the byte counts in steps of 1/32: 3 + 2 = 5. With a last byte of 1 the same
	// amount is taken off again.
	EXPECT_FLOAT_EQ(other->damage, 5);
	AiListBuilder heal;
	heal.cmd(0x016e, {b8(2), b8(64), b8(1)}).yield().end();
	run(heal);
	EXPECT_FLOAT_EQ(other->damage, 3);
}

TEST_F(AiCommand, InjuryAndShotFlagsAreSeenOnce)
{
	// Two separate marks, one per command: 0165 uses up the first and 00fd the second, so each
	// command branches once.
	other->chrflags |= 0x80000000u | 0x00200000;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0165, {b8(2), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0165, {b8(2), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00fd, {b8(2), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00fd, {b8(2), b8(1)}); }));
	// Marks a new injury, which must be seen again although the last one was used up.
	other->chrflags |= 0x80000000u;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0165, {b8(2), b8(1)}); })) << "the next injury";
}

TEST_F(AiCommand, RaceNaturalAnimAndCopyProperties)
{
	other->race = RACE_ZOZEVO;
	// The two commands are different tests on the same race: 011e does not branch for this one,
	// 011f does.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x011e, {b8(2), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x011f, {b8(2), b8(1)}); }));
	self->naturalanim = 0xff;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0169, {b8(0xff), b8(1)}); }));

	other->team = 0x5;
	other->squadron = 3;
	other->padpreset1 = 17;
	other->hearingscale = 2.5f;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0173, {b8(2), b8(1)}); }));
	EXPECT_EQ(self->team, 0x5);
	EXPECT_EQ(self->squadron, 3);
	EXPECT_EQ(self->padpreset1, 17);
	EXPECT_FLOAT_EQ(self->hearingscale, 2.5f);

	// The model is taken away only for the next check and put back after it, since the world still
	// owns the character.
	struct model *saved = other->model;
	other->model = nullptr;
	// Other still has team 5, so a copy that went ahead would show here.
	self->team = 0;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0173, {b8(2), b8(1)}); })) << "no model: nothing copied";
	EXPECT_EQ(self->team, 0);
	other->model = saved;
}

TEST_F(AiCommand, KillDeathAnimationAndZudedoImages)
{
	AiListBuilder b;
	b.cmd(0x01a0, {b8(2), b8(9)}).cmd(0x01db, {b8(2)}).yield().end();
	other->sleep = 30;
	run(b);
	EXPECT_EQ(other->specialdie, 9u);
	// The character goes straight to dead, with no dying in between, and is woken from its sleep
	// of 30.
	EXPECT_EQ(other->actiontype, ACT_DEAD);
	EXPECT_EQ(other->act_dead.fadetimer60, -1);
	EXPECT_EQ(other->sleep, 0);
	// Both bits must be set, so the masked value is compared with the whole mask.
	EXPECT_EQ(other->chrflags & 0x4010000u, 0x4010000u);

	AiListBuilder images;
	images.cmd(0x01d3, {b8(2), b8(7), b8(3)}).yield().end();
	// 15 lies outside the range of values that 7 can produce, so a result below 6 shows that the
	// command wrote the field.
	other->drzudedoimage_right = 15;
	g_Vars.lvframenum = 5;
	run(images);
	EXPECT_EQ(other->drzudedoimage_left, 3u);
	EXPECT_EQ(other->drzudedoimage_right, 15u) << "7 changes only on frames 2 mod 4";
	// 6 mod 4 is 2, a frame on which the image changes; 5 mod 4 was 1.
	g_Vars.lvframenum = 6;
	run(images);
	EXPECT_LT(other->drzudedoimage_right, 6u);
}

TEST_F(AiCommand, ReservedCommandsOnlyAdvance)
{
	AiListBuilder b;
	b.cmd(0x00d8, {b8(1)})
			.cmd(0x00d9, {b8(1)})
			.cmd(0x00db, {b8(1)})
			.cmd(0x0100, {b8(1)})
			.cmd(0x0101, {b8(1)})
			.cmd(0x010d)
			.cmd(0x016c)
			.cmd(0x01bb, {b16(1)})
			.cmd(0x0185)
			.cmd(0x0176, {b8(1)})
			.yield()
			.end();
	// The builder's size includes the two bytes of the end command, which the run does not reach.
	// A wrong length in any of the ten commands would leave the offset somewhere else.
	EXPECT_EQ(run(b), b.size() - 2);
}

TEST_F(AiCommand, RoomFlagsAndTheEnvironmentSwitchWriteTheStagesRooms)
{
	// The rooms are a local array, so both globals are put back before the test returns.
	room rooms[4] = {};
	room *const oldRooms = g_Rooms;
	const s32 oldCount = g_Vars.roomcount;
	g_Rooms = rooms;
	g_Vars.roomcount = 4;
	rooms[2].flags = 0x0004;
	// The cases build on each other: nothing is reset between them, and the flags column gives the
	// state of all four rooms after the step. Room 2 starts at 0x0004, becomes 0x0304, and then
	// gains and loses 0x4000.
	struct Case {
		const char *what;
		u16 opcode;
		s16 room;
		u32 operand; // flags (16 bits) or operation << 8 | value
		u16 flags[4];
		u8 unk4d, upperlight;
	} cases[] = {
		{"set room flags keeps the others", 0x01d4, 2, 0x0300, {0, 0, 0x0304, 0}, 0, 0},
		{"ambient music on", 0x01d6, 2, 0x0501, {0, 0, 0x4304, 0}, 0, 0},
		{"ambient music off", 0x01d6, 2, 0x0500, {0, 0, 0x0304, 0}, 0, 0},
		{"flag 0x8000 on", 0x01d6, 3, 0x0602, {0, 0, 0x0304, 0x8000}, 0, 0},
		{"every room but room 0", 0x01d6, 0, 0x0901, {0, 0x4000, 0x4304, 0xc000}, 0, 0},
		{"and off again", 0x01d6, 0, 0x0900, {0, 0, 0x0304, 0x8000}, 0, 0},
		{"the light byte's upper bits", 0x01d6, 1, 0x071f, {0, 0, 0x0304, 0x8000}, 0, 0xf},
		{"the other light byte", 0x01d6, 1, 0x0807, {0, 0, 0x0304, 0x8000}, 7, 0xf},
		{"operations 0-4 do nothing", 0x01d6, 2, 0x0401, {0, 0, 0x0304, 0x8000}, 7, 0xf},
		{"a room the stage lacks", 0x01d6, 9, 0x0501, {0, 0, 0x0304, 0x8000}, 7, 0xf},
		{"a negative room", 0x01d4, -1, 0x4000, {0, 0, 0x0304, 0x8000}, 7, 0xf},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		AiListBuilder b;
		// Both commands are six bytes, but 01d4 takes one 16-bit flags word where 01d6 takes an
		// operation byte and a value byte. So 0x0501 means operation 5 with value 1.
		if (c.opcode == 0x01d4) {
			b.cmd(c.opcode, {b16((u16)c.room), b16(c.operand)});
		} else {
			b.cmd(c.opcode, {b16((u16)c.room), b8(c.operand >> 8), b8(c.operand & 0xff)});
		}
		b.yield().end();
		EXPECT_EQ(run(b), b.size() - 2) << "six bytes, then past the yield";
		for (s32 i = 0; i < 4; i++) {
			// All four rooms are compared each time, so a write to the wrong room shows up, also
			// in the cases that should change nothing.
			EXPECT_EQ(c.flags[i], rooms[i].flags) << "room " << i;
		}
		EXPECT_EQ(c.unk4d, rooms[1].unk4d);
		// The value 0x1f was sent and 0xf is kept, since the field holds only the low four bits.
		EXPECT_EQ(c.upperlight, rooms[1].unk4e_04);
	}
	g_Rooms = oldRooms;
	g_Vars.roomcount = oldCount;
}

TEST_F(AiCommand, RainAndSnowPassTheirIntensityToTheWeather)
{
	s_weatherCalls.clear();
	AiListBuilder b;
	b.cmd(0x018b, {b8(3)}).cmd(0x01b6, {b8(1)}).cmd(0x018b, {b8(0)}).yield().end();
	EXPECT_EQ(run(b), b.size() - 2);
	// The final 0 is passed on like any other intensity.
	const std::vector<std::pair<char, u32>> want = {{'r', 3}, {'s', 1}, {'r', 0}};
	EXPECT_EQ(want, s_weatherCalls);
}

} // namespace

namespace {

// One way of sending self to a pad. The operand is either a 16-bit pad number or, for 0x001e, a
// speed byte, in which case the pad comes from padpreset.
struct GoToPadCase {
	const char *name;
	u16 opcode;
	qvtest::AiOp operand;
	s16 padpreset;
	bool runs;
};

} // namespace

TEST_F(AiCommand, GoToPadCommandsStartARunToThePadOrNothingForAPadTheStageLacks)
{
	const GoToPadCase cases[] = {
		{"run", 0x0020, b16(1), -1, true},
		{"jog", 0x001d, b16(1), -1, true},
		{"walk", 0x001f, b16(1), -1, true},
		{"run to the preset pad", 0x0020, b16(9000), 1, true},
		{"preset with speed code 7", 0x001e, b8(7), 1, true},
		{"a pad the stage lacks", 0x0020, b16(400), -1, false},
		{"no preset", 0x001e, b8(0), -1, false},
	};
	for (const GoToPadCase &c : cases) {
		SCOPED_TRACE(c.name);
		// Back to a stand, so that a run from the case before cannot count as this one's.
		chrStand(self);
		self->padpreset1 = c.padpreset;
		AiListBuilder b;
		b.cmd(c.opcode, {c.operand}).yield().end();
		EXPECT_EQ(run(b), b.size() - 2) << "the command moves on either way";
		if (c.runs) {
			// Asserted first, because act_gopos describes the character only while this is its
			// action.
			ASSERT_EQ(self->actiontype, ACT_GOPOS);
			// Every case that runs ends at pad 1, whether the command names it or the preset does.
			const coord pad = world.padPos(1);
			EXPECT_EQ(self->act_gopos.endpos.x, pad.x);
			EXPECT_EQ(self->act_gopos.endpos.z, pad.z);
		} else {
			EXPECT_EQ(self->actiontype, ACT_STAND);
		}
	}
}

// Run to pad 5 (open floor; the other guard stands on pad 1), wait a tick at a time until stopped, then raise alertness: the list goes on once the run has ended
// at the pad.
TEST_F(AiCommand, TheStoppedTestWaitsForTheRunToEndAtThePad)
{
	AiListBuilder b;
	// The list loops from label 2 to the jump back, yielding once each time round, until 0032
	// finds the character stopped and goes to label 3. Alertness then becomes 200 and the list
	// idles at label 4.
	b.cmd(0x0020, {b16(5)})
			.label(2)
			.yield()
			.cmd(0x0032, {b8(3)})
			.cmd(0x0001, {b8(2)})
			.label(3)
			.cmd(0x008a, {b8(200)})
			.label(4)
			.yield()
			.cmd(0x0001, {b8(4)})
			.end();
	// Two frames put the guard on its feet first, as the run demo does.
	world.frame();
	world.frame();
	// Alertness is the signal the loop below watches: 0 while the list waits and 200 once it has
	// moved on.
	self->alertness = 0;
	self->ailist = b.registered(1201);
	self->aioffset = 0;
	bool ranunstopped = false;
	const s32 frames = world.runUntil(2000, [&] {
		// Latched over the frames, so one frame of running with the list still waiting is enough.
		// It guards against a list that ran through without waiting.
		ranunstopped |= self->actiontype == ACT_GOPOS && self->alertness == 0;
		return self->alertness == 200;
	});
	// Reaching 2000 means the run never ended or the stopped test never fired.
	ASSERT_LT(frames, 2000);
	EXPECT_TRUE(ranunstopped) << "the list waits while the guard runs";
	// Settle into the stand, then the guard stands at the pad.
	world.runUntil(20, [] { return false; });
	const coord pad = world.padPos(5);
	EXPECT_LT(std::hypot(self->prop->pos.x - pad.x, self->prop->pos.z - pad.z), 30.0f);
	EXPECT_EQ(self->actiontype, ACT_STAND);
}

// A character busy on a ladder, or one the setup marks as held back while more than eight characters saw the player
// recently, is not sent; the AI flag 0x00040000 lets the held-back one go all the same.
TEST_F(AiCommand, GoToPadRefusesABusyCharacterAndAHeldBackOneInACrowdedChase)
{
	struct Case {
		const char *name;
		u32 onladder, hidden, flags;
		s32 seenrecently;
		bool runs;
	} cases[] = {
		{"on a ladder", 1, 0, 0, 0, false},
		{"held back in a crowded chase", 0, 0x00400000, 0, 9, false},
		{"held back, but eight saw the player", 0, 0x00400000, 0, 8, true},
		{"held back, with the flag that overrides it", 0, 0x00400000, 0x00040000, 9, true},
		{"not held back", 0, 0, 0, 9, true},
	};
	const s32 savedseen = g_NumChrsSeenPlayerRecently2;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		chrStand(self);
		self->onladder = c.onladder;
		// Only the bit under test is replaced, and the rest of the word stays as the world set it
		// up. The same goes for flags below.
		self->hidden = (self->hidden & ~0x00400000u) | c.hidden;
		self->flags = (self->flags & ~0x00040000u) | c.flags;
		// The limit lies between the two table values: 8 still lets a held-back character go, 9
		// does not.
		g_NumChrsSeenPlayerRecently2 = c.seenrecently;
		coord pad = world.padPos(1);
		EXPECT_EQ(chrGoToPad(self, 1, 2), c.runs ? 1 : 0);
		EXPECT_EQ(self->actiontype, c.runs ? ACT_GOPOS : ACT_STAND);
		if (c.runs) {
			EXPECT_EQ(self->act_gopos.endpos.x, pad.x);
		}
	}
	self->onladder = 0;
	g_NumChrsSeenPlayerRecently2 = savedseen;
	// The ladder state was cleared above, so this refusal is due to the pad alone.
	EXPECT_EQ(chrGoToPad(self, -1, 2), 0) << "no pad";
}

// Walking, patrolling, spawning and placing commands: the path and patrol, the tries of going to the target or a
// character with their speeds, a spawn at a pad and beside a character, moves to a pad or beside another character, and
// the lift test.
TEST_F(AiCommand, NavigationCommandsSetThePathPatrolAndTryTheWalksAtTheirSpeeds)
{
	// Set before the two frames are run, so that they already see the room as on screen.
	g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	world.frame();
	world.frame();
	AiListBuilder b;
	b.cmd(0x0021, {b8(qvtest::ChrTickWorld::PATH_LOOP)}).cmd(0x0022, {}).yield().end();
	run(b);
	EXPECT_EQ(self->path, qvtest::ChrTickWorld::PATH_LOOP);
	// Either action is accepted, as a patrol may begin with a walk to the path.
	EXPECT_TRUE(self->actiontype == ACT_PATROL || self->actiontype == ACT_GOPOS) << (int)self->actiontype;

	self->target = (s16)propGetIndexByChrId(self, 2);
	const struct {
		const char *name;
		u16 opcode;
		bool tochr;
		u32 speed;
	} cases[] = {
		{"jog to target", 0x002b, false, 1}, {"walk to target", 0x002c, false, 0}, {"run to target", 0x002d, false, 2},
		{"jog to chr", 0x002f, true, 1}, {"walk to chr", 0x0030, true, 0}, {"run to chr", 0x0031, true, 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		chrStand(self);
		EXPECT_TRUE(branches([&](AiListBuilder &l) {
			if (c.tochr) {
				l.cmd(c.opcode, {b8(2), b8(1)});
			} else {
				l.cmd(c.opcode, {b8(1)});
			}
		}));
		ASSERT_EQ(self->actiontype, ACT_GOPOS);
		// The speed sits in the low part of the flags: 0 walks, 1 jogs and 2 runs, which the mask
		// separates from the other bits.
		EXPECT_EQ(self->act_gopos.flags & GOPOSFLAG_SPEEDMASK, c.speed);
		EXPECT_EQ(self->act_gopos.endpos.x, other->prop->pos.x);
		// A character that does not exist, or no target: no walk, no branch.
		chrStand(self);
		const s16 target = self->target;
		// Takes the target away for the commands that need one; the character commands get the
		// missing number 99 instead. The old target is put back for the next case.
		self->target = -1;
		EXPECT_FALSE(branches([&](AiListBuilder &l) {
			if (c.tochr) {
				l.cmd(c.opcode, {b8(99), b8(1)});
			} else {
				l.cmd(c.opcode, {b8(1)});
			}
		}));
		self->target = target;
		EXPECT_EQ(self->actiontype, ACT_STAND);
	}

	// Not on a lift, then waiting at the boarding pad.
	chrStand(self);
	EXPECT_FALSE(branches([](AiListBuilder &l) { l.cmd(0x01a5, {b8(1)}); }));
	ASSERT_EQ(chrGoToPad(self, qvtest::ChrTickWorld::LIFT_EXIT, 0), 1);
	// Set by hand, so the lift test is checked without waiting for the character to walk there.
	self->liftaction = 1;
	EXPECT_TRUE(branches([](AiListBuilder &l) { l.cmd(0x01a5, {b8(1)}); }));
	self->liftaction = 0;
}

TEST_F(AiCommand, SpawnAndMoveCommandsBranchWhenTheCharacterIsMadeOrMoved)
{
	world.frame();
	// The number of free places before any spawn; each successful spawn must lower it by one.
	const s32 before = chrsGetNumFree();
	AiListBuilder spawnlist;
	spawnlist.yield().end();
	// Has to be registered before the spawn commands name it as the new character's list.
	spawnlist.registered(1300);
	// Body 10, head -1 (the body's choice), pad 5, list 1300, flags 0x10 (a spot the players see will do).
	EXPECT_TRUE(branches([](AiListBuilder &l) {
		// The head byte 0xff is read as -1.
		l.cmd(0x00c6, {b8(10), b8(0xff), b16(5), b16(1300), b32(0x10), b8(1)});
	}));
	EXPECT_EQ(chrsGetNumFree(), before - 1);
	EXPECT_TRUE(branches([](AiListBuilder &l) {
		l.cmd(0x00c7, {b8(10), b8(0xff), b8(2), b16(1300), b32(0x10), b8(1)});
	}));
	EXPECT_EQ(chrsGetNumFree(), before - 2);
	EXPECT_FALSE(branches([](AiListBuilder &l) {
		l.cmd(0x00c7, {b8(10), b8(0xff), b8(99), b16(1300), b32(0x10), b8(1)});
	})) << "no such character";
	EXPECT_FALSE(branches([](AiListBuilder &l) {
		l.cmd(0x00c6, {b8(10), b8(0xff), b16(400), b16(1300), b32(0x10), b8(1)});
	})) << "a pad the stage lacks";

	// Move the other guard to pad 4, forced; then beside self (mode 88 reads byte 4 as the character).
	EXPECT_TRUE(branches([](AiListBuilder &l) { l.cmd(0x00e2, {b8(2), b16(4), b8(1), b8(1)}); }));
	const coord pad4 = world.padPos(4);
	EXPECT_LT(std::hypot(other->prop->pos.x - pad4.x, other->prop->pos.z - pad4.z), 1.0f);
	EXPECT_TRUE(branches([](AiListBuilder &l) { l.cmd(0x00e2, {b8(2), b16(1), b8(88), b8(1)}); }));
	// The 16-bit 1 puts its low byte at byte 4, so it names character 1, which is self. The wider
	// limit allows for a place beside self instead of on top of it.
	EXPECT_LT(std::hypot(other->prop->pos.x - self->prop->pos.x, other->prop->pos.z - self->prop->pos.z), 100.0f);
	EXPECT_FALSE(branches([](AiListBuilder &l) { l.cmd(0x00e2, {b8(99), b16(5), b8(1), b8(1)}); }));
}

// The see-the-target test branches on a target ahead in the open, steps over one in the blind arc behind, and records
// the sighting.
TEST_F(AiCommand, CanSeeTargetBranchesOnATargetAheadOnly)
{
	self->target = (s16)(other->prop - g_Vars.props);
	other->prop->pos = self->prop->pos;
	// 400 units along +z, which is straight ahead at look angle 0.
	other->prop->pos.z += 400;
	qvtest::ChrTickWorld::publishGeometry(other);
	struct Case {
		const char *what;
		f32 facing;
		u8 want;
	} cases[] = {
		{"ahead", 0, 200},
		{"behind", CHR_TURN / 2, 10},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		chrSetLookAngle(self, c.facing);
		// A recognisable time: lastseetarget60 must take this value when the target is seen and
		// stay 0 when it is not.
		g_Vars.lvframe60 = 321;
		self->lastseetarget60 = 0;
		AiListBuilder b;
		// If the target is seen the list jumps to label 3 and sets alertness to 200; if not it
		// falls through and sets 10. Both ways end at the yield after label 4, so alertness tells
		// which one was taken.
		b.cmd(0x0035, {b8(3)})
				.cmd(0x008a, {b8(10)})
				.label(4)
				.yield()
				.gotoFirst(4)
				.label(3)
				.cmd(0x008a, {b8(200)})
				.gotoFirst(4)
				.end();
		run(b);
		EXPECT_EQ(self->alertness, c.want);
		EXPECT_EQ(self->lastseetarget60, c.want == 200 ? 321 : 0);
	}
}

TEST_F(AiCommand, ChrDamageChrStrikesWithTheFirstArmedHandAndNotUnarmed)
{
	// Counts the log lines that contain the text. The log may hold lines from before, so the
	// checks compare with a count taken first.
	auto count = [](const char *needle) {
		s32 n = 0;
		for (s32 i = 0; i < sysLogRingGetCount(); i++) {
			const char *line = sysLogRingGetLine(i);
			n += line && strstr(line, needle) ? 1 : 0;
		}
		return n;
	};
	// High enough for the victim to survive the blow.
	other->maxdamage = 1000;
	other->damage = 0;
	const char *line = "COMBAT: chrDamage sender=NPC receiver=NPC";

	// Unarmed: nothing at all, and the list goes on.
	const s32 before = count(line);
	AiListBuilder unarmed;
	unarmed.cmd(0x001a, {b8(1), b8(2), b8(15)}).yield().end();
	EXPECT_EQ(run(unarmed), 5u + 2u);
	EXPECT_EQ(count(line), before);
	EXPECT_FLOAT_EQ(other->damage, 0);

	// A weapon in the second hand only: it strikes with the weapon's damage, along attacker to victim.
	weaponobj gun = {};
	gun.gunsettings = {WEAPON_RADUVU2, 0, 0, 0};
	prop gunprop = {};
	gunprop.type = PROPTYPE_WEAPON;
	gunprop.weapon = &gun;
	// The weapon and its prop point at each other, as they would in the game.
	gun.base.prop = &gunprop;
	// Index 1 is the second hand. The first stays empty, so the command has to look past it.
	self->weapons_held[1] = &gunprop;
	AiListBuilder armed;
	armed.cmd(0x001a, {b8(1), b8(2), b8(15)}).yield().end();
	run(armed);
	// The gun is a local, so it leaves the hand as soon as the list has run.
	self->weapons_held[1] = nullptr;
	EXPECT_EQ(count(line), before + 1);
	bool sawDamage = false;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *l = sysLogRingGetLine(i);
		// All three texts must be in the same line. The space after the weapon number keeps a
		// longer one, such as 20, from matching.
		sawDamage |= l && strstr(l, line) && strstr(l, "dmg_raw=7.00") && strstr(l, "weapon=2 ");
	}
	EXPECT_TRUE(sawDamage) << "the weapon's own damage";
	EXPECT_GT(other->damage, 0);
	EXPECT_EQ(other->lastattacker, self);
}
