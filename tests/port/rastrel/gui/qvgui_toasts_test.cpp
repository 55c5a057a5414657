// The toasts on the headless GUI: the social queue's filters (mask, muted,
// blocked, system notices), its bound of sixteen, ageing by the injected
// clock, the age texts and what is drawn; the achievement toasts' bound,
// poller, frame ageing, freezing under a menu and the shortened description.
#include "qvgui_hud_fakes.h"

#include <string>

#include "inputctx.h"

using hudfake::g;

namespace {

// Pushes toasts through the queue functions, moves time on, then reads the queue back by index or
// scans the vertices of the foreground draw list. The fakes in g supply the mask, friends, blocked
// handles and unlocks, and g.sounds records what was played. Social toasts age in milliseconds of
// amtest::g_Now when ticked, while achievement toasts age by one for each drawn frame. Index 0 is
// the oldest toast, and the tests count on both queues being empty at the start.
class ToastTest : public hudfake::HudTest {};

TEST_F(ToastTest, ToastFiltersByMaskMutedAndBlockedAndSystemNoticesAlwaysShow)
{
	qvsocial_friend muted{}, loud{};
	muted.handle = 7;
	muted.muted = 1;
	loud.handle = 8;
	g.friends = { muted, loud };
	g.blocked = { 9 };
	// A category passes when it shares a bit with the mask: 2 & 0x1 is 0 and is dropped, 6 & 0x4
	// is 4 and is queued. Category 4 passes even with mask 0. An empty or null title is refused
	// whatever the mask.
	struct {
		u32 mask, handle, category;
		const char *title;
		s32 queued;
	} cases[] = {
		{ 0x3, 0, 2, "invite", 1 },
		{ 0x1, 0, 2, "invite, invites off", 0 },
		{ 0x3, 7, 2, "muted friend", 0 },
		{ 0x3, 9, 1, "blocked friend", 0 },
		{ 0x3, 8, 1, "friend online", 1 },
		{ 0x0, 0, 4, "system notice, every bit off", 1 },
		{ 0x0, 0, 1, "friend activity, every bit off", 0 },
		{ 0x4, 0, 6, "other category meeting the mask", 1 },
		{ 0x3, 0, 1, "", 0 },
		{ 0x3, 0, 1, nullptr, 0 },
	};
	for (const auto &c : cases) {
		g.notifMask = c.mask;
		// The queue is not emptied between cases, so each count is compared with the one before.
		// Four cases queue, well under the bound of sixteen, so no old toast is pushed out to hide
		// an addition.
		const s32 before = qvguiToastCount();
		EXPECT_EQ(c.queued, qvguiToastEnqueue(c.handle, c.category, c.title, "body")) << (c.title ? c.title : "(null)");
		EXPECT_EQ(before + c.queued, qvguiToastCount());
	}
}

TEST_F(ToastTest, SeventeenToastsKeepTheLastSixteenAndDrawTheNewestFour)
{
	for (s32 i = 0; i < 17; i++) {
		const std::string t = "T" + std::to_string(i);
		ASSERT_EQ(1, qvguiToastEnqueue(0, 4, t.c_str(), nullptr));
	}
	ASSERT_EQ(16, qvguiToastCount());
	QvguiToastView v;
	ASSERT_TRUE(qvguiToastGet(0, &v));
	EXPECT_STREQ("T1", v.title);
	EXPECT_STREQ("", v.body);
	ASSERT_TRUE(qvguiToastGet(15, &v));
	EXPECT_STREQ("T16", v.title);
	EXPECT_TRUE(qvguiToastIsActive());

	// Four rectangles of 360 x 78 from the bottom right; the fill is a rounded shape, so count the title texts' positions.
	amtest::g_Now += 1000;
	// At age 0 the opacity is 0; a second later the fade-in is over and the rows are drawn in
	// full.
	guitest::frame();
	ImDrawList *fg = ImGui::GetForegroundDrawList();
	s32 rowsAt[5] = {};
	for (const ImDrawVert &vx : fg->VtxBuffer) {
		for (s32 n = 1; n <= 4; n++) {
			// Row 1 is the lowest: its top is 480 - 14 - 84 = 382 and its bottom 460. Row 4 starts
			// at 130. The step of 84 leaves 6 pixels between rows.
			const f32 top = 480 - 14 - 84 * n;
			if (vx.pos.x >= 640 - 374 - 0.5f && vx.pos.x <= 640 - 14 + 0.5f && vx.pos.y >= top - 0.5f &&
				vx.pos.y <= top + 78 + 0.5f) {
				rowsAt[n]++;
			}
		}
	}
	for (s32 n = 1; n <= 4; n++) {
		EXPECT_GT(rowsAt[n], 0) << n;
	}
	// A fifth row would start at 46, so no vertex may lie above 129.
	for (const ImDrawVert &vx : fg->VtxBuffer) {
		EXPECT_GE(vx.pos.y, 480 - 14 - 84 * 4 - 1.0f);
	}
}

TEST_F(ToastTest, ToastAgesByTheClockWithAgeTextsAndFades)
{
	ASSERT_EQ(1, qvguiToastEnqueue(0, 4, "notice", "body"));
	char t[32];
	struct {
		u32 age;
		const char *text;
		f32 opacity;
	} cases[] = { { 0, "now", 0.0f }, { 100, "now", 0.5f }, { 999, "now", 1.0f }, { 3500, "3s ago", 1.0f },
		{ 5400, "5s ago", 0.5f }, { 59999, "59s ago", 0.0f }, { 60000, "1m ago", 0.0f }, { 185000, "3m ago", 0.0f } };
	// Both functions depend on the age alone, so the queued toast is untouched here. Age texts
	// round down: 185000 ms is 3 min 5 s and reads "3m ago".
	for (const auto &c : cases) {
		qvguiToastAgeText(c.age, t, sizeof(t));
		EXPECT_STREQ(c.text, t) << c.age;
		EXPECT_NEAR(c.opacity, qvguiToastOpacity(c.age), 1e-5f) << c.age;
	}
	amtest::g_Now += 3500;
	qvguiToastTick();
	QvguiToastView v;
	ASSERT_TRUE(qvguiToastGet(0, &v));
	EXPECT_EQ(3500u, v.ageMs);
	// 3500 + 2099 = 5599 ms still keeps the toast; the next millisecond removes it at 5600.
	amtest::g_Now += 2099;
	qvguiToastTick();
	EXPECT_EQ(1, qvguiToastCount());
	amtest::g_Now += 1;
	qvguiToastTick();
	EXPECT_EQ(0, qvguiToastCount());
	EXPECT_FALSE(qvguiToastIsActive());
}

TEST_F(ToastTest, FifthAchievementIsDroppedSilentlyAndThePollerSkipsUnknownIds)
{
	g.achievements = { { "a1", "First", "one", 0, 1, "kills" }, { "a2", "Second", "two", 0, 1, "kills" } };
	// Toasts follow the order of this list, not that of the achievements, so "Second" comes first.
	// The unknown id adds neither a toast nor a sound.
	g.newlyUnlocked = { "a2", "nope", "a1" };
	qvguiAchievementToastPollUnlocks();
	ASSERT_EQ(2, qvguiAchievementToastCount());
	QvguiAchToastView v;
	ASSERT_TRUE(qvguiAchievementToastGet(0, &v));
	EXPECT_STREQ("Second", v.name);
	EXPECT_EQ((std::vector<s32>{ 2, 2 }), g.sounds);
	qvguiAchievementToastPush("Third", "");
	qvguiAchievementToastPush("Fourth", "");
	// Two polled and two pushed toasts already fill the four places. The newcomer is dropped and
	// the older ones stay, unlike in the social queue, and it plays no sound.
	qvguiAchievementToastPush("Fifth", "");
	EXPECT_EQ(4, qvguiAchievementToastCount());
	EXPECT_EQ(4u, g.sounds.size());
}

TEST_F(ToastTest, AchievementToastsAgeByDrawnFramesAndFreezeUnderAMenu)
{
	qvguiAchievementToastPush("Name", "Desc");
	g.running = 1; // holds the frame gate
	for (s32 i = 0; i < 10; i++) {
		guitest::frame();
	}
	QvguiAchToastView v;
	ASSERT_TRUE(qvguiAchievementToastGet(0, &v));
	EXPECT_EQ(10, v.age);

	// A menu owns input: nothing ages, nothing is removed.
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	ASSERT_TRUE(qvguiIsActive());
	// 300 frames exceed the whole life of 271, so a toast that still aged would be gone.
	for (s32 i = 0; i < 300; i++) {
		guitest::frame();
	}
	ASSERT_TRUE(qvguiAchievementToastGet(0, &v));
	EXPECT_EQ(10, v.age);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	ASSERT_FALSE(qvguiIsActive());
	// 10 + 260 = 270 is the last age at which the toast exists; one more frame removes it.
	for (s32 i = 0; i < 260; i++) {
		guitest::frame();
	}
	ASSERT_TRUE(qvguiAchievementToastGet(0, &v));
	EXPECT_EQ(270, v.age);
	guitest::frame();
	EXPECT_EQ(0, qvguiAchievementToastCount());
}

TEST_F(ToastTest, LongDescriptionEndsInDotsAndFits)
{
	g.running = 1;
	guitest::frame(); // a font and a frame for the measures
	qvguiNewFrame();
	// 200 characters overrun the 128-byte buffer as well as the width, so the result must respect
	// both limits.
	const std::string longText(200, 'W');
	char out[128];
	const f32 width = 340 * qvguiScaleFactor() - 24 * qvguiScaleFactor();
	qvguiAchievementToastFitText(longText.c_str(), width, out, sizeof(out));
	const size_t n = strlen(out);
	// At least four characters means some text is left before the dots, and keeps out + n - 3
	// inside the string.
	ASSERT_GE(n, 4u);
	EXPECT_EQ(0, strcmp(out + n - 3, "..."));
	EXPECT_LE(ImGui::CalcTextSize(out).x, width);
	qvguiAchievementToastFitText("short", width, out, sizeof(out));
	EXPECT_STREQ("short", out);
	// Closes the frame opened by hand above for the text measuring.
	qvguiRender();
	amtest::endFrame();
}

} // namespace
