/*
 * Least forms of what the menu tick calls of screens and services not
 * linked into every test program (the GUI's solo room flag, the
 * multiplayer setup's entry and end dialogs, the solo missions' co-op
 * decision and unlocks, the weapon code's gun memory). All weak: the real
 * ones replace them wherever linked.
 */
#include "menutick_local.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

/* Test programs without the match's setup dialogs open no setup. */
WEAK void func0f17fcb0(s32 silent)
{
	LINK_FALLBACK();
	(void)silent;
}

WEAK void mpPushEndscreenDialog(u32 playernum, u32 slot)
{
	LINK_FALLBACK();
	(void)playernum;
	(void)slot;
}

WEAK void endscreenPushSolo(void)
{
	LINK_FALLBACK();
}

/* Until the solo missions decide from the game file, everything is open. */
WEAK s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	LINK_FALLBACK();
	(void)stageindex;
	(void)difficulty;
	return 1;
}

/* The GUI's lobby layer keeps the local room's flag. */
WEAK void qvguiSoloRoomReturn(void)
{
	LINK_FALLBACK();
}

WEAK s32 qvguiSoloRoomIsActive(void)
{
	LINK_FALLBACK();
	return 0;
}

WEAK void bgunFreeGunMem(void)
{
	LINK_FALLBACK();
}

} // extern "C"
