/*
 * The player commands, each run by the interpreter from an AiListBuilder
 * list on the tick fixture's characters, one of which stands for player
 * 1's body. The gun's sight and ammunition reasons are wrapped; the HUD
 * message and countdown reasons and the warps, which this program does not
 * link, are the test's recorders; control and invincibility are the player
 * layer's own flags, the warp latch the test's stand-in for the frame
 * library's.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "lib/vars.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b8;

namespace {

struct Recorded {
	std::vector<std::string> calls; /* "what reason visible @player" */
	f32 warp[5] = {};
	s32 warppad = -1;
};
Recorded s_Rec;

// Writes one call as, say, "sight 4 0 @1": reason 4, off, made while player 1 was current. The
// player number is read at the moment of the call, so a test can see that a command switched
// players for it even though the current player is put back before the command ends.
void s_call(const char *what, u32 reason, s32 on)
{
	s_Rec.calls.push_back(std::string(what) + " " + std::to_string(reason) + " " + std::to_string(on) + " @" +
			std::to_string(g_Vars.currentplayernum));
}

} // namespace

extern "C" {
// SetUp does not reset this variable; a test that changes it has to put it back to 0 itself.
u32 var8007073c;

// The linker's --wrap option sends calls of bgunSetSightVisible to the function with this prefix,
// so the real one does not run and only the request is kept.
void __wrap_bgunSetSightVisible(u32 reason, s32 visible)
{
	s_call("sight", reason, visible);
}
void __wrap_bgunSetGunAmmoVisible(u32 reason, s32 enable)
{
	s_call("ammo", reason, enable);
}
// This call and the next carry no on/off argument, so 0 and 1 are recorded to give all four kinds
// of entry the same form.
void hudmsgsSetOff(u32 reason)
{
	s_call("hudmsgs", reason, 0);
}
void hudmsgsSetOn(u32 reason)
{
	s_call("hudmsgs", reason, 1);
}
void countdownTimerSetVisible(u32 reason, s32 visible)
{
	s_call("countdown", reason, visible);
}
void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum)
{
	// The slots follow this parameter list, not the order of the command's operands: angles in 0
	// and 1, range in 2, heights in 3 and 4.
	const f32 v[5] = {posangle, rotangle, range, height1, height2};
	std::memcpy(s_Rec.warp, v, sizeof(v));
	s_Rec.warppad = padnum;
}
}

namespace {

// Character 1 is a plain guard whose list is run; characters 2 and 3 are player bodies. An operand
// of 2 therefore addresses player 1, 3 addresses player 0, and CHRREF_SELF addresses somebody who
// is no player.
class AiPlayerCommand : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	chrdata *third = nullptr;
	player *players[2] = {};
	u8 savedOtherType = 0, savedThirdType = 0;

	void SetUp() override
	{
		s_Rec = Recorded();
		self = world.create(1, 0);
		other = world.create(2, 1);
		third = world.create(3, 2);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
		ASSERT_NE(third, nullptr);
		for (s32 i = 0; i < 2; i++) {
			// Zeroed memory is part of the set-up: the tests count on isdead, teleportstate and
			// the forced speed being 0 until a command writes them.
			players[i] = (player *)std::calloc(1, sizeof(player));
			g_Vars.players[i] = players[i];
		}
		// Character 3 is player 0's body, character 2 player 1's.
		players[0]->prop = third->prop;
		players[1]->prop = other->prop;
		// The types have to be read before the next two lines overwrite them, because TearDown
		// gives the props back to the world as they were made.
		savedOtherType = other->prop->type;
		savedThirdType = third->prop->type;
		other->prop->type = PROPTYPE_PLAYER;
		third->prop->type = PROPTYPE_PLAYER;
		g_Vars.varek = players[0];
		g_Vars.varekplayernum = 0;
		// A co-op player with number 1 is what makes this co-operative play; the partner test sets
		// the number to -1 to leave it.
		g_Vars.coop = players[1];
		g_Vars.coopplayernum = 1;
		// Player 0 is current in each test, so an effect on player 1 proves that the command
		// followed its operand and not the current player.
		setCurrentPlayerNum(0);
		g_PlayersWithControl[0] = g_PlayersWithControl[1] = 1;
		g_PlayerInvincible = 0;
	}
	void TearDown() override
	{
		other->prop->type = savedOtherType;
		third->prop->type = savedThirdType;
		// The globals let go of the player records before the loop below frees them, so none is
		// left pointing at freed memory.
		g_Vars.varek = g_Vars.coop = nullptr;
		g_Vars.coopplayernum = -1;
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayernum = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		for (player *&p : players) {
			std::free(p);
			p = nullptr;
		}
		g_PlayerInvincible = 0;
		s_Rec = Recorded();
	}

	// Runs the list from its first byte until it yields and returns the offset where it stopped.
	// That offset is how the helpers below tell which way a command went.
	u32 run(AiListBuilder &b)
	{
		self->ailist = b.registered(1305);
		self->aioffset = 0;
		chraiExecute(self, PROPTYPE_CHR);
		return self->aioffset;
	}
	bool branches(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		// A command takes 2 bytes plus its operands, a yield 2 and a label 3. For 00F8 with two
		// byte operands, falling through stops at 4 + 2 = 6; branching to label 1 stops after the
		// second yield, at 6 + 3 + 2 = 11. The operands must name label 1.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b);
		// Any other offset means that the command stepped by a wrong length or went to a wrong
		// place, which a plain false would hide.
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	// True only shows that the command advanced by its own length and the list went on; the caller
	// has to check the effect separately.
	bool steps(u16 opcode, std::initializer_list<qvtest::AiOp> ops = {})
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 past = b.size() + 2;
		b.yield().end();
		return run(b) == past;
	}
};

// [SECTION] control and warps

TEST_F(AiPlayerCommand, RevokeWithFlags6KeepsMessagesAndCountdownGrantClearsAll)
{
	// Flags 6 spare the HUD messages and the countdown, flags 0 below spare nothing. The two bits
	// are tested together, so this does not show which bit guards which.
	EXPECT_TRUE(steps(0x00e0, {b8(2), b8(6)}));
	EXPECT_EQ(s_Rec.calls, (std::vector<std::string>{"sight 4 0 @1", "ammo 2 0 @1"}));
	EXPECT_EQ(g_PlayersWithControl[1], 0);
	EXPECT_EQ(g_PlayersWithControl[0], 1) << "only the addressed player";
	EXPECT_EQ(g_Vars.currentplayernum, 0) << "the current player is put back";

	s_Rec.calls.clear();
	EXPECT_TRUE(steps(0x00e0, {b8(3), b8(0)}));
	EXPECT_EQ(s_Rec.calls,
			(std::vector<std::string>{"sight 4 0 @0", "ammo 2 0 @0", "hudmsgs 2 0 @0", "countdown 16 0 @0"}));
	EXPECT_EQ(g_PlayersWithControl[0], 0);

	s_Rec.calls.clear();
	EXPECT_TRUE(steps(0x00e1, {b8(2)}));
	EXPECT_EQ(s_Rec.calls,
			(std::vector<std::string>{"sight 4 1 @1", "ammo 2 1 @1", "hudmsgs 2 1 @1", "countdown 16 1 @1"}));
	EXPECT_EQ(g_PlayersWithControl[1], 1);

	s_Rec.calls.clear();
	EXPECT_TRUE(steps(0x00e0, {b8(CHRREF_SELF), b8(0)})) << "a guard is no player";
	EXPECT_TRUE(s_Rec.calls.empty());
}

TEST_F(AiPlayerCommand, OrbitWarpTurnsAnglesWithItsOwnConstant)
{
	// The operands arrive in another order than the warp call takes them: range 500, height -20,
	// turn angle, pad 9, height 35, position angle. 0x4000 is 16384 of 65536, a quarter turn;
	// 0xc000 read as signed is -16384.
	EXPECT_TRUE(steps(0x00f4, {b16(500), b16((u16)-20), b16(0xc000), b16(9), b16(35), b16(0x4000)}));
	// A quarter of 6.282185 is 1.570546, a quarter of 2 pi 1.570796. The comparison allows only 4
	// units in the last place, so it tells the two constants apart.
	EXPECT_FLOAT_EQ(s_Rec.warp[0], 6.282185f / 4) << "a quarter turn of 6.282185, not of 2 pi";
	EXPECT_FLOAT_EQ(s_Rec.warp[1], -6.282185f / 4) << "the turn angle is signed";
	EXPECT_FLOAT_EQ(s_Rec.warp[2], 500);
	EXPECT_FLOAT_EQ(s_Rec.warp[3], -20);
	EXPECT_FLOAT_EQ(s_Rec.warp[4], 35);
	EXPECT_EQ(s_Rec.warppad, 9);
}

/* 00F5 arms the latch from any value; 00F6 waits for exactly 2, the value only a completed warp leaves. */
TEST_F(AiPlayerCommand, WarpLatchIsArmedByF5AndAwaitedAtTwoByF6)
{
	struct Case {
		u32 before;
		u16 opcode;
		bool branch; /* 00F6: expected to branch; 00F5: expected to step past its 2 bytes */
		u32 after;
	};
	// The case with 3 shows that 00F6 tests for equality: a test for "at least 2" would branch
	// there.
	const Case cases[] = {
		{0, 0x00f5, false, 1},
		{2, 0x00f5, false, 1}, /* re-armed for the next warp */
		{0, 0x00f6, false, 0},
		{1, 0x00f6, false, 1}, /* armed, the warp not yet done */
		{2, 0x00f6, true, 2},  /* waiting does not consume the completion */
		{3, 0x00f6, false, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << c.opcode << " latch " << std::dec << c.before);
		var8007073c = c.before;
		if (c.opcode == 0x00f5) {
			EXPECT_TRUE(steps(c.opcode));
		} else {
			EXPECT_EQ(branches(c.opcode, {b8(1)}), c.branch);
		}
		EXPECT_EQ(var8007073c, c.after);
	}
	var8007073c = 0;
}

// [SECTION] movement, invincibility and tests

TEST_F(AiPlayerCommand, InvincibilityOfEitherCoopPlayerCoversBoth)
{
	EXPECT_FALSE(branches(0x00f8, {b8(3), b8(1)}));
	// The guard comes first because the flag is one for both players; once a player has set it, a
	// wrong write by the guard could not be seen.
	EXPECT_TRUE(steps(0x00f3, {b8(CHRREF_SELF)}));
	EXPECT_EQ(g_PlayerInvincible, 0) << "a guard makes nobody invincible";
	EXPECT_TRUE(steps(0x00f3, {b8(2)}));
	EXPECT_EQ(g_PlayerInvincible, 1);
	EXPECT_TRUE(branches(0x00f8, {b8(3), b8(1)})) << "the main player too";
	EXPECT_TRUE(branches(0x00f8, {b8(2), b8(1)}));
	EXPECT_FALSE(branches(0x00f8, {b8(CHRREF_SELF), b8(1)}));
}

TEST_F(AiPlayerCommand, ForcedSpeedAutoWalkTestAndKill)
{
	// The byte 0xfd is read as signed, giving -3. The two operands are x and z; y stays 0.
	EXPECT_TRUE(steps(0x00ee, {b8(2), b8((u8)-3), b8(7)}));
	EXPECT_FLOAT_EQ(players[1]->varekforcespeed.x, -3);
	EXPECT_FLOAT_EQ(players[1]->varekforcespeed.y, 0);
	EXPECT_FLOAT_EQ(players[1]->varekforcespeed.z, 7);
	EXPECT_FLOAT_EQ(players[0]->varekforcespeed.x, 0);

	const s32 tickmode = g_Vars.tickmode;
	g_Vars.tickmode = TICKMODE_AUTOWALK;
	EXPECT_FALSE(branches(0x0178, {b8(2), b8(1)})) << "still walking";
	EXPECT_TRUE(branches(0x0178, {b8(CHRREF_SELF), b8(1)})) << "no player: counts as finished";
	g_Vars.tickmode = TICKMODE_NORMAL;
	EXPECT_TRUE(branches(0x0178, {b8(2), b8(1)}));
	g_Vars.tickmode = tickmode;

	EXPECT_TRUE(branches(0x00ea, {b8(3), b8(1)}));
	EXPECT_FALSE(branches(0x00ea, {b8(2), b8(1)}));

	EXPECT_TRUE(steps(0x00fe));
	EXPECT_EQ(players[0]->isdead, 1);
	EXPECT_EQ(players[1]->isdead, 0);
}

TEST_F(AiPlayerCommand, TeleportBeginsOnTheAddressedPlayerAndEndsOnTheCurrentOne)
{
	// A start value other than 0 makes the reset visible.
	players[1]->teleporttime = 9;
	EXPECT_TRUE(steps(0x01bf, {b16(0x0123), b8(2)}));
	EXPECT_EQ(players[1]->teleportstate, 1);
	EXPECT_EQ(players[1]->teleportpad, 0x0123);
	EXPECT_EQ(players[1]->teleporttime, 0);
	EXPECT_EQ(players[0]->teleportstate, 0);
	EXPECT_FALSE(branches(0x01c0, {b8(1), b8(2)})) << "not white yet";

	// Pad 0 with a guard's chr operand: the current player's teleport ends.
	players[0]->teleportstate = 1;
	players[0]->teleporttime = 5;
	EXPECT_TRUE(steps(0x01bf, {b16(0), b8(CHRREF_SELF)}));
	EXPECT_EQ(players[0]->teleportstate, 4);
	EXPECT_EQ(players[0]->teleporttime, 0);
	EXPECT_EQ(players[1]->teleportstate, 1);

	// Player 0 enters in state 4, left by the pad 0 command above; the first test that branches
	// moves it on to 3.
	EXPECT_TRUE(branches(0x01c0, {b8(1), b8(3)}));
	EXPECT_EQ(players[0]->teleportstate, 3);
	EXPECT_TRUE(branches(0x01c0, {b8(1), b8(3)})) << "at 3 it stays white and branches again";
	EXPECT_EQ(players[0]->teleportstate, 3);
}

TEST_F(AiPlayerCommand, EarshotOfTheCurrentPlayerIsBelow3000)
{
	third->prop->pos = self->prop->pos;
	EXPECT_TRUE(branches(0x01aa, {b8(1)})) << "standing where the player stands";
	// Only x differs, so the distance is exactly the offset: 2999 branches and 3000, the limit
	// itself, does not.
	third->prop->pos.x = self->prop->pos.x + 2999;
	EXPECT_TRUE(branches(0x01aa, {b8(1)}));
	third->prop->pos.x = self->prop->pos.x + 3000;
	EXPECT_FALSE(branches(0x01aa, {b8(1)}));
}

// [SECTION] partners

TEST_F(AiPlayerCommand, PartnersSwitchOnlyToLivingPlayersInCoop)
{
	// The field holds a player number. 01B3 flips it to the other player, 01B5 sets it to the
	// player whose body the second operand names.
	self->p1p2 = 0;
	EXPECT_TRUE(steps(0x01b3, {b8(CHRREF_SELF)}));
	EXPECT_EQ(self->p1p2, 1u);
	EXPECT_TRUE(steps(0x01b3, {b8(CHRREF_SELF)}));
	EXPECT_EQ(self->p1p2, 0u);
	players[1]->isdead = 1;
	EXPECT_TRUE(steps(0x01b3, {b8(CHRREF_SELF)}));
	EXPECT_EQ(self->p1p2, 0u) << "never towards a dead player";
	EXPECT_TRUE(steps(0x01b5, {b8(CHRREF_SELF), b8(2)}));
	EXPECT_EQ(self->p1p2, 0u);
	players[1]->isdead = 0;
	EXPECT_TRUE(steps(0x01b5, {b8(CHRREF_SELF), b8(2)}));
	EXPECT_EQ(self->p1p2, 1u);
	EXPECT_TRUE(steps(0x01b5, {b8(CHRREF_SELF), b8(3)}));
	EXPECT_EQ(self->p1p2, 0u);

	// Player 1 is alive again here and p1p2 is 0, so either command would set it to 1 if the play
	// mode did not stop it.
	g_Vars.coopplayernum = -1;
	EXPECT_TRUE(steps(0x01b3, {b8(CHRREF_SELF)}));
	EXPECT_TRUE(steps(0x01b5, {b8(CHRREF_SELF), b8(2)}));
	EXPECT_EQ(self->p1p2, 0u) << "nothing outside co-operative play";
}

} // namespace
