#ifndef QV_SWARMTEST_INTERNAL_H
#define QV_SWARMTEST_INTERNAL_H
/* The swarm stress test's size ladder, placement geometry and bot size
 * draw, shared with its tests. */
#include <stddef.h>

#include "types.h"
#include "lib/mathtypes.h"
#include "swarmtest.h"

#define SWARM_MAX_SLOTS     4096
#define SWARM_LADDER_STEPS  23
#define SWARM_RING_SIZE     24

extern const s32 SWARM_TEST_CYCLE[SWARM_LADDER_STEPS];

/* The ladder index one step (dir +1 or -1) from idx, wrapping both ways. */
s32 swarmLadderStep(s32 idx, s32 dir);
/* "TESTSCEN.SWARM.LADDER: STEPS=23 entries=[4,8,...,4096]" in at most size bytes. */
void swarmLadderLine(char *out, size_t size);

/* Where slot i of a ring spawn of count bots stands around the player. */
coord swarmRingPosition(s32 i, s32 count, const coord &player);
/* The attempt-th (0-2) jittered respawn position of slot i around the player. */
coord swarmJitterPosition(s32 slot, s32 lvframe60, s32 attempt, const coord &player);

/* A bot's size from one random draw: its scale, radius and height. */
struct SwarmBotSize {
	f32 scale;
	f32 radius;
	f32 height;
};
SwarmBotSize swarmBotSizeFromDraw(u32 draw);

/* The leap gate: whether slot may start a leap at frame lvframe60 with
 * count bots out; a grant is counted against the frame's 24. */
s32 swarmSkjumpStartAllowed(s32 slot, s32 lvframe60, s32 count);
/* |up.x| + |up.z|: 0.3 and above is a wall or a ceiling. */
f32 swarmSurfaceHorizUp(const f32 up[3]);
/* One step of the fallback seek: at most 5 units toward the player in the
 * horizontal plane; 0 when already within 1 unit (pos and heading kept). */
s32 swarmSeekStep(const coord &pos, const coord &player, coord *out, f32 *headingDeg);

/* The next visibility mode, logged as "TESTSCEN.SWARM: visibility mode -> ...". */
void swarmTestCycleVisMode(void);
const char *swarmVisModeName(swarm_vis_mode_t mode);
/* The session's modes and the leap gate back to their defaults. */
void swarmTestResetModesForTest(void);

#endif
