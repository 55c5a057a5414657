/*
 * Menu engine: the shared state and small helpers every dialog table uses.
 *
 * Index:
 *   [SECTION] state        g_Menus, g_MenuData and the current menu player
 *   [SECTION] handler calls how the engine reaches item and dialog handlers
 *   [SECTION] text         text references and their resolution
 *   [SECTION] colours      colourBlend
 *   [SECTION] oscillators  the two menu clocks and the four oscillators
 *   [SECTION] sounds       menuPlaySound
 *   [SECTION] input        the tab actions
 *
 * Text references: 0 is no text, 1..23039 a language text id (langGet),
 * a literal text, or a provider function called with the item or dialog
 * definition that holds the reference. A number above 23039 is never
 * called: providers are stored as typed function pointers only.
 *
 * The oscillator clocks run for the whole program; the menu tick advances
 * them once per frame and nothing resets them.
 */
#include "game/menu.h"

#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "game/menusvc.h"
#include "menu_local.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

// [SECTION] state

extern "C" {
menu g_Menus[MAX_MENUS];
menudata g_MenuData;
s32 var8009dfc0;
s32 g_MpPlayerNum;
f32 g_20SecIntervalFrac;
f32 g_Lv80SecIntervalFrac;
s32 g_ScaleX = 1;
s32 g_PlayersWithControl[4] = {1, 1, 1, 1};
s32 g_MpNumJoined;
s32 g_AllowMouseHeld;
}

// [SECTION] handler calls

MenuItemHandlerResult menuItemCall(menuitem *item, s32 op, handlerdata *data)
{
	if (!item || !item->handler || (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG)) {
		return 0;
	}
	handlerdata zeroed;
	if (!data) {
		memset(&zeroed, 0, sizeof(zeroed));
		data = &zeroed;
	}
	return item->handler(op, item, data);
}

void menuDialogCall(menudialogdef *dialogdef, s32 op, handlerdata *data)
{
	if (!dialogdef || !dialogdef->handler) {
		return;
	}
	handlerdata zeroed;
	if (!data) {
		memset(&zeroed, 0, sizeof(zeroed));
		data = &zeroed;
	}
	dialogdef->handler(op, dialogdef, data);
}

// [SECTION] text

char *menuResolveText(menuref ref, void *itemordialogdef)
{
	switch (ref.kind) {
	case MENUREF_LITERAL:
		return const_cast<char *>(ref.text);
	case MENUREF_ITEMFN:
		return ref.itemfn ? ref.itemfn(static_cast<menuitem *>(itemordialogdef)) : nullptr;
	case MENUREF_DIALOGFN:
		return ref.dialogfn ? ref.dialogfn(static_cast<menudialogdef *>(itemordialogdef)) : nullptr;
	default:
		break;
	}
	if (ref.value >= 1 && ref.value <= MENU_MAX_TEXTID) {
		return langGet((s32)ref.value);
	}
	return nullptr;
}

char *menuResolveParam2Text(menuitem *item)
{
	if (item->flags & MENUITEMFLAG_LITERAL_TEXT) {
		return item->param2.kind == MENUREF_LITERAL ? const_cast<char *>(item->param2.text) : nullptr;
	}
	return menuResolveText(item->param2, item);
}

char *menuResolveDialogTitle(menudialogdef *dialogdef)
{
	if (dialogdef->flags & MENUDIALOGFLAG_LITERALTITLE) {
		return dialogdef->title.kind == MENUREF_LITERAL ? const_cast<char *>(dialogdef->title.text) : nullptr;
	}
	return menuResolveText(dialogdef->title, dialogdef);
}

// [SECTION] colours

u32 colourBlend(u32 a, u32 b, u32 aweight)
{
	u32 result = 0;
	for (s32 shift = 0; shift < 32; shift += 8) {
		u32 ab = (a >> shift) & 0xff;
		u32 bb = (b >> shift) & 0xff;
		result |= (((ab * aweight + bb * (255 - aweight)) >> 8) & 0xff) << shift;
	}
	return result;
}

// [SECTION] oscillators

void menuTickTimers(void)
{
	g_20SecIntervalFrac += g_Vars.diffframe240f / 4800.0f;
	if (g_20SecIntervalFrac > 1.0f) {
		g_20SecIntervalFrac -= 1.0f;
	}
	g_Lv80SecIntervalFrac += g_Vars.lvupdate60f / 4800.0f;
	if (g_Lv80SecIntervalFrac > 1.0f) {
		g_Lv80SecIntervalFrac -= 1.0f;
	}
}

f32 menuGetSinOscFrac(f32 freq)
{
	return 0.5f + 0.5f * sinf(freq * g_20SecIntervalFrac * 2.0f * (f32)M_PI);
}

f32 menuGetCosOscFrac(f32 freq)
{
	return 0.5f + 0.5f * cosf(freq * g_20SecIntervalFrac * 2.0f * (f32)M_PI);
}

f32 menuGetLinearIntervalFrac(f32 freq)
{
	f32 value = freq * g_20SecIntervalFrac;
	return value - (f32)(s32)value;
}

f32 menuGetLinearOscPauseFrac(f32 frac)
{
	f32 y = frac * 4.0f;
	y -= (f32)(((s32)y / 4) * 4);
	if (y < 1.0f) {
		return y;
	}
	if (y < 2.0f) {
		return 1.0f;
	}
	if (y < 3.0f) {
		return 1.0f - (y - 2.0f);
	}
	return 0.0f;
}

// [SECTION] sounds

namespace {

struct menusoundentry {
	u16 sfx;
	f32 pitch; /* 0 for none */
	s32 volume; /* 0 for none */
};

/* Indexed by menu sound id; an sfx of 0 plays nothing. */
constexpr menusoundentry s_MenuSounds[] = {
	{1467, 0, 0},          // MENUSOUND_SWIPE
	{1468, 0, 0},          // MENUSOUND_OPENDIALOG
	{1089, 0, 0},          // MENUSOUND_FOCUS
	{1501, 0, 0},          // MENUSOUND_SELECT
	{0x8040, 0.4f, 0},     // MENUSOUND_ERROR
	{0x8098, 0, 0},        // MENUSOUND_STAGEEXIT
	{0, 0, 0},             // 6
	{0, 0, 0},             // 7
	{1501, 0, 0},          // MENUSOUND_TOGGLEON
	{1086, 0, 0},          // MENUSOUND_TOGGLEOFF
	{1086, 0, 0},          // MENUSOUND_LISTSCROLL
	{0, 0, 0},             // 11: a dialog closes
	{234, 3.5f, 0x4000},   // MENUSOUND_KEYBOARDCURSOR
	{43, 0.419048f, 0},    // MENUSOUND_CANCEL
};

} // namespace

void menuPlaySound(s32 menusound)
{
	if (menusound < 0 || menusound >= (s32)(sizeof(s_MenuSounds) / sizeof(s_MenuSounds[0]))) {
		return;
	}
	const menusoundentry &entry = s_MenuSounds[menusound];
	if (entry.sfx == 0) {
		return;
	}
	// The console raised the thread priority above the audio manager's while
	// starting the sound; on this platform that raise is a no-op.
	sndstate *handle = sndStart(0, (s16)entry.sfx, nullptr, -1, -1, -1.0f, -1, -1);
	if (handle && entry.pitch > 0.0f) {
		union {
			f32 f;
			s32 i;
		} bits;
		bits.f = entry.pitch;
		audioPostEvent(handle, AL_SNDP_PITCH_EVT, bits.i);
		if (entry.volume) {
			audioPostEvent(handle, AL_SNDP_VOL_EVT, entry.volume);
		}
	}
}

// [SECTION] input

s32 menuAlt1Pressed(s32 playernum)
{
	return actionPressed(playernum, ACTION_MENU_TAB_NEXT) != 0;
}

s32 menuAlt2Pressed(s32 playernum)
{
	return actionPressed(playernum, ACTION_MENU_TAB_PREV) != 0;
}

s32 menuAltAnyPressed(s32 playernum)
{
	return menuAlt1Pressed(playernum) || menuAlt2Pressed(playernum);
}
