/*
 * The two collision steps of moving objects: the precise step that follows
 * the exact line through the rooms on the way (sticky objects must know
 * where they struck), and the cylinder step that slides everything else
 * along the wall it meets.
 */
#include "projectile_local.h"
#include "propobj_local.h"

#include <math.h>

#include "game/bg.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "game/sparks.h"
#include "lib/collision.h"
#include "lib/portal.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/bgun.h"

extern "C" {
// Tests one step of a moving object against walls and props, and decides what a sticky object does
// with what it struck. Both steps share one contract: 1 means the way was free, 0 means it was
// blocked, with hitpos and hitnormal filled in. func0f06cd00 just reports and leaves the prop
// where it is, while func0f06d37c moves the prop itself. Both clear g_EmbedProp and var80069944
// first. projectileImpact reads these and var8009ce78 as results of the latest step, so it has to
// run right after func0f06cd00, before another step.
coord var8009ce78;
// The direction of var8009ce78 in camera space. projectileFindCollidingProp stores both on a hit;
// a miss leaves the old values.
coord var8009ce88;

// The character module's hit, sparks and push; weak, since not every program linking the objects links it.
void func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
	struct modelnode *node, struct model *model, s32 side, s16 *hitpos) __attribute__((weak));
void chrEmitSparks(chrdata *chr, prop *prop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter)
	__attribute__((weak));
void chr0f0260c4(struct model *model, s32 hitpart, struct modelnode *node, coord *pos) __attribute__((weak));
f32 gsetGetDamage(gset *gset);
}

namespace {

// The room array in func0f06cd00 holds this many, kMaxForcedRooms more and one end mark: 20 + 100
// + 1 = 121.
constexpr s32 kMaxWalkRooms = 20;
constexpr s32 kMaxForcedRooms = 100;
constexpr u32 kAllTypes = 63;
constexpr s32 kWaterSurface = 14;
constexpr s32 kMaxProps = 256;

// Takes the bounds in either order, so motion towards negative x works too: 4 lies between 10 and
// 2.
bool s_between(f32 v, f32 a, f32 b)
{
	return a <= b ? (v >= a && v <= b) : (v >= b && v <= a);
}

bool s_same(const coord &a, const coord &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A vector of zero length becomes (0, 0, 1), which covers an edge whose ends coincide.
void s_normalise(coord &n)
{
	const f32 l = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
	if (l > 0) {
		n.x /= l, n.y /= l, n.z /= l;
	} else {
		n = {{{0, 0, 1}}};
	}
}

/* useperimshoot is on for the step's duration in a match, and off on every return. */
struct PerimShoot {
	PerimShoot() { g_Vars.useperimshoot = g_Vars.normmplayerisrunning ? 1 : 0; }
	~PerimShoot() { g_Vars.useperimshoot = 0; }
};

} // namespace

extern "C" {

// Walks the rooms between the prop and target, shortens the segment at each accepted background
// hit, then tests the props on what is left. An object without a projectile record or without
// PROJECTILEFLAG_STICKY gets 1 at once, untested. hitpos and hitnormal are written just when the
// result is 0.
s32 func0f06cd00(defaultobj *obj, coord *target, coord *hitpos, coord *hitnormal)
{
	PerimShoot perim;
	g_EmbedProp = nullptr;
	var80069944 = 0;
	prop *pr = obj->prop;
	projectile *p = objGetProjectile(obj);
	const coord P = pr->pos;
	if (s_same(*target, P) || !p || !(p->flags & PROJECTILEFLAG_STICKY)) {
		return 1;
	}

	RoomNum rooms[kMaxWalkRooms + kMaxForcedRooms + 1];
	RoomNum endrooms[8];
	rooms[0] = -1;
	portal00018148(&P, target, pr->rooms, endrooms, rooms, kMaxWalkRooms);
	s32 n = 0;
	while (n < kMaxWalkRooms && rooms[n] != -1) {
		n++;
	}
	rooms[n] = -1;
	// The forced rooms are appended over the end mark, and the last slot is set to -1 as a stop
	// for the loop below.
	bgGetForceOnscreenRooms(&rooms[n], kMaxForcedRooms);
	rooms[kMaxWalkRooms + kMaxForcedRooms] = -1;

	coord C = *target;
	coord normal{};
	bool hit = false;
	for (s32 i = 0; rooms[i] != -1; i++) {
		const s32 r = rooms[i];
		coord h{}, hn{};
		// A loaded room also gives the texture struck, and with it the surface type. For other
		// rooms the collision code gives position and normal, and var80069944 stays as it was.
		if (g_Rooms && g_Rooms[r].loaded240) {
			hitthing ht{};
			if (!bgTestHitInRoom(&P, &C, r, &ht)) {
				continue;
			}
			var80069944 = ht.texturenum;
			s32 type = 0;
			shotGetSurfaceType(ht.texturenum, &type);
			if (type == kWaterSurface) {
				// The object sinks with a splash: it is removed instead of stopped.
				coord zero{}, tn = ht.unk0c;
				sparksCreate(pr->rooms[0], pr, &ht.pos, &zero, &tn, 26);
				psCreate(nullptr, pr, SFX_HIT_WATER, -1, -1, 1024, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
				obj->hidden |= OBJHFLAG_REMOVE;
				// C is not shortened here, so water does not stop the step and a wall behind it
				// can still be found.
				continue;
			}
			h = ht.pos;
			hn = ht.unk0c;
		} else {
			RoomNum one[2] = {(RoomNum)r, -1};
			if (cdExamLos08(&P, one, &C, CDTYPE_BG, GEOFLAGS_LOS)) {
				continue;
			}
			cdGetPos(&h, __LINE__, __FILE__);
			cdGetObstacleNormal(&hn);
		}
		// C is the nearest hit so far, and a new one has to lie between P and C. With P.x at 0 and
		// a wall taken at 6, a later room's hit at 8 is refused and one at 4 replaces it. A hit
		// exactly at P is refused, or an object starting on a surface would be stopped by it at
		// once.
		if (s_between(h.x, P.x, C.x) && s_between(h.y, P.y, C.y) && s_between(h.z, P.z, C.z) && !s_same(h, P)) {
			C = h;
			normal = hn;
			hit = true;
		}
	}
	// Props on the segment, shortened to the nearest wall.
	coord from = P, prophit, propnormal;
	if (projectileFindCollidingProp(pr, &from, &C, kAllTypes, &prophit, &propnormal, rooms)) {
		*hitpos = prophit;
		// The search ended at the nearest wall, so a prop found by it takes the wall's place.
		normal = propnormal;
	} else if (hit) {
		*hitpos = C;
	} else {
		return 1;
	}
	coord d = {{{target->x - P.x, target->y - P.y, target->z - P.z}}};
	const f32 len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	// The hit point is pulled back along the motion to stop short of the surface: a step of 10
	// units along x that strikes at 4 ends at 3.9. A step of 0.1 or less is pulled back by half
	// its own length, 0.03 for a step of 0.06.
	if (len <= 0.1f) {
		hitpos->x -= d.x * 0.5f, hitpos->y -= d.y * 0.5f, hitpos->z -= d.z * 0.5f;
	} else {
		hitpos->x -= d.x / len * 0.1f, hitpos->y -= d.y / len * 0.1f, hitpos->z -= d.z / len * 0.1f;
	}
	s_normalise(normal);
	*hitnormal = normal;
	return 0;
}

// Tests the object as an upright cylinder. When blocked it tries a shorter move on the same
// horizontal line at the target's height, and failing that changes just the height, so the prop
// can have moved although the result is 0.
s32 func0f06d37c(defaultobj *obj, coord *target, coord *hitpos, coord *hitnormal)
{
	g_EmbedProp = nullptr;
	var80069944 = 0;
	prop *pr = obj->prop;
	const coord P = pr->pos;
	const coord T = *target;
	if (s_same(T, P) || !objGetProjectile(obj)) {
		return 1;
	}
	const f32 r = objGetRadius(obj);
	f32 radius, ymax, ymin;
	objGetBbox(pr, &radius, &ymax, &ymin);
	(void)radius;

	// The object's own perimeter is off during the tests so that it does not collide with itself.
	// Both ways out below switch it on again.
	propSetPerimEnabled(pr, 0);
	RoomNum rooms[8];
	rooms[0] = -1;
	bool moved = false;
	RoomNum endrooms[8];
	if (cdExamCylMove08(&P, pr->rooms, &T, endrooms, r, kAllTypes, 1, ymax, ymin)) {
		roomsCopySafe(pr->rooms, rooms, 8);
		setup0f09233c(obj, &T, obj->realrot, rooms);
		if (cdExamCylMove01(&P, &T, r, rooms, kAllTypes, 1, ymax, ymin)) {
			moved = true;
		}
	}
	if (moved) {
		propSetPerimEnabled(pr, 1);
		// The prop leaves its rooms while the old values are in place and is registered after pos
		// and rooms have changed. In another order it could stay listed in rooms it has left.
		propDeregisterRooms(pr);
		pr->pos = T;
		roomsCopySafe(rooms, pr->rooms, 8);
		propRegisterRooms(pr);
		return 1;
	}

	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	// With frac at 0, S below is the start position at the new height.
	const f32 frac = cd00024ea4() ? cd00024e98() : 0.0f;
	// The normal is the edge turned a quarter in the floor plane, so it has no vertical part: an
	// edge from (0, 0, 0) to (10, 0, 0) gives (0, 0, -1).
	coord n = {{{e2.z - e1.z, 0, e1.x - e2.x}}};
	s_normalise(n);
	*hitnormal = n;

	// Where the line of motion meets the edge, clamped between P and T.
	const f32 dx = T.x - P.x, dz = T.z - P.z;
	const f32 ex = e2.x - e1.x, ez = e2.z - e1.z;
	const f32 den = dx * ez - dz * ex;
	// Crossing of two lines in the floor plane, 0 at P and 1 at T. For P (0, 0), T (10, 0) and an
	// edge at x = 5 from z = -5 to z = 5, den is 100 and t is 50 / 100 = 0.5. Parallel lines do
	// not cross and use frac.
	f32 t = den != 0 ? ((e1.x - P.x) * ez - (e1.z - P.z) * ex) / den : frac;
	coord h = {{{P.x + t * dx, P.y + t * (T.y - P.y), P.z + t * dz}}};
	for (s32 i = 0; i < 3; i++) {
		// The edge counts as an endless line, so t can lie outside 0 to 1. The clamp keeps the hit
		// point within the step.
		const f32 lo = fminf(P.f[i], T.f[i]), hi = fmaxf(P.f[i], T.f[i]);
		h.f[i] = h.f[i] < lo ? lo : h.f[i] > hi ? hi : h.f[i];
	}
	*hitpos = h;

	// Taking 99 percent of the free part leaves a small gap to the obstacle.
	const f32 f = 0.99f * frac;
	const coord S = {{{P.x + f * dx, T.y, P.z + f * dz}}};
	RoomNum srooms[8];
	roomsCopySafe(pr->rooms, srooms, 8);
	setup0f09233c(obj, &S, obj->realrot, srooms);
	RoomNum slideend[8];
	const bool slide = cdExamCylMove08(&P, pr->rooms, &S, slideend, r, kAllTypes, 1, ymax, ymin)
		&& cdExamCylMove01(&P, &S, r, srooms, kAllTypes, 1, ymax, ymin);
	propSetPerimEnabled(pr, 1);
	if (slide) {
		propDeregisterRooms(pr);
		pr->pos = S;
		roomsCopySafe(srooms, pr->rooms, 8);
		propRegisterRooms(pr);
		return 0;
	}
	// Neither the move nor the slide is free: only the height changes.
	const coord H = {{{P.x, T.y, P.z}}};
	RoomNum hrooms[8];
	func0f065e74(&P, pr->rooms, &H, hrooms);
	propDeregisterRooms(pr);
	pr->pos = H;
	roomsCopySafe(hrooms, pr->rooms, 8);
	propRegisterRooms(pr);
	return 0;
}

// Looks for the nearest prop between pos1 and pos2 in the given rooms. nearest starts at the
// segment's length and goes by address to each test, so that a hit can narrow the search for the
// props after it. After a result of 0, hitpos and hitnormal hold nothing to rely on.
s32 projectileFindCollidingProp(prop *mover, coord *pos1, coord *pos2, u32 types, coord *hitpos, coord *hitnormal,
	RoomNum *rooms)
{
	if (s_same(*pos1, *pos2) || types == 0) {
		return 0;
	}
	coord dir = {{{pos2->x - pos1->x, pos2->y - pos1->y, pos2->z - pos1->z}}};
	const f32 len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
	dir.x /= len, dir.y /= len, dir.z /= len;
	// Without a current player or a camera matrix, the camera-space line is the world one.
	coord camstart = *pos1, camdir = dir;
	if (g_Vars.currentplayer) {
		if (Mtxf *w2s = camGetWorldToScreenMtxf()) {
			mtx4TransformVec(w2s, pos1, &camstart);
			mtx4RotateVec(w2s, &dir, &camdir);
		}
	}
	f32 nearest = len;
	bool hit = false;

	s16 propnums[kMaxProps + 1];
	roomGetProps(rooms, propnums, kMaxProps);
	for (s32 i = 0; i < kMaxProps && propnums[i] != -1; i++) {
		if (propnums[i] < 0 || propnums[i] >= g_Vars.maxprops) {
			continue;
		}
		prop *p = &g_Vars.props[propnums[i]];
		if (p == mover) {
			continue;
		}
		if ((p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_DOOR) && p->obj) {
			defaultobj *obj = p->obj;
			if ((obj->hidden & OBJHFLAG_DEFERRED) || (obj->flags2 & 0x02000000)) {
				continue;
			}
			const bool wanted = p->type == PROPTYPE_DOOR ? ((types & CDTYPE_DOORS) || (types & propDoorGetCdTypes(p)))
														 : (types & CDTYPE_OBJS) != 0;
			if (wanted
				&& func0f06b610(obj, pos1, pos2, &dir, len, &camstart, &camdir, hitpos, hitnormal, &nearest)) {
				hit = true;
			}
		} else if ((p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) && p->chr) {
			if (p->type == PROPTYPE_PLAYER) {
				const s32 pn = playermgrGetPlayerNumByProp(p);
				player *pl = pn >= 0 ? g_Vars.players[pn] : nullptr;
				if (!pl || !pl->varekperimenabled || !(types & CDTYPE_PLAYERS)) {
					continue;
				}
				// A player without a character body is tested by func0f06b488, which takes no
				// camera-space line, instead of the character test below.
				if (!pl->haschrbody) {
					if (func0f06b488(p, pos1, pos2, &dir, hitpos, hitnormal, &nearest)) {
						hit = true;
					}
					continue;
				}
			} else if ((p->chr->hidden & 0x100) || (p->chr->chrflags & 0x400) || !(types & CDTYPE_CHRS)) {
				continue;
			}
			if (func0f06c28c(p->chr, pos1, pos2, &dir, len, &camstart, &camdir, hitpos, hitnormal, &nearest)) {
				hit = true;
			}
		}
	}
	if (hit) {
		var8009ce78 = dir;
		var8009ce88 = camdir;
	}
	return hit ? 1 : 0;
}

/* The world position `pos` in the space of `node`'s matrix (the model's matrices are camera-space); false when the
 * node has no matrix. */
static bool s_nodeSpace(model *m, modelnode *node, const coord *pos, coord *out)
{
	const Mtxf *mtx = m && node ? modelFindNodeMtx(m, node, 0) : nullptr;
	if (!mtx) {
		return false;
	}
	// World to camera first, then through the inverse of the node's matrix.
	coord cam = *pos;
	if (const Mtxf *toscreen = camGetWorldToScreenMtxf()) {
		mtx4TransformVec(toscreen, pos, &cam);
	}
	Mtxf inv;
	mtx000172f0(mtx, &inv);
	mtx4TransformVec(&inv, &cam, out);
	return true;
}

// Uses the hit part, node, model and direction left by the step just made. If the shield was up,
// the damage is dealt but sparks and push are skipped.
static void s_boltOrKnifeStrikesChr(weaponobj *weapon, projectile *p, chrdata *chr, coord *hitpos, coord *hitnormal)
{
	// The shield is read before the hit takes it down.
	const f32 shield = chrGetShield(chr);
	prop *owner = p->ownerprop;
	chrdata *ownerchr = owner && (owner->type == PROPTYPE_CHR || owner->type == PROPTYPE_PLAYER) ? owner->chr : nullptr;
	if (!func0f0341dc) {
		return;
	}
	func0f0341dc(chr, gsetGetDamage(&weapon->gunsettings), &var8009ce78, &weapon->gunsettings, owner, g_EmbedHitPart,
		g_EmbedProp, g_EmbedNode, g_EmbedModel, (s32)g_EmbedSide, var8006993c);
	if (shield > 0) {
		return;
	}
	if (chrEmitSparks) {
		chrEmitSparks(chr, g_EmbedProp, g_EmbedHitPart, hitpos, hitnormal, ownerchr);
	}
	coord rel;
	if (chr0f0260c4 && g_EmbedProp && (g_EmbedProp->flags & PROPFLAG_ONSCREEN) && g_EmbedModel && g_EmbedHitPart != 100
		&& g_EmbedHitPart != 110 && s_nodeSpace(g_EmbedModel, g_EmbedNode, hitpos, &rel)) {
		chr0f0260c4(g_EmbedModel, g_EmbedHitPart, g_EmbedNode, &rel);
	}
}

// Settles in turn whether the object sticks, strikes a character or detonates. The shield is asked
// about sticking before the strike can lower it, so a knife that breaks a shield still does not
// stick. A result of 0 leaves the object to s_flight, which bounces it.
s32 projectileImpact(defaultobj *obj, projectile *p, coord *hitpos, coord *hitnormal)
{
	prop *pr = obj->prop;
	prop *hitprop = g_EmbedProp;
	// An attached prop counts as what carries it, so hitting a mine on a character makes hitchr
	// true.
	while (hitprop && hitprop->parent) {
		hitprop = hitprop->parent;
	}
	const bool hitchr = hitprop && (hitprop->type == PROPTYPE_CHR || hitprop->type == PROPTYPE_PLAYER);
	const bool hitobj = hitprop && (hitprop->type == PROPTYPE_OBJ || hitprop->type == PROPTYPE_WEAPON
		|| hitprop->type == PROPTYPE_DOOR);
	weaponobj *weapon = obj->type == OBJTYPE_WEAPON ? (weaponobj *)obj : nullptr;
	const s32 wn = weapon ? weapon->gunsettings.weaponnum : -1;
	const bool boltorknife = wn == WEAPON_BOLT || wn == WEAPON_COMBATKNIFE;

	// Whether it sticks.
	bool stick = false;
	if (obj->type == OBJTYPE_AUTOGUN) {
		stick = hitprop == nullptr;
	} else if (weapon) {
		const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(weapon);
		const bool sticky = wn == WEAPON_REMOTEMINE || wn == WEAPON_TIMEDMINE || wn == WEAPON_PROXIMITYMINE
			|| wn == WEAPON_COMMSRIDER || wn == WEAPON_TRACERBUG || wn == WEAPON_TARGETAMPLIFIER || boltorknife
			|| wn == WEAPON_ECMMINE || gsetHasFunctionFlags(&weapon->gunsettings, 0x100);
		if (sticky) {
			// A grenade round is not in the list above and gets here by function flag 0x100. With
			// the timer at 1 it goes to 0 and does not stick; otherwise the timer becomes 480 and
			// it sticks.
			if (wn == WEAPON_GRENADEROUND && weapon->gunsettings.weaponfunc == 1) {
				if (weapon->timer240 == 1) {
					weapon->timer240 = 0;
				} else {
					weapon->timer240 = 480;
					stick = true;
				}
			} else if (!graph || !graph->has_wall_hugger) {
				stick = true;
			} else if (weapon->timer240 == 1) {
				weapon->timer240 = 0;
			} else if (graph->wall_stick_bg_only && hitprop) {
				stick = false;
			} else {
				// The setting is in 60ths and the timer in 240ths, hence the 4: 90 gives 360.
				// 10000 would give 40000, too large for the s16 timer, and is cut to 32767.
				const s32 t = graph->wall_stick_timer_ticks60 < 1 ? 480 : graph->wall_stick_timer_ticks60 * 4;
				weapon->timer240 = (s16)(t > 0x7fff ? 0x7fff : t);
				stick = true;
			}
		}
		if (graph && graph->has_sticky_attach) {
			// An attach rule in the graph replaces the answer reached so far, in either direction.
			stick = hitprop == nullptr ? graph->sticky_allow_background : hitchr ? graph->sticky_allow_char
																				  : graph->sticky_allow_obj;
		} else if (graph && graph->has_impact && graph->impact_stick_on_hit && !graph->impact_consume_on_hit) {
			stick = true;
		}
	}

	if (stick) {
		// This looks at the struck prop itself, not its carrier: bolts and knives do not stick to
		// a weapon object, even one attached to something else.
		if (g_EmbedProp && g_EmbedProp->obj
			&& (g_EmbedProp->type == PROPTYPE_OBJ || g_EmbedProp->type == PROPTYPE_WEAPON
				|| g_EmbedProp->type == PROPTYPE_DOOR)
			&& g_EmbedProp->obj->type == OBJTYPE_WEAPON && boltorknife) {
			stick = false;
		}
		if (hitobj && hitprop->obj) {
			defaultobj *target = hitprop->obj;
			projectile *tp = objGetProjectile(target);
			if ((tp && !(tp->flags & PROJECTILEFLAG_SLIDING)) || var80069944 == 10000) {
				// It is itself in flight, or its shield box was struck.
				stick = false;
			}
			if (boltorknife && (target->type == OBJTYPE_GLASS || target->type == OBJTYPE_TINTEDGLASS)) {
				if (!(target->flags2 & 0x4000)) {
					objTakeGunfire(target, 100, hitpos, wn, g_Vars.currentplayernum);
					objDropRecursively(hitprop, 0);
				}
				// The tick ends here for bolts and knives even if flag 0x4000 spares the pane, so
				// they are not landed on it.
				return 1;
			}
		}
		if (hitchr && hitprop->chr && chrGetShield(hitprop->chr) > 0) {
			stick = false;
		}
	}

	// A bolt or a knife striking a character in flight, before any bounce: gunfire on the part struck and, with no
	// shield up, sparks and the struck node's push.
	if (boltorknife && hitchr && hitprop->chr && (p->flags & PROJECTILEFLAG_AIRBORNE) && p->bouncecount == 0) {
		s_boltOrKnifeStrikesChr(weapon, p, hitprop->chr, hitpos, hitnormal);
	}

	// Rockets and impact graphs detonate on what they struck.
	if (weapon && hitprop) {
		const weapon_graph_projectile_runtime_t *impact = weaponGetContactImpactGraph(weapon);
		// Mode 1 rules out props, mode 3 those that are not characters. Hits on the background do
		// not get here; s_afterEffects sets the timer for them.
		if (impact && (impact->impact_filter_mode == 1 || (impact->impact_filter_mode == 3 && !hitchr))) {
			impact = nullptr;
		}
		if (wn == WEAPON_ROCKET || wn == WEAPON_HOMINGROCKET || impact || weaponIsCustomRocket(weapon)) {
			const s32 owner = (s32)(obj->hidden >> OBJHFLAG_OWNERSHIFT);
			if (hitobj && hitprop->obj) {
				objDamage(hitprop->obj, 100, hitpos, wn, owner);
			}
			func0f069c70(obj, 1, 1);
			weapon->timer240 = 0;
			return 1;
		}
	}

	if (!stick) {
		return 0;
	}
	func0f069c70(obj, 1, 1);
	// -1 is a timer not yet started, and policy 2 starts it on sticking. The product is made in
	// s64, so a large setting is cut to 32767 instead of overflowing.
	if (weapon && weapon->timer240 == -1) {
		const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(weapon);
		if (graph && graph->has_timer && graph->timer_start_policy == 2) {
			const s64 t = (s64)graph->timer_ticks60 * 4;
			weapon->timer240 = (s16)(t > 0x7fff ? 0x7fff : t < 0 ? 0 : t);
		}
	}
	s32 embedded = 0;
	objLand(pr, hitpos, hitnormal, &embedded);
	(void)p;
	return 1;
}

// Asked by projectileLaunch when the first step is blocked. Without a graph the answer is 0.
s32 projectileLaunchDetonates(weaponobj *weapon)
{
	const weapon_graph_projectile_runtime_t *g = weaponGetContactImpactGraph(weapon);
	return g && (g->impact_filter_mode == 0 || g->impact_filter_mode == 1);
}

// Writes limit and restspeed just where the graph has a usable value, so the caller has to fill in
// defaults first.
void projectileBounceSettings(defaultobj *obj, s32 *limit, f32 *restspeed)
{
	if (obj->type != OBJTYPE_WEAPON) {
		return;
	}
	const weapon_graph_projectile_runtime_t *g = weaponGetCustomProjectileGraph((weaponobj *)obj);
	if (g && g->has_bounce_slide) {
		if (g->bounce_limit >= 1) {
			*limit = g->bounce_limit;
		}
		if (isfinite(g->bounce_rest_speed) && g->bounce_rest_speed > 0) {
			*restspeed = g->bounce_rest_speed;
		}
	}
}

s32 projectileHasHomingFunction(defaultobj *obj)
{
	return obj->type == OBJTYPE_WEAPON && gsetHasFunctionFlags(&((weaponobj *)obj)->gunsettings, 0x40000000);
}

// In programs without the slide the weak reference is null, and a sliding object stays where it
// is.
s32 projectileTickSlide(defaultobj *obj)
{
	return objTickPushedSlide ? objTickPushedSlide(obj) : 0;
}

} // extern "C"
