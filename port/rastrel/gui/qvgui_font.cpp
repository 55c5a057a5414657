/*
 * The GUI's embedded face, linked into the program at build time from the
 * system's DejaVu Sans (the build passes its path as QVGUI_FONT_PATH), so
 * the GUI never depends on a font file at run time. The GUI names it
 * "Handel Gothic Regular".
 */
#include "qvgui_internal.h"

#ifndef QVGUI_FONT_PATH
#error "QVGUI_FONT_PATH must name the embedded face"
#endif

__asm__(".pushsection .rodata.qvgui_font,\"a\",@progbits\n"
		".balign 16\n"
		"qvgui_font_begin:\n"
		".incbin \"" QVGUI_FONT_PATH "\"\n"
		"qvgui_font_end:\n"
		".popsection\n");

extern "C" const u8 qvgui_font_begin[];
extern "C" const u8 qvgui_font_end[];

const u8 *qvguiEmbeddedFontData(u32 *outSize)
{
	if (outSize) {
		*outSize = (u32)(qvgui_font_end - qvgui_font_begin);
	}
	return qvgui_font_begin;
}
