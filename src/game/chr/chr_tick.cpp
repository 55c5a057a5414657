/*
 * The per-frame operation of a character prop in the player-side prop
 * pass. chrTick is called once per player view; the first call of a frame
 * (the prop's full-tick-due bit, 0x8) runs the AI and action step, the
 * drug, cloak and poison effects and the removal; every call decides
 * whether the character is drawn in that view, advances its animation
 * (with root motion or frames only, by the table in the drawing decision),
 * builds its model matrices and positions what it carries.
 *
 * Prop flag bits: 0x2 drawn in the view being ticked, 0x40 drawn in some
 * view this frame, 0x80 drawn in some view the previous frame, 0x8 full
 * tick due. Outside normal multiplayer at most 10 corpses and 30
 * characters in all are drawn per pass; corpses past ten are reaped.
 *
 * Also here: the door-frame occlusion test of a body part for the
 * renderer, and the matrix numbering across a prop and what it carries
 * (a walk visiting a prop, then its children, then its next siblings).
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] chrTick
 *   [SECTION] door-frame occlusion
 *   [SECTION] matrix numbering
 */
#include <math.h>
#include <string.h>

#include "chr_local.h"
#include "chraction_local.h"
#include "chr_render_local.h"
#include "crash.h"
#include "game/body.h"
#include "game/camera.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "system.h"

chrdata *g_CurModelChr;
s32 var8009cdac;
s32 var8009cdb0;

namespace {

constexpr s32 TICKMODE_CUTSCENE = 6;
constexpr s32 CHEAT_SMALLCHARACTERS_DISTANCE = 7;
constexpr s32 MAX_DEAD_DRAWN = 10;
constexpr s32 MAX_DRAWN = 30;
constexpr s32 HEAD_HATFITTED = 42;

s32 s_slotIndex(chrdata *chr)
{
	if (g_ChrSlots && chr >= g_ChrSlots && chr < g_ChrSlots + g_NumChrSlots) {
		return (s32)(chr - g_ChrSlots);
	}
	return -1;
}

bool s_countsDead(chrdata *chr)
{
	return chr->actiontype == ACT_DEAD
			|| (chr->actiontype == ACT_DRUGGEDKO && !(chr->chrflags & CHRC_KOCOUNTSALIVE));
}

/* Frames of a cut animation that were removed cannot be shown. */
bool s_animFrameMissing(anim *a)
{
	if (!a || a->animnum <= 0 || !g_Anims || a->animnum >= g_NumAnimations || !(g_Anims[a->animnum].flags & 0x04)) {
		return false;
	}
	return animGetRemappedFrame(a->animnum, a->framea) < 0
			|| (a->frac != 0 && animGetRemappedFrame(a->animnum, a->frameb) < 0);
}

void s_drugSway(chrdata *chr)
{
	if (playerAnyCutsceneInProgress()) {
		chr->drugheadcount = 0;
		chr->drugheadsway = 0;
	} else if (chr->blurdrugamount > 1000 && chr->actiontype != ACT_DRUGGEDKO) {
		chr->drugheadcount = (u8)(chr->drugheadcount + g_Vars.lvupdate240 / 2);
		chr->drugheadsway = cosf((f32)chr->drugheadcount / 255.0f * CHR_TURN) * 20;
	} else if (chr->drugheadsway != 0) {
		chr->drugheadcount = 0;
		const f32 step = (f32)g_Vars.lvupdate240 * 0.04375f;
		if (chr->drugheadsway > 0) {
			chr->drugheadsway = chr->drugheadsway > step ? chr->drugheadsway - step : 0;
		} else {
			chr->drugheadsway = chr->drugheadsway < -step ? chr->drugheadsway + step : 0;
		}
	}
}

model *s_propModel(prop *p)
{
	if ((p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) && p->chr) {
		return p->chr->model;
	}
	return p->type != PROPTYPE_CHR && p->type != PROPTYPE_PLAYER && p->obj ? p->obj->model : nullptr;
}

s32 s_numMatrices(model *m)
{
	return m && m->definition && m->definition->nummatrices > 0 ? m->definition->nummatrices : 0;
}

/* A head's part 1 (what a hat of type 2 covers) is shown unless such a hat is worn. */
void s_showHeadPart1(chrdata *chr, s32 hattype)
{
	modelrwdata_headspot *head = chrHeadSpot(chr);
	if (u32 *visible = head ? chrPartSwitch(chr->model, head->headmodeldef, 1) : nullptr) {
		*visible = hattype == 2 ? 0 : 1;
	}
}

/* The hat sits on the fitted head through the hat-position table, read only at an index inside it. */
void s_correctHat(chrdata *chr)
{
	prop *hat = chr->weapons_held[2];
	const s32 hattype = hat ? hatGetType(hat) : -1;
	s_showHeadPart1(chr, hattype);
	if (!hat || chr->headnum != HEAD_HATFITTED || !hat->obj || !hat->obj->model || !hat->obj->model->matrices
			|| !g_HatPositions) {
		return;
	}
	const s32 index = chr->headnum * 6 + hattype;
	if (index < 0 || index >= g_NumHatPositions) {
		return;
	}
	const f32 *e = g_HatPositions[index];
	Mtxf corr;
	mtx4LoadIdentity(&corr);
	corr.m[3][0] = e[0] * 21.3f;
	corr.m[3][1] = e[1] * 21.3f;
	corr.m[3][2] = e[2] * 21.3f;
	corr.m[0][0] = e[3];
	corr.m[1][1] = e[4];
	corr.m[2][2] = e[5];
	Mtxf out;
	mtx4MultMtx4(&hat->obj->model->matrices[0], &corr, &out);
	hat->obj->model->matrices[0] = out;
}

void s_drawMatrices(chrdata *chr, prop *p, s32 fulltick)
{
	model *m = chr->model;
	player *owner = chrPlayerOfProp(p);

	p->flags |= 0x42;
	chr->chrflags |= CHRC_DRAWN;
	if (g_Vars.antiplayernum >= 0 && g_Vars.currentplayer && g_Vars.currentplayer == g_Vars.varek) {
		chr->hidden |= CHRH_SEENBYVAREK;
	}

	const f32 oldscale = g_ModelDistanceScale;
	if (cheatIsActive(CHEAT_SMALLCHARACTERS_DISTANCE)) {
		modelSetDistanceScale(0.3125f);
	}
	g_ModelJointPositionedFunc = chrHandleJointPositioned;
	g_CurModelChr = chr;

	Mtxf worldtoscreen;
	Mtxf *cam = camGetWorldToScreenMtxf();
	if (cam) {
		worldtoscreen = *cam;
	} else {
		mtx4LoadIdentity(&worldtoscreen);
	}

	Mtxf base = worldtoscreen;
	const f32 theta = chrGetInverseTheta(chr);
	bool offset = false;
	coord shift = {};
	if (chr->race == RACE_DRZUDEDO && g_Vars.tickmode != TICKMODE_CUTSCENE) {
		shift = {{{sinf(theta) * 19, 0, cosf(theta) * 19}}};
		offset = true;
	} else if (owner && owner->varekmovemode == 3) {
		const f32 w = bmoveGetHoverbikeLean(owner);
		shift = {{{cosf(theta) * w * 1000, fabsf(w) * 200 + 25, -sinf(theta) * w * 1000}}};
		offset = true;
	}
	if (offset) {
		Mtxf translation;
		mtx4LoadTranslation(&shift, &translation);
		mtx4MultMtx4(&worldtoscreen, &translation, &base);
	}

	modelrenderdata renderdata = {};
	renderdata.zbufferenabled = 1;
	renderdata.flags = 3;
	renderdata.unk00 = &base;
	const s32 nummatrices = s_numMatrices(m);
	renderdata.unk10 = (Mtxf *)gfxAllocate((u32)(nummatrices > 0 ? nummatrices : 1) * 64);

	if (fulltick && chr->flinchcnt >= 0) {
		chr->flinchcnt = (s8)(chr->flinchcnt + g_Vars.lvupdate60);
		if (chr->flinchcnt > 29) {
			chr->flinchcnt = -1;
		}
	}

	if (renderdata.unk10) {
		modelSetMatricesWithAnim(&renderdata, m);
	}
	g_ModelJointPositionedFunc = nullptr;
	modelSetDistanceScale(oldscale);

	if (fulltick) {
		colourTween(chr->shadecol, chr->nextcol);
	}
	propSetScreenDistance(p, modelGetScreenDistance(m));

	for (prop *child = propGetFirstChild(p); child;) {
		prop *next = propGetNextSibling(child);
		chr0f022214(chr, child, fulltick);
		child = next;
	}

	s_correctHat(chr);
}

} // namespace

extern "C" {

// [SECTION] chrTick

s32 chrTick(prop *prop)
{
	chrdata *chr = prop->chr;
	// A pointer outside the slot table is reported like a missing character, never read.
	const bool known = chr && chrPtrIsValid(chr);
	if (!known || chr->chrnum < 0 || !chr->model) {
		sysLogPrintf(LOG_WARNING,
				"CHR.STALE.MISS: chrTick on stale chr prop=%p chr=%p chrnum=%d model=%p -- requesting free",
				(void *)prop, (void *)chr, known ? chr->chrnum : -2, known ? (void *)chr->model : nullptr);
		return 1;
	}

	const s32 fulltick = (prop->flags & 0x08) != 0;
	if (fulltick) {
		prop->flags &= ~0x08;

		if (chr->goposhitcount && !(chr->hidden & 0x10)) {
			chr->goposhitcount--;
		}
		s_drugSway(chr);
		chrUpdateCloak(chr);
		chrTickPoisoned(chr);

		if (!(chr->chrflags & CHRC_HIDDEN) || (chr->chrflags & CHRC_ALWAYSTICK)) {
			g_ChrLastTickedIndex = s_slotIndex(chr);
			// Once per ticked character: the values are kept raw and formatted only when the ring is read.
			crashBreadcrumbPushValues("CHR.TICK slot=%d chrnum=%d action=%d race=%d model=%p", g_ChrLastTickedIndex,
					chr->chrnum, chr->actiontype, chr->race, (s64)(uintptr_t)chr->model);
			chraTick(chr);
			g_ChrLastTickedIndex = -1;
			if (!chr->model) {
				return 1;
			}
		}

		if (chr->hidden & CHRH_REMOVE) {
			if (chr->hidden & CHRH_DROPITEMS) {
				objDropRecursively(prop, 1);
			}
			chrRemove(prop, 1);
			return 1;
		}
	}

	model *m = chr->model;
	anim *a = m->anim;
	player *cur = g_Vars.currentplayer;
	player *owner = chrPlayerOfProp(prop);
	const bool ownbody = cur && owner == cur;
	auto advance = [&](s32 rootmotion) { chr0f0220ec(chr, g_Vars.lvupdate240, rootmotion); };
	auto onscreen = [&]() { return func0f08e8ac(prop, &prop->pos, modelGetEffectiveScale(m), 1) != 0; };
	const s8 action = chr->actiontype;
	bool draw;

	if (!a) {
		draw = !(chr->chrflags & CHRC_HIDDEN) && onscreen();
	} else if (chr->race == RACE_EYESPY) {
		struct eyespy *eyespy = chrToEyespy(chr);
		draw = false;
		if (eyespy && eyespyIsDeployed(eyespy)) {
			draw = !(cur && cur->eyespy == eyespy && eyespyIsActive(eyespy)) && onscreen();
		}
		if (fulltick) {
			advance(1);
		}
	} else if (chr->chrflags & CHRC_HIDDEN) {
		draw = false;
	} else if ((chr->chrflags & CHRC_FORCEVISIBLE) || (ownbody && cur->cameramode == 1 && cur->visionmode != 2)) {
		if (fulltick) {
			a->average = 0;
			advance(action == ACT_ANIM && !chr->act_anim.movewheninvis && chr->act_anim.lockpos ? 0 : 1);
		}
		draw = posIsInDrawDistance(&prop->pos) != 0;
	} else if ((action == ACT_PATROL && chr->act_patrol.waydata.mode == 6)
			|| (action == ACT_GOPOS && chr->act_gopos.waydata.mode == 6)) {
		draw = onscreen();
		if (draw) {
			a->average = 0;
			modelGetRootPosition(m, &chr->prevpos);
			modelUpdateInfo(m);
		}
	} else if (action == ACT_PATROL || action == ACT_GOPOS) {
		if (fulltick) {
			advance(1);
		}
		draw = onscreen();
		if (draw) {
			waydata *wd = action == ACT_PATROL ? &chr->act_patrol.waydata : &chr->act_gopos.waydata;
			wd->lastvisible60 = g_Vars.lvframe60;
			a->average = 0;
		} else if (prop->flags <= 0x3f) {
			a->average = 1;
		}
	} else if (action == ACT_ANIM && !chr->act_anim.movewheninvis) {
		draw = onscreen();
		if (fulltick) {
			a->average = 0;
			advance(draw && !chr->act_anim.lockpos ? 1 : 0);
		}
	} else if (action == ACT_STAND) {
		a->average = 0;
		if (chr->chrflags & CHRC_SNAPGROUND) {
			advance(1);
			draw = onscreen();
		} else {
			draw = onscreen();
			auto drawnRule = [&](s32 drawnmode) {
				if (draw) {
					advance(drawnmode);
				} else if (modelIsAnimMerging(m)) {
					advance(0);
				}
			};
			if (!g_Vars.mplayerisrunning) {
				drawnRule(chr->act_stand.playwalkanim == 1 ? 0 : 1);
			} else if (fulltick) {
				if (g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0) {
					advance(1);
				} else {
					drawnRule(1);
				}
			}
		}
	} else if (action == ACT_DEAD) {
		draw = onscreen();
	} else if (owner && (g_Vars.mplayerisrunning || owner->cameramode == 2
			|| (owner->cameramode == 1 && owner->visionmode == 2))) {
		a->average = 0;
		advance(1);
		draw = onscreen();
	} else {
		if (fulltick) {
			a->average = 0;
			advance(1);
		}
		draw = onscreen();
	}

	if (draw && s_animFrameMissing(m->anim)) {
		draw = false;
	}

	// The model may have been reached by the movement callback; read it again.
	m = chr->model;
	if (!m) {
		return 1;
	}

	if (fulltick) {
		if (!(chr->actiontype == ACT_STAND && m->anim && !modelIsAnimMerging(m) && !owner)) {
			chr->hidden2 |= CHRH2_ANIMATED;
		}
		chrUpdateAimProperties(chr);
	}

	if (prop->pos.y < -65536) {
		draw = false;
	}

	if (draw && !g_Vars.normmplayerisrunning) {
		if (s_countsDead(chr)) {
			var8009cdac++;
			if (var8009cdac > MAX_DEAD_DRAWN) {
				chrDropItemsForOwnerReap(chr);
				chr->hidden |= CHRH_REMOVE;
				draw = false;
			}
		} else {
			var8009cdb0++;
		}
		if (draw && var8009cdac + var8009cdb0 > MAX_DRAWN) {
			draw = false;
		}
	}

	if (draw) {
		s_drawMatrices(chr, prop, fulltick);
	} else {
		prop->flags &= ~0x02;
		if (g_Vars.antiplayernum >= 0 && cur && cur == g_Vars.varek) {
			chr->hidden &= ~CHRH_SEENBYVAREK;
		}
		for (struct prop *child = propGetFirstChild(prop); child;) {
			struct prop *next = propGetNextSibling(child);
			func0f0706f8(child, fulltick);
			child = next;
		}
		memcpy(chr->shadecol, chr->nextcol, sizeof(chr->shadecol));
	}

	if (fulltick && !(chr->chrflags & CHRC_HIDDEN)) {
		if (chr->hidden & CHRH_DROPITEMS) {
			objDropRecursively(prop, 0);
			chr->hidden &= ~CHRH_DROPITEMS;
		}
		func0f041a74(chr);
	}

	if (chr->surface_blend_frames > 0) {
		chr->surface_blend_frames--;
		if (chr->surface_blend_frames == 0) {
			chr->surface_loco_flags &= ~0x4;
		}
	}
	chrSurfaceLocoTick(chr);
	return 0;
}

// [SECTION] door-frame occlusion

s32 chr0f024b18(struct model *model, struct modelnode *node)
{
	struct model *outer = model;
	while (outer->attachedtomodel) {
		outer = outer->attachedtomodel;
	}
	if (!chrPtrIsValid(outer->chr)) {
		return 1;
	}

	modelnode *bboxnode = node;
	while (bboxnode && (bboxnode->type & 0xff) != MODELNODETYPE_BBOX) {
		bboxnode = bboxnode->parent;
	}
	if (!bboxnode || !bboxnode->rodata) {
		return 1;
	}
	Mtxf *mtx = modelFindNodeMtx(model, node, 0);
	return doorsOccludeBox && doorsOccludeBox(&bboxnode->rodata->bbox, mtx) ? 0 : 1;
}

// [SECTION] matrix numbering

static s32 s_walkToTarget(prop *start, prop *target, struct modelnode *node, s32 *total, bool root)
{
	for (prop *p = start; p; p = propGetNextSibling(p)) {
		if (p == target) {
			*total += modelFindNodeMtxIndex(node, 0);
			return 1;
		}
		*total += s_numMatrices(s_propModel(p));
		prop *child = propGetFirstChild(p);
		if (child && s_walkToTarget(child, target, node, total, false)) {
			return 1;
		}
		if (root) {
			// The root of a tree: its siblings belong to the world, not to it.
			break;
		}
	}
	return 0;
}

s32 chr0f028d50(prop *start, prop *target, struct modelnode *node, struct model *model, s32 *total)
{
	(void)model;
	return s_walkToTarget(start, target, node, total, false);
}

s32 chr0f028e18(prop *prop, struct modelnode *node, struct model *model, struct prop *rootprop)
{
	(void)model;
	s32 total = 0;
	return s_walkToTarget(rootprop, prop, node, &total, true) ? total : -1;
}

static s32 s_findByIndex(prop *start, s32 *index, bool root, prop **propptr, modelnode **nodeptr, model **modelptr)
{
	for (prop *p = start; p; p = propGetNextSibling(p)) {
		model *m = s_propModel(p);
		const s32 n = s_numMatrices(m);
		if (*index < n) {
			*propptr = p;
			*nodeptr = modelFindNodeByMtxIndex(m, *index);
			*modelptr = m;
			return 1;
		}
		*index -= n;
		prop *child = propGetFirstChild(p);
		if (child && s_findByIndex(child, index, false, propptr, nodeptr, modelptr)) {
			return 1;
		}
		if (root) {
			break;
		}
	}
	return 0;
}

s32 chr0f028e6c(s32 index, prop *prop, struct prop **propptr, struct modelnode **nodeptr, struct model **modelptr)
{
	s32 remaining = index;
	return s_findByIndex(prop, &remaining, true, propptr, nodeptr, modelptr);
}

} // extern "C"
