/*
 * Drawing a character prop: whether it is drawn in this pass and with
 * which alpha and colour (fade-ins, distance fade, the eraser view, the
 * cloak and the vision devices), the model with its part switches, what it
 * carries, and in the translucent pass its ground shadow and shield.
 *
 * Also here: the frame's list of closed doors standing between a character
 * and the camera, which turns on the door-frame node filter. The
 * environment colour and the part switches are chr_parts.cpp's.
 *
 * Index:
 *   [SECTION] doors between character and camera
 *   [SECTION] door-frame occlusion of body parts
 *   [SECTION] chrRender
 */
#include <string.h>

#include "chr_render_local.h"
#include "game/bgrender.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/camera.h"
#include "game/cheats.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/env.h"
#include "game/eyespy.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "lib/mtx.h"
#include "lib/vars.h"

/* Libraries not every program links: the match's highlight rule, the boot's render audit, the bodies' blood. */
extern "C" s32 scenarioHighlightProp(struct prop *prop, s32 *colour) __attribute__((weak));
extern "C" s32 bootDebugPlaceBotNearPlayerIsAuditProp(const struct prop *prop) __attribute__((weak));
extern "C" void bootDebugPlaceBotNearPlayerTrace(const char *stage, struct prop *prop, u32 onceBit, s32 a, s32 b,
	s32 c, s32 d) __attribute__((weak));
extern "C" s32 playerCurrentInCutscene(void) __attribute__((weak));

s32 var80062964;

namespace {

constexpr s32 CHEAT_TINYMODE = 10;
constexpr s32 ACT_ZOZEVO_LEAP = 35;
constexpr u32 HIDDEN_FULLALPHA = 0x00800000;
constexpr u32 HIDDEN_NOSHADOW = 0x00002000;
constexpr u32 DEVICE_NIGHTVISION = 0x01;
constexpr u32 DEVICE_IRSCANNER = 0x08;

static_assert(sizeof(chrrenderdoor) * CHRRENDER_MAXDOORS <= CHRMGR_SCRATCH_BYTES, "the door list fits its block");

chrrenderdoor *s_doors(void)
{
	return (chrrenderdoor *)var80062960;
}

/* One "chrRender-..." line of the placed-bot render audit when it follows this prop. */
void s_audit(const char *stage, prop *prop, u32 bit, s32 a = 0, s32 b = 0)
{
	if (bootDebugPlaceBotNearPlayerIsAuditProp && bootDebugPlaceBotNearPlayerTrace
		&& bootDebugPlaceBotNearPlayerIsAuditProp(prop)) {
		bootDebugPlaceBotNearPlayerTrace(stage, prop, bit, a, b, 0, 0);
	}
}

bool s_deviceOn(const player *pl, u32 bit)
{
	return (pl->devicesactive & ~pl->devicesinhibit & bit) != 0;
}

/* The vision devices count for a living player outside cutscenes who is not steering a drone. */
bool s_visionApplies(const player *pl)
{
	if (!pl || pl->isdead) {
		return false;
	}
	if (playerCurrentInCutscene ? playerCurrentInCutscene() : g_Vars.tickmode == 6) {
		return false;
	}
	return !(pl->eyespy && pl->eyespy->active);
}

/* Door-space z of a world position. */
f32 s_doorDepth(const Mtxf *inverse, const coord *pos)
{
	return inverse->m[0][2] * pos->x + inverse->m[1][2] * pos->y + inverse->m[2][2] * pos->z + inverse->m[3][2];
}

void s_prepareDoor(chrrenderdoor *rec, prop *door)
{
	defaultobj *obj = door->obj;
	if (modelrodata_bbox *bbox = objFindBboxRodata(obj)) {
		rec->bbox = *bbox;
	} else {
		memset(&rec->bbox, 0, sizeof(rec->bbox));
	}
	Mtxf rot;
	mtx3ToMtx4(obj->realrot, &rot);
	mtx4SetTranslation(&door->pos, &rot);
	rec->unk02c = rot;
	mtx000172f0(&rec->unk02c, &rec->unk06c);
	player *pl = g_Vars.currentplayer;
	rec->unk12c = pl ? s_doorDepth(&rec->unk06c, &pl->cam_pos) : 0.0f;
	if (Mtxf *proj = camGetProjectionMtxF()) {
		mtx4MultMtx4(&rec->unk06c, proj, &rec->unk0ac);
	} else {
		rec->unk0ac = rec->unk06c;
	}
	rec->unk00c = 1;
}

bool s_isOccludingDoor(prop *p)
{
	if (!p || p->type != PROPTYPE_DOOR || !(p->flags & PROPFLAG_ONSCREEN) || !p->door || !p->obj) {
		return false;
	}
	doorobj *door = p->door;
	defaultobj *obj = p->obj;
	if (&g_SkelWindowedDoor && g_SkelWindowedDoor && obj->model && obj->model->definition
		&& obj->model->definition->skel == g_SkelWindowedDoor) {
		return false;
	}
	if (door->doortype >= 6 && door->doortype <= 9) {
		return false;
	}
	if ((obj->flags & 0x04000010) || (s32)obj->flags2 < 0) {
		return false;
	}
	return (door->doorflags & 0x0080) || door->frac <= 0.0f;
}

s32 s_shadowAlpha(chrdata *chr, s32 alpha, s32 shademode, const f32 *fracs, f32 gap)
{
	if (chr->hidden & HIDDEN_NOSHADOW) {
		return 0;
	}
	s32 a = (alpha * 100) >> 8;
	if (shademode == 1) {
		a = (s32)((f32)a * (1.0f - fracs[3]));
	}
	if (gap >= 150.0f) {
		a = (s32)((f32)a * (400.0f - gap) * 0.004f);
	}
	return a;
}

} // namespace

extern "C" {

// [SECTION] doors between character and camera

void chr0f02472c(void)
{
	var80062964 = 0;
}

s32 chr0f024738(chrdata *chr)
{
	chrrenderdoor *doors = s_doors();
	if (!doors || !chr->prop || !chr->model) {
		return 0;
	}
	for (s32 i = 0; i < var80062964; i++) {
		doors[i].unk004 = 0;
	}

	s16 propnums[256 + 1];
	roomGetProps(chr->prop->rooms, propnums, 256);
	coord root;
	modelGetRootPosition(chr->model, &root);

	s32 result = 0;
	for (s32 n = 0; propnums[n] >= 0 && n < 256; n++) {
		prop *p = &g_Vars.props[propnums[n]];
		if (!s_isOccludingDoor(p)) {
			continue;
		}
		chrrenderdoor *rec = nullptr;
		for (s32 i = 0; i < var80062964; i++) {
			if (doors[i].prop == p) {
				rec = &doors[i];
				break;
			}
		}
		if (!rec) {
			if (var80062964 >= CHRRENDER_MAXDOORS) {
				continue;
			}
			rec = &doors[var80062964++];
			memset(rec, 0, sizeof(*rec));
			rec->prop = p;
		}
		if (!rec->unk00c) {
			s_prepareDoor(rec, p);
		}
		rec->unk008 = s_doorDepth(&rec->unk06c, &root);
		const modelrodata_bbox &b = rec->bbox;
		if ((rec->unk008 > b.zmax && rec->unk12c < b.zmin) || (rec->unk008 < b.zmin && rec->unk12c > b.zmax)) {
			rec->unk004 = 1;
			result = 1;
		}
	}
	return result;
}

// [SECTION] door-frame occlusion of body parts

/* The door's frame line on screen, once per view: three corners of its box give the line through the first two
 * and, by the third, the side the door lies on. */
static void s_prepareDoorLine(chrrenderdoor *rec)
{
	const modelrodata_bbox &b = rec->bbox;
	const bool type4 = rec->prop->door && rec->prop->door->doortype == 4;
	// A type 4 door's frame line is its bottom edge; any other door's its xmax edge.
	const f32 xs[3] = {type4 ? b.xmin : b.xmax, b.xmax, type4 ? b.xmax : b.xmin};
	const f32 ys[3] = {type4 ? b.ymin : b.ymax, b.ymin, type4 ? b.ymax : b.ymin};
	const coord corners[3] = {{{{xs[0], ys[0], b.zmin}}}, {{{xs[1], ys[1], b.zmin}}}, {{{xs[2], ys[2], b.zmin}}}};
	Mtxf *view = camGetWorldToScreenMtxf();
	f32 *line = rec->unk134;
	for (s32 i = 0; i < 3; i++) {
		coord world, cam;
		mtx4TransformVec(&rec->unk02c, &corners[i], &world);
		if (view) {
			mtx4TransformVec(view, &world, &cam);
		} else {
			cam = world;
		}
		cam0f0b4d04(&cam, &line[i * 2]);
	}
	// a x + b y + c = 0 through the first two; [9] the sign of the third's side.
	line[6] = line[1] - line[3];
	line[7] = line[2] - line[0];
	line[8] = -(line[6] * line[0] + line[7] * line[1]);
	const f32 side = line[6] * line[4] + line[7] * line[5] + line[8];
	line[9] = side > 0 ? 1.0f : side < 0 ? -1.0f : 0.0f;
	rec->unk130 = 1;
}

/* Whether every corner of the part (camera space) lies on the door's side of its frame line and one of them pokes
 * through the door's face towards the camera, within the door's width and height. */
static bool s_doorCovers(chrrenderdoor *rec, const coord cam[8])
{
	if (!rec->unk130) {
		s_prepareDoorLine(rec);
	}
	const f32 *line = rec->unk134;
	if (line[9] == 0) {
		// A frame seen edge-on (or off the view's projection) hides nothing.
		return false;
	}
	const modelrodata_bbox &b = rec->bbox;
	const bool chrbeyond = rec->unk008 > b.zmax;
	bool through = false;
	for (s32 i = 0; i < 8; i++) {
		f32 screen[2];
		cam0f0b4d04(&cam[i], screen);
		const f32 side = line[6] * screen[0] + line[7] * screen[1] + line[8];
		if (!(side * line[9] >= 0)) {
			return false;
		}
		coord d;
		mtx4TransformVec(&rec->unk0ac, &cam[i], &d);
		if (d.x >= b.xmin && d.x <= b.xmax && d.y >= b.ymin && d.y <= b.ymax
			&& (chrbeyond ? d.z < b.zmin : d.z > b.zmax)) {
			through = true;
		}
	}
	return through;
}

s32 doorsOccludeBox(struct modelrodata_bbox *bbox, Mtxf *mtx)
{
	chrrenderdoor *doors = s_doors();
	if (!doors || !bbox || !mtx) {
		return 0;
	}
	coord cam[8];
	for (s32 i = 0; i < 8; i++) {
		const coord local = {{{(i & 1) ? bbox->xmax : bbox->xmin, (i & 2) ? bbox->ymax : bbox->ymin,
			(i & 4) ? bbox->zmax : bbox->zmin}}};
		mtx4TransformVec(mtx, &local, &cam[i]);
	}
	for (s32 i = 0; i < var80062964 && i < CHRRENDER_MAXDOORS; i++) {
		if (doors[i].unk004 && doors[i].prop && s_doorCovers(&doors[i], cam)) {
			return 1;
		}
	}
	return 0;
}

// [SECTION] chrRender

void chrRenderAttachedObject(prop *prop, modelrenderdata *renderdata, s32 xlupass, chrdata *chr)
{
	if (!(prop->flags & PROPFLAG_ONSCREEN)) {
		return;
	}
	defaultobj *obj = prop->obj;
	model *m = obj ? obj->model : nullptr;
	if (!m) {
		return;
	}
	modelRender(renderdata, m);
	if (wallhitRenderPropHits && (obj->hidden2 & (xlupass ? OBJH2FLAG_XLUWALLHITS : OBJH2FLAG_OPAWALLHITS))) {
		renderdata->gdl = wallhitRenderPropHits(renderdata->gdl, prop, xlupass);
	}
	s32 guard = 0;
	for (struct prop *child = prop->child; child && guard < g_Vars.maxprops; child = child->next, guard++) {
		chrRenderAttachedObject(child, renderdata, xlupass, chr);
	}
	if (xlupass && m->definition && m->matrices) {
		mtxF2LBulk(m->matrices, m->definition->nummatrices);
	}
}

Gfx *chrRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	chrdata *chr = prop->chr;
	model *m = chr ? chr->model : nullptr;
	if (!m) {
		return gdl;
	}
	player *pl = g_Vars.currentplayer;
	s_audit("chrRender-enter", prop, 1, xlupass);

	if (chr->race == RACE_EYESPY) {
		if (eyespy *spy = chrToEyespy(chr)) {
			if (!spy->deployed) {
				s_audit("chrRender-eyespy-undeployed-skip", prop, 2);
				return gdl;
			}
			if (pl && pl->eyespy == spy && spy->active) {
				s_audit("chrRender-eyespy-active-skip", prop, 3);
				return gdl;
			}
		}
	}

	// Simulants fade in over 120 frames after they spawn.
	s32 alpha = (chr->hidden & HIDDEN_FULLALPHA) ? 255 : chr->fadealpha;
	if (chr->aibot && chr->aibot->fadeintimer60 > 0) {
		alpha = (s32)((f32)(120 - chr->aibot->fadeintimer60) * (f32)alpha / 120.0f);
	}

	if (chrGetBloodColour) {
		u8 blood[3] = {0, 0, 0};
		chrGetBloodColour(chr->bodynum, blood, nullptr);
		chr0f0246e4(blood);
	}

	alpha = (s32)((f32)alpha * objCalculateFadeDistOpacityFrac(prop, modelGetEffectiveScale(m)));

	const bool xray = pl && pl->visionmode == 1;
	f32 xrayfrac = 0.0f;
	if (xray && !propEraserAlpha(prop, pl, &alpha, &xrayfrac)) {
		s_audit("chrRender-xray-distance-skip", prop, 4);
		return gdl;
	}

	// An IR scanner shows cloaked characters at full strength.
	const bool ir = s_visionApplies(pl) && s_deviceOn(pl, DEVICE_IRSCANNER);
	if (!ir && chrGetCloakAlpha) {
		alpha = (s32)((f32)(alpha * chrGetCloakAlpha(chr)) * (1.0f / 255.0f));
	}

	u32 flags;
	if (alpha > 254) {
		flags = xlupass ? 2 : 1;
	} else {
		if (!xlupass) {
			s_audit("chrRender-alpha-skip", prop, 5, alpha);
			return gdl;
		}
		flags = 3;
	}

	f32 fracs[4] = {0, 0, 0, 0};
	const s32 shademode = envGetObjShadeMode(prop, fracs);
	s_audit("chrRender-shade", prop, 6, shademode, alpha);
	if (chr->unk32c_18) {
		propCalculateShadeColour(prop, chr->nextcol, chr->floorcol);
		chr->unk32c_18 = 0;
	}
	if (shademode == 0 || alpha <= 0) {
		s_audit("chrRender-model-skip", prop, 9, shademode, alpha);
		return gdl;
	}

	modelrenderdata rd{};
	rd.zbufferenabled = 1;
	if (xlupass && chr->cloakfadefrac && !chr->cloakfadefinished) {
		gdl = chrRenderCloak(gdl, prop, prop);
	}

	s32 box[4];
	if (func0f08e5a8(prop->rooms, box) && !(chr->hidden & HIDDEN_FULLALPHA)) {
		gdl = bgScissorWithinViewport(gdl, box[0], box[1], box[2], box[3]);
	} else {
		gdl = bgScissorToViewport(gdl);
	}
	rd.gdl = gdl;
	rd.flags = flags;

	s32 colour[4];
	if (ir) {
		colour[0] = 255, colour[1] = 0, colour[2] = 0, colour[3] = 128;
	} else {
		for (s32 i = 0; i < 4; i++) {
			colour[i] = chr->shadecol[i];
		}
	}
	const bool highlighted = g_Vars.normmplayerisrunning && scenarioHighlightProp
		&& scenarioHighlightProp(prop, colour);
	if (!highlighted) {
		const s32 a = colour[3] - func0f068fc8(prop, 1);
		colour[3] = a < 0 ? 0 : a > 255 ? 255 : a;
	}
	u8 col[4];
	for (s32 i = 0; i < 4; i++) {
		col[i] = (u8)colour[i];
	}
	objMergeColourFracs(col, shademode, fracs);

	if (s_visionApplies(pl) && s_deviceOn(pl, DEVICE_NIGHTVISION)) {
		col[0] = col[1] = col[2] = &var8009caef ? var8009caef : 0xff;
		col[3] = &var8009caf0 ? var8009caf0 : 0xff;
	}
	if (xray) {
		propEraserColour(col, pl, xrayfrac);
	}

	rd.envcolour = (u32)var80062a48[0] << 24 | (u32)var80062a48[1] << 16 | (u32)var80062a48[2] << 8;
	rd.fogcolour = (u32)col[0] << 24 | (u32)col[1] << 16 | (u32)col[2] << 8 | col[3];
	if (alpha > 254) {
		rd.unk30 = 7;
	} else {
		rd.unk30 = 8;
		rd.envcolour |= (u32)alpha & 0xff;
	}

	// Dying characters show their dying parts: the Zozevo's part 5, some heads' part 3.
	modeldef *def = m->definition;
	const bool dying = chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD;
	if (def && &g_SkelZozevo && g_SkelZozevo && def->skel == g_SkelZozevo) {
		u32 *p4 = chrPartSwitch(m, def, 4), *p5 = chrPartSwitch(m, def, 5);
		if (p4 && p5) {
			*p5 = dying ? 1 : 0;
			*p4 = dying ? 0 : 1;
		}
	}
	if (chr->headnum == 5 || chr->headnum == 15 || chr->headnum == 41 || chr->headnum == 58) {
		if (modelrwdata_headspot *head = chrHeadSpot(chr)) {
			u32 *p2 = chrPartSwitch(m, head->headmodeldef, 2), *p3 = chrPartSwitch(m, head->headmodeldef, 3);
			if (p2 && p3) {
				*p3 = dying ? 1 : 0;
				*p2 = dying ? 0 : 1;
			}
		}
	}
	if (chr->race == RACE_DRZUDEDO) {
		chrSetDrZudedoImages(chr, chr->drzudedoimage_left, chr->drzudedoimage_right);
	}

	if (g_Vars.currentplayerstats) {
		g_Vars.currentplayerstats->drawplayercount++;
	}
	if (chr0f024738(chr)) {
		var8005efc4 = chr0f024b18;
	}
	chrdata *loco = g_SurfaceLocoActiveChr;
	if (chrSurfaceLocoIsEnabled(chr)) {
		g_SurfaceLocoActiveChr = chr;
	}

	const s32 nummatrices = def ? def->nummatrices : 0;
	if (!m->matrices) {
		rd.unk00 = camGetWorldToScreenMtxf();
		rd.unk10 = (Mtxf *)gfxAllocate((u32)(nummatrices > 0 ? nummatrices : 1) * 64);
		s_audit("chrRender-matrix-ondemand", prop, 7, nummatrices);
		if (rd.unk10) {
			modelSetMatricesWithAnim(&rd, m);
		}
	}
	s_audit("chrRender-modelRender", prop, 8, (s32)flags, alpha);
	if (m->matrices) {
		modelRender(&rd, m);
	}
	g_SurfaceLocoActiveChr = loco;

	s32 guard = 0;
	for (struct prop *child = prop->child; child && guard < g_Vars.maxprops; child = child->next, guard++) {
		chrRenderAttachedObject(child, &rd, xlupass, chr);
	}
	gdl = rd.gdl;
	var8005efc4 = nullptr;
	if (!xlupass) {
		return gdl;
	}

	const f32 gap = prop->pos.y - chr->ground;
	if (!chr->onladder && chr->actiontype != ACT_ZOZEVO_LEAP && chr->ground < 65536.0f && gap <= 400.0f && !xray) {
		f32 radius = 35.0f;
		if (chr->bodynum == 92 || chr->bodynum == 147) {
			radius = 80.0f;
		} else if (chr->bodynum == 108) {
			radius = 12.0f;
		}
		if (prop->type != PROPTYPE_PLAYER && cheatIsActive(CHEAT_TINYMODE)) {
			radius *= 0.4f;
		}
		const s32 a = s_shadowAlpha(chr, alpha, shademode, fracs, gap);
		if (gfxRenderRadialShadow) {
			gdl = gfxRenderRadialShadow(gdl, prop->pos.x, chr->ground, prop->pos.z, chrGetInverseTheta(chr), radius,
				0xffffff00u | ((u32)a & 0xff));
		}
	}

	if (m->matrices && nummatrices > 0) {
		mtxF2LBulk(m->matrices, nummatrices);
	}
	return chrRenderShield(gdl, chr, ir ? 128 : alpha);
}

} // extern "C"
