// The loader's enum tables: order, coverage, round trips, the weapon text rule and the fixed lists.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <thread>

#include "loader_enum_reverse.h"

namespace {

struct Table {
	const char *label;
	const enum_reverse_entry_t *rows;
	s32 count;
	// The second argument is the fallback, returned when the name is refused.
	s32 (*resolve)(const char *, s32);
	const char *(*name)(s32);
	std::set<s32> values; // exactly the numbers that must have rows
};

// Both ends are included. The set is taken by value and returned, so calls can be nested to join
// ranges.
std::set<s32> range(s32 lo, s32 hi, std::set<s32> s = {})
{
	for (s32 v = lo; v <= hi; v++) {
		s.insert(v);
	}
	return s;
}

// The sets are built from plain ranges, apart from the tables under test. Files are 1 to 2015
// without the eight numbers 916 to 923, which gives 2007. Sounds are 1546 low numbers, 444 from
// 32768 up and the single 25685, which gives 1991.
std::vector<Table> tables()
{
	std::set<s32> files = range(1, 2015);
	for (s32 v = 916; v <= 923; v++) {
		files.erase(v);
	}
	std::set<s32> sfx = range(32768, 33211, range(0, 1545));
	sfx.insert(25685);
	return {
		{"anim", k_AnimEnum, k_AnimEnum_count, loaderEnumResolveAnimEnum, loaderEnumNameForAnimEnum, range(0, 1207)},
		{"sfx", k_SfxEnum, k_SfxEnum_count, loaderEnumResolveSfxEnum, loaderEnumNameForSfxEnum, sfx},
		{"file", k_FileEnum, k_FileEnum_count, loaderEnumResolveFileEnum, loaderEnumNameForFileEnum, files},
	};
}

TEST(LoaderEnum, TablesAreSortedCoverExactlyTheirNumbersAndEveryRowRoundTrips)
{
	// In the same order as tables() returns them, since the index advances with the loop.
	const s32 expectedRows[] = {1208, 1991, 2007};
	s32 t = 0;
	for (const Table &tab : tables()) {
		SCOPED_TRACE(tab.label);
		EXPECT_EQ(expectedRows[t++], tab.count);
		std::set<s32> seen;
		for (s32 i = 0; i < tab.count; i++) {
			if (i > 0) {
				// Strictly less, so this refuses a repeated name as well as a wrong order. The
				// comparison is by byte, as strcmp does it.
				EXPECT_LT(strcmp(tab.rows[i - 1].name, tab.rows[i].name), 0) << tab.rows[i].name;
			}
			EXPECT_TRUE(seen.insert(tab.rows[i].value).second) << "duplicate value " << tab.rows[i].value;
			// The fallback lies outside every table's numbers, so a failed lookup cannot pass for
			// a match.
			EXPECT_EQ(tab.rows[i].value, tab.resolve(tab.rows[i].name, -12345)) << tab.rows[i].name;
			EXPECT_STREQ(tab.rows[i].name, tab.name(tab.rows[i].value));
		}
		// Comparing whole sets catches a missing number and an extra one alike.
		EXPECT_EQ(tab.values, seen);
		// Numbers just outside the set have no name.
		for (s32 v : {-1, *tab.values.rbegin() + 1}) {
			EXPECT_EQ(nullptr, tab.name(v)) << v;
		}
	}
	// Placeholders: four upper-case hex digits of the number.
	s32 animPlaceholders = 0, sfxPlaceholders = 0;
	char buf[16];
	for (s32 i = 0; i < k_AnimEnum_count; i++) {
		snprintf(buf, sizeof(buf), "ANIM_%04X", k_AnimEnum[i].value);
		// Adds 1 when the row's name is just its number in hex. The total is pinned below, so
		// giving an animation a descriptive name means lowering 628, and likewise 1337 for a
		// sound.
		animPlaceholders += strcmp(buf, k_AnimEnum[i].name) == 0;
	}
	for (s32 i = 0; i < k_SfxEnum_count; i++) {
		snprintf(buf, sizeof(buf), "SFX_%04X", k_SfxEnum[i].value);
		sfxPlaceholders += strcmp(buf, k_SfxEnum[i].name) == 0;
	}
	EXPECT_EQ(628, animPlaceholders);
	EXPECT_EQ(1337, sfxPlaceholders);
}

TEST(LoaderEnum, KnownNamesAndRefusedOnes)
{
	// The weapon text names follow a rule: L_GUN_ and exactly three decimal digits, added to
	// 19456. L_GUN_050 is 19456 + 50 = 19506, the last numbered one is 243 at 19699, and 19700 is
	// reached only as L_GUN_END. Case, trailing spaces and the digit count all matter.
	struct Case {
		s32 (*resolve)(const char *, s32);
		const char *name;
		s32 value; // -7: the fallback
	} cases[] = {
		{loaderEnumResolveAnimEnum, "ANIM_TWO_GUN_HOLD", 1},
		{loaderEnumResolveAnimEnum, "ANIM_WALK_BACKWARDS", 550},
		{loaderEnumResolveAnimEnum, "ANIM_0002", 2},
		{loaderEnumResolveAnimEnum, "anim_0002", -7},
		{loaderEnumResolveAnimEnum, nullptr, -7},
		{loaderEnumResolveAnimEnum, "", -7},
		{loaderEnumResolveSfxEnum, "SFX_8000", 32768},
		{loaderEnumResolveSfxEnum, "SFX_UFOHUM", 1545},
		{loaderEnumResolveSfxEnum, "SFX_ARGH_FEMALE_000D", 13},
		{loaderEnumResolveSfxEnum, "SFX_000D", -7}, // 13 has its descriptive name only
		{loaderEnumResolveFileEnum, "FILE_AA51ELV01M", 666},
		{loaderEnumResolveFileEnum, "FILE_USETUPWAX", 330},
		{loaderEnumResolveFileEnum, "file_usetupwax", -7},
		{loaderEnumResolveFileEnum, "FILE_USETUPWAX ", -7},
		{loaderEnumResolveLangEnum, "L_GUN_050", 19506},
		{loaderEnumResolveLangEnum, "L_GUN_000", 19456},
		{loaderEnumResolveLangEnum, "L_GUN_243", 19699},
		{loaderEnumResolveLangEnum, "L_GUN_END", 19700},
		{loaderEnumResolveLangEnum, "L_GUN_244", -7},
		{loaderEnumResolveLangEnum, "L_GUN_1", -7},
		{loaderEnumResolveLangEnum, "L_GUN_0100", -7},
		{loaderEnumResolveLangEnum, "l_gun_001", -7},
		{loaderEnumResolveLangEnum, "L_GUN_-01", -7},
		{loaderEnumResolveLangEnum, nullptr, -7},
	};
	for (const Case &c : cases) {
		// A null name is replaced for the message, because streaming a null char pointer is
		// undefined.
		EXPECT_EQ(c.value, c.resolve(c.name, -7)) << (c.name ? c.name : "(null)");
	}

	// The reverse direction, where a null expected name means the number must have none. The rows
	// sit on the edges: 19455 and 19701 lie just outside the weapon texts, 916 is in the gap of
	// the file numbers.
	struct Named {
		const char *(*name)(s32);
		s32 value;
		const char *expected;
	} named[] = {
		{loaderEnumNameForAnimEnum, 2, "ANIM_0002"},
		{loaderEnumNameForSfxEnum, 3, "SFX_0003"},
		{loaderEnumNameForSfxEnum, 25685, "SFX_ALARM_CHICAGO"},
		{loaderEnumNameForSfxEnum, 25684, nullptr},
		{loaderEnumNameForSfxEnum, 33212, nullptr},
		{loaderEnumNameForFileEnum, 916, nullptr},
		{loaderEnumNameForFileEnum, 328, "FILE_USETUPSTAT"},
		{loaderEnumNameForLangEnum, 19506, "L_GUN_050"},
		{loaderEnumNameForLangEnum, 19700, "L_GUN_END"},
		{loaderEnumNameForLangEnum, 19455, nullptr},
		{loaderEnumNameForLangEnum, 19701, nullptr},
		{loaderEnumNameForLangEnum, 19699 + 1, "L_GUN_END"},
		{loaderEnumNameForHeadbodyType, 0, "HEADBODYTYPE_DEFAULT"},
		{loaderEnumNameForHeadbodyType, 5, "HEADBODYTYPE_MRZEVAZU"},
		{loaderEnumNameForHeadbodyType, 6, nullptr},
		{loaderEnumNameForHeadbodyType, -1, nullptr},
		{loaderEnumNameForArenaLoadMode, 1, "ARENA_LOADMODE_CANVAS"},
		{loaderEnumNameForArenaLoadMode, 2, nullptr},
	};
	for (const Named &n : named) {
		const char *got = n.name(n.value);
		if (n.expected) {
			EXPECT_STREQ(n.expected, got) << n.value;
		} else {
			EXPECT_EQ(nullptr, got) << n.value;
		}
	}
	// Every weapon text number names and resolves back.
	for (s32 v = 19456; v <= 19700; v++) {
		if (v == 19700 || v < 19456 + 244) {
			EXPECT_EQ(v, loaderEnumResolveLangEnum(loaderEnumNameForLangEnum(v), -1)) << v;
		}
	}
}

TEST(LoaderEnum, ThreadsKeepTheirOwnWeaponTextName)
{
	// The pointer is held, not copied, while the other thread asks for a different name. If both
	// shared one buffer, it would read L_GUN_200 after the join.
	const char *mine = loaderEnumNameForLangEnum(19456 + 7);
	std::string other;
	std::thread t([&] {
		const char *theirs = loaderEnumNameForLangEnum(19456 + 200);
		// Copied into a string while the thread still runs, because its own buffer need not
		// outlive it.
		other = theirs;
		EXPECT_NE(mine, theirs); // a buffer of its own
	});
	// Joining first makes the other thread's write to the string visible and complete before it is
	// compared.
	t.join();
	EXPECT_STREQ("L_GUN_007", mine);
	EXPECT_EQ("L_GUN_200", other);
}

} // namespace
