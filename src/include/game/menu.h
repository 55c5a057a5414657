#ifndef QV_GAME_MENU_H
#define QV_GAME_MENU_H
/*
 * The console-era menu engine: its records, its vocabulary and its calls.
 *
 * A screen is a static dialog definition (`menudialogdef`) with an array of
 * static items (`menuitem`) ended by an item of type MENUITEMTYPE_END. Items
 * and dialogs may carry a handler; the engine and the GUI reach the game
 * only through these handlers, sending an operation code and a small record
 * (`handlerdata`). Each of 8 players has a `menu` with a stack of open
 * dialog instances (`menudialog`) grouped in layers of up to 5 siblings;
 * `g_MenuData` holds what all players share (root, pending root change,
 * background, save queue). Every call acts on the player `g_MpPlayerNum`.
 *
 * Text references (`menuref`): 0 no text, 1..23039 a language text id, a
 * literal text (only with the literal flags), or a text provider called
 * with the item or dialog definition that holds the reference. Providers
 * are kept as typed function pointers; a bare number above 23039 is no text.
 * The same type carries the plain numbers some item types keep in
 * `param2`/`param3` (widths, heights, counts).
 *
 * The engine draws nothing: the GUI draws every open dialog.
 */
#include <stdint.h>

#include <type_traits>

#include "types.h"
#include "assetprovider.h"
#include "lib/mathtypes.h"
#include "lib/model.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menuitem;
struct menudialogdef;
union handlerdata;
struct menuinputs;
struct menuitemrenderdata;
struct coord;

// [SECTION] limits

#define MAX_MENUS            8
#define MENU_MAX_DIALOGS     10
#define MENU_MAX_LAYERS      6
#define MENU_MAX_SIBLINGS    5
#define MENU_MAX_ROWS        88
#define MENU_MAX_COLS        12
#define MENU_MAX_BLOCKS      80
#define MENU_MAX_REVEALTIMERS 4
#define MENU_SAVEQUEUE_LEN   5
/* The highest language text id a text reference can name. */
#define MENU_MAX_TEXTID      0x59ff

// [SECTION] handler operations

#define MENUOP_GETOPTIONCOUNT      1
#define MENUOP_GETOPTGROUPCOUNT    2
#define MENUOP_GETOPTIONTEXT       3
#define MENUOP_GETOPTGROUPTEXT     4
#define MENUOP_GETGROUPSTARTINDEX  5
#define MENUOP_SET                 6
#define MENUOP_GETSELECTEDINDEX    7
#define MENUOP_GET                 8
#define MENUOP_GETSLIDER           9
#define MENUOP_GETSLIDERLABEL      10
#define MENUOP_ITEMTICK            11
#define MENUOP_CHECKDISABLED       12
#define MENUOP_FOCUS               13
#define MENUOP_GETOPTIONCHECKED    14
#define MENUOP_CHECKPREFOCUSED     15
#define MENUOP_LISTITEMFOCUS       16
#define MENUOP_GETTEXT             17
#define MENUOP_SETTEXT             18
#define MENUOP_RENDER              19
#define MENUOP_GETLINEHEIGHT       20
#define MENUOP_CHECKOPTIONLOCKED   21
#define MENUOP_GETCOLOUR           22
#define MENUOP_CHECKHIDDEN         24
#define MENUOP_UPDATESELECTION     25
#define MENUOP_DIALOGOPEN          100
#define MENUOP_DIALOGCLOSE         101
#define MENUOP_DIALOGTICK          102

// [SECTION] item types

#define MENUITEMTYPE_LABEL       1
#define MENUITEMTYPE_LIST        2
#define MENUITEMTYPE_03          3
#define MENUITEMTYPE_SELECTABLE  4
#define MENUITEMTYPE_SCROLLABLE  5
#define MENUITEMTYPE_OBJECTIVES  6
#define MENUITEMTYPE_07          7
#define MENUITEMTYPE_SLIDER      8
#define MENUITEMTYPE_CHECKBOX    9
#define MENUITEMTYPE_10          10
#define MENUITEMTYPE_SEPARATOR   11
#define MENUITEMTYPE_DROPDOWN    12
#define MENUITEMTYPE_KEYBOARD    13
#define MENUITEMTYPE_RANKING     14
#define MENUITEMTYPE_PLAYERSTATS 15
#define MENUITEMTYPE_16          16
#define MENUITEMTYPE_CAROUSEL    17
#define MENUITEMTYPE_MODEL       18
#define MENUITEMTYPE_19          19
#define MENUITEMTYPE_20          20
#define MENUITEMTYPE_METER       21
#define MENUITEMTYPE_22          22
#define MENUITEMTYPE_MARQUEE     23
#define MENUITEMTYPE_24          24
#define MENUITEMTYPE_CONTROLLER  25
#define MENUITEMTYPE_END         26
#define MENUITEMTYPE_COLORBOX    27

// [SECTION] item flags

#define MENUITEMFLAG_NEWCOLUMN            0x00000001
#define MENUITEMFLAG_00000002             0x00000002
#define MENUITEMFLAG_SELECT_OPENS_DIALOG  0x00000004
#define MENUITEMFLAG_SELECT_CLOSES_DIALOG 0x00000008
#define MENUITEMFLAG_COMPACT              0x00000010
#define MENUITEMFLAG_00000020             0x00000020
#define MENUITEMFLAG_LIST_WIDE            0x00000040
#define MENUITEMFLAG_00000080             0x00000080
#define MENUITEMFLAG_00000100             0x00000100
#define MENUITEMFLAG_SMALLFONT            0x00000200
#define MENUITEMFLAG_ALWAYSDISABLED       0x00000400
#define MENUITEMFLAG_SLIDER_FAST          0x00000800
#define MENUITEMFLAG_COMPACTVALUE         0x00001000
#define MENUITEMFLAG_00002000             0x00002000
#define MENUITEMFLAG_00004000             0x00004000
#define MENUITEMFLAG_NOVALUE              0x00008000
#define MENUITEMFLAG_SCROLLTOTOP          0x00010000
#define MENUITEMFLAG_LOCKABLEMINOR        0x00020000
#define MENUITEMFLAG_LOCKABLEMAJOR        0x00040000
#define MENUITEMFLAG_WEAPONSETMATCH       0x00080000
#define MENUITEMFLAG_SLIDER_TALL          0x00100000
#define MENUITEMFLAG_HANDLER_LINEHEIGHT   0x00200000
#define MENUITEMFLAG_BIGFONT              0x00400000
#define MENUITEMFLAG_00800000             0x00800000
#define MENUITEMFLAG_CUSTOMCOLOUR         0x01000000
#define MENUITEMFLAG_LESSHEIGHT           0x02000000
#define MENUITEMFLAG_CAROUSEL_ALWAYSTICK  0x04000000
#define MENUITEMFLAG_LITERAL_TEXT         0x08000000
#define MENUITEMFLAG_SLIDER_LONG          0x10000000
#define MENUITEMFLAG_SLIDER_DEFERRED      0x20000000

// [SECTION] dialog flags, dialog types, roots, sounds, backgrounds

#define MENUDIALOGFLAG_CLOSEONSELECT     0x0001
#define MENUDIALOGFLAG_0002              0x0002
#define MENUDIALOGFLAG_STARTSELECTS      0x0004
#define MENUDIALOGFLAG_FREESCROLL        0x0008
#define MENUDIALOGFLAG_DANGERWHENLOCKED  0x0010
#define MENUDIALOGFLAG_IGNOREBACK        0x0020
#define MENUDIALOGFLAG_STICKSCROLL       0x0040
#define MENUDIALOGFLAG_NOBANNER          0x0080
#define MENUDIALOGFLAG_0100              0x0100
#define MENUDIALOGFLAG_FIXEDSIZE         0x0200
#define MENUDIALOGFLAG_0400              0x0400
#define MENUDIALOGFLAG_DROPOUTONBACK     0x0800
#define MENUDIALOGFLAG_LITERALTITLE      0x2000

#define MENUDIALOGTYPE_DEFAULT 1
#define MENUDIALOGTYPE_DANGER  2
#define MENUDIALOGTYPE_SUCCESS 3

#define MENUROOT_ENDSCREEN     1
#define MENUROOT_MAINMENU      2
#define MENUROOT_MPSETUP       3
#define MENUROOT_MPPAUSE       4
#define MENUROOT_MPENDSCREEN   5
#define MENUROOT_FILEMGR       6
#define MENUROOT_BOOTPAKMGR    7
#define MENUROOT_PICKTARGET    8
#define MENUROOT_COOPCONTINUE  9
#define MENUROOT_4MBFILEMGR    10
#define MENUROOT_4MBMAINMENU   11
#define MENUROOT_12            12
#define MENUROOT_TRAINING      13

#define MENUSOUND_SWIPE          0
#define MENUSOUND_OPENDIALOG     1
#define MENUSOUND_FOCUS          2
#define MENUSOUND_SELECT         3
#define MENUSOUND_ERROR          4
#define MENUSOUND_STAGEEXIT      5
#define MENUSOUND_TOGGLEON       8
#define MENUSOUND_TOGGLEOFF      9
#define MENUSOUND_LISTSCROLL     10
#define MENUSOUND_KEYBOARDCURSOR 12
#define MENUSOUND_CANCEL         13

/* Background kinds (the menu render pass draws them). */
#define MENUBG_NONE        0
#define MENUBG_BLUR        1
#define MENUBG_BLACK       2
#define MENUBG_FAILURE     3
#define MENUBG_CONE        4
#define MENUBG_GRADIENT    5
#define MENUBG_ENDSEQUENCE 6
#define MENUBG_SUCCESS     7
#define MENUBG_BLACK8      8
#define MENUBG_GRADIENT2   9

/* Bits of menu.scratch.mppause.flags the engine uses. */
#define MENUMPPAUSEFLAG_PICKTARGET 0x01

#ifdef __cplusplus
}
#endif

// [SECTION] text references

typedef char *(*MenuItemTextProvider)(struct menuitem *item);
typedef char *(*MenuDialogTextProvider)(struct menudialogdef *dialogdef);

#define MENUREF_NUMBER   0
#define MENUREF_LITERAL  1
#define MENUREF_ITEMFN   2
#define MENUREF_DIALOGFN 3

/* A text reference or plain number of a dialog table. */
struct menuref {
	u8 kind;
	union {
		intptr_t value;
		const char *text;
		MenuItemTextProvider itemfn;
		MenuDialogTextProvider dialogfn;
	};

	constexpr menuref() : kind(MENUREF_NUMBER), value(0) {}
	template <typename T, typename std::enable_if<std::is_integral<T>::value || std::is_enum<T>::value, int>::type = 0>
	constexpr menuref(T v) : kind(MENUREF_NUMBER), value((intptr_t)v) {}
	constexpr menuref(std::nullptr_t) : kind(MENUREF_NUMBER), value(0) {}
	constexpr menuref(const char *t) : kind(MENUREF_LITERAL), text(t) {}
	constexpr menuref(MenuItemTextProvider fn) : kind(MENUREF_ITEMFN), itemfn(fn) {}
	constexpr menuref(MenuDialogTextProvider fn) : kind(MENUREF_DIALOGFN), dialogfn(fn) {}

	/* The number this reference holds (0 for texts and providers). */
	constexpr intptr_t num() const { return kind == MENUREF_NUMBER ? value : 0; }
};

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] handlers and handler data

typedef uintptr_t MenuItemHandlerResult;
typedef s32 MenuDialogHandlerResult;
typedef MenuItemHandlerResult (*MenuItemHandler)(s32 operation, struct menuitem *item, union handlerdata *data);
typedef void (*MenuItemHandlerVoid)(s32 operation, struct menuitem *item, union handlerdata *data);
typedef MenuDialogHandlerResult (*MenuDialogHandler)(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);

typedef union handlerdata {
	struct {
		union {
			uintptr_t value;
			s32 values32;
		};
		s32 aux;
		s32 groupstartindex;
		s32 previndex;
	} list;
	struct {
		uintptr_t value;
		uintptr_t aux;
	} dropdown;
	struct {
		s32 value;
		u32 shoulder;
	} carousel;
	struct {
		u32 value;
	} checkbox;
	struct {
		u32 value;
		char *label;
	} slider;
	struct {
		char *string;
	} keyboard;
	struct {
		u32 colour1;
		u32 colour2;
	} label;
	struct {
		void *gdl;
		uintptr_t index;
		struct menuitemrenderdata *renderdata2;
		s32 unk0c;
	} type19;
	struct {
		u32 preventclose;
	} dialog1;
	struct {
		struct menuinputs *inputs;
	} dialog2;
} handlerdata;

// [SECTION] static definitions

typedef struct menuitem {
	u8 type;
	u8 param;
	u32 flags;
	menuref param2;
	menuref param3;
	union {
		MenuItemHandler handler;
		MenuItemHandlerVoid handlervoid;
		/* With MENUITEMFLAG_SELECT_OPENS_DIALOG: the dialog select pushes. */
		struct menudialogdef *dialogdef;
	};

	constexpr menuitem() : type(0), param(0), flags(0), param2(), param3(), handler(nullptr) {}
	constexpr menuitem(u8 t, u8 p, u32 f, menuref p2, menuref p3, MenuItemHandler h = nullptr)
		: type(t), param(p), flags(f), param2(p2), param3(p3), handler(h)
	{
	}
	constexpr menuitem(u8 t, u8 p, u32 f, menuref p2, menuref p3, std::nullptr_t)
		: type(t), param(p), flags(f), param2(p2), param3(p3), handler(nullptr)
	{
	}
	constexpr menuitem(u8 t, u8 p, u32 f, menuref p2, menuref p3, struct menudialogdef *d)
		: type(t), param(p), flags(f), param2(p2), param3(p3), dialogdef(d)
	{
	}
} menuitem;

typedef struct menudialogdef {
	u8 type;
	menuref title;
	struct menuitem *items;
	MenuDialogHandler handler;
	u32 flags;
	struct menudialogdef *nextsibling;
} menudialogdef;

// [SECTION] open dialogs and per-player state

typedef struct menudialog {
	struct menudialogdef *definition;
	u8 colstart;
	u8 numcols;
	u16 blockstart;
	struct menuitem *focuseditem;
	s32 dimmed;
	s32 x, y, width, height;
	s32 contentwidth, contentheight;
	s32 dstx, dsty, dstwidth, dstheight;
	u8 type;
	u8 type2;
	f32 transitionfrac;
	u32 colourweight;
	f32 redrawtimer;
	f32 statefrac;
	u8 state;
	/* Phase of the console drawing's shimmer, [0, 2 pi). */
	f32 phase;
	s32 scroll;
	s32 dstscroll;
	s8 swipedir;
	u8 mpsetupstyle;
} menudialog;

typedef struct menulayer {
	menudialog *siblings[MENU_MAX_SIBLINGS];
	s8 numsiblings;
	s8 cursibling;
} menulayer;

typedef struct menurow {
	s16 height;
	u8 itemindex;
	s8 blockindex;
} menurow;

typedef struct menucolumn {
	s16 width;
	s16 height;
	u16 rowstart;
	u8 numrows;
} menucolumn;

/* An item reveal timer. */
typedef struct menudfc {
	struct menuitem *item;
	f32 seconds;
} menudfc;

/* A 3D preview model; least form, with what the engine reads of it. */
/* A 3D model preview: one model loaded into its own memory area and drawn
 * once per frame (game/menumodel.h has its operations). */
#define MENUMODELPARAMS_CHALLENGE 0x4fac5ace

typedef struct menumodel {
	u8 loaddelay;
	s16 headnum;
	u8 *allocstart;
	u32 alloclen;
	u32 newparams;
	u32 curparams;
	Mtxf mtx;
	struct modeldef *bodymodeldef;
	struct modeldef *headmodeldef;
	s16 newanimnum;
	s16 curanimnum;
	struct model bodymodel;
	struct anim bodyanim;
	u32 rwdata[384];
	f32 curposx, curposy, curposz, curscale;
	f32 currotx, curroty, currotz;
	f32 displacex, displacey, displacez;
	f32 newposx, newposy, newposz, newscale;
	f32 newrotx, newroty, newrotz;
	f32 zoom;
	f32 configurefrac;
	u8 flags;
	s16 bodynum;
	s32 zoomtimer60;
	s32 rottimer60;
	s32 removingpiece;
	u8 velnarheadnum;
	u8 isvelnarhead : 1;
	u8 reverseanim : 1;
	u8 configuring : 1;
	u8 drawbehinddialog : 1;
	/* (part, visible) pairs ended by part 255 (game/weapontypes.h). */
	struct modelpartvisibility *partvisibility;
	asset_data_handle_t newhandle;
	asset_data_handle_t curhandle;
	asset_data_handle_t bodyhandle;
	asset_data_handle_t headhandle;
	s32 newhandle_filenum;
	s32 curhandle_filenum;
	s32 bodyhandle_filenum;
	s32 headhandle_filenum;
} menumodel;

typedef struct menu {
	menudialog dialogs[MENU_MAX_DIALOGS];
	s16 numdialogs;
	menulayer layers[MENU_MAX_LAYERS];
	s16 depth;
	menudialog *curdialog;
	menurow rows[MENU_MAX_ROWS];
	s32 rowend;
	menucolumn cols[MENU_MAX_COLS];
	s32 colend;
	u32 blocks[MENU_MAX_BLOCKS];
	s32 blockend;
	s32 xrepeattimer60;
	s8 xrepeatcount;
	s8 xrepeatdir;
	s8 xrepeatmode;
	s32 yrepeattimer60;
	s8 yrepeatcount;
	s8 yrepeatdir;
	s8 yrepeatmode;
	u8 playernum;
	u8 openinhibit;
	/* Tells the console input path to ignore the input of this frame. */
	u8 ignoreinput;
	menumodel menumodel;
	s8 bannernum;
	menudfc revealtimers[MENU_MAX_REVEALTIMERS];
	/* Per-root scratch of the front-end areas; each area adds its fields. */
	union {
		struct {
			u8 flags; /* MENUMPPAUSEFLAG_* */
		} mppause;
		struct {
			/* The control style the controller item shows (0..8). */
			u8 controlmode;
			/* The player configuration whose options the controller item reads. */
			s32 mpindex;
		} main;
		struct {
			/* The challenge slot chosen while its confirmation dialog is open. */
			s32 slotindex;
			/* The configuration loaded into the preview-model memory for its description. */
			void *mpconfig;
		} mpsetup;
		struct {
			/* Close countdown of the console input path. */
			u32 closetimer;
			/* ENDSCREEN_CHEAT_* bits of this result (game/solomission.h). */
			u32 cheatinfo;
			s32 isfirstcompletion;
			/* The solo stage row the screen is about. */
			u32 stageindex;
		} endscreen;
		struct {
			/* The weapon or gadget the training details preview shows. */
			s32 weaponnum;
		} training;
		u8 raw[64];
	} scratch;
} menu;

typedef struct menudata {
	s32 count;
	s32 root;
	s32 prevmenuroot;
	struct menudialogdef *prevmenudialog;
	f32 bgfrac;
	u8 bg;
	u8 nextbg;
	u8 screenshottimer;
	u8 playerjoinalpha[MAX_MENUS];
	s8 bannernum;
	menumodel hudpiece;
	u8 hudpiecepending;
	u8 gunmemreleased : 1;
	u8 hasprojectedpoint : 1;
	u8 hudpieceopening : 1;
	u8 isdialogopen : 1;
	/* The next menu model preview clears the z-buffer first. */
	u8 usezbuf : 1;
	u8 savequeue[MENU_SAVEQUEUE_LEN];
	s8 savequeuelen;
	u8 savequeuetimer;
	s32 projectedx;
	s32 projectedy;
} menudata;

extern menu g_Menus[MAX_MENUS];
extern menudata g_MenuData;
/* Nonzero while a full-screen menu replaces the stage view. */
extern s32 var8009dfc0;
extern s32 g_MpPlayerNum;
extern f32 g_20SecIntervalFrac;
extern f32 g_Lv80SecIntervalFrac;
/* Horizontal pixel scale of the menu layout (2 only in the high-resolution mode). */
extern s32 g_ScaleX;
/* Per player: nonzero while the player's input drives the game. */
extern s32 g_PlayersWithControl[4];
/* Players joined to the combat-simulator setup. */
extern s32 g_MpNumJoined;
extern s32 g_AllowMouseHeld;

// [SECTION] shared helpers (menu.cpp)

char *menuResolveText(menuref ref, void *itemordialogdef);
char *menuResolveParam2Text(struct menuitem *item);
char *menuResolveDialogTitle(struct menudialogdef *dialogdef);
u32 colourBlend(u32 a, u32 b, u32 aweight);
void menuTickTimers(void);
f32 menuGetSinOscFrac(f32 freq);
f32 menuGetCosOscFrac(f32 freq);
f32 menuGetLinearIntervalFrac(f32 freq);
f32 menuGetLinearOscPauseFrac(f32 frac);
void menuPlaySound(s32 menusound);
s32 menuAlt1Pressed(s32 playernum);
s32 menuAlt2Pressed(s32 playernum);
s32 menuAltAnyPressed(s32 playernum);

// [SECTION] dialog stack (menustack.cpp)

void menuPushDialog(struct menudialogdef *dialogdef);
void menuOpenDialog(struct menudialogdef *dialogdef, menudialog *dialog, menu *menu);
void dialogInitItems(menudialog *dialog);
void menuPopDialog(void);
void menuCloseDialog(void);
void menuUpdateCurFrame(void);
void menuClose(void);
void func0f0f3704(struct menudialogdef *dialogdef);
s32 menuSwitchToDialog(struct menudialogdef *dialogdef);
void menuPushRootDialog(struct menudialogdef *dialogdef, s32 root);
void func0f0f85e0(struct menudialogdef *dialogdef, s32 root);
void func0f0f8120(void);
void func0f0f820c(struct menudialogdef *dialogdef, s32 root);
menudialog *menuIsDialogOpen(struct menudialogdef *dialogdef);
s32 menuDialogIsCurrent(menudialog *dialog);
s32 menuGetRoot(void);
s32 menuIsSoloMissionOrMp(void);
s32 currentPlayerIsMenuOpenInSoloOrMp(void);
s32 func0f0f0c68(void);
void func0f0fd548(s32 playernum);
s32 func0f0f3220(s32 index);
void menuPoolConsistencyCheck(void);

// [SECTION] layout, item sizes and focus (menulayout.cpp)

/* Allocates columns, rows and state words; 0 (logged) when the player's
 * pools cannot hold the dialog, and then nothing is allocated. */
s32 func0f0f1d6c(struct menudialogdef *dialogdef, menudialog *dialog, menu *menu);
void dialogCalculateContentSize(struct menudialogdef *dialogdef, menudialog *dialog, menu *menu);
void menuCalculateItemSize(struct menuitem *item, s16 *width, s16 *height, menudialog *dialog);
void menuGetItemBlocksRequired(struct menuitem *item, s32 *count);
s32 menuIsItemDisabled(struct menuitem *item, menudialog *dialog);
s32 menuIsItemFocusable(struct menuitem *item, menudialog *dialog);
s32 menuIsScrollableUnscrollable(struct menuitem *item);
s32 dialogFindItem(menudialog *dialog, struct menuitem *item, s32 *rowindex, s32 *colindex);
/* col indexes the player's columns (a dialog's run from colstart); rows too. */
struct menuitem *dialogFindItemAtColY(s32 targety, s32 col, struct menudialogdef *dialogdef, s32 *rowindexptr,
	menudialog *dialog);
struct menuitem *dialogFindFirstItem(menudialog *dialog);
struct menuitem *dialogFindFirstItemRight(menudialog *dialog);
void menuFindAvailableSize(s32 *xmin, s32 *ymin, s32 *xmax, s32 *ymax);
void dialogCalculatePosition(menudialog *dialog);
void func0f0f7594(s32 swipedir, s32 *vdir, s32 *hdir);
menudfc *func0f0f1338(struct menuitem *item);
void func0f0f139c(struct menuitem *item, f32 seconds);
void func0f0f13ec(struct menuitem *item);
void func0f0f1494(void);
void func0f0f1418(void);
void func0f0fd494(struct coord *pos);

#ifdef __cplusplus
}
#endif

#endif
