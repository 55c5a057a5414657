/* The GUI's character preview (not built yet: it never has an override skin). */
#include "qvgui.h"

#include "standin.h"

s32 qvguiCharPreviewHasSkinOverride(void)
{
	STANDIN();
	return 0;
}

u32 qvguiCharPreviewGetSkinOverrideTexId(void)
{
	STANDIN();
	return 0;
}
