/*
 * The program's one event path. The window back-end hands every SDL event
 * it polls to inputRouteEvent; the smoke harness's keys and mouse buttons
 * reach it the same way, through SDL's queue. (SDL's event watch, which
 * records the first key and character for key capture, has already seen
 * the event when SDL queued it.) The order is the input stack's:
 *
 *   1. the opening-key check: a key-down within 100 ms of a menu context's
 *      push is swallowed, so the key that opened a menu does not act in it;
 *   2. the GUI's own use of the event (its back-end and keyboard capture);
 *      an event it keeps goes no further;
 *   3. the action map, which turns keys, buttons and sticks into actions;
 *   4. the input context stack, whose owner may consume the event.
 *
 * The GUI calls none of these itself, so its arrival changes step 2 only.
 */
#include "input.h"

#include <SDL2/SDL.h>

#include "actionmap.h"
#include "inputctx.h"
#include "qvgui.h"

s32 inputRouteEvent(const union SDL_Event *ev)
{
	if (!ev) {
		return 0;
	}
	if (inputCtxShouldSuppressKey(ev)) {
		return 1;
	}
	if (qvguiProcessEvent(ev)) {
		return 1;
	}
	actionmapDispatch(ev);
	return inputCtxDispatch(ev);
}
