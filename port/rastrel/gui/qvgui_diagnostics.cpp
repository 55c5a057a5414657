/*
 * Read-only developer overlays: the menu and input diagnostics window (F9),
 * a snapshot of who owns input, the input-context stack, the live menu-pool
 * slots, the console menu stacks and the recent context pushes and pops;
 * and the interaction-cast readout while its debug setting is on. Neither
 * changes anything it shows: the window pushes no input context and takes
 * no focus or mouse input.
 */
#include <stdarg.h>
#include <stdio.h>

#include <vector>

#include "gamesettings.h"
#include "inputctx.h"
#include "menupool.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "system.h"

/* The prop layer's cone is not in every program that carries the GUI (weak). */
extern "C" f32 propGetInteractCastHalfAngleRad(void) __attribute__((weak));

namespace {

// Capacities of the snapshot arrays below. The loops that print them stop at the returned count or
// at the array size, whichever is smaller, so a count above the capacity cannot read past the
// array.
#define DIAG_MAX_CTX 16
#define DIAG_MAX_POOL 64
#define DIAG_MAX_HISTORY 8
#define DIAG_MENU_DUMP 4096
#define DIAG_CAST_TEXT 96
#define DIAG_LINE_MAX 512

// Flipped by the toggle and written back by the render function after the window is drawn, so both
// have to agree on this one flag.
bool s_MenuStackOverlayOpen = false;

const char *s_yesNo(s32 v)
{
	return v ? "yes" : "no";
}

// Formats one line and appends it to out; text beyond 511 characters is cut. The attribute makes
// the compiler check the arguments against fmt, the third parameter, so fmt should stay a literal
// and shown data should go in as an argument.
void s_add(std::vector<QvguiDiagLine> &out, s32 kind, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void s_add(std::vector<QvguiDiagLine> &out, s32 kind, const char *fmt, ...)
{
	char text[DIAG_LINE_MAX];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	out.push_back({kind, text});
}

void s_authority(std::vector<QvguiDiagLine> &out)
{
	// Zeroed first, so a field the snapshot call leaves alone prints as 0, "no" or "?" and not as
	// stack contents.
	InputCtxDebugAuthority a = {};
	inputCtxDebugSnapshotAuthority(&a);
	s_add(out, QVGUI_DIAG_HEADING, "Input authority");
	s_add(out, QVGUI_DIAG_BULLET, "Physical stack depth: %d", a.stack_depth);
	s_add(out, QVGUI_DIAG_BULLET, "Effective top: \"%s\"%s", a.effective_top_name ? a.effective_top_name : "?",
		a.effective_top_is_gameplay ? " (gameplay)" : "");
	s_add(out, QVGUI_DIAG_BULLET, "Gameplay would suppress: %s", s_yesNo(a.gameplay_would_suppress));
	s_add(out, QVGUI_DIAG_BULLET, "Window focus lost: %s", s_yesNo(a.window_focus_lost));
	s_add(out, QVGUI_DIAG_BULLET, "Focus settle remaining: %u ms", a.focus_settle_remaining_ms);
}

void s_contexts(std::vector<QvguiDiagLine> &out)
{
	InputCtxDebugEntry ctx[DIAG_MAX_CTX] = {};
	const s32 n = inputCtxDebugCopyStack(ctx, DIAG_MAX_CTX);
	s_add(out, QVGUI_DIAG_HEADING, "Input context stack (bottom -> top)");
	// A count of zero or less gives a placeholder line, and the loop below then adds nothing. The
	// pool and history groups follow the same pattern.
	if (n <= 0) {
		s_add(out, QVGUI_DIAG_DISABLED, "(empty)");
	}
	for (s32 i = 0; i < n && i < DIAG_MAX_CTX; i++) {
		s_add(out, QVGUI_DIAG_BULLET, "[%d] %s%s", i, ctx[i].name ? ctx[i].name : "?",
			ctx[i].marked_for_removal ? " [marked defer-pop]" : "");
	}
}

void s_pool(std::vector<QvguiDiagLine> &out)
{
	MenupoolDebugEntry pool[DIAG_MAX_POOL] = {};
	const s32 n = menupoolDebugCopyActive(pool, DIAG_MAX_POOL);
	s_add(out, QVGUI_DIAG_HEADING, "Menu pool (active types)");
	if (n <= 0) {
		s_add(out, QVGUI_DIAG_DISABLED, "(no active pool slots)");
	}
	for (s32 i = 0; i < n && i < DIAG_MAX_POOL; i++) {
		s_add(out, QVGUI_DIAG_BULLET, "%s gen=%u ctx=%s def=%p", pool[i].type_name ? pool[i].type_name : "?",
			pool[i].generation, pool[i].owned_ctx_name ? pool[i].owned_ctx_name : "shared/none",
			(const void *)pool[i].def_ptr);
	}
}

// Adds the whole menu dump as one entry, past s_add and its 511-character limit. The static buffer
// keeps 4 KB off the stack, which also means two calls must not overlap.
void s_menus(std::vector<QvguiDiagLine> &out)
{
	static char dump[DIAG_MENU_DUMP];
	// The buffer still holds the previous call's text. Clearing it makes a formatter that writes
	// nothing end in "(no data)" and not in an old dump.
	dump[0] = '\0';
	qvguiDebugFormatLegacyMenuInfo(dump, sizeof(dump));
	s_add(out, QVGUI_DIAG_HEADING, "Legacy menu stack (g_Menus)");
	/* The dump holds dialog titles: a text, never a format. */
	out.push_back({dump[0] ? QVGUI_DIAG_WRAPPED : QVGUI_DIAG_TEXT, dump[0] ? dump : "(no data)"});
}

void s_history(std::vector<QvguiDiagLine> &out)
{
	InputCtxDebugHistoryEntry h[DIAG_MAX_HISTORY] = {};
	const s32 n = inputCtxDebugCopyHistory(h, DIAG_MAX_HISTORY);
	s_add(out, QVGUI_DIAG_HEADING, "Ctx push/pop history (last 8, oldest first)");
	if (n <= 0) {
		s_add(out, QVGUI_DIAG_DISABLED, "(no transitions recorded yet)");
	}
	for (s32 i = 0; i < n && i < DIAG_MAX_HISTORY; i++) {
		s_add(out, QVGUI_DIAG_BULLET, "t=%u  %c  %s  depth=%d", h[i].timestamp_ms, h[i].event,
			h[i].name ? h[i].name : "?", h[i].depth_after);
	}
}

} // namespace

// Rebuilds out from nothing: the intro, five groups with a separator before each, then a separator
// and the key hints. With nothing active that is 1 + 5 + 14 + 2 = 22 lines, as the authority group
// gives six and the other four give two each. A new group only needs an entry in the array.
void qvguiDiagnosticsCompose(std::vector<QvguiDiagLine> &out)
{
	out.clear();
	s_add(out, QVGUI_DIAG_DISABLED, "Read-only snapshot. Does not push input contexts.");
	void (*const groups[])(std::vector<QvguiDiagLine> &) = {s_authority, s_contexts, s_pool, s_menus, s_history};
	for (auto group : groups) {
		out.push_back({QVGUI_DIAG_SEPARATOR, ""});
		group(out);
	}
	out.push_back({QVGUI_DIAG_SEPARATOR, ""});
	s_add(out, QVGUI_DIAG_DISABLED, "F9 close  |  F10 mesh debug  |  See input-authority ADR in context/designs/");
}

extern "C" {

void qvguiMenuStackOverlayToggle(void)
{
	s_MenuStackOverlayOpen = !s_MenuStackOverlayOpen;
	// Scripted runs see the key take effect here: the window itself writes nothing.
	sysLogPrintf(LOG_VERBOSE, "GUI: diagnostics window %s", s_MenuStackOverlayOpen ? "shown" : "hidden");
}

s32 qvguiMenuStackOverlayGetOpen(void)
{
	return s_MenuStackOverlayOpen;
}

void qvguiMenuStackOverlayRender(void)
{
	if (!s_MenuStackOverlayOpen) {
		return;
	}
	const f32 scale = qvguiGetScale();
	ImGui::SetNextWindowPos(ImVec2(12.0f * scale, 48.0f * scale), ImGuiCond_FirstUseEver);
	const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
		ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;
	bool open = true;
	if (ImGui::Begin("Menu / input diagnostics (F9)##qvgui_menu_stack_ov", &open, flags)) {
		// Static so that its storage is reused from frame to frame; composing clears the lines but
		// keeps the capacity.
		static std::vector<QvguiDiagLine> lines;
		qvguiDiagnosticsCompose(lines);
		for (const QvguiDiagLine &l : lines) {
			switch (l.kind) {
			case QVGUI_DIAG_SEPARATOR: ImGui::Separator(); break;
			// Names inside the text may hold percent signs, so widgets that take a format get it
			// through "%s" and the others take it unformatted.
			case QVGUI_DIAG_DISABLED: ImGui::TextDisabled("%s", l.text.c_str()); break;
			case QVGUI_DIAG_BULLET: ImGui::BulletText("%s", l.text.c_str()); break;
			case QVGUI_DIAG_WRAPPED:
				ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 720.0f * scale);
				ImGui::TextUnformatted(l.text.c_str());
				ImGui::PopTextWrapPos();
				break;
			default: ImGui::TextUnformatted(l.text.c_str()); break;
			}
		}
	}
	ImGui::End();
	s_MenuStackOverlayOpen = open;
}

void qvguiInteractCastDebugRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
	if (!g_InteractCastDebugDraw) {
		return;
	}
	// The function's address is null in a program linked without it; the readout then shows a zero
	// cone.
	const f32 half = propGetInteractCastHalfAngleRad ? propGetInteractCastHalfAngleRad() : 0.0f;
	char text[DIAG_CAST_TEXT];
	// The half angle is doubled and turned into degrees: 0.5 rad half gives "57.3 deg full / 0.50
	// rad half".
	snprintf(text, sizeof(text), "Interact cast: %.1f deg full / %.2f rad half / range 200u",
		(double)(half * 57.295776f * 2.0f), (double)half);
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	const ImVec2 size = ImGui::CalcTextSize(text);
	// The box leaves 6 pixels beside the text and 4 above and below it: it starts at 12,12, the
	// text at 18,16, and the box ends at the text size plus 24 and 20.
	dl->AddRectFilled(ImVec2(12.0f, 12.0f), ImVec2(12.0f + size.x + 12.0f, 12.0f + size.y + 8.0f), 0xB4000000u);
	dl->AddText(ImVec2(18.0f, 16.0f), 0xFF60F0FFu, text);
}

} // extern "C"
