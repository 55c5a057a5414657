/*
 * AI graph gates of a character's same-floor distance to a pad, the
 * clearing of references to a character, model-part visibility, object
 * health, special death animations and the room a character searches.
 *
 * Two shapes meet here. The distance test, the reference clearing and the
 * health test consume the command or take their branch themselves (the
 * handler returns at once when they answer nonzero). The other five are
 * effects the handler consumes whatever the gate answers: they never move
 * the list, and a refused check makes them answer 1 without effect.
 *
 * The differences from the legacy paths: a pad outside the pad table, a
 * tag naming no source object and a special death mode past 6 are refused
 * (the test takes its false branch, the effect is skipped); a model part's
 * visibility is passed as 0 or 1, not as the byte.
 *
 * Index: [SECTION] helpers, pad and references, model parts, object health,
 * special death and room to search.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The characters' own part toggle, and the props library's part visibility, weak as in the characters' library
 * (programs without the props library have no object models). */
extern "C" {
void chrToggleModelPart(struct chrdata *chr, s32 partnum);
void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible) __attribute__((weak));
}

namespace {

using aigraph::inlineNode;

// [SECTION] helpers

constexpr s32 DISTANCE_LEN = 8;
constexpr s32 REFERENCES_LEN = 2;
constexpr s32 HEALTH_TEST_LEN = 6;
constexpr const char *R_AI = "missing ai/ailists.json source";
constexpr const char *R_AI_PADS = "missing ai/ailists.json or pads.json source";

#define PART_BACKEND "backend=graph.ai.action.model_part+ai/ailists.json+objects.json"
#define HEALTH_BACKEND "backend=graph.ai.action.object_health+ai/ailists.json+objects.json"

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The tagged object when it has a prop (the legacy paths' object), else null. */
defaultobj *s_liveObject(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->prop ? obj : nullptr;
}

} // namespace

extern "C" {

// [SECTION] pad and references

s32 scenarioSourceAiGraphExecuteIfChrSameFloorDistanceToPadLessThan(chrdata *basechr, s32 chrnum, f32 distance,
		s32 padnum, s32 label)
{
	const char *kind = "if_chr_same_floor_distance_to_pad_less_than";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_if_chr_same_floor_distance_to_pad_less_than_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.condition.%s node",
			s.level_ai_if_chr_same_floor_distance_to_pad_less_than_node_count,
			{ { s.ai_lists_path, R_AI_PADS }, { s.pads_path, R_AI_PADS } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, padRows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, padnum, &padRows)
			|| !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		aigraph::applyBranch(0, label, DISTANCE_LEN);
		return 1;
	}
	const f32 actual = chr ? chrGetSameFloorDistanceToPad(chr, padnum) : 0.0f;
	const s32 branch = chr && distance > actual ? 1 : 0;
	aigraph::applyBranch(branch, label, DISTANCE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_same_floor_distance_to_pad_less_than chr=%d chr_rows=%d target_chr=%d "
			"pad=%d found=1 pad_rows=%d actual=%.2f threshold=%.2f branch=%d label=%d source=%s pads=%s "
			"backend=graph.ai.action.pad_reference+ai/ailists.json+pads.json",
			chrnum, rows, chr ? chr->chrnum : -1, padnum, padRows, (double)actual, (double)distance, branch, label,
			s.ai_lists_path, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRemoveReferencesToChr(chrdata *chr)
{
	const char *kind = "remove_references_to_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_remove_references_to_chr_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.action.%s node",
			s.level_ai_remove_references_to_chr_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, sourceChr = -1;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &sourceChr)) {
		s_aiGraphConsume(REFERENCES_LEN);
		return 1;
	}
	s32 propnum = -1;
	if (chr && chr->prop && g_Vars.props) {
		propnum = (s32)(chr->prop - g_Vars.props);
		chrClearReferences(propnum);
	}
	s_aiGraphConsume(REFERENCES_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action remove_references_to_chr prop=%d applied=%d chr_rows=%d source_chr=%d source=%s "
			"backend=graph.ai.action.pad_reference+ai/ailists.json",
			propnum, propnum >= 0 ? 1 : 0, rows, sourceChr, s.ai_lists_path);
	return 1;
}

// [SECTION] model parts

s32 scenarioSourceAiGraphExecuteChrToggleModelPart(chrdata *basechr, s32 chrnum, s32 partnum)
{
	const char *kind = "chr_toggle_model_part";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_toggle_model_part_logged;
	if (!s_aiGraphRequireModelPartNode(kind, s.level_ai_chr_toggle_model_part_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		return 1;
	}
	if (chr) {
		chrToggleModelPart(chr, partnum);
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_toggle_model_part chr=%d chr_rows=%d target_chr=%d part=%d source=%s "
			"objects=%s " PART_BACKEND,
			chrnum, rows, chr ? chr->chrnum : -1, partnum, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteObjSetModelPartVisible(s32 tag_id, s32 partnum, s32 visible)
{
	const char *kind = "obj_set_model_part_visible";
	scenario_source_graph_state &s = S();
	if (!s_aiGraphRequireModelPartNode(kind, s.level_ai_obj_set_model_part_visible_node_count)) {
		return 0;
	}
	s32 objectRows = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		return 1;
	}
	defaultobj *obj = s_liveObject(tag_id);
	if (obj && objSetModelPartVisible) {
		objSetModelPartVisible(obj, partnum, visible != 0);
	}
	QV_AI_NOTE_ONCE(&s.ai_action_obj_set_model_part_visible_logged,
			"SCENARIO.GRAPH: AI action obj_set_model_part_visible tag=%d object_rows=%d part=%d visible=%d source=%s "
			"objects=%s " PART_BACKEND,
			tag_id, objectRows, partnum, visible != 0, s.ai_lists_path, s.objects_path);
	return 1;
}

// [SECTION] object health

s32 scenarioSourceAiGraphExecuteIfObjHealthLessThan(s32 tag_id, s32 damage, s32 label)
{
	const char *kind = "if_obj_health_less_than";
	scenario_source_graph_state &s = S();
	if (!s_aiGraphRequireObjectHealthNode(kind, s.level_ai_if_obj_health_less_than_node_count)) {
		return 0;
	}
	s32 objectRows = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		aigraph::applyBranch(0, label, HEALTH_TEST_LEN);
		return 1;
	}
	const defaultobj *obj = s_liveObject(tag_id);
	const s32 result = obj && obj->damage < damage ? 1 : 0;
	aigraph::applyBranch(result, label, HEALTH_TEST_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_if_obj_health_less_than_logged,
			"SCENARIO.GRAPH: AI action if_obj_health_less_than tag=%d object_rows=%d damage=%d result=%d source=%s "
			"objects=%s " HEALTH_BACKEND,
			tag_id, objectRows, damage, result, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetObjHealth(s32 tag_id, s32 damage)
{
	const char *kind = "set_obj_health";
	scenario_source_graph_state &s = S();
	if (!s_aiGraphRequireObjectHealthNode(kind, s.level_ai_set_obj_health_node_count)) {
		return 0;
	}
	s32 objectRows = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		return 1;
	}
	if (defaultobj *obj = s_liveObject(tag_id)) {
		obj->damage = (s16)damage;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_obj_health_logged,
			"SCENARIO.GRAPH: AI action set_obj_health tag=%d object_rows=%d damage=%d source=%s objects=%s "
			HEALTH_BACKEND,
			tag_id, objectRows, damage, s.ai_lists_path, s.objects_path);
	return 1;
}

// [SECTION] special death and room to search

s32 scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(chrdata *basechr, s32 chrnum, s32 animation)
{
	const char *kind = "set_chr_special_death_animation";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_set_chr_special_death_animation_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.action.%s node",
			s.level_ai_set_chr_special_death_animation_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	const char *anim = "none", *alternate = "none", *fallback = "none";
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)
			|| !s_aiGraphResolveSpecialDeathAnimationCatalogIds(kind, animation, &anim, &alternate, &fallback)) {
		return 1;
	}
	if (chr) {
		chr->specialdie = (u32)animation & 0xffu;
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action set_chr_special_death_animation chr=%d chr_rows=%d target_chr=%d specialdie=%d "
			"anim_id=%s alt_anim_id=%s chair_fallback_anim_id=%s source=%s "
			"backend=graph.ai.action.special_death+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, animation, anim, alternate, fallback, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetRoomToSearch(chrdata *chr)
{
	const char *kind = "set_room_to_search";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_set_room_to_search_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.action.%s node",
			s.level_ai_set_room_to_search_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, selfnum = -1, targetRows = 0, selector = 0;
	chrdata *target = nullptr;
	if (node < 0 || !aigraph::requireChrPointer(kind, chr, &rows, &selfnum)
			|| !s_aiGraphResolveRuntimeCharacterRefOrSelector(kind, chr, CHRREF_TARGET, &targetRows, &target,
					&selector)) {
		return 1;
	}
	s32 room = -1, targetnum = -1;
	if (chr && target && target->prop) {
		room = target->prop->rooms[0];
		targetnum = target->chrnum;
		chr->roomtosearch = (u16)room;
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action set_room_to_search chr_rows=%d chr=%d target_chr=%d target_selector=%d room=%d "
			"source=%s scene=scene.glb backend=graph.ai.action.room_search+ai/ailists.json+scene.glb",
			rows, chr ? chr->chrnum : -1, targetnum, selector, room, s.ai_lists_path);
	return 1;
}

} // extern "C"
