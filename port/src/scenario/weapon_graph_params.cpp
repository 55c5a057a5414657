/*
 * Graph parameter readers and reference resolvers: the held-function,
 * projectile and entity tables read named parameters of compiled IR nodes
 * and turn them into the game's numbers (sounds, models, function types,
 * sights, explosion types). A reader that produces nothing returns 0 and
 * leaves its output alone, so the caller's console-era default stays.
 * Numbers follow the 32-bit forms of the target: conversions clamp to the
 * s32 range and NaN gives no value.
 */
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "strutil.h"
#include "system.h"
#include "weapon_graph_internal.h"
#include "loader_enum_reverse.h"

// exchange(true) hands back the previous value, so only the first use of each old name logs its
// warning, even when several threads resolve refs at once. Nothing here resets the flags.
static std::atomic<bool> s_warned_alias_small{false};
static std::atomic<bool> s_warned_alias_laptop{false};

// Linear scan of the node's slice of the shared params array. The result points into ir and lives
// no longer than it does; if a key occurs twice, the first one wins. The typed readers below go
// through here, so a null ir, node or key reaches them as "no parameter".
const weapon_graph_ir_param_t *heldParam(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node,
	const char *key)
{
	if (!ir || !node || !key) {
		return nullptr;
	}
	s32 start = node->param_start, count = node->param_count;
	// The limit is compared with MAX minus start because start + count could overflow for a
	// corrupt node. Once this passes, the loop below stays inside params.
	if (start < 0 || count < 0 || start > WEAPON_GRAPH_MAX_PARAMS || count > WEAPON_GRAPH_MAX_PARAMS - start) {
		return nullptr;
	}
	for (s32 i = start; i < start + count; i++) {
		if (strcmp(ir->params[i].key, key) == 0) {
			return &ir->params[i];
		}
	}
	return nullptr;
}

// Gives a value only for string-typed parameters; numbers are not turned into text. An empty
// string still counts as found and returns 1.
s32 heldParamString(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, char *out,
	u32 out_cap)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out || !out_cap || p->type != WEAPON_GRAPH_PARAM_STRING) {
		return 0;
	}
	copyStr(out, out_cap, p->value);
	return 1;
}

/* A complete base-10 integer with the target's 32-bit strtol range. */
static bool s_parseDecS32(const char *text, s32 *out)
{
	if (!text || !text[0]) {
		return false;
	}
	char *end = nullptr;
	errno = 0;
	// Parsing in 64 bits leaves room to clamp afterwards: "3000000000" becomes 0x7FFFFFFF instead
	// of wrapping negative. Text beyond 64 bits is already saturated by strtoll and clamps the
	// same way.
	long long v = strtoll(text, &end, 10);
	// The whole text must be a number: "12abc" and "1.5" are refused, not read as 12 and 1.
	if (end == text || *end != '\0') {
		return false;
	}
	*out = v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < -0x80000000LL ? (s32)0x80000000u : (s32)v;
	return true;
}

// Accepts integers, floats and decimal strings; a bool gives no value. Conversions go through the
// local v, so a failed one leaves *out as the caller set it.
s32 heldParamInt(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out) {
		return 0;
	}
	s32 v = 0;
	switch (p->type) {
	case WEAPON_GRAPH_PARAM_INT:
		*out = p->i_value;
		return 1;
	case WEAPON_GRAPH_PARAM_FLOAT:
		if (!weaponGraphClampS32((double)p->f_value, &v)) {
			return 0;
		}
		*out = v;
		return 1;
	case WEAPON_GRAPH_PARAM_STRING:
		if (!s_parseDecS32(p->value, &v)) {
			return 0;
		}
		*out = v;
		return 1;
	default:
		return 0;
	}
}

// key1 is tried when key0 is absent and also when key0 exists but cannot be read as an integer.
// key1 may be null.
s32 heldParamIntAlias(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key0,
	const char *key1, s32 *out)
{
	return heldParamInt(ir, node, key0, out) || (key1 && heldParamInt(ir, node, key1, out));
}

// Unlike heldParamInt, this does not parse strings. Integers beyond 2^24 are rounded to the
// nearest f32, so 16777217 reads as 16777216.
s32 heldParamFloat(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, f32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out) {
		return 0;
	}
	if (p->type == WEAPON_GRAPH_PARAM_FLOAT) {
		*out = p->f_value;
		return 1;
	}
	if (p->type == WEAPON_GRAPH_PARAM_INT) {
		*out = (f32)p->i_value;
		return 1;
	}
	return 0;
}

s32 heldParamFloatAlias(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key0,
	const char *key1, f32 *out)
{
	return heldParamFloat(ir, node, key0, out) || (key1 && heldParamFloat(ir, node, key1, out));
}

s32 heldParamBool(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out) {
		return 0;
	}
	if (p->type == WEAPON_GRAPH_PARAM_BOOL) {
		*out = p->b_value ? 1 : 0;
		return 1;
	}
	if (p->type == WEAPON_GRAPH_PARAM_INT) {
		*out = p->i_value != 0;
		return 1;
	}
	if (p->type == WEAPON_GRAPH_PARAM_STRING) {
		// The spellings are matched exactly and in lower case; "True" or "2" as a string gives no
		// value, although the integer 2 counts as true.
		if (!strcmp(p->value, "true") || !strcmp(p->value, "yes") || !strcmp(p->value, "1")) {
			*out = 1;
			return 1;
		}
		if (!strcmp(p->value, "false") || !strcmp(p->value, "no") || !strcmp(p->value, "0")) {
			*out = 0;
			return 1;
		}
	}
	return 0;
}

// Works from the parameter's text even when it is typed as a number, so the full unsigned range is
// reachable without passing through i_value. A text such as "1.5" or "1e3" is refused because
// parsing stops before its end.
s32 heldParamU32(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, u32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out || !p->value[0] ||
			(p->type != WEAPON_GRAPH_PARAM_STRING && p->type != WEAPON_GRAPH_PARAM_INT &&
				p->type != WEAPON_GRAPH_PARAM_FLOAT)) {
		return 0;
	}
	char *end = nullptr;
	// strtoull sets errno only on failure, so a stale ERANGE from an earlier call would force the
	// saturated result below.
	errno = 0;
	unsigned long long v = strtoull(p->value, &end, 10);
	if (end == p->value || *end != '\0') {
		return 0;
	}
	// strtoul of a 32-bit long: too large saturates, a minus sign wraps.
	bool neg = strchr(p->value, '-') != nullptr;
	// strtoull negates in 64 bits, so 0 - v recovers the magnitude after a minus sign. "-1" has
	// magnitude 1 and is cut to 0xFFFFFFFF, "-4294967295" gives 1, and "4294967296" saturates to
	// 0xFFFFFFFF.
	if (errno == ERANGE || (!neg && v > 0xFFFFFFFFull) || (neg && (0 - v) > 0xFFFFFFFFull)) {
		*out = 0xFFFFFFFFu;
	} else {
		*out = (u32)v;
	}
	return 1;
}

// Reads the run of hex digits at the end of a name: "sfx_8053" gives 0x8053. The run must be the
// whole text or follow '_', so "x8053" is refused.
s32 heldParseHexSuffix(const char *text, s32 *out)
{
	if (!text || !out) {
		return 0;
	}
	size_t len = strlen(text), start = len;
	while (start > 0 && isxdigit((unsigned char)text[start - 1])) {
		start--;
	}
	size_t digits = len - start;
	// Fifteen digits are at most 60 bits, so strtoull cannot overflow; the casts then keep the low
	// 32 bits.
	if (digits < 1 || digits > 15 || (start > 0 && text[start - 1] != '_')) {
		return 0;
	}
	*out = (s32)(u32)strtoull(text + start, nullptr, 16);
	return 1;
}

// Tries the most exact reading first: number, catalog id, enum name, strToS32, then hex suffix.
// *out is written only by the step that succeeds.
s32 heldResolveSfxParam(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *node, const char *key, s32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, node, key);
	if (!p || !out) {
		return 0;
	}
	if (heldParamInt(ir, node, key, out)) {
		return 1;
	}
	if (p->type != WEAPON_GRAPH_PARAM_STRING || !p->value[0]) {
		return 0;
	}
	const char *text = p->value;
	// An id the catalog cannot resolve is not an error yet; it falls through to the later steps.
	// The fixed rocket launch number applies only after the catalog has missed.
	if (strchr(text, ':')) {
		catalog_audio_result_t res = {};
		if (catalogResolveAudio(text, &res) && res.entry && res.sound_id >= 0) {
			*out = res.sound_id;
			return 1;
		}
		if (strcmp(text, "base:sfx_launch_rocket") == 0) {
			*out = 0x8053;
			return 1;
		}
	}
	s32 sfx = loaderEnumResolveSfxEnum(text, -1);
	if (sfx >= 0) {
		*out = sfx;
		return 1;
	}
	char *end = nullptr;
	s32 v = strToS32(text, &end);
	if (end && end != text && *end == '\0') {
		*out = v;
		return 1;
	}
	// Last because it is the loosest match: any name ending in '_' plus hex letters passes, so
	// "foo_face" would read as 0xface.
	return heldParseHexSuffix(text, out);
}

// Three accepted spellings of one model number: two namespaced ids and a MODEL_ token.
struct model_ref_row {
	const char *id0;
	const char *id1;
	const char *token;
	s32 modelnum;
};

static const model_ref_row s_model_refs[] = {
	{"base:model_chrdyrocketmis", "base:model_dyrocket", "MODEL_dyrocket", 287},
	{"base:model_chrskrocketmis", "base:model_skrocket", "MODEL_skrocket", 288},
	{"base:model_chrcrossbolt", "base:model_crossbow_bolt", "MODEL_crossbow_bolt", 289},
	{"base:model_chrdevgrenade", "base:model_devastator_grenade", "MODEL_devastator_grenade", 290},
	{"base:model_chrdraggrenade", "base:model_dragon_grenade", "MODEL_dragon_grenade", 291},
	{"base:model_chrknife", "base:model_knife", "MODEL_knife", 271},
	{"base:model_chrbug", "base:model_bug", "MODEL_bug", 18},
	{"base:model_targetamp", "base:model_target_amplifier", "MODEL_target_amplifier", 433},
	{"base:model_chrautogun", "base:model_autogun", "MODEL_autogun", 343},
	{"base:model_chrdragon", "base:model_dragon", "MODEL_dragon", 255},
	{"base:model_chrgrenade", "base:model_grenade", "MODEL_grenade", 274},
	{"base:model_chrnbomb", "base:model_nbomb", "MODEL_nbomb", 272},
	{"base:model_chrtimedmine", "base:model_timed_mine", "MODEL_timed_mine", 275},
	{"base:model_chrproximitymine", "base:model_proximity_mine", "MODEL_proximity_mine", 276},
	{"base:model_chrremotemine", "base:model_remote_mine", "MODEL_remote_mine", 277},
	{"base:model_chrecmmine", "base:model_ecm_mine", "MODEL_ecm_mine", 278},
};

s32 heldResolveProjectileModelRef(const char *ref, s32 *out)
{
	if (!ref || !ref[0] || !out) {
		return 0;
	}
	// The catalog has priority over the table for namespaced refs, so a modelnum below is used
	// only when the catalog gives no entry.
	if (strchr(ref, ':')) {
		catalog_model_result_t res = {};
		if (catalogResolveModel(ref, &res) && res.entry) {
			*out = res.modelnum;
			return 1;
		}
	}
	for (const model_ref_row &r : s_model_refs) {
		if (!strcmp(ref, r.id0) || !strcmp(ref, r.id1)) {
			*out = r.modelnum;
			return 1;
		}
	}
	for (const model_ref_row &r : s_model_refs) {
		if (!strcmp(ref, r.token)) {
			*out = r.modelnum;
			return 1;
		}
	}
	// Numeric form: "MODEL_11F" gives 287. Requiring one hex digit up front keeps a bare "MODEL_"
	// from reading as 0.
	if (strncmp(ref, "MODEL_", 6) == 0 && isxdigit((unsigned char)ref[6])) {
		const char *h = ref + 6;
		size_t n = strspn(h, "0123456789abcdefABCDEF");
		// Hex must run to the end, so an unlisted name like "MODEL_bugs" is refused although it
		// starts with a hex digit.
		if (h[n] == '\0') {
			errno = 0;
			unsigned long long v = strtoull(h, nullptr, 16);
			*out = (errno == ERANGE || v > 0x7FFFFFFFull) ? 0x7FFFFFFF : (s32)v;
			return 1;
		}
	}
	return 0;
}

// Unknown or null text gives 0, the same as "none", so callers cannot tell them apart. The three
// shoot types share the low byte 1 and differ in the next byte.
s32 heldFunctionTypeId(const char *text)
{
	static const struct {
		const char *name;
		s32 id;
	} rows[] = {{"none", 0}, {"shoot_single", 1}, {"shoot_automatic", 0x0101}, {"shoot_projectile", 0x0201},
		{"throw", 2}, {"melee", 3}, {"special", 4}, {"device", 5}};
	for (const auto &r : rows) {
		if (text && strcmp(text, r.name) == 0) {
			return r.id;
		}
	}
	return 0;
}

// Unknown or null text gives -1, since 0 is already the id of "default".
s32 heldSightId(const char *text)
{
	static const struct {
		const char *name;
		s32 id;
	} rows[] = {{"default", 0}, {"classic", 1}, {"zozevo", 4}, {"zoom", 5}, {"doroz", 6}, {"none", 7}};
	for (const auto &r : rows) {
		if (text && strcmp(text, r.name) == 0) {
			return r.id;
		}
	}
	return -1;
}

s32 weaponGraphResolveExplosionRef(const char *ref)
{
	if (!ref) {
		return -1;
	}
	static const struct {
		const char *id;
		s32 type;
	} rows[] = {{"base:explosion_rocket", 13}, {"base:explosion_huge", 17}, {"base:explosion_sdgrenade", 21},
		{"base:explosion_zevidiz", 22}, {"base:explosion_dragonbombspy", 23}};
	for (const auto &r : rows) {
		if (strcmp(ref, r.id) == 0) {
			return r.type;
		}
	}
	// The old names are handled apart from the table because they also log. This one yields the
	// same type 22 as base:explosion_zevidiz.
	if (strcmp(ref, "base:explosion_small") == 0) {
		if (!s_warned_alias_small.exchange(true)) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.PARSE: explosion ref 'base:explosion_small' is deprecated; use "
				"'base:explosion_zevidiz'");
		}
		return 22;
	}
	if (strcmp(ref, "base:explosion_laptop") == 0) {
		if (!s_warned_alias_laptop.exchange(true)) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.PARSE: explosion ref 'base:explosion_laptop' is deprecated; use the "
				"canonical EXPLOSIONTYPE token vocabulary");
		}
		return 3;
	}
	return -1;
}

// Constant: weaponGraphRuntimeSetEnabled(0) does not change what this returns.
s32 weaponGraphRuntimeEnabled(void)
{
	return 1;
}

void weaponGraphRuntimeSetEnabled(s32 enabled)
{
	// Gameplay always consults the graph runtimes; the switch is kept for callers that still set it.
	(void)enabled;
}
