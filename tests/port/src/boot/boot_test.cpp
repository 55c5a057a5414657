// Start-up: the command-line latches, the first-stage rule and the stage-id
// resolver (tables), the boot catalog job in-process, and the program
// itself started as a process: the boot phases and the exit handler in
// their order, "--extract-assets-only" saving nothing, the ROM file read
// once, boot telemetry, and the named boot workers seen from outside while
// the boot job runs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "args_fixture.h"
#include "assetcatalog.h"
#include "boot.h"
#include "bootpool.h"
#include "boot/bootpool_internal.h"
#include "bootprogress.h"
#include "bootsvc.h"
#include "config.h"
#include "gamesettings.h"
#include "program_run.h"
#include "log_fixture.h"
#include "system.h"

namespace {

// Covers only part of the latch state: g_BootLaunchMpArena, g_BootNoNet and
// g_BootExtractAssetsOnly are left alone. The tests below still expect the first two to drop back
// to null and 0 on the next capture, so bootCaptureLatches has to rewrite them itself.
void resetLatches()
{
	g_BootLaunchMpScenario = nullptr;
	g_BootLaunchMpBotCount = 0;
	g_BootDebugMpOptions = 0;
	g_BootDebugMpOptionsSet = 0;
	g_NetDedicated = 0;
	g_NetHostLatch = 0;
	g_NetJoinLatch = 0;
	g_SkipIntro = 0;
}

// Gives null a printable text of its own, so an option that was never given ("(null)") stays
// distinct from one given as "". It also makes the checks compare contents, where two char
// pointers would compare addresses.
std::string str(const char *s)
{
	return s ? s : "(null)";
}

// The option needs three values after it; with fewer, all three latches end up empty. The bot
// count is held to 0..31, so "-3" gives 0 and "40" gives 31. It is read with C base prefixes:
// "0x10" and the octal "020" both give 16.
TEST(BootLatches, RoomLaunchTakesItsThreeValuesOrIsCancelled)
{
	// The args list only refers to an array that lives as long as the table row it was written in.
	// Keep the rows in the named local table: a Case copied into a container would outlive its
	// arguments.
	struct Case {
		std::initializer_list<const char *> args;
		const char *arena, *scenario;
		s32 bots;
	};
	const Case cases[] = {
		{ { "--launch-mp-room", "base:arena", "base:combat", "5" }, "base:arena", "base:combat", 5 },
		{ { "--launch-mp-room", "base:arena", "base:combat" }, nullptr, nullptr, 0 },
		{ { "--launch-mp-room" }, nullptr, nullptr, 0 },
		{ { "--launch-mp-room", "a", "s", "-3" }, "a", "s", 0 },
		{ { "--launch-mp-room", "a", "s", "40" }, "a", "s", 31 },
		{ { "--launch-mp-room", "a", "s", "0x10" }, "a", "s", 16 },
		{ { "--launch-mp-room", "a", "s", "020" }, "a", "s", 16 },
		// Seen by the latch (any letter case) but not by the exact scan.
		{ { "--LAUNCH-MP-ROOM", "a", "s", "3" }, nullptr, nullptr, 0 },
		{ { "--verbose", "--launch-mp-room", "a", "", "7", "--no-net" }, "a", "", 7 },
	};
	for (const Case &c : cases) {
		resetLatches();
		Args args(c.args);
		bootCaptureLatches();
		// Reads the first argument without a size check, so each row in this table needs at least
		// one argument.
		std::string what = std::to_string(c.args.size()) + " args, first " + *c.args.begin();
		EXPECT_EQ(str(c.arena), str(g_BootLaunchMpArena)) << what;
		EXPECT_EQ(str(c.scenario), str(g_BootLaunchMpScenario)) << what;
		EXPECT_EQ(c.bots, g_BootLaunchMpBotCount) << what;
	}
}

TEST(BootLatches, FlagsStringsAndOptionWords)
{
	// g_NetDedicated and the option word are only known to be 0 after this call; tests that ran
	// earlier in the same process may have set them.
	resetLatches();
	{
		// The enclosing block ends this argument set before the loop below builds its own. The
		// upper-case "--EXTRACT-ASSETS-ONLY" must still set its latch, because these flags match
		// in any letter case.
		Args args({ "--no-net", "--EXTRACT-ASSETS-ONLY", "--main-menu", "--launch-scenario", "empty_map",
				"--launch-mission", "0x1d", "--difficulty", "sa", "--debug-mount-bike", "--debug-force-first-person",
				"--debug-auto-start-match", "--debug-swarm-map", "base:x", "--debug-install-received-mod", "in.qvmod",
				"--debug-spawn-weapon", "base:w", "--debug-bot-body", "base:b", "--debug-bot-head", "base:h",
				"--debug-place-bot-near-player", "--debug-mp-options", "0x20", "--dedicated" });
		bootCaptureLatches();
		EXPECT_EQ(1, g_BootNoNet);
		EXPECT_EQ(1, g_BootExtractAssetsOnly);
		EXPECT_EQ(1, g_BootMainMenu);
		EXPECT_EQ("empty_map", str(g_BootLaunchScenario));
		EXPECT_EQ("0x1d", str(g_BootLaunchMission));
		EXPECT_EQ("sa", str(g_BootLaunchDifficulty));
		EXPECT_EQ(1, g_BootMountBike);
		EXPECT_EQ(1, g_BootDebugForceFirstPerson);
		EXPECT_EQ(1, g_BootDebugAutoStartMatch);
		EXPECT_EQ("base:x", str(g_BootDebugSwarmMap));
		EXPECT_EQ("in.qvmod", str(g_BootDebugInstallReceivedMod));
		EXPECT_EQ("base:w", str(g_BootDebugSpawnWeapon));
		EXPECT_EQ("base:b", str(g_BootDebugBotBody));
		EXPECT_EQ("base:h", str(g_BootDebugBotHead));
		EXPECT_EQ(1, g_BootDebugPlaceBotNearPlayer);
		// The separate "set" latch is what tells an option word of 0 from no option at all.
		EXPECT_EQ(1, g_BootDebugMpOptionsSet);
		EXPECT_EQ(0x20u, g_BootDebugMpOptions);
		EXPECT_EQ(1, g_NetDedicated);
	}
	struct Word { const char *value; s32 set; u32 options; };
	// The word follows C number prefixes: "010" is octal and gives 8, "17" gives 17. An empty
	// value counts as not given, so both the set latch and the word stay 0.
	for (const Word &w : { Word{ "010", 1, 8 }, Word{ "17", 1, 17 }, Word{ "", 0, 0 } }) {
		resetLatches();
		Args args({ "--debug-mp-options", w.value });
		bootCaptureLatches();
		EXPECT_EQ(w.set, g_BootDebugMpOptionsSet) << w.value;
		EXPECT_EQ(w.options, g_BootDebugMpOptions) << w.value;
		// The block above captured "--no-net" and resetLatches does not clear that latch, so a 0
		// here proves that each capture starts the flag afresh.
		EXPECT_EQ(0, g_BootNoNet);
		EXPECT_EQ(0, g_NetDedicated);
	}
	resetLatches();
	// The option is the last argument, so there is no following word to read and the set latch
	// must stay 0.
	Args last({ "--debug-mp-options" }); // no value
	bootCaptureLatches();
	EXPECT_EQ(0, g_BootDebugMpOptionsSet);
}

// Ids are hex with a 0x prefix or plain decimal, and must lie in 1..255. A leading zero does not
// mean octal here: "010" gives 10, while --debug-mp-options reads the same text as 8. Trailing
// characters, a doubled prefix, a sign, overflow, empty text and null all give -1.
TEST(BootStage, ResolverTakesHexDecimalOrCatalogIds)
{
	struct Case { const char *id; s32 stage; };
	const Case cases[] = {
		{ "0x1d", 0x1d }, { "0X1D", 0x1d }, { "29", 29 }, { "010", 10 }, { "255", 255 }, { "0xff", 255 },
		{ "0x60", 0x60 }, { "0", -1 }, { "256", -1 }, { "0x100", -1 }, { "0x", -1 }, { "1e", -1 }, { "12 ", -1 },
		{ "0x0x5", -1 }, { "99999999999999999999", -1 }, { "-5", -1 }, { "", -1 }, { nullptr, -1 },
		{ "base:villa", -1 }, // the catalog knows no stages yet
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.stage, bootResolveStageIdToNum(c.id)) << str(c.id);
	}
}

// Without options the choice is 0x5a. Skip-intro and main-menu only replace 0x5a, even when it was
// asked for by number, so an explicit 0x1d or 9 survives them. A host request is stronger: it
// turns even stage 9 into 0x26 and picks profile 0 unless a profile was given.
TEST(BootStage, FirstStageRule)
{
	// The three settings in the middle are written straight to the globals. A profile of -1 means
	// that none is selected.
	struct Case {
		const char *what;
		std::initializer_list<const char *> args;
		s32 skipIntroSetting, hostLatch, dedicated;
		s32 stage, profile;
		const char *warning; // expected warning, or null for none
	};
	const char *unresolved0 = "BOOT: --boot-stage '0' unresolved (try 0xNN, decimal, or base:* catalog ID)";
	// Resolving and being a usable stage are two separate tests. "0x60" is 96, which the resolver
	// accepts, but 95 is the last stage, so the choice falls back to 0x5a without a warning. "0"
	// fails in the resolver and does warn. An empty value counts as no option and stays silent.
	const Case cases[] = {
		{ "nothing", {}, 0, 0, 0, 0x5a, -1, nullptr },
		{ "hex stage", { "--boot-stage", "0x1d" }, 0, 0, 0, 0x1d, -1, nullptr },
		{ "stage 0 is unresolved", { "--boot-stage", "0" }, 0, 0, 0, 0x5a, -1, unresolved0 },
		{ "0x60 resolves but is no stage", { "--boot-stage", "0x60" }, 0, 0, 0, 0x5a, -1, nullptr },
		{ "95 is the last stage", { "--boot-stage", "95" }, 0, 0, 0, 95, -1, nullptr },
		{ "empty value", { "--boot-stage", "" }, 0, 0, 0, 0x5a, -1, nullptr },
		{ "unknown catalog id", { "--boot-stage", "base:nowhere" }, 0, 0, 0, 0x5a, -1,
				"BOOT: --boot-stage 'base:nowhere' unresolved (try 0xNN, decimal, or base:* catalog ID)" },
		{ "skip intro option", { "--skip-intro" }, 0, 0, 0, 0x26, -1, nullptr },
		{ "skip intro setting", {}, 1, 0, 0, 0x26, -1, nullptr },
		{ "explicit stage beats skip intro", { "--skip-intro", "--boot-stage", "0x1d" }, 0, 0, 0, 0x1d, -1, nullptr },
		{ "explicit title with skip intro", { "--skip-intro", "--boot-stage", "0x5a" }, 0, 0, 0, 0x26, -1, nullptr },
		{ "main menu", { "--main-menu" }, 0, 0, 0, 0x26, -1, nullptr },
		{ "main menu leaves other stages", { "--main-menu", "--boot-stage", "9" }, 0, 0, 0, 9, -1, nullptr },
		{ "profile", { "--profile", "2" }, 0, 0, 0, 0x5a, 2, nullptr },
		{ "host request picks the menu and profile 0", { "--boot-stage", "9" }, 0, 1, 0, 0x26, 0, nullptr },
		{ "host request keeps a chosen profile", { "--profile", "3" }, 0, 1, 1, 0x26, 3, nullptr },
	};
	for (const Case &c : cases) {
		resetLatches();
		Args args(c.args);
		bootCaptureLatches();
		// Written after the capture so that the row's values are the ones in force. The
		// "--skip-intro" rows put 0 here and still expect 0x26, so the option has to work without
		// this setting.
		g_SkipIntro = c.skipIntroSetting;
		g_NetHostLatch = c.hostLatch;
		g_NetDedicated = c.dedicated;
		// Marked after the capture, so only lines logged by the choice itself are counted.
		LogMark mark;
		EXPECT_EQ(c.stage, bootChooseFirstStage()) << c.what;
		// The return value and the global must agree on each row. Rows that expect 0x5a follow
		// rows that set 0x1d or 95, so the global has to be written even when the default is
		// chosen.
		EXPECT_EQ(c.stage, g_StageNum) << c.what;
		EXPECT_EQ(c.profile, g_FileAutoSelect) << c.what;
		std::vector<std::string> warnings = mark.matching("unresolved");
		if (c.warning) {
			// Comparing whole lists checks the exact text and also that the warning was logged
			// just once.
			EXPECT_EQ(std::vector<std::string>{ c.warning }, warnings) << c.what;
		} else {
			EXPECT_TRUE(warnings.empty()) << c.what;
		}
		char stageLine[64];
		snprintf(stageLine, sizeof(stageLine), "boot stage set to 0x%02x", c.stage);
		// The line is logged only when the choice differs from 0x5a: a row with 0x1d needs one
		// "boot stage set to 0x1d", a default row needs none.
		EXPECT_EQ(c.stage != 0x5a ? 1u : 0u, mark.count(stageLine)) << c.what;
		EXPECT_EQ(c.profile >= 0 ? 1u : 0u, mark.count("player profile set to")) << c.what;
	}
	// Clears what the last row left behind (a host request and the dedicated flag) for tests that
	// run later in this process.
	resetLatches();
}

TEST(BootHandOver, SchedulerQueueHeapAndStack)
{
	bootCreateSched();
	EXPECT_EQ(32, g_MainMesgQueue.msgCount);
	EXPECT_EQ(g_MainMesgBuf, g_MainMesgQueue.msg);

	// Two calls with different ids and sizes must return the same pointer: neither argument
	// affects the result.
	EXPECT_EQ(bootAllocateStack(1, 100), bootAllocateStack(7, 1 << 20));

	// The heap takes its size from this global, so it has to be set before bootAllocateGameHeap. 1
	// << 20 is 1048576 bytes, which is small enough to scan in full below.
	osMemSize = 1 << 20;
	LogMark mark;
	bootAllocateGameHeap();
	ASSERT_NE(nullptr, g_MempHeap);
	EXPECT_EQ(1u << 20, g_MempHeapSize);
	EXPECT_EQ(1u << 20, bootGetMemSize());
	// Every byte is OR-ed into one value, which stays 0 only if the whole heap is zero. One check
	// then covers the megabyte.
	u32 nonzero = 0;
	for (u32 i = 0; i < g_MempHeapSize; i++) {
		nonzero |= g_MempHeap[i];
	}
	EXPECT_EQ(0u, nonzero);
	EXPECT_EQ(1u, mark.count("memp heap at "));
	EXPECT_EQ(1u, mark.count("rom  file released (Phase 3 Pass C): runtime reads disk-only"));
	sysMemFree(g_MempHeap);
	// Clears the global along with the memory, so nothing later in this process can follow a
	// pointer to the freed heap.
	g_MempHeap = nullptr;
}

// Runs the whole job in this process once per latch pair. When both latches are set, the
// extract-only line wins and the no-net line must not appear as well.
TEST(BootJob, NetworkingLineFollowsTheLatchesAndProgressCompletes)
{
	struct Case { s32 extractOnly, noNet; const char *line; };
	const Case cases[] = {
		{ 1, 0, "BOOT: --extract-assets-only set; netInit() skipped" },
		{ 1, 1, "BOOT: --extract-assets-only set; netInit() skipped" },
		{ 0, 1, "BOOT: --no-net set; netInit() skipped" },
		{ 0, 0, nullptr },
	};
	for (const Case &c : cases) {
		g_BootExtractAssetsOnly = c.extractOnly;
		g_BootNoNet = c.noNet;
		// The progress state is set up and shut down inside each pass, so a "complete" left by one
		// pass cannot satisfy the next.
		bootProgressInit();
		LogMark mark;
		bootRunCatalogWork(nullptr);
		std::vector<std::string> net = mark.matching("netInit() skipped");
		EXPECT_EQ(c.line ? std::vector<std::string>{ c.line } : std::vector<std::string>{}, net);
		// The count is read after the job has run, so the expected line carries the final number
		// of entries and needs no update when the catalog grows.
		EXPECT_EQ(1u, mark.count(("Asset Catalog: " + std::to_string(assetCatalogGetCount()) + " entries registered").c_str()));
		boot_progress_snapshot_t s;
		bootProgressSnapshot(&s);
		EXPECT_EQ(1, s.complete);
		EXPECT_STREQ("Ready", s.phase_label);
		bootProgressShutdown();
	}
	// resetLatches does not touch these two, so they are put back by hand.
	g_BootExtractAssetsOnly = 0;
	g_BootNoNet = 0;
}

// Depends on the test process's own folder holding no extracted archives. Both calls must then
// return 0 and the ready line must not be logged.
TEST(BootJob, UiArchivesAreNotReadyWhileNothingWasExtracted)
{
	LogMark mark;
	EXPECT_EQ(0, bootEnsureUiArchivesReadyAfterTextureInit());
	EXPECT_EQ(0, bootEnsureUiArchivesReadyForCliSourceLoads());
	EXPECT_EQ(0u, mark.count("UI source archives ready"));
}

// [SECTION] the program as a process

std::string readFile(const std::string &path)
{
	// A file that cannot be opened gives an empty string, not an error. Callers notice it only
	// because they look for particular text in the result.
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

bool exists(const std::string &path)
{
	struct stat st;
	// True for folders as well as files; only the success of stat counts.
	return stat(path.c_str(), &st) == 0;
}

std::string program()
{
	// The build folder comes from the environment, with the current folder as fallback.
	const char *bin = getenv("QV_BINARY_DIR");
	return std::string(bin ? bin : ".") + "/bin/QorvaneVell";
}

// Runs the program in a fresh folder `dir` (with dir/save as save folder);
// returns the exit status, the output in *out.
int runProgram(const std::string &dir, const std::string &args, std::string *out, const std::string &ini = "")
{
	// Each run wipes its folder, so saves and extracted files from an earlier run cannot change
	// the outcome. The name goes into a shell command in single quotes, so it must be non-empty
	// and contain no quote itself.
	std::string setup = "rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'";
	if (system(setup.c_str()) != 0) {
		// The callers assert a status of 0, so a failed setup stops the test before *out,
		// untouched here, is read.
		return -1;
	}
	// Without ini text no settings file is created, which lets a test check that the program did
	// not write one. The temporary stream closes at the end of its statement, so the text is on
	// disk before the program starts.
	if (!ini.empty()) {
		std::ofstream(dir + "/save/qv.ini") << ini;
	}
	// The main loop never returns: a run that reaches it is asked to quit.
	const int rc = programrun::run(dir, "--savedir ./save " + args);
	*out = readFile(dir + "/out.txt");
	return rc;
}

// Each needle must appear, in this order, in text.
void expectInOrder(const std::string &text, const std::vector<std::string> &needles)
{
	// The search resumes just after the previous match, so a needle listed twice needs two
	// occurrences. Other text may stand in between. A failed ASSERT leaves only this helper; the
	// calling test carries on.
	size_t at = 0;
	for (const std::string &n : needles) {
		size_t found = text.find(n, at);
		ASSERT_NE(std::string::npos, found) << "missing or out of order: " << n << "\n" << text;
		at = found + n.size();
	}
}

// The needles are log prefixes in the order the phases must finish. Texts that stop at "written="
// or "(" leave out counts and hashes, while those with full numbers pin the size of the base
// tables.
TEST(BootProgram, ExtractOnlyRunsEveryPhaseInOrderAndSavesNothing)
{
	std::string out;
	ASSERT_EQ(0, runProgram("extract", "--extract-assets-only --verbose", &out));
	std::vector<std::string> order = { "BOOT: --extract-assets-only set; window/UI/input startup skipped",
		"BOOT: --extract-assets-only set; audioInit() skipped", "BOOT_POOL: spawned " };
	for (const char *s : { "ROM file: qv.ntsc-final.z64", "CATALOG: ROM hash cached (", "ROMEXTRACT: complete.",
				"ROMEXTRACT.SEGS: complete.", "DATA INTEGRITY: ", "ROMRELEASE: g_RomFile released." }) {
		order.push_back(s);
	}
	order.push_back("BOOT: --extract-assets-only set; netInit() skipped");
	order.push_back("CATALOG: head+body authoring tables: heads=84 bodies=68");
	order.push_back("STAGE: table init, 87 entries");
	order.push_back("assetcatalog: base game registration complete (");
	order.push_back("assetcatalog: registered 282 stage scene files across 87 stages (ASSET_MODEL); skipped 153 already-registered, 0 zero filenums");
	for (const char *s : { "CATALOG.MGR.HEAD.LOAD: init complete count=152 (parity-period bridge)",
				"CATALOG.MGR.BODY.LOAD: init complete count=152 (parity-period bridge)",
				"CATALOG.MGR.ARENA.LOAD: init complete count=47 (parity-period bridge)" }) {
		order.push_back(s);
	}
	order.push_back("modmgr: initialized \xE2\x80\x94 0 mods, 0 enabled");
	order.push_back("Asset Catalog: ");
	order.push_back("romextract qvanim: written=");
	order.push_back("romextract qvsfx: written=");
	order.push_back("romextract qvvoice: written=");
	order.push_back("romextract qvsong: written=");
	order.push_back("romextract qvweapon: written=");
	order.push_back("romextract qvhead: written=");
	order.push_back("romextract qvbody: written=");
	order.push_back("romextract qvcharacter: written=");
	order.push_back("romextract qvanim_chr: written=");
	order.push_back("romextract qvfont: written=");
	order.push_back("romextract qvlang: written=");
	order.push_back("romextract qvtexture: written=");
	order.push_back("TEXTURE.BIND: 0 missing of 3503");
	order.push_back("QVGUI emit: qvui written=");
	order.push_back("romextract qvmeta: begin entries=");
	order.push_back("romextract qvmeta: written=");
	order.push_back("romextract qvtheme: written=");
	order.push_back("LOADER.UNIVERSAL.OK: walking ");
	order.push_back("LOADER.UNIVERSAL.SUMMARY: scanned=");
	order.push_back("LOADER.UNIVERSAL.SUMMARY: per-kind weapons=");
	order.push_back("[CATALOG] Runtime caches built: ");
	order.push_back("catalogLoadInit: ");
	order.push_back("BOOT: --extract-assets-only complete; exiting before scheduler/stage/gameplay init");
	order.push_back("BOOT: --extract-assets-only shutdown; gameplay/window teardown skipped");
	expectInOrder(out, order);
	// The arena export runs beside the texture export: after the languages, its two lines in their order, done
	// before the UI archives.
	const size_t lang = out.find("romextract qvlang: written="), ui = out.find("QVGUI emit: qvui written=");
	const size_t arenas = out.find("romextract qvarena: arenas written="), scenarios = out.find("romextract qvscenario: written=");
	EXPECT_LT(lang, arenas);
	EXPECT_LT(arenas, scenarios);
	EXPECT_LT(scenarios, ui);
	// find returns npos, the largest value, for a missing line. The comparisons above then fail
	// for any missing line except the last one, which this check covers.
	EXPECT_NE(std::string::npos, ui);

	// These lines belong to steps that an extract-only run skips: window, audio, update check,
	// networking, game heap and the normal exit handler.
	for (const char *absent : { "STANDIN: videoInit", "AUDIO.DIAG: init", "STANDIN: qvguiBootOverlayInit",
				"UPDATER: Update check failed", "STANDIN: mainProc", "STANDIN: netInit", "] shutdown", "memp heap" }) {
		EXPECT_EQ(std::string::npos, out.find(absent)) << absent;
	}
	// runProgram made the save folder but no settings file, so a file found here could only come
	// from the program.
	EXPECT_FALSE(exists("extract/save/qv.ini"));
	EXPECT_EQ(std::string::npos, out.find("BOOT_TELEMETRY"));
}

TEST(BootProgram, TelemetryIsLoggedAndTheSettingsFileLeftAlone)
{
	const std::string ini = "[Boot]\nTelemetry=1\nWorkerThreads=3\n";
	std::string out;
	ASSERT_EQ(0, runProgram("telemetry", "--extract-assets-only", &out, ini));
	expectInOrder(out, { "BOOT_POOL: spawned 3 worker thread(s) (override=3, physical_cores_detected=",
			"BOOT_TELEMETRY: total=", "ms workers=3 phases:", "BOOT_TELEMETRY:   ready  " });
	// Compares the full text: with saving skipped, not even new default keys may be added to the
	// file.
	EXPECT_EQ(ini, readFile("telemetry/save/qv.ini"));

	// The phases listed add up to the total, the first one (which may start
	// at the clock's tick 0 in an extract-only run) included.
	const size_t head = out.find("BOOT_TELEMETRY: total=");
	ASSERT_NE(std::string::npos, head);
	// strtoul stops at the "ms" that follows the number.
	const unsigned long total = strtoul(out.c_str() + head + strlen("BOOT_TELEMETRY: total="), nullptr, 10);
	unsigned long sum = 0;
	std::istringstream lines(out.substr(head));
	std::string line;
	// Drops the total line itself, so the loop starts at the first phase line and ends at the
	// first line without the phase prefix.
	std::getline(lines, line);
	while (std::getline(lines, line) && line.find("BOOT_TELEMETRY:   ") != std::string::npos) {
		char key[32];
		unsigned long ms = 0;
		// 18 is the length of "BOOT_TELEMETRY:   " with its three spaces. From there "ready  12ms"
		// would give the key "ready" and 12. The width 31 leaves room for the terminator in key.
		ASSERT_EQ(2, sscanf(line.c_str() + line.find("BOOT_TELEMETRY:   ") + 18, "%31s %lums", key, &ms)) << line;
		sum += ms;
	}
	// Equality is exact, so the phases may neither overlap nor leave a gap, not even by a
	// millisecond.
	EXPECT_EQ(total, sum) << out.substr(head);
	EXPECT_NE(std::string::npos, out.find("BOOT_TELEMETRY:   extract_files ")) << out.substr(head);
}

TEST(BootProgram, NormalStartRunsTheOrderAndTheExitHandler)
{
	std::string out;
	ASSERT_EQ(0, runProgram("normal", "--verbose --no-net", &out));
	std::vector<std::string> startup = { "NET: stored addresses checked, " };
	startup.push_back("UPDATER: Initialized \xE2\x80\x94 v0.1.102 (client, show-dev=off)");
	startup.push_back("SAVEMIGRATE: Initialized (0 migrations registered, current save version: 2)");
	startup.push_back("SAVE: initialized \xE2\x80\x94 save dir: ./save\n");
	startup.push_back("IDENTITY: ");
	startup.push_back("SOCIAL: ready handle=");
	startup.push_back("QVGUI font mod: scan complete \xE2\x80\x94 0 fonts registered");
	startup.push_back("STATS: no save file found, starting fresh");
	startup.push_back("STATS: initialized (0 entries)");
	startup.push_back("ACHIEVEMENTS: initialized \xE2\x80\x94 0/16 unlocked");
	startup.push_back("PREFS.AGENT: initialised (baselines captured, theme='");
	startup.push_back("INPUTCTX: initialized");
	startup.push_back("INPUTCTX: pushed 'gameplay' (depth now 1)");
	startup.push_back("AUDIO.DIAG: init dev=");
	startup.push_back("BOOT_OVERLAY: ready\n");
	startup.push_back("ROM file: qv.ntsc-final.z64");
	expectInOrder(out, startup);
	// Each expectInOrder call searches from the start of the output. Order is checked within a
	// list, not between the lists.
	expectInOrder(out, { "BOOT: --no-net set; netInit() skipped", "modmgr: initialized \xE2\x80\x94 0 mods, 0 enabled",
			"BOOT_OVERLAY: dismissed (visible for ", "memp heap at ", "rom  file released",
			"INTRO: mainInit complete", "INTRO: mainLoop - entering tick loop" });
	std::vector<std::string> shutdown = { "] shutdown\n", "CATALOG: intercept stats: file=" };
	shutdown.push_back("INPUTCTX: shutdown");
	shutdown.push_back("QVGUI theme: shutdown");
	shutdown.push_back("NET: netDisconnect: no session");
	shutdown.push_back("modmgr: shutdown");
	shutdown.push_back("STATS: shutdown");
	expectInOrder(out, shutdown);
	EXPECT_EQ(std::string::npos, out.find("OPTIONS: music volume 0\n")) << "a normal start never mutes music";
	// The boot job exported the textures: the stage's texture reset does not check all of them again.
	size_t exports = 0;
	for (size_t at = out.find("romextract qvtexture: written="); at != std::string::npos;
			at = out.find("romextract qvtexture: written=", at + 1)) {
		exports++;
	}
	// Exactly one export: none would mean that the boot job skipped it, two that the stage's
	// texture reset ran it again.
	EXPECT_EQ(1u, exports) << out;
	// Keys registered after the file was read are saved like any other.
	std::string ini = readFile("normal/save/qv.ini");
	// (Their values are this boot's re-learned phase shares, which depend on
	// timing; a phase that took a millisecond changes them.)
	EXPECT_NE(std::string::npos, ini.find("\n[Boot.Weight]\nextract_files=")) << ini;
	EXPECT_NE(std::string::npos, ini.find("\nbuild_caches=")) << ini;
	EXPECT_NE(std::string::npos, ini.find("\n[Boot]\nTelemetry=0\nWorkerThreads=0\n")) << ini;
}

// The boot job's ROM hash cache check takes the digest of the image romdataInit
// already loaded: a start opens the 32 MiB file once, not a second time to
// hash it, and the cache still holds the digest the log names.
TEST(BootProgram, AStartReadsTheRomFileOnceAndCachesItsLoggedHash)
{
	if (system("command -v strace > /dev/null 2>&1") != 0) {
		GTEST_SKIP() << "strace is not installed";
	}
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string dir = "romread";
	const std::string setup = "rm -rf " + dir + " && mkdir -p " + dir + "/save && '" + std::string(bin ? bin : ".") +
			"/bin/qv_romfixture_tool' " + dir + "/qv.ntsc-final.z64 > /dev/null";
	ASSERT_EQ(0, system(setup.c_str()));
	// Both starts share one folder. The first finds no hash cache and has to write it; the later
	// one finds that file and must verify it, still with a single open of the ROM.
	for (const char *start : { "first", "later" }) {
		// LeakSanitizer cannot run under a tracer.
		const std::string cmd = "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 timeout 600 strace -f -qq -e trace=openat,open -o " + start +
				".trace '" + program() + "' --basedir \"$PWD\" --savedir ./save --extract-assets-only > " + start +
				".txt 2>&1";
		ASSERT_EQ(0, system(cmd.c_str())) << start << "\n" << readFile(dir + "/" + start + ".txt");
		std::istringstream trace(readFile(dir + "/" + start + ".trace"));
		s32 opened = 0;
		for (std::string line; std::getline(trace, line);) {
			// Failed attempts ("= -1") are not counted. The closing quote in the pattern makes the
			// file name end there, so a longer name does not match.
			if (line.find("/qv.ntsc-final.z64\"") != std::string::npos && line.find("= -1") == std::string::npos) {
				opened++;
			}
		}
		EXPECT_EQ(1, opened) << start;
		const std::string out = readFile(dir + "/" + start + ".txt");
		const size_t at = out.find("ROM: SHA-256 ");
		ASSERT_NE(std::string::npos, at) << out;
		// 13 is the length of "ROM: SHA-256 ", and a 32-byte digest takes 64 hex digits.
		const std::string hex = out.substr(at + 13, 64);
		// The whole cache file is compared, so after either start it must hold the digest that
		// this same start logged.
		EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + hex + "\"}\n", readFile(dir + "/save/catalog-hash-cache.json"));
		EXPECT_NE(std::string::npos,
				out.find(std::string(start) == "first" ? "CATALOG: ROM hash cached (" + hex + ")" : "CATALOG: ROM hash verified"))
				<< out;
	}
}

// The mute line has to come after the audio device is opened and before the overlay is ready. The
// normal start checks the opposite: no such line at all.
TEST(BootProgram, DedicatedServerMutesAudioAfterOpeningIt)
{
	std::string out;
	ASSERT_EQ(0, runProgram("dedicated", "--verbose --dedicated --no-update-check", &out));
	std::vector<std::string> order = { "AUDIO.DIAG: init dev=" };
	order.push_back("OPTIONS: music volume 0\n");
	order.push_back("BOOT_OVERLAY: ready\n");
	expectInOrder(out, order);
	EXPECT_EQ(std::string::npos, out.find("UPDATER: Update check failed"));
}

// The boot workers, seen from outside through /proc while the boot job
// runs: the program is stopped by a debugger at the job's entry.
TEST(BootProgram, WorkersAreVisibleWhileTheBootJobRuns)
{
	if (system("command -v gdb > /dev/null 2>&1") != 0) {
		GTEST_SKIP() << "gdb is not installed";
	}
	ASSERT_EQ(0, system("rm -rf workers && mkdir -p workers/save"));
	// Runs in the debugger's own Python while the program is stopped, and reads each thread's name
	// from /proc. Linux keeps 15 characters of a thread name, so "boot_worker_" (12) leaves room
	// for three digits.
	const char *script =
			"import gdb, os\n"
			"pid = gdb.selected_inferior().pid\n"
			"names = [open('/proc/%d/task/%s/comm' % (pid, t)).read().strip() for t in os.listdir('/proc/%d/task' % pid)]\n"
			"print('COMM:' + ','.join(sorted(n for n in names if n.startswith('boot_worker_'))))\n";
	std::ofstream("workers/comm.py") << script;
	// The breakpoint is at the job's entry, when the workers must already exist. The program is
	// killed after the listing, so the job itself does not run here.
	std::string cmd = "cd workers && ASAN_OPTIONS=detect_leaks=0 timeout 120 gdb -nx -batch -ex 'set pagination off' "
			"-ex 'set startup-with-shell off' -ex 'break bootRunCatalogWork' -ex run -ex 'source comm.py' -ex kill "
			"--args '" + program() + "' --savedir ./save --extract-assets-only > gdb.txt 2>&1";
	int rc = system(cmd.c_str());
	std::string out = readFile("workers/gdb.txt");
	size_t at = out.find("COMM:");
	// Only a missing listing together with a ptrace message counts as a machine that forbids
	// tracing. A missing listing for any other reason fails in the assert below.
	if (at == std::string::npos && out.find("ptrace") != std::string::npos) {
		GTEST_SKIP() << "the debugger may not trace here:\n" << out;
	}
	ASSERT_NE(std::string::npos, at) << rc << "\n" << out;
	// Takes the rest of the line after the 5 characters of "COMM:". With no workers this is an
	// empty string.
	std::string line = out.substr(at + 5, out.find('\n', at) - at - 5);

	// The expected number comes from the pool's own rule on this machine, with 0 for no override,
	// as the run has no settings file.
	const s32 workers = bootPoolComputeWorkerCount(0, bootPoolDetectPhysicalCores());
	std::vector<std::string> want;
	for (s32 i = 0; i < workers; i++) {
		want.push_back("boot_worker_" + std::to_string(i));
	}
	// The script sorts names as text, which puts "boot_worker_10" before "boot_worker_2". The
	// expected names need the same order, not the numeric one.
	std::sort(want.begin(), want.end());
	std::string joined;
	for (const std::string &w : want) {
		joined += (joined.empty() ? "" : ",") + w;
	}
	// One comparison finds a missing worker, an extra one and a wrongly named one.
	EXPECT_EQ(joined, line);
}

} // namespace
