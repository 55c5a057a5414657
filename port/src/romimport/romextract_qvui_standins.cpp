/*
 * The GUI theme's UI archive emitter (not built yet: it writes nothing).
 * Weak, so the theme's own emitter replaces it when linked.
 */
#include "romextract_qvui.h"
#include "standin.h"

extern "C" __attribute__((weak)) s32 qvguiThemeEmitQvuiZips(s32 force)
{
	STANDIN();
	(void)force;
	return 0;
}
