/*
 * The training facility's bios: unlock rules over small game files, the
 * character list over the real asset catalog (bodies, then heads, in
 * catalog order), the misc and hangar slot queries and the descriptions of
 * the selected slots (texts from the menu fixture's banks).
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/gamefile.h"
#include "game/training_menus.h"
#include "menu_fixture.h"

namespace {

// Text ids here are this base plus an offset into the bank, so offset 219 is id 22747.
constexpr u32 k_Misc = 22528;

// g_GameFile, the catalog and the two slot globals are shared by the whole process, so SetUp puts
// them back before each test and no test depends on which ran before it.
class TrainingBios : public ::testing::Test {
protected:
	void SetUp() override
	{
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		menuFixtureReset();
		assetCatalogInit();
		g_ChrBioSlot = 0;
		g_HangarBioSlot = 0;
	}
	void TearDown() override { assetCatalogClear(); }

	// Any time other than zero counts as a completion, so the 90 has no meaning of its own.
	// Neither index is checked: stage and difficulty must lie inside besttimes.
	static void complete(s32 stage, s32 difficulty = 0) { g_GameFile.besttimes[stage][difficulty] = 90; }

	// The order of the calls is the catalog order that the list tests rely on. runtimeindex is the
	// number that ciGetChrBioBodynumBySlot later returns for the entry.
	static asset_entry *add(const char *id, asset_type_e type, s32 runtimeindex, bool enabled = true)
	{
		asset_entry *e = assetCatalogRegister(id, type);
		e->runtime_index = runtimeindex;
		e->enabled = enabled ? 1 : 0;
		return e;
	}

	/* Every body with a bio, in an order of its own, and two bodies without one. */
	static void addAllBodies()
	{
		// 200 and 5 have no bio and must not show up in a list. 91 stands before 86 and 86 before
		// 90, so a list sorted by number would fail the tests.
		const s32 bodies[] = {121, 91, 86, 200, 145, 103, 90, 102, 93, 107, 5};
		for (s32 b : bodies) {
			add(("base:body_" + std::to_string(b)).c_str(), ASSET_BODY, b);
		}
	}

	// Reads slots 0 to count - 1 only. What a slot past the end returns has to be checked
	// separately.
	static std::vector<s32> chrList()
	{
		std::vector<s32> out;
		for (s32 i = 0; i < ciGetNumUnlockedChrBios(); i++) {
			out.push_back(ciGetChrBioBodynumBySlot(i));
		}
		return out;
	}
	static std::vector<s32> hangarList()
	{
		std::vector<s32> out;
		for (s32 i = 0; i < ciGetNumUnlockedHangarBios(); i++) {
			out.push_back(ciGetHangarBioIndexBySlot(i));
		}
		return out;
	}
};

TEST_F(TrainingBios, NewAgentSeesTwoCharacterAndTwoHangarBiosAndNoMisc)
{
	addAllBodies();
	EXPECT_EQ((std::vector<s32>{86, 90}), chrList());
	// Slot 2 is one past a list of two, and 0 is the answer for a slot that holds nothing.
	EXPECT_EQ(0, ciGetChrBioBodynumBySlot(2));
	EXPECT_EQ(0, ciGetNumUnlockedMiscBios());
	// Index 0 is also a real misc bio, so this result alone can't tell an empty list from its
	// first entry; the count can.
	EXPECT_EQ(0, ciGetMiscBioIndexBySlot(0));
	EXPECT_EQ((std::vector<s32>{0, 15}), hangarList());
	// Of the hangar bios 0 and 15, only 0 is a location: indexes above 13 are vehicles.
	EXPECT_EQ(1, ciGetNumUnlockedLocationBios());
	EXPECT_EQ(0, ciGetHangarBioIndexBySlot(2));
}

TEST_F(TrainingBios, StageElevenChangesBody91sBioWithoutChangingTheList)
{
	addAllBodies();
	// Unlocks body 91, which lands in front of 86 because it was registered earlier.
	complete(2);
	std::vector<s32> before = chrList();
	ASSERT_EQ((std::vector<s32>{91, 86, 90}), before);
	ASSERT_NE(nullptr, ciGetChrBioByBodynum(91));
	// A character record takes four consecutive texts: name, race, age, description. Record 7
	// therefore starts at 219 + 28 = 247.
	EXPECT_EQ(k_Misc + 219 + 4 * 7, ciGetChrBioByBodynum(91)->name);

	complete(11, 2);
	EXPECT_EQ(before, chrList());
	// Record 8 starts at 219 + 32 = 251 and its description is 254. The body number stays 91; only
	// the record behind it changes.
	EXPECT_EQ(k_Misc + 219 + 4 * 8, ciGetChrBioByBodynum(91)->name);
	EXPECT_EQ(k_Misc + 219 + 4 * 8 + 3, ciGetChrBioByBodynum(91)->description);
}

TEST_F(TrainingBios, CharacterBiosUnlockWithTheirStages)
{
	struct Case {
		u32 bodynum;
		s32 stage; // -1: always
		// Record 8 is absent from the table because it is the second record of body 91, which is
		// listed with 7.
		u32 record;
	} cases[] = {{86, -1, 0}, {145, 6, 1}, {90, -1, 2}, {102, 0, 3}, {93, 5, 4}, {107, 1, 5}, {103, 7, 6},
		{91, 2, 7}, {121, 10, 9}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bodynum);
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		EXPECT_EQ(c.stage < 0 ? 1 : 0, ciIsChrBioUnlocked(c.bodynum));
		for (s32 s = 0; s <= 20; s++) {
			if (s != c.stage) {
				// s % 3 spreads the times over difficulties 0 to 2, so a completion has to be
				// found at each of them.
				complete(s, s % 3);
			}
		}
		if (c.stage >= 0) {
			EXPECT_EQ(0, ciIsChrBioUnlocked(c.bodynum)) << "every other stage complete";
		}
		complete(c.stage < 0 ? 0 : c.stage, 1);
		EXPECT_EQ(1, ciIsChrBioUnlocked(c.bodynum));
		chrbio *bio = ciGetChrBioByBodynum(c.bodynum);
		ASSERT_NE(nullptr, bio);
		// The loop above completed each stage except 2, and stage 2 followed, so body 91 already
		// shows its later record.
		u32 record = c.bodynum == 91 ? 8 : c.record; // stage 11 is complete here
		EXPECT_EQ(k_Misc + 219 + 4 * record, bio->name);
		EXPECT_EQ(k_Misc + 219 + 4 * record + 1, bio->race);
		EXPECT_EQ(k_Misc + 219 + 4 * record + 2, bio->age);
	}
	// Includes the direct neighbours of real bodies, such as 87 and 92, and the largest u32, so a
	// near miss or a wrapped -1 finds no record.
	for (u32 none : {0u, 1u, 87u, 92u, 150u, 151u, 0xffffffffu}) {
		EXPECT_EQ(nullptr, ciGetChrBioByBodynum(none)) << none;
		EXPECT_EQ(0, ciIsChrBioUnlocked(none)) << none;
	}
}

TEST_F(TrainingBios, StageCompleteMeansAnyBestTimeOfIndexesUpTo20)
{
	EXPECT_EQ(0, ciIsStageComplete(0));
	complete(20, 2);
	EXPECT_EQ(1, ciIsStageComplete(20));
	complete(4, 1);
	EXPECT_EQ(1, ciIsStageComplete(4));
	EXPECT_EQ(0, ciIsStageComplete(5));
	// 20 is the last index that can count; anything outside 0 to 20 reports incomplete.
	EXPECT_EQ(0, ciIsStageComplete(21));
	EXPECT_EQ(0, ciIsStageComplete(-1));
	EXPECT_EQ(0, ciIsStageComplete(255));
}

TEST_F(TrainingBios, CharacterListWalksBodiesThenHeadsInCatalogOrder)
{
	add("base:head_90", ASSET_HEAD, 90);      // a head comes after every body
	add("base:body_90", ASSET_BODY, 90);
	add("base:body_off", ASSET_BODY, 86, false); // disabled: not listed
	add("base:body_86", ASSET_BODY, 86);
	add("base:head_low", ASSET_HEAD, 102);    // locked until stage 0
	add("base:model_86", ASSET_MODEL, 86);    // neither body nor head
	// 90 appears twice, once for the body and once for the head: entries that share a number are
	// not merged.
	EXPECT_EQ((std::vector<s32>{90, 86, 90}), chrList());
	complete(0);
	EXPECT_EQ((std::vector<s32>{90, 86, 90, 102}), chrList());
	EXPECT_EQ(0, ciGetChrBioBodynumBySlot(4));
	EXPECT_EQ(0, ciGetChrBioBodynumBySlot(-1));
}

TEST_F(TrainingBios, MiscBiosUnlockWithStages7_15And17)
{
	EXPECT_EQ(nullptr, ciGetMiscBio(-1));
	EXPECT_EQ(nullptr, ciGetMiscBio(4));
	for (s32 i = 0; i < 4; i++) {
		ASSERT_NE(nullptr, ciGetMiscBio(i));
		// Misc records take two texts each, name then description: index 3 has 259 + 6 = 265 and
		// 266.
		EXPECT_EQ(k_Misc + 259 + 2 * i, ciGetMiscBio(i)->name);
		EXPECT_EQ(k_Misc + 260 + 2 * i, ciGetMiscBio(i)->description);
	}
	complete(17);
	EXPECT_EQ(2, ciGetNumUnlockedMiscBios());
	// Slots number the unlocked bios only, so with 0 and 1 still locked, slot 0 holds index 2.
	EXPECT_EQ(2, ciGetMiscBioIndexBySlot(0));
	EXPECT_EQ(3, ciGetMiscBioIndexBySlot(1));
	complete(7);
	complete(15);
	EXPECT_EQ(4, ciGetNumUnlockedMiscBios());
	// Slot 1 held index 3 a moment ago. Unlocking lower indexes shifts the later ones, so a slot
	// number is not a lasting name for a bio.
	EXPECT_EQ(1, ciGetMiscBioIndexBySlot(1));
	EXPECT_EQ(0, ciIsMiscBioUnlocked(4));
	EXPECT_EQ(0, ciIsMiscBioUnlocked(-1));
}

TEST_F(TrainingBios, HangarBiosUnlockWithTheirStages)
{
	// The position is the bio index and the value the stage that unlocks it, -1 meaning from the
	// start. Stages may repeat: stage 3 unlocks both 3 and 14.
	const s32 stages[23] = {-1, 0, 1, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 3, -1, 6, 1, 2, 5, 6, 11, 14};
	for (u32 i = 0; i < 23; i++) {
		SCOPED_TRACE(i);
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		EXPECT_EQ(stages[i] < 0 ? 1 : 0, ciIsHangarBioUnlocked(i));
		if (stages[i] >= 0) {
			complete(stages[i]);
			EXPECT_EQ(1, ciIsHangarBioUnlocked(i));
		}
		ASSERT_NE(nullptr, ciGetHangarBio((s32)i));
		// Names and descriptions lie in two separate runs of 23, not in pairs: bio 22 has name 312
		// and description 335.
		EXPECT_EQ(k_Misc + 290 + i, ciGetHangarBio((s32)i)->name);
		EXPECT_EQ(k_Misc + 313 + i, ciGetHangarBio((s32)i)->description);
		EXPECT_EQ(i > 13 ? 1 : 0, ciIsHangarBioAVehicle((s32)i));
	}
	EXPECT_EQ(0, ciIsHangarBioUnlocked(23));
	EXPECT_EQ(nullptr, ciGetHangarBio(23));
	EXPECT_EQ(nullptr, ciGetHangarBio(-1));

	memset(&g_GameFile, 0, sizeof(g_GameFile));
	for (s32 s = 0; s <= 20; s++) {
		complete(s);
	}
	EXPECT_EQ(23, ciGetNumUnlockedHangarBios());
	// Indexes 0 to 13 are the 14 locations; the other 9 of the 23 are vehicles.
	EXPECT_EQ(14, ciGetNumUnlockedLocationBios());
	EXPECT_EQ(22, ciGetHangarBioIndexBySlot(22));
}

TEST_F(TrainingBios, VehicleBiosNameTheirModelFiles)
{
	// In index order from 14 to 22. The indexes on either side, 13 and 23, give 0.
	const s32 files[] = {200, 215, 213, 212, 151, 566, 1201, 830, 575};
	for (s32 i = 0; i < 9; i++) {
		EXPECT_EQ(files[i], ciGetHangarBioVehicleFilenum(14 + i));
	}
	EXPECT_EQ(0, ciGetHangarBioVehicleFilenum(13));
	EXPECT_EQ(0, ciGetHangarBioVehicleFilenum(23));
}

TEST_F(TrainingBios, DescriptionsFollowTheSelectedSlots)
{
	addAllBodies();
	// Covers the character, misc and hangar texts, each spelling its own offset, so a wrong record
	// shows up as a wrong number.
	for (u32 t = 219; t < 340; t++) {
		g_MenuFakes.texts[(s32)(k_Misc + t)] = "text" + std::to_string(t);
	}
	complete(7); // body 103 and misc bio 0
	ASSERT_EQ((std::vector<s32>{86, 103, 90}), chrList());
	g_ChrBioSlot = 1;
	EXPECT_STREQ("text246", ciGetChrBioDescription()); // record 6: 219 + 24 + 3
	EXPECT_EQ(nullptr, ciGetMiscBioDescription());    // a character slot
	// Character and misc bios share g_ChrBioSlot, characters first. With three characters listed,
	// slot 3 is misc slot 0, whose description is 259 + 1 = 260.
	g_ChrBioSlot = 3;                                   // the first misc slot
	EXPECT_EQ(nullptr, ciGetChrBioDescription());
	EXPECT_STREQ("text260", ciGetMiscBioDescription());

	g_HangarBioSlot = 1; // stage 7 unlocks no hangar bio: the list is 0, 15
	// Slot 1 holds index 15, so the text is 313 + 15 = 328.
	EXPECT_STREQ("text328", ciGetHangarBioDescription());
	g_HangarBioSlot = 5; // beyond the list: index 0
	EXPECT_STREQ("text313", ciGetHangarBioDescription());
}

TEST_F(TrainingBios, TourIsDoneWithGameFileFlag36)
{
	EXPECT_EQ(0, ciIsTourDone());
	gamefileSetFlag(GAMEFILEFLAG_TOURDONE);
	EXPECT_EQ(1, ciIsTourDone());
	gamefileUnsetFlag(GAMEFILEFLAG_TOURDONE);
	// The flags on either side are set while the tour's own is clear, so reading a neighbouring
	// bit would fail here.
	gamefileSetFlag(35);
	gamefileSetFlag(37);
	EXPECT_EQ(0, ciIsTourDone());
}

} // namespace
