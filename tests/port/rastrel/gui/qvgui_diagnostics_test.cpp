// The F9 menu and input diagnostics window and the interaction-cast readout
// on the headless GUI: the window's place and flags, its lines in order as
// it draws them, the toggle, and the readout's box.
#include <string>

#include "gamesettings.h"
#include "inputctx.h"
#include "qvgui_fixture.h"
#include "qvgui_internal.h"

extern "C" void qvguiMenuStackOverlayToggle(void);

namespace {

// ImGui shows only the part before the ##, but FindWindowByName needs the whole string.
const char *const kWindow = "Menu / input diagnostics (F9)##qvgui_menu_stack_ov";

// The window's open flag and the readout's setting are globals that outlive a test, so TearDown
// puts both back.
class Diagnostics : public guitest::GuiTest {
protected:
	void TearDown() override
	{
		// The toggle is the only switch used here, so it is called only when the window is open;
		// otherwise it would open it.
		if (qvguiMenuStackOverlayGetOpen()) {
			qvguiMenuStackOverlayToggle();
		}
		g_InteractCastDebugDraw = 0;
		GuiTest::TearDown();
	}
	/* The window's lines joined, each on a line of its own. */
	static std::string text()
	{
		// Takes the lines from the function that composes them, so the text can be checked without
		// reading it back from the drawn vertices.
		std::vector<QvguiDiagLine> lines;
		qvguiDiagnosticsCompose(lines);
		std::string out;
		for (const QvguiDiagLine &l : lines) {
			out += l.text + "\n";
		}
		return out;
	}
};

TEST_F(Diagnostics, ClosedAtStartAndTwoTogglesLeaveItAsItWas)
{
	EXPECT_EQ(qvguiMenuStackOverlayGetOpen(), 0);
	qvguiMenuStackOverlayToggle();
	qvguiMenuStackOverlayToggle();
	EXPECT_EQ(qvguiMenuStackOverlayGetOpen(), 0);
	guitest::frame();
	// ImGui keeps a window's object once it has been begun, so null means it was not drawn at all.
	EXPECT_EQ(ImGui::FindWindowByName(kWindow), nullptr);
	qvguiMenuStackOverlayToggle();
	EXPECT_EQ(qvguiMenuStackOverlayGetOpen(), 1);
}

TEST_F(Diagnostics, GameplayOnTopWithNothingPushedShowsEveryGroupInOrder)
{
	qvguiMenuStackOverlayToggle();
	guitest::frame();
	guitest::frame();
	const std::string all = text();
	const char *const groups[] = {
		"Read-only snapshot. Does not push input contexts.",
		"Input authority",
		"Physical stack depth: 1",
		"Effective top: \"gameplay\" (gameplay)",
		"Gameplay would suppress: no",
		"Window focus lost: no",
		"Input context stack (bottom -> top)",
		"[0] gameplay",
		"Menu pool (active types)",
		"(no active pool slots)",
		"Legacy menu stack (g_Menus)",
		"Player 0: numdialogs=0 depth=0",
		"Ctx push/pop history (last 8, oldest first)",
		"F9 close  |  F10 mesh debug  |  See input-authority ADR in context/designs/",
	};
	// Each search starts where the previous group was found, so a group that is missing and one
	// that stands too early both fail.
	size_t at = 0;
	for (const char *g : groups) {
		const size_t found = all.find(g, at);
		ASSERT_NE(found, std::string::npos) << "missing or out of order: " << g << "\n" << all;
		at = found;
	}
	EXPECT_EQ(all.find("[marked defer-pop]"), std::string::npos);

	ImGuiWindow *w = ImGui::FindWindowByName(kWindow);
	ASSERT_NE(w, nullptr);
	// The place follows the GUI scale: at a scale of 2 the window would stand at 24, 96.
	const f32 scale = qvguiGetScale();
	EXPECT_FLOAT_EQ(w->Pos.x, 12.0f * scale);
	EXPECT_FLOAT_EQ(w->Pos.y, 48.0f * scale);
	EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoInputs);
	EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoNav);
	EXPECT_EQ(inputCtxGetDepth(), 1) << "the window pushes no input context";
}

TEST_F(Diagnostics, AContextMarkedForRemovalIsListedUntilItIsDropped)
{
	qvguiMenuStackOverlayToggle();
	inputCtxPush(&g_CtxPauseMenu);
	inputCtxEndFrame();
	// Only marks the context. It stays on the stack, above gameplay at index 0, until the frame
	// has been ended, so the text taken now must still list it with the mark.
	inputCtxPopDeferred(&g_CtxPauseMenu);
	std::string all = text();
	EXPECT_NE(all.find("[1] pause_menu [marked defer-pop]"), std::string::npos) << all;
	EXPECT_NE(all.find("  P  "), std::string::npos) << "the push in the history\n" << all;
	guitest::frame();
	inputCtxEndFrame();
	all = text();
	EXPECT_EQ(all.find("[marked defer-pop]"), std::string::npos) << all;
}

TEST_F(Diagnostics, InteractCastReadoutFollowsItsSetting)
{
	// Finds the box by a vertex exactly at its corner with its colour, black at alpha 0xB4 in
	// ImGui's default packing. Unlike the window's place, this corner is not scaled.
	auto boxDrawn = [] {
		const ImDrawList *dl = ImGui::GetForegroundDrawList();
		for (const ImDrawVert &v : dl->VtxBuffer) {
			if (v.pos.x == 12.0f && v.pos.y == 12.0f && v.col == 0xB4000000u) {
				return true;
			}
		}
		return false;
	};
	qvguiMenuStackOverlayToggle(); /* the readout draws in frames that run for another reason */
	// The window is open in both halves, so the setting alone makes the difference between no box
	// and a box.
	g_InteractCastDebugDraw = 0;
	guitest::frame();
	EXPECT_FALSE(boxDrawn());
	g_InteractCastDebugDraw = 1;
	guitest::frame();
	EXPECT_TRUE(boxDrawn());
	// One vertex in the text's colour is enough to show that the box is not empty.
	bool textColour = false;
	for (const ImDrawVert &v : ImGui::GetForegroundDrawList()->VtxBuffer) {
		textColour |= v.col == 0xFF60F0FFu;
	}
	EXPECT_TRUE(textColour);
}

} // namespace
