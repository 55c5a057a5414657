/*
 * The input context stack, least form: no stack yet, only window focus and
 * the gameplay context's active flag. Gameplay is silenced while the window
 * has no focus.
 */
#include "inputctx.h"

#include "actionmap.h"
#include "standin.h"
#include "system.h"

static s32 s_WindowFocusLost;

void inputCtxNotifyFocus(s32 gained)
{
	STANDIN();
	if (!gained && !s_WindowFocusLost) {
		s_WindowFocusLost = 1;
		actionmapFlushGameplayState();
		sysLogPrintf(LOG_NOTE, "INPUTCTX: focus LOST — flushed gameplay state");
	} else if (gained && s_WindowFocusLost) {
		s_WindowFocusLost = 0;
		actionmapFlushGameplayState();
		sysLogPrintf(LOG_NOTE, "INPUTCTX: focus GAINED — flushed gameplay, settle %dms", 0);
	}
}

s32 inputCtxIsFocusLost(void)
{
	STANDIN();
	return s_WindowFocusLost;
}

s32 gameplayInputSuppressed(void)
{
	STANDIN();
	return s_WindowFocusLost;
}

InputContext g_CtxGameplay = { "gameplay", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0 };

void inputCtxInit(void)
{
	STANDIN();
}

void inputCtxShutdown(void)
{
	STANDIN();
	g_CtxGameplay.active = 0;
}

void inputCtxPush(InputContext *ctx)
{
	STANDIN();
	if (ctx) {
		ctx->active = 1;
	}
}

void inputCtxEndFrame(void)
{
	STANDIN();
}

void inputCtxApplyCursorVisibility(s32 visible)
{
	STANDIN();
	(void)visible;
}
