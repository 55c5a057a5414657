/*
 * The firing range's read-out: the texts of time, middle line, score, hit
 * feedback, accuracy and targets with their colours, over the session record.
 */
#include "training_range_fixture.h"

#include <cstring>
#include <iterator>
#include <string>

#include "game/text.h"

#include "lib/vars.h"

namespace {

// Fixture for the read-out's texts. The tests write the session record g_FrData directly, call one
// text function and compare the buffer it filled, so no frame has to run; the draw tests go
// through frRenderHud instead and read what was recorded in g_FrRec.
class FiringRangeHud : public FiringRange {
protected:
	// Two buffers, because frGetFeedback fills a score and a text in one call and the other tests
	// compare a value beside its goal.
	char m_a[128] = {};
	char m_b[128] = {};

	void SetUp() override
	{
		// The base set-up comes first and the defaults go on top of it. The tests lean on the
		// state left here, such as no shots counted and no goal score.
		FiringRange::SetUp();
		frInitDefaults();
	}
};

TEST_F(FiringRangeHud, TheClockCountsDownRedRunsGreenAndStopsRedAtTheLimit)
{
	struct row {
		s32 timetaken, timelimit;
		const char *text;
		s32 red;
	};
	// Time runs at 60 to the second and is negative in the countdown. -239 is 3.98 s and shows
	// 00:03, so fractions are dropped; 200 s is 12000, the first value that turns red again.
	const row rows[] = {
		{ -240, 200, "00:04\n", 1 },
		{ -239, 200, "00:03\n", 1 },
		{ -121, 200, "00:02\n", 1 },
		{ -1, 200, "00:00\n", 1 },
		{ 0, 200, "00:00\n", 0 },
		{ 59, 200, "00:00\n", 0 },
		{ 3599, 200, "00:59\n", 0 },
		{ 3600, 200, "01:00\n", 0 },
		{ 11999, 200, "03:19\n", 0 },
		{ 12000, 200, "03:20\n", 1 },
		{ 20000, 200, "03:20\n", 1 }, // capped at the limit
		{ 20000, 255, "05:33\n", 0 }, // no limit
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.timetaken);
		g_FrData.timetaken = r.timetaken;
		// The limit is kept in a byte, where 255 stands for none: 20000 / 60 = 333 s then shows in
		// full as 05:33.
		g_FrData.timelimit = (u8)r.timelimit;
		EXPECT_EQ(r.red, frFormatTime(m_a));
		EXPECT_STREQ(r.text, m_a);
	}
}

TEST_F(FiringRangeHud, TheMiddleLineShowsTheCountdownTextThenTheLimit)
{
	struct row {
		s32 timetaken, timelimit;
		s32 shown;
		const char *text;
	};
	// The countdown text appears for the last 180 units, three seconds, and from 0 the limit
	// replaces it. The line shows the limit and not the time left: at 5000, about 83 s, it still
	// reads 01:30.
	const row rows[] = {
		{ -181, 200, 0, "" },
		{ -180, 200, 1, "T44.421" },
		{ -1, 200, 1, "T44.421" },
		{ 0, 200, 1, "T44.422 03:20\n" },
		{ 5000, 90, 1, "T44.422 01:30\n" },
		{ 0, 255, 0, "" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.timetaken);
		g_FrData.timetaken = r.timetaken;
		g_FrData.timelimit = (u8)r.timelimit;
		EXPECT_EQ(r.shown, frGetHudMiddleSubtext(m_a));
		EXPECT_STREQ(r.text, m_a);
	}
}

TEST_F(FiringRangeHud, ADestroyingHitShowsTenWithTheBonusTextAndTheDrawRunsItDown)
{
	struct row {
		s32 zone;
		const char *score, *text;
	};
	// Zones 10 and 11 both show ten points and differ in the text alone.
	const row rows[] = {
		{ 1, "001\n", "T44.423" },
		{ 2, "002\n", "T44.424" },
		{ 5, "005\n", "T44.425" },
		{ 10, "010\n", "T44.426" },
		{ 11, "010\n", "T44.427" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.zone);
		g_FrData.feedbackzone = (u8)r.zone;
		// Refilled for each row, since every call of frGetFeedback takes one off: 60 becomes 59.
		g_FrData.feedbackttl = 60;
		EXPECT_EQ(1, frGetFeedback(m_a, m_b));
		EXPECT_STREQ(r.score, m_a);
		EXPECT_STREQ(r.text, m_b);
		EXPECT_EQ(59, g_FrData.feedbackttl);
	}
	g_FrData.feedbackzone = 5;
	g_FrData.feedbackttl = 3;
	// From 3 the first two calls leave 2 and 1 and still report feedback. The third reaches 0,
	// reports none, clears the zone and empties the score text.
	EXPECT_EQ(1, frGetFeedback(m_a, m_b));
	EXPECT_EQ(1, frGetFeedback(m_a, m_b));
	EXPECT_EQ(0, frGetFeedback(m_a, m_b));
	EXPECT_EQ(0, g_FrData.feedbackzone);
	EXPECT_EQ(0, g_FrData.feedbackttl);
	EXPECT_STREQ("", m_a);
}

TEST_F(FiringRangeHud, AccuracyIsAHundredBeforeTheFirstShotAndRedBelowTheGoal)
{
	// With no shots there is nothing to divide by, so the result is a fixed 100.
	f32 accuracy = frGetAccuracy(m_a);
	EXPECT_FLOAT_EQ(100.0f, accuracy);
	EXPECT_STREQ("100.00%\n", m_a);
	g_FrData.numshots = 3;
	g_FrData.numhitsbullseye = 1;
	g_FrData.numhitsring3 = 1;
	accuracy = frGetAccuracy(m_a);
	EXPECT_STREQ("66.67%\n", m_a);
	g_FrData.goalaccuracy = 70;
	// The goal check takes the accuracy worked out before: 2 hits of 3 shots is 66.67, below 70
	// and above 60.
	EXPECT_EQ(1, frGetMinAccuracy(m_b, accuracy));
	EXPECT_STREQ("T44.419 70%\n", m_b);
	g_FrData.goalaccuracy = 60;
	EXPECT_EQ(0, frGetMinAccuracy(m_b, accuracy));
	// More hits than shots (several hits of one shot) are capped.
	g_FrData.numhitsring1 = 9;
	// 1 + 1 + 9 hits over 3 shots would be 367%.
	EXPECT_FLOAT_EQ(100.0f, frGetAccuracy(m_a));
}

TEST_F(FiringRangeHud, ScoreAndTargetTexts)
{
	g_FrData.score = 7;
	frGetScoreValue(m_a);
	EXPECT_STREQ("007\n", m_a);
	// A goal score of 0 means no goal, which gives an empty text.
	frGetGoalScoreText(m_b);
	EXPECT_STREQ("", m_b);
	g_FrData.goalscore = 150;
	frGetGoalScoreText(m_b);
	EXPECT_STREQ("T44.418 150\n", m_b);
	g_FrData.targetsdestroyed = 4;
	g_FrData.goaltargets = 12;
	frGetTargetsDestroyedValue(m_a);
	frGetGoalTargetsText(m_b);
	// The count is padded to two digits, the score above to three.
	EXPECT_STREQ("04\n", m_a);
	EXPECT_STREQ("T44.417 12\n", m_b);
}

} // namespace

namespace {

TEST_F(FiringRangeHud, TheClockTextsMatchThePythonReference)
{
	// Each reference line holds the time, the limit, the expected text and the red flag. The first
	// two are the input; the whole line is then rebuilt from the result and compared.
	std::vector<std::string> want = frReference("time");
	// Without this an empty reference would pass with nothing compared.
	ASSERT_GT(want.size(), 100u);
	for (const std::string &line : want) {
		s32 timetaken = 0, limit = 0;
		ASSERT_EQ(2, sscanf(line.c_str(), "%d %d", &timetaken, &limit)) << line;
		g_FrData.timetaken = timetaken;
		g_FrData.timelimit = (u8)limit;
		s32 red = frFormatTime(m_a);
		std::string text = m_a;
		// pop_back on an empty string is undefined, so the test has to stop here first.
		ASSERT_FALSE(text.empty());
		text.pop_back(); // the newline
		EXPECT_EQ(line, std::to_string(timetaken) + " " + std::to_string(limit) + " " + text + " " + std::to_string(red));
	}
}

} // namespace

namespace {

TEST_F(FiringRangeHud, TheDrawPlacesTheFourElementsInOrderWithTheirColours)
{
	static fontchar chars[2];
	static font fnt[2];
	// The font pointers are globals shared with the rest of the test program; they are put back at
	// the end.
	fontchar *savedcharsmd = g_CharsHandelGothicMd, *savedcharsxs = g_CharsHandelGothicXs;
	font *savedmd = g_FontHandelGothicMd, *savedxs = g_FontHandelGothicXs;
	g_CharsHandelGothicMd = &chars[0];
	g_CharsHandelGothicXs = &chars[1];
	g_FontHandelGothicMd = &fnt[0];
	g_FontHandelGothicXs = &fnt[1];

	g_FrRec.viewleft = 10;
	g_FrRec.viewtop = 20;
	g_FrRec.viewwidth = 640; // wider than 400: scale 2
	g_FrData.timetaken = 12000; // the 200 s limit: capped, red
	g_FrData.score = 12;
	g_FrData.feedbackzone = 11;
	g_FrData.feedbackttl = 30;
	g_FrData.goaltargets = 6;
	g_FrData.targetsdestroyed = 2;
	Gfx gdl[4];
	// The returned pointer is the one passed in: here the draw adds no commands to the list, and
	// its texts are read from g_FrRec.
	EXPECT_EQ(gdl, frRenderHud(gdl));
	EXPECT_EQ("textbegin", g_FrRec.calls.front());
	EXPECT_EQ("textend", g_FrRec.calls.back());

	struct want {
		s32 cx, y;
		const char *text;
		u32 colour;
		bool small;
	};
	// In drawing order: time, limit, score, feedback score, feedback text, targets, target goal.
	// Small lines sit 17 below their value. The score has no small line because no goal score is
	// set.
	const want rows[] = {
		{ 10 + 320, 32, "03:20\n", 0xff0000a0, false },
		{ 10 + 320, 49, "T44.422 03:20\n", 0xff0000a0, true },
		{ 10 + 130, 32, "012\n", 0x00ff00a0, false },
		{ 10 + 130, 60, "010\n", 0x00ff00a0, false },
		{ 10 + 130, 77, "T44.427", 0x00ff00a0, true },
		// The targets' element: a scale of 2 becomes 2.4, 70 x 2.4 = 168 from the right.
		{ 10 + 640 - 168, 32, "02\n", 0x00ff00a0, false },
		{ 10 + 640 - 168, 49, "T44.417 6\n", 0x00ff00a0, true },
	};
	ASSERT_EQ(std::size(rows), g_FrRec.texts.size());
	for (size_t i = 0; i < std::size(rows); i++) {
		SCOPED_TRACE(i);
		const frtext &t = g_FrRec.texts[i];
		EXPECT_EQ(rows[i].text, t.text);
		// Texts are centred at 10 a character, the newline not counted: "03:20" is 50 wide, so it
		// starts 25 left of 330, at 305.
		EXPECT_EQ(rows[i].cx - 10 * (s32)strcspn(rows[i].text, "\n") / 2, t.x);
		EXPECT_EQ(rows[i].y, t.y);
		EXPECT_EQ(rows[i].colour, t.colour);
		EXPECT_EQ(80u, t.edge);
		EXPECT_EQ(rows[i].small, t.small);
	}
	// Accuracy goal: it takes the right element in place of the targets, red below the goal; scale 1 at 320.
	g_FrRec.texts.clear();
	g_FrRec.viewwidth = 320;
	g_FrData.goalaccuracy = 50;
	g_FrData.numshots = 4;
	g_FrData.numhitsring1 = 1;
	frRenderHud(gdl);
	ASSERT_FALSE(g_FrRec.texts.empty());
	// The accuracy is followed by its goal line, so the value is the last text but one. 1 hit of 4
	// shots is 25%, below the goal of 50.
	const frtext &acc = g_FrRec.texts[g_FrRec.texts.size() - 2];
	EXPECT_EQ("25.00%\n", acc.text);
	EXPECT_EQ(0xff0000a0u, acc.colour);
	EXPECT_EQ(10 + 320 - 70 - 30, acc.x); // centred: six characters of 10

	g_CharsHandelGothicMd = savedcharsmd;
	g_CharsHandelGothicXs = savedcharsxs;
	g_FontHandelGothicMd = savedmd;
	g_FontHandelGothicXs = savedxs;
}

} // namespace
