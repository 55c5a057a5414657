/*
 * Least forms of what the menu items call of subsystems not built yet
 * (declared in game/menuitemsvc.h). All are weak: the real service
 * replaces its stand-in wherever it is linked.
 *
 * There are no training texts.
 */
#include <string.h>

#include "game/menuitemsvc.h"
#include "game/menusvc.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

/* The session's game mode without the network library. */
WEAK u8 g_NetGameMode;

#define QV_NULL_TEXT(name)    \
	WEAK char *name(void)     \
	{                         \
		STANDIN();            \
		return nullptr;       \
	}

QV_NULL_TEXT(ciGetChrBioDescription)
QV_NULL_TEXT(ciGetMiscBioDescription)
QV_NULL_TEXT(ciGetHangarBioDescription)
QV_NULL_TEXT(dtGetDescription)
QV_NULL_TEXT(dtGetTip1)
QV_NULL_TEXT(dtGetTip2)
QV_NULL_TEXT(frGetWeaponDescription)
QV_NULL_TEXT(htGetDescription)
QV_NULL_TEXT(htGetTip1)
QV_NULL_TEXT(htGetTip2)

}
