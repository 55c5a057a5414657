/*
 * Tests the saved settings by writing them to a pak image and reading them back through simulated
 * starts. The tests begin with freshStart(), which clears the settings in memory before
 * restarting, so a setting seen afterwards comes from the file or from the defaults. They then
 * compare the image's bytes, the file's offset and generation, or the globals g_BossFile and
 * g_Vars that hold the settings.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "game/bossfile.h"
#include "game/pak.h"
#include "lib/vars.h"
#include "pak_fixture.h"

namespace {

using pakfix::at;

class BossFile : public pakfix::PakTest {
protected:
	/* A start with the in-memory settings wiped first, so only the file can bring them back. */
	void freshStart()
	{
		memset(&g_BossFile, 0, sizeof(g_BossFile));
		g_Vars.bossfileid = 0;
		g_Vars.bossdeviceserial = 0;
		g_Vars.language = 0;
		g_AltTitleUnlocked = 0;
		g_AltTitleEnabled = 0;
		restart();
	}
	/* Offset and generation of the boss file holding data. */
	void where(s32 *offset, u32 *generation)
	{
		pakfileheader h;
		*offset = pakFindFile(PAK_EEPROM, (u32)bossfileFindFileId(), &h);
		*generation = h.generation;
		EXPECT_TRUE(h.occupied);
	}
};

TEST_F(BossFile, FirstStartSavesTheDefaultsWhichTheNextStartReads)
{
	freshStart();
	EXPECT_EQ(g_BossFile.tracknum, -1);
	// The body as the python lister reads it: 665 zero bits, tracknum 255, 48 track bits, three zero flags.
	std::string expect;
	for (int byte = 0; byte < BOSSFILE_BODYLEN; byte++) {
		u8 v = 0;
		for (int bit = 0; bit < 8; bit++) {
			const int n = byte * 8 + bit;
			// Bits 665 to 720 are the 8 bits of tracknum and the 48 track bits, highest bit first
			// in each byte. That makes 83 zero bytes, then 7f (bit 665 is the second bit of byte
			// 83), six ff bytes, and 80 for bit 720.
			v |= (n >= 665 && n < 721) ? (0x80 >> bit) : 0;
		}
		char h[3];
		snprintf(h, sizeof(h), "%02x", v);
		expect += h;
	}
	const std::string line = at(list(), 0);
	EXPECT_NE(line.find(" type=16 "), std::string::npos) << line;
	EXPECT_NE(line.find(" occupied=1 "), std::string::npos) << line;
	EXPECT_NE(line.find(" bodylen=91 filelen=112 bodysum=ok body=" + expect), std::string::npos) << line;

	const std::string first = image();
	freshStart();
	EXPECT_EQ(image(), first) << "a second start writes nothing";
	EXPECT_EQ(g_BossFile.tracknum, -1);
	EXPECT_EQ(g_BossFile.multipletracknums[5], 0xFF);
}

TEST_F(BossFile, SettingsSurviveASaveAndAStart)
{
	// Language 15 survives but 16 comes back as 0. A name is cut to 10 characters and gains a
	// newline; the empty name reads back with its terminator first and the newline at byte 1.
	const struct {
		s8 tracknum;
		u16 language;
		const char *team;
		u8 alttitle;
		s8 backTrack;
		u16 backLanguage;
		std::string backTeam; // bytes 0-11 of the name as read back
	} cases[] = {
		{ -1, 15, "RED", 1, -1, 15, std::string("RED\n\0\0\0\0\0\0\0\0", 12) },
		{ 7, 16, "ABCDEFGHIJKL", 0, 7, 0, std::string("ABCDEFGHIJ\n\0", 12) },
		{ 0, 3, "", 1, 0, 3, std::string("\0\n\0\0\0\0\0\0\0\0\0\0", 12) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.team);
		freshStart();
		g_BossFile.tracknum = c.tracknum;
		g_Vars.language = c.language;
		strcpy(g_BossFile.teamnames[3], c.team);
		g_BossFile.teamnames[3][10] = '\0';
		g_BossFile.multipletracknums[2] = 0x5A;
		g_BossFile.usingmultipletunes = 1;
		g_AltTitleUnlocked = c.alttitle;
		g_AltTitleEnabled = c.alttitle;
		g_Vars.bossfileid = 0x45;
		g_Vars.bossdeviceserial = 0x1ABA;
		ASSERT_EQ(bossfileSave(), PAKERR_OK);

		freshStart();
		EXPECT_EQ(g_BossFile.tracknum, c.backTrack);
		EXPECT_EQ(g_Vars.language, c.backLanguage);
		EXPECT_EQ(std::string(g_BossFile.teamnames[3], 12), c.backTeam);
		EXPECT_EQ(g_BossFile.multipletracknums[2], 0x5A);
		EXPECT_EQ(g_BossFile.usingmultipletunes, 1);
		EXPECT_EQ(g_AltTitleUnlocked, c.alttitle);
		EXPECT_EQ(g_AltTitleEnabled, c.alttitle);
		EXPECT_EQ(g_Vars.bossfileid, 0x45);
		EXPECT_EQ(g_Vars.bossdeviceserial, 0x1ABA);
		// Each case needs a first start of its own: with the image left in place, the next
		// freshStart() would load this case's settings.
		platRemove(imagePath().c_str());
	}
}

// The first start has already saved once, at offset 0. Each further save goes to the other slot
// and raises the generation by one, so the offsets run 0, 112, 0.
TEST_F(BossFile, SavesAlternateBetweenTheTwoSlots)
{
	freshStart();
	s32 offset;
	u32 gen;
	where(&offset, &gen);
	EXPECT_EQ(offset, 0);
	ASSERT_EQ(bossfileSave(), PAKERR_OK);
	s32 offset2;
	u32 gen2;
	where(&offset2, &gen2);
	EXPECT_EQ(offset2, 112);
	EXPECT_EQ(gen2, gen + 1);
	ASSERT_EQ(bossfileSave(), PAKERR_OK);
	where(&offset2, &gen2);
	EXPECT_EQ(offset2, 0);
	EXPECT_EQ(gen2, gen + 2);
}

TEST_F(BossFile, DamagedBossFileIsReplacedByTheDefaults)
{
	freshStart();
	strcpy(g_BossFile.teamnames[0], "BLUE");
	ASSERT_EQ(bossfileSave(), PAKERR_OK);
	s32 offset;
	u32 gen;
	where(&offset, &gen);
	std::string img = image();
	// The body starts 16 bytes after the file's offset.
	img[offset + 16 + 10] ^= 0x40; // inside the first team name
	pakfix::writeFile(imagePath(), img);
	freshStart();
	EXPECT_EQ(g_BossFile.teamnames[0][0], '\0');
	EXPECT_EQ(g_BossFile.tracknum, -1);
	where(&offset, &gen);
	u8 body[220];
	EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, bossfileFindFileId(), body, 0, sizeof(body)), PAKERR_OK)
		<< "the defaults were saved at once";
}

} // namespace
