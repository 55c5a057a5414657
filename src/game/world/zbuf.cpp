/*
 * The z-buffer area of a stage.
 *
 * Depth testing happens in the renderer's own depth buffer; the game-side
 * area tells the sun and flare code that depth effects are available, and its
 * address names the depth image in the display list (the renderer skips fill
 * rectangles drawn while the colour image equals it). Each view points the
 * display list at the depth image and clears depth. Stage 0x5a, and a stage
 * whose pool could not supply the area, have none: the address is then 0 in
 * every view.
 */
#include "game/zbuf.h"

#include "game/camera.h"
#include "game/gamefile_svc.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/vars.h"

extern "C" {

u16 *g_ZbufPtr1;
u16 *g_ZbufPtr2;
u32 g_ZbufWidth;
u32 g_ZbufHeight;

void zbufReset(s32 stagenum)
{
	g_ZbufPtr1 = nullptr;
	g_ZbufPtr2 = nullptr;

	if (stagenum != 0x5a) {
		zbufAllocate();
	}
}

void zbufAllocate(void)
{
	g_ZbufWidth = ZBUF_WIDTH;
	g_ZbufHeight = ZBUF_HEIGHT;

	// Rounded up on the integer address: a null block stays null.
	const uintptr_t block = (uintptr_t)mempAlloc(ZBUF_WIDTH * ZBUF_HEIGHT * 2 + 64, MEMPOOL_STAGE);
	const uintptr_t aligned = block ? (block + 0x3f) & ~(uintptr_t)0x3f : 0;
	g_ZbufPtr1 = (u16 *)aligned;
	g_ZbufPtr2 = (u16 *)aligned;
}

void *zbufGetAllocation(void)
{
	return g_ZbufPtr1;
}

void zbufSwap(void)
{
	g_ZbufPtr2 = g_ZbufPtr1;
}

Gfx *zbufConfigureRdp(Gfx *gdl)
{
	uintptr_t offset = 0;

	if (g_Vars.normmplayerisrunning) {
		const s32 numplayers = playerGetCount();
		const s32 index = g_Vars.currentplayernum;
		if ((index >= 2 || (index == 1 && numplayers == 2)) && optionsGetScreenSplit() != 1) {
			offset = (uintptr_t)(playerGetFbWidth() * playerGetFbHeight());
		}
	}

	// A missing buffer names address 0 in every view.
	const uintptr_t addr = g_ZbufPtr2 ? ((uintptr_t)g_ZbufPtr2 - offset) & ~(uintptr_t)0x3f : 0;

	gdl->words.w0 = 0xE7000000u;
	gdl->words.w1 = 0;
	gdl++;
	gdl->words.w0 = 0xFE000000u;
	gdl->words.w1 = addr;
	return gdl + 1;
}

} // extern "C"
