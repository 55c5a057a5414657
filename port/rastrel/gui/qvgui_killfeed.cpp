/*
 * The multiplayer kill feed: a ring of the last 12 kills and suicides drawn
 * newest first in the lower-left corner, each line fading in and out over
 * its five seconds, coloured by team when teams are on. Also binds the
 * console's end-of-match save-player dialog to a render that draws nothing,
 * so that dialog never shows.
 */
#include <float.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "qvgui_hotswap.h"
#include "qvgui_hud_internal.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_style.h"

// Age in seconds at which qvguiKillfeedCollect retires a line. The 4.4 and 0.6 in
// qvguiKillfeedAlpha add up to this value, so all three have to change together or a line vanishes
// before its fade is done.
#define KF_LIFETIME 5.0f

namespace {

// Holds copies of the names, so the strings handed to qvguiKillfeedPush need not outlive the call.
struct KillfeedEntry {
	char attackerName[16];
	char victimName[16];
	u8 attackerTeam;
	u8 victimTeam;
	u8 isSuicide;
	f32 birthTime;
	bool active;
};

KillfeedEntry s_Killfeed[QVGUI_KILLFEED_MAX];
// The slot the next push writes. Once the ring is full it is also the oldest entry.
s32 s_KillfeedHead;

const f32 s_KfTeamColors[8][4] = {
	{ 1.0f, 0.35f, 0.35f, 1.0f },
	{ 0.35f, 0.55f, 1.0f, 1.0f },
	{ 0.35f, 1.0f, 0.35f, 1.0f },
	{ 1.0f, 1.0f, 0.35f, 1.0f },
	{ 1.0f, 0.55f, 0.05f, 1.0f },
	{ 0.85f, 0.35f, 1.0f, 1.0f },
	{ 0.6f, 0.6f, 0.6f, 1.0f },
	{ 1.0f, 1.0f, 1.0f, 1.0f },
};

f32 s_nowSeconds(void)
{
	return (f32)qvguiNowMs() / 1000.0f;
}

/* Up to the first line feed or end, at most 15 characters; a null name is "?". */
void s_copyName(char *dst, const char *src)
{
	if (!src) {
		snprintf(dst, 16, "?");
		return;
	}
	s32 n = 0;
	while (n < 15 && src[n] && src[n] != '\n') {
		dst[n] = src[n];
		n++;
	}
	dst[n] = '\0';
}

u32 s_rgba(f32 r, f32 g, f32 b, f32 a)
{
	// Clamping first keeps each channel within its own byte of the packed value, red highest;
	// adding 0.5 rounds to nearest, so 0.6 gives 153.
	auto c = [](f32 v) { return (u32)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
	return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

u32 s_teamColour(u8 team, f32 alpha)
{
	// Teams above 7 share the last row. A team of -1 was stored as 255 by the cast in
	// qvguiKillfeedPush, so it also ends up white.
	const f32 *c = s_KfTeamColors[team > 7 ? 7 : team];
	return s_rgba(c[0], c[1], c[2], c[3] * alpha);
}

f32 s_textWidth(const char *text, f32 size)
{
	ImFont *font = ImGui::GetFont();
	return font ? font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x : 0.0f;
}

ImU32 s_imColour(u32 rgba)
{
	return qvguiRgbaToImU32(rgba, -1);
}

} // namespace

extern "C" void qvguiKillfeedPush(const char *attacker, s32 attackerteam, const char *victim, s32 victimteam, s32 suicide)
{
	// The slot is taken whether or not its line is still live: with the ring full, a new kill
	// replaces the oldest one.
	KillfeedEntry &e = s_Killfeed[s_KillfeedHead];
	s_copyName(e.attackerName, attacker);
	s_copyName(e.victimName, victim);
	e.attackerTeam = (u8)attackerteam;
	e.victimTeam = (u8)victimteam;
	e.isSuicide = suicide ? 1 : 0;
	e.birthTime = s_nowSeconds();
	e.active = true;
	s_KillfeedHead = (s_KillfeedHead + 1) % QVGUI_KILLFEED_MAX;
}

void qvguiKillfeedClear(void)
{
	// Only the flags are dropped; the old names stay in the slots unread until a push overwrites
	// them.
	for (KillfeedEntry &e : s_Killfeed) {
		e.active = false;
	}
	s_KillfeedHead = 0;
}

f32 qvguiKillfeedAlpha(f32 age)
{
	f32 a = 1.0f;
	if (age < 0.12f) {
		a = age / 0.12f;
	} else if (age > 4.4f) {
		a = (KF_LIFETIME - age) / 0.6f;
	}
	return a < 0.0f ? 0.0f : a;
}

// The caller's array must have room for QVGUI_KILLFEED_MAX lines. It needs a current GUI font to
// measure with, and fills out[0] with the newest line.
s32 qvguiKillfeedCollect(QvguiKillfeedLine *out, f32 fontSize, f32 gap)
{
	const f32 now = s_nowSeconds();
	const KillfeedEntry *live[QVGUI_KILLFEED_MAX];
	s32 n = 0;
	for (KillfeedEntry &e : s_Killfeed) {
		// Age comes from the clock, not from frames drawn, so lines hidden behind a menu for five
		// seconds are retired at the next collect.
		if (e.active && now - e.birthTime >= KF_LIFETIME) {
			e.active = false;
		}
		if (e.active) {
			live[n++] = &e;
		}
	}
	// Slot order stops matching age once the ring has wrapped, hence the sort. Entries with the
	// same birth time keep their slot order.
	std::stable_sort(live, live + n, [](const KillfeedEntry *a, const KillfeedEntry *b) { return a->birthTime > b->birthTime; });
	const bool teams = qvguiHudIsTeamsEnabled() != 0;
	for (s32 i = 0; i < n; i++) {
		const KillfeedEntry &e = *live[i];
		QvguiKillfeedLine &l = out[i];
		l.alpha = qvguiKillfeedAlpha(now - e.birthTime);
		l.verbColour = e.isSuicide ? s_rgba(0.6f, 0.6f, 0.6f, l.alpha) : s_rgba(0.5f, 0.5f, 0.5f, l.alpha);
		if (e.isSuicide) {
			snprintf(l.first, sizeof(l.first), "%s", e.victimName);
			// The empty second name is what tells the drawing loop to stop after the verb.
			l.second[0] = '\0';
			l.verb = "suicided";
			l.firstColour = teams ? s_teamColour(e.victimTeam, l.alpha) : s_rgba(0.9f, 0.9f, 0.9f, l.alpha);
			l.secondColour = 0;
			l.width = s_textWidth(l.first, fontSize) + gap + s_textWidth(l.verb, fontSize);
		} else {
			snprintf(l.first, sizeof(l.first), "%s", e.attackerName);
			snprintf(l.second, sizeof(l.second), "%s", e.victimName);
			l.verb = "killed";
			l.firstColour = teams ? s_teamColour(e.attackerTeam, l.alpha) : s_rgba(1.0f, 1.0f, 1.0f, l.alpha);
			l.secondColour = teams ? s_teamColour(e.victimTeam, l.alpha) : s_rgba(0.7f, 0.7f, 0.7f, l.alpha);
			// Must add up the same texts and gaps as the drawing loop steps over, or the box no
			// longer fits its lines.
			l.width = s_textWidth(l.first, fontSize) + gap + s_textWidth(l.verb, fontSize) + gap +
				s_textWidth(l.second, fontSize);
		}
	}
	return n;
}

extern "C" void qvguiMpIngameRender(s32 winW, s32 winH)
{
	// Outside a running match the feed is emptied, so lines of one match do not show up in the
	// next.
	if (!qvguiPauseGetNormMplayerIsRunning()) {
		qvguiKillfeedClear();
		return;
	}
	// Here the feed is only hidden: the entries stay and go on ageing.
	if (qvguiPauseGetPaused() > 1 || qvguiActiveMenuIsOpen()) {
		return;
	}
	const f32 s = qvguiGetScale();
	const f32 fontSize = 13.0f * s;
	const f32 gap = 4.0f * s;
	QvguiKillfeedLine lines[QVGUI_KILLFEED_MAX];
	const s32 n = qvguiKillfeedCollect(lines, fontSize, gap);
	if (n == 0) {
		return;
	}
	f32 widest = 0.0f;
	for (s32 i = 0; i < n; i++) {
		widest = std::max(widest, lines[i].width);
	}
	// At scale 1 a widest line of 200 gives 220 (10 of padding each side), 50 gives the minimum
	// 120, and 500 is held at 420, where the window clips the rest.
	const f32 boxW = std::min(std::max(120.0f * s, widest + 20.0f * s), 420.0f * s);
	const f32 boxH = 12.0f * s + 18.0f * s * (f32)n;
	(void)winW;
	// Placed from its bottom edge, so the box grows upwards: at scale 1, three lines are 66 high
	// and start at 626 in a 720 high window.
	ImGui::SetNextWindowPos(ImVec2(10.0f * s, (f32)winH - 28.0f * s - boxH));
	ImGui::SetNextWindowSize(ImVec2(boxW, boxH));
	// This replaces the alpha of the WindowBg colour pushed below, so the background is drawn at
	// 0.55, not 0.85.
	ImGui::SetNextWindowBgAlpha(0.55f);
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.05f, 0.05f, 0.08f, 0.85f));
	ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.3f, 0.3f, 0.4f, 0.35f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f * s, 6.0f * s));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 4.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.5f);
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
		ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing |
		ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
		ImGuiWindowFlags_NoSavedSettings;
	if (ImGui::Begin("##killfeed_textbox", nullptr, flags)) {
		ImDrawList *dl = ImGui::GetWindowDrawList();
		ImFont *font = ImGui::GetFont();
		const ImVec2 origin = ImGui::GetCursorScreenPos();
		for (s32 i = 0; i < n; i++) {
			const QvguiKillfeedLine &l = lines[i];
			f32 x = origin.x;
			const f32 y = origin.y + 18.0f * s * (f32)i;
			dl->AddText(font, fontSize, ImVec2(x, y), s_imColour(l.firstColour), l.first);
			x += s_textWidth(l.first, fontSize) + gap;
			dl->AddText(font, fontSize, ImVec2(x, y), s_imColour(l.verbColour), l.verb);
			if (l.second[0]) {
				x += s_textWidth(l.verb, fontSize) + gap;
				dl->AddText(font, fontSize, ImVec2(x, y), s_imColour(l.secondColour), l.second);
			}
		}
	}
	// End is due whatever Begin returned, and the pop counts below must match the five style
	// variables and two colours pushed above.
	ImGui::End();
	ImGui::PopStyleVar(5);
	ImGui::PopStyleColor(2);
}

// [SECTION] the suppressed console dialog

extern struct menudialogdef g_MpEndscreenSavePlayerMenuDialog;

static s32 s_renderNothing(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)dialog;
	(void)menu;
	(void)winW;
	(void)winH;
	return 1;
}

extern "C" void qvguiMenuMpIngameRegister(void)
{
	qvguiHotswapRegister(&g_MpEndscreenSavePlayerMenuDialog, s_renderNothing, "MP Endscreen Save Player (suppressed)");
}
