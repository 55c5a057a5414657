// Surface patches of the arenas over a synthetic texture list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tex.h"

extern "C" void mpApplySurfacePatches(const char *stage_id);

namespace {

struct SurfacePatches : ::testing::Test {
	std::vector<texture> list;
	void SetUp() override { reset(4000); }
	void TearDown() override
	{
		g_Textures = nullptr;
		g_TexNumTextures = 0;
	}
	/* Every texture starts on sound class 15 and surface class 15. */
	void reset(s32 n)
	{
		list.assign((size_t)n, texture{});
		for (texture &t : list) {
			t.soundsurfacetype = 15;
			t.surfacetype = 15;
		}
		g_Textures = list.data();
		g_TexNumTextures = n;
	}
	std::pair<u32, u32> classes(s32 t) const { return {list[(size_t)t].soundsurfacetype, list[(size_t)t].surfacetype}; }
};

} // namespace

TEST_F(SurfacePatches, EachArenaGroupPatchesItsTexturesAndKeepsMarkedClasses)
{
	using P = std::pair<u32, u32>;
	struct Case {
		const char *arena;
		s32 texture;
		P want;
	};
	const Case cases[] = {
		{"base:extra25", 0x0208, {0, 0}},
		{"base:extra25", 0x06fc, {15, 0}},  // sound class kept
		{"base:extra25", 0x073f, {3, 15}},  // surface class kept
		{"base:test_mp18", 0x0bde, {4, 4}},
		{"base:stage_24", 79, {2, 13}},
		{"base:extra26", 3208, {15, 13}},
		{"base:extra19", 3148, {14, 5}},
		{"base:extra21", 0x0281, {0, 0}},
		{"base:extra27", 0x0208, {15, 15}}, // not a patched arena
		{"base:extra", 0x0208, {15, 15}},
		{"base:test_mp15", 0x0208, {15, 15}},
		{"base:extra20", 0x0208, {15, 15}}, // another group's texture
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.arena) + " " + std::to_string(c.texture));
		reset(4000);
		mpApplySurfacePatches(c.arena);
		EXPECT_EQ(c.want, classes(c.texture));
	}
}

TEST_F(SurfacePatches, TexturesBeyondTheLoadedListAreSkipped)
{
	reset(100);
	mpApplySurfacePatches("base:stage_24"); // also names textures 3121 to 3215
	EXPECT_EQ((std::pair<u32, u32>{2, 2}), classes(72));
	g_Textures = nullptr;
	mpApplySurfacePatches("base:extra1");
	mpApplySurfacePatches(nullptr);
}
