/*
 * The timer, message, speech, quip, squad and detection commands, each run
 * by the interpreter on fixture characters with real team and squadron
 * lists. The countdown, HUD queue and prop sounds live in libraries this
 * program does not link; the calls the commands make of them are recorded
 * here.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chraiquips.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "lib/model.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "lib/vars.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b24;
using qvtest::b32;
using qvtest::b8;

namespace {

struct Calls {
	std::vector<std::pair<std::string, s32>> hud;  /* text (as the id's number when unresolved: "") and type */
	std::vector<s32> hudplayer;                    /* the current player when a coloured message is made */
	std::vector<s32> created;                      /* psCreate sounds */
	std::vector<std::pair<s32, s32>> played;       /* psPlayFromProp sound, type */
	s32 stops = 0;
	s32 removeall = 0;
	f32 countdown = 0;
	s32 running = 0;
	// The one id that sndIsFiltered answers true for.
	s32 filtered = -1;
	// Assigning a fresh object puts every field back to its initialiser, so a field added later is
	// reset as well, provided it has one.
	void clear() { *this = Calls(); }
} s_Calls;

} // namespace

extern "C" {
void hudmsgCreate(const char *text, s32 type) { s_Calls.hud.push_back({text, type}); }
// Adds to both hud and hudplayer, while the other message calls add to hud alone, so the two
// vectors match index for index only when each message came through here.
void hudmsgCreateWithColour(const char *text, s32 type, u8)
{
	s_Calls.hud.push_back({text, type});
	s_Calls.hudplayer.push_back(g_Vars.currentplayernum);
}
void hudmsgCreateAsSubtitle(const char *text, s32 type, u8, s32) { s_Calls.hud.push_back({text, type}); }
void hudmsgRemoveAll(void) { s_Calls.removeall++; }
// The sound arrives as s16, so an id such as 0x802c is recorded as the negative -32724. Expected
// values need the same cast.
s32 psPlayFromProp(s32, s16 sound, s32, struct prop *, s16 type, u16)
{
	s_Calls.played.push_back({sound, type});
	return 3;
}
void psStopSound(struct prop *, s32, u16) { s_Calls.stops++; }
s32 psCreate(struct audiochannel *, struct prop *, s32 soundnum, s32, s32, u32, u32, s32, coord *, f32, RoomNum *, s32,
	f32, f32, f32)
{
	s_Calls.created.push_back(soundnum);
	return 1;
}
s32 sndIsFiltered(s32 id) { return id == s_Calls.filtered; }
// Kept and handed back as set: nothing here counts it down, so a command that reads the timer sees
// exactly what an earlier command stored.
void countdownTimerSetValue60(f32 v) { s_Calls.countdown = v; }
f32 countdownTimerGetValue60(void) { return s_Calls.countdown; }
void countdownTimerSetRunning(s32 r) { s_Calls.running = r; }
s32 countdownTimerIsRunning(void) { return s_Calls.running; }
/* The one-handed gun of these tests. */
weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	// Static, because the caller gets a pointer to it that has to outlive this call.
	static weapon onehanded;
	onehanded.flags = 0x8;
	// Every other weapon id gets null, which is how the shotgun in PresetAnimations comes to stand
	// for a gun without a definition.
	return weaponId == WEAPON_RADUVU2 ? &onehanded : nullptr;
}
// The __wrap_ prefix is the linker's --wrap convention: calls to bgunGetWeaponNum land here.
// Whichever hand is asked about holds a rocket launcher, and the hurt case of SafetyScores counts
// on that.
s32 __wrap_bgunGetWeaponNum(s32) { return WEAPON_ROCKETLAUNCHER; }
}

namespace {

/* What the duplicate asked of the weapon and hat libraries. */
struct DupCalls {
	// One request as it was made. The defaulted comparison goes field by field, with chr compared
	// by address, so whole vectors can be checked against an expected list, order included.
	struct Given {
		chrdata *chr;
		s32 model, weaponnum;
		u32 flags;
		bool operator==(const Given &) const = default;
	};
	std::vector<Given> given;
	// The argument order is kept: first is weapon1 and second is weapon2.
	std::vector<std::pair<weaponobj *, weaponobj *>> duals;
	std::vector<Given> hats; /* weaponnum unused */
	// Fixed arrays rather than vectors, so the addresses handed out stay valid while further guns
	// are made. Entry i here belongs to entry i of props.
	weaponobj objs[4] = {};
	prop props[4] = {};
	// Next free slot in both arrays. It has to go back to 0 before each case, or the first gun
	// would no longer be objs[0] and the identity checks would fail.
	s32 made = 0;
} s_Dup;

} // namespace

extern "C" {
/* Each gun given is a fresh weapon prop, so the pairing can be checked by identity. */
prop *chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	// Recorded before the limit is checked, so a request that gets null still shows up in the
	// list.
	s_Dup.given.push_back({chr, model, weaponnum, flags});
	// There are four slots, so a fifth gun in the same case is refused instead of writing past the
	// arrays.
	if (s_Dup.made >= 4) {
		return nullptr;
	}
	// Reads made before the next line increments it, so the prop and the weapon object come from
	// the same slot.
	prop *p = &s_Dup.props[s_Dup.made];
	weaponobj *w = &s_Dup.objs[s_Dup.made++];
	*w = weaponobj{};
	*p = prop{};
	p->type = PROPTYPE_WEAPON;
	p->weapon = w;
	w->base.modelnum = (u16)model;
	w->gunsettings.weaponnum = (u8)weaponnum;
	return p;
}
void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2)
{
	s_Dup.duals.push_back({weapon1, weapon2});
}
prop *hatCreateForChr(chrdata *chr, s32 modelnum, u32 flags)
{
	// The 0 fills weaponnum, and expected hat entries must carry the same 0 to compare equal.
	s_Dup.hats.push_back({chr, modelnum, 0, flags});
	return nullptr;
}
}

namespace {

// Fixture for one running character, self, and as many mates as a test asks for. A test places its
// mates, calls rebuild() so the team and squadron lists name them, then uses run(), branches() or
// quip() to execute a small command list on self.
class AiTactics : public ::testing::Test {
protected:
	// Larger than the biggest crowd in these tests, which is self plus sixty mates.
	static constexpr s32 N = 64;
	qvtest::ChrTickWorld world{N};
	// Storage behind the global list pointers. The lists hold s16 character numbers ending in -2,
	// though the globals are typed as bytes, hence the casts in SetUp.
	s16 teams[TEAMLIST_ENTRIES];
	s16 squadrons[SQUADRONLIST_ENTRIES];
	chrdata *self = nullptr;
	// In order of creation, so mates[0] is character 2, mates[1] is character 3 and so on.
	std::vector<chrdata *> mates;

	void SetUp() override
	{
		s_Calls.clear();
		g_TeamList = (u8 *)teams;
		g_SquadronList = (u8 *)squadrons;
		self = world.create(1, 0);
		ASSERT_NE(self, nullptr);
		// These two values are also the defaults of mate(), so a mate made without arguments is a
		// friend in the same squadron.
		self->team = 2;
		self->squadron = 3;
		// The ring is global and outlives a test. A line left in it by an earlier test would
		// silence the same line here.
		memset(g_RecentQuipsPlayed, 0, sizeof(g_RecentQuipsPlayed));
		g_RecentQuipsIndex = 0;
		// Has to come after the team and squadron are set, since the lists are built from them.
		rebuild();
	}
	void TearDown() override
	{
		// The arrays are members and vanish with the fixture, so the globals must not go on
		// pointing at them.
		g_TeamList = nullptr;
		g_SquadronList = nullptr;
	}
	/* A mate dx units east of self, same team and squadron. */
	chrdata *mate(f32 dx, u8 team = 2, u8 squadron = 3)
	{
		/* Made at the first pad a character can stand on, then moved. */
		chrdata *m = nullptr;
		// Pad 0 is where self was made, so the search starts at 1. The character number is the
		// same on each try, because mates grows only after a success.
		for (s32 pad = 1; !m && pad < 60; pad++) {
			m = world.create(2 + (s32)mates.size(), pad);
		}
		if (!m) {
			ADD_FAILURE() << "no pad for mate " << mates.size();
			// Handing back self lets the caller go on dereferencing the result. The test is
			// already marked as failed by then.
			return self;
		}
		m->team = team;
		m->squadron = squadron;
		m->prop->pos = self->prop->pos;
		m->prop->pos.x += dx;
		// Called after the move, so that what is published matches the new position and not the
		// pad the mate was made on.
		qvtest::ChrTickWorld::publishGeometry(m);
		mates.push_back(m);
		return m;
	}
	// Needed again after any change of team or squadron and after each new mate: the lists are
	// snapshots, not live views.
	void rebuild()
	{
		rebuildTeams();
		rebuildSquadrons();
	}
	// Registers the list under 1201, runs it once from the start and returns the offset just past
	// the yield that stopped it. The duplicate tests pass 1201 as the clone's list, which is
	// therefore the very list being run.
	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1201);
		// An earlier run left the offset at its yield, and the new list has to start from its
		// first command.
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	bool branches(std::function<void(AiListBuilder &)> add)
	{
		AiListBuilder b;
		add(b);
		// Taken before the tail is appended. An opcode is two bytes, so the first yield ends at
		// size + 2; label 1 (three bytes) and the second yield (two) add 5. For a six-byte
		// command, falling through stops at 8 and jumping stops at 13.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b);
		// Any other offset means the command advanced by the wrong length, which would otherwise
		// pass for "did not branch".
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	/* aiSayQuip with chr 253 (self), the given row, chance 255, gap 0, mode, flags, text row, colour 0. */
	void quip(u8 row, u8 mode, u8 flags = 0, u8 text = 0)
	{
		AiListBuilder b;
		b.cmd(0x0130, {b8(253), b8(row), b8(255), b8(0), b8(mode), b8(flags), b8(text), b8(0)}).yield().end();
		run(b);
	}
};

TEST_F(AiTactics, TimerTests)
{
	// The operand 0x000e10 is 3600 in the units of timer60: 59 * 60 = 3540 lies below it and 61 *
	// 60 = 3660 above it.
	self->timer60 = 59 * 60;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00bc, {b24(0x000e10), b8(1)}); }));
	self->timer60 = 61 * 60;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00bc, {b24(0x000e10), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00bd, {b24(0x000e10), b8(1)}); }));
	// Set by hand so that 00b8 has something to clear. 00ba then branches because the timer is
	// off, and does not once 00b6 has started it again from 0.
	self->hidden |= CHRH_TIMERON;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00b8).cmd(0x00ba, {b8(1)}); }));
	EXPECT_FALSE(self->hidden & CHRH_TIMERON);
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00b6).cmd(0x00ba, {b8(1)}); }));
	EXPECT_EQ(self->timer60, 0);
	EXPECT_TRUE(self->hidden & CHRH_TIMERON);
	/* The countdown: seconds become sixtieths. */
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00c0, {b16(30)}).cmd(0x00c4, {b16(31), b8(1)}); }));
	// 30 seconds times 60. The test against 31 compares with 1860 and so branched, while the next
	// one, against 30, meets an equal value and does not.
	EXPECT_EQ(s_Calls.countdown, 1800.0f);
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00c5, {b16(30), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00c2).cmd(0x00c1).cmd(0x00c3, {b8(1)}); }));
}

TEST_F(AiTactics, SpeechAndMessages)
{
	/* Text 0xFFFF: the sound as speech, no subtitle, the speaker's other speech left playing. */
	AiListBuilder b;
	b.cmd(0x00cd, {b8(253), b16(0xffff), b16(700), b8(2), b8(0)}).yield().end();
	run(b);
	// An assert and not an expect, because the next line indexes the vector.
	ASSERT_EQ(s_Calls.played.size(), 1u);
	EXPECT_EQ(s_Calls.played[0], (std::pair<s32, s32>{700, 9}));
	EXPECT_EQ(s_Calls.stops, 0);
	EXPECT_TRUE(s_Calls.hud.empty());
	/* With a text: stops the speech and shows a subtitle (an unresolved text is empty, never null). */
	s_Calls.clear();
	AiListBuilder c;
	c.cmd(0x00cd, {b8(253), b16(5), b16(700), b8(2), b8(0)}).yield().end();
	run(c);
	EXPECT_EQ(s_Calls.stops, 1);
	ASSERT_EQ(s_Calls.hud.size(), 1u);
	// Type 6 marks the subtitle of a spoken line; the middle text further down comes out as type
	// 8.
	EXPECT_EQ(s_Calls.hud[0].second, 6);
	/* Middle mode 2 clears the messages and shows nothing. */
	s_Calls.clear();
	AiListBuilder d;
	// Both commands run in one list, mode 2 first. The single message recorded must come from the
	// mode 1 command, and the single removal from mode 2.
	d.cmd(0x01a4, {b8(2), b8(1), b16(5)}).cmd(0x01a4, {b8(1), b8(1), b16(5)}).yield().end();
	run(d);
	EXPECT_EQ(s_Calls.removeall, 1);
	ASSERT_EQ(s_Calls.hud.size(), 1u);
	EXPECT_EQ(s_Calls.hud[0].second, 8);
}

TEST_F(AiTactics, DuplicateNeedsChrflagBit2)
{
	self->chrflags &= ~0x2u;
	const s16 dup = self->chrdup;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x00ca, {b8(253), b16(1201), b32(0), b8(1)}); }));
	EXPECT_EQ(self->chrdup, dup);
	/* With the bit: a clone with a new number, the source's team, squadron and voice, and flags. */
	self->chrflags |= 0x2;
	// Values other than those from SetUp, so a clone carrying them must have copied them from self
	// at the time of the command.
	self->team = 4;
	self->squadron = 7;
	self->voicebox = 2;
	self->flags = 0x1234;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x00ca, {b8(253), b16(1201), b32(0x1000), b8(1)}); }));
	// The command leaves the clone's number in chrdup, and that is the only way back to it.
	chrdata *clone = chrFindByLiteralId(self->chrdup);
	ASSERT_NE(clone, nullptr);
	EXPECT_NE(clone, self);
	EXPECT_EQ(clone->team, 4);
	EXPECT_EQ(clone->squadron, 7);
	EXPECT_EQ(clone->voicebox, 2);
	EXPECT_EQ(clone->flags, 0x1234u);
	// Self had bit 0x2 set, so this also shows that the permission to duplicate is not inherited.
	// Bit 0x400 may be either way.
	EXPECT_EQ(clone->chrflags & ~0x400u, 0u);
}

TEST_F(AiTactics, DuplicateCopiesGunsPairHatAndCoopFlag)
{
	// These globals outlive the test, so they are put back at the end.
	const s32 savedmp = g_Vars.normmplayerisrunning, savedbuddies = g_Vars.numaibuddies;
	const u8 savedcoop = g_MissionConfig.iscoop;
	const struct {
		const char *name;
		bool bit2, right, left, paired, hat, coop, mp;
		u32 spawnflags;
	} cases[] = {
		{"no chrflags bit 2: nothing made", false, true, true, true, true, false, false, 0},
		{"right hand only", true, true, false, false, false, false, false, 0},
		{"a pair: both given, paired second with first", true, true, true, true, false, false, false, 0},
		{"two guns that are no pair stay apart", true, true, true, false, false, false, false, 0},
		{"left hand and a hat", true, false, true, false, true, false, false, 0},
		{"co-op with buddies marks the clone", true, false, false, false, false, true, false, 0x1000},
		{"a multiplayer match does not", true, false, false, false, false, true, true, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The recorder is shared by all cases. Without the four resets a case would see the guns
		// and pairings of the one before it.
		s_Dup.given.clear();
		s_Dup.duals.clear();
		s_Dup.hats.clear();
		s_Dup.made = 0;
		weaponobj srcw[2] = {};
		prop srcp[2] = {};
		defaultobj hatobj{};
		prop hatprop{};
		// The right hand (0) gets model 300 and the first weapon number, the left hand (1) model
		// 301 and the next number, so a swapped hand would show in the recorded requests.
		for (s32 h = 0; h < 2; h++) {
			srcp[h].type = PROPTYPE_WEAPON;
			srcp[h].weapon = &srcw[h];
			srcw[h].base.modelnum = (u16)(300 + h);
			srcw[h].gunsettings.weaponnum = (u8)(WEAPON_RADUVU2 + h);
		}
		if (c.paired) {
			srcw[0].dualweapon = &srcw[1];
			srcw[1].dualweapon = &srcw[0];
		} else {
			// The right gun names the left but not the other way round, so a pairing test that
			// looked at one pointer only would fail this case.
			srcw[0].dualweapon = &srcw[1]; /* one-sided: no pair */
		}
		hatprop.type = PROPTYPE_OBJ;
		hatprop.obj = &hatobj;
		hatobj.modelnum = 77;
		self->weapons_held[0] = c.right ? &srcp[0] : nullptr;
		self->weapons_held[1] = c.left ? &srcp[1] : nullptr;
		self->weapons_held[2] = c.hat ? &hatprop : nullptr;
		self->chrflags = c.bit2 ? 0x2u : 0u;
		self->flags = 0x1234;
		self->flags2 = 0x56;
		self->padpreset1 = 33;
		self->team = 4;
		self->squadron = 7;
		g_MissionConfig.iscoop = c.coop;
		g_Vars.numaibuddies = c.coop ? 1 : 0;
		g_Vars.normmplayerisrunning = c.mp;
		const s16 dup = self->chrdup;
		const bool made = branches([&](AiListBuilder &b) { b.cmd(0x00ca, {b8(253), b16(1201), b32(c.spawnflags), b8(1)}); });
		// The held props are locals of this iteration. They are let go of before the checks, some
		// of which leave the iteration early.
		self->weapons_held[0] = self->weapons_held[1] = self->weapons_held[2] = nullptr;
		EXPECT_EQ(made, c.bit2);
		// This case holds two paired guns and a hat, so the empty lists show that the refusal came
		// before any equipment was handled.
		if (!c.bit2) {
			EXPECT_EQ(self->chrdup, dup);
			EXPECT_TRUE(s_Dup.given.empty());
			EXPECT_TRUE(s_Dup.hats.empty());
			continue;
		}
		chrdata *clone = chrFindByLiteralId(self->chrdup);
		ASSERT_NE(clone, nullptr);
		ASSERT_NE(clone, self);
		std::vector<DupCalls::Given> want;
		if (c.right) {
			// The right gun is expected first, with flags 0; the left follows with 0x10000000. The
			// order matters because the vectors are compared entry by entry.
			want.push_back({clone, 300, WEAPON_RADUVU2, 0});
		}
		if (c.left) {
			want.push_back({clone, 301, WEAPON_RADUVU2 + 1, 0x10000000});
		}
		EXPECT_EQ(s_Dup.given, want);
		if (c.paired) {
			ASSERT_EQ(s_Dup.duals.size(), 1u);
			// The right gun was made first and is objs[0], the left is objs[1]. The pairing is
			// asked for with the left as first argument.
			EXPECT_EQ(s_Dup.duals[0].first, &s_Dup.objs[1]);
			EXPECT_EQ(s_Dup.duals[0].second, &s_Dup.objs[0]);
		} else {
			EXPECT_TRUE(s_Dup.duals.empty());
		}
		std::vector<DupCalls::Given> hats;
		if (c.hat) {
			hats.push_back({clone, 77, 0, 0});
		}
		EXPECT_EQ(s_Dup.hats, hats);
		// In the co-op case this gives 0x11234; with a match running the clone keeps plain 0x1234.
		EXPECT_EQ(clone->flags, 0x1234u | (c.coop && !c.mp ? 0x00010000u : 0u));
		EXPECT_EQ(clone->flags2, 0x56u);
		EXPECT_EQ(clone->padpreset1, 33);
		EXPECT_EQ(clone->team, 4);
		EXPECT_EQ(clone->squadron, 7);
		if (c.spawnflags & 0x1000) {
			EXPECT_EQ(clone->chrflags & ~0x400u, 0u);
		}
		/* The rebuilt team list names the clone. */
		bool listed = false;
		// The test changed the team to 4 without calling rebuild(), so finding the clone means the
		// command rebuilt the list. Clones of earlier cases are on team 4 too, hence the search
		// for this number.
		for (s16 *id = teamGetChrIds(4); id && *id != -2; id++) {
			listed = listed || *id == clone->chrnum;
		}
		EXPECT_TRUE(listed);
	}
	g_Vars.normmplayerisrunning = savedmp;
	g_Vars.numaibuddies = savedbuddies;
	g_MissionConfig.iscoop = savedcoop;
}

TEST_F(AiTactics, QuipResetAndVoicebox)
{
	// Both start away from the values expected below, so the checks can tell a reset from an
	// untouched field.
	self->soundtimer = 500;
	self->voicebox = 6;
	AiListBuilder b;
	// Row 0 with chance 0 makes no sound: it clears the sound timer and brings voicebox 6 to 3.
	b.cmd(0x0130, {b8(253), b8(0), b8(0), b8(9), b8(0), b8(0), b8(1), b8(0)}).yield().end();
	run(b);
	EXPECT_EQ(self->soundtimer, 0);
	EXPECT_EQ(self->voicebox, 3);
	EXPECT_TRUE(s_Calls.created.empty());
}

TEST_F(AiTactics, QuipRingAndFallbacks)
{
	rebuild();
	// The same sound in all three columns takes the choice of column out of the test; the mixed
	// row below has three different ones.
	const s16 row[1][4] = {{7, 901, 901, 901}};
	const s16 mixed[1][4] = {{8, 911, 912, 913}};
	ASSERT_TRUE(quipBankInstall(QUIPBANK_GUARD, 7, row, 1));
	ASSERT_TRUE(quipBankInstall(QUIPBANK_GUARD, 8, mixed, 1));
	self->voicebox = 0;
	quip(7, 255);
	ASSERT_EQ(s_Calls.created, std::vector<s32>{901});
	// The line that sounded is counted on the speaker.
	EXPECT_EQ(self->propsoundcount, 1);
	/* Every column now in the ring: silence. */
	quip(7, 255);
	EXPECT_EQ(s_Calls.created.size(), 1u);
	/* A Zozevo repeats a line in the ring. */
	const s16 zrow[1][4] = {{2, 1328, 1328, 1328}};
	s16 saved[4];
	// The bank is global data, so the row is kept and copied back once the two quips are done.
	memcpy(saved, g_ZozevoQuipBank[2], sizeof(saved));
	ASSERT_TRUE(quipBankInstall(QUIPBANK_ZOZEVO, 2, zrow, 1));
	self->race = RACE_ZOZEVO;
	quip(2, 255);
	quip(2, 255);
	memcpy(g_ZozevoQuipBank[2], saved, sizeof(saved));
	self->race = 0;
	EXPECT_EQ(s_Calls.created, (std::vector<s32>{901, 1328, 1328}));
	/* Lines go into the ring in turn; the sixth overwrites the first slot. */
	memset(g_RecentQuipsPlayed, 0, sizeof(g_RecentQuipsPlayed));
	g_RecentQuipsIndex = 0;
	for (s16 s = 1; s <= 6; s++) {
		audioMarkAsRecentlyPlayed((s16)(100 + s));
	}
	// The ring has five slots: 101 to 105 fill them, then 106 lands in slot 0 and the index moves
	// on to 1.
	EXPECT_EQ(g_RecentQuipsPlayed[0], 106);
	EXPECT_EQ(g_RecentQuipsPlayed[1], 102);
	EXPECT_EQ(g_RecentQuipsIndex, 1);
	/* A repeated first choice falls back to the first free column. */
	audioMarkAsRecentlyPlayed(911);
	audioMarkAsRecentlyPlayed(912);
	audioMarkAsRecentlyPlayed(913);
	s_Calls.created.clear();
	// All three columns of row 8 were just marked, so no free column is left and the quip stays
	// silent.
	quip(8, 255);
	EXPECT_TRUE(s_Calls.created.empty());
	/* With bit 7 the special bank and the tude's column: a repeat falls back to the first column out of the ring;
	 * a tude of 3 says the third line. */
	s16 special[4];
	memcpy(special, g_SpecialQuipBank[8], sizeof(special));
	ASSERT_TRUE(quipBankInstall(QUIPBANK_SPECIAL, 8, mixed, 1));
	memset(g_RecentQuipsPlayed, 0, sizeof(g_RecentQuipsPlayed));
	g_RecentQuipsIndex = 0;
	audioMarkAsRecentlyPlayed(911);
	audioMarkAsRecentlyPlayed(912);
	self->tude = 0;
	quip(8, 255, 0x80);
	self->tude = 3;
	// Five unrelated entries fill the whole ring and push 913 out, so the second quip can say it
	// by its tude and not by the fallback.
	audioMarkAsRecentlyPlayed(1);
	audioMarkAsRecentlyPlayed(2);
	audioMarkAsRecentlyPlayed(3);
	audioMarkAsRecentlyPlayed(4);
	audioMarkAsRecentlyPlayed(5);
	quip(8, 255, 0x80);
	memcpy(g_SpecialQuipBank[8], special, sizeof(special));
	// The first 913 is the fallback from 911 and 912, the second is the third line chosen by tude
	// 3.
	EXPECT_EQ(s_Calls.created, (std::vector<s32>{913, 913}));
}

TEST_F(AiTactics, QuipDorozRowAndRefusal)
{
	self->headnum = 41;
	quip(5, 255);
	ASSERT_EQ(s_Calls.created.size(), 1u);
	const s32 s = s_Calls.created[0];
	// Any of six sounds will do, since the line is drawn from a row.
	EXPECT_TRUE((s >= 1506 && s <= 1511)) << s;
	/* A guard row past its voice's 41 is refused, the list stepping over it. */
	self->headnum = 0;
	s_Calls.created.clear();
	quip(41, 255);
	EXPECT_TRUE(s_Calls.created.empty());
}

TEST_F(AiTactics, QuipNearbyModes)
{
	chrdata *m = mate(500);
	m->alertness = 200;
	m->soundtimer = 10; /* talking */
	// The mate was made after SetUp built the lists, so it has to be added before modes that look
	// for mates can find it.
	rebuild();
	const s16 row[1][4] = {{9, 921, 921, 921}};
	ASSERT_TRUE(quipBankInstall(QUIPBANK_GUARD, 9, row, 1));
	self->voicebox = 0;
	quip(9, 0); /* only alone: a mate is near */
	EXPECT_TRUE(s_Calls.created.empty());
	quip(9, 1); /* with mates, none talking: one is */
	EXPECT_TRUE(s_Calls.created.empty());
	// Also the control for the two silences above: the same row does sound once the nearby test is
	// out of the way.
	quip(9, 255); /* always */
	EXPECT_EQ(s_Calls.created, std::vector<s32>{921});
}

TEST_F(AiTactics, StaffQuipsByMemberAndKind)
{
	const struct {
		u8 morale, kind;
		std::vector<s32> allowed; /* empty: nothing played */
	} cases[] = {
		{2, 0, {(s16)0x802c, (s16)0x802d, (s16)0x802e}},
		{1, 3, {6940}},
		{5, 1, {6046, 6047, 6048}},
		{7, 1, {}}, /* the main lines have rows for members 0-5 only: refused */
		{1, 4, {}}, /* no such kind */
	};
	for (const auto &c : cases) {
		s_Calls.clear();
		// Morale picks the staff member here, while the command's first byte picks the kind of
		// line.
		self->morale = c.morale;
		AiListBuilder b;
		b.cmd(0x01a2, {b8(c.kind), b8(3)}).yield().end();
		// Four bytes of command and two of yield. It is checked for the refused cases too, where
		// the list must still move on.
		EXPECT_EQ(run(b), 4u + 2u);
		if (c.allowed.empty()) {
			EXPECT_TRUE(s_Calls.played.empty()) << (int)c.morale << " " << (int)c.kind;
			continue;
		}
		ASSERT_EQ(s_Calls.played.size(), 1u) << (int)c.morale << " " << (int)c.kind;
		EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), s_Calls.played[0].first), c.allowed.end());
		EXPECT_EQ(s_Calls.played[0].second, 9);
	}
}

TEST_F(AiTactics, HeldBackLineKeepsItsSubtitle)
{
	rebuild();
	const s16 row[1][4] = {{11, 1015, 1015, 1015}};
	ASSERT_TRUE(quipBankInstall(QUIPBANK_GUARD, 11, row, 1));
	self->voicebox = 0;
	// Text row 1 asks for a subtitle. The sound is held back, yet the message must still appear,
	// so the two are decided separately.
	quip(11, 255, 0, 1);
	EXPECT_TRUE(s_Calls.created.empty());
	ASSERT_EQ(s_Calls.hud.size(), 1u);
	EXPECT_EQ(s_Calls.hud[0].second, 6);
}

TEST_F(AiTactics, QuipSubtitleGoesToTheLivingCoopPlayer)
{
	/* Chr 2 and 3 are the bodies of players 0 (Varek) and 1 (the co-op player). */
	chrdata *body0 = mate(3000), *body1 = mate(4000);
	// The original prop types are put back at the end, before the world is torn down.
	const s32 type0 = body0->prop->type, type1 = body1->prop->type;
	body0->prop->type = body1->prop->type = PROPTYPE_PLAYER;
	player *p[2] = {(player *)calloc(1, sizeof(player)), (player *)calloc(1, sizeof(player))};
	// Tying each player to a body's prop is what lets a character number in the command stand for
	// a player.
	p[0]->prop = body0->prop;
	p[1]->prop = body1->prop;
	g_Vars.players[0] = p[0];
	g_Vars.players[1] = p[1];
	const s32 savedvarek = g_Vars.varekplayernum, savedcoop = g_Vars.coopplayernum;
	g_Vars.varekplayernum = 0;
	setCurrentPlayerNum(0);
	const s16 row[1][4] = {{12, 931, 931, 931}};
	ASSERT_TRUE(quipBankInstall(QUIPBANK_GUARD, 12, row, 1));
	self->voicebox = 0;
	const struct {
		const char *name;
		s32 coopnum, deadplayer;
		u8 addressed;
		s32 shownto;
	} cases[] = {
		{"a dead Varek: to the co-op player", 1, 0, (u8)body0->chrnum, 1},
		{"a dead co-op player: to Varek", 1, 1, (u8)body1->chrnum, 0},
		{"a living player keeps it", 1, -1, (u8)body1->chrnum, 1},
		{"outside co-op a dead player keeps it", -1, 0, (u8)body0->chrnum, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		s_Calls.clear();
		memset(g_RecentQuipsPlayed, 0, sizeof(g_RecentQuipsPlayed));
		g_Vars.coopplayernum = c.coopnum;
		// A deadplayer of -1 matches neither number and leaves both alive.
		p[0]->isdead = c.deadplayer == 0;
		p[1]->isdead = c.deadplayer == 1;
		AiListBuilder b;
		b.cmd(0x0130, {b8(c.addressed), b8(12), b8(255), b8(0), b8(255), b8(0), b8(1), b8(0)}).yield().end();
		run(b);
		EXPECT_EQ(s_Calls.created, std::vector<s32>{931});
		EXPECT_EQ(s_Calls.hudplayer, std::vector<s32>{c.shownto});
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the current player is put back";
	}
	g_Vars.coopplayernum = savedcoop;
	g_Vars.varekplayernum = savedvarek;
	// The player table is emptied before the two blocks are freed, so it never holds a dangling
	// pointer.
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	setCurrentPlayerNum(0);
	free(p[0]);
	free(p[1]);
	body0->prop->type = type0;
	body1->prop->type = type1;
}

TEST_F(AiTactics, SafetyScores)
{
	mate(1000);
	rebuild();
	/* Unhurt with one team-mate near: 5, not below 5; alone: 4. */
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0129, {b8(5), b8(1)}); }));
	// Moving the mate out of reach is enough to make self count as alone; the lists stay as they
	// are.
	mates[0]->prop->pos.x += 10000;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0129, {b8(5), b8(1)}); }));
	/* Hurt, a rocket launcher, one alert squad-mate near: 4 - 2 - 1 = 1, raised to 3. */
	mates[0]->prop->pos.x -= 10000;
	mates[0]->alertness = 150;
	self->numarghs = 1;
	// The two thresholds pin the score: below 4 but not below 3 leaves exactly 3.
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0120, {b8(4), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0120, {b8(3), b8(1)}); }));
}

TEST_F(AiTactics, TeamOrders)
{
	for (s32 i = 0; i < 3; i++) {
		// The mates stand 300, 400 and 500 units away, all with action 1. Only the third gets flag
		// 0x100, and it ends with a different order from the first.
		mate(300 + 100 * i)->myaction = 1;
	}
	rebuild();
	self->myaction = 5;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0133, {b8(0), b8(1)}); }));
	self->myaction = 11;
	mates[2]->flags |= 0x100;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0133, {b8(0), b8(1)}); }));
	EXPECT_EQ(mates[0]->orders, 4);
	EXPECT_EQ(mates[2]->orders, 13);
}

TEST_F(AiTactics, SixtyFriendsTakeFortyEightOrders)
{
	for (s32 i = 0; i < 60; i++) {
		// Distances run from 10 to 1190 units in steps of 20, so every mate has its own place.
		chrdata *m = mate(10 + i * 20);
		m->myaction = 14;
		m->flags |= 0x100;
	}
	rebuild();
	self->myaction = 13;
	branches([](AiListBuilder &b) { b.cmd(0x0133, {b8(0), b8(1)}); });
	s32 ordered = 0;
	for (chrdata *m : mates) {
		// The comparison adds 1 or 0. With sixty mates and 48 orders, twelve are left without one.
		ordered += m->orders == 13;
	}
	EXPECT_EQ(ordered, 48);
}

TEST_F(AiTactics, AlertnessSaturatesAndSquadronDead)
{
	chrdata *m = mate(200);
	m->alertness = 200;
	rebuild();
	AiListBuilder b;
	b.cmd(0x0131, {b8(100)}).yield().end();
	run(b);
	// 200 + 100 is 300, which would wrap to 44 in a byte; it stops at 255.
	EXPECT_EQ(m->alertness, 255);
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0147, {b8(3), b8(1)}); }));
	// Squadron 9 has no members yet, and an empty squadron does not count as dead.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0147, {b8(9), b8(1)}); }));
	/* Dead only when every member is: the member listed last being dead is not enough. */
	chrdata *a = mate(300, 2, 9);
	chrdata *z = mate(400, 2, 9);
	// The two new members have to be in the lists before squadron 9 can be tested.
	rebuild();
	z->actiontype = ACT_DEAD;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0147, {b8(9), b8(1)}); }));
	a->actiontype = ACT_DEAD;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0147, {b8(9), b8(1)}); }));
	/* Members with a prop, alive and awake, above the count. */
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0152, {b8(0), b8(3), b8(1)}); }));
	// Both members of squadron 9 are dead by now, so the count is 0, which is not above 0.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0152, {b8(0), b8(9), b8(1)}); }));
}

TEST_F(AiTactics, DetectEnemy)
{
	chrdata *enemy = mate(0, 4, 5);
	rebuild();
	/* Distance 0 is ignored. */
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0128, {b8(200), b8(1)}); }));
	enemy->prop->pos.x += 300;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0128, {b8(200), b8(1)}); }));
	// The target is stored as a prop index, not as a character number.
	EXPECT_EQ(self->target, propGetIndex(enemy->prop));
	/* Dying: only the same-floor scan takes it. */
	self->target = -1;
	enemy->actiontype = ACT_DIE;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0128, {b8(200), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0127, {b8(1)}); }));
	/* Scan distances: 255 reaches 9999, 10 reaches 400. */
	enemy->prop->pos.x += 700; /* 1000 away */
	// The enemy is now 1000 units away: outside the 400 of distance 10, inside the 9999 of 255. It
	// is still dying, which this scan accepts.
	self->teamscandist = 10;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0127, {b8(1)}); }));
	self->teamscandist = 255;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0127, {b8(1)}); }));
}

TEST_F(AiTactics, PresetAnimations)
{
	AiListBuilder b;
	b.cmd(0x01a3, {b8(100)}).yield().end();
	// Entry 100 is refused: three bytes of command and two of yield are passed and no animation
	// starts.
	EXPECT_EQ(run(b), 3u + 2u);
	EXPECT_NE(self->actiontype, ACT_ANIM);
	/* 254: the hard jam fix for a two-handed or missing gun, the easy one for a one-handed gun. */
	const struct {
		bool onehanded;
		s32 want;
	} cases[] = {{false, 666}, {true, 665}};
	for (const auto &c : cases) {
		// Each case starts from a stand, so an animation left by the case before cannot satisfy
		// the checks.
		chrStand(self);
		weaponobj gun{};
		prop gunprop{};
		gunprop.type = PROPTYPE_WEAPON;
		gunprop.weapon = &gun;
		gun.gunsettings.weaponnum = c.onehanded ? WEAPON_RADUVU2 : WEAPON_SHOTGUN;
		self->weapons_held[0] = &gunprop;
		AiListBuilder j;
		j.cmd(0x01a3, {b8(254)}).yield().end();
		run(j);
		// The gun prop is a local of this iteration and must not stay in the hand after it.
		self->weapons_held[0] = nullptr;
		EXPECT_EQ(self->actiontype, ACT_ANIM);
		EXPECT_EQ(modelGetAnimNum(self->model), c.want) << c.onehanded;
	}
	/* 255 draws one of the talking entries 7-14. */
	chrStand(self);
	AiListBuilder t;
	t.cmd(0x01a3, {b8(255)}).yield().end();
	run(t);
	const s32 anim = modelGetAnimNum(self->model);
	// Eight possible animations for the eight entries: 163, 561 to 564, and 0x28d to 0x28f.
	EXPECT_TRUE(anim == 163 || (anim >= 561 && anim <= 564) || anim == 0x28e || anim == 0x28f || anim == 0x28d)
			<< anim;
}

TEST_F(AiTactics, UnalertedTeammateAndGunDistance)
{
	chrdata *m = mate(800);
	m->alertness = 10;
	rebuild();
	// A long talk in progress, which the first command below must end even though it finds nobody.
	self->talktimer = 500;
	self->listening = 4;
	/* Mode 1 finds nobody but still ends the long talk. */
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x013a, {b8(0), b8(1), b8(1)}); }));
	EXPECT_EQ(self->listening, 0);
	/* Within 10 x 100 it is found; within 5 x 100 it is not. */
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x013a, {b8(5), b8(0), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x013a, {b8(10), b8(0), b8(1)}); }));
	// The mate that was found is handed on through the character preset.
	EXPECT_EQ(self->chrpreset1, m->chrnum);
	/* No dropped gun: every difference is 0, so any distance above 0 branches. */
	self->gunprop = nullptr;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0171, {b16(1), b8(1)}); }));
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0171, {b16(0), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x016f, {b8(253), b8(0), b8(1)}); }));
}

TEST_F(AiTactics, ListeningAndTalking)
{
	self->listening = 0;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0148, {b8(253), b8(7)}).cmd(0x0149, {b8(253), b8(7), b8(0), b8(1)}); }));
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0148, {b8(253), b8(9)}).cmd(0x0149, {b8(253), b8(7), b8(0), b8(1)}); }));
	self->propsoundcount = 1;
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x01a7, {b8(1), b8(1)}); }));
	// One more decrement than there are sounds: the count stops at 0 and does not go negative.
	propDecrementSoundCount(self->prop);
	propDecrementSoundCount(self->prop);
	EXPECT_EQ(self->propsoundcount, 0);
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x01a7, {b8(1), b8(1)}); }));
	self->soundtimer = 100;
	EXPECT_TRUE(branches([](AiListBuilder &b) { b.cmd(0x0186, {b16(99), b8(0), b8(1)}); }));
	// The timer equals the threshold here, and equality does not branch in mode 1.
	EXPECT_FALSE(branches([](AiListBuilder &b) { b.cmd(0x0186, {b16(100), b8(1), b8(1)}); }));
}

} // namespace
