// HUD messages: creation with dedupe, takeover and the full queue, wrap and
// the stored bound, the states with their sound and channel, subtitles in
// timed chunks, placement, and the read-outs a bottom message hides.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "framesvc.h"
#include "game/gamefile_svc.h"
#include "game/hudmsg.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/text.h"
#include "hud_fixture.h"
#include "lib/vars.h"
#include "log_fixture.h"

namespace {

using qvtest::hudCalls;

// Adds one bounded wait to the HUD fixture. Tests drive the queue through tick() and then read the
// global message array, so a pointer from find() names a slot whose content changes as ticks pass.
class Hudmsg : public qvtest::HudTest {
protected:
	/* Ticks until the message leaves `state` (at most `limit` ticks); returns the ticks taken. */
	s32 tickWhile(hudmessage *msg, u8 state, s32 limit = 5000)
	{
		s32 n = 0;
		// The limit turns a message that never leaves its state into a wrong tick count, which the
		// caller's comparison reports, instead of an endless loop.
		while (msg->state == state && n < limit) {
			tick();
			n++;
		}
		return n;
	}
};

TEST_F(Hudmsg, SameTextTwiceMakesOneMessageUntilTheFirstClosesThenTakesOverItsBox)
{
	hudmsgCreate("PICKED UP AMMO", 0);
	hudmsgCreate("PICKED UP AMMO", 0);
	EXPECT_EQ(1, liveCount());
	hudmessage *first = find("PICKED UP AMMO");
	ASSERT_NE(first, nullptr);

	// Boxed with fade-in: queued, about to open, opening, showing for 80, closing.
	tick();
	EXPECT_EQ(HUDMSGSTATE_ABOUTTOOPEN, first->state);
	tick();
	EXPECT_EQ(HUDMSGSTATE_OPENING, first->state);
	// The reveal runs over the box's diagonal plus 132, at 7 per tick, and the cast drops the
	// fraction. A 30 by 40 box has a diagonal of 50, so it opens in 182 / 7 = 26 ticks.
	const s32 d = (s32)((sqrtf((f32)(first->width * first->width + first->height * first->height)) + 132) / 7);
	EXPECT_EQ(d, tickWhile(first, HUDMSGSTATE_OPENING));
	EXPECT_EQ(80, tickWhile(first, HUDMSGSTATE_SHOWING));
	ASSERT_EQ(HUDMSGSTATE_CLOSING, first->state);

	// A closing box no longer blocks the same text: it is taken over at once.
	hudmsgCreate("PICKED UP AMMO", 0);
	EXPECT_EQ(2, liveCount());
	tick();
	EXPECT_EQ(1, liveCount());
	hudmessage *second = find("PICKED UP AMMO");
	ASSERT_NE(second, nullptr);
	// Ids count accepted messages: the first took 0 and the refused duplicate used none up, so
	// this one gets 1.
	EXPECT_EQ(1, second->id);
	// A fresh box needs two ticks to reach this state, as checked above. The takeover gets there
	// in one because it skips the about-to-open step.
	EXPECT_EQ(HUDMSGSTATE_OPENING, second->state);
	EXPECT_EQ(0, second->timer) << "its reveal starts from the beginning";
}

TEST_F(Hudmsg, AFullQueueGivesWayOnlyToUrgentTypesOverTheOldestQueuedNotice)
{
	// The queue holds eight messages. In each case one is on screen and seven wait, with type 5
	// placed first, so the oldest waiting message is not the one that may be replaced.
	struct Case {
		s32 type;
		bool replaces;
	} cases[] = {{1, true}, {2, true}, {6, true}, {0, false}, {5, false}, {7, false}};
	for (const Case &c : cases) {
		setPlayers(1);
		hudmsgCreate("SHOWN", 3);
		tick(3);
		for (s32 i = 1; i < 8; i++) {
			hudmsgCreate(("QUEUED " + std::to_string(i)).c_str(), i == 1 ? 5 : 0);
		}
		// Exactly eight here also shows that the case began with an empty queue. The same count at
		// the end holds either way, since a replacement reuses a slot and a refusal adds none.
		ASSERT_EQ(8, liveCount());
		hudmsgCreate("URGENT", c.type);
		EXPECT_EQ(c.replaces, find("URGENT") != nullptr) << "type " << c.type;
		EXPECT_EQ(!c.replaces, find("QUEUED 2") != nullptr) << "the oldest queued type-0 notice, type " << c.type;
		EXPECT_NE(find("SHOWN"), nullptr) << "a message on screen is never replaced";
		EXPECT_NE(find("QUEUED 1"), nullptr) << "type 5 is not replaceable";
		EXPECT_EQ(8, liveCount());
	}
}

TEST_F(Hudmsg, TypeSevenStaysUntilRemoved)
{
	hudmsgCreate("HOLD THE LINE", HUDMSGTYPE_UNTILREMOVED);
	// Far longer than the 80 ticks a type 0 notice shows, so a duration running out would be
	// noticed.
	tick(3000);
	hudmessage *msg = find("HOLD THE LINE");
	ASSERT_NE(msg, nullptr);
	EXPECT_EQ(HUDMSGSTATE_SHOWING, msg->state);
	hudmsgRemoveAll();
	EXPECT_EQ(0, liveCount());

	// After the stage stops the queue is let go: nothing writes into the stage pool any more.
	hudmsgsStop();
	// The message array is already null here, so both calls must return without touching it, and
	// neither may allocate it again.
	hudmsgCreate("AFTER THE STAGE", 0);
	hudmsgsTick();
	EXPECT_EQ(nullptr, g_HudMessages);
}

TEST_F(Hudmsg, AChannelSubtitleEndsWithItsChannelOrAtTheTickAfterAHide)
{
	// Creating a subtitle writes its colour into the shared type row. The old colour is saved here
	// and put back at the end so that later tests don't see colour 3.
	const u32 colour = g_HudmsgTypes[6].colour;
	hudmsgCreateAsSubtitle("Keep moving.", 6, 3, 5);
	hudmessage *msg = find("Keep moving.");
	ASSERT_NE(msg, nullptr);
	EXPECT_EQ(5, msg->channelnum);
	EXPECT_EQ(g_HudmsgColours[3], msg->textcolour);
	EXPECT_EQ(g_HudmsgColours[3], g_HudmsgTypes[6].colour) << "the row keeps the colour";
	tick(2);
	EXPECT_EQ(HUDMSGSTATE_SHOWING, msg->state) << "boxed without fade-in: no opening";
	tick(500);
	EXPECT_EQ(HUDMSGSTATE_SHOWING, msg->state) << "no duration while the channel plays";
	hudCalls().channelfree = 1;
	tick();
	EXPECT_EQ(HUDMSGSTATE_CLOSING, msg->state);

	hudmsgRemoveAll();
	// The channel counts as playing again, so the second message can close only through the hide
	// request and not because its sound ended.
	hudCalls().channelfree = 0;
	hudmsgCreateAsSubtitle("Second line.", 6, 3, 7);
	msg = find("Second line.");
	ASSERT_NE(msg, nullptr);
	tick(3);
	hudmsgsHideByChannel(7);
	// Hiding by channel just marks the message. The next tick acts on the mark, closes the box and
	// clears the flag.
	EXPECT_EQ(HUDMSGSTATE_SHOWING, msg->state);
	tick();
	EXPECT_EQ(HUDMSGSTATE_CLOSING, msg->state) << "hidden though the sound plays";
	EXPECT_EQ(0u, msg->flags & HUDMSGFLAG_HIDE);
	g_HudmsgTypes[6].colour = colour;
}

TEST_F(Hudmsg, WideTextIsWrappedWithoutItsNewlinesAndCutToTheTextSize)
{
	hudmsgCreate("TWO\nLINES", 1);
	ASSERT_NE(find("TWO\nLINES"), nullptr) << "a text that fits keeps its newlines";

	std::string wide;
	for (s32 i = 0; i < 12; i++) {
		// The break after WORD3 is put in by hand, so it can be told from the breaks that wrapping
		// adds: the first must vanish and the others must appear.
		wide += "WORD" + std::to_string(i) + (i == 3 ? "\n" : " ");
	}
	hudmsgCreate(wide.c_str(), 3);
	// Looked up by id, as wrapping has changed the text that find() would compare.
	// hudmsgGetNext(0) gives the slot of the next id after 0, the second message made here.
	const hudmessage *msg = &g_HudMessages[hudmsgGetNext(0)];
	const std::string text = msg->text;
	EXPECT_EQ(std::string::npos, text.find("WORD3\n")) << text;
	EXPECT_NE(std::string::npos, text.find('\n')) << "wrapped to the view";
	s32 xmarginextra;
	EXPECT_LE(msg->width, hudmsg0f0ddb1c(&xmarginextra, 0));

	// Wrapping adds a byte per break: the stored text still ends inside the record.
	std::string huge;
	// This makes 360 characters before wrapping. The two bounds below show that the text is cut to
	// the record but not far shorter than it needs to be.
	for (s32 i = 0; i < 120; i++) {
		huge += "ab ";
	}
	hudmsgCreateWithFlags(huge.c_str(), 9, HUDMSGFLAG_ALLOWDUPES);
	msg = &g_HudMessages[hudmsgGetNext(1)];
	EXPECT_LE(strlen(msg->text), (size_t)HUDMSG_TEXT_SIZE - 1);
	EXPECT_GT(strlen(msg->text), 300u);
}

TEST_F(Hudmsg, OutsideTypesColoursAndEmptySubtitlesCreateNothingOrKeepTheRow)
{
	LogMark mark;
	// One value below the table, the first past its last row 11, and one far outside. Three types
	// through three creation calls give the nine refusals counted below.
	for (s32 type : {-1, 12, 1000}) {
		hudmsgCreate("X", type);
		hudmsgCreateWithColour("Y", type, 0);
		hudmsgCreateAsSubtitle("Z", type, 0, 1);
	}
	EXPECT_EQ(0, liveCount());
	EXPECT_EQ(9u, mark.matching("refuses message type").size());

	const u32 colour = g_HudmsgTypes[1].colour;
	// A bad colour number is treated more mildly than a bad type: the message is still made and
	// falls back to its row's colour.
	hudmsgCreateWithColour("COLOURED", 1, 11);
	ASSERT_NE(find("COLOURED"), nullptr);
	EXPECT_EQ(colour, find("COLOURED")->textcolour);
	EXPECT_EQ(1u, mark.matching("keeps the row colour for colour number 11").size());

	hudmsgCreateAsSubtitle("", 6, 0, 1);
	EXPECT_EQ(1, liveCount());
	EXPECT_EQ(1u, mark.matching("empty subtitle").size());
	g_HudmsgTypes[6].colour = g_HudmsgColours[0];
}

TEST_F(Hudmsg, CreationRulesForDeadPlayersNetworkPeersAndSubtitleOptions)
{
	g_Vars.players[0]->isdead = 1;
	hudmsgCreateWithFlags("ALIVE ONLY", 0, HUDMSGFLAG_ONLYIFALIVE);
	hudmsgCreate("ANYWAY", 0);
	EXPECT_EQ(nullptr, find("ALIVE ONLY"));
	ASSERT_NE(find("ANYWAY"), nullptr);
	// With a living player a queued message moves on at the first tick, so still waiting after
	// five shows that the death holds it back.
	tick(5);
	EXPECT_EQ(HUDMSGSTATE_QUEUED, find("ANYWAY")->state) << "a dead player's messages wait";
	g_Vars.players[0]->isdead = 0;
	hudmsgCreateWithFlags("REMOVED AT DEATH", 5, HUDMSGFLAG_ONLYIFALIVE);
	hudmsgsRemoveForDeadPlayer(0);
	EXPECT_EQ(nullptr, find("REMOVED AT DEATH"));
	EXPECT_NE(find("ANYWAY"), nullptr);

	setPlayers(2);
	// In this network mode a message made while player 1 is current is dropped, and one made for
	// player 0 is kept. The current player at creation decides.
	g_NetMode = 1;
	setCurrentPlayerNum(1);
	hudmsgCreate("PEER", 0);
	setCurrentPlayerNum(0);
	hudmsgCreate("HOST", 0);
	EXPECT_EQ(nullptr, find("PEER"));
	EXPECT_NE(find("HOST"), nullptr);
	g_NetMode = 0;

	optionsSetInGameSubtitles(0);
	hudmsgCreate("SUB", HUDMSGTYPE_INGAMESUBTITLE);
	hudmsgCreateAsSubtitle("SUB2", 6, 0, 3);
	EXPECT_EQ(nullptr, find("SUB"));
	EXPECT_EQ(nullptr, find("SUB2"));
}

TEST_F(Hudmsg, TheOpeningSoundPlaysOnceForOnePlayerOnly)
{
	struct Case {
		s32 players, type;
		size_t sounds;
	} cases[] = {{1, 0, 1}, {2, 0, 0}, {1, 5, 0} /* no fade-in: no opening */, {1, 1, 1}};
	for (const Case &c : cases) {
		setPlayers(c.players);
		hudCalls().sounds.clear();
		hudmsgCreate("SOUND", c.type);
		// Long enough for the box to open, show for 80 ticks and close, so a sound repeated on
		// each opening tick would raise the count above one.
		tick(400);
		EXPECT_EQ(c.sounds, hudCalls().sounds.size()) << c.players << " players, type " << c.type;
		for (s32 s : hudCalls().sounds) {
			EXPECT_EQ(0x3e, s);
		}
	}
}

TEST_F(Hudmsg, BottomLeftPlacementByPlayerLayout)
{
	s32 h = 0, w = 0;
	// The height is measured with the same font the expected rows assume, so the table doesn't
	// depend on font data. With h = 10 the three y forms give 196, 204 and 199.
	textMeasure(&h, &w, "AMMO", g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
	struct Case {
		s32 players, playernum;
		u8 split;
		s32 x, y;
	} cases[] = {
		{1, 0, 0, 27, 220 - h - 14},
		{2, 0, 0, 27, 220 - h - 6},  // horizontal split, top view
		{2, 1, 0, 27, 220 - h - 11},
		{2, 0, 1, 8 + 18, 220 - h - 11}, // vertical split: narrower margins
		{2, 1, 1, 4 + 7, 220 - h - 11},
		{4, 1, 0, 24 - 13, 220 - h - 6},
		{4, 2, 0, 24 + 2, 220 - h - 11},
	};
	for (const Case &c : cases) {
		optionsSetScreenSplit(c.split);
		setPlayers(c.players);
		setCurrentPlayerNum(c.playernum);
		hudmsgCreate("AMMO", 0);
		const hudmessage *msg = find("AMMO");
		ASSERT_NE(msg, nullptr);
		EXPECT_EQ(c.x, msg->x) << c.players << " players, player " << c.playernum << " split " << (int)c.split;
		EXPECT_EQ(c.y, msg->y) << c.players << " players, player " << c.playernum << " split " << (int)c.split;
	}
	optionsSetScreenSplit(0);
}

TEST_F(Hudmsg, ABottomMessageOnScreenHidesTheReadOuts)
{
	std::vector<Gfx> gfx(8192);
	optionsSetShowMissionTime(0, 1);
	struct Case {
		s32 type;
		s32 countdowns;
	} cases[] = {{0, 0}, {1, 1}};
	for (const Case &c : cases) {
		setPlayers(1);
		hudCalls().countdowns = 0;
		hudmsgCreate("MESSAGE", c.type);
		// The message must be past the queued state for its type to matter. Type 0 then suppresses
		// the countdown and type 1 leaves it drawn.
		tick(3);
		Gfx *end = hudmsgsRender(gfx.data());
		EXPECT_GT(end, gfx.data());
		EXPECT_EQ(c.countdowns, hudCalls().countdowns) << "type " << c.type;
	}
	// Queued messages draw nothing and hide nothing.
	setPlayers(1);
	hudCalls().countdowns = 0;
	hudmsgCreate("QUEUED", 0);
	hudmsgsRender(gfx.data());
	EXPECT_EQ(1, hudCalls().countdowns);
	optionsSetShowMissionTime(0, 0);
}

TEST_F(Hudmsg, ACutsceneSubtitleIsSplitIntoTimedChunksOfAtMostTwoLines)
{
	g_Vars.tickmode = TICKMODE_CUTSCENE;
	// The faked sound length, in ticks, that the chunks have to share out between them.
	hudCalls().duration60 = 900;
	const std::string line = "We go in at dawn. Keep your heads down, stay off the radio, and wait for my signal. "
							 "Dr. Harlow will meet us at the gate; she knows the codes. Move out!";
	hudmsgCreateAsSubtitle(line.c_str(), 6, 1, 4);
	std::vector<const hudmessage *> chunks;
	// Starting from id -1 and passing on the last id found walks the messages in creation order,
	// whichever slots they landed in.
	for (s32 slot = hudmsgGetNext(-1); slot >= 0; slot = hudmsgGetNext(g_HudMessages[slot].id)) {
		chunks.push_back(&g_HudMessages[slot]);
	}
	ASSERT_GE(chunks.size(), 2u);
	s32 total = 0;
	std::string joined;
	for (const hudmessage *m : chunks) {
		EXPECT_EQ(HUDMSGTYPE_CUTSCENESUBTITLE, (s32)m->type);
		// The call named type 6 and channel 4, but in cutscene mode the chunks change type and let
		// go of the channel. They end by their own duration instead.
		EXPECT_EQ(-1, m->channelnum);
		EXPECT_TRUE(m->flags & HUDMSGFLAG_DURATION);
		const std::string t = m->text;
		EXPECT_EQ('\n', t.back()) << t;
		total += m->showduration;
		joined += t;
	}
	// Each chunk ends in a newline, so a break after the abbreviation would put one between the
	// two words and the search would fail.
	EXPECT_NE(std::string::npos, joined.find("Dr. Harlow")) << "no break after Dr.";
	EXPECT_NEAR(900, total, 40) << "each chunk shows for its share of the line";

	// Chunks without punctuation never overrun the join buffers.
	hudmsgRemoveAll();
	std::string flood(2000, 'x');
	// Leaves words of five letters and no punctuation, so the splitter finds no sentence end in
	// 2000 characters and has to cut by size alone.
	for (size_t i = 5; i < flood.size(); i += 6) {
		flood[i] = ' ';
	}
	hudmsgCreateAsSubtitle(flood.c_str(), 6, 1, 4);
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		if (g_HudMessages[i].state != HUDMSGSTATE_FREE) {
			EXPECT_LE(strlen(g_HudMessages[i].text), 251u);
		}
	}

	// Outside the cutscene tick mode a cutscene subtitle is dropped.
	g_Vars.tickmode = TICKMODE_NORMAL;
	tick();
	EXPECT_EQ(0, liveCount());
	// Row 11 is shared state too and may still hold colour 1 from the subtitles above, so it is
	// set to colour 0 for later tests.
	g_HudmsgTypes[11].colour = g_HudmsgColours[0];
}

} // namespace
