/*
 * The checksum pair of controller-pak save data. A 64-bit seed collects the
 * bytes, each shifted by a rolling amount, and is stepped with the random
 * number rule after every byte: the first sum runs forwards, the second
 * backwards on the same seed. Stored saves depend on exactly this order.
 */
#include "game/crc.h"
#include "lib/rng.h"

static void s_crcCalculate(const u8 *start, const u8 *end, u32 sums[2])
{
	u64 seed = 0x8f809f473108b3c1ULL;
	u32 salt = 0;
	u32 sum1 = 0;
	u32 sum2 = 0;

	for (const u8 *p = start; p < end; p++) {
		seed += (u64)*p << (salt & 15);
		salt += 7;
		sum1 ^= rngRotateSeed(&seed);
	}
	for (const u8 *p = end; p > start;) {
		p--;
		seed += (u64)*p << (salt & 15);
		salt += 3;
		sum2 ^= rngRotateSeed(&seed);
	}
	sums[0] = sum1;
	sums[1] = sum2;
}

extern "C" void crcCalculateU16Pair(const u8 *start, const u8 *end, u16 checksum[2])
{
	u32 sums[2];
	s_crcCalculate(start, end, sums);
	checksum[0] = (u16)sums[0];
	checksum[1] = (u16)sums[1];
}

extern "C" void crcCalculateU32Pair(const u8 *start, const u8 *end, u32 checksum[2])
{
	s_crcCalculate(start, end, checksum);
}
