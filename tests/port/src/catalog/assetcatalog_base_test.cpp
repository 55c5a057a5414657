// Base-game registration over neighbour tables of their real sizes: the count
// lines, pinning, member paths and bindings, and the edge cases (empty stage
// table, head 75, model variants, body and head 112, shared hand files, stage
// scene skips, weapon, cartridge and menu models); and the base tables.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"
#include "game/weapontypes.h"
#include "log_fixture.h"

namespace {

// catalogManagerGetWeaponByIndex hands out pointers into this vector, so a test changes records in
// place after SetUp has sized it and does not resize it.
std::vector<weapon> s_Weapons; // the weapon manager's records for step W

} // namespace

// This and the lookup below stand outside the unnamed namespace because they need external linkage
// to be called from other translation units. The fixed 96 must match the size SetUp gives
// s_Weapons.
s32 catalogManagerWeaponCount(void)
{
	return 96;
}

// An id outside the vector gives null, so before SetUp and after TearDown, when the vector is
// empty, every id does, although the count above still says 96.
struct weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	return weaponId >= 0 && weaponId < (s32)s_Weapons.size() ? &s_Weapons[(size_t)weaponId] : nullptr;
}

namespace {

/* Neighbour tables of their documented sizes, installed for one test and taken back after it. */
class CatalogBase : public ::testing::Test {
protected:
	// g_Stages points straight into this vector, so growing it in a test would leave the global
	// dangling unless it is set again.
	std::vector<stagetableentry> stages;
	std::vector<audiohaldomapping> mapping;
	// The body and head tables are overwritten in place by SetUp, so their contents are copied
	// here and put back by TearDown. Tables reached through a pointer are just detached instead.
	mpbody savedBodies[NUM_MPBODIES];
	mphead savedHeads[NUM_MPHEADS];

	void SetUp() override
	{
		memcpy(savedBodies, g_MpBodies, sizeof(savedBodies));
		memcpy(savedHeads, g_MpHeads, sizeof(savedHeads));
		// Value-initialised rows leave tilefileid and mpsetupfileid at 0. Over 87 stages that
		// gives the 174 zero file numbers which the scene count line expects.
		stages.assign(87, stagetableentry{});
		for (s32 i = 0; i < 87; i++) {
			stagetableentry &s = stages[(size_t)i];
			s.id = (s16)(0x10 + i);
			s.bgfileid = (u16)(1000 + i);
			s.padsfileid = (u16)(1100 + i);
			// Setup numbers run from 1200 to 1239 and then repeat, so rows 40 to 86 bring 47
			// numbers already seen. The scene files come to 87 + 87 + 40 = 214.
			s.setupfileid = (u16)(1200 + (i % 40)); // rows 40.. share the setup files of earlier rows
		}
		g_Stages = stages.data();
		g_NumStages = 87;
		for (s32 k = 0; k < NUM_MPBODIES; k++) {
			// Body numbers run 86 to 111 for rows 0 to 25 and 113 to 149 for rows 26 to 62, so 112
			// is left out of the multiplayer range.
			g_MpBodies[k] = {(s16)(k < 26 ? 86 + k : 87 + k), (s16)(0x5000 + k), (s16)(4 + k), (u8)(k % 3)};
		}
		for (s32 k = 0; k < NUM_MPHEADS; k++) {
			// Head numbers run from 4 to 79. Row 3 alone carries feature 9, so a test can tell
			// that the value came from the right row.
			g_MpHeads[k] = {(s16)(4 + k), (u8)(k == 3 ? 9 : 0)};
		}
		for (s32 w = 0; w < NUM_MPTRACKS; w++) {
			// The values cycle through -1, 0, 1, 2, 3, which also covers a negative stage for
			// track 0.
			g_MpTracks[w].unlockstage = (s16)(w % 5 - 1);
		}
		for (s32 i = 0; i < NUM_MPSCENARIOOVERVIEWS; i++) {
			// Doubling keeps the value different from the row number (row 4 gives 8), so an index
			// stored by mistake shows up. Row 0 is the exception, as both are 0.
			g_MpScenarioOverviews[i].requirefeature = (u8)(i * 2);
		}
		for (s32 w = 0; w < NUM_BOTPROFILES; w++) {
			// Each profile names the body with its own row number, except row 17, whose 63 is one
			// past the last body row, 62.
			g_BotProfiles[w] = {(u8)w, (u8)(w % 4), (s16)(0x5100 + w), (s16)(w == 17 ? 63 : w), 0};
		}
		for (s32 m = 0; m < NUM_MODELSTATES; m++) {
			// The first 441 models get files 1400 to 1840 and the remaining rows get file 0, which
			// gives the 441 prop models in the count line.
			g_ModelStates[m] = {nullptr, (u16)(m < 441 ? 1400 + m : 0), 0};
		}
		// This must follow the loop above, which would otherwise write 1458 and 1700 into these
		// two rows.
		g_ModelStates[58].fileid = 700;  // the hoverbike
		g_ModelStates[300].fileid = 700; // a second model of the same file
		// Voice lines 5 and 6 (6 through the 0x7FF mask), effects 7, ten configured rows.
		mapping = {{5, 1}, {(s16)(0x0800 | 6), 60}, {7, 4}, {8, 5}, {9, 6}, {10, 7}, {11, 8}, {12, 9}, {13, 10}, {14, 11}};
		// The global borrows the vector's storage, so the mapping must live, unresized, until
		// TearDown clears the pointer.
		g_AudioHaldoMappings = mapping.data();
		g_NumAudioHaldoMappings = (s32)mapping.size();
		for (s32 b = 0; b < NUM_LANGBANKS; b++) {
			// Bank 5 is given file 0 to exercise a bank without a file; bank 1 gets 1801 and so
			// on.
			g_LangFiles[b] = (u16)(b == 5 ? 0 : 1800 + b);
		}
		s_Weapons.assign(96, weapon{});
		// Starts every test with an empty catalog; the totals checked below count from zero.
		assetCatalogInit();
	}

	void TearDown() override
	{
		// Undoes SetUp, so that a later test in the same process sees neither the made-up rows nor
		// pointers into vectors that are destroyed with the fixture.
		memcpy(g_MpBodies, savedBodies, sizeof(savedBodies));
		memcpy(g_MpHeads, savedHeads, sizeof(savedHeads));
		g_Stages = nullptr;
		g_NumStages = 0;
		g_AudioHaldoMappings = nullptr;
		g_NumAudioHaldoMappings = 0;
		memset(g_ModelStates, 0, sizeof(g_ModelStates));
		memset(g_LangFiles, 0, sizeof(g_LangFiles));
		s_Weapons.clear();
		// Drops the entries registered from the test tables, which would otherwise outlive them.
		assetCatalogInit();
	}

	// EXPECT is used because a gtest ASSERT needs a function returning void. The test therefore
	// runs on after a miss, and callers dereference the result at once, so the id asked for must
	// be registered.
	static const asset_entry *get(const char *id)
	{
		const asset_entry *e = assetCatalogResolve(id);
		EXPECT_NE(nullptr, e) << id;
		return e;
	}
};

// A pinned entry is loaded and holds the largest signed 32-bit reference count.
bool pinned(const asset_entry *e)
{
	return e->load_state == ASSET_STATE_LOADED && e->ref_count == 2147483647;
}

// Runs the whole registration once and checks it from three sides: the log lines in order, the
// state of every pool entry, and single fields traced back to the rows SetUp wrote.
TEST_F(CatalogBase, FullTablesLogTheCountLinesAndPinEveryEntryButBanksAndThePanel)
{
	LogMark mark;
	// The scene step comes second because it skips file numbers that the base registration has
	// already bound.
	const s32 total = assetCatalogRegisterBaseGame();
	const s32 scenes = assetCatalogRegisterStageSceneFiles();

	// 67 bodies' default skins: 63 multiplayer and 4 single-player bodies (1, 2, 3, 150).
	const char *lines[] = {
		"assetcatalog: registered 87 base stages",
		"assetcatalog: registered 63 base bodies",
		"assetcatalog: registered 76 base heads (all g_MpHeads[])",
		"assetcatalog: registered 47 base arenas",
		"assetcatalog: registered 4 sp bodies, 7 sp heads from authoring tables", // head 107 is taken by body 107
		"assetcatalog: base game registration complete (285 total entries)",
		"CATALOG.SWEEP: registered 41 base weapons (with requirefeature)",
		"assetcatalog: registered 1207 base animations",
		"assetcatalog: registered 3503 base textures",
		"assetcatalog: registered 8 base props",
		"assetcatalog: registered 3 base materials",
		"assetcatalog: registered 67 base default skins",
		"assetcatalog: registered 6 base effects",
		"CATALOG.SWEEP: registered 6 base game modes (with requirefeature)",
		"assetcatalog: registered 1545 base audio entries (1543 SFX + 2 VOICE)",
		"assetcatalog: registered 10 configured SFX aliases",
		"CATALOG.SWEEP: registered 43 base music tracks (with unlockstage)",
		"CATALOG.SWEEP: registered 18 base bot profiles",
		"assetcatalog: registered 6 base HUD elements",
		"assetcatalog: registered 441 base prop models (ASSET_MODEL)",
		"assetcatalog: registered 1 base vehicles",
		"assetcatalog: registered 2 base first-person hand models (ASSET_MODEL)",
		"assetcatalog: registered 68 base lang banks (with source_filenum)",
		"assetcatalog: T3/T4/T5 extended registration complete (6975 entries)",
		"assetcatalog: extended registration added 6975 entries (7260 total)",
		"assetcatalog: registered 214 stage scene files across 87 stages (ASSET_MODEL); skipped 47 already-registered, 174 zero filenums",
	};
	// The lines are joined into one text so that a single moving position can check their order.
	std::string all;
	for (const std::string &l : mark.lines()) {
		all += l + "\n";
	}
	size_t at = 0;
	for (const char *line : lines) {
		// The added newline ties the match to the end of a log line, so a line with extra text
		// after the expected words does not pass.
		const size_t found = all.find(std::string(line) + "\n", at);
		EXPECT_NE(std::string::npos, found) << line; // and in this order
		// After a miss the position stays where it was, so one absent line is reported once and
		// the lines after it are still looked for.
		at = found == std::string::npos ? at : found;
	}
	EXPECT_EQ(0u, mark.count("failed to register"));
	EXPECT_EQ(47u, mark.count("assetcatalog: arena["));
	EXPECT_EQ(1u, mark.count("assetcatalog: arena[13] id=\"base:arena_defection\" stagenum=0x30 langid=0x5685 "
							 "cat=\"Solo Missions\" loadmode=canvas"));
	EXPECT_EQ(7260, total);
	// The scene files come on top of the total returned by the base registration: 7260 + 214 =
	// 7474 entries, held in an index of 16384 slots.
	EXPECT_EQ(total + scenes, assetCatalogGetCount());
	EXPECT_EQ(16384, assetCatalogGetIndexSize());

	s32 banks = 0;
	for (s32 pos = 0; pos < assetCatalogGetPoolSize(); pos++) {
		const asset_entry *e = assetCatalogGetByIndex(pos);
		// Nothing has been removed, so every pool position must hold an entry. ASSERT ends the
		// test here because the next line dereferences it.
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(1, e->bundled) << e->id;
		if (e->type == ASSET_LANG) {
			banks++;
			// Language banks are enabled but not loaded, and nobody holds a reference to them yet.
			EXPECT_TRUE(e->load_state == ASSET_STATE_ENABLED && e->ref_count == 0) << e->id;
		} else if (strcmp(e->id, "ui/test_panel") == 0) {
			EXPECT_EQ(ASSET_STATE_REGISTERED, e->load_state);
		} else {
			EXPECT_TRUE(pinned(e)) << e->id;
		}
	}
	EXPECT_EQ(68, banks);

	// Member paths inside typed archives become the primary file source.
	const asset_entry *tex = get("base:texture_unlabeled_a");
	// The part before "::" is the archive on disk and the part after it the member inside. The
	// extension field and the primary source must hold the same path.
	EXPECT_STREQ("data/ntsc-final/textures/base_texture_unlabeled_a.qvtexture::texture.png", tex->ext.texture.file_path);
	EXPECT_EQ(fileProvider(), tex->source.primary.provider);
	EXPECT_STREQ("data/ntsc-final/textures/base_texture_unlabeled_a.qvtexture::texture.png",
			fileProviderPath(tex->source.primary));
	EXPECT_EQ(0, tex->runtime_index);
	EXPECT_STREQ("data/ntsc-final/skins/base_skin_vantis_combat_default.qvskin::swatches.json",
			get("base:skin_vantis_combat_default")->ext.skin.swatches_file);
	EXPECT_STREQ("data/ntsc-final/botprofiles/base_bot_venge.qvbotprofile::profile.json",
			get("base:bot_venge")->ext.bot_profile.profile_file);

	// The hoverbike's model is a mesh archive inside its own archive.
	const asset_entry *bike = get("base:vehicle_hoverbike");
	EXPECT_STREQ("data/ntsc-final/vehicles/base_vehicle_hoverbike.qvvehicle::dependencies/assets/models/"
				 "base_model_aaf1mir01m.qvmesh",
			bike->ext.vehicle.model_file);
	EXPECT_STREQ("data/ntsc-final/vehicles/base_vehicle_hoverbike.qvvehicle::behavior.graph.json",
			bike->ext.vehicle.behavior_graph);
	// The vehicle's runtime index is its model number, 58, the row to which SetUp gave file 700.
	EXPECT_EQ(58, bike->runtime_index);

	// Bodies and heads: numbers, authored files bound to the ROM, rig classes.
	const asset_entry *vantis = get("base:vantis_combat");
	// Row 0 of the multiplayer table supplies number 86, while file 66 comes from the authored
	// record for body 86, as the multiplayer row holds no file number.
	EXPECT_EQ(86, vantis->runtime_index);
	EXPECT_EQ(66, vantis->source_filenum);
	EXPECT_EQ(romProvider(), vantis->source.primary.provider);
	EXPECT_STREQ("human_female_neck_standard", vantis->ext.body.rig_class);
	EXPECT_STREQ("Mirel Vantis (Combat)", vantis->ext.body.display_name);
	EXPECT_STREQ("base", vantis->category);
	// Multiplayer body 1 has body number 87 here: its authored record is type 3.
	EXPECT_STREQ("doroz_tall_neck", get("base:vantis_trench")->ext.body.rig_class);
	const asset_entry *head = get("base:head_vantisaqua");
	// This head is row 2, so its number is 4 + 2 = 6.
	EXPECT_EQ(6, head->runtime_index);
	EXPECT_STREQ("sp", get("base:sp_body_150")->category);
	EXPECT_EQ(9, get("base:head_vantis_snow")->ext.head.requirefeature);

	// Neighbour rows reach their fields.
	EXPECT_EQ(g_MpWeapons[23].weaponnum, get("base:rocketlauncher")->runtime_index);
	EXPECT_EQ(23, get("base:rocketlauncher")->mp_index);
	// Row 4 of the scenarios, so 4 * 2 = 8.
	EXPECT_EQ(8, get("base:king_of_the_hill")->ext.gamemode.requirefeature);
	EXPECT_EQ(-1, get("base:track_vantis_combat")->ext.audio.unlockstage);
	EXPECT_EQ(160000, get("base:track_vantis_combat")->ext.audio.duration_ms);
	// Profile row 1 holds body index 1, which is resolved to that body's catalog id instead of
	// being kept as a number.
	EXPECT_STREQ("base:vantis_trench", get("base:bot_easy")->ext.bot_profile.target_body);
	EXPECT_STREQ("", get("base:bot_venge")->ext.bot_profile.target_body); // body index 63: none
	EXPECT_EQ(2, get("base:voice_line_f")->ext.audio.category);
	EXPECT_EQ(2, get("base:voice_line_g")->ext.audio.category);
	EXPECT_EQ(0, get("base:sfx_unlabeled_h")->ext.audio.category);
	EXPECT_EQ(0x8005, get("base:sfx_door_8005")->runtime_index);
	EXPECT_EQ(1801, get("base:lang_ame")->source_filenum);
	// A file number of 0 in the table is stored as -1, so a bank without a file cannot be taken
	// for file 0.
	EXPECT_EQ(-1, get("base:lang_azt")->source_filenum); // bank 5 has no file here
}

// Runs the registration without stages, then checks the rows that have no name, share a number or
// share a file.
TEST_F(CatalogBase, EdgeCasesOfTheSteps)
{
	// Without a stage table: no stages, no stage count line, no scene files.
	g_Stages = nullptr;
	// Overrides what SetUp installed; pointer and count are cleared together so that they agree.
	g_NumStages = 0;
	// Body 112 in a multiplayer row is not flagged by a row, but never becomes single-player either.
	LogMark mark;
	assetCatalogRegisterBaseGame();
	EXPECT_EQ(0u, mark.count("base stages"));
	EXPECT_EQ(0, assetCatalogRegisterStageSceneFiles());
	EXPECT_EQ(0u, mark.count("stage scene files"));
	EXPECT_EQ(0, assetCatalogGetCountByType(ASSET_MAP));

	// Multiplayer head 75 has no row: base:head_75 with its own number.
	EXPECT_EQ(79, get("base:head_75")->runtime_index);
	// ... so its number is not taken, and the authored head 79 registers as single-player too.
	EXPECT_STREQ("sp", get("base:sp_head_79")->category);
	EXPECT_FALSE(assetCatalogHasEntry("base:sp_head_112"));
	EXPECT_FALSE(assetCatalogHasEntry("base:sp_body_112"));
	EXPECT_FALSE(assetCatalogHasEntry("base:sp_body_0"));  // body 0 is outside 1..151
	EXPECT_FALSE(assetCatalogHasEntry("base:sp_body_88")); // taken by a multiplayer body
	EXPECT_TRUE(assetCatalogHasEntry("base:sp_body_1"));

	// Two models of one file: the later one is a variant named by its number.
	EXPECT_EQ(58, get("base:model_aaf1mir01m")->runtime_index);
	EXPECT_EQ(300, get("base:model_aaf1mir01m_variant_ko")->runtime_index);
	EXPECT_EQ(700, get("base:model_aaf1mir01m_variant_ko")->source_filenum);

	// Hand files shared by many bodies register once each.
	char id[64];
	// The id is worked out from the file number with the catalog's own naming function, so the
	// test does not depend on the exact name.
	catalogReadableModelIdForFile(1253, "hand", "hand", id, sizeof(id));
	const asset_entry *hand = get(id);
	// Hand files have no model number, so the negated file number serves as runtime index and
	// cannot meet a real model's index.
	EXPECT_EQ(-1253, hand->runtime_index);
	EXPECT_EQ(1253, hand->source_filenum);
	s32 hands = 0;
	for (s32 pos = 0; pos < assetCatalogGetPoolSize(); pos++) {
		const asset_entry *e = assetCatalogGetByIndex(pos);
		// A negative index marks a hand file only here: with no stage table and no weapon step
		// run, the other model entries with negative indices are absent.
		hands += e && e->type == ASSET_MODEL && e->runtime_index < 0;
	}
	// Bodies 86 and 87 carry hand files 1253 and 1892; a body with 0, such as 92, adds none.
	EXPECT_EQ(2, hands);
}

// The order of the three steps matters. Base models bind 1401 first, the scene step then binds 500
// to 503, and the weapon step must find all of these taken.
TEST_F(CatalogBase, StageSceneWeaponCartridgeAndMenuFilesSkipBoundNumbers)
{
	// Shrinking a vector does not move its storage, so g_Stages stays valid and only the count has
	// to be set again.
	stages.resize(3);
	g_NumStages = 3;
	stages[0] = { .id = 0x10, .bgfileid = 500, .tilefileid = 0, .padsfileid = 501, .setupfileid = 502, .mpsetupfileid = 0 };
	stages[1] = { .id = 0x11, .bgfileid = 500, .tilefileid = 1401, .padsfileid = 0, .setupfileid = 0, .mpsetupfileid = 503 }; // 500 repeats, 1401 is model 1's file
	stages[2] = { .id = 0x12, .bgfileid = 0, .tilefileid = 0, .padsfileid = 0, .setupfileid = 0, .mpsetupfileid = 0 };
	assetCatalogRegisterBaseGame();
	LogMark mark;
	// Three stages with five file fields give 15 slots: 500, 501, 502 and 503 are registered, the
	// second 500 and 1401 are skipped, and 9 are zero.
	EXPECT_EQ(4, assetCatalogRegisterStageSceneFiles());
	EXPECT_EQ(1u, mark.count("assetcatalog: registered 4 stage scene files across 3 stages (ASSET_MODEL); skipped 2 "
							 "already-registered, 9 zero filenums"));
	const asset_entry *bg = get("base:model_orransos_bg");
	// Scene files are offset by 200000 and weapon files by 100000, hand files not at all. With
	// 16-bit file numbers the three negative ranges cannot overlap.
	EXPECT_EQ(-500 - 200000, bg->runtime_index);
	EXPECT_EQ(500, bg->source_filenum);
	EXPECT_EQ(romProvider(), bg->source.primary.provider);
	EXPECT_TRUE(pinned(bg));
	EXPECT_TRUE(assetCatalogHasEntry("base:model_test_silo_mpsetup"));

	// Weapons: high and low models; a zero, a number already bound, one shared by two weapons.
	s_Weapons[0].hi_model = 666;
	s_Weapons[0].lo_model = 0;
	s_Weapons[1].hi_model = 502; // a stage's setup file above
	s_Weapons[1].lo_model = 667;
	s_Weapons[2].hi_model = 666;
	// Takes one cartridge out, so three of the four are left to register.
	g_CartFileNums[1] = 0;
	// The step looks at 96 * 2 weapon models, 4 cartridges and 1 menu file, 197 in all: 6
	// registered, 2 skipped (502 and the second 666) and 189 zero.
	EXPECT_EQ(6, assetCatalogRegisterWeaponModelFiles()); // 666, 667, three cartridges, the menu
	EXPECT_EQ(1u, mark.count("assetcatalog: registered 6 weapon/menu-pipeline model files (ASSET_MODEL); skipped 2 "
							 "already-registered, 189 zero filenums"));
	// Weapon 0 reaches file 666 first, so the entry is named as a high model; weapon 2 with the
	// same file adds nothing.
	EXPECT_EQ(-666 - 100000, get("base:model_aa51elv01m_hi")->runtime_index);
	EXPECT_TRUE(assetCatalogHasEntry("base:model_aa51elv02m_lo"));
	EXPECT_EQ(89, get("base:model_cartridge_rifle")->source_filenum);
	EXPECT_FALSE(assetCatalogHasEntry("base:model_cartridge_rifle_alt"));
	char menu[64];
	catalogReadableModelIdForFile(601, "menu", "menu", menu, sizeof(menu));
	// The menu file uses the weapon offset too: -(601 + 100000).
	EXPECT_EQ(-100601, get(menu)->runtime_index);
	// Run again: every number is bound now.
	EXPECT_EQ(0, assetCatalogRegisterWeaponModelFiles());
	// TearDown does not cover this array, so the test puts the values back itself.
	const u16 cartSaved[4] = {89, 90, 88, 91};
	memcpy(g_CartFileNums, cartSaved, sizeof(cartSaved));
}

TEST_F(CatalogBase, AFailedRowLogsItsLineAndTheStepGoesOn)
{
	// The id has 5 + 70 = 75 characters and is refused for its length. The string must outlive the
	// rows, which hold only its c_str pointer.
	const std::string longId = "base:" + std::string(70, 'x');
	const arena_authored_record_t rows[] = {
		{"base:arena_one", "one", "Test", 1, 0, 1, 0},
		{longId.c_str(), "long", "Test", 2, 0, 2, 1},
		{"base:arena_three", "three", "Test", 3, 0, 3, 1},
	};
	const arena_authored_record_t *saved = g_ArenaData;
	const s32 savedCount = g_ArenaDataCount;
	g_ArenaData = rows;
	g_ArenaDataCount = 3;
	LogMark mark;
	assetCatalogRegisterBaseGame();
	// The global must not keep pointing at the local rows, so it is restored before the checks.
	g_ArenaData = saved;
	g_ArenaDataCount = savedCount;
	EXPECT_EQ(1u, mark.count(("assetcatalog: failed to register base arena " + longId).c_str()));
	EXPECT_EQ(1u, mark.count("assetcatalog: registered 2 base arenas"));
	// The index is the row's position in the table, so the failed row 1 leaves a gap and the third
	// row keeps 2.
	EXPECT_EQ(2, get("base:arena_three")->runtime_index);
	EXPECT_EQ(1, get("base:arena_three")->ext.arena.load_mode);
	EXPECT_STREQ("Test", get("base:arena_three")->category);
}

// Covers two pure lookups that need no fixture.
TEST(CatalogBaseRules, RigClassesAndActiveHeadCounts)
{
	// Types 1 and 2 share one rig. Types 6 and 7, like the out-of-range 255 below, give an empty
	// string and not null.
	const char *rigs[] = {"human_male_neck_standard", "human_female_neck_standard", "human_female_neck_standard",
		"doroz_tall_neck", "zavi_neck", "mrzevazu_neck", "", ""};
	for (u8 t = 0; t < 8; t++) {
		EXPECT_STREQ(rigs[t], rigClassForHeadBodyType(t)) << (int)t;
	}
	EXPECT_STREQ("", rigClassForHeadBodyType(255));
	// The second argument, 8, is the fallback for any id without a rule. The match is
	// case-sensitive, hence "base:Rescue" gives 8, and a null id is accepted.
	struct Case {
		const char *id;
		s32 expected;
	} cases[] = {{"base:infiltration", 5}, {"base:escape", 5}, {"base:rescue", 4}, {"base:villa", 8},
		{"base:Rescue", 8}, {"", 8}, {nullptr, 8}};
	// The message swaps a null id for text because streaming a null char pointer is not allowed.
	for (const Case &c : cases) {
		EXPECT_EQ(c.expected, bodiesGetActiveHeadCountForStageId(c.id, 8)) << (c.id ? c.id : "(null)");
	}
}

TEST(CatalogBaseTables, TellingRowsUniqueSlugsAndLookups)
{
	EXPECT_EQ(87, k_BaseStagesCount);
	EXPECT_EQ(63, k_BaseBodiesCount);
	EXPECT_EQ(75, k_BaseHeadsCount);
	EXPECT_EQ(47, g_ArenaDataCount);
	EXPECT_EQ(41, k_BaseWeaponsCount);
	EXPECT_EQ(43, k_BaseMusicTracksCount);
	EXPECT_EQ(18, k_BotProfileSlugsCount);
	EXPECT_EQ(68, k_BaseLangBanksCount);
	EXPECT_EQ(68, g_BodyDataCount);
	EXPECT_EQ(84, g_HeadDataCount);

	// Every table's rows are numbered by position and its ids are unique (an
	// authored record names the same asset as its multiplayer row, so each
	// authored table is checked on its own).
	std::set<std::string> ids;
	// insert reports false in its second member when the id is already in the set, so a duplicate
	// fails and prints its name.
	auto unique = [&](const std::string &id) { EXPECT_TRUE(ids.insert(id).second) << id; };
	for (s32 i = 0; i < k_BaseStagesCount; i++) {
		EXPECT_EQ(i, k_BaseStages[i].index);
		// Stages, bodies, heads, arenas, weapons, tracks and banks go into the same set, because
		// they share the one "base:" name space.
		unique(std::string("base:") + k_BaseStages[i].name);
	}
	for (s32 i = 0; i < k_BaseBodiesCount; i++) {
		EXPECT_EQ(i, k_BaseBodies[i].index);
		unique(std::string("base:") + k_BaseBodies[i].name);
	}
	for (s32 i = 0; i < k_BaseHeadsCount; i++) {
		EXPECT_EQ(i, k_BaseHeads[i].index);
		EXPECT_EQ(0, strncmp(k_BaseHeads[i].name, "head_", 5)) << k_BaseHeads[i].name;
		unique(std::string("base:") + k_BaseHeads[i].name);
	}
	for (s32 i = 0; i < g_ArenaDataCount; i++) {
		unique(g_ArenaData[i].catalog_id);
		// The arena rows store the full id beside the slug, so the two must be kept in step when a
		// row is edited.
		EXPECT_EQ(std::string("base:arena_") + g_ArenaData[i].slug, g_ArenaData[i].catalog_id);
	}
	for (s32 i = 0; i < k_BaseWeaponsCount; i++) {
		EXPECT_EQ(i, k_BaseWeapons[i].weapon_id);
		unique(std::string("base:") + k_BaseWeapons[i].slug);
	}
	for (s32 i = 0; i < k_BaseMusicTracksCount; i++) {
		unique(std::string("base:") + k_BaseMusicTracks[i].slug);
	}
	for (s32 i = 0; i < k_BaseLangBanksCount; i++) {
		// Bank ids start at 1, so row 0 is bank 1 and bank 0 has no row.
		EXPECT_EQ(i + 1, k_BaseLangBanks[i].bank_id);
		unique(std::string("base:") + k_BaseLangBanks[i].slug);
	}
	ids.clear();
	for (s32 i = 0; i < g_BodyDataCount; i++) {
		unique(g_BodyData[i].catalog_id);
		// Body numbers must rise strictly, which also rules out duplicates. Row 0 has no
		// predecessor and is let through by the first test.
		EXPECT_TRUE(i == 0 || g_BodyData[i - 1].bodynum < g_BodyData[i].bodynum);
	}
	ids.clear();
	for (s32 i = 0; i < g_HeadDataCount; i++) {
		unique(g_HeadData[i].catalog_id);
	}

	// Spot checks, many of them on last rows (62 of 63 bodies, 86 of 87 stages, 46 of 47 arenas),
	// where a dropped or added row shows at once.
	EXPECT_STREQ("Mirel Vantis (Combat)", k_BaseBodies[0].desc);
	EXPECT_STREQ("drzudedo", k_BaseBodies[62].name);
	EXPECT_STREQ("head_doroz_s", k_BaseHeads[20].name);
	EXPECT_STREQ("extra26", k_BaseStages[86].name);
	EXPECT_EQ(0x5F, g_ArenaData[43].stagenum);
	EXPECT_STREQ("Random", g_ArenaData[46].category);
	EXPECT_EQ(100, k_BaseMusicTracks[42].musicnum);
	EXPECT_STREQ("lang_mp20", k_BaseLangBanks[67].slug);
	EXPECT_EQ(58, k_BaseVehicles[0].modelnum);

	// There is no authored record for 112, and the lookup answers null for such a gap.
	EXPECT_EQ(nullptr, bodyDataLookupByBodynum(112));
	const body_authored_record_t *vantis = bodyDataLookupByBodynum(86);
	ASSERT_NE(nullptr, vantis);
	EXPECT_STREQ("base:vantis_combat", vantis->catalog_id);
	EXPECT_EQ(0, vantis->ismale);
	// Type 1 selects the female rig, which agrees with ismale being 0 and with the rig class the
	// first test expects.
	EXPECT_EQ(1, vantis->type);
	EXPECT_EQ(159, vantis->height);
	EXPECT_EQ(66, vantis->filenum);
	EXPECT_FLOAT_EQ(0.9530516f, vantis->animscale);
	EXPECT_EQ(1253, vantis->handfilenum);
	const body_authored_record_t *rivid = bodyDataLookupByBodynum(87);
	EXPECT_EQ(3, rivid->type);
	EXPECT_EQ(1892, rivid->handfilenum);
	const body_authored_record_t *zozevo = bodyDataLookupByBodynum(92);
	EXPECT_EQ(1, zozevo->unk00_01);
	EXPECT_EQ(0, zozevo->handfilenum);
	EXPECT_FLOAT_EQ(0.75f, bodyDataLookupByBodynum(123)->scale);
	EXPECT_FLOAT_EQ(1.25f, bodyDataLookupByBodynum(147)->animscale);
	EXPECT_EQ(nullptr, headDataLookupByHeadnum(3));
	EXPECT_EQ(412, headDataLookupByHeadnum(4)->filenum);
	EXPECT_EQ(72, headDataLookupByHeadnum(107)->filenum);
	// The record exists even though registration leaves this head out when body 107 already holds
	// the number.
	EXPECT_STREQ("base:sp_head_107", headDataLookupByHeadnum(107)->catalog_id);
}

} // namespace
