// The weapon dialogs' handlers over the real weapon rows, sets and random
// filters: the random-weapon list (a visible position is the n-th unlocked
// row, a start-button confirmation changes nothing, "Select Vantis" leaves
// exactly rows 35 and 36 out), the start and end bits of the automatic draw
// and the random-only items hidden for the other sets.
#include <gtest/gtest.h>

#include <string>

#include "game/challenge.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "game/weapontypes.h"

namespace {

struct MpSetupMenuWeapons : ::testing::Test {
	mpweapon saved[NUM_MPWEAPONS];
	void SetUp() override
	{
		memcpy(saved, g_MpWeapons, sizeof(saved));
		memset(g_MpFeaturesUnlocked, 0, sizeof(g_MpFeaturesUnlocked));
		memset(g_MpWeaponSetRandomFilters, 1, sizeof(g_MpWeaponSetRandomFilters));
		g_MpSetup.options = 0;
	}
	void TearDown() override { memcpy(g_MpWeapons, saved, sizeof(saved)); }
	static uintptr_t list(s32 op, uintptr_t value = 0, s32 aux = 0, uintptr_t *out = nullptr)
	{
		menuitem item(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpSelectRandomWeaponListHandler);
		handlerdata d = {};
		d.list.value = value;
		d.list.aux = aux;
		const uintptr_t r = mpSelectRandomWeaponListHandler(op, &item, &d);
		if (out) {
			*out = d.list.value;
		}
		return r;
	}
	static uintptr_t autoRandom(s32 op, uintptr_t value = 0)
	{
		menuitem item(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(), menuref(), menuhandlerMpAutoRandomWeapon);
		handlerdata d = {};
		d.dropdown.value = value;
		const uintptr_t r = menuhandlerMpAutoRandomWeapon(op, &item, &d);
		return op == MENUOP_GETSELECTEDINDEX || op == MENUOP_GETOPTIONCOUNT ? d.dropdown.value : r;
	}
};

} // namespace

TEST_F(MpSetupMenuWeapons, TheRandomListMapsPositionsToUnlockedRowsAndItsExtrasSetTheFilters)
{
	// Every row unlocked but row 2, which waits for feature 60.
	for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
		g_MpWeapons[i].unlockfeature = i == 2 ? 60 : 0;
	}
	const s32 n = mpGetNumWeaponOptions();
	ASSERT_EQ(MP_NUM_WEAPONS - 1, n);
	uintptr_t count = 0;
	list(MENUOP_GETOPTIONCOUNT, 0, 0, &count);
	EXPECT_EQ((uintptr_t)(n + 3), count);
	EXPECT_EQ("Select Vantis\n", std::string((const char *)list(MENUOP_GETOPTIONTEXT, n)));
	EXPECT_EQ("Select None\n", std::string((const char *)list(MENUOP_GETOPTIONTEXT, n + 2)));

	// Position 2 is row 3: its filter toggles, and a start confirmation leaves it.
	list(MENUOP_SET, 2);
	EXPECT_EQ(0, g_MpWeaponSetRandomFilters[3]);
	EXPECT_EQ(1, g_MpWeaponSetRandomFilters[2]);
	EXPECT_EQ(0u, list(MENUOP_GETOPTIONCHECKED, 2));
	list(MENUOP_SET, 2, 1);
	EXPECT_EQ(0, g_MpWeaponSetRandomFilters[3]);
	uintptr_t selected = 0;
	list(MENUOP_GETSELECTEDINDEX, 0, 0, &selected);
	EXPECT_EQ((uintptr_t)-1, selected) << "no row is ever selected";

	struct Case {
		s32 row;
		const char *what;
		std::string filters; /* one character per weapon row */
	} cases[] = {
		{n, "Select Vantis", std::string(35, '1') + "00" + std::string(MP_NUM_WEAPONS - 37, '1')},
		{n + 2, "Select None", std::string(MP_NUM_WEAPONS, '0')},
		{n + 1, "Select All", std::string(MP_NUM_WEAPONS, '1')},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		list(MENUOP_SET, (uintptr_t)c.row);
		std::string got;
		for (s32 i = 0; i < MP_NUM_WEAPONS; i++) {
			got += g_MpWeaponSetRandomFilters[i] ? '1' : '0';
		}
		EXPECT_EQ(c.filters, got);
	}
}

TEST_F(MpSetupMenuWeapons, TheAutomaticDrawSetsOneOfItsBitsAndShowsOnlyForTheRandomSets)
{
	struct Case {
		uintptr_t choice;
		u32 bits;
	} cases[] = {{1, 0x800000}, {2, 0x01000000}, {0, 0}};
	g_MpSetup.options = 0x800000 | 0x01000000 | 0x4;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.choice);
		autoRandom(MENUOP_SET, c.choice);
		EXPECT_EQ(c.bits | 0x4u, g_MpSetup.options);
		EXPECT_EQ(c.choice, autoRandom(MENUOP_GETSELECTEDINDEX));
	}
	EXPECT_EQ(3u, autoRandom(MENUOP_GETOPTIONCOUNT));
	const s32 prev = g_MpWeaponSetNum;
	struct Hidden {
		s32 setnum;
		uintptr_t hidden;
	} sets[] = {{0, 1}, {11, 1}, {12, 0}, {13, 0}, {14, 1}};
	for (const Hidden &h : sets) {
		SCOPED_TRACE(h.setnum);
		g_MpWeaponSetNum = h.setnum;
		EXPECT_EQ(h.hidden, autoRandom(MENUOP_CHECKHIDDEN));
		EXPECT_EQ(h.hidden, menuhandlerMpSelectRandomWeapons(MENUOP_CHECKHIDDEN, nullptr, nullptr));
	}
	g_MpWeaponSetNum = prev;
}
