/* Menu items: the display items over the real engine, with fake
 * participants and rankings standing in for the match. */
#include <gtest/gtest.h>

#include <string.h>

#include "game/bossfile.h"
#include "game/gamefile_svc.h"
#include "game/menuitem.h"
#include "game/menuitemsvc.h"
#include "lib/vars.h"
#include "menuitem_fixture.h"
#include "net.h"

namespace {

// Holds the match state behind the wrapped functions below: a test fills it, the engine code asks
// for rankings, participants or objective statuses, and the wraps answer from here. Rankings are
// handed over in vector order, so a test lists them in the order it wants them ranked. Both
// configs and active are keyed by participant slot, and a config counts as present once its slot
// is in active.
struct FakeMatch {
	mpchrconfig configs[MENU_MAX_PARTICIPANTS] = {};
	std::set<s32> active;
	std::vector<ranking> players;
	std::vector<ranking> teams;
	s32 statuses[6] = {};
} s_Match;

} // namespace

/* The match's answers for these tests: the link wraps the match module's
 * rankings and participant lookups (engine_menuitems.cmake). */
extern "C" {
// The rows are copied without a bound, since the signature carries no capacity; the caller's array
// must have room for as many rows as the test stored.
s32 __wrap_mpGetPlayerRankings(ranking *rankings)
{
	for (size_t i = 0; i < s_Match.players.size(); i++) {
		rankings[i] = s_Match.players[i];
	}
	return (s32)s_Match.players.size();
}

s32 __wrap_mpGetTeamRankings(ranking *rankings)
{
	for (size_t i = 0; i < s_Match.teams.size(); i++) {
		rankings[i] = s_Match.teams[i];
	}
	return (s32)s_Match.teams.size();
}

s32 __wrap_mpGetNumChrs(void)
{
	return (s32)s_Match.active.size();
}

s32 __wrap_mpIsParticipantActive(s32 index)
{
	return s_Match.active.count(index) ? 1 : 0;
}

// The range is tested before the slot is used as an index, and an inactive slot yields null even
// though its config exists in the array.
mpchrconfig *__wrap_mpParticipantConfig(s32 slot)
{
	return slot >= 0 && slot < MENU_MAX_PARTICIPANTS && s_Match.active.count(slot) ? &s_Match.configs[slot] : nullptr;
}

s32 __wrap_objectiveCheck(s32 index)
{
	return index >= 0 && index < 6 ? s_Match.statuses[index] : 0;
}
}

namespace {

#define H menuitemFixtureHandler

class MenuDisplay : public ::testing::Test {
protected:
	void SetUp() override
	{
		menuitemFixtureReset();
		s_Match = FakeMatch();
		// The objectives test leaves both of these set to network values, which would make a later
		// test read the server's statuses.
		g_NetMode = 0;
		g_NetGameMode = 0;
	}
	void open(menudialogdef *def)
	{
		menuPushDialog(def);
		g_MenuSoundsPlayed.clear();
	}
	// Adding the slot to active is what makes it visible to the wrapped lookups. The slot indexes
	// configs unchecked, so it must be at least 0 and below MENU_MAX_PARTICIPANTS. The tests pass
	// names that end in a newline and expect rows without it.
	static void name(s32 slot, const char *n)
	{
		strncpy(s_Match.configs[slot].name, n, sizeof(s_Match.configs[slot].name));
		s_Match.active.insert(slot);
	}
};

// Follows one scroll offset through a run of ticks, so the expected values build on each other and
// a step cannot be moved or dropped alone. The item is 60 px high, and its limit is the text
// height - 60 + 5 with a floor of -10.
TEST_F(MenuDisplay, ScrollableMeasuresOnHeightChangeAndClampsItsScroll)
{
	menuitem items[] = {
		menuitem(MENUITEMTYPE_SCROLLABLE, 0, 0, 200, 60),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "T", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	g_Briefing.briefingtextnum = 500;
	g_MenuFakes.texts[500] = "one\ntwo\nthree\n"; // 33 px high
	open(&def);
	menudialog *d = menuitemFixtureDialog();
	menuitemFixtureFocus(&items[0]);
	menuitemdata *data = menuitemFixtureData(&items[0]);

	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(-10, data->scrollable.maxscrolloffset) << "33 - 60 + 5 raised to -10";
	EXPECT_EQ(d->height, data->scrollable.dialogheight);
	menuitemFixtureTick(&items[0], Inputs().udHeld(1));
	EXPECT_EQ(-10, data->scrollable.scrolloffset) << "cannot scroll";

	// A longer text is only measured once the dialog's height changes.
	std::string longtext;
	for (s32 i = 0; i < 10; i++) {
		longtext += "line\n"; // 110 px
	}
	g_MenuFakes.texts[500] = longtext;
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(-10, data->scrollable.maxscrolloffset);
	// The stored dialogheight no longer matches, which brings a new measurement: 110 - 60 + 5 =
	// 55.
	d->height += 1;
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(55, data->scrollable.maxscrolloffset);

	menuitemFixtureSetElapsed(2);
	menuitemFixtureTick(&items[0], Inputs().udHeld(1));
	EXPECT_EQ(-6, data->scrollable.scrolloffset) << "2 px per held 60th";
	// The stick gives 10 px per 60th, 20 px over two of them, so -6 becomes 14.
	menuitemFixtureTick(&items[0], Inputs().stick(0, -70));
	EXPECT_EQ(14, data->scrollable.scrolloffset) << "stick down: (70 - 20) / 5 per 60th";
	for (s32 i = 0; i < 10; i++) {
		menuitemFixtureTick(&items[0], Inputs().stick(0, -127));
	}
	EXPECT_EQ(55, data->scrollable.scrolloffset);
	menuitemFixtureTick(&items[0], Inputs().stick(0, 20));
	EXPECT_EQ(55, data->scrollable.scrolloffset) << "dead zone";
	menuitemFixtureTick(&items[0], Inputs().stick(0, 30));
	EXPECT_EQ(51, data->scrollable.scrolloffset) << "stick up scrolls back";

	// A kind that does not scroll stays at 0; a kind without text measures empty.
	items[0].param = 5;
	menuitemFixtureTick(&items[0], Inputs().udHeld(1));
	EXPECT_EQ(0, data->scrollable.scrolloffset);
	// Changing the height forces a measurement with no text: 0 - 60 + 5 is -55, raised to -10.
	d->height += 1;
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(-10, data->scrollable.maxscrolloffset);
	EXPECT_EQ(nullptr, menuitemScrollableGetText(9));
	EXPECT_STREQ(longtext.c_str(), menuitemScrollableGetText(13)) << "above 12: the briefing";
}

// A span is a start and a length inside the given text, so it can be used as long as that text
// exists. A bar switches to a heading and belongs to no span. Of the two newlines that end a
// heading, the first stays with it and the second opens the plain run that follows.
TEST_F(MenuDisplay, HeadingsRunFromTheBarToTheNextEmptyLine)
{
	const char *text = "Intro\n|Head\nmore\n\nBody|Tail";
	struct Want {
		const char *run;
		s32 heading;
	} want[] = {{"Intro\n", 0}, {"Head\nmore\n", 1}, {"\nBody", 0}, {"Tail", 1}};
	menutextspan spans[8];
	ASSERT_EQ(4, menuitemScrollableSpans(text, spans, 8));
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(want[i].run, std::string(text + spans[i].start, spans[i].len)) << i;
		EXPECT_EQ(want[i].heading, spans[i].heading) << i;
	}
	// The result can exceed the room given, so a caller that loops over it must stop at its own
	// array size.
	EXPECT_EQ(4, menuitemScrollableSpans(text, spans, 2)) << "counts past the room, fills only it";
	EXPECT_EQ(0, menuitemScrollableSpans("|", spans, 8));
	EXPECT_EQ(0, menuitemScrollableSpans(nullptr, spans, 8));
}

TEST_F(MenuDisplay, ObjectivesOfTheDifficultyAreNumberedWithTheirStatus)
{
	g_MenuFakes.difficulty = 1;
	const u16 names[6] = {100, 101, 102, 103, 0, 105};
	// Difficulty 1 tests bit 1, value 0x2. That keeps 0x7, 0x2 and 0x6 at indexes 0, 2 and 3 and
	// drops the two 0x1 entries. Index 4 has the bit but a name number of 0, so it is left out
	// too.
	const u16 diffs[6] = {0x7, 0x1, 0x2, 0x6, 0x7, 0x1};
	memcpy(g_Briefing.objectivenames, names, sizeof(names));
	memcpy(g_Briefing.objectivedifficulties, diffs, sizeof(diffs));
	g_MenuFakes.texts[102] = "Find the disk";
	s_Match.statuses[0] = 1;
	s_Match.statuses[2] = 2;

	menuobjectiverow rows[6];
	ASSERT_EQ(3, menuitemObjectivesGetRows(rows));
	// The index is the objective's place in the briefing and finds its status, while the number
	// shown counts the kept rows from 1.
	const s32 index[3] = {0, 2, 3};
	const u16 texts[3] = {22016, 22018, 22017};
	const u32 colours[3] = {0x00ff00ff, 0xff4040ff, 0xffff00ff};
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(index[i], rows[i].index);
		EXPECT_EQ(i + 1, rows[i].number);
		EXPECT_EQ(texts[i], rows[i].statustext);
		EXPECT_EQ(colours[i], rows[i].statuscolour);
	}
	EXPECT_STREQ("2: ", rows[1].prefix);
	EXPECT_STREQ("Find the disk", rows[1].name);

	// A network client in co-op shows the server's statuses.
	g_NetMode = 2;
	g_NetGameMode = 1;
	// In row order these are 2, 0 and 1 against the wrapped 1, 2 and 0, so a match proves which
	// source was read.
	g_ObjectiveStatuses[0] = 2;
	g_ObjectiveStatuses[2] = 0;
	g_ObjectiveStatuses[3] = 1;
	ASSERT_EQ(3, menuitemObjectivesGetRows(rows));
	EXPECT_EQ(2, rows[0].status);
	EXPECT_EQ(0, rows[1].status);
	EXPECT_EQ(1, rows[2].status);
	g_ObjectiveStatuses[0] = 99;
	menuitemObjectivesGetRows(rows);
	EXPECT_EQ(0, rows[0].status) << "an unknown status shows as incomplete";
	// This array is outside s_Match, so replacing the fake match in SetUp does not clear it.
	memset(g_ObjectiveStatuses, 0, sizeof(g_ObjectiveStatuses));

	EXPECT_EQ(0x4f4f4f00u, menuitemObjectivesStatusColour(1, 0));
	EXPECT_EQ(18, menuitemObjectivesRowHeight(0));
	EXPECT_EQ(14, menuitemObjectivesRowHeight(1));
	EXPECT_EQ(30, menuitemObjectivesRowHeight(2));

	// The layout counts the same objectives.
	menuitem items[] = {
		menuitem(MENUITEMTYPE_OBJECTIVES, 0, 0, 0, 0),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	s16 w = 0, h = 0;
	menudialog dummy{};
	menuCalculateItemSize(&items[0], &w, &h, &dummy);
	EXPECT_EQ(3 * 18 + 9, h);
}

TEST_F(MenuDisplay, MarqueeMovesRestartsPastTheEndAndOnAChangedByteSum)
{
	// The text is edited in place further down while the item keeps the same pointer, so a change
	// can be noticed from the bytes alone.
	static char text[32];
	strcpy(text, "AAAAAAAAAAAAAAAAAAAA"); // 20 x 5 px in the extra-small font: 100 px
	menuitem items[] = {
		menuitem(MENUITEMTYPE_MARQUEE, 0, MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_SMALLFONT, (const char *)text, 0),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "M", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	open(&def);
	menuitemdata *data = menuitemFixtureData(&items[0]);

	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(1, data->marquee.totalmoved);
	menuitemFixtureSetElapsed(4);
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(3, data->marquee.totalmoved) << "2 px at 4 elapsed 60ths";
	menuitemFixtureSetElapsed(1);
	data->marquee.totalmoved = 149;
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(150, data->marquee.totalmoved);
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(0, data->marquee.totalmoved) << "restarts past 150";

	data->marquee.totalmoved = 60;
	text[0] = 'B';
	text[1] = '@'; // 'A' + 1 and 'A' - 1: the same byte sum
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(61, data->marquee.totalmoved) << "same sum: no restart";
	// The sum rises by 3, so the offset drops to 0 and the same tick then moves it by 1.
	text[1] = 'C';
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(1, data->marquee.totalmoved) << "a changed sum restarts from the right";

	s32 x = 0, skip = 0;
	// Four characters of 5 px have left the view, so drawing starts with the fifth at x 0. The
	// returned pointer is still the start of the text, and the caller has to apply the skip
	// itself.
	data->marquee.totalmoved = 70;
	EXPECT_EQ(text, menuitemMarqueeGetVisible(&items[0], data, &x, &skip));
	EXPECT_EQ(4, skip);
	EXPECT_EQ(0, x);

	// A null text shows nothing and leaves the state alone.
	items[0].param2 = menuref((const char *)nullptr);
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(70, data->marquee.totalmoved);
	EXPECT_EQ(nullptr, menuitemMarqueeGetVisible(&items[0], data, &x, &skip));
}

TEST_F(MenuDisplay, RankingsRowsScrollAndTheirLimit)
{
	name(0, "Ann\n");
	name(1, "Bob\n");
	name(2, "Cy\n");
	s_Match.configs[1].numdeaths = 4;
	s_Match.players = {{&s_Match.configs[1], 1, 0, 0, 9}, {&s_Match.configs[0], 0, 1, 0, 5},
		{&s_Match.configs[2], 2, 2, 0, 1}};
	strcpy(g_BossFile.teamnames[3], "Blue");
	memcpy(g_BossFile.teamnames[4], "TwelveBytesX", 12); // no terminator
	// Team rows have no config; the second field picks the team's name, and 200 lies outside the
	// name table.
	s_Match.teams = {{nullptr, 3, 0, 0, 14}, {nullptr, 4, 1, 0, 2}, {nullptr, 200, 2, 0, 1}};

	menuitem players(MENUITEMTYPE_RANKING, 0, 0, 0, 0);
	menuitem teams(MENUITEMTYPE_RANKING, 0, 0, 1, 0);
	menurankingrow rows[MENU_MAX_PARTICIPANTS];
	ASSERT_EQ(3, menuitemRankingGetRows(&players, rows, MENU_MAX_PARTICIPANTS));
	EXPECT_STREQ("Bob", rows[0].name);
	EXPECT_EQ(4, rows[0].numdeaths);
	EXPECT_EQ(9, rows[0].score);
	EXPECT_STREQ("Cy", rows[2].name);
	ASSERT_EQ(3, menuitemRankingGetRows(&teams, rows, MENU_MAX_PARTICIPANTS));
	EXPECT_STREQ("Blue", rows[0].name);
	// The stored name fills its 12 bytes, so it has to be read by length, while the copy in the
	// row is terminated.
	EXPECT_STREQ("TwelveBytesX", rows[1].name);
	EXPECT_STREQ("", rows[2].name) << "a team number out of range names nothing";
	// The result here is the number of rows written, capped by the room, unlike the span count
	// above.
	EXPECT_EQ(2, menuitemRankingGetRows(&teams, rows, 2));

	EXPECT_EQ(0, menuitemRankingMaxScroll(3, 58)) << "3 rankings in 58 px do not scroll";
	EXPECT_EQ(60, menuitemRankingMaxScroll(10, 58));
	EXPECT_EQ(colourBlend(0x10203040, 0x90a0b0c0, 255), menuitemRankingRowColour(0, 3, 0x10203040, 0x90a0b0c0));
	EXPECT_EQ(colourBlend(0x10203040, 0x90a0b0c0, 0), menuitemRankingRowColour(2, 3, 0x10203040, 0x90a0b0c0));

	menuitemdata data{};
	menuitemRankingInit(&data);
	menuinputs up = Inputs().udHeld(-1).in;
	menuitemRankingTick(&up, MENUTICKFLAG_ITEMISFOCUSED, &data);
	EXPECT_EQ(0, data.ranking.scrolloffset) << "never below 0";
	menuinputs down = Inputs().udHeld(1).in;
	menuitemRankingTick(&down, MENUTICKFLAG_ITEMISFOCUSED, &data);
	menuitemRankingTick(&down, 0, &data);
	EXPECT_EQ(2, data.ranking.scrolloffset) << "only while focused";
}

TEST_F(MenuDisplay, PlayerStatisticsOpenOnTheOpenerAndListOthers)
{
	name(0, "Ann\n");
	name(1, "Bob\n");
	name(9, "Sim\n");
	// The kill counts in a participant's config are indexed by victim, with his own slot counting
	// suicides. Deaths are therefore read from the killer's config: Bob's 3 deaths by Ann are her
	// count for slot 1.
	s_Match.configs[1].killcounts[1] = 2;  // Bob's suicides
	s_Match.configs[1].killcounts[0] = 5;  // Bob killed Ann 5 times
	s_Match.configs[0].killcounts[1] = 3;  // Ann killed Bob 3 times
	s_Match.configs[1].killcounts[9] = 7;
	s_Match.configs[9].killcounts[1] = 1;

	menuitem items[] = {
		menuitem(MENUITEMTYPE_PLAYERSTATS, 0, 0, 0, 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "S", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	g_FakeItems[&items[0]].count = 3;
	g_MpPlayerNum = 1;
	// Opening must overwrite this old choice of 9 with the opener's own number, 1.
	g_MpSelectedPlayersForStats[1] = 9;
	open(&def);
	EXPECT_EQ(1, g_MpSelectedPlayersForStats[1]);

	menustats stats;
	menuitemPlayerStatsGet(&stats);
	EXPECT_EQ(1, stats.participant);
	EXPECT_STREQ("Bob", stats.name);
	EXPECT_EQ(2, stats.suicides);
	ASSERT_EQ(2, stats.numrows);
	EXPECT_EQ(0, stats.rows[0].participant);
	EXPECT_STREQ("Ann", stats.rows[0].name);
	EXPECT_EQ(5, stats.rows[0].kills);
	EXPECT_EQ(3, stats.rows[0].deaths);
	EXPECT_EQ(9, stats.rows[1].participant);
	EXPECT_EQ(7, stats.rows[1].kills);
	EXPECT_EQ(1, stats.rows[1].deaths);

	// One chr: the header only. An unknown or out-of-range choice: nothing.
	s_Match.active = {1};
	menuitemPlayerStatsGet(&stats);
	EXPECT_EQ(0, stats.numrows);
	g_MpSelectedPlayersForStats[1] = 200;
	menuitemPlayerStatsGet(&stats);
	EXPECT_EQ(-1, stats.participant);

	// Rows scroll while the chooser is closed; select opens the chooser.
	menuitemFixtureFocus(&items[0]);
	menuitemFixtureTick(&items[0], Inputs().udHeld(1));
	EXPECT_EQ(2, menuitemFixtureData(&items[0])->dropdown.scrolloffset);
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_EQ(1, menuitemFixtureDialog()->dimmed);
	menuitemFixtureTick(&items[0], Inputs().udHeld(1));
	EXPECT_EQ(2, menuitemFixtureData(&items[0])->dropdown.scrolloffset) << "not while choosing";
	EXPECT_EQ(0, menuitemPlayerStatsMaxScroll(3, 68));
	EXPECT_EQ(11, menuitemPlayerStatsMaxScroll(7, 68));
}

TEST_F(MenuDisplay, ControllerTextsFollowAimAndPitchOptions)
{
	g_MenuFakes.texts[21708] = "%s: %s";
	g_MenuFakes.texts[22256] = "Style 2";
	g_MenuFakes.texts[21709] = "One Pad";
	g_MenuFakes.texts[21710] = "Two Pads";
	char title[64];
	menuitemControllerGetTitle(title, sizeof(title), 1);
	EXPECT_STREQ("Style 2: One Pad", title);
	menuitemControllerGetTitle(title, sizeof(title), 8);
	EXPECT_STREQ("Ext: Two Pads", title);
	// The first two %s take the style and pad names and the rest is copied as plain characters, so
	// the third %s and the %n consume no arguments.
	g_MenuFakes.texts[21708] = "%s%s%s%n%99999d";
	menuitemControllerGetTitle(title, sizeof(title), 1);
	EXPECT_STREQ("Style 2One Pad%s%n%99999d", title) << "a hostile bank text prints literally";

	const u16 table[MENU_CONTROLLER_STYLES][MENU_CONTROLLER_BUTTONS] = {
		{21689, 21691, 21692, 21700, 0, 0, 0, 0, 0},
		{21700, 21691, 21692, 21689, 0, 0, 0, 0, 0},
	};
	menuitemControllerSetActions(table);
	// The options are read for the player number stored here, so it must match the 4 passed to the
	// option setters below.
	g_Menus[0].scratch.main.mpindex = 4;
	optionsSetAimControl(4, 1);
	optionsSetForwardPitch(4, 0);
	// Aim control 1 with forward pitch 0 changes three of the table's texts, such as 21691 to
	// 21693, and leaves 21700 alone. The opposite settings further down give the table's own
	// values.
	EXPECT_EQ(21690, menuitemControllerGetButtonAction(0, 0));
	EXPECT_EQ(21693, menuitemControllerGetButtonAction(0, 1));
	EXPECT_EQ(21694, menuitemControllerGetButtonAction(0, 2));
	EXPECT_EQ(21700, menuitemControllerGetButtonAction(0, 3));
	EXPECT_EQ(0, menuitemControllerGetButtonAction(12, 0));
	EXPECT_EQ(0, menuitemControllerGetButtonAction(0, 9));
	optionsSetAimControl(4, 0);
	optionsSetForwardPitch(4, 1);
	EXPECT_EQ(21689, menuitemControllerGetButtonAction(0, 0));
	EXPECT_EQ(21691, menuitemControllerGetButtonAction(0, 1));

	// Style changes: highlights within a group, fades restart across groups.
	menuitemdata data{};
	menuitemControllerInit(&data);
	menuitemControllerTick(&data, 0);
	EXPECT_EQ(-1, data.controller.prevmode);
	EXPECT_EQ(2, data.controller.controlgroup);
	EXPECT_EQ(8, data.controller.textfadetimer) << "2 per elapsed 240th";
	// Forty more ticks of 8 add 320, which is held at 255.
	for (s32 i = 0; i < 40; i++) {
		menuitemControllerTick(&data, 0);
	}
	EXPECT_EQ(255, data.controller.contfadetimer);
	// Styles 0 and 1 share a group: the old style is remembered and textfadetimer starts over,
	// while contfadetimer stays at 255.
	menuitemControllerTick(&data, 1);
	EXPECT_EQ(0, data.controller.prevmode);
	EXPECT_EQ(8, data.controller.textfadetimer);
	EXPECT_EQ(255, data.controller.contfadetimer);
	// Button 0 has 21689 in style 0 and 21700 in style 1, so it is highlighted; button 1 has 21691
	// in both.
	EXPECT_EQ(1, menuitemControllerIsHighlighted(&data, 0));
	EXPECT_EQ(0, menuitemControllerIsHighlighted(&data, 1));
	// Style 5 is in another group, so prevmode goes back to -1 and there is no old style left to
	// compare with.
	menuitemControllerTick(&data, 5);
	EXPECT_EQ(-1, data.controller.prevmode);
	EXPECT_EQ(1, data.controller.controlgroup);
	EXPECT_EQ(8, data.controller.contfadetimer);
	EXPECT_EQ(0, menuitemControllerIsHighlighted(&data, 0));
	menuitemControllerSetActions(nullptr);
	EXPECT_NE(nullptr, menuitemControllerGetPcText());
}

} // namespace
