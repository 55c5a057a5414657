/* The boot progress overlay for programs without the GUI library: it cannot draw, so it waits a frame. */
#include "bootsvc.h"
#include <SDL2/SDL.h>
#include "standin.h"

__attribute__((weak)) void qvguiBootOverlayInit(void)
{
	STANDIN();
}

__attribute__((weak)) void qvguiBootOverlayPump(void)
{
	STANDIN();
	SDL_Delay(16);
}

__attribute__((weak)) void qvguiBootOverlayShutdown(void)
{
	STANDIN();
}
