/*
 * The training facility's console dialogs (root MENUROOT_TRAINING): the
 * firing range's weapon list, difficulty choice, information and result
 * dialogs, the bio list and pages, the hangar list and its location and
 * vehicle pages, with their handlers and text providers. The device and
 * holo dialogs live beside their sessions (training_devices_menus.cpp).
 *
 * The range flow: the weapon list sets the slot; a weapon with a rating
 * goes through the difficulty dialog (the highest earned difficulty
 * focused, the ones not yet open hidden), every weapon then to the
 * pre-game information dialog, whose OK hands out the weapon and starts
 * the session. Closing the information or result dialogs outside a session
 * runs the session end, so backing out always leaves the range tidy (the
 * targets hidden, the player restored) even when no session started.
 *
 * Text providers write into the shared menu text buffers (labels into
 * g_StringPointer, values into g_StringPointer2) and return them; null
 * hides the label or value. Bank texts are copied, never used as formats.
 *
 * Index:
 *   [SECTION] firing range texts
 *   [SECTION] firing range handlers
 *   [SECTION] bio and hangar texts
 *   [SECTION] bio and hangar handlers
 *   [SECTION] dialogs
 */
#include "game/training_menus.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "game/bgun.h"
#include "game/guntypes.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/gamefile_svc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/training.h"
#include "lib/vars.h"
#include "video.h"

// Weak, so a strong definition elsewhere in the program takes over without a link error. Such a
// definition needs the same sizes, because the providers here bound their writes with sizeof of
// these arrays.
__attribute__((weak)) char g_StringPointer[300];
__attribute__((weak)) char g_StringPointer2[150];

extern "C" {
/* The solo menus' weapon preview set-up. */
void func0f105948(s32 weaponnum);
}

namespace {

// The four helpers add an entry number to the start of a 512-entry bank: 20480, 21504, 22016 and
// 22528 are banks 40, 42, 43 and 44.
constexpr s32 L_MPMENU(s32 n)
{
	return 20480 + n;
}
constexpr s32 L_MPWEAPONS(s32 n)
{
	return 21504 + n;
}
constexpr s32 L_OPTIONS(s32 n)
{
	return 22016 + n;
}
constexpr s32 L_MISC(s32 n)
{
	return 22528 + n;
}

constexpr u32 CLOSES = MENUITEMFLAG_SELECT_CLOSES_DIALOG;
constexpr u32 FIXED = MENUDIALOGFLAG_FIXEDSIZE;
// A constant that the tables copy from, so it has to stay above them: objects in one file are
// initialised from top to bottom.
const menuitem END = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr);

// In the byte-sized limits and the target goal 255 stands for none. The score and accuracy goals
// use 0 for that instead.
constexpr u8 k_NoLimit = 255;
constexpr s32 k_HandRight = 0;

/* The bank text or an empty one, to be copied as text. */
const char *s_text(s32 textid)
{
	// Callers pass the result to %s, where a null pointer would be undefined.
	const char *t = langGet(textid);
	return t ? t : "";
}

// Cuts text longer than 299 characters instead of overrunning. Each call overwrites the previous
// label, so a returned pointer is good only until the next label is built.
char *s_label(const char *text)
{
	snprintf(g_StringPointer, sizeof(g_StringPointer), "%s", text);
	return g_StringPointer;
}

// The slot is a row of the weapon list, and it is translated on each call so that it follows the
// current selection.
s32 s_slotWeapon()
{
	return frGetWeaponBySlot(frGetSlot());
}

// Scores are kept per firing range index, not per weapon number or slot, hence the chain from slot
// to weapon to index to score.
s32 s_slotRating()
{
	return ciGetFiringRangeScore(frGetWeaponIndexByWeapon(s_slotWeapon()));
}

bool s_playerInRange()
{
	const player *p = g_Vars.currentplayer;
	// Looks at the first room entry only and answers false without a player or prop, so callers
	// need no checks of their own.
	return p && p->prop && p->prop->rooms[0] == FR_ROOM;
}

/* The selected character bio, or the selected misc bio past the character slots. */
chrbio *s_chrBio()
{
	// Meaningful only while the slot lies within the character bios, as the same variable also
	// holds misc bio rows.
	return ciGetChrBioByBodynum((u32)ciGetChrBioBodynumBySlot(g_ChrBioSlot));
}

miscbio *s_miscBio()
{
	// The bio list puts characters first, so their count is taken off: with 5 characters unlocked,
	// slot 7 is misc slot 2. A negative result means a character is selected, and there is no misc
	// bio to return.
	s32 slot = (s32)g_ChrBioSlot - ciGetNumUnlockedChrBios();
	return slot < 0 ? nullptr : ciGetMiscBio(ciGetMiscBioIndexBySlot(slot));
}

s32 s_hangarIndex()
{
	return ciGetHangarBioIndexBySlot(g_HangarBioSlot);
}

// The pointer to member lets name, age and race share one lookup. Each of those fields holds a
// text id, not the text, so the value goes through the bank before it is copied.
char *s_chrBioField(u32 chrbio::*field)
{
	chrbio *bio = s_chrBio();
	if (!bio) {
		return nullptr;
	}
	snprintf(g_StringPointer, sizeof(g_StringPointer), "%s\n", s_text((s32)(bio->*field)));
	return g_StringPointer;
}

} // namespace

extern "C" {

// [SECTION] firing range texts

/* Seconds of `frames` frames: from a minute on "Mm Ss" with the seconds
 * rounded up (a rounded 60 carries into the minute), below with two decimals. */
char *trainingFormatTimeTaken(s32 frames, char *buffer, u32 size)
{
	// Times before the start are negative and count as zero.
	f32 secs = frames < 0 ? 0.0f : frames / 60.0f;
	if (secs >= 60.0f) {
		s32 mins = (s32)(secs / 60.0f);
		// Example: 7170 frames are 119.5 s, so mins is 1 and rest is 59.5 rounded up to 60. The
		// carry below turns that into 2 minutes and 0 seconds.
		s32 rest = (s32)ceilf(secs - mins * 60.0f);
		if (rest >= 60) {
			mins++;
			rest -= 60;
		}
		snprintf(buffer, size, "%dm %2ds\n", mins, rest);
	} else {
		snprintf(buffer, size, "%s%s%2.2fs\n", "", "", secs);
	}
	return buffer;
}

char *frMenuTextFailReason(struct menuitem *item)
{
	(void)item;
	// The reason is added straight to the entry number, so the reason codes must keep the order of
	// the bank texts from 456 on.
	return s_label(s_text(L_MPMENU(456) + frGetData()->failreason));
}

char *frMenuTextDifficultyName(struct menuitem *item)
{
	(void)item;
	// Difficulties 0 to 2 land on entries 439 to 441, the same texts that label the rows of the
	// difficulty dialog.
	return s_label(s_text(L_MPMENU(439) + frGetData()->difficulty));
}

char *frMenuTextWeaponName(struct menuitem *item)
{
	(void)item;
	const char *name = bgunGetName(s_slotWeapon());
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%s", name ? name : "");
	return g_StringPointer2;
}

char *frMenuTextScoreValue(struct menuitem *item)
{
	(void)item;
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d\n", frGetData()->score);
	return g_StringPointer2;
}

char *frMenuTextTargetsDestroyedValue(struct menuitem *item)
{
	(void)item;
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d\n", frGetData()->targetsdestroyed);
	return g_StringPointer2;
}

char *frMenuTextAccuracyValue(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	f32 accuracy = 0.0f;
	// Without a shot the accuracy stays at 0, which also avoids dividing by zero.
	if (fr->numshots > 0) {
		// Every ring counts as one hit whatever it scores: 3 bullseyes, 2 in ring 1 and 1 in ring
		// 2 from 8 shots make 6 hits and 75.0%.
		s32 hits = fr->numhitsbullseye + fr->numhitsring1 + fr->numhitsring2 + fr->numhitsring3;
		accuracy = hits * 100.0f / fr->numshots;
		if (accuracy > 100.0f) {
			accuracy = 100.0f;
		}
	}
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%s%s%.1f%%\n", "", "", accuracy);
	return g_StringPointer2;
}

char *frMenuTextTimeTakenValue(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	s32 frames = fr->timetaken;
	// The limit is in seconds and the time in frames. A session that ran a few frames past a limit
	// of 30 is shown as 1800 frames, exactly 30 seconds.
	if (frames > fr->timelimit * 60) {
		frames = fr->timelimit * 60;
	}
	return trainingFormatTimeTaken(frames, g_StringPointer2, sizeof(g_StringPointer2));
}

char *frMenuTextGoalScoreLabel(struct menuitem *item)
{
	(void)item;
	// The label and its value test the same field, so both disappear together. A change to one
	// condition has to be made in the other as well; the same goes for the goal, time and ammo
	// pairs below.
	return frGetData()->goalscore ? s_label(s_text(L_MPMENU(475))) : nullptr;
}

char *frMenuTextGoalScoreValue(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	if (!fr->goalscore) {
		return nullptr;
	}
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d\n", fr->goalscore);
	return g_StringPointer2;
}

char *frMenuTextMinAccuracyOrTargetsLabel(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	// One row serves two kinds of goal. Accuracy is tested first, so a weapon with both goals
	// shows only the accuracy; the HUD uses the same order.
	if (fr->goalaccuracy) {
		return s_label(s_text(L_MPMENU(473)));
	}
	return fr->goaltargets != k_NoLimit ? s_label(s_text(L_MPMENU(474))) : nullptr;
}

char *frMenuTextMinAccuracyOrTargetsValue(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	if (fr->goalaccuracy) {
		snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d%%\n", fr->goalaccuracy);
	} else if (fr->goaltargets != k_NoLimit) {
		snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d\n", fr->goaltargets);
	} else {
		return nullptr;
	}
	return g_StringPointer2;
}

char *frMenuTextTimeLimitLabel(struct menuitem *item)
{
	(void)item;
	return frGetData()->timelimit != k_NoLimit ? s_label(s_text(L_MPMENU(472))) : nullptr;
}

char *frMenuTextTimeLimitValue(struct menuitem *item)
{
	(void)item;
	const s32 limit = frGetData()->timelimit;
	if (limit == k_NoLimit) {
		return nullptr;
	}
	// A limit of 90 reads 1m 30s and one of 60 reads 1m 0s; below a minute only the seconds are
	// printed.
	if (limit >= 60) {
		snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%dm %ds\n", limit / 60, limit % 60);
	} else {
		snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%ds\n", limit);
	}
	return g_StringPointer2;
}

char *frMenuTextAmmoLimitLabel(struct menuitem *item)
{
	(void)item;
	return frGetData()->ammolimit != k_NoLimit ? s_label(s_text(L_MPMENU(471))) : nullptr;
}

char *frMenuTextAmmoLimitValue(struct menuitem *item)
{
	(void)item;
	const frdata *fr = frGetData();
	if (fr->ammolimit == k_NoLimit) {
		return nullptr;
	}
	// Stays empty unless the weapon has a grenade limit too, so the %s below adds nothing in the
	// usual case. With 30 rounds and 2 grenades the value reads 30/2.
	char grenades[16] = "";
	if (s_slotWeapon() == WEAPON_VUDAVARIRUD && fr->sdgrenadelimit != k_NoLimit) {
		snprintf(grenades, sizeof(grenades), "/%d", fr->sdgrenadelimit);
	}
	snprintf(g_StringPointer2, sizeof(g_StringPointer2), "%d%s\n", fr->ammolimit, grenades);
	return g_StringPointer2;
}

// [SECTION] firing range handlers

MenuItemHandlerResult frWeaponListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	// Every operation below goes through the list data, so there is nothing to answer without it.
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)frGetNumWeaponsAvailable();
		break;
	case MENUOP_GETOPTIONTEXT:
		// The typed dialogs list the weapons by name.
		return (MenuItemHandlerResult)bgunGetName(frGetWeaponBySlot((s32)data->list.value));
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = 0;
		break;
	case MENUOP_GETSELECTEDINDEX:
		// Reports the stored slot, so the list opens on the weapon chosen last.
		data->list.value = (uintptr_t)frGetSlot();
		break;
	case MENUOP_GETLINEHEIGHT:
		data->list.value = 11;
		break;
	case MENUOP_SET: {
		const s32 slot = (s32)data->list.value;
		// Worked out from the picked row and not through s_slotRating, because the current slot
		// still names the previous choice at this point.
		const s32 rating = ciGetFiringRangeScore(frGetWeaponIndexByWeapon(frGetWeaponBySlot(slot)));
		// The load comes before the slot and difficulty are set, so nothing it fills in can
		// replace the choice made here.
		frLoadData();
		frSetSlot(slot);
		if (rating > 0) {
			// Difficulties run from 0 to 2, so a rating of 3 is brought down to 2. The value is a
			// starting point that the difficulty dialog may replace.
			frSetDifficulty(rating > 2 ? 2 : rating);
			menuPushDialog(&g_FrDifficultyMenuDialog);
		} else {
			// A weapon without a rating has only the first difficulty open, so there is nothing to
			// choose and the difficulty dialog is skipped.
			frSetDifficulty(0);
			menuPushDialog(&g_FrTrainingInfoPreGameMenuDialog);
		}
		break;
	}
	}
	return 0;
}

MenuItemHandlerResult frDifficultyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (!item) {
		return 0;
	}
	// The row's param is its difficulty, which lets the three rows share this handler.
	const s32 difficulty = item->param;
	switch (operation) {
	case MENUOP_CHECKPREFOCUSED:
		// The focus and hidden tests are exact opposites, so a hidden row never asks for focus.
		// With a rating of 1, rows 0 and 1 answer yes here and row 2 is hidden.
		return s_slotRating() >= difficulty;
	case MENUOP_CHECKHIDDEN:
		return s_slotRating() < difficulty;
	case MENUOP_SET:
		frSetDifficulty(difficulty);
		menuPushDialog(&g_FrTrainingInfoPreGameMenuDialog);
		break;
	}
	return 0;
}

MenuItemHandlerResult frDetailsOkMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Makes OK the focused choice when the dialog opens.
	if (operation == MENUOP_CHECKPREFOCUSED) {
		return 1;
	}
	if (operation != MENUOP_SET) {
		return 0;
	}
	// With a session already running, OK means resume: it must return before the weapon is handed
	// out again and a second session begins.
	if (g_FrIsValidWeapon) {
		func0f0f8120();
		return 0;
	}
	const s32 weapon = s_slotWeapon();
	// The weapon handed out by an earlier start is taken back before the new one is given. The
	// order matters when both are the same, as removing it afterwards would leave the player
	// without it.
	if (g_FrWeaponNum != WEAPON_UNARMED) {
		invRemoveItemByNum(g_FrWeaponNum);
	}
	if (weapon != WEAPON_UNARMED) {
		invGiveSingleWeapon(weapon);
	}
	invSetCurrentIndex(1);
	player *p = g_Vars.currentplayer;
	// Skips equipping when the right hand already holds the weapon.
	if (p && p->hands[k_HandRight].gset.weaponnum != weapon) {
		bgunEquipWeapon2(k_HandRight, weapon);
	}
	// Remembered so that the next start knows which weapon to take back.
	g_FrWeaponNum = weapon;
	if (p) {
		for (s32 h = 0; h < 2; h++) {
			// sizeof covers the whole array because gunroundsspent is an array member; both hands
			// are cleared so that rounds fired earlier do not count in this session.
			memset(p->hands[h].gunroundsspent, 0, sizeof(p->hands[h].gunroundsspent));
		}
	}
	// Begins last, once the weapon is in hand and the counters are cleared. It also has to run
	// before the dialog closes, because the close handler ends the range whenever no session is
	// running.
	frBeginSession(weapon);
	func0f0f8120();
	return 0;
}

MenuItemHandlerResult frAbortMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Before a session there is nothing to abort here; the row's CLOSES flag closes the dialog,
	// and its close handler then does the tidying.
	if (operation == MENUOP_SET && g_FrIsValidWeapon) {
		frEndSession(1);
	}
	return 0;
}

MenuDialogHandlerResult frTrainingInfoMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		const s32 weapon = s_slotWeapon();
		g_Menus[g_MpPlayerNum].scratch.training.weaponnum = weapon;
		func0f105948(weapon);
		// The same handler serves the in-game dialog, where setting up the ammo again would refill
		// a running session.
		if (!g_FrIsValidWeapon) {
			frInitAmmo(weapon);
		}
	} else if (operation == MENUOP_DIALOGCLOSE && !g_FrIsValidWeapon) {
		// Reached by backing out or cancelling. After OK the session is running, so the check
		// above keeps this close from ending it.
		frEndSession(1);
	}
	return 0;
}

MenuDialogHandlerResult frTrainingStatsMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// The guard leaves a session alone if one is running when the result closes, and otherwise
	// lets the end put the range in order.
	if (operation == MENUOP_DIALOGCLOSE && !g_FrIsValidWeapon) {
		frEndSession(1);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerFrFailedContinue(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The weapon list is offered again only while the player stands in the range; elsewhere
		// the result dialog is just closed.
		if (s_playerInRange()) {
			func0f0f3704(&g_FrWeaponListMenuDialog);
		} else {
			menuPopDialog();
		}
	}
	return 0;
}

struct menudialogdef *ciGetFrWeaponListMenuDialog(void)
{
	return &g_FrWeaponListMenuDialog;
}

// [SECTION] bio and hangar texts

char *ciMenuTextChrBioName(struct menuitem *item)
{
	(void)item;
	return s_chrBioField(&chrbio::name);
}

char *ciMenuTextChrBioAge(struct menuitem *item)
{
	(void)item;
	return s_chrBioField(&chrbio::age);
}

char *ciMenuTextChrBioRace(struct menuitem *item)
{
	(void)item;
	return s_chrBioField(&chrbio::race);
}

char *ciMenuTextMiscBioName(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	miscbio *bio = s_miscBio();
	// Null when the slot holds a character bio. The list opens the text dialog only for slots past
	// the characters, so the title normally has a bio to name.
	if (!bio) {
		return nullptr;
	}
	snprintf(g_StringPointer, sizeof(g_StringPointer), "%s\n", s_text((s32)bio->name));
	return g_StringPointer;
}

char *bioMenuTextName(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	hangarbio *bio = ciGetHangarBio(s_hangarIndex());
	// Returns the bank text itself, uncopied and including any part after a bar character.
	return bio ? langGet((s32)bio->name) : nullptr;
}

char *ciMenuTextHangarBioSubheading(struct menuitem *item)
{
	(void)item;
	hangarbio *bio = ciGetHangarBio(s_hangarIndex());
	const char *name = bio ? langGet((s32)bio->name) : nullptr;
	// A name may hold a heading and a subheading split by a bar: from A|B this returns B and a
	// line break. A name without a bar, or no bio at all, hides the label.
	const char *bar = name ? strchr(name, '|') : nullptr;
	if (!bar) {
		return nullptr;
	}
	snprintf(g_StringPointer, sizeof(g_StringPointer), "%s\n", bar + 1);
	return g_StringPointer;
}

// [SECTION] bio and hangar handlers

MenuItemHandlerResult ciOfficeInformationMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	const s32 numchr = ciGetNumUnlockedChrBios();
	// Taken before the switch because several cases write their answer into the same field. For
	// the option text and the selection it is a row; for the group operations it is the group
	// number.
	const s32 value = (s32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(numchr + ciGetNumUnlockedMiscBios());
		break;
	case MENUOP_GETOPTIONTEXT:
		// Rows below numchr are characters and the rest misc bios, whose own slots start again at
		// 0, hence the subtraction.
		if (value < numchr) {
			chrbio *bio = ciGetChrBioByBodynum((u32)ciGetChrBioBodynumBySlot(value));
			return bio ? (MenuItemHandlerResult)langGet((s32)bio->name) : 0;
		} else {
			miscbio *bio = ciGetMiscBio(ciGetMiscBioIndexBySlot(value - numchr));
			return bio ? (MenuItemHandlerResult)langGet((s32)bio->name) : 0;
		}
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 2;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		return (MenuItemHandlerResult)langGet(value == 0 ? L_MPMENU(421) : L_MPMENU(422));
	case MENUOP_GETGROUPSTARTINDEX:
		// The second group starts right after the last character. This has to agree with the row
		// split used for the option text, or names would appear under the wrong heading.
		data->list.groupstartindex = value == 0 ? 0 : numchr;
		break;
	case MENUOP_SET:
		// Stores the combined row, not a slot within its group; s_miscBio takes the character
		// count off again. The u8 holds rows up to 255.
		g_ChrBioSlot = (u8)value;
		// The same comparison as for the option text picks the page: characters get the profile
		// with a model, misc bios the plain text page.
		menuPushDialog(value < numchr ? &g_BioProfileMenuDialog : &g_BioTextMenuDialog);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = g_ChrBioSlot;
		break;
	}
	return 0;
}

MenuItemHandlerResult ciHangarInformationMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	const s32 value = (s32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)ciGetNumUnlockedHangarBios();
		break;
	case MENUOP_GETOPTIONTEXT: {
		// Rows count unlocked entries only and must be translated before the bio is looked up.
		hangarbio *bio = ciGetHangarBio(ciGetHangarBioIndexBySlot(value));
		return bio ? (MenuItemHandlerResult)langGet((s32)bio->name) : 0;
	}
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 2;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		return (MenuItemHandlerResult)langGet(value == 0 ? L_MPMENU(419) : L_MPMENU(420));
	case MENUOP_GETGROUPSTARTINDEX:
		// Places the second heading after the unlocked locations, which relies on the slots
		// listing all locations ahead of the vehicles.
		data->list.groupstartindex = value == 0 ? 0 : ciGetNumUnlockedLocationBios();
		break;
	case MENUOP_SET:
		g_HangarBioSlot = (u8)value;
		// Decided by the entry itself, not by the group it was listed in. Only the vehicle dialog
		// links on to the holograph dialog.
		menuPushDialog(ciIsHangarBioAVehicle(ciGetHangarBioIndexBySlot(value)) ? &g_HangarVehicleDetailsMenuDialog
																			  : &g_HangarLocationDetailsMenuDialog);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = g_HangarBioSlot;
		break;
	}
	return 0;
}

MenuDialogHandlerResult ciCharacterProfileMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation != MENUOP_DIALOGOPEN) {
		return 0;
	}
	// The position, scale and zoom exceptions below are keyed on this body number.
	const s32 body = ciGetChrBioBodynumBySlot(g_ChrBioSlot);
	menumodel *m = &g_Menus[g_MpPlayerNum].menumodel;
	// The offset is laid out for the console's 320 x 220 view; a display that reports no aspect keeps it.
	const f32 aspect = videoGetAspect() > 0.0f ? videoGetAspect() : 1.4545455f;
	// Dividing by the real aspect pulls the model in on wider displays. At 1.4545455 (320 / 220)
	// the offset stays -130; at 16:9 it becomes about -106.4. Screen ratio setting 1 starts from
	// -100 instead.
	const f32 x = (optionsGetScreenRatio() == 1 ? -100.0f : -130.0f) * 1.4545455f / aspect;
	const f32 y = body == 91 ? -27.0f : -15.0f;
	// Bodies 107 and 103 are drawn at 0.7 and 0.8 of the common size; every other body keeps 1.0.
	const f32 scale = body == 107 ? 0.7f : body == 103 ? 0.8f : 1.0f;
	menuConfigureModel(m, x, y, 0.0f, 0.0f, 0.0f, 0.0f, scale, 7);
	// This and the lines after it follow menuConfigureModel so that the values written here stand,
	// whatever that call left in the fields.
	m->zoom = body == 107 ? -1.0f : 30.0f;
	m->zoomtimer60 = 120;
	m->removingpiece = 0;
	m->curposx = 8.2f;
	m->curposy = -4.1f;
	m->curscale = 0.00393f;
	m->curroty = 0.0f;
	m->newroty = 0.0f;
	m->rottimer60 = 60;
	return 0;
}

MenuDialogHandlerResult ciHangarHolographMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// Locations are left alone, so the reset applies only when the selected hangar entry is a
	// vehicle.
	if (operation == MENUOP_DIALOGOPEN && ciIsHangarBioAVehicle(s_hangarIndex())) {
		menumodel *m = &g_Menus[g_MpPlayerNum].menumodel;
		// Current and target values are zeroed together, so no position or rotation from a model
		// shown earlier carries over. For the scale only the current value is cleared.
		m->curposx = m->curposy = 0.0f;
		m->newposx = m->newposy = 0.0f;
		m->currotx = m->curroty = 0.0f;
		m->newrotx = m->newroty = 0.0f;
		m->curscale = 0.0f;
	}
	return 0;
}

// [SECTION] dialogs

/* Firing range. */
static menuitem s_FrWeaponListItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT | CLOSES, 170, 0, frWeaponListMenuHandler),
	END,
};
// The table above asks the handler for its line height, which is why that handler answers
// MENUOP_GETLINEHEIGHT where the other list handlers do not.
struct menudialogdef g_FrWeaponListMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(446), s_FrWeaponListItems,
	nullptr, FIXED, nullptr};

// The second argument of each selectable row is the difficulty passed to the handler, so params 0,
// 1 and 2 must stay beside labels 439, 440 and 441. The last row has no handler: its flag alone
// closes the dialog.
static menuitem s_FrDifficultyItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_COMPACT, L_MPMENU(444), L_MPMENU(445), nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, L_MPMENU(439), L_OPTIONS(3), frDifficultyMenuHandler),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, L_MPMENU(440), L_OPTIONS(3), frDifficultyMenuHandler),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, 0, L_MPMENU(441), L_OPTIONS(3), frDifficultyMenuHandler),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_MPMENU(429), 0, nullptr),
	END,
};
struct menudialogdef g_FrDifficultyMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(442), s_FrDifficultyItems,
	nullptr, FIXED, nullptr};

// Shared by the two information dialogs so that their goals cannot drift apart. It ends without a
// comma or END, because each table adds its own two choices after it.
#define FR_INFO_GOALS                                                                                            \
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(443), frMenuTextDifficultyName, nullptr),                        \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, frMenuTextGoalScoreLabel, frMenuTextGoalScoreValue, nullptr),         \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, frMenuTextMinAccuracyOrTargetsLabel,                                   \
			frMenuTextMinAccuracyOrTargetsValue, nullptr),                                                       \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, frMenuTextTimeLimitLabel, frMenuTextTimeLimitValue, nullptr),         \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, frMenuTextAmmoLimitLabel, frMenuTextAmmoLimitValue, nullptr),         \
		menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),                                                   \
		menuitem(MENUITEMTYPE_SCROLLABLE, 6, 0, 270, 95, nullptr), menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)

static menuitem s_FrInfoPreGameItems[] = {
	FR_INFO_GOALS,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_OPTIONS(3), L_MPMENU(427), frDetailsOkMenuHandler),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_OPTIONS(3), L_MPMENU(429), frAbortMenuHandler),
	END,
};
// Only the wording differs from the pre-game table. The handlers are the same and tell resume from
// start, and abort from cancel, by g_FrIsValidWeapon.
static menuitem s_FrInfoInGameItems[] = {
	FR_INFO_GOALS,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_OPTIONS(3), L_MPMENU(428), frDetailsOkMenuHandler),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_OPTIONS(3), L_MPMENU(430), frAbortMenuHandler),
	END,
};
#undef FR_INFO_GOALS

constexpr u32 k_FrInfoFlags = MENUDIALOGFLAG_0400 | FIXED | MENUDIALOGFLAG_0002;
struct menudialogdef g_FrTrainingInfoPreGameMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(447),
	s_FrInfoPreGameItems, frTrainingInfoMenuDialog, k_FrInfoFlags, nullptr};
struct menudialogdef g_FrTrainingInfoInGameMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(447),
	s_FrInfoInGameItems, frTrainingInfoMenuDialog, k_FrInfoFlags, nullptr};

// Unlike the goals macro, this one already contains END, so a row placed after it in a table would
// come after the end mark.
#define FR_STATS_REST                                                                                            \
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(450), frMenuTextScoreValue, nullptr),                            \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(451), frMenuTextTargetsDestroyedValue, nullptr),             \
		menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),                                                   \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(452), frMenuTextDifficultyName, nullptr),                    \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(453), frMenuTextTimeTakenValue, nullptr),                    \
		menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),                                                   \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(454), frMenuTextWeaponName, nullptr),                        \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(455), frMenuTextAccuracyValue, nullptr),                     \
		menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),                                                   \
		menuitem(MENUITEMTYPE_MODEL, 0, 0, 210, 80, nullptr),                                                    \
		menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, L_MPWEAPONS(252), 0, menuhandlerFrFailedContinue), END

static menuitem s_FrCompletedItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(449), 0, nullptr),
	FR_STATS_REST,
};
// The headline is a provider here, because it depends on why the session failed; the success table
// uses a fixed text.
static menuitem s_FrFailedItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, frMenuTextFailReason, 0, nullptr),
	FR_STATS_REST,
};
#undef FR_STATS_REST

// Both result dialogs use the same close handler, so the range is put in order after a success as
// well as after a failure.
struct menudialogdef g_FrCompletedMenuDialog = {MENUDIALOGTYPE_SUCCESS, L_MPMENU(448), s_FrCompletedItems,
	frTrainingStatsMenuDialog, MENUDIALOGFLAG_STARTSELECTS, nullptr};
struct menudialogdef g_FrFailedMenuDialog = {MENUDIALOGTYPE_DANGER, L_MPMENU(448), s_FrFailedItems,
	frTrainingStatsMenuDialog, MENUDIALOGFLAG_STARTSELECTS, nullptr};

/* Bios. */
static menuitem s_BioListItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, CLOSES, 200, 0, ciOfficeInformationMenuHandler),
	END,
};
struct menudialogdef g_BioListMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(418), s_BioListItems, nullptr, 0,
	nullptr};

static menuitem s_BioProfileItems[] = {
	menuitem(MENUITEMTYPE_MODEL, 0, 0, 70, 150, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_NEWCOLUMN, L_MPMENU(432), ciMenuTextChrBioName, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(433), ciMenuTextChrBioAge, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(434), ciMenuTextChrBioRace, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SCROLLABLE, 3, 0, 180, 100, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(435), 0, nullptr),
	END,
};
// The open handler positions the model for the selected body, which is why this page needs one and
// the plain text page does not.
struct menudialogdef g_BioProfileMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(431), s_BioProfileItems,
	ciCharacterProfileMenuDialog, MENUDIALOGFLAG_0002, nullptr};

static menuitem s_BioTextItems[] = {
	menuitem(MENUITEMTYPE_SCROLLABLE, 4, 0, 200, 150, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(414), 0, nullptr),
	END,
};
struct menudialogdef g_BioTextMenuDialog = {MENUDIALOGTYPE_DEFAULT, ciMenuTextMiscBioName, s_BioTextItems, nullptr,
	FIXED, nullptr};

/* Hangar. */
static menuitem s_HangarListItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, CLOSES, 160, 0, ciHangarInformationMenuHandler),
	END,
};
struct menudialogdef g_HangarListMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(415), s_HangarListItems, nullptr,
	0, nullptr};

// Used by both hangar detail dialogs, so a change here shows on location and vehicle pages alike.
// It is not static, unlike its neighbours, so other source files can refer to it.
menuitem g_HangarDetailsMenuItems[] = {
	menuitem(MENUITEMTYPE_MODEL, 0, 0, 260, 44, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SCROLLABLE, 7, 0, 260, 90, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(414), 0, nullptr),
	END,
};

static menuitem s_HangarHolographItems[] = {
	menuitem(MENUITEMTYPE_MODEL, 0, 0, 260, 110, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(414), 0, nullptr),
	END,
};
struct menudialogdef g_HangarVehicleHolographMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MISC(471),
	s_HangarHolographItems, ciHangarHolographMenuDialog, FIXED | MENUDIALOGFLAG_0002, nullptr};
struct menudialogdef g_HangarLocationDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, bioMenuTextName,
	g_HangarDetailsMenuItems, nullptr, FIXED | MENUDIALOGFLAG_0002, nullptr};
// Identical to the location dialog except for the last field, which links the holograph dialog.
struct menudialogdef g_HangarVehicleDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, bioMenuTextName,
	g_HangarDetailsMenuItems, nullptr, FIXED | MENUDIALOGFLAG_0002, &g_HangarVehicleHolographMenuDialog};

/* Registered with the GUI; nothing here opens it. */
static menuitem s_NowSafeItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(437), 0, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, L_MPMENU(438), 0, nullptr),
	END,
};
struct menudialogdef g_NowSafeMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(436), s_NowSafeItems, nullptr, FIXED,
	nullptr};

} // extern "C"
