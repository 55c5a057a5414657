/* Mod music sequences (not built yet: no overrides). */
#include "bootsvc.h"
#include "standin.h"

void *modSequenceLoad(s32 seqnum, u32 *outSize)
{
	STANDIN();
	(void)seqnum;
	if (outSize) {
		*outSize = 0;
	}
	return nullptr;
}
