/*
 * The training dialogs through the real menu engine (the menu fixture's
 * neighbours: texts, pool, players) and the range's real weapon list,
 * ratings and record. The inventory, the guns, the weapon preview and the
 * range's session start and end are recorded by wraps.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "assetcatalog.h"
#include "game/gamefile.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/training.h"
#include "game/training_menus.h"
#include "lib/vars.h"
#include "menu_fixture.h"

namespace {

// What the wraps below share with the tests: the calls they recorded, in order, and the screen
// values they hand back. Comparing the whole log checks the order of the calls and also that no
// other recorded call was made.
struct Calls {
	std::vector<std::string> log;
	s32 screenRatio = 0;
	f32 aspect = 1.4545455f;
};
Calls s_Calls;

void note(const std::string &what)
{
	s_Calls.log.push_back(what);
}

} // namespace

extern "C" {
// The linker's wrap option sends calls of a function to the symbol with __wrap_ in front. That
// name has to match exactly, so these definitions need C linkage.
s32 __wrap_invGiveSingleWeapon(s32 w)
{
	note("give " + std::to_string(w));
	return 1;
}
void __wrap_invRemoveItemByNum(s32 w)
{
	note("remove " + std::to_string(w));
}
void __wrap_invSetCurrentIndex(s32 i)
{
	note("current " + std::to_string(i));
}
void __wrap_bgunEquipWeapon2(s32 hand, s32 w)
{
	note("equip " + std::to_string(hand) + " " + std::to_string(w));
}
char *__wrap_bgunGetName(s32 w)
{
	// One buffer for all weapons: the next call overwrites the name, so a test has to compare or
	// copy it at once.
	static char name[32];
	snprintf(name, sizeof(name), "gun%d", w);
	return name;
}
void __wrap_func0f105948(s32 w)
{
	note("preview " + std::to_string(w));
}
s32 __wrap_frLoadData(void)
{
	note("load");
	return 1;
}
s32 __wrap_frInitAmmo(s32 w)
{
	note("initammo " + std::to_string(w));
	return 0;
}
void __wrap_frBeginSession(s32 w)
{
	note("begin " + std::to_string(w));
	// The flag is what the dialogs read to tell whether a session runs. Setting it here and
	// clearing it in the end wrap lets a test go through start, resume and end without the real
	// session code.
	g_FrIsValidWeapon = 1;
}
void __wrap_frEndSession(s32 hidetargets)
{
	note("end " + std::to_string(hidetargets));
	g_FrIsValidWeapon = 0;
}
f32 __wrap_videoGetAspect(void)
{
	return s_Calls.aspect;
}
s32 __wrap_optionsGetScreenRatio(void)
{
	return s_Calls.screenRatio;
}
}

namespace {

// Bases of two groups of text ids. A test adds the number of a text to one of them to plant its
// own string in g_MenuFakes.
constexpr s32 k_MpMenu = 20480;
constexpr s32 k_Misc = 22528;

// Fixture for the dialogs. A test opens a dialog through the menu engine, calls the item handlers
// the way the engine would, and then looks at the dialog on top, the shared slots and the call
// log.
class TrainingMenus : public ::testing::Test {
protected:
	// The player's prop, there for its room: the range's dialogs ask whether the player stands in
	// the range.
	prop m_Prop{};

	void SetUp() override
	{
		// The save data and the session record are globals, so they are zeroed for each test. With
		// an empty save no rating, found weapon or best time unlocks anything.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		memset(&g_FrData, 0, sizeof(g_FrData));
		g_FrIsValidWeapon = 0;
		g_FrWeaponNum = WEAPON_UNARMED;
		// A fresh object empties the log and brings back the default aspect and ratio.
		s_Calls = Calls();
		menuFixtureReset();
		assetCatalogInit();
		g_ChrBioSlot = 0;
		g_HangarBioSlot = 0;
		m_Prop.rooms[0] = FR_ROOM;
		// -1 ends the list of rooms.
		m_Prop.rooms[1] = -1;
		// Set after menuFixtureReset; the difficulty test, which resets again in its loop, also
		// hangs the prop on again afterwards.
		g_Vars.currentplayer->prop = &m_Prop;
	}
	void TearDown() override
	{
		// m_Prop goes away with the fixture, so the player must not keep pointing at it.
		g_Vars.currentplayer->prop = nullptr;
		g_FrIsValidWeapon = 0;
		assetCatalogClear();
	}

	// Null when no dialog is open, which is how the tests see that the whole menu has closed.
	static menudialogdef *top() { return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr; }
	// Ratings take two bits each, four weapons to a byte. Weapon index 5 with rating 2 goes to
	// byte 1, shifted by 2, and adds 8. The bits are or-ed in, so the old rating must be 0 or the
	// two mix.
	static void rate(s32 weaponindex, s32 rating)
	{
		g_GameFile.firingrangescores[weaponindex / 4] |= (u8)(rating << (weaponindex % 4 * 2));
	}
	// Chooses an option of a list: the handler gets MENUOP_SET with the option's index in the list
	// value.
	static void set(menuitem *item, MenuItemHandler handler, s32 value)
	{
		handlerdata data = {};
		data.list.value = (uintptr_t)value;
		handler(MENUOP_SET, item, &data);
	}
	// Puts a question to a list handler and picks the answer from where that op leaves it: the
	// group start has its own field, the two text ops return a pointer, and the others write into
	// the list value. That field also carries the input, so an op that writes nothing gives back
	// the value passed in.
	static uintptr_t ask(MenuItemHandler handler, s32 op, s32 value = 0, menuitem *item = nullptr)
	{
		handlerdata data = {};
		data.list.value = (uintptr_t)value;
		uintptr_t r = handler(op, item, &data);
		return op == MENUOP_GETGROUPSTARTINDEX ? (uintptr_t)data.list.groupstartindex
			: op == MENUOP_GETOPTIONTEXT || op == MENUOP_GETOPTGROUPTEXT ? r : data.list.value;
	}
	// Item 0 of the dialog is not a difficulty, so bronze (0) is item 1 and gold (2) is item 3.
	static menuitem *diffItem(s32 difficulty) { return &g_FrDifficultyMenuDialog.items[1 + difficulty]; }
};

// [SECTION] firing range

TEST_F(TrainingMenus, WeaponWithoutRatingSkipsTheDifficultyDialog)
{
	menuPushRootDialog(&g_FrWeaponListMenuDialog, MENUROOT_TRAINING);
	menuitem *list = &g_FrWeaponListMenuDialog.items[0];
	// A new agent: the two weapons that are always there.
	EXPECT_EQ(2u, ask(frWeaponListMenuHandler, MENUOP_GETOPTIONCOUNT));
	EXPECT_STREQ("gun2", (char *)ask(frWeaponListMenuHandler, MENUOP_GETOPTIONTEXT, 0));
	EXPECT_EQ(0u, ask(frWeaponListMenuHandler, MENUOP_GETOPTGROUPCOUNT));
	EXPECT_EQ(11u, ask(frWeaponListMenuHandler, MENUOP_GETLINEHEIGHT));

	// A leftover difficulty, to show that choosing a weapon without a rating puts it back to 0.
	g_FrData.difficulty = 2;
	set(list, frWeaponListMenuHandler, 1);
	EXPECT_EQ(1, frGetSlot());
	EXPECT_EQ(0, frGetDifficulty());
	EXPECT_EQ(1u, ask(frWeaponListMenuHandler, MENUOP_GETSELECTEDINDEX));
	EXPECT_EQ(&g_FrTrainingInfoPreGameMenuDialog, top());
	const s32 voz = frGetWeaponBySlot(1);
	EXPECT_EQ(WEAPON_VOZ150, voz);
	// The dialog keeps the weapon number in the menu's scratch data, not the slot.
	EXPECT_EQ(voz, g_Menus[0].scratch.training.weaponnum);
	// The order counts: the range's data is loaded first, then the preview and the ammo are set
	// for the weapon chosen.
	EXPECT_EQ((std::vector<std::string>{"load", "preview " + std::to_string(voz), "initammo " + std::to_string(voz)}),
		s_Calls.log);
}

TEST_F(TrainingMenus, BronzeOpensTheDifficultyDialogWithSilverFocusedAndGoldHidden)
{
	struct Case {
		s32 rating;
		s32 focused;     // difficulty item that gets the focus
		bool hidden[3];  // bronze, silver, gold
		s32 difficulty;  // set by the list
	} cases[] = {
		{1, 1, {false, false, true}, 1},
		{2, 2, {false, false, false}, 2},
		{3, 2, {false, false, false}, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rating);
		// Each case starts from an empty save, because rate() ors its bits in; rating 2 on top of
		// 1 would read as 3.
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		menuFixtureReset();
		// Needed again after the reset, as in SetUp.
		g_Vars.currentplayer->prop = &m_Prop;
		rate(0, c.rating); // RADUVU2, slot 0
		menuPushRootDialog(&g_FrWeaponListMenuDialog, MENUROOT_TRAINING);
		set(&g_FrWeaponListMenuDialog.items[0], frWeaponListMenuHandler, 0);
		ASSERT_EQ(&g_FrDifficultyMenuDialog, top());
		EXPECT_EQ(c.difficulty, frGetDifficulty());
		EXPECT_EQ(diffItem(c.focused), g_Menus[0].curdialog->focuseditem);
		for (s32 d = 0; d < 3; d++) {
			// For this op the answer is the return value and no data is read, so null will do.
			EXPECT_EQ(c.hidden[d] ? 1u : 0u, frDifficultyMenuHandler(MENUOP_CHECKHIDDEN, diffItem(d), nullptr)) << d;
		}
		// A difficulty chosen goes on to the information dialog.
		frDifficultyMenuHandler(MENUOP_SET, diffItem(0), nullptr);
		EXPECT_EQ(0, frGetDifficulty());
		EXPECT_EQ(&g_FrTrainingInfoPreGameMenuDialog, top());
		// Three dialogs are open by now: the weapon list, the difficulties and the information.
		// One pop each leaves the menu empty for the next case.
		menuPopDialog();
		menuPopDialog();
		menuPopDialog();
	}
}

TEST_F(TrainingMenus, BackingOutOfThePreGameDialogRunsTheSessionEnd)
{
	menuPushRootDialog(&g_FrWeaponListMenuDialog, MENUROOT_TRAINING);
	set(&g_FrWeaponListMenuDialog.items[0], frWeaponListMenuHandler, 0);
	ASSERT_EQ(&g_FrTrainingInfoPreGameMenuDialog, top());
	// Opening the dialog logged its own calls; from here the log holds what the close does.
	s_Calls.log.clear();
	menuPopDialog();
	EXPECT_EQ(&g_FrWeaponListMenuDialog, top());
	EXPECT_EQ((std::vector<std::string>{"end 1"}), s_Calls.log);

	// The abort item ends only a running session; the close after it finds none.
	s_Calls.log.clear();
	frAbortMenuHandler(MENUOP_SET, nullptr, nullptr);
	EXPECT_TRUE(s_Calls.log.empty());
	// Set by hand, as no session was started. The end wrap clears it again, so the close that
	// follows the abort does not log a second end.
	g_FrIsValidWeapon = 1;
	frAbortMenuHandler(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ((std::vector<std::string>{"end 1"}), s_Calls.log);

	// The result dialogs end it on close outside a session too, never during one.
	s_Calls.log.clear();
	// The flag is still set after both closes: neither the result dialog nor the in-game
	// information may end a session that runs.
	g_FrIsValidWeapon = 1;
	frTrainingStatsMenuDialog(MENUOP_DIALOGCLOSE, &g_FrCompletedMenuDialog, nullptr);
	frTrainingInfoMenuDialog(MENUOP_DIALOGCLOSE, &g_FrTrainingInfoInGameMenuDialog, nullptr);
	EXPECT_TRUE(s_Calls.log.empty());
	g_FrIsValidWeapon = 0;
	frTrainingStatsMenuDialog(MENUOP_DIALOGCLOSE, &g_FrFailedMenuDialog, nullptr);
	EXPECT_EQ((std::vector<std::string>{"end 1"}), s_Calls.log);
}

TEST_F(TrainingMenus, OkHandsOutTheWeaponAndStartsTheSession)
{
	player *p = g_Vars.currentplayer;
	// The hand holds another weapon than the one chosen, so OK has to switch, which shows as
	// "equip" in the log.
	p->hands[0].gset.weaponnum = WEAPON_RADUVU2;
	// Rounds counted before the session, in both hands and under different indices. OK has to
	// clear them.
	p->hands[0].gunroundsspent[2] = 7;
	p->hands[1].gunroundsspent[3] = 9;
	g_FrWeaponNum = WEAPON_DORAVE4; // handed out by an earlier session
	frSetSlot(1);                   // VOZ150
	menuPushRootDialog(&g_FrTrainingInfoPreGameMenuDialog, MENUROOT_TRAINING);
	// Drops whatever opening the dialog recorded, so that the log below is the work of OK alone.
	s_Calls.log.clear();
	EXPECT_EQ(1u, frDetailsOkMenuHandler(MENUOP_CHECKPREFOCUSED, nullptr, nullptr));
	frDetailsOkMenuHandler(MENUOP_SET, nullptr, nullptr);
	const std::string voz = std::to_string(WEAPON_VOZ150);
	// The earlier weapon is taken back before the new one is given, and the session begins last,
	// when the new weapon is already in hand.
	EXPECT_EQ((std::vector<std::string>{"remove " + std::to_string(WEAPON_DORAVE4), "give " + voz, "current 1",
				  "equip 0 " + voz, "begin " + voz}),
		s_Calls.log);
	EXPECT_EQ(WEAPON_VOZ150, g_FrWeaponNum);
	EXPECT_EQ(0, p->hands[0].gunroundsspent[2]);
	EXPECT_EQ(0, p->hands[1].gunroundsspent[3]);
	EXPECT_EQ(nullptr, top()) << "the whole menu closes";

	// With the weapon already in hand and nothing handed out before: no removal, no switch.
	s_Calls.log.clear();
	// The first OK left the flag set through the begin wrap. Without this the next OK would take
	// the resume path and log nothing.
	g_FrIsValidWeapon = 0;
	// Unarmed stands for nothing handed out, so there is nothing to remove.
	g_FrWeaponNum = WEAPON_UNARMED;
	p->hands[0].gset.weaponnum = WEAPON_VOZ150;
	frDetailsOkMenuHandler(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ((std::vector<std::string>{"give " + voz, "current 1", "begin " + voz}), s_Calls.log);

	// During a session OK only resumes.
	s_Calls.log.clear();
	// The second OK began a session, so the flag is set again here and OK closes the menu without
	// giving, equipping or beginning anything.
	menuPushRootDialog(&g_FrTrainingInfoInGameMenuDialog, MENUROOT_TRAINING);
	s_Calls.log.clear();
	frDetailsOkMenuHandler(MENUOP_SET, nullptr, nullptr);
	EXPECT_TRUE(s_Calls.log.empty());
	EXPECT_EQ(nullptr, top());
}

TEST_F(TrainingMenus, ContinueReturnsToTheWeaponListOnlyInTheRange)
{
	// The player is in FR_ROOM from SetUp. The weapon list takes the place of the result dialog
	// and does not go on top of it, hence the depth of 1.
	menuPushRootDialog(&g_FrCompletedMenuDialog, MENUROOT_TRAINING);
	menuhandlerFrFailedContinue(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(&g_FrWeaponListMenuDialog, top());
	EXPECT_EQ(1, g_Menus[0].depth);

	menuPushDialog(&g_FrFailedMenuDialog);
	// Any room other than the range's. Continue now just closes the failed dialog, and the list
	// seen afterwards is the one that lay under it.
	m_Prop.rooms[0] = 11;
	menuhandlerFrFailedContinue(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ(&g_FrWeaponListMenuDialog, top());
	EXPECT_EQ(1, g_Menus[0].depth);
	EXPECT_EQ(&g_FrWeaponListMenuDialog, ciGetFrWeaponListMenuDialog());
}

TEST_F(TrainingMenus, RangeTextsOfGoalsAndResults)
{
	// Every text ends in its own number, so a comparison shows which id was used. The "%s" in
	// front would be expanded if a text were ever passed on as a format.
	for (s32 i = 439; i <= 475; i++) {
		g_MenuFakes.texts[k_MpMenu + i] = "%s" + std::to_string(i); // drawn, never a format
	}
	frdata &fr = g_FrData;
	// The values that mean "not set": 0 for the score and the accuracy, 255 for the targets and
	// the limits. Label and value are then both null, so neither is left without the other.
	fr.goalscore = 0;
	fr.goalaccuracy = 0;
	fr.goaltargets = 255;
	fr.timelimit = 255;
	fr.ammolimit = 255;
	fr.sdgrenadelimit = 255;
	EXPECT_EQ(nullptr, frMenuTextGoalScoreLabel(nullptr));
	EXPECT_EQ(nullptr, frMenuTextGoalScoreValue(nullptr));
	EXPECT_EQ(nullptr, frMenuTextMinAccuracyOrTargetsLabel(nullptr));
	EXPECT_EQ(nullptr, frMenuTextMinAccuracyOrTargetsValue(nullptr));
	EXPECT_EQ(nullptr, frMenuTextTimeLimitLabel(nullptr));
	EXPECT_EQ(nullptr, frMenuTextTimeLimitValue(nullptr));
	EXPECT_EQ(nullptr, frMenuTextAmmoLimitLabel(nullptr));
	EXPECT_EQ(nullptr, frMenuTextAmmoLimitValue(nullptr));

	fr.goalscore = 1200;
	fr.goaltargets = 18;
	fr.timelimit = 200;
	fr.ammolimit = 30;
	fr.sdgrenadelimit = 4;
	EXPECT_STREQ("%s475", frMenuTextGoalScoreLabel(nullptr));
	EXPECT_STREQ("1200\n", frMenuTextGoalScoreValue(nullptr));
	EXPECT_STREQ("%s474", frMenuTextMinAccuracyOrTargetsLabel(nullptr));
	EXPECT_STREQ("18\n", frMenuTextMinAccuracyOrTargetsValue(nullptr));
	fr.goalaccuracy = 65; // accuracy wins over targets
	EXPECT_STREQ("%s473", frMenuTextMinAccuracyOrTargetsLabel(nullptr));
	EXPECT_STREQ("65%\n", frMenuTextMinAccuracyOrTargetsValue(nullptr));
	EXPECT_STREQ("%s472", frMenuTextTimeLimitLabel(nullptr));
	// 200 s is 3 x 60 + 20. Below a minute the minutes are left out, as with the 45 below.
	EXPECT_STREQ("3m 20s\n", frMenuTextTimeLimitValue(nullptr));
	fr.timelimit = 45;
	EXPECT_STREQ("45s\n", frMenuTextTimeLimitValue(nullptr));
	EXPECT_STREQ("%s471", frMenuTextAmmoLimitLabel(nullptr));
	frSetSlot(0); // RADUVU2: no grenade limit shown
	EXPECT_STREQ("30\n", frMenuTextAmmoLimitValue(nullptr));
	// Found weapons are kept one bit each, eight to a byte. Setting this bit puts the weapon on
	// the list.
	g_GameFile.weaponsfound[WEAPON_VUDAVARIRUD / 8] |= (u8)(1 << (WEAPON_VUDAVARIRUD % 8));
	// A slot is a position among the weapons available at the moment, so it has to be looked up
	// and cannot be written as a constant.
	for (s32 s = 0; s < frGetNumWeaponsAvailable(); s++) {
		if (frGetWeaponBySlot(s) == WEAPON_VUDAVARIRUD) {
			frSetSlot(s);
		}
	}
	// If the weapon were not in the list the slot would still be 0, and the checks below would run
	// on the wrong weapon.
	ASSERT_EQ(WEAPON_VUDAVARIRUD, frGetWeaponBySlot(frGetSlot()));
	// For this weapon the grenade limit follows the ammo after a slash; with 255, no limit, the
	// slash goes too.
	EXPECT_STREQ("30/4\n", frMenuTextAmmoLimitValue(nullptr));
	fr.sdgrenadelimit = 255;
	EXPECT_STREQ("30\n", frMenuTextAmmoLimitValue(nullptr));
	EXPECT_EQ("gun" + std::to_string(WEAPON_VUDAVARIRUD), std::string(frMenuTextWeaponName(nullptr)));

	fr.difficulty = 2;
	fr.failreason = 3;
	fr.score = 345;
	fr.targetsdestroyed = 17;
	EXPECT_STREQ("%s441", frMenuTextDifficultyName(nullptr));
	EXPECT_STREQ("%s459", frMenuTextFailReason(nullptr));
	EXPECT_STREQ("345\n", frMenuTextScoreValue(nullptr));
	EXPECT_STREQ("17\n", frMenuTextTargetsDestroyedValue(nullptr));
}

TEST_F(TrainingMenus, AccuracyIsZeroBeforeTheFirstShotAndAtMost100)
{
	struct Case {
		u16 shots, bullseye, ring1, ring2, ring3;
		const char *text;
	} cases[] = {
		{0, 0, 0, 0, 0, "0.0%\n"},
		{0, 3, 0, 0, 0, "0.0%\n"},
		{8, 1, 1, 1, 0, "37.5%\n"},
		{3, 1, 1, 1, 1, "100.0%\n"}, // a piercing shot hits twice
	};
	for (const Case &c : cases) {
		g_FrData.numshots = c.shots;
		g_FrData.numhitsbullseye = c.bullseye;
		g_FrData.numhitsring1 = c.ring1;
		g_FrData.numhitsring2 = c.ring2;
		g_FrData.numhitsring3 = c.ring3;
		EXPECT_STREQ(c.text, frMenuTextAccuracyValue(nullptr)) << c.shots;
	}
}

TEST_F(TrainingMenus, TimeTakenCarriesTheMinuteAndStopsAtTheLimit)
{
	struct Case {
		s32 frames;
		u8 limit;
		const char *text;
	} cases[] = {
		{0, 200, "0.00s\n"},
		{-240, 200, "0.00s\n"}, // still in the countdown
		{59 * 60 + 30, 200, "59.50s\n"},
		{60 * 60, 200, "1m  0s\n"},
		{61 * 60 + 1, 200, "1m  2s\n"},  // seconds round up
		{119 * 60 + 30, 200, "2m  0s\n"}, // a rounded-up 60 is the next minute
		{300 * 60, 200, "3m 20s\n"},     // capped at the limit
		{20 * 60, 10, "10.00s\n"},
	};
	for (const Case &c : cases) {
		g_FrData.timetaken = c.frames;
		g_FrData.timelimit = c.limit;
		EXPECT_STREQ(c.text, frMenuTextTimeTakenValue(nullptr)) << c.frames;
	}
	// Room for three characters and the end mark: the full text "2m  0s" is cut and still ended,
	// with nothing written past the buffer.
	char small[4];
	trainingFormatTimeTaken(119 * 60 + 30, small, sizeof(small));
	EXPECT_STREQ("2m ", small);
}

// [SECTION] bios and hangar

TEST_F(TrainingMenus, BioListGroupsCharactersThenMiscBios)
{
	// The list shows characters whose body is in the catalog and enabled. They are registered out
	// of order on purpose of the check below, which expects the list's own order.
	for (s32 b : {103, 86, 90}) {
		asset_entry *e = assetCatalogRegister(("base:body_" + std::to_string(b)).c_str(), ASSET_BODY);
		e->runtime_index = b;
		e->enabled = 1;
	}
	for (s32 t = 219; t <= 266; t++) {
		g_MenuFakes.texts[k_Misc + t] = "m" + std::to_string(t);
	}
	g_MenuFakes.texts[k_MpMenu + 421] = "Characters";
	g_MenuFakes.texts[k_MpMenu + 422] = "Other";
	g_GameFile.besttimes[7][0] = 50; // body 103 and misc bio 0
	g_GameFile.besttimes[17][1] = 50; // misc bios 2 and 3

	// Three characters and, from the best times above, the misc bios 0, 2 and 3.
	EXPECT_EQ(6u, ask(ciOfficeInformationMenuHandler, MENUOP_GETOPTIONCOUNT));
	EXPECT_EQ(2u, ask(ciOfficeInformationMenuHandler, MENUOP_GETOPTGROUPCOUNT));
	EXPECT_STREQ("Characters", (char *)ask(ciOfficeInformationMenuHandler, MENUOP_GETOPTGROUPTEXT, 0));
	EXPECT_STREQ("Other", (char *)ask(ciOfficeInformationMenuHandler, MENUOP_GETOPTGROUPTEXT, 1));
	EXPECT_EQ(0u, ask(ciOfficeInformationMenuHandler, MENUOP_GETGROUPSTARTINDEX, 0));
	EXPECT_EQ(3u, ask(ciOfficeInformationMenuHandler, MENUOP_GETGROUPSTARTINDEX, 1));
	// Characters first, then the misc names, which lie two ids apart: 259 for bio 0, 263 for bio 2
	// and 265 for bio 3.
	const char *names[] = {"m243", "m219", "m227", "m259", "m263", "m265"};
	for (s32 i = 0; i < 6; i++) {
		EXPECT_STREQ(names[i], (char *)ask(ciOfficeInformationMenuHandler, MENUOP_GETOPTIONTEXT, i)) << i;
	}

	menuPushRootDialog(&g_BioListMenuDialog, MENUROOT_TRAINING);
	set(nullptr, ciOfficeInformationMenuHandler, 0);
	EXPECT_EQ(0, g_ChrBioSlot);
	EXPECT_EQ(&g_BioProfileMenuDialog, top());
	EXPECT_STREQ("m243\n", ciMenuTextChrBioName(nullptr));
	EXPECT_STREQ("m244\n", ciMenuTextChrBioRace(nullptr));
	EXPECT_STREQ("m245\n", ciMenuTextChrBioAge(nullptr));
	// One slot serves both kinds of bio. The text functions of the kind not selected return null,
	// and the same holds the other way round below.
	EXPECT_EQ(nullptr, ciMenuTextMiscBioName(nullptr));
	menuPopDialog();
	set(nullptr, ciOfficeInformationMenuHandler, 4);
	// The slot is the position in the joined list: 4 is past the three characters, so it is the
	// second misc bio shown, number 2 with text 263.
	EXPECT_EQ(4, g_ChrBioSlot);
	EXPECT_EQ(4u, ask(ciOfficeInformationMenuHandler, MENUOP_GETSELECTEDINDEX));
	EXPECT_EQ(&g_BioTextMenuDialog, top());
	EXPECT_STREQ("m263\n", ciMenuTextMiscBioName(nullptr));
	EXPECT_EQ(nullptr, ciMenuTextChrBioName(nullptr));
}

TEST_F(TrainingMenus, HangarListOpensLocationOrVehiclePages)
{
	// Title and sub-heading share one text, split at the bar.
	for (s32 t = 290; t <= 335; t++) {
		g_MenuFakes.texts[k_Misc + t] = "Title" + std::to_string(t) + "|Sub" + std::to_string(t);
	}
	g_MenuFakes.texts[k_Misc + 290] = "Plain title"; // no sub-heading
	g_GameFile.besttimes[3][0] = 5;                   // hangar bios 3 and 14
	// Unlocked: 0, 3 | 14, 15.
	EXPECT_EQ(4u, ask(ciHangarInformationMenuHandler, MENUOP_GETOPTIONCOUNT));
	EXPECT_EQ(2u, ask(ciHangarInformationMenuHandler, MENUOP_GETOPTGROUPCOUNT));
	EXPECT_EQ(0u, ask(ciHangarInformationMenuHandler, MENUOP_GETGROUPSTARTINDEX, 0));
	EXPECT_EQ(2u, ask(ciHangarInformationMenuHandler, MENUOP_GETGROUPSTARTINDEX, 1));
	// Option 2 is the third unlocked bio, number 14, and 290 + 14 = 304. The list gets the text
	// whole, bar included.
	EXPECT_STREQ("Title304|Sub304", (char *)ask(ciHangarInformationMenuHandler, MENUOP_GETOPTIONTEXT, 2));

	menuPushRootDialog(&g_HangarListMenuDialog, MENUROOT_TRAINING);
	set(nullptr, ciHangarInformationMenuHandler, 0);
	EXPECT_EQ(&g_HangarLocationDetailsMenuDialog, top());
	EXPECT_STREQ("Plain title", bioMenuTextName(nullptr));
	// Without a bar there is no sub-heading, and the title stays as it is.
	EXPECT_EQ(nullptr, ciMenuTextHangarBioSubheading(nullptr));
	menuPopDialog();
	set(nullptr, ciHangarInformationMenuHandler, 1);
	EXPECT_EQ(&g_HangarLocationDetailsMenuDialog, top());
	EXPECT_STREQ("Sub293\n", ciMenuTextHangarBioSubheading(nullptr));
	menuPopDialog();
	set(nullptr, ciHangarInformationMenuHandler, 2);
	EXPECT_EQ(2, g_HangarBioSlot);
	EXPECT_EQ(&g_HangarVehicleDetailsMenuDialog, top());
	// The holograph page is linked as a sibling of the details page when a vehicle is opened.
	EXPECT_EQ(&g_HangarVehicleHolographMenuDialog, g_HangarVehicleDetailsMenuDialog.nextsibling);
	EXPECT_STREQ("Sub304\n", ciMenuTextHangarBioSubheading(nullptr));

	// The holograph page resets the preview for vehicles only.
	menumodel *m = &g_Menus[g_MpPlayerNum].menumodel;
	// Values other than 0, so that the reset can be seen. curposz is set as well because the reset
	// leaves it alone.
	m->curposx = m->newposy = m->curroty = m->newrotx = m->curscale = 3.0f;
	m->curposz = 3.0f;
	ciHangarHolographMenuDialog(MENUOP_DIALOGOPEN, &g_HangarVehicleHolographMenuDialog, nullptr);
	EXPECT_EQ(0.0f, m->curposx);
	EXPECT_EQ(0.0f, m->newposy);
	EXPECT_EQ(0.0f, m->curroty);
	EXPECT_EQ(0.0f, m->newrotx);
	EXPECT_EQ(0.0f, m->curscale);
	EXPECT_EQ(3.0f, m->curposz);
	// Slot 1 is bio 3, a location: opening the page must leave the preview as it was.
	g_HangarBioSlot = 1;
	m->curscale = 3.0f;
	ciHangarHolographMenuDialog(MENUOP_DIALOGOPEN, &g_HangarVehicleHolographMenuDialog, nullptr);
	EXPECT_EQ(3.0f, m->curscale);
}

TEST_F(TrainingMenus, CharacterProfilePlacesTheBodysPreview)
{
	for (s32 b : {86, 107, 91}) {
		asset_entry *e = assetCatalogRegister(("base:body_" + std::to_string(b)).c_str(), ASSET_BODY);
		e->runtime_index = b;
		e->enabled = 1;
	}
	// Best times unlock the bios of the other two bodies, so that slots 1 and 2 exist.
	g_GameFile.besttimes[1][0] = 5; // 107
	g_GameFile.besttimes[2][0] = 5; // 91
	struct Case {
		u8 slot;
		s32 ratio;
		f32 aspect;
		f32 x, y, scale, zoom;
	} cases[] = {
		{0, 0, 1.4545455f, -130.0f, -15.0f, 1.0f, 30.0f},
		{1, 1, 1.4545455f * 2, -50.0f, -15.0f, 0.7f, -1.0f},
		{2, 0, 1.4545455f, -130.0f, -27.0f, 1.0f, 30.0f},
	};
	menumodel *m = &g_Menus[g_MpPlayerNum].menumodel;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		g_ChrBioSlot = c.slot;
		s_Calls.screenRatio = c.ratio;
		s_Calls.aspect = c.aspect;
		// Called directly with the open op, so the preview is placed without pushing the dialog.
		ciCharacterProfileMenuDialog(MENUOP_DIALOGOPEN, &g_BioProfileMenuDialog, nullptr);
		EXPECT_NEAR(c.x, m->newposx, 1e-3);
		EXPECT_NEAR(c.y, m->newposy, 1e-3);
		EXPECT_NEAR(c.scale, m->newscale, 1e-6);
		// From here the values do not depend on the body or the screen, apart from the zoom.
		EXPECT_EQ(7, m->flags);
		EXPECT_EQ(c.zoom, m->zoom);
		EXPECT_EQ(120, m->zoomtimer60);
		EXPECT_EQ(60, m->rottimer60);
		// The cur values are where the preview starts, the same in each case; the new values
		// checked above are what it is given to move to.
		EXPECT_FLOAT_EQ(8.2f, m->curposx);
		EXPECT_FLOAT_EQ(-4.1f, m->curposy);
		EXPECT_FLOAT_EQ(0.00393f, m->curscale);
	}
}

} // namespace
