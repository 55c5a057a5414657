#ifndef QV_WEAPON_GRAPH_INTERNAL_H
#define QV_WEAPON_GRAPH_INTERNAL_H
/*
 * Shared by the graph compiler, the sources/tunables parser and the
 * parameter readers: the in-place JSON scanner, error texts and the scalar
 * typing rule. Spans never reach past the end of the text they were cut
 * from; unbalanced brackets end an iteration instead of reading on.
 */
#include <stdarg.h>
#include "weapon_graph_archive.h"
#include "weapon_graph_runtime.h"

/* Kept in a namespace of their own: other readers have scanners and helpers of the same names. */
namespace weapongraph {

struct json_span_t {
	const char *start;
	const char *end; /* exclusive */
};

void setErr(char *err, u32 err_cap, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void copyStr(char *dst, u32 cap, const char *src);

const char *jsonSkipWs(const char *p, const char *end);
const char *jsonSkipString(const char *p, const char *end);
const char *jsonFindMatching(const char *p, const char *end, char open, char close);
const char *jsonValueEnd(const char *p, const char *end);
s32 jsonReadObject(const char *value, const char *end, json_span_t *out);
s32 jsonReadArray(const char *value, const char *end, json_span_t *out);
s32 jsonArrayNextObject(json_span_t array, const char **cursor, json_span_t *out);
s32 jsonObjectNextMember(json_span_t object, const char **cursor, char *key, u32 key_cap, json_span_t *value,
	char *type);
const char *jsonFindKeyInObject(json_span_t object, const char *key);
s32 jsonObjectString(json_span_t object, const char *key, char *out, u32 out_len);
s32 readJsonStringSpan(json_span_t span, char *out, u32 out_len);
s32 jsonObjectArray(json_span_t object, const char *key, json_span_t *out);
s32 jsonObjectObject(json_span_t object, const char *key, json_span_t *out);
s32 spanHasJsonContent(json_span_t span);
void trimRawValue(json_span_t span, char *out, u32 out_len);
/* The value span of a member found by jsonFindKeyInObject (position after ':'). */
json_span_t jsonValueSpanAt(const char *afterColon, const char *end);

/*
 * Types a scalar (string, true/false, null, number) the way graph
 * parameters are typed. Returns 0 on success; -1 for an unterminated
 * string, -2 for no number (non-finite numbers included).
 */
s32 weaponGraphTypeScalar(json_span_t value, weapon_graph_param_type_e *type, s32 *i_value, f32 *f_value,
	s32 *b_value, char *text, u32 text_cap);
/* Parses a double in the C locale; 1 with the characters read in *endp. */
s32 weaponGraphStrtod(const char *text, double *out, const char **endp);
s32 weaponGraphClampS32(double v, s32 *out);

// Rules shared by the compiler, the tunables and the archive reader.
s32 keyNeedsUnit(const char *key);
s32 keyHasUnit(const char *key);
s32 catalogRefLooksValid(const char *value);
bool paramIsCatalogRefKey(const char *key);
s32 graphNodeIndex(const weapon_graph_ir_t *ir, const char *id);
s32 graphContextIndex(const weapon_graph_ir_t *ir, const char *name);
s32 graphSubgraphIndex(const weapon_graph_ir_t *ir, const char *id);
/* Recomputes ir_sha256; whoever changes asset_id in an IR calls it. */
void finalizeIrDigest(weapon_graph_ir_t *ir);
/* Slug of a text into out (lower-case letters, digits, single '_'); 0 when empty. */
s32 sanitizeSlug(const char *text, char *out, u32 out_cap);
/* Both ids hold ':' after a non-empty namespace, and the namespaces are equal. */
s32 sameNamespace(const char *a, const char *b);
s32 readDescriptorFromText(const char *label, const char *text, u32 text_size, asset_type_e expected_type,
	weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap);

} // namespace weapongraph

using namespace weapongraph;

#endif
