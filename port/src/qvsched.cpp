/* The frame scheduler (not built yet: its record holds only the frame count). */
#include "bootsvc.h"
#include "standin.h"

struct OSSched {
	u32 frameCount;
	u8 mode;
	u8 numFields;
};

struct OSSched g_Sched;

void osCreateScheduler(struct OSSched *sc, void *thread, u8 mode, u8 numFields)
{
	STANDIN();
	(void)thread;
	sc->frameCount = 0;
	sc->mode = mode;
	sc->numFields = numFields;
}
