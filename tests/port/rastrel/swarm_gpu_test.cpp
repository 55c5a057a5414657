/*
 * The GPU swarm without a GL context: the probe answers 0 once with the
 * fallback line, every entry point does nothing, and a client's received
 * state is checked before anything else; the compute shader's text passes
 * the reference compiler.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/prop.h"
#include "log_fixture.h"
#include "swarm_gpu.h"
#include "swarm_gpu_internal.h"

namespace {

// The probe's answer is kept for the process and nothing here resets it, so the mark has to be
// taken before the first call that probes. Two calls and one logged line show that the second call
// reuses the answer.
TEST(SwarmGpu, HeadlessTheProbeAnswersZeroOnceWithTheFallbackLine)
{
	LogMark mark;
	EXPECT_EQ(swarmGpuAvailable(), 0);
	EXPECT_EQ(swarmGpuAvailable(), 0);
	const auto lines = mark.matching("BENCHMARK.SWARM.GPU:");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "BENCHMARK.SWARM.GPU: GL 0.0 -- compute shaders unavailable; GPU swarm scenario will fall back "
		"to CPU seek");
}

TEST(SwarmGpu, WithoutComputeEveryEntryPointDoesNothing)
{
	prop p = {};
	chrdata chr = {};
	chr.prop = &p;
	chr.chrnum = 3;
	p.pos = {{{100, 0, 100}}};
	p.rooms[0] = -1;
	chrdata *chrs[1] = {&chr};
	coord player = {{{0, 0, 0}}};
	swarmGpuStepAndApply(&player, chrs, 1, 2, 7);
	EXPECT_EQ(p.pos.x, 100.0f);
	// Filled with ones so that a readback which cleared the buffer and still returned 0 would
	// show.
	std::vector<f32> out(SWARM_GPU_STATE_ROWS * SWARM_GPU_ROW_FLOATS, 1.0f);
	EXPECT_EQ(swarmGpuReadbackTextureRows(0, 5, out.data(), (s32)out.size()), 0);
	EXPECT_EQ(out[0], 1.0f);
	swarmGpuInvalidateReadback();
	swarmGpuInvalidateFloorCache();
}

TEST(SwarmGpu, ARemoteStateShortOrNotFiniteIsRefusedWithAWarning)
{
	// Five state rows of 10 characters with 4 floats each make 200 floats, or 800 bytes, so 799 is
	// one byte short and 199 is the last index.
	std::vector<f32> buf(5 * 10 * 4, 0.5f);
	struct Case {
		size_t bytes;
		s32 nanAt;
		const char *warn;
	} cases[] = {
		{buf.size() * 4 - 1, -1, "remote swarm state refused: 799 bytes for 10 characters (need 800)"},
		{0, -1, "remote swarm state refused: 0 bytes"},
		{buf.size() * 4, 3, "remote swarm state refused: non-finite value at float 3"},
		{buf.size() * 4, 199, "remote swarm state refused: non-finite value at float 199"},
	};
	for (const Case &c : cases) {
		// A fresh copy per case keeps one case's bad value out of the next.
		std::vector<f32> b = buf;
		if (c.nanAt >= 0) {
			b[(size_t)c.nanAt] = c.nanAt == 3 ? NAN : INFINITY;
		}
		LogMark mark;
		swarmGpuApplyRemoteState(b.data(), 10, 0, c.bytes);
		EXPECT_EQ(mark.count(c.warn), 1u) << c.warn;
	}
	// Out-of-range columns are ignored before any check of the data.
	LogMark mark;
	// Columns 4090 to 4099 run past the 4096 in a row. The byte count of 0 would log a refusal if
	// the size were checked first, so silence proves the order.
	swarmGpuApplyRemoteState(buf.data(), 10, 4090, 0);
	swarmGpuApplyRemoteState(buf.data(), 0, 0, 0);
	swarmGpuApplyRemoteState(nullptr, 10, 0, 800);
	EXPECT_EQ(mark.count("refused"), 0u);
}

TEST(SwarmGpu, TheComputeShaderPassesTheReferenceCompiler)
{
	const std::string validator = QV_GLSLANG_VALIDATOR;
	if (validator.empty() || validator.find("NOTFOUND") != std::string::npos) {
		GTEST_SKIP() << "glslangValidator not installed";
	}
	// The temporary stream closes at the end of this statement, so the shader text is fully
	// written before the validator opens it.
	std::ofstream("swarm.comp") << swarmGpuShaderSource();
	const std::string cmd = validator + " -S comp swarm.comp > swarm_validate.txt 2>&1";
	const int rc = system(cmd.c_str());
	std::ifstream in("swarm_validate.txt");
	const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(rc, 0) << out;
}

} // namespace
