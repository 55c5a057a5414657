/*
 * This folder holds the least forms of the GUI that the core libraries carry for programs without it.
 *
 * What the core libraries call of the GUI, for programs that link them
 * without the GUI library (the core's tests and tools): no GUI starts,
 * draws or keeps an event there. The game links qv_gui and gets the real
 * GUI. Whether a menu owns input needs only the input-context stack, so it
 * is defined here for everyone.
 */
#include "bootsvc.h"
#include "framesvc.h"
#include "inputctx.h"
#include "qvgui.h"
#include "qvgui_chrome.h"
#include "qvgui_hotswap.h"

/* A menu owns input whenever the input-context stack's top is not gameplay. */
s32 qvguiIsActive(void)
{
	const InputContext *top = inputCtxGetTop();
	return top && top != &g_CtxGameplay ? 1 : 0;
}

__attribute__((weak)) void qvguiInit(void *windowHandle)
{
	(void)windowHandle;
}

__attribute__((weak)) void qvguiShutdown(void)
{
}

__attribute__((weak)) void qvguiNewFrame(void)
{
}

__attribute__((weak)) void qvguiRender(void)
{
}

__attribute__((weak)) s32 qvguiProcessEvent(const union SDL_Event *ev)
{
	(void)ev;
	return 0;
}

__attribute__((weak)) void qvguiClearImGuiFocusAndNav(void)
{
}

__attribute__((weak)) void qvguiConsoleToggle(void)
{
}

__attribute__((weak)) void qvguiHotswapToggle(void)
{
}

__attribute__((weak)) s32 qvguiHotswapCheck(struct menudialogdef *def, struct menudialog *dialog, struct menu *menu)
{
	(void)def;
	(void)dialog;
	(void)menu;
	return 0;
}

__attribute__((weak)) void qvguiChromeInitializeBaseMod(void)
{
}
