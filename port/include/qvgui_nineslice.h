#ifndef QV_QVGUI_NINESLICE_H
#define QV_QVGUI_NINESLICE_H
/*
 * Nine-slices and UI effects. A nine-slice definition cuts a texture into
 * four corners, four edges and a centre and says how large the corners are
 * drawn and whether edges and centre stretch or tile; definitions are kept
 * by catalog id (themes and chrome styles register them). Beside them, per
 * GUI element id, a caustic overlay and a scrolling border effect. Colours
 * are RGBA words: red in the high byte, alpha in the low byte. Main thread
 * only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVGUI_NINESLICE_MAX 128
#define QVGUI_EFFECTS_MAX 64

typedef struct nineslice_def {
	s32 left, right, top, bottom; /* the older single inset set */
	s32 src_left, src_right, src_top, src_bottom;
	s32 dst_left, dst_right, dst_top, dst_bottom;
	s32 edge_mode; /* 0 stretch, 1 tile */
	s32 top_mode, bottom_mode, left_mode, right_mode;
	s32 center_mode;
	s32 has_split;
	s32 has_per_edge_mode;
} nineslice_def;

typedef struct caustic_def {
	char texture_id[64];
	s32 frame_count;
	f32 speed; /* frames a second */
	f32 opacity;
	s32 blend_mode; /* 1 additive, 2 screen, else normal */
	f32 scale;
} caustic_def;

typedef struct border_fx_def {
	char mask_texture_id[64];
	f32 opacity;
	s32 blend_mode;
	u32 tint_color;
	f32 scroll_speed_x, scroll_speed_y; /* hundredths of the texture a second */
} border_fx_def;

void qvguiNinesliceInit(void);
void qvguiNinesliceShutdown(void);
/* 1 when stored (an id present takes the new definition); 0 when full or given nulls. */
s32 qvguiNinesliceRegister(const char *catalog_id, const nineslice_def *def);
const nineslice_def *qvguiNinesliceGet(const char *catalog_id);
/* Reads a nine-slice JSON text of len bytes into *out (completed); 0 when it does not begin with an object. */
s32 qvguiNinesliceParse(const char *text, size_t len, nineslice_def *out);
s32 qvguiNinesliceLoadDef(const char *json_path, const char *catalog_id);
/* The source insets, corner sizes and edge modes a definition leaves out, filled from what it gives. */
void qvguiNinesliceComplete(nineslice_def *def);
/* Size of a catalog texture guessed from its payload: square powers of two come back exact. */
void qvguiNinesliceGuessSize(u32 payload_bytes, s32 *out_w, s32 *out_h);

/* Draw into the current GUI window's draw list; nothing without a texture or definition. */
void qvguiNinesliceDrawEx(u32 tex, s32 tex_w, s32 tex_h, const nineslice_def *def, f32 x, f32 y, f32 w, f32 h,
		u32 tint);
void qvguiNinesliceDraw(const char *tex_id, f32 x, f32 y, f32 w, f32 h, u32 tint);

void qvguiEffectsInit(void);
void qvguiEffectsShutdown(void);
s32 qvguiEffectsSetCaustic(const char *element_id, const caustic_def *def);
s32 qvguiEffectsSetBorderFx(const char *element_id, const border_fx_def *def);
void qvguiEffectsClear(const char *element_id);
const caustic_def *qvguiEffectsGetCaustic(const char *element_id);
const border_fx_def *qvguiEffectsGetBorderFx(const char *element_id);
void qvguiEffectsDrawCaustic(const char *element_id, f32 x, f32 y, f32 w, f32 h);
void qvguiEffectsDrawBorder(const char *element_id, f32 x, f32 y, f32 w, f32 h, f32 left, f32 right, f32 top,
		f32 bottom);
void qvguiEffectsDrawAll(const char *element_id, f32 x, f32 y, f32 w, f32 h, f32 left, f32 right, f32 top,
		f32 bottom);

#ifdef __cplusplus
}
#endif

#endif
