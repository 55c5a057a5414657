/*
 * Least forms of what the use action calls of subsystems a program may leave out: the training hub's tour and
 * holo training, and the match scenarios' reaction to a used prop. Weak: the real ones replace them wherever they
 * are linked.
 */
#include "propinteract_local.h"
#include "standin.h"

/* Programs without the training menus: the tour is never done, the hub's exercise terminals open nothing. */
extern "C" __attribute__((weak)) s32 ciIsTourDone(void)
{
	LINK_FALLBACK();
	return 0;
}

/* Programs without the training modes: no holo training runs, a zero flags byte. */
extern "C" __attribute__((weak)) struct trainingdata *getHoloTrainingData(void)
{
	LINK_FALLBACK();
	static u8 s_none[4];
	return (struct trainingdata *)s_none;
}

extern "C" __attribute__((weak)) void scenarioHandleActivatedProp(struct chrdata *chr, struct prop *prop)
{
	LINK_FALLBACK();
	(void)chr;
	(void)prop;
}
