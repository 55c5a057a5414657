/*
 * Input glyph prompts.
 *
 * The binding shown for an action is searched over eight mapping contexts
 * of the action map in a fixed order (text input first, gameplay last) in
 * two passes: first a key of the device class the player used last (the
 * action map switches that only after 500 ms of use), then any key of the
 * other class, so a pad-only action still shows its button on keyboard.
 * Key labels are short fixed texts; pad labels depend on whether the pad
 * is a standard game controller or another joystick.
 */
#include "qvgui_prompts.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "input.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"

// Pad codes run from 519 to 646, which is 128 values. s_padLabel splits them into four blocks of
// 32. Keyboard and mouse codes end at 518, so the two ranges touch but never overlap.
#define QVGUI_VK_PAD_FIRST 519u
#define QVGUI_VK_PAD_LAST 646u
#define QVGUI_VK_KBM_LAST 518u
#define QVGUI_GLYPH_LAST_ACTION 120

// [SECTION] binding

qvgui_glyph_device_e qvguiGlyphGetDevice(void)
{
	// Only the device value 1 counts as a gamepad; every other value is treated as keyboard and
	// mouse.
	return actionmapGetLastDevice() == 1 ? QVGUI_GLYPH_DEVICE_GAMEPAD : QVGUI_GLYPH_DEVICE_KBM;
}

static InputMappingContext *const *s_searchOrder(void)
{
	// Position in this array is priority. The loop in s_findInPass counts to a literal 8, so
	// adding or removing a context means changing both places.
	static InputMappingContext *const kAllImcs[] = { &g_ImcTextInput, &g_ImcDebugOverlay, &g_ImcPauseMenu, &g_ImcMenu,
		&g_ImcObserver, &g_ImcVehicle, &g_ImcCutscene, &g_ImcGameplay };
	return kAllImcs;
}

static bool s_isPad(u32 vk)
{
	return vk >= QVGUI_VK_PAD_FIRST && vk <= QVGUI_VK_PAD_LAST;
}

// Returns the first fitting trigger, or 0 when there is none. A context that maps the action only
// to the other device class does not end the search; the next context is tried.
static u32 s_findInPass(s32 action, bool wantPad)
{
	InputMappingContext *const *order = s_searchOrder();
	for (s32 i = 0; i < 8; i++) {
		const InputMappingContext *imc = order[i];
		if (!imc->active || !imc->has_mapping[action]) {
			continue;
		}
		const InputMapping &m = imc->mappings[action];
		// The stored count is capped at the array size, so an oversized count cannot read past the
		// triggers.
		const s32 n = m.num_triggers < ACTIONMAP_MAX_TRIGGERS ? m.num_triggers : ACTIONMAP_MAX_TRIGGERS;
		for (s32 t = 0; t < n; t++) {
			const u32 vk = m.triggers[t].vk;
			// Zero marks an empty trigger and has to be ruled out first, because it would pass the
			// keyboard test of 518 or less. Codes above 646 match neither pass.
			if (vk != 0 && (wantPad ? s_isPad(vk) : vk <= QVGUI_VK_KBM_LAST)) {
				return vk;
			}
		}
	}
	return 0;
}

u32 qvguiGlyphGetPrimaryVk(s32 action)
{
	// The action is used as an array index later, so it must pass both upper bounds, whichever is
	// lower. A rejected action gives 0, the same answer as an unbound one.
	if (action < 0 || action > QVGUI_GLYPH_LAST_ACTION || action >= ACTION_COUNT) {
		return 0;
	}
	const bool pad = qvguiGlyphGetDevice() == QVGUI_GLYPH_DEVICE_GAMEPAD;
	const u32 vk = s_findInPass(action, pad);
	return vk ? vk : s_findInPass(action, !pad);
}

// [SECTION] labels

static void s_put(char *out, s32 outlen, const char *text)
{
	snprintf(out, (size_t)outlen, "%s", text);
}

static void s_keyName(u32 vk, char *out, s32 outlen)
{
	const char *name = inputGetKeyName(vk);
	// A null or empty name, or one that starts with UNKNOWN, is shown as a question mark.
	s_put(out, outlen, name && name[0] && strncmp(name, "UNKNOWN", 7) != 0 ? name : "?");
}

static void s_padLabel(u32 vk, char *out, s32 outlen)
{
	// The caller has already checked the pad range, so the unsigned subtraction cannot wrap. Code
	// 519 gives key 0 in the first block; code 551 gives key 0 again, but with firstPad false.
	const u32 key = (vk - QVGUI_VK_PAD_FIRST) % 32u;
	const bool firstPad = vk - QVGUI_VK_PAD_FIRST < 32u;
	if (actionmapGetLastInputClass() >= 2) {
		static const char *const axes[] = { "Axis1-", "Axis1+", "Axis2-", "Axis2+", "Axis3-", "Axis3+", "Axis4-",
			"Axis4+", "Axis5+", "Axis6+" };
		// Keys 22 to 31 index the ten axis texts exactly: 22 is "Axis1-" and 31 is "Axis6+". Lower
		// keys are numbered from one, so key 0 reads "Btn1". The block is ignored here.
		if (key >= 22) {
			s_put(out, outlen, axes[key - 22]);
		} else {
			snprintf(out, (size_t)outlen, "Btn%u", key + 1);
		}
		return;
	}
	static const char *const names[32] = { "A", "B", "X", "Y", "Back", "Guide", "Start", "LS", "RS", "LB", "RB", "D-Up",
		"D-Down", "D-Left", "D-Right", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "LS-L", "LS-R",
		"LS-U", "LS-D", "RS-L", "RS-R", "RS-U", "RS-D", "LT", "RT" };
	// Keys 15 to 21 have no short text, and later blocks do not use this table; both take the
	// input layer's name instead.
	if (firstPad && names[key]) {
		s_put(out, outlen, names[key]);
	} else {
		const char *name = inputGetKeyName(vk);
		s_put(out, outlen, name && name[0] ? name : "?");
	}
}

void qvguiGlyphVkShortLabel(u32 vk, char *out, s32 outlen)
{
	if (!out || outlen <= 0) {
		return;
	}
	// Each table's length must equal the range tested for it below, since the offset into the
	// range is the index. Ten navigation keys cover 73 to 82, for example, and seven mouse entries
	// cover 512 to 518.
	static const char *const nav[] = { "Ins", "Home", "PgUp", "Del", "End", "PgDn", "Right", "Left", "Down", "Up" };
	static const char *const punct[] = { "-", "=", "[", "]", "\\" };
	static const char *const punct2[] = { ";", "'", "`", ",", ".", "/" };
	static const char *const mouse[] = { "LMB", "MMB", "RMB", "M4", "M5", "WhUp", "WhDn" };
	char small[8];
	if (vk == 0) {
		s_put(out, outlen, "?");
	} else if (vk >= 4 && vk <= 29) {
		// Letters are computed from the offset: 4 gives A and 29 gives Z. Digits work the same way
		// from 1 to 9, but 0 comes after 9 in the codes and needs its own case.
		snprintf(small, sizeof(small), "%c", (char)('A' + (vk - 4)));
		s_put(out, outlen, small);
	} else if (vk >= 30 && vk <= 38) {
		snprintf(small, sizeof(small), "%c", (char)('1' + (vk - 30)));
		s_put(out, outlen, small);
	} else if (vk == 39) {
		s_put(out, outlen, "0");
	} else if (vk == 40) {
		s_put(out, outlen, "Enter");
	} else if (vk == 41) {
		s_put(out, outlen, "Esc");
	} else if (vk == 42) {
		s_put(out, outlen, "BkSp");
	} else if (vk == 44) {
		s_put(out, outlen, "Space");
	} else if (vk >= 45 && vk <= 49) {
		s_put(out, outlen, punct[vk - 45]);
	} else if (vk >= 51 && vk <= 56) {
		s_put(out, outlen, punct2[vk - 51]);
	} else if (vk >= 58 && vk <= 69) {
		snprintf(out, (size_t)outlen, "F%u", vk - 57);
	} else if (vk >= 73 && vk <= 82) {
		s_put(out, outlen, nav[vk - 73]);
	} else if (vk == 224) {
		s_put(out, outlen, "LCtrl");
	} else if (vk == 225) {
		s_put(out, outlen, "LShft");
	} else if (vk == 226) {
		s_put(out, outlen, "LAlt");
	} else if (vk == 228) {
		s_put(out, outlen, "RCtrl");
	} else if (vk == 229) {
		s_put(out, outlen, "RShft");
	} else if (vk >= 512 && vk <= 518) {
		s_put(out, outlen, mouse[vk - 512]);
	} else if (s_isPad(vk)) {
		s_padLabel(vk, out, outlen);
	} else {
		s_keyName(vk, out, outlen);
	}
}

// Returns 1 only when a binding was found. Without one the buffer still holds "?", so the drawing
// functions can ignore the result and draw a cap anyway.
int qvguiGlyphGetActionLabel(s32 action, char *out, s32 outlen)
{
	if (!out || outlen <= 0) {
		return 0;
	}
	const u32 vk = qvguiGlyphGetPrimaryVk(action);
	if (!vk) {
		s_put(out, outlen, "?");
		return 0;
	}
	qvguiGlyphVkShortLabel(vk, out, outlen);
	return 1;
}

// [SECTION] drawing

#define QVGUI_PROMPT_TEXT IM_COL32(210, 225, 240, 230)

static ImDrawList *s_fg(void)
{
	// The context is tested first because GImGui is null without one. Outside a frame this gives
	// null, and the prompt functions then draw nothing and return a width of 0.
	return ImGui::GetCurrentContext() && GImGui->WithinFrameScope ? ImGui::GetForegroundDrawList() : nullptr;
}

// The key cap's size for an action (label measured once).
static ImVec2 s_capSize(const char *key)
{
	const f32 s = qvguiScaleFactor();
	const ImVec2 k = ImGui::CalcTextSize(key);
	// The padding is 8 on each side and 4 above and below, and s_drawCap offsets its text by the
	// same amounts. At scale 1 a 20 by 14 label gives a 36 by 22 cap.
	return ImVec2(k.x + 16.0f * s, k.y + 8.0f * s);
}

static void s_drawCap(ImDrawList *dl, const char *key, f32 x, f32 y)
{
	const f32 s = qvguiScaleFactor();
	const ImVec2 cap = s_capSize(key);
	dl->AddRectFilled(ImVec2(x, y), ImVec2(x + cap.x, y + cap.y), IM_COL32(8, 14, 24, 230), 3.0f * s);
	dl->AddRect(ImVec2(x, y), ImVec2(x + cap.x, y + cap.y), qvguiImU32TitleGlow(-1), 3.0f * s, 0, 1.2f * s);
	dl->AddText(ImVec2(x + 8.0f * s, y + 4.0f * s), IM_COL32(235, 245, 255, 240), key);
}

// Must add up the same cap, gap and label that s_drawPrompt lays out, because the centred variant
// needs the width before anything is drawn.
static f32 s_promptWidth(const char *key, const char *label)
{
	const f32 cap = s_capSize(key).x;
	return label && label[0] ? cap + 6.0f * qvguiScaleFactor() + ImGui::CalcTextSize(label).x : cap;
}

static f32 s_drawPrompt(ImDrawList *dl, const char *key, f32 x, f32 y, const char *label)
{
	s_drawCap(dl, key, x, y);
	const f32 s = qvguiScaleFactor();
	if (label && label[0]) {
		dl->AddText(ImVec2(x + s_capSize(key).x + 6.0f * s, y + 4.0f * s), QVGUI_PROMPT_TEXT, label);
	}
	return s_promptWidth(key, label);
}

f32 qvguiDrawActionPrompt(s32 action, f32 x, f32 y, const char *label)
{
	ImDrawList *dl = s_fg();
	if (!dl) {
		return 0.0f;
	}
	char key[24];
	qvguiGlyphGetActionLabel(action, key, sizeof(key));
	return s_drawPrompt(dl, key, x, y, label);
}

f32 qvguiDrawActionPromptCentered(s32 action, f32 cx, f32 y, const char *label)
{
	ImDrawList *dl = s_fg();
	if (!dl) {
		return 0.0f;
	}
	char key[24];
	qvguiGlyphGetActionLabel(action, key, sizeof(key));
	return s_drawPrompt(dl, key, cx - s_promptWidth(key, label) / 2.0f, y, label);
}

// A negative hold_progress means a plain press: the text says "Press" and no ring is drawn. Zero
// or more says "Hold" and draws the ring, with values above 1 capped at a full ring.
f32 qvguiDrawActionPromptCenteredWithHold(s32 action, f32 cx, f32 y, const char *verb, f32 hold_progress)
{
	ImDrawList *dl = s_fg();
	if (!dl) {
		return 0.0f;
	}
	const f32 s = qvguiScaleFactor();
	char key[24];
	qvguiGlyphGetActionLabel(action, key, sizeof(key));
	const char *prefix = hold_progress < 0.0f ? "Press " : "Hold ";
	const f32 prefixW = ImGui::CalcTextSize(prefix).x;
	const ImVec2 cap = s_capSize(key);
	const f32 verbW = verb && verb[0] ? ImGui::CalcTextSize(verb).x : 0.0f;
	const f32 total = prefixW + 6.0f * s + cap.x + 6.0f * s + verbW;
	const f32 x = cx - total / 2.0f;
	dl->AddText(ImVec2(x, y + 4.0f * s), QVGUI_PROMPT_TEXT, prefix);
	const f32 capX = x + prefixW + 6.0f * s;
	s_drawCap(dl, key, capX, y);
	if (verb && verb[0]) {
		dl->AddText(ImVec2(capX + cap.x + 6.0f * s, y + 4.0f * s), QVGUI_PROMPT_TEXT, verb);
	}
	if (hold_progress >= 0.0f) {
		qvguiDrawHoldProgressRingAroundBox(dl, capX, y, cap.x, cap.y, hold_progress < 1.0f ? hold_progress : 1.0f);
	}
	return total;
}
