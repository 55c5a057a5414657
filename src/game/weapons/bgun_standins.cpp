/*
 * Weak least forms of what the gun lookups, equip code and inventory call
 * of code built later. Each goes when its owner brings the real one.
 */
#include "game/bgun.h"

#include "game/player.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {


} // extern "C"

// [SECTION] the graph runtime (a program without it has no weapon graphs)

extern "C" {

QV_WEAK const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex)
{
	LINK_FALLBACK();
	(void)weaponnum;
	(void)funcindex;
	return nullptr;
}

QV_WEAK const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectileForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	LINK_FALLBACK();
	(void)held;
	return nullptr;
}

QV_WEAK const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	LINK_FALLBACK();
	(void)held;
	return nullptr;
}

/* The frame loop's own answer replaces this where it is linked; without it the same variable is read. */
QV_WEAK s32 mainGetStageNum(void)
{
	return g_StageNum;
}

} // extern "C"
