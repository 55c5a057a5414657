/*
 * Suns, lens flares, teleport flares and overexposure.
 *
 * Each view draws the environment's suns (at most three) as glow sprites and
 * plants eight visibility probes around every sun inside the view into this
 * frame's artifact list. The z-buffer answers those probes later, so the
 * flare of a sun reads back an earlier frame's list (the front list): each
 * visible probe counts 1/8 of the flare's intensity. A sun's flare timer
 * counts its time in view in 240ths; the orbs fade in over its first 30 and
 * out to half after 90.
 *
 * Every dazzling source adds to the current player's overexposure as the
 * root of the sum of squares (capped at 204). Once per view the wash shows
 * the values moved toward the previous view's by at most 8 a channel, then
 * hands them over and clears them for the next frame's sources.
 *
 * [SECTION] suns and probes
 * [SECTION] flares
 * [SECTION] overexposure
 */
#include <math.h>

#include "game/bgrender.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/eyespy.h"
#include "game/menu.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/quaternion.h"
#include "game/sky.h"
#include "game/tex.h"
#include "game/text.h"
#include "game/zbuf.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "sky_local.h"
#include "system.h"
#include "video.h"

extern "C" {

// Drawing runs in passes that meet only through shared state, so their order within a view
// matters. skyRenderSuns projects each sun and leaves its position, screen point, edge fade and
// timer in the arrays below, indexed by sun. skyRenderArtifacts projects no sun itself and reads
// those entries back, so it has to follow for the same view. Each flare it draws may add to the
// player's overexposure, which skyRenderOverexposure then shows and clears. Teleport flares share
// the flare drawing but use neither the arrays nor the probes.
coord g_SunPositions[SKY_MAX_SUNS];
f32 g_SunScreenXPositions[4];
f32 g_SunScreenYPositions[4];
f32 g_SunAlphaFracs[4];
s32 g_SunFlareTimers240[4];
coord g_TeleportToPos;
coord g_TeleportToLook;
coord g_TeleportToUp;

}

// Remembers only the last stage warned about; -1 stands for none yet.
static s32 s_SkyWarnedSunsStage = -1;

/* This frame's artifact list, and the earlier frame's one the z-buffer has answered. */
static artifact *skyWriteArtifacts(void)
{
	// Both indices pick from the same ring of three lists, so the two functions return the same
	// list whenever the indices agree modulo 3.
	return g_Artifacts[g_ArtifactsWriteIndex % 3];
}

static artifact *skyFrontArtifacts(void)
{
	return g_Artifacts[g_ArtifactsFrontIndex % 3];
}

/* The environment's suns that are drawn: the first three (one warning per stage for more). */
static s32 skyNumSuns(const environment *env)
{
	// A missing environment or sun table counts as no suns, so callers need only test the count
	// before they index env->suns.
	if (!env || !env->suns) {
		return 0;
	}
	if (env->numsuns > SKY_MAX_SUNS) {
		if (s_SkyWarnedSunsStage != g_Vars.stagenum) {
			s_SkyWarnedSunsStage = g_Vars.stagenum;
			sysLogPrintf(LOG_WARNING, "SKY: %d suns, drawing the first %d", env->numsuns, SKY_MAX_SUNS);
		}
		return SKY_MAX_SUNS;
	}
	return env->numsuns;
}

static f32 skyAspectCorrection(void)
{
	// Corrects sprite widths only. An aspect of 1.4545455 leaves them alone, while 1.7777778 gives
	// about 0.82, so a sprite keeps its shape on a wider picture. An aspect of zero or less gives
	// 1.
	const f32 aspect = videoGetAspect();
	return aspect > 0.0f ? 1.4545455f / aspect : 1.0f;
}

static f32 skyFovY(void)
{
	// Callers divide 60 by this, so it must be positive. A field of view of 60 leaves sizes as
	// they are and 30 doubles them.
	const f32 fovy = viGetFovY();
	return fovy > 0.0f ? fovy : 60.0f;
}

static void skyProject(coord *pos)
{
	// The order of the two transforms matters. Afterwards x and y still have to be divided by z,
	// so callers first check that z is above 1.
	mtx4TransformVecInPlace(skyMtxOrIdentity(camGetWorldToScreenMtxf()), pos);
	mtx4TransformVecInPlace(skyMtxOrIdentity(camGetMtxF1754()), pos);
}

/* The sprite modes the glow and the flare share, from the cycle type to the bilinear filter. */
static Gfx *skySpriteModes(Gfx *gdl, u32 colourdither, u32 combine0, u32 combine1)
{
	gdl = skyCmd(gdl, 0xba001402u, 0);
	gdl = skyCmd(gdl, 0xba000602u, colourdither);
	// Only callers passing 0x40 get this extra command, which is why skyRenderFlare sends
	// 0xba000402 again at its end and skyRenderSuns does not.
	if (colourdither == 0x40) {
		gdl = skyCmd(gdl, 0xba000402u, 0);
	}
	gdl = skyCmd(gdl, 0xb900031du, 0x005041c8u);
	gdl = skyCmd(gdl, 0xba001301u, 0);
	gdl = skyCmd(gdl, 0xb9000002u, 0);
	gdl = skyCmd(gdl, 0xba001001u, 0);
	gdl = skyCmd(gdl, 0xba000903u, 0xc00);
	gdl = skyCmd(gdl, 0xba000e02u, 0);
	gdl = skyCmd(gdl, 0xba000c02u, 0x2000);
	return skyCmd(gdl, combine0, combine1);
}

static u32 skyAlphaByte(f32 value)
{
	// The clamp keeps the value within the low byte of a colour word; anything larger would spill
	// into blue.
	return (u32)skyToInt(value, 0, 255);
}

// [SECTION] suns and probes

extern "C" f32 skyGetArtifactGroupIntensityFrac(artifact *artifacts)
{
	// Five visible probes give 0.625 and all eight exactly 1, since 0.125 has no rounding error. A
	// null list gives 0, so callers can pass one on.
	f32 frac = 0.0f;

	if (!artifacts) {
		return frac;
	}
	for (s32 i = 0; i < 8; i++) {
		if (artifacts[i].type == 1 && artifacts[i].visiblelos == 0xfffc) {
			frac += 0.125f;
		}
	}
	return frac;
}

extern "C" void skyCreateSunArtifact(artifact *probe, s32 x, s32 y)
{
	artifact *list = skyWriteArtifacts();
	// The probe's place in this frame's list tells which sun it belongs to: entry 13 is sun 13 / 8
	// = 1. A pointer outside the first SKY_MAX_SUNS * 8 entries is refused.
	const s32 index = list ? (s32)(probe - list) : -1;

	if (index < 0 || index >= SKY_MAX_SUNS * 8 || !g_ZbufPtr1) {
		return;
	}

	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();

	// Probes lie up to 7 pixels from the sun's centre, so near the view's edge some are dropped
	// here and the sun can no longer reach full intensity.
	if (x < left || x >= left + viGetViewWidth() || y < top || y >= top + viGetViewHeight()) {
		return;
	}

	// The probe's depth entry; a pixel past the buffer's end makes no probe.
	const s64 offset = (s64)x + (s64)y * (s64)camGetScreenWidth();

	// A view may start at a negative coordinate, so passing the view test does not rule out a
	// negative x or y.
	if (x < 0 || y < 0 || offset >= (s64)g_ZbufWidth * (s64)g_ZbufHeight) {
		return;
	}

	coord zero = {{{0, 0, 0}}};
	// skyRenderSuns has already projected this entry, so the test receives the projected position
	// and not the one from the environment.
	probe->visiblelos = artifactTestLos(&g_SunPositions[index / 8], &zero, x, y) ? 0xfffc : 0;
	probe->zbufptr = g_ZbufPtr1 + offset;
	probe->screenx = (u16)x;
	probe->screeny = (u16)y;
	// This is the type that skyGetArtifactGroupIntensityFrac counts; an entry without it adds
	// nothing, whatever its other fields hold.
	probe->type = 1;
}

// Each x and each y occurs once, so a horizontal or vertical edge sliding over the sun covers the
// probes one by one and the flare dims in steps of 1/8.
static const s8 s_SunProbeOffsets[8][2] = {
	{-7, 1}, {-5, -3}, {-3, 5}, {-1, -7}, {1, 7}, {3, -5}, {5, 3}, {7, -1},
};

/* The edge fade of a sun centred inside the view: 0 at the edge, 1 from 16 pixels in. */
static f32 skySunEdgeFade(s32 xi, s32 yi, s32 left, s32 top, s32 width, s32 height)
{
	// The nearest edge wins. The starting 1000 stands when no edge is within 15 pixels and is
	// clamped to 1 below. A sun 9 pixels from the left edge gives (9 - 1) / 15 = 0.53; distances
	// of 0 and 1 both give 0.
	s32 d = 1000;

	if (xi < left + 15 && xi - left < d) {
		d = xi - left;
	}
	if (yi < top + 15 && yi - top < d) {
		d = yi - top;
	}
	if (xi > left + width - 16 && left + width - 1 - xi < d) {
		d = left + width - 1 - xi;
	}
	if (yi > top + height - 16 && top + height - 1 - yi < d) {
		d = top + height - 1 - yi;
	}

	const f32 frac = (d > 1 ? d - 1 : 0) * 0.06666667f;
	return frac > 1.0f ? 1.0f : frac;
}

extern "C" Gfx *skyRenderSuns(Gfx *gdl, s32 xray)
{
	const environment *env = envGetCurrent();
	player *p = g_Vars.currentplayer;
	const s32 numsuns = skyNumSuns(env);

	if (numsuns == 0 || !g_ZbufPtr1 || g_Vars.mplayerisrunning || !p) {
		return gdl;
	}

	const f32 sizefactor = g_ViRes == 1 ? 2.0f : 1.0f;
	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();
	const s32 width = viGetViewWidth();
	const s32 height = viGetViewHeight();
	artifact *write = skyWriteArtifacts();
	artifact *front = skyFrontArtifacts();

	for (s32 i = 0; i < numsuns; i++) {
		const sun *s = &env->suns[i];
		coord *pos = &g_SunPositions[i];
		pos->x = s->pos[0];
		pos->y = s->pos[1];
		pos->z = s->pos[2];

		// With xray set only the environment's position is stored: nothing is projected, probed or
		// drawn, and the timer keeps its value.
		if (xray) {
			continue;
		}

		skyProject(pos);

		// Written as a negated test so that NaN is skipped too. It also keeps the divisions below
		// away from zero.
		if (!(pos->z > 1.0f)) {
			continue;
		}

		// Maps -1 to 1 onto the view. With a width of 320 and left at 0, a quotient of 0.5 lands
		// at 1.5 * 0.5 * 320 = 240. The y quotient is negated because screen y grows downward.
		const f32 x = (pos->x / pos->z + 1.0f) * 0.5f * width + left;
		const f32 y = (-pos->y / pos->z + 1.0f) * 0.5f * height + top;
		g_SunScreenXPositions[i] = x;
		g_SunScreenYPositions[i] = y;
		const f32 radius = 60.0f / skyFovY() * s->texture_size;

		// The view is widened by the radius so that a glow slides off the edge instead of
		// vanishing when its centre leaves. Past that margin the timer restarts.
		if (!(x >= left - radius && x <= left + width + radius && y >= top - radius && y <= top + height + radius)) {
			g_SunFlareTimers240[i] = 0;
			continue;
		}

		// Only a sun whose centre is in the view gets probes and a new edge fade; one in the
		// margin draws its glow with the fade stored last.
		const bool inside = x >= left && x < left + width && y >= top && y < top + height;

		if (inside) {
			const s32 xi = (s32)x;
			const s32 yi = (s32)y;
			g_SunAlphaFracs[i] = skySunEdgeFade(xi, yi, left, top, width, height);

			if (write) {
				// The perimeter is off only while the probes are tested. The matching call after
				// the loop restores the player's own setting, so no exit may be added between the
				// two.
				playerSetPerimEnabled(p->prop, 0);
				for (s32 j = 0; j < 8; j++) {
					skyCreateSunArtifact(&write[i * 8 + j], xi + s_SunProbeOffsets[j][0], yi + s_SunProbeOffsets[j][1]);
				}
				playerSetPerimEnabled(p->prop, p->varekperimenabled);
			}
		}

		g_SunFlareTimers240[i] += g_Vars.lvupdate240;

		textureconfig *glow = skyTextureConfig(&g_TexLightGlareConfigs, 5);
		texSelect(&gdl, glow, 4, 0, 2, 1, nullptr);
		gdl = skySpriteModes(gdl, 0xc0, 0xfc50d2a1u, 0xffa7ffffu);
		gdl = skyCmd(gdl, 0xfb000000u,
			(u32)s->red << 24 | (u32)s->green << 16 | (u32)s->blue << 8 | skyAlphaByte(255.0f * g_SunAlphaFracs[i]));

		if (glow) {
			f32 spos[2] = {x, y};
			f32 ssize[2] = {sizefactor * radius * 0.5f * skyAspectCorrection(), radius * 0.5f};
			func0f0b2150(&gdl, spos, ssize, glow->width, glow->height, 0, 1, 1, 1, 0, 1);
		}

		gdl = skyCmd(gdl, 0xe7000000u, 0);
		gdl = skyCmd(gdl, 0xba000602u, 0x40);
		gdl = skyCmd(gdl, 0xba001301u, 0x00080000u);
		gdl = skyCmd(gdl, 0xba001001u, 0x00010000u);

		const f32 intensity = skyGetArtifactGroupIntensityFrac(front ? &front[i * 8] : nullptr);

		if (inside && intensity > 0.0f) {
			g_SunFlareTimers240[i] += g_Vars.lvupdate240;
		} else {
			// A sun that is covered or has its centre outside the view starts over, so its orbs
			// fade in again when it returns.
			g_SunFlareTimers240[i] = 0;
		}
	}

	return gdl;
}

// [SECTION] flares

typedef struct skyorb {
	f32 size;
	// Percentage of the way from the sun to the view's centre: 0 is on the sun, 100 on the centre,
	// and 200 mirrored beyond it. With the sun at x 200 and the centre at 160, 60 gives 176 and
	// 225 gives 110.
	f32 distance;
	u32 colour;
} skyorb;

static const skyorb s_SkyOrbs[6] = {
	{16, 60, 0xff99ffffu},
	{32, 80, 0x9999ffffu},
	{12, 225, 0x99ffffffu},
	{32, 275, 0x99ff99ffu},
	{24, 470, 0xffff99ffu},
	{64, 570, 0xff9999ffu},
};

extern "C" void skySetOverexposure(s32 r, s32 g, s32 b)
{
	player *p = g_Vars.currentplayer;

	if (!p) {
		return;
	}

	s32 *channels[3] = {&p->overexposurered, &p->overexposuregreen, &p->overexposureblue};
	const s32 add[3] = {r, g, b};

	for (s32 i = 0; i < 3; i++) {
		// Squaring is done in f64 so that it cannot overflow an s32. Adding 100 to 100 gives 141;
		// adding 150 to 150 would give 212 and stops at 204.
		const f64 old = *channels[i];
		const s32 sum = skyToInt((f32)sqrt(old * old + (f64)add[i] * add[i]), 0, 204);
		*channels[i] = sum;
	}
}

/* The orbs' fade from the flare timer: in over 30 240ths, full to 90, then out to half by 270. */
static f32 skyOrbFade(s32 timer)
{
	if (timer < 30) {
		return timer / 30.0f;
	}
	if (timer < 90) {
		return 1.0f;
	}

	// At 180 this is 90 / 180 * 0.5 = 0.25, so the fade is 0.75. From 270 on the clamp holds it at
	// 0.5.
	f32 f = (180.0f - (timer - 90)) / 180.0f * 0.5f;
	return (f > 0.0f ? f : 0.0f) + 0.5f;
}

extern "C" Gfx *skyRenderFlare(Gfx *gdl, f32 x, f32 y, f32 intensityfrac, f32 size, s32 flaretimer240, f32 alphafrac)
{
	const f32 sizefactor = g_ViRes == 1 ? 2.0f : 1.0f;
	const f32 aspectfix = skyAspectCorrection();

	textureconfig *glare = skyTextureConfig(&g_TexLightGlareConfigs, 6);
	texSelect(&gdl, glare, 4, 0, 2, 1, nullptr);
	gdl = skySpriteModes(gdl, 0x40, 0xfcff9bffu, 0xff36ff7fu);
	gdl = skyCmd(gdl, 0xfb000000u, 0xffffff00u | skyAlphaByte(alphafrac * intensityfrac * 255.0f));

	// Intensity moves the glare between half and full size: a size of 200 at intensity 0.25 and a
	// field of view of 60 gives 125 pixels.
	const f32 radius = (f32)skyToInt(60.0f / skyFovY() * ((intensityfrac * 0.5f + 0.5f) * size), -32768, 32767);

	if (glare) {
		f32 pos[2] = {x, y};
		f32 half[2] = {radius * 0.5f * sizefactor * aspectfix, radius * 0.5f};
		func0f0b2150(&gdl, pos, half, glare->width, glare->height, 0, 1, 1, 1, 0, 1);
	}

	textureconfig *orb = skyTextureConfig(&g_TexLightGlareConfigs, 1);
	texSelect(&gdl, orb, 4, 0, 2, 1, nullptr);
	gdl = skySpriteModes(gdl, 0x40, 0xfcff9bffu, 0xff36ff7fu);

	const f32 fade = skyOrbFade(flaretimer240);
	const f32 halfw = viGetViewWidth() * 0.5f;
	const f32 halfh = viGetViewHeight() * 0.5f;

	for (const skyorb &o : s_SkyOrbs) {
		// The orbs follow the timer and the edge fade but not the intensity, so a partly covered
		// sun dims its glare and not its orbs.
		const u32 alpha = skyAlphaByte(fade * alphafrac * (f32)(o.colour & 0xff));
		gdl = skyCmd(gdl, 0xfb000000u, (o.colour & 0xffffff00u) | alpha);

		if (orb) {
			f32 pos[2] = {x - (x - halfw) * o.distance / 100.0f, y - (y - halfh) * o.distance / 100.0f};
			f32 half[2] = {o.size * 0.5f * sizefactor * aspectfix, o.size * 0.5f};
			func0f0b2150(&gdl, pos, half, orb->width, orb->height, 0, 0, 0, 0, 0, 1);
		}
	}

	// The flare must have lasted longer than one update before it dazzles. With a full edge fade
	// it adds 153 at the view's centre, falling to 25 from 40 pixels out.
	if (flaretimer240 > g_Vars.lvupdate240) {
		const f32 dx = x - halfw;
		const f32 dy = y - halfh;
		const f32 d = sqrtf(dx * dx + dy * dy);
		const f32 near = (40.0f - d) * 0.0125f;
		const f32 f = (near > 0.0f ? near : 0.0f) + 0.1f;
		const s32 v = skyToInt(alphafrac * f * 255.0f, 0, 255);
		skySetOverexposure(v, v, v);
	}

	gdl = skyCmd(gdl, 0xba000602u, 0x40);
	gdl = skyCmd(gdl, 0xba000402u, 0xc0);
	gdl = skyCmd(gdl, 0xba001301u, 0x00080000u);
	return skyCmd(gdl, 0xba001001u, 0x00010000u);
}

extern "C" Gfx *skyRenderTeleportFlare(Gfx *gdl, f32 x, f32 y, f32 z, f32 size, f32 intensityfrac)
{
	coord pos = {{{x, y, z}}};
	skyProject(&pos);

	if (!(pos.z > 1.0f)) {
		return gdl;
	}

	const f32 left = viGetViewLeft();
	const f32 top = viGetViewTop();
	const f32 width = viGetViewWidth();
	const f32 height = viGetViewHeight();
	const f32 sx = (pos.x / pos.z + 1.0f) * 0.5f * width + left;
	const f32 sy = (-pos.y / pos.z + 1.0f) * 0.5f * height + top;

	if (!(sx >= left && sx < left + width && sy >= top && sy < top + height)) {
		return gdl;
	}

	// A timer of 90 sits where the orb fade is exactly 1, so a teleport flare neither fades in nor
	// decays.
	return skyRenderFlare(gdl, sx, sy, intensityfrac, size, 90, 1.0f);
}

extern "C" Gfx *skyRenderTeleportFlares(Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;

	if (!p) {
		return gdl;
	}

	// The two states join at 0.33: state 1 reaches it at a time of 24, and state 2 runs from it at
	// 0 to 0.99 at 48.
	const f32 progress = p->teleportstate == 1 ? p->teleporttime / 24.0f * 0.33f
	                                           : p->teleporttime / 48.0f * 0.66f + 0.33f;
	const f32 intensity = 6.0f * progress < 1.0f ? 6.0f * progress : 1.0f;
	const f32 sizefrac = 1.7f * progress < 1.0f ? 1.7f * progress : 1.0f;

	pad pad;
	padUnpack(p->teleportpad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP, &pad);
	g_TeleportToPos = pad.pos;
	g_TeleportToLook = pad.look;
	g_TeleportToUp = pad.up;

	// The cosine eases the ring outward from 0 to 100 units, with 50 at the halfway point. It is
	// fully open once progress reaches about 0.77.
	const f32 spreadprogress = 1.3f * progress < 1.0f ? 1.3f * progress : 1.0f;
	const f32 spread = (0.5f - cosf(spreadprogress * M_PI) * 0.5f) * 100.0f;

	for (s32 i = 0; i < 5; i++) {
		coord offset = {{{g_TeleportToLook.x * spread, g_TeleportToLook.y * spread, g_TeleportToLook.z * spread}}};
		// The step is a fifth of a turn, and the second term turns all five flares together as the
		// interval fraction runs from 0 to 1.
		const f32 angle = i * 1.2564371f + 6.282185f * g_20SecIntervalFrac;
		const f32 sine = sinf(angle);
		// The quaternion holds the cosine and sine of the whole angle, so it rotates by twice that
		// angle. The steps become 144 degrees, which still visit five evenly spaced directions
		// about the up vector.
		const f32 quat[4] = {cosf(angle), sine * g_TeleportToUp.x, sine * g_TeleportToUp.y, sine * g_TeleportToUp.z};
		Mtxf rot;
		quaternionToMtx(quat, &rot);
		mtx4RotateVecInPlace(&rot, &offset);
		gdl = skyRenderTeleportFlare(gdl, g_TeleportToPos.x + offset.x, g_TeleportToPos.y + offset.y,
			g_TeleportToPos.z + offset.z, sizefrac * 200.0f, intensity);
	}

	return gdl;
}

extern "C" Gfx *skyRenderArtifacts(Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;

	// Comes before the sun checks so that teleport flares also appear where the environment has no
	// suns.
	if (p && (p->teleportstate == 1 || p->teleportstate == 2)) {
		gdl = skyRenderTeleportFlares(gdl);
	}

	const environment *env = envGetCurrent();
	const s32 numsuns = skyNumSuns(env);

	if (numsuns == 0 || !g_ZbufPtr1 || g_Vars.mplayerisrunning) {
		return gdl;
	}

	artifact *front = skyFrontArtifacts();

	for (s32 i = 0; i < numsuns; i++) {
		const sun *s = &env->suns[i];

		if (!s->lens_flare || !(g_SunPositions[i].z > 1.0f)) {
			continue;
		}

		const f32 intensity = skyGetArtifactGroupIntensityFrac(front ? &front[i * 8] : nullptr);

		if (intensity > 0.0f) {
			gdl = skyRenderFlare(gdl, g_SunScreenXPositions[i], g_SunScreenYPositions[i], intensity, s->orb_size,
				g_SunFlareTimers240[i], g_SunAlphaFracs[i]);
		}
	}

	return gdl;
}

// [SECTION] overexposure

extern "C" s32 skyCalculateOverexposureComponent(s32 old, s32 new_)
{
	// From 0 toward 204 the wash climbs 8 a view and needs 26 views; from 100 toward 0 it goes to
	// 92 first.
	if (new_ < old - 8) {
		return old - 8;
	}
	if (new_ > old + 8) {
		return old + 8;
	}
	return new_;
}

static bool skyDeviceInUse(const player *p, u32 bit)
{
	const bool eyespy = p->eyespy && p->eyespy->active;
	return (p->devicesactive & bit) && !(p->devicesinhibit & bit) && !eyespy;
}

extern "C" Gfx *skyRenderOverexposure(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;

	if (!p) {
		return gdl;
	}

	p->overexposurered = skyCalculateOverexposureComponent(p->prevoverexposurered, p->overexposurered);
	p->overexposuregreen = skyCalculateOverexposureComponent(p->prevoverexposuregreen, p->overexposuregreen);
	p->overexposureblue = skyCalculateOverexposureComponent(p->prevoverexposureblue, p->overexposureblue);

	s32 m = p->overexposurered;
	m = p->overexposuregreen > m ? p->overexposuregreen : m;
	m = p->overexposureblue > m ? p->overexposureblue : m;

	const bool cutscene = g_Vars.tickmode == TICKMODE_CUTSCENE;
	const bool eyespy = p->eyespy && p->eyespy->active;

	// Cutscenes and the eyespy skip only the drawing; the values are still stepped and handed over
	// below. The test on m also guards the divisions by it.
	if (!cutscene && !eyespy && m > 0) {
		gdl = skyCmd(gdl, 0xba001301u, 0);
		gdl = skyCmd(gdl, 0xba000602u, 0xc0);
		gdl = skyCmd(gdl, 0xb900031du, 0x00504340u);
		gdl = skyCmd(gdl, 0xfcffffffu, 0xfffdf6fbu);

		// The colour is scaled until its strongest channel is 255, and strength goes into alpha as
		// the average. Values of 100, 50 and 0 give the colour 255, 127, 0 with alpha 50.
		f32 r = p->overexposurered * 255.0f / m;
		f32 g = p->overexposuregreen * 255.0f / m;
		f32 b = p->overexposureblue * 255.0f / m;

		// The first tint wins when both devices are on. A dead player skips it but can still get
		// the second.
		if (!p->isdead && skyDeviceInUse(p, 0x1)) {
			r *= 0.5f;
			g *= 0.75f;
			b *= 0.5f;
		} else if (skyDeviceInUse(p, 0x8)) {
			r *= 0.75f;
			g *= 0.5f;
			b *= 0.5f;
		}

		const u32 a = skyAlphaByte((p->overexposurered + p->overexposuregreen + p->overexposureblue) * 0.33333334f);
		const u32 colour = (u32)skyToInt(r, 0, 255) << 24 | (u32)skyToInt(g, 0, 255) << 16 |
			(u32)skyToInt(b, 0, 255) << 8 | a;
		gdl = skyCmd(gdl, 0xfa000000u, colour);

		const s32 left = viGetViewLeft();
		const s32 top = viGetViewTop();
		gdl = skyFillRect(gdl, left, top, left + viGetViewWidth(), top + viGetViewHeight());
		gdl = skyCmd(gdl, 0xe7000000u, 0);
	}

	gdl = skyCmd(gdl, 0xba000602u, 0x40);
	gdl = skyCmd(gdl, 0xba001301u, 0x00080000u);

	// The stepped values are kept, not the requested ones, so the next view continues from what
	// was shown. A second call in the same view would find zeros and step down another 8.
	p->prevoverexposurered = p->overexposurered;
	p->prevoverexposuregreen = p->overexposuregreen;
	p->prevoverexposureblue = p->overexposureblue;
	p->overexposurered = 0;
	p->overexposuregreen = 0;
	p->overexposureblue = 0;
	return gdl;
}
