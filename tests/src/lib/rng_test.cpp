// The random number generators and the save checksum pair: documented
// sequences, and longer runs against the python3 reference model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/crc.h"
#include "lib/rng.h"
#include "mathref.h"

namespace {

std::vector<u32> modelWords(const std::string &args)
{
	std::string out;
	std::vector<u32> words;
	if (!mathRefRun(args, "", &out)) {
		return words;
	}
	std::istringstream in(out);
	std::string w;
	while (in >> w) {
		words.push_back((u32)strtoul(w.c_str(), nullptr, 16));
	}
	return words;
}

TEST(Rng, DocumentedSequences)
{
	g_RngSeed = RNG_START_SEED;
	EXPECT_EQ(rngRandom(), 0x40ec37cfu);
	EXPECT_EQ(rngRandom(), 0x630aedd7u);
	EXPECT_EQ(rngRandom(), 0x1f58071eu);
	EXPECT_EQ(rngRandom(), 0x0fdde372u);

	rngSetSeed(0);
	EXPECT_EQ(g_RngSeed, 1u);
	EXPECT_EQ(rngRandom(), 0x1000u);
	EXPECT_EQ(g_RngSeed, 0x100001000ull);
	EXPECT_EQ(rngRandom(), 0x81000010u);
	EXPECT_EQ(rngRandom(), 0x40810400u);
	EXPECT_EQ(rngRandom(), 0x30008100u);

	// The all-ones seed wraps to state 0, where the generator stays.
	rngSetSeed(0xffffffffffffffffull);
	EXPECT_EQ(g_RngSeed, 0u);
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(rngRandom(), 0u);
	}
	EXPECT_EQ(g_RngSeed, 0u);
}

TEST(Rng, GeneratorsShareTheStepAndKeepTheirOwnStates)
{
	rngSetSeed(0x1234);
	rng2SetSeed(0x1234);
	u64 own = 0x1235;
	for (s32 i = 0; i < 100; i++) {
		u32 a = rngRandom();
		EXPECT_EQ(random2(), a);
		EXPECT_EQ(rngRotateSeed(&own), a);
		EXPECT_LT(g_RngSeed, 1ull << 33) << "more than 33 significant bits";
	}
	// Drawing from one leaves the other alone.
	u64 before = g_Rng2Seed;
	rngRandom();
	EXPECT_EQ(g_Rng2Seed, before);

	// A caller's fraction of the largest result rounds to 1.0 in single precision.
	EXPECT_EQ((f32)0xffffffffu * 2.3283064e-10f, 1.0f);
}

TEST(Rng, MatchesReferenceModel)
{
	struct {
		const char *seed; // "start" for the stored start value
		u64 value;
	} seeds[] = {{"start", 0}, {"0", 0}, {"abcdef0123456789", 0xabcdef0123456789ull}, {"fffffffe", 0xfffffffeull}};
	for (auto &s : seeds) {
		std::vector<u32> want = modelWords(std::string("rng ") + s.seed + " 500");
		if (want.empty()) {
			GTEST_SKIP() << "python3 reference model not available";
		}
		if (std::string(s.seed) == "start") {
			g_RngSeed = RNG_START_SEED;
		} else {
			rngSetSeed(s.value);
		}
		ASSERT_EQ(want.size(), 500u);
		for (size_t i = 0; i < want.size(); i++) {
			ASSERT_EQ(rngRandom(), want[i]) << "seed " << s.seed << " step " << i;
		}
	}
}

TEST(Crc, DocumentedPairs)
{
	const u8 abc[] = {'a', 'b', 'c'};
	u32 pair32[2] = {1, 1};
	u16 pair16[2] = {1, 1};

	crcCalculateU32Pair(abc, abc, pair32);
	crcCalculateU16Pair(abc, abc, pair16);
	EXPECT_EQ(pair32[0], 0u);
	EXPECT_EQ(pair32[1], 0u);
	EXPECT_EQ(pair16[0], 0u);
	EXPECT_EQ(pair16[1], 0u);

	crcCalculateU32Pair(abc, abc + 3, pair32);
	crcCalculateU16Pair(abc, abc + 3, pair16);
	EXPECT_EQ(pair32[0], 0x65789a42u);
	EXPECT_EQ(pair32[1], 0xf0816fd7u);
	EXPECT_EQ(pair16[0], 0x9a42u);
	EXPECT_EQ(pair16[1], 0x6fd7u);
}

TEST(Crc, MatchesReferenceModel)
{
	// A controller-pak-sized block with every byte value.
	std::vector<u8> data(544);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = (u8)(i * 37 + (i >> 3));
	}
	std::string hex;
	char b[3];
	for (u8 v : data) {
		snprintf(b, sizeof(b), "%02x", v);
		hex += b;
	}
	std::vector<u32> want = modelWords("crc " + hex);
	if (want.empty()) {
		GTEST_SKIP() << "python3 reference model not available";
	}
	u32 got[2];
	crcCalculateU32Pair(data.data(), data.data() + data.size(), got);
	EXPECT_EQ(got[0], want[0]);
	EXPECT_EQ(got[1], want[1]);

	// Changing one byte changes both sums.
	data[100] ^= 1;
	u32 changed[2];
	crcCalculateU32Pair(data.data(), data.data() + data.size(), changed);
	EXPECT_NE(changed[0], got[0]);
	EXPECT_NE(changed[1], got[1]);
}

} // namespace
