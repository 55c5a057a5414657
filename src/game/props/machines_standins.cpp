/*
 * Stand-ins for what the autoguns, cameras and the countdown call of
 * subsystems not built yet: the characters' hit sparks, the
 * firing range, the HUD's numeric text and the server's alarm message.
 * Each is weak; the real one replaces it wherever it is linked.
 */
#include "machines_local.h"
#include "alarm_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK struct prop *frChooseAutogunTarget(coord *autogunpos)
{
	LINK_FALLBACK();
	(void)autogunpos;
	return nullptr;
}

QV_WEAK s32 frIsTargetFacingPos(struct prop *prop, coord *pos)
{
	LINK_FALLBACK();
	(void)prop, (void)pos;
	return 1;
}

QV_WEAK void chrEmitSparks(struct chrdata *chr, struct prop *prop, s32 hitpart, coord *pos, coord *dir,
		struct chrdata *shooter)
{
	STANDIN();
	(void)chr, (void)prop, (void)hitpart, (void)pos, (void)dir, (void)shooter;
}

QV_WEAK Gfx *bgunDrawHudInteger(Gfx *gdl, s32 value, s32 x, s32 halign, s32 y, s32 valign, u32 colour)
{
	LINK_FALLBACK();
	(void)value, (void)x, (void)halign, (void)y, (void)valign, (void)colour;
	return gdl;
}

QV_WEAK Gfx *bgunDrawHudString(Gfx *gdl, const char *text, s32 x, s32 halign, s32 y, s32 valign, u32 colour)
{
	LINK_FALLBACK();
	(void)text, (void)x, (void)halign, (void)y, (void)valign, (void)colour;
	return gdl;
}

// [SECTION] null forms for executables without the prop sounds or the movement library

QV_WEAK s32 psCreateIfNotDupe(prop *prop, s16 soundnum, s32 type)
{
	(void)prop, (void)soundnum, (void)type;
	return 0;
}

QV_WEAK prop *bmoveGetGrabbedProp(void)
{
	return nullptr;
}

} // extern "C"
