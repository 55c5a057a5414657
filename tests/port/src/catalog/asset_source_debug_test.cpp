// The source policy and fallback telemetry: the policy's range, the raw
// ROM payload test, public sources of entries and handles, the fatal
// handle fallback and the fatal cutover at a checkpoint (death tests), the
// configuration key through a qv.ini round trip, and records from threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "asset_source_debug.h"
#include "config.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"

namespace {

// The watched type is a process-wide setting. Setting it to 0 switches the policy off, so that a
// test cannot change the results of those that follow.
class SourcePolicy : public ::testing::Test {
protected:
	void TearDown() override { assetSourceDebugSetOnlyType(0); }
};

TEST_F(SourcePolicy, TypeRange)
{
	struct Case { s32 set; s32 got; };
	// Types 1 to 31 are accepted. Anything else is stored as 0, which means off, and is not
	// clamped to the nearest type: 32 gives 0, not 31.
	for (const Case &c : { Case{ 18, 18 }, Case{ 31, 31 }, Case{ 32, 0 }, Case{ -1, 0 }, Case{ 1, 1 }, Case{ 0, 0 } }) {
		assetSourceDebugSetOnlyType(c.set);
		EXPECT_EQ(c.got, assetSourceDebugOnlyType()) << c.set;
	}
	// The stored value is 0 here, and asking about type 0 must still not count as a match.
	EXPECT_EQ(0, assetSourceDebugIsEnabledFor(0));
	assetSourceDebugSetOnlyType(18);
	EXPECT_EQ(1, assetSourceDebugIsEnabledFor(18));
	EXPECT_EQ(0, assetSourceDebugIsEnabledFor(17));
	EXPECT_STREQ("Texture", assetSourceDebugTypeLabel(18));
	EXPECT_STREQ("Bot Variant", assetSourceDebugTypeLabel(4));
	EXPECT_STREQ("Unknown", assetSourceDebugTypeLabel(32));
	EXPECT_STREQ("Unknown", assetSourceDebugTypeLabel(-1));
}

TEST(SourcePolicyPaths, RawRomPayloads)
{
	struct Case { const char *path; s32 raw; };
	// Directory names match whole and without regard to case, with either slash: "filesx",
	// "segmentsextra" and "mydata" do not count, "Data\...\Segments" does. The .bin ending is
	// enough by itself. An empty or null path names no public file and so counts as raw.
	const Case cases[] = {
		{ "data/ntsc-final/files/Zfile3", 1 },
		{ "C:\\game\\Data\\ntsc-final\\Segments\\seg", 1 },
		{ "mods/x/tex.BIN", 1 },
		{ "", 1 },
		{ nullptr, 1 },
		{ "data/ntsc-final/meshes/a.qvmesh::model.json", 0 },
		{ "data/ntsc-final/filesx/a.png", 0 },
		{ "mydata/files/a.png", 0 },
		{ "files/data", 1 },
		{ "data/segmentsextra", 0 },
		{ "mods/x/tex.png", 0 },
	};
	for (const Case &c : cases) {
		// Streaming a null character pointer is undefined, so the message puts a text in its
		// place.
		EXPECT_EQ(c.raw, assetSourceDebugPathIsRawRomPayload(c.path)) << (c.path ? c.path : "(null)");
	}
}

// The entries are copies of one texture that differ just in their sources, so a differing answer
// can come from the source alone.
TEST_F(SourcePolicy, EntriesAndHandlesRequiringPublicSources)
{
	assetSourceDebugSetOnlyType(18);
	asset_entry rom{};
	rom.type = ASSET_TEXTURE;
	rom.source.primary = romProviderHandle(12);
	asset_entry extracted = rom;
	// A file handle is not enough to be public: this path lies in the extracted ROM files, so it
	// is treated like the ROM handle.
	extracted.source.primary = fileProviderHandle("data/ntsc-final/files/Ztex12.bin");
	asset_entry mod = rom;
	mod.source.primary = fileProviderHandle("mods/m/tex12.png");
	asset_entry rawWithOverride = extracted;
	// The override decides over the primary source, so a raw primary with a public file on top
	// counts as public.
	rawWithOverride.source.override = fileProviderHandle("mods/m/tex12.png");
	EXPECT_EQ(1, assetSourceDebugEntryRequiresPublicFileSource(&rom));
	EXPECT_EQ(1, assetSourceDebugEntryRequiresPublicFileSource(&extracted));
	EXPECT_EQ(0, assetSourceDebugEntryRequiresPublicFileSource(&mod));
	EXPECT_EQ(1, assetSourceDebugEntryUsesPublicFileSource(&rawWithOverride));
	EXPECT_EQ(0, assetSourceDebugEntryUsesPublicFileSource(nullptr));
	// An empty handle is not a public source, so for the watched type a public one is still
	// required.
	EXPECT_EQ(0, assetSourceDebugHandleUsesPublicFileSource(asset_data_handle_t{}));
	EXPECT_EQ(1, assetSourceDebugHandleRequiresPublicFileSource(18, asset_data_handle_t{}));
	// Type 17 is not the watched type, so even a ROM handle is accepted.
	EXPECT_EQ(0, assetSourceDebugHandleRequiresPublicFileSource(17, romProviderHandle(1)));
	// With a public file the call comes back; otherwise it would end the test process here.
	assetSourceDebugFatalHandleFallback(18, "ctx", "mod:ok", mod.source.primary); // returns
	assetSourceDebugSetOnlyType(0);
	EXPECT_EQ(0, assetSourceDebugEntryRequiresPublicFileSource(&rom));
}

// Refusing a raw source ends the process with code 1, so the calls have to run in a child process,
// where both the exit code and the message can be checked.
TEST(SourcePolicyDeath, RomOnlyTextureEndsTheProcess)
{
	// This style starts the test program anew for the child instead of carrying on from the fork,
	// which matters when other threads may be running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The policy is set inside the statement because that part runs in the child; the parent's
	// setting stays as it was.
	EXPECT_EXIT(
			{
				assetSourceDebugSetOnlyType(18);
				assetSourceDebugFatalHandleFallback(18, nullptr, "base:tex_12", romProviderHandle(12));
			},
			::testing::ExitedWithCode(1),
			"ASSET.SOURCE_ONLY: Texture 'base:tex_12' runtime payload still uses RomProvider:filenum=12; refusing ROM/static "
			"fallback.");
	// The context text replaces the words "runtime payload" that a null context gives, and an
	// empty id is shown as a question mark. The pattern is a regular expression, so the mark is
	// escaped.
	EXPECT_EXIT(
			{
				assetSourceDebugSetOnlyType(18);
				assetSourceDebugFatalHandleFallback(18, "gun skin", "", fileProviderHandle("data/ntsc-final/files/Z1.bin"));
			},
			::testing::ExitedWithCode(1), "Texture '\\?' gun skin still uses FileProvider:data/ntsc-final/files/Z1.bin");
}

/* Cases before these in the same process (a ROM read without its extracted cache) leave records pending; they are
 * reported and dropped first, so each case counts only its own. */
class FallbackTelemetry : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A fatal family would end the process at the report: no earlier case may leave one behind.
		ASSERT_EQ(0, assetFallbackFatalCutoverPending());
		assetFallbackReportAndReset("earlier cases");
		ASSERT_EQ(0, assetFallbackPendingTotal());
	}
};

// Records collect per family until a report, which logs one line for each family, returns the
// total and starts again from zero. With nothing pending it logs nothing.
TEST_F(FallbackTelemetry, ReportsPerFamilyAndResets)
{
	EXPECT_EQ(0, assetFallbackReportAndReset("start"));
	// The mark is set after the first report, so lines from that report are not counted.
	LogMark mark;
	EXPECT_EQ(0, assetFallbackReportAndReset("nothing"));
	EXPECT_EQ(0u, mark.lines().size());
	assetFallbackRecord(ASSET_NONE, 5, "extracted cache missing -> raw ROM");
	assetFallbackRecord(ASSET_NONE, 9, "second");
	// Family 99 is outside the range and goes to the file family, which then holds three records:
	// numbers 5, 9 and 1. Asking for family 40 reads the same counter.
	assetFallbackRecord(99, 1, nullptr); // counts as a file fallback
	// The string is a temporary that is gone after this statement, so the record has to copy the
	// text. It keeps 63 of the 100 characters.
	assetFallbackRecord(ASSET_WEAPON, 3, std::string(100, 'r').c_str());
	EXPECT_EQ(4, assetFallbackPendingTotal());
	EXPECT_EQ(3, assetFallbackCountFor(ASSET_NONE));
	EXPECT_EQ(3, assetFallbackCountFor(40));
	EXPECT_EQ(0, assetFallbackFatalCutoverPending());
	EXPECT_EQ(4, assetFallbackReportAndReset(nullptr));
	EXPECT_EQ(1u, mark.count("ASSET.FALLBACK: 4 fallback(s) since last checkpoint, at (unnamed):"));
	// Just the first record of a family is kept in detail; the later ones, such as number 9, raise
	// the count alone.
	EXPECT_EQ(1u, mark.count("ASSET.FALLBACK:   file count=3 first(num=5, extracted cache missing -> raw ROM)"));
	EXPECT_EQ(1u, mark.count(("ASSET.FALLBACK:   weapon count=1 first(num=3, " + std::string(63, 'r') + ")").c_str()));
	EXPECT_EQ(0, assetFallbackPendingTotal());
	EXPECT_EQ(0, assetFallbackCountFor(ASSET_WEAPON));
	// A pending record of one of these families makes the next report end the process, which is
	// why the cases above record file and weapon fallbacks.
	for (s32 f : { 7, 8, 17, 18, 23, 30 }) {
		EXPECT_EQ(1, assetFallbackFamilyIsFatalCutover(f)) << f;
	}
	for (s32 f : { 0, 5, 15, 16, 20, 29 }) {
		EXPECT_EQ(0, assetFallbackFamilyIsFatalCutover(f)) << f;
	}
}

// Eight threads record 1000 fallbacks each into the same family. An update lost between threads
// would leave the total below 8000.
TEST_F(FallbackTelemetry, RecordsFromManyThreads)
{
	assetFallbackReportAndReset("start");
	std::vector<std::thread> workers;
	for (s32 t = 0; t < 8; t++) {
		workers.emplace_back([] {
			for (s32 i = 0; i < 1000; i++) {
				assetFallbackRecord(ASSET_NONE, i, "worker");
			}
		});
	}
	for (std::thread &w : workers) {
		// The workers must have ended before the total is read.
		w.join();
	}
	EXPECT_EQ(8000, assetFallbackPendingTotal());
	EXPECT_EQ(8000, assetFallbackReportAndReset("threads"));
}

// Recording a fatal family does not end the process; the next report does, after it has logged the
// family lines. The pattern therefore expects the animation line first and lets other lines stand
// between it and the final message.
TEST(FallbackTelemetryDeath, TwoAnimationFallbacksEndTheProcessAtTheCheckpoint)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				assetFallbackRecord(ASSET_ANIMATION, 12, "anim 12 from ROM");
				assetFallbackRecord(ASSET_ANIMATION, 40, "anim 40 from ROM");
				assetFallbackReportAndReset("stage-load-entry");
			},
			::testing::ExitedWithCode(1),
			"animation count=2 first\\(num=12, anim 12 from ROM\\)(.|\n)*ASSET.FALLBACK: fatal cutover saw 2 fallback\\(s\\) at "
			"stage-load-entry; public typed archive source is required.");
}

// The key is tied to the live policy value in both directions: loading the file sets the policy
// and saving writes its present value.
TEST(SourcePolicyConfig, KeySurvivesAnIniRoundTrip)
{
	const std::string base = romtest::startBase("source_policy_ini");
	const std::string ini = base + "/qv.ini";
	const std::string text = "[Debug]\nAssetSourceOnlyType=18\n";
	qvtest::writeBytes(ini, qvtest::Bytes(text.begin(), text.end()));
	ASSERT_NE(0, configLoad(ini.c_str()));
	EXPECT_EQ(18, assetSourceDebugOnlyType());
	assetSourceDebugSetOnlyType(29);
	ASSERT_NE(0, configSave(ini.c_str()));
	EXPECT_NE(std::string::npos, romtest::readText(ini).find("AssetSourceOnlyType=29")) << romtest::readText(ini);
	// The policy is cleared before the second load, so the 29 read back can come from the file
	// alone.
	assetSourceDebugSetOnlyType(0);
	ASSERT_NE(0, configLoad(ini.c_str()));
	EXPECT_EQ(29, assetSourceDebugOnlyType());
	// This test has no fixture to switch the policy off, so it does so itself.
	assetSourceDebugSetOnlyType(0);
}

} // namespace
