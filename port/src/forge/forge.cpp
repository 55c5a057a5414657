/* The action map's free-fly query for programs without the editor session
 * (qv_forge brings the real one, which replaces this weak form). */
#include "forge.h"
#include "standin.h"

extern "C" __attribute__((weak)) s32 forgeIsFreefly(void)
{
	LINK_FALLBACK();
	return 0;
}
