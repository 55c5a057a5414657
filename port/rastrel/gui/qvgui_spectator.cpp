/*
 * The spectator overlay: the observer actions of local player 0 become
 * spectator commands, and the foreground list gets the top strip, the key
 * hints and the participant list. Sizes are pixels, not scaled. Names come
 * from the match and are drawn unformatted.
 */
#include "qvgui_spectator.h"

#include <stdio.h>

#include "actionmap.h"
#include "inputctx.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"

// Each rendered frame goes through qvguiSpectatorRender: it checks that spectating is active,
// turns input into spectator commands, fetches the state again and draws three panels from it. The
// file keeps no spectator state of its own; focus, subset and camera are read back from the
// spectator module after the commands have run. The panels go straight to the ImGui foreground
// list, so no ImGui window is opened, but an ImGui frame must be in progress.
static constexpr ImU32 kPanelFill = IM_COL32(8, 12, 24, 200);
static constexpr ImU32 kLineText = IM_COL32(200, 210, 220, 255);

s32 qvguiSpectatorOverlayActive(void)
{
	return spectatorIsActive() ? 1 : 0;
}

/* The frame gate's reason and the GUI pass's overlay. */
extern "C" s32 qvguiSpectatorIsActive(void)
{
	return qvguiSpectatorOverlayActive();
}

extern "C" void qvguiSpectatorOverlayRender(s32 winW, s32 winH)
{
	qvguiSpectatorRender(winW, winH);
}

static void s_input(const spectator_state_s &st)
{
	// Returning here skips the commands and the free-fly motion alike; the panels are still drawn
	// by the caller.
	if (gameplayInputSuppressed()) {
		return;
	}
	if (actionPressed(0, ACTION_OBSERVER_SUBSET_PREV)) {
		spectatorCycleSubset(-1);
	}
	if (actionPressed(0, ACTION_OBSERVER_SUBSET_NEXT)) {
		spectatorCycleSubset(1);
	}
	if (actionPressed(0, ACTION_OBSERVER_MEMBER_PREV)) {
		spectatorCycleMember(-1);
	}
	if (actionPressed(0, ACTION_OBSERVER_MEMBER_NEXT)) {
		spectatorCycleMember(1);
	}
	if (actionPressed(0, ACTION_OBSERVER_CAMERA_TOGGLE)) {
		spectatorToggleFirstPerson();
	}
	if (actionPressed(0, ACTION_OBSERVER_FREEFLY)) {
		spectatorBeginFreeFly();
	}
	// Free-fly lasts as long as the key is held: the press begins it and this release ends it.
	if (actionReleased(0, ACTION_OBSERVER_FREEFLY)) {
		spectatorEndFreeFly();
	}
	if (actionPressed(0, ACTION_OBSERVER_STOP)) {
		spectatorStop();
	}
	if (st.free_fly_active) {
		f32 x = 0.0f, y = 0.0f;
		actionAxis(0, ACTION_AXIS_MOVE_X, &x, &y);
		const bool up = actionHeld(0, ACTION_OBSERVER_ASCEND) != 0;
		const bool down = actionHeld(0, ACTION_OBSERVER_DESCEND) != 0;
		// Both keys held, or neither, gives 0; ascend alone gives 1 and descend alone -1.
		const f32 vertical = up == down ? 0.0f : up ? 1.0f : -1.0f;
		const ImGuiIO &io = ImGui::GetIO();
		// The stick's y is negated before it is passed on. Mouse motion is a per-frame pixel
		// delta, so a 100 pixel move becomes 0.5; the frame time goes along as a separate
		// argument.
		spectatorFreeFlyInput(x, vertical, -y, 0.005f * io.MouseDelta.x, 0.005f * io.MouseDelta.y, io.DeltaTime);
	}
}

static void s_panel(ImDrawList *dl, ImVec2 a, ImVec2 b, f32 outline)
{
	// The fill goes first so that the outline lies on top of it; callers add their text after this
	// returns.
	dl->AddRectFilled(a, b, kPanelFill, 8.0f);
	dl->AddRect(a, b, qvguiImU32TitleGlow(180), 8.0f, 0, outline);
}

static void s_strip(ImDrawList *dl, const spectator_state_s &st, s32 winW)
{
	const f32 right = (f32)winW - 18.0f;
	s_panel(dl, ImVec2(18.0f, 18.0f), ImVec2(right, 74.0f), 1.5f);

	char buf[128];
	snprintf(buf, sizeof(buf), "Spectating  |  %s", spectatorSubsetName(st.subset));
	dl->AddText(ImVec2(34.0f, 30.0f), qvguiImU32TitleGlow(-1), buf);

	if (const spectator_participant_s *f = spectatorFocused()) {
		char name[sizeof(f->name)];
		// The precision stops the read one byte short of the field's size, so a name without a
		// terminator cannot run past it. An empty name is shown as a question mark.
		snprintf(name, sizeof(name), "%.*s", (int)sizeof(f->name) - 1, f->name);
		snprintf(buf, sizeof(buf), "%s  (score %d)", name[0] ? name : "?", (s32)f->score);
	} else {
		snprintf(buf, sizeof(buf), "%s", st.late_join_pending ? "Joining match..." : "(no focus)");
	}
	// The text is measured first because AddText takes its left edge; half of the leftover window
	// width centres it.
	const f32 cw = ImGui::CalcTextSize(buf).x;
	dl->AddText(ImVec2(((f32)winW - cw) / 2.0f, 32.0f), kLineText, buf);

	const char *cam = st.camera == SPECTATOR_CAM_FIRST_PERSON ? "1st-person"
		: st.camera == SPECTATOR_CAM_FREE_FLY                 ? "free-fly"
															  : "3rd-person";
	dl->AddText(ImVec2(right - 16.0f - ImGui::CalcTextSize(cam).x, 32.0f), qvguiImU32TintInfo(-1), cam);
}

static void s_hints(ImDrawList *dl, s32 winH)
{
	// Fixed texts: they name the default keys, not the player's bindings.
	static const char *const lines[] = {
		"PgUp / PgDn -- cycle team subset",
		"Left / Right -- cycle member",
		"Tab -- 1st / 3rd person",
		"Hold R -- free-fly camera",
		"Esc -- stop spectating",
	};
	// At a height of 720 the panel spans 596 to 702 and the five rows start at 604 to 676. A
	// further line needs a larger offset here and a higher loop bound.
	const f32 top = (f32)winH - 124.0f;
	s_panel(dl, ImVec2(18.0f, top), ImVec2(338.0f, (f32)winH - 18.0f), 1.0f);
	for (s32 i = 0; i < 5; i++) {
		dl->AddText(ImVec2(30.0f, top + 8.0f + 18.0f * (f32)i), kLineText, lines[i]);
	}
}

static bool s_inSubset(const spectator_participant_s &p, s32 subset)
{
	switch (subset) {
	case SPECTATOR_SUBSET_PLAYERS: return !p.is_bot;
	case SPECTATOR_SUBSET_ALL: return true;
	case SPECTATOR_SUBSET_TEAM_RED:
	case SPECTATOR_SUBSET_TEAM_GREEN:
	case SPECTATOR_SUBSET_TEAM_BLUE:
	// Relies on the four team constants being consecutive and in team number order: red matches
	// team 0, the next one team 1.
	case SPECTATOR_SUBSET_TEAM_GOLD: return p.team == subset - SPECTATOR_SUBSET_TEAM_RED;
	default: return false;
	}
}

static void s_list(ImDrawList *dl, const spectator_state_s &st, s32 winW, s32 winH)
{
	const f32 left = (f32)winW - 278.0f;
	const f32 bottom = (f32)(winH / 2) + 96.0f;
	s_panel(dl, ImVec2(left, 96.0f), ImVec2((f32)winW - 18.0f, bottom), 1.0f);
	dl->AddText(ImVec2(left + 12.0f, 108.0f), qvguiImU32TitleGlow(-1), spectatorSubsetName(st.subset));
	f32 y = 130.0f;
	for (s32 i = 0; i < SPECTATOR_MAX_PARTICIPANTS; i++) {
		const spectator_participant_s &p = st.participants[i];
		if (!p.in_use || !s_inSubset(p, st.subset)) {
			continue;
		}
		// Rows that don't fit are dropped, without scrolling. At a height of 720 bottom is 456, so
		// rows start at 130 to 436, which makes 18.
		if (y > bottom - 12.0f) {
			break;
		}
		char name[sizeof(p.name)];
		snprintf(name, sizeof(name), "%.*s", (int)sizeof(p.name) - 1, p.name);
		char line[64];
		snprintf(line, sizeof(line), "%s%s  %d", p.is_bot ? "[bot] " : "", name[0] ? name : "?", (s32)p.score);
		// The index is the participant's slot, not its row on screen, so the focus highlight stays
		// right when slots are skipped.
		dl->AddText(ImVec2(left + 12.0f, y), i == st.focus_idx ? qvguiImU32TitleGlow(-1) : kLineText, line);
		y += 18.0f;
	}
}

void qvguiSpectatorRender(s32 winW, s32 winH)
{
	if (!spectatorIsActive()) {
		return;
	}
	const spectator_state_s *st = spectatorGet();
	if (!st) {
		return;
	}
	s_input(*st);
	// The input may have changed the camera or the focus: draw what it left.
	st = spectatorGet();
	// A stop command in s_input can end spectating within this frame, so both checks are repeated
	// before drawing.
	if (!st || !spectatorIsActive()) {
		return;
	}
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	s_strip(dl, *st, winW);
	s_hints(dl, winH);
	s_list(dl, *st, winW, winH);
}
