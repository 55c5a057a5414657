/*
 * The combat simulator's soundtrack dialogs (game/mpsetupmenu.h): one tune
 * or several, the tune list (a track, or random, with a single tune; tick
 * boxes and enable all, disable all or random with several) and the menu
 * music preview of the highlighted track.
 *
 * The tracks, their unlock rule and the playlist belong to the match
 * (game/mplayer.h). Every change is kept in the boss file, so each one
 * flags it as changed. While the tune list is open the menu music changes
 * tracks faster, so a preview is heard soon.
 *
 * Index:
 *   [SECTION] texts and the tunes switch
 *   [SECTION] the tune list
 *   [SECTION] dialogs
 */
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/music.h"
#include "lib/vars.h"
#include "standin.h"

/* For programs that link the engine without the music library (the engine's tests): the music the preview and
 * the interval would reach. */
extern "C" {
__attribute__((weak)) s32 g_MusicInterval240;
__attribute__((weak)) void musicStartTrackAsMenu(s32 tracknum)
{
	LINK_FALLBACK();
	(void)tracknum;
}
}

namespace {

constexpr u32 k_ModifiedBossFile = 0x02;
constexpr s32 k_PreviewInterval = 80;
constexpr s32 k_MenuInterval = 15;

} // namespace

extern "C" {

// [SECTION] texts and the tunes switch

char *mpMenuTextSelectTuneOrTunes(struct menuitem *item)
{
	(void)item;
	return langGet(mpGetUsingMultipleTunes() ? 20549 : 20548);
}

char *mpMenuTitleSelectTuneOrTunes(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	return mpMenuTextSelectTuneOrTunes(nullptr);
}

char *mpMenuTextCurrentTrack(struct menuitem *item)
{
	(void)item;
	if (mpGetUsingMultipleTunes()) {
		return langGet(20546);
	}
	const s32 slot = mpGetCurrentTrackSlotNum();
	return slot < 0 ? langGet(20547) : (char *)mpGetTrackName(slot);
}

MenuItemHandlerResult menuhandlerMpMultipleTunes(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (operation == MENUOP_GET) {
		return (MenuItemHandlerResult)(mpGetUsingMultipleTunes() ? 1 : 0);
	}
	if (operation == MENUOP_SET) {
		mpSetUsingMultipleTunes(data->checkbox.value != 0);
		g_Vars.modifiedfiles |= k_ModifiedBossFile;
	}
	return 0;
}

// [SECTION] the tune list

MenuDialogHandlerResult menudialogMpSelectTune(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef, (void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		g_MusicInterval240 = k_PreviewInterval;
	} else if (operation == MENUOP_DIALOGCLOSE) {
		g_MusicInterval240 = k_MenuInterval;
	}
	return 0;
}

MenuItemHandlerResult mpSelectTuneListHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const bool multi = mpGetUsingMultipleTunes() != 0;
	const s32 n = mpGetNumUnlockedTracks();
	const s32 i = data ? (s32)data->list.value : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(n + (multi ? 3 : 1));
		break;
	case MENUOP_GETOPTIONTEXT:
		if (i >= 0 && i < n) {
			return (MenuItemHandlerResult)mpGetTrackName(i);
		}
		if (i >= n && i < n + (multi ? 3 : 1)) {
			return (MenuItemHandlerResult)langGet(multi ? 22695 + (i - n) : 22694);
		}
		return (MenuItemHandlerResult) "";
	case MENUOP_GETOPTIONCHECKED:
		return (MenuItemHandlerResult)(multi && i >= 0 && i < n
				&& mpIsMultiTrackSlotEnabled(mpGetTrackNumAtSlotIndex(i)) ? 1 : 0);
	case MENUOP_SET:
		if (i >= 0 && i < n) {
			// With several tunes a start-button confirmation leaves the tick boxes as they are.
			if (!multi || data->list.aux == 0) {
				mpSetTrackSlotEnabled(i);
			}
		} else if (!multi && i == n) {
			mpSetTrackToRandom();
		} else if (multi && i == n) {
			mpEnableAllMultiTracks();
		} else if (multi && i == n + 1) {
			mpDisableAllMultiTracks();
		} else if (multi && i == n + 2) {
			mpRandomiseMultiTracks();
		}
		g_Vars.modifiedfiles |= k_ModifiedBossFile;
		break;
	case MENUOP_GETSELECTEDINDEX:
		if (multi) {
			data->list.value = (uintptr_t)-1;
		} else {
			const s32 slot = mpGetCurrentTrackSlotNum();
			data->list.value = (uintptr_t)(slot < 0 ? n : slot);
		}
		break;
	case MENUOP_LISTITEMFOCUS:
		if (i >= 0 && i < n) {
			musicStartTrackAsMenu(mpGetTrackMusicNum(i));
		}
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

static menuitem s_SoundtrackItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(20543), menuref(), nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(22019), menuref(mpMenuTextCurrentTrack), nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, menuref(mpMenuTextSelectTuneOrTunes),
		menuref(), &g_MpSelectTunesMenuDialog),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(20544), menuref(),
		menuhandlerMpMultipleTunes),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(20545), menuref(), nullptr),
	END,
};
static menuitem s_SelectTunesItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_LOCKABLEMINOR, menuref(), menuref(), mpSelectTuneListHandler),
	END,
};

menudialogdef g_MpSoundtrackMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20542, s_SoundtrackItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpSelectTunesMenuDialog = {MENUDIALOGTYPE_DEFAULT, menuref(mpMenuTitleSelectTuneOrTunes),
	s_SelectTunesItems, menudialogMpSelectTune, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
