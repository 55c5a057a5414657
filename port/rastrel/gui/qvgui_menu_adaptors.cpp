/*
 * Console-dialog adaptors: how the multiplayer setup screens talk to the
 * console menu handlers that hold the setup logic. The screens never decide
 * which options exist or what a value means; they ask the handler with the
 * operation codes the console menu engine uses and draw the answer.
 *
 * One call: a zeroed item record carries param (and param3 in the families
 * that take it); a zeroed handler-data record carries the input in the
 * member of the item's kind (list, dropdown, checkbox, slider, carousel);
 * the answer is read back from that member or from the returned value. The
 * data record is the console union padded to 256 bytes, so a handler that
 * writes past the union's end stays inside the temporary. A handler that
 * ignores an operation leaves the zeros: counts and indexes read 0, checks
 * read false, texts read null, which every widget draws as an empty text.
 *
 * Handler texts are copied bounded before they are drawn and are never
 * used as a format string.
 *
 * Every screen of the setup files shares this one set; each file passes its
 * own menu type and edge names to the close and screen functions.
 *
 * Index:
 *   [SECTION] calls
 *   [SECTION] list family
 *   [SECTION] dropdown family
 *   [SECTION] checkbox family
 *   [SECTION] slider family
 *   [SECTION] carousel and plain items
 *   [SECTION] standard window
 *   [SECTION] widgets
 */
#include "qvgui_menu_adaptors.h"

#include <string.h>

#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_mainmenu.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"

#define SOUND_OPEN 1
#define SOUND_CONFIRM 3
#define SOUND_BACK 13

/* Title bar height of the standard window, in design pixels. */
#define ADAPT_TITLE_BAR 39.0f
/* More options than any console list has; a handler's count beyond it is not listed. */
#define ADAPT_MAX_OPTIONS 1024
#define ADAPT_TEXT_CAP 256

// [SECTION] calls

namespace {

/* The temporaries of one call, zeroed. */
struct AdaptCall {
	menuitem item;
	QvguiAdaptData data;

	AdaptCall(u8 param, intptr_t param3 = 0)
	{
		item = menuitem();
		item.param = param;
		item.param3 = menuref(param3);
		memset(&data, 0, sizeof(data));
	}
	MenuItemHandlerResult run(MenuItemHandler fn, s32 op)
	{
		return fn ? fn(op, &item, &data.hd) : 0;
	}
};

s32 s_listQuery(MenuItemHandler fn, u8 param, s32 op)
{
	AdaptCall c(param);
	c.run(fn, op);
	return (s32)c.data.hd.list.value;
}

const char *s_listText(MenuItemHandler fn, u8 param, s32 op, s32 idx)
{
	AdaptCall c(param);
	c.data.hd.list.value = (uintptr_t)(intptr_t)idx;
	return (const char *)c.run(fn, op);
}

void s_listSet(MenuItemHandler fn, u8 param, s32 op, s32 idx)
{
	AdaptCall c(param);
	c.data.hd.list.value = (uintptr_t)(intptr_t)idx;
	c.run(fn, op);
}

s32 s_ddQuery(MenuItemHandler fn, u8 param, intptr_t param3, s32 op)
{
	AdaptCall c(param, param3);
	c.run(fn, op);
	return (s32)c.data.hd.dropdown.value;
}

bool s_check(MenuItemHandler fn, u8 param, intptr_t param3, s32 op)
{
	AdaptCall c(param, param3);
	return c.run(fn, op) != 0;
}

} // namespace

const char *qvguiAdaptCopyText(const char *text, char *buf, size_t n)
{
	if (!buf || n == 0) {
		return "";
	}
	size_t len = 0;
	if (text) {
		while (len + 1 < n && text[len]) {
			len++;
		}
		memcpy(buf, text, len);
	}
	buf[len] = '\0';
	return buf;
}

// [SECTION] list family

s32 list_GetOptionCount(MenuItemHandler fn, u8 param)
{
	return s_listQuery(fn, param, MENUOP_GETOPTIONCOUNT);
}

const char *list_GetOptionText(MenuItemHandler fn, u8 param, s32 idx)
{
	return s_listText(fn, param, MENUOP_GETOPTIONTEXT, idx);
}

s32 list_GetSelectedIndex(MenuItemHandler fn, u8 param)
{
	return s_listQuery(fn, param, MENUOP_GETSELECTEDINDEX);
}

void list_Set(MenuItemHandler fn, u8 param, s32 idx)
{
	s_listSet(fn, param, MENUOP_SET, idx);
}

MenuItemHandlerResult list_SetClick(MenuItemHandler fn, u8 param, s32 idx)
{
	AdaptCall c(param);
	c.data.hd.list.value = (uintptr_t)(intptr_t)idx;
	return c.run(fn, MENUOP_SET);
}

s32 list_GetOptGroupCount(MenuItemHandler fn, u8 param)
{
	return s_listQuery(fn, param, MENUOP_GETOPTGROUPCOUNT);
}

const char *list_GetOptGroupText(MenuItemHandler fn, u8 param, s32 groupIdx)
{
	return s_listText(fn, param, MENUOP_GETOPTGROUPTEXT, groupIdx);
}

s32 list_GetGroupStartIndex(MenuItemHandler fn, u8 param, s32 groupIdx)
{
	AdaptCall c(param);
	c.data.hd.list.value = (uintptr_t)(intptr_t)groupIdx;
	c.run(fn, MENUOP_GETGROUPSTARTINDEX);
	return c.data.hd.list.groupstartindex;
}

void list_ListItemFocus(MenuItemHandler fn, u8 param, s32 idx)
{
	s_listSet(fn, param, MENUOP_LISTITEMFOCUS, idx);
}

void list_Focus(MenuItemHandler fn, u8 param, s32 idx)
{
	s_listSet(fn, param, MENUOP_LISTITEMFOCUS, idx);
}

// [SECTION] dropdown family

s32 dd_GetOptionCount(MenuItemHandler fn, u8 param)
{
	return s_ddQuery(fn, param, 0, MENUOP_GETOPTIONCOUNT);
}

s32 dd_GetOptionCount(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_ddQuery(fn, param, param3, MENUOP_GETOPTIONCOUNT);
}

const char *dd_GetOptionText(MenuItemHandler fn, u8 param, s32 idx)
{
	return dd_GetOptionText(fn, param, 0, idx);
}

const char *dd_GetOptionText(MenuItemHandler fn, u8 param, intptr_t param3, s32 idx)
{
	AdaptCall c(param, param3);
	c.data.hd.dropdown.value = (uintptr_t)(intptr_t)idx;
	return (const char *)c.run(fn, MENUOP_GETOPTIONTEXT);
}

s32 dd_GetSelectedIndex(MenuItemHandler fn, u8 param)
{
	return s_ddQuery(fn, param, 0, MENUOP_GETSELECTEDINDEX);
}

s32 dd_GetSelectedIndex(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_ddQuery(fn, param, param3, MENUOP_GETSELECTEDINDEX);
}

void dd_Set(MenuItemHandler fn, u8 param, s32 idx)
{
	dd_Set(fn, param, 0, idx);
}

void dd_Set(MenuItemHandler fn, u8 param, intptr_t param3, s32 idx)
{
	AdaptCall c(param, param3);
	c.data.hd.dropdown.value = (uintptr_t)(intptr_t)idx;
	c.run(fn, MENUOP_SET);
}

bool dd_IsHidden(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_check(fn, param, param3, MENUOP_CHECKHIDDEN);
}

// [SECTION] checkbox family

bool cb_Get(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_check(fn, param, param3, MENUOP_GET);
}

void cb_Set(MenuItemHandler fn, u8 param, intptr_t param3, bool on)
{
	AdaptCall c(param, param3);
	c.data.hd.checkbox.value = on ? 1u : 0u;
	c.run(fn, MENUOP_SET);
}

bool cb_IsDisabled(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_check(fn, param, param3, MENUOP_CHECKDISABLED);
}

bool cb_IsHidden(MenuItemHandler fn, u8 param, intptr_t param3)
{
	return s_check(fn, param, param3, MENUOP_CHECKHIDDEN);
}

s32 checkbox_Get(MenuItemHandler fn, u8 param, intptr_t param3)
{
	AdaptCall c(param, param3);
	return (s32)c.run(fn, MENUOP_GET);
}

void checkbox_Set(MenuItemHandler fn, u8 param, intptr_t param3, bool on)
{
	cb_Set(fn, param, param3, on);
}

// [SECTION] slider family

u32 sl_Get(MenuItemHandler fn, u8 param, intptr_t param3)
{
	AdaptCall c(param, param3);
	c.run(fn, MENUOP_GETSLIDER);
	return c.data.hd.slider.value;
}

void sl_Set(MenuItemHandler fn, u8 param, intptr_t param3, u32 value)
{
	AdaptCall c(param, param3);
	c.data.hd.slider.value = value;
	c.run(fn, MENUOP_SET);
}

void sl_GetLabel(MenuItemHandler fn, u8 param, intptr_t param3, u32 value, char *buf, size_t bufn)
{
	if (!buf || bufn == 0) {
		return;
	}
	buf[0] = '\0';
	AdaptCall c(param, param3);
	c.data.hd.slider.value = value;
	c.data.hd.slider.label = buf;
	c.run(fn, MENUOP_GETSLIDERLABEL);
	buf[bufn - 1] = '\0';
}

// [SECTION] carousel and plain items

s32 car_GetSelectedIndex(MenuItemHandler fn, u8 param)
{
	AdaptCall c(param);
	c.run(fn, MENUOP_GETSELECTEDINDEX);
	return c.data.hd.carousel.value;
}

void car_Set(MenuItemHandler fn, u8 param, s32 idx)
{
	AdaptCall c(param);
	c.data.hd.carousel.value = idx;
	c.run(fn, MENUOP_SET);
}

void plain_Set(MenuItemHandler fn, u8 param)
{
	AdaptCall c(param);
	c.run(fn, MENUOP_SET);
}

bool plain_IsDisabled(MenuItemHandler fn, u8 param)
{
	return s_check(fn, param, 0, MENUOP_CHECKDISABLED);
}

bool plain_IsHidden(MenuItemHandler fn, u8 param)
{
	return s_check(fn, param, 0, MENUOP_CHECKHIDDEN);
}

bool plain_IsHiddenWithParam(MenuItemHandler fn, u8 param)
{
	return s_check(fn, param, 0, MENUOP_CHECKHIDDEN);
}

const char *pc_GetDynTextWithParam(MenuItemTextProvider textFn, u8 param)
{
	if (!textFn) {
		return "";
	}
	AdaptCall c(param);
	const char *t = textFn(&c.item);
	return t ? t : "";
}

// [SECTION] standard window

/* Whether the window begun last is on its first shown frame (read by the back check of the same screen). */
static bool s_WindowAppearing = false;

bool mp_DialogCovered(struct menudialog *dialog, struct menu *menu)
{
	return dialog && menu && menu->curdialog != dialog;
}

int mp_CaselessCompare(const char *a, const char *b)
{
	for (;; a++, b++) {
		u8 ca = (u8)*a, cb = (u8)*b;
		ca = ca >= 'A' && ca <= 'Z' ? (u8)(ca - 'A' + 'a') : ca;
		cb = cb >= 'A' && cb <= 'Z' ? (u8)(cb - 'A' + 'a') : cb;
		if (ca != cb || ca == 0) {
			return (int)ca - (int)cb;
		}
	}
}

void mp_FormatHeadId(const char *id, char *out, size_t outsz)
{
	if (!out || outsz == 0) {
		return;
	}
	out[0] = '\0';
	if (!id) {
		return;
	}
	if (strncmp(id, "head_", 5) == 0) {
		id += 5;
	}
	size_t n = 0;
	bool wordStart = true;
	for (; *id && n + 1 < outsz; id++) {
		char c = *id == '_' ? ' ' : *id;
		if (c == ' ') {
			wordStart = true;
		} else {
			if (wordStart) {
				c = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
			} else {
				c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
			}
			wordStart = false;
		}
		out[n++] = c;
	}
	out[n] = '\0';
}

WindowFrame mp_BeginStandardWindow(const char *imguiId, const char *title, float widthFrac, float heightFrac,
		struct menudialogdef *def)
{
	qvguiPopupDarkenBehind(0.55f);
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	WindowFrame f;
	f.mw = qvguiMenuWidth() * widthFrac;
	f.mh = 0.8f * disp.y * heightFrac;
	qvguiCenterPos(f.mw, f.mh, &f.pos.x, &f.pos.y);
	ImGui::SetNextWindowPos(f.pos, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowSize(ImVec2(f.mw, f.mh));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::Begin(imguiId, nullptr, flags)) {
		f.mw = 0.0f;
		s_WindowAppearing = false;
		if (def) {
			menupoolReleaseDialog(def);
		}
		return f;
	}
	if (def) {
		menupoolAcquireDialog(def, &g_CtxImGuiMenu);
	}
	s_WindowAppearing = ImGui::IsWindowAppearing();
	if (s_WindowAppearing) {
		ImGui::SetWindowFocus();
		qvguiPlaySound(SOUND_OPEN);
	}
	qvguiDrawQvDialog(f.pos.x, f.pos.y, f.mw, f.mh, title ? title : "", 1);
	qvguiSetCursorBelowTitle(ADAPT_TITLE_BAR * qvguiScaleFactor());
	return f;
}

bool mp_BackPressed(void)
{
	return !s_WindowAppearing && qvguiMenuCancelPressed() != 0;
}

void mp_CloseCurrentDialog(s32 menuType, const char *edgeId)
{
	qvguiPlaySound(SOUND_BACK);
	menuGraphFirePop(menuType, edgeId);
}

s32 mp_RenderStandardScreenHooked(struct menudialog *dialog, const QvguiStdScreen &screen,
		const QvguiStdScreenHooks &hooks)
{
	struct menudialogdef *def = dialog ? menupoolDialogDef(dialog) : nullptr;
	const WindowFrame f = mp_BeginStandardWindow(screen.imguiId, screen.title, screen.widthFrac, screen.heightFrac, def);
	if (f.mw == 0.0f) {
		ImGui::End();
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (hooks.head) {
		hooks.head(appearing);
	}
	bool close = mp_BackPressed();
	if (!close) {
		const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
		ImGui::BeginChild(screen.bodyId, ImVec2(0.0f, bodyH), false,
				ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
		const bool more = hooks.body ? hooks.body(hooks.ctx, bodyH, appearing) : true;
		ImGui::EndChild();
		if (more) {
			if (qvguiBeginActionBar(screen.actionBarId)) {
				close = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
			}
			qvguiEndActionBar();
		}
	}
	if (close) {
		if (hooks.leave) {
			hooks.leave();
		}
		mp_CloseCurrentDialog(screen.menuType, screen.backEdge);
	}
	ImGui::End();
	return 1;
}

namespace {
struct StdBody {
	void (*body)(void *);
	void *ctx;
};
} // namespace

s32 mp_RenderStandardScreen(struct menudialog *dialog, const QvguiStdScreen &screen, void (*body)(void *), void *ctx)
{
	StdBody plain{ body, ctx };
	const QvguiStdScreenHooks hooks{ nullptr,
		[](void *c, f32, bool) {
			const StdBody *p = (const StdBody *)c;
			if (p->body) {
				p->body(p->ctx);
			}
			return true;
		},
		&plain, nullptr };
	return mp_RenderStandardScreenHooked(dialog, screen, hooks);
}

// [SECTION] widgets

void renderHandlerDropdown(const char *label, MenuItemHandler fn, u8 param, intptr_t param3)
{
	const s32 cur = dd_GetSelectedIndex(fn, param, param3);
	s32 n = dd_GetOptionCount(fn, param, param3);
	n = n < 0 ? 0 : n > ADAPT_MAX_OPTIONS ? ADAPT_MAX_OPTIONS : n;
	char text[ADAPT_TEXT_CAP];
	qvguiAdaptCopyText(cur >= 0 && cur < n ? dd_GetOptionText(fn, param, param3, cur) : nullptr, text, sizeof(text));
	// The room's combo, which the item recorder knows by its label, for scripts finding it.
	if (!roomBeginCombo(label, text)) {
		return;
	}
	for (s32 i = 0; i < n; i++) {
		qvguiAdaptCopyText(dd_GetOptionText(fn, param, param3, i), text, sizeof(text));
		ImGui::PushID(i);
		const bool selected = i == cur;
		if (ImGui::Selectable(text, selected)) {
			dd_Set(fn, param, param3, i);
			qvguiPlaySound(SOUND_CONFIRM);
		}
		if (selected) {
			ImGui::SetItemDefaultFocus();
		}
		ImGui::PopID();
	}
	ImGui::EndCombo();
}

bool renderHandlerDropdownRow(const char *label, MenuItemHandler fn, u8 param, intptr_t param3)
{
	if (dd_IsHidden(fn, param, param3)) {
		return false;
	}
	renderHandlerDropdown(label, fn, param, param3);
	return true;
}
