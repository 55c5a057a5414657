/* Least form of the challenge start the match start calls: it sets no
 * challenge, so the match setup stays as it is. */
#include "standin.h"
#include "types.h"

extern "C" {

__attribute__((weak)) void challengeSetCurrentBySlot(s32 slot)
{
	LINK_FALLBACK();
	(void)slot;
}

}
