// The catalog registry: hashes, registration and its fills, index growth at
// its thresholds, entries that never move, visibility of disabled and
// dropped entries, ClearMods, categories, skins, body and head slots, long
// ids and the data-source setters.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/weapontypes.h"
#include "log_fixture.h"

namespace {

// Tests of the registry, each on a freshly cleared and initialised catalog. They rely on its
// starting numbers: 2048 index slots, position 0 for the first entry and the first private slot of
// each kind. Clearing comes before init so that entries and growth from an earlier test in the
// same process don't shift them.
class Catalog : public ::testing::Test {
protected:
	void SetUp() override { assetCatalogClear(), assetCatalogInit(); }
};

std::string idOf(s32 i)
{
	return "mod:asset_" + std::to_string(i);
}

TEST(CatalogHashes, KnownValues)
{
	EXPECT_EQ(0xCBF43926u, assetCatalogNetHashId("123456789")); // the standard CRC-32 check value
	// These are 32-bit FNV-1a values: the empty text gives the starting value unchanged. The net
	// hash above is a different function, so the two can't stand in for each other.
	EXPECT_EQ(0x811C9DC5u, assetCatalogHashId(""));
	EXPECT_EQ(0xE40C292Cu, assetCatalogHashId("a"));
	EXPECT_EQ(0xBF9CF968u, assetCatalogHashId("foobar"));
}

TEST_F(Catalog, RegistrationFillsDefaultsAndReRegistrationResetsEverything)
{
	asset_entry *e = assetCatalogRegisterTexture("mod:tex", 12, 64, 32, 2, "mods/a/tex.png");
	ASSERT_NE(nullptr, e);
	EXPECT_STREQ("mod:tex", e->id);
	EXPECT_EQ(assetCatalogHashId("mod:tex"), e->id_hash);
	EXPECT_EQ(assetCatalogNetHashId("mod:tex"), e->net_hash);
	EXPECT_EQ(ASSET_TEXTURE, e->type);
	EXPECT_EQ(1.0f, e->model_scale);
	EXPECT_EQ(1, e->enabled);
	EXPECT_EQ(1, e->occupied);
	// Numbers that were not given read -1, so code that uses them as an index must check first.
	EXPECT_EQ(-1, e->runtime_index);
	EXPECT_EQ(-1, e->mp_index);
	EXPECT_EQ(12, e->source_texnum);
	EXPECT_EQ(-1, e->source_filenum);
	EXPECT_STREQ("mods/a/tex.png", fileProviderPath(e->source.primary));
	EXPECT_EQ(ASSET_STATE_REGISTERED, e->load_state);

	const s32 pos = assetCatalogGetPoolSize() - 1;
	assetCatalogSetCategoryById("mod:tex", "modA");
	assetCatalogSetLoadState("mod:tex", ASSET_STATE_LOADED);
	e->bundled = 1;
	// Registering a known id again, even as another type, reuses its entry and position but wipes
	// the rest. A caller must set category, bundled flag, source and load state again afterwards,
	// and an old pointer now shows the new content.
	asset_entry *again = assetCatalogRegister("mod:tex", ASSET_MODEL);
	EXPECT_EQ(e, again);
	EXPECT_EQ(pos + 1, assetCatalogGetPoolSize());
	EXPECT_EQ(ASSET_MODEL, again->type);
	EXPECT_STREQ("", again->category);
	EXPECT_EQ(0, again->bundled);
	EXPECT_EQ(nullptr, again->source.primary.provider);
	EXPECT_EQ(ASSET_STATE_REGISTERED, again->load_state);
	EXPECT_EQ(-1, again->source_texnum);
}

TEST_F(Catalog, TypedRegistrationsFillTheirFields)
{
	const asset_entry *a = assetCatalogRegisterAudio("mod:snd", 7, "boom", 2, 1500, "s/boom.wav");
	EXPECT_EQ(7, a->ext.audio.sound_id);
	EXPECT_EQ(2, a->ext.audio.category);
	EXPECT_EQ(127, a->ext.audio.key_max);
	EXPECT_EQ(60, a->ext.audio.key_base);
	EXPECT_EQ(64, a->ext.audio.sample_pan);
	EXPECT_EQ(127, a->ext.audio.decay_volume);
	// Registration fills key_max and decay_volume with 127 but leaves velocity_max at 0.
	EXPECT_EQ(0, a->ext.audio.velocity_max);
	const asset_entry *an = assetCatalogRegisterAnimation("mod:anim", 33, "walk", 20, "base:body_x");
	EXPECT_EQ(33, an->source_animnum);
	EXPECT_STREQ("base:body_x", an->ext.anim.target_body);
	const asset_entry *m = assetCatalogRegisterMap("mod:map", 0x2a, "mods/m");
	EXPECT_EQ(0x2a, m->ext.map.stagenum);
	EXPECT_STREQ("mods/m", m->dirpath);
	// Texts are cut at their widths.
	const std::string longName(300, 'n');
	const asset_entry *w = assetCatalogRegisterWeapon("mod:w", 3, longName.c_str(), longName.c_str(), 1);
	// 300 characters are cut to 63 and 127, which leaves room for the terminating zero in each
	// field.
	EXPECT_EQ(63u, strlen(w->ext.weapon.name));
	EXPECT_EQ(127u, strlen(w->ext.weapon.model_file));
	const asset_entry *c = assetCatalogRegisterCharacter("mod:chr", "", "h.qvhead");
	EXPECT_EQ(nullptr, c->source.primary.provider); // an empty body file sets no source
	const asset_entry *t = assetCatalogRegisterTexture("mod:tex-1", -1, 1, 1, 0, nullptr);
	EXPECT_EQ(-1, t->source_texnum);
}

TEST_F(Catalog, IndexDoublesAtItsThresholdsAndEntriesNeverMove)
{
	EXPECT_EQ(2048, assetCatalogGetIndexSize());
	struct Step { s32 ids; s32 sizeBefore; s32 sizeAfter; };
	// Each step names the registration that makes the index double. 1454 ids in 2048 slots are
	// just under 71 percent and 1455 just over; 2909 of 4096, 5817 of 8192 and 11633 of 16384
	// cross the same ratio.
	const Step steps[] = { { 1455, 2048, 4096 }, { 2909, 4096, 8192 }, { 5817, 8192, 16384 }, { 11633, 16384, 32768 } };
	std::vector<asset_entry *> early;
	s32 n = 0;
	for (const Step &s : steps) {
		// Stops one id short of the threshold, so that the single registration after the loop is
		// the one seen to double the index.
		while (n < s.ids - 1) {
			asset_entry *e = assetCatalogRegister(idOf(n++).c_str(), ASSET_MODEL);
			ASSERT_NE(nullptr, e);
			// n has already been advanced here, so ids 0 to 599 are kept and early[i] belongs to
			// idOf(i), as the check at the end expects.
			if (n <= 600) {
				early.push_back(e); // across the first pool growth at 513
			}
		}
		EXPECT_EQ(s.sizeBefore, assetCatalogGetIndexSize()) << s.ids;
		ASSERT_NE(nullptr, assetCatalogRegister(idOf(n++).c_str(), ASSET_MODEL));
		EXPECT_EQ(s.sizeAfter, assetCatalogGetIndexSize()) << s.ids;
	}
	while (n < 20000) {
		ASSERT_NE(nullptr, assetCatalogRegister(idOf(n++).c_str(), ASSET_MODEL));
	}
	EXPECT_EQ(20000, assetCatalogGetCount());
	for (s32 i = 0; i < 20000; i++) {
		const asset_entry *e = assetCatalogResolve(idOf(i).c_str());
		ASSERT_NE(nullptr, e) << i;
		// Positions follow the order of registration, and growing the index must not disturb them.
		ASSERT_EQ(e, assetCatalogGetByIndex(i));
		ASSERT_STREQ(idOf(i).c_str(), e->id);
	}
	for (size_t i = 0; i < early.size(); i++) {
		// These pointers were taken before the pool and index grew. If growth moved entries, they
		// would dangle, and so would any pointer callers hold.
		EXPECT_STREQ(idOf((s32)i).c_str(), early[i]->id);
		EXPECT_EQ(early[i], assetCatalogResolve(idOf((s32)i).c_str()));
	}
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:asset_20000"));
}

TEST_F(Catalog, DisabledEntriesAreFoundOnlyByTheOperationsThatIncludeThem)
{
	asset_entry *e = assetCatalogRegisterSkin("mod:skin", "base:body");
	const u32 net = e->net_hash;
	assetCatalogSetEnabled("mod:skin", 0);
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:skin"));
	EXPECT_EQ(0, assetCatalogIsEnabled("mod:skin"));
	s32 visits = 0;
	auto count = [](const asset_entry *, void *u) { (*(s32 *)u)++; };
	// The counter is not reset between the two walks: it stays 0 after the first and reaches 1
	// only through the walk that includes disabled entries.
	assetCatalogIterateByType(ASSET_SKIN, count, &visits);
	EXPECT_EQ(0, visits);
	assetCatalogIterateByTypeIncludingDisabled(ASSET_SKIN, count, &visits);
	EXPECT_EQ(1, visits);
	EXPECT_EQ(e, assetCatalogGetMutable("mod:skin"));
	EXPECT_EQ(1, assetCatalogHasEntry("mod:skin"));
	EXPECT_EQ(e, assetCatalogGetByIndex(0));
	EXPECT_EQ(1, assetCatalogGetCountByType(ASSET_SKIN));
	// Lookup by net hash, by position and by skin target still returns a disabled entry, so a
	// caller that wants enabled ones must check the flag itself.
	EXPECT_EQ(e, assetCatalogResolveByNetHash(net));
	const asset_entry *skins[4];
	EXPECT_EQ(1, assetCatalogGetSkinsForTarget("base:body", skins, 4));
	EXPECT_EQ(0, assetCatalogGetSkinsForTarget("base:other", skins, 4));
}

TEST_F(Catalog, EnablingRaisesOnlyTheRegisteredState)
{
	struct Case { asset_load_state_t before; asset_load_state_t after; };
	const Case cases[] = { { ASSET_STATE_REGISTERED, ASSET_STATE_ENABLED }, { ASSET_STATE_LOADED, ASSET_STATE_LOADED },
		{ ASSET_STATE_ACTIVE, ASSET_STATE_ACTIVE } };
	for (const Case &c : cases) {
		// Registering again resets the state left by the previous case, so each case starts from a
		// fresh entry.
		assetCatalogRegister("mod:x", ASSET_PROP);
		assetCatalogSetLoadState("mod:x", c.before);
		assetCatalogSetEnabled("mod:x", 0);
		EXPECT_EQ(c.before, assetCatalogGetLoadState("mod:x"));
		// Any nonzero value enables, here 7. A state of LOADED or ACTIVE must survive this, or a
		// held asset would look as if it still had to be loaded.
		assetCatalogSetEnabled("mod:x", 7);
		EXPECT_EQ(c.after, assetCatalogGetLoadState("mod:x"));
	}
	// An unknown id reads as REGISTERED, so the load state can't tell whether an entry exists;
	// assetCatalogHasEntry can.
	EXPECT_EQ(ASSET_STATE_REGISTERED, assetCatalogGetLoadState("mod:never"));
	assetCatalogSetEnabled("mod:never", 1); // ignored
	EXPECT_EQ(0, assetCatalogHasEntry("mod:never"));
}

TEST_F(Catalog, ClearModsDropsUnbundledEntriesAndKeepsBundledPositions)
{
	asset_entry *base = assetCatalogRegister("base:gun", ASSET_WEAPON);
	base->bundled = 1;
	assetCatalogRegister("mod:gun", ASSET_WEAPON);
	asset_entry *base2 = assetCatalogRegister("base:gun2", ASSET_WEAPON);
	base2->bundled = 1;
	EXPECT_EQ(1546, assetCatalogResolveSoundPrivateSlot("mod:s"));
	const u32 gen = assetCatalogGetGeneration();

	assetCatalogClearMods();
	EXPECT_EQ(gen + 1, assetCatalogGetGeneration());
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:gun"));
	EXPECT_EQ(0, assetCatalogHasEntry("mod:gun"));
	EXPECT_EQ(base, assetCatalogResolve("base:gun"));
	EXPECT_EQ(base2, assetCatalogResolve("base:gun2"));
	// The dropped entry leaves a hole at position 1 so that base:gun2 keeps position 2. Loops over
	// the pool size must therefore expect null, and the count of 2 is smaller than the pool.
	EXPECT_EQ(nullptr, assetCatalogGetByIndex(1));
	EXPECT_EQ(2, assetCatalogGetCount());
	EXPECT_EQ(1546, assetCatalogResolveSoundPrivateSlot("mod:t")); // the slot tables were reset

	const asset_entry *again = assetCatalogRegister("mod:gun", ASSET_WEAPON);
	EXPECT_EQ(again, assetCatalogGetByIndex(3)); // a new position; the pool goes on growing
	EXPECT_EQ(4, assetCatalogGetPoolSize());
}

TEST_F(Catalog, UniqueCategoriesSkipBaseAndEmpty)
{
	// Names come out in order of first appearance and once each: sp from id1, arena_classic from
	// id3, modA from id5.
	const char *cats[] = { "base", "sp", "", "arena_classic", "sp", "modA", "base", "arena_classic" };
	for (size_t i = 0; i < ARRAYCOUNT(cats); i++) {
		std::string id = "id" + std::to_string(i);
		assetCatalogRegister(id.c_str(), ASSET_ARENA);
		assetCatalogSetCategoryById(id.c_str(), cats[i]);
	}
	assetCatalogSetEnabled("id5", 0); // disabled entries count too
	char out[8][64];
	ASSERT_EQ(3, assetCatalogGetUniqueCategories(out, 8));
	EXPECT_STREQ("sp", out[0]);
	EXPECT_STREQ("arena_classic", out[1]);
	EXPECT_STREQ("modA", out[2]);
	// With room for two, the result is the number written, not the three that exist.
	EXPECT_EQ(2, assetCatalogGetUniqueCategories(out, 2));
	s32 visits = 0;
	assetCatalogIterateByCategory("sp", [](const asset_entry *, void *u) { (*(s32 *)u)++; }, &visits);
	EXPECT_EQ(2, visits);
}

TEST_F(Catalog, BodyAndHeadSlots)
{
	LogMark mark;
	const asset_entry *b = assetCatalogRegisterBody("mod:body", 12, 5, 1000, 3);
	EXPECT_EQ(12, b->ext.body.bodynum);
	EXPECT_EQ(12, b->runtime_index);
	EXPECT_EQ(1000, b->ext.body.headnum);
	EXPECT_EQ(152, assetCatalogResolveBodyPrivateSlot("mod:custom"));
	// The authored 200 gives way to slot 152, which the id reserved just before. A number such as
	// 12 above is kept as it is.
	const asset_entry *c = assetCatalogRegisterBody("mod:custom", 200, 0, 0, 0);
	EXPECT_EQ(152, c->ext.body.bodynum);
	EXPECT_EQ(152, c->runtime_index);
	EXPECT_EQ(1u, mark.count("CATALOG.BODY.REGISTER.CUSTOM_SLOT: id=mod:custom slot=152"));
	const asset_entry *h = assetCatalogRegisterHead("mod:head", -1, 0);
	// Heads have their own slot table, so this is 152 although a body already holds 152.
	EXPECT_EQ(152, h->ext.head.headnum);
	EXPECT_EQ(1u, mark.count("CATALOG.HEAD.REGISTER.CUSTOM_SLOT: id=mod:head slot=152"));
	// 31 more ids beside mod:custom use up all 32 body slots.
	for (s32 i = 1; i < 32; i++) {
		assetCatalogResolveBodyPrivateSlot(("mod:fill" + std::to_string(i)).c_str());
	}
	const asset_entry *none = assetCatalogRegisterBody("mod:late", 500, 0, 0, 0);
	// With no slot left the entry is still registered, but with -1 in both numbers. Callers can't
	// take a non-null entry as proof of a usable body number.
	EXPECT_EQ(-1, none->ext.body.bodynum);
	EXPECT_EQ(-1, none->runtime_index);
}

TEST_F(Catalog, IdsLongerThan63BytesAreRefused)
{
	LogMark mark;
	const std::string id63(63, 'a');
	const std::string id64(64, 'a');
	EXPECT_NE(nullptr, assetCatalogRegister(id63.c_str(), ASSET_MODEL));
	EXPECT_NE(nullptr, assetCatalogResolve(id63.c_str()));
	EXPECT_EQ(nullptr, assetCatalogRegister(id64.c_str(), ASSET_MODEL));
	EXPECT_EQ(nullptr, assetCatalogResolve(id64.c_str()));
	EXPECT_EQ(-1, assetCatalogResolveSoundPrivateSlot(id64.c_str()));
	catalogDepRegister(id64.c_str(), "dep", 0);
	catalogDepRegister("owner", id64.c_str(), 0);
	EXPECT_EQ(0, catalogDepCount());
	EXPECT_EQ(1, assetCatalogGetCount());
	// One refusal each from registering, resolving and the sound slot, and two from the
	// dependencies, where the owner and the dependent id are both checked.
	EXPECT_EQ(5u, mark.count("refused an id longer than 63 bytes"));
	EXPECT_EQ(nullptr, assetCatalogRegister(nullptr, ASSET_MODEL));
}

TEST_F(Catalog, StageAndBodyIndexQueriesCheckTheType)
{
	asset_entry *m = assetCatalogRegisterMap("mod:map", 0x20, nullptr);
	m->runtime_index = 7;
	asset_entry *c = assetCatalogRegisterCharacter("mod:chr", "b", "h");
	c->runtime_index = 3;
	EXPECT_EQ(7, assetCatalogResolveStageIndex("mod:map"));
	// mod:chr does have an index, 3, so the -1 comes from the type check and not from an unset
	// number.
	EXPECT_EQ(-1, assetCatalogResolveStageIndex("mod:chr"));
	EXPECT_EQ(3, assetCatalogResolveBodyIndex("mod:chr"));
	EXPECT_EQ(-1, assetCatalogResolveBodyIndex("mod:map"));
	assetCatalogSetEnabled("mod:map", 0);
	EXPECT_EQ(-1, assetCatalogResolveStageIndex("mod:map"));
}

TEST_F(Catalog, DataSourcesAndEntrySetters)
{
	asset_entry *e = assetCatalogRegister("mod:src", ASSET_MODEL);
	catalogSetPrimaryFile(e, "a.qvmesh::model.json");
	const asset_data_handle_t first = e->source.primary;
	// An empty or null path keeps the source already set; it does not clear it.
	catalogSetPrimaryFile(e, "");
	catalogSetPrimaryFile(e, nullptr);
	EXPECT_EQ(first.opaque[0], e->source.primary.opaque[0]);
	EXPECT_EQ(fileProvider(), e->source.primary.provider);
	// File number 0 binds nothing, while 42 replaces the file source with the ROM one.
	catalogBindPrimaryFromDiskOrRom(e, 0);
	EXPECT_EQ(-1, e->source_filenum);
	catalogBindPrimaryFromDiskOrRom(e, 42);
	EXPECT_EQ(42, e->source_filenum);
	EXPECT_EQ(42, romProviderFilenum(catalogEffectiveHandle(e)));
	// The override wins over the primary source without replacing it, so clearing it brings the
	// ROM source back.
	catalogSetOverride(e, catalogHandleForSourceFile("mods/x/m.obj"));
	EXPECT_STREQ("mods/x/m.obj", fileProviderPath(catalogEffectiveHandle(e)));
	catalogClearOverride(e);
	EXPECT_EQ(romProvider(), catalogEffectiveHandle(e).provider);
	EXPECT_EQ(nullptr, catalogHandleForSourceFile("").provider);
	EXPECT_EQ(nullptr, catalogEffectiveHandle(nullptr).provider);

	asset_entry *body = assetCatalogRegisterBody("mod:b", 3, 0, 0, 0);
	asset_entry *head = assetCatalogRegisterHead("mod:h", 3, 0);
	catalogSetBodyDisplayName(body, std::string(100, 'd').c_str());
	catalogSetBodyRigClass(body, std::string(100, 'r').c_str());
	catalogSetHeadRigClass(head, "human");
	// The head setter must leave a body entry alone: had it written, the length of rig_class below
	// would be 7 and not 31.
	catalogSetHeadRigClass(body, "ignored");
	EXPECT_EQ(63u, strlen(body->ext.body.display_name));
	EXPECT_EQ(31u, strlen(body->ext.body.rig_class));
	EXPECT_STREQ("human", head->ext.head.rig_class);
	// Null clears the name, unlike the primary file setter, where null changes nothing.
	catalogSetBodyDisplayName(body, nullptr);
	EXPECT_STREQ("", body->ext.body.display_name);
}

// An index size of 0 serves as the sign that init has not run. When another test in the same
// process has started the catalog, the test is skipped, since its result would say nothing about
// the state before init.
TEST(CatalogEmpty, EveryOperationFindsNothingBeforeInit)
{
	// A separate process per test: this one never ran assetCatalogInit.
	if (assetCatalogGetIndexSize() != 0) {
		GTEST_SKIP() << "the catalog was started by an earlier test in this process";
	}
	EXPECT_EQ(nullptr, assetCatalogRegister("x", ASSET_MODEL));
	EXPECT_EQ(nullptr, assetCatalogResolve("x"));
	EXPECT_EQ(0, assetCatalogGetCount());
	EXPECT_EQ(nullptr, assetCatalogGetByIndex(0));
}

} // namespace
