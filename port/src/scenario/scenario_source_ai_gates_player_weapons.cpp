/*
 * AI graph gates of the players' weapon state: a player's forced speed, the
 * players' invincibility (set and tested) and a character's shot-list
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
 * provenance and the player's slot is checked before it is acted on.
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
}

namespace {

using aigraph::asPlayer;
using aigraph::playerNumOf;

constexpr u32 SHOTLIST_TRIGGER = 0x200000; // chrflags: the character was shot since the list last looked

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

/* The player checks of a command aimed at chrnum: false when the reference was refused (already reported). A
 * character that is no player, or a player whose slot holds no player, passes with *num -1; a player passes with its
 * number and *checked 1. */
bool s_playerTarget(const char *kind, chrdata *basechr, s32 chrnum, s32 *rows, s32 *target, s32 *num, s32 *checked)
{
	chrdata *playerChr = nullptr;
	*num = -1;
	*checked = 0;
	if (!s_aiGraphResolvePlayerChr(kind, basechr, chrnum, rows, target, &playerChr)) {
		return false;
	}
	if (!playerChr) {
		return true;
	}
	const s32 n = playerNumOf(playerChr);
	player *p = nullptr;
	if (!s_aiGraphRequireRuntimePlayerSlot(kind, n, &p)) {
		return false;
	}
	// A slot without a player was reported; there is no one to act as.
	if (p) {
		*num = n;
		*checked = 1;
	}
	return true;
}

} // namespace

extern "C" {

s32 scenarioSourceAiGraphExecuteSetPlayerForceSpeed(chrdata *basechr, s32 chrnum, s32 speed_x, s32 speed_z)
{
	const char *kind = "set_player_force_speed";
	scenario_source_graph_state &s = S();
	if (!s_weaponStateNode(kind, s.level_ai_set_player_force_speed_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!s_playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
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
	if (!s_playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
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
	if (!s_playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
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

} // extern "C"
