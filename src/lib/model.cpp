/*
 * Model definitions, instances and the node tree.
 *
 * A definition (modeldef) is loaded once per model file and shared by every
 * instance. The file is one block: the modeldef first, then nodes,
 * read-only node records (rodata), the part table, vertex arrays, display
 * lists and texture configurations, every pointer stored as 0x05000000 plus
 * the target's offset in the block. Promotion rewrites those pointers in
 * place. Model files come from mods and stage packages, so the block is
 * checked whole against its length before anything is rewritten: a pointer
 * that leaves the block or is misaligned, a record or array that overruns
 * it, records overlapping each other, a display list that does not end
 * inside the block, a vertex whose colour index lies past its node's colour
 * table, a matrix index outside the definition's matrices, a node graph that is not a tree (repeated nodes,
 * links that disagree with the parent links, switch targets that are not
 * the switch's own children) or a tree over 4096 nodes rejects the whole
 * model with a warning and leaves the block as stored. A malformed model is
 * rejected instead of crashing the process.
 *
 * Per-instance node data (rw data) lives in the instance's block of 32-bit
 * words at the node's rwdataindex; a node below an attached head's head spot
 * indexes the head's region, which follows the body's.
 *
 * Index:
 *   [SECTION] walks
 *   [SECTION] promotion: checking the stored block
 *   [SECTION] promotion
 *   [SECTION] rw data
 *   [SECTION] parts and node searches
 *   [SECTION] display lists
 */
#include <string.h>
#include <algorithm>
#include <vector>

#include "lib/model.h"
#include "model_internal.h"
#include "system.h"

// StoredModelCheck reads the stored block through offsetof and sizeof, and after promotion the
// same bytes are used in place as these structs. A field that moved would make both sides misread
// stored models, so the layouts are fixed at build time.
static_assert(sizeof(modeldef) == 48, "stored modeldef layout");
static_assert(offsetof(modeldef, parts) == 16 && offsetof(modeldef, numparts) == 24, "stored modeldef layout");
static_assert(offsetof(modeldef, nummatrices) == 26 && offsetof(modeldef, scale) == 28, "stored modeldef layout");
static_assert(offsetof(modeldef, rwdatalen) == 32 && offsetof(modeldef, numtexconfigs) == 34, "stored modeldef layout");
static_assert(offsetof(modeldef, blocklen) == 36, "the stored layout's padding");
static_assert(offsetof(modeldef, texconfigs) == 40, "stored modeldef layout");
// checkNode, run and checkTargets use these node offsets as plain numbers: 8 for rodata, 16
// parent, 24 next, 32 prev and 40 child. Changing the node layout means changing those numbers
// too.
static_assert(sizeof(modelnode) == 48 && offsetof(modelnode, rodata) == 8, "stored node layout");
static_assert(offsetof(modelnode, parent) == 16 && offsetof(modelnode, next) == 24, "stored node layout");
static_assert(offsetof(modelnode, prev) == 32 && offsetof(modelnode, child) == 40, "stored node layout");
static_assert(sizeof(modelrodata_chrinfo) == 12 && offsetof(modelrodata_chrinfo, rwdataindex) == 8, "rodata layout");
static_assert(sizeof(modelrodata_position) == 24 && offsetof(modelrodata_position, part) == 12, "rodata layout");
static_assert(offsetof(modelrodata_position, drawdist) == 20, "rodata layout");
static_assert(sizeof(modelrodata_gundl) == 40 && offsetof(modelrodata_gundl, numvertices) == 32, "rodata layout");
static_assert(sizeof(modelrodata_distance) == 24 && offsetof(modelrodata_distance, rwdataindex) == 16, "rodata layout");
static_assert(sizeof(modelrodata_reorder) == 48 && offsetof(modelrodata_reorder, unk18) == 24, "rodata layout");
static_assert(offsetof(modelrodata_reorder, side) == 40 && offsetof(modelrodata_reorder, rwdataindex) == 42, "rodata layout");
static_assert(sizeof(modelrodata_bbox) == 28, "rodata layout");
static_assert(sizeof(modelrodata_type0b) == 88 && offsetof(modelrodata_type0b, unk3c) == 64, "rodata layout");
static_assert(offsetof(modelrodata_type0b, rwdataindex) == 76 && offsetof(modelrodata_type0b, baseaddr) == 80, "rodata layout");
static_assert(sizeof(modelrodata_chrgunfire) == 48 && offsetof(modelrodata_chrgunfire, texture) == 24, "rodata layout");
static_assert(offsetof(modelrodata_chrgunfire, rwdataindex) == 36 && offsetof(modelrodata_chrgunfire, baseaddr) == 40, "rodata layout");
static_assert(sizeof(modelrodata_type0d) == 48 && offsetof(modelrodata_type0d, unk10) == 16, "rodata layout");
static_assert(offsetof(modelrodata_type0d, baseaddr) == 40, "rodata layout");
static_assert(sizeof(modelrodata_type11) == 32 && offsetof(modelrodata_type11, unk14) == 24, "rodata layout");
static_assert(sizeof(modelrodata_toggle) == 16 && offsetof(modelrodata_toggle, rwdataindex) == 8, "rodata layout");
static_assert(sizeof(modelrodata_positionheld) == 16 && offsetof(modelrodata_positionheld, mtxindex) == 12, "rodata layout");
static_assert(sizeof(modelrodata_stargunfire) == 32 && offsetof(modelrodata_stargunfire, vertices) == 8, "rodata layout");
static_assert(sizeof(modelrodata_headspot) == 2, "rodata layout");
static_assert(sizeof(modelrodata_dl) == 40 && offsetof(modelrodata_dl, mcount) == 34, "rodata layout");
static_assert(offsetof(modelrodata_dl, rwdataindex) == 36 && offsetof(modelrodata_dl, numcolours) == 38, "rodata layout");
static_assert(sizeof(modelrodata_type19) == 52, "rodata layout");
// The word counts are what modelCalculateRwDataIndexes advances by, while modelInitRwData writes
// through the structs. If a struct outgrew its count, its writes would run into the next node's
// words.
static_assert(sizeof(modelrwdata_chrinfo) == MODEL_RWWORDS_CHRINFO * 4, "rw data layout");
static_assert(sizeof(modelrwdata_headspot) == MODEL_RWWORDS_HEADSPOT * 4, "rw data layout");
static_assert(sizeof(modelrwdata_dl) == MODEL_RWWORDS_DL * 4, "rw data layout");
static_assert(sizeof(Vtx) == MODEL_VTX_SIZE, "vertex size");

// [SECTION] walks

static bool s_isMtxNode(modelnode *node)
{
	u32 kind = NODEKIND(node);
	return kind == MODELNODETYPE_CHRINFO || kind == MODELNODETYPE_POSITION || kind == MODELNODETYPE_POSITIONHELD;
}

// [SECTION] promotion: checking the stored block

namespace {

// A byte range of the block that something claims, end exclusive. The ranges are collected while
// the tree is checked and compared with each other once, at the end of run.
struct Span {
	u32 start;
	u32 end;
	bool record; // records never overlap anything; arrays may share bytes with other arrays
};

/* Stored size and alignment of each kind's read-only record; 0 for kinds without one. */
struct RodataShape {
	u32 size;
	u32 align;
};

// The size is what checkNode demands inside the block before checkRodata reads a record's fields.
// A kind that falls through to size 0 may have a null or arbitrary rodata pointer, which is then
// never followed by the check.
RodataShape s_rodataShape(u32 kind)
{
	switch (kind) {
	case MODELNODETYPE_CHRINFO: return {sizeof(modelrodata_chrinfo), alignof(modelrodata_chrinfo)};
	case MODELNODETYPE_POSITION: return {sizeof(modelrodata_position), alignof(modelrodata_position)};
	case MODELNODETYPE_GUNDL: return {sizeof(modelrodata_gundl), alignof(modelrodata_gundl)};
	case MODELNODETYPE_DISTANCE: return {sizeof(modelrodata_distance), alignof(modelrodata_distance)};
	case MODELNODETYPE_REORDER: return {sizeof(modelrodata_reorder), alignof(modelrodata_reorder)};
	case MODELNODETYPE_BBOX: return {sizeof(modelrodata_bbox), alignof(modelrodata_bbox)};
	case MODELNODETYPE_0B: return {sizeof(modelrodata_type0b), alignof(modelrodata_type0b)};
	case MODELNODETYPE_CHRGUNFIRE: return {sizeof(modelrodata_chrgunfire), alignof(modelrodata_chrgunfire)};
	case MODELNODETYPE_0D: return {sizeof(modelrodata_type0d), alignof(modelrodata_type0d)};
	case MODELNODETYPE_11: return {sizeof(modelrodata_type11), alignof(modelrodata_type11)};
	case MODELNODETYPE_TOGGLE: return {sizeof(modelrodata_toggle), alignof(modelrodata_toggle)};
	case MODELNODETYPE_POSITIONHELD: return {sizeof(modelrodata_positionheld), alignof(modelrodata_positionheld)};
	case MODELNODETYPE_STARGUNFIRE: return {sizeof(modelrodata_stargunfire), alignof(modelrodata_stargunfire)};
	// Read through the union of all records, so at least its alignment.
	case MODELNODETYPE_HEADSPOT: return {sizeof(modelrodata_headspot), alignof(modelrodata)};
	case MODELNODETYPE_DL: return {sizeof(modelrodata_dl), alignof(modelrodata_dl)};
	case MODELNODETYPE_19: return {sizeof(modelrodata_type19), alignof(modelrodata_type19)};
	}
	return {0, 1};
}

// Must agree, kind by kind, with what modelCalculateRwDataIndexes adds to its running length. The
// check sums these words to prove that the later indexes fit, so a kind given more words there but
// not here would escape the limit.
u32 s_rwWords(u32 kind)
{
	switch (kind) {
	case MODELNODETYPE_CHRINFO: return MODEL_RWWORDS_CHRINFO;
	case MODELNODETYPE_DISTANCE:
	case MODELNODETYPE_REORDER:
	case MODELNODETYPE_0B:
	case MODELNODETYPE_CHRGUNFIRE:
	case MODELNODETYPE_TOGGLE: return 1;
	case MODELNODETYPE_HEADSPOT: return MODEL_RWWORDS_HEADSPOT;
	case MODELNODETYPE_DL: return MODEL_RWWORDS_DL;
	}
	return 0;
}

/*
 * Reads the stored (unpromoted) block. Every pointer is checked before the
 * record it names is read; the first fault is kept and reported once.
 */
class StoredModelCheck {
public:
	// Nothing is read here. base is where the block lies in memory, vma the address its stored
	// pointers count from and len its size in bytes; the reads and bounds of the check derive from
	// these three.
	StoredModelCheck(const u8 *base, u32 vma, u32 len) : m_base(base), m_vma(vma), m_len(len) {}

	bool run();
	const char *reason() const { return m_reason; }
	u32 where() const { return m_where; }

private:
	// Returns false so that a caller can write "return fail(...)" and unwind in one step. A later
	// call on the way out does not replace the reason and offset already kept.
	bool fail(const char *reason, u32 where)
	{
		if (!m_reason) {
			m_reason = reason;
			m_where = where;
		}
		return false;
	}

	// Copies the bytes instead of casting the address, so a field needs no particular alignment.
	// It does no bounds check: the caller must already have shown, usually through ptr, that the
	// record holding the field lies inside the block.
	template <typename T> T rd(u32 off) const
	{
		T v;
		memcpy(&v, m_base + off, sizeof(T));
		return v;
	}

	/* A stored pointer field at `field`: 0 (none) or the offset of a `size`-byte target. */
	bool ptr(u32 field, u64 size, u32 align, u32 *out, bool allowNull = true, bool flagged = false)
	{
		u64 v = rd<u64>(field);
		if (flagged) {
			// Converted display-list references carry the segment flag in bit 0.
			v &= ~(u64)1;
		}
		*out = 0;
		// A stored 1 in a flagged field also counts as null here, because the flag bit was cleared
		// first.
		if (v == 0) {
			return allowNull ? true : fail("required pointer is null", field);
		}
		// The lower bound is tested before the subtraction, which would otherwise wrap. With a vma
		// of 0x05000000 and a length of 0x1000, a stored 0x05000120 becomes offset 0x120, while
		// 0x05001000 is one byte too far and fails.
		if (v < m_vma || v - m_vma >= m_len) {
			return fail("pointer outside the block", field);
		}
		u64 off = v - m_vma;
		if (off == 0) {
			// Nothing points at the definition record; offset 0 also stands for "none" here.
			return fail("pointer to the definition record", field);
		}
		// Both operands are 64 bits wide, so a large count times its element size cannot wrap
		// around and pass. A size of 0 passes for any offset inside the block.
		if (off + size > m_len) {
			return fail("record or array overruns the block", field);
		}
		if (off % align) {
			return fail("misaligned pointer", field);
		}
		*out = (u32)off;
		return true;
	}

	void span(u32 start, u64 size, bool record)
	{
		// Empty ranges are dropped: an array with no elements occupies nothing and must not be
		// reported as overlapping whatever lies at its address.
		if (size) {
			m_spans.push_back({start, (u32)(start + size), record});
		}
	}

	bool mtxIndex(s16 index, u32 where)
	{
		// Uses the count run reads from the definition before it walks the nodes. With 15 matrices
		// the valid indexes are 0 to 14.
		if (index < 0 || index >= m_nummatrices) {
			return fail("matrix index outside the definition's matrices", where);
		}
		return true;
	}

	/* A display list: it must end (an end command or a branch) inside the
	 * block, stepping over the extra commands of wide opcodes as the
	 * interpreter does. Each command's end is remembered, so lists sharing
	 * a tail are read once and the check stays linear in the block. */
	bool gdl(u32 field)
	{
		u32 off;
		if (!ptr(field, sizeof(Gfx), 8, &off, true, true)) {
			return false;
		}
		if (off == 0) {
			return true;
		}
		if (m_listEnd.empty()) {
			// One entry per 8 bytes of the block, the size of a command and the alignment demanded
			// of a list's start. It is allocated at the first list, so a model without display
			// lists does not pay for it.
			m_listEnd.assign(m_len / 8 + 1, 0);
		}
		std::vector<u32> path;
		u64 pos = off;
		// The added 1 keeps 0 free to mean "not known yet", both in this variable and in
		// m_listEnd.
		u32 end = 0; // offset of the ending command + 1
		while (!end) {
			if (pos + sizeof(Gfx) > m_len) {
				return fail("display list without an end in the block", field);
			}
			// Reached a command that an earlier list already passed through, so its end holds for
			// this list as well. The bounds test above must come first, since it also keeps this
			// index inside the table.
			if (m_listEnd[pos / 8]) {
				end = m_listEnd[pos / 8];
				break;
			}
			path.push_back((u32)pos);
			const u64 w0 = rd<u64>((u32)pos);
			if (gbiEndsList((u32)w0)) {
				end = (u32)pos + 1;
				break;
			}
			pos += (u64)gbiCommandSpan((u32)(w0 >> 24) & 0xff) * sizeof(Gfx);
		}
		// Each command read in this call now leads to the same end. A later list that starts at,
		// or runs into, one of them stops after a single lookup.
		for (u32 p : path) {
			m_listEnd[p / 8] = end;
		}
		// The range runs from the list's start through its ending command. For a list at 0x100
		// whose last command is at 0x110, end is 0x111 and the size is 0x110 + 8 - 0x100 = 24
		// bytes, three commands.
		span(off, (u64)end - 1 + sizeof(Gfx) - off, false);
		return true;
	}

	bool vertices(u32 field, s64 count, u32 *offOut)
	{
		// A negative count has to be refused before the cast to u64, which would turn it into a
		// huge size.
		if (count < 0) {
			return fail("negative vertex count", field);
		}
		u32 off;
		if (!ptr(field, (u64)count * MODEL_VTX_SIZE, 2, &off)) {
			return false;
		}
		if (off) {
			span(off, (u64)count * MODEL_VTX_SIZE, false);
		}
		if (offOut) {
			*offOut = off;
		}
		return true;
	}

	bool nodeRecord(u32 field, u32 *out)
	{
		return ptr(field, sizeof(modelnode), alignof(modelnode), out);
	}

	bool visited(u32 node) const { return node && m_visited[node / 8]; }
	// Takes the parent field as stored, without a range check. That is enough for comparing it
	// with an expected offset or with 0, because checkNode checks the field itself when the walk
	// visits the node.
	u32 parentOf(u32 node) const { u64 v = rd<u64>(node + 16); return v ? (u32)(v - m_vma) : 0; }

	bool checkNode(u32 node);
	bool checkRodata(u32 node, u32 kind, u32 rodata);
	bool checkTargets();

	const u8 *m_base;
	u64 m_vma;
	u32 m_len;
	// Set by run before any node is looked at; mtxIndex depends on it.
	s16 m_nummatrices = 0;
	const char *m_reason = nullptr;
	u32 m_where = 0;
	// One flag per 8 bytes of the block, indexed by node offset / 8. It detects repeated nodes
	// during the walk and afterwards answers whether a link's target belongs to the tree.
	std::vector<u8> m_visited;
	// The visited nodes in walk order, kept so that checkTargets can run after the whole tree is
	// known: a switch may name a child that the walk reaches only later.
	std::vector<u32> m_nodes;
	std::vector<Span> m_spans;
	std::vector<u32> m_listEnd;
	// Total of the words the tree's nodes will need per instance, compared in run with the largest
	// value the signed 16-bit rwdatalen can hold.
	u32 m_rwwords = 0;
};

// checkNode calls this once the record itself is known to lie inside the block, so the record's
// fields can be read directly. What those fields point at is checked here, and the arrays and
// lists found are claimed with span.
bool StoredModelCheck::checkRodata(u32 node, u32 kind, u32 r)
{
	switch (kind) {
	case MODELNODETYPE_CHRINFO:
		return mtxIndex(rd<s16>(r + offsetof(modelrodata_chrinfo, mtxindex)), r);
	case MODELNODETYPE_POSITION: {
		u16 type = rd<u16>(node);
		u32 idx = r + offsetof(modelrodata_position, mtxindexes);
		if (!mtxIndex(rd<s16>(idx), r)) return false;
		// The second and third matrix indexes count only when the node's type carries the matching
		// flag, so without it their stored values are not judged. modelAttachHead reads them under
		// the same condition.
		if ((type & MODELNODEFLAG_HALFROT) && !mtxIndex(rd<s16>(idx + 2), r)) return false;
		if ((type & MODELNODEFLAG_HALFYAW) && !mtxIndex(rd<s16>(idx + 4), r)) return false;
		return true;
	}
	case MODELNODETYPE_POSITIONHELD:
		return mtxIndex(rd<s16>(r + offsetof(modelrodata_positionheld, mtxindex)), r);
	case MODELNODETYPE_GUNDL:
		return gdl(r + offsetof(modelrodata_gundl, opagdl)) && gdl(r + offsetof(modelrodata_gundl, xlugdl))
			&& vertices(r + offsetof(modelrodata_gundl, vertices), rd<s16>(r + offsetof(modelrodata_gundl, numvertices)), nullptr);
	case MODELNODETYPE_STARGUNFIRE: {
		s32 quads = rd<s32>(r + offsetof(modelrodata_stargunfire, unk00));
		// The count is bounded before it is multiplied: each quad takes four vertices, so 3 quads
		// need 12 vertices inside the block.
		if (quads < 0 || quads > 0x7fff) {
			return fail("bad flash quad count", r);
		}
		return gdl(r + offsetof(modelrodata_stargunfire, gdl))
			&& vertices(r + offsetof(modelrodata_stargunfire, vertices), (s64)quads * 4, nullptr);
	}
	case MODELNODETYPE_DL: {
		s16 numvertices = rd<s16>(r + offsetof(modelrodata_dl, numvertices));
		u16 numcolours = rd<u16>(r + offsetof(modelrodata_dl, numcolours));
		u32 vtx;
		if (!gdl(r + offsetof(modelrodata_dl, opagdl)) || !gdl(r + offsetof(modelrodata_dl, xlugdl))
				|| !vertices(r + offsetof(modelrodata_dl, vertices), numvertices, &vtx)) {
			return false;
		}
		// Without a vertex array the node is accepted only when it claims no vertices and no
		// colours. Continuing with offset 0 would read the definition record as vertices.
		if (vtx == 0) {
			return (numvertices == 0 && numcolours == 0) ? true : fail("display-list node without vertices", r);
		}
		// The renderer looks a vertex's colour up in this node's table.
		for (s32 i = 0; i < numvertices; i++) {
			// The colour byte holds the table index times four. A byte of 0x14 means entry 5,
			// which needs a table of at least 6 colours.
			if ((u32)(m_base[vtx + (u32)i * MODEL_VTX_SIZE + offsetof(Vtx, colour)] >> 2) >= numcolours) {
				return fail("vertex colour index past the colour table", vtx + (u32)i * MODEL_VTX_SIZE);
			}
		}
		// The instance colour array follows the vertices at the next 8-byte boundary.
		u64 colours = ((u64)vtx + (u64)numvertices * MODEL_VTX_SIZE + 7) & ~(u64)7;
		// The colour table has no stored pointer; its place follows from the vertices. Three
		// 12-byte vertices at 0x100 end at 0x124, so the colours start at 0x128. modelInitRwData
		// computes the same address at run time, and the two formulas must stay alike.
		if (colours + (u64)numcolours * 4 > m_len) {
			return fail("colour array overruns the block", r);
		}
		span((u32)colours, (u64)numcolours * 4, false);
		return true;
	}
	case MODELNODETYPE_DISTANCE:
		// The target is walked as the node's child.
		return true;
	case MODELNODETYPE_0B: {
		u32 off;
		return ptr(r + offsetof(modelrodata_type0b, unk3c), 1, 1, &off);
	}
	case MODELNODETYPE_CHRGUNFIRE: {
		u32 off;
		if (!ptr(r + offsetof(modelrodata_chrgunfire, texture), MODEL_TEXCONFIG_SIZE, 4, &off)) return false;
		// A null texture is allowed and claims no range.
		span(off, off ? MODEL_TEXCONFIG_SIZE : 0, false);
		return true;
	}
	case MODELNODETYPE_0D: {
		u32 off;
		return ptr(r + offsetof(modelrodata_type0d, unk10), 1, 1, &off)
			&& ptr(r + offsetof(modelrodata_type0d, unk14), 1, 1, &off);
	}
	case MODELNODETYPE_11: {
		u32 off;
		return ptr(r + offsetof(modelrodata_type11, unk14), 1, 1, &off);
	}
	}
	return true;
}

// Checks one node's own links and record. The links are only shown to name node-sized ranges
// inside the block here; whether they agree with each other is decided in run and checkTargets.
bool StoredModelCheck::checkNode(u32 node)
{
	u32 kind = rd<u16>(node) & 0xff;
	RodataShape shape = s_rodataShape(kind);
	u32 r, link;

	span(node, sizeof(modelnode), true);
	for (u32 field = 16; field <= 40; field += 8) {
		if (!nodeRecord(node + field, &link)) return false;
	}
	// A kind with a known record must have one: null is accepted only when the shape's size is 0.
	// The rw data code later uses the record of such a node without testing it for null.
	if (!ptr(node + 8, shape.size ? shape.size : 1, shape.align, &r, shape.size == 0)) {
		return false;
	}
	if (shape.size == 0) {
		return true; // a kind of its own: kept, never interpreted here
	}
	span(r, shape.size, true);
	m_rwwords += s_rwWords(kind);
	return checkRodata(node, kind, r);
}

/* Switch targets and group heads must be nodes of the tree hanging from the switch. */
bool StoredModelCheck::checkTargets()
{
	// Runs after the walk, so each node here has passed checkNode and its rodata offset can be
	// taken without another check.
	for (u32 node : m_nodes) {
		u32 kind = rd<u16>(node) & 0xff;
		u32 r = (u32)(rd<u64>(node + 8) - m_vma);
		u32 fields[2] = {0, 0};
		int n = 0;
		if (kind == MODELNODETYPE_TOGGLE) {
			fields[n++] = r + offsetof(modelrodata_toggle, target);
		} else if (kind == MODELNODETYPE_REORDER) {
			fields[n++] = r + offsetof(modelrodata_reorder, unk18);
			fields[n++] = r + offsetof(modelrodata_reorder, unk1c);
		}
		for (int i = 0; i < n; i++) {
			u32 target;
			if (!nodeRecord(fields[i], &target)) return false;
			// modelCalculateRwDataIndexes and modelInitRwData later make a toggle's target the
			// node's child. A target outside the tree, or one with another parent, would turn the
			// checked tree into a graph that the walks could fail to leave.
			if (target && (!visited(target) || parentOf(target) != node)) {
				return fail("switch target is not a child of its switch", fields[i]);
			}
		}
		u32 prev;
		if (!nodeRecord(node + 32, &prev)) return false;
		if (prev && !visited(prev)) {
			return fail("sibling link outside the tree", node + 32);
		}
	}
	return true;
}

// The order matters: the header's counts come first, then the walk, which fills the visited flags,
// the node list and the ranges. The part table, the switch targets and the overlap test rely on
// those results and therefore come last.
bool StoredModelCheck::run()
{
	if (m_len < sizeof(modeldef)) {
		return fail("block shorter than a definition", 0);
	}
	m_visited.assign(m_len / 8 + 1, 0);
	span(0, sizeof(modeldef), true);

	m_nummatrices = rd<s16>(offsetof(modeldef, nummatrices));
	s16 numparts = rd<s16>(offsetof(modeldef, numparts));
	s16 numtexconfigs = rd<s16>(offsetof(modeldef, numtexconfigs));
	if (m_nummatrices < 0) return fail("negative matrix count", offsetof(modeldef, nummatrices));
	if (numparts < 0) return fail("negative part count", offsetof(modeldef, numparts));
	if (numtexconfigs < 0) return fail("negative texture configuration count", offsetof(modeldef, numtexconfigs));

	u32 parts, tex, root;
	// A part takes 10 bytes: an 8-byte node pointer and a 2-byte part number, the pointers all
	// before the numbers. With 3 parts the pointers fill bytes 0 to 23 and the numbers bytes 24 to
	// 29. The table may be null only when there are no parts.
	if (!ptr(offsetof(modeldef, parts), (u64)numparts * 10, 4, &parts, numparts == 0)) return false;
	span(parts, (u64)numparts * 10, true);
	if (!ptr(offsetof(modeldef, texconfigs), (u64)numtexconfigs * MODEL_TEXCONFIG_SIZE, 4, &tex, numtexconfigs == 0)) return false;
	span(tex, (u64)numtexconfigs * MODEL_TEXCONFIG_SIZE, false);
	if (!nodeRecord(offsetof(modeldef, rootnode), &root)) return false;
	// The climb back up ends at a parent of 0, so the root must not have a parent.
	if (root && parentOf(root) != 0) {
		return fail("root node has a parent", root + 16);
	}

	// The promotion walk: preorder over child and next links, climbing
	// through the parent links. Every link must agree with the parents.
	u32 node = root;
	u32 count = 0;
	while (node) {
		bool seen = m_visited[node / 8] != 0;
		// A tree of exactly MODEL_MAX_NODES nodes is accepted; the next one fails. The repeat test
		// is what makes a cycle end here, with its own reason.
		if (seen || count > MODEL_MAX_NODES - 1) {
			sysLogPrintf(LOG_WARNING, "MODELDEF: promotion stopped at repeated/deep node=%p seen=%d count=%d cap=%d",
				(const void *)(m_base + node), seen ? 1 : 0, (s32)count, MODEL_MAX_NODES);
			return fail(seen ? "repeated node" : "tree larger than 4096 nodes", node);
		}
		m_visited[node / 8] = 1;
		m_nodes.push_back(node);
		count++;
		if (!checkNode(node)) {
			return false;
		}

		u32 child;
		u32 kind = rd<u16>(node) & 0xff;
		u32 childField = node + 40;
		if (kind == MODELNODETYPE_DISTANCE) {
			// Promotion makes the switched list the child.
			childField = (u32)(rd<u64>(node + 8) - m_vma) + offsetof(modelrodata_distance, target);
		}
		if (!nodeRecord(childField, &child)) return false;
		if (child) {
			// Later walks descend through child and climb back through parent. If the two
			// disagreed, a climb would continue in some other part of the tree.
			if (parentOf(child) != node) {
				return fail("child does not name its parent", child + 16);
			}
			node = child;
			continue;
		}

		u32 cur = node;
		u32 steps = 0;
		node = 0;
		// No child, so look for the next node: this node's sibling or else the sibling of the
		// nearest ancestor that has one. cur reaching 0 means the tree is finished, and node stays
		// 0 to end the outer loop.
		while (cur) {
			u32 next;
			if (!nodeRecord(cur + 24, &next)) return false;
			if (next) {
				if (parentOf(next) != parentOf(cur)) {
					return fail("sibling has another parent", next + 16);
				}
				node = next;
				break;
			}
			cur = parentOf(cur);
			if (cur && ++steps > MODEL_MAX_NODES - 1) {
				sysLogPrintf(LOG_WARNING, "MODELDEF: promotion parent climb stopped at cap=%d", MODEL_MAX_NODES);
				return fail("parent climb too long", cur);
			}
		}
	}

	// The word count ends up in the signed 16-bit rwdatalen, and the indexes are running sums of
	// the same words, so a larger total could not be stored.
	if (m_rwwords > 0x7fff) {
		return fail("per-instance data larger than 32767 words", 0);
	}
	// The first numparts * 8 bytes of the table are the node pointers. Parts may be null, but a
	// part outside the tree would be a node that promotion never rewrites.
	for (s32 i = 0; i < numparts; i++) {
		u32 target;
		if (!nodeRecord(parts + (u32)i * 8, &target)) return false;
		if (target && !visited(target)) {
			return fail("part table names a node outside the tree", parts + (u32)i * 8);
		}
	}
	if (!checkTargets()) {
		return false;
	}

	// Promotion rewrites pointer fields in place and instances share the
	// arrays: no record may overlap another record or an array.
	std::sort(m_spans.begin(), m_spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
	// In order of start, comparing with the furthest end seen so far finds overlaps in one pass.
	// Arrays at 100 to 200 and 150 to 250 may share bytes; a record starting at 240 then fails
	// against 250. A record and an array with the same start fail in either sort order, since no
	// range is empty.
	u32 recordEnd = 0, arrayEnd = 0;
	for (const Span &s : m_spans) {
		if (s.start < recordEnd || (s.record && s.start < arrayEnd)) {
			return fail("records overlap", s.start);
		}
		if (s.record) {
			recordEnd = std::max(recordEnd, s.end);
		} else {
			arrayEnd = std::max(arrayEnd, s.end);
		}
	}
	return true;
}

} // namespace

// [SECTION] promotion

static void *s_promoted(void *ptr, intptr_t diff)
{
	// Null stays null, so "no link" survives promotion. With a vma of 0x05000000 and the block at
	// 0x7f0000010000, a stored 0x05000120 becomes 0x7f0000010120.
	return ptr ? (void *)((uintptr_t)ptr + (uintptr_t)diff) : NULL;
}

/* Fields of packed records cannot bind to references: assign through the value. */
#define PROMOTE(field) ((field) = (decltype(field))s_promoted((void *)(field), diff))

// The table is only required to be 4-byte aligned although it holds 8-byte pointers, so entries
// are copied out with memcpy instead of being indexed. s_setPartAt does the same for writing.
static modelnode *s_partAt(modeldef *modeldef, s32 i)
{
	modelnode *node;
	memcpy(&node, (u8 *)modeldef->parts + (size_t)i * sizeof(node), sizeof(node));
	return node;
}

static void s_setPartAt(modeldef *modeldef, s32 i, modelnode *node)
{
	memcpy((u8 *)modeldef->parts + (size_t)i * sizeof(node), &node, sizeof(node));
}

// Rewrites each node just before the walk follows its links. Climbing back needs no further
// rewriting, because in preorder a node's parent has already been visited. basenode must be a real
// pointer, while the links inside it are still stored offsets.
void modelPromoteNodeOffsetsToPointers(modelnode *basenode, u32 vma, uintptr_t fileramaddr)
{
	intptr_t diff = (intptr_t)(fileramaddr - vma);
	std::vector<modelnode *> seen;
	modelnode *node = basenode;

	while (node) {
		// Rewriting a node twice would add the difference twice and ruin its pointers, so a node
		// met again ends the walk.
		bool repeated = std::find(seen.begin(), seen.end(), node) != seen.end();
		if (repeated || seen.size() > MODEL_MAX_NODES - 1) {
			sysLogPrintf(LOG_WARNING, "MODELDEF: promotion stopped at repeated/deep node=%p seen=%d count=%d cap=%d",
				(void *)node, repeated ? 1 : 0, (s32)seen.size(), MODEL_MAX_NODES);
			return;
		}
		seen.push_back(node);

		PROMOTE(node->rodata);
		PROMOTE(node->parent);
		PROMOTE(node->next);
		PROMOTE(node->prev);
		PROMOTE(node->child);

		modelrodata *rodata = node->rodata;
		if (rodata) {
			switch (NODEKIND(node)) {
			// The opaque and translucent list pointers are left as stored here, as in the DL and
			// STARGUNFIRE cases; the block's address is recorded beside them.
			// modelIterateDisplayLists and modelNodeReplaceGdl are how a caller visits the lists
			// and exchanges them.
			case MODELNODETYPE_GUNDL:
				PROMOTE(rodata->gundl.vertices);
				rodata->gundl.baseaddr = (void *)fileramaddr;
				break;
			case MODELNODETYPE_DISTANCE:
				PROMOTE(rodata->distance.target);
				// The switched list takes the place of the stored child before the walk descends,
				// so its nodes are promoted too. StoredModelCheck::run follows the same link for
				// this kind; the two walks must keep visiting the same nodes.
				node->child = rodata->distance.target;
				break;
			case MODELNODETYPE_REORDER:
				PROMOTE(rodata->reorder.unk18);
				PROMOTE(rodata->reorder.unk1c);
				break;
			case MODELNODETYPE_0B:
				PROMOTE(rodata->type0b.unk3c);
				rodata->type0b.baseaddr = (void *)fileramaddr;
				break;
			case MODELNODETYPE_CHRGUNFIRE:
				PROMOTE(rodata->chrgunfire.texture);
				rodata->chrgunfire.baseaddr = (void *)fileramaddr;
				break;
			case MODELNODETYPE_0D:
				PROMOTE(rodata->type0d.unk10);
				PROMOTE(rodata->type0d.unk14);
				rodata->type0d.baseaddr = (void *)fileramaddr;
				break;
			case MODELNODETYPE_11:
				PROMOTE(rodata->type11.unk14);
				break;
			case MODELNODETYPE_TOGGLE:
				PROMOTE(rodata->toggle.target);
				break;
			case MODELNODETYPE_STARGUNFIRE:
				PROMOTE(rodata->stargunfire.vertices);
				rodata->stargunfire.baseaddr = (void *)fileramaddr;
				break;
			case MODELNODETYPE_DL:
				PROMOTE(rodata->dl.vertices);
				// Despite its name this field receives the start of the block, not the colour
				// table. An instance's colours are worked out in modelInitRwData.
				rodata->dl.colours = (void *)fileramaddr;
				break;
			}
		}

		if (node->child) {
			node = node->child;
			continue;
		}

		s32 steps = 0;
		while (node) {
			if (node->next) {
				node = node->next;
				break;
			}
			node = node->parent;
			if (node && ++steps > MODEL_MAX_NODES - 1) {
				sysLogPrintf(LOG_WARNING, "MODELDEF: promotion parent climb stopped at cap=%d", MODEL_MAX_NODES);
				return;
			}
		}
	}
}

// Gives the bytes from p to the end of the definition's block, or 0 when p is outside it or there
// is no definition. In a block of 0x1000 bytes, a list at offset 0xf00 may be read for 0x100
// bytes.
size_t modelDefBlockBytesFrom(const modeldef *modeldef, const void *p)
{
	const uintptr_t start = (uintptr_t)modeldef, at = (uintptr_t)p;
	const u32 len = modeldef ? modeldef->blocklen : 0;
	return at >= start && at - start < len ? len - (at - start) : 0;
}

// Returns 1 once the model is usable and 0 when it is refused, in which case the block still holds
// its stored offsets. The definition must be the very start of the block. The 8-byte alignment
// makes offsets that were checked as aligned stay aligned as addresses.
s32 modelPromoteOffsetsToPointers(modeldef *modeldef, u32 vma, uintptr_t fileramaddr, u32 len)
{
	if (!modeldef || (uintptr_t)modeldef != fileramaddr || (fileramaddr & 7)) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: model rejected: block %p is not an aligned definition", (void *)fileramaddr);
		return 0;
	}

	StoredModelCheck check((const u8 *)fileramaddr, vma, len);
	if (!check.run()) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: model rejected: %s at offset 0x%x of %u bytes",
			check.reason(), check.where(), len);
		return 0;
	}

	// Readers of the display lists bound their reads by the block.
	modeldef->blocklen = len;

	intptr_t diff = (intptr_t)(fileramaddr - vma);
	PROMOTE(modeldef->rootnode);
	PROMOTE(modeldef->parts);
	PROMOTE(modeldef->texconfigs);

	// The table's own address was promoted just above, so its entries can now be reached. The
	// entries are still stored offsets at this point and have to be rewritten one by one.
	for (s32 i = 0; i < modeldef->numparts; i++) {
		s_setPartAt(modeldef, i, (modelnode *)s_promoted(s_partAt(modeldef, i), diff));
	}

	if (modeldef->rootnode) {
		modelPromoteNodeOffsetsToPointers(modeldef->rootnode, vma, fileramaddr);
	}

	// Bubble sort of the part numbers, the node pointers following them.
	if (modeldef->numparts > 0) {
		s16 *nums = (s16 *)((u8 *)modeldef->parts + (size_t)modeldef->numparts * sizeof(modelnode *));
		bool swapped;
		// modelGetPart searches the numbers by halving, so they must ascend, and each node pointer
		// has to move with its number. Only a strictly greater number is swapped, so equal numbers
		// cannot keep the loop running.
		do {
			swapped = false;
			for (s32 i = 0; i + 1 < modeldef->numparts; i++) {
				if (nums[i] > nums[i + 1]) {
					modelnode *a = s_partAt(modeldef, i);
					std::swap(nums[i], nums[i + 1]);
					s_setPartAt(modeldef, i, s_partAt(modeldef, i + 1));
					s_setPartAt(modeldef, i + 1, a);
					swapped = true;
				}
			}
		} while (swapped);
	}

	return 1;
}

// [SECTION] rw data

s32 modelCalculateRwDataIndexes(modelnode *basenode)
{
	u16 len = 0;
	modelnode *end = basenode ? basenode->parent : NULL;
	modelnode *node = basenode;

	while (node) {
		modelrodata *rodata = node->rodata;

		switch (NODEKIND(node)) {
		case MODELNODETYPE_CHRINFO:
			rodata->chrinfo.rwdataindex = len;
			len += MODEL_RWWORDS_CHRINFO;
			break;
		case MODELNODETYPE_DISTANCE:
			rodata->distance.rwdataindex = len;
			// The switched nodes must hang below the switch before modelWalkStep runs, or they
			// would get no indexes. The toggle case does the same with its target.
			node->child = rodata->distance.target;
			len++;
			break;
		case MODELNODETYPE_REORDER:
			rodata->reorder.rwdataindex = len;
			modelApplyReorderRelationsByArg(node, 0);
			len++;
			break;
		case MODELNODETYPE_0B:
			rodata->type0b.rwdataindex = len;
			len++;
			break;
		case MODELNODETYPE_CHRGUNFIRE:
			rodata->chrgunfire.rwdataindex = len;
			len++;
			break;
		case MODELNODETYPE_TOGGLE:
			rodata->toggle.rwdataindex = len;
			node->child = rodata->toggle.target;
			len++;
			break;
		case MODELNODETYPE_HEADSPOT:
			rodata->headspot.rwdataindex = len;
			node->child = NULL; // a head's nodes get their own region
			len += MODEL_RWWORDS_HEADSPOT;
			break;
		case MODELNODETYPE_DL:
			rodata->dl.rwdataindex = len;
			len += MODEL_RWWORDS_DL;
			break;
		}

		node = modelWalkStep(node, end);
	}

	return len;
}

// Has to run after promotion, because it follows real pointers, and before modelAttachHead, which
// takes rwdatalen as the end of the body's words.
void modelAllocateRwData(modeldef *modeldef)
{
	if (modeldef && modeldef->rootnode) {
		modeldef->rwdatalen = (s16)modelCalculateRwDataIndexes(modeldef->rootnode);
	}
}

// Gives 0 for kinds without rw data, which is also a valid index. A pointer from
// modelGetNodeRwData therefore means something only for the kinds listed here.
static u32 s_rwIndex(modelnode *node)
{
	modelrodata *rodata = node->rodata;

	if (!rodata) {
		return 0;
	}

	switch (NODEKIND(node)) {
	case MODELNODETYPE_CHRINFO: return rodata->chrinfo.rwdataindex;
	case MODELNODETYPE_DISTANCE: return rodata->distance.rwdataindex;
	case MODELNODETYPE_REORDER: return rodata->reorder.rwdataindex;
	case MODELNODETYPE_0B: return rodata->type0b.rwdataindex;
	case MODELNODETYPE_CHRGUNFIRE: return rodata->chrgunfire.rwdataindex;
	case MODELNODETYPE_TOGGLE: return rodata->toggle.rwdataindex;
	case MODELNODETYPE_HEADSPOT: return rodata->headspot.rwdataindex;
	case MODELNODETYPE_DL: return rodata->dl.rwdataindex;
	}

	return 0;
}

void *modelGetNodeRwData(model *model, modelnode *node)
{
	u32 index = s_rwIndex(node);
	u32 *rwdatas = model->rwdatas;
	modelnode *up = node->parent;

	// The search starts at the parent, so a head spot itself is looked up in the body's words and
	// only the nodes below it use the head's region. If a body has 100 words, index 3 below its
	// head spot is word 103 of the instance's block.
	while (up) {
		if (NODEKIND(up) == MODELNODETYPE_HEADSPOT) {
			modelrwdata_headspot *head = (modelrwdata_headspot *)modelGetNodeRwData(model, up);
			// Until a head is attached this is NULL, and so is the result for nodes below the
			// spot.
			rwdatas = head ? head->rwdatas : NULL;
			break;
		}
		up = up->parent;
	}

	return rwdatas ? (void *)&rwdatas[index] : NULL;
}

// Sets the starting state of the nodes from startnode down. Run modelCalculateRwDataIndexes first,
// since the places written to come from its indexes. The result of modelGetNodeRwData is tested
// each time because nodes below a head spot without a region have nowhere to write.
void modelInitRwData(model *model, modelnode *startnode)
{
	modelnode *end = startnode ? startnode->parent : NULL;
	modelnode *node = startnode;

	while (node) {
		modelrodata *rodata = node->rodata;
		void *rw;

		switch (NODEKIND(node)) {
		case MODELNODETYPE_CHRINFO: {
			modelrwdata_chrinfo *chr = (modelrwdata_chrinfo *)modelGetNodeRwData(model, node);
			if (chr) {
				// One field outlives the reset: it is saved, the rest of the record is cleared,
				// and it is put back.
				f32 keep = chr->unk58;
				memset(chr, 0, sizeof(*chr));
				chr->unk58 = keep;
			}
			break;
		}
		case MODELNODETYPE_DISTANCE:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_distance *)rw)->visible = 0;
			}
			// Linked again before the step below, so that the walk goes into the switched nodes
			// whatever child the shared node had.
			node->child = rodata->distance.target;
			break;
		case MODELNODETYPE_REORDER:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_reorder *)rw)->reverse = 0;
			}
			modelApplyReorderRelations(model, node);
			break;
		case MODELNODETYPE_0B:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_0b *)rw)->unk00 = 0;
			}
			break;
		case MODELNODETYPE_CHRGUNFIRE:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_chrgunfire *)rw)->visible = 0;
			}
			break;
		case MODELNODETYPE_TOGGLE:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_toggle *)rw)->visible = 1;
			}
			node->child = rodata->toggle.target;
			break;
		case MODELNODETYPE_HEADSPOT:
			if ((rw = modelGetNodeRwData(model, node))) {
				((modelrwdata_headspot *)rw)->headmodeldef = NULL;
				((modelrwdata_headspot *)rw)->rwdatas = NULL;
			}
			break;
		case MODELNODETYPE_DL:
			if ((rw = modelGetNodeRwData(model, node))) {
				modelrwdata_dl *dl = (modelrwdata_dl *)rw;
				// The vertices end at numvertices * 12 bytes and the colours begin at the next
				// multiple of 8. Because the block itself is 8-byte aligned, rounding the address
				// gives the same place that checkRodata proved to be inside the block.
				uintptr_t colours = (uintptr_t)rodata->dl.vertices + (uintptr_t)rodata->dl.numvertices * MODEL_VTX_SIZE;
				dl->vertices = rodata->dl.vertices;
				dl->gdl = rodata->dl.opagdl;
				dl->colours = rodata->dl.vertices ? (u32 *)((colours + 7) & ~(uintptr_t)7) : NULL;
			}
			break;
		}

		node = modelWalkStep(node, end);
	}
}

// Ties an instance to a definition and to its block of words, which the caller supplies. With a
// null rwdatas the per-node state is left alone, and modelInitRwData has to be called once the
// words exist. The anim pointer is cleared only when resetanim is set.
void modelInit(model *model, modeldef *modeldef, u32 *rwdatas, s32 resetanim)
{
	model->unk00 = 0;
	model->definition = modeldef;
	model->rwdatas = rwdatas;
	model->rwdatalen = -1;
	model->scale = 1.0f;
	model->attachedtomodel = NULL;
	model->attachedtonode = NULL;

	for (modelnode *node = modeldef->rootnode; node; node = modelWalkStep(node, NULL)) {
		if (NODEKIND(node) == MODELNODETYPE_HEADSPOT) {
			// Bit 0 records that the definition has a head spot somewhere in its tree.
			model->unk00 |= 1;
		}
	}

	if (rwdatas) {
		modelInitRwData(model, modeldef->rootnode);
	}

	if (resetanim) {
		model->anim = NULL;
	}
}

// Clearing the struct to zero would not do: the end frames start at -1, and the speeds and the
// scale start at 1.
void animInit(anim *anim)
{
	anim->animnum = 0;
	anim->animnum2 = 0;
	anim->looping = 0;
	anim->average = 0;
	anim->unk6c = 0;
	anim->flipfunc = NULL;
	anim->unk70 = NULL;
	anim->frac = 0;
	anim->frac2 = 0;
	anim->fracmerge = 0;
	anim->timespeed = 0;
	anim->timespeed2 = 0;
	anim->timemerge = 0;
	anim->timeplay = 0;
	anim->endframe = -1;
	anim->endframe2 = -1;
	anim->speed = 1;
	anim->speed2 = 1;
	anim->playspeed = 1;
	anim->animscale = 1;
}

// Hangs the head's tree below the body's head spot and gives it the words after the body's.
// Returns the head's word count, or 0 when it is refused; neither the body's definition nor its
// instance data changes before both limits have been checked. The head's own words are not
// initialised here.
s32 modelAttachHead(model *bodymodel, modeldef *bodymodeldef, modelnode *headspotnode, modeldef *headmodeldef)
{
	modelrwdata_headspot *rwdata = (modelrwdata_headspot *)modelGetNodeRwData(bodymodel, headspotnode);
	modelnode *headroot = headmodeldef ? headmodeldef->rootnode : NULL;

	if (!rwdata || !headroot) {
		return 0;
	}

	// The head's nodes fill the body instance's matrices: their indexes must fit them.
	for (modelnode *node = headroot; node; node = modelWalkStep(node, headroot->parent)) {
		s32 kind = NODEKIND(node);
		modelrodata *rodata = node->rodata;
		// -1 stands for a node that fills no matrix and passes any limit.
		s32 top = -1;
		if (kind == MODELNODETYPE_CHRINFO) {
			top = rodata->chrinfo.mtxindex;
		} else if (kind == MODELNODETYPE_POSITIONHELD) {
			top = rodata->positionheld.mtxindex;
		} else if (kind == MODELNODETYPE_POSITION) {
			top = rodata->position.mtxindexes[0];
			if (node->type & MODELNODEFLAG_HALFROT) top = std::max<s32>(top, rodata->position.mtxindexes[1]);
			if (node->type & MODELNODEFLAG_HALFYAW) top = std::max<s32>(top, rodata->position.mtxindexes[2]);
		}
		// Indexes count from 0, so with 15 matrices a head that uses index 15 is already too large
		// and would make the instance write past its matrix array.
		if (top >= bodymodeldef->nummatrices) {
			sysLogPrintf(LOG_WARNING, "MODEL: head not attached: its matrix %d is past the body's %d matrices",
				top, bodymodeldef->nummatrices);
			return 0;
		}
	}

	s32 n = modelCalculateRwDataIndexes(headroot);
	// Body and head share one 16-bit word count: 32000 words for the body and 800 for the head
	// would make 32800, above the 32767 allowed.
	if (bodymodeldef->rwdatalen + n > 0x7fff) {
		sysLogPrintf(LOG_WARNING, "MODEL: head not attached: body %d and head %d words of instance data exceed 32767",
			bodymodeldef->rwdatalen, n);
		return 0;
	}

	rwdata->headmodeldef = headmodeldef;
	// Uses rwdatalen before the head's words are added to it below. With 100 body words and 20
	// head words, the region starts at word 100 and the new length is 120. The instance's block
	// must have room for both.
	rwdata->rwdatas = bodymodel->rwdatas ? bodymodel->rwdatas + bodymodeldef->rwdatalen : NULL;

	headspotnode->child = headroot;
	// The root's siblings are reparented along with it: modelGetNodeRwData climbs through parent
	// to find the head spot, and a sibling left out would use the body's words instead.
	for (modelnode *node = headroot; node; node = node->next) {
		node->parent = headspotnode;
	}

	bodymodeldef->rwdatalen += n;
	return n;
}

// [SECTION] parts and node searches

modelnode *modelGetPart(modeldef *modeldef, s32 partnum)
{
	if (!modeldef || modeldef->numparts <= 0 || !modeldef->parts) {
		return NULL;
	}

	// The numbers start right after the last node pointer, at numparts * 8 bytes.
	s16 *nums = (s16 *)((u8 *)modeldef->parts + (size_t)modeldef->numparts * sizeof(modelnode *));
	s32 lower = 0;
	s32 upper = modeldef->numparts - 1;

	while (upper >= lower) {
		s32 i = (lower + upper) / 2;

		if (partnum == nums[i]) {
			return s_partAt(modeldef, i);
		}

		if (partnum < nums[i]) {
			upper = i - 1;
		} else {
			lower = i + 1;
		}
	}

	return NULL;
}

// Here index is a position in the table after sorting, not a part number.
modelnode *modelGetPartNode(modeldef *modeldef, s32 index)
{
	if (!modeldef || !modeldef->parts || index < 0 || index >= modeldef->numparts) {
		return NULL;
	}
	return s_partAt(modeldef, index);
}

modelrodata *modelGetPartRodata(modeldef *modeldef, s32 partnum)
{
	modelnode *node = modelGetPart(modeldef, partnum);
	return node ? node->rodata : NULL;
}

// The given node counts too: if it has a matrix of its own it is returned.
// modelNodeFindParentMtxNode starts one level higher to leave it out.
modelnode *modelNodeFindMtxNode(modelnode *node)
{
	while (node) {
		if (s_isMtxNode(node)) {
			return node;
		}
		node = node->parent;
	}
	return NULL;
}

modelnode *modelNodeFindParentMtxNode(modelnode *node)
{
	return node ? modelNodeFindMtxNode(node->parent) : NULL;
}

// Finds the first node with a matrix inside basenode's subtree, in preorder, without testing
// basenode itself.
modelnode *modelNodeFindChildMtxNode(modelnode *basenode)
{
	modelnode *node = basenode ? basenode->child : NULL;

	while (node) {
		if (s_isMtxNode(node)) {
			return node;
		}

		if (node->child) {
			node = node->child;
			continue;
		}

		while (node) {
			// Tested before next is looked at, so the climb stops at basenode and never passes
			// into its siblings.
			if (node == basenode) {
				return NULL;
			}
			if (node->next) {
				node = node->next;
				break;
			}
			node = node->parent;
		}
	}

	return NULL;
}

// Finds the matrix node that follows basenode's own subtree, up to the nearest ancestor with a
// matrix. If a matrix node has a plain child and after it a child with a matrix, starting from the
// plain child gives the second one; starting from the last child climbs to the ancestor and gives
// NULL.
modelnode *modelNodeFindChildOrParentMtxNode(modelnode *basenode)
{
	modelnode *node = basenode;
	// False for the first step only, so basenode's children are skipped; the nodes reached after
	// that are searched downwards as well.
	bool descend = false;

	while (node) {
		if (descend && node->child) {
			node = node->child;
		} else {
			while (node) {
				if (node->next) {
					node = node->next;
					break;
				}
				node = node->parent;
				if (node && s_isMtxNode(node)) {
					return NULL;
				}
			}
			if (!node) {
				return NULL;
			}
		}

		if (s_isMtxNode(node)) {
			return node;
		}
		descend = true;
	}

	return NULL;
}

modelnode *modelFindNodeByMtxIndex(model *model, s32 mtxindex)
{
	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		modelrodata *rodata = node->rodata;

		if (!rodata) {
			continue;
		}

		switch (NODEKIND(node)) {
		case MODELNODETYPE_CHRINFO:
			if (rodata->chrinfo.mtxindex == mtxindex) return node;
			break;
		case MODELNODETYPE_POSITION:
			if (rodata->position.mtxindexes[0] == mtxindex || rodata->position.mtxindexes[1] == mtxindex
					|| rodata->position.mtxindexes[2] == mtxindex) {
				return node;
			}
			break;
		case MODELNODETYPE_POSITIONHELD:
			if (rodata->positionheld.mtxindex == mtxindex) return node;
			break;
		}
	}

	return NULL;
}

s32 modelFindNodeMtxIndex(modelnode *node, s32 which)
{
	return modelNodeMtxIndex(node, which);
}

// The pointer goes into the instance's matrix array, so it is valid only as long as that array is.
// NULL means that the node has no such matrix or that the instance has no matrices set.
Mtxf *modelFindNodeMtx(model *model, modelnode *node, s32 which)
{
	s32 index = modelFindNodeMtxIndex(node, which);

	if (index < 0 || !model->matrices) {
		return NULL;
	}

	return &model->matrices[index];
}

Mtxf *modelGetRootMtx(model *model)
{
	return modelFindNodeMtx(model, model->definition->rootnode, 0);
}

// [SECTION] display lists

void modelIterateDisplayLists(modeldef *modeldef, modelnode **nodeptr, Gfx **gdlptr)
{
	// The pair of pointers is the position of the iteration. Begin with a null node, then pass
	// back what the last call returned; a null list means the end. A node with opaque and
	// translucent lists is returned twice, first with the opaque one and then, as start, with the
	// translucent one.
	modelnode *start = *nodeptr;
	modelnode *node = start ? start : modeldef->rootnode;
	Gfx *gdl = NULL;

	while (node) {
		modelrodata *rodata = node->rodata;

		if (rodata) {
			switch (NODEKIND(node)) {
			case MODELNODETYPE_GUNDL:
				if (node != start) {
					gdl = rodata->gundl.opagdl;
				} else if (rodata->gundl.xlugdl != *gdlptr) {
					gdl = rodata->gundl.xlugdl;
				}
				break;
			case MODELNODETYPE_DL:
				if (node != start) {
					gdl = rodata->dl.opagdl;
				} else if (rodata->dl.xlugdl != *gdlptr) {
					gdl = rodata->dl.xlugdl;
				}
				break;
			case MODELNODETYPE_STARGUNFIRE:
				if (node != start) {
					gdl = rodata->stargunfire.gdl;
				}
				break;
			case MODELNODETYPE_DISTANCE:
				// Linking the switched nodes in makes the walk reach their lists whether or not an
				// instance shows them.
				node->child = rodata->distance.target;
				break;
			case MODELNODETYPE_TOGGLE:
				node->child = rodata->toggle.target;
				break;
			case MODELNODETYPE_REORDER:
				modelApplyReorderRelationsByArg(node, 1);
				break;
			}
		}

		if (gdl) {
			break;
		}

		node = modelWalkStep(node, NULL);
	}

	*gdlptr = gdl;
	*nodeptr = node;
}

void modelNodeReplaceGdl(modeldef *modeldef, modelnode *node, Gfx *find, Gfx *replacement)
{
	modelrodata *rodata = node->rodata;

	if (!rodata) {
		return;
	}

	switch (NODEKIND(node)) {
	case MODELNODETYPE_GUNDL:
		// At most one field changes per call, the opaque list being tried first. If the node holds
		// find in neither place, nothing happens.
		if (rodata->gundl.opagdl == find) {
			rodata->gundl.opagdl = replacement;
		} else if (rodata->gundl.xlugdl == find) {
			rodata->gundl.xlugdl = replacement;
		}
		break;
	case MODELNODETYPE_DL:
		if (rodata->dl.opagdl == find) {
			rodata->dl.opagdl = replacement;
		} else if (rodata->dl.xlugdl == find) {
			rodata->dl.xlugdl = replacement;
		}
		break;
	case MODELNODETYPE_STARGUNFIRE:
		if (rodata->stargunfire.gdl == find) {
			rodata->stargunfire.gdl = replacement;
		}
		break;
	}
}
