/*
 * Stand-ins for what sparks call of subsystems not built yet: the blood
 * colours of the characters' bodies. Weak; the real one replaces it
 * wherever it is linked.
 */
#include "game/sparks.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Every body bleeds the common red, and the spark colours are the blood types' own, so recolouring changes
 * nothing until the bodies' table exists. */
QV_WEAK void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours)
{
	STANDIN();
	(void)bodynum;
	if (colour) {
		colour[0] = 64;
		colour[1] = 10;
		colour[2] = 10;
	}
	if (sparkcolours) {
		sparkcolours[0] = 0x301010ff;
		sparkcolours[1] = 0x401010ff;
		sparkcolours[2] = 0x560011a0;
	}
}

}
