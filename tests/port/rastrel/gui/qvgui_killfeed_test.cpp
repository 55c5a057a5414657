// The kill feed on the headless GUI: the ring of twelve, names as pushed by
// the match and the network, expiry and alpha by the GUI clock, colours with
// teams on and off, what hides it, its box, and the suppressed console dialog.
#include "qvgui_hud_fakes.h"

#include <string>

#include "qvgui_hotswap.h"

using hudfake::g;

extern struct menudialogdef g_MpEndscreenSavePlayerMenuDialog;

namespace {

class KillfeedTest : public hudfake::HudTest {
protected:
	void SetUp() override
	{
		HudTest::SetUp();
		g.running = 1;
	}
	s32 collect(QvguiKillfeedLine *out)
	{
		return qvguiKillfeedCollect(out, 13.0f, 4.0f);
	}
};

TEST_F(KillfeedTest, ThirteenthKillReplacesTheOldestAndTwelveShowNewestFirst)
{
	for (s32 i = 0; i < 13; i++) {
		const std::string a = "A" + std::to_string(i);
		qvguiKillfeedPush(a.c_str(), 0, "V", 1, 0);
		amtest::g_Now += 10;
	}
	QvguiKillfeedLine lines[QVGUI_KILLFEED_MAX];
	ASSERT_EQ(12, collect(lines));
	EXPECT_STREQ("A12", lines[0].first);
	EXPECT_STREQ("A1", lines[11].first);
	for (const QvguiKillfeedLine &l : lines) {
		EXPECT_STRNE("A0", l.first);
	}
}

TEST_F(KillfeedTest, NamesAreCutAtFifteenAndAtALineFeedAndANullSuicideShowsTheVictim)
{
	qvguiKillfeedPush("ABCDEFGHIJKLMNOPQRST", 0, "Joanna\nDark", 1, 0);
	amtest::g_Now += 10;
	qvguiKillfeedPush(nullptr, 0, "Velvet", 2, 1);
	amtest::g_Now += 10;
	qvguiKillfeedPush(nullptr, 0, "%s%n", 2, 0);
	QvguiKillfeedLine lines[QVGUI_KILLFEED_MAX];
	ASSERT_EQ(3, collect(lines));
	EXPECT_STREQ("?", lines[0].first);
	EXPECT_STREQ("%s%n", lines[0].second);
	EXPECT_STREQ("Velvet", lines[1].first);
	EXPECT_STREQ("suicided", lines[1].verb);
	EXPECT_STREQ("", lines[1].second);
	EXPECT_STREQ("ABCDEFGHIJKLMNO", lines[2].first);
	EXPECT_STREQ("Joanna", lines[2].second);
	EXPECT_STREQ("killed", lines[2].verb);
}

TEST_F(KillfeedTest, AlphaByAgeAndExpiryAtFiveSeconds)
{
	struct {
		f32 age, alpha;
	} cases[] = { { 0.0f, 0.0f }, { 0.06f, 0.5f }, { 0.12f, 1.0f }, { 2.0f, 1.0f }, { 4.4f, 1.0f }, { 4.7f, 0.5f },
		{ 5.0f, 0.0f }, { 6.0f, 0.0f } };
	for (const auto &c : cases) {
		EXPECT_NEAR(c.alpha, qvguiKillfeedAlpha(c.age), 1e-5f) << c.age;
	}
	qvguiKillfeedPush("A", 0, "B", 1, 0);
	QvguiKillfeedLine lines[QVGUI_KILLFEED_MAX];
	amtest::g_Now += 4999;
	EXPECT_EQ(1, collect(lines));
	amtest::g_Now += 1;
	EXPECT_EQ(0, collect(lines));
}

TEST_F(KillfeedTest, ColoursWithTeamsOnAndOff)
{
	qvguiKillfeedPush("A", 3, "B", 3, 0);
	amtest::g_Now += 1000;
	QvguiKillfeedLine l[QVGUI_KILLFEED_MAX];
	g.teams = 0;
	ASSERT_EQ(1, collect(l));
	EXPECT_EQ(0xFFFFFFFFu, l[0].firstColour);
	EXPECT_EQ(0xB3B3B3FFu, l[0].secondColour);
	EXPECT_EQ(0x808080FFu, l[0].verbColour);
	g.teams = 1;
	ASSERT_EQ(1, collect(l));
	EXPECT_EQ(0xFFFF59FFu, l[0].firstColour);
	EXPECT_EQ(0xFFFF59FFu, l[0].secondColour);

	// Teams above 7 use the last colour; a suicide's verb is grey, its name light grey without teams.
	qvguiKillfeedClear();
	qvguiKillfeedPush(nullptr, 0, "C", 9, 1);
	amtest::g_Now += 1000;
	ASSERT_EQ(1, collect(l));
	EXPECT_EQ(0xFFFFFFFFu, l[0].firstColour);
	EXPECT_EQ(0x999999FFu, l[0].verbColour);
	g.teams = 0;
	ASSERT_EQ(1, collect(l));
	EXPECT_EQ(0xE6E6E6FFu, l[0].firstColour);
}

TEST_F(KillfeedTest, BoxAtTheLowerLeftHiddenByTheRadialMenuAndEmptiedOutsideAMatch)
{
	qvguiKillfeedPush("Alpha", 0, "Bravo", 1, 0);
	qvguiKillfeedPush(nullptr, 0, "Charlie", 1, 1);
	amtest::g_Now += 500;
	guitest::frame();
	ImGuiWindow *w = drawn("##killfeed_textbox");
	ASSERT_NE(nullptr, w);
	const f32 s = qvguiGetScale();
	const f32 h = 12 * s + 18 * s * 2;
	EXPECT_NEAR(10 * s, w->Pos.x, 0.01f);
	EXPECT_NEAR(480 - 28 * s - h, w->Pos.y, 0.01f);
	EXPECT_NEAR(h, w->Size.y, 0.01f);
	EXPECT_GE(w->Size.x, 120 * s - 0.01f);
	EXPECT_LE(w->Size.x, 420 * s + 0.01f);

	// The radial menu and a pause above 1 hide it without expiring anything.
	g.radialOpen = 1;
	guitest::frame();
	EXPECT_EQ(nullptr, drawn("##killfeed_textbox"));
	g.radialOpen = 0;
	g.paused = 2;
	guitest::frame();
	EXPECT_EQ(nullptr, drawn("##killfeed_textbox"));
	g.paused = 0;
	guitest::frame();
	EXPECT_NE(nullptr, drawn("##killfeed_textbox"));

	// Leaving the match empties it.
	g.running = 0;
	qvguiToastEnqueue(0, 4, "notice", ""); // something else holds the frame gate
	guitest::frame();
	g.running = 1;
	QvguiKillfeedLine l[QVGUI_KILLFEED_MAX];
	EXPECT_EQ(0, collect(l));
}

TEST_F(KillfeedTest, SavePlayerDialogIsBoundToARenderThatDrawsNothing)
{
	qvguiMenuMpIngameRegister();
	EXPECT_TRUE(qvguiHotswapIsDialogSwapped(&g_MpEndscreenSavePlayerMenuDialog));
}

} // namespace
