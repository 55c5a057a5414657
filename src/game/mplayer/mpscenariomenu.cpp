/*
 * The scenario choice and the scenario options of the match setup menus.
 *
 * The scenario list offers the unlocked game-mode entries of the catalog
 * whose scenario number is valid; team-based modes drop out while the
 * quick-team start asks for a mode without teams (quick-team 0 or 1 on an
 * item with a non-zero parameter). Each scenario has one options dialog: six
 * common rules, then the scenario's own.
 */
#include <stdio.h>
#include <string.h>

#include "asset_runtime.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "mpmatch_local.h"

// Menu handlers here answer operation codes from the menu system by reading and writing the match
// setup directly, so the setup itself holds the choice and no copy is kept. Picking a scenario
// stores its number and then runs that scenario's init; the same number later selects which
// options dialog opens. The dialogs at the end are static item tables whose rows point back to the
// handlers above them. Each dialog also carries a callback that replaces it if it no longer
// matches the chosen scenario.
#define LANG(bank, entry) ((bank) * 512 + (entry))
// Text ids pack a bank and an entry, 512 entries to a bank: L_MPMENU(244) is 40 * 512 + 244 =
// 20724.
#define L_MPMENU(n) LANG(40, n)
#define L_MPWEAPONS(n) LANG(42, n)
#define L_OPTIONS(n) LANG(43, n)


#define FEATURE_SLOWMOTION 29
#define FEATURE_ONEHITKILLS 30
#define FEATURE_KOH 31
#define FEATURE_CTC 33

// [SECTION] scenario list

/* The accepted game-mode entries: their scenario numbers in catalog order. */
struct ScenarioList {
	// False drops the team-based entries and also limits the list to one option group.
	bool teammodes;
	s32 count;
	// Position here is the option row the menu shows; the value is an index into g_MpScenarios and
	// g_MpScenarioOverviews, so only validated numbers may be stored.
	s32 scenarios[64];
};

// A runtime binding for the entry's id takes precedence; the catalog entry's own flag counts only
// when no binding exists.
static bool s_isTeamBased(const asset_entry *e)
{
	const asset_runtime_binding *b = assetRuntimeFindByTypeAndId(ASSET_GAMEMODE, e->id);
	return b ? b->gamemode_team_based != 0 : e->ext.gamemode.team_based != 0;
}

// Catalog callback, with userdata pointing to the ScenarioList being filled. Once 64 numbers are
// stored, further entries are ignored silently. The scenario number is validated before the team
// test, so the list never holds an index the overview table cannot take.
static void s_collect(const asset_entry *e, void *userdata)
{
	ScenarioList *l = (ScenarioList *)userdata;
	const s32 scenario = e->ext.gamemode.mode_id;
	if (l->count >= (s32)(sizeof(l->scenarios) / sizeof(l->scenarios[0])) || !scenarioIndexIsValid(scenario)) {
		return;
	}
	if (!l->teammodes && s_isTeamBased(e)) {
		return;
	}
	l->scenarios[l->count++] = scenario;
}

// Built afresh for each menu operation. A null item, or one with a zero parameter, keeps the
// team-based modes.
static ScenarioList s_list(const menuitem *item)
{
	ScenarioList l = {};
	l.teammodes = !(item && item->param && (g_Vars.mpquickteam == 0 || g_Vars.mpquickteam == 1));
	assetCatalogIterateUnlockedByType(ASSET_GAMEMODE, s_collect, &l);
	return l;
}

// Turns a missing text into an empty string, so callers can format or return the result without a
// null test.
static const char *s_text(s32 textid)
{
	const char *t = langGet(textid);
	return t ? t : "";
}

// Row numbers from the menu are positions in the freshly built list, not scenario numbers. They
// keep their meaning between operations only while the unlocks and the quick-team state stay the
// same.
uintptr_t scenarioScenarioMenuHandler(s32 operation, menuitem *item, handlerdata *data)
{
	if (!data) {
		return 0;
	}
	const ScenarioList l = s_list(item);
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)l.count;
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 i = (s32)data->list.value;
		if (i < 0 || i >= l.count) {
			return (uintptr_t) "";
		}
		return (uintptr_t)s_text(g_MpScenarioOverviews[l.scenarios[i]].name);
	}
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value =
			l.teammodes && (challengeIsFeatureUnlocked(FEATURE_KOH) || challengeIsFeatureUnlocked(FEATURE_CTC)) ? 2 : 1;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		return (uintptr_t)s_text(data->list.value == 0 ? L_MPMENU(244) : L_MPMENU(245));
	case MENUOP_GETGROUPSTARTINDEX: {
		s32 start = 0;
		if (data->list.value != 0) {
			// The second group begins at the first entry numbered MPSCENARIO_KINGOFTHEHILL or
			// higher. If that is row 3 the start is 3; with no such entry it is the list's count,
			// which leaves the group empty. This relies on catalog order placing the
			// lower-numbered modes first.
			start = l.count;
			for (s32 i = 0; i < l.count; i++) {
				if (l.scenarios[i] >= MPSCENARIO_KINGOFTHEHILL) {
					start = i;
					break;
				}
			}
		}
		data->list.groupstartindex = start;
		break;
	}
	case MENUOP_SET: {
		const s32 i = (s32)data->list.value;
		if (i >= 0 && i < l.count) {
			// Store before calling scenarioInit, which picks its callback from g_MpSetup.scenario.
			// A row outside the list leaves the setup unchanged.
			g_MpSetup.scenario = (u8)l.scenarios[i];
			scenarioInit();
		}
		break;
	}
	case MENUOP_GETSELECTEDINDEX: {
		// Row 0 is reported when the current scenario is not in the list, for instance when its
		// mode has been filtered out.
		s32 pos = 0;
		for (s32 i = 0; i < l.count; i++) {
			if (l.scenarios[i] == g_MpSetup.scenario) {
				pos = i;
				break;
			}
		}
		data->list.value = (uintptr_t)pos;
		break;
	}
	default:
		break;
	}
	return 0;
}

// [SECTION] name texts

static char s_NameBuffer[300];

// The result lives in a static buffer shared with mpMenuTextScenarioShortName, so the next call of
// either one overwrites it.
char *mpMenuTextScenarioName(menuitem *item)
{
	(void)item;
	const s32 scenario = scenarioGetSafeIndex("mpMenuTextScenarioName");
	snprintf(s_NameBuffer, sizeof(s_NameBuffer), "%s\n", s_text(g_MpScenarioOverviews[scenario].name));
	return s_NameBuffer;
}

char *mpMenuTextScenarioShortName(menuitem *item)
{
	(void)item;
	const s32 scenario = scenarioGetSafeIndex("mpMenuTextScenarioShortName");
	snprintf(s_NameBuffer, sizeof(s_NameBuffer), "%s\n", s_text(g_MpScenarioOverviews[scenario].shortname));
	return s_NameBuffer;
}

// [SECTION] option handlers

uintptr_t menuhandlerMpOpenOptions(s32 operation, menuitem *item, handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menudialogdef *dialog = g_MpScenarios[scenarioGetSafeIndex("menuhandlerMpOpenOptions")].optionsdialog;
		if (dialog) {
			menuPushDialog(dialog);
		}
	}
	return 0;
}

// Acts only as a dialog opens, and returns 0 in every case. The player number is checked first
// because it indexes g_Menus.
s32 mpOptionsMenuDialog(s32 operation, menudialogdef *dialogdef, handlerdata *data)
{
	(void)data;
	if (operation != MENUOP_DIALOGOPEN || g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return 0;
	}
	const menudialog *open = g_Menus[g_MpPlayerNum].curdialog;
	menudialogdef *wanted = g_MpScenarios[scenarioGetSafeIndex("mpOptionsMenuDialog")].optionsdialog;
	if (!open || !wanted || open->definition == wanted) {
		return 0;
	}
	// The setup's scenario changed while another scenario's options were open.
	for (const mpscenario &row : g_MpScenarios) {
		// Only a dialog belonging to some scenario's row is replaced; with any other dialog open,
		// nothing happens.
		if (row.optionsdialog == open->definition) {
			func0f0f3704(wanted);
			break;
		}
	}
	(void)dialogdef;
	return 0;
}

/* A checkbox of an option bit that only exists while its feature is unlocked. */
static uintptr_t s_featureCheckbox(s32 operation, menuitem *item, handlerdata *data, s32 feature)
{
	// A locked feature answers 1 to both questions, so its row is hidden as well as disabled. The
	// option bit itself is not cleared.
	if (operation == MENUOP_CHECKDISABLED || operation == MENUOP_CHECKHIDDEN) {
		return !challengeIsFeatureUnlocked(feature);
	}
	return menuhandlerMpCheckboxOption(operation, item, data);
}

uintptr_t menuhandlerMpOneHitKills(s32 operation, menuitem *item, handlerdata *data)
{
	return s_featureCheckbox(operation, item, data, FEATURE_ONEHITKILLS);
}

uintptr_t menuhandlerMpSlowMotion(s32 operation, menuitem *item, handlerdata *data)
{
	// Order must match the dropdown values used below: 0 for neither bit, 1 for ON, 2 for SMART.
	static const s32 kTexts[3] = {L_MPMENU(240), L_MPMENU(241), L_MPMENU(242)};
	switch (operation) {
	case MENUOP_CHECKDISABLED:
	case MENUOP_CHECKHIDDEN:
		return !challengeIsFeatureUnlocked(FEATURE_SLOWMOTION);
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 3;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)s_text(kTexts[data->dropdown.value < 3 ? data->dropdown.value : 0]);
	case MENUOP_SET:
		// Clearing both bits first keeps the two modes exclusive, and is all that value 0 needs.
		g_MpSetup.options &= ~(MPOPTION_SLOWMOTION_ON | MPOPTION_SLOWMOTION_SMART);
		if (data->dropdown.value == 1) {
			g_MpSetup.options |= MPOPTION_SLOWMOTION_ON;
		} else if (data->dropdown.value == 2) {
			g_MpSetup.options |= MPOPTION_SLOWMOTION_SMART;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// SMART is tested first, so it wins if a setup holds both bits.
		data->dropdown.value = (g_MpSetup.options & MPOPTION_SLOWMOTION_SMART) ? 2
			: (g_MpSetup.options & MPOPTION_SLOWMOTION_ON)                    ? 1
											   : 0;
		break;
	default:
		break;
	}
	(void)item;
	return 0;
}

uintptr_t menuhandlerMpDisplayTeam(s32 operation, menuitem *item, handlerdata *data)
{
	// Turning teams off disables the row but leaves its stored bit as it was.
	if (operation == MENUOP_CHECKDISABLED) {
		return (g_MpSetup.options & MPOPTION_TEAMSENABLED) == 0;
	}
	return menuhandlerMpCheckboxOption(operation, item, data);
}

/* The seconds text: the language text with its first "%d" replaced by the
 * number. The text comes from language files (mods included), so it is never
 * used as a format: other conversions stay literal text. */
static void s_formatSeconds(char *out, size_t size, const char *text, s32 seconds)
{
	char num[16];
	snprintf(num, sizeof(num), "%d", seconds);
	// Both loops stop at n + 1 < size, which reserves the last byte for the terminator; size must
	// be at least 1.
	size_t n = 0;
	bool done = false;
	for (const char *p = text; *p && n + 1 < size; p++) {
		// With 30 seconds, "%d s%%" becomes "30 s%". A second "%d" or a "%s" is copied unchanged.
		if (!done && p[0] == '%' && p[1] == 'd') {
			for (const char *q = num; *q && n + 1 < size; q++) {
				out[n++] = *q;
			}
			done = true;
			p++;
		} else if (p[0] == '%' && p[1] == '%') {
			out[n++] = '%';
			p++;
		} else {
			out[n++] = *p;
		}
	}
	out[n] = '\0';
}

uintptr_t menuhandlerMpHillTime(s32 operation, menuitem *item, handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETSLIDER:
		data->slider.value = (u32)(g_Vars.mphilltime < 0 ? 0 : g_Vars.mphilltime > 110 ? 110 : g_Vars.mphilltime);
		break;
	case MENUOP_SET:
		// The stored value runs from 0 to 110 and is ten less than the seconds shown.
		g_Vars.mphilltime = data->slider.value > 110 ? 110 : (s32)data->slider.value;
		break;
	case MENUOP_GETSLIDERLABEL:
		if (data->slider.label) {
			// Uses the slider's value, not the stored one: 0 reads as 10 seconds and 110 as 120.
			// The label must have room for 32 bytes.
			s_formatSeconds(data->slider.label, 32, s_text(L_MPWEAPONS(23)), (s32)data->slider.value + 10);
		}
		break;
	default:
		break;
	}
	return 0;
}

// [SECTION] options dialogs

#define CHECK(text, bit, handler) menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, text, bit, handler)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
#define BACK menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, L_MPMENU(239), 0, nullptr)
// Dialog definitions take just the address of an item array, with no length, so each array must
// finish with this entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)
// Shared by the six dialogs, so a change here reaches every scenario. Slow motion passes 0 instead
// of a bit because its handler manages two bits itself.
#define COMMON_RULES                                                                                        \
	CHECK(L_MPMENU(222), 0x1, menuhandlerMpOneHitKills),                                                    \
		menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, L_MPMENU(223), 0, menuhandlerMpSlowMotion),                   \
		CHECK(L_MPMENU(224), 0x100, menuhandlerMpCheckboxOption),                                           \
		CHECK(L_MPMENU(225), 0x200, menuhandlerMpDisplayTeam), CHECK(L_MPMENU(226), 0x4, menuhandlerMpCheckboxOption), \
		CHECK(L_MPMENU(227), 0x8, menuhandlerMpCheckboxOption)
#define KILLS_SCORE CHECK(L_OPTIONS(493), 0x400, menuhandlerMpCheckboxOption)
#define OPTION(text, bit) CHECK(text, bit, menuhandlerMpCheckboxOption)

static menuitem s_CombatItems[] = {
	COMMON_RULES, SEPARATOR, OPTION(L_MPMENU(228), 0x10), OPTION(L_MPMENU(229), 0x20), SEPARATOR, BACK, END};
// Text 238 appears in three dialogs with a different bit in each (0x1000, 0x40000, 0x100000), so
// the scenarios keep separate settings. A new option needs a bit no other row uses.
static menuitem s_HtbItems[] = {COMMON_RULES, KILLS_SCORE, SEPARATOR, OPTION(L_MPMENU(237), 0x800),
	OPTION(L_MPMENU(238), 0x1000), SEPARATOR, BACK, END};
static menuitem s_HtmItems[] = {COMMON_RULES, KILLS_SCORE, SEPARATOR, OPTION(L_MPMENU(231), 0x20000),
	OPTION(L_MPMENU(238), 0x40000), SEPARATOR, BACK, END};
static menuitem s_PacItems[] = {COMMON_RULES, KILLS_SCORE, SEPARATOR, OPTION(L_MPMENU(230), 0x80000),
	OPTION(L_MPMENU(238), 0x100000), SEPARATOR, BACK, END};
// The slider's 110 must agree with the clamp in menuhandlerMpHillTime.
static menuitem s_KohItems[] = {COMMON_RULES, KILLS_SCORE, SEPARATOR, OPTION(L_MPMENU(233), 0x4000),
	OPTION(L_MPMENU(234), 0x8000), menuitem(MENUITEMTYPE_SLIDER, 0, 0, L_MPMENU(235), 110, menuhandlerMpHillTime),
	SEPARATOR, BACK, END};
static menuitem s_CtcItems[] = {
	COMMON_RULES, KILLS_SCORE, SEPARATOR, OPTION(L_MPMENU(236), 0x2000), SEPARATOR, BACK, END};

// mpOptionsMenuDialog recognises these definitions by address, comparing them with the
// optionsdialog pointers in g_MpScenarios.
menudialogdef g_MpCombatOptionsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, L_MPMENU(215), s_CombatItems, mpOptionsMenuDialog, 0, nullptr};
menudialogdef g_HtbOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(216), s_HtbItems, mpOptionsMenuDialog, 0, nullptr};
menudialogdef g_HtmOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(217), s_HtmItems, mpOptionsMenuDialog, 0, nullptr};
menudialogdef g_PacOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(218), s_PacItems, mpOptionsMenuDialog, 0, nullptr};
menudialogdef g_KohOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(219), s_KohItems, mpOptionsMenuDialog, 0, nullptr};
menudialogdef g_CtcOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(220), s_CtcItems, mpOptionsMenuDialog, 0, nullptr};
