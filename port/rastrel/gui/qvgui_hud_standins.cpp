/*
 * Least forms of what the in-match overlays ask of libraries a GUI test
 * program may leave out. Weak, so the owners' definitions replace them.
 */
#include "qvgui_hud_internal.h"
#include "standin.h"

#define WEAK extern "C" __attribute__((weak))

// The prop layer's prompt (qv_interact) for GUI test programs that link without it.
WEAK const char *propInteractPromptLabel(void)
{
	LINK_FALLBACK();
	return nullptr;
}

WEAK s32 propInteractPromptHoldThresholdMs(void)
{
	LINK_FALLBACK();
	return 0;
}

WEAK s32 propInteractPromptPreferPressStyle(void)
{
	LINK_FALLBACK();
	return 1;
}
