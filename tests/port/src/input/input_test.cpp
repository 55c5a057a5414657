// The input devices: slots and hot-plugging with SDL virtual controllers, the console pad record, rumble,
// the event watch's first key, device queries, per-slot settings, profiles and the mapping file.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "fs.h"
#include "input_fixture.h"
#include "oscalls.h"
#include "platform.h"

using namespace amtest;
using namespace intest;

namespace {

// Plugs virtual pads and plain joysticks into SDL and checks how the input layer gives them one of
// four player slots, turns them into key codes and console pad records, and keeps their settings.
// Tests set up config values and the first devices before inputInit(), which reads both while
// filling the slots; later arrivals and removals come through pump(). Console pad tests mostly
// write held flags straight into the action map and read the result with inputReadController(), so
// no key events are needed. Slot 0 counts as connected even without a pad, which is why the
// expected masks keep bit 0.
class InputDevices : public InputTest {
protected:
	/* Runs the event watch over the events SDL queued (hot-plug arrives this way). */
	void pump()
	{
		SDL_PumpEvents();
		// The watch has already seen each event when it was queued, so the queued copies can be
		// dropped.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	// Null when the slot has no controller.
	SDL_GameController *padOf(s32 slot) { return (SDL_GameController *)inputGetPad(slot); }
};

TEST_F(InputDevices, FakeGamepadsConnectTheDocumentedSlots)
{
	for (s32 n = 0; n <= 4; n++) {
		// Without the reset, slots connected in the previous round would still be set in this one.
		inputResetForTests();
		set("Input.FakeGamepads", std::to_string(n).c_str());
		const s32 mask = inputInit();
		// n = 3 gives (1 << 3) - 1 = 7, slots 0 to 2. For n = 0 the formula would give 0, but slot
		// 0 stays connected, so 1 is expected.
		EXPECT_EQ(mask, n ? (1 << n) - 1 : 1) << n;
		for (s32 slot = 0; slot < 4; slot++) {
			EXPECT_EQ(inputControllerConnected(slot), slot < n || slot == 0 ? 1 : 0) << n << " " << slot;
		}
		EXPECT_EQ(inputControllerConnected(-1), 0);
		EXPECT_EQ(inputControllerConnected(4), 0);
	}
}

TEST_F(InputDevices, ControllersTakeSlotsFromTheFirstGamepadNumAndFollowHotPlug)
{
	set("Input.FirstGamepadNum", "1");
	VirtualPad &first = addPad("First Pad");
	u32 mark = sysLogEntryGetSequence();
	// Bit 0 is the keyboard player and bit 1 the pad, which skipped slot 0 because of
	// FirstGamepadNum.
	EXPECT_EQ(inputInit(), 0x3);
	EXPECT_EQ(inputGetAssignedControllerId(1), first.id());
	EXPECT_EQ(inputGetAssignedControllerId(0), -1);
	EXPECT_EQ(SDL_GameControllerGetPlayerIndex(padOf(1)), 1); // the action map finds the player by it
	EXPECT_EQ(logCount("input: assigned controller '0: (First Pad)' (id ", mark), 1);
	EXPECT_EQ(logCount(") to player 1", mark), 1);
	EXPECT_EQ(logCount("input: GUID for controller 0: ", mark), 1);

	VirtualPad &second = addPad("Second Pad"); // hot-plugged
	pump();
	// The new pad takes the next free slot, which makes the mask 0x1 | 0x2 | 0x4 = 0x7.
	EXPECT_EQ(inputGetAssignedControllerId(2), second.id());
	EXPECT_EQ(inputControllerMask(), 0x7);

	second.detach();
	pump();
	EXPECT_EQ(inputGetAssignedControllerId(2), -1);
	EXPECT_EQ(inputControllerMask(), 0x3); // bit 2 cleared
	EXPECT_EQ(logCount("input: removed controller '1: (Second Pad)' (id ", mark), 1);
}

TEST_F(InputDevices, RemovingSlotZerosControllerKeepsItConnected)
{
	VirtualPad &pad = addPad();
	inputInit();
	ASSERT_EQ(inputGetAssignedControllerId(0), pad.id());
	pad.detach();
	pump();
	EXPECT_EQ(inputGetPad(0), nullptr);
	EXPECT_EQ(inputControllerConnected(0), 1); // the keyboard player
	EXPECT_EQ(configFind("Input.Player1.ControllerIndex") != nullptr, true);
	// The saved index is cleared along with the pad, so it does not go on naming a device that has
	// left.
	EXPECT_EQ(*(s32 *)configFind("Input.Player1.ControllerIndex")->ptr, -1);
}

TEST_F(InputDevices, SavedControllerIndexIsCheckedAgainstTodaysDevices)
{
	addPad("Stick", false);  // device 0: a plain joystick, not a game controller
	addPad("Pad");           // device 1
	set("Input.Player1.ControllerIndex", "0"); // names the joystick: reset
	set("Input.Player2.ControllerIndex", "9"); // beyond today's count: kept for later
	set("Input.Player3.ControllerIndex", "1"); // the pad goes back to slot 2
	u32 mark = sysLogEntryGetSequence();
	// The config must be set and the devices plugged in before this call, which compares the two.
	// Player numbers in config names start at 1 and slots at 0, so Player3 is slot 2.
	inputInit();
	EXPECT_EQ(*(s32 *)configFind("Input.Player1.ControllerIndex")->ptr, -1);
	EXPECT_EQ(*(s32 *)configFind("Input.Player2.ControllerIndex")->ptr, 9);
	EXPECT_EQ(*(s32 *)configFind("Input.Player3.ControllerIndex")->ptr, 1);
	EXPECT_NE(inputGetPad(2), nullptr);
	EXPECT_EQ(inputGetPad(0), nullptr); // not offered a second slot
	EXPECT_EQ(logCount("input: opened custom joystick '0: (Stick)' (id ", mark), 1);
	// Only game controllers count here, while the next query includes the plain joystick.
	EXPECT_EQ(inputGetConnectedControllers(NULL), 1);
	EXPECT_EQ(inputGetConnectedInputDevices(NULL), 2);
}

TEST_F(InputDevices, AssignControllerMovesItBetweenSlots)
{
	VirtualPad &a = addPad("A");
	VirtualPad &b = addPad("B");
	VirtualPad &stick = addPad("Stick", false);
	inputInit();
	ASSERT_EQ(inputGetAssignedControllerId(0), a.id());
	ASSERT_EQ(inputGetAssignedControllerId(1), b.id());

	// Assigning a pad that already has a slot moves it: slot 0 loses it but stays connected, so
	// the mask is 0x1 | 0x2 | 0x8 = 0xb.
	EXPECT_EQ(inputAssignController(3, a.id()), 1);
	EXPECT_EQ(inputGetAssignedControllerId(3), a.id());
	EXPECT_EQ(inputGetAssignedControllerId(0), -1);
	EXPECT_EQ(SDL_GameControllerGetPlayerIndex(padOf(3)), 3);
	EXPECT_EQ(inputControllerMask(), 0x1 | 0x2 | 0x8);

	EXPECT_EQ(inputAssignController(1, a.id()), 1); // takes b's slot, b is closed
	EXPECT_EQ(inputGetAssignedControllerId(1), a.id());
	EXPECT_EQ(inputGetAssignedControllerId(3), -1);
	EXPECT_EQ(inputControllerMask(), 0x3);

	struct Row {
		s32 slot, id;
	} refused[] = { { -1, b.id() }, { 4, b.id() }, { 0, 12345 }, { 0, stick.id() }, { 2, -1 } };
	// Refused are slots outside 0 to 3, an id no device has, a joystick that is not a game
	// controller, and emptying a slot that is already empty.
	for (const Row &r : refused) {
		EXPECT_EQ(inputAssignController(r.slot, r.id), 0) << r.slot << " " << r.id;
	}
	EXPECT_EQ(inputAssignController(1, -1), 1); // empties the slot
	EXPECT_EQ(inputGetAssignedControllerId(1), -1);
	EXPECT_EQ(inputControllerMask(), 0x1);
	EXPECT_EQ(inputGetAssignedControllerId(7), -1);
	EXPECT_EQ(inputGetPad(-3), nullptr);
}

TEST_F(InputDevices, ConsolePadFollowsHeldActions)
{
	inputInit();
	struct Row {
		s32 action;
		u32 bits;
	} rows[] = {
		{ ACTION_CBUTTON_RIGHT, 0x1 }, { ACTION_CBUTTON_LEFT, 0x2 }, { ACTION_CBUTTON_DOWN, 0x4 },
		{ ACTION_CBUTTON_UP, 0x8 }, { ACTION_FIRE_SECONDARY, 0x10 }, { ACTION_FIRE_MODE, 0x20 },
		{ ACTION_RELOAD, 0x40 }, { ACTION_WEAPON_NEXT, 0x80 }, { ACTION_DPAD_RIGHT, 0x100 },
		{ ACTION_DPAD_LEFT, 0x200 }, { ACTION_DPAD_DOWN, 0x400 }, { ACTION_DPAD_UP, 0x800 },
		{ ACTION_PAUSE, 0x1000 }, { ACTION_FIRE_PRIMARY, 0x2000 }, { ACTION_CANCEL_USE, 0x4000 | 0x200000 },
		{ ACTION_USE, 0x8000 | 0x100000 }, { ACTION_CROUCH, 0xe0000000 },
	};
	// Each action is held alone and the whole button word compared, so a stray extra bit fails
	// too. Use and cancel-use set two bits each, and crouch needs the top three bits of a 32-bit
	// word.
	for (const Row &r : rows) {
		actionmapGetState(1, r.action)->held = 1;
		OSContPad pad = {};
		EXPECT_EQ(inputReadController(1, &pad), 0);
		EXPECT_EQ(pad.button, r.bits) << r.action;
		// Released again so that its bits do not leak into the next row.
		actionmapGetState(1, r.action)->held = 0;
	}
	OSContPad pad = {};
	// A slot outside 0 to 3 or a null record gives -1; a valid read gives 0, pad or no pad.
	EXPECT_EQ(inputReadController(4, &pad), -1);
	EXPECT_EQ(inputReadController(-1, &pad), -1);
	EXPECT_EQ(inputReadController(0, NULL), -1);
}

TEST_F(InputDevices, DigitalStickAndCancelledCButtons)
{
	inputInit();
	struct Row {
		s32 left, right, fwd, back;
		s8 x, y;
	} rows[] = {
		{ 1, 0, 0, 0, -128, 0 }, { 0, 1, 0, 0, 127, 0 }, { 1, 1, 0, 0, 0, 0 },
		{ 0, 0, 1, 0, 0, 127 }, { 0, 0, 0, 1, 0, -128 }, { 1, 0, 1, 1, -128, 0 },
	};
	// All four flags are written in every row, so nothing stays held from the row before. Full
	// deflection is -128 or 127, and opposite directions held together cancel to 0, each axis on
	// its own.
	for (const Row &r : rows) {
		actionmapGetState(0, ACTION_MOVE_LEFT)->held = r.left;
		actionmapGetState(0, ACTION_MOVE_RIGHT)->held = r.right;
		actionmapGetState(0, ACTION_MOVE_FORWARD)->held = r.fwd;
		actionmapGetState(0, ACTION_MOVE_BACKWARD)->held = r.back;
		OSContPad pad = {};
		inputReadController(0, &pad);
		EXPECT_EQ(pad.stick_x, r.x);
		EXPECT_EQ(pad.stick_y, r.y);
	}
	for (s32 a : { ACTION_CBUTTON_LEFT, ACTION_CBUTTON_RIGHT, ACTION_CBUTTON_UP }) {
		actionmapGetState(0, a)->held = 1;
	}
	OSContPad pad = {};
	inputReadController(0, &pad);
	EXPECT_EQ(pad.button, 0x1u | 0x2 | 0x8);
	inputControllerSetCancelCButtons(0, 1);
	// The record still holds 0xb from the last read; getting 0x8 shows that the button word is
	// overwritten, not added to.
	inputReadController(0, &pad);
	EXPECT_EQ(pad.button, 0x8u); // left and right cancel, up alone stays
}

TEST_F(InputDevices, AnalogSticksFillWhatTheKeysLeaveZero)
{
	VirtualPad &vp = addPad();
	inputInit();
	vp.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
	vp.axis(SDL_CONTROLLER_AXIS_LEFTY, 16384);
	vp.axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
	// SDL has to take in the new axis values before the action map polls, or the poll would still
	// see the sticks at rest.
	SDL_GameControllerUpdate();
	actionmapPollFrame();
	OSContPad pad = {};
	inputReadController(0, &pad);
	EXPECT_EQ(pad.stick_x, 127);
	// Half deflection is checked only for being nonzero, not for an exact value.
	EXPECT_NE(pad.stick_y, 0);
	EXPECT_EQ(pad.rstick_x, -128);
	EXPECT_EQ(pad.rstick_y, 0);

	// The stick is still pushed fully right, so -128 can come only from the key.
	actionmapGetState(0, ACTION_MOVE_LEFT)->held = 1; // keys win
	pad = {};
	inputReadController(0, &pad);
	EXPECT_EQ(pad.stick_x, -128);

	// Without a controller in the slot only the keys count.
	pad = {};
	inputReadController(1, &pad);
	EXPECT_EQ(pad.stick_x, 0);

	// 0.5 * 127 = 63.5 is cut to 63, and -0.5 goes to -63 the same way. -1.5 would give -190.5 and
	// is held at -128, the lowest value the record takes.
	EXPECT_EQ(inputAxisValueToStick(0.5f), 63);
	EXPECT_EQ(inputAxisValueToStick(-0.5f), -63);
	EXPECT_EQ(inputAxisValueToStick(-1.5f), -128);
	EXPECT_EQ(inputAxisValueToStick(1.0f), 127);
}

TEST_F(InputDevices, AMenuOrTextEntryQuietsTheConsolePad)
{
	inputInit();
	inputCtxInit();
	inputCtxPush(&g_CtxGameplay);
	actionmapGetState(0, ACTION_FIRE_PRIMARY)->held = 1;
	OSContPad pad = {};
	// Leftover values show that a blocked read clears the record and does not just leave it alone.
	pad.stick_x = 55;
	pad.rstick_y = 9;
	inputCtxPush(&g_CtxImGuiMenu);
	// Held is set again in case the push released it, so that the empty button word below can only
	// come from the menu.
	actionmapGetState(0, ACTION_FIRE_PRIMARY)->held = 1;
	EXPECT_EQ(inputReadController(0, &pad), 0);
	EXPECT_EQ(pad.button, 0u);
	EXPECT_EQ(pad.stick_x, 0);
	EXPECT_EQ(pad.rstick_y, 0);

	inputCtxPopDeferred(&g_CtxImGuiMenu);
	// Text entry blocks the pad too: once it stops, the action that is still held comes through
	// again as 0x2000.
	inputStartTextInput();
	pad.stick_y = 3;
	EXPECT_EQ(inputReadController(0, &pad), 0);
	EXPECT_EQ(pad.button, 0u);
	EXPECT_EQ(pad.stick_y, 0);
	inputStopTextInput();
	inputReadController(0, &pad);
	EXPECT_EQ(pad.button, 0x2000u);
}

TEST_F(InputDevices, RumbleReachesTheVirtualPadScaled)
{
	VirtualPad &vp = addPad();
	// The last argument leaves this pad without a motor, so rumble sent to slot 1 must go nowhere.
	VirtualPad &mute = addPad("No Motor", true, false);
	inputInit();
	ASSERT_EQ(inputRumbleSupported(0), 1);
	ASSERT_EQ(inputRumbleSupported(1), 0);

	// Strength is multiplied by the slot's scale: 1.0 * 0.5 * 65535 = 32767.5, cut to 32767. Both
	// motors get the same value.
	inputRumble(0, 1.0f, 0.25f); // RumbleScale 0.5 by default
	ASSERT_EQ(vp.rumbles.size(), 1u);
	EXPECT_EQ(vp.rumbles[0].low, 32767);
	EXPECT_EQ(vp.rumbles[0].high, 32767);

	inputRumbleSetStrength(0, 0.25f);
	inputRumble(0, 0.5f, 1.0f);
	// 0.5 * 0.25 = 0.125 of full strength, which is 8191 after the cut.
	EXPECT_EQ(vp.rumbles.back().low, (u16)(0.125f * 65535.0f));
	inputRumble(0, 0.0f, 1.0f); // stop
	EXPECT_EQ(vp.rumbles.back().low, 0);
	// 8.0 * 0.25 = 2.0 is held at full strength; without the limit the 16-bit value would
	// overflow.
	inputRumble(0, 8.0f, 1.0f); // never past full strength
	EXPECT_EQ(vp.rumbles.back().low, 0xffff);

	// None of the next four calls may reach a pad: two have scale 0, one has no motor and one
	// names no slot.
	const size_t sent = vp.rumbles.size();
	inputRumbleSetStrength(0, 0.0f);
	inputRumble(0, 1.0f, 1.0f); // scale 0: nothing at all, not even a stop
	inputRumble(0, 0.0f, 1.0f);
	inputRumble(1, 1.0f, 1.0f);
	inputRumble(7, 1.0f, 1.0f);
	EXPECT_EQ(vp.rumbles.size(), sent);
	EXPECT_TRUE(mute.rumbles.empty());
	// A slot out of range reads as 0 and the write below is ignored.
	EXPECT_EQ(inputRumbleGetStrength(9), 0.0f);
	inputRumbleSetStrength(9, 1.0f);

	// The console rumble pak's motor, through the shim: full strength scaled by the slot's setting.
	inputRumbleSetStrength(0, 0.5f);
	OSPfs pfs = {};
	// Returns 0 when the slot has a motor and 1 when not. The motor calls below take only pfs, so
	// they depend on the record this probe was given.
	ASSERT_EQ(osMotorProbe(NULL, &pfs, 0), 0);
	__osMotorAccess(&pfs, 1);
	EXPECT_EQ(vp.rumbles.back().low, 32767);
	__osMotorAccess(&pfs, 0);
	EXPECT_EQ(vp.rumbles.back().low, 0);
	EXPECT_EQ(osMotorProbe(NULL, &pfs, 1), 1); // no motor in slot 1
}

TEST_F(InputDevices, EventWatchRecordsTheFirstKeyOfEveryDevice)
{
	addPad("P0");
	addPad("P1");
	VirtualPad &p2 = addPad("P2");
	VirtualPad &stick = addPad("Stick", false);
	inputInit();
	// P0 and P1 fill the first two slots so that P2 lands in slot 2 and its codes must carry that
	// slot's offset. The plain joystick has no slot and reports in the first pad's block.
	ASSERT_NE(inputGetPad(2), nullptr);

	struct Row {
		const char *what;
		// A std::function, so lambdas that capture a device and those that capture nothing fit in
		// one table.
		std::function<void()> act;
		u32 vk;
	} rows[] = {
		{ "key", [] { push(keyEvent(SDL_SCANCODE_G)); }, SDL_SCANCODE_G },
		{ "mouse X2",
			[] {
				SDL_Event ev;
				SDL_zero(ev);
				ev.type = SDL_MOUSEBUTTONDOWN;
				ev.button.button = SDL_BUTTON_X2;
				push(ev);
			},
			VK_MOUSE_X2 },
		{ "wheel down",
			[] {
				SDL_Event ev;
				SDL_zero(ev);
				ev.type = SDL_MOUSEWHEEL;
				ev.wheel.y = -2;
				push(ev);
			},
			VK_MOUSE_WHEEL_DN },
		{ "slot 2 button", [&] { p2.button(SDL_CONTROLLER_BUTTON_Y, true); }, vkPad(2, VK_PAD_Y) },
		{ "slot 2 stick", [&] { p2.axis(SDL_CONTROLLER_AXIS_RIGHTY, -20000); }, vkPad(2, VK_PAD_RSTICK_UP) },
		{ "slot 2 trigger", [&] { p2.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000); }, vkPad(2, VK_PAD_LTRIGGER) },
		{ "custom button", [&] { stick.button(9, true); }, VK_JOY1_BEGIN + 9 },
		{ "custom axis", [&] { stick.axis(1, 30000); }, (u32)VK_JOY1_BEGIN + VK_PAD_LSTICK_DOWN },
		{ "custom trigger", [&] { stick.axis(5, 30000); }, VK_JOY1_RTRIG },
	};
	for (Row &r : rows) {
		// Only the first key after a clear is kept, so without this each row would read the key of
		// the first one.
		inputClearLastKey();
		r.act();
		// Changes on a virtual device become events only at an update.
		SDL_GameControllerUpdate();
		EXPECT_EQ(inputGetLastKey(), r.vk) << r.what;
	}
	// Small moves, a negative trigger and a second key leave the first key alone.
	inputClearLastKey();
	stick.axis(0, 7000);
	stick.axis(4, -30000);
	EXPECT_EQ(inputGetLastKey(), 0u);
	push(keyEvent(SDL_SCANCODE_H));
	push(keyEvent(SDL_SCANCODE_J));
	EXPECT_EQ(inputGetLastKey(), (u32)SDL_SCANCODE_H);

	SDL_Event text;
	SDL_zero(text);
	text.type = SDL_TEXTINPUT;
	// The first byte alone decides: it is not ASCII, so the x behind it is not picked up either.
	strcpy(text.text.text, "\xc3\xa9x"); // a non-ASCII first byte is not a character here
	push(text);
	EXPECT_EQ(inputGetLastTextChar(), 0);
	strcpy(text.text.text, "q");
	push(text);
	strcpy(text.text.text, "r");
	push(text);
	// The first character stays pending, and 'r' is dropped because 'q' has not been taken yet.
	EXPECT_EQ(inputGetLastTextChar(), 'q');
}

TEST_F(InputDevices, DeviceNamesKeysAndClasses)
{
	VirtualPad &pad = addPad("Pad|One;=\x01");
	VirtualPad &stick = addPad("Throttle");
	(void)stick;
	inputInit();
	EXPECT_STREQ(inputGetConnectedControllerName(pad.id()), "0: Pad|One;=\x01");
	// The bar, semicolon, equals sign and control character each become one space, so the length
	// stays the same: one space after Pad and three after One. The controller name above keeps
	// them as they are.
	EXPECT_STREQ(inputGetConnectedInputDeviceName(pad.id()), "0: Pad One   ");
	const std::string key = inputGetConnectedInputDeviceStableKey(pad.id());
	char guid[64];
	SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof(guid));
	// The stable key is the GUID, a space and the cleaned name. It leaves out the device number,
	// which can change with the order of plugging in.
	EXPECT_EQ(key, std::string(guid) + " Pad One   ");
	EXPECT_EQ(inputGetConnectedInputDeviceClass(pad.id()), INPUT_CLASS_CONTROLLER);

	// An id no device has gives fixed texts, not null, so callers can print the result directly.
	for (s32 bad : { -1, 4242 }) {
		EXPECT_STREQ(inputGetConnectedControllerName(bad), "Invalid");
		EXPECT_STREQ(inputGetConnectedInputDeviceName(bad), "Invalid");
		EXPECT_STREQ(inputGetConnectedInputDeviceStableKey(bad), "invalid");
		EXPECT_EQ(inputGetConnectedInputDeviceClass(bad), INPUT_CLASS_CUSTOM);
	}

	for (s32 i = 0; i < 9; i++) {
		addPad("More");
	}
	pump();
	s32 ids[10];
	// Filling with 0xff makes every entry -1, so one the call did not write can be told apart.
	memset(ids, 0xff, sizeof(ids));
	// Returns the full count, 2 + 9 = 11, though it writes only eight ids. A caller must not use
	// the result as the number of valid entries.
	EXPECT_EQ(inputGetConnectedControllers(ids), 11);
	EXPECT_EQ(ids[0], pad.id());
	EXPECT_EQ(ids[8], -1); // at most eight written
}

TEST_F(InputDevices, PerSlotSettingsCheckTheirRange)
{
	inputInit();
	// The arguments are slot, stick (0 left, 1 right), axis (0 X, 1 Y) and value. The fraction is
	// stored as an integer: 0.5 * 32767 = 16383.5, cut to 16383.
	inputControllerSetAxisDeadzone(1, 1, 0, 0.5f);
	EXPECT_EQ(*(s32 *)configFind("Input.Player2.RStickDeadzoneX")->ptr, 16383);
	EXPECT_NEAR(inputControllerGetAxisDeadzone(1, 1, 0), 16383 / 32767.0f, 1e-6);
	// A dead zone above 1 is held at the full range of 32767.
	inputControllerSetAxisDeadzone(1, 0, 1, 3.0f);
	EXPECT_EQ(*(s32 *)configFind("Input.Player2.LStickDeadzoneY")->ptr, 32767);
	// Scales are not limited this way: negative values and values above 1 are kept as given.
	inputControllerSetAxisScale(2, 1, 1, -2.5f);
	EXPECT_EQ(*(f32 *)configFind("Input.Player3.RStickScaleY")->ptr, -2.5f);
	// Stored the other way round: dual analog off means StickCButtons is 1.
	inputControllerSetDualAnalog(3, 0);
	EXPECT_EQ(*(s32 *)configFind("Input.Player4.StickCButtons")->ptr, 1);
	EXPECT_EQ(inputControllerGetDualAnalog(3), 0);
	inputControllerSetInvertRStickY(0, 1);
	EXPECT_EQ(inputControllerGetInvertRStickY(0), 1);

	EXPECT_EQ(inputControllerGetSticksSwapped(0), 1); // default
	// axisMap holds SDL axis numbers by stick and axis. Swapped, the left stick's X reads axis 2,
	// the right stick's X; unswapped, it reads 0.
	EXPECT_EQ(padsCfg[0].axisMap[0][0], 2u);
	EXPECT_EQ(padsCfg[0].axisMap[1][1], 1u);
	inputControllerSetSticksSwapped(0, 0);
	EXPECT_EQ(padsCfg[0].axisMap[0][0], 0u);
	EXPECT_EQ(padsCfg[0].axisMap[1][1], 3u);

	// Out of range: reads give 0, writes change nothing.
	const controllercfg before[4] = { padsCfg[0], padsCfg[1], padsCfg[2], padsCfg[3] };
	for (s32 slot : { -1, 4, 1000 }) {
		inputControllerSetSticksSwapped(slot, 0);
		inputControllerSetDualAnalog(slot, 0);
		inputControllerSetCancelCButtons(slot, 1);
		inputControllerSetInvertRStickY(slot, 1);
		inputControllerSetAxisScale(slot, 0, 0, 3.0f);
		inputControllerSetAxisDeadzone(slot, 0, 0, 0.1f);
		EXPECT_EQ(inputControllerGetSticksSwapped(slot), 0);
		EXPECT_EQ(inputControllerGetDualAnalog(slot), 0);
		EXPECT_EQ(inputControllerGetCancelCButtons(slot), 0);
		EXPECT_EQ(inputControllerGetAxisScale(slot, 0, 0), 0.0f);
		EXPECT_EQ(inputRumbleSupported(slot), 0);
	}
	// The stick and axis arguments are checked as well as the slot, 2 and -1 being outside 0 to 1.
	inputControllerSetAxisScale(0, 2, 0, 3.0f);
	inputControllerSetAxisDeadzone(0, 0, -1, 0.1f);
	EXPECT_EQ(inputControllerGetAxisScale(0, 0, 2), 0.0f);
	// Comparing whole records catches a stray write to any field, also in slots that were not
	// named.
	EXPECT_EQ(memcmp(before, padsCfg, sizeof(before)), 0);
}

TEST_F(InputDevices, ProfileTextsAreBoundedAndSanitised)
{
	EXPECT_STREQ(inputProfilesGetNamesIni(), "Default|Shooter|Accessibility|HOTAS/HOSAS|MKB|Custom");
	// The newline and the delete character become spaces, which keeps the text on one line; the
	// bars between names stay.
	inputProfilesSetNamesIni("A|B\nC\x7f");
	EXPECT_STREQ(inputProfilesGetNamesIni(), "A|B C ");
	// Null leaves the names as they were, unlike the device rules below, where null empties the
	// text.
	inputProfilesSetNamesIni(NULL);
	EXPECT_STREQ(inputProfilesGetNamesIni(), "A|B C ");
	inputProfilesSetNamesIni(std::string(400, 'x').c_str());
	// 400 characters are cut to 255, which leaves room for the terminator in 256 bytes.
	EXPECT_EQ(strlen(inputProfilesGetNamesIni()), 255u);

	// There are six profiles, 0 to 5: -3 becomes 0 and 6 becomes 5.
	for (auto [in, out] : { std::pair{ -3, 0 }, { 2, 2 }, { 5, 5 }, { 6, 5 } }) {
		inputProfilesSetActive(in);
		EXPECT_EQ(inputProfilesGetActive(), out);
	}
	inputProfilesSetDeviceRulesIni(std::string(2000, 'r').c_str());
	EXPECT_EQ(strlen(inputProfilesGetDeviceRulesIni()), 1023u);
	inputProfilesSetDeviceRulesIni("key=2\t");
	EXPECT_STREQ(inputProfilesGetDeviceRulesIni(), "key=2 ");
	inputProfilesSetDeviceRulesIni(NULL);
	EXPECT_STREQ(inputProfilesGetDeviceRulesIni(), "");
}

TEST_F(InputDevices, MappingFileFromTheSaveDirectory)
{
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string dir = std::string(cwd) + "/mapping_save";
	platMkdir(dir.c_str());
	unlink((dir + "/gamecontrollerdb.txt").c_str()); // left by an earlier run
	std::vector<char *> argv = { (char *)"QorvaneVell", (char *)"--savedir", (char *)dir.c_str() };
	// The arguments must be known before fsInit(), which takes the save directory from them, and
	// inputInit() looks for the mapping file there.
	sysInitArgs((s32)argv.size(), argv.data());
	fsInit();

	u32 mark = sysLogEntryGetSequence();
	inputInit(); // no file: nothing logged
	EXPECT_EQ(logCount("controller mappings", mark), 0);

	// The unnamed stream closes at the end of this statement, so the file is complete before
	// inputInit() reads it.
	std::ofstream(dir + "/gamecontrollerdb.txt")
		<< "# test mappings\n"
		<< "0300000034120000aa01000001000000,Test Mapped Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n"
		<< "0300000034120000bb02000001000000,Second Mapped Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
	mark = sysLogEntryGetSequence();
	inputInit();
	// The comment line is not counted. SDL skips mappings whose platform field names another
	// system, so the count of 2 holds on Linux.
	EXPECT_EQ(logCount(("input: added 2 controller mappings from " + dir + "/gamecontrollerdb.txt").c_str(), mark), 1);
	// SDL allocates this text and the caller has to release it with SDL_free.
	char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString("0300000034120000aa01000001000000"));
	EXPECT_NE(mapping, nullptr);
	SDL_free(mapping);
}

} // namespace
