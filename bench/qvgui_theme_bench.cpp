// The theme's two costs.
//
// The UI textures' late init (fifteen ".qvui" archives opened, their TGAs
// read and uploaded, catalog entries made) beside its floor measured in the
// same run: the same fifteen members read with the same ZIP reader and the
// same pixels uploaded by hand (goal: within 2x). The general texture table
// holds 64 x 64 rows, so the archives carry pixels of a realistic size.
// Each side deletes its textures again, so every iteration uploads anew.
// Needs a GL context: run under a display (Xvfb).
//
// A dialog frame with a tiled nine-slice chrome at 1920 x 1080 on the
// headless GUI back-end, as a share of a 60 Hz frame (goal: at most 1 %),
// beside an empty GUI frame of the same run. Layout and draw lists are
// built; nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <glob.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bench_pairs.h"
#include "frame_budget.h"
#include "game/tex.h"
#include "gfx_gl_loader.h"
#include "modarchive.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_nineslice.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_uitex.h"
#include "system.h"

namespace {

constexpr s32 GENERAL_TABLE = 18;
constexpr u32 TEX_SIDE = 64;

std::vector<textureconfig> s_Rows;
std::vector<std::vector<u8>> s_Texels;
std::vector<std::string> s_Archives;

// The general table's rows at the UI textures' indexes, RGBA32 at 64 x 64, and their archives written once.
bool s_prepareArchives()
{
	s_Rows.assign(64, textureconfig{});
	s_Texels.assign(64, std::vector<u8>());
	for (const QvuiEntry &e : k_QvuiEntries) {
		if (e.tex_index < 0) {
			continue;
		}
		std::vector<u8> &t = s_Texels[e.tex_index];
		t.resize(TEX_SIDE * TEX_SIDE * 4);
		for (size_t i = 0; i < t.size(); i++) {
			t[i] = (u8)(i * 7 + e.tex_index);
		}
		textureconfig &c = s_Rows[e.tex_index];
		c.textureptr = t.data();
		c.width = TEX_SIDE;
		c.height = TEX_SIDE;
		c.format = 0;
		c.depth = 3;
	}
	g_TexGeneralConfigs = nullptr;
	texSetStageTableSource(GENERAL_TABLE, s_Rows.data());
	assetCatalogInit();
	if (qvguiThemeEmitQvuiZips(1) != QVUI_ENTRY_COUNT) {
		return false;
	}
	glob_t g;
	if (glob("data/*/ui/*.qvui", 0, nullptr, &g) != 0) {
		return false;
	}
	for (size_t i = 0; i < g.gl_pathc; i++) {
		s_Archives.push_back(g.gl_pathv[i]);
	}
	globfree(&g);
	return s_Archives.size() == QVUI_ENTRY_COUNT;
}

void BM_UiTexLateInit(benchmark::State &state)
{
	qvguiThemeShutdown();
	for (auto _ : state) {
		qvguiThemeLateInit();
		glFinish();
		state.PauseTiming();
		qvguiThemeShutdown();
		glFinish();
		state.ResumeTiming();
	}
}

// The floor: the same members through the same reader, the TGA's rows turned to RGBA and uploaded.
void BM_RefZipReadAndUpload(benchmark::State &state)
{
	std::vector<GLuint> names(s_Archives.size());
	std::vector<u8> rgba;
	for (auto _ : state) {
		for (size_t i = 0; i < s_Archives.size(); i++) {
			mod_archive_t *arc = modArchiveOpen(s_Archives[i].c_str());
			const s32 idx = arc ? modArchiveFindEntry(arc, "texture.tga") : -1;
			u32 size = 0;
			u8 *tga = idx >= 0 ? (u8 *)modArchiveExtractAlloc(arc, idx, &size) : nullptr;
			if (tga && size > 18) {
				const u32 w = tga[12] | (u32)tga[13] << 8, h = tga[14] | (u32)tga[15] << 8;
				rgba.resize((size_t)w * h * 4);
				const u8 *src = tga + 18;
				for (size_t p = 0; p < (size_t)w * h && 18 + p * 4 + 3 < size; p++) {
					rgba[p * 4 + 0] = src[p * 4 + 2];
					rgba[p * 4 + 1] = src[p * 4 + 1];
					rgba[p * 4 + 2] = src[p * 4 + 0];
					rgba[p * 4 + 3] = src[p * 4 + 3];
				}
				glGenTextures(1, &names[i]);
				glBindTexture(GL_TEXTURE_2D, names[i]);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
				glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
						rgba.data());
				glBindTexture(GL_TEXTURE_2D, 0);
			}
			free(tga);
			if (arc) {
				modArchiveClose(arc);
			}
		}
		glFinish();
		state.PauseTiming();
		glDeleteTextures((GLsizei)names.size(), names.data());
		glFinish();
		state.ResumeTiming();
	}
}

// [SECTION] the tiled chrome frame

void s_beginFrame()
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
}

void BM_TiledChromeDialogFrame(benchmark::State &state)
{
	// A 64 x 64 chrome with 16-pixel corners drawn at 24: edges and centre tiled with 32-pixel pieces.
	nineslice_def def = {};
	def.src_left = def.src_right = def.src_top = def.src_bottom = 16;
	def.dst_left = def.dst_right = def.dst_top = def.dst_bottom = 24;
	def.has_split = 1;
	def.edge_mode = 1;
	def.center_mode = 1;
	def.top_mode = def.bottom_mode = def.left_mode = def.right_mode = 1;
	def.has_per_edge_mode = 1;
	qvguiNinesliceComplete(&def);
	const f32 x = 160, y = 90, w = 1600, h = 900;
	double frame = 0, empty = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		s_beginFrame();
		ImGui::Render();
		const auto t1 = std::chrono::steady_clock::now();
		s_beginFrame();
		ImGui::SetNextWindowPos(ImVec2(x, y));
		ImGui::SetNextWindowSize(ImVec2(w, h));
		ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		qvguiNinesliceDrawEx(1, 64, 64, &def, x, y, w, h, 0xFFFFFFFFu);
		qvguiDrawQvDialog(x, y, w, h, "Settings", 1);
		qvguiDrawTextGlow(x + 8, y + 4, 200, 24);
		ImGui::End();
		ImGui::Render();
		const auto t2 = std::chrono::steady_clock::now();
		empty += std::chrono::duration<double>(t1 - t0).count();
		frame += std::chrono::duration<double>(t2 - t1).count();
	}
	const double n = (double)(state.iterations() ? state.iterations() : 1);
	framebudget::shareBeside(state, "GUI: dialog frame with tiled nine-slice chrome at 1920x1080 (goal <= 1 %)",
			frame / n, "empty GUI frame", empty / n);
}

} // namespace

BENCHMARK(BM_UiTexLateInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefZipReadAndUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledChromeDialogFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		fprintf(stderr, "qvgui_theme_bench: needs a display (%s)\n", SDL_GetError());
		return 1;
	}
	SDL_Window *win = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
	if (!gl || gfx_gl_load_group(GFX_GL_BASE, [](const char *name) { return SDL_GL_GetProcAddress(name); }) != 0) {
		fprintf(stderr, "qvgui_theme_bench: no GL context (%s)\n", SDL_GetError());
		return 1;
	}
	if (!s_prepareArchives()) {
		fprintf(stderr, "qvgui_theme_bench: the fifteen archives were not written\n");
		return 1;
	}
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	benchpairs::runWithPairs("UI textures",
			{ { "late init vs ZIP reads and uploads (goal within 2x)", "BM_UiTexLateInit", "BM_RefZipReadAndUpload",
					2.0 } });
	qvguiShutdown();
	gfx_gl_unload();
	SDL_GL_DeleteContext(gl);
	SDL_DestroyWindow(win);
	SDL_Quit();
	benchmark::Shutdown();
	return 0;
}
