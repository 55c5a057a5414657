/*
 * Stand-ins for what the stage background calls of subsystems not built
 * yet (the camera's projection and view rays, the shot's line of sight),
 * and weak null forms of the scene renderer and the scenario runtime for
 * executables that link neither: no stage has a scenario background there.
 */
#include <math.h>
#include <string.h>

#include "assetcatalog.h"
#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/player.h"
#include "gbi.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "scenario_source_runtime.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK int scenarioSceneRendererActivate(const char *scenario_id, const char *scene_path)
{
	(void)scenario_id;
	(void)scene_path;
	return 0;
}

QV_WEAK void scenarioSceneRendererDeactivate(void)
{
}

QV_WEAK void scenarioSceneRendererSetCameraFrame(const float *position, const float *look, const float *up,
		float fovy_degrees, float aspect, float znear, float zfar)
{
	(void)position;
	(void)look;
	(void)up;
	(void)fovy_degrees;
	(void)aspect;
	(void)znear;
	(void)zfar;
}

QV_WEAK const asset_entry *scenarioSourceFindEntryForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	(void)stage;
	(void)prefer_mp;
	return nullptr;
}

QV_WEAK s32 scenarioSourceValidateBackgroundGeometryForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	(void)stage;
	(void)prefer_mp;
	return 0;
}

QV_WEAK void *scenarioSourceLoadPortalsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, s32 *out_count)
{
	(void)stage;
	(void)prefer_mp;
	*out_count = 0;
	return nullptr;
}

// [SECTION] pinhole camera

static struct {
	coord pos, right, up, fwd;
	f32 focal, cx, cy;
} s_Cam = {{{{0, 0, 0}}}, {{{1, 0, 0}}}, {{{0, 1, 0}}}, {{{0, 0, -1}}}, 120.0f, 160.0f, 120.0f};

static void camNormalise(coord *v)
{
	const f32 len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);

	if (len > 0.0f) {
		v->x /= len;
		v->y /= len;
		v->z /= len;
	}
}

static coord camCross(const coord *a, const coord *b)
{
	return {{{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x}}};
}

void bgStandinSetPinholeCamera(const coord *pos, const coord *look, const coord *up, f32 fovy, f32 left, f32 top,
		f32 width, f32 height)
{
	s_Cam.pos = *pos;
	s_Cam.fwd = *look;
	camNormalise(&s_Cam.fwd);
	s_Cam.right = camCross(&s_Cam.fwd, up);
	camNormalise(&s_Cam.right);
	s_Cam.up = camCross(&s_Cam.right, &s_Cam.fwd);
	s_Cam.focal = (height * 0.5f) / tanf(fovy * 0.5f * (f32)M_PI / 180.0f);
	s_Cam.cx = left + width * 0.5f;
	s_Cam.cy = top + height * 0.5f;
}

/* The player being drawn, when its frame has set its view matrix: the background then sees through the player's
 * own camera. Executables without a player view keep the pinhole camera above. */
static const player *camViewPlayer(void)
{
	const player *p = g_Vars.currentplayer;
	return p && p->worldtoscreenmtx ? p : nullptr;
}

void bgCameraTransform(const coord *world, coord *cam)
{
	if (const player *p = camViewPlayer()) {
		mtx4TransformVec(p->worldtoscreenmtx, world, cam);
		return;
	}
	STANDIN();
	const coord d = {{{world->x - s_Cam.pos.x, world->y - s_Cam.pos.y, world->z - s_Cam.pos.z}}};
	const coord out = {{{d.x * s_Cam.right.x + d.y * s_Cam.right.y + d.z * s_Cam.right.z,
			d.x * s_Cam.up.x + d.y * s_Cam.up.y + d.z * s_Cam.up.z,
			-(d.x * s_Cam.fwd.x + d.y * s_Cam.fwd.y + d.z * s_Cam.fwd.z)}}};
	*cam = out;
}

void cam0f0b4d68(const coord *in, f32 out[2])
{
	if (const player *p = camViewPlayer()) {
		// A point in the camera plane projects as if it lay infinitely far behind.
		const f32 recip = in->z == 0.0f ? -1e20f : 1.0f / in->z;
		out[0] = p->c_halfwidth + p->c_screenleft - in->x * recip * p->c_recipscalex;
		out[1] = in->y * recip * p->c_recipscaley + p->c_halfheight + p->c_screentop;
		return;
	}
	STANDIN();
	f32 depth = -in->z;

	if (fabsf(depth) < 1e-6f) {
		depth = depth < 0.0f ? -1e-6f : 1e-6f;
	}

	out[0] = s_Cam.cx + in->x * s_Cam.focal / depth;
	out[1] = s_Cam.cy - in->y * s_Cam.focal / depth;
}

/* Weak: the camera module, where it is linked, has the real view. */
QV_WEAK f32 cam0f0b4c3c(const f32 *pos2d, coord *dir, f32 length)
{
	LINK_FALLBACK();
	const f32 a = (pos2d[0] - s_Cam.cx) / s_Cam.focal;
	const f32 b = (s_Cam.cy - pos2d[1]) / s_Cam.focal;
	const f32 len = sqrtf(a * a + b * b + 1.0f);
	const f32 f = length / len;
	dir->x = a * f;
	dir->y = b * f;
	dir->z = -f;
	return len;
}

/* Camera x, y and z (the camera looks along -z) in world space, and its position. */
QV_WEAK Mtxf *camGetProjectionMtxF(void)
{
	LINK_FALLBACK();
	static Mtxf m;
	const coord *axes[3] = {&s_Cam.right, &s_Cam.up, &s_Cam.fwd};
	for (s32 c = 0; c < 3; c++) {
		const f32 sign = c == 2 ? -1.0f : 1.0f;
		for (s32 r = 0; r < 3; r++) {
			m.m[c][r] = sign * axes[c]->f[r];
		}
		m.m[c][3] = 0.0f;
		m.m[3][c] = s_Cam.pos.f[c];
	}
	m.m[3][3] = 1.0f;
	return &m;
}

// [SECTION] the background pass's neighbours

QV_WEAK int scenarioSceneRendererFillView(gfxsceneview *view)
{
	(void)view;
	return 0;
}

/* Weak: the third-person body's matrix load replaces it wherever linked. */
QV_WEAK Gfx *playerLoadMatrix(Gfx *gdl)
{
	LINK_FALLBACK();
	return gdl;
}

/* Weak: the stage loop's world drawing switch replaces it; without the stage loop the world is always drawn. */
QV_WEAK s32 getVar80084040(void)
{
	return 1;
}
