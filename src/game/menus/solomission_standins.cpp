/*
 * Weak least forms of what the solo missions call of subsystems not built
 * yet. Each goes when its owner brings the real one.
 */
#include "solomission_local.h"
#include "game/menu.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" struct menudialogdef g_CombatSimulatorMenuDialog;

/* The GUI's room screen; until it draws the lobby, the combat simulator's hub
 * opens as the setup root. */
extern "C" QV_WEAK void qvguiSoloRoomOpen(void)
{
	STANDIN();
	menuPushRootDialog(&g_CombatSimulatorMenuDialog, MENUROOT_MPSETUP);
}
