/*
 * The background pass of a view: the camera handed to the scene renderer,
 * the per-view scene command, then room by room in draw order the props
 * standing in each visible room and the wall hits on its surfaces, later
 * passes clipped to the box through which the room is seen; the viewport
 * scissors other subsystems share; the light-artifact buffers and the
 * light-glare pass (rooms have no lights, so it draws nothing itself).
 */
#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bgrender.h"
#include "game/bgsvc.h"
#include "game/debug.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/stars.h"
#include "game/stagetable.h"
#include "game/tex.h"
#include "gbi.h"
#include "lib/gu.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "video.h"

#define BG_MTX_PROJECTION 0x01030040u

artifact g_Artifacts[3][BG_MAX_ARTIFACTS];
s32 g_ArtifactsWriteIndex;
s32 g_ArtifactsFrontIndex = 1;
RoomNum g_GlareRooms[100];
s32 g_NumRoomsWithGlares;

static Gfx *bgCmd(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

static Gfx *bgMatrixLoad(Gfx *gdl, const Mtx *mtx)
{
	return bgCmd(gdl, BG_MTX_PROJECTION, (uintptr_t)mtx);
}

// [SECTION] scissors

Gfx *bgScissorWithinViewport(Gfx *gdl, s32 viewleft_, s32 viewtop_, s32 viewright_, s32 viewbottom_)
{
	// In 64 bits: edges near the s32 limits must not wrap when widened.
	s64 viewleft = viewleft_, viewtop = viewtop_, viewright = viewright_, viewbottom = viewbottom_;
	const s64 sx = videoGetWidth() / 320;
	const s64 sy = videoGetHeight() / 240;

	if (sx > 1) {
		viewleft -= sx - 1;
		viewright += sx - 1;
	}

	if (sy > 1) {
		viewtop -= sy - 1;
		viewbottom += sy - 1;
	}

	const player *p = g_Vars.currentplayer;

	if (p) {
		viewleft = viewleft < p->viewleft ? p->viewleft : viewleft;
		viewtop = viewtop < p->viewtop ? p->viewtop : viewtop;
		viewright = viewright > p->viewleft + p->viewwidth ? p->viewleft + p->viewwidth : viewright;
		viewbottom = viewbottom > p->viewtop + p->viewheight ? p->viewtop + p->viewheight : viewbottom;
	}

	const uintptr_t w0 = 0xed000000u | (((u32)(viewleft * 4) & 0xfff) << 12) | ((u32)(viewtop * 4) & 0xfff);
	const uintptr_t w1 = (((u32)(viewright * 4) & 0xfff) << 12) | ((u32)(viewbottom * 4) & 0xfff);
	return bgCmd(gdl, w0, w1);
}

static s32 bgTruncEdge(f32 v)
{
	if (!(v > -2147483648.0f && v < 2147483648.0f)) {
		return (s32)0x80000000u;
	}

	return (s32)v;
}

static s32 bgCeilEdge(f32 v)
{
	return bgTruncEdge(ceilf(v));
}

Gfx *bgScissorWithinViewportF(Gfx *gdl, f32 viewleft, f32 viewtop, f32 viewright, f32 viewbottom)
{
	return bgScissorWithinViewport(gdl, bgTruncEdge(viewleft), bgTruncEdge(viewtop), bgCeilEdge(viewright),
			bgCeilEdge(viewbottom));
}

Gfx *bgScissorToViewport(Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;

	if (!p) {
		return bgScissorWithinViewport(gdl, 0, 0, videoGetWidth(), videoGetHeight());
	}

	return bgScissorWithinViewport(gdl, p->viewleft, p->viewtop, p->viewleft + p->viewwidth,
			p->viewtop + p->viewheight);
}

// [SECTION] the scene

/* Hands the current player's camera to the scene renderer. */
static void bgHandOverCamera(void)
{
	zrange zr;
	viGetZRange(&zr);
	const player *p = g_Vars.currentplayer;

	if (!p) {
		scenarioSceneRendererSetCameraFrame(NULL, NULL, NULL, 0.0f, 0.0f, 0.0f, 0.0f);
		return;
	}

	f32 fovy = viGetFovY();

	if (fovy <= 1.0f || fovy >= 179.0f) {
		fovy = p->fovy;

		if (fovy <= 1.0f || fovy >= 179.0f) {
			fovy = p->zoominfovy;

			if (fovy <= 1.0f || fovy >= 179.0f) {
				fovy = 60.0f;
			}
		}
	}

	f32 aspect = viGetAspect();

	if (aspect <= 0.01f) {
		aspect = p->aspect;

		if (aspect <= 0.01f) {
			aspect = 1.3333334f;
		}
	}

	scenarioSceneRendererSetCameraFrame(p->cam_pos.f, p->cam_look.f, p->cam_up.f, fovy, aspect, zr.near, zr.far);
}

/*
 * The scene shares the depth buffer with what the display list draws onto the background: the wall hits lie on its
 * walls under the player's fixed-point view-projection matrix and a room matrix, as the console drew its rooms. The
 * camera frame's float matrix differs from the fixed point's by its rounding, which moves depths by a hundred and
 * more units of a 24-bit buffer, far past a decal's offset, and the decal sinks into the wall. So the scene is drawn
 * with that very matrix, decoded as the renderer decodes it, after the rooms' step from world positions to the draw
 * world (less the draw offset, times the matrix scale).
 */
static void bgSceneViewFromDisplayList(gfxsceneview *view, const player *p)
{
	f32 pv[4][4];
	guMtxL2F(pv, p->orthomtxl);
	const f32 s = var8005ef10[0] / 65536.0f;
	const coord &off = p->globaldrawworldoffset;
	// Column-major, as the scene renderer takes it: element i * 4 + j multiplies position component i into clip
	// component j, as pv[i][j] does for a row vector.
	f32 *vp = view->view_projection;
	for (s32 j = 0; j < 4; j++) {
		for (s32 i = 0; i < 3; i++) {
			vp[i * 4 + j] = s * pv[i][j];
		}
		vp[12 + j] = pv[3][j] - s * (off.x * pv[0][j] + off.y * pv[1][j] + off.z * pv[2][j]);
	}
}

/* The scene of this view: its record in frame memory, from the camera just handed over (which also tells whether
 * the scene draws at all) and then, when the player has one, from the display list's matrix. */
static Gfx *bgDrawSceneCommand(Gfx *gdl)
{
	gfxsceneview *view = (gfxsceneview *)gfxAllocate(sizeof(gfxsceneview));

	if (view && !scenarioSceneRendererFillView(view)) {
		view = NULL;
	}
	const player *p = g_Vars.currentplayer;
	if (view && p && p->orthomtxl) {
		bgSceneViewFromDisplayList(view, p);
	}

	return bgCmd(gdl, (uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)view);
}

/* Slots in ascending draw order; a stable exchange sort keeps equal orders in slot order. */
static void bgSortDrawSlots(void)
{
	for (s32 i = 0; i < g_BgNumDrawSlots; i++) {
		for (s32 j = g_BgNumDrawSlots - 1; j > i; j--) {
			if (g_BgDrawSlots[j].draworder < g_BgDrawSlots[j - 1].draworder) {
				const drawslot tmp = g_BgDrawSlots[j];
				g_BgDrawSlots[j] = g_BgDrawSlots[j - 1];
				g_BgDrawSlots[j - 1] = tmp;
			}
		}
	}

	// The rooms' slot pointers follow their slots.
	for (s32 i = 0; i < g_BgNumDrawSlots; i++) {
		const s32 r = g_BgDrawSlots[i].roomnum;

		if (g_BgDrawSlotsByRoom && r >= 0 && r < g_Vars.roomcount) {
			g_BgDrawSlotsByRoom[r].slotnum = (s16)i;
		}
	}
}

static Gfx *bgScissorToSlot(Gfx *gdl, const drawslot *slot)
{
	return bgScissorWithinViewportF(gdl, slot->box.xmin, slot->box.ymin, slot->box.xmax, slot->box.ymax);
}

static Gfx *bgPropPass(Gfx *gdl, s32 roomnum, s32 first, s32 pass)
{
	if (!debugIsPropRenderingEnabled() || !getVar80084040()) {
		return gdl;
	}

	// Props standing in no visible room are drawn with the first (nearest) slot.
	if (first) {
		gdl = propsRender(gdl, 0, pass, NULL);
	}

	return propsRender(gdl, (s16)roomnum, pass, NULL);
}

/* A prop pass clipped to the slot's box: the box is set under the orthogonal matrix, the props draw under the
 * perspective one. */
static Gfx *bgSlotPass(Gfx *gdl, const drawslot *slot, s32 first, s32 xlupass, s32 pass)
{
	gdl = bgMatrixLoad(gdl, camGetOrthogonalMtxL());
	gdl = bgScissorToSlot(gdl, slot);
	gdl = envStartFog(gdl, xlupass);
	gdl = bgMatrixLoad(gdl, camGetPerspectiveMtxL());
	gdl = envStopFog(gdl);
	return bgPropPass(gdl, slot->roomnum, first, pass);
}

Gfx *bgRenderScene(Gfx *gdl)
{
	bgHandOverCamera();
	gdl = bgDrawSceneCommand(gdl);
	bgSortDrawSlots();
	gdl = bgScissorToViewport(gdl);

	// Stars are screen fills without depth: drawn before the rooms, so walls cover them.
	if (g_StarPositions) {
		gdl = envStopFog(gdl);
		gdl = starsRender(gdl);
	}

	gdl = skyRenderSuns(gdl, 0);

	for (s32 i = 0; i < g_BgNumDrawSlots; i++) {
		const drawslot *slot = &g_BgDrawSlots[i];
		gdl = bgMatrixLoad(gdl, camGetPerspectiveMtxL());
		gdl = envStopFog(gdl);
		gdl = bgPropPass(gdl, slot->roomnum, i == 0, 0);
		gdl = bgSlotPass(gdl, slot, i == 0, 0, 2);
	}

	gdl = envStopFog(gdl);
	gdl = bgScissorToViewport(gdl);
	gdl = bgMatrixLoad(gdl, camGetOrthogonalMtxL());

	const player *p = g_Vars.currentplayer;

	if (getVar80084040() && !(p && p->visionmode == 1)) {
		for (s32 i = 0; i < g_BgNumDrawSlots; i++) {
			gdl = wallhitRenderBgHits(g_BgDrawSlots[i].roomnum, gdl);
		}
	}

	for (s32 i = g_BgNumDrawSlots - 1; i >= 0; i--) {
		const drawslot *slot = &g_BgDrawSlots[i];
		gdl = bgSlotPass(gdl, slot, i == 0, 1, 1);
	}

	return gdl;
}

Gfx *bgRenderSceneAndLoadCandidate(Gfx *gdl)
{
	gdl = bgRenderScene(gdl);
	gdl = bgScissorToViewport(gdl);
	bgLoadCandidateStep();
	return gdl;
}

Gfx *bgRender(Gfx *gdl)
{
	gdl = lightsSetDefault(gdl);
	gdl = bgCmd(gdl, 0xbc003c06u, 0); // segment 15: no background data
	gdl = envStartFog(gdl, 0);
	gdl = bgRenderSceneAndLoadCandidate(gdl);
	gdl = bgScissorToViewport(gdl);
	gdl = envStopFog(gdl);
	gdl = bgMatrixLoad(gdl, var80092870);
	return playerLoadMatrix(gdl);
}

// [SECTION] light artifacts and glares

artifact *artifactsClear(void)
{
	artifact *buf = g_Artifacts[g_ArtifactsWriteIndex];

	for (s32 i = 0; i < BG_MAX_ARTIFACTS; i++) {
		buf[i].type = 0;
	}

	return buf;
}

void artifactsTick(void)
{
	g_ArtifactsWriteIndex = (g_ArtifactsWriteIndex + 1) % 3;
	g_ArtifactsFrontIndex = (g_ArtifactsFrontIndex + 1) % 3;
}

s32 artifactTestLos(coord *point, coord *roompos, s32 xi, s32 yi)
{
	player *p = g_Vars.currentplayer;

	if (!p) {
		return 0;
	}

	coord target = {{{point->x + roompos->x, point->y + roompos->y, point->z + roompos->z}}};
	const f32 screen[2] = {(f32)xi, (f32)yi};
	coord camdir;
	cam0f0b4c3c(screen, &camdir, 1.0f);
	coord worlddir = camdir;
	if (const Mtxf *proj = camGetProjectionMtxF()) {
		mtx4RotateVec(proj, &camdir, &worlddir);
	}
	coord zero = {{{0, 0, 0}}};

	return shotTestLos(&zero, &camdir, &p->cam_pos, &worlddir, &target);
}

void artifactsCalculateGlaresForRoom(s32 roomnum)
{
	// Rooms have no lights: no glare records.
	(void)roomnum;
}

Gfx *artifactsRenderGlaresForRoom(Gfx *gdl, s32 roomnum)
{
	(void)roomnum;
	return gdl;
}

void bgCalculateGlaresForVisibleRooms(void)
{
	g_NumRoomsWithGlares = 0;

	if (g_Vars.mplayerisrunning) {
		return;
	}

	for (s32 i = 1; g_Rooms && i < g_Vars.roomcount; i++) {
		if (g_Rooms[i].flags & ROOMFLAG_ONSCREEN) {
			artifactsCalculateGlaresForRoom(i);

			if (g_NumRoomsWithGlares < 100) {
				g_GlareRooms[g_NumRoomsWithGlares++] = (RoomNum)i;
			}
		}
	}
}

Gfx *artifactsConfigureForGlares(Gfx *gdl)
{
	const s32 index = g_Stages && g_StageIndex >= 0 && g_StageIndex < g_NumStages ? g_Stages[g_StageIndex].light_type : 0;

	if (g_TexLightGlareConfigs) {
		texSelect(&gdl, &g_TexLightGlareConfigs[index], 4, 0, 2, 1, NULL);
	}

	static const u32 words[7][2] = {{0xba001402, 0}, {0xb900031d, 0x00504340}, {0xba000c02, 0x00002000},
			{0xfcff9bff, 0xff36ff7f}, {0xba000602, 0x00000040}, {0xba000402, 0}, {0xba001301, 0}};

	for (const auto &w : words) {
		gdl = bgCmd(gdl, w[0], w[1]);
	}

	return gdl;
}

Gfx *artifactsUnconfigureForGlares(Gfx *gdl)
{
	return bgCmd(gdl, 0xba001301u, 0x00080000u);
}

Gfx *bgRenderArtifacts(Gfx *gdl)
{
	if (!g_Vars.mplayerisrunning && g_NumRoomsWithGlares > 0) {
		gdl = artifactsConfigureForGlares(gdl);

		for (s32 i = 0; i < g_NumRoomsWithGlares; i++) {
			gdl = artifactsRenderGlaresForRoom(gdl, g_GlareRooms[i]);
		}

		gdl = artifactsUnconfigureForGlares(gdl);
	}

	return skyRenderArtifacts(gdl);
}
