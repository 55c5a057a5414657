// The save image scripts/run.sh puts in the try-out's save folder, as the
// game's own pak layer reads it at a start: the file system stands as written
// (nothing to repair, no slot to add; the start only saves its boss file),
// its first game file holds the agent,
// and that body is byte for byte the one the game saves for a new agent of
// the same name.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/gamefile.h"
#include "game/gamefile_svc.h"
#include "game/pak.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "pak_fixture.h"

namespace {

class TryoutSaveImage : public pakfix::PakTest {
protected:
	/* The writer's image for `name` in the save folder; false when the writer failed. */
	bool write(const std::string &name)
	{
		const char *src = getenv("QV_SOURCE_DIR");
		const std::string cmd = std::string(QV_PYTHON3) + " '" + (src ? src : ".") +
			"/tests/fixtures/tryout_files.py' save-image '" + imagePath() + "' '" + name + "'";
		return system(cmd.c_str()) == 0;
	}
};

TEST_F(TryoutSaveImage, TheGameReadsTheAgentAsItWouldHaveSavedIt)
{
	// Names: the try-out's own, the shortest, the longest an agent takes, and one with a blank.
	for (const std::string name : {"Tester", "A", "Abcdefghij", "Two words"}) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(write(name));
		const std::string written = image();
		ASSERT_EQ(2048u, written.size());
		restart();
		// A start saves the boss file into its two slots (offsets 0 and 112); nothing else is repaired or added.
		const std::string read = image();
		ASSERT_EQ(2048u, read.size());
		EXPECT_TRUE(written.compare(224, std::string::npos, read, 224, std::string::npos) == 0)
			<< "the start repaired or added to the written file system";
		EXPECT_TRUE(mempakIsReady(PAK_EEPROM));

		u32 ids[PAK_MAX_FILEIDS];
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids));
		std::vector<u32> occupied, free;
		for (s32 i = 0; ids[i]; i++) {
			pakfileheader h = {};
			ASSERT_GE(pakFindFile(PAK_EEPROM, ids[i], &h), 0);
			(h.occupied ? occupied : free).push_back(ids[i]);
		}
		ASSERT_EQ(1u, occupied.size());
		EXPECT_EQ(4u, free.size());
		std::vector<u8> body(160);
		ASSERT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, (s32)occupied[0], body.data(), 0, 160));
		char shown[11];
		u8 stage = 9, difficulty = 9;
		u32 time = 9;
		gamefileGetOverview(body.data(), shown, &stage, &difficulty, &time);
		EXPECT_EQ(name, shown);
		EXPECT_EQ(0, stage);
		EXPECT_EQ(0, difficulty);
		EXPECT_EQ(0u, time);

		// The game's own new agent of that name, saved into the same file.
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		for (auto &c : g_PlayerExtCfg) {
			c.extcontrols = 0;
		}
		gamefileLoadDefaults(&g_GameFile);
		memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
		memcpy(g_GameFile.name, name.data(), name.size());
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, (s32)occupied[0], 1));
		std::vector<u8> saved(160);
		ASSERT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, g_GameFileGuid.fileid, saved.data(), 0, 160));
		EXPECT_EQ(saved, body);
		platRemove(imagePath().c_str());
	}
}

TEST_F(TryoutSaveImage, NamesNoAgentTakesAreRefusedAndWriteNothing)
{
	for (const std::string name : {"", "Elevenchars"}) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(write(name));
		EXPECT_TRUE(image().empty());
	}
}

} // namespace
