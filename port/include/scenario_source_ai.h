#ifndef QV_SCENARIO_SOURCE_AI_H
#define QV_SCENARIO_SOURCE_AI_H
/*
 * The AI graph gates: every AI command handler asks its gate first whether
 * the active level graph executes the command.
 *
 * A gate returns 0 when no level graph is active (or its node check says
 * so): the handler then runs its own legacy path unchanged. A nonzero result
 * means the gate handled the command: the handler returns false at once,
 * since the gate has already moved g_Vars.aioffset past the command (an
 * action), to its branch target or false offset (a condition or a try).
 * A gate never returns nonzero with the offset unchanged.
 *
 * Arguments are those the handler reads from the command bytes (byte N is
 * the byte at g_Vars.aioffset + N of g_Vars.ailist; 16-bit operands are
 * read high byte first).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct chopperobj;
struct gset;

// [SECTION] basic motion and character lifecycle

/* stop (0x0009, 2 bytes): running character, running hovercar. */
s32 scenarioSourceAiGraphExecuteStop(struct chrdata *chr, struct chopperobj *hovercar);
/* kneel (0x000a), surrender (0x0024), fade_out (0x0025), 2 bytes each: the running character. */
s32 scenarioSourceAiGraphExecuteKneel(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteSurrender(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteFadeOut(struct chrdata *chr);
/* remove_chr (0x0026, 3 bytes): running character, byte 2. */
s32 scenarioSourceAiGraphExecuteRemoveChr(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteSetTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 chrnum, s32 mode,
	s32 flags);

// [SECTION] combat

/* The 3-byte tries and attack-state conditions: running character, label byte 2. */
s32 scenarioSourceAiGraphExecuteTrySidestep(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryJumpOut(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryRunSideways(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackWalk(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackRun(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackRoll(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfAttackLocked(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfAttacking(struct chrdata *chr, s32 label);
/* The 7-byte commands: running character, bytes 2-3, bytes 4-5, label byte 6. */
s32 scenarioSourceAiGraphExecuteTryAttackStand(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackKneel(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackLie(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label);
s32 scenarioSourceAiGraphExecuteFaceEntity(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label);
s32 scenarioSourceAiGraphExecuteConsiderGrenadeThrow(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label);
s32 scenarioSourceAiGraphExecuteTryModifyAttack(struct chrdata *chr, struct chopperobj *hovercar, u32 thingtype,
		u32 thingid, s32 label);
/* apply_gset_damage (0x0019, 8 bytes): running character, byte 2, byte 3, the gun setting in bytes 4-7. */
s32 scenarioSourceAiGraphExecuteApplyGsetDamage(struct chrdata *basechr, s32 chrnum, s32 hitpart, struct gset *gset);
/* chr_damage_chr (0x001a, 5 bytes): running character, bytes 2, 3 and 4. */
s32 scenarioSourceAiGraphExecuteChrDamageChr(struct chrdata *basechr, s32 attacker_chrnum, s32 victim_chrnum,
		s32 hitpart);
/* drop_item (0x001c, 6 bytes): running character, bytes 2-3, byte 4, label byte 5. */
s32 scenarioSourceAiGraphExecuteDropItem(struct chrdata *chr, u32 modelnum, u32 weaponnum, s32 label);


// [SECTION] list control, attributes, flags, presets and character state

/* The gates of the commands of the AI lists' control, attribute, flag, preset and character-state families,
 * named after their handlers, with the operands as the handler decodes them (distances and amounts already
 * scaled). The setters of attributes, flags and presets and the toggles of model parts, death animation, HUD
 * piece and references are effect gates: the handler advances whatever they return. */
s32 scenarioSourceAiGraphExecuteSetList(s32 target_preset, u16 list_id);
s32 scenarioSourceAiGraphExecuteSetReturnList(s32 target_preset, u16 list_id);
s32 scenarioSourceAiGraphExecuteSetShotList(u16 list_id);
s32 scenarioSourceAiGraphExecuteSetPunchDodgeList(u16 list_id);
s32 scenarioSourceAiGraphExecuteSetShootingAtMeList(u16 list_id);
s32 scenarioSourceAiGraphExecuteSetDarkRoomList(u16 list_id);
s32 scenarioSourceAiGraphExecuteSetPlayerDeadList(u16 list_id);
s32 scenarioSourceAiGraphExecuteReturnList(void);
s32 scenarioSourceAiGraphExecutePrint(void);
s32 scenarioSourceAiGraphExecuteRandom(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfRandomLessThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfRandomGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteNoOp(const char *opcode, s32 length);
s32 scenarioSourceAiGraphExecuteSetMorale(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteAddMorale(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteChrAddMorale(struct chrdata *basechr, s32 amount, s32 chrnum);
s32 scenarioSourceAiGraphExecuteSubtractMorale(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteIfMoraleLessThan(struct chrdata *chr, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteSetAlertness(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteAddAlertness(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteChrAddAlertness(struct chrdata *basechr, s32 amount, s32 chrnum);
s32 scenarioSourceAiGraphExecuteSubtractAlertness(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteIfAlertness(struct chrdata *chr, s32 value, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(struct chrdata *basechr, s32 chrnum, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteSetHearDistance(struct chrdata *chr, f32 hearingscale);
s32 scenarioSourceAiGraphExecuteSetViewDistance(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetGrenadeProbability(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetChrNum(struct chrdata *chr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteSetMaxDamage(struct chrdata *basechr, struct chopperobj *hovercar, s32 chrnum, f32 maxdamage);
s32 scenarioSourceAiGraphExecuteAddHealth(struct chrdata *chr, f32 health);
s32 scenarioSourceAiGraphExecuteSetShield(struct chrdata *chr, f32 shield);
s32 scenarioSourceAiGraphExecuteSetReactionSpeed(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetRecoverySpeed(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetAccuracy(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetDodgeRating(struct chrdata *chr, s32 mode, s32 value);
s32 scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteSetFlag(struct chrdata *chr, u32 flags, u8 bank);
s32 scenarioSourceAiGraphExecuteUnsetFlag(struct chrdata *chr, u32 flags, u8 bank);
s32 scenarioSourceAiGraphExecuteIfHasFlag(struct chrdata *chr, u32 flags, u8 bank, s32 invert, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank);
s32 scenarioSourceAiGraphExecuteChrUnsetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank);
s32 scenarioSourceAiGraphExecuteIfChrHasFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank, s32 label);
s32 scenarioSourceAiGraphExecuteSetStageFlag(u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetStageFlag(u32 flags);
s32 scenarioSourceAiGraphExecuteIfStageFlagEq(u32 flags, s32 expected, s32 label);
s32 scenarioSourceAiGraphExecuteSetChrflag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetChrflag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteIfHasChrflag(struct chrdata *chr, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteChrUnsetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteIfChrHasChrflag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label);
/* One gate per operation for an object's three flag words: the handler passes its bank (1 flags, 2 flags2, 3
 * flags3). */
s32 scenarioSourceAiGraphExecuteSetObjFlag(s32 tag_id, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteUnsetObjFlag(s32 tag_id, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteIfObjHasFlag(s32 tag_id, u32 flags, s32 bank, s32 label);
s32 scenarioSourceAiGraphExecuteSetChrPreset(struct chrdata *chr, s32 chrpreset);
s32 scenarioSourceAiGraphExecuteSetChrTarget(struct chrdata *basechr, s32 chrnum, s32 chrpreset);
s32 scenarioSourceAiGraphExecuteSetPadPreset(struct chrdata *chr, s32 pad);
s32 scenarioSourceAiGraphExecuteChrSetPadPreset(struct chrdata *basechr, s32 chrnum, s32 pad);
s32 scenarioSourceAiGraphExecuteChrCopyPadPreset(struct chrdata *basechr, s32 srcchrnum, s32 dstchrnum);
s32 scenarioSourceAiGraphExecuteChrDeleteWeapon(struct chrdata *basechr, s32 chrnum, s32 hand);
s32 scenarioSourceAiGraphExecuteIfTriggerShotList(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteEnableChr(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteDisableChr(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteIfHuman(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfZozevo(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrInjuredTarget(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfNaturalAnim(struct chrdata *chr, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteChrAdjustMotionBlur(struct chrdata *basechr, s32 chrnum, s32 amount, s32 direction);
s32 scenarioSourceAiGraphExecuteDamageChrByAmount(struct chrdata *basechr, s32 chrnum, s32 amount, s32 mode);
s32 scenarioSourceAiGraphExecuteChrCopyProperties(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteChrToggleModelPart(struct chrdata *basechr, s32 chrnum, s32 part);
s32 scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(struct chrdata *basechr, s32 chrnum, s32 value);
s32 scenarioSourceAiGraphExecuteChrSetCloaked(struct chrdata *basechr, s32 chrnum, s32 on, s32 value);
s32 scenarioSourceAiGraphExecuteSetChrHudpieceVisible(struct chrdata *basechr, s32 chrnum, s32 visible);
s32 scenarioSourceAiGraphExecuteChrEmitSparks(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteSetDrZudedoImages(struct chrdata *basechr, s32 chrnum, s32 right, s32 left);
s32 scenarioSourceAiGraphExecuteChrKill(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteRemoveReferencesToChr(struct chrdata *chr);

// [SECTION] navigation and spawning

/* The gates of the walking, patrolling, spawning and placing commands, named after their handlers, with the
 * operands as the handler decodes them. set_path (0x0021) and start_patrol (0x0022) are effect gates: the handler
 * advances whatever they return. The spawn gates get the number of the list the command names and look it up. */
s32 scenarioSourceAiGraphExecuteSetPath(struct chrdata *chr, s32 path_id);
s32 scenarioSourceAiGraphExecuteStartPatrol(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteSpawnChrAtPad(struct chrdata *chr, s32 body, s32 head, s32 pad, u16 ailistid,
		u32 spawnflags, s32 label);
s32 scenarioSourceAiGraphExecuteSpawnChrAtChr(struct chrdata *chr, s32 body, s32 head, s32 chrnum, u16 ailistid,
		u32 spawnflags, s32 label);
s32 scenarioSourceAiGraphExecuteChrMoveToPad(struct chrdata *basechr, s32 chrnum, s32 pad, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfUsingLift(struct chrdata *chr, s32 label);

// [SECTION] environment

/* configure_rain (0x018b) and configure_snow (0x01b6), 3 bytes: intensity byte 2. Effect gates: the handler
 * advances whatever they return (scenario_source_ai_gates_env.cpp). */
s32 scenarioSourceAiGraphExecuteConfigureRain(u32 intensity);
s32 scenarioSourceAiGraphExecuteConfigureSnow(u32 intensity);
/* set_room_flag (0x01d4, 6 bytes: room bytes 2-3 and flag bytes 4-5, each s16) and configure_environment (0x01d6,
 * 6 bytes: room s16 bytes 2-3, command byte 4, value byte 5). Effect gates; room writes stay inside the room table. */
s32 scenarioSourceAiGraphExecuteSetRoomFlag(s32 roomnum, s32 flag);
s32 scenarioSourceAiGraphExecuteConfigureEnvironment(s32 roomnum, s32 command, s32 value);

// [SECTION] squad tactics

/* find_cover (0x0121, 5 bytes: criteria bytes 2-3, label byte 4): the running character and the criteria. A gate
 * result: when it handles the command it leaves the offset and answers through out_assigned, and the handler
 * branches on that answer. */
s32 scenarioSourceAiGraphExecuteFindCover(struct chrdata *chr, u16 criteria, s32 *out_assigned);
/* go_to_cover (0x0124, 3 bytes: speed byte 2): the running character and the speed. An effect gate: the handler
 * advances whatever it returns. */
s32 scenarioSourceAiGraphExecuteGoToCover(struct chrdata *chr, s32 speed);

// [SECTION] character actions, conditions on characters and the world

/* The gates of the animation, surprise, alarm, flight, cover and pad-preset commands, the conditions on characters,
 * perception, distances, rooms and the world, named after their handlers (ai0058 and ai0075 after the work they
 * do), with the operands as the handler decodes them (distances, health and shield already scaled, a pad 9000
 * already substituted where the command does that). Full gates: a gate that handled the command has moved the
 * offset. */
s32 scenarioSourceAiGraphExecuteChrDoAnimation(struct chrdata *basechr, s32 animnum, s32 startframe, s32 endframe,
		s32 flags, s32 merge, s32 chrnum, s32 speeddiv);
s32 scenarioSourceAiGraphExecuteBeSurprisedOneHand(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteBeSurprisedLookAround(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteTryStartAlarm(struct chrdata *chr, s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteActivateAlarm(void);
s32 scenarioSourceAiGraphExecuteDeactivateAlarm(void);
s32 scenarioSourceAiGraphExecuteTryRunFromTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryGoToCoverProp(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteSetPadPresetToPadOnRouteToTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteSetPadPresetToTargetQuadrant(struct chrdata *chr, s32 quadrant, s32 label);
s32 scenarioSourceAiGraphExecuteIfIdle(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfStopped(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfCanSeeTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfPatrolling(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrDead(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrDeathAnimationFinished(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrKnockedOut(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfHearsTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfSawTargetRecently(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfHeardTargetRecently(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfSawInjury(struct chrdata *chr, s32 kind, s32 label);
s32 scenarioSourceAiGraphExecuteIfSawDeath(struct chrdata *chr, s32 kind, s32 label);
s32 scenarioSourceAiGraphExecuteIfLosToAttackTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 label);
s32 scenarioSourceAiGraphExecuteIfLosToChr(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetNearlyInSight(struct chrdata *chr, u32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteIfNearlyInTargetsSight(struct chrdata *chr, u32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetAimingAtMe(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfNearMiss(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfSeesSuspiciousItem(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfNeverBeenOnScreen(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfOnScreen(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrInOnScreenRoom(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfRoomIsOnScreen(struct chrdata *chr, s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetInFovLeft(struct chrdata *chr, s32 angle, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetOutOfFovLeft(struct chrdata *chr, s32 angle, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetInFov(struct chrdata *chr, s32 angle, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetOutOfFov(struct chrdata *chr, s32 angle, s32 label);
s32 scenarioSourceAiGraphExecuteIfCheckFovWithTarget(struct chrdata *chr, s32 angle, s32 use_x, s32 invert_yvisang,
		s32 label);
s32 scenarioSourceAiGraphExecuteIfNumArghsLessThan(struct chrdata *chr, s32 count, s32 label);
s32 scenarioSourceAiGraphExecuteIfNumArghsGreaterThan(struct chrdata *chr, s32 count, s32 label);
s32 scenarioSourceAiGraphExecuteIfNumCloseArghsLessThan(struct chrdata *chr, s32 count, s32 label);
s32 scenarioSourceAiGraphExecuteIfNumCloseArghsGreaterThan(struct chrdata *chr, s32 count, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrHealthGreaterThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrHealthLessThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrShieldLessThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrShieldGreaterThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfInjured(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfShieldDamaged(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceToTargetLessThan(struct chrdata *chr, f32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceToTargetGreaterThan(struct chrdata *chr, f32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadLessThan(struct chrdata *basechr, s32 chrnum, f32 distance, s32 pad,
		s32 label);
s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadGreaterThan(struct chrdata *basechr, s32 chrnum, f32 distance,
		s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrSameFloorDistanceToPadLessThan(struct chrdata *basechr, s32 chrnum,
		f32 distance, s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceToChrLessThan(struct chrdata *chr, f32 distance, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceToChrGreaterThan(struct chrdata *chr, f32 distance, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfAnyChrNearSelf(struct chrdata *chr, f32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadLessThan(struct chrdata *chr, f32 distance, s32 pad,
		s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadGreaterThan(struct chrdata *chr, f32 distance, s32 pad,
		s32 label);
s32 scenarioSourceAiGraphExecuteIfChrInRoom(struct chrdata *basechr, s32 chrnum, s32 checktype, s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetInRoom(struct chrdata *chr, s32 pad, s32 label);
s32 scenarioSourceAiGraphExecuteIfWaypointWithinQuadrant(struct chrdata *chr, s32 quadrant, s32 label);
/* The mission's globals: the operand bytes as the handlers read them (the stage time's a float). */
s32 scenarioSourceAiGraphExecuteIfDifficultyLessThan(s32 difficulty, s32 label);
s32 scenarioSourceAiGraphExecuteIfDifficultyGreaterThan(s32 difficulty, s32 label);
s32 scenarioSourceAiGraphExecuteIfStageTimerLessThan(f32 seconds, s32 label);
s32 scenarioSourceAiGraphExecuteIfStageTimerGreaterThan(f32 seconds, s32 label);
s32 scenarioSourceAiGraphExecuteIfStageIdLessThan(s32 stagenum, s32 label);
s32 scenarioSourceAiGraphExecuteIfStageIdGreaterThan(s32 stagenum, s32 label);
s32 scenarioSourceAiGraphExecuteIfObjectiveComplete(s32 objective_index, s32 label);
s32 scenarioSourceAiGraphExecuteIfObjectiveFailed(s32 objective_index, s32 label);
s32 scenarioSourceAiGraphExecuteIfCanHearAlarm(struct chrdata *chr, s32 label);

// [SECTION] timers, messages, speech, quips, squads, targets and detection

/* The gates of the timer, countdown, duplicate, HUD message, speech, sound, quip and conversation commands, the squad
 * tactics and the targeting, detection and action commands, named after their handlers (those named by opcode after
 * the work they do), with the operands as the handler decodes them (distances already scaled). Full gates: a gate
 * that handled the command has moved the offset; those with an out_ argument hand back a yes or no instead, and the
 * handler branches on it. */
s32 scenarioSourceAiGraphExecuteRestartTimer(struct chrdata *chr, struct chopperobj *hovercar);
s32 scenarioSourceAiGraphExecuteResetTimer(struct chrdata *chr);
s32 scenarioSourceAiGraphExecutePauseTimer(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteResumeTimer(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfTimerStopped(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfTimerGreaterThanRandom(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfTimerLessThan(struct chrdata *chr, struct chopperobj *hovercar, f32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfTimerGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, f32 value,
		s32 label);
s32 scenarioSourceAiGraphExecuteShowCountdownTimer(void);
s32 scenarioSourceAiGraphExecuteHideCountdownTimer(void);
s32 scenarioSourceAiGraphExecuteSetCountdownTimerValue(f32 seconds);
s32 scenarioSourceAiGraphExecuteStopCountdownTimer(void);
s32 scenarioSourceAiGraphExecuteStartCountdownTimer(void);
s32 scenarioSourceAiGraphExecuteIfCountdownTimerStopped(s32 label);
s32 scenarioSourceAiGraphExecuteIfCountdownTimerLessThan(f32 seconds, s32 label);
s32 scenarioSourceAiGraphExecuteIfCountdownTimerGreaterThan(f32 seconds, s32 label);
s32 scenarioSourceAiGraphExecuteDuplicateChr(struct chrdata *basechr, s32 chrnum, s32 ailistid, u32 spawnflags,
		s32 label);
s32 scenarioSourceAiGraphExecuteShowHudmsg(struct chrdata *basechr, s32 chrnum, s32 textid);
s32 scenarioSourceAiGraphExecuteShowHudmsgTopMiddle(struct chrdata *basechr, s32 chrnum, s32 textid, s32 colour);
s32 scenarioSourceAiGraphExecuteShowHudmsgMiddle(struct chrdata *chr, s32 mode, s32 colour, s32 textid);
s32 scenarioSourceAiGraphExecuteSpeak(struct chrdata *basechr, s32 chrnum, s32 textid, s32 soundid, s32 channel,
		s32 colour);
s32 scenarioSourceAiGraphExecutePlaySound(struct chrdata *chr, s32 soundid, s32 channel);
s32 scenarioSourceAiGraphExecuteAssignSound(struct chrdata *chr, s32 soundid, s32 channel);
s32 scenarioSourceAiGraphExecuteAudioMuteChannel(struct chrdata *chr, s32 channel);
s32 scenarioSourceAiGraphExecuteSayQuip(struct chrdata *chr, s32 chrnum, s32 row, s32 probability, s32 soundgap,
		s32 nearbymode, s32 quipflags, s32 textindex, s32 colour);
s32 scenarioSourceAiGraphExecuteChrSetListening(struct chrdata *basechr, s32 chrnum, s32 value);
s32 scenarioSourceAiGraphExecuteIfChrListening(struct chrdata *basechr, s32 chrnum, s32 value, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfTrue(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfNotListening(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfSoundTimer(struct chrdata *chr, s32 value, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteSayCiStaffQuip(struct chrdata *chr, s32 kind, s32 channel);
s32 scenarioSourceAiGraphExecuteIfChrNotTalking(s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetTeam(struct chrdata *basechr, s32 chrnum, s32 team);
s32 scenarioSourceAiGraphExecuteIfCompareChrPresetsTeam(struct chrdata *chr, s32 comparison, s32 label);
s32 scenarioSourceAiGraphExecuteIfSafety2LessThan(struct chrdata *chr, s32 threshold, s32 label);
s32 scenarioSourceAiGraphExecuteCheckCoverOutOfSight(struct chrdata *chr, s32 *out_result);
s32 scenarioSourceAiGraphExecuteIfSafetyLessThan(struct chrdata *chr, s32 threshold, s32 label);
s32 scenarioSourceAiGraphExecuteReleaseCover(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIncreaseSquadronAlertness(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteSetTeamOrders(struct chrdata *chr, s32 *out_follow_label);
s32 scenarioSourceAiGraphExecuteIfOrders(struct chrdata *chr, s32 order, s32 label);
s32 scenarioSourceAiGraphExecuteIfHasOrders(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteRetreat(struct chrdata *chr, s32 speed, s32 operation);
s32 scenarioSourceAiGraphExecuteIfChrInSquadronDoingAction(struct chrdata *chr, s32 intent, s32 label);
s32 scenarioSourceAiGraphExecuteSetSquadron(struct chrdata *chr, s32 squadron);
s32 scenarioSourceAiGraphExecuteFaceCover(struct chrdata *chr, s32 *out_result);
s32 scenarioSourceAiGraphExecuteIfDangerousObjectNearby(struct chrdata *chr, s32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteIfSquadronIsDead(struct chrdata *chr, s32 squadron, s32 label);
s32 scenarioSourceAiGraphExecuteIfNumChrsInSquadronGreaterThan(struct chrdata *chr, s32 count, s32 squadron,
		s32 label);
s32 scenarioSourceAiGraphExecuteIfAction(struct chrdata *chr, s32 intent, s32 label);
s32 scenarioSourceAiGraphExecuteAvoid(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteBeSurprisedSurrender(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfPresetsTargetIsNotMyTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrTarget(struct chrdata *basechr, s32 chrnum, s32 targetchrnum, s32 anytarget,
		s32 label);
s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearSelf(struct chrdata *chr, s32 checktype, f32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearPad(struct chrdata *chr, s32 checktype, f32 distance, s32 pad,
		s32 label);
s32 scenarioSourceAiGraphExecuteDetectEnemyOnSameFloor(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteDetectEnemy(struct chrdata *chr, s32 maxdist_raw, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetMovingSlowly(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetMovingCloser(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetMovingAway(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrHasNoGun(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteDoGunCommand(struct chrdata *chr, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfDistanceToGunLessThan(struct chrdata *chr, f32 distance, s32 label);
s32 scenarioSourceAiGraphExecuteRecoverGun(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecutePunchOrKick(struct chrdata *chr, s32 reverse, s32 label);
s32 scenarioSourceAiGraphExecuteIfTargetIsPlayer(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryAttackAmount(struct chrdata *chr, s32 arg0, s32 arg1);
s32 scenarioSourceAiGraphExecuteSetTargetToEyespyIfInSight(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteMiniZozevoTryPounce(struct chrdata *chr, s32 arg1, s32 arg2, s32 arg3, s32 label);
s32 scenarioSourceAiGraphExecuteSetRoomToSearch(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteDoPresetAnimation(struct chrdata *chr, s32 preset);
s32 scenarioSourceAiGraphExecuteIfTargetYDifferenceLessThan(struct chrdata *chr, s32 threshold, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrRepositionValid(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteIfPouncebitsEq(struct chrdata *chr, s32 pouncebits, s32 label);
/* if_distance_to_target2_less_than (0x01d7) and _greater_than (0x01d8), 5 bytes: the running character, the distance
 * (bytes 2-3 times 10), greater_than 0 or 1 by the handler, label byte 4. A condition gate: it takes the branch. */
s32 scenarioSourceAiGraphExecuteIfDistanceToTarget2(struct chrdata *chr, f32 distance, s32 greater_than, s32 label);

// [SECTION] objects, doors, items, weapons and hats

/* Objects by tag, characters by id against the running character, labels: the bytes the handlers read. */
s32 scenarioSourceAiGraphExecuteIfChrHasObject(struct chrdata *basechr, s32 chrnum, s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteIfWeaponThrown(s32 weaponnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfWeaponThrownOnObject(s32 weaponnum, s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrHasWeaponEquipped(struct chrdata *basechr, s32 chrnum, s32 weaponnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfGunUnclaimed(struct chrdata *chr, s32 tag_id, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfObjectHealthy(s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrActivatedObject(s32 chrnum, s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteObjInteract(s32 tag_id);
s32 scenarioSourceAiGraphExecuteDestroyObject(s32 tag_id);
s32 scenarioSourceAiGraphExecuteDropObjectFromChr(s32 tag_id);
s32 scenarioSourceAiGraphExecuteChrDropItems(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteChrDropWeapon(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteGiveObjectToChr(struct chrdata *basechr, s32 tag_id, s32 chrnum);
s32 scenarioSourceAiGraphExecuteObjectMoveToPad(s32 tag_id, s32 padnum);
s32 scenarioSourceAiGraphExecuteOpenDoor(s32 tag_id);
s32 scenarioSourceAiGraphExecuteCloseDoor(s32 tag_id);
s32 scenarioSourceAiGraphExecuteIfDoorState(s32 tag_id, u32 states, s32 label);
s32 scenarioSourceAiGraphExecuteIfObjectIsDoor(s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteLockDoor(s32 tag_id, u32 bits);
s32 scenarioSourceAiGraphExecuteUnlockDoor(s32 tag_id, u32 bits);
s32 scenarioSourceAiGraphExecuteIfDoorLocked(s32 tag_id, u32 bits, s32 label);
s32 scenarioSourceAiGraphExecuteTryEquipWeapon(u32 model, s32 weaponnum, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteTryEquipHat(u32 modelnum, u32 flags, s32 label);

// [SECTION] sounds and music

/* Channels as signed bytes, objects by tag, times in 60ths, tracks: the bytes the handlers read. */
s32 scenarioSourceAiGraphExecuteSetObjectSoundPlaying(s8 channel, s32 tag_id, u16 volchangetimer60);
s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromPad(s16 padnum, s16 sound);
s32 scenarioSourceAiGraphExecuteSetObjectSoundVolume(s8 channel, s16 volume, u16 volchangetimer60);
s32 scenarioSourceAiGraphExecuteSetObjectSoundVolumeByDistance(s8 channel, f32 playerdist, u16 volchangetimer60);
s32 scenarioSourceAiGraphExecuteIfObjectSoundVolumeLessThan(s8 channel, s16 value, s32 label);
s32 scenarioSourceAiGraphExecutePlayXTrack(s32 reason, s32 minsecs, s32 maxsecs);
s32 scenarioSourceAiGraphExecuteStopXTrack(s32 reason);
s32 scenarioSourceAiGraphExecuteIfChannelFree(s8 channel, s32 label);
s32 scenarioSourceAiGraphExecutePlayTrackIsolated(s32 tracknum);
s32 scenarioSourceAiGraphExecutePlayDefaultTracks(void);
s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromObject(s8 channel, s32 tag_id, u16 volchangetimer60, u16 dist2, u16 dist3);
s32 scenarioSourceAiGraphExecutePlaySoundFromEntity(s8 channel, s32 entity_id, u16 volchangetimer60, u16 dist2, u16 dist3, s32 entity_is_chr);
s32 scenarioSourceAiGraphExecutePlayCutsceneTrack(s32 tracknum);
s32 scenarioSourceAiGraphExecuteStopCutsceneTrack(void);
s32 scenarioSourceAiGraphExecutePlayTemporaryTrack(s32 tracknum);
s32 scenarioSourceAiGraphExecuteStopAmbientTrack(void);
s32 scenarioSourceAiGraphExecutePlaySoundFromProp(s32 channel, s16 audio_id, s32 volume, s32 tag_id, s16 type, u16 flags);
s32 scenarioSourceAiGraphExecutePlayTemporaryPrimaryTrack(s32 tracknum);
s32 scenarioSourceAiGraphExecuteIfMusicEventQueueIsEmpty(s32 label);

// [SECTION] cutscenes, fades and the title

/* Camera and object animations, player and screen fades, cutscene characters and the title: the bytes the handlers read. The camera animation's gate answers 2 when the command must run again next tick (the handler then yields). */
s32 scenarioSourceAiGraphExecuteEndCutscene(void);
s32 scenarioSourceAiGraphExecutePlayerFadeIn(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecutePlayersFadeOut(void);
s32 scenarioSourceAiGraphExecuteIfColourFadeComplete(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteSetCameraAnimation(s32 anim_id);
s32 scenarioSourceAiGraphExecuteObjectDoAnimation(s32 anim_id, s32 tag_id, s32 speed_divisor, s32 startframe);
s32 scenarioSourceAiGraphExecuteIfInCutscene(s32 label);
s32 scenarioSourceAiGraphExecuteIfCutsceneButtonPressed(s32 label);
s32 scenarioSourceAiGraphExecuteReorientForCutsceneStop(s32 mode);
s32 scenarioSourceAiGraphExecuteTitleInitMode(s32 mode);
s32 scenarioSourceAiGraphExecuteTryExitTitle(s32 label);
s32 scenarioSourceAiGraphExecuteChrSetCutsceneWeapon(struct chrdata *basechr, s32 chrnum, s32 weaponnum, s32 fallback_weaponnum);
s32 scenarioSourceAiGraphExecuteFadeScreen(u32 color, s32 num_frames);
s32 scenarioSourceAiGraphExecuteIfFadeComplete(s32 label);
s32 scenarioSourceAiGraphExecuteChrSetFiringInCutscene(struct chrdata *basechr, s32 chrnum, s32 firing);
s32 scenarioSourceAiGraphExecuteShowCutsceneChrs(s32 show);

// [SECTION] players

/* Player characters by id against the running character, pads, angles, weapons and labels: the bytes the handlers read. */
s32 scenarioSourceAiGraphExecuteWarpMirToPad(s32 pad_id);
s32 scenarioSourceAiGraphExecuteRevokeControl(struct chrdata *basechr, s32 chrnum, s32 flags);
s32 scenarioSourceAiGraphExecuteGrantControl(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteIfNumPlayersLessThan(s32 player_count, s32 label);
s32 scenarioSourceAiGraphExecuteIfChrAmmoQuantityLessThan(struct chrdata *basechr, s32 chrnum, s32 ammo_type, s32 quantity, s32 label);
s32 scenarioSourceAiGraphExecuteChrDrawWeapon(struct chrdata *basechr, s32 chrnum, s32 weaponnum);
s32 scenarioSourceAiGraphExecuteChrDrawWeaponInCutscene(struct chrdata *basechr, s32 chrnum, s32 weaponnum);
s32 scenarioSourceAiGraphExecuteSetPlayerForceSpeed(struct chrdata *basechr, s32 chrnum, s32 speed_x, s32 speed_z);
s32 scenarioSourceAiGraphExecuteChrSetInvincible(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecutePrepareWarpOrbit(s32 range, s32 height1, s32 rotangle, s32 padnum, s32 height2, s32 posangle);
s32 scenarioSourceAiGraphExecuteBeginWarpLatch(void);
s32 scenarioSourceAiGraphExecuteIfWarpLatchComplete(s32 label);
s32 scenarioSourceAiGraphExecuteIfPlayerIsInvincible(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteChrExplosions(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteKillVarek(void);
s32 scenarioSourceAiGraphExecuteIfPlayerUsingCmpOrAr34(s32 label);
s32 scenarioSourceAiGraphExecutePlayerAutoWalk(struct chrdata *basechr, s32 chrnum, s32 pad_id, s32 walkspeed, s32 turnspeed, s32 lookup, s32 dist);
s32 scenarioSourceAiGraphExecuteIfPlayerAutoWalkFinished(struct chrdata *basechr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfPlayerLookingAtObject(struct chrdata *basechr, s32 chrnum, s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteReleaseObject(void);
s32 scenarioSourceAiGraphExecuteClearInventory(void);
s32 scenarioSourceAiGraphExecuteChrGrabObject(struct chrdata *basechr, s32 chrnum, s32 tag_id);
s32 scenarioSourceAiGraphExecuteToggleP1P2(struct chrdata *basechr, s32 chrnum);
s32 scenarioSourceAiGraphExecuteChrSetP1P2(struct chrdata *basechr, s32 chrnum, s32 target_chrnum);
s32 scenarioSourceAiGraphExecuteIfPlayerUsingDevice(struct chrdata *basechr, s32 chrnum, s32 devicenum, s32 label);
s32 scenarioSourceAiGraphExecuteSetPassiveMode(s32 enable);
s32 scenarioSourceAiGraphExecuteRemoveWeaponFromInventory(s32 weaponnum);
s32 scenarioSourceAiGraphExecuteIfCoopMode(s32 label);
s32 scenarioSourceAiGraphExecuteIfPlayerChrPortalDistanceLessThan(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteWarpMirToTag(s32 tag_id, s32 arg0, s32 arg1);
s32 scenarioSourceAiGraphExecuteChrBeginOrEndTeleport(struct chrdata *basechr, s32 chrnum, s32 pad_id);
s32 scenarioSourceAiGraphExecuteIfChrTeleportFullWhite(struct chrdata *basechr, s32 chrnum, s32 label);

// [SECTION] objectives, progress and puzzles

/* Labels, counts, flags and tags as the handlers read them; the ruins shuffle's gate gets the whole 18-byte command. */
s32 scenarioSourceAiGraphExecuteEndLevel(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfAllObjectivesComplete(s32 label);
s32 scenarioSourceAiGraphExecuteIfKillCountGreaterThan(s32 count, s32 label);
s32 scenarioSourceAiGraphExecuteIfNumKnockedOutChrs(s32 count, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteSetSavefileFlag(u32 flag);
s32 scenarioSourceAiGraphExecuteUnsetSavefileFlag(u32 flag);
s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsSet(u32 flag, s32 label);
s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsUnset(u32 flag, s32 label);
s32 scenarioSourceAiGraphExecuteIfTrainingPcHolographed(s32 label);
/* shuffle_investigation_terminals (0x0141, 9 bytes): bytes 2 to 8. set_pad_preset_to_investigation_terminal (0x0142, 4
 * bytes): the running character, byte 2 and the handler's map of (object pad, preset pad) pairs with its entry
 * count. */
s32 scenarioSourceAiGraphExecuteShuffleInvestigationTerminals(s32 goodtag_id, s32 badtag_id, s32 pc1_id, s32 pc2_id,
		s32 pc3_id, s32 pc4_id, s32 enabled);
s32 scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(struct chrdata *chr, s32 tag_id,
		const u16 *pad_map, s32 pad_map_count);
s32 scenarioSourceAiGraphExecuteShuffleRuinsPillars(const u8 *cmd);
s32 scenarioSourceAiGraphExecuteShufflePelagicSwitches(void);

// [SECTION] environment: lights, sky, glass, wind and portals

/* Rooms as the handlers resolve them, operations and their arguments. */
s32 scenarioSourceAiGraphExecuteSwitchToAltSky(void);
s32 scenarioSourceAiGraphExecuteSetLights(struct chrdata *chr, s32 padnum, s32 operation, s32 arg1, s32 arg2, s32 duration);
s32 scenarioSourceAiGraphExecuteSetTintedGlassEnabled(s32 enable);
s32 scenarioSourceAiGraphExecuteSetWindSpeed(s32 speed);
s32 scenarioSourceAiGraphExecuteSetPortalFlag(s32 portal, s32 flags);

// [SECTION] objects, lifts and vehicles

/* Objects by tag, paths by id, pads and labels as the handlers read them. */
s32 scenarioSourceAiGraphExecuteHovercarBeginPath(s32 path_id);
s32 scenarioSourceAiGraphExecuteSetVehicleSpeed(s32 speed, s32 time60);
s32 scenarioSourceAiGraphExecuteSetRotorSpeed(s32 speed, s32 time60);
s32 scenarioSourceAiGraphExecuteSetObjImage(s32 tag_id, s32 slot, s32 image);
s32 scenarioSourceAiGraphExecuteSetDoorOpen(s32 tag_id);
s32 scenarioSourceAiGraphExecuteIfObjInRoom(struct chrdata *basechr, s32 tag_id, s32 room_id, s32 label);
s32 scenarioSourceAiGraphExecuteIfPropPresetIsBlockingSightToTarget(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteRemoveObjectAtPropPreset(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfPropPresetHeightLessThan(struct chrdata *chr, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteEnableObj(s32 tag_id);
s32 scenarioSourceAiGraphExecuteDisableObj(s32 tag_id);
/* The running hovercar, byte 2 (if_heli_weapons_armed); comparison byte 2, value byte 3, label byte 4
 * (if_hoverbot_next_step); armed 1 from heli_arm_weapons, 0 from heli_unarm_weapons. */
s32 scenarioSourceAiGraphExecuteIfHeliWeaponsArmed(struct chopperobj *hovercar, s32 label);
s32 scenarioSourceAiGraphExecuteIfHoverbotNextStep(struct chopperobj *hovercar, s32 comparison, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(struct chopperobj *hovercar, s32 armed);
s32 scenarioSourceAiGraphExecuteHovercopterFireRocket(s32 side);
s32 scenarioSourceAiGraphExecuteIfY(struct chrdata *basechr, s32 chrnum, s32 height, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfLiftStationary(s32 tag_id, s32 label);
s32 scenarioSourceAiGraphExecuteLiftGoToStop(s32 tag_id, s32 stop);
s32 scenarioSourceAiGraphExecuteIfLiftAtStop(s32 tag_id, s32 stop, s32 label);
s32 scenarioSourceAiGraphExecuteActivateLift(s32 liftnum, s32 tag_id);
s32 scenarioSourceAiGraphExecuteIfObjectDistanceToPadLessThan(struct chrdata *chr, s32 tag_id, s32 distance, s32 pad_id, s32 label);
s32 scenarioSourceAiGraphExecuteIfObjHealthLessThan(s32 tag_id, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteSetObjHealth(s32 tag_id, s32 value);
s32 scenarioSourceAiGraphExecuteSetAutogunTargetTeam(s32 tag_id, s32 team);
s32 scenarioSourceAiGraphExecuteObjSetModelPartVisible(s32 tag_id, s32 part, s32 visible);


// [SECTION] pads, paths, cover and squads; target movement, perception and alarm

/* The gates of these commands with the operands their handlers pass (byte N of the command; two bytes big-endian).
 * The go-to-pad gates, set_path, start_patrol, the pad and character presets, go_to_cover, danger_cover, retreat,
 * set_action, orbit_target, set_squadron, the rebuilds and chr_set_listening leave the offset to the handler, which
 * consumes the command whatever they answer (0: after its legacy call). The cover searches, check_cover_out_of_sight
 * and face_cover answer through their out value, set_team_orders and the unalerted team-mate through their
 * follow-label flag; the handler branches on it when the gate answered nonzero. release_cover consumes its 2 bytes
 * itself whenever it answers nonzero. The target movement and perception gates take their branch themselves. */
s32 scenarioSourceAiGraphExecuteJogToPad(struct chrdata *chr, s32 pad);
s32 scenarioSourceAiGraphExecuteWalkToPad(struct chrdata *chr, s32 pad);
s32 scenarioSourceAiGraphExecuteRunToPad(struct chrdata *chr, s32 pad);
s32 scenarioSourceAiGraphExecuteGoToPadPreset(struct chrdata *chr, s32 speed_code);
s32 scenarioSourceAiGraphExecuteFindCoverWithinDist(struct chrdata *chr, u16 criteria, s32 refdist,
		s32 *out_assigned);
s32 scenarioSourceAiGraphExecuteFindCoverOutsideDist(struct chrdata *chr, u16 criteria, s32 refdist,
		s32 *out_assigned);
s32 scenarioSourceAiGraphExecuteDangerCover(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteSetAction(struct chrdata *chr, s32 action, s32 clear_orders);
s32 scenarioSourceAiGraphExecuteSetChrPresetToUnalertedTeammate(struct chrdata *chr, s32 distance_units,
		s32 require_far, s32 *out_follow_label);
s32 scenarioSourceAiGraphExecuteOrbitTarget(struct chrdata *chr, u32 angle, s32 try_alternate, s32 speed);
s32 scenarioSourceAiGraphExecuteRebuildTeams(void);
s32 scenarioSourceAiGraphExecuteRebuildSquadrons(void);
s32 scenarioSourceAiGraphExecuteTryJogToTargetProp(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryWalkToTargetProp(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryRunToTargetProp(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteTryJogToChr(struct chrdata *chr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteTryWalkToChr(struct chrdata *chr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteTryRunToChr(struct chrdata *chr, s32 chrnum, s32 label);
s32 scenarioSourceAiGraphExecuteIfAlarmActive(s32 label);
s32 scenarioSourceAiGraphExecuteIfGasActive(s32 label);
s32 scenarioSourceAiGraphExecuteIfLosToTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 label);

#ifdef __cplusplus
}
#endif

#endif
