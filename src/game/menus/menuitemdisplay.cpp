/*
 * Menu items: the display items (scrolling text, objectives, marquee,
 * rankings, player statistics, controller layout).
 *
 * Index:
 *   [SECTION] scrolling text
 *   [SECTION] objectives
 *   [SECTION] marquee
 *   [SECTION] rankings
 *   [SECTION] player statistics
 *   [SECTION] controller layout
 *
 * These items show game information; the GUI draws them from the content
 * functions here, and the scrolling ones keep their scroll in their state.
 * Scrolls advance per elapsed 60th with the held direction (2 pixels) and
 * the stick beyond a dead zone of 20. Names and texts that come from files,
 * mods or the network are copied bounded and never used as formats;
 * participant and kill-count indexes are checked before use.
 */
#include <string.h>

#include <vector>

#include "game/bossfile.h"
#include "game/gamefile_svc.h"
#include "game/menuformat.h"
#include "game/menuitem.h"
#include "game/menuitemsvc.h"
#include "game/menusvc.h"
#include "lib/vars.h"
#include "menu_local.h"
#include "net.h"

extern "C" {
// The objective names and difficulty masks in here are parallel arrays read with one index; the
// default scrolling text also comes from it.
briefing g_Briefing;
}

/* The held direction and stick term shared by the scrolling items. */
static s32 s_scrollDelta(menuinputs *inputs)
{
	const s32 elapsed = g_Vars.diffframe60;
	s32 delta = inputs->updownheld * elapsed * 2;
	const s32 y = inputs->yaxis;
	const s32 mag = y < 0 ? -y : y;
	if (mag > 20) {
		// With the stick at -70 and one 60th elapsed, (70 - 20) / 5 adds 10 pixels; at +70 the
		// same 10 are subtracted. The fraction is dropped after multiplying by the elapsed time,
		// so 23 gives 0.6 and no movement in one 60th, but 1 pixel over two.
		s32 amount = (s32)((mag - 20) / 5.0f * (f32)elapsed);
		// Stick up scrolls back toward the start.
		delta += y > 0 ? -amount : amount;
	}
	return delta;
}

static s32 s_clampScroll(s32 value, s32 lo, s32 hi)
{
	return value < lo ? lo : value > hi ? hi : value;
}

// The size must be at least 1, since a terminator is written even for a null source. The bound is
// tested before the source byte, so at most size - 1 source bytes are read.
static void s_copyName(char *dst, u32 size, const char *src)
{
	if (src) {
		u32 n = 0;
		// Names end with a line feed before their terminator.
		for (; n + 1 < size && src[n] && src[n] != '\n'; n++) {
			dst[n] = src[n];
		}
		dst[n] = '\0';
	} else {
		dst[0] = '\0';
	}
}

// [SECTION] scrolling text

void menuitemScrollableInit(menuitemdata *data)
{
	// No real height is -1, so the first tick takes the measuring branch, which fills in
	// maxscrolloffset; that field is not set here.
	data->scrollable.dialogheight = -1;
	data->scrollable.scrolloffset = -10;
}

// The kind is the item's param, and a value without a case falls back to the briefing text. The
// tick checks the result for null and for an empty string before measuring it.
char *menuitemScrollableGetText(u32 kind)
{
	switch (kind) {
	case 1:
		return challengeGetConfigDescription(nullptr);
	case 2:
		// The challenge is loaded on demand into the current player's menu model memory, and the
		// check avoids loading it again on later calls.
		if (!challengeIsLoaded()) {
			menumodel *model = &g_Menus[g_MpPlayerNum].menumodel;
			challengeLoadAndStoreCurrent(model->allocstart, model->alloclen);
		}
		return challengeGetCurrentDescription();
	case 3:
		return ciGetChrBioDescription();
	case 4:
		return ciGetMiscBioDescription();
	case 5:
		return dtGetDescription();
	case 6:
		return frGetWeaponDescription();
	case 7:
		return ciGetHangarBioDescription();
	case 8:
		return htGetDescription();
	case 9:
		return htGetTip1();
	case 10:
		return htGetTip2();
	case 11:
		return dtGetTip1();
	case 12:
		return dtGetTip2();
	default:
		return langGet(g_Briefing.briefingtextnum);
	}
}

// Splits the text into body and heading spans without copying it. "Hi|Goal\n\nText" gives body (0,
// 2), heading (3, 5) with its line feed, and body (8, 5), which starts with the second line feed.
// The result counts the spans found, not those stored, so it can exceed max and a reader of the
// array must stop at max.
s32 menuitemScrollableSpans(const char *text, menutextspan *spans, s32 max)
{
	s32 count = 0;
	auto flush = [&](u32 start, u32 end, bool heading) {
		// Empty ranges are dropped, so a text that opens with '|' does not begin with an empty
		// body span.
		if (end <= start) {
			return;
		}
		if (count < max) {
			spans[count] = menutextspan{start, end - start, heading ? 1 : 0};
		}
		count++;
	};
	if (!text) {
		return 0;
	}
	bool heading = false;
	u32 start = 0;
	u32 i = 0;
	for (; text[i]; i++) {
		// A bar inside a heading ends that heading and starts another one.
		if (text[i] == '|') {
			flush(start, i, heading);
			heading = true;
			start = i + 1;
		} else if (heading && text[i] == '\n' && text[i + 1] == '\n') {
			// The heading keeps its own line break; the empty line is body.
			flush(start, i + 1, true);
			heading = false;
			start = i + 1;
		}
	}
	// The last span has no delimiter after it; a heading without an empty line behind it runs to
	// the end of the text.
	flush(start, i, heading);
	return count;
}

s32 menuitemScrollableTick(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!dialog) {
		return 1;
	}
	const bool unscrollable = menuIsScrollableUnscrollable(item) != 0;
	// Wrapping and measuring are done only when the dialog's height differs from the stored one,
	// not on each tick.
	if (dialog->height != data->scrollable.dialogheight) {
		menu *m = &g_Menus[g_MpPlayerNum];
		s32 rowindex = 0;
		s32 colindex = 0;
		dialogFindItem(dialog, item, &rowindex, &colindex);
		// A column or row index outside the menu's arrays counts as size 0 instead of being used
		// to read them.
		const s32 colwidth = colindex >= 0 && colindex < MENU_MAX_COLS ? m->cols[colindex].width : 0;
		const s32 rowheight = rowindex >= 0 && rowindex < MENU_MAX_ROWS ? m->rows[rowindex].height : 0;
		s32 textheight = 0;
		const char *text = menuitemScrollableGetText(item->param);
		if (text && *text) {
			const size_t len = strlen(text);
			// Room for a line break per word, as the wrapper needs.
			std::vector<char> wrapped(len * 2 + 2);
			textWrap(colwidth - (unscrollable ? 10 : 24), text, wrapped.data(), (u32)wrapped.size(),
				g_CharsHandelGothicSm, g_FontHandelGothicSm);
			s32 w = 0;
			textMeasure(&textheight, &w, wrapped.data(), g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
		}
		// A text 200 pixels high in a row of 120 can scroll to 85. One of 50 gives -65, which is
		// raised to -10; both ends of the range are then -10 and the text stays put.
		s32 max = textheight - rowheight + 5;
		data->scrollable.maxscrolloffset = (s16)(max < -10 ? -10 : max > 0x7fff ? 0x7fff : max);
		data->scrollable.dialogheight = (s16)dialog->height;
	}
	if (unscrollable) {
		data->scrollable.scrolloffset = 0;
		return 1;
	}
	if (tickflags & MENUTICKFLAG_ITEMISFOCUSED) {
		// The sum is formed in 32 bits and clamped before it is narrowed, so a long frame cannot
		// wrap the stored offset.
		s32 offset = data->scrollable.scrolloffset + s_scrollDelta(inputs);
		data->scrollable.scrolloffset = (s16)s_clampScroll(offset, -10, data->scrollable.maxscrolloffset);
	}
	return 1;
}

// [SECTION] objectives

static const u16 s_StatusTexts[3] = {22017, 22016, 22018};
// Indexed by status in step with s_StatusTexts, so the two tables must keep the same order.
static const u32 s_StatusColours[3] = {0xffff00ff, 0x00ff00ff, 0xff4040ff};

s32 menuitemObjectivesRowHeight(s32 mode)
{
	switch (mode) {
	case 0:
		return 18;
	case 1:
		return 14;
	case 2:
		return 30;
	default:
		return 0;
	}
}

// A dialog that is not current gets one colour whatever the status; otherwise an unknown status is
// coloured as status 0, matching the row builder.
u32 menuitemObjectivesStatusColour(s32 status, s32 dialogiscurrent)
{
	if (!dialogiscurrent) {
		return 0x4f4f4f00;
	}
	return status >= 0 && status < 3 ? s_StatusColours[status] : s_StatusColours[0];
}

// The array needs room for MENUITEM_OBJECTIVES_MAX rows, as no size is passed. Rows are packed: if
// only slots 0 and 2 apply, slot 2 becomes the second row with index 2 and number 2.
s32 menuitemObjectivesGetRows(menuobjectiverow *rows)
{
	const s32 difficulty = lvGetDifficulty();
	const bool fromserver = g_NetMode == 2 && (g_NetGameMode == 1 || g_NetGameMode == 2);
	s32 count = 0;
	for (s32 i = 0; i < MENUITEM_OBJECTIVES_MAX; i++) {
		const u16 name = g_Briefing.objectivenames[i];
		// Each difficulty has its own bit, so difficulty 2 tests mask 4. The range check must come
		// before the shift, which is undefined for a negative count.
		if (!name || difficulty < 0 || difficulty > 15 || !(g_Briefing.objectivedifficulties[i] & (1u << difficulty))) {
			continue;
		}
		menuobjectiverow *row = &rows[count++];
		row->index = i;
		row->number = count;
		menufmtarg arg = menuFmtInt(count);
		menuFormat(row->prefix, sizeof(row->prefix), "%d: ", &arg, 1);
		row->name = langGet(name);
		s32 status = fromserver ? (s32)g_ObjectiveStatuses[i] : objectiveCheck(i);
		// The status indexes both tables below, so anything outside 0 to 2 is turned into 0 first.
		if (status < 0 || status > 2) {
			status = 0;
		}
		row->status = status;
		row->statustext = s_StatusTexts[status];
		row->statuscolour = s_StatusColours[status];
	}
	return count;
}

/* The layout counts the objectives through these. */
u16 menuBriefingObjectiveName(s32 index)
{
	// An index out of range reads as 0, the same value as an unused slot.
	return index >= 0 && index < MENUITEM_OBJECTIVES_MAX ? g_Briefing.objectivenames[index] : 0;
}

u16 menuBriefingObjectiveDifficulties(s32 index)
{
	return index >= 0 && index < MENUITEM_OBJECTIVES_MAX ? g_Briefing.objectivedifficulties[index] : 0;
}

// [SECTION] marquee

static u16 s_byteSum(const char *text)
{
	// The sum lets the tick notice a changed text without keeping a copy of it.
	u32 sum = 0;
	for (const u8 *p = (const u8 *)text; *p; p++) {
		sum += *p;
	}
	return (u16)sum;
}

static s32 s_marqueeWidth(menuitem *item, const char *text)
{
	// The tick and the visible-part function both measure through here, so the wrap point and the
	// skipped characters are based on the same font.
	s32 h = 0;
	s32 w = 0;
	if (item->flags & MENUITEMFLAG_SMALLFONT) {
		textMeasure(&h, &w, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, 0);
	} else {
		textMeasure(&h, &w, text, g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
	}
	return w;
}

void menuitemMarqueeInit(menuitemdata *data)
{
	data->marquee.totalmoved = 0;
	data->marquee.viewwidth = 50;
	data->marquee.unk06 = 0;
}

s32 menuitemMarqueeTick(menuitem *item, menuitemdata *data)
{
	const char *text = menuResolveParam2Text(item);
	if (!text) {
		return 1;
	}
	const u16 sum = s_byteSum(text);
	if (sum != data->marquee.texthash) {
		// A new text enters from the right edge again instead of continuing at the old text's
		// position.
		data->marquee.totalmoved = 0;
		data->marquee.texthash = sum;
	}
	// The speed is half a pixel per 60th in whole pixels, but at least 1 per tick: 4 elapsed gives
	// 2, and 1 elapsed gives 1 instead of 0.
	s32 step = g_Vars.diffframe60 / 2;
	s32 moved = data->marquee.totalmoved + (step < 1 ? 1 : step);
	// With a view of 50 and a text of 120, the scroll restarts once it passes 170, when the text
	// has left at the left edge.
	if (moved > data->marquee.viewwidth + s_marqueeWidth(item, text)) {
		moved = 0;
	}
	data->marquee.totalmoved = (u16)(moved > 0xffff ? 0 : moved);
	return 1;
}

// Returns the whole text; the caller starts drawing at character skip, at position x. With a view
// of 50, 75 moved and characters 10 wide, left goes -25, -15, -5, 5, so skip is 3 and x is 5.
const char *menuitemMarqueeGetVisible(menuitem *item, menuitemdata *data, s32 *x, s32 *skip)
{
	const char *text = menuResolveParam2Text(item);
	*x = 0;
	*skip = 0;
	if (!text) {
		return nullptr;
	}
	// The text starts at the right edge and moves left by totalmoved.
	s32 left = data->marquee.viewwidth - data->marquee.totalmoved;
	char one[2] = {0, 0};
	while (left < 0 && text[*skip]) {
		one[0] = text[*skip];
		left += s_marqueeWidth(item, one);
		(*skip)++;
	}
	*x = left;
	return text;
}

// [SECTION] rankings

void menuitemRankingInit(menuitemdata *data)
{
	data->ranking.scrolloffset = 0;
}

s32 menuitemRankingTick(menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (tickflags & MENUTICKFLAG_ITEMISFOCUSED) {
		s32 offset = data->ranking.scrolloffset + s_scrollDelta(inputs);
		// Only the start is a true limit here; the upper bound just keeps the offset within 16
		// bits, because the row count and item height are not passed in.
		data->ranking.scrolloffset = (s16)s_clampScroll(offset, 0, 0x7fff);
	}
	return 1;
}

s32 menuitemRankingMaxScroll(s32 numrows, s32 itemheight)
{
	// Rows are 10 pixels high: 12 rows in an item of 100 give 120 - 100 + 18 = 38, while 4 rows
	// give a negative value and so no scroll.
	s32 max = numrows * 10 - itemheight + 18;
	return max < 0 ? 0 : max;
}

u32 menuitemRankingRowColour(s32 row, s32 numrows, u32 first, u32 last)
{
	// Handling a single row first also keeps the division below from having a zero divisor.
	if (numrows <= 1 || row <= 0) {
		return colourBlend(first, last, 255);
	}
	if (row >= numrows - 1) {
		return colourBlend(first, last, 0);
	}
	// The weight falls from 255 on the first row to 0 on the last; with 5 rows, row 1 gets 255 -
	// 63 = 192.
	return colourBlend(first, last, (u32)(255 - 255 * row / (numrows - 1)));
}

s32 menuitemRankingGetRows(menuitem *item, menurankingrow *rows, s32 max)
{
	// The ranking calls are given no size, so they fill a full-length local array, and max is
	// applied only when copying out.
	ranking rankings[MENU_MAX_PARTICIPANTS];
	memset(rankings, 0, sizeof(rankings));
	const bool teams = item && item->param2.num() == 1;
	s32 count = teams ? mpGetTeamRankings(rankings) : mpGetPlayerRankings(rankings);
	const s32 limit = teams ? 8 : MENU_MAX_PARTICIPANTS;
	if (count < 0) {
		count = 0;
	}
	if (count > limit) {
		count = limit;
	}
	if (count > max) {
		count = max;
	}
	for (s32 i = 0; i < count; i++) {
		menurankingrow *row = &rows[i];
		// Rows start zeroed, so one without a valid team or participant keeps its score with an
		// empty name and no deaths.
		memset(row, 0, sizeof(*row));
		row->score = rankings[i].score;
		if (teams) {
			if (rankings[i].teamnum < 8) {
				// A team name fills its 12 bytes, terminated or not.
				char name[sizeof(g_BossFile.teamnames[0]) + 1];
				memcpy(name, g_BossFile.teamnames[rankings[i].teamnum], sizeof(name) - 1);
				name[sizeof(name) - 1] = '\0';
				s_copyName(row->name, sizeof(row->name), name);
			}
		} else if (rankings[i].mpchr) {
			// The extra byte guarantees a terminator even when the name fills its whole field.
			char name[sizeof(rankings[i].mpchr->name) + 1];
			memcpy(name, rankings[i].mpchr->name, sizeof(rankings[i].mpchr->name));
			name[sizeof(name) - 1] = '\0';
			s_copyName(row->name, sizeof(row->name), name);
			row->numdeaths = rankings[i].mpchr->numdeaths;
		}
	}
	return count;
}

// [SECTION] player statistics

void menuitemPlayerStatsInit(menuitem *item, menuitemdata *data)
{
	data->dropdown.scrolloffset = 0;
	if (g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS) {
		// The player's own statistics are chosen before menuitemDropdownInit, which asks the
		// handler for the selected option, so a handler reading this value sees the new one.
		g_MpSelectedPlayersForStats[g_MpPlayerNum] = (u8)g_MpPlayerNum;
	}
	menuitemDropdownInit(item, data);
}

s32 menuitemPlayerStatsTick(menuitem *item, menudialog *dialog, menuinputs *inputs, u32 tickflags, menuitemdata *data)
{
	if (!dialog || !item->handler || (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG)) {
		return 1;
	}
	// While the dialog is dimmed the chooser is open and the input belongs to its list, so the
	// statistics scroll only when it is closed.
	if ((tickflags & MENUTICKFLAG_ITEMISFOCUSED) && !dialog->dimmed) {
		s32 offset = data->dropdown.scrolloffset + s_scrollDelta(inputs);
		data->dropdown.scrolloffset = (s16)s_clampScroll(offset, 0, 0x7fff);
	}
	return menuitemDropdownTick(item, dialog, inputs, tickflags, data);
}

s32 menuitemPlayerStatsMaxScroll(s32 numchrs, s32 itemheight)
{
	// 8 participants in an item of 60 give 80 - 60 + 9 = 29.
	s32 max = numchrs * 10 - itemheight + 9;
	return max < 0 ? 0 : max;
}

static void s_configName(char *dst, u32 size, const mpchrconfig *config)
{
	char name[sizeof(config->name) + 1];
	memcpy(name, config->name, sizeof(config->name));
	name[sizeof(name) - 1] = '\0';
	s_copyName(dst, size, name);
}

void menuitemPlayerStatsGet(menustats *stats)
{
	memset(stats, 0, sizeof(*stats));
	// -1 tells the caller that there is nobody to show; the early returns below rely on it.
	stats->participant = -1;
	if (g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return;
	}
	const s32 shown = g_MpSelectedPlayersForStats[g_MpPlayerNum];
	const mpchrconfig *self = shown < MENU_MAX_PARTICIPANTS ? mpParticipantConfig(shown) : nullptr;
	if (!self) {
		return;
	}
	stats->participant = shown;
	s_configName(stats->name, sizeof(stats->name), self);
	// A participant's kill count against their own index holds the suicides.
	stats->suicides = self->killcounts[shown];
	if (mpGetNumChrs() <= 1) {
		return;
	}
	for (s32 other = 0; other < MENU_MAX_PARTICIPANTS; other++) {
		if (other == shown || !mpIsParticipantActive(other)) {
			continue;
		}
		const mpchrconfig *config = mpParticipantConfig(other);
		if (!config) {
			continue;
		}
		// Rows are packed, so the participant number is stored with each. The shown participant is
		// skipped, which keeps the count below MENU_MAX_PARTICIPANTS.
		menustatsrow *row = &stats->rows[stats->numrows++];
		row->participant = other;
		s_configName(row->name, sizeof(row->name), config);
		row->kills = self->killcounts[other];
		// Deaths are read from the opponent's side: with 1 shown and 3 as opponent, kills are 1's
		// count against 3 and deaths are 3's count against 1.
		row->deaths = config->killcounts[shown];
	}
}

// [SECTION] controller layout

extern "C" {
const u16 g_ControlStyleOptions[8] = {22255, 22256, 22257, 22258, 22259, 22260, 22261, 22262};
}

/* PLACEHOLDER (the project's own, copied from nothing): each button shows
 * one of the action texts 21689 to 21707 until a front end installs its
 * table. Styles 8 to 11 repeat styles 0 to 3. */
static const u16 s_PlaceholderActions[MENU_CONTROLLER_STYLES][MENU_CONTROLLER_BUTTONS] = {
	{21689, 21691, 21692, 21695, 21696, 21697, 21698, 21699, 21700},
	{21689, 21695, 21696, 21691, 21692, 21697, 21698, 21699, 21700},
	{21691, 21692, 21689, 21695, 21696, 21697, 21698, 21699, 21700},
	{21695, 21696, 21691, 21692, 21689, 21697, 21698, 21699, 21700},
	{21689, 21691, 21692, 21701, 21702, 21697, 21698, 21699, 21700},
	{21689, 21701, 21702, 21691, 21692, 21697, 21698, 21699, 21700},
	{21691, 21692, 21689, 21701, 21702, 21697, 21698, 21699, 21700},
	{21701, 21702, 21691, 21692, 21689, 21697, 21698, 21699, 21700},
	{21703, 21704, 21705, 21706, 21707, 21697, 21698, 21699, 21700},
	{21703, 21705, 21704, 21706, 21707, 21697, 21698, 21699, 21700},
	{21705, 21704, 21703, 21706, 21707, 21697, 21698, 21699, 21700},
	{21706, 21707, 21705, 21704, 21703, 21697, 21698, 21699, 21700},
};

// Not null at any time, so the lookup needs no check.
static const u16 (*s_Actions)[MENU_CONTROLLER_BUTTONS] = s_PlaceholderActions;

/* PLACEHOLDER: the project's own explanation of the PC scheme. */
static const char *s_PcText = "Mouse aims and turns\nWASD moves\nLeft button fires\nRight button aims\nR reloads\n"
	"E uses\nTab opens the inventory\n";

// Only the pointer is kept, so an installed table must outlive its use and have
// MENU_CONTROLLER_STYLES rows. Null brings the placeholder back.
void menuitemControllerSetActions(const u16 (*actions)[MENU_CONTROLLER_BUTTONS])
{
	s_Actions = actions ? actions : s_PlaceholderActions;
}

const char *menuitemControllerGetPcText(void)
{
	return s_PcText;
}

void menuitemControllerSetPcText(const char *text)
{
	// The text is copied, so the caller may release its own. At most 1023 bytes are kept, and a
	// later call overwrites what an earlier returned pointer shows.
	static char s_Copy[1024];
	if (!text) {
		// Null clears the explanation; it does not restore the built-in text.
		s_PcText = "";
		return;
	}
	size_t n = strlen(text);
	if (n >= sizeof(s_Copy)) {
		n = sizeof(s_Copy) - 1;
	}
	memcpy(s_Copy, text, n);
	s_Copy[n] = '\0';
	s_PcText = s_Copy;
}

void menuitemControllerInit(menuitemdata *data)
{
	data->controller.textfadetimer = 0;
	data->controller.contfadetimer = 0;
	// 255 matches no style or group, so the first tick with a real style counts as a change of
	// both.
	data->controller.curmode = 255;
	data->controller.controlgroup = 255;
	data->controller.prevmode = -1;
}

void menuitemControllerTick(menuitemdata *data, s32 mode)
{
	menuitemdata_controller *c = &data->controller;
	const u8 group = mode >= 4 && mode <= 7 ? 1 : 2;
	if (mode != c->curmode) {
		c->prevmode = (s8)c->curmode;
		c->textfadetimer = 0;
		// A change of group restarts the controller's own fade and forgets the previous style, so
		// no button is highlighted; a change within a group restarts only the text fade and keeps
		// the previous style for comparison.
		if (group != c->controlgroup) {
			c->contfadetimer = 0;
			c->prevmode = -1;
			c->controlgroup = group;
		}
		c->curmode = (u8)mode;
	}
	// Both timers gain 2 per 240th and reach 255 after 128 of them, a little over half a second.
	// The clamp holds them there instead of letting the byte wrap.
	const s32 grow = g_Vars.diffframe240 * 2;
	s32 t = c->textfadetimer + grow;
	c->textfadetimer = (u8)(t > 255 ? 255 : t < 0 ? 0 : t);
	t = c->contfadetimer + grow;
	c->contfadetimer = (u8)(t > 255 ? 255 : t < 0 ? 0 : t);
}

u16 menuitemControllerGetButtonAction(s32 style, s32 button)
{
	if (style < 0 || style >= MENU_CONTROLLER_STYLES || button < 0 || button >= MENU_CONTROLLER_BUTTONS) {
		return 0;
	}
	u16 action = s_Actions[style][button];
	const s32 mpindex = g_Menus[g_MpPlayerNum].scratch.main.mpindex;
	// The player's options are applied after the table lookup, so an installed table that uses
	// these text numbers is adjusted as well.
	if (action == 21689 && optionsGetAimControl(mpindex) == 1) {
		action = 21690;
	}
	if (!optionsGetForwardPitch(mpindex)) {
		if (action == 21691) {
			action = 21693;
		} else if (action == 21692) {
			action = 21694;
		}
	}
	return action;
}

s32 menuitemControllerIsHighlighted(menuitemdata *data, s32 button)
{
	const s32 prev = data->controller.prevmode;
	if (prev < 0) {
		return 0;
	}
	// Going from style 0 to 1 in the placeholder table highlights buttons 1 to 4, whose actions
	// swap places, but not button 0, which keeps its action.
	return menuitemControllerGetButtonAction(prev, button) != menuitemControllerGetButtonAction(data->controller.curmode,
		button);
}

void menuitemControllerGetTitle(char *dst, u32 dstsize, s32 style)
{
	// Style 8 has no entry in the eight-entry option table, so it is named here; any other style
	// outside the table passes a null name on.
	const char *name = style == 8 ? "Ext" : style >= 0 && style < 8 ? langGet(g_ControlStyleOptions[style]) : nullptr;
	const char *pads = langGet(style >= 0 && style <= 3 ? 21709 : 21710);
	const menufmtarg args[2] = {menuFmtStr(name), menuFmtStr(pads)};
	// The format is itself a language text and receives the style name first, then the pads text.
	menuFormat(dst, dstsize, langGet(21708), args, 2);
}
