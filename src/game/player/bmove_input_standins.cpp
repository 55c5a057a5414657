/*
 * Weak least forms of what the input stage calls of code built later: the
 * walk, grab and move-mode operations of the movement frame, the guns, the
 * inventory, the active menu, props, the pause dialog and the player
 * statistics message (declared in game/bmove.h and game/bmove_input.h).
 * Each does nothing or answers "nothing there", and goes when its owner
 * brings the real one.
 */
#include "game/bmove_input.h"

#include "actionmap.h"
#include "standin.h"
#include "weapon_graph_registry.h"
#include "game/player.h"
#include "lib/vars.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

// [SECTION] weapons, inventory and the active menu

/* No weapon graphs without the graph runtime. */
QV_WEAK const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex)
{
	LINK_FALLBACK();
	(void)weaponnum;
	(void)funcindex;
	return nullptr;
}

// [SECTION] props, pause and network

/* The interaction library gives the prompt's hold time in the program; test programs without it keep the action
 * map's own. */
QV_WEAK s32 propGetActionUseHoldThresholdMs(void)
{
	return actionmapGetUseHoldThresholdMs();
}
QV_WEAK void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum)
{
	LINK_FALLBACK();
	(void)playernum;
	(void)weaponnum;
}
/* Test programs without the match's dialogs toggle no pause menu. */
QV_WEAK void mpPushPauseDialog(void) { LINK_FALLBACK(); }
QV_WEAK void playerPause(s32 root) { LINK_FALLBACK(); (void)root; }

} // extern "C"
