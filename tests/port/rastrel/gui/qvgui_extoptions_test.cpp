// The "Extended Options" handlers over the real video, input and action-map
// services, and the dialogs drawn by the typed dialogs: anti-aliasing
// levels, the field of view and its zoom multiplier, the resolution list in
// the fullscreen modes, the mouse speed scale, vibration with and without a
// rumbling controller (SDL virtual pads), the player choice writing the
// bindings title, the bind rows' device filter and the key capture.
#include "qvgui_fixture.h"

#include <map>
#include <string>
#include <vector>

#include "game/menurender.h"
#include "gamesettings.h"
#include "input_internal.h"
#include "menupool.h"
#include "qvgui_extoptions.h"
#include "qvgui_typeddialog.h"
#include "video.h"
#include "virtkey.h"

using namespace guitest;

namespace {

// Holds the centre of each widget drawn in the last tick, keyed by item and option. Option -1 is
// the widget itself, and 0 and up are the entries of an open list.
std::map<std::pair<const menuitem *, s32>, ImVec2> s_Rects;

void s_observer(const menuitem *item, s32 option, f32 x0, f32 y0, f32 x1, f32 y1)
{
	s_Rects[{ item, option }] = ImVec2((x0 + x1) / 2, (y0 + y1) / 2);
}

// memset clears every byte, so a handler that leaves its output alone is read back as zero
// whichever member the test looks at.
handlerdata zeroed(void)
{
	handlerdata d;
	memset(&d, 0, sizeof(d));
	return d;
}

/* One handler call as a renderer makes it: the data zeroed, then the operation's input in the first word. */
MenuItemHandlerResult ask(MenuItemHandler fn, s32 op, uintptr_t in = 0, handlerdata *out = nullptr, menuitem *item = nullptr)
{
	// The input goes in through dropdown.value, and handlers that read another member find it
	// there because it lies in the first word. An operation that also needs a label buffer cannot
	// go through here, since the data is zeroed on each call.
	handlerdata d = zeroed();
	d.dropdown.value = in;
	static menuitem none;
	const MenuItemHandlerResult r = fn(op, item ? item : &none, &d);
	if (out) {
		*out = d;
	}
	return r;
}

s32 selected(MenuItemHandler fn)
{
	handlerdata d;
	ask(fn, MENUOP_GETSELECTEDINDEX, 0, &d);
	return d.list.values32;
}

std::string optionText(MenuItemHandler fn, s32 index, menuitem *item = nullptr)
{
	// For this operation the handler's result is a text pointer passed as an integer. Null means
	// that there is no such option and is turned into "(none)", as a std::string must not be built
	// from null.
	const char *t = (const char *)ask(fn, MENUOP_GETOPTIONTEXT, (uintptr_t)index, nullptr, item);
	return t ? t : "(none)";
}

class ExtOptions : public GuiTest {
protected:
	void SetUp() override
	{
		// The handlers write to real settings, so what the tests change is saved here and put back
		// in TearDown. The reset before each registration lets every test register anew.
		GuiTest::SetUp();
		qvguiMenuWarningResetRegistrationForTests();
		qvguiMenuWarningRegister();
		qvguiMenuExtOptionsResetForTests();
		qvguiMenuExtOptionsRegister();
		qvguiTypedDialogSetItemObserver(s_observer);
		menuStageReset();
		menupoolReleaseAll();
		m_SavedCfg = g_PlayerExtCfg[0];
		// Index 2 is player 3, whose settings the test of the player choice may touch.
		m_SavedCfg3 = g_PlayerExtCfg[2];
		m_SavedMapping = g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY];
		// A key left over from an earlier test would close the first key capture at once.
		inputClearLastKey();
	}
	void TearDown() override
	{
		// Removed first, so that nothing drawn during the tear-down reaches s_observer.
		qvguiTypedDialogSetItemObserver(nullptr);
		// A test may stop on a failed assertion with dialogs still open, so all of them are
		// popped, however many there are.
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		g_PlayerExtCfg[0] = m_SavedCfg;
		g_PlayerExtCfg[2] = m_SavedCfg3;
		g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY] = m_SavedMapping;
		videoSetFullscreen(0);
		videoSetFullscreenMode(0);
		qvguiMenuExtOptionsResetForTests();
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	void tick(void)
	{
		// Cleared before drawing, so a widget that is gone cannot be clicked at its old place.
		s_Rects.clear();
		if (g_MenuData.count > 0 || g_Menus[0].curdialog) {
			// Static to keep 4096 display list entries off the stack; the buffer is reused in each
			// tick.
			static Gfx s_List[4096];
			menuRender(s_List);
		}
		frame();
	}
	void click(const menuitem *item, s32 option = -1)
	{
		// Needs a tick before it that drew the widget, as the position comes from there.
		auto it = s_Rects.find({ item, option });
		ASSERT_NE(it, s_Rects.end()) << "the widget was not drawn";
		// Copied out, because the next tick clears the map and leaves the iterator invalid.
		const ImVec2 p = it->second;
		// Move, press and release each get their own frame: ImGui has to know the hovered widget
		// before the press, and a button fires on the release.
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		tick();
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		tick();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		tick();
		tick(); // a dialog the click opened draws its widgets
	}
	/* A key as the input layer records it for key capture. */
	void lastKey(SDL_Scancode sc)
	{
		// The event goes straight to the filter, past SDL's queue, so the key is recorded before
		// the next tick and no event stays behind.
		SDL_Event ev;
		SDL_zero(ev);
		ev.type = SDL_KEYDOWN;
		ev.key.keysym.scancode = sc;
		inputEventFilter(nullptr, &ev);
	}
	void scrollToTop(void)
	{
		for (ImGuiWindow *w : GImGui->Windows) {
			// ImGui windows stay in this list once created, so Active picks out the dialog on
			// screen. The part from ### on is the identity, whatever title stands before it.
			if (w->Active && strstr(w->Name, "###typed_dialog_")) {
				ImGui::SetScrollY(w, 0.0f);
			}
		}
		// Draws again, because the recorded positions still belong to the scrolled view.
		tick();
	}
	const menudialogdef *current(void) const
	{
		// Null when no dialog is open, which makes an unexpected close a failed comparison and not
		// a crash.
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	extplayerconfig m_SavedCfg, m_SavedCfg3;
	InputMapping m_SavedMapping;
};

} // namespace

TEST_F(ExtOptions, AntiAliasingShowsTheLevelItsSampleCountReaches)
{
	// The index is that of the highest power of two the sample count reaches: 6 reaches 4, so
	// index 2, and 15 reaches 8, so index 3. 0 and 1 both mean off, and 64 stays at the last
	// entry, 4.
	const struct {
		s32 samples, index;
	} rows[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 6, 2 }, { 7, 2 }, { 8, 3 }, { 15, 3 }, { 16, 4 }, { 64, 4 } };
	const s32 saved = videoGetMSAA();
	for (const auto &r : rows) {
		videoSetMSAA(r.samples);
		EXPECT_EQ(r.index, selected(menuhandlerMSAA)) << r.samples << " samples";
	}
	videoSetMSAA(6);
	EXPECT_EQ("4x (MSAA)", optionText(menuhandlerMSAA, selected(menuhandlerMSAA)));
	ask(menuhandlerMSAA, MENUOP_SET, 3);
	EXPECT_EQ(8, videoGetMSAA()) << "set writes 1 << index samples";
	ask(menuhandlerMSAA, MENUOP_SET, 9);
	EXPECT_EQ(8, videoGetMSAA()) << "an index past the list does nothing";
	// The list ends at index 4, so 5 has no text.
	EXPECT_EQ("(none)", optionText(menuhandlerMSAA, 5));
	videoSetMSAA(saved);
}

TEST_F(ExtOptions, FieldOfViewIgnoresNarrowValuesAndCarriesTheZoomMultiplier)
{
	extplayerconfig &c = g_PlayerExtCfg[0];
	c.fovy = 60.0f;
	// Fixed start values, so the result does not depend on the player's saved settings.
	c.fovzoommult = 1.0f;
	c.fovzoom = 1;
	ask(menuhandlerFieldOfView, MENUOP_SET, 10);
	EXPECT_EQ(60.0f, c.fovy) << "10 is ignored";
	ask(menuhandlerFieldOfView, MENUOP_SET, 14);
	EXPECT_EQ(60.0f, c.fovy) << "14 too";
	ask(menuhandlerFieldOfView, MENUOP_SET, 90);
	EXPECT_EQ(90.0f, c.fovy);
	// The multiplier is the view over 60: 90 / 60 = 1.5.
	EXPECT_FLOAT_EQ(1.5f, c.fovzoommult);
	handlerdata d;
	ask(menuhandlerFieldOfView, MENUOP_GETSLIDER, 0, &d);
	EXPECT_EQ(90u, d.slider.value);
	c.fovzoom = 0;
	// With the zoom following, 120 would have given 2.0; the old 1.5 has to stay.
	ask(menuhandlerFieldOfView, MENUOP_SET, 120);
	EXPECT_EQ(120.0f, c.fovy);
	EXPECT_FLOAT_EQ(1.5f, c.fovzoommult) << "the multiplier follows only while the zoom follows the view";
}

TEST_F(ExtOptions, ResolutionIsDisabledOnlyInBorderlessFullscreen)
{
	// Borderless only means something in fullscreen, so a window keeps its resolution choice
	// whichever mode is stored; one of the four combinations disables the row.
	const struct {
		s32 fullscreen, exclusive, disabled;
	} rows[] = { { 1, 0, 1 }, { 1, 1, 0 }, { 0, 0, 0 }, { 0, 1, 0 } };
	for (const auto &r : rows) {
		videoSetFullscreenMode(r.exclusive);
		videoSetFullscreen(r.fullscreen);
		EXPECT_EQ((MenuItemHandlerResult)r.disabled, ask(menuhandlerResolution, MENUOP_CHECKDISABLED))
			<< "fullscreen " << r.fullscreen << " exclusive " << r.exclusive;
	}
	EXPECT_EQ("Borderless", optionText(menuhandlerFullScreenMode, 0));
	EXPECT_EQ("Exclusive", optionText(menuhandlerFullScreenMode, 1));
}

TEST_F(ExtOptions, MouseSpeedScalesByAHundredAndKeepsTheOtherAxis)
{
	// The axes start with different speeds, so a handler that wrote both or the wrong one would be
	// noticed.
	inputMouseSetSpeed(1.0f, 3.0f);
	ask(menuhandlerMouseSpeedX, MENUOP_SET, 250);
	f32 x = 0, y = 0;
	inputMouseGetSpeed(&x, &y);
	EXPECT_FLOAT_EQ(2.5f, x);
	EXPECT_FLOAT_EQ(3.0f, y);
	ask(menuhandlerMouseSpeedY, MENUOP_SET, 40);
	inputMouseGetSpeed(&x, &y);
	EXPECT_FLOAT_EQ(2.5f, x);
	EXPECT_FLOAT_EQ(0.4f, y);

	// The slider shows the speed times 100, rounded and held between 0 and 1000: 0.004 gives 0.4
	// and so 0, 0.006 gives 0.6 and so 1, 12.0 would be 1200 and stops at 1000.
	const struct {
		f32 speed;
		u32 slider;
	} reads[] = { { 2.5f, 250 }, { 0.004f, 0 }, { 0.006f, 1 }, { 12.0f, 1000 }, { -1.0f, 0 } };
	for (const auto &r : reads) {
		inputMouseSetSpeed(r.speed, 1.0f);
		handlerdata d;
		ask(menuhandlerMouseSpeedX, MENUOP_GETSLIDER, 0, &d);
		EXPECT_EQ(r.slider, d.slider.value) << r.speed;
	}
	char text[32] = "";
	handlerdata d = zeroed();
	d.slider.value = 250;
	// The handler writes its text into the caller's buffer, which ask() cannot pass on, so the
	// handler is called directly.
	d.slider.label = text;
	static menuitem none;
	menuhandlerMouseAimSpeedX(MENUOP_GETSLIDERLABEL, &none, &d);
	EXPECT_STREQ("2.50", text);
	// The aim speed is stored in the player's settings and not in the input service, with the same
	// factor: 125 becomes 1.25.
	ask(menuhandlerMouseAimSpeedY, MENUOP_SET, 125);
	EXPECT_FLOAT_EQ(1.25f, g_PlayerExtCfg[0].mouseaimspeedy);
}

TEST_F(ExtOptions, VibrationIsHiddenAndDisabledWithoutARumblingController)
{
	const struct {
		bool rumble;
		MenuItemHandlerResult hidden;
	} rows[] = { { false, 1 }, { true, 0 } };
	for (const auto &r : rows) {
		intest::VirtualPad &pad = addPad(r.rumble ? "Rumbling Pad" : "Quiet Pad", true, r.rumble);
		// Run again so that the input layer finds the pad just added, which has to happen before
		// it can be assigned.
		inputInit();
		ASSERT_EQ(1, inputAssignController(0, pad.id()));
		EXPECT_EQ(r.hidden, ask(menuhandlerVibration, MENUOP_CHECKHIDDEN)) << "rumble " << r.rumble;
		EXPECT_EQ(r.hidden, ask(menuhandlerVibration, MENUOP_CHECKDISABLED)) << "rumble " << r.rumble;
		// The controller is released before its pad is destroyed, and the new start lets the input
		// layer forget it before the next round.
		inputAssignController(0, -1);
		m_Pads.clear();
		inputInit();
	}
	EXPECT_EQ(1u, ask(menuhandlerVibration, MENUOP_CHECKHIDDEN)) << "no controller at all";
}

TEST_F(ExtOptions, ChoosingPlayerThreeTitlesAndEditsPlayerThreesBindings)
{
	menuPushRootDialog(&g_ExtendedMenuDialog, MENUROOT_MAINMENU);
	// The widgets need to have been drawn before the first click can find them.
	tick();
	tick();
	click(&g_ExtendedMenuDialog.items[5]); // Key Bindings
	ASSERT_EQ(&g_ExtendedSelectPlayerMenuDialog, current());
	click(&g_ExtendedSelectPlayerMenuDialog.items[2]); // Player 3
	ASSERT_EQ(&g_ExtendedBindsMenuDialog, current());
	// The choice is stored as a zero-based index, so player 3 is 2, the same number vkPad() takes
	// below.
	EXPECT_EQ(2, g_ExtMenuPlayer);
	EXPECT_STREQ("Player 3 Bindings", getDialogTitle(&g_ExtendedBindsMenuDialog, ""));

	// The Fire row: a key and a pad key of player 3; without a controller only the key is listed.
	InputMapping &fire = g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY];
	// Slot 0 gets the pad key and slot 1 the keyboard key. The list leaves the pad key out, so its
	// entry 0 stands for slot 1, and the checks on g_BindIndex and the triggers depend on that
	// shift.
	memset(fire.triggers, 0, sizeof(fire.triggers));
	fire.triggers[0].vk = vkPad(2, VK_PAD_RTRIGGER);
	fire.triggers[1].vk = SDL_SCANCODE_F;
	fire.num_triggers = 2;
	g_ImcGameplay.has_mapping[ACTION_FIRE_PRIMARY] = 1;
	menuitem *row = &g_ExtendedBindsMenuDialog.items[0];
	scrollToTop(); // the default focus (the first button, under the 19 rows) scrolled the dialog down
	click(row);
	tick(); // the open list is placed in its second frame
	ASSERT_NE(s_Rects.end(), s_Rects.find({ row, 0 }));
	EXPECT_EQ(s_Rects.end(), s_Rects.find({ row, 1 })) << "one binding fits a player without a controller";
	click(row, 0); // the only binding: still a choice
	ASSERT_EQ(&g_ExtendedBindKeyMenuDialog, current());
	EXPECT_STREQ("Fire\n", getItemLabel(&g_ExtendedBindKeyMenuDialog.items[0]));
	EXPECT_EQ(ACTION_FIRE_PRIMARY, g_BindAction);
	EXPECT_EQ(1, g_BindIndex) << "the listed binding's real slot";
	// A frame without input must leave the capture open; the click that opened it must not be
	// taken as the key.
	tick();
	EXPECT_EQ(&g_ExtendedBindKeyMenuDialog, current()) << "waiting for a key";
	lastKey(SDL_SCANCODE_G);
	tick();
	EXPECT_EQ(&g_ExtendedBindsMenuDialog, current()) << "the key closes the capture";
	EXPECT_EQ((u32)SDL_SCANCODE_G, fire.triggers[1].vk);
	EXPECT_EQ(vkPad(2, VK_PAD_RTRIGGER), fire.triggers[0].vk) << "the pad binding is kept";

	// Reset takes player 3's own keys back to their defaults (its pad block has none) and leaves the others.
	ask(menuhandlerResetBindsPC, MENUOP_SET);
	bool player3Pad = false, keyKept = false;
	// Looks at all triggers and not only the first num_triggers, as the reset may leave the
	// remaining keys in other slots.
	for (const InputTrigger &t : fire.triggers) {
		player3Pad |= vkIsPad(t.vk) && vkPlayer(t.vk) == 2;
		keyKept |= t.vk == (u32)SDL_SCANCODE_G;
	}
	EXPECT_FALSE(player3Pad);
	EXPECT_TRUE(keyKept);
}

TEST_F(ExtOptions, BindRowsListOnlyTheKeysOfThePlayersDevice)
{
	InputMapping &fire = g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY];
	memset(fire.triggers, 0, sizeof(fire.triggers));
	// Mouse, pad and keyboard in one mapping. Without a controller the list is slots 0 and 2, so
	// entry 1 is the keyboard key and entry 2 is already past the end and reads "NONE".
	fire.triggers[0].vk = VK_MOUSE_LEFT;
	fire.triggers[1].vk = vkPad(0, VK_PAD_RTRIGGER);
	fire.triggers[2].vk = SDL_SCANCODE_F;
	fire.num_triggers = 3;
	g_ImcGameplay.has_mapping[ACTION_FIRE_PRIMARY] = 1;
	menuitem *row = &g_ExtendedBindsMenuDialog.items[0];
	handlerdata d;
	ask(menuhandlerBind, MENUOP_GETOPTIONCOUNT, 0, &d, row);
	EXPECT_EQ(2u, d.dropdown.value) << "mouse and keyboard";
	EXPECT_EQ(std::string(inputGetKeyName(VK_MOUSE_LEFT)), optionText(menuhandlerBind, 0, row));
	EXPECT_EQ("NONE", optionText(menuhandlerBind, 2, row));

	intest::VirtualPad &pad = addPad("Bind Pad");
	inputInit();
	ASSERT_EQ(1, inputAssignController(0, pad.id()));
	// The same three triggers, now filtered the other way: only the pad key of slot 1 is left, as
	// entry 0.
	ask(menuhandlerBind, MENUOP_GETOPTIONCOUNT, 0, &d, row);
	EXPECT_EQ(1u, d.dropdown.value) << "an assigned controller shows only pad keys";
	std::string name = inputGetKeyName(vkPad(0, VK_PAD_RTRIGGER));
	// The row shows underscores as blanks, so the expected name gets the same treatment.
	for (char &c : name) {
		c = c == '_' ? ' ' : c;
	}
	EXPECT_EQ(name, optionText(menuhandlerBind, 0, row)) << "underscores shown as spaces";
	EXPECT_EQ(std::string::npos, optionText(menuhandlerBind, 0, row).find('_'));
	inputAssignController(0, -1);

	// No binding of the device: one row option, "NONE", binding into a free slot.
	memset(fire.triggers, 0, sizeof(fire.triggers));
	fire.triggers[0].vk = vkPad(0, VK_PAD_RTRIGGER);
	fire.num_triggers = 1;
	ask(menuhandlerBind, MENUOP_GETOPTIONCOUNT, 0, &d, row);
	EXPECT_EQ(1u, d.dropdown.value);
	EXPECT_EQ("NONE", optionText(menuhandlerBind, 0, row));
	menuPushRootDialog(&g_ExtendedBindsMenuDialog, MENUROOT_MAINMENU);
	ask(menuhandlerBind, MENUOP_SET, 0, nullptr, row);
	// The list shows one "NONE" at entry 0, but slot 0 is taken by the pad key, so the capture has
	// to aim at slot 1.
	EXPECT_EQ(1, g_BindIndex) << "the pad binding of slot 0 is not replaced unseen";
	// The console label when desktop controls are off.
	g_PlayerExtCfg[0].extcontrols = 0;
	EXPECT_STREQ("Tovan Z Trigger\n", menutextBind(row));
	g_PlayerExtCfg[0].extcontrols = 1;
	EXPECT_STREQ("Fire\n", menutextBind(row));
}

TEST_F(ExtOptions, DeleteClearsTheSlotAndEscapeBindsNothing)
{
	InputMapping &fire = g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY];
	menuitem *row = &g_ExtendedBindsMenuDialog.items[0];
	// What slot 0 holds after each key, starting from F: Delete empties it, Escape leaves F, and
	// any other key, here H, replaces it.
	const struct {
		SDL_Scancode key;
		u32 slot0;
	} rows[] = { { SDL_SCANCODE_DELETE, 0 }, { SDL_SCANCODE_ESCAPE, (u32)SDL_SCANCODE_F }, { SDL_SCANCODE_H, (u32)SDL_SCANCODE_H } };
	for (const auto &r : rows) {
		memset(fire.triggers, 0, sizeof(fire.triggers));
		fire.triggers[0].vk = SDL_SCANCODE_F;
		fire.num_triggers = 1;
		g_ImcGameplay.has_mapping[ACTION_FIRE_PRIMARY] = 1;
		menuPushRootDialog(&g_ExtendedBindsMenuDialog, MENUROOT_MAINMENU);
		tick();
		// Entry 0 is the F binding in slot 0, so the capture works on that slot.
		ask(menuhandlerBind, MENUOP_SET, 0, nullptr, row);
		ASSERT_EQ(&g_ExtendedBindKeyMenuDialog, current());
		tick();
		lastKey(r.key);
		tick();
		EXPECT_EQ(&g_ExtendedBindsMenuDialog, current()) << r.key;
		EXPECT_EQ(r.slot0, fire.triggers[0].vk) << r.key;
		// The captured key is used up; otherwise the capture of the next round would close on it
		// at once.
		EXPECT_EQ(0u, inputGetLastKey());
		// Each round pushes its own root dialog, so the stack is emptied first, and the tick below
		// lets the close take effect.
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		tick();
	}
}

TEST_F(ExtOptions, APadButtonIsCapturedForTheBindingOfThePlayersController)
{
	intest::VirtualPad &pad = addPad("Capture Pad");
	inputInit();
	ASSERT_EQ(1, inputAssignController(0, pad.id()));
	InputMapping &fire = g_ImcGameplay.mappings[ACTION_FIRE_PRIMARY];
	memset(fire.triggers, 0, sizeof(fire.triggers));
	fire.triggers[0].vk = SDL_SCANCODE_F;
	fire.num_triggers = 1;
	g_ImcGameplay.has_mapping[ACTION_FIRE_PRIMARY] = 1;
	menuitem *row = &g_ExtendedBindsMenuDialog.items[0];
	menuPushRootDialog(&g_ExtendedBindsMenuDialog, MENUROOT_MAINMENU);
	tick();
	ask(menuhandlerBind, MENUOP_SET, 0, nullptr, row);
	ASSERT_EQ(&g_ExtendedBindKeyMenuDialog, current());
	tick();
	// The pad's own button, through SDL's events as the window sees them.
	pad.button(SDL_CONTROLLER_BUTTON_X, true);
	// Turns the virtual button state into SDL events. SDL shows an event to filters and watches as
	// it is added, so the input layer has seen the button before the queue is emptied.
	SDL_GameControllerUpdate();
	SDL_PumpEvents();
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	tick();
	pad.button(SDL_CONTROLLER_BUTTON_X, false);
	EXPECT_EQ(&g_ExtendedBindsMenuDialog, current()) << "the button closes the capture";
	// Any slot will do: the player's device is now the pad, so the keyboard key in slot 0 is not
	// the binding being edited.
	bool bound = false;
	for (const InputTrigger &t : fire.triggers) {
		bound |= t.vk == vkPad(0, VK_PAD_X);
	}
	EXPECT_TRUE(bound) << "the pad's X is a binding of Fire";
	inputAssignController(0, -1);
}

TEST_F(ExtOptions, SmallHandlersWriteTheirSettings)
{
	// The setting also derives the alignment of the left and right side: mode 2 gives 80 and 96,
	// mode 1 gives 48 for both.
	ask(menuhandlerCenterHUD, MENUOP_SET, 2);
	EXPECT_EQ(2, g_HudCenter);
	EXPECT_EQ(80, g_HudAlignModeL);
	EXPECT_EQ(96, g_HudAlignModeR);
	ask(menuhandlerCenterHUD, MENUOP_SET, 1);
	EXPECT_EQ(48, g_HudAlignModeL);
	EXPECT_EQ(48, g_HudAlignModeR);

	handlerdata d = zeroed();
	d.checkbox.value = 1;
	static menuitem none;
	menuhandlerUncapTickrate(MENUOP_SET, &none, &d);
	// The box is inverted against the value it writes: checked stores 0, cleared stores 1.
	EXPECT_EQ(0, g_TickRateDiv);
	EXPECT_EQ(1u, ask(menuhandlerUncapTickrate, MENUOP_GET));
	d.checkbox.value = 0;
	menuhandlerUncapTickrate(MENUOP_SET, &none, &d);
	EXPECT_EQ(1, g_TickRateDiv);

	videoSetVsync(0);
	// The index is the swap interval plus one, as -1 is adaptive: interval 0 is entry 1 and two
	// frames are entry 3. The list ends at entry 9 with eight frames.
	EXPECT_EQ(1, selected(menuhandlerVsync));
	EXPECT_EQ("Adaptive", optionText(menuhandlerVsync, 0));
	EXPECT_EQ("On (2 frames)", optionText(menuhandlerVsync, 3));
	EXPECT_EQ("On (8 frames)", optionText(menuhandlerVsync, 9));
	EXPECT_EQ("(none)", optionText(menuhandlerVsync, 10));

	g_PlayerExtCfg[0].crosshaircolour = 0x11223344;
	ask(menuhandlerCrosshairG, MENUOP_SET, 0xAB);
	// Only the green byte may change, 0x22 to 0xAB; the alpha step below then replaces the lowest
	// byte, 0x44, and keeps the new green.
	EXPECT_EQ(0x11AB3344u, g_PlayerExtCfg[0].crosshaircolour);
	ask(menuhandlerCrosshairA, MENUOP_SET, 0xFF);
	EXPECT_EQ(0x11AB33FFu, g_PlayerExtCfg[0].crosshaircolour);

	// The slider holds tenths from 0 to 200: 6.5 becomes 65, 25.0 would be 250 and stops at 200,
	// and a negative height shows as 0.
	const struct {
		f32 jump;
		u32 slider;
	} jumps[] = { { 0.0f, 0 }, { -2.0f, 0 }, { 6.5f, 65 }, { 25.0f, 200 } };
	for (const auto &j : jumps) {
		g_PlayerExtCfg[0].jumpheight = j.jump;
		ask(menuhandlerPlayerJumpHeight, MENUOP_GETSLIDER, 0, &d);
		EXPECT_EQ(j.slider, d.slider.value) << j.jump;
	}
	char text[32];
	// Slider position 0 is labelled with a word in place of "0.0"; 65 goes back to 6.5.
	for (const auto &t : { std::make_pair(0u, "Match"), std::make_pair(65u, "6.5") }) {
		d = zeroed();
		d.slider.value = t.first;
		d.slider.label = text;
		menuhandlerPlayerJumpHeight(MENUOP_GETSLIDERLABEL, &none, &d);
		EXPECT_STREQ(t.second, text);
	}
	g_PlayerExtCfg[0].extcontrols = 0;
	EXPECT_EQ(1u, ask(menuhandlerUseKeyReloads, MENUOP_CHECKDISABLED));
	EXPECT_EQ(0u, ask(menuhandlerMSAA, 99)) << "other codes do nothing";
}
