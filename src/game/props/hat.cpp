/*
 * Hats and run-time ammo crates. Hats come from the stage's hat slots
 * (g_HatSlots; free while the prop is null) or from set-up hats, with the
 * same reuse rules as weapons (weaponobj.cpp): a full pool takes over a hat
 * that is not flying and not worn, preferring one not on screen, walking
 * the ring from g_NextHatSlot. A hat sits on model part 6 (the head) of a
 * character on the standard skeleton and is the third weapons_held entry.
 * Crates for destroyed multi-crates come from g_AmmoCrates by first fit.
 */
#include "game/weaponobj.h"

#include "assetcatalog_svc.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/modelmgr.h"
#include "game/propobj.h"
#include "game/setup_modeldef.h"
#include "lib/model.h"
#include "system.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr s32 CHRPART_HEAD = 6;

bool s_wasOnScreen(const prop *p)
{
	return (p->flags & (PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME | PROPFLAG_ONSCREENLASTFRAME)) != 0;
}

// The hat must have a prop, as its parent is read. When a model is needed, the hat's own must have
// room for def's run-time data, because the caller means to take it over.
bool s_hatReusable(const hatobj *h, s32 musthavemodel, modeldef *def)
{
	if (h->hidden & OBJHFLAG_PROJECTILE) {
		return false;
	}
	if (h->prop->parent) {
		return false;
	}
	return !musthavemodel || (h->model && modelmgrCanSlotFitRwdata(h->model, def));
}

// The next search starts after the slot just handed out, so reuse moves round the pool. With 8
// slots, taking 7 leads back to 0.
void s_takeSlot(s32 index)
{
	g_NextHatSlot = (index + 1) % g_MaxHatSlots;
}

// Needs a crate that has a prop. Crates that can regenerate are kept back along with flying and
// held ones, in both passes of ammocrateAllocate.
bool s_crateReusable(const ammocrateobj *c, bool offscreenonly)
{
	const defaultobj *o = &c->base;
	if ((o->hidden & OBJHFLAG_PROJECTILE) || (o->hidden2 & OBJH2FLAG_CANREGEN) || o->prop->parent) {
		return false;
	}
	return !offscreenonly || !s_wasOnScreen(o->prop);
}

} // namespace

extern "C" {

// The two flags say that the caller failed to get a prop or a model, so the hat found must give
// one up. The result has been released from its former use and needs setting up; it is null when
// nothing can be reused.
hatobj *hatCreate(s32 musthaveprop, s32 musthavemodel, modeldef *def)
{
	if (!g_HatSlots || g_MaxHatSlots <= 0) {
		return nullptr;
	}
	if (g_NextHatSlot < 0 || g_NextHatSlot >= g_MaxHatSlots) {
		g_NextHatSlot = 0;
	}
	s32 offscreen = -1, any = -1;
	for (s32 i = 0; i < g_MaxHatSlots; i++) {
		const s32 index = (g_NextHatSlot + i) % g_MaxHatSlots;
		hatobj *h = &g_HatSlots[index];
		if (!h->prop) {
			// A free slot has no prop or model to release, so it is no help to a caller short of
			// either.
			if (!musthaveprop && !musthavemodel) {
				s_takeSlot(index);
				return h;
			}
			continue;
		}
		if (!s_hatReusable(h, musthavemodel, def)) {
			continue;
		}
		if (any < 0) {
			any = index;
		}
		if (offscreen < 0 && !s_wasOnScreen(h->prop)) {
			offscreen = index;
		}
	}

	defaultobj *setupoffscreen = nullptr, *setupany = nullptr;
	// A hat handed over directly by the set-up search comes before any takeover, and is returned
	// without being freed here.
	if (defaultobj *fresh = setupFindObjForReuse(OBJTYPE_HAT, &setupoffscreen, &setupany, musthaveprop,
			    musthavemodel, def)) {
		return fresh;
	}
	hatobj *chosen = nullptr;
	// Hats off screen, from the pool and then from set-up, go before visible ones so that a hat
	// seldom vanishes in view.
	if (offscreen >= 0) {
		chosen = &g_HatSlots[offscreen];
		s_takeSlot(offscreen);
	} else if (setupoffscreen) {
		chosen = setupoffscreen;
	} else if (any >= 0) {
		chosen = &g_HatSlots[any];
		s_takeSlot(any);
	} else if (setupany) {
		chosen = setupany;
	}
	// Freeing the old hat now is what lets the caller's second allocation succeed.
	if (chosen && chosen->prop) {
		objFreePermanently(chosen, 1);
	}
	return chosen;
}

hatobj *func0f08a6fc(void)
{
	return hatCreate(0, 0, nullptr);
}

// Takes over prop and model: on failure they are freed here and the caller must not free them
// again. Both may be null, which leaves objInit to provide them.
prop *hatApplyToChr(hatobj *hat, chrdata *chr, modeldef *modeldef, prop *prop, model *model)
{
	struct modeldef *chrdef = chr && chr->model ? chr->model->definition : nullptr;
	// Part 6 is looked up on the standard skeleton alone, since the same number could be another
	// part elsewhere.
	modelnode *head = chrdef && g_SkelChr && chrdef->skel == g_SkelChr ? modelGetPart(chrdef, CHRPART_HEAD) : nullptr;
	if (!head || !chr->prop) {
		// Nothing would hold the hat: give back what the caller obtained for it, so nothing leaks.
		sysLogPrintf(LOG_WARNING, "PROP: character %d has no head part for a hat -- no hat made",
			chr ? chr->chrnum : -1);
		if (model) {
			modelmgrFreeModel(model);
		}
		if (prop) {
			propFree(prop);
		}
		hat->prop = nullptr;
		hat->model = nullptr;
		return nullptr;
	}
	struct prop *made = objInit(hat, modeldef, prop, model);
	if (!made) {
		// objInit gives back only what it allocated itself.
		if (model) {
			modelmgrFreeModel(model);
		}
		if (prop) {
			propFree(prop);
		}
		return nullptr;
	}
	if (hat->model) {
		struct model *m = hat->model;
		// extrascale is in 256ths: 256 keeps the model's scale and 128 halves it.
		modelSetScale(m, (f32)hat->extrascale / 256.0f * m->scale);
		m->attachedtomodel = chr->model;
		m->attachedtonode = head;
		propReparent(made, chr->prop);
		chr->weapons_held[2] = made;
	}
	return made;
}

// Prop and model are allocated before the hat, so that hatCreate knows which one a reused hat must
// release.
prop *hatCreateForChr(chrdata *chr, s32 modelnum, u32 flags)
{
	if (!chr || modelnum < 0 || modelnum >= NUM_MODELSTATES) {
		sysLogPrintf(LOG_WARNING, "PROP: hat model %d is out of range -- no hat made", modelnum);
		return nullptr;
	}
	setupLoadModeldef(modelnum);
	modeldef *def = g_ModelStates[modelnum].modeldef;
	if (!def) {
		return nullptr;
	}
	prop *prop = propAllocate();
	model *model = modelmgrInstantiateModelWithoutAnim(def);
	hatobj *hat = hatCreate(prop == nullptr, model == nullptr, def);
	// Second try, after hatCreate may have freed an old hat's prop or model.
	if (!prop) {
		prop = propAllocate();
	}
	if (!model) {
		model = modelmgrInstantiateModelWithoutAnim(def);
	}
	if (hat && prop && model) {
		hat->extrascale = 256;
		hat->hidden2 = 0;
		hat->type = OBJTYPE_HAT;
		hat->modelnum = (s16)modelnum;
		// With OBJFLAG_OWNEDBYCHR set below, the pad field holds the character's number and not a
		// pad.
		hat->pad = chr->chrnum;
		hat->flags = flags | OBJFLAG_OWNEDBYCHR;
		hat->flags2 = 0;
		hat->flags3 = 0;
		memset(hat->realrot, 0, sizeof(hat->realrot));
		hat->realrot[0][0] = hat->realrot[1][1] = hat->realrot[2][2] = 1.0f;
		hat->hidden = 0;
		hat->damage = 0;
		hat->maxdamage = 1000;
		for (s32 i = 0; i < 3; i++) {
			hat->shadecol[i] = hat->nextcol[i] = 0xff;
		}
		hat->shadecol[3] = hat->nextcol[3] = 0;
		hat->floorcol = 0x0fff;
		hat->geotilef = nullptr;
		hat->projectile = nullptr;
		return hatApplyToChr(hat, chr, def, prop, model);
	}
	// Whatever was obtained is given back, and the null prop makes the hat's slot free again.
	if (model && (!hat || !prop)) {
		modelmgrFreeModel(model);
	}
	if (prop) {
		propFree(prop);
	}
	if (hat) {
		hat->prop = nullptr;
		hat->model = nullptr;
	}
	return nullptr;
}

prop *hatLoadAndApplyToChr(hatobj *hat, chrdata *chr)
{
	if (hat->modelnum < 0 || hat->modelnum >= NUM_MODELSTATES) {
		sysLogPrintf(LOG_WARNING, "PROP: hat model %d is out of range -- no hat made", hat->modelnum);
		return nullptr;
	}
	setupLoadModeldef(hat->modelnum);
	modeldef *def = g_ModelStates[hat->modelnum].modeldef;
	if (!def) {
		return nullptr;
	}
	// No prop or model is passed, so there is none of the caller's to give back on failure.
	return hatApplyToChr(hat, chr, def, nullptr, nullptr);
}

void hatAssignToChr(hatobj *hat, chrdata *chr)
{
	hatLoadAndApplyToChr(hat, chr);
}

s32 hatGetType(prop *prop)
{
	(void)prop;
	return -1;
}

// The crate returned has been freed if it was in use. Null means that every crate is flying, able
// to regenerate or held by a parent.
ammocrateobj *ammocrateAllocate(void)
{
	if (!g_AmmoCrates || g_MaxAmmoCrates <= 0) {
		return nullptr;
	}
	for (s32 i = 0; i < g_MaxAmmoCrates; i++) {
		if (!g_AmmoCrates[i].base.prop) {
			return &g_AmmoCrates[i];
		}
	}
	// The first pass takes crates that are off screen, the second accepts visible ones.
	for (bool offscreenonly : {true, false}) {
		for (s32 i = 0; i < g_MaxAmmoCrates; i++) {
			ammocrateobj *c = &g_AmmoCrates[i];
			if (s_crateReusable(c, offscreenonly)) {
				objFreePermanently(&c->base, 1);
				return c;
			}
		}
	}
	return nullptr;
}

} // extern "C"
