/*
 * GBI_DRAWSCENE_EXT: draws the stage's scene background for one view. w1
 * names the view's record (a host pointer or segmented address) holding its
 * view-projection matrix, or is 0 when the view's camera was rejected. The
 * pending batch is drawn first, then the view's viewport and scissor are
 * applied as a triangle would apply them, and the scene draws into them
 * sharing the depth buffer; it restores every OpenGL state it changes.
 */
#include "gfx_pc_internal.h"
#include "scenario_scene_renderer.h"

void gfx_dp_draw_scene(uintptr_t w1)
{
	gfx_flush();
	if (!w1 || !scenarioSceneRendererIsActive()) {
		return;
	}
	const gfxsceneview *view = (const gfxsceneview *)seg_addr(w1);
	if (!view) {
		return;
	}
	if (rdp.viewport_or_scissor_changed) {
		const XYWidthHeight &vp = rdp.viewport, &rvp = rendering_state.viewport;
		if (vp.x != rvp.x || vp.y != rvp.y || vp.width != rvp.width || vp.height != rvp.height) {
			gfx_rapi->set_viewport(vp.x, vp.y, (int)vp.width, (int)vp.height);
			rendering_state.viewport = vp;
		}
		const XYWidthHeight &sc = rdp.scissor, &rsc = rendering_state.scissor;
		if (sc.x != rsc.x || sc.y != rsc.y || sc.width != rsc.width || sc.height != rsc.height) {
			gfx_rapi->set_scissor(sc.x, sc.y, (int)sc.width, (int)sc.height);
			rendering_state.scissor = sc;
		}
		rdp.viewport_or_scissor_changed = false;
	}
	scenarioSceneRendererRenderView(view->view_projection);
}
