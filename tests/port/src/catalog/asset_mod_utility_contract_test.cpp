// Mod utility contract: the table agrees with the archive family rules, and
// its lookups by index, type and extension.
#include <gtest/gtest.h>

#include <string>

#include "asset_archive_policy.h"

namespace {

// The loop builds a file name from each row's own extension and asks the archive family functions
// about it, so a row whose type or descriptor departs from the family rules fails with its path in
// the trace.
TEST(AssetModUtilityContract, TableAgreesWithTheFamilyRules)
{
	ASSERT_EQ(assetModUtilityContractCount(), 28u);
	// Index 28 equals the row count, one past the last row, and has to give null.
	EXPECT_EQ(assetModUtilityContractAt(28), nullptr);
	u32 previews = 0;
	for (u32 i = 0; i < assetModUtilityContractCount(); i++) {
		const asset_mod_utility_contract *c = assetModUtilityContractAt(i);
		ASSERT_NE(c, nullptr);
		std::string path = std::string("mods/x") + c->extension;
		SCOPED_TRACE(path);
		// The tool row has no typed archive family, so it leaves the loop before the type and
		// descriptor comparisons. It must be the last row, and its mask is 1072 = 1024 + 32 + 16,
		// which is secure-tool, package and validate.
		if (c->type == ASSET_TOOL) {
			EXPECT_EQ(i, 27u);
			EXPECT_FALSE(assetArchivePathIsTyped(path.c_str()));
			EXPECT_EQ(c->ops, 1072u);
			continue;
		}
		EXPECT_EQ(assetArchiveTypeForPath(path.c_str()), c->type);
		EXPECT_STREQ(assetArchiveDescriptorForPath(path.c_str()), c->descriptor);
		// 1023 sets bits 0 to 9, everything but secure-tool. 959 is 1023 - 64, the same set
		// without preview.
		EXPECT_TRUE(c->ops == 1023u || c->ops == 959u) << c->ops;
		previews += assetModUtilitySupports(c, ASSET_MOD_UTIL_PREVIEW) ? 1 : 0;
	}
	// Of 28 rows the tool row is skipped, which leaves 27; six of those carry 959, so 21 previews
	// are counted.
	EXPECT_EQ(previews, 27u - 6u); // projectile, entity, mission, language, gamemode, bot profile have none

	const asset_mod_utility_contract *first = assetModUtilityContractAt(0);
	EXPECT_STREQ(first->family, "weapon");
	EXPECT_STREQ(first->hub_tool, "Weapons");
	const asset_mod_utility_contract *bot = assetModUtilityContractForType(ASSET_BOT_PROFILE);
	ASSERT_NE(bot, nullptr);
	EXPECT_STREQ(bot->family, "bot_profile");
	EXPECT_STREQ(bot->cli_noun, "bot-profile");
	EXPECT_STREQ(bot->hub_tool, "Rules");
}

TEST(AssetModUtilityContract, Lookups)
{
	const asset_mod_utility_contract *audio = assetModUtilityContractForType(ASSET_AUDIO);
	ASSERT_NE(audio, nullptr);
	EXPECT_STREQ(audio->family, "sfx");
	EXPECT_EQ(assetModUtilityContractForType(ASSET_MAP), nullptr);
	EXPECT_EQ(assetModUtilityContractForType(ASSET_NONE), nullptr);

	// Extensions match without regard to case, but as a whole and with the leading dot: a missing
	// dot, one letter too many or a mere prefix finds nothing.
	const asset_mod_utility_contract *weapon = assetModUtilityContractForExtension(".QVWEAPON");
	ASSERT_NE(weapon, nullptr);
	EXPECT_EQ(weapon->type, ASSET_WEAPON);
	EXPECT_EQ(assetModUtilityContractForExtension("QVWEAPON"), nullptr);
	EXPECT_EQ(assetModUtilityContractForExtension(".qvweapons"), nullptr);
	EXPECT_EQ(assetModUtilityContractForExtension(".qvweap"), nullptr);
	EXPECT_EQ(assetModUtilityContractForExtension(nullptr), nullptr);
	ASSERT_NE(assetModUtilityContractForExtension(".QvSong"), nullptr);
	EXPECT_STREQ(assetModUtilityContractForExtension(".QvSong")->descriptor, "music.ini");

	const asset_mod_utility_contract *tool = assetModUtilityContractForExtension(".qvtool");
	ASSERT_NE(tool, nullptr);
	EXPECT_TRUE(assetModUtilitySupports(tool, ASSET_MOD_UTIL_VALIDATE | ASSET_MOD_UTIL_PACKAGE));
	EXPECT_FALSE(assetModUtilitySupports(tool, ASSET_MOD_UTIL_CREATE));
	// Each requested bit has to be present. The tool has validate but not create, so the pair
	// fails. An empty request passes for a real row and still fails for a null one.
	EXPECT_FALSE(assetModUtilitySupports(tool, ASSET_MOD_UTIL_VALIDATE | ASSET_MOD_UTIL_CREATE));
	EXPECT_TRUE(assetModUtilitySupports(tool, 0));
	EXPECT_FALSE(assetModUtilitySupports(nullptr, 0));
	EXPECT_FALSE(assetModUtilitySupports(assetModUtilityContractForType(ASSET_PROJECTILE), ASSET_MOD_UTIL_PREVIEW));
	EXPECT_TRUE(assetModUtilitySupports(weapon, ASSET_MOD_UTIL_PREVIEW | ASSET_MOD_UTIL_TEMPLATE));
	EXPECT_FALSE(assetModUtilitySupports(weapon, ASSET_MOD_UTIL_SECURE_TOOL));
}

TEST(AssetModUtilityContract, OperationNames)
{
	const char *names[] = { "create", "import", "clone", "edit", "validate", "package", "preview", "hot-enable",
		"embed-dependencies", "template", "secure-tool" };
	for (u32 bit = 0; bit < 11; bit++) {
		EXPECT_STREQ(assetModUtilityOperationName(1u << bit), names[bit]);
	}
	// A name belongs to exactly one bit: 3 has two bits set, 0 has none, and 2048 is bit 11, one
	// past secure-tool.
	EXPECT_STREQ(assetModUtilityOperationName(3), "unknown");
	EXPECT_STREQ(assetModUtilityOperationName(0), "unknown");
	EXPECT_STREQ(assetModUtilityOperationName(2048), "unknown");
}

} // namespace
