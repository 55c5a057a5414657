/*
 * Least forms of what the session core calls of later network pieces:
 * the console menus. None of them sends anything.
 */
#include "net_internal.h"
#include "standin.h"

__attribute__((weak)) void qvguiMainMenuReset(void) { LINK_FALLBACK(); }
