/*
 * Cutscene playback: the camera follows an animation (its root part gives
 * position and orientation, camera channels 1 and 2 the field of view and
 * blur) while the world keeps running, then optionally tweens back to the
 * main player's eye over the last frames.
 *
 * The frame counter runs in 240ths and is advanced once per stage frame, by
 * the first player ticked; every player in the cutscene places its own
 * camera. What runs past the last frame is carried into the next cutscene
 * started. A held button skips, but never in the first 30 sixtieths and
 * only once per hold; a network client only asks its server.
 *
 * An animation that is missing or has no frames cannot be played: the
 * cutscene ends at once with a warning.
 */
#include <math.h>

#include "actionmap.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/pak.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/quaternion.h"
#include "lib/anim.h"
#include "lib/joy.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_local.h"
#include "player_tick_local.h"
#include "scene.h"
#include "system.h"

extern "C" {

s32 g_CutsceneCurAnimFrame240;
s32 g_CutsceneFrameOverrun240;
f32 g_CutsceneBlurFrac;
s32 g_CutsceneTweenDuration60 = -1;
f32 g_CutsceneTweenFrac;
extern u8 g_NetGameMode;
extern s32 g_NetHostLatch;
extern s32 g_NetJoinLatch;
/* The reliable channel of the network library, absent from programs without it. */
extern struct netbuf g_NetMsgRel __attribute__((weak));

}

namespace {

constexpr f32 TAU = 6.282185f;
constexpr u8 ANIMFLAG_CUTSKIP = 0x08;
constexpr s32 SKIP_HOLD_MS = 650;
constexpr f32 SKIP_GUARD60 = 30;

constexpr s32 SKIP_ACTIONS[] = {ACTION_SKIP_CUTSCENE, ACTION_USE, ACTION_CANCEL_USE, ACTION_FIRE_PRIMARY,
	ACTION_FIRE_SECONDARY, ACTION_PAUSE, ACTION_FIRE_MODE, ACTION_RELOAD, ACTION_WEAPON_NEXT};

bool s_coopOrAnti(void)
{
	return g_NetGameMode == 1 || g_NetGameMode == 2;
}

/* A server tells its clients which players start (1) or end (0) a cutscene. */
void s_sendCutscene(s32 active, u32 mask)
{
	if (&g_NetMsgRel && netmsgSvcCutsceneWrite) {
		netmsgSvcCutsceneWrite(&g_NetMsgRel, active, mask);
	}
}

/* The number of frames of the animation, 0 when it cannot be played. */
s32 s_numFrames(s16 animnum)
{
	if (!animIsValidNum(animnum) || !animHasFrames(animnum)) {
		return 0;
	}
	return animGetNumFrames(animnum);
}

/* Rows of a rotation whose up is `up` and whose third row is minus `look`. */
void s_basis(const coord &look, const coord &up, Mtxf *m)
{
	coord z = {{{-look.x, -look.y, -look.z}}};
	f32 len = sqrtf(z.x * z.x + z.y * z.y + z.z * z.z);
	if (len > 0) {
		z.x /= len, z.y /= len, z.z /= len;
	}
	coord y = up;
	len = sqrtf(y.x * y.x + y.y * y.y + y.z * y.z);
	if (len > 0) {
		y.x /= len, y.y /= len, y.z /= len;
	}
	mtx4LoadIdentity(m);
	m->m[0][0] = y.y * z.z - y.z * z.y;
	m->m[0][1] = y.z * z.x - y.x * z.z;
	m->m[0][2] = y.x * z.y - y.y * z.x;
	for (s32 i = 0; i < 3; i++) {
		m->m[1][i] = y.f[i];
		m->m[2][i] = z.f[i];
	}
}

/* The first skip action held long enough whose hold is still unused, or -1. */
s32 s_skipAction(s32 playernum, bool *groupskip)
{
	*groupskip = false;
	for (s32 action : SKIP_ACTIONS) {
		if (actionHeldForMs(playernum, action, SKIP_HOLD_MS) && !actionHoldConsumed(playernum, action)) {
			*groupskip = action == ACTION_CANCEL_USE || action == ACTION_PAUSE;
			return action;
		}
	}
	return -1;
}

} // namespace

extern "C" {

void playerStartCutscene(s16 animnum)
{
	if (g_Vars.autocutplaying && playerCurrentCutsceneInProgress() && playerCurrentCutsceneSkipRequested()) {
		return;
	}
	joyDisableTemporarily();
	if (g_Vars.tickmode != TICKMODE_CUTSCENE) {
		playercutscenestate *state = playerCurrentCutsceneState();
		state->skiprequested = 0;
		state->curtotalframe60f = 0;
		playersTickAllChrBodies();
	}
	playerSetCutsceneAnimNum(g_Vars.currentplayernum, animnum);
	if (g_Vars.currentplayer && g_Vars.currentplayer->haschrbody) {
		playerStartCutscene2();
	}
}

void playerStartCutscene2(void)
{
	sceneFire(SCENE_EVENT_CUTSCENE_START, nullptr);
	playerSetTickMode(TICKMODE_CUTSCENE);
	g_PlayerTriggerAxFadeIn = 0;
	bmoveSetModeForAllPlayers(MOVEMODE_CUTSCENE);
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			g_Vars.players[i]->memcamroom = -1;
		}
	}

	const s32 num = g_Vars.currentplayernum;
	g_CutsceneCurAnimFrame240 = g_CutsceneFrameOverrun240;
	playerSetCutsceneCurAnimFrame60(num, g_CutsceneCurAnimFrame240 / 4);
	g_CutsceneBlurFrac = 0;
	g_CutsceneTweenDuration60 = -1;

	playerSetCutsceneActive(num, 1);
	if (g_NetMode == 1 && s_coopOrAnti()) {
		const u32 mask = playerBuildCutsceneNetworkMask();
		playerSetCutsceneActiveMask(mask, 1);
		s_sendCutscene(1, mask);
	}
	paksStop(1);

	const s32 frames = s_numFrames((s16)playerCurrentCutsceneAnimNum());
	playerSetCutsceneInProgress(num, g_Vars.tickmode == TICKMODE_CUTSCENE
		&& playerCurrentCutsceneCurAnimFrame60() < frames - 1);
	g_Vars.cutsceneskip60ths = 0;
}

void playerTickCutscene(s32 allowbuttons)
{
	player *p = g_Vars.currentplayer;
	const s32 num = g_Vars.currentplayernum;
	playercutscenestate *state = playerCurrentCutsceneState();
	const s16 animnum = (s16)playerCurrentCutsceneAnimNum();

	// 1: the skip input.
	bool groupskip = false;
	const s32 skipaction = allowbuttons ? s_skipAction(num, &groupskip) : -1;

	// 2: an animation without frames cannot be played.
	const s32 numframes = s_numFrames(animnum);
	if (numframes <= 0) {
		sysLogPrintf(LOG_WARNING, "CUTSCENE: animation %d has no frames; the cutscene ends", animnum);
		playerSetCutsceneInProgress(num, 0);
		playerEndCutscene();
		return;
	}
	animLoadHeader(animnum);
	const s32 last = numframes - 1;

	// 3: the frame advances once per stage frame.
	const bool first = g_Vars.currentplayerindex == 0;
	s32 frame = playerCurrentCutsceneCurAnimFrame60();
	if (first) {
		g_Vars.cutsceneskip60ths = 0;
		if (frame < last) {
			g_CutsceneCurAnimFrame240 += g_Vars.lvupdate240;
			frame = g_CutsceneCurAnimFrame240 / 4;
			if (g_Anims[animnum].flags & ANIMFLAG_CUTSKIP) {
				while (frame < last && animIsFrameCutSkipped(animnum, frame)) {
					frame++;
					g_CutsceneCurAnimFrame240 += 4;
					g_Vars.cutsceneskip60ths++;
				}
			}
			if (frame >= last) {
				g_CutsceneFrameOverrun240 = g_CutsceneCurAnimFrame240 - 4 * (last + 1) + 4;
			}
		}
		if (frame > last) {
			frame = last;
		}
		playerSetCutsceneCurAnimFrame60(num, frame);
	}

	// 4.
	playerSetCutsceneInProgress(num, g_Vars.tickmode == TICKMODE_CUTSCENE && frame < last);

	// 5: the camera from the animation.
	const u8 slot = animLoadFrame(animnum, frame);
	coord rot, trans, scale;
	animGetRotTranslateScale(0, 0, g_Skel20, animnum, slot, &rot, &trans, &scale);
	const f32 stagescale = bgGetStageTranslationThing();
	coord pos = {{{trans.x * stagescale, trans.y * stagescale, trans.z * stagescale}}};
	Mtxf m;
	mtx4LoadRotation(&rot, &m);
	coord up = {{{m.m[1][0], m.m[1][1], m.m[1][2]}}};
	coord look = {{{-m.m[2][0], -m.m[2][1], -m.m[2][2]}}};
	f32 fovy = animGetCameraValue(1, animnum, slot);
	g_CutsceneBlurFrac = animGetCameraValue(2, animnum, slot);

	// 6: the return to the main player's eye.
	g_CutsceneTweenFrac = 0;
	player *main = g_Vars.varek ? g_Vars.varek : p;
	if (g_CutsceneTweenDuration60 > 0 && last - frame <= g_CutsceneTweenDuration60) {
		const f32 c = 1 - (f32)(last - frame) / g_CutsceneTweenDuration60;
		const f32 w = 1 - cosf(c * 1.5705463f);
		if (main->varekmovemode != MOVEMODE_WALK) {
			const s32 prev = g_Vars.currentplayernum;
			setCurrentPlayerNum(main == p ? prev : g_Vars.varekplayernum);
			bmoveSetMode(MOVEMODE_WALK);
			setCurrentPlayerNum(prev);
		}
		const coord &eye = main->varek2.unk10;
		pos.x += (eye.x - pos.x) * w;
		pos.y += (eye.y - pos.y) * w;
		pos.z += (eye.z - pos.z) * w;

		Mtxf target;
		s_basis(main->varek2.unk1c, main->varek2.unk28, &target);
		f32 q1[4], q2[4], q[4];
		quaternion0f097044(&m, q1);
		quaternion0f097044(&target, q2);
		quaternionSlerp(q1, q2, w, q);
		Mtxf blend;
		quaternionToMtx(q, &blend);
		up = {{{blend.m[1][0], blend.m[1][1], blend.m[1][2]}}};
		look = {{{-blend.m[2][0], -blend.m[2][1], -blend.m[2][2]}}};

		g_CutsceneBlurFrac *= 1 - c;
		fovy += (60 - fovy) * c;
		g_CutsceneTweenFrac = c;
	}

	// 7.
	playerSetCameraMode(CAMERAMODE_FIXED);
	player0f0c1bd8(&pos, &up, &look);
	playermgrSetFovY(fovy);
	viSetFovY(fovy);

	// 8.
	if (first) {
		state->curtotalframe60f += g_Vars.lvupdate60freal;
	}

	// 9: a skip, never in the first 30 sixtieths and once per hold.
	if (state->curtotalframe60f > SKIP_GUARD60 && skipaction >= 0) {
		actionConsumeHold(num, skipaction);
		if (g_NetMode == 2) {
			playerSendCutsceneSkipRequest(num);
		} else {
			state->skiprequested = 1;
			if (g_Vars.autocutplaying) {
				if (groupskip) {
					g_Vars.autocutgroupskip = 1;
				} else {
					g_Vars.autocutfinished = 1;
				}
			}
		}
	}

	// 10: a start straight into a network game does not wait for the training stage's opening.
	if (g_Vars.stagenum == STAGE_TRAINING && (g_NetHostLatch || g_NetJoinLatch) && state->curtotalframe60f > 10) {
		state->skiprequested = 1;
	}
}

void playerEndCutscene(void)
{
	if (g_Vars.autocutplaying) {
		g_Vars.autocutfinished = 1;
		return;
	}
	u32 mask = playerCutsceneActiveMask() & 0xff;
	if (!mask) {
		mask = playerBuildCutsceneNetworkMask();
	}
	playerSetTickMode(TICKMODE_NORMAL);
	g_PlayerTriggerAxFadeIn = 0;
	bmoveSetModeForAllPlayers(MOVEMODE_WALK);
	playerSetCutsceneActiveMask(mask, 0);
	if (g_NetMode == 1 && s_coopOrAnti()) {
		s_sendCutscene(0, mask);
	}
	sceneFire(SCENE_EVENT_CUTSCENE_END, nullptr);
}

void playerReorientForCutsceneStop(s32 tweenduration60)
{
	g_CutsceneTweenDuration60 = tweenduration60;
	const s16 animnum = (s16)playerCurrentCutsceneAnimNum();
	const s32 numframes = s_numFrames(animnum);
	if (numframes <= 0) {
		return;
	}
	animLoadHeader(animnum);
	const u8 slot = animLoadFrame(animnum, numframes - 1);
	coord rot, trans, scale;
	animGetRotTranslateScale(0, 0, g_Skel20, animnum, slot, &rot, &trans, &scale);
	Mtxf m;
	mtx4LoadRotation(&rot, &m);
	const f32 h = (TAU - atan2f(-m.m[2][0], -m.m[2][2])) * 57.3049f;

	player *main = g_Vars.varek ? g_Vars.varek : g_Vars.currentplayer;
	if (!main) {
		return;
	}
	main->vv_theta = h;
	if (main->prop && main->prop->chr) {
		chrSetLookAngle(main->prop->chr, (360 - h) * 0.017450513f);
	}
}

f32 playerGetCutsceneBlurFrac(void)
{
	return g_CutsceneBlurFrac;
}

} // extern "C"
