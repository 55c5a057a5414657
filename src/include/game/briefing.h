#ifndef QV_GAME_BRIEFING_H
#define QV_GAME_BRIEFING_H

#include "types.h"

/* The mission's briefing: the stage setup fills it, the front end shows it. */
typedef struct briefing {
	u16 briefingtextnum;
	u16 objectivenames[6];
	u16 objectivedifficulties[6];
	u16 langbank;
} briefing;

#endif
