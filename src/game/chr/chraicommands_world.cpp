/*
 * The AI conditions on distances, rooms and the world: the running
 * character to its target, a character to a pad, the target to a pad, the
 * running character to another character; a character's and the target's
 * room; the waypoint quadrants around the target; difficulty, stage time
 * and number, objectives (complete or failed where they apply at the
 * current difficulty), the alarm and gas.
 *
 * Distance operands are two bytes worth ten world units each; a pad of
 * 9000 stands for the running character's padpreset1 where the command
 * says so, substituted before the gate. Each asks its graph gate first
 * (full gates) and then jumps to its label or steps over itself; a missing
 * character, a negative room or a character without a prop falls through.
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/eyespy.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "scenario_source_ai.h"

/* The alarm and the stage clock live in libraries above the characters' (the machines', the stage loop's); a
 * program without them has no alarm, no gas and a clock standing at 0. */
extern "C" s32 alarmIsActive(void) __attribute__((weak));
extern "C" s32 gasIsActive(void) __attribute__((weak));
extern "C" f32 lvGetStageTimeInSeconds(void) __attribute__((weak));
extern "C" s32 lvGetDifficulty(void);

namespace {

/* The one stage whose drone test the room command's check type 2 makes. */
constexpr s32 DRONE_ROOM_STAGE_INDEX = 10;
constexpr u16 PAD_PRESET = 9000;

chrdata *s_self()
{
	return g_Vars.chrdata;
}

f32 s_distance(u32 n)
{
	return (f32)chraiWord(n) * 10.0f;
}

s32 s_toTarget(s32 (*gate)(struct chrdata *, f32, s32), bool less)
{
	const f32 distance = s_distance(2);
	const u8 label = chraiByte(4);
	if (!gate(s_self(), distance, label)) {
		bool holds = false;
		if (s_self()) {
			const f32 d = chrGetDistanceToTarget(s_self());
			holds = less ? distance > d : distance < d;
		}
		chraiBranch(holds, label, 5);
	}
	return 0;
}

u16 s_substitutePad(u16 pad)
{
	return pad == PAD_PRESET && s_self() ? (u16)s_self()->padpreset1 : pad;
}

/* The pad is substituted before the gate; a preset that is negative reads as 9000 or more and never jumps. */
s32 s_chrToPad(s32 (*gate)(struct chrdata *, s32, f32, s32, s32), bool less)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(7);
	const f32 distance = s_distance(3);
	const u16 pad = s_substitutePad(chraiWord(5));
	chrdata *chr = chrFindById(s_self(), chrnum);
	if (!gate(s_self(), chrnum, distance, pad, label)) {
		bool holds = false;
		if (chr && pad < PAD_PRESET) {
			const f32 d = chrGetDistanceToPad(chr, pad);
			holds = less ? distance > d : distance < d;
		}
		chraiBranch(holds, label, 8);
	}
	return 0;
}

s32 s_toChr(s32 (*gate)(struct chrdata *, f32, s32, s32), bool less)
{
	const f32 distance = s_distance(2);
	const u8 chrnum = chraiByte(4), label = chraiByte(5);
	if (!gate(s_self(), distance, chrnum, label)) {
		bool holds = false;
		// A missing character measures 0 away; it falls through rather than reading as close.
		chrdata *other = s_self() ? chrFindById(s_self(), chrnum) : nullptr;
		if (s_self() && s_self()->prop && other && other->prop) {
			const f32 d = chrGetDistanceToChr(s_self(), chrnum);
			holds = less ? distance > d : distance < d;
		}
		chraiBranch(holds, label, 6);
	}
	return 0;
}

s32 s_targetToPad(s32 (*gate)(struct chrdata *, f32, s32, s32), bool less)
{
	const f32 distance = s_distance(2);
	const u16 pad = chraiWord(4);
	const u8 label = chraiByte(6);
	if (!gate(s_self(), distance, pad, label)) {
		bool holds = false;
		if (s_self()) {
			const f32 d = chrGetDistanceFromTargetToPad(s_self(), pad);
			holds = less ? distance > d : distance < d;
		}
		chraiBranch(holds, label, 7);
	}
	return 0;
}

/* A comparison of a world value with byte 2 (label byte 3). */
s32 s_compare(s32 (*gate)(s32, s32), s32 value, bool less)
{
	const u8 operand = chraiByte(2), label = chraiByte(3);
	if (!gate(operand, label)) {
		chraiBranch(less ? value < operand : value > operand, label, 4);
	}
	return 0;
}

/* The stage time is read before the gate, as a whole-seconds operand compares with it. */
s32 s_stageTimer(s32 (*gate)(f32, s32), bool less)
{
	const f32 time = lvGetStageTimeInSeconds ? lvGetStageTimeInSeconds() : 0.0f;
	const u16 seconds = chraiWord(2);
	const u8 label = chraiByte(4);
	if (!gate((f32)seconds, label)) {
		chraiBranch(less ? time < seconds : time > seconds, label, 5);
	}
	return 0;
}

s32 s_objective(s32 (*gate)(s32, s32), s32 want)
{
	const u8 index = chraiByte(2), label = chraiByte(3);
	if (!gate(index, label)) {
		bool holds = index < objectiveGetCount() && objectiveCheck(index) == want;
		if (holds) {
			const u32 bit = (u32)lvGetDifficulty() % 32;
			holds = ((u32)objectiveGetDifficultyBits(index) >> bit) & 1;
		}
		chraiBranch(holds, label, 4);
	}
	return 0;
}

/* The legacy branch of the world conditions, after their gate declined. */
s32 s_world(bool holds)
{
	chraiBranch(holds, chraiByte(2), 3);
	return 0;
}

/* Any player's drone within 150 of the pad. */
bool s_droneNearPad(u16 pad)
{
	constexpr s32 maxplayers = (s32)(sizeof(g_Vars.players) / sizeof(g_Vars.players[0]));
	s32 n = 0;
	for (s32 i = 0; i < maxplayers; i++) {
		n += g_Vars.players[i] ? 1 : 0;
	}
	bool near = false;
	for (s32 i = 0; i < n; i++) {
		player *p = g_Vars.players[i];
		if (p && p->eyespy && p->eyespy->prop && p->eyespy->prop->chr
				&& chrGetDistanceToPad(p->eyespy->prop->chr, pad) < 150) {
			near = true;
		}
	}
	return near;
}

} // namespace

extern "C" {

// [SECTION] distances

s32 aiIfDistanceToTargetLessThan(void)
{
	return s_toTarget(scenarioSourceAiGraphExecuteIfDistanceToTargetLessThan, true);
}

s32 aiIfDistanceToTargetGreaterThan(void)
{
	return s_toTarget(scenarioSourceAiGraphExecuteIfDistanceToTargetGreaterThan, false);
}

s32 aiIfChrDistanceToPadLessThan(void)
{
	return s_chrToPad(scenarioSourceAiGraphExecuteIfChrDistanceToPadLessThan, true);
}

s32 aiIfChrDistanceToPadGreaterThan(void)
{
	return s_chrToPad(scenarioSourceAiGraphExecuteIfChrDistanceToPadGreaterThan, false);
}

/* Resolved after the gate, and no test of the pad against 9000 (the distance layer refuses what it cannot find). */
s32 aiIfChrSameFloorDistanceToPadLessThan(void)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(7);
	const f32 distance = s_distance(3);
	const u16 pad = s_substitutePad(chraiWord(5));
	if (!scenarioSourceAiGraphExecuteIfChrSameFloorDistanceToPadLessThan(s_self(), chrnum, distance, pad, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		chraiBranch(chr && distance > chrGetSameFloorDistanceToPad(chr, pad), label, 8);
	}
	return 0;
}

s32 aiIfDistanceToChrLessThan(void)
{
	return s_toChr(scenarioSourceAiGraphExecuteIfDistanceToChrLessThan, true);
}

s32 aiIfDistanceToChrGreaterThan(void)
{
	return s_toChr(scenarioSourceAiGraphExecuteIfDistanceToChrGreaterThan, false);
}

s32 ai0058(void)
{
	const f32 distance = s_distance(2);
	const u8 label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteIfAnyChrNearSelf(s_self(), distance, label)) {
		chraiBranch(s_self() && chrSetChrPresetToAnyChrNearSelf(s_self(), distance), label, 5);
	}
	return 0;
}

s32 aiIfDistanceFromTargetToPadLessThan(void)
{
	return s_targetToPad(scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadLessThan, true);
}

s32 aiIfDistanceFromTargetToPadGreaterThan(void)
{
	return s_targetToPad(scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadGreaterThan, false);
}

// [SECTION] rooms and quadrants

s32 aiIfChrInRoom(void)
{
	const u8 chrnum = chraiByte(2), checktype = chraiByte(3), label = chraiByte(6);
	const u16 pad = chraiWord(4);
	chrdata *chr = chrFindById(s_self(), chrnum);
	const s32 room = s_self() ? chrGetPadRoom(s_self(), pad) : -1;
	if (scenarioSourceAiGraphExecuteIfChrInRoom(s_self(), chrnum, checktype, pad, label)) {
		return 0;
	}
	bool holds = false;
	if (checktype == 0) {
		holds = chr && chr->prop && room >= 0 && chr->prop->rooms[0] == room;
	} else if (checktype == 1) {
		holds = chr && chr->prop && s_self() && (u16)chr->prop->rooms[0] == s_self()->roomtosearch;
	} else if (checktype == 2) {
		holds = stageGetIndex(g_Vars.stagenum) == DRONE_ROOM_STAGE_INDEX && s_droneNearPad(pad);
	}
	chraiBranch(holds, label, 7);
	return 0;
}

s32 aiIfTargetInRoom(void)
{
	const u16 pad = chraiWord(2);
	const u8 label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteIfTargetInRoom(s_self(), pad, label)) {
		bool holds = false;
		if (s_self()) {
			prop *target = chrGetTargetProp(s_self());
			const s32 room = chrGetPadRoom(s_self(), pad);
			holds = target && room >= 0 && target->rooms[0] == room;
		}
		chraiBranch(holds, label, 5);
	}
	return 0;
}

s32 ai0075(void)
{
	const u8 quadrant = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfWaypointWithinQuadrant(s_self(), quadrant, label)) {
		chraiBranch(s_self() && func0f04a4ec(s_self(), quadrant), label, 4);
	}
	return 0;
}

// [SECTION] mission and world

s32 aiIfDifficultyLessThan(void)
{
	return s_compare(scenarioSourceAiGraphExecuteIfDifficultyLessThan, lvGetDifficulty(), true);
}

s32 aiIfDifficultyGreaterThan(void)
{
	return s_compare(scenarioSourceAiGraphExecuteIfDifficultyGreaterThan, lvGetDifficulty(), false);
}

s32 aiIfStageTimerLessThan(void) { return s_stageTimer(scenarioSourceAiGraphExecuteIfStageTimerLessThan, true); }
s32 aiIfStageTimerGreaterThan(void) { return s_stageTimer(scenarioSourceAiGraphExecuteIfStageTimerGreaterThan, false); }

s32 aiIfStageIdLessThan(void)
{
	return s_compare(scenarioSourceAiGraphExecuteIfStageIdLessThan, mainGetStageNum(), true);
}

s32 aiIfStageIdGreaterThan(void)
{
	return s_compare(scenarioSourceAiGraphExecuteIfStageIdGreaterThan, mainGetStageNum(), false);
}

s32 aiIfObjectiveComplete(void) { return s_objective(scenarioSourceAiGraphExecuteIfObjectiveComplete, 1); }
s32 aiIfObjectiveFailed(void) { return s_objective(scenarioSourceAiGraphExecuteIfObjectiveFailed, 2); }

s32 aiIfCanHearAlarm(void)
{
	if (scenarioSourceAiGraphExecuteIfCanHearAlarm(s_self(), chraiByte(2))) {
		return 0;
	}
	return s_world(s_self() && chrCanHearAlarm(s_self()));
}

s32 aiIfAlarmActive(void)
{
	if (scenarioSourceAiGraphExecuteIfAlarmActive(chraiByte(2))) {
		return 0;
	}
	return s_world(alarmIsActive && alarmIsActive() != 0);
}

s32 aiIfGasActive(void)
{
	if (scenarioSourceAiGraphExecuteIfGasActive(chraiByte(2))) {
		return 0;
	}
	return s_world(gasIsActive && gasIsActive() != 0);
}

} // extern "C"
