/*
 * Fog environments: the stage's view depth range, sky colour, suns, cloud
 * and water layers and distance fog.
 *
 * Two static tables hold every stage's environment: the fog table (rows with
 * a fog range in thousandths of the depth range) and the no-fog table (whose
 * first row, stage -1, is the default). When the player's view starts, the
 * stage's row is chosen, its depth range set on the view and its fields
 * copied into g_Env, the environment the sky, the editor and the queries
 * read. A fog row remembers itself and the row after it as the two ends of a
 * transition: scripts switch to the alternative sky with fraction 1, the
 * nerve gas raises the fraction frame by frame.
 *
 * While fog is on, envTick turns the fog range into world distances
 * (g_EnvFogMax, the shade settings of props) and the background is drawn
 * between envStartFog and envStopFog, which set the renderer's fog colour,
 * fog factor words and fog geometry bit (vertex fog, drawn with a fog
 * blender mode).
 *
 * The level editor edits g_Env between frames, so a fog range may be empty
 * or crossed: such a range draws no fog and shades nothing, rather than
 * dividing by its width.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] choosing and applying
 *   [SECTION] transitions
 *   [SECTION] fog commands
 *   [SECTION] queries
 */
#include "game/env.h"

#include <float.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/player.h"
#include "game/prop.h"
#include "gbi.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "system.h"

// [SECTION] tables

static sun s_SunsArea51[] = {{0, 255, 224, 128, {-200000, 310000, 1000000}, 20, 48}};
static sun s_SunsVilla[] = {{1, 255, 255, 255, {-1000000, 200000, 50000}, 20, 48}};
static sun s_SunsCi[] = {{1, 255, 255, 255, {400000, 600000, -1000000}, 20, 48}};
static sun s_SunsZozevo[] = {
	{1, 255, 255, 255, {-400000, 600000, 1000000}, 20, 48},
	{1, 255, 255, 255, {0, 1000000, 1000000}, 25, 60},
	{1, 255, 255, 255, {400000, 600000, 1000000}, 15, 36},
};
static sun s_SunsCrashsite[] = {{1, 255, 215, 242, {1900000, 300000, -1400000}, 22, 48}};
static sun s_SunsAirbase[] = {{1, 255, 215, 242, {-1200000, 200000, 150000}, 30, 60}};

// clang-format off
fogenvironment g_FogEnvironments[ENV_NUM_FOG_ROWS] = {
	// stage near far opaperc xluperc refdist fogmin fogmax sky numsuns suns
	//   clouds (on, scale, type, colour) water (on, scale, type, colour) clouds_height
	{28, 15, 10000, 0, 0, 0, 994, 1000, 155, 45, 30, 1, s_SunsCrashsite,
		1, 1500, 0, 250, 250, 0, 0, -5000, 0, 0, 0, 0, 0},
	{33, 15, 15000, 3333, 4444, 600, 995, 1000, 45, 62, 96, 0, NULL,
		1, 5000, 0, 240, 240, 240, 0, -2000, 0, 20, 33, 43, 0},
	{44, 15, 20000, 0, 0, 0, 981, 1047, 70, 160, 255, 1, s_SunsVilla,
		1, 5000, 0, 255, 255, 255, 0, -1850, 1, 0, 255, 255, 0},
	{933, 30, 15000, 3333, 4444, 600, 995, 1000, 16, 48, 96, 0, NULL,
		1, 5000, 0, 255, 255, 255, 0, -1000, 0, 0, 0, 0, 0},
	{36, 2, 25000, 0, 0, 0, 996, 1000, 0, 0, 0, 0, NULL,
		1, 10000, 0, 255, 255, 255, 0, 0, 1, 0, 255, 255, 7},
	{43, 2, 2000, 2500, 3055, 750, 957, 1000, 32, 16, 16, 0, NULL,
		1, 5000, 0, 58, 17, 0, 0, -1000, 1, 0, 255, 255, 20},
	{943, 2, 8000, 6000, 8000, 800, 991, 1000, 32, 16, 16, 0, NULL,
		1, 5000, 0, 58, 17, 0, 0, -1000, 1, 0, 255, 255, 0},
	{238, 10, 6000, 0, 0, 0, 996, 1000, 24, 24, 24, 0, NULL,
		1, 10000, 0, 120, 120, 120, 0, -500, 0, 0, 0, 0, 0},
	{338, 10, 6000, 0, 0, 0, 996, 1000, 24, 24, 24, 0, NULL,
		1, 10000, 0, 120, 120, 120, 0, -500, 0, 0, 0, 0, 0},
	{438, 10, 6000, 0, 0, 0, 996, 1000, 24, 24, 24, 0, NULL,
		1, 10000, 0, 120, 120, 120, 0, -500, 0, 0, 0, 0, 0},
	{200, 10, 7500, 0, 0, 0, 996, 1000, 0, 0, 0, 0, NULL,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	{300, 10, 6000, 0, 0, 0, 996, 1000, 0, 0, 0, 0, NULL,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	{400, 10, 5000, 0, 0, 0, 996, 1000, 0, 0, 0, 0, NULL,
		0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	{0},
};

/* Every row: opaperc, xluperc, refdist, clouds_type and clouds_height 0. */
#define NOFOG(stage, near, far, sr, sg, sb, numsuns, suns, con, cr, cg, cb, cscale, won, wr, wg, wb, wscale, wtype) \
	{stage, near, far, 0, 0, 0, sr, sg, sb, numsuns, suns, con, cr, cg, cb, cscale, 0, won, wr, wg, wb, wscale, wtype, 0}

nofogenvironment g_NoFogEnvironments[ENV_NUM_NOFOG_ROWS] = {
	// stage near far sky numsuns suns, clouds (on, colour, scale), water (on, colour, scale, type)
	NOFOG(-1, 15, 10000, 0, 16, 64, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(53, 15, 10000, 0, 0, 0, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(9, 15, 10000, 0, 0, 0, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(52, 15, 10000, 0, 0, 0, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(47, 15, 12000, 0, 0, 0, 1, s_SunsArea51, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(25, 15, 10000, 0, 0, 0, 1, s_SunsArea51, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(24, 15, 10000, 0, 0, 0, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(56, 15, 10000, 5, 0, 0, 0, NULL, 0, 155, 155, 155, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(26, 15, 10000, 16, 48, 96, 0, NULL, 1, 230, 230, 230, 3000, 1, 255, 255, 150, -150, 2),
	NOFOG(54, 15, 10000, 48, 64, 16, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(46, 15, 25000, 0, 0, 0, 0, NULL, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(45, 15, 10000, 101, 178, 255, 1, s_SunsCi, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(38, 15, 10000, 101, 178, 255, 1, s_SunsCi, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(79, 10, 10000, 101, 178, 255, 1, s_SunsCi, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(27, 15, 10000, 101, 178, 255, 1, s_SunsCi, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(48, 10, 10000, 0, 0, 0, 0, NULL, 0, 58, 17, 0, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(55, 10, 10000, 0, 0, 0, 0, NULL, 0, 58, 17, 0, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(34, 10, 10000, 0, 0, 0, 0, NULL, 0, 58, 17, 0, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(42, 15, 10000, 101, 101, 255, 3, s_SunsZozevo, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(22, 15, 10000, 101, 101, 255, 3, s_SunsZozevo, 0, 255, 255, 255, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(35, 15, 10000, 0, 0, 0, 0, NULL, 0, 58, 17, 0, 5000, 0, 0, 0, 0, 0, 0),
	NOFOG(50, 15, 10000, 0, 0, 0, 0, NULL, 1, 58, 17, 0, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(20, 15, 10000, 0, 0, 0, 0, NULL, 1, 58, 17, 0, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(29, 10, 10000, 0, 0, 0, 0, NULL, 1, 80, 40, 10, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(30, 15, 10000, 0, 0, 0, 0, NULL, 0, 80, 40, 10, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(49, 15, 20000, 0, 16, 64, 0, NULL, 1, 255, 255, 255, 5000, 1, 255, 255, 255, -5000, 2),
	NOFOG(23, 15, 10000, 0, 0, 0, 0, NULL, 1, 80, 40, 10, 5000, 0, 0, 0, 0, -31000, 0),
	NOFOG(39, 15, 20000, 0, 16, 64, 1, s_SunsAirbase, 1, 255, 255, 255, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(51, 15, 10000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(41, 15, 10000, 0, 0, 8, 0, NULL, 1, 70, 199, 186, 4500, 0, 0, 0, 0, -5000, 0),
	NOFOG(32, 15, 10000, 0, 0, 8, 0, NULL, 1, 90, 144, 165, 4500, 0, 0, 0, 0, -20000, 0),
	NOFOG(37, 15, 10000, 0, 16, 128, 0, NULL, 1, 255, 255, 255, 5000, 0, 0, 255, 255, -1850, 1),
	NOFOG(31, 15, 10000, 2, 0, 0, 0, NULL, 1, 130, 170, 200, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(77, 10, 10000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(78, 15, 30000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(80, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(57, 15, 20000, 4, 0, 0, 0, NULL, 1, 130, 180, 100, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(58, 15, 20000, 0, 0, 8, 0, NULL, 1, 70, 199, 186, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(59, 15, 10000, 0, 0, 8, 0, NULL, 1, 70, 199, 186, 4500, 0, 0, 0, 0, -5000, 0),
	NOFOG(60, 15, 10000, 2, 0, 0, 0, NULL, 1, 130, 170, 200, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(61, 15, 10000, 0, 0, 0, 0, NULL, 1, 100, 200, 134, 5500, 0, 0, 0, 0, -5000, 0),
	NOFOG(62, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(63, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(64, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(65, 15, 10000, 3, 0, 0, 0, NULL, 1, 130, 230, 170, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(66, 15, 10000, 0, 0, 0, 0, NULL, 1, 100, 100, 100, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(67, 10, 10000, 4, 5, 0, 0, NULL, 1, 100, 210, 130, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(68, 15, 10000, 0, 0, 8, 0, NULL, 1, 90, 144, 165, 5500, 0, 0, 0, 0, -5000, 0),
	NOFOG(69, 15, 10000, 136, 136, 220, 0, NULL, 1, 255, 170, 42, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(70, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(71, 15, 10000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(72, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(73, 15, 20000, 0, 0, 0, 0, NULL, 1, 100, 200, 134, 10000, 0, 0, 0, 0, -5000, 0),
	NOFOG(74, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(75, 15, 20000, 0, 0, 0, 0, NULL, 0, 30, 30, 30, 5000, 0, 0, 0, 0, -5000, 0),
	NOFOG(76, 15, 20000, 0, 16, 60, 0, NULL, 1, 255, 255, 255, 5000, 0, 0, 0, 0, -5000, 0),
	{0},
};
// clang-format on

environment g_Env;
s32 g_FogEnabled;
distfadesettings g_EnvDistFadeSettings;
distfadesettings *g_EnvDistFadeSettingsPtr;
f32 g_EnvFogMax = FLT_MAX;
shadesettings g_EnvShadeSettings;
fogenvironment *g_EnvTransitionFrom;
fogenvironment *g_EnvTransitionTo;

/* The environment came from the fog table (a transition has real ends). */
static s32 s_EnvFromFogTable;
/* A refused transition has been reported for this environment. */
static s32 s_EnvTransitionWarned;

/* The fog range as g_Env holds it now: empty or crossed ranges draw no fog. */
static s32 envFogRangeValid(void)
{
	return g_Env.fogmax > g_Env.fogmin;
}

// [SECTION] choosing and applying

static void envSetSky(u8 r, u8 g, u8 b)
{
	g_Env.sky_r = r;
	g_Env.sky_g = g;
	g_Env.sky_b = b;
	g_Env.skyredfrac = r / 255.0f;
	g_Env.skygreenfrac = g / 255.0f;
	g_Env.skybluefrac = b / 255.0f;
}

static void envSetDistFade(s16 opaperc, s16 xluperc, s16 refdist)
{
	if (opaperc) {
		g_EnvDistFadeSettings.opaperc = opaperc;
		g_EnvDistFadeSettings.xluperc = xluperc;
		g_EnvDistFadeSettings.refdist = refdist;
		g_EnvDistFadeSettingsPtr = &g_EnvDistFadeSettings;
	} else {
		g_EnvDistFadeSettingsPtr = NULL;
	}
}

/* The fog and no-fog rows carry the same sky, sun, cloud, water and fade
 * fields in different widths and order; one copy converts both. */
template <typename Row>
static void envApplyRowShared(const Row *row)
{
	envSetSky(row->sky_r, row->sky_g, row->sky_b);
	g_Env.numsuns = row->numsuns;
	g_Env.suns = row->suns;
	g_Env.clouds_enabled = row->clouds_enabled;
	g_Env.clouds_scale = row->clouds_scale;
	g_Env.clouds_type = row->clouds_type;
	g_Env.clouds_r = row->clouds_r;
	g_Env.clouds_g = row->clouds_g;
	g_Env.clouds_b = row->clouds_b;
	g_Env.water_enabled = row->water_enabled;
	g_Env.water_scale = row->water_scale;
	g_Env.water_type = row->water_type;
	g_Env.water_r = row->water_r;
	g_Env.water_g = row->water_g;
	g_Env.water_b = row->water_b;
	g_Env.clouds_height = row->clouds_height;
	envSetDistFade(row->opaperc, row->xluperc, row->refdist);
}

static void envApplyFogEnvironment(const fogenvironment *row)
{
	g_FogEnabled = 1;
	viSetZRange(row->near, row->far);
	g_Env.fogmin = row->fogmin;
	g_Env.fogmax = row->fogmax;
	envApplyRowShared(row);
	envTick();
}

/* The fog range keeps its last values and the fog distances are not recomputed. */
static void envApplyNoFogEnvironment(const nofogenvironment *row)
{
	viSetZRange(row->near, row->far);
	envApplyRowShared(row);
	g_FogEnabled = 0;
}

void envChooseAndApply(s32 stagenum, s32 allowoverride)
{
	(void)allowoverride;
	g_EnvFogMax = FLT_MAX;
	s_EnvTransitionWarned = 0;

	for (s32 i = 0; i < ENV_NUM_FOG_ROWS - 1 && g_FogEnvironments[i].stage != 0; i++) {
		if (g_FogEnvironments[i].stage == stagenum) {
			g_EnvTransitionFrom = &g_FogEnvironments[i];
			g_EnvTransitionTo = &g_FogEnvironments[i + 1];
			s_EnvFromFogTable = 1;
			envApplyFogEnvironment(g_EnvTransitionFrom);
			return;
		}
	}

	const nofogenvironment *chosen = &g_NoFogEnvironments[0];

	for (s32 i = 0; i < ENV_NUM_NOFOG_ROWS - 1 && g_NoFogEnvironments[i].stage != 0; i++) {
		if (g_NoFogEnvironments[i].stage == stagenum) {
			chosen = &g_NoFogEnvironments[i];
		}
	}

	s_EnvFromFogTable = 0;
	envApplyNoFogEnvironment(chosen);
}

void envSetStageNum(s32 stagenum)
{
	(void)stagenum;
}

void envTick(void)
{
	if (!g_FogEnabled) {
		return;
	}

	zrange zr;
	viGetZRange(&zr);
	const f32 scale = bgGetScaleBg2Gfx();
	const f32 znear = zr.near / scale;
	const f32 zfar = zr.far / scale;
	const f32 fmin = g_Env.fogmin * 0.001f;
	const f32 fmax = g_Env.fogmax * 0.001f;

	g_EnvFogMax = znear + fmax * (zfar - znear);
	g_EnvShadeSettings.znear = znear;
	g_EnvShadeSettings.zfar = zfar;

	// An empty or crossed range shades nothing (envGetObjShadeMode), so its
	// slope is never needed.
	if (!envFogRangeValid()) {
		g_EnvShadeSettings.alphafar = 0.0f;
		g_EnvShadeSettings.alphanear = 0.0f;
		return;
	}

	const f32 d = 128.0f / (fmax - fmin);
	g_EnvShadeSettings.alphafar = -d * zfar * (znear + 1.0f) / (zfar - znear) / 255.0f;
	g_EnvShadeSettings.alphanear =
			((zfar + 1.0f) * d / (zfar - znear) + (0.5f - fmin) * 256.0f / (fmax - fmin)) / 255.0f;
}

// [SECTION] transitions

static s32 envBlend(s32 from, s32 to, f32 frac)
{
	return (s32)(from + (to - from) * frac);
}

void envApplyTransitionFrac(f32 frac)
{
	// Only a fog environment has two ends to blend between; the terminator
	// is no row to blend towards.
	if (!s_EnvFromFogTable || !g_EnvTransitionFrom || !g_EnvTransitionTo || g_EnvTransitionTo->stage == 0) {
		if (!s_EnvTransitionWarned) {
			s_EnvTransitionWarned = 1;
			sysLogPrintf(LOG_WARNING, "ENV: fog transition to %.2f ignored: the environment has no fog row after it",
					frac);
		}
		return;
	}

	const fogenvironment *from = g_EnvTransitionFrom;
	const fogenvironment *to = g_EnvTransitionTo;
	fogenvironment scratch = *from;

	scratch.near = (s16)envBlend(from->near, to->near, frac);
	scratch.far = (s16)envBlend(from->far, to->far, frac);
	scratch.fogmin = (s16)envBlend(from->fogmin, to->fogmin, frac);
	scratch.fogmax = (s16)envBlend(from->fogmax, to->fogmax, frac);
	scratch.sky_r = (u8)(envBlend(from->sky_r, to->sky_r, frac) & ~7);
	scratch.sky_g = (u8)(envBlend(from->sky_g, to->sky_g, frac) & ~7);
	scratch.sky_b = (u8)(envBlend(from->sky_b, to->sky_b, frac) & ~7);

	envApplyFogEnvironment(&scratch);
}

// [SECTION] fog commands

static Gfx *envCmd(Gfx *gdl, u32 w0, u32 w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

Gfx *envStartFog(Gfx *gdl, s32 xlupass)
{
	(void)xlupass;

	if (!g_FogEnabled || !envFogRangeValid()) {
		return gdl;
	}

	const s32 range = g_Env.fogmax - g_Env.fogmin;
	// The console built the word in 32-bit registers: a multiplier past 16
	// bits spills into nothing, and the offset keeps its low 16 bits.
	const u32 mul = (u32)(128000 / range);
	const u32 ofs = (u32)(((500 - g_Env.fogmin) * 256) / range);
	const u32 sky = (u32)g_Env.sky_r << 24 | (u32)g_Env.sky_g << 16 | (u32)g_Env.sky_b << 8 | 0xff;

	gdl = envCmd(gdl, 0xf8000000u, sky);
	gdl = envCmd(gdl, 0xbc000008u, mul << 16 | (ofs & 0xffff));
	gdl = envCmd(gdl, 0xb7000000u, 0x00010000u);
	gdl = envCmd(gdl, 0xba000402u, 0x00000020u);
	return gdl;
}

Gfx *envStopFog(Gfx *gdl)
{
	if (!g_FogEnabled || !envFogRangeValid()) {
		return gdl;
	}

	return envCmd(gdl, 0xb6000000u, 0x00010000u);
}

// [SECTION] queries

environment *envGetCurrent(void)
{
	return &g_Env;
}

f32 envGetSquaredFogMax(void)
{
	return g_EnvFogMax * g_EnvFogMax;
}

distfadesettings *envGetDistFadeSettings(void)
{
	return g_EnvDistFadeSettingsPtr;
}

static s32 envXrayActive(void)
{
	const player *p = g_Vars.currentplayer;
	return p && p->visionmode == 1;
}

s32 envIsPosInFogMaxDistance(coord *pos, f32 tolerance)
{
	if (!g_FogEnabled || envXrayActive()) {
		return 1;
	}

	const player *p = g_Vars.currentplayer;
	const coord cam = p ? p->cam_pos : coord{{{0, 0, 0}}};
	const Mtxf *mtx = camGetWorldToScreenMtxf();
	const f32 *m = &mtx->m[0][0];
	const f32 depth = (pos->x - cam.x) * m[0] + (pos->y - cam.y) * m[1] + (pos->z - cam.z) * m[2];

	return depth > tolerance + g_EnvFogMax ? 0 : 1;
}

s32 envGetObjShadeMode(struct prop *prop, f32 *out)
{
	if (!g_FogEnabled || !envFogRangeValid() || prop->z < 0.0f || envXrayActive()) {
		return 2;
	}

	out[0] = g_Env.skyredfrac;
	out[1] = g_Env.skygreenfrac;
	out[2] = g_Env.skybluefrac;
	out[3] = g_EnvShadeSettings.alphafar / prop->z + g_EnvShadeSettings.alphanear;

	if (out[3] < 0.0f) {
		return 2;
	}

	return out[3] > 1.0f ? 0 : 1;
}
