/*
 * The device and holo dialogs' handlers and texts over the real sessions and stage flags. Texts are their ids
 * ("text <id>", a wrap of the language banks); the menu stack's push and close and the weapon preview are
 * recorded; the time texts are the training menus' own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/bgun.h"
#include "game/chrmgr.h"
#include "game/gamefile.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/training_devices.h"
#include "lib/libsvc.h"
#include "lib/vars.h"

extern "C" {
// For MENUOP_GETOPTIONTEXT the list handlers return a text pointer as their result, which the
// tests cast back. Other answers come through data->list.value.
MenuItemHandlerResult dtDeviceListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult htHoloListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult dtTrainingDetailsMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerDtOkOrResume(s32 operation, struct menuitem *item, union handlerdata *data);
// The holo counterpart of menuhandlerDtOkOrResume: it starts the session and closes the menu.
MenuItemHandlerResult menuhandler001a6a34(s32 operation, struct menuitem *item, union handlerdata *data);
// Cancel for the device session; menuhandler001a6a70 below does the same for the holo session.
MenuItemHandlerResult menuhandler001a6514(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandler001a6a70(s32 operation, struct menuitem *item, union handlerdata *data);
char *dtMenuTextName(struct menudialogdef *dialogdef);
char *htMenuTextName(struct menudialogdef *dialogdef);
char *dtMenuTextOkOrResume(struct menuitem *item);
char *htMenuTextCancelOrAbort(struct menuitem *item);
char *dtMenuTextTimeTakenValue(struct menuitem *item);
char *htMenuTextTimeTakenValue(struct menuitem *item);
}

namespace {

struct menurecord {
	std::vector<menudialogdef *> pushed;
	s32 closes = 0;
	std::vector<s32> previews;
};

// Global because the wraps are plain C functions and can't reach the fixture. SetUp replaces it
// with an empty record.
menurecord g_Menu;

} // namespace

extern "C" {

// The linker's wrap option sends calls of menuPushDialog here. The dialog is only noted, so the
// real menu stack stays as it was.
void __wrap_menuPushDialog(menudialogdef *dialogdef)
{
	g_Menu.pushed.push_back(dialogdef);
}

void __wrap_func0f0f8120(void)
{
	g_Menu.closes++;
}

void __wrap_func0f105948(s32 weaponnum)
{
	g_Menu.previews.push_back(weaponnum);
	// Leaves a full-size scale behind, so a smaller one seen later must have been set after the
	// preview was asked for.
	g_Menus[g_MpPlayerNum].menumodel.newscale = 1.0f;
}

char *__wrap_langGet(s32 textid)
{
	// One string per id, kept for the life of the program: callers hold the returned pointer, and
	// map nodes don't move when other ids are added.
	static std::map<s32, std::string> s_texts;
	std::string &t = s_texts[textid];
	t = "text " + std::to_string(textid);
	return t.data();
}

}

namespace {

constexpr s32 L_MPMENU(s32 n)
{
	return 20480 + n;
}
constexpr s32 L_MISC(s32 n)
{
	return 22528 + n;
}

// Returns a std::string, so comparing it with a char pointer compares the characters and not the
// addresses.
std::string text(s32 id)
{
	return "text " + std::to_string(id);
}

class TrainingDeviceMenus : public ::testing::Test {
protected:
	// Lives inside the fixture, so g_Vars.currentplayer must be cleared in TearDown before this
	// object is destroyed.
	player m_player = {};

	void SetUp() override
	{
		g_Menu = menurecord();
		g_StageFlags = 0;
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		g_Vars.currentplayer = &m_player;
		g_Vars.lvupdate60 = 1;
		// Without waypoints a holo session has no segment to close or reopen.
		g_StageSetup.waypoints = nullptr;
		dtReset();
		htReset();
		// 1 means the state was already cleared once, so opening a details dialog leaves the
		// records alone. A test that wants the clearing sets it back to 0.
		var80088adc = 1;
		var80088bb8 = 1;
		g_DtSlot = 0;
		var80088bb4 = 0;
	}

	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
	}
};

TEST_F(TrainingDeviceMenus, DeviceListNamesTheOfferedGadgetsAndOpensTheirDetails)
{
	// Flag 49 offers device 9, the cloak, next to device 0, which needs no flag. The list is then
	// {0, 9}.
	gamefileSetFlag(49);
	handlerdata d = {};
	dtDeviceListMenuHandler(MENUOP_GETOPTIONCOUNT, nullptr, &d);
	EXPECT_EQ(2u, d.list.value);
	d.list.value = 1;
	const char *name = (const char *)dtDeviceListMenuHandler(MENUOP_GETOPTIONTEXT, nullptr, &d);
	EXPECT_STREQ(bgunGetName(WEAPON_CLOAKINGDEVICE), name);
	// list.value is both input and output, so it is set again before each call and no call relies
	// on what the last one left there.
	d.list.value = 1;
	dtDeviceListMenuHandler(MENUOP_SET, nullptr, &d);
	EXPECT_EQ(1, g_DtSlot);
	EXPECT_EQ((std::vector<menudialogdef *>{&g_DtDetailsMenuDialog}), g_Menu.pushed);
	// A value the list can't hold, so the 1 read back must have been written by the handler.
	d.list.value = 99;
	dtDeviceListMenuHandler(MENUOP_GETSELECTEDINDEX, nullptr, &d);
	EXPECT_EQ(1u, d.list.value);

	// The details name the slot's gadget and give its texts.
	EXPECT_STREQ(bgunGetName(WEAPON_CLOAKINGDEVICE), dtMenuTextName(&g_DtDetailsMenuDialog));
	// These are the texts of device 9: slot 1 is translated to a device index first, not used as
	// one.
	EXPECT_EQ(text(L_MISC(278)), dtGetDescription());
	EXPECT_EQ(text(L_MISC(366)), dtGetTip1());
	EXPECT_EQ(text(L_MISC(376)), dtGetTip2());
}

TEST_F(TrainingDeviceMenus, HoloListOffersSevenSessionsByName)
{
	handlerdata d = {};
	htHoloListMenuHandler(MENUOP_GETOPTIONCOUNT, nullptr, &d);
	// No game file flag is set here, so all seven sessions are offered to a new agent.
	EXPECT_EQ(7u, d.list.value);
	d.list.value = 6;
	// Session names are consecutive from 410: index 6 gives 416, and index 2 below gives 412.
	EXPECT_EQ(text(L_MISC(416)), (const char *)htHoloListMenuHandler(MENUOP_GETOPTIONTEXT, nullptr, &d));
	d.list.value = 2;
	htHoloListMenuHandler(MENUOP_SET, nullptr, &d);
	// var80088bb4 is the selected holo slot, as g_DtSlot is for devices.
	EXPECT_EQ(2, var80088bb4);
	EXPECT_EQ((std::vector<menudialogdef *>{&g_HtDetailsMenuDialog}), g_Menu.pushed);
	EXPECT_EQ(text(L_MISC(412)), htMenuTextName(&g_HtDetailsMenuDialog));
	EXPECT_EQ(text(L_MISC(338)), htGetDescription());
	EXPECT_EQ(text(L_MISC(345)), htGetTip1());
	EXPECT_EQ(text(L_MISC(352)), htGetTip2());
}

TEST_F(TrainingDeviceMenus, DetailsOpenClearsOnceAndShowsTheGadgetSmaller)
{
	// Puts the mode back to not yet cleared, so that this opening does the clearing.
	var80088adc = 0;
	g_DtData.finished = 1;
	dtTrainingDetailsMenuDialog(MENUOP_DIALOGOPEN, &g_DtDetailsMenuDialog, nullptr);
	EXPECT_EQ(1, var80088adc);
	EXPECT_FALSE(g_DtData.finished);
	// SetUp selects slot 0, which is the uplink.
	EXPECT_EQ((std::vector<s32>{WEAPON_DATAUPLINK}), g_Menu.previews);
	EXPECT_EQ(WEAPON_DATAUPLINK, g_Menus[g_MpPlayerNum].scratch.training.weaponnum);
	// The preview wrap sets the scale to 1.0, so 0.4 also proves the order: preview first, then
	// the scale.
	EXPECT_FLOAT_EQ(0.4f, g_Menus[g_MpPlayerNum].menumodel.newscale);
}

TEST_F(TrainingDeviceMenus, OkStartsTheSessionAndClosesTheMenuAndItsTextsFollowTheSession)
{
	EXPECT_EQ(text(L_MPMENU(427)), dtMenuTextOkOrResume(nullptr));
	menuhandlerDtOkOrResume(MENUOP_SET, nullptr, nullptr);
	EXPECT_TRUE(g_DtData.intraining);
	EXPECT_EQ(1, g_Menu.closes);
	EXPECT_EQ(text(L_MPMENU(428)), dtMenuTextOkOrResume(nullptr));

	EXPECT_EQ(text(L_MPMENU(429)), htMenuTextCancelOrAbort(nullptr));
	// The device session is still running. The two modes keep separate records, so starting one
	// doesn't end the other, and the close count adds up to 2.
	menuhandler001a6a34(MENUOP_SET, nullptr, nullptr);
	EXPECT_TRUE(g_HtData.intraining);
	EXPECT_EQ(2, g_Menu.closes);
	EXPECT_EQ(text(L_MPMENU(430)), htMenuTextCancelOrAbort(nullptr));
	// Other operations start nothing.
	dtEnd();
	// The session has just been ended, so a start by this operation would show in intraining.
	menuhandlerDtOkOrResume(MENUOP_GETOPTIONCOUNT, nullptr, nullptr);
	EXPECT_FALSE(g_DtData.intraining);
}

TEST_F(TrainingDeviceMenus, CancelEndsAnIdleSession)
{
	struct row {
		const char *what;
		MenuItemHandler cancel;
		u32 endflag;
	};
	const row rows[] = {
		{"device", menuhandler001a6514, TRAININGFLAG_DT_ENDED},
		{"holo", menuhandler001a6a70, TRAININGFLAG_HT_ENDED},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		// The running state is written by hand without a begin, so intraining is still false.
		// Cancel must clean up even then.
		g_StageFlags = TRAININGFLAG_RUNNING;
		m_player.training = 1;
		m_player.varekhealth = 0.5f;
		r.cancel(MENUOP_SET, nullptr, nullptr);
		// Compares the whole word: the running flag must be gone and only the mode's ended flag
		// left.
		EXPECT_EQ(r.endflag, g_StageFlags);
		EXPECT_EQ(0u, m_player.training);
		EXPECT_FLOAT_EQ(1.0f, m_player.varekhealth);
	}
}

TEST_F(TrainingDeviceMenus, ResultDialogsTellTheStageWhenTheyClose)
{
	menudialogdef *dialogs[] = {&g_DtCompletedMenuDialog, &g_DtFailedMenuDialog, &g_HtCompletedMenuDialog,
		&g_HtFailedMenuDialog};
	for (menudialogdef *def : dialogs) {
		// Cleared for each dialog, or the flag raised by the previous one would hide a handler
		// that does nothing.
		g_StageFlags = 0;
		ASSERT_NE(nullptr, def->handler);
		def->handler(MENUOP_DIALOGOPEN, def, nullptr);
		EXPECT_EQ(0u, g_StageFlags);
		def->handler(MENUOP_DIALOGCLOSE, def, nullptr);
		EXPECT_EQ(TRAININGFLAG_RESULTSEEN, g_StageFlags);
	}
	EXPECT_EQ(&g_DtListMenuDialog, g_DtFailedMenuDialog.nextsibling);
	EXPECT_EQ(&g_HtListMenuDialog, g_HtCompletedMenuDialog.nextsibling);
	EXPECT_EQ(MENUDIALOGTYPE_SUCCESS, g_DtCompletedMenuDialog.type);
	EXPECT_EQ(MENUDIALOGTYPE_DANGER, g_HtFailedMenuDialog.type);
	// The tip shown: the second after a success, the first after a failure.
	EXPECT_EQ(12, g_DtCompletedMenuDialog.items[4].param);
	// Items are picked by position, so inserting one ahead of the tip in a dialog moves it away
	// from index 4.
	EXPECT_EQ(11, g_DtFailedMenuDialog.items[4].param);
	EXPECT_EQ(10, g_HtCompletedMenuDialog.items[4].param);
	EXPECT_EQ(9, g_HtFailedMenuDialog.items[4].param);
}

TEST_F(TrainingDeviceMenus, TimeTakenTextsCarryTheMinute)
{
	struct row {
		// 60 frames make a second. Below a minute the text has two decimals: 90 / 60 = 1.50. From
		// a minute on, seconds round up to a whole number: 3661 / 60 = 61.02 becomes 62, shown as
		// 1m  2s.
		s32 frames;
		const char *text;
	};
	const row rows[] = {
		{90, "1.50s\n"},
		{3599, "59.98s\n"}, // below a minute
		{3600, "1m  0s\n"},
		{7199, "2m  0s\n"}, // 119.98 s rounds up into the next minute, never "1m 60s"
		{3661, "1m  2s\n"},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.frames);
		// Both records get the same time, since the two modes must word it alike.
		g_DtData.timetaken = r.frames;
		g_HtData.timetaken = r.frames;
		EXPECT_STREQ(r.text, dtMenuTextTimeTakenValue(nullptr));
		EXPECT_STREQ(r.text, htMenuTextTimeTakenValue(nullptr));
	}
}

} // namespace
