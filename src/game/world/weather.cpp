/*
 * Weather: rain or snow on the stages listed in g_WeatherConfig.
 *
 * A stage with a configuration record gets one weatherdata and one set of
 * 500 particles from the stage pool at load; every other stage has none and
 * every operation here returns at once. Nothing falls until the stage's AI
 * configures rain or snow: the type is chosen first (-1 until then), the
 * intensity then sets how many particles are wanted, how fast rain falls,
 * how tall its streaks are, how often lightning strikes and which of the
 * three rain loops is heard.
 *
 * Particles live in a box around the camera, stored relative to the camera
 * position of the last draw; the draw re-centres them (weather_render.cpp),
 * which is also what brings a particle that fell out of the bottom back to
 * the top. The tick only moves them and respawns those below the box:
 * activation changes ride on respawns, a few per tick, so the visible count
 * changes gradually. The wind turns slowly towards random targets unless the
 * record fixes it; the particles' wind push is refreshed only when the wind
 * turned or the particle respawned.
 *
 * Sound: lanes 0-2 are the three rain loops, lane 3 the thunder. Each lane's
 * level follows its target over a number of ticks; the master factor (lowered
 * indoors by the draw) scales them all.
 *
 * Random draws keep their order: peers and replays replay them.
 *
 * Index:
 *   [SECTION] configuration
 *   [SECTION] reset and stop
 *   [SECTION] intensity
 *   [SECTION] tick
 */
#include "game/weather.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/stagetable.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

extern "C" struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
		s32 fxbus, s32 fxmix);

namespace {

constexpr f32 TWO_PI = 6.2831855f;
constexpr s16 SFX_80B6 = (s16)0x80b6;
constexpr s16 SFX_80B7 = (s16)0x80b7;
constexpr s16 SFX_80B8 = (s16)0x80b8;
constexpr s16 s_LaneSounds[3] = {SFX_80B7, SFX_80B6, SFX_80B8};

f32 s_random(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

} // namespace

// [SECTION] configuration

// clang-format off
weathercfg g_WeatherConfig[WEATHERCFG_MAX] = {
	{30, WEATHERFLAG_CUTSCENES, 20, -800, 800, 0, {0}, 0, 0, 0},
	{29, 0, 20, -800, 800, 0,
		{98, 97, 15, 82, 69, 68, 67, 61, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 55, 91, 95, 96, 93, 29, 31, 39,
		 80, 44, 47, 48, 17, 36, 51, 52, 53, 54, 60, 70, 71, 73, 85, 86, 94, 99, 105, 3, 22, 79, 75, 63, 19, 25, 0},
		0, 0, 0},
	{39, WEATHERFLAG_INCLUDE | WEATHERFLAG_FIXEDWIND, 5, -800, 800, -2000,
		{136, 145, 135, 144, 134, 128, 131, 132, 133, 127, 126, 130, 143, 142, 123, 124, 125, 129, 111, 0},
		1.5707964f, 0, -5},
	{28, 0, 10, -500, 500, 0,
		{31, 32, 33, 34, 35, 36, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100,
		 45, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 0},
		0, 0, 0},
};
// clang-format on

const weathercfg g_DefaultWeatherConfig = {0, 0, 20, -800, 800, 0, {0}, 0, 0, 0};
const weathercfg *g_CurWeatherConfig = &g_DefaultWeatherConfig;
weatherdata *g_WeatherData;
s32 g_WeatherActive;

/* Tuning values; the debug hook that could override them does nothing. */
f32 g_RainSpeedExtra = 20;
f32 g_SnowSpeed = 15;
f32 g_SnowSpeedExtra = 10;
s32 g_WeatherTickEnabled = 1;


// [SECTION] reset and stop

s32 weatherIsRoomWeatherProof(s32 room)
{
	if (room < 0 || room >= g_Vars.roomcount || !g_Rooms) {
		return 0;
	}
	return g_Rooms[room].extra_flags & ROOMEXTRAFLAG_WEATHERPROOF;
}

void weatherResetRooms(void)
{
	const weathercfg *cfg = g_CurWeatherConfig;
	if (!g_Rooms) {
		return;
	}
	const bool include = (cfg->flags & WEATHERFLAG_INCLUDE) != 0;
	if (include) {
		for (s32 i = 0; i < g_Vars.roomcount; i++) {
			g_Rooms[i].extra_flags |= ROOMEXTRAFLAG_WEATHERPROOF;
		}
	}
	for (s32 i = 0; i < WEATHERCFG_MAXROOMS && cfg->skiprooms[i] != 0; i++) {
		const s32 room = cfg->skiprooms[i];
		if (room < 0 || room >= g_Vars.roomcount) {
			continue;
		}
		if (include) {
			g_Rooms[room].extra_flags &= ~ROOMEXTRAFLAG_WEATHERPROOF;
		} else {
			g_Rooms[room].extra_flags |= ROOMEXTRAFLAG_WEATHERPROOF;
		}
	}
}

void weatherSetBoundaries(weatherparticledata *data, s32 axis, f32 min, f32 max)
{
	data->boundarymin.f[axis] = min;
	data->boundarymax.f[axis] = max;
	data->boundaryrange.f[axis] = fabsf(min) + fabsf(max);
}

weatherparticledata *weatherAllocateParticles(void)
{
	weatherparticledata *data = (weatherparticledata *)mempAlloc(sizeof(weatherparticledata), MEMPOOL_STAGE);
	if (!data) {
		return nullptr;
	}
	memset(data, 0, sizeof(*data));
	weatherSetBoundaries(data, 0, -800, 800);
	weatherSetBoundaries(data, 1, g_CurWeatherConfig->ymin, g_CurWeatherConfig->ymax);
	weatherSetBoundaries(data, 2, -800, 800);
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		weatherparticle *p = &data->particles[i];
		p->pos.x = s_random() * 1600 - 800;
		p->pos.y = s_random() * 1600 - 800;
		p->pos.z = s_random() * 1600 - 800;
		p->inc.x = s_random() * 10 - 5;
		p->inc.z = s_random() * 10 - 5;
		p->inc.y = -10 - 40 * s_random();
		p->unk1c = s_random() + 0.7f;
		p->active = 0;
	}
	return data;
}

void weatherReset(void)
{
	g_WeatherActive = 0;
	g_WeatherData = nullptr;
	g_CurWeatherConfig = &g_DefaultWeatherConfig;

	if (!g_Stages || g_StageIndex < 0 || g_StageIndex >= g_NumStages) {
		return;
	}
	const s32 id = g_Stages[g_StageIndex].id;
	const weathercfg *found = nullptr;
	for (s32 i = 0; i < WEATHERCFG_MAX && g_WeatherConfig[i].stagenum != 0; i++) {
		if (g_WeatherConfig[i].stagenum == id) {
			found = &g_WeatherConfig[i];
			break;
		}
	}
	if (!found) {
		return;
	}
	g_CurWeatherConfig = found;

	weatherdata *w = (weatherdata *)mempAlloc(sizeof(weatherdata), MEMPOOL_STAGE);
	if (!w) {
		g_CurWeatherConfig = &g_DefaultWeatherConfig;
		return;
	}
	memset(w, 0, sizeof(*w));
	w->particledata[0] = weatherAllocateParticles();
	if (!w->particledata[0]) {
		g_CurWeatherConfig = &g_DefaultWeatherConfig;
		return;
	}
	w->type = WEATHERTYPE_NONE;
	w->unk10 = 1;
	w->windspeed = found->windspeed;
	w->unk94 = -1;
	w->unk58[0].unk04 = 1.0f;
	w->unk58[3].unk00 = 1.0f;
	w->unk88 = 1.0f;
	w->unkb8 = 150;
	w->unkc8 = 15;
	g_WeatherData = w;

	if (g_Vars.stagenum != 90) {
		weatherResetRooms();
	}
	g_WeatherActive = 1;
}

void weatherStop(void)
{
	weatherdata *w = g_WeatherData;
	if (!w) {
		return;
	}
	for (s32 i = 0; i < 4; i++) {
		if (w->audiohandles[i]) {
			audioStop(w->audiohandles[i]);
		}
	}
	g_WeatherData = nullptr;
}

// [SECTION] intensity

void func0f131610(weatherdata *weather)
{
	weather->unk94 = 0;
	weather->unk98 = (rngRandom() & 7) + 1;
	weather->unk9c = (rngRandom() & 7) + 1;
	weather->unka0 = (rngRandom() & 7) + 1;
	weather->unka4 = (rngRandom() & 15) + 10;
}

void weatherSetIntensity(s32 intensity)
{
	weatherdata *w = g_WeatherData;
	if (!w || intensity == w->intensity) {
		return;
	}
	if (w->type == WEATHERTYPE_RAIN) {
		if (w->intensity == 0) {
			func0f131610(w);
		}
		s32 raised = -1;
		switch (intensity) {
		case 0:
			w->unkd4 = 0;
			w->unkbc = 100;
			w->unkc0 = 100;
			w->unkc4 = -1;
			break;
		case 1:
			w->unkc8 = 15;
			w->unkd4 = 200;
			w->unkbc = 100;
			w->unkc0 = 100;
			w->unkc4 = 0.001f;
			raised = 0;
			break;
		case 2:
			w->unkc8 = 18;
			w->unkd4 = 400;
			w->unkbc = 150;
			w->unkc0 = 100;
			w->unkc4 = 0.01f;
			raised = 1;
			break;
		case 3:
			w->unkc8 = 30;
			w->unkd4 = 500;
			w->unkbc = 300;
			w->unkc0 = 100;
			w->unkc4 = 0.03f;
			raised = 2;
			break;
		default:
			break;
		}
		if (intensity != 0) {
			for (s32 lane = 0; lane < 3; lane++) {
				w->unk58[lane].unk04 = lane == raised ? 1.0f : 0.0f;
				w->unk58[lane].unk08 = 100;
			}
		}
	} else if (w->type == WEATHERTYPE_SNOW) {
		if (intensity == 0) {
			w->unkd4 = 0;
		} else if (intensity == 1) {
			w->unkd4 = WEATHER_NUMPARTICLES;
		}
	}
	w->intensity = intensity;
}

void weatherConfigureRain(u32 intensity)
{
	if (g_WeatherData) {
		g_WeatherData->type = WEATHERTYPE_RAIN;
		weatherSetIntensity((s32)intensity);
	}
}

void weatherConfigureSnow(u32 intensity)
{
	if (g_WeatherData) {
		g_WeatherData->type = WEATHERTYPE_SNOW;
		weatherSetIntensity((s32)intensity);
	}
}

// [SECTION] tick

void func0f131678(s32 lastlane)
{
	weatherdata *w = g_WeatherData;
	if (!w) {
		return;
	}
	for (s32 i = 0; i <= lastlane && i < 4; i++) {
		weather58 *lane = &w->unk58[i];
		const bool rising = lane->unk08 > 0 && lane->unk04 > 0;
		const bool audible = lane->unk08 <= 0 && lane->unk00 > 0;
		if (rising || audible) {
			lane->unk04 = 0;
			lane->unk08 = 100;
		}
	}
}

namespace {

/* Returns whether the wind turned this tick: every particle's push is then refreshed. */
bool s_tickWind(weatherdata *w)
{
	const weathercfg *cfg = g_CurWeatherConfig;
	if (cfg->flags & WEATHERFLAG_FIXEDWIND) {
		w->windanglerad = cfg->windanglerad;
		w->windspeedx = cfg->windspeedx;
		w->windspeedz = cfg->windspeedz;
		return false;
	}
	const s32 step = g_Vars.lvupdate60;
	if (w->unk10 > 0) {
		if (w->unk10 < step) {
			w->windanglerad = w->unk0c;
		} else {
			w->windanglerad += (w->unk0c - w->windanglerad) / (f32)w->unk10 * (f32)step;
			w->unk10 -= step;
		}
		if (w->windanglerad > TWO_PI) {
			w->windanglerad = 0;
		}
		w->windspeedx = cosf(w->windanglerad) * w->windspeed;
		w->windspeedz = sinf(w->windanglerad) * w->windspeed;
		return true;
	}
	if (s_random() > 0.99f) {
		w->unk0c = s_random() * TWO_PI;
		w->unk10 = (s32)(fabsf(w->unk0c - w->windanglerad) / 0.01f);
	}
	return false;
}

/* Moves the particles and respawns those below the box. snow: the snow's fall speed and change limit. */
void s_tickParticles(weatherdata *w, bool windturned, bool snow)
{
	weatherparticledata *data = w->particledata[0];
	if (!data) {
		return;
	}
	const f32 f = g_Vars.lvupdate60f;
	const s32 maxchanges = snow ? 20 : 2;
	s32 changes = 0;
	bool respawned = false;
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		weatherparticle *p = &data->particles[i];
		p->pos.x += p->inc.x * f;
		p->pos.y += p->inc.y * f;
		p->pos.z += p->inc.z * f;
		bool push = windturned || (!snow && respawned);
		if (p->pos.y < data->boundarymin.y) {
			p->pos.x = data->boundarymin.x + s_random() * data->boundaryrange.x;
			p->pos.z = data->boundarymin.z + s_random() * data->boundaryrange.z;
			p->unk1c = s_random() + 0.7f;
			if (snow) {
				p->inc.y = -(g_SnowSpeed / 10) - g_SnowSpeedExtra * s_random() / 10;
			} else {
				p->inc.y = -(g_RainSpeedExtra * s_random() + w->unkc8);
			}
			if (changes < maxchanges) {
				if (w->unkd0 < w->unkd4 && !(p->active & 3)) {
					p->active = 1;
					w->unkd0++;
					changes++;
				} else if (w->unkd0 > w->unkd4 && (p->active & 3)) {
					p->active = 0;
					w->unkd0--;
					changes++;
				}
			}
			respawned = true;
			push = true;
		}
		if (push) {
			p->inc.x = p->unk1c * w->windspeedx;
			p->inc.z = p->unk1c * w->windspeedz;
		}
	}
}

} // namespace

void weatherTickRain(weatherdata *weather)
{
	weatherdata *w = weather;
	if (w->unk90 > 0) {
		w->unk88 += (w->unk8c - w->unk88) / (f32)w->unk90;
		w->unk90--;
	}
	for (s32 i = 0; i < 3; i++) {
		weather58 *lane = &w->unk58[i];
		if (lane->unk08 > 0) {
			lane->unk00 += (lane->unk04 - lane->unk00) / (f32)lane->unk08;
			lane->unk08--;
		}
	}
	for (s32 i = 0; i < 3; i++) {
		const s32 v = (s32)(32767.0f * w->unk58[i].unk00 * w->unk88);
		if (lvIsPaused() || v <= 0) {
			if (w->audiohandles[i]) {
				audioStop(w->audiohandles[i]);
			}
			continue;
		}
		if (!w->audiohandles[i]) {
			sndStart(0, s_LaneSounds[i], &w->audiohandles[i], -1, -1, -1.0f, -1, -1);
			w->unkf8 = s_LaneSounds[i];
		}
		if (w->audiohandles[i] && sndGetState(w->audiohandles[i])) {
			sndAdjust(&w->audiohandles[i], 0, v * 3 / 4, -1, w->unkf8, 1.0f, 1, 0, 1);
		}
	}
	if (w->unkc0 > 0) {
		const s32 step = g_Vars.lvupdate60;
		if (w->unkc0 < step) {
			w->unkb8 = w->unkbc;
		} else {
			w->unkb8 += (w->unkbc - w->unkb8) / (f32)w->unkc0 * (f32)step;
			w->unkc0 -= step;
		}
	}
	const bool turned = s_tickWind(w);
	s_tickParticles(w, turned, false);
	if (w->intensity == 0 && w->unkd0 < 100) {
		func0f131678(3);
	}
}

void weatherTickSnow(weatherdata *weather)
{
	weatherdata *w = weather;
	const bool turned = s_tickWind(w);
	weatherparticledata *data = w->particledata[0];
	if (data) {
		static const f32 rates[8] = {0.04f, -0.03f, 0.04f, 0.03f, 0.02f, 0.01f, -0.01f, -0.02f};
		const f32 f = g_Vars.lvupdate60f;
		for (s32 j = 0; j < 8; j++) {
			f32 &phase = data->unk3ec8[j];
			phase += rates[j] * f;
			if (phase > TWO_PI) {
				phase -= TWO_PI;
			} else if (phase < 0) {
				phase += TWO_PI;
			}
		}
	}
	s_tickParticles(w, turned, true);
}

void weatherTick(void)
{
	weatherdata *w = g_WeatherData;
	if (!w) {
		return;
	}
	const weathercfg *cfg = g_CurWeatherConfig;
	if (cfg->zmax != 0 && g_Vars.currentplayer && g_Vars.currentplayer->cam_pos.z < cfg->zmax) {
		return;
	}
	if ((cfg->flags & WEATHERFLAG_CUTSCENES) && g_Vars.tickmode != TICKMODE_CUTSCENE) {
		return;
	}
	if (!g_WeatherTickEnabled) {
		return;
	}
	if (w->type == WEATHERTYPE_RAIN) {
		weatherTickRain(w);
	} else if (w->type == WEATHERTYPE_SNOW) {
		weatherTickSnow(w);
	}
}
