#ifndef QV_QVGUI_WIDGETS_H
#define QV_QVGUI_WIDGETS_H
/*
 * Shared building blocks of the GUI screens: the UI scale, settings rows
 * and widgets with hidden "##" ids and their menu sounds, the bottom action
 * bar, popup dimming, the standard confirmation modal, the hold ring and
 * the one way GUI code plays a menu sound. Inside the GUI frame only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ImDrawList;

f32 qvguiScaleFactor(void);
/* The top-left corner that centres a w x h rectangle on the display. */
void qvguiCenterPos(f32 w, f32 h, f32 *out_x, f32 *out_y);

f32 qvguiSettingsLabelColWidth(void);
void qvguiSettingsBeginRowAt(const char *label, f32 labelColW);
void qvguiSettingsBeginRow(const char *label);
const char *qvguiSettingsHashId(const char *label, char *buf, u32 cap);
bool qvguiCheckbox(const char *label, bool *v);
bool qvguiCombo(const char *label, int *current_item, const char *const items[], int items_count);
bool qvguiSliderInt(const char *label, int *v, int v_min, int v_max, const char *format);
bool qvguiSliderFloat(const char *label, float *v, float v_min, float v_max, const char *format);
bool qvguiInputText(const char *label, char *buf, u32 buf_size, int imgui_flags);

f32 qvguiActionBarHeight(void);
f32 qvguiBodyHeightForActionBar(f32 avail);
int qvguiBeginActionBar(const char *id);
void qvguiEndActionBar(void);
int qvguiActionBarButton(const char *label, int isFocused, f32 width);

void qvguiPopupDarkenBeginFrame(void);
void qvguiPopupDarkenBehind(f32 alpha);
void qvguiPopupDarkenFlush(void);

/* 1 confirmed this frame, 2 cancelled this frame, 0 otherwise. The caller
 * opens the popup, stores the GUI frame number in *openFrame and plays
 * menu sound 1; this is called every frame. */
s32 qvguiRenderConfirmModal(const char *popupId, const char *title, const char *body, const char *confirmLabel,
		s32 *openFrame);

void qvguiDrawHoldProgressRingAroundBox(struct ImDrawList *dl, f32 boxMinX, f32 boxMinY, f32 boxW, f32 boxH,
		f32 progress);

/* Plays menu sound soundId at the UI volume. */
void qvguiPlaySound(s32 soundId);

#ifdef __cplusplus
}
#endif

#endif
