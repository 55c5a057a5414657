/*
 * The second generator: the same step as rngRandom on its own state, which
 * character disfigurement and object deformation reseed with fixed values so
 * that the same damage always looks the same.
 */
#include "lib/rng.h"

u64 g_Rng2Seed = RNG_START_SEED;

extern "C" u32 random2(void)
{
	return rngRotateSeed(&g_Rng2Seed);
}

extern "C" void rng2SetSeed(u64 seed)
{
	g_Rng2Seed = seed + 1;
}
