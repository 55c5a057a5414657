/*
 * Shots, hits and melee.
 *
 * A shot is traced once along a ray from the view through the crosshair:
 * against the background rooms along the ray and the rooms forced on
 * screen (the nearest wall becomes the far point and cuts the depth limit),
 * then against the on-screen props from the last slot to the first. Each
 * prop test enters its hits through hitCreate, which keeps the short hit
 * list (10 slots) consistent with the shot's penetration: a slowing hit
 * beyond the penetration frees the deepest one, a bulletproof hit frees
 * everything behind it, and both lower the depth limit so later tests
 * reject what lies beyond. The list is then applied slot by slot; a shot
 * that ends on no prop leaves a wall hit, a sound, smoke or a small
 * explosion and sparks at the wall, chosen by the struck texture's surface
 * type. The same trace answers the aim query (which prop the crosshair is
 * on) and the melee swing's sound and sparks, without firing.
 *
 * Depths are camera-space: the camera looks along -z, so a point's depth is
 * -z. Random draws keep their order (networked peers and replays rely on
 * it). Main thread only.
 *
 * Index:
 *   [SECTION] surface types
 *   [SECTION] hit list
 *   [SECTION] object hit test
 *   [SECTION] the trace
 *   [SECTION] loose items and door collision types
 *   [SECTION] firing and aiming
 *   [SECTION] line of sight
 *   [SECTION] melee
 *   [SECTION] the hands' attack
 */
#include "game/propshot.h"

#include <math.h>
#include <string.h>

#include "game/camera.h"
#include "game/chr.h"
#include "game/modelhit.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "game/sparks.h"
#include "game/tex.h"
#include "game/weapontypes.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/portal.h"
#include "lib/rng.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "propshot_local.h"
#include "system.h"

#define SFX_0069           0x0069
#define SFX_RELOAD_04FB    0x04fb
#define SFX_8060           0x8060
#define SFX_8061           0x8061
#define SFX_HIT_METAL_8079 0x8079
#define SFX_THUD_808F      0x808f
#define SFX_THUD_8094      0x8094

// A function of this type carries a weaponfunc_melee record, so its type is compared with this
// value before the cast that reads the range.
#define INVENTORYFUNCTYPE_MELEE 3
#ifndef TICKMODE_CUTSCENE
#define TICKMODE_CUTSCENE 6
#endif

// The trace keeps up to 30 rooms along the ray and appends up to 100 forced ones. At most 31 + 100
// = 131 entries can precede the closing -1, which is why the room arrays hold 132.
#define SHOT_MAXROOMS     30
#define SHOT_MAXFORCED    100
#define SHOT_NUMTEXTURES  3502

// [SECTION] surface types

static s16 s_WallhitTexDefault[] = {6};
static s16 s_WallhitTexStone[] = {1};
static s16 s_WallhitTexWood[] = {16};
static s16 s_WallhitTexMetal[] = {17};
// Marks 3 to 5 are raised by 10 before they are put on a wall, so a glass wall gets 13, 14 or 15.
static s16 s_WallhitTexGlass[] = {3, 4, 5};
// Mark 0 means no mark: the wall step skips wallhitCreate for it, and in a one-player game the
// small explosion as well.
static s16 s_WallhitTexWater[] = {0};
static s16 s_WallhitTexDirt[] = {2};
static s16 s_WallhitTexMetalObj[] = {1, 6};

static u16 s_SoundsStone[] = {32903, 32904};
static u16 s_SoundsWood[] = {32894, 32895};
static u16 s_SoundsMetal[] = {32889, 32891};
static u16 s_SoundsGlass[] = {32887};
static u16 s_SoundsWater[] = {32896};
static u16 s_SoundsSnow[] = {32893};
static u16 s_SoundsDirt[] = {32900, 32901};
static u16 s_SoundsMud[] = {32897, 32898, 32899};
static u16 s_SoundsTile[] = {32902};
static u16 s_SoundsMetalObj[] = {32905, 32906};
static u16 s_SoundsChr[] = {32886};

// Both counts come from the size of the arrays, so a number added to a list joins the random
// choice without another edit. The arguments must be real arrays, since a pointer would yield a
// wrong count.
#define SURFACE(name, texes, sounds) \
	surfacetype name = {texes, (s32)(sizeof(texes) / sizeof(texes[0])), sounds, (s16)(sizeof(sounds) / sizeof(sounds[0]))}

SURFACE(g_SurfaceTypeDefault, s_WallhitTexDefault, s_SoundsStone);
SURFACE(g_SurfaceTypeStone, s_WallhitTexStone, s_SoundsStone);
SURFACE(g_SurfaceTypeWood, s_WallhitTexWood, s_SoundsWood);
SURFACE(g_SurfaceTypeMetal, s_WallhitTexMetal, s_SoundsMetal);
SURFACE(g_SurfaceTypeGlass, s_WallhitTexGlass, s_SoundsGlass);
SURFACE(g_SurfaceTypeShallowWater, s_WallhitTexWater, s_SoundsWater);
SURFACE(g_SurfaceTypeSnow, s_WallhitTexStone, s_SoundsSnow);
SURFACE(g_SurfaceTypeDirt, s_WallhitTexDirt, s_SoundsDirt);
SURFACE(g_SurfaceTypeMud, s_WallhitTexDirt, s_SoundsMud);
SURFACE(g_SurfaceTypeTile, s_WallhitTexStone, s_SoundsTile);
SURFACE(g_SurfaceTypeMetalObj, s_WallhitTexMetalObj, s_SoundsMetalObj);
SURFACE(g_SurfaceTypeChr, s_WallhitTexDirt, s_SoundsChr);
SURFACE(g_SurfaceTypeGlassXlu, s_WallhitTexGlass, s_SoundsGlass);
// With no marks listed, a shot at this surface ends early: it can still break a light and set the
// hit position, but leaves no mark, sound, smoke or sparks.
surfacetype g_SurfaceTypeNone = {NULL, 0, NULL, 0};
SURFACE(g_SurfaceTypeDeepWater, s_WallhitTexWater, s_SoundsWater);

// The position in this table is the surface number stored with each texture, so the order must not
// change. The wall sparks also test the numbers 5 and 14 directly, the two water entries.
surfacetype *g_SurfaceTypes[SURFACETYPE_COUNT] = {
	&g_SurfaceTypeDefault, &g_SurfaceTypeStone, &g_SurfaceTypeWood, &g_SurfaceTypeMetal, &g_SurfaceTypeGlass,
	&g_SurfaceTypeShallowWater, &g_SurfaceTypeSnow, &g_SurfaceTypeDirt, &g_SurfaceTypeMud, &g_SurfaceTypeTile,
	&g_SurfaceTypeMetalObj, &g_SurfaceTypeChr, &g_SurfaceTypeGlassXlu, &g_SurfaceTypeNone, &g_SurfaceTypeDeepWater,
};

extern "C" surfacetype *shotGetSurfaceType(s32 texturenum, s32 *typenum)
{
	s32 type = 0;

	// Texture numbers come from mod stages; unknown ones take the default entry.
	if (texturenum >= 0 && texturenum <= SHOT_NUMTEXTURES && g_Textures && texturenum < g_TexNumTextures) {
		type = (s32)g_Textures[texturenum].surfacetype;
	}

	// A type past the end of the table falls back to 0 too, and typenum then reports that 0 rather
	// than the texture's own number.
	if (type >= SURFACETYPE_COUNT) {
		type = 0;
	}

	if (typenum) {
		*typenum = type;
	}

	return g_SurfaceTypes[type];
}

namespace {

/* A uniform value in [0, 1) from the main generator. */
f32 s_frac(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

f32 dot(const coord &a, const coord &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool isObjLike(const prop *p)
{
	return p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_DOOR;
}

/* A character or another player's body: what chrTestHit takes. */
bool isChrTarget(const prop *p, bool anyplayer)
{
	if (p->type == PROPTYPE_CHR) {
		return true;
	}

	// With anyplayer false the current player's own body is left out, so a shot from the view
	// cannot hit the shooter. A player prop without a chr is not a target in either case.
	return p->type == PROPTYPE_PLAYER && p->chr
		&& (anyplayer || !g_Vars.currentplayer || p != g_Vars.currentplayer->prop);
}

bool isGlass(const defaultobj *obj)
{
	return obj && (obj->type == OBJTYPE_GLASS || obj->type == OBJTYPE_TINTEDGLASS);
}

chrdata *currentChr(void)
{
	player *p = g_Vars.currentplayer;
	return p && p->prop ? p->prop->chr : NULL;
}

prop *topParent(prop *p)
{
	// The step limit keeps a loop in the parent links from hanging the game; after 64 steps the
	// prop reached so far is returned.
	for (s32 guard = 0; p->parent && guard < 64; guard++) {
		p = p->parent;
	}

	return p;
}



} // namespace

extern "C" {

// [SECTION] hit list

void hitCreate(shotdata *sd, prop *prop, f32 distance, s32 hitpart, modelnode *bboxnode, hitthing *hitthing,
		s32 mtxindex, modelnode *dlnode, struct model *model, s32 slowsbullet, s32 bulletproof, coord *pos, coord *dir)
{
	// Counts the slowing hits already held and finds the deepest. With penetration 2 and hits at
	// 200 and 400 in that slot order, a new one at 300 frees the 400 slot and the limit becomes
	// 300.
	if (slowsbullet) {
		s32 count = 0, deepest = -1;
		f32 second = 0;

		for (s32 i = 0; i < SHOT_NUMHITS; i++) {
			if (sd->hits[i].prop && sd->hits[i].slowsbullet) {
				count++;

				if (deepest < 0 || sd->hits[i].distance > sd->hits[deepest].distance) {
					second = deepest >= 0 ? sd->hits[deepest].distance : 0;
					deepest = i;
				}
			}
		}

		if (count >= sd->penetration) {
			if (deepest >= 0) {
				sd->hits[deepest].prop = NULL;
			}

			sd->distance = second > distance ? second : distance;

			for (hit &h : sd->hits) {
				if (h.prop && !h.slowsbullet && h.distance > second) {
					h.prop = NULL;
				}
			}
		} else if (count + 1 == sd->penetration && distance < sd->distance) {
			// This hit uses up the last of the penetration, so nothing behind it needs testing.
			// With penetration 1, the first slowing hit at 300 already brings the limit down to
			// 300.
			sd->distance = distance;
		}
	}

	// Only strictly deeper hits are freed; one at exactly the same depth stays. The limit is set
	// without a comparison because the object test has already turned away anything beyond the old
	// limit.
	if (bulletproof) {
		for (hit &h : sd->hits) {
			if (h.prop && h.distance > distance) {
				h.prop = NULL;
			}
		}

		sd->distance = distance;
	}

	// The first free slot is taken, so slots follow the order of testing and freeing, not depth.
	// Code that walks the list must not assume that a later slot lies farther away.
	for (hit &h : sd->hits) {
		if (h.prop) {
			continue;
		}

		h.distance = distance;
		h.prop = prop;
		h.hitpart = hitpart;
		h.bboxnode = bboxnode;
		// The parameter hides the type of the same name, hence the leading colons. Without surface
		// details the slot gets a zeroed record instead of leftovers from a freed hit.
		h.hitthing = hitthing ? *hitthing : ::hitthing{};
		h.mtxindex = mtxindex;
		h.dlnode = dlnode;
		h.model = model;
		h.slowsbullet = (s8)(slowsbullet != 0);
		h.bulletproof = (s8)(bulletproof != 0);
		h.pos = *pos;
		h.dir = *dir;

		// Callers may pass a normal of any length, as model matrices can scale it. A zero vector
		// becomes (0, 0, 1), which avoids a division by zero.
		const f32 len = sqrtf(dot(h.dir, h.dir));

		if (len > 0) {
			h.dir.x /= len;
			h.dir.y /= len;
			h.dir.z /= len;
		} else {
			h.dir = {{{0, 0, 1}}};
		}
		return;
	}
	// An eleventh hit is dropped.
}

// [SECTION] object hit test

/* The rest of func0f0859a0 once a box of the object is struck (the first at cursor) or it has a box part. */
static void s_objTestStruck(prop *prop, shotdata *sd, bool anybox, modelnode *cursor);

// Gate in front of the box walk. An object turned away here takes its attached children with it,
// because they are visited only from func0f0859a0.
void objTestHit(prop *prop, shotdata *sd)
{
	defaultobj *obj = prop->obj;

	if (!(prop->flags & PROPFLAG_ONSCREEN) || !obj || (obj->hidden & OBJHFLAG_GONE) || (obj->flags2 & 0x8000)) {
		return;
	}

	model *model = obj->model;
	modelrodata_bbox *bbox = objFindBboxRodata(obj);

	if (!model || !model->matrices || !bbox) {
		return;
	}

	// The nearest point of the object must lie within reach.
	if (sd->distance >= -(model->matrices[0].m[3][2] + objGetRotatedLocalZMaxByMtx4(bbox, &model->matrices[0]))) {
		func0f0859a0(prop, sd);
	}
}

// Children go first and pass through objTestHit, so each gets its own depth check and recursion,
// and they enter the list before their parent. They are tested even if this object turns out to
// have no usable model.
void func0f0859a0(prop *prop, shotdata *sd)
{
	defaultobj *obj = prop->obj;

	if (!(prop->flags & PROPFLAG_ONSCREEN) || !obj || (obj->hidden & OBJHFLAG_GONE)) {
		return;
	}

	s32 guard = 0;

	for (struct prop *child = prop->child; child && guard < MODELHIT_MAX_STEPS; child = child->next, guard++) {
		if (isObjLike(child)) {
			objTestHit(child, sd);
		}
	}

	model *model = obj->model;

	if (!model || !model->definition || !model->matrices) {
		return;
	}

	// Most props on screen lie beside the ray: the first box walk tells, before anything else is set up.
	modelnode *cursor = NULL;
	// The cursor keeps the first struck box, so the next stage starts from it instead of repeating
	// the walk. An object with a box part goes on even without a struck box, since that part is
	// tested separately.
	const bool anybox = modelNextStruckBox(model, &sd->gunpos2d, &sd->gundir2d, &cursor);

	if (!anybox && !(obj->flags3 & OBJFLAG3_HASBOXPART)) {
		return;
	}

	s_objTestStruck(prop, sd, anybox, cursor);
}

// Looks for the exact surface behind the struck boxes, lets the box part compete with it, then
// turns the result into a world position and normal for hitCreate. Nothing is entered if no
// surface was struck or it lies beyond the limit.
static void s_objTestStruck(prop *prop, shotdata *sd, bool anybox, modelnode *cursor)
{
	defaultobj *obj = prop->obj;
	model *model = obj->model;
	hitthing h = {};
	s32 mtxindex = -1;
	modelnode *node = NULL, *box = NULL;
	s32 hitpart = 0;
	bool struck = false;

	for (s32 n = 0; anybox; ) {
		// A struck box only says that the ray passes through its volume; one of two surface tests,
		// chosen by var8005efc0, must confirm it. The walk ends at the first confirmed box and
		// otherwise resumes from the cursor.
		struck = var8005efc0 > 0 ? func0f084594(model, cursor, &sd->gunpos2d, &sd->gundir2d, &h, &mtxindex, &node)
					: func0f0849dc(model, cursor, &sd->gunpos2d, &sd->gundir2d, &h, &mtxindex, &node);
		if (struck) {
			box = cursor;
			hitpart = cursor->rodata->bbox.hitpart;
			break;
		}

		if (++n >= MODELHIT_MAX_STEPS) {
			break;
		}

		anybox = modelNextStruckBox(model, &sd->gunpos2d, &sd->gundir2d, &cursor);
	}

	if (obj->flags3 & OBJFLAG3_HASBOXPART) {
		modelnode *part = modelGetPart(model->definition, 103);
		hitthing bh;
		s32 bmtx;
		modelnode *bnode;

		if (part && func0f084594(model, part, &sd->gunpos2d, &sd->gundir2d, &bh, &bmtx, &bnode)) {
			const Mtxf *bm = &model->matrices[bmtx];
			const f32 bz = bh.pos.x * bm->m[0][2] + bh.pos.y * bm->m[1][2] + bh.pos.z * bm->m[2][2];
			bool nearer = !struck;

			if (struck) {
				const Mtxf *m = &model->matrices[mtxindex];
				nearer = bz > h.pos.x * m->m[0][2] + h.pos.y * m->m[1][2] + h.pos.z * m->m[2][2];
			}

			if (nearer) {
				h = bh;
				// This marker replaces the real texture number so that shotTestLos can recognise a
				// box part and not treat it as blocking the view.
				h.texturenum = HIT_TEXTURE_BOXPART;
				mtxindex = bmtx;
				node = bnode;
				box = part;
				hitpart = 1;
				struck = true;
			}
		}
	}

	if (!struck) {
		return;
	}

	const Mtxf *mtx = &model->matrices[mtxindex];
	coord cam, camnormal, pos, normal;
	mtx4TransformVec(mtx, &h.pos, &cam);

	// The earlier gate used only the nearest point of the whole object; this checks the struck
	// point itself. A hit exactly at the limit is kept.
	if (sd->distance < -cam.z) {
		return;
	}

	s32 slows;

	// The order decides: invincible glass slows a shot because this case comes before the glass
	// one. Ordinary glass and the window part of a windowed door let it pass without using up
	// penetration.
	if (obj->flags & OBJFLAG_INVINCIBLE) {
		slows = 1;
	} else if (isGlass(obj)) {
		slows = 0;
	} else if (g_SkelWindowedDoor && model->definition->skel == g_SkelWindowedDoor
			&& node == modelGetPart(model->definition, 3)) {
		slows = 0; // the window of a windowed door
	} else {
		slows = 1;
	}

	// Overrides each case above, including invincible objects, so this weapon's object hits never
	// count against its penetration.
	if (sd->gset.weaponnum == WEAPON_VAZADIRO) {
		slows = 0;
	}

	// Two weapons ignore the bulletproof flag. For WEAPON_RO357MAGNUM the object still slows the
	// shot, so it is only exempt from the outright stop.
	const s32 bulletproof = (obj->flags2 & OBJFLAG2_BULLETPROOF) && sd->gset.weaponnum != WEAPON_RO357MAGNUM
		&& sd->gset.weaponnum != WEAPON_VAZADIRO;

	camPointToWorld(&cam, &pos);
	// A normal is a direction, so it is rotated without the matrix's translation; hitCreate brings
	// it to unit length.
	mtx4RotateVec(mtx, &h.unk0c, &camnormal);
	camDirToWorld(&camnormal, &normal);
	hitCreate(sd, prop, -cam.z, hitpart, box, &h, mtxindex, node, model, slows, bulletproof, &pos, &normal);
}

// [SECTION] the trace

/* The rooms along the ray from the player to the far point, then the rooms forced on screen. */
static void s_shotRooms(const coord *gunpos3d, const coord *farpos, RoomNum *rooms)
{
	player *pl = g_Vars.currentplayer;
	// Only the first element is set to -1, which already makes an empty list. It stays that way
	// when there is no player prop to start from.
	RoomNum startrooms[8] = {-1};
	RoomNum endrooms[8];

	rooms[0] = -1;

	if (pl && pl->prop) {
		// The gun point may lie in a different room from the player, so the starting rooms are
		// carried from the player's position to that point before the portals are followed.
		func0f065e74(&pl->prop->pos, pl->prop->rooms, gunpos3d, startrooms);
	}

	portal00018148(gunpos3d, farpos, startrooms, endrooms, rooms, SHOT_MAXROOMS);
}

// Gives the index of the closing -1, or max if there is none. The forced rooms are then written
// from that index on, over the old end mark.
static s32 s_roomsEnd(const RoomNum *rooms, s32 max)
{
	s32 n = 0;

	while (n < max && rooms[n] != -1) {
		n++;
	}

	return n;
}

// Accepts the bounds in either order and includes both: 5 lies between 10 and 0. If the bounds are
// equal, only that same value passes.
static bool s_between(f32 v, f32 a, f32 b)
{
	return a < b ? v >= a && v <= b : v >= b && v <= a;
}

// Runs one trace for three uses. A shot applies its hits and returns NULL, a swing makes only
// sound and sparks and returns NULL, and a query without shooting returns the prop found. All
// three share the wall and prop tests, so a change there affects aiming as well as firing.
prop *shotCalculateHits(s32 handnum, s32 isshooting, coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d,
		s32 dotop, f32 distance, s32 cheap)
{
	player *pl = g_Vars.currentplayer;
	shotdata sd;
	// A NULL prop marks a free slot, so clearing the record also empties the hit list.
	memset(&sd, 0, sizeof(sd));

	bgun0f0a9494(dotop);

	sd.gunpos2d = *gunpos2d;
	sd.gundir2d = *gundir2d;
	sd.gunpos3d = *gunpos3d;
	sd.gundir3d = *gundir3d;
	gsetPopulateFromCurrentPlayer(handnum, &sd.gset);

	weaponfunc *func = gsetGetWeaponFunction(&sd.gset);
	const s32 weaponnum = sd.gset.weaponnum;
	const bool explosive = isshooting && func && (func->flags & 0x4000);
	bool swing = false;

	if (func && func->type == INVENTORYFUNCTYPE_MELEE && isshooting) {
		// Clearing the shooting flag turns a melee trace away from the shot's logging, penetration
		// and damage; the swing flag then leads it to its own branch.
		isshooting = 0;
		swing = true;
	}

	const bool laserstream = weaponnum == WEAPON_LASER && sd.gset.weaponfunc == 1;
	// A custom weapon without a function record takes one hit, as a plain bullet would.
	sd.penetration = isshooting && func ? gsetGetSinglePenetration(&sd.gset) : 1;
	sd.distance = distance;

	f32 length = 65536, nearrange = 200;

	// Limits the ray against the walls to 300 for this laser function. Props are still tested at
	// the normal depth limit, so the later steps check 300 again for each hit.
	if (laserstream) {
		length = 300;
	} else if (swing) {
		length = nearrange = ((weaponfunc_melee *)func)->range;
	}

	// The end point is start plus direction times length: a range of 60 along +x from x = 100 ends
	// at 160. The length is a true distance only if gundir3d is a unit vector.
	coord farpos = {{{gunpos3d->x + gundir3d->x * length, gunpos3d->y + gundir3d->y * length,
		gunpos3d->z + gundir3d->z * length}}};

	// [1] background
	RoomNum rooms[SHOT_MAXROOMS + SHOT_MAXFORCED + 2];
	hitthing wall = {};
	s32 wallroom = -1;
	bool foundwall = false;

	s_shotRooms(gunpos3d, &farpos, rooms);

	// With this weapon and visionmode 1 no wall is looked for at all, so the shot can end only on
	// a prop or at the far point.
	if (!(weaponnum == WEAPON_VAZADIRO && pl && pl->visionmode == 1)) {
		const s32 n = s_roomsEnd(rooms, SHOT_MAXROOMS + 1);
		bgGetForceOnscreenRooms(&rooms[n], SHOT_MAXFORCED);

		for (s32 i = 0; i < SHOT_MAXROOMS + SHOT_MAXFORCED + 1 && rooms[i] != -1; i++) {
			hitthing h;

			if (!bgTestHitInRoom(gunpos3d, &farpos, rooms[i], &h)) {
				continue;
			}

			// The hit must lie inside the box spanned by the ray's ends, and not at its very
			// start. Each accepted hit becomes the new far point, so with walls at 800 and then
			// 500 along the ray, a later one at 600 is refused and the nearest remains.
			if (s_between(h.pos.x, gunpos3d->x, farpos.x) && s_between(h.pos.y, gunpos3d->y, farpos.y)
					&& s_between(h.pos.z, gunpos3d->z, farpos.z)
					&& !(h.pos.x == gunpos3d->x && h.pos.y == gunpos3d->y && h.pos.z == gunpos3d->z)) {
				wallroom = rooms[i];
				wall = h;
				farpos = h.pos;
				foundwall = true;
			}
		}

		// For this weapon the wall is remembered but the depth limit stays, so props behind the
		// wall can still be hit.
		if (foundwall && weaponnum != WEAPON_VAZADIRO) {
			const Mtxf *w2c = camGetWorldToScreenMtxf();

			if (w2c) {
				coord cam;
				mtx4TransformVec(w2c, &wall.pos, &cam);
				// Prop tests compare camera depth, not length along the ray, so the wall point is
				// converted first: a camera z of -700 gives a limit of 700. Without a matrix the
				// caller's limit stands.
				sd.distance = -cam.z;
			}
		}
	}

	// [2] props
	const s32 total = g_Vars.onscreenprops && g_Vars.endonscreenprops
		? (s32)(g_Vars.endonscreenprops - g_Vars.onscreenprops) : 0;

	if (isshooting) {
		s32 chrs = 0;

		for (s32 i = 0; i < total; i++) {
			prop *p = g_Vars.onscreenprops[i];
			chrs += p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER);
		}

		const coord *pp = pl && pl->prop ? &pl->prop->pos : gunpos3d;
		sysLogPrintf(LOG_NOTE,
			"COMBAT: SHOT_FIRED playerpos=(%.0f,%.0f,%.0f) weapon=%d onscreen_chrs=%d total_onscreen=%d dist=%.0f",
			pp->x, pp->y, pp->z, weaponnum, chrs, total, sd.distance);
	}

	for (s32 i = total - 1; i >= 0; i--) {
		prop *p = g_Vars.onscreenprops[i];

		if (!p) {
			continue;
		}

		if (isChrTarget(p, false)) {
			// A swing skips characters here because handInflictMeleeDamage deals with them; this
			// trace looks for objects and walls.
			if (!swing) {
				chrTestHit(p, &sd, isshooting, cheap);
			}
		} else if (isObjLike(p)) {
			objTestHit(p, &sd);
		}
	}

	if (isshooting) {
		// Slot 0 tells whether anything was hit. hitCreate frees slots only while adding a hit,
		// and that hit takes the first free one, so the slot cannot be empty while a later one is
		// filled.
		if (sd.hits[0].prop) {
			sysLogPrintf(LOG_NOTE, "COMBAT: SHOT_RESULT HIT proptype=%d", sd.hits[0].prop->type);
		} else if (foundwall) {
			sysLogPrintf(LOG_NOTE, "COMBAT: SHOT_RESULT HIT_BG (wall/floor)");
		} else {
			sysLogPrintf(LOG_NOTE, "COMBAT: SHOT_RESULT MISS");
		}
	}

	// [3] the aiming dot
	if (sd.hits[0].prop) {
		bgun0f0a94d0(dotop, &sd.hits[0].pos, &sd.hits[0].dir);
	} else if (foundwall) {
		bgun0f0a94d0(dotop, &wall.pos, &wall.unk0c);
	}

	// [4] the aim query
	if (!isshooting && !swing) {
		// Answers with the first character, player or object in slot order. The true argument lets
		// any player's body count here, while the prop loop above has already left out the current
		// player's.
		prop *answer = NULL;

		for (hit &h : sd.hits) {
			if (!h.prop) {
				continue;
			}

			if (laserstream && h.distance > 300) {
				break;
			}

			if (isChrTarget(h.prop, true) || isObjLike(h.prop)) {
				answer = h.prop;
				break;
			}

			if (h.slowsbullet) {
				break;
			}
		}

		return answer;
	}

	// [5] the melee swing
	if (swing) {
		// Takes the first slot nearer than the weapon's range, and prefers it to a wall for
		// placing the sparks. With neither, the swing is a miss and plays the whoosh.
		hit *near = NULL;

		for (hit &h : sd.hits) {
			if (h.prop && h.distance < nearrange) {
				near = &h;
				break;
			}
		}

		if (near || foundwall) {
			func0f060bac(weaponnum, pl ? pl->prop : NULL);

			if (weaponnum != WEAPON_UNARMED && weaponnum != WEAPON_TRANQUILIZER) {
				if (near) {
					sparksCreate(near->prop->rooms[0], NULL, &near->pos, gundir3d, &near->dir, 0);
				} else {
					sparksCreate(wallroom, NULL, &wall.pos, gundir3d, &wall.unk0c, 0);
				}
			}
		} else {
			weaponPlayWhooshSound(weaponnum, pl ? pl->prop : NULL);
		}

		return NULL;
	}

	// [6] shooting: apply the hits in slot order
	bool stopped = false;
	s32 stoppers = 0;

	// The loop has no early exit: hitCreate has already removed what lies behind the stopping hit,
	// so what remains is applied. The counter only decides whether the shot ended on a prop.
	for (s32 i = 0; i < SHOT_NUMHITS; i++) {
		hit *h = &sd.hits[i];

		if (!h->prop || (laserstream && h->distance > 300)) {
			continue;
		}

		// A hit on something attached to a character, such as a held weapon, is handled as a hit
		// on that character, because the topmost parent decides which handler runs.
		prop *top = topParent(h->prop);

		if (top->type == PROPTYPE_CHR || top->type == PROPTYPE_PLAYER) {
			// A character pointer that fails this check is logged and not touched, but its slot
			// still counts towards stopping the shot below.
			if (top->chr && chrPtrIsValid(top->chr)) {
				chrHit(&sd, h);
			} else {
				sysLogPrintf(LOG_WARNING, "CHRCRASH: shotCalculateHits skipped hit %d — chr %p is stale/invalid", i,
					(void *)top->chr);
			}
		} else if (isObjLike(h->prop)) {
			objHit(&sd, h);
		}

		// Glass normally lets a shot through, but for an explosive shot a glass object counts as a
		// stopper so that the blast can happen at the pane.
		const bool glass = explosive && h->prop->type == PROPTYPE_OBJ && isGlass(h->prop->obj);

		if (h->slowsbullet || glass) {
			stoppers++;
		}

		// With penetration 2, the first slowing hit raises the counter to 1 and the shot goes on;
		// the second makes it 2 and the shot ends there. A bulletproof hit ends it regardless of
		// the count.
		if (h->bulletproof || ((h->slowsbullet || glass) && stoppers >= sd.penetration)) {
			farpos = h->pos;
			stopped = true;

			if (explosive) {
				RoomNum exprooms[8];
				func0f065e74(&top->pos, top->rooms, &h->pos, exprooms);
				explosionCreateSimple(NULL, &h->pos, exprooms, 22, g_Vars.currentplayernum);
			}
		}
	}

	// The position is the stopping hit or, if nothing was struck, the far end of the ray. A shot
	// stopped by a prop leaves no trace on the wall behind it.
	if (stopped || !foundwall) {
		bgunSetHitPos(&farpos);
		return NULL;
	}

	// [7] the wall
	RoomNum wallrooms[2] = {(RoomNum)wallroom, -1};
	// Must come before the surface check below, so a light still reacts if its surface takes no
	// marks.
	const s32 brokelight = lightsHandleHit(gunpos3d, &farpos, wallroom);
	s32 surfacenum;
	surfacetype *surface = shotGetSurfaceType(wall.texturenum, &surfacenum);

	bgunSetHitPos(&wall.pos);

	if (surface->numwallhittexes <= 0) {
		return NULL;
	}

	// The four weapons excluded below leave no mark, so for them this value, and with it the small
	// explosion, depends only on the light's result.
	s32 impact = brokelight;

	if (weaponnum != WEAPON_UNARMED && weaponnum != WEAPON_LASER && weaponnum != WEAPON_TRANQUILIZER
			&& weaponnum != WEAPON_VAZADIRO) {
		s32 tex = surface->wallhittexes[rngRandom() % (u32)surface->numwallhittexes];

		if (tex >= 3 && tex <= 5) {
			tex += 10;
		}

		if (tex != 0) {
			wallhitCreate(&wall.pos, &wall.unk0c, gunpos3d, (s16 *)wall.unk18, (s16 *)wall.unk1c, (s16)tex,
				(RoomNum)wallroom, NULL, -1, 0, currentChr(), wall.unk2c == 2);
		}

		impact = tex;
	}

	bgunPlayBgHitSound(&sd.gset, &wall.pos, wall.texturenum, wallrooms);

	// The blast replaces the smoke, small explosion and sparks of a plain shot; the mark and the
	// hit sound have already been made.
	if (explosive) {
		explosionCreateSimple(NULL, &wall.pos, wallrooms, 22, g_Vars.currentplayernum);
		return NULL;
	}

	const s32 paintball = currentChr() ? chrIsUsingPaintball(currentChr()) : 0;
	const s32 players = playerGetCount();

	// With several players, one wall hit in eight on average gives smoke, and no small explosion
	// is made. The random number is drawn only in that case, so moving the draw would shift the
	// sequence.
	if (!paintball) {
		if (players > 1) {
			if ((rngRandom() & 7) == 0) {
				smokeCreateSimple(&wall.pos, wallrooms, 7);
			}
		} else if (impact != 0) {
			explosionCreateSimple(NULL, &wall.pos, wallrooms, 1, g_Vars.currentplayernum);
		}
	}

	// With three or more players and an update step above 8, about three in four spark bursts are
	// dropped. The draw happens only if both earlier conditions hold.
	if (players >= 3 && g_Vars.lvupdate240 > 8 && (rngRandom() & 3) != 0) {
		return NULL;
	}

	for (s32 a = 0; a < 3; a++) {
		// Written as a negated range test so that a NaN coordinate, which fails each comparison,
		// is refused together with values beyond 32000.
		if (!(wall.pos.f[a] > -32000 && wall.pos.f[a] < 32000)) {
			return NULL;
		}
	}

	s32 sparktype = 0;

	if (paintball) {
		sparktype = 25;
	} else {
		switch (weaponnum) {
		case WEAPON_VERAVO:
		case WEAPON_ZEVIDIZ:
		case WEAPON_VUZIVERO:
		case WEAPON_REAPER: sparktype = 23; break;
		case WEAPON_CYCLONE: sparktype = 1; break;
		case WEAPON_VAZADIRO: sparktype = 22; break;
		case WEAPON_TRANQUILIZER: sparktype = 24; break;
		}

		// Water surfaces replace the spark type chosen by the weapon; a paintball shot never gets
		// here and keeps 25.
		if (surfacenum == 5 || surfacenum == 14) {
			sparktype = 15;
		}
	}

	sparksCreate(wallroom, NULL, &wall.pos, gundir3d, &wall.unk0c, sparktype);
	return NULL;
}

// [SECTION] loose items and door collision types

u32 propDoorGetCdTypes(prop *prop)
{
	doorobj *door = prop->door;

	if (!door) {
		return 0;
	}

	// The closed test comes first, so a door whose maxfrac is 0 counts as closed. Any position
	// strictly between the ends counts as moving, even if the door is standing still there.
	u32 types = door->frac <= 0 ? CDBIT_DOORSCLOSED : door->frac >= door->maxfrac ? CDBIT_DOORSOPEN : CDBIT_DOORSMOVING;

	if (door->base.flags2 & 0x20000000) {
		types |= CDBIT_DOORSFLAGGED;
	}

	return types;
}

s32 func0f085194(defaultobj *obj)
{
	switch (obj ? obj->type : 0) {
	case OBJTYPE_KEY:
	case OBJTYPE_AMMOCRATE:
	case OBJTYPE_WEAPON:
	case OBJTYPE_HAT:
	case OBJTYPE_MULTIAMMOCRATE:
	case OBJTYPE_SHIELD:
	case OBJTYPE_ESCASTEP:
		return 1;
	}

	return 0;
}

// [SECTION] firing and aiming

void shotCreate(s32 handnum, s32 isshooting, s32 dorandom, s32 numshots, s32 cheap)
{
	coord pos2d, dir2d, pos3d, dir3d;

	// The spread is worked out before the count is checked, so a call with no shots still makes
	// any random draws that this step takes.
	bgunCalculatePlayerShotSpread(&pos2d, &dir2d, handnum, dorandom);

	if (numshots < 1) {
		return;
	}

	camPointToWorld(&pos2d, &pos3d);
	camDirToWorld(&dir2d, &dir3d);
	// There is one trace per call whatever numshots says; a count of 3 does not trace three times.
	// Callers that want separate pellets call again.
	shotCalculateHits(handnum, isshooting, &pos2d, &dir2d, &pos3d, &dir3d, 0, SHOT_MAXDIST, cheap);

	// Only a call for a single shot records its ray here; larger counts leave the previous record
	// in place.
	if (numshots <= 1) {
		bgunSetLastShootInfo(&pos3d, &dir3d, handnum);
	}
}

prop *propFindAimingAt(s32 handnum, s32 isshooting, s32 context)
{
	coord pos2d, dir2d, pos3d, dir3d;

	bgunCalculatePlayerShotSpread(&pos2d, &dir2d, handnum, context);

	// Shifts the ray's start by a random amount of up to 15 for this weapon in hand 0. The test
	// short-circuits, so other calls make no extra draw.
	if (context == 2 && handnum == 0 && bgunGetWeaponNum(0) == WEAPON_REAPER) {
		pos2d.y -= s_frac() * 15;
	}

	camPointToWorld(&pos2d, &pos3d);
	camDirToWorld(&dir2d, &dir3d);
	return shotCalculateHits(handnum, isshooting, &pos2d, &dir2d, &pos3d, &dir3d, 0, SHOT_MAXDIST, playerGetCount() > 1);
}

// [SECTION] line of sight

s32 shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d)
{
	player *pl = g_Vars.currentplayer;
	shotdata sd;
	memset(&sd, 0, sizeof(sd));
	sd.gunpos2d = *gunpos2d;
	sd.gundir2d = *gundir2d;
	sd.gunpos3d = *gunpos3d;
	sd.gundir3d = *gundir3d;
	// A fixed weapon is filled in instead of the player's, so the special cases for particular
	// weapons in the object test do not affect the sight line.
	sd.gset.weaponnum = WEAPON_RADUVU2;
	sd.penetration = 1;
	sd.distance = 1e9f;

	RoomNum rooms[SHOT_MAXROOMS + SHOT_MAXFORCED + 2];
	RoomNum startrooms[2] = {(RoomNum)(pl ? pl->cam_room : -1), -1};
	RoomNum endrooms[8];
	portal00018148(gunpos3d, endpos3d, startrooms, endrooms, rooms, SHOT_MAXROOMS);
	const s32 n = s_roomsEnd(rooms, SHOT_MAXROOMS + 1);
	bgGetForceOnscreenRooms(&rooms[n], SHOT_MAXFORCED);

	for (s32 i = 0; i < SHOT_MAXROOMS + SHOT_MAXFORCED + 1 && rooms[i] != -1; i++) {
		hitthing h;

		// A surface within 0.1 of the end point on all three axes is ignored, so a target lying on
		// a wall is not hidden by that wall. A difference of 0.2 on one axis is enough to block.
		if (bgTestHitInRoom(gunpos3d, endpos3d, rooms[i], &h)
				&& (fabsf(h.pos.x - endpos3d->x) >= 0.1f || fabsf(h.pos.y - endpos3d->y) >= 0.1f
					|| fabsf(h.pos.z - endpos3d->z) >= 0.1f)) {
			return 0;
		}
	}

	const coord d = {{{endpos3d->x - gunpos3d->x, endpos3d->y - gunpos3d->y, endpos3d->z - gunpos3d->z}}};
	// Sets the depth limit for props to the straight length of the line: offsets of 300 and 400
	// give 500.
	sd.distance = sqrtf(dot(d, d));

	const s32 total = g_Vars.onscreenprops && g_Vars.endonscreenprops
		? (s32)(g_Vars.endonscreenprops - g_Vars.onscreenprops) : 0;
	const bool cutscene = g_Vars.tickmode == TICKMODE_CUTSCENE;

	for (s32 i = total - 1; i >= 0; i--) {
		prop *p = g_Vars.onscreenprops[i];

		if (!p) {
			continue;
		}

		// In a cutscene the current player's own body can block the line too; otherwise it is left
		// out.
		if (isChrTarget(p, cutscene)) {
			chrTestHit(p, &sd, 0, 1);
		} else if (isObjLike(p) && !(p->type == PROPTYPE_OBJ && isGlass(p->obj))) {
			objTestHit(p, &sd);
		}

		// Checked after each prop so that the first blocker ends the search. A box part does not
		// count as a blocker.
		if (sd.hits[0].prop && sd.hits[0].slowsbullet && sd.hits[0].hitthing.texturenum != HIT_TEXTURE_BOXPART) {
			return 0;
		}
	}

	return 1;
}

// [SECTION] melee

/* A sound at the prop: started directly for the current player's own prop, else a prop sound. */
static void s_meleeSound(s32 soundnum, prop *prop, f32 pitch)
{
	player *pl = g_Vars.currentplayer;

	if (pl && prop == pl->prop) {
		struct sndstate *state = sndStart(0, (s16)soundnum, NULL, -1, -1, -1, -1, -1);
		s32 bits;
		// The event takes an integer, so the float's bits are copied unchanged: 1.0 arrives as
		// 0x3f800000. A plain cast would pass 1 instead.
		memcpy(&bits, &pitch, sizeof(bits));
		audioPostEvent(state, 16, bits);
	} else if (prop) {
		psCreate(NULL, prop, soundnum, -1, -1, 0, 0, 0, NULL, pitch, NULL, -1, -1, -1, -1);
	}
}

void weaponPlayWhooshSound(s32 weaponnum, prop *prop)
{
	switch (weaponnum) {
	case WEAPON_REAPER:
		return;
	case WEAPON_TRANQUILIZER:
		s_meleeSound(SFX_RELOAD_04FB, prop, 2.78f);
		return;
	case WEAPON_COMBATKNIFE: {
		// The sound is chosen in a statement of its own so that its draw comes before the pitch
		// draw. Inside one call the order of argument evaluation is not fixed, and the sequence
		// could differ. The pitch falls between 0.85 and 1.05.
		const s32 sound = (rngRandom() & 1) ? SFX_8061 : SFX_8060;
		s_meleeSound(sound, prop, 1.05f - s_frac() * 0.2f);
		return;
	}
	default:
		s_meleeSound(SFX_0069, prop, 1.0f - s_frac() * 0.2f);
		return;
	}
}

void func0f060bac(s32 weaponnum, prop *prop)
{
	s32 sound;

	// Same sound and pitch as this weapon's miss, so a hit and a miss sound alike. No random
	// number is drawn for it.
	if (weaponnum == WEAPON_TRANQUILIZER) {
		s_meleeSound(SFX_RELOAD_04FB, prop, 2.78f);
		return;
	}

	if (weaponnum == WEAPON_UNARMED) {
		sound = (rngRandom() & 1) ? SFX_THUD_808F : SFX_THUD_8094;
	} else {
		sound = SFX_HIT_METAL_8079;
	}

	s_meleeSound(sound, prop, 1.0f - s_frac() * 0.1f);
}

// Goes through the on-screen props and strikes each one in reach, so a single swing can hurt
// several characters. With special set it deals no damage and only marks the characters in reach
// as threatened.
void handInflictMeleeDamage(s32 handnum, gset *gset, s32 special)
{
	player *pl = g_Vars.currentplayer;

	if (!pl || !pl->prop) {
		return;
	}

	weaponfunc *func = gsetGetWeaponFunction(gset);
	const f32 reach = func && func->type == INVENTORYFUNCTYPE_MELEE ? ((weaponfunc_melee *)func)->range : 60;
	const s32 total = g_Vars.onscreenprops && g_Vars.endonscreenprops
		? (s32)(g_Vars.endonscreenprops - g_Vars.onscreenprops) : 0;
	bool hitsomething = false;

	f32 crossx, crossy;
	bgunGetCrossPos(&crossx, &crossy);
	const f32 halfw = camGetScreenWidth() * 0.5f, halfh = camGetScreenHeight() * 0.5f;
	// Maps the crosshair to -1..1 across the screen: with a left edge of 0 and a width of 320, x =
	// 240 gives 240 / 160 - 1 = 0.5. A zero-sized screen gives the centre.
	const f32 x = halfw > 0 ? (crossx - camGetScreenLeft()) / halfw - 1 : 0;
	const f32 y = halfh > 0 ? (crossy - camGetScreenTop()) / halfh - 1 : 0;

	for (s32 i = total - 1; i >= 0; i--) {
		prop *p = g_Vars.onscreenprops[i];

		if (!p || p->z >= 500) {
			continue;
		}

		const bool chr = isChrTarget(p, false);
		const bool glass = !chr && special == 0 && gset->weaponnum != WEAPON_TRANQUILIZER && p->type == PROPTYPE_OBJ
			&& isGlass(p->obj);

		if (!chr && !glass) {
			continue;
		}

		// Also serves as the NULL check for p->chr: without a character there is no model, the
		// prop is skipped, and the later code can use the pointer.
		model *model = chr ? (p->chr ? p->chr->model : NULL) : p->obj->model;

		if (!model || !model->matrices) {
			continue;
		}

		// Set up again for each prop because func0f0679ac takes writable arrays and could change
		// them.
		f32 centre[2] = {x, y}, half[2] = {camGetScreenHeight() / 6.0f, camGetScreenHeight() / 8.0f};
		f32 zmax, zmin;

		// Depths are negative in front of the camera. A model wholly behind it has zmin above 0;
		// with a reach of 60, a nearest point at -80 is too far and one at -50 is in reach.
		if (!func0f0679ac(model, &zmax, &zmin, centre, half) || zmin > 0 || zmax < -reach) {
			continue;
		}

		if (!cdTestLos04(&pl->prop->pos, pl->prop->rooms, &p->pos,
					chr ? CDBIT_OBJECTS | CDBIT_DOORS | CDBIT_SPECIALOBJECTS | CDBIT_BACKGROUND : 0)) {
			continue;
		}

		if (glass) {
			coord pos2d, dir2d;
			modelnode *cursor = NULL;
			bgunCalculatePlayerShotSpread(&pos2d, &dir2d, handnum, 1);

			// The screen window is only a rough test; glass breaks only if the aimed ray also
			// passes through one of its boxes. A base damage of 2 reaches the pane as 5.
			if (modelNextStruckBox(model, &pos2d, &dir2d, &cursor)) {
				bgunPlayGlassHitSound(&pl->prop->pos, pl->prop->rooms, -1);
				objTakeGunfire(p->obj, gsetGetDamage(gset) * 2.5f, &p->pos, gset->weaponnum, g_Vars.currentplayernum);
				objDropRecursively(p, 0);
				hitsomething = true;
			}
			continue;
		}

		chrdata *target = p->chr;

		if (special) {
			target->chrflags |= CHRC_MELEETHREAT;
			continue;
		}

		// An avoiding character takes no damage and does not count as struck, so the swing may
		// still end as a miss below.
		if (chrIsAvoiding(target)) {
			continue;
		}

		coord pos2d, dir2d, dir3d;
		// The spread is taken only after the tests that can turn a character away, so skipped ones
		// use none of its draws.
		bgunCalculatePlayerShotSpread(&pos2d, &dir2d, handnum, 1);
		camDirToWorld(&dir2d, &dir3d);
		bgunPlayPropHitSound(gset, p, -1);

		modelnode *node = NULL;
		struct model *hitmodel = NULL;
		s32 side = 0, hitpart = 0;

		if (chrGetShield(target) > 0) {
			chrCalculateShieldHit(target, &p->pos, &dir3d, &node, &hitpart, &hitmodel, &side);
		}

		const s32 crouch = bmoveGetCrouchPos();
		// Replaces any hit part found by the shield test; the node, model and side from that test
		// are still passed on.
		hitpart = crouch == 1 ? 200 : crouch == 0 ? 201 : 15;
		func0f0341dc(target, gsetGetDamage(gset), &dir3d, gset, pl->prop, hitpart, p, node, hitmodel, side, NULL);
		hitsomething = true;
	}

	// Leaves a note for the next handTickAttack, which then traces the swing against objects and
	// walls for its sound and sparks.
	if (!special && !hitsomething) {
		pl->hands[handnum].unk0d0f_02 = 1;
	}
}

// [SECTION] the hands' attack

void handTickAttack(s32 handnum)
{
	player *pl = g_Vars.currentplayer;

	if (!pl) {
		return;
	}

	hand *hand = &pl->hands[handnum];

	// Handled before the firing check, so a swing noted last time is still traced after the hand
	// has stopped firing. WEAPON_REAPER traces only when burstbullets leaves remainder 1, as at 1,
	// 4 and 7; the note is cleared in any case.
	if (hand->unk0d0f_02) {
		if (!(bgunGetWeaponNum(handnum) == WEAPON_REAPER && hand->burstbullets % 3 != 1)) {
			propFindAimingAt(handnum, 1, 2);
		}
		hand->unk0d0f_02 = 0;
	}

	if (!bgunIsFiring(handnum)) {
		return;
	}

	const s32 type = bgunGetAttackType(handnum);
	const s32 weaponnum = bgunGetWeaponNum(handnum);
	gset gset;
	hand->activatesecondary = 0;
	gsetPopulateFromCurrentPlayer(handnum, &gset);
	frIncrementNumShots();

	switch (type) {
	case 1:
		// Hand 1 gives way while hand 0 is firing; its turn ends without a trace.
		if (handnum == 1 && bgunIsFiring(0)) {
			break;
		}
		if (pl->prop && pl->prop->chr) {
			chrUncloakTemporarily(pl->prop->chr);
		}
		mpstatsIncrementPlayerShotCount2(&gset, 0);
		if (weaponnum == WEAPON_SHOTGUN) {
			// Six separate calls give each pellet its own spread and hit list, so penetration is
			// counted per pellet.
			for (s32 i = 0; i < 6; i++) {
				shotCreate(handnum, 1, 1, 1, 1);
			}
		} else {
			shotCreate(handnum, 1, 1, bgunGetShotsToTake(handnum), g_Vars.mplayerisrunning);
		}
		mpstats0f0b0520();
		break;
	case 2:
		bgunCreateFiredProjectile(handnum);
		break;
	case 3:
		bgunCreateThrownProjectile(handnum, &gset);
		break;
	case 4:
		if (pl->prop && pl->prop->chr) {
			chrUncloakTemporarily(pl->prop->chr);
		}
		handInflictMeleeDamage(handnum, &gset, 0);
		break;
	case 5:
		playerActivateRemoteMineDetonator(g_Vars.currentplayernum, weaponnum);
		break;
	case 6:
		bgunApplyBoost();
		break;
	case 7:
		bgunRevertBoost();
		break;
	case 8:
		// Works as a toggle: any non-zero crouch position asks for -2, and 0 asks for 2.
		bwalkAdjustCrouchPos(pl->crouchpos != 0 ? -2 : 2);
		break;
	case 9:
		pl->devicesactive ^= 0x80;
		// Switching bit 0x80 on clears 0x40, so this action does not leave both set: 0x40 becomes
		// 0xc0 and then 0x80.
		if (pl->devicesactive & 0x80) {
			pl->devicesactive &= ~0x40u;
		}
		break;
	case 10:
		handInflictMeleeDamage(handnum, &gset, 1);
		break;
	case 12:
		propFindForUplink();
		break;
	}
}

void handsTickAttack(void)
{
	// Does nothing when no game time has passed, so a pending swing waits. Hand 0 always goes
	// first, which fixes the order of the random draws.
	if (g_Vars.lvupdate240 > 0) {
		handTickAttack(0);
		handTickAttack(1);
	}
}

} // extern "C"
