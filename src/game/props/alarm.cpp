/*
 * The stage alarm, the gas release and the countdown clock, and the
 * end-of-frame housekeeping the prop walk runs through alarmTick.
 *
 * - The alarm is on while g_AlarmTimer is above 0. Its siren's pan sweeps
 *   between 30 and 98; it switches itself off after 30 seconds (55 on stage
 *   0x1e). In co-operative and counter-operative games the server sends the
 *   alarm's changes and a client's own calls change nothing: its alarm
 *   follows the server's messages.
 * - The gas pours out of g_GasPos for g_GasReleaseTimerMax240 60ths, fading
 *   the fog toward the gas fog; once out it stays at full strength for the
 *   rest of the stage, making the player cough and hurting him (not on stage
 *   0x20, whose release is short and harmless).
 * - The countdown counts down in 60ths while running and may run below 0; it
 *   is drawn as its absolute value, only while no reason hides it.
 *
 * alarmTick order: siren and pan sweep, auto-off, gas, countdown, proximity
 * triggers, departed owners' laptops, per-frame masks.
 */
#include "game/alarm.h"

#include <math.h>

#include "framesvc.h"
#include "net.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/env.h"
#include "game/explosion.h"
#include "game/gamefile_svc.h"
#include "game/lv.h"
#include "game/menusvc.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/weaponobj.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "alarm_local.h"

extern "C" {

// [SECTION] alarm

static bool s_isNetClientOfCoop(void)
{
	return g_NetMode == NETMODE_CLIENT && ((g_NetGameMode == 1 || g_NetGameMode == 2));
}

static bool s_isNetServerOfCoop(void)
{
	return g_NetMode == NETMODE_SERVER && ((g_NetGameMode == 1 || g_NetGameMode == 2));
}

void alarmActivate(void)
{
	if (s_isNetClientOfCoop() || alarmIsActive()) {
		return;
	}
	g_AlarmTimer = 1;
	if (s_isNetServerOfCoop() && netmsgSvcAlarmWrite) {
		netmsgSvcAlarmWrite(&g_NetMsgRel, 1);
	}
}

void alarmDeactivate(void)
{
	if (s_isNetClientOfCoop()) {
		return;
	}
	g_AlarmTimer = 0;
	alarmStopAudio();
	// Sent whether or not the alarm was on: a client that missed the on message still ends up off.
	if (s_isNetServerOfCoop() && netmsgSvcAlarmWrite) {
		netmsgSvcAlarmWrite(&g_NetMsgRel, 0);
	}
}

s32 alarmIsActive(void)
{
	return g_AlarmTimer > 0 ? 1 : 0;
}

void alarmStopAudio(void)
{
	if (g_AlarmAudioHandle) {
		audioStop(g_AlarmAudioHandle);
	}
}

static s16 s_sirenSound(void)
{
	s16 sound = 0;
	if (g_Stages && g_StageIndex >= 0 && g_StageIndex < g_NumStages) {
		sound = g_Stages[g_StageIndex].alarm;
	}
	return sound ? sound : (s16)SFX_ALARM_DEFAULT;
}

static void s_alarmTickSiren(void)
{
	if (lvIsPaused()) {
		return;
	}
	if (!g_AlarmAudioHandle) {
		sndStart(0, s_sirenSound(), &g_AlarmAudioHandle, -1, -1, -1.0f, -1, -1);
		return;
	}
	f32 step = (f32)g_Vars.lvupdate240 / 15.0f;
	if (step > 10.0f) {
		step = 10.0f;
	}
	g_AlarmSpeakerWeight += step * g_AlarmSpeakerDirection;
	if (g_AlarmSpeakerWeight < 30.0f) {
		g_AlarmSpeakerWeight = 30.0f;
		g_AlarmSpeakerDirection = -g_AlarmSpeakerDirection;
	}
	if (g_AlarmSpeakerWeight > 98.0f) {
		g_AlarmSpeakerWeight = 98.0f;
		g_AlarmSpeakerDirection = -g_AlarmSpeakerDirection;
	}
	sndAdjust(&g_AlarmAudioHandle, 0, 0x7fff, (s32)g_AlarmSpeakerWeight, -1, -1.0f, 0, -1, 1);
}

// [SECTION] gas

void gasReleaseFromPos(coord *pos)
{
	g_GasReleasing = 1;
	g_GasSoundTimer240 = 0;
	g_GasPos = *pos;
	// The stage 0x20 gas is a short, harmless puff; a second release continues where the first stands.
	if (g_Vars.stagenum == 0x20) {
		g_GasReleaseTimerMax240 = 120;
		g_GasEnableDamage = 0;
	} else {
		g_GasReleaseTimerMax240 = 3600;
		g_GasEnableDamage = 1;
	}
}

s32 gasIsActive(void)
{
	return g_GasReleaseTimer240 > 0 ? 1 : 0;
}

void gasStopAudio(void)
{
	if (g_GasAudioHandle) {
		audioStop(g_GasAudioHandle);
	}
}

void gasTick(void)
{
	if (g_GasReleasing) {
		g_GasReleaseTimer240 += g_Vars.lvupdate60freal;
		if (g_GasReleaseTimer240 >= g_GasReleaseTimerMax240) {
			g_GasReleaseTimer240 = g_GasReleaseTimerMax240;
			g_GasReleasing = 0;
		}
	}
	if (g_GasReleaseTimer240 == 0 || g_PlayerInvincible || g_GasReleaseTimerMax240 <= 0) {
		return;
	}
	envApplyTransitionFrac(g_GasReleaseTimer240 / g_GasReleaseTimerMax240);
	if (!g_GasEnableDamage) {
		return;
	}
	if (g_Vars.lvframe60 - 225 > g_GasLastCough60) {
		g_GasLastCough60 = g_Vars.lvframe60;
		if (g_GasReleaseTimer240 >= 600) {
			sndStart(0, SFX_GAS, nullptr, -1, -1, -1.0f, -1, -1);
		}
		player *p = g_Vars.currentplayer;
		if (g_GasReleaseTimer240 >= 1800 && g_NetMode != NETMODE_CLIENT && p && p->prop && p->prop->chr) {
			chrDamageByMisc(p->prop->chr, 0.125f, nullptr, nullptr, nullptr);
		}
	}
	if (g_GasSoundTimer240 < g_GasReleaseTimerMax240) {
		g_GasSoundTimer240 += g_Vars.lvupdate60freal;
		s16 soundnum = -1;
		if (!g_GasAudioHandle && !lvIsPaused()) {
			sndStart(0, SFX_GAS, &g_GasAudioHandle, -1, -1, -1.0f, -1, -1);
			soundnum = SFX_GAS;
		}
		player *p = g_Vars.currentplayer;
		if (g_GasAudioHandle && p && p->prop) {
			psApplyVolPan(&g_GasAudioHandle, &g_GasPos, 400, 2500, 3000, p->prop->rooms, soundnum, 0x7fff, nullptr);
		}
	} else if (g_GasAudioHandle) {
		audioStop(g_GasAudioHandle);
	}
}

// [SECTION] countdown

static Gfx *s_emit(Gfx *gdl, u32 w0, u32 w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

void countdownTimerSetVisible(u32 reason, s32 visible)
{
	if (visible) {
		g_CountdownTimerOff &= ~reason;
	} else {
		g_CountdownTimerOff |= reason;
	}
}

s32 countdownTimerIsVisible(void)
{
	return g_CountdownTimerOff == 0 ? 1 : 0;
}

void countdownTimerSetValue60(f32 value)
{
	g_CountdownTimerValue60 = value;
}

f32 countdownTimerGetValue60(void)
{
	return g_CountdownTimerValue60;
}

void countdownTimerSetRunning(s32 running)
{
	g_CountdownTimerRunning = running;
}

s32 countdownTimerIsRunning(void)
{
	return g_CountdownTimerRunning;
}

void countdownTimerTick(void)
{
	if (g_CountdownTimerRunning) {
		g_CountdownTimerValue60 -= g_Vars.lvupdate60freal;
	}
}

void countdownTimerSplit(f32 value60, s32 *minutes, s32 *seconds, s32 *hundredths)
{
	f32 v = fabsf(value60);
	// The clock shows two digits of minutes anyway; clamping keeps the conversion defined and exact enough
	// that seconds and hundredths stay in range.
	if (!isfinite(v)) {
		v = 0;
	} else if (v > 1.0e6f) {
		v = 1.0e6f;
	}
	const s32 m = (s32)floorf(v * (1.0f / 3600.0f));
	const s32 secs = (s32)floorf(v * (1.0f / 60.0f));
	*minutes = m;
	*seconds = secs - 60 * m;
	const s32 h = (s32)floorf(v * 1.6666666f) - 100 * secs;
	*hundredths = h < 0 ? 0 : h > 99 ? 99 : h;
}

Gfx *countdownTimerRender(Gfx *gdl)
{
	if (g_CountdownTimerOff) {
		return gdl;
	}
	s32 x = viGetViewLeft() + viGetViewWidth() / 2;
	if (g_ViRes == 1) {
		x /= 2;
	}
	const s32 numplayers = playerGetCount();
	const s32 bottom = viGetViewTop() + viGetViewHeight();
	s32 y;
	if (numplayers <= 1) {
		y = bottom - (optionsGetEffectiveScreenSize() ? 10 : 18);
	} else if (numplayers == 2) {
		y = bottom - ((optionsGetScreenSplit() == 1 || g_Vars.currentplayernum != 0) ? 16 : 8);
	} else {
		y = bottom - (g_Vars.currentplayernum >= 2 ? 16 : 8);
	}

	s32 m, s, h;
	countdownTimerSplit(g_CountdownTimerValue60, &m, &s, &h);
	m %= 100;
	s %= 60;
	h %= 100;

	if (numplayers <= 1 || (numplayers == 2 && optionsGetScreenSplit() == 0)) {
		gdl = s_emit(gdl, 0x3affffff, 0x30);
	}
	const u32 colour = 0xff00a0;
	gdl = text0f153628(gdl);
	gdl = bgunDrawHudInteger(gdl, m / 10, x - 18, 2, y, 2, colour);
	gdl = bgunDrawHudInteger(gdl, m % 10, x - 14, 2, y, 2, colour);
	gdl = bgunDrawHudString(gdl, ":\n", x - 8, 2, y, 2, colour);
	gdl = bgunDrawHudInteger(gdl, s / 10, x - 2, 2, y, 2, colour);
	gdl = bgunDrawHudInteger(gdl, s % 10, x + 2, 2, y, 2, colour);
	gdl = bgunDrawHudString(gdl, ":\n", x + 8, 2, y, 2, colour);
	gdl = bgunDrawHudInteger(gdl, h / 10, x + 14, 2, y, 2, colour);
	gdl = bgunDrawHudInteger(gdl, h % 10, x + 18, 2, y, 2, colour);
	gdl = text0f153780(gdl);
	gdl = s_emit(gdl, 0x3affffcf, 0);
	return gdl;
}

// [SECTION] per frame

static void s_tickDepartedLaptops(void)
{
	if (!g_PlayersOwnerCleanupPending || !g_ThrownLaptops) {
		return;
	}
	for (s32 i = 0; i < g_MaxThrownLaptops && i < THROWNLAPTOP_MAX_SLOTS; i++) {
		if (!((u32)g_PlayersOwnerCleanupPending & (1u << i))) {
			continue;
		}
		autogunobj *laptop = &g_ThrownLaptops[i];
		const thrownlaptoplatch *latch = &g_ThrownLaptopLatch[i];
		if (!laptop->base.prop || !latch->valid || latch->ownerdeathmode == 0) {
			continue;
		}
		if (latch->ownerdeathmode == 1) {
			// Not on behalf of the laptop's prop: it is freed right after.
			explosionCreateSimple(nullptr, &laptop->base.prop->pos, laptop->base.prop->rooms, 3, i);
		}
		objFreePermanently(&laptop->base, 1);
	}
}

void alarmTick(void)
{
	if (g_AlarmTimer > 0) {
		s_alarmTickSiren();
		g_AlarmTimer += g_Vars.lvupdate60;
	}
	const s32 limit = g_Vars.stagenum == 0x1e ? 3300 : 1800;
	if (g_AlarmTimer > limit) {
		alarmDeactivate();
	}
	gasTick();
	countdownTimerTick();
	chrsTriggerProxies();
	s_tickDepartedLaptops();
	g_PlayersDetonatingMines = 0;
	g_PlayersOwnerCleanupPending = 0;
	for (s32 &w : g_PlayersDetonatingWeaponnum) {
		w = -1;
	}
}

} // extern "C"
