/*
 * The GUI's item recorder.
 *
 * The GUI library is built with its test-engine hooks: every item it adds
 * calls ItemAdd with its id and rectangle, and labelled widgets then call
 * ItemInfo with their label and status. The hooks run for a context only
 * while its TestEngineHookItems is set, which installing does; they cost
 * nothing otherwise. Items are kept per GUI frame: the frame being built and
 * the last one finished, so a lookup between frames sees a whole frame.
 *
 * The item probe shares the hooks: it notes only which windows have an item
 * under the mouse, and keeps the hooks on while either is in use.
 */
#include "qvgui_itemrec.h"

#include <stdarg.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

struct RecItem {
	ImGuiID id;
	ImRect rect;
	ImGuiItemStatusFlags status;
	bool visible;
	std::string label;
	std::string window;
	std::string root;
};

struct RecFrame {
	s32 frame = -1;
	std::vector<RecItem> items;
	// Labels given before their item was added (a tab names itself first), by id.
	std::vector<std::pair<ImGuiID, std::string>> early;
};

ImGuiContext *s_Ctx;
RecFrame s_Building;
RecFrame s_Finished;

/* The text a user sees: everything before "##". */
std::string visiblePart(const char *text)
{
	const char *cut = strstr(text, "##");
	return cut ? std::string(text, (size_t)(cut - text)) : std::string(text);
}

/* The name a script finds an item by: its visible text, or for a control
 * whose label is all hidden ("##Skip Intro", a settings row that draws its
 * text beside the control) the hidden text. */
std::string itemName(const std::string &label)
{
	std::string visible = visiblePart(label.c_str());
	if (visible.empty() && label.compare(0, 2, "##") == 0) {
		return visiblePart(label.c_str() + 2);
	}
	return visible;
}

bool nameMatches(const std::string &name, const char *want)
{
	return name == want || visiblePart(name.c_str()) == want;
}

/* Moves to the context's current frame: the one being built becomes the finished one. */
void rotate(ImGuiContext *ctx)
{
	if (s_Building.frame == ctx->FrameCount) {
		return;
	}
	if (s_Building.frame >= 0) {
		s_Finished = std::move(s_Building);
	}
	s_Building = RecFrame();
	s_Building.frame = ctx->FrameCount;
}

/* The last frame whose items are all in: the one being built once the GUI ended it. */
const RecFrame *lastFinished(void)
{
	if (s_Ctx && s_Building.frame >= 0 && s_Ctx->FrameCountEnded >= s_Building.frame) {
		return &s_Building;
	}
	return s_Finished.frame >= 0 ? &s_Finished : nullptr;
}

// [SECTION] item probe

struct ProbeFrame {
	s32 frame = -1;
	ImVec2 mouse;
	// Windows (by id) with an item under the mouse.
	std::vector<ImGuiID> windows;
};

ImGuiContext *s_ProbeCtx;
ProbeFrame s_ProbeNow;
ProbeFrame s_ProbeLast;

void probeRotate(ImGuiContext *ctx)
{
	if (s_ProbeNow.frame == ctx->FrameCount) {
		return;
	}
	s_ProbeLast = std::move(s_ProbeNow);
	s_ProbeNow = ProbeFrame();
	s_ProbeNow.frame = ctx->FrameCount;
	s_ProbeNow.mouse = ctx->IO.MousePos;
}

void probeNote(ImGuiContext *ctx, const ImRect &bb, const ImGuiLastItemData *itemData)
{
	// Windows register themselves without item data: only items count.
	if (ctx != s_ProbeCtx || !itemData) {
		return;
	}
	probeRotate(ctx);
	ImGuiWindow *window = ctx->CurrentWindow;
	const ImVec2 m = ctx->IO.MousePos;
	if (!window || !bb.Contains(m) || !window->ClipRect.Contains(m)) {
		return;
	}
	std::vector<ImGuiID> &w = s_ProbeNow.windows;
	if (std::find(w.begin(), w.end(), window->ID) == w.end()) {
		w.push_back(window->ID);
	}
}

bool probeHas(const ProbeFrame &f, ImGuiID window)
{
	return std::find(f.windows.begin(), f.windows.end(), window) != f.windows.end();
}

void hooksFollowUsers(ImGuiContext *ctx)
{
	if (ctx) {
		ctx->TestEngineHookItems = ctx == s_Ctx || ctx == s_ProbeCtx;
	}
}

} // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext *ctx, ImGuiID id, const ImRect &bb, const ImGuiLastItemData *itemData)
{
	if (id != 0) {
		probeNote(ctx, bb, itemData);
	}
	if (ctx != s_Ctx || id == 0) {
		return;
	}
	rotate(ctx);
	ImGuiWindow *window = ctx->CurrentWindow;
	RecItem item;
	item.id = id;
	item.rect = bb;
	item.status = itemData ? itemData->StatusFlags : 0;
	item.visible = window ? bb.Overlaps(window->ClipRect) : true;
	if (window) {
		item.window = window->Name;
		item.root = window->RootWindow ? window->RootWindow->Name : window->Name;
	}
	for (size_t i = s_Building.early.size(); i > 0; i--) {
		if (s_Building.early[i - 1].first == id) {
			item.label = std::move(s_Building.early[i - 1].second);
			s_Building.early.erase(s_Building.early.begin() + (ptrdiff_t)(i - 1));
			break;
		}
	}
	s_Building.items.push_back(std::move(item));
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext *ctx, ImGuiID id, const char *label, ImGuiItemStatusFlags flags)
{
	if (ctx != s_Ctx || !label) {
		return;
	}
	rotate(ctx);
	// The label belongs to the item just added; look back a little for widgets that add helpers after it.
	const size_t n = s_Building.items.size();
	for (size_t i = n; i > 0 && n - i < 8; i--) {
		RecItem &item = s_Building.items[i - 1];
		if (item.id == id) {
			item.label = label;
			item.status |= flags;
			return;
		}
	}
	// Not added yet: kept for the add that follows (a few at most are ever waiting).
	if (s_Building.early.size() >= 64) {
		s_Building.early.erase(s_Building.early.begin());
	}
	s_Building.early.emplace_back(id, label);
}

void ImGuiTestEngineHook_Log(ImGuiContext *, const char *, ...)
{
}

const char *ImGuiTestEngine_FindItemDebugLabel(ImGuiContext *ctx, ImGuiID id)
{
	const RecFrame *frame = ctx == s_Ctx ? lastFinished() : nullptr;
	if (frame) {
		for (const RecItem &item : frame->items) {
			if (item.id == id && !item.label.empty()) {
				return item.label.c_str();
			}
		}
	}
	return nullptr;
}

void qvguiItemRecInstall(void)
{
	qvguiItemRecUninstall();
	s_Ctx = ImGui::GetCurrentContext();
	if (s_Ctx) {
		s_Ctx->TestEngineHookItems = true;
	}
}

void qvguiItemRecUninstall(void)
{
	// The context may be gone already (the GUI shut down first); only a live current one is touched.
	ImGuiContext *was = s_Ctx;
	s_Ctx = nullptr;
	if (was && was == ImGui::GetCurrentContext()) {
		hooksFollowUsers(was);
	}
	s_Building = RecFrame();
	s_Finished = RecFrame();
}

s32 qvguiItemRecIsInstalled(void)
{
	return s_Ctx != nullptr;
}

s32 qvguiItemRecCount(void)
{
	const RecFrame *frame = lastFinished();
	return frame ? (s32)frame->items.size() : 0;
}

s32 qvguiItemRecFind(const char *window, const char *label, QvguiRecItem *out)
{
	const RecFrame *frame = lastFinished();
	if (!frame || !window || !label) {
		return 0;
	}
	for (const RecItem &item : frame->items) {
		if (!item.visible || item.label.empty() || itemName(item.label) != label) {
			continue;
		}
		if (!nameMatches(item.window, window) && !nameMatches(item.root, window)) {
			continue;
		}
		if (out) {
			out->id = item.id;
			out->x0 = item.rect.Min.x;
			out->y0 = item.rect.Min.y;
			out->x1 = item.rect.Max.x;
			out->y1 = item.rect.Max.y;
			out->status = (u32)item.status;
			out->frame = frame->frame;
		}
		return 1;
	}
	return 0;
}

void qvguiItemProbeWatch(s32 on)
{
	ImGuiContext *ctx = ImGui::GetCurrentContext();
	if (on) {
		if (!ctx) {
			return;
		}
		if (s_ProbeCtx != ctx) {
			s_ProbeCtx = ctx;
			s_ProbeNow = ProbeFrame();
			s_ProbeLast = ProbeFrame();
		}
		ctx->TestEngineHookItems = true;
		return;
	}
	// As for the recorder: a context that is no longer current may be gone.
	ImGuiContext *was = s_ProbeCtx;
	s_ProbeCtx = nullptr;
	s_ProbeNow = ProbeFrame();
	s_ProbeLast = ProbeFrame();
	if (was && was == ctx) {
		hooksFollowUsers(was);
	}
}

s32 qvguiItemProbeBlockedItemHovered(void)
{
	ImGuiContext *g = ImGui::GetCurrentContext();
	if (!g || g != s_ProbeCtx) {
		return 0;
	}
	probeRotate(g);
	const ImVec2 m = g->IO.MousePos;
	ImGuiWindow *modal = ImGui::GetTopMostPopupModal();
	// The window the library would hover were no modal open: the front-most one under the mouse. Windows
	// not begun yet this frame count by the last one.
	ImGuiWindow *under = nullptr;
	for (int i = g->Windows.Size - 1; i >= 0 && !under; i--) {
		ImGuiWindow *w = g->Windows[i];
		if (!(w->Active || w->WasActive) || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs) ||
				!w->OuterRectClipped.Contains(m)) {
			continue;
		}
		if (modal && ImGui::IsWindowWithinBeginStackOf(w->RootWindow, modal)) {
			continue;
		}
		under = w;
	}
	if (!under) {
		return 0;
	}
	if (probeHas(s_ProbeNow, under->ID)) {
		return 1;
	}
	const bool still = s_ProbeLast.frame == s_ProbeNow.frame - 1 && s_ProbeLast.mouse.x == m.x &&
		s_ProbeLast.mouse.y == m.y;
	return still && probeHas(s_ProbeLast, under->ID) ? 1 : 0;
}
