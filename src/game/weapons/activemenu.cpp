/*
 * The active (quick) menu: per-player state, screens, slots and their
 * labels, layout, the selection glide, input by control mode, applying a
 * choice and the pick-target dialog of the simulant attack order.
 *
 * One menu per player (g_AmMenus, by player number); g_AmIndex is the
 * cursor every entry point sets before it reads a menu. Slot = column +
 * 3 x row; slot 4, the centre, carries the screen title, the other eight
 * are item positions (position = slot, minus one past the centre). The GUI
 * framework draws the wheel from the queries here; this file draws only
 * the commanded simulant's bars.
 *
 * [SECTION] state and reset
 * [SECTION] open, close and screens
 * [SECTION] slots and labels
 * [SECTION] layout
 * [SECTION] tick and input
 * [SECTION] applying a choice
 * [SECTION] AI buddies
 * [SECTION] pick-target dialog
 * [SECTION] render
 */
#include "game/activemenu.h"

#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "input.h"
#include "game/bgun.h"
#include "game/chr.h"
#include "game/camera.h"
#include "game/chraction.h"
#include "game/gamefile_svc.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/options.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/text.h"
#include "lib/ailist.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "gbi.h"
#include "activemenu_local.h"

namespace {

// Text ids handed to langGet for slot labels; k_TextPickTarget is stored in the pick-target dialog
// definition instead.
constexpr s32 k_TextWeaponsTitle = 22698;
constexpr s32 k_TextFunctionsTitle = 22699;
constexpr s32 k_TextOrdersTitle = 22700;
constexpr s32 k_TextCloak = 22507;
constexpr s32 k_TextPickTarget = 22508;
constexpr s32 k_TextAggressive = 23000;
constexpr s32 k_TextPassive = 23001;
constexpr s32 k_TextBuddyTitle = 23002;
constexpr s32 k_TextStealth = 23003;
// Set in a buddy's hidden flags means passive, clear means aggressive; the orders set it and
// amGetSlotVisualMode reads it back.
constexpr u32 k_ChrHiddenPassive = 0x400;
constexpr s32 k_AilistStealth = 21;
// Six pi, three whole turns of a sine, so wrapping selpulse by this amount leaves a wave taken
// from it without a jump.
constexpr f32 k_PulseTurn = 18.849556f;
// Tangent of 15 degrees: s_classify compares the ratio of the two stick components with it, so no
// angle has to be computed.
constexpr f32 k_Tan15 = 0.268f;

// Both font pointers are set by amReset according to the player count, so it must run before
// labels are measured and again when that count changes.
struct fontchar *s_AmFont1;
struct font *s_AmFont2;

// Falls back to menu 0 when g_AmIndex is out of range, so the result is never null but may belong
// to another player if the cursor was not set.
activemenu *s_menu(void)
{
	return &g_AmMenus[g_AmIndex >= 0 && g_AmIndex < AM_NUMMENUS ? g_AmIndex : 0];
}

player *s_player(void)
{
	return g_Vars.currentplayer;
}

// Index into the per-player option and configuration tables; 0 when no player's statistics are
// current. It is not the same number as currentplayernum.
s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

// A null label is ignored and a null text gives an empty label; a label must have room for
// AM_LABEL_SIZE bytes.
void s_copyLabel(char *label, const char *text)
{
	if (!label) {
		return;
	}
	if (!text) {
		label[0] = '\0';
		return;
	}
	// strncpy writes no terminator when the text fills the limit, so the last byte is set by hand.
	strncpy(label, text, AM_LABEL_SIZE - 1);
	label[AM_LABEL_SIZE - 1] = '\0';
}

void s_setPlayerControl(s32 playernum, s32 enabled)
{
	// The table holds the four console players; later players have no entry.
	if (playernum >= 0 && playernum < 4) {
		g_PlayersWithControl[playernum] = enabled;
	}
}

// Tells buddy orders from simulant orders. A true result also means amGetFirstBuddyIndex is a
// valid index into g_Vars.aibuddies, which amGetSlotVisualMode relies on.
bool s_coopWithBuddy(void)
{
	return g_MissionConfig.iscoop && amGetFirstBuddyIndex() >= 0;
}

/* The secondary function is the one in force (the remembered default, inversion not applied). */
bool s_secondaryInForce(void)
{
	player *p = s_player();
	const s32 w = p ? p->gunctrl.weaponnum : 0;
	const s32 i = s_mpindex();
	if (w < 1 || w > 35 || i < 0 || i >= MAX_MPPLAYERCONFIGS) {
		return false;
	}
	// One bit per weapon, counted from weapon 1: weapon 10 gives 9, so byte 1, bit 1. The range
	// check above keeps w - 1 from going negative and the byte index at 4 or less.
	return (g_PlayerConfigsArray[i].gunfuncs[(w - 1) >> 3] >> ((w - 1) & 7)) & 1;
}

// Turns an index into the current player's team list into a character. The list holds participant
// numbers, not pointers, so a null result must be expected for a bad index or an empty entry.
struct chrdata *s_teamMate(s32 i)
{
	player *p = s_player();
	if (!p || i < 0 || i >= p->numaibuddies || i >= 32) {
		return nullptr;
	}
	const s32 n = p->aibuddynums[i];
	return n < MP_MAX_PARTICIPANTS ? g_MpAllChrPtrs[n] : nullptr;
}

} // namespace

extern "C" {

// [SECTION] state and reset

void amFormatCount(char *dst, s32 maxchars, const char *text, s32 value)
{
	// Copies text and puts value in place of the first "%d"; later ones are copied as they are.
	// With "Left %d" and 7 the result is "Left 7". maxchars does not count the terminator, so dst
	// needs maxchars + 1 bytes.
	if (!dst || maxchars <= 0) {
		return;
	}
	char number[16];
	s32 n = 0;
	{
		// Digits by hand: the text comes from a language bank and is never a format.
		u32 v = value < 0 ? (u32)-(s64)value : (u32)value;
		// Digits come out lowest first and are reversed below. A u32 has at most ten digits, so
		// with sign and terminator 12 bytes of number are used. Widening to s64 before negating
		// keeps the lowest s32 from overflowing.
		char rev[12];
		s32 r = 0;
		do {
			rev[r++] = (char)('0' + v % 10);
			v /= 10;
		} while (v && r < 11);
		if (value < 0) {
			number[n++] = '-';
		}
		while (r > 0) {
			number[n++] = rev[--r];
		}
		number[n] = '\0';
	}
	s32 out = 0;
	bool done = false;
	for (const char *c = text ? text : ""; *c && out < maxchars; c++) {
		if (!done && c[0] == '%' && c[1] == 'd') {
			for (s32 i = 0; number[i] && out < maxchars; i++) {
				dst[out++] = number[i];
			}
			done = true;
			c++;
			continue;
		}
		dst[out++] = *c;
	}
	dst[out] = '\0';
}

activemenu g_AmMenus[AM_NUMMENUS];
s32 g_AmIndex;
// Order in which item positions are filled, lowest index first. The values are positions, not
// slots: the third entry, 6, is slot 7, the bottom middle.
const u8 g_AmMapping[8] = {0, 1, 6, 3, 4, 7, 5, 2};

// Forgets every menu's remembered weapon places and picks the fonts. Only the current player's
// activemenumode is cleared here, while favourites and togglefunc are cleared in all menus.
void amReset(void)
{
	if (s_player()) {
		s_player()->activemenumode = 0;
	}
	for (activemenu &m : g_AmMenus) {
		m.togglefunc = 0;
		// 0xff marks a position without a remembered weapon; amAssignWeaponSlots looks for that
		// value when it places a new one.
		memset(m.favourites, 0xff, sizeof(m.favourites));
		// In a match the places are fixed ahead from the setup's weapons, so each weapon has its
		// position before it is picked up.
		if (g_Vars.normmplayerisrunning) {
			m.favourites[0] = WEAPON_UNARMED;
			s32 k = 1;
			for (s32 j = 0; j < 6 && k < 8; j++) {
				const s32 w = catalogGetMpWeaponNum(g_MpSetup.weapons[j]);
				if (w == 0 || w == WEAPON_MPSHIELD || w == WEAPON_DISABLED) {
					continue;
				}
				// k advances only for weapons that are kept, so skipped entries leave no gap. The
				// first kept weapon goes to position 1, the second to 6, the third to 3; even with
				// six kept, position 2 stays free.
				m.favourites[g_AmMapping[k++]] = (u8)w;
			}
		}
	}
	if (playerGetCount() <= 1) {
		s_AmFont1 = g_CharsHandelGothicSm;
		s_AmFont2 = g_FontHandelGothicSm;
	} else {
		s_AmFont1 = g_CharsHandelGothicXs;
		s_AmFont2 = g_FontHandelGothicXs;
	}
	g_AmIndex = 0;
}

// [SECTION] open, close and screens

void amOpen(void)
{
	// Opens the weapon screen for the current player and takes their control away; amClose gives
	// it back. Nothing happens in passive mode or for a player number outside 0 to 7.
	player *p = s_player();
	if (!p || p->gunctrl.passivemode || g_Vars.currentplayernum > 7 || g_Vars.currentplayernum < 0) {
		return;
	}
	g_AmIndex = g_Vars.currentplayernum;
	activemenu *m = s_menu();
	p->activemenumode = 1;
	s_setPlayerControl(g_Vars.currentplayernum, 0);
	m->screenindex = 0;
	m->selpulse = 0.0f;
	// Slots are filled before the screen change, because amChangeScreen measures the labels of the
	// items just placed.
	amAssignWeaponSlots();
	amChangeScreen(0);
	// These override the small radius and zero alpha set by amChangeScreen: a freshly opened menu
	// starts at full radius and partly faded in, while a later screen change spreads out from the
	// centre.
	m->xradius = (s16)(m->slotwidth + 5);
	m->alphafrac = 0.3f;
	m->origscreennum = 0;
	m->prevallbots = 0;
	m->allbots = 0;
}

// Closing is also choosing: the highlighted slot is applied unless it is the centre. The slot must
// be applied before anything resets it, and g_AmIndex must already point at the current player's
// menu.
void amClose(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	activemenu *m = s_menu();
	if (m->slotnum != AM_SLOT_CENTRE) {
		amApply(m->slotnum);
	}
	p->activemenumode = 0;
	// All bits are set, so the inhibit covers every button and not just the one that held the menu
	// open.
	p->joybutinhibit = 0xffffffff;
	s_setPlayerControl(g_Vars.currentplayernum, 1);
}

void amSetSelectedSlot(s32 slotnum)
{
	if (slotnum >= 0 && slotnum <= 8) {
		s_menu()->slotnum = (u8)slotnum;
	}
}

static s32 s_lastScreen(const activemenu *m)
{
	// Screen 0 is weapons, 1 is functions, and orders start at 2. With the team option set in a
	// match each teammate has a screen: three teammates give 2, 3 and 4, so the last is 4. While
	// all are commanded together they share screen 2.
	player *p = s_player();
	if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x2)) {
		return m->allbots ? 2 : (p ? p->numaibuddies : 0) + 1;
	}
	return amGetFirstBuddyIndex() >= 0 && g_MissionConfig.iscoop ? 2 : 1;
}

// Moves by step and wraps at both ends: with a last screen of 4, stepping on from 4 gives 0 and
// stepping back from 0 gives 4. A step of 0 keeps a valid screen but resets its selection, timers
// and layout.
void amChangeScreen(s32 step)
{
	activemenu *m = s_menu();
	const s32 last = s_lastScreen(m);
	s32 screen = m->screenindex + step;
	if (screen > last) {
		screen = 0;
	} else if (screen < 0) {
		screen = last;
	}
	m->screenindex = (s8)screen;
	m->xradius = 10;
	// Unset makes the next amInitActiveMenuSelectionCoords put the highlight straight in place
	// instead of gliding from the old screen's slot.
	m->dstx = AM_DSTX_UNSET;
	m->slotnum = AM_SLOT_CENTRE;
	m->returntimer = 0;
	m->cornertimer = 0;
	m->alphafrac = 0.0f;
	// Must come after screenindex is stored, since the labels measured are those of that screen.
	m->slotwidth = amCalculateSlotWidth();
}

static bool s_placeable(s32 w, bool favouriteonly)
{
	// Which inventory entries may appear in the wheel. The backup disk passes only when it already
	// has a remembered position, so it never claims a new one.
	return (w >= 1 && w <= 57) || w == WEAPON_SUITCASE || w == WEAPON_SUICIDEPILL
		|| (favouriteonly && w == WEAPON_BACKUPDISK);
}

// Rebuilds the position to inventory index table while keeping weapons where the player last saw
// them. Inventory indexes shift as items come and go, so the lasting memory is the weapon number
// in favourites.
void amAssignWeaponSlots(void)
{
	activemenu *m = s_menu();
	const s32 n = invGetCount();
	m->numitems = (u8)(n > 255 ? 255 : n);
	memset(m->invindexes, 0xff, sizeof(m->invindexes));
	bool placed[256] = {};
	const s32 limit = n < 255 ? n : 255; // an index of 255 would read as "empty"
	// First pass: owned weapons return to their remembered positions. It must finish before new
	// weapons are placed, or a new one could take the position of a weapon found later in the
	// inventory.
	for (s32 i = 0; i < limit; i++) {
		const s32 w = invGetWeaponNumByIndex(i);
		if (!s_placeable(w, true)) {
			continue;
		}
		for (s32 pos = 0; pos < 8; pos++) {
			if (m->favourites[pos] == w) {
				if (m->invindexes[pos] == 0xff) {
					m->invindexes[pos] = (u8)i;
					placed[i] = true;
				}
				break;
			}
		}
	}
	// Second pass: whatever was not placed, including a second entry of the same weapon, looks for
	// a position.
	for (s32 i = 0; i < limit; i++) {
		const s32 w = invGetWeaponNumByIndex(i);
		if (placed[i] || !s_placeable(w, false)) {
			continue;
		}
		s32 pos = -1;
		for (u8 cand : g_AmMapping) {
			if (m->favourites[cand] == 0xff) {
				pos = cand;
				break;
			}
		}
		// With no unclaimed position left, it takes one whose remembered weapon is not in the
		// inventory and replaces that memory. If all eight are occupied, the weapon stays off the
		// wheel.
		if (pos < 0) {
			for (u8 cand : g_AmMapping) {
				if (m->invindexes[cand] == 0xff) {
					pos = cand;
					break;
				}
			}
		}
		if (pos >= 0) {
			m->invindexes[pos] = (u8)i;
			m->favourites[pos] = (u8)w;
		}
	}
}

// [SECTION] slots and labels

s16 amCalculateSlotWidth(void)
{
	// The widest of the current screen's nine labels plus a margin: a label 40 wide gives 44 for
	// one player and 43 with more. Empty slots are measured as empty text.
	s32 widest = 0;
	for (s32 slot = 0; slot < 9; slot++) {
		u32 flags = 0;
		char label[AM_LABEL_SIZE];
		amGetSlotDetails(slot, &flags, label);
		s32 height = 0, width = 0;
		textMeasure(&height, &width, label, s_AmFont1, s_AmFont2, 0);
		if (width > widest) {
			widest = width;
		}
	}
	return (s16)(widest + 3 + (playerGetCount() <= 1 ? 1 : 0));
}

void amGetSlotDetails(s32 slot, u32 *flags, char *label)
{
	// Answers for the current player and screen. Flags are only ever added, so the caller must
	// clear them first. An empty label means the slot holds nothing, and s_counts uses that to
	// refuse it as a selection.
	activemenu *m = s_menu();
	s_copyLabel(label, "");
	if (slot < 0 || slot > 8) {
		return;
	}
	switch (m->screenindex) {
	case 0: {
		if (slot == AM_SLOT_CENTRE) {
			s_copyLabel(label, langGet(k_TextWeaponsTitle));
			return;
		}
		const s32 index = m->invindexes[slot - (slot > 4 ? 1 : 0)];
		// An empty position holds 0xff, which is past the end of an ordinary inventory, so this
		// one test covers both empty and outdated entries.
		if (index >= invGetCount()) {
			return;
		}
		const s32 w = invGetWeaponNumByIndex(index);
		if (w == WEAPON_CLOAKINGDEVICE) {
			// Rounds up at 60 units a second, so the count shows 0 only when nothing is left: 60
			// units give 1, 61 give 2.
			const s32 seconds = (bgunGetReservedAmmoCount(20) + 59) / 60;
			amFormatCount(label, 27, langGet(k_TextCloak), seconds);
		} else {
			s_copyLabel(label, invGetShortNameByIndex(index));
		}
		if (flags) {
			if (index == invGetCurrentIndex()) {
				*flags |= AMSLOTFLAG_CURRENT;
			}
			if (currentPlayerGetDeviceState(w) == 1) {
				*flags |= AMSLOTFLAG_ACTIVE;
			}
			if (!bgunHasAmmoForWeapon(w)) {
				*flags |= AMSLOTFLAG_NOAMMO;
			}
		}
		return;
	}
	case 1: {
		if (slot == AM_SLOT_CENTRE) {
			s_copyLabel(label, langGet(k_TextFunctionsTitle));
			return;
		}
		// Only the right hand's weapon is considered. Its primary function sits at the top middle
		// and its secondary at the bottom middle; all other slots stay empty.
		const s32 w = bgunGetWeaponNum(0);
		weaponfunc *pri = weaponGetFunctionById((u32)w, 0);
		weaponfunc *sec = weaponGetFunctionById((u32)w, 1);
		const bool secondary = s_secondaryInForce();
		if (slot == 1 && pri) {
			s_copyLabel(label, langGet(pri->name));
			// The function in force is marked current. When the weapon has just one function, that
			// one is marked whatever the stored bit says.
			if (flags && (!sec || !secondary)) {
				*flags |= AMSLOTFLAG_CURRENT;
			}
		} else if (slot == 7 && sec) {
			s_copyLabel(label, langGet(sec->name));
			if (flags && (!pri || secondary)) {
				*flags |= AMSLOTFLAG_CURRENT;
			}
		}
		return;
	}
	// Orders: co-op has three fixed buddy orders and a title, while a match takes its labels from
	// g_AmBotCommands, which is indexed by slot rather than by position.
	default:
		if (g_MissionConfig.iscoop && !g_Vars.normmplayerisrunning) {
			const s32 text = slot == 1 ? k_TextAggressive : slot == 7 ? k_TextPassive : slot == 3 ? k_TextStealth
				: slot == 4 ? k_TextBuddyTitle : 0;
			if (text) {
				s_copyLabel(label, langGet(text));
			}
		} else if (slot == AM_SLOT_CENTRE) {
			s_copyLabel(label, langGet(k_TextOrdersTitle));
		} else {
			s_copyLabel(label, botGetCommandName(g_AmBotCommands[slot]));
		}
		return;
	}
}

// Returns 1 for the highlighted slot, 2 for the order now in force and 0 otherwise. Highlighting
// wins when a slot is both. mpchrnum matters only on a match's order screens, where a number out
// of range just marks nothing.
s32 amGetSlotVisualMode(s16 column, s16 row, s32 mpchrnum)
{
	activemenu *m = s_menu();
	const s32 slot = column + 3 * row;
	const s32 selected = slot == m->slotnum ? 1 : 0;
	if (s_coopWithBuddy()) {
		if (m->screenindex < 2 || selected) {
			return selected;
		}
		// The first usable buddy stands for all of them, since the temperament orders are given to
		// the whole group.
		const prop *buddy = g_Vars.aibuddies[amGetFirstBuddyIndex()];
		const chrdata *chr = buddy ? buddy->chr : nullptr;
		const bool passive = chr && (chr->hidden & k_ChrHiddenPassive);
		if (slot == 7) {
			return passive ? 2 : 0;
		}
		if (slot == 1) {
			return passive ? 0 : 2;
		}
		return 0;
	}
	if (g_Vars.normmplayerisrunning && m->screenindex >= 2 && !selected) {
		const chrdata *chr = mpchrnum >= 0 && mpchrnum < MP_MAX_PARTICIPANTS ? g_MpAllChrPtrs[mpchrnum] : nullptr;
		return chr && slot >= 0 && slot < 9 && botGetCommand(chr) == g_AmBotCommands[slot] ? 2 : 0;
	}
	return selected;
}

// [SECTION] layout

s32 amIsCramped(void)
{
	// Cramped views ignore the growing radius and put the outer columns right beside the centre
	// one. This applies to the weapon screen with three or more players, and to any screen with
	// two players when the screen split is 1.
	const s32 n = playerGetCount();
	if (s_menu()->screenindex == 0 && n > 2) {
		return 1;
	}
	return n == 2 && optionsGetScreenSplit() == 1 ? 1 : 0;
}

void amCalculateSlotPosition(s16 column, s16 row, s16 *x, s16 *y)
{
	// Works outwards from the wheel's centre and only then adds the view's offset, so the scaling
	// steps act on distances and not on screen coordinates.
	activemenu *m = s_menu();
	const s32 n = playerGetCount();
	s16 px = (s16)((column - 1) * m->xradius);
	s16 py = (s16)((row - 1) * 50);
	// Corners are pulled halfway in, which makes the wheel a diamond: with a radius of 60, slot 0
	// moves from (-60, -50) to (-30, -25).
	if (column != 1 && row != 1) {
		px = (s16)(px / 2);
		py = (s16)(py / 2);
	}
	// The middle row gets a gap of 3 and the others 1. These offsets replace the radius, so the
	// wheel does not spread out here.
	if (amIsCramped()) {
		const s16 d = row == 1 ? 3 : 1;
		if (column == 0) {
			px = (s16)(-(m->slotwidth / 2) - d);
		} else if (column == 2) {
			px = (s16)(m->slotwidth / 2 + d);
		}
	} else if (n > 1 && row == 1) {
		px = (s16)(px * 6 / 7);
	}
	// Shared views have less height: rows 50 from the centre come to 30, corners from 25 to 15.
	if (n > 1) {
		py = (s16)(py * 3 / 5);
	}
	// View left and width are divided by g_ScaleX because x is kept in unscaled units; y is not
	// scaled. A scale not yet set counts as 1.
	const s32 scale = g_ScaleX > 0 ? g_ScaleX : 1;
	px = (s16)(px + viGetViewLeft() / scale + viGetViewWidth() / (2 * scale));
	py = (s16)(py + viGetViewTop() + viGetViewHeight() / 2);
	// Moves the wheel 8 units right for even player numbers and 8 left for odd ones. The
	// simulant's bars use the same shift, so the two must change together.
	if ((n == 2 && optionsGetScreenSplit() == 1) || n > 2) {
		px = (s16)(px + ((g_Vars.currentplayernum & 1) ? -8 : 8));
	}
	if (x) {
		*x = px;
	}
	if (y) {
		*y = py;
	}
}

void amInitActiveMenuSelectionCoords(void)
{
	activemenu *m = s_menu();
	s16 x, y;
	amCalculateSlotPosition((s16)(m->slotnum % 3), (s16)(m->slotnum / 3), &x, &y);
	// With a target already set only the target moves, and s_glide brings the highlight to it over
	// the following ticks. After a screen change both are set at once.
	if (m->dstx != AM_DSTX_UNSET) {
		m->dstx = x;
		m->dsty = y;
	} else {
		m->selx = m->dstx = x;
		m->sely = m->dsty = y;
	}
}

void amSyncCommandingAibotForActiveMenu(void)
{
	activemenu *m = s_menu();
	// Leaves commandingaibot untouched when no single simulant is being commanded; amRender clears
	// it beforehand, so the bars then stay hidden.
	if (s_coopWithBuddy() || !g_Vars.normmplayerisrunning || m->screenindex < 2 || m->allbots || !s_player()) {
		return;
	}
	// Order screen 2 belongs to teammate 0, screen 3 to teammate 1, and so on.
	s_player()->commandingaibot = s_teamMate(m->screenindex - 2);
}

struct chrdata *currentPlayerGetCommandingAibot(void)
{
	return s_player() ? s_player()->commandingaibot : nullptr;
}

// [SECTION] tick and input

static void s_glide(activemenu *m)
{
	// Halves the remaining distance on each tick. Integer division can stop one short, so a
	// distance of one snaps to the target: from 10 to 21 the steps are 15, 18, 19, then 20, which
	// becomes 21.
	if (m->dstx != AM_DSTX_UNSET) {
		m->selx = (s16)((m->selx + m->dstx) / 2);
		m->sely = (s16)((m->sely + m->dsty) / 2);
		if (m->selx >= m->dstx - 1 && m->selx <= m->dstx + 1) {
			m->selx = m->dstx;
		}
		if (m->sely >= m->dsty - 1 && m->sely <= m->dsty + 1) {
			m->sely = m->dsty;
		}
	}
	const s32 target = m->slotwidth + 5;
	// Covers about a quarter of the remaining distance each tick: from 10 towards 45 it goes 18,
	// 24, 29.
	m->xradius = (s16)((3 * m->xradius + target) / 4);
	if (m->xradius >= target - 1 && m->xradius <= target + 1) {
		m->xradius = (s16)target;
	}
	if (m->alphafrac < 1.0f) {
		// Fading in from zero takes 120 units of lvupdate240, so its length follows game time and
		// not the number of ticks.
		m->alphafrac += g_Vars.lvupdate240 / 120.0f;
		if (m->alphafrac > 1.0f) {
			m->alphafrac = 1.0f;
		}
	}
	m->selpulse += g_Vars.lvupdate240 / 20.0f;
	if (m->selpulse > k_PulseTurn) {
		m->selpulse -= k_PulseTurn;
	}
}

static s32 s_clampByte(s32 v)
{
	return v < -128 ? -128 : v > 127 ? 127 : v;
}

/* The slot row and column a stick direction points at: within 15 degrees of an axis the straight slot. */
static void s_classify(s32 sx, s32 sy, s32 *row, s32 *column)
{
	// Compares the two components by ratio: (70, 10) gives 0.14, below the limit, so the middle
	// row's right slot; (50, 40) gives 0.8 one way and 1.25 the other, so a corner. Callers filter
	// out a centred stick first, and INFINITY stands in for a division by zero.
	const f32 a = (f32)(sx < 0 ? -sx : sx);
	const f32 b = (f32)(sy < 0 ? -sy : sy);
	const f32 ba = a == 0.0f ? INFINITY : b / a;
	if (ba < k_Tan15) {
		*row = 1;
		*column = sx < 0 ? 0 : 2;
		return;
	}
	*row = sy < 0 ? 2 : 0;
	const f32 ab = b == 0.0f ? INFINITY : a / b;
	*column = ab < k_Tan15 ? 1 : sx < 0 ? 0 : 2;
}

static void s_nextScreen(activemenu *m)
{
	// Skips the function screen when the right hand's weapon has neither function, as it would
	// show only its title.
	amChangeScreen(1);
	if (m->screenindex == 1 && s_player()) {
		gset *gs = &s_player()->hands[0].gset;
		if (!weaponGetFunction(gs, 0) && !weaponGetFunction(gs, 1)) {
			amChangeScreen(1);
		}
	}
}

static bool s_counts(s32 slot)
{
	char label[AM_LABEL_SIZE];
	u32 flags = 0;
	amGetSlotDetails(slot, &flags, label);
	return label[0] != '\0';
}

static void s_input(activemenu *m, player *p)
{
	// One tick of an open menu: read the controls, settle whether all simulants are commanded,
	// close or apply, then move the highlight. Labels, slots and helpers all depend on the current
	// player and menu that amTick has set.
	const s32 mpindex = s_mpindex();
	const s32 pad = optionsGetContpadNum1(mpindex);
	const s32 controlmode = optionsGetControlMode(mpindex);
	f32 ax = 0.0f, ay = 0.0f;
	actionAxis(pad, ACTION_AXIS_AIM_X, &ax, &ay);
	if (actionmapGetStickInvertY()) {
		ay = -ay;
	}
	const bool use = actionHeld(pad, ACTION_USE), firemode = actionHeld(pad, ACTION_FIRE_MODE);
	const bool firesec = actionHeld(pad, ACTION_FIRE_SECONDARY);
	const bool ddown = actionHeld(pad, ACTION_DPAD_DOWN), dup = actionHeld(pad, ACTION_DPAD_UP);
	const bool dleft = actionHeld(pad, ACTION_DPAD_LEFT), dright = actionHeld(pad, ACTION_DPAD_RIGHT);
	const bool cup = actionHeld(pad, ACTION_CBUTTON_UP), cdown = actionHeld(pad, ACTION_CBUTTON_DOWN);
	const bool cleft = actionHeld(pad, ACTION_CBUTTON_LEFT), cright = actionHeld(pad, ACTION_CBUTTON_RIGHT);
	const bool fire = actionPressed(pad, ACTION_FIRE_PRIMARY);

	// Holds only while the modifier is held, so it is worked out afresh on every tick.
	m->allbots = 0;
	s32 sx = (s8)(s32)(80.0f * ax);
	s32 sy = (s8)(s32)(80.0f * ay);
	// The mouse steers player 0 only. Its movement adds up in mousex and mousey, so the highlight
	// keeps its direction after the mouse stops; amTick clears both while the menu is closed.
	if (g_Vars.currentplayernum == 0) {
		if (inputMouseIsLocked()) {
			f32 dx = 0.0f, dy = 0.0f;
			inputMouseGetAbsScaledDelta(&dx, &dy);
			if (dx != 0.0f || dy != 0.0f) {
				const f32 r = g_PlayerExtCfg[mpindex & 3].radialmenuspeed;
				m->mousex = fminf(127.0f, fmaxf(-128.0f, m->mousex + dx * r));
				m->mousey = fminf(127.0f, fmaxf(-128.0f, m->mousey + dy * r));
			}
		}
		sx = s_clampByte(sx + (s32)m->mousex);
		// Mouse y is subtracted because a negative sy selects the bottom row, so a growing mousey
		// moves the selection down.
		sy = s_clampByte(sy - (s32)m->mousey);
	}

	bool stayopen, modifier;
	// The control mode decides which buttons hold the menu open and which one commands all
	// simulants; modes 2 and 3 swap the roles that the default branch gives them.
	if (controlmode == 2 || controlmode == 3) {
		stayopen = firesec || firemode;
		modifier = use;
	} else if (controlmode == 8) {
		// A 250 ms hold of next-weapon opens the menu too (the movement input turns it into one frame of d-pad
		// down); the menu stays open while that action is held, as it does for the d-pad.
		stayopen = ddown || actionHeld(pad, ACTION_WEAPON_NEXT);
		modifier = firesec;
	} else {
		stayopen = use;
		modifier = firesec || firemode;
	}
	if (modifier && p->numaibuddies) {
		m->allbots = 1;
	}
	// Entering group command remembers the simulant's screen and shows the shared screen 2;
	// releasing the modifier returns to it. Zero can mean nothing remembered because only screens
	// above 1 are stored. amChangeScreen(0) then resets the layout.
	if (m->allbots && m->screenindex > 1 && m->origscreennum == 0) {
		m->origscreennum = m->screenindex;
		m->screenindex = 2;
		amChangeScreen(0);
	} else if (!m->allbots && m->origscreennum != 0) {
		m->screenindex = m->origscreennum;
		m->origscreennum = 0;
		amChangeScreen(0);
	}

	// Opposite buttons do not cancel: down wins over up and right over left. Down and right
	// together give row 2 and column 2, slot 8.
	s32 row = ddown || cdown ? 2 : dup || cup ? 0 : 1;
	s32 column = dright || cright ? 2 : dleft || cleft ? 0 : 1;
	bool stickpushed = true;
	if (controlmode >= 4 && controlmode <= 7) {
		// These modes read the stick without the mouse share. A component must reach 21 of 80, so
		// a deflection of 0.25 gives 20 and is ignored, while 0.3 gives 24 and counts.
		const s32 a = abs((s32)(80.0f * ax)), b = abs((s32)(80.0f * ay));
		if (a < 21 && b < 21) {
			stickpushed = false;
		} else {
			s_classify((s32)(80.0f * ax), (s32)(80.0f * ay), &row, &column);
		}
	} else {
		stickpushed = false;
	}
	// A stick or mouse push overrides the buttons read above.
	if (abs(sx) > 20 || abs(sy) > 20) {
		stickpushed = true;
		s_classify(sx, sy, &row, &column);
	}

	// Letting go of the opening button ends the menu, and amClose applies the highlighted slot.
	if (p->isdead || !stayopen) {
		amClose();
	}

	if (fire) {
		if (m->screenindex < 2 || (g_MissionConfig.iscoop && g_Vars.numaibuddies)) {
			if (m->slotnum != AM_SLOT_CENTRE) {
				amApply(m->slotnum);
			} else {
				s_nextScreen(m);
			}
		} else {
			const s32 slot = m->slotnum;
			if (g_AmBotCommands[slot] == 1) {
				amOpenPickTarget();
			} else if (!m->allbots) {
				s_nextScreen(m);
			}
			if (slot != AM_SLOT_CENTRE) {
				amApply(slot);
			}
		}
	}

	const s32 target = column + 3 * row;
	if (target == AM_SLOT_CENTRE) {
		// After the direction is released the highlight stays for 15 more ticks before it returns
		// to the centre, which leaves time to let go of the menu button and still get the chosen
		// slot.
		if (m->returntimer < 1) {
			m->returntimer = 0;
			m->slotnum = AM_SLOT_CENTRE;
		} else {
			m->returntimer--;
		}
		return;
	}
	// Slots without a label cannot be highlighted; the previous selection stays.
	if (!s_counts(target)) {
		return;
	}
	// Odd slots are the edges and even ones other than 4 the corners. Leaving the centre or an
	// edge, or any stick push, takes effect at once.
	const bool fromedge = m->slotnum == AM_SLOT_CENTRE || (m->slotnum & 1);
	if (fromedge || stickpushed) {
		m->slotnum = (u8)target;
		m->returntimer = 15;
		return;
	}
	// Leaving a corner by buttons waits, so releasing one of two diagonal buttons does not land on an edge.
	if (target != m->fromslotnum) {
		// Going from corner 0 to edge 1, the first tick notes slot 1 and sets the timer to 2, two
		// more count it down, and the fourth moves the highlight. A different target starts the
		// wait again.
		m->cornertimer = 2;
		m->fromslotnum = (u8)target;
		return;
	}
	if (m->cornertimer > 0) {
		m->cornertimer--;
		return;
	}
	m->slotnum = (u8)target;
	m->returntimer = 15;
}

void amTick(void)
{
	// Every helper works on the current player, so each one is made current in turn together with
	// g_AmIndex, and the caller's player is restored at the end.
	const s32 prevplayer = g_Vars.currentplayernum;
	const s32 n = playerGetCount();
	for (s32 i = 0; i < n && i < AM_NUMMENUS; i++) {
		if (!g_Vars.players[i]) {
			continue;
		}
		setCurrentPlayerNum(i);
		g_AmIndex = i;
		activemenu *m = s_menu();
		player *p = s_player();
		// A function change chosen in the menu is only a request; it is tried again each tick
		// until the gun code reports a result above zero.
		if (m->togglefunc && bgunConsiderToggleGunFunction(60, 0, 1, 0) > 0) {
			m->togglefunc = 0;
		}
		// Outside a match a changed item count rebuilds the slots, even while the menu is open. In
		// a match they are rebuilt only on opening.
		if (!g_Vars.normmplayerisrunning && invGetCount() != m->numitems) {
			amAssignWeaponSlots();
		}
		if (p->activemenumode) {
			s_input(m, p);
		} else {
			m->mousex = 0.0f;
			m->mousey = 0.0f;
		}
		s_glide(m);
	}
	if (prevplayer >= 0 && prevplayer < 8 && g_Vars.players[prevplayer]) {
		setCurrentPlayerNum(prevplayer);
	}
}

// [SECTION] applying a choice

static void s_applyWeapon(activemenu *m, s32 slot)
{
	const s32 index = m->invindexes[slot - (slot > 4 ? 1 : 0)];
	if (index >= invGetCount()) {
		return;
	}
	const s32 w = invGetWeaponNumByIndex(index);
	// Any state other than -1 marks a device, which is switched on or off and leaves the weapon in
	// hand as it is.
	const s32 state = w != 0 ? currentPlayerGetDeviceState(w) : -1;
	if (state != -1) {
		currentPlayerSetDeviceActive(w, state == 0 ? 1 : 0);
		return;
	}
	// While g_FrIsValidWeapon is set, a player already holding the weapon of the current slot
	// there cannot change to another.
	if (g_FrIsValidWeapon && s_player()->hands[0].gset.weaponnum == frGetWeaponBySlot(frGetSlot())) {
		return;
	}
	invSetCurrentIndex(index);
	// A weapon owned as a pair goes into both hands. Each hand is compared first, so a weapon
	// already held is not equipped again.
	if (invHasDoubleWeaponIncAllGuns(w, w)) {
		if (bgunGetWeaponNum(0) != w) {
			bgunEquipWeapon2(0, w);
		}
		if (bgunGetWeaponNum(1) != w) {
			bgunEquipWeapon2(1, w);
		}
		return;
	}
	if (bgunGetWeaponNum(0) != w) {
		bgunEquipWeapon2(0, w);
	}
	// The remote mine also fills the left hand; for any other single weapon a left hand still in
	// use is emptied.
	if (w == WEAPON_REMOTEMINE) {
		bgunEquipWeapon2(1, WEAPON_REMOTEMINE);
	} else if (bgunGetWeaponNum(1) != 0) {
		bgunEquipWeapon2(1, 0);
	}
}

void amApply(s32 slot)
{
	// Acts on the menu's current screen, so the same slot number can mean a weapon, a function or
	// an order. Callers leave out the centre slot themselves.
	activemenu *m = s_menu();
	if (!s_player() || slot < 0 || slot > 8) {
		return;
	}
	if (m->screenindex == 0) {
		s_applyWeapon(m, slot);
	} else if (m->screenindex == 1) {
		const bool secondary = s_secondaryInForce();
		// Asks for a change only when the choice differs from the function in force: with the
		// primary active, slot 7 requests a toggle and slot 1 does nothing.
		if (slot == 1 ? secondary : !secondary) {
			m->togglefunc = 1;
		}
	} else if (s_coopWithBuddy()) {
		if (slot == 1) {
			amSetAiBuddyTemperament(1);
		} else if (slot == 7) {
			amSetAiBuddyTemperament(0);
		} else if (slot == 3) {
			amSetAiBuddyStealth();
		}
	} else if (g_Vars.normmplayerisrunning) {
		const s32 command = g_AmBotCommands[slot];
		if (m->allbots) {
			for (s32 i = 0; i < s_player()->numaibuddies; i++) {
				if (chrdata *chr = s_teamMate(i)) {
					botcmdApply(chr, command);
				}
			}
		} else if (chrdata *chr = s_teamMate(m->screenindex - 2)) {
			botcmdApply(chr, command);
		}
	}
}

// [SECTION] AI buddies

static chrdata *s_buddyChr(s32 i)
{
	// Null for an index outside 0 to 3, an empty entry or a prop without a character.
	const prop *pr = i >= 0 && i < 4 ? g_Vars.aibuddies[i] : nullptr;
	return pr ? pr->chr : nullptr;
}

// Finds the first buddy with a prop and a model whose action type is neither 4 nor 5, or returns
// -1. The result also decides whether co-op has an order screen at all.
s32 amGetFirstBuddyIndex(void)
{
	for (s32 i = 0; i < g_Vars.numaibuddies && i < 4; i++) {
		const chrdata *chr = s_buddyChr(i);
		if (chr && chr->actiontype != 4 && chr->actiontype != 5 && chr->prop && chr->model) {
			return i;
		}
	}
	return -1;
}

// Applies to every buddy that has a character, without the action type test that
// amGetFirstBuddyIndex makes.
void amSetAiBuddyTemperament(s32 aggressive)
{
	for (s32 i = 0; i < g_Vars.numaibuddies && i < 4; i++) {
		if (chrdata *chr = s_buddyChr(i)) {
			if (aggressive) {
				chr->hidden &= ~k_ChrHiddenPassive;
			} else {
				chr->hidden |= k_ChrHiddenPassive;
			}
		}
	}
}

void amSetAiBuddyStealth(void)
{
	u8 *stealth = ailistFindById(k_AilistStealth);
	for (s32 i = 0; i < g_Vars.numaibuddies && i < 4; i++) {
		chrdata *chr = s_buddyChr(i);
		// A buddy already running the stealth list is left alone, since setting it again would
		// restart the list from its beginning.
		if (!chr || !chr->prop || chrIsDead(chr) || chr->ailist == stealth || chr->actiontype == 30
				|| chr->actiontype == 31 || chr->actiontype == 32) {
			continue;
		}
		chrStopFiring(chr);
		// List and offset change together: an offset kept from the old list would point into the
		// middle of the new one.
		chr->ailist = stealth;
		chr->aioffset = 0;
	}
}

// [SECTION] pick-target dialog

static menuitem s_AmPickTargetMenuItems[] = {
	{MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT, 90, 0, {amPickTargetMenuList}},
	{MENUITEMTYPE_END, 0, 0, 0, 0, {nullptr}},
};

menudialogdef g_AmPickTargetMenuDialog = {MENUDIALOGTYPE_DANGER, k_TextPickTarget, s_AmPickTargetMenuItems,
	amPickTargetMenuDialog, 0, nullptr};

// Ends the menu without amClose, so no slot is applied by it and control is not handed back; the
// dialog holds control until it closes.
void amOpenPickTarget(void)
{
	player *p = s_player();
	if (mpIsPaused() || g_AmIndex > 7 || !p) {
		return;
	}
	activemenu *m = s_menu();
	// Kept for the dialog, because allbots follows the modifier button and would be lost by the
	// time a target is picked.
	m->prevallbots = m->allbots;
	p->activemenumode = 0;
	const s32 prevmpplayer = g_MpPlayerNum;
	// The menu system works on g_MpPlayerNum, so it is set to this player just for the push and
	// then restored.
	g_MpPlayerNum = s_mpindex();
	if (g_MpPlayerNum <= 7 && !menuIsDialogOpen(&g_AmPickTargetMenuDialog)) {
		menuPushRootDialog(&g_AmPickTargetMenuDialog, 8);
	}
	g_MpPlayerNum = prevmpplayer;
}

s32 amPickTargetMenuDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// Control is withheld again on every dialog tick, not only on opening, so it stays off if
	// something else turns it on meanwhile.
	if (operation == MENUOP_DIALOGOPEN || operation == MENUOP_DIALOGTICK) {
		s_setPlayerControl(g_Vars.currentplayernum, 0);
	} else if (operation == MENUOP_DIALOGCLOSE) {
		s_setPlayerControl(g_Vars.currentplayernum, 1);
	}
	return 0;
}

/* The r-th target candidate: every match character but the commanded simulant (unless all are commanded). */
static chrdata *s_candidate(s32 r)
{
	activemenu *m = s_menu();
	// With all commanded nobody is left out, so self is null. Skipped characters do not use up a
	// row: if the commanded one is at index 1, row 1 is the character at index 2.
	const chrdata *self = m->prevallbots ? nullptr : s_teamMate(m->screenindex - 2);
	for (s32 i = 0; i < g_MpNumChrs && i < MP_MAX_PARTICIPANTS; i++) {
		chrdata *chr = g_MpAllChrPtrs[i];
		if (chr == self && self) {
			continue;
		}
		if (r-- == 0) {
			return chr;
		}
	}
	return nullptr;
}

uintptr_t amPickTargetMenuList(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	activemenu *m = s_menu();
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// Must agree with s_candidate: one row fewer when a single simulant is commanded, as it
		// cannot target itself.
		data->list.value = (u32)(m->prevallbots ? g_MpNumChrs : (g_MpNumChrs > 0 ? g_MpNumChrs - 1 : 0));
		return 0;
	case MENUOP_SET: {
		chrdata *target = s_candidate((s32)data->list.value);
		if (target && s_player()) {
			if (m->prevallbots) {
				m->prevallbots = 0;
				for (s32 i = 0; i < s_player()->numaibuddies; i++) {
					chrdata *mate = s_teamMate(i);
					// The chosen target may be one of the commanded simulants, which must not be
					// told to attack itself.
					if (mate && mate->chrnum != target->chrnum) {
						botApplyAttack(mate, target->prop);
					}
				}
			} else if (chrdata *self = s_teamMate(m->screenindex - 2)) {
				botApplyAttack(self, target->prop);
			}
		}
		menuPopDialog();
		return 0;
	}
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = 0xfffff;
		return 0;
	case MENUOP_RENDER:
		// The rows are drawn by the text renderer once it exists; nothing is drawn here yet.
		return 0;
	case MENUOP_GETLINEHEIGHT:
		data->list.value = 11;
		return 0;
	default:
		return 0;
	}
}

// [SECTION] render

static Gfx *s_emit(Gfx *gdl, u32 w0, u32 w1)
{
	// Writes one two-word command and returns the place for the next. The caller must carry the
	// returned pointer on, or the command is overwritten.
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

/* A filled rectangle in the wide form, [x1, x2] x [y1, y2] in quarter pixels. */
static Gfx *s_fill(Gfx *gdl, s32 x1, s32 x2, s32 y1, s32 y2)
{
	// Only x is scaled, as y is already in screen lines. The lower right corner goes out first and
	// the upper left second, each value limited to 24 bits with the fraction cleared.
	x1 *= g_ScaleX;
	x2 *= g_ScaleX;
	gdl = s_emit(gdl, 0x38000000u | ((u32)(x2 * 4) & 0xfffffc), (u32)(y2 * 4) & 0xfffffc);
	return s_emit(gdl, (u32)(x1 * 4) & 0xfffffc, (u32)(y1 * 4) & 0xfffffc);
}

/* The commanded simulant's health and shield bars at the bottom of the view. */
static Gfx *s_renderAibotBars(Gfx *gdl, const chrdata *chr)
{
	const s32 n = playerGetCount();
	const s32 scale = g_ScaleX > 0 ? g_ScaleX : 1;
	const s32 w = n > 1 ? 48 : 64;
	const s32 h = n > 1 ? 7 : 11;
	const s32 viewleft = viGetViewLeft() / scale, viewwidth = viGetViewWidth() / scale;
	const s32 y = viGetViewTop() + viGetViewHeight() - (n > 1 ? 19 : 34);
	const s32 o = (n == 2 && optionsGetScreenSplit() == 1) || n > 2 ? ((g_Vars.currentplayernum & 1) ? -8 : 8) : 0;
	const s32 l = n == 1 && optionsGetEffectiveScreenSize() != 0 ? viewleft + 32
		: (s32)(viewwidth * 0.5f) + viewleft + o - (s32)(w * 0.5f);
	// The health bar has a gap at its quarter mark: with a width of 64, q is 16, the left piece
	// ends at l + 15 and the right one starts at l + 17.
	const s32 q = (s32)(w * 0.25f);
	const s32 a = l + q - 1;
	const s32 pw = q - 1;
	const s32 l2 = l + q + 1;
	// A character without a damage limit has no health to show.
	f32 health = chr->maxdamage > 0.0f ? (chr->maxdamage - chr->damage) / chr->maxdamage : 0.0f;
	if (health < 0.0f) {
		health = 0.0f;
	}
	// A cshield of 8 fills the shield bar.
	const f32 shield = 0.125f * chr->cshield;

	gdl = s_emit(gdl, 0xe7000000, 0);
	gdl = s_emit(gdl, 0xba001402, 0);
	gdl = s_emit(gdl, 0xb900031d, 0x00504240);
	gdl = s_emit(gdl, 0xfcffffff, 0xfffdf6fb);
	if (health < 0.25f) {
		// Below a quarter, red extends left from the quarter mark by the share that is missing:
		// health 0.125 with a width of 64 gives 15 x 0.125 x 4, cut to 7 units. The rest is dark.
		const s32 red = a - (s32)(pw * (0.25f - health) * 4.0f);
		gdl = s_emit(gdl, 0xfa000000, 0xff000060);
		gdl = s_fill(gdl, red, a, y, y + h);
		gdl = s_emit(gdl, 0xfa000000, 0x00000080);
		gdl = s_fill(gdl, l, red, y, y + h);
		gdl = s_fill(gdl, l2, l + w, y, y + h);
	} else {
		// Health 0.5 with a width of 64 puts the end of the green at l + 32 and the dark part from
		// there to l + 64.
		const s32 full = l + (s32)(health * w);
		gdl = s_emit(gdl, 0xfa000000, 0x00c00060);
		gdl = s_fill(gdl, l, a, y, y + h);
		gdl = s_fill(gdl, l2, full, y, y + h);
		gdl = s_emit(gdl, 0xfa000000, 0x00000080);
		gdl = s_fill(gdl, full, l + w, y, y + h);
	}
	const s32 sy = y + h + 2;
	const s32 sfull = l + (s32)(w * shield);
	gdl = s_emit(gdl, 0xfa000000, 0x00c00060);
	gdl = s_fill(gdl, l, sfull, sy, sy + (s32)(0.75f * h));
	gdl = s_emit(gdl, 0xfa000000, 0x00000080);
	return s_fill(gdl, sfull, l + w, sy, sy + (s32)(0.75f * h));
}

// Draws for the current player and sets g_AmIndex itself, so it does not depend on where amTick
// left the cursor.
Gfx *amRender(Gfx *gdl)
{
	g_AmIndex = g_Vars.currentplayernum;
	player *p = s_player();
	if (!p || g_AmIndex < 0 || g_AmIndex >= AM_NUMMENUS) {
		return gdl;
	}
	// Set before any layout or fill, since both read it, and put back to 1 before returning; the
	// early return above happens before it changes.
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	const s32 n = playerGetCount();
	if (n <= 1 || (n == 2 && optionsGetScreenSplit() == 0)) {
		gdl = s_emit(gdl, 0x3affffff, 0x30);
	}
	// Cleared on every draw and filled in again only for an open menu on a simulant's order
	// screen, so the bars disappear as soon as the menu closes.
	p->commandingaibot = nullptr;
	if (p->activemenumode) {
		amInitActiveMenuSelectionCoords();
		// The GUI framework draws the wheel of an open menu.
		amSyncCommandingAibotForActiveMenu();
	}
	if (p->commandingaibot) {
		gdl = s_renderAibotBars(gdl, p->commandingaibot);
	}
	gdl = s_emit(gdl, 0x3affffcf, 0);
	g_ScaleX = 1;
	return gdl;
}

} // extern "C"
