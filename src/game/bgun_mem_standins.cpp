/*
 * Weak least form of the spawn code's body choice for programs and tests
 * that link the gun memory without it.
 */
#include "game/player.h"
#include "game/playerspawn.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Body 0 with its own head. */
QV_WEAK void playerChooseBodyAndHead(s32 *bodynum, s32 *headnum, s32 *third)
{
	STANDIN();
	*bodynum = 0;
	*headnum = 0;
	if (third) {
		*third = 0;
	}
}

} // extern "C"
