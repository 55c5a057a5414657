// Player statistics and the achievements derived from them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "achievements.h"
#include "fs.h"
#include "log_fixture.h"
#include "savefile_test_util.h"
#include "platform.h"
#include "playerstats.h"
#include "system.h"

using savetest::readText;
using savetest::writeText;

namespace {


/* A fresh save folder for the statistics file; the table starts from what is written there. */
struct PlayerStats : ::testing::Test {
	std::string dir;
	// Can be called more than once in a test, as each call moves to a new folder. The file must be
	// written before statsInit, which reads it; an empty text means that no file exists at all.
	void start(const std::string &fileText)
	{
		dir = savetest::freshDir("ps_");
		savetest::startPathLayer(dir);
		if (!fileText.empty()) {
			writeText(dir + "/playerstats.json", fileText);
		}
		statsInit();
	}
	std::string file() { return dir + "/playerstats.json"; }
};

// The layout must match what statsSave writes byte for byte, because a test compares the two: two
// spaces of indent, and a comma after each entry but the last. Entry i holds i * 1000, so key.9 is
// 9000.
std::string statsFile(int entries)
{
	std::string t = "{\n";
	for (int i = 0; i < entries; i++) {
		t += "  \"key." + std::to_string(i) + "\": " + std::to_string(i * 1000) + (i + 1 < entries ? ",\n" : "\n");
	}
	return t + "}\n";
}

} // namespace

TEST_F(PlayerStats, CountersGrowAndTheTableCapsAt512)
{
	start("");
	statIncrement("kills.total", 2);
	statIncrement("kills.total", 3);
	// An empty or null key is ignored, so the count below is still 1.
	statIncrement("", 1);
	statIncrement(nullptr, 1);
	EXPECT_EQ(5u, statGet("kills.total"));
	EXPECT_EQ(0u, statGet("never"));
	EXPECT_EQ(1, statsGetCount()); // statGet creates nothing
	statSetMax("best", 10);
	statSetMax("best", 4);
	EXPECT_EQ(10u, statGet("best"));
	// Adding wraps around at 64 bits: the largest value plus 2 gives 1.
	statIncrement("wrap", ~0ull);
	statIncrement("wrap", 2);
	EXPECT_EQ(1u, statGet("wrap"));
	// Three keys exist by now, so this adds k3 to k511 and fills all 512 places.
	for (int i = statsGetCount(); i < STATS_MAX; i++) {
		statIncrement(("k" + std::to_string(i)).c_str(), 1);
	}
	LogMark mark;
	statIncrement("the.513th", 1);
	EXPECT_EQ(1u, mark.count("STATS: table full, cannot create 'the.513th'"));
	EXPECT_EQ(0u, statGet("the.513th"));
	EXPECT_EQ(STATS_MAX, statsGetCount());
	EXPECT_STREQ("kills.total", statsGetKeyByIndex(0));
	EXPECT_EQ(nullptr, statsGetKeyByIndex(STATS_MAX));
	EXPECT_EQ(0u, statsGetValueByIndex(-1));
}

TEST_F(PlayerStats, FileIsReadLineByLineAndRewrittenUnchanged)
{
	const std::string ten = statsFile(10);
	start(ten);
	EXPECT_EQ(10, statsGetCount());
	EXPECT_EQ(9000u, statGet("key.9"));
	// With the old file gone, the text compared below can only come from this save.
	platRemove(file().c_str());
	statsSave(); // nothing changed, yet the table is written
	EXPECT_EQ(ten, readText(file()));

	// Keys may have 127 characters at most: this one of 128 is dropped, and the same key less one
	// character is kept.
	const std::string longKey(128, 'k');
	start("{\n  \"" + longKey + "\": 5,\n  \"" + longKey.substr(1) + "\": 6,\n  \"big\": 99999999999999999999999,\n"
		  "  \"nocolon\" 5,\n  \"\": 3,\n  \"" + std::string(600, 'x') + "\": 1,\n  \"crlf\": 42\r\n}\n");
	EXPECT_EQ(0u, statGet(longKey.c_str()));
	EXPECT_EQ(6u, statGet(longKey.substr(1).c_str()));
	// A number too large to read becomes the largest value; unlike an increment, it does not wrap.
	EXPECT_EQ(~0ull, statGet("big"));
	EXPECT_EQ(42u, statGet("crlf"));
	// The long key, big and crlf remain. The bad lines between them are skipped without ending the
	// read.
	EXPECT_EQ(3, statsGetCount());
}

TEST_F(PlayerStats, KeysTheReaderCannotTakeBackAreRefused)
{
	start("");
	LogMark mark;
	statIncrement("a\"b", 1);
	statIncrement("a\\b", 1);
	statIncrement("a\nb", 1);
	EXPECT_EQ(0, statsGetCount());
	// Three keys are refused, but the message is logged once.
	EXPECT_EQ(1u, mark.count("STATS: refusing a key"));
	statIncrement("ok", 1);
	statsSave();
	statsInit();
	EXPECT_EQ(1u, statGet("ok"));
	// A file that cannot be replaced keeps the values dirty for the next save.
	statIncrement("ok", 1);
	// A folder in the file's place makes the save fail. Once it is removed, the shutdown writes
	// the value 2 that was still pending.
	platRemove(file().c_str());
	ASSERT_EQ(0, platMkdir(file().c_str()));
	statsSave();
	EXPECT_EQ(1u, mark.count("STATS: failed to save to "));
	platRmdir(file().c_str());
	statsShutdown();
	EXPECT_EQ("{\n  \"ok\": 2\n}\n", readText(file()));
}

TEST_F(PlayerStats, AchievementsAnnounceOnlyWhatIsNew)
{
	// 100 kills are enough for two achievements at start-up. They count as unlocked but are not
	// announced.
	start("{\n  \"kills.total\": 100\n}\n");
	LogMark mark;
	achievementsInit();
	EXPECT_EQ(1u, mark.count("ACHIEVEMENTS: initialized — 2/16 unlocked"));
	EXPECT_EQ(1, achievementIsUnlocked("first_blood"));
	EXPECT_EQ(1, achievementIsUnlocked("centurion"));
	EXPECT_EQ(0, achievementIsUnlocked("First Blood"));
	EXPECT_EQ(0, achievementIsUnlocked(nullptr));
	const char *ids[8];
	achievementsRefresh();
	EXPECT_EQ(0, achievementGetNewlyUnlocked(ids, 4)); // nothing at start-up

	// Five new ones between two refreshes: four toasts, the fifth is never announced.
	statIncrement("shots.headshot", 500);
	statIncrement("shots.total", 10000);
	statIncrement("kills.weapon.raduvu2", 50);
	// One short of what the achievement needs, so it stays locked until the single increment
	// further down.
	statIncrement("kills.weapon.laptopgun", 49);
	statIncrement("deaths.total", 100);
	achievementsRefresh();
	ASSERT_EQ(4, achievementGetNewlyUnlocked(ids, 4));
	EXPECT_STREQ("sharpshooter", ids[0]);
	EXPECT_STREQ("deadeye", ids[1]);
	EXPECT_STREQ("trigger_happy", ids[2]);
	EXPECT_STREQ("falcon_fan", ids[3]);
	// Reading the new ones also clears them, so a second call finds nothing.
	EXPECT_EQ(0, achievementGetNewlyUnlocked(ids, 4));
	// The fifth achievement is unlocked although it had no place among the four announced.
	EXPECT_EQ(1, achievementIsUnlocked("survivor"));
	EXPECT_EQ(0, achievementIsUnlocked("laptop_warrior"));
	statIncrement("kills.weapon.laptopgun", 1);
	achievementsRefresh();
	// With a null array the call still returns the number.
	EXPECT_EQ(1, achievementGetNewlyUnlocked(nullptr, 4));

	EXPECT_EQ(16, achievementGetCount());
	EXPECT_EQ(nullptr, achievementGetByIndex(16));
	EXPECT_STREQ("Bot Ruvova", achievementGetByIndex(12)->name);
}
