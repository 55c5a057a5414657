/*
 * Menu registration: every screen module binds its console dialog
 * definitions once, in this fixed order (a later binding for the same
 * definition replaces an earlier one).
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

extern "C" void qvguiMenuChallengesRegister(void); /* qvgui_menu_challenges.cpp */
extern "C" void qvguiMenuTrainingRegister(void); /* qvgui_menu_training.cpp */
extern "C" void qvguiMenuMpSetupRegister(void); /* qvgui_menu_mpsetup.cpp */
extern "C" void qvguiMenuMpAdvancedRegister(void); /* qvgui_menu_mpadvanced.cpp */
extern "C" void qvguiMenuControlDiagramRegister(void); /* qvgui_menu_controldiagram.cpp */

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
