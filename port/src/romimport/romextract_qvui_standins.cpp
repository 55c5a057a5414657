/*
 * For test programs that link the ROM export without the GUI: the GUI
 * theme's UI archive emitter (qvgui_theme_uitex.cpp) writes nothing here.
 */
#include "romextract_qvui.h"
#include "standin.h"

extern "C" __attribute__((weak)) s32 qvguiThemeEmitQvuiZips(s32 force)
{
	LINK_FALLBACK();
	(void)force;
	return 0;
}
