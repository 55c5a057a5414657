/* The boot progress overlay (not built yet: it cannot draw, so it waits a frame). */
#include "bootsvc.h"
#include <SDL2/SDL.h>
#include "standin.h"

void qvguiBootOverlayInit(void)
{
	STANDIN();
}

void qvguiBootOverlayPump(void)
{
	STANDIN();
	SDL_Delay(16);
}

void qvguiBootOverlayShutdown(void)
{
	STANDIN();
}
