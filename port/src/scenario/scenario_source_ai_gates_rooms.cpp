/*
 * AI graph gates of rooms, carried objects and weapons, and the alarm: is a
 * character or the target in a pad's room (or, on the drone stage, a
 * player's drone near a pad), does a player carry a tagged object or hold a
 * weapon, is a weapon thrown (onto an object), is a gun unclaimed (claiming
 * the running character's dropped gun), is an object healthy; and trying to
 * start, raising and stopping the alarm.
 *
 * Every gate follows the handled contract: 0 lets the handler run its legacy
 * path; nonzero means the gate has taken the branch or consumed the command.
 * A refused check takes the false branch (a condition) or consumes the
 * command (an action). The predicates are the legacy paths'; what differs is
 * that references are checked first (pads against the pad table before the
 * room is read, characters and tags for provenance, a player's slot, the
 * weapons against the catalog, the gun prop), and a refusal never acts.
 *
 * Index: [SECTION] helpers, rooms, objects and weapons, the alarm.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/eyespy.h"
#include "game/inv.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
s32 objIsHealthy(struct defaultobj *obj);
/* The weapon objects' and the machines' libraries lie above the characters'; a program without them finds no landed
 * weapon and has no alarm to raise or stop. */
weaponobj *weaponFindLanded(s32 weaponnum) __attribute__((weak));
void alarmActivate(void) __attribute__((weak));
void alarmDeactivate(void) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;
using aigraph::playerNumOf;

// [SECTION] helpers

constexpr s32 IF_CHR_IN_ROOM_LEN = 7;
constexpr s32 IF_TARGET_IN_ROOM_LEN = 5;
// if_chr_has_object, if_weapon_thrown_on_object, if_chr_has_weapon_equipped and if_gun_unclaimed; the other two 4.
constexpr s32 OBJECT_COND_LEN = 5;
constexpr s32 SHORT_COND_LEN = 4;
constexpr s32 TRY_START_ALARM_LEN = 5;
constexpr s32 ALARM_LEN = 2;
constexpr s32 DRONE_ROOM_STAGE_INDEX = 10;
constexpr f32 DRONE_NEAR_PAD = 150.0f;
constexpr u32 OBJFLAG_GUNCLAIMED = 0x00400000;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The player slot check of a player character: 1 passed (checked set when it was a player), 0 refused (a slot that
 * yields no player). */
s32 s_playerSlot(const char *kind, const chrdata *chr, s32 *out_num, s32 *out_checked)
{
	*out_num = playerNumOf(chr);
	*out_checked = 0;
	if (!aigraph::isPlayerProp(chr)) {
		return 1;
	}
	player *p = nullptr;
	s_aiGraphRequireRuntimePlayerSlot(kind, *out_num, &p);
	if (!p) {
		return 0;
	}
	*out_checked = 1;
	return 1;
}

/* The number of non-null player slots; the drone walk takes the slots from 0 while below it. */
s32 s_playerSlotsInUse()
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p ? 1 : 0;
	}
	return n;
}

/* Room type 2: a player's drone nearer than 150 to the pad. Returns 0 when a slot is refused. */
s32 s_droneNearPad(const char *kind, s32 pad, s32 *out_walked, bool *out_near)
{
	const s32 n = s_playerSlotsInUse();
	*out_near = false;
	*out_walked = 0;
	for (s32 i = 0; i < n; i++) {
		player *p = nullptr;
		s_aiGraphRequireRuntimePlayerSlot(kind, i, &p);
		if (!p) {
			return 0;
		}
		*out_walked = i + 1;
		if (p->eyespy && p->eyespy->prop && p->eyespy->prop->chr
				&& chrGetDistanceToPad(p->eyespy->prop->chr, pad) < DRONE_NEAR_PAD) {
			*out_near = true;
		}
	}
	return 1;
}

/* A tagged object with a prop, else null. */
defaultobj *s_objectWithProp(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->prop ? obj : nullptr;
}

/* The alarm gates' own checks in their order: 1 passed, 0 inactive, -1 reported (the caller consumes). */
s32 s_alarmChecks(const char *kind, s32 node_count, const char *node_reason, bool needs_chr, bool needs_pads)
{
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailure(kind, node_reason);
		return -1;
	}
	if (needs_chr && !g_Vars.chrdata) {
		s_aiGraphRuntimeFailure(kind, "missing chr");
		return -1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		return -1;
	}
	if (needs_pads && !s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(kind, "missing pads.json source");
		return -1;
	}
	return 1;
}

} // namespace

extern "C" {

// [SECTION] rooms

s32 scenarioSourceAiGraphExecuteIfChrInRoom(chrdata *basechr, s32 chrnum, s32 room_type, s32 padnum, s32 label)
{
	const char *kind = "if_chr_in_room";
	scenario_source_graph_state &s = S();
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_chr_in_room_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, IF_CHR_IN_ROOM_LEN);
		return 1;
	}
	s32 *logged = &s.ai_condition_if_chr_in_room_logged;
	s32 rows = 0, padRows = 0, walked = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphApplyBranch(0, label, IF_CHR_IN_ROOM_LEN);
		return 1;
	}
	// Room type 1 compares with the running character's room to search and names no pad; the others read the pad
	// operand as a room only after it passed the pad check.
	const s32 checked = room_type == 1 ? s_aiGraphRequireRuntimePadTable(kind, &padRows)
									   : s_aiGraphRequireRuntimePad(kind, padnum, &padRows);
	if (!checked) {
		s_aiGraphApplyBranch(0, label, IF_CHR_IN_ROOM_LEN);
		return 1;
	}
	const s32 room = room_type != 1 && basechr ? chrGetPadRoom(basechr, padnum) : -1;
	bool holds = false;
	if (room_type == 0) {
		holds = chr && chr->prop && room >= 0 && chr->prop->rooms[0] == room;
	} else if (room_type == 1) {
		holds = chr && chr->prop && basechr && (u16)chr->prop->rooms[0] == basechr->roomtosearch;
	} else if (room_type == 2 && stageGetIndex(g_Vars.stagenum) == DRONE_ROOM_STAGE_INDEX) {
		if (!s_droneNearPad(kind, padnum, &walked, &holds)) {
			s_aiGraphApplyBranch(0, label, IF_CHR_IN_ROOM_LEN);
			return 1;
		}
	}
	s_aiGraphApplyBranch(holds, label, IF_CHR_IN_ROOM_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_in_room chr=%d room_type=%d pad=%d found=%d pad_rows=%d "
			"checked_players=%d room=%d label=%d result=%d source=%s pads=%s "
			"backend=graph.ai.condition.room_object_weapon+ai/ailists.json+pads.json",
			chrnum, room_type, padnum, room_type == 1 ? 0 : 1, padRows, walked, room, label, holds ? 1 : 0,
			s.ai_lists_path, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTargetInRoom(chrdata *chr, s32 padnum, s32 label)
{
	const char *kind = "if_target_in_room";
	scenario_source_graph_state &s = S();
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_target_in_room_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	s32 padRows = 0;
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, padnum, &padRows)) {
		s_aiGraphApplyBranch(0, label, IF_TARGET_IN_ROOM_LEN);
		return 1;
	}
	s32 room = -1;
	bool holds = false;
	if (chr) {
		prop *target = chrGetTargetProp(chr);
		room = chrGetPadRoom(chr, padnum);
		holds = target && room >= 0 && target->rooms[0] == room;
	}
	s_aiGraphApplyBranch(holds, label, IF_TARGET_IN_ROOM_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_target_in_room_logged,
			"SCENARIO.GRAPH: AI condition if_target_in_room pad=%d found=1 pad_rows=%d room=%d label=%d result=%d "
			"source=%s pads=%s backend=graph.ai.condition.room_object_weapon+ai/ailists.json+pads.json",
			padnum, padRows, room, label, holds ? 1 : 0, s.ai_lists_path, s.pads_path);
	return 1;
}

// [SECTION] objects and weapons

s32 scenarioSourceAiGraphExecuteIfChrHasObject(chrdata *basechr, s32 chrnum, s32 tag_id, s32 label)
{
	const char *kind = "if_chr_has_object";
	scenario_source_graph_state &s = S();
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_chr_has_object_node_count, 0, 1);
	if (node == 0) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_has_object_logged;
	s32 objectRows = 0, rows = 0, num = -1, checked = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)
			|| !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)
			|| !s_playerSlot(kind, chr, &num, &checked)) {
		s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
		return 1;
	}
	defaultobj *obj = s_objectWithProp(tag_id);
	bool holds = false;
	if (obj && checked) {
		holds = asPlayer(num, [&] { return invHasProp(obj->prop) != 0; });
	}
	s_aiGraphApplyBranch(holds, label, OBJECT_COND_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_has_object chr=%d chr_rows=%d target_chr=%d player_checked=%d tag=%d "
			"object_rows=%d label=%d result=%d source=%s objects=%s "
			"backend=graph.ai.condition.room_object_weapon+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, tag_id, objectRows, label, holds ? 1 : 0, s.ai_lists_path,
			s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfWeaponThrown(s32 weaponnum, s32 label)
{
	const char *kind = "if_weapon_thrown";
	scenario_source_graph_state &s = S();
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_weapon_thrown_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	const char *weapon = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "thrown");
	if (!weapon) {
		s_aiGraphApplyBranch(0, label, SHORT_COND_LEN);
		return 1;
	}
	const bool holds = weaponFindLanded && weaponFindLanded(weaponnum) != nullptr;
	s_aiGraphApplyBranch(holds, label, SHORT_COND_LEN);
	s_aiGraphLogRoomObjectWeaponBranchWeapon(kind, weapon, label, holds ? 1 : 0,
			&s.ai_condition_if_weapon_thrown_logged);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfWeaponThrownOnObject(s32 weaponnum, s32 tag_id, s32 label)
{
	const char *kind = "if_weapon_thrown_on_object";
	scenario_source_graph_state &s = S();
	const s32 node =
			s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_weapon_thrown_on_object_node_count, 0, 1);
	if (node == 0) {
		return 0;
	}
	s32 objectRows = 0;
	const char *weapon = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)
			|| !(weapon = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "thrown"))) {
		s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
		return 1;
	}
	bool holds = false;
	if (defaultobj *obj = s_objectWithProp(tag_id)) {
		for (prop *child = obj->prop->child; child && !holds; child = child->next) {
			holds = child->type == PROPTYPE_WEAPON && child->weapon
					&& child->weapon->gunsettings.weaponnum == weaponnum;
		}
	}
	s_aiGraphApplyBranch(holds, label, OBJECT_COND_LEN);
	s_aiGraphLogRoomObjectWeaponBranchWeaponObject(kind, tag_id, objectRows, weapon, label, holds ? 1 : 0,
			&s.ai_condition_if_weapon_thrown_on_object_logged);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrHasWeaponEquipped(chrdata *basechr, s32 chrnum, s32 weaponnum, s32 label)
{
	const char *kind = "if_chr_has_weapon_equipped";
	scenario_source_graph_state &s = S();
	const s32 node =
			s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_chr_has_weapon_equipped_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_has_weapon_equipped_logged;
	s32 rows = 0, num = -1, checked = 0;
	chrdata *chr = nullptr;
	const char *weapon = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "equipped");
	if (!weapon || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)
			|| !s_playerSlot(kind, chr, &num, &checked)) {
		s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
		return 1;
	}
	bool holds = false;
	if (checked) {
		holds = asPlayer(num, [&] { return bgunGetWeaponNum(0) == weaponnum; });
	}
	s_aiGraphApplyBranch(holds, label, OBJECT_COND_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_has_weapon_equipped chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d weapon_id=%s label=%d result=%d source=%s "
			"backend=graph.ai.condition.room_object_weapon+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, checked, weapon, label, holds ? 1 : 0, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfGunUnclaimed(chrdata *chr, s32 tag_id, s32 mode, s32 label)
{
	const char *kind = "if_gun_unclaimed";
	scenario_source_graph_state &s = S();
	// Only the tag test needs the objects: the running character's own gun is no setup object.
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_gun_unclaimed_node_count, 0,
			mode == 0 ? 1 : 0);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
		return 1;
	}
	bool holds = false;
	if (mode != 0) {
		prop *gun = chr ? chr->gunprop : nullptr;
		if (gun && gun->obj && !gun->parent && gun->type == PROPTYPE_WEAPON) {
			const char *model = "none", *weapon = "none";
			if (!s_aiGraphRequireCurrentGunProp(kind, gun, &model, &weapon)) {
				s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
				return 1;
			}
			if (gun->obj->prop) {
				gun->obj->flags |= OBJFLAG_GUNCLAIMED;
				holds = true;
			}
		}
	} else {
		s32 objectRows = 0;
		if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
			s_aiGraphApplyBranch(0, label, OBJECT_COND_LEN);
			return 1;
		}
		holds = s_objectWithProp(tag_id) != nullptr;
	}
	s_aiGraphApplyBranch(holds, label, OBJECT_COND_LEN);
	s_aiGraphLogRoomObjectWeaponBranch(kind, tag_id, label, holds ? 1 : 0, &s.ai_condition_if_gun_unclaimed_logged);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfObjectHealthy(s32 tag_id, s32 label)
{
	const char *kind = "if_object_healthy";
	scenario_source_graph_state &s = S();
	const s32 node = s_aiGraphPrepareRoomObjectWeaponBranch(kind, s.level_ai_if_object_healthy_node_count, 0, 1);
	if (node == 0) {
		return 0;
	}
	s32 objectRows = 0;
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		s_aiGraphApplyBranch(0, label, SHORT_COND_LEN);
		return 1;
	}
	defaultobj *obj = s_objectWithProp(tag_id);
	const bool holds = obj && objIsHealthy(obj);
	s_aiGraphApplyBranch(holds, label, SHORT_COND_LEN);
	s_aiGraphLogRoomObjectWeaponBranch(kind, tag_id, label, holds ? 1 : 0, &s.ai_condition_if_object_healthy_logged);
	return 1;
}

// [SECTION] the alarm

s32 scenarioSourceAiGraphExecuteTryStartAlarm(chrdata *chr, s32 padnum, s32 label)
{
	const char *kind = "try_start_alarm";
	scenario_source_graph_state &s = S();
	const s32 ready = s_alarmChecks(kind, s.level_ai_try_start_alarm_node_count,
			"missing scenario.ai.action.try_start_alarm node", true, true);
	if (ready == 0) {
		return 0;
	}
	s32 padRows = 0;
	if (ready < 0 || !s_aiGraphRequireRuntimePad(kind, padnum, &padRows)) {
		s_aiGraphApplyBranch(0, label, TRY_START_ALARM_LEN);
		return 1;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		return 0; // no setup character source: the legacy path runs
	}
	// A character reported missing (none, or one without a prop) is not asked.
	const bool started = chr && chr->prop && chrTryStartAlarm(chr, padnum);
	s_aiGraphApplyBranch(started, label, TRY_START_ALARM_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_try_start_alarm_logged,
			"SCENARIO.GRAPH: AI action try_start_alarm chr_rows=%d source_chr=%d pad=%d found=1 pad_rows=%d label=%d "
			"source=%s backend=graph.ai.action.try_start_alarm+pads.json",
			rows, chrnum, padnum, padRows, label, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteActivateAlarm(void)
{
	scenario_source_graph_state &s = S();
	const s32 ready = s_alarmChecks("activate_alarm", s.level_ai_activate_alarm_node_count,
			"missing scenario.ai.action.activate_alarm node", false, false);
	if (ready == 0) {
		return 0;
	}
	if (ready > 0 && alarmActivate) {
		alarmActivate();
	}
	s_aiGraphConsume(ALARM_LEN);
	if (ready > 0) {
		QV_AI_NOTE_ONCE(&s.ai_action_activate_alarm_logged,
				"SCENARIO.GRAPH: AI action activate_alarm source=%s "
				"backend=graph.ai.action.activate_alarm+ai/ailists.json",
				s.ai_lists_path);
	}
	return 1;
}

s32 scenarioSourceAiGraphExecuteDeactivateAlarm(void)
{
	scenario_source_graph_state &s = S();
	const s32 ready = s_alarmChecks("deactivate_alarm", s.level_ai_deactivate_alarm_node_count,
			"missing scenario.ai.action.deactivate_alarm node", false, false);
	if (ready == 0) {
		return 0;
	}
	if (ready > 0 && alarmDeactivate) {
		alarmDeactivate();
	}
	s_aiGraphConsume(ALARM_LEN);
	if (ready > 0) {
		QV_AI_NOTE_ONCE(&s.ai_action_deactivate_alarm_logged,
				"SCENARIO.GRAPH: AI action deactivate_alarm source=%s "
				"backend=graph.ai.action.deactivate_alarm+ai/ailists.json",
				s.ai_lists_path);
	}
	return 1;
}

} // extern "C"
