/*
 * The editor's game-side session ("GRID") for player 0.
 *
 * A session is requested by the starters (forgeRequestEnterSession*, usually
 * through qvguiForgeStartSessionOn) and becomes active in forgeTick on the
 * first frame with a gameplay stage and a current player. It is then either
 * FREEFLY (editing: the player is an invisible observer, body 107 without a
 * head, movement mode 5, driven by the free-fly camera) or NORMAL (playing
 * the map: play mode of forge_runtime.cpp is running). Leaving a gameplay
 * stage, the end screen, a stage change or an explicit exit end the session.
 *
 * Invariants: the observer scene layer is pushed while FREEFLY and left
 * while NORMAL (play needs firing, use and weapons, which it blocks);
 * the renderer's debug cull and wireframe modes from before the session are
 * saved once and restored on INACTIVE; the player's movement mode and body
 * are saved once on entering FREEFLY and restored on leaving it. The camera
 * moves by a fixed 1/60 s step per frame (no measured time), so a run repeats.
 *
 * Index: [SECTION] state, [SECTION] queries, [SECTION] player, [SECTION]
 * transitions, [SECTION] free-fly, [SECTION] tick, [SECTION] environment,
 * [SECTION] start.
 */
#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "forge.h"
#include "forge_internal.h"
#include "forgecore.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/sky.h"
#include "game/stagetable.h"
#include "gfx_opengl.h"
#include "inputctx.h"
#include "lib/music.h"
#include "lib/vars.h"
#include "qvgui.h"
#include "qvmain.h"
#include "scene.h"
#include "system.h"

extern "C" s32 g_BotUpdatesDisabled;

// [SECTION] state

namespace {

struct ForgeFreeflyState {
	coord pos;
	f32 yaw_deg;
	f32 pitch_deg;
	f32 current_speed_scale;
	s32 saved_movemode;
	s32 has_saved_movemode;
	s32 saved_bodynum, saved_headnum;
	s32 has_saved_body;
	struct model *saved_chrmodel;
	s32 has_saved_chrmodel;
};

struct ForgeModule {
	forge_session_state state;
	forge_session_state per_player[4];
	s32 initialized;
	s32 request_enter_session;
	ForgeFreeflyState fly;
	s32 session_stagenum;
	s32 canvas_mode;
	s32 request_canvas_mode;
	s32 observer_layer_active;
};

ForgeModule s_forge;
s32 s_GridSavedCullMode = -1;
s32 s_GridSavedWireframe = -1;
bool s_moveTraceLogged;

constexpr f32 kFrameSec = 1.0f / 60.0f;
constexpr f32 kBound = 100000.0f;

player *forgeCurrentPlayer(void)
{
	player *p = g_Vars.currentplayer;
	return (p && p->prop) ? p : nullptr;
}

bool forgeIsGameplayStage(void)
{
	return (u32)(g_StageNum - 90) > 2u;
}

// NaN fails both comparisons, so it counts as out of bounds.
bool forgeInBounds(const coord &c)
{
	return c.x >= -kBound && c.x <= kBound && c.y >= -kBound && c.y <= kBound && c.z >= -kBound && c.z <= kBound;
}

} // namespace

// [SECTION] queries

extern "C" {

void forgeInit(void)
{
	if (s_forge.initialized) {
		return;
	}
	s_forge = ForgeModule{};
	s_forge.state = FORGE_SESSION_INACTIVE;
	s_forge.session_stagenum = -1;
	s_forge.fly.current_speed_scale = 1.0f;
	s_forge.initialized = 1;
	sysLogPrintf(LOG_NOTE, "GRID: init");
}

void forgeRequestEnterSession(void)
{
	// Initialising later would clear the request.
	forgeInit();
	s_forge.request_enter_session = 1;
	s_forge.request_canvas_mode = 0;
	sysLogPrintf(LOG_NOTE, "GRID: enter requested (will activate on gameplay stage load)");
}

void forgeRequestEnterSessionCanvas(void)
{
	// Initialising later would clear the request.
	forgeInit();
	s_forge.request_enter_session = 1;
	s_forge.request_canvas_mode = 1;
	sysLogPrintf(LOG_NOTE, "GRID: enter requested in CANVAS mode (will activate on gameplay stage load)");
}

forge_session_state forgeGetSessionState(void)
{
	return s_forge.state;
}

s32 forgeSessionIsActive(void)
{
	return s_forge.state != FORGE_SESSION_INACTIVE;
}

s32 forgeIsFreefly(void)
{
	return s_forge.state == FORGE_SESSION_FREEFLY;
}

s32 forgeIsCanvasMode(void)
{
	return s_forge.state != FORGE_SESSION_INACTIVE && s_forge.canvas_mode;
}

// The main menu and the GUI frame gate ask the same questions under their own names.
s32 forgeIsActive(void)
{
	return forgeSessionIsActive();
}

s32 qvguiForgeIsFreeFly(void)
{
	return forgeIsFreefly();
}

forge_session_state forgeGetPlayerSessionState(s32 playerNum)
{
	if (playerNum == 0) {
		return s_forge.state;
	}
	if (playerNum >= 1 && playerNum <= 3) {
		return s_forge.per_player[playerNum];
	}
	return FORGE_SESSION_INACTIVE;
}

void forgeGetCameraPos(coord *out_pos)
{
	if (out_pos) {
		*out_pos = s_forge.fly.pos;
	}
}

f32 forgeGetCameraYawDeg(void)
{
	return s_forge.fly.yaw_deg;
}

f32 forgeGetCameraPitchDeg(void)
{
	return s_forge.fly.pitch_deg;
}

f32 forgeGetCurrentSpeedScale(void)
{
	return s_forge.fly.current_speed_scale;
}

s32 forgeGetSessionStageNum(void)
{
	return s_forge.session_stagenum;
}

} // extern "C"

// [SECTION] player

namespace {

void forgeObserverEnter(const char *reason)
{
	if (s_forge.observer_layer_active) {
		return;
	}
	const s32 source = 1;
	if (sceneFire(SCENE_EVENT_OBSERVER_ENTER, &source) != 0) {
		sysLogPrintf(LOG_WARNING, "GRID: observer layer enter rejected (%s)", reason ? reason : "");
		return;
	}
	s_forge.observer_layer_active = 1;
}

void forgeObserverExit(void)
{
	if (!s_forge.observer_layer_active) {
		return;
	}
	const s32 source = 1;
	sceneFire(SCENE_EVENT_OBSERVER_EXIT, &source);
	s_forge.observer_layer_active = 0;
}

void forgeSaveDebugModes(void)
{
	if (s_GridSavedCullMode < 0) {
		s_GridSavedCullMode = gfxDebugCullModeGet();
		s_GridSavedWireframe = gfxDebugWireframeGet() ? 1 : 0;
	}
}

void forgeRestoreDebugModes(void)
{
	if (s_GridSavedCullMode < 0) {
		return;
	}
	gfxDebugCullModeSet(s_GridSavedCullMode);
	gfxDebugWireframeSet(s_GridSavedWireframe);
	s_GridSavedCullMode = -1;
	s_GridSavedWireframe = -1;
}

void forgeSetPlayerModel(player *p, chrdata *chr, struct model *m)
{
	chr->model = m;
	if (p == g_Vars.players[0]) {
		p->haschrbody = 1;
		p->model00d4 = m;
	}
}

void forgeSetFreeflyMode(player *p)
{
	ForgeFreeflyState &fly = s_forge.fly;
	if (!fly.has_saved_movemode) {
		fly.saved_movemode = p->varekmovemode;
		fly.has_saved_movemode = 1;
	}
	p->varekmovemode = 5;
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	if (chr && !fly.has_saved_body) {
		fly.saved_bodynum = chr->bodynum;
		fly.saved_headnum = chr->headnum;
		fly.saved_chrmodel = chr->model;
		fly.has_saved_body = 1;
		fly.has_saved_chrmodel = 1;
		chr->bodynum = 0x6B;
		chr->headnum = 232;
		struct model *m = bodyAllocateModel(0x6B, 1000, 0);
		if (m) {
			forgeSetPlayerModel(p, chr, m);
			sysLogPrintf(LOG_NOTE,
				"GRID: freefly body-swap: save (body=0x%02x head=0x%02x model=%p) -> Dr. Halvard (0x%02x) newmodel=%p",
				fly.saved_bodynum, fly.saved_headnum, (void *)fly.saved_chrmodel, 0x6B, (void *)m);
		} else {
			sysLogPrintf(LOG_WARNING,
				"GRID: bodyAllocateModel returned NULL for Dr. Halvard (body=0x%02x head=0x%02x) -- chr body unchanged, freefly observer will be invisible",
				0x6B, 1000);
		}
	}
	if (p->prop) {
		p->prop->pos = fly.pos;
	}
}

void forgeRestorePlayerMode(player *p)
{
	ForgeFreeflyState &fly = s_forge.fly;
	if (fly.has_saved_movemode) {
		p->varekmovemode = fly.saved_movemode;
		fly.has_saved_movemode = 0;
	}
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	if (!chr || !fly.has_saved_body) {
		return;
	}
	chr->bodynum = (u8)fly.saved_bodynum;
	chr->headnum = (u8)fly.saved_headnum;
	fly.has_saved_body = 0;
	struct model *m = nullptr;
	const char *path;
	if (fly.has_saved_chrmodel && fly.saved_chrmodel) {
		m = fly.saved_chrmodel;
		path = "saved-pointer";
	} else {
		m = bodyAllocateModel(fly.saved_bodynum, fly.saved_headnum, 0);
		path = m ? "fresh-alloc" : "fresh-alloc-failed";
	}
	fly.has_saved_chrmodel = 0;
	fly.saved_chrmodel = nullptr;
	if (m) {
		forgeSetPlayerModel(p, chr, m);
	}
	sysLogPrintf(LOG_NOTE, "GRID: normal body-restore: (body=0x%02x head=0x%02x) model=%p path=%s", chr->bodynum & 0xFF,
		chr->headnum & 0xFF, (void *)m, path);
}

void forgeSnapFreeflyToPlayer(void)
{
	player *p = forgeCurrentPlayer();
	if (!p) {
		return;
	}
	const coord &pp = p->prop->pos;
	if (forgeInBounds(pp)) {
		s_forge.fly.pos = pp;
	} else {
		sysLogPrintf(LOG_WARNING,
			"GRID: forgeSnapFreeflyToPlayer: invalid player pos=(%.0f,%.0f,%.0f) -- using fallback (0,100,0)", pp.x, pp.y,
			pp.z);
		s_forge.fly.pos = coord{0.0f, 100.0f, 0.0f};
	}
	s_forge.fly.yaw_deg = p->vv_theta;
	s_forge.fly.pitch_deg = p->vv_verta;
	s_forge.fly.current_speed_scale = 1.0f;
}

void forgeLogWeaponDiag(player *p, const char *fn, const char *reason)
{
	if (p != g_Vars.players[0]) {
		return;
	}
	sysLogPrintf(LOG_NOTE,
		"LOG.WPN.DIAG: %s player=0 reason='%s' wpn=%d switchto=%d gunmemowner=%d masterload=%d handmodeldef=%p haschrbody=%d",
		fn, reason ? reason : "", p->gunctrl.weaponnum, p->gunctrl.switchtoweaponnum, p->gunctrl.gunmemowner,
		p->gunctrl.masterloadstate, (void *)p->gunctrl.handmodeldef, p->haschrbody);
}

} // namespace

// [SECTION] transitions

extern "C" {

void forgeTransitionToFreefly(const char *reason)
{
	player *p = forgeCurrentPlayer();
	if (!p) {
		sysLogPrintf(LOG_WARNING, "GRID: cannot enter FREEFLY -- no current player");
		return;
	}
	forgeObserverEnter(reason);
	forgeSnapFreeflyToPlayer();
	forgeSetFreeflyMode(p);
	if (s_forge.state != FORGE_SESSION_FREEFLY) {
		sysLogPrintf(LOG_NOTE, "GRID: -> FREEFLY (%s) pos=(%.0f,%.0f,%.0f) yaw=%.1f", reason ? reason : "",
			s_forge.fly.pos.x, s_forge.fly.pos.y, s_forge.fly.pos.z, s_forge.fly.yaw_deg);
		forgeRuntimeExitPlay();
	}
	s_forge.state = FORGE_SESSION_FREEFLY;
	forgeLogWeaponDiag(p, "forgeTransitionToFreefly", reason);
	forgeSaveDebugModes();
	if (s_forge.session_stagenum < 0) {
		s_forge.session_stagenum = g_StageNum;
	}
	imcActivate(&g_ImcForge);
	if (!inputCtxIsActive(&g_CtxForgeEditor)) {
		inputCtxPush(&g_CtxForgeEditor);
	}
}

void forgeTransitionToNormal(const char *reason)
{
	player *p = forgeCurrentPlayer();
	if (p) {
		forgeRestorePlayerMode(p);
	}
	// The observer layer blocks firing, use and weapon selection, so playing
	// the map leaves it; the next FREEFLY enters it again.
	forgeObserverExit();
	if (s_forge.state != FORGE_SESSION_NORMAL) {
		sysLogPrintf(LOG_NOTE, "GRID: -> NORMAL (%s)", reason ? reason : "");
		forgeRuntimeEnterPlay();
	}
	s_forge.state = FORGE_SESSION_NORMAL;
	if (p) {
		forgeLogWeaponDiag(p, "forgeTransitionToNormal", reason);
	}
	forgeSaveDebugModes();
	if (s_forge.session_stagenum < 0) {
		s_forge.session_stagenum = g_StageNum;
	}
	imcDeactivate(&g_ImcForge);
	qvguiClearImGuiFocusAndNav();
	if (inputCtxIsActive(&g_CtxForgeEditor)) {
		inputCtxPopDeferred(&g_CtxForgeEditor);
	}
}

void forgeTransitionToInactive(const char *reason)
{
	if (player *p = forgeCurrentPlayer()) {
		forgeRestorePlayerMode(p);
	}
	s_forge.fly.has_saved_movemode = 0;
	s_forge.fly.has_saved_body = 0;
	s_forge.fly.has_saved_chrmodel = 0;
	forgeObserverExit();
	if (inputCtxIsActive(&g_CtxForgeEditor)) {
		inputCtxPopDeferred(&g_CtxForgeEditor);
	}
	if (s_forge.state != FORGE_SESSION_INACTIVE) {
		sysLogPrintf(LOG_NOTE, "GRID: -> INACTIVE (%s)", reason ? reason : "");
		forgeRuntimeExitPlay();
	}
	s_forge.state = FORGE_SESSION_INACTIVE;
	forgeRestoreDebugModes();
	s_forge.request_enter_session = 0;
	s_forge.session_stagenum = -1;
	s_forge.canvas_mode = 0;
	s_forge.request_canvas_mode = 0;
	s_forge.observer_layer_active = 0;
	imcDeactivate(&g_ImcForge);
	imcDeactivate(&g_ImcForgeSession);
	qvguiClearImGuiFocusAndNav();
	g_BotUpdatesDisabled = 0;
}

void forgeExitSession(void)
{
	if (s_forge.state != FORGE_SESSION_INACTIVE) {
		forgeTransitionToInactive("explicit exit");
	} else {
		s_forge.request_enter_session = 0;
	}
}

void forgeTogglePlayerMode(s32 playerNum)
{
	if (playerNum != 0) {
		sysLogPrintf(LOG_NOTE, "GRID: toggle request for playerNum=%d deferred (MP co-op forge F8)", playerNum);
		return;
	}
	if (s_forge.state == FORGE_SESSION_NORMAL) {
		forgeTransitionToFreefly("seamless toggle (no stage reload)");
	} else if (s_forge.state == FORGE_SESSION_FREEFLY) {
		forgeTransitionToNormal("seamless toggle (no stage reload)");
	}
}

// [SECTION] free-fly

// The player's own facing at view yaw t is (-sin t, 0, cos t) and its right
// (-cos t, 0, -sin t) (the walk's convention): the camera flies where the
// view looks, so a snap from the player keeps both the view and the motion.
void forgeFreeflyBasis(f32 yaw_deg, f32 pitch_deg, f32 fwd[3], f32 right[3])
{
	const f32 yaw = yaw_deg * 0.017453292f;
	const f32 pitch = pitch_deg * 0.017453292f;
	const f32 cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
	fwd[0] = -sy * cp;
	fwd[1] = sp;
	fwd[2] = cp * cy;
	right[0] = -cy;
	right[1] = 0.0f;
	right[2] = -sy;
}

void forgeReadFreeflyInput(forge_freefly_input *in)
{
	*in = forge_freefly_input{};
	actionAxis(0, ACTION_AXIS_MOVE_X, &in->move_x, &in->move_y);
	actionAxis(0, ACTION_AXIS_AIM_X, &in->aim_x, &in->aim_y);
	if (in->move_x == 0.0f) {
		in->move_x += actionHeld(0, ACTION_MOVE_RIGHT) ? 1.0f : 0.0f;
		in->move_x -= actionHeld(0, ACTION_MOVE_LEFT) ? 1.0f : 0.0f;
	}
	if (in->move_y == 0.0f) {
		in->move_y += actionHeld(0, ACTION_MOVE_FORWARD) ? 1.0f : 0.0f;
		in->move_y -= actionHeld(0, ACTION_MOVE_BACKWARD) ? 1.0f : 0.0f;
	}
	in->vertical = (actionHeld(0, ACTION_FORGE_ASCEND) ? 1.0f : 0.0f) - (actionHeld(0, ACTION_FORGE_DESCEND) ? 1.0f : 0.0f);
	if (actionHeld(0, ACTION_FORGE_PRECISION)) {
		in->speed_scale = 0.25f;
	} else if (actionHeld(0, ACTION_FORGE_BOOST)) {
		in->speed_scale = 3.0f;
	} else {
		in->speed_scale = 1.0f;
	}
}

void forgeStepFreefly(const forge_freefly_input *in)
{
	ForgeFreeflyState &fly = s_forge.fly;
	fly.yaw_deg += 180.0f * in->aim_x * kFrameSec;
	fly.pitch_deg -= 180.0f * in->aim_y * kFrameSec;
	// A NaN axis would never leave these loops' conditions true, but an
	// infinite one would never end them: such a turn is dropped.
	if (!isfinite(fly.yaw_deg)) {
		fly.yaw_deg = 0.0f;
	}
	if (!isfinite(fly.pitch_deg)) {
		fly.pitch_deg = 0.0f;
	}
	while (fly.yaw_deg >= 360.0f) {
		fly.yaw_deg -= 360.0f;
	}
	while (fly.yaw_deg < 0.0f) {
		fly.yaw_deg += 360.0f;
	}
	if (fly.pitch_deg > 89.0f) {
		fly.pitch_deg = 89.0f;
	}
	if (fly.pitch_deg < -89.0f) {
		fly.pitch_deg = -89.0f;
	}
	f32 fwd[3], right[3];
	forgeFreeflyBasis(fly.yaw_deg, fly.pitch_deg, fwd, right);
	const f32 step = 600.0f * in->speed_scale * kFrameSec;
	fly.pos.x += (fwd[0] * in->move_y + right[0] * in->move_x) * step;
	fly.pos.y += (fwd[1] * in->move_y) * step + in->vertical * step;
	fly.pos.z += (fwd[2] * in->move_y + right[2] * in->move_x) * step;
	fly.current_speed_scale = in->speed_scale;
	if (!s_moveTraceLogged && (in->move_x != 0.0f || in->move_y != 0.0f)) {
		s_moveTraceLogged = true;
		sysLogPrintf(LOG_NOTE,
			"GRID.B255: freefly move-frame trace yaw=%.1f pitch=%.1f fwd=(%.3f,%.3f,%.3f) right=(%.3f,%.3f,%.3f) stick=(mx=%.2f,my=%.2f)",
			fly.yaw_deg, fly.pitch_deg, fwd[0], fwd[1], fwd[2], right[0], right[1], right[2], in->move_x, in->move_y);
	}
}

void forgeApplyFreeflyToPlayer(void)
{
	player *p = forgeCurrentPlayer();
	if (!p) {
		return;
	}
	ForgeFreeflyState &fly = s_forge.fly;
	if (!forgeInBounds(fly.pos)) {
		sysLogPrintf(LOG_WARNING,
			"GRID: forgeApplyFreeflyToPlayer: s_forge.fly.pos drifted out of bounds (%.0f,%.0f,%.0f) -- snapping to (0,100,0)",
			fly.pos.x, fly.pos.y, fly.pos.z);
		fly.pos = coord{0.0f, 100.0f, 0.0f};
	}
	p->prop->pos = fly.pos;
	p->vv_theta = fly.yaw_deg;
	p->vv_verta = fly.pitch_deg;
	if (chrdata *chr = p->prop->chr) {
		chr->fallspeed = coord{0.0f, 0.0f, 0.0f};
	}
	// Movement mode 5 moves no eye: the player's tick puts the camera at the
	// eye it is given, so the eye is the free-fly camera.
	f32 fwd[3], right[3];
	forgeFreeflyBasis(fly.yaw_deg, fly.pitch_deg, fwd, right);
	p->varek2.unk10 = fly.pos;
	p->varek2.unk1c = coord{fwd[0], fwd[1], fwd[2]};
	p->varek2.unk28 = coord{0.0f, 1.0f, 0.0f};
}

void forgeUpdateFreefly(void)
{
	if (!forgeCurrentPlayer()) {
		return;
	}
	forge_freefly_input in;
	forgeReadFreeflyInput(&in);
	forgeStepFreefly(&in);
	forgeApplyFreeflyToPlayer();
}

// [SECTION] tick

void forgeTick(void)
{
	if (!s_forge.initialized) {
		forgeInit();
	}
	const bool active = s_forge.state != FORGE_SESSION_INACTIVE;
	if (active && !forgeIsGameplayStage()) {
		forgeTransitionToInactive("stage left gameplay");
		return;
	}
	if (active && g_MainIsEndscreen) {
		forgeTransitionToInactive("endscreen active");
		return;
	}
	if (active && s_forge.session_stagenum >= 0 && s_forge.session_stagenum != g_StageNum) {
		sysLogPrintf(LOG_NOTE, "GRID: stagenum diverged %d -> %d, tearing down session", s_forge.session_stagenum,
			g_StageNum);
		forgeTransitionToInactive("session stagenum diverged");
		return;
	}
	// A request made for another stage waits for that stage: taken on the
	// stage being left, the next frame's divergence check would end it.
	if (s_forge.request_enter_session && forgeIsGameplayStage() && forgeCurrentPlayer() && g_MainChangeToStageNum < 0) {
		s_forge.request_enter_session = 0;
		s_forge.canvas_mode = s_forge.request_canvas_mode;
		s_forge.request_canvas_mode = 0;
		if (s_forge.canvas_mode) {
			sysLogPrintf(LOG_NOTE, "GRID: session activating in CANVAS mode (stage=0x%02x)", g_StageNum);
		}
		imcActivate(&g_ImcForgeSession);
		forgeTransitionToFreefly("session start (request)");
		sysLogPrintf(LOG_NOTE, "GRID: session active stage=0x%02x (starting in FREEFLY)", g_StageNum);
	}
	if (s_forge.state == FORGE_SESSION_INACTIVE) {
		return;
	}
	if (actionPressed(0, ACTION_FORGE_TOGGLE)) {
		if (s_forge.state == FORGE_SESSION_NORMAL) {
			forgeTransitionToFreefly("toggle press");
		} else if (s_forge.state == FORGE_SESSION_FREEFLY) {
			forgeTransitionToNormal("toggle press");
		}
	}
	if (s_forge.state == FORGE_SESSION_FREEFLY) {
		forgeUpdateFreefly();
	}
}

// [SECTION] environment

void forgeLevelGetSkyColor(u8 *out_r, u8 *out_g, u8 *out_b)
{
	environment *env = envGetCurrent();
	if (env && out_r && out_g && out_b) {
		*out_r = env->sky_r;
		*out_g = env->sky_g;
		*out_b = env->sky_b;
	}
}

void forgeLevelSetSkyColor(u8 r, u8 g, u8 b)
{
	if (environment *env = envGetCurrent()) {
		env->sky_r = r;
		env->sky_g = g;
		env->sky_b = b;
	}
}

void forgeLevelGetFog(s32 *out_fogmin, s32 *out_fogmax)
{
	environment *env = envGetCurrent();
	if (env && out_fogmin && out_fogmax) {
		*out_fogmin = env->fogmin;
		*out_fogmax = env->fogmax;
	}
}

void forgeLevelSetFog(s32 fogmin, s32 fogmax)
{
	environment *env = envGetCurrent();
	if (!env) {
		return;
	}
	if (fogmin < 0) {
		fogmin = 0;
	}
	// fogmin + 1 cannot overflow a fogmin that fogmax fell below.
	env->fogmin = fogmin;
	env->fogmax = fogmax < fogmin ? fogmin + 1 : fogmax;
}

s32 forgeLevelGetCloudsEnabled(void)
{
	environment *env = envGetCurrent();
	return env && env->clouds_enabled != 0;
}

void forgeLevelSetCloudsEnabled(s32 enabled)
{
	if (environment *env = envGetCurrent()) {
		env->clouds_enabled = enabled != 0;
	}
}

void forgeLevelGetCloudColor(f32 *out_r, f32 *out_g, f32 *out_b)
{
	environment *env = envGetCurrent();
	if (env && out_r && out_g && out_b) {
		*out_r = env->clouds_r;
		*out_g = env->clouds_g;
		*out_b = env->clouds_b;
	}
}

void forgeLevelSetCloudColor(f32 r, f32 g, f32 b)
{
	if (environment *env = envGetCurrent()) {
		env->clouds_r = r;
		env->clouds_g = g;
		env->clouds_b = b;
	}
}

void forgeLevelSetSkyStage(s32 stagenum)
{
	if (stagenum > 0 && envGetCurrent()) {
		envChooseAndApply(stagenum, 0);
		skyReset(stagenum);
	}
}

void forgeLevelPlayMusic(s32 tracknum)
{
	if (tracknum > 0 && envGetCurrent()) {
		musicStartTemporaryPrimary(tracknum);
	}
}

void forgeLevelStopMusic(void)
{
	if (envGetCurrent()) {
		musicStop();
	}
}

// [SECTION] start

s32 forgeStageIsGridEligible(s32 stagenum)
{
	if (stagenum <= 0 || (stagenum >= 0x5A && stagenum <= 0x5C)) {
		return 0;
	}
	return stageGetIndex(stagenum) >= 0;
}

s32 qvguiForgeStartSessionOn(s32 stagenum)
{
	if (g_MainChangeToStageNum >= 0) {
		sysLogPrintf(LOG_WARNING, "GRID: start rejected -- stage transition already pending (%d)", g_MainChangeToStageNum);
		return 0;
	}
	if (stagenum <= 0) {
		stagenum = 0x26;
	}
	if (!forgeStageIsGridEligible(stagenum)) {
		sysLogPrintf(LOG_ERROR,
			"GRID: start ABORT -- stagenum 0x%02x is not Grid-eligible (system stage or unregistered). Caller supplied a bad stagenum; fix the data source rather than silently rewriting the target.",
			stagenum);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "GRID: launching session (base stage 0x%02x)", stagenum);
	forgeRequestEnterSession();
	if (stagenum != g_StageNum) {
		mainChangeToStage(stagenum);
	}
	return 1;
}

s32 qvguiForgeStartSessionOnCanvas(s32 stagenum)
{
	if (g_MainChangeToStageNum >= 0) {
		sysLogPrintf(LOG_WARNING, "GRID: canvas start rejected -- stage transition already pending (%d)",
			g_MainChangeToStageNum);
		return 0;
	}
	if (!forgeStageIsGridEligible(stagenum)) {
		sysLogPrintf(LOG_ERROR, "GRID: canvas start ABORT -- stagenum 0x%02x is not Grid-eligible.", stagenum);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "GRID: launching CANVAS session (base stage 0x%02x)", stagenum);
	forgeRequestEnterSessionCanvas();
	if (stagenum != g_StageNum) {
		mainChangeToStage(stagenum);
	}
	return 1;
}

s32 qvguiForgeStartSession(void)
{
	return qvguiForgeStartSessionOn(0x26);
}

// For tests: back to the state before the first forgeTick, with nothing saved.
void forgeSessionResetForTest(void)
{
	s_forge = ForgeModule{};
	s_forge.session_stagenum = -1;
	s_GridSavedCullMode = -1;
	s_GridSavedWireframe = -1;
	s_moveTraceLogged = false;
}

} // extern "C"
