// Stage activation with the bgdata roles, path resolution under the active
// mod stage, and the stage diff.
#include <gtest/gtest.h>

#include <string>

#include "assetcatalog.h"
#include "catalog_svc_fake.h"
#include "fs.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"

namespace {

// Tests that activate a stage and then ask where a path leads. The active stage outlives a single
// call and redirects path lookups, so each test starts and ends with none active, an initialised
// catalog and a base folder named after the test.
class CatalogStage : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		g_Fake.reset();
		base = romtest::startBase(std::string("catalog_stage_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		assetCatalogDeactivateStage();
	}
	void TearDown() override
	{
		assetCatalogDeactivateStage();
		assetCatalogInit();
	}
	void touch(const std::string &rel)
	{
		// Both parts land inside single quotes in the shell command, so neither may hold a single
		// quote. The file gets one byte, and missing parent folders are made first.
		romtest::sh("mkdir -p \"$(dirname '" + base + "/" + rel + "')\" && printf x > '" + base + "/" + rel + "'");
	}
};

TEST_F(CatalogStage, ActivationPicksMapsThenScenariosThenArenas)
{
	// All three entries share stage 0x20 and are registered in reverse order of preference, so
	// taking the first registered match would fail here.
	assetCatalogRegisterArena("mod:arena", 0x20, 0, 0);
	asset_entry *scn = assetCatalogRegister("mod:scn", ASSET_SCENARIO);
	scn->ext.scenario.stagenum = 0x20;
	EXPECT_EQ(scn, assetCatalogFindModMapByStagenum(0x20));
	asset_entry *map = assetCatalogRegisterMap("mod:map", 0x20, (base + "/m").c_str());
	EXPECT_EQ(map, assetCatalogFindModMapByStagenum(0x20));
	assetCatalogRegisterMap("base:map", 0x21, (base + "/b").c_str())->bundled = 1;
	EXPECT_EQ(nullptr, assetCatalogFindModMapByStagenum(0x21)); // base maps are no mod stage

	LogMark mark;
	// Zero, a negative number and a stage with only a bundled map leave no stage active, and do so
	// without a log line.
	for (s32 n : { 0, -3, 0x21 }) {
		assetCatalogActivateStage(n);
		EXPECT_EQ(nullptr, assetCatalogResolvePath("files/bgdata/x_setupZ")) << n;
	}
	EXPECT_EQ(0u, mark.lines().size());
	assetCatalogActivateStage(0x20);
	EXPECT_EQ(1u, mark.count(("CATALOG RESOLVE: activated stage 0x20 -> " + base + "/m").c_str()));
	assetCatalogDeactivateStage();
	EXPECT_EQ(1u, mark.count("CATALOG RESOLVE: deactivated stage 0x20"));
}

TEST_F(CatalogStage, BgdataRolesAnswerAnyRequestOfTheirRole)
{
	// Two setup files: the first in byte order of names takes the role.
	for (const char *f : { "bgdata/mine_mpsetupZ", "bgdata/b_setupZ", "bgdata/a_setupZ", "bgdata/.hidden_padsZ",
				 "bgdata/notes.txt", "props/crate.bin" }) {
		touch(std::string("m/") + f);
	}
	romtest::sh("mkdir -p '" + base + "/m/bgdata/dir_tilesZ'");
	assetCatalogRegisterMap("mod:map", 0x30, (base + "/m").c_str());
	LogMark mark;
	// Activation scans the bgdata folder once for the roles. b_setupZ was created before a_setupZ,
	// so the choice of a_setupZ comes from the names and not from the order of creation.
	assetCatalogActivateStage(0x30);
	EXPECT_EQ(1u, mark.count("CATALOG RESOLVE: bgdata[4] = mine_mpsetupZ"));
	EXPECT_EQ(1u, mark.count("CATALOG RESOLVE: bgdata[3] = a_setupZ"));
	EXPECT_EQ(0u, mark.count("b_setupZ"));
	EXPECT_EQ(0u, mark.count("bgdata[1]"));
	EXPECT_EQ(0u, mark.count("bgdata[2]")); // a folder is no file

	struct Case { const char *req; std::string want; };
	// The ending of the request picks the role: no bg_ame_setupZ exists in the mod, yet the
	// request gets a_setupZ. An empty want stands for a null result.
	const Case cases[] = {
		{ "files/bgdata/bg_ame_setupZ", base + "/m/bgdata/a_setupZ" },
		{ "bgdata/other_setupZ", base + "/m/bgdata/a_setupZ" },
		{ "files/bgdata/bg_x_mpsetupZ", base + "/m/bgdata/mine_mpsetupZ" },
		{ "files/bgdata/bg_x_padsZ", "" },
		{ "bgdata/unknown.bin", "" },
		{ "props/crate.bin", base + "/m/props/crate.bin" },
		{ "files/props/crate.bin", base + "/m/props/crate.bin" },
		{ "props/../bgdata/a_setupZ", "" }, // names never leave the mod folder
		{ "", "" },
	};
	for (const Case &c : cases) {
		const char *got = assetCatalogResolvePath(c.req);
		EXPECT_EQ(c.want, got ? std::string(got) : std::string()) << c.req;
	}
	char full[FS_PATH_MAX * 2];
	fsFullPath("files/bgdata/bg_q_setupZ", full, sizeof(full));
	EXPECT_EQ(base + "/m/bgdata/a_setupZ", std::string(full)); // the path layer's first step
}

TEST_F(CatalogStage, DiffListsWhatToReleaseAndWhatToLoad)
{
	// Registering an id again resets its entry, so the category is set after registration, and
	// callers set load_state or bundled on the returned entry.
	auto mod = [](const char *id, asset_type_e t, const char *cat) {
		asset_entry *e = assetCatalogRegister(id, t);
		assetCatalogSetCategoryById(id, cat);
		return e;
	};
	mod("mod:prop1", ASSET_PROP, "stageA");
	mod("mod:map", ASSET_MAP, "stageA");
	mod("mod:chr", ASSET_CHARACTER, "stageA")->load_state = ASSET_STATE_ACTIVE;
	mod("mod:other", ASSET_PROP, "stageB")->load_state = ASSET_STATE_LOADED;
	mod("base:held", ASSET_PROP, "stageA")->bundled = 1;

	const char *load[64], *unload[64];
	s32 nl = -1, nu = -1;
	// The map and prop1 are only registered, so they are loaded. chr is already active and wanted,
	// so it is in neither list; other is held for another stage and goes. Bundled entries are left
	// out: 2 + 1 = 3.
	EXPECT_EQ(3, catalogComputeStageDiff("mod:map", load, &nl, unload, &nu, 64));
	ASSERT_EQ(2, nl);
	ASSERT_EQ(1, nu);
	EXPECT_STREQ("mod:map", load[0]); // maps and characters first
	EXPECT_STREQ("mod:prop1", load[1]);
	EXPECT_STREQ("mod:other", unload[0]);

	mod("mod:chr", ASSET_CHARACTER, "stageA")->load_state = ASSET_STATE_LOADED; // re-registered: held again
	EXPECT_EQ(2, catalogComputeStageDiff(nullptr, load, &nl, unload, &nu, 64));
	EXPECT_EQ(0, nl);
	EXPECT_EQ(2, nu);
	EXPECT_STREQ("mod:chr", unload[0]);

	assetCatalogSetLoadState("mod:chr", ASSET_STATE_REGISTERED);
	// With room for one id per list, three entries to load are cut to mod:map and the one to
	// release fits. The result is 1 + 1 = 2, the ids written and not the ids found.
	EXPECT_EQ(2, catalogComputeStageDiff("mod:map", load, &nl, unload, &nu, 1));
	EXPECT_EQ(1, nl);
	EXPECT_STREQ("mod:map", load[0]);
	EXPECT_EQ(1, nu);

	EXPECT_EQ(-1, catalogComputeStageDiff("mod:map", nullptr, &nl, unload, &nu, 64));
	EXPECT_EQ(-1, catalogComputeStageDiff("mod:map", load, &nl, unload, &nu, 0));
}

} // namespace
