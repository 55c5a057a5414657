// Catalog ids of the game's numbers for the AI graph gates, against the real catalog: models and weapons with
// their no-model numbers, heads, bodies, stages, language texts by bank, special deaths and animations.
#include "scenario_ai_test_util.h"

#include "assetcatalog_load.h"

namespace {

using aitest::GateTest;

// The tests call the resolvers directly and compare two things for a number: the id that comes
// back and the failure reasons logged since a LogMark. A wrong or extra reason therefore fails
// even where the id is right. The helpers fill the catalog and make a null id comparable.
class ScenarioAiCatalog : public GateTest {
protected:
	// Registers the entry, then sets the runtime number the resolvers are asked for, so number 1
	// can lead back to "base:weapon_1". A null from the registration is handed on without being
	// written to.
	static asset_entry *add(const char *id, asset_type_e type, s32 runtime)
	{
		asset_entry *e = assetCatalogRegister(id, type);
		if (e) {
			e->runtime_index = runtime;
		}
		return e;
	}
	// A std::string must not be built from a null pointer, so a refusal becomes "(null)". That
	// keeps it apart from "none", which is a real answer.
	static std::string text(const char *id)
	{
		return id ? id : "(null)";
	}
};

TEST_F(ScenarioAiCatalog, WeaponsModelsHeadsBodiesAndStages)
{
	// Only these numbers are registered. Weapon 2, model 8, head 5 and stage 10 are left out on
	// purpose, so that their rows end in a refusal.
	add("base:weapon_1", ASSET_WEAPON, 1);
	add("base:model_9", ASSET_MODEL, 9);
	add("base:head_3", ASSET_HEAD, 3);
	add("base:body_4", ASSET_BODY, 4);
	assetCatalogRegisterMap("base:map_9", 9, "maps");
	struct Case {
		const char *name;
		// Wrapping the call lets resolvers with different parameters share one table. It also
		// delays the call until the loop has taken its log mark; a call made while the table is
		// built would log its reason too early.
		std::function<const char *()> resolve;
		const char *id;
		const char *reason;
	};
	// Special numbers are answered before any look-up: weapon model 1 is "none" although model 9
	// exists. A null role falls back to the kind's own word, hence "model model" and "head head"
	// in the expected reasons, while "held" and "end" appear as given.
	const Case cases[] = {
		{ "weapon 0", [] { return s_aiGraphResolveWeaponCatalogId("w", 0, nullptr); }, "none", "" },
		{ "weapon 255", [] { return s_aiGraphResolveWeaponCatalogId("w", 255, nullptr); }, "none", "" },
		{ "weapon 1 has an entry", [] { return s_aiGraphResolveWeaponCatalogId("w", 1, nullptr); }, "base:weapon_1", "" },
		{ "weapon 2 has none", [] { return s_aiGraphResolveWeaponCatalogId("w", 2, "held"); }, "(null)",
				"unresolved held weapon catalog id for runtime weapon 2" },
		{ "weapon model of 0", [] { return s_aiGraphResolveWeaponModelCatalogId("w", 0, 9, nullptr); }, "none", "" },
		{ "weapon model of 1", [] { return s_aiGraphResolveWeaponModelCatalogId("w", 1, 9, nullptr); }, "none", "" },
		{ "weapon model of 255", [] { return s_aiGraphResolveWeaponModelCatalogId("w", 255, 9, nullptr); }, "none", "" },
		{ "weapon model", [] { return s_aiGraphResolveWeaponModelCatalogId("w", 2, 9, nullptr); }, "base:model_9", "" },
		{ "weapon without model", [] { return s_aiGraphResolveWeaponModelCatalogId("w", 2, -1, nullptr); }, "(null)",
				"unresolved weapon model for runtime weapon 2" },
		{ "model", [] { return s_aiGraphResolveModelCatalogId("m", 8, nullptr); }, "(null)",
				"unresolved model model catalog id for runtime model 8" },
		{ "head -1", [] { return s_aiGraphResolveHeadCatalogId("h", -1, nullptr); }, "random", "" },
		{ "head 1000", [] { return s_aiGraphResolveHeadCatalogId("h", 1000, nullptr); }, "random_gender", "" },
		{ "head 3", [] { return s_aiGraphResolveHeadCatalogId("h", 3, nullptr); }, "base:head_3", "" },
		{ "head 5", [] { return s_aiGraphResolveHeadCatalogId("h", 5, nullptr); }, "(null)",
				"unresolved head head catalog id for runtime head 5" },
		{ "body", [] { return s_aiGraphResolveBodyCatalogId("b", 4, nullptr); }, "base:body_4", "" },
		{ "stage", [] { return s_aiGraphResolveStageCatalogId("s", 9, "end"); }, "base:map_9", "" },
		{ "no stage", [] { return s_aiGraphResolveStageCatalogId("s", 10, "end"); }, "(null)",
				"unresolved end stage catalog id" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LogMark mark;
		EXPECT_EQ(text(c.resolve()), c.id);
		// An empty reason in the row means that nothing may be logged, so it becomes an empty list
		// and not a list holding one empty string.
		EXPECT_EQ(reasons(mark), c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
}

// A text id holds its bank and index as bank * 512 + index: 1543 is bank 3, index 7. The bank is
// judged before the catalog is asked, so 511 (bank 0) and 35328 (bank 69) are "invalid", while
// 1543 is merely "unresolved".
TEST_F(ScenarioAiCatalog, LanguageTextsNeedABankBetweenOneAndSixtyEight)
{
	struct Case {
		s32 id;
		const char *result;
		const char *reason;
	};
	const Case cases[] = {
		{ -1, "none", "" },
		{ 511, "(null)", "invalid text language text id 511 (bank 0)" },
		{ 512 * 69, "(null)", "invalid text language text id 35328 (bank 69)" },
		{ 512 * 3 + 7, "(null)", "unresolved text language catalog id for text 1543 bank 3 index 7" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		LogMark mark;
		EXPECT_EQ(text(s_aiGraphResolveLangTextCatalogId("t", c.id, nullptr)), c.result);
		EXPECT_EQ(reasons(mark), c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
}

// Both numbers give null, and only the reason tells them apart: 701 has no entry, 700 has one but
// no source to offer.
TEST_F(ScenarioAiCatalog, AnAnimationWithoutPublicSourceIsNotAnUnresolvedOne)
{
	asset_entry *anim = assetCatalogRegister("base:anim_700", ASSET_ANIMATION);
	ASSERT_NE(anim, nullptr);
	// Animations are matched by source_animnum, not by the runtime_index that the `add` helper
	// sets. The number is in place before catalogLoadInit runs.
	anim->source_animnum = 700;
	catalogLoadInit();
	LogMark mark;
	EXPECT_EQ(s_aiGraphResolveAnimationCatalogId("a", 701, "do", nullptr, nullptr), nullptr);
	EXPECT_EQ(s_aiGraphResolveAnimationCatalogId("a", 700, "do", nullptr, nullptr), nullptr);
	EXPECT_EQ(reasons(mark), (std::vector<std::string>{ "unresolved do animation catalog id for runtime animation 701",
									 "do animation base:anim_700 has no public .qvanim source" }));
}

TEST_F(ScenarioAiCatalog, SpecialDeathModeSixNeedsAllThreeChairAnimations)
{
	// A different number per row shows which row was read: the reasons name 806, 807 and 805, so
	// mode 6 takes rows 6, 7 and 5 as chair, alternate and fallback.
	for (s32 row = 0; row < 8; row++) {
		g_SpecialDieAnims[row].animnum = (s16)(800 + row);
	}
	catalogLoadInit();
	const char *anim = nullptr, *alternate = nullptr, *fallback = nullptr;
	EXPECT_EQ(s_aiGraphResolveSpecialDeathAnimationCatalogIds("d", 0, &anim, &alternate, &fallback), 1);
	EXPECT_STREQ(anim, "none");
	LogMark mark;
	EXPECT_EQ(s_aiGraphResolveSpecialDeathAnimationCatalogIds("d", 7, &anim, &alternate, &fallback), 0);
	// The first unresolved animation does not end the check; one call reports all three.
	EXPECT_EQ(s_aiGraphResolveSpecialDeathAnimationCatalogIds("d", 6, &anim, &alternate, &fallback), 0);
	EXPECT_EQ(reasons(mark), (std::vector<std::string>{ "invalid special death animation mode 7",
									 "unresolved special death chair animation catalog id for runtime animation 806",
									 "unresolved special death chair alternate animation catalog id for runtime animation 807",
									 "unresolved special death chair fallback animation catalog id for runtime animation 805" }));
	EXPECT_STREQ(anim, "none");
	// The table is global, so its numbers are cleared before another test can see them. The checks
	// above are EXPECTs, which do not leave the test, so this runs even after one has failed.
	for (s32 row = 0; row < 8; row++) {
		g_SpecialDieAnims[row].animnum = 0;
	}
}

} // namespace
