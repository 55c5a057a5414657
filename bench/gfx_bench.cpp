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

#include "bench_row.h"
#include "gbi_builder.h"
#include "gfx_frame.h"
#include "gfx_null_api.h"
#include "gfx_pc_internal.h"
#include "gfx_opengl.h"
#include "gfx_opengl_internal.h"
#include "gfx_recording_api.h"
#include "gfx_sdl.h"
#include "platform.h"

using namespace gbi;

namespace {

using gfxnull::makeNullApi;

// [SECTION] a stage-sized frame

using gfxframe::Frame;
using gfxframe::Layout;
using gfxframe::buildFrame;

void s_interpretCase(benchmark::State &state, Layout layout)
{
	gfxframe::interpretCase(state, layout);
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

namespace {

double s_threadCpuMs(void)
{
	return (double)platThreadCpuMicroseconds() / 1000.0;
}

} // namespace

/* The same view through the OpenGL back-end on an SDL window (Mesa under
 * Xvfb), whole frames with the window's buffer swap: what the GPU driver
 * adds to the interpreter's own cost on the main thread, which records the
 * frame for the render thread as the program does (the render thread's own
 * CPU time is shown beside it). Measured in the same run beside it:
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
	// Main-thread CPU time throughout: the GL driver's own rasterizer threads
	// are the GPU's share, not the frame's cost on the game's thread.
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
	const double refStart = s_threadCpuMs();
	for (int i = 0; i < refFrames; i++) {
		gfx_sp_reset();
		gfx_run_dl(frame.root.data());
		gfx_flush();
	}
	const double nullMs = (s_threadCpuMs() - refStart) / refFrames;
	gfx_rapi = gl;
	gfx_texture_cache_reset();
	memset(&rendering_state, 0, sizeof(rendering_state));
	gfx_set_texture_filter(FILTER_LINEAR);

	auto glFrames = [](Gfx *dl, int count) {
		const double start = s_threadCpuMs();
		for (int i = 0; i < count; i++) {
			gfx_start_frame();
			gfx_run(dl);
			gfx_end_frame();
		}
		return (s_threadCpuMs() - start) / count;
	};
	// Shaders compile and textures upload on the first frames: not timed.
	glFrames(frame.root.data(), 5);
	const double emptyMs = glFrames(empty.data(), 20);

	size_t frames = 0;
	const double start = s_threadCpuMs();
	const uint64_t renderStart = gfx_opengl_thread_cpu_us();
	for (auto _ : state) {
		gfx_start_frame();
		gfx_run(frame.root.data());
		gfx_end_frame();
		frames++;
	}
	const double ms = frames ? (s_threadCpuMs() - start) / frames : 0.0;
	// The render thread's share (the driver's work and the swap), shown beside it.
	const double renderMs = frames ? (double)(gfx_opengl_thread_cpu_us() - renderStart) / 1000.0 / frames : 0.0;
	const double netMs = ms > emptyMs ? ms - emptyMs : 0.0;
	const double ratio = nullMs > 0 ? netMs / nullMs : 0.0;
	char label[200];
	snprintf(label, sizeof(label),
		"GL frame %.2f ms main-thread CPU (%.1f %% of 16.7 ms); empty frame %.2f ms, null back-end %.2f ms, net ratio "
		"%.1f; render thread %.2f ms",
		ms, ms / (1000.0 / 60.0) * 100.0, emptyMs, nullMs, ratio, renderMs);
	state.SetLabel(label);
	state.counters["share_of_60Hz_%"] = ms / (1000.0 / 60.0) * 100.0;
	state.counters["empty_frame_ms"] = emptyMs;
	state.counters["null_backend_ms"] = nullMs;
	state.counters["net_ratio_to_null"] = ratio;
	state.counters["render_thread_ms"] = renderMs;
	// The GL back-end's own cost, net of an empty frame, within 8x the interpreter's alone.
	benchrow::row("view frame through GL, 45 rooms", "45-room view through the OpenGL back-end, net of an empty frame",
		netMs, "ms", "null back-end", nullMs, 8.0);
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
