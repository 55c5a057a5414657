/*
 * The model converter on several threads at once, as the boot pool's head
 * and body exporters run it: each conversion gives the bytes a conversion
 * alone gives (the converter's state is shared, so conversions take turns).
 */
#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

#include "console_model.h"
#include "preprocess.h"
#include "romdata.h"

using namespace consolemodel;

namespace {

std::vector<u8> s_convert(const Bytes &src, bool gun)
{
	const u32 cap = romdataFileGetEstimatedSize((u32)src.size(), gun ? LOADTYPE_GUN : LOADTYPE_MODEL);
	std::vector<u64> block(cap / 8 + 2, 0);
	memcpy(block.data(), src.data(), src.size());
	u32 size = 0;
	if (gun) {
		preprocessGunFile((u8 *)block.data(), (u32)src.size(), &size);
	} else {
		preprocessModelFile((u8 *)block.data(), (u32)src.size(), &size);
	}
	const u8 *b = (const u8 *)block.data();
	return std::vector<u8>(b, b + size);
}

TEST(FileModelThreads, ConversionsOnSeveralThreadsGiveTheBytesOfOneAlone)
{
	const SampleModel s = sampleConsoleModel();
	const std::vector<u8> model = s_convert(s.bytes, false);
	const std::vector<u8> gun = s_convert(s.bytes, true);
	ASSERT_FALSE(model.empty());
	ASSERT_FALSE(gun.empty());

	constexpr int kThreads = 4, kRounds = 40;
	std::vector<int> mismatches(kThreads, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < kRounds; i++) {
				const bool asgun = (t + i) % 2 != 0;
				if (s_convert(s.bytes, asgun) != (asgun ? gun : model)) {
					mismatches[t]++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	for (int t = 0; t < kThreads; t++) {
		EXPECT_EQ(mismatches[t], 0) << "thread " << t;
	}
}

} // namespace
