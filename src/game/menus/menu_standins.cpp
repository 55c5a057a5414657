/*
 * Least forms of what the menu engine calls of subsystems not built yet
 * (declared in game/menusvc.h). All are weak: the real service replaces
 * its stand-in wherever it is linked.
 *
 * Saves queued by the menus are logged and dropped.
 */
#include "game/menu.h"
#include "game/menusvc.h"
#include "standin.h"
#include "system.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] audio

WEAK void audioPostEvent(struct sndstate *state, s16 type, s32 data)
{
	LINK_FALLBACK();
	(void)state;
	(void)type;
	(void)data;
}

WEAK void musicStartMenu(void)
{
	LINK_FALLBACK();
}

// [SECTION] player, stage and match

WEAK s32 getNumPlayers(void)
{
	LINK_FALLBACK();
	return 1;
}

WEAK void playerDisplayHealth(void)
{
	LINK_FALLBACK();
}

WEAK s32 optionsGetEffectiveScreenSize(void)
{
	LINK_FALLBACK();
	return 0;
}

WEAK void lvSetPaused(s32 paused)
{
	LINK_FALLBACK();
	(void)paused;
}

WEAK s32 lvGetDifficulty(void)
{
	LINK_FALLBACK();
	return 0;
}

WEAK s32 mpIsPlayerLockedOut(s32 playernum)
{
	LINK_FALLBACK();
	(void)playernum;
	return 0;
}

WEAK void mainChangeToStage(s32 stagenum)
{
	LINK_FALLBACK();
	(void)stagenum;
}

}
