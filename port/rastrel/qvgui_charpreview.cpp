/* The GUI's character preview (not built yet: it never has an override skin or a finished texture). */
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

u32 qvguiCharPreviewGetTextureId(void)
{
	STANDIN();
	return 0;
}
