/*
 * The fallback for programs that link the effects without the characters:
 * every body bleeds the common red. Weak; the characters' blood table
 * replaces it wherever they are linked.
 */
#include "game/sparks.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The common red, whose spark colours are the blood types' own, so recolouring changes nothing. */
QV_WEAK void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours)
{
	LINK_FALLBACK();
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
