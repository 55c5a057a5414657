/*
 * Object ticks and visibility.
 *
 * objTick runs once per frame: the regeneration count-down and the few
 * per-frame type ticks. objTickPlayer runs once per player view and does the
 * rest in a fixed order: flying objects are put at the tail of the walk,
 * flagged objects are freed, animations and type ticks advance once per
 * frame (the "full" tick, whatever the number of players), portals are kept
 * current, and the object's visibility, shade and matrices are decided for
 * the current player. Model matrices are computed only for what is seen.
 *
 * A regenerating object waits hidden for PROP_REGENTIME60 sixtieths and
 * comes back on the frame its count falls below 60, fading in over that
 * last second (objRender).
 */
#include "game/propobj.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/gfx.h"
#include "game/modelmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/setup.h"
#include "lib/anim.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "propobj_local.h"

#include "game/door.h"
#include "system.h"

extern "C" {

#define OBJ_DRAWDIST_SQ 1024000000.0f /* 32000 units */
#define SFX_REGEN 82

// [SECTION] distance and fading

s32 posIsInDrawDistance(coord *pos)
{
	player *pl = g_Vars.currentplayer;
	if (!pl) {
		return 1;
	}
	const f32 dx = pos->x - pl->cam_pos.x, dy = pos->y - pl->cam_pos.y, dz = pos->z - pl->cam_pos.z;
	return dx * dx + dy * dy + dz * dz < OBJ_DRAWDIST_SQ ? 1 : 0;
}

f32 objCalculateFadeDistOpacityFrac(prop *prop, f32 modelscale)
{
	distfadesettings *s = envGetDistFadeSettings();
	if (!s || !(prop->z > s->refdist) || modelscale == 0.0f) {
		return 1.0f;
	}
	const f32 d = (s->refdist + (prop->z - s->refdist) * 100.0f / modelscale) * camGetLodScaleZ();
	if (d >= s->xluperc) {
		return 0.0f;
	}
	if (d > s->opaperc) {
		return (s->xluperc - d) / (s->xluperc - s->opaperc);
	}
	return 1.0f;
}

s32 posIsInObjFadeDistance(coord *pos, f32 modelscale)
{
	distfadesettings *s = envGetDistFadeSettings();
	player *pl = g_Vars.currentplayer;
	Mtxf *w2s = camGetWorldToScreenMtxf();
	if (!s || !pl || !w2s || modelscale == 0.0f) {
		return 1;
	}
	const f32 a = (pos->x - pl->cam_pos.x) * w2s->m[0][0] + (pos->y - pl->cam_pos.y) * w2s->m[0][1]
		+ (pos->z - pl->cam_pos.z) * w2s->m[0][2];
	if (!(a > s->refdist)) {
		return 1;
	}
	return (s->refdist + (a - s->refdist) * 100.0f / modelscale) * camGetLodScaleZ() < s->xluperc ? 1 : 0;
}

s32 func0f08e8ac(prop *prop, coord *pos, f32 modelscale, s32 checkfade)
{
	s32 room = -1;
	for (s32 i = 0; i < 8 && prop->rooms[i] != -1; i++) {
		const s32 r = prop->rooms[i];
		if (r >= 0 && r < g_Vars.roomcount && g_Rooms && (g_Rooms[r].flags & 0x4)) {
			room = r;
			break;
		}
	}
	if (room < 0) {
		return 0;
	}
	if (!envIsPosInFogMaxDistance(pos, modelscale)) {
		return 0;
	}
	if (checkfade && !posIsInObjFadeDistance(pos, modelscale)) {
		return 0;
	}
	const s32 infov = camIsPosInFovAndVisibleRoom(prop->rooms, pos, modelscale);
	if (!infov || !posIsInDrawDistance(pos)) {
		return 0;
	}
	return infov;
}

// [SECTION] frame tick

static void s_regenReturn(prop *prop, defaultobj *obj)
{
	bool silent = false;
	if (obj->damage != 0 || (obj->hidden2 & OBJH2FLAG_DESTROYED)) {
		if (obj->hidden2 & OBJH2FLAG_HASPERIMETER) {
			obj->flags |= OBJFLAG_COLLIDES;
		} else {
			obj->flags &= ~OBJFLAG_COLLIDES;
		}
		obj->damage = 0;
		obj->hidden2 &= ~OBJH2FLAG_DESTROYED;
		modelFreeVertices(1, obj->model);
	} else if (obj->flags & OBJFLAG_INSIDEOBJECT) {
		const s32 cmdindex = setupGetCmdIndexByProp(prop);
		defaultobj *host = cmdindex >= 0 ? setupGetObjByCmdIndex(cmdindex + obj->pad) : nullptr;
		// The host must be another live object, not this one nor anything it carries.
		bool usable = host && host->prop && host != obj;
		s32 guard = 0;
		for (struct prop *up = usable ? host->prop : nullptr; up && guard < g_Vars.maxprops; up = up->parent, guard++) {
			if (up == prop) {
				usable = false;
				break;
			}
		}
		if (usable) {
			propDeregisterRooms(prop);
			propDelist(prop);
			obj->hidden &= ~OBJHFLAG_REGENHIDDEN;
			modelSetScale(obj->model, obj->model->scale);
			propReparent(prop, host->prop);
			silent = true;
		} else {
			sysLogPrintf(LOG_WARNING, "PROP: object of type %d returns inside command %d, which holds no usable object "
				"-- returned at its setup place", obj->type, cmdindex + obj->pad);
			propEnable(prop);
			setup0f0923d4(obj);
			obj->hidden &= ~OBJHFLAG_REGENHIDDEN;
		}
	} else {
		propEnable(prop);
		setup0f0923d4(obj);
		obj->hidden &= ~OBJHFLAG_REGENHIDDEN;
	}

	if (obj->type == OBJTYPE_SHIELD) {
		((shieldobj *)obj)->amount = ((shieldobj *)obj)->initialamount;
	}
	objectiveRecordObjectState(obj);
	if (!silent) {
		psCreate(nullptr, prop, SFX_REGEN, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
}

s32 objTick(prop *prop)
{
	defaultobj *obj = prop->obj;
	if (!obj) {
		return TICKOP_NONE;
	}

	if (prop->timetoregen > 0) {
		const bool wasabove = prop->timetoregen > 59;
		prop->timetoregen -= (s16)g_Vars.lvupdate60;
		if (wasabove && prop->timetoregen <= 59 && !propCanRegen(prop)) {
			prop->timetoregen += 60;
		}
		if (prop->timetoregen <= 0) {
			prop->timetoregen = 0;
			if (obj->hidden2 & OBJH2FLAG_REGENGONE) {
				obj->hidden |= OBJHFLAG_GONE;
			} else {
				obj->hidden &= ~OBJHFLAG_GONE;
			}
		} else if (prop->timetoregen < 60 && wasabove) {
			s_regenReturn(prop, obj);
		}
	}

	switch (obj->type) {
	case OBJTYPE_LIFT:
		liftTick(prop);
		break;
	case OBJTYPE_ESCASTEP:
		escastepTick(prop);
		break;
	default:
		break;
	}
	return TICKOP_NONE;
}

// [SECTION] player tick

u32 objProjectileFlags(defaultobj *obj)
{
	return obj->projectile ? obj->projectile->flags : 0;
}

static s32 s_numPlayers(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			n++;
		}
	}
	return n;
}

/* Matrices for the model from display memory: 64 bytes each. */
static Mtxf *s_allocMatrices(model *m)
{
	const s32 n = m->definition && m->definition->nummatrices > 0 ? m->definition->nummatrices : 1;
	return (Mtxf *)gfxAllocate((u32)(n * (s32)sizeof(Mtxf)));
}

/* The world placement of the first model matrix: realrot and the position. */
static void s_placementFromModel(defaultobj *obj, prop *prop)
{
	Mtxf world;
	Mtxf *proj = camGetProjectionMtxF();
	if (!proj || !obj->model->matrices) {
		return;
	}
	mtx4MultMtx4(proj, &obj->model->matrices[0], &world);
	mtx4ToMtx3(&world, obj->realrot);
	prop->pos.x = world.m[3][0];
	prop->pos.y = world.m[3][1];
	prop->pos.z = world.m[3][2];
}

static void s_moveToRooms(defaultobj *obj, prop *prop, const coord *oldpos, const RoomNum *oldrooms)
{
	RoomNum newrooms[8];
	if (obj->flags3 & OBJFLAG3_ROOMSBYPOS) {
		func0f065e98(oldpos, oldrooms, &prop->pos, newrooms);
	} else {
		func0f065e74(oldpos, oldrooms, &prop->pos, newrooms);
	}
	propDeregisterRooms(prop);
	roomsCopySafe(newrooms, prop->rooms, 8);
	propRegisterRooms(prop);
}

s32 objTickPlayer(prop *prop)
{
	defaultobj *obj = prop->obj;
	if (!obj) {
		return TICKOP_NONE;
	}
	model *m = obj->model;
	const s32 numplayers = s_numPlayers();
	s32 result = TICKOP_NONE;

	if (obj->hidden & OBJHFLAG_DEFERRED) {
		obj->hidden &= ~OBJHFLAG_DEFERRED;
	} else if ((obj->hidden & OBJHFLAG_PROJECTILE) && obj->projectile
		&& !(objProjectileFlags(obj) & PROJECTILEFLAG_SLIDING)) {
		prop->flags &= ~PROPFLAG_ONSCREEN;
		obj->hidden |= OBJHFLAG_DEFERRED;
		return TICKOP_RETICK;
	}

	if (obj->hidden & OBJHFLAG_REMOVE) {
		s16 portal = -1;
		if (obj->type == OBJTYPE_DOOR) {
			portal = ((doorobj *)obj)->portalnum;
		} else if (obj->type == OBJTYPE_TINTEDGLASS) {
			portal = ((tintedglassobj *)obj)->portalnum;
		}
		bool wait = false;
		if (portal >= 0 && portal < bgGetNumPortals()) {
			const u8 flags = g_BgPortals[portal].flags;
			g_BgPortals[portal].flags |= 0x4;
			wait = (flags & 0x1) && !(flags & 0x4);
		}
		if (!wait) {
			objDropRecursively(prop, 1);
			objFree(obj, 0, (obj->hidden2 & OBJH2FLAG_CANREGEN) ? 1 : 0);
			return TICKOP_FREE;
		}
	}

	bool fulltick = false;
	if (prop->flags & PROPFLAG_NEEDSFRAMETICK) {
		prop->flags &= ~PROPFLAG_NEEDSFRAMETICK;
		fulltick = true;
	}
	if ((obj->hidden & OBJHFLAG_PROJECTILE) && obj->projectile) {
		if (struct prop *owner = objProjectileOwner(obj); owner && owner->type == PROPTYPE_PLAYER) {
			fulltick = g_Vars.currentplayer && owner == g_Vars.currentplayer->prop;
		}
	}

	bool hidden = false, animmoved = false, matricesdone = false;
	if (m && m->anim && m->anim->animnum > 0 && g_Anims) {
		anim *a = m->anim;
		const animtableentry *entry = &g_Anims[a->animnum];
		if (entry->flags & 0x2) {
			if (g_Vars.tickmode != 6 && a->frame >= (f32)(entry->numframes - 1)) {
				modelmgrFreeAnim(a);
				m->anim = nullptr;
			} else {
				if (fulltick) {
					s32 t = g_Vars.lvupdate240;
					if (g_Vars.tickmode == 6 && t > 0) {
						t += 4 * g_Vars.cutsceneskip60ths;
					}
					modelTickAnimQuarterSpeed(m, t, 0);
				}
				if ((entry->flags & 0x4) && animGetRemappedFrame(a->animnum, (s32)a->frame) < 0) {
					hidden = true;
				}
				if (fulltick) {
					modelUpdateInfo(m);
				}
				modelrenderdata rd{};
				rd.unk00 = camGetWorldToScreenMtxf();
				rd.unk10 = s_allocMatrices(m);
				if (rd.unk10) {
					modelSetMatricesWithAnim(&rd, m);
					matricesdone = true;
				}
				if (fulltick && matricesdone) {
					const coord oldpos = prop->pos;
					RoomNum oldrooms[8];
					roomsCopySafe(prop->rooms, oldrooms, 8);
					s_placementFromModel(obj, prop);
					s_moveToRooms(obj, prop, &oldpos, oldrooms);
					if (!(obj->flags & OBJFLAG_FULLBRIGHT)) {
						cdFindFloorYColourTypeAtPos(&prop->pos, prop->rooms, &obj->floorcol, nullptr);
					}
					func0f069c70(obj, 1, 1);
					animmoved = true;
				}
			}
		} else if (fulltick) {
			// A local animation walks the object: its root translation moves it across the ground.
			const s32 f0 = (s32)floorf(a->frame) + 1;
			modelTickAnimQuarterSpeed(m, g_Vars.lvupdate240, 0);
			const s32 f1 = (s32)floorf(a->frame);
			coord step = {{{0, 0, 0}}};
			f32 height = 0;
			for (s32 f = f0; f <= f1 && f - f0 < 1000; f++) {
				coord t;
				animGetTranslateAngle(0, a->flip, m->definition ? m->definition->skel : nullptr, a->animnum, f, &t, 0);
				step.x += t.x * 0.1f;
				step.z += t.z * 0.1f;
				height = t.y * 0.1f;
			}
			coord world;
			world.x = step.x * obj->realrot[0][0] + step.z * obj->realrot[2][0];
			world.z = step.x * obj->realrot[0][2] + step.z * obj->realrot[2][2];
			const coord oldpos = prop->pos;
			RoomNum oldrooms[8];
			roomsCopySafe(prop->rooms, oldrooms, 8);
			prop->pos.x += world.x;
			prop->pos.z += world.z;
			if (a->frame >= (f32)(entry->numframes - 1)) {
				modelmgrFreeAnim(a);
				m->anim = nullptr;
			}
			s_moveToRooms(obj, prop, &oldpos, oldrooms);
			if (f1 >= f0) {
				// Over no ground at all the object keeps its height rather than dropping to the no-floor value.
				const f32 ground = cdFindGroundAtCyl(&prop->pos, 5.0f, prop->rooms, nullptr, nullptr);
				if (ground > CD_NOFLOOR) {
					prop->pos.y = ground + func0f06a620(obj) + height;
				}
			}
			func0f069c70(obj, 1, 0);
			animmoved = true;
			if (obj->geotilef && (obj->hidden2 & OBJH2FLAG_HASPERIMETER) && obj->geotilef->header.type == GEOTYPE_BLOCK
				&& cdTestBlockOverlapsAnyProp(obj->geoblock, prop->rooms, CDBIT_PLAYERS)) {
				obj->flags &= ~OBJFLAG_INVINCIBLE;
				objDamage(obj, (f32)(obj->maxdamage - obj->damage + 1) / 250.0f, &prop->pos, WEAPON_REMOTEMINE, -1);
			}
		}
	}

	s32 projresult = 0;
	if (fulltick) {
		if ((!m || !m->anim) && (obj->hidden & OBJHFLAG_PROJECTILE)) {
			projresult = projectileTick(obj);
			if (projresult) {
				result = TICKOP_RELISTED;
			}
		}
		// Doors tick here; a group moves once per frame, so a second call from the type tick is harmless.
		if (obj->type == OBJTYPE_DOOR) {
			doorTick(prop);
		}
		objTickType(prop, projresult ? 1 : animmoved ? 1 : 0);
	}

	s32 checkfade = 1;
	if (obj->type == OBJTYPE_TINTEDGLASS) {
		glassUpdatePortal(prop, numplayers, &checkfade);
	} else if (obj->type == OBJTYPE_DOOR) {
		doorUpdatePortalIfWindowed(prop, numplayers);
	}

	bool visible = false;
	if (!hidden) {
		player *pl = g_Vars.currentplayer;
		const bool own = pl && (prop == pl->hoverbike || prop == pl->grabbedprop);
		if (own || (obj->flags2 & OBJFLAG2_IGNOREROOMS)) {
			visible = posIsInDrawDistance(&prop->pos) != 0;
		} else if (!(obj->hidden & OBJHFLAG_REGENHIDDEN) && !(obj->flags2 & OBJFLAG2_INVISIBLE)) {
			visible = func0f08e8ac(prop, &prop->pos, m ? modelGetEffectiveScale(m) : 1.0f, checkfade) != 0;
		}
	}

	if (visible) {
		if (!(fulltick && (animmoved || projresult))) {
			propCalculateShadeInfo(prop, obj->nextcol, obj->floorcol);
		}
		if (fulltick) {
			if (prop->flags & PROPFLAG_ONSCREENLASTFRAME) {
				colourTween(obj->shadecol, obj->nextcol);
			} else {
				memcpy(obj->shadecol, obj->nextcol, 4);
			}
		}
		prop->flags |= PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME;
		if (obj->type == OBJTYPE_FAN) {
			fanUpdateModel(prop);
		}
		if (m && objModeldefHasSkeleton(m->definition, OBJSKEL_DROPSHIP)) {
			dropshipUpdateInterior(prop);
		}
		if (m && !matricesdone) {
			if (Mtxf *mtx = s_allocMatrices(m)) {
				m->matrices = mtx;
				objInitMatrices(prop);
				if (m->definition && m->definition->rootnode) {
					modelUpdateRelationsQuick(m, m->definition->rootnode);
				}
			}
		}
		if (m && m->matrices) {
			prop->z = -m->matrices[0].m[3][2];
		}
		func0f07063c(prop, fulltick);
		// A child can free itself in its tick: its successor is read first.
		for (struct prop *child = prop->child; child;) {
			struct prop *next = child->next;
			func0f07079c(child, fulltick);
			child = next;
		}
	} else {
		prop->flags &= ~PROPFLAG_ONSCREEN;
		func0f07063c(prop, fulltick);
		struct prop *child = prop->child;
		for (s32 guard = 0; child && guard < g_Vars.maxprops; guard++) {
			struct prop *next = child->next;
			func0f0706f8(child, fulltick);
			child = next;
		}
	}

	if (obj->hidden & OBJHFLAG_BOUNCED) {
		obj->hidden &= ~OBJHFLAG_BOUNCED;
		const f32 damage = 2.0f + 4.0f * ((f32)rngRandom() * (1.0f / 4294967296.0f));
		objDamage(obj, damage, &prop->pos, 0, (s32)((obj->hidden & OBJHFLAG_OWNERMASK) >> OBJHFLAG_OWNERSHIFT));
	}

	if (fulltick) {
		if (obj->type == OBJTYPE_AUTOGUN) {
			autogunTickShoot(prop);
		}
		objDropRecursively(prop, 0);
	}
	return result;
}

} // extern "C"
