/*
 * Crosshair threat tracking: with a threat-detecting gun the current player
 * keeps up to four dangerous props (autoguns, mines, armed grenades and the
 * like) in its tracked slots, each with the screen box the crosshair code
 * draws around it. Every frame the held slots are refreshed from the
 * on-screen list first, so a threat that left the screen frees its slot
 * before new candidates are placed.
 */
#include "game/chr.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "lv_render_local.h"

namespace {

constexpr s32 kSlots = 4;

struct ThreatScan {
	coord pos;
	s32 active[kSlots];
	f32 dist[kSlots];
};

/* The model a slot's box is measured on: objects, doors and weapons by their
 * object, characters and other players by their character. */
struct model *s_modelOf(prop *p)
{
	switch (p->type) {
	case PROPTYPE_OBJ:
	case PROPTYPE_DOOR:
	case PROPTYPE_WEAPON:
		return p->obj ? p->obj->model : nullptr;
	case PROPTYPE_CHR:
		return p->chr ? p->chr->model : nullptr;
	case PROPTYPE_PLAYER:
		if (g_Vars.currentplayer && p == g_Vars.currentplayer->prop) {
			return nullptr;
		}
		return p->chr ? p->chr->model : nullptr;
	default:
		return nullptr;
	}
}

/* The model's screen box widened by 2 on each side; false when the model is
 * not on screen. */
bool s_box(struct model *model, trackedprop *t)
{
	f32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	if (!model || !modelGetScreenCoords || !modelGetScreenCoords(model, &x2, &x1, &y2, &y1)) {
		return false;
	}
	t->x1 = (s16)(s32)(x1 - 2.0f);
	t->y1 = (s16)(s32)(y1 - 2.0f);
	t->x2 = (s16)(s32)(x2 + 2.0f);
	t->y2 = (s16)(s32)(y2 + 2.0f);
	return true;
}

f32 s_distSq(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return dx * dx + dy * dy + dz * dz;
}

void s_clearSlot(trackedprop *t)
{
	t->prop = nullptr;
	t->x1 = -1;
	t->x2 = -2;
}

/* A prop, its children and, below the top level, its following siblings. */
template <typename Visit> void s_visitTree(prop *p, bool inchild, ThreatScan &scan, Visit visit)
{
	while (p) {
		visit(p, inchild, scan);
		if (p->child) {
			s_visitTree(p->child, true, scan, visit);
		}
		if (!inchild) {
			break;
		}
		p = p->next;
	}
}

template <typename Visit> void s_walkOnScreen(ThreatScan &scan, Visit visit)
{
	if (!g_Vars.onscreenprops || !g_Vars.endonscreenprops) {
		return;
	}
	for (prop **it = g_Vars.endonscreenprops - 1; it >= g_Vars.onscreenprops; it--) {
		if (*it) {
			s_visitTree(*it, false, scan, visit);
		}
	}
}

bool s_isThreat(prop *p)
{
	defaultobj *obj = p->obj;
	if (!obj) {
		return false;
	}
	if (obj->type == OBJTYPE_AUTOGUN && !(obj->flags2 & (0x80000000u | 0x20000000u))) {
		return true;
	}
	if (obj->modelnum == 200) {
		return true;
	}
	if (obj->type == OBJTYPE_WEAPON) {
		const gset &g = ((weaponobj *)obj)->gunsettings;
		if ((g.weaponnum == 15 && g.weaponfunc == 1) || (g.weaponnum >= 30 && g.weaponnum <= 34)) {
			return true;
		}
	}
	return obj->modelnum == 332 && frIsTargetOneHitExplodable(p);
}

} // namespace

extern "C" {

/* Refresh pass: a held slot whose prop is on screen takes its new box and
 * distance and stays active. */
void func0f168f24(prop *p, bool inchild, coord *playerpos, s32 *activeslots, f32 *distances)
{
	(void)inchild;
	player *pl = g_Vars.currentplayer;
	for (s32 i = 0; i < kSlots; i++) {
		trackedprop *t = &pl->trackedprops[i];
		if (t->prop != p || !(p->flags & PROPFLAG_ONSCREEN)) {
			continue;
		}
		trackedprop box = *t;
		if (s_box(s_modelOf(p), &box)) {
			*t = box;
			activeslots[i] = 1;
			distances[i] = s_distSq(p->pos, *playerpos);
		}
	}
}

/* Search pass: a new threat takes the highest free slot, or displaces the
 * farthest held one when it is nearer. */
void lvFindThreatsForProp(prop *p, bool inchild, coord *playerpos, s32 *activeslots, f32 *distances)
{
	player *pl = g_Vars.currentplayer;
	if (!inchild && p->z < 0.0f) {
		return;
	}
	if ((p->type != PROPTYPE_OBJ && p->type != PROPTYPE_WEAPON) || !(p->flags & PROPFLAG_ONSCREEN) || !s_isThreat(p)) {
		return;
	}
	for (s32 i = 0; i < kSlots; i++) {
		if (pl->trackedprops[i].prop == p) {
			return;
		}
	}
	trackedprop box = {};
	if (!s_box(p->obj->model, &box)) {
		return;
	}
	const f32 dist = s_distSq(p->pos, *playerpos);
	s32 slot = -1;
	for (s32 i = kSlots - 1; i >= 0; i--) {
		if (!activeslots[i]) {
			slot = i;
			break;
		}
	}
	if (slot < 0) {
		s32 far = 0;
		for (s32 i = 1; i < kSlots; i++) {
			if (distances[i] > distances[far]) {
				far = i;
			}
		}
		if (!(dist < distances[far])) {
			return;
		}
		slot = far;
	}
	box.prop = p;
	pl->trackedprops[slot] = box;
	pl->targetset[slot] = 0;
	activeslots[slot] = 1;
	distances[slot] = dist;
}

void lvFindThreats(void)
{
	player *pl = g_Vars.currentplayer;
	if (!pl) {
		return;
	}
	ThreatScan scan = {};
	scan.pos = pl->cam_pos;

	s_walkOnScreen(scan, [](prop *p, bool inchild, ThreatScan &s) {
		func0f168f24(p, inchild, &s.pos, s.active, s.dist);
	});
	for (s32 i = 0; i < kSlots; i++) {
		if (!scan.active[i]) {
			s_clearSlot(&pl->trackedprops[i]);
		}
	}
	s_walkOnScreen(scan, [](prop *p, bool inchild, ThreatScan &s) {
		lvFindThreatsForProp(p, inchild, &s.pos, s.active, s.dist);
	});
}

/* 1 keeps the entry with a fresh box, 0 drops it. A dead character's slot
 * stays a short while (its timer runs from 129 to 174) so the box does not
 * vanish the moment it falls; the aim entry (index -1) drops it at once. */
s32 lvUpdateTrackedProp(trackedprop *trackedprop, s32 index)
{
	prop *p = trackedprop->prop;
	if (!p || !p->obj) {
		return 1;
	}
	switch (p->type) {
	case PROPTYPE_OBJ:
	case PROPTYPE_WEAPON:
		if (!(p->flags & PROPFLAG_ONSCREEN)) {
			return 0;
		}
		return s_box(p->obj->model, trackedprop) ? 1 : 0;
	case PROPTYPE_CHR:
	case PROPTYPE_PLAYER: {
		player *pl = g_Vars.currentplayer;
		if (p->type == PROPTYPE_PLAYER && pl && p == pl->prop) {
			return 0;
		}
		chrdata *chr = p->chr;
		if (chrIsDead(chr)) {
			if (index < 0) {
				trackedprop->prop = nullptr;
				return 0;
			}
			if (pl && index < kSlots) {
				if (pl->targetset[index] < 129) {
					pl->targetset[index] = 129;
				}
				if (pl->targetset[index] > 174) {
					trackedprop->prop = nullptr;
					return 0;
				}
			}
		}
		if (!(p->flags & PROPFLAG_ONSCREEN) || (chr->hidden & 0x800)) {
			return 0;
		}
		return s_box(chr->model, trackedprop) ? 1 : 0;
	}
	default:
		return 0;
	}
}

}
