/*
 * Weak least forms of what the solo missions call of subsystems not built
 * yet. Each goes when its owner brings the real one.
 */
#include "solomission_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

/* The GUI's solo room screen. */
extern "C" QV_WEAK void qvguiSoloRoomOpen(void)
{
	STANDIN();
}
