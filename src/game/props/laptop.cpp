/*
 * Thrown laptops: each player slot has one sentry record (g_ThrownLaptops)
 * and one latch entry that keeps the weapon-graph settings the autogun and
 * alarm ticks read for that sentry. An entry is valid from the deploy until
 * the stage is reset; entries past the record pool (or past 12) are never
 * handed out.
 *
 * A deploy turns a thrown laptop (or a custom weapon whose graphs deploy a
 * turret) into a sentry owned by its thrower's slot. A second deploy from the
 * same slot replaces the first (with a small explosion unless the graph says
 * to delete it quietly) or is refused when the graph says "deny". The
 * thrower's ammunition moves into the sentry only once the sentry exists.
 */
#include "game/weaponobj.h"

#include "weaponobj_local.h"

#include "assetcatalog_svc.h"
#include "game/bgun.h"
#include "game/chr.h"
#include "game/explosion.h"
#include "game/modelmgr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/setup_modeldef.h"
#include "lib/vars.h"
#include "system.h"
#include "weapon_graph_registry.h"

#include <cmath>
#include <cstring>

namespace {

constexpr s32 SENTRY_RESERVE_DEFAULT = 200;
// One below SENTRY_AMMO_UNLIMITED, so a graph reserve of 300 becomes 254 rounds and cannot turn
// into the unlimited value.
constexpr s32 SENTRY_RESERVE_MAX = 254;
constexpr s32 SENTRY_AMMO_UNLIMITED = 255;
constexpr s32 CHEAT_UNLIMITEDSENTRYAMMO = 19;
constexpr s32 EXPTYPE_SENTRY_REPLACED = 3;
constexpr f32 SENTRY_AIMDIST_DEFAULT = 5000.0f;
constexpr f32 SENTRY_TURNSPEED_DEFAULT = 0.0697f;
constexpr s32 SENTRY_BEAMINTERVAL_DEFAULT = 4;
constexpr u32 SENTRY_FLAGS = 0x21080000; /* alerted, ignores no-weapon damage, pickup disabled */
constexpr u32 SENTRY_FLAGS3_UPRIGHT = 0x08000000;
constexpr u32 OBJFLAG3_USABLE = 0x00010000;
constexpr s32 LAST_PLAIN_WEAPON = 85;

bool s_is(const char *field, const char *value)
{
	return field && strcmp(field, value) == 0;
}

bool s_positive(f32 v)
{
	// The finite test turns away NaN and infinity from graph data; both callers then use their
	// default.
	return std::isfinite(v) && v > 0.0f;
}

// The slot picks the sentry record, the latch entry and the beam, so laptopDeploy checks its range
// before indexing with it.
s32 s_slotOf(chrdata *chr)
{
	if (g_Vars.normmplayerisrunning) {
		return mpPlayerGetIndex(chr);
	}
	return playermgrGetPlayerNumByProp(chr->prop);
}

struct model *s_instantiate(modeldef *def)
{
	return def ? modelmgrInstantiateModelWithoutAnim(def) : nullptr;
}

/* The sentry's rounds, taken from the thrower's stock where it has one. */
s32 s_takeAmmo(chrdata *chr, s32 carrier, s32 reserve)
{
	if (chr->aibot) {
		return botactTryRemoveAmmoFromReserve(chr->aibot, carrier, 0, reserve);
	}
	if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		// The cheat returns before the stock is read, so the thrower keeps those rounds.
		if (cheatIsActive(CHEAT_UNLIMITEDSENTRYAMMO)) {
			return SENTRY_AMMO_UNLIMITED;
		}
		const s32 have = bgunGetAmmoQtyForWeapon((u32)carrier, 0);
		// With a reserve of 200, a stock of 120 gives 120 and leaves 0, and a stock of 300 gives
		// 200 and leaves 100. An empty stock gives 0, which does not stop the deploy.
		const s32 given = have < reserve ? (have > 0 ? have : 0) : reserve;
		bgunSetAmmoQtyForWeapon((u32)carrier, 0, (u32)(have - given));
		return given;
	}
	return SENTRY_AMMO_UNLIMITED;
}

// Clears the entry first, so no setting of the slot's previous sentry survives into the new one.
void s_fillLatch(thrownlaptoplatch *latch, s32 carrier, const weapon_graph_projectile_runtime_t *proj,
	const weapon_graph_entity_runtime_t *entity)
{
	memset(latch, 0, sizeof(*latch));
	latch->recoverweaponnum = carrier;
	// Without graph data valid stays 0 and the entry holds just the weapon number.
	if (!proj && !entity) {
		return;
	}
	latch->valid = 1;
	const bool autogun = entity && entity->has_autogun;
	if (autogun) {
		// A cadence that is not finite skips the conversion and gets an interval of 1.
		latch->fireinterval = std::isfinite(entity->autogun_fire_cadence)
			? weaponGraphAutogunFireInterval(entity->autogun_fire_cadence)
			: 1;
		latch->alternate = entity->autogun_alternate_muzzles;
		latch->ffsuppress = entity->autogun_friendly_fire_suppression;
		latch->pickuprecover = entity->autogun_pickup_recover;
		latch->beaminterval = entity->autogun_beam_interval_ticks60 >= 1 ? entity->autogun_beam_interval_ticks60
										: SENTRY_BEAMINTERVAL_DEFAULT;
	} else {
		// -1 differs from the 0 left by the memset, so a missing autogun section is not stored as
		// a setting of 0.
		latch->alternate = latch->ffsuppress = latch->pickuprecover = -1;
		latch->beaminterval = SENTRY_BEAMINTERVAL_DEFAULT;
	}
	// A negative weapon number leaves the carrier in place as the weapon to recover.
	if (proj && proj->has_pickup_recover && proj->recover_weaponnum >= 0) {
		latch->recoverweaponnum = proj->recover_weaponnum;
	}
	latch->recoverammonone = proj && proj->has_pickup_recover && proj->recover_ammo_none ? 1 : 0;
	// The entity's sound wins over the projectile's; if neither is above 0, pickupsound stays 0.
	if (entity && entity->interaction_sound > 0) {
		latch->pickupsound = entity->interaction_sound;
	} else if (proj && proj->pickup_sound > 0) {
		latch->pickupsound = proj->pickup_sound;
	}
	latch->interactanyone = entity && s_is(entity->interact_filter, "anyone") ? 1 : 0;
	// Any other text, or no entity, leaves ownerdeathmode at 0.
	if (entity && s_is(entity->owner_death_behavior, "explode")) {
		latch->ownerdeathmode = 1;
	} else if (entity && s_is(entity->owner_death_behavior, "delete")) {
		latch->ownerdeathmode = 2;
	}
}

} // namespace

extern "C" {

// Runs parallel to g_ThrownLaptops: the same index means the same player slot in both.
thrownlaptoplatch g_ThrownLaptopLatch[THROWNLAPTOP_MAX_SLOTS];

// Gives the entry whether or not it has been filled, so a reader must still test valid.
thrownlaptoplatch *thrownLaptopLatchGet(autogunobj *laptop)
{
	if (!laptop || !g_ThrownLaptops || g_MaxThrownLaptops <= 0) {
		return nullptr;
	}
	const s32 slots = g_MaxThrownLaptops < THROWNLAPTOP_MAX_SLOTS ? g_MaxThrownLaptops : THROWNLAPTOP_MAX_SLOTS;
	// Compared by address, so a record from anywhere else gives no entry.
	const uintptr_t first = (uintptr_t)g_ThrownLaptops, at = (uintptr_t)laptop;
	// The order test comes first because the subtraction is unsigned and would wrap for a lower
	// address. The remainder test turns away an address inside a record.
	if (at < first || (at - first) % sizeof(autogunobj) != 0) {
		return nullptr;
	}
	const uintptr_t index = (at - first) / sizeof(autogunobj);
	return index < (uintptr_t)slots ? &g_ThrownLaptopLatch[index] : nullptr;
}

// Reads the graph settings, makes the checks that can refuse, frees the slot's old sentry, then
// builds the new one. Null means no new sentry; once the old one is freed, a failed allocation or
// objInit leaves the slot without one.
autogunobj *laptopDeploy(s32 modelnum, gset *gset, chrdata *chr)
{
	if (!chr || !chr->prop || !g_ThrownLaptops) {
		return nullptr;
	}
	s32 carrier = WEAPON_LAPTOPGUN, reserve = SENTRY_RESERVE_DEFAULT;
	const weapon_graph_projectile_runtime_t *proj = nullptr;
	const weapon_graph_entity_runtime_t *entity = nullptr;
	bool transition = false;
	if (gset) {
		carrier = gset->weaponnum;
		const weapon_graph_held_function_t *held =
			weaponGraphRuntimeGetHeldFunctionForGameplay(gset->weaponnum, gset->weaponfunc);
		if (held) {
			proj = weaponGraphRuntimeGetProjectileForHeldFunction(held);
			entity = weaponGraphRuntimeGetEntityForHeldFunction(held);
			// An entity tied directly to the held function takes precedence over one reached
			// through its projectile.
			if (!entity && proj) {
				entity = weaponGraphRuntimeGetEntityForProjectile(proj);
			}
		}
		// Being true implies that proj is set, which the ammunition step below relies on when it
		// reads transfer_ammo.
		transition = carrier > LAST_PLAIN_WEAPON && proj && proj->has_transition_to_entity;
		if (entity && entity->has_autogun) {
			const s32 want = entity->autogun_ammo_reserve;
			// A reserve of 0 becomes 200, 50 stays 50 and 300 becomes 254.
			reserve = want < 1 ? SENTRY_RESERVE_DEFAULT : (want > SENTRY_RESERVE_MAX ? SENTRY_RESERVE_MAX : want);
			if (entity->autogun_net_authority[0] && !s_is(entity->autogun_net_authority, "server")) {
				sysLogPrintf(LOG_WARNING,
					"WEAPONGRAPH.DEPLOY: autogun net_authority '%s' unsupported; server-authoritative behavior "
					"unchanged",
					entity->autogun_net_authority);
			}
		}
		// Replaces the caller's model number before the range check below, so a model from the
		// graph is checked as well.
		if (entity && entity->has_projectile_modelnum) {
			modelnum = entity->projectile_modelnum;
		}
	}

	const s32 slot = s_slotOf(chr);
	// Two limits apply because the slot indexes both the record pool, whose size is set at run
	// time, and the fixed latch table.
	if (slot < 0 || slot >= g_MaxThrownLaptops || slot >= THROWNLAPTOP_MAX_SLOTS) {
		return nullptr;
	}
	// A limit of 0 counts just when the graph has an owner cleanup section; without one the deploy
	// goes on.
	if (entity && entity->has_owner_cleanup && entity->max_active_per_owner == 0) {
		return nullptr;
	}
	// Must come before g_ModelStates is indexed, and before the old sentry is freed, so a bad
	// model number leaves that sentry standing.
	if (modelnum < 0 || modelnum >= NUM_MODELSTATES) {
		sysLogPrintf(LOG_WARNING, "PROP: sentry model %d is out of range -- no sentry deployed", modelnum);
		return nullptr;
	}

	autogunobj *laptop = &g_ThrownLaptops[slot];
	if (laptop->base.prop) {
		const char *policy = entity && entity->has_owner_cleanup ? entity->replace_existing_policy : "";
		if (s_is(policy, "deny")) {
			return nullptr;
		}
		if (!s_is(policy, "delete_existing")) {
			// The explosion gets copies of the position and rooms, since the prop they come from
			// is freed right after.
			coord pos = laptop->base.prop->pos;
			RoomNum rooms[8];
			memcpy(rooms, laptop->base.prop->rooms, sizeof(rooms));
			explosionCreateSimple(nullptr, &pos, rooms, EXPTYPE_SENTRY_REPLACED, slot);
		}
		// Has to precede the memset below, which wipes the record's prop and model pointers.
		objFreePermanently(&laptop->base, 1);
	}

	setupLoadModeldef(modelnum);
	modeldef *def = g_ModelStates[modelnum].modeldef;
	prop *prop = propAllocate();
	struct model *model = s_instantiate(def);
	if (!prop) {
		prop = propAllocate();
	}
	if (!model) {
		model = s_instantiate(def);
	}
	// One of the two may have been obtained, so it is given back before leaving.
	if (!prop || !model) {
		if (model) {
			modelmgrFreeModel(model);
		}
		if (prop) {
			propFree(prop);
		}
		return nullptr;
	}

	defaultobj *o = &laptop->base;
	// The record is reused between deploys. Zeroing it means that the fields not set below start
	// from 0.
	memset((void *)laptop, 0, sizeof(*laptop));
	o->extrascale = 256;
	o->type = OBJTYPE_AUTOGUN;
	o->modelnum = (s16)modelnum;
	o->pad = 1;
	o->realrot[0][0] = o->realrot[1][1] = o->realrot[2][2] = 1.0f;
	o->maxdamage = 1000;
	for (s32 i = 0; i < 3; i++) {
		o->shadecol[i] = o->nextcol[i] = 0xff;
	}
	o->floorcol = 0x0fff;
	// On failure the model and prop are released here, as the sentry does not take them over.
	if (!objInit(o, def, prop, model)) {
		modelmgrFreeModel(model);
		propFree(prop);
		return nullptr;
	}

	laptop->targetpad = -1;
	laptop->aimdist = entity && entity->has_autogun && s_positive(entity->autogun_aim_distance)
		? entity->autogun_aim_distance
		: SENTRY_AIMDIST_DEFAULT;
	laptop->target = nullptr;
	const bool anyteam = entity && entity->has_autogun &&
		(s_is(entity->autogun_team_policy, "any") || s_is(entity->autogun_target_filter, "players_only"));
	// The complement sets every bit except the thrower's own: team 0x02 gives 0xfd.
	laptop->targetteam = anyteam ? 0 : (u8)~chr->team;
	laptop->lastseevarek60 = laptop->lastaimvarek60 = laptop->allowsoundframe = -1;
	laptop->ymaxleft = 12.56f;
	laptop->ymaxright = -12.56f;
	laptop->maxspeed = entity && entity->has_autogun && s_positive(entity->autogun_turn_speed)
		? entity->autogun_turn_speed
		: SENTRY_TURNSPEED_DEFAULT;
	laptop->beam = g_ThrownLaptopBeams ? &g_ThrownLaptopBeams[slot] : nullptr;
	if (laptop->beam) {
		laptop->beam->age = -1;
	}

	// A graph transition without transfer_ammo gets the full reserve and leaves the thrower's
	// stock untouched; other deploys draw on the stock.
	const s32 ammo = !transition || proj->transfer_ammo ? s_takeAmmo(chr, carrier, reserve) : reserve;
	// ammoquantity is a byte, so the count is clamped before the cast; 256 would otherwise become
	// 0.
	laptop->ammoquantity = (u8)(ammo < 0 ? 0 : (ammo > 255 ? 255 : ammo));

	prop->forcetick = 1;
	o->hidden |= OBJHFLAG_TAGGED;
	o->flags |= SENTRY_FLAGS;
	o->flags3 |= SENTRY_FLAGS3_UPRIGHT;
	// A sentry without an entity stays usable; it takes an explicit "none" to turn that off.
	if (!(entity && s_is(entity->interaction_action, "none"))) {
		o->flags3 |= OBJFLAG3_USABLE;
	}
	s_fillLatch(&g_ThrownLaptopLatch[slot], carrier, proj, entity);
	return laptop;
}

void thrownLaptopLatchResetAll(void)
{
	// Clearing valid is enough, because s_fillLatch zeroes the other fields at the next deploy.
	for (thrownlaptoplatch &latch : g_ThrownLaptopLatch) {
		latch.valid = 0;
	}
}

} // extern "C"
