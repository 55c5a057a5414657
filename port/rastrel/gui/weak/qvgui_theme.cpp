/* GUI themes, for programs linked without the GUI: no theme archives. */
#include "bootsvc.h"
#include "standin.h"

// The GUI's theme registry (qvgui_themereg.cpp) writes the built-in themes; start-up tests without the GUI get this.
__attribute__((weak)) s32 romExtractAllQvtheme(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

// The GUI's UI textures (qvgui_theme_uitex.cpp) bring the real one; start-up tests without the GUI get this.
__attribute__((weak)) void qvguiThemeReloadQvuiSourceTextures(void)
{
	LINK_FALLBACK();
}
