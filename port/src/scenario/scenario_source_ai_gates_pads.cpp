/*
 * AI graph gates of pads, paths, cover and squads: going to pads, paths and
 * patrols, pad and character presets, the cover searches and cover use,
 * retreat, orbiting the target, intents, team orders, squadrons, the team
 * rebuilds and listening.
 *
 * These gates leave the offset to their handlers, except release_cover:
 * twenty actions are consumed by the handler whatever the gate answers
 * (0 lets it run its legacy call first); five write a yes or no that the
 * handler branches on; set_team_orders and the unalerted team-mate set a
 * follow-label flag; release_cover consumes its 2 bytes itself on every
 * path on which it answers nonzero. Each gate checks its own node count,
 * its sources and references before acting, and a refused check skips the
 * command (its out values stay 0) except where a character check answers
 * 0, which hands the command back to the legacy path.
 *
 * Index: [SECTION] pads and paths, cover, presets teams and squads.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "game/chrmgr.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"
#include "scenario_source_ai_svc.h"

extern "C" {
// The characters' operations the gates perform (game/chraction.h and game/chrspecial.h; their other declarations
// clash with the gates' service header).
s32 chrSetPath(chrdata *chr, s32 path_id);
s32 chrTryStartPatrol(chrdata *chr);
s16 chrGoToCover(chrdata *chr, u8 speed);
s32 chrCheckCoverOutOfSight(chrdata *chr, s32 covernum, s32 soft);
s32 chrFaceCover(chrdata *chr);
s32 func0f03aca0(chrdata *chr, f32 dist, u8 absolute);
s32 chrAssignCoverAwayFromDanger(chrdata *chr, s32 mindist, s32 maxdist);
s32 chrRunFromPos(chrdata *chr, u32 goposflags, f32 rundist, coord *frompos);
s32 chr0f04c874(chrdata *chr, u32 angle360, coord *pos, u8 mirror, u32 speed);
s32 chrIsInTargetsFovX(chrdata *chr, u8 fov360);
void coverSetInUse(s32 covernum, s32 enable);
}

namespace {

using aigraph::memberPasses;

constexpr size_t CUT = 128;
// Both the size of the gathered array and the limit of the loop that fills it. Change them
// together; eligible members after the 49th get no order.
constexpr s32 SQUAD_ORDERED_MAX = 49;
constexpr s32 SQUAD_LIST_MAX = SQUADRONLIST_ENTRIES; // a list outside the tables (a test's own) is no longer
// The limit is exclusive: a member at exactly 3500 is not gathered.
constexpr f32 SQUAD_RANGE = 3500.0f;
constexpr u16 RETREAT_COVER_CRITERIA = 0x090a;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The gate's own node check: while a graph is active every count is 1; any other count is a reported failure,
 * after which the gate answers the failure's 1. */
s32 s_nodeFailure(const char *kind)
{
	// For kind "retreat" the message reads "missing scenario.ai.action.retreat node".
	return s_aiGraphRuntimeFailuref(kind, CUT, "missing scenario.ai.action.%s node", kind);
}

/* Activity and node check: 0 inactive (legacy), 1 ready, 2 a reported node failure (the gate answers 1). */
s32 s_begin(const char *kind, s32 node_count)
{
	// Callers go on only with 1 and otherwise return b ? 1 : 0, which turns the reported failure 2
	// into the answer 1 and keeps 0 for the legacy path.
	if (!S().level_graph_active) {
		return 0;
	}
	// The count has to be exactly 1, so a missing node and a duplicate one both fail.
	if (node_count != 1) {
		s_nodeFailure(kind);
		return 2;
	}
	return 1;
}

/* A bound source, else its reported failure. */
bool s_source(const char *kind, const char *path, const char *reason)
{
	// An absent source is reported here with the caller's reason, so callers only have to return.
	if (s_aiGraphSourcePresent(path)) {
		return true;
	}
	s_aiGraphRuntimeFailure(kind, reason);
	return false;
}

bool s_aiLists(const char *kind)
{
	return s_source(kind, S().ai_lists_path, "missing ai/ailists.json source");
}

/* The running character the gate works on, else "missing chr". */
bool s_self(const char *kind, chrdata *chr)
{
	if (chr) {
		return true;
	}
	s_aiGraphRuntimeFailure(kind, "missing chr");
	return false;
}

s32 s_goToPad(const char *kind, s32 node_count, chrdata *chr, s32 pad, u32 speed, const char *backend, s32 *logged)
{
	const s32 b = s_begin(kind, node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	// Every check after the node check, the character's included, is left to this shared function;
	// its answer is passed on unchanged.
	return s_aiGraphExecuteGoToPad(chr, pad, speed, kind, backend, logged);
}

/* The path gates' shared tail: path pads, the character (0: legacy), the operation and the note. */
s32 s_pathAction(const char *kind, chrdata *chr, path *p, s32 path_id, s32 path_count, s32 (*operation)(chrdata *, s32),
		const char *backend, s32 *logged)
{
	s32 padCount = 0;
	// p has to be non-null: both callers test it first, and the note reads p->len. The pads come
	// before the character, so a path with bad pads answers 1 even if the character check would
	// have answered 0.
	if (!s_aiGraphRequireRuntimePathPads(kind, p, &padCount)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 0;
	}
	// The operation's result is not used. The gate answers 1 whether or not the character took up
	// the path or the patrol.
	operation(chr, path_id);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d path=%d found=1 path_rows=%d source=%s "
			"path_pads=%u pad_rows=%d backend=%s",
			kind, count, chrnum, path_id, path_count, S().paths_path, (u32)p->len, padCount, backend);
	return 1;
}

/* The checks of go_to_cover, check_cover_out_of_sight, face_cover and release_cover: node, the character, the
 * covers source, the character check, the cover table and the character's cover. */
struct CoverCheck {
	// Three states in one number: -1 lets the gate run, 0 hands the command to the legacy path, 1
	// means a check was refused. Callers must test it before they read chr->cover.
	s32 result = -1; // -1 go on, else the gate's answer
	s32 count = 0, chrnum = -1, covers = 0;
};

CoverCheck s_coverChecks(const char *kind, s32 node_count, chrdata *chr)
{
	CoverCheck c;
	const s32 b = s_begin(kind, node_count);
	if (b != 1) {
		c.result = b ? 1 : 0;
		return c;
	}
	if (!s_self(kind, chr) || !s_source(kind, S().covers_path, "missing navigation/covers.json source")) {
		c.result = 1;
		return c;
	}
	// The order matters: the cover table check fills c.covers, which the index check then uses as
	// its bound. A refused character answers 1 here, not 0 as in the pad and path gates.
	if (!aigraph::requireChrPointer(kind, chr, &c.count, &c.chrnum)
			|| !s_aiGraphRequireRuntimeCoverTable(kind, &c.covers)
			|| !s_aiGraphValidateRuntimeCoverIndex(kind, chr->cover, c.covers)) {
		c.result = 1;
	}
	return c;
}

void s_set(s32 *out, s32 value)
{
	// Out pointers may be null, so gates can write their result without testing it themselves.
	if (out) {
		*out = value;
	}
}

/* Where a team or squadron member list must end at the latest: the end of the table it lies in. A table not rebuilt
 * since the stage's characters were made (the stage's lists rebuild it) holds no -2 where a list would end; the walk
 * stops at the table's end instead of reading past it. */
const s16 *s_listEnd(const s16 *ids, const u8 *table, s32 entries)
{
	return aigraph::listEnd(ids, table, entries, SQUAD_LIST_MAX);
}

/* s_aiGraphRequireRuntimeCharacterRefFromBase; the count, which only the note reads, is asked for only while the
 * note is still to be written. */
s32 s_chrRef(const char *kind, chrdata *basechr, s32 chr_id, s32 *out_count, chrdata **out_chr, const s32 *logged)
{
	// While *logged is 0 the count is filled in; afterwards only the character is of interest.
	return aigraph::resolveChrRef(kind, basechr, chr_id, false, !*logged, out_count, out_chr);
}

} // namespace

extern "C" {

// [SECTION] pads and paths

s32 scenarioSourceAiGraphExecuteJogToPad(chrdata *chr, s32 pad)
{
	// The jog, walk and run gates differ only in their speed, 1, 0 and 2, and in their names and
	// note flags. go_to_pad_preset uses the same three numbers.
	return s_goToPad("jog_to_pad", S().level_ai_jog_to_pad_node_count, chr, pad, 1,
			"backend=graph.ai.action.jog_to_pad+pads.json", &S().ai_action_jog_to_pad_logged);
}

s32 scenarioSourceAiGraphExecuteWalkToPad(chrdata *chr, s32 pad)
{
	return s_goToPad("walk_to_pad", S().level_ai_walk_to_pad_node_count, chr, pad, 0,
			"backend=graph.ai.action.walk_to_pad+pads.json", &S().ai_action_walk_to_pad_logged);
}

s32 scenarioSourceAiGraphExecuteRunToPad(chrdata *chr, s32 pad)
{
	return s_goToPad("run_to_pad", S().level_ai_run_to_pad_node_count, chr, pad, 2,
			"backend=graph.ai.action.run_to_pad+pads.json", &S().ai_action_run_to_pad_logged);
}

s32 scenarioSourceAiGraphExecuteGoToPadPreset(chrdata *chr, s32 speed_code)
{
	const char *kind = "go_to_pad_preset";
	const s32 b = s_begin(kind, S().level_ai_goto_pad_preset_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr)) {
		return 1;
	}
	// The character is checked before its padpreset1 is read below. A refusal answers 0, which
	// hands the command back.
	if (!aigraph::requireChrPointer(kind, chr, nullptr, nullptr)) {
		return 0;
	}
	// Codes 0 and 1 stand for themselves; any other code, a negative one included, becomes 2, the
	// speed of run_to_pad.
	const u32 speed = speed_code == 0 ? 0 : speed_code == 1 ? 1 : 2;
	// A character without a preset (-1) fails the pad check.
	return s_aiGraphExecuteGoToPad(chr, chr->padpreset1, speed, kind, "backend=graph.ai.action.go_to_pad_preset+pads.json",
			&S().ai_action_goto_pad_preset_logged);
}

s32 scenarioSourceAiGraphExecuteSetPath(chrdata *chr, s32 path_id)
{
	const char *kind = "set_path";
	const s32 b = s_begin(kind, S().level_ai_set_path_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_source(kind, S().paths_path, "missing navigation/paths.json source")
			|| !s_source(kind, S().pads_path, "missing pads.json source")) {
		return 1;
	}
	s32 pathCount = 0;
	path *p = nullptr;
	// Two cases share this exit: a refused lookup, and a lookup that succeeds with no path behind
	// the id. s_pathAction therefore always gets a non-null p.
	if (!s_aiGraphResolveOptionalRuntimePath(kind, path_id, &pathCount, &p) || !p) {
		return 1; // an id no path has is skipped without a report
	}
	return s_pathAction(kind, chr, p, path_id, pathCount, chrSetPath,
			"graph.ai.action.set_path+navigation/paths.json+pads.json", &S().ai_action_set_path_logged);
}

s32 scenarioSourceAiGraphExecuteStartPatrol(chrdata *chr)
{
	const char *kind = "start_patrol";
	const s32 b = s_begin(kind, S().level_ai_start_patrol_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_source(kind, S().paths_path, "missing navigation/paths.json source")
			|| !s_source(kind, S().pads_path, "missing pads.json source")) {
		return 1;
	}
	// The character has to be checked before chr->path is read. s_pathAction checks it again to
	// get the count and number for its note.
	if (!aigraph::requireChrPointer(kind, chr, nullptr, nullptr)) {
		return 0;
	}
	if (chr->path < 0) {
		return 1; // no path: nothing to patrol, nothing to report
	}
	s32 pathCount = 0;
	path *p = s_aiGraphFindRuntimePath(kind, chr->path, &pathCount);
	if (!p) {
		return 1;
	}
	// s_pathAction expects an operation with a path id. The lambda drops that argument, since the
	// patrol uses the path already set on the character; it captures nothing, so it converts to a
	// plain function pointer.
	return s_pathAction(kind, chr, p, chr->path, pathCount, [](chrdata *c, s32) { return chrTryStartPatrol(c); },
			"graph.ai.action.start_patrol+navigation/paths.json+pads.json", &S().ai_action_start_patrol_logged);
}

s32 scenarioSourceAiGraphExecuteSetPadPreset(chrdata *chr, s32 pad)
{
	const char *kind = "set_pad_preset";
	const s32 b = s_begin(kind, S().level_ai_set_pad_preset_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_source(kind, S().pads_path, "missing pads.json source")) {
		return 1;
	}
	s32 padCount = 0;
	// The pad comes first: a bad pad skips the command with 1, and only then can the character
	// check answer 0 for the legacy path.
	if (!s_aiGraphRequireRuntimePad(kind, pad, &padCount)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 0;
	}
	chrSetPadPreset(chr, pad);
	QV_AI_NOTE_ONCE(&S().ai_action_set_pad_preset_logged,
			"SCENARIO.GRAPH: AI action set_pad_preset chr_rows=%d source_chr=%d pad=%d found=1 pad_rows=%d source=%s "
			"backend=graph.ai.action.set_pad_preset+pads.json",
			count, chrnum, pad, padCount, S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrSetPadPreset(chrdata *basechr, s32 chrnum, s32 pad)
{
	const char *kind = "chr_set_pad_preset";
	const s32 b = s_begin(kind, S().level_ai_chr_set_pad_preset_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_source(kind, S().pads_path, "missing pads.json source")) {
		return 1;
	}
	s32 padCount = 0;
	if (!s_aiGraphRequireRuntimePad(kind, pad, &padCount)) {
		return 1;
	}
	s32 count = 0;
	chrdata *target = nullptr;
	if (!s_chrRef(kind, basechr, chrnum, &count, &target, &S().ai_action_chr_set_pad_preset_logged)) {
		return 1;
	}
	// A reference can resolve to no character. Nothing is set then, and the note shows
	// target_chr=-1.
	if (target) {
		// The pad is resolved relative to basechr, the character running the list, not relative to
		// the target that receives it.
		target->padpreset1 = (s16)chrResolvePadId(basechr, pad);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_chr_set_pad_preset_logged,
			"SCENARIO.GRAPH: AI action chr_set_pad_preset chr=%d chr_rows=%d target_chr=%d pad=%d found=1 pad_rows=%d "
			"source=%s backend=graph.ai.action.chr_set_pad_preset+pads.json",
			chrnum, count, target ? target->chrnum : -1, pad, padCount, S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrCopyPadPreset(chrdata *basechr, s32 src_chrnum, s32 dst_chrnum)
{
	const char *kind = "chr_copy_pad_preset";
	const s32 b = s_begin(kind, S().level_ai_chr_copy_pad_preset_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_source(kind, S().pads_path, "missing pads.json source")) {
		return 1;
	}
	s32 count = 0, dstCount = 0;
	chrdata *src = nullptr, *dst = nullptr;
	// Both references are resolved before the copy, so a refused destination leaves nothing half
	// done.
	if (!s_chrRef(kind, basechr, src_chrnum, &count, &src, &S().ai_action_chr_copy_pad_preset_logged)
			|| !s_chrRef(kind, basechr, dst_chrnum, &dstCount, &dst, &S().ai_action_chr_copy_pad_preset_logged)) {
		return 1;
	}
	// -1 covers both a missing source and a source without a preset; the tests of src below tell
	// the two apart.
	const s32 pad = src ? src->padpreset1 : -1;
	s32 padCount = 0, found = 0;
	if (src) {
		// A source without a preset is still a valid copy and clears the destination's preset.
		// There is no pad to look up then, so only the pad table has to exist, and found stays 0.
		if (pad < 0) {
			if (!s_aiGraphRequireRuntimePadTable(kind, &padCount)) {
				return 1;
			}
		} else {
			if (!s_aiGraphRequireRuntimePad(kind, pad, &padCount)) {
				return 1;
			}
			found = 1;
		}
	}
	if (src && dst) {
		dst->padpreset1 = src->padpreset1;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_chr_copy_pad_preset_logged,
			"SCENARIO.GRAPH: AI action chr_copy_pad_preset src_chr=%d dst_chr=%d chr_rows=%d source_chr=%d "
			"target_chr=%d pad=%d found=%d pad_rows=%d source=%s pads=%s "
			"backend=graph.ai.action.chr_copy_pad_preset+chrstate+pads.json",
			src_chrnum, dst_chrnum, count, src ? src->chrnum : -1, dst ? dst->chrnum : -1, pad, found, padCount,
			s_aiGraphSourcePresent(S().ai_lists_path) ? S().ai_lists_path : "(missing)", S().pads_path);
	return 1;
}

// [SECTION] cover

s32 scenarioSourceAiGraphExecuteFindCover(chrdata *chr, u16 criteria, s32 *out_assigned)
{
	// The three searches share one function and differ in refdist: 0 here, the stored distance for
	// within, its negation for outside.
	return s_aiGraphExecuteFindCoverByCriteria(chr, criteria, 0, "find_cover", S().level_ai_find_cover_node_count,
			"backend=graph.ai.action.find_cover+navigation/covers.json", &S().ai_action_find_cover_logged,
			out_assigned);
}

s32 scenarioSourceAiGraphExecuteFindCoverWithinDist(chrdata *chr, u16 criteria, s32 refdist, s32 *out_assigned)
{
	return s_aiGraphExecuteFindCoverByCriteria(chr, criteria, refdist, "find_cover_within_dist",
			S().level_ai_find_cover_within_dist_node_count,
			"backend=graph.ai.action.find_cover_within_dist+navigation/covers.json",
			&S().ai_action_find_cover_within_dist_logged, out_assigned);
}

s32 scenarioSourceAiGraphExecuteFindCoverOutsideDist(chrdata *chr, u16 criteria, s32 refdist, s32 *out_assigned)
{
	// A stored -2^31 has no negation in 32 bits: it becomes the largest distance.
	const s32 within = refdist == INT32_MIN ? INT32_MAX : -refdist;
	// An outside distance of 500 is passed as -500. The shared function gets no other sign of
	// which search is meant, so the sign has to be kept.
	return s_aiGraphExecuteFindCoverByCriteria(chr, criteria, within, "find_cover_outside_dist",
			S().level_ai_find_cover_outside_dist_node_count,
			"backend=graph.ai.action.find_cover_outside_dist+navigation/covers.json",
			&S().ai_action_find_cover_outside_dist_logged, out_assigned);
}

s32 scenarioSourceAiGraphExecuteGoToCover(chrdata *chr, s32 speed)
{
	const CoverCheck c = s_coverChecks("go_to_cover", S().level_ai_go_to_cover_node_count, chr);
	// Both 0 and 1 end the gate here; only -1 means that the checks passed.
	if (c.result >= 0) {
		return c.result;
	}
	// The return value only appears in the note as moved_cover. The gate answers 1 whether or not
	// the character set off.
	const s32 moved = chrGoToCover(chr, (u8)speed);
	QV_AI_NOTE_ONCE(&S().ai_action_go_to_cover_logged,
			"SCENARIO.GRAPH: AI action go_to_cover chr_rows=%d source_chr=%d speed=%d cover=%d moved_cover=%d "
			"cover_rows=%d source=%s backend=graph.ai.action.go_to_cover+navigation/covers.json",
			c.count, c.chrnum, speed, chr->cover, moved, c.covers, S().covers_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteCheckCoverOutOfSight(chrdata *chr, s32 *out_out_of_sight)
{
	// Cleared before the checks, so on every refused or inactive path the handler reads a no
	// rather than an old value.
	s_set(out_out_of_sight, 0);
	const CoverCheck c = s_coverChecks("check_cover_out_of_sight", S().level_ai_check_cover_out_of_sight_node_count, chr);
	if (c.result >= 0) {
		return c.result;
	}
	// The result is reduced to 0 or 1, because the handler branches on it.
	const s32 out = chrCheckCoverOutOfSight(chr, chr->cover, 0) ? 1 : 0;
	s_set(out_out_of_sight, out);
	QV_AI_NOTE_ONCE(&S().ai_action_check_cover_out_of_sight_logged,
			"SCENARIO.GRAPH: AI action check_cover_out_of_sight chr_rows=%d source_chr=%d cover=%d out_of_sight=%d "
			"cover_rows=%d source=%s backend=graph.ai.action.check_cover_out_of_sight+navigation/covers.json",
			c.count, c.chrnum, chr->cover, out, c.covers, S().covers_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteFaceCover(chrdata *chr, s32 *out_faced)
{
	s_set(out_faced, 0);
	const CoverCheck c = s_coverChecks("face_cover", S().level_ai_face_cover_node_count, chr);
	if (c.result >= 0) {
		return c.result;
	}
	// Facing the cover is the action itself as well as the test: the call acts on the character,
	// and its result becomes the yes or no.
	const s32 faced = chrFaceCover(chr) ? 1 : 0;
	s_set(out_faced, faced);
	QV_AI_NOTE_ONCE(&S().ai_action_face_cover_logged,
			"SCENARIO.GRAPH: AI action face_cover chr_rows=%d source_chr=%d cover=%d faced=%d cover_rows=%d source=%s "
			"backend=graph.ai.action.face_cover+navigation/covers.json",
			c.count, c.chrnum, chr->cover, faced, c.covers, S().covers_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteDangerCover(chrdata *chr)
{
	const char *kind = "danger_cover";
	const s32 b = s_begin(kind, S().level_ai_danger_cover_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_source(kind, S().covers_path, "missing navigation/covers.json source")) {
		return 1;
	}
	s32 count = 0, chrnum = -1, covers = 0;
	// As in the other cover gates, a refused character answers 1. chr->cover is not validated
	// because this gate looks for a new cover.
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)
			|| !s_aiGraphRequireRuntimeCoverTable(kind, &covers)) {
		return 1;
	}
	s32 assigned = -1, moved = 0;
	// A cover is looked for only when this call answers 0. Otherwise the gate does nothing more
	// and notes assigned=-1 and moved=0.
	if (!func0f03aca0(chr, 400.0f, 1)) {
		assigned = chrAssignCoverAwayFromDanger(chr, 1000, 12000);
		// The new index is checked against the table before the character is sent off. -1, meaning
		// that no cover was found, is told apart by the test after it.
		if (!s_aiGraphValidateRuntimeCoverIndex(kind, assigned, covers)) {
			return 1;
		}
		if (assigned != -1) {
			// The speed is fixed at 2, since this command carries none of its own.
			chrGoToCover(chr, 2);
			moved = 1;
		}
	}
	QV_AI_NOTE_ONCE(&S().ai_action_danger_cover_logged,
			"SCENARIO.GRAPH: AI action danger_cover chr_rows=%d source_chr=%d assigned=%d moved=%d cover_rows=%d "
			"source=%s backend=graph.ai.action.danger_cover+navigation/covers.json",
			count, chrnum, assigned, moved, covers, S().covers_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteReleaseCover(chrdata *chr)
{
	const CoverCheck c = s_coverChecks("release_cover", S().level_ai_release_cover_node_count, chr);
	// The 0 has to leave before the consume below: the legacy path advances the offset itself, and
	// the command would otherwise be passed twice.
	if (c.result == 0) {
		return 0;
	}
	// Every handled path consumes the command here: the handler returns at once.
	s_aiGraphConsume(2);
	// A refused check comes after the consume on purpose: its 1 tells the handler that the command
	// is done, so the offset must already have moved.
	if (c.result > 0) {
		return 1;
	}
	s32 released = 0;
	// A negative cover means that there is nothing to release; it is noted with released=0.
	if (chr->cover >= 0) {
		// Only the cover's in-use state is changed by this call; the gate itself does not write
		// chr->cover.
		coverSetInUse(chr->cover, 0);
		released = 1;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_release_cover_logged,
			"SCENARIO.GRAPH: AI action release_cover chr_rows=%d source_chr=%d cover=%d released=%d cover_rows=%d "
			"source=%s backend=graph.ai.action.release_cover+navigation/covers.json",
			c.count, c.chrnum, chr->cover, released, c.covers, S().covers_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRetreat(chrdata *chr, s32 speed, s32 operation)
{
	const char *kind = "retreat";
	const s32 b = s_begin(kind, S().level_ai_retreat_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1, covers = 0, assigned = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	// Operation 0 runs from the character's own runfrompos. Bit 0x10 of speed selects the
	// distance: 0x12 gives 400, 2 gives 10000. The whole value, that bit included, is passed on as
	// the flags.
	if (operation == 0) {
		chrRunFromPos(chr, (u32)speed, (speed & 0x10) ? 400.0f : 10000.0f, &chr->runfrompos);
	} else if (operation == 1) {
		prop *target = chrGetTargetProp(chr);
		// Only operation 1 needs a target; without one the failure is reported and its result
		// becomes the gate's answer.
		if (!target) {
			return s_aiGraphRuntimeFailure(kind, "missing target prop");
		}
		// The function takes a pointer that is not const, so it gets a copy and the target's own
		// position cannot be changed through it.
		coord pos = target->pos;
		chrRunFromPos(chr, (u32)speed, 10000.0f, &pos);
	} else {
		// The covers source is required only on this route, which takes every operation other than
		// 0 and 1. The two running routes work without covers and note assigned=-1 and
		// cover_rows=0.
		if (!s_source(kind, S().covers_path, "missing navigation/covers.json source")
				|| !s_aiGraphRequireRuntimeCoverTable(kind, &covers)) {
			return 1;
		}
		assigned = chrAssignCoverByCriteria(chr, RETREAT_COVER_CRITERIA, 0);
		// The index is validated before the character moves; a bad one ends the gate with no
		// movement.
		if (!s_aiGraphValidateRuntimeCoverIndex(kind, assigned, covers)) {
			return 1;
		}
		chrGoToCover(chr, (u8)speed);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_retreat_logged,
			"SCENARIO.GRAPH: AI action retreat chr_rows=%d source_chr=%d speed=%d operation=%d assigned=%d "
			"cover_rows=%d source=%s covers=%s backend=graph.ai.action.retreat+ai/ailists.json+navigation/covers.json",
			count, chrnum, speed, operation, assigned, covers, S().ai_lists_path, S().covers_path);
	return 1;
}

// [SECTION] presets, teams and squads

s32 scenarioSourceAiGraphExecuteSetChrPreset(chrdata *chr, s32 chrpreset)
{
	const char *kind = "set_chr_preset";
	const s32 b = s_begin(kind, S().level_ai_set_chr_preset_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	// The character is optional here, unlike in most gates of this file: null passes, nothing is
	// set, and the command is still skipped.
	if (!aigraph::requireOptionalChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	if (chr && chr->prop) {
		chrSetChrPreset(chr, chrpreset);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_chr_preset_logged,
			"SCENARIO.GRAPH: AI action set_chr_preset chr_rows=%d target_chr=%d chrpreset=%d source=%s "
			"backend=graph.ai.action.set_chr_preset+ai/ailists.json",
			count, chrnum, chrpreset, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetChrTarget(chrdata *basechr, s32 chrnum, s32 chrpreset)
{
	const char *kind = "set_chr_target";
	const s32 b = s_begin(kind, S().level_ai_set_chr_target_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0;
	chrdata *target = nullptr;
	if (!s_chrRef(kind, basechr, chrnum, &count, &target, &S().ai_action_set_chr_target_logged)) {
		return 1;
	}
	if (target) {
		// Relative to the referenced character: a selector in the preset names its target, its preset, itself.
		chrSetChrPreset(target, chrpreset);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_chr_target_logged,
			"SCENARIO.GRAPH: AI action set_chr_target chr=%d chr_rows=%d target_chr=%d chrpreset=%d source=%s "
			"backend=graph.ai.action.set_chr_target+ai/ailists.json",
			chrnum, count, target ? target->chrnum : -1, chrpreset, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetAction(chrdata *chr, s32 action, s32 clear_orders)
{
	const char *kind = "set_action";
	const s32 b = s_begin(kind, S().level_ai_set_action_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	// The character is set here, so the optional state check is the state check.
	if (!aigraph::requireOptionalChrStatePointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	chr->myaction = (u8)action;
	// Old orders stay in force unless the command asks for them to be cleared; setting the action
	// alone does not touch them.
	if (clear_orders) {
		chr->orders = 0;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_action_logged,
			"SCENARIO.GRAPH: AI action set_action chr_rows=%d target_chr=%d action=%d clear_orders=%d source=%s "
			"backend=graph.ai.action.set_action+ai/ailists.json",
			count, chrnum, action, clear_orders ? 1 : 0, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetTeamOrders(chrdata *chr, s32 *out_follow_label)
{
	const char *kind = "set_team_orders";
	// Set to 0 first, so that any early return, even one after some orders were given, leaves the
	// label unfollowed.
	s_set(out_follow_label, 0);
	const s32 b = s_begin(kind, S().level_ai_set_team_orders_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	// The work is done in two passes: eligible members are gathered first, then given orders. A
	// member that fails its check during gathering ends the gate before any order has been
	// written.
	chrdata *gathered[SQUAD_ORDERED_MAX];
	// i starts at 1 and is raised only by some actions below. It serves both as the position of
	// the current member and as the test for following the label.
	s32 n = 0, checked = 0, i = 1;
	// Without a list for the squadron nobody is gathered, i stays 1 and the label is not followed.
	if (const s16 *ids = squadronGetChrIds(chr->squadron)) {
		const s16 *end = s_listEnd(ids, g_SquadronList, SQUADRONLIST_ENTRIES);
		// id < end has to be tested before *id is read, since a list without a -2 would otherwise
		// be read past its table.
		for (const s16 *id = ids; id < end && *id != -2 && n < SQUAD_ORDERED_MAX; id++) {
			chrdata *m = chrFindByLiteralId(*id);
			// An id whose character no longer exists is passed over and not counted in checked; it
			// is not a failure.
			if (!m) {
				continue;
			}
			if (!memberPasses(kind, m)) {
				return 1;
			}
			checked++;
			const u8 a = m->myaction;
			// Eligible is a living squadron member with a model, on the same team, other than chr
			// itself, whose own action is 1, 2, 4 or 14 and who is closer than 3500.
			if (m->model && !chrIsDead(m) && m->actiontype != ACT_DEAD && chrCompareTeams(chr, m, 1) && m != chr
					&& (a == 1 || a == 2 || a == 4 || a == 14) && chrGetDistanceToChr(chr, m->chrnum) < SQUAD_RANGE) {
				gathered[n++] = m;
			}
		}
		// The flag belongs to the character giving the orders, not to the member, so one reading
		// serves the whole loop.
		const bool flagged = chrHasFlag(chr, 0x100, 0) != 0;
		for (s32 k = 0; k < n; k++) {
			chrdata *m = gathered[k];
			// Checked again before writing. A failure here stops the loop, but members handled
			// earlier keep their new orders.
			if (!memberPasses(kind, m)) {
				return 1;
			}
			// The case is chosen by the ordering character's own action, which the loop does not
			// change, so every member goes through the same case.
			switch (chr->myaction) {
			case 5:
				// Case 5 never raises i, so this action gives orders but never makes the handler
				// follow the label. Members in view keep the orders they have.
				if (!chrIsInTargetsFovX(m, 45)) {
					m->orders = 14;
				}
				break;
			case 6:
			case 7:
				if (!chrIsInTargetsFovX(m, 30)) {
					m->orders = 14;
					// Actions 6 and 7 treat the members alike. Action 7 also gives the ordering
					// character order 5, but only once a member was found out of view.
					if (chr->myaction == 7) {
						chr->orders = 5;
					}
				}
				// Raised for every gathered member, whether or not it got a new order.
				i++;
				break;
			case 8:
			case 9:
				// A member in view gets the opposite of the pair: 9 when chr does 8, and 8 when
				// chr does 9. A member out of view gets 14.
				m->orders = chrIsInTargetsFovX(m, 50) ? (chr->myaction == 8 ? 9 : 8) : 14;
				chr->orders = chr->myaction;
				i++;
				break;
			case 10:
				// The && binds before the ?:, so 13 needs both: a member out of view and the flag
				// set. Every other combination gives 14.
				m->orders = !chrIsInTargetsFovX(m, 30) && flagged ? 13 : 14;
				i++;
				break;
			case 11:
				// i is still 1 for the first member, which alone gets order 4. Later members get
				// 13 if the flag is set and otherwise keep the orders they have.
				if (i <= 1) {
					m->orders = 4;
				} else if (flagged) {
					m->orders = 13;
				}
				i++;
				break;
			case 12:
				// The mirror of case 10: here a member in view, with the flag set, gets 13.
				m->orders = chrIsInTargetsFovX(m, 30) && flagged ? 13 : 14;
				i++;
				break;
			case 13:
				// Like case 5, this one leaves i alone, so the label is not followed for action
				// 13.
				if (flagged) {
					m->orders = 13;
				}
				break;
			default:
				break;
			}
		}
	}
	// With action 6 and two gathered members i ends at 3, so the label is followed. With nobody
	// gathered, or with action 5 or 13, i is still 1 and it is not.
	const s32 follow = i > 1 ? 1 : 0;
	s_set(out_follow_label, follow);
	QV_AI_NOTE_ONCE(&S().ai_action_set_team_orders_logged,
			"SCENARIO.GRAPH: AI action set_team_orders chr_rows=%d source_chr=%d action=%d chrs=%d checked=%d "
			"follow_label=%d source=%s backend=graph.ai.action.set_team_orders+ai/ailists.json",
			count, chrnum, chr->myaction, n + 1, checked, follow, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetChrPresetToUnalertedTeammate(chrdata *chr, s32 distance_units, s32 require_far,
		s32 *out_follow_label)
{
	const char *kind = "set_chr_preset_to_unalerted_teammate";
	s_set(out_follow_label, 0);
	const s32 b = s_begin(kind, S().level_ai_set_chr_preset_to_unalerted_teammate_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	// Done before the search and regardless of its outcome: a character whose talktimer is past
	// 480 stops listening even if no team-mate is found.
	if (chr->talktimer > 480 && chr->listening) {
		chr->listening = 0;
	}
	s32 checked = 0, candidate = -1;
	// With require_far set no search is made at all: candidate stays -1 and the label is not
	// followed.
	if (!require_far) {
		// The starting value is a limit too: a team-mate at 30999.9 or farther is never chosen,
		// even without a distance in the command.
		f32 best = 30999.9f;
		const s16 *ids = teamGetChrIds(chr->team);
		const s16 *end = s_listEnd(ids, g_TeamList, TEAMLIST_ENTRIES);
		// The null test of ids comes first in the condition, so a team without a list gives an
		// empty loop.
		for (const s16 *id = ids; ids && id < end && *id != -2; id++) {
			chrdata *m = chrFindByLiteralId(*id);
			if (!m) {
				continue;
			}
			if (!memberPasses(kind, m)) {
				return 1;
			}
			checked++;
			const s8 t = m->actiontype;
			// Left out are the dead, dying and drugged, those with an alertness of 100 or more,
			// and chr itself. A squadron of 255 on chr accepts team-mates of any squadron; any
			// other value demands the same one.
			if (!m->model || chrIsDead(m) || t == ACT_DIE || t == ACT_DEAD || t == ACT_DRUGGEDDROP
					|| t == ACT_DRUGGEDKO || t == ACT_DRUGGEDCOMINGUP || m->alertness > 99
					|| (chr->squadron != 255 && m->squadron != chr->squadron) || m == chr) {
				continue;
			}
			const f32 d = chrGetDistanceToChr(chr, m->chrnum);
			// One unit is 100 of distance: 10 accepts only team-mates closer than 1000, while 0
			// sets no such limit. The comparison is strict, so of two at the same distance the
			// first in the list is kept.
			if (d < best && (distance_units == 0 || d < (f32)distance_units * 100.0f)) {
				best = d;
				candidate = m->chrnum;
			}
		}
	}
	// When nobody qualifies, the old preset stays and the label is not followed.
	if (candidate >= 0) {
		chrSetChrPreset(chr, candidate);
		s_set(out_follow_label, 1);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_chr_preset_to_unalerted_teammate_logged,
			"SCENARIO.GRAPH: AI action set_chr_preset_to_unalerted_teammate chr_rows=%d source_chr=%d checked=%d "
			"candidate=%d distance_units=%d require_far=%d source=%s "
			"backend=graph.ai.action.set_chr_preset_to_unalerted_teammate+ai/ailists.json",
			count, chrnum, checked, candidate, distance_units, require_far, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteOrbitTarget(chrdata *chr, u32 angle, s32 try_alternate, s32 speed)
{
	const char *kind = "orbit_target";
	const s32 b = s_begin(kind, S().level_ai_orbit_target_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	// A prop is demanded along with the character, so s_self, which tests only the pointer, is not
	// enough here.
	if (!chr || !chr->prop) {
		return s_aiGraphRuntimeFailure(kind, "missing chr");
	}
	if (!s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	// The target is only tested for presence; chr0f04c874 gets the character and not this result.
	if (!chrGetTargetProp(chr)) {
		return s_aiGraphRuntimeFailure(kind, "missing target prop");
	}
	// The call needs a position to work on, but nothing here reads it afterwards.
	coord scratch = {};
	chr0f04c874(chr, angle, &scratch, (u8)try_alternate, (u32)speed);
	QV_AI_NOTE_ONCE(&S().ai_action_orbit_target_logged,
			"SCENARIO.GRAPH: AI action orbit_target chr_rows=%d source_chr=%d angle=%u alternate=%d speed=%d source=%s "
			"backend=graph.ai.action.orbit_target+ai/ailists.json",
			count, chrnum, angle, try_alternate ? 1 : 0, speed, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetSquadron(chrdata *chr, s32 squadron)
{
	const char *kind = "set_squadron";
	const s32 b = s_begin(kind, S().level_ai_set_squadron_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_self(kind, chr) || !s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(kind, chr, &count, &chrnum)) {
		return 1;
	}
	// Only the character's own field changes. The squadron member lists that set_team_orders walks
	// are rebuilt by the separate rebuild_squadrons gate.
	chr->squadron = (u8)squadron;
	QV_AI_NOTE_ONCE(&S().ai_action_set_squadron_logged,
			"SCENARIO.GRAPH: AI action set_squadron chr_rows=%d source_chr=%d squadron=%d source=%s "
			"backend=graph.ai.action.set_squadron+ai/ailists.json",
			count, chrnum, squadron, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRebuildTeams(void)
{
	const s32 b = s_begin("rebuild_teams", S().level_ai_rebuild_teams_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_aiLists("rebuild_teams")) {
		return 1;
	}
	// It works on all teams, so the gate takes no character and checks only the node and the AI
	// lists source.
	rebuildTeams();
	QV_AI_NOTE_ONCE(&S().ai_action_rebuild_teams_logged,
			"SCENARIO.GRAPH: AI action rebuild_teams source=%s backend=graph.ai.action.rebuild_teams+ai/ailists.json",
			S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRebuildSquadrons(void)
{
	const s32 b = s_begin("rebuild_squadrons", S().level_ai_rebuild_squadrons_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	if (!s_aiLists("rebuild_squadrons")) {
		return 1;
	}
	rebuildSquadrons();
	QV_AI_NOTE_ONCE(&S().ai_action_rebuild_squadrons_logged,
			"SCENARIO.GRAPH: AI action rebuild_squadrons source=%s "
			"backend=graph.ai.action.rebuild_squadrons+ai/ailists.json",
			S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrSetListening(chrdata *basechr, s32 chrnum, s32 listening)
{
	const char *kind = "chr_set_listening";
	const s32 b = s_begin(kind, S().level_ai_chr_set_listening_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	// The base character is required even when chrnum names another one directly, because it goes
	// into the reference lookup.
	if (!basechr) {
		return s_aiGraphRuntimeFailure(kind, "missing base chr");
	}
	if (!s_aiLists(kind)) {
		return 1;
	}
	s32 count = 0;
	chrdata *target = nullptr;
	if (!s_chrRef(kind, basechr, chrnum, &count, &target, &S().ai_action_chr_set_listening_logged)) {
		return 1;
	}
	s32 applied = 0;
	// Only a character that is not yet listening is changed, so a value already set is not
	// replaced. This gate therefore cannot switch listening off; the unalerted team-mate gate
	// clears it.
	if (target && target->listening == 0) {
		target->listening = (u8)listening;
		applied = 1;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_chr_set_listening_logged,
			"SCENARIO.GRAPH: AI action chr_set_listening chr=%d chr_rows=%d target_chr=%d value=%d applied=%d source=%s "
			"backend=graph.ai.action.chr_set_listening+ai/ailists.json",
			chrnum, count, target ? target->chrnum : -1, listening, applied, S().ai_lists_path);
	return 1;
}

} // extern "C"
