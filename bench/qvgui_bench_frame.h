// The GUI benchmarks' shared frame: one headless ImGui frame at 1920 x 1080
// and 60 Hz around the screen's own drawing, the warm-up frames before the
// measured loop, the share-of-frame row after it, and the program's main.
#ifndef QV_BENCH_QVGUI_BENCH_FRAME_H
#define QV_BENCH_QVGUI_BENCH_FRAME_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "frame_budget.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"

namespace qvguibench {

template <class Draw> void frame(Draw &&draw)
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	draw();
	ImGui::Render();
}

// A window's first frames (focus, debounce, loads) are not the steady cost.
template <class Frame> void warmUp(Frame &&oneFrame)
{
	for (int i = 0; i < 3; i++) {
		oneFrame();
	}
}

/* The mean frame of the measured loop, in seconds. */
template <class Frame> double meanFrame(benchmark::State &state, Frame &&oneFrame)
{
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		oneFrame();
	}
	const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	return secs / (double)(state.iterations() ? state.iterations() : 1);
}

/* The same after the warm-up frames. */
template <class Frame> double timed(benchmark::State &state, Frame &&oneFrame)
{
	warmUp(oneFrame);
	return meanFrame(state, oneFrame);
}

/* The share of the frame, beside the peer when it ran before (a filtered run may skip it). */
inline void report(benchmark::State &state, const std::string &label, double seconds, const char *peer,
	double peerSeconds)
{
	if (peerSeconds > 0.0) {
		framebudget::shareBeside(state, label, seconds, peer, peerSeconds);
	} else {
		framebudget::share(state, label, seconds);
	}
}

// The measured loop, reported as the mean frame's share under `label`.
template <class Frame> void measure(benchmark::State &state, const std::string &label, Frame &&oneFrame)
{
	framebudget::share(state, label, meanFrame(state, oneFrame));
}

template <class Frame> void run(benchmark::State &state, const std::string &label, Frame &&oneFrame)
{
	warmUp(oneFrame);
	measure(state, label, oneFrame);
}

// The GUI up on the headless back-end with the scanline pass off, then every benchmark.
inline int runAll(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	benchmark::RunSpecifiedBenchmarks();
	qvguiShutdown();
	return 0;
}

} // namespace qvguibench

#endif
