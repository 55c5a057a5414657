/*
 * Hierarchy model definitions: a mesh archive may describe its model's
 * native node tree beside the geometry in four JSON sidecars:
 *   "model.nodes.json"   one row per node: type, parent, position, parts,
 *                        bounds, switches and the mesh group it draws;
 *   "model.faces.json"   the matrix each triangle is drawn under;
 *   "model.render.json"  the order of matrix, pop, material and triangle
 *                        commands per group (the console list's own order);
 *   "model.parts.json"   part numbers and the nodes they name.
 * Mesh archives the ROM importer writes carry all four, so an extracted
 * model keeps its nodes, matrices and part numbers when it is drawn from
 * the OBJ. Without "model.nodes.json" the caller builds a flat model; with
 * it, every other sidecar must be present and sound, or the build fails.
 * A drawing node whose render mode leaves the set-up to the renderer (3 and
 * 4: characters, fading objects) gets combine commands that keep the
 * renderer's fade alpha, since the list's own combine replaces the one the
 * renderer set before calling it.
 *
 * The sidecars are outside input: counts are capped before anything is
 * allocated, every index is checked against what it indexes, and a tree
 * the renderer could not walk (a parent cycle, a root under a parent, a
 * switch whose target is not its own child, a matrix index below zero
 * where the renderer writes a matrix) is refused rather than built.
 *
 * [SECTION] tables
 * [SECTION] readers
 * [SECTION] payloads
 * [SECTION] build
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "assetcatalog_svc.h"
#include "modasset_compiler.h"
#include "modasset_gltf.h"
#include "modasset_modeldef_internal.h"
#include "system.h"

// [SECTION] tables

namespace {

// Makes room for `more` rows after `count`, at least doubling the capacity so that repeated
// one-row calls stay cheap. With 64 rows in a capacity of 64 and one more wanted, the new capacity
// is max(65, 128, floor). On false, the array and its capacity are unchanged and the caller still
// owns them.
template <typename T>
bool s_grow(T **rows, s32 count, s32 *capacity, s32 more, s32 floor)
{
	// The sum is taken in 64 bits because count plus more could overflow an s32 before it is
	// compared.
	const s64 want = (s64)count + more;
	if (want <= *capacity) {
		return true;
	}
	s64 cap = std::max<s64>({want, 2 * (s64)*capacity, (s64)floor});
	if (cap > 0x7FFFFFFF || (u64)cap > SIZE_MAX / sizeof(T)) {
		return false;
	}
	// The result goes to a separate pointer first: a failed realloc leaves the old block
	// allocated, and overwriting *rows would lose it.
	T *grown = (T *)realloc(*rows, (size_t)cap * sizeof(T));
	if (!grown) {
		return false;
	}
	// Only the new tail is cleared, since realloc leaves it with undefined contents. Rows beyond
	// the count therefore start as zero.
	memset(grown + *capacity, 0, (size_t)(cap - *capacity) * sizeof(T));
	*rows = grown;
	*capacity = (s32)cap;
	return true;
}

// The cast to s32 holds only for lengths that s_fits has accepted, so the parsers call s_fits
// before this.
json_span s_whole(size_t len)
{
	return json_span{0, (s32)len};
}

/* Texts beyond what the scanner's offsets hold are refused. */
bool s_fits(size_t len)
{
	return len < 0x7FFFFFF0u;
}

} // namespace

bool generatedHierarchyGrow(generated_hierarchy *h, s32 more)
{
	return s_grow(&h->rows, h->row_count, &h->row_capacity, more, 64);
}

bool generatedRenderStreamGrow(generated_render_stream *s, s32 more)
{
	return s_grow(&s->rows, s->row_count, &s->row_capacity, more, 128);
}

// Zeroing the struct also clears the counts and capacity, so it can be freed again or filled anew.
// The parsers rely on this: they free on refusal, and the owner frees once more later.
void generatedHierarchyFree(generated_hierarchy *h)
{
	if (h) {
		free(h->rows);
		memset(h, 0, sizeof(*h));
	}
}

void generatedRenderStreamFree(generated_render_stream *s)
{
	if (s) {
		free(s->rows);
		memset(s, 0, sizeof(*s));
	}
}

// Returns the first group whose name matches exactly. Null, the empty name and "-" give -1, as
// does an unknown name; the "-" case is told apart later by its name, not by this index.
s32 objMeshGroupIndexByName(const obj_mesh *mesh, const char *name)
{
	if (!name || !name[0] || strcmp(name, "-") == 0) {
		return -1;
	}
	for (s32 i = 0; i < mesh->group_count; i++) {
		if (strcmp(mesh->groups[i].name, name) == 0) {
			return i;
		}
	}
	return -1;
}

// The group name "-" takes every triangle of the mesh, whatever the index. Otherwise the index
// must be zero or more, so an unknown group (-1) takes no triangle, even one whose own group_index
// is -1.
bool generatedModeldefTriangleUsesGroup(const obj_triangle *tri, s32 groupIndex, const char *groupName)
{
	return (groupName && strcmp(groupName, "-") == 0) || (groupIndex >= 0 && groupIndex == tri->group_index);
}

// Here "-" is no wildcard: it matches only the stream rows that carry "-" as their group name.
bool generatedRenderRowUsesGroup(const generated_render_row *row, const char *groupName)
{
	return groupName && groupName[0] && strcmp(row->group, groupName) == 0;
}

// These are the types that get a display list payload. STARGUNFIRE passes here but ends up stored
// as a DL node once its payload is built.
bool generatedModeldefTypeIsRender(s32 type)
{
	return type == MODELNODETYPE_GUNDL || type == MODELNODETYPE_STARGUNFIRE || type == MODELNODETYPE_DL;
}

// [SECTION] readers

namespace {

bool s_int(const char *t, json_span o, const char *key, s32 *out)
{
	return jsonObjectInt(t, o, key, out) != 0;
}

bool s_float(const char *t, json_span o, const char *key, f32 *out)
{
	return jsonObjectFloat(t, o, key, out) != 0;
}

bool s_xyz(const char *t, json_span o, const char *key, f32 *x, f32 *y, f32 *z)
{
	json_span sub;
	return jsonObjectObject(t, o, key, &sub) && s_float(t, sub, "x", x) && s_float(t, sub, "y", y) &&
		s_float(t, sub, "z", z);
}

// Reads one node row. Every key is required whatever the node's type, so a single missing or
// unreadable one fails the whole row. payload_index is not read from the text: it stays -1 until
// the build gives the node a payload slot.
bool s_row(const char *t, json_span o, generated_hierarchy_row *r)
{
	json_span bounds, distance, reorder;
	memset(r, 0, sizeof(*r));
	r->payload_index = -1;
	return s_int(t, o, "id", &r->id) && s_int(t, o, "parent", &r->parent) && s_int(t, o, "type", &r->type) &&
		s_int(t, o, "partnum", &r->partnum) && s_int(t, o, "part", &r->part) && s_int(t, o, "mtx0", &r->mtx0) &&
		s_int(t, o, "mtx1", &r->mtx1) && s_int(t, o, "mtx2", &r->mtx2) &&
		s_xyz(t, o, "position", &r->pos_x, &r->pos_y, &r->pos_z) && s_float(t, o, "drawdist", &r->drawdist) &&
		s_int(t, o, "target", &r->target) && jsonObjectString(t, o, "group", r->group, sizeof(r->group)) &&
		s_int(t, o, "render_mtx", &r->render_mtx) && s_int(t, o, "mcount", &r->mcount) &&
		s_int(t, o, "hitpart", &r->hitpart) && jsonObjectObject(t, o, "bounds", &bounds) &&
		s_float(t, bounds, "xmin", &r->xmin) && s_float(t, bounds, "xmax", &r->xmax) &&
		s_float(t, bounds, "ymin", &r->ymin) && s_float(t, bounds, "ymax", &r->ymax) &&
		s_float(t, bounds, "zmin", &r->zmin) && s_float(t, bounds, "zmax", &r->zmax) &&
		jsonObjectObject(t, o, "distance", &distance) && s_float(t, distance, "near", &r->distance_near) &&
		s_float(t, distance, "far", &r->distance_far) && jsonObjectObject(t, o, "reorder", &reorder) &&
		s_xyz(t, reorder, "pivot", &r->reorder_x, &r->reorder_y, &r->reorder_z) &&
		s_xyz(t, reorder, "axis", &r->reorder_axis_x, &r->reorder_axis_y, &r->reorder_axis_z) &&
		s_int(t, reorder, "target_a", &r->reorder_target_a) && s_int(t, reorder, "target_b", &r->reorder_target_b) &&
		s_int(t, reorder, "side", &r->reorder_side);
}

/* Fields that land in 16-bit native records must fit them. */
bool s_rowFitsNative(const generated_hierarchy_row &r)
{
	auto s16ok = [](s32 v) { return v >= -32768 && v <= 32767; };
	return r.type >= 0 && r.type <= 0xFF && r.part <= 0xFFFF && s16ok(r.mtx0) && s16ok(r.mtx1) && s16ok(r.mtx2) &&
		s16ok(r.render_mtx) && r.mcount <= 32767 && s16ok(r.reorder_side);
}

} // namespace

// Returns 1 with rows in `out`, 0 when there is no text or the node list is empty, and -1 when it
// is refused. On 0 and -1 `out` is left empty; on 1 the caller must release it with
// generatedHierarchyFree.
s32 generatedModeldefParseHierarchy(const char *t, size_t len, generated_hierarchy *out)
{
	memset(out, 0, sizeof(*out));
	if (!t || !len) {
		return 0;
	}
	if (!s_fits(len)) {
		return -1;
	}
	json_span nodes;
	if (!jsonObjectArray(t, s_whole(len), "nodes", &nodes)) {
		return -1;
	}
	s32 cursor = nodes.start;
	json_span o;
	while (jsonArrayNextObject(t, nodes, &cursor, &o)) {
		generated_hierarchy_row row;
		// The row cap is tested first, so an oversized list stops before another row is parsed or
		// stored.
		if (out->row_count >= GENERATED_HIERARCHY_MAX_ROWS || !s_row(t, o, &row) || !s_rowFitsNative(row) ||
			!generatedHierarchyGrow(out, 1)) {
			generatedHierarchyFree(out);
			return -1;
		}
		out->rows[out->row_count++] = row;
	}
	return out->row_count > 0 ? 1 : 0;
}

// Gives every triangle its matrix, or none of them. The result is 1 when all are set, 0 without
// text or triangles, and -1 on refusal. In the last two cases each triangle's matrix_index is -1,
// whatever it held before.
s32 generatedModeldefParseFaces(const char *t, size_t len, obj_mesh *mesh)
{
	for (s32 i = 0; i < mesh->triangle_count; i++) {
		mesh->triangles[i].matrix_index = -1;
	}
	if (mesh->triangle_count <= 0 || !t || !len) {
		return 0;
	}
	if (!s_fits(len)) {
		return -1;
	}
	json_span faces;
	if (!jsonObjectArray(t, s_whole(len), "faces", &faces)) {
		return -1;
	}
	// Values are gathered in this scratch table and copied only after the whole list has passed,
	// so a refusal halfway cannot leave the mesh partly changed.
	std::vector<s32> matrix((size_t)mesh->triangle_count, -1);
	s32 cursor = faces.start, count = 0;
	json_span o;
	while (jsonArrayNextObject(t, faces, &cursor, &o)) {
		s32 face, mtx;
		// A face listed twice is refused because its slot is no longer negative. The upper limit
		// of 32766 keeps the matrix count, highest index plus one, within 32767, the largest s16.
		if (!s_int(t, o, "face_index", &face) || !s_int(t, o, "matrix_index", &mtx) || face < 0 ||
			face >= mesh->triangle_count || mtx < 0 || mtx > 32766 || matrix[(size_t)face] >= 0) {
			return -1;
		}
		matrix[(size_t)face] = mtx;
		count++;
	}
	// With duplicates and out-of-range faces already refused, an equal count proves that every
	// triangle was named exactly once. For 3 triangles, faces 0 and 2 alone give a count of 2 and
	// fail.
	if (count != mesh->triangle_count) {
		return -1;
	}
	for (s32 i = 0; i < mesh->triangle_count; i++) {
		mesh->triangles[i].matrix_index = matrix[(size_t)i];
	}
	return 1;
}

// Returns 1 with rows, 0 for no text or an empty list, and -1 on refusal, with `out` empty in both
// latter cases. Face and material numbers are checked against `mesh`, so the stream belongs to
// that mesh alone.
s32 generatedModeldefParseRenderStream(const char *t, size_t len, const obj_mesh *mesh, generated_render_stream *out)
{
	memset(out, 0, sizeof(*out));
	if (!t || !len) {
		return 0;
	}
	if (!s_fits(len)) {
		return -1;
	}
	json_span commands;
	if (!jsonObjectArray(t, s_whole(len), "commands", &commands)) {
		return -1;
	}
	s32 cursor = commands.start;
	json_span o;
	while (jsonArrayNextObject(t, commands, &cursor, &o)) {
		generated_render_row r;
		memset(&r, 0, sizeof(r));
		// -1 stands for "not given" in these three fields; zero would name a real face, matrix or
		// material.
		r.face = r.matrix = r.material = -1;
		char command[16];
		s32 flags = 0;
		bool ok = out->row_count < GENERATED_RENDER_STREAM_MAX_ROWS &&
			jsonObjectString(t, o, "group", r.group, sizeof(r.group)) &&
			jsonObjectString(t, o, "command", command, sizeof(command));
		if (ok) {
			r.op = strcmp(command, "mtx") == 0 ? GENERATED_RENDER_MTX
				: strcmp(command, "pop") == 0 ? GENERATED_RENDER_POP
				: strcmp(command, "material") == 0 ? GENERATED_RENDER_MATERIAL
				: strcmp(command, "tri") == 0 ? GENERATED_RENDER_TRI
				: 0;
			ok = r.op != 0;
		}
		if (ok) {
			// The results of these reads are ignored because each command uses only some of the
			// keys. What a command cannot do without is checked below: a triangle row, for
			// instance, must name a face of the mesh.
			s_int(t, o, "face_index", &r.face);
			s_int(t, o, "matrix_index", &r.matrix);
			s_int(t, o, "material_index", &r.material);
			if (s_int(t, o, "matrix_flags", &flags)) {
				ok = flags >= 0 && flags <= 255;
				r.params = (u8)flags;
			}
			if (r.matrix < -1 || r.matrix > 32766) {
				r.matrix = -1; // no matrix the model has: the row names none
			}
		}
		if (ok && r.op == GENERATED_RENDER_TRI) {
			ok = r.face >= 0 && r.face < mesh->triangle_count;
		}
		if (ok && r.op == GENERATED_RENDER_MATERIAL && (r.material < 0 || r.material >= mesh->material_count)) {
			// The importer lists every texture command, also one no triangle of the OBJ uses (so the OBJ has no
			// such material): the row selects nothing, and each triangle still selects its own material.
			r.material = -1;
		}
		if (!ok || !generatedRenderStreamGrow(out, 1)) {
			generatedRenderStreamFree(out);
			return -1;
		}
		out->rows[out->row_count++] = r;
	}
	return out->row_count > 0 ? 1 : 0;
}

// Fills a list of part numbers with pointers into `nodes`, so that array must neither move nor be
// freed while the entries are in use. An empty list returns 1, unlike in the other parsers, since
// a model may have no parts; 0 means there was no text. The caller frees the entries.
s32 generatedModeldefParseParts(const char *t, size_t len, modelnode *nodes, s32 nodeCount,
	generated_part_entry **out, s32 *outCount)
{
	*out = nullptr;
	*outCount = 0;
	if (!t || !len) {
		return 0;
	}
	if (!s_fits(len)) {
		return -1;
	}
	json_span parts;
	if (!jsonObjectArray(t, s_whole(len), "parts", &parts)) {
		return -1;
	}
	generated_part_entry *entries = nullptr;
	s32 count = 0, capacity = 0;
	s32 cursor = parts.start;
	json_span o;
	while (jsonArrayNextObject(t, parts, &cursor, &o)) {
		s32 partnum, node, unresolved = 0;
		if (!s_int(t, o, "partnum", &partnum) || !s_int(t, o, "node", &node)) {
			free(entries);
			return -1;
		}
		jsonObjectBool(t, o, "node_unresolved", &unresolved);
		// A part marked unresolved that has no node is skipped. A negative node without the mark
		// refuses the whole list.
		if (node < 0 && unresolved) {
			continue;
		}
		// Part numbers are s16 in the native table, which holds at most 32,767 entries.
		if (node < 0 || node >= nodeCount || partnum < -32768 || partnum > 32767 || count >= 32767 ||
			!s_grow(&entries, count, &capacity, 1, 32)) {
			free(entries);
			return -1;
		}
		entries[count].partnum = partnum;
		entries[count].node = &nodes[node];
		count++;
	}
	*out = entries;
	*outCount = count;
	return 1;
}

// When the sidecar is absent, the parser gets a null text and returns 0, which the build takes as
// "no hierarchy here". The text can be freed at once because the parsed rows hold no pointers into
// it.
s32 generatedModeldefReadHierarchy(const char *sourcePath, generated_hierarchy *out)
{
	size_t len = 0;
	char *text = generatedModeldefLoadSidecar(sourcePath, "model.nodes.json", &len);
	const s32 rc = generatedModeldefParseHierarchy(text, len, out);
	free(text);
	return rc;
}

s32 generatedModeldefReadFaces(const char *sourcePath, obj_mesh *mesh)
{
	size_t len = 0;
	// A mesh without triangles has nothing to look up, so the sidecar is not loaded; the parser is
	// still called and returns 0.
	char *text = mesh->triangle_count > 0 ? generatedModeldefLoadSidecar(sourcePath, "model.faces.json", &len) : nullptr;
	const s32 rc = generatedModeldefParseFaces(text, len, mesh);
	free(text);
	return rc;
}

s32 generatedModeldefReadRenderStream(const char *sourcePath, const obj_mesh *mesh, generated_render_stream *out)
{
	size_t len = 0;
	char *text = generatedModeldefLoadSidecar(sourcePath, "model.render.json", &len);
	const s32 rc = generatedModeldefParseRenderStream(text, len, mesh, out);
	free(text);
	return rc;
}

s32 generatedModeldefReadParts(const char *sourcePath, modelnode *nodes, s32 nodeCount, generated_part_entry **out,
	s32 *outCount)
{
	size_t len = 0;
	char *text = generatedModeldefLoadSidecar(sourcePath, "model.parts.json", &len);
	const s32 rc = generatedModeldefParseParts(text, len, nodes, nodeCount, out, outCount);
	free(text);
	return rc;
}

// [SECTION] payloads

void generatedPayloadFree(generated_dl_payload *p)
{
	if (p) {
		free(p->baseaddr);
		free(p->vertices);
		free(p->gdl);
		memset(p, 0, sizeof(*p));
	}
}

namespace {

bool s_validFace(const obj_mesh *mesh, s32 face)
{
	return face >= 0 && face < mesh->triangle_count;
}

} // namespace

// Builds the vertices, one colour and the display list for one drawing node. It first settles
// which triangles are drawn and in what order, fills three vertices for each, writes the commands
// into a work list, then has that list finished into the payload's own buffer. Returns 1 on
// success and 0 on failure. A negative matrixIndex falls back to matrix 0.
s32 generatedModeldefBuildPayload(const obj_mesh *mesh, s32 groupIndex, const char *groupName, s32 matrixIndex,
	s32 modelSegment, const generated_render_stream *stream, generated_dl_payload *payload, bool fades)
{
	memset(payload, 0, sizeof(*payload));
	auto uses = [&](s32 face) {
		return s_validFace(mesh, face) && generatedModeldefTriangleUsesGroup(&mesh->triangles[face], groupIndex, groupName);
	};
	// The triangles in drawing order, and whether the render stream orders them.
	std::vector<s32> order;
	// The stream sets the order only if it holds at least one triangle row that this node really
	// draws. Otherwise the triangles are taken in mesh order and the stream's other rows for the
	// group are ignored.
	bool streamMode = false;
	s64 R = 0;
	for (s32 i = 0; stream && i < stream->row_count; i++) {
		const generated_render_row &row = stream->rows[i];
		if (generatedRenderRowUsesGroup(&row, groupName)) {
			R++;
			if (row.op == GENERATED_RENDER_TRI && uses(row.face)) {
				streamMode = true;
				// Stopping here is enough for the limit test below to fail: the list then holds
				// one triangle more than the limit divided by three, so three times its length
				// exceeds the limit.
				if (order.size() > GENERATED_MODELDEF_MAX_VERTICES / 3) {
					break; // refused below
				}
				order.push_back(row.face);
			}
		}
	}
	if (!streamMode) {
		order.clear();
		R = 0;
		for (s32 i = 0; i < mesh->triangle_count && order.size() <= GENERATED_MODELDEF_MAX_VERTICES / 3; i++) {
			if (uses(i)) {
				order.push_back(i);
			}
		}
	}
	const s64 T = (s64)order.size();
	if (3 * T > GENERATED_MODELDEF_MAX_VERTICES) {
		sysLogPrintf(LOG_WARNING,
			"MODASSET.COMPILER: hierarchy modeldef group '%s' draws more than %d vertices, the model node limit",
			groupName ? groupName : "(null)", GENERATED_MODELDEF_MAX_VERTICES);
		return 0;
	}
	// Counts runs of equal material in drawing order, not distinct materials, since each run needs
	// its own switch. Materials 2, 2, 5, 2 make three switches.
	s64 switches = 0;
	std::vector<bool> textureUsed((size_t)mesh->material_count, false);
	for (s64 k = 0; k < T; k++) {
		const obj_triangle &t = mesh->triangles[order[(size_t)k]];
		if (k == 0 || t.material_index != mesh->triangles[order[(size_t)k - 1]].material_index) {
			switches++;
		}
		const obj_material *m = objMeshTriangleMaterial(mesh, &t);
		if (m && objMaterialHasTexture(m)) {
			textureUsed[(size_t)t.material_index] = true;
		}
	}
	const s64 textured = std::count(textureUsed.begin(), textureUsed.end(), true);

	const s32 V = (s32)(3 * T);
	// An empty node still gets room for one zeroed vertex, so its vertex pointer is never null.
	payload->vertex_bytes = V ? (size_t)V * sizeof(Vtx) : sizeof(Vtx);
	// The colour sits behind the vertices at the next multiple of 8. Three triangles make 9
	// vertices of 12 bytes, 108 bytes in all, so the colour starts at offset 112.
	const size_t coloff = (payload->vertex_bytes + 7) & ~(size_t)7;
	payload->vertices = (Vtx *)calloc(1, coloff + sizeof(Col));
	if (!payload->vertices) {
		return 0;
	}
	payload->colours = (Col *)((u8 *)payload->vertices + coloff);
	// The single colour is white and fully opaque, and it serves the whole list.
	memset(payload->colours, 255, sizeof(Col));
	payload->vertex_count = V;
	payload->triangle_count = (s32)T;
	// A node that draws nothing is a success without a display list: gdl, baseaddr and seg_gdl
	// stay zero.
	if (T == 0) {
		return 1;
	}
	for (s64 k = 0; k < T; k++) {
		// Vertices are laid out in drawing order, three per triangle and none shared, so the k-th
		// triangle drawn must be the k-th in `order`. The command loops below depend on that.
		generatedFillTriangleVertices(mesh, &mesh->triangles[order[(size_t)k]], &payload->vertices[3 * k]);
	}

	const bool gun = modelSegment == 5;
	// Segmented addresses written here have their lowest bit set. The offsets added to them must
	// stay even, or that bit would be lost.
	const u32 vtxBase = gun ? 0x05000001u : 0x04000001u;
	const s32 nodeMtx = matrixIndex < 0 ? 0 : matrixIndex;
	std::vector<Gfx> work;
	// This only spares reallocations; the vector grows if more is needed. The 7 covers the first
	// matrix load, the five set-up commands and the end command, while V allows three commands per
	// triangle: a matrix load, a vertex load and the draw.
	work.reserve((size_t)(V + 3 * switches + 2 * R + 7));
	auto emit = [&](u32 w0, u32 w1) {
		Gfx g;
		generatedGfx(&g, w0, w1);
		work.push_back(g);
	};
	// Matrices are 64 bytes apart in segment 3, so matrix 2 is loaded from 0x03000081.
	auto mtxLoad = [&](s32 m) { emit(0x01020040u, 0x03000001u + 64u * (u32)m); };
	// Held by reference across all material switches of this list, so that each call can tell
	// whether texturing is on from the previous one.
	bool listTextured = false;
	auto material = [&](const obj_material *m) { generatedAppendMaterialSwitch(&work, m, &listTextured); };
	// Only mesh order starts with the node's matrix. In stream order each triangle makes sure of
	// its own matrix, so a load here could be wasted.
	if (!streamMode) {
		mtxLoad(nodeMtx);
	}
	// A gun list finds its colour in the same block as its vertices, at `coloff` of segment 5.
	// Other lists find it at the start of segment 6.
	emit(0x07000004u, gun ? 0x05000001u + (u32)coloff : 0x06000001u);
	emit(0xBB000000u, 0);
	emit(0xB6000000u, 0x000E3000u);
	emit(0xB7000000u, 0x00000204u);
	emit(0xFCFFFFFFu, 0xFFFE793Cu);
	u32 slot = 0;
	// Loads the next three vertices, 36 bytes per slot, and draws them. The draw command holds
	// vertex numbers times ten: 0x00, 0x0A and 0x14 are vertices 0, 1 and 2. `slot` goes up only
	// here, which keeps it in step with the vertex layout.
	auto triangle = [&]() {
		emit(0x04200024u, vtxBase + 36u * slot);
		emit(0xBF000000u, 0x00000A14u);
		slot++;
	};
	if (!streamMode) {
		s32 prevMtx = nodeMtx;
		for (s64 k = 0; k < T; k++) {
			const obj_triangle &t = mesh->triangles[order[(size_t)k]];
			const s32 m = t.matrix_index >= 0 ? t.matrix_index : nodeMtx;
			if (m != prevMtx) {
				mtxLoad(m);
				prevMtx = m;
			}
			if (k == 0 || t.material_index != mesh->triangles[order[(size_t)k - 1]].material_index) {
				material(objMeshTriangleMaterial(mesh, &t));
			}
			triangle();
		}
	} else {
		// These track which matrix and material the list has set so far, so that a triangle
		// repeats neither when the stream has just selected the right one.
		bool remembered = false;
		s32 rememberedMtx = -1;
		bool haveMaterial = false;
		s32 currentMaterial = -1;
		for (s32 i = 0; i < stream->row_count; i++) {
			const generated_render_row &row = stream->rows[i];
			if (!generatedRenderRowUsesGroup(&row, groupName)) {
				continue;
			}
			switch (row.op) {
			case GENERATED_RENDER_MTX:
				// In the N64 matrix command the low flag bit selects the projection matrix. Such
				// rows, and rows that name no matrix, write nothing and leave the remembered
				// matrix as it was.
				if (row.matrix >= 0 && !(row.params & 1)) {
					emit(0x01000040u | (u32)row.params << 16, 0x03000001u + 64u * (u32)row.matrix);
					remembered = true;
					rememberedMtx = row.matrix;
				}
				break;
			case GENERATED_RENDER_POP:
				// After a pop the matrix in force is no longer known, so it is forgotten and the
				// next triangle loads its own.
				emit(0, 0);
				remembered = false;
				break;
			case GENERATED_RENDER_MATERIAL:
				if (row.material >= 0 && row.material < mesh->material_count) {
					material(&mesh->materials[row.material]);
					haveMaterial = true;
					currentMaterial = row.material;
				}
				break;
			case GENERATED_RENDER_TRI: {
				// This must accept the same rows as the counting loop at the top. Were one more or
				// one fewer drawn, every later triangle would take the vertices of its neighbour.
				if (!uses(row.face)) {
					break;
				}
				const obj_triangle &t = mesh->triangles[row.face];
				// The row's own matrix wins, then the triangle's, then the node's. With -1 in the
				// row and 4 on the triangle, matrix 4 is used.
				const s32 m = row.matrix >= 0 ? row.matrix : t.matrix_index >= 0 ? t.matrix_index : nodeMtx;
				if (!remembered || m != rememberedMtx) {
					mtxLoad(m);
				}
				if (!haveMaterial || t.material_index != currentMaterial) {
					material(objMeshTriangleMaterial(mesh, &t));
					haveMaterial = true;
					currentMaterial = t.material_index;
				}
				triangle();
				remembered = true;
				rememberedMtx = m;
				break;
			}
			}
		}
	}
	emit(0xB8000000u, 0);
	// This runs over the whole work list, so it covers the set-up combine as well as those added
	// by material switches, and it must come before the list is finished.
	if (fades) {
		for (Gfx &g : work) {
			generatedFadingCombine(&g);
		}
	}

	const size_t finalCap = (size_t)(V + 2 * R + 256 * textured + 515 * switches + 4103);
	s32 expanded = 0;
	payload->gdl = generatedFinishList(work.data(), work.size(), textured > 0, finalCap, payload->vertices,
		&payload->gdl_bytes, &expanded);
	if (!payload->gdl) {
		generatedPayloadFree(payload);
		return 0;
	}
	// A gun node needs everything in one block addressed through segment 5: vertices, colour at
	// `coloff`, list 8 bytes later. With `coloff` 112 the list starts at 120, so seg_gdl is
	// 0x05000079. The commands can be copied unchanged because they already use offsets into this
	// layout.
	if (gun) {
		const size_t size = coloff + 8 + payload->gdl_bytes;
		u8 *block = (u8 *)calloc(1, size);
		if (!block) {
			generatedPayloadFree(payload);
			return 0;
		}
		memcpy(block, payload->vertices, (size_t)V * sizeof(Vtx));
		memset(block + coloff, 255, sizeof(Col));
		memcpy(block + coloff + 8, payload->gdl, payload->gdl_bytes);
		payload->baseaddr = block;
		payload->seg_gdl = 0x05000001u + (u32)(coloff + 8);
	}
	return 1;
}

// [SECTION] build

namespace {

// Owns everything the build has made so far, so each early return releases it all. A finished
// model escapes the cleanup only when `r` is set to null.
struct BuildState {
	generated_hierarchy h{};
	generated_render_stream stream{};
	generated_part_entry *parts = nullptr;
	s32 partCount = 0;
	generated_modeldef *r = nullptr;
	~BuildState()
	{
		generatedHierarchyFree(&h);
		generatedRenderStreamFree(&stream);
		free(parts);
		if (r) {
			// The payload array is tested for null because the model may be dropped before its
			// arrays were all allocated.
			for (s32 i = 0; r->dynamic_payloads && i < r->dynamic_payload_count; i++) {
				generatedPayloadFree(&r->dynamic_payloads[i]);
			}
			free(r->dynamic_payloads);
			free(r->dynamic_nodes);
			free(r->dynamic_rodatas);
			free(r->dynamic_parts);
			free(r);
		}
	}
};

// Adds the child behind its last sibling, so siblings keep the order in which they are added. The
// child must not already be in a list, since its own links are overwritten.
void s_appendChild(modelnode *parent, modelnode *child)
{
	child->parent = parent;
	child->next = nullptr;
	child->prev = nullptr;
	if (!parent->child) {
		parent->child = child;
		return;
	}
	modelnode *last = parent->child;
	while (last->next) {
		last = last->next;
	}
	last->next = child;
	child->prev = last;
}

const char *s_id(const asset_entry *entry)
{
	return entry && entry->id[0] ? entry->id : "(unknown)";
}

// Logs the reason and returns -1 for the caller to pass on. It releases nothing itself. A row of
// -1 means the fault lies in no single row.
s32 s_fail(const asset_entry *entry, const char *sourcePath, const char *why, s32 row)
{
	sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: hierarchy modeldef '%s' source=%s refused: %s (row %d)", s_id(entry),
		sourcePath ? sourcePath : "(null)", why, row);
	return -1;
}

} // namespace

void generatedModeldefAppendChild(modelnode *parent, modelnode *child)
{
	s_appendChild(parent, child);
}

// Compares the number alone, so equal part numbers count as ties and their order is up to the
// sort.
bool generatedPartCompare(const generated_part_entry &a, const generated_part_entry &b)
{
	return a.partnum < b.partnum;
}

// Returns 1 with a registered model in *out, 0 when there is no node tree to build from, and -1
// when the build is refused; *out is null unless the result is 1. `mesh` is changed on the way, as
// its triangles receive their matrix numbers.
s32 buildGeneratedModeldefFromMeshHierarchy(const asset_entry *entry, const char *sourcePath, obj_mesh *mesh,
	modeldef **out)
{
	*out = nullptr;
	BuildState st;
	const s32 hrc = generatedModeldefReadHierarchy(sourcePath, &st.h);
	if (hrc <= 0) {
		if (hrc < 0) {
			s_fail(entry, sourcePath, "model.nodes.json is malformed", -1);
		}
		return hrc;
	}
	// Faces and stream must be read before any node is built, because the display lists take their
	// matrices and order from them.
	if (generatedModeldefReadFaces(sourcePath, mesh) != 1) {
		return s_fail(entry, sourcePath, "model.faces.json is missing or does not give every triangle a matrix", -1);
	}
	if (generatedModeldefReadRenderStream(sourcePath, mesh, &st.stream) != 1) {
		return s_fail(entry, sourcePath, "model.render.json is missing or malformed", -1);
	}
	const s32 N = st.h.row_count;
	st.r = generatedModeldefAlloc();
	if (!st.r) {
		return -1;
	}
	generated_modeldef *r = st.r;
	// These arrays have their final size from the start and never move, so nodes, rodata and parts
	// can point into them. Zeroed memory leaves all links null and lets unused payload slots be
	// released.
	r->dynamic_nodes = (modelnode *)calloc((size_t)N, sizeof(modelnode));
	r->dynamic_rodatas = (modelrodata *)calloc((size_t)N, sizeof(modelrodata));
	r->dynamic_payloads = (generated_dl_payload *)calloc((size_t)N, sizeof(generated_dl_payload));
	if (!r->dynamic_nodes || !r->dynamic_rodatas || !r->dynamic_payloads) {
		return -1;
	}
	r->dynamic_payload_count = N; // every slot is released, used or not
	const bool body = entry && entry->type == ASSET_BODY;
	skeleton *skel = body ? generatedModeldefChrSkeleton() : generatedModeldefSkeletonFromMetadata(sourcePath);
	const bool gunSkel = generatedModeldefPreserveGunDlType(skel) != 0;
	snprintf(r->catalog_id, sizeof(r->catalog_id), "%.63s", entry && entry->id[0] ? entry->id : "");
	snprintf(r->source_path, sizeof(r->source_path), "%.1024s", sourcePath ? sourcePath : "");

	s32 payloads = 0;
	s64 totalVertices = 0, totalTriangles = 0;
	for (s32 i = 0; i < N; i++) {
		generated_hierarchy_row &row = st.h.rows[i];
		// Ids equal to row numbers let parents, switch targets and parts index the node array
		// directly, without a lookup.
		if (row.id != i) {
			return s_fail(entry, sourcePath, "node ids are not the row numbers", i);
		}
		s32 type = row.type;
		// A gun list is kept only if the skeleton calls for it; otherwise the node becomes a DL
		// node, with its data in segment 4 rather than 5.
		if (type == MODELNODETYPE_GUNDL && !gunSkel) {
			type = MODELNODETYPE_DL;
		}
		// The root of a body is made a CHRINFO node whatever the row says, so it gets no display
		// list and must name a matrix.
		if (i == 0 && body) {
			type = MODELNODETYPE_CHRINFO;
		}
		modelnode &node = r->dynamic_nodes[i];
		modelrodata &rd = r->dynamic_rodatas[i];
		node.rodata = &rd;
		generated_dl_payload *payload = nullptr;
		const s32 mcount = row.mcount <= 0 ? 1 : row.mcount;
		if (generatedModeldefTypeIsRender(type)) {
			const s32 seg = type == MODELNODETYPE_GUNDL ? 5 : 4;
			// Payload slots are handed out in sequence to drawing nodes only, so a slot number is
			// not the node number. There are N slots, enough even if every node draws.
			payload = &r->dynamic_payloads[payloads];
			row.payload_index = payloads++;
			if (!generatedModeldefBuildPayload(mesh, objMeshGroupIndexByName(mesh, row.group), row.group,
					row.render_mtx, seg, &st.stream, payload, mcount == 3 || mcount == 4)) {
				return s_fail(entry, sourcePath, "a display list could not be built", i);
			}
			totalVertices += payload->vertex_count;
			totalTriangles += payload->triangle_count;
			// Done after the payload is built, so the switch below fills this node's data as for
			// any other DL node.
			if (type == MODELNODETYPE_STARGUNFIRE) {
				type = MODELNODETYPE_DL;
			}
		}
		node.type = (u16)type;
		// The renderer writes the matrices these nodes name: each must be one the model has.
		if ((type == MODELNODETYPE_CHRINFO || type == MODELNODETYPE_POSITION || type == MODELNODETYPE_POSITIONHELD) &&
			row.mtx0 < 0) {
			return s_fail(entry, sourcePath, "a joint names no matrix", i);
		}
		switch (type) {
		case MODELNODETYPE_CHRINFO:
			rd.chrinfo.animpart = (u16)(row.part < 0 ? 0 : row.part);
			rd.chrinfo.mtxindex = (s16)row.mtx0;
			rd.chrinfo.unk04 = 0;
			break;
		case MODELNODETYPE_POSITION:
			rd.position.pos.x = row.pos_x;
			rd.position.pos.y = row.pos_y;
			rd.position.pos.z = row.pos_z;
			// A joint without a part stores 0xFFFF here, whereas a CHRINFO node without one stores
			// 0.
			rd.position.part = (u16)(row.part < 0 ? 0xFFFF : row.part);
			rd.position.mtxindexes[0] = (s16)row.mtx0;
			rd.position.mtxindexes[1] = (s16)(row.mtx1 < 0 ? -1 : row.mtx1);
			rd.position.mtxindexes[2] = (s16)(row.mtx2 < 0 ? -1 : row.mtx2);
			rd.position.drawdist = row.drawdist;
			break;
		case MODELNODETYPE_GUNDL:
			// For a gun node this holds a segmented address, not a real pointer: it counts from
			// `baseaddr`. The DL case below stores the real pointer to its list.
			rd.gundl.opagdl = (Gfx *)payload->seg_gdl;
			rd.gundl.baseaddr = payload->baseaddr;
			rd.gundl.vertices = (Vtx *)payload->baseaddr;
			rd.gundl.numvertices = (s16)payload->vertex_count;
			rd.gundl.unk12 = (s16)mcount;
			break;
		case MODELNODETYPE_DISTANCE:
			rd.distance.near = row.distance_near;
			rd.distance.far = row.distance_far;
			break;
		case MODELNODETYPE_REORDER:
			rd.reorder.unk00 = row.reorder_x;
			rd.reorder.unk04 = row.reorder_y;
			rd.reorder.unk08 = row.reorder_z;
			rd.reorder.unk0c[0] = row.reorder_axis_x;
			rd.reorder.unk0c[1] = row.reorder_axis_y;
			rd.reorder.unk0c[2] = row.reorder_axis_z;
			rd.reorder.side = (s16)row.reorder_side;
			break;
		case MODELNODETYPE_BBOX:
			rd.bbox.hitpart = row.hitpart;
			rd.bbox.xmin = row.xmin;
			rd.bbox.xmax = row.xmax;
			rd.bbox.ymin = row.ymin;
			rd.bbox.ymax = row.ymax;
			rd.bbox.zmin = row.zmin;
			rd.bbox.zmax = row.zmax;
			break;
		case MODELNODETYPE_POSITIONHELD:
			rd.positionheld.pos.x = row.pos_x;
			rd.positionheld.pos.y = row.pos_y;
			rd.positionheld.pos.z = row.pos_z;
			rd.positionheld.mtxindex = (s16)row.mtx0;
			break;
		case MODELNODETYPE_DL:
			rd.dl.opagdl = payload->gdl;
			rd.dl.colours = payload->colours;
			rd.dl.vertices = payload->vertices;
			rd.dl.numvertices = (s16)payload->vertex_count;
			rd.dl.mcount = (s16)mcount;
			rd.dl.numcolours = 1;
			break;
		default:
			break;
		}
	}

	// The matrix count must cover every index that any node, triangle or stream row names. A
	// highest index of 14 gives 15 matrices, and a model that names none still gets one.
	s32 maxMtx = -1;
	for (s32 i = 0; i < N; i++) {
		const generated_hierarchy_row &row = st.h.rows[i];
		maxMtx = std::max({maxMtx, row.mtx0, row.mtx1, row.mtx2, row.render_mtx});
	}
	for (s32 i = 0; i < mesh->triangle_count; i++) {
		maxMtx = std::max(maxMtx, mesh->triangles[i].matrix_index);
	}
	for (s32 i = 0; i < st.stream.row_count; i++) {
		maxMtx = std::max(maxMtx, st.stream.rows[i].matrix);
	}
	const s32 matrices = maxMtx >= 0 ? maxMtx + 1 : 1;
	// Triangles and stream rows stop at 32766, so only a node row that names matrix 32767 can get
	// this far and fail.
	if (matrices > 32767) {
		return s_fail(entry, sourcePath, "more matrices than a model holds", -1);
	}

	// The tree: a parent chain must end at a row without a parent, and the root has none.
	if (st.h.rows[0].parent >= 0 && st.h.rows[0].parent < N) {
		return s_fail(entry, sourcePath, "the root node has a parent", 0);
	}
	// With N rows, a chain without a cycle takes at most N - 1 steps, so more than N proves a
	// cycle. For 3 rows the longest sound chain takes 2 steps, while a cycle runs on to 4. This
	// must pass before linking.
	for (s32 i = 0; i < N; i++) {
		s32 p = st.h.rows[i].parent, steps = 0;
		while (p >= 0 && p < N && steps <= N) {
			p = st.h.rows[p].parent;
			steps++;
		}
		if (steps > N) {
			return s_fail(entry, sourcePath, "parent links form a cycle", i);
		}
	}
	for (s32 i = 0; i < N; i++) {
		const s32 p = st.h.rows[i].parent;
		// A parent below zero or beyond the last row counts as none. Such a node other than the
		// root is left unlinked, so a walk from the root does not reach it.
		if (p >= 0 && p < N) {
			s_appendChild(&r->dynamic_nodes[p], &r->dynamic_nodes[i]);
		}
	}
	// Switches show one of their own children; a link elsewhere would make the walk loop, so it stays empty.
	s32 droppedLinks = 0;
	// Turns a row number into a node pointer. An index outside the rows simply means no target.
	// One that names a node under another parent is counted for the warning and left null, and the
	// build goes on.
	auto child = [&](s32 self, s32 index) -> modelnode * {
		if (index < 0 || index >= N) {
			return nullptr;
		}
		if (st.h.rows[index].parent != self || index == self) {
			droppedLinks++;
			return nullptr;
		}
		return &r->dynamic_nodes[index];
	};
	for (s32 i = 0; i < N; i++) {
		const generated_hierarchy_row &row = st.h.rows[i];
		modelrodata &rd = r->dynamic_rodatas[i];
		switch (row.type) {
		case MODELNODETYPE_TOGGLE: rd.toggle.target = child(i, row.target); break;
		case MODELNODETYPE_DISTANCE: rd.distance.target = child(i, row.target); break;
		case MODELNODETYPE_REORDER:
			rd.reorder.unk18 = child(i, row.reorder_target_a);
			rd.reorder.unk1c = child(i, row.reorder_target_b);
			break;
		default: break;
		}
	}
	if (droppedLinks) {
		sysLogPrintf(LOG_WARNING,
			"MODASSET.COMPILER: hierarchy modeldef '%s' source=%s: %d switch links name no child of their node, left empty",
			s_id(entry), sourcePath ? sourcePath : "(null)", droppedLinks);
	}

	// Parts are read only now because their entries point straight at the finished node array.
	if (generatedModeldefReadParts(sourcePath, r->dynamic_nodes, N, &st.parts, &st.partCount) != 1) {
		return s_fail(entry, sourcePath, "model.parts.json is missing or malformed", -1);
	}
	// The table is in ascending part number. A stable sort keeps parts that share a number in file
	// order, so the result does not vary.
	std::stable_sort(st.parts, st.parts + st.partCount, generatedPartCompare);
	if (st.partCount > 0) {
		// One block holds both tables, pointers first and then the numbers. With 3 parts and
		// 8-byte pointers the numbers start at offset 24 and the block is 30 bytes. Putting the
		// pointers first keeps them aligned.
		const size_t bytes = (size_t)st.partCount * (sizeof(modelnode *) + sizeof(s16));
		r->dynamic_parts = calloc(1, bytes);
		if (!r->dynamic_parts) {
			return -1;
		}
		modelnode **nodes = (modelnode **)r->dynamic_parts;
		s16 *nums = (s16 *)(nodes + st.partCount);
		for (s32 i = 0; i < st.partCount; i++) {
			nodes[i] = st.parts[i].node;
			nums[i] = (s16)st.parts[i].partnum;
		}
	}

	modeldef &def = r->def;
	def.rootnode = &r->dynamic_nodes[0];
	def.skel = skel;
	def.parts = (modelnode **)r->dynamic_parts;
	def.numparts = (s16)st.partCount;
	def.nummatrices = (s16)matrices;
	def.scale = generatedModeldefScaleFromMetadata(sourcePath);
	def.numtexconfigs = 0;
	def.texconfigs = nullptr;
	// The per-instance data counts 16 bits wide: bound it over every node before the count could wrap.
	s64 rwWords = 0;
	for (s32 i = 0; i < N; i++) {
		// Uses the types as stored in the nodes, after the changes made above, not those in the
		// rows. Nodes outside the tree are counted too, so the sum can only err on the high side.
		switch (r->dynamic_nodes[i].type) {
		case MODELNODETYPE_CHRINFO: rwWords += MODEL_RWWORDS_CHRINFO; break;
		case MODELNODETYPE_HEADSPOT: rwWords += MODEL_RWWORDS_HEADSPOT; break;
		case MODELNODETYPE_DL: rwWords += MODEL_RWWORDS_DL; break;
		case MODELNODETYPE_DISTANCE:
		case MODELNODETYPE_REORDER:
		case MODELNODETYPE_0B:
		case MODELNODETYPE_CHRGUNFIRE:
		case MODELNODETYPE_TOGGLE: rwWords += 1; break;
		default: break;
		}
	}
	if (rwWords > 32767) {
		return s_fail(entry, sourcePath, "more per-instance data than a model holds", -1);
	}
	// Needs the linked tree, since it starts from the root node; the limit test above comes first
	// so that the s16 below can hold the length.
	const s32 rwdatalen = modelCalculateRwDataIndexes(def.rootnode);
	def.rwdatalen = (s16)rwdatalen;
	r->vertex_count = (s32)std::min<s64>(totalVertices, 0x7FFFFFFF);
	r->triangle_count = (s32)std::min<s64>(totalTriangles, 0x7FFFFFFF);
	generatedModeldefRegister(r);
	// The registered model must outlive this function, so it is taken out of the cleanup here.
	// Without this line the destructor would free it while *out still points to it.
	st.r = nullptr;
	*out = &r->def;
	const char *sym = modAssetCompilerSkeletonSymbolForPointer(skel);
	sysLogPrintf(LOG_NOTE,
		"MODASSET.COMPILER: built hierarchy modeldef '%s' source=%s nodes=%d parts=%d matrices=%d vertices=%d tris=%d "
		"rwdatalen=%d skeleton=%s",
		s_id(entry), sourcePath ? sourcePath : "(null)", N, st.partCount, matrices, r->vertex_count,
		r->triangle_count, def.rwdatalen, sym ? sym : "(none)");
	return 1;
}
