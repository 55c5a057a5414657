/*
 * The animated title logo: four models in the title buffer (the combined
 * logo 72, the logo before the morph 73, the title text 77 and its first
 * step 78), an animation that runs at the start of every render, and the
 * end state a button press before the logo jumps to.
 *
 * The morph moves each vertex and colour of a part pair's source part
 * towards its target part into fresh arrays: the logo's arrays come from
 * the frame's display-list memory, the title text's alternate between two
 * pairs carved in the title buffer after the fourth model, so the pair
 * being drawn is never rewritten in the same frame. The pairs are carved
 * only when they fit in the buffer; otherwise the logo is skipped as if its
 * model had not loaded. A pair whose parts disagree in vertex or colour
 * count morphs the smaller count.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] init, exit and end state
 *   [SECTION] animation
 *   [SECTION] morphed drawing
 *   [SECTION] render
 */
#include "title_local.h"

#include <math.h>
#include <string.h>

#include "game/gfx.h"
#include "game/modelmgr.h"
#include "lib/gu.h"
#include "lib/joy.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/music.h"
#include "lib/vars.h"
#include "system.h"
#include "../weapons/textgbi.h"

using textgbi::emit;
using textgbi::emitPtr;

extern "C" {

// [SECTION] state

#define QVLOGO_WRAP 6.282185f

f32 g_QvLogoYRotCur;
f32 g_QvLogoYRotSpeed;
f32 g_QvLogoXRotCur;
f32 g_QvLogoXRotSpeed;
f32 g_QvLogoScale = 0.35f;
f32 g_QvLogoFrac;
s32 g_QvLogoUseCombinedModel;
f32 g_QvLogoAmbientLightFrac = 1;
s32 g_QvLogoBlackTimer = 1;
s32 g_QvLogoYRotEnabled;
s32 g_QvLogoYRotStopping;
f32 g_QvLogoEndYRot;
s32 g_QvLogoPreMorphTimer;
s32 g_QvLogoMorphing;
s32 g_QvLogoMorphEndTimer;
s32 g_QvLogoDarkenEnabled;
s32 g_QvLogoPreTitleTimer;
s32 g_QvLogoPointlessTimerEnabled;
s32 g_QvLogoPointlessTimer;
s32 g_QvLogoTitlePresenting;
s32 g_QvLogoTitleStep = -1;
f32 g_QvLogoTitleStepFrac;
s32 g_QvLogoLightMoving;
f32 g_QvLogoLightDirFrac;
s32 g_QvLogoExitTimer;
s32 g_QvLogoTriggerExit;
s32 g_QvLogoIsFirstTick;
Vtx *g_QvLogoVertices[2];
Col *g_QvLogoColours[2];
s32 g_QvLogoVtxColIndex;

/* Room of each of the title text's arrays in the title buffer. */
static u32 s_TitleVtxBytes;
static u32 s_TitleColBytes;
/* Light records: ambient colour twice, then one directional light. The front
 * and the sides start with white ambient and a black directional light. */
static u8 s_LightQvLogoMain[24] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 127};
static u8 s_LightQvLogoFront[24] = {255, 255, 255, 0, 255, 255, 255, 0};
static u8 s_LightQvLogoNotFront[24] = {255, 255, 255, 0, 255, 255, 255, 0};

static u32 titleRound8(u32 n)
{
	return (n + 7) & ~7u;
}

/* A part's display-list record, or null when the model lacks the part. */
static modelrodata_dl *titlePartDl(model *m, s32 partnum)
{
	if (!m) {
		return nullptr;
	}
	modelnode *node = modelGetPart(m->definition, partnum);
	if (!node || (node->type & 0xff) != MODELNODETYPE_DL || !node->rodata) {
		return nullptr;
	}
	return &node->rodata->dl;
}

void titleQvLogoFlipIndex(void)
{
	g_QvLogoVtxColIndex ^= 1;
}

s32 titleQvLogoExitTriggered(void)
{
	return g_QvLogoTriggerExit;
}

// [SECTION] init, exit and end state

/* The values that tell the first frame from the end state; every phase timer
 * and flag not listed here is 0 in both. */
struct qvlogostate {
	f32 yrot, yrotspeed, xrot, frac;
	s32 combined;
	f32 ambient;
	s32 blacktimer, presenting, step;
	f32 stepfrac;
	s32 lightmoving;
	f32 lightfrac;
};

static const qvlogostate s_QvLogoFirstFrame = {
	4.240475f, 0.018846555f, 0.47116387f, 0, 0, 1, 1, 0, -1, 0, 0, 0,
};
static const qvlogostate s_QvLogoEndState = {0, 0, 0, 1, 1, 0, 0, 1, 1, 0.63f, 1, 0.19975f};

static void titleQvLogoSetState(const qvlogostate &st)
{
	g_QvLogoYRotCur = st.yrot;
	g_QvLogoYRotSpeed = st.yrotspeed;
	g_QvLogoXRotCur = st.xrot;
	g_QvLogoXRotSpeed = 0;
	g_QvLogoScale = 0.35f;
	g_QvLogoFrac = st.frac;
	g_QvLogoUseCombinedModel = st.combined;
	g_QvLogoAmbientLightFrac = st.ambient;
	g_QvLogoBlackTimer = st.blacktimer;
	g_QvLogoYRotEnabled = 0;
	g_QvLogoYRotStopping = 0;
	g_QvLogoEndYRot = 0;
	g_QvLogoPreMorphTimer = 0;
	g_QvLogoMorphing = 0;
	g_QvLogoMorphEndTimer = 0;
	g_QvLogoDarkenEnabled = 0;
	g_QvLogoPreTitleTimer = 0;
	g_QvLogoPointlessTimerEnabled = 0;
	g_QvLogoPointlessTimer = 0;
	g_QvLogoTitlePresenting = st.presenting;
	g_QvLogoTitleStep = st.step;
	g_QvLogoTitleStepFrac = st.stepfrac;
	g_QvLogoLightMoving = st.lightmoving;
	g_QvLogoLightDirFrac = st.lightfrac;
	g_QvLogoExitTimer = 0;
	g_QvLogoTriggerExit = 0;
}

void titleSkipToQvTitle(void)
{
	titleQvLogoSetState(s_QvLogoEndState);
	g_TitleTimer = 549;
	g_QvLogoIsFirstTick = 0;
	musicStartTemporaryPrimary(1);
}

/* Loads one model at the buffer's offset; returns its instance or null (logging why). */
static model *titleQvLogoLoad(s32 modelnum, u32 *offset, s32 withanim, const char *failline)
{
	model *inst = nullptr;
	if (var8009cca0 && *offset < TITLE_MODEL_BUFFER_SIZE) {
		modeldef *def = titleLoadModeldefToAddr(modelnum, var8009cca0 + *offset,
			(s32)(TITLE_MODEL_BUFFER_SIZE - *offset));
		if (def) {
			inst = modelmgrInstantiateModel(def, withanim);
			const s32 size = titleGetLoadedModelSize(modelnum);
			*offset = (*offset + (u32)(size > 0 ? size : 0) + 63) & ~63u;
		}
	}
	if (!inst) {
		sysLogPrintf(LOG_WARNING, "%s", failline);
	}
	return inst;
}

void titleInitQvLogo(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitQvLogo()");
	g_TitleTimer = 0;
	u32 offset = 0;
	g_TitleModel = titleQvLogoLoad(72, &offset, 1, "INTRO: KLOGO modeldef load failed -- rendering blank");
	g_TitleModelKLogo2 = titleQvLogoLoad(73, &offset, 1, "INTRO: KLOGO2 modeldef load failed -- rendering blank");
	g_TitleModelQvTwo = titleQvLogoLoad(77, &offset, 0, "INTRO: QVTWO modeldef load failed -- rendering blank");
	g_TitleModelQvThree =
		titleQvLogoLoad(78, &offset, 0, "INTRO: QVTHREE modeldef load failed -- rendering blank");

	g_QvLogoVertices[0] = g_QvLogoVertices[1] = nullptr;
	g_QvLogoColours[0] = g_QvLogoColours[1] = nullptr;

	modelrodata_dl *front = titlePartDl(g_TitleModelQvTwo, 2);
	bool fits = false;
	if (front) {
		const u32 vtxbytes = titleRound8((u32)front->numvertices * sizeof(Vtx));
		const u32 colbytes = titleRound8((u32)front->numcolours * sizeof(Col));
		const u64 end = (u64)offset + 2ull * vtxbytes + 2ull * colbytes;
		// Arrays that would run past the buffer's end skip the logo like a failed load.
		if (end <= TITLE_MODEL_BUFFER_SIZE) {
			fits = true;
			s_TitleVtxBytes = vtxbytes;
			s_TitleColBytes = colbytes;
			u8 *p = var8009cca0 + offset;
			g_QvLogoVertices[0] = (Vtx *)p;
			g_QvLogoVertices[1] = (Vtx *)(p + vtxbytes);
			g_QvLogoColours[0] = (Col *)(p + 2 * vtxbytes);
			g_QvLogoColours[1] = (Col *)(p + 2 * vtxbytes + colbytes);
		}
	}
	if (!fits) {
		sysLogPrintf(LOG_WARNING,
			"INTRO: QvLogo sequence cannot init (QVTWO missing or no FRONTSIDE part) -- skipping to main menu");
		titleSetNextMode(TITLEMODE_SKIP);
		return;
	}
	g_QvLogoVtxColIndex = 0;
	joy00014810(0);
	g_QvLogoIsFirstTick = 1;
	g_QvLogoTriggerExit = 0;
	if (g_TitleButtonPressed) {
		titleSkipToQvTitle();
	}
}

void titleExitQvLogo(void)
{
	model **insts[] = {&g_TitleModel, &g_TitleModelKLogo2, &g_TitleModelQvTwo, &g_TitleModelQvThree};
	for (model **m : insts) {
		if (*m) {
			modelmgrFreeModel(*m);
			*m = nullptr;
		}
	}
	joy00014810(1);
}

// [SECTION] animation

/* Moves *pos towards target with the given acceleration, stopping exactly
 * there: speeds up to the top speed and brakes in time to arrive at rest. */
static void titleApplySpeed(f32 *pos, f32 target, f32 *speed, f32 accel, f32 decel, f32 maxspeed, f32 frames)
{
	const f32 dist = target - *pos;
	const f32 dir = dist >= 0 ? 1.0f : -1.0f;
	const f32 remaining = fabsf(dist);
	f32 s = *speed * dir;
	// Distance needed to stop from the current speed.
	const f32 stopdist = s > 0 ? s * s / (2 * decel) : 0;
	if (stopdist >= remaining) {
		s -= decel * frames;
	} else {
		s += accel * frames;
	}
	if (s > maxspeed) {
		s = maxspeed;
	}
	if (s < decel) {
		s = decel;
	}
	f32 step = s * frames;
	if (step >= remaining) {
		*pos = target;
		*speed = 0;
		return;
	}
	*pos += step * dir;
	*speed = s * dir;
}

static void titleQvLogoAnimate(void)
{
	const f32 frames = g_Vars.lvupdate60freal;
	const s32 ticks = g_Vars.lvupdate60;

	if (g_QvLogoIsFirstTick) {
		titleQvLogoSetState(s_QvLogoFirstFrame);
		g_QvLogoIsFirstTick = 0;
	}

	if (g_QvLogoBlackTimer) {
		g_QvLogoBlackTimer++;
		if (g_QvLogoBlackTimer > 3) {
			g_QvLogoBlackTimer = 0;
			g_QvLogoYRotEnabled = 1;
			g_QvLogoPreMorphTimer = 1;
		}
	}

	if (g_QvLogoYRotStopping) {
		titleApplySpeed(&g_QvLogoYRotCur, g_QvLogoEndYRot, &g_QvLogoYRotSpeed, 0.00018846555f, 0.00018846555f,
			0.018846555f, frames);
		while (g_QvLogoEndYRot >= QVLOGO_WRAP && g_QvLogoYRotCur >= QVLOGO_WRAP) {
			g_QvLogoEndYRot -= QVLOGO_WRAP;
			g_QvLogoYRotCur -= QVLOGO_WRAP;
		}
		if (g_QvLogoYRotCur == g_QvLogoEndYRot) {
			g_QvLogoYRotStopping = 0;
			g_QvLogoYRotEnabled = 0;
		}
	} else if (g_QvLogoYRotEnabled) {
		g_QvLogoYRotCur += g_QvLogoYRotSpeed * frames;
		g_QvLogoYRotCur = fmodf(g_QvLogoYRotCur, QVLOGO_WRAP);
		if (g_QvLogoYRotCur < 0) {
			g_QvLogoYRotCur += QVLOGO_WRAP;
		}
	}

	if (g_QvLogoPreMorphTimer) {
		g_QvLogoPreMorphTimer += ticks;
		g_QvLogoFrac = g_QvLogoPreMorphTimer < 1 ? 0 : g_QvLogoPreMorphTimer / 80.0f;
		if (g_QvLogoPreMorphTimer > 80) {
			g_QvLogoPreMorphTimer = 0;
			g_QvLogoMorphing = 1;
			g_QvLogoFrac = 0;
			g_QvLogoUseCombinedModel = 1;
		}
	}

	if (g_QvLogoMorphing) {
		g_QvLogoFrac += 0.004f * frames;
		if (g_QvLogoFrac >= 0.8f && !g_QvLogoMorphEndTimer) {
			g_QvLogoMorphEndTimer = 1;
		}
		if (g_QvLogoFrac >= 1) {
			g_QvLogoFrac = 1;
			g_QvLogoMorphing = 0;
		}
	}

	if (g_QvLogoMorphEndTimer) {
		const s32 prev = g_QvLogoMorphEndTimer;
		g_QvLogoMorphEndTimer += ticks;
		titleApplySpeed(&g_QvLogoXRotCur, 0, &g_QvLogoXRotSpeed, 0.00011307933f, 0.00011307933f, 0.011307933f,
			frames);
		if (fabsf(g_QvLogoXRotCur) < 0.0001f) {
			g_QvLogoXRotCur = 0;
		}
		if (prev <= 30 && g_QvLogoMorphEndTimer > 30) {
			g_QvLogoYRotStopping = 1;
			g_QvLogoEndYRot = (f32)((s32)(4 * g_QvLogoYRotCur / QVLOGO_WRAP) + 2) * QVLOGO_WRAP / 4;
		}
		const bool settled = prev > 30 && !g_QvLogoYRotStopping && g_QvLogoXRotCur == 0;
		if ((prev <= 100 && g_QvLogoMorphEndTimer > 100) || settled) {
			g_QvLogoDarkenEnabled = 1;
			g_QvLogoMorphEndTimer = 0;
		}
	}

	if (g_QvLogoDarkenEnabled) {
		g_QvLogoAmbientLightFrac -= 0.0075f * frames;
		if (g_QvLogoAmbientLightFrac <= 0) {
			g_QvLogoAmbientLightFrac = 0;
			g_QvLogoDarkenEnabled = 0;
			g_QvLogoPreTitleTimer = 1;
		}
	}

	if (g_QvLogoPreTitleTimer) {
		g_QvLogoPreTitleTimer += ticks;
		if (g_QvLogoPreTitleTimer > 20) {
			g_QvLogoPreTitleTimer = 0;
			g_QvLogoTitlePresenting = 1;
			g_QvLogoTitleStep = 1;
			g_QvLogoTitleStepFrac = 0;
			g_QvLogoLightMoving = 1;
		}
	}

	if (g_QvLogoTitlePresenting) {
		// Per render, not per 60th.
		g_QvLogoTitleStepFrac += g_QvLogoTitleStep == 1 ? 0.09f : 0.1f;
		if (g_QvLogoTitleStepFrac >= 1) {
			g_QvLogoTitleStepFrac = 0;
			g_QvLogoTitleStep++;
			if (g_QvLogoTitleStep > 9) {
				g_QvLogoTitlePresenting = 0;
				g_QvLogoExitTimer = 1;
			}
		}
	}

	if (g_QvLogoLightMoving) {
		g_QvLogoLightDirFrac += 0.017f * frames;
		if (g_QvLogoLightDirFrac >= 1) {
			g_QvLogoLightDirFrac = 1;
		}
	}

	if (g_QvLogoExitTimer) {
		g_QvLogoExitTimer += ticks;
		if (g_QvLogoExitTimer > 60) {
			g_QvLogoTriggerExit = 1;
		}
	}
}

// [SECTION] morphed drawing

/* Morphs the model's part pairs into the given arrays and draws it. */
static Gfx *titleRenderQvLogoModelInto(Gfx *gdl, model *m, s32 forward, f32 frac, s32 alphacap, f32 alpha,
	Mtxf *matrix, Vtx *vertices, u32 vtxcap, Col *colours, u32 colcap)
{
	modeldef *def = m->definition;
	titleSetPartVisible(m, 0, forward);
	titleSetPartVisible(m, 1, !forward);

	f32 fm = frac * 65536;
	fm = fm < 0 ? 0 : (fm > 65536 ? 65536 : fm);
	s32 mm = (s32)fm;
	s32 p = mm / 256 < alphacap ? mm / 256 : alphacap;
	if (!forward) {
		mm = 65536 - mm;
		p = 256 - p;
	}
	p = p < 0 ? 0 : (p > 255 ? 255 : p);
	f32 fa = 256 * alpha;
	const u8 valpha = (u8)(fa < 0 ? 0 : (fa > 255 ? 255 : fa));

	static const s32 pairs[4][2] = {{2, 3}, {4, 5}, {6, 7}, {8, 9}};
	for (const auto &pair : pairs) {
		modelnode *na = modelGetPart(def, pair[0]);
		modelnode *nb = modelGetPart(def, pair[1]);
		modelrodata_dl *a = titlePartDl(m, pair[0]);
		modelrodata_dl *b = titlePartDl(m, pair[1]);
		if (!a || !b || !vertices || !colours) {
			continue;
		}
		modelrodata_dl *src = forward ? a : b;
		modelrodata_dl *dst = forward ? b : a;
		const u32 vtxbytes = titleRound8((u32)(src->numvertices > 0 ? src->numvertices : 0) * sizeof(Vtx));
		const u32 colbytes = titleRound8((u32)src->numcolours * sizeof(Col));
		// Pairs beyond the arrays' room stay unmorphed rather than write past them.
		if (vtxbytes > vtxcap || colbytes > colcap || !src->vertices || !dst->vertices || !src->colours
			|| !dst->colours) {
			continue;
		}
		vtxcap -= vtxbytes;
		colcap -= colbytes;
		const Col *srccol = (const Col *)src->colours;
		const Col *dstcol = (const Col *)dst->colours;
		modelnode *srcnode = forward ? na : nb;
		// Parts that disagree in size morph what both hold.
		const s32 nv = src->numvertices < dst->numvertices ? src->numvertices : dst->numvertices;
		const s32 nc = src->numcolours < dst->numcolours ? src->numcolours : dst->numcolours;
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(m, srcnode);
		if (rw) {
			rw->vertices = vertices;
			rw->colours = (u32 *)colours;
		}
		for (s32 j = 0; j < src->numvertices; j++) {
			vertices[j] = src->vertices[j];
		}
		for (s32 j = 0; j < nv; j++) {
			vertices[j].x = (s16)(src->vertices[j].x + (s32)((s64)mm * (dst->vertices[j].x - src->vertices[j].x) / 65536));
			vertices[j].y = (s16)(src->vertices[j].y + (s32)((s64)mm * (dst->vertices[j].y - src->vertices[j].y) / 65536));
			vertices[j].z = (s16)(src->vertices[j].z + (s32)((s64)mm * (dst->vertices[j].z - src->vertices[j].z) / 65536));
		}
		for (s32 j = 0; j < src->numcolours; j++) {
			colours[j] = srccol[j];
			colours[j].a = valpha;
		}
		for (s32 j = 0; j < nc; j++) {
			const s8 *s = (const s8 *)&srccol[j];
			const s8 *t = (const s8 *)&dstcol[j];
			f32 v[3];
			for (s32 k = 0; k < 3; k++) {
				v[k] = (f32)(((s64)mm * t[k] + (s64)(65536 - mm) * s[k]) / 65536);
			}
			const f32 len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
			if (len > 0) {
				for (f32 &k : v) k /= len;
			}
			colours[j].r = (u8)(s8)(127 * v[0]);
			colours[j].g = (u8)(s8)(127 * v[1]);
			colours[j].b = (u8)(s8)(127 * v[2]);
			colours[j].a = valpha;
		}
		vertices = (Vtx *)((u8 *)vertices + vtxbytes);
		colours = (Col *)((u8 *)colours + colbytes);
	}

	gdl = emit(gdl, 0xfa000000, (u32)p);

	return titleDrawModel(gdl, m, matrix);
}

// [SECTION] render

/* A part's own small list: its light, then a branch to its opaque list; empty to hide it. */
static Gfx *titlePartLightList(u8 *light, Gfx *opagdl, bool visible)
{
	Gfx *list = (Gfx *)gfxAllocate(5 * sizeof(Gfx));
	if (!list) {
		return nullptr;
	}
	Gfx *g = list;
	if (visible && opagdl) {
		g = titleLoadLight(g, light);
		g = emitPtr(g, 0x06010000, opagdl);
	} else {
		g = emit(g, 0xb8000000, 0);
	}
	return list;
}

Gfx *titleRenderQvLogo(Gfx *gdl)
{
	titleQvLogoAnimate();

	gdl = titleClear(gdl);
	if (g_QvLogoBlackTimer) {
		return gdl;
	}

	// The reflection look-at of the logos' camera.
	if (LookAt *lookat = gfxAllocateLookAt(1)) {
		Mtx unused;
		guLookAtReflect(&unused, lookat, 0, 0, 4000, 0, 0, 0, 0, 1, 0);
		gdl = emitPtr(gdl, 0x03840010, lookat);
		gdl = emitPtr(gdl, 0x03820010, (const u8 *)lookat + 16);
	}

	const f32 a = (f32)M_PI * g_QvLogoLightDirFrac;
	const f32 b = (f32)M_PI - 0.15f * (f32)M_PI * g_QvLogoLightDirFrac;
	const f32 maindir[3] = {sinf(a) * cosf(b), sinf(b), cosf(a) * cosf(b)};
	titleSetLight(s_LightQvLogoMain, 255, 255, 255, 0, maindir);

	Mtxf cam;
	mtx00016ae4(&cam, 0, 0, 4000, 0, 0, 0, 0, 1, 0);
	Mtxf rx;
	Mtxf ry;
	Mtxf rot;
	mtx4LoadXRotation(g_QvLogoXRotCur, &rx);
	mtx4LoadYRotation(g_QvLogoYRotCur, &ry);
	mtx4MultMtx4(&rx, &ry, &rot);
	mtx00015f88(g_QvLogoScale, &rot);
	Mtxf logo;
	mtx4MultMtx4(&cam, &rot, &logo);

	// The sides' ambient grey follows the side light; the front keeps its white.
	const f32 frac = g_QvLogoAmbientLightFrac < 0 ? 0 : (g_QvLogoAmbientLightFrac > 1 ? 1 : g_QvLogoAmbientLightFrac);
	for (s32 copy = 0; copy < 2; copy++) {
		memset(s_LightQvLogoNotFront + copy * 4, (u8)(255 * frac), 3);
	}

	model *logomodel = g_QvLogoUseCombinedModel ? g_TitleModel : g_TitleModelKLogo2;
	if (logomodel) {
		// Each side part draws through its own small list with its light.
		static const s32 sides[4] = {2, 4, 6, 8};
		u32 vtxcount = 0;
		u32 colcount = 0;
		for (s32 partnum : sides) {
			modelrodata_dl *dl = titlePartDl(logomodel, partnum);
			modelrodata_dl *other = titlePartDl(logomodel, partnum + 1);
			if (!dl) {
				continue;
			}
			const bool front = partnum == 2;
			Gfx *list = titlePartLightList(front ? s_LightQvLogoFront : s_LightQvLogoNotFront, dl->opagdl,
				front || g_QvLogoAmbientLightFrac > 0);
			modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(logomodel,
				modelGetPart(logomodel->definition, partnum));
			if (list && rw) {
				rw->gdl = list;
			}
			const s32 big = other && other->numvertices > dl->numvertices ? other->numvertices : dl->numvertices;
			const s32 bigc = other && other->numcolours > dl->numcolours ? other->numcolours : dl->numcolours;
			vtxcount += titleRound8((u32)big * sizeof(Vtx));
			colcount += titleRound8((u32)bigc * sizeof(Col));
		}
		Vtx *vtx = vtxcount ? (Vtx *)gfxAllocate(vtxcount) : nullptr;
		Col *col = colcount ? (Col *)gfxAllocate(colcount) : nullptr;
		gdl = titleRenderQvLogoModelInto(gdl, logomodel, 1, g_QvLogoFrac, 240, 1, &logo, vtx, vtx ? vtxcount : 0,
			col, col ? colcount : 0);
	}

	gdl = titleLoadLight(gdl, s_LightQvLogoMain);

	Mtxf trans;
	mtx4LoadIdentity(&trans);
	trans.m[3][2] = 1000;
	mtx00015f88(g_TitleTimer / 4500.0f - 0.1f + 1, &trans);
	Mtxf title;
	mtx4MultMtx4(&cam, &trans, &title);
	mtx00015f88(0.308f, &title);

	const s32 idx = g_QvLogoVtxColIndex & 1;
	if (g_QvLogoTitleStep >= 1 && g_QvLogoVertices[idx] && g_QvLogoColours[idx]) {
		const f32 sf = g_QvLogoTitleStepFrac;
		Vtx *v = g_QvLogoVertices[idx];
		Col *c = g_QvLogoColours[idx];
		const u32 vc = s_TitleVtxBytes;
		const u32 cc = s_TitleColBytes;
		if (g_QvLogoTitleStep == 1) {
			if (g_TitleModelQvThree) {
				gdl = titleRenderQvLogoModelInto(gdl, g_TitleModelQvThree, sf < 0.5f, sf, 255, sf, &title, v, vc, c, cc);
			}
		} else if (g_TitleModelQvTwo) {
			if (g_QvLogoTitleStep == 2) {
				gdl = titleRenderQvLogoModelInto(gdl, g_TitleModelQvTwo, sf < 0.5f, 1 - sf, 255, 1, &title, v, vc, c, cc);
			} else if (g_QvLogoTitleStep == 3) {
				gdl = titleRenderQvLogoModelInto(gdl, g_TitleModelQvTwo, sf < 0.5f, sf, 255, 1, &title, v, vc, c, cc);
			} else {
				gdl = titleRenderQvLogoModelInto(gdl, g_TitleModelQvTwo, 0, 1, 255, 1, &title, v, vc, c, cc);
			}
		}
	}
	return gdl;
}
}
