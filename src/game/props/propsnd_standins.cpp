/*
 * Stand-ins for what prop sounds call of subsystems not built yet: the
 * characters' count of sounds in flight and the HUD messages tied to a
 * channel. Weak; the real ones replace them wherever they are linked.
 */
#include "game/propsnd.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void propDecrementSoundCount(struct prop *prop)
{
	STANDIN();
	(void)prop;
}

QV_WEAK void hudmsgsHideByChannel(s32 channelnum)
{
	LINK_FALLBACK();
	(void)channelnum;
}

}
