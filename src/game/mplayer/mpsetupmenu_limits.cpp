/*
 * The combat simulator's limits, handicaps and setup lock
 * (game/mpsetupmenu.h): the time, score and team-score sliders with their
 * "no limit" ends, the players' handicap sliders, the restore buttons and
 * the lock dropdown of the stuff dialog.
 *
 * Slider labels are bank texts used as formats (menuFormat), written into
 * the 16 bytes the limits' labels have. A handicap's label is the damage
 * scale in percent. The lock's holder is the menu player (g_MpPlayerNum)
 * except for the random lock, whose holder the match draws.
 *
 * Index:
 *   [SECTION] limits
 *   [SECTION] handicaps
 *   [SECTION] lock
 *   [SECTION] dialogs
 */
#include <stdio.h>
#include <string.h>

#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/vars.h"

namespace {

// Serves the limits, handicaps and lock menu items by answering the operation codes the menu
// sends. Each limit handler passes its setup field and a small setter to one shared slider
// routine, which does the clamping and the labels, while the handicap and lock handlers read and
// write the player configs and the lock through the item's param or the menu player. Reads and
// writes go through the same handlerdata union, so a handler fills or reads just the member its
// operation uses. The item tables at the end bind the handlers to rows, and the slider maximum
// given there has to match the handler's "no limit" position.
constexpr s32 k_LabelLen = 16;
constexpr s32 k_TextNoLimit = 20592;
constexpr s32 k_TextScore = 20593;
constexpr s32 k_TextMinutes = 20594;
// The last slider position, standing for no limit. Positions below it count from zero, so a stored
// 0 means 1 minute and 59 means 60 minutes. This and the score end fit the u8 fields they are
// stored in; the team score end of 400 needs its u16.
constexpr s32 k_TimeNone = 60;
constexpr s32 k_ScoreNone = 100;
constexpr s32 k_TeamScoreNone = 400;
constexpr s32 k_LockChallenge = 5;
constexpr s32 k_LockNamed = 4;
constexpr u32 k_ModifiedBossFile = 0x02;
constexpr u8 k_HandicapNeutral = 128;

// Falls back to player 0 when the menu player is out of range, so the result can index the player
// configs directly.
s32 s_player(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MPPLAYERCONFIGS ? g_MpPlayerNum : 0;
}

/* A player's name up to its newline, bounded by its field. */
const char *s_name(const char *src, size_t srclen)
{
	// One buffer serves every call, so a returned name lasts until the next one is asked for.
	// Names longer than 31 characters are cut.
	static char out[32];
	size_t n = 0;
	while (n < srclen && n < sizeof(out) - 1 && src[n] && src[n] != '\n') {
		out[n] = src[n];
		n++;
	}
	out[n] = '\0';
	return out;
}

/* A limit's slider: read and written through the field, labelled "no limit" at its end. */
MenuItemHandlerResult s_limitSlider(s32 operation, union handlerdata *data, s32 none, s32 text, s32 shown,
	void (*set)(s32))
{
	switch (operation) {
	case MENUOP_GETSLIDER:
		// A stored value outside the slider is shown at the nearer end: -1 gives 0, and 75 on the
		// time slider gives 60.
		data->slider.value = (u32)(shown < 0 ? 0 : shown > none ? none : shown);
		break;
	// The comparison is made unsigned, before the cast, so a huge slider value ends at "no limit"
	// instead of turning negative.
	case MENUOP_SET:
		set(data->slider.value > (u32)none ? none : (s32)data->slider.value);
		break;
	case MENUOP_GETSLIDERLABEL:
		if (data->slider.label) {
			// The label follows the slider value handed in, not the stored limit. On the score
			// slider 9 is labelled with 10, 99 with 100, and 100 with the "no limit" text.
			const s32 v = (s32)data->slider.value;
			if (v >= none) {
				// Without a language bank the text is missing: the label is empty, not "(null)".
				const char *t = langGet(k_TextNoLimit);
				snprintf(data->slider.label, k_LabelLen, "%s", t ? t : "");
			} else {
				const menufmtarg arg = menuFmtInt(v + 1);
				menuFormat(data->slider.label, k_LabelLen, langGet(text), &arg, 1);
			}
		}
		break;
	default:
		break;
	}
	return 0;
}

} // namespace

extern "C" {

// [SECTION] limits

MenuItemHandlerResult menuhandlerMpTimeLimitSlider(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_limitSlider(operation, data, k_TimeNone, k_TextMinutes, g_MpSetup.timelimit,
		[](s32 v) { g_MpSetup.timelimit = (u8)v; });
}

MenuItemHandlerResult menuhandlerMpScoreLimitSlider(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_limitSlider(operation, data, k_ScoreNone, k_TextScore, g_MpSetup.scorelimit,
		[](s32 v) { g_MpSetup.scorelimit = (u8)v; });
}

MenuItemHandlerResult menuhandlerMpTeamScoreLimitSlider(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	// The team limit is worked out by the match code instead of being read from the field. The
	// shared routine uses it for GETSLIDER alone, so other operations pass 0 and skip the
	// calculation.
	return s_limitSlider(operation, data, k_TeamScoreNone, k_TextScore,
		operation == MENUOP_GETSLIDER ? mpCalculateTeamScoreLimit() : 0,
		[](s32 v) { g_MpSetup.teamscorelimit = (u16)v; });
}

MenuItemHandlerResult menuhandlerMpRestoreScoreDefaults(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item, (void)data;
	// The button is greyed out while the menu player is locked out of the setup.
	if (operation == MENUOP_CHECKDISABLED) {
		return (MenuItemHandlerResult)mpIsPlayerLockedOut(g_MpPlayerNum);
	}
	if (operation == MENUOP_SET) {
		// The limits a fresh setup has.
		g_MpSetup.timelimit = MPSETUP_DEFAULT_TIMELIMIT;
		g_MpSetup.scorelimit = MPSETUP_DEFAULT_SCORELIMIT;
		g_MpSetup.teamscorelimit = MPSETUP_DEFAULT_TEAMSCORELIMIT;
	}
	return 0;
}

// [SECTION] handicaps

char *mpMenuTextHandicapPlayerName(struct menuitem *item)
{
	// An empty writable string for rows without a player, since the menu's text callbacks return a
	// non-const pointer.
	static char none[1];
	const s32 p = item ? item->param : 0;
	if (p < 0 || p >= MP_MAX_PLAYERS || !mpIsParticipantActive(p)) {
		none[0] = '\0';
		return none;
	}
	const mpchrconfig &base = g_PlayerConfigsArray[p].base;
	return (char *)s_name(base.name, sizeof(base.name));
}

MenuItemHandlerResult menuhandlerMpHandicapPlayer(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The item's param is the player number. A number out of range is dropped before the reference
	// below is taken, so the configs array isn't indexed past its players.
	const s32 p = item ? item->param : 0;
	if (p < 0 || p >= MP_MAX_PLAYERS) {
		return 0;
	}
	u8 &handicap = g_PlayerConfigsArray[p].handicap;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		// Rows of players who are not taking part disappear from the dialog.
		return (MenuItemHandlerResult)!mpIsParticipantActive(p);
	case MENUOP_GETSLIDER:
		data->slider.value = handicap;
		break;
	case MENUOP_SET:
		// Held to 255 before narrowing: 300 is stored as 255, where a plain cast would wrap it to
		// 44.
		handicap = (u8)(data->slider.value > 255 ? 255 : data->slider.value);
		break;
	case MENUOP_GETSLIDERLABEL:
		if (data->slider.label) {
			// Clamped as in SET, so the label matches what would be stored. The scale is printed
			// as a whole percentage: a scale of 0.5 reads "50%".
			const u32 v = data->slider.value > 255 ? 255 : data->slider.value;
			snprintf(data->slider.label, k_LabelLen, "%s%s%.00f%%\n", "", "",
				(double)(mpHandicapToDamageScale((u8)v) * 100.0f));
		}
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpRestoreHandicapDefaults(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		// Resets up to eight configs, including players whose rows are hidden, so a player who
		// joins later starts from neutral too.
		for (s32 i = 0; i < MAX_MPPLAYERCONFIGS && i < 8; i++) {
			g_PlayerConfigsArray[i].handicap = k_HandicapNeutral;
		}
	}
	return 0;
}

// [SECTION] lock

MenuItemHandlerResult menuhandlerMpLock(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	// A challenge lock replaces the whole dropdown with a single fixed row, so this is worked out
	// before any operation is answered.
	const bool challenge = mpGetLockType() == k_LockChallenge;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = challenge ? 1 : 5;
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 i = (s32)data->dropdown.value;
		if (challenge) {
			return (MenuItemHandlerResult)langGet(20529);
		}
		// Rows 0 to 3 take consecutive texts, 20525 to 20528; a negative row is held to the first.
		// Row 4 falls through to a player's name.
		if (i < k_LockNamed) {
			return (MenuItemHandlerResult)langGet(20525 + (i < 0 ? 0 : i));
		}
		// With the named lock set, the row shows the player who holds it. Otherwise it shows the
		// menu player, who would become the holder by choosing it.
		const s32 holder = mpGetLockType() == k_LockNamed ? mpGetLockPlayerNum() : s_player();
		const s32 p = holder >= 0 && holder < MAX_MPPLAYERCONFIGS ? holder : s_player();
		const mpchrconfig &base = g_PlayerConfigsArray[p].base;
		return (MenuItemHandlerResult)s_name(base.name, sizeof(base.name));
	}
	case MENUOP_SET:
		// A challenge's lock can't be replaced from here, and rows past the named lock are
		// ignored.
		if (!challenge && data->dropdown.value <= (u32)k_LockNamed) {
			mpSetLock((s32)data->dropdown.value, g_MpPlayerNum);
		}
		g_Vars.modifiedfiles |= k_ModifiedBossFile;
		break;
	case MENUOP_GETSELECTEDINDEX:
		// Lock types double as row numbers, except that the challenge lock's number lies past its
		// single row and is mapped to row 0.
		data->dropdown.value = challenge ? 0 : (u32)mpGetLockType();
		break;
	default:
		break;
	}
	return 0;
}

} // extern "C"

// [SECTION] dialogs

#define SLIDER(text, max, handler) \
	menuitem(MENUITEMTYPE_SLIDER, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(text), menuref(max), handler)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
#define CLOSE(text) \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(text), menuref(), nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)
// The param n reaches both the name callback and the slider handler, so a row's name and value
// belong to the same player.
#define HANDICAP(n)                                                                                           \
	menuitem(MENUITEMTYPE_SLIDER, n, MENUITEMFLAG_LOCKABLEMINOR, menuref(mpMenuTextHandicapPlayerName), menuref(255), \
		menuhandlerMpHandicapPlayer)

// Each slider's maximum is its handler's "no limit" constant. If the two differed, the end of the
// slider would no longer carry that label, or the positions past it would all store the same
// value.
static menuitem s_LimitsItems[] = {
	SLIDER(20588, k_TimeNone, menuhandlerMpTimeLimitSlider),
	SLIDER(20589, k_ScoreNone, menuhandlerMpScoreLimitSlider),
	SLIDER(22975, k_TeamScoreNone, menuhandlerMpTeamScoreLimitSlider),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(20590), menuref(),
		menuhandlerMpRestoreScoreDefaults),
	CLOSE(20591),
	END,
};
static menuitem s_HandicapsItems[] = {
	HANDICAP(0),
	HANDICAP(1),
	HANDICAP(2),
	HANDICAP(3),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(20590), menuref(), menuhandlerMpRestoreHandicapDefaults),
	CLOSE(20591),
	END,
};

menudialogdef g_MpLimitsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20587, s_LimitsItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpHandicapsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21679, s_HandicapsItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
