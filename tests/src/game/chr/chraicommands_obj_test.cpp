/*
 * The object, door, item, weapon and hat commands, each run by the
 * interpreter from an AiListBuilder list on the tick fixture's characters,
 * with tagged objects and doors made by the test. The fixtures record door
 * requests and lift calls and answer the cheats and the difficulty; the
 * weapon giving and equipping this program has no library for are the
 * test's own recorders.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "system.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {

// Holds the arguments as the command passed them on, so after any change the cheats made to the
// model, weapon or flags.
struct Given {
	s32 model, weaponnum;
	u32 flags;
};

// Both answers are set by the test before a command runs. By default a give succeeds and an equip
// is refused.
struct Recorded {
	std::vector<Given> given;
	bool giveSucceeds = true;
	s32 equipped = 0;
	bool equipSucceeds = false;
};
Recorded s_Rec;

} // namespace

extern "C" {
/* The weapon library's giving: records what the command asked for and answers a prop when it should succeed. */
prop *chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	// The request is stored before the answer is chosen, so a refused give is recorded too.
	s_Rec.given.push_back({model, weaponnum, flags});
	return s_Rec.giveSucceeds && chr ? chr->prop : nullptr;
}
s32 chrEquipWeapon(weaponobj *weapon, chrdata *chr)
{
	(void)weapon;
	(void)chr;
	// Counts attempts, not successes: a refused equip adds one as well.
	s_Rec.equipped++;
	return s_Rec.equipSucceeds ? 1 : 0;
}
}

namespace {

// Counts the lines now in the log ring that contain text. The ring may already hold matching
// lines, so callers take a count before the run and compare the difference.
s32 s_countLog(const char *text)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		n += line && strstr(line, text) ? 1 : 0;
	}
	return n;
}

class AiObjCommand : public ::testing::Test {
protected:
	// No test places an object under this tag, so a command given it has nothing to act on.
	static constexpr u8 MISSING = 99;
	// Declared before the objects, doors and tags, so it is destroyed after them.
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	std::vector<std::unique_ptr<weaponobj>> objs; /* big enough for any header-only object */
	std::vector<std::unique_ptr<doorobj>> doors;
	std::vector<std::unique_ptr<tag>> tags;
	// The stage's tag table. g_TagPtrs points straight at its storage, so it must not be resized
	// after SetUp.
	std::vector<tag *> tagptrs;
	// Props handed out by place(), not owned here; TearDown uses the list to unhook each one from
	// the world.
	std::vector<prop *> made;
	player *players[2] = {};
	s32 savedStage = 0;

	void SetUp() override
	{
		s_Rec = Recorded();
		self = world.create(1, 0);
		other = world.create(2, 1);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
		tagptrs.assign(16, nullptr);
		g_TagPtrs = tagptrs.data();
		g_NumTags = (s32)tagptrs.size();
		savedStage = g_Vars.stagenum;
		// The lift recorder is shared between tests, so it is replaced by a fresh one to start
		// with no calls and no door requests.
		qvtest::chrTickLift() = qvtest::ChrTickLift();
	}
	void TearDown() override
	{
		g_TagPtrs = nullptr;
		g_NumTags = 0;
		g_Vars.stagenum = savedStage;
		// The global player pointers are cleared before the players they may point at are freed
		// below.
		g_Vars.varek = nullptr;
		g_Vars.coop = nullptr;
		g_Vars.coopplayernum = -1;
		// The props outlive the objects in this fixture. Each is taken off its parent and out of
		// its rooms, then loses its type and its object pointer, so that no prop is left pointing
		// at an object about to be destroyed.
		for (prop *p : made) {
			if (p->parent) {
				propDetach(p);
			}
			propDeregisterRooms(p);
			p->type = 0;
			p->obj = nullptr;
		}
		for (player *&p : players) {
			std::free(p);
			p = nullptr;
		}
		s_Rec = Recorded();
	}

	// Links obj and a new prop in both directions, puts the prop in room 1 at pad 5 and enters obj
	// in the tag table. tagnum must be below 16, the size SetUp gives the table, and using a
	// number again replaces the earlier entry.
	prop *place(defaultobj *obj, u8 proptype, u8 tagnum)
	{
		prop *p = propAllocate();
		EXPECT_NE(p, nullptr);
		p->type = proptype;
		p->obj = obj;
		p->pos = world.padPos(5);
		p->rooms[0] = 1;
		// -1 ends the room list; it has to be there before propRegisterRooms reads the list.
		p->rooms[1] = -1;
		obj->prop = p;
		obj->hidden |= OBJHFLAG_TAGGED;
		propActivate(p);
		propRegisterRooms(p);
		made.push_back(p);
		auto t = std::make_unique<tag>();
		t->tagnum = tagnum;
		t->obj = obj;
		// The table keeps the raw pointer while tags takes ownership below. Moving the unique_ptr
		// does not move the tag itself, so the entry stays valid.
		tagptrs[tagnum] = t.get();
		tags.push_back(std::move(t));
		return p;
	}
	/* A plain object (type 0x2a unless given) tagged tagnum. */
	defaultobj *object(u8 tagnum, u8 type = 0x2a, u8 proptype = PROPTYPE_OBJ)
	{
		objs.push_back(std::make_unique<weaponobj>());
		defaultobj *obj = &objs.back()->base;
		// The clearing has to come before the type is set and before place(), which fills in the
		// prop pointer and the tagged bit.
		std::memset(objs.back().get(), 0, sizeof(weaponobj));
		obj->type = type;
		place(obj, proptype, tagnum);
		return obj;
	}
	doorobj *door(u8 tagnum)
	{
		doors.push_back(std::make_unique<doorobj>());
		doorobj *d = doors.back().get();
		std::memset(d, 0, sizeof(*d));
		d->base.type = OBJTYPE_DOOR;
		place(&d->base, PROPTYPE_DOOR, tagnum);
		return d;
	}

	// Runs the list from its start on self and returns the byte offset where the interpreter
	// stopped, which is how the helpers tell which path was taken.
	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1301);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	// Tells a jump from a fall-through by the stopping offset. add must append one command whose
	// label operand is 1. With three one-byte operands the command takes 5 bytes, so falling
	// through stops after the first yield at 7; jumping passes the 3-byte label and the 2-byte
	// second yield and stops at 12. Any other offset fails the test.
	bool branches(std::function<void(AiListBuilder &)> add)
	{
		AiListBuilder b;
		add(b);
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
	/* Runs one action and the yield after it: true when the run stopped right past both. */
	bool steps(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 past = b.size() + 2;
		b.yield().end();
		return run(b) == past;
	}
};

// [SECTION] activation, health and unclaimed guns

TEST_F(AiObjCommand, AnyPlayerActivationBranchesOncePerUse)
{
	defaultobj *obj = object(3);
	EXPECT_FALSE(branches(0x0063, {b8(243), b8(3), b8(1)})) << "never used";
	// Operand 243 accepts either player's bit. Each is set alone, so each must be enough by
	// itself, and the second pass starts with the first bit already used up.
	for (u32 bit : {OBJHFLAG_ACTIVATEDBYVAREK, OBJHFLAG_ACTIVATEDBYCOOP}) {
		obj->hidden |= bit;
		EXPECT_TRUE(branches(0x0063, {b8(243), b8(3), b8(1)})) << std::hex << bit;
		EXPECT_FALSE(obj->hidden & bit) << "the activation is used up";
		EXPECT_FALSE(branches(0x0063, {b8(243), b8(3), b8(1)})) << "until the object is used again";
		EXPECT_TRUE(obj->hidden & OBJHFLAG_TAGGED);
	}
	obj->hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	EXPECT_FALSE(branches(0x0063, {b8(243), b8(MISSING), b8(1)}));
}

TEST_F(AiObjCommand, NamedPlayerActivationTestsItsOwnBit)
{
	defaultobj *obj = object(3);
	players[0] = (player *)std::calloc(1, sizeof(player));
	players[1] = (player *)std::calloc(1, sizeof(player));
	// The main player gets character 2's prop and the co-op player gets self's, so the character
	// operands 2 and CHRREF_SELF below name these two players.
	players[0]->prop = other->prop;
	players[1]->prop = self->prop;
	g_Vars.varek = players[0];
	g_Vars.coop = players[1];
	g_Vars.coopplayernum = -1;

	obj->hidden |= OBJHFLAG_ACTIVATEDBYCOOP;
	EXPECT_FALSE(branches(0x0063, {b8(2), b8(3), b8(1)})) << "the co-op bit is not the main player's";
	obj->hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	EXPECT_TRUE(branches(0x0063, {b8(2), b8(3), b8(1)}));
	EXPECT_FALSE(obj->hidden & OBJHFLAG_ACTIVATEDBYVAREK);
	EXPECT_TRUE(obj->hidden & OBJHFLAG_ACTIVATEDBYCOOP) << "the other player's bit stays";

	EXPECT_FALSE(branches(0x0063, {b8(CHRREF_SELF), b8(3), b8(1)})) << "no co-op game";
	// The co-op bit is still set from above. Only the player number changes here, so it alone
	// decides whether that bit counts.
	g_Vars.coopplayernum = 1;
	EXPECT_TRUE(branches(0x0063, {b8(CHRREF_SELF), b8(3), b8(1)}));
	EXPECT_FALSE(obj->hidden & OBJHFLAG_ACTIVATEDBYCOOP);
}

TEST_F(AiObjCommand, UnclaimedGunIsFreeWeaponAndGetsMarked)
{
	defaultobj *gun = object(4, OBJTYPE_WEAPON, PROPTYPE_WEAPON);
	// Mode 1 finds the gun through this pointer, which is why the command can be given a tag that
	// names nothing.
	self->gunprop = gun->prop;
	EXPECT_TRUE(branches(0x0061, {b8(MISSING), b8(1), b8(1)})) << "mode 1 reads the gun, not the tag";
	EXPECT_TRUE(gun->flags & 0x00400000);

	// Clears the mark left by the first run, so the check below shows that a claimed gun is not
	// marked.
	gun->flags = 0;
	// place() activated the gun as a prop of its own, so it is delisted before it becomes a child
	// of the holder.
	propDelist(gun->prop);
	propReparent(gun->prop, other->prop);
	EXPECT_FALSE(branches(0x0061, {b8(4), b8(1), b8(1)})) << "a gun someone holds is claimed";
	EXPECT_FALSE(gun->flags & 0x00400000);
	// Tag 4 still names the gun, but with no gunprop mode 1 has nothing to look at and does not
	// jump.
	self->gunprop = nullptr;
	EXPECT_FALSE(branches(0x0061, {b8(4), b8(1), b8(1)}));

	// The gun still hangs on the other character, so mode 0 asks only that the tag names an
	// object, not that the object is unclaimed.
	EXPECT_TRUE(branches(0x0061, {b8(4), b8(0), b8(1)})) << "mode 0: the tag names an object";
	EXPECT_FALSE(branches(0x0061, {b8(MISSING), b8(0), b8(1)}));
}

TEST_F(AiObjCommand, WeaponThrownOnObjectLooksAtItsChildren)
{
	defaultobj *crate = object(5);
	// The cast back relies on object() allocating a whole weaponobj and on base being its first
	// member.
	weaponobj *knife = (weaponobj *)object(6, OBJTYPE_WEAPON, PROPTYPE_WEAPON);
	knife->gunsettings.weaponnum = 27;
	// The knife exists with the right number but is not yet attached to the crate, so a matching
	// weapon elsewhere does not count.
	EXPECT_FALSE(branches(0x005f, {b8(27), b8(5), b8(1)}));
	propDelist(knife->base.prop);
	propReparent(knife->base.prop, crate->prop);
	EXPECT_TRUE(branches(0x005f, {b8(27), b8(5), b8(1)}));
	EXPECT_FALSE(branches(0x005f, {b8(26), b8(5), b8(1)})) << "another weapon number";
	EXPECT_FALSE(branches(0x005e, {b8(27), b8(1)})) << "no weapon library: nothing has landed";
}

// [SECTION] doors

TEST_F(AiObjCommand, DoorStateMaskMatchesTheDoorsMode)
{
	doorobj *d = door(7);
	// The command jumps when the mask shares a bit with the door's state: 0x01 closed at rest,
	// 0x02 open at rest, 0x04 for mode 2, 0x08 for modes 1 and 3. For example, mode 0 with
	// fraction 0.5 gives 0x02, which mask 0x01 misses. Mask 0x0b holds every state bit but 0x04,
	// so mode 2 does not match it.
	const struct {
		s8 mode;
		f32 frac;
		u8 mask;
		bool jumps;
	} cases[] = {
		{0, 0, 0x03, true},     // at rest, closed
		{0, 1, 0x03, true},     // at rest, open
		{0, -0.5f, 0x01, true}, // a fraction below 0 reads closed
		{0, 0.5f, 0x01, false}, // partly open at rest is open, not closed
		{0, 0.5f, 0x02, true},
		{1, 0.5f, 0x03, false}, // opening is neither
		{1, 0.5f, 0x08, true},
		{3, 0.5f, 0x08, true},
		{2, 0.5f, 0x04, true},
		{2, 0.5f, 0x0b, false},
		{5, 0, 0xff, false},    // an unknown mode matches nothing
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode << " frac " << c.frac << " mask " << (int)c.mask);
		d->mode = c.mode;
		d->frac = c.frac;
		EXPECT_EQ(branches(0x006e, {b8(7), b8(c.mask), b8(1)}), c.jumps);
	}
	// The fraction is still 0 from the last case, so with mode 0 a real door would match mask
	// 0x03. Only the object type stops the jump.
	d->base.type = 0x2a;
	d->mode = 0;
	EXPECT_FALSE(branches(0x006e, {b8(7), b8(0x03), b8(1)})) << "not a door object";
	EXPECT_FALSE(branches(0x006e, {b8(MISSING), b8(0x03), b8(1)}));
}

TEST_F(AiObjCommand, OpenCloseAndLocksActOnDoorPropsOnly)
{
	doorobj *d = door(7);
	defaultobj *crate = object(8);
	auto &lift = qvtest::chrTickLift();
	EXPECT_TRUE(steps(0x006c, {b8(7)}));
	EXPECT_TRUE(steps(0x006d, {b8(7)}));
	// The count is read after both an open and a close, so closing does not ask the lift.
	EXPECT_EQ(lift.calls, 1) << "opening asks the lift first";
	// Opening requests mode 1 and closing mode 2, in the order the commands ran.
	EXPECT_EQ(lift.doormodes, (std::vector<s32>{1, 2}));
	EXPECT_TRUE(steps(0x006c, {b8(8)}));
	EXPECT_TRUE(steps(0x006d, {b8(MISSING)}));
	EXPECT_EQ(lift.doormodes.size(), 2u) << "no request for an object that is no door";

	EXPECT_TRUE(steps(0x0070, {b8(7), b8(0x05)}));
	EXPECT_EQ(d->keyflags, 0x05u);
	// The locks add up as bits: 0x05 is wholly contained in 0x05, while 0x07 also needs 0x02,
	// which is not set. Unlocking 0x01 then leaves 0x04.
	EXPECT_TRUE(branches(0x0072, {b8(7), b8(0x05), b8(1)}));
	EXPECT_FALSE(branches(0x0072, {b8(7), b8(0x07), b8(1)})) << "every bit must be locked";
	EXPECT_TRUE(steps(0x0071, {b8(7), b8(0x01)}));
	EXPECT_EQ(d->keyflags, 0x04u);
	EXPECT_TRUE(steps(0x0070, {b8(8), b8(0x05)}));
	EXPECT_FALSE(branches(0x0072, {b8(8), b8(0x00), b8(1)})) << "a crate has no locks";
	(void)crate;

	EXPECT_FALSE(branches(0x006f, {b8(7), b8(1)})) << "a door without the door bit";
	d->base.hidden |= 0x00000200;
	EXPECT_TRUE(branches(0x006f, {b8(7), b8(1)}));
}

// [SECTION] giving, dropping and moving

TEST_F(AiObjCommand, NonWeaponGivenToAGuardHangsOnTheGuard)
{
	defaultobj *keycard = object(9);
	EXPECT_TRUE(steps(0x006a, {b8(9), b8(2)}));
	EXPECT_EQ(keycard->prop->parent, other->prop);
	EXPECT_EQ(other->prop->child, keycard->prop);
	EXPECT_EQ(s_Rec.equipped, 0) << "only weapons are equipped";

	// A weapon the guard takes in hand is not hung on it as well; one it cannot equip is.
	defaultobj *gun = object(10, OBJTYPE_WEAPON, PROPTYPE_WEAPON);
	// The recorder only answers yes and attaches nothing, so a null parent below shows that the
	// command itself did not hang the gun.
	s_Rec.equipSucceeds = true;
	EXPECT_TRUE(steps(0x006a, {b8(10), b8(2)}));
	EXPECT_EQ(s_Rec.equipped, 1);
	EXPECT_EQ(gun->prop->parent, nullptr);
	defaultobj *gun2 = object(11, OBJTYPE_WEAPON, PROPTYPE_WEAPON);
	s_Rec.equipSucceeds = false;
	EXPECT_TRUE(steps(0x006a, {b8(11), b8(2)}));
	EXPECT_EQ(gun2->prop->parent, other->prop);

	EXPECT_TRUE(steps(0x006a, {b8(MISSING), b8(2)}));
	EXPECT_TRUE(steps(0x006a, {b8(9), b8(77)})) << "no such character";
	// The two guns account for both attempts. The missing tag and the missing character added
	// none.
	EXPECT_EQ(s_Rec.equipped, 2);
}

TEST_F(AiObjCommand, DropFromHolderMarksTheHolder)
{
	defaultobj *bag = object(12);
	EXPECT_TRUE(steps(0x0067, {b8(12)}));
	EXPECT_FALSE(other->hidden & 1) << "nobody holds it";
	propDelist(bag->prop);
	propReparent(bag->prop, other->prop);
	// Cleared so that the bit checked below can only come from the second run.
	other->hidden = 0;
	EXPECT_TRUE(steps(0x0067, {b8(12)}));
	EXPECT_TRUE(other->hidden & 1) << "the holder lets go on its next full tick";
}

TEST_F(AiObjCommand, MoveToAPadOutsideTheStageIsRefusedOnce)
{
	object(13);
	const s32 before = s_countLog("pad outside the stage's pads");
	AiListBuilder b;
	// Both commands sit in one list, so the second meets a warning already given. Each takes 5
	// bytes and is stepped over, and with the 2-byte yield the run stops at 12.
	b.cmd(0x006b, {b8(13), b16(0x7fff)}).cmd(0x006b, {b8(13), b16(0x7fff)}).yield().end();
	EXPECT_EQ(run(b), 12u);
	EXPECT_EQ(s_countLog("pad outside the stage's pads") - before, 1) << "one warning per list and opcode";
	EXPECT_TRUE(steps(0x006b, {b8(MISSING), b16(2)}));
}

TEST_F(AiObjCommand, TagPastTheStagesTagsIsRefusedOnceAndFallsThrough)
{
	door(7);
	const s32 before = s_countLog("tag outside the stage's tags");
	AiListBuilder b;
	// Tag 200 is far past the 16 entries and tag 16 is the first one past them. Two opcodes are
	// refused, one of them twice, which makes two warnings rather than three.
	b.cmd(0x006e, {b8(200), b8(0xff), b8(1)}).cmd(0x006e, {b8(200), b8(0xff), b8(1)}).cmd(0x006c, {b8(16)});
	// Taken before the yield is added, unlike in branches(), so the expected stop adds its 2
	// bytes.
	const u32 fall = b.size();
	b.yield().label(1).yield().end();
	EXPECT_EQ(run(b), fall + 2) << "both tests fall through, the open steps over";
	EXPECT_EQ(s_countLog("tag outside the stage's tags") - before, 2) << "one warning per list and opcode";
	EXPECT_TRUE(qvtest::chrTickLift().doormodes.empty());
	EXPECT_FALSE(branches(0x006e, {b8(MISSING), b8(0xff), b8(1)})) << "a tag inside the table naming nothing: silent";
}

// [SECTION] weapons and hats

TEST_F(AiObjCommand, EquipWeaponUnderTheCheats)
{
	constexpr u32 FLAGS = 0x10000004;
	// Under cheat 18 a weapon becomes model 264, weapon 24. The rows for 1, 2, 34 and 35 test the
	// edges: 2 and 34 are replaced, 1 and 35 are kept. Weapon 16 is kept only when stage 0x33 and
	// difficulty 2 come together; either one alone still replaces it. Cheat 20 leaves the weapon
	// and turns flag 0x10000000 into 0x20000000, keeping the low bit 0x4.
	const struct {
		std::set<s32> cheats;
		s32 stage, difficulty;
		u8 weapon;
		s32 wantmodel, wantweapon;
		u32 wantflags;
	} cases[] = {
		{{}, 0x20, 0, 5, 100, 5, FLAGS},
		{{20}, 0x20, 0, 5, 100, 5, 0x20000004},         // unlimited: the left-hand bit becomes the other one
		{{18, 20}, 0x20, 0, 5, 100, 5, 0x20000004},     // cheat 20 wins
		{{18}, 0x20, 0, 29, 100, 29, FLAGS},            // the laser stays
		{{18}, 0x20, 0, 5, 264, 24, FLAGS},
		{{18}, 0x20, 0, 2, 264, 24, FLAGS},
		{{18}, 0x20, 0, 34, 264, 24, FLAGS},
		{{18}, 0x20, 0, 0, 100, 0, FLAGS},
		{{18}, 0x20, 0, 1, 100, 1, FLAGS},
		{{18}, 0x20, 0, 35, 100, 35, FLAGS},
		{{18}, 0x20, 2, 16, 264, 24, FLAGS},
		{{18}, 0x33, 1, 16, 264, 24, FLAGS},
		{{18}, 0x33, 2, 16, 100, 16, FLAGS},            // the investigation's guards keep theirs at difficulty 2
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "weapon " << (int)c.weapon << " stage " << c.stage << " cheats "
				<< c.cheats.size());
		qvtest::chrStageCheats() = c.cheats;
		qvtest::chrStageDifficulty() = c.difficulty;
		// Emptied for each case, so the single entry checked below belongs to this run.
		s_Rec.given.clear();
		g_Vars.stagenum = c.stage;
		EXPECT_TRUE(branches(0x00c8, {b16(100), b8(c.weapon), b32(FLAGS), b8(1)}));
		// Stops the test here if nothing was recorded, since the checks below read the first
		// entry.
		ASSERT_EQ(s_Rec.given.size(), 1u);
		EXPECT_EQ(s_Rec.given[0].model, c.wantmodel);
		EXPECT_EQ(s_Rec.given[0].weaponnum, c.wantweapon);
		EXPECT_EQ(s_Rec.given[0].flags, c.wantflags);
	}
	// SetUp and TearDown of this class touch neither the cheats nor the difficulty, so the test
	// puts them back itself.
	qvtest::chrStageCheats().clear();
	qvtest::chrStageDifficulty() = 0;
	// chrGiveWeapon now answers null, and the command must take that as a failure and fall
	// through.
	s_Rec.giveSucceeds = false;
	EXPECT_FALSE(branches(0x00c8, {b16(100), b8(5), b32(0), b8(1)})) << "nothing given, no jump";
	EXPECT_FALSE(branches(0x00c9, {b16(100), b32(0), b8(1)})) << "no hat library: no hat";
}

} // namespace
