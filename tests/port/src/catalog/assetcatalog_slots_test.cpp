// Private slot ranges: allocation and reuse per kind, exhaustion warnings,
// the reserved model slots, the custom weapon slots with their multiplayer
// rows and ammunition defaults, and the reset of those rows.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "game/guntypes.h"
#include "game/weapontypes.h"
#include "log_fixture.h"

namespace {

class Slots : public ::testing::Test {
protected:
	void SetUp() override { assetCatalogClear(), assetCatalogInit(); }
};

TEST_F(Slots, EachKindHandsOutItsRangeAndWarnsWhenFull)
{
	struct Kind {
		s32 (*resolve)(const char *);
		s32 base;
		s32 count;
		const char *fail;
	};
	const Kind kinds[] = {
		{ assetCatalogResolveStagenumPrivateSlot, 96, 32, "CATALOG.STAGE.CUSTOM_SLOT_FAIL: id=\"over\" no private custom stage slots available (32)" },
		{ assetCatalogResolveBodyPrivateSlot, 152, 32, "CATALOG.BODY.CUSTOM_SLOT_FAIL: id=\"over\" no private custom body slots available (32)" },
		{ assetCatalogResolveHeadPrivateSlot, 152, 32, "CATALOG.HEAD.CUSTOM_SLOT_FAIL: id=\"over\" no private custom head slots available (32)" },
		{ assetCatalogResolveModelPrivateSlot, 443, 30, "CATALOG.MODEL.CUSTOM_SLOT_FAIL: id=\"over\" no private custom model slots available (30)" },
		{ assetCatalogResolveAnimPrivateSlot, 1207, 32, "CATALOG.ANIM.CUSTOM_SLOT_FAIL: id=\"over\" no private custom anim slots available (32)" },
		{ assetCatalogResolveSoundPrivateSlot, 1546, 64, "CATALOG.SOUND.CUSTOM_SLOT_FAIL: id=\"over\" no private custom sound slots available (64)" },
		{ assetCatalogResolveTexturePrivateSlot, 3503, 64, "CATALOG.TEXTURE.CUSTOM_SLOT_FAIL: id=\"over\" no private custom texture slots available (64)" },
	};
	for (const Kind &k : kinds) {
		LogMark mark;
		EXPECT_EQ(k.base, k.resolve("first"));
		EXPECT_EQ(k.base, k.resolve("first"));
		EXPECT_EQ(k.base + 1, k.resolve("second"));
		EXPECT_EQ(-1, k.resolve(""));
		EXPECT_EQ(-1, k.resolve(nullptr));
		EXPECT_EQ(0u, mark.lines().size()) << k.fail;
		for (s32 i = 2; i < k.count; i++) {
			EXPECT_EQ(k.base + i, k.resolve(("id" + std::to_string(i)).c_str()));
		}
		EXPECT_EQ(-1, k.resolve("over"));
		EXPECT_EQ(1u, mark.count(k.fail)) << k.fail;
		EXPECT_EQ(k.base + 1, k.resolve("second")); // a held slot is still given back
	}
	// Body and head tables are separate but reset together; every table resets with the registry.
	assetCatalogResetCustomBodyHeadSlots();
	EXPECT_EQ(152, assetCatalogResolveBodyPrivateSlot("next"));
	EXPECT_EQ(152, assetCatalogResolveHeadPrivateSlot("next"));
	EXPECT_EQ(-1, assetCatalogResolveSoundPrivateSlot("next"));
	assetCatalogClearMods();
	EXPECT_EQ(1546, assetCatalogResolveSoundPrivateSlot("next"));
	EXPECT_EQ(443, assetCatalogResolveModelPrivateSlot("next"));
}

TEST(SlotsModel, PrivateSourceFilenums)
{
	struct Case { s32 slot; s32 filenum; };
	// 441 and 442 would name the reserved hand files 2016 and 2017.
	for (const Case &c : { Case{ 443, 2018 }, Case{ 472, 2047 }, Case{ 441, -1 }, Case{ 442, -1 }, Case{ 440, -1 },
			 Case{ 473, -1 } }) {
		EXPECT_EQ(c.filenum, assetCatalogModelPrivateSourceFilenum(c.slot)) << c.slot;
	}
}

TEST_F(Slots, WeaponNumbers)
{
	g_MpWeapons[7].weaponnum = 2; // the first row selecting weapon 2 wins
	g_MpWeapons[2].weaponnum = 2;
	for (s32 i = 0; i < 41; i++) {
		if (g_MpWeapons[i].weaponnum == 61) {
			g_MpWeapons[i].weaponnum = 60;
		}
	}
	struct Case { const char *id; s32 authored; s32 has; s32 runtime; s32 mp; s32 ok; };
	const Case cases[] = {
		{ "mod:base2", 2, 1, 2, 2, 1 },      // a base weapon in the table keeps its number and row
		{ "mod:base61", 61, 1, 61, -1, 0 },  // a base number without a row keeps it and takes no slot
		{ "mod:custom90", 90, 1, 86, 41, 1 }, // a number of the custom range is replaced by the slot's
		{ "mod:none", 0, 0, 87, 42, 1 },
		{ "mod:custom90", 90, 1, 86, 41, 1 }, // the same id gets its slot back
	};
	for (const Case &c : cases) {
		s32 runtime = 99, mp = 99;
		EXPECT_EQ(c.ok, assetCatalogResolveWeaponPrivateSlots(c.id, c.authored, c.has, &runtime, &mp)) << c.id;
		EXPECT_EQ(c.runtime, runtime) << c.id;
		EXPECT_EQ(c.mp, mp) << c.id;
	}
	EXPECT_EQ(86, g_MpWeapons[41].weaponnum);
	EXPECT_EQ(1, g_MpWeapons[41].hasweapon);
	EXPECT_EQ(256, g_MpWeapons[41].extrascale);
	for (s32 i = 2; i < 10; i++) {
		EXPECT_EQ(1, assetCatalogResolveWeaponPrivateSlots(("w" + std::to_string(i)).c_str(), 0, 0, nullptr, nullptr));
	}
	LogMark mark;
	s32 runtime, mp;
	EXPECT_EQ(0, assetCatalogResolveWeaponPrivateSlots("mod:eleventh", 93, 1, &runtime, &mp));
	EXPECT_EQ(93, runtime);
	EXPECT_EQ(-1, mp);
	EXPECT_EQ(1u, mark.count("CATALOG.WEAPON.CUSTOM_SLOT_FAIL: id=\"mod:eleventh\" no private custom weapon slots available"));

	assetCatalogResetCustomWeaponSlots();
	for (s32 row = 41; row < 51; row++) {
		const mpweapon &w = g_MpWeapons[row];
		EXPECT_EQ(WEAPON_DISABLED, w.weaponnum);
		EXPECT_EQ(0, w.hasweapon + w.priammoqty + w.secammoqty + w.model + w.extrascale + w.unlockfeature);
	}
}

TEST_F(Slots, CustomWeaponAmmunitionDefaults)
{
	struct Case { s16 clip; u16 authored; u32 type; u8 qty; s8 ammotype; };
	const Case cases[] = {
		{ 8, 0, 3, 80, 3 },     // ten clips
		{ 30, 0, 3, 255, 3 },   // clamped
		{ 8, 500, 3, 255, 3 },  // the authored quantity, clamped
		{ 8, 12, 3, 12, 3 },
		{ 0, 0, 3, 1, 3 },      // no clip: one round
		{ 8, 0, 0, 0, 0 },      // no ammunition type
		{ 8, 0, 128, 0, 0 },    // a type out of range
	};
	for (const Case &c : cases) {
		inventory_ammo ammo{};
		ammo.type = c.type;
		ammo.clipsize = c.clip;
		weaponfunc pri{};
		pri.ammoindex = 0;
		weaponfunc sec{};
		sec.ammoindex = 2; // no such record
		weapon w{};
		w.hi_model = 321;
		w.functions[0] = &pri;
		w.functions[1] = &sec;
		w.ammos[0] = &ammo;
		aibotweaponpreference pref{};
		pref.targetammopri = c.authored;
		pref.targetammosec = 40;
		g_MpWeapons[43].extrascale = 0;
		LogMark mark;
		assetCatalogRefreshWeaponPrivateSlotDefaults(88, &w, &pref);
		const mpweapon &row = g_MpWeapons[43];
		EXPECT_EQ(88, row.weaponnum);
		EXPECT_EQ(1, row.hasweapon);
		EXPECT_EQ(256, row.extrascale);
		EXPECT_EQ(321, row.model);
		EXPECT_EQ(c.ammotype, row.priammotype) << c.clip << " " << c.authored;
		EXPECT_EQ(c.qty, row.priammoqty) << c.clip << " " << c.authored;
		EXPECT_EQ(0, row.secammotype);
		EXPECT_EQ(0, row.secammoqty);
		EXPECT_EQ(1u, mark.count("CATALOG.WEAPON.CUSTOM_SLOT_DEFAULTS: runtime=88 mp=43 model=321"));
	}
	// Numbers outside 86..95 and a missing weapon change nothing.
	const mpweapon before = g_MpWeapons[41];
	weapon w{};
	assetCatalogRefreshWeaponPrivateSlotDefaults(85, &w, nullptr);
	assetCatalogRefreshWeaponPrivateSlotDefaults(96, &w, nullptr);
	assetCatalogRefreshWeaponPrivateSlotDefaults(86, nullptr, nullptr);
	EXPECT_EQ(0, memcmp(&before, &g_MpWeapons[41], sizeof(before)));
}

TEST_F(Slots, BaseRowsTakeTheirWeaponsAmmunitionUnlessAnInstalledTableGivesIt)
{
	inventory_ammo ammo{};
	ammo.type = 3;
	ammo.clipsize = 8;
	weaponfunc pri{};
	pri.ammoindex = 0;
	weapon w{};
	w.functions[0] = &pri;
	w.ammos[0] = &ammo;

	// The project's placeholder rows: row i holds weapon i and no ammunition, which the fill supplies.
	mpInstallWeaponTable(nullptr, 0);
	EXPECT_EQ(7, g_MpWeapons[7].weaponnum);
	EXPECT_EQ(1, g_MpWeapons[7].hasweapon);
	EXPECT_EQ(256, g_MpWeapons[7].extrascale);
	EXPECT_EQ(0, g_MpWeapons[7].priammoqty);
	assetCatalogFillBaseWeaponRowAmmo(7, &w, nullptr);
	EXPECT_EQ(3, g_MpWeapons[7].priammotype);
	EXPECT_EQ(80, g_MpWeapons[7].priammoqty) << "ten clips";

	// An installed table: its rows' ammunition stands, rows it does not give are disabled, the custom rows stay.
	g_MpWeapons[45].weaponnum = 90;
	mpweapon rows[3] = {};
	rows[1] = {7, 5, 40, 0, 0, 1, 0, 12, 128};
	rows[2] = {7, 0, 0, 0, 0, 1, 0, 13, 256};
	mpInstallWeaponTable(rows, 3);
	assetCatalogFillBaseWeaponRowAmmo(7, &w, nullptr);
	EXPECT_EQ(5, g_MpWeapons[1].priammotype);
	EXPECT_EQ(40, g_MpWeapons[1].priammoqty);
	EXPECT_EQ(128, g_MpWeapons[1].extrascale);
	EXPECT_EQ(3, g_MpWeapons[2].priammotype) << "a second row of the weapon without ammunition is filled";
	EXPECT_EQ(80, g_MpWeapons[2].priammoqty);
	EXPECT_EQ(WEAPON_DISABLED, g_MpWeapons[7].weaponnum);
	EXPECT_EQ(WEAPON_DISABLED, g_MpWeapons[40].weaponnum);
	EXPECT_EQ(90, g_MpWeapons[45].weaponnum);

	mpInstallWeaponTable(nullptr, 0);
	EXPECT_EQ(7, g_MpWeapons[7].weaponnum);
	EXPECT_EQ(40, g_MpWeapons[40].weaponnum);
	EXPECT_EQ(0, g_MpWeapons[1].priammoqty);
	EXPECT_EQ(90, g_MpWeapons[45].weaponnum) << "the custom rows are the catalog's";
	g_MpWeapons[45].weaponnum = WEAPON_DISABLED;
}

} // namespace
