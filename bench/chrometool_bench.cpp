// The Menu Style tool's processing of a 4096 x 4096 source (trims, centre
// cut, nearest-neighbour scale, desaturation at 100 %, insets) and its upload
// through the GL loader, beside its floor measured in the same run: a plain
// nearest-neighbour copy of the same size and one upload of it (goal: within
// 3x). Needs a GL context: run under a display (Xvfb).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_pairs.h"
#include "gfx_gl_loader.h"
#include "qvgui_chrometool.h"

namespace {

constexpr int SIDE = 4096;

// A 24-bit top-down BMP of SIDE x SIDE with a varied pattern, for the tool's own load (48 MiB, under the file cap).
std::vector<u8> s_bmp()
{
	const u32 row = (u32)SIDE * 3, pixels = row * SIDE, size = 54 + pixels;
	std::vector<u8> b(size, 0);
	auto put32 = [&b](size_t at, u32 v) {
		for (int i = 0; i < 4; i++) {
			b[at + i] = (u8)(v >> (8 * i));
		}
	};
	b[0] = 'B';
	b[1] = 'M';
	put32(2, size);
	put32(10, 54);
	put32(14, 40);
	put32(18, SIDE);
	put32(22, (u32)-SIDE);
	b[26] = 1;
	b[28] = 24;
	put32(34, pixels);
	for (u32 i = 0; i < pixels; i++) {
		b[54 + i] = (u8)((i * 2654435761u) >> 13);
	}
	return b;
}

void BM_ChromeProcessAndUpload(benchmark::State &state)
{
	bool flip = false;
	for (auto _ : state) {
		// A changed setting each time, as a slider drag gives: the output keeps its size, so the upload is in place.
		s_ChromeTrimL = flip ? 1 : 0;
		s_ChromeTrimR = flip ? 0 : 1;
		flip = !flip;
		chromeToolUpdatePreviewTexture();
		glFinish();
	}
	if (s_ChromeOutW != SIDE - 1 || !s_ChromePreviewTex) {
		state.SkipWithError("the tool did not process or upload the image");
	}
}

// The floor: the same size copied by nearest-neighbour sampling and uploaded once.
void BM_RefNearestCopyAndUpload(benchmark::State &state)
{
	const int ow = SIDE - 1, oh = SIDE;
	std::vector<u8> out((size_t)ow * oh * 4);
	GLuint tex = 0;
	glGenTextures(1, &tex);
	glBindTexture(GL_TEXTURE_2D, tex);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ow, oh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	for (auto _ : state) {
		const u8 *src = s_ChromePixels;
		for (int y = 0; y < oh; y++) {
			const u8 *row = src + (size_t)(y * SIDE / oh) * SIDE * 4;
			u32 *dst = (u32 *)(out.data() + (size_t)y * ow * 4);
			for (int x = 0; x < ow; x++) {
				memcpy(&dst[x], row + (size_t)(x * (SIDE - 1) / ow) * 4, 4);
			}
		}
		if (glTexSubImage2D) {
			glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ow, oh, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
		} else {
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ow, oh, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
		}
		glFinish();
	}
	glBindTexture(GL_TEXTURE_2D, 0);
	glDeleteTextures(1, &tex);
}

} // namespace

BENCHMARK(BM_ChromeProcessAndUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefNearestCopyAndUpload)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		fprintf(stderr, "chrometool_bench: needs a display (%s)\n", SDL_GetError());
		return 1;
	}
	SDL_Window *win = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
	if (!gl || gfx_gl_load_group(GFX_GL_BASE, [](const char *name) { return SDL_GL_GetProcAddress(name); }) != 0) {
		fprintf(stderr, "chrometool_bench: no GL context (%s)\n", SDL_GetError());
		return 1;
	}
	// The in-place texture update lives in a later group; both sides use it when the driver has it.
	gfx_gl_load_group(GFX_GL_COMPUTE, [](const char *name) { return SDL_GL_GetProcAddress(name); });
	const std::vector<u8> bmp = s_bmp();
	chromeToolReset();
	if (!chromeToolLoadImageMemory(bmp.data(), bmp.size())) {
		fprintf(stderr, "chrometool_bench: the source did not load (%s)\n", s_ChromeStatus);
		return 1;
	}
	s_ChromeDesaturate = true;
	s_ChromeDesaturatePct = 100;
	chromeToolUpdatePreviewTexture();
	benchpairs::runWithPairs("Menu Style tool",
		{ { "4096x4096 processing and upload vs nearest-neighbour copy and one upload (goal within 3x)",
			"BM_ChromeProcessAndUpload", "BM_RefNearestCopyAndUpload", 3.0 } });
	chromeToolReset();
	gfx_gl_unload();
	SDL_GL_DeleteContext(gl);
	SDL_DestroyWindow(win);
	SDL_Quit();
	benchmark::Shutdown();
	return 0;
}
