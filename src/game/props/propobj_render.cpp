/*
 * Object drawing and shading.
 *
 * An object's colour is worked out while it ticks: propCalculateShadeInfo
 * turns the floor colour under it and its rooms' light into nextcol, and
 * the tick moves shadecol towards that. objRender, called for each
 * on-screen object in each render pass, then decides whether this pass
 * draws it at all (fog, distance fade, the regeneration fade-in, the
 * eraser view), picks its pass (opaque objects in both, anything
 * translucent or drawn without depth only in the translucent pass), and
 * folds damage, flash light, fog and the vision devices into the one
 * colour the model renderer takes.
 *
 * Random draws (the brightness of a prop in no room) keep their order:
 * peers and replays depend on it.
 */
#include "game/propobj.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bgrender.h"
#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "propobj_local.h"
#include "system.h"

/* The player library's orthogonal-view conversion (a weak reference: not every program links the player). */
extern "C" void player0f0c3320(Mtxf *matrices, s32 count) __attribute__((weak));
/* The screens' interpreter and the wall hits' detail level live in libraries not every program links. */
extern "C" Gfx *tvscreenRender(struct model *model, struct modelnode *node, tvscreen *screen, Gfx *gdl, s32 detail,
	s32 mode) __attribute__((weak));
// A weak symbol's address is null when nothing defines it, so s_screenDetail tests this one before
// calling it.
extern "C" s32 wallhit0f140750(coord *pos) __attribute__((weak));

extern "C" {

// [SECTION] brightness

s32 objGetAverageBrightnessInRooms(RoomNum *rooms, s32 brightnesstype)
{
	// Zero stands both for darkness and for nothing to measure: a null list, no room table and a
	// list without a single valid room all return it.
	if (!rooms || !g_Rooms || g_Vars.roomcount <= 0) {
		return 0;
	}
	s32 sum = 0, count = 0, i = 0;
	// The list ends at -1. Eight entries are the most that are read, so a list that fills all
	// eight slots is still averaged but logs the warning below.
	for (; i < 8 && rooms[i] != -1; i++) {
		const s32 room = rooms[i];
		if (room < 0 || room >= g_Vars.roomcount) {
			sysLogPrintf(LOG_WARNING, "PROP.ROOMS: skipping invalid brightness room %d at index %d", room, i);
			continue;
		}
		// Skipped rooms are left out of count as well, so they don't darken the average: 100 and
		// 200 with one invalid room between them give 300 / 2 = 150.
		sum += (brightnesstype == 0 ? roomGetSettledRegionalBrightnessForPlayer(room) : roomGetFlashBrightness(room))
			& 0xff;
		count++;
	}
	if (i == 8) {
		sysLogPrintf(LOG_WARNING, "PROP.ROOMS: brightness room list missing terminator; bounded scan to 8");
	}
	if (!count) {
		return 0;
	}
	const s32 avg = sum / count;
	return avg > 255 ? 255 : avg;
}

static bool s_twoPlayerSolo(void)
{
	return g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0;
}

// Averages the light of the rooms around a door as the current player sees it, pooling the leaves
// of the sibling ring that share this door's portal, so leaves of one doorway get the same light.
// Either output pointer may be null. The return value is the two averages added and capped at 255.
s32 door0f068c04(prop *prop, s32 *settled, s32 *flash)
{
	doorobj *door = prop->door;
	s32 sumsettled = 0, sumflash = 0, count = 0;
	player *pl = g_Vars.currentplayer;

	if (pl && pl->prop) {
		doorobj *d = door;
		// The sibling ring comes from setup data: bounded by the prop count.
		for (s32 guard = 0; d && guard < g_Vars.maxprops; guard++) {
			if (d->base.prop && d->portalnum == door->portalnum) {
				pad p{};
				padUnpack(d->base.pad, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_ROOM, &p);
				// Flags are read from the door that was asked about, pads from each leaf. With
				// this flag set, the room of the leaf's pad alone gives the light, wherever the
				// camera stands.
				if (door->base.flags3 & 0x4000000) {
					if (p.room >= 0 && p.room < g_Vars.roomcount) {
						sumsettled += roomGetSettledRegionalBrightnessForPlayer(p.room) & 0xff;
						sumflash += roomGetFlashBrightness(p.room) & 0xff;
						count++;
					}
				} else {
					coord n = p.normal;
					// The same door flag selects the other cull mode in objRenderProp, so the
					// normal used here turns with it.
					if (door->doorflags & 0x8) {
						n.x = -n.x, n.y = -n.y, n.z = -n.z;
					}
					const coord *cam = &pl->cam_pos;
					// Signed distance of the camera from the door plane, scaled by the normal's
					// length; only its sign matters below. Exactly 0 picks no side, so this leaf
					// then adds no rooms.
					const f32 v = (cam->x - p.pos.x) * n.x + (cam->y - p.pos.y) * n.y + (cam->z - p.pos.z) * n.z;
					for (s32 i = 0; i < 7 && d->base.prop->rooms[i] != -1; i++) {
						const s32 room = d->base.prop->rooms[i];
						if (room < 0 || room >= g_Vars.roomcount || v == 0.0f) {
							continue;
						}
						// With the camera behind the normal, each valid room of the leaf counts.
						// In front of it, only rooms whose bounding box centre also lies in front
						// of the plane do.
						bool counts = v < 0.0f;
						if (v > 0.0f) {
							const struct room *r = &g_Rooms[room];
							const f32 cx = (r->bbmin[0] + r->bbmax[0]) * 0.5f - p.pos.x;
							const f32 cy = (r->bbmin[1] + r->bbmax[1]) * 0.5f - p.pos.y;
							const f32 cz = (r->bbmin[2] + r->bbmax[2]) * 0.5f - p.pos.z;
							counts = cx * n.x + cy * n.y + cz * n.z > 0.0f;
						}
						if (counts) {
							sumsettled += roomGetSettledRegionalBrightnessForPlayer(room) & 0xff;
							sumflash += roomGetFlashBrightness(room) & 0xff;
							count++;
						}
					}
				}
			}
			d = d->sibling;
			if (d == door) {
				break;
			}
		}
	}

	s32 s, f;
	// No current player, or no room that counted, leaves count at 0; the plain average over the
	// door's own rooms then stands in and avoids a division by zero.
	if (count) {
		s = sumsettled / count;
		f = sumflash / count;
	} else {
		s = objGetAverageBrightnessInRooms(prop->rooms, 0);
		f = objGetAverageBrightnessInRooms(prop->rooms, 1);
	}
	if (settled) *settled = s;
	if (flash) *flash = f;
	return s + f > 255 ? 255 : s + f;
}

// Kind 0 gives the settled light, kind 1 the flash light and other kinds 255. Both values are
// worked out whichever is asked for, so the side effects below happen on each call: the random
// draw, and the door's stored light in two-player games.
s32 func0f068fc8(prop *prop, s32 kind)
{
	s32 settled, flash;
	if (prop->rooms[0] == -1) {
		// Even a caller that wants only the flash value uses up one random number here, as
		// objRender does. Adding, dropping or moving a call for a prop without rooms therefore
		// shifts the whole random sequence.
		settled = (s32)(rngRandom() % 255);
		flash = 0;
	} else if (!prop->obj || prop->obj->type != OBJTYPE_DOOR) {
		settled = objGetAverageBrightnessInRooms(prop->rooms, 0);
		flash = objGetAverageBrightnessInRooms(prop->rooms, 1);
	} else if (g_Vars.normmplayerisrunning) {
		settled = 255;
		flash = 0;
	} else {
		door0f068c04(prop, &settled, &flash);
		if (s_twoPlayerSolo()) {
			doorobj *door = prop->door;
			if (g_Vars.currentplayernum == 1) {
				door->actual1 = (u8)settled;
				door->extra1 = (u8)flash;
			} else {
				door->actual2 = (u8)settled;
				door->extra2 = (u8)flash;
			}
		}
	}
	return kind == 0 ? settled : kind == 1 ? flash : 255;
}

// [SECTION] shade colour

static bool s_isObjProp(const prop *prop)
{
	// In these three types the prop's obj pointer refers to an object record. Callers test this
	// before reading object flags, since other prop types have no such record there.
	return prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON;
}

static bool s_deviceOn(const player *pl, u32 bit)
{
	// A device counts as on when its active bit is set and its inhibit bit is clear.
	return (pl->devicesactive & ~pl->devicesinhibit & bit) != 0;
}

/* Vision devices tint only for a living player outside cutscenes, not looking through an eyespy. */
static bool s_visionApplies(const player *pl)
{
	return pl && !pl->isdead && g_Vars.tickmode != 6 && !s_deviceOn(pl, 0x4);
}

/* The smallest channel drops to 0, the largest by as much, the middle keeps its place between. */
void propShadeDesaturate(s32 rgb[3])
{
	s32 *r = &rgb[0], *g = &rgb[1], *b = &rgb[2];
	s32 *mx = *r >= *g ? r : g;
	s32 *mn = *r < *g ? r : g;
	s32 *md;
	// The pointers sort the channels in place, so the results land back in their own colour slots.
	// For example 200, 100, 50 becomes 150, 75, 0. The middle one has to be scaled first, while
	// the old largest and smallest are still there, and an all-black colour skips the division.
	if (*b > *mx) {
		md = mx;
		mx = b;
	} else if (*b <= *mn) {
		md = mn;
		mn = b;
	} else {
		md = b;
	}
	if (*mx != 0) {
		*md = (*mx - *mn) * *md / *mx;
		*mx = *mx - *mn;
		*mn = 0;
	}
}

// Turns the floor colour and room light into a tint in nextcol's first three bytes and a shade
// strength in its fourth, where darker surroundings give a higher alpha. The return value is that
// alpha before it is cut to a whole number.
f32 propCalculateShadeColour(prop *prop, u8 *nextcol, u16 floorcol)
{
	defaultobj *obj = s_isObjProp(prop) ? prop->obj : nullptr;
	s32 rgb[3];
	if (obj && (obj->flags & OBJFLAG_FULLBRIGHT)) {
		rgb[0] = rgb[1] = rgb[2] = 255;
	} else {
		// Each channel is four bits wide and 17 stretches it over the full byte: 0 stays 0, 8
		// becomes 136 and 15 becomes 255. The top four bits of floorcol are ignored.
		rgb[0] = ((floorcol >> 8) & 0xf) * 17;
		rgb[1] = ((floorcol >> 4) & 0xf) * 17;
		rgb[2] = (floorcol & 0xf) * 17;
	}

	f32 alpha;
	if (obj && (obj->flags & OBJFLAG_SHADEFROMFLOOR) && !cheatIsActive(21)) {
		// The weights add up to 256, so the shift gives a brightness of 0 to 255. This branch
		// leaves room light out altogether: the tint stays unscaled, and white gives alpha 0,
		// black 229.
		alpha = (f32)(255 - ((79 * rgb[0] + 156 * rgb[1] + 21 * rgb[2]) >> 8)) * 0.9f;
	} else {
		s32 b = func0f068fc8(prop, 0);
		player *pl = g_Vars.currentplayer;
		if (pl && prop != pl->prop && s_visionApplies(pl) && (s_deviceOn(pl, 0x1) || s_deviceOn(pl, 0x8))
			&& prop->rooms[0] >= 0 && prop->rooms[0] < g_Vars.roomcount && g_Rooms) {
			// While one of these two devices is on, the room's own settled value replaces the
			// per-player one. The player's own prop keeps the normal light.
			b = g_Rooms[prop->rooms[0]].br_settled_regional;
		}
		for (s32 &c : rgb) {
			c = (c * b) >> 8;
		}
		// The last factor falls from 1 in a dark room to 0.9 at full light. With b at 0 the
		// channels are 0 too, so alpha reaches its top value of 255.
		alpha = (f32)(255 - ((79 * rgb[0] + 156 * rgb[1] + 21 * rgb[2]) >> 8)) * (1.0f - (f32)b / 2550.0f);
	}

	propShadeDesaturate(rgb);
	const s32 r = rgb[0], g = rgb[1], bl = rgb[2];
	nextcol[0] = (u8)(r / 2);
	nextcol[1] = (u8)(g / 2);
	nextcol[2] = (u8)(bl / 2);
	nextcol[3] = (u8)(s32)alpha;
	return alpha;
}

void propCalculateShadeInfo(prop *prop, u8 *nextcol, u16 floorcol)
{
	propCalculateShadeColour(prop, nextcol, floorcol);
	// The tint was already halved once by propCalculateShadeColour, so it ends up at a quarter of
	// its strength; alpha is left as it is.
	nextcol[0] /= 2;
	nextcol[1] /= 2;
	nextcol[2] /= 2;
	if (prop->type == PROPTYPE_DOOR && prop->door && s_twoPlayerSolo()) {
		// A door is one object seen by two players from different sides, so each gets a copy of
		// the shade. objRender reads the copy by the same player test.
		memcpy(g_Vars.currentplayernum == 0 ? prop->door->shadeinfo1 : prop->door->shadeinfo2, nextcol, 4);
	}
}

void colourTween(u8 *col, u8 *nextcol)
{
	for (s32 i = 0; i < 4; i++) {
		// Halves the remaining gap on each call. The shift rounds down, so a falling value arrives
		// exactly (11 towards 10 gives 10), while a rising one rests one short (10 towards 11
		// stays 10).
		col[i] = (u8)(col[i] + ((s32)(nextcol[i] - col[i]) >> 1));
	}
}

void objMergeColourFracs(u8 *colour, s32 shademode, f32 *fracs)
{
	if (shademode != 1) {
		return;
	}
	// The first three fractions are the fog colour, the fourth how much of it to mix in. With fog
	// 0.5 and amount 0.5, a channel of 100 becomes 113; alpha moves towards 255 the same way, 55
	// becoming 155.
	const f32 f = fracs[3];
	for (s32 i = 0; i < 3; i++) {
		const f32 fog = fracs[i] * 255.0f;
		colour[i] = (u8)(s32)((fog - colour[i]) * f + colour[i]);
	}
	colour[3] = (u8)(s32)((255 - colour[3]) * f + colour[3]);
}

s32 propEraserAlpha(const prop *prop, const player *pl, s32 *alpha, f32 *frac)
{
	const f32 dx = prop->pos.x - pl->eraserpos.x, dy = prop->pos.y - pl->eraserpos.y,
		dz = prop->pos.z - pl->eraserpos.z;
	const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
	const f32 reach = pl->eraserpropdist;
	// Beyond reach nothing is written to the outputs, and objRender drops the object.
	if (d > reach) {
		return 0;
	}
	*alpha = 128;
	// Alpha holds at 128 and runs out over the last 150 units: with a reach of 1000, a prop 925
	// away gets 64.
	if (d > reach - 150.0f) {
		*alpha = (s32)(128.0f * (1.0f - (d - (reach - 150.0f)) / 150.0f));
	}
	*frac = reach > 0 ? d / reach : 1.0f;
	*frac = *frac > 1.0f ? 1.0f : *frac;
	return 1;
}

void propEraserColour(u8 *colour, const player *pl, f32 frac)
{
	// The player's three settings say which channel takes which value; a setting of 3 or more
	// writes nothing. At frac 0.25 the first chosen channel gets 63, the second 191 and the third
	// 0.
	const u8 chans[3] = {pl->epcol_0, pl->epcol_1, pl->epcol_2};
	const u8 vals[3] = {(u8)(frac * 255.0f), (u8)((1.0f - frac) * 255.0f), 0};
	for (s32 i = 0; i < 3; i++) {
		if (chans[i] < 3) {
			colour[chans[i]] = vals[i];
		}
	}
	colour[3] = 255;
}

// [SECTION] model parts

void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible)
{
	if (!obj || !obj->model || !obj->model->definition) {
		return;
	}
	modelnode *node = modelGetPart(obj->model->definition, partnum);
	if (!node) {
		return;
	}
	// The node's data is read as a toggle's without a check of its kind, so partnum has to name a
	// toggle part.
	if (modelrwdata_toggle *rw = (modelrwdata_toggle *)modelGetNodeRwData(obj->model, node)) {
		rw->visible = visible ? 1 : 0;
	}
}

s32 modelIsNodeNotTvscreen(modeldef *def, modelnode *node)
{
	if (objModeldefHasSkeleton(def, OBJSKEL_TERMINAL) && modelGetPart(def, 0) == node) {
		return 0;
	}
	if (objModeldefHasSkeleton(def, OBJSKEL_CIHUB)) {
		for (s32 i = 0; i < 4; i++) {
			if (modelGetPart(def, i) == node) {
				return 0;
			}
		}
	}
	return 1;
}

Gfx *func0f091e04(Gfx *gdl, s32 arg)
{
	(void)arg;
	return gdl;
}

// [SECTION] drawing

/* Grey level and alpha of everything under the night-vision lens (its drawing sets them). */
u8 var8009caed = 80;
u8 var8009caee = 192;

// Finds the screen box enclosing the draw slots of all listed rooms that have one. It returns 0
// and leaves box unset when none does, so test the result before using box.
s32 func0f08e5a8(RoomNum *rooms, s32 box[4])
{
	bool any = false;
	for (s32 i = 0; i < 8 && rooms[i] != -1; i++) {
		drawslot *slot = bgGetRoomDrawSlot(rooms[i]);
		if (!slot) {
			continue;
		}
		const screenbox &b = slot->box;
		if (!any) {
			box[0] = b.xmin, box[1] = b.ymin, box[2] = b.xmax, box[3] = b.ymax;
			any = true;
		} else {
			box[0] = b.xmin < box[0] ? b.xmin : box[0];
			box[1] = b.ymin < box[1] ? b.ymin : box[1];
			box[2] = b.xmax > box[2] ? b.xmax : box[2];
			box[3] = b.ymax > box[3] ? b.ymax : box[3];
		}
	}
	return any ? 1 : 0;
}

/* A projection-load command at the render data's cursor. */
static void s_projection(modelrenderdata *rd, Mtx *mtx)
{
	rd->gdl->words.w0 = 0x01030040;
	rd->gdl->words.w1 = (uintptr_t)mtx;
	rd->gdl++;
}

/* The detail level a screen's texture is drawn at: the first screen's flag is 0x10000000, the others' 0x30000000. */
static s32 s_screenDetail(prop *prop, defaultobj *obj, u32 flag)
{
	if (obj->flags2 & OBJFLAG2_NODEPTH) {
		return 0;
	}
	if ((obj->flags & flag) && wallhit0f140750) {
		return wallhit0f140750(&prop->pos);
	}
	return 1;
}

/* A monitor's screens run their lists and give their parts this frame's faces; the model draws them later. */
static void s_renderScreens(prop *prop, defaultobj *obj, model *m, modelrenderdata *rd)
{
	tvscreen *screens = nullptr;
	s32 count = 0;
	if (obj->type == OBJTYPE_SINGLEMONITOR) {
		screens = &((singlemonitorobj *)obj)->screen, count = 1;
	} else if (obj->type == OBJTYPE_MULTIMONITOR) {
		screens = ((multimonitorobj *)obj)->screens, count = 4;
	}
	if (!tvscreenRender || !m->definition) {
		return;
	}
	// Screen i is drawn on model part i.
	for (s32 i = 0; i < count; i++) {
		rd->gdl = tvscreenRender(m, modelGetPart(m->definition, i), &screens[i], rd->gdl,
			s_screenDetail(prop, obj, i == 0 ? 0x10000000 : 0x30000000), 1);
	}
}

void objRenderProp(prop *prop, modelrenderdata *rd, s32 xlupass)
{
	if (!(prop->flags & PROPFLAG_ONSCREEN)) {
		return;
	}
	defaultobj *obj = prop->obj;
	model *m = obj ? obj->model : nullptr;
	if (!m || !m->matrices) {
		return;
	}

	// An orthogonal model is drawn under the orthogonal projection, the perspective one put back after it.
	Mtx *ortho = (obj->flags & OBJFLAG_ORTHOGONAL) ? camGetOrthogonalMtxL() : nullptr;
	if (ortho) {
		s_projection(rd, ortho);
	}

	// Bit 1 is set for the opaque pass and for objects drawn in the translucent pass alone, but
	// not for the second pass of an opaque object. Each screen list therefore runs once per view
	// rather than twice.
	if (rd->flags & 1) {
		s_renderScreens(prop, obj, m, rd);
	}

	if (prop->type == PROPTYPE_DOOR) {
		rd->cullmode = (prop->door->doorflags & 0x8) ? 2 : 3;
		if (rd->unk30 == 9) {
			rd->envcolour &= ~0xffu;
		}
	} else if (obj->hidden2 & OBJH2FLAG_DEFORMED) {
		rd->cullmode = 1;
		const s32 level = objGetDestroyedLevel(obj);
		if (rd->unk30 == 9) {
			// Without damage the low byte is 100, and each level adds 50 until it is capped: level
			// 3 gives 250, level 4 gives 255.
			const s32 v = 50 * level + 100;
			rd->envcolour = (rd->envcolour & ~0xffu) | (u32)(v > 255 ? 255 : v);
		} else if (level > 0) {
			rd->envcolour |= 0xff00;
		}
	} else {
		rd->cullmode = 3;
		if (rd->unk30 == 9) {
			rd->envcolour &= ~0xffu;
		}
	}

	modelRender(rd, m);

	if (obj->hidden2 & (xlupass ? OBJH2FLAG_XLUWALLHITS : OBJH2FLAG_OPAWALLHITS)) {
		rd->gdl = wallhitRenderPropHits(rd->gdl, prop, xlupass);
	}

	s32 guard = 0;
	// Children are drawn with the parent's render data, so its colour, alpha and pass flags apply
	// to them too, and their commands follow the parent's in the same list.
	for (struct prop *child = prop->child; child && guard < g_Vars.maxprops; child = child->next, guard++) {
		objRenderProp(child, rd, xlupass);
	}
	if (ortho) {
		s_projection(rd, camGetPerspectiveMtxL());
	}

	// The translucent pass is the object's last: its lists address the matrices in the fixed-point form, which
	// the float matrices of this frame's tick are turned into here, in place.
	const s32 count = m->definition ? m->definition->nummatrices : 0;
	// An opaque object needs its translucent pass for this step even if it has nothing translucent
	// to draw. Code that reads the matrices as floats has to run earlier.
	if (xlupass && count > 0) {
		if (ortho && player0f0c3320) {
			player0f0c3320(m->matrices, count);
		} else {
			mtxF2LBulk(m->matrices, count);
		}
	}
}

Gfx *objRenderShadow(defaultobj *obj, Gfx *gdl)
{
	prop *prop = obj->prop;
	f32 y = 0.0f;
	if (!prop || cdFindFloorRoomYColourFlagsAtPos(&prop->pos, prop->rooms, &y, nullptr, nullptr) <= 0) {
		return gdl;
	}
	const f32 radius = (obj->modelnum == 140 || obj->modelnum == 141) ? 20.0f : 30.0f;
	return gfxRenderRadialShadow(gdl, prop->pos.x, y, prop->pos.z, hoverpropGetTurnAngle(obj), radius, 0xffffff78);
}

Gfx *objRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	defaultobj *obj = prop->obj;
	model *m = obj ? obj->model : nullptr;
	if (!m) {
		return gdl;
	}

	f32 fog[4] = {0, 0, 0, 0};
	const s32 shademode = envGetObjShadeMode(prop, fog);
	if (shademode == 0) {
		return gdl;
	}

	s32 alpha;
	// Tinted glass skips distance fading here; its own opacity goes into envcolour further down.
	if (obj->type == OBJTYPE_TINTEDGLASS) {
		alpha = 255;
	} else {
		f32 frac = objCalculateFadeDistOpacityFrac(prop, modelGetEffectiveScale(m));
		if (prop->timetoregen > 0 && prop->timetoregen < 60) {
			// The object fades in over the last 60 ticks of its regeneration: 45 left gives a
			// quarter of its opacity, 15 left three quarters.
			frac *= (f32)(60 - prop->timetoregen) / 60.0f;
		}
		alpha = (s32)(frac * 255.0f);
	}
	if (alpha < 1) {
		return gdl;
	}

	player *pl = g_Vars.currentplayer;
	f32 erasefrac = 0.0f;
	if (pl && pl->visionmode == 1) {
		// This replaces the alpha worked out above with 128 at most, so everything in this view is
		// drawn in the translucent pass alone.
		if (!propEraserAlpha(prop, pl, &alpha, &erasefrac)) {
			return gdl;
		}
	} else if (pl && pl->visionmode == 2 && pl->slayerrocket && &pl->slayerrocket->base == obj) {
		return gdl;
	}

	if (g_Vars.lvmpbotlevel && obj->type == OBJTYPE_WEAPON && (obj->flags3 & OBJFLAG3_FADINGOUT)) {
		alpha = (s32)((f32)alpha * ((weaponobj *)obj)->fadeouttimer60 / 60.0f);
		alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
	}

	u32 flags;
	// Only a full 255 with depth use is drawn in both passes. Anything else waits for the
	// translucent pass and is drawn there in one go.
	if (alpha == 255 && !(obj->flags2 & OBJFLAG2_NODEPTH)) {
		flags = xlupass ? 2 : 1;
	} else {
		if (!xlupass) {
			return gdl;
		}
		flags = 3;
	}

	if ((obj->flags2 & OBJFLAG2_IGNOREROOMS)) {
		gdl = bgScissorToViewport(gdl);
	} else {
		s32 box[4];
		if (func0f08e5a8(prop->rooms, box)) {
			gdl = bgScissorWithinViewport(gdl, box[0], box[1], box[2], box[3]);
		} else {
			gdl = bgScissorToViewport(gdl);
		}
	}

	modelrenderdata rd{};
	rd.unk00 = camGetWorldToScreenMtxf();
	rd.zbufferenabled = (obj->flags2 & OBJFLAG2_NODEPTH) ? 0 : 1;
	rd.flags = flags;
	rd.gdl = gdl;
	// At full opacity the byte above the lowest carries the glass or door opacity; otherwise the
	// low byte carries the object's alpha. objRenderProp reads unk30 to know which layout it may
	// change.
	if (alpha == 255) {
		rd.unk30 = 9;
		if (obj->type == OBJTYPE_TINTEDGLASS) {
			rd.envcolour = (u32)((tintedglassobj *)obj)->opacity << 8;
		} else if (prop->type == PROPTYPE_DOOR && (prop->door->doorflags & 0x2)) {
			rd.envcolour = (u32)prop->door->fadealpha << 8;
		}
	} else {
		rd.unk30 = 5;
		rd.envcolour = (u32)alpha;
	}

	u8 col[4];
	if (prop->type == PROPTYPE_DOOR && s_twoPlayerSolo()) {
		memcpy(col, g_Vars.currentplayernum == 0 ? prop->door->shadeinfo1 : prop->door->shadeinfo2, 4);
	} else {
		memcpy(col, obj->shadecol, 4);
	}

	if (pl && pl->visionmode == 1) {
		propEraserColour(col, pl, erasefrac);
	} else {
		// Flash light takes away from the shade's strength, so a flash of 40 on a shade of 100
		// leaves 60 and the object looks brighter.
		const s32 a = col[3] - func0f068fc8(prop, 1);
		col[3] = (u8)(a < 0 ? 0 : a > 255 ? 255 : a);
	}

	const s32 shots = objGetShotsTaken(obj);
	// Each shot darkens the colour by 21 and strengthens the shade by 15: three shots scale colour
	// by 192/256 and add 45 to alpha. From 13 shots on the colour is black.
	const s32 dim = 255 - 21 * shots > 0 ? 255 - 21 * shots : 0;
	for (s32 i = 0; i < 3; i++) {
		col[i] = (u8)(col[i] * dim / 256);
	}
	const s32 a = col[3] + 15 * shots;
	col[3] = (u8)(a > 255 ? 255 : a);

	// Fog comes after damage so that a blackened object still fades into it. The vision devices
	// come last because they replace the finished colour outright.
	objMergeColourFracs(col, shademode, fog);

	if (s_visionApplies(pl)) {
		if (s_deviceOn(pl, 0x1)) {
			if (!(obj->flags & OBJFLAG_NOVISIONTINT)) {
				col[0] = col[1] = col[2] = var8009caed;
				col[3] = var8009caee;
			}
		} else if (s_deviceOn(pl, 0x8)
			&& ((obj->hidden & OBJHFLAG_LINKEDSCENERY) || (obj->flags3 & OBJFLAG3_HIGHLIGHTED))) {
			col[0] = col[1] = col[2] = 255;
			col[3] = 70;
		}
	}

	// The casts matter: an unsigned byte is promoted to signed int, and a red of 128 or more
	// shifted by 24 would not fit in it.
	rd.fogcolour = (u32)col[0] << 24 | (u32)col[1] << 16 | (u32)col[2] << 8 | col[3];
	objRenderProp(prop, &rd, xlupass);

	// The shadow is added in the translucent pass only, so an object drawn in both passes gets
	// one. It also needs a floor below; objRenderShadow returns the list unchanged without it.
	if (xlupass && (obj->type == OBJTYPE_HOVERPROP || obj->type == OBJTYPE_HOVERBIKE || obj->modelnum == 140
			|| obj->modelnum == 141 || (obj->modelnum == 296 && (obj->flags & 0x80000000u)))) {
		rd.gdl = objRenderShadow(obj, rd.gdl);
	}
	return rd.gdl;
}

} // extern "C"
