/*
 * Menu registration: every screen module binds its console dialog
 * definitions once, in this fixed order (a later binding for the same
 * definition replaces an earlier one). Modules not built yet register
 * nothing through weak stand-ins that their real registration replaces.
 */
#include "qvgui_internal.h"
#include "qvgui_agentcreate.h"
#include "qvgui_agentselect.h"
#include "qvgui_cheats_internal.h"
#include "qvgui_endscreen_internal.h"
#include "qvgui_extoptions.h"
#include "qvgui_hud.h"
#include "qvgui_mainmenu.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_menu_mppause.h"
#include "qvgui_menu_network.h"
#include "qvgui_solomission.h"
#include "qvgui_typeddialog.h"
#include "standin.h"

#define QVGUI_REGISTER_STANDIN(fn)                 \
	extern "C" __attribute__((weak)) void fn(void) \
	{                                              \
		STANDIN();                                 \
	}

QVGUI_REGISTER_STANDIN(qvguiMenuChallengesRegister)
QVGUI_REGISTER_STANDIN(qvguiMenuTrainingRegister)
extern "C" void qvguiMenuMpSetupRegister(void); /* qvgui_menu_mpsetup.cpp */
extern "C" void qvguiMenuMpAdvancedRegister(void); /* qvgui_menu_mpadvanced.cpp */
QVGUI_REGISTER_STANDIN(qvguiMenuControlDiagramRegister)

void qvguiMenusRegisterAll(void)
{
	qvguiMenuAgentSelectRegister();
	qvguiMenuMainMenuRegister();
	qvguiMenuAgentCreateRegister();
	qvguiMenuWarningRegister();
	qvguiMenuExtOptionsRegister();
	qvguiMenuNetworkRegister();
	qvguiMenuSoloMissionRegister();
	qvguiMenuTeamSetupRegister();
	qvguiMenuMpSettingsRegister();
	qvguiMenuChallengesRegister();
	qvguiMenuMpIngameRegister();
	qvguiMenuEndscreenRegister();
	qvguiMenuTrainingRegister();
	qvguiMenuCheatsRegister();
	qvguiMenuMpSetupRegister();
	qvguiMenuSimulantSetupRegister();
	qvguiMenuMpAdvancedRegister();
	qvguiMenuMpPauseRegister();
	qvguiMenuPlayerConfigRegister();
	qvguiMenuControlDiagramRegister();
}
