/*
 * Stand-ins for what prop sounds call of subsystems not built yet: the
 * HUD messages tied to a channel. Weak; the real ones replace them wherever they are linked.
 */
#include "game/propsnd.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The characters' count of speech sounds in flight (chraicommands_talk.cpp), for programs without characters. */
QV_WEAK void propDecrementSoundCount(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK void hudmsgsHideByChannel(s32 channelnum)
{
	LINK_FALLBACK();
	(void)channelnum;
}

}
