/*
 * The training stage's screens: holo-training and device training (list,
 * details with a turning model preview, result), and what every training
 * screen shares: the training window frame, the footer, the label rows,
 * the list step and the model preview box. The firing range and the
 * information and hangar screens use these from their own files; this
 * file's registration binds the training dialogs that have a screen.
 *
 * The console training code still owns the sessions: a screen reads its
 * state through the bridge or the training code's own texts, and answers
 * by calling the code's begin and end routines and firing edges of the
 * menu graph. Beginning a session closes the whole menu; the training code
 * opens the result dialog when the session ends.
 *
 * Cursors live for the whole run; an out-of-range cursor (as at start) is
 * re-seeded from the game's slot of that list. The preview's rotation
 * angle is one for all screens, so a model keeps turning across them.
 *
 * Index:
 *   [SECTION] console training code (weak)
 *   [SECTION] state
 *   [SECTION] shared frame and widgets
 *   [SECTION] model preview box
 *   [SECTION] holo-training list
 *   [SECTION] device list
 *   [SECTION] details
 *   [SECTION] results
 *   [SECTION] registration
 */
#include "qvgui_menu_training_internal.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "game/training_devices.h"
#include "game/training_menus.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_charpreview.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_ACCEPT 3
#define SOUND_STEP 10
#define SOUND_CANCEL 13

#define TRAINING_TWO_PI 6.2831853f

// The window is pinned and painted by beginTrainingWindow, which sets its place and size on every
// frame and draws its own fill, frame and title. ImGui's title bar, background, moving and
// resizing are therefore off, and NoSavedSettings keeps the window out of ImGui's settings file.
// Scrolling is off here because long content scrolls inside child windows.
#define TRAINING_WINDOW_FLAGS                                                                                     \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                           \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |          \
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)

// [SECTION] console training code (weak)

extern "C" {
/* Weak: the GUI's test programs carry no training code; a screen without it draws empty lists. */
extern struct menudialogdef g_HtListMenuDialog __attribute__((weak));
extern struct menudialogdef g_HtDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_HtCompletedMenuDialog __attribute__((weak));
extern struct menudialogdef g_HtFailedMenuDialog __attribute__((weak));
extern struct menudialogdef g_DtListMenuDialog __attribute__((weak));
extern struct menudialogdef g_DtDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_DtCompletedMenuDialog __attribute__((weak));
extern struct menudialogdef g_DtFailedMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrWeaponListMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrDifficultyMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrTrainingInfoPreGameMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrTrainingInfoInGameMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrCompletedMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrFailedMenuDialog __attribute__((weak));
extern struct menudialogdef g_BioListMenuDialog __attribute__((weak));
extern struct menudialogdef g_BioProfileMenuDialog __attribute__((weak));
extern struct menudialogdef g_BioTextMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarListMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarLocationDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarVehicleDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarVehicleHolographMenuDialog __attribute__((weak));
extern struct menudialogdef g_NowSafeMenuDialog __attribute__((weak));
// A weak function that is not linked has a null address, so every use below tests the function
// itself before calling it, or passes it to a helper that does (s_call, s_timeText).
s32 htGetNumUnlocked(void) __attribute__((weak));
s32 htGetIndexBySlot(s32 slot) __attribute__((weak));
char *htGetName(s32 index) __attribute__((weak));
void htBegin(void) __attribute__((weak));
void htEnd(void) __attribute__((weak));
void dtBegin(void) __attribute__((weak));
void dtEnd(void) __attribute__((weak));
char *htGetTip1(void) __attribute__((weak));
char *htGetTip2(void) __attribute__((weak));
char *dtGetTip1(void) __attribute__((weak));
char *dtGetTip2(void) __attribute__((weak));
char *htMenuTextTimeTakenValue(struct menuitem *item) __attribute__((weak));
char *dtMenuTextTimeTakenValue(struct menuitem *item) __attribute__((weak));
}

// [SECTION] state

static s32 s_HtSelectedSlot = 0;
// Nonzero makes the next renderHtList draw take its cursor from the game's slot. Leaving the list
// by choosing a row or going back sets it again.
static s32 s_HtNeedsInit = 1;
// -1 lies outside every list, so the first draw of the device list seeds it.
static s32 s_DtCursor = -1;
// Radians, kept from 0 up to one full turn by drawSourcePreview, which is also where it advances.
static f32 s_Batch10IdleAngle = 0.0f;
static bool s_Registered = false;

// [SECTION] shared frame and widgets

static const char *s_str(const char *t)
{
	return t ? t : "";
}

// Copies text into out and cuts trailing line ends; newlines inside the text stay. Null text gives
// an empty string, and text longer than cap - 1 bytes is cut to fit. With "Time\r\n" the loop
// drops '\n', then '\r', and leaves "Time". The two buffers must not overlap.
void stripNewline(const char *text, char *out, u32 cap)
{
	if (!out || cap == 0) {
		return;
	}
	snprintf(out, cap, "%s", s_str(text));
	size_t n = strlen(out);
	while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) {
		out[--n] = '\0';
	}
}

/* Whether the dialog being drawn is its menu's current one: the dialogs under it are drawn too, and only the
 * top one answers keys. */
static bool s_KeysLive = true;

// Opens the frame that the training screens share and fills out with its geometry. The caller must
// call ImGui::End() whether this returns true or false, as ImGui pairs End with every Begin. On
// false nothing was drawn and the caller should end the window and leave.
bool beginTrainingWindow(const char *id, const char *title, struct menudialog *dialog, struct menu *menu,
	TrainingWin *out)
{
	// Set again for each window, since several dialogs may be drawn in one frame. The key helpers
	// below answer for the window begun last, so a screen has to call this function before it
	// reads keys. Without a menu or a dialog to compare, keys count as live.
	s_KeysLive = !menu || !dialog || menu->curdialog == dialog;
	const f32 scale = qvguiScaleFactor();
	qvguiMenuPos(&out->x, &out->y);
	out->w = qvguiMenuWidth();
	// Four fifths of the display height: 864 on a display 1080 high.
	out->h = 0.8f * ImGui::GetIO().DisplaySize.y;
	out->band = TRAINING_BAND_H * scale;
	// Cleared before Begin so that the field has a value on the early return too.
	out->appearing = false;
	ImGui::SetNextWindowPos(ImVec2(out->x, out->y));
	ImGui::SetNextWindowSize(ImVec2(out->w, out->h));
	if (!ImGui::Begin(id, nullptr, TRAINING_WINDOW_FLAGS)) {
		return false;
	}
	if (dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	out->appearing = ImGui::IsWindowAppearing();
	if (out->appearing) {
		ImGui::SetWindowFocus();
	}
	ImDrawList *dl = ImGui::GetWindowDrawList();
	// The draw list paints in call order: fill, frame, title glow, then the title text on top.
	// These calls take screen coordinates, unlike the SetCursorPos calls elsewhere, which count
	// from the window's corner.
	dl->AddRectFilled(ImVec2(out->x, out->y), ImVec2(out->x + out->w, out->y + out->h), qvguiPalImU32(4, 255));
	qvguiDrawQvDialog(out->x, out->y, out->w, out->h, s_str(title), 1);
	qvguiDrawTextGlow(out->x + 8.0f, out->y + 2.0f, out->w - 16.0f, out->band - 4.0f);
	const ImVec2 ts = ImGui::CalcTextSize(s_str(title));
	dl->AddText(ImVec2(out->x + (out->w - ts.x) * 0.5f, out->y + (out->band - ts.y) * 0.5f), qvguiPalImU32(3, 255),
		s_str(title));
	// ImGui knows nothing of the painted title band, so without this the first widget would land
	// on top of it.
	qvguiSetCursorBelowTitle(out->band);
	return true;
}

// A dialog lying under the current one gets false without the key being polled, so one press
// cannot close two stacked dialogs.
bool backPressed(void)
{
	return s_KeysLive && qvguiMenuCancelPressed() != 0;
}

bool trainingAcceptPressed(void)
{
	return s_KeysLive && qvguiMenuAcceptPressed() != 0;
}

// Moves the cursor by at most one row per call and returns whether it moved. It stops at both ends
// instead of wrapping: with count 5, Down on row 4 changes nothing and plays no sound. An empty
// list leaves the cursor untouched. The cursor is assumed to be in range already.
bool listHandleKeyboardNav(s32 *cursor, s32 count)
{
	if (!cursor || count <= 0 || !s_KeysLive) {
		return false;
	}
	if (qvguiMenuDownRepeat() && *cursor < count - 1) {
		(*cursor)++;
		qvguiPlaySound(SOUND_STEP);
		return true;
	}
	if (qvguiMenuUpRepeat() && *cursor > 0) {
		(*cursor)--;
		qvguiPlaySound(SOUND_STEP);
		return true;
	}
	return false;
}

// Draws one "label value" line. A null label or value draws no row at all, while an empty string
// still draws one, so a caller that wants the row kept passes "".
void renderLabelRow(const char *label, const char *value)
{
	if (!label || !value) {
		return;
	}
	char l[128], v[128];
	stripNewline(label, l, sizeof(l));
	stripNewline(value, v, sizeof(v));
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.75f, 1.0f, 0.9f));
	ImGui::TextUnformatted(l);
	ImGui::PopStyleColor();
	// A fixed offset from the window's left edge, so the values of successive rows line up
	// whatever the label widths.
	ImGui::SameLine(225.0f);
	ImGui::TextUnformatted(v);
}

// The height left between the title band and the footer. The floor of 1 matters because ImGui
// reads a child height of zero or less as "use the remaining space", which would run the list into
// the footer in a very low window.
f32 trainingListHeight(const TrainingWin &w)
{
	const f32 h = w.h - w.band - TRAINING_FOOTER_H - 2.0f * ImGui::GetStyle().WindowPadding.y;
	return h > 1.0f ? h : 1.0f;
}

// Places the cursor by the window's height, not after the last widget, so the footer stays at the
// bottom however short the content is. Returns the width available there.
f32 trainingFooterBegin(const TrainingWin &w)
{
	ImGui::SetCursorPosY(w.h - TRAINING_FOOTER_H + 12.0f);
	ImGui::Separator();
	ImGui::Spacing();
	return ImGui::GetContentRegionAvail().x;
}

// Puts the cursor where a row of width total is centred: in a window 800 wide, a 210 button starts
// at 295. A row wider than the window starts at 0 rather than off its left edge.
void trainingCentreX(const TrainingWin &w, f32 total)
{
	const f32 x = (w.w - total) * 0.5f;
	ImGui::SetCursorPosX(x > 0.0f ? x : 0.0f);
}

void trainingCentredText(const TrainingWin &w, const char *text, u32 col)
{
	trainingCentreX(w, ImGui::CalcTextSize(s_str(text)).x);
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(col));
	ImGui::TextUnformatted(s_str(text));
	ImGui::PopStyleColor();
}

/* The footer with one centred button 210 x 42. */
static bool s_footerButton(const TrainingWin &w, const char *label)
{
	trainingFooterBegin(w);
	trainingCentreX(w, 210.0f);
	return QvButton(label, 210.0f, 42.0f);
}

// [SECTION] model preview box

static void s_requestFilenum(s32 kind, s32 assetType, s32 filenum)
{
	// A catalog handle with a provider is preferred; when there is none, the preview is asked for
	// by the bare file number.
	const asset_data_handle_t h = catalogHandleByModelSourceFilenum((asset_type_e)assetType, filenum);
	if (h.provider) {
		qvguiCharPreviewRequestHandle(kind, h, (u32)filenum);
	} else {
		qvguiCharPreviewRequestFilenum(kind, filenum);
	}
}

// Asks for the model of a preview box. A non-empty catalog id decides alone: its entry's source
// file number is used when positive, otherwise the id itself is requested, and the filenum
// argument is not consulted. Without an id a nonzero filenum is requested, and with neither
// nothing happens.
void requestSourcePreview(s32 kind, s32 assetType, const char *catalogId, s32 filenum)
{
	if (catalogId && *catalogId) {
		const asset_entry *e = assetCatalogResolve(catalogId);
		if (e && e->source_filenum > 0) {
			s_requestFilenum(kind, assetType, e->source_filenum);
		} else {
			qvguiCharPreviewRequestEx(kind, catalogId, nullptr);
		}
		return;
	}
	if (filenum != 0) {
		s_requestFilenum(kind, assetType, filenum);
	}
}

// Draws the box at a screen position and renews the model request on each call, so a model that is
// still loading appears once it is ready. The box is drawn through the draw list only, so it takes
// no room in the ImGui layout and the caller must leave space for it.
void drawSourcePreview(s32 kind, s32 assetType, const char *catalogId, s32 filenum, const char *label, f32 x, f32 y,
	f32 w, f32 h)
{
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), qvguiPalImU32(4, 240), 4.0f);
	dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), qvguiPalImU32(0, 200), 4.0f, 0, 2.0f);

	// Scaling by the frame time makes the speed independent of the frame rate: 0.3 radians a
	// second is one turn in about 21 seconds. The angle moves once per call, so two boxes drawn in
	// one frame would double the speed.
	s_Batch10IdleAngle += 0.3f * ImGui::GetIO().DeltaTime;
	while (s_Batch10IdleAngle >= TRAINING_TWO_PI) {
		s_Batch10IdleAngle -= TRAINING_TWO_PI;
	}
	qvguiCharPreviewSetRotY(s_Batch10IdleAngle);
	const bool hasModel = (catalogId && *catalogId) || filenum != 0;
	if (hasModel) {
		requestSourcePreview(kind, assetType, catalogId, filenum);
	}

	const bool hasLabel = label != nullptr;
	const f32 ix = x + 2.0f, iy = y + 2.0f, iw = w - 4.0f;
	// A label, even an empty one, takes a strip of 16 off the bottom. A labelled box 220 high
	// leaves an image height of 220 - 4 - 16 = 200.
	const f32 ih = h - 4.0f - (hasLabel ? 16.0f : 0.0f);
	const u32 tex = qvguiCharPreviewGetTextureId();
	// The preview texture is shared by the boxes, so hasModel is tested as well: a ready texture
	// may still show another item's model when this box has none.
	if (hasModel && tex != 0 && qvguiCharPreviewIsReady()) {
		// The V coordinates run from 1 to 0, which flips the texture vertically.
		dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(ix, iy), ImVec2(ix + iw, iy + ih), ImVec2(0, 1), ImVec2(1, 0));
	} else {
		// The placeholder is an outline half as wide and 0.3 times as high as the image area,
		// centred at 40% of its height with the message at 75%. For an area of 216 by 200 that is
		// 108 by 60, centred 80 down, with the text at 150.
		const f32 pw = iw * 0.5f, ph = ih * 0.3f;
		const f32 cx = ix + iw * 0.5f, cy = iy + ih * 0.4f;
		dl->AddRect(ImVec2(cx - pw * 0.5f, cy - ph * 0.5f), ImVec2(cx + pw * 0.5f, cy + ph * 0.5f), qvguiPalImU32(0, 160),
			1.5f, 0, 2.0f);
		const char *msg = hasModel ? "Loading..." : "No model";
		const ImVec2 ts = ImGui::CalcTextSize(msg);
		dl->AddText(ImVec2(cx - ts.x * 0.5f, iy + ih * 0.75f - ts.y * 0.5f), qvguiPalImU32(7, 180), msg);
	}
	if (hasLabel) {
		char l[256];
		stripNewline(label, l, sizeof(l));
		const ImVec2 ts = ImGui::CalcTextSize(l);
		dl->AddText(ImVec2(x + (w - ts.x) * 0.5f, y + h - 16.0f + (16.0f - ts.y) * 0.5f), qvguiPalImU32(6, 220), l);
	}
}

// [SECTION] holo-training list

extern "C" {

s32 renderHtList(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	const s32 count = htGetNumUnlocked ? htGetNumUnlocked() : 0;
	if (s_HtNeedsInit) {
		// A game slot outside the unlocked range, or an empty list, falls back to row 0.
		const s32 slot = qvguiTrHtGetSlot();
		s_HtSelectedSlot = slot >= 0 && slot < count ? slot : 0;
		s_HtNeedsInit = 0;
	}
	TrainingWin w;
	if (!beginTrainingWindow("##ht_list", "Holotraining", dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	const f32 inner = ImGui::GetContentRegionAvail().x;
	ImGui::BeginChild("##ht_entries", ImVec2(inner, trainingListHeight(w)), ImGuiChildFlags_Border,
		ImGuiWindowFlags_AlwaysVerticalScrollbar);
	if (count <= 0) {
		ImGui::TextUnformatted("No holo-training programmes unlocked.");
	}
	// The menu's Accept activates the highlighted row, as a click does (keyboard and pad reach rows this way).
	const bool accept = count > 0 && trainingAcceptPressed();
	for (s32 i = 0; i < count; i++) {
		const char *name = htGetName && htGetIndexBySlot ? htGetName(htGetIndexBySlot(i)) : nullptr;
		char label[160];
		stripNewline(name && *name ? name : "---", label, 128);
		// The row number keeps ImGui ids distinct when labels repeat, as with several "---" rows.
		ImGui::PushID(i);
		// Gives ImGui's own focus to the highlighted row on opening, so both start at the same
		// place. It applies to the next item, hence its position before the Selectable.
		if (w.appearing && i == s_HtSelectedSlot) {
			ImGui::SetKeyboardFocusHere();
		}
		// Selectable stands first in the test so that it is always submitted; with the accept test
		// in front, the accepted row would go undrawn for that frame.
		if (ImGui::Selectable(label, i == s_HtSelectedSlot) || (accept && i == s_HtSelectedSlot)) {
			s_HtSelectedSlot = i;
			// The details screen reads its item from the game's slot, not from this cursor, so the
			// slot is written before the dialog is pushed.
			qvguiTrHtSetSlot(i);
			qvguiPlaySound(SOUND_ACCEPT);
			s_HtNeedsInit = 1;
			menuGraphFirePushDialog(MENU_TYPE_HT_LIST, "details", &g_HtDetailsMenuDialog);
		}
		ImGui::PopID();
	}
	// Inside the child, so this asks whether the list itself has focus. Stepping after the rows
	// are drawn means the new highlight shows on the next frame.
	if (ImGui::IsWindowFocused() && count > 0) {
		listHandleKeyboardNav(&s_HtSelectedSlot, count);
	}
	ImGui::EndChild();
	// The button comes first so that it is drawn every frame, even on the one where the back key
	// is pressed.
	const bool back = s_footerButton(w, "Back") || backPressed();
	if (back) {
		qvguiPlaySound(SOUND_CANCEL);
		s_HtNeedsInit = 1;
		menuGraphFirePop(MENU_TYPE_HT_LIST, "back");
	}
	ImGui::End();
	return 1;
}

// [SECTION] device list

s32 renderDtList(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	TrainingWin w;
	if (!beginTrainingWindow("##dt_list", "Device List", dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	// Leaves before any row is drawn, so a back press cannot also choose a device in the same
	// frame. End is still needed to match Begin.
	if (backPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_DT_LIST, "back");
		ImGui::End();
		return 1;
	}
	s32 count = qvguiTrDtNumAvailable();
	count = count < 0 ? 0 : count;
	// Covers the initial -1 and a list that has become shorter than the cursor. With no devices
	// the test holds on every frame and the cursor rests at 0.
	if (s_DtCursor < 0 || s_DtCursor >= count) {
		const s32 slot = qvguiTrDtGetSlot();
		s_DtCursor = slot >= 0 && slot < count ? slot : 0;
	}
	// Stepping before the rows are drawn shows the new highlight in this same frame.
	listHandleKeyboardNav(&s_DtCursor, count);
	const bool accept = count > 0 && trainingAcceptPressed();
	bool fired = false;
	const f32 inner = ImGui::GetContentRegionAvail().x;
	ImGui::BeginChild("##dt_body", ImVec2(inner, trainingListHeight(w)), ImGuiChildFlags_Border);
	for (s32 i = 0; i < count; i++) {
		const char *name = qvguiTrDtDeviceName(i);
		char label[160];
		stripNewline(name && *name ? name : "???", label, 128);
		ImGui::PushID(i);
		if (w.appearing && i == s_DtCursor) {
			ImGui::SetKeyboardFocusHere();
		}
		const bool clicked = ImGui::Selectable(label, i == s_DtCursor, 0, ImVec2(0.0f, 22.0f));
		// Accept on the highlighted row and a mouse click on another can arrive in one frame;
		// fired lets just the first of them push the details dialog.
		if (!fired && (clicked || (accept && i == s_DtCursor))) {
			fired = true;
			s_DtCursor = i;
			qvguiTrDtSetSlot(i);
			menuGraphFirePushDialog(MENU_TYPE_DT_LIST, "details", &g_DtDetailsMenuDialog);
			qvguiPlaySound(SOUND_ACCEPT);
		}
		// Pointing at a row moves the highlight, visible from the next frame, but the game's slot
		// changes only when a row is chosen.
		if (ImGui::IsItemHovered()) {
			s_DtCursor = i;
		}
		ImGui::PopID();
	}
	ImGui::EndChild();
	if (s_footerButton(w, "Back")) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_DT_LIST, "back");
	}
	ImGui::End();
	return 1;
}

// [SECTION] details

} // extern "C"

namespace {

// What renderTrainingDetailsImpl needs to draw either kind of training. The strings are borrowed
// and must last for the call; name and description may be null. begin and cancel may be null too,
// and are then skipped. node is the menu graph node whose "begin" or "cancel" edge is fired.
struct DetailsArgs {
	const char *window, *title;
	s32 node;
	const char *name, *description, *previewId;
	s32 previewFilenum;
	bool running;
	void (*begin)(void);
	void (*cancel)(void);
};

void s_closeWholeMenu(void)
{
	func0f0f8120();
}

// Draws the details screen shared by holo-training and device training. The second button and the
// back key do the same: cancel callback, sound, "cancel" edge. With a session running, going back
// therefore ends it just as Abort does.
void renderTrainingDetailsImpl(struct menudialog *dialog, struct menu *menu, const DetailsArgs &a)
{
	TrainingWin w;
	if (!beginTrainingWindow(a.window, a.title, dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	if (backPressed()) {
		if (a.cancel) {
			a.cancel();
		}
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(a.node, "cancel");
		ImGui::End();
		return;
	}
	const ImGuiStyle &st = ImGui::GetStyle();
	const f32 pw = 220.0f, ph = 220.0f;
	// The preview hugs the right edge and the text gets the rest. A window at x 100 and 1000 wide
	// gives px = 852 and leftW = 852 - 100 - 20 - 28 = 704. px and py are screen positions for the
	// draw list.
	const f32 px = w.x + w.w - 28.0f - pw;
	const f32 py = w.y + w.band + 12.0f;
	char name[96];
	stripNewline(a.name, name, sizeof(name));
	drawSourcePreview(QVGUI_PREVIEW_WEAPON, ASSET_WEAPON, a.previewId, a.previewFilenum, name, px, py, pw, ph);

	f32 leftW = (px - w.x - 20.0f) - 28.0f;
	leftW = leftW < 220.0f ? 220.0f : leftW;
	ImGui::SetCursorPosX(28.0f);
	ImGui::BeginChild("##tr_det_left", ImVec2(leftW, trainingListHeight(w)), 0, ImGuiWindowFlags_NoBackground);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(s_str(a.description));
	ImGui::PopTextWrapPos();
	ImGui::EndChild();
	(void)st;

	trainingFooterBegin(w);
	// Two buttons of 195 and the gap of 12 are centred as one row, 402 wide. These numbers must
	// match the widths passed to the buttons below.
	trainingCentreX(w, 195.0f * 2.0f + 12.0f);
	// Focus goes to the next widget submitted, so no widget may come between this and the first
	// button.
	if (w.appearing) {
		ImGui::SetKeyboardFocusHere();
	}
	// The menu's Accept presses the focused button, the first when neither holds focus.
	const bool accept = trainingAcceptPressed() != 0;
	// Keeps one frame from both beginning and cancelling when the two buttons are triggered
	// together.
	bool done = false;
	// running changes the captions alone: Resume calls the same begin callback as Ok, and Abort
	// the same cancel callback as Cancel.
	const bool first = QvButton(a.running ? "Resume" : "Ok", 195.0f, 42.0f);
	ImGui::SameLine(0.0f, 12.0f);
	const bool second = QvButton(a.running ? "Abort" : "Cancel", 195.0f, 42.0f);
	// IsItemFocused speaks of the last item submitted, so it has to be read directly after the
	// second button.
	const bool secondFocused = ImGui::IsItemFocused();
	if (first || (accept && !secondFocused)) {
		if (a.begin) {
			a.begin();
		}
		qvguiPlaySound(SOUND_ACCEPT);
		// Beginning closed the whole menu already; the edge's pop is for a menu that is still open.
		if (!menu || menu->curdialog) {
			menuGraphFirePop(a.node, "begin");
		}
		done = true;
	}
	if (!done && (second || (accept && secondFocused))) {
		if (a.cancel) {
			a.cancel();
		}
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(a.node, "cancel");
	}
	ImGui::End();
}

// The menu is closed even when the training code is not linked, so the button still leaves the
// screen.
void s_htBegin(void)
{
	if (htBegin) {
		htBegin();
	}
	s_closeWholeMenu();
}

// Unlike s_htBegin this leaves the menu open; the details screen then pops itself through its
// "cancel" edge.
void s_htEnd(void)
{
	if (htEnd) {
		htEnd();
	}
}

void s_dtBegin(void)
{
	if (dtBegin) {
		dtBegin();
	}
	s_closeWholeMenu();
}

void s_dtEnd(void)
{
	if (dtEnd) {
		dtEnd();
	}
}

// [SECTION] results

void renderTrainingResult(struct menudialog *dialog, struct menu *menu, const char *window, bool completed, s32 node, const char *timeTaken,
	const char *tipChild, const char *tip)
{
	TrainingWin w;
	if (!beginTrainingWindow(window, "Training Stats", dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	trainingCentredText(w, completed ? "Completed!" : "Failed!",
		completed ? ImGui::ColorConvertFloat4ToU32(ImVec4(0.1f, 1.0f, 0.3f, 1.0f))
				  : ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.25f, 0.2f, 1.0f)));
	ImGui::Separator();
	ImGui::Spacing();
	// An unknown time becomes "", because renderLabelRow would drop the whole row for a null
	// value.
	renderLabelRow("Time Taken:", timeTaken ? timeTaken : "");
	ImGui::Separator();
	ImGui::Spacing();
	// The 90 leaves room for the headline, the time row and the separators above the tip, so that
	// the box ends before the footer.
	f32 th = trainingListHeight(w) - 90.0f;
	th = th < 1.0f ? 1.0f : th;
	ImGui::BeginChild(tipChild, ImVec2(ImGui::GetContentRegionAvail().x, th), ImGuiChildFlags_Border);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(s_str(tip));
	ImGui::PopTextWrapPos();
	ImGui::EndChild();
	if (s_footerButton(w, "Continue") || trainingAcceptPressed()) {
		menuGraphFirePop(node, "continue");
	}
	ImGui::End();
}

const char *s_call(char *(*fn)(void))
{
	return fn ? fn() : nullptr;
}

} // namespace

extern "C" {

// Gathers the state anew on each draw, so the button captions follow the session as it starts or
// ends. The item shown is the game's current slot, which renderHtList sets before it pushes this
// dialog.
s32 renderHtDetails(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	const s32 slot = qvguiTrHtGetSlot();
	DetailsArgs a = {};
	a.window = "##ht_details";
	a.title = "Holotraining";
	a.node = MENU_TYPE_HT_DETAILS;
	a.name = htGetName && htGetIndexBySlot ? htGetName(htGetIndexBySlot(slot)) : nullptr;
	a.description = qvguiTrHtCurrentDescription();
	a.previewId = qvguiTrHtCurrentWeaponCatalogId();
	a.previewFilenum = qvguiTrHtCurrentWeaponFilenum();
	a.running = qvguiTrHtIsInTraining() != 0;
	a.begin = s_htBegin;
	a.cancel = s_htEnd;
	renderTrainingDetailsImpl(dialog, menu, a);
	return 1;
}

s32 renderDtDetails(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	DetailsArgs a = {};
	a.window = "##dt_details";
	a.title = "Device Training";
	a.node = MENU_TYPE_DT_DETAILS;
	a.name = qvguiTrDtDeviceName(qvguiTrDtGetSlot());
	a.description = qvguiTrDtCurrentDescription();
	a.previewId = qvguiTrDtCurrentWeaponCatalogId();
	a.previewFilenum = qvguiTrDtCurrentWeaponFilenum();
	a.running = qvguiTrDtIsInTraining() != 0;
	a.begin = s_dtBegin;
	a.cancel = s_dtEnd;
	renderTrainingDetailsImpl(dialog, menu, a);
	return 1;
}

// Calls a console menu text function outside its menu, so fn has to accept a null item. Returns
// null when fn is not linked.
static const char *s_timeText(char *(*fn)(struct menuitem *))
{
	return fn ? fn(nullptr) : nullptr;
}

// Completed and failed results use separate ImGui window ids but fire "continue" on the same graph
// node. A completed session shows the second tip, a failed one the first.
s32 renderHtCompleted(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	renderTrainingResult(dialog, menu, "##ht_done", true, MENU_TYPE_HT_RESULT, s_timeText(htMenuTextTimeTakenValue), "##ht_tip",
		s_call(htGetTip2));
	return 1;
}

s32 renderHtFailed(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	renderTrainingResult(dialog, menu, "##ht_fail", false, MENU_TYPE_HT_RESULT, s_timeText(htMenuTextTimeTakenValue), "##ht_tip",
		s_call(htGetTip1));
	return 1;
}

s32 renderDtCompleted(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	renderTrainingResult(dialog, menu, "##dt_done", true, MENU_TYPE_DT_RESULT, s_timeText(dtMenuTextTimeTakenValue), "##dt_tip",
		s_call(dtGetTip2));
	return 1;
}

s32 renderDtFailed(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	renderTrainingResult(dialog, menu, "##dt_fail", false, MENU_TYPE_DT_RESULT, s_timeText(dtMenuTextTimeTakenValue), "##dt_tip",
		s_call(dtGetTip1));
	return 1;
}

// [SECTION] registration

void qvguiTrainingGetState(QvguiTrainingState *out)
{
	if (!out) {
		return;
	}
	out->htSelectedSlot = s_HtSelectedSlot;
	out->htNeedsInit = s_HtNeedsInit;
	out->dtCursor = s_DtCursor;
	out->bioCursor = qvguiInfoBioCursorForTests();
	out->hangarCursor = qvguiInfoHangarCursorForTests();
	out->frWeaponCursor = qvguiFrWeaponCursorForTests();
	out->idleAngle = s_Batch10IdleAngle;
}

// Returns the statics to their starting values, including the registration flag, so the next
// qvguiMenuTrainingRegister binds the dialogs again. s_KeysLive is left alone, as each window sets
// it on opening.
void qvguiTrainingResetForTests(void)
{
	s_HtSelectedSlot = 0;
	s_HtNeedsInit = 1;
	s_DtCursor = -1;
	s_Batch10IdleAngle = 0.0f;
	s_Registered = false;
	qvguiFrResetForTests();
	qvguiInfoResetForTests();
}

/* Binds one dialog when the training code that defines it is linked. */
static s32 s_bind(struct menudialogdef *def, QvguiMenuRenderFn fn, const char *name)
{
	// Returns 1 for a binding that took and 0 otherwise, so the caller can add up the results. An
	// unlinked weak dialog has a null address and never reaches the hot-swap table.
	return def && qvguiHotswapRegister(def, fn, name) >= 0 ? 1 : 0;
}

void qvguiMenuTrainingRegister(void)
{
	if (s_Registered) {
		return;
	}
	// Set before the bindings and whatever their outcome: a dialog that did not bind is not tried
	// again by a later call, which returns at once.
	s_Registered = true;
	s32 n = 0;
	n += s_bind(&g_FrDifficultyMenuDialog, renderFrDifficulty, "FR Difficulty");
	n += s_bind(&g_FrTrainingInfoPreGameMenuDialog, renderFrTrainingInfoPreGame, "FR Pre-Game Info");
	n += s_bind(&g_FrTrainingInfoInGameMenuDialog, renderFrTrainingInfoInGame, "FR In-Game Info");
	n += s_bind(&g_FrCompletedMenuDialog, renderFrCompleted, "FR Completed");
	n += s_bind(&g_FrFailedMenuDialog, renderFrFailed, "FR Failed");
	n += s_bind(&g_FrWeaponListMenuDialog, renderFrWeaponList, "FR Weapon List");
	n += s_bind(&g_BioListMenuDialog, renderBioList, "Bio List");
	n += s_bind(&g_BioProfileMenuDialog, renderBioProfile, "Bio Profile");
	n += s_bind(&g_BioTextMenuDialog, renderBioText, "Bio Text");
	n += s_bind(&g_DtListMenuDialog, renderDtList, "DT List");
	n += s_bind(&g_DtDetailsMenuDialog, renderDtDetails, "DT Details");
	n += s_bind(&g_DtFailedMenuDialog, renderDtFailed, "DT Failed");
	n += s_bind(&g_DtCompletedMenuDialog, renderDtCompleted, "DT Completed");
	n += s_bind(&g_HtListMenuDialog, renderHtList, "HT List");
	n += s_bind(&g_HtDetailsMenuDialog, renderHtDetails, "HT Details");
	n += s_bind(&g_HtFailedMenuDialog, renderHtFailed, "HT Failed");
	n += s_bind(&g_HtCompletedMenuDialog, renderHtCompleted, "HT Completed");
	n += s_bind(&g_NowSafeMenuDialog, renderNowSafe, "Now Safe");
	n += s_bind(&g_HangarListMenuDialog, renderHangarList, "Hangar List");
	n += s_bind(&g_HangarVehicleHolographMenuDialog, renderHangarVehicleHolograph, "Hangar Holograph");
	n += s_bind(&g_HangarVehicleDetailsMenuDialog, renderHangarVehicleDetails, "Hangar Vehicle Details");
	n += s_bind(&g_HangarLocationDetailsMenuDialog, renderHangarLocationDetails, "Hangar Location Details");
	// The number of s_bind calls above. Adding or removing a dialog means changing it here and in
	// the message, or a full registration would be logged as a partial one.
	if (n == 22) {
		sysLogPrintf(LOG_NOTE, "qvgui_menu_training: registered (22 dialogs, Batch 10 complete)");
	} else {
		// A program without the training code binds only what it carries.
		sysLogPrintf(LOG_NOTE, "qvgui_menu_training: registered (%d dialogs)", n);
	}
}

} // extern "C"
