/*
 * Two notification stacks over everything: social toasts in the
 * bottom-right corner (friends, invitations, notices), queued from the
 * network, social services and the asset extractor, filtered by the
 * player's notification settings and by muted and blocked friends, and aged
 * by the GUI's millisecond clock; and achievement toasts in the top-right
 * corner for the player's own unlocks, aged by drawn frames so that they
 * wait behind an open menu.
 */
#include <float.h>
#include <stdio.h>
#include <string.h>

#include "achievements.h"
#include "qvgui_hud_internal.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"

// A social toast fades in over its first 200 ms, stays solid up to 5200 ms, then fades to nothing
// by 5600 ms.
#define TOAST_FADE_IN_MS 200
#define TOAST_FADE_OUT_START_MS 5200
#define TOAST_FADE_OUT_MS 400
#define TOAST_DRAWN 4
#define ACH_TOAST_MAX 4
// Counted in drawn frames, not milliseconds, so the time on screen follows the frame rate.
#define ACH_TOAST_FRAMES 270
#define ACH_TOAST_SOUND 2

namespace {

// One queued social toast. It holds its own cut copies of the texts, so the caller's strings need
// not outlive the enqueue call.
struct toast_t {
	u8 in_use;
	u32 category;
	// 0 when the toast concerns no friend; the muted and blocked checks are then skipped.
	u32 friend_handle;
	u32 enqueued_ms;
	char title[96];
	char body[192];
};

// The first s_NumToasts entries are the live ones, oldest first and without gaps. Enqueue, tick
// and render all rely on that order.
toast_t s_Toasts[QVGUI_TOAST_MAX];
s32 s_NumToasts;

struct Toast {
	char name[64];
	char description[128];
	// Drawn frames so far; it advances in the render function alone.
	s32 age;
	s32 active;
};

Toast s_AchToasts[ACH_TOAST_MAX];
s32 s_NumAchToasts;

// Cuts to size - 1 bytes and terminates; a null source becomes an empty string.
void s_copyCut(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%.*s", (int)(size - 1), src ? src : "");
}

// Alpha is on a 0 to 255 scale and is rounded to the nearest whole step, not truncated.
ImU32 s_col(u8 r, u8 g, u8 b, f32 alpha)
{
	return IM_COL32(r, g, b, (int)(alpha + 0.5f));
}

/* A palette colour word (0xRRGGBBAA) with its alpha replaced. */
ImU32 s_wordCol(u32 rgba, f32 alpha)
{
	return qvguiRgbaToImU32(rgba, (s32)(alpha + 0.5f));
}

} // namespace

// [SECTION] social toasts

extern "C" void qvguiToastInit(void)
{
	memset(s_Toasts, 0, sizeof(s_Toasts));
	s_NumToasts = 0;
}

extern "C" void qvguiToastShutdown(void)
{
	qvguiToastInit();
}

extern "C" s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body)
{
	if (!title || !title[0]) {
		return 0;
	}
	// Category 4 ignores the player's settings. Any other must share a bit with the mask: category
	// 2 against mask 1 gives 0 and is refused, and so is category 0 under every mask.
	if (category != 4 && (category & socialNotifMaskGet()) == 0) {
		return 0;
	}
	if (friendHandle) {
		// A handle with no friend record still passes, unless it is on the block list.
		const qvsocial_friend *f = socialFriendByHandle(friendHandle);
		if ((f && f->muted) || socialBlockIsHandle(friendHandle)) {
			return 0;
		}
	}
	// When full, the oldest toast gives way to the new one, even if its time is not up. The ranges
	// overlap, hence memmove.
	if (s_NumToasts == QVGUI_TOAST_MAX) {
		memmove(&s_Toasts[0], &s_Toasts[1], sizeof(s_Toasts[0]) * (QVGUI_TOAST_MAX - 1));
		s_NumToasts--;
	}
	toast_t &t = s_Toasts[s_NumToasts++];
	t.in_use = 1;
	t.category = category;
	t.friend_handle = friendHandle;
	t.enqueued_ms = qvguiNowMs();
	s_copyCut(t.title, sizeof(t.title), title);
	s_copyCut(t.body, sizeof(t.body), body);
	return 1;
}

// Drops expired toasts by sliding the survivors down in place, which keeps them oldest first.
extern "C" void qvguiToastTick(void)
{
	const u32 now = qvguiNowMs();
	s32 kept = 0;
	for (s32 i = 0; i < s_NumToasts; i++) {
		// Unsigned subtraction stays right when the clock wraps: queued at 0xFFFFFF00 and read at
		// 0x100, the age is 512 ms.
		if (now - s_Toasts[i].enqueued_ms < QVGUI_TOAST_LIFETIME_MS) {
			if (kept != i) {
				s_Toasts[kept] = s_Toasts[i];
			}
			kept++;
		}
	}
	for (s32 i = kept; i < s_NumToasts; i++) {
		s_Toasts[i].in_use = 0;
	}
	s_NumToasts = kept;
}

extern "C" s32 qvguiToastIsActive(void)
{
	return s_NumToasts > 0;
}

// Maps age to 0..1: 100 ms gives 0.5, 3000 ms gives 1, 5400 ms gives 0.5.
f32 qvguiToastOpacity(u32 ageMs)
{
	if (ageMs < TOAST_FADE_IN_MS) {
		return (f32)ageMs / TOAST_FADE_IN_MS;
	}
	if (ageMs <= TOAST_FADE_OUT_START_MS) {
		return 1.0f;
	}
	const f32 o = 1.0f - (f32)(ageMs - TOAST_FADE_OUT_START_MS) / TOAST_FADE_OUT_MS;
	// Past 5600 ms the line would go negative, so it is held at 0 for a toast that has not been
	// removed yet.
	return o < 0.0f ? 0.0f : o;
}

void qvguiToastAgeText(u32 ageMs, char *out, s32 outLen)
{
	if (ageMs < 1000) {
		snprintf(out, (size_t)outLen, "now");
	} else if (ageMs < 60000) {
		// Whole units, rounded down: 59999 ms reads "59s ago" and 119999 ms reads "1m ago".
		snprintf(out, (size_t)outLen, "%us ago", ageMs / 1000);
	} else {
		snprintf(out, (size_t)outLen, "%um ago", ageMs / 60000);
	}
}

s32 qvguiToastCount(void)
{
	return s_NumToasts;
}

s32 qvguiToastGet(s32 i, QvguiToastView *out)
{
	if (i < 0 || i >= s_NumToasts || !out) {
		return 0;
	}
	const toast_t &t = s_Toasts[i];
	// The lengths are those of the view's arrays, so these must not be larger than the stored
	// title and body.
	memcpy(out->title, t.title, sizeof(out->title));
	memcpy(out->body, t.body, sizeof(out->body));
	out->category = t.category;
	out->ageMs = qvguiNowMs() - t.enqueued_ms;
	out->opacity = qvguiToastOpacity(out->ageMs);
	return 1;
}

extern "C" void qvguiToastRender(s32 winW, s32 winH)
{
	if (s_NumToasts == 0) {
		return;
	}
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	const u32 now = qvguiNowMs();
	// Only the newest four are drawn; older ones keep ageing unseen and appear if newer ones leave
	// room.
	const s32 shown = s_NumToasts < TOAST_DRAWN ? s_NumToasts : TOAST_DRAWN;
	for (s32 n = 1; n <= shown; n++) {
		const toast_t &t = s_Toasts[s_NumToasts - n];
		const u32 age = now - t.enqueued_ms;
		const f32 o = qvguiToastOpacity(age);
		const f32 left = (f32)winW - 374.0f;
		// n = 1 is the newest and sits lowest, its top at winH - 98. Each older one is 84 higher,
		// which leaves a gap of 6 between the 78-high boxes.
		const f32 top = (f32)winH - 14.0f - 84.0f * (f32)n;
		dl->AddRectFilled(ImVec2(left, top), ImVec2(left + 360.0f, top + 78.0f), s_col(8, 12, 24, 220.0f * o), 8.0f);
		dl->AddRect(ImVec2(left, top), ImVec2(left + 360.0f, top + 78.0f), s_wordCol(qvguiGetTitleGlow(), 255.0f * o), 8.0f, 0,
			1.5f);
		// Compared as whole values, not as bits: a category of 3 gets the success tint.
		const u32 tint = t.category == 2 ? qvguiGetTintInfo() : t.category == 4 ? qvguiGetTintDanger() : qvguiGetTintSuccess();
		dl->AddCircleFilled(ImVec2(left + 14.0f, top + 16.0f), 5.0f, s_wordCol(tint, 255.0f * o), 16);
		// Titles and bodies come from peers and mods: drawn as text, never as a format.
		dl->AddText(ImVec2(left + 30.0f, top + 8.0f), s_col(220, 230, 240, 255.0f * o), t.title);
		if (t.body[0]) {
			dl->AddText(ImVec2(left + 30.0f, top + 28.0f), s_col(180, 190, 210, 255.0f * o), t.body);
		}
		char ageText[32];
		qvguiToastAgeText(age, ageText, sizeof(ageText));
		dl->AddText(ImVec2(left + 30.0f, top + 50.0f), s_col(140, 150, 170, 255.0f * o), ageText);
	}
}

// [SECTION] achievement toasts

extern "C" void qvguiAchievementToastPush(const char *name, const char *description)
{
	// A full stack refuses the new toast, without a sound, where the social stack would drop its
	// oldest.
	if (s_NumAchToasts >= ACH_TOAST_MAX) {
		return;
	}
	Toast &t = s_AchToasts[s_NumAchToasts++];
	s_copyCut(t.name, sizeof(t.name), name);
	s_copyCut(t.description, sizeof(t.description), description);
	t.age = 0;
	t.active = 1;
	qvguiPlaySound(ACH_TOAST_SOUND);
}

extern "C" void qvguiAchievementToastPollUnlocks(void)
{
	const char *ids[ACH_TOAST_MAX];
	const s32 n = achievementGetNewlyUnlocked(ids, ACH_TOAST_MAX);
	const s32 count = achievementGetCount();
	for (s32 i = 0; i < n; i++) {
		for (s32 k = 0; k < count; k++) {
			const achievement_def_t *def = achievementGetByIndex(k);
			// The unlock list gives ids only, so the texts come from the definition with the same
			// id. An id without a definition shows nothing.
			if (def && def->id && ids[i] && strcmp(def->id, ids[i]) == 0) {
				qvguiAchievementToastPush(def->name, def->description);
				break;
			}
		}
	}
}

s32 qvguiAchievementToastCount(void)
{
	return s_NumAchToasts;
}

s32 qvguiAchievementToastGet(s32 i, QvguiAchToastView *out)
{
	if (i < 0 || i >= s_NumAchToasts || !out) {
		return 0;
	}
	memcpy(out->name, s_AchToasts[i].name, sizeof(out->name));
	memcpy(out->description, s_AchToasts[i].description, sizeof(out->description));
	out->age = s_AchToasts[i].age;
	return 1;
}

void qvguiAchievementToastClear(void)
{
	memset(s_AchToasts, 0, sizeof(s_AchToasts));
	s_NumAchToasts = 0;
}

// Shortens text byte by byte until it fits or four characters remain, then overwrites the last
// three with dots: "Marksman" cut to seven becomes "Mark...". The dots replace characters, so the
// string never grows past the buffer.
void qvguiAchievementToastFitText(const char *text, f32 width, char *out, s32 outLen)
{
	snprintf(out, (size_t)outLen, "%s", text ? text : "");
	s32 len = (s32)strlen(out);
	if (ImGui::CalcTextSize(out).x <= width) {
		return;
	}
	while (len > 4 && ImGui::CalcTextSize(out).x > width) {
		out[--len] = '\0';
	}
	if (len >= 3) {
		memcpy(out + len - 3, "...", 3);
	}
}

extern "C" void qvguiAchievementToastRender(s32 winW, s32 winH)
{
	(void)winH;
	// Leaving before any ageing is what makes the toasts wait: they resume at the same age once
	// the menu closes.
	if (qvguiIsActive()) {
		return;
	}
	// Finished toasts go before drawing, so the rest move up a slot in this same frame.
	s32 kept = 0;
	for (s32 i = 0; i < s_NumAchToasts; i++) {
		if (s_AchToasts[i].active && s_AchToasts[i].age < ACH_TOAST_FRAMES) {
			s_AchToasts[kept++] = s_AchToasts[i];
		}
	}
	s_NumAchToasts = kept;
	if (s_NumAchToasts == 0) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const f32 w = 340.0f * s;
	const f32 h = 60.0f * s;
	const f32 r = 4.0f * s;
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	for (s32 i = 0; i < s_NumAchToasts; i++) {
		Toast &t = s_AchToasts[i];
		// Each call ages every toast by one, so call this once per frame. The first drawing is at
		// age 1, with opacity 0.05.
		t.age++;
		f32 o = 0.0f;
		if (t.age < 20) {
			o = (f32)t.age / 20.0f;
		} else if (t.age <= 210) {
			o = 1.0f;
		} else if (t.age <= 269) {
			// Fades over the last frames: age 240 gives 30 / 60 = 0.5. At age 270 no branch
			// applies and the opacity stays 0.
			o = (f32)(ACH_TOAST_FRAMES - t.age) / 60.0f;
		}
		// Starts to the right of its resting place and slides in: at age 10 and scale 1 the offset
		// is 0.5 * 0.4 * 340 = 68.
		const f32 slide = t.age < 20 ? (1.0f - (f32)t.age / 20.0f) * 0.4f * w : 0.0f;
		const f32 left = (f32)winW - 10.0f * s - w + slide;
		const f32 top = 90.0f * s + 70.0f * s * (f32)i;
		const ImVec2 a(left, top), b(left + w, top + h);
		dl->AddRectFilled(ImVec2(a.x + 3.0f * s, a.y + 3.0f * s), ImVec2(b.x + 3.0f * s, b.y + 3.0f * s),
			s_col(0, 0, 0, 140.0f * o), r);
		dl->AddRectFilled(a, b, s_wordCol(qvguiGetActivePaletteRaw()[1], 210.0f * o), r);
		dl->AddRect(a, b, s_wordCol(qvguiGetTintSuccess(), 240.0f * o), r, 0, 2.0f * s);
		dl->AddRectFilled(a, ImVec2(left + 4.0f * s, b.y), s_wordCol(qvguiGetTintSuccess(), 255.0f * o), r);
		const char *header = "ACHIEVEMENT UNLOCKED";
		// The measured header height places the name below it at whatever font size is in use.
		const f32 headerH = ImGui::CalcTextSize(header).y;
		dl->AddText(ImVec2(left + 12.0f * s, top + 6.0f * s), s_wordCol(qvguiGetTintSuccess(), 255.0f * o), header);
		dl->AddText(ImVec2(left + 12.0f * s, top + 6.0f * s + headerH + 2.0f * s),
			s_wordCol(qvguiGetTitleGlow(), 255.0f * o), t.name);
		char desc[128];
		qvguiAchievementToastFitText(t.description, w - 24.0f * s, desc, sizeof(desc));
		dl->AddText(ImVec2(left + 12.0f * s, b.y - 18.0f * s), s_col(210, 220, 230, 210.0f * o), desc);
	}
}
