// The input layer stack, its handles, its callbacks and the action filter it drives.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actionmap_fixture.h"
#include "inputctx.h"
#include "inputlayer.h"

using namespace amtest;

namespace {

// The actions each restricting layer keeps, as the game-flow documentation lists them.
const std::vector<s32> kCutsceneSet = {ACTION_SKIP_CUTSCENE, ACTION_USE, ACTION_CANCEL_USE, ACTION_FIRE_PRIMARY,
	ACTION_FIRE_SECONDARY, ACTION_PAUSE, ACTION_FIRE_MODE, ACTION_RELOAD, ACTION_WEAPON_NEXT};
// The order does not matter, but the size does: EachLayerFiltersExactlyItsSet compares it with the
// layer's action_set_count. An action added to the driver layer must be added here as well, and an
// entry listed twice would break the count.
const std::vector<s32> kVehicleSet = {ACTION_VEHICLE_ACCELERATE, ACTION_VEHICLE_BRAKE, ACTION_VEHICLE_STEER_LEFT,
	ACTION_VEHICLE_STEER_RIGHT, ACTION_VEHICLE_EXIT, ACTION_VEHICLE_LOOK_X, ACTION_VEHICLE_LOOK_Y,
	ACTION_VEHICLE_HANDBRAKE, ACTION_VEHICLE_USE, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y, ACTION_PAUSE};
// Movement, aiming and the forge actions are listed beside the observer's own, so they must still
// pass while an observer layer is on top.
const std::vector<s32> kObserverSet = {ACTION_AXIS_MOVE_X, ACTION_AXIS_MOVE_Y, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y,
	ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT, ACTION_FORGE_TOGGLE,
	ACTION_FORGE_ASCEND, ACTION_FORGE_DESCEND, ACTION_FORGE_BOOST, ACTION_FORGE_PRECISION,
	ACTION_FORGE_SIDEBAR_TOGGLE, ACTION_FORGE_SIDEBAR_UP, ACTION_FORGE_SIDEBAR_DOWN, ACTION_FORGE_SIDEBAR_ACTIVATE,
	ACTION_FORGE_TAB_PREV, ACTION_FORGE_TAB_NEXT, ACTION_FORGE_PLACE_CANCEL, ACTION_FORGE_BOT_ADD,
	ACTION_FORGE_BOT_REMOVE_ALL, ACTION_FORGE_BOT_FREEZE_TOGGLE, ACTION_FORGE_BOT_SPAWN_CYCLE,
	ACTION_OBSERVER_SUBSET_PREV, ACTION_OBSERVER_SUBSET_NEXT, ACTION_OBSERVER_MEMBER_PREV,
	ACTION_OBSERVER_MEMBER_NEXT, ACTION_OBSERVER_CAMERA_TOGGLE, ACTION_OBSERVER_FREEFLY, ACTION_OBSERVER_STOP,
	ACTION_OBSERVER_ASCEND, ACTION_OBSERVER_DESCEND, ACTION_PAUSE};

bool contains(const std::vector<s32> &set, s32 a)
{
	return std::find(set.begin(), set.end(), a) != set.end();
}

// A layer that records its callbacks.
struct Calls {
	// lastReason starts at 99 because 0 is a real abort reason in these tests; a 0 read later
	// proves that on_abort ran.
	s32 push = 0, pop = 0, abort = 0, lastReason = 99;
	void *lastPayload = nullptr;
};
// Global because the callbacks of a LayerDef are plain functions without captures. SetUp resets
// it, so counts do not carry over between tests.
Calls g_Calls;

// Has no action set, so it restricts nothing. Its on_push returns 7, and the push still yields a
// valid handle. Its on_pop writes 42 when the caller passes a place for the result and skips that
// for null.
const LayerDef kRecorder = {
	LAYER_VEHICLE_TURRET, "Recorder", NULL, 0,
	[](void *payload) -> int { g_Calls.push++; g_Calls.lastPayload = payload; return 7; },
	[](void *result_out) { g_Calls.pop++; if (result_out) *(s32 *)result_out = 42; },
	[](s32 reason) { g_Calls.abort++; g_Calls.lastReason = reason; },
	NULL, 1, 0,
};

class InputLayer : public ActionmapTest {
protected:
	void SetUp() override
	{
		ActionmapTest::SetUp();
		g_Calls = Calls();
		m_Boot = inputLayerInit();
	}
	LayerHandle m_Boot;
};

TEST_F(InputLayer, InitPushesBootAndAnEmptyStackHasNoTop)
{
	EXPECT_TRUE(handleIsValid(&m_Boot));
	EXPECT_EQ(inputLayerDepth(), 1);
	EXPECT_EQ(inputLayerTopType(), LAYER_BOOT);
	EXPECT_EQ(inputLayerHandleDef(&m_Boot), &g_LayerBoot);
	// Distances count from 1 at the top. A handle that names no layer gives -1.
	EXPECT_EQ(inputLayerHandleDistanceFromTop(&m_Boot), 1);
	// The boot layer has no special protection: as the top layer it can be popped like any other,
	// which leaves the stack empty.
	EXPECT_EQ(inputLayerPop(&m_Boot, NULL), 0);
	EXPECT_EQ(inputLayerDepth(), 0);
	// With no layer on the stack, LAYER_TYPE_COUNT stands for "no type", so callers must not use
	// the result as an index without checking it.
	EXPECT_EQ(inputLayerTopType(), LAYER_TYPE_COUNT);
	LayerHandle top = inputLayerTop();
	EXPECT_FALSE(handleIsValid(&top));
	EXPECT_FALSE(handleIsValid(NULL));
	EXPECT_EQ(inputLayerHandleDef(NULL), nullptr);
	EXPECT_EQ(inputLayerHandleDistanceFromTop(NULL), -1);
}

TEST_F(InputLayer, PushAndPopFollowTheStackRules)
{
	s32 payload = 5;
	LayerHandle rec = inputLayerPush(&kRecorder, &payload);
	ASSERT_TRUE(handleIsValid(&rec));
	EXPECT_EQ(g_Calls.push, 1);
	// The callback and the handle both get the caller's own pointer, not a copy, so the payload
	// has to stay alive for as long as either one uses it.
	EXPECT_EQ(g_Calls.lastPayload, &payload);
	EXPECT_EQ(rec.payload, &payload);
	EXPECT_TRUE(inputLayerHas(LAYER_VEHICLE_TURRET));
	EXPECT_FALSE(inputLayerHas(LAYER_OBSERVER));

	// Only the top may be popped; a refused pop changes nothing.
	EXPECT_EQ(inputLayerPop(&m_Boot, NULL), -2);
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_EQ(inputLayerHandleDistanceFromTop(&m_Boot), 2);
	s32 result = 0;
	EXPECT_EQ(inputLayerPop(&rec, &result), 0);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(g_Calls.pop, 1);
	EXPECT_EQ(g_Calls.abort, 0);
	// The two refusals differ: -1 is for a handle whose layer is gone, -2 for a live layer that is
	// not on top.
	EXPECT_EQ(inputLayerPop(&rec, NULL), -1);

	// Null definition and a full stack give the null handle, silently.
	LayerHandle none = inputLayerPush(NULL, NULL);
	// Generation 0 marks the null handle.
	EXPECT_EQ(none.generation, 0);
	for (s32 i = inputLayerDepth(); i < LAYER_STACK_MAX; i++) {
		LayerHandle h = inputLayerPush(&g_LayerMenu, NULL);
		ASSERT_TRUE(handleIsValid(&h));
	}
	LayerHandle full = inputLayerPush(&g_LayerMenu, NULL);
	EXPECT_FALSE(handleIsValid(&full));
	EXPECT_EQ(inputLayerDepth(), LAYER_STACK_MAX);
}

TEST_F(InputLayer, StaleHandleNeverNamesOrPopsTheLayerThatReusedItsSlot)
{
	LayerHandle gameplay = inputLayerPush(&g_LayerGameplay, NULL);
	ASSERT_EQ(inputLayerPop(&gameplay, NULL), 0);
	LayerHandle menu = inputLayerPush(&g_LayerMenu, NULL);
	// The test depends on this: if the menu had taken another slot, a handle compared by slot
	// alone would also pass. With equal slots, the generation has to tell the two layers apart.
	ASSERT_EQ(menu.slot, gameplay.slot);
	EXPECT_FALSE(handleIsValid(&gameplay));
	EXPECT_EQ(inputLayerHandleDef(&gameplay), nullptr);
	EXPECT_EQ(inputLayerHandleDistanceFromTop(&gameplay), -1);
	EXPECT_EQ(inputLayerPop(&gameplay, NULL), -1);
	// The refused pop through the stale handle must not have taken the menu off, although both
	// handles name the same slot.
	EXPECT_EQ(inputLayerTopType(), LAYER_MENU);
	EXPECT_TRUE(handleIsValid(&menu));

	// Aborted layers' handles, and handles from before a re-initialisation, stay dead too.
	inputLayerAbort(1, LAYER_ABORT_REPAIR);
	// Puts a new menu on the stack before the old handle is tested, so that handle faces a live
	// layer of the same kind and not just an empty place.
	LayerHandle again = inputLayerPush(&g_LayerMenu, NULL);
	EXPECT_FALSE(handleIsValid(&menu));
	EXPECT_EQ(inputLayerPop(&menu, NULL), -1);
	LayerHandle oldBoot = m_Boot;
	// A new boot layer now stands at the bottom, yet the handle to the earlier one must not match
	// it.
	inputLayerInit();
	EXPECT_FALSE(handleIsValid(&oldBoot));
	EXPECT_FALSE(handleIsValid(&again));
	EXPECT_EQ(inputLayerDepth(), 1);
}

TEST_F(InputLayer, AbortCallsOnAbortFromTheTopNeverOnPop)
{
	inputLayerPush(&kRecorder, NULL);
	inputLayerPush(&kRecorder, NULL);
	// Counts of zero or less do nothing: boot and the two recorders are still there, which makes
	// 3.
	inputLayerAbort(0, 0);
	inputLayerAbort(-3, 0);
	EXPECT_EQ(inputLayerDepth(), 3);
	inputLayerAbort(1, LAYER_ABORT_REPAIR);
	EXPECT_EQ(g_Calls.abort, 1);
	EXPECT_EQ(g_Calls.lastReason, 0);
	EXPECT_EQ(inputLayerDepth(), 2);
	inputLayerShutdown();
	// Shutdown aborts the remaining recorder and the boot layer. Boot does not report to g_Calls,
	// so the count goes from 1 to 2.
	EXPECT_EQ(g_Calls.abort, 2);
	EXPECT_EQ(g_Calls.lastReason, LAYER_ABORT_SHUTDOWN);
	EXPECT_EQ(g_Calls.pop, 0);
	EXPECT_EQ(inputLayerDepth(), 0);

	inputLayerInit();
	inputLayerPush(&kRecorder, NULL);
	inputLayerInit(); // re-initialisation aborts what is left
	EXPECT_EQ(g_Calls.lastReason, LAYER_ABORT_REINIT);
	// A count above the depth is cut to what is there. It takes the boot layer too, leaving depth
	// 0 and not 1.
	inputLayerAbort(100, 0);
	EXPECT_EQ(inputLayerDepth(), 0);
}

TEST_F(InputLayer, EachLayerFiltersExactlyItsSet)
{
	struct Case {
		const LayerDef *def;
		const std::vector<s32> *set; // null: no restriction
	} cases[] = {
		{&g_LayerBoot, NULL}, {&g_LayerGameplay, NULL}, {&g_LayerMenu, NULL}, {&g_LayerVehicleTurret, NULL},
		{&g_LayerCutscene, &kCutsceneSet}, {&g_LayerVehicleDriver, &kVehicleSet}, {&g_LayerObserver, &kObserverSet},
	};
	for (const Case &c : cases) {
		LayerHandle h = inputLayerPush(c.def, NULL);
		ASSERT_TRUE(handleIsValid(&h));
		// Catches a count that does not match the table, which the loop below could miss when an
		// entry is duplicated.
		EXPECT_EQ(c.def->action_set_count, c.set ? (s32)c.set->size() : 0) << c.def->name;
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			// An action passes if it is not gameplay-only, if the layer has no set, or if the set
			// lists it. ACTION_JUMP under the cutscene layer meets none of the three and is
			// blocked.
			bool expect = !actionIsGameplayOnly(a) || !c.set || contains(*c.set, a);
			EXPECT_EQ(actionLayerAllows(a), expect ? 1 : 0) << c.def->name << " " << actionmapGetActionEnumName(a);
		}
		// Each layer goes before the next one is pushed, so every case is tested directly above
		// the boot layer.
		ASSERT_EQ(inputLayerPop(&h, NULL), 0);
	}
	EXPECT_EQ(actionmapGetNumActive(), 1); // the callbacks left every context as they found it
}

TEST_F(InputLayer, CutsceneBlocksMovementAndJumpAndKeepsFireAndSkip)
{
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	// Attaching returns a device index, which is what SDL_GameControllerOpen expects.
	SDL_GameController *gc = SDL_GameControllerOpen(SDL_JoystickAttachVirtualEx(&desc));
	ASSERT_NE(gc, nullptr);
	SDL_GameControllerSetPlayerIndex(gc, 0);
	SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(gc), SDL_CONTROLLER_AXIS_LEFTX, 32767);
	// SDL applies a virtual axis value at the next update, so without this call the stick would
	// still read as centred.
	SDL_GameControllerUpdate();

	inputLayerPush(&g_LayerGameplay, NULL);
	// Space would not do here: the cutscene context binds it to ACTION_SKIP_CUTSCENE, as tested
	// below.
	parseBindStr(&g_ImcGameplay, 0, ACTION_JUMP, "J"); // a key only gameplay binds
	key(SDL_SCANCODE_J, true);
	key(SDL_SCANCODE_LSHIFT, true);
	actionmapPollFrame();
	f32 x, y;
	actionAxis(0, ACTION_AXIS_MOVE_X, &x, &y);
	// The stick and the key must be seen working before the cutscene starts, or the zeros checked
	// later would prove nothing. Full right, 32767, reads as 1.0.
	ASSERT_EQ(x, 1.0f);
	ASSERT_TRUE(actionHeld(0, ACTION_JUMP));
	actionmapEndFrame();

	LayerHandle cut = inputLayerPush(&g_LayerCutscene, NULL);
	EXPECT_TRUE(g_ImcCutscene.active);
	// The push flushed what was held: released now, held no more.
	EXPECT_TRUE(actionmapGetState(0, ACTION_SPRINT)->released);
	EXPECT_FALSE(actionmapGetState(0, ACTION_SPRINT)->held);
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	key(SDL_SCANCODE_J, false);
	key(SDL_SCANCODE_J, true); // held again: still reads 0
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	// The stored state is clear too, so the press was kept out when it arrived and not just hidden
	// from actionHeld.
	EXPECT_FALSE(actionmapGetState(0, ACTION_JUMP)->held);
	mouseButton(1, true);
	EXPECT_TRUE(actionHeld(0, ACTION_FIRE_PRIMARY));
	key(SDL_SCANCODE_SPACE, true);
	EXPECT_TRUE(actionPressed(0, ACTION_SKIP_CUTSCENE));
	key(SDL_SCANCODE_ESCAPE, true);
	EXPECT_TRUE(actionPressed(0, ACTION_PAUSE));
	// The stick is still held fully right, so movement now has two sources, key and stick, and
	// neither may get through.
	key(SDL_SCANCODE_D, true);
	actionmapPollFrame();
	actionAxis(0, ACTION_AXIS_MOVE_X, &x, &y);
	EXPECT_EQ(x, 0.0f);
	EXPECT_EQ(actionmapGetState(0, ACTION_AXIS_MOVE_X)->value, 0.0f); // zeroed, not only filtered

	ASSERT_EQ(inputLayerPop(&cut, NULL), 0);
	EXPECT_FALSE(g_ImcCutscene.active);
	SDL_GameControllerClose(gc);
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(InputLayer, PauseMenuAboveCutsceneFollowsSuppressionAgain)
{
	inputLayerPush(&g_LayerGameplay, NULL);
	inputLayerPush(&g_LayerCutscene, NULL);
	// ACTION_JUMP is not in the cutscene's set, so it is blocked although nothing suppresses
	// gameplay yet.
	EXPECT_FALSE(actionLayerAllows(ACTION_JUMP));
	// The top layer alone decides the filter: with the menu above it, the cutscene's set no longer
	// applies.
	LayerHandle pause = inputLayerPush(&g_LayerMenu, NULL);
	EXPECT_TRUE(actionLayerAllows(ACTION_JUMP)); // no set, nobody suppressing
	inputCtxNotifyFocus(0);                     // gameplay suppressed
	EXPECT_FALSE(actionLayerAllows(ACTION_JUMP));
	// Fire is in the cutscene's set, but that layer is not on top. The menu layer has no set, so
	// the suppression decides.
	EXPECT_FALSE(actionLayerAllows(ACTION_FIRE_PRIMARY));
	// Menu actions are not gameplay-only, so suppression does not touch them.
	EXPECT_TRUE(actionLayerAllows(ACTION_MENU_UP));
	inputLayerPop(&pause, NULL);
	EXPECT_TRUE(actionLayerAllows(ACTION_FIRE_PRIMARY)); // the set passes even while suppressed
}

TEST_F(InputLayer, PoppingBelowAVehicleIsRefusedAndAbortDismounts)
{
	inputLayerPush(&g_LayerGameplay, NULL);
	LayerHandle cut = inputLayerPush(&g_LayerCutscene, NULL);
	LayerHandle drive = inputLayerPush(&g_LayerVehicleDriver, NULL);
	EXPECT_TRUE(g_ImcVehicle.active);
	// W reaches the vehicle context, which binds it to accelerating. The held state is needed for
	// the flush check after the abort.
	key(SDL_SCANCODE_W, true);
	EXPECT_TRUE(actionHeld(0, ACTION_VEHICLE_ACCELERATE));
	EXPECT_EQ(inputLayerHandleDistanceFromTop(&cut), 2);

	EXPECT_EQ(inputLayerPop(&cut, NULL), -2);
	// Boot, gameplay, cutscene and driver: the refused pop removed nothing, neither the cutscene
	// nor the driver above it.
	EXPECT_EQ(inputLayerDepth(), 4);
	// Takes the driver first and then the cutscene, and the abort of each must switch off its
	// mapping context just as a pop would.
	inputLayerAbort(2, LAYER_ABORT_REPAIR);
	EXPECT_FALSE(g_ImcVehicle.active);
	EXPECT_FALSE(g_ImcCutscene.active);
	EXPECT_FALSE(actionmapGetState(0, ACTION_VEHICLE_ACCELERATE)->held); // the driver set was flushed
	EXPECT_FALSE(handleIsValid(&drive));
	EXPECT_EQ(inputLayerTopType(), LAYER_GAMEPLAY);
}

TEST_F(InputLayer, ObserverActivatesItsContextOnlyForTheSpectator)
{
	// The number is the payload's source: 1 is the editor and 3 the spectator, and of these two
	// the spectator alone switches the observer context on.
	SceneObserverPayload editor = {1}, spectator = {3};
	// Switched on by hand so that R can set the action held, then off again before the push.
	// Otherwise the check after the push could not tell a context left on from one that the layer
	// switched on.
	imcActivate(&g_ImcObserver);
	key(SDL_SCANCODE_R, true); // ObserverFreefly through the observer context
	ASSERT_TRUE(actionmapGetState(0, ACTION_OBSERVER_FREEFLY)->held);
	imcDeactivate(&g_ImcObserver);

	LayerHandle h = inputLayerPush(&g_LayerObserver, &editor);
	EXPECT_FALSE(g_ImcObserver.active);
	EXPECT_FALSE(actionmapGetState(0, ACTION_OBSERVER_FREEFLY)->held); // the set was flushed
	ASSERT_EQ(inputLayerPop(&h, NULL), 0);
	// Popping an observer that never switched the context on must leave it off.
	EXPECT_FALSE(g_ImcObserver.active);

	h = inputLayerPush(&g_LayerObserver, &spectator);
	EXPECT_TRUE(g_ImcObserver.active);
	ASSERT_EQ(inputLayerPop(&h, NULL), 0);
	EXPECT_FALSE(g_ImcObserver.active);

	h = inputLayerPush(&g_LayerObserver, &spectator);
	// The abort path has to switch the context off as well, since on_pop does not run for an
	// aborted layer.
	inputLayerAbort(1, LAYER_ABORT_REPAIR);
	EXPECT_FALSE(g_ImcObserver.active);
	h = inputLayerPush(&g_LayerObserver, NULL); // no payload: no source
	EXPECT_FALSE(g_ImcObserver.active);
}

} // namespace
