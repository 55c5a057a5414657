/*
 * The AI graph gate protocol.
 *
 * While a stage runs from a scenario package whose level graph is active,
 * every AI command handler first calls its gate. A gate works in a fixed
 * order: the activity test (no active graph: 0, the handler's legacy path
 * runs), the node check of its command family (the census count of its
 * node kind and the source tables the family needs), the runtime checks of
 * the references the command names against the source-derived tables, the
 * operation itself through the game's own code, the offset (an action
 * consumes its command, a condition takes its branch), and once per
 * activation a note line naming the sources it used.
 *
 * Every failed check goes through s_aiGraphRuntimeFailure: under scenario
 * source strictness ("Debug.AssetSourceOnlyType" = 30) it ends the program,
 * since the stage would otherwise run AI behaviour its public source does
 * not describe; without it the check writes a warning and yields its row's
 * failure value. A gate that returns nonzero has always moved the offset:
 * the interpreter would otherwise run the same command again in the frame.
 *
 * Activation (scenario_source_level.cpp) leaves every node count at 1 and
 * every table path bound, so the node checks fail only in a state set by
 * hand; the runtime checks are the ones that fail in practice.
 *
 * Index: [SECTION] failure reports and notes, node checks, counters,
 * source and table checks, branches and shared executors.
 */
#include "scenario_source_ai_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "asset_source_debug.h"
#include "game/ailist_bytecode.h"
#include "game/bg.h"
#include "game/pad.h"
#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_svc.h"
#include "system.h"

namespace {

// Both are buffer sizes that include the terminator, so a reason cut at CUT_SHORT keeps at most 95
// characters and one cut at CUT_LONG at most 127. CUT_LONG is also the size of the local reason
// buffers, and a larger cut is clamped to that size.
constexpr size_t CUT_SHORT = 96;
constexpr size_t CUT_LONG = 128;

constexpr const char *R_AI = "missing ai/ailists.json source";
constexpr const char *R_OBJECTS = "missing objects.json source";
constexpr const char *R_PADS = "missing pads.json source";
constexpr const char *R_PATHS = "missing navigation/paths.json source";
// The reasons that name several sources are combined reasons: they are reported when one of the
// checked sources is absent and do not tell which one.
constexpr const char *R_AI_OBJECTS = "missing ai/ailists.json or objects.json source";
constexpr const char *R_AI_OBJECTS_PADS = "missing ai/ailists.json, objects.json, or pads.json source";

constexpr const char *F_ACTION = "missing scenario.ai.action.%s node";
constexpr const char *F_CONDITION = "missing scenario.ai.condition.%s node";
// Takes two texts, the kind and then the name: "condition" and "if_alarm" give "missing
// scenario.ai.condition.if_alarm node". The two formats above take one text, and printf ignores
// the surplus argument that s_nodeCheck passes along.
constexpr const char *F_KIND = "missing scenario.ai.%s.%s node";

// The SRC_ values are single bits, so that a family can join its sources in one mask: AI lists,
// objects and pads together are 1 | 2 | 4 = 7.
constexpr u32 SRC_AI = 1;
constexpr u32 SRC_OBJECTS = 2;
constexpr u32 SRC_PADS = 4;
constexpr u32 SRC_PATHS = 8;

// Hands out a reference to the active graph state, not a copy, so each check reads the counts and
// paths as they stand at the time of the call.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The reason of the first required source that is absent, in the order AI lists, objects, pads, paths. */
const char *s_firstAbsentSource(u32 need)
{
	// A source whose bit is not set in need is not looked at, so a family cannot fail on a source
	// it did not ask for. Null means that the requested sources are present.
	const scenario_source_graph_state &s = S();
	if ((need & SRC_AI) && !s_aiGraphSourcePresent(s.ai_lists_path)) {
		return R_AI;
	}
	if ((need & SRC_OBJECTS) && !s_aiGraphSourcePresent(s.objects_path)) {
		return R_OBJECTS;
	}
	if ((need & SRC_PADS) && !s_aiGraphSourcePresent(s.pads_path)) {
		return R_PADS;
	}
	if ((need & SRC_PATHS) && !s_aiGraphSourcePresent(s.paths_path)) {
		return R_PATHS;
	}
	return nullptr;
}

/* The family check: the count, then the sources (one combined reason when given, else each in order). fmt takes
 * one or two texts (a, b). */
s32 s_nodeCheck(const char *action, s32 node_count, size_t cut, const char *fmt, const char *a, const char *b,
		s32 fail, u32 need, const char *combined)
{
	// Yields 0 without an active graph, 1 when the checks pass, and fail after a reported failure.
	// A family with fail = -1 lets its caller tell refusal from success. With fail = 1 both look
	// the same, and the caller goes on after the warning.
	if (!S().level_graph_active) {
		return 0;
	}
	// The count is tested before the sources, so when both are wrong the reason names the node.
	// Counts of 0 and 2 fail alike, which is why the node_count returned at the end can only be 1.
	if (node_count != 1) {
		char reason[CUT_LONG];
		// A null b becomes an empty text because it is still passed to snprintf, even for formats
		// that use only a.
		snprintf(reason, cut < sizeof(reason) ? cut : sizeof(reason), fmt, a, b ? b : "");
		s_aiGraphRuntimeFailure(action, reason);
		return fail;
	}
	const char *absent = s_firstAbsentSource(need);
	if (absent) {
		// A combined reason takes the place of the exact one; families that pass null for it get
		// the name of the first absent source.
		s_aiGraphRuntimeFailure(action, combined ? combined : absent);
		return fail;
	}
	return node_count;
}

/* The action or condition form of a missing node's reason: names beginning "if_" are conditions. */
const char *s_actionOrConditionFormat(const char *action)
{
	// For example "if_door_open" gives "missing scenario.ai.condition.if_door_open node", while
	// "open_door" gives the action form. A null name counts as an action.
	return action && strncmp(action, "if_", 3) == 0 ? F_CONDITION : F_ACTION;
}

} // namespace

extern "C" {

// [SECTION] failure reports and notes

s32 s_aiGraphRuntimeFailure(const char *action, const char *reason)
{
	// Null and empty texts are replaced, so the message stays readable: with neither text given it
	// says "cannot execute AI action" and "graph mismatch".
	reason = reason && reason[0] ? reason : "graph mismatch";
	action = action && action[0] ? action : "execute";
	const char *name = S().scenario_id[0] ? S().scenario_id : "?";
	if (assetSourceDebugIsEnabledFor(ASSET_SCENARIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: scenario graph '%s' cannot %s AI action from public source (%s); refusing "
					  "legacy-only AI behavior.",
				name, action, reason);
	}
	sysLogPrintf(LOG_WARNING, "SCENARIO.GRAPH: cannot %s AI action for '%s' (%s)", action, name, reason);
	// The constant 1 lets a check end with a return of this call. Checks written that way yield 1
	// after a warning just as they do on success, so a caller that must tell the two apart cannot
	// do it by the return value.
	return 1;
}

s32 s_aiGraphRuntimeFailuref(const char *action, size_t cut, const char *format, ...)
{
	// The reason is formatted in full and the argument list closed before the report is made,
	// because under source strictness the report ends the program.
	char reason[CUT_LONG];
	va_list ap;
	va_start(ap, format);
	vsnprintf(reason, cut < sizeof(reason) ? cut : sizeof(reason), format, ap);
	va_end(ap);
	return s_aiGraphRuntimeFailure(action, reason);
}

void s_aiGraphNoteOnce(s32 *logged, const char *format, ...)
{
	// The flag belongs to the caller and is set here after the first line is written; clearing it
	// allows one more note. A null flag means that no note is written at all.
	if (!logged || *logged) {
		return;
	}
	char line[2048];
	va_list ap;
	va_start(ap, format);
	vsnprintf(line, sizeof(line), format, ap);
	va_end(ap);
	// The finished line is passed as an argument to "%s", so a percent sign inside a path or name
	// is printed and not read as a format. Lines longer than 2047 characters are cut.
	sysLogPrintf(LOG_NOTE, "%s", line);
	*logged = 1;
}

// [SECTION] node checks

s32 s_aiGraphRequireBasicMotionNode(const char *action, s32 node_count)
{
	// Failure is -1 here, so a caller that only tests for nonzero treats a refused node like an
	// accepted one; the sign has to be looked at to tell them apart.
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireCharacterLifecycleNode(const char *action, s32 node_count)
{
	// Failure is 1, the same value as success: outside source strictness the handler carries on
	// through the graph path after the warning.
	return s_nodeCheck(action, node_count, CUT_LONG, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireCombatNode(const char *kind, const char *action, s32 node_count)
{
	// The kind comes first to fill the first part of the node name, while the failure message
	// itself is headed by the action alone.
	return s_nodeCheck(action, node_count, CUT_LONG, F_KIND, kind, action, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireTargetMovementNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequirePerceptionAlarmNode(const char *kind, const char *name, s32 node_count)
{
	return s_nodeCheck(name, node_count, CUT_LONG, F_KIND, kind, name, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireObjectInteractionNode(const char *action, s32 node_count, s32 require_pads)
{
	// AI lists and objects are needed in either case, pads only on request. The combined reason
	// follows the same flag, so it names pads.json only when pads were checked.
	return s_nodeCheck(action, node_count, CUT_SHORT, s_actionOrConditionFormat(action), action, nullptr, 1,
			SRC_AI | SRC_OBJECTS | (require_pads ? SRC_PADS : 0), require_pads ? R_AI_OBJECTS_PADS : R_AI_OBJECTS);
}

s32 s_aiGraphRequireAnimationNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireRandomControlNode(const char *kind, const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_KIND, kind, action, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireDebugNoOpNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireListControlNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireCharacterConditionNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_CONDITION, action, nullptr, 1, SRC_AI, nullptr);
}

/* The prop preset/target and vehicle/investigation families share their sources and reasons. */
static s32 s_presetFamilyCheck(const char *kind, const char *action, s32 node_count, s32 require_objects,
		s32 require_pads)
{
	// The mask is built from the two flags on top of the AI lists. Objects only gives 1 | 2 = 3,
	// pads only gives 1 | 4 = 5.
	const u32 need = SRC_AI | (require_objects ? SRC_OBJECTS : 0) | (require_pads ? SRC_PADS : 0);
	// The pad flag is tested first, so the text with three sources is used whenever pads are
	// required, whether or not objects were checked too.
	const char *combined = require_pads ? R_AI_OBJECTS_PADS : require_objects ? R_AI_OBJECTS : R_AI;
	return s_nodeCheck(action, node_count, CUT_LONG, F_KIND, kind, action, -1, need, combined);
}

s32 s_aiGraphRequirePropPresetTargetNode(const char *kind, const char *action, s32 node_count, s32 require_objects,
		s32 require_pads)
{
	return s_presetFamilyCheck(kind, action, node_count, require_objects, require_pads);
}

s32 s_aiGraphRequireVehicleInvestigationNode(const char *kind, const char *action, s32 node_count,
		s32 require_objects, s32 require_pads)
{
	return s_presetFamilyCheck(kind, action, node_count, require_objects, require_pads);
}

s32 s_aiGraphRequireSafetyDetectionNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_CONDITION, action, nullptr, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireMiscBranchNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_CONDITION, action, nullptr, -1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireMiscEffectNode(const char *action, s32 node_count, s32 require_objects, s32 require_pads)
{
	// With no combined reason, the report names the exact source that is absent. The format names
	// both node kinds because this family serves actions and conditions alike.
	return s_nodeCheck(action, node_count, CUT_LONG, "missing scenario.ai action/condition.%s node", action, nullptr,
			-1, SRC_AI | (require_objects ? SRC_OBJECTS : 0) | (require_pads ? SRC_PADS : 0), nullptr);
}

s32 s_aiGraphRequireQuipShuffleNode(const char *action, s32 node_count, s32 require_objects)
{
	// Without the objects requirement the combined reason is null, and the AI list text comes from
	// s_firstAbsentSource.
	return s_nodeCheck(action, node_count, CUT_LONG, F_ACTION, action, nullptr, -1,
			SRC_AI | (require_objects ? SRC_OBJECTS : 0), require_objects ? R_AI_OBJECTS : nullptr);
}

s32 s_aiGraphRequireDoorNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI | SRC_OBJECTS,
			R_AI_OBJECTS);
}

s32 s_aiGraphRequireLiftNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1,
			SRC_AI | SRC_OBJECTS | SRC_PADS, R_AI_OBJECTS_PADS);
}

s32 s_aiGraphRequireWeatherNode(const char *action, s32 node_count)
{
	const s32 r = s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI,
			"missing ai/ailists.json or scenario.ini source");
	// A failed first check also yields 1, so its conditions are tested again here. The settings
	// check then runs only after a real pass, and one call does not report two failures. For
	// example, a node count of 0 was already reported above and skips this block.
	if (r == 1 && node_count == 1 && s_aiGraphSourcePresent(S().ai_lists_path)
			&& !S().level_global_settings_node_count) {
		s_aiGraphRuntimeFailure(action, "missing ai/ailists.json or scenario.ini source");
		return 1;
	}
	return r;
}

s32 s_aiGraphRequireSkyNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequirePerceptionNode(const char *action, s32 node_count, s32 needs_objects)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_CONDITION, action, nullptr, 1,
			SRC_AI | (needs_objects ? SRC_OBJECTS : 0), nullptr);
}

s32 s_aiGraphRequireMissionGlobalConditionNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_LONG, F_CONDITION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireQuadrantPresetNode(const char *action, s32 node_count)
{
	const s32 r = s_nodeCheck(action, node_count, CUT_SHORT, "missing scenario.ai.%s node", action, nullptr, 1,
			SRC_AI, nullptr);
	// Leaves with the first result when there is no active graph or when the first check has
	// already reported. As failure and success are both 1, the count and the AI list source have
	// to be tested again to know which it was.
	if (r != 1 || node_count != 1 || !s_aiGraphSourcePresent(S().ai_lists_path)) {
		return r;
	}
	const scenario_source_graph_state &s = S();
	// Presets of this family need pads, waypoints and waygroups together, and one shared reason
	// covers whichever of the three is absent.
	if (!s_aiGraphSourcePresent(s.pads_path) || !s_aiGraphSourcePresent(s.waypoints_path)
			|| !s_aiGraphSourcePresent(s.waygroups_path)) {
		s_aiGraphRuntimeFailure(action, "missing pads.json or navigation waypoint/waygroup source");
		return 1;
	}
	return r;
}

s32 s_aiGraphRequireCutscenePresentationNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireModelPartNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI | SRC_OBJECTS,
			R_AI_OBJECTS);
}

s32 s_aiGraphRequireObjectHealthNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI | SRC_OBJECTS,
			R_AI_OBJECTS);
}

s32 s_aiGraphRequireHudNode(const char *action, s32 node_count)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1, SRC_AI, nullptr);
}

s32 s_aiGraphRequireVehicleNode(const char *action, s32 node_count, s32 require_paths)
{
	return s_nodeCheck(action, node_count, CUT_SHORT, F_ACTION, action, nullptr, 1,
			SRC_AI | (require_paths ? SRC_PATHS : 0), nullptr);
}

/* The graph-ready family: the caller's own missing-node reason, AI lists only. */
static s32 s_graphReady(const char *action, s32 node_count, const char *missing_reason)
{
	// The caller's text goes in as an argument and not as the format, so a percent sign in it does
	// no harm. A null text becomes empty, which s_aiGraphRuntimeFailure then reports as "graph
	// mismatch".
	return s_nodeCheck(action, node_count, CUT_SHORT, "%s", missing_reason ? missing_reason : "", nullptr, 1, SRC_AI,
			nullptr);
}

s32 s_aiAudioGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiMusicTrackGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiPlayerWeaponStateGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiPlayerCutsceneGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiSetupSpawnGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiEntityLifecycleGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	return s_graphReady(action, node_count, missing_reason);
}

s32 s_aiGunInteractionGraphReady(const char *action, s32 node_count, const char *missing_reason)
{
	const s32 r = s_nodeCheck(action, node_count, CUT_SHORT, "%s", missing_reason ? missing_reason : "", nullptr, 1,
			SRC_AI | SRC_OBJECTS, nullptr);
	// The level graph file is looked at only when the earlier checks really passed. Their failure
	// value is also 1, so the count and the sources are tested again to keep one call from
	// reporting twice.
	if (r == 1 && node_count == 1 && !s_aiGraphSourcePresent(S().level_graph_path)
			&& !s_firstAbsentSource(SRC_AI | SRC_OBJECTS)) {
		s_aiGraphRuntimeFailure(action, "missing level.graph.json source");
	}
	return r;
}

// [SECTION] counters of the run-time tables

s32 s_countRuntimePaths(void)
{
	// The table has no stored length: it ends at the first row without pads. The limit of 256
	// bounds the scan, so a longer table is counted as 256 rows.
	const path *paths = g_StageSetup.paths;
	if (!paths) {
		return 0;
	}
	s32 n = 0;
	while (n < 256 && paths[n].pads) {
		n++;
	}
	return n;
}

s32 s_countRuntimePads(void)
{
	// The count comes from the pads file header, and it is trusted only while the stage's pad data
	// is bound too; otherwise the table counts as empty.
	return g_PadsFile && g_StageSetup.padfiledata && g_PadsFile->numpads > 0 ? g_PadsFile->numpads : 0;
}

s32 s_countRuntimeCovers(void)
{
	// Covers need one more pointer than pads: the header may give a number of covers, but without
	// the stage's cover table the count is 0.
	return g_PadsFile && g_StageSetup.padfiledata && g_StageSetup.cover && g_PadsFile->numcovers > 0
			? g_PadsFile->numcovers
			: 0;
}

s32 s_countRuntimeWaypoints(void)
{
	const waypoint *w = g_StageSetup.waypoints;
	s32 n = 0;
	// A negative pad number ends the table, so rows with pads 12, 40 and -1 count as 2. The null
	// test comes first and keeps an unbound table from being read.
	while (w && n < 65536 && w[n].padnum >= 0) {
		n++;
	}
	return n;
}

s32 s_countRuntimeWaygroups(void)
{
	const waygroup *g = g_StageSetup.waygroups;
	s32 n = 0;
	// A row ends the table only when both of its pointers are null. A group with waypoints but no
	// neighbours still counts.
	while (g && n < 65536 && (g[n].waypoints || g[n].neighbours)) {
		n++;
	}
	return n;
}

// [SECTION] source and table checks

s32 s_aiGraphRequireRuntimeSetupCharacterSource(const char *action)
{
	if (!s_aiGraphRuntimeSetupCharacterSourceIsActive()) {
		// The report itself yields 1, so both outcomes return 1 and the report is the only effect
		// of a failed check.
		return s_aiGraphRuntimeFailure(action, "missing setup.fields.json or spawns.json source");
	}
	return 1;
}

s32 s_aiGraphRequireRuntimeNavigationTables(const char *action, s32 *out_pads, s32 *out_waypoints,
		s32 *out_waygroups)
{
	// The counts are taken and handed out before any check, so a caller can print them even when
	// the check refuses.
	const s32 pads = s_countRuntimePads(), waypoints = s_countRuntimeWaypoints(), waygroups = s_countRuntimeWaygroups();
	if (out_pads) {
		*out_pads = pads;
	}
	if (out_waypoints) {
		*out_waypoints = waypoints;
	}
	if (out_waygroups) {
		*out_waygroups = waygroups;
	}
	const char *reason = nullptr;
	// Files are tested before tables, so an absent file is named as the cause and not the empty
	// table that may follow from it. The first failing test decides the reason, and one call
	// reports once.
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		reason = R_PADS;
	} else if (!s_aiGraphSourcePresent(S().waypoints_path)) {
		reason = "missing navigation/waypoints.json source";
	} else if (!s_aiGraphSourcePresent(S().waygroups_path)) {
		reason = "missing navigation/waygroups.json source";
	} else if (pads <= 0) {
		reason = "missing source-derived runtime pad table";
	} else if (waypoints <= 0) {
		reason = "missing source-derived runtime waypoint table";
	} else if (waygroups <= 0) {
		reason = "missing source-derived runtime waygroup table";
	}
	if (reason) {
		s_aiGraphRuntimeFailure(action, reason);
		return 0;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimePad(const char *action, s32 pad_id, s32 *out_pad_count)
{
	const s32 count = s_countRuntimePads();
	if (out_pad_count) {
		*out_pad_count = count;
	}
	// The order of the tests decides the message: source, negative id, empty table, range. With
	// 300 pad rows the ids 0 to 299 pass and 300 is refused as missing.
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(action, R_PADS);
		return 0;
	}
	if (pad_id < 0) {
		s_aiGraphRuntimeFailuref(action, CUT_LONG, "invalid pad id %d", pad_id);
		return 0;
	}
	if (count <= 0) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime pad table");
		return 0;
	}
	if (pad_id >= count) {
		s_aiGraphRuntimeFailuref(action, CUT_LONG, "missing runtime pad id %d (pad rows=%d)", pad_id, count);
		return 0;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimePadTable(const char *action, s32 *out_pad_count)
{
	const s32 count = s_countRuntimePads();
	if (out_pad_count) {
		*out_pad_count = count;
	}
	// The same source and table tests as for a single pad, for commands that need the table but
	// have no pad id to check yet.
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(action, R_PADS);
		return 0;
	}
	if (count <= 0) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime pad table");
		return 0;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimePathPads(const char *action, path *p, s32 *out_pad_count)
{
	if (out_pad_count) {
		*out_pad_count = s_countRuntimePads();
	}
	// A failure reported directly in this method returns 1, the value of the report. Only a pad
	// refused in the loop below returns 0, so a caller that tests for 0 reacts to bad pad ids
	// alone.
	if (!p) {
		return s_aiGraphRuntimeFailure(action, "missing runtime path");
	}
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		return s_aiGraphRuntimeFailure(action, "missing pads.json source for navigation path pads");
	}
	if (!p->pads || p->len == 0) {
		return s_aiGraphRuntimeFailuref(action, CUT_LONG, "navigation path id %d has no source pad sequence", p->id);
	}
	// Goes by the path's own length and stops at the first refused pad, so one bad path gives one
	// report. Each call writes the same pad count to out_pad_count again.
	for (u32 i = 0; i < p->len; i++) {
		if (!s_aiGraphRequireRuntimePad(action, p->pads[i], out_pad_count)) {
			return 0;
		}
	}
	return 1;
}

s32 s_aiGraphRequireRuntimePathPointer(const char *action, path *p, s32 *out_path_count)
{
	const s32 count = s_countRuntimePaths();
	if (out_path_count) {
		*out_path_count = count;
	}
	if (!p) {
		return s_aiGraphRuntimeFailure(action, "missing runtime path");
	}
	if (!s_aiGraphSourcePresent(S().paths_path)) {
		return s_aiGraphRuntimeFailure(action, R_PATHS);
	}
	if (count <= 0) {
		return s_aiGraphRuntimeFailure(action, "missing source-derived runtime path table");
	}
	for (s32 i = 0; i < count; i++) {
		// Compares addresses, not contents: the path must be a row of the stage's own table. A
		// copy with the same id and pads is reported as not source-derived.
		if (&g_StageSetup.paths[i] == p) {
			return 1;
		}
	}
	return s_aiGraphRuntimeFailure(action, "runtime path pointer is not source-derived");
}

s32 s_aiGraphRequireRuntimeCoverTable(const char *action, s32 *out_cover_count)
{
	const s32 count = s_countRuntimeCovers();
	if (out_cover_count) {
		*out_cover_count = count;
	}
	if (!s_aiGraphSourcePresent(S().covers_path)) {
		s_aiGraphRuntimeFailure(action, "missing navigation/covers.json source");
		return 0;
	}
	if (count <= 0) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime cover table");
		return 0;
	}
	return 1;
}

s32 s_aiGraphValidateRuntimeCoverIndex(const char *action, s32 cover_id, s32 cover_count)
{
	// Negative ids pass without a report; only ids at or beyond the table's end are refused. With
	// 10 covers, -1 and 9 pass and 10 does not.
	if (cover_id < 0 || cover_id < cover_count) {
		return 1;
	}
	s_aiGraphRuntimeFailuref(action, CUT_LONG, "missing runtime cover id %d (cover rows=%d)", cover_id, cover_count);
	return 0;
}

s32 s_aiGraphRequireRuntimePlayerPointer(const char *action, player *p, const char *label)
{
	label = label ? label : "";
	if (!p) {
		return s_aiGraphRuntimeFailuref(action, CUT_LONG, "missing %s player state", label);
	}
	// The prop type is checked only when there is a prop; a player state without one is accepted.
	if (p->prop && p->prop->type != PROPTYPE_PLAYER) {
		return s_aiGraphRuntimeFailuref(action, CUT_LONG, "%s player prop is not a player actor", label);
	}
	return 1;
}

s32 s_aiGraphRequireRuntimePlayerSlot(const char *action, s32 playernum, player **out_player)
{
	if (out_player) {
		*out_player = nullptr;
	}
	// The cast turns negative numbers into large ones, so one comparison refuses both ends: -1
	// becomes 4294967295, and the slots 0 to 7 remain. A refused slot leaves the out pointer null.
	if ((u32)playernum > 7) {
		return s_aiGraphRuntimeFailuref(action, CUT_LONG, "player slot %d is outside runtime player table", playernum);
	}
	player *p = g_Vars.players[playernum];
	// An empty slot is reported here, but its result is not used: the call still returns 1 and
	// hands out the null pointer. Callers have to test the pointer and not the return value.
	s_aiGraphRequireRuntimePlayerPointer(action, p, "runtime");
	if (out_player) {
		*out_player = p;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimeSceneRooms(const char *action, s32 *out_room_count)
{
	if (out_room_count) {
		*out_room_count = 0;
	}
	// A room count of 1 is treated like a missing table, in line with
	// s_aiGraphResolveRuntimeSceneRoom, which does not accept room 0.
	if (!g_Rooms || g_Vars.roomcount <= 1) {
		return s_aiGraphRuntimeFailure(action, "missing source-built scene room table");
	}
	if (out_room_count) {
		*out_room_count = g_Vars.roomcount;
	}
	return 1;
}

s32 s_aiGraphResolveRuntimeSceneRoom(const char *action, s32 roomnum, s32 *out_room_count, s32 *out_available)
{
	// The count is kept in a local, so the room can be judged even when the caller passes no
	// out_room_count.
	s32 count = 0;
	const s32 r = s_aiGraphRequireRuntimeSceneRooms(action, &count);
	if (out_room_count) {
		*out_room_count = count;
	}
	// A room outside the table is not a failure: nothing is reported, and the caller learns it
	// from out_available. With a count of 120, rooms 1 to 119 are available. After a failed table
	// check the count is 0 and no room is.
	if (out_available) {
		*out_available = count > 1 && roomnum > 0 && roomnum < count;
	}
	return r;
}

s32 s_aiGraphResolveRuntimePortal(const char *action, s32 portalnum, s32 *out_portal_count, s32 *out_available)
{
	// A negative item count is treated as 0, which makes every portal unavailable.
	const s32 count = g_BgNumPortalCameraCacheItems > 0 ? g_BgNumPortalCameraCacheItems : 0;
	if (out_portal_count) {
		*out_portal_count = 0;
	}
	if (out_available) {
		*out_available = 0;
	}
	// Both outputs are still 0 at this point, so after a reported failure the caller sees no
	// portals and an unavailable portal, although the return value is 1.
	if (!s_aiGraphSourcePresent(S().portals_path)) {
		return s_aiGraphRuntimeFailure(action, "missing portals.json source");
	}
	if (!g_BgPortals) {
		return s_aiGraphRuntimeFailure(action, "missing source-built portal table");
	}
	if (out_portal_count) {
		*out_portal_count = count;
	}
	// Unlike room 0, portal 0 is valid. With 40 portals, 0 to 39 are available, and 40 is marked
	// unavailable without a report.
	if (out_available) {
		*out_available = portalnum >= 0 && portalnum < count;
	}
	return 1;
}

s32 s_aiGraphRequireLiftStopPad(const char *action, liftobj *lift, s32 stopnum, s32 *out_pad_id, s32 *out_pad_count)
{
	if (out_pad_id) {
		*out_pad_id = -1;
	}
	if (out_pad_count) {
		*out_pad_count = s_countRuntimePads();
	}
	// The unsigned comparison refuses negative stops together with those above 3, which keeps the
	// index into the lift's pads in range. It must come before that read.
	if (!lift || (u32)stopnum > 3) {
		s_aiGraphRuntimeFailuref(action, CUT_LONG, "invalid lift stop %d", stopnum);
		return 0;
	}
	// The pad id is handed out before it is checked, so a caller can still name the pad that was
	// refused.
	const s32 pad = lift->pads[stopnum];
	if (out_pad_id) {
		*out_pad_id = pad;
	}
	return s_aiGraphRequireRuntimePad(action, pad, out_pad_count);
}

s32 s_aiGraphRequireLiftMotionPads(const char *action, liftobj *lift, s32 stopnum, s32 *out_stop_pad,
		s32 *out_pad_count)
{
	// A lift move involves three stops: the one asked for, the current one and the one it is
	// heading to. For a lift at 0, aimed at 2 and asked for 1, the pads of stops 1, 0 and 2 are
	// checked in that order, and the first refusal ends the check.
	if (!s_aiGraphRequireLiftStopPad(action, lift, stopnum, out_stop_pad, out_pad_count)) {
		return 0;
	}
	// The pads of the current and aimed stops go into this local, so out_stop_pad keeps the pad of
	// the requested stop.
	s32 pad = -1;
	return s_aiGraphRequireLiftStopPad(action, lift, lift->levelcur, &pad, out_pad_count)
			&& s_aiGraphRequireLiftStopPad(action, lift, lift->levelaim, &pad, out_pad_count);
}

// [SECTION] branches and shared executors

void s_aiGraphApplyBranch(s32 branch_taken, s32 label, s32 false_offset)
{
	aigraph::applyBranch(branch_taken, label, false_offset);
}

s32 s_aiGraphExecuteCombatTry(const char *action, s32 node_count, chrdata *chr, s32 label, s32 false_offset,
		s32 result, s32 chr_count, s32 source_chr, s32 *logged)
{
	return aigraph::executeCombatTry(action, node_count, chr, label, false_offset, result, chr_count, source_chr,
			logged);
}

s32 s_aiGraphExecuteTargetMovementTry(const char *action, s32 node_count, chrdata *chr, s32 label, s32 false_offset,
		s32 result, s32 target_chrnum, s32 chr_count, s32 source_chr, s32 target_chr_count, s32 resolved_target_chr,
		s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	// This family's failure value is 1, so outside source strictness a failed node check warns and
	// the branch below still follows result.
	const s32 r = s_aiGraphRequireTargetMovementNode(action, node_count);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		s_aiGraphApplyBranch(0, label, false_offset);
		return 1;
	}
	s_aiGraphApplyBranch(result, label, false_offset);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d source_chr=%d target_chr=%d target_chr_rows=%d "
			"resolved_target_chr=%d label=%d result=%d source=%s backend=graph.ai.action.target_movement+ai/ailists.json",
			action, chr ? 1 : 0, chr_count, source_chr, target_chrnum, target_chr_count, resolved_target_chr, label,
			result, S().ai_lists_path);
	return 1;
}

/* The perception node check shared by the three branches: 0 inactive, 1 go on, -1 consumed (false branch). */
static s32 s_perceptionBranchCheck(const char *kind, const char *name, s32 node_count, s32 label, s32 false_offset)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 r = s_aiGraphRequirePerceptionAlarmNode(kind, name, node_count);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		// The false branch is applied here, before the refusal is returned, so callers that get -1
		// must not branch again.
		s_aiGraphApplyBranch(0, label, false_offset);
		return -1;
	}
	return 1;
}

s32 s_aiGraphExecutePerceptionAlarmBranch(const char *kind, const char *name, s32 node_count, s32 label,
		s32 false_offset, s32 branch_taken, s32 value, s32 chr_count, s32 source_chr, s32 *logged)
{
	const s32 r = s_perceptionBranchCheck(kind, name, node_count, label, false_offset);
	// Turns the helper's answer into the gate's own: 0 stays 0 and the legacy path runs, while -1
	// becomes 1 because the command has already been consumed.
	if (r <= 0) {
		return r ? 1 : 0;
	}
	s_aiGraphApplyBranch(branch_taken, label, false_offset);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI %s %s chr_rows=%d source_chr=%d value=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.perception_alarm+ai/ailists.json",
			kind, name, chr_count, source_chr, value, label, branch_taken ? 1 : 0, S().ai_lists_path);
	return 1;
}

s32 s_aiGraphExecuteSpatialPerceptionBranch(const char *name, s32 node_count, s32 label, s32 false_offset,
		s32 branch_taken, s32 value, s32 require_pads, s32 require_objects, s32 chr_count, s32 source_chr, s32 *logged)
{
	const s32 r = s_perceptionBranchCheck("condition", name, node_count, label, false_offset);
	if (r <= 0) {
		return r ? 1 : 0;
	}
	// Pads are tested before objects, so when both are required and absent the reason names
	// pads.json.
	const char *absent = (require_pads && !s_aiGraphSourcePresent(S().pads_path)) ? R_PADS
			: (require_objects && !s_aiGraphSourcePresent(S().objects_path))   ? R_OBJECTS
																				: nullptr;
	if (absent) {
		s_aiGraphRuntimeFailure(name, absent);
		// A missing source counts as an untrue condition. The false branch moves the offset, which
		// the return of 1 promises to the interpreter.
		s_aiGraphApplyBranch(0, label, false_offset);
		return 1;
	}
	s_aiGraphApplyBranch(branch_taken, label, false_offset);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d value=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.spatial_perception+ai/ailists.json",
			name, chr_count, source_chr, value, label, branch_taken ? 1 : 0, S().ai_lists_path);
	return 1;
}

s32 s_aiGraphExecuteDistancePerceptionBranch(const char *name, s32 node_count, s32 label, s32 false_offset,
		s32 branch_taken, u32 value, s32 require_pads, s32 chr_count, s32 source_chr, s32 *logged)
{
	const s32 r = s_perceptionBranchCheck("condition", name, node_count, label, false_offset);
	if (r <= 0) {
		return r ? 1 : 0;
	}
	// The value plays no part in the decision, which the caller has already made in branch_taken;
	// it is used for the note only.
	if (require_pads && !s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(name, R_PADS);
		s_aiGraphApplyBranch(0, label, false_offset);
		return 1;
	}
	s_aiGraphApplyBranch(branch_taken, label, false_offset);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s value=%u chr_rows=%d source_chr=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.distance_perception+ai/ailists.json",
			name, value, chr_count, source_chr, label, branch_taken ? 1 : 0, S().ai_lists_path);
	return 1;
}

s32 s_aiGraphRequirePadDistancePerceptionSource(const char *name, s32 node_count, s32 label, s32 false_offset)
{
	const s32 r = s_aiGraphRequirePerceptionAlarmNode("condition", name, node_count);
	// A refusal by the node check returns here without moving the offset, whereas the missing pads
	// source below takes the false branch first. Both yield -1, so the caller has to compare
	// offsets to tell them apart.
	if (r <= 0) {
		return r;
	}
	if (s_aiGraphSourcePresent(S().pads_path)) {
		return 1;
	}
	s_aiGraphRuntimeFailure(name, R_PADS);
	s_aiGraphApplyBranch(0, label, false_offset);
	return -1;
}

s32 s_aiGraphPreparePadDistancePerceptionBranch(const char *name, s32 node_count, chrdata *chr, s32 padnum, s32 label,
		s32 false_offset, s32 *out_pad, s32 *out_pad_count, s32 *out_chr_count, s32 *out_source_chr)
{
	// The outputs get their "nothing found" values before any test, so they are defined on each
	// return, including the one without an active graph.
	if (out_pad) {
		*out_pad = -1;
	}
	if (out_pad_count) {
		*out_pad_count = 0;
	}
	if (out_chr_count) {
		*out_chr_count = 0;
	}
	if (out_source_chr) {
		*out_source_chr = -1;
	}
	if (!S().level_graph_active) {
		return 0;
	}
	// Remembers the offset so that refuse can see whether the source check has already branched.
	// Without it, a missing pads source would have its false branch applied twice for one command.
	const u32 before = g_Vars.aioffset;
	const s32 source = s_aiGraphRequirePadDistancePerceptionSource(name, node_count, label, false_offset);
	if (source == 0) {
		return 0;
	}
	auto refuse = [&]() {
		// A refusal of the node check itself has not branched yet; a gate must never stand still.
		if (g_Vars.aioffset == before) {
			s_aiGraphApplyBranch(0, label, false_offset);
		}
		return -1;
	};
	if (source < 0) {
		return refuse();
	}
	// The character is optional here: a null one is refused only further down, when the pad number
	// needs it.
	if (!s_aiGraphRequireOptionalRuntimeCharacterPointer(name, chr, out_chr_count, out_source_chr)) {
		return refuse();
	}
	s32 resolved = padnum;
	// Only the preset number needs the character to become a real pad. A plain number such as 57
	// is passed on as it is, and its range is checked below.
	if (padnum == 9000) {
		if (!chr) {
			s_aiGraphRuntimeFailure(name, "missing chr for PAD_PRESET resolution");
			return refuse();
		}
		resolved = chrResolvePadId(chr, padnum);
	}
	if (out_pad) {
		*out_pad = resolved;
	}
	// The check runs on the resolved number, so a preset that resolves to a pad outside the table
	// is refused like a plain bad id.
	if (!s_aiGraphRequireRuntimePad(name, resolved, out_pad_count)) {
		return refuse();
	}
	return 1;
}

void s_aiGraphLogPadDistancePerceptionBranch(const char *name, s32 value, s32 pad, s32 pad_count, s32 chr_count,
		s32 source_chr, s32 label, s32 result, s32 *logged)
{
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s value=%d pad=%d found=1 pad_rows=%d chr_rows=%d source_chr=%d label=%d "
			"result=%d source=%s pads=%s backend=graph.ai.condition.distance_perception+ai/ailists.json+pads.json",
			name, value, pad, pad_count, chr_count, source_chr, label, result, S().ai_lists_path, S().pads_path);
}

s32 s_aiGraphPrepareRoomObjectWeaponBranch(const char *name, s32 node_count, s32 require_pads, s32 require_objects)
{
	// This gate only checks and does not touch the offset, so branching is left to the caller on
	// each nonzero result.
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 r = s_aiGraphRequirePerceptionAlarmNode("condition", name, node_count);
	if (r < 0) {
		return 1;
	}
	if (r == 0) {
		return 0;
	}
	if (require_pads && !s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(name, R_PADS);
		return 1;
	}
	if (require_objects && !s_aiGraphSourcePresent(S().objects_path)) {
		s_aiGraphRuntimeFailure(name, R_OBJECTS);
		return -1;
	}
	return 1;
}

void s_aiGraphLogRoomObjectWeaponBranch(const char *name, s32 value, s32 label, s32 result, s32 *logged)
{
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s value=%d label=%d result=%d source=%s "
			"backend=graph.ai.condition.room_object_weapon+ai/ailists.json",
			name, value, label, result, S().ai_lists_path);
}

void s_aiGraphLogRoomObjectWeaponBranchWeapon(const char *name, const char *weapon_id, s32 label, s32 result,
		s32 *logged)
{
	// A null weapon id is printed as "none", because passing null to a "%s" conversion is
	// undefined.
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s weapon_id=%s label=%d result=%d source=%s "
			"backend=graph.ai.condition.room_object_weapon+ai/ailists.json",
			name, weapon_id ? weapon_id : "none", label, result, S().ai_lists_path);
}

void s_aiGraphLogRoomObjectWeaponBranchWeaponObject(const char *name, s32 tag, s32 object_count, const char *weapon_id,
		s32 label, s32 result, s32 *logged)
{
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s tag=%d object_rows=%d weapon_id=%s label=%d result=%d source=%s "
			"objects=%s backend=graph.ai.condition.room_object_weapon+ai/ailists.json+objects.json",
			name, tag, object_count, weapon_id ? weapon_id : "none", label, result, S().ai_lists_path,
			S().objects_path);
}

s32 s_aiGraphExecuteSetChrListField(const char *action, s32 node_count, chrdata *chr, size_t field_offset,
		u16 list_id, s32 *logged)
{
	if (!s_aiGraphRequireListControlNode(action, node_count)) {
		return 0;
	}
	s32 count = 0, chrnum = -1, applied = 0;
	// The field is written only for a character that passes the runtime check and only when the
	// two bytes lie inside chrdata. If either test fails, the command is still consumed and the
	// note shows applied=0.
	if (chr && s_aiGraphRequireRuntimeCharacterStatePointer(action, chr, &count, &chrnum)
			&& field_offset + sizeof(s16) <= sizeof(chrdata)) {
		s16 value = (s16)list_id;
		// The field is known only by its byte offset, so the value is copied as bytes, which
		// avoids any alignment or aliasing trouble.
		memcpy((u8 *)chr + field_offset, &value, sizeof(value));
		applied = 1;
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d list=%u applied=%d source=%s "
			"backend=graph.ai.action.list_control+ai/ailists.json",
			action, count, chrnum, (u32)list_id, applied, S().ai_lists_path);
	return 1;
}

} // extern "C"
