/*
 * The UV outline of a character body for the skin editor.
 *
 * The body's model tree is walked depth first (a node, then its children,
 * then its next sibling). Every display-list node with more than two
 * vertices adds the segments joining its vertices in array order, closed
 * back to the first; the texture coordinates (1/32 texel) are normalised by
 * the texture size into 0..1. The outline follows the vertex order, not the
 * triangles: a guide for painting, not an exact wireframe. At most 2048
 * segments are kept; the rest are dropped.
 */
#include "qvgui_skin_uv.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "gbi.h"
#include "lib/model.h"
#include "system.h"

namespace {

struct UvLine {
	f32 u0, v0, u1, v1;
};

// A malformed tree (a sibling or child loop) ends the walk after this many nodes.
constexpr s32 kMaxWalkNodes = 1 << 20;

UvLine *s_UvLines; // SKIN_UV_MAX_LINES records, on the heap once used
s32 s_NumUvLines;
bool s_UvValid;
char s_UvBodyId[64];

f32 s_norm(s16 coord, s32 size)
{
	const f32 div = 32.0f * (f32)(size > 0 ? size : 1);
	const f32 v = (f32)coord / div;
	return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void s_addLine(const Vtx &a, const Vtx &b, s32 texW, s32 texH)
{
	if (s_NumUvLines >= SKIN_UV_MAX_LINES) {
		return;
	}
	UvLine &l = s_UvLines[s_NumUvLines++];
	l.u0 = s_norm(a.s, texW);
	l.v0 = s_norm(a.t, texH);
	l.u1 = s_norm(b.s, texW);
	l.v1 = s_norm(b.t, texH);
}

void s_addNode(const modelnode *node, s32 texW, s32 texH)
{
	if (node->type != MODELNODETYPE_DL || !node->rodata) {
		return;
	}
	const modelrodata_dl &dl = node->rodata->dl;
	const Vtx *v = dl.vertices;
	const s32 n = dl.numvertices;
	if (!v || n <= 2) {
		return;
	}
	for (s32 i = 0; i + 1 < n && s_NumUvLines < SKIN_UV_MAX_LINES; i++) {
		s_addLine(v[i], v[i + 1], texW, texH);
	}
	s_addLine(v[n - 1], v[0], texW, texH);
}

void s_walk(const modelnode *root, s32 texW, s32 texH)
{
	const modelnode *node = root;
	s32 visited = 0;
	while (node && visited++ < kMaxWalkNodes && s_NumUvLines < SKIN_UV_MAX_LINES) {
		s_addNode(node, texW, texH);
		if (node->child) {
			node = node->child;
			continue;
		}
		while (node && !node->next) {
			node = node->parent;
		}
		node = node ? node->next : nullptr;
	}
}

} // namespace

extern "C" void skinUvClear(void)
{
	s_NumUvLines = 0;
	s_UvValid = false;
	s_UvBodyId[0] = '\0';
}

extern "C" void skinUvExtract(const char *body_id, s32 texW, s32 texH)
{
	s_NumUvLines = 0;
	s_UvValid = false;
	if (!body_id || !body_id[0]) {
		return;
	}
	snprintf(s_UvBodyId, sizeof(s_UvBodyId), "%s", body_id);
	const asset_entry *e = assetCatalogResolve(body_id);
	if (!e || e->type != ASSET_BODY || e->ext.body.bodynum < 0) {
		sysLogPrintf(LOG_NOTE, "skin_uv: cannot resolve body '%s'", body_id);
		return;
	}
	modeldef *def = catalogGetBodyModeldef(e->ext.body.bodynum);
	if (!def || !def->rootnode) {
		sysLogPrintf(LOG_NOTE, "skin_uv: no modeldef for body '%s'", body_id);
		return;
	}
	if (!s_UvLines) {
		s_UvLines = new (std::nothrow) UvLine[SKIN_UV_MAX_LINES];
		if (!s_UvLines) {
			return;
		}
	}
	s_walk(def->rootnode, texW, texH);
	s_UvValid = true;
	sysLogPrintf(LOG_NOTE, "skin_uv: extracted %d UV lines from '%s'", s_NumUvLines, body_id);
}

extern "C" s32 skinUvGetNumLines(void)
{
	return s_NumUvLines;
}

extern "C" void skinUvGetLine(s32 idx, f32 *u0, f32 *v0, f32 *u1, f32 *v1)
{
	UvLine l = {0.0f, 0.0f, 0.0f, 0.0f};
	if (idx >= 0 && idx < s_NumUvLines) {
		l = s_UvLines[idx];
	}
	if (u0) {
		*u0 = l.u0;
	}
	if (v0) {
		*v0 = l.v0;
	}
	if (u1) {
		*u1 = l.u1;
	}
	if (v1) {
		*v1 = l.v1;
	}
}
