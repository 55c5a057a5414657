/*
 * The view effects' shared command writers and per-view rules (bview.cpp,
 * bview_eyespy.cpp): the view rectangle, the one-effect guard, the effects'
 * own generator and the fill and image rectangles.
 */
#ifndef QV_GAME_BVIEW_LOCAL_H
#define QV_GAME_BVIEW_LOCAL_H

#include "game/bview.h"
#include "lib/rng.h"
#include "lib/vi.h"
#include "system.h"
#include "video.h"
#include "../weapons/textgbi.h"

namespace bviewgbi {

using textgbi::emit;

/* The largest coordinate a 10-bit fill rectangle holds. */
constexpr s32 kFillMax = 0x3FF;

struct View {
	s32 left, top, width, height;
};

inline View currentView()
{
	return {viGetViewLeft(), viGetViewTop(), viGetViewWidth(), viGetViewHeight()};
}

inline u32 renderRandom()
{
	return rngRotateSeed(&g_BviewRenderSeed);
}

/* The one-effect rule: true when this guarded effect may draw. */
inline bool takeGuard()
{
	return ++var8007f840 <= 1;
}

inline Gfx *pipeSync(Gfx *gdl)
{
	return emit(gdl, 0xE7000000, 0);
}

inline Gfx *fillRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	return emit(gdl, 0xF6000000 | ((u32)x2 & 0x3FF) << 14 | ((u32)y2 & 0x3FF) << 2,
			((u32)x1 & 0x3FF) << 14 | ((u32)y1 & 0x3FF) << 2);
}

/* The selected framebuffer's texel rectangle (tx1, ty1)–(tx2, ty2) stretched to the screen rectangle. */
inline Gfx *imageRect(Gfx *gdl, s32 sx1, s32 sy1, s32 sx2, s32 sy2, s32 tx1, s32 ty1, s32 tx2, s32 ty2)
{
	gdl = emit(gdl, 0x42000000, (u32)videoGetNativeWidth() << 16 | ((u32)videoGetNativeHeight() & 0xFFFF));
	gdl = emit(gdl, (u32)(sx1 * 4) << 16 | ((u32)(sy1 * 4) & 0xFFFF), (u32)tx1 << 16 | ((u32)ty1 & 0xFFFF));
	return emit(gdl, (u32)(sx2 * 4) << 16 | ((u32)(sy2 * 4) & 0xFFFF), (u32)tx2 << 16 | ((u32)ty2 & 0xFFFF));
}

/* False (with one warning per effect) when the view does not fit the 10-bit fill rectangle. */
inline bool fitsFill(const View &v, const char *effect, bool *warned)
{
	if (v.left >= 0 && v.top >= 0 && v.left + v.width <= kFillMax && v.top + v.height <= kFillMax) {
		return true;
	}
	if (!*warned) {
		*warned = true;
		sysLogPrintf(LOG_WARNING, "%s: view %d,%d %dx%d past the fill range, not drawn", effect, v.left, v.top,
				v.width, v.height);
	}
	return false;
}

} // namespace bviewgbi

#endif
