// The program's own maths functions win over the C library's everywhere,
// calls made inside linked shared libraries included: this executable
// exports them (as QorvaneVell does), and SDL's maths helpers, which call
// the C names through the dynamic linker, get the game's values.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <math.h>

#include "lib/trig.h"

namespace {

TEST(TrigLink, SharedLibrariesGetTheGamesFunctions)
{
	// Values that only the game's functions give.
	EXPECT_EQ(SDL_acosf(1.0f), 58.0f * 3.1415927f / 65535.0f);
	EXPECT_EQ(SDL_asinf(0.0f), -3.1415927f / 65535.0f);
	EXPECT_EQ(SDL_sinf(268435456.0f), 0.0f);
	EXPECT_EQ(SDL_cosf(268435456.0f), 0.0f);
	// SDL takes (y, x); the game's atan2f returns [0, 2 pi).
	EXPECT_EQ(SDL_atan2f(-1.0f, 1.0f), atan2f(-1.0f, 1.0f));
	EXPECT_GT(SDL_atan2f(-1.0f, 1.0f), 0.0f);
}

TEST(TrigLink, DynamicSymbolsResolveToTheProgram)
{
	const struct {
		const char *name;
		void *ours;
	} fns[] = {
		{"sinf", (void *)&sinf},
		{"cosf", (void *)&cosf},
		{"acosf", (void *)&acosf},
		{"asinf", (void *)&asinf},
		{"atan2f", (void *)&atan2f},
		{"floorf", (void *)&floorf},
		{"ceilf", (void *)&ceilf},
	};
	for (auto &f : fns) {
		EXPECT_EQ(dlsym(RTLD_DEFAULT, f.name), f.ours) << f.name;
	}
}

} // namespace
