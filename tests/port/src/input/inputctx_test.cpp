// The input context stack: ownership, deferred removal, the watchdog, focus, menus' mapping contexts and the menu layer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"

using namespace amtest;
using namespace intest;

namespace {

// A context that records what happens to it.
struct Probe {
	// Held by value, so probeOf can tell which Probe a callback belongs to by comparing addresses.
	// A Probe must not move in memory once its context has been registered or pushed.
	InputContext ctx;
	s32 pushes = 0, pops = 0, events = 0;
};
// The callbacks are lambdas without captures and receive just the InputContext pointer, so they
// find their counters through this list. SetUp fills it and TearDown empties it.
std::vector<Probe *> g_Probes;

// Returns null for a context that is not in g_Probes. The probe callbacks dereference the result
// unchecked, so a probe has to be registered before it is pushed and stay registered until it is
// popped.
Probe *probeOf(InputContext *ctx)
{
	for (Probe *p : g_Probes) {
		if (&p->ctx == ctx) {
			return p;
		}
	}
	return nullptr;
}

class InputCtx : public InputTest {
protected:
	void SetUp() override
	{
		InputTest::SetUp();
		// The boot layer pushed here accounts for the layer depth of 1 that the menu layer test
		// sees before a menu opens.
		m_Boot = inputLayerInit();
		inputCtxInit();
		// Sized once: g_Probes and the context stack keep pointers into this vector, and growing
		// it later would leave them dangling.
		m_Probes.resize(16);
		// The names get a loop of their own because the next loop stores c_str() pointers. A
		// push_back that reallocated m_Names after that could move the strings and leave those
		// pointers dangling.
		for (s32 i = 0; i < 16; i++) {
			m_Names.push_back("probe" + std::to_string(i));
		}
		for (s32 i = 0; i < 16; i++) {
			Probe &p = m_Probes[i];
			// The first callback answers 1 to any event. The second counts the event and returns
			// 7, a value the built-in contexts do not return in these tests, so a 7 from
			// inputCtxDispatch shows that the probe's handler ran.
			p.ctx = { m_Names[i].c_str(), [](InputContext *, const SDL_Event *) -> s32 { return 1; },
				[](InputContext *c, const SDL_Event *) -> s32 { probeOf(c)->events++; return 7; }, NULL,
				[](InputContext *c) { probeOf(c)->pushes++; }, [](InputContext *c) { probeOf(c)->pops++; }, 0, 0,
				0 };
			g_Probes.push_back(&p);
		}
	}
	void TearDown() override
	{
		InputTest::TearDown(); // pops the probes still on the stack
		// Must follow the base teardown: on_pop looks up its Probe here and would dereference null
		// if the list were already empty.
		g_Probes.clear();
	}
	// Lists the stack from bottom to top, with an asterisk after each context marked for removal:
	// "gameplay", "imgui_menu*". The buffer of 16 holds a full stack.
	std::vector<std::string> stackNames()
	{
		InputCtxDebugEntry e[16];
		std::vector<std::string> out;
		for (s32 i = 0, n = inputCtxDebugCopyStack(e, 16); i < n; i++) {
			out.push_back(std::string(e[i].name) + (e[i].marked_for_removal ? "*" : ""));
		}
		return out;
	}
	LayerHandle m_Boot;
	std::vector<Probe> m_Probes;
	std::vector<std::string> m_Names;
};

// A zeroed event that carries nothing but its type, for tests where the type alone decides who
// takes it.
SDL_Event eventOf(Uint32 type)
{
	SDL_Event ev;
	SDL_zero(ev);
	ev.type = type;
	return ev;
}

TEST_F(InputCtx, DeferredPopHidesAtOnceAndRemovesAtFrameStart)
{
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&g_CtxImGuiMenu);
	EXPECT_STREQ(inputCtxGetTopName(), "imgui_menu");
	EXPECT_TRUE(g_ImcMenu.active);
	inputCtxPopDeferred(&g_CtxImGuiMenu);

	// Until the next frame start: not the owner, no events, not active, still on the stack.
	EXPECT_STREQ(inputCtxGetTopName(), "gameplay");
	EXPECT_FALSE(inputCtxIsActive(&g_CtxImGuiMenu));
	SDL_Event key = keyEvent(SDL_SCANCODE_W);
	EXPECT_EQ(inputCtxDispatch(&key), 0); // gameplay takes it and never consumes
	EXPECT_EQ(stackNames(), (std::vector<std::string>{ "gameplay", "imgui_menu*" }));
	// The menu's bindings outlive its ownership for the rest of the frame, because it is on_pop
	// that switches them off and on_pop has not run yet.
	EXPECT_TRUE(g_ImcMenu.active);

	u32 mark = sysLogEntryGetSequence();
	inputCtxEndFrame();
	EXPECT_EQ(stackNames(), (std::vector<std::string>{ "gameplay" }));
	EXPECT_FALSE(g_ImcMenu.active);
	EXPECT_EQ(logCount("INPUTCTX: imgui_menu on_pop -- g_ImcMenu deactivated", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: deferred pop of 'imgui_menu'", mark), 1);
	// A second frame end finds nothing marked, so on_pop must not run again.
	inputCtxEndFrame();
	EXPECT_EQ(logCount("on_pop", mark), 1); // once only
}

TEST_F(InputCtx, PushOfAMarkedContextResurrectsItInPlace)
{
	Probe &a = m_Probes[0], &b = m_Probes[1];
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&a.ctx);
	inputCtxPush(&b.ctx);
	inputCtxPopDeferred(&a.ctx);
	// Moves the clock so that the tick of the second push differs from the first; otherwise the
	// push_tick check would pass even with a stale value.
	g_Now += 500;
	u32 mark = sysLogEntryGetSequence();
	inputCtxPush(&a.ctx);
	// The revived context keeps depth 1 below probe1. Pushing it again does not raise it to the
	// top.
	EXPECT_EQ(stackNames(), (std::vector<std::string>{ "gameplay", "probe0", "probe1" }));
	EXPECT_EQ(a.pushes, 1); // on_push not again
	EXPECT_EQ(a.ctx.push_tick, g_Now);
	EXPECT_EQ(logCount("INPUTCTX: push on marked 'probe0' at depth 1 — un-marked for removal (resurrect)", mark), 1);
	inputCtxEndFrame();
	// The frame end removes what is marked, so a pop here would mean that the mark survived the
	// second push.
	EXPECT_EQ(a.pops, 0);

	InputCtxDebugHistoryEntry h[16];
	s32 n = inputCtxDebugCopyHistory(h, 16);
	std::string events;
	for (s32 i = 0; i < n; i++) {
		events += h[i].event;
	}
	// Three pushes (P), the deferred pop that marks probe0 (M) and the push that revives it (X).
	// The revival is not recorded as another P.
	EXPECT_EQ(events, "PPPMX");
	ASSERT_EQ(inputCtxDebugCopyHistory(h, 2), 2); // the newest, oldest first
	EXPECT_EQ(h[0].event, 'M');
	EXPECT_EQ(h[1].event, 'X');
}

TEST_F(InputCtx, MisuseIsLoggedAndIgnored)
{
	u32 mark = sysLogEntryGetSequence();
	inputCtxPush(NULL);
	inputCtxPopImmediate();
	inputCtxPopDeferred(&g_CtxPauseMenu);
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&g_CtxGameplay);
	EXPECT_EQ(logCount("INPUTCTX: push called with NULL context", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: popImmediate called on empty stack", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: popDeferred called for 'pause_menu' which is not on stack", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: 'gameplay' already on stack at depth 0, ignoring push", mark), 1);
	// Of the five calls above, just the first push of gameplay changed the stack.
	EXPECT_EQ(inputCtxGetDepth(), 1);

	// Gameplay already takes one of the 16 places, so 15 probes fill the stack and probe15 would
	// be the seventeenth context.
	for (s32 i = 0; i < 15; i++) {
		inputCtxPush(&m_Probes[i].ctx);
	}
	EXPECT_EQ(inputCtxGetDepth(), 16);
	inputCtxPush(&m_Probes[15].ctx);
	EXPECT_EQ(logCount("INPUTCTX: stack overflow (max 16), cannot push 'probe15'", mark), 1);
	// The overflow test comes first: a duplicate at 16 is reported as overflow.
	inputCtxPush(&g_CtxGameplay);
	EXPECT_EQ(logCount("INPUTCTX: stack overflow (max 16), cannot push 'gameplay'", mark), 1);

	inputCtxPopImmediate();
	// popImmediate runs on_pop inside the call, with no frame end in between.
	EXPECT_EQ(m_Probes[14].pops, 1);
	EXPECT_EQ(logCount("INPUTCTX: immediately popped 'probe14' (depth now 15)", mark), 1);
}

TEST_F(InputCtx, WatchdogResetsARunawayStackToGameplay)
{
	inputCtxPush(&g_CtxGameplay);
	for (s32 i = 0; i < 15; i++) {
		inputCtxPush(&m_Probes[i].ctx);
	}
	inputCtxPopDeferred(&m_Probes[14].ctx); // 15 left after the removals
	u32 mark = sysLogEntryGetSequence();
	inputCtxEndFrame();
	EXPECT_EQ(logCount("INPUTCTX watchdog: DEPTH NEAR OVERFLOW — forcing reset to gameplay depth=15 bottom='gameplay' "
				"top='probe13'",
			  mark),
		1);
	// The report also lists the stack by depth. Gameplay is at 0 and probe0 at 1, which puts
	// probe13 at 14.
	EXPECT_EQ(logCount("  [14] probe13", mark), 1);
	EXPECT_EQ(stackNames(), (std::vector<std::string>{ "gameplay" }));
	// All 15 probes are popped exactly once, though by two routes: probe14 by its deferred
	// removal, and the other 14 by the reset that follows in the same frame end.
	for (s32 i = 0; i < 15; i++) {
		EXPECT_EQ(m_Probes[i].pops, 1) << i;
		EXPECT_FALSE(m_Probes[i].ctx.active);
	}
	EXPECT_TRUE(g_CtxGameplay.active);
}

TEST_F(InputCtx, WatchdogReportsDeepStacksAndABadBottomAtMostOnceASecond)
{
	inputCtxPush(&m_Probes[0].ctx); // bottom is not gameplay
	u32 mark = sysLogEntryGetSequence();
	for (s32 frame = 0; frame < 30; frame++) {
		inputCtxEndFrame();
		g_Now += 100; // three seconds of frames
	}
	// The 30 frame ends fall at 0, 100, ... 2900 ms. With a second between reports, those at 0,
	// 1000 and 2000 write one, which makes 3 and not 30.
	EXPECT_EQ(logCount("BOTTOM != gameplay (invariant violated) depth=1 bottom='probe0' top='probe0'", mark), 3);

	for (s32 i = 1; i < 6; i++) {
		inputCtxPush(&m_Probes[i].ctx);
	}
	// Six probes are on the stack and one is marked, so the depth checked after the removal is 5.
	inputCtxPopDeferred(&m_Probes[5].ctx);
	mark = sysLogEntryGetSequence();
	// Steps past the one-second limit, or the earlier reports could hold this one back.
	g_Now += 1000;
	inputCtxEndFrame();
	EXPECT_EQ(logCount("DEEP STACK (possible leak) depth=5", mark), 1);
	// The bottom is still probe0, yet the frame end reports the depth alone: a deep stack takes
	// precedence over a bad bottom.
	EXPECT_EQ(logCount("BOTTOM", mark), 0);
}

TEST_F(InputCtx, TheKeyThatOpenedAMenuIsSwallowed)
{
	inputCtxPush(&g_CtxGameplay);
	SDL_Event down = keyEvent(SDL_SCANCODE_ESCAPE);
	SDL_Event up = keyEvent(SDL_SCANCODE_ESCAPE, false);
	EXPECT_EQ(inputCtxShouldSuppressKey(&down), 0); // gameplay on top
	inputCtxPush(&g_CtxPauseMenu);
	// The window is 100 ms from the push: at 99 ms the key-down is still swallowed, and at 100 ms
	// it passes.
	g_Now += 99;
	EXPECT_EQ(inputCtxShouldSuppressKey(&down), 1);
	// Key releases pass even inside the window; just the key-down is held back.
	EXPECT_EQ(inputCtxShouldSuppressKey(&up), 0);
	g_Now += 1;
	EXPECT_EQ(inputCtxShouldSuppressKey(&down), 0);
	EXPECT_EQ(inputCtxDispatch(&down), 1); // reaches the menu
	EXPECT_EQ(inputCtxShouldSuppressKey(NULL), 0);
}

TEST_F(InputCtx, DispatchOffersEventsFromTheTopDown)
{
	Probe &p = m_Probes[0];
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&g_CtxForgeEditor);
	// The editor takes keys and buttons but leaves the sticks to gameplay.
	struct Row {
		Uint32 type;
		s32 consumed;
	} rows[] = { { SDL_KEYDOWN, 1 }, { SDL_TEXTINPUT, 1 }, { SDL_MOUSEWHEEL, 1 }, { SDL_CONTROLLERBUTTONDOWN, 1 },
		{ SDL_JOYBUTTONUP, 1 }, { SDL_CONTROLLERAXISMOTION, 0 }, { SDL_JOYAXISMOTION, 0 }, { SDL_WINDOWEVENT, 0 } };
	// A 0 means that the editor let the event through to gameplay, which does not consume it
	// either.
	for (const Row &r : rows) {
		SDL_Event ev = eventOf(r.type);
		EXPECT_EQ(inputCtxDispatch(&ev), r.consumed) << r.type;
	}
	EXPECT_EQ(gameplayInputSuppressed(), 0); // the editor does not silence gameplay

	inputCtxPush(&g_CtxDebugOverlay);
	SDL_Event axis = eventOf(SDL_CONTROLLERAXISMOTION);
	EXPECT_EQ(inputCtxDispatch(&axis), 1); // menus take the sticks too
	EXPECT_EQ(gameplayInputSuppressed(), 1);

	inputCtxPush(&p.ctx);
	SDL_Event quit = eventOf(SDL_QUIT);
	// The handler's own return value comes back unchanged, not reduced to 0 or 1.
	EXPECT_EQ(inputCtxDispatch(&quit), 7);
	EXPECT_EQ(p.events, 1);
	inputCtxPopDeferred(&p.ctx);
	// With the probe skipped, the quit event goes on to the overlay and the contexts below, and
	// none of them consumes it.
	EXPECT_EQ(inputCtxDispatch(&quit), 0); // marked: skipped
	EXPECT_EQ(p.events, 1);
	EXPECT_EQ(inputCtxDispatch(NULL), 0);
}

TEST_F(InputCtx, FocusLossAndTheSettleTimeSilenceGameplay)
{
	inputCtxPush(&g_CtxGameplay);
	EXPECT_EQ(gameplayInputSuppressed(), 0);
	inputCtxNotifyFocus(0);
	EXPECT_EQ(gameplayInputSuppressed(), 1);
	EXPECT_EQ(inputCtxIsFocusLost(), 1);
	// A long absence makes no difference to the settle time, which counts from the moment the
	// focus returns.
	g_Now += 5000;
	inputCtxNotifyFocus(1);
	InputCtxDebugAuthority a;
	g_Now += 20;
	inputCtxDebugSnapshotAuthority(&a);
	// The settle time is 50 ms: 20 have passed, so 30 remain. The steps below reach 49 ms, still
	// silenced, and then 50 ms, when gameplay gets its input back.
	EXPECT_EQ(a.focus_settle_remaining_ms, 30u);
	EXPECT_EQ(a.gameplay_would_suppress, 1);
	// Losing the focus leaves the stack alone: gameplay is still the owner while its input is
	// silenced.
	EXPECT_EQ(a.effective_top_is_gameplay, 1);
	EXPECT_EQ(gameplayInputSuppressed(), 1);
	g_Now += 29;
	EXPECT_EQ(gameplayInputSuppressed(), 1);
	g_Now += 1;
	EXPECT_EQ(gameplayInputSuppressed(), 0);
	inputCtxDebugSnapshotAuthority(&a);
	EXPECT_EQ(a.focus_settle_remaining_ms, 0u);
	EXPECT_STREQ(a.effective_top_name, "gameplay");
}

TEST_F(InputCtx, APausedMenuLeavesTheMenuBelowItsBindings)
{
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxPush(&g_CtxPauseMenu);
	// Both menus use g_ImcMenu, and the pause menu adds g_ImcPauseMenu. A pop may therefore switch
	// g_ImcMenu off only when no other context on the stack needs it.
	EXPECT_TRUE(g_ImcMenu.active);
	EXPECT_TRUE(g_ImcPauseMenu.active);
	inputCtxPopDeferred(&g_CtxPauseMenu);
	inputCtxEndFrame();
	EXPECT_FALSE(g_ImcPauseMenu.active);
	EXPECT_TRUE(g_ImcMenu.active); // imgui_menu is still open
	EXPECT_STREQ(inputCtxGetTopName(), "imgui_menu");

	inputCtxPush(&g_CtxDebugOverlay);
	// A deferred pop works below the top as well; here the overlay stays above the context being
	// removed.
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	EXPECT_TRUE(g_ImcMenu.active); // the overlay still needs it
	EXPECT_TRUE(g_ImcDebugOverlay.active);
	inputCtxPopDeferred(&g_CtxDebugOverlay);
	inputCtxEndFrame();
	EXPECT_FALSE(g_ImcMenu.active);
	EXPECT_FALSE(g_ImcDebugOverlay.active);
}

TEST_F(InputCtx, MenuOwnershipIsPublishedAsAMenuLayer)
{
	inputCtxPush(&g_CtxGameplay);
	EXPECT_EQ(inputLayerDepth(), 1);
	inputCtxPush(&g_CtxImGuiMenu);
	EXPECT_EQ(inputLayerTopType(), LAYER_MENU);
	inputCtxPush(&g_CtxPauseMenu);
	EXPECT_EQ(inputLayerDepth(), 2); // one menu layer for any menu owner
	inputCtxPopDeferred(&g_CtxPauseMenu);
	// Imgui_menu has become the owner and is a menu too, so the published layer stays.
	EXPECT_EQ(inputLayerDepth(), 2);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	// The layer goes as soon as the last menu is marked, without waiting for the frame end that
	// takes the context off the stack.
	EXPECT_EQ(inputLayerTopType(), LAYER_BOOT); // gameplay owns again

	// A layer pushed over the menu layer goes with it.
	inputCtxEndFrame();
	// The frame end above has taken both marked menus off, so this is a fresh push and not the
	// revival of a marked context.
	inputCtxPush(&g_CtxImGuiMenu);
	inputLayerPush(&g_LayerCutscene, NULL);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	EXPECT_EQ(inputLayerDepth(), 1);
	EXPECT_FALSE(g_ImcCutscene.active);

	// A full layer stack leaves ownership unpublished, with a warning.
	for (s32 i = 1; i < LAYER_STACK_MAX; i++) {
		// The boot layer holds one place, so counting from 1 fills the rest and leaves no room for
		// the menu layer.
		inputLayerPush(&g_LayerGameplay, NULL);
	}
	u32 mark = sysLogEntryGetSequence();
	inputCtxPush(&g_CtxDebugOverlay);
	EXPECT_EQ(logCount("INPUTCTX: could not publish menu ownership to input layer", mark), 1);
}

TEST_F(InputCtx, AMenuOwningInputSilencesGameplayKeys)
{
	inputCtxPush(&g_CtxGameplay);
	key(SDL_SCANCODE_W, true);
	EXPECT_TRUE(actionHeld(0, ACTION_MOVE_FORWARD));
	inputCtxPush(&g_CtxImGuiMenu); // the push flushes the held state
	EXPECT_FALSE(actionHeld(0, ACTION_MOVE_FORWARD));
	// Released and pressed again, so the check below covers a fresh press under the menu and not
	// merely the state that the push flushed.
	key(SDL_SCANCODE_W, false);
	key(SDL_SCANCODE_W, true);
	EXPECT_FALSE(actionHeld(0, ACTION_MOVE_FORWARD));
	EXPECT_FALSE(actionPressed(0, ACTION_JUMP));
	key(SDL_SCANCODE_SPACE, true);
	EXPECT_FALSE(actionPressed(0, ACTION_JUMP));
	endFrame();
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	// Space is still down from the time the menu was open. It has to go up first for the next
	// event to count as a new press.
	key(SDL_SCANCODE_SPACE, false);
	key(SDL_SCANCODE_SPACE, true);
	EXPECT_TRUE(actionPressed(0, ACTION_JUMP));
}

TEST_F(InputCtx, ShutdownPopsEverythingFromTheTop)
{
	inputCtxPush(&g_CtxGameplay);
	inputCtxPush(&m_Probes[0].ctx);
	inputCtxPush(&g_CtxPauseMenu);
	u32 mark = sysLogEntryGetSequence();
	inputCtxShutdown();
	EXPECT_EQ(inputCtxGetDepth(), 0);
	EXPECT_EQ(m_Probes[0].pops, 1);
	EXPECT_FALSE(g_CtxGameplay.active);
	EXPECT_FALSE(g_ImcMenu.active);
	EXPECT_EQ(logCount("INPUTCTX: pause_menu on_pop", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: gameplay on_pop", mark), 1);
	EXPECT_EQ(logCount("INPUTCTX: shutdown", mark), 1);
	// An empty stack gives the string "none", not a null pointer.
	EXPECT_STREQ(inputCtxGetTopName(), "none");
	EXPECT_EQ(inputLayerDepth(), 1); // the menu layer went with the menus
}

TEST_F(InputCtx, GameplayCapturesTheMouseAndMenusShowTheCursor)
{
	inputCtxPush(&g_CtxGameplay);
	EXPECT_EQ(inputMouseIsLocked(), 1);
	inputCtxApplyCursorVisibility(0);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxApplyCursorVisibility(0);
	// The same argument, 0, hid the cursor under gameplay: an open menu overrides the request.
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE); // forced visible over a menu
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	// Nothing asks for a hidden cursor again here; closing the menu brings back the state gameplay
	// had.
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

} // namespace
