/*
 * Shots hitting characters: whether a player's shot touches a character,
 * what a recorded hit then does to it, and where a hit lands on a
 * character's shield.
 *
 * The shot code (propshot.cpp) asks every on-screen character whether the
 * shot touches it (chrTestHit) and keeps the hits in its short list, sorted
 * by depth; afterwards it applies each hit (chrHit) on the shooter's
 * machine. The test culls first: the shot must not already have struck
 * something nearer than the character's front (its depth minus the hit
 * radius), and the ray must pass within the hit radius of the model's root.
 * The model test then takes the hit boxes themselves when the caller asks
 * for a cheap test or when the shield is up (the boxes grown by 10 units,
 * through var8005efc0, which the model code's own box test reads as well
 * and which is always 0 again on return); otherwise the nearest triangle
 * under the boxes the ray crosses. A ray that passes the sphere but misses
 * the model is a near miss, which characters notice.
 *
 * Spaces: the matrices of a model drawn this frame are camera-space, and
 * the camera looks along -z, so a point's depth is -z. Positions handed on
 * to the shot list, the gun and the effects are world-space (the camera's
 * inverse, camGetProjectionMtxF); decals on held items stay in the space of
 * the item's matrix, as the hit test found them. Main thread only.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] hit radius and hit test
 *   [SECTION] applying a hit
 *   [SECTION] shield hits
 */
#include "game/chrdamage.h"

#include <math.h>

#include "game/bgun.h"
#include "game/bgun_shot.h"
#include "game/camera.h"
#include "game/modelhit.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/splat.h"
#include "game/tex.h"
#include "game/wallhit.h"
#include "game/weapontypes.h"
#include "launchsvc.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "net.h"
#include "system.h"

extern "C" {

// The character effects' and the object code's (stand-ins until they land); sparks and the network's message are
// weak references, since not every program links their owners.
void chrBruise(struct model *model, s32 hitpart, struct modelnode *node, coord *relpos);
void objSetDropped(prop *prop, u32 droptype);
void chrEmitSparks(chrdata *chr, prop *prop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter)
	__attribute__((weak));
u32 netmsgSvcChrDisarmWrite(netbuf *dst, chrdata *chr, prop *attacker, s32 weaponnum, f32 damage, coord *pos)
	__attribute__((weak));
extern netbuf g_NetMsgRel __attribute__((weak));

}

namespace {

constexpr s32 TEAM_COOPALLIES = 0x10;
constexpr s32 FUNCTYPE_MELEE = 3;
/* The one body that bleeds in the Zozevo colour without being one. */
constexpr s32 BODY_ZOZEVOBLOOD = 91;
/* Texture numbers above this carry no surface type. */
constexpr s32 TEXTURE_MAXSURFACED = 3502;
/* The surface type that makes no decal. */
constexpr s32 SURFACETYPE_NODECAL = 15;
constexpr u8 PROPFLAG_ONSCREENANY = PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREENLASTFRAME;

// [SECTION] helpers

f32 dot(const coord &a, const coord &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}


prop *shooterProp(void)
{
	return g_Vars.currentplayer ? g_Vars.currentplayer->prop : NULL;
}

chrdata *shooterChr(void)
{
	prop *p = shooterProp();
	return p ? p->chr : NULL;
}

f32 effectiveScale(struct model *model)
{
	return model && model->definition ? modelGetEffectiveScale(model) : 0;
}

/* A world coordinate as the damage path's s16, clamped: converting a float outside the range is undefined. */
s16 toS16(f32 v)
{
	if (!(v > -32768.0f)) {
		return v < 0 ? -32768 : 0;
	}
	return v >= 32767.0f ? 32767 : (s16)v;
}

/*
 * A bullet decal on a held gun or a hat where the hit test found it (the item's matrix space), chosen by the
 * struck texture's surface type. Texture numbers come from mod models: outside the loaded list they count as
 * type 0.
 */
void bulletDecal(shotdata *sd, hit *hit, chrdata *shooter)
{
	const s32 tex = hit->hitthing.texturenum;
	s32 type = 0;

	if (tex >= 0 && tex <= TEXTURE_MAXSURFACED && g_Textures && tex < g_TexNumTextures) {
		type = (s32)g_Textures[tex].surfacetype;
	}

	if (type == SURFACETYPE_NODECAL || type >= SURFACETYPE_COUNT) {
		return;
	}

	surfacetype *surface = g_SurfaceTypes[type];

	if (!surface || surface->numwallhittexes <= 0 || !surface->wallhittexes) {
		return;
	}

	const s16 decal = surface->wallhittexes[rngRandom() % (u32)surface->numwallhittexes];
	wallhitCreate(&hit->hitthing.pos, &hit->hitthing.unk0c, &sd->gunpos3d, (s16 *)hit->hitthing.unk18,
		(s16 *)hit->hitthing.unk1c, decal, 0, hit->prop, (s8)hit->mtxindex, 0, shooter, 0);
}

bool isExplosiveItem(s32 weaponnum)
{
	switch (weaponnum) {
	case WEAPON_GRENADE:
	case WEAPON_GRENADEROUND:
	case WEAPON_TIMEDMINE:
	case WEAPON_PROXIMITYMINE:
	case WEAPON_REMOTEMINE:
	case WEAPON_ROCKET:
	case WEAPON_HOMINGROCKET:
		return true;
	}
	return false;
}

/* The mode rules under which a shot hurts (or not) but does nothing to guns, hats and blood. */
bool hitStopsAtDamage(chrdata *chr, const prop *chrprop, bool hadshield)
{
	if (g_Vars.antiplayernum >= 0 && g_Vars.anti && g_Vars.currentplayer == g_Vars.anti
			&& (chr->chrflags & CHRC_ANTIPROTECTED)) {
		return true;
	}

	if (g_Vars.coopplayernum >= 0 && !g_Vars.coopfriendlyfire && chrprop->type == PROPTYPE_PLAYER) {
		return true;
	}

	if (g_MissionConfig.iscoop && !g_Vars.coopfriendlyfire && chr->team == TEAM_COOPALLIES) {
		return true;
	}

	return hadshield;
}

/* Depth-first over the model's tree; a head's subtree is not entered (it is another model's). */
modelnode *shieldWalkStep(modelnode *node)
{
	if (node->child && (node->type & 0xff) != MODELNODETYPE_HEADSPOT) {
		return node->child;
	}

	while (node) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}

	return NULL;
}

} // namespace

extern "C" {

// [SECTION] hit radius and hit test

f32 chrGetHitRadius(chrdata *chr)
{
	struct model *model = chr->model;

	// A model without a definition has no scale to take: it counts as no model.
	if (!model || !model->definition) {
		return 100;
	}

	f32 held = 0;

	for (s32 hand = 0; hand < 2; hand++) {
		prop *gun = chr->weapons_held[hand];
		const f32 scale = gun && gun->obj ? effectiveScale(gun->obj->model) : 0;

		if (scale > held) {
			held = scale;
		}
	}

	f32 radius = modelGetEffectiveScale(model) + held * model->scale;

	if (chrGetShield(chr) > 0) {
		radius += 10;
	}

	return radius;
}

void chrTestHit(prop *prop, shotdata *sd, s32 isshooting, s32 cheap)
{
	chrdata *chr = prop->chr;

	if (!chr) {
		return;
	}

	const bool onscreen = (prop->flags & PROPFLAG_ONSCREEN) != 0;

	if ((chr->chrflags & CHRC_HIDDEN) || !onscreen) {
		sysLogPrintf(LOG_VERBOSE, "COMBAT: chrTestHit SKIP chr=%p hidden=%d onscreen=%d", (void *)chr,
			(chr->chrflags & CHRC_HIDDEN) ? 1 : 0, onscreen ? 1 : 0);
		return;
	}

	const f32 radius = chrGetHitRadius(chr);
	struct model *model = chr->model;

	if (model && model->definition) {
		sysLogPrintf(LOG_VERBOSE,
			"COMBAT: chrGetHitRadius chr=%p modeldef_scale=%.4f model_scale=%.4f effective=%.4f hitradius=%.4f",
			(void *)chr, model->definition->scale, model->scale, modelGetEffectiveScale(model), radius);
	}

	// Something nearer than the character's front has been hit already.
	if (!(sd->distance > prop->z - radius) || !model || !model->definition || !model->matrices) {
		return;
	}

	const Mtxf *root = modelGetRootMtx(model);

	if (!root) {
		return;
	}

	const coord rootpos = {{{root->m[3][0], root->m[3][1], root->m[3][2]}}};
	const s32 sphere = func0f06b39c(&sd->gunpos2d, &sd->gundir2d, &rootpos, radius);

	sysLogPrintf(LOG_VERBOSE,
		"COMBAT: chrTestHit chr=%p aibot=%d proppos=(%.0f,%.0f,%.0f) modelpos=(%.0f,%.0f,%.0f) radius=%.1f bsphere=%s",
		(void *)chr, chr->aibot ? 1 : 0, prop->pos.x, prop->pos.y, prop->pos.z, rootpos.x, rootpos.y, rootpos.z,
		radius, sphere ? "HIT" : "MISS");

	if (!sphere) {
		return;
	}

	const bool shield = chrGetShield(chr) > 0;

	if (shield) {
		var8005efc0 = 10.0f / (model->scale != 0 ? model->scale : 1);
	}

	s32 guard = 0;

	for (struct prop *child = prop->child; child && guard < MODELHIT_MAX_STEPS; child = child->next, guard++) {
		// Held guns and hats; the object test reads any other kind of prop wrongly.
		if (child->type == PROPTYPE_OBJ || child->type == PROPTYPE_WEAPON) {
			func0f0859a0(child, sd);
		}
	}

	hitthing h = {};
	coord campos = {}, camnormal = {};
	modelnode *box = NULL, *dl = NULL;
	s32 hitpart = 0, mtxindex = -1;
	bool struck = false;

	if (cheap || shield) {
		modelnode *cursor = NULL;

		for (s32 n = 0; !struck && n < MODELHIT_MAX_STEPS
				&& modelTestForHit(model, &sd->gunpos2d, &sd->gundir2d, &cursor) > 0; n++) {
			if (func0f084594(model, cursor, &sd->gunpos2d, &sd->gundir2d, &h, &mtxindex, &dl)) {
				const Mtxf *mtx = &model->matrices[mtxindex];
				mtx4TransformVec(mtx, &h.pos, &campos);
				mtx4RotateVec(mtx, &h.unk0c, &camnormal);
				box = cursor;
				hitpart = cursor->rodata->bbox.hitpart;
				struck = true;
			}
		}
	} else {
		modelnode *cursor = NULL;
		f32 distance;

		if (modelTestForHit(model, &sd->gunpos2d, &sd->gundir2d, &cursor) > 0
				&& func0f06bea0(model, NULL, model->definition->rootnode, &sd->gunpos2d, &sd->gundir2d, &h,
					&distance, &box, &hitpart, &mtxindex, &dl)) {
			// The character's triangles are tested in camera space already.
			campos = h.pos;
			camnormal = h.unk0c;
			struck = true;
		}
	}

	var8005efc0 = 0;

	if (struck) {
		const f32 depth = -campos.z;

		if (depth < sd->distance) {
			coord pos, normal;
			camPointToWorld(&campos, &pos);
			camDirToWorld(&camnormal, &normal);
			hitCreate(sd, prop, depth, hitpart, box, &h, mtxindex, dl, model, 1, shield, &pos, &normal);
		}
	} else if (sd->distance >= prop->z && isshooting) {
		const struct prop *target = chrGetTargetProp(chr);

		if (target && target == shooterProp()) {
			chr->chrflags |= CHRC_NEARMISS;
		}

		// An s8 in the record: it stops at its top rather than wrapping negative.
		if (chr->numclosearghs < 127) {
			chr->numclosearghs++;
		}
	}
}

// [SECTION] applying a hit

void chrHit(shotdata *sd, hit *hit)
{
	prop *top = hit->prop;

	for (s32 guard = 0; top && top->parent && guard < 64; guard++) {
		top = top->parent;
	}

	chrdata *chr = top ? top->chr : NULL;

	if (!chr || !chrPtrIsValid(chr)) {
		sysLogPrintf(LOG_WARNING, "CHRCRASH: chrHit skipped — chr %p is stale/invalid", (void *)chr);
		return;
	}

	if (chr->chrflags & CHRC_HIDDEN) {
		return;
	}

	// The hit point from the shot's camera-space ray at the hit's depth.
	coord campos = {{{sd->gunpos2d.x, sd->gunpos2d.y, sd->gunpos2d.z - hit->distance}}};

	if (sd->gundir2d.z != 0) {
		campos.x = sd->gunpos2d.x - hit->distance * sd->gundir2d.x / sd->gundir2d.z;
		campos.y = sd->gunpos2d.y - hit->distance * sd->gundir2d.y / sd->gundir2d.z;
	}

	coord pos;
	camPointToWorld(&campos, &pos);

	prop *shooterprop = shooterProp();
	chrdata *shooter = shooterChr();

	bgunSetHitPos(&pos);
	bgunPlayPropHitSound(&sd->gset, hit->prop, hit->hitthing.texturenum);

	if (chrEmitSparks) {
		chrEmitSparks(chr, hit->prop, hit->hitpart, &pos, &sd->gundir3d, shooter);
	}

	const f32 damage = gsetGetDamage(&sd->gset);
	const f32 shield = chrGetShield(chr);

	sysLogPrintf(LOG_NOTE,
		"COMBAT: PLAYER_HIT chr=%p aibot=%d pos=(%.0f,%.0f,%.0f) weapon=%d dmg=%.2f shield=%.2f hp=%.2f/%.2f hitpart=%d",
		(void *)chr, chr->aibot ? 1 : 0, pos.x, pos.y, pos.z, sd->gset.weaponnum, damage, shield, chr->damage,
		chr->maxdamage, hit->hitpart);

	s16 hitpos[3] = {toS16(pos.x), toS16(pos.y), toS16(pos.z)};
	func0f0341dc(chr, damage, &sd->gundir3d, &sd->gset, shooterprop, hit->hitpart, hit->prop, hit->bboxnode,
		hit->model, hit->hitthing.unk28 / 2, hitpos);

	if (hitStopsAtDamage(chr, top, shield > 0)) {
		return;
	}

	prop *hitprop = hit->prop;

	if (hitprop->type == PROPTYPE_WEAPON && hitprop->weapon) {
		if (isExplosiveItem(hitprop->weapon->gunsettings.weaponnum)) {
			if (g_NetMode == NETMODE_SERVER && netmsgSvcChrDisarmWrite && &g_NetMsgRel) {
				netmsgSvcChrDisarmWrite(&g_NetMsgRel, chr, shooterprop, sd->gset.weaponnum, damage, &pos);
			}

			// A client's explosive goes off when the server's message says so.
			if (g_NetMode == NETMODE_CLIENT) {
				return;
			}

			objSetDropped(hitprop, 1);
			chr->hidden |= CHRH_DROPITEMS;
			objDamage(hitprop->obj, damage, &pos, sd->gset.weaponnum, g_Vars.currentplayernum);
			return;
		}

		bulletDecal(sd, hit, shooter);

		if (!chr->aibot && (chr->flags & CHRFLAG_LOSEGUNWHENSHOT)) {
			chr->gunprop = hitprop;
			objSetDropped(hitprop, 1);
			chr->hidden |= CHRH_DROPITEMS;
		}
		return;
	}

	if (hit->hitpart == HITPART_HAT) {
		bulletDecal(sd, hit, shooter);
		return;
	}

	// The wound is drawn in the space of the box that was struck.
	coord relpos = {};
	const Mtxf *boxmtx = hit->model && hit->bboxnode ? modelFindNodeMtx(hit->model, hit->bboxnode, 0) : NULL;

	if (boxmtx) {
		Mtxf inv;
		mtx000172f0(boxmtx, &inv);
		mtx4TransformVec(&inv, &campos, &relpos);
	}

	const weaponfunc *func = gsetGetWeaponFunction(&sd->gset);
	const bool melee = func && (func->type & 0xff) == FUNCTYPE_MELEE;

	if (chr->noblood || chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->race == RACE_ROBOT || melee
			|| sd->gset.weaponnum == WEAPON_TRANQUILIZER) {
		return;
	}

	const s32 zozevoblood = chr->bodynum == BODY_ZOZEVOBLOOD || chr->race == RACE_ZOZEVO;

	if (boxmtx && !(shooter && chrIsUsingPaintball(shooter))) {
		chrBruise(hit->model, hit->hitpart, hit->bboxnode, &relpos);
	}

	splatsCreateForChrHit(top, sd, &campos, &pos, zozevoblood, 0, shooter);
}

// [SECTION] shield hits

void chrCalculateShieldHit(chrdata *chr, coord *pos, coord *vector, struct modelnode **node, s32 *hitpart,
		struct model **model, s32 *side)
{
	struct model *m = chr->model;

	if (!m || !m->definition || !chr->prop) {
		return;
	}

	if (chr->prop->type == PROPTYPE_PLAYER && !g_Vars.normmplayerisrunning && chrGetShield(chr) <= 0) {
		return;
	}

	modelnode *best = NULL;
	s32 steps = 0;

	if ((chr->prop->flags & PROPFLAG_ONSCREENANY) && m->matrices && camGetProjectionMtxF()) {
		// The model's matrices are camera-space: the point and the vector go there.
		const Mtxf *w2c = camGetWorldToScreenMtxf();
		coord p, d;
		mtx4TransformVec(w2c, pos, &p);
		mtx4RotateVec(w2c, vector, &d);
		const Mtxf *bestmtx = NULL;
		f32 bestdist = 0;

		for (modelnode *n = m->definition->rootnode; n && steps < MODELHIT_MAX_STEPS; n = shieldWalkStep(n), steps++) {
			if ((n->type & 0xff) != MODELNODETYPE_BBOX || !n->rodata) {
				continue;
			}

			const Mtxf *mtx = modelFindNodeMtx(m, n, 0);

			if (!mtx) {
				continue;
			}

			const coord off = {{{p.x - mtx->m[3][0], p.y - mtx->m[3][1], p.z - mtx->m[3][2]}}};
			const f32 dist = dot(off, off);

			if (!best || dist < bestdist) {
				best = n;
				bestmtx = mtx;
				bestdist = dist;
			}
		}

		if (best) {
			s32 bestside = 0;
			f32 bestvalue = 0;

			for (s32 i = 0; i < 6; i++) {
				const f32 *axis = bestmtx->m[i / 2];
				const f32 along = d.x * axis[0] + d.y * axis[1] + d.z * axis[2];
				const f32 value = (i & 1) ? -along : along;

				if (i == 0 || value > bestvalue) {
					bestside = i;
					bestvalue = value;
				}
			}

			*node = best;
			*hitpart = best->rodata->bbox.hitpart;
			*model = m;
			*side = bestside;
		}
		return;
	}

	for (modelnode *n = m->definition->rootnode; n && steps < MODELHIT_MAX_STEPS; n = shieldWalkStep(n), steps++) {
		if ((n->type & 0xff) == MODELNODETYPE_BBOX && n->rodata && n->rodata->bbox.hitpart == HITPART_TORSO) {
			*node = n;
			*hitpart = HITPART_TORSO;
			*model = m;
			*side = 0;
			return;
		}
	}
}

} // extern "C"
