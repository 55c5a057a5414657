/*
 * Keeping a character's model in step with the world: the rooms a
 * character's box enters (the animation step and carried objects are in
 * chr_upkeep.cpp).
 */
#include "game/chr.h"

#include "game/bg.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

namespace {

constexpr f32 HUMAN_BOX_HALFHEIGHT = 110;
constexpr f32 DRONE_BOX_HALFHEIGHT = 230;

} // namespace

extern "C" {

/* The camera drone's record belongs to the drone code (eyespy.cpp); programs without it find no drone. */
QV_WEAK struct eyespy *chrToEyespy(chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return nullptr;
}

/* The drone record's height; only reached when chrToEyespy finds one. */
QV_WEAK f32 eyespyGetHeight(struct eyespy *eyespy)
{
	LINK_FALLBACK();
	(void)eyespy;
	return DRONE_BOX_HALFHEIGHT - 30;
}

void chr0f021fa8(chrdata *chr, const coord *pos, RoomNum *rooms)
{
	f32 h = HUMAN_BOX_HALFHEIGHT;
	if (chr && chr->race == RACE_EYESPY) {
		struct eyespy *eyespy = chrToEyespy(chr);
		h = eyespy ? eyespyGetHeight(eyespy) + 30 : DRONE_BOX_HALFHEIGHT;
	}
	const coord bbmin = {{{pos->x - 50, pos->y - h, pos->z - 50}}};
	const coord bbmax = {{{pos->x + 50, pos->y + h, pos->z + 50}}};
	bgFindEnteredRooms(&bbmin, &bbmax, rooms, 7, 1);
}

void chr0f022084(chrdata *chr, RoomNum *rooms)
{
	chr0f021fa8(chr, &chr->prop->pos, rooms);
}

} // extern "C"
