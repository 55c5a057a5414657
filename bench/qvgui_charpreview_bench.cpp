// An idle-rotating character preview panel on the headless GUI back-end at
// 1920 x 1080 (goal: at most 2 % of a 60 Hz frame): each frame the panel
// turns the model and requests it again through the catalog, and the render
// pass builds its display list into the preview framebuffer. The back-end is
// the null one; the menu model renderer and the gun memory's take are the
// bench's own (linker wrapping), so the figure is the preview's own work.
#include <benchmark/benchmark.h>


#include "assetcatalog.h"
#include "game/menu.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_charpreview.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"
#include "system.h"

extern "C" s32 __wrap_bgunChangeGunMem(s32 owner)
{
	(void)owner;
	return 1;
}

extern "C" Gfx *__wrap_menuRenderModel(Gfx *gdl, struct menumodel *m, s32 modeltype)
{
	(void)m;
	(void)modeltype;
	return gdl;
}

namespace {

Gfx s_List[256];

void frame()
{
	qvguibench::frame([] {
		ImGui::Begin("Preview");
		qvguiModelPreviewDraw("b:head_one", "b:body_one", 600.0f, 200.0f, 420.0f, 560.0f, nullptr);
		ImGui::End();
	});
	benchmark::DoNotOptimize(qvguiCharPreviewRenderGBI(s_List, nullptr));
}

void BM_IdleRotatingPreview(benchmark::State &state)
{
	static u8 pool[16];
	g_Menus[0].menumodel.allocstart = pool;
	g_Menus[0].menumodel.curparams = 0x0101ffff;
	qvguibench::run(state, "GUI: idle-rotating character preview, request and display list (goal <= 2 %)", frame);
}

} // namespace

BENCHMARK(BM_IdleRotatingPreview)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	sysLogSilence();
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	assetCatalogInit();
	asset_entry *head = assetCatalogRegisterHead("b:head_one", 160, 0);
	head->mp_index = 1;
	catalogSetHeadRigClass(head, "human");
	asset_entry *body = assetCatalogRegisterBody("b:body_one", 170, 0, 160, 0);
	body->mp_index = 1;
	catalogSetBodyRigClass(body, "human");
	qvguiCharPreviewSetFramebufferForTests(7, 77);
	benchmark::RunSpecifiedBenchmarks();
	qvguiShutdown();
	return 0;
}
