/*
 * Stand-ins for what the wall hits call of the characters and the weapons
 * before those give it: a body's blood colour and the gun's zoom. Weak; the
 * real ones replace them wherever they are linked.
 */
#include "game/wallhit.h"

#include "standin.h"

/* Without the characters every body bleeds the common red. */
extern "C" __attribute__((weak)) void chrGetBloodColour(s16 bodynum, u8 *colour1, u32 *colour2)
{
	LINK_FALLBACK();
	(void)bodynum;
	(void)colour2;
	colour1[0] = 64;
	colour1[1] = 10;
	colour1[2] = 10;
}

/* No gun zoom until the weapons are linked: the zoom factor stays 1. */
extern "C" __attribute__((weak)) f32 currentPlayerGetGunZoomFov(void)
{
	LINK_FALLBACK();
	return 0.0f;
}
