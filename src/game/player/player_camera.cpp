/*
 * The current player's camera: screen and perspective with the scale
 * factors derived from them, the matrix slots of the frame, the projection
 * routines, the frustum and screen-box tests, the per-frame matrices, the
 * draw offsets and the field-of-view tween of weapon zoom.
 *
 * Projection routines use the precomputed halves and reciprocals, never a
 * matrix product: they run many times per frame (auto-aim, glare, beams).
 * The matrices of a frame point into that frame's display memory; the
 * previous frame's world-to-screen and camera-to-world matrices stay
 * reachable one more frame for effects recorded against older memory
 * (cam0f0b5050).
 *
 * Index:
 *   [SECTION] camera state
 *   [SECTION] matrix slots
 *   [SECTION] projection
 *   [SECTION] frustum and screen boxes
 *   [SECTION] per-frame matrices
 *   [SECTION] zoom
 */
#include "game/camera.h"

#include <math.h>

#include "game/bg.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "gamesettings.h"
#include "lib/gu.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_local.h"
#include "system.h"

#define CAM_TURN        6.282185f
#define CAM_LOD60_SCALE 0.004811252f
#define CAM_PV_LIMIT    32000.0f

namespace {

player *s_p(void)
{
	return g_Vars.currentplayer;
}

/* A world-space plane: a point is outside when normal . pos > dist. */
struct camplane {
	coord normal;
	f32 dist;
};

/* Top, bottom, left, right and near, shared by all players: rebuilt for the
 * player being drawn. */
camplane s_FrustumPlanes[5];

Mtxf s_Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

} // namespace

// [SECTION] camera state

extern "C" void camSetScreenSize(f32 width, f32 height)
{
	player *p = s_p();
	if (p) {
		p->c_screenwidth = width;
		p->c_screenheight = height;
		p->c_halfwidth = width * 0.5f;
		p->c_halfheight = height * 0.5f;
	}
}

extern "C" void camSetScreenPosition(f32 left, f32 top)
{
	player *p = s_p();
	if (p) {
		p->c_screenleft = left;
		p->c_screentop = top;
	}
}

extern "C" void camSetPerspective(f32 near, f32 fovy, f32 aspect)
{
	player *p = s_p();
	if (p) {
		p->c_perspnear = near;
		p->c_perspfovy = fovy;
		p->c_perspaspect = aspect;
	}
}

extern "C" void camSetScale(void)
{
	player *p = s_p();
	if (!p) {
		return;
	}
	const f32 half = p->c_perspfovy * 0.008726646f;
	p->c_scaley = sinf(half) / (cosf(half) * p->c_halfheight);
	p->c_scalelod = p->c_scaley;
	p->c_scalex = p->c_scaley * p->c_perspaspect * p->c_halfheight / p->c_halfwidth;
	p->c_recipscalex = 1.0f / p->c_scalex;
	p->c_recipscaley = 1.0f / p->c_scaley;

	p->c_scalelod60 = CAM_LOD60_SCALE;
	p->c_lodscalez = p->c_scaley / CAM_LOD60_SCALE;
	const f32 z = p->c_lodscalez * 65536.0f;
	// Out-of-range float to integer conversions are undefined: saturate.
	p->c_lodscalezu32 = !(z >= 0.0f) ? 0 : z >= 4294967296.0f ? 0xffffffffu : (u32)z;

	const f32 h = p->c_halfheight * p->c_scaley;
	const f32 hn = 1.0f / sqrtf(h * h + 1.0f);
	p->c_cameratopnorm.x = 0;
	p->c_cameratopnorm.y = hn;
	p->c_cameratopnorm.z = h * hn;

	const f32 w = -p->c_halfwidth * p->c_scalex;
	const f32 wn = 1.0f / sqrtf(w * w + 1.0f);
	p->c_cameraleftnorm.x = -wn;
	p->c_cameraleftnorm.y = 0;
	p->c_cameraleftnorm.z = -w * wn;
}

extern "C" f32 camGetScreenWidth(void)
{
	return s_p() ? s_p()->c_screenwidth : 320.0f;
}

extern "C" f32 camGetScreenHeight(void)
{
	return s_p() ? s_p()->c_screenheight : 240.0f;
}

extern "C" f32 camGetScreenLeft(void)
{
	return s_p() ? s_p()->c_screenleft : 0.0f;
}

extern "C" f32 camGetScreenTop(void)
{
	return s_p() ? s_p()->c_screentop : 0.0f;
}

extern "C" f32 camGetPerspAspect(void)
{
	return s_p() ? s_p()->c_perspaspect : 1.0f;
}

extern "C" f32 camGetLodScaleZ(void)
{
	return s_p() ? s_p()->c_lodscalez : 1.0f;
}

// [SECTION] matrix slots

extern "C" void camSetWorldToScreenMtxf(Mtxf *mtx)
{
	player *p = s_p();
	if (p) {
		p->prevworldtoscreenmtx = p->worldtoscreenmtx;
		p->worldtoscreenmtx = mtx;
		p->c_viewfmdynticknum = (s32)g_GfxNumSwaps;
		p->unk0488 = p->unk0484;
		p->unk0484 = g_GfxMemPos;
	}
}

/* Never null: before the first frame's matrices (or without a player) the
 * callers that transform with it get the identity. */
extern "C" Mtxf *camGetWorldToScreenMtxf(void)
{
	player *p = s_p();
	return p && p->worldtoscreenmtx ? p->worldtoscreenmtx : &s_Identity;
}

extern "C" void camSetProjectionMtxF(Mtxf *mtx)
{
	player *p = s_p();
	if (p) {
		p->prevprojectionmtx = p->projectionmtx;
		p->projectionmtx = mtx;
		p->c_prevviewfmdynticknum = p->c_viewfmdynticknum;
	}
}

extern "C" Mtxf *camGetProjectionMtxF(void)
{
	return s_p() ? s_p()->projectionmtx : nullptr;
}

extern "C" void camSetPerspectiveMtxL(Mtx *mtx)
{
	if (s_p()) {
		s_p()->perspmtxl = mtx;
	}
}

/* Display lists take these pointers as they are: before the view has set its
 * matrices (or without a player) a zeroed record stands in, never null. */
static Mtx s_NoPerspectiveMtx;
static Mtx s_NoOrthogonalMtx;
static LookAt s_NoLookAt[2];

extern "C" Mtx *camGetPerspectiveMtxL(void)
{
	player *p = s_p();
	return p && p->perspmtxl ? p->perspmtxl : &s_NoPerspectiveMtx;
}

extern "C" void camSetMtxF1754(Mtxf *mtx)
{
	if (s_p()) {
		s_p()->mtxf1754 = mtx;
	}
}

extern "C" Mtxf *camGetMtxF1754(void)
{
	return s_p() ? s_p()->mtxf1754 : nullptr;
}

extern "C" void camSetOrthogonalMtxL(Mtx *mtx)
{
	if (s_p()) {
		s_p()->orthomtxl = mtx;
	}
}

extern "C" Mtx *camGetOrthogonalMtxL(void)
{
	player *p = s_p();
	return p && p->orthomtxl ? p->orthomtxl : &s_NoOrthogonalMtx;
}

extern "C" void camSetMtxF006c(Mtxf *mtx)
{
	if (s_p()) {
		s_p()->mtxf006c = mtx;
	}
}

extern "C" Mtxf *camGetMtxF006c(void)
{
	return s_p() ? s_p()->mtxf006c : nullptr;
}

extern "C" void camSetMtxL173c(Mtx *mtx)
{
	if (s_p()) {
		s_p()->mtxl173c = mtx;
	}
}

extern "C" Mtx *camGetMtxL173c(void)
{
	return s_p() ? s_p()->mtxl173c : nullptr;
}

extern "C" void camSetMtxL1738(Mtx *mtx)
{
	if (s_p()) {
		s_p()->mtxl1738 = mtx;
	}
}

extern "C" void camSetLookAt(LookAt *lookat)
{
	if (s_p()) {
		s_p()->lookat = lookat;
	}
}

extern "C" LookAt *camGetLookAt(void)
{
	player *p = s_p();
	return p && p->lookat ? p->lookat : s_NoLookAt;
}

// [SECTION] projection

/* The plain form, cam0f0b4d04, is inline in the header. The bounded form
 * (1/z as -1e20 at z = 0) lives with the background's camera transform
 * (bg_standins.cpp), which reads these fields while the player's view is
 * set and a pinhole camera where no player view exists. */

extern "C" void cam0f0b4dec(const coord *in, f32 *out)
{
	const player *p = s_p();
	const f32 recip = fabsf(1.0f / in->z);
	out[0] = p->c_halfwidth + p->c_screenleft - in->x * recip * p->c_recipscalex;
	out[1] = in->y * recip * p->c_recipscaley + p->c_halfheight + p->c_screentop;
}

extern "C" void cam0f0b4e68(const f32 *in, f32 divisor, f32 *out)
{
	const player *p = s_p();
	out[0] = in[0] / divisor * p->c_recipscalex;
	out[1] = in[1] / divisor * p->c_recipscaley;
}

extern "C" void cam0f0b4eb8(const coord *in, f32 *out, f32 fovy, f32 aspect)
{
	const player *p = s_p();
	const f32 half = fovy * 0.5f * (CAM_TURN / 360.0f);
	const f32 k = cosf(half) * p->c_halfheight / (sinf(half) * in->z);
	out[1] = k * in->y + p->c_halfheight + p->c_screentop;
	out[0] = p->c_halfwidth + p->c_screenleft - k * p->c_halfwidth / (p->c_halfheight * aspect) * in->x;
}

extern "C" f32 cam0f0b4c3c(const f32 *pos2d, coord *dir, f32 length)
{
	const player *p = s_p();
	const f32 a = (pos2d[0] - p->c_screenleft - p->c_halfwidth) * p->c_scalex;
	const f32 b = (p->c_halfheight - (pos2d[1] - p->c_screentop)) * p->c_scaley;
	const f32 len = sqrtf(a * a + b * b + 1.0f);
	const f32 f = length / len;
	dir->x = a * f;
	dir->y = b * f;
	dir->z = -f;
	return len;
}

extern "C" f32 cam0f0b49b8(f32 size)
{
	const player *p = s_p();
	return fabsf(atanf(size * p->c_scalelod60 * p->c_halfheight)) * 114.59155f;
}

/* The matrix of the player whose view was being drawn when display memory
 * at addr was written, this frame or the last. */
extern "C" Mtxf *cam0f0b5050(u8 *addr)
{
	const u32 swaps = g_GfxNumSwaps;
	const bool thisframe = addr >= g_VtxBuffers[g_GfxActiveBufferIndex] &&
		addr < g_VtxBuffers[g_GfxActiveBufferIndex + 1];
	Mtxf *result = nullptr;
	u8 *best = nullptr;

	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *p = g_Vars.players[i];
		if (!p) {
			continue;
		}
		const bool drawn = playermgrGetOrderOfPlayer(i) <= g_Vars.currentplayerindex;
		if (thisframe) {
			if (drawn && p->c_viewfmdynticknum == (s32)swaps && p->unk0484 <= addr && p->unk0484 >= best) {
				best = p->unk0484;
				result = p->worldtoscreenmtx;
			}
		} else if (!drawn) {
			if (p->c_viewfmdynticknum + 1 == (s32)swaps && p->unk0484 <= addr && p->unk0484 >= best) {
				best = p->unk0484;
				result = p->worldtoscreenmtx;
			}
		} else if (p->c_prevviewfmdynticknum + 1 == (s32)swaps && p->unk0488 <= addr && p->unk0488 >= best) {
			best = p->unk0488;
			result = p->prevworldtoscreenmtx;
		}
	}
	return result;
}

extern "C" Mtxf *cam0f0b53a4(u8 *addr)
{
	return cam0f0b5050(addr);
}

// [SECTION] frustum and screen boxes

namespace {

/* The world-space plane through the camera whose camera-space normal is
 * (nx, ny, nz): rows x, y, z of the camera-to-world matrix carry it. */
camplane s_plane(const Mtxf *m, f32 nx, f32 ny, f32 nz)
{
	const f32 len = sqrtf(nx * nx + ny * ny + nz * nz);
	nx /= len;
	ny /= len;
	nz /= len;
	camplane plane;
	for (s32 i = 0; i < 3; i++) {
		plane.normal.f[i] = nx * m->m[0][i] + ny * m->m[1][i] + nz * m->m[2][i];
	}
	plane.dist = plane.normal.x * m->m[3][0] + plane.normal.y * m->m[3][1] + plane.normal.z * m->m[3][2];
	return plane;
}

bool s_outside(const camplane &plane, const coord *pos, f32 radius)
{
	return plane.normal.x * pos->x + plane.normal.y * pos->y + plane.normal.z * pos->z > plane.dist + radius;
}

/* Side planes through the view edges at camera-space slopes: x/-z from
 * left to right, y/-z from bottom to top. */
void s_sidePlanes(const Mtxf *m, f32 left, f32 right, f32 bottom, f32 top, camplane *out)
{
	out[0] = s_plane(m, 0, 1, top);
	out[1] = s_plane(m, 0, -1, -bottom);
	out[2] = s_plane(m, -1, 0, -left);
	out[3] = s_plane(m, 1, 0, right);
	out[4] = s_plane(m, 0, 0, 1);
}

} // namespace

extern "C" void cam0f0b5838(void)
{
	const player *p = s_p();
	const Mtxf *m = p ? p->projectionmtx : nullptr;
	if (!m) {
		return;
	}
	const f32 h = p->c_scaley * p->c_halfheight;
	const f32 w = p->c_halfwidth * p->c_scalex;
	s_sidePlanes(m, -w, w, -h, h, s_FrustumPlanes);
}

extern "C" s32 cam0f0b5b9c(const coord *pos, f32 radius)
{
	for (const camplane &plane : s_FrustumPlanes) {
		if (s_outside(plane, pos, radius)) {
			return 0;
		}
	}
	return 1;
}

extern "C" s32 camIsPosInScreenBox(const coord *pos, f32 radius, const struct drawslot *slot)
{
	const player *p = s_p();
	const Mtxf *m = p ? p->projectionmtx : nullptr;
	if (!m || !slot) {
		return 1;
	}
	const f32 left = (slot->box.xmin - p->c_screenleft - p->c_halfwidth) * p->c_scalex;
	const f32 right = (slot->box.xmax - p->c_screenleft - p->c_halfwidth) * p->c_scalex;
	const f32 top = (p->c_halfheight - (slot->box.ymin - p->c_screentop)) * p->c_scaley;
	const f32 bottom = (p->c_halfheight - (slot->box.ymax - p->c_screentop)) * p->c_scaley;
	camplane planes[5];
	s_sidePlanes(m, left, right, bottom, top, planes);
	for (const camplane &plane : planes) {
		if (s_outside(plane, pos, radius)) {
			return 0;
		}
	}
	return 1;
}

extern "C" s32 camIsPosInFovAndVisibleRoom(const s16 *rooms, const coord *pos, f32 radius)
{
	drawslot box = {};
	bool any = false;

	for (s32 i = 0; rooms && rooms[i] != -1; i++) {
		const s32 room = rooms[i];
		if (!g_Rooms || room < 0 || room >= g_Vars.roomcount || !(g_Rooms[room].flags & ROOMFLAG_ONSCREEN)) {
			continue;
		}
		const drawslot *slot = bgGetRoomDrawSlot(room);
		if (!slot) {
			continue;
		}
		if (!any) {
			box.box = slot->box;
			any = true;
		} else {
			box.box.xmin = slot->box.xmin < box.box.xmin ? slot->box.xmin : box.box.xmin;
			box.box.ymin = slot->box.ymin < box.box.ymin ? slot->box.ymin : box.box.ymin;
			box.box.xmax = slot->box.xmax > box.box.xmax ? slot->box.xmax : box.box.xmax;
			box.box.ymax = slot->box.ymax > box.box.ymax ? slot->box.ymax : box.box.ymax;
		}
	}
	return any ? camIsPosInScreenBox(pos, radius, &box) : 0;
}

// [SECTION] per-frame matrices

extern "C" void playerSetGlobalDrawWorldOffset(s32 room)
{
	player *p = s_p();
	if (!p) {
		return;
	}
	coord pos;
	roomGetPos(room, &pos);
	p->globaldrawworldoffset = pos;
	p->globaldrawworldbgoffset = pos;
	roomSetLastForOffset(room);
}

extern "C" void playerSetGlobalDrawCameraOffset(void)
{
	player *p = s_p();
	if (p) {
		mtx4RotateVec(camGetWorldToScreenMtxf(), &p->globaldrawworldoffset, &p->globaldrawcameraoffset);
	}
}

extern "C" void playerAllocateMatrices(coord *cam_pos, coord *cam_look, coord *cam_up)
{
	player *p = s_p();
	if (!p) {
		return;
	}
	const f32 s = bgGetScaleBg2Gfx();
	playerSetGlobalDrawWorldOffset(p->cam_room);

	Mtx *mtxl005c = gfxAllocateMatrix();
	Mtx *mtxl0060 = gfxAllocateMatrix();
	Mtxf *mtxf0064 = (Mtxf *)gfxAllocateMatrix();
	Mtxf *mtxf0068 = (Mtxf *)gfxAllocateMatrix();
	Mtxf *mtxf006c = (Mtxf *)gfxAllocateMatrix();
	Mtx *orthomtxl = gfxAllocateMatrix();
	LookAt *lookat = gfxAllocateLookAt(2);
	if (!mtxl005c || !mtxl0060 || !mtxf0064 || !mtxf0068 || !mtxf006c || !orthomtxl || !lookat) {
		// The frame's display memory is full: this frame keeps the last matrices.
		sysLogPrintf(LOG_WARNING, "CAM: frame display memory exhausted, player %d keeps last frame's matrices",
			g_Vars.currentplayernum);
		return;
	}
	p->mtxl005c = mtxl005c;
	p->mtxl0060 = mtxl0060;
	p->mtxf0064 = mtxf0064;
	p->mtxf0068 = mtxf0068;

	coord e;
	e.x = (cam_pos->x - p->globaldrawworldoffset.x) * s;
	e.y = (cam_pos->y - p->globaldrawworldoffset.y) * s;
	e.z = (cam_pos->z - p->globaldrawworldoffset.z) * s;
	Mtxf view;
	mtx00016874(&view, e.x, e.y, e.z, cam_look->x, cam_look->y, cam_look->z, cam_up->x, cam_up->y, cam_up->z);
	Mtx lookatmtx;
	guLookAtReflect(&lookatmtx, lookat, e.x, e.y, e.z, e.x + cam_look->x, e.y + cam_look->y, e.z + cam_look->z,
		cam_up->x, cam_up->y, cam_up->z);

	mtx00016874(mtxf0064, cam_pos->x, cam_pos->y, cam_pos->z, cam_look->x, cam_look->y, cam_look->z, cam_up->x,
		cam_up->y, cam_up->z);
	mtx00016b58(mtxf0068, cam_pos->x, cam_pos->y, cam_pos->z, cam_look->x, cam_look->y, cam_look->z, cam_up->x,
		cam_up->y, cam_up->z);

	// Perspective after view, clamped so the fixed-point copy (s15.16) cannot wrap.
	mtx4MultMtx4(p->mtxf1754 ? p->mtxf1754 : &s_Identity, &view, mtxf006c);
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			f32 v = mtxf006c->m[i][j];
			mtxf006c->m[i][j] = v > CAM_PV_LIMIT ? CAM_PV_LIMIT : v < -CAM_PV_LIMIT ? -CAM_PV_LIMIT : v;
		}
	}
	guMtxF2L(mtxf006c->m, orthomtxl);
	camSetMtxF006c(mtxf006c);
	camSetOrthogonalMtxL(orthomtxl);

	mtx00015f04(s, &view);
	guMtxF2L(view.m, mtxl005c);
	mtx00016820(mtxl005c, mtxl0060);
	camSetMtxL173c(mtxl005c);
	camSetMtxL1738(mtxl0060);
	// The projection first: it keeps the tick of the world-to-screen matrix
	// it replaces, so the previous frame's memory still finds that matrix.
	camSetProjectionMtxF(mtxf0068);
	camSetWorldToScreenMtxf(mtxf0064);
	camSetLookAt(lookat);

	cam0f0b5838();
	playerSetGlobalDrawCameraOffset();
}

extern "C" Gfx *playerUpdateShootRot(Gfx *gdl)
{
	player *p = s_p();
	if (!p) {
		return gdl;
	}
	playerAllocateMatrices(&p->cam_pos, &p->cam_look, &p->cam_up);

	coord pos;
	coord dir;
	bgun0f0a0c08(&pos, &dir);
	p->shootrotx = p->vv_verta * CAM_TURN / 360.0f + atan2f(dir.y, sqrtf(dir.z * dir.z + dir.x * dir.x));
	p->shootroty = atan2f(-dir.x, -dir.z);
	if (p->shootrotx >= (f32)M_PI) {
		p->shootrotx -= CAM_TURN;
	}
	if (p->shootroty >= (f32)M_PI) {
		p->shootroty -= CAM_TURN;
	}
	return gdl;
}

// [SECTION] zoom

extern "C" void playerSetZoomFovY(f32 fovy, f32 timemax)
{
	player *p = s_p();
	if (p) {
		p->zoomintime = 0;
		p->zoomintimemax = timemax;
		p->zoominfovyold = p->zoominfovy;
		p->zoominfovynew = fovy;
	}
}

extern "C" f32 playerGetZoomFovY(void)
{
	const player *p = s_p();
	if (!p) {
		return 60.0f;
	}
	return p->zoomintime < p->zoomintimemax ? p->zoominfovynew : p->zoominfovy;
}

static f32 s_preferredFovY(void)
{
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	return g_PlayerExtCfg[mpindex & 3].fovy;
}

extern "C" void playerTweenFovY(f32 target)
{
	const player *p = s_p();
	if (!p || p->zoominfovynew == target) {
		return;
	}
	const f32 preferred = s_preferredFovY();
	const f32 speed = preferred > 60.0f ? 0.5f / (preferred / 60.0f) : 0.5f;
	playerSetZoomFovY(target, fabsf(p->zoominfovy - target) * speed);
}

/* How far the level of detail reaches at a zoomed field of view. */
static f32 s_zoomLodScale(f32 fovy)
{
	if (fovy >= 15.0f) {
		return 1.0f;
	}
	if (fovy >= 7.0f) {
		return (fovy - 7.0f) * 0.0875f + 0.3f;
	}
	if (fovy >= 4.0f) {
		return (fovy - 4.0f) * 0.033333335f + 0.2f;
	}
	if (fovy >= 2.0f) {
		return (fovy - 2.0f) * 0.05f + 0.1f;
	}
	return 0.1f;
}

extern "C" void playerUpdateZoom(void)
{
	player *p = s_p();
	if (!p) {
		return;
	}
	if (p->zoomintime < p->zoomintimemax) {
		p->zoomintime += g_Vars.lvupdate60freal;
		if (p->zoomintime > p->zoomintimemax) {
			p->zoomintime = p->zoomintimemax;
		}
		p->zoominfovy = p->zoominfovyold + (p->zoominfovynew - p->zoominfovyold) * p->zoomintime / p->zoomintimemax;
	} else {
		p->zoominfovy = p->zoominfovynew;
	}

	const f32 fovy = p->teleportstate != 0 ? playerGetTeleportFovY() : p->zoominfovy;
	playermgrSetFovY(fovy);
	viSetFovY(fovy);

	const f32 scale = s_zoomLodScale(p->zoominfovy);
	const stagetableentry *stage = stageGetCurrent();
	const f32 k = stage ? stage->unk34 : 1.0f;
	bgSetScaleBg2Gfx((1.0f - (1.0f - k) * (1.0f - scale) * 1.1111112f) * scale);
}

extern "C" void playerClampGunZoomFovY(s32 playernum)
{
	if (playernum < 0 || playernum >= MAX_PLAYERS || !g_Vars.players[playernum]) {
		return;
	}
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const f32 mult = g_PlayerExtCfg[mpindex & 3].fovzoommult;
	f32 *fovs = g_Vars.players[playernum]->gunzoomfovs;
	for (s32 i = 0; i < 3; i++) {
		fovs[i] = fovs[i] < 2.0f * mult ? 2.0f * mult : fovs[i] > 60.0f * mult ? 60.0f * mult : fovs[i];
	}
}
