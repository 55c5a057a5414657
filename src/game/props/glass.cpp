/*
 * Tinted glass, the beam pass and radial shadows.
 *
 * Tinted glass grows more opaque with the viewer's distance: its least
 * opacity up to xludist, full from opadist. In a one-player game fully
 * opaque glass closes the room portal behind it so the rooms beyond are
 * not drawn; with more players each view differs, so the portal is left
 * alone.
 *
 * The beam pass draws, once per view, every tracer the active props hold:
 * characters' fire slots (robots' gun pods), autoguns', the chopper's, and
 * other players' bodies' (a player's own are drawn by the gun itself).
 */
#include "game/machines.h"

#include <math.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "oslib.h"
#include "system.h"
#include "machines_local.h"

namespace {

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

uintptr_t s_addr(const void *p)
{
	return osVirtualToPhysical((void *)p);
}

bool s_warnedPortal;

Gfx *s_renderFireslots(Gfx *gdl, chrdata *chr)
{
	for (s32 i = 0; i < 2; i++) {
		if (chr->fireslots[i] >= 0) {
			if (beam *b = bgunGetFireslotBeam(chr->fireslots[i])) {
				gdl = beamRender(gdl, b, 1, 0);
			}
		}
	}
	return gdl;
}

} // namespace

extern "C" {

// [SECTION] tinted glass

s32 glassCalculateOpacity(coord *pos, f32 xludist, f32 opadist, f32 least)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return 255;
	}
	const f32 dx = pos->x - p->cam_pos.x;
	const f32 dy = pos->y - p->cam_pos.y;
	const f32 dz = pos->z - p->cam_pos.z;
	const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
	if (d > opadist) {
		return 255;
	}
	if (d < xludist) {
		return (s32)(least * 255.0f);
	}
	// Glass whose two distances meet (or cross) is a step at opadist, not a division by zero.
	if (opadist <= xludist) {
		return d >= opadist ? 255 : (s32)(least * 255.0f);
	}
	return (s32)(((d - xludist) * (1.0f - least) / (opadist - xludist) + least) * 255.0f);
}

void glassUpdatePortal(prop *prop, s32 playercount, s32 *checkfade)
{
	tintedglassobj *glass = (tintedglassobj *)prop->obj;
	*checkfade = 0;
	if (!glass) {
		return;
	}
	glass->opacity = g_TintedGlassEnabled
			? 255
			: (s16)glassCalculateOpacity(&prop->pos, glass->xludist, glass->opadist, glass->unk64);
	if (glass->portalnum >= 0 && playercount == 1) {
		if (glass->portalnum >= bgGetNumPortals()) {
			if (!s_warnedPortal) {
				s_warnedPortal = true;
				sysLogPrintf(LOG_WARNING, "GLASS: portal %d outside the portal table -- treated as none",
						glass->portalnum);
			}
			return;
		}
		bgSetPortalOpenState(glass->portalnum, glass->opacity != 255);
	}
}

// [SECTION] beams

Gfx *propsRenderBeams(Gfx *gdl)
{
	s32 guard = 0;
	for (prop *prop = g_Vars.activeprops; prop && guard < g_Vars.maxprops + 1; prop = prop->next, guard++) {
		if (prop->type == PROPTYPE_CHR && prop->chr) {
			chrdata *chr = prop->chr;
			if (chr->race == RACE_ROBOT) {
				for (s32 i = 0; i < 2; i++) {
					if (chr->unk348[i] && chr->unk348[i]->beam) {
						gdl = beamRender(gdl, chr->unk348[i]->beam, 1, 1);
					}
				}
			} else {
				gdl = s_renderFireslots(gdl, chr);
			}
		} else if (prop->type == PROPTYPE_OBJ && prop->obj) {
			if (prop->obj->type == OBJTYPE_AUTOGUN) {
				autogunobj *gun = (autogunobj *)prop->obj;
				if (gun->beam) {
					gdl = beamRender(gdl, gun->beam, 1, 0);
				}
			} else if (prop->obj->type == OBJTYPE_CHOPPER) {
				chopperobj *chopper = (chopperobj *)prop->obj;
				if (chopper->fireslotthing && chopper->fireslotthing->beam) {
					gdl = beamRender(gdl, chopper->fireslotthing->beam, 1, 1);
				}
			}
		} else if (prop->type == PROPTYPE_PLAYER && prop->chr) {
			if (playermgrGetPlayerNumByProp(prop) != g_Vars.currentplayernum) {
				gdl = s_renderFireslots(gdl, prop->chr);
			}
		}
	}
	return gdl;
}

// [SECTION] radial shadows

Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour)
{
	Vtx *vertices = gfxAllocateVertices(4);
	u32 *colours = gfxAllocateColours(1);
	Mtx *mtx = gfxAllocateMatrix();
	if (!vertices || !colours || !mtx) {
		return gdl;
	}
	*colours = gfxColourEntry(colour);

	Mtxf place, view;
	const coord pos = {{{x, y + 2.0f, z}}};
	mtx4LoadYRotationWithTranslation(&pos, angle, &place);
	mtx4MultMtx4(camGetWorldToScreenMtxf(), &place, &view);
	mtxF2L(&view, mtx);

	const s16 r = (s16)(s32)radius;
	const s16 corners[4][2] = {{(s16)-r, (s16)-r}, {(s16)-r, r}, {r, r}, {r, (s16)-r}};
	for (s32 i = 0; i < 4; i++) {
		vertices[i] = {};
		vertices[i].x = corners[i][0];
		vertices[i].y = 0;
		vertices[i].z = corners[i][1];
		vertices[i].colour = 0;
	}

	textureconfig *tex = g_TexShadowConfigs;
	if (tex) {
		const s16 w = (s16)(tex->width * 32 - 1);
		const s16 h = (s16)(tex->height * 32 - 1);
		const s16 st[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
		for (s32 i = 0; i < 4; i++) {
			vertices[i].s = st[i][0];
			vertices[i].t = st[i][1];
		}
		texSelect(&gdl, tex, 4, 1, 2, 1, nullptr);
	} else {
		texSelect(&gdl, nullptr, 1, 1, 2, 1, nullptr);
	}

	gdl = s_emit(gdl, 0xb7000000, 0x2000);
	gdl = s_emit(gdl, 0x01020040, s_addr(mtx));
	gdl = s_emit(gdl, 0x07000004, s_addr(colours));
	gdl = s_emit(gdl, 0x04300030, s_addr(vertices));
	gdl = s_emit(gdl, 0xb1000002, 0x3210);
	return gdl;
}

} // extern "C"
