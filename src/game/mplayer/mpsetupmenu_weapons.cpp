/*
 * The combat simulator's weapon dialogs (game/mpsetupmenu.h): the weapon-set
 * dropdown (every set in the advanced setup, the normal sets in quick team),
 * the six weapon slots, the weapons random sets may draw from and when the
 * random draw happens (at the start or at the end of the match).
 *
 * The sets, slots and random filters belong to the match (game/mplayer.h);
 * the dropdown mirrors the chosen set in the match configuration's
 * weaponSetIndex, and the slots are editable only while that mirror is the
 * set in force.
 *
 * Index:
 *   [SECTION] sets and slots
 *   [SECTION] random weapons
 *   [SECTION] dialogs
 */
#include <string.h>

#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "matchconfig.h"

namespace {

// Both numbers are compared with g_MpWeaponSetNum, the set in force, not with the dropdown's
// mirror.
constexpr s32 k_RandomSetA = 12;
constexpr s32 k_RandomSetB = 13;
// These two bits of g_MpSetup.options hold one three-way choice: both clear means Off.
// menuhandlerMpAutoRandomWeapon sets at most one of them at a time.
constexpr u32 k_OptionRandomAtStart = 0x800000;
constexpr u32 k_OptionRandomAtEnd = 0x01000000;
/* The two weapon rows "Select Vantis" leaves out. */
constexpr s32 k_VantisOutA = 35;
// Like k_VantisOutA, this indexes g_MpWeaponSetRandomFilters by weapon row, which is not the
// position shown in the list.
constexpr s32 k_VantisOutB = 36;

// Gates the "Select Weapons" and "Auto Random" items, which are hidden and disabled unless one of
// the two random sets is in force.
bool s_randomSet(void)
{
	return g_MpWeaponSetNum == k_RandomSetA || g_MpWeaponSetNum == k_RandomSetB;
}

} // namespace

extern "C" {

// [SECTION] sets and slots

MenuItemHandlerResult menuhandlerMpWeaponSetDropdown(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The item's param picks how many extra entries the list has: s_WeaponsItems passes 1 and gets
	// 3, s_QuickTeamWeaponsItems passes 0 and gets 2. The option count and the range check must
	// use the same value, or the menu could offer a row that MENUOP_SET refuses.
	const s32 extras = item && item->param == 1 ? 3 : 2;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = (uintptr_t)mpGetNumWeaponSetMenuEntries(extras);
		break;
	case MENUOP_GETOPTIONTEXT:
		// Text operations return the string pointer itself, cast to the handler's result type.
		return (MenuItemHandlerResult)mpGetWeaponSetName((s32)data->dropdown.value);
	case MENUOP_SET: {
		const s32 i = (s32)data->dropdown.value;
		// An index outside this menu's own list changes neither the set nor its mirror.
		if (i < 0 || i >= mpGetNumWeaponSetMenuEntries(extras)) {
			break;
		}
		mpSetWeaponSet(i);
		// Written together with mpSetWeaponSet, because a mirror that lags behind the set would
		// leave the slot dropdowns disabled.
		g_MatchConfig.weaponSetIndex = (s8)i;
		break;
	}
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)mpGetWeaponSet();
		break;
	default:
		break;
	}
	return 0;
}

char *mpMenuTextWeaponSetName(struct menuitem *item)
{
	(void)item;
	return (char *)mpGetWeaponSetName(mpGetWeaponSet());
}

// One handler serves all the SLOT rows, and param3 tells it which slot it edits. The dropdown
// value is a position in the weapon option list, both when read and when set.
MenuItemHandlerResult menuhandlerMpWeaponSlot(s32 operation, struct menuitem *item, union handlerdata *data)
{
	const s32 slot = item ? (s32)item->param3.num() : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = (uintptr_t)mpGetNumWeaponOptions();
		break;
	case MENUOP_GETOPTIONTEXT:
		return (MenuItemHandlerResult)mpGetWeaponLabel((s32)data->dropdown.value);
	case MENUOP_SET:
		mpSetWeaponSlot(slot, (s32)data->dropdown.value);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)mpGetWeaponSlot(slot);
		break;
	case MENUOP_CHECKDISABLED:
		// The negation turns "the mirror matches" into "not disabled", so a slot greys out as soon
		// as the two differ.
		return (MenuItemHandlerResult)!mpWeaponSetMatches();
	default:
		break;
	}
	return 0;
}

char *mpMenuTextWeaponNameForSlot(struct menuitem *item)
{
	// A label's value is this provider, so its slot is the item's param.
	const s32 slot = item ? (s32)item->param : 0;
	// Goes from slot to weapon option to label, the same path the slot dropdown takes for its
	// selected entry.
	return (char *)mpGetWeaponLabel(mpGetWeaponSlot(slot));
}

// [SECTION] random weapons

MenuItemHandlerResult menuhandlerMpSelectRandomWeapons(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_CHECKHIDDEN || operation == MENUOP_CHECKDISABLED) {
		return (MenuItemHandlerResult)!s_randomSet();
	}
	if (operation == MENUOP_SET) {
		menuPushDialog(&g_MpSelectRandomWeaponsMenuDialog);
	}
	return 0;
}

// The dropdown index is 0 for Off, 1 for Start and 2 for End. The options array, MENUOP_SET and
// MENUOP_GETSELECTEDINDEX all depend on that order.
MenuItemHandlerResult menuhandlerMpAutoRandomWeapon(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const char *const options[] = {"Off\n", "Start\n", "End\n"};
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
	case MENUOP_CHECKDISABLED:
		return (MenuItemHandlerResult)!s_randomSet();
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 3;
		break;
	case MENUOP_GETOPTIONTEXT:
		// An index of 3 or more reads as "Off" instead of running past the array.
		return (MenuItemHandlerResult)options[data->dropdown.value < 3 ? data->dropdown.value : 0];
	case MENUOP_SET:
		// Both bits are cleared first so the choices exclude each other, while the other match
		// options keep their values. Going from Start to End clears 0x800000 and then sets
		// 0x01000000; choosing Off stops after the clearing.
		g_MpSetup.options &= ~(k_OptionRandomAtStart | k_OptionRandomAtEnd);
		if (data->dropdown.value == 1) {
			g_MpSetup.options |= k_OptionRandomAtStart;
		} else if (data->dropdown.value == 2) {
			g_MpSetup.options |= k_OptionRandomAtEnd;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// End is tested first, so options that arrive with both bits set show as End.
		data->dropdown.value = (g_MpSetup.options & k_OptionRandomAtEnd) ? 2
			: (g_MpSetup.options & k_OptionRandomAtStart)                ? 1
																		   : 0;
		break;
	default:
		break;
	}
	return 0;
}

// The list holds n weapons at positions 0 to n - 1, followed by three command rows at n, n + 1 and
// n + 2. With n = 30, row 30 is "Select Vantis", 31 "Select All" and 32 "Select None".
MenuItemHandlerResult mpSelectRandomWeaponListHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	static const char *const extras[] = {"Select Vantis\n", "Select All\n", "Select None\n"};
	const s32 n = mpGetNumWeaponOptions();
	const s32 i = data ? (s32)data->list.value : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(n + 3);
		break;
	case MENUOP_GETOPTIONTEXT:
		if (i >= 0 && i < n) {
			return (MenuItemHandlerResult)mpGetWeaponLabel(i);
		}
		return (MenuItemHandlerResult)(i >= n && i < n + 3 ? extras[i - n] : "");
	case MENUOP_GETOPTIONCHECKED: {
		// The filters are indexed by weapon row, so the list position has to be translated first.
		// Command rows get -1 and therefore never show a tick.
		const s32 row = i >= 0 && i < n ? mpGetWeaponRowAtPosition(i) : -1;
		return (MenuItemHandlerResult)(row >= 0 && row < MP_NUM_WEAPONS && g_MpWeaponSetRandomFilters[row] ? 1 : 0);
	}
	case MENUOP_SET:
		if (i >= 0 && i < n) {
			const s32 row = mpGetWeaponRowAtPosition(i);
			// A start-button confirmation leaves the tick boxes as they are.
			if (data->list.aux == 0 && row >= 0 && row < MP_NUM_WEAPONS) {
				// Flips the low bit, so a weapon that was allowed is left out and the other way
				// round.
				g_MpWeaponSetRandomFilters[row] ^= 1;
			}
		} else if (i == n) {
			// Everything is switched on before the two exceptions are cleared; in the other order
			// the fill would switch them on again.
			memset(g_MpWeaponSetRandomFilters, 1, sizeof(g_MpWeaponSetRandomFilters));
			g_MpWeaponSetRandomFilters[k_VantisOutA] = 0;
			g_MpWeaponSetRandomFilters[k_VantisOutB] = 0;
		} else if (i == n + 1) {
			memset(g_MpWeaponSetRandomFilters, 1, sizeof(g_MpWeaponSetRandomFilters));
		} else if (i == n + 2) {
			memset(g_MpWeaponSetRandomFilters, 0, sizeof(g_MpWeaponSetRandomFilters));
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// No single row counts as selected, since the state of this list lies in its tick boxes.
		data->list.value = (uintptr_t)-1;
		break;
	default:
		break;
	}
	return 0;
}

} // extern "C"

// [SECTION] dialogs

#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)
// Needs no handler: the flag alone closes the dialog when the item is selected.
#define CLOSE(text) \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(text), menuref(), nullptr)
// The slot number travels in param3, where menuhandlerMpWeaponSlot reads it, and also picks the
// caption: SLOT(5) uses text 20661.
#define SLOT(n)                                                                                                  \
	menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(20656 + (n)), menuref(n),             \
		menuhandlerMpWeaponSlot)
// Here param3 is taken by the text provider, so the slot number goes into param instead.
#define SLOTLABEL(n)                                                                                             \
	menuitem(MENUITEMTYPE_LABEL, n, 0, menuref(20656 + (n)), menuref(mpMenuTextWeaponNameForSlot), nullptr)

// Items appear in this order and END closes the array, as no length is passed along with it. The
// two random rows stay in the table for every set and hide themselves through their handlers.
static menuitem s_WeaponsItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 1, MENUITEMFLAG_LOCKABLEMINOR, menuref(20654), menuref(),
		menuhandlerMpWeaponSetDropdown),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Select Weapons\n"), menuref(),
		menuhandlerMpSelectRandomWeapons),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Auto Random\n"), menuref(),
		menuhandlerMpAutoRandomWeapon),
	SEPARATOR,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(20655), menuref(), nullptr),
	SLOT(0),
	SLOT(1),
	SLOT(2),
	SLOT(3),
	SLOT(4),
	SLOT(5),
	SEPARATOR,
	CLOSE(20662),
	END,
};
static menuitem s_QuickTeamWeaponsItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(20654), menuref(), menuhandlerMpWeaponSetDropdown),
	SEPARATOR,
	SLOTLABEL(0),
	SLOTLABEL(1),
	SLOTLABEL(2),
	SLOTLABEL(3),
	SLOTLABEL(4),
	SEPARATOR,
	CLOSE(20662),
	END,
};
// A single list item is enough, because its handler supplies every row, the three commands
// included.
static menuitem s_SelectRandomWeaponsItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(), menuref(), mpSelectRandomWeaponListHandler),
	END,
};

menudialogdef g_MpWeaponsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20653, s_WeaponsItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpQuickTeamWeaponsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20653, s_QuickTeamWeaponsItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
// The title is a string rather than a text number as in the two dialogs above, hence the
// literal-title flag.
menudialogdef g_MpSelectRandomWeaponsMenuDialog = {MENUDIALOGTYPE_DEFAULT, menuref("Select Weapons"),
	s_SelectRandomWeaponsItems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
