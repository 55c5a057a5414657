/*
 * Blood splats: wall-hit decals of blood that a character leaves behind.
 *
 * A shot character sprays blood along the shot's direction behind the
 * wound; a wounded character that moves about drips onto the floor, paced by
 * how many shots it took; a dying or dead one drips a few times more. Each
 * splat is one short ray (180 units) cast at a small random angle from the
 * base direction: the first background hit along it, or for sprays an
 * on-screen object that takes wall hits, receives a decal sized by the ray's
 * length. The per-character counters (chrdata) pace the drips and cap the
 * wounded drips at 39 by fading the oldest. Random draws keep their order.
 * Main thread only.
 */
#include "game/splat.h"

#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/portal.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "splat_local.h"

/* Tuning values kept from the console game (constants). */
f32 var8007f8a0 = 0.15f; /* size per unit of ray length */
f32 var8007f8a8 = 12;    /* spread angle in degrees */
// Used both as the ray's length and as the limit a background hit must stay strictly below to
// count.
f32 g_SplatMaxDistance = 180;
f32 var8007f8b4 = 5;  /* smallest splat */
f32 var8007f8b8 = 50; /* largest splat */

#define SPLAT_MAXROOMS       20
#define SPLAT_MAXWOUNDED     39
#define SPLAT_NUMTEXTURES    3502
#define SPLAT_RACE_ZOZEVO    1
#define SPLAT_BODY_ZOZEVO    91
#define SPLAT_DEGTORAD       (6.282185f / 360.0f)

namespace {

f32 frac(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

f32 dist(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

// A zero vector is left as it is, which avoids dividing by zero.
void normalise(coord *v)
{
	const f32 len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);

	if (len > 0) {
		v->x /= len, v->y /= len, v->z /= len;
	}
}

// The bounds may come in either order and both are included, so a ray that runs towards smaller
// coordinates needs no special case.
bool between(f32 v, f32 a, f32 b)
{
	return a < b ? v >= a && v <= b : v >= b && v <= a;
}

bool isZozevo(const chrdata *chr)
{
	return chr->race == SPLAT_RACE_ZOZEVO || chr->bodynum == SPLAT_BODY_ZOZEVO;
}

/* The splat's size, width or height: the base plus a random amount within half of it, capped. */
f32 jitter(f32 size)
{
	// Size 20 gives half 10 and a result of 10 to 30; size 5 gives half 2 and 3 to 7, so the
	// result can fall below the smallest splat. Size 50 draws 25 to 75, and everything above 50 is
	// cut back to 50.
	s32 half = (s32)(size * 0.5f);

	if (half < 1) {
		half = 1;
	}

	f32 v = size + (f32)((s32)(rngRandom() % (u32)(half * 2 + 1)) - half);
	return v > var8007f8b8 ? var8007f8b8 : v;
}

} // namespace

extern "C" {

void splatsTick(void)
{
}

// A zero shot count also stops splatTickChr for this character until splatsCreateForChrHit counts
// a new hit.
void splatResetChr(chrdata *chr)
{
	chr->bulletstaken = 0;
	chr->tickssincesplat = 0;
	chr->stdsplatsadded = 0;
	chr->woundedsplatsadded = 0;
	chr->deaddropsplatsadded = 0;
	chr->splatsdroppedhere = 0;
	chr->lastdroppos = {{{0, 0, 0}}};
}

// Turns a finished hit record into a decal. The random draws run in a fixed order: texture
// (skipped for type 2), size factor, width, height, rotation.
void splat0f14986c(splatdata *sd)
{
	s32 translucent = sd->translucent;
	u8 minalpha = 192;

	if (sd->objprop && sd->objprop->type == PROPTYPE_OBJ && sd->objprop->obj
			&& (sd->objprop->obj->type == OBJTYPE_GLASS || sd->objprop->obj->type == OBJTYPE_TINTEDGLASS)) {
		translucent = 1;
		minalpha = 64;
	}

	const s16 texnum = sd->splattype == 2 ? 12 : (s16)(9 + rngRandom() % 3);

	// Half the draws give 1.5, a third give 5 and a sixth give 3. A hit 100 units away has a base
	// of 15, so the size becomes 22.5, 50 (capped from 75) or 45.
	const u32 pick = rngRandom() % 6;
	const f32 factor = pick < 3 ? 1.5f : pick < 5 ? 5.0f : 3.0f;
	f32 size = dist(sd->gunpos, sd->unk0c) * var8007f8a0 * factor;
	size = size > var8007f8b8 ? var8007f8b8 : size < var8007f8b4 ? var8007f8b4 : size;

	// The caller's scale is applied after the clamping, so a drip at scale 0.3 is at most 15 units
	// wide.
	const f32 width = jitter(size) * sd->unk50;
	const f32 height = jitter(size) * sd->unk50;

	wallhitChooseBloodColour(sd->chrprop);
	wallhitCreateWith20Args(&sd->relpos, &sd->unk18, &sd->chrprop->pos, NULL, NULL, texnum, (RoomNum)sd->room,
		sd->objprop, sd->chrprop, (s8)sd->mtxindex, 0, sd->chr, width, height, minalpha, 255, (s32)(rngRandom() % 360),
		(u32)sd->timermax, (u32)sd->timerspeed, translucent);

	if (sd->iszozevo) {
		RoomNum rooms[2] = {(RoomNum)sd->room, -1};
		smokeCreateSimple(&sd->unk0c, rooms, 13);
	}
}

// Casts one ray and places at most one decal, returning 1 or 0 so that splatsCreate can add up the
// results.
s32 splat0f149274(f32 scale, prop *chrprop, shotdata *shot, f32 extradist, s32 iszozevo, s32 splattype, s32 timermax,
		chrdata *chr, s32 timerspeed)
{
	// Works on a copy with an emptied hit list, so the caller's shot keeps its contents and old
	// hits are not taken for new ones.
	shotdata sd = *shot;
	sd.penetration = 1;
	memset(sd.hits, 0, sizeof(sd.hits));

	const coord start = sd.gunpos3d;
	const coord end = {{{start.x + g_SplatMaxDistance * sd.gundir3d.x, start.y + g_SplatMaxDistance * sd.gundir3d.y,
		start.z + g_SplatMaxDistance * sd.gundir3d.z}}};

	// The rooms from the character to the start, then along the ray.
	RoomNum mid[8], last[8];
	RoomNum rooms[SPLAT_MAXROOMS * 2 + 2];
	rooms[0] = -1;
	portal00018148(&chrprop->pos, &start, chrprop->rooms, mid, rooms, SPLAT_MAXROOMS);

	s32 n = 0;
	while (n < SPLAT_MAXROOMS && rooms[n] != -1) {
		n++;
	}

	// The second list starts on the first one's terminator, joining both into one run of rooms.
	// The array has space for two lists of 20.
	portal00018148(&start, &end, mid, last, &rooms[n], SPLAT_MAXROOMS);

	splatdata splat = {};
	bool found = false;
	f32 bgdist = g_SplatMaxDistance;

	for (s32 i = 0; i < SPLAT_MAXROOMS * 2 && rooms[i] != -1; i++) {
		hitthing h;

		if (!bgTestHitInRoom(&start, &end, rooms[i], &h)) {
			continue;
		}

		// Drops hits outside the box spanned by the ray's two ends, such as those behind the start
		// or past the end, and a hit exactly at the start.
		if (!between(h.pos.x, start.x, end.x) || !between(h.pos.y, start.y, end.y) || !between(h.pos.z, start.z, end.z)
				|| (h.pos.x == start.x && h.pos.y == start.y && h.pos.z == start.z)) {
			continue;
		}

		const f32 d = dist(h.pos, start);

		if (d < g_SplatMaxDistance) {
			found = true;
			bgdist = d;
			splat.relpos = h.pos;
			splat.unk0c = h.pos;
			splat.unk18 = h.unk0c;
			splat.room = rooms[i];
			splat.mtxindex = -1;
			splat.translucent = h.unk2c == 2;
		}
		// The first hit to pass the box test ends the search, so the order of the rooms decides
		// which surface wins, not a comparison of distances.
		break;
	}

	// Objects are tried for sprays alone. An accepted object hit overwrites the background hit
	// stored above; otherwise that one stands.
	if (splattype == 0) {
		sd.distance = bgdist + extradist;
		const s32 total = g_Vars.onscreenprops && g_Vars.endonscreenprops
			? (s32)(g_Vars.endonscreenprops - g_Vars.onscreenprops) : 0;
		bool objhit = false;

		for (s32 i = total - 1; i >= 0 && !objhit; i--) {
			prop *p = g_Vars.onscreenprops[i];

			if (!p || !(p->type == PROPTYPE_OBJ || p->type == PROPTYPE_DOOR || p->type == PROPTYPE_WEAPON)) {
				continue;
			}

			objTestHit(p, &sd);

			for (const hit &h : sd.hits) {
				if (!h.prop) {
					continue;
				}

				const s32 tex = h.hitthing.texturenum;

				// The range check comes first, so numbers above the limit are accepted without a
				// surface lookup.
				if (tex > SPLAT_NUMTEXTURES || shotGetSurfaceType(tex, NULL)->numwallhittexes > 0) {
					found = true;
					objhit = true;
					splat.relpos = h.hitthing.pos;
					splat.unk0c = h.pos;
					splat.unk18 = h.dir;
					splat.objprop = h.prop;
					splat.room = 1;
					splat.mtxindex = h.mtxindex;
					splat.translucent = 0;
				}
				break;
			}
		}
	}

	if (!found) {
		return 0;
	}

	splat.gunpos = start;
	splat.splattype = splattype;
	splat.chrprop = chrprop;
	splat.chr = chr;
	splat.iszozevo = iszozevo;
	splat.unk50 = scale;
	splat.timermax = timermax;
	splat.timerspeed = timerspeed;
	splat0f14986c(&splat);
	return 1;
}

// Casts qty rays and returns how many left a decal. Type 0 with a shot needs arg4 and arg5, which
// become the ray origins; in the other case they are not read and may be null, as splatTickChr
// passes them.
s32 splatsCreate(s32 qty, f32 scale, prop *prop, shotdata *shot, coord *arg4, coord *arg5, s32 iszozevo,
		s32 splattype, s32 timermax, chrdata *chr, s32 timerspeed)
{
	shotdata base;
	f32 extradist;

	if (splattype != 0 || !shot) {
		memset(&base, 0, sizeof(base));
		base.gunpos3d = prop->pos;

		// Characters start the downward ray 50 units above their position.
		if (prop->type == PROPTYPE_CHR) {
			base.gunpos3d.y += 50;
		}

		base.gunpos2d = base.gunpos3d;
		base.gundir3d = {{{0, -1, 0}}};
		base.gundir2d = base.gundir3d;
		extradist = 0.7f;
	} else {
		base = *shot;
		extradist = dist(shot->gunpos3d, *arg5);
		base.gunpos2d = *arg4;
		base.gunpos3d = *arg5;
	}

	// Each ray turns these saved directions, not the previous ray's result, so the spread stays
	// around the base direction instead of drifting.
	const coord dir2d = base.gundir2d, dir3d = base.gundir3d;
	s32 placed = 0;

	for (s32 i = 0; i < qty; i++) {
		coord angles;

		for (s32 a = 0; a < 3; a++) {
			// Maps 0..1 to -12..12 degrees, in radians: a draw of 0.75 gives 6 degrees about that
			// axis.
			angles.f[a] = (frac() * 2 - 1) * var8007f8a8 * SPLAT_DEGTORAD;
		}

		Mtxf rot;
		mtx4LoadRotation(&angles, &rot);
		mtx4RotateVec(&rot, &dir2d, &base.gundir2d);
		mtx4RotateVec(&rot, &dir3d, &base.gundir3d);
		normalise(&base.gundir2d);
		normalise(&base.gundir3d);

		placed += splat0f149274(scale, prop, &base, extradist, iszozevo, splattype, timermax, chr, timerspeed);
	}

	// When all rays miss, the clock and last position stay put, so the tick's time condition still
	// holds and it can try again next time.
	if (placed > 0 && prop->chr) {
		prop->chr->tickssincesplat = 0;
		prop->chr->lastdroppos = prop->pos;
	}

	return placed;
}

void splatsCreateForChrHit(prop *prop, shotdata *shot, coord *arg2, coord *arg3, s32 iszozevo, s32 splattype,
		chrdata *chr2)
{
	chrdata *chr = prop->chr;

	// The count stops at 7, which bounds how fast splatTickChr lets the character drip. It also
	// rises for hits of other types, which return below without a spray.
	if (chr && chr->bulletstaken <= 6) {
		chr->bulletstaken++;
	}

	if (splattype != 0) {
		return;
	}

	const u32 r = rngRandom();

	// One draw decides both whether and how much: remainder 0 sprays nothing, 1 or 2 casts that
	// many rays.
	if (r % 3 != 0) {
		const s32 placed = splatsCreate((s32)(r % 3), 0.8f, prop, shot, arg2, arg3, iszozevo, 0, 50, chr2, 0);

		if (chr) {
			chr->stdsplatsadded += (u8)placed;
		}
	}
}

// Runs the drips of one character. One that has not been shot returns before its clock advances;
// races 2 and 4 skip the drips but still advance it.
s32 splatTickChr(prop *prop)
{
	chrdata *chr = prop->chr;

	if (!chr || chr->noblood || (chr->chrflags & 0x0400) || chr->bulletstaken == 0) {
		return TICKOP_NONE;
	}

	if (chr->race != 2 && chr->race != 4) {
		const s32 zozevo = isZozevo(chr);

		if (chr->actiontype == 4 || chr->actiontype == 5) {
			bool waiting = false;

			if (chr->actiontype == 4 && chr->model) {
				// The second thud frame is preferred when it is not negative. If both are negative
				// there is no waiting; otherwise drips hold off until the animation reaches the
				// chosen frame.
				const f32 thud = chr->act_die.thudframe2 >= 0 ? chr->act_die.thudframe2 : chr->act_die.thudframe1;
				waiting = thud >= 0 && modelGetCurAnimFrame(chr->model) < thud;
			}

			// Allows up to six placed drips, more than 30 ticks apart; a miss does not use one up.
			if (!waiting && chr->tickssincesplat > 30 && chr->deaddropsplatsadded <= 5) {
				chr->deaddropsplatsadded += (u8)splatsCreate(1, 1.1f, prop, NULL, NULL, NULL, zozevo, 1, 150,
					chr->lastattacker, (s32)(rngRandom() & 8));
			}
		} else {
			// More shots shorten the wait: one shot needs 241 ticks, seven need 35 (7 x 35 = 245).
			if ((s32)chr->bulletstaken * (s32)chr->tickssincesplat > 240) {
				bool drip;

				// Moving over 40 units from the last splat starts a new spot. Each spot gets at
				// most eight attempts, and here a miss counts too, so a character standing still
				// stops dripping.
				if (dist(prop->pos, chr->lastdroppos) > 40) {
					chr->splatsdroppedhere = 0;
					drip = true;
				} else {
					drip = chr->splatsdroppedhere <= 7;
				}

				if (drip) {
					chr->splatsdroppedhere++;
					chr->woundedsplatsadded += (u8)splatsCreate(1, 0.3f, prop, NULL, NULL, NULL, zozevo, 2, 80,
						chr->lastattacker, 0);
				}
			}

			// A tick adds at most one drip, so removing one is enough to return from 40 to 39.
			if (chr->woundedsplatsadded > SPLAT_MAXWOUNDED) {
				wallhitRemoveOldestWoundedSplatByChr(prop);
				chr->woundedsplatsadded--;
			}

			chr->deaddropsplatsadded = 0;
		}
	}

	// Summed in 32 bits and held at 65535, because wrapping the 16-bit counter would make a long
	// wait look short. It runs after the drips, so a splat placed this tick leaves the clock at
	// lvupdate60, not 0.
	const s32 t = (s32)chr->tickssincesplat + g_Vars.lvupdate60;
	chr->tickssincesplat = (u16)(t > 0xffff ? 0xffff : t);
	return TICKOP_NONE;
}

} // extern "C"
