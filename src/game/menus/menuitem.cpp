/*
 * Menu items: the type dispatch, the shared item state and the simple
 * types (label, selectable, checkbox, slider, carousel).
 *
 * Index:
 *   [SECTION] shared state
 *   [SECTION] dispatch      menuitemInit, menuitemTick, menuitemGetTop
 *   [SECTION] label
 *   [SECTION] selectable
 *   [SECTION] checkbox
 *   [SECTION] slider
 *   [SECTION] carousel
 *
 * An item's state lives in the data words its menu reserved for it when the
 * dialog was laid out (menuGetItemBlocksRequired); every function here
 * writes only the members of its own type, which lie inside that
 * reservation. The initialisation runs at every dialog open, so state never
 * carries over from an earlier opening.
 *
 * The items are driven by whoever operates the dialogs: each frame the
 * driver hands every item of the current dialog the frame's input and the
 * tick flags. Handlers receive a zeroed record holding only the inputs of
 * their operation.
 */
#include "game/menuitem.h"

#include <string.h>

#include "game/menuitemsvc.h"
#include "game/menusvc.h"
#include "lib/vars.h"
#include "menu_local.h"

// [SECTION] shared state

extern "C" {
s32 g_LineHeight = 11;
s32 deferredindex = -1;
s32 g_MenuKeyboardPlayer = -1;
u8 g_KeyboardKeys[5][10] = {
	{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'},
	{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'},
	{'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T'},
	{'U', 'V', 'W', 'X', 'Y', 'Z', ' ', '?', '!', '.'},
	// Row 4 holds the four wide keys, which type nothing.
	{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
u8 g_MpSelectedPlayersForStats[MAX_MENUS];
s32 g_MenuUsingMouse;
s32 g_MouseDimmedMode;
s32 g_MouseEndDeferredSlider;
}

static handlerdata s_zeroed(void)
{
	handlerdata data;
	memset(&data, 0, sizeof(data));
	return data;
}

// [SECTION] dispatch

void menuitemInit(menuitem *item, menuitemdata *data)
{
	if (!item) {
		return;
	}
	// Types with state are only initialised when the layout gave them words.
	switch (item->type) {
	case MENUITEMTYPE_LIST:
	case MENUITEMTYPE_DROPDOWN:
		if (data) {
			menuitemDropdownInit(item, data);
		}
		break;
	case MENUITEMTYPE_SCROLLABLE:
		if (data) {
			menuitemScrollableInit(data);
		}
		break;
	case MENUITEMTYPE_SLIDER:
		if (data) {
			menuitemSliderInit(data);
		}
		break;
	case MENUITEMTYPE_KEYBOARD:
		if (data) {
			menuitemKeyboardInit(item, data);
		}
		break;
	case MENUITEMTYPE_RANKING:
		if (data) {
			menuitemRankingInit(data);
		}
		break;
	case MENUITEMTYPE_PLAYERSTATS:
		if (data) {
			menuitemPlayerStatsInit(item, data);
		}
		break;
	case MENUITEMTYPE_MARQUEE:
		if (data) {
			menuitemMarqueeInit(data);
		}
		break;
	case MENUITEMTYPE_CONTROLLER:
		if (data) {
			menuitemControllerInit(data);
		}
		break;
	default:
		break;
	}
}

/* Whether the item may be moved through but not operated this frame. */
static bool s_takesSubstitute(menuitem *item)
{
	if (g_MenuData.root == MENUROOT_12) {
		return true;
	}
	if ((item->flags & MENUITEMFLAG_LOCKABLEMINOR) && mpIsPlayerLockedOut(g_MpPlayerNum)) {
		return true;
	}
	return (item->flags & MENUITEMFLAG_WEAPONSETMATCH) && !mpWeaponSetMatches();
}

static void s_tickType(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	switch (item->type) {
	case MENUITEMTYPE_LIST:
		if (data) {
			menuitemListTick(item, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_SELECTABLE:
		menuitemSelectableTick(item, inputs, tickflags);
		break;
	case MENUITEMTYPE_SCROLLABLE:
		if (data) {
			menuitemScrollableTick(item, dialog, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_SLIDER:
		if (data) {
			menuitemSliderTick(item, dialog, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_CHECKBOX:
		menuitemCheckboxTick(item, inputs, tickflags);
		break;
	case MENUITEMTYPE_DROPDOWN:
		if (data) {
			menuitemDropdownTick(item, dialog, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_KEYBOARD:
		if (data) {
			menuitemKeyboardTick(item, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_RANKING:
		if (data) {
			menuitemRankingTick(inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_PLAYERSTATS:
		if (data) {
			menuitemPlayerStatsTick(item, dialog, inputs, tickflags, data);
		}
		break;
	case MENUITEMTYPE_CAROUSEL:
		menuitemCarouselTick(item, inputs, tickflags);
		break;
	case MENUITEMTYPE_MARQUEE:
		if (data) {
			menuitemMarqueeTick(item, data);
		}
		break;
	default:
		break;
	}
}

s32 menuitemTick(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!item || !inputs) {
		return 1;
	}
	if (!s_takesSubstitute(item)) {
		s_tickType(item, dialog, inputs, tickflags, data);
		return 1;
	}
	menuinputs substitute = *inputs;
	substitute.select = 0;
	substitute.start = 0;
	s_tickType(item, dialog, &substitute, tickflags, data);
	// What the item consumed stays consumed for the dialog.
	inputs->leftright = substitute.leftright;
	inputs->updown = substitute.updown;
	inputs->back = substitute.back;
	return 1;
}

s32 menuitemGetTop(menuitem *item, menudialog *dialog)
{
	if (!dialog) {
		return 0;
	}
	s32 rowindex = 0;
	s32 colindex = 0;
	return dialog->y + 12 + dialogFindItem(dialog, item, &rowindex, &colindex);
}

// [SECTION] label

void menuitemLabelGetColours(menuitem *item, u32 textcolour, u32 *colour1, u32 *colour2)
{
	handlerdata data = s_zeroed();
	data.label.colour1 = textcolour;
	data.label.colour2 = textcolour;
	if (item && (item->flags & MENUITEMFLAG_CUSTOMCOLOUR)) {
		menuItemCall(item, MENUOP_GETCOLOUR, &data);
	}
	*colour1 = data.label.colour1;
	*colour2 = data.label.colour2;
}

// [SECTION] selectable

s32 menuitemSelectableTick(menuitem *item, menuinputs *inputs, u32 tickflags)
{
	if (!(tickflags & MENUTICKFLAG_ITEMISFOCUSED) || !inputs->select) {
		return 1;
	}
	menuPlaySound(MENUSOUND_SELECT);
	if (item->flags & MENUITEMFLAG_SELECT_CLOSES_DIALOG) {
		menuPopDialog();
	}
	if (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG) {
		menuPushDialog(item->dialogdef);
	} else {
		handlerdata data = s_zeroed();
		menuItemCall(item, MENUOP_SET, &data);
	}
	return 1;
}

// [SECTION] checkbox

s32 menuitemCheckboxTick(menuitem *item, menuinputs *inputs, u32 tickflags)
{
	if (!(tickflags & MENUTICKFLAG_ITEMISFOCUSED) || !inputs->select) {
		return 1;
	}
	if (!item->handler || (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG)) {
		menuPlaySound(MENUSOUND_TOGGLEON);
		return 1;
	}
	handlerdata data = s_zeroed();
	if (menuItemCall(item, MENUOP_GET, &data) == 1) {
		data = s_zeroed();
		data.checkbox.value = 0;
		menuPlaySound(MENUSOUND_TOGGLEOFF);
	} else {
		data = s_zeroed();
		data.checkbox.value = 1;
		menuPlaySound(MENUSOUND_TOGGLEON);
	}
	menuItemCall(item, MENUOP_SET, &data);
	return 1;
}

// [SECTION] slider

void menuitemSliderInit(menuitemdata *data)
{
	data->slider.multiplier = 0;
}

static s32 s_sliderGet(menuitem *item)
{
	handlerdata data = s_zeroed();
	menuItemCall(item, MENUOP_GETSLIDER, &data);
	return (s16)data.slider.value;
}

static void s_sliderSet(menuitem *item, s32 value)
{
	if (item->flags & MENUITEMFLAG_SLIDER_DEFERRED) {
		deferredindex = value;
		return;
	}
	handlerdata data = s_zeroed();
	data.slider.value = (u32)value;
	menuItemCall(item, MENUOP_SET, &data);
}

static s32 s_clamp(s32 value, s32 lo, s32 hi)
{
	return value < lo ? lo : value > hi ? hi : value;
}

/* Adds amount units plus the carried thousandths; keeps the new remainder. */
static s32 s_sliderCarry(menuitemdata *data, f32 amount)
{
	f32 total = amount + data->slider.multiplier / 1000.0f;
	// Far beyond any range: the clamp that follows decides the value.
	if (total > 1000000.0f) {
		total = 1000000.0f;
	} else if (total < -1000000.0f) {
		total = -1000000.0f;
	}
	s32 whole = (s32)total;
	data->slider.multiplier = (s16)((total - (f32)whole) * 1000.0f);
	return whole;
}

s32 menuitemSliderTick(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!(tickflags & MENUTICKFLAG_ITEMISFOCUSED) || !dialog) {
		return 1;
	}
	// The value travels as a signed 16-bit number, so no range exceeds that.
	const intptr_t range = item->param3.num();
	const s32 max = range < 0 ? 0 : range > 0x7fff ? 0x7fff : (s32)range;
	const bool deferred = (item->flags & MENUITEMFLAG_SLIDER_DEFERRED) != 0;
	const bool fast = (item->flags & MENUITEMFLAG_SLIDER_FAST) != 0;
	const bool pointerdown = (inputs->select || inputs->mouseheld) && g_AllowMouseHeld && g_MenuUsingMouse;
	const s32 d = inputs->mousex - (dialog->x + dialog->width - 82);
	const bool ontrack = d >= -8 && d <= 83;

	if (!dialog->dimmed) {
		if (pointerdown && ontrack) {
			g_MouseDimmedMode = 1;
		}
		if (inputs->select) {
			dialog->dimmed = 1;
		}
		return 1;
	}

	if (pointerdown && ontrack) {
		s_sliderSet(item, s_clamp((s32)((s64)max * d / 75), 0, max));
		return 1;
	}

	s32 value;
	if (deferred) {
		if (deferredindex == -1) {
			deferredindex = s_sliderGet(item);
		}
		value = deferredindex;
	} else {
		value = s_sliderGet(item);
	}

	if (inputs->mousescroll) {
		s32 step = fast ? max / 40 : 1;
		value -= inputs->mousescroll * (step < 1 ? 1 : step);
	}
	const s32 elapsed = g_Vars.diffframe60;
	if (fast || g_Menus[g_MpPlayerNum].xrepeatmode) {
		if (inputs->leftrightheld) {
			value += s_sliderCarry(data, (f32)inputs->leftrightheld * (f32)max * (f32)elapsed / 100.0f);
		}
	} else {
		value += inputs->leftright;
	}
	const s32 deflection = inputs->xaxis < 0 ? -inputs->xaxis : inputs->xaxis;
	if ((deflection >= 40 || (fast && deflection)) && deflection > 20) {
		f32 amount = (deflection - 20) * 0.0625f * (f32)max * (f32)elapsed / 100.0f;
		value += s_sliderCarry(data, inputs->xaxis < 0 ? -amount : amount);
	}
	value = s_clamp(value, 0, max);
	inputs->leftright = 0;
	s_sliderSet(item, value);

	if (inputs->select || g_MouseEndDeferredSlider) {
		if (deferred && deferredindex != -1) {
			handlerdata set = s_zeroed();
			set.slider.value = (u32)deferredindex;
			menuItemCall(item, MENUOP_SET, &set);
			deferredindex = -1;
		}
		dialog->dimmed = 0;
	}
	return 1;
}

// [SECTION] carousel

s32 menuitemCarouselTick(menuitem *item, menuinputs *inputs, u32 tickflags)
{
	const bool driven = (tickflags & MENUTICKFLAG_ITEMISFOCUSED) || (item->flags & MENUITEMFLAG_CAROUSEL_ALWAYSTICK);
	if (!driven || !item->handler || (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG)) {
		return 1;
	}
	handlerdata data = s_zeroed();
	const bool operable = !(item->flags & MENUITEMFLAG_LOCKABLEMINOR) || !mpIsPlayerLockedOut(g_MpPlayerNum);
	if (inputs->leftright && operable) {
		handlerdata q = s_zeroed();
		menuItemCall(item, MENUOP_GETOPTIONCOUNT, &q);
		const s32 count = q.carousel.value;
		q = s_zeroed();
		menuItemCall(item, MENUOP_GETSELECTEDINDEX, &q);
		const s32 current = q.carousel.value;
		if (count > 0) {
			const s32 dir = inputs->leftright < 0 ? -1 : 1;
			s32 index = current;
			bool found = false;
			// One full round at most: when every option is locked the
			// carousel keeps its option and sets nothing.
			for (s32 step = 0; step < count; step++) {
				index += dir;
				if (index >= count) {
					index = 0;
				} else if (index < 0) {
					index = count - 1;
				}
				handlerdata locked = s_zeroed();
				locked.carousel.value = index;
				if (!menuItemCall(item, MENUOP_CHECKOPTIONLOCKED, &locked)) {
					found = true;
					break;
				}
			}
			if (found) {
				data.carousel.value = index;
				data.carousel.shoulder = inputs->shoulder;
				handlerdata set = data;
				menuItemCall(item, MENUOP_SET, &set);
			}
		}
	}
	menuItemCall(item, MENUOP_ITEMTICK, &data);
	return 1;
}
