// Screen manifests: assets load when a screen becomes active and are
// released when it is left, exactly once each and only what was loaded;
// the registry's limits; the title guard.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "screenmanifest.h"
#include "boot/screenmanifest_internal.h"
#include "system.h"

namespace {

// A catalog that counts references per (type, id) and refuses ids
// beginning "missing:".
std::map<std::pair<s32, std::string>, s32> s_Refs;
// Both count calls, not successes: a refused load still raises s_Loads, while s_Refs shows which
// loads took hold.
s32 s_Loads, s_Releases;

s32 countLoad(s32 type, const char *id)
{
	s_Loads++;
	// Searching backwards from position 0 can match at the very start alone, so this is a prefix
	// test.
	if (std::string(id).rfind("missing:", 0) == 0) {
		return 0;
	}
	s_Refs[{ type, id }]++;
	return 1;
}

// There is no check for a missing entry: releasing something that was not loaded leaves -1, which
// balanced() reports.
void countRelease(s32 type, const char *id)
{
	s_Releases++;
	s_Refs[{ type, id }]--;
}

class ScreenManifest : public ::testing::Test {
protected:
	void SetUp() override
	{
		s_Refs.clear();
		s_Loads = s_Releases = 0;
		screenManifestSetCatalogFnsForTests(countLoad, countRelease);
	}
	void TearDown() override
	{
		// Shutdown runs while the counting functions are still installed, so what it releases for
		// a screen left active goes to countRelease.
		screenManifestShutdown();
		screenManifestSetCatalogFnsForTests(nullptr, nullptr);
	}
	// Asking for an unknown pair inserts it with 0, which balanced() accepts.
	static s32 refs(s32 type, const char *id) { return s_Refs[{ type, id }]; }
	static bool balanced()
	{
		for (const auto &r : s_Refs) {
			if (r.second != 0) {
				return false;
			}
		}
		return true;
	}
	// Each call passes the complete set of active screens, not a change to it; an empty list means
	// that every screen was left.
	static void tick(std::vector<const void *> active) { screenManifestTick(active.data(), (s32)active.size()); }
};

TEST(ScreenManifestTypes, CodesMapToCatalogTypes)
{
	// The index is the manifest code. Code 4 maps to ASSET_NONE inside the table, just as codes
	// from 12 up do.
	const s32 want[] = { ASSET_BODY, ASSET_HEAD, ASSET_MAP, ASSET_WEAPON, ASSET_NONE, ASSET_MODEL, ASSET_ANIMATION,
		ASSET_TEXTURE, ASSET_LANG, ASSET_AUDIO, ASSET_PROJECTILE, ASSET_ENTITY };
	for (u8 code = 0; code < 12; code++) {
		EXPECT_EQ(want[code], screenManifestCatalogAssetType(code)) << (int)code;
	}
	EXPECT_EQ(ASSET_NONE, screenManifestCatalogAssetType(12));
	EXPECT_EQ(ASSET_NONE, screenManifestCatalogAssetType(255));
}

TEST_F(ScreenManifest, AScreenLoadsOnEnterOnceAndReleasesOnLeave)
{
	// The addresses identify the screens; the values are not used. screenB is not registered, so
	// its being active loads nothing.
	static const char screenA = 0, screenB = 0;
	const char *ids[] = { "base:lang_net", "", nullptr, "base:body_x" };
	const u8 types[] = { SMFST_LANG, SMFST_MODEL, SMFST_MODEL, SMFST_BODY };
	LogMark mark;
	screenManifestRegister(&screenA, ids, types, 4);
	EXPECT_EQ(1u, mark.count("SMFST: registered "));
	EXPECT_EQ(1u, mark.count(" with 4 asset(s)"));

	tick({ &screenA });
	tick({ &screenA, &screenB }); // staying active loads nothing more
	tick({ &screenB, &screenA });
	EXPECT_EQ(2, s_Loads); // empty and null ids are skipped
	EXPECT_EQ(1, refs(ASSET_LANG, "base:lang_net"));
	EXPECT_EQ(1, refs(ASSET_BODY, "base:body_x"));
	EXPECT_EQ(1u, mark.count("SMFST: enter "));
	// The log gives the registered count of 4, although two of the entries are skipped and two
	// loads follow.
	EXPECT_EQ(1u, mark.count(" — loading 4 asset(s)"));

	tick({ &screenB });
	EXPECT_EQ(2, s_Releases);
	EXPECT_TRUE(balanced());
	EXPECT_EQ(1u, mark.count(" — unloading 4 asset(s)"));

	tick({ &screenA });
	tick({});
	// Entering again loads the two usable ids afresh: 2 + 2 = 4.
	EXPECT_EQ(4, s_Loads);
	EXPECT_EQ(4, s_Releases);
	EXPECT_TRUE(balanced());
}

TEST_F(ScreenManifest, ReleasesOnlyWhatItLoaded)
{
	static const char screen = 0;
	const char *first[] = { "base:a", "missing:b" };
	const u8 types[] = { SMFST_TEXTURE, SMFST_TEXTURE, SMFST_TEXTURE };
	screenManifestRegister(&screen, first, types, 2);
	tick({ &screen });
	EXPECT_EQ(1, refs(ASSET_TEXTURE, "base:a"));

	// A new list while the screen is active: leaving releases the old
	// loads, not ids that were never loaded.
	const char *second[] = { "base:c", "base:d", "base:e" };
	screenManifestRegister(&screen, second, types, 3);
	tick({});
	// The one release is for "base:a": "missing:b" was refused, and the three new ids have not
	// been loaded yet.
	EXPECT_EQ(1, s_Releases);
	EXPECT_TRUE(balanced());

	tick({ &screen });
	EXPECT_EQ(1, refs(ASSET_TEXTURE, "base:e"));
	screenManifestShutdown(); // releases what the active screen holds
	EXPECT_TRUE(balanced());
}

TEST_F(ScreenManifest, AScreenListedTwiceLoadsOnce)
{
	static const char screen = 0;
	const char *ids[] = { "base:a" };
	const u8 types[] = { SMFST_HEAD };
	screenManifestRegister(&screen, ids, types, 1);
	tick({ &screen, &screen });
	EXPECT_EQ(1, s_Loads);
	tick({});
	EXPECT_EQ(1, s_Releases);
	EXPECT_TRUE(balanced());
}

TEST_F(ScreenManifest, RegistryLimits)
{
	static char screens[66];
	std::vector<std::string> names;
	for (s32 i = 0; i < 40; i++) {
		names.push_back("base:id" + std::to_string(i));
	}
	std::vector<const char *> ids;
	std::vector<u8> types(40, SMFST_AUDIO);
	// The pointers are taken after names is complete, because a growing vector can move its
	// strings and leave them dangling.
	for (const std::string &n : names) {
		ids.push_back(n.c_str());
	}
	LogMark mark;
	screenManifestRegister(&screens[0], ids.data(), types.data(), 40);
	EXPECT_EQ(1u, mark.count(" with 32 asset(s)"));
	tick({ &screens[0] });
	EXPECT_EQ(32, s_Loads);
	EXPECT_EQ(0, refs(ASSET_AUDIO, "base:id32"));
	tick({});

	// screens[0] already holds a slot, so these 63 bring the registry to exactly 64.
	for (s32 i = 1; i < 64; i++) {
		screenManifestRegister(&screens[i], ids.data(), types.data(), 1);
	}
	EXPECT_EQ(0u, mark.count("registry full"));
	screenManifestRegister(&screens[64], ids.data(), types.data(), 1);
	EXPECT_EQ(std::vector<std::string>{ "SMFST: registry full (64 screens)" }, mark.matching("registry full"));
	screenManifestRegister(&screens[5], ids.data() + 3, types.data(), 1); // replacing still works
	EXPECT_EQ(1u, mark.count("registry full"));

	// Null pointers and counts of 0 are ignored.
	screenManifestRegister(nullptr, ids.data(), types.data(), 1);
	screenManifestRegister(&screens[65], nullptr, types.data(), 1);
	screenManifestRegister(&screens[65], ids.data(), nullptr, 1);
	screenManifestRegister(&screens[65], ids.data(), types.data(), 0);
	// 1 first registration, 63 from the loop and 1 replacement make 65; the refused screen and the
	// four ignored calls add none.
	EXPECT_EQ(65u, mark.count("SMFST: registered"));
}

TEST_F(ScreenManifest, OnlyTheFirstSixteenActiveScreensCount)
{
	static char screens[20];
	const char *ids[] = { "base:a" };
	const u8 types[] = { SMFST_MAP };
	for (char &s : screens) {
		screenManifestRegister(&s, ids, types, 1);
	}
	std::vector<const void *> active;
	for (char &s : screens) {
		active.push_back(&s);
	}
	tick(active);
	// All 20 screens are registered and active, but the last four in the list load nothing, and so
	// release nothing later.
	EXPECT_EQ(16, s_Loads);
	tick({});
	EXPECT_EQ(16, s_Releases);
	EXPECT_TRUE(balanced());
}

TEST(TitleGuard, SkipsOnlyAfterTheMinimumTime)
{
	titleGuardReset();
	EXPECT_EQ(0, titleGuardCanSkip(500));
	EXPECT_EQ(1, titleGuardCanSkip(0));
	// Moving the start back avoids a sleep. The elapsed time is then 500 ms plus the test's own
	// running time, which meets 500 and stays below 2000.
	g_TitleModeStartUs -= 500 * 1000; // as if half a second had passed
	EXPECT_EQ(1, titleGuardCanSkip(500));
	EXPECT_EQ(0, titleGuardCanSkip(2000));
}

} // namespace
