// Player numbers at a stage start and the server's preserved players:
// numbering on both sides, the match player records filled from settings,
// the preservation's timeout, the cookie checks and the restore.
#include <gtest/gtest.h>

#include <string.h>

#include "bootsvc.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "netplayers.h"

namespace {

// Sets up the global network state for one case and clears it afterwards. The preserved players
// and the player configs are emptied along with the records, since numbering and restoring write
// to them.
struct Server {
	explicit Server(s32 mode = NETMODE_SERVER)
	{
		netClientResetAll();
		netServerPreservedClear();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		g_NetMode = mode;
		g_NetMaxClients = 32;
		// The preservation case counts its timeout from this tick.
		g_NetTick = 1000;
	}
	~Server()
	{
		netServerPreservedClear();
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
	}
	// Fills in a slot as if a client held it. Only the state and the name are set; a case that
	// needs a player number, team or cookie sets it on the returned record.
	netclient *client(s32 slot, const char *name, u32 state)
	{
		netclient *cl = &g_NetClients[slot];
		cl->state = state;
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", name);
		return cl;
	}
};

const u8 kCookie[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

} // namespace

// Slots 0, 2 and 5 are in the game and become players 0, 1 and 2: the gaps use up no numbers. A
// remote record is then tied to the config of its number, and the config points back to the
// record.
TEST(NetPlayers, ServerNumbersThePlayingRecordsInSlotOrderAndFillsRemoteConfigs)
{
	Server s;
	g_NetLocalClient = s.client(0, "host", CLSTATE_GAME);
	s.client(1, "gone", CLSTATE_AUTH);
	netclient *bob = s.client(2, "bob", CLSTATE_GAME);
	netclient *stays = s.client(3, "stays", CLSTATE_LOBBY);
	// A value the numbering would not give out here, so a record that was wrongly numbered would
	// show.
	stays->playernum = 6;
	s.client(5, "eve", CLSTATE_GAME);
	bob->settings.options = 0x0812;
	g_PlayerConfigsArray[0].options = 0x0800;
	LogMark log;
	netPlayersAllocate();
	EXPECT_EQ(g_NetClients[0].playernum, 0);
	EXPECT_EQ(bob->playernum, 1);
	EXPECT_EQ(g_NetClients[5].playernum, 2);
	EXPECT_EQ(stays->playernum, 6) << "a record left in the lobby is not numbered";
	EXPECT_EQ(stays->config, nullptr);
	EXPECT_EQ(bob->config, &g_PlayerConfigsArray[1]);
	EXPECT_EQ(g_PlayerConfigsArray[1].client, bob);
	// The config's copy of the name ends in a newline that the settings name does not have.
	EXPECT_STREQ(g_PlayerConfigsArray[1].base.name, "bob\n");
	EXPECT_EQ(g_PlayerConfigsArray[1].options, 0x4801) << "host's 0x0800, 0x0012 cleared, 0x4001 set";
	EXPECT_EQ(g_PlayerConfigsArray[1].controlmode, 9);
	EXPECT_EQ(g_PlayerConfigsArray[1].handicap, 0x80);
	EXPECT_EQ(log.count("NET: allocated playernum="), 3u);
}

// On a client the local player has to be number 0, so the two records trade: the local one goes
// from 3 to 0 and the host from 0 to 3. The configs follow the new numbers.
TEST(NetPlayers, ClientIsPlayerZeroAndTheHostTakesItsServerNumber)
{
	Server s(NETMODE_CLIENT);
	s.client(0, "host", CLSTATE_GAME);
	g_NetLocalClient = s.client(3, "me", CLSTATE_GAME);
	g_NetLocalClient->playernum = 3;
	g_NetClients[0].playernum = 0;
	netPlayersAllocate();
	EXPECT_EQ(g_NetLocalClient->playernum, 0);
	EXPECT_EQ(g_NetClients[0].playernum, 3);
	EXPECT_EQ(g_NetClients[0].config, &g_PlayerConfigsArray[3]);
}

// Numbers run on past the eight player configs. The ninth record gets number 8 but neither config
// nor player, so code using a numbered record must still expect null there.
TEST(NetPlayers, MoreThanEightRecordsLeaveTheNinthWithoutAPlayer)
{
	Server s;
	for (s32 i = 0; i < 9; i++) {
		s.client(i, "p", CLSTATE_GAME);
	}
	netPlayersAllocate();
	EXPECT_EQ(g_NetClients[8].playernum, 8);
	EXPECT_EQ(g_NetClients[8].config, nullptr);
	EXPECT_EQ(g_NetClients[8].player, nullptr);
	EXPECT_EQ(g_NetClients[7].config, &g_PlayerConfigsArray[7]);
}

TEST(NetPreserved, KeptForEighteenThousandTicksCheckedEvery600)
{
	Server s;
	netclient *cl = s.client(4, "Ann", CLSTATE_GAME);
	cl->playernum = 2;
	// The points are what the log line reports as kills.
	g_PlayerConfigsArray[2].base.numpoints = 5;
	g_PlayerConfigsArray[2].base.numdeaths = 3;
	LogMark log;
	netServerPreservePlayer(cl);
	EXPECT_EQ(log.count("NET: preserved player Ann (playernum 2, 5 kills, 3 deaths)"), 1u);
	struct Step {
		u32 tick;
		bool kept;
	};
	// Preserved at tick 1000, the player is due at 19000, but the check runs only on multiples of
	// 600. At 18600 it is too early, 19199 is past due but not a check tick, and 19200 (32 * 600)
	// removes the entry.
	const Step steps[] = {{18600, true}, {19199, true}, {19200, false}};
	for (const Step &st : steps) {
		g_NetTick = st.tick;
		// The timeout has no call of its own here; it runs as part of the send schedule.
		netSendSchedule();
		EXPECT_EQ(netServerHasPreserved() != 0, st.kept) << st.tick;
	}
	EXPECT_EQ(log.count("NET: preserved player Ann timed out"), 1u);

	s.client(9, "", CLSTATE_GAME);
	netServerPreservePlayer(&g_NetClients[9]);
	netclient *far = s.client(10, "far", CLSTATE_GAME);
	// Only eight configs exist, so number 9 stands for a client that never had a player.
	far->playernum = 9;
	netServerPreservePlayer(far);
	EXPECT_EQ(g_NetNumPreserved, 0) << "a nameless record or one without a player is not kept";
}

TEST(NetPreserved, CookieMustMatchInAllBytesAndRestoreGivesTheSlotBack)
{
	Server s;
	netclient *cl = s.client(4, "Ann", CLSTATE_GAME);
	cl->playernum = 3;
	cl->settings.team = 1;
	memcpy(cl->auth_cookie, kCookie, 16);
	g_PlayerConfigsArray[3].base.killcounts[0] = 7;
	g_PlayerConfigsArray[3].base.numpoints = 4;
	netServerPreservePlayer(cl);
	// Preserving again must overwrite the entry, or one player would fill several places.
	netServerPreservePlayer(cl);
	EXPECT_EQ(g_NetNumPreserved, 1) << "the same name reuses its entry";
	// Wipes the live config, so the scores checked after the restore can only come from the
	// preserved copy.
	memset(&g_PlayerConfigsArray[3], 0, sizeof(g_PlayerConfigsArray[3]));

	u8 wrongLast[16];
	memcpy(wrongLast, kCookie, 16);
	// Differs from the right cookie only in the last byte, which a comparison that stops early
	// would miss.
	wrongLast[15] ^= 1;
	const u8 zero[16] = {};
	struct Case {
		const char *name;
		const u8 *cookie;
		bool found;
	};
	// The name matches without regard to case, but the cookie must match as well; a null cookie
	// finds nothing.
	const Case cases[] = {
		{"ann", kCookie, true}, {"Ann", wrongLast, false}, {"Ann", zero, false}, {"Ann", nullptr, false},
		{"", kCookie, false}, {"Bob", kCookie, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(netServerFindPreservedByCookie(c.name, c.cookie) != nullptr, c.found) << c.name;
	}
	// The lookup by name alone asks for no cookie, so it does not prove who is coming back.
	EXPECT_NE(netServerFindPreserved("ANN"), nullptr);

	// The player returns in slot 6 instead of 4. The number, team and scores belong to the
	// preserved entry and not to the slot, and the restore also lifts the record from the lobby
	// into the game.
	netclient *back = s.client(6, "Ann", CLSTATE_LOBBY);
	LogMark log;
	netServerRestorePreserved(back, netServerFindPreservedByCookie("Ann", kCookie));
	EXPECT_EQ(back->playernum, 3);
	EXPECT_EQ(back->settings.team, 1);
	EXPECT_EQ(back->state, (u32)CLSTATE_GAME);
	EXPECT_EQ(back->config, &g_PlayerConfigsArray[3]);
	EXPECT_EQ(g_PlayerConfigsArray[3].base.killcounts[0], 7);
	EXPECT_EQ(g_PlayerConfigsArray[3].base.numpoints, 4);
	// A restore uses the entry up, so it cannot be claimed a second time.
	EXPECT_EQ(g_NetNumPreserved, 0);
	EXPECT_EQ(netServerFindPreserved("Ann"), nullptr);
	EXPECT_EQ(log.count("NET: restored player Ann to playernum 3"), 1u);
}

namespace {
// At file scope, so that the clock lambda can read it without a capture.
u32 s_FakeMs;
}

TEST(NetReconnectCookie, KeptPerServerUntilItExpiresOrIsForgotten)
{
	u32 (*saved)(void) = g_NetMsClock;
	g_NetMsClock = [] { return s_FakeMs; };
	struct Case {
		const char *what;
		u32 host;
		u16 port;
		u32 laterMs;
		bool forget;
		bool restored;
	};
	// The limit itself still counts as in time; one millisecond more does not. Host and port must
	// both match.
	const Case cases[] = {
		{"same server soon", 0x0100007f, 41000, 1000, false, true},
		{"same server at the limit", 0x0100007f, 41000, NET_KEPT_COOKIE_MS, false, true},
		{"expired", 0x0100007f, 41000, NET_KEPT_COOKIE_MS + 1, false, false},
		{"another port", 0x0100007f, 41001, 1000, false, false},
		{"another host", 0x0200007f, 41000, 1000, false, false},
		{"forgotten after a requested disconnect", 0x0100007f, 41000, 1000, true, false},
	};
	for (const Case &c : cases) {
		s_FakeMs = 5000;
		netmsgClcAuthStoreCookie(kCookie);
		netClientKeepCookie(0x0100007f, 41000);
		// Dropping the live cookie after keeping it means that only a successful restore can make
		// the comparison below succeed.
		netmsgClcAuthClearCookie();
		if (c.forget) {
			netClientForgetKeptCookie();
		}
		s_FakeMs += c.laterMs;
		EXPECT_EQ(netClientRestoreKeptCookie(c.host, c.port) != 0, c.restored) << c.what;
		EXPECT_EQ(memcmp(netmsgClcAuthStoredCookie(), kCookie, 16) == 0, c.restored) << c.what;
		// Both copies are dropped, so no row can succeed on what the row before it left.
		netClientForgetKeptCookie();
		netmsgClcAuthClearCookie();
	}
	// The loop ended with the live cookie cleared, so there is nothing to keep and a matching
	// server gets nothing back.
	netClientKeepCookie(0x0100007f, 41000);
	EXPECT_EQ(netClientRestoreKeptCookie(0x0100007f, 41000), 0) << "no cookie held, nothing kept";
	g_NetMsClock = saved;
}

TEST(NetPlayers, TheMatchSeesOnlyTheRecordsTheLaunchChose)
{
	Server s;
	s.client(0, "peer", CLSTATE_LOBBY);
	s.client(1, "a", CLSTATE_GAME);
	s.client(2, "b", CLSTATE_GAME);
	EXPECT_EQ(mpNetMaxClients(), 32);
	EXPECT_EQ(mpNetClientState(0), 0) << "a decliner left in the lobby takes no part";
	EXPECT_EQ(mpNetClientState(1), CLSTATE_GAME);
	EXPECT_EQ(mpNetClientState(32), 0);
	// With nobody in the game state any more, the records in the lobby count again, including slot
	// 0, which was hidden a moment ago.
	g_NetClients[1].state = g_NetClients[2].state = CLSTATE_LOBBY;
	EXPECT_EQ(mpNetClientState(0), CLSTATE_LOBBY) << "before any choice the lobby is the set";
	// The match reads these records only on the server; a client sees a maximum of 0 and no
	// states.
	g_NetMode = NETMODE_CLIENT;
	EXPECT_EQ(mpNetMaxClients(), 0);
	EXPECT_EQ(mpNetClientState(0), 0);
}

// The swap goes by the server's number and not by the slot. Slot 0 stayed in the lobby, so slot 1
// holds number 0 and is the one that trades with the local record.
TEST(NetPlayers, OnADedicatedServersClientTheRecordNumberedZeroSwapsNotSlotZero)
{
	Server s(NETMODE_CLIENT);
	s.client(0, "peer", CLSTATE_LOBBY); /* declined: slot 0 but not playing */
	s.client(1, "a", CLSTATE_GAME);
	g_NetLocalClient = s.client(2, "b", CLSTATE_GAME);
	g_NetClients[1].playernum = 0;
	g_NetLocalClient->playernum = 1;
	netPlayersAllocate();
	EXPECT_EQ(g_NetLocalClient->playernum, 0);
	EXPECT_EQ(g_NetClients[1].playernum, 1) << "a, the server's player 0, takes b's number";
	EXPECT_EQ(g_NetClients[0].config, nullptr) << "the lobby record stays out";
	// Still finds the server's player 0 after the swap has given that record number 1.
	EXPECT_EQ(netClientServerPlayerZero(), &g_NetClients[1]);
	/* The server's numbers in b's: 0 and 1 trade places, every other number (simulants') stands. */
	const s32 local[] = {1, 0, 2, 4};
	for (s32 n = 0; n < 4; n++) {
		// The last round asks for number 4 instead of 3, matching the last entry of the table.
		EXPECT_EQ(netLocalPlayerSlot(n == 3 ? 4 : n), local[n]) << n;
	}
	EXPECT_EQ(g_NetClients[1].config, &g_PlayerConfigsArray[1]);
	EXPECT_EQ(g_NetLocalClient->config, &g_PlayerConfigsArray[0]);
}
