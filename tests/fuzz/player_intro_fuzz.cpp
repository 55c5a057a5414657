/*
 * The player reset's walk of the intro commands over arbitrary setup
 * blocks, in the analytic world of the spawn tests: the first word picks
 * where the intro starts (a word offset into the block, so it may lie
 * anywhere, also at the end), the second whether a match runs; the rest is
 * the block. The block is copied into a buffer of its own size, so nothing
 * may read outside it; the walk is also run alone with the replay's cap.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "spawn_world.h"
#include "game/playerspawn.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "lib/vars.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<s32> words)
{
	std::vector<uint8_t> out(words.size() * 4);
	memcpy(out.data(), words.begin(), out.size());
	return out;
}

void writeSeeds(void)
{
	fuzzseeds::writeSeed("intro", bytes({2, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, 0, 2, 1, 50, 0, 5, 12, 7, 13, 45, 8, 8, 40, 12}));
	fuzzseeds::writeSeed("noend", bytes({2, 1, 0, 1, 0, 4, 0, 4, 0, 6, 1, 2}));
	fuzzseeds::writeSeed("badweapons", bytes({2, 0, 1, 96, -1, 0, 2, 33, 5, 0, 8, 1000000, 12}));
}

void sink(void *ctx, s32 kind, const s32 *cmd, s32 words)
{
	u32 *sum = (u32 *)ctx;
	for (s32 i = 0; i < words; i++) {
		*sum += (u32)cmd[i] ^ (u32)kind;
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "player_intro", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 8 || size > (1u << 16)) {
		return 0;
	}
	u32 head[2];
	memcpy(head, data, 8);
	const size_t words = (size - 8) / 4;
	std::vector<s32> block(words ? words : 1);
	memcpy(block.data(), data + 8, words * 4);

	qvtest::SpawnWorld &w = qvtest::spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{2000, 300, 2000}}});
	w.addPad({{{500, 0, 500}}}, 1);
	w.addPad({{{1500, 0, 1500}}}, 1);
	w.missingWeapons = {7};
	w.install();
	g_Vars.mplayerisrunning = head[1] & 1;
	g_Vars.normmplayerisrunning = (head[1] >> 1) & 1;

	g_AxCreditsData = (u8 *)block.data();
	g_SetupBlockSize = (u32)(words * 4);
	g_StageSetup.intro = words ? block.data() + head[0] % (words + 1) : nullptr;
	playerLoadDefaults();
	playerReset();

	u32 sum = 0;
	if (words) {
		playerWalkIntro((const u8 *)block.data(), (u32)(words * 4), block.data() + head[0] % words, 9999, sink, &sum);
	}
	g_StageSetup.intro = nullptr;
	g_AxCreditsData = nullptr;
	g_SetupBlockSize = 0;
	return (int)(sum & 0);
}
