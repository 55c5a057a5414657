/*
 * Weak stand-in for the stage's model loader (stage setup), which the
 * projectile loading calls: until it exists no model is loaded.
 */
#include "standin.h"
#include "types.h"

#define QV_WEAK __attribute__((weak))

extern "C" QV_WEAK s32 setupLoadModeldef(s32 modelnum)
{
	LINK_FALLBACK();
	(void)modelnum;
	return 0;
}
