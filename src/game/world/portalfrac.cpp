/*
 * Portal open fractions.
 *
 * Every portal carries a 4-bit fraction (bits 8-11: doors and freed glass
 * write it, the room lighting reads it) and an 8-bit one (bits 0-7: doors
 * write it); bits 12-15 carry nothing and are left as they are. Portal
 * numbers come from stage packages, so every setter and reader checks the
 * number against the portal count.
 */
#include "game/portal.h"

#include "game/setup.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

u16 *g_PortalXluFracs;
s32 g_NumPortalXluFracs;

} // extern "C"

static s32 s_Warnings;

/* Fractions are 0..1; a value past any sensible range (or not a number) would make the cast undefined. */
static s32 s_scaled(f32 frac, f32 scale)
{
	const f32 v = frac * scale;
	return v > -1e6f && v < 1e6f ? (s32)v : 0;
}

static bool s_valid(s32 portalnum, const char *what)
{
	if (portalnum < 0) {
		return false; // callers pass -1 for "no portal"
	}
	if (!g_PortalXluFracs || portalnum >= g_NumPortalXluFracs) {
		if (s_Warnings < 8) {
			s_Warnings++;
			sysLogPrintf(LOG_WARNING, "PORTAL: %s of portal %d ignored, the stage has %d portals", what, portalnum,
					g_NumPortalXluFracs);
		}
		return false;
	}
	return true;
}

extern "C" void portal0f0b65a8(s32 numportals)
{
	g_PortalXluFracs = nullptr;
	g_NumPortalXluFracs = 0;
	s_Warnings = 0;

	if (numportals > 0) {
		g_PortalXluFracs = (u16 *)mempAlloc(((u32)numportals * 2 + 15) & ~15u, MEMPOOL_STAGE);
		if (g_PortalXluFracs) {
			g_NumPortalXluFracs = numportals;
			for (s32 i = 0; i < numportals; i++) {
				g_PortalXluFracs[i] = 0;
			}
		}
	}
}

extern "C" void portalSetXluFrac(s32 portalnum, f32 frac)
{
	if (s_valid(portalnum, "4-bit fraction")) {
		const u16 v = (u16)(s_scaled(frac, 15.0f) & 0xf);
		g_PortalXluFracs[portalnum] = (u16)((g_PortalXluFracs[portalnum] & ~0x0f00) | (v << 8));
	}
}

extern "C" void portalSetXluFrac2(s32 portalnum, f32 frac)
{
	if (s_valid(portalnum, "8-bit fraction")) {
		const u16 v = (u16)(s_scaled(frac, 255.0f) & 0xff);
		g_PortalXluFracs[portalnum] = (u16)((g_PortalXluFracs[portalnum] & ~0x00ff) | v);
	}
}

/* A portal outside the table reads as fully open, as an unknown portal does nothing to the light. */
extern "C" f32 portalGetXluFrac(s32 portalnum)
{
	if (!s_valid(portalnum, "reading the 4-bit fraction")) {
		return 1.0f;
	}
	return (f32)((g_PortalXluFracs[portalnum] >> 8) & 0xf) * 0.06666667f;
}

extern "C" f32 portalGetXluFrac2(s32 portalnum)
{
	if (!s_valid(portalnum, "reading the 8-bit fraction")) {
		return 1.0f;
	}
	return (f32)(g_PortalXluFracs[portalnum] & 0xff) * 0.003921569f;
}

extern "C" void portalsReset(void)
{
	if (!g_PortalXluFracs) {
		return;
	}
	for (s32 i = 0; i < g_NumPortalXluFracs; i++) {
		portalSetXluFrac(i, 1.0f);
		portalSetXluFrac2(i, 1.0f);
	}

	// Glass stands closed for the light until it breaks.
	s32 steps = 0;
	for (prop *p = g_Vars.activeprops; p && steps <= g_Vars.maxprops; p = p->next, steps++) {
		if (p->type != PROPTYPE_OBJ || !p->obj) {
			continue;
		}
		s16 portalnum = -1;
		if (p->obj->type == OBJTYPE_TINTEDGLASS) {
			portalnum = ((tintedglassobj *)p->obj)->portalnum;
		} else if (p->obj->type == OBJTYPE_GLASS) {
			portalnum = ((glassobj *)p->obj)->portalnum;
		}
		if (portalnum >= 0) {
			portalSetXluFrac(portalnum, 0.0f);
		}
	}
}
