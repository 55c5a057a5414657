#ifndef QV_GAME_ACTIVEMENU_H
#define QV_GAME_ACTIVEMENU_H
/*
 * The active (quick) menu: while the menu button is held, eight choices sit
 * on a 3 x 3 diamond around a centre slot (slot = column + 3 x row, 4 the
 * centre). Screen 0 lists weapons and devices, screen 1 the functions of
 * the weapon in hand, screens 2+ the orders of AI buddies or simulant
 * team-mates. Letting go applies the selected slot.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct menudialogdef;
struct menuitem;
union handlerdata;
typedef union Gfx Gfx;

#define AM_NUMMENUS    8
#define AM_SLOT_CENTRE 4
#define AM_DSTX_UNSET  (-123)
#define AM_LABEL_SIZE  32

/* Slot flags of amGetSlotDetails. */
#define AMSLOTFLAG_CURRENT  0x02
#define AMSLOTFLAG_ACTIVE   0x08
#define AMSLOTFLAG_NOAMMO   0x10

typedef struct activemenu {
	s8 screenindex;
	s16 xradius;
	s16 slotwidth;
	s16 selx;
	s16 sely;
	s16 dstx;
	s16 dsty;
	u8 slotnum;
	u8 fromslotnum;
	s32 cornertimer;
	s32 returntimer;
	f32 alphafrac;
	f32 selpulse;
	u8 invindexes[8];
	u8 favourites[8];
	u8 togglefunc;
	u8 numitems;
	u8 allbots;
	u8 prevallbots;
	s8 origscreennum;
	f32 mousex;
	f32 mousey;
} activemenu;

extern activemenu g_AmMenus[AM_NUMMENUS];
extern s32 g_AmIndex;
extern const u8 g_AmMapping[8];
extern struct menudialogdef g_AmPickTargetMenuDialog;

void amReset(void);
Gfx *amRender(Gfx *gdl);
void amOpen(void);
void amClose(void);
void amChangeScreen(s32 step);
void amAssignWeaponSlots(void);
s16 amCalculateSlotWidth(void);
void amGetSlotDetails(s32 slot, u32 *flags, char *label);
s32 amGetSlotVisualMode(s16 column, s16 row, s32 mpchrnum);
s32 amIsCramped(void);
void amCalculateSlotPosition(s16 column, s16 row, s16 *x, s16 *y);
void amInitActiveMenuSelectionCoords(void);
void amSyncCommandingAibotForActiveMenu(void);
struct chrdata *currentPlayerGetCommandingAibot(void);
/* Selects a slot of the current menu directly (the movement layer's quick detonation sets 4). */
void amSetSelectedSlot(s32 slotnum);

void amTick(void);
void amApply(s32 slot);
s32 amGetFirstBuddyIndex(void);
void amSetAiBuddyTemperament(s32 aggressive);
void amSetAiBuddyStealth(void);
void amOpenPickTarget(void);
s32 amPickTargetMenuDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
uintptr_t amPickTargetMenuList(s32 operation, struct menuitem *item, union handlerdata *data);

#ifdef __cplusplus
}
#endif

#endif
