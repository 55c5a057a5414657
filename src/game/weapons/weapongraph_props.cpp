/*
 * Weapon-graph properties of guns and projectiles.
 *
 * A weapon's behaviour has two layers: the built-in function records and,
 * laid over them, the compiled graphs of the graph runtime (a held function
 * per weapon and function, a projectile record and an entity record). The
 * gun code never reads a graph field directly; each lookup here returns the
 * first source that defines the value, else the caller's fallback. Every
 * record pointer may be null.
 *
 * Graph times are 60ths of a second; a weapon object's timer240 counts
 * 240ths in 16 bits, so converted times are clamped to 32767.
 */
#include "game/bgun.h"

#include <atomic>

#include "game/propobj.h"
#include "game/setup.h"
#include "system.h"
#include "bgun_local.h"

namespace {

std::atomic<u32> s_graphWarned[3][WEAPON_NUM_RUNTIME / 32];

/* The weapon number a held record belongs to (-1 when it is none of the table's); bad-data path only. */
s32 s_heldWeaponNum(const weapon_graph_held_function_t *held)
{
	for (s32 w = 0; w < WEAPON_NUM_RUNTIME; w++) {
		for (s32 f = 0; f < 2; f++) {
			if (weaponGraphRuntimeGetHeldFunctionForGameplay(w, f) == held) {
				return w;
			}
		}
	}
	return -1;
}

} // namespace

extern "C" {

void bgunWarnGraphOnce(s32 weaponnum, s32 kind, const char *field, s32 value)
{
	if (weaponnum < 0 || weaponnum >= WEAPON_NUM_RUNTIME || kind < 0 || kind > 2) {
		return;
	}
	const u32 bit = 1u << (weaponnum & 31);
	if (s_graphWarned[kind][weaponnum >> 5].fetch_or(bit) & bit) {
		return;
	}
	sysLogPrintf(LOG_WARNING, "WPN: weapon %d graph %s %d out of range, using the built-in value", weaponnum,
			field, value);
}

void bgunResetGraphWarnings(void)
{
	for (auto &row : s_graphWarned) {
		for (auto &w : row) {
			w.store(0);
		}
	}
}

// [SECTION] record access

const weapon_graph_held_function_t *bgunGetHeldGraph(const struct gset *gset)
{
	return gset ? weaponGraphRuntimeGetHeldFunctionForGameplay(gset->weaponnum, gset->weaponfunc) : nullptr;
}

const weapon_graph_projectile_runtime_t *bgunGetProjectileGraph(const weapon_graph_held_function_t *held)
{
	return held ? weaponGraphRuntimeGetProjectileForHeldFunction(held) : nullptr;
}

const weapon_graph_entity_runtime_t *bgunGetEntityGraph(const weapon_graph_held_function_t *held)
{
	return held ? weaponGraphRuntimeGetEntityForHeldFunction(held) : nullptr;
}

// [SECTION] first defined source wins

s32 bgunGetFunctionTypeFromGraph(const struct weaponfunc *func, const weapon_graph_held_function_t *held)
{
	if (held && held->has_function_type_id) {
		if (((u32)held->function_type_id & 0xff) <= 5) {
			return held->function_type_id;
		}
		bgunWarnGraphOnce(s_heldWeaponNum(held), BGUN_GRAPHWARN_KIND, "function kind", held->function_type_id);
	}
	return func ? func->type : 0;
}

s32 bgunGetAmmoIndexFromGraph(const struct weaponfunc *func, const weapon_graph_held_function_t *held)
{
	if (held && held->ammo_slot >= 0) {
		if (held->ammo_slot <= 1) {
			return held->ammo_slot;
		}
		// A weapon has two ammo slots; a larger one would index past them.
		bgunWarnGraphOnce(s_heldWeaponNum(held), BGUN_GRAPHWARN_AMMOSLOT, "ammo_slot", held->ammo_slot);
	}
	return func ? func->ammoindex : -1;
}

s32 bgunGetProjectileModelnumFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback)
{
	if (held && held->has_projectile_modelnum) {
		return held->projectile_modelnum;
	}
	if (projectile && projectile->has_projectile_modelnum) {
		return projectile->projectile_modelnum;
	}
	return fallback;
}

s32 bgunGetThrownModelnumFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, const weapon_graph_entity_runtime_t *entity, s32 fallback)
{
	if (held && held->has_projectile_modelnum) {
		return held->projectile_modelnum;
	}
	if (projectile && projectile->has_projectile_modelnum) {
		return projectile->projectile_modelnum;
	}
	if (entity && entity->has_projectile_modelnum) {
		return entity->projectile_modelnum;
	}
	return fallback;
}

f32 bgunGetProjectileScaleFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback)
{
	if (held && held->has_scale) {
		return held->scale;
	}
	if (projectile && projectile->has_scale) {
		return projectile->scale;
	}
	return fallback;
}

f32 bgunGetProjectileSpeedFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback)
{
	if (held && held->has_speed) {
		return held->speed;
	}
	if (projectile && projectile->has_speed) {
		return projectile->speed;
	}
	return fallback;
}

s32 bgunGetProjectileTravelFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback)
{
	if (held && held->has_travel_distance) {
		return held->travel_distance;
	}
	if (projectile && projectile->has_travel_distance) {
		return projectile->travel_distance;
	}
	return fallback;
}

s32 bgunGetProjectileTimerFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback)
{
	if (held && held->has_timer_ticks60) {
		return held->timer_ticks60;
	}
	if (projectile && projectile->has_timer) {
		return projectile->timer_ticks60;
	}
	if (projectile && projectile->has_timer60) {
		return projectile->timer60;
	}
	return fallback;
}

s32 bgunGetActivationTimeFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, const weapon_graph_entity_runtime_t *entity, s32 fallback)
{
	if (held && held->has_activation_time_ticks60) {
		return held->activation_time_ticks60;
	}
	if (entity) {
		// A timed detonation or arm delay of 0 is "not set": the next source is tried.
		if (entity->has_timed_detonatable && entity->timed_timer_ticks60 > 0) {
			return entity->timed_timer_ticks60;
		}
		if (entity->has_armed_explosive && entity->arm_delay_ticks60 > 0) {
			return entity->arm_delay_ticks60;
		}
		if (entity->has_activation_time60) {
			return entity->activation_time60;
		}
	}
	if (projectile && projectile->has_activation_time60) {
		return projectile->activation_time60;
	}
	return fallback;
}

f32 bgunGetProjectileReflectFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback)
{
	if (held && held->has_reflect_angle) {
		return held->reflect_angle;
	}
	if (projectile && projectile->has_reflect_angle) {
		return projectile->reflect_angle;
	}
	return fallback;
}

s32 bgunGetProjectileSoundFromGraph(const weapon_graph_held_function_t *held, s32 fallback)
{
	return held && held->has_soundnum ? held->soundnum : fallback;
}

u32 bgunGetProjectileFlagsFromGraph(u32 fallback, const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile)
{
	u32 flags = held ? held->flags : fallback;
	if (projectile) {
		// The switches only add behaviour; they never clear a bit the function sets.
		if (projectile->powered) {
			flags |= 0x8000000;
		}
		if (projectile->calculate_trajectory || projectile->has_trajectory_correction) {
			flags |= 0x800000;
		}
		if (projectile->has_homing) {
			flags |= 0x40000000;
		}
		if (projectile->has_fly_by_wire) {
			flags |= 0x800;
		}
	}
	return flags;
}

// [SECTION] conversions

s32 bgunGraphTicks60To240(s32 ticks60)
{
	if (ticks60 < 0) {
		return -1;
	}
	// Past this the product would not fit; the clamp that follows caps it anyway.
	return ticks60 > 0x1fffffff ? 0x7fffffff : ticks60 * 4;
}

s32 bgunGraphClampTicks240(s32 ticks240)
{
	return ticks240 > 0x7fff ? 0x7fff : ticks240;
}

void bgunApplyEntityGraphToWeapon(struct weaponobj *weapon, const weapon_graph_entity_runtime_t *entity)
{
	if (!weapon || !entity || !entity->valid) {
		return;
	}
	s32 ticks60;
	if (entity->has_timed_detonatable && entity->timed_timer_ticks60 > 0) {
		ticks60 = entity->timed_timer_ticks60;
	} else if (entity->has_armed_explosive && entity->arm_delay_ticks60 > 0) {
		ticks60 = entity->arm_delay_ticks60;
	} else if (entity->has_activation_time60) {
		ticks60 = entity->activation_time60;
	} else {
		return;
	}
	weapon->timer240 = (s16)bgunGraphClampTicks240(bgunGraphTicks60To240(ticks60));
}

// [SECTION] hand query

s32 bgunShouldRenderLasersight(const struct hand *hand)
{
	if (!hand || !hand->visible || hand->animmode == 2) {
		return 0;
	}
	return hand->state == 0 || hand->state == 2 || hand->state == 3 || hand->state == 4;
}

} // extern "C"
