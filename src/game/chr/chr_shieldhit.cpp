/*
 * Shield hits: the stage's 20 records of hits on shielded props, their
 * ripples over the prop tree's matrices, their ageing each frame, and the
 * shield's colour ramp. Drawing is in chr_shieldhit_render.cpp.
 *
 * Matrix index ("cmnum"): a prop tree's parts are numbered by its models'
 * matrices, the prop's own first, then each child prop in list order with its
 * children (chr0f028e18 / chr0f028e6c). Ripples cover indices 0..31: a hit on
 * a higher part only flashes. A ripple timer per index is -1 before the
 * ripple arrives, 0..29 while it runs, -2 once done, and -3 for one tick when
 * it arrived this tick (so a ripple spreads one generation per tick).
 *
 * Order: the damage code and the object code create hits, the prop tick
 * ages them (shieldhitsTick), character and object removal frees them. The
 * records come from the stage pool (chrmgrReset), so every entry point
 * tolerates a table not allocated yet.
 */
#include <string.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/prop.h"
#include "game/shieldhit.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

#define SHIELDHIT_FLASH_FRAMES 80
#define SHIELDHIT_RIPPLE_FRAMES 29
#define SHIELDHIT_NOPOS 0x7fff

extern "C" {

// [SECTION] props

static bool s_isChrProp(const prop *p)
{
	return p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER;
}

static bool s_isObjProp(const prop *p)
{
	return p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_DOOR;
}

model *shieldhitPropModel(prop *p)
{
	if (!p) {
		return nullptr;
	}
	if (s_isChrProp(p)) {
		return p->chr ? p->chr->model : nullptr;
	}
	return s_isObjProp(p) && p->obj ? p->obj->model : nullptr;
}

f32 propGetShieldThing(prop **propptr)
{
	prop *p = propptr ? *propptr : nullptr;
	if (!p) {
		return 0;
	}
	if (s_isChrProp(p)) {
		return p->chr ? p->chr->cshield : 0;
	}
	if (s_isObjProp(p) && p->obj) {
		return (p->obj->flags3 & OBJFLAG3_SHIELDWEAK) ? 4 : 8;
	}
	return 0;
}

static void s_setPropFlag(prop *p, bool on)
{
	if (s_isChrProp(p)) {
		if (p->chr) {
			p->chr->hidden2 = on ? (p->chr->hidden2 | CHRH2_SHIELDHIT) : (p->chr->hidden2 & ~CHRH2_SHIELDHIT);
		}
	} else if (s_isObjProp(p) && p->obj) {
		p->obj->flags3 = on ? (p->obj->flags3 | OBJFLAG3_SHIELDHIT) : (p->obj->flags3 & ~OBJFLAG3_SHIELDHIT);
	}
}

// [SECTION] matrix-tree neighbours

s32 shieldhitIndexOf(prop *p, modelnode *node, model *m, prop *root)
{
	// A node outside any matrix has no index (the numbering would give its tree's previous part).
	if (!p || !node || !m || !m->definition) {
		return -1;
	}
	const s32 local = modelFindNodeMtxIndex(node, 0);
	if (local < 0 || local >= m->definition->nummatrices) {
		return -1;
	}
	return chr0f028e18(p, node, m, root);
}

static bool s_resolve(prop *root, s32 index, prop **p, modelnode **node, model **m)
{
	*p = nullptr;
	*node = nullptr;
	*m = nullptr;
	return root && index >= 0 && chr0f028e6c(index, root, p, node, m) && *p && *node && *m;
}

/* The root node of the first prop from start on (in list order) whose model hangs from (m, node). */
static s32 s_hangingFrom(prop *start, model *m, modelnode *node, prop *root)
{
	s32 guard = 0;
	for (prop *c = start; c && guard < SHIELDHIT_MAX_PROPS; c = c->next, guard++) {
		model *cm = shieldhitPropModel(c);
		if (cm && cm->definition && cm->attachedtomodel == m && cm->attachedtonode == node) {
			return shieldhitIndexOf(c, cm->definition->rootnode, cm, root);
		}
	}
	return -1;
}

s32 chr0f02932c(prop *prop, s32 index)
{
	struct prop *p;
	modelnode *n;
	model *m;
	if (!s_resolve(prop, index, &p, &n, &m)) {
		return -1;
	}
	if (modelnode *parent = modelNodeFindParentMtxNode(n)) {
		return shieldhitIndexOf(p, parent, m, prop);
	}
	if (p != prop && p->parent && m->attachedtomodel && m->attachedtonode) {
		return shieldhitIndexOf(p->parent, m->attachedtonode, m->attachedtomodel, prop);
	}
	return -1;
}

s32 chr0f0293ec(prop *prop, s32 index)
{
	struct prop *p;
	modelnode *n;
	model *m;
	if (!s_resolve(prop, index, &p, &n, &m)) {
		return -1;
	}
	if (modelnode *child = modelNodeFindChildMtxNode(n)) {
		return shieldhitIndexOf(p, child, m, prop);
	}
	return s_hangingFrom(p->child, m, n, prop);
}

s32 chr0f0294cc(prop *prop, s32 index)
{
	struct prop *p;
	modelnode *n;
	model *m;
	if (!s_resolve(prop, index, &p, &n, &m)) {
		return -1;
	}
	if (modelnode *next = modelNodeFindChildOrParentMtxNode(n)) {
		return shieldhitIndexOf(p, next, m, prop);
	}
	if (!modelNodeFindParentMtxNode(n) && p != prop && p->parent) {
		return s_hangingFrom(p->next, m->attachedtomodel, m->attachedtonode, prop);
	}
	return -1;
}

// [SECTION] records

static bool s_ripplesRunning(const shieldhit *hit)
{
	for (s32 j = 0; j < SHIELDHIT_NUMCMS; j++) {
		if ((hit->unk018[j] >= 0 && hit->unk018[j] <= SHIELDHIT_RIPPLE_FRAMES) || hit->unk018[j] == -3) {
			return true;
		}
	}
	return false;
}

void shieldhitCreate(prop *root, f32 shield, prop *hitprop, modelnode *node, model *model, s32 side, s16 *pos)
{
	if (!g_ShieldHits || !root) {
		return;
	}
	shieldhit *slot = nullptr;
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		if (!g_ShieldHits[i].prop) {
			slot = &g_ShieldHits[i];
			break;
		}
	}
	if (!slot) {
		for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
			shieldhit *h = &g_ShieldHits[i];
			if (h->lvframe60 < g_Vars.lvframe60 && (!slot || h->lvframe60 < slot->lvframe60)) {
				slot = h;
			}
		}
	}
	if (!slot) {
		// Every record was made this frame: this hit is not shown.
		g_ShieldHitActive = 1;
		return;
	}

	slot->prop = root;
	slot->node = node;
	slot->model = model;
	slot->side = (s8)(side >= 0 && side <= 5 ? side : 0);
	slot->lvframe60 = g_Vars.lvframe60;
	memset(slot->unk018, -1, sizeof(slot->unk018));
	memset(slot->unk038, 0, sizeof(slot->unk038));
	slot->unk011 = (s8)(rngRandom() % 6 + 2);
	slot->shield = shield;
	if (pos) {
		slot->unk012 = pos[0];
		slot->unk014 = pos[1];
		slot->unk016 = pos[2];
	} else {
		slot->unk012 = SHIELDHIT_NOPOS;
		slot->unk014 = slot->unk016 = 0;
	}

	if (node) {
		bool running = false;
		for (s32 i = 0; i < NUM_SHIELDHITS && !running; i++) {
			const shieldhit *h = &g_ShieldHits[i];
			running = h != slot && h->prop == root && s_ripplesRunning(h);
		}
		if (!running) {
			const s32 index = shieldhitIndexOf(hitprop ? hitprop : root, node, model, root);
			if (index >= 0 && index < SHIELDHIT_NUMCMS) {
				slot->unk018[index] = 0;
				slot->unk038[index] = 0;
			}
		}
	}

	s_setPropFlag(root, true);
	g_ShieldHitActive = 1;
}

void shieldhitRemove(shieldhit *hit)
{
	if (!g_ShieldHits || !hit || !hit->prop) {
		return;
	}
	prop *p = hit->prop;
	hit->prop = nullptr;
	bool any = false, same = false;
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		if (g_ShieldHits[i].prop) {
			any = true;
			same = same || g_ShieldHits[i].prop == p;
		}
	}
	g_ShieldHitActive = any;
	if (!same) {
		s_setPropFlag(p, false);
	}
}

void shieldhitsRemoveByProp(prop *prop)
{
	if (!g_ShieldHits || !prop) {
		return;
	}
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		if (g_ShieldHits[i].prop == prop) {
			shieldhitRemove(&g_ShieldHits[i]);
		}
	}
}

static void s_spreadTo(shieldhit *hit, s32 to, u8 generation)
{
	if (to >= 0 && to < SHIELDHIT_NUMCMS && hit->unk018[to] == -1) {
		hit->unk018[to] = -3;
		hit->unk038[to] = generation;
	}
}

void shieldhitsTick(void)
{
	if (!g_ShieldHitActive || !g_ShieldHits) {
		return;
	}
	// One flag for the whole pass, on purpose: a record is freed only when neither it nor any record before it
	// changed anything this tick (it costs a few frames of an invisible record, nothing else).
	bool changed = false;
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		shieldhit *hit = &g_ShieldHits[i];
		if (!hit->prop) {
			continue;
		}
		if (hit->lvframe60 >= g_Vars.lvframe60 - SHIELDHIT_FLASH_FRAMES) {
			prop *p = hit->prop;
			hit->shield += (propGetShieldThing(&p) - hit->shield) * g_Vars.lvupdate60f * 0.0125f;
			changed = true;
		}
		for (s32 j = 0; j < SHIELDHIT_NUMCMS; j++) {
			const s32 t = hit->unk018[j];
			if (t < 0) {
				continue;
			}
			const s32 n = t + g_Vars.lvupdate60;
			if (t == 0 && n > 0) {
				const u8 gen = (u8)(hit->unk038[j] + 1);
				s_spreadTo(hit, chr0f02932c(hit->prop, j), gen);
				s32 guard = 0;
				for (s32 c = chr0f0293ec(hit->prop, j); c >= 0 && guard < SHIELDHIT_NUMCMS * 4;
						c = chr0f0294cc(hit->prop, c), guard++) {
					s_spreadTo(hit, c, gen);
				}
			}
			hit->unk018[j] = (s8)(n > SHIELDHIT_RIPPLE_FRAMES ? -2 : n);
			changed = true;
		}
		for (s32 j = 0; j < SHIELDHIT_NUMCMS; j++) {
			if (hit->unk018[j] == -3) {
				hit->unk018[j] = 0;
			}
		}
		if (!changed) {
			shieldhitRemove(hit);
		}
	}
}

// [SECTION] colour

void chr0f0295f8(f32 shield, s32 *red, s32 *green, s32 *blue)
{
	s32 r, g;
	if (shield < 1.5f) {
		r = 57 - (s32)((1.5f - shield) * 28);
		g = 75 - (s32)((1.5f - shield) * 20);
	} else if (shield < 3) {
		r = 102 - (s32)((3 - shield) * 30);
		g = 90 - (s32)((3 - shield) * 10);
	} else if (shield < 4.5f) {
		r = 174 - (s32)((4.5f - shield) * 48);
		g = 129 - (s32)((4.5f - shield) * 26);
	} else if (shield < 6) {
		r = 162 + (s32)((6 - shield) * 8);
		g = 54 + (s32)((6 - shield) * 50);
	} else {
		r = 162;
		g = 54;
	}
	if (red) {
		*red = r;
	}
	if (green) {
		*green = g;
	}
	if (blue) {
		*blue = 0;
	}
}

} // extern "C"
