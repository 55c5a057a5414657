/*
 * Display-list interpretation speed: commands per second for frames of
 * textured, partly lit and fogged room lists drawn through a back-end that
 * does no GPU work, so the figure is the interpreter's own cost: vertex
 * transforms, lighting, state comparison and batching. Views of 30 to 60
 * rooms are what a stage's camera draws; 150 and 400 rooms are stress
 * cases, the last a whole stage at once. Each case reports its frame as a
 * share of a 60 Hz frame, the budget it must fit. The view also runs
 * through the OpenGL back-end when there is a display
 * (BM_InterpretViewFrameGl, 45 rooms).
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "gbi_builder.h"
#include "gfx_null_api.h"
#include "gfx_pc_internal.h"
#include "gfx_opengl.h"
#include "gfx_recording_api.h"
#include "gfx_sdl.h"

using namespace gbi;

namespace {

using gfxnull::makeNullApi;
using gfxnull::s_trianglesDrawn;

// [SECTION] a stage-sized frame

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

void buildFrame(Frame &f, int roomCount, Layout layout = Layout::Stress)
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

void s_interpretCase(benchmark::State &state, Layout layout)
{
	gfxTestResetRenderer();
	static GfxRenderingAPI api = makeNullApi();
	gfx_rapi = &api;
	gfxTestSetDimensions(1920, 1080, 320, 240);

	Frame frame;
	buildFrame(frame, (int)state.range(0), layout);
	s_trianglesDrawn = 0;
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
	state.counters["triangles"] = benchmark::Counter((double)s_trianglesDrawn, benchmark::Counter::kIsRate);
	state.counters["cmds/frame"] = (double)frame.commands;
	state.counters["tris/frame"] = frames ? (double)(s_trianglesDrawn / frames) : 0.0;
}

void BM_InterpretViewFrame(benchmark::State &state)
{
	s_interpretCase(state, Layout::View);
}

void BM_InterpretStageFrame(benchmark::State &state)
{
	s_interpretCase(state, Layout::Stress);
}

} // namespace

/* The same view through the OpenGL back-end on an SDL window (Mesa under
 * Xvfb), whole frames with the window's buffer swap: what the GPU driver
 * adds to the interpreter's own cost. Measured in the same run beside it:
 * the null back-end on the same frame (the interpreter alone) and an empty
 * frame through the same window (clear, finish and swap: the floor any
 * frame pays). The ratio is the frame's cost net of that floor over the
 * interpreter's.
 *
 * It needs a display and is only registered when there is one; run it as
 *   xvfb-run -a -s "-screen 0 1280x1024x24" build/<dir>/qv_gfx_bench
 */
void BM_InterpretViewFrameGl(benchmark::State &state)
{
	static bool opened = false;
	if (!opened) {
		opened = true;
		gfxTestResetRenderer();
		gfx_msaa_level = 1;
		gfx_framebuffers_enabled = false;
		GfxInitSettings settings = {&gfx_sdl, &gfx_opengl_api,
			{"qv_gfx_bench", 1280, 960, 100, 100, false, false, false, false, false}};
		gfx_init(&settings);
		gfx_wapi->set_swap_interval(0);
		gfx_set_target_fps(0);
		gfx_set_texture_filter(FILTER_LINEAR);
	}
	Frame frame;
	buildFrame(frame, (int)state.range(0), Layout::View);
	DisplayList empty;
	empty.endDl();

	// The interpreter alone: the same frame through the null back-end.
	static GfxRenderingAPI nullApi = makeNullApi();
	GfxRenderingAPI *gl = gfx_rapi;
	gfx_rapi = &nullApi;
	gfx_texture_cache_reset();
	memset(&rendering_state, 0, sizeof(rendering_state));
	const int refFrames = 50;
	const auto refStart = std::chrono::steady_clock::now();
	for (int i = 0; i < refFrames; i++) {
		gfx_sp_reset();
		gfx_run_dl(frame.root.data());
		gfx_flush();
	}
	const double nullMs =
		std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - refStart).count() / refFrames;
	gfx_rapi = gl;
	gfx_texture_cache_reset();
	memset(&rendering_state, 0, sizeof(rendering_state));
	gfx_set_texture_filter(FILTER_LINEAR);

	auto glFrames = [](Gfx *dl, int count) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < count; i++) {
			gfx_start_frame();
			gfx_run(dl);
			gfx_end_frame();
		}
		return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
	};
	// Shaders compile and textures upload on the first frames: not timed.
	glFrames(frame.root.data(), 5);
	const double emptyMs = glFrames(empty.data(), 20);

	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		gfx_start_frame();
		gfx_run(frame.root.data());
		gfx_end_frame();
		frames++;
	}
	const double ms = frames
		? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames
		: 0.0;
	const double netMs = ms > emptyMs ? ms - emptyMs : 0.0;
	const double ratio = nullMs > 0 ? netMs / nullMs : 0.0;
	char label[200];
	snprintf(label, sizeof(label),
		"GL frame %.2f ms (%.1f %% of 16.7 ms); empty frame %.2f ms, null back-end %.2f ms, net ratio %.1f",
		ms, ms / (1000.0 / 60.0) * 100.0, emptyMs, nullMs, ratio);
	state.SetLabel(label);
	state.counters["share_of_60Hz_%"] = ms / (1000.0 / 60.0) * 100.0;
	state.counters["empty_frame_ms"] = emptyMs;
	state.counters["null_backend_ms"] = nullMs;
	state.counters["net_ratio_to_null"] = ratio;
}

// 30 to 60 rooms: what a view of a real stage draws; 150 and 400 piled
// rooms: stress cases, the last the size of a whole stage (20.8 k commands,
// 33.7 k triangles).
BENCHMARK(BM_InterpretViewFrame)->Arg(30)->Arg(45)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpretStageFrame)->Arg(150)->Arg(400)->Unit(benchmark::kMillisecond);

// Without a display the GL case is left out with a note, not failed.
const bool s_glCaseRegistered = [] {
	if (!gfx_sdl_display_available()) {
		fprintf(stderr, "qv_gfx_bench: no display, BM_InterpretViewFrameGl left out (run under xvfb-run -a)\n");
		return false;
	}
	benchmark::RegisterBenchmark("BM_InterpretViewFrameGl", BM_InterpretViewFrameGl)
		->Arg(45)
		->Unit(benchmark::kMillisecond)
		->MinTime(2.0);
	return true;
}();
