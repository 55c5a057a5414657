/*
 * The character action commands that play an animation, surprise the
 * character, start, raise and end the alarm, flee the target, take cover
 * behind an object and choose a pad preset near the target.
 *
 * Each asks its graph gate first (full gates: a gate that handled the
 * command has moved the offset) and otherwise asks the action or script
 * layer, branching to its label when the action started or a pad was
 * chosen. The animation command plays only on a character with a model; a
 * vehicle's run has no character and just steps over it.
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrspecial.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "lib/anim.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

/* The alarm lives in the machines' library above the characters'; a program without it has no alarm to sound. */
extern "C" void alarmActivate(void) __attribute__((weak));
extern "C" void alarmDeactivate(void) __attribute__((weak));

namespace {

chrdata *s_self()
{
	return g_Vars.chrdata;
}

/* A "try" with only a label: branches when the action starts. */
s32 s_try(s32 (*gate)(struct chrdata *, s32), s32 (*action)(chrdata *))
{
	const u8 label = chraiByte(2);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && action(s_self()), label, 3);
	}
	return 0;
}

} // namespace

extern "C" {

/* The start codes 0xFFFF (frame 0) and 0xFFFE (the last frame, shown at once); end 0xFFFF plays to the end. A speed
 * byte of 0 plays at full speed, as 1 does, rather than dividing by zero. */
s32 aiChrDoAnimation(void)
{
	const u16 animnum = chraiWord(2), startcode = chraiWord(4), endcode = chraiWord(6);
	const u8 flags = chraiByte(8), merge = chraiByte(9), chrnum = chraiByte(10), speeddiv = chraiByte(11);
	if (!animIsValidNum(animnum)) {
		return chraiRefuseCommand("no animation of that number");
	}
	chrdata *chr = s_self() ? chrFindById(s_self(), chrnum) : nullptr;
	if (scenarioSourceAiGraphExecuteChrDoAnimation(s_self(), animnum, startcode, endcode, flags, merge, chrnum,
				speeddiv)) {
		return 0;
	}
	const bool lastframe = startcode == 0xfffe;
	f32 startframe = startcode == 0xffff ? 0.0f : lastframe ? (f32)(animGetNumFrames((s16)animnum) - 1) : startcode;
	const f32 endframe = endcode == 0xffff ? -1.0f : (f32)endcode;
	const f32 speed = 1.0f / (f32)(speeddiv ? speeddiv : 1);
	if (chr && chr->model) {
		if (playerCurrentCutsceneInProgress()) {
			if (!lastframe) {
				startframe += (f32)g_CutsceneFrameOverrun240 * speed * 0.25f;
			}
			if (chr->prop) {
				chr->prop->propupdate240 = 0;
			}
		}
		chrTryStartAnim(chr, animnum, startframe, endframe, flags, merge, speed);
		if (lastframe) {
			chr0f0220ec(chr, 1, 1);
			if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
				const s32 playernum = playermgrGetPlayerNumByProp(chr->prop);
				constexpr s32 maxplayers = (s32)(sizeof(g_Vars.players) / sizeof(g_Vars.players[0]));
				if (playernum >= 0 && playernum < maxplayers && g_Vars.players[playernum]) {
					g_Vars.players[playernum]->vv_manground = chr->ground;
					g_Vars.players[playernum]->vv_ground = chr->ground;
				}
			}
		}
	}
	chraiNext(12);
	return 0;
}

static s32 s_surprised(s32 (*gate)(struct chrdata *), s32 (*action)(chrdata *))
{
	if (!gate(s_self())) {
		if (s_self()) {
			action(s_self());
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiBeSurprisedOneHand(void)
{
	return s_surprised(scenarioSourceAiGraphExecuteBeSurprisedOneHand, chrTrySurprisedOneHand);
}

s32 aiBeSurprisedLookAround(void)
{
	return s_surprised(scenarioSourceAiGraphExecuteBeSurprisedLookAround, chrTrySurprisedLookAround);
}

s32 aiTryStartAlarm(void)
{
	const u16 pad = chraiWord(2);
	const u8 label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteTryStartAlarm(s_self(), pad, label)) {
		chraiBranch(s_self() && chrTryStartAlarm(s_self(), pad), label, 5);
	}
	return 0;
}

s32 aiActivateAlarm(void)
{
	if (!scenarioSourceAiGraphExecuteActivateAlarm()) {
		if (alarmActivate) {
			alarmActivate();
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiDeactivateAlarm(void)
{
	if (!scenarioSourceAiGraphExecuteDeactivateAlarm()) {
		if (alarmDeactivate) {
			alarmDeactivate();
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiTryRunFromTarget(void) { return s_try(scenarioSourceAiGraphExecuteTryRunFromTarget, chrTryRunFromTarget); }
s32 aiTryGoToCoverProp(void) { return s_try(scenarioSourceAiGraphExecuteTryGoToCoverProp, chrGoToCoverProp); }

s32 aiSetPadPresetToPadOnRouteToTarget(void)
{
	return s_try(scenarioSourceAiGraphExecuteSetPadPresetToPadOnRouteToTarget, chrSetPadPresetToPadOnRouteToTarget);
}

s32 aiSetPadPresetToTargetQuadrant(void)
{
	const u8 quadrant = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteSetPadPresetToTargetQuadrant(s_self(), quadrant, label)) {
		chraiBranch(s_self() && chrSetPadPresetToWaypointWithinTargetQuadrant(s_self(), quadrant), label, 4);
	}
	return 0;
}

} // extern "C"
