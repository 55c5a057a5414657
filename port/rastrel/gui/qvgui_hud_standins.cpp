/*
 * Least forms of what the in-match overlays and the toasts ask of services
 * not built yet: the social store's notification mask, friends and blocks
 * (every notification shown, no friend muted or blocked). Weak, so the
 * owners' definitions replace them.
 */
#include "qvgui_hud_internal.h"
#include "standin.h"

#define WEAK extern "C" __attribute__((weak))

WEAK u32 socialNotifMaskGet(void)
{
	STANDIN();
	return 0xFFFFFFFFu;
}

WEAK const qvsocial_friend *socialFriendByHandle(u32 handle)
{
	STANDIN();
	(void)handle;
	return nullptr;
}

WEAK s32 socialBlockIsHandle(u32 handle)
{
	STANDIN();
	(void)handle;
	return 0;
}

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
