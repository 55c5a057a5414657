/* The GUI preview's override skin as the renderer reads it, for programs
 * linked without the GUI: there is never an override. */
#include "qvgui.h"

#include "standin.h"

extern "C" __attribute__((weak)) s32 qvguiCharPreviewHasSkinOverride(void)
{
	LINK_FALLBACK();
	return 0;
}

extern "C" __attribute__((weak)) u32 qvguiCharPreviewGetSkinOverrideTexId(void)
{
	LINK_FALLBACK();
	return 0;
}
