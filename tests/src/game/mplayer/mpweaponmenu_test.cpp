// The setup menu's weapon rows: the weapon set list over the available
// predefined sets, and slots set by position in the unlocked weapon list.
#include <gtest/gtest.h>

#include <string.h>

#include "assetcatalog_svc.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/weapontypes.h"
#include "launchsvc.h"

namespace {

struct WeaponMenu : ::testing::Test {
	mpweapon saved[NUM_MPWEAPONS];
	void SetUp() override
	{
		memcpy(saved, g_MpWeapons, sizeof(saved));
		// Rows 0..9 open, row 10 locked behind a feature, the rest open and empty.
		for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
			g_MpWeapons[i] = {};
			g_MpWeapons[i].weaponnum = (u8)(i <= 40 ? i : WEAPON_DISABLED);
		}
		g_MpWeapons[10].unlockfeature = 99;
		g_MpSetup = {};
	}
	void TearDown() override { memcpy(g_MpWeapons, saved, sizeof(saved)); }
};

} // namespace

TEST_F(WeaponMenu, SetListSkipsUnavailableSetsAndEndsWithRandomAndCustom)
{
	// Only feature 0 is unlocked: sets with an alternative list stay available (0, 1, 2, 9, 11).
	const s32 available = mpGetNumWeaponSetMenuEntries(0);
	EXPECT_EQ(5, available);
	EXPECT_EQ(available + 3, mpGetNumWeaponSetMenuEntries(3));
	struct Case {
		s32 menuindex, setnum;
	};
	for (const Case c : {Case{0, 0}, Case{3, 9}, Case{4, 11}, Case{5, 12}, Case{6, 13}, Case{7, 14}, Case{20, 14}, Case{0x7FFFFFFF, 14}}) {
		SCOPED_TRACE(c.menuindex);
		EXPECT_EQ(c.setnum, mpWeaponSetNumAtMenuIndex(c.menuindex));
		g_MpWeaponSetNum = c.setnum;
		EXPECT_EQ(c.menuindex > 7 ? 7 : c.menuindex, mpGetWeaponSet()) << "and back";
	}
	g_MpWeaponSetNum = 0;
}

TEST_F(WeaponMenu, SlotsTakeTheRowAtAPositionOfTheUnlockedList)
{
	mpSetWeaponSlot(0, 10);
	EXPECT_EQ(11, g_MpSetup.weapons[0]) << "the locked row 10 takes no position";
	mpSetWeaponSlot(1, 49);
	EXPECT_EQ(50, g_MpSetup.weapons[1]);
	mpSetWeaponSlot(2, 50);
	EXPECT_EQ(50, g_MpSetup.weapons[2]) << "past the end: the position itself";
	mpSetWeaponSlot(3, 900);
	EXPECT_EQ(50, g_MpSetup.weapons[3]) << "held to the rows";
	mpSetWeaponSlot(6, 1); // no seventh slot
	EXPECT_STREQ("", mpGetWeaponLabel(50));
}
