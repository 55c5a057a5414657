/*
 * The objectives table of a mission: objective rows, each followed by the
 * criterion rows that complete or fail it, in one of two formats.
 *
 *   JSON   a text holding "schema": "qv2.mission.objectives.v1". Every
 *          occurrence of the key "objective_id" is a row; its object is the
 *          one that encloses the key, and its values are string values read
 *          first-occurrence (numbers too are written as strings).
 *   TSV    any other text: a header line, then one row per line with 13
 *          tab-separated columns. It carries no kind-specific keys, so a
 *          criterion row must carry what its type needs (a tag, a pad, a
 *          flag mask or an initial status).
 *
 * A criterion belongs to the objective row above it, whatever objective id
 * it carries. One bad row refuses the whole table: nothing half-built is
 * handed over.
 *
 * Index:
 *   [SECTION] kinds and difficulty masks
 *   [SECTION] the row rules
 *   [SECTION] the two formats
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "scenario_source_mission.h"
#include "strutil.h"
#include "system.h"

namespace {

// Ties a criterion kind name to its native command type. Type 0 is the lookup's answer for an
// unknown kind, so no entry may use it.
struct CriterionKind {
	const char *kind;
	u8 type;
};

const CriterionKind kCriterionKinds[] = {
	{ "objective_begin", 23 }, { "objective_end", 24 }, { "objective_destroy_object", 25 },
	{ "objective_complete_flags", 26 }, { "objective_fail_flags", 27 }, { "objective_collect_object", 28 },
	{ "objective_throw_object", 29 }, { "objective_holograph", 30 }, { "objective_marker", 31 },
	{ "objective_enter_room", 32 }, { "objective_throw_in_room", 33 }, { "objective_marker_22", 34 },
};

// Ties a lower-case difficulty name to its bit. Several names may share a bit, and the four bits
// together make 15, the value of "all".
struct MaskToken {
	const char *name;
	u32 bit;
};

const MaskToken kMaskTokens[] = {
	{ "a", 1 }, { "agent", 1 }, { "sa", 2 }, { "special", 2 }, { "special_agent", 2 }, { "va", 4 }, { "velnar", 4 },
	{ "velnar_agent", 4 }, { "qv", 8 }, { "vantis", 8 }, { "qorvane_vell", 8 },
};

// Matched as plain text, including the single space after the colon. A text that spaces this pair
// differently is read as the tab-separated format.
const char kJsonSchema[] = "\"schema\": \"qv2.mission.objectives.v1\"";

/* The first error of a table, kept for the loader's log line. */
struct RowError {
	char text[192] = "";
	void set(const char *reason, s32 row)
	{
		// Later reasons are dropped, so the log line names what stopped the parse first.
		if (!text[0]) {
			snprintf(text, sizeof(text), "row %d: %s", row, reason);
		}
	}
};

bool s_isBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* Printable in the C locale, whatever the process's locale: bytes from 0x80 never are. */
bool s_idIsPrintable(const char *id)
{
	for (const unsigned char *p = (const unsigned char *)id; *p; p++) {
		if (*p < 0x20 || *p >= 0x7f) {
			return false;
		}
	}
	return true;
}

// Lets the row rules test the first character and call strstr or strcmp without a null check each
// time.
const char *s_orEmpty(const char *value)
{
	return value ? value : "";
}

} // namespace

// [SECTION] kinds and difficulty masks

u8 s_objectiveCriterionKindType(const char *kind)
{
	// The underscore matters: the plain kind "objective" fails here and yields 0, which is how
	// callers tell an objective row from a criterion row.
	if (!s_startsWith(kind, "objective_")) {
		return 0;
	}
	for (const CriterionKind &k : kCriterionKinds) {
		if (strcmp(k.kind, kind) == 0) {
			return k.type;
		}
	}
	return 0;
}

// Types whose status starts from the table. Tab-separated rows of these types must state an
// initial status.
s32 s_objectiveCriterionUsesGraphStatus(u8 type)
{
	return type == 30 || type == 32 || type == 33;
}

// Type 30 is also in the graph status group, so the two groups overlap and must not be handled as
// exclusive cases.
s32 s_objectiveCriterionUsesObjectState(u8 type)
{
	return type == 25 || type == 28 || type == 29 || type == 30;
}

// Reads a mask as a number, as "all", or as a list of names. The output is cleared first and
// written again only on success, so a refused mask leaves 0 there. A null output or an empty value
// is refused.
s32 s_parseDifficultyMask(const char *value, u32 *out)
{
	if (!out) {
		return 0;
	}
	*out = 0;
	if (!value || !value[0]) {
		return 0;
	}
	char *endp = nullptr;
	const u32 number = strToU32(value, &endp);
	// Text that reads as a number is stored as it stands, without a lookup of names: "5" gives
	// bits 4 and 1.
	if (endp && endp != value) {
		*out = number;
		return 1;
	}
	char text[64];
	s_copyString(text, sizeof(text), value);
	// Lower case and one separator let a single scan serve all spellings: "SA|VA" becomes "sa,va"
	// and then gives 2 | 4 = 6.
	for (char *p = text; *p; p++) {
		*p = (char)tolower((unsigned char)*p);
		if (*p == '|' || *p == '+' || *p == '/') {
			*p = ',';
		}
	}
	// "all" counts only as the whole text. Within a list it is not in the name table, so "all,sa"
	// is refused.
	if (strcmp(text, "all") == 0) {
		*out = 15;
		return 1;
	}
	u32 bits = 0;
	for (char *p = text; *p;) {
		while (*p && (*p == ',' || s_isBlank(*p))) {
			p++;
		}
		char *start = p;
		while (*p && *p != ',' && !s_isBlank(*p)) {
			p++;
		}
		// Nothing is left after the separators, which happens with a trailing one as in "a,".
		// Without this exit an empty name would be looked up and refuse the mask.
		if (p == start) {
			break;
		}
		const size_t len = (size_t)(p - start);
		u32 bit = 0;
		for (const MaskToken &t : kMaskTokens) {
			// The name is not terminated inside the text, so the length is compared too; otherwise
			// "s" would match the start of "sa".
			if (strlen(t.name) == len && strncmp(t.name, start, len) == 0) {
				bit = t.bit;
				break;
			}
		}
		// One unknown name refuses the whole mask, even when the names before it were known.
		if (!bit) {
			return 0;
		}
		bits |= bit;
	}
	// Reached with 0 when the text held only separators, such as ",".
	if (!bits) {
		return 0;
	}
	*out = bits;
	return 1;
}

// [SECTION] the row rules

namespace {

// Applies the rules shared by both formats and returns the reason for a refusal, or null when the
// row may be added. It changes nothing, so it can be run again to name a refusal. The strings it
// takes must not be null, except the graph text: null or empty there skips the check that the node
// occurs in the graph.
const char *s_rowFailure(const char *objective_id, const char *kind, const char *difficulty_mask,
		const char *graph_node, const char *state_ref, const char *match_value, const char *graph_text,
		const scenario_source_objective_rows *rows)
{
	if (!strstr(graph_node, "mission.objective")) {
		return "graph node is no mission objective node";
	}
	if (graph_text && graph_text[0] && !strstr(graph_text, graph_node)) {
		return "graph node is not in the mission graph";
	}
	if (!s_idIsPrintable(objective_id)) {
		return "objective id holds a character that is not printable";
	}
	// Has to come before the kind lookup, which would call "objective" unknown. The mask is
	// checked on objective rows only; the reference and number rules below concern criteria only.
	if (strcmp(kind, "objective") == 0) {
		u32 bits = 0;
		return s_parseDifficultyMask(difficulty_mask, &bits) ? nullptr : "difficulty mask does not parse";
	}
	if (!s_objectiveCriterionKindType(kind)) {
		return "unknown kind";
	}
	if (rows->current < 0) {
		return "criterion before any objective";
	}
	u32 mask = 0;
	if (state_ref[0] && !s_parseStageFlagRef(state_ref, &mask)) {
		return "state reference does not parse";
	}
	char *endp = nullptr;
	// The comma operator runs the conversion first to set the end pointer, then tests whether any
	// character was consumed. An empty match value is allowed and later becomes 0.
	if (match_value[0] && (strToS32(match_value, &endp), !endp || endp == match_value)) {
		return "match value reads no number";
	}
	return nullptr;
}

} // namespace

// Adds one row, or returns 0 with the row counts and the current objective unchanged. Both formats
// end here, and all rules are checked before an array grows, so the conversions below work on
// values already known to parse.
s32 s_addMissionObjectiveSourceRow(const char *objective_id, const char *kind, const char *text_token,
		const char *difficulty_mask, const char *graph_node, const char *operand_kind, const char *target_ref,
		const char *target_record_ref, const char *pad_ref, const char *state_ref, const char *match_value,
		s32 initial_status, const char *graph_text, scenario_source_objective_rows *rows)
{
	objective_id = s_orEmpty(objective_id);
	kind = s_orEmpty(kind);
	graph_node = s_orEmpty(graph_node);
	difficulty_mask = s_orEmpty(difficulty_mask);
	state_ref = s_orEmpty(state_ref);
	match_value = s_orEmpty(match_value);
	if (!rows || s_rowFailure(objective_id, kind, difficulty_mask, graph_node, state_ref, match_value, graph_text, rows)) {
		return 0;
	}
	if (strcmp(kind, "objective") == 0) {
		// Growing may replace the array, so the row pointer is taken only afterwards. For the same
		// reason the current objective is kept as an index, not as a pointer.
		if (!scnsrc::s_growArray(&rows->objectives, &rows->objective_capacity, rows->objective_count, 8)) {
			return 0;
		}
		scenario_source_objective_node *o = &rows->objectives[rows->objective_count];
		memset(o, 0, sizeof(*o));
		s_copyString(o->objective_id, sizeof(o->objective_id), objective_id);
		s_copyString(o->graph_node, sizeof(o->graph_node), graph_node);
		s_copyString(o->text_token, sizeof(o->text_token), text_token);
		s_copyString(o->difficulty_mask, sizeof(o->difficulty_mask), difficulty_mask);
		s_parseDifficultyMask(difficulty_mask, &o->difficulty_bits);
		// Criteria go only to the newest objective, so each objective's criteria form one unbroken
		// run. If the first objective has two criteria, it holds start 0 and count 2, and the next
		// one starts at 2.
		o->criteria_start = rows->criteria_count;
		rows->current = rows->objective_count++;
		return 1;
	}
	if (!scnsrc::s_growArray(&rows->criteria, &rows->criteria_capacity, rows->criteria_count, 16)) {
		return 0;
	}
	scenario_source_objective_criteria *c = &rows->criteria[rows->criteria_count];
	// Clearing also marks the runtime status and object state as not valid and leaves the runtime
	// criterion pointer null.
	memset(c, 0, sizeof(*c));
	s_copyString(c->objective_id, sizeof(c->objective_id), objective_id);
	s_copyString(c->kind, sizeof(c->kind), kind);
	s_copyString(c->graph_node, sizeof(c->graph_node), graph_node);
	s_copyString(c->operand_kind, sizeof(c->operand_kind), operand_kind);
	s_copyString(c->target_ref, sizeof(c->target_ref), target_ref);
	s_copyString(c->target_record_ref, sizeof(c->target_record_ref), target_record_ref);
	s_copyString(c->pad_ref, sizeof(c->pad_ref), pad_ref);
	s_copyString(c->state_ref, sizeof(c->state_ref), state_ref);
	c->type = s_objectiveCriterionKindType(kind);
	// -1 means no tag, so that 0 stays usable as a tag number. The pad below follows the same
	// rule.
	c->tag_id = target_ref && target_ref[0] ? s_parseIndexedRef(target_ref) : -1;
	c->pad = pad_ref && pad_ref[0] ? s_parseIndexedRef(pad_ref) : -1;
	if (state_ref[0]) {
		s_parseStageFlagRef(state_ref, &c->stage_flag_mask);
	}
	c->match_value = match_value[0] ? strToS32(match_value, nullptr) : 0;
	c->initial_status = initial_status;
	// The runtime status begins at the table's value, while its valid mark stays 0 from the
	// clearing above.
	c->runtime_status = initial_status;
	c->objective_index = rows->current;
	// This count and the owner's count must rise together, or the objective's run would no longer
	// cover its criteria.
	rows->criteria_count++;
	rows->objectives[rows->current].criteria_count++;
	return 1;
}

// [SECTION] the two formats

namespace {

void s_freeRows(scenario_source_objective_rows *rows)
{
	// Clearing after the release makes the arrays null and the counts 0, which is what the caller
	// is handed on failure. The index must go back to -1, since 0 would mean that a first
	// objective exists.
	s_freeMissionObjectiveSourceRows(rows->objectives, rows->criteria);
	memset(rows, 0, sizeof(*rows));
	rows->current = -1;
}

/* The reason a row could not be added (the rules run again only on a refusal, to name it). */
const char *s_addFailure(const char *objective_id, const char *kind, const char *difficulty_mask,
		const char *graph_node, const char *state_ref, const char *match_value, const char *graph_text,
		const scenario_source_objective_rows *rows)
{
	const char *reason = s_rowFailure(s_orEmpty(objective_id), s_orEmpty(kind), s_orEmpty(difficulty_mask),
			s_orEmpty(graph_node), s_orEmpty(state_ref), s_orEmpty(match_value), graph_text, rows);
	// When no rule objects, the failed array growth is the only cause left. The check can be
	// repeated because a refused row leaves the current objective as it was.
	return reason ? reason : "out of memory";
}

// Adds a row for each key occurrence, in text order, and stops at the first bad one. Rows added
// before that stay in the arrays for the caller to free. A text without the key returns 1 with no
// rows.
s32 s_parseJsonRows(const char *text, const char *graph_text, scenario_source_objective_rows *rows, RowError *err)
{
	static const char kKey[] = "\"objective_id\"";
	const char *end = text + strlen(text);
	std::string object;
	s32 n = 0;
	for (const char *key = strstr(text, kKey); key; key = strstr(key + sizeof(kKey) - 1, kKey), n++) {
		const char *open = key;
		// Stops at the nearest brace before the key, so a row's "objective_id" has to come before
		// any nested object in that row.
		while (open > text && *open != '{') {
			open--;
		}
		// The walk also ends at the start of the text, where the character need not be a brace.
		const char *close = *open == '{' ? s_jsonFindObjectEnd(open, end) : nullptr;
		if (!close) {
			err->set("objective id outside an object", n);
			return 0;
		}
		// The copy confines the key lookups to this row. Searching the full text would let an
		// absent optional key pick up the value of a later row.
		object.assign(open, (size_t)(close - open) + 1);
		const char *o = object.c_str();
		char id[64], kind[64], node[96], token[64], mask[32], operand[48], target[32], record[32], pad[32], state[64],
				match[32], status[32];
		const bool required = s_jsonStringValueForKey(o, "objective_id", id, sizeof(id))
				&& s_jsonStringValueForKey(o, "kind", kind, sizeof(kind))
				&& s_jsonStringValueForKey(o, "graph_node", node, sizeof(node));
		if (!required) {
			err->set("missing objective_id, kind or graph_node", n);
			return 0;
		}
		// Optional keys: the results are ignored, and the code below relies on an absent key
		// leaving an empty string, as the buffers are not initialised here.
		s_jsonStringValueForKey(o, "text_token", token, sizeof(token));
		s_jsonStringValueForKey(o, "difficulty_mask", mask, sizeof(mask));
		s_jsonStringValueForKey(o, "operand_kind", operand, sizeof(operand));
		s_jsonStringValueForKey(o, "target_ref", target, sizeof(target));
		s_jsonStringValueForKey(o, "target_record_ref", record, sizeof(record));
		s_jsonStringValueForKey(o, "pad_ref", pad, sizeof(pad));
		s_jsonStringValueForKey(o, "state_ref", state, sizeof(state));
		s_jsonStringValueForKey(o, "match_value", match, sizeof(match));
		s_jsonStringValueForKey(o, "initial_status", status, sizeof(status));
		// Words map to numbers: absent gives -1, "complete" 1, "failed" 2 and any other word 0.
		// The tab-separated format gives the number itself.
		const s32 initial = !status[0] ? -1 : strcmp(status, "complete") == 0 ? 1 : strcmp(status, "failed") == 0 ? 2 : 0;
		if (!s_addMissionObjectiveSourceRow(id, kind, token, mask, node, operand, target, record, pad, state, match,
					initial, graph_text, rows)) {
			err->set(s_addFailure(id, kind, mask, node, state, match, graph_text, rows), n);
			return 0;
		}
	}
	return 1;
}

/* What a tab-separated criterion row of the type must carry, or null. */
const char *s_tsvRequirement(u8 type, const char *target_ref, const char *pad_ref, const char *state_ref,
		s32 initial_status)
{
	// Type 30 has two needs: a target reference here and an initial status further down.
	if ((type == 25 || type == 28 || type == 29 || type == 30) && s_parseIndexedRef(target_ref) < 0) {
		return "criterion needs a target reference number";
	}
	if ((type == 32 || type == 33) && s_parseIndexedRef(pad_ref) < 0) {
		return "criterion needs a pad reference number";
	}
	u32 mask = 0;
	// A reference that parses to a mask of 0 is refused as well, since it would name no flag.
	if ((type == 26 || type == 27) && (!state_ref || !state_ref[0] || !s_parseStageFlagRef(state_ref, &mask) || !mask)) {
		return "criterion needs a stage flag mask";
	}
	// -1 stands for an empty or missing status column, so a negative status counts as none.
	if (s_objectiveCriterionUsesGraphStatus(type) && initial_status < 0) {
		return "criterion needs an initial status";
	}
	return nullptr;
}

s32 s_parseTsvRows(const char *text, const char *graph_text, scenario_source_objective_rows *rows, RowError *err)
{
	// Lines and fields are cut in place, which needs a writable copy. The field pointers point
	// into it, and adding a row copies their text, so no row depends on this buffer afterwards.
	std::string copy(text);
	char *cursor = copy.data();
	bool header = true;
	s32 n = 0;
	for (char *line; (line = s_nextLine(&cursor));) {
		// Tested before the header, so blank lines above the header are not mistaken for it. They
		// do not count towards the row number either.
		if (!line[0]) {
			continue;
		}
		if (header) {
			header = false;
			continue;
		}
		// A short line leaves its missing columns null, and columns past the thirteenth are
		// ignored. Column 5, counted from 0, is split off but not used.
		const char *f[13] = {};
		char *fields = line;
		for (s32 i = 0; i < 13 && fields; i++) {
			f[i] = s_nextField(&fields);
		}
		const char *id = f[0], *kind = f[1], *node = f[4], *status = f[12];
		if (!id || !id[0] || !kind || !kind[0] || !node) {
			err->set("missing objective id, kind or graph node", n);
			return 0;
		}
		s32 initial = -1;
		if (status && status[0]) {
			char *endp = nullptr;
			initial = strToS32(status, &endp);
			if (!endp || endp == status) {
				err->set("initial status reads no number", n);
				return 0;
			}
		}
		// Type 0 covers objective rows and unknown kinds. Neither has a column requirement here;
		// an unknown kind is refused when the row is added.
		const u8 type = s_objectiveCriterionKindType(kind);
		const char *need = type ? s_tsvRequirement(type, f[7], f[9], f[10], initial) : nullptr;
		if (need) {
			err->set(need, n);
			return 0;
		}
		if (!s_addMissionObjectiveSourceRow(id, kind, f[2], f[3], node, f[6], f[7], f[8], f[9], f[10], f[11], initial,
					graph_text, rows)) {
			err->set(s_addFailure(id, kind, f[3], node, f[10], f[11], graph_text, rows), n);
			return 0;
		}
		n++;
	}
	return 1;
}

// Chooses the format, parses, and hands the arrays over. On success the caller owns the arrays it
// asked for; on failure the outputs it passed receive null and 0. A null text fails without
// recording a reason.
s32 s_parseRows(const char *text, const char *graph_text, scenario_source_objective_node **out_objectives,
		s32 *out_objective_count, scenario_source_objective_criteria **out_criteria, s32 *out_criteria_count,
		RowError *err)
{
	scenario_source_objective_rows rows;
	memset(&rows, 0, sizeof(rows));
	rows.current = -1;
	s32 ok = 0;
	if (text) {
		ok = strstr(text, kJsonSchema) ? s_parseJsonRows(text, graph_text, &rows, err)
									   : s_parseTsvRows(text, graph_text, &rows, err);
		// Both parsers accept a table without rows, so this is where an empty one is refused.
		if (ok && rows.objective_count == 0) {
			err->set("the table holds no objective", 0);
			ok = 0;
		}
	}
	// Must run before the outputs are written, otherwise the caller would receive pointers to
	// released arrays.
	if (!ok) {
		s_freeRows(&rows);
	}
	if (out_objectives) {
		*out_objectives = rows.objectives;
	}
	if (out_objective_count) {
		*out_objective_count = rows.objective_count;
	}
	if (out_criteria) {
		*out_criteria = rows.criteria;
	}
	if (out_criteria_count) {
		*out_criteria_count = rows.criteria_count;
	}
	if (ok && (!out_objectives || !out_criteria)) {
		// A caller that takes only some arrays gets nothing it would leak.
		if (!out_objectives) {
			free(rows.objectives);
		}
		if (!out_criteria) {
			free(rows.criteria);
		}
	}
	return ok;
}

} // namespace

s32 s_parseMissionObjectiveSourceRows(const char *text, const char *graph_text,
		scenario_source_objective_node **out_objectives, s32 *out_objective_count,
		scenario_source_objective_criteria **out_criteria, s32 *out_criteria_count)
{
	// The reason for a refusal is dropped here; only the loader below logs it.
	RowError err;
	return s_parseRows(text, graph_text, out_objectives, out_objective_count, out_criteria, out_criteria_count, &err);
}

s32 s_loadMissionObjectiveSourceRows(const char *path, const char *graph_text,
		scenario_source_objective_node **out_objectives, s32 *out_objective_count,
		scenario_source_objective_criteria **out_criteria, s32 *out_criteria_count)
{
	char *text = s_loadOptionalText(path, nullptr);
	RowError err;
	const s32 ok = s_parseRows(text, graph_text, out_objectives, out_objective_count, out_criteria,
			out_criteria_count, &err);
	// A text that could not be loaded also fails, but without a log line here, as there is no
	// table to blame.
	if (text && !ok) {
		char shown[192];
		s_copyString(shown, sizeof(shown), err.text);
		sysLogPrintf(LOG_WARNING, "MISSION.GRAPH: objectives table %s refused (%s)", path, strStripControl(shown));
	}
	free(text);
	return ok;
}
