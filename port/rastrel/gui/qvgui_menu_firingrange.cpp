/*
 * The firing range's screens: the weapon list with each weapon's rating
 * stars, the difficulty choice that earlier ratings open, the session's
 * information before and during it, and the result. They use the training
 * window frame, footer, label rows and list step (qvgui_menu_training.cpp),
 * whose registration binds them.
 *
 * A weapon never rated starts at bronze without the difficulty screen; a
 * rated one opens the difficulty screen with its rating preselected
 * (silver for bronze, gold for silver and gold). Silver opens with a
 * bronze rating, gold with silver. The session itself and every text are
 * the console training code's.
 *
 * Index:
 *   [SECTION] console training code (weak)
 *   [SECTION] stars and choosing a weapon
 *   [SECTION] weapon list
 *   [SECTION] difficulty
 *   [SECTION] training info
 *   [SECTION] result
 */
#include "qvgui_menu_training_internal.h"

#include <stdio.h>
#include <string.h>

#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"

#define SOUND_ACCEPT 3
#define SOUND_CANCEL 13

// [SECTION] console training code (weak)

extern "C" {
/* Weak: the GUI's test programs carry no training code. */
extern struct menudialogdef g_FrTrainingInfoPreGameMenuDialog __attribute__((weak));
extern struct menudialogdef g_FrDifficultyMenuDialog __attribute__((weak));
// A weak function that was not linked has a null address, so each call below goes through a null
// test, either in the s_ helpers or at the call itself.
s32 frGetDifficulty(void) __attribute__((weak));
void frSetDifficulty(s32 difficulty) __attribute__((weak));
s32 frLoadData(void) __attribute__((weak));
char *frGetWeaponDescription(void) __attribute__((weak));
MenuItemHandlerResult frDetailsOkMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
	__attribute__((weak));
MenuItemHandlerResult frAbortMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
	__attribute__((weak));
MenuItemHandlerResult menuhandlerFrFailedContinue(s32 operation, struct menuitem *item, union handlerdata *data)
	__attribute__((weak));
char *frMenuTextFailReason(struct menuitem *item) __attribute__((weak));
char *frMenuTextDifficultyName(struct menuitem *item) __attribute__((weak));
char *frMenuTextWeaponName(struct menuitem *item) __attribute__((weak));
char *frMenuTextScoreValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextTargetsDestroyedValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextAccuracyValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextTimeTakenValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextGoalScoreLabel(struct menuitem *item) __attribute__((weak));
char *frMenuTextGoalScoreValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextMinAccuracyOrTargetsLabel(struct menuitem *item) __attribute__((weak));
char *frMenuTextMinAccuracyOrTargetsValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextTimeLimitLabel(struct menuitem *item) __attribute__((weak));
char *frMenuTextTimeLimitValue(struct menuitem *item) __attribute__((weak));
char *frMenuTextAmmoLimitLabel(struct menuitem *item) __attribute__((weak));
char *frMenuTextAmmoLimitValue(struct menuitem *item) __attribute__((weak));
}

// The highlighted slot, -1 until the list first draws. It outlives the dialog, so a reopened list
// keeps its highlight while the value still fits the count.
static s32 s_FrWeaponCursor = -1;

/* A menu text of the training code; null when the code or the text is absent. */
static const char *s_text(char *(*fn)(struct menuitem *))
{
	// The text functions are called without a menu item. The result can be null, so callers that
	// read the text themselves must test it.
	return fn ? fn(nullptr) : nullptr;
}

static void s_callHandler(MenuItemHandlerResult (*fn)(s32, struct menuitem *, union handlerdata *))
{
	// Runs the handler as if its menu item had been selected. The data is zeroed first, so a
	// handler that reads it finds zeros and not stack contents; the result is dropped.
	if (fn) {
		union handlerdata data;
		memset(&data, 0, sizeof(data));
		fn(MENUOP_SET, nullptr, &data);
	}
}

static s32 s_difficulty(void)
{
	// Without the training code the difficulty reads as 0, Bronze.
	return frGetDifficulty ? frGetDifficulty() : 0;
}

static void s_setDifficulty(s32 d)
{
	if (frSetDifficulty) {
		// Holds the value to 0 to 2. s_chooseWeapon relies on this: it passes a rating of up to 3,
		// and 3 becomes 2 (Gold).
		frSetDifficulty(d < 0 ? 0 : d > 2 ? 2 : d);
	}
}

// [SECTION] stars and choosing a weapon

extern "C" {

void frDrawScoreStars(f32 x, f32 y, s32 rating)
{
	// One colour per star, in the order bronze, silver, gold. A rating of 2 fills the first two
	// and leaves the third grey; 0 leaves all three grey.
	static const ImU32 k_Earned[3] = { IM_COL32(180, 108, 44, 255), IM_COL32(200, 200, 210, 255),
		IM_COL32(220, 180, 60, 255) };
	ImDrawList *dl = ImGui::GetWindowDrawList();
	for (s32 i = 0; i < 3; i++) {
		// x and y are the top left corner in screen coordinates. The centres lie at x + 5, x + 19
		// and x + 33, so the row is 38 wide and 10 high. Drawing through the draw list leaves the
		// layout cursor where it was.
		const ImVec2 c(x + 5.0f + 14.0f * (f32)i, y + 5.0f);
		dl->AddCircleFilled(c, 5.0f, i < rating ? k_Earned[i] : IM_COL32(60, 60, 60, 180), 12);
		dl->AddCircle(c, 5.0f, IM_COL32(255, 255, 255, 90), 12, 1.0f);
	}
}

void frDifficultyOpenPreGame(s32 difficulty)
{
	// The difficulty is stored before the push, so the information screen opens with the choice
	// already in place.
	s_setDifficulty(difficulty);
	menuGraphFirePushDialog(MENU_TYPE_FR_DIFFICULTY, "start", &g_FrTrainingInfoPreGameMenuDialog);
}

} // extern "C"

/* The difficulty a weapon of that rating opens with: 0 (straight to the information) when never rated. */
static void s_chooseWeapon(s32 slot)
{
	// A slot is a position in the list and not a weapon number, so it is translated before the
	// rating is looked up.
	const u8 rating = qvguiTrFrWeaponScoreTier(qvguiTrFrWeaponBySlot(slot));
	if (rating == 0) {
		s_setDifficulty(0);
		menuGraphFirePushDialog(MENU_TYPE_FR_WEAPON_LIST, "info", &g_FrTrainingInfoPreGameMenuDialog);
	} else {
		// Ratings count from 1 and difficulties from 0, so the rating is itself the number of the
		// next difficulty: 1 (bronze earned) gives 1 (Silver), 2 gives 2 (Gold), and 3 is clamped
		// to 2.
		s_setDifficulty(rating);
		menuGraphFirePushDialog(MENU_TYPE_FR_WEAPON_LIST, "difficulty", &g_FrDifficultyMenuDialog);
	}
	qvguiPlaySound(SOUND_ACCEPT);
}

static void s_pickSlot(s32 slot)
{
	if (frLoadData) {
		frLoadData();
	}
	// The slot must be stored before s_chooseWeapon pushes a screen: the difficulty screen finds
	// its weapon through qvguiTrFrGetSlot.
	qvguiTrFrSetSlot(slot);
	s_chooseWeapon(slot);
}

// [SECTION] weapon list

extern "C" {

s32 renderFrWeaponList(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	TrainingWin w;
	if (!beginTrainingWindow("##fr_weapon_list", "Weapon", dialog, menu, &w)) {
		if (dialog && dialog->definition) {
			menupoolReleaseDialog(dialog->definition);
		}
		// ImGui needs an End for each Begin, even when the window is not drawn, so this early
		// return closes it too.
		ImGui::End();
		return 1;
	}
	if (backPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_FR_WEAPON_LIST, "back");
		ImGui::End();
		return 1;
	}
	s32 count = qvguiTrFrNumWeaponsAvailable();
	count = count < 0 ? 0 : count;
	// Starts the highlight on the session's slot when it has no usable value. With 5 weapons and a
	// cursor of 7, slot 3 gives row 3 and slot 9 gives row 0. An empty list also ends at 0, which
	// is why the accept test below checks against count again.
	if (s_FrWeaponCursor < 0 || s_FrWeaponCursor >= count) {
		const s32 slot = qvguiTrFrGetSlot();
		s_FrWeaponCursor = slot >= 0 && slot < count ? slot : 0;
	}
	listHandleKeyboardNav(&s_FrWeaponCursor, count);
	// One key press can count as the menu's Accept and also activate the focused row. This flag
	// allows a single pick per frame, so the next screen is not pushed twice.
	bool picked = false;
	if (trainingAcceptPressed() && s_FrWeaponCursor >= 0 && s_FrWeaponCursor < count) {
		s_pickSlot(s_FrWeaponCursor);
		picked = true;
	}
	const f32 inner = ImGui::GetContentRegionAvail().x;
	ImGui::BeginChild("##fr_wl_body", ImVec2(inner, trainingListHeight(w)), 0, ImGuiWindowFlags_NoBackground);
	for (s32 i = 0; i < count; i++) {
		const s32 weapon = qvguiTrFrWeaponBySlot(i);
		const char *name = qvguiTrFrWeaponName(weapon);
		char label[128];
		stripNewline(name && *name ? name : "???", label, sizeof(label));
		// Every row uses the same hidden label, so the pushed index is what keeps their ImGui ids
		// apart.
		ImGui::PushID(i);
		// Focus is set only in the frame the window appears; doing it in every frame would pull
		// the focus back from wherever the player moved it.
		if (w.appearing && i == s_FrWeaponCursor) {
			ImGui::SetKeyboardFocusHere();
		}
		// Taken before the Selectable moves the layout cursor. The name and stars are painted at
		// this position afterwards, so they lie on top of the row's highlight.
		const ImVec2 at = ImGui::GetCursorScreenPos();
		const f32 rowW = ImGui::GetContentRegionAvail().x;
		if (ImGui::Selectable("##fr_wl_row", i == s_FrWeaponCursor, 0, ImVec2(0.0f, 24.0f)) && !picked) {
			s_FrWeaponCursor = i;
			s_pickSlot(i);
			picked = true;
		}
		// Hovering moves the highlight after the row's background was drawn, so the text colour
		// follows in this frame and the background in the next.
		if (ImGui::IsItemHovered()) {
			s_FrWeaponCursor = i;
		}
		ImDrawList *dl = ImGui::GetWindowDrawList();
		dl->AddText(ImVec2(at.x + 10.0f, at.y + (24.0f - 14.0f) * 0.5f),
			i == s_FrWeaponCursor ? qvguiPalImU32(8, 255) : qvguiPalImU32(6, 220), label);
		// The stars begin 60 from the right edge and are 38 wide, which leaves 22 free. In a row
		// 24 high, their height of 10 puts them 7 below its top.
		frDrawScoreStars(at.x + rowW - 60.0f, at.y + (24.0f - 10.0f) * 0.5f, qvguiTrFrWeaponScoreTier(weapon));
		ImGui::PopID();
	}
	ImGui::EndChild();
	trainingFooterBegin(w);
	trainingCentreX(w, 210.0f);
	if (QvButton("Back", 210.0f, 42.0f)) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_FR_WEAPON_LIST, "back");
	}
	ImGui::End();
	return 1;
}

// [SECTION] difficulty

s32 renderFrDifficulty(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	TrainingWin w;
	if (!beginTrainingWindow("##fr_diff", "Difficulty", dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	const u8 rating = qvguiTrFrWeaponScoreTier(qvguiTrFrWeaponBySlot(qvguiTrFrGetSlot()));
	// A rating of 0 opens Bronze alone, 1 adds Silver, and 2 or more opens all three.
	const bool open[3] = { true, rating >= 1, rating >= 2 };
	static const char *const k_Names[3] = { "Bronze", "Silver", "Gold" };
	static const char *const k_Hints[3] = { "", "(complete Bronze first)", "(complete Silver first)" };
	static const ImVec4 k_Colours[3] = { ImVec4(0.5f, 0.3f, 0.1f, 1.0f), ImVec4(0.5f, 0.5f, 0.55f, 1.0f),
		ImVec4(0.6f, 0.5f, 0.1f, 1.0f) };
	const f32 space = w.h - w.band - TRAINING_FOOTER_H;
	// Three buttons of 48 with 15 allowed for each gap make 189. In a space of 400 the first
	// button starts 105.5 below the title band.
	const f32 block = 3.0f * (48.0f + 15.0f);
	ImGui::SetCursorPosY(w.band + (space - block) * 0.5f);
	const s32 current = s_difficulty();
	// The menu's Accept presses the focused open button, Bronze when none holds focus.
	const bool accept = trainingAcceptPressed() != 0;
	s32 focused = -1;
	bool chosen = false;
	for (s32 i = 0; i < 3; i++) {
		trainingCentreX(w, 270.0f);
		if (i == 0 && w.appearing) {
			ImGui::SetKeyboardFocusHere();
		}
		// The tint marks the stored difficulty, while the keyboard focus starts on Bronze. The
		// value was read once before the loop, so the colour push and pop below stay paired.
		const bool tinted = i == current;
		if (tinted) {
			ImGui::PushStyleColor(ImGuiCol_Button, k_Colours[i]);
		}
		ImGui::BeginDisabled(!open[i]);
		const bool clicked = QvButton(k_Names[i], 270.0f, 48.0f);
		// This asks about the last item submitted, so it has to follow the button directly, before
		// the hint text is added.
		if (ImGui::IsItemFocused()) {
			focused = i;
		}
		ImGui::EndDisabled();
		if (tinted) {
			ImGui::PopStyleColor();
		}
		if (!open[i]) {
			ImGui::SameLine();
			ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.5f, 0.5f, 0.7f));
			ImGui::TextUnformatted(k_Hints[i]);
			ImGui::PopStyleColor();
		}
		if (clicked && open[i] && !chosen) {
			frDifficultyOpenPreGame(i);
			chosen = true;
		}
	}
	// Handled after the loop because the focused button is known only once all three are drawn. If
	// a click already chose in this frame, the press is ignored.
	if (accept && !chosen) {
		const s32 pick = focused >= 0 ? focused : 0;
		if (open[pick]) {
			qvguiPlaySound(SOUND_ACCEPT);
			frDifficultyOpenPreGame(pick);
			chosen = true;
		}
	}
	trainingFooterBegin(w);
	trainingCentreX(w, 210.0f);
	if (QvButton("Cancel", 210.0f, 42.0f) || backPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_FR_DIFFICULTY, "cancel");
	}
	ImGui::End();
	return 1;
}

// [SECTION] training info

static void s_renderFrTrainingInfo(struct menudialog *dialog, struct menu *menu, bool inGame)
{
	TrainingWin w;
	// The two variants have separate window ids, so ImGui keeps separate state for each.
	if (!beginTrainingWindow(inGame ? "##fr_info_ig" : "##fr_info_pg", "Training Info", dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	const f32 footer = 87.0f;
	f32 space = w.h - w.band - footer - 2.0f * ImGui::GetStyle().WindowPadding.y;
	// The minimum keeps the child heights positive. ImGui reads a height of zero or less as
	// relative to the remaining space, which would let the child cover the footer.
	space = space < 2.0f ? 2.0f : space;
	const f32 inner = ImGui::GetContentRegionAvail().x;
	ImGui::BeginChild("##fr_stats", ImVec2(inner, space * 0.55f), 0, ImGuiWindowFlags_NoBackground);
	renderLabelRow("Difficulty:", s_text(frMenuTextDifficultyName));
	// From here on the labels come from the training code like the values, and either can be null
	// when its function is absent.
	renderLabelRow(s_text(frMenuTextGoalScoreLabel), s_text(frMenuTextGoalScoreValue));
	renderLabelRow(s_text(frMenuTextMinAccuracyOrTargetsLabel), s_text(frMenuTextMinAccuracyOrTargetsValue));
	renderLabelRow(s_text(frMenuTextTimeLimitLabel), s_text(frMenuTextTimeLimitValue));
	renderLabelRow(s_text(frMenuTextAmmoLimitLabel), s_text(frMenuTextAmmoLimitValue));
	ImGui::EndChild();
	ImGui::Separator();
	ImGui::Spacing();
	// The 9 leaves room for the separator and spacing above. A space of 400 gives 220 for the
	// statistics and 171 for the description.
	f32 descH = space * 0.45f - 9.0f;
	ImGui::BeginChild("##fr_desc", ImVec2(inner, descH > 1.0f ? descH : 1.0f), ImGuiChildFlags_Border);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(qvguiTrFrWeaponDescription());
	ImGui::PopTextWrapPos();
	ImGui::EndChild();

	ImGui::SetCursorPosY(w.h - footer + 12.0f);
	ImGui::Separator();
	ImGui::Spacing();
	// Two equal buttons share the width left by the gap of 18: a width of 618 gives 300 each.
	const f32 bw = (ImGui::GetContentRegionAvail().x - 18.0f) / 2.0f;
	bool done = false;
	if (QvButton(inGame ? "Resume" : "Ok", bw, 45.0f)) {
		// No pop is fired on this path, unlike the cancel path below; the handler alone decides
		// what follows.
		s_callHandler(frDetailsOkMenuHandler);
		done = true;
	}
	ImGui::SameLine(0.0f, 18.0f);
	// Kept in a variable so the button is drawn in every frame. Inside the condition below, it
	// would be skipped whenever done is set.
	const bool second = QvButton(inGame ? "Abort" : "Cancel", bw, 45.0f);
	if (!done && (second || backPressed())) {
		qvguiPlaySound(SOUND_CANCEL);
		// The abort handler runs for both variants, so Cancel before a session goes through it as
		// well, and it runs before the screen is popped.
		s_callHandler(frAbortMenuHandler);
		menuGraphFirePop(MENU_TYPE_FR_INFO, inGame ? "abort" : "cancel");
	}
	ImGui::End();
}

s32 renderFrTrainingInfoPreGame(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderFrTrainingInfo(dialog, menu, false);
	return 1;
}

s32 renderFrTrainingInfoInGame(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderFrTrainingInfo(dialog, menu, true);
	return 1;
}

// [SECTION] result

static void s_renderFrStats(struct menudialog *dialog, struct menu *menu, bool completed)
{
	TrainingWin w;
	if (!beginTrainingWindow(completed ? "##fr_done" : "##fr_fail", "Training Stats", dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	trainingCentredText(w, completed ? "Completed!" : "Failed!",
		completed ? ImGui::ColorConvertFloat4ToU32(ImVec4(0.1f, 1.0f, 0.3f, 1.0f))
				  : ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.25f, 0.2f, 1.0f)));
	ImGui::Spacing();
	if (!completed) {
		const char *reason = s_text(frMenuTextFailReason);
		// A missing or empty reason takes no line, and its spacing is left out too.
		if (reason && *reason) {
			char r[128];
			stripNewline(reason, r, sizeof(r));
			trainingCentredText(w, r, ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.5f, 0.4f, 1.0f)));
			ImGui::Spacing();
		}
	}
	ImGui::Separator();
	ImGui::Spacing();
	renderLabelRow("Score:", s_text(frMenuTextScoreValue));
	renderLabelRow("Targets:", s_text(frMenuTextTargetsDestroyedValue));
	renderLabelRow("Accuracy:", s_text(frMenuTextAccuracyValue));
	renderLabelRow("Difficulty:", s_text(frMenuTextDifficultyName));
	renderLabelRow("Time:", s_text(frMenuTextTimeTakenValue));
	renderLabelRow("Weapon:", s_text(frMenuTextWeaponName));
	trainingFooterBegin(w);
	trainingCentreX(w, 240.0f);
	// The button stands first because the right side of the test is skipped once the left is true;
	// the other way round, it would not be drawn in the frame of an Accept press. Completed and
	// failed sessions both continue through the same handler.
	if (QvButton("Continue", 240.0f, 42.0f) || trainingAcceptPressed()) {
		s_callHandler(menuhandlerFrFailedContinue);
	}
	ImGui::End();
}

s32 renderFrCompleted(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderFrStats(dialog, menu, true);
	return 1;
}

s32 renderFrFailed(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderFrStats(dialog, menu, false);
	return 1;
}

s32 qvguiFrWeaponCursorForTests(void)
{
	return s_FrWeaponCursor;
}

void qvguiFrResetForTests(void)
{
	// With -1 the next drawing of the list takes its highlight from the session's slot again.
	s_FrWeaponCursor = -1;
}

} // extern "C"
