/* The solo game file (not built yet: an empty record). */
#include "bootsvc.h"
#include "standin.h"

struct gamefile {
	u8 unused;
};

struct gamefile g_GameFile;

void gamefileLoadDefaults(struct gamefile *file)
{
	STANDIN();
	(void)file;
}
