#ifndef QV_WEAPON_GRAPH_INTERNAL_H
#define QV_WEAPON_GRAPH_INTERNAL_H
/*
 * Shared by the graph compiler, the sources/tunables parser and the
 * parameter readers: the in-place JSON scanner, error texts and the scalar
 * typing rule. Spans never reach past the end of the text they were cut
 * from; unbalanced brackets end an iteration instead of reading on.
 */
#include <stdarg.h>
#include <cstdlib>
#include <memory>
#include <vector>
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

/* A nested payload's bytes, owned (free()). */
using kept_bytes_t = std::unique_ptr<void, void (*)(void *)>;
struct kept_payload_t {
	kept_bytes_t bytes;
	u32 size;
};
/*
 * weaponGraphArchiveScanNestedPayloadsBytes that also keeps each listed
 * payload's bytes (kept[i] belongs to out->payloads[i]), so a caller that
 * goes on to read the payloads need not extract them again.
 */
s32 scanNestedPayloadsKeep(const void *archive_bytes, u32 archive_size, const char *label, const char *parent_id,
	weapon_graph_archive_inventory_t *out, std::vector<kept_payload_t> *kept, char *err, u32 err_cap);

/*
 * While a scope is alive on this thread, a graph compiled without an id of
 * its own takes this one just before its digest: what its caller would copy
 * in and digest again afterwards, digested once. An empty id sets nothing.
 */
class compile_fallback_id_scope {
public:
	explicit compile_fallback_id_scope(const char *id);
	~compile_fallback_id_scope();
	compile_fallback_id_scope(const compile_fallback_id_scope &) = delete;
	compile_fallback_id_scope &operator=(const compile_fallback_id_scope &) = delete;

private:
	const char *m_prev;
};

/*
 * Holds one archive's bytes for this thread while a caller makes several
 * path-based reads of it: the readers by path take them from here instead
 * of reading the file again. No bytes (unreadable, over the cap) leave the
 * readers on their own paths. Scopes nest; each is undone when it ends.
 */
class held_archive_scope {
public:
	explicit held_archive_scope(const char *archive_path);
	~held_archive_scope();
	held_archive_scope(const held_archive_scope &) = delete;
	held_archive_scope &operator=(const held_archive_scope &) = delete;
	const void *bytes() const { return m_bytes; }
	u32 size() const { return m_size; }

private:
	friend const void *heldArchiveBytes(const char *archive_path, u32 *out_size);
	const char *m_path = nullptr;
	void *m_bytes = nullptr;
	u32 m_size = 0;
	const held_archive_scope *m_prev = nullptr;
};
/* The bytes a scope on this thread holds for that path, or null. */
const void *heldArchiveBytes(const char *archive_path, u32 *out_size);

} // namespace weapongraph

using namespace weapongraph;

#endif
