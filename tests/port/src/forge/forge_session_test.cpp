// The editor session on a player of its own: requests wait for a gameplay
// stage, the free-fly step (turn, wrap, clamp, speeds, the walk's facing),
// keys read through the real action map, a menu opened over the flight that
// keeps its accept and cancel, the observer layer left while the map is
// played (firing, use and weapons reach the player), the body swap and both restore
// paths, the camera snap fallback, the debug modes kept across transitions
// and restored on a stage change, the environment setters, and the session
// starters with stage eligibility.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "actionmap_fixture.h"
#include "virtual_controller.h"
#include "forge.h"
#include "forgecore.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "gfx_opengl.h"
#include "inputctx.h"
#include "inputlayer.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"

namespace {

// A player with a prop and a character, current and in slot 0.
struct SessionFixture : amtest::ActionmapTest {
	player *pl = nullptr;
	prop *pr = nullptr;
	chrdata *chr = nullptr;
	struct model *oldModel = nullptr;
	u32 since = 0;
	player *prevCurrent = nullptr;
	player *prevSlot0 = nullptr;
	s32 prevStage = 0;

	void SetUp() override
	{
		amtest::ActionmapTest::SetUp();
		inputCtxInit();
		forgeSessionResetForTest();
		forgeRuntimeResetForTest();
		forgeCoreReset();
		pl = (player *)calloc(1, sizeof(player));
		pr = (prop *)calloc(1, sizeof(prop));
		chr = (chrdata *)calloc(1, sizeof(chrdata));
		oldModel = (struct model *)calloc(1, 256);
		pr->chr = chr;
		pr->pos = coord{10.0f, 20.0f, 30.0f};
		chr->prop = pr;
		chr->bodynum = 0x56;
		chr->headnum = 4;
		chr->model = oldModel;
		pl->prop = pr;
		pl->vv_theta = 90.0f;
		pl->vv_verta = 10.0f;
		pl->varekmovemode = 0;
		prevCurrent = g_Vars.currentplayer;
		prevSlot0 = g_Vars.players[0];
		g_Vars.currentplayer = pl;
		g_Vars.players[0] = pl;
		prevStage = g_StageNum;
		g_StageNum = 0x26;
		g_MainChangeToStageNum = -1;
		g_MainIsEndscreen = 0;
		since = sysLogEntryGetSequence();
	}

	void TearDown() override
	{
		forgeTransitionToInactive("test end");
		g_Vars.currentplayer = prevCurrent;
		g_Vars.players[0] = prevSlot0;
		g_StageNum = prevStage;
		g_MainChangeToStageNum = -1;
		free(pl);
		free(pr);
		free(chr);
		free(oldModel);
		amtest::ActionmapTest::TearDown();
	}

	s32 logged(const char *text) const { return amtest::logCount(text, since); }

	// A session started by its request, in FREEFLY.
	void startSession()
	{
		forgeRequestEnterSession();
		forgeTick();
		ASSERT_EQ(FORGE_SESSION_FREEFLY, forgeGetSessionState());
	}
};

using ForgeSession = SessionFixture;

TEST_F(ForgeSession, RequestWaitsForAGameplayStageAndAPlayerThenStartsAtThePlayer)
{
	g_StageNum = 0x5A;
	forgeRequestEnterSession();
	forgeTick();
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetSessionState());
	g_StageNum = 0x26;
	g_Vars.currentplayer = nullptr;
	forgeTick();
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetSessionState());
	g_Vars.currentplayer = pl;
	forgeTick();
	EXPECT_EQ(FORGE_SESSION_FREEFLY, forgeGetSessionState());
	EXPECT_TRUE(forgeSessionIsActive());
	EXPECT_TRUE(forgeIsFreefly());
	EXPECT_FALSE(forgeIsCanvasMode());
	EXPECT_EQ(0x26, forgeGetSessionStageNum());
	EXPECT_TRUE(inputCtxIsActive(&g_CtxForgeEditor));
	EXPECT_EQ(1, logged("GRID: session active stage=0x26 (starting in FREEFLY)"));
	EXPECT_EQ(1, logged("GRID: -> FREEFLY (session start (request)) pos=(10,20,30) yaw=90.0"));
	coord c;
	forgeGetCameraPos(&c);
	EXPECT_EQ(10.0f, c.x);
	EXPECT_EQ(90.0f, forgeGetCameraYawDeg());
	EXPECT_EQ(10.0f, forgeGetCameraPitchDeg());
	// The player is the observer: movement mode 5, body 107 without a head.
	EXPECT_EQ(5, pl->varekmovemode);
	EXPECT_EQ(0x6B, chr->bodynum);
	EXPECT_EQ(232, chr->headnum);
}

TEST_F(ForgeSession, CanvasRequestSetsCanvasModeOnlyWhileTheSessionRuns)
{
	forgeRequestEnterSessionCanvas();
	EXPECT_FALSE(forgeIsCanvasMode());
	forgeTick();
	EXPECT_TRUE(forgeIsCanvasMode());
	EXPECT_EQ(1, logged("GRID: session activating in CANVAS mode (stage=0x26)"));
	forgeExitSession();
	EXPECT_FALSE(forgeIsCanvasMode());
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetSessionState());
	EXPECT_EQ(1, logged("GRID: -> INACTIVE (explicit exit)"));
}

TEST_F(ForgeSession, SnapFallsBackForAPlayerOutOfBoundsOrNotANumber)
{
	const coord cases[] = {{{{0.0f, 0.0f, 200000.0f}}}, {{{NAN, 0.0f, 0.0f}}}, {{{0.0f, -100001.0f, 0.0f}}}};
	for (const coord &at : cases) {
		forgeSessionResetForTest();
		pr->pos = at;
		startSession();
		coord c;
		forgeGetCameraPos(&c);
		EXPECT_EQ(0.0f, c.x);
		EXPECT_EQ(100.0f, c.y);
		EXPECT_EQ(0.0f, c.z);
		forgeTransitionToInactive("next case");
	}
	EXPECT_EQ(1, logged("GRID: forgeSnapFreeflyToPlayer: invalid player pos=(0,0,200000) -- using fallback (0,100,0)"));
	// A position exactly on the bound is kept.
	forgeSessionResetForTest();
	pr->pos = coord{100000.0f, -100000.0f, 5.0f};
	startSession();
	coord c;
	forgeGetCameraPos(&c);
	EXPECT_EQ(100000.0f, c.x);
}

struct StepCase {
	const char *name;
	f32 yaw0, pitch0;
	forge_freefly_input in;
	f32 yaw, pitch;
	f32 dx, dy, dz;
	f32 scale;
};

TEST_F(ForgeSession, OneFrameStepTurnsWrapsClampsAndMovesAtItsSpeed)
{
	// Yaw 0 looks along +z; the walk's facing at 90 degrees is -x (the right is -z).
	const StepCase cases[] = {
		{"forward at scale 1 is 10 units", 0, 0, {0, 1, 0, 0, 0, 1}, 0, 0, 0, 0, 10, 1},
		{"boost triples", 0, 0, {0, 1, 0, 0, 0, 3}, 0, 0, 0, 0, 30, 3},
		{"precision quarters", 0, 0, {0, 1, 0, 0, 0, 0.25f}, 0, 0, 0, 0, 2.5f, 0.25f},
		{"strafe right at yaw 0", 0, 0, {1, 0, 0, 0, 0, 1}, 0, 0, -10, 0, 0, 1},
		{"vertical ignores pitch", 0, 0, {0, 0, 0, 0, 1, 1}, 0, 0, 0, 10, 0, 1},
		{"forward at yaw 90 follows the walk", 90, 0, {0, 1, 0, 0, 0, 1}, 90, 0, -10, 0, 0, 1},
		{"yaw 359 plus a turn wraps small", 359, 0, {0, 0, 1, 0, 0, 1}, 2, 0, 0, 0, 0, 1},
		{"yaw 0 minus a turn wraps high", 0, 0, {0, 0, -1, 0, 0, 1}, 357, 0, 0, 0, 0, 1},
		{"pitch clamps at 89 up", 0, 88, {0, 0, 0, -1, 0, 1}, 0, 89, 0, 0, 0, 1},
		{"pitch clamps at -89 down", 0, -88, {0, 0, 0, 1, 0, 1}, 0, -89, 0, 0, 0, 1},
	};
	for (const StepCase &k : cases) {
		forgeSessionResetForTest();
		pr->pos = coord{0, 0, 0};
		pl->vv_theta = k.yaw0;
		pl->vv_verta = k.pitch0;
		startSession();
		forgeStepFreefly(&k.in);
		coord c;
		forgeGetCameraPos(&c);
		EXPECT_NEAR(k.yaw, forgeGetCameraYawDeg(), 1e-3) << k.name;
		EXPECT_NEAR(k.pitch, forgeGetCameraPitchDeg(), 1e-3) << k.name;
		EXPECT_NEAR(k.dx, c.x, 1e-2) << k.name;
		EXPECT_NEAR(k.dy, c.y, 1e-2) << k.name;
		EXPECT_NEAR(k.dz, c.z, 1e-2) << k.name;
		EXPECT_EQ(k.scale, forgeGetCurrentSpeedScale()) << k.name;
		forgeTransitionToInactive("next case");
	}
}

TEST_F(ForgeSession, KeysGiveDirectionsAndPrecisionBeatsBoost)
{
	startSession();
	struct KeyCase {
		const char *name;
		std::vector<s32> held;
		f32 mx, my, vert, scale;
	} cases[] = {
		{"left and right cancel", {ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT}, 0, 0, 0, 1},
		{"forward", {ACTION_MOVE_FORWARD}, 0, 1, 0, 1},
		{"backward and left", {ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT}, -1, -1, 0, 1},
		{"ascend and descend cancel", {ACTION_FORGE_ASCEND, ACTION_FORGE_DESCEND}, 0, 0, 0, 1},
		{"descend", {ACTION_FORGE_DESCEND}, 0, 0, -1, 1},
		{"boost", {ACTION_FORGE_BOOST}, 0, 0, 0, 3},
		{"precision wins over boost", {ACTION_FORGE_BOOST, ACTION_FORGE_PRECISION}, 0, 0, 0, 0.25f},
	};
	for (const KeyCase &k : cases) {
		// Held as the action map holds an action whose key is down.
		for (s32 a : k.held) {
			actionmapGetState(0, a)->held = 1;
		}
		forge_freefly_input in;
		forgeReadFreeflyInput(&in);
		EXPECT_EQ(k.mx, in.move_x) << k.name;
		EXPECT_EQ(k.my, in.move_y) << k.name;
		EXPECT_EQ(k.vert, in.vertical) << k.name;
		EXPECT_EQ(k.scale, in.speed_scale) << k.name;
		for (s32 a : k.held) {
			actionmapGetState(0, a)->held = 0;
		}
		amtest::endFrame();
	}
}

TEST_F(ForgeSession, AMenuOpenedInFreeflyCanBeAcceptedAndCancelled)
{
	startSession();
	const s32 menuActions[] = {ACTION_USE, ACTION_CANCEL_USE};
	const s32 gameplay[] = {ACTION_FIRE_PRIMARY, ACTION_JUMP, ACTION_WEAPON_NEXT};
	const auto press = [](s32 a) {
		actionmapGetState(0, a)->pressed = 1;
		actionmapGetState(0, a)->held = 1;
	};
	// Flying: the whole range is blocked.
	for (s32 a : menuActions) {
		press(a);
		EXPECT_EQ(0, actionPressed(0, a)) << a;
	}
	// A menu opens over the flight: its accept and cancel come through, gameplay stays silent.
	inputCtxPush(&g_CtxImGuiMenu);
	for (s32 a : menuActions) {
		press(a);
		EXPECT_EQ(1, actionPressed(0, a)) << a;
		EXPECT_EQ(1, actionHeld(0, a)) << a;
	}
	for (s32 a : gameplay) {
		press(a);
		EXPECT_EQ(0, actionPressed(0, a)) << a;
	}
	// Closed again: back to flying, blocked.
	inputCtxPopImmediate();
	for (s32 a : menuActions) {
		press(a);
		EXPECT_EQ(0, actionPressed(0, a)) << a;
	}
	amtest::endFrame();
}

TEST_F(ForgeSession, PlayingTheMapLeavesTheObserverLayerSoThePlayerCanFireAndTheEditorTakesItBack)
{
	startSession();
	const s32 play[] = {ACTION_FIRE_PRIMARY, ACTION_USE, ACTION_WEAPON_NEXT};
	const auto press = [](s32 a) {
		actionmapGetState(0, a)->pressed = 1;
		actionmapGetState(0, a)->held = 1;
	};
	// Editing: the observer layer is pushed (under the editor's menu) and firing, use and weapons are silent.
	EXPECT_TRUE(inputLayerHas(LAYER_OBSERVER));
	for (s32 a : play) {
		press(a);
		EXPECT_EQ(0, actionHeld(0, a)) << a;
	}
	amtest::endFrame();
	// Playing: the layer is gone, and once the editor's context leaves at the frame's end the player fires.
	forgeTogglePlayerMode(0);
	ASSERT_EQ(FORGE_SESSION_NORMAL, forgeGetSessionState());
	inputCtxEndFrame();
	EXPECT_FALSE(inputLayerHas(LAYER_OBSERVER));
	for (s32 a : play) {
		press(a);
		EXPECT_EQ(1, actionPressed(0, a)) << a;
		EXPECT_EQ(1, actionHeld(0, a)) << a;
	}
	amtest::endFrame();
	// Back to editing: the layer returns and blocks again; a second exit pushes nothing twice.
	forgeTogglePlayerMode(0);
	ASSERT_EQ(FORGE_SESSION_FREEFLY, forgeGetSessionState());
	EXPECT_TRUE(inputLayerHas(LAYER_OBSERVER));
	const s32 depth = inputLayerDepth();
	for (s32 a : play) {
		press(a);
		EXPECT_EQ(0, actionHeld(0, a)) << a;
	}
	amtest::endFrame();
	forgeTogglePlayerMode(0);
	forgeTogglePlayerMode(0);
	EXPECT_EQ(depth, inputLayerDepth());
	// Leaving the session from play leaves no observer layer behind.
	forgeTogglePlayerMode(0);
	forgeExitSession();
	EXPECT_FALSE(inputLayerHas(LAYER_OBSERVER));
}

TEST_F(ForgeSession, AStickOffCentreWinsOverKeysAndTurnsTheCamera)
{
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	{
		qvtest::VirtualPad pad(0);
		startSession();
		pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767); // full forward
		pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); // full turn
		amtest::key(SDL_SCANCODE_S, true);
		actionmapPollFrame();
		forge_freefly_input in;
		forgeReadFreeflyInput(&in);
		EXPECT_EQ(1.0f, in.move_y);
		EXPECT_EQ(1.0f, in.aim_x);
		const f32 yaw0 = forgeGetCameraYawDeg();
		forgeStepFreefly(&in);
		EXPECT_NEAR(yaw0 + 3.0f, forgeGetCameraYawDeg(), 1e-3); // 180 degrees a second
		// Centred, the keys move the camera.
		pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
		pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
		actionmapPollFrame();
		forgeReadFreeflyInput(&in);
		EXPECT_EQ(-1.0f, in.move_y);
		EXPECT_EQ(0.0f, in.aim_x);
		amtest::key(SDL_SCANCODE_S, false);
	}
	SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(ForgeSession, DriftOutOfBoundsSnapsTheCameraBack)
{
	startSession();
	forge_freefly_input in{0, 0, 0, 0, 1, 1};
	for (s32 i = 0; i < 3; i++) {
		forgeStepFreefly(&in);
	}
	forgeApplyFreeflyToPlayer();
	EXPECT_EQ(50.0f, pr->pos.y);
	// Far past the bound in one step: the camera goes back to (0, 100, 0), the player with it.
	forge_freefly_input far{0, 0, 0, 0, 40000, 1};
	forgeStepFreefly(&far);
	forgeApplyFreeflyToPlayer();
	EXPECT_EQ(100.0f, pr->pos.y);
	EXPECT_EQ(0.0f, pr->pos.x);
	EXPECT_EQ(1, logged("GRID: forgeApplyFreeflyToPlayer: s_forge.fly.pos drifted out of bounds"));
	// The eye the player's tick puts the camera at is the free-fly camera.
	EXPECT_EQ(100.0f, pl->varek2.unk10.y);
}

TEST_F(ForgeSession, ToggleRestoresTheSavedModelThenAFreshOneWhenNoneWasSaved)
{
	startSession();
	EXPECT_EQ(5, pl->varekmovemode);
	// Free-fly -> normal: the model from before the swap comes back by its pointer.
	forgeTogglePlayerMode(0);
	EXPECT_EQ(FORGE_SESSION_NORMAL, forgeGetSessionState());
	EXPECT_EQ(0, pl->varekmovemode);
	EXPECT_EQ(0x56, chr->bodynum);
	EXPECT_EQ(4, chr->headnum);
	EXPECT_EQ(oldModel, chr->model);
	EXPECT_EQ(1, logged("path=saved-pointer"));
	EXPECT_EQ(1, logged("GRID: -> NORMAL (seamless toggle (no stage reload))"));
	EXPECT_EQ(1, logged("GRID.RUNTIME: enterPlay -- no objects placed, nothing to instantiate"));
	// A player with no model: nothing to keep, the restore asks for a fresh one.
	chr->model = nullptr;
	forgeTogglePlayerMode(0);
	EXPECT_EQ(FORGE_SESSION_FREEFLY, forgeGetSessionState());
	forgeTogglePlayerMode(0);
	EXPECT_EQ(0x56, chr->bodynum);
	EXPECT_EQ(1, logged("path=fresh-alloc"));
	// Other players' toggles wait for co-op editing.
	forgeTogglePlayerMode(2);
	EXPECT_EQ(1, logged("GRID: toggle request for playerNum=2 deferred (MP co-op forge F8)"));
	EXPECT_EQ(FORGE_SESSION_NORMAL, forgeGetPlayerSessionState(0));
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetPlayerSessionState(2));
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetPlayerSessionState(7));
}

TEST_F(ForgeSession, StageChangeTearsDownOnTheNextFrameAndRestoresTheDebugModes)
{
	gfxDebugCullModeSet(0);
	gfxDebugWireframeSet(0);
	startSession();
	// The editor window changes the modes while the session runs; a transition keeps the first saved ones.
	gfxDebugCullModeSet(2);
	gfxDebugWireframeSet(1);
	forgeTogglePlayerMode(0);
	forgeTogglePlayerMode(0);
	g_StageNum = 0x24;
	forgeTick();
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetSessionState());
	EXPECT_EQ(1, logged("GRID: stagenum diverged 38 -> 36, tearing down session"));
	EXPECT_EQ(1, logged("GRID: -> INACTIVE (session stagenum diverged)"));
	EXPECT_EQ(0, gfxDebugCullModeGet());
	EXPECT_FALSE(gfxDebugWireframeGet());
	EXPECT_EQ(0, pl->varekmovemode);
	EXPECT_EQ(0x56, chr->bodynum);
	EXPECT_EQ(-1, forgeGetSessionStageNum());
	// The end screen and a system stage end a session too.
	g_StageNum = 0x26;
	startSession();
	g_MainIsEndscreen = 1;
	forgeTick();
	EXPECT_EQ(1, logged("GRID: -> INACTIVE (endscreen active)"));
	g_MainIsEndscreen = 0;
	startSession();
	g_StageNum = 0x5B;
	forgeTick();
	EXPECT_EQ(1, logged("GRID: -> INACTIVE (stage left gameplay)"));
}

TEST_F(ForgeSession, NoPlayerRefusesFreeflyAndChangesNothing)
{
	g_Vars.currentplayer = nullptr;
	forgeTransitionToFreefly("no one");
	EXPECT_EQ(FORGE_SESSION_INACTIVE, forgeGetSessionState());
	EXPECT_EQ(1, logged("GRID: cannot enter FREEFLY -- no current player"));
}

TEST_F(ForgeSession, EnvironmentSettersClampFogAndIgnoreNullOutputs)
{
	environment *env = envGetCurrent();
	ASSERT_NE(nullptr, env);
	const environment saved = *env;
	struct FogCase {
		s32 in_min, in_max, min, max;
	} fog[] = {{-5, -10, 0, 1}, {100, 50, 100, 101}, {10, 20, 10, 20}, {7, 7, 7, 7}, {-3, 4, 0, 4}};
	for (const FogCase &k : fog) {
		forgeLevelSetFog(k.in_min, k.in_max);
		s32 mn = -1, mx = -1;
		forgeLevelGetFog(&mn, &mx);
		EXPECT_EQ(k.min, mn) << k.in_min << "," << k.in_max;
		EXPECT_EQ(k.max, mx) << k.in_min << "," << k.in_max;
	}
	forgeLevelSetSkyColor(1, 2, 3);
	u8 r = 0, g = 0, b = 0;
	forgeLevelGetSkyColor(&r, &g, nullptr);
	EXPECT_EQ(0, r);
	forgeLevelGetSkyColor(&r, &g, &b);
	EXPECT_EQ(3, b);
	forgeLevelSetCloudsEnabled(7);
	EXPECT_EQ(1, env->clouds_enabled);
	EXPECT_EQ(1, forgeLevelGetCloudsEnabled());
	forgeLevelSetCloudColor(10, 20, 30);
	f32 cr = 0, cg = 0, cb = 0;
	forgeLevelGetCloudColor(&cr, &cg, &cb);
	EXPECT_EQ(30.0f, cb);
	// Stage 0 and track 0 do nothing.
	const environment before = *env;
	forgeLevelSetSkyStage(0);
	forgeLevelPlayMusic(0);
	EXPECT_EQ(0, memcmp(&before, env, sizeof(before)));
	*env = saved;
}

struct StartCase {
	const char *name;
	s32 stage;
	s32 pending;
	bool canvas;
	s32 result;
	s32 changeTo;
	const char *line;
};

TEST_F(ForgeSession, StartersCheckEligibilityAndPendingChanges)
{
	// A stage table with the training stage, another stage and one system stage.
	stageTableReset();
	for (s32 id : {0x26, 0x24, 0x5B}) {
		stagetableentry e{};
		e.id = id;
		ASSERT_GE(stageTableAppend(&e), 0);
	}
	EXPECT_EQ(0, forgeStageIsGridEligible(0x5A));
	EXPECT_EQ(0, forgeStageIsGridEligible(0x5B));
	EXPECT_EQ(0, forgeStageIsGridEligible(0x5C));
	EXPECT_EQ(0, forgeStageIsGridEligible(0));
	EXPECT_EQ(0, forgeStageIsGridEligible(-4));
	EXPECT_EQ(0, forgeStageIsGridEligible(0xEE));
	EXPECT_EQ(1, forgeStageIsGridEligible(0x26));
	const StartCase cases[] = {
		{"zero starts on 0x26, already loaded", 0, -1, false, 1, -1, "GRID: launching session (base stage 0x26)"},
		{"another stage is changed to", 0x24, -1, false, 1, 0x24, "GRID: launching session (base stage 0x24)"},
		{"pending change refuses", 0x26, 0x24, false, 0, 0x24,
			"GRID: start rejected -- stage transition already pending (36)"},
		{"system stage aborts", 0x5B, -1, false, 0, -1, "GRID: start ABORT -- stagenum 0x5b is not Grid-eligible"},
		{"canvas at 0 is refused", 0, -1, true, 0, -1, "GRID: canvas start ABORT -- stagenum 0x00 is not Grid-eligible."},
		{"canvas pending refuses", 0x26, 0x24, true, 0, 0x24,
			"GRID: canvas start rejected -- stage transition already pending (36)"},
		{"canvas on the loaded stage", 0x26, -1, true, 1, -1, "GRID: launching CANVAS session (base stage 0x26)"},
	};
	for (const StartCase &k : cases) {
		forgeSessionResetForTest();
		g_MainChangeToStageNum = k.pending;
		since = sysLogEntryGetSequence();
		const s32 r = k.canvas ? qvguiForgeStartSessionOnCanvas(k.stage) : qvguiForgeStartSessionOn(k.stage);
		EXPECT_EQ(k.result, r) << k.name;
		EXPECT_EQ(k.changeTo, g_MainChangeToStageNum) << k.name;
		EXPECT_EQ(1, logged(k.line)) << k.name;
		// A refused start requests nothing: the next frame starts no session.
		forgeTick();
		EXPECT_EQ(k.result == 1 && k.changeTo < 0, forgeSessionIsActive() != 0) << k.name;
		forgeTransitionToInactive("next case");
		g_MainChangeToStageNum = -1;
	}
	stageTableReset();
}

} // namespace
