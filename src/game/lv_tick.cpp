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
 * Index:
 *   [SECTION] slow motion
 *   [SECTION] handicaps
 */
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/lang.h"
#include "game/lv.h"
#include "lv_local.h"
#include "game/setup.h"
#include "launchsvc.h"
#include "lib/vars.h"

extern "C" {

f32 g_ExplosionDamageTxScale = 1.0f;
f32 g_AutoAimScale = 1.0f;

s32 cheatIsActive(s32 cheat_id);

}

#define MPOPTION_SLOWMOTION_ON 0x40
#define MPOPTION_SLOWMOTION_SMART 0x80
#define CHEAT_SLOWMOTION 6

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
