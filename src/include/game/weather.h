#ifndef QV_GAME_WEATHER_H
#define QV_GAME_WEATHER_H
/*
 * Weather: rain or snow around the camera on the stages that have it, the
 * wind, the rain's looped sounds, lightning and thunder.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WEATHERCFG_MAX       16
#define WEATHERCFG_MAXROOMS  128
#define WEATHER_NUMPARTICLES 500
/* Near rooms and weather-proof clip rooms of one drawn view. */
#define WEATHER_MAXNEARROOMS 50

#define WEATHERFLAG_INCLUDE   0x1 /* the listed rooms are the only ones with weather */
#define WEATHERFLAG_CUTSCENES 0x2 /* weather only in cutscenes */
#define WEATHERFLAG_FIXEDWIND 0x4

#define WEATHERTYPE_NONE -1
#define WEATHERTYPE_RAIN 0
#define WEATHERTYPE_SNOW 1

/* Bit 0 of a room's extra_flags: no weather inside. */
#define ROOMEXTRAFLAG_WEATHERPROOF 0x0001

struct sndstate;

typedef struct weathercfg {
	s32 stagenum; /* the stage table id; 0 ends the table */
	u32 flags;
	f32 windspeed;
	f32 ymin;
	f32 ymax;
	f32 zmax; /* non-zero: nothing drawn while the camera is below it */
	s16 skiprooms[WEATHERCFG_MAXROOMS]; /* ended by 0 */
	f32 windanglerad;
	f32 windspeedx;
	f32 windspeedz;
} weathercfg;

typedef struct weatherparticle {
	coord pos; /* relative to unk3e80 */
	s32 active;
	coord inc; /* per 60th */
	f32 unk1c; /* wind factor, 0.7 to 1.7 */
} weatherparticle;

typedef struct weatherparticledata {
	weatherparticle particles[WEATHER_NUMPARTICLES];
	coord unk3e80; /* camera position at the last draw */
	coord boundarymin;
	coord boundarymax;
	coord boundaryrange;
	f32 unk3ec8[8]; /* snowflake spin phases */
} weatherparticledata;

typedef struct weather58 {
	f32 unk00; /* level */
	f32 unk04; /* target */
	s32 unk08; /* ticks left */
} weather58;

typedef struct weatherdata {
	f32 windspeedx;
	f32 windspeedz;
	f32 windanglerad;
	f32 unk0c; /* angle the wind turns to */
	s32 unk10; /* 60ths left in the turn */
	f32 windspeed;
	s32 type;
	weatherparticledata *particledata[2];
	struct sndstate *audiohandles[4]; /* rain loops 0-2, thunder 3 */
	weather58 unk58[4];
	f32 unk88; /* master volume factor */
	f32 unk8c;
	s32 unk90;
	s32 unk94; /* lightning frame, -1 idle */
	s32 unk98;
	s32 unk9c;
	s32 unka0;
	s32 unka4; /* thunder frame */
	f32 unkb8; /* streak height */
	f32 unkbc;
	s32 unkc0;
	f32 unkc4; /* lightning chance per frame, -1 never */
	f32 unkc8; /* base falling speed of rain */
	s32 intensity;
	s32 unkd0; /* active particles */
	s32 unkd4; /* wanted active particles */
	s16 unkf8; /* sound started last */
} weatherdata;

extern weathercfg g_WeatherConfig[WEATHERCFG_MAX];
extern const weathercfg g_DefaultWeatherConfig;
extern const weathercfg *g_CurWeatherConfig;
extern weatherdata *g_WeatherData;
extern s32 g_WeatherActive;
extern s32 g_SkyLightningActive;

extern f32 g_RainSpeedExtra;
extern f32 g_SnowSpeed;
extern f32 g_SnowSpeedExtra;
extern s32 g_WeatherTickEnabled;

void weatherReset(void);
void weatherResetRooms(void);
weatherparticledata *weatherAllocateParticles(void);
void weatherSetBoundaries(weatherparticledata *data, s32 axis, f32 min, f32 max);
void weatherConfigureRain(u32 intensity);
void weatherConfigureSnow(u32 intensity);
void weatherSetIntensity(s32 intensity);
void weatherTick(void);
void weatherTickRain(weatherdata *weather);
void weatherTickSnow(weatherdata *weather);
s32 weatherIsRoomWeatherProof(s32 room);
void func0f131610(weatherdata *weather);
void func0f131678(s32 lastlane);
void weatherStop(void);

Gfx *weatherRender(Gfx *gdl);
Gfx *weatherRenderRain(Gfx *gdl, weatherdata *weather, s32 set);
Gfx *weatherRenderSnow(Gfx *gdl, weatherdata *weather, s32 set);

#ifdef __cplusplus
}
#endif

#endif
