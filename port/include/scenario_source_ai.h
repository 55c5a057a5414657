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

#ifdef __cplusplus
}
#endif

#endif
