/*
 * The game's random numbers: one shift-and-XOR step on a 64-bit state of
 * which only the low 33 bits take part. The sequences are part of the
 * network protocol (peers copy the states from the server) and of stored
 * save checksums, so the step must never change.
 */
#include "lib/rng.h"

u64 g_RngSeed = RNG_START_SEED;

extern "C" u32 rngRotateSeed(u64 *seed)
{
	u64 s = *seed;
	u64 a = (s << 63) >> 31; // bit 0 to bit 32
	u64 b = (s << 31) >> 32; // bits 1-32 to bits 0-31
	u64 c = (s << 44) >> 32; // bits 0-19 to bits 12-31
	u64 t = (a | b) ^ c;
	t ^= (t >> 20) & 0xfff;
	*seed = t;
	return (u32)t;
}

extern "C" u32 rngRandom(void)
{
	return rngRotateSeed(&g_RngSeed);
}

extern "C" void rngSetSeed(u64 seed)
{
	g_RngSeed = seed + 1;
}
