// The network half of the cutscene state: the server's mask of players in
// the game state and a client's skip request, against the real session
// records.
#include <gtest/gtest.h>
#include <string.h>

#include "game/player.h"
#include "lib/vars.h"
#include "net.h"
#include "player_table.h"

namespace {
// Checks which players the server's cutscene mask holds and when a client sends a skip request.
// The tests fill g_NetClients by hand, and a replacement for the message writer records calls in
// these two variables instead of building a message. The client test resets the count itself, and
// TearDown clears the session globals so that no fake client reaches the next test.
s32 s_SkipWrites;
s32 s_SkipPlayer;
} // namespace

// The protocol's skip message, as a recorder.
extern "C" u32 __wrap_netmsgClcCutsceneSkipWrite(netbuf *dst, u8 playernum)
{
	EXPECT_EQ(&g_NetMsgRel, dst) << "the reliable channel";
	s_SkipWrites++;
	s_SkipPlayer = playernum;
	return 0;
}

class PlayerCutsceneNetTest : public qvtest::PlayerTableTest {
protected:
	void TearDown() override
	{
		// The records are global, so they are emptied before the base fixture tears down its
		// players.
		for (netclient &cl : g_NetClients) {
			cl.state = CLSTATE_DISCONNECTED;
			cl.flags = 0;
			cl.playernum = 0;
		}
		g_NetGameMode = 0;
		g_NetMaxClients = 0;
		g_NetLocalClient = nullptr;
		PlayerTableTest::TearDown();
	}

	static void client(s32 slot, u32 state, u32 flags, u8 playernum)
	{
		g_NetClients[slot].state = state;
		g_NetClients[slot].flags = flags;
		g_NetClients[slot].playernum = playernum;
	}
};

TEST_F(PlayerCutsceneNetTest, ServerMaskHoldsClientsInTheGameState)
{
	allocate({.count = 4, .netmode = 1});
	setCurrentPlayerNum(0);
	g_NetMaxClients = 8;
	// Slots 0 and 3 give bits 0 and 3, hence 0x09. Slot 1 is still in the lobby, slot 2 carries
	// flag 0x04, and slot 4 has player number 9, which is out of range.
	client(0, CLSTATE_GAME, 0, 0);
	client(1, CLSTATE_LOBBY, 0, 1);
	client(2, CLSTATE_GAME, 0x04, 2);
	client(3, CLSTATE_GAME, 0, 3);
	client(4, CLSTATE_GAME, 0, 9);

	struct Case {
		s32 netmode;
		u8 gamemode;
		u32 want;
	} cases[] = {
		{1, 1, 0x09},
		{1, 2, 0x09},
		{1, 0, 0x01}, // a plain match: the current player only
		{2, 1, 0x01}, // a client
	};
	for (const Case &c : cases) {
		g_NetMode = c.netmode;
		g_NetGameMode = c.gamemode;
		EXPECT_EQ(c.want, playerBuildCutsceneNetworkMask()) << c.netmode << "/" << (s32)c.gamemode;
	}

	g_NetMode = 1;
	g_NetGameMode = 1;
	client(0, CLSTATE_LOBBY, 0, 0);
	client(3, CLSTATE_LOBBY, 0, 3);
	// Player 2 gives 1 << 2, which is 0x04.
	setCurrentPlayerNum(2);
	EXPECT_EQ(0x04u, playerBuildCutsceneNetworkMask()) << "no client in the game: the current player's bit";
}

TEST_F(PlayerCutsceneNetTest, ClientSkipOnlySends)
{
	allocate({.count = 1, .netmode = 2});
	g_NetLocalClient = &g_NetClients[0];
	client(0, CLSTATE_GAME, 0, 0);
	s_SkipWrites = 0;

	playerSendCutsceneSkipRequest(0);
	EXPECT_EQ(1, s_SkipWrites);
	EXPECT_EQ(0, s_SkipPlayer);
	EXPECT_EQ(0, playerCutsceneSkipRequested(0)) << "the local flag stays clear";

	playerSendCutsceneSkipRequest(12);
	// The recorded player was 0 already; the total of 2 at the end proves that this call sent as
	// well.
	EXPECT_EQ(0, s_SkipPlayer) << "out of range sends player 0";

	client(0, CLSTATE_LOBBY, 0, 0);
	playerSendCutsceneSkipRequest(0);
	g_NetMode = 0;
	client(0, CLSTATE_GAME, 0, 0);
	playerSendCutsceneSkipRequest(0);
	EXPECT_EQ(2, s_SkipWrites) << "nothing sent outside the game state or offline";
}
