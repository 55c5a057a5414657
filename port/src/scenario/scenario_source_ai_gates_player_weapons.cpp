/*
 * AI graph gates of the players' weapon state: the weapon a player draws
 * (in play or in a cutscene), a player's forced speed, the players'
 * invincibility (set and tested), the test for a character without its gun,
 * the deletion of a character's held weapon and a character's shot-list
 * trigger.
 *
 * Each follows the handled contract (scenario_source_ai.cpp): 0 lets the
 * handler run its legacy path; nonzero means the gate has consumed the
 * command or taken the branch itself, a refused check included. A command
 * aimed at a character that is no player changes nothing and is consumed
 * (a test takes its false branch). A player's work is done as that player,
 * and the previously current player is made current again afterwards.
 *
 * The differences from the legacy paths: references are checked for
 * provenance, the player's slot is checked before it is acted on, a weapon
 * number the catalog does not name is refused before any weapon changes,
 * and a held-weapon slot above the three a character has is refused.
 *
 * Index: [SECTION] helpers, drawing, speed and invincibility, characters'
 * guns and shots.
 */
#include "scenario_source_ai.h"

#include <cstdio>

#include "game/chr.h"
#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The players' invincibility lives in the player library, above this one; a program without it has nothing to set. */
extern "C" {
extern s32 g_PlayerInvincible __attribute__((weak));
/* The player's guns are above this library too; without them a player has no gun to draw. */
void bgunEquipWeapon2(s32 handnum, s32 weaponnum) __attribute__((weak));
void bgunEquipWeapon(s32 weaponnum) __attribute__((weak));
/* The held weapons belong to the props library. */
void weaponDeleteFromChr(struct chrdata *chr, s32 hand) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;
using aigraph::playerTarget;

// [SECTION] helpers

constexpr u32 SHOTLIST_TRIGGER = 0x200000; // chrflags: the character was shot since the list last looked
constexpr s32 HELD_SLOTS = 3;               // weapons_held: the two hands and the hat

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive (legacy), else go on (its failures are not fatal). */
s32 s_weaponStateNode(const char *kind, s32 nodes, const char *format)
{
	char missing[128];
	snprintf(missing, sizeof missing, format, kind);
	return s_aiPlayerWeaponStateGraphReady(kind, nodes, missing) ? 1 : 0;
}

constexpr const char *NODE_ACTION = "missing scenario.ai.action.%s node";
constexpr const char *NODE_CONDITION = "missing scenario.ai.condition.%s node";

/* The two draw commands: the weapon checked, then the player; draw runs as that player. */
s32 s_drawWeapon(const char *kind, s32 nodes, s32 *logged, const char *role, chrdata *basechr, s32 chrnum,
		s32 weaponnum, bool (*draw)(s32))
{
	if (!s_weaponStateNode(kind, nodes, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	const char *weapon = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, role);
	if (!weapon || !playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(4);
		return 1;
	}
	const s32 applied = num >= 0 && asPlayer(num, [&] { return draw(weaponnum); }) ? 1 : 0;
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d player_checked=%d weapon_id=%s "
			"applied=%d source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			kind, chrnum, rows, target, checked, weapon, applied, s_ActiveScenarioGraphs.ai_lists_path);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] drawing

s32 scenarioSourceAiGraphExecuteChrDrawWeapon(chrdata *basechr, s32 chrnum, s32 weaponnum)
{
	scenario_source_graph_state &s = S();
	return s_drawWeapon("chr_draw_weapon", s.level_ai_chr_draw_weapon_node_count, &s.ai_action_chr_draw_weapon_logged,
			"draw", basechr, chrnum, weaponnum, [](s32 w) {
				if (!bgunEquipWeapon2) {
					return false;
				}
				// The other hand is emptied whatever is drawn.
				bgunEquipWeapon2(0, w);
				bgunEquipWeapon2(1, 0);
				return true;
			});
}

s32 scenarioSourceAiGraphExecuteChrDrawWeaponInCutscene(chrdata *basechr, s32 chrnum, s32 weaponnum)
{
	scenario_source_graph_state &s = S();
	return s_drawWeapon("chr_draw_weapon_in_cutscene", s.level_ai_chr_draw_weapon_in_cutscene_node_count,
			&s.ai_action_chr_draw_weapon_in_cutscene_logged, "cutscene draw", basechr, chrnum, weaponnum, [](s32 w) {
				if (!bgunEquipWeapon) {
					return false;
				}
				bgunEquipWeapon(w);
				return true;
			});
}

// [SECTION] speed and invincibility

s32 scenarioSourceAiGraphExecuteSetPlayerForceSpeed(chrdata *basechr, s32 chrnum, s32 speed_x, s32 speed_z)
{
	const char *kind = "set_player_force_speed";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_set_player_force_speed_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(5);
		return 1;
	}
	const s32 x = (s8)speed_x, z = (s8)speed_z;
	s32 applied = 0;
	if (num >= 0) {
		asPlayer(num, [&] {
			g_Vars.currentplayer->varekforcespeed.x = (f32)x;
			g_Vars.currentplayer->varekforcespeed.y = 0;
			g_Vars.currentplayer->varekforcespeed.z = (f32)z;
		});
		applied = 1;
	}
	s_aiGraphConsume(5);
	QV_AI_NOTE_ONCE(&s.ai_action_set_player_force_speed_logged,
			"SCENARIO.GRAPH: AI action set_player_force_speed chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"x=%d z=%d applied=%d source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, target, checked, x, z, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrSetInvincible(chrdata *basechr, s32 chrnum)
{
	const char *kind = "chr_set_invincible";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_chr_set_invincible_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 applied = 0;
	if (num >= 0 && &g_PlayerInvincible) {
		// One flag for all players: either player's command protects both, as on the legacy path.
		asPlayer(num, [] { g_PlayerInvincible = 1; });
		applied = 1;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_set_invincible_logged,
			"SCENARIO.GRAPH: AI action chr_set_invincible chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"applied=%d source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, target, checked, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfPlayerIsInvincible(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_player_is_invincible";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_if_player_is_invincible_node_count, NODE_CONDITION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	s32 result = 0;
	if (num >= 0 && &g_PlayerInvincible) {
		result = asPlayer(num, [] { return g_PlayerInvincible != 0 ? 1 : 0; });
	}
	aigraph::applyBranch(result, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_action_if_player_is_invincible_logged,
			"SCENARIO.GRAPH: AI condition if_player_is_invincible chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d label=%d result=%d source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, target, checked, label, result, s.ai_lists_path);
	return 1;
}

// [SECTION] characters' guns and shots

s32 scenarioSourceAiGraphExecuteIfTriggerShotList(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_trigger_shot_list";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_if_trigger_shot_list_node_count, NODE_CONDITION)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	s32 branch = 0;
	if (chr && (chr->chrflags & SHOTLIST_TRIGGER)) {
		// Consumed so that each shot is seen once.
		chr->chrflags &= ~SHOTLIST_TRIGGER;
		branch = 1;
	}
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_trigger_shot_list_logged,
			"SCENARIO.GRAPH: AI condition if_trigger_shot_list chr=%d chr_rows=%d target_chr=%d label=%d branch=%d "
			"source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, label, branch, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrHasNoGun(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_chr_has_no_gun";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_if_chr_has_no_gun_node_count, NODE_CONDITION)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	const char *model = "none", *weapon = "none";
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)
			|| (chr && chr->gunprop && !s_aiGraphRequireCurrentGunProp(kind, chr->gunprop, &model, &weapon))) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	// A character without a model has not been set up yet, so it is not counted as having dropped its gun.
	const s32 result = chr && chr->model && !chr->gunprop ? 1 : 0;
	aigraph::applyBranch(result, label, 5);
	QV_AI_NOTE_ONCE(&s.ai_action_if_chr_has_no_gun_logged,
			"SCENARIO.GRAPH: AI condition if_chr_has_no_gun chr=%d chr_rows=%d target_chr=%d gun_model_id=%s "
			"weapon_id=%s label=%d result=%d source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, model, weapon, label, result, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrDeleteWeapon(chrdata *basechr, s32 chrnum, s32 hand)
{
	const char *kind = "chr_delete_weapon";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_chr_delete_weapon_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// The catalog check reads the byte as a weapon number, the deletion as a held-weapon slot.
	const char *weapon = s_aiGraphResolveWeaponCatalogId(kind, hand, "delete");
	if (!weapon || !s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		s_aiGraphConsume(4);
		return 1;
	}
	if (hand < 0 || hand >= HELD_SLOTS) {
		s_aiGraphRuntimeFailuref(kind, 128, "invalid held weapon slot %d", hand);
		s_aiGraphConsume(4);
		return 1;
	}
	s32 applied = 0;
	if (chr && weaponDeleteFromChr) {
		weaponDeleteFromChr(chr, hand);
		applied = 1;
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_delete_weapon_logged,
			"SCENARIO.GRAPH: AI action chr_delete_weapon chr=%d chr_rows=%d target_chr=%d weapon_id=%s applied=%d "
			"source=%s backend=graph.ai.action.player_weapon_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, weapon, applied, s.ai_lists_path);
	return 1;
}

} // extern "C"
