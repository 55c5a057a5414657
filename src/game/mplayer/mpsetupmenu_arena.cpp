/*
 * The combat simulator's arena list (game/mpsetupmenu.h): the merged arena
 * table (base game and mods, modmgrGetArena) shown in seven groups, each
 * with a header row that collapses or opens it, followed while open by its
 * usable arenas. Choosing an arena writes only the setup's stage number;
 * the match start resolves the arena (and draws the random choices) itself.
 *
 * A group runs from its first index up to the next group's; the last one to
 * the end of the merged table. Rows are rebuilt for every call: the table
 * and the unlocked features can change between two frames.
 */
#include <stdio.h>
#include <string.h>

#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "modmgr.h"

extern "C" {

const mparenagroup g_ArenaGroupDefs[MP_ARENA_GROUPS] = {
	{0, 20596}, {13, 22133}, {27, 20597}, {32, 20776}, {43, 20777}, {55, 20806}, {71, 20598}};
u8 g_ArenaGroupCollapsed;

} // extern "C"

namespace {

constexpr s32 k_MaxRows = MP_ARENA_GROUPS + MODMGR_CACHE_ROWS;

/* The list's rows: a header is -1 - group, an arena its table index. */
struct Rows {
	s32 count = 0;
	s32 row[k_MaxRows];
};

Rows s_rows(void)
{
	Rows r;
	const s32 total = modmgrGetTotalArenas();
	for (s32 g = 0; g < MP_ARENA_GROUPS; g++) {
		r.row[r.count++] = -1 - g;
		if (g_ArenaGroupCollapsed & (1u << g)) {
			continue;
		}
		const s32 end = g + 1 < MP_ARENA_GROUPS ? g_ArenaGroupDefs[g + 1].first : total;
		for (s32 i = g_ArenaGroupDefs[g].first; i < end && i < total && r.count < k_MaxRows; i++) {
			if (mpArenaIndexIsUsable(i)) {
				r.row[r.count++] = i;
			}
		}
	}
	return r;
}

} // namespace

extern "C" {

MenuItemHandlerResult mpArenaMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static char header[64];
	const Rows r = s_rows();
	const s32 i = data ? (s32)data->list.value : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)r.count;
		break;
	case MENUOP_GETOPTIONTEXT:
		if (i < 0 || i >= r.count) {
			return (MenuItemHandlerResult) "";
		}
		if (r.row[i] < 0) {
			const s32 g = -1 - r.row[i];
			const char *name = langGet(g_ArenaGroupDefs[g].name);
			snprintf(header, sizeof(header), "%c %s", (g_ArenaGroupCollapsed & (1u << g)) ? '+' : '-',
				name ? name : "");
			return (MenuItemHandlerResult)header;
		}
		return (MenuItemHandlerResult)langGet(modmgrGetArena(r.row[i])->name);
	case MENUOP_SET:
		if (i < 0 || i >= r.count) {
			break;
		}
		if (r.row[i] < 0) {
			g_ArenaGroupCollapsed ^= (u8)(1u << (-1 - r.row[i]));
		} else {
			g_MpSetup.stagenum = (u8)modmgrGetArena(r.row[i])->stagenum;
		}
		break;
	case MENUOP_GETSELECTEDINDEX: {
		data->list.value = 0;
		for (s32 k = 0; k < r.count; k++) {
			if (r.row[k] >= 0 && modmgrGetArena(r.row[k])->stagenum == g_MpSetup.stagenum) {
				data->list.value = (uintptr_t)k;
				break;
			}
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

char *mpMenuTextArenaName(struct menuitem *item)
{
	(void)item;
	static char newline[] = "\n";
	const s32 total = modmgrGetTotalArenas();
	for (s32 i = 0; i < total; i++) {
		if (mpArenaIndexIsUsable(i) && modmgrGetArena(i)->stagenum == g_MpSetup.stagenum) {
			return langGet(modmgrGetArena(i)->name);
		}
	}
	return newline;
}

} // extern "C"

static menuitem s_ArenaItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(), menuref(), mpArenaMenuHandler),
	menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr),
};

menudialogdef g_MpArenaMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20595, s_ArenaItems, nullptr,
	MENUDIALOGFLAG_CLOSEONSELECT | MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
