/*
 * The command-line launch options: each case runs the entry's latch capture
 * and the fast paths on a command line, then checks the latches, the
 * configs they seed and the BOOT lines. No window is needed.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "boot.h"
#include "bootsvc.h"
#include "launchsvc.h"
#include "program_run.h"
#include "system.h"

namespace {

// These hold the text and the pointers into it. Both live at namespace scope, so the pointers
// given to sysInitArgs stay valid after launch() returns, until the next launch() rebuilds them.
std::vector<std::string> g_Args;
std::vector<char *> g_Argv;

// The launches of a run share one process, so a latch left by one would be read by the next. In
// the port table, "0" comes after "27015" and expects the armed flag to be 0, which tells nothing
// unless the flag is put back first.
void resetLatches(void)
{
	g_BootLaunchScenarioId = g_BootLaunchScenarioPending = g_BootLaunchMpMatchPending = 0;
	g_BootMountBikePending = g_BootSpawnAtPending = 0;
	g_BootSpawnAtX = g_BootSpawnAtY = g_BootSpawnAtZ = 0;
	g_BootSpawnAtRoom = -1;
	// A zero in the first byte is enough to make each buffer an empty C string.
	g_BootLoadAgentName[0] = g_BootConnectHostAddr[0] = g_BootDumpSwarmPath[0] = '\0';
	g_BootLoadAgentArmed = g_BootListenBindPort = g_BootListenBindArmed = g_BootConnectHostArmed = 0;
	g_BootDumpSwarmArmed = g_BootDumpSwarmDumpsLeft = g_BootDumpSwarmTickCounter = 0;
	g_BootDebugForceFirstPersonPending = g_BootDebugForceFirstPersonLook = g_BootDebugForceFirstPersonCamOffset = 0;
	g_BootDebugPlaceBotNearPlayerPending = g_BootDebugPlaceBotNearPlayerTraceBudget = 0;
	// The mission configuration is filled with 0xee rather than zeroed, so a field that later
	// reads 0 or "" was written by the launch and not just left alone. That gives the difficulty,
	// stage_id and stageindex checks their meaning.
	memset(&g_MissionConfig, 0xee, sizeof(g_MissionConfig));
	memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
	g_MpSetup.options = 0;
	g_BootDebugMpOptions = 0;
	g_BootDebugMpOptionsSet = 0;
	// Starts at -1 because 0 is a real result here, the top-level menu view; a launch that sets no
	// view can then be told from one that sets 0. g_FileAutoSelect below starts at -1 for the same
	// reason.
	g_PostExitMainMenuView = -1;
	g_StageNum = STAGE_TITLE;
	g_FileAutoSelect = -1;
}

// Captures and applies a command line; returns the log lines it wrote.
std::string launch(const std::vector<std::string> &args)
{
	resetLatches();
	// The first entry takes the place of argv[0], the program name, so the options under test
	// start at index 1.
	g_Args = { "QorvaneVell" };
	g_Args.insert(g_Args.end(), args.begin(), args.end());
	// The pointers are collected only once g_Args has stopped growing. An insert can move the
	// strings, and a short string keeps its characters inside the object, so a pointer taken
	// earlier could be left dangling.
	g_Argv.clear();
	for (std::string &a : g_Args) {
		g_Argv.push_back(a.data());
	}
	sysInitArgs((s32)g_Argv.size(), g_Argv.data());
	// Marks the log after the arguments are set and before the capture, so the returned text holds
	// only what the two boot calls below wrote.
	u32 before = sysLogEntryGetSequence();
	bootCaptureLatches();
	bootApplyCliFastPaths();
	std::string out;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e->sequence > before) {
			// The level sits in the low four bits, so the other bits are masked off before the
			// comparison. Only warnings get a prefix; a search text without "WARNING: " therefore
			// matches a line of either kind, and a test that cares about the level has to include
			// the prefix.
			out += (e->level & 0xf) == LOG_WARNING ? "WARNING: " : "";
			out += e->text;
			out += "\n";
		}
	}
	return out;
}

// Looks for a substring, not a whole line, and prints the complete log when it is absent. The test
// goes on after a failure. The line argument is evaluated more than once, so it should have no
// side effects.
#define EXPECT_LOGGED(log, line) EXPECT_NE(std::string::npos, (log).find(line)) << (line) << "\n" << (log)

} // namespace

// Covers the three forms of a mission value: a 0x number, a plain decimal and a catalog id. The
// first two set the stage, 0x1d being 29 and "33" being 33, and only the decimal text is also kept
// in stage_id.
TEST(BootCli, LaunchMissionSeedsTheMissionConfig)
{
	std::string log = launch({ "--launch-mission", "0x1d" });
	EXPECT_EQ(0x1d, g_StageNum);
	EXPECT_EQ(0x1d, g_MissionConfig.stagenum);
	EXPECT_EQ(0, g_MissionConfig.difficulty);
	EXPECT_STREQ("", g_MissionConfig.stage_id);
	EXPECT_EQ(0, g_MissionConfig.stageindex); // the first 88 bytes are cleared
	// 128 is neither zero nor the 0xee fill, so these three fields must have been set on purpose
	// after the clearing.
	EXPECT_EQ(128, g_MissionConfig.qvmodehealth);
	EXPECT_EQ(128, g_MissionConfig.qvmodedamage);
	EXPECT_EQ(128, g_MissionConfig.qvmodeaccuracy);
	EXPECT_EQ(0, g_FileAutoSelect);
	EXPECT_LOGGED(log, "BOOT: --launch-mission '0x1d' -> stagenum=0x1d difficulty=0\n");

	log = launch({ "--launch-mission", "33", "--difficulty", "sA" });
	EXPECT_EQ(33, g_StageNum);
	EXPECT_EQ(1, g_MissionConfig.difficulty);
	EXPECT_STREQ("33", g_MissionConfig.stage_id); // only a 0x id stays out of stage_id

	// Short names, full names and mixed case all have to reach the same number: "VA" and
	// "velnar-agent" both give 2.
	struct {
		const char *name;
		s32 difficulty;
	} diffs[] = { {"VA", 2}, {"velnar-agent", 2}, {"Special-Agent", 1}, {"special", 1}, {"a", 0}, {"AGENT", 0} };
	for (const auto &d : diffs) {
		launch({ "--launch-mission", "0x09", "--difficulty", d.name });
		EXPECT_EQ(d.difficulty, g_MissionConfig.difficulty) << d.name;
	}
	// An unknown name is not an error that ends the launch: the difficulty becomes 0 and the
	// warning quotes the word that was given.
	log = launch({ "--launch-mission", "0x09", "--difficulty", "hard" });
	EXPECT_EQ(0, g_MissionConfig.difficulty);
	EXPECT_LOGGED(log, "WARNING: BOOT: --difficulty 'hard' unrecognised; defaulting to Agent");

	// A catalog id the catalog does not know yet: said, and the title stays.
	log = launch({ "--launch-mission", "base:mission_dam" });
	// Both values are still the ones resetLatches() put in, so a refused id has changed neither
	// the stage nor the file choice.
	EXPECT_EQ(STAGE_TITLE, g_StageNum);
	EXPECT_EQ(-1, g_FileAutoSelect);
	EXPECT_LOGGED(log, "WARNING: BOOT: --launch-mission 'base:mission_dam' unresolved (try 0xNN hex or base:* catalog ID)");
}

TEST(BootCli, LaunchScenarioNamesInAnyCase)
{
	// Case is ignored, and a hyphen counts the same as an underscore: "swarm-gpu" and "SWARM_GPU"
	// both give 3. The whole name has to match, so the bare prefix "swarm" gives 0, as the empty
	// string does.
	struct {
		const char *name;
		s32 id;
	} cases[] = { {"SWARM_GPU", 3}, {"swarm-gpu", 3}, {"Swarm_Cpu", 2}, {"swarm-cpu", 2}, {"empty", 1},
		{"EMPTY-MAP", 1}, {"empty_map", 1}, {"swarm", 0}, {"", 0} };
	for (const auto &c : cases) {
		std::string log = launch({ "--launch-scenario", c.name });
		EXPECT_EQ(c.id, g_BootLaunchScenarioId) << c.name;
		// The pending flag follows the id: ids 1 to 3 arm the latch, while 0 leaves it unarmed so
		// nothing is dispatched later.
		EXPECT_EQ(c.id != 0, g_BootLaunchScenarioPending) << c.name;
	}
	std::string log = launch({ "--launch-scenario", "SWARM_GPU" });
	EXPECT_LOGGED(log, "BOOT: --launch-scenario 'SWARM_GPU' armed (will dispatch testScenarioLaunch(3) once lvframenum >= 4)");
	log = launch({ "--launch-scenario", "swarm" });
	EXPECT_LOGGED(log, "WARNING: BOOT: --launch-scenario 'swarm' unknown (expected empty_map|swarm_cpu|swarm_gpu)");
}

TEST(BootCli, NetworkAgentAndDumpValuesAreCheckedBeforeArming)
{
	// 0x6a04 is 6*4096 + 10*256 + 4 = 27140, so hex is accepted. 1 and 65535 are the ends of the
	// range, with 0 and 65536 just outside. The number must fill the whole string: a letter after
	// it or a space on either side refuses it. The last value does not fit in 64 bits and must not
	// wrap round into a valid port.
	struct {
		const char *value;
		s32 port;
	} ports[] = { {"0x6a04", 27140}, {"1", 1}, {"65535", 65535}, {"27015", 27015}, {"0", 0}, {"65536", 0},
		{"27015abc", 0}, {"27015 ", 0}, {" 27015", 0}, {"-1", 0}, {"", 0}, {"99999999999999999999", 0} };
	for (const auto &p : ports) {
		std::string log = launch({ "--listen-bind", p.value });
		EXPECT_EQ(p.port != 0, g_BootListenBindArmed) << p.value;
		EXPECT_EQ(p.port, g_BootListenBindPort) << p.value;
		if (p.port) {
			// The newline pins the end of the number; without it, "port=1" would also be found in
			// a line that said "port=19".
			EXPECT_LOGGED(log, "BOOT: --listen-bind armed: port=" + std::to_string(p.port) + "\n");
		} else {
			EXPECT_LOGGED(log, std::string("WARNING: BOOT: --listen-bind expects a UDP port in 1..65535; got: '") + p.value + "'");
		}
	}

	// One length on each side of the limit: 63 characters and the closing zero make 64 bytes, so
	// the 64-character text is the shortest one refused. It must be refused whole, not cut short
	// and armed.
	std::string addr63(63, 'h'), addr64(64, 'h');
	std::string log = launch({ "--connect-host", addr63 });
	EXPECT_EQ(1, g_BootConnectHostArmed);
	EXPECT_EQ(addr63, g_BootConnectHostAddr);
	log = launch({ "--connect-host", addr64 });
	EXPECT_EQ(0, g_BootConnectHostArmed);
	EXPECT_LOGGED(log, "WARNING: BOOT: --connect-host address too long (max 63 chars); got: '" + addr64 + "'");

	// The name is one argument with a space in it, and the space has to survive into the latch.
	log = launch({ "--launch-load-agent", "Dark Agent" });
	EXPECT_EQ(1, g_BootLoadAgentArmed);
	EXPECT_STREQ("Dark Agent", g_BootLoadAgentName);
	EXPECT_LOGGED(log, "BOOT: --launch-load-agent armed: name='Dark Agent'");
	log = launch({ "--launch-load-agent", addr64 });
	EXPECT_EQ(0, g_BootLoadAgentArmed);
	EXPECT_LOGGED(log, "WARNING: BOOT: --launch-load-agent name too long (max 63 chars); got: '");

	// The same pair of edges for the path: 259 characters and the closing zero make 260 bytes.
	std::string path259(259, 'p'), path260(260, 'p');
	log = launch({ "--dump-swarm-state", path259 });
	EXPECT_EQ(1, g_BootDumpSwarmArmed);
	EXPECT_EQ(10, g_BootDumpSwarmDumpsLeft);
	EXPECT_EQ(0, g_BootDumpSwarmTickCounter);
	log = launch({ "--dump-swarm-state", "swarm.bin" });
	EXPECT_LOGGED(log, "BOOT: --dump-swarm-state armed: path='swarm.bin' max_dumps=10 interval=60_frames");
	log = launch({ "--dump-swarm-state", path260 });
	EXPECT_EQ(0, g_BootDumpSwarmArmed);
	EXPECT_LOGGED(log, "WARNING: BOOT: --dump-swarm-state path too long (max 259 chars); got: '");
}

TEST(BootCli, VectorOptionsNeedTheirTokenCount)
{
	// The position takes fractions and signs, and the room may be written in hex: 0x10 arrives as
	// 16.
	std::string log = launch({ "--debug-spawn-at", "1.5,-2,300.25,0x10" });
	EXPECT_EQ(1, g_BootSpawnAtPending);
	EXPECT_FLOAT_EQ(1.5f, g_BootSpawnAtX);
	EXPECT_FLOAT_EQ(-2.0f, g_BootSpawnAtY);
	EXPECT_FLOAT_EQ(300.25f, g_BootSpawnAtZ);
	EXPECT_EQ(16, g_BootSpawnAtRoom);
	EXPECT_LOGGED(log, "BOOT: --debug-spawn-at armed: pos=(1.500000,-2.000000,300.250000) room=16");
	// The right number of commas is not enough. "1,2,3," splits into four tokens with the last one
	// empty, ",,," into four empty ones, and "4x" starts with a digit but does not end as a
	// number. Each is refused with the same warning and leaves the latch unarmed.
	for (const char *bad : { "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,2,3,", ",,,", "1,2,3,4x" }) {
		log = launch({ "--debug-spawn-at", bad });
		EXPECT_EQ(0, g_BootSpawnAtPending) << bad;
		EXPECT_LOGGED(log, std::string("WARNING: BOOT: --debug-spawn-at expects 4 comma-separated tokens (x,y,z,room); got: '") + bad + "'");
	}

	// The look direction is scaled to length 1, so (0,0,-2) is stored and logged as (0,0,-1). The
	// camera offset is a distance and keeps its numbers as given.
	log = launch({ "--debug-force-first-person-look", "0,0,-2", "--debug-force-first-person-cam-offset", "1,2.5,-3" });
	EXPECT_EQ(1, g_BootDebugForceFirstPersonLook);
	EXPECT_FLOAT_EQ(0.0f, g_BootDebugForceFirstPersonLookVec[0]);
	EXPECT_FLOAT_EQ(-1.0f, g_BootDebugForceFirstPersonLookVec[2]);
	EXPECT_EQ(1, g_BootDebugForceFirstPersonCamOffset);
	EXPECT_FLOAT_EQ(2.5f, g_BootDebugForceFirstPersonCamOffsetVec[1]);
	EXPECT_LOGGED(log, "BOOT: --debug-force-first-person-look armed: look=(0.000000,0.000000,-1.000000)");
	EXPECT_LOGGED(log, "BOOT: --debug-force-first-person-cam-offset armed: offset=(1.000000,2.500000,-3.000000)");

	// A length of 0.0001 already counts as zero, since dividing by so small a number gives no
	// useful direction. The offset fails here for another reason, too few tokens, and each option
	// gives its own warning.
	log = launch({ "--debug-force-first-person-look", "0,0.0001,0", "--debug-force-first-person-cam-offset", "1,2" });
	EXPECT_EQ(0, g_BootDebugForceFirstPersonLook);
	EXPECT_EQ(0, g_BootDebugForceFirstPersonCamOffset);
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-force-first-person-look ignored zero-length vector: '0,0.0001,0'");
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-force-first-person-cam-offset expects 3 comma-separated tokens (x,y,z); got: '1,2'");
	// The C number parsers accept the word "nan", so it needs a refusal of its own. A NaN makes
	// the vector's length NaN, and a "shorter than" test on NaN is false, so the zero-length check
	// alone would let it through.
	log = launch({ "--debug-force-first-person-look", "1,nan,0" });
	EXPECT_EQ(0, g_BootDebugForceFirstPersonLook);
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-force-first-person-look expects 3 comma-separated tokens");
	// Three tokens that are not numbers: the warning says so, not that tokens are missing.
	log = launch({ "--debug-force-first-person-look", "a,b,c", "--debug-force-first-person-cam-offset", "1,2,z" });
	EXPECT_EQ(0, g_BootDebugForceFirstPersonLook);
	EXPECT_EQ(0, g_BootDebugForceFirstPersonCamOffset);
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-force-first-person-look expects 3 comma-separated tokens (x,y,z) that are "
		"numbers; token 1 is not: 'a,b,c'");
	// Tokens are counted from 1 in the message, so the "z" in "1,2,z" is token 3.
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-force-first-person-cam-offset expects 3 comma-separated tokens (x,y,z) "
		"that are numbers; token 3 is not: '1,2,z'");
}

TEST(BootCli, RoomLaunchSeedsTheMatchAndArmsTheDirectStart)
{
	// The room option takes three values in a row: arena, scenario and bot count. The other two
	// options change what that launch does.
	std::string log = launch({ "--launch-mp-room", "base:arena_temple", "base:koth", "3", "--debug-auto-start-match",
		"--debug-spawn-weapon", "base:weapon_rifle" });
	EXPECT_STREQ("base:arena_temple", g_MatchConfig.stage_id);
	EXPECT_STREQ("base:koth", g_MatchConfig.scenario_id);
	EXPECT_STREQ("base:weapon_rifle", g_MatchConfig.spawn_weapon_id);
	EXPECT_EQ(255, g_MatchConfig.spawnWeaponNum);
	// The configuration's own limits: no time limit (60), so such a match runs until the program is told to stop.
	EXPECT_EQ(60, g_MatchConfig.timelimit);
	// Each matching slot adds 1. A bot with another type or difficulty is left out of the sum, so
	// 3 shows both that the bots were seeded and that they got these settings.
	s32 bots = 0;
	for (const matchslot &s : g_MatchConfig.slots) {
		bots += s.type == MATCHSLOT_BOT && s.botType == 0 && s.botDifficulty == 2;
	}
	EXPECT_EQ(3, bots);
	EXPECT_EQ(STAGE_CITRAINING, g_StageNum);
	EXPECT_EQ(1, g_BootLaunchMpMatchPending);
	// Still the -1 from the reset: a direct match start does not also choose a menu view. The
	// launch without it, further down, expects 0.
	EXPECT_EQ(-1, g_PostExitMainMenuView);
	EXPECT_EQ(0, bootConsumeDebugAutoStartMatch()); // consumed by the launch
	for (const char *line : { "BOOT: --debug-spawn-weapon 'base:weapon_rifle' (SPECIFIC)",
			"BOOT: --launch-mp-room arena='base:arena_temple' scenario='base:koth' bots=3 (seeded g_MatchConfig)",
			"BOOT: --debug-auto-start-match consumed", "BOOT: --launch-mp-room direct match start armed" }) {
		EXPECT_LOGGED(log, line);
	}

	// Without the direct start the menu view is the top level; an unknown bot
	// body is refused and, with no bots, said to have nothing to dress.
	log = launch({ "--launch-mp-room", "base:arena_temple", "", "0", "--debug-bot-body", "base:body_none" });
	EXPECT_EQ(0, g_BootLaunchMpMatchPending);
	EXPECT_EQ(0, g_PostExitMainMenuView);
	EXPECT_LOGGED(log, "scenario='(default)' bots=0");
	EXPECT_LOGGED(log, "WARNING: BOOT: --debug-bot-body failed id='base:body_none' reason=missing_catalog_entry");
	// Starts at 7 so that the -1 below can only come from the call, which has to write the index
	// even when it refuses an empty id.
	s32 index = 7;
	EXPECT_EQ(nullptr, bootValidateDebugBotAsset("--debug-bot-head", "", ASSET_HEAD, &index));
	EXPECT_EQ(-1, index);

	// The auto start alone is kept for the room screen, once.
	launch({ "--debug-auto-start-match" });
	EXPECT_EQ(1, bootConsumeDebugAutoStartMatch());
	EXPECT_EQ(0, bootConsumeDebugAutoStartMatch());
}

TEST(BootCli, FlagOptionsArmTheirLatches)
{
	std::string log = launch({ "--main-menu", "--debug-mp-options", "0x200010", "--debug-mount-bike",
		"--debug-force-first-person", "--debug-place-bot-near-player", "--debug-install-received-mod", "inbox/mod.zip" });
	EXPECT_EQ(0, g_PostExitMainMenuView);
	EXPECT_EQ(0x200010u, g_MpSetup.options);
	EXPECT_EQ(1, g_BootMountBikePending);
	EXPECT_EQ(1, g_BootDebugForceFirstPersonPending);
	EXPECT_EQ(1, g_BootDebugPlaceBotNearPlayerPending);
	// The reset left this at 0, so arming the option is what fills the trace budget.
	EXPECT_EQ(160, g_BootDebugPlaceBotNearPlayerTraceBudget);
	// The latch is armed but no bot has been placed. A null prop must still not pass for the
	// audited one.
	EXPECT_EQ(0, bootDebugPlaceBotNearPlayerIsAuditProp(nullptr));
	std::vector<std::string> order = { "BOOT: --debug-install-received-mod installing 'inbox/mod.zip'",
		"WARNING: BOOT: --debug-install-received-mod failed for 'inbox/mod.zip'",
		"BOOT: --main-menu armed g_PostExitMainMenuView=0 (top-level)",
		"BOOT: --debug-mp-options applied -- g_MpSetup.options=0x00200010",
		"BOOT: --debug-mount-bike armed (will mount on first hoverbike prop after stage load)",
		"BOOT: --debug-force-first-person armed (will hold player 0 in default camera before render)",
		"BOOT: --debug-place-bot-near-player armed (will hold first spawned bot in player 0 room before prop sorting)" };
	// Each search begins after the previous match, so the lines must appear in this order. The
	// check inside the loop is an ASSERT because adding to npos would give a meaningless start for
	// the next search.
	size_t at = 0;
	for (const std::string &line : order) {
		size_t found = log.find(line, at);
		ASSERT_NE(std::string::npos, found) << line << "\n" << log;
		at = found + line.size();
	}

	// Nothing given: nothing armed, nothing said.
	log = launch({});
	EXPECT_EQ(std::string::npos, log.find("BOOT: --")) << log;
	EXPECT_EQ(0, g_BootMountBikePending + g_BootSpawnAtPending + g_BootListenBindArmed + g_BootLaunchScenarioPending);
}

// The program starts normally whatever the launch values are.
TEST(BootCliProgram, MalformedLaunchValuesNeverStopTheStart)
{
	// Starts from an empty folder, so the output read below cannot come from an earlier run.
	ASSERT_EQ(0, system("rm -rf cli_prog && mkdir -p cli_prog/save"));
	// The main loop never returns: once it runs, the program is asked to quit.
	const int rc = programrun::run("cli_prog", "--savedir ./save --no-net --listen-bind 65536 "
		"--launch-mission base:nowhere --difficulty hard --debug-spawn-at 1,2 --launch-scenario nope "
		"--debug-force-first-person-look 0,0,0 --connect-host 127.0.0.1:27100");
	std::ifstream f("cli_prog/out.txt");
	std::stringstream s;
	s << f.rdbuf();
	std::string out = s.str();
	// The exit code is checked along with the warnings: a bad value has to be reported and the
	// program must still end normally. The address is the one value here that is well formed, so
	// its line says armed.
	EXPECT_EQ(0, rc) << out;
	for (const char *line : { "WARNING: BOOT: --debug-force-first-person-look ignored zero-length vector: '0,0,0'",
			"WARNING: BOOT: --launch-scenario 'nope' unknown",
			"WARNING: BOOT: --launch-mission 'base:nowhere' unresolved",
			"WARNING: BOOT: --debug-spawn-at expects 4 comma-separated tokens (x,y,z,room); got: '1,2'",
			"WARNING: BOOT: --listen-bind expects a UDP port in 1..65535; got: '65536'",
			"BOOT: --connect-host armed: addr='127.0.0.1:27100'" }) {
		EXPECT_NE(std::string::npos, out.find(line)) << line << "\n" << out;
	}
}
