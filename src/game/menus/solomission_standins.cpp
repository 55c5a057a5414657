/*
 * Weak least forms of what the solo missions call of subsystems not built
 * yet. Each goes when its owner brings the real one.
 */
#include "solomission_local.h"
#include "game/menu.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" struct menudialogdef g_CombatSimulatorMenuDialog;

/* The GUI's lobby layer opens the local room; for programs without the GUI
 * the combat simulator's hub opens as the setup root. */
extern "C" QV_WEAK void qvguiSoloRoomOpen(void)
{
	LINK_FALLBACK();
	menuPushRootDialog(&g_CombatSimulatorMenuDialog, MENUROOT_MPSETUP);
}
