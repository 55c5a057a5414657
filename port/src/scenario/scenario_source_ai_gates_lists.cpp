/*
 * AI graph gates of random draws, debug print and no-operations, and the
 * running character's special lists (shot, punch-dodge, shooting-at-me,
 * dark-room, player-dead).
 *
 * set_list and return_list switch lists. set_return_list and return_list
 * without a running character work on the first running vehicle (truck,
 * heli, hovercar) after the vehicle check.
 *
 * Every gate here consumes its command itself on every path on which it
 * answers nonzero (a condition branches or takes +4); an inactive graph
 * answers 0 and the handler runs its legacy path. A node failure is
 * reported and the gate goes on. A running character that a check refuses
 * is never used: random only consumes, the tests take their false branch,
 * the list gates set nothing.
 */
#include <stddef.h>

#include "scenario_source_ai.h"

#include "game/ailist_bytecode.h"
#include "game/chrai.h"
#include "game/chr.h"
#include "lib/ailist.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_svc.h"

namespace {

constexpr s32 RANDOM_LEN = 2;
constexpr s32 IF_RANDOM_LEN = 4;
constexpr s32 SET_LIST_LEN = 5;
constexpr s32 RETURN_LIST_LEN = 2;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* Whether the state check passes any character: with the graph active and its AI lists present (its last rule).
 * Once a gate's note is written the count and number that check gives (the note's alone) are not needed, so a
 * character, or none where the check is optional, passes inline; anything else takes the check, which reports. */
bool s_statePasses()
{
	return S().level_graph_active && s_aiGraphSourcePresent(S().ai_lists_path);
}

/* if_random_less_than and if_random_greater_than: a character compares its last draw, a hovercar draws anew. */
s32 s_ifRandom(const char *kind, s32 node_count, s32 *logged, bool less, chrdata *chr, chopperobj *hovercar,
		s32 threshold, s32 label)
{
	if (!s_aiGraphRequireRandomControlNode("condition", kind, node_count)) {
		return 0;
	}
	s32 count = 0, chrnum = -1;
	if (!(*logged && s_statePasses())
			&& !s_aiGraphRequireOptionalRuntimeCharacterStatePointer(kind, chr, &count, &chrnum)) {
		s_aiGraphApplyBranch(0, label, IF_RANDOM_LEN);
		return 1;
	}
	bool holds = false;
	if (chr) {
		holds = less ? chr->random < threshold : chr->random > threshold;
	} else if (hovercar) {
		const s32 drawn = (u8)rngRandom();
		holds = less ? drawn < threshold : drawn > threshold;
	}
	s_aiGraphApplyBranch(holds, label, IF_RANDOM_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d threshold=%d label=%d branch=%d source=%s "
			"backend=graph.ai.control.random+ai/ailists.json",
			kind, count, chrnum, threshold, label, holds ? 1 : 0, S().ai_lists_path);
	return 1;
}

/* The first running vehicle, its source type check (39 truck, 40 heli, 55 or 57 hovercar) and its return list. */
struct Vehicle {
	defaultobj *object = nullptr;
	s16 *returnlist = nullptr;
	s32 rows = 0, type = -1;
	bool ok = true;
};

Vehicle s_runningVehicle(const char *kind)
{
	Vehicle v;
	s32 a = -1, b = -1;
	if (g_Vars.truck) {
		v.object = &g_Vars.truck->base;
		v.returnlist = &g_Vars.truck->aireturnlist;
		a = OBJTYPE_TRUCK;
	} else if (g_Vars.heli) {
		v.object = &g_Vars.heli->base;
		v.returnlist = &g_Vars.heli->aireturnlist;
		a = OBJTYPE_HELI;
	} else if (g_Vars.hovercar) {
		v.object = &g_Vars.hovercar->base;
		v.returnlist = &g_Vars.hovercar->aireturnlist;
		a = OBJTYPE_HOVERCAR;
		b = OBJTYPE_CHOPPER;
	}
	v.ok = s_aiGraphRequireRuntimeVehicleObjectPointer(kind, v.object, a, b, &v.rows, &v.type) != 0;
	return v;
}

} // namespace

extern "C" {

// [SECTION] random control

s32 scenarioSourceAiGraphExecuteRandom(chrdata *chr)
{
	const char *kind = "random";
	if (!s_aiGraphRequireRandomControlNode("action", kind, S().level_ai_random_node_count)) {
		return 0;
	}
	s32 count = 0, chrnum = -1;
	// A missing character is reported and the failure's 1 returned; it is still not there to draw for.
	if (!(S().ai_action_random_logged && chr && s_statePasses())
			&& (!s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, &count, &chrnum) || !chr)) {
		s_aiGraphConsume(RANDOM_LEN);
		return 1;
	}
	chr->random = (u8)rngRandom();
	s_aiGraphConsume(RANDOM_LEN);
	QV_AI_NOTE_ONCE(&S().ai_action_random_logged,
			"SCENARIO.GRAPH: AI action random chr_rows=%d source_chr=%d value=%u source=%s "
			"backend=graph.ai.control.random+ai/ailists.json",
			count, chrnum, (u32)chr->random, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfRandomLessThan(chrdata *chr, chopperobj *hovercar, s32 threshold, s32 label)
{
	return s_ifRandom("if_random_less_than", S().level_ai_if_random_less_than_node_count,
			&S().ai_condition_if_random_less_than_logged, true, chr, hovercar, threshold, label);
}

s32 scenarioSourceAiGraphExecuteIfRandomGreaterThan(chrdata *chr, chopperobj *hovercar, s32 threshold, s32 label)
{
	return s_ifRandom("if_random_greater_than", S().level_ai_if_random_greater_than_node_count,
			&S().ai_condition_if_random_greater_than_logged, false, chr, hovercar, threshold, label);
}

// [SECTION] print and no-operations

s32 scenarioSourceAiGraphExecutePrint(void)
{
	if (!s_aiGraphRequireDebugNoOpNode("print", S().level_ai_print_node_count)) {
		return 0;
	}
	// The text and its terminator count: the interpreter has checked that the terminator lies inside the list.
	const u32 len = chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	s_aiGraphConsume((s32)len);
	QV_AI_NOTE_ONCE(&S().ai_action_print_logged,
			"SCENARIO.GRAPH: AI action print len=%u source=%s backend=graph.ai.action.debug_noop+ai/ailists.json",
			len, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteNoOp(const char *opcode_name, s32 len)
{
	if (!s_aiGraphRequireDebugNoOpNode("noop", S().level_ai_noop_node_count)) {
		return 0;
	}
	s_aiGraphConsume(len);
	// One flag for all nine handlers: the first to run names itself.
	QV_AI_NOTE_ONCE(&S().ai_action_noop_logged,
			"SCENARIO.GRAPH: AI action noop opcode=%s len=%d source=%s backend=graph.ai.action.debug_noop+ai/ailists.json",
			opcode_name && opcode_name[0] ? opcode_name : "?", len, S().ai_lists_path);
	return 1;
}

// [SECTION] list control

s32 scenarioSourceAiGraphExecuteSetList(s32 target_preset, u16 list_id)
{
	const char *kind = "set_list";
	if (!s_aiGraphRequireListControlNode(kind, S().level_ai_set_list_node_count)) {
		return 0;
	}
	u8 *list = ailistFindById(list_id);
	s32 count = 0, target = -1;
	if ((u8)target_preset == CHRREF_SELF) {
		// The running list goes on at the start of the new one; the owner takes it when it yields.
		g_Vars.ailist = list;
		g_Vars.aioffset = 0;
	} else {
		chrdata *chr = nullptr;
		if (!s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(kind, g_Vars.chrdata, target_preset, &count, &chr,
					nullptr)) {
			s_aiGraphConsume(SET_LIST_LEN);
			return 1;
		}
		if (chr) {
			chr->ailist = list;
			chr->aioffset = 0;
			chr->sleep = 0;
			target = chr->chrnum;
		}
		s_aiGraphConsume(SET_LIST_LEN);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_list_logged,
			"SCENARIO.GRAPH: AI action set_list target=%d chr_rows=%d target_chr=%d list=%u source=%s "
			"backend=graph.ai.action.list_control+ai/ailists.json",
			target_preset, count, target, (u32)list_id, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetReturnList(s32 target_preset, u16 list_id)
{
	const char *kind = "set_return_list";
	if (!s_aiGraphRequireListControlNode(kind, S().level_ai_set_return_list_node_count)) {
		return 0;
	}
	chrdata *self = g_Vars.chrdata;
	s32 count = 0, source = -1, target = -1;
	Vehicle v;
	if (self) {
		chrdata *chr = nullptr;
		s32 ok;
		if ((u8)target_preset == CHRREF_SELF) {
			ok = s_aiGraphRequireOptionalRuntimeCharacterPointer(kind, self, &count, &source);
			chr = self;
		} else {
			source = self->chrnum;
			ok = s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(kind, self, target_preset, &count, &chr,
					nullptr);
		}
		if (!ok) {
			s_aiGraphConsume(SET_LIST_LEN);
			return 1;
		}
		// Unlike the legacy path, a character without a prop keeps its list.
		if (chr && chr->prop) {
			chr->aireturnlist = (s16)list_id;
			target = chr->chrnum;
		}
	} else {
		v = s_runningVehicle(kind);
		if (!v.ok) {
			s_aiGraphConsume(SET_LIST_LEN);
			return 1;
		}
		if (v.returnlist) {
			*v.returnlist = (s16)list_id;
		}
	}
	s_aiGraphConsume(SET_LIST_LEN);
	QV_AI_NOTE_ONCE(&S().ai_action_set_return_list_logged,
			"SCENARIO.GRAPH: AI action set_return_list target=%d chr_rows=%d source_chr=%d target_chr=%d "
			"vehicle_rows=%d source_vehicle_type=%d list=%u source=%s objects=%s "
			"backend=graph.ai.action.list_control+ai/ailists.json+objects.json",
			target_preset, count, source, target, v.rows, v.type, (u32)list_id, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteReturnList(void)
{
	const char *kind = "return_list";
	if (!s_aiGraphRequireListControlNode(kind, S().level_ai_return_list_node_count)) {
		return 0;
	}
	chrdata *self = g_Vars.chrdata;
	s32 count = 0, source = -1, id = -1;
	bool found = false;
	Vehicle v;
	if (self) {
		if (!s_aiGraphRequireRuntimeCharacterStatePointer(kind, self, &count, &source)) {
			s_aiGraphConsume(RETURN_LIST_LEN);
			return 1;
		}
		id = self->aireturnlist;
		found = true;
	} else {
		v = s_runningVehicle(kind);
		if (!v.ok) {
			s_aiGraphConsume(RETURN_LIST_LEN);
			return 1;
		}
		if (v.returnlist) {
			id = *v.returnlist;
			found = true;
		}
	}
	// With nothing running there is no list to return to, as on the legacy path.
	g_Vars.ailist = found ? ailistFindById(id) : nullptr;
	g_Vars.aioffset = 0;
	QV_AI_NOTE_ONCE(&S().ai_action_return_list_logged,
			"SCENARIO.GRAPH: AI action return_list chr_rows=%d source_chr=%d vehicle_rows=%d source_vehicle_type=%d "
			"list=%d source=%s objects=%s backend=graph.ai.action.list_control+ai/ailists.json+objects.json",
			count, source, v.rows, v.type, id, S().ai_lists_path, S().objects_path);
	return 1;
}

// [SECTION] the running character's special lists

s32 scenarioSourceAiGraphExecuteSetShotList(u16 list_id)
{
	return s_aiGraphExecuteSetChrListField("set_shot_list", S().level_ai_set_shot_list_node_count, g_Vars.chrdata,
			offsetof(chrdata, aishotlist), list_id, &S().ai_action_set_shot_list_logged);
}

s32 scenarioSourceAiGraphExecuteSetPunchDodgeList(u16 list_id)
{
	return s_aiGraphExecuteSetChrListField("set_punch_dodge_list", S().level_ai_set_punch_dodge_list_node_count,
			g_Vars.chrdata, offsetof(chrdata, aipunchdodgelist), list_id, &S().ai_action_set_punch_dodge_list_logged);
}

s32 scenarioSourceAiGraphExecuteSetShootingAtMeList(u16 list_id)
{
	return s_aiGraphExecuteSetChrListField("set_shooting_at_me_list", S().level_ai_set_shooting_at_me_list_node_count,
			g_Vars.chrdata, offsetof(chrdata, aishootingatmelist), list_id,
			&S().ai_action_set_shooting_at_me_list_logged);
}

s32 scenarioSourceAiGraphExecuteSetDarkRoomList(u16 list_id)
{
	return s_aiGraphExecuteSetChrListField("set_dark_room_list", S().level_ai_set_dark_room_list_node_count,
			g_Vars.chrdata, offsetof(chrdata, aidarkroomlist), list_id, &S().ai_action_set_dark_room_list_logged);
}

s32 scenarioSourceAiGraphExecuteSetPlayerDeadList(u16 list_id)
{
	return s_aiGraphExecuteSetChrListField("set_player_dead_list", S().level_ai_set_player_dead_list_node_count,
			g_Vars.chrdata, offsetof(chrdata, aiplayerdeadlist), list_id, &S().ai_action_set_player_dead_list_logged);
}

} // extern "C"
