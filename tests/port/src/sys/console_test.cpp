// The on-screen console's ring: rows, line feeds, the rows shown on screen
// and their expiry on a hand-moved clock, appends from many threads, and the
// commands that frame the shown rows in the display list.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "sys/console_internal.h"
#include "framesvc.h"
#include "gbi.h"
#include "text_font_fixture.h"

namespace {

f32 s_now;

f32 fakeNow(void)
{
	return s_now;
}

class Console : public ::testing::Test {
protected:
	void SetUp() override
	{
		s_now = 100.0f;
		conSetTimeSource(fakeNow);
		conInit();
	}
	void TearDown() override
	{
		conSetTimeSource(nullptr);
	}
};

TEST_F(Console, LongLineFillsWholeRowsThenAPartOne)
{
	const std::string line(120, 'x');
	conPrintLn(0, line.c_str());
	EXPECT_EQ(std::string(56, 'x'), conGetRow(0));
	EXPECT_EQ(std::string(56, 'x'), conGetRow(1));
	EXPECT_EQ(std::string(8, 'x'), conGetRow(2));
	EXPECT_EQ(3, conGetPrintRow());
	EXPECT_EQ(0, conGetPrintCol());
	EXPECT_STREQ("", conGetRow(3));
}

TEST_F(Console, EmptyLinesCarriageReturnsAndTabs)
{
	conPrint(0, "a\n\n\nb\r\tc\n");
	EXPECT_STREQ("a", conGetRow(0));
	EXPECT_STREQ("b c", conGetRow(1));
	EXPECT_EQ(2, conGetPrintRow());
	// Null and empty text change nothing.
	conPrint(1, nullptr);
	conPrint(1, "");
	EXPECT_EQ(2, conGetPrintRow());
	EXPECT_EQ(0, conGetMsgRows());
	// The row being written is always terminated text.
	conPrint(0, "partial");
	EXPECT_STREQ("partial", conGetRow(2));
	EXPECT_EQ(7, conGetPrintCol());
}

TEST_F(Console, ShownRowsGrowOnlyWhileThreeOrFewerAreShown)
{
	conPrintLn(1, "one");
	EXPECT_EQ(1, conGetMsgRows());
	EXPECT_FLOAT_EQ(103.0f, conGetMsgTimer());
	// A line without the flag is kept but not shown.
	conPrintLn(0, "quiet");
	EXPECT_EQ(1, conGetMsgRows());
	conPrintLn(1, std::string(120, 'y').c_str()); // three rows at once
	EXPECT_EQ(4, conGetMsgRows());

	s_now = 101.0f;
	conPrintLn(1, "five");
	EXPECT_EQ(4, conGetMsgRows()) << "no row added while 4 are shown";
	EXPECT_FLOAT_EQ(104.0f, conGetMsgTimer()) << "but the timer restarts";
}

TEST_F(Console, ShownRowsExpireOneEveryThreeSecondsOldestFirst)
{
	conPrintLn(1, "r1");
	conPrintLn(1, "r2");
	conPrintLn(1, "r3");
	char rows[CON_VISROWS][CON_COLS + 1];
	ASSERT_EQ(3, conCopyShownRows(rows));
	EXPECT_STREQ("r3", rows[0]);
	EXPECT_STREQ("r1", rows[2]);

	struct Step {
		f32 at;
		s32 shown;
	};
	for (const Step &s : {Step {102.9f, 3}, Step {103.0f, 2}, Step {105.9f, 2}, Step {106.0f, 1}, Step {109.0f, 0}}) {
		s_now = s.at;
		conAgeShownRows();
		EXPECT_EQ(s.shown, conGetMsgRows()) << "at " << s.at;
	}
	ASSERT_EQ(0, conCopyShownRows(rows));
	EXPECT_FLOAT_EQ(0.0f, conGetMsgTimer()) << "nothing shown resets the timer";
}

TEST_F(Console, RingWrapsAndTheTenRowPointersFollowTheNewestRows)
{
	for (int i = 0; i < 95; i++) {
		conPrintLn(0, ("line " + std::to_string(i)).c_str());
	}
	EXPECT_EQ(95 % CON_ROWS, conGetPrintRow());
	EXPECT_STREQ("line 80", conGetRow(0)) << "the oldest rows are overwritten";
	for (int i = 0; i < CON_VISROWS; i++) {
		EXPECT_EQ("line " + std::to_string(94 - i), conGetVisRow(i)) << i;
	}
}

TEST_F(Console, ABurstNeverShowsMoreThanTenRows)
{
	std::string burst;
	for (int i = 0; i < 30; i++) {
		burst += "row " + std::to_string(i) + "\n";
	}
	conPrint(1, burst.c_str());
	char rows[CON_VISROWS][CON_COLS + 1];
	EXPECT_EQ(CON_VISROWS, conCopyShownRows(rows));
	EXPECT_STREQ("row 29", rows[0]);
}

TEST_F(Console, WorkerThreadsAppendWhileTheMainThreadDraws)
{
	constexpr int kThreads = 8;
	constexpr int kLines = 400;
	std::vector<std::thread> workers;
	for (int t = 0; t < kThreads; t++) {
		workers.emplace_back([t] {
			for (int i = 0; i < kLines; i++) {
				conPrintLn(i & 1, ("worker " + std::to_string(t) + " line " + std::to_string(i)).c_str());
			}
		});
	}
	char rows[CON_VISROWS][CON_COLS + 1];
	for (int i = 0; i < 2000; i++) {
		const s32 n = conCopyShownRows(rows);
		ASSERT_LE(n, CON_VISROWS);
		for (s32 r = 0; r < n; r++) {
			ASSERT_LT(strlen(rows[r]), (size_t)CON_COLS + 1);
		}
		conAgeShownRows();
	}
	for (std::thread &w : workers) {
		w.join();
	}
	// Every line fits one row, so every line advanced the ring once.
	EXPECT_EQ(kThreads * kLines % CON_ROWS, conGetPrintRow());
	EXPECT_EQ(0, conGetPrintCol());
	for (int r = 0; r < CON_ROWS; r++) {
		if (r == conGetPrintRow()) {
			EXPECT_STREQ("", conGetRow(r)) << "the row being written";
		} else {
			EXPECT_EQ(0, strncmp(conGetRow(r), "worker ", 7)) << r << ": " << conGetRow(r);
		}
	}
}

TEST_F(Console, DrawsNothingUntilTheSmallFontIsLoaded)
{
	std::vector<Gfx> list(4096);
	conPrintLn(1, "shown");
	EXPECT_EQ(list.data(), conRender(list.data()));

	textfix::Face face{textfix::blockFont()};
	g_CharsHandelGothicXs = face.chars();
	g_FontHandelGothicXs = face.fnt();
	Gfx *end = conRender(list.data());
	// The rows sit between the two mode commands, inside the overlay state
	// (12 commands in, 4 out) of the HUD text code.
	ASSERT_GT(end - list.data(), 12 + 2 + 4);
	EXPECT_EQ(0x3affff8fu, list[12].words.w0);
	EXPECT_EQ(16u, list[12].words.w1);
	EXPECT_EQ(0x3affff8fu, (end - 5)->words.w0);
	EXPECT_EQ(0u, (end - 5)->words.w1);

	conInit();
	EXPECT_EQ(list.data(), conRender(list.data())) << "no rows shown";
	g_CharsHandelGothicXs = nullptr;
	g_FontHandelGothicXs = nullptr;
}

} // namespace
