#ifndef QV_LIB_RNG_H
#define QV_LIB_RNG_H
/*
 * The game's random numbers. One step rule on a 64-bit state (only the low
 * 33 bits take part) serves three generators: the main one (rngRandom), the
 * second one that damage effects reseed with fixed values (random2), and a
 * step on a state the caller owns (rngRotateSeed, used by the save checksums
 * and the route choice). Networked peers copy both global states from the
 * server, so the sequences must never change.
 *
 * Main thread only for the two global generators; rngRotateSeed is pure.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RNG_START_SEED 0xAB8D9F7781280783ULL

extern u64 g_RngSeed;
extern u64 g_Rng2Seed;

/* Steps g_RngSeed and returns the low 32 bits of the new state. */
u32 rngRandom(void);
/* g_RngSeed = seed + 1 (wrapping). */
void rngSetSeed(u64 seed);

u32 random2(void);
void rng2SetSeed(u64 seed);

/* Steps *seed in place and returns its low 32 bits. */
u32 rngRotateSeed(u64 *seed);

#ifdef __cplusplus
}
#endif

#endif
