/*
 * Menu model previews: the request helpers, configuration, reset and unset
 * of a `menumodel`, and the menu scissor box.
 *
 * A request is written to newparams (with a pending handle for handle-based
 * requests); the preview's draw absorbs it. Unsetting clears the request
 * and what is loaded but keeps the memory area; resetting gives the record
 * its area (claimed now from the stage pool, or later from the gun memory).
 * The loading and drawing are in menumodel_render.cpp.
 */
#include "game/menumodel.h"

#include <string.h>

#include "game/menu.h"
#include "lib/memp.h"
#include "lib/vi.h"

extern "C" {

// [SECTION] requests

s32 g_MenuScissorX1, g_MenuScissorX2, g_MenuScissorY1, g_MenuScissorY2;
s32 g_ScissorX1, g_ScissorX2, g_ScissorY1, g_ScissorY2;

asset_data_handle_t menuNullModelHandle(void)
{
	asset_data_handle_t h;
	memset(&h, 0, sizeof(h));
	return h;
}

void menuClearPendingModelHandle(menumodel *m)
{
	m->newhandle = menuNullModelHandle();
	m->newhandle_filenum = -1;
}

void menuClearCurrentModelHandles(menumodel *m)
{
	m->curhandle = menuNullModelHandle();
	m->bodyhandle = menuNullModelHandle();
	m->headhandle = menuNullModelHandle();
	m->curhandle_filenum = -1;
	m->bodyhandle_filenum = -1;
	m->headhandle_filenum = -1;
}

void menuConfigureModel(menumodel *m, f32 x, f32 y, f32 z, f32 rotx, f32 roty, f32 rotz, f32 scale, u8 flags)
{
	m->configuring = 1;
	if (flags & 2) {
		m->newposx = x;
		m->newposy = y;
		m->newposz = z;
	}
	if (flags & 4) {
		m->newrotx = rotx;
		m->newroty = roty;
		m->newrotz = rotz;
	}
	if (flags & 1) {
		m->newscale = scale;
	}
	m->flags = flags;
	m->configurefrac = 0.0f;
}

void menuSetModelFileHandle(menumodel *m, s32 source_filenum, asset_data_handle_t handle)
{
	if (handle.provider && (source_filenum <= 0 || (source_filenum & 0xffff) == 0xffff)) {
		source_filenum = 0xfffe;
	}
	m->newparams = (u32)source_filenum;
	m->newhandle_filenum = source_filenum;
	m->newhandle = handle;
}

void menuUnsetModel(menumodel *m)
{
	if (m->curparams == MENUMODELPARAMS_CHALLENGE) {
		challengeUnsetCurrent();
	}
	m->loaddelay = 0;
	m->newparams = 0;
	m->curparams = 0;
	m->bodymodeldef = nullptr;
	m->headmodeldef = nullptr;
	m->newanimnum = 0;
	m->curanimnum = 0;
	m->velnarheadnum = 0;
	m->isvelnarhead = 0;
	m->reverseanim = 0;
	m->configuring = 0;
	m->drawbehinddialog = 0;
	m->partvisibility = nullptr;
	menuClearPendingModelHandle(m);
	menuClearCurrentModelHandles(m);
	m->headnum = -1;
	m->bodynum = -1;
	m->newrotx = m->newroty = m->newrotz = 0.0f;
	m->currotx = m->curroty = m->currotz = 0.0f;
	m->curposx = m->curposy = m->curposz = 0.0f;
	m->displacex = m->displacey = m->displacez = 0.0f;
	m->newposx = m->newposy = m->newposz = 0.0f;
	m->curscale = 1.0f;
	m->newscale = 1.0f;
	m->zoom = -1.0f;
}

void menuResetModel(menumodel *m, u32 allocationlen, s32 allocate)
{
	m->alloclen = allocationlen;
	m->allocstart = allocate ? (u8 *)mempAlloc(allocationlen, MEMPOOL_STAGE) : nullptr;
	m->loaddelay = 0;
	m->newparams = 0xffff;
	m->bodymodeldef = nullptr;
	m->curparams = 0;
	m->curposx = m->curposy = m->curposz = m->curscale = 0.0f;
	m->currotx = m->curroty = m->currotz = 0.0f;
	m->displacex = m->displacey = m->displacez = 0.0f;
	m->newposx = m->newposy = m->newposz = m->newscale = 0.0f;
	m->newrotx = m->newroty = m->newrotz = 0.0f;
	m->partvisibility = nullptr;
	m->isvelnarhead = 0;
	m->reverseanim = 0;
	menuClearPendingModelHandle(m);
	menuClearCurrentModelHandles(m);
	m->headnum = -1;
	m->bodynum = -1;
}

// [SECTION] scissor

Gfx *menuApplyScissor(Gfx *gdl)
{
	const s32 w = viGetBufWidth(), h = viGetBufHeight();
	auto clamp = [](s32 v, s32 max) { return v < 0 ? 0 : v > max ? max : v; };
	s32 x1 = clamp(g_ScaleX * g_MenuScissorX1, w);
	s32 x2 = clamp(g_ScaleX * g_MenuScissorX2, w);
	s32 y1 = clamp(g_MenuScissorY1, h);
	s32 y2 = clamp(g_MenuScissorY2, h);
	x2 = x2 < x1 ? x1 : x2;
	y2 = y2 < y1 ? y1 : y2;
	g_ScissorX1 = x1;
	g_ScissorX2 = x2;
	g_ScissorY1 = y1;
	g_ScissorY2 = y2;
	gdl->words.w0 = 0xE7000000;
	gdl->words.w1 = 0;
	gdl++;
	gdl->words.w0 = 0xED000000u | (u32)x1 << 14 | (u32)y1 << 2;
	gdl->words.w1 = (u32)x2 << 14 | (u32)y2 << 2;
	return gdl + 1;
}


}
