/*
 * Model rendering and hit tests.
 *
 * modelRender appends one model instance to the frame's display list at the
 * renderdata cursor. Segment 3 is pointed at the instance's matrices (which
 * the node display lists address), then the tree is walked in preorder and
 * every drawable node emits, for the pass(es) the caller asked for
 * (renderdata flags: 0x01 opaque, 0x02 translucent), its segments (5 the
 * node's base, 4 its vertices, 6 its colours), cull mode, render mode and a
 * call of its display list. Gunfire nodes build their muzzle-flash quads on
 * the fly from the frame's vertex and colour memory. The matrices must have
 * been computed for this frame; the caller converts them to the fixed-point
 * form before the list is run.
 *
 * Render modes (a node's mode 1 to 4): 1 and 2 fixed one- and two-cycle
 * set-ups; 3 and 4 depend on the renderdata sub-mode (unk30) and its
 * environment and fog colours. Mode 3 draws both of a node's lists in the
 * opaque pass; mode 4 draws the opaque list in the opaque pass and the
 * translucent list in the translucent pass.
 *
 * modelTestForHit tests a ray against the instance's hit boxes (bbox nodes)
 * in preorder, descending into a box's children only when the box is hit;
 * the box test is the slab method with every comparison cross-multiplied,
 * so no division happens. Main thread only.
 *
 * Index:
 *   [SECTION] command writers
 *   [SECTION] render modes
 *   [SECTION] nodes
 *   [SECTION] the model
 *   [SECTION] hit tests
 */
#include <math.h>
#include <string.h>

#include "lib/model.h"
#include "model_internal.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/trig.h"
#include "game/gfx.h"
#include "game/tex.h"
#include "modasset_compiler.h"
#include "oslib.h"
#include "system.h"


Vtx *(*g_ModelVtxAllocatorFunc)(s32 count) = NULL;
s32 (*var8005efc4)(model *model, modelnode *node) = NULL;
f32 var8005efc0 = 0;

// [SECTION] command writers

static void s_cmd(modelrenderdata *renderdata, uintptr_t w0, uintptr_t w1)
{
	renderdata->gdl->words.w0 = w0;
	renderdata->gdl->words.w1 = w1;
	renderdata->gdl++;
}

static void s_segment(modelrenderdata *renderdata, u32 segment, const void *base)
{
	s_cmd(renderdata, 0xBC000006u + segment * 0x400, osVirtualToPhysical((void *)base));
}

static void s_callList(modelrenderdata *renderdata, const Gfx *gdl)
{
	s_cmd(renderdata, 0x06000000u, (uintptr_t)gdl);
}

static void s_sync(modelrenderdata *rd) { s_cmd(rd, 0xE7000000u, 0); }
static void s_oneCycle(modelrenderdata *rd) { s_cmd(rd, 0xBA001402u, 0); }
static void s_twoCycle(modelrenderdata *rd) { s_cmd(rd, 0xBA001402u, 0x00100000u); }
static void s_fog(modelrenderdata *rd, u32 c) { s_cmd(rd, 0xF8000000u, c); }
static void s_env(modelrenderdata *rd, u32 c) { s_cmd(rd, 0xFB000000u, c); }
static void s_prim(modelrenderdata *rd, u32 c) { s_cmd(rd, 0xFA000000u, c); }
static void s_combine(modelrenderdata *rd, u32 w0, u32 w1) { s_cmd(rd, w0, w1); }

/* Render mode: a with the z-buffer, b without. */
static void s_renderMode(modelrenderdata *rd, u32 a, u32 b)
{
	s_cmd(rd, 0xB900031Du, rd->zbufferenabled ? a : b);
}

static void s_rma(modelrenderdata *rd) { s_renderMode(rd, 0xC4112078u, 0xC4112048u); }
static void s_rmb(modelrenderdata *rd) { s_renderMode(rd, 0xC41049D8u, 0xC41041C8u); }

static u32 s_alphaByte(modelrenderdata *rd) { return rd->envcolour & 0xff; }
static u32 s_secondByte(modelrenderdata *rd) { return (rd->envcolour >> 8) & 0xff; }

// [SECTION] render modes

void modelApplyRenderModeType1(modelrenderdata *renderdata)
{
	s_sync(renderdata);
	s_oneCycle(renderdata);
	s_renderMode(renderdata, 0x00552078u, 0x00552048u);
	s_combine(renderdata, 0xFC121824u, 0xFF33FFFFu);
}

void modelApplyRenderModeType2(modelrenderdata *renderdata)
{
	s_sync(renderdata);
	s_twoCycle(renderdata);
	s_renderMode(renderdata, 0x0C192078u, 0x0C192048u);
	s_combine(renderdata, 0xFC26A004u, 0x1F1093FFu);
}

void modelApplyRenderModeType3(modelrenderdata *rd, s32 opaque)
{
	switch (rd->unk30) {
	case 4:
		if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_fog(rd, rd->envcolour);
			s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
			s_rma(rd);
		} else {
			s_rmb(rd);
		}
		break;
	case 5:
		if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_fog(rd, rd->fogcolour);
			if (s_alphaByte(rd) != 0xff) {
				s_env(rd, rd->envcolour | 0xFFFFFF00u);
				s_combine(rd, 0xFC26EA04u, s_secondByte(rd) ? 0x1F10CFFFu : 0x1F10FFFFu);
			} else {
				s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
			}
			s_rmb(rd);
		} else if (s_alphaByte(rd) == 0xff) {
			s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
		} else {
			s_combine(rd, 0xFC269A04u, 0x1F10FFFFu);
		}
		break;
	case 7:
		if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_fog(rd, rd->fogcolour);
			s_env(rd, rd->envcolour | 0xffu);
			s_combine(rd, 0xFC159804u, 0x5FFEDBF8u);
			s_rma(rd);
		} else {
			s_rmb(rd);
		}
		break;
	case 8:
		if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_fog(rd, rd->fogcolour);
			s_env(rd, rd->envcolour);
			s_combine(rd, 0xFC159A04u, 0x5FFEFFF8u);
			s_rmb(rd);
		}
		break;
	case 9:
		if (s_alphaByte(rd) != 0) {
			if (opaque) {
				s_sync(rd);
				s_twoCycle(rd);
				s_fog(rd, rd->fogcolour);
				s_env(rd, s_alphaByte(rd));
				s_combine(rd, 0xFC26E804u, 0x1FFCFBF8u);
			} else {
				s_prim(rd, s_secondByte(rd));
				s_combine(rd, 0xFC26C204u, 0x1FCCDFF8u);
			}
			s_renderMode(rd, 0xC4113078u, 0xC4113048u);
		} else if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_fog(rd, rd->fogcolour);
			s_env(rd, 0xFFFFFFFFu);
			s_prim(rd, s_secondByte(rd));
			s_combine(rd, 0xFC26A004u, 0x1F1093FBu);
			s_rma(rd);
		} else {
			s_rmb(rd);
		}
		break;
	default:
		if (opaque) {
			s_sync(rd);
			s_twoCycle(rd);
			s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
			s_renderMode(rd, 0x0C192078u, 0x0C192048u);
		} else {
			s_renderMode(rd, 0x0C1849D8u, 0x0C1841C8u);
		}
		break;
	}
}

void modelApplyRenderModeType4(modelrenderdata *rd, s32 opaque)
{
	u32 fog;

	switch (rd->unk30) {
	case 4: fog = rd->envcolour; break;
	case 5: case 7: case 8: case 9: fog = rd->fogcolour; break;
	default: fog = 0xFFFFFF00u; break;
	}

	s_sync(rd);
	s_twoCycle(rd);
	s_fog(rd, fog);

	switch (rd->unk30) {
	case 4:
		s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
		opaque ? s_rma(rd) : s_rmb(rd);
		break;
	case 5:
		if (s_alphaByte(rd) != 0xff) {
			s_env(rd, rd->envcolour | 0xFFFFFF00u);
			if (opaque) {
				s_combine(rd, 0xFC26EA04u, s_secondByte(rd) ? 0x1F10CFFFu : 0x1F10FFFFu);
			} else {
				s_combine(rd, 0xFC269A04u, 0x1F10FFFFu);
			}
		} else {
			s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
		}
		s_rmb(rd);
		break;
	case 7:
		s_env(rd, rd->envcolour | 0xffu);
		s_combine(rd, 0xFC159804u, 0x5FFEDBF8u);
		opaque ? s_rma(rd) : s_rmb(rd);
		break;
	case 8:
		s_env(rd, rd->envcolour);
		s_combine(rd, 0xFC159A04u, 0x5FFEFFF8u);
		s_rmb(rd);
		break;
	case 9:
		if (s_alphaByte(rd) != 0) {
			s_env(rd, s_alphaByte(rd));
			if (opaque) {
				s_combine(rd, 0xFC26E804u, 0x1FFCFBF8u);
			} else {
				s_prim(rd, s_secondByte(rd));
				s_combine(rd, 0xFC26C204u, 0x1FCCDFF8u);
			}
			s_renderMode(rd, 0xC4113078u, 0xC4113048u);
		} else {
			s_env(rd, 0xFFFFFFFFu);
			s_prim(rd, s_secondByte(rd));
			s_combine(rd, 0xFC26A004u, 0x1F1093FBu);
			opaque ? s_rma(rd) : s_rmb(rd);
		}
		break;
	default:
		s_combine(rd, 0xFC26A004u, 0x1F1093FFu);
		opaque ? s_rma(rd) : s_rmb(rd);
		break;
	}
}

void modelApplyCullMode(modelrenderdata *renderdata)
{
	switch (renderdata->cullmode) {
	case 1: s_cmd(renderdata, 0xB6000000u, 0x3000); break;
	case 2: s_cmd(renderdata, 0xB7000000u, 0x1000); break;
	case 3: s_cmd(renderdata, 0xB7000000u, 0x2000); break;
	}
}

void modelSelectTexture(modelrenderdata *renderdata, textureconfig *tconfig, s32 mode)
{
	texSelect(&renderdata->gdl, tconfig, (u32)mode, renderdata->zbufferenabled, 2, 1, NULL);
}

void modelSetVtxAllocatorFunc(Vtx *(*fn)(s32 count))
{
	g_ModelVtxAllocatorFunc = fn;
}

// [SECTION] nodes

/* The opaque-pass render mode of a node's mode 1 to 4 (other values set none). */
static void s_nodeRenderMode(modelrenderdata *renderdata, s32 mode)
{
	switch (mode) {
	case 1: modelApplyRenderModeType1(renderdata); break;
	case 2: modelApplyRenderModeType2(renderdata); break;
	case 3: modelApplyRenderModeType3(renderdata, 1); break;
	case 4: modelApplyRenderModeType4(renderdata, 1); break;
	}
}

static void s_cull(modelrenderdata *renderdata)
{
	if (renderdata->cullmode != 0) {
		modelApplyCullMode(renderdata);
	}
}

static bool s_drawVetoed(model *model, modelnode *node)
{
	return var8005efc4 && var8005efc4(model, node) == 0;
}

void modelRenderNodeGundl(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_gundl *rodata = &node->rodata->gundl;
	modeldef *def = model->definition;
	Gfx *opagdl = rodata->opagdl;
	Gfx *xlugdl = rodata->xlugdl;
	void *base = rodata->baseaddr;
	s32 mode = rodata->unk12;

	if (s_drawVetoed(model, node)) {
		return;
	}

	if ((renderdata->flags & 0x01) && opagdl) {
		modAssetCompilerTraceGeneratedModeldefRender(def, node);
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "gundl-pre-opa", NULL, opagdl,
			rodata->vertices, NULL, rodata->numvertices, mode);
		s_segment(renderdata, 5, base);
		s_cull(renderdata);
		s_nodeRenderMode(renderdata, mode);
		s_callList(renderdata, opagdl);
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "gundl-post-opa-displaylist", NULL, opagdl,
			rodata->vertices, NULL, rodata->numvertices, mode);

		if (mode == 3 && xlugdl) {
			modelApplyRenderModeType3(renderdata, 0);
			s_callList(renderdata, xlugdl);
		}
	}

	if ((renderdata->flags & 0x02) && opagdl && mode == 4 && xlugdl) {
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "gundl-pre-xlu", NULL, xlugdl,
			rodata->vertices, NULL, rodata->numvertices, mode);
		s_segment(renderdata, 5, base);
		s_cull(renderdata);
		modelApplyRenderModeType4(renderdata, 0);
		s_callList(renderdata, xlugdl);
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "gundl-post-xlu-displaylist", NULL, xlugdl,
			rodata->vertices, NULL, rodata->numvertices, mode);
	}
}

void modelRenderNodeDl(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_dl *rodata = &node->rodata->dl;
	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(model, node);
	modeldef *def = model->definition;
	Gfx *gdl = rw ? rw->gdl : NULL;
	Vtx *vertices = rw ? rw->vertices : NULL;
	u32 *colours = rw ? rw->colours : NULL;
	Gfx *xlugdl = rodata->xlugdl;
	void *base = rodata->colours;
	s32 mode = rodata->mcount;

	if (s_drawVetoed(model, node)) {
		return;
	}

	if (renderdata->flags & 0x01) {
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "dl-pre-opa", rw, gdl, vertices, colours,
			rodata->numvertices, mode);

		if (gdl) {
			modAssetCompilerTraceGeneratedModeldefRender(def, node);
			s_segment(renderdata, 5, base);
			s_cull(renderdata);
			s_nodeRenderMode(renderdata, mode);
			s_segment(renderdata, 4, vertices);
			s_segment(renderdata, 6, colours);
			s_callList(renderdata, gdl);
			modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "dl-post-opa-displaylist", rw, gdl, vertices,
				colours, rodata->numvertices, mode);

			if (mode == 3 && xlugdl) {
				modelApplyRenderModeType3(renderdata, 0);
				s_callList(renderdata, xlugdl);
			}
		}
	}

	if (renderdata->flags & 0x02) {
		modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "dl-pre-xlu", rw, xlugdl, vertices, colours,
			rodata->numvertices, mode);

		if (gdl && mode == 4 && xlugdl) {
			s_segment(renderdata, 5, base);
			s_cull(renderdata);
			s_segment(renderdata, 4, vertices);
			s_segment(renderdata, 6, colours);
			modelApplyRenderModeType4(renderdata, 0);
			s_callList(renderdata, xlugdl);
			modAssetCompilerTraceGeneratedModeldefRenderStep(def, node, "dl-post-xlu-displaylist", rw, xlugdl,
				vertices, colours, rodata->numvertices, mode);
		}
	}
}

void modelRenderNodeStarGunfire(modelrenderdata *renderdata, modelnode *node)
{
	modelrodata_stargunfire *rodata = &node->rodata->stargunfire;
	Gfx *gdl = rodata->gdl;
	Vtx *src = rodata->vertices;
	s32 quads = rodata->unk00;

	// Without vertex memory there is nothing to draw the flashes into.
	if (!(renderdata->flags & 0x02) || !gdl || !src || quads <= 0 || !g_ModelVtxAllocatorFunc) {
		return;
	}

	Vtx *dst = g_ModelVtxAllocatorFunc(quads * 4);
	if (!dst) {
		return;
	}

	// The colour array follows the source vertices at the next 8-byte boundary.
	uintptr_t colours = ((uintptr_t)src + (uintptr_t)quads * 4 * sizeof(Vtx) + 7) & ~(uintptr_t)7;

	s_segment(renderdata, 4, dst);
	s_segment(renderdata, 6, (void *)colours);
	s_segment(renderdata, 5, rodata->baseaddr);
	s_fog(renderdata, 0);
	s_callList(renderdata, gdl);

	for (s32 i = 0; i < quads; i++) {
		u32 a = rngRandom();
		u16 angle = (u16)(a * 1024);
		s32 c = coss(angle);
		s32 s = sins(angle);
		s32 e = (s32)rngRandom();
		u32 f = rngRandom();
		Vtx *from = &src[i * 4];
		Vtx *to = &dst[i * 4];

		memcpy(to, from, 4 * sizeof(Vtx));

		s32 cc = (c * 5792) >> 18;
		s32 ss = (s * 5792) >> 18;
		const s32 st[4][2] = {
			{512 - cc, 512 - ss}, {512 + ss, 512 - cc}, {512 + cc, 512 + ss}, {512 - ss, 512 + cc},
		};
		s32 k = 65536 - (s32)(f & 0x3fff);

		for (s32 j = 0; j < 4; j++) {
			const Vtx *corner = &from[e >= 0 ? j : (j + 1) % 4];
			to[j].s = (s16)st[j][0];
			to[j].t = (s16)st[j][1];
			to[j].x = (s16)((corner->x * k) >> 16);
			to[j].y = (s16)((corner->y * k) >> 16);
			to[j].z = (s16)((corner->z * k) >> 16);
		}
	}
}

/* A coordinate truncated to s16, saturating (and 0 for NaN) instead of converting out of range. */
static s16 s_toS16(f32 v)
{
	if (v >= 32767) return 32767;
	if (v <= -32768) return -32768;
	if (v != v) return 0;
	return (s16)(s32)v;
}

void modelRenderNodeChrGunfire(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_chrgunfire *rodata = &node->rodata->chrgunfire;
	modelrwdata_chrgunfire *rw = (modelrwdata_chrgunfire *)modelGetNodeRwData(model, node);
	s32 index = modelFindNodeMtxIndex(node, 0);

	if (!(renderdata->flags & 0x02) || !rw || !rw->visible || index < 0 || !model->matrices
			|| !g_ModelVtxAllocatorFunc) {
		return;
	}

	Mtxf *m = &model->matrices[index];
	coord pos = rodata->pos;
	coord dim = rodata->dim;
	textureconfig *texture = rodata->texture;
	coord q, v;

	// The flash faces the camera: its direction from the camera in the node's frame.
	mtx4TransformVec(m, &pos, &q);
	f32 len = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z);
	if (len > 0) {
		v.x = -q.x / (len * model->scale);
		v.y = -q.y / (len * model->scale);
		v.z = -q.z / (len * model->scale);
	} else {
		v.x = 0;
		v.y = 0;
		v.z = 1 / model->scale;
	}

	f32 d0 = m->m[0][0] * v.x + m->m[0][1] * v.y + m->m[0][2] * v.z;
	f32 d1 = m->m[1][0] * v.x + m->m[1][1] * v.y + m->m[1][2] * v.z;
	f32 d2 = m->m[2][0] * v.x + m->m[2][1] * v.y + m->m[2][2] * v.z;
	f32 a2 = acosf(d1);
	f32 s2 = sinf(a2);
	f32 c2 = cosf(a2);
	// Seen straight along the node's y axis the turn about it is undefined: take none.
	f32 d = s2 != 0 ? acosf(-d2 / s2) : 0;
	f32 a = d0 > 0 ? MODEL_TURN - d : d;
	f32 ca = cosf(a);
	f32 sa = sinf(a);

	f32 K = (rngRandom() & 0x7f) * 0.00390625f + 0.75f;
	f32 W = K * dim.x;
	f32 H = K * dim.y;
	f32 D = K * dim.z;

	Vtx *vtx = g_ModelVtxAllocatorFunc(4);
	u32 *colour = gfxAllocateColours(1);
	if (!vtx || !colour) {
		return;
	}
	memset(vtx, 0, 4 * sizeof(Vtx));
	*colour = 0xFFFFFFFFu;

	coord c = {{{pos.x - W / 2, pos.y, pos.z}}};
	f32 Lx = ca * W / 2;
	f32 Lz = sa * D / 2;
	f32 Ly = s2 * H / 2;
	f32 Ax = c2 * W * sa / 2;
	f32 Az = D * c2 * ca / 2;
	const f32 corners[4][3] = {
		{c.x - Lx - Ax, c.y - Ly, c.z + Lz - Az},
		{c.x - Lx + Ax, c.y + Ly, c.z + Lz + Az},
		{c.x + Lx + Ax, c.y + Ly, c.z - Lz + Az},
		{c.x + Lx - Ax, c.y - Ly, c.z - Lz - Az},
	};
	for (s32 i = 0; i < 4; i++) {
		vtx[i].x = s_toS16(corners[i][0]);
		vtx[i].y = s_toS16(corners[i][1]);
		vtx[i].z = s_toS16(corners[i][2]);
	}

	s_segment(renderdata, 5, rodata->baseaddr);

	if (texture) {
		u32 r = rngRandom();
		u16 angle = (u16)(r * 1024);
		s32 o = coss(angle);
		s32 p = sins(angle);
		s32 w = texture->width;
		s32 oo = (o * w * 181) >> 18;
		s32 pp = (p * w * 181) >> 18;
		s32 Q = w * 16;
		const s32 st[4][2] = {{Q - oo, Q - pp}, {Q + pp, Q - oo}, {Q + oo, Q + pp}, {Q - pp, Q + oo}};
		for (s32 i = 0; i < 4; i++) {
			vtx[i].s = (s16)st[i][0];
			vtx[i].t = (s16)st[i][1];
		}
		modelSelectTexture(renderdata, texture, 4);
	} else {
		modelSelectTexture(renderdata, NULL, 1);
	}

	s_cmd(renderdata, 0xB7000000u, 0x2000);
	s_cmd(renderdata, 0x01020040u, osVirtualToPhysical(m));
	s_cmd(renderdata, 0x07000004u, osVirtualToPhysical(colour));
	s_cmd(renderdata, 0x04300030u, osVirtualToPhysical(vtx));
	s_cmd(renderdata, 0xB1000002u, 0x3210);
}

// [SECTION] the model

/* Generated definitions already described by the render audit. */
#define MODEL_AUDIT_MAX 64
static const modeldef *s_logged_modeldefs[MODEL_AUDIT_MAX];
static s32 s_logged_count;

static bool s_finite(f32 v)
{
	return v == v && v <= 3.4028235e38f && v >= -3.4028235e38f;
}

static void s_auditRender(model *model)
{
	modeldef *def = model->definition;

	if (!modAssetCompilerGeneratedModeldefRenderAuditEnabled() || !modAssetCompilerModeldefIsGenerated(def)) {
		return;
	}

	for (s32 i = 0; i < s_logged_count; i++) {
		if (s_logged_modeldefs[i] == def) {
			return;
		}
	}

	// Once the list is full, unlisted definitions are described at every draw.
	if (s_logged_count < MODEL_AUDIT_MAX) {
		s_logged_modeldefs[s_logged_count++] = def;
	}

	s32 finite = 0, nonfinite = 0;
	f32 lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};

	for (s32 i = 0; model->matrices && i < def->nummatrices; i++) {
		const f32 *t = model->matrices[i].m[3];
		if (s_finite(t[0]) && s_finite(t[1]) && s_finite(t[2])) {
			for (s32 a = 0; a < 3; a++) {
				lo[a] = finite == 0 || t[a] < lo[a] ? t[a] : lo[a];
				hi[a] = finite == 0 || t[a] > hi[a] ? t[a] : hi[a];
			}
			finite++;
		} else {
			nonfinite++;
		}
	}

	sysLogPrintf(LOG_NOTE,
		"MODASSET.RENDER.MTX: modeldef=%p matrices=%d finite=%d nonfinite=%d tx=[%f,%f] ty=[%f,%f] tz=[%f,%f]",
		(void *)def, def->nummatrices, finite, nonfinite, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);

	static const s32 samples[] = {0, 1, 2, 3, 33, 34, 38, 46};
	for (s32 index : samples) {
		if (!model->matrices || index >= def->nummatrices) {
			continue;
		}
		const f32(*m)[4] = model->matrices[index].m;
		sysLogPrintf(LOG_NOTE,
			"MODASSET.RENDER.MTX.SAMPLE: modeldef=%p index=%d row0=(%f,%f,%f,%f) row1=(%f,%f,%f,%f) "
			"row2=(%f,%f,%f,%f) row3=(%f,%f,%f,%f)",
			(void *)def, index, m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0],
			m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
	}
}

/* Distance and toggle switches follow the instance's visible flag (no record guard on these walks). */
static void s_applySwitch(model *model, modelnode *node)
{
	s32 *visible = (s32 *)modelGetNodeRwData(model, node);
	modelnode *target = NODEKIND(node) == MODELNODETYPE_DISTANCE ? node->rodata->distance.target
		: node->rodata->toggle.target;

	node->child = visible && *visible ? target : NULL;
}

void modelRender(modelrenderdata *renderdata, model *model)
{
	s_auditRender(model);

	s_segment(renderdata, 3, model->matrices);

	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		switch (NODEKIND(node)) {
		case MODELNODETYPE_GUNDL:
			modelRenderNodeGundl(renderdata, model, node);
			break;
		case MODELNODETYPE_DISTANCE:
		case MODELNODETYPE_TOGGLE:
			s_applySwitch(model, node);
			break;
		case MODELNODETYPE_REORDER:
			modelApplyReorderRelations(model, node);
			break;
		case MODELNODETYPE_CHRGUNFIRE:
			modelRenderNodeChrGunfire(renderdata, model, node);
			break;
		case MODELNODETYPE_STARGUNFIRE:
			modelRenderNodeStarGunfire(renderdata, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		case MODELNODETYPE_DL:
			modelRenderNodeDl(renderdata, model, node);
			break;
		}
	}
}

// [SECTION] hit tests

/*
 * One axis of the box test: the ray's entry and exit through the slab as
 * fractions e0 / sd and e1 / sd with sd >= 0; false when it misses the slab.
 */
static inline bool s_bboxSlab(f32 lo, f32 hi, const f32 *R, const coord &L, const coord *direction, f32 *e0, f32 *e1,
		f32 *sd)
{
	f32 s = direction->x * R[0] + direction->y * R[1] + direction->z * R[2];
	f32 n = -(R[0] * R[0] + R[1] * R[1] + R[2] * R[2]);
	f32 u = L.x * R[0] + L.y * R[1] + L.z * R[2];
	f32 a = hi * n + u;
	f32 b = lo * n + u;

	if (s < 0) {
		s = -s;
	} else {
		a = -a;
		b = -b;
	}

	if (a < 0 && b < 0) {
		return false;
	}

	// Parallel to this slab and beside it on the low side: the fractions are both
	// "infinitely late" and the cross-multiplied comparisons below cannot tell.
	if (s == 0 && a > 0 && b > 0) {
		return false;
	}

	if (a > b) {
		f32 t = a;
		a = b;
		b = t;
	}

	*e0 = a;
	*e1 = b;
	*sd = s;
	return true;
}

/*
 * Every test below only rejects, so they may run in any order: the x and y
 * slabs are compared before the z slab is worked out, since a ray beside a
 * box on screen is mostly told apart by those two alone.
 */
static inline bool s_bboxHit(const modelrodata_bbox *bbox, const Mtxf *mtx, const coord *point, const coord *direction)
{
	f32 lo[3] = {bbox->xmin, bbox->ymin, bbox->zmin};
	f32 hi[3] = {bbox->xmax, bbox->ymax, bbox->zmax};
	f32 e0[3], e1[3], sd[3];

	if (var8005efc0 != 0) {
		for (s32 i = 0; i < 3; i++) {
			lo[i] -= var8005efc0;
			hi[i] += var8005efc0;
		}
	}

	const coord L = {{{point->x - mtx->m[3][0], point->y - mtx->m[3][1], point->z - mtx->m[3][2]}}};

	if (!s_bboxSlab(lo[0], hi[0], mtx->m[0], L, direction, &e0[0], &e1[0], &sd[0])
			|| !s_bboxSlab(lo[1], hi[1], mtx->m[1], L, direction, &e0[1], &e1[1], &sd[1])) {
		return false;
	}

	// The latest entry must come no later than the earliest exit (a/b later than c/d when a d > c b).
	f32 en, ed;
	if (e0[0] * sd[1] > sd[0] * e0[1]) {
		if (e0[0] * sd[1] > sd[0] * e1[1]) {
			return false;
		}
		en = e0[0];
		ed = sd[0];
	} else {
		if (sd[0] * e0[1] > e1[0] * sd[1]) {
			return false;
		}
		en = e0[1];
		ed = sd[1];
	}

	if (!s_bboxSlab(lo[2], hi[2], mtx->m[2], L, direction, &e0[2], &e1[2], &sd[2])) {
		return false;
	}

	if (en * sd[2] < ed * e0[2]) {
		f32 xn, xd;
		if (e1[0] * sd[1] >= sd[0] * e1[1]) {
			xn = e1[1];
			xd = sd[1];
		} else {
			xn = e1[0];
			xd = sd[0];
		}
		return !(e0[2] * xd > xn * sd[2]);
	}

	return !(en * sd[2] > ed * e1[2]);
}

s32 modelTestBboxNodeForHit(modelrodata_bbox *bbox, Mtxf *mtx, coord *point, coord *direction)
{
	return s_bboxHit(bbox, mtx, point, direction) ? 1 : 0;
}

bool modelNextStruckBox(model *model, const coord *point, const coord *direction, modelnode **cursor)
{
	modelTestForHit(model, (coord *)point, (coord *)direction, cursor);
	return *cursor != NULL;
}

s32 modelTestForHit(model *model, coord *point, coord *direction, modelnode **startnode)
{
	modelnode *node = model->definition->rootnode;

	if (startnode && *startnode) {
		node = *startnode;
		*startnode = NULL;
	}

	if (!node) {
		return 0;
	}

	node = modelWalkStep(node, NULL);

	while (node) {
		bool skip = false;

		switch (NODEKIND(node)) {
		case MODELNODETYPE_DISTANCE:
		case MODELNODETYPE_TOGGLE:
			s_applySwitch(model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		case MODELNODETYPE_BBOX: {
			// modelFindNodeMtx and modelTestBboxNodeForHit, inline: every box of every prop on screen comes here.
			const s32 index = modelNodeMtxIndex(node, 0);
			Mtxf *mtx = index >= 0 && model->matrices ? &model->matrices[index] : NULL;
			if (mtx && s_bboxHit(&node->rodata->bbox, mtx, point, direction)) {
				if (startnode) {
					*startnode = node;
				}
				return node->rodata->bbox.hitpart;
			}
			skip = true;
			break;
		}
		}

		node = modelWalkStep(node, NULL, skip);
	}

	return 0;
}
