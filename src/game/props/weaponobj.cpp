/*
 * Weapon objects: a weapon as a thing in the world. Records come from the
 * stage's weapon slots (g_WeaponSlots, a slot is free while its prop is
 * null) or, failing that, from set-up weapons that never got a prop; a full
 * pool takes over an occupied slot that is not flying, regenerating, marked
 * not reusable or held (an embedded weapon may be taken even though it hangs
 * on something), preferring one that has not been on screen. Each search
 * starts just after the slot taken last, so the oldest weapons go first.
 *
 * Weapons made for characters hang on the character's hand part (3 right,
 * 5 left on the standard skeleton, 2 + hand on the Zozevo's) and are listed
 * in weapons_held; a guard refuses a second gun into a full hand, a simulant
 * throws the old one away. Armed proximity devices are kept in g_Proxies so
 * that characters' positions (and anything moved by the object code) can
 * set them off; players set them off in the weapon tick (weaponobj_tick.cpp).
 *
 * Index:
 *   [SECTION] slot search
 *   [SECTION] creation
 *   [SECTION] hands
 *   [SECTION] muzzle flash
 *   [SECTION] proximity and remote detonation
 *   [SECTION] lookups
 */
#include "game/weaponobj.h"

#include "weaponobj_local.h"

#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "game/bgun.h"
#include "weapon_graph_registry.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/modelmgr.h"
#include "game/mplayer.h"
#include "game/roomlight.h"
#include "game/setup_modeldef.h"
#include "game/propobj.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "system.h"

#include <cstring>
#include <initializer_list>

extern "C" {

__attribute__((weak)) skeleton *g_SkelZozevo;
__attribute__((weak)) skeleton *g_SkelChrGun;

}

namespace {

constexpr s16 SFX_DETONATE = (s16)32939;
constexpr s32 CHRPART_RIGHTHAND = 3;
constexpr s32 CHRPART_LEFTHAND = 5;
constexpr s32 ZOZEVOPART_HAND0 = 2;
constexpr f32 PROXY_RANGE_SQ = 62500.0f;         /* 250 units */
constexpr f32 PROXY_RANGE_DRAGON_SQ = 125000.0f; /* 353.55 units */

bool s_wasOnScreen(const prop *p)
{
	return (p->flags & (PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREENLASTFRAME)) != 0;
}

bool s_slotReusable(const weaponobj *w, s32 musthavemodel, modeldef *def)
{
	const defaultobj *o = &w->base;
	if (o->hidden & OBJHFLAG_PROJECTILE) {
		return false;
	}
	if (o->hidden2 & OBJH2FLAG_CANREGEN) {
		return false;
	}
	if (o->flags & OBJFLAG_NOTREUSABLE) {
		return false;
	}
	if (o->prop->parent && !(o->hidden & OBJHFLAG_EMBEDDED)) {
		return false;
	}
	if (musthavemodel && !(o->model && modelmgrCanSlotFitRwdata(o->model, def))) {
		return false;
	}
	return true;
}

void s_takeSlot(s32 index)
{
	g_NextWeaponSlot = (index + 1) % g_MaxWeaponSlots;
}

void s_giveBack(weaponobj *weapon, prop *prop, model *model, bool freemodel)
{
	if (model && freemodel) {
		modelmgrFreeModel(model);
	}
	if (prop) {
		propFree(prop);
	}
	if (weapon) {
		weapon->base.prop = nullptr;
		weapon->base.model = nullptr;
	}
}

modeldef *s_loadModeldef(s32 modelnum)
{
	if (modelnum < 0 || modelnum >= NUM_MODELSTATES) {
		sysLogPrintf(LOG_WARNING, "PROP: weapon model %d is out of range -- no weapon made", modelnum);
		return nullptr;
	}
	setupLoadModeldef(modelnum);
	return g_ModelStates[modelnum].modeldef;
}

void s_setOwnerFromChr(defaultobj *obj, chrdata *chr)
{
	const s32 index = mpPlayerGetIndex(chr);
	obj->hidden = (obj->hidden & ~OBJHFLAG_OWNERMASK) | (((u32)index << OBJHFLAG_OWNERSHIFT) & OBJHFLAG_OWNERMASK);
}

} // namespace

extern "C" {

// [SECTION] slot search

/* A slot taken by weaponCreate keeps whatever its last object left in it; every creator makes it a fresh weapon. */
void weaponResetRecord(weaponobj *w, s32 modelnum, s32 pad, u32 flags, u32 flags3)
{
	defaultobj *o = &w->base;
	o->extrascale = 256;
	o->hidden2 = 0;
	o->type = OBJTYPE_WEAPON;
	o->modelnum = (s16)modelnum;
	o->pad = (s16)pad;
	o->flags = flags;
	o->flags2 = 0;
	o->flags3 = flags3;
	memset(o->realrot, 0, sizeof(o->realrot));
	o->realrot[0][0] = o->realrot[1][1] = o->realrot[2][2] = 1.0f;
	o->hidden = 0;
	o->damage = 0;
	o->maxdamage = 1000;
	for (s32 i = 0; i < 3; i++) {
		o->shadecol[i] = o->nextcol[i] = 0xff;
	}
	o->shadecol[3] = o->nextcol[3] = 0;
	o->floorcol = 0x0fff;
	o->projectile = nullptr;
	o->geotilef = nullptr;
	w->fadeouttimer60 = 0;
	w->dualweaponnum = -1;
	w->timer240 = -1;
	w->dualweapon = nullptr;
}

weaponobj *weaponCreate(s32 musthaveprop, s32 musthavemodel, modeldef *def)
{
	if (!g_WeaponSlots || g_MaxWeaponSlots <= 0) {
		return nullptr;
	}
	if (g_NextWeaponSlot < 0 || g_NextWeaponSlot >= g_MaxWeaponSlots) {
		g_NextWeaponSlot = 0;
	}
	s32 offscreen = -1, any = -1;
	for (s32 i = 0; i < g_MaxWeaponSlots; i++) {
		const s32 index = (g_NextWeaponSlot + i) % g_MaxWeaponSlots;
		weaponobj *w = &g_WeaponSlots[index];
		if (!w->base.prop) {
			if (!musthaveprop && !musthavemodel) {
				s_takeSlot(index);
				return w;
			}
			continue;
		}
		if (!s_slotReusable(w, musthavemodel, def)) {
			continue;
		}
		if (any < 0) {
			any = index;
		}
		if (offscreen < 0 && !s_wasOnScreen(w->base.prop)) {
			offscreen = index;
		}
	}

	defaultobj *setupoffscreen = nullptr, *setupany = nullptr;
	defaultobj *fresh = setupFindObjForReuse(OBJTYPE_WEAPON, &setupoffscreen, &setupany, musthaveprop, musthavemodel,
		def);
	if (fresh) {
		return (weaponobj *)fresh;
	}

	weaponobj *chosen = nullptr;
	if (offscreen >= 0) {
		chosen = &g_WeaponSlots[offscreen];
		s_takeSlot(offscreen);
	} else if (setupoffscreen) {
		chosen = (weaponobj *)setupoffscreen;
	} else if (any >= 0) {
		chosen = &g_WeaponSlots[any];
		s_takeSlot(any);
	} else if (setupany) {
		chosen = (weaponobj *)setupany;
	}
	if (chosen && chosen->base.prop) {
		objFreePermanently(&chosen->base, 1);
	}
	return chosen;
}

weaponobj *func0f08a364(void)
{
	return weaponCreate(0, 0, nullptr);
}

// [SECTION] creation

prop *func0f08adc8(weaponobj *weapon, modeldef *modeldef, prop *prop, model *model)
{
	struct prop *made = objInit(&weapon->base, modeldef, prop, model);
	if (made) {
		made->type = PROPTYPE_WEAPON;
		weaponSetGunfireVisible(made, 0, -1);
	}
	return made;
}

prop *func0f08ae0c(weaponobj *weapon, modeldef *modeldef)
{
	return func0f08adc8(weapon, modeldef, nullptr, nullptr);
}

prop *func0f08b108(weaponobj *weapon, chrdata *chr, modeldef *modeldef, prop *prop, model *model)
{
	struct prop *made = func0f08adc8(weapon, modeldef, prop, model);
	if (made && weapon->base.model) {
		struct model *m = weapon->base.model;
		modelSetScale(m, (f32)weapon->base.extrascale / 256.0f * m->scale);
		if (chrEquipWeapon(weapon, chr)) {
			return made;
		}
	}
	// The caller's prop and model are not given back by objInit; nothing may keep them.
	s_giveBack(weapon, made ? made : prop, made ? weapon->base.model : model, true);
	return nullptr;
}

void func0f08b208(weaponobj *weapon, chrdata *chr)
{
	modeldef *def = s_loadModeldef(weapon->base.modelnum);
	if (!def) {
		return;
	}
	func0f08b108(weapon, chr, def, nullptr, nullptr);
}

void func0f08b25c(weaponobj *weapon, chrdata *chr)
{
	func0f08b208(weapon, chr);
}

prop *weaponCreateForChr(chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, weaponobj *obj, modeldef *modeldef)
{
	if (!chr) {
		return nullptr;
	}
	if (!modeldef) {
		modeldef = s_loadModeldef(modelnum);
		if (!modeldef) {
			return nullptr;
		}
	}
	prop *prop = propAllocate();
	model *model = modelmgrInstantiateModelWithoutAnim(modeldef);
	if (!obj) {
		obj = weaponCreate(prop == nullptr, model == nullptr, modeldef);
	}
	if (!prop) {
		prop = propAllocate();
	}
	if (!model) {
		model = modelmgrInstantiateModelWithoutAnim(modeldef);
	}
	if (obj && prop && model) {
		weaponResetRecord(obj, modelnum, chr->chrnum, flags | OBJFLAG_OWNEDBYCHR, OBJFLAG3_NOGEOMETRY);
		obj->gunsettings.weaponnum = (u8)weaponnum;
		obj->gunsettings.unk0639 = 0;
		obj->gunsettings.unk063a = 0;
		obj->gunsettings.weaponfunc = 0;
		return func0f08b108(obj, chr, modeldef, prop, model);
	}
	s_giveBack(obj, prop, model, !obj || !prop);
	return nullptr;
}

prop *chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	return weaponCreateForChr(chr, model, weaponnum, flags, nullptr, nullptr);
}

weaponobj *weaponCreateProjectileFromGset(s32 modelnum, gset *gset, chrdata *chr)
{
	modeldef *def = s_loadModeldef(modelnum);
	if (!def || !gset) {
		return nullptr;
	}
	prop *prop = propAllocate();
	model *model = modelmgrInstantiateModelWithoutAnim(def);
	weaponobj *obj = weaponCreate(prop == nullptr, model == nullptr, def);
	if (!prop) {
		prop = propAllocate();
	}
	if (!model) {
		model = modelmgrInstantiateModelWithoutAnim(def);
	}
	if (obj && prop && model) {
		weaponResetRecord(obj, modelnum, -1, 0x00000001, 0);
		obj->gunsettings = *gset;
		struct prop *made = func0f08adc8(obj, def, prop, model);
		if (made) {
			if (g_Vars.mplayerisrunning && chr) {
				s_setOwnerFromChr(&obj->base, chr);
			}
			made->forcetick = 1;
			return obj;
		}
		s_giveBack(obj, prop, model, true);
		return nullptr;
	}
	s_giveBack(obj, prop, model, !obj || !prop);
	return nullptr;
}

weaponobj *weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, chrdata *chr)
{
	gset gset = {};
	gset.weaponnum = (u8)weaponnum;
	return weaponCreateProjectileFromGset(modelnum, &gset, chr);
}

/* A dropped item's fuse or countdown; props that are no weapon objects have none. */
void propSetTimer240(prop *prop, s32 timer240)
{
	if (prop && prop->type == PROPTYPE_WEAPON && prop->weapon) {
		prop->weapon->timer240 = (s16)timer240;
	}
}

// [SECTION] hands

s32 chrEquipWeapon(weaponobj *weapon, chrdata *chr)
{
	prop *prop = weapon->base.prop;
	model *model = weapon->base.model;
	if (!prop || !model || !chr || !chr->prop) {
		return 0;
	}
	if (g_Vars.mplayerisrunning) {
		s_setOwnerFromChr(&weapon->base, chr);
	}
	if (!(weapon->base.flags & OBJFLAG_WEAPON_NOTINHAND)) {
		const s32 hand = (weapon->base.flags & OBJFLAG_WEAPON_LEFTHANDED) ? 1 : 0;
		if (chr->weapons_held[hand]) {
			if (!chr->aibot) {
				return 0;
			}
			struct prop *old = chr->weapons_held[hand];
			if (old->obj) {
				old->obj->hidden |= OBJHFLAG_REMOVE;
			}
			chr->weapons_held[hand] = nullptr;
		}
		modeldef *chrdef = chr->model ? chr->model->definition : nullptr;
		s32 part = -1;
		if (chrdef && g_SkelChr && chrdef->skel == g_SkelChr) {
			part = hand ? CHRPART_LEFTHAND : CHRPART_RIGHTHAND;
		} else if (chrdef && g_SkelZozevo && chrdef->skel == g_SkelZozevo) {
			part = ZOZEVOPART_HAND0 + hand;
		}
		modelnode *node = part >= 0 ? modelGetPart(chrdef, part) : nullptr;
		if (!node) {
			return 0;
		}
		model->attachedtomodel = chr->model;
		model->attachedtonode = node;
		chr->weapons_held[hand] = prop;
		if (weapon->base.flags & OBJFLAG_WEAPON_ISDUAL) {
			struct prop *other = chr->weapons_held[1 - hand];
			if (other && other->type == PROPTYPE_WEAPON && other->weapon) {
				propweaponSetDual(weapon, other->weapon);
			}
		}
	}
	propReparent(prop, chr->prop);
	return 1;
}

void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2)
{
	weapon1->dualweaponnum = (s8)weapon2->gunsettings.weaponnum;
	weapon1->dualweapon = weapon2;
	weapon2->dualweaponnum = (s8)weapon1->gunsettings.weaponnum;
	weapon2->dualweapon = weapon1;
}

void weaponDeleteFromChr(chrdata *chr, s32 hand)
{
	if (!chr || hand < 0 || hand > 1) {
		return;
	}
	prop *held = chr->weapons_held[hand];
	if (held && held->obj) {
		held->obj->hidden |= OBJHFLAG_REMOVE;
	}
}

// [SECTION] muzzle flash

s32 weaponSetGunfireVisible(prop *prop, s32 visible, RoomNum room)
{
	if (!prop || prop->type != PROPTYPE_WEAPON || !prop->obj) {
		return 0;
	}
	model *model = prop->obj->model;
	if (!model || !model->definition || !g_SkelChrGun || model->definition->skel != g_SkelChrGun) {
		return 0;
	}
	bool shown = false;
	if (modelnode *node = modelGetPart(model->definition, 0)) {
		if (auto *rw = (modelrwdata_chrgunfire *)modelGetNodeRwData(model, node)) {
			shown |= visible && !rw->visible;
			rw->visible = (s16)visible;
		}
	}
	if (modelnode *node = modelGetPart(model->definition, 2)) {
		if (auto *rw = (modelrwdata_toggle *)modelGetNodeRwData(model, node)) {
			shown |= visible && !rw->visible;
			rw->visible = visible;
		}
	}
	if (shown && room != -1) {
		roomFlashLighting(room, 48, 128);
	}
	return shown;
}

s32 weaponIsGunfireVisible(prop *prop)
{
	model *model = prop && prop->obj ? prop->obj->model : nullptr;
	if (!model || !model->definition || !g_SkelChrGun || model->definition->skel != g_SkelChrGun) {
		return 0;
	}
	if (modelnode *node = modelGetPart(model->definition, 0)) {
		auto *rw = (modelrwdata_chrgunfire *)modelGetNodeRwData(model, node);
		return rw ? rw->visible : 0;
	}
	if (modelnode *node = modelGetPart(model->definition, 2)) {
		auto *rw = (modelrwdata_toggle *)modelGetNodeRwData(model, node);
		return rw ? rw->visible : 0;
	}
	return 0;
}

// [SECTION] proximity and remote detonation

/* The table holds the devices' props: a weapon's prop lives as long as the weapon, and
 * freeing the object takes the entry out first. */
void weaponRegisterProxy(weaponobj *weapon)
{
	for (prop *&slot : g_Proxies) {
		if (!slot) {
			slot = weapon->base.prop;
			return;
		}
	}
}

void weaponUnregisterProxy(weaponobj *weapon)
{
	for (prop *&slot : g_Proxies) {
		if (slot && slot == weapon->base.prop) {
			slot = nullptr;
			return;
		}
	}
}

void coordTriggerProxies(coord *pos, s32 arg1)
{
	for (prop *slot : g_Proxies) {
		if (!slot || slot->type != PROPTYPE_WEAPON || !slot->weapon) {
			continue;
		}
		weaponobj *w = slot->weapon;
		if (w->timer240 != 1) {
			continue;
		}
		const f32 dx = slot->pos.x - pos->x, dy = slot->pos.y - pos->y, dz = slot->pos.z - pos->z;
		const f32 range = w->gunsettings.weaponnum == WEAPON_DRAGON ? PROXY_RANGE_DRAGON_SQ : PROXY_RANGE_SQ;
		if (dx * dx + dy * dy + dz * dz >= range) {
			continue;
		}
		if (w->gunsettings.weaponnum == WEAPON_GRENADE && arg1 != 1) {
			continue;
		}
		w->timer240 = 0;
	}
}

void chrsTriggerProxies(void)
{
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !chr->prop) {
			continue;
		}
		if (!(chr->hidden2 & 0x40) || (chr->chrflags & 0x0400)) {
			continue;
		}
		if (!(chr->prop->flags & PROPFLAG_ENABLED) || chrIsDead(chr)) {
			continue;
		}
		coordTriggerProxies(&chr->prop->pos, 1);
	}
}

void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum)
{
	if (playernum < 0 || playernum >= 32) {
		return;
	}
	g_PlayersDetonatingMines |= (s32)(1u << playernum);
	if (playernum < 8) {
		g_PlayersDetonatingWeaponnum[playernum] = weaponnum;
	}
	sndStart(0, SFX_DETONATE, nullptr, -1, -1, -1, -1, -1);
	bgunStartDetonateAnimation(playernum);
}

// [SECTION] lookups

weaponobj *weaponFindChildByWeaponNum(s32 weaponnum, prop *prop)
{
	if (!prop) {
		return nullptr;
	}
	if (prop->type == PROPTYPE_WEAPON && prop->weapon && prop->weapon->gunsettings.weaponnum == weaponnum) {
		return prop->weapon;
	}
	for (struct prop *child = prop->child; child; child = child->next) {
		if (weaponobj *found = weaponFindChildByWeaponNum(weaponnum, child)) {
			return found;
		}
	}
	return nullptr;
}

weaponobj *weaponFindLanded(s32 weaponnum)
{
	for (prop *p = g_Vars.activeprops; p && p != g_Vars.pausedprops; p = p->next) {
		weaponobj *w = weaponFindChildByWeaponNum(weaponnum, p);
		if (w && !(w->base.hidden & OBJHFLAG_PROJECTILE)) {
			return w;
		}
	}
	return nullptr;
}

/* Function flags of a projectile function: the rocket is steered by its firer, or homes on a target. */
#define WEAPONFUNC_FLAG_FLYBYWIRE 0x00000800u
#define WEAPONFUNC_FLAG_HOMING 0x40000000u

/* The held function's graph of a custom weapon's object (the function it was fired or thrown with). */
static const weapon_graph_held_function_t *s_customHeld(const weaponobj *weapon)
{
	if (!weapon || weapon->gunsettings.weaponnum < WEAPON_CATALOG_FIRST) {
		return nullptr;
	}
	return weaponGraphRuntimeGetHeldFunctionForGameplay(weapon->gunsettings.weaponnum,
		weapon->gunsettings.weaponfunc);
}

const weapon_graph_projectile_runtime_t *weaponGetCustomProjectileGraph(weaponobj *weapon)
{
	const weapon_graph_held_function_t *held = s_customHeld(weapon);
	return held ? weaponGraphRuntimeGetProjectileForHeldFunction(held) : nullptr;
}

const weapon_graph_projectile_runtime_t *weaponGetContactImpactGraph(weaponobj *weapon)
{
	const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(weapon);
	return graph && graph->has_impact && graph->impact_consume_on_hit ? graph : nullptr;
}

const weapon_graph_entity_runtime_t *weaponGetEntityGraphForGameplay(weaponobj *weapon)
{
	const weapon_graph_held_function_t *held = s_customHeld(weapon);
	return held ? weaponGraphRuntimeGetEntityForHeldFunction(held) : nullptr;
}

const weapon_graph_entity_runtime_t *weaponGetStickyDeviceGraph(weaponobj *weapon)
{
	const weapon_graph_entity_runtime_t *entity = weaponGetEntityGraphForGameplay(weapon);
	return entity && entity->has_sticky_device ? entity : nullptr;
}

/*
 * A custom weapon's steered or homing rocket (its function's fly-by-wire or homing flag, or its projectile graph's):
 * it goes off on what it strikes and at a fuse of 0, as the built-in rockets do.
 */
s32 weaponIsCustomRocket(weaponobj *weapon)
{
	if (!weapon || weapon->gunsettings.weaponnum < WEAPON_CATALOG_FIRST) {
		return 0;
	}
	const weapon_graph_projectile_runtime_t *graph = weaponGetCustomProjectileGraph(weapon);
	if (graph && (graph->has_fly_by_wire || graph->has_homing)) {
		return 1;
	}
	return gsetHasFunctionFlags(&weapon->gunsettings, WEAPONFUNC_FLAG_FLYBYWIRE)
		|| gsetHasFunctionFlags(&weapon->gunsettings, WEAPONFUNC_FLAG_HOMING);
}

s32 weaponGraphTicks60To240(s32 ticks60)
{
	return ticks60 < 0 ? -1 : (ticks60 > 0x1fffffff ? 0x7fffffff : ticks60 * 4);
}

s32 weaponGraphClampTicks240(s32 ticks240)
{
	return ticks240 < 32767 ? ticks240 : 32767;
}

} // extern "C"
