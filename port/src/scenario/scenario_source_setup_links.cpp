/*
 * Setup behaviour links: the six link commands (linked guns, a lift's door,
 * a padlocked door, a safe's item, conditional scenery, a blocked path)
 * collected from the compiled setup table while a level graph of the same
 * scenario is active, their targets checked against the table, and the
 * run-time check that lets the prop creation make only those links.
 */
#include "scenario_source_setup.h"

#include <stdio.h>

#include "asset_source_debug.h"
#include "lib/libsvc.h"
#include "system.h"

namespace {

// One row per setup command that counts as a link: its command type, the kind name used in
// messages, and the bit that marks the kind as already logged. A type without a row here is not a
// link, and both the collection and the run-time check use that as their filter.
struct LinkDef {
	u8 type;
	const char *kind;
	u32 bit;
};

// The bits must stay distinct powers of two because they are combined in setup_link_logged_mask:
// once types 14 and 44 have been logged, the mask is 1 | 4 = 5.
const LinkDef s_Links[] = {
	{14, "linked_guns", 1}, {19, "lift_door_link", 2}, {38, "padlocked_door", 8},
	{44, "safe_item", 4}, {49, "conditional_scenery", 16}, {50, "blocked_path", 32},
};

const char *s_orQuestion(const char *text)
{
	return text && text[0] ? text : "?";
}

s32 s_countRuntimeWaypoints(void)
{
	if (!g_StageSetup.waypoints) {
		return 0;
	}
	s32 n = 0;
	// The list ends at the first negative padnum, so pad numbers 12, 7, -1 give 2 rows. The cap
	// bounds the walk if no terminator turns up.
	while (n < 65536 && g_StageSetup.waypoints[n].padnum >= 0) {
		n++;
	}
	return n;
}

} // namespace

extern "C" {

// Also serves as the membership test: a null result means the type is not a link command.
const char *s_setupBehaviorLinkKindForType(u8 type)
{
	for (const LinkDef &l : s_Links) {
		if (l.type == type) {
			return l.kind;
		}
	}
	return nullptr;
}

u32 s_setupBehaviorLinkLogBit(u8 type)
{
	for (const LinkDef &l : s_Links) {
		if (l.type == type) {
			return l.bit;
		}
	}
	return 0;
}

// Reads a signed 16-bit value at a byte offset into the record and widens it with its sign. On
// failure it returns 0 and leaves *out unwritten.
s32 s_setupReadS16Field(const scenario_source_setup_record *record, u32 offset, s32 *out)
{
	// The sum is made in 64 bits so that a huge offset cannot wrap round and pass. In an 8-byte
	// record, offset 6 is accepted (6 + 2 = 8) and offset 7 is refused.
	if (!record || !record->bytes || (u64)offset + 2 > record->len) {
		return 0;
	}
	s16 v;
	// Copied rather than read through a cast pointer, since the byte offset need not be aligned
	// for the type.
	memcpy(&v, record->bytes + offset, 2);
	*out = v;
	return 1;
}

s32 s_setupReadS32Field(const scenario_source_setup_record *record, u32 offset, s32 *out)
{
	if (!record || !record->bytes || (u64)offset + 4 > record->len) {
		return 0;
	}
	memcpy(out, record->bytes + offset, 4);
	return 1;
}

// Turns a stored relative distance into an absolute record order: the record at order 20 with a
// distance of -3 targets order 17. With optional_zero, a distance of 0 means "no target" and gives
// -1; without it, 0 resolves to the record itself.
static s32 s_targetFrom(const scenario_source_setup_record *record, s32 rel, s32 optional_zero, s32 *out)
{
	if (optional_zero && rel == 0) {
		*out = -1;
		return 1;
	}
	// Added in 64 bits, so a distance that leaves the 32-bit range is refused instead of
	// overflowing.
	const s64 t = (s64)record->order + rel;
	if (t < INT32_MIN || t > INT32_MAX) {
		return 0;
	}
	*out = (s32)t;
	return 1;
}

s32 s_setupTargetOrderFromS16(const scenario_source_setup_record *record, u32 offset, s32 optional_zero, s32 *out)
{
	s32 rel;
	return s_setupReadS16Field(record, offset, &rel) && s_targetFrom(record, rel, optional_zero, out);
}

s32 s_setupTargetOrderFromS32(const scenario_source_setup_record *record, u32 offset, s32 optional_zero, s32 *out)
{
	s32 rel;
	return s_setupReadS32Field(record, offset, &rel) && s_targetFrom(record, rel, optional_zero, out);
}

// Decodes one link record into absolute targets and plain aux values, using the byte offsets of
// its type. It returns 0 for a type that is not a link or a record too short for its fields; the
// link may then be partly filled, so the caller must discard it.
s32 s_setupFillBehaviorLink(const scenario_source_setup_record *record, scenario_source_setup_link *link)
{
	if (!record || !link) {
		return 0;
	}
	const char *kind = s_setupBehaviorLinkKindForType(record->type);
	if (!kind) {
		return 0;
	}
	memset(link, 0, sizeof(*link));
	s_copyString(link->record_id, sizeof(link->record_id), record->id);
	s_copyString(link->kind, sizeof(link->kind), record->kind);
	link->type = record->type;
	link->order = record->order;
	// Slots that a kind does not use stay at -1. The run-time match compares all five slots, so
	// its caller must pass -1 for the unused ones too.
	link->target[0] = link->target[1] = link->target[2] = -1;
	link->aux[0] = link->aux[1] = -1;
	switch (record->type) {
	// This kind stores its distances as 16-bit values at bytes 4 and 6; the other kinds use 32-bit
	// distances.
	case 14:
		return s_setupTargetOrderFromS16(record, 4, 0, &link->target[0])
				&& s_setupTargetOrderFromS16(record, 6, 0, &link->target[1]);
	// The value at byte 32 is kept as written in aux[0], not resolved to a record order.
	case 19:
		return s_setupTargetOrderFromS32(record, 8, 0, &link->target[0])
				&& s_setupTargetOrderFromS32(record, 16, 0, &link->target[1])
				&& s_setupReadS32Field(record, 32, &link->aux[0]);
	case 38:
		return s_setupTargetOrderFromS32(record, 8, 0, &link->target[0])
				&& s_setupTargetOrderFromS32(record, 16, 0, &link->target[1]);
	case 44:
		return s_setupTargetOrderFromS32(record, 8, 0, &link->target[0])
				&& s_setupTargetOrderFromS32(record, 16, 0, &link->target[1])
				&& s_setupTargetOrderFromS32(record, 24, 0, &link->target[2]);
	// The second and third targets may be absent: a stored 0 becomes -1, which validation accepts
	// for these two fields. The first target is required.
	case 49:
		return s_setupTargetOrderFromS32(record, 8, 0, &link->target[0])
				&& s_setupTargetOrderFromS32(record, 16, 1, &link->target[1])
				&& s_setupTargetOrderFromS32(record, 24, 1, &link->target[2]);
	// The two 16-bit values are waypoint numbers, not distances. They are only range-checked at
	// run time, against the stage's waypoint list.
	case 50:
		return s_setupTargetOrderFromS32(record, 8, 0, &link->target[0]) && s_setupReadS16Field(record, 16, &link->aux[0])
				&& s_setupReadS16Field(record, 18, &link->aux[1]);
	}
	return 0;
}

const scenario_source_setup_record *s_setupFindRecordByOrder(const scenario_source_setup_table *table, s32 order)
{
	if (!table) {
		return nullptr;
	}
	// The sorted table holds orders 0 ... n-1 at their own positions; other tables are searched.
	if (order >= 0 && order < table->count && table->records[order].order == order) {
		return &table->records[order];
	}
	// Reached when the order is not at its own position, or lies outside 0 to count - 1. If orders
	// repeat, the first match wins.
	for (s32 i = 0; i < table->count; i++) {
		if (table->records[i].order == order) {
			return &table->records[i];
		}
	}
	return nullptr;
}

// A target order of 0 or more must name an existing record, even for an optional field; "optional"
// only excuses a negative order. An expected_type of -1 accepts a record of any type.
s32 s_setupValidateBehaviorLinkTarget(const scenario_source_setup_table *table, const scenario_source_setup_link *link,
		const char *source_path, const char *field, s32 target_order, s32 optional, s32 expected_type)
{
	const char *path = s_orQuestion(source_path);
	if (target_order >= 0) {
		const scenario_source_setup_record *target = s_setupFindRecordByOrder(table, target_order);
		if (!target) {
			sysLogPrintf(LOG_ERROR,
					"SCENARIO.GRAPH: invalid setup behavior link source '%s' record=%s kind=%s target=%s order=%d is not "
					"a public setup.fields.json row",
					path, s_orQuestion(link->record_id), s_orQuestion(link->kind), s_orQuestion(field), target_order);
			return 0;
		}
		if (expected_type >= 0 && target->type != (u32)expected_type) {
			sysLogPrintf(LOG_ERROR,
					"SCENARIO.GRAPH: invalid setup behavior link source '%s' record=%s kind=%s target=%s order=%d is "
					"source type %u, expected source type %u",
					path, s_orQuestion(link->record_id), s_orQuestion(link->kind), s_orQuestion(field), target_order,
					(u32)target->type, (u32)expected_type);
			return 0;
		}
		return 1;
	}
	if (optional) {
		return 1;
	}
	sysLogPrintf(LOG_ERROR,
			"SCENARIO.GRAPH: invalid setup behavior link source '%s' record=%s kind=%s target=%s order=%d is missing", path,
			s_orQuestion(link->record_id), s_orQuestion(link->kind), s_orQuestion(field), target_order);
	return 0;
}

// Each row of the static lists below describes the link->target slot at the same index, so their
// order must follow the one s_setupFillBehaviorLink writes. For a safe item, target[1] must be a
// record of type 43 and target[2] one of type 1.
s32 s_setupValidateBehaviorLinkSourceTargets(const scenario_source_setup_table *table,
		const scenario_source_setup_link *link, const char *source_path)
{
	struct Target {
		const char *field;
		s32 optional, type;
	};
	const Target *targets = nullptr;
	s32 n = 0;
	static const Target guns[] = {{"linked_guns.weapon_1", 0, 8}, {"linked_guns.weapon_2", 0, 8}};
	static const Target lift[] = {{"lift_door_link.door", 0, 1}, {"lift_door_link.lift", 0, 48}};
	static const Target padlock[] = {{"padlocked_door.door", 0, 1}, {"padlocked_door.lock", 0, -1}};
	static const Target safe[] = {{"safe_item.item", 0, -1}, {"safe_item.safe", 0, 43}, {"safe_item.door", 0, 1}};
	static const Target scenery[] = {{"conditional_scenery.trigger", 0, -1}, {"conditional_scenery.unexploded", 1, -1},
		{"conditional_scenery.exploded", 1, -1}};
	static const Target blocked[] = {{"blocked_path.blocker", 0, -1}};
	switch (link->type) {
	case 14: targets = guns, n = 2; break;
	case 19: targets = lift, n = 2; break;
	case 38: targets = padlock, n = 2; break;
	case 44: targets = safe, n = 3; break;
	case 49: targets = scenery, n = 3; break;
	case 50: targets = blocked, n = 1; break;
	default: return 0;
	}
	// Stops at the first bad target, so a link logs at most one error here.
	for (s32 i = 0; i < n; i++) {
		if (!s_setupValidateBehaviorLinkTarget(table, link, source_path, targets[i].field, link->target[i],
					targets[i].optional, targets[i].type)) {
			return 0;
		}
	}
	return 1;
}

// Frees the stored links and resets the logged mask, so the next set of links writes its first-use
// notes again. Calling it with nothing stored is harmless.
void s_setupClearBehaviorLinks(void)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	free(s->setup_links);
	s->setup_links = nullptr;
	s->setup_link_count = 0;
	s->setup_link_logged_mask = 0;
}

// Returns 1 also when there is nothing to collect; 0 means the allocation failed or a link was
// invalid, and then no links remain stored.
s32 s_setupCollectBehaviorLinkSource(const asset_entry *scenario, const char *source_path,
		const scenario_source_setup_table *table)
{
	if (!scenario || !table) {
		return 1;
	}
	char graphPath[SCENARIO_SOURCE_PATH_MAX];
	// This test comes before the clearing, so a table that does not belong to the active graph
	// leaves the stored links untouched.
	if (!s_activeGraphPathForScenario(scenario, s_ActiveScenarioGraphs.setup_fields_path, graphPath, sizeof(graphPath))) {
		return 1;
	}
	s_setupClearBehaviorLinks();
	s32 count = 0;
	// The first pass sizes the array. The second pass must apply the same type test, or n could
	// run past the allocation.
	for (s32 i = 0; i < table->count; i++) {
		count += s_setupBehaviorLinkKindForType(table->records[i].type) != nullptr;
	}
	if (count == 0) {
		return 1;
	}
	scenario_source_setup_link *links = (scenario_source_setup_link *)calloc((size_t)count, sizeof(*links));
	if (!links) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.GRAPH: failed to allocate setup behavior link source for '%s' links=%d",
				scenario->id, count);
		return 0;
	}
	// Stored before it is filled so that s_setupClearBehaviorLinks can free it on the error paths.
	// The count stays 0 until every link has passed, and the run-time check treats a count of 0 as
	// a missing table.
	s_ActiveScenarioGraphs.setup_links = links;
	const char *path = source_path && source_path[0] ? source_path : graphPath;
	s32 n = 0;
	for (s32 i = 0; i < table->count; i++) {
		const scenario_source_setup_record *record = &table->records[i];
		if (!s_setupBehaviorLinkKindForType(record->type)) {
			continue;
		}
		scenario_source_setup_link *link = &links[n++];
		if (!s_setupFillBehaviorLink(record, link)) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.GRAPH: invalid setup behavior link source '%s' record=%s kind=%s", path,
					record->id, record->kind);
			s_setupClearBehaviorLinks();
			return 0;
		}
		if (!s_setupValidateBehaviorLinkSourceTargets(table, link, path)) {
			s_setupClearBehaviorLinks();
			return 0;
		}
	}
	s_ActiveScenarioGraphs.setup_link_count = count;
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.GRAPH: setup behavior link source '%s' links=%d backend=graph.setup.links+setup.fields.json", path,
			count);
	return 1;
}

s32 s_setupBehaviorLinkTargetsMatch(const scenario_source_setup_link *link, const s32 targets[3], const s32 aux[2])
{
	return link->target[0] == targets[0] && link->target[1] == targets[1] && link->target[2] == targets[2]
			&& link->aux[0] == aux[0] && link->aux[1] == aux[1];
}

// With source debugging enabled for scenarios, a mismatch is a fatal error; otherwise it logs a
// warning and returns 0, which callers pass straight on as their refusal.
s32 s_setupGraphRuntimeFailure(u8 type, s32 record_index, const char *reason)
{
	const char *why = reason && reason[0] ? reason : "graph mismatch";
	const char *kind = s_orQuestion(s_setupBehaviorLinkKindForType(type));
	const char *graph = s_orQuestion(s_ActiveScenarioGraphs.scenario_id);
	if (assetSourceDebugIsEnabledFor(ASSET_SCENARIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: level graph '%s' cannot bind setup behavior link kind=%s record=%d from public "
					  "source (%s); refusing legacy-only setup behavior.",
				graph, kind, record_index, why);
	}
	sysLogPrintf(LOG_WARNING, "SCENARIO.GRAPH: cannot bind setup behavior link kind=%s record=%d for '%s' (%s)", kind,
			record_index, graph, why);
	return 0;
}

// Both waypoint numbers must index the stage's current list: with 40 rows, 0 to 39 pass and 40 is
// refused. The list therefore has to be set up before a blocked path is checked.
s32 s_setupGraphValidateBlockedPathWaypoints(u8 type, s32 record_index, s32 waypoint1, s32 waypoint2)
{
	if (!s_ActiveScenarioGraphs.waypoints_path[0]) {
		return s_setupGraphRuntimeFailure(type, record_index, "missing navigation/waypoints.json source");
	}
	const s32 rows = s_countRuntimeWaypoints();
	if (rows <= 0) {
		return s_setupGraphRuntimeFailure(type, record_index, "missing source-derived runtime waypoint table");
	}
	char reason[128];
	if (waypoint1 < 0 || waypoint1 >= rows) {
		snprintf(reason, sizeof(reason), "blocked_path waypoint_1 %d does not point at a source row (waypoint rows=%d)",
				waypoint1, rows);
		return s_setupGraphRuntimeFailure(type, record_index, reason);
	}
	if (waypoint2 < 0 || waypoint2 >= rows) {
		snprintf(reason, sizeof(reason), "blocked_path waypoint_2 %d does not point at a source row (waypoint rows=%d)",
				waypoint2, rows);
		return s_setupGraphRuntimeFailure(type, record_index, reason);
	}
	return 1;
}

// A result of 1 lets the link be made, 0 refuses it. Types that are not links, and stages without
// an active level graph, pass unchecked.
s32 scenarioSourceSetupGraphRecordBehaviorLink(s32 type, s32 record_index, s32 target0, s32 target1, s32 target2,
		s32 aux0, s32 aux1)
{
	// The range is tested before the cast to u8; otherwise a type of 270 would become 14 and be
	// taken for linked guns.
	if (type < 0 || type > 255 || !s_setupBehaviorLinkKindForType((u8)type) || !s_ActiveScenarioGraphs.level_graph_active) {
		return 1;
	}
	const u8 t = (u8)type;
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	if (!s->setup_links || s->setup_link_count <= 0) {
		return s_setupGraphRuntimeFailure(t, record_index, "missing setup behavior link source table");
	}
	if (t == 50 && !s_setupGraphValidateBlockedPathWaypoints(t, record_index, aux0, aux1)) {
		return 0;
	}
	scenario_source_setup_link *link = nullptr;
	// record_index is compared with the record's order in the setup table, and the type must agree
	// as well.
	for (s32 i = 0; i < s->setup_link_count; i++) {
		if (s->setup_links[i].type == t && s->setup_links[i].order == record_index) {
			link = &s->setup_links[i];
			break;
		}
	}
	if (!link) {
		return s_setupGraphRuntimeFailure(t, record_index, "runtime link record was not present in setup.fields.json");
	}
	const s32 targets[3] = {target0, target1, target2};
	const s32 aux[2] = {aux0, aux1};
	if (!s_setupBehaviorLinkTargetsMatch(link, targets, aux)) {
		return s_setupGraphRuntimeFailure(t, record_index, "runtime targets differ from setup.fields.json");
	}
	link->matched = 1;
	// Only the first link of each kind writes a note: the first padlocked door takes the mask from
	// 0 to 8, and later ones find the bit set.
	const u32 bit = s_setupBehaviorLinkLogBit(t);
	if (!(s->setup_link_logged_mask & bit)) {
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.GRAPH: setup behavior link registered from graph source '%s' record=%d kind=%s "
				"backend=graph.setup.links+setup.fields.json",
				s->setup_fields_path, record_index, link->kind);
		s->setup_link_logged_mask |= bit;
	}
	return 1;
}

} // extern "C"
