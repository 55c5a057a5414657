/* Drivers over the real menu engine for the item tests (see menuitem_fixture.h). */
#include "menuitem_fixture.h"

#include <string.h>

#include "lib/vars.h"

// Answers the engine's item calls from test data: a call is first copied into g_ItemCalls, then
// answered from the FakeItem stored under the item's address. A SET on a type that holds a value
// writes back into that model, so the next question sees the change. Tests reset first, fill in
// models and push a dialog, and only then focus, tick or look up state, because those helpers work
// on the current dialog of g_MpPlayerNum.
std::map<menuitem *, FakeItem> g_FakeItems;
std::vector<ItemCall> g_ItemCalls;
std::vector<s32> g_MenuSoundsPlayed;

void menuitemFixtureReset(void)
{
	menuFixtureReset(1);
	// Models are keyed by item address and tests build items as locals, so an entry left behind
	// could be picked up by another item at the same address.
	g_FakeItems.clear();
	g_ItemCalls.clear();
	g_MenuSoundsPlayed.clear();
	g_LineHeight = 11;
	// -1 means that no slider value is waiting to be sent.
	deferredindex = -1;
	g_MenuKeyboardPlayer = -1;
	memset(g_MpSelectedPlayersForStats, 0, sizeof(g_MpSelectedPlayersForStats));
	g_MenuUsingMouse = 0;
	g_MouseDimmedMode = 0;
	g_MouseEndDeferredSlider = 0;
	g_AllowMouseHeld = 0;
	memset(&g_Briefing, 0, sizeof(g_Briefing));
	menuitemFixtureSetElapsed(1);
}

void menuitemFixtureSetElapsed(s32 sixtieths)
{
	g_Vars.diffframe60 = sixtieths;
	g_Vars.diffframe60f = (f32)sixtieths;
	// Four 240ths pass per 60th, so 4 sixtieths give 16; the integer and float copies must agree.
	g_Vars.diffframe240 = sixtieths * 4;
	g_Vars.diffframe240f = (f32)(sixtieths * 4);
}

MenuItemHandlerResult menuitemFixtureHandler(s32 op, menuitem *item, handlerdata *data)
{
	// Indexing creates a default model for an item that no test has described.
	FakeItem &f = g_FakeItems[item];
	ItemCall call{op, item, data->list.value, data->list.aux, data->list.groupstartindex, data->list.previndex, "",
		g_Menus[g_MpPlayerNum].depth};
	// The log keeps its own copy of the string; for GETTEXT that is what the buffer held before
	// the answer below overwrites it.
	if ((op == MENUOP_SETTEXT || op == MENUOP_GETTEXT || (op == MENUOP_SET && item->type == MENUITEMTYPE_KEYBOARD)) &&
			data->keyboard.string) {
		call.text = data->keyboard.string;
	}
	if (item->type == MENUITEMTYPE_CAROUSEL) {
		call.value = (uintptr_t)data->carousel.value;
		call.aux = (s32)data->carousel.shoulder;
	}
	if (item->type == MENUITEMTYPE_CHECKBOX || item->type == MENUITEMTYPE_SLIDER) {
		call.value = data->checkbox.value;
	}
	// Logged before the switch, so value and aux are what the engine passed in; a SET that writes
	// 2 into aux below still shows its incoming aux.
	g_ItemCalls.push_back(call);

	switch (op) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)f.count;
		break;
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = f.groups.size();
		break;
	case MENUOP_GETGROUPSTARTINDEX:
		// A group number past the end answers 0 instead of reading outside the vector.
		data->list.groupstartindex = data->list.value < f.groups.size() ? f.groups[data->list.value] : 0;
		break;
	case MENUOP_GETLINEHEIGHT:
		if (f.lineheight) {
			data->list.value = (uintptr_t)f.lineheight;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = f.selected;
		break;
	case MENUOP_UPDATESELECTION:
		if (f.updateselection >= 0) {
			data->list.value = (uintptr_t)f.updateselection;
		}
		break;
	case MENUOP_CHECKOPTIONLOCKED:
		return f.locked.count(data->carousel.value) ? 1 : 0;
	case MENUOP_GET:
		return (uintptr_t)f.checked;
	case MENUOP_GETSLIDER:
		data->slider.value = (u32)f.slider;
		break;
	case MENUOP_GETTEXT:
		strncpy(data->keyboard.string, f.text.c_str(), MENUKEYBOARD_LEN);
		break;
	case MENUOP_SETTEXT:
		f.text = data->keyboard.string;
		break;
	case MENUOP_GETCOLOUR:
		if (f.colour1) {
			data->label.colour1 = f.colour1;
		}
		if (f.colour2) {
			data->label.colour2 = f.colour2;
		}
		break;
	case MENUOP_SET:
		switch (item->type) {
		case MENUITEMTYPE_CHECKBOX:
			f.checked = (s32)data->checkbox.value;
			break;
		case MENUITEMTYPE_SLIDER:
			f.slider = (s32)data->slider.value;
			break;
		case MENUITEMTYPE_CAROUSEL:
			f.selected = (uintptr_t)data->carousel.value;
			break;
		case MENUITEMTYPE_KEYBOARD:
			f.settext = data->keyboard.string ? data->keyboard.string : "";
			break;
		case MENUITEMTYPE_LIST:
		case MENUITEMTYPE_DROPDOWN:
		case MENUITEMTYPE_PLAYERSTATS:
			f.selected = data->list.value;
			if (f.consumeStart) {
				data->list.aux = 2;
			}
			break;
		default:
			break;
		}
		break;
	default:
		break;
	}
	return 0;
}

std::vector<s32> menuitemFixtureOps(menuitem *item)
{
	std::vector<s32> ops;
	for (const ItemCall &c : g_ItemCalls) {
		if (!item || c.item == item) {
			ops.push_back(c.op);
		}
	}
	return ops;
}

std::vector<ItemCall> menuitemFixtureCalls(menuitem *item, s32 op)
{
	std::vector<ItemCall> calls;
	for (const ItemCall &c : g_ItemCalls) {
		if (c.item == item && c.op == op) {
			calls.push_back(c);
		}
	}
	return calls;
}

menudialog *menuitemFixtureDialog(void)
{
	return g_Menus[g_MpPlayerNum].curdialog;
}

menuitemdata *menuitemFixtureData(menuitem *item)
{
	menudialog *dialog = menuitemFixtureDialog();
	if (!dialog) {
		return nullptr;
	}
	menu *m = &g_Menus[g_MpPlayerNum];
	for (s32 c = 0; c < dialog->numcols; c++) {
		menucolumn *col = &m->cols[dialog->colstart + c];
		for (s32 r = 0; r < col->numrows; r++) {
			menurow *row = &m->rows[col->rowstart + r];
			// A row knows its item only by index into the definition, so the match is by address.
			// An item that is not in this dialog gives null too.
			if (&dialog->definition->items[row->itemindex] == item) {
				return row->blockindex >= 0 ? reinterpret_cast<menuitemdata *>(&m->blocks[row->blockindex]) : nullptr;
			}
		}
	}
	return nullptr;
}

void menuitemFixtureFocus(menuitem *item)
{
	menuitemFixtureDialog()->focuseditem = item;
}

// Inputs arrives by value, so the caller's builder stays unchanged and consumption shows only in
// the returned record. A dialog must be open.
menuinputs menuitemFixtureTick(menuitem *item, Inputs inputs)
{
	menudialog *dialog = menuitemFixtureDialog();
	u32 flags = MENUTICKFLAG_DIALOGISCURRENT;
	if (dialog->focuseditem == item) {
		flags |= MENUTICKFLAG_ITEMISFOCUSED;
		if (dialog->dimmed) {
			flags |= MENUTICKFLAG_DIALOGISDIMMED;
		}
	}
	menuitemTick(item, dialog, &inputs.in, flags, menuitemFixtureData(item));
	return inputs.in;
}

// The linker's wrap option redirects calls of menuPlaySound to this exact symbol, hence the C
// linkage.
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	g_MenuSoundsPlayed.push_back(menusound);
}
