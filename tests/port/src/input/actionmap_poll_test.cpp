// Dispatch, per-frame polling, frame end and the action queries.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <math.h>

#include "actionmap_fixture.h"
#include "inputctx.h"
#include "inputlayer.h"
#include "virtual_controller.h"

using namespace amtest;
using qvtest::VirtualPad;

#if defined(__SANITIZE_ADDRESS__)
#define AM_HAVE_ALLOC_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
	void (*free_hook)(const volatile void *));
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AM_HAVE_ALLOC_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
	void (*free_hook)(const volatile void *));
#endif
#endif

namespace {

class ActionmapPoll : public ActionmapTest {
protected:
	void TearDown() override
	{
		if (m_Sdl) {
			SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
		}
		ActionmapTest::TearDown();
	}
	void startSdl()
	{
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
		m_Sdl = true;
	}
	static void move(s32 player, f32 *x, f32 *y) { actionAxis(player, ACTION_AXIS_MOVE_X, x, y); }
	bool m_Sdl = false;
};

TEST_F(ActionmapPoll, PressedAndReleasedLiveOneFrameHeldUntilRelease)
{
	key(SDL_SCANCODE_SPACE, true);
	EXPECT_TRUE(actionPressed(0, ACTION_JUMP));
	EXPECT_TRUE(actionHeld(0, ACTION_JUMP));
	EXPECT_EQ(actionValue(0, ACTION_JUMP), 1.0f);
	key(SDL_SCANCODE_SPACE, true, 0, true); // auto-repeat changes nothing
	endFrame();
	EXPECT_FALSE(actionPressed(0, ACTION_JUMP));
	EXPECT_TRUE(actionHeld(0, ACTION_JUMP));
	key(SDL_SCANCODE_SPACE, false);
	EXPECT_TRUE(actionReleased(0, ACTION_JUMP));
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	EXPECT_EQ(actionValue(0, ACTION_JUMP), 0.0f);
	endFrame();
	EXPECT_FALSE(actionReleased(0, ACTION_JUMP));

	// Down and up in one frame: both edges, not held.
	key(SDL_SCANCODE_R, true);
	key(SDL_SCANCODE_R, false);
	EXPECT_TRUE(actionPressed(0, ACTION_RELOAD));
	EXPECT_TRUE(actionReleased(0, ACTION_RELOAD));
	EXPECT_FALSE(actionHeld(0, ACTION_RELOAD));

	// Unbound keys and keys outside the keyboard range fire nothing.
	endFrame();
	key(SDL_SCANCODE_F3, true);
	key((SDL_Scancode)600, true);
	key((SDL_Scancode)600, false);
	EXPECT_TRUE(pressedActions().empty());
	actionmapDispatch(NULL);
}

TEST_F(ActionmapPoll, ChordReplacesThePlainKeyAndItsReleaseFollowsIt)
{
	imcActivate(&g_ImcMenu);
	key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL); // Ctrl itself fires its own code (crouch in gameplay)
	EXPECT_TRUE(actionPressed(0, ACTION_CROUCH));
	key(SDL_SCANCODE_Z, true, KMOD_LCTRL);
	EXPECT_TRUE(actionPressed(0, ACTION_SKIN_UNDO));
	key(SDL_SCANCODE_LCTRL, false);
	endFrame();
	// Ctrl let go first: the release of Z still ends the chord it started.
	key(SDL_SCANCODE_Z, false);
	EXPECT_TRUE(actionReleased(0, ACTION_SKIN_UNDO));
	EXPECT_FALSE(actionHeld(0, ACTION_SKIN_UNDO));

	struct Case {
		SDL_Scancode sc;
		u16 mod;
		s32 action;
	} cases[] = {
		{SDL_SCANCODE_Z, KMOD_CTRL | KMOD_SHIFT, ACTION_SKIN_REDO},
		{SDL_SCANCODE_Y, KMOD_RCTRL, ACTION_SKIN_REDO},
		{SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT, ACTION_SKIN_SAVE},
		{SDL_SCANCODE_F1, KMOD_LSHIFT, ACTION_DEBUG_CULL_MODE_CYCLE},
		{SDL_SCANCODE_F1, KMOD_LSHIFT | KMOD_LALT, -1},   // Shift+Alt+F1 is no chord, F1 is unbound
		{SDL_SCANCODE_KP_ENTER, KMOD_RALT, ACTION_TOGGLE_FULLSCREEN},
		{SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT, ACTION_USE},
	};
	for (const Case &c : cases) {
		endFrame();
		key(c.sc, true, c.mod);
		EXPECT_EQ(pressedActions(), c.action < 0 ? std::vector<s32>{} : std::vector<s32>{c.action}) << c.sc << " " << c.mod;
		key(c.sc, false);
	}
}

TEST_F(ActionmapPoll, SuppressedGameplaySkipsGameplayContextsAndSilencesQueries)
{
	key(SDL_SCANCODE_SPACE, true);
	key(SDL_SCANCODE_W, true);
	endFrame();
	imcActivate(&g_ImcMenu);
	key(SDL_SCANCODE_UP, true); // menu context on top: MenuUp, not AimUp
	EXPECT_TRUE(actionHeld(0, ACTION_MENU_UP));
	EXPECT_FALSE(actionHeld(0, ACTION_AIM_UP));

	inputCtxNotifyFocus(0);
	// Focus loss released every held gameplay-only action; the menu action stays held.
	EXPECT_TRUE(actionmapGetState(0, ACTION_JUMP)->released);
	EXPECT_FALSE(actionmapGetState(0, ACTION_JUMP)->held);
	EXPECT_FALSE(actionmapGetState(0, ACTION_MOVE_FORWARD)->held);
	EXPECT_TRUE(actionHeld(0, ACTION_MENU_UP));
	endFrame();

	key(SDL_SCANCODE_W, true);
	EXPECT_TRUE(pressedActions().empty());
	key(SDL_SCANCODE_ESCAPE, true);
	EXPECT_EQ(pressedActions(), std::vector<s32>{ACTION_CANCEL_USE});
	// Even a state set behind the filter's back reads as nothing while suppressed.
	actionmapGetState(0, ACTION_JUMP)->held = 1;
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	EXPECT_TRUE(actionLayerAllows(ACTION_USE));
	EXPECT_FALSE(actionLayerAllows(ACTION_JUMP));
}

TEST_F(ActionmapPoll, StickDirectionsAndTriggersUseHysteresis)
{
	struct Step {
		u8 axis;
		s16 value;
		s32 latch;
		u8 held;
	} steps[] = {
		{0, -12000, 0, 0}, {0, -12001, 0, 1}, {0, -10000, 0, 1}, {0, -8000, 0, 1}, {0, -7999, 0, 0},
		{1, 12001, 3, 1}, {1, 8000, 3, 1}, {1, 7999, 3, 0},
		{3, -20000, 6, 1}, {3, 0, 6, 0},
		{5, 7680, 9, 0}, {5, 7681, 9, 1}, {5, 5000, 9, 1}, {5, 3840, 9, 1}, {5, 3839, 9, 0},
		{4, 32767, 8, 1}, {4, 0, 8, 0},
	};
	for (const Step &s : steps) {
		padAxis(s.axis, s.value);
		EXPECT_EQ(actionmapGetStickLatch(0, s.latch), s.held) << (int)s.axis << " " << s.value;
	}
	// The right trigger fires FirePrimary through JOY1_RTRIGGER.
	padAxis(5, 30000);
	EXPECT_TRUE(actionHeld(0, ACTION_FIRE_PRIMARY));
	padAxis(5, 100);
	EXPECT_FALSE(actionHeld(0, ACTION_FIRE_PRIMARY));
	// Up on the left stick is the negative Y side: MoveForward through JOY1_LSTICK_UP.
	padAxis(1, -30000);
	EXPECT_TRUE(actionHeld(0, ACTION_MOVE_FORWARD));
	actionmapFlushGameplayState();
	EXPECT_EQ(actionmapGetStickLatch(0, 2), 0);
}

TEST(ActionmapRadial, DeadZoneAndSensitivityShapeTheStick)
{
	struct Case {
		f32 x, y, dz, sens, ex, ey;
	} cases[] = {
		{0.1f, 0.0f, 0.18f, 1.0666667f, 0.0f, 0.0f},
		{0.18f, 0.0f, 0.18f, 1.0f, 0.0f, 0.0f},
		{1.0f, 0.0f, 0.18f, 1.0666667f, 1.0f, 0.0f},
		{0.59f, 0.0f, 0.18f, 1.0666667f, 0.5333333f, 0.0f},
		{0.0f, -1.0f, 0.0f, 3.0f, 0.0f, -1.0f},
		{0.000001f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
		{0.3f, 0.4f, 0.0f, 1.0f, 0.3f, 0.4f},
	};
	for (const Case &c : cases) {
		f32 x = c.x, y = c.y;
		applyRadialStick2D(&x, &y, c.dz, c.sens);
		EXPECT_NEAR(x, c.ex, 1e-5) << c.x << "," << c.y;
		EXPECT_NEAR(y, c.ey, 1e-5) << c.x << "," << c.y;
	}
}

TEST_F(ActionmapPoll, KeyboardMovementIsNormalisedForPlayerZero)
{
	f32 x, y;
	key(SDL_SCANCODE_W, true);
	key(SDL_SCANCODE_D, true);
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_NEAR(x, 0.70710677f, 1e-6);
	EXPECT_NEAR(y, 0.70710677f, 1e-6);
	EXPECT_TRUE(actionHeld(0, ACTION_AXIS_MOVE_X));
	key(SDL_SCANCODE_A, true); // left and right cancel
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, 1.0f);
	EXPECT_FALSE(actionHeld(0, ACTION_AXIS_MOVE_X));
	// The aim pair has no keyboard composition.
	key(SDL_SCANCODE_UP, true);
	actionmapPollFrame();
	actionAxis(0, ACTION_AXIS_AIM_Y, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, 0.0f);
	// Any other action: its value and 0.
	actionAxis(0, ACTION_MOVE_FORWARD, &x, &y);
	EXPECT_EQ(x, 1.0f);
	EXPECT_EQ(y, 0.0f);
	actionAxis(0, ACTION_AXIS_MOVE_X, &x, NULL);
	actionAxis(7, ACTION_AXIS_MOVE_X, &x, &y);
	EXPECT_EQ(x, 0.0f);
}

TEST_F(ActionmapPoll, ControllerSticksFeedTheAxesOfTheirPlayer)
{
	startSdl();
	VirtualPad pad0(0), pad1(1);
	f32 x, y;

	pad0.axis(SDL_CONTROLLER_AXIS_LEFTX, (s16)(0.59f * 32767));
	pad0.axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767);
	pad1.axis(SDL_CONTROLLER_AXIS_LEFTY, 3000); // inside the dead zone
	pad1.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_NEAR(x, 0.5333333f, 1e-4);
	EXPECT_EQ(y, 0.0f);
	actionAxis(0, ACTION_AXIS_AIM_X, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, 1.0f); // stick up is positive
	move(1, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, 0.0f);
	actionAxis(1, ACTION_AXIS_AIM_X, &x, &y);
	EXPECT_EQ(x, 1.0f);

	// The stick off-centre wins over the keys; centred, the keys move player 0.
	key(SDL_SCANCODE_S, true);
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_NEAR(x, 0.5333333f, 1e-4);
	pad0.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, -1.0f);
	key(SDL_SCANCODE_S, false);

	// Inverted aim Y, then swapped sticks.
	actionmapSetStickInvertY(1);
	actionmapPollFrame();
	actionAxis(0, ACTION_AXIS_AIM_Y, &x, &y);
	EXPECT_EQ(y, -1.0f);
	actionmapSetStickInvertY(0);
	actionmapSetSwapSticks(1);
	actionmapPollFrame();
	move(0, &x, &y);
	EXPECT_EQ(y, 1.0f); // the right stick moves now
	actionAxis(0, ACTION_AXIS_AIM_X, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(y, 0.0f);
}

TEST_F(ActionmapPoll, ControllerEventsActForTheirSlotOrPlayerZero)
{
	startSdl();
	VirtualPad pad1(1), loose(-1, "Loose Pad");
	actionmapBind(&g_ImcGameplay, 1, ACTION_JUMP, -1, vkPad(1, VK_PAD_A));
	padButton(SDL_CONTROLLER_BUTTON_A, true, pad1.id());
	EXPECT_TRUE(actionHeld(1, ACTION_JUMP));
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32000, pad1.id());
	EXPECT_EQ(actionmapGetStickLatch(1, 9), 1);
	EXPECT_EQ(actionmapGetStickLatch(0, 9), 0);

	padButton(SDL_CONTROLLER_BUTTON_A, true, loose.id()); // in no slot: player 0
	EXPECT_TRUE(actionHeld(0, ACTION_JUMP));

	// Raw joystick events of a game controller are left to the controller events.
	joyButton(0, true, pad1.id());
	joyAxis(2, -30000, pad1.id());
	EXPECT_EQ(actionmapGetStickLatch(0, 4), 0);
	// A plain joystick's buttons and axes are player 0's pad keys.
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.naxes = 6;
	desc.nbuttons = 40;
	desc.name = "Button Box";
	s32 index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0);
	SDL_Joystick *joy = SDL_JoystickOpen(index);
	ASSERT_NE(joy, nullptr);
	SDL_JoystickID jid = SDL_JoystickInstanceID(joy);
	joyButton(SDL_CONTROLLER_BUTTON_X, true, jid);
	EXPECT_TRUE(actionHeld(0, ACTION_USE));
	joyButton(35, true, jid); // beyond a pad block: ignored
	joyAxis(4, 20000, jid);
	EXPECT_TRUE(actionHeld(0, ACTION_FIRE_SECONDARY));
	SDL_JoystickClose(joy);
}

TEST_F(ActionmapPoll, LayerAndSuppressionStopTheAxes)
{
	startSdl();
	VirtualPad pad0(0);
	f32 x, y;
	pad0.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
	pad0.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
	actionmapPollFrame();
	move(0, &x, &y);
	ASSERT_EQ(x, 1.0f);

	inputLayerInit();
	inputLayerPush(&g_LayerGameplay, NULL);
	LayerHandle vehicle = inputLayerPush(&g_LayerVehicleDriver, NULL);
	actionmapPollFrame();
	EXPECT_EQ(actionmapGetState(0, ACTION_AXIS_MOVE_X)->value, 0.0f); // not in the driver's set
	actionAxis(0, ACTION_AXIS_AIM_X, &x, &y);
	EXPECT_EQ(x, 1.0f); // the aim axes are
	ASSERT_EQ(inputLayerPop(&vehicle, NULL), 0);

	inputCtxNotifyFocus(0);
	actionmapPollFrame();
	EXPECT_EQ(actionmapGetState(0, ACTION_AXIS_AIM_X)->value, 0.0f);
	EXPECT_EQ(actionmapGetState(0, ACTION_AXIS_MOVE_X)->value, 0.0f);
}

TEST_F(ActionmapPoll, WheelNotchIsHeldOneFrameAndReleasedTheNext)
{
	wheel(-2);
	EXPECT_TRUE(actionPressed(0, ACTION_WEAPON_NEXT));
	EXPECT_TRUE(actionHeld(0, ACTION_WEAPON_NEXT));
	endFrame();
	EXPECT_FALSE(actionHeld(0, ACTION_WEAPON_NEXT));
	EXPECT_TRUE(actionReleased(0, ACTION_WEAPON_NEXT));
	endFrame();
	EXPECT_FALSE(actionReleased(0, ACTION_WEAPON_NEXT));
	wheel(0);
	EXPECT_TRUE(pressedActions().empty());
}

TEST_F(ActionmapPoll, AButtonBoundBesideTheWheelHoldsItsActionAcrossFrames)
{
	// The pad's Y and the wheel both give the next weapon: a held Y is a hold (the active menu's 250 ms), not a
	// tap per frame.
	const u8 y = (u8)vkPadOffset((u32)actionmapGetVkByName("JOY1_Y"));
	padButton(y, true);
	endFrame();
	EXPECT_TRUE(actionHeld(0, ACTION_WEAPON_NEXT));
	EXPECT_FALSE(actionReleased(0, ACTION_WEAPON_NEXT));
	g_Now += 300;
	endFrame();
	EXPECT_EQ(actionHeldForMs(0, ACTION_WEAPON_NEXT, 250), 1);
	// A notch while the button holds it changes nothing; the button's release ends it.
	wheel(-1);
	endFrame();
	EXPECT_TRUE(actionHeld(0, ACTION_WEAPON_NEXT));
	padButton(y, false);
	EXPECT_FALSE(actionHeld(0, ACTION_WEAPON_NEXT));
	EXPECT_TRUE(actionReleased(0, ACTION_WEAPON_NEXT));
	endFrame();
	// The wheel alone is still one frame held, one released.
	wheel(-1);
	EXPECT_TRUE(actionHeld(0, ACTION_WEAPON_NEXT));
	endFrame();
	EXPECT_FALSE(actionHeld(0, ACTION_WEAPON_NEXT));
	EXPECT_TRUE(actionReleased(0, ACTION_WEAPON_NEXT));
}

TEST_F(ActionmapPoll, TapsHoldsAndTheHoldIndicator)
{
	key(SDL_SCANCODE_F, true);
	EXPECT_EQ(actionHoldPressStartMs(0, ACTION_USE), 1000u);
	g_Now += 150;
	EXPECT_EQ(actionHeldForMs(0, ACTION_USE, 200), 0);
	EXPECT_EQ(actionHeldForMs(0, ACTION_USE, 150), 1);
	EXPECT_EQ(actionHeldForMs(0, ACTION_USE, 0), 1);
	EXPECT_NEAR(actionHoldProgress(0, ACTION_USE, 300), 0.5f, 1e-6);
	key(SDL_SCANCODE_F, false);
	EXPECT_EQ(actionWasTap(0, ACTION_USE, 200), 1);
	EXPECT_EQ(actionWasTap(0, ACTION_USE, 150), 0);
	EXPECT_EQ(actionLastGestureHoldMs(0, ACTION_USE), 150);
	EXPECT_EQ(actionHoldPressStartMs(0, ACTION_USE), 0u);
	// The indicator keeps its last progress for 100 ms after the release.
	g_Now += 99;
	EXPECT_NEAR(actionHoldProgress(0, ACTION_USE, 300), 0.5f, 1e-6);
	g_Now += 1;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 0.0f);
	endFrame();
	EXPECT_EQ(actionWasTap(0, ACTION_USE, 200), 0);
	EXPECT_EQ(actionLastGestureHoldMs(0, ACTION_USE), 0);

	// A consumed hold is no tap, and the indicator shows full for 200 ms, then nothing until the next press.
	key(SDL_SCANCODE_F, true);
	g_Now += 100;
	actionConsumeHold(0, ACTION_USE);
	EXPECT_TRUE(actionHoldConsumed(0, ACTION_USE));
	g_Now += 50;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 1.0f);
	key(SDL_SCANCODE_F, false);
	EXPECT_EQ(actionWasTap(0, ACTION_USE, 200), 0);
	g_Now += 149;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 1.0f);
	g_Now += 1;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 0.0f);
	g_Now += 1000;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 0.0f);
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 0), 0.0f);
	endFrame();
	key(SDL_SCANCODE_F, true);
	EXPECT_FALSE(actionHoldConsumed(0, ACTION_USE));
	g_Now += 600;
	EXPECT_EQ(actionHoldProgress(0, ACTION_USE, 300), 1.0f);
}

TEST_F(ActionmapPoll, LastInputClassSwitchesOnlyAfterHalfASecondSteady)
{
	startSdl();
	VirtualPad pad(0);
	key(SDL_SCANCODE_W, true);
	g_Now += 1000;
	endFrame();
	EXPECT_EQ(actionmapGetLastInputClass(), INPUT_CLASS_MKB);

	padButton(SDL_CONTROLLER_BUTTON_B, true, pad.id());
	g_Now += 300;
	endFrame();
	mouseMotion(); // a brief touch of the mouse
	g_Now += 100;
	padButton(SDL_CONTROLLER_BUTTON_B, false, pad.id());
	g_Now += 499;
	endFrame();
	EXPECT_EQ(actionmapGetLastDevice(), 0);
	EXPECT_EQ(actionmapGetLastInputClass(), INPUT_CLASS_MKB);
	g_Now += 1;
	endFrame();
	EXPECT_EQ(actionmapGetLastDevice(), 1);
	EXPECT_EQ(actionmapGetLastInputClass(), INPUT_CLASS_CONTROLLER);
	// Small stick movement is no device activity.
	padAxis(0, 3000, pad.id());
	key(SDL_SCANCODE_W, false);
	padAxis(0, 3500, pad.id());
	g_Now += 1000;
	endFrame();
	EXPECT_EQ(actionmapGetLastInputClass(), INPUT_CLASS_MKB);
}

TEST_F(ActionmapPoll, CheatRingMatchesTheLastPressesOldestFirst)
{
	const s32 seq[] = {ACTION_RELOAD, ACTION_JUMP, ACTION_USE};
	EXPECT_EQ(actionmapCheckCheat(seq, 3), 0);
	for (SDL_Scancode sc : {SDL_SCANCODE_R, SDL_SCANCODE_SPACE, SDL_SCANCODE_F}) {
		key(sc, true);
		key(sc, false);
	}
	EXPECT_EQ(actionmapCheckCheat(seq, 3), 1);
	EXPECT_EQ(actionmapCheckCheat(seq + 1, 2), 1);
	EXPECT_EQ(actionmapCheckCheat(seq, 2), 0);
	EXPECT_EQ(actionmapCheckCheat(seq, 0), 0);
	EXPECT_EQ(actionmapCheckCheat(seq, 21), 0);
	EXPECT_EQ(actionmapCheckCheat(NULL, 1), 0);
	// Axis actions are not recorded; the ring wraps after 20.
	for (s32 i = 0; i < 25; i++) {
		key(SDL_SCANCODE_V, true);
		key(SDL_SCANCODE_V, false);
	}
	s32 twenty[20];
	for (s32 &a : twenty) {
		a = ACTION_VOICE_PTT;
	}
	EXPECT_EQ(actionmapCheckCheat(twenty, 20), 1);
	actionmapClearCheat();
	EXPECT_EQ(actionmapCheckCheat(twenty, 1), 0);
}

TEST_F(ActionmapPoll, SmokeNamesResolveAndInjectionNeedsTheHarness)
{
	struct Case {
		const char *name;
		s32 action;
	} cases[] = {
		{"ACTION_MOVE_FORWARD", ACTION_MOVE_FORWARD}, {"ACTION_VEHICLE_USE", ACTION_VEHICLE_USE},
		{"ACTION_INTERACT", ACTION_USE}, {"ACTION_MENU_ACCEPT", ACTION_USE}, {"ACTION_MENU_CANCEL", ACTION_CANCEL_USE},
		{"ACTION_MENU_CONTEXT", ACTION_MENU_SECONDARY}, {"ACTION_MENU_SOCIAL", ACTION_MENU_TERTIARY},
		{"Jump", ACTION_JUMP}, {"TestScenCycleNext", ACTION_TESTSCEN_CYCLE_COUNT},
		{"jump", -1}, {"ACTION_JUMP ", -1}, {"", -1}, {NULL, -1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(actionmapResolveByName(c.name), c.action) << (c.name ? c.name : "(null)");
	}
	EXPECT_EQ(actionmapInjectStateForSmoke(0, ACTION_JUMP, 1), 0);
	EXPECT_FALSE(actionmapGetState(0, ACTION_JUMP)->held);
}

TEST_F(ActionmapPoll, OutOfRangeQueriesAndFlushesAreHarmless)
{
	for (s32 p : {-1, 4}) {
		EXPECT_EQ(actionPressed(p, 0), 0);
		EXPECT_EQ(actionHeld(p, 0), 0);
		EXPECT_EQ(actionReleased(p, 0), 0);
		EXPECT_EQ(actionValue(p, 0), 0.0f);
		EXPECT_EQ(actionHeldForMs(p, 0, 0), 0);
		EXPECT_EQ(actionWasTap(p, 0, 100), 0);
		EXPECT_EQ(actionHoldProgress(p, 0, 100), 0.0f);
		actionConsumeHold(p, 0);
	}
	for (s32 a : {-1, 121, 100000}) {
		EXPECT_EQ(actionHeld(0, a), 0);
		EXPECT_EQ(actionHoldPressStartMs(0, a), 0u);
		EXPECT_EQ(actionHoldConsumed(0, a), 0);
		EXPECT_EQ(actionLastGestureHoldMs(0, a), 0);
	}
	key(SDL_SCANCODE_SPACE, true);
	key(SDL_SCANCODE_R, true);
	const s32 set[] = {-3, ACTION_JUMP, 500};
	actionmapFlushActionSet(set, 3);
	EXPECT_TRUE(actionReleased(0, ACTION_JUMP));
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	EXPECT_TRUE(actionHeld(0, ACTION_RELOAD));
	actionmapFlushActionSet(NULL, 3);
	actionmapFlushActionSet(set, 0);
	EXPECT_TRUE(actionHeld(0, ACTION_RELOAD));
}

#ifdef AM_HAVE_ALLOC_HOOKS
thread_local volatile bool t_Counting; // volatile: the compiler assumes malloc reads no globals
thread_local volatile s64 t_Allocations;

void countMalloc(const volatile void *, size_t)
{
	if (t_Counting) {
		t_Allocations = t_Allocations + 1;
	}
}

void countFree(const volatile void *) {}
#endif

TEST_F(ActionmapPoll, FrameWorkAllocatesNothing)
{
#ifndef AM_HAVE_ALLOC_HOOKS
	GTEST_SKIP() << "allocation hooks come with the sanitizer build";
#else
	startSdl();
	VirtualPad pad0(0), pad1(1);
	for (InputMappingContext *imc : s_AllImcs) {
		imcActivate(imc); // ten fit
	}
	inputLayerInit();
	inputLayerPush(&g_LayerCutscene, NULL);
	bool counting = false;
	sysLogSetVerbose(1); // the diagnostics run in the warm-up (the log is not ours to count)
	// Device state is fed outside the count: SDL queues its own events for it.
	auto frame = [&](s32 i) {
		pad0.axis(SDL_CONTROLLER_AXIS_LEFTX, (s16)(i * 997));
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		t_Counting = counting;
		key(SDL_SCANCODE_W, (i & 1) != 0);
		key(SDL_SCANCODE_Z, (i & 2) != 0, KMOD_LCTRL);
		padButton(SDL_CONTROLLER_BUTTON_A, (i & 1) != 0, pad1.id());
		padAxis(SDL_CONTROLLER_AXIS_LEFTY, (s16)(i * 1500), pad0.id());
		wheel(1);
		mouseButton(1, (i & 1) != 0);
		actionmapPollFrame();
		f32 x, y;
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			actionPressed(0, a);
			actionHeld(1, a);
			actionHoldProgress(0, a, 300);
			actionAxis(0, a, &x, &y);
		}
		actionmapEndFrame();
		t_Counting = false;
	};
	for (s32 i = 0; i < 130; i++) {
		frame(i); // warm-up: one-time log lines, SDL's own first-use state
	}
	sysLogSetVerbose(0);
	ASSERT_EQ(__sanitizer_install_malloc_and_free_hooks(countMalloc, countFree), 1);
	t_Counting = true;
	void *volatile probe = malloc(16); // the hook sees allocations at all
	free(probe);
	t_Counting = false;
	ASSERT_EQ(t_Allocations, 1);
	t_Allocations = 0;
	counting = true;
	for (s32 i = 0; i < 200; i++) {
		frame(i);
	}
	EXPECT_EQ(t_Allocations, 0);
#endif
}

} // namespace
