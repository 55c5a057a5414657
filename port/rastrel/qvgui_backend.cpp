/* The immediate-mode GUI back end (not built yet: there is no GUI). */
#include "bootsvc.h"
#include "inputctx.h"
#include "qvgui.h"
#include "standin.h"

void qvguiInit(void *windowHandle)
{
	STANDIN();
	(void)windowHandle;
}

void qvguiShutdown(void)
{
	STANDIN();
}

void qvguiNewFrame(void)
{
	STANDIN();
}

void qvguiRender(void)
{
	STANDIN();
}

s32 qvguiProcessEvent(const union SDL_Event *ev)
{
	STANDIN();
	(void)ev;
	return 0;
}

/* A GUI owner holds input whenever the input context stack's owner is not gameplay. */
s32 qvguiIsActive(void)
{
	STANDIN();
	const InputContext *top = inputCtxGetTop();
	return top && top != &g_CtxGameplay ? 1 : 0;
}

void qvguiClearImGuiFocusAndNav(void)
{
	STANDIN();
}
