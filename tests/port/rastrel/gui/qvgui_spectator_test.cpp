// The spectator overlay on the headless GUI over the real action map: the
// observer actions of player 0 as spectator commands (a recording fake of
// the spectator service), the free-flight input, and the strip, hints and
// list drawn on the foreground list (caught by the lobby tests' wrapping).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "qvgui_fixture.h"
#include "qvgui_style.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_spectator.h"

// Checks what the spectator overlay reads and calls by standing a fake in for the service at link
// time. The __wrap_ functions answer from g_S and log each command into it, so a test sets up
// state there, presses keys or renders a frame, then compares the log or the texts the frame drew.
// The fixture resets g_S around each test and keeps the observer mapping active only while one
// runs.
extern InputMappingContext g_ImcObserver;

using lobbytest::Drawn;

namespace {

// Fields stand in the parameter order of spectatorFreeFlyInput, because the recorder fills them by
// position; all are f32, so a reordering would still compile and swap values.
struct FlyInput {
	f32 x, up, forward, yaw, pitch, dt;
};

struct Spec {
	bool active = true;
	spectator_state_s st = {};
	std::vector<std::string> calls;
	std::vector<FlyInput> fly;
};
Spec g_S;

} // namespace

extern "C" {
const spectator_state_s *__wrap_spectatorGet(void) { return &g_S.st; }
s32 __wrap_spectatorIsActive(void) { return g_S.active ? 1 : 0; }
const spectator_participant_s *__wrap_spectatorFocused(void)
{
	const s32 i = g_S.st.focus_idx;
	// A negative index, one past the array or an unused slot all count as no focus.
	return i >= 0 && i < SPECTATOR_MAX_PARTICIPANTS && g_S.st.participants[i].in_use ? &g_S.st.participants[i]
																					   : nullptr;
}
const char *__wrap_spectatorSubsetName(s32 subset)
{
	// Indexed by the SPECTATOR_SUBSET_ values, so the order must follow them; the Gold Team title
	// check relies on it.
	static const char *const names[] = { "Players", "All Participants", "Red Team", "Green Team", "Blue Team",
		"Gold Team" };
	return subset >= 0 && subset < 6 ? names[subset] : "";
}
void __wrap_spectatorCycleSubset(s32 dir) { g_S.calls.push_back(dir > 0 ? "subset+" : "subset-"); }
void __wrap_spectatorCycleMember(s32 dir) { g_S.calls.push_back(dir > 0 ? "member+" : "member-"); }
void __wrap_spectatorToggleFirstPerson(void) { g_S.calls.push_back("camera"); }
void __wrap_spectatorBeginFreeFly(void)
{
	g_S.calls.push_back("fly-begin");
	// The fake also changes the state handed out by spectatorGet, so later frames see the flight
	// as running until fly-end clears it.
	g_S.st.free_fly_active = 1;
}
void __wrap_spectatorEndFreeFly(void)
{
	g_S.calls.push_back("fly-end");
	g_S.st.free_fly_active = 0;
}
void __wrap_spectatorStop(void) { g_S.calls.push_back("stop"); }
void __wrap_spectatorFreeFlyInput(f32 x, f32 up, f32 forward, f32 yaw, f32 pitch, f32 dt)
{
	g_S.fly.push_back({ x, up, forward, yaw, pitch, dt });
}
}

namespace {

constexpr s32 W = 640;
constexpr s32 H = 480;

void participant(s32 i, const char *name, u8 team, bool bot, s16 score)
{
	spectator_participant_s &p = g_S.st.participants[i];
	p.in_use = 1;
	p.team = team;
	p.is_bot = bot;
	p.score = score;
	// The name goes through "%s" so that one such as "%s%n" is stored literally, and a long one is
	// cut to the field.
	snprintf(p.name, sizeof(p.name), "%s", name);
}

class Spectator : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		g_S = Spec{};
		// Zero would point at slot 0, which becomes a real focus as soon as a test fills that
		// slot.
		g_S.st.focus_idx = -1;
		imcActivate(&g_ImcObserver);
	}
	void TearDown() override
	{
		imcDeactivate(&g_ImcObserver);
		g_S = Spec{};
		// A fresh Spec is active by default, so the flag is cleared after the reset to leave the
		// spectator off between tests.
		g_S.active = false;
		GuiTest::TearDown();
	}
	void render()
	{
		lobbytest::renderFrame(W, H, [] { qvguiSpectatorRender(W, H); });
		amtest::endFrame();
	}
	// Renders one frame with the key down and one with it up, so an action that acts on release as
	// well shows both halves.
	void tap(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		render();
		amtest::key(sc, false);
		render();
	}
	static std::vector<std::string> listLines()
	{
		std::vector<std::string> out;
		for (const Drawn &d : lobbytest::g_Drawn) {
			// Picks list rows by position: x is 640 - 278 + 12 = 374, and the y limit of 130
			// leaves out the subset title at 108.
			if (d.foreground && d.pos.x == (float)W - 278.0f + 12.0f && d.pos.y >= 130.0f) {
				out.push_back(d.text);
			}
		}
		return out;
	}
};

TEST_F(Spectator, ObserverActionsBecomeSpectatorCommands)
{
	tap(SDL_SCANCODE_PAGEUP);
	tap(SDL_SCANCODE_PAGEDOWN);
	tap(SDL_SCANCODE_LEFT);
	tap(SDL_SCANCODE_RIGHT);
	tap(SDL_SCANCODE_TAB);
	tap(SDL_SCANCODE_R);
	tap(SDL_SCANCODE_ESCAPE);
	// Seven taps give eight entries, since R begins the flight when pressed and ends it when
	// released.
	EXPECT_EQ((std::vector<std::string>{ "subset-", "subset+", "member-", "member+", "camera", "fly-begin", "fly-end",
				  "stop" }),
		g_S.calls);
}

TEST_F(Spectator, NothingWhileGameplayInputIsSuppressedOrTheSpectatorIsInactive)
{
	inputCtxPush(&g_CtxPauseMenu);
	inputCtxEndFrame();
	tap(SDL_SCANCODE_TAB);
	EXPECT_TRUE(g_S.calls.empty());
	EXPECT_FALSE(lobbytest::g_Drawn.empty()) << "still drawn";
	inputCtxPopImmediate();
	inputCtxEndFrame();

	g_S.active = false;
	tap(SDL_SCANCODE_TAB);
	EXPECT_TRUE(g_S.calls.empty());
	EXPECT_TRUE(lobbytest::g_Drawn.empty());
	EXPECT_EQ(0, qvguiSpectatorOverlayActive());
}

TEST_F(Spectator, FreeFlightVerticalIsZeroWithAscendAndDescendBoth)
{
	g_S.st.free_fly_active = 1;
	const struct {
		bool ascend, descend;
		f32 up;
	} cases[] = { { false, false, 0.0f }, { true, false, 1.0f }, { false, true, -1.0f }, { true, true, 0.0f } };
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.ascend << c.descend);
		amtest::key(SDL_SCANCODE_E, c.ascend);
		amtest::key(SDL_SCANCODE_Q, c.descend);
		// Cleared for each case, so a size of 1 shows that one frame sends exactly one input.
		g_S.fly.clear();
		render();
		ASSERT_EQ(1u, g_S.fly.size());
		EXPECT_EQ(c.up, g_S.fly[0].up);
		EXPECT_FLOAT_EQ(1.0f / 60.0f, g_S.fly[0].dt);
	}
	amtest::key(SDL_SCANCODE_E, false);
	amtest::key(SDL_SCANCODE_Q, false);

	// Forward is the stick's y negated; without free flight no input goes.
	amtest::key(SDL_SCANCODE_W, true);
	g_S.fly.clear();
	render();
	ASSERT_EQ(1u, g_S.fly.size());
	f32 x = 0, y = 0;
	// Read while W is still held, so the expectation follows the action map instead of a fixed
	// number.
	actionAxis(0, ACTION_AXIS_MOVE_X, &x, &y);
	EXPECT_EQ(-y, g_S.fly[0].forward);
	amtest::key(SDL_SCANCODE_W, false);
	g_S.st.free_fly_active = 0;
	g_S.fly.clear();
	render();
	EXPECT_TRUE(g_S.fly.empty());
}

TEST_F(Spectator, StripReadsFocusJoinOrNoFocusAndTheCamera)
{
	render();
	EXPECT_TRUE(lobbytest::has("Spectating  |  Players"));
	const Drawn *centre = lobbytest::find("(no focus)");
	ASSERT_NE(centre, nullptr);
	EXPECT_EQ(32.0f, centre->pos.y);
	EXPECT_EQ(IM_COL32(200, 210, 220, 255), centre->col);
	EXPECT_TRUE(lobbytest::has("3rd-person"));

	g_S.st.late_join_pending = 1;
	g_S.st.camera = SPECTATOR_CAM_FREE_FLY;
	render();
	EXPECT_TRUE(lobbytest::has("Joining match..."));
	EXPECT_TRUE(lobbytest::has("free-fly"));

	// An empty name is drawn as "?", and a negative score keeps its sign.
	participant(3, "", 1, false, -12);
	g_S.st.focus_idx = 3;
	g_S.st.camera = SPECTATOR_CAM_FIRST_PERSON;
	render();
	EXPECT_TRUE(lobbytest::has("?  (score -12)"));
	const Drawn *cam = lobbytest::find("1st-person");
	ASSERT_NE(cam, nullptr);
	// The camera text is right-aligned: its right edge lies at 640 - 18 - 16 = 606, whatever its
	// width.
	EXPECT_FLOAT_EQ((float)W - 18.0f - 16.0f - ImGui::CalcTextSize("1st-person").x, cam->pos.x);

	// The hints are fixed texts, whatever the bindings.
	const char *hints[] = { "PgUp / PgDn -- cycle team subset", "Left / Right -- cycle member",
		"Tab -- 1st / 3rd person", "Hold R -- free-fly camera", "Esc -- stop spectating" };
	for (s32 i = 0; i < 5; i++) {
		const Drawn *h = lobbytest::find(hints[i]);
		ASSERT_NE(h, nullptr) << hints[i];
		// The first hint sits at 480 - 124 + 8 = 364 and the fifth at 436.
		EXPECT_EQ((float)H - 124.0f + 8.0f + 18.0f * (float)i, h->pos.y);
	}
}

TEST_F(Spectator, ListShowsTheSubsetsMembersAndNothingForAnEmptySubset)
{
	participant(0, "Ann", 0, false, 5);
	participant(1, "Drone", 0, true, 2);
	participant(2, "%s%n", 2, false, 1);
	participant(4, "Bolt", 1, true, 0);
	g_S.st.focus_idx = 2;

	g_S.st.subset = SPECTATOR_SUBSET_PLAYERS;
	render();
	// The players subset drops bots but spans teams: Ann is on team 0, the other on team 2.
	EXPECT_EQ((std::vector<std::string>{ "Ann  5", "%s%n  1" }), listLines());
	EXPECT_EQ(qvguiImU32TitleGlow(-1), lobbytest::find("%s%n  1")->col) << "the focused member";
	EXPECT_EQ(IM_COL32(200, 210, 220, 255), lobbytest::find("Ann  5")->col);

	g_S.st.subset = SPECTATOR_SUBSET_ALL;
	render();
	// Rows follow slot order, and the unused slot 3 leaves no gap.
	EXPECT_EQ((std::vector<std::string>{ "Ann  5", "[bot] Drone  2", "%s%n  1", "[bot] Bolt  0" }), listLines());

	g_S.st.subset = SPECTATOR_SUBSET_TEAM_RED;
	render();
	EXPECT_EQ((std::vector<std::string>{ "Ann  5", "[bot] Drone  2" }), listLines());

	g_S.st.subset = SPECTATOR_SUBSET_TEAM_GOLD;
	render();
	EXPECT_TRUE(listLines().empty());
	const Drawn *title = lobbytest::find("Gold Team");
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(108.0f, title->pos.y);
}

TEST_F(Spectator, ListStopsAtTheBoxBottom)
{
	// Fills every slot so that the box, not the member count, limits the rows; this needs more
	// than 11 slots. A twelfth row would start at 130 + 18 * 11 = 328, past 324.
	for (s32 i = 0; i < SPECTATOR_MAX_PARTICIPANTS; i++) {
		participant(i, "P", 0, false, (s16)i);
	}
	g_S.st.subset = SPECTATOR_SUBSET_ALL;
	render();
	// The box ends at 480 / 2 + 96 = 336: lines start at 130 + 18 k while that is at most 324, the last at 310.
	EXPECT_EQ(11u, listLines().size());
}

} // namespace
