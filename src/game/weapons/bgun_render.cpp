/*
 * The first-person guns in the frame's display list, after the placement
 * has filled each hand's matrices and visible flag: their own z buffer,
 * projection and perspective normalisation (so they never clip into the
 * world), then per shown hand its tracer beam, the gun's screen, a held
 * rocket, the gun and the hand model in the hand's colours, and last the
 * casings. X-ray vision draws no gun at all.
 *
 * Index:
 *   [SECTION] colours
 *   [SECTION] render
 */
#include "game/bgun_render.h"

#include <string.h>

#include "game/bgun.h"
#include "game/bgun_place.h"
#include "game/camera.h"
#include "game/bgsvc.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/gunfx.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/zbuf.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "modasset_compiler.h"
#include "game/setup.h"
#include "gbi.h"
#include "system.h"

namespace {

constexpr u32 WF_LIGHTS = 0x8000;
constexpr u32 WF_MIRROR_LEFT = 0x20;
constexpr u32 DEVICE_NIGHTVISION = 0x01;
constexpr u32 DEVICE_IRSCANNER = 0x08;

/* The weapons' built-in light pair: ambient then one directional light. */
struct lightpair {
	// The order of the fields matters: the light command in bgunRender is given the address of
	// light and runs on into dir, so dir must stay directly behind it.
	u8 ambient[8];
	u8 light[8];
	s8 dir[8];
};
alignas(8) const lightpair k_GunLights = {
	{0x96, 0x96, 0x96, 0, 0x96, 0x96, 0x96, 0},
	{0xff, 0xff, 0xff, 0, 0xff, 0xff, 0xff, 0},
	{-78, 77, 46, 0, 0, 0, 0, 0},
};

// One screen state serves both hands and every player, since tvscreenRender is handed this same
// object for each gun with a screen part.
tvscreen s_GunScreen;

player *s_player()
{
	return g_Vars.currentplayer;
}

// Writes one command in place and returns the next free slot. A caller must keep the result, or
// its next command overwrites this one.
Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

// Counts the filled player slots rather than reading a mode, so it is false for no players as well
// as for two or more.
bool s_solo()
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n == 1;
}

// Sets the viewport, then a scissor rectangle in quarter pixels: left 10 and width 300 give edges
// of 40 and 1240. Negative values become 0 first, because as unsigned numbers their high bits
// would spill into the neighbouring fields of the command word.
Gfx *s_viewport(Gfx *gdl, player *p)
{
	gdl = vi0000b1d0(gdl);
	const uintptr_t l = (uintptr_t)(p->viewleft > 0 ? p->viewleft : 0), t = (uintptr_t)(p->viewtop > 0 ? p->viewtop : 0);
	const uintptr_t r = l + (uintptr_t)(p->viewwidth > 0 ? p->viewwidth : 0);
	const uintptr_t b = t + (uintptr_t)(p->viewheight > 0 ? p->viewheight : 0);
	return s_emit(gdl, 0xED000000u | (l * 4) << 12 | (t * 4), (r * 4) << 12 | (b * 4));
}

/* Scrolls the texture of part 65's vertices; a wrap moves every vertex back together. */
void s_scrollPart65(modeldef *def)
{
	modelnode *node = modelGetPart(def, 65);
	if (!node || (node->type & 0xff) != MODELNODETYPE_GUNDL || !node->rodata) {
		return;
	}
	Vtx *v = node->rodata->gundl.vertices;
	const s32 n = node->rodata->gundl.numvertices;
	for (s32 i = 0; v && i < n; i++) {
		// With lvupdate240 at 4 a vertex moves by 100. The wrap comes well before the s16 minimum:
		// -24600 becomes -16408, and as its neighbours get the same 0x2000 the differences between
		// vertices survive.
		v[i].t -= (s16)(25 * g_Vars.lvupdate240);
		if (v[i].t < -0x6000) {
			for (s32 j = 0; j < n; j++) {
				v[j].t += 0x2000;
			}
		}
	}
}

/* The first five frames of a stage, then one frame in 60, never twice for one frame. */
void s_diagEnter(player *p)
{
	// Starts at -1 so that frame 0 can still be logged.
	static s32 s_lastFrame = -1;
	if (g_Vars.currentplayernum != 0 || (g_Vars.lvframe60 > 4 && g_Vars.lvframenum % 60 != 47)
			|| g_Vars.lvframenum == s_lastFrame) {
		return;
	}
	s_lastFrame = g_Vars.lvframenum;
	const gunctrl *gc = &p->gunctrl;
	const hand *r = &p->hands[0], *l = &p->hands[1];
	sysLogPrintf(LOG_NOTE,
		"LOG.WPN.DIAG: bgunRender enter player=0 frame=%d lvframe60=%d visionmode=%d R(wpn=%d visible=%d inuse=%d "
		"state=%d sm=%d) L(wpn=%d visible=%d inuse=%d state=%d sm=%d) gunctrl_wpn=%d switchto=%d passive=%d "
		"gunmodeldef=%p handmodeldef=%p R_handmodel_def=%p R_gunmodel_def=%p masterload=%d gunmemowner=%d",
		g_Vars.lvframenum, g_Vars.lvframe60, p->visionmode, r->gset.weaponnum, r->visible, r->inuse, r->state,
		r->stateminor, l->gset.weaponnum, l->visible, l->inuse, l->state, l->stateminor, gc->weaponnum,
		gc->switchtoweaponnum, gc->passivemode, (void *)gc->gunmodeldef, (void *)gc->handmodeldef,
		(void *)r->handmodel.definition, (void *)r->gunmodel.definition, gc->masterloadstate, gc->gunmemowner);
}

} // namespace

extern "C" {

// [SECTION] colours

void bgunRenderColours(s32 handnum, bgunrendercolours *out)
{
	player *p = s_player();
	const hand *h = &p->hands[handnum];
	const u8 *shade = p->gunshadecol;
	u32 gun = (u32)shade[0] << 24 | (u32)shade[1] << 16 | (u32)shade[2] << 8 | shade[3];
	u32 handcol = gun;
	const u32 active = p->devicesactive & ~p->devicesinhibit;
	// The lens tint needs an active, uninhibited device and a living player who is neither in a
	// cutscene nor looking through an active eyespy.
	const bool tint = !p->isdead && !playerCurrentInCutscene() && !(p->eyespy && p->eyespy->active) &&
		(active & (DEVICE_NIGHTVISION | DEVICE_IRSCANNER));
	if (!tint) {
		if (h->gset.weaponnum == WEAPON_VERAVO) {
			// The weight follows matmot1 and is truncated to an integer: 0.5 gives 25, 1.0 gives
			// 50.
			gun = colourBlend(0xff00007f, gun, (u32)(50.0f * h->matmot1));
		}
	} else {
		// Under a lens the gun turns grey at its brightest channel, so a shade of 10, 40, 20
		// becomes 40, 40, 40 with the fourth byte kept.
		u8 m = shade[0] > shade[1] ? shade[0] : shade[1];
		m = m > shade[2] ? m : shade[2];
		gun = (u32)m << 24 | (u32)m << 16 | (u32)m << 8 | shade[3];
		// Night vision wins when both devices are active.
		handcol = active & DEVICE_NIGHTVISION
			? (u32)var8009caef << 24 | (u32)var8009caef << 16 | (u32)var8009caef << 8 | var8009caf0
			: 0xff000080u;
		if (h->gset.weaponnum == WEAPON_UNARMED) {
			gun = handcol;
		}
	}
	out->gun = gun;
	out->hand = handcol;
	out->mode = 4;
	out->envcolour = gun;
	out->fogcolour = 0;
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	const s32 alpha = chr ? chrGetCloakAlpha(chr) : 255;
	// When cloaked the fields change roles: envcolour carries the opacity and fogcolour the gun
	// colour. The hand's opacity is squeezed into 65 to 254 (0 gives 65, 254 gives 189 + 65), so
	// the hands never vanish entirely. Without a chr the alpha is 255 and this is skipped.
	if (alpha <= 254) {
		out->hand = (u32)(s32)((f32)alpha * 0.74509805f) + 65;
		out->mode = 5;
		out->fogcolour = gun;
		out->envcolour = (u32)alpha;
	}
}

// [SECTION] render

void bgunRender(Gfx **gdlptr)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	s_diagEnter(p);
	// The display list pointer is left as it was. Fired rockets must still be forgotten here,
	// because the drawing loop that normally does it is not reached.
	if (p->visionmode == 1) {
		for (hand &h : p->hands) {
			if (h.firedrocket) {
				h.rocket = nullptr;
			}
		}
		return;
	}
	Gfx *gdl = *gdlptr;
	gdl = viPrepareZbuf(gdl);
	gdl = s_viewport(gdl, p);
	gdl = vi0000aca4(gdl, 1.5f, 1000.0f);
	if (p->teleportstate) {
		gdl = vi0000b0e8(gdl, 60.0f, player0f0bd358());
	}
	if (s_solo()) {
		bgunCullLasersightsBeforeRender();
		gdl = lasersightRenderBeam(gdl);
	}

	for (s32 handnum = 0; handnum < 2; handnum++) {
		hand *h = &p->hands[handnum];
		modeldef *def = gc->gunmodeldef;
		// Both hands share one gun definition but have their own model instance, and a hand whose
		// instance has no matrices cannot be drawn.
		if (!h->visible || !def || !h->gunmodel.matrices) {
			continue;
		}
		const s32 weaponnum = h->gset.weaponnum;
		gdl = beamRender(gdl, &h->beam, 0, 0);
		if (weaponHasFlag(weaponnum, WF_LIGHTS)) {
			gdl = s_emit(gdl, 0xBC000002, 0x80000040);
			gdl = s_emit(gdl, 0x03860010, (uintptr_t)&k_GunLights.light);
			gdl = s_emit(gdl, 0x03880010, (uintptr_t)&k_GunLights.ambient);
			LookAt *la = camGetLookAt();
			if (la) {
				gdl = s_emit(gdl, 0x03840010, (uintptr_t)la);
				gdl = s_emit(gdl, 0x03820010, (uintptr_t)la + 16);
			}
		}
		// This perspective scale holds for one hand's drawing; the end of the loop body puts the
		// view's own scale back. The skip above comes before it, so a hidden hand leaves nothing
		// to restore.
		gdl = s_emit(gdl, 0xBC00000E, mtx00016dcc(0.0f, 300.0f));

		modelnode *screen = modelGetPart(def, 16);
		if (screen) {
			modelnode *on = modelGetPart(def, 17);
			s32 *rw = on ? (s32 *)modelGetNodeRwData(&h->gunmodel, on) : nullptr;
			if (rw) {
				*rw = 1;
			}
			gdl = tvscreenRender(&h->gunmodel, screen, &s_GunScreen, gdl, 0, 1);
		}

		bgunrendercolours col;
		bgunRenderColours(handnum, &col);
		modelrenderdata rd = {};
		// Z buffering is off just for a generated definition that has no skeleton.
		rd.zbufferenabled = !def->skel && modAssetCompilerModeldefIsGenerated(def) ? 0 : 1;
		rd.flags = 3;
		rd.gdl = gdl;
		rd.unk30 = col.mode;
		rd.envcolour = col.envcolour;
		rd.fogcolour = col.fogcolour;
		mtx00016760();

		// A rocket created by this frame's placement gets its matrices from the next one: nothing to draw yet.
		model *rocket = h->rocket ? h->rocket->base.model : nullptr;
		if (rocket && rocket->definition && rocket->matrices) {
			modelRender(&rd, rocket);
			// The matrices are converted in place, so this has to follow the rendering that reads
			// them as floats. The same order holds for the gun's matrices below.
			mtxF2LBulk(rocket->matrices, rocket->definition->nummatrices);
			// The rocket has now been drawn in the hand for the last time. The hand drops its
			// pointer, but the object is not freed, as it is flying on its own.
			if (h->firedrocket) {
				h->rocket = nullptr;
			}
		}
		const bool cullboth = weaponHasFlag(weaponnum, WF_MIRROR_LEFT);
		if (cullboth) {
			// The culling bits are cleared so that cullmode alone decides which faces show,
			// opposite ones for the two hands. They are cleared again after the models so the
			// setting does not leak into later drawing.
			rd.gdl = s_emit(rd.gdl, 0xB6000000, 0x3000);
			rd.cullmode = handnum == 0 ? 3 : 2;
		}
		if (s_solo()) {
			s_scrollPart65(def);
		}
		modelRender(&rd, &h->gunmodel);
		if (gc->handmodeldef) {
			// The hand model uses the gun's matrix array, not one of its own, so the conversion of
			// that array must wait until both models are rendered. Its colour replaces the gun's
			// just for this call.
			h->handmodel.matrices = h->gunmodel.matrices;
			modelUpdateRelations(&h->handmodel);
			rd.envcolour = col.hand;
			modelRender(&rd, &h->handmodel);
			rd.envcolour = col.envcolour;
		}
		gdl = rd.gdl;
		if (cullboth) {
			gdl = s_emit(gdl, 0xB6000000, 0x3000);
		}
		mtxF2LBulk(h->gunmodel.matrices, def->nummatrices);
		mtx00016784();
		gdl = s_emit(gdl, 0xBC00000E, viGetPerspScale());
	}

	// Outside the loop, so casings are drawn even when neither hand is visible.
	casingsRender(&gdl);
	zbufSwap();
	gdl = zbufConfigureRdp(gdl);
	gdl = s_viewport(gdl, p);
	*gdlptr = gdl;
}

} // extern "C"
