// The stage start: SVC_STAGE_START's bytes against python, the client's
// reading of it with each refusal, the one start per launch on the server
// with the dedicated server's ready deadline, the seed latch and the
// numbering of props with the client's swap.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "audio.h"
#include "bootsvc.h"
#include "game/gamefile.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "identity.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "manifest.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_test_util.h"
#include "netplayers.h"
#include "qvmain.h"

namespace {

/* A server with the host in slot 0 and bob in slot 2, both in game, and a
 * session catalog of the arena, a body and a head. */
struct Match {
	// Every value set here that reaches the wire appears again as a literal in kPython, so a
	// change to one must be made in both. The catalog is filled before the session catalog is
	// built, because the manifest names its ids.
	Match()
	{
		assetCatalogInit();
		assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
		assetCatalogRegister("test:body", ASSET_BODY);
		assetCatalogRegister("test:head", ASSET_HEAD);
		matchConfigInit();
		netClientResetAll();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		/* A listen host names itself from the identity, else the loaded agent: neither here (an earlier case in the
		 * process may have read an identity), so the host keeps the name player() gives it. */
		identityResetForTest();
		memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
		mpClearAllParticipants();
		// No launch is pending after this, which OneStartPerLaunchAndTheDedicatedDeadline counts
		// on when its first call must send nothing.
		netStageStartReset();
		g_NetMode = NETMODE_SERVER;
		g_NetMaxClients = 32;
		g_NetGameMode = 0;
		g_NetTick = 1000;
		g_NetMatchSeed = 7;
		// The eight bytes all differ, so a swapped byte order or a truncated seed shows up in the
		// byte comparison.
		g_RngSeed = 0x1122334455667788ull;
		g_Rng2Seed = 0x99;
		g_AudioModTrackId[0] = '\0';
		g_MpSetup = mpsetup{};
		snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "test:arena");
		g_MpSetup.scorelimit = 9;
		g_MpSetup.timelimit = 60;
		g_MpSetup.teamscorelimit = 400;
		g_MpSetup.options = 0x200000;
		g_MatchConfig.spawn_weapon_id[0] = '\0';
		g_MatchConfig.spawnWeaponMode = 1;
		g_MatchConfig.spawnWeaponNum = 255;
		// The order of the entries fixes the session references: arena 1, body 2, head 3. These
		// numbers, not the ids, are what the message carries for the stage and for bob's body and
		// head.
		match_manifest_t m{};
		manifestAddEntry(&m, "test:arena", MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
		manifestAddEntry(&m, "test:body", MANIFEST_TYPE_BODY, 1);
		manifestAddEntry(&m, "test:head", MANIFEST_TYPE_HEAD, 1);
		sessionCatalogBuild(&m);
		manifestFree(&m);
		// The host gets no body or head id, so both of its references go out as 0.
		player("host", 0, 0)->settings.team = 0;
		// Slot 2 and player number 1 differ on purpose: a writer or reader that mixed up client id
		// and player number would pass with the host, where both are 0, but not with bob.
		netclient *bob = player("bob", 2, 1);
		snprintf(bob->settings.body_id, 64, "test:body");
		snprintf(bob->settings.head_id, 64, "test:head");
		bob->settings.team = 1;
		bob->settings.options = 0x12;
		g_NetLocalClient = &g_NetClients[0];
	}
	// g_NetDedicated and g_NetRngLatch are changed by single tests and not set by the constructor,
	// so they have to be put back here or they would carry over into the next case.
	~Match()
	{
		sessionCatalogTeardown();
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
		g_NetDedicated = 0;
		g_NetRngLatch = 0;
		assetCatalogClear();
	}
	// Fills only what the message needs for one client. The handicap is stored by player number
	// and not by slot, so bob's 0x80 goes to entry 1 although his record is in slot 2.
	netclient *player(const char *name, s32 slot, u8 num)
	{
		netclient *cl = &g_NetClients[slot];
		cl->state = CLSTATE_GAME;
		cl->playernum = num;
		cl->settings.fovy = 60.0f;
		cl->settings.fovzoommult = 1.0f;
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", name);
		g_PlayerConfigsArray[num].handicap = 0x80;
		return cl;
	}
	// Writes the stage start from the current globals and cuts the buffer down to the bytes
	// written. The message id is the first byte of the result.
	std::vector<u8> write()
	{
		std::vector<u8> data(4096);
		netbuf b{data.data(), (u32)data.size(), 0, 0, 0};
		EXPECT_EQ(netmsgSvcStageStartWrite(&b), 0u);
		data.resize(b.wp);
		return data;
	}
};

// Strings go out as a 16-bit length that counts the terminator, then the bytes: "bob" is 4 and
// four bytes, an empty string is 1 and a single zero. The byte before the two player records is
// the client count, 2. Each record is 18 fixed bytes plus the name, so the host takes 25 and bob
// 24.
const char *const kPython =
	"struct.pack('<BIQQIHBH12sBBHQI', 16, 1000, 0x1122334455667788, 0x99, 7, 1, 0, 12, b'base:combat\\\\0', 9, 60, 400,"
	" 0, 0x200000) + struct.pack('<6H', 0, 0, 0, 0, 0, 0) + struct.pack('<H1sBBH1sB', 1, b'\\\\0', 1, 255, 1, b'\\\\0', 2)"
	" + struct.pack('<BBBHBHHffH5s', 0, 0, 0, 0, 128, 0, 0, 60.0, 1.0, 5, b'host\\\\0')"
	" + struct.pack('<BBBHBHHffH4s', 2, 1, 1, 0x12, 128, 2, 3, 60.0, 1.0, 4, b'bob\\\\0')";

/* Reads a stage start as client slot 3 of a fresh client session. */
u32 readAsClient(std::vector<u8> bytes)
{
	// Server and client share one process and one set of globals, so the roster is closed first.
	// Whatever slots are in game afterwards were put there by the message. Slot 0 stands for the
	// server's connection.
	g_NetMode = NETMODE_CLIENT;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		g_NetClients[i].state = CLSTATE_DISCONNECTED;
	}
	g_NetClients[0].state = CLSTATE_LOBBY;
	g_NetLocalClient = &g_NetClients[3];
	g_NetLocalClient->state = CLSTATE_LOBBY;
	netbuf b;
	// The reader expects the message id to be consumed already, hence the start at byte 1. The
	// buffer is read in place, so the vector has to live until the read returns.
	netbufStartReadData(&b, bytes.data() + 1, (u32)bytes.size() - 1);
	return netmsgSvcStageStartRead(&b, &g_NetClients[0]);
}

} // namespace

TEST(NetStageStart, WriterEqualsPythonAndTheClientTakesTheMatch)
{
	Match s;
	const std::vector<u8> bytes = s.write();
	EXPECT_EQ(nettest::hex(bytes.data(), (u32)bytes.size()), nettest::python(kPython));

	LogMark log;
	// The client's own record is bob's slot in this roster.
	std::vector<u8> mine = bytes;
	EXPECT_EQ(readAsClient(mine), 0u);
	EXPECT_EQ(log.count("MATCH-START: stage_session=1 resolved to stagenum=0x22"), 1u);
	EXPECT_EQ(g_MpSetup.stagenum, 0x22);
	EXPECT_EQ(g_NetRngLatch, 1);
	EXPECT_EQ(g_NetRngSeeds[0], 0x1122334455667788ull);
	EXPECT_EQ(g_NetClients[2].state, (u32)CLSTATE_GAME);
	EXPECT_STREQ(g_NetClients[2].settings.body_id, "test:body");
	EXPECT_STREQ(g_NetClients[2].settings.name, "bob");
	EXPECT_EQ(g_NetNumClients, 2);
	EXPECT_EQ(log.count("NET: sending CLC_STAGE_READY"), 1u);

	// The fixture already gave g_RngSeed the expected value, so it is spoiled first; only a copy
	// from the latch can bring it back.
	g_RngSeed = 1;
	netClientSyncRng();
	EXPECT_EQ(g_RngSeed, 0x1122334455667788ull) << "the level reset takes the latched seeds";
	EXPECT_EQ(g_Rng2Seed, 0x99u);
	EXPECT_EQ(g_NetRngLatch, 0);
}

TEST(NetStageStart, ClientRefusesEachBadField)
{
	Match s;
	const std::vector<u8> good = s.write();
	// Message id 1, tick 4, two seeds of 8 and the match seed of 4 put the stage reference at byte
	// 25 and the mode at 27. The reference is little-endian with a high byte of 0, so patching its
	// low byte alone gives 0 or 99.
	const size_t stageAt = 1 + 4 + 8 + 8 + 4, modeAt = stageAt + 2;
	// Counted from the end, since the strings before it vary in length: two records of 18 fixed
	// bytes plus 7 and 6 for the names make 49, and the count is the byte before them, size - 50.
	const size_t numAt = good.size() - (2 * (1 + 1 + 1 + 2 + 1 + 2 + 2 + 4 + 4) + 7 + 6) - 1;
	// Bob's record is the last 24 bytes and starts with his client id, so his player number is at
	// size - 23.
	const size_t secondNumAt = good.size() - (1 + 1 + 2 + 1 + 2 + 2 + 4 + 4 + 6);
	struct Case {
		const char *what;
		size_t at;
		u8 value;
		size_t cut;
		const char *logged;
	};
	const Case cases[] = {
		{"reference 0", stageAt, 0, 0, "MATCH-START: WARNING stage_session is 0 — aborting"},
		{"unknown reference", stageAt, 99, 0, "NET: SVC_STAGE unknown stage session 99"},
		{"mode 3", modeAt, 3, 0, "NET: SVC_STAGE invalid gamemode=3"},
		{"34 clients", numAt, 34, 0, "NET: malformed SVC_STAGE from server"},
		{"player 8", secondNumAt, 8, 0, "NET: SVC_STAGE invalid playernum 8"},
		{"missing name", 0, 0, 3, "NET: malformed SVC_STAGE from server"},
	};
	ASSERT_EQ(good[numAt], 2) << "the fixture's offsets";
	ASSERT_EQ(good[secondNumAt], 1);
	for (const Case &c : cases) {
		std::vector<u8> bytes = good;
		// Offset 0 means no byte is patched. The missing name case only cuts 3 bytes, which leaves
		// a name length of 4 with one byte behind it.
		if (c.at) {
			bytes[c.at] = c.value;
		}
		bytes.resize(bytes.size() - c.cut);
		g_NetRngLatch = 0;
		LogMark log;
		EXPECT_NE(readAsClient(bytes), 0u) << c.what;
		EXPECT_EQ(log.count(c.logged), 1u) << c.what;
		EXPECT_EQ(log.count("NET: sending CLC_STAGE_READY"), 0u) << c.what;
		g_NetMode = NETMODE_SERVER;
	}
}

TEST(NetStageStart, OneStartPerLaunchAndTheDedicatedDeadline)
{
	Match s;
	g_NetDedicated = 1;
	// A dedicated server has no player of its own, so there is no local client.
	g_NetLocalClient = nullptr;
	LogMark log;
	netServerStageStart();
	EXPECT_EQ(log.count("NET: === STAGE START ==="), 0u) << "no launch, no start";
	// The mark stands for one launch and the first start uses it up, so the second call below
	// sends nothing.
	netServerStageStartMark();
	netServerStageStart();
	netServerStageStart();
	EXPECT_EQ(log.count("NET: === STAGE START ==="), 1u);
	EXPECT_EQ(log.count("NET: SVC_STAGE_START sent, resync flags=0x7"), 1u);
	// 300 ticks after the fixture's tick of 1000.
	EXPECT_EQ(g_NetStageReadyDeadline, 1300);
	// The start replaces the fixture's match seed of 7 with both halves of the random seed and the
	// tick folded together: 0x55667788 ^ 0x11223344 is 0x444444CC, and with 1000 (0x3E8) it
	// becomes 0x44444724.
	EXPECT_EQ(g_NetMatchSeed, (u32)(0x1122334455667788ull ^ (0x1122334455667788ull >> 32) ^ 1000));

	g_MpSetup.stage_id[0] = '\0';
	netServerStageStartMark();
	// A fresh mark counts only lines logged from here on; the first one would still see the start
	// above.
	LogMark empty;
	netServerStageStart();
	EXPECT_EQ(empty.count("MATCHSTART.DIAG: BAILED reason=empty_stage_id"), 1u);
	EXPECT_EQ(empty.count("NET: === STAGE START ==="), 0u) << "an empty stage id ends the start";
}

TEST(NetStageStart, ALobbyRecordTheLaunchLeftBehindStaysInTheLobby)
{
	Match s;
	// Slots 0 and 2 are in game, so the launch has chosen its players and a record still in the
	// lobby is not pulled in.
	g_NetClients[5].state = CLSTATE_LOBBY; /* declined the gate */
	snprintf(g_NetClients[5].settings.name, sizeof(g_NetClients[5].settings.name), "peer");
	LogMark log;
	netServerStageStartMark();
	netServerStageStart();
	EXPECT_EQ(g_NetClients[5].state, (u32)CLSTATE_LOBBY);
	EXPECT_EQ(log.count("scenario=0 clients=2"), 1u);

	/* With nobody chosen (a listen host's own start) the lobby records play. */
	for (s32 i : {0, 2}) {
		g_NetClients[i].state = CLSTATE_LOBBY;
	}
	netServerStageStartMark();
	netServerStageStart();
	EXPECT_EQ(g_NetClients[5].state, (u32)CLSTATE_GAME);
	EXPECT_EQ(log.count("scenario=0 clients=3"), 1u);
}

TEST(NetSyncIds, PropsNumberedByIndexAndTheClientSwapsWithSlotZero)
{
	Match s;
	prop props[6] = {};
	player me{}, host{};
	g_Vars.props = props;
	g_Vars.maxprops = 6;
	// The active chain runs 1, 4, 2 and ends at the head of the paused list. Props 0, 3 and 5 are
	// on neither list and get no number.
	g_Vars.activeprops = &props[1];
	props[1].next = &props[4];
	props[4].next = &props[2];
	g_Vars.pausedprops = &props[2];
	me.prop = &props[4];
	host.prop = &props[2];
	g_NetMode = NETMODE_CLIENT;
	g_NetLocalClient = &g_NetClients[3];
	/* The server's player 3 is this client; its player 0 (the host) takes 3 here. */
	g_NetLocalClient->state = CLSTATE_GAME;
	g_NetLocalClient->playernum = 3;
	// Bob has player number 1, and this test provides players 0 and 3 only.
	g_NetClients[2].state = CLSTATE_DISCONNECTED;
	g_Vars.players[0] = &me;
	g_Vars.players[3] = &host;
	netPlayersAllocate();
	ASSERT_EQ(g_NetLocalClient->player, &me);
	ASSERT_EQ(g_NetClients[0].player, &host);
	g_StageNum = 0x22;
	LogMark log;
	// A prop's number is its index plus one, so props 1, 2 and 4 get 2, 3 and 5. Then the local
	// player's prop (4) and the host's (2) trade theirs, giving 3 and 5, to match the server,
	// where the two players sit in each other's places.
	netSyncIdsAllocate();
	EXPECT_EQ(props[1].syncid, 2u);
	EXPECT_EQ(props[4].syncid, 3u) << "swapped with the host's prop";
	EXPECT_EQ(props[2].syncid, 5u);
	EXPECT_EQ(props[0].syncid, 0u);
	EXPECT_EQ(g_NetNextSyncId, 6u);
	EXPECT_EQ(log.count("NET: last initial syncid: 5"), 1u);
	EXPECT_EQ(netSyncIdFind(3), &props[4]);
	props[4].syncid = 9;
	EXPECT_EQ(netSyncIdFind(9), &props[4]) << "a stale map slot falls back to the scan";
	// Unnumbered props hold 0, so a plain scan for 0 would hit props[0]; the lookup must treat 0
	// as no prop.
	EXPECT_EQ(netSyncIdFind(0), nullptr);

	g_StageNum = 0x26;
	netSyncIdsAllocate();
	EXPECT_EQ(g_NetNextSyncId, 1u) << "the lobby stage is not numbered";
	// The props and players are locals that are gone before Match is destroyed, so each global
	// that points at them is cleared first.
	g_Vars.props = nullptr;
	g_Vars.activeprops = g_Vars.pausedprops = nullptr;
	g_NetClients[0].player = nullptr;
	g_NetLocalClient->player = nullptr;
	g_Vars.players[0] = g_Vars.players[3] = nullptr;
}

TEST(NetCoopStageStart, TheLaunchSetsTheMissionAndTheLevelResetSendsOneCoopStart)
{
	Match s;
	assetCatalogRegisterMap("test:mission", 0x30, "");
	match_manifest_t m{};
	// The first three ids keep their order so that bob's body and head stay references 2 and 3;
	// the mission becomes 4, the stage reference in the expected bytes.
	for (const char *id : {"test:arena", "test:body", "test:head", "test:mission"}) {
		manifestAddEntry(&m, id, MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
	}
	sessionCatalogBuild(&m);
	manifestFree(&m);
	g_NetGameMode = 1;
	g_NetCoopFriendlyFire = 1;
	g_NetCoopRadar = 0;
	g_NetClients[5].state = CLSTATE_LOBBY; /* left behind by the launch: not a player */
	LogMark log;
	netServerCoopStageStart(0x30, 0x82);
	EXPECT_EQ(g_MissionConfig.stagenum, 0x30);
	EXPECT_STREQ(g_MissionConfig.stage_id, "test:mission");
	EXPECT_EQ(g_MissionConfig.difficulty, 2) << "the low seven bits";
	EXPECT_EQ(g_MissionConfig.iscoop, 1);
	EXPECT_EQ(g_MissionConfig.isanti, 0);
	EXPECT_EQ(g_Vars.coopplayernum, 1);
	EXPECT_EQ(g_Vars.antiplayernum, -1);
	EXPECT_EQ(log.count("GAMELOOP.COOP: server start coop stage=0x30 clients=2 coopplayernum=1"), 1u);
	EXPECT_EQ(g_MainChangeToStageNum, 0x30);
	EXPECT_EQ(g_NetPendingResyncFlags, 0x0A);
	EXPECT_EQ(log.count("NET: starting co-op stage"), 0u) << "the message waits for the level reset";

	// The co-op start arms this by itself, without a separate mark, and the second call again
	// sends nothing.
	netServerStageStart();
	netServerStageStart();
	EXPECT_EQ(log.count("NET: starting co-op stage 0x30 difficulty 2 with 2 players"), 1u);
	EXPECT_EQ(log.count("NET: === STAGE START ==="), 0u);
	EXPECT_EQ(log.count("NET: SVC_STAGE_START sent, resync flags=0xa"), 1u);
	// In mode 1 the writer uses the shorter co-op layout: the mode is followed by difficulty 2,
	// friendly fire 1 and radar 0, with no arena id, limits or weapons. The player records are the
	// same as in a combat match.
	const std::vector<u8> bytes = s.write();
	const std::string py = "struct.pack('<BIQQIHBBBBB', 16, 1000, 0x1122334455667788, 0x99, (0x1122334455667788 ^ "
		"(0x1122334455667788 >> 32) ^ 1000) & 0xffffffff, 4, 1, 2, 1, 0, 255) + struct.pack('<B', 2)"
		" + struct.pack('<BBBHBHHffH5s', 0, 0, 0, 0, 128, 0, 0, 60.0, 1.0, 5, b'host\\\\0')"
		" + struct.pack('<BBBHBHHffH4s', 2, 1, 1, 0x12, 128, 2, 3, 60.0, 1.0, 4, b'bob\\\\0')";
	EXPECT_EQ(nettest::hex(bytes.data(), (u32)bytes.size()), nettest::python(py));

	LogMark client;
	// The server half of this test left 1 here, so it is cleared to show that the reader sets it.
	g_Vars.coopplayernum = -1;
	EXPECT_EQ(readAsClient(bytes), 0u);
	EXPECT_EQ(client.count("NET: SVC_STAGE from server: co-op stage 0x30 difficulty 2 with 2 players"), 1u);
	EXPECT_EQ(client.count("NET: sending CLC_STAGE_READY (co-op)"), 1u);
	EXPECT_EQ(g_Vars.coopplayernum, 1);
	EXPECT_EQ(g_NetCoopRadar, 0);
	// The destructor leaves the game mode and the pending stage change alone, so they are reset by
	// hand.
	g_NetGameMode = 0;
	g_MainChangeToStageNum = -1;
}

TEST(NetCoopStageStart, TheCounterOperativeComesFromItsClientIdOrFallsBack)
{
	struct Case {
		u8 antiClient;
		s32 anti;
		const char *logged;
	};
	// Client 2 is bob, whose player number is 1. Client 9 is not connected, and the fallback is
	// also player 1. Both cases end with the same number, so only the log line tells which path
	// was taken.
	const Case cases[] = {
		{2, 1, "GAMELOOP.COUNTEROP: server start anti stage=0x30 clients=2 antiClientId=2 antiplayernum=1 (from wire)"},
		{9, 1, "GAMELOOP.COUNTEROP: antiClientId unresolved (id=9) — falling back to slot 1 (clients=2)"},
	};
	for (const Case &c : cases) {
		Match s;
		assetCatalogRegisterMap("test:mission", 0x30, "");
		g_NetGameMode = 2;
		g_NetCounterOpClientId = c.antiClient;
		LogMark log;
		netServerCoopStageStart(0x30, 1);
		EXPECT_EQ(g_Vars.antiplayernum, c.anti) << c.logged;
		EXPECT_EQ(g_Vars.coopplayernum, -1) << c.logged;
		EXPECT_EQ(g_MissionConfig.isanti, 1) << c.logged;
		EXPECT_EQ(log.count(c.logged), 1u) << c.logged;
		g_NetCounterOpClientId = 0xFF;
	}
	g_NetGameMode = 0;
	g_MainChangeToStageNum = -1;
}
