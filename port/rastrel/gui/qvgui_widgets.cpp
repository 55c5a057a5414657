/*
 * Shared widgets of the GUI screens.
 *
 * Everything here is stateless except the dimming request of the current
 * frame: any number of popups ask for the screen behind them to be dimmed,
 * the strongest request wins, and the GUI frame draws it once on the
 * background layer (behind every GUI window, over the game picture).
 *
 * Settings widgets draw their visible label in a label column and use the
 * hidden id "##" + label, so two widgets with one label in one window share
 * an id. Modal confirmations ignore clicks and menu actions during their
 * first frames, so a key press that opened them cannot also answer them.
 *
 * Index:
 *   [SECTION] scale and placement
 *   [SECTION] settings rows and widgets
 *   [SECTION] action bar
 *   [SECTION] popup dimming
 *   [SECTION] confirmation modal
 *   [SECTION] hold ring
 *   [SECTION] menu sounds
 */
#include "qvgui_widgets.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "audio.h"
#include "bootsvc.h"
#include "game/menu.h"
#include "lib/snd.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"

#define QVGUI_SOUND_CONFIRM 3
#define QVGUI_SOUND_SWITCH_ON 8
#define QVGUI_SOUND_SWITCH_OFF 9
#define QVGUI_SOUND_STEP 10
#define QVGUI_SOUND_CANCEL 13

// [SECTION] scale and placement

f32 qvguiScaleFactor(void)
{
	return qvguiGetScale();
}

void qvguiCenterPos(f32 w, f32 h, f32 *out_x, f32 *out_y)
{
	// Without an ImGui context the display counts as 0 by 0, and the result is minus half the
	// size. On a 1280 wide display a 560 wide window gets x 360; a window larger than the display
	// gets a negative position.
	const ImVec2 d = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(0, 0);
	if (out_x) {
		*out_x = (d.x - w) / 2.0f;
	}
	if (out_y) {
		*out_y = (d.y - h) / 2.0f;
	}
}

// [SECTION] settings rows and widgets

f32 qvguiSettingsLabelColWidth(void)
{
	return 220.0f * qvguiScaleFactor();
}

// Sets the width for the next widget only, so it must be called directly before that widget. The
// floor of 80 scaled pixels also keeps the value positive, because ImGui reads a negative width as
// an offset from the right edge.
static void s_nextWidthRemaining(void)
{
	const f32 least = 80.0f * qvguiScaleFactor();
	const f32 w = ImGui::GetContentRegionAvail().x;
	ImGui::SetNextItemWidth(w < least ? least : w);
}

void qvguiSettingsBeginRowAt(const char *label, f32 labelColW)
{
	ImGui::AlignTextToFramePadding();
	// An empty label still submits a blank, so that SameLine has an item to continue from and the
	// widget lands in its column.
	ImGui::TextUnformatted(label && label[0] ? label : " ");
	ImGui::SameLine(labelColW);
	s_nextWidthRemaining();
}

void qvguiSettingsBeginRow(const char *label)
{
	qvguiSettingsBeginRowAt(label, qvguiSettingsLabelColWidth());
}

// ImGui hides everything from "##" on but still hashes it into the id. The returned pointer is
// normally buf, so buf must outlive the widget call. With the 160 byte buffers used below, 157
// characters of the label take part.
const char *qvguiSettingsHashId(const char *label, char *buf, u32 cap)
{
	if (!buf || cap == 0) {
		return "##";
	}
	snprintf(buf, cap, "##%s", label ? label : "");
	return buf;
}

bool qvguiCheckbox(const char *label, bool *v)
{
	char id[160];
	qvguiSettingsBeginRow(label);
	// With a null v the box is still drawn, unticked, to keep the row in place; a click changes
	// only this local and is reported as no change.
	bool scratch = false;
	const bool changed = ImGui::Checkbox(qvguiSettingsHashId(label, id, sizeof(id)), v ? v : &scratch);
	if (changed && v) {
		// Checkbox has already flipped *v here, so the sound follows the new state.
		qvguiPlaySound(*v ? QVGUI_SOUND_SWITCH_ON : QVGUI_SOUND_SWITCH_OFF);
	}
	return changed && v;
}

bool qvguiCombo(const char *label, int *current_item, const char *const items[], int items_count)
{
	char id[160];
	qvguiSettingsBeginRow(label);
	if (!current_item || !items) {
		return false;
	}
	const bool changed = ImGui::Combo(qvguiSettingsHashId(label, id, sizeof(id)), current_item, items, items_count);
	if (changed) {
		qvguiPlaySound(QVGUI_SOUND_STEP);
	}
	return changed;
}

bool qvguiSliderInt(const char *label, int *v, int v_min, int v_max, const char *format)
{
	char id[160];
	qvguiSettingsBeginRow(label);
	// With a null v the row shows just its label, because the && skips the slider.
	return v && ImGui::SliderInt(qvguiSettingsHashId(label, id, sizeof(id)), v, v_min, v_max, format, 0);
}

bool qvguiSliderFloat(const char *label, float *v, float v_min, float v_max, const char *format)
{
	char id[160];
	qvguiSettingsBeginRow(label);
	return v && ImGui::SliderFloat(qvguiSettingsHashId(label, id, sizeof(id)), v, v_min, v_max, format, 0);
}

bool qvguiInputText(const char *label, char *buf, u32 buf_size, int imgui_flags)
{
	char id[160];
	// Unlike the other settings widgets, the label stands on its own line here and the field takes
	// the full remaining width below it.
	if (label && label[0]) {
		ImGui::AlignTextToFramePadding();
		ImGui::TextUnformatted(label);
	}
	if (!buf || buf_size == 0) {
		return false;
	}
	s_nextWidthRemaining();
	return ImGui::InputText(qvguiSettingsHashId(label, id, sizeof(id)), buf, buf_size, imgui_flags);
}

// [SECTION] action bar

f32 qvguiActionBarHeight(void)
{
	const f32 h = 84.0f * qvguiScaleFactor();
	// The lower limit is in unscaled pixels: at scale 0.5 the product is 42 and the bar stays 48
	// high.
	return h < 48.0f ? 48.0f : h;
}

// Height left for the content above the bar, with 12 scaled pixels between them. At scale 1, 600
// available gives 600 - 84 - 12 = 504. Below 90 scaled pixels the floor applies, and body and bar
// together then exceed avail.
f32 qvguiBodyHeightForActionBar(f32 avail)
{
	const f32 s = qvguiScaleFactor();
	const f32 body = avail - qvguiActionBarHeight() - 12.0f * s;
	return body < 90.0f * s ? 90.0f * s : body;
}

// qvguiEndActionBar must follow whatever this returns, because ImGui wants EndChild after every
// BeginChild. NavFlattened lets keyboard and gamepad navigation pass between the parent window and
// the bar.
int qvguiBeginActionBar(const char *id)
{
	ImGui::Separator();
	return ImGui::BeginChild(id ? id : "##qvgui_action_bar", ImVec2(0.0f, qvguiActionBarHeight()), 0,
				   ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoScrollbar |
						   ImGuiWindowFlags_NoScrollWithMouse)
			? 1
			: 0;
}

void qvguiEndActionBar(void)
{
	ImGui::EndChild();
}

int qvguiActionBarButton(const char *label, int isFocused, f32 width)
{
	// ImGui gives zero and negative button sizes a meaning of their own, so the width is kept at 1
	// or more.
	if (width < 1.0f) {
		width = 1.0f;
	}
	const f32 bar = qvguiActionBarHeight();
	f32 bh = bar - 4.0f;
	if (bh > 64.0f * qvguiScaleFactor()) {
		bh = 64.0f * qvguiScaleFactor();
	}
	if (bh < 24.0f) {
		bh = 24.0f;
	}
	// The button is centred in the bar's height. At scale 1 the bar is 84, the button is cut from
	// 80 to 64, and the cursor moves down by 10.
	const f32 down = (bar - bh) / 2.0f;
	if (down > 0.0f) {
		ImGui::SetCursorPosY(ImGui::GetCursorPosY() + down);
	}
	// The highlight is drawn before the button so that it lies beneath it.
	if (isFocused) {
		const ImVec2 p = ImGui::GetCursorScreenPos();
		qvguiDrawItemHighlight(p.x, p.y, width, bh);
	}
	bool pressed = ImGui::Button(label ? label : "", ImVec2(width, bh));
	// The accept action is asked for only if ImGui has not already reported the press, so one
	// activation gives one result and one sound.
	if (!pressed && isFocused && qvguiMenuAcceptPressed()) {
		pressed = true;
	}
	if (pressed) {
		qvguiPlaySound(QVGUI_SOUND_CONFIRM);
		return 1;
	}
	return 0;
}

// [SECTION] popup dimming

static f32 s_PopupDarkenMaxAlpha = -1.0f;

void qvguiPopupDarkenBeginFrame(void)
{
	// Minus one means that nobody has asked yet. Zero is a real request, so it cannot serve as the
	// empty mark.
	s_PopupDarkenMaxAlpha = -1.0f;
}

void qvguiPopupDarkenBehind(f32 alpha)
{
	// Clamping comes first so that a negative alpha is recorded as 0 and does not look like the
	// empty mark.
	alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
	if (s_PopupDarkenMaxAlpha < 0.0f || alpha > s_PopupDarkenMaxAlpha) {
		s_PopupDarkenMaxAlpha = alpha;
	}
}

void qvguiPopupDarkenFlush(void)
{
	if (s_PopupDarkenMaxAlpha < 0.0f || !ImGui::GetCurrentContext()) {
		return;
	}
	s32 a = (s32)(s_PopupDarkenMaxAlpha * 255.0f);
	a = a < 0 ? 0 : (a > 255 ? 255 : a);
	// The request is used up here, so a second flush in the same frame draws nothing. An alpha of
	// 0.65 has been turned into 165 by this point.
	s_PopupDarkenMaxAlpha = -1.0f;
	ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, IM_COL32(0, 0, 0, a));
}

// The GUI frame's hooks for the popup backdrop.
extern "C" void qvguiPopupBackdropBeginFrame(void)
{
	qvguiPopupDarkenBeginFrame();
}

extern "C" void qvguiPopupBackdropFlush(void)
{
	qvguiPopupDarkenFlush();
}

// [SECTION] confirmation modal

#define QVGUI_CONFIRM_PALETTE 2 // red

static void s_textAt(f32 x, f32 y, const char *text)
{
	ImGui::SetCursorPos(ImVec2(x, y));
	ImGui::TextUnformatted(text);
}

// Paints the warning dialog's frame into the current window, back to front: fill, dialog, glow,
// title. Draw-list coordinates are screen positions, hence the window position in each. It ends
// with the cursor below the title strip, ready for the body text.
void qvguiDrawWarningChrome(const char *title, f32 s)
{
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	// The confirmation modal opens its window without a background, so the body fill has to be
	// painted here.
	dl->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + ws.y), qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, title, 1);
	f32 strip = 36.0f * s;
	strip = strip < 18.0f ? 18.0f : strip;
	qvguiDrawTextGlow(wp.x + 8.0f, wp.y + 2.0f, ws.x - 16.0f, strip - 4.0f);
	const ImVec2 titleSize = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(wp.x + (ws.x - titleSize.x) / 2.0f, wp.y + (strip - titleSize.y) / 2.0f),
			IM_COL32(255, 255, 0, 255), title);

	qvguiSetCursorBelowTitle(strip);
	ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f * s);
}

void qvguiDrawWarningButtons(const char *safeLabel, const char *dangerLabel, f32 s, bool focusSafe,
		bool *safeClicked, bool *dangerClicked)
{
	const ImVec2 button(160.0f * s, 32.0f * s);
	const f32 gap = 16.0f * s;
	// Centres the pair: at scale 1 the buttons and gap take 2 * 160 + 16 = 336, so a 560 wide
	// window starts them at 112.
	ImGui::SetCursorPosX((ImGui::GetWindowSize().x - (2.0f * button.x + gap)) / 2.0f);
	// SetKeyboardFocusHere acts on the next item submitted, so it has to stand directly before the
	// safe button.
	if (focusSafe) {
		ImGui::SetKeyboardFocusHere();
	}
	*safeClicked = ImGui::Button(safeLabel, button);
	// This acts on the last item submitted, so it must stay between the two buttons to make the
	// safe one the default.
	ImGui::SetItemDefaultFocus();
	ImGui::SameLine(0.0f, gap);
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.1f, 0.1f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.15f, 0.15f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.2f, 0.2f, 1.0f));
	*dangerClicked = ImGui::Button(dangerLabel, button);
	ImGui::PopStyleColor(3);
}

// Call every frame while the popup may be open. Returns 1 for confirm, 2 for cancel and 0 for no
// answer yet. *openFrame is to hold the ImGui frame count at which the popup was opened; it is set
// to -1 whenever the popup is found closed or gets answered.
s32 qvguiRenderConfirmModal(const char *popupId, const char *title, const char *body, const char *confirmLabel,
		s32 *openFrame)
{
	if (!popupId || !title || !body || !confirmLabel || !openFrame || !ImGui::GetCurrentContext()) {
		return 0;
	}
	if (!ImGui::IsPopupOpen(popupId)) {
		*openFrame = -1;
		return 0;
	}
	qvguiPopupDarkenBehind(0.65f);
	const s32 savedPalette = qvguiGetPalette();
	// From here on, every way out has to restore savedPalette, or the rest of the GUI would stay
	// in the warning colours.
	qvguiSetPalette(QVGUI_CONFIRM_PALETTE);

	const f32 s = qvguiScaleFactor();
	const ImVec2 size(560.0f * s, 240.0f * s);
	f32 px, py;
	qvguiCenterPos(size.x, size.y, &px, &py);
	ImGui::SetNextWindowPos(ImVec2(px, py));
	ImGui::SetNextWindowSize(size);
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
			ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
			ImGuiWindowFlags_NoSavedSettings;
	// When BeginPopupModal returns false, EndPopup must not be called; only the palette is put
	// back.
	if (!ImGui::BeginPopupModal(popupId, nullptr, flags)) {
		qvguiStylePaletteRestore(savedPalette);
		*openFrame = -1;
		return 0;
	}
	// An unknown opening frame counts as 6, past both limits below, so input is taken at once and
	// focus is not forced.
	const s32 framesOpen = *openFrame < 0 ? 6 : ImGui::GetFrameCount() - *openFrame;
	const ImGuiStyle &style = ImGui::GetStyle();
	const ImVec2 ws = ImGui::GetWindowSize();

	qvguiDrawWarningChrome(title, s);
	const f32 wrap = ws.x - 2.0f * style.WindowPadding.x;
	const ImVec2 bodySize = ImGui::CalcTextSize(body, nullptr, false, wrap);
	const f32 bodyX = (ws.x - bodySize.x) / 2.0f;
	ImGui::SetCursorPosX(bodyX);
	// The wrap position is window-local, so adding bodyX gives the same line width that
	// CalcTextSize measured with, and the lines break where the centring assumed.
	ImGui::PushTextWrapPos(bodyX + wrap);
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.85f, 1.0f));
	ImGui::TextUnformatted(body);
	ImGui::PopStyleColor();
	ImGui::PopTextWrapPos();
	ImGui::Spacing();
	ImGui::Spacing();

	char okLabel[128];
	// The suffix gives this button its own id even if confirmLabel reads the same as the other
	// button's text.
	snprintf(okLabel, sizeof(okLabel), "%s##qvgui_confirm_ok", confirmLabel);
	bool cancelClicked = false;
	bool okClicked = false;
	// During frames 0 to 4 the focus is held on Cancel; after that the user can move it.
	qvguiDrawWarningButtons("Cancel##qvgui_confirm_cancel", okLabel, s, framesOpen < 5, &cancelClicked, &okClicked);

	// The hints sit 22 scaled pixels above the bottom edge, but a long body can push the buttons
	// down, and then the hints move below them.
	f32 hintY = ws.y - 22.0f * s;
	const f32 below = ImGui::GetCursorPosY() + 4.0f * s;
	if (below > hintY) {
		hintY = below;
	}
	static const char hintConfirm[] = "[Enter/Space/(A)] Confirm";
	static const char hintCancel[] = "[Esc/(B)] Cancel";
	ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
	s_textAt(style.WindowPadding.x, hintY, hintConfirm);
	s_textAt(ws.x - style.WindowPadding.x - ImGui::CalcTextSize(hintCancel).x, hintY, hintCancel);
	ImGui::PopStyleColor();

	s32 result = 0;
	// Frames 0 to 2 are ignored, so the earliest answer comes on frame 3. The accept action
	// confirms whichever button has the focus, and confirm wins if both answers arrive in one
	// frame.
	if (framesOpen > 2) {
		const bool accept = qvguiMenuAcceptPressed() != 0;
		const bool cancel = qvguiMenuCancelPressed() != 0;
		if (okClicked || accept) {
			result = 1;
		} else if (cancelClicked || cancel) {
			result = 2;
		}
	}
	if (result) {
		qvguiPlaySound(result == 1 ? QVGUI_SOUND_CONFIRM : QVGUI_SOUND_CANCEL);
		// CloseCurrentPopup acts on the popup being built, so it has to come before EndPopup.
		ImGui::CloseCurrentPopup();
		*openFrame = -1;
	}
	ImGui::EndPopup();
	qvguiStylePaletteRestore(savedPalette);
	return result;
}

// [SECTION] hold ring

void qvguiDrawHoldProgressRingAroundBox(ImDrawList *dl, f32 boxMinX, f32 boxMinY, f32 boxW, f32 boxH, f32 progress)
{
	if (!dl) {
		return;
	}
	progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
	const f32 s = qvguiScaleFactor();
	const ImVec2 centre(boxMinX + boxW / 2.0f, boxMinY + boxH / 2.0f);
	// The ring clears the longer side of the box: a 40 by 24 box at scale 1 gives 20 + 11 = 31.
	const f32 radius = (boxW > boxH ? boxW : boxH) / 2.0f + 11.0f * s;
	const f32 thick = 5.5f * s;
	// Screen y grows downwards, so minus a quarter turn is the top and growing angles run
	// clockwise. A progress of 0.25 ends at angle 0, on the right.
	const f32 top = -(f32)M_PI / 2.0f;
	dl->PathArcTo(centre, radius, top, 3.0f * (f32)M_PI / 2.0f, 64);
	dl->PathStroke(IM_COL32(0x14, 0x1C, 0x2C, 0xC8), 0, thick);
	if (progress > 0.001f) {
		// The segment count grows with the arc but never drops below 12, so short arcs stay round:
		// 0.5 gives 34, while 0.1 gives 8 and is raised to 12.
		s32 segments = (s32)(progress * 64.0f + 2.0f);
		segments = segments < 12 ? 12 : segments;
		dl->PathArcTo(centre, radius, top, 2.0f * (f32)M_PI * progress + top, segments);
		dl->PathStroke(progress < 1.0f ? qvguiImU32TitleGlow(-1) : IM_COL32(0xB4, 0xF0, 0xFF, 0xFF), 0, thick);
	}
}

// [SECTION] menu sounds

void qvguiPlaySound(s32 soundId)
{
	// The channels keep the UI level until the effects volume is next
	// applied; only the recorded setting is put back.
	const u16 saved = g_SfxVolume;
	// The order matters: the setting is read before this call, the sound starts at the UI level,
	// and only then is the setting written back.
	sndSetSfxVolume(audioGetUiVolumeScaled());
	menuPlaySound(soundId);
	g_SfxVolume = saved;
}
