/*
 * Weapon sources and tunables. A weapon is authored as two function graphs
 * (primary, secondary), an optional shared-context file, and three optional
 * tunables files: settings (read by gameplay), variables (the values "$name"
 * graph parameters stand for) and presentation (sight, zoom). This file
 * parses the tunables, composes the split graphs into one document for the
 * compiler, and compiles graph archives from files (with variables and
 * composition) and from bytes (payloads nested in a weapon archive),
 * reconciling the graph's asset id with the descriptor's catalog id.
 *
 * Index: [SECTION] tunables, [SECTION] presentation, [SECTION] cadence and
 * policies, [SECTION] composition, [SECTION] archive compiles.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "strutil.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_internal.h"

// Turns the text sources of a weapon into typed setting entries and compiled graphs. The tunables
// parsers share one append step, which checks type, unit and capacity before an entry counts.
// Separate primary and secondary graphs are spliced as text into one document, which then goes
// through the same JSON compile as a ready-made graph. The archive compiles read the descriptor
// first, put the variables in force around the compile, restore the previous ones, and then settle
// the asset id. The three flags here are process-wide and atomic, so each message they guard is
// logged once whichever thread gets there first.
static std::atomic<bool> s_warned_legacy_settings_schema{false};
static std::atomic<bool> s_warned_legacy_variables_schema{false};
static std::atomic<bool> s_noted_crosshair{false};

/* Composed documents larger than this are refused: sources are outside data. */
static const u64 WEAPON_GRAPH_COMPOSE_MAX = 64ull * 1024 * 1024;

// [SECTION] tunables

s32 weaponGraphTunableKeyReserved(const char *key)
{
	// Header and bookkeeping members that may sit beside flat tunables in the same object. Both
	// the tunables and the presentation parser skip them, so they never become entries.
	static const char *const keys[] = {"schema", "asset_id", "catalog_id", "graph_id", "dependency_closure"};
	for (const char *k : keys) {
		if (key && strcmp(key, k) == 0) {
			return 1;
		}
	}
	return 0;
}

// Decides only whether a note is logged: an unknown setting is still stored and does not fail the
// parse.
s32 weaponGraphSettingKeyKnown(const char *key)
{
	static const char *const keys[] = {"fire_cadence", "spread", "zoom_fov", "sight"};
	for (const char *k : keys) {
		if (key && strcmp(key, k) == 0) {
			return 1;
		}
	}
	return 0;
}

// Returns 0 for the current or the older schema name and -1 for anything else. A missing schema
// leaves the buffer empty, which matches neither name, so it is refused too.
static s32 weaponGraphTunablesSchemaOk(json_span_t root, s32 is_variables, char *err, u32 err_cap)
{
	const char *label = is_variables ? "variables" : "settings";
	const char *current = is_variables ? "qv.weapon_variables.v1" : "qv.weapon_settings.v1";
	const char *legacy = is_variables ? "qv.weapon.variables.v1" : "qv.weapon.settings.v1";
	char schema[96] = "";
	jsonObjectString(root, "schema", schema, sizeof(schema));
	if (strcmp(schema, current) == 0) {
		return 0;
	}
	if (strcmp(schema, legacy) == 0) {
		std::atomic<bool> &flag = is_variables ? s_warned_legacy_variables_schema : s_warned_legacy_settings_schema;
		// exchange returns the earlier value, so only the first caller to set the flag logs.
		// Settings and variables have separate flags, so each kind gets its own warning.
		if (!flag.exchange(true)) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.SETTINGS: schema '%s' is deprecated; use '%s' (B6.4)", legacy,
				current);
		}
		return 0;
	}
	setErr(err, err_cap, "weapon %s schema must be %s", label, current);
	return -1;
}

// Fills the typed fields of an entry and then mirrors numbers across int and float, so a reader of
// either field gets a usable value. The key is used only for error text.
static s32 weaponGraphSettingScalar(json_span_t value, weapon_graph_setting_entry_t *e, const char *key, char *err,
	u32 err_cap)
{
	s32 rc = weaponGraphTypeScalar(value, &e->type, &e->i_value, &e->f_value, &e->b_value, e->value, sizeof(e->value));
	if (rc == -1) {
		setErr(err, err_cap, "bad string value for tunable %s", key);
		return -1;
	}
	if (rc == -2) {
		setErr(err, err_cap, "unsupported value for tunable %s", key);
		return -1;
	}
	if (e->type == WEAPON_GRAPH_PARAM_FLOAT) {
		s32 i = 0;
		// The integer copy is written only when the conversion succeeds; otherwise i_value stays
		// as the scalar reader left it, and f_value holds the number.
		if (weaponGraphClampS32((double)e->f_value, &i)) {
			e->i_value = i;
		}
	} else if (e->type == WEAPON_GRAPH_PARAM_INT) {
		// An f32 holds whole numbers exactly only up to 16777216, so 16777217 reads back from
		// f_value as 16777216. i_value keeps the exact number.
		e->f_value = (f32)e->i_value;
	}
	return 0;
}

// Adds one entry at out[*count]. The count moves only after every check has passed, so a refused
// value may leave that slot part-filled but it is never counted. Repeated keys are not looked for
// here; callers that care must check first.
static s32 weaponGraphTunableAppend(const char *label, s32 is_variables, const char *key, json_span_t value, char type,
	weapon_graph_setting_entry_t *out, s32 cap, s32 *count, char *err, u32 err_cap)
{
	if (*count >= cap) {
		setErr(err, err_cap, "too many weapon %s entries (max %d)", label, cap);
		return -1;
	}
	weapon_graph_setting_entry_t *e = &out[*count];
	// Clearing the slot matters for the later tests: an empty unit means that none was given, and
	// value fields the scalar reader does not touch read as zero.
	memset(e, 0, sizeof(*e));
	copyStr(e->key, sizeof(e->key), key);
	if (type == '{') {
		json_span_t obj;
		if (!jsonReadObject(value.start, value.end, &obj)) {
			setErr(err, err_cap, "bad object value for tunable %s", key);
			return -1;
		}
		const char *v = jsonFindKeyInObject(obj, "value");
		if (!v) {
			setErr(err, err_cap, "tunable %s object form requires a value member", key);
			return -1;
		}
		json_span_t vs = jsonValueSpanAt(v, obj.end);
		// Only one level of wrapping is accepted: {"value": 5, "unit": "rpm"} passes, while
		// {"value": {"value": 5}} is refused here.
		if (vs.start < vs.end && (*vs.start == '{' || *vs.start == '[')) {
			setErr(err, err_cap, "tunable %s must be a scalar or {value, unit} object", key);
			return -1;
		}
		if (weaponGraphSettingScalar(vs, e, key, err, err_cap) != 0) {
			return -1;
		}
		jsonObjectString(obj, "unit", e->unit, sizeof(e->unit));
	} else if (type == '[') {
		setErr(err, err_cap, "tunable %s must be a scalar or {value, unit} object", key);
		return -1;
	} else if (weaponGraphSettingScalar(value, e, key, err, err_cap) != 0) {
		return -1;
	}
	// A time-like key may carry its unit in its own name or in the unit member of the object form.
	// With neither, the number would be ambiguous, so the whole parse fails.
	if (keyNeedsUnit(key) && !keyHasUnit(key) && !e->unit[0]) {
		setErr(err, err_cap, "time-like %s key %s needs explicit units", label, key);
		return -1;
	}
	// Runs for presentation entries as well, since they are appended with is_variables 0.
	// Variables are named freely by the author and get no such note.
	if (!is_variables && !weaponGraphSettingKeyKnown(key)) {
		char shown[64];
		copyStr(shown, sizeof(shown), key);
		sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.SETTINGS: setting '%s' has no consumer yet; stored only",
			strStripControl(shown));
	}
	(*count)++;
	return 0;
}

// Reads two layouts into one list: first the rows of the array named after the label, then the
// flat members of the root object. An absent source is a success with zero entries. On failure
// *count keeps the entries accepted so far, so callers must go by the return code.
s32 weaponGraphParseTunablesJson(const char *json, u32 json_size, s32 is_variables, weapon_graph_setting_entry_t *out,
	s32 cap, s32 *count, char *err, u32 err_cap)
{
	if (!count) {
		setErr(err, err_cap, "tunables parse called with null input");
		return -1;
	}
	*count = 0;
	if (!json || !json_size) {
		return 0;
	}
	const char *label = is_variables ? "variables" : "settings";
	json_span_t root;
	if (!jsonReadObject(json, json + json_size, &root)) {
		setErr(err, err_cap, "weapon %s source is not a JSON object", label);
		return -1;
	}
	if (weaponGraphTunablesSchemaOk(root, is_variables, err, err_cap) != 0) {
		return -1;
	}
	if (!out) {
		setErr(err, err_cap, "tunables parse called with null input");
		return -1;
	}
	json_span_t rows;
	if (jsonObjectArray(root, label, &rows)) {
		const char *cur = nullptr;
		json_span_t row;
		while (jsonArrayNextObject(rows, &cur, &row)) {
			char key[64] = "";
			if (!jsonObjectString(row, "name", key, sizeof(key))) {
				// "key" is accepted only when the row has no "name" at all. A row whose "name" is
				// present but cannot be read as a string is an error, and does not fall back.
				if (jsonFindKeyInObject(row, "name") || !jsonObjectString(row, "key", key, sizeof(key))) {
					setErr(err, err_cap, "weapon %s row missing name", label);
					return -1;
				}
			}
			const char *v = jsonFindKeyInObject(row, "value");
			if (!v) {
				setErr(err, err_cap, "weapon %s row %s missing value", label, key);
				return -1;
			}
			json_span_t vs = jsonValueSpanAt(v, row.end);
			// An empty span gives type 0, which is neither object nor array, so it goes to the
			// scalar reader to be judged.
			char type = vs.start < vs.end ? *vs.start : 0;
			if (weaponGraphTunableAppend(label, is_variables, key, vs, type, out, cap, count, err, err_cap) != 0) {
				return -1;
			}
			weapon_graph_setting_entry_t *e = &out[*count - 1];
			// A unit inside the value object wins; the unit beside the value in the row only fills
			// an empty one.
			if (!e->unit[0]) {
				jsonObjectString(row, "unit", e->unit, sizeof(e->unit));
			}
		}
	}
	const char *cur = nullptr;
	char key[64];
	json_span_t value;
	char type = 0;
	while (jsonObjectNextMember(root, &cur, key, sizeof(key), &value, &type)) {
		// The label member is the row array handled above. Without this skip it would come round
		// again as a flat tunable of array type and fail the parse.
		if (weaponGraphTunableKeyReserved(key) || strcmp(key, label) == 0) {
			continue;
		}
		if (weaponGraphTunableAppend(label, is_variables, key, value, type, out, cap, count, err, err_cap) != 0) {
			return -1;
		}
	}
	return 0;
}

// [SECTION] presentation

static bool s_hasSetting(const weapon_graph_weapon_settings_t *t, const char *key)
{
	for (s32 i = 0; i < t->setting_count; i++) {
		if (strcmp(t->settings[i].key, key) == 0) {
			return true;
		}
	}
	return false;
}

// Adds sight and zoom_fov to the table's settings, so the table must already be initialised and
// hold the parsed settings. Other keys are logged or skipped and do not fail the parse.
s32 weaponGraphParsePresentationJson(const char *json, u32 json_size, weapon_graph_weapon_settings_t *table,
	char *err, u32 err_cap)
{
	if (!json || !json_size) {
		return 0;
	}
	json_span_t root;
	if (!table || !jsonReadObject(json, json + json_size, &root)) {
		setErr(err, err_cap, "weapon presentation source is not a JSON object");
		return -1;
	}
	const char *cur = nullptr;
	char key[64];
	json_span_t value;
	char type = 0;
	while (jsonObjectNextMember(root, &cur, key, sizeof(key), &value, &type)) {
		if (weaponGraphTunableKeyReserved(key)) {
			continue;
		}
		if (strcmp(key, "crosshair") == 0) {
			char text[160] = "";
			readJsonStringSpan(value, text, sizeof(text));
			// The exchange stands last so that an empty or "default" crosshair does not use up the
			// one-time note.
			if (text[0] && strcmp(text, "default") != 0 && !s_noted_crosshair.exchange(true)) {
				sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.PRESENTATION: crosshair '%s' has no reticle runtime yet; ignored",
					strStripControl(text));
			}
			continue;
		}
		if (strcmp(key, "sight") == 0 || strcmp(key, "zoom_fov") == 0) {
			// A value from the settings file takes precedence over presentation. For example, with
			// zoom_fov 30 in settings and 45 here, 30 stays. The same test makes the first of two
			// repeated presentation keys win.
			if (s_hasSetting(table, key)) {
				continue;
			}
			// Presentation entries share the array and its limit with settings, so a full settings
			// list makes this append fail.
			if (weaponGraphTunableAppend("presentation", 0, key, value, type, table->settings,
					WEAPON_GRAPH_MAX_SETTINGS, &table->setting_count, err, err_cap) != 0) {
				return -1;
			}
			continue;
		}
		sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.PRESENTATION: key '%s' has no consumer yet; ignored", strStripControl(key));
	}
	return 0;
}

s32 weaponGraphParseWeaponTunables(const char *settings_json, u32 settings_size, const char *variables_json,
	u32 variables_size, const char *presentation_json, u32 presentation_size, weapon_graph_weapon_settings_t *out,
	char *err, u32 err_cap)
{
	if (!out) {
		setErr(err, err_cap, "tunables parse called with null input");
		return -1;
	}
	// Clearing first means a failed parse leaves valid at 0, even though some entries may already
	// be filled in.
	memset(out, 0, sizeof(*out));
	// The order matters: presentation looks up existing settings to decide precedence, so settings
	// must be parsed before it. The || chain stops at the first failure and keeps that error text.
	if (weaponGraphParseTunablesJson(settings_json, settings_size, 0, out->settings, WEAPON_GRAPH_MAX_SETTINGS,
			&out->setting_count, err, err_cap) != 0 ||
			weaponGraphParseTunablesJson(variables_json, variables_size, 1, out->variables, WEAPON_GRAPH_MAX_SETTINGS,
				&out->variable_count, err, err_cap) != 0 ||
			weaponGraphParsePresentationJson(presentation_json, presentation_size, out, err, err_cap) != 0) {
		return -1;
	}
	// Records that at least one source was supplied, not that it held entries: a settings file
	// with nothing but its schema still gives valid 1.
	out->valid = (settings_json && settings_size) || (variables_json && variables_size) ||
		(presentation_json && presentation_size);
	return 0;
}

s32 weaponGraphArchiveReadTunables(const char *archive_path, const weapon_graph_archive_descriptor_t *descriptor,
	weapon_graph_weapon_settings_t *out, char *err, u32 err_cap)
{
	if (!archive_path || !descriptor || !out) {
		setErr(err, err_cap, "tunables read called with null input");
		return -1;
	}
	// Starting from null pointers and zero sizes lets unnamed files pass through as absent
	// sources, and lets both cleanup loops free all three slots whichever were read.
	char *texts[3] = {};
	u32 sizes[3] = {};
	const char *names[3] = {descriptor->settings, descriptor->variables, descriptor->presentation};
	for (int i = 0; i < 3; i++) {
		// A file the descriptor does not name is optional, but one it names must be readable. On
		// this failure out has not been touched.
		if (names[i][0] && weaponGraphArchiveReadTextFile(archive_path, names[i], &texts[i], &sizes[i]) != 0) {
			setErr(err, err_cap, "%s missing %s", archive_path, names[i]);
			for (char *t : texts) {
				free(t);
			}
			return -1;
		}
	}
	s32 rc = weaponGraphParseWeaponTunables(texts[0], sizes[0], texts[1], sizes[1], texts[2], sizes[2], out, err,
		err_cap);
	for (char *t : texts) {
		free(t);
	}
	return rc;
}

// [SECTION] cadence and policies

f32 weaponGraphSettingNumber(const weapon_graph_setting_entry_t *entry)
{
	// Null, bool and string entries all read as 0, so a caller cannot tell them from a real zero
	// without checking the type.
	if (!entry) {
		return 0.0f;
	}
	if (entry->type == WEAPON_GRAPH_PARAM_FLOAT) {
		return entry->f_value;
	}
	return entry->type == WEAPON_GRAPH_PARAM_INT ? (f32)entry->i_value : 0.0f;
}

// Converts a cadence to rounds per minute, with 0 meaning no usable value. A bare number is taken
// as rpm.
f32 weaponGraphSettingCadenceRpm(const weapon_graph_setting_entry_t *entry)
{
	f32 n = weaponGraphSettingNumber(entry);
	// Written as a negated comparison so that NaN is rejected along with zero and negatives, which
	// also keeps the divisions below away from zero.
	if (!(n > 0.0f)) {
		return 0.0f;
	}
	const char *unit = entry->unit;
	if (!unit[0] || strcmp(unit, "rpm") == 0) {
		return n;
	}
	if (strcmp(unit, "centiseconds") == 0) {
		// A minute has 6000 centiseconds, so 10 centiseconds between shots gives 600 rpm.
		return 6000.0f / n;
	}
	if (strcmp(unit, "ticks60") == 0) {
		// A minute has 3600 ticks at 60 per second, so 6 ticks between shots also gives 600 rpm.
		return 3600.0f / n;
	}
	policyLatchUnknown("fire_cadence unit", unit, 0);
	return 0.0f;
}

// Logs the unrecognised value and hands back the default the caller chose, so a caller can use it
// directly as its result. It keeps no state, so every call logs.
s32 policyLatchUnknown(const char *field, const char *value, s32 og_default)
{
	char shown[160];
	copyStr(shown, sizeof(shown), value);
	sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.PARSE: unknown %s '%s'; latching OG default", field ? field : "",
		strStripControl(shown));
	return og_default;
}

// [SECTION] composition

struct graph_source_builder {
	// The buffer stays terminated at buf[len]. len leaves the terminator out, while cap counts it.
	char *buf;
	u64 len;
	u64 cap;
};

static bool builderAppend(graph_source_builder *b, const char *text, u64 n)
{
	// The extra 1 reserves room for the terminator. With cap 10 and len 4, five bytes fit exactly
	// and six are refused, leaving the buffer unchanged.
	if (b->len + n + 1 > b->cap) {
		return false;
	}
	memcpy(b->buf + b->len, text, n);
	b->len += n;
	b->buf[b->len] = '\0';
	return true;
}

static bool builderAppendStr(graph_source_builder *b, const char *text)
{
	return builderAppend(b, text, strlen(text));
}

/* Appends one array's inner text, with ",\n" before it when the array already has content. */
static bool builderAppendContribution(graph_source_builder *b, json_span_t inner, bool *any)
{
	// A blank array counts as success and leaves the flag alone, so it adds no stray comma before
	// the next contribution.
	if (!spanHasJsonContent(inner)) {
		return true;
	}
	if (*any && !builderAppendStr(b, ",\n")) {
		return false;
	}
	*any = true;
	return builderAppend(b, inner.start, (u64)(inner.end - inner.start));
}

// The spans point into the source text and own nothing, so that text must outlive every use of
// them.
struct source_graph {
	json_span_t nodes, edges, exports;
	bool hasEdges;
};

// Nodes and exports must be present and non-empty, since each half has to contribute both. Edges
// are optional, and hasEdges tells whether their span may be used.
static s32 s_readSourceGraph(const char *json, u32 size, source_graph *g, char *err, u32 err_cap)
{
	json_span_t root;
	if (!json || !jsonReadObject(json, json + size, &root)) {
		setErr(err, err_cap, "source graph is not a JSON object");
		return -1;
	}
	if (!jsonObjectArray(root, "nodes", &g->nodes) || !spanHasJsonContent(g->nodes)) {
		setErr(err, err_cap, "source graph missing non-empty %s array", "nodes");
		return -1;
	}
	if (!jsonObjectArray(root, "exports", &g->exports) || !spanHasJsonContent(g->exports)) {
		setErr(err, err_cap, "source graph missing non-empty %s array", "exports");
		return -1;
	}
	g->hasEdges = jsonObjectArray(root, "edges", &g->edges) != 0;
	return 0;
}

/* The composed document into a fresh heap buffer; the caller frees *out. */
static s32 s_compose(const char *asset_id, const char *primary, u32 primary_size, const char *secondary,
	u32 secondary_size, const char *shared, u32 shared_size, char **out, u32 *out_size, char *err, u32 err_cap)
{
	*out = nullptr;
	// An upper bound on the output: all input text, 2048 bytes for the fixed frame and separators,
	// and twice the id at six bytes a character for escapes. Inputs of 1000, 1000 and 0 bytes with
	// a 10-character id give 4168. The first operand is widened to u64 so the sum cannot wrap at
	// 32 bits.
	u64 cap = (u64)primary_size + secondary_size + shared_size + 2048 + 2 * strlen(asset_id ? asset_id : "") * 6;
	if (cap > WEAPON_GRAPH_COMPOSE_MAX) {
		setErr(err, err_cap, "weapon graph source composition overflow");
		return -1;
	}
	graph_source_builder b = {(char *)malloc(cap), 0, cap};
	if (!b.buf) {
		setErr(err, err_cap, "out of memory composing weapon graph source");
		return -1;
	}
	b.buf[0] = '\0';
	source_graph p = {}, s = {};
	json_span_t ctxRoot, ctx = {nullptr, nullptr};
	bool haveCtx = false;
	if (shared && shared_size) {
		// Shared text that is supplied must be a JSON object, yet one without a contexts array, or
		// with an empty one, is accepted and simply contributes nothing.
		if (!jsonReadObject(shared, shared + shared_size, &ctxRoot)) {
			setErr(err, err_cap, "shared context source is not a JSON object");
			free(b.buf);
			return -1;
		}
		haveCtx = jsonObjectArray(ctxRoot, "contexts", &ctx) && spanHasJsonContent(ctx);
	}
	if (s_readSourceGraph(primary, primary_size, &p, err, err_cap) != 0 ||
			s_readSourceGraph(secondary, secondary_size, &s, err, err_cap) != 0) {
		free(b.buf);
		return -1;
	}
	// The id is written as a JSON string: a quote in it must not rewrite the document.
	char idJson[64 * 6 + 3];
	if (weaponGraphJsonAppendString(idJson, sizeof(idJson), 0, asset_id ? asset_id : "") < 0) {
		idJson[0] = '\0';
	}
	// From here a failed append makes ok false and short-circuits the rest, so a single check at
	// the end covers the whole document.
	bool ok = builderAppendStr(&b, "{\n  \"schema\": \"qv.weapon_graph.v1\",\n  \"asset_id\": ") &&
		builderAppendStr(&b, idJson) && builderAppendStr(&b, ",\n  \"graph_id\": \"source_composed\",\n");
	bool any = false;
	ok = ok && builderAppendStr(&b, "  \"shared_context\": [\n") && (!haveCtx || builderAppendContribution(&b, ctx, &any)) &&
		builderAppendStr(&b, "\n  ],\n");
	// The flag is reset before each array because commas are needed only between contributions to
	// the same one. Primary text goes in before secondary, which fixes the order of the composed
	// rows.
	any = false;
	ok = ok && builderAppendStr(&b, "  \"nodes\": [\n") && builderAppendContribution(&b, p.nodes, &any) &&
		builderAppendContribution(&b, s.nodes, &any) && builderAppendStr(&b, "\n  ],\n");
	any = false;
	ok = ok && builderAppendStr(&b, "  \"edges\": [\n") && (!p.hasEdges || builderAppendContribution(&b, p.edges, &any)) &&
		(!s.hasEdges || builderAppendContribution(&b, s.edges, &any)) && builderAppendStr(&b, "\n  ],\n");
	any = false;
	ok = ok && builderAppendStr(&b, "  \"exports\": [\n") && builderAppendContribution(&b, p.exports, &any) &&
		builderAppendContribution(&b, s.exports, &any) && builderAppendStr(&b, "\n  ]\n}\n");
	if (!ok) {
		setErr(err, err_cap, "weapon graph source composition overflow");
		free(b.buf);
		return -1;
	}
	*out = b.buf;
	*out_size = (u32)b.len;
	return 0;
}

// Compiles in-memory sources. The composed text is needed only during the compile and is freed on
// success and failure alike; the compile's own result is returned unchanged.
s32 weaponGraphCompileWeaponSourceJson(const char *asset_id, const char *primary_json, u32 primary_size,
	const char *secondary_json, u32 secondary_size, const char *shared_json, u32 shared_size, weapon_graph_ir_t *out,
	char *err, u32 err_cap)
{
	if (!primary_json || !primary_size || !secondary_json || !secondary_size) {
		setErr(err, err_cap, "weapon source graph compile requires primary and secondary graph JSON");
		return -1;
	}
	char *text = nullptr;
	u32 size = 0;
	if (s_compose(asset_id, primary_json, primary_size, secondary_json, secondary_size, shared_json, shared_size, &text,
			&size, err, err_cap) != 0) {
		return -1;
	}
	s32 rc = weaponGraphCompileJson(ASSET_WEAPON, text, size, out, err, err_cap);
	free(text);
	return rc;
}

s32 composeWeaponGraphFromAuthoringFiles(const char *archive_path, const weapon_graph_archive_descriptor_t *descriptor,
	char **out_graph, u32 *out_graph_size, char *err, u32 err_cap)
{
	if (!archive_path || !descriptor || !out_graph || !out_graph_size) {
		setErr(err, err_cap, "weapon archive compose called with null input");
		return -1;
	}
	*out_graph = nullptr;
	*out_graph_size = 0;
	// Both halves are required; a weapon with only one graph source is refused before any file is
	// read.
	if (!descriptor->primary_graph[0] || !descriptor->secondary_graph[0]) {
		setErr(err, err_cap, "weapon archive missing primary/secondary graph sources");
		return -1;
	}
	char *primary = nullptr, *secondary = nullptr, *shared = nullptr;
	u32 ps = 0, ss = 0, cs = 0;
	if (weaponGraphArchiveReadTextFile(archive_path, descriptor->primary_graph, &primary, &ps) != 0 ||
			weaponGraphArchiveReadTextFile(archive_path, descriptor->secondary_graph, &secondary, &ss) != 0) {
		setErr(err, err_cap, "%s missing primary/secondary graph source", archive_path);
		// Either pointer may still be null here, depending on which read failed; free accepts
		// null, so one path serves both cases.
		free(primary);
		free(secondary);
		return -1;
	}
	if (descriptor->shared_context[0] &&
			weaponGraphArchiveReadTextFile(archive_path, descriptor->shared_context, &shared, &cs) != 0) {
		shared = nullptr; // an unreadable shared-context file is passed over
		cs = 0;
	}
	s32 rc = s_compose(descriptor->catalog_id, primary, ps, secondary, ss, shared, cs, out_graph, out_graph_size, err,
		err_cap);
	free(primary);
	free(secondary);
	free(shared);
	return rc;
}

// [SECTION] archive compiles

static s32 s_reconcileIds(weapon_graph_ir_t *ir, const weapon_graph_archive_descriptor_t *d, char *err, u32 err_cap)
{
	// Without a catalog id there is nothing to compare against, so the graph keeps whatever id it
	// has, even an empty one.
	if (!d->catalog_id[0]) {
		return 0;
	}
	// An id the graph states itself must match the catalog id exactly; it is never overwritten.
	if (ir->asset_id[0]) {
		if (strcmp(ir->asset_id, d->catalog_id) != 0) {
			setErr(err, err_cap, "graph asset_id %s does not match descriptor %s", ir->asset_id, d->catalog_id);
			return -1;
		}
		return 0;
	}
	copyStr(ir->asset_id, sizeof(ir->asset_id), d->catalog_id);
	// Must follow the copy, so that the digest is finalised with the adopted id in place.
	finalizeIrDigest(ir);
	return 0;
}

s32 weaponGraphCompileArchiveFile(const char *archive_path, asset_type_e graph_type, weapon_graph_ir_t *out,
	char *err, u32 err_cap)
{
	if (!archive_path || !out) {
		setErr(err, err_cap, "compile archive called with null input");
		return -1;
	}
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorFile(archive_path, graph_type, &d, err, err_cap) != 0) {
		return -1;
	}
	weapon_graph_weapon_settings_t *vars = nullptr;
	// Only weapon archives that name a variables file get a table; otherwise vars stays null and
	// the compile runs with no variables set, not with the caller's.
	if (graph_type == ASSET_WEAPON && d.variables[0]) {
		char *text = nullptr;
		u32 size = 0;
		if (weaponGraphArchiveReadTextFile(archive_path, d.variables, &text, &size) != 0) {
			setErr(err, err_cap, "%s missing variables entry %s", archive_path, d.variables);
			return -1;
		}
		vars = (weapon_graph_weapon_settings_t *)calloc(1, sizeof(*vars));
		if (!vars) {
			free(text);
			setErr(err, err_cap, "out of memory reading weapon variables");
			return -1;
		}
		// Only the variables half of the zeroed table is filled. Settings and presentation do not
		// affect the compile and are not read here.
		s32 rc = weaponGraphParseTunablesJson(text, size, 1, vars->variables, WEAPON_GRAPH_MAX_SETTINGS,
			&vars->variable_count, err, err_cap);
		free(text);
		if (rc != 0) {
			free(vars);
			return -1;
		}
		vars->valid = 1;
	}
	char *graph = nullptr;
	u32 graphSize = 0;
	s32 rc = 0;
	// A ready-made behavior graph takes precedence, and the split sources are composed only when
	// none is named. Other asset types have no such fallback.
	if (!d.behavior_graph[0]) {
		if (graph_type == ASSET_WEAPON) {
			rc = composeWeaponGraphFromAuthoringFiles(archive_path, &d, &graph, &graphSize, err, err_cap);
		} else {
			setErr(err, err_cap, "%s has no behavior_graph", archive_path);
			rc = -1;
		}
	} else if (weaponGraphArchiveReadTextFile(archive_path, d.behavior_graph, &graph, &graphSize) != 0) {
		setErr(err, err_cap, "%s missing graph entry %s", archive_path, d.behavior_graph);
		rc = -1;
	}
	if (rc == 0) {
		// The variables travel with this thread's compile only, and are gone when it returns.
		const weapon_graph_weapon_settings_t *prev = weaponGraphCompileVariablesSet(vars);
		const compile_fallback_id_scope fallback(d.catalog_id);
		rc = weaponGraphCompileJson(graph_type, graph, graphSize, out, err, err_cap);
		// Restoring the earlier pointer, instead of clearing it, lets a compile run inside another
		// one. It must happen before vars is freed, or the compiler would be left holding a
		// dangling pointer.
		weaponGraphCompileVariablesSet(prev);
	}
	free(graph);
	free(vars);
	// Ids are reconciled only after a successful compile. A mismatch still returns -1 although out
	// has been filled, so callers must not use out without checking the result.
	return rc == 0 ? s_reconcileIds(out, &d, err, err_cap) : -1;
}

s32 weaponGraphCompileArchiveBytes(const void *archive_bytes, u32 archive_size, asset_type_e graph_type,
	weapon_graph_ir_t *out, char *err, u32 err_cap)
{
	if (!archive_bytes || !archive_size || !out) {
		setErr(err, err_cap, "compile archive bytes called with null input");
		return -1;
	}
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorBytes(archive_bytes, archive_size, graph_type, &d, err, err_cap) != 0) {
		return -1;
	}
	const char *typeName = weaponGraphArchiveTypeName(graph_type);
	// Unlike the file form, bytes are never composed from split sources, so even a weapon archive
	// needs a behavior graph here.
	if (!d.behavior_graph[0]) {
		setErr(err, err_cap, "embedded %s archive has no behavior_graph", typeName);
		return -1;
	}
	u32 size = 0;
	// The extracted text belongs to this function and is freed once the compile is done, before
	// the ids are reconciled.
	char *graph = weaponGraphArchiveExtractTextBytes(archive_bytes, archive_size, d.behavior_graph, &size);
	if (!graph) {
		setErr(err, err_cap, "embedded %s archive missing graph entry %s", typeName, d.behavior_graph);
		return -1;
	}
	// Nested payloads never see the weapon's variables, whatever the caller has set.
	const weapon_graph_weapon_settings_t *prev = weaponGraphCompileVariablesSet(nullptr);
	const compile_fallback_id_scope fallback(d.catalog_id);
	s32 rc = weaponGraphCompileJson(graph_type, graph, size, out, err, err_cap);
	weaponGraphCompileVariablesSet(prev);
	free(graph);
	return rc == 0 ? s_reconcileIds(out, &d, err, err_cap) : -1;
}
