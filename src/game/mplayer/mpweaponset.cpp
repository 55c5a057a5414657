/*
 * Weapon sets of the match: the twelve predefined sets, the two random sets
 * and the custom one, applied to the setup's six weapon slots, the menu's
 * list of sets (the available predefined sets, then the two random sets and
 * the custom one), and the weapon row each weapon-spawn location of an
 * arena gets.
 *
 * A slot holds an MP weapon index (row of g_MpWeapons). Menus address
 * weapons by position in the unlocked list: the rows whose unlock feature
 * is unlocked, in row order. A predefined set needs four features; while
 * one is locked its alternative list is used, and an alternative list
 * starting with WEAPON_DISABLED leaves the slots as they are. The random
 * sets draw one number per slot, in slot order (peers rely on the count).
 */
#include "assetcatalog_svc.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "matchconfig.h"

s32 g_MpWeaponSetNum;
u8 g_MpWeaponSetRandomFilters[MP_NUM_WEAPONS];
s32 g_MpWeaponRandomFilterNum;

#define L_MPWEAPONS(n) (42 * 512 + (n))
#define FEATURE_MPSHIELD 22

namespace {

struct mpweaponset {
	s32 name;
	u8 slots[6];
	u8 requirefeatures[4];
	u8 alt[6];
};

#define NONE {WEAPON_DISABLED, WEAPON_DISABLED, WEAPON_DISABLED, WEAPON_DISABLED, WEAPON_DISABLED, WEAPON_DISABLED}

const mpweaponset g_MpWeaponSets[MP_NUM_PREDEFINED_WEAPONSETS] = {
	{L_MPWEAPONS(55), {WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_ZEVIDIZ, WEAPON_VERAVO, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{8, 7, 0, 0},
		{WEAPON_RADUVU2, WEAPON_DORAVE4, WEAPON_RADUVU2, WEAPON_RO357MAGNUM, WEAPON_MPSHIELD, WEAPON_DISABLED}},
	{L_MPWEAPONS(54), {WEAPON_RADUVU2, WEAPON_VOZ150, WEAPON_LAPTOPGUN, WEAPON_AR34, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{11, 0, 0, 0}, {WEAPON_RADUVU2, WEAPON_VOZ150, WEAPON_DRAGON, WEAPON_AR34, WEAPON_MPSHIELD, WEAPON_DISABLED}},
	{L_MPWEAPONS(53),
		{WEAPON_DORAVE4, WEAPON_RO357MAGNUM, WEAPON_SHOTGUN, WEAPON_RCP120, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{14, 13, 0, 0},
		{WEAPON_DORAVE4, WEAPON_RO357MAGNUM, WEAPON_DRAGON, WEAPON_AR34, WEAPON_MPSHIELD, WEAPON_DISABLED}},
	{L_MPWEAPONS(52), {WEAPON_ZEVIDIZ, WEAPON_CYCLONE, WEAPON_VUZIVERO, WEAPON_VAZADIRO, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{1, 10, 0, 0}, NONE},
	{L_MPWEAPONS(51), {WEAPON_RADUVU2, WEAPON_VOZ150, WEAPON_DRAGON, WEAPON_TRANQUILIZER, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{2, 0, 0, 0}, NONE},
	{L_MPWEAPONS(50), {WEAPON_VERAVO, WEAPON_K7AVENGER, WEAPON_REAPER, WEAPON_VUDAVARIRUD, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{3, 7, 12, 15}, NONE},
	{L_MPWEAPONS(49),
		{WEAPON_RADUVU2_SILENCER, WEAPON_GRENADE, WEAPON_VOZ150, WEAPON_RO357LX, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{5, 9, 0, 0}, NONE},
	{L_MPWEAPONS(48),
		{WEAPON_DEVASTATOR, WEAPON_DEVASTATOR, WEAPON_VUDAVARIRUD, WEAPON_VUDAVARIRUD, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{3, 16, 0, 0}, NONE},
	{L_MPWEAPONS(47), {WEAPON_DORAVE4, WEAPON_VOZ150, WEAPON_AR34, WEAPON_DEVASTATOR, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{16, 0, 0, 0}, NONE},
	{L_MPWEAPONS(46),
		{WEAPON_VERAVO, WEAPON_CYCLONE, WEAPON_DRAGON, WEAPON_ROCKETLAUNCHER, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{7, 0, 0, 0},
		{WEAPON_RADUVU2, WEAPON_CYCLONE, WEAPON_DRAGON, WEAPON_ROCKETLAUNCHER, WEAPON_MPSHIELD, WEAPON_DISABLED}},
	{L_MPWEAPONS(45),
		{WEAPON_DORAVE4, WEAPON_LAPTOPGUN, WEAPON_K7AVENGER, WEAPON_PROXIMITYMINE, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{11, 12, 19, 0}, NONE},
	{L_MPWEAPONS(44),
		{WEAPON_COMBATKNIFE, WEAPON_COMBATKNIFE, WEAPON_TIMEDMINE, WEAPON_CROSSBOW, WEAPON_MPSHIELD, WEAPON_DISABLED},
		{17, 0, 0, 0},
		{WEAPON_COMBATKNIFE, WEAPON_COMBATKNIFE, WEAPON_TIMEDMINE, WEAPON_TIMEDMINE, WEAPON_MPSHIELD, WEAPON_DISABLED}},
};

#undef NONE

bool s_featureUnlocked(s32 f)
{
	return f == 0 || challengeIsFeatureUnlocked(f) != 0;
}

bool s_allFeatures(const mpweaponset &set)
{
	for (u8 f : set.requirefeatures) {
		if (!s_featureUnlocked(f)) {
			return false;
		}
	}
	return true;
}

bool s_available(s32 setnum)
{
	const mpweaponset &set = g_MpWeaponSets[setnum];
	return s_allFeatures(set) || set.alt[0] != WEAPON_DISABLED;
}

/* The weapon numbers a predefined set gives now (shield read as 0 while locked). */
const u8 *s_listOf(const mpweaponset &set)
{
	return s_allFeatures(set) ? set.slots : set.alt;
}

s32 s_entry(u8 weaponnum)
{
	return weaponnum == WEAPON_MPSHIELD && !s_featureUnlocked(FEATURE_MPSHIELD) ? 0 : weaponnum;
}

/* Rows from files and peers above 50 read as 50. */
u8 s_row(u8 slot)
{
	return slot < MP_NUM_WEAPONS ? slot : MP_NUM_WEAPONS - 1;
}

/* Lowest MP weapon row 0..40 of a weapon number; 0 when none. */
u8 s_rowOf(s32 weaponnum)
{
	for (s32 i = 0; i <= 40; i++) {
		if (g_MpWeapons[i].weaponnum == weaponnum) {
			return (u8)i;
		}
	}
	return 0;
}

} // namespace

// [SECTION] unlocked list

s32 mpGetNumWeaponOptions(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MP_NUM_WEAPONS; i++) {
		n += s_featureUnlocked(g_MpWeapons[i].unlockfeature);
	}
	return n;
}

/* The MP weapon row at a position of the unlocked list; -1 past the end. */
s32 mpGetWeaponRowAtPosition(s32 pos)
{
	for (s32 i = 0; i < MP_NUM_WEAPONS && pos >= 0; i++) {
		if (s_featureUnlocked(g_MpWeapons[i].unlockfeature) && pos-- == 0) {
			return i;
		}
	}
	return -1;
}

s32 mpGetWeaponSlot(s32 slot)
{
	if (slot < 0 || slot >= 6) {
		return 0;
	}
	// The unlocked rows below the slot's row.
	s32 pos = 0;
	for (s32 i = 0; i < g_MpSetup.weapons[slot] && i < MP_NUM_WEAPONS; i++) {
		pos += s_featureUnlocked(g_MpWeapons[i].unlockfeature);
	}
	return pos;
}

void mpSetWeaponSlot(s32 slot, s32 pos)
{
	if (slot < 0 || slot >= 6) {
		return;
	}
	const s32 row = mpGetWeaponRowAtPosition(pos);
	const s32 value = row >= 0 ? row : pos;
	// Rows are bytes; a position from a damaged file reads as the last row.
	g_MpSetup.weapons[slot] = (u8)(value < 0 ? 0 : value >= MP_NUM_WEAPONS ? MP_NUM_WEAPONS - 1 : value);
}

// [SECTION] sets

s32 mpGetWeaponSetNameId(s32 setnum)
{
	if (setnum == 12) {
		return L_MPWEAPONS(43);
	}
	if (setnum == 13) {
		return L_MPWEAPONS(42);
	}
	if (setnum >= 14 || setnum < 0) {
		return L_MPWEAPONS(41);
	}
	return g_MpWeaponSets[setnum].name;
}

void mpApplyWeaponSet(void)
{
	const s32 setnum = g_MpWeaponSetNum;
	if (setnum >= 0 && setnum < MP_NUM_PREDEFINED_WEAPONSETS) {
		const u8 *list = s_listOf(g_MpWeaponSets[setnum]);
		if (list[0] == WEAPON_DISABLED) {
			return;
		}
		for (s32 i = 0; i < 6; i++) {
			g_MpSetup.weapons[i] = s_rowOf(s_entry(list[i]));
		}
		return;
	}
	if (setnum != 12 && setnum != 13) {
		return; // custom: the slots stand
	}
	s32 candidates[MP_NUM_WEAPONS];
	s32 count = 0;
	const s32 numoptions = mpGetNumWeaponOptions();
	for (s32 pos = 0; pos < numoptions; pos++) {
		const s32 row = mpGetWeaponRowAtPosition(pos);
		if (row >= 0 && row <= 50 && g_MpWeaponSetRandomFilters[row]) {
			candidates[count++] = pos;
		}
	}
	if (count == 0) {
		candidates[count++] = 0;
	}
	g_MpWeaponRandomFilterNum = count;
	const s32 drawn = setnum == 13 ? 6 : 5;
	for (s32 i = 0; i < drawn; i++) {
		const s32 row = mpGetWeaponRowAtPosition(candidates[rngRandom() % (u32)count]);
		g_MpSetup.weapons[i] = (u8)(row < 0 ? 0 : row);
	}
	if (setnum == 12) {
		const s32 row = mpGetWeaponRowAtPosition(numoptions - 1);
		g_MpSetup.weapons[5] = (u8)(row < 0 ? 0 : row);
	}
}

void mpSetRandomWeapons(u64 list)
{
	for (s32 i = 0; i < MP_NUM_WEAPONS; i++) {
		g_MpWeaponSetRandomFilters[i] = (u8)((list >> i) & 1);
	}
}

u64 mpGetRandomWeapons(void)
{
	u64 list = 0;
	for (s32 i = 0; i < MP_NUM_WEAPONS; i++) {
		list |= (u64)(g_MpWeaponSetRandomFilters[i] != 0) << i;
	}
	return list;
}

void mpFindMatchingWeaponSet(void)
{
	for (s32 s = 0; s < MP_NUM_PREDEFINED_WEAPONSETS; s++) {
		if (!s_available(s)) {
			continue;
		}
		const u8 *list = s_listOf(g_MpWeaponSets[s]);
		bool same = true;
		for (s32 i = 0; i < 6 && same; i++) {
			const u8 row = s_row(g_MpSetup.weapons[i]);
			same = s_entry(list[i]) == g_MpWeapons[row].weaponnum;
		}
		if (same) {
			g_MpWeaponSetNum = s;
			return;
		}
	}
	g_MpWeaponSetNum = 14;
}

s32 mpWeaponSetIsAvailable(s32 setnum)
{
	return setnum >= 0 && setnum < MP_NUM_PREDEFINED_WEAPONSETS && s_available(setnum);
}

// [SECTION] the menu's set list

static s32 s_numAvailableSets(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MP_NUM_PREDEFINED_WEAPONSETS; i++) {
		n += s_available(i) ? 1 : 0;
	}
	return n;
}

s32 mpGetNumWeaponSetMenuEntries(s32 extras)
{
	return s_numAvailableSets() + (extras == 3 || extras == 2 ? extras : 0);
}

s32 mpWeaponSetNumAtMenuIndex(s32 menuindex)
{
	s32 index = menuindex < 0 ? 0 : menuindex;
	for (s32 i = 0; i < MP_NUM_PREDEFINED_WEAPONSETS; i++) {
		if (s_available(i) && index-- == 0) {
			return i;
		}
	}
	// Past the predefined sets: the two random sets, then custom (and every
	// index beyond, however large).
	return index >= 2 ? 14 : 12 + index;
}

s32 mpGetWeaponSet(void)
{
	const s32 setnum = g_MpWeaponSetNum;
	if (setnum >= MP_NUM_PREDEFINED_WEAPONSETS) {
		return s_numAvailableSets() + (setnum > 14 ? 2 : setnum - 12);
	}
	s32 index = 0;
	for (s32 i = 0; i < setnum; i++) {
		index += s_available(i) ? 1 : 0;
	}
	return index;
}

void mpSetWeaponSet(s32 menuindex)
{
	g_MpWeaponSetNum = mpWeaponSetNumAtMenuIndex(menuindex);
	mpApplyWeaponSet();
}

/* The menu's chosen set (mirrored in the match configuration) is the one in
 * force: a preset or a peer that changed the set leaves the slots' items
 * to be moved through, not operated, until the set is chosen again. */
s32 mpWeaponSetMatches(void)
{
	return g_MatchConfig.weaponSetIndex == mpGetWeaponSet() ? 1 : 0;
}

// [SECTION] spawn locations

mpweapon *mpGetMpWeaponByLocation(s32 location)
{
	s32 enabled = 0;
	for (u8 slot : g_MpSetup.weapons) {
		const u8 row = s_row(slot);
		enabled += g_MpWeapons[row].weaponnum != WEAPON_DISABLED;
	}
	if (enabled == 0 || location < 0) {
		return &g_MpWeapons[0];
	}
	s32 wanted = location % enabled;
	for (s32 i = 0;; i = (i + 1) % 6) {
		const u8 row = s_row(g_MpSetup.weapons[i]);
		if (g_MpWeapons[row].weaponnum != WEAPON_DISABLED && wanted-- == 0) {
			return &g_MpWeapons[row];
		}
	}
}
