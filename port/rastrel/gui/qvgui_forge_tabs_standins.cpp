/*
 * The editor tabs' sections that are not built yet (the Control and
 * Gameplay contents): weak and drawing nothing, so the
 * window, its sidebar and its anchors work while each tab's own file lands.
 */
#include "qvgui_forge.h"
#include "standin.h"

#define FORGE_TAB_SECTION_STANDIN(fn)                \
	extern "C" __attribute__((weak)) void fn(void) \
	{                                              \
		STANDIN();                                 \
	}

FORGE_TAB_SECTION_STANDIN(forgeControlDrawLogic)
FORGE_TAB_SECTION_STANDIN(forgeControlDrawZones)
FORGE_TAB_SECTION_STANDIN(forgeGameplayDrawGameType)
FORGE_TAB_SECTION_STANDIN(forgeGameplayDrawBots)
