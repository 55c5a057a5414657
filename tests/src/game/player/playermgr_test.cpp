// The player manager: allocation defaults, roles, the order and its
// shuffle, and the third-person models of weapons.
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "../game/player/player_local.h"
#include "framesvc.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "mathref.h"
#include "player_table.h"

namespace {

// Exercises the player manager by building a table with allocate and reading the records in
// g_Vars. Two replacements stand in for neighbouring layers: weapon creation is logged in
// s_Created, and cheats are read from the bits of s_Cheats. Both are file-wide, so a test clears
// the log before each case and sets the cheat bits before allocating. The shuffle tests compare
// the generator with a reference run through python3 and are skipped when that run fails.
struct CreatedWeapon {
	chrdata *chr;
	s32 model;
	s32 weapon;
	u32 flags;
};
std::vector<CreatedWeapon> s_Created;

// Gives the exact bit pattern of a float, so a test can state its expected value in hex. The copy
// goes through memcpy because reading a float through a u32 pointer breaks the aliasing rules.
u32 s_bits(f32 f)
{
	u32 b;
	memcpy(&b, &f, sizeof(b));
	return b;
}

} // namespace

// The weapon objects of the props layer, as a recorder.
extern "C" struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags,
	struct weaponobj *obj, struct modeldef *def)
{
	(void)obj;
	(void)def;
	// Only the arguments the tests compare are kept. The null return means that no prop exists
	// afterwards, so a test has to look at the log.
	s_Created.push_back({chr, modelnum, weaponnum, flags});
	return nullptr;
}

// The cheats, as switches: all off unless a test turns one on.
static u32 s_Cheats;
// The __wrap_ prefix is the GNU linker's --wrap convention, which sends calls to cheatIsActive
// here.
extern "C" s32 __wrap_cheatIsActive(s32 cheat_id)
{
	// The range check comes first because shifting a 32-bit value by a negative count or by 32 and
	// more is undefined. With s_Cheats at 4, id 2 gives 4 >> 2 & 1 = 1.
	return cheat_id >= 0 && cheat_id < 32 && (s_Cheats >> cheat_id & 1);
}

using qvtest::PlayerRoles;

class PlayerMgrTest : public qvtest::PlayerTableTest {};

TEST_F(PlayerMgrTest, AllocationWritesTheDefaultsOfEveryGroup)
{
	allocate({});
	const player *p = g_Vars.players[0];
	// This has to stop the test on null, since building the table below already reads through p.
	ASSERT_NE(nullptr, p);

	struct Case {
		const char *name;
		// Floats widen to double without rounding and are compared exactly, so fractions such as
		// 0.9f need the suffix: the double 0.9 is a different number.
		double got, want;
	} cases[] = {
		{"jumpconsumed", (double)p->jumpconsumed, 1},
		{"lastkilltime60_4", (double)p->lastkilltime60_4, -1},
		{"varekhealth", p->varekhealth, 1.0},
		{"stealhealth", p->stealhealth, -1},
		{"healthdamagetype", (double)p->healthdamagetype, 7},
		{"startnewvarekdie", (double)p->startnewvarekdie, 1},
		{"deadtimer", (double)p->deadtimer, -1},
		{"vv_height", p->vv_height, 1.0},
		{"vv_verta", p->vv_verta, -4},
		{"vv_verta360", p->vv_verta360, -229.2196f},
		{"vv_costheta", p->vv_costheta, 1.0},
		{"periminfo.type", (double)p->periminfo.header.type, 3},
		{"periminfo.flags", (double)p->periminfo.header.flags, 20},
		{"varekperimenabled", (double)p->varekperimenabled, 1},
		{"controldef", (double)p->controldef, 2},
		{"lookaheadcentreenabled", (double)p->lookaheadcentreenabled, 1},
		{"autoyaimtime60", (double)p->autoyaimtime60, -1},
		{"cachedlookahead", p->cachedlookahead, -4},
		{"guncrossdamp", p->guncrossdamp, 0.9f},
		{"aimangle.y", p->aimangle.y, -3.1415927f},
		{"gunshadecol[3]", (double)p->gunshadecol[3], 0},
		{"gunshadecol[0]", (double)p->gunshadecol[0], 255},
		{"gunzoomfovs[0]", p->gunzoomfovs[0], 15},
		{"gunzoomfovs[1]", p->gunzoomfovs[1], 60},
		{"gunzoomfovs[2]", p->gunzoomfovs[2], 30},
		{"autoeraserdist", p->autoeraserdist, -1},
		{"playwatchup", (double)p->playwatchup, 1},
		{"memcamroom", (double)p->memcamroom, -1},
		{"viewport.vscale[0]", (double)p->viewport[1].vp.vscale[0], 640},
		{"viewport.vtrans[2]", (double)p->viewport[1].vp.vtrans[2], 511},
		{"viewwidth", (double)p->viewwidth, 100},
		{"c_perspfovy", p->c_perspfovy, 46},
		{"c_halfheight", p->c_halfheight, 120},
		{"c_viewfmdynticknum", (double)p->c_viewfmdynticknum, -1},
		{"c_lodscalezu32", (double)p->c_lodscalezu32, 0x10000},
		{"screenymaxf", p->screenymaxf, 240},
		{"fovy", p->fovy, 60},
		{"aspect", p->aspect, 1.3333334f},
		{"cam_room", (double)p->cam_room, 1},
		{"lastroomforoffset", (double)p->lastroomforoffset, -1},
		{"headdamp", p->headdamp, 0.93f},
		{"headlooksum.z", p->headlooksum.z, 14.285716f},
		{"standup[1].y", p->standup[1].y, 1},
		{"eyespydarts", (double)p->eyespydarts, 8},
		{"colourfadebluenew", (double)p->colourfadebluenew, 255},
		{"varekfadetimemax60", p->varekfadetimemax60, -1},
		{"varekmesscnt", (double)p->varekmesscnt, -1},
		{"gunctrl.prevweaponnum", (double)p->gunctrl.prevweaponnum, -1},
		{"gunctrl.switchtoweaponnum", (double)p->gunctrl.switchtoweaponnum, -1},
		{"gunctrl.gunmemowner", (double)p->gunctrl.gunmemowner, 2},
		{"invincible (cheat off)", (double)p->invincible, 0},
		{"ucmd offline", (double)p->ucmd, 0},
		{"varekvisible", (double)g_Vars.varekvisible, 1},
		{"varekcollisions", (double)g_Vars.varekcollisions, 1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.want, c.got) << c.name;
	}
}

TEST_F(PlayerMgrTest, BothHandsGetTheDefaultHandWithCrosshairSumsCleared)
{
	allocate({});
	const player *p = g_Vars.players[0];
	for (const hand &h : p->hands) {
		EXPECT_EQ(1, h.gunon);
		EXPECT_EQ(-1, h.beam.age);
		EXPECT_EQ(1000.0f, h.aimpos.z);
		// 0x419ffffe is two steps below 20.0f, about 19.999996. The z sum on the next line is the
		// same number with the sign bit set.
		EXPECT_EQ(0x419ffffeu, s_bits(h.dampupsum.y));
		EXPECT_EQ(0xc19ffffeu, s_bits(h.damplooksum.z));
		EXPECT_EQ(-1.0f, h.blendlook[3].z);
		EXPECT_EQ(1.0f, h.blendup[2].y);
		EXPECT_EQ(1.0f, h.blendscale1);
		for (s32 i = 0; i < 4; i++) {
			for (s32 j = 0; j < 4; j++) {
				EXPECT_EQ(i == j ? 1.0f : 0.0f, h.posrotmtx.m[i][j]);
			}
		}
		EXPECT_EQ(0.0f, h.crosspos[0]);
		EXPECT_EQ(0.0f, h.guncrosspossum[1]);
		EXPECT_EQ(0, h.state);
	}
}

TEST_F(PlayerMgrTest, CountZeroMakesOneFullFramePlayer)
{
	allocate({.count = 0});
	EXPECT_EQ(1, playerGetCount());
	ASSERT_NE(nullptr, g_Vars.players[0]);
	EXPECT_EQ(g_Vars.players[0], g_Vars.currentplayer);
	EXPECT_EQ(g_Vars.players[0], g_Vars.varek);
	EXPECT_EQ(nullptr, g_Vars.coop);
	EXPECT_EQ(nullptr, g_Vars.anti);
	// A count of zero yields a view of the full frame, not the width of 100 that the defaults test
	// expects.
	EXPECT_EQ(320, g_Vars.players[0]->viewwidth);
	EXPECT_EQ(220, g_Vars.players[0]->viewheight);
}

TEST_F(PlayerMgrTest, RolesPickTheirRecords)
{
	struct Case {
		PlayerRoles roles;
		// An index into players, or -1 where the role pointer must be null. The later rows also
		// show that a role from the previous allocation does not linger.
		s32 coop, anti;
	} cases[] = {
		{{.count = 2, .coop = 1}, 1, -1},
		{{.count = 2, .anti = 1}, -1, 1},
		{{.count = 2}, -1, -1},
	};
	for (const Case &c : cases) {
		allocate(c.roles);
		EXPECT_EQ(2, playerGetCount());
		EXPECT_EQ(g_Vars.players[0], g_Vars.varek);
		EXPECT_EQ(c.coop >= 0 ? g_Vars.players[c.coop] : nullptr, g_Vars.coop);
		EXPECT_EQ(c.anti >= 0 ? g_Vars.players[c.anti] : nullptr, g_Vars.anti);
	}
}

TEST_F(PlayerMgrTest, CountAboveEightIsClamped)
{
	allocate({.count = 11});
	EXPECT_EQ(8, playerGetCount());
}

TEST_F(PlayerMgrTest, ServerRecordsStartWithTheForceBits)
{
	allocate({.count = 1, .netmode = 1});
	// The top three bits, 29 to 31, are set; offline the same field starts at 0.
	EXPECT_EQ(0xe0000000u, g_Vars.players[0]->ucmd);
	EXPECT_EQ(0, g_Vars.players[0]->isremote);
}

TEST_F(PlayerMgrTest, SetCurrentPlayerOutsideTheTableIsRefused)
{
	allocate({.count = 2});
	setCurrentPlayerNum(1);
	// 8 is the first index past the table. A refused call must leave the number, the player
	// pointer and the stats pointer together on player 1.
	setCurrentPlayerNum(8);
	setCurrentPlayerNum(-1);
	EXPECT_EQ(1, g_Vars.currentplayernum);
	EXPECT_EQ(g_Vars.players[1], g_Vars.currentplayer);
	EXPECT_EQ(&g_Vars.playerstats[1], g_Vars.currentplayerstats);
}

TEST_F(PlayerMgrTest, PlayerNumByPropFindsOnlyPlayers)
{
	allocate({.count = 2});
	// Both props are zeroed and equal in content, so only their addresses can tell them apart.
	prop a = {};
	prop other = {};
	g_Vars.players[1]->prop = &a;
	EXPECT_EQ(1, playermgrGetPlayerNumByProp(&a));
	EXPECT_EQ(-1, playermgrGetPlayerNumByProp(&other));
}

TEST_F(PlayerMgrTest, OrderWalksSkipEmptySlots)
{
	allocate({.count = 3});
	// With three players only slots 0 to 2 are filled, so skipping the empty ones leaves the order
	// 2, 0, 1. Position 3 is past the end and gives 0.
	const u32 order[8] = {5, 2, 7, 0, 6, 1, 3, 4};
	memcpy(g_Vars.playerorder, order, sizeof(order));

	const s32 atorder[][2] = {{0, 2}, {1, 0}, {2, 1}, {3, 0}};
	for (const auto &c : atorder) {
		EXPECT_EQ(c[1], playermgrGetPlayerAtOrder(c[0])) << "order " << c[0];
	}
	// The result is the number of filled slots passed before the player is found. Empty slot 5
	// stands first and gives 0, slot 4 stands last and gives 3, and 9 is not in the order, so the
	// whole walk counts 3.
	const s32 orderof[][2] = {{2, 0}, {0, 1}, {1, 2}, {5, 0}, {4, 3}, {9, 3}};
	for (const auto &c : orderof) {
		EXPECT_EQ(c[1], playermgrGetOrderOfPlayer(c[0])) << "player " << c[0];
	}
	setCurrentPlayerNum(1);
	EXPECT_EQ(2, g_Vars.currentplayerindex);
}

TEST_F(PlayerMgrTest, NetworkedShuffleKeepsTheOrderAndDrawsNothing)
{
	std::string out;
	if (!mathRefRun("rng 1234 1", "", &out)) {
		GTEST_SKIP() << "python3 is missing";
	}
	for (s32 mode : {1, 2}) {
		allocate({.count = 2, .netmode = mode});
		rngSetSeed(0x1234);
		playermgrShuffle();
		for (u32 i = 0; i < 8; i++) {
			EXPECT_EQ(i, g_Vars.playerorder[i]);
		}
		// The reference holds the first number after seed 0x1234. Getting it here proves the
		// shuffle took none.
		EXPECT_EQ(std::stoul(out, nullptr, 16), rngRandom()) << "no number drawn";
	}
}

TEST_F(PlayerMgrTest, OfflineShuffleIsAPermutationFromSevenDraws)
{
	std::string out;
	if (!mathRefRun("rng 5eed 8", "", &out)) {
		GTEST_SKIP() << "python3 is missing";
	}
	std::istringstream words(out);
	std::vector<u32> draws;
	std::string w;
	while (words >> w) {
		draws.push_back((u32)std::stoul(w, nullptr, 16));
	}
	ASSERT_EQ(8u, draws.size());

	u32 want[8] = {0, 1, 2, 3, 4, 5, 6, 7};
	// Each step swaps position i with one from i to 7; at i = 6 the draw modulo 2 picks 6 or 7.
	// The last position has no choice left, hence seven draws for eight entries.
	for (u32 i = 0; i < 7; i++) {
		const u32 j = i + draws[i] % (8 - i);
		std::swap(want[i], want[j]);
	}

	allocate({.count = 4});
	// Seeding after allocate keeps any draw made during allocation from shifting the sequence.
	rngSetSeed(0x5eed);
	playermgrShuffle();
	for (u32 i = 0; i < 8; i++) {
		EXPECT_EQ(want[i], g_Vars.playerorder[i]) << i;
	}
	EXPECT_EQ(draws[7], rngRandom()) << "exactly seven numbers drawn";
}

TEST_F(PlayerMgrTest, WeaponModels)
{
	// An expected -1 means the weapon has no model. As an input, weapon number -1 does have one,
	// 268, while 86, 90 and 95 have none.
	const s32 cases[][2] = {
		{WEAPON_NONE, -1}, {WEAPON_UNARMED, -1}, {WEAPON_RADUVU2, 245}, {WEAPON_REAPER, 263},
		{WEAPON_PSYCHOSISGUN, 270}, {WEAPON_COMBATBOOST, -1}, {WEAPON_NIGHTVISION, -1}, {WEAPON_HAMMER, 408},
		{WEAPON_BRIEFCASE2, 17}, {WEAPON_CLOAKINGDEVICE, 302}, {WEAPON_SUICIDEPILL, -1}, {-1, 268},
		{90, -1}, {86, -1}, {95, -1},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c[1], playermgrGetModelOfWeapon(c[0])) << "weapon " << c[0];
	}
}

TEST_F(PlayerMgrTest, BodyWeaponModelsPerHand)
{
	allocate({});
	player *p = g_Vars.players[0];
	chrdata chr = {};
	prop body = {};
	body.chr = &chr;
	p->prop = &body;
	p->hands[0].inuse = 1;
	p->hands[1].inuse = 1;

	struct Case {
		s32 weapon;
		s32 hand;
		bool held;
		bool created;
		u32 flags;
		s32 model;
	} cases[] = {
		{WEAPON_REMOTEMINE, 1, false, false, 0, 0},
		{WEAPON_REMOTEMINE, 0, false, true, 0, 277},
		{WEAPON_SHOTGUN, 1, false, true, 0x10000000, 262},
		{WEAPON_SHOTGUN, 0, true, false, 0, 0},
		{WEAPON_UNARMED, 0, false, false, 0, 0},
	};
	for (const Case &c : cases) {
		s_Created.clear();
		// The body prop serves only as a non-null marker: a hand that already holds something must
		// not get a second weapon.
		chr.weapons_held[0] = chr.weapons_held[1] = c.held ? &body : nullptr;
		p->gunctrl.weaponnum = (s8)c.weapon;
		playermgrCreateWeapon(c.hand);
		// Stops the test before s_Created[0] is read from an empty log. The rows expect flag
		// 0x10000000 for hand 1 and 0 for hand 0, and no remote mine for hand 1.
		ASSERT_EQ(c.created ? 1u : 0u, s_Created.size()) << c.weapon << " hand " << c.hand;
		if (c.created) {
			EXPECT_EQ(&chr, s_Created[0].chr);
			EXPECT_EQ(c.model, s_Created[0].model);
			EXPECT_EQ(c.weapon, s_Created[0].weapon);
			EXPECT_EQ(c.flags, s_Created[0].flags);
		}
	}

	p->hands[1].inuse = 0;
	// A hand not in use reports WEAPON_NONE, while hand 0 still reports the weapon number left by
	// the last row.
	EXPECT_EQ(WEAPON_NONE, bgunGetWeaponNum(1));
	EXPECT_EQ(WEAPON_UNARMED, bgunGetWeaponNum2(0));
}

TEST_F(PlayerMgrTest, AiBuddiesAreTheSimulantsOfTheTeam)
{
	allocate({.count = 2});
	// The first two entries belong to the two players, the rest to simulants. Player 0 is on team
	// 1, so the buddies are entries 2 and 4, and its own entry is left out.
	const u8 teams[6] = {1, 2, 1, 2, 1, 3};
	mpchrconfig configs[6] = {};
	for (s32 i = 0; i < 6; i++) {
		configs[i].team = teams[i];
		g_MpAllChrConfigPtrs[i] = &configs[i];
	}
	g_MpNumChrs = 6;
	setCurrentPlayerNum(0);
	playermgrCalculateAiBuddyNums();
	const player *p = g_Vars.players[0];
	ASSERT_EQ(2, p->numaibuddies);
	EXPECT_EQ(2, p->aibuddynums[0]);
	EXPECT_EQ(4, p->aibuddynums[1]);
	// The global pointers refer to the local configs array, so they have to be cleared before it
	// goes out of scope.
	g_MpNumChrs = 0;
	for (s32 i = 0; i < 6; i++) {
		g_MpAllChrConfigPtrs[i] = nullptr;
	}
}

TEST_F(PlayerMgrTest, InitSetsDamageScaleAndRoles)
{
	// These starting values differ from the expected ones, so the checks pass only if
	// playermgrInit writes them.
	g_Vars.playerstats[5].damagescale = 0;
	g_Vars.coopplayernum = 3;
	playermgrInit();
	EXPECT_EQ(1.0f, g_Vars.playerstats[5].damagescale);
	EXPECT_EQ(0, g_Vars.varekplayernum);
	EXPECT_EQ(-1, g_Vars.coopplayernum);
	EXPECT_EQ(-1, g_Vars.antiplayernum);
}

TEST_F(PlayerMgrTest, InvincibilityFollowsCheatTwo)
{
	s_Cheats = 1u << 2;
	allocate({.count = 2});
	// Clearing the switch before the checks shows that invincible was stored at allocation and
	// does not follow the cheat afterwards.
	s_Cheats = 0;
	EXPECT_EQ(1, g_Vars.players[0]->invincible);
	EXPECT_EQ(1, g_Vars.players[1]->invincible);
	allocate({.count = 1});
	EXPECT_EQ(0, g_Vars.players[0]->invincible);
}
