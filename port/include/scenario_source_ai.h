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
s32 scenarioSourceAiGraphExecuteSetList(struct chrdata *basechr, s32 chrnum, s32 listid);
s32 scenarioSourceAiGraphExecuteSetReturnList(struct chrdata *basechr, struct chopperobj *hovercar, s32 chrnum, s32 listid);
s32 scenarioSourceAiGraphExecuteSetShotList(struct chrdata *chr, s32 listid);
s32 scenarioSourceAiGraphExecuteSetPunchDodgeList(struct chrdata *chr, s32 listid);
s32 scenarioSourceAiGraphExecuteSetShootingAtMeList(struct chrdata *chr, s32 listid);
s32 scenarioSourceAiGraphExecuteSetDarkRoomList(struct chrdata *chr, s32 listid);
s32 scenarioSourceAiGraphExecuteSetPlayerDeadList(struct chrdata *chr, s32 listid);
s32 scenarioSourceAiGraphExecuteReturn(struct chrdata *chr, struct chopperobj *hovercar);
s32 scenarioSourceAiGraphExecutePrint(struct chrdata *chr, const char *text);
s32 scenarioSourceAiGraphExecuteRandom(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteIfRandomLessThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfRandomGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteNoOp(const char *opcode, s32 length);
s32 scenarioSourceAiGraphExecuteSetMorale(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteAddMorale(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteChrAddMorale(struct chrdata *basechr, s32 chrnum, s32 amount);
s32 scenarioSourceAiGraphExecuteSubtractMorale(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteIfMoraleLessThan(struct chrdata *chr, s32 value, s32 label);
s32 scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(struct chrdata *chr, s32 label);
s32 scenarioSourceAiGraphExecuteSetAlertness(struct chrdata *chr, s32 value);
s32 scenarioSourceAiGraphExecuteAddAlertness(struct chrdata *chr, s32 amount);
s32 scenarioSourceAiGraphExecuteChrAddAlertness(struct chrdata *basechr, s32 chrnum, s32 amount);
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
s32 scenarioSourceAiGraphExecuteSetFlag(struct chrdata *chr, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteUnsetFlag(struct chrdata *chr, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteIfHasFlag(struct chrdata *chr, u32 flags, s32 sense, s32 bank, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteChrUnsetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank);
s32 scenarioSourceAiGraphExecuteIfChrHasFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank, s32 label);
s32 scenarioSourceAiGraphExecuteSetStageFlag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetStageFlag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteIfStageFlagEq(struct chrdata *chr, u32 flags, s32 sense, s32 label);
s32 scenarioSourceAiGraphExecuteSetChrflag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetChrflag(struct chrdata *chr, u32 flags);
s32 scenarioSourceAiGraphExecuteIfHasChrflag(struct chrdata *chr, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteChrUnsetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteIfChrHasChrflag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteChrSetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags);
s32 scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteSetObjFlag(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetObjFlag(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteIfObjHasFlag(struct chrdata *chr, s32 tag, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteSetObjFlag2(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetObjFlag2(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteIfObjHasFlag2(struct chrdata *chr, s32 tag, u32 flags, s32 label);
s32 scenarioSourceAiGraphExecuteSetObjFlag3(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteUnsetObjFlag3(struct chrdata *chr, s32 tag, u32 flags);
s32 scenarioSourceAiGraphExecuteIfObjHasFlag3(struct chrdata *chr, s32 tag, u32 flags, s32 label);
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
 * advances whatever they return. The spawn gates get the list the command names, looked up before the gate. */
s32 scenarioSourceAiGraphExecuteSetPath(struct chrdata *chr, s32 path_id);
s32 scenarioSourceAiGraphExecuteStartPatrol(struct chrdata *chr);
s32 scenarioSourceAiGraphExecuteTryGoToTargetProp(struct chrdata *chr, s32 speed, s32 label);
s32 scenarioSourceAiGraphExecuteTryGoToChr(struct chrdata *chr, s32 chrnum, s32 speed, s32 label);
s32 scenarioSourceAiGraphExecuteSpawnChrAtPad(struct chrdata *chr, s32 body, s32 head, s32 pad, u8 *ailist,
		u32 spawnflags, s32 label);
s32 scenarioSourceAiGraphExecuteSpawnChrAtChr(struct chrdata *chr, s32 body, s32 head, s32 chrnum, u8 *ailist,
		u32 spawnflags, s32 label);
s32 scenarioSourceAiGraphExecuteChrMoveToPad(struct chrdata *basechr, s32 chrnum, s32 pad, s32 mode, s32 label);
s32 scenarioSourceAiGraphExecuteIfUsingLift(struct chrdata *chr, s32 label);

// [SECTION] environment

/* configure_rain (0x018b) and configure_snow (0x01b6), 3 bytes: the running character, intensity byte 2. Effect
 * gates: the handler advances whatever they return. */
s32 scenarioSourceAiGraphExecuteConfigureRain(struct chrdata *chr, s32 intensity);
s32 scenarioSourceAiGraphExecuteConfigureSnow(struct chrdata *chr, s32 intensity);
/* set_room_flag (0x01d4, 6 bytes: room s16 bytes 2-3, flags bytes 4-5) and configure_environment (0x01d6, 6 bytes:
 * room s16 bytes 2-3, operation byte 4, value byte 5): the running character and those operands. Effect gates. */
s32 scenarioSourceAiGraphExecuteSetRoomFlag(struct chrdata *chr, s32 room, s32 flags);
s32 scenarioSourceAiGraphExecuteConfigureEnvironment(struct chrdata *chr, s32 room, s32 operation, s32 value);

// [SECTION] squad tactics

/* find_cover (0x0121, 5 bytes: criteria bytes 2-3, label byte 4): the running character and the criteria. A gate
 * result: when it handles the command it leaves the offset and answers through out_assigned, and the handler
 * branches on that answer. */
s32 scenarioSourceAiGraphExecuteFindCover(struct chrdata *chr, u16 criteria, s32 *out_assigned);
/* go_to_cover (0x0124, 3 bytes: speed byte 2): the running character and the speed. An effect gate: the handler
 * advances whatever it returns. */
s32 scenarioSourceAiGraphExecuteGoToCover(struct chrdata *chr, s32 speed);

#ifdef __cplusplus
}
#endif

#endif
