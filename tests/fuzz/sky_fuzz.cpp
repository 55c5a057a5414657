// Random environments and cameras through the sky, sun, flare, star and wash
// renderers: any colours and scales (NaN and infinities included), cloud and
// water types, up to 255 suns with any positions and sizes, any look and up
// directions, x-ray vision, matches, teleports and overexposure. Each input
// starts from cleared sky state, artifact lists and display memory.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "boot.h"
#include "framesvc.h"
#include "fuzz_reader.h"
#include "game/bg.h"
#include "game/bgrender.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/sky.h"
#include "game/stars.h"
#include "game/zbuf.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "sky_view.h"

namespace {

// Holds the big buffers across all inputs. The suns vector has 255 elements because the sun count
// comes from one byte, so the largest count still indexes inside it.
struct World {
	std::vector<u8> heap = std::vector<u8>(64u * 1024 * 1024);
	std::vector<u16> zbuf = std::vector<u16>(ZBUF_WIDTH * ZBUF_HEIGHT);
	std::vector<Gfx> gdl = std::vector<Gfx>(1 << 16);
	std::vector<sun> suns = std::vector<sun>(255);
	Mtxf persp = {};

	World()
	{
		// The set-up gets the address of persp, a member, so this object has to stay where it was
		// built. The function-local static below ensures that.
		qvtest::skyViewSetUp(heap, &persp);
		rngSetSeed(1);
		starsReset();
	}
};

// The first byte read picks the form: 0x08 has its low three bits clear and gives raw bits, 0x09
// gives a value scaled by range.
f32 anyFloat(fuzzseeds::Reader &in, f32 range)
{
	// One in eight values is raw bits: NaN, infinities and huge numbers.
	return (in.u8() & 7) == 0 ? in.take<f32>() : in.f(range);
}

} // namespace

// The linker's wrap option sends calls to shotTestLos here. Every ray gets the answer 1, so no
// level geometry is consulted.
extern "C" s32 __wrap_shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d)
{
	(void)gunpos2d, (void)gundir2d, (void)gunpos3d, (void)gundir3d, (void)endpos3d;
	return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static World w;
	fuzzseeds::Reader in{data, size};

	gfxSwapBuffers();
	g_SkyCloudOffset = 0;
	g_SkyLightningActive = in.u8() & 1;
	memset(g_SunFlareTimers240, 0, sizeof(g_SunFlareTimers240));
	memset(g_SunAlphaFracs, 0, sizeof(g_SunAlphaFracs));
	memset(g_Artifacts, 0, sizeof(g_Artifacts));
	g_ArtifactsWriteIndex = 0;
	g_ArtifactsFrontIndex = 1;
	// A byte whose low two bits are clear, one in four, leaves no depth buffer, so the code also
	// runs with a null pointer.
	g_ZbufPtr1 = (in.u8() & 3) ? w.zbuf.data() : nullptr;
	g_ZbufWidth = ZBUF_WIDTH;
	g_ZbufHeight = ZBUF_HEIGHT;
	g_Vars.mplayerisrunning = in.u8() & 1;
	g_Vars.lvupdate240 = in.u8() & 15;
	// Keeps the two time steps in proportion: 6 quarter-ticks become 1.5 ticks, and 0 stays 0.
	g_Vars.lvupdate60freal = g_Vars.lvupdate240 / 4.0f;

	environment &env = g_Env;
	// env is a reference to the global, so this copy must be taken before the first write below.
	const environment saved = env;
	env.sky_r = in.u8();
	env.sky_g = in.u8();
	env.sky_b = in.u8();
	env.clouds_enabled = in.u8() & 1;
	env.clouds_scale = anyFloat(in, 100000);
	env.clouds_type = (s16)in.u16();
	env.clouds_r = anyFloat(in, 400);
	env.clouds_g = anyFloat(in, 400);
	env.clouds_b = anyFloat(in, 400);
	env.water_enabled = in.u8() & 1;
	env.water_scale = anyFloat(in, 100000);
	env.water_type = (s16)in.u16();
	env.water_r = anyFloat(in, 400);
	env.water_g = anyFloat(in, 400);
	env.water_b = anyFloat(in, 400);
	env.clouds_height = anyFloat(in, 2000);
	env.numsuns = in.u8();
	// Only the first four suns take input bytes. With a count of 200 the other 196 are still the
	// zero-filled elements the vector was created with.
	for (s32 i = 0; i < env.numsuns && i < 4; i++) {
		sun &s = w.suns[i];
		s.lens_flare = in.u8() & 1;
		s.red = in.u8();
		s.green = in.u8();
		s.blue = in.u8();
		for (f32 &c : s.pos) {
			c = anyFloat(in, 50000);
		}
		s.texture_size = (s16)in.u16();
		s.orb_size = (s16)in.u16();
	}
	env.suns = w.suns.data();

	player *p = g_Vars.currentplayer;
	coord pos = {{{anyFloat(in, 20000), anyFloat(in, 20000), anyFloat(in, 20000)}}};
	coord look = {{{in.f(1), in.f(1), in.f(1)}}};
	coord up = {{{in.f(1), in.f(1), in.f(1)}}};
	// The two directions are read independently, so nothing makes them perpendicular.
	guNormalize(&look.x, &look.y, &look.z);
	guNormalize(&up.x, &up.y, &up.z);
	p->cam_pos = pos;
	p->cam_look = look;
	playerAllocateMatrices(&pos, &look, &up);
	p->visionmode = (in.u8() & 3) == 0 ? 1 : 3;
	p->teleportstate = in.u8() % 4;
	p->teleporttime = in.u8();
	p->overexposurered = in.u8();
	p->prevoverexposurered = in.u8();
	p->devicesactive = in.u8();

	Gfx *g = w.gdl.data();
	// The second frame draws from what the first frame's ticks left behind. Both frames append to
	// one list, each renderer continuing at the pointer the previous one returned.
	for (s32 frame = 0; frame < 2; frame++) {
		g = skyRender(g);
		g = starsRender(g);
		g = skyRenderSuns(g, p->visionmode == 1);
		g = skyRenderArtifacts(g);
		g = skyRenderOverexposure(g);
		artifactsTick();
		skyTick();
	}

	// Puts back every field, the suns pointer included, so the next input starts from the same
	// environment.
	env = saved;
	return 0;
}
