/*
 * Drives the active menu with faked input, one tick at a time, and checks the slot it picks, the
 * screen it shows and the change to the player's weapon, hands and devices. SetUp brings the
 * shared game globals to a known state and resets the menus. A test then fills the inventory,
 * calls amOpen, sets g_Input and calls tick, whose held list keeps the menu open; a tick without
 * the menu button closes it and applies the slot. The bars test reads the display list from
 * amRender instead.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "actionmap.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "game/activemenu.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "log_fixture.h"
#include "weapon_player_test.h"
#include "weapons/activemenu_local.h"

namespace {

using weaponfix::g_Input;

class ActiveMenuTest : public qvtest::WeaponTest {
protected:
	void SetUp() override
	{
		WeaponTest::SetUp();
		g_PlayerExtCfg[0].radialmenuspeed = 1.0f;
		g_Vars.currentplayerstats->mpindex = 0;
		g_PlayerConfigsArray[0].contpad1 = 0;
		g_MissionConfig.iscoop = 0;
		g_Vars.numaibuddies = 0;
		g_Vars.lvupdate240 = 4;
		// Builds the favourites from the match state at the time of the call, so a test that turns
		// a match on and sets its weapons has to call it again.
		amReset();
	}
	void TearDown() override
	{
		// Tests turn these on and SetUp does not clear them, so a match would leak into the next
		// test.
		g_Vars.normmplayerisrunning = 0;
		g_MpSetup.options = 0;
		WeaponTest::TearDown();
	}
	/* Guns 2..9 in the inventory: positions in fill order top-left, top, bottom, left, right, ... */
	void eightGuns()
	{
		// Weapon 2 lands in slot 0 and weapon 3 in slot 1, which is why choosing the top slot asks
		// for weapon 3.
		for (s32 w = 2; w <= 9; w++) {
			set.gun(w, 1);
			invGiveSingleWeapon(w);
		}
		p->ammoheldarr[1] = 100;
	}
	void tick(std::initializer_list<s32> held = {ACTION_USE})
	{
		g_Input.held = held;
		amTick();
		// A press lasts one tick, while mouse and stick values stay until the test changes them.
		g_Input.pressed.clear();
	}
	activemenu &menu() { return g_AmMenus[0]; }
};

TEST_F(ActiveMenuTest, MouseSelectionEquipsTheChosenWeaponOnRelease)
{
	eightGuns();
	p->gunctrl.weaponnum = 2;
	amOpen();
	ASSERT_EQ(p->activemenumode, 1);
	EXPECT_EQ(g_PlayersWithControl[0], 0);
	tick();
	EXPECT_EQ(menu().slotnum, AM_SLOT_CENTRE);
	g_Input.mouselocked = true;
	g_Input.mousedy = -40.0f; // up the screen: the top slot
	tick();
	EXPECT_EQ(menu().slotnum, 1);
	LogMark mark;
	tick({}); // the menu button let go
	EXPECT_EQ(p->activemenumode, 0);
	EXPECT_EQ(g_PlayersWithControl[0], 1);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunEquipWeapon2 enter player=0 hand=0 req_wpn=3"), 1u);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, 3);
	tick({});
	EXPECT_EQ(menu().mousex, 0.0f);
}

TEST_F(ActiveMenuTest, ThePcModeStaysOpenWhileTheDpadOrTheNextWeaponHoldIsHeld)
{
	eightGuns();
	g_PlayerConfigsArray[0].controlmode = 8;
	const struct {
		std::initializer_list<s32> held;
		s32 open;
	} cases[] = {
		{{ACTION_DPAD_DOWN}, 1},
		{{ACTION_WEAPON_NEXT}, 1}, // the hold that opened it
		{{ACTION_USE}, 0}, // the other modes' button
		{{}, 0},
	};
	for (const auto &c : cases) {
		amOpen();
		tick(c.held);
		EXPECT_EQ(p->activemenumode, c.open) << c.held.size();
		p->activemenumode = 0;
	}
	// Held through the choice, the release applies it.
	p->gunctrl.weaponnum = 2;
	amOpen();
	g_Input.mouselocked = true;
	g_Input.mousedy = -40.0f;
	tick({ACTION_WEAPON_NEXT});
	EXPECT_EQ(menu().slotnum, 1);
	g_Input.mousedy = 0.0f;
	LogMark mark;
	tick({});
	EXPECT_EQ(p->activemenumode, 0);
	EXPECT_EQ(mark.count("LOG.WPN.DIAG: bgunEquipWeapon2 enter player=0 hand=0 req_wpn=3"), 1u);
	g_PlayerConfigsArray[0].controlmode = 0;
}

TEST_F(ActiveMenuTest, StickAngleChoosesEdgeOrCorner)
{
	eightGuns();
	const struct {
		f32 degrees;
		u8 slot;
	} cases[] = {{10, 1}, {20, 2}, {-10, 1}, {-20, 0}, {80, 5}, {70, 2}, {180, 7}, {160, 8}};
	for (const auto &c : cases) {
		amOpen();
		// With x the sine and y the cosine, 0 degrees is straight up and positive angles turn
		// right. 10 degrees still reads as the top edge and 20 as the corner; 70 is that same
		// corner and 80 the right edge.
		g_Input.ax = sinf(c.degrees * 3.14159265f / 180.0f);
		g_Input.ay = cosf(c.degrees * 3.14159265f / 180.0f);
		tick();
		EXPECT_EQ(menu().slotnum, c.slot) << c.degrees;
		g_Input.ax = g_Input.ay = 0.0f;
		menu().slotnum = AM_SLOT_CENTRE;
		p->activemenumode = 0;
	}
}

TEST_F(ActiveMenuTest, ButtonsLeaveACornerOnTheFourthTickAndIdleReturnsToTheCentre)
{
	eightGuns();
	amOpen();
	tick({ACTION_USE, ACTION_DPAD_UP, ACTION_DPAD_LEFT});
	EXPECT_EQ(menu().slotnum, 0);
	// Up alone keeps the corner for three ticks and moves to the top on the fourth, so two buttons
	// let go slightly apart do not lose the corner. Without buttons the slot then holds for 15
	// ticks and falls back to the centre on the 16th.
	const u8 expect[] = {0, 0, 0, 1};
	for (u8 slot : expect) {
		tick({ACTION_USE, ACTION_DPAD_UP});
		EXPECT_EQ(menu().slotnum, slot);
	}
	for (s32 i = 0; i < 15; i++) {
		tick();
		ASSERT_EQ(menu().slotnum, 1) << i;
	}
	tick();
	EXPECT_EQ(menu().slotnum, AM_SLOT_CENTRE);
	LogMark mark;
	tick({});
	EXPECT_EQ(mark.count("bgunEquipWeapon2"), 0u); // nothing applied
}

TEST_F(ActiveMenuTest, EmptySlotsAreNeverSelected)
{
	set.gun(2, 1);
	invGiveSingleWeapon(2);
	amOpen();
	// Slots past the centre are one ahead of the inventory positions, so down, slot 7, reads
	// position 6. The one gun fills position 0.
	tick({ACTION_USE, ACTION_DPAD_DOWN}); // position 6 is empty
	EXPECT_EQ(menu().slotnum, AM_SLOT_CENTRE);
	tick({ACTION_USE, ACTION_DPAD_UP, ACTION_DPAD_LEFT});
	EXPECT_EQ(menu().slotnum, 0);
}

TEST_F(ActiveMenuTest, CloakLabelShowsWholeSecondsRoundedUp)
{
	weaponfix::g_Texts[22507] = "Cloak %d s %s";
	set.add(WEAPON_CLOAKINGDEVICE);
	set.func(WEAPON_CLOAKINGDEVICE, 0, 5).device.device = 0x10;
	invGiveSingleWeapon(WEAPON_CLOAKINGDEVICE);
	p->ammoheldarr[20] = 61;
	amOpen();
	char label[AM_LABEL_SIZE];
	u32 flags = 0;
	// A count of 61 shows as 2, since a started second counts as whole. The %d is filled in and
	// the %s stays in the label as plain text.
	amGetSlotDetails(0, &flags, label);
	EXPECT_STREQ(label, "Cloak 2 s %s");
	char cut[AM_LABEL_SIZE];
	// The limit of 5 leaves out the terminator and may cut inside the number: "abc1234def" becomes
	// "abc12".
	amFormatCount(cut, 5, "abc%ddef", 1234);
	EXPECT_STREQ(cut, "abc12");
}

TEST_F(ActiveMenuTest, MatchFavouritesPutUnarmedFirstThenTheMatchWeapons)
{
	g_Vars.normmplayerisrunning = 1;
	const u8 weapons[6] = {5, 0, 83, 11, 12, 84};
	memcpy(g_MpSetup.weapons, weapons, sizeof(weapons));
	amReset();
	// Unarmed (1) takes position 0, then 5, 11 and 12 take 1, 6 and 3, following the fill order
	// top, bottom, left. The entries 0, 83 and 84 use up no position, and 255 marks an empty one.
	const u8 expect[8] = {1, 5, 255, 12, 255, 255, 11, 255};
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(g_AmMenus[3].favourites[i], expect[i]) << i;
	}
}

TEST_F(ActiveMenuTest, ApplyFillsTheHandsByKind)
{
	set.gun(WEAPON_DORAVE4, 1, 0x1000);
	set.gun(WEAPON_REMOTEMINE, 2);
	set.gun(WEAPON_CYCLONE, 3);
	set.add(WEAPON_NIGHTVISION);
	set.func(WEAPON_NIGHTVISION, 0, 5).device.device = 0x2;
	invGiveSingleWeapon(WEAPON_DORAVE4);
	invGiveDoubleWeapon(WEAPON_DORAVE4, WEAPON_DORAVE4);
	invGiveSingleWeapon(WEAPON_REMOTEMINE);
	invGiveSingleWeapon(WEAPON_CYCLONE);
	invGiveSingleWeapon(WEAPON_NIGHTVISION);
	amOpen();
	const struct {
		s32 weapon;
		s32 right;
		bool dual;
	} cases[] = {{WEAPON_REMOTEMINE, WEAPON_REMOTEMINE, true}, {WEAPON_CYCLONE, WEAPON_CYCLONE, false},
		{WEAPON_DORAVE4, WEAPON_DORAVE4, true}};
	for (const auto &c : cases) {
		// Starts with both hands in use, so the Cyclone's false has to come from amApply. A
		// switchtoweaponnum of -1 means no switch is asked for.
		p->gunctrl.weaponnum = WEAPON_UNARMED;
		p->gunctrl.switchtoweaponnum = -1;
		p->gunctrl.dualwielding = 1;
		p->hands[1].inuse = 1;
		s32 slot = -1;
		for (s32 s = 0; s < 9; s++) {
			if (s != 4 && invGetWeaponNumByIndex(menu().invindexes[s - (s > 4)]) == c.weapon) {
				slot = s;
			}
		}
		ASSERT_GE(slot, 0);
		amApply(slot);
		EXPECT_EQ(p->gunctrl.switchtoweaponnum, c.right) << c.weapon;
		EXPECT_EQ(p->gunctrl.dualwielding, c.dual) << c.weapon;
	}
	// A device switches without touching the hands.
	p->gunctrl.switchtoweaponnum = -1;
	for (s32 s = 0; s < 9; s++) {
		if (s != 4 && invGetWeaponNumByIndex(menu().invindexes[s - (s > 4)]) == WEAPON_NIGHTVISION) {
			amApply(s);
			EXPECT_EQ(p->devicesactive, 0x2u);
			amApply(s);
		}
	}
	EXPECT_EQ(p->devicesactive, 0u);
	EXPECT_EQ(p->gunctrl.switchtoweaponnum, -1);
}

TEST_F(ActiveMenuTest, FireOnTheCentreSkipsTheFunctionsOfAFunctionlessWeapon)
{
	set.add(WEAPON_BRIEFCASE);
	p->hands[0].gset.weaponnum = WEAPON_BRIEFCASE;
	amOpen();
	g_Input.pressed = {ACTION_FIRE_PRIMARY};
	tick();
	EXPECT_EQ(menu().screenindex, 0);
	set.gun(WEAPON_DORAVE4, 1);
	p->hands[0].gset.weaponnum = WEAPON_DORAVE4;
	g_Input.pressed = {ACTION_FIRE_PRIMARY};
	tick();
	EXPECT_EQ(menu().screenindex, 1);
}

TEST_F(ActiveMenuTest, ModifierJumpsToAllTeamMatesAndBack)
{
	g_Vars.normmplayerisrunning = 1;
	g_MpSetup.options = 0x2;
	p->numaibuddies = 2;
	amOpen();
	menu().screenindex = 3;
	// Team mate screens start at 2, so 3 is the second one. The held modifier moves to screen 2
	// with allbots set and keeps 3 in origscreennum; letting go returns there and clears it.
	tick({ACTION_USE, ACTION_FIRE_SECONDARY});
	EXPECT_EQ(menu().screenindex, 2);
	EXPECT_EQ(menu().allbots, 1);
	EXPECT_EQ(menu().origscreennum, 3);
	tick();
	EXPECT_EQ(menu().screenindex, 3);
	EXPECT_EQ(menu().origscreennum, 0);
}

TEST_F(ActiveMenuTest, FunctionToggleStaysPendingUntilAccepted)
{
	set.gun(WEAPON_SNIPERRIFLE, 1, 0, 1);
	p->gunctrl.weaponnum = WEAPON_SNIPERRIFLE;
	p->hands[0].gset.weaponnum = WEAPON_SNIPERRIFLE;
	p->hands[0].gset.weaponfunc = 0;
	amOpen();
	menu().screenindex = 1;
	// A refused request stays in togglefunc and is tried again on later ticks, until one accepts
	// it, clears it and sets activatesecondary.
	amApply(7); // the secondary, while the primary is in force
	EXPECT_EQ(menu().togglefunc, 1);
	tick();
	EXPECT_EQ(menu().togglefunc, 1); // refused: the scope is not up yet
	p->hands[0].gset.weaponfunc = 1;
	tick();
	EXPECT_EQ(menu().togglefunc, 0);
	EXPECT_EQ(p->hands[0].activatesecondary, 1);
}

TEST_F(ActiveMenuTest, PickTargetOpensOneDialogAndClosesTheWheel)
{
	amOpen();
	amOpenPickTarget();
	amOpenPickTarget();
	EXPECT_EQ(weaponfix::g_DialogPushes, 1);
	EXPECT_EQ(p->activemenumode, 0);
}

TEST_F(ActiveMenuTest, PassiveModeKeepsTheMenuShut)
{
	p->gunctrl.passivemode = 1;
	amOpen();
	EXPECT_EQ(p->activemenumode, 0);
}

} // namespace

namespace {

class ActiveMenuBarsTest : public ActiveMenuTest {};

TEST_F(ActiveMenuBarsTest, CommandedSimulantBarsShowHealthAndShield)
{
	static chrdata chr;
	chr = {};
	g_MpAllChrPtrs[5] = &chr;
	g_Vars.normmplayerisrunning = 1;
	g_MpSetup.options = 0x2;
	p->numaibuddies = 1;
	p->aibuddynums[0] = 5;
	// Of 10 maximum damage, 2 leaves 80 percent health and a green bar, 9 leaves 10 percent and a
	// red one. Both cases take 20 commands, so an empty shield still gets its rectangle, with zero
	// width.
	const struct {
		f32 damage, cshield;
		u32 firstcolour;
		s32 commands;
	} cases[] = {{2.0f, 4.0f, 0x00c00060, 20}, {9.0f, 0.0f, 0xff000060, 20}};
	for (const auto &c : cases) {
		chr.maxdamage = 10.0f;
		chr.damage = c.damage;
		chr.cshield = c.cshield;
		amOpen();
		menu().screenindex = 2;
		Gfx list[64] = {};
		Gfx *end = amRender(list);
		EXPECT_EQ(p->commandingaibot, &chr);
		EXPECT_EQ(end - list, c.commands);
		EXPECT_EQ(list[0].words.w0, 0x3affffffu);
		EXPECT_EQ(list[1].words.w0, 0xe7000000u);
		EXPECT_EQ(list[5].words.w0, 0xfa000000u);
		EXPECT_EQ(list[5].words.w1, c.firstcolour);
		EXPECT_EQ(list[end - list - 1].words.w0, 0x3affffcfu);
		// The shield bar fills an eighth of the bar per shield unit.
		const u32 x2 = (u32)(list[14].words.w0 & 0xfffffc) / 4, x1 = (u32)list[15].words.w0 / 4;
		// Rectangle edges are stored in quarter pixels, hence the division by 4 above. On a bar 64
		// wide, a shield of 4 gives 64 * 0.125 * 4 = 32 pixels.
		EXPECT_EQ(x2 - x1, (u32)(64 * 0.125f * c.cshield));
		p->activemenumode = 0;
	}
	g_MpAllChrPtrs[5] = nullptr;
}

} // namespace
