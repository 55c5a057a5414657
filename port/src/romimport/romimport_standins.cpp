/*
 * Least forms of what the ROM import calls of subsystems not built yet
 * (declared in romimport_svc.h); each goes when its subsystem brings the real one.
 */
#include <stdio.h>

#include "fs.h"

#include "romimport_svc.h"
#include "standin.h"

// [SECTION] front end

s32 g_NotLoadMod = 0;

// [SECTION] GUI toasts

// Weak: the GUI's toasts bring the real one; import test programs without the GUI get this.
__attribute__((weak)) s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body)
{
	LINK_FALLBACK();
	(void)friendHandle;
	(void)category;
	return title && title[0] && body ? 1 : 0;
}
