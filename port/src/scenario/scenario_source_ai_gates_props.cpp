/*
 * AI graph gates of character properties, perception and inventory: how
 * near the running character is to its gun on the floor, whether a player's
 * auto-walk has finished and what a player looks at, copying one
 * character's AI settings to another, killing a character outright, whether
 * the running character's target is a player, which player a character
 * follows in a co-operative game (`p1p2`), cloaking, and the target team of
 * an autogun.
 *
 * Every gate follows the handled contract (scenario_source_ai.cpp): 0 lets
 * the handler run its legacy path; nonzero means the gate has consumed the
 * command or taken the branch itself. A refused check consumes the command
 * (an action) or takes the false branch (a condition). The differences from
 * the legacy paths: references are checked for provenance, the copied pad
 * preset is checked against the pad table, a missing target or tagged object
 * is tested for,
 * only an autogun tag is accepted by the team command, and the gun distance
 * measures a missing running character as 0 away, as it does one without a
 * prop.
 *
 * Index: [SECTION] helpers, gun interaction, character property, character
 * inventory, player navigation, perception, player state.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/player.h"
#include "game/chraction.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
// Declared here without the weak attribute and called below without a null test, so the program
// must supply both functions. The gate passes its timer operand as withsound.
void chrCloak(chrdata *chr, s32 withsound);
void chrUncloak(chrdata *chr, s32 withsound);
}

namespace {

using aigraph::asPlayer;
using aigraph::inlineNode;
using aigraph::playerSlotOf;

// [SECTION] helpers

constexpr s32 OBJECT_TYPE_AUTOGUN = 13;
// Two bits, 0x4000000 and 0x10000, which chr_kill ORs into chrflags so that the other bits of the
// character survive.
constexpr u32 CHR_KILLED_FLAGS = 0x4010000;

// Returns a reference, not a copy: the gates take the address of their logged flag inside this
// state, and a copy would lose what is written through it.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// Passed to inlineNode along with the gate's kind, which is what the %s stands for. An action and
// a condition differ only in this wording.
constexpr const char *NODE_ACTION = "missing scenario.ai.action.%s node";
constexpr const char *NODE_CONDITION = "missing scenario.ai.condition.%s node";
constexpr s32 TICKMODE_AUTOWALK_RUNNING = 7;

// The reason text paired with ai_lists_path wherever a gate hands that source to inlineNode.
constexpr const char *R_AI = "missing ai/ailists.json source";

} // namespace

extern "C" {

// [SECTION] gun interaction

s32 scenarioSourceAiGraphExecuteIfDistanceToGunLessThan(chrdata *chr, f32 distance, s32 label)
{
	// Compares the running character's position with that of its gunprop and takes the branch when
	// the gun is near. The value 5 given to applyBranch must stay the same at every exit, since
	// the refused and the measured paths step over the same command.
	const char *kind = "if_distance_to_gun_less_than";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_if_distance_to_gun_less_than_logged;
	const s32 nodes = s.level_ai_if_distance_to_gun_less_than_node_count;
	// Tested before anything else, so a stage without an active graph goes to the legacy path with
	// nothing checked or reported.
	if (!s.level_graph_active) {
		return 0;
	}
	// With exactly one node and all three sources present the slower readiness call is skipped.
	// Otherwise, for example with two nodes, s_aiGunInteractionGraphReady decides, and its 0 hands
	// the command back to the legacy path instead of consuming it.
	if (!(nodes == 1 && s_aiGraphSourcePresent(s.ai_lists_path) && s_aiGraphSourcePresent(s.objects_path)
				&& s_aiGraphSourcePresent(s.level_graph_path))
			&& !s_aiGunInteractionGraphReady(kind, nodes, "missing scenario.ai.condition.if_distance_to_gun_less_than node")) {
		return 0;
	}
	// The third argument follows the logged flag, and c.count and c.chrnum are used nowhere but in
	// the note.
	const aigraph::ChrCheck c = aigraph::optionalChrPointer(kind, chr, !*logged);
	if (!c.ok) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	prop *gun = chr ? chr->gunprop : nullptr;
	const char *model = "none", *weapon = "none";
	// Only an existing gun is checked. Having no gun is not a refusal and goes on to the
	// measurement with zero offsets.
	if (gun && !s_aiGraphRequireCurrentGunProp(kind, gun, &model, &weapon)) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	// The zeros stay when there is no gun or the character has no prop. Such a case takes the
	// branch for any positive distance, but not for distance 0, because the comparisons are
	// strict. A non-null gun implies a non-null chr, so chr->prop can be read without another
	// test.
	f32 dx = 0, dy = 0, dz = 0;
	if (gun && chr->prop) {
		dx = chr->prop->pos.x - gun->pos.x;
		dy = chr->prop->pos.y - gun->pos.y;
		dz = chr->prop->pos.z - gun->pos.z;
	}
	// This is an upright box, not a radius: x and z are each compared with distance, while y has a
	// fixed limit of 200 either way. With distance 300, an offset of (250, 150, -250) passes
	// although the straight line is about 384 long; an offset of 200 in y fails whatever the
	// distance.
	const s32 taken = dy < 200.0f && dy > -200.0f && dx > -distance && dx < distance && dz > -distance && dz < distance
			? 1
			: 0;
	aigraph::applyBranch(taken, label, 5);
	// Model and weapon are looked up only for an existing gun, so runs without one write no note
	// and leave it for a later run.
	if (gun) {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI condition if_distance_to_gun_less_than chr_rows=%d source_chr=%d distance=%.2f "
				"gun_model_id=%s weapon_id=%s label=%d result=%d source=%s objects=%s "
				"backend=graph.ai.action.gun_interaction+ai/ailists.json+objects.json+scene.glb",
				c.count, c.chrnum, distance, model, weapon, label, taken, s.ai_lists_path, s.objects_path);
	}
	return 1;
}

// [SECTION] character property

s32 scenarioSourceAiGraphExecuteChrCopyProperties(chrdata *basechr, s32 chrnum, s32 label)
{
	// The running character is the destination and chrnum names the source. The label is taken
	// only after a copy; a refusal, or a source that is missing or has no model, consumes the
	// command and the list goes on with the next one.
	const char *kind = "chr_copy_properties";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_copy_properties_logged;
	// Three outcomes matter here: 0 leaves the command to the legacy path, a negative value
	// consumes it without effect, and a positive value lets the gate work.
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_chr_copy_properties_node_count,
			{ { s.ai_lists_path, R_AI }, { s.pads_path, "missing pads.json source" } });
	if (node == 0) {
		return 0;
	}
	// Reported only after a passed node check, so one failed command does not also complain about
	// its destination.
	if (node > 0 && !basechr) {
		s_aiGraphRuntimeFailure(kind, "missing destination chr");
	}
	if (node < 0 || !basechr) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0;
	chrdata *src = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &src)) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 pad = -1, padRows = 0, found = 0, copied = 0;
	if (src && src->model) {
		pad = src->padpreset1;
		// A negative preset names no pad, so only the table itself is checked; the negative value
		// is still copied. With padpreset1 = -1 the note shows found=0 and copied=1. The check
		// must come before the first assignment, so that a refused pad leaves the destination
		// wholly unchanged.
		const s32 ok = pad < 0 ? s_aiGraphRequireRuntimePadTable(kind, &padRows)
							   : s_aiGraphRequireRuntimePad(kind, pad, &padRows);
		if (!ok) {
			s_aiGraphConsume(4);
			return 1;
		}
		// Just these twelve fields are copied; position, model, action and the rest of the
		// destination stay its own. If chrnum resolves to the running character itself, the values
		// do not change but the label is still taken.
		basechr->hearingscale = src->hearingscale;
		basechr->visionrange = src->visionrange;
		basechr->padpreset1 = src->padpreset1;
		basechr->chrpreset1 = src->chrpreset1;
		basechr->flags = src->flags;
		basechr->flags2 = src->flags2;
		basechr->team = src->team;
		basechr->squadron = src->squadron;
		basechr->naturalanim = src->naturalanim;
		basechr->myspecial = src->myspecial;
		basechr->yvisang = src->yvisang;
		basechr->teamscandist = src->teamscandist;
		copied = 1;
		found = pad >= 0 ? 1 : 0;
		aigraph::applyBranch(1, label, 4);
	} else {
		// Nothing was copied, so this count serves only the note.
		padRows = s_countRuntimePads();
		s_aiGraphConsume(4);
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_copy_properties src_chr=%d chr_rows=%d source_chr=%d label=%d pad=%d "
			"found=%d pad_rows=%d copied=%d source=%s pads=%s "
			"backend=graph.ai.action.character_property+ai/ailists.json+pads.json",
			chrnum, rows, src ? src->chrnum : -1, label, pad, found, padRows, copied, s.ai_lists_path, s.pads_path);
	return 1;
}

// [SECTION] character inventory

s32 scenarioSourceAiGraphExecuteChrKill(chrdata *basechr, s32 chrnum)
{
	// Writes the dead state straight into the character, with no call here that deals damage or
	// starts a death animation. The command is consumed whether or not a character was found.
	const char *kind = "chr_kill";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_kill_logged;
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_chr_kill_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// The node result is tested first, so a failed node never reaches the character lookup.
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(3);
		return 1;
	}
	// The lookup can succeed and still give no character. That is not a refusal: nothing changes
	// and the note shows applied=0.
	if (chr) {
		chr->actiontype = ACT_DEAD;
		// The two timers start differently: the fade timer at -1 and the invisibility timer at 0.
		chr->act_dead.fadetimer60 = -1;
		chr->act_dead.fadenow = 0;
		chr->act_dead.fadewheninvis = 0;
		chr->act_dead.invistimer60 = 0;
		chr->act_dead.notifychrindex = 0;
		chr->sleep = 0;
		chr->chrflags |= CHR_KILLED_FLAGS;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_kill chr=%d chr_rows=%d target_chr=%d applied=%d source=%s "
			"backend=graph.ai.action.character_inventory+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, chr ? 1 : 0, s.ai_lists_path);
	return 1;
}

// [SECTION] player navigation

s32 scenarioSourceAiGraphExecuteIfPlayerAutoWalkFinished(chrdata *basechr, s32 chrnum, s32 label)
{
	// A refused check and a non-player give opposite answers: the first does not take the label,
	// as if the walk were still going on, while the second takes it.
	const char *kind = "if_player_auto_walk_finished";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_player_auto_walk_finished_logged;
	const s32 node = inlineNode(kind, NODE_CONDITION, s.level_ai_if_player_auto_walk_finished_node_count,
			{ { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	s32 checked = 0, walking = 0;
	// The slot number is used only after isPlayerProp has accepted the character.
	const s32 num = playerSlotOf(chr);
	if (aigraph::isPlayerProp(chr)) {
		player *p = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &p)) {
			aigraph::applyBranch(0, label, 4);
			return 1;
		}
		// The tick mode is read through g_Vars, which carries no player index, so the read belongs
		// inside asPlayer with the slot of the player in question.
		asPlayer(num, [&] { walking = g_Vars.tickmode == TICKMODE_AUTOWALK_RUNNING ? 1 : 0; });
		checked = 1;
	}
	// A character that is no player counts as finished, so a waiting list never hangs on it.
	aigraph::applyBranch(!walking, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_player_auto_walk_finished chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d label=%d walking=%d source=%s "
			"backend=graph.ai.action.player_navigation+ai/ailists.json+pads.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, label, walking, s.ai_lists_path);
	return 1;
}

// [SECTION] perception

s32 scenarioSourceAiGraphExecuteIfPlayerLookingAtObject(chrdata *basechr, s32 chrnum, s32 tag_id, s32 label)
{
	// Finds both the tagged object and the player's character, then compares the object's prop
	// with the one that player is looking at. The label is taken only on an exact match of the
	// prop pointers.
	const char *kind = "if_player_looking_at_object";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_player_looking_at_object_logged;
	const s32 nodes = s.level_ai_if_player_looking_at_object_node_count;
	if (!s.level_graph_active) {
		return 0;
	}
	if (!(nodes == 1 && s_aiGraphSourcePresent(s.ai_lists_path) && s_aiGraphSourcePresent(s.objects_path))) {
		// Not fatal: the test still runs.
		s_aiGraphRequirePerceptionNode(kind, nodes, 1);
	}
	s32 objectRows = 0, rows = 0, target = -1;
	chrdata *playerChr = nullptr;
	// The tag is checked first; when it is refused, the player is not resolved at all.
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)
			|| !s_aiGraphResolvePlayerChr(kind, basechr, chrnum, &rows, &target, &playerChr)) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	defaultobj *obj = objFindByTagId(tag_id);
	s32 checked = 0, taken = 0;
	// The test of obj->prop is more than a guard: without it, an object lacking a prop would match
	// a player whose lookingatprop.prop is null, and the label would be taken for looking at
	// nothing.
	if (playerChr && obj && obj->prop) {
		const s32 num = playerSlotOf(playerChr);
		player *p = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &p)) {
			aigraph::applyBranch(0, label, 5);
			return 1;
		}
		// Reads currentplayer, so it must run inside asPlayer; outside it, the answer could come
		// from a different player than num.
		asPlayer(num, [&] { taken = g_Vars.currentplayer->lookingatprop.prop == obj->prop ? 1 : 0; });
		checked = 1;
	}
	aigraph::applyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_player_looking_at_object chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d tag=%d object_rows=%d label=%d result=%d source=%s objects=%s "
			"backend=graph.ai.condition.perception+ai/ailists.json+objects.json+scene.glb",
			chrnum, rows, target, checked, tag_id, objectRows, label, taken, s.ai_lists_path, s.objects_path);
	return 1;
}


// Judges the target by the type of its prop and does not ask which player it is. Type 5 counts as
// well as PROPTYPE_PLAYER.
s32 scenarioSourceAiGraphExecuteIfTargetIsPlayer(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_target_is_player_logged;
	const s32 nodes = s.level_ai_if_target_is_player_node_count;
	// The full node check is handed over as a lambda, so aiListsNode decides whether it needs to
	// run.
	const s32 node = aigraph::aiListsNode(nodes,
			[&] { return s_aiGraphRequirePerceptionNode("if_target_is_player", nodes, 0); });
	// Only 0 stops here. Any other result, a negative one included, goes on to the test, unlike
	// the gates that consume the command on a negative node.
	if (node == 0) {
		return 0;
	}
	// Unlike the legacy test, a missing target is no player.
	prop *target = chr ? chrGetTargetProp(chr) : nullptr;
	const s32 taken = target && (target->type == 5 || target->type == PROPTYPE_PLAYER) ? 1 : 0;
	aigraph::applyBranch(taken, label, 3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_target_is_player label=%d result=%d source=%s "
			"backend=graph.ai.condition.perception+ai/ailists.json",
			label, taken, s.ai_lists_path);
	return 1;
}

// [SECTION] player state

/* p1p2 holds the low two bits of a player number. */
static void s_setP1P2(chrdata *chr, s32 playernum)
{
	// Numbers 0 to 3 are kept as they are and larger ones wrap: 5 becomes 1. A negative number
	// would wrap too, -1 becoming 3, so callers pass the co-op number only after testing that it
	// is not negative.
	chr->p1p2 = (u32)playernum & 3;
}

// Switches a character between the two co-op players, but never to one who is dead or missing.
// Outside a co-operative game the command is consumed without looking up the character.
s32 scenarioSourceAiGraphExecuteToggleP1P2(chrdata *basechr, s32 chrnum)
{
	const char *kind = "toggle_p1p2";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_toggle_p1p2_logged;
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_toggle_p1p2_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 rows = 0, checked = 0, applied = 0;
	chrdata *chr = nullptr;
	if (g_Vars.coopplayernum >= 0) {
		// Both reports are not fatal: a missing player is then taken for a dead one.
		s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.varek, "Varek");
		s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.coop, "Co-op");
		if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
			s_aiGraphConsume(3);
			return 1;
		}
		checked = 2;
		if (chr) {
			// With varekplayernum 0 and coopplayernum 1, a character at 0 goes to 1 if the co-op
			// player lives, and the next call brings it back to 0 if the other one lives. If the
			// co-op player is dead, a character at 0 falls to the second branch and is set to 0
			// again, which still counts as applied. If neither branch fits, p1p2 keeps its value.
			if ((s32)chr->p1p2 == g_Vars.varekplayernum && g_Vars.coop && !g_Vars.coop->isdead) {
				s_setP1P2(chr, g_Vars.coopplayernum);
				applied = 1;
			} else if (g_Vars.varek && !g_Vars.varek->isdead) {
				s_setP1P2(chr, g_Vars.varekplayernum);
				applied = 1;
			}
		}
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action toggle_p1p2 chr=%d chr_rows=%d target_chr=%d player_checked=%d applied=%d "
			"source=%s backend=graph.ai.action.player_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, applied, s.ai_lists_path);
	return 1;
}

// Sets whom a character follows from a second character reference, which must resolve to a
// player's character. In any other case p1p2 is left alone and the command is still consumed.
s32 scenarioSourceAiGraphExecuteChrSetP1P2(chrdata *basechr, s32 chrnum, s32 target_chrnum)
{
	const char *kind = "chr_set_p1p2";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_set_p1p2_logged;
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_chr_set_p1p2_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0, targetRows = 0, checked = 0, applied = 0;
	chrdata *chr = nullptr, *target = nullptr;
	if (g_Vars.coopplayernum >= 0) {
		// Both references are resolved from the same running character. If the first is refused
		// the second is not tried, and nothing has been written by then.
		if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)
				|| !aigraph::resolveChrRef(kind, basechr, target_chrnum, false, !*logged, &targetRows, &target)) {
			s_aiGraphConsume(4);
			return 1;
		}
		if (chr && aigraph::isPlayerProp(target)) {
			s32 num = -1;
			// Finds the slot by comparing prop pointers, skipping empty slots and stopping at the
			// first match. With no match num stays -1, and the slot check that follows has to
			// judge it.
			for (s32 i = 0; i < MAX_PLAYERS; i++) {
				if (g_Vars.players[i] && g_Vars.players[i]->prop == target->prop) {
					num = i;
					break;
				}
			}
			player *p = nullptr;
			if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &p)) {
				s_aiGraphConsume(4);
				return 1;
			}
			checked = 1;
			// A dead player is not followed: the character keeps its earlier p1p2 and the note
			// shows player_checked=1 with applied=0.
			if (p && !p->isdead) {
				// Only the co-op slot maps to the co-op number; every other slot maps to
				// varekplayernum. With co-op 1 and varek 0, slot 1 gives 1 and slot 2 gives 0.
				s_setP1P2(chr, num == g_Vars.coopplayernum ? g_Vars.coopplayernum : g_Vars.varekplayernum);
				applied = 1;
			}
		}
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_set_p1p2 chr=%d chr_rows=%d source_chr=%d target_chr=%d target_chr_rows=%d "
			"resolved_target_chr=%d player_checked=%d applied=%d source=%s "
			"backend=graph.ai.action.player_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, target_chrnum, targetRows, target ? target->chrnum : -1, checked,
			applied, s.ai_lists_path);
	return 1;
}

// Cloaks or uncloaks a living character that has a prop; for others the command is consumed with
// no effect. The current cloak state is not tested here, so applied=1 means that the call was
// made, not that the state changed.
s32 scenarioSourceAiGraphExecuteChrSetCloaked(chrdata *basechr, s32 chrnum, s32 cloaked, s32 timer)
{
	const char *kind = "chr_set_cloaked";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_set_cloaked_logged;
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_chr_set_cloaked_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, applied = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(5);
		return 1;
	}
	if (chr && chr->prop && !chrIsDead(chr)) {
		// The last operand only chooses whether the cloak sound plays.
		if (cloaked) {
			chrCloak(chr, timer);
		} else {
			chrUncloak(chr, timer);
		}
		applied = 1;
	}
	s_aiGraphConsume(5);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_set_cloaked chr=%d chr_rows=%d target_chr=%d cloaked=%d timer=%d applied=%d "
			"source=%s backend=graph.ai.action.player_state+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, cloaked, timer, applied, s.ai_lists_path);
	return 1;
}

// Gives an autogun found by its tag a new team to aim at. It works on the placed object directly,
// so no character reference is involved.
s32 scenarioSourceAiGraphExecuteSetAutogunTargetTeam(s32 tag_id, s32 team)
{
	const char *kind = "set_autogun_target_team";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_set_autogun_target_team_logged;
	// The source list is left empty because the two files are tested together just below, under
	// one shared message. That failure turns node into -1, not 0, so the command is consumed
	// instead of going to the legacy path.
	s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_set_autogun_target_team_node_count, {});
	if (node > 0 && (!s_aiGraphSourcePresent(s.ai_lists_path) || !s_aiGraphSourcePresent(s.objects_path))) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json or objects.json source");
		node = -1;
	}
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTagType(kind, tag_id, OBJECT_TYPE_AUTOGUN, &rows)) {
		s_aiGraphConsume(4);
		return 1;
	}
	defaultobj *obj = objFindByTagId(tag_id);
	s32 applied = 0;
	// The type is compared again on the object actually found, because the cast to autogunobj is
	// valid only for that type. The prop test leaves out an object that has none.
	if (obj && obj->prop && obj->type == OBJECT_TYPE_AUTOGUN) {
		autogunobj *gun = (autogunobj *)obj;
		// Only the low eight bits are kept, so 0x1ff is stored as 0xff, while the note prints the
		// full operand.
		gun->targetteam = (u8)team;
		// Drops the target held under the previous team setting, even when the new team equals the
		// old one.
		gun->target = nullptr;
		applied = 1;
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action set_autogun_target_team tag=%d object_rows=%d team=%d applied=%d source=%s "
			"objects=%s backend=graph.ai.action.player_state+ai/ailists.json+objects.json",
			tag_id, rows, team, applied, s.ai_lists_path, s.objects_path);
	return 1;
}

} // extern "C"
