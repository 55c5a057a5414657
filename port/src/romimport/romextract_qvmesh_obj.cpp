/*
 * Model to OBJ conversion for mesh archives, with the node and part tables.
 *
 * The converted model is copied, its header offsets checked, then promoted
 * (skeleton id to skeleton, offsets to pointers, part table sorted). Nodes
 * are numbered in preorder (a node, its first child's subtree, then its
 * next sibling; at most 2,048 nodes and 2,048 levels). The drawable nodes'
 * display lists are interpreted the way the renderer would: vertex loads
 * into 64 slots, one- and four-triangle commands, the matrix stack (11
 * entries) and texture commands, which make materials. Each triangle is
 * written in the space of the model matrix that places it: untransformed
 * when the stack's top is a model matrix of the model's own table, else
 * transformed and mapped back into the node matrix's space.
 *
 * Every pointer taken from the model is accepted only when the bytes it
 * covers lie inside the private copy; bad addresses are counted and skipped,
 * never fatal. Walks use explicit stacks, so deep or long trees cannot
 * exhaust the thread's stack. A display list that calls a list already
 * being interpreted (itself, or one of its callers) is a cycle: the call is
 * skipped. Work and output are bounded by the model's size (commands run
 * and bytes of text per byte of model), so lists called many times over
 * cannot turn a small file into gigabytes; past either bound the model is
 * refused.
 *
 * Index:
 *   [SECTION] state and texts
 *   [SECTION] matrices
 *   [SECTION] materials
 *   [SECTION] display lists
 *   [SECTION] node tree
 *   [SECTION] tables
 *   [SECTION] entry point
 */
#include "romextract_qvmesh.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "catalog_readable_ids.h"
#include "game/modeldef.h"
#include "lib/model.h"
#include "system.h"

namespace {

// s_numberNodes stops giving numbers at this count. A node past it has no id, so references to it
// come out as -1.
constexpr s32 k_MaxNodes = 2048;
constexpr s32 k_MaxLevels = 2048;
// A node's own list runs at depth 1 and each nested call adds one. A call at depth 17 is skipped
// as if it were empty; it doesn't fail the model.
constexpr u32 k_MaxGdlDepth = 16;
// Bound for one run of one list, so a list with no end command still stops. The budget across the
// whole model is cmdBudget.
constexpr u32 k_MaxCmds = 8192;
constexpr s32 k_Slots = 64;
constexpr s32 k_StackMax = 11;
constexpr s32 k_MaxMatrices = 4096;
constexpr u32 k_MaxParts = 500;
constexpr s32 k_MaxTexnum = 3502;
// Hard ceiling for one text, 2 GiB. The Text writer tests against it directly, while Exporter::put
// uses the smaller limit derived from the model's size.
constexpr size_t k_TextCap = (size_t)1 << 31;
// Per byte of model: a 16-byte four-triangle command writes about 2 KiB of
// text, so 1 KiB per byte leaves room for lists shared by several nodes.
constexpr size_t k_TextPerModelByte = 1024;
constexpr size_t k_TextFloor = (size_t)1 << 20;
// Commands run per command the model holds, and a floor for small models.
constexpr u64 k_RunsPerCmd = 64;
constexpr u64 k_CmdFloor = (u64)1 << 16;

// [SECTION] state and texts

struct Mat {
	// Row-vector layout: rows 0 to 2 hold rotation and scale, and row 3 holds the translation in
	// m[3][0], m[3][1] and m[3][2].
	f32 m[4][4];
};

Mat s_identity()
{
	Mat r{};
	for (s32 i = 0; i < 4; i++) {
		r.m[i][i] = 1.0f;
	}
	return r;
}

/* A x B: A applied first (row vectors). */
Mat s_mul(const Mat &a, const Mat &b)
{
	Mat r{};
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			f32 s = 0;
			for (s32 k = 0; k < 4; k++) {
				s += a.m[i][k] * b.m[k][j];
			}
			r.m[i][j] = s;
		}
	}
	return r;
}

// One entry of Exporter::materials, which grows by appending only, so an index held in
// current_material or a render row stays valid. A texture number of -1 means none, and an empty
// tex makes s_writeMtl leave out the texture lines. w0 and w1 keep the raw command words, because
// they are part of what makes two materials equal.
struct Material {
	char name[64];
	char tex[128];
	char tex2[128];
	s32 texnum, texnum2, subcmd, smode, tmode, offset, shifts, shiftt, min, flag;
	u32 w0, w1;
	u32 triangle_count;
};

// Writer for the node, part and material tables. Once a piece doesn't fit, ok stays false even if
// a later, shorter piece is appended, so callers must return ok at the end instead of testing each
// add.
struct Text {
	std::string *s;
	bool ok = true;
	void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		char buf[1024];
		va_list ap;
		va_start(ap, fmt);
		const int n = vsnprintf(buf, sizeof(buf), fmt, ap);
		va_end(ap);
		// vsnprintf returns the length the text would have had, so it is clamped to what buf
		// holds. One add therefore writes at most 1,023 bytes, and longer rows have to be split
		// over several calls.
		put(buf, n < 0 ? 0 : (size_t)n < sizeof(buf) ? (size_t)n : sizeof(buf) - 1);
	}
	void put(const char *p, size_t n)
	{
		if (s->size() + n + 1 > k_TextCap) {
			ok = false;
			return;
		}
		s->append(p, n);
	}
};

/* A JSON string with quotes: '"' and '\\' escaped, tab, LF, CR as \t \n \r, other control bytes as \u00XX. */
std::string s_jsonString(const char *t)
{
	std::string o = "\"";
	// Bytes are read as unsigned so that values from 0x80 up don't compare as negative and fall
	// into the control-character branch. They are copied through unchanged.
	for (const u8 *p = (const u8 *)t; *p; p++) {
		char buf[8];
		switch (*p) {
		case '"': o += "\\\""; break;
		case '\\': o += "\\\\"; break;
		case '\t': o += "\\t"; break;
		case '\n': o += "\\n"; break;
		case '\r': o += "\\r"; break;
		default:
			if (*p < 0x20) {
				snprintf(buf, sizeof(buf), "\\u%04x", *p);
				o += buf;
			} else {
				o += (char)*p;
			}
		}
	}
	return o + "\"";
}

// All state of one conversion. s_exportGunDl copies the whole struct for a trial run and may
// assign it back, so a new field must make sense when copied. The three output pointers are not
// owned: a plain copy writes into the same strings until it is pointed elsewhere.
struct Exporter {
	// The private copy of the model. The pointers in def, the nodes and the vertex arrays lead
	// into it, so it must outlive the exporter and must not move.
	const u8 *base = nullptr;
	u32 size = 0;
	modeldef *def = nullptr;
	u16 filenum = 0;
	bool gun = false;
	bool cull = false;

	std::string *obj, *faces, *render;
	bool textFail = false;
	size_t textCap = k_TextCap;
	// Lists being interpreted, outermost first (at most k_MaxGdlDepth).
	std::vector<const u8 *> gdlActive;
	// Counts commands over all lists of the model, not per list, so the budget also catches many
	// short lists that are called again and again.
	u64 cmdsRun = 0, cmdBudget = 0;
	bool cycleLogged = false;

	// OBJ indexes start at 1. Each triangle writes three new vertices and shares none, so face
	// number f uses the indexes 3f+1 to 3f+3.
	u32 next_index = 1;
	qvmesh_obj_stats_t n{};

	std::vector<Mat> matrices;
	std::vector<modelnode *> nodes;
	std::unordered_map<const modelnode *, s32> ids;
	std::unordered_map<const modelnode *, s32> partnums;
	// Matrix index of the nearest ancestor of the node being exported, or -1. s_emitTri maps
	// transformed triangles back into this matrix's space.
	s32 current_node_mtx_index = -1;
	Mat stack[k_StackMax];
	// Runs parallel to stack: a valid index says that the entry stands for that matrix of the
	// model's table, while -1 marks a product or a fixed-point matrix. Both arrays must be pushed,
	// loaded and multiplied together.
	s32 stackIdx[k_StackMax];
	s32 stackSize = 0;
	std::vector<Material> materials;
	s32 current_material = -1;
	// Material named by the last usemtl line. Keeping it apart from current_material means that a
	// texture command with no triangle after it adds no usemtl line to the OBJ.
	s32 emitted_material = -1;
	// Goes into each render row. While it is empty, rows carry the name "default".
	char group[64] = "";
	// Bounding box of the positions written (gun culling).
	bool anyV = false;
	f32 vminx = 0, vmaxx = 0, vminy = 0, vmaxy = 0;

	// The offset is compared with size before the remainder is computed, so neither the
	// subtraction nor a huge len can wrap. With size 100, offset 96 and len 8 the test is 8 <= 4
	// and fails. Null is refused.
	bool inside(const void *p, u64 len) const
	{
		const uintptr_t a = (uintptr_t)p, b = (uintptr_t)base;
		return p && a >= b && a - b <= size && len <= size - (a - b);
	}
	// Copies through memcpy, so p needs no particular alignment. It doesn't check bounds: the
	// caller must have passed the range through inside first.
	template <typename T> T rd(const void *p) const
	{
		T v;
		memcpy(&v, p, sizeof(T));
		return v;
	}

	Text text(std::string *s) { return Text{s}; }
	// Appends formatted text within textCap. On the first overflow it logs and sets textFail,
	// which stays set; the text is dropped and the caller carries on. s_runGdl and s_exportNodes
	// look at the flag afterwards to stop the walk.
	void put(std::string *s, const char *fmt, ...) __attribute__((format(printf, 3, 4)))
	{
		char buf[1024];
		va_list ap;
		va_start(ap, fmt);
		const int k = vsnprintf(buf, sizeof(buf), fmt, ap);
		va_end(ap);
		const size_t len = k < 0 ? 0 : (size_t)k < sizeof(buf) ? (size_t)k : sizeof(buf) - 1;
		if (s->size() + len + 1 > textCap) {
			if (!textFail) {
				sysLogPrintf(LOG_WARNING, "romextract qvmesh: output of filenum=0x%04x passes %zu bytes (%u-byte model), refused",
						filenum, textCap, size);
			}
			textFail = true;
			return;
		}
		s->append(buf, len);
	}

	void renderRow(const char *command, s32 face, s32 mtx, u32 flags, s32 material)
	{
		const std::string g = s_jsonString(group[0] ? group : "default");
		const std::string c = s_jsonString(command);
		// The comma is written before a row and depends on render_cmd_count, so the counter must
		// step exactly once per row. Because a trial copy starts with the current count, its rows
		// can be appended later and still join up as valid JSON.
		put(render,
				"%s    { \"group\": %s, \"command\": %s, \"face_index\": %d, \"matrix_index\": %d, \"matrix_flags\": %u, "
				"\"matrix_mode\": { \"projection\": %s, \"load\": %s, \"push\": %s }, \"material_index\": %d }",
				n.render_cmd_count ? ",\n" : "", g.c_str(), c.c_str(), face, mtx, flags, (flags & 1) ? "true" : "false",
				(flags & 2) ? "true" : "false", (flags & 4) ? "true" : "false", material);
		n.render_cmd_count++;
	}
};

// [SECTION] matrices

s32 s_ownMtxIndex(const Exporter &e, const modelnode *node)
{
	if (!e.inside(node, sizeof(modelnode))) {
		return -1;
	}
	const modelrodata *r = node->rodata;
	// Only the low byte of the type selects the kind; higher bits are masked off. Each case first
	// checks the number of rodata bytes it needs, and failing that check reads the same as having
	// no matrix.
	switch (node->type & 0xFF) {
	case MODELNODETYPE_POSITION:
		// A position node holds three matrix indexes and the first one stands for the node here.
		// s_defaultMatrices fills all three.
		return e.inside(r, 24) ? e.rd<s16>(&r->position.mtxindexes[0]) : -1;
	case MODELNODETYPE_POSITIONHELD:
		return e.inside(r, 16) ? e.rd<s16>(&r->positionheld.mtxindex) : -1;
	case MODELNODETYPE_CHRINFO:
		return e.inside(r, 12) ? e.rd<s16>(&r->chrinfo.mtxindex) : -1;
	}
	return -1;
}

/* The matrix index of the nearest ancestor that has one, -1 when none. */
s32 s_ancestorMtxIndex(const Exporter &e, const modelnode *node)
{
	const modelnode *p = e.inside(node, sizeof(modelnode)) ? node->parent : nullptr;
	// The search starts at the parent, so a node's own matrix is not considered. The step limit
	// ends the loop when parent links form a ring. The result may still lie beyond the matrix
	// table, so callers test it with s_validMtx.
	for (s32 steps = 0; p && steps < k_MaxLevels && e.inside(p, sizeof(modelnode)); steps++) {
		const s32 idx = s_ownMtxIndex(e, p);
		if (idx >= 0) {
			return idx;
		}
		p = p->parent;
	}
	return -1;
}

bool s_validMtx(const Exporter &e, s32 idx)
{
	return idx >= 0 && idx < (s32)e.matrices.size();
}

// Sets matrix idx to a translation by pos, placed under the ancestor's matrix if there is one.
// With pos (10, 0, 0) and an ancestor at (0, 5, 0) the new row 3 is (10, 5, 0). An invalid idx,
// such as the -1 of an unused entry, is ignored.
void s_placeAt(Exporter &e, s32 idx, const coord &pos, s32 anc)
{
	if (!s_validMtx(e, idx)) {
		return;
	}
	Mat t = s_identity();
	t.m[3][0] = pos.x;
	t.m[3][1] = pos.y;
	t.m[3][2] = pos.z;
	e.matrices[(size_t)idx] = s_validMtx(e, anc) ? s_mul(t, e.matrices[(size_t)anc]) : t;
}

// Builds the resting pose, which consists of translations alone. A node's children are pushed
// after the node itself has been handled, so the ancestor matrix that s_placeAt multiplies by is
// already filled in when a descendant needs it.
void s_defaultMatrices(Exporter &e)
{
	struct Item {
		modelnode *node;
		s32 level;
	};
	std::vector<Item> todo;
	if (e.def->rootnode) {
		todo.push_back({e.def->rootnode, 0});
	}
	while (!todo.empty()) {
		const Item it = todo.back();
		todo.pop_back();
		modelnode *node = it.node;
		if (it.level > k_MaxLevels || !e.inside(node, sizeof(modelnode))) {
			continue;
		}
		const modelrodata *r = node->rodata;
		const s32 anc = s_ancestorMtxIndex(e, node);
		switch (node->type & 0xFF) {
		case MODELNODETYPE_POSITION:
			if (e.inside(r, 24)) {
				const coord pos = e.rd<coord>(&r->position.pos);
				for (s32 i = 0; i < 3; i++) {
					s_placeAt(e, e.rd<s16>(&r->position.mtxindexes[i]), pos, anc);
				}
			}
			break;
		case MODELNODETYPE_POSITIONHELD:
			if (e.inside(r, 16)) {
				s_placeAt(e, e.rd<s16>(&r->positionheld.mtxindex), e.rd<coord>(&r->positionheld.pos), anc);
			}
			break;
		case MODELNODETYPE_CHRINFO:
			if (e.inside(r, 12)) {
				const s32 idx = e.rd<s16>(&r->chrinfo.mtxindex);
				// This kind carries no offset of its own and takes over the ancestor's matrix.
				// Without a valid ancestor the entry keeps the identity it was created with.
				if (s_validMtx(e, idx) && s_validMtx(e, anc)) {
					e.matrices[(size_t)idx] = e.matrices[(size_t)anc];
				}
			}
			break;
		}
		// The sibling goes on the stack first so that the child's subtree is popped and finished
		// before it.
		if (node->next) {
			todo.push_back({node->next, it.level + 1});
		}
		if (node->child) {
			todo.push_back({node->child, it.level + 1});
		}
	}
}

/* Resolves a matrix command's word: 1 with the matrix and its model index (-1 for a fixed-point one). */
bool s_resolveMtx(Exporter &e, u64 w1, Mat *out, s32 *index)
{
	// Form of a reference into the model's matrix table: low bit set, segment 3, and an offset
	// that is a multiple of 64, the size of one matrix. For 0x03000081 the shift by 6 and the mask
	// give index 2. An index outside the table falls through to the address handling below.
	if ((w1 & 1) && ((w1 >> 24) & 0xF) == 3 && ((w1 >> 1) & 0x1F) == 0) {
		const s32 idx = (s32)((w1 >> 6) & 0x3FFFF);
		if (s_validMtx(e, idx)) {
			*out = e.matrices[(size_t)idx];
			*index = idx;
			e.n.mtx_model_ref_count++;
			return true;
		}
	}
	const u64 v = w1 & ~(u64)1;
	const u8 *p = (const u8 *)(uintptr_t)v;
	// The word may be a promoted pointer into the copy or still a segment address. In the second
	// case the low 24 bits serve as an offset, and all 64 bytes must fit or the command is counted
	// as bad.
	if (!e.inside(p, 64)) {
		const u64 off = v & 0xFFFFFF;
		if (off + 64 > e.size) {
			return false;
		}
		p = e.base + off;
	}
	// The matrix is stored as 16.16 fixed point, with sixteen integer halves in the first 32 bytes
	// and their fractions in the next 32. Halves are packed two per word, the even element in the
	// upper 16 bits. Integer half 0xFFFF with fraction 0x8000 gives -32768 / 65536 = -0.5.
	for (s32 i = 0; i < 16; i++) {
		const u32 iw = e.rd<u32>(p + 4 * (i / 2)), fw = e.rd<u32>(p + 32 + 4 * (i / 2));
		const u32 ih = (i & 1) ? (iw & 0xFFFF) : (iw >> 16);
		const u32 fh = (i & 1) ? (fw & 0xFFFF) : (fw >> 16);
		out->m[i / 4][i % 4] = (f32)(s32)(ih << 16 | fh) / 65536.0f;
	}
	*index = -1;
	return true;
}

void s_applyMtxCommand(Exporter &e, u64 w0, u64 w1)
{
	e.n.mtx_cmd_count++;
	const u32 flags = (u32)(w0 >> 16) & 0xFF;
	Mat m;
	s32 idx = -1;
	if (!s_resolveMtx(e, w1, &m, &idx)) {
		e.n.mtx_bad_addr_count++;
		return;
	}
	// A projection matrix doesn't place vertices in the model, so it leaves the stack alone and
	// writes no render row. It has already been counted by then.
	if (flags & 1) {
		return;
	}
	if (e.stackSize == 0) {
		e.stack[0] = s_identity();
		e.stackIdx[0] = e.current_node_mtx_index;
		e.stackSize = 1;
	}
	// The last push allowed is at size 10, which fills all 11 entries. On a full stack the push is
	// dropped, yet the load or multiply below still changes the top.
	if ((flags & 4) && e.stackSize <= 10) {
		e.stack[e.stackSize] = e.stack[e.stackSize - 1];
		e.stackIdx[e.stackSize] = e.stackIdx[e.stackSize - 1];
		e.stackSize++;
	}
	if (flags & 2) {
		// A load keeps the table index, so the triangles that follow can be written untransformed
		// in that matrix's space.
		e.stack[e.stackSize - 1] = m;
		e.stackIdx[e.stackSize - 1] = idx;
	} else {
		// The new matrix is applied before the one already on the stack. The product matches no
		// table entry, so its index becomes -1 and s_emitTri has to transform the vertices.
		e.stack[e.stackSize - 1] = s_mul(m, e.stack[e.stackSize - 1]);
		e.stackIdx[e.stackSize - 1] = -1;
	}
	e.renderRow("mtx", -1, idx, flags, -1);
}

// [SECTION] materials

s32 s_addDefaultMaterial(Exporter &e)
{
	// This must be the first entry of the list, since s_emitTri falls back to index 0. Its texture
	// numbers of -1 can't match a texture command, whose first number is taken from 12 bits and is
	// never negative.
	Material m{};
	snprintf(m.name, sizeof(m.name), "qv_default");
	m.texnum = m.texnum2 = m.subcmd = -1;
	e.materials.push_back(m);
	return 0;
}

// Makes a lower-case name part: each run of other characters becomes one underscore, with none at
// the start or end. "Foo--Bar 2!" turns into "foo_bar_2". The result has at most 47 characters.
void s_slug(const char *id, char *out, size_t cap)
{
	size_t k = 0;
	bool gap = false;
	for (const char *p = id; *p && k + 1 < cap && k < 47; p++) {
		char c = *p;
		if (c >= 'A' && c <= 'Z') {
			c = (char)(c - 'A' + 'a');
		}
		const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
		if (!alnum) {
			gap = k > 0;
			continue;
		}
		// The underscore is written together with the character after it, and only when both fit.
		// That is why a name cut at the limit can't end in an underscore.
		if (gap && k + 2 < cap && k < 46) {
			out[k++] = '_';
		}
		gap = false;
		out[k++] = c;
	}
	out[k] = '\0';
	if (!k) {
		snprintf(out, cap, "texture");
	}
}

void s_textureCommand(Exporter &e, u32 w0, u32 w1)
{
	const s32 texnum = (s32)(w1 & 0xFFF);
	const s32 sub = (s32)(w0 & 7);
	// Only subcommand 1 carries a second texture, in bits 12 to 23. With w1 = 0x5003 the first
	// number is 3, and the second is 5 for subcommand 1 and -1 for the others.
	s32 texnum2 = sub == 1 ? (s32)((w1 >> 12) & 0xFFF) : -1;
	// A number past the limit leaves the current material in force and writes no row. A bad second
	// number, by contrast, is merely dropped and the material is kept.
	if (texnum > k_MaxTexnum) {
		return;
	}
	if (texnum2 > k_MaxTexnum) {
		texnum2 = -1;
	}
	s32 found = -1;
	for (size_t i = 0; i < e.materials.size(); i++) {
		const Material &m = e.materials[i];
		// The raw words are compared too, so the same texture with another wrap mode or shift
		// becomes a material of its own.
		if (m.texnum == texnum && m.texnum2 == texnum2 && m.subcmd == sub && m.w0 == w0 && m.w1 == w1) {
			found = (s32)i;
			break;
		}
	}
	if (found < 0) {
		Material m{};
		m.texnum = texnum;
		m.texnum2 = texnum2;
		m.subcmd = sub;
		m.smode = (s32)(w0 >> 22) & 3;
		m.tmode = (s32)(w0 >> 20) & 3;
		m.offset = (s32)(w0 >> 18) & 3;
		m.shifts = (s32)(w0 >> 14) & 0xF;
		m.shiftt = (s32)(w0 >> 10) & 0xF;
		m.flag = (s32)(w0 >> 9) & 1;
		m.min = (s32)(w1 >> 24) & 0xFF;
		m.w0 = w0;
		m.w1 = w1;
		catalogReadableTextureId(texnum, m.tex, sizeof(m.tex));
		if (texnum2 >= 0) {
			catalogReadableTextureId(texnum2, m.tex2, sizeof(m.tex2));
		}
		char ord[16], slug[48];
		// The ordinal comes from the list's length before the append, so it depends on the order
		// in which materials first appear. The default material holds place 0 and the first
		// textured one gets ordinal 1.
		catalogReadableAlphaOrdinal((s32)e.materials.size(), ord, sizeof(ord));
		s_slug(m.tex, slug, sizeof(slug));
		char name[sizeof(ord) + sizeof(slug) + 8];
		snprintf(name, sizeof(name), "mat_%s_%s", ord, slug);
		snprintf(m.name, sizeof(m.name), "%.63s", name); // names hold at most 63 characters
		e.materials.push_back(m);
		found = (s32)e.materials.size() - 1;
	}
	e.current_material = found;
	e.renderRow("material", -1, -1, 0, found);
}

// [SECTION] display lists

/* Writes one triangle of three loaded vertices. */
void s_emitTri(Exporter &e, const Vtx *v[3])
{
	if (e.stackSize == 0) {
		e.stack[0] = s_identity();
		e.stackIdx[0] = e.current_node_mtx_index;
		e.stackSize = 1;
	}
	s32 faceMtx = e.stackIdx[e.stackSize - 1];
	f32 pos[3][3];
	// The top of the stack is a table matrix, so the raw coordinates are already in that matrix's
	// space. They are written as they are, and the face row names the matrix.
	if (s_validMtx(e, faceMtx)) {
		for (s32 i = 0; i < 3; i++) {
			pos[i][0] = v[i]->x;
			pos[i][1] = v[i]->y;
			pos[i][2] = v[i]->z;
		}
	} else {
		// The vertices go through the stack's top into model space, then through the inverse of
		// the node's matrix if it has one. This way the face can still refer to a table matrix.
		const Mat &t = e.stack[e.stackSize - 1];
		const bool node = s_validMtx(e, e.current_node_mtx_index);
		const Mat *nm = node ? &e.matrices[(size_t)e.current_node_mtx_index] : nullptr;
		f32 inv[3][3];
		bool invertible = false;
		if (nm) {
			const f32(*a)[4] = nm->m;
			const f32 det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
					a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
			// The 3x3 part is inverted by cofactors divided by the determinant. Below this
			// threshold the matrix counts as singular, and the vertices stay in transformed space.
			if (fabsf(det) >= 1e-6f) {
				invertible = true;
				inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
				inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
				inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
				inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
				inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
				inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
				inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
				inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
				inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
			}
		}
		for (s32 i = 0; i < 3; i++) {
			const f32 p[3] = {(f32)v[i]->x, (f32)v[i]->y, (f32)v[i]->z};
			f32 q[3];
			for (s32 c = 0; c < 3; c++) {
				q[c] = p[0] * t.m[0][c] + p[1] * t.m[1][c] + p[2] * t.m[2][c] + t.m[3][c];
			}
			if (invertible) {
				// Undoes the matrix in reverse order, translation first and then the 3x3 part.
				// With the node matrix at (10, 0, 0) and an identity 3x3 part, q = (13, 2, 0)
				// comes back as (3, 2, 0).
				const f32 d[3] = {q[0] - nm->m[3][0], q[1] - nm->m[3][1], q[2] - nm->m[3][2]};
				for (s32 c = 0; c < 3; c++) {
					q[c] = d[0] * inv[0][c] + d[1] * inv[1][c] + d[2] * inv[2][c];
				}
			}
			memcpy(pos[i], q, sizeof(q));
		}
		// A face always names a matrix index. Without a valid node matrix it is 0, and the
		// positions are those left by the stack's top.
		faceMtx = node ? e.current_node_mtx_index : 0;
	}
	if (e.current_material < 0 || e.current_material >= (s32)e.materials.size()) {
		e.current_material = 0;
	}
	if (e.current_material != e.emitted_material) {
		e.put(e.obj, "usemtl %s\n", e.materials[(size_t)e.current_material].name);
		e.emitted_material = e.current_material;
		e.n.material_switch_count++;
	}
	for (s32 i = 0; i < 3; i++) {
		e.put(e.obj, "v %.6f %.6f %.6f\n", (double)pos[i][0], (double)pos[i][1], (double)pos[i][2]);
		// The first vertex seeds the box, so it doesn't start out containing the origin.
		// s_exportGunDl resets anyV to measure one node alone.
		if (!e.anyV) {
			e.vminx = e.vmaxx = pos[i][0];
			e.vminy = e.vmaxy = pos[i][1];
			e.anyV = true;
		}
		e.vminx = fminf(e.vminx, pos[i][0]);
		e.vmaxx = fmaxf(e.vmaxx, pos[i][0]);
		e.vminy = fminf(e.vminy, pos[i][1]);
		e.vmaxy = fmaxf(e.vmaxy, pos[i][1]);
	}
	for (s32 i = 0; i < 3; i++) {
		// Texture coordinates are stored in 32nds, and the vertical one is flipped for OBJ. For s
		// = 64 and t = 16 the line reads 2.0 and 0.5.
		e.put(e.obj, "vt %.6f %.6f\n", (double)v[i]->s / 32.0, 1.0 - (double)v[i]->t / 32.0);
	}
	const u32 k = e.next_index;
	e.put(e.obj, "f %u/%u %u/%u %u/%u\n", k, k, k + 1, k + 1, k + 2, k + 2);
	e.next_index += 3;
	const u32 face = e.n.triangle_count;
	// The face number and the comma both come from triangle_count before it is raised, so the
	// increment has to stay below this row and the render row.
	e.put(e.faces, "%s    { \"face_index\": %u, \"matrix_index\": %d }", face ? ",\n" : "", face, faceMtx);
	e.renderRow("tri", (s32)face, faceMtx, 0, e.current_material);
	e.n.triangle_count++;
	e.materials[(size_t)e.current_material].triangle_count++;
	e.n.transformed_vertex_count += 3;
}

// Loaded vertices as pointers into the node's array. Each run of a list has its own set, so a
// called list neither sees its caller's vertices nor changes them, unlike the matrix stack and the
// material, which live in Exporter.
struct Slots {
	const Vtx *v[k_Slots] = {};
	// One past the highest slot named by a load so far. A slot below it can still be null when the
	// load ran past the end of the array, which is why s_triangle also tests the pointers.
	s32 loaded = 0;
};

void s_loadVertices(Exporter &e, u64 w0, u64 w1, const Vtx *arr, s32 count, Slots &slots)
{
	e.n.vtx_cmd_count++;
	const s32 first = (s32)((w0 >> 16) & 0xF);
	// The low 16 bits give the length in bytes at 12 bytes per vertex, so 0x30 means four
	// vertices.
	const s32 num = (s32)((w0 & 0xFFFF) / 12);
	const u64 a = w1 & ~(u64)1;
	const uintptr_t ap = (uintptr_t)a, start = (uintptr_t)arr, end = start + (uintptr_t)count * 12;
	s64 src = -1;
	// Three address forms are tried in turn: a pointer into this array, a segment 4 address
	// counted from the array's start, and an offset into the model that falls inside the array.
	// 0x04000018 is of the second form and gives vertex 24 / 12 = 2. If none fits, src stays -1
	// and the whole load is skipped.
	if (ap >= start && ap < end) {
		src = (s64)((ap - start) / 12);
	} else if (((a >> 24) & 0xF) == 4) {
		if ((a & 0xFFFFFF) % 12 == 0) {
			src = (s64)((a & 0xFFFFFF) / 12);
		}
	} else {
		const u64 off = a & 0xFFFFFF;
		const uintptr_t p = (uintptr_t)e.base + off;
		if (off + 12 <= e.size && p >= start && p < end) {
			src = (s64)((p - start) / 12);
		}
	}
	if (src < 0) {
		e.n.vtx_bad_addr_count++;
		return;
	}
	for (s32 i = 0; i < num; i++) {
		if (first + i >= k_Slots) {
			break;
		}
		// Vertices past the end of the array are left out, and their slots keep whatever an
		// earlier load put there.
		if (src + i < count) {
			slots.v[first + i] = &arr[src + i];
			e.n.vtx_slot_count++;
		}
	}
	if (first + num > slots.loaded) {
		slots.loaded = first + num > k_Slots ? k_Slots : first + num;
	}
}

void s_triangle(Exporter &e, s32 a, s32 b, s32 c, Slots &slots)
{
	const s32 hi = a > b ? a : b;
	if (hi < slots.loaded && c < slots.loaded) {
		e.n.tri_attempt_count++;
		// Indexes below the loaded mark may still refer to empty slots. Such a triangle counts as
		// an attempt but is not written, so tri_attempt_count can exceed triangle_count.
		if (slots.v[a] && slots.v[b] && slots.v[c]) {
			const Vtx *v[3] = {slots.v[a], slots.v[b], slots.v[c]};
			s_emitTri(e, v);
		}
	} else {
		e.n.tri_missing_slot_count++;
	}
}

// Declared ahead because the two functions call each other: s_exportGdl checks an address and runs
// the list, and s_runGdl comes back here for a nested call.
bool s_runGdl(Exporter &e, const u8 *p, const Vtx *arr, s32 count, u32 depth);

bool s_exportGdl(Exporter &e, u64 addr, const Vtx *arr, s32 count, u32 depth)
{
	// True means carry on, also when there is nothing to run, as with a node whose second list is
	// null. False is kept for the hard stops, a spent command budget or text limit, and ends the
	// whole export.
	if (!addr || !arr || count <= 0 || depth > k_MaxGdlDepth) {
		return true;
	}
	const u64 a = addr & ~(u64)1;
	const u8 *p = (const u8 *)(uintptr_t)a;
	if (!e.inside(p, 16)) {
		if ((a & 0xFFFFFF) + 16 > e.size) {
			return true;
		}
		p = e.base + (a & 0xFFFFFF);
	}
	// The array is checked once here, before any list runs, so s_loadVertices can hand out
	// pointers to entries below count without testing each one.
	if (!e.inside(arr, (u64)count * 12)) {
		return true;
	}
	// Compares resolved start addresses, so the same list is recognised whether it was called by
	// pointer or by offset. Lists are removed again when they end, so a second call in sequence is
	// not a cycle.
	for (const u8 *active : e.gdlActive) {
		if (active == p) {
			if (!e.cycleLogged) {
				sysLogPrintf(LOG_WARNING, "romextract qvmesh: display list at offset 0x%x of filenum=0x%04x calls itself, call skipped",
						(u32)(p - e.base), e.filenum);
				e.cycleLogged = true;
			}
			e.n.gdl_cycle_count++;
			return true;
		}
	}
	e.n.gdl_count++;
	e.gdlActive.push_back(p);
	const bool ok = s_runGdl(e, p, arr, count, depth);
	e.gdlActive.pop_back();
	return ok;
}

bool s_runGdl(Exporter &e, const u8 *p, const Vtx *arr, s32 count, u32 depth)
{
	Slots slots;
	for (u32 i = 0; i < k_MaxCmds; i++, p += 16) {
		// A list that runs off the end of the model ends here quietly, and what it has drawn so
		// far is kept.
		if (!e.inside(p, 16)) {
			break;
		}
		// Unlike the per-list limit, passing this budget refuses the model: false travels up
		// through every nested call.
		if (++e.cmdsRun > e.cmdBudget) {
			sysLogPrintf(LOG_WARNING, "romextract qvmesh: display lists of filenum=0x%04x run past %llu commands (%u-byte model), refused",
					e.filenum, (unsigned long long)e.cmdBudget, e.size);
			return false;
		}
		const u64 w0 = e.rd<u64>(p), w1 = e.rd<u64>(p + 8);
		// Each command is two 64-bit words, and the opcode sits in bits 24 to 31 of the first.
		const u32 op = (u32)(w0 >> 24) & 0xFF;
		if (op == 0xB8) {
			break;
		}
		switch (op) {
		case 0x00:
			e.n.popmtx_cmd_count++;
			// The bottom entry stays, so triangles after too many pops still have a matrix. The
			// render row is written either way.
			if (e.stackSize > 1) {
				e.stackSize--;
			}
			e.renderRow("pop", -1, -1, 0, -1);
			break;
		case 0x01:
			s_applyMtxCommand(e, w0, w1);
			break;
		case 0x04:
			s_loadVertices(e, w0, w1, arr, count, slots);
			break;
		case 0x06:
			// The called list returns here and the next command follows. Matrix and material
			// changes it made remain in force.
			if (!s_exportGdl(e, w1, arr, count, depth + 1)) {
				return false;
			}
			break;
		case 0xB1:
			e.n.tri_cmd_count++;
			for (s32 k = 0; k < 4; k++) {
				// Four triangles are packed in nibbles, with the first two corners in w1 and the
				// third in w0. If w1 = 0x10 and the low 16 bits of w0 are 0x0002, the first
				// triangle is 0, 1, 2 and the other three are all zeros.
				const s32 ta = (s32)(w1 >> (8 * k)) & 0xF, tb = (s32)(w1 >> (8 * k + 4)) & 0xF;
				const s32 tc = (s32)(w0 >> (4 * k)) & 0xF;
				// Three equal corners mark an unused place in the command, so it is not counted as
				// an attempt.
				if (ta == tb && tb == tc) {
					continue;
				}
				s_triangle(e, ta, tb, tc, slots);
			}
			break;
		case 0xBF:
			e.n.tri_cmd_count++;
			// Slot numbers are stored multiplied by 10: 0x000A14 in the low 24 bits stands for
			// slots 0, 1 and 2.
			s_triangle(e, (s32)((w1 >> 16) & 0xFF) / 10, (s32)((w1 >> 8) & 0xFF) / 10, (s32)(w1 & 0xFF) / 10, slots);
			break;
		case 0xC0:
			s_textureCommand(e, (u32)w0, (u32)w1);
			break;
		default:
			break;
		}
		// Tested after each command, since put drops text without reporting back. It ends the walk
		// soon after the limit is reached.
		if (e.textFail) {
			return false;
		}
	}
	return !e.textFail;
}

// [SECTION] node tree

s32 s_nodeId(const Exporter &e, const modelnode *node)
{
	auto it = e.ids.find(node);
	return it == e.ids.end() ? -1 : it->second;
}

s32 s_partnum(const Exporter &e, const modelnode *node)
{
	auto it = e.partnums.find(node);
	return it == e.partnums.end() ? -1 : it->second;
}

// A node's number is its position in e.nodes and also its row in the node table. For a root with
// child A, A's child C and A's sibling B, the numbers are root 0, A 1, C 2, B 3. A node met a
// second time is skipped, which also ends loops in the links.
void s_numberNodes(Exporter &e)
{
	struct Item {
		modelnode *node;
		s32 level;
	};
	std::vector<Item> todo;
	if (e.def->rootnode) {
		todo.push_back({e.def->rootnode, 0});
	}
	while (!todo.empty() && (s32)e.nodes.size() < k_MaxNodes) {
		const Item it = todo.back();
		todo.pop_back();
		if (it.level > k_MaxLevels || !e.inside(it.node, sizeof(modelnode)) || e.ids.count(it.node)) {
			continue;
		}
		e.ids[it.node] = (s32)e.nodes.size();
		e.nodes.push_back(it.node);
		if (it.node->next) {
			todo.push_back({it.node->next, it.level + 1});
		}
		if (it.node->child) {
			todo.push_back({it.node->child, it.level + 1});
		}
	}
}

void s_readParts(Exporter &e)
{
	const s32 num = e.def->numparts;
	// The table holds num pointers of 8 bytes, followed by num 16-bit part numbers, so 10 bytes
	// per part. With three parts the numbers start at byte 24.
	if (num <= 0 || !e.inside(e.def->parts, (u64)num * 10)) {
		return;
	}
	const u8 *p = (const u8 *)e.def->parts;
	for (s32 i = 0; i < num; i++) {
		const modelnode *node = e.rd<modelnode *>(p + 8 * (size_t)i);
		const s16 pn = e.rd<s16>(p + 8 * (size_t)num + 2 * (size_t)i);
		// emplace keeps the first entry, so a node listed under two part numbers answers to the
		// earlier one. The part table still lists both.
		e.partnums.emplace(node, pn);
	}
}

bool s_isSwitchPart(s32 pn)
{
	return pn == 46 || pn == 47 || pn == 66 || pn == 90 || pn == 91 || pn == 92;
}

/* Vertex array and count of a drawable node, or false. */
bool s_nodeVertices(const Exporter &e, const modelnode *node, const Vtx **arr, s32 *count)
{
	// The caller must have checked the node itself. False covers both kinds without vertices and
	// rodata that doesn't fit. The array returned is not checked here; s_exportGdl does that.
	const modelrodata *r = node->rodata;
	switch (node->type & 0xFF) {
	case MODELNODETYPE_DL:
		if (!e.inside(r, 40)) return false;
		*arr = e.rd<Vtx *>(&r->dl.vertices);
		*count = e.rd<s16>(&r->dl.numvertices);
		return true;
	case MODELNODETYPE_GUNDL:
		if (!e.inside(r, 40)) return false;
		*arr = e.rd<Vtx *>(&r->gundl.vertices);
		*count = e.rd<s16>(&r->gundl.numvertices);
		return true;
	case MODELNODETYPE_STARGUNFIRE:
		if (!e.inside(r, 32)) return false;
		*arr = e.rd<Vtx *>(&r->stargunfire.vertices);
		*count = 4;
		return true;
	}
	return false;
}

// True when the box lies wholly beyond one edge. A box that touches or crosses an edge stays: maxx
// = -201 is outside, maxx = -200 is not.
bool s_outsideWindow(f32 minx, f32 maxx, f32 miny, f32 maxy)
{
	return minx > 200 || maxx < -200 || miny > 250 || maxy < -250;
}

bool s_exportGunDl(Exporter &e, modelnode *node, s32 id)
{
	const modelrodata *r = node->rodata;
	const Vtx *arr = nullptr;
	s32 count = 0;
	s_nodeVertices(e, node, &arr, &count);
	// A first test on the raw vertices avoids interpreting the lists at all. It ignores matrices,
	// so the positions actually written are tested again further down.
	if (e.cull && count > 0 && e.inside(arr, (u64)count * 12)) {
		s32 minx = 0x7FFF, maxx = -0x8000, miny = 0x7FFF, maxy = -0x8000;
		for (s32 i = 0; i < count; i++) {
			const Vtx v = e.rd<Vtx>(&arr[i]);
			minx = v.x < minx ? v.x : minx;
			maxx = v.x > maxx ? v.x : maxx;
			miny = v.y < miny ? v.y : miny;
			maxy = v.y > maxy ? v.y : maxy;
		}
		if (s_outsideWindow((f32)minx, (f32)maxx, (f32)miny, (f32)maxy)) {
			return true;
		}
	}
	std::string cobj, cfaces, crender;
	// The lists run on a copy with its own strings, so a node that turns out empty or outside the
	// window can be dropped without leaving materials, counters or stack changes behind. The copy
	// carries on from the current face numbers and row counts, so its text fits after the existing
	// text.
	Exporter copy = e;
	copy.obj = &cobj;
	copy.faces = &cfaces;
	copy.render = &crender;
	copy.anyV = false;
	snprintf(copy.group, sizeof(copy.group), "node_%d_gundl", id >= 0 ? id : (s32)e.nodes.size());
	const u64 opa = (u64)(uintptr_t)e.rd<Gfx *>(&r->gundl.opagdl), xlu = (u64)(uintptr_t)e.rd<Gfx *>(&r->gundl.xlugdl);
	if (!s_exportGdl(copy, opa, arr, count, 1) || !s_exportGdl(copy, xlu, arr, count, 1)) {
		return false;
	}
	// Without a triangle the node is dropped as a whole, including any matrix and material rows it
	// produced.
	if (cobj.empty() || (e.cull && copy.anyV && s_outsideWindow(copy.vminx, copy.vmaxx, copy.vminy, copy.vmaxy))) {
		return true;
	}
	e.put(e.obj, "g %s\n", copy.group);
	// The copy measured its strings from empty, so their sizes have to be tested again together
	// with the text already there.
	if (e.obj->size() + cobj.size() + 1 > e.textCap || e.faces->size() + cfaces.size() + 1 > e.textCap ||
			e.render->size() + crender.size() + 1 > e.textCap) {
		return false;
	}
	e.obj->append(cobj);
	e.faces->append(cfaces);
	e.render->append(crender);
	char keep[64];
	memcpy(keep, e.group, sizeof(keep));
	std::string *o = e.obj, *f = e.faces, *rr = e.render;
	// Takes over the materials, indexes, counters and stack of the trial run. The output pointers
	// must then be put back, because the copy's point at local strings that vanish on return.
	e = copy;
	e.obj = o;
	e.faces = f;
	e.render = rr;
	memcpy(e.group, keep, sizeof(keep));
	return !e.textFail;
}

bool s_exportNodes(Exporter &e)
{
	// Toggle targets of the switchable parts (gun models leave them out).
	std::vector<const modelnode *> hiddenTargets;
	// Collected before the walk because a toggle's target may be reached before the toggle itself.
	if (e.gun) {
		for (modelnode *node : e.nodes) {
			if ((node->type & 0xFF) == MODELNODETYPE_TOGGLE && s_isSwitchPart(s_partnum(e, node)) &&
					e.inside(node->rodata, 16)) {
				hiddenTargets.push_back(e.rd<modelnode *>(&node->rodata->toggle.target));
			}
		}
	}
	struct Item {
		modelnode *node;
		s32 level;
		bool hiddenParent;
	};
	std::vector<Item> todo;
	std::unordered_map<const modelnode *, bool> done;
	if (e.def->rootnode) {
		todo.push_back({e.def->rootnode, 0, false});
	}
	while (!todo.empty()) {
		const Item it = todo.back();
		todo.pop_back();
		modelnode *node = it.node;
		if (it.level > k_MaxLevels || !e.inside(node, sizeof(modelnode)) || done.count(node)) {
			continue;
		}
		done[node] = true;
		const u32 kind = node->type & 0xFF;
		bool hidden = it.hiddenParent;
		if (e.gun && !hidden) {
			const s32 pn = s_partnum(e, node);
			hidden = pn == 65 || (kind == MODELNODETYPE_TOGGLE && s_isSwitchPart(pn));
			for (const modelnode *t : hiddenTargets) {
				hidden = hidden || t == node;
			}
		}
		// The sibling is pushed before the hidden test, and the child after it. Hiding a node thus
		// drops its subtree but not the siblings that follow.
		if (node->next) {
			todo.push_back({node->next, it.level + 1, it.hiddenParent});
		}
		if (hidden) {
			continue;
		}
		if (node->child) {
			todo.push_back({node->child, it.level + 1, false});
		}
		const s32 id = s_nodeId(e, node);
		const Vtx *arr = nullptr;
		s32 count = 0;
		if (!s_nodeVertices(e, node, &arr, &count)) {
			continue;
		}
		const s32 savedMtx = e.current_node_mtx_index;
		char savedGroup[64];
		memcpy(savedGroup, e.group, sizeof(savedGroup));
		e.current_node_mtx_index = s_ancestorMtxIndex(e, node);
		// Relabels the stack's top for this node. A list that draws before setting any matrix then
		// counts as being in the ancestor matrix's space and is written untransformed.
		if (e.stackSize > 0) {
			e.stackIdx[e.stackSize - 1] = e.current_node_mtx_index;
		}
		bool ok = true;
		if (kind == MODELNODETYPE_GUNDL) {
			ok = s_exportGunDl(e, node, id);
		} else {
			snprintf(e.group, sizeof(e.group), kind == MODELNODETYPE_DL ? "node_%d_dl" : "node_%d_stargunfire", id);
			e.put(e.obj, "g %s\n", e.group);
			const modelrodata *r = node->rodata;
			if (kind == MODELNODETYPE_DL) {
				// The second list starts with the matrix stack and material the first one left,
				// and is skipped if the first one failed.
				ok = s_exportGdl(e, (u64)(uintptr_t)e.rd<Gfx *>(&r->dl.opagdl), arr, count, 1) &&
						s_exportGdl(e, (u64)(uintptr_t)e.rd<Gfx *>(&r->dl.xlugdl), arr, count, 1);
			} else {
				ok = s_exportGdl(e, (u64)(uintptr_t)e.rd<Gfx *>(&r->stargunfire.gdl), arr, count, 1);
			}
		}
		// Only the node's matrix index and group name are restored. The matrix stack and the
		// current material carry over to the next node.
		e.current_node_mtx_index = savedMtx;
		memcpy(e.group, savedGroup, sizeof(savedGroup));
		if (!ok || e.textFail) {
			return false;
		}
	}
	return true;
}

// [SECTION] tables

bool s_writeNodeTable(Exporter &e, std::string *out)
{
	// Needs the ids from s_numberNodes and the numbers from s_readParts. Each row has the same
	// keys whatever the node's kind, and fields that don't apply, or whose rodata doesn't fit,
	// keep the defaults set at the top of the loop.
	Text t{out};
	t.add("{\n  \"qv_kind\": \"mesh_nodes\",\n  \"qv_schema_version\": 1,\n  \"nodes\": [\n");
	for (size_t i = 0; i < e.nodes.size(); i++) {
		const modelnode *node = e.nodes[i];
		const modelrodata *r = node->rodata;
		const u32 kind = node->type & 0xFF;
		s32 part = -1, mtx[3] = {-1, -1, -1}, target = -1, renderMtx = -1, mcount = 1, hitpart = 0, ta = -1, tb = -1,
			side = 0;
		f32 pos[3] = {0, 0, 0}, drawdist = 0, bounds[6] = {0, 0, 0, 0, 0, 0}, nearf = 0, farf = 0, pivot[3] = {0, 0, 0},
			axis[3] = {0, 0, 0};
		char group[64] = "-";
		switch (kind) {
		case MODELNODETYPE_CHRINFO:
			if (e.inside(r, 12)) {
				part = e.rd<u16>(&r->chrinfo.animpart);
				mtx[0] = e.rd<s16>(&r->chrinfo.mtxindex);
			}
			break;
		case MODELNODETYPE_POSITION:
			if (e.inside(r, 24)) {
				part = e.rd<u16>(&r->position.part);
				for (s32 k = 0; k < 3; k++) {
					mtx[k] = e.rd<s16>(&r->position.mtxindexes[k]);
				}
				const coord c = e.rd<coord>(&r->position.pos);
				pos[0] = c.x;
				pos[1] = c.y;
				pos[2] = c.z;
				drawdist = e.rd<f32>(&r->position.drawdist);
			}
			break;
		case MODELNODETYPE_GUNDL:
		case MODELNODETYPE_STARGUNFIRE:
		case MODELNODETYPE_DL:
			if (kind == MODELNODETYPE_GUNDL && e.inside(r, 40)) {
				mcount = e.rd<s16>(&r->gundl.unk12);
			} else if (kind == MODELNODETYPE_DL && e.inside(r, 40)) {
				mcount = e.rd<s16>(&r->dl.mcount);
			}
			// These names must match the group names made in s_exportNodes and s_exportGunDl,
			// since they tie a row to its OBJ group. The row is written even when the export
			// leaves the node out.
			snprintf(group, sizeof(group), kind == MODELNODETYPE_GUNDL ? "node_%d_gundl"
							: kind == MODELNODETYPE_DL                ? "node_%d_dl"
																	  : "node_%d_stargunfire",
					(s32)i);
			renderMtx = s_ancestorMtxIndex(e, node);
			break;
		case MODELNODETYPE_DISTANCE:
			if (e.inside(r, 24)) {
				nearf = e.rd<f32>(&r->distance.near);
				farf = e.rd<f32>(&r->distance.far);
				target = s_nodeId(e, e.rd<modelnode *>(&r->distance.target));
			}
			break;
		case MODELNODETYPE_REORDER:
			if (e.inside(r, 48)) {
				pivot[0] = e.rd<f32>(&r->reorder.unk00);
				pivot[1] = e.rd<f32>(&r->reorder.unk04);
				pivot[2] = e.rd<f32>(&r->reorder.unk08);
				for (s32 k = 0; k < 3; k++) {
					axis[k] = e.rd<f32>(&r->reorder.unk0c[k]);
				}
				ta = s_nodeId(e, e.rd<modelnode *>(&r->reorder.unk18));
				tb = s_nodeId(e, e.rd<modelnode *>(&r->reorder.unk1c));
				side = e.rd<s16>(&r->reorder.side);
			}
			break;
		case MODELNODETYPE_BBOX:
			if (e.inside(r, 28)) {
				hitpart = e.rd<s32>(&r->bbox.hitpart);
				// Reads six consecutive floats from xmin on, which relies on the bounds lying side
				// by side in the struct.
				const f32 *b = &r->bbox.xmin;
				for (s32 k = 0; k < 6; k++) {
					bounds[k] = e.rd<f32>(b + k);
				}
			}
			break;
		case MODELNODETYPE_TOGGLE:
			if (e.inside(r, 16)) {
				target = s_nodeId(e, e.rd<modelnode *>(&r->toggle.target));
			}
			break;
		case MODELNODETYPE_POSITIONHELD:
			if (e.inside(r, 16)) {
				mtx[0] = e.rd<s16>(&r->positionheld.mtxindex);
				const coord c = e.rd<coord>(&r->positionheld.pos);
				pos[0] = c.x;
				pos[1] = c.y;
				pos[2] = c.z;
			}
			break;
		}
		const modelnode *parent = node->parent;
		t.add("%s    { \"id\": %d, \"parent\": %d, \"type\": %u, \"partnum\": %d, \"part\": %d, \"mtx0\": %d, \"mtx1\": %d, "
			  "\"mtx2\": %d, \"position\": { \"x\": %.6f, \"y\": %.6f, \"z\": %.6f }, \"drawdist\": %.6f, \"target\": %d, "
			  "\"group\": ",
				i ? ",\n" : "", (s32)i, parent ? s_nodeId(e, parent) : -1, kind, s_partnum(e, node), part, mtx[0], mtx[1],
				mtx[2], (double)pos[0], (double)pos[1], (double)pos[2], (double)drawdist, target);
		const std::string g = s_jsonString(group);
		t.put(g.data(), g.size());
		t.add(", \"render_mtx\": %d, \"mcount\": %d, \"hitpart\": %d, \"bounds\": { \"xmin\": %.6f, \"xmax\": %.6f, "
			  "\"ymin\": %.6f, \"ymax\": %.6f, \"zmin\": %.6f, \"zmax\": %.6f }, ",
				renderMtx, mcount, hitpart, (double)bounds[0], (double)bounds[1], (double)bounds[2], (double)bounds[3],
				(double)bounds[4], (double)bounds[5]);
		t.add("\"distance\": { \"near\": %.6f, \"far\": %.6f }, \"reorder\": { \"pivot\": { \"x\": %.6f, \"y\": %.6f, "
			  "\"z\": %.6f }, \"axis\": { \"x\": %.6f, \"y\": %.6f, \"z\": %.6f }, \"target_a\": %d, \"target_b\": %d, "
			  "\"side\": %d } }",
				(double)nearf, (double)farf, (double)pivot[0], (double)pivot[1], (double)pivot[2], (double)axis[0],
				(double)axis[1], (double)axis[2], ta, tb, side);
	}
	t.add("\n  ]\n}\n");
	return t.ok;
}

bool s_writePartTable(Exporter &e, std::string *out)
{
	Text t{out};
	const s32 num = e.def->numparts;
	if (num <= 0) {
		t.add("{\n  \"qv_kind\": \"mesh_parts\",\n  \"qv_schema_version\": 1,\n  \"parts\": []\n}\n");
		return t.ok;
	}
	// A part table that doesn't fit fails the conversion here, whereas s_readParts just returns
	// without entries.
	if (!e.inside(e.def->parts, (u64)num * 10)) {
		return false;
	}
	t.add("{\n  \"qv_kind\": \"mesh_parts\",\n  \"qv_schema_version\": 1,\n  \"parts\": [\n");
	const u8 *p = (const u8 *)e.def->parts;
	for (s32 i = 0; i < num; i++) {
		const modelnode *node = e.rd<modelnode *>(p + 8 * (size_t)i);
		// A pointer to a node that was not numbered gives -1, and the row is kept and flagged as
		// unresolved.
		const s32 id = s_nodeId(e, node);
		t.add("%s    { \"partnum\": %d, \"node\": %d, \"node_unresolved\": %s }", i ? ",\n" : "",
				e.rd<s16>(p + 8 * (size_t)num + 2 * (size_t)i), id, id < 0 ? "true" : "false");
	}
	t.add("\n  ]\n}\n");
	return t.ok;
}

bool s_writeMtl(Exporter &e, std::string *out)
{
	// Has to run after s_exportNodes, which is what fills the material list. The default material
	// is written too, even if no face uses it.
	Text t{out};
	t.add("# Qorvane Vell 2 base model material export\n");
	for (const Material &m : e.materials) {
		t.add("\nnewmtl %s\nKd 1.000000 1.000000 1.000000\nKa 0.150000 0.150000 0.150000\nKs 0.000000 0.000000 0.000000\n"
			  "d 1.000000\n",
				m.name);
		if (m.tex[0]) {
			t.add("qv_texture_catalog = %s\nqv_texture_subcmd = %d\nqv_texture_smode = %d\nqv_texture_tmode = %d\n"
				  "qv_texture_offset = %d\nqv_texture_shifts = %d\nqv_texture_shiftt = %d\nqv_texture_min = %d\n"
				  "qv_texture_flag = %d\n",
					m.tex, m.subcmd, m.smode, m.tmode, m.offset, m.shifts, m.shiftt, m.min, m.flag);
			if (m.tex2[0]) {
				t.add("qv_secondary_texture_catalog = %s\n", m.tex2);
			}
		}
	}
	return t.ok;
}

u64 s_field(const u8 *p, u32 at)
{
	u64 v;
	memcpy(&v, p + at, 8);
	return v;
}

} // namespace

// [SECTION] entry point

s32 romExtractQvmeshBuildObj(const u8 *model, u32 size, u32 loadType, u16 filenum, qvmesh_texts_t *out,
		qvmesh_obj_stats_t *stats)
{
	// The counters are cleared before any check, so an early failure leaves zeros. stats must
	// therefore point to something even when the other arguments are refused.
	memset(stats, 0, sizeof(*stats));
	if (!model || size < 48 || !out) {
		return -1;
	}
	// A private, aligned copy: promotion rewrites it in place.
	std::vector<u64> block(((size_t)size + 7) / 8, 0);
	// Words of 64 bits give the alignment that the promoted pointers need. A 50-byte model takes 7
	// words; the 6 bytes of padding are zero and stay outside e.size, so inside refuses them.
	u8 *base = (u8 *)block.data();
	memcpy(base, model, size);

	// The header is read before promotion, which rewrites these fields, and the original values
	// are kept for the rejection message.
	const u64 root = s_field(base, 0), skel = s_field(base, 8), parts = s_field(base, 16), tex = s_field(base, 40);
	s16 numparts, nummatrices, rwdatalen, numtex;
	f32 scale;
	memcpy(&numparts, base + 24, 2);
	memcpy(&nummatrices, base + 26, 2);
	memcpy(&scale, base + 28, 4);
	memcpy(&rwdatalen, base + 32, 2);
	memcpy(&numtex, base + 34, 2);
	// An offset is accepted in segment 5 only and with its whole range in the file: 0x05000030
	// with length 48 needs a size of at least 96.
	auto fits = [&](u64 ptr, u64 len) { return (ptr >> 24) == 5 && ((ptr & 0xFFFFFE) + len <= size); };
	// The cast turns a negative count into a large one, so -1 becomes 65535 and is rejected along
	// with counts above the limit. A root of 0 is allowed as long as there are no parts.
	bool headerOk = (u16)numparts <= k_MaxParts && (root == 0 || fits(root, 48));
	if (headerOk && numparts > 0) {
		headerOk = root != 0 && fits(parts, (u64)numparts * 10);
	}
	if (headerOk && numtex > 0) {
		headerOk = fits(tex, (u64)numtex * 16);
	}
	modeldef *def = (modeldef *)base;
	if (headerOk) {
		modelPromoteTypeToPointer(def);
		headerOk = modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)base, size) != 0;
	}
	if (!headerOk) {
		sysLogPrintf(LOG_WARNING,
				"romextract qvmesh: modeldef header rejected for filenum=0x%04x size=%u root=0x%08llx skel=0x%08llx "
				"parts=0x%08llx numparts=%d nummatrices=%d scale=%.9g rwdatalen=%d numtexconfigs=%d texconfigs=0x%08llx",
				filenum, size, (unsigned long long)root, (unsigned long long)skel, (unsigned long long)parts, numparts,
				nummatrices, (double)scale, rwdatalen, numtex, (unsigned long long)tex);
		return -1;
	}
	if ((u16)def->nummatrices > k_MaxMatrices) {
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: modeldef matrix count rejected for filenum=0x%04x size=%u nummatrices=%d",
				filenum, size, def->nummatrices);
		return -1;
	}

	*out = qvmesh_texts_t();
	// The texts were reset just above. The rejections before this point leave the caller's old
	// texts as they were.
	Exporter e;
	e.base = base;
	e.size = size;
	e.def = def;
	e.filenum = filenum;
	e.gun = loadType == 7;
	e.cull = e.gun && (filenum == 887 || filenum == 924);
	e.obj = &out->obj;
	e.faces = &out->faces;
	e.render = &out->render;
	// Limit for each of the OBJ, faces and render texts. A 100,000-byte model gets 102,400,000 +
	// 1,048,576 = 103,448,576 bytes.
	e.textCap = std::min(k_TextCap, (size_t)size * k_TextPerModelByte + k_TextFloor);
	// A 160-byte model holds at most 10 commands and gets 640 + 65,536 = 66,176 runs.
	e.cmdBudget = (u64)(size / 16) * k_RunsPerCmd + k_CmdFloor;
	e.put(e.obj, "# Qorvane Vell 2 base model export\nmtllib model.mtl\n");
	s_addDefaultMaterial(e);
	e.current_material = 0;
	e.stack[0] = s_identity();
	e.stackIdx[0] = -1;
	e.stackSize = 1;
	e.put(e.faces, "{\n  \"qv_kind\": \"mesh_faces\",\n  \"qv_schema_version\": 1,\n  \"faces\": [\n");
	e.put(e.render, "{\n  \"qv_kind\": \"mesh_render_commands\",\n  \"qv_schema_version\": 1,\n  \"commands\": [\n");
	// With no matrices the table stays empty and no index is valid, so each triangle goes through
	// the stack's top and its face row names matrix 0.
	if (def->nummatrices > 0) {
		e.matrices.assign((size_t)def->nummatrices, s_identity());
		s_defaultMatrices(e);
	}
	// The order matters: the tables look up ids and part numbers, so both maps must be complete
	// before s_writeNodeTable runs.
	s_numberNodes(e);
	s_readParts(e);
	if (!s_writeNodeTable(e, &out->nodes)) {
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: node hierarchy JSON write failed for filenum=0x%04x root=%p nodes=%d",
				filenum, (void *)def->rootnode, (s32)e.nodes.size());
		return -1;
	}
	if (!s_writePartTable(e, &out->parts)) {
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: part table JSON write failed for filenum=0x%04x root=%p parts=%d",
				filenum, (void *)def->rootnode, def->numparts);
		return -1;
	}
	const bool walked = s_exportNodes(e);
	// Used on success and on the failures from here on, so stats show how far the lists got. The
	// failures above return with the cleared counters.
	const auto copyCounters = [&]() {
		qvmesh_obj_stats_t s = e.n;
		s.material_count = (u32)e.materials.size();
		s.node_count = (u32)e.nodes.size();
		s.part_count = def->numparts > 0 ? (u32)def->numparts : 0;
		s.model_scale = def->scale;
		for (const Material &m : e.materials) {
			s.textured_material_count += m.tex[0] ? 1 : 0;
		}
		const char *sym = modAssetCompilerSkeletonSymbolForPointer(def->skel);
		snprintf(s.skeleton_symbol, sizeof(s.skeleton_symbol), "%s", sym ? sym : "");
		*stats = s;
	};
	if (!walked) {
		copyCounters();
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: node OBJ export failed for filenum=0x%04x root=%p nodes=%d", filenum,
				(void *)def->rootnode, (s32)e.nodes.size());
		return -1;
	}
	if (!s_writeMtl(e, &out->mtl)) {
		copyCounters();
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: material finalization failed for filenum=0x%04x materials=%u", filenum,
				(u32)e.materials.size());
		return -1;
	}
	e.put(e.render, "\n  ]\n}\n");
	e.put(e.faces, "\n  ]\n}\n");
	copyCounters();
	// Catches the two closing lines above as well, because put reports an overflow through this
	// flag alone.
	if (e.textFail) {
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: render JSON close failed for filenum=0x%04x", filenum);
		return -1;
	}
	return 0;
}
