/*
 * Least forms of what the menu items call of subsystems not built yet
 * (declared in game/menuitemsvc.h). All are weak: the real service
 * replaces its stand-in wherever it is linked.
 *
 * The training texts are the solo library's; programs that leave it out
 * get none.
 */
#include <string.h>

#include "game/menuitemsvc.h"
#include "game/menusvc.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

/* The session's game mode without the network library. */
WEAK u8 g_NetGameMode;

/* Programs without the solo library's training: no bio, device, holo or weapon texts. */
#define QV_NULL_TEXT_FALLBACK(name) \
	WEAK char *name(void)           \
	{                               \
		LINK_FALLBACK();            \
		return nullptr;             \
	}

QV_NULL_TEXT_FALLBACK(ciGetChrBioDescription)
QV_NULL_TEXT_FALLBACK(ciGetMiscBioDescription)
QV_NULL_TEXT_FALLBACK(ciGetHangarBioDescription)
QV_NULL_TEXT_FALLBACK(dtGetDescription)
QV_NULL_TEXT_FALLBACK(dtGetTip1)
QV_NULL_TEXT_FALLBACK(dtGetTip2)
QV_NULL_TEXT_FALLBACK(frGetWeaponDescription)
QV_NULL_TEXT_FALLBACK(htGetDescription)
QV_NULL_TEXT_FALLBACK(htGetTip1)
QV_NULL_TEXT_FALLBACK(htGetTip2)

}
