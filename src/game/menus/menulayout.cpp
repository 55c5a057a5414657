/*
 * Menu engine: dialog layout, item sizes and focus.
 *
 * Index:
 *   [SECTION] allocation    columns, rows and state words of an opening dialog
 *   [SECTION] sizes         item sizes and the dialog's content size
 *   [SECTION] focus         disabled and focusable items, the initial focus
 *   [SECTION] placement     available area, position, off-screen siblings
 *   [SECTION] reveal timers
 *   [SECTION] projection    the world point of the HUD piece
 *
 * A player's open dialogs share three pools, allocated stack-wise: 12
 * columns, 88 rows and 80 u32 state words. A dialog owns `numcols` columns
 * from `colstart` and its state words from `blockstart`; each column owns
 * `numrows` rows from `rowstart`; a row names its item, its measured height
 * and its first state word (-1 for none). The first item and every item
 * with MENUITEMFLAG_NEWCOLUMN open a column. Closing a layer rewinds the
 * three ends. A dialog that would pass a pool is refused before anything
 * is allocated.
 *
 * An item measured 0 high is hidden and counts as disabled; the initial
 * focus is the first focusable item visiting columns left to right (or
 * right to left), else the first item of the array.
 */
#include <string.h>

#include "game/camera.h"
#include "game/menu.h"
#include "game/menusvc.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "menu_local.h"
#include "system.h"

// Focus, placement and timer functions reach their menu through g_MpPlayerNum, while the
// allocation and content size functions take it as a parameter. g_MpPlayerNum must therefore name
// the dialog's own player before they are called, or the row and column indices are looked up in
// another player's pools.
static menu *s_menu(void)
{
	return &g_Menus[g_MpPlayerNum];
}

// [SECTION] allocation

void menuGetItemBlocksRequired(menuitem *item, s32 *count)
{
	// Types that reach the default leave *count untouched, so the caller must set it to 0 first,
	// as s_itemBlocks does. An item that used more words than it is given here would run into the
	// words of the next row.
	switch (item->type) {
	case MENUITEMTYPE_LIST:
	case MENUITEMTYPE_16:
	case MENUITEMTYPE_22:
		*count = 3;
		break;
	case MENUITEMTYPE_SCROLLABLE:
	case MENUITEMTYPE_MARQUEE:
	case MENUITEMTYPE_CONTROLLER:
		*count = 2;
		break;
	case MENUITEMTYPE_SLIDER:
	case MENUITEMTYPE_CHECKBOX:
	case MENUITEMTYPE_RANKING:
	case MENUITEMTYPE_20:
	case MENUITEMTYPE_24:
		*count = 1;
		break;
	case MENUITEMTYPE_DROPDOWN:
		*count = 4;
		break;
	case MENUITEMTYPE_PLAYERSTATS:
		*count = 5;
		break;
	case MENUITEMTYPE_KEYBOARD:
		*count = 6;
		break;
	default:
		break;
	}
}

static s32 s_itemBlocks(menuitem *item)
{
	s32 count = 0;
	menuGetItemBlocksRequired(item, &count);
	return count;
}

// Counts by the same column rule as func0f0f1d6c. The two must stay in step, or the check in
// menuLayoutFits no longer covers what is allocated. A dialog without items needs nothing and
// returns true. On false the count was cut short and the three totals are partial.
bool menuLayoutNeeds(menudialogdef *dialogdef, s32 *cols, s32 *rows, s32 *blocks)
{
	*cols = *rows = *blocks = 0;
	if (!dialogdef->items) {
		return true;
	}
	for (menuitem *item = dialogdef->items; item->type != MENUITEMTYPE_END; item++) {
		// More items than the pools hold: stop before reading on.
		if (*rows > MENU_MAX_ROWS) {
			// With 88 rows in the pool, items 0 to 88 are counted and the walk ends here on the
			// 90th element, so even a long table is followed no further.
			return false;
		}
		if (*rows == 0 || (item->flags & MENUITEMFLAG_NEWCOLUMN)) {
			(*cols)++;
		}
		(*rows)++;
		*blocks += s_itemBlocks(item);
	}
	return true;
}

bool menuLayoutFits(menudialogdef *dialogdef, menu *m)
{
	s32 cols, rows, blocks;
	bool bounded = menuLayoutNeeds(dialogdef, &cols, &rows, &blocks);
	// The totals are added to the current ends, so the room left by the open dialogs decides: with
	// colend at 10, a dialog of 2 columns fits the pool of 12 and one of 3 is refused. An exact
	// fill is accepted.
	if (bounded && m->colend + cols <= MENU_MAX_COLS && m->rowend + rows <= MENU_MAX_ROWS
			&& m->blockend + blocks <= MENU_MAX_BLOCKS) {
		return true;
	}
	sysLogPrintf(LOG_WARNING,
		"MENU: dialog def %p refused: its layout needs %d column(s), %d row(s), %d state word(s) with %d/%d/%d in use "
		"(pools of %d/%d/%d)",
		(void *)dialogdef, cols, rows, blocks, m->colend, m->rowend, m->blockend, MENU_MAX_COLS, MENU_MAX_ROWS,
		MENU_MAX_BLOCKS);
	return false;
}

// Returns 1 when the layout is allocated and 0 when it is refused. The start fields and a numcols
// of 0 are set before the check, so a refused dialog has no columns for later loops to visit.
// Widths and heights stay 0 until dialogCalculateContentSize measures them.
s32 func0f0f1d6c(menudialogdef *dialogdef, menudialog *dialog, menu *m)
{
	dialog->colstart = (u8)m->colend;
	dialog->blockstart = (u16)m->blockend;
	dialog->numcols = 0;
	if (!menuLayoutFits(dialogdef, m)) {
		return 0;
	}
	if (!dialogdef->items) {
		return 1;
	}
	s32 index = 0;
	for (menuitem *item = dialogdef->items; item->type != MENUITEMTYPE_END; item++, index++) {
		// The index test opens the first column whether or not the first item carries the flag,
		// and opens only one if it does. Four items with the flag on the third give two columns of
		// two rows, the second with a rowstart two higher.
		if (index == 0 || (item->flags & MENUITEMFLAG_NEWCOLUMN)) {
			menucolumn *col = &m->cols[m->colend++];
			col->width = 0;
			col->height = 0;
			col->numrows = 0;
			col->rowstart = (u16)m->rowend;
			dialog->numcols++;
		}
		menurow *row = &m->rows[m->rowend++];
		row->itemindex = (u8)index;
		row->height = 0;
		s32 words = s_itemBlocks(item);
		// The pool check keeps the narrow types sufficient: the highest item index is 87 and the
		// highest state word 79, which fits an s8 and leaves -1 free to mean that the row has no
		// state.
		row->blockindex = words > 0 ? (s8)m->blockend : -1;
		m->blockend += words;
		// colend - 1 is the column opened last. The first pass of the loop has opened one, so the
		// row is counted in this dialog's column and not in one of the dialog below.
		m->cols[m->colend - 1].numrows++;
	}
	return 1;
}

// [SECTION] sizes

static void s_fontFor(u32 flags, fontchar **chars, font **fnt)
{
	*chars = g_CharsHandelGothicSm;
	*fnt = g_FontHandelGothicSm;
	if (flags & MENUITEMFLAG_SMALLFONT) {
		*chars = g_CharsHandelGothicXs;
		*fnt = g_FontHandelGothicXs;
	}
	// Tested after the small font, so an item with both flags gets the big one.
	if (flags & MENUITEMFLAG_BIGFONT) {
		*chars = g_CharsHandelGothicMd;
		*fnt = g_FontHandelGothicMd;
	}
}

static void s_measure(const char *text, fontchar *chars, font *fnt, s32 *width, s32 *height)
{
	s32 w = 0;
	s32 h = 0;
	if (text) {
		// textMeasure takes the height before the width, the reverse of this function's own order.
		// Null text skips the call and measures 0 by 0, which lets callers pass a title or option
		// that did not resolve.
		textMeasure(&h, &w, text, chars, fnt, 0);
	}
	*width = w;
	*height = h;
}

// Adds padding to the text and then the width of a value beside it. A text 50 wide and 10 high
// with a value 20 wide and no flags gives 50 + 28 + 20 + 5 = 103 by 13. Null text leaves 0 by 0,
// which hides the item, but an empty text with the big font still measures 36 by 26.
static void s_labelSize(menuitem *item, s32 *width, s32 *height)
{
	char *text = menuResolveParam2Text(item);
	*width = 0;
	*height = 0;
	if (!text) {
		return;
	}
	fontchar *chars;
	font *fnt;
	s_fontFor(item->flags, &chars, &fnt);
	if (text[0] != '\0') {
		s32 tw, th;
		s_measure(text, chars, fnt, &tw, &th);
		*width = tw + ((item->flags & (MENUITEMFLAG_COMPACT | MENUITEMFLAG_COMPACTVALUE)) ? 8 : 28);
		*height = th + ((item->flags & MENUITEMFLAG_SMALLFONT) ? 1 : 3);
		if (!(item->flags & (MENUITEMFLAG_BIGFONT | MENUITEMFLAG_NOVALUE))) {
			char *value;
			// With the literal flag, param3 is used only when it holds a literal itself. Any other
			// kind counts as no value and is not passed to menuResolveText.
			if (item->flags & MENUITEMFLAG_LITERAL_TEXT) {
				value = item->param3.kind == MENUREF_LITERAL ? const_cast<char *>(item->param3.text) : nullptr;
			} else {
				value = menuResolveText(item->param3, item);
			}
			if (value && value[0] != '\0') {
				s32 vw, vh;
				s_measure(value, chars, fnt, &vw, &vh);
				*width += vw + ((item->flags & MENUITEMFLAG_COMPACTVALUE) ? -1 : 5);
			}
		}
	}
	if (item->flags & MENUITEMFLAG_BIGFONT) {
		*height = 26;
		*width += 36;
	}
	// An empty label one pixel lower stays at 0 high, so it stays hidden.
	if ((item->flags & MENUITEMFLAG_LESSHEIGHT) && *height > 0) {
		*height -= 1;
	}
}

static s32 s_countObjectives(void)
{
	s32 difficulty = lvGetDifficulty();
	s32 count = 0;
	for (s32 i = 0; i < 6; i++) {
		// The difficulties are a bit mask with one bit for each level: difficulty 2 tests bit
		// value 4. A slot without a name is not counted, whatever its mask says.
		if (menuBriefingObjectiveName(i) != 0 && (menuBriefingObjectiveDifficulties(i) & (1 << difficulty))) {
			count++;
		}
	}
	return count;
}

// Reports 0 by 0 for a hidden item. Callers must preset both outputs to 0, because an objectives
// item with a param above 2 returns without writing them. dialog may be null, as only the slider
// case reads it. Each call asks the item's handler again, and focus queries come through here too,
// so a handler's answers can change the layout between calls.
void menuCalculateItemSize(menuitem *item, s16 *width, s16 *height, menudialog *dialog)
{
	if (menuItemCall(item, MENUOP_CHECKHIDDEN, nullptr)) {
		*width = 0;
		*height = 0;
		return;
	}
	s32 w = 0;
	s32 h = 0;
	// Both parameters are read as numbers for every type, though for labels, checkboxes and
	// dropdowns they are resolved as text. Only the cases that treat them as sizes or variants
	// look at p2 and p3.
	s32 p2 = (s32)item->param2.num();
	s32 p3 = (s32)item->param3.num();
	switch (item->type) {
	case MENUITEMTYPE_LABEL:
	case MENUITEMTYPE_SELECTABLE:
		s_labelSize(item, &w, &h);
		break;
	case MENUITEMTYPE_LIST:
		w = p2 >= 1 ? p2 : ((item->flags & MENUITEMFLAG_LIST_WIDE) ? 180 : 80);
		h = p3 >= 1 ? p3 : 121;
		break;
	case MENUITEMTYPE_SCROLLABLE:
		w = p2 >= 1 ? p2 : 240;
		h = p3 >= 1 ? p3 : 150;
		break;
	case MENUITEMTYPE_OBJECTIVES: {
		s32 count = s_countObjectives();
		// The param picks the height of one objective. With five counted, the heights are 99, 79
		// and 159 for params 0, 1 and 2. With none counted 9 remains, so the item is not taken as
		// hidden.
		if (item->param == 0) {
			w = 240;
			h = count * 18 + 9;
		} else if (item->param == 1) {
			w = 240;
			h = count * 14 + 9;
		} else if (item->param == 2) {
			w = 120;
			h = count * 30 + 9;
		} else {
			return;
		}
		break;
	}
	case MENUITEMTYPE_07:
		w = 120;
		h = 120;
		break;
	case MENUITEMTYPE_SEPARATOR:
		w = p2 != 0 ? p2 : 1;
		h = 5;
		break;
	case MENUITEMTYPE_SLIDER:
		if (dialog && dialog->mpsetupstyle) {
			w = 120;
			h = 22;
		} else if (item->flags & MENUITEMFLAG_SLIDER_TALL) {
			w = 120;
			h = 22;
		} else if (item->flags & MENUITEMFLAG_SLIDER_LONG) {
			w = 200;
			h = 12;
		} else {
			w = 150;
			h = 12;
		}
		break;
	case MENUITEMTYPE_CHECKBOX: {
		char *text = menuResolveParam2Text(item);
		h = 12;
		// Text that does not resolve gives a fixed width of 120. An empty text leaves the width at
		// 0 but keeps the height of 12, so a checkbox without a label still has its row and can
		// take the focus.
		if (!text) {
			w = 120;
		} else if (text[0] != '\0') {
			fontchar *chars = (item->flags & MENUITEMFLAG_SMALLFONT) ? g_CharsHandelGothicXs : g_CharsHandelGothicSm;
			font *fnt = (item->flags & MENUITEMFLAG_SMALLFONT) ? g_FontHandelGothicXs : g_FontHandelGothicSm;
			s32 tw, th;
			s_measure(text, chars, fnt, &tw, &th);
			w = tw + 34;
		}
		break;
	}
	case MENUITEMTYPE_DROPDOWN: {
		char *text = menuResolveParam2Text(item);
		// An empty label hides the whole dropdown by leaving both sizes at 0. A missing one does
		// not: it measures 0 wide and still yields a row 20 by 12.
		if (text && text[0] == '\0') {
			break;
		}
		s32 tw, th;
		s_measure(text, g_CharsHandelGothicSm, g_FontHandelGothicSm, &tw, &th);
		w = tw + 20;
		h = 12;
		if (item->handler) {
			handlerdata data;
			memset(&data, 0, sizeof(data));
			menuItemCall(item, MENUOP_GETSELECTEDINDEX, &data);
			// The selected index comes back in dropdown.value and goes out in list.value, so it is
			// saved before the record is cleared for the second call. The width follows the
			// current choice: a label of 40 and an option of 30 give 40 + 20 + 30 + 10 = 100.
			uintptr_t index = data.dropdown.value;
			memset(&data, 0, sizeof(data));
			data.list.value = index;
			char *option = reinterpret_cast<char *>(menuItemCall(item, MENUOP_GETOPTIONTEXT, &data));
			s32 ow, oh;
			s_measure(option, g_CharsHandelGothicSm, g_FontHandelGothicSm, &ow, &oh);
			w += ow + 10;
		}
		break;
	}
	case MENUITEMTYPE_KEYBOARD:
		w = 130;
		h = 84;
		break;
	case MENUITEMTYPE_RANKING:
		w = 125;
		h = 58;
		break;
	case MENUITEMTYPE_PLAYERSTATS:
		w = 125;
		h = 68;
		break;
	case MENUITEMTYPE_16:
		w = h = p2 != 0 ? p2 + 2 : 66;
		break;
	case MENUITEMTYPE_CAROUSEL:
		w = 130;
		h = p3;
		break;
	case MENUITEMTYPE_MODEL:
		w = p2;
		h = p3;
		break;
	case MENUITEMTYPE_19:
		w = 70;
		h = 50;
		break;
	case MENUITEMTYPE_20:
		w = 90;
		h = 54;
		break;
	case MENUITEMTYPE_METER:
		w = 24;
		h = 6;
		break;
	case MENUITEMTYPE_22:
		w = 66;
		h = 66;
		break;
	case MENUITEMTYPE_MARQUEE:
		w = 1;
		h = (item->flags & MENUITEMFLAG_SMALLFONT) ? 11 : 13;
		break;
	case MENUITEMTYPE_24:
		w = 210;
		h = p2 == 1 ? 170 : 126;
		break;
	case MENUITEMTYPE_CONTROLLER:
		w = 230;
		h = 150;
		break;
	default:
		w = 80;
		h = 12;
		break;
	}
	*width = (s16)w;
	*height = (s16)h;
}

// Stores the row heights that dialogFindItem and dialogFindItemAtColY add up, so it must run after
// func0f0f1d6c and again when items appear or vanish. A column is as wide as its widest item and
// as high as their sum. Columns of 80 by 60 and 120 by 36 make a dialog 200 by 72, unless its
// title is wider.
void dialogCalculateContentSize(menudialogdef *dialogdef, menudialog *dialog, menu *m)
{
	s32 contentwidth = 0;
	s32 contentheight = 0;
	for (s32 c = 0; c < dialog->numcols; c++) {
		menucolumn *col = &m->cols[dialog->colstart + c];
		s32 colwidth = 0;
		s32 colheight = 0;
		for (s32 r = 0; r < col->numrows; r++) {
			menurow *row = &m->rows[col->rowstart + r];
			s16 w = 0;
			s16 h = 0;
			menuCalculateItemSize(&dialogdef->items[row->itemindex], &w, &h, dialog);
			row->height = h;
			if (w > colwidth) {
				colwidth = w;
			}
			colheight += h;
		}
		col->width = (s16)colwidth;
		col->height = (s16)colheight;
		contentwidth += colwidth;
		if (colheight > contentheight) {
			contentheight = colheight;
		}
	}

	s32 titlewidth, titleheight;
	s_measure(menuResolveDialogTitle(dialogdef), g_CharsHandelGothicSm, g_FontHandelGothicSm, &titlewidth, &titleheight);
	switch (g_MenuData.root) {
	case 3: case 4: case 5: case 11:
		titlewidth += 17;
		break;
	default:
		titlewidth += 8;
		break;
	}
	// The title can only widen the dialog, and the columns keep their own widths when it does. Its
	// measured height is not used; a fixed 12 is added to the tallest column instead.
	dialog->contentwidth = contentwidth > titlewidth ? contentwidth : titlewidth;
	dialog->contentheight = contentheight + 12;
}

// [SECTION] focus

s32 menuIsScrollableUnscrollable(menuitem *item)
{
	if (item->type != MENUITEMTYPE_SCROLLABLE) {
		return 0;
	}
	switch (item->param) {
	case 1: case 2: case 5: case 6: case 8:
		return 1;
	default:
		return 0;
	}
}

// The flags are tried before the handler, and the size comes last because it may resolve and
// measure text. An item whose height is 0 counts as disabled, which keeps the focus off hidden
// rows.
s32 menuIsItemDisabled(menuitem *item, menudialog *dialog)
{
	if (item->flags & MENUITEMFLAG_ALWAYSDISABLED) {
		return 1;
	}
	if ((item->flags & MENUITEMFLAG_LOCKABLEMAJOR) && mpIsPlayerLockedOut(g_MpPlayerNum)) {
		return 1;
	}
	if (menuIsScrollableUnscrollable(item)) {
		return 1;
	}
	if (menuItemCall(item, MENUOP_CHECKDISABLED, nullptr)) {
		return 1;
	}
	s16 w = 0;
	s16 h = 0;
	menuCalculateItemSize(item, &w, &h, dialog);
	return h == 0;
}

s32 menuIsItemFocusable(menuitem *item, menudialog *dialog)
{
	// These types refuse the focus by kind, before their handler is asked anything.
	switch (item->type) {
	case MENUITEMTYPE_LABEL:
	case MENUITEMTYPE_OBJECTIVES:
	case MENUITEMTYPE_07:
	case MENUITEMTYPE_SEPARATOR:
	case MENUITEMTYPE_MODEL:
	case MENUITEMTYPE_19:
	case MENUITEMTYPE_METER:
	case MENUITEMTYPE_MARQUEE:
	case MENUITEMTYPE_CONTROLLER:
	case MENUITEMTYPE_END:
	case MENUITEMTYPE_COLORBOX:
		return 0;
	default:
		return !menuIsItemDisabled(item, dialog);
	}
}

// Returns the item's top within its column: after rows 12 and 5 high, the third item is at 17. The
// row and column written are absolute pool indices, not offsets within the dialog. An item that is
// not found yields the first row and column with 0, the same answer as for the first item.
s32 dialogFindItem(menudialog *dialog, menuitem *item, s32 *rowindex, s32 *colindex)
{
	menu *m = s_menu();
	menuitem *items = dialog->definition->items;
	for (s32 c = 0; c < dialog->numcols; c++) {
		menucolumn *col = &m->cols[dialog->colstart + c];
		s32 y = 0;
		for (s32 r = 0; r < col->numrows; r++) {
			menurow *row = &m->rows[col->rowstart + r];
			if (items && &items[row->itemindex] == item) {
				*rowindex = col->rowstart + r;
				*colindex = dialog->colstart + c;
				return y;
			}
			y += row->height;
		}
	}
	*rowindex = dialog->numcols > 0 ? m->cols[dialog->colstart].rowstart : 0;
	*colindex = dialog->colstart;
	return 0;
}

// colindex is an absolute pool index. The result is the first focusable item whose top is at or
// below targety, else the last focusable one above it. With rows 12 high and a target of 20, the
// tops are 0, 12 and 24 and the third row wins; if that is a label and the last row, the second
// does.
menuitem *dialogFindItemAtColY(s32 targety, s32 colindex, menudialogdef *dialogdef, s32 *rowindexptr,
	menudialog *dialog)
{
	menu *m = s_menu();
	if (colindex < 0 || colindex >= MENU_MAX_COLS || !dialogdef->items) {
		return nullptr;
	}
	menucolumn *col = &m->cols[colindex];
	menuitem *above = nullptr;
	s32 aboverow = 0;
	s32 y = 0;
	for (s32 r = 0; r < col->numrows; r++) {
		s32 rowindex = col->rowstart + r;
		menurow *row = &m->rows[rowindex];
		menuitem *item = &dialogdef->items[row->itemindex];
		if (menuIsItemFocusable(item, dialog)) {
			if (y >= targety) {
				if (rowindexptr) {
					*rowindexptr = rowindex;
				}
				return item;
			}
			above = item;
			aboverow = rowindex;
		}
		// Items that cannot take the focus still add their height, so y stays the true top of the
		// next row. Hidden ones add 0.
		y += row->height;
	}
	if (above && rowindexptr) {
		*rowindexptr = aboverow;
	}
	return above;
}

// c counts from the dialog's first column. Null tells the caller to try the next column.
static menuitem *s_firstFocusableInColumn(menudialog *dialog, s32 c)
{
	menu *m = s_menu();
	menucolumn *col = &m->cols[dialog->colstart + c];
	for (s32 r = 0; r < col->numrows; r++) {
		menuitem *item = &dialog->definition->items[m->rows[col->rowstart + r].itemindex];
		if (menuIsItemFocusable(item, dialog)) {
			return item;
		}
	}
	return nullptr;
}

menuitem *dialogFindFirstItem(menudialog *dialog)
{
	for (s32 c = 0; c < dialog->numcols; c++) {
		if (menuitem *item = s_firstFocusableInColumn(dialog, c)) {
			return item;
		}
	}
	return dialog->definition->items;
}

// Only the columns are visited in reverse. Within a column the search still runs from the top.
menuitem *dialogFindFirstItemRight(menudialog *dialog)
{
	for (s32 c = dialog->numcols - 1; c >= 0; c--) {
		if (menuitem *item = s_firstFocusableInColumn(dialog, c)) {
			return item;
		}
	}
	return dialog->definition->items;
}

// [SECTION] placement

static player *s_menuPlayer(menu *m)
{
	return m->playernum < 8 ? g_Vars.players[m->playernum] : nullptr;
}

// The x results are divided by g_ScaleX while the y results are not, and dialog positions use the
// same units. Under four of the roots the area is the player's own view; otherwise it is the
// common view, split among the joined players during setup.
void menuFindAvailableSize(s32 *xmin, s32 *ymin, s32 *xmax, s32 *ymax)
{
	menu *m = s_menu();
	s32 root = g_MenuData.root;
	player *pl = s_menuPlayer(m);

	if ((root == MENUROOT_MPPAUSE || root == MENUROOT_MPENDSCREEN || root == MENUROOT_PICKTARGET
				|| root == MENUROOT_4MBFILEMGR)
			&& pl) {
		*xmin = pl->viewleft / g_ScaleX;
		*ymin = pl->viewtop;
		*xmax = (pl->viewleft + pl->viewwidth) / g_ScaleX;
		*ymax = pl->viewtop + pl->viewheight;
		s32 numplayers = getNumPlayers();
		// Each player gives up 22 units on one side only. With three or more players, numbers 1
		// and 3 lose them on the right and the others on the left.
		if (numplayers >= 3) {
			if (m->playernum == 1 || m->playernum == 3) {
				*xmax -= 22;
			} else {
				*xmin += 22;
			}
		} else if (numplayers == 2 && optionsGetScreenSplit() == 1) {
			if (m->playernum == 0) {
				*xmin += 22;
			} else {
				*xmax -= 22;
			}
		}
		return;
	}

	s32 left = viGetViewLeft() / g_ScaleX;
	s32 right = (viGetViewLeft() + viGetViewWidth()) / g_ScaleX;
	s32 top = viGetViewTop();
	s32 bottom = viGetViewTop() + viGetViewHeight();
	if (!currentPlayerIsMenuOpenInSoloOrMp()) {
		top += 4;
		bottom -= 4;
	} else if (optionsGetEffectiveScreenSize() == 2) {
		top += 18;
	} else {
		top += 26;
		bottom -= 4;
	}
	left += 20;
	right -= 20;

	if (root == MENUROOT_MPSETUP || root == MENUROOT_4MBMAINMENU) {
		if (g_MenuData.playerjoinalpha[0] || g_MenuData.playerjoinalpha[1]) {
			top += 10;
		}
		if (g_MenuData.playerjoinalpha[2] || g_MenuData.playerjoinalpha[3]) {
			bottom -= 10;
		}
		s32 midx = (left + right) / 2;
		s32 midy = (top + bottom) / 2;
		// Halves or quarters the area by player number. With three joined, players 0 and 1 share
		// the upper half and player 2 gets the full width below. With one joined the area stays
		// whole.
		switch (g_MpNumJoined) {
		case 2:
			if (m->playernum == 0) {
				right = midx;
			} else {
				left = midx;
			}
			break;
		case 3:
			if (m->playernum == 2) {
				top = midy;
			} else {
				bottom = midy;
				if (m->playernum == 0) {
					right = midx;
				} else {
					left = midx;
				}
			}
			break;
		case 4:
			if (m->playernum == 0 || m->playernum == 2) {
				right = midx;
			} else {
				left = midx;
			}
			if (m->playernum <= 1) {
				bottom = midy;
			} else {
				top = midy;
			}
			break;
		default:
			break;
		}
	}

	*xmin = left;
	*ymin = top;
	*xmax = right;
	*ymax = bottom;
}

// Turns a swipe into a direction that does not cross another player's part of the screen. With two
// joined, player 0 holds the left half: a swipe to the left leaves sideways, and one to the right
// leaves upwards. swipedir must not be 0, since that would still pick a direction in the split
// cases.
void func0f0f7594(s32 swipedir, s32 *vdir, s32 *hdir)
{
	menu *m = s_menu();
	s32 p = m->playernum;
	*vdir = 0;
	*hdir = 0;
	switch (g_MpNumJoined) {
	case 2:
		if (p == 0) {
			*(swipedir < 0 ? hdir : vdir) = -1;
		} else {
			*(swipedir > 0 ? hdir : vdir) = 1;
		}
		break;
	case 3:
		if (p == 2) {
			*hdir = swipedir;
		} else if (p == 0) {
			if (swipedir < 0) {
				*hdir = -1;
			} else {
				*vdir = -1;
			}
		} else {
			if (swipedir > 0) {
				*hdir = 1;
			} else {
				*vdir = -1;
			}
		}
		break;
	case 4:
		if ((p == 0 || p == 2) && swipedir < 0) {
			*hdir = -1;
		} else if ((p == 1 || p == 3) && swipedir > 0) {
			*hdir = 1;
		} else {
			*vdir = p <= 1 ? -1 : 1;
		}
		break;
	default:
		*hdir = swipedir;
		break;
	}
}

void dialogCalculatePosition(menudialog *dialog)
{
	s32 left, top, right, bottom;
	menuFindAvailableSize(&left, &top, &right, &bottom);
	s32 width = dialog->contentwidth;
	s32 height = dialog->contentheight;
	// Oversized content is cut to the area less 6. With an area from 20 to 300 and content 400
	// wide, the width becomes 274 and dstx (300 + 20 - 274) / 2 = 23.
	if (width > right - left - 6) {
		width = right - left - 6;
	}
	if (height > bottom - top - 6) {
		height = bottom - top - 6;
	}
	dialog->dstwidth = width;
	dialog->dstheight = height;
	dialog->dstx = (right + left - width) / 2;
	dialog->dsty = (bottom + top - height) / 2;

	// The current dialog rests at the centred place. A sibling goes on to be parked outside the
	// view, with the size just computed still in force.
	if (dialog->swipedir == 0) {
		return;
	}
	s32 vdir = 0;
	s32 hdir = dialog->swipedir;
	if (g_MenuData.root == MENUROOT_MPSETUP) {
		func0f0f7594(dialog->swipedir, &vdir, &hdir);
	}
	if (hdir < 0) {
		// The dialog's own width is subtracted so that its right edge ends 4 units before the
		// screen's left edge. The upward case does the same with the height.
		dialog->dstx = -width - 4;
	} else if (hdir > 0) {
		dialog->dstx = (viGetViewLeft() + viGetViewWidth()) / g_ScaleX + 4;
	}
	if (vdir < 0) {
		dialog->dsty = -height - 4;
	} else if (vdir > 0) {
		dialog->dsty = viGetViewTop() + viGetViewHeight() + 4;
	}
}

// [SECTION] reveal timers

menudfc *func0f0f1338(menuitem *item)
{
	menu *m = s_menu();
	for (s32 i = 0; i < MENU_MAX_REVEALTIMERS; i++) {
		if (m->revealtimers[i].item == item) {
			return &m->revealtimers[i];
		}
	}
	return nullptr;
}

void func0f0f139c(menuitem *item, f32 seconds)
{
	menudfc *timer = func0f0f1338(item);
	// An item that has a timer is restarted in its own slot, so it does not hold two. When no slot
	// is free the request is dropped without notice.
	if (!timer) {
		timer = func0f0f1338(nullptr);
	}
	if (timer) {
		timer->item = item;
		timer->seconds = seconds;
	}
}

void func0f0f13ec(menuitem *item)
{
	// The null test keeps a null item from matching a free slot.
	if (menudfc *timer = item ? func0f0f1338(item) : nullptr) {
		timer->item = nullptr;
	}
}

void func0f0f1494(void)
{
	menu *m = s_menu();
	for (s32 i = 0; i < MENU_MAX_REVEALTIMERS; i++) {
		m->revealtimers[i].item = nullptr;
	}
}

void func0f0f1418(void)
{
	menu *m = s_menu();
	for (s32 i = 0; i < MENU_MAX_REVEALTIMERS; i++) {
		if (m->revealtimers[i].item) {
			// diffframe60f counts elapsed sixtieths of a second, so 3 adds 0.05 s. Free slots do
			// not advance.
			m->revealtimers[i].seconds += g_Vars.diffframe60f / 60.0f;
		}
	}
}

// [SECTION] projection

/* The screen point of a world position through the current player's camera:
 * 1 when projected, 0 (and the screen's corner) without a camera or for a
 * point in the camera's plane, which has no screen point. */
s32 menuProjectWorldPoint(coord *pos, f32 *screenx, f32 *screeny)
{
	*screenx = 0.0f;
	*screeny = 0.0f;
	if (!pos || !g_Vars.currentplayer || !g_Vars.currentplayer->worldtoscreenmtx) {
		return 0;
	}
	coord view;
	mtx4TransformVec(camGetWorldToScreenMtxf(), pos, &view);
	if (view.z == 0.0f) {
		return 0;
	}
	f32 screen[2];
	cam0f0b4d04(&view, screen);
	*screenx = screen[0];
	*screeny = screen[1];
	return 1;
}

// The stored point is relative to the screen's centre. When the projection fails, sx and sy are 0
// and the point becomes the upper left corner, minus half the screen in both directions. The flag
// is set in that case too.
void func0f0fd494(coord *pos)
{
	g_MenuData.hasprojectedpoint = 1;
	f32 sx = 0.0f;
	f32 sy = 0.0f;
	menuProjectWorldPoint(pos, &sx, &sy);
	g_MenuData.projectedx = (s32)sx - viGetWidth() / 2;
	g_MenuData.projectedy = (s32)sy - viGetHeight() / 2;
	g_MenuData.hudpieceopening = 0;
}
