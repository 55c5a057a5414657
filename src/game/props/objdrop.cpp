/*
 * Where a flight starts and ends: an object knocked into the air by a shot
 * or a falling table, detached from its holder, or placed on (or stuck in)
 * what it struck with an orientation that follows the surface.
 */
#include "game/projectile.h"

#include <math.h>
#include <string.h>

#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/guntypes.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "projectile_local.h"
#include "weapon_graph_registry.h"

namespace {

// Moves objects into and out of flight. objFall and objBounce give an object a projectile with
// random speed and spin; objLand ends the flight, orients the object to the surface and may hand
// it to objEmbed, which ties it to the prop it struck. Releasing a held object takes two steps:
// objSetDropped attaches a projectile and records a drop type, and a later objDrop reads that type
// to choose the speed, then detaches the object. What was struck reaches objLand through the
// globals g_EmbedProp, g_EmbedModel and g_EmbedNode.
constexpr f32 kQuarterTurn = 1.5705463f;

/* Uniform in [0, 1), one draw of the main generator. */
f32 s_frac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

/* Uniform in [-a, a]. */
f32 s_sym(f32 a)
{
	return (s_frac() * 2.0f - 1.0f) * a;
}

// Fills the projectile's matrix with a random turn of at most a about each axis. It takes three
// draws from the main generator, so changing their number shifts every random value drawn
// afterwards.
void s_spin(projectile *p, f32 a)
{
	coord angles;
	for (s32 i = 0; i < 3; i++) {
		angles.f[i] = s_sym(a);
	}
	mtx4LoadRotation(&angles, &p->mtx);
}

f32 s_modelScale(defaultobj *obj)
{
	return obj->model ? obj->model->scale : 1.0f;
}

// Touches only the rotation part; the translation row stays unscaled.
void s_scale3(Mtxf *m, f32 s)
{
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			m->m[i][j] *= s;
		}
	}
}

/* Places the object at pos with rotation m, rooms by the walk from where it was. */
void s_place(defaultobj *obj, coord *pos, Mtxf *m)
{
	prop *p = obj->prop;
	RoomNum rooms[8];
	func0f065e74(&p->pos, p->rooms, pos, rooms);
	func0f06a580(obj, pos, m, rooms);
}

bool s_isChrProp(prop *p)
{
	return p && (p->type == PROPTYPE_CHR || (p->type == PROPTYPE_PLAYER && p->chr));
}

} // namespace

extern "C" {

// Builds a rotation that tilts an object to a surface normal of any length. v is a unit vector
// lying in the surface, at right angles to the normal; c is the heading and d the tilt measured
// after that heading is undone. The result combines one turn about Y and one about X.
void func0f06e9cc(coord *normal, Mtxf *out)
{
	f32 l = sqrtf(normal->x * normal->x + normal->y * normal->y + normal->z * normal->z);
	// Written as a negated test so that a zero length and a NaN both fall back to 1 and the
	// divisions stay defined.
	if (!(l > 0)) {
		l = 1;
	}
	const coord n = {{{normal->x / l, normal->y / l, normal->z / l}}};
	const f32 h = sqrtf(n.x * n.x + n.z * n.z);
	coord v;
	f32 c;
	// A level floor or ceiling has no heading, and dividing by h would fail, so a fixed one is
	// used. For normal (0, 1, 0), c is a quarter turn and the Y rotation below nearly cancels to
	// zero.
	if (h == 0) {
		v = {{{0, 0, n.y}}};
		c = atan2f(1, 0);
	} else {
		v = {{{n.x * n.y / h, -h, n.y * n.z / h}}};
		c = atan2f(n.z / h, -n.x / h);
	}
	Mtxf ry;
	mtx4LoadYRotation(-c, &ry);
	coord vr;
	mtx4RotateVec(&ry, &v, &vr);
	const f32 d = atan2f(vr.x, vr.y);
	Mtxf y, x;
	mtx4LoadYRotation(c - kQuarterTurn, &y);
	mtx4LoadXRotation(-kQuarterTurn - d, &x);
	mtx4MultMtx4(&y, &x, out);
}

// Rests the object's lowest local point on pos by shifting the origin along the matrix's second
// row. With ymin -10, scale 1 and that row at (0, 1, 0), the origin ends 10 units above pos. The
// matrix is scaled first so that the shift grows with the model. Without a bounding box the origin
// itself goes to pos.
void objLand2(defaultobj *obj, coord *pos, coord *normal)
{
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	const f32 ymin = bbox ? objGetLocalYMin(bbox) : 0.0f;
	Mtxf m;
	func0f06e9cc(normal, &m);
	s_scale3(&m, s_modelScale(obj));
	coord at = {{{pos->x - ymin * m.m[1][0], pos->y - ymin * m.m[1][1], pos->z - ymin * m.m[1][2]}}};
	s_place(obj, &at, &m);
}

// Each part of the normal is disturbed by up to 0.4, so knives stick out at varied angles.
// func0f06e9cc normalises the result, so its length doesn't matter. The origin goes exactly to
// pos.
void knifeLand(defaultobj *obj, coord *pos, coord *normal)
{
	coord n = *normal;
	for (s32 i = 0; i < 3; i++) {
		n.f[i] += s_sym(0.4f);
	}
	Mtxf surface, x, m;
	func0f06e9cc(&n, &surface);
	mtx4LoadXRotation(-kQuarterTurn, &x);
	mtx4MultMtx4(&surface, &x, &m);
	s_scale3(&m, s_modelScale(obj));
	coord at = *pos;
	s_place(obj, &at, &m);
}

// Keeps the rotation the bolt already has instead of following the surface.
void boltLand(weaponobj *bolt, coord *pos)
{
	defaultobj *obj = &bolt->base;
	bolt->timer240 = 13;
	modelrodata_bbox *bbox = objFindBboxRodata(obj);
	const f32 zmax = bbox ? objGetLocalZMax(bbox) : 0.0f;
	// With zmax 40 and a random part of 0.5, depth is 40 - 26 = 14: the origin sits 14 units
	// before the hit point and the tip 26 past it.
	const f32 depth = zmax - (25 + s_frac() * 2);
	Mtxf m;
	mtx3ToMtx4(obj->realrot, &m);
	// The third row is the bolt's length: its tip ends 25 to 27 units past the hit point.
	f32 l = sqrtf(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]);
	if (!(l > 0)) {
		l = 1;
	}
	coord at = {{{pos->x - depth * m.m[2][0] / l, pos->y - depth * m.m[2][1] / l, pos->z - depth * m.m[2][2] / l}}};
	s_place(obj, &at, &m);
}

// Returns 1 once the prop is tied to the parent. Both failures, a missing or off-screen parent and
// no free embedment, are tested before anything changes, so on 0 the object is as the caller left
// it.
s32 objEmbed(prop *prop, struct prop *parent, model *model, modelnode *node)
{
	if (!parent || !(parent->flags & PROPFLAG_ONSCREEN)) {
		return 0;
	}
	defaultobj *obj = prop->obj;
	embedment *e = embedmentAllocate();
	if (!e) {
		return 0;
	}
	Mtxf *nodemtx = model && node ? modelFindNodeMtx(model, node, 0) : nullptr;
	obj->embedment = e;
	obj->hidden |= OBJHFLAG_EMBEDDED;
	// The prop leaves its rooms and the prop list before it becomes a child, since from here on it
	// belongs to the parent.
	propDeregisterRooms(prop);
	propDelist(prop);
	propDisable(prop);
	if (obj->model) {
		obj->model->attachedtomodel = model;
		obj->model->attachedtonode = node;
	}
	propReparent(prop, parent);

	// The object's transform relative to the node, so that it follows the node from now on.
	Mtxf objmtx, inv;
	mtx3ToMtx4(obj->realrot, &objmtx);
	mtx4SetTranslation(&prop->pos, &objmtx);
	if (obj->model) {
		coord root{};
		modelGetRootPosition(obj->model, &root);
		Mtxf t, tmp;
		// Subtracting the model's root position makes the stored matrix apply to the model's root
		// rather than to its raw origin.
		coord neg = {{{-root.x, -root.y, -root.z}}};
		mtx4LoadTranslation(&neg, &t);
		mtx4MultMtx4(&objmtx, &t, &tmp);
		objmtx = tmp;
	}
	if (nodemtx) {
		mtx0001719c(nodemtx, &inv);
		mtx4MultMtx4(&inv, &objmtx, &e->matrix);
	} else {
		e->matrix = objmtx;
	}
	return 1;
}

// Places the object first and embeds it second, because objEmbed builds its matrix from the
// rotation and position set by the landing. *embedded is written only on success, so the caller
// must clear it beforehand.
void objLand(prop *prop, coord *pos, coord *normal, s32 *embedded)
{
	defaultobj *obj = prop->obj;
	struct prop *owner = nullptr;
	if ((obj->hidden & OBJHFLAG_PROJECTILE) && obj->projectile) {
		// Read before the projectile is freed; the poisoning further down needs to know who threw
		// the knife.
		owner = obj->projectile->ownerprop;
		objFreeProjectile(obj);
	}
	obj->hidden |= OBJHFLAG_LANDED;

	weaponobj *weapon = obj->type == OBJTYPE_WEAPON ? (weaponobj *)obj : nullptr;
	if (weapon) {
		const s32 wn = weapon->gunsettings.weaponnum;
		if (wn == WEAPON_ECMMINE || wn == WEAPON_COMMSRIDER || wn == WEAPON_TRACERBUG
			|| wn == WEAPON_TARGETAMPLIFIER) {
			obj->flags |= 0x20000 | 0x400000;
			obj->flags2 |= 0x4000;
		} else if (const weapon_graph_entity_runtime_t *sticky = weaponGetStickyDeviceGraph(weapon)) {
			// A custom device is as hard to shoot off as the built-in ones unless its graph says otherwise.
			if (!sticky->sticky_disable_shootable) {
				obj->flags |= 0x20000 | 0x400000;
				obj->flags2 |= 0x4000;
			}
			if (sticky->sticky_visible_hidden) {
				obj->flags2 |= 0x80000;
			}
		}
		objectiveCheckThrowInRoom(wn, prop->rooms);
		if (wn == WEAPON_BOLT) {
			boltLand(weapon, pos);
		} else if (wn == WEAPON_COMBATKNIFE) {
			knifeLand(obj, pos, normal);
		} else {
			objLand2(obj, pos, normal);
		}
	} else if (obj->type == OBJTYPE_AUTOGUN) {
		objLand2(obj, pos, normal);
		autogunobj *autogun = (autogunobj *)obj;
		// Rest and current angles both start facing out along the normal. A wall with normal (1,
		// 0, 0) gives a yaw of a quarter turn and a pitch of 0; a floor gives yaw 0 and a pitch of
		// a quarter turn.
		autogun->yzero = autogun->yrot = atan2f(normal->x, normal->z);
		autogun->xzero = autogun->xrot = atan2f(normal->y, sqrtf(normal->x * normal->x + normal->z * normal->z));
	} else {
		objLand2(obj, pos, normal);
	}

	if (struct prop *hit = g_EmbedProp) {
		if (weapon) {
			bgunPlayPropHitSound(&weapon->gunsettings, hit, -1);
			// Tested apart from the on-screen check below, so a knife poisons a character that is
			// out of view as well.
			if (weapon->gunsettings.weaponnum == WEAPON_COMBATKNIFE && s_isChrProp(hit)) {
				chrSetPoisoned(hit->chr, owner);
			}
		}
		if (hit->flags & PROPFLAG_ONSCREEN) {
			if (objEmbed(prop, hit, g_EmbedModel, g_EmbedNode)) {
				*embedded = 1;
			}
		} else {
			// There is no embedding in an off-screen prop, so the object is marked for removal
			// instead.
			obj->hidden |= OBJHFLAG_REMOVE;
		}
	} else if (weapon) {
		bgunPlayBgHitSound(&weapon->gunsettings, pos, -1, prop->rooms);
	}
}

// Records who caused the fall, then launches the object with a small hop: up to 0.83 sideways on
// each axis and 1.67 to 5 upward. The owner is written even when the object can't fall; only an
// autogun in a normal match keeps its old one. playernum isn't masked, so it must fit the owner
// bits.
void objFall(defaultobj *obj, s32 playernum)
{
	if (!(obj->type == OBJTYPE_AUTOGUN && g_Vars.normmplayerisrunning)) {
		obj->hidden = (obj->hidden & ~OBJHFLAG_OWNERMASK) | ((u32)playernum << OBJHFLAG_OWNERSHIFT);
	}
	// Needs at least one of flags 0x1 and 0x8, and refuses objects that are already flying or
	// embedded, so a second call doesn't restart a fall.
	if ((obj->flags2 & 0x100) || (obj->flags3 & OBJFLAG3_KEEPCOLLISIONWHENGONE) || !(obj->flags & (0x1 | 0x8))
		|| (obj->hidden & (OBJHFLAG_PROJECTILE | OBJHFLAG_EMBEDDED)) || !obj->prop) {
		return;
	}
	func0f0685e4(obj->prop);
	projectile *p = objGetProjectile(obj);
	if (!p) {
		return;
	}
	p->speed.x = s_sym(0.8333333f);
	p->speed.y = 1.6666666f + s_frac() * (5.0f - 1.6666666f);
	p->speed.z = s_sym(0.8333333f);
	if (obj->flags2 & 0x200) {
		mtx4LoadIdentity(&p->mtx);
	} else {
		s_spin(p, 0.0024539786f);
	}
	p->flags |= PROJECTILEFLAG_AIRBORNE;
	p->ownerprop = nullptr;
	p->unk0d8 = g_Vars.lvframenum;
}

} // extern "C"

namespace {

/* Whether (x, z) lies inside some entry of a prop's collision list; malformed entries end the walk. */
bool s_insideGeometry(u8 *start, u8 *end, f32 x, f32 z)
{
	// Entries vary in size and are walked by their own headers, so four bytes must remain before a
	// header is read.
	for (u8 *q = start; q && q + 4 <= end;) {
		const geo *g = (const geo *)q;
		s32 size = 0;
		bool inside = false;
		const s32 n = g->numvertices;
		switch (g->type) {
		case GEOTYPE_TILE_I:
			// The vertex count decides the entry's size, so it is checked before the size is
			// computed. The point test runs only when the whole entry fits.
			size = n >= 3 && n <= GEO_MAX_TILE_VERTICES ? GEOTILEI_SIZE(n) : 0;
			inside = size && q + size <= end && cdIs2dPointInIntTile((const geotilei *)q, x, z);
			break;
		case GEOTYPE_TILE_F:
			size = n >= 3 && n <= GEO_MAX_TILE_VERTICES ? GEOTILEF_SIZE(n) : 0;
			inside = size && q + size <= end && cdIs2dPointInFltTile((const geotilef *)q, x, z);
			break;
		case GEOTYPE_BLOCK:
			size = GEOBLOCK_SIZE;
			inside = q + size <= end && cdIs2dPointInBlock((const geoblock *)q, x, z);
			break;
		case GEOTYPE_CYL:
			size = GEOCYL_SIZE;
			inside = q + size <= end && cdIs2dPointInCyl((const geocyl *)q, x, z);
			break;
		default:
			break;
		}
		// Without a size the next entry can't be found, and adding zero would loop forever.
		if (!size || q + size > end) {
			return false;
		}
		if (inside) {
			return true;
		}
		q += size;
	}
	return false;
}

} // namespace

extern "C" {

// Makes everything resting above the table fall. Height and outline are compared with the table
// alone, so an object standing on another one above the table falls too, provided it is flagged as
// resting on an object.
void objDestroySupportedObjects(prop *table, s32 playernum)
{
	u8 *start = nullptr, *end = nullptr;
	if (!table || !propUpdateGeometry(table, &start, &end)) {
		return;
	}
	// One slot more than the 256 requested, leaving room for the -1 that ends the list.
	s16 propnums[257];
	roomGetProps(table->rooms, propnums, 256);
	for (s32 i = 0; i < 256 && propnums[i] != -1; i++) {
		if (propnums[i] < 0 || propnums[i] >= g_Vars.maxprops) {
			continue;
		}
		prop *p = &g_Vars.props[propnums[i]];
		if (p == table || !p->obj || (p->type != PROPTYPE_OBJ && p->type != PROPTYPE_WEAPON)) {
			continue;
		}
		if (p->pos.y > table->pos.y && (p->obj->hidden & OBJHFLAG_RESTSONOBJECT)
			&& s_insideGeometry(start, end, p->pos.x, p->pos.z)) {
			objFall(p->obj, playernum);
		}
	}
}

// Knocks an object up and away from the current player's shot, replacing any speed it had. dir is
// in camera space and is rotated to the world when there is a player and a camera matrix;
// otherwise it is used as given. The player becomes the projectile's owner.
void objBounce(defaultobj *obj, coord *dir)
{
	if (!obj->prop) {
		return;
	}
	func0f0685e4(obj->prop);
	projectile *p = objGetProjectile(obj);
	if (!p) {
		return;
	}
	p->speed.x = s_sym(3.3333333f);
	p->speed.y = 3.3333333f + s_frac() * 3.3333332f;
	p->speed.z = s_sym(3.3333333f);
	coord world = *dir;
	if (g_Vars.currentplayer) {
		if (Mtxf *m = camGetProjectionMtxF()) {
			mtx4RotateVec(m, dir, &world);
		}
	}
	// Adds to the random part: with world.x = 1, speed.x lies between 0 and about 6.67. The
	// vertical part of the direction is ignored.
	p->speed.x += 3.3333333f * world.x;
	p->speed.z += 3.3333333f * world.z;
	s_spin(p, 0.012269893f);
	p->flags |= PROJECTILEFLAG_AIRBORNE;
	p->ownerprop = g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
	p->bouncecount = 1;
}

// Unlinks a prop from its holder and clears the holder's reference to it. A weapon in slot 0 or 1
// stops firing before its slot is emptied; slot 2 has no firing state to stop here.
void objDetach(prop *prop)
{
	struct prop *parent = prop->parent;
	if (!parent) {
		return;
	}
	propDetach(prop);
	defaultobj *obj = prop->obj;
	if (obj && obj->model) {
		obj->model->attachedtomodel = nullptr;
		obj->model->attachedtonode = nullptr;
	}
	if (obj) {
		obj->hidden &= ~OBJHFLAG_IGNOREEXPLOSIONS;
	}
	if (s_isChrProp(parent)) {
		chrdata *chr = parent->chr;
		if (chr->weapons_held[2] == prop) {
			chr->weapons_held[2] = nullptr;
		} else if (chr->weapons_held[0] == prop) {
			chrSetFiring(chr, 0, 0);
			chr->weapons_held[0] = nullptr;
		} else if (chr->weapons_held[1] == prop) {
			chrSetFiring(chr, 1, 0);
			chr->weapons_held[1] = nullptr;
		}
	}
}

// Releases a child into the air and returns 1, or returns 0 when there is nothing to release. A
// child without a projectile stays attached, which is why objSetDropped has to come first. With
// lazy set, the flight starts at the top holder's position instead of where the model was drawn.
s32 objDrop(prop *prop, s32 lazy)
{
	defaultobj *obj = prop->obj;
	if (!obj) {
		return 0;
	}
	if ((obj->hidden & OBJHFLAG_EMBEDDED) && obj->embedment && obj->embedment->projectile) {
		// Taken out before the embedment is freed; the motion then continues as an ordinary
		// flight.
		projectile *moving = obj->embedment->projectile;
		embedmentFree(obj->embedment);
		obj->embedment = nullptr;
		obj->hidden &= ~OBJHFLAG_EMBEDDED;
		obj->projectile = moving;
		obj->hidden |= OBJHFLAG_PROJECTILE;
	}
	struct prop *parent = prop->parent;
	if (!parent || !(obj->hidden & OBJHFLAG_PROJECTILE) || !obj->projectile) {
		return 0;
	}
	projectile *p = obj->projectile;
	struct prop *root = parent;
	while (root->parent) {
		root = root->parent;
	}
	p->ownerprop = parent;
	p->flags |= PROJECTILEFLAG_AIRBORNE;

	coord pos = root->pos;
	RoomNum rooms[8];
	roomsCopySafe(root->rooms, rooms, 8);
	Mtxf mtx;
	mtx4LoadIdentity(&mtx);
	const bool chrholder = s_isChrProp(parent);

	if (p->droptype == 5 && root->obj) {
		// Falls outward off the top-level holder object.
		defaultobj *rootobj = root->obj;
		coord rootnode{}, objnode{};
		if (rootobj->model) {
			modelGetRootPosition(rootobj->model, &rootnode);
		}
		if (obj->model) {
			modelGetRootPosition(obj->model, &objnode);
		}
		coord off = {{{objnode.x - rootnode.x, objnode.y - rootnode.y, objnode.z - rootnode.z}}};
		Mtxf rot;
		mtx3ToMtx4(rootobj->realrot, &rot);
		coord woff;
		mtx4RotateVec(&rot, &off, &woff);
		// The push is random, up to 13.33, and points from the holder's root towards the object's,
		// within about 22 degrees either way. An offset straight along +x gives a heading of a
		// quarter turn and so mostly x speed. It adds to the existing speed and leaves y alone.
		const f32 f = s_frac() * 13.333333f;
		f32 heading = atan2f(woff.x, woff.z) + s_sym(0.39263657f);
		if (heading < 0) {
			heading += 6.282185f;
		} else if (heading >= 6.282185f) {
			heading -= 6.282185f;
		}
		p->speed.x += sinf(heading) * f;
		p->speed.z += cosf(heading) * f;
		mtx = rot;
		pos = {{{root->pos.x + woff.x, root->pos.y + woff.y, root->pos.z + woff.z}}};
		func0f065e74(&root->pos, root->rooms, &pos, rooms);
	} else {
		// Types 2 and 3 need a character as holder and type 4 a player; when that is missing, the
		// drop falls through to the general random toss at the end.
		if (p->droptype == 2 && chrholder) {
			const f32 theta = chrGetInverseTheta(parent->chr);
			p->speed.x = sinf(theta) * 1.6666666f;
			p->speed.z = cosf(theta) * 1.6666666f;
			p->speed.y = -s_frac() * 0.8333333f;
			s_spin(p, 0.0061349f);
		} else if (p->droptype == 3 && chrholder) {
			chrdata *chr = parent->chr;
			f32 d = chrGetDistanceToTarget(chr);
			// Characters other than aibots throw as if the target were at least 300 away. At 600
			// the forward speed is 13.33 * 0.6 = 8; the lift stays at 6.67 up to 1200 and doubles
			// at 2400.
			if (!chr->aibot && d < 300) {
				d = 300;
			}
			const f32 theta = chrGetInverseTheta(chr);
			p->speed.x = sinf(theta) * 13.333333f * d / 1000;
			p->speed.z = cosf(theta) * 13.333333f * d / 1000;
			p->speed.y = (d >= 1200 ? 1 + (d - 1200) / 1200 : 1.0f) * 6.6666665f;
			s_spin(p, 0.0061349f);
			projectileSetSticky(prop);
		} else if (p->droptype == 4 && g_Vars.currentplayer && g_Vars.currentplayer->prop) {
			const coord &pl = g_Vars.currentplayer->prop->pos;
			// Heads away from the current player. The two axes draw their own strengths, so the
			// direction varies a little.
			const f32 a = atan2f(root->pos.x - pl.x, root->pos.z - pl.z);
			const f32 r1 = s_frac(), r2 = s_frac(), r3 = s_frac();
			p->speed.x = sinf(a) * (3.3333f + 3.3333f * r1);
			p->speed.z = cosf(a) * (3.3333f + 3.3333f * r2);
			p->speed.y = 3.3333f * r3;
			s_spin(p, 0.0245398f);
		} else if (p->droptype == 6) {
			const f32 r1 = s_frac(), r2 = s_frac();
			p->speed.x = (0.5f - r1) * 1.6666666f;
			p->speed.z = (0.5f - r2) * 1.6666666f;
			p->speed.y = 0;
			s_spin(p, 0.0245398f);
		} else {
			p->speed.x = s_sym(3.3333f);
			p->speed.y = s_frac() * 6.6667f;
			p->speed.z = s_sym(3.3333f);
			s_spin(p, 0.02454f);
		}

		if (!lazy && (prop->flags & PROPFLAG_ONSCREEN) && obj->model && obj->model->matrices) {
			Mtxf *cam2world = camGetProjectionMtxF();
			if (cam2world) {
				// The drawn matrix is in camera space; bringing it to the world lets the object
				// start exactly where it was seen.
				mtx4MultMtx4(cam2world, &obj->model->matrices[0], &mtx);
				pos = {{{mtx.m[3][0], mtx.m[3][1], mtx.m[3][2]}}};
			}
			// The holder's own perimeter would block both tests, so it is off until they are done.
			// Any new exit added in between must switch it back on.
			propSetPerimEnabled(root, 0);
			const bool blocked = !cdTestLos03(&root->pos, root->rooms, &pos, CDTYPE_ALL, 7);
			const bool sticky = (p->flags & PROJECTILEFLAG_STICKY) != 0;
			func0f065e74(&root->pos, root->rooms, &pos, rooms);
			// A sticky object with a clear line from its holder keeps its place even when its
			// cylinder doesn't fit there.
			if ((blocked || !sticky) && !cdExamCylMove01(&pos, &pos, objGetRadius(obj), rooms, CDTYPE_ALL, 0, 0, 0)) {
				// Beside a wall: it drops straight down from its holder.
				pos.x = root->pos.x;
				pos.z = root->pos.z;
				func0f065e74(&root->pos, root->rooms, &pos, rooms);
			}
			propSetPerimEnabled(root, 1);
			prop->z = -obj->model->matrices[0].m[3][2];
		} else {
			const f32 sc = s_modelScale(obj);
			mtx4LoadIdentity(&mtx);
			s_scale3(&mtx, sc);
		}
	}

	objDetach(prop);
	propActivate(prop);
	propEnable(prop);
	// The position lives in prop->pos; the matrix is used only for rotation and scale from here.
	mtx.m[3][0] = mtx.m[3][1] = mtx.m[3][2] = 0;
	// Must come before the room list is overwritten, while the prop still holds the rooms it is
	// registered in.
	propDeregisterRooms(prop);
	prop->pos = pos;
	roomsCopySafe(rooms, prop->rooms, 8);
	mtx4ToMtx3(&mtx, obj->realrot);
	func0f069c70(obj, 1, 1);
	memcpy(obj->shadecol, obj->nextcol, 4);
	obj->hidden |= OBJHFLAG_DROPPED;
	if (obj->type == OBJTYPE_WEAPON && ((weaponobj *)obj)->gunsettings.weaponnum == WEAPON_GRENADE
		&& ((weaponobj *)obj)->timer240 >= 0) {
		propSetDangerous(prop);
	}
	return 1;
}

// Drops the descendants of prop, deepest first, but not prop itself. Working upward lets each one
// still find the top holder through its parents.
void objDropRecursively(prop *prop, s32 lazy)
{
	struct prop *child = prop->child;
	for (s32 guard = 0; child && guard < 256; guard++) {
		// Saved first, because objDrop detaches the child and its link to the next sibling can't
		// be relied on afterwards.
		struct prop *next = child->next;
		objDropRecursively(child, lazy);
		objDrop(child, lazy);
		child = next;
	}
}

// Only prepares the drop by giving the child a projectile and its drop type; the prop stays
// attached until objDrop runs. Props without a parent are ignored.
void objSetDropped(prop *prop, u32 droptype)
{
	if (!prop || !prop->parent || !prop->obj) {
		return;
	}
	func0f0685e4(prop);
	defaultobj *obj = prop->obj;
	if (projectile *p = objGetProjectile(obj)) {
		p->droptype = (s16)droptype;
	}
	if (g_Vars.lvmpbotlevel && obj->type == OBJTYPE_WEAPON && obj->modelnum != 17 && obj->modelnum != 19) {
		obj->flags3 |= 0x80;
	}
}

} // extern "C"
