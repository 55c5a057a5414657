/*
 * The glTF and GLB mesh reader of the mod asset compiler.
 *
 * A source carries its binary data inside itself: glTF text as a base64
 * data URI in its first buffer, GLB in its BIN chunk. External buffer files
 * are never read. Every mesh and primitive of the document is merged into
 * one obj_mesh: positions (VEC3 floats), optional "_QV_ROOM" per-vertex
 * rooms, and indexed or sequential triangles. Scenes, node transforms,
 * materials, normals and texcoords are not read.
 *
 * Bounds: every offset, length, stride and count read from the document is
 * checked in 64-bit arithmetic against the view and the binary data before
 * a byte is touched, and only buffer 0 is ever read.
 *
 * [SECTION] JSON scanner
 * [SECTION] base64 and data URIs
 * [SECTION] views and accessors
 * [SECTION] geometry
 * [SECTION] text glTF and GLB
 */
#include "modasset_gltf.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>

#include "modasset_mesh.h"

// [SECTION] JSON scanner

namespace {

bool s_ws(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

s32 jsonSkipWs(const char *json, json_span span, s32 pos)
{
	while (pos < span.end && s_ws(json[pos])) {
		pos++;
	}
	return pos;
}

s32 jsonSkipString(const char *json, json_span span, s32 pos)
{
	pos++; /* the opening quote */
	while (pos < span.end) {
		if (json[pos] == '\\') {
			pos += 2;
			continue;
		}
		if (json[pos] == '"') {
			return pos + 1;
		}
		pos++;
	}
	return span.end;
}

s32 jsonFindMatching(const char *json, json_span span, s32 pos)
{
	if (pos < span.start || pos >= span.end || (json[pos] != '{' && json[pos] != '[')) {
		return -1;
	}
	const char open = json[pos];
	const char close = open == '{' ? '}' : ']';
	s32 depth = 0;
	while (pos < span.end) {
		const char c = json[pos];
		if (c == '"') {
			pos = jsonSkipString(json, span, pos);
			continue;
		}
		if (c == open) {
			depth++;
		} else if (c == close && --depth == 0) {
			return pos;
		}
		pos++;
	}
	return -1;
}

s32 jsonValueEnd(const char *json, json_span span, s32 pos)
{
	if (pos >= span.end) {
		return span.end;
	}
	if (json[pos] == '"') {
		return jsonSkipString(json, span, pos);
	}
	if (json[pos] == '{' || json[pos] == '[') {
		const s32 m = jsonFindMatching(json, span, pos);
		return m < 0 ? span.end : m + 1;
	}
	while (pos < span.end && json[pos] != ',' && json[pos] != ']' && json[pos] != '}') {
		pos++;
	}
	return pos;
}

s32 jsonFindKeyInSpan(const char *json, json_span span, const char *key)
{
	if (!json || !key || span.start < 0 || span.end < span.start) {
		return -1;
	}
	const size_t keyLen = strlen(key);
	s32 pos = span.start;
	while (pos < span.end) {
		if (json[pos] != '"') {
			pos++;
			continue;
		}
		const s32 content = pos + 1;
		const s32 after = jsonSkipString(json, span, pos);
		const s32 contentEnd = after - 1; /* the closing quote, when there is one */
		if (after <= span.end && json[after - 1] == '"' && after - 1 >= content &&
			(size_t)(contentEnd - content) == keyLen && memcmp(json + content, key, keyLen) == 0) {
			const s32 colon = jsonSkipWs(json, span, after);
			if (colon < span.end && json[colon] == ':') {
				return colon + 1;
			}
		}
		pos = after;
	}
	return -1;
}

namespace {

s32 s_readBracketed(const char *json, json_span span, s32 pos, char open, json_span *out)
{
	if (pos < 0) {
		return 0;
	}
	pos = jsonSkipWs(json, span, pos);
	if (pos >= span.end || json[pos] != open) {
		return 0;
	}
	const s32 m = jsonFindMatching(json, span, pos);
	if (m < 0) {
		return 0;
	}
	if (out) {
		*out = { pos + 1, m };
	}
	return 1;
}

/* The decimal integer at pos, as a 64-bit value; digits after it are ignored. */
bool s_intAt(const char *json, json_span span, s32 pos, s64 *out)
{
	pos = jsonSkipWs(json, span, pos);
	if (pos < span.end && json[pos] == '+') {
		pos++;
		if (pos < span.end && json[pos] == '-') {
			return false;
		}
	}
	return std::from_chars(json + pos, json + span.end, *out, 10).ec == std::errc();
}

} // namespace

s32 jsonReadObjectValue(const char *json, json_span span, s32 pos, json_span *out)
{
	return s_readBracketed(json, span, pos, '{', out);
}

s32 jsonReadArrayValue(const char *json, json_span span, s32 pos, json_span *out)
{
	return s_readBracketed(json, span, pos, '[', out);
}

s32 jsonObjectObject(const char *json, json_span span, const char *key, json_span *out)
{
	return jsonReadObjectValue(json, span, jsonFindKeyInSpan(json, span, key), out);
}

s32 jsonObjectArray(const char *json, json_span span, const char *key, json_span *out)
{
	return jsonReadArrayValue(json, span, jsonFindKeyInSpan(json, span, key), out);
}

namespace {

/* The string value at the key: its raw start and the closing quote; false when not a closed string. */
bool s_stringValue(const char *json, json_span span, const char *key, s32 *start, s32 *close)
{
	s32 pos = jsonFindKeyInSpan(json, span, key);
	if (pos < 0) {
		return false;
	}
	pos = jsonSkipWs(json, span, pos);
	if (pos >= span.end || json[pos] != '"') {
		return false;
	}
	const s32 after = jsonSkipString(json, span, pos);
	if (after > span.end || json[after - 1] != '"' || after - 1 == pos) {
		return false;
	}
	/* an escaped quote at the span's end is not a closing quote */
	if (after == span.end && after - 2 > pos && json[after - 2] == '\\') {
		return false;
	}
	*start = pos + 1;
	*close = after - 1;
	return true;
}

size_t s_unescapeCopy(const char *src, s32 n, char *dst, size_t cap)
{
	size_t o = 0;
	for (s32 i = 0; i < n && o < cap; i++) {
		if (src[i] == '\\' && i + 1 < n) {
			i++;
		}
		dst[o++] = src[i];
	}
	return o;
}

} // namespace

s32 jsonObjectString(const char *json, json_span span, const char *key, char *out, size_t outSize)
{
	s32 start, close;
	if (!out || !outSize || !s_stringValue(json, span, key, &start, &close)) {
		return 0;
	}
	const size_t n = s_unescapeCopy(json + start, close - start, out, outSize - 1);
	out[n] = '\0';
	return 1;
}

char *jsonObjectStringAlloc(const char *json, json_span span, const char *key)
{
	s32 start, close;
	if (!s_stringValue(json, span, key, &start, &close)) {
		return nullptr;
	}
	char *out = (char *)malloc((size_t)(close - start) + 1);
	if (!out) {
		return nullptr;
	}
	out[s_unescapeCopy(json + start, close - start, out, (size_t)(close - start))] = '\0';
	return out;
}

s32 jsonObjectInt(const char *json, json_span span, const char *key, s32 *out)
{
	const s32 pos = jsonFindKeyInSpan(json, span, key);
	s64 v;
	if (pos < 0 || !s_intAt(json, span, pos, &v) || v < INT32_MIN || v > INT32_MAX) {
		return 0;
	}
	*out = (s32)v;
	return 1;
}

s32 jsonObjectFloat(const char *json, json_span span, const char *key, f32 *out)
{
	s32 pos = jsonFindKeyInSpan(json, span, key);
	if (pos < 0) {
		return 0;
	}
	pos = jsonSkipWs(json, span, pos);
	if (pos < span.end && json[pos] == '+') {
		pos++;
	}
	float v;
	if (std::from_chars(json + pos, json + span.end, v, std::chars_format::general).ec != std::errc()) {
		return 0;
	}
	*out = v;
	return 1;
}

s32 jsonObjectBool(const char *json, json_span span, const char *key, s32 *out)
{
	s32 pos = jsonFindKeyInSpan(json, span, key);
	if (pos < 0) {
		return 0;
	}
	pos = jsonSkipWs(json, span, pos);
	if (span.end - pos >= 4 && memcmp(json + pos, "true", 4) == 0) {
		*out = 1;
		return 1;
	}
	if (span.end - pos >= 5 && memcmp(json + pos, "false", 5) == 0) {
		*out = 0;
		return 1;
	}
	return 0;
}

s32 jsonArrayNextObject(const char *json, json_span array, s32 *cursor, json_span *out)
{
	s32 pos = *cursor < array.start ? array.start : *cursor;
	while (pos < array.end) {
		const char c = json[pos];
		if (s_ws(c) || c == ',') {
			pos++;
			continue;
		}
		if (c == '{') {
			const s32 m = jsonFindMatching(json, array, pos);
			if (m < 0) {
				*cursor = array.end;
				return 0;
			}
			*out = { pos + 1, m };
			*cursor = m + 1;
			return 1;
		}
		const s32 next = jsonValueEnd(json, array, pos);
		pos = next > pos ? next : pos + 1;
	}
	*cursor = array.end;
	return 0;
}

s32 jsonArrayObjectCount(const char *json, json_span array)
{
	s32 cursor = array.start, n = 0;
	json_span obj;
	while (jsonArrayNextObject(json, array, &cursor, &obj)) {
		n++;
	}
	return n;
}

s32 jsonArrayNextInt(const char *json, json_span array, s32 *cursor, s32 *out)
{
	s32 pos = *cursor < array.start ? array.start : *cursor;
	while (pos < array.end && (s_ws(json[pos]) || json[pos] == ',')) {
		pos++;
	}
	s64 v;
	if (pos >= array.end || !s_intAt(json, array, pos, &v) || v < INT32_MIN || v > INT32_MAX) {
		*cursor = array.end;
		return 0;
	}
	*out = (s32)v;
	*cursor = jsonValueEnd(json, array, pos);
	return 1;
}

// [SECTION] base64 and data URIs

u8 *base64DecodeAlloc(const char *text, size_t len, size_t *outSize)
{
	if (outSize) {
		*outSize = 0;
	}
	if (!text) {
		return nullptr;
	}
	u8 *out = (u8 *)malloc(len / 4 * 3 + 3);
	if (!out) {
		return nullptr;
	}
	size_t n = 0;
	u32 acc = 0;
	s32 bits = 0;
	for (size_t i = 0; i < len; i++) {
		const char c = text[i];
		s32 v;
		if (c >= 'A' && c <= 'Z') {
			v = c - 'A';
		} else if (c >= 'a' && c <= 'z') {
			v = c - 'a' + 26;
		} else if (c >= '0' && c <= '9') {
			v = c - '0' + 52;
		} else if (c == '+') {
			v = 62;
		} else if (c == '/') {
			v = 63;
		} else if (c == '=') {
			break;
		} else if (s_ws(c)) {
			continue;
		} else {
			free(out);
			return nullptr;
		}
		acc = (acc << 6) | (u32)v;
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			out[n++] = (u8)(acc >> bits);
		}
	}
	if (outSize) {
		*outSize = n;
	}
	return out;
}

u8 *decodeGltfDataUri(const char *uri, size_t *outSize)
{
	if (outSize) {
		*outSize = 0;
	}
	if (!uri || strncmp(uri, "data:", 5) != 0) {
		return nullptr;
	}
	const char *comma = strchr(uri, ',');
	if (!comma) {
		return nullptr;
	}
	const char *b64 = strstr(uri, ";base64");
	if (!b64 || b64 + 7 > comma) {
		return nullptr;
	}
	return base64DecodeAlloc(comma + 1, strlen(comma + 1), outSize);
}

// [SECTION] views and accessors

s32 gltfComponentSize(s32 componentType)
{
	switch (componentType) {
	case 5120:
	case 5121:
		return 1;
	case 5122:
	case 5123:
		return 2;
	case 5125:
	case 5126:
		return 4;
	default:
		return 0;
	}
}

s32 gltfTypeComponentCount(const char *type)
{
	if (!type) {
		return 0;
	}
	if (strcmp(type, "SCALAR") == 0) {
		return 1;
	}
	if (strcmp(type, "VEC2") == 0) {
		return 2;
	}
	if (strcmp(type, "VEC3") == 0) {
		return 3;
	}
	if (strcmp(type, "VEC4") == 0) {
		return 4;
	}
	return 0;
}

s32 gltfAccessorData(const gltf_accessor *acc, const gltf_buffer_view *views, s32 viewCount, const u8 *bin,
	size_t binSize, const u8 **outData, u32 *outStride, u32 *outElementSize)
{
	if (!acc || !views || !bin || acc->buffer_view < 0 || acc->buffer_view >= viewCount || acc->count < 1) {
		return 0;
	}
	const gltf_buffer_view &view = views[acc->buffer_view];
	if (view.buffer != 0) {
		return 0;
	}
	const u64 comp = (u64)gltfComponentSize(acc->component_type);
	const u64 count = (u64)gltfTypeComponentCount(acc->type);
	if (!comp || !count) {
		return 0;
	}
	const u64 element = comp * count;
	const u64 stride = view.byte_stride ? view.byte_stride : element;
	if (stride < element) {
		return 0;
	}
	const u64 size = binSize;
	if (view.byte_offset > size || view.byte_length > size || (u64)view.byte_offset + view.byte_length > size) {
		return 0;
	}
	if ((u64)acc->byte_offset + stride * ((u64)acc->count - 1) + element > view.byte_length) {
		return 0;
	}
	if ((u64)view.byte_offset + acc->byte_offset + element > size) {
		return 0;
	}
	*outData = bin + view.byte_offset + acc->byte_offset;
	*outStride = (u32)stride;
	*outElementSize = (u32)element;
	return 1;
}

namespace {

struct GltfParsed {
	gltf_buffer_view *views = nullptr;
	s32 viewCount = 0;
	gltf_accessor *accessors = nullptr;
	s32 accessorCount = 0;
	~GltfParsed()
	{
		free(views);
		free(accessors);
	}
};

template <typename T>
bool s_append(T **array, s32 *count, const T &value)
{
	T *grown = (T *)realloc(*array, ((size_t)*count + 1) * sizeof(T));
	if (!grown) {
		return false;
	}
	*array = grown;
	grown[(*count)++] = value;
	return true;
}

bool s_parseViews(const char *json, json_span doc, GltfParsed &p)
{
	json_span array;
	if (!jsonObjectArray(json, doc, "bufferViews", &array)) {
		return false;
	}
	s32 cursor = array.start;
	json_span obj;
	while (jsonArrayNextObject(json, array, &cursor, &obj)) {
		gltf_buffer_view v = {};
		s32 n;
		if (jsonObjectInt(json, obj, "buffer", &n)) {
			v.buffer = n;
		}
		if (jsonObjectInt(json, obj, "byteOffset", &n) && n > 0) {
			v.byte_offset = (u32)n;
		}
		if (!jsonObjectInt(json, obj, "byteLength", &n) || n < 1) {
			return false;
		}
		v.byte_length = (u32)n;
		if (jsonObjectInt(json, obj, "byteStride", &n) && n > 0) {
			v.byte_stride = (u32)n;
		}
		if (!s_append(&p.views, &p.viewCount, v)) {
			return false;
		}
	}
	return p.viewCount > 0;
}

bool s_parseAccessors(const char *json, json_span doc, GltfParsed &p)
{
	json_span array;
	if (!jsonObjectArray(json, doc, "accessors", &array)) {
		return false;
	}
	s32 cursor = array.start;
	json_span obj;
	while (jsonArrayNextObject(json, array, &cursor, &obj)) {
		gltf_accessor a = {};
		s32 n;
		if (!jsonObjectInt(json, obj, "bufferView", &a.buffer_view) ||
			!jsonObjectInt(json, obj, "componentType", &a.component_type) ||
			!jsonObjectInt(json, obj, "count", &a.count) || a.count < 1 ||
			!jsonObjectString(json, obj, "type", a.type, sizeof(a.type))) {
			return false;
		}
		if (jsonObjectInt(json, obj, "byteOffset", &n) && n > 0) {
			a.byte_offset = (u32)n;
		}
		if (!s_append(&p.accessors, &p.accessorCount, a)) {
			return false;
		}
	}
	return p.accessorCount > 0;
}

} // namespace

s32 parseGltfBufferViews(const char *json, json_span doc, gltf_buffer_view **outViews, s32 *outCount)
{
	GltfParsed p;
	*outViews = nullptr;
	*outCount = 0;
	if (!s_parseViews(json, doc, p)) {
		return 0;
	}
	*outViews = p.views;
	*outCount = p.viewCount;
	p.views = nullptr;
	return 1;
}

s32 parseGltfAccessors(const char *json, json_span doc, gltf_accessor **outAccessors, s32 *outCount)
{
	GltfParsed p;
	*outAccessors = nullptr;
	*outCount = 0;
	if (!s_parseAccessors(json, doc, p)) {
		return 0;
	}
	*outAccessors = p.accessors;
	*outCount = p.accessorCount;
	p.accessors = nullptr;
	return 1;
}

namespace {

u32 s_le32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

f32 s_leFloat(const u8 *p)
{
	const u32 bits = s_le32(p);
	f32 f;
	memcpy(&f, &bits, 4);
	return f;
}

bool s_readIndex(s32 componentType, const u8 *p, u32 *out)
{
	switch (componentType) {
	case 5121:
		*out = p[0];
		return true;
	case 5123:
		*out = (u32)p[0] | (u32)p[1] << 8;
		return true;
	case 5125:
		*out = s_le32(p);
		return true;
	default:
		return false;
	}
}

} // namespace

// [SECTION] geometry

namespace {

struct GeometryRead {
	const char *json;
	const u8 *bin;
	size_t binSize;
	GltfParsed parsed;
	obj_mesh *mesh;
};

const char *s_accessorAt(GeometryRead &g, json_span attrs, const char *key, bool *present, const gltf_accessor **out)
{
	s32 index;
	*present = jsonObjectInt(g.json, attrs, key, &index) != 0;
	if (!*present) {
		return nullptr;
	}
	if (index < 0 || index >= g.parsed.accessorCount) {
		return "range";
	}
	*out = &g.parsed.accessors[index];
	return nullptr;
}

const char *s_appendPositions(GeometryRead &g, const gltf_accessor *acc)
{
	if (acc->component_type != 5126 || strcmp(acc->type, "VEC3") != 0) {
		return "gltf_position_accessor_must_be_float_vec3";
	}
	const u8 *data;
	u32 stride, element;
	if (!gltfAccessorData(acc, g.parsed.views, g.parsed.viewCount, g.bin, g.binSize, &data, &stride, &element)) {
		return "gltf_position_accessor_out_of_bounds";
	}
	if (!objMeshGrowVertices(g.mesh, acc->count)) {
		return "vertex_alloc_failed";
	}
	for (s32 i = 0; i < acc->count; i++, data += stride) {
		objMeshAddVertex(g.mesh, s_leFloat(data), s_leFloat(data + 4), s_leFloat(data + 8), 0);
	}
	return nullptr;
}

const char *s_applyRoomTags(GeometryRead &g, const gltf_accessor *acc, s32 base, s32 count)
{
	const s32 ct = acc->component_type;
	if (strcmp(acc->type, "SCALAR") != 0 || (ct != 5121 && ct != 5123 && ct != 5125 && ct != 5126)) {
		return "gltf_room_accessor_must_be_scalar";
	}
	if (acc->count != count) {
		return "gltf_room_accessor_count_mismatch";
	}
	const u8 *data;
	u32 stride, element;
	if (!gltfAccessorData(acc, g.parsed.views, g.parsed.viewCount, g.bin, g.binSize, &data, &stride, &element)) {
		return "gltf_room_accessor_out_of_bounds";
	}
	for (s32 i = 0; i < count; i++, data += stride) {
		s32 room;
		if (ct == 5126) {
			const f32 f = s_leFloat(data);
			if (!(f >= 0.0f && f <= (f32)MODASSET_ROOM_MAX)) {
				return "gltf_room_value_out_of_range";
			}
			room = (s32)(f + 0.5f);
		} else {
			u32 v;
			if (!s_readIndex(ct, data, &v)) {
				return "gltf_room_decode_failed";
			}
			if (v > MODASSET_ROOM_MAX) {
				return "gltf_room_value_out_of_range";
			}
			room = (s32)v;
		}
		g.mesh->vertices[base + i].roomnum = room;
	}
	return nullptr;
}

const char *s_appendIndexed(GeometryRead &g, const gltf_accessor *acc, s32 base, s32 count)
{
	const s32 ct = acc->component_type;
	if (strcmp(acc->type, "SCALAR") != 0 || (ct != 5121 && ct != 5123 && ct != 5125)) {
		return "gltf_indices_must_be_unsigned_scalar";
	}
	if (acc->count % 3 != 0) {
		return "gltf_triangle_indices_not_multiple_of_three";
	}
	const u8 *data;
	u32 stride, element;
	if (!gltfAccessorData(acc, g.parsed.views, g.parsed.viewCount, g.bin, g.binSize, &data, &stride, &element)) {
		return "gltf_index_accessor_out_of_bounds";
	}
	if (!objMeshGrowTriangles(g.mesh, acc->count / 3)) {
		return "triangle_alloc_failed";
	}
	for (s32 i = 0; i < acc->count; i += 3) {
		u32 idx[3];
		for (s32 k = 0; k < 3; k++, data += stride) {
			if (!s_readIndex(ct, data, &idx[k])) {
				return "gltf_index_decode_failed";
			}
			if (idx[k] >= (u32)count) {
				return "gltf_index_out_of_range";
			}
		}
		objMeshAddTriangle(g.mesh, base + (s32)idx[0], base + (s32)idx[1], base + (s32)idx[2], 0);
	}
	return nullptr;
}

const char *s_primitive(GeometryRead &g, json_span prim)
{
	s32 mode = 4;
	if (jsonObjectInt(g.json, prim, "mode", &mode) && mode != 4) {
		return "gltf_only_triangle_primitives_supported";
	}
	json_span attrs;
	if (!jsonObjectObject(g.json, prim, "attributes", &attrs)) {
		return "gltf_primitive_missing_position";
	}
	bool present;
	const gltf_accessor *pos = nullptr;
	if (s_accessorAt(g, attrs, "POSITION", &present, &pos) || !present) {
		return "gltf_primitive_missing_position";
	}
	const s32 base = g.mesh->vertex_count;
	if (const char *e = s_appendPositions(g, pos)) {
		return e;
	}
	const s32 count = pos->count;
	const gltf_accessor *room = nullptr;
	if (s_accessorAt(g, attrs, "_QV_ROOM", &present, &room)) {
		return "gltf_room_accessor_out_of_range";
	}
	if (present) {
		if (const char *e = s_applyRoomTags(g, room, base, count)) {
			return e;
		}
	}
	const gltf_accessor *indices = nullptr;
	if (s_accessorAt(g, prim, "indices", &present, &indices)) {
		return "gltf_indices_accessor_out_of_range";
	}
	if (present) {
		return s_appendIndexed(g, indices, base, count);
	}
	if (count % 3 != 0) {
		return "gltf_unindexed_triangles_not_multiple_of_three";
	}
	if (!objMeshGrowTriangles(g.mesh, count / 3)) {
		return "triangle_alloc_failed";
	}
	for (s32 k = 0; k < count; k += 3) {
		objMeshAddTriangle(g.mesh, base + k, base + k + 1, base + k + 2, 0);
	}
	return nullptr;
}

s32 s_fail(obj_mesh *mesh, const char *reason)
{
	char error[sizeof(mesh->error)];
	objMeshSetError(mesh, 0, reason);
	memcpy(error, mesh->error, sizeof(error));
	objMeshFree(mesh);
	memcpy(mesh->error, error, sizeof(error));
	return 0;
}

} // namespace

s32 parseGltfMeshFromJson(const char *json, size_t jsonLen, const u8 *bin, size_t binSize, obj_mesh *mesh)
{
	if (!mesh) {
		return 0;
	}
	memset(mesh, 0, sizeof(*mesh));
	if (!json || !jsonLen || !bin || !binSize || jsonLen > 0x7FFFFFFF) {
		return s_fail(mesh, "gltf_missing_mesh_buffers_or_accessors");
	}
	GeometryRead g{ json, bin, binSize, {}, mesh };
	const json_span doc = { 0, (s32)jsonLen };
	json_span meshes;
	if (!s_parseViews(json, doc, g.parsed) || !s_parseAccessors(json, doc, g.parsed) ||
		!jsonObjectArray(json, doc, "meshes", &meshes)) {
		return s_fail(mesh, "gltf_missing_mesh_buffers_or_accessors");
	}
	s32 cursor = meshes.start;
	json_span m;
	while (jsonArrayNextObject(json, meshes, &cursor, &m)) {
		json_span prims;
		if (!jsonObjectArray(json, m, "primitives", &prims)) {
			continue;
		}
		s32 pc = prims.start;
		json_span prim;
		while (jsonArrayNextObject(json, prims, &pc, &prim)) {
			if (const char *e = s_primitive(g, prim)) {
				return s_fail(mesh, e);
			}
		}
	}
	if (mesh->triangle_count == 0) {
		return s_fail(mesh, "gltf_no_triangle_primitives");
	}
	return 1;
}

// [SECTION] text glTF and GLB

s32 parseGltfTextMesh(const void *bytes, size_t size, obj_mesh *mesh)
{
	if (!mesh) {
		return 0;
	}
	memset(mesh, 0, sizeof(*mesh));
	if (!bytes || size > 0x7FFFFFFE) {
		return s_fail(mesh, "gltf_json_alloc_failed");
	}
	/* a zero byte ends the text, as in a terminated copy */
	const char *text = (const char *)bytes;
	const void *nul = memchr(text, 0, size);
	const size_t len = nul ? (size_t)((const char *)nul - text) : size;
	const json_span doc = { 0, (s32)len };
	json_span buffers, first;
	s32 cursor = 0;
	char *uri = nullptr;
	if (jsonObjectArray(text, doc, "buffers", &buffers) &&
		(cursor = buffers.start, jsonArrayNextObject(text, buffers, &cursor, &first))) {
		uri = jsonObjectStringAlloc(text, first, "uri");
	}
	if (!uri) {
		return s_fail(mesh, "gltf_missing_embedded_buffer_uri");
	}
	size_t binSize = 0;
	u8 *bin = decodeGltfDataUri(uri, &binSize);
	free(uri);
	if (!bin || !binSize) {
		free(bin);
		return s_fail(mesh, "gltf_external_binary_buffers_are_not_allowed");
	}
	const s32 ok = parseGltfMeshFromJson(text, len, bin, binSize, mesh);
	free(bin);
	return ok;
}

s32 parseGlbMesh(const void *bytes, size_t size, obj_mesh *mesh)
{
	if (!mesh) {
		return 0;
	}
	memset(mesh, 0, sizeof(*mesh));
	const u8 *b = (const u8 *)bytes;
	if (!b || size < 20 || memcmp(b, "glTF", 4) != 0 || s_le32(b + 4) < 2) {
		return s_fail(mesh, "glb_invalid_header");
	}
	const u64 declared = s_le32(b + 8);
	if (declared > size) {
		return s_fail(mesh, "glb_declared_size_exceeds_source");
	}
	const u8 *json = nullptr, *bin = nullptr;
	u64 jsonLen = 0, binLen = 0;
	for (u64 pos = 12; pos + 8 <= declared;) {
		const u64 len = s_le32(b + pos);
		const u32 type = s_le32(b + pos + 4);
		const u64 data = pos + 8;
		if (data + len > declared) {
			return s_fail(mesh, "glb_chunk_out_of_bounds");
		}
		if (type == 0x4E4F534Au) {
			json = b + data;
			jsonLen = len;
		} else if (type == 0x004E4942u) {
			bin = b + data;
			binLen = len;
		}
		pos = data + ((len + 3) & ~(u64)3);
	}
	if (!json || !jsonLen || !bin || !binLen) {
		return s_fail(mesh, "glb_missing_json_or_binary_chunk");
	}
	/* the JSON chunk ends at its length or at a zero byte, as in a terminated copy */
	const void *nul = memchr(json, 0, (size_t)jsonLen);
	const size_t textLen = nul ? (size_t)((const u8 *)nul - json) : (size_t)jsonLen;
	return parseGltfMeshFromJson((const char *)json, textLen, bin, (size_t)binLen, mesh);
}

s32 parseGltfLikeMeshSource(const char *path, const void *bytes, size_t size, obj_mesh *mesh)
{
	if (endsWithNoCase(path, ".gltf")) {
		return parseGltfTextMesh(bytes, size, mesh);
	}
	if (endsWithNoCase(path, ".glb")) {
		return parseGlbMesh(bytes, size, mesh);
	}
	return 0;
}
