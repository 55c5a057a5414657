/*
 * Display-list memory, least form: colour arrays and matrices come from
 * static rings that start over when they are full, and two static master
 * display lists take turns. The stage lifecycle replaces it with the frame's
 * double-buffered graphics memory.
 */
#include "game/gfx.h"

#include "standin.h"

#define GFX_STANDIN_COLOURS 4096

static u32 s_Colours[GFX_STANDIN_COLOURS] __attribute__((aligned(16)));
static u32 s_Next;

u32 *gfxAllocateColours(s32 count)
{
	STANDIN();
	u32 words = count > 0 ? ((u32)count + 3) & ~3u : 0;

	if (words > GFX_STANDIN_COLOURS) {
		words = GFX_STANDIN_COLOURS;
	}
	if (s_Next + words > GFX_STANDIN_COLOURS) {
		s_Next = 0;
	}

	u32 *colours = &s_Colours[s_Next];
	s_Next += words;
	return colours;
}

#define GFX_STANDIN_MATRICES 512
#define GFX_STANDIN_COMMANDS 8192

static Mtx s_Matrices[GFX_STANDIN_MATRICES];
static u32 s_NextMatrix;
static Gfx s_MasterLists[2][GFX_STANDIN_COMMANDS];
static s32 s_MasterIndex;

Mtx *gfxAllocateMatrix(void)
{
	STANDIN();
	if (s_NextMatrix >= GFX_STANDIN_MATRICES) {
		s_NextMatrix = 0;
	}
	return &s_Matrices[s_NextMatrix++];
}

void gfxReset(void)
{
	STANDIN();
	s_MasterIndex = 0;
	s_NextMatrix = 0;
	s_Next = 0;
}

Gfx *gfxGetMasterDisplayList(void)
{
	STANDIN();
	return s_MasterLists[s_MasterIndex];
}

void gfxSwapBuffers(void)
{
	STANDIN();
	s_MasterIndex ^= 1;
}
