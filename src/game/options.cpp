/* Per-player options (not built yet: volumes are not kept). */
#include "bootsvc.h"
#include "standin.h"

void optionsSetMusicVolume(u16 volume)
{
	STANDIN();
	(void)volume;
}
