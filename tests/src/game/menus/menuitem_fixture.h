#ifndef QV_TESTS_MENUITEM_FIXTURE_H
#define QV_TESTS_MENUITEM_FIXTURE_H
/*
 * Drivers over the real menu engine for the item tests: fake item models
 * answered by one recording handler, a `menuinputs` builder, an injected
 * clock (g_Vars' elapsed 60ths and 240ths), the menu sounds played (the
 * test wraps menuPlaySound), and helpers that push a dialog and tick one of
 * its items with the flags a dialog tick would give it.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/menu.h"
#include "game/menuitem.h"
#include "menu_fixture.h"

/* What a fake handler knows of its item. */
struct FakeItem {
	s32 count = 0;               // GETOPTIONCOUNT
	std::vector<s32> groups;     // first option of each group
	s32 lineheight = 0;          // GETLINEHEIGHT answer (0: leave the preset)
	uintptr_t selected = 0;      // GETSELECTEDINDEX; SET stores here
	s32 updateselection = -1;    // UPDATESELECTION answer (-1: leave value)
	std::set<s32> locked;        // CHECKOPTIONLOCKED
	s32 checked = 0;             // GET; SET stores here
	s32 slider = 0;              // GETSLIDER; SET stores here
	std::string text;            // GETTEXT source; SETTEXT stores here
	std::string settext;         // text given with SET
	bool consumeStart = false;   // writes 2 into list.aux on SET
	u32 colour1 = 0, colour2 = 0; // GETCOLOUR answers (0: leave)
};

/* One handler call as it was received. */
struct ItemCall {
	s32 op;
	menuitem *item;
	uintptr_t value;
	s32 aux;
	s32 groupstart;
	s32 previndex;
	std::string text;
	s32 depth; // the menu's depth at the call
};

extern std::map<menuitem *, FakeItem> g_FakeItems;
extern std::vector<ItemCall> g_ItemCalls;
extern std::vector<s32> g_MenuSoundsPlayed;

/* Fresh menu fakes (one player), no item models, no calls, 1 elapsed 60th
 * and 4 240ths per frame, the shared item state back to its start. */
void menuitemFixtureReset(void);
MenuItemHandlerResult menuitemFixtureHandler(s32 op, menuitem *item, handlerdata *data);
/* The operations item received, in order (all items with null). */
std::vector<s32> menuitemFixtureOps(menuitem *item = nullptr);
std::vector<ItemCall> menuitemFixtureCalls(menuitem *item, s32 op);

/* A frame of input; fields set by chaining. */
struct Inputs {
	menuinputs in{};
	Inputs &lr(s32 v) { in.leftright = (s8)v; return *this; }
	Inputs &ud(s32 v) { in.updown = (s8)v; return *this; }
	Inputs &lrHeld(s32 v) { in.leftrightheld = (s8)v; return *this; }
	Inputs &udHeld(s32 v) { in.updownheld = (s8)v; return *this; }
	Inputs &select() { in.select = 1; return *this; }
	Inputs &back() { in.back = 1; return *this; }
	Inputs &back2() { in.back2 = 1; return *this; }
	Inputs &start() { in.start = 1; return *this; }
	Inputs &shoulder() { in.shoulder = 1; return *this; }
	Inputs &stick(s32 x, s32 y) { in.xaxis = (s8)x; in.yaxis = (s8)y; return *this; }
	Inputs &wheel(s32 v) { in.mousescroll = (s8)v; return *this; }
	Inputs &mouse(s32 x, s32 y, bool held = false) { in.mousex = x; in.mousey = y; in.mouseheld = held; in.mousemoved = 1; return *this; }
};

void menuitemFixtureSetElapsed(s32 sixtieths);

/* The current dialog of the current menu player (null when closed). */
menudialog *menuitemFixtureDialog(void);
/* The state words of item in the current dialog (null when it has none). */
menuitemdata *menuitemFixtureData(menuitem *item);
/* Ticks item of the current dialog with the flags a dialog tick gives it;
 * returns the input record afterwards (consumed fields cleared). */
menuinputs menuitemFixtureTick(menuitem *item, Inputs inputs = Inputs());
/* Focuses item in the current dialog. */
void menuitemFixtureFocus(menuitem *item);

#endif
