/*
 * The sky and water of each view.
 *
 * Every view of an ordinary stage starts with a fill in the sky colour. With
 * clouds, the four screen corners (4 pixels outside the camera's rectangle)
 * are turned into view rays: a climbing ray meets the cloud plane above the
 * camera, a falling one the water plane below it. Where two neighbouring
 * corners disagree the horizon crosses that screen edge, and its point there
 * is found too. The corners' in-sky flags make a case index 0..15 that picks
 * the cloud and water polygons (up to five points, drawn as a fan). Vertex
 * colours blend from the cloud or water colour overhead to the sky colour at
 * the horizon. Without water the lower polygon's screen box is filled in the
 * sky colour instead.
 *
 * Environments may come from mods: every float written into an integer field
 * is clamped first (NaN to the lower bound), and a cloud or water type
 * outside the texture table selects no texture, with one warning per stage.
 *
 * [SECTION] state and ticking
 * [SECTION] rays, plane hits and colours
 * [SECTION] projection
 * [SECTION] drawing
 */
#include <math.h>
#include <string.h>

#include "game/camera.h"
#include "game/env.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/sky.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "sky_local.h"
#include "system.h"

extern "C" {

// Scroll offset shared by both layers: skyBuildLayer adds it to one texture axis for clouds and to
// both for water. skyReset leaves it alone, so the scroll carries over from stage to stage.
f32 g_SkyCloudOffset;
f32 g_SkyWindSpeed = 1.0f;
s32 g_SkyLightningActive;
// Scales by 30 to undo the 0.033333335 that skyBuildLayer puts on each position. The vertices are
// 16-bit, so a plane hit at x = 90000 is stored as 3000 and brought back to 90000 here. Change the
// two factors together.
Mtxf g_SkyMtx = {{
	{29.999998f, 0.0f, 0.0f, 0.0f},
	{0.0f, 29.999998f, 0.0f, 0.0f},
	{0.0f, 0.0f, 29.999998f, 0.0f},
	{0.0f, 0.0f, 0.0f, 1.0f},
}};

}

static s32 s_SkyWarnedTypeStage = -1;

// [SECTION] state and ticking

extern "C" void skyReset(s32 stagenum)
{
	(void)stagenum;
	g_SkyLightningActive = 0;
	g_SkyWindSpeed = 1.0f;
	// Cleared so that loading the same stage again can warn again.
	s_SkyWarnedTypeStage = -1;
}

extern "C" void skyTick(void)
{
	g_SkyCloudOffset += g_Vars.lvupdate60freal * g_SkyWindSpeed;

	// A single subtraction is enough while one tick adds less than 4096: 4096.5 becomes 0.5.
	if (g_SkyCloudOffset > 4096.0f) {
		g_SkyCloudOffset -= 4096.0f;
	}
}

s32 skyToInt(f32 value, s32 min, s32 max)
{
	// Written as a negated test because every comparison with NaN is false, which sends NaN to
	// min. Both range tests must come before the cast, since casting a float that does not fit is
	// undefined. Values in range lose their fraction towards zero.
	if (!(value >= (f32)min)) {
		return min;
	}
	if (value >= (f32)max) {
		return max;
	}
	return (s32)value;
}

// Unlike skyToInt, this lets NaN through, as both tests are then false. Results bound for an
// integer field still have to go through skyToInt.
extern "C" f32 skyClamp(f32 value, f32 min, f32 max)
{
	if (value < min) {
		return min;
	}
	if (value > max) {
		return max;
	}
	return value;
}

u32 skyPackFillColour(u8 r, u8 g, u8 b)
{
	// Packs 5 bits per channel plus a set lowest bit, then doubles the 16-bit pixel to fill the
	// 32-bit word. For 255, 128, 0 the pixel is 0xf800 | 0x0400 | 1 = 0xfc01, giving 0xfc01fc01.
	const u32 c = ((u32)(r >> 3) << 11) | ((u32)(g >> 3) << 6) | ((u32)(b >> 3) << 1) | 1;
	return c << 16 | c;
}

// Takes the address of the global table pointer, not its value, because that address is the key
// that finds the table's entry count in g_TexStageTables. The result is null if the table is not
// loaded, is not listed there, or the index is out of range.
textureconfig *skyTextureConfig(textureconfig **table, s32 index)
{
	if (!*table) {
		return nullptr;
	}
	for (const texstagetable &t : g_TexStageTables) {
		if (t.global == (void **)table) {
			return index >= 0 && (u32)index < t.count ? &(*table)[index] : nullptr;
		}
	}
	return nullptr;
}

static const Mtxf s_SkyIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

const Mtxf *skyMtxOrIdentity(const Mtxf *mtx)
{
	return mtx ? mtx : &s_SkyIdentity;
}

// [SECTION] rays, plane hits and colours

extern "C" void skyGetWorldPosFromScreenPos(f32 left, f32 top, coord *dst)
{
	const environment *env = envGetCurrent();
	// clouds_height acts as a vertical shift in screen pixels here. skyConvertVertex subtracts the
	// same amount, times 4 for quarter pixels, so the two must stay in step.
	const f32 pos2d[2] = {camGetScreenLeft() + left, camGetScreenTop() + top + env->clouds_height};

	cam0f0b4c3c(pos2d, dst, 100.0f);

	if (Mtxf *proj = camGetProjectionMtxF()) {
		mtx4RotateVecInPlace(proj, dst);
	}
}

/* The plane hit of a ray; sign is 1 for the cloud plane, -1 for the water plane. */
static s32 skyPlaneHit(coord *ray, coord *dstpos, f32 *dstfrac, f32 sign, f32 height)
{
	const f32 flat = sqrtf(ray->x * ray->x + ray->z * ray->z);
	// Twice the ray's slope towards the plane, so the fraction falls from 1 at the horizon to 0 at
	// a slope of 0.5 and stays 0 above that. A slope of 0.25 gives 0.5. The 0.0001 keeps a
	// vertical ray from dividing by zero.
	f32 climb = 2.0f * sign * ray->y / sqrtf(ray->x * ray->x + ray->z * ray->z + 0.0001f);

	if (climb > 1.0f) {
		climb = 1.0f;
	}
	*dstfrac = 1.0f - climb;

	f32 y = ray->y;
	// A level ray counts as a hit on whichever plane is asked for. Horizon points have y exactly 0
	// and need a hit on both planes, and the small value also avoids a division by zero below.
	if (y == 0.0f) {
		y = 0.01f * sign;
	}
	// A miss or a NaN leaves dstpos untouched, although dstfrac has already been written and can
	// exceed 1.
	if (sign * y < 0.0f || y != y) {
		return 0;
	}

	const coord *campos = &g_Vars.currentplayer->cam_pos;
	// Number of ray lengths needed to reach the plane: from camera height 100 to a plane at 5000
	// with y = 50, k is 98. Near the horizon k grows without bound, so the cap shortens it; the
	// point then stays on the ray but stops short of the plane's height.
	f32 k = (height - campos->y) / y;

	if (flat * k > SKY_HORIZONTAL_CAP) {
		k = SKY_HORIZONTAL_CAP / flat;
	}

	dstpos->x = campos->x + ray->x * k;
	dstpos->y = campos->y + y * k;
	dstpos->z = campos->z + ray->z * k;
	return 1;
}

extern "C" s32 skyIsScreenCornerInSky(coord *ray, coord *dstpos, f32 *dstfrac)
{
	// The field used as the cloud plane's world height is clouds_scale; the water plane's is
	// water_scale.
	return skyPlaneHit(ray, dstpos, dstfrac, 1.0f, envGetCurrent()->clouds_scale);
}

extern "C" s32 skyIsCornerInWater(coord *ray, coord *dstpos, f32 *dstfrac)
{
	return skyPlaneHit(ray, dstpos, dstfrac, -1.0f, envGetCurrent()->water_scale);
}

// Finds where the line between two corner rays crosses y = 0. With base y 30 and ref y -10, t is
// 30 / 40 = 0.75. The y values must differ; skyRender calls this only for corners that disagree
// about being in the sky.
extern "C" void skyCalculateEdgeVertex(coord *base, coord *ref, coord *out)
{
	const f32 t = base->y / (base->y - ref->y);
	out->x = base->x + (ref->x - base->x) * t;
	out->y = 0.0f;
	out->z = base->z + (ref->z - base->z) * t;
}

static u8 skyBlendChannel(f32 sky, f32 layer, f32 frac)
{
	// At frac 1 the result is the sky colour; towards 0 the layer is added, weakened where the sky
	// is already bright. Sky 102, layer 100 and frac 0.5 give 0.6 * 100 * 0.5 + 102 = 132.
	return (u8)skyToInt((1.0f - sky / 255.0f) * layer * (1.0f - frac) + sky, 0, 255);
}

extern "C" void skyChooseCloudVtxColour(skyvtx3d *vtx, f32 frac)
{
	const environment *env = envGetCurrent();

	// Lightning turns the cloud layer white right down to the horizon, ignoring frac; water
	// colours do not react to it.
	if (g_SkyLightningActive) {
		vtx->r = vtx->g = vtx->b = 255;
	} else {
		vtx->r = skyBlendChannel(env->sky_r, env->clouds_r, frac);
		vtx->g = skyBlendChannel(env->sky_g, env->clouds_g, frac);
		vtx->b = skyBlendChannel(env->sky_b, env->clouds_b, frac);
	}
	vtx->a = 255;
}

extern "C" void skyChooseWaterVtxColour(skyvtx3d *vtx, f32 frac)
{
	const environment *env = envGetCurrent();
	vtx->r = skyBlendChannel(env->sky_r, env->water_r, frac);
	vtx->g = skyBlendChannel(env->sky_g, env->water_g, frac);
	vtx->b = skyBlendChannel(env->sky_b, env->water_b, frac);
	vtx->a = 255;
}

// [SECTION] projection

extern "C" void skyConvertVertex(skyvtx3d *src, Mtxf *mtx, u16 k, f32 sscale, f32 tscale, skyvtx2d *dst)
{
	const coord in = {{{src->x, src->y, src->z}}};
	f32 out[4];

	for (s32 i = 0; i < 4; i++) {
		out[i] = in.x * mtx->m[0][i] + in.y * mtx->m[1][i] + in.z * mtx->m[2][i] + mtx->m[3][i];
		dst->pos[i] = out[i];
	}

	const f32 m = k / 65536.0f;
	f32 q = 32767.0f;

	if (out[3] != 0.0f) {
		// The factor m cancels out in the position sums below and survives only in recip. A point
		// behind the camera, or with a zero fourth component, takes the large fallback, which
		// tends to push it to the clamp limits.
		q = 1.0f / (out[3] * m);
		if (q < 0.0f) {
			q = 32767.0f;
		}
	}

	const f32 left = camGetScreenLeft();
	const f32 top = camGetScreenTop();
	const f32 width = camGetScreenWidth();
	const f32 height = camGetScreenHeight();

	// Screen positions are in quarter pixels. With left 0, width 320 and a projected x of 0.5,
	// this gives 640 + 320 = 960, which is pixel 240. The y line subtracts because screen y grows
	// downwards.
	dst->x = skyClamp(4.0f * left + 2.0f * width + out[0] * q * m * 2.0f * width, -4090.0f, 4090.0f);
	dst->y = skyClamp(4.0f * top + 2.0f * height - out[1] * q * m * 2.0f * height, -4090.0f, 4090.0f) -
		4.0f * envGetCurrent()->clouds_height;
	dst->z = skyClamp(511.0f * out[2] * q * m + 511.0f, 0.0f, 32767.0f);
	dst->recip = q;
	dst->s = sscale / 65536.0f * src->s;
	dst->t = tscale / 65536.0f * src->t;
	dst->r = src->r;
	dst->g = src->g;
	dst->b = src->b;
	dst->a = src->a;
}

// [SECTION] drawing

enum { SKY_TL, SKY_TR, SKY_BL, SKY_BR, SKY_L, SKY_R, SKY_T, SKY_B, SKY_NUM_POINTS };

/* The polygon points of each case index (TL·8 + TR·4 + BL·2 + BR, 1 = in the sky); -1 ends a row. */
static const s8 s_SkyWaterPoints[16][6] = {
	{SKY_TL, SKY_TR, SKY_BL, SKY_BR, -1},
	{SKY_BL, SKY_TL, SKY_TR, SKY_R, SKY_B, -1},
	{SKY_TL, SKY_TR, SKY_BR, SKY_B, SKY_L, -1},
	{SKY_TL, SKY_TR, SKY_L, SKY_R, -1},
	{SKY_BR, SKY_BL, SKY_TL, SKY_T, SKY_R, -1},
	{SKY_BL, SKY_TL, SKY_B, SKY_T, -1},
	{-1},
	{SKY_TL, SKY_T, SKY_L, -1},
	{SKY_TR, SKY_BR, SKY_BL, SKY_L, SKY_T, -1},
	{-1},
	{SKY_TR, SKY_BR, SKY_T, SKY_B, -1},
	{SKY_TR, SKY_R, SKY_T, -1},
	{SKY_BR, SKY_BL, SKY_R, SKY_L, -1},
	{SKY_BL, SKY_L, SKY_B, -1},
	{SKY_BR, SKY_B, SKY_R, -1},
	{-1},
};

// Row c here equals row 15 - c of the water table, since the clouds take the corners the water
// does not; edit both together. Three- and five-point rows run round the outline, but four-point
// rows list two facing sides in the same direction, and skyGeometryBlock's triangle indices depend
// on that.
static const s8 s_SkyCloudPoints[16][6] = {
	{-1},
	{SKY_BR, SKY_B, SKY_R, -1},
	{SKY_BL, SKY_L, SKY_B, -1},
	{SKY_BR, SKY_BL, SKY_R, SKY_L, -1},
	{SKY_TR, SKY_R, SKY_T, -1},
	{SKY_TR, SKY_BR, SKY_T, SKY_B, -1},
	{-1},
	{SKY_TR, SKY_BR, SKY_BL, SKY_L, SKY_T, -1},
	{SKY_TL, SKY_T, SKY_L, -1},
	{-1},
	{SKY_BL, SKY_TL, SKY_B, SKY_T, -1},
	{SKY_BR, SKY_BL, SKY_TL, SKY_T, SKY_R, -1},
	{SKY_TL, SKY_TR, SKY_L, SKY_R, -1},
	{SKY_TL, SKY_TR, SKY_BR, SKY_B, SKY_L, -1},
	{SKY_BL, SKY_TL, SKY_TR, SKY_R, SKY_B, -1},
	{SKY_TL, SKY_TR, SKY_BL, SKY_BR, -1},
};

// The points array needs room for five entries. A return of 0 means the layer covers nothing, and
// points is then left unwritten.
extern "C" s32 skyGetCasePoints(s32 caseindex, s32 water, s8 *points)
{
	const s8 *row = (water ? s_SkyWaterPoints : s_SkyCloudPoints)[caseindex & 15];
	s32 n = 0;

	while (n < 5 && row[n] >= 0) {
		points[n] = row[n];
		n++;
	}
	return n;
}

Gfx *skyCmd(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

Gfx *skyFillRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	// Coordinates are whole pixels in 10-bit fields, so they must lie in 0..1023 or they wrap.
	// Callers pass the last pixel inside the rectangle, hence the - 1 on widths and heights in
	// skyFillView.
	const u32 w0 = 0xf6000000u | (((u32)x2 & 0x3ff) << 14) | (((u32)y2 & 0x3ff) << 2);
	return skyCmd(gdl, w0, (((u32)x1 & 0x3ff) << 14) | (((u32)y1 & 0x3ff) << 2));
}

static Gfx *skyFillView(Gfx *gdl, u32 fillcolour)
{
	if (playerGetCount() == 1) {
		const s32 left = viGetViewLeft();
		const s32 top = viGetViewTop();
		gdl = skyCmd(gdl, 0xba001402u, 0x00300000u);
		gdl = skyCmd(gdl, 0xf7000000u, fillcolour);
		gdl = skyFillRect(gdl, left, top, left + viGetViewWidth() - 1, top + viGetViewHeight() - 1);
		return skyCmd(gdl, 0xe7000000u, 0);
	}

	// With several players the fill is limited to this player's own viewport, so it does not paint
	// over the other views.
	const player *p = g_Vars.currentplayer;
	gdl = skyCmd(gdl, 0xe7000000u, 0);
	gdl = skyCmd(gdl, 0xba001402u, 0x00300000u);
	gdl = skyCmd(gdl, 0xf7000000u, fillcolour);
	gdl = skyCmd(gdl, 0xb900031du, 0);
	gdl = skyFillRect(gdl, p->viewleft, p->viewtop, p->viewleft + p->viewwidth - 1, p->viewtop + p->viewheight - 1);
	return skyCmd(gdl, 0xe7000000u, 0);
}

/* One layer's points as sky vertices, from their plane hits and colour fractions. */
static void skyBuildLayer(const s8 *points, s32 n, const coord *hits, const f32 *fracs, s32 water, skyvtx3d *out)
{
	for (s32 i = 0; i < n; i++) {
		const coord &hit = hits[points[i]];
		out[i].x = hit.x * 0.033333335f;
		out[i].y = hit.y * 0.033333335f;
		out[i].z = hit.z * 0.033333335f;

		if (water) {
			out[i].s = skyClamp(hit.x * 0.1f + g_SkyCloudOffset, -32768.0f, 32767.0f);
			out[i].t = skyClamp(hit.z * 0.1f + g_SkyCloudOffset, -32768.0f, 32767.0f);
			skyChooseWaterVtxColour(&out[i], fracs[points[i]]);
		} else {
			out[i].s = skyClamp(hit.x * 0.1f, -32768.0f, 32767.0f);
			out[i].t = skyClamp(hit.z * 0.1f + g_SkyCloudOffset, -32768.0f, 32767.0f);
			skyChooseCloudVtxColour(&out[i], fracs[points[i]]);
		}
	}
}

static Gfx *skyGeometryBlock(Gfx *gdl, const skyvtx3d *pts, s32 n)
{
	Vtx *vtx = gfxAllocateVertices((u32)n);
	Col *cols = (Col *)gfxAllocateColours(n);
	Mtx *mtx = gfxAllocateMatrix();

	// All three buffers are checked before any command is written, so a failed allocation drops
	// the layer whole and never leaves half a block in the list.
	if (!vtx || !cols || !mtx) {
		return gdl;
	}

	Mtxf mf;
	mtx4MultMtx4(skyMtxOrIdentity(camGetWorldToScreenMtxf()), &g_SkyMtx, &mf);
	mtxF2L(&mf, mtx);

	gdl = skyCmd(gdl, 0x3affffffu, 0x100);
	gdl = skyCmd(gdl, 0x01060040u, (uintptr_t)mtx);
	// The command carries n - 1 and the byte size, 4 per colour and 12 per vertex. For n = 5 the
	// colour word is 0x07100014.
	gdl = skyCmd(gdl, 0x07000000u | (((u32)(n - 1) << 18) & 0xff0000) | (u32)(4 * n), (uintptr_t)cols);
	gdl = skyCmd(gdl, 0x04000000u | (((u32)(n - 1) << 20) & 0xff0000) | (u32)(12 * n), (uintptr_t)vtx);

	for (s32 i = 0; i < n; i++) {
		vtx[i].x = (s16)skyToInt(pts[i].x, -32768, 32767);
		vtx[i].y = (s16)skyToInt(pts[i].y, -32768, 32767);
		vtx[i].z = (s16)skyToInt(pts[i].z, -32768, 32767);
		vtx[i].flags = 0;
		// The colour index is a byte offset into cols, 4 bytes per entry, not an element number.
		vtx[i].colour = (u8)(4 * i);
		vtx[i].s = (s16)skyToInt(pts[i].s, -32768, 32767);
		vtx[i].t = (s16)skyToInt(pts[i].t, -32768, 32767);
		cols[i].r = pts[i].r;
		cols[i].g = pts[i].g;
		cols[i].b = pts[i].b;
		cols[i].a = pts[i].a;
	}

	// The case tables yield 3, 4 or 5 points, and callers skip 0, so the last branch means five.
	if (n == 3) {
		gdl = skyCmd(gdl, 0xb1000002u, 0x10);
	} else if (n == 4) {
		gdl = skyCmd(gdl, 0xb1000003u, 0x2310);
	} else {
		gdl = skyCmd(gdl, 0xb1000432u, 0x302010);
	}

	gdl = skyCmd(gdl, 0, 0);
	return skyCmd(gdl, 0x3afffeffu, 0);
}

/* The layer's texture, or none for a type outside the table (one warning per stage). */
static textureconfig *skyLayerTexture(s32 type)
{
	textureconfig *tc = skyTextureConfig(&g_TexSkyWaterConfigs, type);

	// Clouds and water share this one flag, so only the first bad type of a stage is logged. A
	// table that is not loaded gives no warning.
	if (!tc && g_TexSkyWaterConfigs && s_SkyWarnedTypeStage != g_Vars.stagenum) {
		s_SkyWarnedTypeStage = g_Vars.stagenum;
		sysLogPrintf(LOG_WARNING, "SKY: cloud or water type %d has no texture", type);
	}
	return tc;
}

extern "C" Gfx *skyRender(Gfx *gdl)
{
	const environment *env = envGetCurrent();
	const player *p = g_Vars.currentplayer;

	// The helpers below use the environment and the current player without testing them, so this
	// check has to come first.
	if (!env || !p) {
		return gdl;
	}

	const u32 skyfill = skyPackFillColour(env->sky_r, env->sky_g, env->sky_b);

	if (!env->clouds_enabled || p->visionmode == 1) {
		return skyFillView(gdl, p->visionmode == 1 ? skyPackFillColour(0, 0, 0) : skyfill);
	}

	// Only sets the fill colour; the box fill for a stage without water relies on it.
	gdl = skyCmd(gdl, 0xf7000000u, skyfill);

	const f32 width = camGetScreenWidth();
	const f32 height = camGetScreenHeight();
	coord rays[SKY_NUM_POINTS];
	coord cloudhits[SKY_NUM_POINTS] = {};
	coord waterhits[SKY_NUM_POINTS] = {};
	f32 cloudfracs[SKY_NUM_POINTS] = {};
	f32 waterfracs[SKY_NUM_POINTS] = {};
	s32 insky[4];

	skyGetWorldPosFromScreenPos(-4.0f, -4.0f, &rays[SKY_TL]);
	skyGetWorldPosFromScreenPos(width + 4.0f, -4.0f, &rays[SKY_TR]);
	skyGetWorldPosFromScreenPos(-4.0f, height + 4.0f, &rays[SKY_BL]);
	skyGetWorldPosFromScreenPos(width + 4.0f, height + 4.0f, &rays[SKY_BR]);

	for (s32 i = 0; i < 4; i++) {
		// The loop index doubles as SKY_TL to SKY_BR, so the corners must stay first in the enum.
		// The cloud test alone decides insky; the water test's return value is not needed.
		insky[i] = skyIsScreenCornerInSky(&rays[i], &cloudhits[i], &cloudfracs[i]);
		skyIsCornerInWater(&rays[i], &waterhits[i], &waterfracs[i]);
	}

	static const s8 edges[4][3] = {
		{SKY_L, SKY_TL, SKY_BL},
		{SKY_R, SKY_TR, SKY_BR},
		{SKY_T, SKY_TL, SKY_TR},
		{SKY_B, SKY_BL, SKY_BR},
	};

	for (const auto &e : edges) {
		// Edge points are worked out only where the horizon crosses that edge. The others keep
		// zeroed hits, and no table row for such a case names them.
		if (insky[e[1]] != insky[e[2]]) {
			skyCalculateEdgeVertex(&rays[e[1]], &rays[e[2]], &rays[e[0]]);
			skyIsScreenCornerInSky(&rays[e[0]], &cloudhits[e[0]], &cloudfracs[e[0]]);
			skyIsCornerInWater(&rays[e[0]], &waterhits[e[0]], &waterfracs[e[0]]);
		}
	}

	// With only the two top corners in the sky this is 8 + 4 = 12: clouds take TL, TR, L, R and
	// water takes BR, BL, R, L.
	const s32 caseindex = insky[SKY_TL] * 8 + insky[SKY_TR] * 4 + insky[SKY_BL] * 2 + insky[SKY_BR];

	// Only diagonally opposite corners are in the sky, which a single straight horizon cannot
	// produce; both tables have empty rows for these cases.
	if (caseindex == 6 || caseindex == 9) {
		return gdl;
	}

	s8 points[5];
	skyvtx3d layer[5];
	s32 n = skyGetCasePoints(caseindex, 1, points);

	if (n > 0) {
		skyBuildLayer(points, n, waterhits, waterfracs, 1, layer);

		Mtxf tmp;
		Mtxf full;
		mtx4MultMtx4(skyMtxOrIdentity(camGetMtxF1754()), skyMtxOrIdentity(camGetWorldToScreenMtxf()), &tmp);
		mtx4MultMtx4(&tmp, &g_SkyMtx, &full);

		const f32 left = camGetScreenLeft();
		const f32 top = camGetScreenTop();
		const f32 xmin = left * 4.0f;
		const f32 xmax = (left + width) * 4.0f - 1.0f;
		const f32 ymin = top * 4.0f;
		const f32 ymax = (top + height) * 4.0f - 1.0f;
		// The box starts inside out so that the vertices can pull each side into place.
		f32 boxminx = 1279.0f;
		f32 boxminy = 959.0f;
		f32 boxmaxx = 0.0f;
		f32 boxmaxy = 0.0f;

		for (s32 i = 0; i < n; i++) {
			skyvtx2d v;
			skyConvertVertex(&layer[i], &full, 130, 65535.0f, 65535.0f, &v);
			v.x = skyClamp(v.x, xmin, xmax);
			v.y = skyClamp(v.y, ymin, ymax);

			// Raises points inside the view by one pixel, so the box overlaps the horizon row: 480
			// becomes 476, row 120 becomes 119. Points at the top or bottom edge stay put, so the
			// box still reaches the edge.
			if (v.y > ymin + 4.0f && v.y < ymax - 4.0f) {
				v.y -= 4.0f;
			}

			boxminx = v.x < boxminx ? v.x : boxminx;
			boxminy = v.y < boxminy ? v.y : boxminy;
			boxmaxx = v.x > boxmaxx ? v.x : boxmaxx;
			boxmaxy = v.y > boxmaxy ? v.y : boxmaxy;
		}

		if (env->water_enabled) {
			gdl = skyCmd(gdl, 0xe7000000u, 0);
			texSelect(&gdl, skyLayerTexture(env->water_type), 1, 0, 2, 1, nullptr);
			gdl = skyCmd(gdl, 0xb900031du, 0x0f0a4000u);
			gdl = skyGeometryBlock(gdl, layer, n);
		} else {
			gdl = skyCmd(gdl, 0xe7000000u, 0);
			gdl = skyCmd(gdl, 0xba001402u, 0x00300000u);
			gdl = skyCmd(gdl, 0xb900031du, 0);
			gdl = skyCmd(gdl, 0xba001301u, 0);
			// Clamping to 4095 before dividing by 4 keeps each coordinate within 1023, the most
			// skyFillRect's fields can hold.
			gdl = skyFillRect(gdl, skyToInt(boxminx, 0, 4095) / 4, skyToInt(boxminy, 0, 4095) / 4,
				skyToInt(boxmaxx, 0, 4095) / 4, skyToInt(boxmaxy, 0, 4095) / 4);
			gdl = skyCmd(gdl, 0xe7000000u, 0);
			// Puts back the setting cleared before the fill, ahead of the cloud layer drawn next.
			gdl = skyCmd(gdl, 0xba001301u, 0x00080000u);
		}
	}

	// points and layer can be reused because skyGeometryBlock has already copied the water
	// vertices into its own buffers.
	n = skyGetCasePoints(caseindex, 0, points);

	if (n > 0) {
		skyBuildLayer(points, n, cloudhits, cloudfracs, 0, layer);
		gdl = skyCmd(gdl, 0xe7000000u, 0);
		texSelect(&gdl, skyLayerTexture(env->clouds_type), 1, 0, 2, 1, nullptr);
		gdl = skyCmd(gdl, 0xb900031du, 0x0f0a4000u);
		gdl = skyCmd(gdl, 0xfb000000u, (u32)env->sky_r << 24 | (u32)env->sky_g << 16 | (u32)env->sky_b << 8 | 0xff);
		gdl = skyCmd(gdl, 0xfc40fe81u, 0x55fef97cu);
		gdl = skyGeometryBlock(gdl, layer, n);
	}

	return gdl;
}
