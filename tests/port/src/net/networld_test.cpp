// The world event messages of the mission state, read on a client in game
// and, for the requests, on a server from a client record.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "game/chrmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "netmsg_move.h"
#include "netmsg_world.h"

// Each test fills the global net state by hand, passes raw payload bytes to one message reader,
// and checks the return value, the globals it touched and the log lines it wrote. The payloads
// leave out the leading message id, because the readers start just after it. All tests share the
// same process-wide globals, so each one builds a Client first and sets any other role or state
// after that.
extern "C" s32 g_AlarmTimer;

namespace {

// Makes slot 1 the local client, in game, for the life of the object. The reset runs on both ends,
// so records changed in one test do not reach the next; server tests override g_NetMode after
// construction.
struct Client {
	Client()
	{
		netClientResetAll();
		g_NetMode = NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[1];
		g_NetLocalClient->state = CLSTATE_GAME;
	}
	~Client()
	{
		netClientResetAll();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
	}
};

// Returns the reader's own result. Zero covers both applied and ignored messages, so callers must
// also check state or log; nonzero means a cut payload or a refused sender.
u32 feed(u32 (*reader)(netbuf *, netclient *), std::vector<u8> payload, netclient *cl = nullptr)
{
	netbuf b = {};
	netbufStartReadData(&b, payload.data(), (u32)payload.size());
	return reader(&b, cl);
}

} // namespace

TEST(NetWorldEvents, StageFlagsAlarmAndObjectivesReachTheClient)
{
	Client c;
	u8 mem[16];
	netbuf b = {};
	netbufStartReadData(&b, mem, sizeof(mem));
	netbufStartWrite(&b);
	// Bits 0 and 31 make the byte order visible: the word goes out lowest byte first, as 1, 0, 0,
	// 0x80 after the id.
	g_StageFlags = 0x80000001u;
	netmsgSvcStageFlagWrite(&b);
	EXPECT_EQ(std::vector<u8>(mem, mem + b.wp), (std::vector<u8>{SVC_STAGE_FLAG, 1, 0, 0, 0x80}));
	g_StageFlags = 0;
	LogMark mark;
	EXPECT_EQ(feed(netmsgSvcStageFlagRead, {1, 0, 0, 0x80}), 0u);
	EXPECT_EQ(g_StageFlags, 0x80000001u);
	EXPECT_EQ(mark.count("NET: SVC_STAGE_FLAG read flags=0x80000001"), 1u);
	EXPECT_NE(feed(netmsgSvcStageFlagRead, {1, 0, 0}), 0u) << "a cut word";
	g_StageFlags = 0;

	g_AlarmTimer = 0;
	EXPECT_EQ(feed(netmsgSvcAlarmRead, {1}), 0u);
	EXPECT_EQ(g_AlarmTimer, 1);
	// 50 differs from the 1 a fresh start sets, so a restart would show.
	g_AlarmTimer = 50;
	EXPECT_EQ(feed(netmsgSvcAlarmRead, {1}), 0u);
	EXPECT_EQ(g_AlarmTimer, 50) << "a running alarm keeps its time";
	EXPECT_EQ(feed(netmsgSvcAlarmRead, {0}), 0u);
	EXPECT_EQ(g_AlarmTimer, 0);
	EXPECT_EQ(mark.count("NET: SVC_ALARM read active=1"), 2u);

	/* The stored status repeated changes nothing; index 10 is ignored. */
	g_ObjectiveStatuses[2] = 1;
	EXPECT_EQ(feed(netmsgSvcObjStatusRead, {2, 1}), 0u);
	EXPECT_EQ(mark.count("NET: SVC_OBJ_STATUS read objective 2 status=1"), 1u);
	EXPECT_EQ(feed(netmsgSvcObjStatusRead, {10, 1}), 0u);
	EXPECT_EQ(mark.count("NET: SVC_OBJ_STATUS read objective 10"), 0u);
	EXPECT_EQ(feed(netmsgSvcObjStatusRead, {2, 2}), 0u);
	EXPECT_EQ(g_ObjectiveStatuses[2], 2u);
	g_ObjectiveStatuses[2] = 0;
	/* Out of game nothing applies. */
	g_NetLocalClient->state = CLSTATE_LOBBY;
	// Returns 0 although the alarm stays off: a message ignored for the client's state is not a
	// read error.
	EXPECT_EQ(feed(netmsgSvcAlarmRead, {1}), 0u);
	EXPECT_EQ(g_AlarmTimer, 0);
}

TEST(NetWorldEvents, CutsceneMaskZeroMeansPlayerOneAndSkipsActOnTheSendersOwnPlayer)
{
	Client c;
	LogMark mark;
	EXPECT_EQ(feed(netmsgSvcCutsceneRead, {1, 0}), 0u);
	EXPECT_EQ(mark.count("NET: SVC_CUTSCENE read active=1 player_mask=0x01"), 1u);
	EXPECT_EQ(feed(netmsgSvcCutsceneRead, {0, 3}), 0u);
	EXPECT_EQ(mark.count("NET: SVC_CUTSCENE read active=0 player_mask=0x03"), 1u);
	EXPECT_NE(feed(netmsgSvcCutsceneRead, {1}), 0u);

	g_NetMode = NETMODE_SERVER;
	netclient *spectator = &g_NetClients[4];
	spectator->state = CLSTATE_GAME;
	spectator->playernum = 0xFF;
	// A playernum of 0xFF is rejected, and the log shows it as 255.
	EXPECT_EQ(feed(netmsgClcCutsceneSkipRead, {0}, spectator), 0u);
	EXPECT_EQ(mark.count("NET: CLC_CUTSCENE_SKIP rejected client=4 requested=0 authoritative=255"), 1u);
	spectator->playernum = 2;
	// The payload asks for player 5, but the log names player 2, taken from the sender's record.
	EXPECT_EQ(feed(netmsgClcCutsceneSkipRead, {5}, spectator), 0u);
	EXPECT_EQ(mark.count("NET: CLC_CUTSCENE_SKIP ignored outside cutscene client=4 player=2"), 1u);
}

TEST(NetWorldEvents, CoopReadyCountsLobbyClientsAndRefusesTheRest)
{
	Client c;
	g_NetMode = NETMODE_SERVER;
	LogMark mark;
	netclient *early = &g_NetClients[3];
	early->state = CLSTATE_AUTH;
	// Too early is an error (1), while too late, below, is only logged and returns 0.
	EXPECT_EQ(feed(netmsgClcCoopReadyRead, {}, early), 1u);
	netclient *late = &g_NetClients[5];
	late->state = CLSTATE_GAME;
	EXPECT_EQ(feed(netmsgClcCoopReadyRead, {}, late), 0u);
	EXPECT_EQ(mark.count("NET: ignored late CLC_COOP_READY from client 5 (game already started)"), 1u);
	// Takes both in-game records out, so the 1/1 below comes from client 6 alone.
	late->state = CLSTATE_DISCONNECTED;
	g_NetLocalClient->state = CLSTATE_DISCONNECTED;
	netclient *a = &g_NetClients[6];
	a->state = CLSTATE_LOBBY;
	strcpy(a->settings.name, "ann");
	g_NetGameMode = 0;
	g_NetNumClients = 1;
	EXPECT_EQ(feed(netmsgClcCoopReadyRead, {}, a), 0u);
	EXPECT_EQ(mark.count("NET: CLC_COOP_READY client 6 (ann) ready, 1/1 clients ready"), 1u);
	EXPECT_EQ(mark.count("starting co-op mission"), 0u) << "not in co-op";
	g_NetNumClients = 0;
}
