/*
 * The model validator: checks a converted model block before anything
 * trusts it. The block is in the native layout but not yet promoted, so
 * every pointer field holds 0x05000000 plus an offset into the block (bit 0
 * set on display-list pointers).
 *
 * What it checks, in this order (the first failure names the check):
 *   - the definition, every node, every node's data record, the part table
 *     and the texture configurations lie inside the block, and every
 *     pointer is segment 5;
 *   - the node tree is a tree (no node reached twice), at most 4,096 nodes;
 *   - for every display list of a drawable node: every command is an opcode
 *     the interpreter knows; every address is in a segment models use
 *     (3 matrices, 4 the node's vertices, 5 the model, 6); vertex loads
 *     stay inside the 64-entry vertex cache and the node's vertex array;
 *     sub-list calls and branches land inside the block and form no cycle;
 *     every list reaches its end inside the block;
 *   - colour indices of a display-list node's vertices lie in its colour
 *     table.
 * Each list is checked once per node, so shared lists and shared call
 * targets cost nothing more.
 */
#include <string.h>

#include <vector>

#include "gbi.h"
#include "preprocess.h"
#include "system.h"

namespace {

constexpr u32 k_MaxNodes = 4096;
constexpr u32 k_MaxDepth = 16;
constexpr u32 k_MaxCmds = 8192;
constexpr u32 k_VertexCache = 64;

/* Native record sizes of node data by node kind (0: none). */
u32 s_rodataSize(u32 kind)
{
	switch (kind) {
	case 1: return 12;
	case 2: return 24;
	case 4: return 40;
	case 8: return 24;
	case 9: return 48;
	case 10: return 28;
	case 12: return 48;
	case 17: return 32;
	case 18: return 16;
	case 21: return 20;
	case 22: return 32;
	case 23: return 2;
	case 24: return 40;
	case 25: return 4;
	}
	return 0;
}

class Check {
public:
	Check(const u8 *b, u32 n) : m_b(b), m_n(n) {}
	const char *why = nullptr;
	u32 where = 0;

	bool run();

private:
	bool fail(const char *reason, u32 at)
	{
		if (!why) {
			why = reason;
			where = at;
		}
		return false;
	}
	u64 rd64(u32 at) const
	{
		u64 v = 0;
		if (at <= m_n && m_n - at >= 8) {
			memcpy(&v, m_b + at, 8);
		}
		return v;
	}
	s16 rd16(u32 at) const
	{
		s16 v = 0;
		if (at <= m_n && m_n - at >= 2) {
			memcpy(&v, m_b + at, 2);
		}
		return v;
	}
	s32 rd32(u32 at) const
	{
		s32 v = 0;
		if (at <= m_n && m_n - at >= 4) {
			memcpy(&v, m_b + at, 4);
		}
		return v;
	}
	/* The pointer field at `field`: 0 or a segment-5 address of `size` bytes inside the block. */
	bool ptr(u32 field, u64 size, u32 *off, bool flagged = false)
	{
		*off = 0;
		if ((u64)field + 8 > m_n) {
			return fail("record outside the block", field);
		}
		u64 v = rd64(field);
		if (flagged) {
			v &= ~(u64)1;
		}
		if (v == 0) {
			return true;
		}
		if ((v >> 24) != 5) {
			return fail("pointer outside segment 5", field);
		}
		const u64 o = v & 0xFFFFFF;
		if (o + size > m_n) {
			return fail("record outside the block", field);
		}
		*off = (u32)o;
		return true;
	}

	struct Vertices {
		u32 off;   // converted offset of the node's vertex array, 0 when none
		u64 bytes; // its length
	};

	bool checkNode(u32 node);
	bool checkList(u32 off, const Vertices &v, u32 depth);

	const u8 *m_b;
	u32 m_n;
	std::vector<u32> m_stack;   // lists being checked (cycle detection)
	std::vector<u32> m_checked; // lists already checked for the current node
};

bool Check::checkList(u32 off, const Vertices &v, u32 depth)
{
	if (depth > k_MaxDepth) {
		return fail("sub-list calls nested deeper than 16", off);
	}
	for (u32 s : m_stack) {
		if (s == off) {
			return fail("sub-list calls form a cycle", off);
		}
	}
	for (u32 s : m_checked) {
		if (s == off) {
			return true;
		}
	}
	if (off % 8) {
		return fail("misaligned display list", off);
	}
	m_stack.push_back(off);
	u32 at = off;
	for (u32 i = 0; i < k_MaxCmds; i++) {
		if ((u64)at + sizeof(Gfx) > m_n) {
			return fail("display list without an end in the block", off);
		}
		const u64 w0 = rd64(at), w1 = rd64(at + 8);
		const u32 op = (u32)(w0 >> 24) & 0xFF;
		if (w0 >> 32) {
			return fail("command word above 32 bits", at);
		}
		if (!gbiOpcodeIsKnown(op)) {
			return fail("unknown opcode", at);
		}
		const u32 span = gbiCommandSpan(op);
		if ((u64)at + (u64)span * sizeof(Gfx) > m_n) {
			return fail("display list without an end in the block", at);
		}
		const bool addr = op == GBI_MTX || op == GBI_MOVEMEM || op == GBI_VTX || op == GBI_DL || op == GBI_COL ||
				op == GBI_SETTIMG;
		const u64 a = w1 & ~(u64)1;
		if (addr && a != 0) {
			if (a >> 28) {
				return fail("address is not a segment address", at);
			}
			const u32 seg = (u32)(a >> 24) & 0xF;
			const u32 o = (u32)a & 0xFFFFFF;
			if (seg < 3 || seg > 6) {
				return fail("address in a segment models do not use", at);
			}
			if (op == GBI_VTX) {
				const u32 count = (u32)(w0 & 0xFFFF) / sizeof(Vtx);
				const u32 first = (u32)(w0 >> 16) & 0xF;
				if (first + count > k_VertexCache) {
					return fail("vertex load past the vertex cache", at);
				}
				const u64 len = (u64)count * sizeof(Vtx);
				const bool inside = seg == 4 ? o + len <= v.bytes
						: seg == 5 && v.off && o >= v.off && (u64)o + len <= v.off + v.bytes;
				if (!inside) {
					return fail("vertex load outside the node's vertices", at);
				}
			} else if (op == GBI_DL) {
				if (seg != 5 || (u64)o + sizeof(Gfx) > m_n) {
					return fail("sub-list outside the block", at);
				}
				if (!checkList(o, v, depth + 1)) {
					return false;
				}
			} else if (seg == 5) {
				const u64 len = op == GBI_MTX ? 64 : op == GBI_COL ? (w0 & 0xFFFF) : 1;
				if ((u64)o + len > m_n) {
					return fail("data address outside the block", at);
				}
			}
		}
		if (gbiEndsList((u32)w0)) {
			m_stack.pop_back();
			m_checked.push_back(off);
			return true;
		}
		at += span * (u32)sizeof(Gfx);
	}
	return fail("display list without an end in the block", off);
}

bool Check::checkNode(u32 node)
{
	const u32 kind = (u16)rd16(node) & 0xFF;
	const u32 size = s_rodataSize(kind);
	u32 r = 0;
	if (!ptr(node + 8, size ? size : 1, &r)) {
		return false;
	}
	for (u32 f = 16; f <= 40; f += 8) {
		u32 link;
		if (!ptr(node + f, 48, &link)) {
			return false;
		}
	}
	if (!r || !size) {
		return true;
	}
	u32 t;
	switch (kind) {
	case 8:
		return ptr(r + 8, 48, &t);
	case 9:
		return ptr(r + 24, 48, &t) && ptr(r + 32, 48, &t);
	case 18:
		return ptr(r, 48, &t);
	case 12:
		return ptr(r + 24, 16, &t);
	case 25: {
		const s32 n = rd32(r);
		if (n < 0 || (u64)r + 4 + (u64)n * 12 > m_n) {
			return fail("record outside the block", r);
		}
		return true;
	}
	case 4:
	case 22:
	case 24:
		break;
	default:
		return true;
	}

	Vertices v{0, 0};
	u32 lists[2] = {0, 0};
	s32 numLists = 0;
	if (kind == 22) {
		const s32 units = rd32(r);
		if (units < 0 || units > 0x7FFF) {
			return fail("star gunfire vertex count out of range", r);
		}
		v.bytes = (u64)units * 4 * sizeof(Vtx);
		if (!ptr(r + 8, v.bytes, &v.off) || !ptr(r + 16, sizeof(Gfx), &lists[0], true)) {
			return false;
		}
		numLists = 1;
	} else {
		const s16 n = rd16(r + 32);
		v.bytes = n > 0 ? (u64)n * sizeof(Vtx) : 0;
		if (!ptr(r + 24, v.bytes, &v.off) || !ptr(r, sizeof(Gfx), &lists[0], true) ||
				!ptr(r + 8, sizeof(Gfx), &lists[1], true)) {
			return false;
		}
		numLists = 2;
		if (kind == 24) {
			const u16 numcolours = (u16)rd16(r + 38);
			u32 col;
			if (!ptr(r + 16, (u64)numcolours * 4, &col)) {
				return false;
			}
			for (s32 i = 0; v.off && i < n; i++) {
				const u32 at = v.off + (u32)i * sizeof(Vtx) + 7;
				if ((u32)(m_b[at] >> 2) >= numcolours) {
					return fail("vertex colour index past the colour table", at - 7);
				}
			}
		}
	}
	m_checked.clear();
	for (s32 i = 0; i < numLists; i++) {
		if (lists[i] && !checkList(lists[i], v, 1)) {
			return false;
		}
	}
	return true;
}

bool Check::run()
{
	if (!m_b || m_n < 48) {
		return fail("block shorter than a model definition", 0);
	}
	const s16 numparts = rd16(24);
	const s16 numtex = rd16(34);
	if (numparts < 0) {
		return fail("negative part count", 24);
	}
	if (numtex < 0) {
		return fail("negative texture configuration count", 34);
	}
	u32 root, parts, tex;
	if (!ptr(0, 48, &root) || !ptr(16, (u64)numparts * 10, &parts) || !ptr(40, (u64)numtex * 16, &tex)) {
		return false;
	}
	for (s32 i = 0; parts && i < numparts; i++) {
		u32 p;
		if (!ptr(parts + 8u * (u32)i, 48, &p)) {
			return false;
		}
	}
	for (s32 i = 0; tex && i < numtex; i++) {
		const u64 w = rd64(tex + 16u * (u32)i);
		if (((w >> 24) & 0xF) == 5 && (w & 0xFFFFFF) >= m_n) {
			return fail("embedded texture outside the block", tex + 16u * (u32)i);
		}
	}
	std::vector<u8> seen(m_n / 8 + 1, 0);
	std::vector<u32> todo;
	if (root) {
		todo.push_back(root);
	}
	u32 count = 0;
	while (!todo.empty()) {
		const u32 node = todo.back();
		todo.pop_back();
		if (seen[node / 8]) {
			return fail("node reached twice (the tree has a cycle)", node);
		}
		if (++count > k_MaxNodes) {
			return fail("more than 4096 nodes", node);
		}
		seen[node / 8] = 1;
		if (!checkNode(node)) {
			return false;
		}
		u32 next, child;
		ptr(node + 24, 48, &next);
		ptr(node + 40, 48, &child);
		if (next) {
			todo.push_back(next);
		}
		if (child) {
			todo.push_back(child);
		}
	}
	return true;
}

} // namespace

extern "C" {

const char *modelValidateConvertedWhy(const u8 *block, u32 size, u32 *where)
{
	Check c(block, size);
	c.run();
	if (where) {
		*where = c.where;
	}
	return c.why;
}

s32 modelValidateConverted(const u8 *block, u32 size, s32 fileNum)
{
	u32 where = 0;
	if (const char *why = modelValidateConvertedWhy(block, size, &where)) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: file %d refused: %s at 0x%x", fileNum, why, where);
		return 0;
	}
	return 1;
}

} // extern "C"
