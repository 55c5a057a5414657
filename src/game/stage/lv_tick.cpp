/*
 * The stage tick's rules: which slow motion applies and the difficulty's
 * handicaps.
 *
 * Slow motion is off (0), on (1) or smart (2): in a normal multiplayer match
 * the match options choose it, elsewhere the slow-motion cheat turns it on
 * and the debug switch may pick either.
 *
 * The handicaps are a table of scales per mode (counter-operative,
 * co-operative, solo) and difficulty. In solo on the easiest difficulty a
 * hurt player is helped more: four scales shrink with the player's health
 * and shield down to half.
 *
 * The time step: a paused stage or match stands still (step 0); otherwise
 * the frame's sub-frames (1/240 s) are halved by slow motion and capped at
 * 8, so one slow frame never moves the world more than two 60 Hz frames.
 *
 * Index:
 *   [SECTION] pause
 *   [SECTION] slow motion
 *   [SECTION] handicaps
 *   [SECTION] time step
 */
#include "game/bg.h"
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/setup.h"
#include "launchsvc.h"
#include "lib/mp3.h"
#include "lib/vars.h"
#include "lv_local.h"

extern "C" {

f32 g_AutoAimScale = 1.0f;
s32 var80084014;
s32 var80084010;
s32 g_CutsceneTime240_60;

s32 cheatIsActive(s32 cheat_id);

}

#define CHEAT_SLOWMOTION 6

// [SECTION] pause

s32 lvIsPaused(void)
{
	return var80084014;
}

void lvSetPaused(s32 paused)
{
	if (paused) {
		pakDisableRumbleForAllPlayers();
		func00037e38();
	} else {
		func00037e68();
		pakEnableRumbleForAllPlayers();
	}

	var80084014 = paused;
}

void lvCheckPauseStateChanged(void)
{
	const s32 paused = mpIsPaused();

	if (paused != var80084010) {
		if (paused) {
			pakDisableRumbleForAllPlayers();
		} else {
			pakEnableRumbleForAllPlayers();
		}
		var80084010 = paused;
	}
}

// [SECTION] slow motion

s32 lvGetSlowMotionType(void)
{
	if (g_Vars.normmplayerisrunning) {
		if (g_MpSetup.options & MPOPTION_SLOWMOTION_ON) {
			return SLOWMOTION_ON;
		}
		if (g_MpSetup.options & MPOPTION_SLOWMOTION_SMART) {
			return SLOWMOTION_SMART;
		}
		return SLOWMOTION_OFF;
	}

	if (cheatIsActive(CHEAT_SLOWMOTION)) {
		return SLOWMOTION_ON;
	}

	const s32 debug = debugGetSlowMotion();
	if (debug == SLOWMOTION_ON || debug == SLOWMOTION_SMART) {
		return debug;
	}

	return SLOWMOTION_OFF;
}

// [SECTION] handicaps

namespace {

enum HandicapCol {
	H_CCTVWAIT,
	H_CCTVDAMAGERX,
	H_AUTOGUNACCURACY,
	H_AUTOGUNDAMAGETX,
	H_AUTOGUNDAMAGERX,
	H_ENEMYACCURACY,
	H_PLAYERDAMAGERX,
	H_PLAYERDAMAGETX,
	H_EXPLOSIONDAMAGETX,
	H_AUTOAIM,
	H_AMMOQUANTITY,
	H_ATTACKWALKDURATION,
	H_NUMCOLS
};

struct HandicapRow {
	f32 v[H_NUMCOLS];
	/* The auto-aim scale with Japanese text (the same as v[H_AUTOAIM] where the mode does not differ). */
	f32 autoaimJpn;
};

// Rows by difficulty 0..3.
const HandicapRow kAntiRows[4] = {
	{{2, 2, 0.5f, 0.5f, 2, 0.5f, 0.35f, 4, 0.25f, 1.5f, 3, 0.2f}, 1.5f},
	{{2, 1.5f, 0.5f, 0.5f, 1.5f, 0.6f, 0.5f, 3, 0.25f, 1.1f, 2.5f, 0.5f}, 1.1f},
	{{2, 1, 0.5f, 0.5f, 1, 0.7f, 0.65f, 2, 0.25f, 0.75f, 2, 1}, 0.75f},
	{{2, 1, 0.5f, 0.5f, 1, 0.7f, 0.65f, 2, 0.25f, 0.75f, 2, 1}, 0.75f},
};

// Solo difficulty 0: the autogun accuracy and damage, the player's damage
// taken and the explosions' damage are further scaled by the health factor.
const HandicapRow kSoloRows[4] = {
	{{2, 2, 0.5f, 0.5f, 2, 0.6f, 0.5f, 2, 0.25f, 1.5f, 2, 0.2f}, 1.5f},
	{{1, 1, 0.75f, 0.75f, 1, 0.8f, 0.6f, 1, 0.75f, 0.75f, 1.5f, 0.5f}, 1.1f},
	{{1, 1, 1, 1, 1, 1.175f, 1, 1, 1, 0.2f, 1, 1}, 0.75f},
	{{1, 1, 1, 1, 1, 1.1f, 1, 1, 1, 1, 1, 1}, 1},
};

const HandicapRow kCoopRows[4] = {
	{{2, 2, 0.5f, 0.5f, 2, 0.6f, 0.5f, 2, 0.25f, 1.5f, 2, 0.2f}, 1.5f},
	{{1, 1, 0.75f, 1, 1, 0.75f, 1, 1, 1, 0.75f, 1.5f, 0.5f}, 1.1f},
	{{1, 1, 1, 1.5f, 1, 1.5f, 1.5f, 1, 1.5f, 0.2f, 1, 1}, 0.75f},
	{{1, 1, 1, 1.5f, 1, 1.5f, 1.5f, 1, 1.5f, 0.2f, 1, 1}, 0.75f},
};

f32 s_healthFactor(void)
{
	const f32 h = playerGetHealthFrac() + playerGetShieldFrac();

	if (h <= 0.125f) {
		return 0.5f;
	}
	if (h <= 0.6f) {
		return (h - 0.125f) * 0.5f / 0.475f + 0.5f;
	}
	return 1.0f;
}

void s_applyRow(const HandicapRow &row, f32 f)
{
	g_CctvWaitScale = row.v[H_CCTVWAIT];
	g_CctvDamageRxScale = row.v[H_CCTVDAMAGERX];
	g_AutogunAccuracyScale = row.v[H_AUTOGUNACCURACY] * f;
	g_AutogunDamageTxScale = row.v[H_AUTOGUNDAMAGETX] * f;
	g_AutogunDamageRxScale = row.v[H_AUTOGUNDAMAGERX];
	g_EnemyAccuracyScale = row.v[H_ENEMYACCURACY];
	g_PlayerDamageRxScale = row.v[H_PLAYERDAMAGERX] * f;
	g_PlayerDamageTxScale = row.v[H_PLAYERDAMAGETX];
	g_ExplosionDamageTxScale = row.v[H_EXPLOSIONDAMAGETX] * f;
	g_AutoAimScale = g_Jpn ? row.autoaimJpn : row.v[H_AUTOAIM];
	g_AmmoQuantityScale = row.v[H_AMMOQUANTITY];
	g_AttackWalkDurationScale = row.v[H_ATTACKWALKDURATION];
}

} // namespace

void lvUpdateSoloHandicaps(void)
{
	const s32 difficulty = lvGetDifficulty();
	const bool inRange = difficulty >= 0 && difficulty <= 3;

	if (g_Vars.antiplayernum >= 0 || g_Vars.coopplayernum >= 0) {
		g_AttackWalkDurationScale = 0.2f;
		g_AmmoQuantityScale = 2.0f;
		g_AutoAimScale = 1.5f;
		if (inRange) {
			s_applyRow(g_Vars.antiplayernum >= 0 ? kAntiRows[difficulty] : kCoopRows[difficulty], 1.0f);
		}
		return;
	}

	if (!inRange) {
		return;
	}

	s_applyRow(kSoloRows[difficulty], difficulty == 0 ? s_healthFactor() : 1.0f);
}

// [SECTION] time step

namespace {

bool s_isLiving(const player *p)
{
	return p && p->prop && !p->isdead;
}

/* Whether any living player stands in a room that another living player sees. */
bool s_anyPlayerSeesAnother(void)
{
	const s32 count = playerGetCount();

	for (s32 i = 0; i < count; i++) {
		const player *p = g_Vars.players[i];
		if (!s_isLiving(p)) {
			continue;
		}
		for (s32 j = 0; j < count; j++) {
			if (j == i || !s_isLiving(g_Vars.players[j])) {
				continue;
			}
			for (s32 r = 0; r < 8 && p->prop->rooms[r] != -1; r++) {
				if (bgRoomIsOnPlayerScreen(p->prop->rooms[r], (u32)j)) {
					return true;
				}
			}
		}
	}

	return false;
}

void s_halve(void)
{
	if (g_Vars.lvupdate240 > 1) {
		g_Vars.lvupdate240 /= 2;
	}
}

} // namespace

void lvUpdateTimeStep(void)
{
	const s32 count = playerGetCount();

	if (lvIsPaused()) {
		g_Vars.lvupdate240 = 0;
	} else if (mpIsPaused()) {
		g_Vars.lvupdate240 = 0;
		for (s32 i = 0; i < count; i++) {
			if (g_Vars.players[i]) {
				g_Vars.players[i]->joybutinhibit = 0xffffefff;
			}
		}
	} else {
		// Capped before slow motion too, so a long frame in slow motion
		// moves half as far as the same frame at full speed (20 gives 8, or 4).
		g_Vars.lvupdate240 = g_Vars.diffframe240 > 8 ? 8 : g_Vars.diffframe240;

		const bool boost = g_Vars.speedpillon && !playerAnyCutsceneInProgress();

		switch (lvGetSlowMotionType()) {
		case SLOWMOTION_OFF:
			if (boost) {
				s_halve();
			}
			break;
		case SLOWMOTION_ON:
			if (!boost) {
				s_halve();
			}
			break;
		case SLOWMOTION_SMART:
			if (!boost) {
				if (!g_Vars.normmplayerisrunning || s_anyPlayerSeesAnother()) {
					s_halve();
				} else if (g_Vars.lvupdate240 > 8) {
					g_Vars.lvupdate240 = 8;
				}
			}
			break;
		}
	}

	if (g_Vars.lvupdate240 > 8) {
		g_Vars.lvupdate240 = 8;
	}

	const s32 sub = g_Vars.lvupdate240 + g_Vars.lvupdate240rem;
	g_Vars.lvupdate60 = sub / 4;
	g_Vars.lvupdate240rem = sub % 4;

	if (g_Vars.lvupdate240 > 0) {
		g_Vars.lvframenum++;
	}

	g_Vars.lvupdate60f = g_Vars.lvupdate240 * 0.25f;
	g_Vars.lvframe60 += g_Vars.lvupdate60;
	g_Vars.lvframe240 += g_Vars.lvupdate240;
	g_Vars.lvupdate60frealprev = g_Vars.lvupdate60freal;
	g_Vars.lvupdate60freal = g_Vars.lvupdate60f;
}

void lvUpdateCutsceneTime(void)
{
	if (playerAnyCutsceneInProgress()) {
		g_CutsceneTime240_60 += g_Vars.lvupdate60;
	} else {
		g_CutsceneTime240_60 = 0;
	}
}
