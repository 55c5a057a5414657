// Command-line catalog probes: the name tables, token handling of the lists
// and the list file (comments, empty ids, missing '=', byte-order mark and
// CRLF), the limits, and when armed probes may run. The catalog is still
// empty, so every id ends "MISSING"; the lines before that are the point.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "args_fixture.h"
#include "assetcatalog.h"
#include "boot.h"
#include "boot/bootprobe_internal.h"
#include "bootprogress.h"
#include "log_fixture.h"

namespace {

// Arming and applying leave their marks in process-wide globals, so they are cleared on both sides
// of a test and a batch that ran in one test cannot block the next. The boot record goes too,
// because an unfinished one holds back probes that need the base archives.
class BootProbe : public ::testing::Test {
protected:
	void SetUp() override { bootDebugResetProbesForTests(); }
	void TearDown() override
	{
		bootDebugResetProbesForTests();
		bootProgressShutdown();
	}
};

// The rows run a name through the parser and print the parsed type, so an alias comes back under
// its main name: "anim" parses to ASSET_ANIMATION and prints as "animation". Matching is
// case-sensitive ("Map" is unknown), and null and the empty string both give 0.
TEST(BootProbeNames, AssetTypeNames)
{
	struct Case { const char *name; s32 type; const char *printed; };
	const Case cases[] = {
		{ "map", ASSET_MAP, "map" }, { "character", ASSET_CHARACTER, "character" }, { "skin", ASSET_SKIN, "skin" },
		{ "weapon", ASSET_WEAPON, "weapon" }, { "prop", ASSET_PROP, "prop" }, { "vehicle", ASSET_VEHICLE, "vehicle" },
		{ "mission", ASSET_MISSION, "mission" }, { "ui", ASSET_UI, "ui" }, { "arena", ASSET_ARENA, "arena" },
		{ "body", ASSET_BODY, "body" }, { "head", ASSET_HEAD, "head" }, { "animation", ASSET_ANIMATION, "animation" },
		{ "anim", ASSET_ANIMATION, "animation" }, { "texture", ASSET_TEXTURE, "texture" },
		{ "gamemode", ASSET_GAMEMODE, "gamemode" }, { "audio", ASSET_AUDIO, "audio" }, { "sfx", ASSET_AUDIO, "audio" },
		{ "voice", ASSET_AUDIO, "audio" }, { "song", ASSET_AUDIO, "audio" }, { "music", ASSET_AUDIO, "audio" },
		{ "hud", ASSET_HUD, "hud" }, { "effect", ASSET_EFFECT, "effect" }, { "model", ASSET_MODEL, "model" },
		{ "lang", ASSET_LANG, "lang" }, { "language", ASSET_LANG, "lang" },
		{ "botprofile", ASSET_BOT_PROFILE, "botprofile" }, { "bot_profile", ASSET_BOT_PROFILE, "botprofile" },
		{ "projectile", ASSET_PROJECTILE, "projectile" }, { "entity", ASSET_ENTITY, "entity" },
		{ "material", ASSET_MATERIAL, "material" }, { "font", ASSET_FONT, "font" },
		{ "scenario", ASSET_SCENARIO, "scenario" }, { "theme", ASSET_THEME, "theme" },
		{ "Map", 0, "unknown" }, { "tool", 0, "unknown" }, { "", 0, "unknown" }, { nullptr, 0, "unknown" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.type, bootDebugParseAssetType(c.name)) << (c.name ? c.name : "(null)");
		EXPECT_STREQ(c.printed, bootDebugAssetTypeName(bootDebugParseAssetType(c.name)));
	}
	// ASSET_TOOL is a type of its own but has no name in either direction: "tool" does not parse,
	// and the type prints like an unnamed number.
	EXPECT_STREQ("unknown", bootDebugAssetTypeName(ASSET_TOOL));
	EXPECT_STREQ("unknown", bootDebugAssetTypeName(99));
}

TEST(BootProbeNames, AudioCategoriesAndTrimming)
{
	struct Case { const char *name; s32 category; const char *printed; };
	// An unknown name gives -1, since 0 is a real category here. The printed fallback for -1 is
	// "audio", while the name "audio" parses to category 0 and prints as "sfx", so the two do not
	// round-trip.
	for (const Case &c : { Case{ "sfx", 0, "sfx" }, Case{ "audio", 0, "sfx" }, Case{ "song", 1, "song" },
				 Case{ "music", 1, "song" }, Case{ "voice", 2, "voice" }, Case{ "Voice", -1, "audio" },
				 Case{ "", -1, "audio" } }) {
		EXPECT_EQ(c.category, bootDebugParseAudioCategory(c.name)) << c.name;
		EXPECT_STREQ(c.printed, bootDebugAudioCategoryName(c.category));
	}
	for (auto t : { std::pair<const char *, const char *>{ "  model=x \t", "model=x" }, { "\t\n", "" },
				{ "a b", "a b" }, { "", "" } }) {
		// The trimmer takes a writable char pointer, hence a private copy instead of the literal,
		// whose bytes must not be changed. Blanks go from both ends, while the one inside "a b"
		// stays.
		std::string buf = t.first;
		EXPECT_STREQ(t.second, bootTrimArgToken(buf.data()));
	}
}

// An option with an empty value does not arm. The audio and animation source-only options set
// their own flag, while --debug-load-catalog-assets-source-only sets all three, as the last row
// shows.
TEST_F(BootProbe, ArmingReadsTheOptionsAndTheirSourceOnlyFlags)
{
	struct Case {
		// The rows are initialized in place, which keeps the arrays behind these lists alive as
		// long as the table. Assigning a list to a row later would leave args pointing at a dead
		// temporary.
		std::initializer_list<const char *> args;
		s32 pending, loadsOnly, animOnly, audioOnly;
	};
	const Case cases[] = {
		{ {}, 0, 0, 0, 0 },
		{ { "--debug-load-catalog-assets", "" }, 0, 0, 0, 0 },
		{ { "--debug-load-catalog-assets", "model=a" }, 1, 0, 0, 0 },
		{ { "--debug-play-catalog-audio", "sfx=a", "--debug-play-catalog-audio-source-only" }, 1, 0, 0, 1 },
		{ { "--debug-probe-animation-source", "a", "--debug-probe-animation-source-only" }, 1, 0, 1, 0 },
		{ { "--debug-load-catalog-assets-file", "f.txt", "--debug-load-catalog-assets-source-only" }, 1, 1, 1, 1 },
	};
	for (const Case &c : cases) {
		// SetUp runs once for the whole table, so a row has to clear the flags of the row before
		// it. The options must then be in place before arming, which reads them.
		bootDebugResetProbesForTests();
		Args args(c.args);
		bootArmDebugLoadCatalogAssets();
		EXPECT_EQ(c.pending, g_BootDebugLoadCatalogAssetsPending);
		EXPECT_EQ(c.loadsOnly, g_BootDebugLoadCatalogAssetsSourceOnly);
		EXPECT_EQ(c.animOnly, g_BootDebugProbeAnimationSourceOnly);
		EXPECT_EQ(c.audioOnly, g_BootDebugPlayCatalogAudioSourceOnly);
	}
}

// The first two answers are not opposites: a plain load without source-only gives 0 for both. One
// base id is enough to hold back a source-only batch, even behind a mod id or in the audio list. A
// list file is taken to need the base archives without a look at its ids, since this test creates
// no f.txt.
TEST_F(BootProbe, WhenArmedProbesMayRun)
{
	struct Case {
		const char *what;
		std::initializer_list<const char *> args;
		s32 early, needBase, needAnims;
	};
	const Case cases[] = {
		{ "mod ids, source only", { "--debug-load-catalog-assets", "model=mymod:gun", "--debug-load-catalog-assets-source-only" }, 1, 0, 0 },
		{ "a base id waits", { "--debug-load-catalog-assets", "model=mymod:gun,model=base:gun",
				"--debug-load-catalog-assets-source-only" }, 0, 1, 0 },
		{ "a base audio id waits", { "--debug-load-catalog-assets", "model=m:a", "--debug-play-catalog-audio",
				"sfx=base:x", "--debug-load-catalog-assets-source-only" }, 0, 1, 0 },
		{ "a file waits", { "--debug-load-catalog-assets-file", "f.txt", "--debug-load-catalog-assets-source-only" }, 0, 1, 0 },
		{ "not source only", { "--debug-load-catalog-assets", "model=mymod:gun" }, 0, 0, 0 },
		{ "animation ids need the table", { "--debug-load-catalog-assets", "animation=mymod:run" }, 0, 0, 1 },
		{ "animation probe needs the table", { "--debug-probe-animation-source", "mymod:run",
				"--debug-probe-animation-source-only" }, 0, 1, 1 },
	};
	for (const Case &c : cases) {
		bootDebugResetProbesForTests();
		Args args(c.args);
		bootArmDebugLoadCatalogAssets();
		EXPECT_EQ(c.early, bootDebugCatalogProbesCanRunBeforeBaseEmit()) << c.what;
		EXPECT_EQ(c.needBase, bootDebugCatalogProbesNeedCompletedBaseEmit()) << c.what;
		EXPECT_EQ(c.needAnims, bootDebugCatalogProbesNeedAnimationTable()) << c.what;
	}
}

TEST_F(BootProbe, ListTokensAreRequestedSkippedOrRefusedInOrder)
{
	// Commas split the list, and blanks are trimmed around the token and around '=', so " model =
	// base:gun " becomes model and base:gun. The comment and the empty token between the two
	// commas leave no line. A refused token does not stop the ones after it: the last one still
	// runs, and its "anim" is logged as "animation".
	Args args({ "--debug-load-catalog-assets", " model = base:gun ,# a comment,body=, nonsense , wizard=x,,anim=base:run" });
	bootArmDebugLoadCatalogAssets();
	LogMark mark;
	// The 1 says that the batch ran, not that its assets were found or its tokens accepted.
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
	std::vector<std::string> want = {
		"BOOT: --debug-load-catalog-assets request type=model id='base:gun' source_only=0",
		"BOOT: --debug-load-catalog-assets result type=model id='base:gun' result=MISSING",
		"BOOT: --debug-load-catalog-assets invalid token type='body' id=''",
		"BOOT: --debug-load-catalog-assets token 'nonsense' missing type=id form",
		"BOOT: --debug-load-catalog-assets invalid token type='wizard' id='x'",
		"BOOT: --debug-load-catalog-assets request type=animation id='base:run' source_only=0",
		"BOOT: --debug-load-catalog-assets result type=animation id='base:run' result=MISSING",
	};
	EXPECT_EQ(want, mark.matching("BOOT: --debug-load-catalog-assets"));
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsApplied);
	EXPECT_EQ(0, g_BootDebugLoadCatalogAssetsPending);

	// Once run, never again in the run.
	bootArmDebugLoadCatalogAssets();
	// The options are still in place at this point, so arming has to look at more than the command
	// line to leave the batch unarmed.
	EXPECT_EQ(0, g_BootDebugLoadCatalogAssetsPending);
	EXPECT_EQ(0, bootApplyDeferredDebugLoadCatalogAssets());
}

TEST_F(BootProbe, AudioTokens)
{
	Args args({ "--debug-play-catalog-audio", "sfx=base:shot,organ=base:x,song=,voice" });
	bootArmDebugLoadCatalogAssets();
	LogMark mark;
	// There is no separate apply call here: the notice that sound is up runs the armed batch
	// itself, which the applied flag confirms.
	bootDebugCatalogProbesSoundSystemStarted();
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsApplied);
	std::vector<std::string> want = {
		"BOOT: --debug-play-catalog-audio request kind=sfx id='base:shot' source_only=0",
		"BOOT: --debug-play-catalog-audio result kind=sfx id='base:shot' result=MISSING",
		"BOOT: --debug-play-catalog-audio invalid token kind='organ' id='base:x'",
		"BOOT: --debug-play-catalog-audio invalid token kind='song' id=''",
		"BOOT: --debug-play-catalog-audio token 'voice' missing kind=id form",
	};
	EXPECT_EQ(want, mark.matching("BOOT: --debug-play-catalog-audio"));
}

TEST_F(BootProbe, AnAudioListWaitsForTheSoundSystemAndTakesTheWholeBatchWithIt)
{
	Args args({ "--debug-load-catalog-assets", "model=base:gun", "--debug-play-catalog-audio", "sfx=base:shot" });
	bootArmDebugLoadCatalogAssets();
	LogMark mark;
	// The start-up's fast paths come before the sound system: nothing runs there.
	EXPECT_EQ(1, bootDebugCatalogProbesNeedSoundSystem());
	// The model list could run without sound, but the batch is not split. The 0 means held back,
	// and the pending flag stays set for the next attempt.
	EXPECT_EQ(0, bootApplyDeferredDebugLoadCatalogAssets());
	EXPECT_EQ(0u, mark.count("request"));
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsPending);

	bootDebugCatalogProbesSoundSystemStarted();
	// The order matters in this comparison: catalog loads are requested before audio is played.
	EXPECT_EQ((std::vector<std::string>{ "BOOT: --debug-load-catalog-assets request type=model id='base:gun' source_only=0",
				  "BOOT: --debug-play-catalog-audio request kind=sfx id='base:shot' source_only=0" }),
			mark.matching("request"));
	EXPECT_EQ(0, bootDebugCatalogProbesNeedSoundSystem());
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsApplied);

	// Without an audio list nothing waits for it.
	bootDebugResetProbesForTests();
	// The first Args is still alive in this scope, so the test relies on the newer one replacing
	// its options, the audio list among them.
	Args loads({ "--debug-load-catalog-assets", "model=base:gun" });
	bootArmDebugLoadCatalogAssets();
	EXPECT_EQ(0, bootDebugCatalogProbesNeedSoundSystem());
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
}

TEST_F(BootProbe, OverlongListsAreRefusedWhole)
{
	// The list has 13 + 2100 = 2113 characters, above the limit of 2047. Its first token is well
	// formed, so a list cut at the limit would still log a request for base:a. The zero count at
	// the end rules that out.
	std::string list = "model=base:a," + std::string(2100, 'x');
	Args args({ "--debug-load-catalog-assets", list.c_str(), "--debug-play-catalog-audio", list.c_str() });
	bootDebugCatalogProbesSoundSystemStarted(); // nothing armed yet: it only notes the sound system
	bootArmDebugLoadCatalogAssets();
	LogMark mark;
	// Without the sound notice above, the audio list would hold the batch and this would be 0. Two
	// refused lists still count as a batch that ran.
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
	EXPECT_EQ((std::vector<std::string>{ "BOOT: --debug-load-catalog-assets argument too long; max=2047",
				  "BOOT: --debug-play-catalog-audio argument too long; max=2047" }),
			mark.matching("argument too long"));
	EXPECT_EQ(0u, mark.count("request"));
}

TEST_F(BootProbe, ListFileReadsTheSameWithByteOrderMarkAndCrlf)
{
	// Binary mode keeps the line ends exactly as written. The unnamed streams close at the end of
	// their statements, so both files are complete before a probe opens them.
	std::ofstream("probe_plain.txt", std::ios::binary) << "model=base:gun\n# skip, me\nbody=base:a,head=base:b\n";
	// A hex escape takes in all hex digits that follow it. The text can follow the mark directly
	// because 'm' is not one; a first word such as "body" would be swallowed in part.
	std::ofstream("probe_bom.txt", std::ios::binary) << "\xEF\xBB\xBFmodel=base:gun\r\n# skip, me\r\nbody=base:a,head=base:b\r\n";
	std::vector<std::vector<std::string>> runs;
	for (const char *file : { "probe_plain.txt", "probe_bom.txt" }) {
		bootDebugResetProbesForTests();
		Args args({ "--debug-load-catalog-assets-file", file });
		bootArmDebugLoadCatalogAssets();
		bootProgressInit();
		bootProgressMarkComplete(); // the file waits for nothing, but be sure
		LogMark mark;
		EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
		// Searching for the shorter option name also catches the lines of the -file option, so the
		// closing summary is in this list and can be split off below.
		std::vector<std::string> lines = mark.matching("--debug-load-catalog-assets");
		// This has to stop the test, because back() on an empty vector is undefined.
		ASSERT_FALSE(lines.empty());
		std::string last = lines.back();
		lines.pop_back();
		// The count is of lines read, not of requests: the comment line is among the 3, though two
		// requests are made. The file name is checked apart from this text, so a directory may
		// stand before it.
		EXPECT_NE(std::string::npos, last.find("BOOT: --debug-load-catalog-assets-file loaded 3 line(s) from '")) << last;
		EXPECT_NE(std::string::npos, last.find(std::string(file) + "'")) << last;
		runs.push_back(lines);
	}
	std::vector<std::string> want = {
		"BOOT: --debug-load-catalog-assets request type=model id='base:gun' source_only=0",
		"BOOT: --debug-load-catalog-assets result type=model id='base:gun' result=MISSING",
		// A line is one token: commas do not split it.
		"BOOT: --debug-load-catalog-assets request type=body id='base:a,head=base:b' source_only=0",
		"BOOT: --debug-load-catalog-assets result type=body id='base:a,head=base:b' result=MISSING",
	};
	EXPECT_EQ(want, runs[0]);
	// Equal lists show that the mark did not stick to the first type name and that no carriage
	// return ended up in an id.
	EXPECT_EQ(want, runs[1]);

	bootDebugResetProbesForTests();
	Args args({ "--debug-load-catalog-assets-file", "no_such_probe_file.txt" });
	bootArmDebugLoadCatalogAssets();
	LogMark mark;
	bootApplyDeferredDebugLoadCatalogAssets();
	EXPECT_EQ(1u, mark.count("BOOT: --debug-load-catalog-assets-file could not open 'no_such_probe_file.txt'"));
}

TEST_F(BootProbe, ProbesThatNeedTheBaseArchivesWaitForTheEndOfBoot)
{
	Args args({ "--debug-load-catalog-assets", "model=base:gun", "--debug-load-catalog-assets-source-only" });
	bootArmDebugLoadCatalogAssets();
	// Without a boot record the boot counts as complete and the probe would run at once. Starting
	// one is what makes the base archives count as unfinished.
	bootProgressInit();
	EXPECT_EQ(0, bootApplyDeferredDebugLoadCatalogAssets());
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsPending);
	bootProgressMarkComplete();
	LogMark mark;
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
	EXPECT_EQ(1u, mark.count("request type=model id='base:gun' source_only=1"));
}

TEST_F(BootProbe, AnimationProbesWaitForTheAnimationTable)
{
	// Without the engine's animation table the probes stay armed.
	Args args({ "--debug-probe-animation-source", "mymod:run" });
	bootArmDebugLoadCatalogAssets();
	// The probe is held, not failed: the pending flag is still set, so a later call could run it.
	EXPECT_EQ(0, bootApplyDeferredDebugLoadCatalogAssets());
	EXPECT_EQ(1, g_BootDebugLoadCatalogAssetsPending);
}

TEST_F(BootProbe, ExitOptionWithoutTheSmokeHarnessDoesNotExit)
{
	Args args({ "--debug-load-catalog-assets", "model=a", "--debug-exit-after-catalog-probes" });
	bootArmDebugLoadCatalogAssets();
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
	// An exit here would end the whole test process, so no assertion could report it. The batch is
	// applied first, so that the exit option is met with its probes done.
	bootExitAfterCatalogProbesIfRequested();
	SUCCEED(); // still running
}

} // namespace
