/*
 * Least forms of what the sound layer and music take from subsystems not
 * built yet: the stage pause, the match's track choice, the menu engine's
 * music choice, and a mod's audio file standing in for a music track. They
 * are weak, so the module that lands (and a test's own form) takes their
 * place without an edit here.
 */
#include "standin.h"
#include "lib/music.h"
#include "lib/snd.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 lvIsPaused(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 mpChooseTrack(void)
{
	LINK_FALLBACK();
	return -1;
}

QV_WEAK s32 menuChooseMusic(void)
{
	LINK_FALLBACK();
	return -1;
}

