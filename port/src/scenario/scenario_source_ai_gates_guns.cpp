/*
 * AI graph gates of the running character's gun on the floor (going to it,
 * whether it is still there, taking it back), of a player's auto-walk, of an
 * object's room, of the players' inventories (one weapon taken away, every
 * inventory cleared, an object let go of or grabbed) and of a room's lights.
 *
 * Every gate here but the lights follows the handled contract
 * (scenario_source_ai.cpp): 0 lets the handler run its legacy path; nonzero
 * means the gate has consumed the command or taken the branch itself, a
 * refused check included. The lights gate is an effect the handler consumes
 * whatever the gate answers. A player's work is done as that player, and
 * the previously current player is made current again afterwards.
 *
 * The differences from the legacy paths: references, pads and tags are
 * checked for provenance; a missing gun makes the go-to-gun mode jump; an
 * object without a prop is in no room; the inventories cleared are those of
 * the main and co-op player numbers; the lights change only for a running
 * character with a prop, and only inside the room table.
 *
 * Index: [SECTION] helpers, gun interaction, player navigation, object room,
 * character inventory, lighting.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The player layer, the guns and the inventory sit in libraries above this one; a program without them has no
 * player to act on, and the gates then change nothing there. */
extern "C" {
void playerAutoWalk(s16 aimpad, u8 walkspeed, u8 turnspeed, u8 lookup, u8 dist) __attribute__((weak));
void bgunEquipWeapon(s32 weaponnum) __attribute__((weak));
void bmoveSetModeForAllPlayers(u32 movemode) __attribute__((weak));
s32 bmoveGetCrouchPos(void) __attribute__((weak));
void bmoveGrabProp(struct prop *prop) __attribute__((weak));
void invClear(void) __attribute__((weak));
s32 invGiveSingleWeapon(s32 weaponnum) __attribute__((weak));
void invRemoveItemByNum(s32 weaponnum) __attribute__((weak));
s32 chrEquipWeapon(weaponobj *weapon, struct chrdata *chr) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;
using aigraph::inlineNode;
using aigraph::playerSlotOf;

// [SECTION] helpers

constexpr u8 GUN_HIDDEN_TAKEN = 0x80;
constexpr s32 CROUCHPOS_STAND = 2;
constexpr s32 LIGHTOP_ON = 6;
constexpr s32 LIGHTOP_OFF = 7;
constexpr const char *NODE_ACTION = "missing scenario.ai.action.%s node";
constexpr const char *NODE_CONDITION = "missing scenario.ai.condition.%s node";
constexpr const char *R_AI = "missing ai/ailists.json source";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The gun family's node check: 0 inactive, else go on (its failures are not fatal). */
s32 s_gunNode(const char *kind, s32 nodes, const char *missing)
{
	const scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	if (nodes == 1 && s_aiGraphSourcePresent(s.ai_lists_path) && s_aiGraphSourcePresent(s.objects_path)
			&& s_aiGraphSourcePresent(s.level_graph_path)) {
		return 1;
	}
	return s_aiGunInteractionGraphReady(kind, nodes, missing) ? 1 : 0;
}

} // namespace

extern "C" {

// [SECTION] gun interaction

s32 scenarioSourceAiGraphExecuteDoGunCommand(chrdata *chr, s32 mode, s32 label)
{
	const char *kind = "do_gun_command";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_do_gun_command_logged;
	if (!s_gunNode(kind, s.level_ai_do_gun_command_node_count, "missing scenario.ai.action.do_gun_command node")) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	// A missing running character (a vehicle's list has none) is not fatal, but there is nothing to act on.
	if (!aigraph::requireChrPointer(kind, chr, &rows, &chrnum) || !chr || !chr->prop) {
		s_aiGraphConsume(4);
		return 1;
	}
	prop *gun = chr->gunprop;
	const char *model = "none", *weapon = "none";
	// A missing gun is reported and not fatal; a gun that is no weapon, or one the catalog does not name, is refused.
	if (!s_aiGraphRequireCurrentGunProp(kind, gun, &model, &weapon) && gun) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 branch = 0, moved = 0;
	if (mode == 0) {
		// Going to no gun does nothing, and the list still jumps.
		if (gun) {
			chrGoToProp(chr, gun, 1);
			moved = 1;
		}
		branch = 1;
	} else if (mode == 1 && gun && gun->obj && !(gun->obj->hidden & GUN_HIDDEN_TAKEN)) {
		branch = 1;
	}
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action do_gun_command chr_rows=%d source_chr=%d mode=%d gun_model_id=%s weapon_id=%s "
			"label=%d branch=%d moved=%d source=%s objects=%s "
			"backend=graph.ai.action.gun_interaction+ai/ailists.json+objects.json+scene.glb",
			rows, chrnum, mode, model, weapon, label, branch, moved, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRecoverGun(chrdata *chr, s32 label)
{
	const char *kind = "recover_gun";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_recover_gun_logged;
	if (!s_gunNode(kind, s.level_ai_recover_gun_node_count, "missing scenario.ai.action.recover_gun node")) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &rows, &chrnum) || !chr || !chr->prop) {
		s_aiGraphConsume(4);
		return 1;
	}
	prop *gun = chr->gunprop;
	const char *model = "none", *weapon = "none";
	if (gun) {
		// Not fatal: a gun that fails the check is still let go of, and the list jumps.
		s_aiGraphRequireCurrentGunProp(kind, gun, &model, &weapon);
	}
	chr->gunprop = nullptr;
	s32 recovered = 0;
	if (gun && gun->obj && !gun->parent && gun->type == PROPTYPE_WEAPON) {
		propDeregisterRooms(gun);
		propDelist(gun);
		propDisable(gun);
		if (chrEquipWeapon) {
			chrEquipWeapon(gun->weapon, chr);
		}
		recovered = 1;
	}
	aigraph::applyBranch(1, label, 4);
	if (gun) {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action recover_gun chr_rows=%d source_chr=%d gun_model_id=%s weapon_id=%s label=%d "
				"recovered=%d source=%s objects=%s "
				"backend=graph.ai.action.gun_interaction+ai/ailists.json+objects.json+scene.glb",
				rows, chrnum, model, weapon, label, recovered, s.ai_lists_path, s.objects_path);
	}
	return 1;
}

// [SECTION] player navigation

s32 scenarioSourceAiGraphExecutePlayerAutoWalk(chrdata *basechr, s32 chrnum, s32 pad_id, s32 walkspeed,
		s32 turnspeed, s32 lookup, s32 dist)
{
	const char *kind = "player_auto_walk";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_player_auto_walk_logged;
	s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_player_auto_walk_node_count, {});
	if (node > 0 && (!s_aiGraphSourcePresent(s.ai_lists_path) || !s_aiGraphSourcePresent(s.pads_path))) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json or pads.json source");
		node = -1;
	}
	if (node == 0) {
		return 0;
	}
	s32 padRows = 0, rows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, pad_id, &padRows)
			|| !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(9);
		return 1;
	}
	s32 checked = 0, applied = 0;
	if (aigraph::isPlayerProp(chr)) {
		const s32 num = playerSlotOf(chr);
		player *p = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &p)) {
			s_aiGraphConsume(9);
			return 1;
		}
		checked = 1;
		if (p && playerAutoWalk) {
			asPlayer(num, [&] { playerAutoWalk((s16)pad_id, (u8)walkspeed, (u8)turnspeed, (u8)lookup, (u8)dist); });
			applied = 1;
		}
	}
	s_aiGraphConsume(9);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action player_auto_walk chr=%d chr_rows=%d target_chr=%d player_checked=%d pad=%d "
			"found=1 pad_rows=%d applied=%d source=%s pads=%s "
			"backend=graph.ai.action.player_navigation+ai/ailists.json+pads.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, pad_id, padRows, applied, s.ai_lists_path, s.pads_path);
	return 1;
}

// [SECTION] object room

s32 scenarioSourceAiGraphExecuteIfObjInRoom(chrdata *basechr, s32 tag_id, s32 room_id, s32 label)
{
	const char *kind = "if_obj_in_room";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_if_obj_in_room_logged;
	const s32 node = inlineNode(kind, NODE_CONDITION, s.level_ai_if_obj_in_room_node_count,
			{ { s.ai_lists_path, R_AI }, { s.objects_path, "missing objects.json source" },
					{ s.pads_path, "missing pads.json source" } });
	if (node == 0) {
		return 0;
	}
	s32 objectRows = 0, padRows = 0;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)
			|| !s_aiGraphRequireRuntimePad(kind, room_id, &padRows)) {
		aigraph::applyBranch(0, label, 6);
		return 1;
	}
	const s32 room = chrGetPadRoom(basechr, room_id);
	const defaultobj *obj = objFindByTagId(tag_id);
	// Unlike the legacy test, an object without a prop is in no room.
	const s32 taken = obj && room >= 0 && obj->prop && obj->prop->rooms[0] == room ? 1 : 0;
	aigraph::applyBranch(taken, label, 6);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_obj_in_room tag=%d object_rows=%d pad=%d found=1 pad_rows=%d "
			"resolved_room=%d label=%d result=%d source=%s objects=%s pads=%s "
			"backend=graph.ai.condition.object_room+ai/ailists.json+objects.json+pads.json+scene.glb",
			tag_id, objectRows, room_id, padRows, room, label, taken, s.ai_lists_path, s.objects_path, s.pads_path);
	return 1;
}

// [SECTION] character inventory

s32 scenarioSourceAiGraphExecuteRemoveWeaponFromInventory(s32 weaponnum)
{
	const char *kind = "remove_weapon_from_inventory";
	scenario_source_graph_state &s = S();
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_remove_weapon_from_inventory_node_count,
			{ { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	const char *weapon = node > 0 ? s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "inventory") : nullptr;
	if (!weapon) {
		s_aiGraphConsume(3);
		return 1;
	}
	if (g_Vars.currentplayer && invRemoveItemByNum) {
		invRemoveItemByNum(weaponnum);
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_remove_weapon_from_inventory_logged,
			"SCENARIO.GRAPH: AI action remove_weapon_from_inventory weapon_id=%s source=%s "
			"backend=graph.ai.action.character_inventory+ai/ailists.json",
			weapon, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteClearInventory(void)
{
	const char *kind = "clear_inventory";
	scenario_source_graph_state &s = S();
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_clear_inventory_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(3);
		return 1;
	}
	const s32 prev = g_Vars.currentplayernum;
	s32 count = 0, checked = 0, cleared = 0;
	for (const player *p : g_Vars.players) {
		count += p != nullptr;
	}
	for (s32 i = 0; i < count; i++) {
		player *p = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, i, &p)) {
			setCurrentPlayerNum(prev);
			s_aiGraphConsume(3);
			return 1;
		}
		checked++;
		// The player numbers choose, not the player records (a missing slot has nothing to clear).
		if (!p || (i != g_Vars.varekplayernum && i != g_Vars.coopplayernum)) {
			continue;
		}
		setCurrentPlayerNum(i);
		if (invClear) {
			invClear();
		}
		p->devicesactive = 0;
		if (invGiveSingleWeapon) {
			invGiveSingleWeapon(WEAPON_UNARMED);
		}
		if (bgunEquipWeapon) {
			bgunEquipWeapon(WEAPON_UNARMED);
		}
		cleared++;
	}
	setCurrentPlayerNum(prev);
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_clear_inventory_logged,
			"SCENARIO.GRAPH: AI action clear_inventory checked_players=%d players=%d source=%s "
			"backend=graph.ai.action.character_inventory+ai/ailists.json",
			checked, cleared, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteReleaseObject(void)
{
	const char *kind = "release_object";
	scenario_source_graph_state &s = S();
	const s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_release_object_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node > 0 && bmoveSetModeForAllPlayers) {
		bmoveSetModeForAllPlayers(0);
	}
	s_aiGraphConsume(3);
	if (node > 0) {
		QV_AI_NOTE_ONCE(&s.ai_action_release_object_logged,
				"SCENARIO.GRAPH: AI action release_object source=%s "
				"backend=graph.ai.action.character_inventory+ai/ailists.json",
				s.ai_lists_path);
	}
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrGrabObject(chrdata *basechr, s32 chrnum, s32 tag_id)
{
	const char *kind = "chr_grab_object";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_grab_object_logged;
	s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_chr_grab_object_node_count, {});
	if (node > 0 && (!s_aiGraphSourcePresent(s.ai_lists_path) || !s_aiGraphSourcePresent(s.objects_path))) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json or objects.json source");
		node = -1;
	}
	if (node == 0) {
		return 0;
	}
	s32 objectRows = 0, rows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)
			|| !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(4);
		return 1;
	}
	defaultobj *obj = objFindByTagId(tag_id);
	s32 checked = 0, grabbed = 0;
	if (aigraph::isPlayerProp(chr) && obj && obj->prop) {
		const s32 num = playerSlotOf(chr);
		player *p = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &p)) {
			s_aiGraphConsume(4);
			return 1;
		}
		checked = 1;
		if (p) {
			// Only a player standing upright on foot takes hold.
			asPlayer(num, [&] {
				const player *cur = g_Vars.currentplayer;
				if (cur && cur->varekmovemode == 0 && bmoveGetCrouchPos && bmoveGetCrouchPos() == CROUCHPOS_STAND
						&& cur->crouchoffset == 0.0f && bmoveGrabProp) {
					bmoveGrabProp(obj->prop);
					grabbed = 1;
				}
			});
		}
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_grab_object chr=%d chr_rows=%d target_chr=%d player_checked=%d tag=%d "
			"object_rows=%d grabbed=%d source=%s objects=%s "
			"backend=graph.ai.action.character_inventory+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, tag_id, objectRows, grabbed, s.ai_lists_path,
			s.objects_path);
	return 1;
}

// [SECTION] lighting

s32 scenarioSourceAiGraphExecuteSetLights(chrdata *chr, s32 padnum, s32 operation, s32 arg1, s32 arg2, s32 duration)
{
	const char *kind = "set_lights";
	scenario_source_graph_state &s = S();
	s32 node = inlineNode(kind, NODE_ACTION, s.level_ai_set_lights_node_count, {});
	if (node > 0 && (!s_aiGraphSourcePresent(s.ai_lists_path) || !s_aiGraphSourcePresent(s.pads_path))) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json or pads.json source");
		node = -1;
	}
	if (node == 0) {
		return 0;
	}
	s32 padRows = 0, rows = 0, chrnum = -1;
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, padnum, &padRows)
			|| !s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		return 1;
	}
	// Unlike the legacy path, the room is that of the running character's pad, and there is none without it.
	const s32 room = chr && chr->prop ? chrGetPadRoom(chr, padnum) : -1;
	if (room >= 0 && room < g_Vars.roomcount) {
		if (operation == LIGHTOP_ON) {
			roomSetLightsOn(room, 1);
		} else if (operation == LIGHTOP_OFF) {
			roomSetLightsOn(room, 0);
		} else {
			roomSetLightOp(room, operation, (u8)arg1, (u8)arg2, (u8)duration);
		}
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_lights_logged,
			"SCENARIO.GRAPH: AI action set_lights pad=%d found=1 pad_rows=%d chr_rows=%d source_chr=%d room=%d op=%d "
			"source=%s pads=%s backend=graph.ai.action.lighting+pads.json",
			padnum, padRows, rows, chrnum, room, operation, s.ai_lists_path, s.pads_path);
	return 1;
}

} // extern "C"
