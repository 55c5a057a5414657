/*
 * Drawing the on-screen console's shown rows into the frame's display list
 * (main thread): the newest row lowest, each older one 8 pixels higher, in
 * translucent green with the small font, within the current render size.
 * Nothing is drawn before the font is loaded.
 */
#include "console_internal.h"

#include "framesvc.h"
#include "gbi.h"
#include "lib/vi.h"

#define CON_TEXT_COLOUR 0x00ff00a0

extern "C" Gfx *conRenderMsgs(Gfx *gdl)
{
	char rows[CON_VISROWS][CON_COLS + 1];
	const s32 shown = conCopyShownRows(rows);
	if (shown <= 0) {
		return gdl;
	}
	for (s32 i = 0; i < shown; i++) {
		s32 x = 4;
		s32 y = (shown - i) * 8 - 4;
		gdl = textRenderProjected(gdl, &x, &y, rows[i], g_CharsHandelGothicXs, g_FontHandelGothicXs,
			CON_TEXT_COLOUR, viGetWidth(), viGetHeight(), 0, 0);
	}
	conAgeShownRows();
	return gdl;
}

extern "C" Gfx *conRender(Gfx *gdl)
{
	if (!g_CharsHandelGothicXs || !g_FontHandelGothicXs) {
		return gdl;
	}
	char probe[CON_VISROWS][CON_COLS + 1];
	if (conCopyShownRows(probe) <= 0) {
		return gdl;
	}
	gdl = text0f153628(gdl);
	gdl->words.w0 = 0x3affff8f;
	gdl->words.w1 = 16;
	gdl++;
	gdl = conRenderMsgs(gdl);
	gdl->words.w0 = 0x3affff8f;
	gdl->words.w1 = 0;
	gdl++;
	return text0f153780(gdl);
}
