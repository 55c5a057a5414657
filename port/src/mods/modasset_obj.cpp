/*
 * The parsed mesh record and the OBJ reader of the mod asset compiler.
 *
 * A parse clears the mesh, creates material "qv_default" and group
 * "default" (both index 0), then reads the text line by line (CR, LF or
 * CR LF end a line; lines count from 1). "v"/"vt" add positions and
 * texcoords, "f" adds a fan of triangles, "g"/"o" switch the group and the
 * room ("room_N"), "usemtl" switches the material; everything else is
 * ignored. The first failing line stops the parse and its error is kept.
 *
 * Rooms: a vertex takes the current room; a triangle given room 0 whose
 * three vertices share a room takes that room. Rooms are stored in 16 bits
 * by the collision mesh, so a room above 32,767 fails its line.
 *
 * Numbers are read in the C syntax without the locale (std::from_chars).
 *
 * [SECTION] record
 * [SECTION] OBJ reader
 * [SECTION] validation summaries
 */
#include "modasset_mesh.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

// [SECTION] record

namespace {

template <typename T>
bool s_grow(obj_mesh *mesh, T **array, s32 count, s32 *capacity, s32 needed, s32 floor, bool zero, const char *reason)
{
	if (needed < 0) {
		needed = 0;
	}
	const s64 want = (s64)count + needed;
	if (want <= *capacity) {
		return true;
	}
	s64 cap = (s64)*capacity * 2;
	if (cap < want) {
		cap = want;
	}
	if (cap < floor) {
		cap = floor;
	}
	void *grown = nullptr;
	// The capacity has to fit an s32 and its byte count a size_t. Otherwise `grown` stays null and
	// takes the same path as a failed realloc.
	if (cap <= 0x7FFFFFFF && (u64)cap <= SIZE_MAX / sizeof(T)) {
		grown = realloc(*array, (size_t)cap * sizeof(T));
	}
	if (!grown) {
		objMeshSetError(mesh, 0, reason);
		return false;
	}
	*array = (T *)grown;
	// realloc leaves the added tail uninitialized, so just that part is cleared and the elements
	// in use are kept. objMeshEnsureGroup relies on it, since it writes nothing but the name.
	if (zero) {
		memset(*array + *capacity, 0, (size_t)(cap - *capacity) * sizeof(T));
	}
	*capacity = (s32)cap;
	return true;
}

bool s_isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

/* The token rule of names: skip white space, take non-white-space up to a "#", cut to size-1. */
void s_copyToken(char *dst, size_t dstSize, const char *p, const char *end)
{
	while (p < end && s_isSpace(*p)) {
		p++;
	}
	size_t n = 0;
	// The test on n keeps one byte for the terminator, so a 64 byte buffer takes at most 63
	// characters. "  wall#2" gives "wall" and "red metal" gives "red".
	while (p < end && *p && !s_isSpace(*p) && *p != '#' && n + 1 < dstSize) {
		dst[n++] = *p++;
	}
	dst[n] = '\0';
}

void s_materialDefaults(obj_material *m, const char *name)
{
	memset(m, 0, sizeof(*m));
	snprintf(m->name, sizeof(m->name), "%s", name);
	// Zero counts as a real texture number in objMaterialHasTexture, so "none" has to be written
	// as -1 after the memset.
	m->texture_num = -1;
	m->secondary_texture_num = -1;
	m->subcmd = -1;
	memset(m->colour, 255, sizeof(m->colour));
}

} // namespace

// Leaves a zeroed mesh, so a second call frees nothing but null pointers. The error text is
// cleared too and has to be read before this call.
void objMeshFree(obj_mesh *mesh)
{
	if (!mesh) {
		return;
	}
	free(mesh->vertices);
	free(mesh->texcoords);
	free(mesh->materials);
	free(mesh->groups);
	free(mesh->triangles);
	memset(mesh, 0, sizeof(*mesh));
}

void objMeshSetError(obj_mesh *mesh, s32 line, const char *reason)
{
	if (!mesh || mesh->error[0]) {
		return;
	}
	snprintf(mesh->error, sizeof(mesh->error), "line=%d %s", line, reason && reason[0] ? reason : "invalid_obj");
}

s32 objMeshGrowVertices(obj_mesh *m, s32 needed)
{
	return s_grow(m, &m->vertices, m->vertex_count, &m->vertex_capacity, needed, 64, false, "vertex_alloc_failed");
}

s32 objMeshGrowTexcoords(obj_mesh *m, s32 needed)
{
	return s_grow(m, &m->texcoords, m->texcoord_count, &m->texcoord_capacity, needed, 64, false,
		"texcoord_alloc_failed");
}

s32 objMeshGrowTriangles(obj_mesh *m, s32 needed)
{
	return s_grow(m, &m->triangles, m->triangle_count, &m->triangle_capacity, needed, 64, false,
		"triangle_alloc_failed");
}

s32 objMeshGrowGroups(obj_mesh *m, s32 needed)
{
	return s_grow(m, &m->groups, m->group_count, &m->group_capacity, needed, 8, true, "group_alloc_failed");
}

s32 objMeshGrowMaterials(obj_mesh *m, s32 needed)
{
	return s_grow(m, &m->materials, m->material_count, &m->material_capacity, needed, 8, true,
		"material_alloc_failed");
}

// A negative room is stored as 0. Returns 0, with the error set on the mesh, when the array can't
// grow.
s32 objMeshAddVertex(obj_mesh *m, f32 x, f32 y, f32 z, s32 room)
{
	if (!objMeshGrowVertices(m, 1)) {
		return 0;
	}
	m->vertices[m->vertex_count++] = { x, y, z, room < 0 ? 0 : room };
	return 1;
}

s32 objMeshAddTexcoord(obj_mesh *m, f32 u, f32 v)
{
	if (!objMeshGrowTexcoords(m, 1)) {
		return 0;
	}
	m->texcoords[m->texcoord_count++] = { u, v };
	return 1;
}

// A room above 0 is stored as given. For 0 or less the room comes from the corners: vertices in
// rooms 7, 7, 7 give 7, while 7, 7, 8 give 0. Vertex indices are not rejected here; one outside
// the vertex array just skips the room lookup. A negative material or group becomes -1.
s32 objMeshAddTriangleWithTexcoords(obj_mesh *m, s32 a, s32 b, s32 c, s32 ta, s32 tb, s32 tc, s32 room,
	s32 material, s32 group)
{
	if (!objMeshGrowTriangles(m, 1)) {
		return 0;
	}
	if (room <= 0) {
		room = 0;
		const s32 n = m->vertex_count;
		if (a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n) {
			const s32 ra = m->vertices[a].roomnum;
			if (ra == m->vertices[b].roomnum && ra == m->vertices[c].roomnum) {
				room = ra;
			}
		}
	}
	m->triangles[m->triangle_count++] = { a, b, c, ta, tb, tc, room, material < 0 ? -1 : material,
		group < 0 ? -1 : group, -1 };
	return 1;
}

s32 objMeshAddTriangle(obj_mesh *m, s32 a, s32 b, s32 c, s32 room)
{
	return objMeshAddTriangleWithTexcoords(m, a, b, c, -1, -1, -1, room, -1, -1);
}

// Returns the index of the group with this name, adding it when new, or -1 when the array can't
// grow. Callers keep the index and not a pointer, because a later growth may move the array. The
// name is cut by the token rule before it is compared, so it matches the stored form.
s32 objMeshEnsureGroup(obj_mesh *m, const char *name)
{
	char token[64];
	s_copyToken(token, sizeof(token), name ? name : "", name ? name + strlen(name) : nullptr);
	for (s32 i = 0; i < m->group_count; i++) {
		if (strcmp(m->groups[i].name, token) == 0) {
			return i;
		}
	}
	if (!objMeshGrowGroups(m, 1)) {
		return -1;
	}
	memcpy(m->groups[m->group_count].name, token, sizeof(token));
	return m->group_count++;
}

s32 objMeshEnsureMaterial(obj_mesh *m, const char *name)
{
	obj_material *found = objMeshFindMaterial(m, name);
	if (found) {
		// The search gives a pointer into the array, and its distance from the start is the index.
		return (s32)(found - m->materials);
	}
	if (!objMeshGrowMaterials(m, 1)) {
		return -1;
	}
	char token[64];
	s_copyToken(token, sizeof(token), name ? name : "", name ? name + strlen(name) : nullptr);
	s_materialDefaults(&m->materials[m->material_count], token);
	return m->material_count++;
}

// The name goes through the same token rule as the stored ones, so "red metal" finds the material
// "red". The pointer is good until the material array grows or the mesh is freed.
obj_material *objMeshFindMaterial(obj_mesh *m, const char *name)
{
	if (!m || !name) {
		return nullptr;
	}
	char token[64];
	s_copyToken(token, sizeof(token), name, name + strlen(name));
	for (s32 i = 0; i < m->material_count; i++) {
		if (strcmp(m->materials[i].name, token) == 0) {
			return &m->materials[i];
		}
	}
	return nullptr;
}

// An index of -1, which a triangle corner without a texcoord holds, gives null like any other
// index out of range.
const obj_texcoord *objMeshTexcoord(const obj_mesh *m, s32 index)
{
	return m && index >= 0 && index < m->texcoord_count ? &m->texcoords[index] : nullptr;
}

const obj_material *objMeshTriangleMaterial(const obj_mesh *m, const obj_triangle *tri)
{
	if (!m || !tri || tri->material_index < 0 || tri->material_index >= m->material_count) {
		return nullptr;
	}
	return &m->materials[tri->material_index];
}

s32 objMaterialHasTexture(const obj_material *material)
{
	return material && material->texture_num >= 0;
}

s32 modAssetFloatIsFinite(f32 value)
{
	return isfinite(value) ? 1 : 0;
}

// [SECTION] OBJ reader

namespace {

// The unread part of a line, from p up to but not including end. The text has no terminator at
// end, so every read tests p first. Readers take it by reference to move it on; the line functions
// take a copy.
struct Cursor {
	const char *p;
	const char *end;
};

void s_skipBlank(Cursor &c)
{
	while (c.p < c.end && s_isSpace(*c.p)) {
		c.p++;
	}
}

bool s_readFloat(Cursor &c, f32 *out)
{
	s_skipBlank(c);
	const char *p = c.p;
	// std::from_chars accepts no leading plus, so one is stepped over here. A minus behind it is
	// refused, or "+-1" would be read as -1.
	if (p < c.end && *p == '+') {
		p++;
		if (p < c.end && *p == '-') {
			return false;
		}
	}
	float v;
	const std::from_chars_result r = std::from_chars(p, c.end, v, std::chars_format::general);
	// strtod needs terminated text, so the matched characters are copied into a string first;
	// r.ptr marks their end even when the value is out of range.
	if (r.ec == std::errc::result_out_of_range) {
		/* as strtof: overflow gives infinity, underflow a denormal or zero */
		const double d = strtod(std::string(p, r.ptr).c_str(), nullptr);
		v = (float)d;
	} else if (r.ec != std::errc()) {
		return false;
	}
	c.p = r.ptr;
	*out = v;
	return true;
}

/* A decimal integer with an optional sign; false when unreadable or beyond 32 bits. */
bool s_readInt(Cursor &c, s32 *out)
{
	const char *p = c.p;
	// The plus is handled as in s_readFloat. Blanks are not skipped here: the caller has to stand
	// on the first character of the number.
	if (p < c.end && *p == '+') {
		p++;
		if (p < c.end && *p == '-') {
			return false;
		}
	}
	const std::from_chars_result r = std::from_chars(p, c.end, *out, 10);
	if (r.ec != std::errc()) {
		return false;
	}
	c.p = r.ptr;
	return true;
}

// Turns an OBJ index into an array index. With 8 elements, 1 gives 0, 8 gives 7, -1 gives 7 and -8
// gives 0, while 0, 9 and -9 are refused. `count` is what has been read so far, so a face can't
// name a vertex that comes later in the text.
bool s_resolveIndex(s32 index, s32 count, s32 *out)
{
	s64 r;
	if (index > 0) {
		r = (s64)index - 1;
	} else if (index < 0) {
		r = (s64)count + index;
	} else {
		return false;
	}
	if (r < 0 || r >= count) {
		return false;
	}
	*out = (s32)r;
	return true;
}

/* Keyword followed by white space at the line start (or by the line end, where a name may be empty). */
bool s_directive(const Cursor &c, const char *word, size_t len, bool nameOptional = false)
{
	const size_t n = (size_t)(c.end - c.p);
	if (n < len || memcmp(c.p, word, len) != 0) {
		return false;
	}
	// The character behind the word decides, so "vn 0 1 0" is not taken for "v". A line holding
	// just the word passes when nameOptional is set, which lets a bare "g" or "usemtl" through.
	return n == len ? nameOptional : s_isSpace(c.p[len]);
}

/* The room of a "g"/"o" line: "room_" then zeros skipped while a digit follows; -1 above the cap. */
s32 s_roomName(const char *p, const char *end)
{
	while (p < end && s_isSpace(*p)) {
		p++;
	}
	if (end - p < 5 || memcmp(p, "room_", 5) != 0) {
		return 0;
	}
	p += 5;
	// The last digit is kept, so "room_000" reads as 0 and "room_007" as 7. Reading stops at the
	// first other character: "room_12b" is room 12, and a name without the prefix is room 0.
	while (p + 1 < end && *p == '0' && p[1] >= '0' && p[1] <= '9') {
		p++;
	}
	s32 room = 0;
	while (p < end && *p >= '0' && *p <= '9') {
		room = room * 10 + (*p - '0');
		// Testing after each digit keeps the product within 32 bits however many digits follow.
		if (room > MODASSET_ROOM_MAX) {
			return -1;
		}
		p++;
	}
	return room;
}

// What the last "g", "o" and "usemtl" lines selected; it applies to each vertex and face until the
// next such line. The starting indices 0 are the default material and group that parseObjSource
// creates first.
struct ParseState {
	obj_mesh *mesh;
	s32 material = 0;
	s32 group = 0;
	s32 room = 0;
	/* names to indices: outside data may hold many groups and materials */
	std::unordered_map<std::string, s32> groups;
	std::unordered_map<std::string, s32> materials;
};

s32 s_ensureIndexed(ParseState &st, bool group, const char *p, const char *end, const char *fallback)
{
	char token[64];
	s_copyToken(token, sizeof(token), p, end);
	// A line without a name goes back to the fallback, which is the entry at index 0.
	if (!token[0]) {
		snprintf(token, sizeof(token), "%s", fallback);
	}
	std::unordered_map<std::string, s32> &index = group ? st.groups : st.materials;
	const auto it = index.find(token);
	if (it != index.end()) {
		return it->second;
	}
	const s32 r = group ? objMeshEnsureGroup(st.mesh, token) : objMeshEnsureMaterial(st.mesh, token);
	// The map answers repeated names without the linear search of the objMeshEnsure functions. A
	// failed add is not remembered.
	if (r >= 0) {
		index.emplace(token, r);
	}
	return r;
}

#define OBJ_MAX_CORNERS 128

// Reads the whole line before it stores anything, so a bad corner adds no triangle. Corners 1 2 3
// 4 become the triangles 0 1 2 and 0 2 3, all sharing the first corner. Returns null on success,
// else the reason.
const char *s_faceLine(ParseState &st, Cursor c)
{
	obj_mesh *m = st.mesh;
	s32 vi[OBJ_MAX_CORNERS];
	s32 ti[OBJ_MAX_CORNERS];
	s32 n = 0;
	for (;;) {
		s_skipBlank(c);
		if (c.p >= c.end || *c.p == '#') {
			break;
		}
		if (n == OBJ_MAX_CORNERS) {
			return "face_has_too_many_vertices";
		}
		s32 v;
		if (!s_readInt(c, &v) || !s_resolveIndex(v, m->vertex_count, &vi[n])) {
			return "invalid_face_index";
		}
		// "3/4/5" gives vertex 2 and texcoord 3. "3" and "3//5" leave the texcoord at -1.
		ti[n] = -1;
		if (c.p < c.end && *c.p == '/') {
			c.p++;
			if (c.p < c.end && *c.p != '/' && !s_isSpace(*c.p)) {
				s32 t;
				if (!s_readInt(c, &t) || !s_resolveIndex(t, m->texcoord_count, &ti[n])) {
					return "invalid_face_index";
				}
			}
		}
		/* the normal index and anything else of the corner is not read */
		while (c.p < c.end && !s_isSpace(*c.p)) {
			c.p++;
		}
		n++;
	}
	if (n < 3) {
		return "face_needs_three_vertices";
	}
	// All n - 2 triangles are reserved at once, so the adds below find room and their results need
	// no test.
	if (!objMeshGrowTriangles(m, n - 2)) {
		return "triangle_alloc_failed";
	}
	for (s32 i = 2; i < n; i++) {
		objMeshAddTriangleWithTexcoords(m, vi[0], vi[i - 1], vi[i], ti[0], ti[i - 1], ti[i], st.room, st.material,
			st.group);
	}
	return nullptr;
}

// Handles one line without its line end. Null means the line was stored or ignored; a text is the
// reason that stops the parse.
const char *s_objLine(ParseState &st, Cursor c)
{
	obj_mesh *m = st.mesh;
	s_skipBlank(c);
	if (c.p >= c.end) {
		return nullptr;
	}
	switch (*c.p) {
	case 'v':
		if (s_directive(c, "vt", 2)) {
			c.p += 2;
			f32 u, v;
			if (!s_readFloat(c, &u) || !s_readFloat(c, &v)) {
				return "invalid_texcoord";
			}
			return objMeshAddTexcoord(m, u, v) ? nullptr : "texcoord_alloc_failed";
		}
		if (s_directive(c, "v", 1)) {
			c.p += 1;
			f32 x, y, z;
			// Three numbers are required, and whatever follows them on the line is ignored.
			if (!s_readFloat(c, &x) || !s_readFloat(c, &y) || !s_readFloat(c, &z)) {
				return "invalid_vertex";
			}
			return objMeshAddVertex(m, x, y, z, st.room) ? nullptr : "vertex_alloc_failed";
		}
		return nullptr;
	case 'f':
		return s_directive(c, "f", 1) ? s_faceLine(st, { c.p + 1, c.end }) : nullptr;
	case 'g':
	case 'o':
		if (s_directive(c, c.p[0] == 'g' ? "g" : "o", 1, true)) {
			c.p += 1;
			const s32 room = s_roomName(c.p, c.end);
			if (room < 0) {
				return "invalid_room";
			}
			const s32 g = s_ensureIndexed(st, true, c.p, c.end, "default");
			if (g < 0) {
				return "group_alloc_failed";
			}
			// Room and group change together, after both the room number and the group name were
			// accepted. A name without a room number sets the room back to 0.
			st.room = room;
			st.group = g;
		}
		return nullptr;
	case 'u':
		if (s_directive(c, "usemtl", 6, true)) {
			const s32 mat = s_ensureIndexed(st, false, c.p + 6, c.end, "qv_default");
			if (mat < 0) {
				return "material_alloc_failed";
			}
			st.material = mat;
		}
		return nullptr;
	default:
		return nullptr;
	}
}

} // namespace

// The mesh may be uninitialized on entry, and arrays it already holds are not freed here. After a
// failure it still owns what was read up to that line, so the caller calls objMeshFree in both
// cases.
s32 parseObjSource(const void *bytes, size_t size, obj_mesh *mesh)
{
	if (!mesh) {
		return 0;
	}
	memset(mesh, 0, sizeof(*mesh));
	if (!bytes && size) {
		objMeshSetError(mesh, 0, "source_alloc_failed");
		return 0;
	}
	/* A zero byte ends the text, as in a terminated copy. */
	const char *text = (const char *)bytes;
	const char *nul = size ? (const char *)memchr(text, 0, size) : nullptr;
	const char *end = text + (nul ? (size_t)(nul - text) : size);

	ParseState st;
	st.mesh = mesh;
	// ParseState starts with material 0 and group 0, so these two have to exist at index 0 before
	// the first line is read.
	if (s_ensureIndexed(st, false, "", "", "qv_default") != 0 || s_ensureIndexed(st, true, "", "", "default") != 0) {
		return 0;
	}
	s32 line = 1;
	const char *p = text;
	while (p < end) {
		const char *e = p;
		while (e < end && *e != '\n' && *e != '\r') {
			e++;
		}
		const char *reason = s_objLine(st, { p, e });
		if (reason) {
			objMeshSetError(mesh, line, reason);
			return 0;
		}
		// CR LF is stepped over as one line end; otherwise the LF would count as an empty line of
		// its own and shift the reported line numbers.
		if (e < end && *e == '\r' && e + 1 < end && e[1] == '\n') {
			e++;
		}
		p = e + 1;
		line++;
	}
	if (mesh->vertex_count == 0) {
		objMeshSetError(mesh, 0, "no_vertices");
		return 0;
	}
	if (mesh->triangle_count == 0) {
		objMeshSetError(mesh, 0, "no_triangles");
		return 0;
	}
	return 1;
}

// [SECTION] validation summaries

s32 endsWithNoCase(const char *path, const char *ending)
{
	if (!path || !ending) {
		return 0;
	}
	const size_t n = strlen(path), k = strlen(ending);
	// The length is compared first, so the pointer never lands in front of the path.
	return n >= k && strcasecmp(path + n - k, ending) == 0;
}

const char *sourceKindForPath(const char *path)
{
	if (endsWithNoCase(path, ".gltf")) {
		return "gltf";
	}
	if (endsWithNoCase(path, ".glb")) {
		return "glb";
	}
	if (endsWithNoCase(path, ".obj")) {
		return "obj";
	}
	return "";
}

namespace {

// A plain text search for the key in double quotes, not a JSON parse: it matches at any depth, and
// as a value as well as a key. The view carries the size, so the bytes need no terminator.
bool s_hasQuoted(const void *bytes, size_t size, const char *key)
{
	const std::string needle = std::string("\"") + key + "\"";
	return std::string_view((const char *)bytes, size).find(needle) != std::string_view::npos;
}

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
u32 s_le32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

} // namespace

// Checks a source by its file ending and writes a one line summary. Returns nonzero when it
// passes; the summary may be null. OBJ text is parsed in full, while glTF and GLB get just a check
// of key names or header.
s32 validateExternalSource(const char *path, const void *bytes, size_t size, char *summary, size_t summarySize)
{
	char scratch[160];
	if (!summary || !summarySize) {
		summary = scratch;
		summarySize = sizeof(scratch);
	}
	const std::string kind = sourceKindForPath(path);
	if (kind == "obj") {
		obj_mesh mesh;
		const s32 ok = parseObjSource(bytes, size, &mesh);
		if (ok) {
			snprintf(summary, summarySize, "format=obj vertices=%d texcoords=%d triangles=%d", mesh.vertex_count,
				mesh.texcoord_count, mesh.triangle_count);
		} else {
			snprintf(summary, summarySize, "format=obj invalid %s", mesh.error[0] ? mesh.error : "parse_failed");
		}
		// Comes after the summary, which reads the counts and the error text from the mesh.
		objMeshFree(&mesh);
		return ok;
	}
	if (kind == "gltf") {
		const int asset = s_hasQuoted(bytes, size, "asset");
		const int version = s_hasQuoted(bytes, size, "version");
		const int payload = s_hasQuoted(bytes, size, "nodes") || s_hasQuoted(bytes, size, "meshes") ||
			s_hasQuoted(bytes, size, "animations");
		snprintf(summary, summarySize, "format=gltf asset=%d version=%d payload=%d", asset, version, payload);
		return asset && version && payload;
	}
	if (kind == "glb") {
		const u8 *b = (const u8 *)bytes;
		if (!b || size < 12) {
			snprintf(summary, summarySize, "format=glb invalid_header");
			return 0;
		}
		if (memcmp(b, "glTF", 4) != 0) {
			snprintf(summary, summarySize, "format=glb bad_magic");
			return 0;
		}
		const u32 version = s_le32(b + 4), declared = s_le32(b + 8);
		snprintf(summary, summarySize, "format=glb version=%u declared_size=%u", version, declared);
		// A file may be longer than its header declares, but not shorter: declared 500 with 400
		// bytes present fails.
		return version >= 2 && declared <= size;
	}
	snprintf(summary, summarySize, "format=unknown");
	return 0;
}
