/*
 * The catalog managers: checked access, arena rows from catalog entries and
 * overrides, body and head slots with the refresh rule and custom-slot
 * overrides, random heads, the weapon manager's range rules and eye-spy
 * variants.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "catalog_readable_ids.h"
#include "catalogmgr.h"
#include "game/weapontypes.h"
#include "loaderpool.h"
#include "log_fixture.h"

namespace {

/* The game's generator, scripted: each draw returns the next value. */
std::vector<u32> s_Draws;
// Index of the next draw. A test that fills s_Draws must set this back to 0, or its script starts
// in the middle.
size_t s_Draw = 0;

} // namespace

// C linkage gives this definition the symbol name that the managers call, so their draws come from
// the script. Once the script is used up each draw is 0, which keeps tests without a script
// deterministic.
extern "C" u32 rngRandom(void)
{
	return s_Draw < s_Draws.size() ? s_Draws[s_Draw++] : 0;
}

namespace {

// Starts each test with an initialised catalog, a reset loader pool and managers that are shut
// down, so that their tables are built again from whatever the test sets up. The head table
// pointer and count are globals that a test may replace; they are saved when the fixture is
// constructed, before SetUp and the test body run.
class CatalogMgr : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogInit();
		loaderPoolReset();
		catalogManagerBodyShutdown();
		catalogManagerHeadShutdown();
		catalogManagerArenaShutdown();
	}
	void TearDown() override
	{
		// The globals go back before the managers shut down, so a table built later reads the real
		// heads and not a test's array.
		g_HeadData = m_heads;
		g_HeadDataCount = m_headCount;
		catalogManagerHeadShutdown();
		catalogManagerBodyShutdown();
	}
	const head_authored_record_t *m_heads = g_HeadData;
	s32 m_headCount = g_HeadDataCount;
};

// The slot check applies the index check first and looks at the sentinel only for an index in
// range. With index 0 and count 5, a sentinel of 0 means unpopulated, while index 5 is out of
// bounds whatever the sentinel is. With a count of 0, even index 0 is out of bounds.
TEST(CatalogChecked, IndexSlotNamesAndHealth)
{
	struct Row {
		s32 index, count, sentinel, wantIndex, wantSlot;
	} rows[] = {
		{-1, 5, 1, CATALOG_CHECKED_OOB, CATALOG_CHECKED_OOB},
		{5, 5, 1, CATALOG_CHECKED_OOB, CATALOG_CHECKED_OOB},
		{0, 5, 0, CATALOG_CHECKED_OK, CATALOG_CHECKED_UNPOPULATED},
		{4, 5, 7, CATALOG_CHECKED_OK, CATALOG_CHECKED_OK},
		{0, 0, 1, CATALOG_CHECKED_OOB, CATALOG_CHECKED_OOB},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(catalogCheckedValidateIndex(r.index, r.count), r.wantIndex) << r.index << "/" << r.count;
		EXPECT_EQ(catalogCheckedValidateSlot(r.index, r.count, r.sentinel), r.wantSlot) << r.index << "/" << r.count;
	}
	EXPECT_STREQ(catalogCheckedResultName(CATALOG_CHECKED_UNPOPULATED), "unpopulated");
	EXPECT_STREQ(catalogCheckedResultName(9), "unknown");
	// Fatal only if both arguments are set; either one alone gives 0.
	EXPECT_EQ(catalogHealthShouldFatal(1, 1), 1);
	EXPECT_EQ(catalogHealthShouldFatal(1, 0), 0);
	EXPECT_EQ(catalogHealthShouldFatal(0, 1), 0);
}

// These functions work on their arguments alone, so no fixture is needed. Category names are
// matched with case, so "classic" gives 0 where "Classic" gives 2. Each known name has its own
// bit, which lets callers combine several in one mask.
TEST(CatalogMgrPure, ArenaCategoryAndSlug)
{
	struct {
		const char *category;
		u32 mask;
	} masks[] = {{"Vantis", 1}, {"Classic", 2}, {"Bonus", 4}, {"Solo Missions", 8}, {"classic", 0}, {"", 0}, {nullptr, 0}};
	for (const auto &m : masks) {
		EXPECT_EQ(catalogMgrArenaCategoryToMaskPure(m.category), m.mask) << (m.category ? m.category : "(null)");
	}
	struct {
		// The slug is what follows the exact prefix "base:arena_" at the start of the id. An empty
		// rest gives null and not an empty string, and an "arena_" later in the id doesn't count.
		const char *id, *slug;
	} slugs[] = {{"base:arena_skedar", "skedar"}, {"base:arena_", nullptr}, {"base:skedar", nullptr},
			{"arena_x", nullptr}, {nullptr, nullptr}, {"mod:x:arena_y", nullptr}};
	for (const auto &s : slugs) {
		const char *got = catalogMgrArenaSlugFromIdPure(s.id);
		// EXPECT_STREQ treats two null pointers as equal, so the null rows need no separate
		// branch.
		EXPECT_STREQ(got, s.slug) << (s.id ? s.id : "(null)");
	}
	// There are 47 arena slots, so 46 is the last valid index.
	EXPECT_EQ(catalogMgrArenaIsInRangePure(46), 1);
	EXPECT_EQ(catalogMgrArenaIsInRangePure(47), 0);
	EXPECT_EQ(catalogMgrHeadIsRandomGenderSentinelPure(1000), 1);
	EXPECT_EQ(catalogMgrBodyIsIntegratedHeadPure(1), 1);
	EXPECT_EQ(catalogMgrBodyIsIntegratedHeadPure(2), 0);
	// The first and third arguments must be equal and the second must be nonzero. The last case,
	// (0, 2, 0), shows that a value other than 1 also counts as set.
	EXPECT_EQ(catalogMgrHeadIsGenderPoolEligiblePure(1, 1, 1), 1);
	EXPECT_EQ(catalogMgrHeadIsGenderPoolEligiblePure(0, 1, 1), 0);
	EXPECT_EQ(catalogMgrHeadIsGenderPoolEligiblePure(1, 0, 1), 0);
	EXPECT_EQ(catalogMgrHeadIsGenderPoolEligiblePure(0, 2, 0), 1);
}

TEST_F(CatalogMgr, ArenaRowsFromEntriesOverridesAndMisses)
{
	// The entry is completed by hand after registration, since the init below copies its fields
	// into a row. The runtime index of 4 chooses the row, and the slug is cut from the id.
	asset_entry *a = assetCatalogRegisterArena("base:arena_skedar", 0x25, 3, 0x5123);
	a->runtime_index = 4;
	snprintf(a->category, sizeof(a->category), "Classic");
	a->ext.arena.load_mode = 1;
	// 47 is the first index past the table. Init logs this entry and goes on, and the summary
	// still reports 47 rows.
	assetCatalogRegisterArena("base:arena_far", 0x26, 0, 0)->runtime_index = 47;
	LogMark mark;
	catalogManagerArenaInit();
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.MISS: init id=\"base:arena_far\" runtime_index=47 out of range").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.LOAD: init complete count=47 (parity-period bridge)").size(), 1u);
	// This pointer is kept to the end of the test. The override and the unregister below rewrite
	// the same row in place, so callers holding a row see the new values.
	arena_data_t *row = catalogManagerGetArenaById("base:arena_skedar");
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->arena_index, 4);
	EXPECT_STREQ(row->slug, "skedar");
	EXPECT_STREQ(row->category, "Classic");
	EXPECT_EQ(row->stagenum, 0x25);
	EXPECT_EQ(row->name_langid, 0x5123);
	EXPECT_EQ(row->load_mode, 1);
	EXPECT_EQ(catalogManagerGetArenaByStagenum(0x25), row);
	EXPECT_EQ(catalogManagerGetArenaByStagenum(0x99), nullptr);
	EXPECT_EQ(catalogManagerGetArenaAt(47), nullptr);

	EXPECT_EQ(catalogManagerGetArenaById("base:nothing"), nullptr);
	EXPECT_EQ(catalogManagerGetArenaById("base:arena_far"), nullptr);
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.MISS: catalog_id=\"base:nothing\" not registered").size(), 1u);
	// The lookup finds the entry but refuses its index, so this message differs from the one for
	// an id that isn't in the catalog.
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.MISS: catalog_id=\"base:arena_far\" runtime_index=47 invalid").size(), 1u);

	// The record leaves catalog_id empty. Registering fills it from the id argument, which is why
	// the row still names "base:arena_skedar" afterwards.
	arena_data_t rec{};
	rec.stagenum = 0x30;
	snprintf(rec.slug, sizeof(rec.slug), "override");
	catalogManagerRegisterArena("base:arena_skedar", &rec);
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.OVERRIDE: id=\"base:arena_skedar\" arena_index=4").size(), 1u);
	EXPECT_EQ(row->stagenum, 0x30);
	EXPECT_STREQ(row->catalog_id, "base:arena_skedar");
	catalogManagerRegisterArena("base:nothing", &rec);
	EXPECT_EQ(mark.matching("CATALOG.MGR.ARENA.MISS: register id=\"base:nothing\" not in catalog").size(), 1u);
	catalogManagerUnregisterArena("base:arena_skedar");
	// Unregistering doesn't clear the row: it is filled from the catalog entry again, so stage
	// 0x30 becomes 0x25 and the slug "override" becomes "skedar".
	EXPECT_EQ(row->stagenum, 0x25);
	EXPECT_STREQ(row->slug, "skedar");
}

// Covers the base slots, which are refilled from the authored records on access, and the custom
// slots above them, which hold only what was registered. Base body numbers run below 152; 160 is
// used as the custom one. The steps build on each other, so their order matters.
TEST_F(CatalogMgr, BodyAndHeadSlotsFollowTheRefreshRule)
{
	LogMark mark;
	catalogManagerHeadInit();
	catalogManagerBodyInit();
	EXPECT_EQ(mark.matching("CATALOG.MGR.HEAD.LOAD: init complete count=152 (parity-period bridge)").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.BODY.LOAD: init complete count=152 (parity-period bridge)").size(), 1u);
	EXPECT_EQ(catalogManagerBodyCount(), 152);
	const body_authored_record_t *a = bodyDataLookupByBodynum(86);
	ASSERT_NE(a, nullptr);
	body_data_t *b = catalogManagerGetBodyByIndex(86);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->bodynum, 86);
	EXPECT_EQ(b->filenum, a->filenum);
	EXPECT_EQ(b->handfilenum, a->handfilenum);
	EXPECT_FLOAT_EQ(b->animscale, a->animscale);

	// -1 and 184 are outside the slots, while 160 and 170 are custom numbers with nothing
	// registered yet. Both cases give null.
	struct Range {
		s32 n;
		bool body;
	} nulls[] = {{-1, true}, {184, true}, {160, true}, {-1, false}, {184, false}, {170, false}};
	for (const Range &r : nulls) {
		// The two getters return different pointer types, so both are cast to give the conditional
		// a common type.
		EXPECT_EQ(r.body ? (void *)catalogManagerGetBodyByIndex(r.n) : (void *)catalogManagerGetHeadByIndex(r.n), nullptr)
				<< r.n;
	}
	EXPECT_EQ(catalogManagerGetBodyAt(152), nullptr);

	// A base override lasts until the next access refills it; a custom one stays, through rebuilds too.
	assetCatalogRegisterBody("mod:base_slot", 86, 0, 0, 0);
	assetCatalogRegisterBody("mod:custom", 160, 0, 0, 0);
	body_data_t rec{};
	rec.filenum = 0x777;
	rec.scale = 2.0f;
	catalogManagerRegisterBody("mod:base_slot", &rec);
	EXPECT_EQ(mark.matching("CATALOG.MGR.BODY.OVERRIDE: id=\"mod:base_slot\" bodynum=86").size(), 1u);
	// The override wrote 0x777 to slot 86, but this access has already put the authored file
	// number back.
	EXPECT_EQ(catalogManagerGetBodyByIndex(86)->filenum, a->filenum);
	catalogManagerRegisterBody("mod:custom", &rec);
	body_data_t *c = catalogManagerGetBodyByIndex(160);
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(c->filenum, 0x777);
	EXPECT_STREQ(c->catalog_id, "mod:custom");
	catalogManagerBodyShutdown();
	ASSERT_NE(catalogManagerGetBodyByIndex(160), nullptr);
	// The id lookup leads to the same slot as the number, even after the shutdown has forced a
	// rebuild.
	EXPECT_EQ(catalogManagerGetBodyById("mod:custom"), catalogManagerGetBodyByIndex(160));

	// Misses.
	catalogManagerRegisterBody("mod:none", &rec);
	// This id exists in the catalog, but as a head. The body manager accepts only body entries, so
	// it reports the id as if it were missing, for both registering and lookup.
	assetCatalogRegisterHead("mod:head", 30, 0);
	catalogManagerRegisterBody("mod:head", &rec);
	EXPECT_EQ(catalogManagerGetBodyById("mod:head"), nullptr);
	EXPECT_EQ(catalogManagerGetBodyById(""), nullptr);
	EXPECT_EQ(mark.matching("CATALOG.MGR.BODY.MISS: register id=\"mod:none\" not in catalog").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.BODY.MISS: register id=\"mod:head\" not in catalog").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.BODY.MISS: catalog_id=\"mod:head\" not registered").size(), 1u);

	// Unregistering the custom slot empties it again.
	catalogManagerUnregisterBody("mod:custom");
	EXPECT_EQ(catalogManagerGetBodyByIndex(160), nullptr);

	// Cached models are forgotten one by one or all at once.
	EXPECT_EQ(catalogManagerBodyIsModeldefLoaded(86), 0);
	// The address of rec serves only as a non-null marker to compare with; nothing here reads a
	// model through it. It also has to survive the refill that each access to a base slot makes.
	catalogManagerGetBodyByIndex(86)->modeldef = (struct modeldef *)&rec;
	EXPECT_EQ(catalogManagerBodyIsModeldefLoaded(86), 1);
	EXPECT_EQ(catalogManagerGetBodyModeldef(86), (struct modeldef *)&rec);
	// Also needed for later tests: rec lives on the stack, and the slot would otherwise keep a
	// pointer to it after the test returns.
	catalogManagerResetAllBodyModeldefs();
	EXPECT_EQ(catalogManagerBodyIsModeldefLoaded(86), 0);
	EXPECT_EQ(catalogManagerGetBodyModeldef(300), nullptr);
}

// Once the pool is finalized and holds bodies, a base slot is filled from the pool record, so body
// 86 gets file 1234 in place of its authored number. The test skips itself if the pool doesn't
// take the short record, since the fallback to authored records would then hide what is checked.
TEST_F(CatalogMgr, PoolRecordsReplaceBaseSlotsButNotInstalledCustomOnes)
{
	const char *json = "{\"bodynum\": 86, \"filenum\": 1234, \"scale\": 1.5}";
	if (loaderPoolParseBodyJsonForSlot(json, (s32)strlen(json), 86) <= 0) {
		GTEST_SKIP() << "the pool refused the small record";
	}
	loaderPoolFinalize();
	if (!loaderPoolBodiesActive()) {
		GTEST_SKIP() << "the pool holds no bodies";
	}
	body_data_t *b = catalogManagerGetBodyByIndex(86);
	ASSERT_NE(b, nullptr);
	// The slot's own address stands in for a model. The next access fills the slot again, and the
	// pointer must come through unchanged, or each refill would lose the loaded model.
	b->modeldef = (struct modeldef *)b;
	b = catalogManagerGetBodyByIndex(86);
	EXPECT_EQ(b->filenum, 1234);
	EXPECT_EQ(b->modeldef, (struct modeldef *)b); // the cached model stays
	// Removes the marker before the pool is reset, so nothing can take it for a real model.
	b->modeldef = nullptr;
	loaderPoolReset();
}

// Each pick takes the draw modulo the number of eligible heads of that gender. The males are {1,
// 4}: draws 0, 1 and 3 give places 0, 1 and 1, so heads 1, 4 and 4. The only female is 2, so draw
// 7 gives place 0. If head 160 were counted, draw 3 would land on place 0 and pick head 1.
TEST_F(CatalogMgr, RandomHeadsByGender)
{
	// Static because g_HeadData keeps a pointer to it until TearDown, which runs after this
	// function has returned.
	static const head_authored_record_t heads[] = {
		{"base:h1", 1, 1, 1, 0, 13, 100, 1.0f, 1.0f},
		{"base:h2", 2, 0, 1, 0, 13, 101, 1.0f, 1.0f},
		{"base:h3", 3, 1, 0, 0, 13, 102, 1.0f, 1.0f}, // not eligible
		{"base:h4", 4, 1, 1, 0, 13, 103, 1.0f, 1.0f},
		{"base:h160", 160, 1, 1, 0, 13, 104, 1.0f, 1.0f}, // custom numbers are never picked
	};
	g_HeadData = heads;
	g_HeadDataCount = 5;
	// Drops the tables built from the earlier heads, so the next pick reads the array set above.
	// The same is needed after the count is changed to 0.
	catalogManagerHeadShutdown();
	s_Draws = {0, 1, 3, 7};
	s_Draw = 0;
	EXPECT_EQ(catalogManagerHeadPickRandomMale(), 1);
	EXPECT_EQ(catalogManagerHeadPickRandomMale(), 4);
	EXPECT_EQ(catalogManagerHeadPickRandomMale(), 4);
	EXPECT_EQ(catalogManagerHeadPickRandomFemale(), 2);
	g_HeadDataCount = 0;
	catalogManagerHeadShutdown();
	// With nobody to choose from, the pick returns 1000, the random-gender sentinel, so callers
	// must be ready for a number that is no slot.
	EXPECT_EQ(catalogManagerHeadPickRandomFemale(), 1000);
}

// There are 96 weapon ids, 0 to 95. Ids of 96 and above are logged by the index and bot preference
// getters, while catalogManagerGetWeaponAt stays quiet. An id in range still gives null as long as
// the pool has no weapons.
TEST_F(CatalogMgr, WeaponManagerRangesAndEyespy)
{
	LogMark mark;
	EXPECT_EQ(catalogManagerWeaponCount(), 96);
	EXPECT_EQ(catalogManagerGetWeaponByIndex(-1), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponByIndex(96), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponAt(96), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponBotPref(100), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponByIndex(5), nullptr); // no pool yet
	EXPECT_EQ(mark.matching("CATALOG.MGR.WEAPON.MISS: weapon_id=96 out of range [0, 96)").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.WEAPON.MISS: bot_pref weapon_id=100 out of range [0, 96)").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.WEAPON.MISS").size(), 2u); // negative ids and the quiet form log nothing
	// The entry is found by its id, but its index is forced to the first invalid value. That shows
	// the id lookup checks the range itself before it reads a weapon.
	assetCatalogRegisterWeapon("base:far", 3, "far", "", 0)->runtime_index = 96;
	EXPECT_EQ(catalogManagerGetWeaponById("base:far"), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponById("base:none"), nullptr);
	EXPECT_EQ(mark.matching("CATALOG.MGR.WEAPON.MISS: catalog_id=\"base:far\" runtime_index=96 invalid").size(), 1u);
	EXPECT_EQ(mark.matching("CATALOG.MGR.WEAPON.MISS: catalog_id=\"base:none\" not registered").size(), 1u);

	struct {
		s32 stage, want;
	} stages[] = {{19, EYESPY_VARIANT_PURE_DRUGSPY}, {9, EYESPY_VARIANT_PURE_BOMBSPY}, {35, EYESPY_VARIANT_PURE_BOMBSPY},
			{0, EYESPY_VARIANT_PURE_CAMSPY}, {-1, EYESPY_VARIANT_PURE_CAMSPY}};
	for (const auto &s : stages) {
		// The last three arguments are the stage indices to match: 19 chooses the drug variant,
		// and 9 or 35 the bomb variant. Any other stage, including -1, falls back to the camera
		// variant.
		EXPECT_EQ(catalogMgrWeaponEyespyFromStageIndexPure(s.stage, 19, 9, 35), s.want) << s.stage;
	}
	// The variant picks one of the names 10, 11 and 12. Variant 0 sets the flags 0x600000 and the
	// other two clear them, so switching from one to another leaves no flag behind. An unknown
	// variant returns 0.
	struct {
		s32 variant, ok, name;
		u32 set, clear;
	} specs[] = {{0, 1, 10, 0x600000, 0}, {1, 1, 11, 0, 0x600000}, {2, 1, 12, 0, 0x600000}, {3, 0, 0, 0, 0},
			{-1, 0, 0, 0, 0}};
	for (const auto &s : specs) {
		// Zeroed for each row, so that a refused variant is seen to leave no name or flags in the
		// output.
		eyespy_variant_rule_t out{};
		EXPECT_EQ(catalogMgrWeaponEyespyVariantRule(s.variant, 10, 11, 12, 0x600000, &out), s.ok) << s.variant;
		EXPECT_EQ(out.name_langid, s.name);
		EXPECT_EQ(out.set_flags, s.set);
		EXPECT_EQ(out.clear_flags, s.clear);
	}
	EXPECT_EQ(catalogMgrWeaponEyespyVariantRule(0, 1, 2, 3, 4, nullptr), 0);
	// Without the pool's weapon 38 nothing changes and nothing is logged.
	catalogManagerWeaponSetEyespyForStage(19);
	EXPECT_TRUE(mark.matching("CATALOG.MGR.WEAPON.MUTATE").empty());
}

} // namespace

namespace {

/* Step W of the base registration reads the weapons' model files through the manager from the pools. */
TEST_F(CatalogMgr, WeaponModelFilesAreRegisteredFromThePools)
{
	// The two file numbers are what the registration must pick up. The record becomes visible to
	// the weapon manager after parsing and finalizing, so both come before the registration.
	const std::string text = R"({"id":"base:gun","weapon_id":12,"hi_model":1205,"lo_model":1206})";
	ASSERT_EQ(1, loaderPoolParseWeaponJson(text.c_str(), (s32)text.size()));
	loaderPoolFinalize();
	ASSERT_NE(catalogManagerGetWeaponByIndex(12), nullptr);
	EXPECT_EQ(catalogManagerGetWeaponById("base:none"), nullptr);
	EXPECT_GE(assetCatalogRegisterWeaponModelFiles(), 2);
	char hi[128], lo[128];
	// The expected ids are built with the naming function from the file number and the "hi" or
	// "lo" part, so the test doesn't depend on how a readable id is spelled.
	catalogReadableModelIdForFile(1205, "hi", "weapon", hi, sizeof(hi));
	catalogReadableModelIdForFile(1206, "lo", "weapon", lo, sizeof(lo));
	const asset_entry *h = assetCatalogResolve(hi), *l = assetCatalogResolve(lo);
	ASSERT_NE(h, nullptr) << hi;
	ASSERT_NE(l, nullptr) << lo;
	// Model files get a negative runtime index derived from the file number, here -101205, which
	// can't collide with a real slot number. The file number itself is kept in source_filenum.
	EXPECT_EQ(h->runtime_index, -1205 - 100000);
	EXPECT_EQ(l->source_filenum, 1206);
	loaderPoolReset();
}

} // namespace
