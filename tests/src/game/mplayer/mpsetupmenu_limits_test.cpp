// The setup's limits, handicaps and lock through their handlers, called with
// the operations the menu engine sends, over the real setup, player configs
// and lock. The bank texts are answered here (langGet is wrapped) with
// formats that show which text a label used: the "no limit" ends, the
// limits' values plus one, the handicap percentages, the lock's options
// under the challenge lock and otherwise.
#include <gtest/gtest.h>

#include <string>

#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/vars.h"

/* Set: the bank is not loaded, every text is missing. */
static bool s_NoBank = false;

// Stands in for langGet in the other suites that rely on these texts too, so changing a case here
// can break them. The "C" linkage keeps the symbol name unmangled, as a linker wrap needs.
extern "C" char *__wrap_langGet(s32 textid)
{
	// One buffer serves every default answer, so the next such call overwrites the previous text.
	// Tests copy a result into std::string before asking for another.
	static char text[64];
	if (s_NoBank) {
		return nullptr;
	}
	switch (textid) {
	case 20592: return (char *)"None\n";
	case 20593: return (char *)"%d pts\n";
	case 20594: return (char *)"%d min %s %n\n"; // conversions other than the int stay literal
	case 30098: return (char *)""; // arena names the list never offers (mpsetupmenu_arena_test.cpp)
	case 30099: return (char *)"???\n";
	default: snprintf(text, sizeof(text), "T%d\n", textid); return text;
	}
}

namespace {

// Clears the participants, player configs and boss file for each test. The limits and the lock are
// not assigned here, so a test that depends on them sets them first.
struct MpSetupMenuLimits : ::testing::Test {
	void SetUp() override
	{
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		mpClearAllParticipants();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(&g_BossFile, 0, sizeof(g_BossFile));
		g_MpSetup.scenario = MPSCENARIO_COMBAT;
		g_MpPlayerNum = 0;
		g_Vars.modifiedfiles = 0;
	}
	void TearDown() override { mpClearAllParticipants(); }
	static std::string label(MenuItemHandler h, u32 value, s32 param = 0)
	{
		char buf[16];
		// With the buffer filled by 'X', a zero byte can only come from the handler, which lets
		// the check below detect a missing terminator.
		memset(buf, 'X', sizeof(buf));
		menuitem item(MENUITEMTYPE_SLIDER, (u8)param, 0, menuref(), menuref(), h);
		handlerdata d = {};
		d.slider.value = value;
		d.slider.label = buf;
		h(MENUOP_GETSLIDERLABEL, &item, &d);
		EXPECT_NE(nullptr, memchr(buf, '\0', sizeof(buf))) << "label left unterminated";
		// EXPECT does not stop the function, so strnlen keeps the copy inside the buffer even when
		// no terminator was found.
		return std::string(buf, strnlen(buf, sizeof(buf)));
	}
	// MENUOP_GETSLIDER answers through the handler data; the other operations used here answer, if
	// at all, through the return value. `param` is carried by the item and picks the player for
	// handicaps.
	static u32 op(MenuItemHandler h, s32 operation, u32 value = 0, s32 param = 0)
	{
		menuitem item(MENUITEMTYPE_SLIDER, (u8)param, 0, menuref(), menuref(), h);
		handlerdata d = {};
		d.slider.value = value;
		const uintptr_t r = h(operation, &item, &d);
		return operation == MENUOP_GETSLIDER ? d.slider.value : (u32)r;
	}
	// Option texts come back as the return value, while counts and the selected index are written
	// into the data and reach the caller through `out`.
	static uintptr_t lock(s32 operation, uintptr_t value = 0, uintptr_t *out = nullptr)
	{
		menuitem item(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(), menuref(), menuhandlerMpLock);
		handlerdata d = {};
		d.dropdown.value = value;
		const uintptr_t r = menuhandlerMpLock(operation, &item, &d);
		if (out) {
			*out = d.dropdown.value;
		}
		return r;
	}
};

} // namespace

TEST_F(MpSetupMenuLimits, EachLimitIsLabelledNoneAtItsEndAndItsValuePlusOneBelow)
{
	struct Case {
		MenuItemHandler h;
		u32 value;
		const char *label;
	} cases[] = {
		{menuhandlerMpTimeLimitSlider, 60, "None\n"},
		{menuhandlerMpTimeLimitSlider, 59, "60 min %s %n\n"},
		{menuhandlerMpTimeLimitSlider, 0, "1 min %s %n\n"},
		{menuhandlerMpScoreLimitSlider, 100, "None\n"},
		{menuhandlerMpScoreLimitSlider, 9, "10 pts\n"},
		{menuhandlerMpTeamScoreLimitSlider, 400, "None\n"},
		{menuhandlerMpTeamScoreLimitSlider, 399, "400 pts\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		// The label buffer holds 15 characters and a terminator, so the expected text is cut to
		// the same length. The longest here, "60 min %s %n\n", has 13 and stays whole.
		EXPECT_EQ(std::string(c.label).substr(0, 15), label(c.h, c.value));
	}
	// Without a bank both ends of a slider read empty.
	s_NoBank = true;
	EXPECT_EQ("", label(menuhandlerMpTimeLimitSlider, 60));
	EXPECT_EQ("", label(menuhandlerMpTimeLimitSlider, 59));
	// The flag is static and affects later tests, so it must be cleared again. The checks above
	// are EXPECT, not ASSERT, so a mismatch still reaches this line.
	s_NoBank = false;
}

TEST_F(MpSetupMenuLimits, SlidersWriteTheirFieldsWithinRangeAndRestoreTheDefaults)
{
	// Each value lies past its slider's end and is stored as that end: 61 becomes 60, 250 becomes
	// 100, 1000 becomes 400.
	op(menuhandlerMpTimeLimitSlider, MENUOP_SET, 61);
	op(menuhandlerMpScoreLimitSlider, MENUOP_SET, 250);
	op(menuhandlerMpTeamScoreLimitSlider, MENUOP_SET, 1000);
	EXPECT_EQ(60, g_MpSetup.timelimit);
	EXPECT_EQ(100, g_MpSetup.scorelimit);
	EXPECT_EQ(400, g_MpSetup.teamscorelimit);
	EXPECT_EQ(400u, op(menuhandlerMpTeamScoreLimitSlider, MENUOP_GETSLIDER));
	op(menuhandlerMpRestoreScoreDefaults, MENUOP_SET);
	EXPECT_EQ(MPSETUP_DEFAULT_TIMELIMIT, g_MpSetup.timelimit);
	EXPECT_EQ(MPSETUP_DEFAULT_SCORELIMIT, g_MpSetup.scorelimit);
	EXPECT_EQ(MPSETUP_DEFAULT_TEAMSCORELIMIT, g_MpSetup.teamscorelimit);
	EXPECT_EQ(MPSETUP_DEFAULT_TIMELIMIT, (s32)op(menuhandlerMpTimeLimitSlider, MENUOP_GETSLIDER));
	// Restoring is refused to a player the lock keeps out.
	mpSetLock(4, 1);
	// Lock type 4 is held by player 1 while SetUp left the menu player at 0, hence the refusal.
	// Making player 1 the menu player lifts it.
	EXPECT_EQ(1u, op(menuhandlerMpRestoreScoreDefaults, MENUOP_CHECKDISABLED));
	g_MpPlayerNum = 1;
	EXPECT_EQ(0u, op(menuhandlerMpRestoreScoreDefaults, MENUOP_CHECKDISABLED));
}

TEST_F(MpSetupMenuLimits, HandicapsShowTheirDamageScaleAndHideForAbsentPlayers)
{
	struct Case {
		u32 handicap;
		const char *label;
	} cases[] = {{0, "10%\n"}, {127, "100%\n"}, {128, "100%\n"}, {255, "1000%\n"}};
	// Handicaps are stored as given, unlike the limits, which are labelled one higher. Values 127
	// and 128 share the label "100%".
	for (const Case &c : cases) {
		SCOPED_TRACE(c.handicap);
		op(menuhandlerMpHandicapPlayer, MENUOP_SET, c.handicap, 2);
		EXPECT_EQ(c.handicap, g_PlayerConfigsArray[2].handicap);
		EXPECT_EQ(c.handicap, op(menuhandlerMpHandicapPlayer, MENUOP_GETSLIDER, 0, 2));
		EXPECT_EQ(c.label, label(menuhandlerMpHandicapPlayer, c.handicap, 2));
	}
	// Player 2 not in play: the row is hidden and unnamed; in play it shows the name without its newline.
	snprintf(g_PlayerConfigsArray[2].base.name, sizeof(g_PlayerConfigsArray[2].base.name), "Rook\n");
	menuitem item(MENUITEMTYPE_SLIDER, 2, 0, menuref(), menuref(), menuhandlerMpHandicapPlayer);
	// The config already has a name, so hiding depends on the participant pool, which SetUp
	// emptied.
	EXPECT_EQ(1u, op(menuhandlerMpHandicapPlayer, MENUOP_CHECKHIDDEN, 0, 2));
	EXPECT_EQ("", std::string(mpMenuTextHandicapPlayerName(&item)));
	mpAddParticipantAt(2, PARTICIPANT_LOCAL, 0, 0, 2);
	EXPECT_EQ(0u, op(menuhandlerMpHandicapPlayer, MENUOP_CHECKHIDDEN, 0, 2));
	EXPECT_EQ("Rook", std::string(mpMenuTextHandicapPlayerName(&item)));
	op(menuhandlerMpRestoreHandicapDefaults, MENUOP_SET);
	// The configs started at zero and player 2 was last set to 255, so 128 in all eight shows that
	// the restore wrote each one.
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(128, g_PlayerConfigsArray[i].handicap) << i;
	}
}

TEST_F(MpSetupMenuLimits, TheLockOffersOneOptionUnderTheChallengeLockAndFiveOtherwise)
{
	uintptr_t v = 0;
	snprintf(g_PlayerConfigsArray[0].base.name, sizeof(g_PlayerConfigsArray[0].base.name), "Ann\n");
	snprintf(g_PlayerConfigsArray[3].base.name, sizeof(g_PlayerConfigsArray[3].base.name), "Dee\n");

	// Type 5 is the challenge lock.
	mpSetLock(5, 0);
	lock(MENUOP_GETOPTIONCOUNT, 0, &v);
	EXPECT_EQ(1u, v);
	EXPECT_EQ("T20529\n", std::string((const char *)lock(MENUOP_GETOPTIONTEXT, 0)));
	lock(MENUOP_GETSELECTEDINDEX, 0, &v);
	EXPECT_EQ(0u, v);
	lock(MENUOP_SET, 0);
	EXPECT_EQ(5, mpGetLockType()) << "choosing under the challenge lock changes nothing";
	// The boss file is flagged even though the lock type stayed at 5.
	EXPECT_EQ(0x02u, g_Vars.modifiedfiles & 0x02u);

	mpSetLock(0, 0);
	// Cleared so that the later check of this bit proves the second choice raised it by itself.
	g_Vars.modifiedfiles = 0;
	lock(MENUOP_GETOPTIONCOUNT, 0, &v);
	EXPECT_EQ(5u, v);
	EXPECT_EQ("T20525\n", std::string((const char *)lock(MENUOP_GETOPTIONTEXT, 0)));
	EXPECT_EQ("T20528\n", std::string((const char *)lock(MENUOP_GETOPTIONTEXT, 3)));
	EXPECT_EQ("Ann", std::string((const char *)lock(MENUOP_GETOPTIONTEXT, 4))) << "the menu player's own name";
	g_MpPlayerNum = 3;
	// Option 4 makes the current menu player the holder, here player 3.
	lock(MENUOP_SET, 4);
	EXPECT_EQ(4, mpGetLockType());
	EXPECT_EQ(3, mpGetLockPlayerNum());
	EXPECT_EQ(0x02u, g_Vars.modifiedfiles & 0x02u);
	// With the menu player back at 0, "Dee" can only come from the lock's holder.
	g_MpPlayerNum = 0;
	EXPECT_EQ("Dee", std::string((const char *)lock(MENUOP_GETOPTIONTEXT, 4))) << "the holder's name";
	lock(MENUOP_GETSELECTEDINDEX, 0, &v);
	EXPECT_EQ(4u, v);
	lock(MENUOP_SET, 1);
	EXPECT_EQ(1, mpGetLockType());
	// Choosing type 1 as player 0 also moves the holder number from 3 to 0.
	EXPECT_EQ(0, mpGetLockPlayerNum());
}

TEST_F(MpSetupMenuLimits, TheMatchControlHidesALimitOfNoneAndShowsTheOthersPlusOne)
{
	// `param` selects the limit: 0 time, 1 score, 2 team score. Each visible case leaves the other
	// two limits at their "none" ends (60, 100 or 400), so a label that read the wrong field would
	// be hidden and fail.
	struct Case {
		s32 param;
		u32 timelimit, scorelimit, teamscorelimit;
		bool hidden;
		const char *text;
	} cases[] = {
		{0, 60, 0, 0, true, nullptr},
		{0, 9, 100, 400, false, "10 min %s %n\n"},
		{1, 60, 100, 0, true, nullptr},
		{1, 60, 24, 400, false, "25 pts\n"},
		{2, 60, 100, 400, true, nullptr},
		{2, 60, 100, 399, false, "400 pts\n"},
	};
	for (const Case &c : cases) {
		// The trace joins both numbers: 1060 means param 1 with a time limit of 60.
		SCOPED_TRACE(c.param * 1000 + (s32)c.timelimit);
		g_MpSetup.timelimit = c.timelimit;
		g_MpSetup.scorelimit = c.scorelimit;
		g_MpSetup.teamscorelimit = c.teamscorelimit;
		menuitem row(MENUITEMTYPE_LABEL, (u8)c.param, 0, menuref(), menuref(), menuhandlerMpInGameLimitLabel);
		handlerdata d = {};
		EXPECT_EQ(c.hidden, menuhandlerMpInGameLimitLabel(MENUOP_CHECKHIDDEN, &row, &d) != 0);
		// Hidden rows have no expected text, so the text function is asked only for visible ones.
		if (c.text) {
			EXPECT_STREQ(c.text, mpMenuTextInGameLimit(&row));
		}
	}
	EXPECT_STREQ("T20768\n", menutextPauseOrUnpause(nullptr));
}
