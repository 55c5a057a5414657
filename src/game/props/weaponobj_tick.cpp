/*
 * The weapon tick: each frame a weapon object's fuse (timer240, in 240ths)
 * moves on. -1 is not armed; above 1 it counts down (a grenade's burn, a
 * mine's arming); 1 is armed and waiting for a trigger (proximity, remote
 * signal); 0 goes off at the next tick. After an explosion was made a mine
 * goes back to -1. The steps run in a fixed order: grenades and sticky
 * shells, N-bombs, rockets, timed, remote and proximity mines, the bolt's
 * quiver and beam, and last the fading of surplus weapons on screen.
 *
 * A device whose explosion could not be made (no explosion slot) keeps 0
 * and tries again next tick; a grenade or rocket is removed regardless; a
 * timed mine whose explosion fails stays inert.
 */
#include "game/weaponobj.h"

#include "weaponobj_local.h"

#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/propobj.h"
#include "lib/vars.h"

#include <cmath>

namespace {

constexpr s32 EXPTYPE_DEFAULT = 13;
constexpr s32 EXPTYPE_BIG = 17;
constexpr s32 EXPTYPE_LAUNCHER3 = 21;
constexpr s32 EXPTYPE_DRAGON = 23;
constexpr f32 PROXY_PLAYER_RANGE = 250.0f;
constexpr s32 STICKY_LOOSE_AT = 7;
constexpr f32 BOLT_QUIVER_STEP = 0.02617994f;

s32 s_defaultExpType(const weaponobj *w)
{
	return (w->base.flags2 & OBJFLAG2_WEAPON_BIGEXPLOSION) ? EXPTYPE_BIG : EXPTYPE_DEFAULT;
}

/* The explosion; the weapon is removed when it was made, or always when removealways. */
bool s_explode(prop *prop, weaponobj *w, s32 exptype, bool removealways)
{
	const bool made = propExplode(prop, exptype) != 0;
	if (made || removealways) {
		w->base.hidden |= OBJHFLAG_REMOVE;
	}
	return made;
}

void s_releaseSteering(weaponobj *w)
{
	for (player *p : g_Vars.players) {
		if (p && p->slayerrocket == w) {
			p->slayerrocket = nullptr;
			p->visionmode = 3;
		}
	}
}

s32 s_owner(const weaponobj *w)
{
	return (s32)((w->base.hidden & OBJHFLAG_OWNERMASK) >> OBJHFLAG_OWNERSHIFT);
}

/* The owner's body: owner numbers index the 8 players; one with no player there owns nothing. */
prop *s_ownerPlayerProp(const weaponobj *w)
{
	const s32 owner = s_owner(w);
	if (owner >= 8 || !g_Vars.players[owner]) {
		return nullptr;
	}
	return g_Vars.players[owner]->prop;
}

/* The storm's owner: the owner's character during a normal multiplayer match, else none. */
prop *s_stormOwner(const weaponobj *w)
{
	if (!g_Vars.normmplayerisrunning) {
		return nullptr;
	}
	chrdata *chr = mpGetChrFromPlayerIndex(s_owner(w));
	return chr ? chr->prop : nullptr;
}

prop *s_topParent(prop *p)
{
	while (p->parent) {
		p = p->parent;
	}
	return p;
}

/* Runs the timer down by the frame's 240ths; the result may go below 0. */
s32 s_runDown(weaponobj *w)
{
	const s32 t = (s32)w->timer240 - g_Vars.lvupdate240;
	w->timer240 = (s16)(t < -32768 ? -32768 : t);
	return t;
}

void s_stickyShellComesLoose(prop *prop, weaponobj *w)
{
	func0f0685e4(prop);
	if (!w->base.projectile) {
		w->timer240 = 2;
		return;
	}
	struct prop *top = s_topParent(prop);
	if (top != prop && (top->type == PROPTYPE_CHR || top->type == PROPTYPE_PLAYER) && top->chr) {
		top->chr->hidden |= 0x1;
	}
	w->timer240 = 1;
	projectileSetSticky(prop);
}

/* Whether this frame's detonation requests reach the mine (co-operative owner 2 answers the
 * main and co-op players). */
bool s_remoteRequested(prop *prop, weaponobj *w)
{
	u32 pending = (u32)g_PlayersDetonatingMines;
	if (!pending) {
		return false;
	}
	if (struct prop *ownerprop = s_ownerPlayerProp(w)) {
		if (s_topParent(prop) == ownerprop) {
			return false;
		}
	}
	const s32 owner = s_owner(w);
	const bool coop = g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0;
	if (coop && owner == 2) {
		u32 mask = 0;
		if (g_Vars.varekplayernum >= 0 && g_Vars.varekplayernum < 8) {
			mask |= 1u << g_Vars.varekplayernum;
		}
		if (g_Vars.coopplayernum >= 0 && g_Vars.coopplayernum < 8) {
			mask |= 1u << g_Vars.coopplayernum;
		}
		return (pending & mask) != 0;
	}
	// Owner numbers beyond the 8 players have no player behind them: nobody's detonator reaches them.
	return owner < 8 && (pending & (1u << owner)) != 0;
}

bool s_currentPlayerWithin(const prop *prop, f32 range)
{
	const player *p = g_Vars.currentplayer;
	if (!p || !p->prop) {
		return false;
	}
	const f32 dx = p->prop->pos.x - prop->pos.x, dy = p->prop->pos.y - prop->pos.y,
		  dz = p->prop->pos.z - prop->pos.z;
	return dx * dx + dy * dy + dz * dz < range * range;
}

bool s_isProximityDevice(const weaponobj *w)
{
	const s32 num = w->gunsettings.weaponnum, func = w->gunsettings.weaponfunc;
	return num == WEAPON_PROXIMITYMINE || (num == WEAPON_DRAGON && func == 1) ||
		((num == WEAPON_GRENADE || num == WEAPON_NBOMB) && func == 1);
}

void s_startStorm(prop *prop, weaponobj *w)
{
	nbombCreateStorm(&prop->pos, s_stormOwner(w));
	propUnsetDangerous(prop);
	w->base.hidden |= OBJHFLAG_REMOVE;
	s_releaseSteering(w);
}

void s_tickFuses(prop *prop, weaponobj *w)
{
	const s32 num = w->gunsettings.weaponnum, func = w->gunsettings.weaponfunc;

	if ((num == WEAPON_GRENADE && func == 0) || num == WEAPON_GRENADEROUND) {
		if (w->timer240 < 0) {
			return;
		}
		if (num == WEAPON_GRENADEROUND && func == 1 && w->timer240 > 1) {
			s_runDown(w);
			if (w->timer240 <= STICKY_LOOSE_AT) {
				s_stickyShellComesLoose(prop, w);
			}
			return;
		}
		if (num == WEAPON_GRENADEROUND && func == 1 && w->timer240 == 1) {
			return;
		}
		if (s_runDown(w) < 0) {
			propUnsetDangerous(prop);
			s_explode(prop, w, func == 2 ? EXPTYPE_LAUNCHER3 : s_defaultExpType(w), true);
			s_releaseSteering(w);
		}
		return;
	}

	if (num == WEAPON_NBOMB && func == 0) {
		if (w->timer240 >= 0 && s_runDown(w) < 0) {
			s_startStorm(prop, w);
		}
		return;
	}

	if (num == WEAPON_ROCKET || num == WEAPON_HOMINGROCKET || num == WEAPON_SKROCKET) {
		if (w->timer240 == 0) {
			s_explode(prop, w, s_defaultExpType(w), true);
			s_releaseSteering(w);
		}
		return;
	}

	if (num == WEAPON_TIMEDMINE && func == 0) {
		if (w->timer240 >= 0 && s_runDown(w) < 0) {
			if (s_explode(prop, w, s_defaultExpType(w), false)) {
				w->timer240 = -1;
			}
		}
		return;
	}

	if (num == WEAPON_REMOTEMINE) {
		if (s_remoteRequested(prop, w)) {
			w->timer240 = 0;
		}
		if (w->timer240 > 1) {
			if (s_runDown(w) < 1) {
				w->timer240 = 1;
			}
		} else if (w->timer240 == 0) {
			if (s_explode(prop, w, s_defaultExpType(w), false)) {
				w->timer240 = -1;
			}
		}
		return;
	}

	if (s_isProximityDevice(w)) {
		if (w->timer240 > 1) {
			if (s_runDown(w) < 2) {
				w->timer240 = 1;
				weaponRegisterProxy(w);
			}
		} else if (w->timer240 == 1) {
			if (s_currentPlayerWithin(prop, PROXY_PLAYER_RANGE)) {
				w->timer240 = 0;
			}
		} else if (w->timer240 == 0) {
			if (num == WEAPON_NBOMB) {
				w->timer240 = -1;
				s_startStorm(prop, w);
			} else if (s_explode(prop, w, num == WEAPON_DRAGON ? EXPTYPE_DRAGON : s_defaultExpType(w), false)) {
				w->timer240 = -1;
			}
		}
	}
}

/* A landed bolt shakes about the vertical axis through its tip, less each tick. */
void s_tickBolt(prop *prop, weaponobj *w)
{
	if (w->timer240 > 1) {
		const s32 e = w->timer240 - 1;
		f32 angle = (f32)e / 12.0f * BOLT_QUIVER_STEP;
		if (e <= 11) {
			angle += (f32)w->timer240 / 12.0f * BOLT_QUIVER_STEP;
		}
		if (e & 1) {
			angle = -angle;
		}
		if (!w->base.projectile && !(w->base.hidden & (OBJHFLAG_PROJECTILE | OBJHFLAG_EMBEDDED))) {
			modelrodata_bbox *bbox = objFindBboxRodata(&w->base);
			const f32 tipz = bbox ? objGetLocalZMax(bbox) : 0.0f;
			f32(&rot)[3][3] = w->base.realrot;
			// The tip before the turn, in world space.
			const coord tip = {prop->pos.x + rot[2][0] * tipz, prop->pos.y + rot[2][1] * tipz,
				prop->pos.z + rot[2][2] * tipz};
			const f32 c = cosf(angle), s = sinf(angle);
			for (s32 row = 0; row < 3; row++) {
				const f32 x = rot[row][0], z = rot[row][2];
				rot[row][0] = x * c + z * s;
				rot[row][2] = z * c - x * s;
			}
			prop->pos.x = tip.x - rot[2][0] * tipz;
			prop->pos.y = tip.y - rot[2][1] * tipz;
			prop->pos.z = tip.z - rot[2][2] * tipz;
			func0f069c70(&w->base, 0, 1);
		}
		w->timer240--;
	} else if (w->timer240 < 0) {
		const s32 beam = boltbeamFindByProp(prop);
		if (beam >= 0) {
			boltbeamSetTailPos(beam, &prop->pos);
			boltbeamIncrementHeadPos(beam, 3000.0f, 0);
			if (!w->base.projectile || (w->base.hidden & OBJHFLAG_BOUNCED)) {
				w->timer240 = 0;
				boltbeamSetAutomatic(beam, 1400.0f);
			}
		} else if (!w->base.projectile) {
			w->timer240 = 0;
		}
	}
	if (w->timer240 == 0 || w->timer240 == 1) {
		s_releaseSteering(w);
	}
}

void s_tickFade(prop *prop, weaponobj *w)
{
	if (w->base.flags3 & OBJFLAG3_FADINGOUT) {
		w->fadeouttimer60 = (s8)((s32)w->fadeouttimer60 - g_Vars.lvupdate60 < -128
				? -128
				: (s32)w->fadeouttimer60 - g_Vars.lvupdate60);
		if (w->fadeouttimer60 <= 0) {
			w->base.hidden |= OBJHFLAG_REMOVE;
		}
	}
	if ((w->base.flags3 & OBJFLAG3_CANFADEOUT) && (prop->flags & PROPFLAG_ONSCREEN)) {
		g_Vars.hardfreeabletally++;
		if (g_Vars.hardfreeabletally > WEAPON_MAX_ONSCREEN_HARDFREEABLE) {
			w->fadeouttimer60 = 60;
			w->base.flags3 &= ~OBJFLAG3_CANFADEOUT;
			w->base.flags3 |= OBJFLAG3_FADINGOUT;
		}
	}
}

} // namespace

extern "C" s32 weaponTick(prop *prop)
{
	if (!prop || prop->type != PROPTYPE_WEAPON || !prop->weapon) {
		return TICKOP_NONE;
	}
	weaponobj *w = prop->weapon;
	s_tickFuses(prop, w);
	if (w->gunsettings.weaponnum == WEAPON_BOLT) {
		s_tickBolt(prop, w);
	}
	s_tickFade(prop, w);
	return TICKOP_NONE;
}
