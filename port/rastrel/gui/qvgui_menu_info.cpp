/*
 * The training stage's information terminals: the information list
 * (character profiles, then the other texts) with the profile and text
 * screens, the hangar list (locations, then vehicles) with the details and
 * the turning vehicle holograph, and the cheats terminal's closing screen.
 * They use the training window frame, footer, list step, label rows and
 * preview box (qvgui_menu_training.cpp), whose registration binds them.
 *
 * Entries of a two-section list are numbered across both sections: the
 * first section's rows first, so the first row of the second section is
 * the first section's count. A hangar name may carry a sub-heading after a
 * '|', which titles never show.
 *
 * Index:
 *   [SECTION] console training code (weak)
 *   [SECTION] two-section lists
 *   [SECTION] character profile and information text
 *   [SECTION] hangar details and holograph
 *   [SECTION] cheats terminal
 */
#include "qvgui_menu_training_internal.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_charpreview.h"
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
extern struct menudialogdef g_BioProfileMenuDialog __attribute__((weak));
// A weak object with no definition linked in has the address null. The screens here just take
// these addresses as push targets and never read through them.
extern struct menudialogdef g_BioTextMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarLocationDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarVehicleDetailsMenuDialog __attribute__((weak));
extern struct menudialogdef g_HangarVehicleHolographMenuDialog __attribute__((weak));
// A weak function with no definition linked in compares as null, so renderBioText tests both names
// before it calls them.
char *ciMenuTextMiscBioName(struct menudialogdef *dialogdef) __attribute__((weak));
char *ciGetMiscBioDescription(void) __attribute__((weak));
}

// Both cursors hold an entry number across both sections and outlive a visit to the list, being
// static. -1 means no row chosen yet, and s_renderSectionList then starts from the game's slot.
static s32 s_BioCursor = -1;
static s32 s_HangarCursor = -1;

static const char *s_str(const char *t)
{
	return t ? t : "";
}

// Fires the pop but does not close the ImGui window: the caller still owes its ImGui::End().
static void s_back(void)
{
	qvguiPlaySound(SOUND_CANCEL);
	menuGraphFirePop(MENU_TYPE_TRAINING, "back");
}

// Draws the footer and reports the press; leaving the screen is up to the caller. It belongs after
// EndChild(), so that the button sits in the window and not in the scrolling body.
static bool s_backButton(const TrainingWin &w)
{
	trainingFooterBegin(w);
	trainingCentreX(w, 210.0f);
	return QvButton("Back", 210.0f, 42.0f);
}

// [SECTION] two-section lists

namespace {

// What sets one two-section list apart from another. The callers fill it afresh on each render;
// what must survive between frames sits behind the cursor pointer and the slot functions.
struct SectionList {
	const char *window, *title, *empty, *child;
	s32 firstCount, total;
	const char *heading[2];
	// Indexed by section, like heading and target: edge[n] and target[n] go together into the push
	// for a row of section n.
	const char *edge[2];
	struct menudialogdef *target[2];
	const char *(*name)(s32 entry); /* the label of an overall entry number */
	s32 (*getSlot)(void);
	void (*setSlot)(s32 slot);
	s32 *cursor;
};

// Draws one frame of a list. The cursor is the highlighted row and moves with keys and hover; the
// slot is written only when a row is activated.
void s_renderSectionList(struct menudialog *dialog, struct menu *menu, const SectionList &L)
{
	TrainingWin w;
	// ImGui wants End() for each window begun, even one that reports nothing to draw, so each
	// early return here calls it.
	if (!beginTrainingWindow(L.window, L.title, dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	// This has to come before the empty-list return, which draws no Back button.
	if (backPressed()) {
		s_back();
		ImGui::End();
		return;
	}
	const s32 total = L.total < 0 ? 0 : L.total;
	if (total == 0) {
		ImGui::TextUnformatted(L.empty);
		ImGui::End();
		return;
	}
	s32 &cursor = *L.cursor;
	// Catches the initial -1 and a list that has become shorter. With a cursor of 7 and a total of
	// 5, slot 2 puts the cursor on row 2, while slot 9 is out of range too and gives row 0.
	if (cursor < 0 || cursor >= total) {
		const s32 slot = L.getSlot();
		cursor = slot >= 0 && slot < total ? slot : 0;
	}
	listHandleKeyboardNav(&cursor, total);
	// Keeps the section border within 0..total, so the two loops below cover each entry once. With
	// first 3 and total 5 the sections are rows 0-2 and 3-4.
	const s32 first = L.firstCount < 0 ? 0 : L.firstCount > total ? total : L.firstCount;
	ImGui::BeginChild(L.child, ImVec2(ImGui::GetContentRegionAvail().x, trainingListHeight(w)), 0,
		ImGuiWindowFlags_NoBackground);
	// At most one push per frame: Accept on the cursor row and a click on another row can fall in
	// the same frame.
	bool fired = false;
	// The menu's Accept activates the cursor row, as a click does.
	const bool accept = trainingAcceptPressed() != 0;
	for (s32 sec = 0; sec < 2; sec++) {
		const s32 from = sec == 0 ? 0 : first;
		const s32 to = sec == 0 ? first : total;
		// An empty section loses its heading as well. With first 0 and total 4, only the second
		// heading appears.
		if (to <= from) {
			continue;
		}
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.85f, 1.0f, 1.0f));
		ImGui::TextUnformatted(L.heading[sec]);
		ImGui::PopStyleColor();
		ImGui::Separator();
		for (s32 i = from; i < to; i++) {
			char label[128];
			stripNewline(L.name(i), label, sizeof(label));
			ImGui::PushID(i);
			// SetKeyboardFocusHere() acts on the next item, so it must stand before the
			// Selectable.
			if (w.appearing && i == cursor) {
				ImGui::SetKeyboardFocusHere();
			}
			const bool clicked = ImGui::Selectable(label, i == cursor, 0, ImVec2(0.0f, 22.0f));
			if (!fired && (clicked || (accept && i == cursor))) {
				cursor = i;
				// The slot is set before the push because the screen being opened finds its entry
				// through it; renderBioProfile, for one, reads it back.
				L.setSlot(i);
				menuGraphFirePushDialog(MENU_TYPE_TRAINING, L.edge[sec], L.target[sec]);
				qvguiPlaySound(SOUND_ACCEPT);
				fired = true;
			}
			// Asks about the last item, hence directly after the Selectable. The row was already
			// drawn by now, so the highlight follows the mouse one frame later.
			if (ImGui::IsItemHovered()) {
				cursor = i;
			}
			ImGui::PopID();
		}
		if (sec == 0) {
			ImGui::Spacing();
		}
	}
	ImGui::EndChild();
	if (s_backButton(w)) {
		s_back();
	}
	ImGui::End();
}

// Turns an overall entry number into an index within its section: with 3 characters, entry 2 is
// character 2 and entry 4 is text 1.
const char *s_bioName(s32 entry)
{
	const s32 chr = qvguiTrBioNumChr();
	const char *n = entry < chr ? qvguiTrBioChrName(entry) : qvguiTrBioMiscName(entry - chr);
	return n && *n ? n : "???";
}

const char *s_hangarName(s32 entry)
{
	return s_str(qvguiTrHangarSlotName(entry));
}

} // namespace

extern "C" {

s32 renderBioList(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	const s32 chr = qvguiTrBioNumChr();
	const s32 misc = qvguiTrBioNumMisc();
	SectionList L = {};
	L.window = "##bio_list";
	L.title = "Information";
	L.empty = "No bios unlocked yet.";
	L.child = "##bio_body";
	// Each count is clamped before the sum, so a negative one cannot shorten the other section: -1
	// characters and 4 texts give a total of 4.
	L.firstCount = chr < 0 ? 0 : chr;
	L.total = L.firstCount + (misc < 0 ? 0 : misc);
	L.heading[0] = "Character Profiles";
	L.heading[1] = "Other Information";
	L.edge[0] = "bio_profile";
	L.edge[1] = "bio_text";
	L.target[0] = &g_BioProfileMenuDialog;
	L.target[1] = &g_BioTextMenuDialog;
	L.name = s_bioName;
	L.getSlot = qvguiTrBioGetSlot;
	L.setSlot = qvguiTrBioSetSlot;
	L.cursor = &s_BioCursor;
	s_renderSectionList(dialog, menu, L);
	return 1;
}

s32 renderHangarList(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	SectionList L = {};
	L.window = "##hgr_list";
	L.title = "Hangar Information";
	L.empty = "No hangar entries unlocked yet.";
	L.child = "##hgr_body";
	L.firstCount = qvguiTrHangarNumLocations();
	// Here the total is a count of its own rather than a sum; the vehicles are whatever lies
	// beyond the locations.
	L.total = qvguiTrHangarNumTotal();
	L.heading[0] = "Locations";
	L.heading[1] = "Vehicles";
	L.edge[0] = "hangar_location";
	L.edge[1] = "hangar_vehicle";
	L.target[0] = &g_HangarLocationDetailsMenuDialog;
	L.target[1] = &g_HangarVehicleDetailsMenuDialog;
	L.name = s_hangarName;
	L.getSlot = qvguiTrHangarGetSlot;
	L.setSlot = qvguiTrHangarSetSlot;
	L.cursor = &s_HangarCursor;
	s_renderSectionList(dialog, menu, L);
	return 1;
}

// [SECTION] character profile and information text

s32 renderBioProfile(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	TrainingWin w;
	if (!beginTrainingWindow("##bio_profile", "Character Profile", dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	if (backPressed()) {
		s_back();
		ImGui::End();
		return 1;
	}
	const char *head = nullptr, *body = nullptr;
	qvguiTrBioGetCurrentChrCatalogIds(&head, &body);
	ModelPreviewOpts opts = qvguiModelPreviewDefaultOpts();
	opts.showBodyName = 0;
	opts.showHeadName = 0;
	const f32 pw = 300.0f, ph = 340.0f;
	const f32 px = w.x + 28.0f, py = w.y + w.band;
	qvguiModelPreviewDraw(head, body, px, py, pw, ph, &opts);

	// The text column starts 348 from the window's left edge (28 + 300 + 20) and keeps 28 free on
	// the right. A window 800 wide leaves 424; one 500 wide would leave 124 and gets the minimum
	// of 200.
	f32 rw = w.w - 28.0f - (28.0f + pw + 20.0f);
	rw = rw < 200.0f ? 200.0f : rw;
	ImGui::SetCursorScreenPos(ImVec2(px + pw + 20.0f, py));
	ImGui::BeginChild("##bp_right", ImVec2(rw, trainingListHeight(w)), 0, ImGuiWindowFlags_NoBackground);
	const char *name = qvguiTrBioChrName(qvguiTrBioGetSlot());
	char n[128];
	stripNewline(name && *name ? name : "???", n, sizeof(n));
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.9f, 0.75f, 1.0f, 1.0f));
	ImGui::TextUnformatted(n);
	ImGui::PopStyleColor();
	ImGui::Separator();
	ImGui::Spacing();
	renderLabelRow("Age:", qvguiTrBioChrAge());
	renderLabelRow("Race:", qvguiTrBioChrRace());
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	// TextUnformatted() does not wrap by itself; a wrap position of 0 wraps at the edge of the
	// child.
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(s_str(qvguiTrBioChrDescription()));
	ImGui::PopTextWrapPos();
	ImGui::EndChild();
	if (s_backButton(w)) {
		s_back();
	}
	ImGui::End();
	return 1;
}

s32 renderBioText(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	// The title is worked out first because beginTrainingWindow takes it.
	const char *t = ciMenuTextMiscBioName ? ciMenuTextMiscBioName(dialog ? dialog->definition : nullptr) : nullptr;
	char title[128];
	stripNewline(t && *t ? t : "Information", title, sizeof(title));
	TrainingWin w;
	if (!beginTrainingWindow("##bio_text", title, dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	ImGui::BeginChild("##bio_scroll", ImVec2(ImGui::GetContentRegionAvail().x, trainingListHeight(w)),
		ImGuiChildFlags_Border);
	const char *desc = ciGetMiscBioDescription ? ciGetMiscBioDescription() : nullptr;
	if (desc && *desc) {
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted(desc);
		ImGui::PopTextWrapPos();
	} else {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
		ImGui::TextUnformatted("(no data)");
		ImGui::PopStyleColor();
	}
	ImGui::EndChild();
	if (s_backButton(w) || backPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_FR_RESULT, "back");
	}
	ImGui::End();
	return 1;
}

// [SECTION] hangar details and holograph

void qvguiHangarTitle(const char *fullName, const char *fallback, char *out, u32 cap)
{
	if (!out || cap == 0) {
		return;
	}
	const char *src = fullName && *fullName ? fullName : s_str(fallback);
	// Cuts at the first bar: "Bay 4|Upper deck" has it at offset 5, so the title is "Bay 4".
	const char *bar = strchr(src, '|');
	const size_t n = bar ? (size_t)(bar - src) : strlen(src);
	char cut[256];
	// The precision is limited to 255 before the cast to int, so a very long name is shortened to
	// fit cut.
	snprintf(cut, sizeof(cut), "%.*s", (int)(n < sizeof(cut) ? n : sizeof(cut) - 1), src);
	stripNewline(cut, out, cap);
}

static void s_renderHangarDetailsImpl(struct menudialog *dialog, struct menu *menu, const char *window, bool vehicle)
{
	char title[128];
	qvguiHangarTitle(qvguiTrHangarCurrentFullName(), "Hangar", title, sizeof(title));
	TrainingWin w;
	if (!beginTrainingWindow(window, title, dialog, menu, &w)) {
		ImGui::End();
		return;
	}
	if (backPressed()) {
		s_back();
		ImGui::End();
		return;
	}
	const char *sub = qvguiTrHangarCurrentSubheading();
	if (sub && *sub) {
		char s[128];
		stripNewline(sub, s, sizeof(s));
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.7f, 0.9f, 1.0f, 0.9f));
		ImGui::TextUnformatted(s);
		ImGui::PopStyleColor();
		ImGui::Spacing();
	}
	// The 30 are taken off whether or not a sub-heading was drawn. The height must stay positive,
	// since ImGui reads a child size of zero or less as relative to the space left: 20 - 30
	// becomes 1, not -10.
	f32 bh = trainingListHeight(w) - 30.0f;
	ImGui::BeginChild("##hgr_det_body", ImVec2(ImGui::GetContentRegionAvail().x, bh > 1.0f ? bh : 1.0f),
		ImGuiChildFlags_Border);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(s_str(qvguiTrHangarCurrentDescription()));
	ImGui::PopTextWrapPos();
	ImGui::EndChild();
	trainingFooterBegin(w);
	bool back = false;
	if (vehicle) {
		// Centres both buttons as one block of 432; the 12 must match the gap given to SameLine()
		// below.
		trainingCentreX(w, 210.0f * 2.0f + 12.0f);
		if (QvButton("Holograph", 210.0f, 42.0f)) {
			menuGraphFirePushDialog(MENU_TYPE_TRAINING, "hangar_holograph", &g_HangarVehicleHolographMenuDialog);
			qvguiPlaySound(SOUND_ACCEPT);
		}
		ImGui::SameLine(0.0f, 12.0f);
	} else {
		trainingCentreX(w, 210.0f);
	}
	back = QvButton("Back", 210.0f, 42.0f);
	if (back) {
		s_back();
	}
	ImGui::End();
}

s32 renderHangarLocationDetails(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderHangarDetailsImpl(dialog, menu, "##hgr_loc_det", false);
	return 1;
}

s32 renderHangarVehicleDetails(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	s_renderHangarDetailsImpl(dialog, menu, "##hgr_veh_det", true);
	return 1;
}

s32 renderHangarVehicleHolograph(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	char title[128];
	qvguiHangarTitle(qvguiTrHangarCurrentFullName(), "Holograph", title, sizeof(title));
	TrainingWin w;
	if (!beginTrainingWindow("##hgr_holo", title, dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	if (backPressed()) {
		s_back();
		ImGui::End();
		return 1;
	}
	f32 bw = 520.0f;
	// Keeps at least 20 free on each side: in a window 500 wide the box shrinks to 460 and starts
	// 20 in.
	bw = bw > w.w - 40.0f ? w.w - 40.0f : bw;
	const f32 bh = 340.0f;
	drawSourcePreview(QVGUI_PREVIEW_VEHICLE, ASSET_VEHICLE, qvguiTrHangarCurrentVehicleCatalogId(),
		qvguiTrHangarCurrentVehicleFilenum(), nullptr, w.x + (w.w - bw) * 0.5f, w.y + w.band + 20.0f, bw, bh);
	if (s_backButton(w)) {
		s_back();
	}
	ImGui::End();
	return 1;
}

// [SECTION] cheats terminal

s32 renderNowSafe(struct menudialog *dialog, struct menu *menu, s32, s32)
{
	TrainingWin w;
	if (!beginTrainingWindow("##nowsafe", "Cheats", dialog, menu, &w)) {
		ImGui::End();
		return 1;
	}
	const f32 below = w.h - w.band;
	// SetCursorPosY() counts from the window's top, so the band is added but not w.y. With a
	// height of 600 and a band of 100, the text starts at 100 + 175 = 275.
	ImGui::SetCursorPosY(w.band + below * 0.35f);
	trainingCentredText(w, "It is now safe to turn off your computer.",
		ImGui::ColorConvertFloat4ToU32(ImVec4(0.6f, 1.0f, 0.6f, 1.0f)));
	ImGui::Spacing();
	ImGui::Spacing();
	trainingCentreX(w, 210.0f);
	// The button stands first in the condition because the call also draws it; behind a true
	// backPressed() it would be skipped for that frame.
	if (QvButton("Cancel", 210.0f, 42.0f) || backPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_TRAINING, "close");
	}
	ImGui::End();
	return 1;
}

// Puts both lists back to the state before their first render, so the next one takes its row from
// the slot again.
void qvguiInfoResetForTests(void)
{
	s_BioCursor = -1;
	s_HangarCursor = -1;
}

// Stays -1 until the list has been drawn with at least one entry.
s32 qvguiInfoBioCursorForTests(void)
{
	return s_BioCursor;
}

s32 qvguiInfoHangarCursorForTests(void)
{
	return s_HangarCursor;
}

} // extern "C"
