// Weapon sets: predefined sets with locked features and their alternatives,
// the random sets over the candidate flags, the matching set and the weapon
// rows of spawn locations.
#include <gtest/gtest.h>

#include <string.h>

#include <set>

#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "matchconfig.h"

// The features a test opens. The wrapped query below reads it on each call, so a test can lock or
// unlock features between two applies.
static std::set<s32> s_Unlocked;

/* The unlock table answers from the test's set (feature 0 is always open). */
extern "C" s32 __wrap_challengeIsFeatureUnlocked(s32 feature)
{
	return feature == 0 || s_Unlocked.count(feature) ? 1 : 0;
}

namespace {

struct WeaponSets : ::testing::Test {
	mpweapon saved[NUM_MPWEAPONS];
	void SetUp() override
	{
		// The weapon table is a global, so it is copied whole before its rows are overwritten and
		// TearDown puts it back.
		memcpy(saved, g_MpWeapons, sizeof(saved));
		// Row i holds weapon i; rows 41..50 are empty custom slots.
		for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
			g_MpWeapons[i] = {};
			// With weapon number equal to row number, the expected slots can be written as WEAPON_
			// constants although slots hold rows.
			g_MpWeapons[i].weaponnum = (u8)(i <= 40 ? i : WEAPON_DISABLED);
		}
		// The exception to that identity: the shield sits at row 39, so tests expect 39 for it and
		// not its weapon constant.
		g_MpWeapons[39].weaponnum = WEAPON_MPSHIELD;
		s_Unlocked.clear();
		memset(g_MpWeaponSetRandomFilters, 1, sizeof(g_MpWeaponSetRandomFilters));
		g_MpSetup = {};
	}
	void TearDown() override { memcpy(g_MpWeapons, saved, sizeof(saved)); }

	// Fills from slot 0 and leaves slots beyond the list as they were. There is no bounds check,
	// so pass at most six rows.
	static void slots(std::initializer_list<u8> rows)
	{
		s32 i = 0;
		for (u8 r : rows) {
			g_MpSetup.weapons[i++] = r;
		}
	}
	static std::vector<u8> slots() { return std::vector<u8>(g_MpSetup.weapons, g_MpSetup.weapons + 6); }
};

} // namespace

TEST_F(WeaponSets, PredefinedSetsFollowTheirFeaturesAndAlternatives)
{
	// All features set 0 asks for are open, so its own list is applied. Locking 8 and 22 below
	// swaps slots 2 and 3 and empties the shield's slot.
	s_Unlocked = {7, 8, 22};
	g_MpWeaponSetNum = 0;
	mpApplyWeaponSet();
	EXPECT_EQ((std::vector<u8>{WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_ZEVIDIZ, WEAPON_VERAVO, 39, 0}), slots())
		<< "shield at its row, disabled at row 0";

	s_Unlocked = {7};
	mpApplyWeaponSet();
	EXPECT_EQ((std::vector<u8>{WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_RADUVU2, WEAPON_RO357MAGNUM, 0, 0}), slots())
		<< "feature 8 locked: the alternative list; feature 22 locked: no shield";

	// Six different rows, so a write to a slot by the next two applies would show.
	slots({1, 2, 3, 4, 5, 6});
	g_MpWeaponSetNum = 3; // features 1 and 10 locked, no alternative
	mpApplyWeaponSet();
	EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6}), slots()) << "a DISABLED alternative keeps the slots";
	EXPECT_FALSE(mpWeaponSetIsAvailable(3));
	EXPECT_TRUE(mpWeaponSetIsAvailable(0));

	g_MpWeaponSetNum = 14;
	mpApplyWeaponSet();
	EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6}), slots()) << "custom";
}

TEST_F(WeaponSets, MatchingSetIsFoundFromTheSlots)
{
	s_Unlocked = {7};
	// Slot 5 names row 41 where applying set 0 would write row 0. The set must still match, so an
	// empty row counts as no weapon.
	slots({WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_RADUVU2, WEAPON_RO357MAGNUM, 0, 41}); // 41: an empty row
	mpFindMatchingWeaponSet();
	EXPECT_EQ(0, g_MpWeaponSetNum);
	// Six copies of one row fit no predefined set, and the search falls back to 14, custom.
	slots({1, 1, 1, 1, 1, 1});
	mpFindMatchingWeaponSet();
	EXPECT_EQ(14, g_MpWeaponSetNum);
}

TEST_F(WeaponSets, RandomSetsDrawOnePerSlotFromTheCandidates)
{
	memset(g_MpWeaponSetRandomFilters, 0, sizeof(g_MpWeaponSetRandomFilters));
	g_MpWeaponSetNum = 13;
	rngSetSeed(5);
	mpApplyWeaponSet();
	EXPECT_EQ((std::vector<u8>{0, 0, 0, 0, 0, 0}), slots()) << "no candidate: position 0";
	EXPECT_EQ(1, g_MpWeaponRandomFilterNum);

	g_MpWeaponSetRandomFilters[7] = 1;
	g_MpWeaponSetRandomFilters[9] = 1;
	rngSetSeed(5);
	// The state is read back after seeding, so the replay below starts from what the generator
	// really holds.
	const u64 start = g_RngSeed;
	mpApplyWeaponSet();
	for (u8 r : slots()) {
		EXPECT_TRUE(r == 7 || r == 9) << (int)r;
	}
	// Rotates a copy of the starting state six times. Equal states at the end mean the apply drew
	// once per slot, with no redraws.
	u64 seed = start;
	for (s32 i = 0; i < 6; i++) {
		rngRotateSeed(&seed);
	}
	EXPECT_EQ(seed, g_RngSeed) << "six draws";

	g_MpWeaponSetNum = 12;
	mpApplyWeaponSet();
	// No row is locked here, so positions equal rows: 51 options, the last of them row 50.
	EXPECT_EQ(50, g_MpSetup.weapons[5]) << "the last unlocked weapon";
	EXPECT_EQ(51, mpGetNumWeaponOptions());
}

TEST_F(WeaponSets, SpawnLocationsWalkTheEnabledSlots)
{
	// Rows 41 to 44 are disabled, leaving slots 0 and 2. Locations 0 to 3 wrap over those two:
	// rows 3, 5, 3, 5.
	slots({3, 41, 5, 42, 43, 44});
	const s32 want[] = {3, 5, 3, 5};
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(&g_MpWeapons[want[i]], mpGetMpWeaponByLocation(i)) << i;
	}
	slots({41, 42, 43, 44, 45, 46});
	EXPECT_EQ(&g_MpWeapons[0], mpGetMpWeaponByLocation(2)) << "all disabled: row 0";
	slots({200, 41, 41, 41, 41, 41});
	// Row 50 needs a weapon here. Left disabled, it would give the row 0 fallback and the limit on
	// row 200 would not show.
	g_MpWeapons[50].weaponnum = 12;
	EXPECT_EQ(&g_MpWeapons[50], mpGetMpWeaponByLocation(0)) << "rows above 50 read as 50";
}

TEST_F(WeaponSets, AMenuIndexSelectsAndAppliesItsSet)
{
	// Only feature 7 unlocked: sets 0, 1, 2, 9 and 11 are offered (their alternatives), then 12, 13, 14.
	s_Unlocked = {7};
	struct Case {
		s32 menuindex, setnum;
		std::vector<u8> weapons; // empty: the slots stand
	};
	// Menu index 3 passes over sets 3 to 8, which are not offered, and lands on set 9. A negative
	// index is held to 0.
	const Case cases[] = {
		{0, 0, {WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_RADUVU2, WEAPON_RO357MAGNUM, 0, 0}},
		{3, 9, {WEAPON_VERAVO, WEAPON_CYCLONE, WEAPON_DRAGON, WEAPON_ROCKETLAUNCHER, 0, 0}}, // its features are unlocked
		{7, 14, {}},
		{-3, 0, {WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_RADUVU2, WEAPON_RO357MAGNUM, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.menuindex);
		// Refilled for each case, so a set that writes nothing leaves 1 to 6 and not the previous
		// case's weapons.
		slots({1, 2, 3, 4, 5, 6});
		mpSetWeaponSet(c.menuindex);
		EXPECT_EQ(c.setnum, g_MpWeaponSetNum);
		const std::vector<u8> stand = {1, 2, 3, 4, 5, 6};
		EXPECT_EQ(c.weapons.empty() ? stand : c.weapons, slots());
	}
	// SetUp does not touch the set number, so it is put back here.
	g_MpWeaponSetNum = 0;
}

TEST_F(WeaponSets, ASlotsPositionCountsTheUnlockedRowsBelowIt)
{
	g_MpWeapons[2].unlockfeature = 88; // locked: takes no position
	// With row 2 locked, row 3 is at position 2, row 9 at 8 and row 50 at 49. Row 2 itself also
	// reads 2, the count of unlocked rows below it.
	slots({0, 1, 3, 50, 2, 9});
	const s32 want[] = {0, 1, 2, 49, 2, 8};
	for (s32 slot = 0; slot < 6; slot++) {
		EXPECT_EQ(want[slot], mpGetWeaponSlot(slot)) << slot;
	}
	EXPECT_EQ(0, mpGetWeaponSlot(-1));
	EXPECT_EQ(0, mpGetWeaponSlot(6));
	// A position read back sets the same row.
	for (s32 slot : {0, 1, 2, 3, 5}) {
		// Slot 4 is left out of the round trip: its locked row 2 reads as position 2, which sets
		// row 3.
		const u8 row = g_MpSetup.weapons[slot];
		mpSetWeaponSlot(slot, mpGetWeaponSlot(slot));
		EXPECT_EQ(row, g_MpSetup.weapons[slot]) << slot;
	}
}

TEST_F(WeaponSets, RandomCandidatesPackIntoSixtyFourBits)
{
	const u64 list = (1ull << 0) | (1ull << 7) | (1ull << 50) | (1ull << 63); // bit 63 names no weapon
	mpSetRandomWeapons(list);
	for (s32 i = 0; i < MP_NUM_WEAPONS; i++) {
		EXPECT_EQ(i == 0 || i == 7 || i == 50 ? 1 : 0, g_MpWeaponSetRandomFilters[i]) << i;
	}
	EXPECT_EQ(list & ~(1ull << 63), mpGetRandomWeapons());
	mpSetRandomWeapons(~0ull);
	// Bits from MP_NUM_WEAPONS up are dropped, so a full mask comes back with only the weapons'
	// bits.
	EXPECT_EQ((1ull << MP_NUM_WEAPONS) - 1, mpGetRandomWeapons());
}

TEST_F(WeaponSets, SlotItemsTakeInputOnlyWhileTheChosenSetIsInForce)
{
	s_Unlocked = {7, 8, 22};
	const s8 before = g_MatchConfig.weaponSetIndex;
	struct Case {
		const char *name;
		s32 chosen; // the dropdown's index, mirrored in the match configuration
		s32 setnum; // the set in force afterwards
		s32 matches;
	} cases[] = {
		{ "the chosen predefined set", 0, 0, 1 },
		{ "a preset put another set in force", 0, 14, 0 },
		{ "custom chosen and in force", -1, 14, 1 },
		{ "the first random set chosen, custom in force", -3, 14, 0 },
	};
	const s32 entries = mpGetNumWeaponSetMenuEntries(3);
	for (const Case &c : cases) {
		// Negative choices count back from the end of the menu: -1 is custom and -3 the first
		// random set, however many predefined sets are offered.
		const s32 index = c.chosen < 0 ? entries + c.chosen : c.chosen;
		mpSetWeaponSet(index);
		g_MatchConfig.weaponSetIndex = (s8)index;
		// Written after mpSetWeaponSet, which stores its own set number and would otherwise
		// overwrite the case's.
		g_MpWeaponSetNum = c.setnum;
		EXPECT_EQ(c.matches, mpWeaponSetMatches()) << c.name;
	}
	g_MatchConfig.weaponSetIndex = before;
}
