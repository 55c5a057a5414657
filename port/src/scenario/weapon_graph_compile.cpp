/*
 * This folder holds scenarios and graphs: scenario sources, graph runtimes and the stage package builder.
 *
 * Graph compiler: one behaviour graph JSON document (weapon, projectile,
 * entity or effect) into the fixed-capacity IR.
 *
 * Order of a compile: root object, schema, ids, source digest, then the
 * passes shared contexts -> nodes (with their parameters) -> subgraphs ->
 * edges -> cycle check -> exports, and last the IR digest. The first
 * failure ends the compile with one reason; nothing is logged but the
 * one-time note of the deprecated effect schema.
 *
 * Parameters are typed by their first character, checked against the unit
 * rule (time-like keys name their unit) and the catalog-id rule, "$name"
 * texts are replaced by the calling thread's weapon variables, and each
 * node's run is sorted by key, then value text, so the IR digest does not
 * depend on the order the author wrote the parameters in.
 *
 * Index: [SECTION] scanner, [SECTION] tables, [SECTION] helpers,
 * [SECTION] passes, [SECTION] digest, [SECTION] entry points.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "sha256.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_internal.h"

// [SECTION] scanner

namespace weapongraph {

// Formats one failure reason into the caller's buffer. A null buffer or zero capacity is accepted
// and drops the text, so the passes can report without checking whether the caller wants a reason.
// Long messages are cut, and the last byte is forced to NUL whatever vsnprintf did.
void setErr(char *err, u32 err_cap, const char *fmt, ...)
{
	if (!err || !err_cap) {
		return;
	}
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(err, err_cap, fmt, ap);
	va_end(ap);
	err[err_cap - 1] = '\0';
}

// Bounded copy that leaves dst terminated: with cap 4, "abcdef" becomes "abc". A null src gives an
// empty text. Bytes behind the terminator keep their old content, which does not reach the IR
// digest because texts are hashed up to their NUL.
void copyStr(char *dst, u32 cap, const char *src)
{
	if (!dst || !cap) {
		return;
	}
	if (!src) {
		dst[0] = '\0';
		return;
	}
	size_t n = strnlen(src, cap - 1);
	memcpy(dst, src, n);
	dst[n] = '\0';
}

// Takes form feed and vertical tab as blanks too, and does not consult the locale as isspace
// would.
static inline bool s_isWs(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

const char *jsonSkipWs(const char *p, const char *end)
{
	while (p < end && s_isWs(*p)) {
		p++;
	}
	return p;
}

// Returns the position after the closing quote, or end when the text is not closed. Called on
// anything but a quote it returns p unmoved. Callers that need a closed key therefore look at the
// character before the result.
const char *jsonSkipString(const char *p, const char *end)
{
	if (p >= end || *p != '"') {
		return p;
	}
	p++;
	while (p < end) {
		if (*p == '\\') {
			// An escaped quote must not end the text, so the backslash and its follower are passed
			// together. A backslash as the last byte moves by one, which keeps p from running past
			// end.
			p += (end - p >= 2) ? 2 : 1;
		} else if (*p == '"') {
			return p + 1;
		} else {
			p++;
		}
	}
	return end;
}

// Finds the bracket closing the one at p by counting depth. Just the given pair is counted, while
// the other kind passes as plain text. Quoted texts are jumped over, so in {"a":"}"} the inner
// brace does not count and the last one is returned. The result is the bracket itself, or nullptr
// when the depth never returns to zero.
const char *jsonFindMatching(const char *p, const char *end, char open, char close)
{
	if (p >= end || *p != open) {
		return nullptr;
	}
	s32 depth = 0;
	while (p < end) {
		char c = *p;
		if (c == '"') {
			p++;
			while (p < end && *p != '"') {
				p += (*p == '\\' && end - p >= 2) ? 2 : 1;
			}
			if (p >= end) {
				return nullptr; // unterminated string
			}
			p++;
			continue;
		}
		if (c == open) {
			depth++;
		} else if (c == close) {
			if (--depth == 0) {
				return p;
			}
		}
		p++;
	}
	return nullptr;
}

// Gives the end of the value at p without checking that the value is well formed. A number or word
// runs up to the next comma or closing bracket, so its span may end in blanks that trimRawValue
// later removes. The result can equal p, for instance on a comma, which is why the walkers add a
// step of their own.
const char *jsonValueEnd(const char *p, const char *end)
{
	if (p >= end) {
		return end;
	}
	if (*p == '"') {
		return jsonSkipString(p, end);
	}
	if (*p == '{' || *p == '[') {
		const char *m = jsonFindMatching(p, end, *p, *p == '{' ? '}' : ']');
		// A container without its closing bracket takes the whole rest of the span, so a walker
		// stops after it.
		return m ? m + 1 : end;
	}
	while (p < end && *p != ',' && *p != ']' && *p != '}') {
		p++;
	}
	return p;
}

// Turns a bracketed value into the span between its brackets, both excluded. A null value counts
// as not found, so a lookup result can be passed straight in. On failure out is not written.
static s32 s_readBracketed(const char *value, const char *end, json_span_t *out, char open, char close)
{
	if (!value) {
		return 0;
	}
	const char *p = jsonSkipWs(value, end);
	if (p >= end || *p != open) {
		return 0;
	}
	const char *m = jsonFindMatching(p, end, open, close);
	if (!m) {
		return 0;
	}
	out->start = p + 1;
	out->end = m;
	return 1;
}

s32 jsonReadObject(const char *value, const char *end, json_span_t *out)
{
	return s_readBracketed(value, end, out, '{', '}');
}

s32 jsonReadArray(const char *value, const char *end, json_span_t *out)
{
	return s_readBracketed(value, end, out, '[', ']');
}

// Iterates over the objects of an array. The cursor must start as nullptr, and after a hit it
// stands behind the closing brace. Elements of other kinds are skipped: [1, {"a":2}, "x"] yields
// one object and then 0.
s32 jsonArrayNextObject(json_span_t array, const char **cursor, json_span_t *out)
{
	const char *p = (cursor && *cursor) ? *cursor : array.start;
	const char *end = array.end;
	while (p < end) {
		p = jsonSkipWs(p, end);
		if (p >= end) {
			break;
		}
		if (*p == ',') {
			p++;
			continue;
		}
		if (*p == '{') {
			const char *m = jsonFindMatching(p, end, '{', '}');
			if (!m) {
				// The cursor stays where it was, so asking again gives 0 again.
				return 0;
			}
			out->start = p + 1;
			out->end = m;
			if (cursor) {
				*cursor = m + 1;
			}
			return 1;
		}
		const char *q = jsonValueEnd(p, end);
		p = (q > p) ? q : p + 1; // a stray ']' or '}' would not move
	}
	if (cursor) {
		*cursor = end;
	}
	return 0;
}

/* Reads a quoted text with every backslash dropped and the next character taken as it is. */
static const char *s_readQuoted(const char *p, const char *end, char *out, u32 out_len, s32 *closed)
{
	// p must stand on the opening quote. closed tells a complete text from one that ran into end,
	// and out may be null to scan without storing.
	u32 n = 0;
	*closed = 0;
	p++; // the opening quote
	while (p < end) {
		char c = *p;
		if (c == '"') {
			*closed = 1;
			p++;
			break;
		}
		if (c == '\\') {
			p++;
			if (p >= end) {
				break;
			}
			c = *p;
		}
		// One byte is kept for the terminator, and reading goes on after the buffer is full. With
		// out_len 4, "abcdef" stores abc, still returns the position behind the closing quote and
		// still reports closed, so a cut text is not an error here.
		if (out && n + 1 < out_len) {
			out[n++] = c;
		}
		p++;
	}
	if (out && out_len) {
		out[n] = '\0';
	}
	return p;
}

// Steps through the members in written order, repeated keys included. Start with a null cursor.
// key is unescaped and cut to key_cap, value covers the raw value and type is its first character.
// The result is 0 both at the end and at a member that cannot be read, so the caller's loop ends
// either way.
s32 jsonObjectNextMember(json_span_t object, const char **cursor, char *key, u32 key_cap, json_span_t *value,
	char *type)
{
	const char *end = object.end;
	const char *p = (cursor && *cursor) ? *cursor : object.start;
	while (p < end && (s_isWs(*p) || *p == ',')) {
		p++;
	}
	if (p >= end || *p != '"') {
		return 0;
	}
	s32 closed = 0;
	p = s_readQuoted(p, end, key, key_cap, &closed);
	if (!closed) {
		return 0;
	}
	p = jsonSkipWs(p, end);
	if (p >= end || *p != ':') {
		return 0;
	}
	p = jsonSkipWs(p + 1, end);
	if (p >= end) {
		return 0;
	}
	const char *ve = jsonValueEnd(p, end);
	if (value) {
		value->start = p;
		value->end = ve;
	}
	if (type) {
		*type = *p;
	}
	if (cursor) {
		*cursor = (ve > p) ? ve : p + 1;
	}
	return 1;
}

// Returns the position just after the colon of the first member with that key, so blanks may still
// precede the value. The key is compared with the raw bytes between the quotes, without
// unescaping. Nested objects are passed over as whole values and their keys do not match.
const char *jsonFindKeyInObject(json_span_t object, const char *key)
{
	if (!key) {
		return nullptr;
	}
	size_t klen = strlen(key);
	const char *end = object.end;
	const char *p = object.start;
	while (p < end) {
		while (p < end && (s_isWs(*p) || *p == ',')) {
			p++;
		}
		if (p >= end || *p != '"') {
			return nullptr;
		}
		const char *ks = p + 1;
		const char *ke = jsonSkipString(p, end);
		// An unterminated key comes back from jsonSkipString as end without a quote before it. An
		// empty key "" passes this test with length 0.
		if (ke <= ks || ke[-1] != '"' || ke - 1 < ks) {
			return nullptr;
		}
		bool match = (size_t)(ke - 1 - ks) == klen && memcmp(ks, key, klen) == 0;
		p = jsonSkipWs(ke, end);
		if (p >= end || *p != ':') {
			return nullptr;
		}
		p++;
		if (match) {
			return p;
		}
		p = jsonSkipWs(p, end);
		const char *ve = jsonValueEnd(p, end);
		// Guarantees progress when jsonValueEnd did not move, for example where a value is missing
		// and a comma follows the colon at once.
		p = (ve > p) ? ve : p + 1;
	}
	return nullptr;
}

json_span_t jsonValueSpanAt(const char *afterColon, const char *end)
{
	json_span_t s;
	s.start = jsonSkipWs(afterColon, end);
	s.end = jsonValueEnd(s.start, end);
	return s;
}

// Empties out before looking, so a span that is not a text leaves an empty result. The return
// value is 1 for a closed text, 0 otherwise.
s32 readJsonStringSpan(json_span_t span, char *out, u32 out_len)
{
	if (out && out_len) {
		out[0] = '\0';
	}
	const char *p = jsonSkipWs(span.start, span.end);
	if (p >= span.end || *p != '"') {
		return 0;
	}
	s32 closed = 0;
	s_readQuoted(p, span.end, out, out_len, &closed);
	return closed;
}

// When the key is missing or its value is not a text, out is left untouched. Callers that ignore
// the result therefore hand in zeroed buffers and read "" for an absent member.
s32 jsonObjectString(json_span_t object, const char *key, char *out, u32 out_len)
{
	const char *v = jsonFindKeyInObject(object, key);
	if (!v) {
		return 0;
	}
	const char *p = jsonSkipWs(v, object.end);
	if (p >= object.end || *p != '"') {
		return 0;
	}
	s32 closed = 0;
	s_readQuoted(p, object.end, out, out_len, &closed);
	return closed;
}

s32 jsonObjectArray(json_span_t object, const char *key, json_span_t *out)
{
	const char *v = jsonFindKeyInObject(object, key);
	return v ? jsonReadArray(v, object.end, out) : 0;
}

s32 jsonObjectObject(json_span_t object, const char *key, json_span_t *out)
{
	const char *v = jsonFindKeyInObject(object, key);
	return v ? jsonReadObject(v, object.end, out) : 0;
}

s32 spanHasJsonContent(json_span_t span)
{
	return jsonSkipWs(span.start, span.end) < span.end;
}

// Copies the value as written, without the blanks at both ends, and cuts it silently at out_len -
// 1.
void trimRawValue(json_span_t span, char *out, u32 out_len)
{
	if (!out || !out_len) {
		return;
	}
	const char *s = jsonSkipWs(span.start, span.end);
	const char *e = span.end;
	while (e > s && s_isWs(e[-1])) {
		e--;
	}
	size_t n = std::min<size_t>((size_t)(e - s), out_len - 1);
	memcpy(out, s, n);
	out[n] = '\0';
}

// Converts the longest numeric start of a terminated text. On failure out is not written, and endp
// tells the caller how much was used. The C locale is created once for the process, and plain
// strtod is the fallback if that creation failed.
s32 weaponGraphStrtod(const char *text, double *out, const char **endp)
{
	// Numbers in graph files never depend on the user's locale.
	static locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
	char *e = nullptr;
	double v = s_cLocale ? strtod_l(text, &e, s_cLocale) : strtod(text, &e);
	if (endp) {
		*endp = e;
	}
	if (e == text) {
		return 0;
	}
	*out = v;
	return 1;
}

// Converts towards zero with saturation: 3e9 gives 2147483647 and -1.9 gives -1. NaN returns 0 and
// leaves out alone.
s32 weaponGraphClampS32(double v, s32 *out)
{
	if (std::isnan(v)) {
		return 0;
	}
	// The range is tested before the cast because converting an out-of-range double to an integer
	// is undefined in C++.
	if (v >= 2147483647.0) {
		*out = 0x7FFFFFFF;
	} else if (v <= -2147483648.0) {
		*out = (s32)0x80000000u;
	} else {
		*out = (s32)v;
	}
	return 1;
}

// Types a value by how it begins and writes two things: the typed field that belongs to that type,
// and a normalised text. Other fields stay as they were, so the caller zeroes them first. Returns
// 0, -1 for an unclosed text, or -2 for something that is no usable number. Objects and arrays
// must be handled before this call, as compileParam does.
s32 weaponGraphTypeScalar(json_span_t value, weapon_graph_param_type_e *type, s32 *i_value, f32 *f_value,
	s32 *b_value, char *text, u32 text_cap)
{
	const char *p = jsonSkipWs(value.start, value.end);
	size_t left = (size_t)(value.end - p);
	if (p < value.end && *p == '"') {
		*type = WEAPON_GRAPH_PARAM_STRING;
		json_span_t s = {p, value.end};
		return readJsonStringSpan(s, text, text_cap) ? 0 : -1;
	}
	if (left >= 4 && memcmp(p, "true", 4) == 0) {
		*type = WEAPON_GRAPH_PARAM_BOOL;
		*b_value = 1;
		copyStr(text, text_cap, "true");
		return 0;
	}
	if (left >= 5 && memcmp(p, "false", 5) == 0) {
		*type = WEAPON_GRAPH_PARAM_BOOL;
		*b_value = 0;
		copyStr(text, text_cap, "false");
		return 0;
	}
	if (left >= 4 && memcmp(p, "null", 4) == 0) {
		*type = WEAPON_GRAPH_PARAM_NULL;
		copyStr(text, text_cap, "null");
		return 0;
	}
	// strtod needs a terminated text; a number longer than this is no number we take.
	char num[128];
	trimRawValue(value, num, sizeof(num));
	double d = 0.0;
	const char *ep = nullptr;
	// strtod also accepts words such as inf and nan and turns 1e999 into infinity. The finite test
	// refuses all of these.
	if (!weaponGraphStrtod(num, &d, &ep) || !std::isfinite(d)) {
		return -2;
	}
	bool isFloat = false;
	// How the number is spelled decides its type, not its value: 5 is an integer, while 5.0 and
	// 5e0 are floats. Only the characters strtod consumed are looked at.
	for (const char *c = num; c < ep; c++) {
		if (*c == '.' || *c == 'e' || *c == 'E') {
			isFloat = true;
			break;
		}
	}
	if (isFloat) {
		f32 f = (f32)d;
		// A value can fit a double and still overflow 32 bits: 1e39 is refused here.
		if (!std::isfinite(f)) {
			return -2;
		}
		*type = WEAPON_GRAPH_PARAM_FLOAT;
		*f_value = f;
		if (text && text_cap) {
			// The text is printed anew instead of copied, so 1.50 and 1.5 both become "1.5" and
			// give the same IR digest.
			snprintf(text, text_cap, "%.9g", d);
		}
		return 0;
	}
	// Base 10 with the 32-bit range of the target's long.
	errno = 0;
	// Reads the digits again as an integer: 007 becomes 7, and 3000000000 is clamped to
	// 2147483647. strtoll itself saturates on longer numbers, so these reach the same limits.
	long long ll = strtoll(num, nullptr, 10);
	if (ll > 0x7FFFFFFFLL) {
		ll = 0x7FFFFFFFLL;
	} else if (ll < -0x80000000LL) {
		ll = -0x80000000LL;
	}
	*type = WEAPON_GRAPH_PARAM_INT;
	*i_value = (s32)ll;
	if (text && text_cap) {
		snprintf(text, text_cap, "%d", (s32)ll);
	}
	return 0;
}

} // namespace weapongraph

// [SECTION] tables

struct module_info {
	const char *kind;
	asset_type_e type;
	weapon_graph_opcode_e opcode;
};

// One-letter names keep the type column of the table narrow. They are undefined right after it,
// since macros this short would otherwise replace identifiers further down.
#define W ASSET_WEAPON
#define P ASSET_PROJECTILE
#define N ASSET_ENTITY
#define F ASSET_EFFECT
// Maps the kind text of a node to its opcode, per graph type. Lookups scan it from the top, and
// the same text serves as the opcode's name. Keep the rows equal in number to
// WEAPON_GRAPH_MODULE_COUNT: a missing row would be zero-filled, and its null kind could end up in
// strcmp.
static const module_info s_modules[WEAPON_GRAPH_MODULE_COUNT] = {
	{"function.empty", W, WEAPON_GRAPH_OP_FUNCTION_EMPTY},
	{"event.trigger_pressed", W, WEAPON_GRAPH_OP_EVENT_TRIGGER_PRESSED},
	{"event.trigger_held", W, WEAPON_GRAPH_OP_EVENT_TRIGGER_HELD},
	{"event.trigger_released", W, WEAPON_GRAPH_OP_EVENT_TRIGGER_RELEASED},
	{"gate.ammo_available", W, WEAPON_GRAPH_OP_GATE_AMMO_AVAILABLE},
	{"gate.cooldown_ready", W, WEAPON_GRAPH_OP_GATE_COOLDOWN_READY},
	{"gate.target_lock", W, WEAPON_GRAPH_OP_GATE_TARGET_LOCK},
	{"ammo.consume", W, WEAPON_GRAPH_OP_AMMO_CONSUME},
	{"ammo.reserve_transfer", W, WEAPON_GRAPH_OP_AMMO_RESERVE_TRANSFER},
	{"fire.hitscan", W, WEAPON_GRAPH_OP_FIRE_HITSCAN},
	{"fire.auto_cadence", W, WEAPON_GRAPH_OP_FIRE_AUTO_CADENCE},
	{"fire.burst", W, WEAPON_GRAPH_OP_FIRE_BURST},
	{"fire.charge_release", W, WEAPON_GRAPH_OP_FIRE_CHARGE_RELEASE},
	{"fire.beam_tick", W, WEAPON_GRAPH_OP_FIRE_BEAM_TICK},
	{"spawn.fired_projectile", W, WEAPON_GRAPH_OP_SPAWN_FIRED_PROJECTILE},
	{"spawn.thrown_physical", W, WEAPON_GRAPH_OP_SPAWN_THROWN_PHYSICAL},
	{"melee.strike", W, WEAPON_GRAPH_OP_MELEE_STRIKE},
	{"special.remote_detonator", W, WEAPON_GRAPH_OP_SPECIAL_REMOTE_DETONATOR},
	{"special.combat_boost", W, WEAPON_GRAPH_OP_SPECIAL_COMBAT_BOOST},
	{"special.weapon_state", W, WEAPON_GRAPH_OP_SPECIAL_WEAPON_STATE},
	{"device.activate", W, WEAPON_GRAPH_OP_DEVICE_ACTIVATE},
	{"presentation.weapon_visibility", W, WEAPON_GRAPH_OP_PRESENTATION_WEAPON_VISIBILITY},
	{"presentation.reticle_overlay_camera", W, WEAPON_GRAPH_OP_PRESENTATION_RETICLE_OVERLAY_CAMERA},
	{"projectile.spawn_state", P, WEAPON_GRAPH_OP_PROJECTILE_SPAWN_STATE},
	{"projectile.motion", P, WEAPON_GRAPH_OP_PROJECTILE_MOTION},
	{"projectile.trajectory_correction", P, WEAPON_GRAPH_OP_PROJECTILE_TRAJECTORY_CORRECTION},
	{"projectile.homing", P, WEAPON_GRAPH_OP_PROJECTILE_HOMING},
	{"projectile.fly_by_wire", P, WEAPON_GRAPH_OP_PROJECTILE_FLY_BY_WIRE},
	{"projectile.wall_hugger", P, WEAPON_GRAPH_OP_PROJECTILE_WALL_HUGGER},
	{"projectile.sticky_attach", P, WEAPON_GRAPH_OP_PROJECTILE_STICKY_ATTACH},
	{"projectile.bounce_slide", P, WEAPON_GRAPH_OP_PROJECTILE_BOUNCE_SLIDE},
	{"projectile.timer", P, WEAPON_GRAPH_OP_PROJECTILE_TIMER},
	{"projectile.impact", P, WEAPON_GRAPH_OP_PROJECTILE_IMPACT},
	{"projectile.trail", P, WEAPON_GRAPH_OP_PROJECTILE_TRAIL},
	{"projectile.transition_to_entity", P, WEAPON_GRAPH_OP_PROJECTILE_TRANSITION_TO_ENTITY},
	{"projectile.pickup_recover", P, WEAPON_GRAPH_OP_PROJECTILE_PICKUP_RECOVER},
	{"entity.armed_explosive", N, WEAPON_GRAPH_OP_ENTITY_ARMED_EXPLOSIVE},
	{"entity.proxy_trigger", N, WEAPON_GRAPH_OP_ENTITY_PROXY_TRIGGER},
	{"entity.remote_detonatable", N, WEAPON_GRAPH_OP_ENTITY_REMOTE_DETONATABLE},
	{"entity.timed_detonatable", N, WEAPON_GRAPH_OP_ENTITY_TIMED_DETONATABLE},
	{"entity.nbomb_storm", N, WEAPON_GRAPH_OP_ENTITY_NBOMB_STORM},
	{"entity.autogun", N, WEAPON_GRAPH_OP_ENTITY_AUTOGUN},
	{"entity.sticky_device", N, WEAPON_GRAPH_OP_ENTITY_STICKY_DEVICE},
	{"entity.owner_cleanup", N, WEAPON_GRAPH_OP_ENTITY_OWNER_CLEANUP},
	{"entity.interaction", N, WEAPON_GRAPH_OP_ENTITY_INTERACTION},
	{"effect.tint", F, WEAPON_GRAPH_OP_EFFECT_TINT},
	{"effect.glow", F, WEAPON_GRAPH_OP_EFFECT_GLOW},
	{"effect.shimmer", F, WEAPON_GRAPH_OP_EFFECT_SHIMMER},
	{"effect.darken", F, WEAPON_GRAPH_OP_EFFECT_DARKEN},
	{"effect.screen", F, WEAPON_GRAPH_OP_EFFECT_SCREEN},
	{"effect.particle", F, WEAPON_GRAPH_OP_EFFECT_PARTICLE},
	{"effect.explosion", F, WEAPON_GRAPH_OP_EFFECT_EXPLOSION},
	{"effect.spark", F, WEAPON_GRAPH_OP_EFFECT_SPARK},
	{"effect.smoke", F, WEAPON_GRAPH_OP_EFFECT_SMOKE},
};
#undef W
#undef P
#undef N
#undef F

// Descriptive rows looked up by the number in the first column, which is compared with the opcode
// values. The numbers are literals here, so changing an opcode in the enum means changing its row
// as well. The row count must match WEAPON_GRAPH_PARITY_COUNT, since lookups by index trust that
// constant.
static const weapon_graph_parity_module_t s_parity_modules[WEAPON_GRAPH_PARITY_COUNT] = {
	{108, "og.fire.hitscan", "held_hitscan", "varekgun held fire path", "damage, recoil, cadence, muzzle, audio"},
	{109, "og.fire.auto_cadence", "held_cadence", "varekgun automatic cadence path", "spin, rpm, ammo, recovery"},
	{110, "og.fire.burst", "held_burst", "varekgun burst fire path", "burst count, timing, ammo"},
	{111, "og.fire.charge_release", "held_charge", "varekgun charge/release path", "charge timing, release damage"},
	{112, "og.fire.beam_tick", "held_beam", "varekgun beam/laser tick path", "beam timing, sight, projection"},
	{113, "og.spawn.fired_projectile", "projectile_spawn", "varekgun projectile creation path",
		"spawn state, owner, speed, model"},
	{114, "og.spawn.thrown_physical", "thrown_physical", "varekgun thrown object path", "throw timing, owner, carrier"},
	{115, "og.melee.strike", "melee", "varekgun melee path", "range, damage, recovery"},
	{116, "og.special.remote_detonator", "remote_detonator", "propobj mine detonation path", "owner links, remote signal"},
	{117, "og.special.combat_boost", "combat_boost", "varekgun combat boost path", "activation, recovery, device state"},
	{119, "og.device.activate", "device", "varekgun device activation path", "device ids, toggles, cleanup"},
	{301, "og.projectile.motion", "projectile_motion", "propobj projectileTick/projectileLaunch",
		"motion, gravity, sliding, bounce"},
	{302, "og.projectile.trajectory", "projectile_trajectory", "varekgun projectile trajectory solve",
		"aim correction, launch velocity"},
	{303, "og.projectile.homing", "projectile_guidance", "propobj homing rocket path", "targeting, steering, loss"},
	{304, "og.projectile.fly_by_wire", "projectile_guidance", "propobj Ruvova control path",
		"manual steering, smoke, owner death"},
	{305, "og.projectile.wall_hugger", "projectile_wallhugger", "propobj Roderivira path",
		"wall stick, fall, post-fall timer"},
	{306, "og.projectile.sticky_attach", "projectile_sticky", "propobj embed/stick path", "surface filters, embed policy"},
	{307, "og.projectile.bounce_slide", "projectile_bounce", "propobj bounce/slide path", "bounce count, slide friction"},
	{308, "og.projectile.timer", "projectile_timer", "propobj projectile timer path", "timer start, expiry, detonation"},
	{309, "og.projectile.impact", "projectile_impact", "propobj impact/explosion path",
		"impact filter, effects, consumption"},
	{310, "og.projectile.trail", "projectile_trail", "propobj smoke/trail path", "trail cadence and visual parity"},
	{311, "og.projectile.transition_to_entity", "projectile_entity_transition", "varekgun/propobj deploy transition",
		"carrier to deployed entity"},
	{500, "og.entity.armed_explosive", "entity_explosive", "propobj weaponTick mines", "arm timing, owner, detonation"},
	{501, "og.entity.proxy_trigger", "entity_proxy", "propobj proximity mine trigger",
		"radius, filters, self-attach policy"},
	{502, "og.entity.remote_detonatable", "entity_remote", "propobj remote mine path",
		"detonator ownership, coop policy"},
	{503, "og.entity.timed_detonatable", "entity_timed", "propobj timed mine path", "timer and expiry"},
	{504, "og.entity.nbomb_storm", "entity_nbomb", "propobj nbombCreateStorm path", "storm creation, ownership"},
	{505, "og.entity.autogun", "entity_autogun", "propobj Laptop autogun path", "targeting, ammo, beam, pickup"},
	{506, "og.entity.sticky_device", "entity_sticky_device", "propobj sticky device path", "attachment, visible state"},
	{507, "og.entity.owner_cleanup", "entity_owner_cleanup", "propobj owner cleanup path", "death/lost owner behavior"},
	{508, "og.entity.interaction", "entity_interaction", "propobj pickup/recover path", "prompts, transfer, sound"},
	{706, "og.effect.explosion", "effect_explosion", "explosions g_ExplosionTypes path",
		"class to EXPLOSIONTYPE_* selection"},
	{707, "og.effect.spark", "effect_spark", "sparks g_SparkTypes path", "tinted custom spark rows"},
	{708, "og.effect.smoke", "effect_smoke", "smoke g_SmokeTypes path", "class to nearest SMOKETYPE_*"},
};

// The schema text a graph of that type has to carry. nullptr marks an asset type that has no
// graphs, and the compile refuses such a type before it reads any JSON.
const char *weaponGraphSchemaForType(asset_type_e type)
{
	switch (type) {
	case ASSET_WEAPON: return "qv.weapon_graph.v1";
	case ASSET_EFFECT: return "qv.effect_graph.v1";
	case ASSET_PROJECTILE: return "qv.projectile_graph.v1";
	case ASSET_ENTITY: return "qv.entity_graph.v1";
	default: return nullptr;
	}
}

// Kind and graph type must both match, so "effect.glow" inside a weapon graph is
// WEAPON_GRAPH_OP_INVALID just like an unknown word. The comparison is exact, including case.
weapon_graph_opcode_e weaponGraphOpcodeForKind(asset_type_e graph_type, const char *kind)
{
	if (!kind || !kind[0]) {
		return WEAPON_GRAPH_OP_INVALID;
	}
	for (const module_info &m : s_modules) {
		if (m.type == graph_type && strcmp(m.kind, kind) == 0) {
			return m.opcode;
		}
	}
	return WEAPON_GRAPH_OP_INVALID;
}

// Never returns null, so the result can go straight into a log line: "invalid" stands for the
// invalid opcode and "unknown" for a number without a row.
const char *weaponGraphOpcodeName(s32 opcode)
{
	if (opcode == WEAPON_GRAPH_OP_INVALID) {
		return "invalid";
	}
	for (const module_info &m : s_modules) {
		if ((s32)m.opcode == opcode) {
			return m.kind;
		}
	}
	return "unknown";
}

s32 weaponGraphModuleCount(void)
{
	return WEAPON_GRAPH_MODULE_COUNT;
}

s32 weaponGraphParityModuleCount(void)
{
	return WEAPON_GRAPH_PARITY_COUNT;
}

const weapon_graph_parity_module_t *weaponGraphParityModuleAt(s32 index)
{
	return (index >= 0 && index < WEAPON_GRAPH_PARITY_COUNT) ? &s_parity_modules[index] : nullptr;
}

// Opcodes without a row give nullptr. weaponGraphParityModuleNameForOpcode turns that into an
// empty text.
const weapon_graph_parity_module_t *weaponGraphParityModuleForOpcode(s32 opcode)
{
	for (const weapon_graph_parity_module_t &m : s_parity_modules) {
		if (m.opcode == opcode) {
			return &m;
		}
	}
	return nullptr;
}

const char *weaponGraphParityModuleNameForOpcode(s32 opcode)
{
	const weapon_graph_parity_module_t *m = weaponGraphParityModuleForOpcode(opcode);
	return m ? m->module_name : "";
}

// [SECTION] helpers

static thread_local const weapon_graph_weapon_settings_t *s_compile_variables = nullptr;
// Per thread, so compiles on different threads do not see each other's id or variables. Both are
// borrowed pointers: what they point to must stay alive while compiles on this thread may use it.
static thread_local const char *s_compile_fallback_id = nullptr;

// Sets the id a compile on this thread falls back to when the document names no asset. A null or
// empty id leaves the enclosing scope's id in force. Scopes must end in reverse order of their
// creation, because each puts back what it found.
weapongraph::compile_fallback_id_scope::compile_fallback_id_scope(const char *id) : m_prev(s_compile_fallback_id)
{
	if (id && id[0]) {
		s_compile_fallback_id = id;
	}
}

weapongraph::compile_fallback_id_scope::~compile_fallback_id_scope()
{
	// Also right when the constructor changed nothing, since m_prev was saved in either case.
	s_compile_fallback_id = m_prev;
}
static std::atomic<bool> s_warned_legacy_effect_schema{false};

// Installs the table that "$name" texts are resolved from and returns the former one, which the
// caller should pass back when done. The table is not copied. nullptr turns the replacement off.
const weapon_graph_weapon_settings_t *weaponGraphCompileVariablesSet(const weapon_graph_weapon_settings_t *table)
{
	const weapon_graph_weapon_settings_t *prev = s_compile_variables;
	s_compile_variables = table;
	return prev;
}

// name comes without its dollar sign. The count is limited to the array's capacity before the
// scan, and the first row with the name wins.
const weapon_graph_setting_entry_t *weaponGraphFindVariable(const weapon_graph_weapon_settings_t *table,
	const char *name)
{
	if (!table || !name || !name[0]) {
		return nullptr;
	}
	s32 n = std::min(table->variable_count, (s32)WEAPON_GRAPH_MAX_SETTINGS);
	for (s32 i = 0; i < n; i++) {
		if (strcmp(table->variables[i].key, name) == 0) {
			return &table->variables[i];
		}
	}
	return nullptr;
}

static bool s_endsWith(const char *s, const char *suffix)
{
	size_t a = strlen(s), b = strlen(suffix);
	return a >= b && memcmp(s + a - b, suffix, b) == 0;
}

// Looks for time words anywhere in the key. Together with keyHasUnit it decides in compileParams:
// "cooldown" needs a unit and has none, so the compile fails, while "cooldown_ms" passes. Keys
// starting with runtime_ and the exact key timer_starts are exempt.
s32 weapongraph::keyNeedsUnit(const char *key)
{
	if (!key || !key[0] || strncmp(key, "runtime_", 8) == 0 || strcmp(key, "timer_starts") == 0) {
		return 0;
	}
	// "recoverytime" needs its own entry because "_time" matches only with the underscore.
	static const char *const words[] = {"timer", "duration", "cooldown", "interval", "_time", "recoverytime"};
	for (const char *w : words) {
		if (strstr(key, w)) {
			return 1;
		}
	}
	return 0;
}

// The tick and centisecond words count anywhere in the key, but _ms and _rpm only at its end:
// "delay_ms" has a unit, "delay_ms_base" does not.
s32 weapongraph::keyHasUnit(const char *key)
{
	if (!key) {
		return 0;
	}
	static const char *const words[] = {"ticks60", "ticks240", "centiseconds", "timer60", "time60"};
	for (const char *w : words) {
		if (strstr(key, w)) {
			return 1;
		}
	}
	return s_endsWith(key, "_ms") || s_endsWith(key, "_rpm") || strcmp(key, "initial_rpm") == 0 ||
		strcmp(key, "max_rpm") == 0;
}

// A catalog id needs text on both sides of its first colon: "base:rocket" passes, while "rocket",
// ":rocket" and "base:" fail. Whether such an entry exists is not checked here.
s32 weapongraph::catalogRefLooksValid(const char *value)
{
	if (!value) {
		return 0;
	}
	const char *c = strchr(value, ':');
	return c && c != value && c[1] != '\0';
}

bool weapongraph::paramIsCatalogRefKey(const char *key)
{
	static const char *const keys[] = {"projectile_ref", "entity_ref", "payload_ref", "recover_weapon_ref",
		"detonator_ref"};
	for (const char *k : keys) {
		if (strcmp(key, k) == 0) {
			return true;
		}
	}
	return false;
}

/* The first row whose name is the text; -1 when none or for an empty text. */
template <typename Row, typename Name>
static s32 s_firstNamed(const Row *rows, s32 count, const char *text, Name name)
{
	if (!text || !text[0]) {
		return -1;
	}
	for (s32 i = 0; i < count; i++) {
		if (strcmp(name(rows[i]), text) == 0) {
			return i;
		}
	}
	return -1;
}

// Linear search over the rows counted so far. The compile passes use the hash index in graph_root
// instead, which gives the same answer.
s32 weapongraph::graphNodeIndex(const weapon_graph_ir_t *ir, const char *id)
{
	return ir ? s_firstNamed(ir->nodes, ir->node_count, id, [](const weapon_graph_ir_node_t &n) { return n.id; }) : -1;
}

// Rows at or beyond the count are not looked at. A pass can therefore test a row it is still
// filling for duplicates without finding that row itself.
s32 weapongraph::graphContextIndex(const weapon_graph_ir_t *ir, const char *name)
{
	return ir ? s_firstNamed(ir->contexts, ir->context_count, name,
					[](const weapon_graph_ir_context_t &c) { return c.name; })
			  : -1;
}

s32 weapongraph::graphSubgraphIndex(const weapon_graph_ir_t *ir, const char *id)
{
	return ir ? s_firstNamed(ir->subgraphs, ir->subgraph_count, id,
					[](const weapon_graph_ir_subgraph_t &g) { return g.id; })
			  : -1;
}

// [SECTION] passes

/*
 * Members of an object found in one walk (the first of a repeated key wins,
 * as with jsonFindKeyInObject): a lookup of its own per key would walk past
 * the large values (the nodes array, a node's params) again each time.
 */
static void s_indexMembers(json_span_t obj, const char *const *keys, const char **pos, int n)
{
	// All results start as null, so a key that is absent, or stands behind a spot where the walk
	// had to stop, reads as missing.
	for (int i = 0; i < n; i++) {
		pos[i] = nullptr;
	}
	const char *p = obj.start, *end = obj.end;
	while (p < end) {
		while (p < end && (s_isWs(*p) || *p == ',')) {
			p++;
		}
		if (p >= end || *p != '"') {
			return;
		}
		const char *ks = p + 1;
		const char *ke = jsonSkipString(p, end);
		if (ke - ks < 1 || ke[-1] != '"') {
			return;
		}
		size_t klen = (size_t)(ke - 1 - ks);
		p = jsonSkipWs(ke, end);
		if (p >= end || *p != ':') {
			return;
		}
		p++;
		for (int i = 0; i < n; i++) {
			// Keys may hold NUL bytes: compare lengths, then bytes.
			if (!pos[i] && strlen(keys[i]) == klen && memcmp(keys[i], ks, klen) == 0) {
				// Stores the position right after the colon, as jsonFindKeyInObject returns it.
				// The readers skip blanks themselves.
				pos[i] = p;
			}
		}
		p = jsonSkipWs(p, end);
		const char *ve = jsonValueEnd(p, end);
		p = (ve > p) ? ve : p + 1;
	}
}

/* jsonObjectString for a member found by s_indexMembers. */
static s32 s_stringAt(const char *at, const char *end, char *out, u32 out_len)
{
	if (!at) {
		return 0;
	}
	const char *p = jsonSkipWs(at, end);
	if (p >= end || *p != '"') {
		return 0;
	}
	s32 closed = 0;
	s_readQuoted(p, end, out, out_len, &closed);
	return closed;
}

/* The root's members a compile reads, and a hash index of the node ids stored so far. */
struct graph_root {
	// The pointers lead into the JSON text itself, so this struct is valid only as long as that
	// text is. A null member pointer means the key was not found.
	const char *end;
	const char *schema, *asset_id, *catalog_id, *graph_id;
	const char *shared_context, *nodes, *subgraphs, *edges, *exports;
	// Two rules tie this to WEAPON_GRAPH_MAX_NODES: index + 1 has to fit a signed byte, so the
	// limit cannot exceed 127, and twice the limit must be a power of two because the probes wrap
	// with a bit mask.
	s8 nodeSlot[2 * WEAPON_GRAPH_MAX_NODES]; /* node index + 1, 0 free; open addressing */
};

static void s_indexRoot(json_span_t root, graph_root *out)
{
	// Zero is the mark of a free slot, so this also empties the node index.
	memset(out, 0, sizeof(*out));
	out->end = root.end;
	// keys and slots below run in parallel: the third key fills the third pointer. A new root
	// member has to go into both at the same place, and the size 9 must grow with them.
	static const char *const keys[] = {"schema", "asset_id", "catalog_id", "graph_id", "shared_context", "nodes",
		"subgraphs", "edges", "exports"};
	const char *pos[9];
	s_indexMembers(root, keys, pos, 9);
	const char **slots[] = {&out->schema, &out->asset_id, &out->catalog_id, &out->graph_id, &out->shared_context,
		&out->nodes, &out->subgraphs, &out->edges, &out->exports};
	for (int i = 0; i < 9; i++) {
		*slots[i] = pos[i];
	}
}

// Spreads ids over the slots; overflow simply wraps in u32. Bytes are read as unsigned, so the
// result does not depend on whether char is signed. The hash never enters a digest.
static u32 s_idHash(const char *id)
{
	u32 h = 2166136261u;
	for (const unsigned char *c = (const unsigned char *)id; *c; c++) {
		h = (h ^ *c) * 16777619u;
	}
	return h;
}

/* The node with that id, or -1 (as graphNodeIndex, through the index). */
static s32 s_nodeFind(const graph_root &root, const weapon_graph_ir_t *ir, const char *id)
{
	if (!id[0]) {
		return -1;
	}
	const u32 mask = 2 * WEAPON_GRAPH_MAX_NODES - 1;
	// Probing starts at the hashed slot and moves on until the id or a free slot turns up. It ends
	// because the table has twice as many slots as there can be nodes, so free ones remain. The id
	// text is compared in full, since different ids can share a slot.
	for (u32 i = s_idHash(id) & mask;; i = (i + 1) & mask) {
		s32 slot = root.nodeSlot[i];
		if (slot == 0) {
			return -1;
		}
		if (strcmp(ir->nodes[slot - 1].id, id) == 0) {
			return slot - 1;
		}
	}
}

// Enters a finished node into the index. The id must already be stored, must not be in the index
// yet, and must not change afterwards, since the slot was chosen from it. Node 0 is stored as 1,
// which keeps 0 free as the empty mark.
static void s_nodeAdd(graph_root &root, const weapon_graph_ir_t *ir, s32 index)
{
	const u32 mask = 2 * WEAPON_GRAPH_MAX_NODES - 1;
	u32 i = s_idHash(ir->nodes[index].id) & mask;
	while (root.nodeSlot[i] != 0) {
		i = (i + 1) & mask;
	}
	root.nodeSlot[i] = (s8)(index + 1);
}

static s32 s_rootString(const graph_root &root, const char *at, char *out, u32 out_len)
{
	return s_stringAt(at, root.end, out, out_len);
}

// Contexts are optional: without an array the pass succeeds with none. name, scope and source must
// be non-empty, while type and lifetime may be absent and then stay "".
static s32 compileSharedContexts(const graph_root &root, weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	json_span_t arr;
	if (!root.shared_context || !jsonReadArray(root.shared_context, root.end, &arr)) {
		return 0;
	}
	const char *cur = nullptr;
	json_span_t obj;
	while (jsonArrayNextObject(arr, &cur, &obj)) {
		if (ir->context_count >= WEAPON_GRAPH_MAX_CONTEXTS) {
			setErr(err, err_cap, "too many graph shared contexts");
			return -1;
		}
		weapon_graph_ir_context_t *c = &ir->contexts[ir->context_count];
		memset(c, 0, sizeof(*c));
		if (!jsonObjectString(obj, "name", c->name, sizeof(c->name)) || !c->name[0] ||
				!jsonObjectString(obj, "scope", c->scope, sizeof(c->scope)) || !c->scope[0] ||
				!jsonObjectString(obj, "source", c->source, sizeof(c->source)) || !c->source[0]) {
			setErr(err, err_cap, "shared context missing name/scope/source");
			return -1;
		}
		// Tested before the count is raised, so the row is not compared with itself.
		if (graphContextIndex(ir, c->name) >= 0) {
			setErr(err, err_cap, "duplicate shared context %s", c->name);
			return -1;
		}
		jsonObjectString(obj, "type", c->type, sizeof(c->type));
		jsonObjectString(obj, "lifetime", c->lifetime, sizeof(c->lifetime));
		ir->context_count++;
	}
	return 0;
}

// Replaces a "$name" text by the variable's value and type. Without a table the text stays as
// written, but with a table an unknown name ends the compile. The replaced text is not looked up
// again, so a variable holding "$other" yields that text literally.
static s32 compileParamSubstituteVariable(weapon_graph_ir_param_t *p, char *err, u32 err_cap)
{
	const weapon_graph_weapon_settings_t *vars = s_compile_variables;
	if (!vars) {
		return 0;
	}
	const weapon_graph_setting_entry_t *v = weaponGraphFindVariable(vars, p->value + 1);
	if (!v) {
		setErr(err, err_cap, "unresolved weapon variable '%s' for param %s", p->value, p->key);
		return -1;
	}
	switch (v->type) {
	// The type stays STRING, so compileParam still applies the catalog-id rule to the new text.
	case WEAPON_GRAPH_PARAM_STRING:
		copyStr(p->value, sizeof(p->value), v->value);
		break;
	case WEAPON_GRAPH_PARAM_INT:
		p->type = WEAPON_GRAPH_PARAM_INT;
		p->i_value = v->i_value;
		// The text is rewritten with the number, because the digest hashes key, type and text and
		// not the typed fields.
		snprintf(p->value, sizeof(p->value), "%d", v->i_value);
		break;
	case WEAPON_GRAPH_PARAM_FLOAT:
		p->type = WEAPON_GRAPH_PARAM_FLOAT;
		p->f_value = v->f_value;
		// Printed from the 32-bit value: a stored 0.1 gives "0.100000001".
		snprintf(p->value, sizeof(p->value), "%.9g", (double)v->f_value);
		break;
	case WEAPON_GRAPH_PARAM_BOOL:
		p->type = WEAPON_GRAPH_PARAM_BOOL;
		p->b_value = v->b_value;
		copyStr(p->value, sizeof(p->value), v->b_value ? "true" : "false");
		break;
	default:
		setErr(err, err_cap, "weapon variable '%s' has unsupported type for param %s", p->value, p->key);
		return -1;
	}
	return 0;
}

// Fills type and value of a zeroed row whose key is already set, as the error texts and the
// catalog rule read the key. Objects and arrays are kept as raw text, cut to the field, and are
// not searched for variables.
static s32 compileParam(weapon_graph_ir_param_t *p, json_span_t value, char type, char *err, u32 err_cap)
{
	if (type == '{' || type == '[') {
		p->type = type == '{' ? WEAPON_GRAPH_PARAM_OBJECT : WEAPON_GRAPH_PARAM_ARRAY;
		trimRawValue(value, p->value, sizeof(p->value));
		return 0;
	}
	s32 rc = weaponGraphTypeScalar(value, &p->type, &p->i_value, &p->f_value, &p->b_value, p->value, sizeof(p->value));
	if (rc == -1) {
		setErr(err, err_cap, "bad string param %s", p->key);
		return -1;
	}
	if (rc == -2) {
		setErr(err, err_cap, "unsupported param value for %s", p->key);
		return -1;
	}
	if (p->type != WEAPON_GRAPH_PARAM_STRING) {
		return 0;
	}
	// A lone "$" is ordinary text. Replacement comes before the catalog check, so that the check
	// sees the final value. A variable that turned the param into a number or bool skips it.
	if (p->value[0] == '$' && p->value[1] != '\0' && compileParamSubstituteVariable(p, err, err_cap) != 0) {
		return -1;
	}
	if (p->type == WEAPON_GRAPH_PARAM_STRING && p->value[0] && paramIsCatalogRefKey(p->key) &&
			!catalogRefLooksValid(p->value)) {
		setErr(err, err_cap, "%s must be a catalog id, got %s", p->key, p->value);
		return -1;
	}
	return 0;
}

/* Sorts a node's run by key, then value text; equal pairs keep their written order. */
static void s_sortParams(weapon_graph_ir_param_t *run, s32 n)
{
	if (n < 2) {
		return;
	}
	// Indices are sorted first and the rows moved afterwards, so a row is not swapped about during
	// the sort. n fits the array because the run lies inside ir->params.
	u16 order[WEAPON_GRAPH_MAX_PARAMS];
	for (s32 i = 0; i < n; i++) {
		order[i] = (u16)i;
	}
	std::sort(order, order + n, [run](u16 a, u16 b) {
		int c = strcmp(run[a].key, run[b].key);
		if (c == 0) {
			c = strcmp(run[a].value, run[b].value);
		}
		// std::sort does not keep equal elements in order by itself. Falling back to the index
		// does that and gives a fixed result for repeated pairs.
		return c != 0 ? c < 0 : a < b;
	});
	// Apply the permutation in place by following its cycles: slot i takes run[order[i]].
	bool done[WEAPON_GRAPH_MAX_PARAMS] = {};
	for (s32 i = 0; i < n; i++) {
		if (done[i] || order[i] == i) {
			done[i] = true;
			continue;
		}
		// Rows C A B give the order 1 2 0. C is saved, slot 0 takes A, slot 1 takes B, and slot 2
		// closes the cycle by taking the saved C. All three are then marked done, so the outer
		// loop passes over them.
		weapon_graph_ir_param_t tmp = run[i];
		s32 j = i;
		while (true) {
			s32 k = order[j];
			done[j] = true;
			if (k == i) {
				run[j] = tmp;
				break;
			}
			run[j] = run[k];
			j = k;
		}
	}
}

// Appends the node's params to the one array shared by all nodes. Nodes are compiled one after the
// other, so each node owns the unbroken run from param_start on, and sorting that run cannot touch
// another node. A missing params object gives an empty run.
static s32 compileParams(const char *paramsAt, const char *end, weapon_graph_ir_t *ir, weapon_graph_ir_node_t *node,
	char *err, u32 err_cap)
{
	node->param_start = ir->param_count;
	node->param_count = 0;
	json_span_t params;
	if (!paramsAt || !jsonReadObject(paramsAt, end, &params)) {
		return 0;
	}
	const char *cur = nullptr;
	char key[64];
	json_span_t value;
	char type = 0;
	while (jsonObjectNextMember(params, &cur, key, sizeof(key), &value, &type)) {
		if (ir->param_count >= WEAPON_GRAPH_MAX_PARAMS) {
			setErr(err, err_cap, "too many graph params");
			return -1;
		}
		// The unit rule looks at the key alone, so it applies whatever the value is, objects and
		// null included.
		if (keyNeedsUnit(key) && !keyHasUnit(key)) {
			setErr(err, err_cap, "time-like param %s needs explicit units", key);
			return -1;
		}
		weapon_graph_ir_param_t *p = &ir->params[ir->param_count];
		memset(p, 0, sizeof(*p));
		copyStr(p->key, sizeof(p->key), key);
		if (compileParam(p, value, type, err, err_cap) != 0) {
			return -1;
		}
		// Both counts rise only after the row is complete. Repeated keys are all kept, unlike at
		// the root, where the first one wins.
		ir->param_count++;
		node->param_count++;
	}
	s_sortParams(&ir->params[node->param_start], node->param_count);
	return 0;
}

// Fills the node table and the id index that subgraphs, edges and exports resolve against, so it
// has to run before them. This array is required. ir->asset_type must be set already, as it
// decides which kinds are allowed.
static s32 compileNodes(graph_root &root, weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	json_span_t arr;
	if (!root.nodes || !jsonReadArray(root.nodes, root.end, &arr)) {
		setErr(err, err_cap, "graph missing nodes array");
		return -1;
	}
	const char *cur = nullptr;
	json_span_t obj;
	while (jsonArrayNextObject(arr, &cur, &obj)) {
		if (ir->node_count >= WEAPON_GRAPH_MAX_NODES) {
			setErr(err, err_cap, "too many graph nodes");
			return -1;
		}
		weapon_graph_ir_node_t *n = &ir->nodes[ir->node_count];
		memset(n, 0, sizeof(*n));
		// The positions in at follow this order: 0 is id, 1 kind, 2 subgraph and 3 params.
		static const char *const keys[] = {"id", "kind", "subgraph", "params"};
		const char *at[4];
		s_indexMembers(obj, keys, at, 4);
		if (!s_stringAt(at[0], obj.end, n->id, sizeof(n->id)) || !n->id[0]) {
			setErr(err, err_cap, "graph node missing id");
			return -1;
		}
		if (s_nodeFind(root, ir, n->id) >= 0) {
			setErr(err, err_cap, "duplicate graph node id %s", n->id);
			return -1;
		}
		if (!s_stringAt(at[1], obj.end, n->kind, sizeof(n->kind)) || !n->kind[0]) {
			setErr(err, err_cap, "graph node %s missing kind", n->id);
			return -1;
		}
		// Optional, so the result is ignored. The zeroed row leaves it "" when absent, and the
		// name is kept as text here.
		s_stringAt(at[2], obj.end, n->subgraph, sizeof(n->subgraph));
		n->opcode = weaponGraphOpcodeForKind(ir->asset_type, n->kind);
		if (n->opcode == WEAPON_GRAPH_OP_INVALID) {
			setErr(err, err_cap, "unsupported %s graph module %s", weaponGraphArchiveTypeName(ir->asset_type),
				n->kind);
			return -1;
		}
		if (compileParams(at[3], obj.end, ir, n, err, err_cap) != 0) {
			return -1;
		}
		// Indexed after all checks and before the count moves, since node_count is still this
		// node's index.
		s_nodeAdd(root, ir, ir->node_count);
		ir->node_count++;
	}
	if (ir->node_count == 0) {
		setErr(err, err_cap, "graph has no nodes");
		return -1;
	}
	return 0;
}

// Optional pass. An entry, if given, must name an existing node, which is why the nodes are
// compiled first.
static s32 compileSubgraphs(const graph_root &root, weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	json_span_t arr;
	if (!root.subgraphs || !jsonReadArray(root.subgraphs, root.end, &arr)) {
		return 0;
	}
	const char *cur = nullptr;
	json_span_t obj;
	while (jsonArrayNextObject(arr, &cur, &obj)) {
		if (ir->subgraph_count >= WEAPON_GRAPH_MAX_SUBGRAPHS) {
			setErr(err, err_cap, "too many graph subgraphs");
			return -1;
		}
		weapon_graph_ir_subgraph_t *s = &ir->subgraphs[ir->subgraph_count];
		memset(s, 0, sizeof(*s));
		if (!jsonObjectString(obj, "id", s->id, sizeof(s->id)) || !s->id[0]) {
			setErr(err, err_cap, "subgraph missing id");
			return -1;
		}
		if (graphSubgraphIndex(ir, s->id) >= 0) {
			setErr(err, err_cap, "duplicate subgraph %s", s->id);
			return -1;
		}
		// -1 stands for a subgraph without an entry; 0 would mean the first node.
		s->entry_node = -1;
		jsonObjectString(obj, "entry", s->entry, sizeof(s->entry));
		if (s->entry[0]) {
			s->entry_node = s_nodeFind(root, ir, s->entry);
			if (s->entry_node < 0) {
				setErr(err, err_cap, "subgraph %s references missing entry %s", s->id, s->entry);
				return -1;
			}
		}
		ir->subgraph_count++;
	}
	return 0;
}

// Turns the id pairs into node indices: with nodes a, b, c in that order, {"from":"a","to":"c"} is
// stored as 0 -> 2. An edge from a node to itself passes here and is caught by the cycle check.
static s32 compileEdges(const graph_root &root, weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	json_span_t arr;
	if (!root.edges || !jsonReadArray(root.edges, root.end, &arr)) {
		return 0;
	}
	const char *cur = nullptr;
	json_span_t obj;
	while (jsonArrayNextObject(arr, &cur, &obj)) {
		if (ir->edge_count >= WEAPON_GRAPH_MAX_EDGES) {
			setErr(err, err_cap, "too many graph edges");
			return -1;
		}
		char from[64] = "", to[64] = "";
		if (!jsonObjectString(obj, "from", from, sizeof(from)) || !jsonObjectString(obj, "to", to, sizeof(to))) {
			setErr(err, err_cap, "edge missing from/to");
			return -1;
		}
		s32 a = s_nodeFind(root, ir, from), b = s_nodeFind(root, ir, to);
		if (a < 0 || b < 0) {
			setErr(err, err_cap, "edge references missing node %s -> %s", from, to);
			return -1;
		}
		ir->edges[ir->edge_count].from = a;
		ir->edges[ir->edge_count].to = b;
		ir->edge_count++;
	}
	return 0;
}

// Depth-first walk from node n that returns true as soon as an edge leads back to a node on the
// current path. finished marks nodes whose followers are all known to be free of cycles. Recursion
// goes no deeper than the number of nodes, because nodes on the path are not entered again.
static bool s_visit(const weapon_graph_ir_t *ir, s32 n, bool *onPath, bool *finished)
{
	onPath[n] = true;
	for (s32 e = 0; e < ir->edge_count; e++) {
		if (ir->edges[e].from != n) {
			continue;
		}
		s32 to = ir->edges[e].to;
		if (onPath[to]) {
			return true;
		}
		if (!finished[to] && s_visit(ir, to, onPath, finished)) {
			return true;
		}
	}
	// Leaving the path matters for shared targets. With a->b, a->c, b->d and c->d, node d is
	// reached twice, but the second time it is finished and off the path, so this is no cycle.
	onPath[n] = false;
	finished[n] = true;
	return false;
}

static bool graphHasCycle(const weapon_graph_ir_t *ir)
{
	bool onPath[WEAPON_GRAPH_MAX_NODES] = {};
	bool finished[WEAPON_GRAPH_MAX_NODES] = {};
	// A graph may consist of separate parts, so the walk is started from each node not yet
	// finished. The arrays are shared between the walks, and no node is explored twice.
	for (s32 i = 0; i < ir->node_count; i++) {
		if (!finished[i] && s_visit(ir, i, onPath, finished)) {
			return true;
		}
	}
	return false;
}

// Binds outward names to node indices. A reference to a node that does not exist ends the compile,
// so a stored export has a valid index.
static s32 compileExports(const graph_root &root, weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	json_span_t arr;
	if (!root.exports || !jsonReadArray(root.exports, root.end, &arr)) {
		return 0;
	}
	const char *cur = nullptr;
	json_span_t obj;
	while (jsonArrayNextObject(arr, &cur, &obj)) {
		if (ir->export_count >= WEAPON_GRAPH_MAX_EXPORTS) {
			setErr(err, err_cap, "too many graph exports");
			return -1;
		}
		weapon_graph_ir_export_t *x = &ir->exports[ir->export_count];
		memset(x, 0, sizeof(*x));
		char node[64] = "";
		if (!jsonObjectString(obj, "name", x->name, sizeof(x->name)) ||
				!jsonObjectString(obj, "node", node, sizeof(node))) {
			setErr(err, err_cap, "export missing name/node");
			return -1;
		}
		x->node = s_nodeFind(root, ir, node);
		if (x->node < 0) {
			setErr(err, err_cap, "export %s references missing node %s", x->name, node);
			return -1;
		}
		ir->export_count++;
	}
	return 0;
}

// [SECTION] digest

static void s_hashText(sha256_ctx *c, const char *t)
{
	// The terminating NUL is hashed as well and separates neighbours: "ab","c" and "a","bc" give
	// different input.
	sha256Update(c, t, strlen(t) + 1);
}

// Feeds the number as four bytes, lowest first, so the digest is the same on hosts of either byte
// order.
static void s_hashNum(sha256_ctx *c, s32 v)
{
	u32 u = (u32)v;
	u8 b[4] = {(u8)u, (u8)(u >> 8), (u8)(u >> 16), (u8)(u >> 24)};
	sha256Update(c, b, 4);
}

// Hashes the compiled content in a fixed order, with a count before each list so that entries
// cannot slide from one list into the next. Changing the order, adding a field or renumbering
// opcodes changes the digests of existing graphs. The source digest is left out, so a document
// with different spacing between members keeps its IR digest.
void weapongraph::finalizeIrDigest(weapon_graph_ir_t *ir)
{
	sha256_ctx c;
	sha256Init(&c);
	s_hashText(&c, "qv.weapon_graph.ir.v1");
	s_hashNum(&c, (s32)ir->asset_type);
	s_hashText(&c, ir->schema);
	s_hashText(&c, ir->asset_id);
	s_hashText(&c, ir->graph_id);
	s_hashNum(&c, ir->context_count);
	for (s32 i = 0; i < ir->context_count; i++) {
		const weapon_graph_ir_context_t &x = ir->contexts[i];
		s_hashText(&c, x.name);
		s_hashText(&c, x.scope);
		s_hashText(&c, x.source);
		s_hashText(&c, x.type);
		s_hashText(&c, x.lifetime);
	}
	s_hashNum(&c, ir->node_count);
	for (s32 i = 0; i < ir->node_count; i++) {
		const weapon_graph_ir_node_t &n = ir->nodes[i];
		s_hashText(&c, n.id);
		s_hashText(&c, n.kind);
		s_hashText(&c, n.subgraph);
		s_hashNum(&c, (s32)n.opcode);
		s_hashNum(&c, n.param_count);
		for (s32 k = 0; k < n.param_count; k++) {
			const weapon_graph_ir_param_t &p = ir->params[n.param_start + k];
			s_hashText(&c, p.key);
			// The type keeps the text "1" apart from the number 1, whose value texts are equal.
			s_hashNum(&c, (s32)p.type);
			s_hashText(&c, p.value);
		}
	}
	s_hashNum(&c, ir->edge_count);
	for (s32 i = 0; i < ir->edge_count; i++) {
		// Edges are hashed as node indices, so the order in which nodes and edges are written does
		// count, unlike that of params.
		s_hashNum(&c, ir->edges[i].from);
		s_hashNum(&c, ir->edges[i].to);
	}
	s_hashNum(&c, ir->export_count);
	for (s32 i = 0; i < ir->export_count; i++) {
		s_hashText(&c, ir->exports[i].name);
		s_hashNum(&c, ir->exports[i].node);
	}
	s_hashNum(&c, ir->subgraph_count);
	for (s32 i = 0; i < ir->subgraph_count; i++) {
		s_hashText(&c, ir->subgraphs[i].id);
		s_hashText(&c, ir->subgraphs[i].entry);
		s_hashNum(&c, ir->subgraphs[i].entry_node);
	}
	u8 digest[32];
	sha256Final(&c, digest);
	sha256ToHex(digest, ir->ir_sha256);
}

// [SECTION] entry points

s32 weaponGraphCompileJson(asset_type_e graph_type, const char *json, u32 json_size, weapon_graph_ir_t *out,
	char *err, u32 err_cap)
{
	// Cleared first, so after a success the caller finds an empty reason instead of an old one.
	if (err && err_cap) {
		err[0] = '\0';
	}
	const char *schema = weaponGraphSchemaForType(graph_type);
	if (!schema) {
		setErr(err, err_cap, "unsupported graph asset type %d", (int)graph_type);
		return -1;
	}
	if (!json || !json_size || !out) {
		setErr(err, err_cap, "compile called with empty graph input");
		return -1;
	}
	// The text needs no terminating NUL: the scanner stops at end, and numbers are copied into a
	// terminated buffer before strtod sees them.
	const char *end = json + json_size;
	json_span_t root;
	if (!jsonReadObject(json, end, &root)) {
		setErr(err, err_cap, "graph root must be a JSON object");
		return -1;
	}
	// Up to here out is untouched. Any later failure leaves it partly filled, so its content
	// counts only when 0 is returned. The passes rely on the zeroed counts.
	memset(out, 0, sizeof(*out));
	out->asset_type = graph_type;

	graph_root index;
	s_indexRoot(root, &index);
	char text[128] = "";
	s32 schemaOk = s_rootString(index, index.schema, text, sizeof(text));
	if (schemaOk && strcmp(text, schema) == 0) {
		copyStr(out->schema, sizeof(out->schema), text);
	} else if (schemaOk && graph_type == ASSET_EFFECT && strcmp(text, "qv2.effect.graph.v1") == 0) {
		// exchange returns the old value, so among several threads exactly one sees false and logs
		// the note.
		if (!s_warned_legacy_effect_schema.exchange(true)) {
			sysLogPrintf(LOG_WARNING,
				"EFFECTGRAPH.PARSE: schema 'qv2.effect.graph.v1' is deprecated; use 'qv.effect_graph.v1'");
		}
		// The schema is stored as written and is part of the IR digest, so the same effect under
		// the old and the new schema text has two different digests.
		copyStr(out->schema, sizeof(out->schema), text);
	} else {
		setErr(err, err_cap, "graph schema must be %s", schema);
		return -1;
	}

	// For effects catalog_id steps in only when the asset_id key is absent altogether; an asset_id
	// that is present but empty does not bring it in.
	if (index.asset_id) {
		s_rootString(index, index.asset_id, out->asset_id, sizeof(out->asset_id));
	} else if (graph_type == ASSET_EFFECT) {
		s_rootString(index, index.catalog_id, out->asset_id, sizeof(out->asset_id));
	}
	s_rootString(index, index.graph_id, out->graph_id, sizeof(out->graph_id));
	// Effects may omit graph_id and get a fixed name. For the other types it is required.
	if (!out->graph_id[0]) {
		if (graph_type != ASSET_EFFECT) {
			setErr(err, err_cap, "graph missing graph_id");
			return -1;
		}
		copyStr(out->graph_id, sizeof(out->graph_id), "effect_graph");
	}
	if (out->asset_id[0] && !catalogRefLooksValid(out->asset_id)) {
		setErr(err, err_cap, "asset_id must be a catalog id, got %s", out->asset_id);
		return -1;
	}
	u8 digest[32];
	// Covers the input bytes exactly as given, blanks included, so reformatting the document
	// changes this digest.
	sha256Hash(json, json_size, digest);
	sha256ToHex(digest, out->source_sha256);

	// The order is binding: nodes fill the id index that subgraphs and edges look up. || stops at
	// the first pass that fails, so err keeps that pass's reason.
	if (compileSharedContexts(index, out, err, err_cap) != 0 || compileNodes(index, out, err, err_cap) != 0 ||
			compileSubgraphs(index, out, err, err_cap) != 0 || compileEdges(index, out, err, err_cap) != 0) {
		return -1;
	}
	if (graphHasCycle(out)) {
		setErr(err, err_cap, "graph contains a cycle");
		return -1;
	}
	if (compileExports(index, out, err, err_cap) != 0) {
		return -1;
	}
	// An id from the document wins over the thread's fallback. This has to happen before the
	// digest, which hashes asset_id.
	if (!out->asset_id[0] && s_compile_fallback_id) {
		copyStr(out->asset_id, sizeof(out->asset_id), s_compile_fallback_id);
	}
	finalizeIrDigest(out);
	return 0;
}

// Runs a full compile into a temporary IR and keeps just the verdict and reason. The calling
// thread's variables and fallback id apply as in a normal compile, so the result can differ with
// the installed table.
s32 weaponGraphValidateJson(asset_type_e graph_type, const char *json, u32 json_size, char *err, u32 err_cap)
{
	// Taken from the heap because the IR holds all its fixed-size arrays inline. It needs no
	// clearing here, as the compile zeroes it before the passes run.
	weapon_graph_ir_t *scratch = (weapon_graph_ir_t *)malloc(sizeof(weapon_graph_ir_t));
	if (!scratch) {
		setErr(err, err_cap, "out of memory validating graph");
		return -1;
	}
	s32 rc = weaponGraphCompileJson(graph_type, json, json_size, scratch, err, err_cap);
	free(scratch);
	return rc;
}
