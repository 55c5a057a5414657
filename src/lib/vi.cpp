/*
 * The video interface.
 *
 * Two view-state records (`rend_vidat`) take turns: the game writes the back
 * record while it builds a frame (every getter and setter works on it), and
 * `viUpdateMode`, once the frame's display list is complete, promotes it to
 * the front and starts the next back record as a copy of it, so settings
 * carry over from frame to frame. Each record draws into one of the two
 * frame buffers that `viReset` allocates from the stage pool at every stage
 * load.
 *
 * The console's video hardware is gone: three effects reach the desktop.
 * At every retrace the shake offset moves the picture (videoSetWindowOffset)
 * and the blackout clears the window (osViBlack); and when a frame of mode 1
 * or 2 was handed over, the scheduler passes the frame-buffer size to the
 * video layer as the game's native resolution.
 *
 * Blackout (`g_ViUnblackTimer`): 0 shows the picture; 1 or 2 blank it and are
 * counted down by the scheduler once per retrace; 3 or more blank until
 * `viBlack(0)` sets 2. It starts at 3.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] the back record
 *   [SECTION] frames and stages
 *   [SECTION] display-list builders
 */
#include "lib/vi.h"

#include <string.h>

#include "gamesettings.h"
#include "game/gfx.h"
#include "game/player.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rdp.h"
#include "lib/vars.h"
#include "game/zbuf.h"
#include "lib/visvc.h"
#include "oslib.h"
#include "system.h"
#include "video.h"

// [SECTION] state

#define VI_STAGE_TITLE 0x5a
#define VI_FB_ALIGN    64

namespace {

constexpr rend_vidat VI_DEFAULT_RECORD = {
	0, 0, 0, 0,          // mode, reserved
	320, 220,            // render size
	60.0f, 320.0f / 220.0f,
	30.0f, 10000.0f,     // depth range
	320, 220,            // frame buffer
	320, 220, 0, 0,      // view
	1,                   // z buffer
	nullptr,
};

} // namespace

extern "C" {

rend_vidat g_ViDataArray[2] = {VI_DEFAULT_RECORD, VI_DEFAULT_RECORD};
rend_vidat *g_ViBackData = &g_ViDataArray[0];
rend_vidat *g_ViFrontData = &g_ViDataArray[0];
u8 g_ViBackIndex;
u8 g_ViFrontIndex;
u16 *g_FrameBuffers[2];
const s16 g_ViModeWidths[3] = {320, 320, 640};
const s16 g_ViModeHeights[3] = {220, 220, 440};
s32 g_ViIs16Bit = 1;
s32 g_ViSlot;
s32 g_ViReconfigured;
u16 g_ViPerspScale;
Mtxf var80092830;
Mtx *var80092870;
s32 g_ViShakeTimer;
s32 g_ViShakeIntensity;
s32 g_ViShakeDirection = 1;
s32 g_ViUnblackTimer = 3;
s32 g_ViTargetHStart;
s32 g_ViTargetVStart;
s32 g_SchedViModesPending[2];

}

// [SECTION] the back record

extern "C" void viSetMode(s32 mode)
{
	if (mode < 0 || mode > 2) {
		// Only three modes exist; the size tables have no other rows.
		sysLogPrintf(LOG_WARNING, "VI: video mode %d out of range, using 0", mode);
		mode = 0;
	}
	g_ViBackData->mode = (u8)mode;
	g_ViBackData->x = g_ViBackData->bufx = g_ViModeWidths[mode];
	g_ViBackData->y = g_ViBackData->bufy = g_ViModeHeights[mode];
}

extern "C" void viSetSize(s16 width, s16 height)
{
	g_ViBackData->x = width;
	g_ViBackData->y = height;
}

extern "C" s16 viGetWidth(void)
{
	return g_ViBackData->x;
}

extern "C" s16 viGetHeight(void)
{
	return g_ViBackData->y;
}

extern "C" void viSetBufSize(s16 width, s16 height)
{
	g_ViBackData->bufx = width;
	g_ViBackData->bufy = height;
}

extern "C" s16 viGetBufWidth(void)
{
	return g_ViBackData->bufx;
}

extern "C" s16 viGetBufHeight(void)
{
	return g_ViBackData->bufy;
}

extern "C" void viSetViewSize(s16 width, s16 height)
{
	g_ViBackData->viewx = width;
	g_ViBackData->viewy = height;
	camSetScreenSize(width, height);
	camSetScale();
}

extern "C" s16 viGetViewWidth(void)
{
	return g_ViBackData->viewx;
}

extern "C" s16 viGetViewHeight(void)
{
	return g_ViBackData->viewy;
}

extern "C" void viSetViewPosition(s16 left, s16 top)
{
	g_ViBackData->viewleft = left;
	g_ViBackData->viewtop = top;
	camSetScreenPosition(left, top);
}

extern "C" s16 viGetViewLeft(void)
{
	return g_ViBackData->viewleft;
}

extern "C" s16 viGetViewTop(void)
{
	return g_ViBackData->viewtop;
}

extern "C" void viSetFovY(f32 fovy)
{
	g_ViBackData->fovy = fovy;
	camSetPerspective(g_ViBackData->znear, g_ViBackData->fovy, g_ViBackData->aspect);
	camSetScale();
}

extern "C" f32 viGetFovY(void)
{
	return g_ViBackData->fovy;
}

extern "C" void viSetAspect(f32 aspect)
{
	g_ViBackData->aspect = aspect;
	camSetPerspective(g_ViBackData->znear, g_ViBackData->fovy, g_ViBackData->aspect);
	camSetScale();
}

extern "C" f32 viGetAspect(void)
{
	return g_ViBackData->aspect;
}

extern "C" void viSetFovAspectAndSize(f32 fovy, f32 aspect, s16 width, s16 height)
{
	g_ViBackData->fovy = fovy;
	g_ViBackData->aspect = aspect;
	g_ViBackData->viewx = width;
	g_ViBackData->viewy = height;
	camSetScreenSize(width, height);
	camSetPerspective(g_ViBackData->znear, g_ViBackData->fovy, g_ViBackData->aspect);
	camSetScale();
}

extern "C" void viSetZRange(f32 near, f32 far)
{
	g_ViBackData->znear = near;
	g_ViBackData->zfar = far;
	camSetPerspective(g_ViBackData->znear, g_ViBackData->fovy, g_ViBackData->aspect);
	camSetScale();
}

extern "C" void viGetZRange(zrange *zrange)
{
	zrange->near = g_ViBackData->znear;
	zrange->far = g_ViBackData->zfar;
}

extern "C" void viSetUseZBuf(s32 use)
{
	g_ViBackData->usezbuf = use;
}

extern "C" u16 *viGetBackBuffer(void)
{
	return g_ViBackData->fb;
}

extern "C" void viSetBackBuffer(u16 *fb)
{
	g_ViBackData->fb = fb;
}

extern "C" u16 *viGetFrontBuffer(void)
{
	return g_ViFrontData->fb;
}

extern "C" void viSet16Bit(void)
{
	g_ViIs16Bit = 1;
}

extern "C" void viSet32Bit(void)
{
	g_ViIs16Bit = 0;
}

// [SECTION] frames and stages

extern "C" void viConfigureForLogos(void)
{
	g_ViFrontIndex = 0;
	g_ViBackIndex = 1;
	g_ViFrontData = &g_ViDataArray[0];
	g_ViBackData = &g_ViDataArray[1];
	g_ViTargetHStart = 0;
	g_ViTargetVStart = 0;
}

extern "C" void viConfigureForLegal(void)
{
	for (rend_vidat &v : g_ViDataArray) {
		v.x = v.bufx = v.viewx = 320;
		v.y = v.bufy = v.viewy = 220;
	}
}

extern "C" void viBlack(s32 black)
{
	g_ViUnblackTimer = black + 2;
}

extern "C" void viShake(f32 intensity)
{
	if (intensity > 14.0f) {
		intensity = 14.0f;
	}
	if (intensity < 0.0f) {
		intensity = 0.0f;
	}
	g_ViShakeIntensity = (s32)(intensity * g_ViShakeIntensityMult);
	g_ViShakeTimer = 20;
}

static s32 s_countPlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		if (p) {
			n++;
		}
	}
	return n;
}

extern "C" void viReset(s32 stagenum)
{
	u32 size;
	if (stagenum == VI_STAGE_TITLE || stagenum == 0x4e) {
		viSetMode(2);
		size = 640 * 440 * 2;
	} else {
		viSetMode(1);
		const bool sharedPair = (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && s_countPlayers() == 2;
		size = sharedPair ? 320 * 220 * 2 : 281600;
	}

	u8 *block = (u8 *)mempAlloc(size * 2 + VI_FB_ALIGN, MEMPOOL_STAGE);
	if (!block) {
		// No picture memory: the records draw into nothing rather than
		// through a null buffer.
		sysLogPrintf(LOG_ERROR, "VI: no room for two %u-byte frame buffers in the stage pool", size);
		g_FrameBuffers[0] = g_FrameBuffers[1] = nullptr;
	} else {
		u8 *aligned = (u8 *)(((uintptr_t)block + VI_FB_ALIGN - 1) & ~(uintptr_t)(VI_FB_ALIGN - 1));
		g_FrameBuffers[0] = (u16 *)aligned;
		g_FrameBuffers[1] = (u16 *)(aligned + size);
		memset(aligned, 0, size * 2);
	}
	g_ViFrontData->fb = g_FrameBuffers[g_ViFrontIndex];
	g_ViBackData->fb = g_FrameBuffers[g_ViBackIndex];
	g_ViReconfigured = 1;
}

extern "C" void viUpdateMode(void)
{
	// The console's mode registers (scales and start positions) are not
	// computed: the console video calls that took them do nothing here.
	if (g_ViBackData->mode != g_ViFrontData->mode && g_ViBackData->mode == 0) {
		osViBlack(1);
	}

	g_SchedViModesPending[g_ViSlot] = (g_ViBackData->mode == 1 || g_ViBackData->mode == 2) ? 1 : 0;
	g_ViSlot = (g_ViSlot + 1) % 2;

	if (g_RdpCurTask) {
		g_RdpCurTask->framebuffer = g_ViIs16Bit ? g_ViBackData->fb : g_FrameBuffers[0];
	}

	// The record just built goes to the front and the other one becomes the
	// back. (Both indexes start at 0: advancing each by one would then
	// leave both on one record and drop what the first frame set.)
	g_ViFrontIndex = g_ViBackIndex;
	g_ViBackIndex = (u8)((g_ViBackIndex + 1) % 2);
	g_ViFrontData = &g_ViDataArray[g_ViFrontIndex];
	g_ViBackData = &g_ViDataArray[g_ViBackIndex];
	// The front now holds the record just built; the next frame starts from it.
	*g_ViBackData = *g_ViFrontData;
	g_ViBackData->fb = g_FrameBuffers[g_ViBackIndex];

	if (g_ViReconfigured) {
		g_ViReconfigured = 0;
		viBlack(0);
	}
}

extern "C" void viHandleRetrace(void)
{
	if (g_ViShakeTimer != 0) {
		g_ViShakeTimer--;
		if (g_ViShakeTimer == 0) {
			g_ViShakeIntensity = 0;
		}
	}
	const s32 offset = g_ViShakeDirection * g_ViShakeIntensity;
	g_ViShakeDirection = -g_ViShakeDirection;
	videoSetWindowOffset(0, offset);
	osViBlack((u8)g_ViUnblackTimer);
}

// [SECTION] display-list builders

static void s_gfx(Gfx *g, uintptr_t w0, uintptr_t w1)
{
	g->words.w0 = w0;
	g->words.w1 = w1;
}

static Gfx *s_fillRect(Gfx *gdl, s32 left, s32 top, s32 right, s32 bottom)
{
	// Edges are inclusive, each masked to the command's 10 bits.
	s_gfx(gdl++, 0xf6000000 | ((uintptr_t)(right & 0x3ff) << 14) | ((uintptr_t)(bottom & 0x3ff) << 2),
		((uintptr_t)(left & 0x3ff) << 14) | ((uintptr_t)(top & 0x3ff) << 2));
	s_gfx(gdl++, 0xe7000000, 0);
	return gdl;
}

static Gfx *s_fillCycle(Gfx *gdl)
{
	s_gfx(gdl++, 0xba001402, 0x00300000);
	return gdl;
}

static Gfx *s_loadProjection(Gfx *gdl, Mtx *mtx, u16 perspNorm)
{
	s_gfx(gdl++, 0x01030040, (uintptr_t)mtx);
	s_gfx(gdl++, 0xbc00000e, perspNorm);
	return gdl;
}

static player *s_currentPlayer(void)
{
	return g_Vars.currentplayer;
}

extern "C" Vp *viGetCurrentPlayerViewport(void)
{
	player *p = s_currentPlayer();
	return p ? &p->viewport[g_ViBackIndex] : nullptr;
}

extern "C" u16 viGetPerspScale(void)
{
	return g_ViPerspScale;
}

extern "C" Gfx *vi0000ab78(Gfx *gdl)
{
	Mtxf persp;
	Mtxf rot;
	Mtxf product;
	u16 norm = 0;

	guPerspectiveF(persp.m, &norm, g_ViBackData->fovy, g_ViBackData->aspect, g_ViBackData->znear,
		g_ViBackData->zfar + g_ViBackData->zfar, 1.0f);
	mtx4Copy(camGetWorldToScreenMtxf(), &rot);
	rot.m[3][0] = 0.0f;
	rot.m[3][1] = 0.0f;
	rot.m[3][2] = 0.0f;
	// The camera's rotation first, then the perspective.
	mtx4MultMtx4(&persp, &rot, &product);

	Mtx *projection = gfxAllocateMatrix();
	Mtx *identity = gfxAllocateMatrix();
	guMtxF2L(product.m, projection);
	guMtxIdent(identity);

	s_gfx(gdl++, 0x01030040, (uintptr_t)projection);
	s_gfx(gdl++, 0x01020040, (uintptr_t)identity);
	s_gfx(gdl++, 0xbc00000e, norm);
	return gdl;
}

extern "C" Gfx *vi0000aca4(Gfx *gdl, f32 znear, f32 zfar)
{
	Mtxf persp;
	u16 norm = 0;
	Mtx *mtx = gfxAllocateMatrix();

	guPerspectiveF(persp.m, &norm, g_ViBackData->fovy, g_ViBackData->aspect, znear, zfar, 1.0f);
	guMtxF2L(persp.m, mtx);
	return s_loadProjection(gdl, mtx, norm);
}

static Gfx *s_viewportAndProjection(Gfx *gdl, Vp *vp, bool depth)
{
	Vp *v = vp + g_ViBackIndex;
	v->vp.vscale[0] = (s16)(g_ViBackData->viewx * 2);
	v->vp.vscale[1] = (s16)(g_ViBackData->viewy * 2);
	v->vp.vtrans[0] = (s16)(g_ViBackData->viewleft * 4 + g_ViBackData->viewx * 2);
	v->vp.vtrans[1] = (s16)(g_ViBackData->viewtop * 4 + g_ViBackData->viewy * 2);
	if (depth) {
		v->vp.vscale[2] = 511;
		v->vp.vtrans[2] = 511;
		v->vp.vscale[3] = 0;
		v->vp.vtrans[3] = 0;
	}
	s_gfx(gdl++, 0x03800010, (uintptr_t)v);

	// A view's projection changes only with its four inputs, and every view of every frame asks for it: the last
	// one built (float, fixed point and scale) is kept and copied while they hold.
	static struct {
		bool valid;
		f32 key[4];
		Mtxf mtxf;
		Mtx mtx;
		u16 scale;
	} s_Last;
	const f32 key[4] = {g_ViBackData->fovy, g_ViBackData->aspect, g_ViBackData->znear, g_ViBackData->zfar};
	var80092870 = gfxAllocateMatrix();
	if (s_Last.valid && memcmp(key, s_Last.key, sizeof(key)) == 0) {
		var80092830 = s_Last.mtxf;
		g_ViPerspScale = s_Last.scale;
		*var80092870 = s_Last.mtx;
	} else {
		guPerspectiveF(var80092830.m, &g_ViPerspScale, key[0], key[1], key[2], key[3], 1.0f);
		guMtxF2L(var80092830.m, var80092870);
		memcpy(s_Last.key, key, sizeof(key));
		s_Last.mtxf = var80092830;
		s_Last.mtx = *var80092870;
		s_Last.scale = g_ViPerspScale;
		s_Last.valid = true;
	}
	gdl = s_loadProjection(gdl, var80092870, g_ViPerspScale);

	camSetPerspectiveMtxL(var80092870);
	camSetMtxF1754(&var80092830);
	return gdl;
}

extern "C" Gfx *vi0000ad5c(Gfx *gdl, Vp *vp)
{
	return s_viewportAndProjection(gdl, vp, false);
}

extern "C" Gfx *vi0000af00(Gfx *gdl, Vp *vp)
{
	return s_viewportAndProjection(gdl, vp, true);
}

extern "C" Gfx *vi0000b0e8(Gfx *gdl, f32 fovy, f32 aspect)
{
	Mtxf persp;
	Mtx *mtx = gfxAllocateMatrix();

	guPerspectiveF(persp.m, &g_ViPerspScale, fovy, aspect, g_ViBackData->znear, g_ViBackData->zfar, 1.0f);
	guMtxF2L(persp.m, mtx);
	return s_loadProjection(gdl, mtx, g_ViPerspScale);
}

extern "C" Gfx *vi0000b1a8(Gfx *gdl)
{
	player *p = s_currentPlayer();
	if (!p) {
		// No player, no viewport of its own to fill.
		return gdl;
	}
	return vi0000ad5c(gdl, p->viewport);
}

extern "C" Gfx *vi0000b1d0(Gfx *gdl)
{
	gdl = vi0000b1a8(gdl);
	s_gfx(gdl++, 0xff100000 | ((uintptr_t)(g_ViBackData->bufx - 1) & 0xfff), (uintptr_t)g_ViBackData->fb);
	return gdl;
}

extern "C" Gfx *viPrepareZbuf(Gfx *gdl)
{
	if (g_ViBackData->usezbuf) {
		gdl = zbufClear(zbufConfigureRdp(gdl));
	}
	return gdl;
}

extern "C" Gfx *viFillBuffer(Gfx *gdl)
{
	gdl = s_fillCycle(gdl);
	return s_fillRect(gdl, 0, 0, g_ViBackData->bufx - 1, g_ViBackData->bufy - 1);
}

extern "C" Gfx *viSetFillColour(Gfx *gdl, s32 r, s32 g, s32 b)
{
	if (g_ViIs16Bit) {
		const u32 c = (((u32)(r >> 3) & 31) << 11) | (((u32)(g >> 3) & 31) << 6) | ((u32)(b >> 2) & 0x3e) | 1;
		s_gfx(gdl, 0xf7000000, c * 0x10001);
	}
	return gdl + 1;
}

extern "C" Gfx *viRenderViewportEdges(Gfx *gdl)
{
	const s32 x = g_ViBackData->x;
	const s32 y = g_ViBackData->y;

	gdl = s_fillCycle(gdl);
	s_gfx(gdl++, 0xed000000, ((uintptr_t)((x * 4) & 0xfff) << 12) | (uintptr_t)((y * 4) & 0xfff));
	s_gfx(gdl++, 0xf7000000, 0x00010001);

	const s32 n = s_countPlayers();
	const bool coopOrAnti = g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0;

	if (n == 1 || (coopOrAnti && playerHasSharedViewport() && g_Vars.currentplayernum == 0)) {
		const s32 top = g_ViBackData->viewtop;
		const s32 bottom = g_ViBackData->viewtop + g_ViBackData->viewy;
		if (top > 0) {
			gdl = s_fillRect(gdl, 0, 0, x - 1, top - 1);
		}
		if (bottom < y) {
			gdl = s_fillRect(gdl, 0, bottom, x - 1, y - 1);
		}
		return gdl;
	}

	if (g_Vars.currentplayerindex != 0) {
		return gdl;
	}

	const s32 k = n == 2 ? 1 : (n == 3 || n == 4) ? 2 : 0;
	player *p0 = g_Vars.players[0];
	player *pk = g_Vars.players[k];
	if (!p0 || !pk) {
		// The view bars need the players they are drawn around.
		return gdl;
	}

	if (p0->viewtop > 0) {
		gdl = s_fillRect(gdl, 0, 0, x - 1, p0->viewtop - 1);
	}
	const s32 kbottom = pk->viewtop + pk->viewheight;
	if (kbottom < y) {
		gdl = s_fillRect(gdl, 0, kbottom, x - 1, y - 1);
	}
	gdl = s_fillRect(gdl, 0, pk->viewtop - 1, x - 1, pk->viewtop - 1);

	if (n > 2 || (n == 2 && optionsGetScreenSplit() == 1)) {
		player *pj = g_Vars.players[n == 2 ? 0 : k];
		if (pj) {
			const s32 c = pj->viewleft + pj->viewwidth;
			gdl = s_fillRect(gdl, c, 0, c, y - 1);
		}
	}

	if (n == 3) {
		player *p2 = g_Vars.players[2];
		if (p2) {
			gdl = s_fillRect(gdl, p2->viewleft + p2->viewwidth + 1, p2->viewtop, x - 1, y - 1);
		}
	}
	return gdl;
}

extern "C" void viGrabJpg16(void)
{
}

extern "C" void viGrabJpg32(void)
{
}

extern "C" void viGrabRgb16(void)
{
}

extern "C" void viGrabRgb32(void)
{
}
