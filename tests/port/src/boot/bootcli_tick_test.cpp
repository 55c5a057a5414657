/*
 * The launch latch ticks: a test arms a latch, builds the little world the
 * latch waits for, then steps the stage frame counter by hand and calls the
 * tick once per frame. The services the ticks call are replaced by
 * recorders, so each test sees on which frame a latch fired, what it called
 * and how often. No window, no timing.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "boot.h"
#include "boot/bootcli_tick_internal.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "platform.h"
#include "console_model.h"
#include "rom_fixture.h"
#include "smoke_fixture.h"
#include "system.h"

namespace {

// [SECTION] recorders

struct Calls {
	// The recorders write here: a counter for each service and the arguments of its latest call.
	// The starting values differ from what a call is expected to pass, such as -1 for the angle
	// where 0 is expected, so a check on an argument fails if the call never came.
	s32 scenario = 0, scenarioId = -1;
	// "?" means no call was made. A call with a null map records "(null)" instead, so the two can
	// be told apart.
	std::string scenarioMap = "?";
	s32 matchStart = 0;
	s32 loadAgent = 0, rebind = 0, hub = 0, presence = 0;
	std::string agentName;
	s32 server = 0, serverPort = 0, serverMax = 0;
	s32 client = 0;
	std::string clientAddr;
	s32 readback = 0;
	s32 move = 0;
	chrdata *moveChr = nullptr;
	coord movePos = {};
	// Only the first two entries of the room list are kept: the room and the -1 that ends the
	// list.
	s16 moveRooms[2] = { 0, 0 };
	f32 moveAngle = -1;
	s32 moveForce = -1;
	s32 mount = 0;
	prop *mountProp = nullptr;
	s32 activate = 0;
	s32 normal = 0;
	s32 camMode = 0;
	s32 camProps = 0;
	coord camPos = {}, camUp = {}, camLook = {};
	s32 camRoom = -99;
	// Pairs of hand and weapon in the order of the calls, because the order matters when a weapon
	// is queued again.
	std::vector<std::pair<s32, s32>> equips;
	// Results the recorders give.
	s32 scenarioResult = 1, matchResult = 0, agentResult = 0, serverResult = 0, clientResult = 0;
	// The services do not agree on what success looks like. The scenario, the move and the mount
	// succeed with a value other than 0, while the match, the agent load, the server and the
	// client succeed with 0. The defaults are the successes, so a test only sets the failures it
	// wants.
	s32 readbackTexels = 0, moveResult = 1, mountResult = 1, audit = 1;
};
// The recorders are lambdas without captures, so what they note has to be in a global.
Calls g_Calls;

// [SECTION] world

player g_Player;
// The props, characters and objects are linked by pointer in resetWorld(). They live at namespace
// scope so the engine globals can point at them for the length of a test.
prop g_PlayerProp;
chrdata g_PlayerChr;
defaultobj g_PlayerObj;
prop g_BotProp;
chrdata g_BotChr;
// A model filled with zeros is enough for the placement to go through; what the tick refuses is a
// bot whose model pointer is null.
model g_BotModel;

// Builds a quiet world with nothing armed, the recorders installed and one player and one bot made
// but not yet listed. A test puts them into g_Vars.players or g_MpBotChrPtrs itself, which is how
// it decides when a latch finds its target.
void resetWorld(void)
{
	// This also puts the recorders' results back to success, so a test has to set a failing result
	// after resetWorld(), not before.
	g_Calls = Calls();
	BootTickServices &s = g_BootTickServices;
	s.testScenarioLaunch = [](s32 id, const char *map) {
		g_Calls.scenario++;
		g_Calls.scenarioId = id;
		// Building a std::string from a null pointer is undefined, so null is turned into text
		// first.
		g_Calls.scenarioMap = map ? map : "(null)";
		return g_Calls.scenarioResult;
	};
	s.matchStart = [] { g_Calls.matchStart++; return g_Calls.matchResult; };
	s.saveLoadAgent = [](const char *name) {
		g_Calls.loadAgent++;
		// Copied into a string, so the check still sees the name even if the latch's buffer
		// changes after the call.
		g_Calls.agentName = name;
		return g_Calls.agentResult;
	};
	s.socialRebindToActiveAgent = [](const char *) { g_Calls.rebind++; };
	s.socialHubBringOnline = [] { g_Calls.hub++; };
	s.presenceMarkAgentLoaded = [] { g_Calls.presence++; };
	s.netStartServer = [](u32 port, s32 max) {
		g_Calls.server++;
		g_Calls.serverPort = (s32)port;
		g_Calls.serverMax = max;
		return g_Calls.serverResult;
	};
	s.netStartClient = [](const char *addr) {
		g_Calls.client++;
		g_Calls.clientAddr = addr;
		return g_Calls.clientResult;
	};
	s.swarmGpuReadbackTextureRows = [](s32 first, s32 rows, f32 *out, s32 cap) {
		g_Calls.readback++;
		EXPECT_EQ(0, first);
		EXPECT_EQ(5, rows);
		// 81920 floats are 5 rows of 4096 texels with 4 floats each: 5 * 4096 * 4.
		EXPECT_EQ(81920, cap);
		// Each float holds its own index, so a test can recognise the readback in the file. The
		// second limit keeps the writes inside the caller's buffer when a test asks for more
		// texels than fit.
		for (s32 i = 0; i < g_Calls.readbackTexels * 4 && i < cap; i++) {
			out[i] = (f32)i;
		}
		return g_Calls.readbackTexels;
	};
	s.chrMoveToPos = [](chrdata *chr, coord *pos, s16 *rooms, f32 angle, s32 force) {
		g_Calls.move++;
		g_Calls.moveChr = chr;
		// The position is copied, since the caller's coord need not outlive the call.
		g_Calls.movePos = *pos;
		g_Calls.moveRooms[0] = rooms[0];
		g_Calls.moveRooms[1] = rooms[1];
		g_Calls.moveAngle = angle;
		g_Calls.moveForce = force;
		return g_Calls.moveResult;
	};
	s.currentPlayerTryMountHoverbike = [](prop *p) {
		g_Calls.mount++;
		g_Calls.mountProp = p;
		// Checked inside the recorder, because who is current matters at the moment of the call
		// and may have changed by the time the tick returns.
		EXPECT_EQ(&g_Player, g_Vars.currentplayer); // player 0 is made current first
		return g_Calls.mountResult;
	};
	s.propActivateThisFrame = [](prop *) { g_Calls.activate++; };
	s.player0f0b9a20 = [] { g_Calls.normal++; };
	s.playerSetCameraMode = [](s32 mode) {
		g_Calls.camMode++;
		// The recorder really changes the mode, so the tick's log line can report a different mode
		// before and after. It needs a current player; with none it would crash.
		g_Vars.currentplayer->cameramode = mode;
	};
	s.playerSetCamProperties = [](coord *pos, coord *up, coord *look, s32 room) {
		g_Calls.camProps++;
		g_Calls.camPos = *pos;
		g_Calls.camUp = *up;
		g_Calls.camLook = *look;
		g_Calls.camRoom = room;
	};
	s.bgunEquipWeapon2 = [](s32 hand, s32 weapon) { g_Calls.equips.push_back({ hand, weapon }); };
	s.renderAuditEnabled = [] { return g_Calls.audit; };
	// Some warnings are given only once, so their memory is cleared here; otherwise a test that
	// counts them would depend on which tests ran before it.
	bootTickResetWarnings();

	memset(&g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.currentplayer = nullptr;
	g_Vars.activeprops = nullptr;
	g_Vars.maxprops = 0;
	g_Vars.lvframenum = 0;
	// An ordinary stage. Tests of the room launch change it to 0x26, the stage the direct match
	// start waits for.
	g_Vars.stagenum = 0x1d;
	g_Vars.tickmode = 1;
	memset(g_MpBotChrPtrs, 0, sizeof(g_MpBotChrPtrs));
	// Networking is up by default, so the network latches can fire; the tests that need it down
	// set 0 themselves.
	g_NetInit = 1;
	g_NetMaxClients = 8;
	g_BootLaunchMpArena = nullptr;
	g_BootDebugSwarmMap = nullptr;

	g_Player = player();
	g_PlayerProp = prop();
	g_PlayerChr = chrdata();
	g_PlayerObj = defaultobj();
	g_PlayerProp.type = PROPTYPE_PLAYER;
	g_PlayerProp.chr = &g_PlayerChr;
	// The numbers differ on each axis, so a mixed-up coordinate shows. The camera test adds an
	// offset of (10, 20, 30) to them.
	g_PlayerProp.pos = { { { 100, 50, -20 } } };
	g_PlayerProp.rooms[0] = 7;
	// -1 ends a room list, so the player is in room 7 alone. The bot gets the same list below.
	g_PlayerProp.rooms[1] = -1;
	g_Player.prop = &g_PlayerProp;
	// -1 means the camera has no room, which makes the bot placement fall back on the prop's first
	// room.
	g_Player.cam_room = -1;
	// -1 means that no weapon change is queued, so the first-person hold has nothing to queue
	// again.
	g_Player.gunctrl.switchtoweaponnum = -1;
	g_Player.vv_eyeheight = 150;

	g_BotProp = prop();
	g_BotChr = chrdata();
	g_BotProp.type = PROPTYPE_CHR;
	g_BotProp.chr = &g_BotChr;
	g_BotProp.rooms[0] = 7;
	g_BotProp.rooms[1] = -1;
	g_BotChr.prop = &g_BotProp;
	g_BotChr.model = &g_BotModel;
	// The render audit prints this number, which is how the trace test knows that the bot was
	// meant.
	g_BotChr.chrnum = 41;

	// The latches are globals and would stay armed from one table row to the next. Names, ports,
	// the scenario id and the vectors are not cleared here, so a test that checks one has to set
	// it.
	g_BootLaunchScenarioPending = g_BootLaunchMpMatchPending = g_BootMountBikePending = 0;
	g_BootSpawnAtPending = g_BootLoadAgentArmed = g_BootListenBindArmed = g_BootConnectHostArmed = 0;
	g_BootDumpSwarmArmed = g_BootDumpSwarmDumpsLeft = g_BootDumpSwarmTickCounter = 0;
	g_BootDebugForceFirstPersonPending = g_BootDebugForceFirstPersonFrames = 0;
	g_BootDebugForceFirstPersonLook = g_BootDebugForceFirstPersonLookLogged = 0;
	g_BootDebugForceFirstPersonCamOffset = 0;
	g_BootDebugPlaceBotNearPlayerPending = g_BootDebugPlaceBotNearPlayerLogged = 0;
	g_BootDebugPlaceBotNearPlayerHoldFrames = g_BootDebugPlaceBotNearPlayerFrames = 0;
	g_BootDebugPlaceBotNearPlayerProp = nullptr;
	g_BootDebugPlaceBotNearPlayerTraceMask = 0;
	g_BootDebugPlaceBotNearPlayerTraceBudget = 160;
}

// [SECTION] frames and log

struct LogMark {
	// The mark is taken when the object is created, so it has to be created before the ticks run.
	// text() can be called repeatedly and gives everything logged since then.
	u32 before = sysLogEntryGetSequence();
	std::string text(void) const
	{
		std::string out;
		for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e->sequence > before) {
				out += (e->level & 0xf) == LOG_WARNING ? "WARNING: " : "";
				out += e->text;
				out += "\n";
			}
		}
		return out;
	}
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t countOf(const std::string &log, const std::string &needle)
{
	size_t n = 0;
	for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
		n++;
	}
	return n;
}

#define EXPECT_LOGGED(log, line) EXPECT_NE(std::string::npos, (log).find(line)) << (line) << "\n" << (log)

/* Runs frames first..last (inclusive), calling prepare then the tick each
 * frame; returns the frames on which the tick returned 1. */
std::vector<s32> runFrames(s32 first, s32 last, s32 (*tick)(void), const std::function<void(s32)> &prepare = {})
{
	std::vector<s32> acted;
	for (s32 f = first; f <= last; f++) {
		// The counter is set before prepare runs, so the preparation and the tick see the same
		// frame number.
		g_Vars.lvframenum = f;
		// An empty std::function throws when it is called, so the default is skipped.
		if (prepare) {
			prepare(f);
		}
		if (tick()) {
			acted.push_back(f);
		}
	}
	return acted;
}

// Gives each test a fresh world and afterwards puts the services back, so later tests in this
// process do not reach the recorders.
class LaunchTick : public ::testing::Test {
protected:
	void SetUp() override { resetWorld(); }
	void TearDown() override
	{
		bootTickServicesReset();
		// The globals are emptied because some tests hang props from their own stack in the active
		// list, and those are gone once the test ends.
		memset(&g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_Vars.activeprops = nullptr;
	}
};

} // namespace

// [SECTION] one-shot latches, table-driven

TEST_F(LaunchTick, EachOneShotLatchFiresOnceOnItsFrame)
{
	// One row for each latch. arm runs once before the first frame and prepare before each tick,
	// so a row can let its target appear late. The frame on which the tick returns 1 has to be
	// fireFrame: 4 for a latch whose target is there from the start, and later when the target
	// itself is late.
	struct Case {
		const char *name;
		s32 (*tick)(void);
		std::function<void()> arm;
		std::function<void(s32)> prepare; // sets up the world per frame
		s32 fireFrame;
		std::function<s32()> serviceCalls;
		const char *line;
		s32 *latch;
	};
	// Static, so the lambdas below can use them without capturing, and so the list stays valid
	// between frames.
	static prop bike, hiddenBike;
	static defaultobj bikeObj, hiddenObj;
	const Case cases[] = {
		{ "launch-scenario", bootLaunchScenarioTick, [] { g_BootLaunchScenarioId = 3; g_BootLaunchScenarioPending = 1; },
			{}, 4, [] { return g_Calls.scenario; },
			"BOOT: --launch-scenario consuming latch: testScenarioLaunch(3) at lvframenum=4 map_override=(null)\n",
			&g_BootLaunchScenarioPending },
		// The match waits for the room stage and player 0's object, here from frame 9.
		{ "mp-match", bootLaunchMpMatchTick, [] { g_BootLaunchMpMatchPending = 1; g_Vars.stagenum = 0x26; },
			[](s32 f) {
				g_Vars.players[0] = &g_Player;
				// The player is present from the start but his object is missing through frame 8,
				// so the match must wait past frame 4 and start on 9.
				g_PlayerProp.obj = f >= 9 ? &g_PlayerObj : nullptr;
			},
			9, [] { return g_Calls.matchStart; }, "BOOT: --launch-mp-room direct match start\n",
			&g_BootLaunchMpMatchPending },
		{ "mount-bike", bootDebugMountBikeTick, [] { g_BootMountBikePending = 1; },
			[](s32) {
				g_Vars.players[2] = &g_Player; // player 0 is the first with a prop
				// The list holds two objects of type 51, the first with a hidden bit set and the
				// second plain. With both in the list, mount is still to be called once.
				hiddenObj.type = 51;
				hiddenObj.hidden = 0x04000000;
				hiddenBike.type = PROPTYPE_OBJ;
				hiddenBike.obj = &hiddenObj;
				hiddenBike.next = &bike;
				bikeObj.type = 51;
				bike.type = PROPTYPE_OBJ;
				bike.obj = &bikeObj;
				bike.next = nullptr;
				g_Vars.activeprops = &hiddenBike;
			},
			4, [] { return g_Calls.mount; }, "result=MOUNTED\n", &g_BootMountBikePending },
		{ "spawn-at", bootDebugSpawnAtTick,
			[] {
				// The values are set before the pending flag. The player only appears on frame 6,
				// so the move has to wait for him.
				g_BootSpawnAtX = 1.5f;
				g_BootSpawnAtY = -2;
				g_BootSpawnAtZ = 300;
				g_BootSpawnAtRoom = 12;
				g_BootSpawnAtPending = 1;
			},
			[](s32 f) { g_Vars.players[0] = f >= 6 ? &g_Player : nullptr; }, 6, [] { return g_Calls.move; },
			"result=OK pos=(1.500000,-2.000000,300.000000) room=12\n", &g_BootSpawnAtPending },
		{ "load-agent", bootLaunchLoadAgentTick,
			[] {
				strcpy(g_BootLoadAgentName, "Dark");
				g_BootLoadAgentArmed = 1;
			},
			{}, 4, [] { return g_Calls.loadAgent; }, "BOOT: --launch-load-agent consumed: name='Dark' result=OK\n",
			&g_BootLoadAgentArmed },
		// Networking comes up on frame 10.
		{ "listen-bind", bootListenBindTick, [] { g_BootListenBindPort = 27140; g_BootListenBindArmed = 1; },
			[](s32 f) { g_NetInit = f >= 10; }, 10, [] { return g_Calls.server; },
			"BOOT: --listen-bind consumed: port=27140 maxclients=8 result=OK rc=0\n", &g_BootListenBindArmed },
		{ "connect-host", bootConnectHostTick,
			[] {
				strcpy(g_BootConnectHostAddr, "127.0.0.1:27100");
				g_BootConnectHostArmed = 1;
			},
			[](s32 f) { g_NetInit = f >= 10; }, 10, [] { return g_Calls.client; },
			"BOOT: --connect-host consumed: addr='127.0.0.1:27100' result=OK rc=0\n", &g_BootConnectHostArmed },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// SetUp ran once for the whole table, so each row rebuilds the world itself. This has to
		// come before arm(), which it would otherwise undo.
		resetWorld();
		c.arm();
		LogMark mark;
		// Runs well past the firing frame: a latch that was not dropped would fire again and make
		// the list longer than one.
		std::vector<s32> acted = runFrames(0, 200, c.tick, c.prepare);
		// An ASSERT, because acted[0] below does not exist when the list is empty.
		ASSERT_EQ(1u, acted.size());
		EXPECT_EQ(c.fireFrame, acted[0]);
		EXPECT_EQ(1, c.serviceCalls());
		EXPECT_EQ(0, *c.latch);
		EXPECT_LOGGED(mark.text(), c.line);
	}
}

TEST_F(LaunchTick, ServicesGetTheArmedValues)
{
	g_BootLaunchScenarioId = 2;
	g_BootLaunchScenarioPending = 1;
	// With a swarm map set, the service gets that name; the table above covers the case without
	// one, where it gets null.
	g_BootDebugSwarmMap = "base:arena_gpu";
	runFrames(0, 10, bootLaunchScenarioTick);
	EXPECT_EQ(2, g_Calls.scenarioId);
	EXPECT_EQ("base:arena_gpu", g_Calls.scenarioMap);

	g_Vars.players[0] = &g_Player;
	g_BootSpawnAtX = 1;
	g_BootSpawnAtY = 2;
	g_BootSpawnAtZ = 3;
	g_BootSpawnAtRoom = 12;
	g_BootSpawnAtPending = 1;
	runFrames(0, 10, bootDebugSpawnAtTick);
	EXPECT_EQ(&g_PlayerChr, g_Calls.moveChr);
	EXPECT_EQ(12, g_Calls.moveRooms[0]);
	// The tick passes a complete room list: the armed room and then the -1 that ends it.
	EXPECT_EQ(-1, g_Calls.moveRooms[1]);
	EXPECT_EQ(0.0f, g_Calls.moveAngle);
	EXPECT_EQ(1, g_Calls.moveForce);
	EXPECT_EQ(3.0f, g_Calls.movePos.z);

	g_BootListenBindPort = 27140;
	g_BootListenBindArmed = 1;
	// Changed from the default 8, so the check shows that the limit is read from this variable
	// when the server starts.
	g_NetMaxClients = 4;
	// Two frames are enough: the network latches wait for networking, not for stage frame 4.
	runFrames(0, 1, bootListenBindTick);
	EXPECT_EQ(27140, g_Calls.serverPort);
	EXPECT_EQ(4, g_Calls.serverMax);
}

TEST_F(LaunchTick, FailedActionsAreLoggedAndTheLatchDropped)
{
	LogMark mark;
	// Each service is made to fail in its own way: 0 for the scenario, the move and the mount, a
	// negative code for the others. The codes differ so that rc=-2 and rc=-3 in the log can be
	// traced to the server and the client.
	g_Calls.scenarioResult = 0;
	g_Calls.matchResult = -1;
	g_Calls.agentResult = -1;
	g_Calls.serverResult = -2;
	g_Calls.clientResult = -3;
	g_Calls.moveResult = 0;
	g_Calls.mountResult = 0;
	g_Vars.players[0] = &g_Player;
	g_PlayerProp.obj = &g_PlayerObj;
	// The match start needs this stage and the player's object, set just above. Without both it
	// would wait instead of failing.
	g_Vars.stagenum = 0x26;
	// These live on the stack, so the active list must not be used once the test is over; TearDown
	// empties it.
	prop bike = {};
	defaultobj bikeObj = {};
	bikeObj.type = 51;
	bike.type = PROPTYPE_OBJ;
	bike.obj = &bikeObj;
	g_Vars.activeprops = &bike;

	g_BootLaunchScenarioPending = g_BootLaunchMpMatchPending = g_BootMountBikePending = 1;
	g_BootSpawnAtPending = g_BootLoadAgentArmed = g_BootListenBindArmed = g_BootConnectHostArmed = 1;
	strcpy(g_BootLoadAgentName, "Nobody");
	g_BootListenBindPort = 27140;
	strcpy(g_BootConnectHostAddr, "host");
	// The seven latches are ticked together, as each must fail without holding up another. Twenty
	// frames leave room for a retry, so a count of 1 below shows that none was made.
	for (s32 f = 0; f < 20; f++) {
		g_Vars.lvframenum = f;
		bootLaunchScenarioTick();
		bootLaunchMpMatchTick();
		bootDebugMountBikeTick();
		bootDebugSpawnAtTick();
		bootLaunchLoadAgentTick();
		bootListenBindTick();
		bootConnectHostTick();
	}
	const std::string log = mark.text();
	EXPECT_LOGGED(log, "WARNING: BOOT: --launch-scenario deferred dispatch failed; falling back to default boot stage\n");
	EXPECT_LOGGED(log, "WARNING: BOOT: --launch-mp-room direct match start failed\n");
	EXPECT_LOGGED(log, "result=REJECTED\n");
	EXPECT_LOGGED(log, "stagenum=0x26 result=FAILED pos=");
	EXPECT_LOGGED(log, "BOOT: --launch-load-agent consumed: name='Nobody' result=FAILED\n");
	EXPECT_LOGGED(log, "BOOT: --listen-bind consumed: port=27140 maxclients=8 result=FAILED rc=-2\n");
	EXPECT_LOGGED(log, "BOOT: --connect-host consumed: addr='host' result=FAILED rc=-3\n");
	// A failed agent load brings nothing online.
	EXPECT_EQ(0, g_Calls.rebind + g_Calls.hub + g_Calls.presence);
	EXPECT_EQ(1, g_Calls.scenario);
	EXPECT_EQ(1, g_Calls.matchStart);
	EXPECT_EQ(1, g_Calls.mount);
	EXPECT_EQ(1, g_Calls.move);
	// The OR is 0 only if each of the seven flags is 0.
	EXPECT_EQ(0, g_BootLaunchScenarioPending | g_BootLaunchMpMatchPending | g_BootMountBikePending
			| g_BootSpawnAtPending | g_BootLoadAgentArmed | g_BootListenBindArmed | g_BootConnectHostArmed);
}

TEST_F(LaunchTick, LoadedAgentGoesOnline)
{
	// The agent load returns 0 by default, its success value, and success is what leads on to the
	// three online calls. The failing case before this one expects none of them.
	strcpy(g_BootLoadAgentName, "Dark");
	g_BootLoadAgentArmed = 1;
	runFrames(0, 10, bootLaunchLoadAgentTick);
	EXPECT_EQ("Dark", g_Calls.agentName);
	EXPECT_EQ(1, g_Calls.rebind);
	EXPECT_EQ(1, g_Calls.hub);
	EXPECT_EQ(1, g_Calls.presence);
}

// [SECTION] absent targets

TEST_F(LaunchTick, LatchesWithoutTheirTargetWaitAndNeverCrash)
{
	// Armed directly, with the player list empty and the stage at 0x1d, so none of the four has
	// its target.
	g_BootLaunchMpMatchPending = g_BootSpawnAtPending = g_BootDebugForceFirstPersonPending = 1;
	g_BootDebugPlaceBotNearPlayerPending = 1;
	// No players at all; the room stage never comes.
	for (s32 f = 0; f < 300; f++) {
		g_Vars.lvframenum = f;
		EXPECT_EQ(0, bootLaunchMpMatchTick());
		EXPECT_EQ(0, bootDebugSpawnAtTick());
		EXPECT_EQ(0, bootDebugForceFirstPersonPreRenderTick());
		EXPECT_EQ(0, bootDebugPlaceBotNearPlayerPreRenderTick());
	}
	// A player whose prop has no character or object still does not fire them.
	g_Vars.players[0] = &g_Player;
	// The frame counter is still at 299, long past the opening wait, so what holds the latches now
	// is the missing character and object, not the time.
	g_PlayerProp.chr = nullptr;
	g_Vars.stagenum = 0x26;
	EXPECT_EQ(0, bootLaunchMpMatchTick());
	EXPECT_EQ(0, bootDebugSpawnAtTick());
	// Waiting is not the same as giving up: the flags stay set, so the latches could still fire if
	// their targets came later.
	EXPECT_EQ(1, g_BootLaunchMpMatchPending);
	EXPECT_EQ(1, g_BootSpawnAtPending);
	EXPECT_EQ(0, g_Calls.matchStart + g_Calls.move);
}

TEST_F(LaunchTick, MountBikeGivesUpAtFrame121WithoutABike)
{
	g_Vars.players[0] = &g_Player;
	g_BootMountBikePending = 1;
	prop crate = {};
	defaultobj crateObj = {};
	// An object that is not of the bike's type 51, so the search has something to look at and pass
	// over.
	crateObj.type = 12;
	crate.type = PROPTYPE_OBJ;
	crate.obj = &crateObj;
	g_Vars.activeprops = &crate;
	LogMark mark;
	std::vector<s32> acted = runFrames(0, 300, bootDebugMountBikeTick);
	ASSERT_EQ(1u, acted.size());
	// The search lasts through frame 120 and gives up on the next one. Giving up counts as acting:
	// the tick returns 1 once and the latch is gone, without a call to mount.
	EXPECT_EQ(121, acted[0]);
	EXPECT_EQ(0, g_Calls.mount);
	EXPECT_LOGGED(mark.text(), "BOOT: --debug-mount-bike: no hoverbike prop on stagenum=0x1d; one-shot consumed\n");
}

TEST_F(LaunchTick, NetworkLatchesWarnOnceWithoutNetworkingAndStayArmed)
{
	g_NetInit = 0;
	g_BootListenBindPort = 27140;
	g_BootListenBindArmed = 1;
	strcpy(g_BootConnectHostAddr, "127.0.0.1");
	g_BootConnectHostArmed = 1;
	LogMark mark;
	// The warning must not come back each frame, so both ticks run 500 times and each line is
	// counted. The latches stay armed, which is what lets them fire when networking comes up
	// later, as the table's frame 10 rows show.
	for (s32 f = 0; f < 500; f++) {
		g_Vars.lvframenum = f;
		EXPECT_EQ(0, bootListenBindTick());
		EXPECT_EQ(0, bootConnectHostTick());
	}
	const std::string log = mark.text();
	EXPECT_EQ(1u, countOf(log, "BOOT: --connect-host cannot fire: g_NetInit is false (likely --no-net was also passed)\n"));
	EXPECT_EQ(1u, countOf(log, "BOOT: --listen-bind cannot fire: g_NetInit is false (likely --no-net was also passed)\n"));
	EXPECT_EQ(1, g_BootListenBindArmed);
	EXPECT_EQ(1, g_BootConnectHostArmed);
	EXPECT_EQ(0, g_Calls.server + g_Calls.client);
}

// [SECTION] swarm dump

TEST_F(LaunchTick, SwarmDumpWritesTenRecordsOneEverySixtyFrames)
{
	const std::string path = "launch_tick_swarm.bin";
	// The ten records are collected in one file, so a file left by an earlier run could upset the
	// size check below.
	platRemove(path.c_str());
	strcpy(g_BootDumpSwarmPath, path.c_str());
	g_BootDumpSwarmArmed = 1;
	g_BootDumpSwarmDumpsLeft = 10;
	// The full readback: 5 rows of 4096 texels, or 81920 floats.
	g_Calls.readbackTexels = 20480;
	LogMark mark;
	std::vector<s32> acted = runFrames(0, 2000, bootDumpSwarmStateTick);
	ASSERT_EQ(10u, acted.size());
	for (size_t i = 0; i < acted.size(); i++) {
		// With frame 4 counted as call 1, call 60 falls on frame 63. The next dumps follow at 123,
		// 183 and so on, and the tenth at 63 + 540 = 603.
		EXPECT_EQ(63 + 60 * (s32)i, acted[i]); // frame 4 is the first counted call
	}
	EXPECT_EQ(0, g_BootDumpSwarmArmed);
	EXPECT_EQ(10, g_Calls.readback);
	const std::string log = mark.text();
	EXPECT_LOGGED(log, "BOOT: --dump-swarm-state dump 1/10 wrote frame=63 texels=20480 header_bytes=32 payload_floats=81920 path='launch_tick_swarm.bin'\n");
	EXPECT_LOGGED(log, "BOOT: --dump-swarm-state dump 10/10 wrote frame=603");
	EXPECT_LOGGED(log, "BOOT: --dump-swarm-state consumed: max_dumps reached; disarming\n");

	std::ifstream in(path, std::ios::binary);
	std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// A record is a 32-byte header and then 16 bytes for each texel, four floats of 4 bytes: 32 +
	// 327680 = 327712 bytes.
	const size_t record = 32 + 20480 * 16;
	ASSERT_EQ(10 * record, data.size());
	// The header is 16 bytes of name padded with zeros, then four 32-bit numbers with the low byte
	// first: the frame 63, the width 4096 (0x1000), the 5 rows and a 0.
	const unsigned char head[32] = { 'Q', 'V', 'S', 'W', 'A', 'R', 'M', 'v', '1', 0, 0, 0, 0, 0, 0, 0,
		63, 0, 0, 0, 0x00, 0x10, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(0, memcmp(head, data.data(), 32));
	// The last record's frame number from its two low bytes: 0x5b + 0x02 * 256 = 603. It shows
	// that the records follow one another with no gap.
	EXPECT_EQ(603, data[9 * record + 16] | data[9 * record + 17] << 8);
	f32 second;
	// The bytes are copied out because the buffer is plain bytes and need not be aligned for a
	// float. Offset 36 is the second float of the payload, which the recorder filled with its
	// index, 1.
	memcpy(&second, &data[32 + 4], 4);
	EXPECT_EQ(1.0f, second); // the payload is the readback, RGBA per texel
	platRemove(path.c_str());
}

TEST_F(LaunchTick, SwarmDumpWithoutTexelsWritesAndCountsNothing)
{
	const std::string path = "launch_tick_swarm_empty.bin";
	platRemove(path.c_str());
	strcpy(g_BootDumpSwarmPath, path.c_str());
	g_BootDumpSwarmArmed = 1;
	g_BootDumpSwarmDumpsLeft = 10;
	g_Calls.readbackTexels = 0;
	// An empty readback is not an action, so the tick returns 0 each time. Frames 4 to 700 are 697
	// calls, which hold 11 full intervals of 60; the dump is tried on each of them and none of the
	// ten is used up.
	EXPECT_TRUE(runFrames(0, 700, bootDumpSwarmStateTick).empty());
	EXPECT_EQ(11, g_Calls.readback);
	EXPECT_EQ(10, g_BootDumpSwarmDumpsLeft);
	EXPECT_EQ(1, g_BootDumpSwarmArmed);
	// -1 is the size of a file that does not exist: the tick must not create an empty one.
	EXPECT_EQ(-1, platFileSize(path.c_str()));
}

TEST_F(LaunchTick, SwarmDumpThatCannotOpenItsFileDisarms)
{
	strcpy(g_BootDumpSwarmPath, "launch_tick_no_such_dir/swarm.bin");
	g_BootDumpSwarmArmed = 1;
	g_BootDumpSwarmDumpsLeft = 10;
	// Some texels are needed here, because with none the tick would stop before it came to open
	// the file.
	g_Calls.readbackTexels = 4096;
	LogMark mark;
	// The one action is the disarming on frame 63. Were the latch still armed, it would try again
	// on frame 123.
	EXPECT_EQ(1u, runFrames(0, 400, bootDumpSwarmStateTick).size());
	EXPECT_EQ(0, g_BootDumpSwarmArmed);
	EXPECT_LOGGED(mark.text(),
		"WARNING: BOOT: --dump-swarm-state fopen failed for 'launch_tick_no_such_dir/swarm.bin'; disarming\n");
}

// [SECTION] first-person hold

TEST_F(LaunchTick, FirstPersonHoldsNineHundredFramesFromFrameFour)
{
	g_Vars.players[0] = &g_Player;
	// Any mode other than the forced one will do; it appears as before=3 in the log line, and
	// after=0 is what the tick set.
	g_Player.cameramode = 3;
	g_BootDebugForceFirstPersonPending = 1;
	LogMark mark;
	std::vector<s32> acted = runFrames(0, 2000, bootDebugForceFirstPersonPreRenderTick);
	// The hold counts its own frames: 900 of them starting at 4 end at 903, and the latch is
	// dropped there. The mode is set again on each one, so the game cannot take the camera back
	// during the hold.
	ASSERT_EQ(900u, acted.size());
	EXPECT_EQ(4, acted.front());
	EXPECT_EQ(903, acted.back());
	EXPECT_EQ(900, g_Calls.camMode);
	EXPECT_EQ(0, g_Calls.camProps); // no look or offset armed
	EXPECT_EQ(0, g_Calls.normal);   // already in normal play
	const std::string log = mark.text();
	EXPECT_LOGGED(log, "BOOT: --debug-force-first-person active: stagenum=0x1d frame=4 before=3 after=0 frames=900 tickmode=1->1 movemode=0->0\n");
	EXPECT_LOGGED(log, "BOOT: --debug-force-first-person consumed: stagenum=0x1d frame=903\n");
}

TEST_F(LaunchTick, FirstPersonLeavesOtherModesAndRequeuesTheWeapon)
{
	g_Vars.players[0] = &g_Player;
	// Not the normal tick mode 1. The recorder for the release only counts and leaves this at 3,
	// so the single call expected below comes from the tick's own first-frame rule and not from
	// the mode having changed.
	g_Vars.tickmode = 3;
	g_Player.gunctrl.switchtoweaponnum = 17;
	g_BootDebugForceFirstPersonPending = 1;
	LogMark mark;
	runFrames(0, 10, bootDebugForceFirstPersonPreRenderTick);
	EXPECT_EQ(1, g_Calls.normal); // the first frame only
	ASSERT_EQ(2u, g_Calls.equips.size());
	// The pairs are hand and weapon: hand 1 is emptied first and then hand 0 gets weapon 17, the
	// one that was queued before the release.
	EXPECT_EQ(std::make_pair(1, 0), g_Calls.equips[0]);
	EXPECT_EQ(std::make_pair(0, 17), g_Calls.equips[1]);
	EXPECT_LOGGED(mark.text(), "BOOT: --debug-force-first-person restored queued weapon=17 after normal-mode release\n");
}

TEST_F(LaunchTick, FirstPersonWaitsOutTheRoomLaunch)
{
	g_Vars.players[0] = &g_Player;
	g_BootDebugForceFirstPersonPending = 1;
	// A room launch is on its way and stage 0x26 is only its stopover, so the hold must not start
	// and use up its frames there.
	g_BootLaunchMpArena = "base:arena";
	g_Vars.stagenum = 0x26;
	EXPECT_TRUE(runFrames(0, 50, bootDebugForceFirstPersonPreRenderTick).empty());
	// Only the stage changes. The counter is still at 50, so the next tick acts at once.
	g_Vars.stagenum = 0x1f;
	EXPECT_EQ(1, bootDebugForceFirstPersonPreRenderTick());
}

TEST_F(LaunchTick, FirstPersonLookAndOffsetSetTheCamera)
{
	g_Vars.players[0] = &g_Player;
	// The camera already has a room, and that room is passed on unchanged with the new position.
	g_Player.cam_room = 9;
	g_BootDebugForceFirstPersonPending = 1;
	g_BootDebugForceFirstPersonLook = 1;
	g_BootDebugForceFirstPersonLookVec[0] = 0;
	g_BootDebugForceFirstPersonLookVec[1] = 0;
	g_BootDebugForceFirstPersonLookVec[2] = 1;
	g_BootDebugForceFirstPersonCamOffset = 1;
	g_BootDebugForceFirstPersonCamOffsetVec[0] = 10;
	g_BootDebugForceFirstPersonCamOffsetVec[1] = 20;
	g_BootDebugForceFirstPersonCamOffsetVec[2] = 30;
	LogMark mark;
	runFrames(0, 6, bootDebugForceFirstPersonPreRenderTick);
	// Frames 4, 5 and 6: the camera is set again on each held frame, while the log line below
	// comes once.
	EXPECT_EQ(3, g_Calls.camProps);
	// The prop stands at (100, 50, -20), so the offset of (10, 20, 30) gives x = 110 and z = 10.
	EXPECT_EQ(110.0f, g_Calls.camPos.x);
	EXPECT_EQ(50.0f + 150.0f + 20.0f, g_Calls.camPos.y); // eye height above the prop
	EXPECT_EQ(10.0f, g_Calls.camPos.z);
	EXPECT_EQ(1.0f, g_Calls.camUp.y);
	EXPECT_EQ(1.0f, g_Calls.camLook.z);
	EXPECT_EQ(9, g_Calls.camRoom);
	EXPECT_EQ(1u, countOf(mark.text(), "BOOT: --debug-force-first-person-look active:"));
}

// [SECTION] bot placement

TEST_F(LaunchTick, PlacedBotIsHeldOneHundredEightyFramesInFrontOfThePlayer)
{
	g_Vars.players[0] = &g_Player;
	g_Player.cam_pos = { { { 0, 200, 0 } } };
	// Dropping y leaves (0, 2), which has to be scaled to (0, 1) before the distance is applied;
	// otherwise the bot would stand twice as far away.
	g_Player.cam_look = { { { 0, -0.5f, 2 } } }; // pitched down; only x and z count
	// Not the first slot, so the search has to get past empty ones.
	g_MpBotChrPtrs[3] = &g_BotChr;
	g_BootDebugPlaceBotNearPlayerPending = 1;
	LogMark mark;
	std::vector<s32> acted = runFrames(0, 1000, bootDebugPlaceBotNearPlayerPreRenderTick);
	// The bot is put back on each frame of the hold: 180 frames from 4 end at 183.
	ASSERT_EQ(180u, acted.size());
	EXPECT_EQ(4, acted.front());
	EXPECT_EQ(183, acted.back());
	EXPECT_EQ(&g_BotChr, g_Calls.moveChr);
	// x and z start from the camera at (0, 0), not from the prop at (100, -20), and go 240 units
	// along the flat direction. Only the height comes from the prop.
	EXPECT_FLOAT_EQ(0.0f, g_Calls.movePos.x);
	EXPECT_FLOAT_EQ(50.0f, g_Calls.movePos.y); // the player prop's height
	EXPECT_FLOAT_EQ(240.0f, g_Calls.movePos.z);
	EXPECT_EQ(7, g_Calls.moveRooms[0]); // no camera room: the prop's first room
	// All three bits of 0x46 have to be set; other flags are left out of the comparison.
	EXPECT_EQ(0x46, g_BotProp.flags & 0x46);
	EXPECT_EQ(180, g_Calls.activate);
	EXPECT_EQ(0, g_BootDebugPlaceBotNearPlayerPending);
	const std::string log = mark.text();
	EXPECT_EQ(1u, countOf(log, "BOOT: --debug-place-bot-near-player consumed:"));
	EXPECT_EQ(1u, countOf(log, "BOOT: --debug-place-bot-near-player hold complete:"));
	EXPECT_EQ(1u, countOf(log, "BOT.RENDER.AUDIT: stage=placed"));
}

TEST_F(LaunchTick, BotPlacementUsesTheFacingWhenTheCameraLooksStraightDown)
{
	g_Vars.players[0] = &g_Player;
	// Flattened, this direction is only 0.0005 long, too short to scale. The player's facing is
	// used instead: a sine of 1 and a cosine of 0 put the bot 240 units along x.
	g_Player.cam_look = { { { 0, -1, 0.0005f } } };
	g_Player.vv_sintheta = 1;
	g_Player.vv_costheta = 0;
	g_Player.cam_room = 4;
	g_MpBotChrPtrs[0] = &g_BotChr;
	g_BootDebugPlaceBotNearPlayerPending = 1;
	runFrames(4, 4, bootDebugPlaceBotNearPlayerPreRenderTick);
	EXPECT_FLOAT_EQ(240.0f, g_Calls.movePos.x);
	EXPECT_FLOAT_EQ(0.0f, g_Calls.movePos.z);
	// The camera's room is preferred when it has one; the prop's own room 7 is the fallback seen
	// in the test above.
	EXPECT_EQ(4, g_Calls.moveRooms[0]);
}

TEST_F(LaunchTick, BotPlacementTimesOutAfterNineHundredFailedFrames)
{
	// Four ways for a placement to fail: nobody to place, a bot without a model, a refused move
	// and no room to put it in. None of them ends the latch at once; each counts as a failed frame
	// until the limit is reached.
	struct {
		const char *name;
		std::function<void()> setup;
	} cases[] = {
		{ "no bot", [] {} },
		{ "bot without model", [] { g_BotChr.model = nullptr; g_MpBotChrPtrs[0] = &g_BotChr; } },
		{ "move fails", [] { g_MpBotChrPtrs[0] = &g_BotChr; g_Calls.moveResult = 0; } },
		{ "no room", [] { g_MpBotChrPtrs[0] = &g_BotChr; g_PlayerProp.rooms[0] = -1; } },
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.name);
		resetWorld();
		g_Vars.players[0] = &g_Player;
		// After resetWorld(), which would otherwise undo the case, including the failing move
		// result.
		c.setup();
		g_BootDebugPlaceBotNearPlayerPending = 1;
		LogMark mark;
		EXPECT_TRUE(runFrames(0, 1200, bootDebugPlaceBotNearPlayerPreRenderTick).empty());
		EXPECT_EQ(0, g_BootDebugPlaceBotNearPlayerPending);
		// The count starts on frame 4, so the 900th failure falls on frame 903, the number in the
		// warning.
		EXPECT_EQ(900, g_BootDebugPlaceBotNearPlayerFrames);
		EXPECT_LOGGED(mark.text(), "WARNING: BOOT: --debug-place-bot-near-player timed out: frame=903 stage=0x1d player_room=");
		EXPECT_EQ(0, bootDebugPlaceBotNearPlayerIsAuditProp(&g_BotProp));
	}
}

TEST_F(LaunchTick, RenderAuditTraceKeepsItsOnceBitsAndBudget)
{
	// The state is set by hand and no placement tick runs, so what is tested is the trace function
	// alone.
	g_BootDebugPlaceBotNearPlayerPending = 1;
	g_BootDebugPlaceBotNearPlayerProp = &g_BotProp;
	// Small enough to run out within the five rounds below.
	g_BootDebugPlaceBotNearPlayerTraceBudget = 3;
	LogMark mark;
	for (s32 i = 0; i < 5; i++) {
		bootDebugPlaceBotNearPlayerTrace("bg", nullptr, 5, 1, 2, 3, 4); // null means the placed bot
		// Trace number 40 may repeat, but each line takes one from the budget, so the five calls
		// give 3 lines. Number 5 above is logged once and takes nothing from it; otherwise only 2
		// of these would fit.
		bootDebugPlaceBotNearPlayerTrace("draw", &g_BotProp, 40, i, 0, 0, 0);
		bootDebugPlaceBotNearPlayerTrace("other", &g_PlayerProp, 6, 0, 0, 0, 0); // not the bot
	}
	std::string log = mark.text();
	EXPECT_EQ(1u, countOf(log, "BOT.RENDER.AUDIT: stage=bg "));
	EXPECT_EQ(3u, countOf(log, "BOT.RENDER.AUDIT: stage=draw "));
	EXPECT_EQ(0u, countOf(log, "stage=other"));
	EXPECT_LOGGED(log, "chrnum=41");
	EXPECT_LOGGED(log, "args=1,2,3,4\n");

	// Nothing while the audit is off.
	LogMark off;
	// Number 7 has not been traced yet, so the once-only rule cannot be what keeps the next call
	// silent.
	g_Calls.audit = 0;
	bootDebugPlaceBotNearPlayerTrace("bg", nullptr, 7, 0, 0, 0, 0);
	EXPECT_EQ(0u, countOf(off.text(), "BOT.RENDER.AUDIT"));
}

// [SECTION] the program

TEST(LaunchTickProgram, LatchesWhoseServicesAreMissingLogAndTheRunEndsNormally)
{
	// The program needs a ROM: a synthetic one in a base folder of its own.
	ASSERT_EQ(0, system("rm -rf launch_tick_base && mkdir -p launch_tick_base"));
	// The image is built step by step and written out at the end, so the additions have to come
	// before build().
	qvtest::RomImageBuilder image = qvtest::romStandardImage();
	qvtest::romAddStageTextBanks(image); // every stage loads them
	// The bodies' hand model, which the gun memory loads for the unarmed player.
	image.setFile(1253, "Ghandfixture", consolemodel::handConsoleModel());
	qvtest::writeBytes("launch_tick_base/qv.ntsc-final.z64", image.build());
	char cwd[4096];
	// The base folder is passed as an absolute path, so it is found whatever folder the program
	// itself runs in.
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string base = std::string(cwd) + "/launch_tick_base";
	std::string out;
	// The latches fire in the first frames after the boot job; the exit comes at frame 200, three of the swarm
	// dump's 60-frame intervals later, on the fixed step.
	const int rc = smoketest::run("launch_tick_prog", R"({"scenario_name": "latches", "timeout_seconds": 120,
		"fixed_step": true, "seed": 1, "input_sequence": [{"at_frame": 200, "type": "exit"}]})", &out,
		"--no-net --launch-scenario SWARM-GPU --debug-swarm-map base:defection --listen-bind 27140 --connect-host 127.0.0.1 "
		"--launch-load-agent Nobody --dump-swarm-state swarm.bin --debug-mount-bike --debug-force-first-person "
		"--debug-place-bot-near-player --basedir '" + base + "'");
	// The bike, first-person and bot options have no log check here; for them it is enough that
	// the run ends with 0.
	EXPECT_EQ(0, rc) << out;
	EXPECT_LOGGED(out,
		"BOOT: --launch-scenario consuming latch: testScenarioLaunch(3) at lvframenum=4 map_override=base:defection");
	// A solo mission's stage is no swarm arena: the launch is refused and the boot stage stays.
	EXPECT_LOGGED(out, "TESTSCEN: launch refused -- arena 'base:defection' (stagenum=0x30) is canvas-loadmode");
	EXPECT_LOGGED(out, "BOOT: --launch-scenario deferred dispatch failed; falling back to default boot stage");
	EXPECT_LOGGED(out, "BOOT: --launch-load-agent consumed: name='Nobody' result=FAILED");
	// Exactly one line each for a run of some 200 frames, which shows the once-only warning in the
	// real loop and not just under the recorders.
	EXPECT_EQ(1u, countOf(out, "BOOT: --connect-host cannot fire: g_NetInit is false"));
	EXPECT_EQ(1u, countOf(out, "BOOT: --listen-bind cannot fire: g_NetInit is false"));
	EXPECT_EQ(0u, countOf(out, "--dump-swarm-state dump")); // the readback has no swarm yet
	// No dump also means no file: -1 is the size of one that was never created.
	EXPECT_EQ(-1, platFileSize("launch_tick_prog/swarm.bin"));
}
