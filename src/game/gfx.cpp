/*
 * Display-list memory, least form: colour arrays come from one static ring
 * that starts over when it is full. The stage lifecycle replaces it with the
 * frame's double-buffered graphics memory.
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
