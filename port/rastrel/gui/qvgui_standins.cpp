/*
 * What the mod manager calls of the GUI that is not built yet: the theme
 * layer's rescans after an apply, and the main menu's arena grid for
 * programs without the GUI. Weak, so
 * the GUI's own definitions replace them when they land.
 */
#include "modmgr.h"
#include "standin.h"

__attribute__((weak)) void qvguiThemeRescanMods(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void qvguiThemeRescanChromeStyles(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void qvguiThemeApplyEnabledModUiTextures(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void qvguiGridArenasInvalidate(void)
{
	LINK_FALLBACK();
}
