// The editor's catalog: the 141 constant entries with their groups, lookups,
// the case-insensitive search and the text helpers, with snapping.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "forgecore.h"

// Checks the editor's constant object table, the search over it, the category names with the
// string helpers, and the snapping function. The table is addressed by index: a search fills an
// array with indices, and the same get call used to walk the table turns them back into entries.
// That makes the order of the entries part of what is tested, not just their contents. The tests
// share no fixture, and their output buffers are local.
TEST(ForgeCatalog, HoldsTheConstantTableInItsGroups)
{
	// A wrong count ends the test here, because the rows further down use fixed indices up to 140
	// without a null check.
	ASSERT_EQ(141, forgeCatalogCount());
	EXPECT_EQ(nullptr, forgeCatalogGet(141));
	EXPECT_EQ(nullptr, forgeCatalogGet(-1));
	std::set<std::string> ids;
	for (s32 i = 0; i < forgeCatalogCount(); i++) {
		const forge_catalog_entry *e = forgeCatalogGet(i);
		ASSERT_NE(nullptr, e);
		EXPECT_TRUE(forgeIdIsBase(e->id)) << e->id;
		// At most 47 characters, so an id and its terminator fit in 48 bytes.
		EXPECT_LT(strlen(e->id), 48u);
		EXPECT_TRUE(ids.insert(e->id).second) << "repeated id " << e->id;
		// Compares addresses, not text: the lookup by id must return the very entry that the index
		// gives.
		EXPECT_EQ(e, forgeCatalogFind(e->id));
		EXPECT_EQ(0, e->flags);
		// Logic and Prefabs have category names, but no catalog entry may carry either category.
		EXPECT_NE(FORGE_CAT_LOGIC, e->category);
		EXPECT_NE(FORGE_CAT_PREFAB, e->category);
	}
	// Group edges and the values the table gives in brackets.
	struct Row {
		s32 index;
		const char *id;
		forge_category cat;
		const char *sub;
		u16 tri;
		u8 subtype;
	};
	// Many rows sit on both sides of a group edge: 30 is the last geometry entry and 31 the first
	// prop, 62 the last prop and 63 the first weapon pad. An entry inserted in the middle shifts
	// every later index, and these rows show it.
	const Row rows[] = {
		{0, "base:floor_1x1", FORGE_CAT_GEOMETRY, "Floors", 2, 0},
		{11, "base:stairs_spiral", FORGE_CAT_GEOMETRY, "Stairs", 24, 0},
		{30, "base:roof_angled", FORGE_CAT_GEOMETRY, "Ceilings", 6, 0},
		{31, "base:prop_desk", FORGE_CAT_PROP, "Furniture", 48, 0},
		{62, "base:prop_barrier", FORGE_CAT_PROP, "Decorative", 12, 0},
		{63, "base:pad_pistol", FORGE_CAT_WEAPON_PAD, "Weapons", 4, 0},
		{73, "base:pad_devastator", FORGE_CAT_WEAPON_PAD, "Weapons", 4, 0},
		{74, "base:pickup_ammo", FORGE_CAT_PICKUP, "Ammo", 8, 0},
		{82, "base:spawn_respawn", FORGE_CAT_SPAWN_POINT, "Spawn Points", 1, 1},
		{89, "base:ai_boss", FORGE_CAT_AI, "Characters", 128, 0},
		{92, "base:door_blast", FORGE_CAT_INTERACTABLE, "Doors", 48, 2},
		{94, "base:door_destruct", FORGE_CAT_INTERACTABLE, "Doors", 16, 3},
		{100, "base:switch_floor", FORGE_CAT_INTERACTABLE, "Switches", 4, 2},
		{109, "base:destruct_support", FORGE_CAT_INTERACTABLE, "Destructibles", 24, 0},
		{119, "base:zone_fog", FORGE_CAT_ZONE, "Zones", 0, 8},
		{120, "base:zone_no_weapon", FORGE_CAT_ZONE, "Zones", 0, 7},
		{123, "base:zone_territory", FORGE_CAT_ZONE, "Zones", 0, 12},
		{125, "base:light_spot", FORGE_CAT_LIGHT, "Lighting", 0, 1},
		{134, "base:fx_sound_amb", FORGE_CAT_EFFECT, "Effects", 0, 1},
		{140, "base:fx_postprocess", FORGE_CAT_EFFECT, "Effects", 0, 4},
	};
	for (const Row &r : rows) {
		const forge_catalog_entry *e = forgeCatalogGet(r.index);
		EXPECT_STREQ(r.id, e->id) << r.index;
		EXPECT_EQ(r.cat, e->category) << r.id;
		EXPECT_STREQ(r.sub, e->subcategory) << r.id;
		EXPECT_EQ(r.tri, e->tri_cost) << r.id;
		EXPECT_EQ(r.subtype, e->default_sub_type) << r.id;
	}
	EXPECT_EQ(nullptr, forgeCatalogFind(nullptr));
	// Lookup by id is exact about case, unlike the search.
	EXPECT_EQ(nullptr, forgeCatalogFind("base:FLOOR_1x1"));
}

TEST(ForgeCatalog, SearchMatchesNameIdOrTagsIgnoringCase)
{
	s32 idx[200];
	// An empty query matches every entry, and the results keep table order. With room for 200, the
	// capacity does not cut the list.
	ASSERT_EQ(141, forgeCatalogSearch("", idx, 200));
	for (s32 i = 0; i < 141; i++) {
		EXPECT_EQ(i, idx[i]);
	}
	EXPECT_EQ(141, forgeCatalogSearch(nullptr, idx, 200));
	// The capacity limits the return value too: it is the number of indices written, 10, not the
	// 141 that match.
	EXPECT_EQ(10, forgeCatalogSearch("", idx, 10));
	EXPECT_EQ(9, idx[9]);
	// A null output array gives 0 even with a capacity of 10, so the call cannot be used to count
	// matches first.
	EXPECT_EQ(0, forgeCatalogSearch("", nullptr, 10));
	EXPECT_EQ(0, forgeCatalogSearch("", idx, 0));
	// "KEYCARD" is in the keycard door's name, id and tags: listed once.
	ASSERT_EQ(1, forgeCatalogSearch("KEYCARD", idx, 200));
	EXPECT_STREQ("base:door_keycard", forgeCatalogGet(idx[0])->id);
	// "koth" only among the tags.
	ASSERT_EQ(1, forgeCatalogSearch("KotH", idx, 200));
	EXPECT_STREQ("base:zone_hill", forgeCatalogGet(idx[0])->id);
	EXPECT_EQ(0, forgeCatalogSearch("no such thing", idx, 200));
}

TEST(ForgeCatalog, CategoryNamesAndTextHelpers)
{
	const char *names[] = {"Geometry", "Props", "Weapons", "Spawn Points", "Pickups", "Lighting", "Effects", "Zones",
		"Interactables", "Characters", "Logic", "Prefabs", "(All)"};
	// The position in the array is the category number. Index 12 is the "(All)" filter value, and
	// numbers outside the range on either side fall back to the same name.
	for (s32 i = 0; i <= 12; i++) {
		EXPECT_STREQ(names[i], forgeCategoryName(i));
	}
	EXPECT_STREQ("(All)", forgeCategoryName(-1));
	EXPECT_STREQ("(All)", forgeCategoryName(200));

	EXPECT_EQ(1, forgeStrStartsWith("base:door_x", "base:door_"));
	EXPECT_EQ(1, forgeStrStartsWith("x", ""));
	EXPECT_EQ(0, forgeStrStartsWith("base:", "base:door_"));
	EXPECT_EQ(1, forgeStrCaseContains("Sliding Door", "DOOR"));
	// A null text counts as a match, so a result of 1 does not prove that there is a string to
	// read.
	EXPECT_EQ(1, forgeStrCaseContains(nullptr, "x"));
	EXPECT_EQ(1, forgeStrCaseContains("abc", ""));
	EXPECT_EQ(0, forgeStrCaseContains("abc", "abcd"));

	char buf[4] = {'z', 'z', 'z', 'z'};
	// Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc".
	forgeCopyStr(buf, "abcdef", sizeof(buf));
	EXPECT_STREQ("abc", buf);
	forgeCopyStr(buf, nullptr, sizeof(buf));
	EXPECT_STREQ("", buf);
	// The null copy left a terminator in the first byte. The marker shows that a size of 0 writes
	// nothing at all, not even a terminator.
	buf[0] = 'q';
	forgeCopyStr(buf, "x", 0);
	EXPECT_EQ('q', buf[0]);
}

TEST(ForgeCatalog, SnapRoundsHalvesAwayFromZero)
{
	struct Case {
		f32 v, step, want;
	};
	// Worked through: -150 / 100 is -1.5, which rounds to -2 and gives -200, while -49 / 100 is
	// -0.49 and gives 0. The last row expects a huge value to stop at 2147483520, the largest
	// float below 2^31.
	const Case cases[] = {
		{-150, 100, -200}, {149, 100, 100}, {150, 100, 200}, {7, 0.005f, 7}, {-49, 100, 0}, {-50, 100, -100},
		{0, 100, 0}, {1e12f, 1, 2147483520.0f},
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(c.want, forgeSnap(c.v, c.step)) << c.v << " / " << c.step;
	}
}
