// A stage-sized frame of display lists and its interpretation through the
// null back-end: the renderer's own cost for a frame, shared by the renderer's
// benchmark and the stage loop's, which measures its frame beside it.
#ifndef QV_BENCH_GFX_FRAME_H
#define QV_BENCH_GFX_FRAME_H

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench_row.h"
#include "gbi_builder.h"
#include "gfx_null_api.h"
#include "gfx_pc_internal.h"

namespace gfxframe {

using namespace gbi;

struct Frame {
	std::vector<DisplayList> rooms;
	DisplayList root;
	std::vector<std::vector<Vtx>> vertices;
	std::vector<Mtx> matrices;
	std::vector<uint16_t> texels;
	Mtx projection;
	Col colors[16];
	Light lights[3];
	Vp vp;
	size_t commands = 0; // commands interpreted per frame
};

/* How the rooms lie. A stress frame piles every room's triangles, each
 * spanning a good part of the screen, on the middle of it; a view spreads
 * rooms of small triangles (some 1,000 pixels each at 1280 x 960) over the
 * whole screen, three or so layers deep, as a stage's camera sees them. */
enum class Layout { Stress, View };

inline void buildFrame(Frame &f, int roomCount, Layout layout = Layout::Stress)
{
	const bool view = layout == Layout::View;
	const int roomX = view ? 900 : 200, roomY = view ? 650 : 200;
	const int spreadX = view ? 90 : 400, spreadY = view ? 90 : 300, spreadZ = view ? 90 : 300;
	std::mt19937 rng(1234);
	auto inti = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	const float p[4][4] = {{1.0f / 1024, 0, 0, 0}, {0, 1.0f / 1024, 0, 0}, {0, 0, -1.0f / 2048, 0}, {0, 0, 0, 1}};
	f.projection = mtxFromFloat(p);
	for (int i = 0; i < 16; i++) {
		f.colors[i] = col((uint8_t)inti(0, 255), (uint8_t)inti(0, 255), (uint8_t)inti(0, 255), 255);
	}
	f.lights[0] = light(200, 180, 160, 40, 90, 60);
	f.lights[1] = light(60, 70, 90, -80, -20, 50);
	f.lights[2] = light(40, 40, 50);
	f.vp = viewport(160, 120, 160, 120);
	f.texels.assign(32 * 32 * 8, 0x7bdf);

	const Cycle combiners[][2] = {
		{ccModulateTexel0(), ccModulateTexel0()},
		{ccShade(), ccShade()},
		{{CC_TEXEL0, CC_SHADE, CC_ENV_ALPHA, CC_SHADE, AC_0, AC_0, AC_0, AC_TEXEL0}, ccShade()},
		{ccModulateTexel0(), {CC_COMBINED, CC_0, CC_PRIMITIVE, CC_D_0, AC_COMBINED, AC_0, AC_PRIMITIVE, AC_0}},
	};

	f.rooms.resize(roomCount);
	f.vertices.resize(roomCount * 4);
	f.matrices.resize(roomCount);
	for (int r = 0; r < roomCount; r++) {
		const float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
			{(float)inti(-roomX, roomX), (float)inti(-roomY, roomY), (float)inti(-600, -100), 1}};
		f.matrices[r] = mtxFromFloat(t);
		DisplayList &dl = f.rooms[r];
		const bool lit = r % 4 == 3;
		const int kind = r % 4;
		dl.pipeSync().setCycleType(kind == 3 ? GBI_H_CYC_2CYCLE : GBI_H_CYC_1CYCLE)
			.setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE | (r % 7 == 0 ? blender(3, 0, 0, 1, 0, 0, 0, 1) : 0))
			.combine(combiners[kind][0], combiners[kind][1]).setPrimColor(200, 100, 50, 255)
			.texture(0x8000, 0x8000, 0, 0)
			.setTImg(0, 2, 1, &f.texels[(r % 8) * 32 * 32]).setTile(0, 2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0).loadSync()
			.loadBlock(7, 0, 0, 32 * 32 - 1, 0).pipeSync().setTile(0, 2, 8, 0, 0, 0, 0, 5, 0, 0, 5, 0)
			.setTileSize(0, 0, 0, 31 << 2, 31 << 2)
			.mtx(&f.matrices[r], GBI_MTX_LOAD | GBI_MTX_PUSH)
			.clearGeometryMode(GBI_G_LIGHTING | GBI_G_FOG | GBI_G_CULL_BOTH)
			.setGeometryMode(GBI_G_ZBUFFER | (lit ? GBI_G_LIGHTING : 0) | (r % 7 == 0 ? GBI_G_FOG : 0)
				| (r % 2 ? GBI_G_CULL_BACK : 0))
			.colors(16, f.colors);
		for (int b = 0; b < 4; b++) {
			std::vector<Vtx> &v = f.vertices[r * 4 + b];
			v.resize(16);
			for (Vtx &x : v) {
				x = vtx((int16_t)inti(-spreadX, spreadX), (int16_t)inti(-spreadY, spreadY),
					(int16_t)inti(-spreadZ, spreadZ), (uint8_t)inti(0, 15), (int16_t)inti(0, 2047),
					(int16_t)inti(0, 2047));
			}
			dl.vertices(0, 16, v.data());
			for (int k = 0; k < 7; k++) {
				const uint32_t a = (uint32_t)(k * 2) % 16;
				dl.tri4({{a, a + 1u, a + 2u}, {a + 1u, a + 3u, a + 2u}, {a, a + 2u, (a + 4u) % 16},
					{(a + 5u) % 16, a + 1u, a + 3u}});
			}
		}
		dl.popMtx().endDl();
	}

	f.root.mtx(&f.projection, GBI_MTX_PROJECTION | GBI_MTX_LOAD).viewportAt(&f.vp)
		.setScissor(0, 0, 0, 1280, 960).lightAt(0, &f.lights[0]).lightAt(1, &f.lights[1]).lightAt(2, &f.lights[2])
		.numLights(2).fogFactor(400, 200).setFogColor(40, 50, 60, 255).setEnvColor(128, 128, 128, 96);
	for (int r = 0; r < roomCount; r++) {
		f.root.call(f.rooms[r].data());
	}
	f.root.endDl();

	f.commands = f.root.size();
	for (const DisplayList &dl : f.rooms) {
		f.commands += dl.size();
	}
}

/* Interprets the frame of `state.range(0)` rooms for every iteration; the milliseconds a frame took. */
inline double interpretCase(benchmark::State &state, Layout layout)
{
	gfxTestResetRenderer();
	static GfxRenderingAPI api = gfxnull::makeNullApi();
	gfx_rapi = &api;
	gfxTestSetDimensions(1920, 1080, 320, 240);

	Frame frame;
	buildFrame(frame, (int)state.range(0), layout);
	gfxnull::s_trianglesDrawn = 0;
	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		gfx_sp_reset();
		gfx_run_dl(frame.root.data());
		gfx_flush();
		frames++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	// The budget it is measured against: one frame at 60 Hz.
	const double perFrameMs = frames ? seconds * 1000.0 / (double)frames : 0.0;
	const double frameMs = 1000.0 / 60.0;
	char label[96];
	snprintf(label, sizeof(label), "%s frame interpretation: %.1f %% of %.1f ms",
		layout == Layout::View ? "view" : "stress", perFrameMs / frameMs * 100.0, frameMs);
	state.SetLabel(label);
	state.counters["share_of_60Hz_%"] = perFrameMs / frameMs * 100.0;
	state.counters["commands"] =
		benchmark::Counter((double)(frame.commands * frames), benchmark::Counter::kIsRate);
	state.counters["triangles"] = benchmark::Counter((double)gfxnull::s_trianglesDrawn, benchmark::Counter::kIsRate);
	state.counters["cmds/frame"] = (double)frame.commands;
	state.counters["tris/frame"] = frames ? (double)(gfxnull::s_trianglesDrawn / frames) : 0.0;
	// A camera's view leaves the frame to the game, a tenth at most; a whole stage at once must still fit a frame.
	const std::string name = std::string(layout == Layout::View ? "view" : "stress") + " frame interpretation, "
		+ std::to_string(state.range(0)) + " rooms";
	benchrow::row(name, name + " (null back-end)", perFrameMs, "ms", "a 60 Hz frame", frameMs,
		layout == Layout::View ? 0.1 : 1.0);
	return perFrameMs;
}

} // namespace gfxframe

#endif
