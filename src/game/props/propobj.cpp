/*
 * Object records: the type table, making an object live (objInit), its
 * model matrices, freeing by type and in common, freeing at stage end, the
 * held-object tick and the look-ups by pad and position.
 *
 * An object record is a command of the stage setup (or a slot of a run-time
 * pool) that begins with defaultobj. It is uninstantiated (no prop, no
 * model) until objInit, live while it has a prop, and uninstantiated again
 * once freed without regeneration; a regenerating object keeps its prop,
 * model and rooms while it waits, hidden.
 *
 * objInit sizes the geometry list once: [perimeter][part-101 tile][part-102
 * tile][top face], each present or not (propobj_geo.cpp fills it). The list
 * is zero-filled so an entry the refresh has not written yet reads as an
 * empty record, never as stale pool memory.
 */
#include "game/propobj.h"

#include <string.h>

#include <initializer_list>

#include "assetcatalog_svc.h"
#include "game/bg.h"
#include "game/bmove.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/gfx.h"
#include "game/modeldef.h"
#include "game/modelmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "propobj_local.h"

#include "game/door.h"
#include "system.h"

extern "C" {

// [SECTION] type table

/* Bit per type: created by the setup loader, freed by objsStop, pausable. Types 0..59. */
static bool s_typeIn(s32 type, std::initializer_list<s32> types)
{
	for (s32 t : types) {
		if (t == type) {
			return true;
		}
	}
	return false;
}

s32 objTypeIsCreatedBySetup(s32 type)
{
	return s_typeIn(type, {OBJTYPE_DOOR, OBJTYPE_BASIC, OBJTYPE_KEY, OBJTYPE_ALARM, OBJTYPE_CCTV, OBJTYPE_AMMOCRATE,
		OBJTYPE_WEAPON, OBJTYPE_SINGLEMONITOR, OBJTYPE_MULTIMONITOR, OBJTYPE_HANGINGMONITORS, OBJTYPE_AUTOGUN,
		OBJTYPE_DEBRIS, OBJTYPE_HAT, OBJTYPE_MULTIAMMOCRATE, OBJTYPE_SHIELD, OBJTYPE_GASBOTTLE, OBJTYPE_TRUCK,
		OBJTYPE_HELI, OBJTYPE_29, OBJTYPE_GLASS, OBJTYPE_SAFE, OBJTYPE_TINTEDGLASS, OBJTYPE_LIFT, OBJTYPE_HOVERBIKE,
		OBJTYPE_HOVERPROP, OBJTYPE_FAN, OBJTYPE_HOVERCAR, OBJTYPE_CHOPPER, OBJTYPE_MINE, OBJTYPE_ESCASTEP});
}

s32 objTypeIsFreedAtStop(s32 type)
{
	// Debris and mines are left to the stage pool; tanks have no object but are still named.
	return type != OBJTYPE_DEBRIS && type != OBJTYPE_MINE
		&& (objTypeIsCreatedBySetup(type) || type == OBJTYPE_TANK);
}

/* The prop walks keep the pause column (g_PausableObjs); one table for both. */
s32 objTypeIsPausable(s32 type)
{
	return type >= 0 && type < 60 && g_PausableObjs[type] ? 1 : 0;
}

/* func0f085194 (the loose item types) and propDoorGetCdTypes live with the shot code in the engine. */

// [SECTION] skeletons

struct skeleton *objFindSkeleton(s32 id)
{
	for (s32 i = 0; g_Skeletons && i < g_NumSkeletons; i++) {
		if (g_Skeletons[i].skel == id) {
			return &g_Skeletons[i];
		}
	}
	return nullptr;
}

s32 objModeldefHasSkeleton(const modeldef *def, s32 id)
{
	return def && def->skel && def->skel == objFindSkeleton(id);
}

// [SECTION] initialisation

void objInitToggleNodes(defaultobj *obj)
{
	if (!obj->model || !obj->model->definition) {
		return;
	}
	for (s32 part = OBJPART_TOGGLEFIRST; part <= OBJPART_TOGGLELAST; part++) {
		modelnode *node = modelGetPart(obj->model->definition, part);
		if (!node) {
			break;
		}
		if (modelrwdata_toggle *rw = (modelrwdata_toggle *)modelGetNodeRwData(obj->model, node)) {
			rw->visible = 0;
		}
	}
}

/* The top face counts unless a floor footprint already covers most of the top, or the object is small. */
static bool s_wantsTopFace(defaultobj *obj, modeldef *def, f32 scale)
{
	modelrodata_bbox *bbox = modeldefFindBboxRodata(def);
	modelrodata_type19 *floor = modelGetType19PartRodata(def, OBJPART_FLOOR);
	if (floor && (floor->numvertices == 3 || floor->numvertices == 4)) {
		if (!bbox) {
			return false;
		}
		f32 lo[2] = {floor->vertices[0][0], floor->vertices[0][2]}, hi[2] = {lo[0], lo[1]};
		for (s32 i = 1; i < floor->numvertices; i++) {
			for (s32 a = 0; a < 2; a++) {
				const f32 v = floor->vertices[i][a * 2];
				lo[a] = v < lo[a] ? v : lo[a];
				hi[a] = v > hi[a] ? v : hi[a];
			}
		}
		if (hi[0] - lo[0] >= (bbox->xmax - bbox->xmin) * 0.5f && hi[1] - lo[1] >= (bbox->zmax - bbox->zmin) * 0.5f) {
			return false;
		}
	}
	if (obj->flags3 & OBJFLAG3_NOGEOMETRY) {
		return false;
	}
	return bbox && (bbox->xmax - bbox->xmin) * scale >= 30.0f && (bbox->zmax - bbox->zmin) * scale >= 30.0f;
}

static bool s_modelNumIsValid(const defaultobj *obj)
{
	if (obj->modelnum >= 0 && obj->modelnum < NUM_MODELSTATES) {
		return true;
	}
	sysLogPrintf(LOG_WARNING, "PROP: object type %d names model %d outside the model table -- not created", obj->type,
		obj->modelnum);
	return false;
}

prop *objInit(defaultobj *obj, modeldef *modeldef, prop *prop, model *model)
{
	if (!s_modelNumIsValid(obj)) {
		obj->prop = nullptr;
		obj->model = nullptr;
		return nullptr;
	}
	const bool ownprop = !prop, ownmodel = !model;
	if (!prop) {
		prop = propAllocate();
	}
	if (!model && modeldef) {
		model = modelmgrInstantiateModelWithoutAnim(modeldef);
	}
	if (!prop || !model) {
		if (model && ownmodel) {
			modelmgrFreeModel(model);
		}
		if (prop && ownprop) {
			propFree(prop);
		}
		obj->prop = nullptr;
		obj->model = nullptr;
		return nullptr;
	}

	obj->model = model;
	const f32 scale = (f32)g_ModelStates[obj->modelnum].scale / 4096.0f;

	// Geometry sizing: the extra parts count only as footprint nodes, which is all the refresh writes.
	obj->geocount = 0;
	u32 size = 0;
	for (s32 part : {OBJPART_FLOOR, OBJPART_WALL}) {
		if (modelGetType19PartRodata(modeldef, part)) {
			obj->geocount++;
			size += OBJGEO_TILESIZE;
		}
	}
	if (obj->flags & OBJFLAG_COLLIDES) {
		obj->geocount++;
		obj->hidden2 |= OBJH2FLAG_HASPERIMETER;
		size += (obj->flags3 & OBJFLAG3_PERIMCYLINDER) ? OBJGEO_CYLSIZE : OBJGEO_BLOCKSIZE;
	} else {
		obj->hidden2 &= ~OBJH2FLAG_HASPERIMETER;
	}
	if (s_wantsTopFace(obj, modeldef, scale)) {
		obj->geocount++;
		obj->hidden2 |= OBJH2FLAG_HASTOPFACE;
		size += OBJGEO_TILESIZE;
	} else {
		obj->hidden2 &= ~OBJH2FLAG_HASTOPFACE;
	}

	obj->geotilef = nullptr;
	if (obj->geocount > 0) {
		const u32 rounded = (size + 15) & ~15u;
		u8 *list = (u8 *)mempAlloc(rounded, MEMPOOL_STAGE);
		if (list) {
			memset(list, 0, rounded);
			obj->geotilef = (geotilef *)list;
			if (obj->hidden2 & OBJH2FLAG_HASTOPFACE) {
				geotilef *top = (geotilef *)(list + size - OBJGEO_TILESIZE);
				top->header.type = GEOTYPE_TILE_F;
				top->header.numvertices = 4;
				top->header.flags = GEOFLAG_FLOOR | GEOFLAG_CEILING;
				top->floortype = 0;
				top->floorcol = 0xfff;
			}
		} else {
			sysLogPrintf(LOG_WARNING, "PROP: no stage memory for the %u-byte geometry of object type %d -- it has none",
				size, obj->type);
			obj->geocount = 0;
			obj->hidden2 &= ~(OBJH2FLAG_HASPERIMETER | OBJH2FLAG_HASTOPFACE);
		}
	}

	obj->prop = prop;
	obj->damage = 0;
	obj->projectile = nullptr;
	memset(obj->shadecol, 0, sizeof(obj->shadecol));
	memset(obj->nextcol, 0, sizeof(obj->nextcol));
	obj->floorcol = 0xfff;
	model->obj = obj;
	model->attachedtomodel = nullptr;
	model->attachedtonode = nullptr;
	modelSetScale(model, scale);

	prop->type = PROPTYPE_OBJ;
	prop->obj = obj;
	prop->pos.x = prop->pos.y = prop->pos.z = 0.0f;
	meshAttachModelToProp(prop, model);
	objInitToggleNodes(obj);
	if (obj->flags3 & OBJFLAG3_DRAWAFTERBG) {
		prop->flags |= PROPFLAG_DRAWAFTERBG;
	}
	if (obj->flags3 & OBJFLAG3_OPAINXLUPASS) {
		prop->flags |= PROPFLAG_OPAINXLUPASS;
	}

	if (g_Vars.normmplayerisrunning && obj->type == OBJTYPE_WEAPON) {
		const u8 weaponnum = ((weaponobj *)obj)->gunsettings.weaponnum;
		if (weaponnum == WEAPON_BRIEFCASE2 || weaponnum == WEAPON_DATAUPLINK) {
			prop->forcetick = 1;
			obj->flags |= OBJFLAG_INVINCIBLE | OBJFLAG_NOBOUNCEIFSHOT;
			obj->flags2 |= OBJFLAG2_IMMUNETOGUNFIRE | 0x200000;
		}
	}
	return prop;
}

prop *objInitWithModelDef(defaultobj *obj, modeldef *modeldef)
{
	return objInit(obj, modeldef, nullptr, nullptr);
}

prop *objInitWithAutoModel(defaultobj *obj)
{
	if (!s_modelNumIsValid(obj)) {
		obj->prop = nullptr;
		obj->model = nullptr;
		return nullptr;
	}
	return objInitWithModelDef(obj, g_ModelStates[obj->modelnum].modeldef);
}

void objInitMatrices(prop *prop)
{
	defaultobj *obj = prop->obj;
	model *m = obj ? obj->model : nullptr;
	if (!m || !m->matrices) {
		return;
	}
	const s32 skel = m->definition && m->definition->skel ? m->definition->skel->skel : -1;
	if (prop->type == PROPTYPE_DOOR && prop->door && (skel == OBJSKEL_11 || skel == OBJSKEL_13)) {
		doorInitMatrices(prop);
		return;
	}
	Mtxf place;
	if (prop->type == PROPTYPE_DOOR && prop->door) {
		doorGetMtx(prop->door, &place); // mirrored doors flip their local z
	} else {
		mtx3ToMtx4(obj->realrot, &place);
		mtx4SetTranslation(&prop->pos, &place);
	}
	mtx4MultMtx4(camGetWorldToScreenMtxf(), &place, &m->matrices[0]);

	const s32 n = m->definition ? m->definition->nummatrices : 1;
	if (obj->type == OBJTYPE_WEAPON) {
		for (s32 i = 1; i < n; i++) {
			mtx4LoadIdentity(&m->matrices[i]);
		}
	} else if (obj->type == OBJTYPE_HANGINGMONITORS) {
		// Each screen hangs at the position its part 0-3 holds, under the object's own matrix.
		for (s32 i = 0; i < 4 && objModelMatrixIndexIsValid(m, i + 1); i++) {
			modelnode *node = modelGetPart(m->definition, i);
			if (!node || (node->type & 0xff) != MODELNODETYPE_POSITION || !node->rodata) {
				continue;
			}
			Mtxf t;
			mtx4LoadIdentity(&t);
			mtx4SetTranslation(&node->rodata->position.pos, &t);
			mtx4MultMtx4(&m->matrices[0], &t, &m->matrices[i + 1]);
		}
	} else if (n >= 2) {
		Mtxf first = m->matrices[0];
		modelrenderdata rd{};
		rd.unk00 = &first;
		rd.unk10 = m->matrices;
		modelSetMatrices(&rd, m);
		// Cameras turn their heads, autoguns their swivels, guns and barrels, over the rest pose.
		if (obj->type == OBJTYPE_CCTV) {
			cctvInitMatrices(prop, &place);
		} else if (obj->type == OBJTYPE_AUTOGUN) {
			autogunInitMatrices(prop, &place);
		} else if (obj->type == OBJTYPE_CHOPPER) {
			chopperInitMatrices(prop);
		}
	}
}

// [SECTION] freeing

static void s_freeByType(defaultobj *obj)
{
	switch (obj->type) {
	case OBJTYPE_DOOR: {
		doorobj *door = (doorobj *)obj;
		doorActivatePortal(door);
		if (door->portalnum >= 0 && door->portalnum < bgGetNumPortals()) {
			g_BgPortals[door->portalnum].flags |= 0x4;
		}
		break;
	}
	case OBJTYPE_WEAPON: {
		weaponobj *weapon = (weaponobj *)obj;
		if (weapon->dualweapon) {
			if (weapon->dualweapon->dualweapon == weapon) {
				weapon->dualweapon->dualweapon = nullptr;
			}
			weapon->dualweapon = nullptr;
		}
		const u8 num = weapon->gunsettings.weaponnum;
		const bool secondary = weapon->gunsettings.weaponfunc == 1;
		if (num == WEAPON_PROXIMITYMINE || num > WEAPON_SUICIDEPILL
			|| (secondary && (num == WEAPON_DRAGON || num == WEAPON_NBOMB || num == WEAPON_GRENADE))) {
			weaponUnregisterProxy(weapon);
			if (secondary && num == WEAPON_GRENADE && obj->prop) {
				smokeClearForProp(obj->prop);
			}
		}
		break;
	}
	case OBJTYPE_GLASS:
		if (((glassobj *)obj)->portalnum >= 0) {
			portalSetXluFrac(((glassobj *)obj)->portalnum, 1.0f);
		}
		break;
	case OBJTYPE_TINTEDGLASS: {
		const s16 portal = ((tintedglassobj *)obj)->portalnum;
		if (portal >= 0) {
			portalSetXluFrac(portal, 1.0f);
			bgSetPortalOpenState(portal, 1);
			if (portal < bgGetNumPortals()) {
				g_BgPortals[portal].flags |= 0x4;
			}
		}
		break;
	}
	default:
		break;
	}
}

void objFree(defaultobj *obj, s32 freeprop, s32 canregen)
{
	s_freeByType(obj);

	prop *prop = obj->prop;
	if (!prop) {
		return;
	}

	const s32 savednum = g_Vars.currentplayernum;
	player *saved = g_Vars.currentplayer;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *pl = g_Vars.players[i];
		if (!pl) {
			continue;
		}
		setCurrentPlayerNum(i);
		if (pl->grabbedprop == prop || pl->hoverbike == prop) {
			bmoveSetMode(0);
		}
		invRemoveProp(prop);
	}
	if (saved && savednum >= 0 && savednum < MAX_PLAYERS && g_Vars.players[savednum] == saved) {
		setCurrentPlayerNum(savednum);
	} else {
		g_Vars.currentplayer = saved;
	}

	if (obj->hidden & OBJHFLAG_CHRPRESET) {
		obj->hidden &= ~OBJHFLAG_CHRPRESET;
		const s16 propnum = (s16)propGetIndex(prop);
		for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
			if (g_ChrSlots[i].proppreset1 == propnum) {
				g_ChrSlots[i].proppreset1 = -1;
			}
		}
	}

	psStopSound(prop, 1, 0xffff);
	shieldhitsRemoveByProp(prop);
	chrClearReferences(propGetIndex(prop));
	projectilesUnrefOwner(prop);
	wallhitsFreeByProp(prop, 0);
	wallhitsFreeByProp(prop, 1);
	objFreeEmbedmentOrProjectile(prop);

	// Each child leaves the list as it is freed (step 8 below), so always take the first.
	for (s32 guard = 0; prop->child && guard < g_Vars.maxprops; guard++) {
		struct prop *child = prop->child;
		if (child->obj && child->obj->prop == child) {
			objFreePermanently(child->obj, 1);
		}
		if (prop->child == child) {
			propDetach(child);
		}
	}

	if (canregen) {
		return;
	}

	objDetach(prop);
	if (propIsParented(prop)) {
		propDetach(prop);
	}
	propDeregisterRooms(prop);
	if (prop->type != PROPTYPE_DOOR) {
		modelFreeVertices(1, obj->model);
	}
	modelmgrFreeModel(obj->model);
	obj->model = nullptr;

	if (freeprop) {
		propDelist(prop);
		propDisable(prop);
		propFree(prop);
	}

	prop->obj = nullptr;
	obj->prop = nullptr;
	objectiveRecordObjectState(obj);
}

void objFreePermanently(defaultobj *obj, s32 freeprop)
{
	objFree(obj, freeprop, 0);
}

void func0f0706f8(prop *prop, s32 fulltick)
{
	defaultobj *obj = prop->obj;
	if (obj && (obj->hidden & OBJHFLAG_REMOVE)) {
		objFree(obj, 1, (obj->hidden2 & OBJH2FLAG_CANREGEN) ? 1 : 0);
		return;
	}
	prop->flags &= ~PROPFLAG_ONSCREEN;
	if (fulltick) {
		func0f07063c(prop, fulltick);
	}
	struct prop *child = prop->child;
	for (s32 guard = 0; child && guard < g_Vars.maxprops; guard++) {
		struct prop *next = child->next;
		func0f0706f8(child, fulltick);
		child = next;
	}
}

void func0f07079c(prop *prop, s32 fulltick)
{
	defaultobj *obj = prop ? prop->obj : nullptr;
	if (!obj) {
		return;
	}
	if (obj->hidden & OBJHFLAG_REMOVE) {
		objFree(obj, 1, (obj->hidden2 & OBJH2FLAG_CANREGEN) ? 1 : 0);
		return;
	}
	model *m = obj->model;
	if ((obj->hidden & OBJHFLAG_EMBEDDED) && obj->embedment && m && m->definition && m->attachedtomodel
		&& m->attachedtonode) {
		// Stuck in a node of another model: placed by that node's matrix and the embedment's, every frame.
		Mtxf base = obj->embedment->matrix;
		if (const Mtxf *node = modelFindNodeMtx(m->attachedtomodel, m->attachedtonode, 0)) {
			mtx4MultMtx4(node, &obj->embedment->matrix, &base);
		}
		modelrenderdata renderdata = {};
		renderdata.zbufferenabled = 1;
		renderdata.flags = 3;
		renderdata.unk00 = &base;
		const s32 nummatrices = m->definition->nummatrices > 0 ? m->definition->nummatrices : 1;
		renderdata.unk10 = (Mtxf *)gfxAllocate((u32)nummatrices * (u32)sizeof(Mtxf));
		if (renderdata.unk10) {
			modelSetMatrices(&renderdata, m);
		}
		prop->flags |= PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME;
		func0f07063c(prop, fulltick);
		for (struct prop *child = prop->child; child;) {
			struct prop *next = child->next;
			func0f07079c(child, fulltick);
			child = next;
		}
		return;
	}
	prop->flags &= ~PROPFLAG_ONSCREEN;
	func0f07063c(prop, fulltick);
	for (struct prop *child = prop->child; child;) {
		struct prop *next = child->next;
		func0f0706f8(child, fulltick);
		child = next;
	}
}

void objsStop(void)
{
	const s32 n = setupGetNumCmds();
	for (s32 i = 0; i < n; i++) {
		u32 *cmd = setupGetCmdByIndex(i);
		if (!cmd) {
			continue;
		}
		const s32 type = (s32)(cmd[0] >> 24);
		if (type == OBJTYPE_END) {
			break;
		}
		if (!objTypeIsFreedAtStop(type)) {
			continue;
		}
		if (defaultobj *obj = setupGetObjByCmdIndex(i)) {
			objFreePermanently(obj, 1);
		}
	}
}

s32 propCanRegen(prop *prop)
{
	(void)prop;
	return 1;
}

// [SECTION] look-ups

prop *objFindByPadNum(s32 padnum)
{
	// The active section links on into the paused one, so one walk covers both.
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && guard < g_Vars.maxprops; p = p->next, guard++) {
		if (p->type == PROPTYPE_OBJ && p->obj && p->obj->pad == padnum) {
			return p;
		}
	}
	return nullptr;
}

prop *objFindByPos(coord *pos, RoomNum *rooms)
{
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && guard < g_Vars.maxprops; p = p->next, guard++) {
		if (p->type != PROPTYPE_OBJ || !p->obj || !arrayIntersects(p->rooms, rooms)) {
			continue;
		}
		u8 *start, *end;
		if (propUpdateGeometry(p, &start, &end) && start && cd000266a4(pos->x, pos->z, (geo *)start)) {
			return p->obj->prop;
		}
	}
	return nullptr;
}

// [SECTION] collision types

s32 objIsOfCdType(prop *prop, u32 types)
{
	defaultobj *obj = prop->obj;
	if (!obj) {
		return 0;
	}
	if (prop->type == PROPTYPE_DOOR) {
		if ((types & 0x100) && (obj->flags & 0x4000000)) {
			return 0;
		}
		if ((types & 0x800) && (obj->flags3 & 0x80000000u)) {
			return 0;
		}
		if (types & CDBIT_DOORS) {
			return 1;
		}
		return (types & propDoorGetCdTypes(prop)) != 0;
	}
	if (!obj->geotilef) {
		return 0;
	}
	if ((types & 0x80) && !(obj->flags & OBJFLAG_INVINCIBLE) && !(obj->flags2 & OBJFLAG2_IMMUNETOGUNFIRE)) {
		return 0;
	}
	if ((types & 0x100) && (obj->flags & 0x4000000)) {
		return 0;
	}
	if ((types & 0x200) && !(obj->flags & OBJFLAG_INVINCIBLE) && !(obj->flags2 & 0x200000)) {
		return 0;
	}
	if ((types & 0x400) && (obj->type == OBJTYPE_SAFE || obj->type == OBJTYPE_HELI)) {
		return 0;
	}
	if (obj->flags & 0x800) {
		return (types & CDBIT_SPECIALOBJECTS) != 0;
	}
	return (types & CDBIT_OBJECTS) != 0;
}

} // extern "C"
