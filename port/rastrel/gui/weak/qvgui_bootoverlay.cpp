/* The boot progress overlay for programs without the GUI library: it cannot draw, so it waits a frame. */
#include "bootsvc.h"
#include <SDL2/SDL.h>
#include "standin.h"

__attribute__((weak)) void qvguiBootOverlayInit(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void qvguiBootOverlayPump(void)
{
	LINK_FALLBACK();
	SDL_Delay(16);
}

__attribute__((weak)) void qvguiBootOverlayShutdown(void)
{
	LINK_FALLBACK();
}
