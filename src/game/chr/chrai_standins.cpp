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

// Gives the calls made by the AI commands a weak default, so that programs linked without the
// scenario, weather, simulant or machine libraries still link. A normal definition of the same
// symbol elsewhere in the program replaces the weak one at link time; nothing chooses between them
// at run time. The graph gates receive a command's operands, discard them and return 0, which
// leaves g_Vars.aioffset alone and the work to the handler that called. The plain services discard
// their arguments too, except chopperStop and chopperAttack, whose result tells whether a pointer
// was given.
#define QV_WEAK __attribute__((weak))

extern "C" {

// [SECTION] character, weapon, vehicle and network services

QV_WEAK void botSpawnAll(void) { LINK_FALLBACK(); }

// [SECTION] the gates of the scenario library, for programs that link the characters without it

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPlayerForceSpeed(struct chrdata *basechr, s32 chrnum, s32 speed_x, s32 speed_z)
{
	// Every graph gate in this file begins with this macro and then returns in a statement of its
	// own. The null forms of the simulant and machine services further down do without it, so a
	// gate is the pattern to copy for a new gate.
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)speed_x;
	(void)speed_z;
	// Zero means that the graph has not taken the command over, so the handler goes on and
	// performs it. Any other value would tell the handler that the work is done, and the command
	// would then have no effect in a program that runs on this fallback.
	return 0;
}

// The names have C linkage, so the linker matches a real gate to this one by name alone. If a
// parameter type were changed in one of the two definitions, the link would still succeed and the
// arguments would be misread; the shared declaration in the header is what lets the compiler
// notice.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetInvincible(struct chrdata *basechr, s32 chrnum)
{
	// The casts to void below generate no code. They mark the parameters as unused on purpose,
	// which keeps their names in the signature without a compiler warning.
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

// The label is the branch target of a conditional command. The gate does not follow it: the offset
// still points at the opcode when this returns, so the handler can read the operands with
// chraiByte and then leave through chraiBranch.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerIsInvincible(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	// For a condition, 0 does not say that the condition is false. It says that the question was
	// not answered here, and the handler still has to test it and choose between the label and the
	// next command.
	return 0;
}

// The label is passed as s32 although chraiBranch takes a u8. A label byte of 0 to 255 fits both,
// so label 200 arrives as 200; a signed byte would have turned it into -56.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfTriggerShotList(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

// The character and the chopperobj come side by side. The fallback follows neither pointer, so it
// gives the same answer when one or both are null, and the handler has to find out for itself
// which of them it can use.
QV_WEAK s32 scenarioSourceAiGraphExecuteStop(struct chrdata *chr, struct chopperobj *hovercar)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	return 0;
}

// An action gate like this has no label, so no branch hangs on the outcome. After the 0 the
// handler carries out the action and moves the offset past the command itself.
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

// The chrdata pointer and the character number are two separate arguments here. The gates just
// above take a lone pointer, so the two shapes are not interchangeable, and a call has to supply
// both values.
QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveChr(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

/* The gates of intent and status, prop presets and targets, vehicles and investigation terminals. */

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrNotTalking(s32 chrnum, s32 label)
{
	// No chrdata pointer accompanies the number here, in contrast to IfChrListening below. A gate
	// that needs the character has to find it from chrnum alone.
	LINK_FALLBACK();
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfOrders(struct chrdata *chr, s32 order, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)order;
	(void)label;
	return 0;
}

// Symbols are resolved one by one. A library may define this gate and leave IfOrders above on its
// weak form; the first question is then answered by the graph and the second by its handler.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfHasOrders(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrInSquadronDoingAction(struct chrdata *chr, s32 action, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)action;
	(void)label;
	return 0;
}

// Four s32 values stand in a row after the pointer, so the compiler accepts them in any order.
// Swapping listening with check_convtalk would not show up while the fallback is linked, because
// it discards both; the mistake would appear with the real gate.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrListening(struct chrdata *basechr, s32 chrnum, s32 listening,
		s32 check_convtalk, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)listening;
	(void)check_convtalk;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNotListening(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrInjuredTarget(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAction(struct chrdata *chr, s32 action, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)action;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrAmmoQuantityLessThan(struct chrdata *basechr, s32 chrnum, s32 ammo_type,
		s32 quantity, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)ammo_type;
	(void)quantity;
	(void)label;
	// No operand is range-checked on the way through. The numbers are dropped here, so any limit
	// on chrnum, ammo_type or quantity has to be applied by the handler before it uses them.
	return 0;
}

// Two character numbers are passed, chrnum first and target_chrnum second, followed by a switch.
// They have the same type, so the order in the call is all that keeps the one who is asked about
// apart from the one who is looked for.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrTarget(struct chrdata *basechr, s32 chrnum, s32 target_chrnum,
		s32 require_any_target, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)target_chrnum;
	(void)require_any_target;
	(void)label;
	return 0;
}

// One gate covers several tests, and comparison says which one is meant. The fallback returns 0
// for each value of it, including values that no test is assigned to, so unknown values are left
// for the handler to deal with.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfCompareChrPresetsTeam(struct chrdata *chr, s32 comparison, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)comparison;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHuman(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfZozevo(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPropPresetIsBlockingSightToTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveObjectAtPropPreset(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPropPresetHeightLessThan(struct chrdata *chr, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	(void)label;
	return 0;
}

// The number is s32 here but u32 in chopperSetTarget further down. A value of -1 passed on from
// one to the other becomes 4294967295, so a test for negative numbers has to come before that
// conversion.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 chrnum,
		s32 mode, s32 flags)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)chrnum;
	(void)mode;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPresetsTargetIsNotMyTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// The distance is an f32 between two integers. C++ converts silently in both directions, so
// exchanged arguments still compile: preset 3 and distance 250 given the wrong way round arrive as
// preset 250 and distance 3.0.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearSelf(struct chrdata *chr, s32 preset, f32 distance,
		s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)preset;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearPad(struct chrdata *chr, s32 preset, f32 distance,
		s32 padnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)preset;
	(void)distance;
	(void)padnum;
	(void)label;
	// The preset keeps its earlier value on this path. A list that branches to the label will
	// usually go on to use the preset, so the handler has to write it before it takes the branch.
	return 0;
}

// The flags are signed here, while the flag gates near the end of the file take u32. Bits 0 to 30
// read the same in both; with bit 31 set this value is negative, and shifting it right copies the
// sign bit.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfDangerousObjectNearby(struct chrdata *chr, s32 flags, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	(void)label;
	return 0;
}

// The vehicle is not looked at, so a null pointer gets the same 0 as a real one. The null test
// therefore belongs in the handler, ahead of its first access to the vehicle.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfHeliWeaponsArmed(struct chopperobj *hovercar, s32 label)
{
	LINK_FALLBACK();
	(void)hovercar;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHoverbotNextStep(struct chopperobj *hovercar, s32 comparison, s32 value,
		s32 label)
{
	LINK_FALLBACK();
	(void)hovercar;
	(void)comparison;
	(void)value;
	(void)label;
	return 0;
}

// Seven plain integers: the good tag, the bad tag, four terminals and a switch. The order alone
// tells them apart. A call with the first two exchanged compiles and gets the same 0 from here, so
// it would go unnoticed until the real gate is linked.
QV_WEAK s32 scenarioSourceAiGraphExecuteShuffleInvestigationTerminals(s32 goodtag_id, s32 badtag_id, s32 pc1_id,
		s32 pc2_id, s32 pc3_id, s32 pc4_id, s32 enabled)
{
	LINK_FALLBACK();
	(void)goodtag_id;
	(void)badtag_id;
	(void)pc1_id;
	(void)pc2_id;
	(void)pc3_id;
	(void)pc4_id;
	(void)enabled;
	return 0;
}

// The map is passed as a pointer with its element count, because the pointer alone does not carry
// a length. The fallback reads neither; a gate that does read has to keep its index from 0 to
// pad_map_count - 1, which leaves no valid index when the count is 0.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(struct chrdata *chr, s32 tag_id,
		const u16 *pad_map, s32 pad_map_count)
{
	LINK_FALLBACK();
	(void)chr;
	(void)tag_id;
	(void)pad_map;
	(void)pad_map_count;
	return 0;
}

// Arming and disarming share this gate, with armed as the switch. The 0 returned is not the new
// state of the weapons: a call with armed set to 1 gets 0 as well.
QV_WEAK s32 scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(struct chopperobj *hovercar, s32 armed)
{
	LINK_FALLBACK();
	(void)hovercar;
	(void)armed;
	return 0;
}

// A try command has two outcomes of its own, and the 0 stands for neither of them. No attempt has
// been made yet when this returns; the handler makes it and then decides about the label.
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

// The u32 pair thingtype and thingid comes in this order in the stand, kneel, lie, face and
// grenade gates alike. As both have the same type, the compiler does not notice a swapped pair, so
// a new gate of this family should keep the order.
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

// The vehicle pointer sits between chr and the thing pair, so the arguments are those of the other
// attack gates moved along by one place from the second onward.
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

// The gset is neither copied, kept nor freed here, so it still belongs to the caller and is
// unchanged when the handler goes on to apply the damage with it.
QV_WEAK s32 scenarioSourceAiGraphExecuteApplyGsetDamage(struct chrdata *basechr, s32 chrnum, s32 hitpart, struct gset *gset)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)hitpart;
	(void)gset;
	return 0;
}

// The attacker's number comes first and the victim's second. Both are s32, so a reversed call
// compiles and, with a real gate, would hurt the wrong character.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrDamageChr(struct chrdata *basechr, s32 attacker_chrnum, s32 victim_chrnum, s32 hitpart)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)attacker_chrnum;
	(void)victim_chrnum;
	(void)hitpart;
	return 0;
}

// The weapon number is u32 here and s32 in TryEquipWeapon and the inventory gates. Values from 0
// to 2147483647 agree in both types, but a negative marker such as -1 would arrive here as
// 4294967295.
QV_WEAK s32 scenarioSourceAiGraphExecuteDropItem(struct chrdata *chr, u32 modelnum, u32 weaponnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)modelnum;
	(void)weaponnum;
	(void)label;
	return 0;
}

// The mission globals, quadrant presets, pounce state, training computer and device.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectiveComplete(s32 objective_index, s32 label)
{
	LINK_FALLBACK();
	(void)objective_index;
	(void)label;
	return 0;
}

// Complete and failed are asked through two gates, and both return 0 here. That must not be read
// as an objective that is still open; its state has not been looked at.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectiveFailed(s32 objective_index, s32 label)
{
	LINK_FALLBACK();
	(void)objective_index;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAllObjectivesComplete(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDifficultyLessThan(s32 difficulty, s32 label)
{
	LINK_FALLBACK();
	(void)difficulty;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDifficultyGreaterThan(s32 difficulty, s32 label)
{
	LINK_FALLBACK();
	(void)difficulty;
	(void)label;
	return 0;
}

// The limit is a float, while the difficulty and stage gates around it take integers. Common
// 64-bit calling conventions pass the two kinds in different registers, so a definition that
// declared an s32 in this place would link by name and then read an unrelated value.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageTimerLessThan(f32 seconds, s32 label)
{
	LINK_FALLBACK();
	(void)seconds;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageTimerGreaterThan(f32 seconds, s32 label)
{
	LINK_FALLBACK();
	(void)seconds;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageIdLessThan(s32 stagenum, s32 label)
{
	LINK_FALLBACK();
	(void)stagenum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageIdGreaterThan(s32 stagenum, s32 label)
{
	LINK_FALLBACK();
	(void)stagenum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumPlayersLessThan(s32 player_count, s32 label)
{
	LINK_FALLBACK();
	(void)player_count;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfKillCountGreaterThan(s32 kill_count, s32 label)
{
	LINK_FALLBACK();
	(void)kill_count;
	(void)label;
	return 0;
}

// The direction of the test is an argument here, whereas IfKillCountGreaterThan above has it fixed
// in its name. The mode therefore has to be passed on with the count; the count by itself does not
// say which side of it is wanted.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumKnockedOutChrs(s32 count, s32 comparison_mode, s32 label)
{
	LINK_FALLBACK();
	(void)count;
	(void)comparison_mode;
	(void)label;
	return 0;
}

// The gate is given no character and no number, so a real one has to find its subject by itself.
// On this path nothing happens to anyone before the handler runs.
QV_WEAK s32 scenarioSourceAiGraphExecuteKillVarek(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfWaypointWithinQuadrant(struct chrdata *chr, s32 quadrant, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)quadrant;
	(void)label;
	return 0;
}

// This command both writes a preset and may branch. The fallback does neither, which keeps the two
// together: the handler stores the pad and chooses the branch from the same search.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetPadPresetToTargetQuadrant(struct chrdata *chr, s32 quadrant, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)quadrant;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPouncebitsEq(struct chrdata *chr, s32 pouncebits, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pouncebits;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTrainingPcHolographed(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerUsingDevice(struct chrdata *basechr, s32 chrnum, s32 devicenum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)devicenum;
	(void)label;
	return 0;
}

// [SECTION] graph gates

QV_WEAK s32 scenarioSourceAiGraphExecuteSpawnChrAtPad(struct chrdata *chr, s32 body, s32 head, s32 pad, u16 ailistid,
		u32 spawnflags, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)body;
	(void)head;
	(void)pad;
	(void)ailistid;
	(void)spawnflags;
	(void)label;
	return 0;
}

// This has the shape of the pad form above, with chrnum where that one has pad. Both are s32, so
// calling the wrong one of the two compiles, and pad 12 would be taken for character 12.
QV_WEAK s32 scenarioSourceAiGraphExecuteSpawnChrAtChr(struct chrdata *chr, s32 body, s32 head, s32 chrnum,
		u16 ailistid, u32 spawnflags, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)body;
	(void)head;
	(void)chrnum;
	(void)ailistid;
	(void)spawnflags;
	(void)label;
	return 0;
}

// The pad, the mode and the label are three s32 values in a row. Neither the position nor the room
// of the character has changed when this returns, so the handler starts from the place where the
// character stood before the command.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrMoveToPad(struct chrdata *basechr, s32 chrnum, s32 pad, s32 mode, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)pad;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfUsingLift(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)label;
	return 0;
}

// The id is a u16, the width that chraiWord returns. That helper puts the first byte high: the
// bytes 0x04 and 0x01 give 0x0401, which is 1025. What is passed is an id and not the address of a
// list, so finding the list is left to whoever performs the command.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetList(s32 target_preset, u16 list_id)
{
	LINK_FALLBACK();
	(void)target_preset;
	(void)list_id;
	return 0;
}

// The arguments are the same as for SetList, but this is a separate symbol for the list to return
// to. Calling one in place of the other compiles without a warning.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetReturnList(s32 target_preset, u16 list_id)
{
	LINK_FALLBACK();
	(void)target_preset;
	(void)list_id;
	return 0;
}

// Only the id is passed, while SetList above also gets a target preset. A real gate has to learn
// from elsewhere whose list is to be set.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetShotList(u16 list_id)
{
	LINK_FALLBACK();
	(void)list_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPunchDodgeList(u16 list_id)
{
	LINK_FALLBACK();
	(void)list_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetShootingAtMeList(u16 list_id)
{
	LINK_FALLBACK();
	(void)list_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetDarkRoomList(u16 list_id)
{
	LINK_FALLBACK();
	(void)list_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPlayerDeadList(u16 list_id)
{
	LINK_FALLBACK();
	(void)list_id;
	return 0;
}

// Nothing is restored here. The running list and the offset in g_Vars are the same after the call
// as before it, so the handler still sees the command that it was called for and can make the
// switch itself.
QV_WEAK s32 scenarioSourceAiGraphExecuteReturnList(void)
{
	LINK_FALLBACK();
	return 0;
}

// The gate is handed no text. Print commands carry theirs inside the list, as the built-in list 0
// does with its characters and closing zero byte, so the handler can still read it from the
// running list after this returns.
QV_WEAK s32 scenarioSourceAiGraphExecutePrint(void)
{
	LINK_FALLBACK();
	return 0;
}

// No number is drawn here and chr is not written. The gate therefore does not advance a random
// sequence, and the handler's draw is the first one made for this command.
QV_WEAK s32 scenarioSourceAiGraphExecuteRandom(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfRandomLessThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfRandomGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

// Here opcode is a string and not the opcode byte, and length is a signed count. The fallback does
// not step over the command; the handler still has to do so, with a length as chraiNext takes it.
QV_WEAK s32 scenarioSourceAiGraphExecuteNoOp(const char *opcode, s32 length)
{
	LINK_FALLBACK();
	(void)opcode;
	(void)length;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetMorale(struct chrdata *chr, s32 value)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAddMorale(struct chrdata *chr, s32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

// The amount comes before the character number here, while DamageChrByAmount takes the number
// first. With both as s32, adding 10 to character 3 must be written as 10, 3; written as 3, 10 it
// compiles and adds 3 to character 10.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrAddMorale(struct chrdata *basechr, s32 amount, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)amount;
	(void)chrnum;
	return 0;
}

// Adding and subtracting have a gate each, so the direction lies in the choice of the gate and not
// in the sign of amount. Nothing is clamped here: keeping the result within the range of the field
// is left to the handler.
QV_WEAK s32 scenarioSourceAiGraphExecuteSubtractMorale(struct chrdata *chr, s32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfMoraleLessThan(struct chrdata *chr, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	(void)label;
	return 0;
}

// There is no value to compare with in the arguments, unlike IfMoraleLessThan above. The other
// side of the comparison has to come from the character or from a draw made where the test is
// done.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetAlertness(struct chrdata *chr, s32 value)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAddAlertness(struct chrdata *chr, s32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrAddAlertness(struct chrdata *basechr, s32 amount, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)amount;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSubtractAlertness(struct chrdata *chr, s32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAlertness(struct chrdata *chr, s32 value, s32 mode, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	(void)mode;
	(void)label;
	return 0;
}

// Here chrnum comes before value, whereas ChrAddAlertness above takes the amount before chrnum.
// The arguments cannot be copied from one call to the other without exchanging them.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(struct chrdata *basechr, s32 chrnum, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetHearDistance(struct chrdata *chr, f32 hearingscale)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hearingscale;
	return 0;
}

// The distance is an integer, while the hearing scale in the gate above is a float. A fraction
// passed here is cut off in the conversion: 2.5 arrives as 2.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetViewDistance(struct chrdata *chr, s32 value)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetGrenadeProbability(struct chrdata *chr, s32 value)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrNum(struct chrdata *chr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrnum;
	return 0;
}

// The limit is an f32 here, but chopperSetMaxDamage further down takes an s32. Whoever hands the
// value on to a vehicle loses the fraction, so 12.7 becomes 12.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetMaxDamage(struct chrdata *basechr, struct chopperobj *hovercar, s32 chrnum, f32 maxdamage)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)hovercar;
	(void)chrnum;
	(void)maxdamage;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDeleteWeapon(struct chrdata *basechr, s32 chrnum, s32 hand)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)hand;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteEnableChr(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	return 0;
}

// Enabling and disabling are two symbols. If a library defined just one of them, one direction
// would be carried out by the graph and the other by the handler, so the two implementations would
// have to agree on what a disabled character is.
QV_WEAK s32 scenarioSourceAiGraphExecuteDisableChr(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNaturalAnim(struct chrdata *chr, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrAdjustMotionBlur(struct chrdata *basechr, s32 chrnum, s32 amount, s32 direction)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)amount;
	(void)direction;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDamageChrByAmount(struct chrdata *basechr, s32 chrnum, s32 amount, s32 mode)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)amount;
	(void)mode;
	// Damage adds up, so the return value has to match what was done. If a gate took off 8 and
	// still returned 0, the handler would apply the command again and the character would lose 16.
	// The fallback touches nothing, which makes its 0 correct.
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrCopyProperties(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

// A toggle undoes itself when it is done twice: a visible part would be hidden and then shown
// again. The gate leaves the part alone and returns 0, so the handler's flip is the one that
// counts.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrToggleModelPart(struct chrdata *basechr, s32 chrnum, s32 part)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)part;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(struct chrdata *basechr, s32 chrnum, s32 value)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	return 0;
}

// One gate serves both directions through on, while the services in the header are two functions,
// chrCloak and chrUncloak, which both take the value. The handler has to turn on into the choice
// of the function.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetCloaked(struct chrdata *basechr, s32 chrnum, s32 on, s32 value)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)on;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrHudpieceVisible(struct chrdata *basechr, s32 chrnum, s32 visible)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)visible;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrEmitSparks(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

// The right image comes before the left one. Both are s32, so a call in the more usual
// left-to-right order compiles and exchanges the two sides.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetDrZudedoImages(struct chrdata *basechr, s32 chrnum, s32 right, s32 left)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)right;
	(void)left;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrKill(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveReferencesToChr(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

// The weather, sky and room gates, for programs that link the characters without the scenario library.
QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureRain(u32 intensity)
{
	LINK_FALLBACK();
	(void)intensity;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureSnow(u32 intensity)
{
	LINK_FALLBACK();
	(void)intensity;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRoomFlag(s32 roomnum, s32 flag)
{
	LINK_FALLBACK();
	(void)roomnum;
	(void)flag;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteConfigureEnvironment(s32 roomnum, s32 command, s32 value)
{
	LINK_FALLBACK();
	(void)roomnum;
	(void)command;
	(void)value;
	return 0;
}

/* The weather library's; programs without it have no weather. */
QV_WEAK void weatherConfigureRain(u32 intensity) { LINK_FALLBACK(); (void)intensity; }
// This is a service and not a gate, so it has no result to fall back on. Where both the snow gate
// above and this function are the linked forms, the intensity passes through the two of them and
// is kept by neither.
QV_WEAK void weatherConfigureSnow(u32 intensity) { LINK_FALLBACK(); (void)intensity; }

// [SECTION] null forms for executables without the simulants' library (no character has a simulant record there)

QV_WEAK s32 botIsRespawning(struct aibot *aibot) { (void)aibot; return 0; }
// botIsRespawning above answers 0 for each simulant, so there is no flag for this one to clear.
// The two belong together: a real flag test with this empty clearing would leave the flag set
// after a list had seen it. Neither of them follows the pointer, so null is accepted.
QV_WEAK void botClearRespawning(struct aibot *aibot) { (void)aibot; }

// [SECTION] null forms for executables without the machines library

QV_WEAK void chopperSetMaxDamage(struct chopperobj *chopper, s32 maxdamage)
{
	(void)chopper, (void)maxdamage;
}

// Unlike the graph gates, where 0 hands the work back, the result here tells the caller whether
// there was a chopper to stop. The chopper itself is not changed.
QV_WEAK s32 chopperStop(chopperobj *chopper)
{
	// A given vehicle yields 1 and null yields 0, so null is the only case that a caller sees as a
	// failure. A caller that branches on the result behaves as if the order had been accepted.
	return chopper ? 1 : 0;
}

// This follows the same rule as chopperStop: 1 for a vehicle, 0 for null, and no attack is begun.
// A list that waits for an effect of the attack will not see one from this form.
QV_WEAK s32 chopperAttack(chopperobj *chopper)
{
	return chopper ? 1 : 0;
}

// The object is a defaultobj and not a chopperobj, unlike in the two functions above, and the
// number is unsigned. Nothing is stored, so a target that is read back later is still the earlier
// one.
QV_WEAK void chopperSetTarget(defaultobj *obj, u32 chrnum)
{
	(void)obj, (void)chrnum;
}

// [SECTION] graph gates of the character actions, conditions and the world

/* Until the graph gates of these commands exist, their handlers do all the work. */
QV_WEAK s32 scenarioSourceAiGraphExecuteIfIdle(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// The gate does not consult chrIsStopped. A 0 from here and a 0 from that function mean different
// things: the first that the command was not handled, the second that the character's action has
// not come to rest.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfStopped(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCanSeeTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// Whether chrnum names a living character, a dead one or none is not looked into, and the result
// is 0 in each case. A number that finds nobody has to be dealt with by the handler before it
// reads the character.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrDead(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrDeathAnimationFinished(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrKnockedOut(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfLosToChr(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetAimingAtMe(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNearMiss(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSeesSuspiciousItem(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNeverBeenOnScreen(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfOnScreen(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrInOnScreenRoom(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfRoomIsOnScreen(struct chrdata *chr, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetInFovLeft(struct chrdata *chr, s32 angle, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetOutOfFovLeft(struct chrdata *chr, s32 angle, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)label;
	return 0;
}

// The angle is an integer and is not converted here, so its unit and scale are a matter for the
// code that makes the test. The gate for the opposite question, IfTargetOutOfFov below, gets the
// angle in the same form and returns the same 0.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetInFov(struct chrdata *chr, s32 angle, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetOutOfFov(struct chrdata *chr, s32 angle, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)label;
	return 0;
}

// The selector and the mode fold several view tests into one gate, with four s32 values in a row.
// A new kind of test needs a new value there and no new symbol, but both the handler and a real
// gate then have to know that value.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfCheckFovWithTarget(struct chrdata *chr, s32 angle, s32 selector, s32 mode, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)selector;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumArghsLessThan(struct chrdata *chr, s32 count, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)count;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumArghsGreaterThan(struct chrdata *chr, s32 count, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)count;
	(void)label;
	return 0;
}

// The count is the only number passed on. How near somebody must be to count as close is not an
// argument, so that limit has to be fixed where the test is done, and the less-than and
// greater-than forms need the same one.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumCloseArghsLessThan(struct chrdata *chr, s32 count, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)count;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumCloseArghsGreaterThan(struct chrdata *chr, s32 count, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)count;
	(void)label;
	return 0;
}

// The operand readers chraiByte, chraiWord and chraiLong return integers, so a caller that uses
// them has already converted the value when it arrives here as a float. A gate that scaled it once
// more would compare with the wrong health.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHealthGreaterThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHealthLessThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrShieldLessThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrShieldGreaterThan(struct chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfInjured(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfShieldDamaged(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToTargetLessThan(struct chrdata *chr, f32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToTargetGreaterThan(struct chrdata *chr, f32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadLessThan(struct chrdata *basechr, s32 chrnum, f32 distance, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)distance;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadGreaterThan(struct chrdata *basechr, s32 chrnum, f32 distance, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)distance;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrSameFloorDistanceToPadLessThan(struct chrdata *basechr, s32 chrnum, f32 distance, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)distance;
	(void)pad;
	(void)label;
	return 0;
}

// The distance comes before the character number here, but after it in the pad distance gates
// above. The types convert silently, so arguments copied from there compile: character 5 and
// distance 300 would be read as distance 5.0 and character 300.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToChrLessThan(struct chrdata *chr, f32 distance, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToChrGreaterThan(struct chrdata *chr, f32 distance, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfAnyChrNearSelf(struct chrdata *chr, f32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadLessThan(struct chrdata *chr, f32 distance, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadGreaterThan(struct chrdata *chr, f32 distance, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)pad;
	(void)label;
	return 0;
}

// [SECTION] graph gates of the timers, messages, speech, quips, squads, targets and detection

/* Until the graph gates of these commands exist, their handlers do all the work. */

QV_WEAK s32 scenarioSourceAiGraphExecuteRestartTimer(struct chrdata *chr, struct chopperobj *hovercar)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	return 0;
}

// The restart gate and the two timer comparisons below can be given a vehicle; reset, pause and
// resume get a character alone. A real gate for these three has no vehicle timer to act on.
QV_WEAK s32 scenarioSourceAiGraphExecuteResetTimer(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePauseTimer(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteResumeTimer(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTimerStopped(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// The name compares the timer with a random number, but no number is passed. Nothing is drawn
// here, so the handler reads the timer and the random value itself, at the same moment in the run.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfTimerGreaterThanRandom(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTimerLessThan(struct chrdata *chr, struct chopperobj *hovercar, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTimerGreaterThan(struct chrdata *chr, struct chopperobj *hovercar, f32 value, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)value;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteShowCountdownTimer(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteHideCountdownTimer(void)
{
	LINK_FALLBACK();
	return 0;
}

// The value, the running state and the display of the countdown have gates of their own. Setting
// the seconds is therefore not a request to start the clock or to show it, and a list that wants
// all three has to run three commands.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetCountdownTimerValue(f32 seconds)
{
	LINK_FALLBACK();
	(void)seconds;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteStopCountdownTimer(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteStartCountdownTimer(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCountdownTimerStopped(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCountdownTimerLessThan(f32 seconds, s32 label)
{
	LINK_FALLBACK();
	(void)seconds;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCountdownTimerGreaterThan(f32 seconds, s32 label)
{
	LINK_FALLBACK();
	(void)seconds;
	(void)label;
	return 0;
}

// The list id is an s32 here, while the two spawn gates above take a u16. An id of -1 stays
// negative in this gate, but would become 65535 in theirs.
QV_WEAK s32 scenarioSourceAiGraphExecuteDuplicateChr(struct chrdata *basechr, s32 chrnum, s32 ailistid, u32 spawnflags,
		s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)ailistid;
	(void)spawnflags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteShowHudmsg(struct chrdata *basechr, s32 chrnum, s32 textid)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)textid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteShowHudmsgTopMiddle(struct chrdata *basechr, s32 chrnum, s32 textid, s32 colour)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)textid;
	(void)colour;
	return 0;
}

// The text id comes last here, after the mode and the colour. The top-middle form above has the
// text id before the colour, so its last two arguments must be exchanged when a call is changed
// from one form to the other.
QV_WEAK s32 scenarioSourceAiGraphExecuteShowHudmsgMiddle(struct chrdata *chr, s32 mode, s32 colour, s32 textid)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)mode;
	(void)colour;
	(void)textid;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSpeak(struct chrdata *basechr, s32 chrnum, s32 textid, s32 soundid, s32 channel,
		s32 colour)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)textid;
	(void)soundid;
	(void)channel;
	(void)colour;
	// No text has been shown, no sound started and no channel taken at this point. The handler
	// still has to do every part of the line, and it can make its own choice of the channel.
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlaySound(struct chrdata *chr, s32 soundid, s32 channel)
{
	LINK_FALLBACK();
	(void)chr;
	(void)soundid;
	(void)channel;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAssignSound(struct chrdata *chr, s32 soundid, s32 channel)
{
	LINK_FALLBACK();
	(void)chr;
	(void)soundid;
	(void)channel;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAudioMuteChannel(struct chrdata *chr, s32 channel)
{
	LINK_FALLBACK();
	(void)chr;
	(void)channel;
	return 0;
}

// Eight integers follow the pointer, the longest such row in this file. The order of the call is
// the only protection against a mix-up, for instance between probability and soundgap, which stand
// next to each other.
QV_WEAK s32 scenarioSourceAiGraphExecuteSayQuip(struct chrdata *chr, s32 chrnum, s32 row, s32 probability, s32 soundgap,
		s32 nearbymode, s32 quipflags, s32 textindex, s32 colour)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrnum;
	(void)row;
	(void)probability;
	(void)soundgap;
	(void)nearbymode;
	(void)quipflags;
	(void)textindex;
	(void)colour;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTrue(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	// Even the condition that is named for being true returns 0, which shows the convention at its
	// plainest: the gate did not act, and the handler still has to take the branch.
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSoundTimer(struct chrdata *chr, s32 value, s32 mode, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)value;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSayCiStaffQuip(struct chrdata *chr, s32 kind, s32 channel)
{
	LINK_FALLBACK();
	(void)chr;
	(void)kind;
	(void)channel;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetTeam(struct chrdata *basechr, s32 chrnum, s32 team)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)team;
	return 0;
}

// This gate and IfSafetyLessThan below have the same arguments and differ by one digit in the
// name. They are separate symbols, so each is replaced on its own, and a handler that calls the
// wrong one still compiles.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfSafety2LessThan(struct chrdata *chr, s32 threshold, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)threshold;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSafetyLessThan(struct chrdata *chr, s32 threshold, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)threshold;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIncreaseSquadronAlertness(struct chrdata *chr, s32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSquadronIsDead(struct chrdata *chr, s32 squadron, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)squadron;
	(void)label;
	return 0;
}

// The count precedes the squadron. A test for more than 2 members in squadron 5 is written 2, 5;
// the reverse compiles and asks about squadron 2.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfNumChrsInSquadronGreaterThan(struct chrdata *chr, s32 count, s32 squadron,
		s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)count;
	(void)squadron;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteAvoid(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDetectEnemyOnSameFloor(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// The limit is an integer here, while the gates that compare distances to targets and pads mostly
// take an f32. No scaling is done on it, so the number should not be compared with one of those
// distances as it stands.
QV_WEAK s32 scenarioSourceAiGraphExecuteDetectEnemy(struct chrdata *chr, s32 maxdist_raw, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)maxdist_raw;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetMovingSlowly(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetMovingCloser(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetMovingAway(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasNoGun(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDoGunCommand(struct chrdata *chr, s32 mode, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToGunLessThan(struct chrdata *chr, f32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRecoverGun(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePunchOrKick(struct chrdata *chr, s32 reverse, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)reverse;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetIsPlayer(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryAttackAmount(struct chrdata *chr, s32 arg0, s32 arg1)
{
	LINK_FALLBACK();
	(void)chr;
	(void)arg0;
	(void)arg1;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetTargetToEyespyIfInSight(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteMiniZozevoTryPounce(struct chrdata *chr, s32 arg1, s32 arg2, s32 arg3, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)arg1;
	(void)arg2;
	(void)arg3;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRoomToSearch(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDoPresetAnimation(struct chrdata *chr, s32 preset)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)preset;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetYDifferenceLessThan(struct chrdata *chr, s32 threshold, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)threshold;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrRepositionValid(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)label;
	return 0;
}

// The direction is an argument here: greater_than chooses between the two tests which
// IfDistanceToTargetLessThan and IfDistanceToTargetGreaterThan above spread over two symbols. The
// fallback returns 0 for both directions.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfDistanceToTarget2(struct chrdata *chr, f32 distance, s32 greater_than, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)distance;
	(void)greater_than;
	(void)label;
	return 0;
}

// [SECTION] graph gates of the objects, doors, items, weapons and hats

QV_WEAK s32 scenarioSourceAiGraphExecuteOpenDoor(s32 tag_id)
{
	// The door is named by its tag number and not by a pointer. The fallback does not look it up,
	// so a tag that belongs to no object, or to something other than a door, gets 0 as well and is
	// left for the handler to sort out.
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteCloseDoor(s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDoorState(s32 tag_id, u32 states, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)states;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectIsDoor(s32 tag_id, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)label;
	return 0;
}

// Lock, unlock and the locked test take the same u32 bits, so a lock set with one pattern can be
// cleared and tested with the same pattern. Here the bits are dropped and the lock state of the
// door stays as it was.
QV_WEAK s32 scenarioSourceAiGraphExecuteLockDoor(s32 tag_id, u32 bits)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)bits;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnlockDoor(s32 tag_id, u32 bits)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)bits;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfDoorLocked(s32 tag_id, u32 bits, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)bits;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryEquipWeapon(u32 model, s32 weaponnum, u32 flags, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)model;
	(void)weaponnum;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryEquipHat(u32 modelnum, u32 flags, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)modelnum;
	(void)flags;
	(void)label;
	return 0;
}

// [SECTION] graph gates of the sounds and music

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjectSoundPlaying(s8 channel, s32 tag_id, u16 volchangetimer60)
{
	// The channel is an s8. A list byte of 0xff, which chraiByte returns as 255, arrives as -1,
	// and 200 arrives as -56, so channel numbers above 127 cannot be passed through this type.
	LINK_FALLBACK();
	(void)channel;
	(void)tag_id;
	(void)volchangetimer60;
	return 0;
}

// Both numbers are s16, while chraiWord returns a u16. Words up to 0x7fff keep their value; 0xffff
// arrives as -1 and 0x8000 as -32768.
QV_WEAK s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromPad(s16 padnum, s16 sound)
{
	LINK_FALLBACK();
	(void)padnum;
	(void)sound;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjectSoundVolume(s8 channel, s16 volume, u16 volchangetimer60)
{
	LINK_FALLBACK();
	(void)channel;
	(void)volume;
	(void)volchangetimer60;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjectSoundVolumeByDistance(s8 channel, f32 playerdist, u16 volchangetimer60)
{
	LINK_FALLBACK();
	(void)channel;
	(void)playerdist;
	(void)volchangetimer60;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectSoundVolumeLessThan(s8 channel, s16 value, s32 label)
{
	LINK_FALLBACK();
	(void)channel;
	(void)value;
	(void)label;
	return 0;
}

// The shorter time is expected before the longer one, and the order is not checked here. A pair
// such as 30, 10 is dropped like any other, so code that picks a length between the two has to
// cope with it.
QV_WEAK s32 scenarioSourceAiGraphExecutePlayXTrack(s32 reason, s32 minsecs, s32 maxsecs)
{
	LINK_FALLBACK();
	(void)reason;
	(void)minsecs;
	(void)maxsecs;
	return 0;
}

// The reason is passed to the stop as well as to the start, so that a stop can be matched with the
// start that gave the same reason. The fallback keeps no record of either.
QV_WEAK s32 scenarioSourceAiGraphExecuteStopXTrack(s32 reason)
{
	LINK_FALLBACK();
	(void)reason;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChannelFree(s8 channel, s32 label)
{
	LINK_FALLBACK();
	(void)channel;
	(void)label;
	// This does not report the channel as busy. The handler still has to look at the channel, and
	// it may find it free.
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayTrackIsolated(s32 tracknum)
{
	LINK_FALLBACK();
	(void)tracknum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayDefaultTracks(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromObject(s8 channel, s32 tag_id, u16 volchangetimer60, u16 dist2, u16 dist3)
{
	LINK_FALLBACK();
	(void)channel;
	(void)tag_id;
	(void)volchangetimer60;
	(void)dist2;
	(void)dist3;
	return 0;
}

// entity_is_chr says how entity_id is to be read. The number 7 can be both the number of a
// character and the tag of an object, so the flag has to be checked before the id is looked up.
QV_WEAK s32 scenarioSourceAiGraphExecutePlaySoundFromEntity(s8 channel, s32 entity_id, u16 volchangetimer60, u16 dist2, u16 dist3, s32 entity_is_chr)
{
	LINK_FALLBACK();
	(void)channel;
	(void)entity_id;
	(void)volchangetimer60;
	(void)dist2;
	(void)dist3;
	(void)entity_is_chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayCutsceneTrack(s32 tracknum)
{
	LINK_FALLBACK();
	(void)tracknum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteStopCutsceneTrack(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayTemporaryTrack(s32 tracknum)
{
	LINK_FALLBACK();
	(void)tracknum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteStopAmbientTrack(void)
{
	LINK_FALLBACK();
	return 0;
}

// Channel and volume are s32 here, but s8 and s16 in the object sound gates above. A volume of
// 40000 stays 40000 in this call, whereas in an s16 it would become -25536.
QV_WEAK s32 scenarioSourceAiGraphExecutePlaySoundFromProp(s32 channel, s16 audio_id, s32 volume, s32 tag_id, s16 type, u16 flags)
{
	LINK_FALLBACK();
	(void)channel;
	(void)audio_id;
	(void)volume;
	(void)tag_id;
	(void)type;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayTemporaryPrimaryTrack(s32 tracknum)
{
	LINK_FALLBACK();
	(void)tracknum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfMusicEventQueueIsEmpty(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

// [SECTION] graph gates of the cutscenes, fades and the title

QV_WEAK s32 scenarioSourceAiGraphExecuteEndCutscene(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecutePlayerFadeIn(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	return 0;
}

// Fading out takes no arguments, while fading in above names a character. The two are not mirror
// images: this one gives a real gate no single player to choose.
QV_WEAK s32 scenarioSourceAiGraphExecutePlayersFadeOut(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfColourFadeComplete(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetCameraAnimation(s32 anim_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)anim_id;
	return 0;
}

// The animation comes first and the object second. As speed_divisor is named as a divisor, code
// that divides by it has to keep 0 away; nothing on this path does that.
QV_WEAK s32 scenarioSourceAiGraphExecuteObjectDoAnimation(s32 anim_id, s32 tag_id, s32 speed_divisor, s32 startframe)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)anim_id;
	(void)tag_id;
	(void)speed_divisor;
	(void)startframe;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfInCutscene(s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)label;
	return 0;
}

// No input is read or used up here. A press that lasts for a single tick is therefore still there
// when the handler makes its own test right after this call.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfCutsceneButtonPressed(s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteReorientForCutsceneStop(s32 mode)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)mode;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTitleInitMode(s32 mode)
{
	LINK_FALLBACK();
	(void)mode;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryExitTitle(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetCutsceneWeapon(struct chrdata *basechr, s32 chrnum, s32 weaponnum, s32 fallback_weaponnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)weaponnum;
	(void)fallback_weaponnum;
	return 0;
}

// The colour is a u32, so a value with its top bit set stays positive: 0xff000000 is 4278190080.
// Shifting it right to take out the top byte then brings in zeros and gives 255, not -1 as it
// would with a signed type.
QV_WEAK s32 scenarioSourceAiGraphExecuteFadeScreen(u32 color, s32 num_frames)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)color;
	(void)num_frames;
	return 0;
}

// This asks about the screen fade, which belongs to no character. IfColourFadeComplete above is
// the test with a character number, so a list has to use the one that matches the command that
// began the fade.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfFadeComplete(s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetFiringInCutscene(struct chrdata *basechr, s32 chrnum, s32 firing)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)firing;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteShowCutsceneChrs(s32 show)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)show;
	return 0;
}

// [SECTION] graph gates of the players

QV_WEAK s32 scenarioSourceAiGraphExecuteWarpMirToPad(s32 pad_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)pad_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRevokeControl(struct chrdata *basechr, s32 chrnum, s32 flags)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

// Revoking above carries flags, granting does not. This call cannot say which part of the control
// to give back, so a real gate has to treat it as a grant of the whole.
QV_WEAK s32 scenarioSourceAiGraphExecuteGrantControl(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDrawWeapon(struct chrdata *basechr, s32 chrnum, s32 weaponnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)weaponnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDrawWeaponInCutscene(struct chrdata *basechr, s32 chrnum, s32 weaponnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)weaponnum;
	return 0;
}

// The two heights and the two angles are not neighbours: height1 is second and height2 fifth,
// rotangle third and posangle sixth, with the pad between them. All six are s32, so this order has
// to be followed to the letter.
QV_WEAK s32 scenarioSourceAiGraphExecutePrepareWarpOrbit(s32 range, s32 height1, s32 rotangle, s32 padnum, s32 height2, s32 posangle)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)range;
	(void)height1;
	(void)rotangle;
	(void)padnum;
	(void)height2;
	(void)posangle;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteBeginWarpLatch(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

// This asks about a latch that BeginWarpLatch above started. Both gates should come from the same
// side: if the graph began the latch and the handler tested it, the test could be looking at a
// state that was never set.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfWarpLatchComplete(s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrExplosions(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerUsingCmpOrAr34(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

// After the character come five s32 values: the pad, two speeds, lookup and a distance. The walk
// is not begun here, so IfPlayerAutoWalkFinished below has nothing to report until the handler has
// started it.
QV_WEAK s32 scenarioSourceAiGraphExecutePlayerAutoWalk(struct chrdata *basechr, s32 chrnum, s32 pad_id, s32 walkspeed, s32 turnspeed, s32 lookup, s32 dist)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)pad_id;
	(void)walkspeed;
	(void)turnspeed;
	(void)lookup;
	(void)dist;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerAutoWalkFinished(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerLookingAtObject(struct chrdata *basechr, s32 chrnum, s32 tag_id, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)tag_id;
	(void)label;
	return 0;
}

// Releasing takes no arguments, while ChrGrabObject below names both a character and an object.
// What is to be let go has to be worked out from the state of the player and is not told here.
QV_WEAK s32 scenarioSourceAiGraphExecuteReleaseObject(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteClearInventory(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrGrabObject(struct chrdata *basechr, s32 chrnum, s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)tag_id;
	return 0;
}

// Two toggles in a row cancel each other. Returning 0 without a change matters here as it does for
// the model parts: a gate that switched the player and then returned 0 would have the handler
// switch back.
QV_WEAK s32 scenarioSourceAiGraphExecuteToggleP1P2(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetP1P2(struct chrdata *basechr, s32 chrnum, s32 target_chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)target_chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPassiveMode(s32 enable)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)enable;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRemoveWeaponFromInventory(s32 weaponnum)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)weaponnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCoopMode(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteWarpMirToTag(s32 tag_id, s32 arg0, s32 arg1)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)arg0;
	(void)arg1;
	return 0;
}

// Beginning and ending share one gate, and no separate argument tells them apart. The choice has
// to come from pad_id or from the state that the character is in.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrBeginOrEndTeleport(struct chrdata *basechr, s32 chrnum, s32 pad_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)pad_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrTeleportFullWhite(struct chrdata *basechr, s32 chrnum, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)basechr;
	(void)chrnum;
	(void)label;
	return 0;
}

// The test is for a distance below a limit, yet no limit is passed. It has to be known where the
// test is made, by the handler on this path.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfPlayerChrPortalDistanceLessThan(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)label;
	return 0;
}

// [SECTION] graph gates of the objectives, progress and puzzles

QV_WEAK s32 scenarioSourceAiGraphExecuteEndLevel(struct chrdata *chr)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetSavefileFlag(u32 flag)
{
	LINK_FALLBACK();
	(void)flag;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetSavefileFlag(u32 flag)
{
	LINK_FALLBACK();
	(void)flag;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsSet(u32 flag, s32 label)
{
	LINK_FALLBACK();
	(void)flag;
	(void)label;
	return 0;
}

// For a single flag, exactly one of the two questions, set or unset, has the answer yes, yet both
// gates return 0. That is why the result cannot be the answer: a handler that took it for one
// would find the flag neither set nor unset.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsUnset(u32 flag, s32 label)
{
	LINK_FALLBACK();
	(void)flag;
	(void)label;
	return 0;
}

// The gate gets a pointer to the command's bytes without a length. A gate that reads them has to
// stay within the length of this command; const keeps it from changing the list. The fallback does
// not read them.
QV_WEAK s32 scenarioSourceAiGraphExecuteShuffleRuinsPillars(const u8 *cmd)
{
	LINK_FALLBACK();
	(void)cmd;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteShufflePelagicSwitches(void)
{
	LINK_FALLBACK();
	return 0;
}

// [SECTION] graph gates of the environment: lights, sky, glass, wind and portals

QV_WEAK s32 scenarioSourceAiGraphExecuteSwitchToAltSky(void)
{
	LINK_FALLBACK(); // built in the scenario library
	return 0;
}

// The operation decides what arg0 to arg2 stand for, which is why their names say no more. They
// can be checked only once the operation is known, so no check is made on this path.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetLights(struct chrdata *chr, s32 room, s32 operation, s32 arg0, s32 arg1, s32 arg2)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)room;
	(void)operation;
	(void)arg0;
	(void)arg1;
	(void)arg2;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetTintedGlassEnabled(s32 enable)
{
	LINK_FALLBACK();
	(void)enable;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetWindSpeed(s32 speed)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)speed;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPortalFlag(s32 portal, s32 flags)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)portal;
	(void)flags;
	return 0;
}

// [SECTION] graph gates of the objects, lifts and vehicles

QV_WEAK s32 scenarioSourceAiGraphExecuteHovercarBeginPath(s32 path_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)path_id;
	return 0;
}

// The vehicle is not an argument, in contrast to gates such as IfHoverbotNextStep, which get a
// pointer to it. A real gate has to find the vehicle that runs the list. The speed stays as it is
// until the handler sets it.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetVehicleSpeed(s32 speed, s32 time60)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)speed;
	(void)time60;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRotorSpeed(s32 speed, s32 time60)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)speed;
	(void)time60;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjImage(s32 tag_id, s32 slot, s32 image)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)slot;
	(void)image;
	return 0;
}

// This takes the same single tag as OpenDoor above but is a symbol of its own. A call to the wrong
// one of the two compiles, so check the name against the command when wiring a handler.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetDoorOpen(s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjInRoom(struct chrdata *chr, s32 tag_id, s32 room, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)chr;
	(void)tag_id;
	(void)room;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteEnableObj(s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDisableObj(s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteHovercopterFireRocket(s32 side)
{
	LINK_FALLBACK();
	(void)side;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfY(struct chrdata *basechr, s32 chrnum, s32 height, s32 mode, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)height;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfLiftStationary(s32 tag_id, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteLiftGoToStop(s32 tag_id, s32 stop)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)stop;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfLiftAtStop(s32 tag_id, s32 stop, s32 label)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)tag_id;
	(void)stop;
	(void)label;
	return 0;
}

// The lift number comes first and the object tag second, while the two stop gates above begin with
// the tag. Both are s32, so the difference is easy to overlook when a call is copied.
QV_WEAK s32 scenarioSourceAiGraphExecuteActivateLift(s32 liftnum, s32 tag_id)
{
	LINK_FALLBACK(); // built in the scenario library
	(void)liftnum;
	(void)tag_id;
	return 0;
}

// The distance is an s32 in this gate, whereas the pad distance gates for characters take an f32.
// A float passed here loses its fraction: 99.9 arrives as 99.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectDistanceToPadLessThan(struct chrdata *chr, s32 tag_id, s32 distance, s32 pad_id, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)tag_id;
	(void)distance;
	(void)pad_id;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjHealthLessThan(s32 tag_id, s32 value, s32 label)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)value;
	(void)label;
	return 0;
}

// Object health is an integer here, while AddHealth for characters further down takes a float. A
// set value replaces the old one, and the object keeps its old health until the handler writes the
// new one.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjHealth(s32 tag_id, s32 value)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetAutogunTargetTeam(s32 tag_id, s32 team)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)team;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteObjSetModelPartVisible(s32 tag_id, s32 part, s32 visible)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)part;
	(void)visible;
	return 0;
}

// [SECTION] the gates of pads, paths, cover and squads, target movement, perception and alarm, for programs that
// link the characters without the scenario library
QV_WEAK s32 scenarioSourceAiGraphExecuteJogToPad(struct chrdata *chr, s32 pad)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteWalkToPad(struct chrdata *chr, s32 pad)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRunToPad(struct chrdata *chr, s32 pad)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	return 0;
}

// Jogging, walking and running to a given pad have a gate each, but the preset form has one gate
// with a speed code. No pad is passed either: it has to be read from the character's preset, which
// must have been set by an earlier command.
QV_WEAK s32 scenarioSourceAiGraphExecuteGoToPadPreset(struct chrdata *chr, s32 speed_code)
{
	LINK_FALLBACK();
	(void)chr;
	(void)speed_code;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPath(struct chrdata *chr, s32 path_id)
{
	LINK_FALLBACK();
	(void)chr;
	(void)path_id;
	return 0;
}

// No path is passed, so it has to be on the character already; SetPath above is the command that
// takes it. A list therefore sets the path first and starts the patrol after that.
QV_WEAK s32 scenarioSourceAiGraphExecuteStartPatrol(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetPadPreset(struct chrdata *chr, s32 pad)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetPadPreset(struct chrdata *basechr, s32 chrnum, s32 pad)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)pad;
	return 0;
}

// The source comes first and the destination second, the reverse of the order in memcpy. Both are
// s32, so a reversed call compiles and would overwrite the preset that was meant to be copied.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrCopyPadPreset(struct chrdata *basechr, s32 srcchrnum, s32 dstchrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)srcchrnum;
	(void)dstchrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteFindCover(struct chrdata *chr, u16 criteria, s32 *out_assigned)
{
	LINK_FALLBACK();
	(void)chr;
	(void)criteria;
	(void)out_assigned;
	// out_assigned has not been written when 0 comes back, so it holds whatever the caller put
	// there. The caller may use it only after a nonzero result, or has to give it a starting value
	// before the call.
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteFindCoverWithinDist(struct chrdata *chr, u16 criteria, s32 refdist,
		s32 *out_assigned)
{
	LINK_FALLBACK();
	(void)chr;
	(void)criteria;
	(void)refdist;
	(void)out_assigned;
	return 0;
}

// The arguments are those of the within-distance form above; the name alone says on which side of
// refdist the cover must lie. Here, too, out_assigned is left untouched.
QV_WEAK s32 scenarioSourceAiGraphExecuteFindCoverOutsideDist(struct chrdata *chr, u16 criteria, s32 refdist,
		s32 *out_assigned)
{
	LINK_FALLBACK();
	(void)chr;
	(void)criteria;
	(void)refdist;
	(void)out_assigned;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteGoToCover(struct chrdata *chr, s32 speed)
{
	LINK_FALLBACK();
	(void)chr;
	(void)speed;
	return 0;
}

// Two answers are kept apart: the return value says whether the gate took the command, out_result
// what it found. With 0 returned, the second has no meaning, and the handler makes the check
// itself.
QV_WEAK s32 scenarioSourceAiGraphExecuteCheckCoverOutOfSight(struct chrdata *chr, s32 *out_result)
{
	LINK_FALLBACK();
	(void)chr;
	(void)out_result;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteFaceCover(struct chrdata *chr, s32 *out_result)
{
	LINK_FALLBACK();
	(void)chr;
	(void)out_result;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDangerCover(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteReleaseCover(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRetreat(struct chrdata *chr, s32 speed, s32 operation)
{
	LINK_FALLBACK();
	(void)chr;
	(void)speed;
	(void)operation;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrPreset(struct chrdata *chr, s32 chrpreset)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrpreset;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrTarget(struct chrdata *basechr, s32 chrnum, s32 chrpreset)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)chrpreset;
	return 0;
}

// Neither the action nor the orders have changed here. The handler has to deal with both, and with
// clear_orders at 0 it has to leave the orders standing.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetAction(struct chrdata *chr, s32 action, s32 clear_orders)
{
	LINK_FALLBACK();
	(void)chr;
	(void)action;
	(void)clear_orders;
	return 0;
}

// In place of a label the caller passes an address for the answer whether to follow the label. The
// branch thus stays with the handler even when a real gate does the work. On this path the address
// is not written, so it may not be read as an answer.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetTeamOrders(struct chrdata *chr, s32 *out_follow_label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)out_follow_label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrPresetToUnalertedTeammate(struct chrdata *chr, s32 distance_units,
		s32 require_far, s32 *out_follow_label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance_units;
	(void)require_far;
	(void)out_follow_label;
	return 0;
}

// The angle is a u32, while the view tests above use an s32. A negative angle cannot be passed as
// such: -90 arrives as 4294967206.
QV_WEAK s32 scenarioSourceAiGraphExecuteOrbitTarget(struct chrdata *chr, u32 angle, s32 try_alternate, s32 speed)
{
	LINK_FALLBACK();
	(void)chr;
	(void)angle;
	(void)try_alternate;
	(void)speed;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetSquadron(struct chrdata *chr, s32 squadron)
{
	LINK_FALLBACK();
	(void)chr;
	(void)squadron;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRebuildTeams(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteRebuildSquadrons(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetListening(struct chrdata *basechr, s32 chrnum, s32 value)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)value;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryRunFromTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryJogToTargetProp(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryWalkToTargetProp(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryRunToTargetProp(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryGoToCoverProp(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// The pointer is named chr here and not basechr: it is the character who sets out, and chrnum is
// the one to go to. In the basechr gates the number picks the character that the command acts on.
QV_WEAK s32 scenarioSourceAiGraphExecuteTryJogToChr(struct chrdata *chr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryWalkToChr(struct chrdata *chr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteTryRunToChr(struct chrdata *chr, s32 chrnum, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)chrnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfCanHearAlarm(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfPatrolling(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// No character is passed, so the question is about the alarm itself. IfCanHearAlarm above takes a
// character and asks about that one, and the two can have different answers at the same moment.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfAlarmActive(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfGasActive(s32 label)
{
	LINK_FALLBACK();
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHearsTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSawInjury(struct chrdata *chr, s32 kind, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)kind;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSawDeath(struct chrdata *chr, s32 kind, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)kind;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfLosToTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfLosToAttackTarget(struct chrdata *chr, struct chopperobj *hovercar, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hovercar;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetNearlyInSight(struct chrdata *chr, u32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfNearlyInTargetsSight(struct chrdata *chr, u32 distance, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)distance;
	(void)label;
	return 0;
}

// This command searches for a route, stores a pad and may branch. None of that has happened when 0
// comes back, and the pad preset still holds its earlier value, so the label must not be taken on
// the strength of this call.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetPadPresetToPadOnRouteToTarget(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfSawTargetRecently(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHeardTargetRecently(struct chrdata *chr, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)label;
	return 0;
}

// [SECTION] the gates of character stats and flags, for programs that link the characters without the scenario
// library

QV_WEAK s32 scenarioSourceAiGraphExecuteAddHealth(struct chrdata *chr, f32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

// Setting and adding differ when work is done twice. A shield set to 4 two times is still 4, but
// the health added by the gate above would count double, so a wrong return value does its harm
// there and could stay hidden here.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetShield(struct chrdata *chr, f32 amount)
{
	LINK_FALLBACK();
	(void)chr;
	(void)amount;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetReactionSpeed(struct chrdata *chr, s32 speed)
{
	LINK_FALLBACK();
	(void)chr;
	(void)speed;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetRecoverySpeed(struct chrdata *chr, s32 speed)
{
	LINK_FALLBACK();
	(void)chr;
	(void)speed;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetAccuracy(struct chrdata *chr, s32 accuracy)
{
	LINK_FALLBACK();
	(void)chr;
	(void)accuracy;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetDodgeRating(struct chrdata *chr, s32 mode, s32 rating)
{
	LINK_FALLBACK();
	(void)chr;
	(void)mode;
	(void)rating;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(struct chrdata *chr, s32 rating)
{
	LINK_FALLBACK();
	(void)chr;
	(void)rating;
	return 0;
}

// The flags are a u32, as chraiLong returns them: the bytes 0x80, 0, 0, 0 give 0x80000000, and bit
// 31 survives without a sign. The bank is a separate u8, so the same bits in two banks are
// different flags.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetFlag(struct chrdata *chr, u32 flags, u8 bank)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetFlag(struct chrdata *chr, u32 flags, u8 bank)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	(void)bank;
	return 0;
}

// With invert the command asks the opposite question. The fallback returns 0 for both settings, so
// the handler has to apply invert itself after testing the flags, and then choose the branch.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfHasFlag(struct chrdata *chr, u32 flags, u8 bank, s32 invert, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	(void)bank;
	(void)invert;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasFlag(struct chrdata *basechr, s32 chrnum, u32 flags, u8 bank, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)bank;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteSetStageFlag(u32 flags)
{
	LINK_FALLBACK();
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetStageFlag(u32 flags)
{
	LINK_FALLBACK();
	(void)flags;
	return 0;
}

// The wanted state is passed as expected, so one gate covers both the set and the unset test.
// Returning 0 does not mean that the flags differ from expected; they have not been read.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfStageFlagEq(u32 flags, s32 expected, s32 label)
{
	LINK_FALLBACK();
	(void)flags;
	(void)expected;
	(void)label;
	return 0;
}

// There is no bank here, in contrast to SetFlag above. Chrflags are a family of their own with
// their own set, unset and test gates, so a bit pattern from one family must not be used with the
// gates of the other.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetChrflag(struct chrdata *chr, u32 flags)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetChrflag(struct chrdata *chr, u32 flags)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfHasChrflag(struct chrdata *chr, u32 flags, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)flags;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetChrflag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasChrflag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)label;
	return 0;
}

// Hidden flags are the third family of character flags. They too come without a bank, and with the
// same arguments as ChrSetChrflag, so only the name of the gate keeps the two families apart.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrSetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(struct chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)flags;
	(void)label;
	return 0;
}

// The bank is an s32 for objects but a u8 for characters. A bank of 300 would stay 300 here and
// become 44 in the character gates, so a range check has to be made before such a conversion.
QV_WEAK s32 scenarioSourceAiGraphExecuteSetObjFlag(s32 tag_id, u32 flags, s32 bank)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteUnsetObjFlag(s32 tag_id, u32 flags, s32 bank)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)flags;
	(void)bank;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjHasFlag(s32 tag_id, u32 flags, s32 bank, s32 label)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)flags;
	(void)bank;
	(void)label;
	return 0;
}

// [SECTION] the gates of rooms, carried objects, weapons and the alarm, for programs that link the characters
// without the scenario library

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrInRoom(struct chrdata *basechr, s32 chrnum, s32 checktype, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)checktype;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfTargetInRoom(struct chrdata *chr, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasObject(struct chrdata *basechr, s32 chrnum, s32 tag_id, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)tag_id;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfWeaponThrown(s32 weaponnum, s32 label)
{
	LINK_FALLBACK();
	(void)weaponnum;
	(void)label;
	return 0;
}

// The weapon comes first and the object second. IfWeaponThrown above asks about the same weapon
// without an object, so the two must not be exchanged when the place of the hit matters.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfWeaponThrownOnObject(s32 weaponnum, s32 tag_id, s32 label)
{
	LINK_FALLBACK();
	(void)weaponnum;
	(void)tag_id;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrHasWeaponEquipped(struct chrdata *basechr, s32 chrnum, s32 weaponnum, s32 label)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	(void)weaponnum;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfGunUnclaimed(struct chrdata *chr, s32 tag_id, s32 mode, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)tag_id;
	(void)mode;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteIfObjectHealthy(s32 tag_id, s32 label)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)label;
	return 0;
}

// This is an attempt by a character at a pad, and the label makes the outcome matter to the list.
// ActivateAlarm below takes no arguments and offers no branch, so it is the direct form of the
// command.
QV_WEAK s32 scenarioSourceAiGraphExecuteTryStartAlarm(struct chrdata *chr, s32 pad, s32 label)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pad;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteActivateAlarm(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteDeactivateAlarm(void)
{
	LINK_FALLBACK();
	return 0;
}


// The object interaction and animation gates, built in the scenario library; a program without it runs the legacy
// paths.
QV_WEAK s32 scenarioSourceAiGraphExecuteIfChrActivatedObject(s32 chrnum, s32 tag_id, s32 label)
{
	LINK_FALLBACK();
	(void)chrnum;
	(void)tag_id;
	(void)label;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteObjInteract(s32 tag_id)
{
	LINK_FALLBACK();
	(void)tag_id;
	return 0;
}

// The object still exists when this returns, so its tag can still be looked up by the handler,
// which then does the destroying.
QV_WEAK s32 scenarioSourceAiGraphExecuteDestroyObject(s32 tag_id)
{
	LINK_FALLBACK();
	(void)tag_id;
	return 0;
}

// Only the object is named and not its carrier. Whoever performs the command has to find the
// character from the object, and has to allow for an object that nobody carries.
QV_WEAK s32 scenarioSourceAiGraphExecuteDropObjectFromChr(s32 tag_id)
{
	LINK_FALLBACK();
	(void)tag_id;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDropItems(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteChrDropWeapon(struct chrdata *basechr, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)chrnum;
	return 0;
}

// The object's tag comes before the character number here, while ChrGrabObject above has the
// number first. Giving object 9 to character 2 is written 9, 2; the other order compiles and means
// object 2 and character 9.
QV_WEAK s32 scenarioSourceAiGraphExecuteGiveObjectToChr(struct chrdata *basechr, s32 tag_id, s32 chrnum)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)tag_id;
	(void)chrnum;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteObjectMoveToPad(s32 tag_id, s32 padnum)
{
	LINK_FALLBACK();
	(void)tag_id;
	(void)padnum;
	return 0;
}

// The character's number stands near the end, after five values that describe the animation, and
// not right behind basechr as in most gates with that pointer. speeddiv follows it as the last
// argument.
QV_WEAK s32 scenarioSourceAiGraphExecuteChrDoAnimation(struct chrdata *basechr, s32 animnum, s32 startframe,
		s32 endframe, s32 flags, s32 merge, s32 chrnum, s32 speeddiv)
{
	LINK_FALLBACK();
	(void)basechr;
	(void)animnum;
	(void)startframe;
	(void)endframe;
	(void)flags;
	(void)merge;
	(void)chrnum;
	(void)speeddiv;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteBeSurprisedOneHand(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

QV_WEAK s32 scenarioSourceAiGraphExecuteBeSurprisedLookAround(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

// This is a different symbol from the plain Surrender gate near the top of the file, although both
// take one character. The action of the character is unchanged here, so the handler starts from
// the old one.
QV_WEAK s32 scenarioSourceAiGraphExecuteBeSurprisedSurrender(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

} // extern "C"
