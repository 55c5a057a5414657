/*
 * Stand-ins for what the wall hits call of the characters before those give
 * it: a body's blood colour. Weak; the real one replaces it wherever it is
 * linked.
 */
#include "game/wallhit.h"

#include "standin.h"

extern "C" __attribute__((weak)) void chrGetBloodColour(s16 bodynum, u8 *colour1, u32 *colour2)
{
	STANDIN();
	(void)bodynum;
	(void)colour2;
	colour1[0] = 64;
	colour1[1] = 10;
	colour1[2] = 10;
}
