/*
 * The weapon tick: each frame a weapon object's fuse (timer240, in 240ths)
 * moves on. -1 is not armed; above 1 it counts down (a grenade's burn, a
 * mine's arming); 1 is armed and waiting for a trigger (proximity, remote
 * signal); 0 goes off at the next tick. After an explosion was made a mine
 * goes back to -1. The steps run in a fixed order: the clean-up after a dead
 * owner, grenades and sticky shells, N-bombs, rockets, custom weapons'
 * projectile graphs, timed, remote and proximity mines, custom weapons'
 * entity-graph detonation, the bolt's quiver and beam, and last the fading
 * of surplus weapons on screen.
 *
 * A device whose explosion could not be made (no explosion slot) keeps 0
 * and tries again next tick; a grenade or rocket is removed regardless; a
 * timed mine whose explosion fails stays inert.
 */
#include "game/weaponobj.h"

#include "weaponobj_local.h"

#include "game/chr.h"
#include "game/chrai.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/projectile.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "weapon_graph_registry.h"

#include <cmath>
#include <cstring>

namespace {

constexpr s32 EXPTYPE_DEFAULT = 13;
constexpr s32 EXPTYPE_BIG = 17;
constexpr s32 EXPTYPE_LAUNCHER3 = 21;
constexpr s32 EXPTYPE_DRAGON = 23;
/* An impact graph's explosion when it names no type. */
constexpr s32 EXPTYPE_IMPACT = 17;
constexpr s32 EXPTYPE_IMPACT_BIG = 22;
constexpr f32 PROXY_PLAYER_RANGE = 250.0f;
constexpr s32 STICKY_LOOSE_AT = 7;
constexpr coord STICKY_FALL_SPEED = {{{0.0f, -10.0f, 0.0f}}};
/* A wall hugger's default fall threshold, in 240ths. */
constexpr s32 WALL_FALL_AT = 8;
/* What blocks a graph proximity device's view of the player. */
constexpr u32 GRAPH_PROXY_LOS_TYPES = 2111;
constexpr u16 GRAPH_PROXY_LOS_GEOFLAGS = 16;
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

/* A stuck device lets go of what it hangs on and drops at speed (armed: it goes off on what it meets next). */
void s_stickyShellComesLoose(prop *prop, weaponobj *w, const coord &speed)
{
	func0f0685e4(prop);
	if (!w->base.projectile) {
		w->timer240 = 2;
		return;
	}
	struct prop *top = s_topParent(prop);
	projectile *rec = (w->base.hidden & OBJHFLAG_PROJECTILE) ? w->base.projectile : nullptr;
	if (top != prop && (top->type == PROPTYPE_CHR || top->type == PROPTYPE_PLAYER) && top->chr) {
		top->chr->hidden |= 0x1;
	} else if (rec) {
		rec->ownerprop = nullptr;
		rec->flags |= PROJECTILEFLAG_AIRBORNE;
	}
	w->timer240 = 1;
	projectileSetSticky(prop);
	if (rec) {
		rec->speed = speed;
		mtx4LoadIdentity(&rec->mtx);
		rec->obj = &w->base;
		rec->unk0d8 = g_Vars.lvframenum;
	}
}

/* The players whose detonation requests of this frame reach the mine (co-operative owner 2 answers the
 * main and co-op players); 0 for none. */
u32 s_remoteRequesters(prop *prop, weaponobj *w)
{
	u32 pending = (u32)g_PlayersDetonatingMines;
	if (!pending) {
		return 0;
	}
	if (struct prop *ownerprop = s_ownerPlayerProp(w)) {
		if (s_topParent(prop) == ownerprop) {
			return 0;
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
		return pending & mask;
	}
	// Owner numbers beyond the 8 players have no player behind them: nobody's detonator reaches them.
	return owner < 8 ? pending & (1u << owner) : 0;
}

bool s_remoteRequested(prop *prop, weaponobj *w)
{
	return s_remoteRequesters(prop, w) != 0;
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

/* A graph's fall threshold in sixtieths as 240ths, clamped; the default when it is not positive. */
s32 s_wallFallAt(f32 threshold60)
{
	if (!(threshold60 > 0.0f)) {
		return WALL_FALL_AT;
	}
	return threshold60 >= 32767.0f ? 32767 : weaponGraphClampTicks240(weaponGraphTicks60To240((s32)threshold60));
}

/* The owner died this frame: a custom device whose entity graph cleans up after its owner goes off or goes away. */
void s_tickOwnerCleanup(prop *prop, weaponobj *w)
{
	const s32 owner = s_owner(w);
	if (owner >= 32 || !((u32)g_PlayersOwnerCleanupPending & (1u << owner))) {
		return;
	}
	const weapon_graph_entity_runtime_t *entity = weaponGetEntityGraphForGameplay(w);
	if (!entity || !entity->has_owner_cleanup) {
		return;
	}
	if (strcmp(entity->owner_death_behavior, "explode") == 0) {
		w->timer240 = 0;
	} else if (strcmp(entity->owner_death_behavior, "delete") == 0) {
		propUnsetDangerous(prop);
		w->base.hidden |= OBJHFLAG_REMOVE;
	}
}

/*
 * A custom weapon's projectile graph: a wall hugger drops from the wall once its stick time runs below the fall
 * threshold and goes off on what it meets; an impact consumed on hit goes off at 0; a timer burns to 0 and then
 * expires or goes off. Without any of these, a custom rocket goes off at 0 as the built-in ones do. Returns whether
 * one of these ran the fuse.
 */
bool s_tickCustomProjectile(prop *prop, weaponobj *w)
{
	const weapon_graph_projectile_runtime_t *g = weaponGetCustomProjectileGraph(w);
	const bool impact = g && g->has_impact && g->impact_consume_on_hit;
	if (g && (g->has_wall_hugger || impact || g->has_timer)) {
		if (g->has_wall_hugger && w->timer240 > 1) {
			if (s_runDown(w) < s_wallFallAt(g->wall_fall_threshold)) {
				const coord fall = {{{g->wall_fall_vec[0], g->wall_fall_vec[1], g->wall_fall_vec[2]}}};
				s_stickyShellComesLoose(prop, w, fall);
			}
		} else if (g->has_wall_hugger && w->timer240 == 0) {
			s_explode(prop, w, effectGraphResolveExplosionType(g->wall_explosion_ref, s_defaultExpType(w)), false);
		} else if (impact && w->timer240 == 0) {
			const s32 fallback = g->impact_exptype >= 0 ? g->impact_exptype
				: (w->base.flags2 & OBJFLAG2_WEAPON_BIGEXPLOSION) ? EXPTYPE_IMPACT_BIG : EXPTYPE_IMPACT;
			s_explode(prop, w, effectGraphResolveExplosionType(g->impact_explosion_ref, fallback), true);
			s_releaseSteering(w);
		} else if (g->has_timer && w->timer240 >= 0) {
			if (s_runDown(w) < 0) {
				w->timer240 = 0;
			}
			if (w->timer240 == 0) {
				propUnsetDangerous(prop);
				if (g->timer_expire_policy == 1) {
					w->base.hidden |= OBJHFLAG_REMOVE;
				} else {
					s_explode(prop, w, s_defaultExpType(w), true);
					s_releaseSteering(w);
				}
			}
		}
		return true;
	}
	if (weaponIsCustomRocket(w)) {
		if (w->timer240 == 0) {
			s_explode(prop, w, s_defaultExpType(w), true);
			s_releaseSteering(w);
		}
		return true;
	}
	return false;
}

/* Whether a request that reached the device came from the detonator its graph names (any, when it names none). */
bool s_graphSignalCounts(const weapon_graph_entity_runtime_t *e, u32 requesters)
{
	for (s32 pn = 0; pn < 8; pn++) {
		if ((requesters & (1u << pn)) && weaponGraphEntityRemoteSignalMatches(e, g_PlayersDetonatingWeaponnum[pn])) {
			return true;
		}
	}
	return false;
}

/* Whether the current player, near enough, may set off the graph's proximity device. */
bool s_graphProxyTriggers(prop *prop, weaponobj *w, const weapon_graph_entity_runtime_t *e)
{
	if (!s_currentPlayerWithin(prop, e->proxy_radius > 0.0f ? e->proxy_radius : PROXY_PLAYER_RANGE)) {
		return false;
	}
	const player *cur = g_Vars.currentplayer;
	const bool isowner = cur->prop == s_ownerPlayerProp(w);
	if ((e->proxy_owner_filter_mode == 1 && isowner) || (e->proxy_owner_filter_mode == 2 && !isowner)) {
		return false;
	}
	if ((e->proxy_team_filter_mode == 1 || e->proxy_target_filter_mode == 1) && g_Vars.normmplayerisrunning) {
		chrdata *ownerchr = mpGetChrFromPlayerIndex(s_owner(w));
		if (!ownerchr || !cur->prop->chr || !chrCompareTeams(ownerchr, cur->prop->chr, 2)) {
			return false;
		}
	}
	if (e->proxy_line_of_sight
		&& !cdTestLos05(&prop->pos, prop->rooms, &cur->prop->pos, cur->prop->rooms, GRAPH_PROXY_LOS_TYPES,
			GRAPH_PROXY_LOS_GEOFLAGS)) {
		return false;
	}
	return true;
}

/*
 * A custom weapon's entity graph that detonates it: by a remote signal (the mines' owner rules, and only the named
 * detonator's), a timed countdown (primary function), a proximity trigger (the graph's radius and filters) or an
 * N-bomb storm alone. At its end it starts a storm or goes off with the graph's explosion. Returns whether the graph
 * has any of these.
 */
bool s_tickEntityDetonation(prop *prop, weaponobj *w)
{
	const weapon_graph_entity_runtime_t *e = weaponGetEntityGraphForGameplay(w);
	if (!e || !(e->has_remote_detonatable || e->has_timed_detonatable || e->has_proxy_trigger || e->has_nbomb_storm)) {
		return false;
	}
	bool storm = false;
	if (e->has_remote_detonatable) {
		if (const u32 requesters = s_remoteRequesters(prop, w); requesters && s_graphSignalCounts(e, requesters)) {
			w->timer240 = 0;
			storm = e->remote_signal_mode == 1;
		}
		if (w->timer240 > 1 && s_runDown(w) < 1) {
			w->timer240 = 1;
		}
	}
	if (e->has_timed_detonatable) {
		if (w->gunsettings.weaponfunc == 0 && w->timer240 > 0 && s_runDown(w) <= 0) {
			w->timer240 = 0;
			if (e->timed_on_expire_mode == 1) {
				storm = true;
			} else if (e->timed_on_expire_mode == 2) {
				propUnsetDangerous(prop);
				w->base.hidden |= OBJHFLAG_REMOVE;
				w->timer240 = -1;
				return true;
			}
		}
	} else if (e->has_proxy_trigger) {
		if (w->timer240 > 1) {
			if (s_runDown(w) < 2) {
				w->timer240 = 1;
				weaponRegisterProxy(w);
			}
		} else if (w->timer240 == 1 && s_graphProxyTriggers(prop, w, e)) {
			w->timer240 = 0;
			storm = e->proxy_on_trigger_mode == 1;
		}
	} else if (e->has_nbomb_storm && !e->has_remote_detonatable && w->timer240 > 0) {
		if (s_runDown(w) < 0) {
			w->timer240 = 0;
		}
		storm = w->timer240 == 0;
	}
	if (storm) {
		nbombCreateStorm(&prop->pos, strcmp(e->storm_owner_transfer, "none") == 0 ? nullptr : s_stormOwner(w));
		propUnsetDangerous(prop);
		w->timer240 = -1;
		if (e->storm_delete_carrier) {
			w->base.hidden |= OBJHFLAG_REMOVE;
		}
		s_releaseSteering(w);
	} else if (w->timer240 == 0) {
		const s32 fallback = e->armed_exptype >= 0 ? e->armed_exptype : s_defaultExpType(w);
		if (s_explode(prop, w, effectGraphResolveExplosionType(e->explosion_ref, fallback), false)) {
			w->timer240 = -1;
			s_releaseSteering(w);
		}
	}
	return true;
}

void s_tickFuses(prop *prop, weaponobj *w)
{
	const s32 num = w->gunsettings.weaponnum, func = w->gunsettings.weaponfunc;

	if (num >= WEAPON_CATALOG_FIRST) {
		// The projectile graph's arm wins over the entity graph's where both would run the fuse.
		if (!s_tickCustomProjectile(prop, w)) {
			s_tickEntityDetonation(prop, w);
		}
		return;
	}

	if ((num == WEAPON_GRENADE && func == 0) || num == WEAPON_GRENADEROUND) {
		if (w->timer240 < 0) {
			return;
		}
		if (num == WEAPON_GRENADEROUND && func == 1 && w->timer240 > 1) {
			s_runDown(w);
			if (w->timer240 <= STICKY_LOOSE_AT) {
				s_stickyShellComesLoose(prop, w, STICKY_FALL_SPEED);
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
	s_tickOwnerCleanup(prop, w);
	s_tickFuses(prop, w);
	if (w->gunsettings.weaponnum == WEAPON_BOLT) {
		s_tickBolt(prop, w);
	}
	s_tickFade(prop, w);
	return TICKOP_NONE;
}
