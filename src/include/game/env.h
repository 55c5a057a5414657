#ifndef QV_GAME_ENV_H
#define QV_GAME_ENV_H
/*
 * The stage's environment: the view's depth range, the sky colour, the suns,
 * the cloud and water layers and the distance fog (src/game/world/env.cpp).
 * Chosen by stage number from two static tables, blended towards a second
 * fog row by scripts and the nerve gas, bracketed around the background in
 * the display list, and asked about distances and shading of things in fog.
 * Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
struct prop;

typedef struct sun {
	u8 lens_flare;
	u8 red;
	u8 green;
	u8 blue;
	f32 pos[3];
	s16 texture_size;
	s16 orb_size;
} sun;

/* The current environment; the level editor edits it in place. */
typedef struct environment {
	s32 fogmin; /* thousandths of the depth range */
	s32 fogmax;
	u8 sky_r;
	u8 sky_g;
	u8 sky_b;
	u8 numsuns;
	sun *suns;
	u8 clouds_enabled;
	f32 clouds_scale;
	s16 clouds_type;
	f32 clouds_r; /* 0 to 255 */
	f32 clouds_g;
	f32 clouds_b;
	u8 water_enabled;
	f32 water_scale;
	s16 water_type;
	f32 water_r;
	f32 water_g;
	f32 water_b;
	f32 clouds_height;
	f32 skyredfrac; /* the sky colour / 255 */
	f32 skygreenfrac;
	f32 skybluefrac;
} environment;

/* A row of the fog table; the table ends with an all-zero row. */
typedef struct fogenvironment {
	s16 stage;
	s16 near;
	s16 far;
	s16 opaperc;
	s16 xluperc;
	s16 refdist;
	s16 fogmin;
	s16 fogmax;
	u8 sky_r;
	u8 sky_g;
	u8 sky_b;
	u8 numsuns;
	sun *suns;
	u8 clouds_enabled;
	s16 clouds_scale;
	u8 clouds_type;
	u8 clouds_r;
	u8 clouds_g;
	u8 clouds_b;
	u8 water_enabled;
	s16 water_scale;
	u8 water_type;
	u8 water_r;
	u8 water_g;
	u8 water_b;
	u8 clouds_height;
} fogenvironment;

/* A row of the no-fog table; the first row (stage -1) is the default, the
 * last is all zero. */
typedef struct nofogenvironment {
	s32 stage;
	s16 near;
	s16 far;
	s16 opaperc;
	s16 xluperc;
	s16 refdist;
	u8 sky_r;
	u8 sky_g;
	u8 sky_b;
	u8 numsuns;
	sun *suns;
	u8 clouds_enabled;
	u8 clouds_r;
	u8 clouds_g;
	u8 clouds_b;
	f32 clouds_scale;
	s16 clouds_type;
	u8 water_enabled;
	u8 water_r;
	u8 water_g;
	u8 water_b;
	f32 water_scale;
	s16 water_type;
	f32 clouds_height;
} nofogenvironment;

typedef struct distfadesettings {
	f32 opaperc;
	f32 xluperc;
	f32 refdist;
} distfadesettings;

typedef struct shadesettings {
	f32 znear;
	f32 zfar;
	f32 alphafar;
	f32 alphanear;
} shadesettings;

#define ENV_NUM_FOG_ROWS 14
#define ENV_NUM_NOFOG_ROWS 57

extern environment g_Env;
extern fogenvironment g_FogEnvironments[ENV_NUM_FOG_ROWS];
extern nofogenvironment g_NoFogEnvironments[ENV_NUM_NOFOG_ROWS];
extern s32 g_FogEnabled;
extern distfadesettings g_EnvDistFadeSettings;
extern distfadesettings *g_EnvDistFadeSettingsPtr;
extern f32 g_EnvFogMax;
extern shadesettings g_EnvShadeSettings;
extern fogenvironment *g_EnvTransitionFrom;
extern fogenvironment *g_EnvTransitionTo;

/* Chooses the stage's row (fog table first, then the last matching no-fog
 * row, else the default) and applies it; allowoverride takes no part. */
void envChooseAndApply(s32 stagenum, s32 allowoverride);
/* Blends the depth range, fog range and sky from the chosen fog row towards
 * the row after it (frac 0 to 1) and applies the blend. */
void envApplyTransitionFrac(f32 frac);
/* Recomputes the fog distances from the view's depth range (fog on only). */
void envTick(void);
/* The fog bracket around the background; nothing is appended while fog is
 * off or the fog range is empty. */
Gfx *envStartFog(Gfx *gdl, s32 xlupass);
Gfx *envStopFog(Gfx *gdl);
environment *envGetCurrent(void);
f32 envGetSquaredFogMax(void);
/* 1 unless fog is on and pos lies deeper than tolerance past the fog's end. */
s32 envIsPosInFogMaxDistance(coord *pos, f32 tolerance);
/* Null when the environment has no distance fade. */
distfadesettings *envGetDistFadeSettings(void);
/* 2 not fogged, 1 partly (out[3] the fog fraction, out[0..2] the sky), 0 wholly. */
s32 envGetObjShadeMode(struct prop *prop, f32 *out);
void envSetStageNum(s32 stagenum);

#ifdef __cplusplus
}
#endif

#endif
