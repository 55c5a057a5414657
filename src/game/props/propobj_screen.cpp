/*
 * Where a model lies on screen.
 *
 * A model's matrices, as its last draw computed them, place each of its
 * bounding-box nodes in camera space (x right, y up, looking along -z).
 * func0f067d88 gives the camera-space x and y range over all those boxes;
 * auto-aim scores a target by it. modelGetScreenCoords projects each box in
 * front of the camera to the screen and unites the results; the threat
 * markers and the holograph objectives read that box. A box is projected
 * by four points: its x extremes at its centre's y and z and its y
 * extremes at its centre's x and z, with the view's field of view (the
 * eyespy's 120 degrees while the player looks through it).
 */
#include "game/propobj.h"

#include "game/autoaim.h"
#include "game/camera.h"
#include "game/objectivesvc.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "propobj_local.h"

/* Auto-aim's aim point of an object (a weak reference: not every program links the weapons). */
extern "C" s32 func0f0899dc(prop *prop, coord *aimpos, f32 *xrange, f32 *yrange) __attribute__((weak));

namespace {

constexpr u32 kDeviceEyespy = 0x4;
constexpr f32 kEyespyFovY = 120.0f;

f32 s_fovY(void)
{
	const player *pl = g_Vars.currentplayer;
	if (pl && ((pl->devicesactive & ~pl->devicesinhibit) & kDeviceEyespy) && pl->eyespy) {
		return kEyespyFovY;
	}
	return viGetFovY();
}

} // namespace

extern "C" {

void func0f067d88(model *model, f32 *xmax, f32 *xmin, f32 *ymax, f32 *ymin)
{
	func0f067bc4(model, xmax, xmin, 0);
	func0f067bc4(model, ymax, ymin, 1);
}

void func0f06803c(const coord *pos, const f32 xrange[2], const f32 yrange[2], f32 topleft[2], f32 bottomright[2])
{
	if (!g_Vars.currentplayer) {
		topleft[0] = topleft[1] = bottomright[0] = bottomright[1] = 0;
		return;
	}
	const f32 fovy = s_fovY(), aspect = viGetAspect();
	const coord pts[4] = {
		{{{xrange[0], pos->y, pos->z}}},
		{{{xrange[1], pos->y, pos->z}}},
		{{{pos->x, yrange[0], pos->z}}},
		{{{pos->x, yrange[1], pos->z}}},
	};
	f32 s[4][2];
	for (s32 i = 0; i < 4; i++) {
		cam0f0b4eb8(&pts[i], s[i], fovy, aspect);
	}
	// Whatever the signs of the view's scales, the corners come out ordered.
	topleft[0] = s[0][0] < s[1][0] ? s[0][0] : s[1][0];
	bottomright[0] = s[0][0] < s[1][0] ? s[1][0] : s[0][0];
	topleft[1] = s[2][1] < s[3][1] ? s[2][1] : s[3][1];
	bottomright[1] = s[2][1] < s[3][1] ? s[3][1] : s[2][1];
}

s32 modelGetScreenCoords2(model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1)
{
	// Without a view there is no screen to project to.
	if (!model || !model->definition || !g_Vars.currentplayer) {
		return 0;
	}
	struct Acc {
		bool any;
		f32 x1, x2, y1, y2;
	} acc = {false, 0, 0, 0, 0};
	objEachBboxNode(model, [](modelrodata_bbox *box, Mtxf *mtx, void *ctx) {
		Acc *a = (Acc *)ctx;
		if (!(mtx->m[3][2] < 0)) {
			return;
		}
		f32 lo[3], hi[3];
		for (s32 axis = 0; axis < 3; axis++) {
			lo[axis] = mtx->m[3][axis] + objGetRotatedLocalMin(box, mtx->m[0][axis], mtx->m[1][axis], mtx->m[2][axis]);
			hi[axis] = mtx->m[3][axis] + objGetRotatedLocalMax(box, mtx->m[0][axis], mtx->m[1][axis], mtx->m[2][axis]);
		}
		const coord centre = {{{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f}}};
		if (!(centre.z < 0)) {
			// A box straddling the camera plane has no projection through its centre.
			return;
		}
		f32 tl[2], br[2];
		const f32 xr[2] = {lo[0], hi[0]}, yr[2] = {lo[1], hi[1]};
		func0f06803c(&centre, xr, yr, tl, br);
		if (!a->any || tl[0] < a->x1) a->x1 = tl[0];
		if (!a->any || br[0] > a->x2) a->x2 = br[0];
		if (!a->any || tl[1] < a->y1) a->y1 = tl[1];
		if (!a->any || br[1] > a->y2) a->y2 = br[1];
		a->any = true;
	}, &acc);
	if (!acc.any) {
		return 0;
	}
	*x1 = acc.x1, *x2 = acc.x2, *y1 = acc.y1, *y2 = acc.y2;
	return 1;
}

s32 modelGetScreenCoords(model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1)
{
	return modelGetScreenCoords2(model, x2, x1, y2, y1);
}

s32 propGetScreenExtent(prop *prop, f32 *z, f32 *x1, f32 *y1, f32 *x2, f32 *y2)
{
	if (!prop) {
		return 0;
	}
	*z = prop->z;
	if (!g_Vars.currentplayer) {
		return 0;
	}
	coord aim;
	f32 xrange[2] = {0, 0}, yrange[2] = {0, 0};
	if (!func0f0899dc || !func0f0899dc(prop, &aim, xrange, yrange)) {
		return 0;
	}
	f32 tl[2], br[2];
	func0f06803c(&aim, xrange, yrange, tl, br);
	*x1 = tl[0], *y1 = tl[1], *x2 = br[0], *y2 = br[1];
	return 1;
}

} // extern "C"
