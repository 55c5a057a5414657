/*
 * The radar: a small disc in the upper right of each player's view with a
 * blip for the other players, simulants, co-operative buddies and R-Tracker
 * targets, placed by bearing relative to the player's facing and by range
 * (250 world units per pixel, the rim at 16 pixels with half alpha).
 *
 * Team numbers, buddy and simulant counts come from match setups, saves and
 * the network: a team above 7 takes team colour 7, `numaibuddies` is held to
 * the buddy slots and `g_BotCount` to the simulant table.
 */
#include "game/radar.h"

#include <cmath>

#include "game/cheats.h"
#include "game/gamefile_svc.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "gamesettings.h"

extern "C" {

// Draws the radar for the current player's view into a display list. radarRender checks that it
// may show, sets g_ScaleX, has radarPlace choose the centre and draws the disc. Then come the
// blips: other players, buddies, simulants, scenario extras, tracked props and last the player's
// own, so later ones cover earlier ones. A blip's offset from the player comes from s_offset and
// goes to radarDrawDot, which reads the shared g_RadarX, g_RadarY and g_ScaleX, so those must be
// set first. Drawing functions return the advanced list pointer, and the caller must carry it on.
s32 optionsGetEffectiveScreenSize(void);
extern s32 g_ScaleX;
extern s32 g_ViRes;

// The disc's centre, worked out anew by radarPlace for each view; x is in units before the
// g_ScaleX multiplication, y in screen pixels.
s32 g_RadarX;
s32 g_RadarY;
s32 g_RadarYIndicatorsEnabled = 1;
// Red, green and blue sit in the upper three bytes; radarDrawDot fills the low byte with the
// alpha.
u32 g_TeamColours[8] = {0xff000000, 0x0055ff00, 0x00ff0000, 0xffff0000, 0xff880000, 0xaa44ff00, 0x80808000,
	0xffffff00};

#define RADAR_GREEN 0x00ff0000
#define MPOPTION_TEAMS 0x2
#define MPOPTION_NORADAR 0x4
#define MPOPTION_NOPLAYERBLIPS 0x4000000
#define CHRHFLAG_CLOAKED 0x20000000
#define DEVICE_RTRACKER 0x10
#define CHEAT_RTRACKER 26

// Writes one command in place and returns the next slot; a caller that drops the result overwrites
// this command with its next one.
static Gfx *s_emit(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

// Turns a team bit mask into a table index by taking the lowest set bit: 0x04 gives 2 and 0x06
// gives 1. A mask with none of the low eight bits set gives 0.
s32 radarGetTeamIndex(s32 team)
{
	for (s32 i = 0; i < 8; i++) {
		if (team & (1 << i)) {
			return i;
		}
	}
	return 0;
}

static u32 s_teamColour(s32 team)
{
	return g_TeamColours[team < 0 ? 0 : team > 7 ? 7 : team];
}

// Offsets in pixels from the blip's centre, ordered by axis (x1, x2, y1, y2) and not as corner
// pairs.
struct rect {
	s8 x1, x2, y1, y2;
};

static const rect kPlainOuter[] = {{-2, 2, -2, 2}};
static const rect kPlainInner[] = {{-1, 1, -1, 1}};
// Screen y grows downwards, so the narrow tip lies at the smaller y values. Each inner shape sits
// one pixel within its outer one, which leaves a border.
static const rect kUpOuter[] = {{-3, 2, -1, 2}, {-2, 1, -2, -1}};
static const rect kUpInner[] = {{-2, 1, 0, 1}, {-1, 0, -1, 0}};
static const rect kDownOuter[] = {{-3, 2, -2, 1}, {-2, 1, 1, 2}};
static const rect kDownInner[] = {{-2, 1, -1, 0}, {-1, 0, 0, 1}};
static const rect kPlayerOuter[] = {{-2, 1, 2, 3}, {-3, 2, -1, 2}, {-2, 1, -2, -1}};
static const rect kPlayerInner[] = {{-1, 0, 1, 2}, {-2, 1, 0, 1}, {-1, 0, -1, 0}};

// Only x is multiplied by g_ScaleX. Corners are packed as quarter pixels in 12-bit fields: x2 =
// 281 at scale 2 becomes 562, then 2248. The masks keep one coordinate from spilling into its
// neighbour.
static Gfx *s_part(Gfx *gdl, const rect *rects, s32 n, s32 x, s32 y, u32 colour)
{
	gdl = textSetPrimColour(gdl, colour);
	for (s32 i = 0; i < n; i++) {
		const rect &r = rects[i];
		const s32 x1 = (x + r.x1) * g_ScaleX, x2 = (x + r.x2) * g_ScaleX;
		const s32 y1 = y + r.y1, y2 = y + r.y2;
		// The wide fill: the lower-right corner first.
		gdl = s_emit(gdl, 0xe4000000u | ((u32)(x2 * 4) & 0xfff) << 12 | ((u32)(y2 * 4) & 0xfff),
			((u32)(x1 * 4) & 0xfff) << 12 | ((u32)(y1 * 4) & 0xfff));
	}
	return text0f153838(gdl);
}

Gfx *radarDrawDot(Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2, s32 swapcolours)
{
	player *p = g_Vars.currentplayer;
	// The 180 degrees put what lies ahead at the top. With vv_theta 0 and offset (0, 0, 1000) the
	// angle is 180, the cosine -1 and r 4, so the blip lands 4 pixels above the centre.
	const f32 deg = atan2f(offset->x, offset->z) * 180.0f / 3.1415927f + p->vv_theta + 180.0f;
	const f32 a = deg * 3.1415927f / 180.0f;
	// Height is left out of the range; it only selects the shape further down.
	f32 r = sqrtf(offset->x * offset->x + offset->z * offset->z) * 0.004f;
	bool rim = false;
	if (r >= 16.0f) {
		// Holding the radius and not x and y keeps the bearing: a prop 5000 units away would be 20
		// pixels out and is drawn at 16 in the same direction.
		r = 16.0f;
		rim = true;
	}
	const s32 x = g_RadarX + (s32)(sinf(a) * r);
	const s32 y = g_RadarY + (s32)(cosf(a) * r);
	const u32 alpha = rim ? 127 : 255;
	// The caller's low byte is replaced, so colours may be passed with a zero alpha, and a colour2
	// of 0 becomes a black border.
	colour1 = (colour1 & 0xffffff00) | alpha;
	colour2 = (colour2 & 0xffffff00) | alpha;

	const rect *outer = kPlainOuter, *inner = kPlainInner;
	s32 nouter = 1, ninner = 1;
	// Tested before the height shapes, so the player's own blip keeps its shape.
	if (prop && prop == p->prop) {
		outer = kPlayerOuter, inner = kPlayerInner, nouter = ninner = 3;
	} else if (g_RadarYIndicatorsEnabled && offset->y > 250.0f) {
		outer = kUpOuter, inner = kUpInner, nouter = ninner = 2;
	} else if (g_RadarYIndicatorsEnabled && offset->y < -250.0f) {
		outer = kDownOuter, inner = kDownInner, nouter = ninner = 2;
	}
	// The outer shape must go first, since the inner one is painted over its middle.
	gdl = s_part(gdl, outer, nouter, x, y, swapcolours ? colour1 : colour2);
	return s_part(gdl, inner, ninner, x, y, swapcolours ? colour2 : colour1);
}

// Position and half size are both scaled in x, so the disc stays round in the high-resolution
// mode. With no texture config none is selected and 32 by 32 stands in for its size.
Gfx *radarRenderBackground(Gfx *gdl, struct textureconfig *tconfig, s32 x, s32 y, s32 halfsize)
{
	gdl = text0f153628(gdl);
	if (tconfig) {
		texSelect(&gdl, tconfig, 2, 0, 2, 1, nullptr);
	}
	f32 pos[2] = {(f32)(x * g_ScaleX), (f32)y};
	f32 size[2] = {(f32)(halfsize * g_ScaleX), (f32)halfsize};
	func0f0b278c(&gdl, pos, size, tconfig ? tconfig->width : 32, tconfig ? tconfig->height : 32, 0, 0, 0, 0, 255, 0,
		40, 0, 0);
	return text0f153780(gdl);
}

// A null chr counts as not alive, so callers need no test of their own.
static bool s_alive(const chrdata *chr)
{
	return chr && chr->actiontype != 4 && chr->actiontype != 5;
}

// Needs a current player with a prop; radarRender returns early without them.
static struct coord s_offset(const struct prop *prop)
{
	const player *p = g_Vars.currentplayer;
	struct coord d;
	d.x = prop->pos.x - p->prop->pos.x;
	d.y = prop->pos.y - p->prop->pos.y;
	d.z = prop->pos.z - p->prop->pos.z;
	return d;
}

Gfx *radarRenderRTrackedProps(Gfx *gdl)
{
	// The active section ends at its tail; the paused props link on after it.
	for (struct prop *prop = g_Vars.activeprops; prop; prop = prop->next) {
		struct coord d = s_offset(prop);
		if (prop->type == PROPTYPE_CHR) {
			const chrdata *chr = prop->chr;
			if (chr && chr->rtracked && s_alive(chr) && !(chr->hidden & CHRHFLAG_CLOAKED)) {
				gdl = radarDrawDot(gdl, prop, &d, 0xff000000, 0, 0);
			}
		} else if (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON) {
			const defaultobj *obj = prop->obj;
			if (!obj) {
				continue;
			}
			// Tested before the cheat's flag, so an object with both flags gets one blip, in this
			// colour.
			if (obj->flags3 & 0x40) {
				gdl = radarDrawDot(gdl, prop, &d, 0xffff0000, 0, 0);
			} else if (prop->type == PROPTYPE_OBJ && (obj->flags3 & 0x800) && cheatIsActive(CHEAT_RTRACKER)) {
				gdl = radarDrawDot(gdl, prop, &d, 0x0000ff00, 0, 0);
			}
		}
		if (prop == g_Vars.activepropstail) {
			break;
		}
	}
	return gdl;
}

// Reads the current player's statistics whatever p is; both callers pass the current player. An
// index outside the table gives null, which hides the radar in s_visible and gives green in
// radarRender.
static const mpplayerconfig *s_config(const player *p)
{
	(void)p;
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	return mpindex >= 0 && mpindex < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[mpindex] : nullptr;
}

static bool s_visible(const player *p)
{
	if (p->mpmenuon || p->isdead) {
		return false;
	}
	if (g_Vars.mplayerisrunning) {
		if (g_Vars.normmplayerisrunning && (g_MpSetup.options & MPOPTION_NORADAR)) {
			return false;
		}
		const mpplayerconfig *cfg = s_config(p);
		return cfg && (cfg->base.displayoptions & 0x4);
	}
	// An inhibited device counts as off even while it is active.
	const u32 devices = p->devicesactive & ~p->devicesinhibit;
	return (devices & DEVICE_RTRACKER) || (g_MissionConfig.iscoop && g_Vars.coopradaron);
}

void radarPlace(void)
{
	player *p = g_Vars.currentplayer;
	const s32 players = playerGetCount();
	const s32 pn = g_Vars.currentplayernum;
	const bool vsplit = optionsGetScreenSplit() == 1;
	// Dividing by g_ScaleX brings the right edge to HUD units: a 640 wide view at scale 2 gives
	// 320, and the centre goes to 279.
	const s32 R = (p->viewleft + p->viewwidth) / g_ScaleX;
	const s32 T = p->viewtop;
	g_RadarX = R - 41;
	g_RadarY = T + 26;
	if (players == 2) {
		if (vsplit) {
			g_RadarX += pn == 0 ? 16 : 0;
		} else {
			g_RadarX -= 7;
			g_RadarY -= pn == 1 ? 8 : 0;
		}
	} else if (players >= 3) {
		g_RadarX = (pn == 1 || pn == 3) ? R - 48 : R - 34;
		g_RadarY = (pn == 0 || pn == 1) ? T + 24 : T + 18;
	} else if (optionsGetEffectiveScreenSize()) {
		g_RadarY -= 6;
	}
}

Gfx *radarRender(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (!p || !p->prop || !s_visible(p)) {
		return gdl;
	}
	// Must precede radarPlace, which divides by it.
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	radarPlace();
	const s32 players = playerGetCount();
	const bool anchored = players <= 1 || (players == 2 && optionsGetScreenSplit() == 0);
	if (anchored) {
		gdl = s_emit(gdl, 0x3affff8f, (u32)g_HudAlignModeR);
		if (players <= 1) {
			gdl = s_emit(gdl, 0x4500fffe, 2);
		}
	}
	gdl = radarRenderBackground(gdl, g_TexRadarConfigs, g_RadarX, g_RadarY, 16);
	gdl = func0f153134(gdl);
	gdl = s_emit(gdl, 0x45000000, 0);

	const bool normal = g_Vars.normmplayerisrunning != 0;
	const bool teams = normal && (g_MpSetup.options & MPOPTION_TEAMS);
	const bool blips = !(g_MpSetup.options & MPOPTION_NOPLAYERBLIPS);
	const s32 self = g_Vars.currentplayernum;

	if (blips) {
		for (s32 i = 0; i < 8; i++) {
			player *other = g_Vars.players[i];
			if (i == self || !other || !other->prop || !other->prop->chr || other->isdead
				|| (other->prop->chr->hidden & CHRHFLAG_CLOAKED)) {
				continue;
			}
			// A nonzero result replaces the standard blip. The list pointer goes by address so
			// that commands added there are kept.
			if (scenarioRadarChr(&gdl, other->prop)) {
				continue;
			}
			u32 colour = RADAR_GREEN;
			if (teams) {
				const s32 mpindex = g_Vars.playerstats[i].mpindex;
				if (mpindex >= 0 && mpindex < MAX_MPPLAYERCONFIGS) {
					// The config's team is already an index, unlike the bit mask in chr->team that
					// the simulants need converted.
					colour = s_teamColour(g_PlayerConfigsArray[mpindex].base.team);
				}
			}
			struct coord d = s_offset(other->prop);
			gdl = radarDrawDot(gdl, other->prop, &d, colour, 0, 0);
		}
	}

	// Buddies are drawn even when the option that hides player blips is set.
	if (!normal && g_MissionConfig.iscoop) {
		const s32 n = g_Vars.numaibuddies < 0 ? 0 : g_Vars.numaibuddies > 4 ? 4 : g_Vars.numaibuddies;
		for (s32 i = 0; i < n; i++) {
			struct prop *buddy = g_Vars.aibuddies[i];
			if (buddy && buddy->type == PROPTYPE_CHR && s_alive(buddy->chr)) {
				struct coord d = s_offset(buddy);
				gdl = radarDrawDot(gdl, buddy, &d, RADAR_GREEN, 0, 0);
			}
		}
	}

	if (normal && blips) {
		const s32 n = g_BotCount < 0 ? 0 : g_BotCount > MAX_MPBOTS ? MAX_MPBOTS : g_BotCount;
		for (s32 i = 0; i < n; i++) {
			chrdata *chr = g_MpBotChrPtrs[i];
			if (!chr || !chr->prop || chrIsDead(chr) || (chr->hidden & CHRHFLAG_CLOAKED)) {
				continue;
			}
			if (scenarioRadarChr(&gdl, chr->prop)) {
				continue;
			}
			const u32 colour = teams ? s_teamColour(radarGetTeamIndex(chr->team)) : RADAR_GREEN;
			struct coord d = s_offset(chr->prop);
			gdl = radarDrawDot(gdl, chr->prop, &d, colour, 0, 0);
		}
	}

	gdl = scenarioRadarExtra(gdl);
	// Tested again here because in co-op the radar can show without the device.
	if ((p->devicesactive & ~p->devicesinhibit) & DEVICE_RTRACKER) {
		gdl = radarRenderRTrackedProps(gdl);
	}
	if (!scenarioRadarChr(&gdl, p->prop)) {
		u32 colour = RADAR_GREEN;
		if (teams) {
			const mpplayerconfig *cfg = s_config(p);
			colour = cfg ? s_teamColour(cfg->base.team) : RADAR_GREEN;
		}
		// A zero offset gives radius 0, so the blip falls on the centre whatever the facing.
		struct coord zero = {};
		gdl = radarDrawDot(gdl, p->prop, &zero, colour, 0, 0);
	}
	gdl = s_emit(gdl, 0x3affff8f, 0);
	// Both resets come after the last blip, since radarDrawDot still needs the scale.
	g_ScaleX = 1;
	return gdl;
}

}
