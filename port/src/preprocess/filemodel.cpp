/*
 * Converters of model and first-person weapon model files (load types 6
 * and 7).
 *
 * A model file addresses everything through segment 5 (0x05000000 plus the
 * offset from the file's start). Conversion runs in five steps:
 *   1. discover: from a model-definition marker at offset 0, follow every
 *      pointer of every record met, adding one content marker per source
 *      offset (the first type recorded wins; at most 1,024);
 *   2. sort the markers by source offset;
 *   3. lay out: each item runs to the next marker; it is placed at the
 *      current position rounded up to its type's "before" alignment and
 *      converted to its native size, the position then rounded up to the
 *      type's "after" alignment;
 *   4. relink: every pointer field becomes 0x05000000 | the converted
 *      offset of its target (0 without a marker); vertices are swapped and
 *      display-list addresses rewritten for the moved vertex and texture
 *      blocks;
 *   5. embedded textures are swizzled for the renderer.
 *
 * Model files are outside data (mods and loose folders reach here): every
 * read and write is bounded, and a file with too many items, an item past
 * its end or a converted size past the estimate is refused with a log line
 * and an out-size of 0. The converted block is then checked by the model
 * validator (filemodel_check.cpp) before it replaces the input.
 *
 * The content markers and the display-list state are process-wide: one
 * conversion at a time.
 *
 * Index:
 *   [SECTION] content types and markers
 *   [SECTION] discovery
 *   [SECTION] layout
 *   [SECTION] relink
 *   [SECTION] textures
 *   [SECTION] entry points
 */
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <mutex>

#include "game/tex.h"
#include "preprocess.h"
#include "preprocess/common.h"
#include "system.h"

// [SECTION] content types and markers

namespace {

enum contenttype : u8 {
	CT_MODELDEF,
	CT_NODE,
	CT_TEXCONFIG,
	CT_TEXDATA,
	CT_PARTS,
	CT_VTXCOL,
	CT_GDL,
	CT_RODATA_CHRINFO,
	CT_RODATA_POSITION,
	CT_RODATA_GUNDL,
	CT_RODATA_DISTANCE,
	CT_RODATA_REORDER,
	CT_RODATA_BBOX,
	CT_RODATA_CHRGUNFIRE,
	CT_RODATA_11,
	CT_RODATA_TOGGLE,
	CT_RODATA_POSITIONHELD,
	CT_RODATA_STARGUNFIRE,
	CT_RODATA_HEADSPOT,
	CT_RODATA_DL,
	CT_RODATA_19,
	CT_VTXCOL4,
	CT_SKIP,
	CT_COUNT
};

struct alignconfig {
	u8 before;
	u8 after;
};

const alignconfig alignConfigs[CT_COUNT] = {
	{16, 4}, {4, 4}, {4, 4}, {8, 8}, {4, 4}, {8, 4}, {8, 8}, {4, 4}, {4, 4}, {8, 4}, {4, 4}, {4, 4},
	{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {8, 4}, {4, 4}, {8, 4}, {4, 4}, {4, 4}, {4, 4},
};

/* Content type of a node's read-only data by the low byte of its type; CT_COUNT for none. */
u8 nodeTypeToContentType(u32 type)
{
	switch (type & 0xff) {
	case 1: return CT_RODATA_CHRINFO;
	case 2: return CT_RODATA_POSITION;
	case 4: return CT_RODATA_GUNDL;
	case 8: return CT_RODATA_DISTANCE;
	case 9: return CT_RODATA_REORDER;
	case 10: return CT_RODATA_BBOX;
	case 12: return CT_RODATA_CHRGUNFIRE;
	case 17: return CT_RODATA_11;
	case 18: return CT_RODATA_TOGGLE;
	case 21: return CT_RODATA_POSITIONHELD;
	case 22: return CT_RODATA_STARGUNFIRE;
	case 23: return CT_RODATA_HEADSPOT;
	case 24: return CT_RODATA_DL;
	case 25: return CT_RODATA_19;
	}
	return CT_COUNT;
}

/* Console record sizes that discovery and conversion read (0: read up to the next marker). */
u32 s_consoleSize(u8 type)
{
	switch (type) {
	case CT_MODELDEF: return 28;
	case CT_NODE: return 24;
	case CT_RODATA_CHRINFO: return 12;
	case CT_RODATA_POSITION: return 24;
	case CT_RODATA_GUNDL: return 20;
	case CT_RODATA_DISTANCE: return 16;
	case CT_RODATA_REORDER: return 36;
	case CT_RODATA_BBOX: return 28;
	case CT_RODATA_CHRGUNFIRE: return 40;
	case CT_RODATA_11: return 32;
	case CT_RODATA_TOGGLE: return 8;
	case CT_RODATA_POSITIONHELD: return 20;
	case CT_RODATA_STARGUNFIRE: return 16;
	case CT_RODATA_HEADSPOT: return 2;
	case CT_RODATA_DL: return 24;
	case CT_RODATA_19: return 4;
	}
	return 0;
}

#define MODEL_MAX_MARKERS 1024

struct marker {
	u32 src_offset;
	u32 dst_offset;
	u32 parent_src_offset;
	u8 type;
};

marker contentMarkers[MODEL_MAX_MARKERS];
s32 numContentMarkers;

/* One conversion's input, output and failure. */
struct ModelConv {
	const u8 *src;
	u32 srcLen;
	u8 *dst;
	u32 dstCap;
	u32 texAreaEnd = 0;
	const char *why = nullptr;
	u32 whyAt = 0;

	bool fail(const char *reason, u32 at)
	{
		if (!why) {
			why = reason;
			whyAt = at;
		}
		return false;
	}
	u32 be32(u32 at) const
	{
		u32 v = 0;
		ppReadBE32(src, srcLen, at, &v);
		return v;
	}
	u16 be16(u32 at) const
	{
		u16 v = 0;
		ppReadBE16(src, srcLen, at, &v);
		return v;
	}
	bool fits(u32 at, u64 len) const { return at <= srcLen && len <= srcLen - at; }
};

bool s_setMarker(ModelConv &c, u32 ptr, u8 type, u32 parent)
{
	if (ptr == 0) {
		return true;
	}
	const u32 off = ptr & 0xFFFFFF;
	if (off >= c.srcLen) {
		return c.fail("item past the end of the file", parent);
	}
	for (s32 i = 0; i < numContentMarkers; i++) {
		if (contentMarkers[i].src_offset == off) {
			return true;
		}
	}
	if (numContentMarkers >= MODEL_MAX_MARKERS) {
		sysLogPrintf(LOG_ERROR, "setMarker: marker limit exceeded");
		return c.fail("more than 1024 items", off);
	}
	contentMarkers[numContentMarkers++] = {off, 0, parent, type};
	return true;
}

const marker *s_findMarker(u32 off)
{
	// Markers are sorted by source offset once discovery has finished.
	s32 lo = 0, hi = numContentMarkers - 1;
	while (lo <= hi) {
		const s32 mid = (lo + hi) / 2;
		if (contentMarkers[mid].src_offset == off) {
			return &contentMarkers[mid];
		}
		if (contentMarkers[mid].src_offset < off) {
			lo = mid + 1;
		} else {
			hi = mid - 1;
		}
	}
	return nullptr;
}

u32 resolvePointer(u32 ptr)
{
	if (ptr == 0) {
		return 0;
	}
	const marker *m = s_findMarker(ptr & 0xFFFFFF);
	return m ? (0x05000000u | m->dst_offset) : 0;
}

// [SECTION] discovery

bool populateMarkers(ModelConv &c)
{
	numContentMarkers = 0;
	if (!c.fits(0, 28)) {
		return c.fail("file shorter than a model definition", 0);
	}
	contentMarkers[numContentMarkers++] = {0, 0, 0, CT_MODELDEF};
	for (s32 i = 0; i < numContentMarkers; i++) {
		const marker m = contentMarkers[i];
		const u32 at = m.src_offset;
		const u32 need = s_consoleSize(m.type);
		if (need && !c.fits(at, need)) {
			return c.fail("record runs past the end of the file", at);
		}
		bool ok = true;
		switch (m.type) {
		case CT_MODELDEF: {
			ok = s_setMarker(c, c.be32(at), CT_NODE, at) && s_setMarker(c, c.be32(at + 8), CT_PARTS, at);
			const s16 numtex = (s16)c.be16(at + 22);
			const u32 tex = c.be32(at + 24);
			for (s32 t = 0; ok && tex && t < numtex; t++) {
				ok = s_setMarker(c, tex + 12u * (u32)t, CT_TEXCONFIG, at);
			}
			break;
		}
		case CT_NODE: {
			const u8 rt = nodeTypeToContentType(c.be16(at));
			if (rt != CT_COUNT) {
				ok = s_setMarker(c, c.be32(at + 4), rt, at);
			}
			for (u32 f = 8; ok && f <= 20; f += 4) {
				ok = s_setMarker(c, c.be32(at + f), CT_NODE, at);
			}
			break;
		}
		case CT_TEXCONFIG: {
			const u32 w = c.be32(at);
			if (c.fits(at, 4) && (w >> 24) == 5) {
				ok = s_setMarker(c, w, CT_TEXDATA, at);
			}
			break;
		}
		case CT_PARTS: {
			const s16 numparts = (s16)c.be16(12);
			if (numparts > 0 && !c.fits(at, (u64)numparts * 6)) {
				return c.fail("part table runs past the end of the file", at);
			}
			for (s32 p = 0; ok && p < numparts; p++) {
				ok = s_setMarker(c, c.be32(at + 4u * (u32)p), CT_NODE, at);
			}
			break;
		}
		case CT_RODATA_GUNDL:
			ok = s_setMarker(c, c.be32(at), CT_GDL, at) && s_setMarker(c, c.be32(at + 4), CT_GDL, at) &&
					s_setMarker(c, c.be32(at + 12), CT_VTXCOL, at);
			break;
		case CT_RODATA_DISTANCE:
			ok = s_setMarker(c, c.be32(at + 8), CT_NODE, at);
			break;
		case CT_RODATA_REORDER:
			ok = s_setMarker(c, c.be32(at + 24), CT_NODE, at) && s_setMarker(c, c.be32(at + 28), CT_NODE, at);
			break;
		case CT_RODATA_TOGGLE:
			ok = s_setMarker(c, c.be32(at), CT_NODE, at);
			break;
		case CT_RODATA_CHRGUNFIRE:
			ok = s_setMarker(c, c.be32(at + 24), CT_TEXCONFIG, at);
			break;
		case CT_RODATA_STARGUNFIRE: {
			const s32 units = (s32)c.be32(at);
			const u32 vtx = c.be32(at + 4);
			if (units < 0 || units > 0x7FFF) {
				return c.fail("star gunfire vertex count out of range", at);
			}
			ok = s_setMarker(c, vtx, CT_VTXCOL4, at);
			if (ok && vtx) {
				const u32 end = (vtx & 0xFFFFFF) + (u32)units * 48;
				if (end % 8) {
					ok = s_setMarker(c, end, CT_SKIP, at);
				}
				ok = ok && s_setMarker(c, (end + 7) & ~7u, CT_VTXCOL, at);
			}
			ok = ok && s_setMarker(c, c.be32(at + 8), CT_GDL, at);
			break;
		}
		case CT_RODATA_DL:
			ok = s_setMarker(c, c.be32(at), CT_GDL, at) && s_setMarker(c, c.be32(at + 4), CT_GDL, at) &&
					s_setMarker(c, c.be32(at + 8), CT_VTXCOL, at) && s_setMarker(c, c.be32(at + 12), CT_VTXCOL, at);
			break;
		default:
			break;
		}
		if (!ok) {
			return false;
		}
	}
	return true;
}

void sortMarkers()
{
	std::stable_sort(contentMarkers, contentMarkers + numContentMarkers,
			[](const marker &a, const marker &b) { return a.src_offset < b.src_offset; });
}

// [SECTION] layout

struct Writer {
	ModelConv &c;
	u32 base;
	bool ok = true;
	void s16at(u32 dOff, u32 sOff)
	{
		u16 v;
		ok = ok && ppReadBE16(c.src, c.srcLen, sOff, &v) && ppWriteLE16(c.dst, c.dstCap, base + dOff, v);
	}
	void s32at(u32 dOff, u32 sOff)
	{
		u32 v;
		ok = ok && ppReadBE32(c.src, c.srcLen, sOff, &v) && ppWriteLE32(c.dst, c.dstCap, base + dOff, v);
	}
	/* A pointer: the console value zero-extended; the relink step resolves it. */
	void ptrat(u32 dOff, u32 sOff)
	{
		u32 v;
		ok = ok && ppReadBE32(c.src, c.srcLen, sOff, &v) && ppWriteLE64(c.dst, c.dstCap, base + dOff, v);
	}
	void words(u32 dOff, u32 sOff, u32 n)
	{
		for (u32 i = 0; i < n; i++) {
			s32at(dOff + 4 * i, sOff + 4 * i);
		}
	}
	void copy(u32 sOff, u32 len)
	{
		if (!ok || !c.fits(sOff, len) || base > c.dstCap || len > c.dstCap - base) {
			ok = false;
			return;
		}
		memcpy(c.dst + base, c.src + sOff, len);
	}
};

/* Converts one item (source bytes [s, s + len)) at converted offset d; its converted length, or ~0u on failure. */
u32 s_convertItem(ModelConv &c, u8 type, u32 s, u32 len, u32 d)
{
	Writer w{c, d};
	u32 out = 0;
	switch (type) {
	case CT_MODELDEF:
		w.ptrat(0, s);
		w.ptrat(8, s + 4);
		w.ptrat(16, s + 8);
		w.s16at(24, s + 12);
		w.s16at(26, s + 14);
		w.s32at(28, s + 16);
		w.s16at(32, s + 20);
		w.s16at(34, s + 22);
		w.ptrat(40, s + 24);
		out = 48;
		break;
	case CT_NODE:
		w.s16at(0, s);
		for (u32 i = 0; i < 5; i++) {
			w.ptrat(8 + 8 * i, s + 4 + 4 * i);
		}
		out = 48;
		break;
	case CT_TEXCONFIG: {
		const u32 n = len / 12;
		for (u32 i = 0; i < n; i++) {
			w.ptrat(16 * i, s + 12 * i);
			Writer b{c, d + 16 * i + 8};
			b.copy(s + 12 * i + 4, 8);
			w.ok = w.ok && b.ok;
		}
		out = 16 * n;
		break;
	}
	case CT_TEXDATA:
	case CT_VTXCOL:
	case CT_VTXCOL4:
		w.copy(s, len);
		out = len;
		break;
	case CT_PARTS: {
		const s16 numparts = (s16)c.be16(12);
		const u32 n = numparts > 0 ? (u32)numparts : 0;
		for (u32 i = 0; i < n; i++) {
			w.ptrat(8 * i, s + 4 * i);
		}
		for (u32 i = 0; i < n; i++) {
			w.s16at(8 * n + 2 * i, s + 4 * n + 2 * i);
		}
		out = 10 * n;
		if (n > 0) {
			out = (out + 7) & ~7u;
		}
		break;
	}
	case CT_GDL: {
		const u32 end = gbiConvertGdl(c.dst, d, c.dstCap, c.src, s, s + len, 0);
		if (end == 0) {
			return ~0u;
		}
		out = end - d;
		break;
	}
	case CT_RODATA_CHRINFO:
		w.s16at(0, s);
		w.s16at(2, s + 2);
		w.s32at(4, s + 4);
		w.s16at(8, s + 8);
		out = 12;
		break;
	case CT_RODATA_POSITION:
		w.words(0, s, 3);
		for (u32 i = 0; i < 4; i++) {
			w.s16at(12 + 2 * i, s + 12 + 2 * i);
		}
		w.s32at(20, s + 20);
		out = 24;
		break;
	case CT_RODATA_GUNDL:
		w.ptrat(0, s);
		w.ptrat(8, s + 4);
		w.ptrat(24, s + 12);
		w.s16at(32, s + 16);
		w.s16at(34, s + 18);
		out = 40;
		break;
	case CT_RODATA_DISTANCE:
		w.words(0, s, 2);
		w.ptrat(8, s + 8);
		w.s16at(16, s + 12);
		out = 24;
		break;
	case CT_RODATA_REORDER:
		w.words(0, s, 6);
		w.ptrat(24, s + 24);
		w.ptrat(32, s + 28);
		w.s16at(40, s + 32);
		w.s16at(42, s + 34);
		out = 48;
		break;
	case CT_RODATA_BBOX:
		w.words(0, s, 7);
		out = 28;
		break;
	case CT_RODATA_CHRGUNFIRE:
		w.words(0, s, 6);
		w.ptrat(24, s + 24);
		w.s32at(32, s + 28);
		w.s16at(36, s + 32);
		out = 48;
		break;
	case CT_RODATA_11:
		w.words(0, s, 5);
		w.words(24, s + 24, 2);
		out = 32;
		break;
	case CT_RODATA_TOGGLE:
		w.ptrat(0, s);
		w.s16at(8, s + 4);
		out = 16;
		break;
	case CT_RODATA_POSITIONHELD:
		w.words(0, s, 3);
		w.s16at(12, s + 12);
		w.s32at(16, s + 16);
		out = 20;
		break;
	case CT_RODATA_STARGUNFIRE:
		w.s32at(0, s);
		w.ptrat(8, s + 4);
		w.ptrat(16, s + 8);
		out = 32;
		break;
	case CT_RODATA_HEADSPOT:
		w.s16at(0, s);
		out = 2;
		break;
	case CT_RODATA_DL:
		for (u32 i = 0; i < 4; i++) {
			w.ptrat(8 * i, s + 4 * i);
			w.s16at(32 + 2 * i, s + 16 + 2 * i);
		}
		out = 40;
		break;
	case CT_RODATA_19: {
		const s32 n = (s32)c.be32(s);
		if (n < 0 || !c.fits(s + 4, (u64)n * 12)) {
			c.fail("vertex list runs past the end of the file", s);
			return ~0u;
		}
		w.s32at(0, s);
		w.words(4, s + 4, (u32)n * 3);
		out = 4 + 12 * (u32)n;
		break;
	}
	default:
		break;
	}
	if (!w.ok) {
		c.fail("converted item does not fit the estimate", s);
		return ~0u;
	}
	return out;
}

bool convertContent(ModelConv &c, u32 *outSize)
{
	u32 pos = 0;
	for (s32 i = 0; i < numContentMarkers; i++) {
		marker &m = contentMarkers[i];
		const u32 next = i + 1 < numContentMarkers ? contentMarkers[i + 1].src_offset : c.srcLen;
		const u32 len = next - m.src_offset;
		const u32 need = s_consoleSize(m.type);
		if (need > len && m.type != CT_SKIP) {
			// The next item starts inside this record: the record cannot be read whole.
			return c.fail("records overlap in the file", m.src_offset);
		}
		const alignconfig a = alignConfigs[m.type];
		const u64 start = ((u64)pos + a.before - 1) & ~(u64)(a.before - 1);
		if (start > c.dstCap) {
			return c.fail("converted size past the estimate", m.src_offset);
		}
		m.dst_offset = (u32)start;
		const u32 n = s_convertItem(c, m.type, m.src_offset, len, (u32)start);
		if (n == ~0u) {
			return false;
		}
		const u64 end = (start + n + a.after - 1) & ~(u64)(a.after - 1);
		if (end > 0xFFFFFFu) {
			return c.fail("converted model larger than a segment", m.src_offset);
		}
		pos = (u32)end;
	}
	*outSize = pos;
	return true;
}

// [SECTION] relink

u64 s_rd64(const ModelConv &c, u32 at)
{
	u64 v = 0;
	if (at <= c.dstCap && c.dstCap - at >= 8) {
		memcpy(&v, c.dst + at, 8);
	}
	return v;
}

/* Relinks the 8-byte field at converted offset at; the resolved value. */
u32 s_relink(ModelConv &c, u32 at)
{
	const u32 v = resolvePointer((u32)s_rd64(c, at));
	ppWriteLE64(c.dst, c.dstCap, at, v);
	return v;
}

void s_lowest(ModelConv &c, u32 v)
{
	if (v && (c.texAreaEnd == 0 || (v & 0xFFFFFF) < c.texAreaEnd)) {
		c.texAreaEnd = v & 0xFFFFFF;
	}
}

s16 s_rd16(const ModelConv &c, u32 at)
{
	s16 v = 0;
	if (at <= c.dstCap && c.dstCap - at >= 2) {
		memcpy(&v, c.dst + at, 2);
	}
	return v;
}

/* Vertices and the lists of one display-list record: swap, set the vertex block, rewrite, flag. */
bool s_relinkLists(ModelConv &c, u32 vtxSrc, u32 vtxDst, u32 count, const u32 *gdlFields, s32 numGdls)
{
	if (vtxDst && !gbiConvertVtx(c.dst, c.dstCap, vtxDst & 0xFFFFFF, count)) {
		return c.fail("vertices run past the end of the file", vtxSrc);
	}
	gbiSetVtx(vtxSrc & 0xFFFFFF, vtxDst & 0xFFFFFF);
	for (s32 i = 0; i < numGdls; i++) {
		const u32 g = (u32)s_rd64(c, gdlFields[i]);
		if (g && !gbiGdlRewriteAddrs(c.dst, c.dstCap, g & 0xFFFFFF)) {
			return c.fail("display-list address outside its model", g & 0xFFFFFF);
		}
	}
	for (s32 i = 0; i < numGdls; i++) {
		const u64 g = s_rd64(c, gdlFields[i]);
		if (g) {
			ppWriteLE64(c.dst, c.dstCap, gdlFields[i], g | 1);
		}
	}
	return true;
}

bool relinkPointers(ModelConv &c)
{
	// A shared record is converted once: relink each converted item once.
	for (s32 i = 0; i < numContentMarkers; i++) {
		const marker &m = contentMarkers[i];
		const u32 d = m.dst_offset;
		const u32 s = m.src_offset;
		switch (m.type) {
		case CT_MODELDEF:
			s_relink(c, d);
			s_relink(c, d + 16);
			s_relink(c, d + 40);
			break;
		case CT_NODE:
			s_lowest(c, s_relink(c, d + 8));
			for (u32 f = 16; f <= 40; f += 8) {
				s_relink(c, d + f);
			}
			break;
		case CT_PARTS: {
			const s16 numparts = (s16)c.be16(12);
			for (s32 p = 0; p < numparts; p++) {
				s_relink(c, d + 8u * (u32)p);
			}
			break;
		}
		case CT_RODATA_DISTANCE:
			s_relink(c, d + 8);
			break;
		case CT_RODATA_REORDER:
			s_relink(c, d + 24);
			s_relink(c, d + 32);
			break;
		case CT_RODATA_TOGGLE:
			s_relink(c, d);
			break;
		case CT_RODATA_CHRGUNFIRE:
			s_relink(c, d + 24);
			break;
		case CT_TEXCONFIG: {
			const u32 next = i + 1 < numContentMarkers ? contentMarkers[i + 1].src_offset : c.srcLen;
			const u32 n = (next - s) / 12;
			for (u32 t = 0; t < n; t++) {
				const u32 w = c.be32(s + 12 * t);
				if ((w >> 24) == 5) {
					const u32 v = s_relink(c, d + 16 * t);
					gbiAddTexAddr(w & 0xFFFFFF, v & 0xFFFFFF);
				}
			}
			break;
		}
		case CT_RODATA_GUNDL: {
			const u32 vsrc = c.be32(s + 12);
			s_lowest(c, s_relink(c, d));
			s_lowest(c, s_relink(c, d + 8));
			const u32 v = s_relink(c, d + 24);
			s_lowest(c, v);
			const s16 n = s_rd16(c, d + 32);
			const u32 fields[2] = {d, d + 8};
			if (!s_relinkLists(c, vsrc, v, n > 0 ? (u32)n : 0, fields, 2)) {
				return false;
			}
			break;
		}
		case CT_RODATA_DL: {
			const u32 vsrc = c.be32(s + 12);
			for (u32 f = 0; f < 24; f += 8) {
				s_lowest(c, s_relink(c, d + f));
			}
			const u32 v = s_relink(c, d + 24);
			s_lowest(c, v);
			const s16 n = s_rd16(c, d + 32);
			const u32 fields[2] = {d, d + 8};
			if (!s_relinkLists(c, vsrc, v, n > 0 ? (u32)n : 0, fields, 2)) {
				return false;
			}
			break;
		}
		case CT_RODATA_STARGUNFIRE: {
			const u32 vsrc = c.be32(s + 4);
			const u32 v = s_relink(c, d + 8);
			s_relink(c, d + 16);
			s32 units = 0;
			memcpy(&units, c.dst + d, 4);
			const u32 fields[1] = {d + 16};
			if (!s_relinkLists(c, vsrc, v, units > 0 ? (u32)units * 4 : 0, fields, 1)) {
				return false;
			}
			break;
		}
		default:
			break;
		}
	}
	return true;
}

// [SECTION] textures

void preprocessModelTextures(ModelConv &c, u32 size)
{
	const u64 texconfigs = s_rd64(c, 40) & 0xFFFFFF;
	const s16 num = s_rd16(c, 34);
	if (!texconfigs || num <= 0) {
		return;
	}
	for (s32 i = 0; i < num; i++) {
		const u32 at = (u32)texconfigs + 16u * (u32)i;
		if (at > size || size - at < 16) {
			break;
		}
		textureconfig cfg;
		memcpy(&cfg, c.dst + at, sizeof(cfg));
		const u32 ptr = (u32)cfg.texturenum;
		if (((ptr >> 24) & 0xF) != 5) {
			continue;
		}
		const u32 off = ptr & 0xFFFFFF;
		if (off >= size) {
			continue;
		}
		const u32 space = off < c.texAreaEnd ? c.texAreaEnd - off : 0;
		const s32 format = texConfigToFormat(&cfg);
		texSwizzleInternal(c.dst + off, cfg.width, cfg.height, format, (s32)space);
		if (format == 0) {
			const u64 n = (u64)cfg.width * cfg.height;
			for (u64 t = 0; t < n && 4 * t + 4 <= space; t++) {
				ppSwap32(c.dst, size, off + (u32)(4 * t));
			}
		}
	}
}

thread_local s32 s_fileNum = -1;

} // namespace

// [SECTION] entry points

extern "C" {

void preprocessSetFileNum(s32 fileNum)
{
	s_fileNum = fileNum;
}

s32 preprocessGetFileNum(void)
{
	return s_fileNum;
}

u32 convertModel(u8 *dst, u32 dstCap, const u8 *src, u32 srcLen)
{
	ModelConv c{src, srcLen, dst, dstCap};
	u32 size = 0;
	if (!dst || !src) {
		return 0;
	}
	memset(dst, 0, dstCap);
	if (!populateMarkers(c)) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: file %d refused: %s at 0x%x", s_fileNum, c.why, c.whyAt);
		return 0;
	}
	sortMarkers();
	if (!convertContent(c, &size) || !relinkPointers(c)) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: file %d refused: %s at 0x%x", s_fileNum, c.why ? c.why : "conversion failed",
				c.whyAt);
		return 0;
	}
	preprocessModelTextures(c, size);
	return size;
}

s32 preprocessModelMarkerCount(void)
{
	return numContentMarkers;
}

static u8 *s_preprocessModel(u8 *data, u32 size, u32 *outSize, u32 scratch)
{
	// The converter keeps its markers and display-list offsets in globals: the exporters' workers and the game's
	// own loads convert one file at a time.
	static std::mutex lock;
	const std::lock_guard<std::mutex> hold(lock);
	gbiReset();
	const u32 cap = romdataFileGetEstimatedSize(size, LOADTYPE_MODEL);
	// Room for any conversion of this many bytes (an item at most doubles, plus
	// alignment per item), so one that outgrows the estimate is measured and refused.
	const u64 work = (u64)size * 4 + 16ull * MODEL_MAX_MARKERS + scratch;
	u8 *tmp = work <= 0xFFFFFFF0ull ? (u8 *)calloc(1, (size_t)work) : nullptr;
	u32 newSize = 0;
	if (tmp) {
		newSize = convertModel(tmp, (u32)work, data, size);
		if (newSize > cap) {
			sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess model, size %d newsize %d", (s32)size, (s32)newSize);
			newSize = 0;
		}
		if (newSize && !modelValidateConverted(tmp, newSize, s_fileNum)) {
			newSize = 0;
		}
	}
	if (newSize) {
		memcpy(data, tmp, newSize);
	}
	free(tmp);
	if (outSize) {
		*outSize = newSize;
	}
	return nullptr;
}

u8 *preprocessModelFile(u8 *data, u32 size, u32 *outSize)
{
	return s_preprocessModel(data, size, outSize, 0);
}

u8 *preprocessGunFile(u8 *data, u32 size, u32 *outSize)
{
	return s_preprocessModel(data, size, outSize, 128);
}

} // extern "C"
