/*
 * The GPU swarm on an OpenGL 4.2 context (Mesa's version override, set
 * before the window opens): no compute shaders, so the probe answers 0 with
 * the fallback line once and every entry point does nothing.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "game/chr.h"
#include "game/prop.h"
#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "log_fixture.h"
#include "swarm_gpu.h"

namespace {

class SwarmGl42 : public GfxGl {
protected:
	void SetUp() override
	{
		setenv("MESA_GL_VERSION_OVERRIDE", "4.2", 1);
		GfxGl::SetUp();
	}
};

TEST_F(SwarmGl42, TheProbeFallsBackOnceAndNothingRuns)
{
	int major = 0, minor = 0;
	ASSERT_TRUE(gfx_gl_context_version(&major, &minor));
	ASSERT_TRUE(major < 4 || (major == 4 && minor < 3)) << major << "." << minor;
	LogMark mark;
	EXPECT_EQ(swarmGpuAvailable(), 0);
	EXPECT_EQ(swarmGpuAvailable(), 0);
	const auto lines = mark.matching("BENCHMARK.SWARM.GPU:");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "BENCHMARK.SWARM.GPU: GL " + std::to_string(major) + "." + std::to_string(minor)
		+ " -- compute shaders unavailable; GPU swarm scenario will fall back to CPU seek");

	prop p = {};
	chrdata chr = {};
	int model = 0;
	chr.prop = &p;
	chr.model = (struct model *)&model;
	p.pos = {{{1000, 0, 0}}};
	p.rooms[0] = 1;
	p.rooms[1] = -1;
	chrdata *chrs[1] = {&chr};
	coord player = {{{0, 0, 0}}};
	swarmGpuStepAndApply(&player, chrs, 1, 2, 0);
	swarmGpuStepAndApply(&player, chrs, 1, 2, 0);
	EXPECT_EQ(p.pos.x, 1000.0f);
	std::vector<f32> out(81920);
	EXPECT_EQ(swarmGpuReadbackTextureRows(0, 5, out.data(), 81920), 0);
	EXPECT_EQ(mark.count("BENCHMARK.SWARM.GPU:"), 1u) << "no second probe";
}

} // namespace
