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
	STANDIN();
	(void)state;
	(void)type;
	(void)data;
}

WEAK void musicStartMenu(void)
{
	STANDIN();
}

// [SECTION] player, stage and match

WEAK s32 getNumPlayers(void)
{
	STANDIN();
	return 1;
}

WEAK void playerDisplayHealth(void)
{
	STANDIN();
}

WEAK s32 optionsGetEffectiveScreenSize(void)
{
	STANDIN();
	return 0;
}

WEAK void lvSetPaused(s32 paused)
{
	STANDIN();
	(void)paused;
}

WEAK s32 lvGetDifficulty(void)
{
	STANDIN();
	return 0;
}

WEAK s32 mpIsPlayerLockedOut(s32 playernum)
{
	STANDIN();
	(void)playernum;
	return 0;
}

WEAK void mainChangeToStage(s32 stagenum)
{
	STANDIN();
	(void)stagenum;
}

}
