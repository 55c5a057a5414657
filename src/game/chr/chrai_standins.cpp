/*
 * Weak least forms of what the AI commands call of subsystems built later
 * (declared in chrai_local.h), and the graph gates of the commands whose
 * gate issues have not landed (declared in scenario_source_ai.h): every
 * such gate returns 0, so the handler performs the command itself. Each
 * goes when its owner brings the real one.
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/setup.h"
#include "game/weather.h"
#include "scenario_source_ai.h"
#include "scenario_source_ai_svc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

// [SECTION] character, weapon, vehicle and network services

QV_WEAK void chrCloak(struct chrdata *chr, s32 value) { STANDIN(); (void)value; chr->hidden |= CHRH_CLOAKED; }
QV_WEAK void chrUncloak(struct chrdata *chr, s32 value) { STANDIN(); (void)value; chr->hidden &= ~CHRH_CLOAKED; }
QV_WEAK void botSpawnAll(void) { LINK_FALLBACK(); }

// [SECTION] the gates of the scenario library, for programs that link the characters without it

QV_WEAK s32 scenarioSourceAiGraphExecuteStop(struct chrdata *chr, struct chopperobj *hovercar)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteKneel(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSurrender(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteFadeOut(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveChr(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTrySidestep(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryJumpOut(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryRunSideways(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackWalk(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackRun(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackRoll(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAttackLocked(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAttacking(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackStand(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackKneel(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackLie(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteFaceEntity(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConsiderGrenadeThrow(struct chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryModifyAttack(struct chrdata *chr, struct chopperobj *hovercar, u32 thingtype, u32 thingid, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)thingtype;
	(void)thingid;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteApplyGsetDamage(struct chrdata *basechr, s32 chrnum, s32 hitpart, struct gset *gset)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)hitpart;
	(void)gset;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDamageChr(struct chrdata *basechr, s32 attacker_chrnum, s32 victim_chrnum, s32 hitpart)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)attacker_chrnum;
	(void)victim_chrnum;
	(void)hitpart;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDropItem(struct chrdata *chr, u32 modelnum, u32 weaponnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)modelnum;
	(void)weaponnum;
	(void)label;
	return 0;
}

// [SECTION] graph gates

/* Until the graph gates of the cover commands exist, their handlers do all the work. */
QV_WEAK s32 scenarioSourceAiGraphExecuteFindCover(struct chrdata *chr, u16 criteria, s32 *out_assigned)
{
	STANDIN();
	(void)chr;
	(void)criteria;
	(void)out_assigned;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteGoToCover(struct chrdata *chr, s32 speed)
{
	STANDIN();
	(void)chr;
	(void)speed;
	return 0;
}

/* Until the graph gates of walking, patrolling, spawning and placing exist, the handlers do all the work. */
QV_WEAK s32 scenarioSourceAiGraphExecuteSetPath(struct chrdata *chr, s32 path_id)
{
	STANDIN();
	(void)chr;
	(void)path_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteStartPatrol(struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryGoToTargetProp(struct chrdata *chr, s32 speed, s32 label)
{
	STANDIN();
	(void)chr;
	(void)speed;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryGoToChr(struct chrdata *chr, s32 chrnum, s32 speed, s32 label)
{
	STANDIN();
	(void)chr;
	(void)chrnum;
	(void)speed;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSpawnChrAtPad(struct chrdata *chr, s32 body, s32 head, s32 pad, u8 *ailist,
		u32 spawnflags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)body;
	(void)head;
	(void)pad;
	(void)ailist;
	(void)spawnflags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSpawnChrAtChr(struct chrdata *chr, s32 body, s32 head, s32 chrnum, u8 *ailist,
		u32 spawnflags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)body;
	(void)head;
	(void)chrnum;
	(void)ailist;
	(void)spawnflags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrMoveToPad(struct chrdata *basechr, s32 chrnum, s32 pad, s32 mode, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)pad;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfUsingLift(struct chrdata *chr, s32 label)
{
	STANDIN();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetList(struct chrdata *basechr, s32 chrnum, s32 listid)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetReturnList(struct chrdata *basechr, struct chopperobj *hovercar, s32 chrnum, s32 listid)
{
	STANDIN();
	(void)basechr;
	(void)hovercar;
	(void)chrnum;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetShotList(struct chrdata *chr, s32 listid)
{
	STANDIN();
	(void)chr;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPunchDodgeList(struct chrdata *chr, s32 listid)
{
	STANDIN();
	(void)chr;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetShootingAtMeList(struct chrdata *chr, s32 listid)
{
	STANDIN();
	(void)chr;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetDarkRoomList(struct chrdata *chr, s32 listid)
{
	STANDIN();
	(void)chr;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPlayerDeadList(struct chrdata *chr, s32 listid)
{
	STANDIN();
	(void)chr;
	(void)listid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteReturn(struct chrdata *chr, struct chopperobj *hovercar)
{
	STANDIN();
	(void)chr;
	(void)hovercar;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePrint(struct chrdata *chr, const char *text)
{
	STANDIN();
	(void)chr;
	(void)text;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRandom(struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfRandomLessThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label)
{
	STANDIN();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfRandomGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label)
{
	STANDIN();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteNoOp(const char *opcode, s32 length)
{
	STANDIN();
	(void)opcode;
	(void)length;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetMorale(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAddMorale(struct chrdata *chr, s32 amount)
{
	STANDIN();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrAddMorale(struct chrdata *basechr, s32 chrnum, s32 amount)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSubtractMorale(struct chrdata *chr, s32 amount)
{
	STANDIN();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfMoraleLessThan(struct chrdata *chr, s32 value, s32 label)
{
	STANDIN();
	(void)chr;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(struct chrdata *chr, s32 label)
{
	STANDIN();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetAlertness(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAddAlertness(struct chrdata *chr, s32 amount)
{
	STANDIN();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrAddAlertness(struct chrdata *basechr, s32 chrnum, s32 amount)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSubtractAlertness(struct chrdata *chr, s32 amount)
{
	STANDIN();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAlertness(struct chrdata *chr, s32 value, s32 mode, s32 label)
{
	STANDIN();
	(void)chr;
	(void)value;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(struct chrdata *basechr, s32 chrnum, s32 value, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(struct chrdata *chr, s32 label)
{
	STANDIN();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetHearDistance(struct chrdata *chr, f32 hearingscale)
{
	STANDIN();
	(void)chr;
	(void)hearingscale;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetViewDistance(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetGrenadeProbability(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrNum(struct chrdata *chr, s32 chrnum)
{
	STANDIN();
	(void)chr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetMaxDamage(struct chrdata *basechr, struct chopperobj *hovercar, s32 chrnum, f32 maxdamage)
{
	STANDIN();
	(void)basechr;
	(void)hovercar;
	(void)chrnum;
	(void)maxdamage;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAddHealth(struct chrdata *chr, f32 health)
{
	STANDIN();
	(void)chr;
	(void)health;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetShield(struct chrdata *chr, f32 shield)
{
	STANDIN();
	(void)chr;
	(void)shield;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetReactionSpeed(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRecoverySpeed(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetAccuracy(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetDodgeRating(struct chrdata *chr, s32 mode, s32 value)
{
	STANDIN();
	(void)chr;
	(void)mode;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(struct chrdata *chr, s32 value)
{
	STANDIN();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetFlag(struct chrdata *chr, u32 flags, s32 bank)
{
	STANDIN();
	(void)chr;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetFlag(struct chrdata *chr, u32 flags, s32 bank)
{
	STANDIN();
	(void)chr;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHasFlag(struct chrdata *chr, u32 flags, s32 sense, s32 bank, s32 label)
{
	STANDIN();
	(void)chr;
	(void)flags;
	(void)sense;
	(void)bank;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 bank, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetStageFlag(struct chrdata *chr, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetStageFlag(struct chrdata *chr, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageFlagEq(struct chrdata *chr, u32 flags, s32 sense, s32 label)
{
	STANDIN();
	(void)chr;
	(void)flags;
	(void)sense;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrflag(struct chrdata *chr, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetChrflag(struct chrdata *chr, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHasChrflag(struct chrdata *chr, u32 flags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasChrflag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjFlag(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetObjFlag(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjHasFlag(struct chrdata *chr, s32 tag, u32 flags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjFlag2(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetObjFlag2(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjHasFlag2(struct chrdata *chr, s32 tag, u32 flags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjFlag3(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetObjFlag3(struct chrdata *chr, s32 tag, u32 flags)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjHasFlag3(struct chrdata *chr, s32 tag, u32 flags, s32 label)
{
	STANDIN();
	(void)chr;
	(void)tag;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 chrnum,
	s32 mode, s32 flags)
{
	STANDIN();
	(void)chr;
	(void)hovercar;
	(void)chrnum;
	(void)mode;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrPreset(struct chrdata *chr, s32 chrpreset)
{
	STANDIN();
	(void)chr;
	(void)chrpreset;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrTarget(struct chrdata *basechr, s32 chrnum, s32 chrpreset)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)chrpreset;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPadPreset(struct chrdata *chr, s32 pad)
{
	STANDIN();
	(void)chr;
	(void)pad;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetPadPreset(struct chrdata *basechr, s32 chrnum, s32 pad)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)pad;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrCopyPadPreset(struct chrdata *basechr, s32 srcchrnum, s32 dstchrnum)
{
	STANDIN();
	(void)basechr;
	(void)srcchrnum;
	(void)dstchrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDeleteWeapon(struct chrdata *basechr, s32 chrnum, s32 hand)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)hand;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTriggerShotList(struct chrdata *basechr, s32 chrnum, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteEnableChr(struct chrdata *basechr, s32 chrnum)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDisableChr(struct chrdata *basechr, s32 chrnum)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHuman(struct chrdata *basechr, s32 chrnum, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfZozevo(struct chrdata *basechr, s32 chrnum, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrInjuredTarget(struct chrdata *basechr, s32 chrnum, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNaturalAnim(struct chrdata *chr, s32 value, s32 label)
{
	STANDIN();
	(void)chr;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrAdjustMotionBlur(struct chrdata *basechr, s32 chrnum, s32 amount, s32 direction)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)amount;
	(void)direction;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDamageChrByAmount(struct chrdata *basechr, s32 chrnum, s32 amount, s32 mode)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)amount;
	(void)mode;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrCopyProperties(struct chrdata *basechr, s32 chrnum, s32 label)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrToggleModelPart(struct chrdata *basechr, s32 chrnum, s32 part)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)part;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(struct chrdata *basechr, s32 chrnum, s32 value)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetCloaked(struct chrdata *basechr, s32 chrnum, s32 on, s32 value)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)on;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrHudpieceVisible(struct chrdata *basechr, s32 chrnum, s32 visible)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)visible;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrEmitSparks(struct chrdata *basechr, s32 chrnum)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetDrZudedoImages(struct chrdata *basechr, s32 chrnum, s32 right, s32 left)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	(void)right;
	(void)left;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrKill(struct chrdata *basechr, s32 chrnum)
{
	STANDIN();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveReferencesToChr(struct chrdata *chr)
{
	STANDIN();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureRain(struct chrdata *chr, s32 intensity)
{
	STANDIN();
	(void)chr;
	(void)intensity;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureSnow(struct chrdata *chr, s32 intensity)
{
	STANDIN();
	(void)chr;
	(void)intensity;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRoomFlag(struct chrdata *chr, s32 room, s32 flags)
{
	STANDIN();
	(void)chr;
	(void)room;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureEnvironment(struct chrdata *chr, s32 room, s32 operation, s32 value)
{
	STANDIN();
	(void)chr;
	(void)room;
	(void)operation;
	(void)value;
	return 0;
}

/* The weather library's; programs without it have no weather. */
QV_WEAK void weatherConfigureRain(u32 intensity) { LINK_FALLBACK(); (void)intensity; }
QV_WEAK void weatherConfigureSnow(u32 intensity) { LINK_FALLBACK(); (void)intensity; }

// [SECTION] null forms for executables without the simulants' library (no character has a simulant record there)

QV_WEAK s32 botIsRespawning(struct aibot *aibot) { (void)aibot; return 0; }
QV_WEAK void botClearRespawning(struct aibot *aibot) { (void)aibot; }

// [SECTION] null forms for executables without the machines library

QV_WEAK void chopperSetMaxDamage(struct chopperobj *chopper, s32 maxdamage)
{
	(void)chopper, (void)maxdamage;
}

QV_WEAK s32 chopperStop(chopperobj *chopper)
{
	return chopper ? 1 : 0;
}

QV_WEAK s32 chopperAttack(chopperobj *chopper)
{
	return chopper ? 1 : 0;
}

QV_WEAK void chopperSetTarget(defaultobj *obj, u32 chrnum)
{
	(void)obj, (void)chrnum;
}

} // extern "C"
