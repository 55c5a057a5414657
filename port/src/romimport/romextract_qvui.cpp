/*
 * UI texture archives: the ROM extraction's UI phase forwards to the GUI
 * theme's emitter, which owns the built-in UI textures and their ".qvui"
 * archives.
 */
#include "romextract.h"
#include "romextract_qvui.h"

s32 romExtractAllQvui(s32 forceRewrite)
{
	return qvguiThemeEmitQvuiZips(forceRewrite);
}
