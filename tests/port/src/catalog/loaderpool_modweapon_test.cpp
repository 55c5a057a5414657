// Weapon mods made in the Weapons tool carry references, not a weapon
// record: the weapon in their custom slot is the weapon they were made from.
// Each case writes the mods' archives as the weapon save lays them out,
// registers them through the mod scanner, walks a data folder holding the
// base weapons' records and syncs the custom slots, then reads the slots
// back from the pool and the multiplayer table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/weapontypes.h"
#include "log_fixture.h"
#include "loaderpool.h"
#include "loaderwalker.h"
#include "modarchive.h"
#include "modmgr.h"

namespace {

/* The base weapons the data folder holds: an automatic rifle and a single-shot pistol, each with its own record. */
const char *const kAr34 = R"({"qv_kind":"weapon","id":"base:ar34","weapon_id":30,"hi_model":7,)"
	R"("functions":[{"_struct":"weaponfunc_shootauto","type":257,"initialrpm":300,"maxrpm":600},null],)"
	R"("ammos":[{"type":3,"clipsize":25},null],"bot_pref":{"targetammopri":120}})";
const char *const kPistol = R"({"qv_kind":"weapon","id":"base:pistol","weapon_id":2,"hi_model":9,)"
	R"("functions":[{"_struct":"weaponfunc_shootsingle","type":1},null],"ammos":[{"type":1,"clipsize":8},null]})";

struct Mod {
	const char *slug;
	const char *references; // the [references] lines of its weapon.ini ("" for none)
};

struct Slot {
	const char *id;       // the catalog id the slot's record is kept under, or null for an empty slot
	s32 functionType;     // its primary function's type (0 for an empty slot)
	s32 clipSize;         // its primary ammunition's clip
	u32 flagsSet;         // weapon flags the record has
};

class ModWeaponRecord : public ::testing::Test {
protected:
	std::string root;
	std::vector<u8> savedRows;

	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		loaderPoolReset();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		root = std::string(cwd) + "/modweapon_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "/data/weapons'").c_str()));
		// Base weapons keep their own numbers through the multiplayer table.
		for (const mpweapon &row : g_MpWeapons) {
			savedRows.push_back(row.weaponnum);
		}
		g_MpWeapons[5].weaponnum = 30;
		g_MpWeapons[6].weaponnum = 2;
		write("data/weapons/base_ar34.qvweapon", kAr34);
		write("data/weapons/base_pistol.qvweapon", kPistol);
	}

	void TearDown() override
	{
		for (size_t i = 0; i < savedRows.size(); i++) {
			g_MpWeapons[i].weaponnum = savedRows[i];
		}
		loaderPoolReset();
		assetCatalogClear();
	}

	void write(const std::string &rel, const std::string &text)
	{
		FILE *f = fopen((root + "/" + rel).c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
	}

	/* The mod's folder as the weapon save leaves it: the archive with its descriptor, graph and model member. */
	std::string saveMod(const Mod &m)
	{
		const std::string folder = root + "/mods/Weapons/" + m.slug;
		EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
		const std::string ini = std::string("[weapon]\nschema = qv.weapon.v1\ndependency_closure = embedded.v2\n")
			+ "catalog_id = mod:" + m.slug + "\nname = " + m.slug + "\nmanifest = _meta/manifest.json\n"
			+ "behavior_graph = behavior.graph.json\nnested_payloads = nested_payloads.json\n"
			+ "model_file = models/gun.obj\ndual_wieldable = 0\n\n[references]\n" + m.references;
		const std::string obj = "o gun\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
		mod_archive_writer_t *w = modArchiveBegin((folder + "/" + m.slug + ".qvweapon").c_str());
		EXPECT_NE(nullptr, w);
		if (w) {
			modArchiveAddFileMem(w, "models/gun.obj", obj.data(), (u32)obj.size());
			modArchiveAddFileMem(w, "weapon.ini", ini.data(), (u32)ini.size());
			modArchiveAddFileMem(w, "behavior.graph.json", "{}", 2);
			modArchiveAddFileMem(w, "nested_payloads.json", "[]", 2);
			EXPECT_EQ(0, modArchiveFinish(w));
		}
		return folder;
	}

	/* The mods registered as the mod manager loads them (before the start-up walk), then the walk of the data
	 * folder and the sync of the custom slots. */
	s32 boot(const std::vector<Mod> &mods)
	{
		for (const Mod &m : mods) {
			const std::string folder = saveMod(m);
			EXPECT_EQ(1, assetCatalogScanExternalLayoutFolder(folder.c_str(), (std::string("mod.") + m.slug).c_str()))
				<< m.slug;
		}
		loaderPoolReset();
		loader_walker_kind_result_t r;
		loaderWalkerScanWeapons((root + "/data").c_str(), &r);
		EXPECT_EQ(2, r.entries_registered);
		const s32 copies = loaderWalkerSyncModWeapons();
		loaderPoolFinalize();
		return copies;
	}

	static s32 runtimeOf(const char *slug)
	{
		const asset_entry *e = assetCatalogResolve((std::string("mod:") + slug).c_str());
		return e ? e->runtime_index : -1;
	}

	static void expectSlot(s32 n, const Slot &want)
	{
		SCOPED_TRACE("weapon " + std::to_string(n));
		const char *id = loaderPoolGetWeaponCatalogId(n);
		const weapon *w = loaderPoolGetWeapon(n);
		ASSERT_NE(nullptr, w);
		if (!want.id) {
			EXPECT_EQ(nullptr, id);
			EXPECT_EQ(nullptr, w->functions[0]);
			EXPECT_EQ(nullptr, w->ammos[0]);
			return;
		}
		ASSERT_NE(nullptr, id);
		EXPECT_STREQ(want.id, id);
		ASSERT_NE(nullptr, w->functions[0]);
		EXPECT_EQ(want.functionType, w->functions[0]->type);
		ASSERT_NE(nullptr, w->ammos[0]);
		EXPECT_EQ(want.clipSize, w->ammos[0]->clipsize);
		EXPECT_EQ(want.flagsSet, w->flags & want.flagsSet);
	}
};

// Each row boots with its mods and reads their slots: a known template gives its record (functions, ammunition,
// the model flag of a weapon with a model of its own) under the mod's id; a template the catalog does not know,
// a template without a record (a weapon entry no archive filled) and a descriptor without a template leave the
// slot empty and say why; a second mod takes its own template into its own slot, also when that template is the
// first mod (made from a mod).
TEST_F(ModWeaponRecord, ACustomSlotTakesItsTemplatesRecordOrStaysEmptyWithAReason)
{
	const struct Case {
		const char *name;
		std::vector<Mod> mods;
		std::vector<Slot> slots; // per mod, in order
		s32 copies;
		std::vector<const char *> lines;
	} cases[] = {
		{"known template", {{"weapon_raduvu_2", "template = base:ar34\nmodel_ref = base:ar34\n"}},
			{{"mod:weapon_raduvu_2", 257, 25, 0x40}}, 1,
			{"LOADER.POOL.WEAPON.ADOPTED: weapon_id=86 id=mod:weapon_raduvu_2 template=base:ar34 from=30 ",
				"CATALOG.WEAPON.CUSTOM_SLOT_DEFAULTS: runtime=86 mp=41 model=7 pri_ammo=3 qty=120 "}},
		{"unknown template", {{"weapon_lost", "template = base:nope\n"}}, {{nullptr, 0, 0, 0}}, 0,
			{"LOADER.POOL.WEAPON.TEMPLATE_MISS: id=mod:weapon_lost weapon_id=86 template=base:nope: no weapon record"}},
		{"template without a record", {{"weapon_hollow", "template = base:hollow\n"}}, {{nullptr, 0, 0, 0}}, 0,
			{"LOADER.POOL.WEAPON.TEMPLATE_MISS: id=mod:weapon_hollow weapon_id=86 template=base:hollow: no weapon record"}},
		{"no template", {{"weapon_plain", "model_ref = base:ar34\n"}}, {{nullptr, 0, 0, 0}}, 0,
			{"LOADER.POOL.WEAPON.NO_TEMPLATE: id=mod:weapon_plain weapon_id=86 descriptor="}},
		{"a template key outside [references]", {{"weapon_stray", "model_ref = base:ar34\n[extra]\ntemplate = base:ar34\n"}},
			{{nullptr, 0, 0, 0}}, 0, {"LOADER.POOL.WEAPON.NO_TEMPLATE: id=mod:weapon_stray weapon_id=86 "}},
		{"a second mod on another slot",
			{{"weapon_raduvu_2", "template = base:ar34\n"}, {"weapon_sidearm", "template = base:pistol\n"}},
			{{"mod:weapon_raduvu_2", 257, 25, 0x40}, {"mod:weapon_sidearm", 1, 8, 0x40}}, 2,
			{"LOADER.POOL.WEAPON.ADOPTED: weapon_id=86 id=mod:weapon_raduvu_2 template=base:ar34 from=30 ",
				"LOADER.POOL.WEAPON.ADOPTED: weapon_id=87 id=mod:weapon_sidearm template=base:pistol from=2 "}},
		{"a mod made from a mod",
			{{"weapon_copy", "template = mod:weapon_raduvu_2\n"}, {"weapon_raduvu_2", "template = base:ar34\n"}},
			{{"mod:weapon_copy", 257, 25, 0x40}, {"mod:weapon_raduvu_2", 257, 25, 0x40}}, 2,
			{"LOADER.POOL.WEAPON.ADOPTED: weapon_id=86 id=mod:weapon_copy template=mod:weapon_raduvu_2 from=87 "}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		assetCatalogClear();
		assetCatalogInit();
		// The template a row names that no archive fills: in the catalog, never in the pool.
		ASSERT_NE(nullptr, assetCatalogRegisterWeapon("base:hollow", -1, "hollow", "", 0));
		LogMark mark;
		EXPECT_EQ(c.copies, boot(c.mods));
		for (size_t i = 0; i < c.mods.size(); i++) {
			const s32 n = runtimeOf(c.mods[i].slug);
			EXPECT_EQ(86 + (s32)i, n) << c.mods[i].slug;
			expectSlot(n, c.slots[i]);
		}
		for (const char *line : c.lines) {
			EXPECT_EQ(1u, mark.count(line)) << line;
		}
		// The base records stay as parsed.
		EXPECT_STREQ("base:ar34", loaderPoolGetWeaponCatalogId(30));
		EXPECT_STREQ("base:pistol", loaderPoolGetWeaponCatalogId(2));
	}
}

// The slot's multiplayer row follows the copy: the mod's row takes the template's ammunition and the simulants'
// preference, as a parsed record's would.
TEST_F(ModWeaponRecord, TheModsMultiplayerRowTakesTheTemplatesAmmunition)
{
	EXPECT_EQ(1, boot({{"weapon_raduvu_2", "template = base:ar34\n"}}));
	const mpweapon &row = g_MpWeapons[CATALOG_CUSTOM_MPWEAPON_BASE];
	EXPECT_EQ(86, row.weaponnum);
	EXPECT_EQ(3, row.priammotype);
	EXPECT_EQ(120, row.priammoqty);
	ASSERT_NE(nullptr, loaderPoolGetBotPref(86));
	EXPECT_EQ(120, loaderPoolGetBotPref(86)->targetammopri);
	// The copy shares the template's function: the pools are never written after a parse.
	EXPECT_EQ(loaderPoolGetWeapon(30)->functions[0], loaderPoolGetWeapon(86)->functions[0]);
	EXPECT_EQ(0u, loaderPoolGetWeapon(30)->flags & 0x40) << "the template's own record is not changed";
}

// The mod manager rebuilds the catalog on every apply and syncs again: a synced slot keeps its copy (no second
// one); the mod disabled gives its slot back empty; enabled again, it takes the copy again; and a record parsed
// from an archive is never dropped by a sync.
TEST_F(ModWeaponRecord, AnApplyKeepsDropsOrRetakesTheCopyAsTheModComesAndGoes)
{
	EXPECT_EQ(1, boot({{"weapon_raduvu_2", "template = base:ar34\n"}}));
	const s32 registered = loaderPoolGetWeaponsRegistered();
	EXPECT_EQ(3, registered);

	const struct Step {
		const char *name;
		bool enabled;
		s32 copies;
		Slot slot;
		const char *line;
	} steps[] = {
		{"applied again", true, 0, {"mod:weapon_raduvu_2", 257, 25, 0x40}, nullptr},
		{"disabled", false, 0, {nullptr, 0, 0, 0}, "LOADER.POOL.WEAPON.DROPPED: weapon_id=86 id=mod:weapon_raduvu_2"},
		{"disabled, applied again", false, 0, {nullptr, 0, 0, 0}, nullptr},
		{"enabled again", true, 1, {"mod:weapon_raduvu_2", 257, 25, 0x40},
			"LOADER.POOL.WEAPON.ADOPTED: weapon_id=86 id=mod:weapon_raduvu_2 template=base:ar34 "},
	};
	const std::string folder = root + "/mods/Weapons/weapon_raduvu_2";
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		LogMark mark;
		// As the mod manager's rebuild: the mods' entries go, the enabled ones register again.
		assetCatalogClearMods();
		if (s.enabled) {
			ASSERT_EQ(1, assetCatalogScanExternalLayoutFolder(folder.c_str(), "mod.weapon_raduvu_2"));
		}
		EXPECT_EQ(s.copies, loaderWalkerSyncModWeapons());
		expectSlot(86, s.slot);
		EXPECT_EQ(registered - (s.slot.id ? 0 : 1), loaderPoolGetWeaponsRegistered());
		if (s.line) {
			EXPECT_EQ(1u, mark.count(s.line)) << s.line;
		}
		EXPECT_EQ(0u, mark.count("LOADER.POOL.WEAPON.DROPPED: weapon_id=30")) << "a parsed record stays";
		EXPECT_STREQ("base:ar34", loaderPoolGetWeaponCatalogId(30));
	}
	EXPECT_EQ(0, loaderPoolDropAdoptedWeaponRecord(30, nullptr)) << "only copies are dropped";
	EXPECT_EQ(-1, loaderPoolAdoptWeaponRecord("base:ar34", 85, "mod:x", 0)) << "only custom slots take copies";
}

} // namespace
