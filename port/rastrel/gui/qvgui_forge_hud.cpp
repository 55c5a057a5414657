/*
 * The level editor's HUD over a running session: a mode badge, then in the
 * walking (NORMAL) state the bot-testing panel with its four keys, and in
 * free-fly the reticle, the placement ghost indicator, the grid-snap badge
 * and lattice, the camera readout and a panel of key prompts.
 *
 * Any GUI context over the game hides it, except the editor's own: free-fly
 * pushes that context, and the flight is what the HUD is for.
 *
 * Index:
 *   [SECTION] labels
 *   [SECTION] normal state
 *   [SECTION] free-fly
 *   [SECTION] overlay
 */
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "forge.h"
#include "forgecore.h"
#include "inputctx.h"
#include "qvgui.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_prompts.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"

namespace {

const ImU32 kPanelFill = IM_COL32(8, 14, 24, 180);

} // namespace

// [SECTION] labels

const char *forgehudModeLabel(s32 state)
{
	// Any state other than the two named ones gets the default label here and the grey default in
	// forgehudModeColor.
	switch (state) {
	case FORGE_SESSION_NORMAL:
		return "NORMAL";
	case FORGE_SESSION_FREEFLY:
		return "FREEFLY";
	default:
		return "INACTIVE";
	}
}

u32 forgehudModeColor(s32 state)
{
	switch (state) {
	case FORGE_SESSION_NORMAL:
		return IM_COL32(180, 230, 140, 230);
	case FORGE_SESSION_FREEFLY:
		return IM_COL32(120, 220, 255, 230);
	default:
		return IM_COL32(180, 180, 180, 200);
	}
}

const char *forgehudSpeedTag(f32 speed_scale)
{
	// Both limits are inclusive: 2.5 is already BOOST and 0.4 already PRECISION, while 1.0 falls
	// through to NORMAL. That NORMAL is a speed and has nothing to do with the session state of
	// the same name.
	if (speed_scale >= 2.5f) {
		return "BOOST";
	}
	if (speed_scale <= 0.4f) {
		return "PRECISION";
	}
	return "NORMAL";
}

void forgehudDrawReticle(ImDrawList *dl, f32 cx, f32 cy, f32 s)
{
	const ImU32 col = IM_COL32(200, 240, 255, 230);
	// Each arm runs from in to out. At scale 1 that is 3 to 10 pixels from the centre, which
	// leaves a gap around the dot of radius 1.5.
	const f32 in = 3.0f * s, out = 10.0f * s, t = 1.5f * s;
	dl->AddLine(ImVec2(cx - out, cy), ImVec2(cx - in, cy), col, t);
	dl->AddLine(ImVec2(cx + in, cy), ImVec2(cx + out, cy), col, t);
	dl->AddLine(ImVec2(cx, cy - out), ImVec2(cx, cy - in), col, t);
	dl->AddLine(ImVec2(cx, cy + in), ImVec2(cx, cy + out), col, t);
	dl->AddCircleFilled(ImVec2(cx, cy), 1.5f * s, col, 8);
}

// [SECTION] normal state

static void s_botPanel(ImDrawList *dl, s32 w, f32 s)
{
	forge_bot_settings *bots = forgeBotSettings();
	if (!bots) {
		return;
	}
	// While an ImGui text field has the keyboard, Home, End and Del belong to the text. The keys
	// are read as part of drawing, so they do nothing on frames where the panel is not drawn.
	if (!ImGui::GetIO().WantTextInput) {
		if (actionPressed(0, ACTION_FORGE_BOT_ADD)) {
			forgeBotAddRequest(1);
		}
		if (actionPressed(0, ACTION_FORGE_BOT_REMOVE_ALL)) {
			forgeBotRemoveAll();
		}
		if (actionPressed(0, ACTION_FORGE_BOT_FREEZE_TOGGLE)) {
			forgeBotFreezeAll(!bots->all_frozen);
		}
		if (actionPressed(0, ACTION_FORGE_BOT_SPAWN_CYCLE)) {
			// Steps 0, 1, 2 and back to 0. The remainder also brings a stray byte into range: 200
			// becomes 201 % 3 = 0.
			bots->spawn_mode = (u8)((bots->spawn_mode + 1) % 3);
		}
	}
	static const char *const modes[3] = {"Any", "Near Me", "Smart"};
	char lines[4][96];
	// The lines are built after the keys are handled, so a mode changed in this frame already
	// shows.
	snprintf(lines[0], sizeof(lines[0]), "BOTS  active %d  frozen %d", bots->active_count, bots->frozen_count);
	// A mode byte beyond the three names shows "?" instead of reading past the table.
	snprintf(lines[1], sizeof(lines[1]), "Freeze  %s      Mode  %s", bots->all_frozen ? "ON" : "off",
		bots->spawn_mode < 3 ? modes[bots->spawn_mode] : "?");
	// These key names are fixed text, unlike the prompts of s_promptPanel, which look up their
	// labels. A change of the default keys has to be repeated here.
	snprintf(lines[2], sizeof(lines[2]), "[Ins] add bot   [Del] remove all");
	snprintf(lines[3], sizeof(lines[3]), "[End] freeze    [Home] cycle mode");
	f32 widest = 0.0f;
	for (const char *l : lines) {
		const f32 lw = ImGui::CalcTextSize(l).x;
		widest = lw > widest ? lw : widest;
	}
	const f32 lh = ImGui::GetTextLineHeight();
	// The panel is as wide as its longest line plus padding and grows leftward from the right
	// margin. At scale 1 with w = 1280 and a longest line of 200, it spans x = 1050 to 1266.
	const f32 pw = widest + 16.0f * s;
	const f32 ph = 4.0f * (lh + 3.0f * s) + 10.0f * s;
	const f32 x1 = (f32)w - 14.0f * s, x0 = x1 - pw, y0 = 14.0f * s;
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + ph), kPanelFill, 4.0f * s);
	dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y0 + ph), IM_COL32(120, 220, 255, 170), 4.0f * s, 0, s);
	const ImU32 cols[4] = {IM_COL32(220, 240, 255, 235), IM_COL32(180, 210, 240, 220), IM_COL32(150, 180, 210, 180),
		IM_COL32(150, 180, 210, 180)};
	for (s32 k = 0; k < 4; k++) {
		dl->AddText(ImVec2(x0 + 8.0f * s, 14.0f * s + 5.0f * s + (f32)k * (lh + 3.0f * s)), cols[k], lines[k]);
	}
}

// [SECTION] free-fly

static void s_ghost(ImDrawList *dl, f32 cx, f32 cy, f32 s)
{
	const forge_placement_state *pl = forgeGetPlacement();
	if (!pl->ghost_active) {
		return;
	}
	// The colour and the "[INVALID]" tag both follow ghost_valid, so the state can be read without
	// telling green from red.
	const ImU32 col = pl->ghost_valid ? IM_COL32(120, 240, 140, 180) : IM_COL32(240, 100, 100, 200);
	const f32 half = 32.0f * s;
	dl->AddRect(ImVec2(cx - half, cy - half), ImVec2(cx + half, cy + half), col, 6.0f * s, 0, 2.0f * s);
	dl->AddCircle(ImVec2(cx, cy), 36.0f * s, col, 24, s);
	char label[96];
	// Catalog ids are shown as they are, never as a format.
	snprintf(label, sizeof(label), "%s%s", pl->pending_catalog_id[0] ? pl->pending_catalog_id : "(ghost)",
		pl->ghost_valid ? "" : "  [INVALID]");
	const ImVec2 ts = ImGui::CalcTextSize(label);
	// Half the measured width to the left of cx centres the label under the square.
	const f32 tx = cx - ts.x / 2.0f, bottom = cy + half;
	dl->AddRectFilled(ImVec2(tx - 6.0f * s, bottom + 4.0f * s), ImVec2(tx + ts.x + 6.0f * s, bottom + 6.0f * s + ts.y),
		IM_COL32(8, 14, 24, 220), 3.0f * s);
	dl->AddText(ImVec2(tx, bottom + 5.0f * s), col, label);
}

static void s_gridSnap(ImDrawList *dl, s32 w, f32 cx, f32 cy, f32 s)
{
	const forge_editor_state *ed = forgeGetEditor();
	// Written as a negated "greater than" so that a NaN size is turned away too; a "less or equal"
	// test would let it through.
	if (!ed->snap_grid_enabled || !(ed->grid_size > 0.0f)) {
		return;
	}
	char text[48];
	// The size is rounded to whole units for display only.
	snprintf(text, sizeof(text), "GRID SNAP  %.0fu", ed->grid_size);
	const ImVec2 ts = ImGui::CalcTextSize(text);
	const f32 bw = ts.x + 18.0f * s, bh = ts.y + 10.0f * s;
	const f32 x0 = ((f32)w - bw) / 2.0f, y0 = 14.0f * s;
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + bw, y0 + bh), kPanelFill, 3.0f * s);
	dl->AddRect(ImVec2(x0, y0), ImVec2(x0 + bw, y0 + bh), IM_COL32(120, 220, 255, 200), 3.0f * s, 0, s);
	dl->AddText(ImVec2(x0 + 9.0f * s, y0 + 5.0f * s), IM_COL32(220, 240, 255, 230), text);
	const ImU32 lc = IM_COL32(100, 180, 220, 70);
	const f32 step = 48.0f * s, arm = 3.0f * s;
	// Draws a five by five lattice without its centre, 24 crosses, which leaves the middle to the
	// reticle. The spacing is 48 scaled pixels whatever grid_size is, so the crosses signal that
	// snapping is on and do not mark world positions.
	for (s32 i = -2; i <= 2; i++) {
		for (s32 j = -2; j <= 2; j++) {
			if (i == 0 && j == 0) {
				continue;
			}
			const f32 px = cx + (f32)i * step, py = cy + (f32)j * step;
			dl->AddLine(ImVec2(px - arm, py), ImVec2(px + arm, py), lc, 1.0f);
			dl->AddLine(ImVec2(px, py - arm), ImVec2(px, py + arm), lc, 1.0f);
		}
	}
}

static void s_cameraReadout(ImDrawList *dl, s32 h, f32 s)
{
	coord c;
	forgeGetCameraPos(&c);
	char l0[96], l1[96];
	snprintf(l0, sizeof(l0), "pos  %7.0f  %7.0f  %7.0f", c.x, c.y, c.z);
	snprintf(l1, sizeof(l1), "look yaw %6.1f  pitch %6.1f  spd %s", forgeGetCameraYawDeg(), forgeGetCameraPitchDeg(),
		forgehudSpeedTag(forgeGetCurrentSpeedScale()));
	const f32 lh = ImGui::GetTextLineHeight();
	// The width is fixed, not measured, so the box keeps its size while the numbers change in
	// flight.
	const f32 bw = 320.0f * s, bh = 2.0f * (lh + 4.0f * s) + 10.0f * s;
	const f32 x0 = 14.0f * s, y1 = (f32)h - 14.0f * s, y0 = y1 - bh;
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + bw, y1), kPanelFill, 4.0f * s);
	dl->AddRect(ImVec2(x0, y0), ImVec2(x0 + bw, y1), IM_COL32(60, 100, 150, 200), 4.0f * s, 0, s);
	dl->AddText(ImVec2(x0 + 8.0f * s, y0 + 5.0f * s), IM_COL32(220, 235, 250, 230), l0);
	dl->AddText(ImVec2(x0 + 8.0f * s, y0 + 5.0f * s + lh + 4.0f * s), IM_COL32(180, 210, 240, 220), l1);
}

namespace {

struct HudPrompt {
	s32 action;
	const char *text;
};

const HudPrompt kRow0[] = {
	{ACTION_FORGE_TOGGLE, "toggle mode"}, {ACTION_FORGE_ASCEND, "ascend"}, {ACTION_FORGE_DESCEND, "descend"}};
const HudPrompt kRow1[] = {{ACTION_FORGE_BOOST, "boost"}, {ACTION_FORGE_PRECISION, "precision"}};
const HudPrompt kRow2[] = {{ACTION_MENU_TAB_PREV, "prev tab"}, {ACTION_MENU_TAB_NEXT, "next tab"}};
const HudPrompt kRow3[] = {{ACTION_USE, "select / place"}, {ACTION_CANCEL_USE, "cancel"}};

struct HudRow {
	const HudPrompt *p;
	s32 n;
};

// The counts are written by hand and must match the arrays: a fourth prompt in kRow0 needs its 3
// raised to 4 to be drawn. The number of rows, 4, is repeated in the panel's height and in its
// drawing loop.
const HudRow kRows[4] = {{kRow0, 3}, {kRow1, 2}, {kRow2, 2}, {kRow3, 2}};

} // namespace

static void s_promptPanel(ImDrawList *dl, s32 w, s32 h, f32 s)
{
	f32 widest = 0.0f;
	// The first pass measures the rows, because the panel grows leftward from the right margin and
	// its left edge depends on the widest one. At scale 1 a key label of 30 and a text of 70 count
	// as 30 + 16 + 70 + 6 + 12 = 134.
	for (const HudRow &r : kRows) {
		f32 rw = 0.0f;
		for (s32 i = 0; i < r.n; i++) {
			char key[24];
			qvguiGlyphGetActionLabel(r.p[i].action, key, sizeof(key));
			rw += ImGui::CalcTextSize(key).x + 16.0f * s;
			if (r.p[i].text && r.p[i].text[0]) {
				rw += ImGui::CalcTextSize(r.p[i].text).x + 6.0f * s;
			}
			rw += 12.0f * s;
		}
		widest = rw > widest ? rw : widest;
	}
	const f32 lh = ImGui::GetTextLineHeight();
	// Each row takes a text line plus 12 scaled pixels. At scale 1 with a line height of 14, the
	// panel is 8 + 4 * 26 = 112 high.
	const f32 pw = widest + 16.0f * s, ph = 8.0f * s + 4.0f * (lh + 12.0f * s);
	const f32 x1 = (f32)w - 14.0f * s, y1 = (f32)h - 14.0f * s, x0 = x1 - pw, y0 = y1 - ph;
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), kPanelFill, 4.0f * s);
	dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), qvguiGetTitleGlow(), 4.0f * s, 0, s);
	for (s32 k = 0; k < 4; k++) {
		f32 x = x0 + 8.0f * s;
		const f32 y = y0 + 4.0f * s + (f32)k * (lh + 12.0f * s);
		for (s32 i = 0; i < kRows[k].n; i++) {
			// The returned width moves x to the next prompt. The measuring pass above sums its own
			// paddings, so a change in how prompts are drawn must be matched there, or a row may
			// run past the panel.
			x += qvguiDrawActionPrompt(kRows[k].p[i].action, x, y, kRows[k].p[i].text) + 12.0f * s;
		}
	}
}

// [SECTION] overlay

void qvguiForgeHudRender(s32 w, s32 h)
{
	if (!forgeSessionIsActive()) {
		return;
	}
	// Only the top context is compared, so another one pushed over the editor's hides the HUD as
	// well. Leaving here also skips s_botPanel, and its keys with it.
	if (qvguiIsActive() && inputCtxGetTop() != &g_CtxForgeEditor) {
		return;
	}
	// The foreground list is drawn over every ImGui window, the editor's included.
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	const f32 s = qvguiScaleFactor();
	const s32 state = forgeGetSessionState();

	const f32 bx = 14.0f * s, by = 14.0f * s, bw = 220.0f * s, bh = 28.0f * s;
	dl->AddRectFilled(ImVec2(bx, by), ImVec2(bx + bw, by + bh), IM_COL32(8, 14, 24, 200), 4.0f * s);
	dl->AddRect(ImVec2(bx, by), ImVec2(bx + bw, by + bh), forgehudModeColor(state), 4.0f * s, 0, 1.5f * s);
	char badge[48];
	snprintf(badge, sizeof(badge), "THE GRID  --  %s", forgehudModeLabel(state));
	const ImVec2 ts = ImGui::CalcTextSize(badge);
	dl->AddText(ImVec2(bx + (bw - ts.x) / 2.0f, by + (bh - ts.y) / 2.0f), IM_COL32(240, 248, 255, 240), badge);

	// The bot panel and the flight displays exclude each other, which lets the bot keys be read in
	// the walking state without acting during flight.
	if (!forgeIsFreefly()) {
		s_botPanel(dl, w, s);
		return;
	}
	const f32 cx = (f32)w / 2.0f, cy = (f32)h / 2.0f;
	// Later calls draw over earlier ones, so the ghost's frame and label lie on top of the
	// reticle.
	forgehudDrawReticle(dl, cx, cy, s);
	s_ghost(dl, cx, cy, s);
	s_gridSnap(dl, w, cx, cy, s);
	s_cameraReadout(dl, h, s);
	s_promptPanel(dl, w, h, s);
}
