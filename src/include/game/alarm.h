#ifndef QV_GAME_ALARM_H
#define QV_GAME_ALARM_H
/*
 * The stage-wide states the world's objects and scripts switch on: the
 * alarm siren, the gas release and the countdown clock, with the
 * end-of-frame housekeeping that alarmTick runs (alarm.cpp).
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SFX_ALARM_DEFAULT 163
#define SFX_GAS 55

/* Reasons the countdown is hidden (g_CountdownTimerOff bits). */
#define COUNTDOWNTIMERREASON_AI 0x01
#define COUNTDOWNTIMERREASON_NOCONTROL 0x10

void alarmActivate(void);
void alarmDeactivate(void);
s32 alarmIsActive(void);
void alarmStopAudio(void);
/* Once per frame after the last player's pass: siren, auto-off, gas, countdown, proxies, departed owners'
 * laptops and the per-frame masks. */
void alarmTick(void);

void gasReleaseFromPos(coord *pos);
s32 gasIsActive(void);
void gasStopAudio(void);
void gasTick(void);

void countdownTimerSetVisible(u32 reason, s32 visible);
s32 countdownTimerIsVisible(void);
void countdownTimerSetValue60(f32 value);
f32 countdownTimerGetValue60(void);
void countdownTimerSetRunning(s32 running);
s32 countdownTimerIsRunning(void);
void countdownTimerTick(void);
Gfx *countdownTimerRender(Gfx *gdl);
/* The minutes, seconds and hundredths the countdown shows for a value in 60ths (drawn as its absolute value;
 * a value that is not finite shows as zero). */
void countdownTimerSplit(f32 value60, s32 *minutes, s32 *seconds, s32 *hundredths);

#ifdef __cplusplus
}
#endif

#endif
