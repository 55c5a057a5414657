/*
 * Weather drawing: rain streaks and snowflakes around the camera, rain
 * splashes, the muffling of rain indoors and lightning with its thunder.
 *
 * Each drawn view first re-centres the particle set on its camera: a
 * particle's position is relative to the camera position of the last draw,
 * and moving that origin wraps every particle back into the box (a jump
 * larger than the box moves them by half the box instead, so they do not
 * all land on one face). Vertices are then written relative to the camera
 * and drawn with the world-to-screen matrix stripped of its translation.
 *
 * Weather-proof rooms near the camera (the camera's room and on-screen
 * neighbours whose boxes meet the weather box, at most 50) clip the
 * precipitation: a rain streak that crosses one is dropped, a snowflake
 * inside one is hidden and one near its sides fades.
 *
 * Index:
 *   [SECTION] shared set-up
 *   [SECTION] rain
 *   [SECTION] snow
 *   [SECTION] gate
 */
#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/menurender.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/roomlight.h"
#include "game/sparks.h"
#include "game/tex.h"
#include "game/weather.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "../weapons/textgbi.h"

using textgbi::emit;
using textgbi::emitPtr;

// Draws the current rain or snow for one view and advances the state that belongs to drawing.
// weatherRender decides whether there is anything to draw and passes on to the rain or the snow
// routine. Both call s_setup first, because it moves the particles, and then collect nearby rooms,
// load a colour table and write vertices in small batches. The shared state is the weatherdata:
// the tick moves the particles and eases levels, while the draw wraps positions, picks the targets
// of the indoor muffling and runs the lightning counter. Functions that add commands take the
// display-list pointer and return the advanced one, which the caller must keep.
extern "C" struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
		s32 fxbus, s32 fxmix);


namespace {

/* Drawing tuning values; the debug hook that could override them does nothing. */
constexpr u32 RAINCOL1 = 0xaaaaaa1f;
constexpr u32 RAINCOL2 = 0x11111844;
constexpr f32 RAINWIDTH = 1;
constexpr f32 RAINOUT = 50;
constexpr f32 CDDIV = 2500;
constexpr bool WETCLIP = true;
constexpr bool BOUNDER = true;
constexpr f32 SNOWWIDTH = 5;
constexpr u32 SNOWCOL1 = 0x8888aaff;

constexpr s32 SPARKTYPE_RAINSPLASH = 15;
constexpr s32 MAXNEIGHBOURS = 20;
constexpr u32 AUDIOEVENT_PITCH = 16;

// near is filled breadth-first from the camera's room and serves the splashes; clip is the
// weather-proof subset of it and serves the clipping, so it cannot outgrow an array of the same
// size.
struct NearRooms {
	RoomNum near[WEATHER_MAXNEARROOMS];
	s32 numnear = 0;
	RoomNum clip[WEATHER_MAXNEARROOMS];
	s32 numclip = 0;
};

f32 s_random(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

s16 s_clamp16(f32 v)
{
	// Written as a negated comparison so that NaN lands here too and becomes 0; casting NaN or an
	// out-of-range float to s16 would be undefined.
	if (!(v > -32768.0f)) {
		return v != v ? 0 : -32768;
	}
	return v >= 32767.0f ? 32767 : (s16)v;
}

Col s_col(u32 rgba)
{
	return Col{(u8)(rgba >> 24), (u8)(rgba >> 16), (u8)(rgba >> 8), (u8)rgba};
}

/* The vertex load of count vertices into slots from 0. */
u32 s_vtxCmd(s32 count)
{
	// The count less one sits from bit 20 and the byte size in the low bits: 8 vertices of 12
	// bytes give 0x04700060, the constant the snow uses for a full batch. A count of 0 would
	// underflow, so callers must not pass it.
	return 0x04000000u | (u32)(count - 1) << 20 | (u32)(count * (s32)sizeof(Vtx));
}

textureconfig *s_generalTex(s32 index)
{
	return g_TexGeneralConfigs ? &g_TexGeneralConfigs[index] : nullptr;
}

// Besides sending render state this rewrites every particle's position, so it must run before the
// positions are read. It uses the particle set and the current player unchecked; weatherRender
// tests both.
Gfx *s_setup(Gfx *gdl, weatherdata *weather, bool snow)
{
	if (snow) {
		texSelect(&gdl, s_generalTex(0), 4, 0, 2, 1, nullptr);
	} else {
		texSelect(&gdl, s_generalTex(1), 2, 1, 2, 1, nullptr);
	}
	gdl = emit(gdl, 0xba001402, 0);
	gdl = emit(gdl, 0xba000602, 0xc0);
	gdl = emit(gdl, 0xb900031d, 0x005049d8);
	gdl = emit(gdl, 0xb9000002, 0);
	gdl = emit(gdl, 0xba001001, 0);
	gdl = emit(gdl, 0xba000903, 0xc00);
	gdl = emit(gdl, 0xfcff99ff, 0xff327f3f);

	Mtxf view;
	if (const Mtxf *w2s = camGetWorldToScreenMtxf()) {
		mtx4Copy(w2s, &view);
	} else {
		mtx4LoadIdentity(&view);
	}
	// The vertices are already relative to the camera, so keeping the translation would apply the
	// camera position a second time.
	view.m[3][0] = 0;
	view.m[3][1] = 0;
	view.m[3][2] = 0;
	if (Mtx *mtx = gfxAllocateMatrix()) {
		mtxF2L(&view, mtx);
		gdl = emitPtr(gdl, 0x01020040, mtx);
	}

	weatherparticledata *data = weather->particledata[0];
	const coord &cam = g_Vars.currentplayer->cam_pos;
	coord delta;
	bool jump = false;
	for (s32 a = 0; a < 3; a++) {
		delta.f[a] = cam.f[a] - data->unk3e80.f[a];
		// The wrap below adds or subtracts one box length at most, so it cannot absorb a larger
		// move. With a box of -800 to 800 the limit is 1600; passing it on a single axis replaces
		// the delta on all three.
		jump |= fabsf(delta.f[a]) > fabsf(data->boundarymin.f[a]) + fabsf(data->boundarymax.f[a]);
	}
	if (jump) {
		for (s32 a = 0; a < 3; a++) {
			delta.f[a] = data->boundaryrange.f[a] * 0.5f;
		}
	}
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		weatherparticle *p = &data->particles[i];
		for (s32 a = 0; a < 3; a++) {
			// v is measured from the box's low face. With a box of -800 to 800 and a camera that
			// moved 100, a particle at -750 gives -50, wraps to 1550 and ends at 750, on the far
			// side.
			f32 v = p->pos.f[a] - data->boundarymin.f[a] - delta.f[a];
			if (v < 0) {
				v += data->boundaryrange.f[a];
			}
			if (v > data->boundaryrange.f[a]) {
				v -= data->boundaryrange.f[a];
			}
			p->pos.f[a] = v + data->boundarymin.f[a];
		}
	}
	// Stored only after the loop, since the deltas were taken from the old origin. The draw
	// routines add this origin back to get world positions for the room and camera tests.
	data->unk3e80 = cam;
	return gdl;
}

bool s_boxesOverlap(const f32 *amin, const f32 *amax, const f32 *bmin, const f32 *bmax)
{
	// Boxes that merely touch count as overlapping.
	for (s32 a = 0; a < 3; a++) {
		if (amin[a] > bmax[a] || amax[a] < bmin[a]) {
			return false;
		}
	}
	return true;
}

void s_findNearRooms(const weatherparticledata *data, NearRooms *out)
{
	// Both lists are emptied before the checks, so an invalid camera room leaves nothing to clip
	// against and nowhere to splash.
	out->numnear = 0;
	out->numclip = 0;
	const s32 camroom = g_Vars.currentplayer->cam_room;
	if (!g_Rooms || camroom < 0 || camroom >= g_Vars.roomcount) {
		return;
	}
	const coord &cam = g_Vars.currentplayer->cam_pos;
	f32 boxmin[3], boxmax[3];
	for (s32 a = 0; a < 3; a++) {
		boxmin[a] = cam.f[a] + data->boundarymin.f[a];
		boxmax[a] = cam.f[a] + data->boundarymax.f[a];
	}
	out->near[out->numnear++] = (RoomNum)camroom;
	// numnear grows while this loop runs, which is what spreads the search to neighbours of
	// neighbours. It goes on only through accepted rooms, and the listed test keeps rooms that
	// border each other from being added again.
	for (s32 i = 0; i < out->numnear; i++) {
		RoomNum neighbours[MAXNEIGHBOURS + 1];
		const s32 count = bgRoomGetNeighbours(out->near[i], neighbours, MAXNEIGHBOURS);
		for (s32 k = 0; k < count && out->numnear < WEATHER_MAXNEARROOMS; k++) {
			const s32 room = neighbours[k];
			if (room < 0 || room >= g_Vars.roomcount || !(g_Rooms[room].flags & ROOMFLAG_ONSCREEN)) {
				continue;
			}
			bool listed = false;
			for (s32 j = 0; j < out->numnear && !listed; j++) {
				listed = out->near[j] == room;
			}
			if (!listed && s_boxesOverlap(g_Rooms[room].bbmin, g_Rooms[room].bbmax, boxmin, boxmax)) {
				out->near[out->numnear++] = (RoomNum)room;
			}
		}
	}
	for (s32 i = 0; i < out->numnear; i++) {
		if (weatherIsRoomWeatherProof(out->near[i])) {
			out->clip[out->numclip++] = out->near[i];
		}
	}
}

/* One four-triangle command from up to four triangles of slots; missing ones stay (0, 0, 0). */
Gfx *s_tri4(Gfx *gdl, const u8 (*tris)[3], s32 count)
{
	// Each corner is a 4-bit slot number: the first two of a triangle go into w1, the third into
	// w0. Triangle 1 with slots 3, 4, 5 adds 0x4300 to w1 and 0x50 to w0. Slots above 15 would be
	// cut off.
	u32 w0 = 0xb1000000, w1 = 0;
	for (s32 k = 0; k < count; k++) {
		w1 |= (u32)(tris[k][0] & 0xf) << (8 * k) | (u32)(tris[k][1] & 0xf) << (8 * k + 4);
		w0 |= (u32)(tris[k][2] & 0xf) << (4 * k);
	}
	return emit(gdl, w0, w1);
}

// [SECTION] rain

void s_lightning(weatherdata *w)
{
	g_SkyLightningActive = 0;
	// A negative counter means no strike is running. Each call then has a chance of unkc4 to start
	// one, 0.03 at intensity 3; intensity 0 sets it to -1, which no draw can fall below.
	if (w->unk94 < 0) {
		if (s_random() < w->unkc4) {
			func0f131610(w);
		}
		return;
	}
	const s32 f = w->unk94;
	// The sky flag is raised one call ahead of the room flash: with unk98 at 3, the sky lights at
	// count 2 and the rooms at count 3.
	if (f + 1 == w->unk98 || f + 1 == w->unk9c || f + 1 == w->unka0) {
		g_SkyLightningActive = 1;
	}
	if (f == w->unk98 || f == w->unk9c || f == w->unka0) {
		const s32 brightness = f == w->unk9c ? 200 : 150;
		for (s32 room = 1; room < g_Vars.roomcount; room++) {
			if (!weatherIsRoomWeatherProof(room)) {
				roomSetFlashBrightness(room, brightness);
			}
		}
	}
	// func0f131610 puts the flashes at counts 1 to 8 and this one at 10 to 25, so thunder follows
	// all three flashes.
	if (f == w->unka4) {
		static const s16 sounds[10] = {(s16)0x80ba, (s16)0x80bb, (s16)0x80bc, (s16)0x80bd, (s16)0x80be,
				(s16)0x80bf, (s16)0x80c0, (s16)0x80c1, (s16)0x80c2, (s16)0x80c3};
		// Both random numbers are drawn before the sound handle is looked at, so the number of
		// draws does not depend on whether thunder is still playing.
		f32 pitch = 0.4f + 1.5f * s_random();
		const f32 pick = s_random();
		// Ten equal slices: a pick of 0.25 stops at k = 2, and anything above the last limit of
		// about 0.9 keeps index 9.
		s32 index = 9;
		for (s32 k = 0; k < 9; k++) {
			if (pick <= 0.1f * (f32)(k + 1)) {
				index = k;
				break;
			}
		}
		if (!w->audiohandles[3]) {
			w->unkf8 = sounds[index];
			sndStart(0, sounds[index], &w->audiohandles[3], -1, -1, -1.0f, -1, -1);
			w->unk58[3].unk00 = 1.0f;
			if (w->audiohandles[3]) {
				/* The loudness of the rain loops: lane 3's level under the master factor. */
				s32 vol = (s32)(32767.0f * w->unk58[3].unk00 * w->unk88);
				if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
					vol /= 2;
				}
				sndAdjust(&w->audiohandles[3], 0, vol, -1, w->unkf8, 1.0f, 1, 0, 1);
				s32 bits;
				// The event takes an integer argument, so the float's bit pattern is copied
				// unchanged; a cast would cut the pitch down to 0 or 1.
				memcpy(&bits, &pitch, sizeof(bits));
				audioPostEvent(w->audiohandles[3], AUDIOEVENT_PITCH, bits);
			}
		}
	}
	w->unk94++;
	// The count runs on long after the thunder, which keeps the random start above from beginning
	// another strike for the rest of these calls.
	if (w->unk94 > 150) {
		w->unk94 = -1;
	}
}

bool s_streakClipped(const NearRooms &nr, const coord &a, const coord &dir)
{
	// dir is the whole offset to the streak's other end, not a unit direction. The cheap box
	// comparison comes first, so the exact line test runs only for rooms the streak's bounds
	// touch.
	coord b = {{{a.x + dir.x, a.y + dir.y, a.z + dir.z}}};
	const f32 segmin[3] = {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
	const f32 segmax[3] = {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
	for (s32 i = 0; i < nr.numclip; i++) {
		const room &r = g_Rooms[nr.clip[i]];
		if (!s_boxesOverlap(r.bbmin, r.bbmax, segmin, segmax) || !BOUNDER) {
			continue;
		}
		const s32 bbmin[3] = {(s32)r.bbmin[0], (s32)r.bbmin[1], (s32)r.bbmin[2]};
		const s32 bbmax[3] = {(s32)r.bbmax[0], (s32)r.bbmax[1], (s32)r.bbmax[2]};
		if (bgTestLineIntersectsIntBbox(&a, &dir, bbmin, bbmax)) {
			return true;
		}
	}
	return false;
}

void s_splash(const NearRooms &nr, const coord &world, weatherparticle *p, s32 *budget)
{
	// A splash needs a drop inside the room's box whose next step of inc.y would take it through
	// the box's bottom. With the bottom at 0, a drop at height 20 falling 35 qualifies, and the
	// splash is placed at height 0.
	for (s32 i = 0; i < nr.numnear; i++) {
		const room &r = g_Rooms[nr.near[i]];
		if (world.x >= r.bbmin[0] && world.x <= r.bbmax[0] && world.z >= r.bbmin[2] && world.z <= r.bbmax[2]
				&& r.bbmin[1] <= world.y && world.y <= r.bbmax[1] && r.bbmin[1] > world.y + p->inc.y) {
			coord pos = {{{world.x, r.bbmin[1], world.z}}};
			sparksCreate(nr.near[i], nullptr, &pos, &p->inc, nullptr, SPARKTYPE_RAINSPLASH);
			(*budget)--;
		}
	}
}

Gfx *s_flushRain(Gfx *gdl, Vtx *vtx, s32 numtris)
{
	static const u8 tris[4][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
	// Covers an empty last batch, where vtx may be null and a count of 0 would spoil the vertex
	// command.
	if (numtris <= 0) {
		return gdl;
	}
	gdl = emitPtr(gdl, s_vtxCmd(numtris * 3), vtx);
	return s_tri4(gdl, tris, numtris);
}

} // namespace

Gfx *weatherRenderRain(Gfx *gdl, weatherdata *weather, s32 set)
{
	(void)set;
	weatherdata *w = weather;
	weatherparticledata *data = w->particledata[0];
	// Splashes stop once a drop has made one, and there are none in a draw for which no game time
	// passed.
	s32 budget = g_Vars.lvupdate240 > 0 ? 1 : 0;
	gdl = s_setup(gdl, w, false);

	const s32 camroom = g_Vars.currentplayer->cam_room;
	// Only the target and duration are set here; weatherTickRain moves unk88. The two thresholds
	// let a fade start only from near the opposite end: the first of 9 steps from 1 towards 0.65
	// gives about 0.96, below 0.99, so later draws do not restart it. Leaving the room halfway
	// lets the fade finish before the level rises again.
	if (weatherIsRoomWeatherProof(camroom)) {
		if (w->unk88 > 0.99f) {
			w->unk8c = 0.65f;
			w->unk90 = 9;
		}
	} else if (w->unk88 < 0.66f) {
		w->unk8c = 1.0f;
		w->unk90 = 7;
	}
	if (g_Vars.lvupdate240 > 0) {
		s_lightning(w);
	}

	NearRooms nr;
	if (WETCLIP) {
		s_findNearRooms(data, &nr);
	}

	u32 *cols = gfxAllocateColours(2);
	if (!cols) {
		return gdl;
	}
	const Col c[2] = {s_col(RAINCOL1), s_col(RAINCOL2)};
	memcpy(cols, c, sizeof(c));
	gdl = emitPtr(gdl, 0x07040008, cols);

	// Offset from a drop to the streak's upper end: up by the eased height unkb8 and back against
	// the wind by five times its speed, so a wind of 20 on x leans it by -100.
	const coord lean = {{{-(RAINOUT / 10) * w->windspeedx, w->unkb8, -(RAINOUT / 10) * w->windspeedz}}};
	Vtx *vtx = nullptr;
	s32 numtris = 0;
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		weatherparticle *p = &data->particles[i];
		if (!(p->active & 3)) {
			continue;
		}
		const coord world = {{{data->unk3e80.x + p->pos.x, data->unk3e80.y + p->pos.y, data->unk3e80.z + p->pos.z}}};
		if (!cam0f0b5b9c(&world, 150)) {
			continue;
		}
		const f32 d = sqrtf(p->pos.x * p->pos.x + p->pos.z * p->pos.z);
		// A drop straight above or below the camera has no horizontal direction, and the divisions
		// below would be by zero.
		if (d < 1e-5f) {
			continue;
		}
		// This comes before the splash, so a drop whose streak is clipped makes none.
		if (WETCLIP && nr.numclip > 0 && s_streakClipped(nr, world, lean)) {
			continue;
		}
		if (budget > 0) {
			s_splash(nr, world, p, &budget);
		}
		// Streaks widen with horizontal distance: at 500 the width is 1 + 500 / 250 = 3. side lies
		// at right angles to the horizontal direction from the camera, which turns the streak to
		// face it.
		const f32 width = RAINWIDTH * (1 + d / (CDDIV / 10));
		const f32 nx = p->pos.x / d, nz = p->pos.z / d;
		const coord side = {{{nz * width, 0, -nx * width}}};
		if (numtris == 0 && !(vtx = gfxAllocateVertices(12))) {
			/* Display-list memory is used up: the rest of this frame's rain is not drawn. */
			break;
		}
		Vtx *v = &vtx[numtris * 3];
		const coord corners[3] = {{{{p->pos.x + side.x, p->pos.y, p->pos.z + side.z}}},
				{{{p->pos.x - side.x, p->pos.y, p->pos.z - side.z}}},
				{{{p->pos.x - side.x + lean.x, p->pos.y + lean.y, p->pos.z - side.z + lean.z}}}};
		static const s16 texels[3][2] = {{0, 8}, {8, 8}, {8, 0}};
		for (s32 k = 0; k < 3; k++) {
			v[k].x = s_clamp16(corners[k].x);
			v[k].y = s_clamp16(corners[k].y);
			v[k].z = s_clamp16(corners[k].z);
			v[k].flags = 0;
			// The colour field is a byte offset into the table of 4-byte colours, so 4 picks
			// RAINCOL2 for the upper end and 0 picks RAINCOL1 for the lower two corners.
			v[k].colour = k == 2 ? 4 : 0;
			v[k].s = (s16)(texels[k][0] * 32);
			v[k].t = (s16)(texels[k][1] * 32);
		}
		if (++numtris == 4) {
			gdl = s_flushRain(gdl, vtx, numtris);
			numtris = 0;
		}
	}
	// Sends the one to three triangles left over from the last batch.
	return s_flushRain(gdl, vtx, numtris);
}

// [SECTION] snow

Gfx *weatherRenderSnow(Gfx *gdl, weatherdata *weather, s32 set)
{
	(void)set;
	weatherdata *w = weather;
	weatherparticledata *data = w->particledata[0];
	gdl = s_setup(gdl, w, true);

	NearRooms nr;
	s_findNearRooms(data, &nr);
	f32 inner[WEATHER_MAXNEARROOMS][2][3], outer[WEATHER_MAXNEARROOMS][2][3];
	for (s32 i = 0; i < nr.numclip; i++) {
		const room &r = g_Rooms[nr.clip[i]];
		for (s32 a = 0; a < 3; a++) {
			// inner is the room's box grown by the flake size, so a flake is hidden before its
			// corners reach into the room; outer adds the 50 units over which it fades.
			inner[i][0][a] = r.bbmin[a] - SNOWWIDTH;
			inner[i][1][a] = r.bbmax[a] + SNOWWIDTH;
			outer[i][0][a] = inner[i][0][a] - 50;
			outer[i][1][a] = inner[i][1][a] + 50;
		}
	}

	f32 spin[8][4][2];
	for (s32 j = 0; j < 8; j++) {
		for (s32 c = 0; c < 4; c++) {
			// The four corners sit a quarter turn apart. The eight angles are turned by
			// weatherTickSnow and shared among the flakes, so sines and cosines are worked out
			// once per draw.
			const f32 angle = data->unk3ec8[j] + (f32)c * 1.5707964f;
			spin[j][c][0] = sinf(angle);
			spin[j][c][1] = cosf(angle);
		}
	}

	u32 *cols = gfxAllocateColours(16);
	if (!cols) {
		return gdl;
	}
	for (s32 k = 0; k < 16; k++) {
		Col c = s_col(SNOWCOL1);
		// Alpha falls by 15 per entry, from 255 at entry 0 to 30 at entry 15, so a higher index
		// means a fainter flake.
		c.a = (u8)((17 - k) * 255 / 17);
		memcpy(&cols[k], &c, sizeof(c));
	}
	gdl = emitPtr(gdl, 0x073c0040, cols);

	Vtx *vtx = nullptr;
	s32 numflakes = 0;
	for (s32 i = 0; i < WEATHER_NUMPARTICLES; i++) {
		weatherparticle *p = &data->particles[i];
		if (!(p->active & 3)) {
			continue;
		}
		const coord world = {{{data->unk3e80.x + p->pos.x, data->unk3e80.y + p->pos.y, data->unk3e80.z + p->pos.z}}};
		if (!cam0f0b5b9c(&world, 5)) {
			continue;
		}
		const f32 d = sqrtf(p->pos.x * p->pos.x + p->pos.z * p->pos.z);
		if (d < 1e-5f) {
			continue;
		}
		f32 fade = 0;
		bool hidden = false;
		for (s32 r = 0; r < nr.numclip && !hidden; r++) {
			bool inouter = true, ininner = true;
			for (s32 a = 0; a < 3; a++) {
				inouter &= world.f[a] > outer[r][0][a] && world.f[a] < outer[r][1][a];
				ininner &= world.f[a] > inner[r][0][a] && world.f[a] < inner[r][1][a];
			}
			if (!inouter) {
				continue;
			}
			if (ininner) {
				hidden = true;
				break;
			}
			// Only x and z are visited, so height above or below a room does not fade a flake. The
			// part rises from 0 at the outer edge to 1 at the inner one: 10 units outside inner
			// gives 40 / 50 = 0.8. An axis within the inner range keeps -1, which fmaxf ignores.
			for (s32 a = 0; a < 3; a += 2) {
				f32 part = -1;
				if (world.f[a] <= inner[r][0][a]) {
					part = fabsf(world.f[a] - outer[r][0][a]) / 50;
				} else if (world.f[a] >= inner[r][1][a]) {
					part = fabsf(world.f[a] - outer[r][1][a]) / 50;
				}
				fade = fmaxf(fade, part);
			}
		}
		if (hidden) {
			continue;
		}
		const f32 len = sqrtf(p->pos.x * p->pos.x + p->pos.y * p->pos.y + p->pos.z * p->pos.z);
		const f32 ux = p->pos.x / len, uy = p->pos.y / len, uz = p->pos.z / len;
		const f32 h = sqrtf(ux * ux + uz * uz);
		// A and B are unit vectors at right angles to the line of sight and to each other, so the
		// flake faces the camera. h is not zero because flakes with almost no horizontal distance
		// were skipped above.
		const coord A = {{{uz / h, 0, -ux / h}}};
		const coord B = {{{ux * uy / h, -h, uz * uy / h}}};
		for (s32 a = 0; a < 3; a++) {
			const f32 v = p->pos.f[a];
			// Flakes also fade within 150 of the box's faces, which makes the wrap from one face
			// to the other less visible. With a low face of -800, a flake at -750 gets 100 / 150,
			// colour index 10 and alpha 105.
			if (v < data->boundarymin.f[a] + 150) {
				fade = fmaxf(fade, (data->boundarymin.f[a] + 150 - v) / 150);
			} else if (v > data->boundarymax.f[a] - 150) {
				fade = fmaxf(fade, (v - data->boundarymax.f[a] + 150) / 150);
			}
		}
		s32 colour = (s32)(16 * fade);
		// A full fade gives 16, one past the table, hence the limit of 15.
		colour = colour > 15 ? 15 : colour < 0 ? 0 : colour;

		if (numflakes == 0 && !(vtx = gfxAllocateVertices(8))) {
			break;
		}
		Vtx *v = &vtx[numflakes * 4];
		// The look comes from the particle's index, so it stays the same from draw to draw: the
		// two low bits choose a quarter of the texture, the next three the spin. Particle 13 gets
		// spin 3 and the quarter at column 1, row 0.
		const s32 phase = (i >> 2) & 7;
		const s32 ca = i & 1, cb = (i >> 1) & 1;
		const s16 texels[4][2] = {{(s16)(8 * ca), (s16)(8 + 8 * cb)}, {(s16)(8 + 8 * ca), (s16)(8 + 8 * cb)},
				{(s16)(8 + 8 * ca), (s16)(8 * cb)}, {(s16)(8 * ca), (s16)(8 * cb)}};
		for (s32 c = 0; c < 4; c++) {
			const f32 sn = spin[phase][c][0], cs = spin[phase][c][1];
			v[c].x = s_clamp16(p->pos.x + SNOWWIDTH * (sn * A.x + cs * B.x));
			v[c].y = s_clamp16(p->pos.y + SNOWWIDTH * (sn * A.y + cs * B.y));
			v[c].z = s_clamp16(p->pos.z + SNOWWIDTH * (sn * A.z + cs * B.z));
			v[c].flags = 0;
			v[c].colour = (u8)(colour * 4);
			v[c].s = (s16)(texels[c][0] * 32);
			v[c].t = (s16)(texels[c][1] * 32);
		}
		if (++numflakes == 2) {
			gdl = emitPtr(gdl, 0x04700060, vtx);
			// Same packing as s_tri4: each flake is two triangles, (0, 1, 2) and (2, 3, 0), with
			// the second flake's slots 4 higher.
			gdl = emit(gdl, 0xb1004602, 0x76543210);
			numflakes = 0;
		}
	}
	if (numflakes == 1) {
		gdl = emitPtr(gdl, s_vtxCmd(4), vtx);
		gdl = emit(gdl, 0xb1000002, 0x3210);
	}
	return gdl;
}

// [SECTION] gate

Gfx *weatherRender(Gfx *gdl)
{
	weatherdata *w = g_WeatherData;
	if (!w || !w->particledata[0] || !g_Vars.currentplayer) {
		return gdl;
	}
	const weathercfg *cfg = g_CurWeatherConfig;
	// These two tests match those in weatherTick, so weather that is not drawn here is not moved
	// there either. A zmax of 0 means no limit; with -2000, a camera at z -2500 sees no weather.
	if (cfg->zmax != 0 && cfg->zmax > g_Vars.currentplayer->cam_pos.z) {
		return gdl;
	}
	if ((cfg->flags & WEATHERFLAG_CUTSCENES) && g_Vars.tickmode != TICKMODE_CUTSCENE) {
		return gdl;
	}
	gdl = emitPtr(gdl, 0x06000000, var800613a0);
	gdl = emitPtr(gdl, 0x06000000, var80061380);
	// s_setup later replaces the texture and most of these settings for the snow; the 0xb7000000
	// and 0xba000402 commands are sent only here.
	if (w->type == WEATHERTYPE_SNOW) {
		texSelect(&gdl, s_generalTex(1), 2, 1, 2, 1, nullptr);
		gdl = emit(gdl, 0xba001402, 0);
		gdl = emit(gdl, 0xba000602, 0x80);
		gdl = emit(gdl, 0xb900031d, 0x005049d8);
		gdl = emit(gdl, 0xb9000002, 0);
		gdl = emit(gdl, 0xba001001, 0);
		gdl = emit(gdl, 0xba000903, 0xc00);
		gdl = emit(gdl, 0xfcffffff, 0xfffe793c);
		gdl = emit(gdl, 0xb7000000, 0x204);
		gdl = emit(gdl, 0xba000402, 0x20);
	}
	if (w->type == WEATHERTYPE_RAIN) {
		gdl = weatherRenderRain(gdl, w, 0);
	} else if (w->type == WEATHERTYPE_SNOW) {
		gdl = weatherRenderSnow(gdl, w, 0);
	}
	return gdl;
}
