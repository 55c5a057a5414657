/*
 * Menu items: the on-screen keyboard.
 *
 * A 10 x 6 cursor grid: rows 0 to 3 type the characters of g_KeyboardKeys,
 * row 4 holds four wide keys (delete at column 0, caps at 2, cancel at 5,
 * OK at 8; the cursor rests only there) and row 5 one key that switches
 * typing on the physical keyboard on and off (column 0). One player at a
 * time types physically (g_MenuKeyboardPlayer).
 *
 * The text lives in the item's state, at most 17 characters and always
 * terminated, including after every handler call. Confirming sends
 * MENUOP_SETTEXT, pops the dialog, then sends MENUOP_SET; MENUOP_SET gets
 * a copy of the text, because the pop hands the item's state words back
 * to the menu and a handler that pushes a dialog reuses them. A blank text
 * (empty or spaces) is never confirmed.
 */
#include <string.h>

#include "console.h"
#include "game/menuitem.h"
#include "game/menusvc.h"
#include "input.h"
#include "menu_local.h"

/* Modifier bits of the keyboard state: either Shift, and Caps Lock. */
#define KEYMOD_SHIFT 0x0003
#define KEYMOD_CAPS  0x2000

static void s_terminate(menuitemdata *data)
{
	data->keyboard.string[MENUKEYBOARD_LEN - 1] = '\0';
}

static void s_send(menuitem *item, s32 op, char *text)
{
	handlerdata data;
	memset(&data, 0, sizeof(data));
	data.keyboard.string = text;
	menuItemCall(item, op, &data);
}

s32 menuitemKeyboardIsStringEmptyOrSpaces(const char *text)
{
	if (!text) {
		return 1;
	}
	for (const char *p = text; *p; p++) {
		if (*p != ' ') {
			return 0;
		}
	}
	return 1;
}

void menuitemKeyboardInit(menuitem *item, menuitemdata *data)
{
	memset(data->keyboard.string, 0, sizeof(data->keyboard.string));
	s_send(item, MENUOP_GETTEXT, data->keyboard.string);
	s_terminate(data);
	data->keyboard.col = 0;
	data->keyboard.row = 4;
	data->keyboard.capslock = 0;
	data->keyboard.capseffective = 0;
}

/* The resting column of row 4 for any column. */
static s8 s_row4Column(s32 col)
{
	if (col >= 8) {
		return 8;
	}
	if (col >= 5) {
		return 5;
	}
	if (col >= 2) {
		return 2;
	}
	return 0;
}

static bool s_row4Rests(s32 col)
{
	return col == 0 || col == 2 || col == 5 || col == 8;
}

/* OK: SETTEXT, pop, SET. The caller has checked the text is not blank. */
static void s_confirm(menuitem *item, menuitemdata *data)
{
	char copy[MENUKEYBOARD_LEN];
	s_send(item, MENUOP_SETTEXT, data->keyboard.string);
	s_terminate(data);
	memcpy(copy, data->keyboard.string, sizeof(copy));
	menuPopDialog();
	s_send(item, MENUOP_SET, copy);
	copy[MENUKEYBOARD_LEN - 1] = '\0';
}

s32 menuitemKeyboardTick(menuitem *item, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!(tickflags & MENUTICKFLAG_ITEMISFOCUSED)) {
		return 1;
	}
	menuitemdata_keyboard *kb = &data->keyboard;
	const s32 maxlen = item->param ? item->param : 10;
	const bool hashandler = item->handler && !(item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG);
	const s8 oldcol = kb->col;
	const s8 oldrow = kb->row;
	bool select = inputs->select != 0;

	// 1. Pointer over the grid.
	menu *m = &g_Menus[g_MpPlayerNum];
	if (m->curdialog && g_MenuUsingMouse && !inputs->leftright && !inputs->updown) {
		const s32 dx = m->curdialog->x;
		const s32 top = menuitemGetTop(item, m->curdialog);
		if (inputs->mousex > dx + 4 && inputs->mousex < dx + 124 && inputs->mousey > top + 12 &&
				inputs->mousey < top + 78) {
			kb->row = (s8)((inputs->mousey - top - 12) / 11);
			kb->col = (s8)((inputs->mousex - dx - 4) / 12);
			if (kb->row == 4) {
				kb->col = s_row4Column(kb->col);
			} else if (kb->row == 5) {
				kb->col = 0;
			}
		}
	}

	// 2. Left and right.
	if (inputs->leftright) {
		const s32 dir = inputs->leftright < 0 ? -1 : 1;
		if (kb->row == 5) {
			kb->col = 0;
		} else {
			s32 col = kb->col;
			do {
				col += dir;
				if (col < 0) {
					col = 9;
				} else if (col > 9) {
					col = 0;
				}
			} while (kb->row == 4 && !s_row4Rests(col));
			kb->col = (s8)col;
		}
	}

	// 3. Up and down.
	if (inputs->updown) {
		s32 row = kb->row + (inputs->updown < 0 ? -1 : 1);
		if (row < 0) {
			row = 5;
		} else if (row > 5) {
			row = 0;
		}
		kb->row = (s8)row;
		if (row == 4) {
			kb->col = s_row4Column(kb->col);
		} else if (row == 5) {
			kb->col = 0;
		}
	}

	// 4.
	if (kb->col != oldcol || kb->row != oldrow) {
		menuPlaySound(MENUSOUND_KEYBOARDCURSOR);
	}

	// 5.
	bool del = inputs->back2 != 0;

	// 6. Start confirms.
	if (inputs->start) {
		if (hashandler && !menuitemKeyboardIsStringEmptyOrSpaces(kb->string)) {
			menuPlaySound(MENUSOUND_SELECT);
			inputs->start = 0;
			s_confirm(item, data);
			return 1;
		}
		inputs->start = 0;
	}

	// 7. Physical typing.
	if (g_MenuKeyboardPlayer == g_MpPlayerNum) {
		const u32 mods = inputGetKeyModState();
		bool caps = (mods & KEYMOD_CAPS) != 0;
		if (mods & KEYMOD_SHIFT) {
			caps = !caps;
		}
		kb->capslock = caps ? 1 : 0;
		const s32 before = (s32)strlen(kb->string);
		s32 cursor = before;
		// Room for maxlen - 2 characters, and never past the edit buffer.
		s32 size = maxlen - 1;
		if (size > MENUKEYBOARD_LEN) {
			size = MENUKEYBOARD_LEN;
		}
		s32 result = size > 0 ? inputTextHandler(kb->string, (u32)size, &cursor, 1) : 0;
		s_terminate(data);
		if (result == -1) {
			kb->row = 5;
			kb->col = 0;
			select = true;
		} else if (result == 1) {
			kb->row = 4;
			kb->col = 8;
			select = true;
			g_MenuKeyboardPlayer = -1;
			inputStopTextInput();
		} else if ((s32)strlen(kb->string) > before) {
			menuPlaySound(MENUSOUND_FOCUS);
		}
	}

	// 8. Select.
	if (select) {
		if (kb->row == 4) {
			if (kb->col == 0) {
				del = true;
			} else if (kb->col == 2) {
				kb->capslock = !kb->capslock;
			} else if (kb->col == 8) {
				if (!menuitemKeyboardIsStringEmptyOrSpaces(kb->string)) {
					inputs->select = 0;
					if (hashandler) {
						s_confirm(item, data);
					} else {
						menuPopDialog();
					}
					menuPlaySound(MENUSOUND_SELECT);
					return 1;
				}
			} else if (kb->col == 5) {
				inputs->select = 0;
				menuPopDialog();
				menuPlaySound(MENUSOUND_CANCEL);
				return 1;
			}
		} else if (kb->row == 5) {
			if (!conIsOpen()) {
				if (g_MenuKeyboardPlayer == -1) {
					g_MenuKeyboardPlayer = g_MpPlayerNum;
					inputClearLastTextChar();
					inputStartTextInput();
					menuPlaySound(MENUSOUND_SELECT);
				} else {
					g_MenuKeyboardPlayer = -1;
					inputStopTextInput();
					menuPlaySound(MENUSOUND_CANCEL);
				}
			}
		} else if (kb->row >= 0 && kb->row < 4 && kb->col >= 0 && kb->col < 10) {
			const s32 len = (s32)strlen(kb->string);
			if (len < maxlen && len < MENUKEYBOARD_LEN - 1) {
				char c = (char)g_KeyboardKeys[kb->row][kb->col];
				if (c >= 'A' && c <= 'Z' && !kb->capseffective) {
					c = (char)(c - 'A' + 'a');
				}
				kb->string[len] = c;
				kb->string[len + 1] = '\0';
				if (item->param3.num() == 0 && item->param3.kind == MENUREF_NUMBER) {
					s32 h = 0;
					s32 w = 0;
					textMeasure(&h, &w, kb->string, g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
					if (w > 58) {
						del = true;
					}
				}
				if (!del) {
					menuPlaySound(MENUSOUND_FOCUS);
				}
			}
		}
	}

	// 9. Delete.
	if (del && kb->string[0]) {
		menuPlaySound(MENUSOUND_FOCUS);
		kb->string[strlen(kb->string) - 1] = '\0';
	}

	// 10. Caps effect.
	const u8 effective = (kb->capslock ? 1 : 0) ^ (inputs->shoulder ? 1 : 0);
	if (effective != kb->capseffective) {
		kb->capseffective = effective;
		menuPlaySound(effective ? MENUSOUND_TOGGLEON : MENUSOUND_TOGGLEOFF);
	}
	return 1;
}
