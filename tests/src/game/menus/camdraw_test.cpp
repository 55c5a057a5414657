/*
 * Checks the head capture code at its edges: the per-index request flags, lookups for heads that
 * do not exist, and thumbnails read from pak files. The first two tests call it directly, while
 * the thumbnail test needs the pak image that its fixture provides.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "game/camdraw.h"
#include "game/pak.h"
#include "pak_fixture.h"

namespace {

TEST(CapturedHeads, CaptureRequestsFollowStartResetAndTheCheatsDialog)
{
	vheadInit();
	vheadInit2();
	for (s8 d = 0; d < 4; d++) {
		EXPECT_EQ(func0f14aea0(d), 0);
	}
	func0f14a52c();
	for (s8 d = 0; d < 4; d++) {
		EXPECT_EQ(func0f14aea0(d), 1);
	}
	func0f14a560();
	EXPECT_EQ(func0f14aea0(2), 0);
	func0f14a52c();
	vheadReset();
	EXPECT_EQ(func0f14aea0(3), 0);
	EXPECT_EQ(vheadGetCount(), 0);
	EXPECT_EQ(func0f14aea0(9), 0);
}

TEST(CapturedHeads, IndexesWithoutAHeadGiveBaseHeadZeroAndAZeroGuid)
{
	vheadInit();
	for (s32 index : { 0, 3, 75, -1, 1 << 20 }) {
		EXPECT_EQ(func0f14a9f8(index), 0);
		// The nonzero start values show that vhGetGuid() writes zeros instead of leaving the guid
		// alone.
		fileguid g = { 9, 9 };
		vhGetGuid(index, &g);
		EXPECT_EQ(g.fileid, 0);
		EXPECT_EQ(g.deviceserial, 0);
	}
}

class CapturedHeadThumbnail : public pakfix::PakTest {};

TEST_F(CapturedHeadThumbnail, FreeSlotGivesRandomBytesAndMissingFileLeavesTheBuffer)
{
	restart();
	u32 ids[PAK_MAX_FILEIDS];
	ASSERT_EQ(pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids), PAKERR_OK);
	u8 dst[128];
	memset(dst, 0xEE, sizeof(dst));
	EXPECT_EQ(func0f15015c(PAK_EEPROM, (s32)ids[0], dst), 1);
	s32 changed = 0;
	for (u8 b : dst) {
		changed += b != 0xEE;
	}
	// A random byte can equal 0xEE by chance, so the test asks for more than 100 changed bytes out
	// of 128, not for all.
	EXPECT_GT(changed, 100);

	memset(dst, 0xEE, sizeof(dst));
	EXPECT_EQ(func0f15015c(PAK_EEPROM, 120, dst), 0);
	EXPECT_EQ(std::vector<u8>(dst, dst + 128), std::vector<u8>(128, 0xEE));

	std::vector<u8> body(160, 0x33);
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, (s32)ids[0], PAKFILETYPE_GAM, body.data(), nullptr, nullptr), PAKERR_OK);
	EXPECT_EQ(func0f15015c(PAK_EEPROM, (s32)ids[0], dst), 1);
	EXPECT_EQ(std::vector<u8>(dst, dst + 128), std::vector<u8>(128, 0x33));
}

} // namespace
