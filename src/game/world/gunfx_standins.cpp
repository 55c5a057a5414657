/*
 * Least forms of the gun code's fire slots and casing models, until the
 * gun's memory and models exist: no fire slot is free (so no third-person
 * copy of a beam is made), no gun has a casing model. Weak: the real ones
 * replace them wherever they are linked.
 */
#include "gunfx_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 bgunAllocateFireslot(void)
{
	LINK_FALLBACK();
	return -1;
}

QV_WEAK struct beam *bgunGetFireslotBeam(s32 slot)
{
	LINK_FALLBACK();
	(void)slot;
	return nullptr;
}

QV_WEAK struct modeldef *bgunGetCartModeldef(void)
{
	LINK_FALLBACK();
	return nullptr;
}


}
