/*
 * Cheats. A fixed table of 35 rows says how each cheat is earned from the
 * solo game file: a completion cheat by finishing its stage (the count of
 * difficulties finished), a timed cheat by a best time on its stage and
 * difficulty no greater than the target; a companion-cartridge flag adds one
 * for rows that allow it. Two pairs of bit banks hold the state: the enabled
 * banks are what the player ticked in the cheats dialogs, the active banks
 * what is in force for the stage being played (built once per stage load by
 * cheatsReset). Ids below 32 live in bank 0, the rest in bank 1.
 *
 * Index:
 *   [SECTION] table and banks
 *   [SECTION] queries
 *   [SECTION] stage start and immediate effects
 *   [SECTION] menu handlers and texts
 *   [SECTION] dialogs
 */
#include "game/cheats.h"

#include <cstdio>
#include <cstring>

#include "assetcatalog_svc.h"
#include "game/camdraw.h"
#include "game/gamefile.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/pak.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "lib/vars.h"

namespace {

// Turns saved best times into cheat unlocks, lets the menus tick unlocked cheats, and applies the
// ticked ones when a stage starts. The checkbox handlers change the enabled banks, and cheatsReset
// later copies these to the active banks, so a tick does not affect the stage already loaded.
// cheatIsActive answers from the active banks, while cheatActivate and cheatDeactivate change them
// directly along with any immediate player effect. The menu rows carry the cheat id in their
// param, which ties the dialogs, the handlers and the help line to the same table row.
constexpr s32 k_CheatInvincible = 2;
constexpr s32 k_CheatAllGuns = 3;
constexpr s32 k_CheatTiny = 10;
constexpr s32 k_CheatRocketsForEnemies = 18;
// Cheats 18 and 20 cannot both be ticked: cheatCheckboxMenuHandler clears one when the other is
// turned on. Both ids lie below 32, which is why it edits bank 0 directly.
constexpr s32 k_CheatExclusiveWith18 = 20;
constexpr s32 k_CheatBuddyFirst = 22;
constexpr s32 k_CheatBuddyLast = 25;
constexpr s32 k_MaxSoloStage = 20;

/* Cheats 22 to 25 of enabled bank 0. */
constexpr u32 k_BuddyMask = 0x03c00000;
/* Solo-only cheats: 8, 9 and 27 to 31 in bank 0, 32 and 33 in bank 1. */
constexpr u32 k_SoloOnlyKeep0 = 0x07fffcff;
constexpr u32 k_SoloOnlyKeep1 = ~0x3u;

constexpr u16 k_TextLocked = 21578;
constexpr u16 k_TextNoBuddy = 21613;
constexpr u16 k_TextCheatLabel = 21631;
constexpr u16 k_TextCompleteStage = 21632;
constexpr u16 k_TextToUnlock = 21633;
constexpr u16 k_TextOn = 21634;
constexpr u16 k_TextInUnder = 21635;
constexpr u16 k_TextOrCompanion = 21636;
constexpr u16 k_TextSelectCheat = 21637;
constexpr u16 k_TextBuddyLabel = 21638;
// Base of a run of text ids indexed by difficulty: difficulty 2 uses 22267 + 2 = 22269.
constexpr u16 k_TextDifficulty0 = 22267;

u32 *s_bank(u32 *bank0, u32 *bank1, s32 id)
{
	return id < 32 ? bank0 : bank1;
}

// Gives the mask within the bank that s_bank picks for the same id: 31 gives bit 31 of bank 0, and
// 34 gives bit 2 of bank 1. Callers check the id first, since a negative shift count is undefined.
u32 s_bit(s32 id)
{
	return 1u << (id < 32 ? id : id - 32);
}

bool s_validId(s32 id)
{
	return id >= 0 && id < NUM_CHEATS;
}

bool s_isEnabled(s32 id)
{
	return s_validId(id) && (*s_bank(&g_CheatsEnabledBank0, &g_CheatsEnabledBank1, id) & s_bit(id)) != 0;
}

// Replaces a null text with an empty string, so the result can go straight to a %s format or to
// s_firstLine.
const char *s_text(s32 textid)
{
	const char *t = langGet(textid);
	return t ? t : "";
}

/* A text up to its first newline, copied into `out` (bounded). */
const char *s_firstLine(const char *text, char *out, size_t outlen)
{
	size_t n = 0;
	// The n + 1 test keeps one byte back for the terminator, so outlen must be at least 1. A
	// 64-byte buffer takes up to 63 characters.
	while (text[n] && text[n] != '\n' && n + 1 < outlen) {
		out[n] = text[n];
		n++;
	}
	out[n] = '\0';
	return out;
}

/* Runs `fn` as each existing player in turn, then restores the current player. */
template <typename Fn> void s_forEachPlayer(Fn fn)
{
	const s32 prev = g_Vars.currentplayernum;
	const s32 count = playerGetCount();
	for (s32 i = 0; i < count; i++) {
		setCurrentPlayerNum(i);
		fn(g_Vars.currentplayer);
	}
	// With no players the loop never switched, so there is nothing to restore.
	if (count > 0) {
		setCurrentPlayerNum(prev);
	}
}

// Handles the two cheats that write player state at once; for other ids it does nothing and the
// active bit alone carries the cheat. It reaches just the players that exist at the time of the
// call, so with none the bit is still set by cheatActivate but no player is changed. The all-guns
// effect needs exactly one player and no normal multiplayer game.
void s_applyEffect(s32 id, bool on)
{
	if (id == k_CheatInvincible) {
		s_forEachPlayer([on](player *p) {
			if (p) {
				p->invincible = on ? 1 : 0;
			}
		});
	} else if (id == k_CheatAllGuns && playerGetCount() == 1 && !g_Vars.normmplayerisrunning) {
		s_forEachPlayer([on](player *) { invSetAllGuns(on ? 1 : 0); });
	}
}

} // namespace

extern "C" {

// [SECTION] table and banks

/* name text, target seconds, solo stage, difficulty, flags */
const struct cheat g_Cheats[NUM_CHEATS] = {
	{21579, 123, 2, 0, CHEATFLAG_COMPANION},
	{21580, 100, 5, 0, CHEATFLAG_COMPANION},
	{21581, 230, 8, 0, 0},
	{21582, 331, 16, 2, CHEATFLAG_COMPANION},
	{21583, 427, 12, 1, 0},
	{21584, 191, 9, 1, 0},
	{21585, 0, 1, 0, CHEATFLAG_COMPLETION},
	{21586, 0, 4, 0, CHEATFLAG_COMPLETION},
	{21587, 170, 11, 0, 0},
	{21588, 447, 13, 2, 0},
	{21589, 0, 5, 0, CHEATFLAG_COMPLETION},
	{21590, 0, 6, 0, CHEATFLAG_COMPLETION},
	{21591, 0, 14, 0, CHEATFLAG_COMPLETION},
	{21592, 0, 13, 0, CHEATFLAG_COMPLETION},
	{21593, 105, 14, 0, 0},
	{21594, 0, 0, 0, CHEATFLAG_COMPLETION},
	{21595, 0, 9, 0, CHEATFLAG_COMPLETION},
	{21596, 479, 7, 2, 0},
	{21597, 0, 12, 0, CHEATFLAG_COMPLETION},
	{21598, 235, 10, 2, 0},
	{21599, 90, 0, 1, 0},
	{21600, 0, 11, 0, CHEATFLAG_COMPLETION},
	{21601, 390, 1, 2, 0},
	{21602, 300, 6, 1, 0},
	{21603, 150, 3, 1, 0},
	{21604, 317, 15, 1, 0},
	{21605, 0, 16, 0, CHEATFLAG_COMPLETION | CHEATFLAG_COMPANION},
	{21606, 0, 2, 0, CHEATFLAG_COMPLETION},
	{21607, 0, 3, 0, CHEATFLAG_COMPLETION},
	{21608, 0, 7, 0, CHEATFLAG_COMPLETION},
	{21609, 0, 8, 0, CHEATFLAG_COMPLETION},
	{21610, 0, 10, 0, CHEATFLAG_COMPLETION},
	{21611, 0, 15, 0, CHEATFLAG_COMPLETION},
	{21612, 120, 4, 2, 0},
	{21710, 0, 2, 0, CHEATFLAG_COMPLETION},
};

u32 g_CheatsEnabledBank0;
u32 g_CheatsEnabledBank1;
u32 g_CheatsActiveBank0;
u32 g_CheatsActiveBank1;
// One shared buffer that cheatGetMarquee rewrites on each call. A returned pointer therefore shows
// the newest text, and a caller that needs the old one must copy it.
char g_CheatMarqueeString[300];

// [SECTION] queries

s32 cheatIsActive(s32 cheat_id)
{
	if (!s_validId(cheat_id)) {
		return 0;
	}
	return (*s_bank(&g_CheatsActiveBank0, &g_CheatsActiveBank1, cheat_id) & s_bit(cheat_id)) != 0;
}

// Returns a count, not a plain yes or no; zero means locked. A completion cheat scores one for
// each difficulty with a recorded time, and a timed cheat scores at most one before the companion
// bonus. Cheat 0 has a target of 123 seconds: a best time of 123 gives 1, 124 gives 0, and the
// companion flag adds 1 to either.
u32 cheatIsUnlocked(s32 cheat_id)
{
	if (!s_validId(cheat_id)) {
		return 0;
	}
	const struct cheat &c = g_Cheats[cheat_id];
	// Keeps the besttimes lookups below within the solo stages.
	if (c.stage_index > k_MaxSoloStage) {
		return 0;
	}
	u32 count = 0;
	if (c.flags & CHEATFLAG_COMPLETION) {
		for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
			count += g_GameFile.besttimes[c.stage_index][d] != 0;
		}
	} else {
		// A stored time of 0 means no finish yet, so it must be ruled out before the comparison;
		// otherwise an unplayed stage would beat every target.
		const u16 best = g_GameFile.besttimes[c.stage_index][c.difficulty];
		count = best != 0 && best <= c.time ? 1 : 0;
	}
	if ((c.flags & CHEATFLAG_COMPANION) && gamefileHasFlag(GAMEFILEFLAG_CHEATMENU_CART)) {
		count++;
	}
	return count;
}

s32 cheatGetTime(s32 cheat_id)
{
	return s_validId(cheat_id) ? g_Cheats[cheat_id].time : 0;
}

char *cheatGetName(s32 cheat_id)
{
	return langGet(s_validId(cheat_id) ? g_Cheats[cheat_id].nametextid : k_TextLocked);
}

// Finds the timed cheat for a stage and difficulty, or -1 if there is none. Stage 5 at difficulty
// 0 gives cheat 1; cheat 10 has the same stage and difficulty but is skipped as a completion
// cheat.
s32 cheatGetByTimedStageIndex(s32 stage_index, s32 difficulty)
{
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		const struct cheat &c = g_Cheats[i];
		if (c.stage_index == stage_index && c.difficulty == difficulty && !(c.flags & CHEATFLAG_COMPLETION)) {
			return i;
		}
	}
	return -1;
}

// Returns the lowest matching id. Stage 2 has two completion rows, 27 and 34, and the answer is
// 27.
s32 cheatGetByCompletedStageIndex(s32 stage_index)
{
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		if (g_Cheats[i].stage_index == stage_index && (g_Cheats[i].flags & CHEATFLAG_COMPLETION)) {
			return i;
		}
	}
	return -1;
}

// [SECTION] stage start and immediate effects

void cheatsInit(void)
{
	g_CheatsEnabledBank0 = 0;
	g_CheatsEnabledBank1 = 0;
	g_CheatsActiveBank0 = 0;
	g_CheatsActiveBank1 = 0;
}

void cheatsReset(void)
{
	// On this stage no cheat is in force, but the enabled banks are kept, so the player's ticks
	// return with the next stage.
	if (g_Vars.stagenum == STAGE_CITRAINING_NUM) {
		g_CheatsActiveBank0 = 0;
		g_CheatsActiveBank1 = 0;
		return;
	}
	g_CheatsActiveBank0 = g_CheatsEnabledBank0;
	g_CheatsActiveBank1 = g_CheatsEnabledBank1;
	// The solo-only bits are removed before the loop below, so cheatActivate never runs for them.
	// The enabled banks stay whole, and the same ticks count again in a later solo stage.
	if (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0 || g_Vars.normmplayerisrunning) {
		g_CheatsActiveBank0 &= k_SoloOnlyKeep0;
		g_CheatsActiveBank1 &= k_SoloOnlyKeep1;
	}
	for (s32 i = 0; i < NUM_CHEATS; i++) {
		// The bits are already set at this point; the call is made for the immediate effect on the
		// players, and setting the bit again changes nothing.
		if (cheatIsActive(i)) {
			cheatActivate(i);
		}
	}
}

void cheatActivate(s32 cheat_id)
{
	if (!s_validId(cheat_id)) {
		return;
	}
	s_applyEffect(cheat_id, true);
	*s_bank(&g_CheatsActiveBank0, &g_CheatsActiveBank1, cheat_id) |= s_bit(cheat_id);
}

// Undoes the immediate effect and clears the active bit, but leaves the enabled bit, so a cheat
// still ticked comes back at the next cheatsReset.
void cheatDeactivate(s32 cheat_id)
{
	if (!s_validId(cheat_id)) {
		return;
	}
	s_applyEffect(cheat_id, false);
	*s_bank(&g_CheatsActiveBank0, &g_CheatsActiveBank1, cheat_id) &= ~s_bit(cheat_id);
}

// [SECTION] menu handlers and texts

MenuItemHandlerResult cheatCheckboxMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	const s32 id = item->param;
	if (!s_validId(id)) {
		return 0;
	}
	if (operation == MENUOP_GET) {
		return s_isEnabled(id) ? 1 : 0;
	}
	if (operation == MENUOP_SET) {
		// A locked cheat ignores the selection, so its box stays as it was.
		if (!cheatIsUnlocked(id)) {
			return 0;
		}
		// Runs just when the cheat is about to be turned on. Ticking 20 while 18 is on clears bit
		// 18 here, then the toggle below sets bit 20; unticking 20 leaves 18 alone.
		if (id < 32 && !s_isEnabled(id)) {
			if (id == k_CheatExclusiveWith18) {
				g_CheatsEnabledBank0 &= ~s_bit(k_CheatRocketsForEnemies);
			} else if (id == k_CheatRocketsForEnemies) {
				g_CheatsEnabledBank0 &= ~s_bit(k_CheatExclusiveWith18);
			}
		}
		*s_bank(&g_CheatsEnabledBank0, &g_CheatsEnabledBank1, id) ^= s_bit(id);
	}
	return 0;
}

// Makes the buddy rows act as a single choice. Param 0 is the no-buddy row here, although 0 is a
// real cheat id in the weapons dialog, so the two handlers cannot be swapped.
MenuItemHandlerResult cheatMenuHandleBuddyCheckbox(s32 operation, struct menuitem *item, union handlerdata *data)
{
	const s32 id = item->param;
	const bool nobuddy = id == 0;
	if (!nobuddy && (id < k_CheatBuddyFirst || id > k_CheatBuddyLast)) {
		return 0;
	}
	if (operation == MENUOP_GET) {
		// The no-buddy row shows as ticked when none of bits 22 to 25 is set.
		return nobuddy ? (g_CheatsEnabledBank0 & k_BuddyMask) == 0 : s_isEnabled(id);
	}
	if (operation == MENUOP_SET) {
		if (nobuddy) {
			g_CheatsEnabledBank0 &= ~k_BuddyMask;
		} else if (cheatIsUnlocked(id)) {
			// Clears all four buddy bits, then sets the chosen one. With cheat 22 on (0x00400000),
			// choosing 23 leaves 0x00800000. Choosing the current buddy again keeps it; the
			// no-buddy row is the way to turn it off here.
			g_CheatsEnabledBank0 = (g_CheatsEnabledBank0 & ~k_BuddyMask) | s_bit(id);
		}
	}
	return 0;
}

// Clears the ticks alone. Cheats in force on the current stage stay active until cheatsReset
// rebuilds the active banks.
MenuItemHandlerResult cheatMenuHandleTurnOffAllCheats(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		g_CheatsEnabledBank0 = 0;
		g_CheatsEnabledBank1 = 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerUnlockEverything(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		gamefileUnlockEverything();
	}
	return 0;
}

// Shared by the main cheats dialog and its five category dialogs. It raises the capture-request
// flag of all four controllers on opening and lowers it on closing. The pak check runs at both
// moments, so a pak noticed by the time of closing still counts; the game file flag it sets is
// what cheatIsUnlocked tests for the companion bonus.
MenuDialogHandlerResult cheatMenuHandleDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	if (operation == MENUOP_DIALOGOPEN) {
		func0f14a52c();
		if (tvpakIsAnyQorvaneVell()) {
			gamefileSetFlag(GAMEFILEFLAG_CHEATMENU_CART);
		}
	} else if (operation == MENUOP_DIALOGCLOSE) {
		if (tvpakIsAnyQorvaneVell()) {
			gamefileSetFlag(GAMEFILEFLAG_CHEATMENU_CART);
		}
		func0f14a560();
	}
	return 0;
}

char *cheatGetNameIfUnlocked(struct menuitem *item)
{
	const s32 id = item->param;
	if (!s_validId(id) || !cheatIsUnlocked(id)) {
		return langGet(k_TextLocked);
	}
	if (id == k_CheatTiny) {
		return (char *)"Tiny Mode";
	}
	return cheatGetName(id);
}

// Builds the help line for the focused row of the current player's dialog: a prompt when no cheat
// row is focused, the cheat's name when it is unlocked, and otherwise how to earn it.
char *cheatGetMarquee(struct menuitem *item)
{
	char *out = g_CheatMarqueeString;
	const size_t outlen = sizeof(g_CheatMarqueeString);
	const menudialog *dialog = g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_Menus[g_MpPlayerNum].curdialog : nullptr;
	const menuitem *focused = dialog ? dialog->focuseditem : nullptr;

	if (!focused || focused->type != MENUITEMTYPE_CHECKBOX) {
		snprintf(out, outlen, "%s", s_text(k_TextSelectCheat));
		return out;
	}
	const bool inbuddies = dialog->definition == &g_CheatsBuddiesMenuDialog;
	const s32 id = focused->param;
	// Must come before the general lookup: 0 passes s_validId, so the no-buddy row would otherwise
	// be described as cheat 0.
	if (inbuddies && id == 0) {
		snprintf(out, outlen, "%s: %s", s_text(k_TextBuddyLabel), s_text(k_TextNoBuddy));
		return out;
	}
	if (!s_validId(id)) {
		snprintf(out, outlen, "%s", s_text(k_TextSelectCheat));
		return out;
	}
	const struct cheat &c = g_Cheats[id];
	if (cheatIsUnlocked(id)) {
		snprintf(out, outlen, "%s: %s\n", s_text(inbuddies ? k_TextBuddyLabel : k_TextCheatLabel),
			s_text(c.nametextid));
		return out;
	}

	char name[128];
	// Cut at the newline so that the name can sit inside a longer sentence without breaking the
	// line.
	s_firstLine(s_text(c.nametextid), name, sizeof(name));
	const solostage &stage = g_SoloStages[c.stage_index <= k_MaxSoloStage ? c.stage_index : 0];
	const char *name1 = s_text(stage.name1);
	const char *name2 = s_text(stage.name2);
	s32 len;
	if (c.flags & CHEATFLAG_COMPLETION) {
		len = snprintf(out, outlen, "%s %s: %s %s %s", s_text(k_TextCompleteStage), name1, name2,
			s_text(k_TextToUnlock), name);
	} else {
		char difficulty[64];
		s_firstLine(s_text(k_TextDifficulty0 + c.difficulty), difficulty, sizeof(difficulty));
		// The target is shown as minutes and two-digit seconds: 123 becomes 2:03 and 331 becomes
		// 5:31.
		len = snprintf(out, outlen, "%s %s: %s %s %s %s %d:%02d %s %s", s_text(k_TextCompleteStage), name1, name2,
			s_text(k_TextOn), difficulty, s_text(k_TextInUnder), c.time / 60, c.time % 60, s_text(k_TextToUnlock),
			name);
	}
	// snprintf returns the length the full text would have had, which can exceed the buffer. A
	// result of 350 is clamped to 299, the index of the terminator, so the appends below stay in
	// bounds and add nothing.
	size_t used = len < 0 ? 0 : (size_t)len < outlen ? (size_t)len : outlen - 1;
	if (c.flags & CHEATFLAG_COMPANION) {
		snprintf(out + used, outlen - used, "%s", s_text(k_TextOrCompanion));
		// Measures what was really written, since the snprintf result would count characters that
		// were cut off.
		used += strlen(out + used);
	}
	snprintf(out + used, outlen - used, "\n");
	return out;
}

} // extern "C"

// [SECTION] dialogs

#define CHEAT_CHECKBOX(id) \
	menuitem(MENUITEMTYPE_CHECKBOX, (id), 0, cheatGetNameIfUnlocked, 0, cheatCheckboxMenuHandler)
// The label may be a text id or a function that returns the text; the no-buddy row uses the first
// form, the cheats the second.
#define BUDDY_CHECKBOX(id, label) menuitem(MENUITEMTYPE_CHECKBOX, (id), 0, (label), 0, cheatMenuHandleBuddyCheckbox)
// With the opens-dialog flag the last slot holds the dialog to open, not a handler function.
#define OPENS(text, dialog) menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, (text), 0, (dialog))
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
#define MARQUEE(text) menuitem(MENUITEMTYPE_MARQUEE, 0, MENUITEMFLAG_SMALLFONT, (text), 0, nullptr)
// Expands to three items, so it fits only inside an item list.
#define HELPLINE SEPARATOR, MARQUEE(cheatGetMarquee), SEPARATOR
#define LABEL(text) menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LESSHEIGHT, (text), 0, nullptr)
#define SELECT(text, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, (text), 0, (fn))
#define SELECT_CLOSES(text, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, (text), 0, (fn))
#define CLOSES(text) SELECT_CLOSES(text, nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

namespace {

menuitem s_CheatsFunItems[] = {
	CHEAT_CHECKBOX(7), CHEAT_CHECKBOX(10), CHEAT_CHECKBOX(16), CHEAT_CHECKBOX(17), CHEAT_CHECKBOX(6),
	HELPLINE, CLOSES(20957), END,
};

menuitem s_CheatsGameplayItems[] = {
	CHEAT_CHECKBOX(2), CHEAT_CHECKBOX(1), CHEAT_CHECKBOX(20), CHEAT_CHECKBOX(13), CHEAT_CHECKBOX(14),
	CHEAT_CHECKBOX(12), CHEAT_CHECKBOX(18), CHEAT_CHECKBOX(21), CHEAT_CHECKBOX(34),
	HELPLINE, CLOSES(20957), END,
};

// The cheats listed here are all among those that cheatsReset removes in co-operative,
// counter-operative and multiplayer games.
menuitem s_CheatsSoloWeaponsItems[] = {
	CHEAT_CHECKBOX(27), CHEAT_CHECKBOX(28), CHEAT_CHECKBOX(30), CHEAT_CHECKBOX(31), CHEAT_CHECKBOX(32),
	CHEAT_CHECKBOX(33), CHEAT_CHECKBOX(8), CHEAT_CHECKBOX(9),
	HELPLINE, CLOSES(20957), END,
};

menuitem s_CheatsWeaponsItems[] = {
	CHEAT_CHECKBOX(15), CHEAT_CHECKBOX(19), CHEAT_CHECKBOX(0), CHEAT_CHECKBOX(4), CHEAT_CHECKBOX(5),
	CHEAT_CHECKBOX(29), CHEAT_CHECKBOX(26), CHEAT_CHECKBOX(3),
	HELPLINE, CLOSES(20957), END,
};

menuitem s_CheatsBuddiesItems[] = {
	BUDDY_CHECKBOX(0, 21613), BUDDY_CHECKBOX(22, cheatGetNameIfUnlocked), BUDDY_CHECKBOX(23, cheatGetNameIfUnlocked),
	BUDDY_CHECKBOX(24, cheatGetNameIfUnlocked), BUDDY_CHECKBOX(25, cheatGetNameIfUnlocked),
	HELPLINE, CLOSES(20957), END,
};

// The unlock row is written out in full because it needs the literal-text flag along with the
// opens-dialog flag, which OPENS does not offer. It leads to a confirmation dialog and changes
// nothing itself.
menuitem s_CheatsItems[] = {
	OPENS(21614, &g_CheatsFunMenuDialog),
	OPENS(21615, &g_CheatsGameplayMenuDialog),
	OPENS(21618, &g_CheatsSoloWeaponsMenuDialog),
	OPENS(21616, &g_CheatsWeaponsMenuDialog),
	OPENS(21617, &g_CheatsBuddiesMenuDialog),
	SEPARATOR,
	SELECT(21712, cheatMenuHandleTurnOffAllCheats),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG | MENUITEMFLAG_LITERAL_TEXT,
		"Unlock Everything\n", 0, &g_CheatsConfirmUnlockMenuDialog),
	SEPARATOR,
	CLOSES(20957),
	END,
};

// Both choices close the dialog, but the first has no handler, so nothing is unlocked unless the
// second is selected.
menuitem s_CheatsConfirmUnlockItems[] = {
	LABEL("Are you sure?\n\nThis will overwrite any progress\nsaved to the current profile.\n"),
	SEPARATOR,
	MARQUEE("Unlocks all cheats, weapons, missions, challenges and combat simulator items.\n"),
	SEPARATOR,
	CLOSES(22207),
	SELECT_CLOSES(22206, menuhandlerUnlockEverything),
	END,
};

menuitem s_CheatsWarningItems[] = {
	LABEL(20959),
	CLOSES(20960),
	CLOSES(20961),
	END,
};

} // namespace

extern "C" {

struct menudialogdef g_CheatsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20956, s_CheatsItems, cheatMenuHandleDialog, 0, nullptr};
struct menudialogdef g_CheatsFunMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21614, s_CheatsFunItems, cheatMenuHandleDialog, 0, nullptr};
struct menudialogdef g_CheatsGameplayMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21615, s_CheatsGameplayItems, cheatMenuHandleDialog, 0, nullptr};
struct menudialogdef g_CheatsSoloWeaponsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21618, s_CheatsSoloWeaponsItems, cheatMenuHandleDialog, 0, nullptr};
struct menudialogdef g_CheatsWeaponsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21616, s_CheatsWeaponsItems, cheatMenuHandleDialog, 0, nullptr};
// cheatGetMarquee compares against this object's address to recognise the buddy dialog, so a copy
// of the definition would get the ordinary cheat wording.
struct menudialogdef g_CheatsBuddiesMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21617, s_CheatsBuddiesItems, cheatMenuHandleDialog, 0, nullptr};
// Has no dialog handler, so opening or closing it neither checks for a pak nor touches the
// capture-request flags.
struct menudialogdef g_CheatsConfirmUnlockMenuDialog = {
	MENUDIALOGTYPE_DANGER, 22204, s_CheatsConfirmUnlockItems, nullptr, 0, nullptr};
struct menudialogdef g_CheatsWarningMenuDialog = {
	MENUDIALOGTYPE_SUCCESS, 20958, s_CheatsWarningItems, nullptr, 0, nullptr};

} // extern "C"
