#ifndef QV_GAME_MENUITEM_H
#define QV_GAME_MENUITEM_H
/*
 * Menu items: the contract between the handlers of every dialog table and
 * whoever operates the items (the GUI, test drivers).
 *
 * Each item type has a per-instance state (`menuitemdata`) that lives in the
 * item data words its menu reserved when the dialog was laid out; the
 * engine initialises it every time the dialog opens (`menuitemInit`), so no
 * state carries over from an earlier opening. A driver hands one frame of
 * input (`menuinputs`) to `menuitemTick`; an item that uses an input clears
 * that field so the dialog does not act on it again. The engine itself never
 * ticks or draws an item: the GUI draws every dialog and calls the same
 * handlers, and the content functions below tell it what each display item
 * shows.
 *
 * Directions: `leftright` +1 is right, `updown` +1 is down (towards later
 * options and rows); the stick's `yaxis` is positive up.
 */
#include "game/briefing.h"
#include "game/menu.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] tick flags and frame input

#define MENUTICKFLAG_DIALOGISCURRENT 0x1
#define MENUTICKFLAG_ITEMISFOCUSED   0x2
#define MENUTICKFLAG_DIALOGISDIMMED  0x4

typedef struct menuinputs {
	s8 leftright;
	s8 updown;
	s8 leftrightheld;
	s8 updownheld;
	u8 select;
	u8 back;
	u8 back2;
	u8 start;
	u8 shoulder;
	s8 xaxis;
	s8 yaxis;
	u8 mouseheld;
	u8 mousemoved;
	s8 mousescroll;
	s32 mousex;
	s32 mousey;
} menuinputs;

// [SECTION] per-item state

typedef struct menuitemdata_list {
	s16 curoffsety;
	s16 index;
	s16 targetoffsety;
	s16 viewheight;
} menuitemdata_list;

typedef struct menuitemdata_dropdown {
	menuitemdata_list list;
	u16 unk08;
	u16 unk0a;
	/* Scroll of the player-statistics rows, in pixels. */
	s16 scrolloffset;
	/* Line height x the chosen index when the dropdown last opened. */
	s16 openoffset;
} menuitemdata_dropdown;

#define MENUKEYBOARD_LEN 18

typedef struct menuitemdata_keyboard {
	char string[MENUKEYBOARD_LEN];
	s8 col;
	s8 row;
	u8 capslock : 1;
	u8 capseffective : 1;
} menuitemdata_keyboard;

typedef struct menuitemdata_scrollable {
	s16 scrolloffset;
	s16 unk02;
	s16 maxscrolloffset;
	s16 dialogheight;
} menuitemdata_scrollable;

typedef struct menuitemdata_slider {
	s16 multiplier;
} menuitemdata_slider;

typedef struct menuitemdata_marquee {
	u16 totalmoved;
	u16 texthash;
	u16 viewwidth;
	u16 unk06;
} menuitemdata_marquee;

typedef struct menuitemdata_ranking {
	s16 scrolloffset;
} menuitemdata_ranking;

typedef struct menuitemdata_controller {
	u8 textfadetimer;
	u8 contfadetimer;
	u8 curmode;
	u8 controlgroup;
	s8 prevmode;
} menuitemdata_controller;

typedef union menuitemdata {
	menuitemdata_list list;
	menuitemdata_dropdown dropdown;
	menuitemdata_keyboard keyboard;
	menuitemdata_scrollable scrollable;
	menuitemdata_slider slider;
	menuitemdata_marquee marquee;
	menuitemdata_ranking ranking;
	menuitemdata_controller controller;
} menuitemdata;

// [SECTION] shared state

extern s32 g_LineHeight;
extern s32 deferredindex;
extern s32 g_MenuKeyboardPlayer;
extern u8 g_KeyboardKeys[5][10];
extern u8 g_MpSelectedPlayersForStats[MAX_MENUS];
extern s32 g_MenuUsingMouse;
extern s32 g_MouseDimmedMode;
extern s32 g_MouseEndDeferredSlider;

// [SECTION] dispatch and simple types (menuitem.cpp)

/* The state words each type reserves are menuGetItemBlocksRequired's. */
void menuitemInit(struct menuitem *item, union menuitemdata *data);
/* One frame of input for one item; always 1. Items that may not be operated
 * (a locked-out player's lockable item, a weapon-slot item while its set is
 * not the active one, every item under MENUROOT_12) see a substitute record
 * with select and start cleared. */
s32 menuitemTick(struct menuitem *item, menudialog *dialog, struct menuinputs *inputs, u32 tickflags,
	union menuitemdata *data);
/* Screen y of the item's top edge (pointer hit tests). */
s32 menuitemGetTop(struct menuitem *item, menudialog *dialog);

/* A label's text and value colours: both preset to textcolour, replaced by
 * the handler with MENUITEMFLAG_CUSTOMCOLOUR. */
void menuitemLabelGetColours(struct menuitem *item, u32 textcolour, u32 *colour1, u32 *colour2);
s32 menuitemSelectableTick(struct menuitem *item, struct menuinputs *inputs, u32 tickflags);
s32 menuitemCheckboxTick(struct menuitem *item, struct menuinputs *inputs, u32 tickflags);
void menuitemSliderInit(union menuitemdata *data);
s32 menuitemSliderTick(struct menuitem *item, menudialog *dialog, struct menuinputs *inputs, u32 tickflags,
	union menuitemdata *data);
s32 menuitemCarouselTick(struct menuitem *item, struct menuinputs *inputs, u32 tickflags);

// [SECTION] lists and dropdowns (menuitemlist.cpp)

/* Fetches the item's option line height into g_LineHeight and returns it. */
s32 menuitemListGetLineHeight(struct menuitem *item);
s16 menuitemListGetOffsetY(s16 index, struct menuitem *item);
/* The option at a content offset (the inverse of menuitemListGetOffsetY). */
s32 menuitem0f0e5d2c(s32 offset, struct menuitem *item);
/* The content offset at the top of a list's view: curoffsety sits half a
 * view (whole lines) below it, so the highlight stays in the middle. */
s32 menuitemListGetViewTop(struct menuitem *item, union menuitemdata *data);
void menuitemDropdownInit(struct menuitem *item, union menuitemdata *data);
s32 menuitemListTick(struct menuitem *item, struct menuinputs *inputs, u32 tickflags, union menuitemdata *data);
s32 menuitemDropdownTick(struct menuitem *item, menudialog *dialog, struct menuinputs *inputs, u32 tickflags,
	union menuitemdata *data);

// [SECTION] keyboard (menuitemkeyboard.cpp)

void menuitemKeyboardInit(struct menuitem *item, union menuitemdata *data);
s32 menuitemKeyboardTick(struct menuitem *item, struct menuinputs *inputs, u32 tickflags, union menuitemdata *data);
s32 menuitemKeyboardIsStringEmptyOrSpaces(const char *text);

// [SECTION] display items (menuitemdisplay.cpp)

#define MENUITEM_OBJECTIVES_MAX 6

extern briefing g_Briefing;

void menuitemScrollableInit(union menuitemdata *data);
s32 menuitemScrollableTick(struct menuitem *item, menudialog *dialog, struct menuinputs *inputs, u32 tickflags,
	union menuitemdata *data);
/* The text of a text kind; null when its getter has none. */
char *menuitemScrollableGetText(u32 kind);

/* Headings of a scrolling text: red over a black shadow one pixel down and right. */
#define MENUITEM_HEADING_COLOUR 0xff4444ff

/* A run of a (wrapped) scrolling text drawn in one colour. */
typedef struct menutextspan {
	u32 start;
	u32 len;
	s32 heading;
} menutextspan;

/* Splits a text into body and heading runs: a "|" is not shown and starts
 * a heading that lasts up to the next empty line; line breaks stay in the
 * runs. Fills up to max spans; returns how many there are in all. */
s32 menuitemScrollableSpans(const char *text, menutextspan *spans, s32 max);

/* One objective row as the drawing side shows it. */
typedef struct menuobjectiverow {
	s32 index;       /* objective 0..5 */
	s32 number;      /* 1-based among those shown */
	char prefix[16]; /* "%d: " */
	char *name;      /* the name text, may be null */
	s32 status;      /* 0 incomplete, 1 complete, 2 failed */
	u16 statustext;  /* text id of the status */
	u32 statuscolour;
} menuobjectiverow;

/* Fills up to 6 rows; returns their count. */
s32 menuitemObjectivesGetRows(menuobjectiverow *rows);
/* Row height of a display mode: 18, 14 or 30; 0 for other modes. */
s32 menuitemObjectivesRowHeight(s32 mode);
/* The colour a status is drawn in; invisible while the objectives' dialog
 * is not the player's current dialog. */
u32 menuitemObjectivesStatusColour(s32 status, s32 dialogiscurrent);

void menuitemMarqueeInit(union menuitemdata *data);
s32 menuitemMarqueeTick(struct menuitem *item, union menuitemdata *data);
/* The marquee's current text, its x relative to the item's left edge and
 * the number of leading characters dropped past the left edge; null when
 * the item shows nothing. */
const char *menuitemMarqueeGetVisible(struct menuitem *item, union menuitemdata *data, s32 *x, s32 *skip);

#define MENU_MAX_PARTICIPANTS 40

/* The participant configuration the display items read. */
typedef struct mpchrconfig mpchrconfig;

void menuitemRankingInit(union menuitemdata *data);
s32 menuitemRankingTick(struct menuinputs *inputs, u32 tickflags, union menuitemdata *data);
/* How far the rankings may scroll: rows x 10 - height + 18, not below 0. */
s32 menuitemRankingMaxScroll(s32 numrows, s32 itemheight);
/* Colour of row `row` of numrows, in even steps from first to last. */
u32 menuitemRankingRowColour(s32 row, s32 numrows, u32 first, u32 last);

typedef struct menurankingrow {
	char name[16];
	s32 numdeaths; /* player rows only */
	s32 score;
} menurankingrow;

/* The rows of a ranking item (param2 1: teams, else players), up to max. */
s32 menuitemRankingGetRows(struct menuitem *item, menurankingrow *rows, s32 max);

void menuitemPlayerStatsInit(struct menuitem *item, union menuitemdata *data);
s32 menuitemPlayerStatsTick(struct menuitem *item, menudialog *dialog, struct menuinputs *inputs, u32 tickflags,
	union menuitemdata *data);
/* How far the statistics rows may scroll: chrs x 10 - height + 9, not below 0. */
s32 menuitemPlayerStatsMaxScroll(s32 numchrs, s32 itemheight);

typedef struct menustatsrow {
	s32 participant;
	char name[16];
	s32 kills;  /* the shown participant killed this one (green) */
	s32 deaths; /* this one killed the shown participant (red) */
} menustatsrow;

typedef struct menustats {
	s32 participant; /* -1 when the chosen participant has no record */
	char name[16];
	s32 suicides;
	s32 numrows;
	menustatsrow rows[MENU_MAX_PARTICIPANTS];
} menustats;

/* What the statistics of the current menu player's chosen participant show. */
void menuitemPlayerStatsGet(menustats *stats);

#define MENU_CONTROLLER_STYLES  12
#define MENU_CONTROLLER_BUTTONS 9

void menuitemControllerInit(union menuitemdata *data);
/* Follows the style shown (a change restarts the fades) and grows the fade
 * timers by the elapsed 240ths. */
void menuitemControllerTick(union menuitemdata *data, s32 mode);
/* The action text id of a button in a style, with the aim and pitch
 * substitutions of the menu's player; 0 outside the table. */
u16 menuitemControllerGetButtonAction(s32 style, s32 button);
/* Whether the action of a button differs from the previously shown style
 * (highlighted after a change). */
s32 menuitemControllerIsHighlighted(union menuitemdata *data, s32 button);
/* The title: text 21708 formatted with the style's name and the pad count. */
void menuitemControllerGetTitle(char *dst, u32 dstsize, s32 style);
/* Installs the style x button action table (null: the project's placeholders). */
void menuitemControllerSetActions(const u16 (*actions)[MENU_CONTROLLER_BUTTONS]);
/* The PC scheme's explanation shown for style 8; installable. */
const char *menuitemControllerGetPcText(void);
void menuitemControllerSetPcText(const char *text);
extern const u16 g_ControlStyleOptions[8];

#ifdef __cplusplus
}
#endif

#endif
