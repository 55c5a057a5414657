/*
 * Least forms of what the use action calls before their subsystems exist: the training hub's tour and holo
 * training, and the match scenarios' reaction to a used prop. Weak: the real ones replace them wherever they are
 * linked.
 */
#include "propinteract_local.h"
#include "standin.h"

/* The tour is never done: the hub's exercise terminals open nothing. */
extern "C" __attribute__((weak)) s32 ciIsTourDone(void)
{
	STANDIN();
	return 0;
}

/* No holo training runs: a zero flags byte. */
extern "C" __attribute__((weak)) struct trainingdata *getHoloTrainingData(void)
{
	STANDIN();
	static u8 s_none[4];
	return (struct trainingdata *)s_none;
}

extern "C" __attribute__((weak)) void scenarioHandleActivatedProp(struct chrdata *chr, struct prop *prop)
{
	LINK_FALLBACK();
	(void)chr;
	(void)prop;
}
