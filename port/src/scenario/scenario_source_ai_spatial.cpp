/*
 * AI graph gates of spatial and distance perception: line of sight to a
 * character, being on screen (the character, a character's rooms, a pad's
 * room), the target aiming at or nearly hitting the character, suspicious
 * items, the fields of view against the target, and the distances to the
 * target, to another character, from a character or the target to a pad,
 * and to any character near the running one.
 *
 * Every gate is a condition of the handled contract (scenario_source_ai.cpp):
 * 0 lets the handler run its legacy test; nonzero means the gate has taken
 * the branch or stepped over the command. A refused check always steps
 * over it (the false branch). The differences from the legacy tests: the
 * running character and the references are checked for provenance; the
 * character-to-pad tests accept any pad of the source table (the legacy ones
 * only pads below 9000); the pad room is found after the pad check; a
 * character distance to a character that does not exist never holds (the
 * distance layer measures such a one as 0 away).
 *
 * Index: [SECTION] helpers, spatial perception, distance perception.
 */
#include "scenario_source_ai.h"

#include "game/bg.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

namespace {

// [SECTION] helpers

constexpr const char *BACKEND_SPATIAL_PADS = "graph.ai.condition.spatial_perception+ai/ailists.json+pads.json";
/* 256 steps a turn, with the turn stored lists were tuned against. */
constexpr f32 AI_TURN = 6.282185f;
constexpr f32 AI_STEP = 0.00390625f;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The angle byte in radians, multiplied in this order in single precision. */
f32 s_angle(s32 angle)
{
	const f32 a = (f32)(u8)angle * AI_TURN;
	return a * AI_STEP;
}

/* The perception node check, passing inline: 0 inactive, 1 ready, else the full check's (refused) value. */
s32 s_perceptionNode(const char *name, s32 node_count)
{
	return aigraph::aiListsNode(node_count,
			[&] { return s_aiGraphRequirePerceptionAlarmNode("condition", name, node_count); });
}

/* The opening check of the spatial and distance gates (s_aiGraphRequireSpatialPerceptionActor): 0 inactive, 1 go
 * on, -1 refused. The count and number are read only while the note is to be written. */
struct Actor {
	s32 r = 0;
	aigraph::ChrCheck c;
};

Actor s_actor(const char *name, s32 node_count, chrdata *chr, s32 require_objects, const s32 *logged)
{
	Actor a;
	a.r = s_perceptionNode(name, node_count);
	if (a.r <= 0) {
		a.r = a.r < 0 ? -1 : 0;
		return a;
	}
	if (require_objects && !s_aiGraphSourcePresent(S().objects_path)) {
		s_aiGraphRuntimeFailure(name, "missing objects.json source");
		a.r = -1;
		return a;
	}
	a.c = aigraph::optionalChrPointer(name, chr, !*logged);
	a.r = a.c.ok ? 1 : -1;
	return a;
}

/* The false branch of a refused check; the command is always consumed. */
s32 s_refused(s32 label, s32 length)
{
	aigraph::applyBranch(0, label, length);
	return 1;
}

/* s_aiGraphExecuteSpatialPerceptionBranch after checks that passed: its repeated checks pass as well, so what is
 * left is the branch and the note. */
s32 s_spatialBranch(const char *name, s32 label, s32 length, s32 taken, s32 value, s32 count, s32 chrnum, s32 *logged)
{
	aigraph::applyBranch(taken, label, length);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d value=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.spatial_perception+ai/ailists.json",
			name, count, chrnum, value, label, taken ? 1 : 0, S().ai_lists_path);
	return 1;
}

/* s_aiGraphExecuteDistancePerceptionBranch, the same way. */
s32 s_distanceBranch(const char *name, s32 label, s32 length, s32 taken, u32 value, s32 count, s32 chrnum,
		s32 *logged)
{
	aigraph::applyBranch(taken, label, length);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s value=%u chr_rows=%d source_chr=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.distance_perception+ai/ailists.json",
			name, value, count, chrnum, label, taken ? 1 : 0, S().ai_lists_path);
	return 1;
}

/* A spatial condition on the running character alone: the opening check, the test when a character runs, the
 * branch and the note. */
template <typename Test>
s32 s_spatial(const char *name, s32 node_count, chrdata *chr, s32 label, s32 length, s32 value, s32 require_objects,
		s32 *logged, Test test)
{
	const Actor a = s_actor(name, node_count, chr, require_objects, logged);
	if (a.r == 0) {
		return 0;
	}
	if (a.r < 0) {
		return s_refused(label, length);
	}
	const s32 taken = chr && test(chr) ? 1 : 0;
	return s_spatialBranch(name, label, length, taken, value, a.c.count, a.c.chrnum, logged);
}

/* A distance condition on the running character: the opening check, the test, the branch and the note. */
template <typename Test>
s32 s_distance(const char *name, s32 node_count, chrdata *chr, s32 label, s32 length, u32 value, s32 *logged,
		Test test)
{
	const Actor a = s_actor(name, node_count, chr, 0, logged);
	if (a.r == 0) {
		return 0;
	}
	if (a.r < 0) {
		return s_refused(label, length);
	}
	const s32 taken = chr && test(chr) ? 1 : 0;
	return s_distanceBranch(name, label, length, taken, value, a.c.count, a.c.chrnum, logged);
}

/* The distance of the character of chrnum, referenced from the running character, against distance. */
s32 s_toChr(const char *name, s32 node_count, chrdata *chr, f32 distance, s32 chrnum, s32 label, bool less,
		s32 *logged)
{
	const Actor a = s_actor(name, node_count, chr, 0, logged);
	if (a.r == 0) {
		return 0;
	}
	if (a.r < 0) {
		return s_refused(label, 6);
	}
	chrdata *other = nullptr;
	if (chr) {
		s32 rows = 0;
		if (!aigraph::resolveChrRef(name, chr, chrnum, false, !*logged, &rows, &other)) {
			return s_refused(label, 6);
		}
	}
	s32 taken = 0;
	// A character that does not exist measures 0 away; it is never close, nor far.
	if (chr && chr->prop && other && other->prop) {
		const f32 d = chrGetDistanceToChr(chr, chrnum);
		taken = less ? distance > d : distance < d;
	}
	return s_distanceBranch(name, label, 6, taken, (u32)chrnum, a.c.count, a.c.chrnum, logged);
}

/* s_aiGraphPreparePadDistancePerceptionBranch; once the note is written its passing path is asked inline (the node,
 * both sources, the measured character, the pad preset, the pad), anything else takes the full preparation, which
 * reports. */
s32 s_preparePad(const char *name, s32 node_count, chrdata *chr, s32 padnum, s32 label, s32 length, const s32 *logged,
		s32 *out_pad, s32 *out_pad_count, s32 *out_chr_count, s32 *out_source_chr)
{
	const scenario_source_graph_state &s = S();
	if (*logged && s.level_graph_active && node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path)
			&& s_aiGraphSourcePresent(s.pads_path) && (!chr || !chr->prop || aigraph::chrPointerPasses(chr))) {
		const s32 pad = padnum != 9000 ? padnum : chr ? chrResolvePadId(chr, padnum) : -1;
		if (pad >= 0 && pad < s_countRuntimePads()) {
			*out_pad = pad;
			return 1;
		}
	}
	return s_aiGraphPreparePadDistancePerceptionBranch(name, node_count, chr, padnum, label, length, out_pad,
			out_pad_count, out_chr_count, out_source_chr);
}

/* The character of byte 2 to a pad: the pads source, the reference (optional for less, required for greater), then
 * the shared preparation on the measured character. */
s32 s_chrToPad(const char *name, s32 node_count, chrdata *basechr, s32 chrnum, f32 distance, s32 pad, s32 label,
		bool less, s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const u32 before = g_Vars.aioffset;
	const s32 source = node_count == 1 && s_aiGraphSourcePresent(S().ai_lists_path)
					&& s_aiGraphSourcePresent(S().pads_path)
			? 1
			: s_aiGraphRequirePadDistancePerceptionSource(name, node_count, label, 8);
	if (source == 0) {
		return 0;
	}
	if (source < 0) {
		// A missing source has branched already; a refused node check has not.
		return g_Vars.aioffset == before ? s_refused(label, 8) : 1;
	}
	chrdata *chr = nullptr;
	s32 refRows = 0;
	if (!aigraph::resolveChrRef(name, basechr, chrnum, less, !*logged, &refRows, &chr)) {
		return s_refused(label, 8);
	}
	s32 resolved = -1, padRows = 0, chrRows = 0, sourceChr = -1;
	const s32 r = s_preparePad(name, node_count, chr, pad, label, 8, logged, &resolved, &padRows, &chrRows,
			&sourceChr);
	if (r <= 0) {
		return r < 0 ? 1 : 0;
	}
	s32 taken = 0;
	if (chr) {
		const f32 d = chrGetDistanceToPad(chr, resolved);
		taken = less ? distance > d : distance < d;
	}
	aigraph::applyBranch(taken, label, 8);
	s_aiGraphLogPadDistancePerceptionBranch(name, chrnum, resolved, padRows, chrRows, sourceChr, label, taken, logged);
	return 1;
}

/* The running character's target to a pad (9000 the running character's pad preset). */
s32 s_targetToPad(const char *name, s32 node_count, chrdata *chr, f32 distance, s32 pad, s32 label, bool less,
		s32 *logged)
{
	s32 resolved = -1, padRows = 0, chrRows = 0, sourceChr = -1;
	const s32 r = s_preparePad(name, node_count, chr, pad, label, 7, logged, &resolved, &padRows, &chrRows,
			&sourceChr);
	if (r <= 0) {
		return r < 0 ? 1 : 0;
	}
	s32 taken = 0;
	if (chr) {
		const f32 d = chrGetDistanceFromTargetToPad(chr, resolved);
		taken = less ? distance > d : distance < d;
	}
	aigraph::applyBranch(taken, label, 7);
	s_aiGraphLogPadDistancePerceptionBranch(name, (s32)distance, resolved, padRows, chrRows, sourceChr, label, taken,
			logged);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] spatial perception

s32 scenarioSourceAiGraphExecuteIfLosToChr(chrdata *basechr, s32 chrnum, s32 label)
{
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_los_to_chr_logged;
	const s32 nodes = s.level_ai_if_los_to_chr_node_count;
	const Actor a = s_actor("if_los_to_chr", nodes, basechr, 0, logged);
	if (a.r == 0) {
		return 0;
	}
	if (a.r < 0) {
		return s_refused(label, 4);
	}
	chrdata *target = nullptr;
	s32 rows = 0;
	if (!aigraph::resolveChrRef("if_los_to_chr", basechr, chrnum, false, !*logged, &rows, &target)) {
		return s_refused(label, 4);
	}
	const s32 taken = basechr && target && target->prop
					&& chrHasLosToPos(basechr, &target->prop->pos, target->prop->rooms)
			? 1
			: 0;
	return s_spatialBranch("if_los_to_chr", label, 4, taken, chrnum, a.c.count, a.c.chrnum, logged);
}

s32 scenarioSourceAiGraphExecuteIfNeverBeenOnScreen(chrdata *chr, s32 label)
{
	return s_spatial("if_never_been_on_screen", S().level_ai_if_never_been_on_screen_node_count, chr, label, 3, 0, 0,
			&S().ai_condition_if_never_been_on_screen_logged,
			[](chrdata *c) { return (c->chrflags & CHRC_DRAWN) == 0; });
}

s32 scenarioSourceAiGraphExecuteIfOnScreen(chrdata *chr, s32 label)
{
	return s_spatial("if_on_screen", S().level_ai_if_on_screen_node_count, chr, label, 3, 0, 0,
			&S().ai_condition_if_on_screen_logged,
			[](chrdata *c) { return c->prop && (c->prop->flags & 0xc2) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfChrInOnScreenRoom(chrdata *basechr, s32 chrnum, s32 label)
{
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_chr_in_on_screen_room_logged;
	const s32 nodes = s.level_ai_if_chr_in_on_screen_room_node_count;
	const s32 node = s_perceptionNode("if_chr_in_on_screen_room", nodes);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		return s_refused(label, 4);
	}
	chrdata *target = nullptr;
	s32 rows = 0;
	if (!aigraph::resolveChrRef("if_chr_in_on_screen_room", basechr, chrnum, false, !*logged, &rows, &target)) {
		return s_refused(label, 4);
	}
	const s32 taken = s_aiGraphChrInOnScreenRoom(target) ? 1 : 0;
	return s_spatialBranch("if_chr_in_on_screen_room", label, 4, taken, chrnum, rows, target ? target->chrnum : -1,
			logged);
}

/* Its own flow: the pads source, the character, the pad, and only then the pad's room. */
s32 scenarioSourceAiGraphExecuteIfRoomIsOnScreen(chrdata *chr, s32 pad, s32 label)
{
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_room_is_on_screen_logged;
	const s32 node = s_perceptionNode("if_room_is_on_screen", s.level_ai_if_room_is_on_screen_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		return s_refused(label, 5);
	}
	if (!s_aiGraphSourcePresent(s.pads_path)) {
		s_aiGraphRuntimeFailure("if_room_is_on_screen", "missing pads.json source");
		return s_refused(label, 5);
	}
	const aigraph::ChrCheck c = aigraph::optionalChrPointer("if_room_is_on_screen", chr, !*logged);
	if (!c.ok) {
		return s_refused(label, 5);
	}
	s32 padRows = 0;
	if (!s_aiGraphRequireRuntimePad("if_room_is_on_screen", pad, &padRows)) {
		return s_refused(label, 5);
	}
	const s32 room = chr ? chrGetPadRoom(chr, pad) : -1;
	const s32 taken = room >= 0 && bgRoomIsOnscreen(room) ? 1 : 0;
	aigraph::applyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_room_is_on_screen chr_rows=%d source_chr=%d pad=%d found=1 pad_rows=%d "
			"room=%d label=%d result=%d source=%s pads=%s backend=%s",
			c.count, c.chrnum, pad, padRows, room, label, taken, s.ai_lists_path, s.pads_path, BACKEND_SPATIAL_PADS);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTargetAimingAtMe(chrdata *chr, s32 label)
{
	return s_spatial("if_target_aiming_at_me", S().level_ai_if_target_aiming_at_me_node_count, chr, label, 3, 0, 0,
			&S().ai_condition_if_target_aiming_at_me_logged, [](chrdata *c) { return chrIsTargetAimingAtMe(c) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfNearMiss(chrdata *chr, s32 label)
{
	return s_spatial("if_near_miss", S().level_ai_if_near_miss_node_count, chr, label, 3, 0, 0,
			&S().ai_condition_if_near_miss_logged, [](chrdata *c) { return chrResetNearMiss(c) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfSeesSuspiciousItem(chrdata *chr, s32 label)
{
	return s_spatial("if_sees_suspicious_item", S().level_ai_if_sees_suspicious_item_node_count, chr, label, 3, 0, 1,
			&S().ai_condition_if_sees_suspicious_item_logged,
			[](chrdata *c) { return s_aiGraphChrSeesSuspiciousItem(c) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfCheckFovWithTarget(chrdata *chr, s32 angle, s32 use_x, s32 invert_yvisang,
		s32 label)
{
	return s_spatial("if_check_fov_with_target", S().level_ai_if_check_fov_with_target_node_count, chr, label, 6,
			angle, 0, &S().ai_condition_if_check_fov_with_target_logged, [&](chrdata *c) {
				if (invert_yvisang) {
					return c->yvisang != 0 && !chrIsVerticalAngleToTargetWithin(c, c->yvisang);
				}
				return use_x ? chrIsInTargetsFovX(c, (u8)angle) != 0
							 : chrIsVerticalAngleToTargetWithin(c, (u8)angle) != 0;
			});
}

s32 scenarioSourceAiGraphExecuteIfTargetInFovLeft(chrdata *chr, s32 angle, s32 label)
{
	return s_spatial("if_target_in_fov_left", S().level_ai_if_target_in_fov_left_node_count, chr, label, 4, angle, 0,
			&S().ai_condition_if_target_in_fov_left_logged,
			[&](chrdata *c) { return chrGetAngleToTarget(c) < s_angle(angle); });
}

s32 scenarioSourceAiGraphExecuteIfTargetOutOfFovLeft(chrdata *chr, s32 angle, s32 label)
{
	return s_spatial("if_target_out_of_fov_left", S().level_ai_if_target_out_of_fov_left_node_count, chr, label, 4,
			angle, 0, &S().ai_condition_if_target_out_of_fov_left_logged,
			[&](chrdata *c) { return chrGetAngleToTarget(c) > s_angle(angle); });
}

s32 scenarioSourceAiGraphExecuteIfTargetInFov(chrdata *chr, s32 angle, s32 label)
{
	return s_spatial("if_target_in_fov", S().level_ai_if_target_in_fov_node_count, chr, label, 4, angle, 0,
			&S().ai_condition_if_target_in_fov_logged,
			[&](chrdata *c) { return chrIsTargetInFov(c, (u8)angle, 0) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfTargetOutOfFov(chrdata *chr, s32 angle, s32 label)
{
	return s_spatial("if_target_out_of_fov", S().level_ai_if_target_out_of_fov_node_count, chr, label, 4, angle, 0,
			&S().ai_condition_if_target_out_of_fov_logged,
			[&](chrdata *c) { return chrIsTargetInFov(c, (u8)angle, 0) == 0; });
}

s32 scenarioSourceAiGraphExecuteIfDistanceToTargetLessThan(chrdata *chr, f32 distance, s32 label)
{
	return s_spatial("if_distance_to_target_less_than", S().level_ai_if_distance_to_target_less_than_node_count, chr,
			label, 5, (s32)distance, 0, &S().ai_condition_if_distance_to_target_less_than_logged,
			[&](chrdata *c) { return distance > chrGetDistanceToTarget(c); });
}

s32 scenarioSourceAiGraphExecuteIfDistanceToTargetGreaterThan(chrdata *chr, f32 distance, s32 label)
{
	return s_spatial("if_distance_to_target_greater_than", S().level_ai_if_distance_to_target_greater_than_node_count,
			chr, label, 5, (s32)distance, 0, &S().ai_condition_if_distance_to_target_greater_than_logged,
			[&](chrdata *c) { return distance < chrGetDistanceToTarget(c); });
}

// [SECTION] distance perception

s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadLessThan(chrdata *basechr, s32 chrnum, f32 distance, s32 pad,
		s32 label)
{
	return s_chrToPad("if_chr_distance_to_pad_less_than", S().level_ai_if_chr_distance_to_pad_less_than_node_count,
			basechr, chrnum, distance, pad, label, true, &S().ai_condition_if_chr_distance_to_pad_less_than_logged);
}

s32 scenarioSourceAiGraphExecuteIfChrDistanceToPadGreaterThan(chrdata *basechr, s32 chrnum, f32 distance, s32 pad,
		s32 label)
{
	return s_chrToPad("if_chr_distance_to_pad_greater_than",
			S().level_ai_if_chr_distance_to_pad_greater_than_node_count, basechr, chrnum, distance, pad, label, false,
			&S().ai_condition_if_chr_distance_to_pad_greater_than_logged);
}

s32 scenarioSourceAiGraphExecuteIfDistanceToChrLessThan(chrdata *chr, f32 distance, s32 chrnum, s32 label)
{
	return s_toChr("if_distance_to_chr_less_than", S().level_ai_if_distance_to_chr_less_than_node_count, chr,
			distance, chrnum, label, true, &S().ai_condition_if_distance_to_chr_less_than_logged);
}

s32 scenarioSourceAiGraphExecuteIfDistanceToChrGreaterThan(chrdata *chr, f32 distance, s32 chrnum, s32 label)
{
	return s_toChr("if_distance_to_chr_greater_than", S().level_ai_if_distance_to_chr_greater_than_node_count, chr,
			distance, chrnum, label, false, &S().ai_condition_if_distance_to_chr_greater_than_logged);
}

/* Finding one sets the character's preset, on every command, noted or not. */
s32 scenarioSourceAiGraphExecuteIfAnyChrNearSelf(chrdata *chr, f32 distance, s32 label)
{
	return s_distance("if_any_chr_near_self", S().level_ai_if_any_chr_near_self_node_count, chr, label, 5,
			(u32)(s32)distance, &S().ai_condition_if_any_chr_near_self_logged,
			[&](chrdata *c) { return chrSetChrPresetToAnyChrNearSelf(c, distance) != 0; });
}

s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadLessThan(chrdata *chr, f32 distance, s32 pad, s32 label)
{
	return s_targetToPad("if_distance_from_target_to_pad_less_than",
			S().level_ai_if_distance_from_target_to_pad_less_than_node_count, chr, distance, pad, label, true,
			&S().ai_condition_if_distance_from_target_to_pad_less_than_logged);
}

s32 scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadGreaterThan(chrdata *chr, f32 distance, s32 pad, s32 label)
{
	return s_targetToPad("if_distance_from_target_to_pad_greater_than",
			S().level_ai_if_distance_from_target_to_pad_greater_than_node_count, chr, distance, pad, label, false,
			&S().ai_condition_if_distance_from_target_to_pad_greater_than_logged);
}

} // extern "C"
