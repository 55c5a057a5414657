/*
 * Menu items: the option list and the dropdown.
 *
 * The options belong to the item's handler (count, texts, groups, the
 * chosen one); the item keeps the highlighted option (`index`) and the view
 * (`curoffsety` gliding towards `targetoffsety`). Content offsets count
 * option lines of g_LineHeight pixels, plus an 11-pixel heading for every
 * group that has started. A dropdown is open while its dialog is dimmed
 * with it focused; the player-statistics item uses the same machinery for
 * its chooser.
 *
 * An item without a handler is never driven: lists, dropdowns and
 * statistics items need one, and one missing is reported once at open.
 */
#include <string.h>

#include "game/menuitem.h"
#include "game/menusvc.h"
#include "lib/vars.h"
#include "menu_local.h"
#include "system.h"

static bool s_hasHandler(menuitem *item)
{
	return item && item->handler && !(item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG);
}

static uintptr_t s_ask(menuitem *item, s32 op, uintptr_t value = 0)
{
	handlerdata data;
	memset(&data, 0, sizeof(data));
	data.list.value = value;
	menuItemCall(item, op, &data);
	return data.list.value;
}

static s32 s_optionCount(menuitem *item)
{
	uintptr_t count = s_ask(item, MENUOP_GETOPTIONCOUNT);
	return count > 0x7fff ? 0x7fff : (s32)count;
}

static s32 s_groupCount(menuitem *item)
{
	uintptr_t count = s_ask(item, MENUOP_GETOPTGROUPCOUNT);
	return count > 0x7fff ? 0x7fff : (s32)count;
}

static s32 s_groupStart(menuitem *item, s32 group)
{
	handlerdata data;
	memset(&data, 0, sizeof(data));
	data.list.value = (uintptr_t)group;
	menuItemCall(item, MENUOP_GETGROUPSTARTINDEX, &data);
	return data.list.groupstartindex;
}

s32 menuitemListGetLineHeight(menuitem *item)
{
	g_LineHeight = 11;
	if (item && (item->flags & MENUITEMFLAG_HANDLER_LINEHEIGHT)) {
		uintptr_t value = s_ask(item, MENUOP_GETLINEHEIGHT, 11);
		// A handler that answers no usable height keeps the default, so
		// the offsets never divide by zero.
		g_LineHeight = value >= 1 && value <= 0x7fff ? (s32)value : 11;
	}
	return g_LineHeight;
}

s16 menuitemListGetOffsetY(s16 index, menuitem *item)
{
	if (!s_hasHandler(item)) {
		return 0;
	}
	if (index < 0) {
		index = 0;
	}
	const s32 lh = menuitemListGetLineHeight(item);
	const s32 groups = s_groupCount(item);
	s32 started = 0;
	for (s32 g = 0; g < groups && s_groupStart(item, g) <= index; g++) {
		started++;
	}
	return (s16)(index * lh + 11 * started);
}

s32 menuitem0f0e5d2c(s32 offset, menuitem *item)
{
	if (!s_hasHandler(item) || offset < 0) {
		return 0;
	}
	const s32 lh = menuitemListGetLineHeight(item);
	const s32 groups = s_groupCount(item);
	if (groups == 0) {
		return offset / lh;
	}
	const s32 count = s_optionCount(item);
	s32 y = 0;
	s32 option = 0;
	for (s32 g = 0; g < groups; g++) {
		// Group starts are kept within the options so the sums stay small.
		s32 start = s_groupStart(item, g);
		s32 end = g + 1 < groups ? s_groupStart(item, g + 1) : count;
		start = start < option ? option : start > count ? count : start;
		end = end > count ? count : end;
		// Options before this group's heading (only before the first).
		if (offset < y + (start - option) * lh) {
			return option + (offset - y) / lh;
		}
		y += (start - option) * lh;
		if (offset < y + 11) {
			return start;
		}
		y += 11;
		if (end < start) {
			end = start;
		}
		if (offset < y + (end - start) * lh) {
			return start + (offset - y) / lh;
		}
		y += (end - start) * lh;
		option = end;
	}
	return count > 0 ? count - 1 : 0;
}

s32 menuitemListGetViewTop(menuitem *item, menuitemdata *data)
{
	const s32 lh = menuitemListGetLineHeight(item);
	return data->list.curoffsety - lh * ((data->list.viewheight / 2) / lh);
}

void menuitemDropdownInit(menuitem *item, menuitemdata *data)
{
	data->list.curoffsety = 0;
	data->list.index = 0;
	data->dropdown.unk08 = 0;
	data->dropdown.unk0a = 0;
	if (!s_hasHandler(item)) {
		data->list.targetoffsety = 0;
		sysLogPrintf(LOG_WARNING, "MENU: item of type %d has no handler; it is skipped", item ? item->type : 0);
		return;
	}
	menuitemListGetLineHeight(item);
	uintptr_t selected = s_ask(item, MENUOP_GETSELECTEDINDEX);
	if (selected <= 0xfffe) {
		data->list.index = (s16)selected;
	} else {
		data->list.index = (s16)s_ask(item, MENUOP_UPDATESELECTION, 0);
	}
	data->list.targetoffsety = menuitemListGetOffsetY(data->list.index, item);
	s_ask(item, MENUOP_LISTITEMFOCUS, (uintptr_t)(s32)data->list.index);
}

/* One step of the glide per elapsed 60th, truncated once at the end. */
static void s_glide(menuitemdata *data)
{
	const s32 cur = data->list.curoffsety;
	const s32 target = data->list.targetoffsety;
	if (cur == target) {
		return;
	}
	s32 steps = g_Vars.diffframe60;
	// The glide has converged long before a second's worth of steps.
	if (steps > 60) {
		steps = 60;
	}
	f32 value = (f32)cur;
	for (s32 i = 0; i < steps; i++) {
		value = 0.65f * value + 0.35f * (f32)target;
	}
	s32 result = (s32)value;
	if (result != target && result == cur) {
		result += target > cur ? 1 : -1;
	}
	data->list.curoffsety = (s16)result;
}

s32 menuitemListTick(menuitem *item, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!s_hasHandler(item)) {
		return 1;
	}
	const s32 lh = menuitemListGetLineHeight(item);
	const bool focused = (tickflags & MENUTICKFLAG_ITEMISFOCUSED) != 0;

	if (item->type == MENUITEMTYPE_DROPDOWN || item->type == MENUITEMTYPE_PLAYERSTATS) {
		const s32 count = s_optionCount(item);
		s32 target = menuitemListGetOffsetY(data->list.index, item);
		const s32 m = lh * ((data->list.viewheight / 2) / lh);
		if (target < m) {
			target = m;
		}
		if (target > m + lh * count - data->list.viewheight) {
			target = m + lh * count - data->list.viewheight;
		}
		data->list.targetoffsety = (s16)target;
	}

	s_glide(data);

	const s32 count = s_optionCount(item);
	if (focused && count >= 1) {
		if ((u32)(s32)data->list.index >= (u32)count) {
			data->list.index = (s16)(count - 1);
			data->list.targetoffsety = menuitemListGetOffsetY(data->list.index, item);
		}
		const s32 move = inputs->updown + inputs->mousescroll;
		if (move) {
			const s32 prev = data->list.index;
			s32 index = prev + move;
			if (index < 0) {
				index = count - 1;
			} else if (index >= count) {
				index = 0;
			}
			data->list.index = (s16)index;
			data->list.targetoffsety = menuitemListGetOffsetY(data->list.index, item);
			if (index != prev) {
				s_ask(item, MENUOP_LISTITEMFOCUS, (uintptr_t)index);
				menuPlaySound(MENUSOUND_LISTSCROLL);
			}
		}
		if (inputs->select) {
			handlerdata set;
			memset(&set, 0, sizeof(set));
			set.list.value = (uintptr_t)(s32)data->list.index;
			set.list.aux = inputs->start ? 1 : 0;
			menuItemCall(item, MENUOP_SET, &set);
			menuPlaySound(MENUSOUND_SELECT);
			if (set.list.aux == 2) {
				inputs->start = 0;
			}
		}
		inputs->updown = 0;
	}

	handlerdata upd;
	memset(&upd, 0, sizeof(upd));
	upd.list.value = (uintptr_t)(s32)data->list.index;
	upd.list.aux = 1;
	upd.list.groupstartindex = focused ? 1 : 0;
	upd.list.previndex = data->list.index;
	menuItemCall(item, MENUOP_UPDATESELECTION, &upd);
	if ((s32)upd.list.value != upd.list.previndex) {
		data->list.index = (s16)upd.list.value;
		data->list.targetoffsety = menuitemListGetOffsetY(data->list.index, item);
	}
	return 1;
}

s32 menuitemDropdownTick(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!(tickflags & MENUTICKFLAG_ITEMISFOCUSED) || !s_hasHandler(item) || !dialog) {
		return 1;
	}
	if (dialog->dimmed && dialog->focuseditem == item) {
		menuitemListTick(item, inputs, tickflags, data);
		const bool lockable = (item->flags & MENUITEMFLAG_LOCKABLEMAJOR) ||
			(dialog->definition && (dialog->definition->flags & MENUDIALOGFLAG_DANGERWHENLOCKED));
		if (lockable && mpIsPlayerLockedOut(g_MpPlayerNum)) {
			dialog->dimmed = 0;
		}
	}
	if (dialog->dimmed && inputs->back) {
		dialog->dimmed = 0;
		inputs->back = 0;
		menuPlaySound(MENUSOUND_TOGGLEOFF);
	} else if (inputs->select) {
		if (dialog->dimmed) {
			dialog->dimmed = 0;
		} else {
			dialog->dimmed = 1;
			menuitemDropdownInit(item, data);
			uintptr_t selected = s_ask(item, MENUOP_GETSELECTEDINDEX);
			// Dropdowns and statistics items reserve this word; lists do not.
			if (item->type != MENUITEMTYPE_LIST) {
				data->dropdown.openoffset = (s16)(g_LineHeight * (s32)(s16)selected);
			}
			menuPlaySound(MENUSOUND_TOGGLEOFF);
		}
	}
	return 1;
}
