// The item recorder on the headless GUI: items found by the label a user
// sees, in the window a script names, only where they are drawn, and nothing
// kept while no recorder is installed.
#include "qvgui_fixture.h"

#include <string>

#include "imgui_internal.h"

using namespace guitest;

namespace {

bool s_Subtitles = true;

s32 s_optionsScreen(menudialog *, menu *, s32, s32)
{
	ImGui::SetNextWindowPos(ImVec2(10, 10));
	ImGui::SetNextWindowSize(ImVec2(300, 300));
	ImGui::Begin("Options##screen");
	ImGui::Button("Play##first");
	ImGui::Checkbox("Subtitles", &s_Subtitles);
	ImGui::Text("Skip Intro");
	ImGui::SameLine();
	static bool skip = false;
	ImGui::Checkbox("##Skip Intro", &skip); // a settings row: its text beside, the control's own label hidden
	if (ImGui::BeginTabBar("tabs")) {
		if (ImGui::BeginTabItem("Video")) {
			ImGui::EndTabItem();
		}
		if (ImGui::BeginTabItem("Audio")) {
			ImGui::EndTabItem();
		}
		ImGui::EndTabBar();
	}
	// A list taller than its box: the rows below it are not drawn where a click could reach them.
	ImGui::BeginChild("rows", ImVec2(200, 60));
	for (int i = 0; i < 30; i++) {
		ImGui::Selectable(("Row " + std::to_string(i)).c_str());
	}
	ImGui::EndChild();
	ImGui::End();
	return 1;
}

class ItemRecorder : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		static menudialogdef def = {};
		ASSERT_GE(qvguiHotswapRegister(&def, s_optionsScreen, "options screen"), 0);
		m_Def = &def;
	}
	void frames(int n)
	{
		for (int i = 0; i < n; i++) {
			qvguiHotswapCheck(m_Def, nullptr, nullptr);
			frame();
		}
	}
	menudialogdef *m_Def = nullptr;
};

TEST_F(ItemRecorder, FindsDrawnItemsByTheirVisibleLabelInTheNamedWindow)
{
	frames(3);
	ASSERT_GT(qvguiItemRecCount(), 0);
	QvguiRecItem play = {};
	ASSERT_EQ(1, qvguiItemRecFind("Options", "Play", &play)) << "the text before ## names both";
	EXPECT_EQ(1, qvguiItemRecFind("Options##screen", "Play", nullptr)) << "the window's full name";
	EXPECT_EQ(0, qvguiItemRecFind("Options", "Play##first", nullptr));
	EXPECT_EQ(0, qvguiItemRecFind("Other", "Play", nullptr));
	EXPECT_GE(play.x0, 10.0f);
	EXPECT_LE(play.x1, 310.0f);
	EXPECT_LT(play.y0, play.y1);
	EXPECT_EQ(ImGui::GetFrameCount(), play.frame) << "the last frame drawn";

	QvguiRecItem box = {};
	ASSERT_EQ(1, qvguiItemRecFind("Options", "Subtitles", &box));
	EXPECT_TRUE(box.status & ImGuiItemStatusFlags_Checkable);
	EXPECT_TRUE(box.status & ImGuiItemStatusFlags_Checked);
	EXPECT_GT(box.y0, play.y0);
	EXPECT_EQ(1, qvguiItemRecFind("Options", "Audio", nullptr)) << "tabs are items";
	EXPECT_EQ(1, qvguiItemRecFind("Options", "Skip Intro", nullptr)) << "a hidden label names its control";

	// A child window's rows are found through the window the script knows; rows scrolled out of view are not.
	EXPECT_EQ(1, qvguiItemRecFind("Options", "Row 0", nullptr));
	EXPECT_EQ(0, qvguiItemRecFind("Options", "Row 29", nullptr));
}

TEST_F(ItemRecorder, KeepsNothingWhileNotInstalled)
{
	frames(2);
	EXPECT_GT(qvguiItemRecCount(), 0);
	qvguiItemRecUninstall();
	EXPECT_EQ(0, qvguiItemRecIsInstalled());
	EXPECT_EQ(0, qvguiItemRecCount());
	EXPECT_FALSE(ImGui::GetCurrentContext()->TestEngineHookItems) << "the GUI skips its hooks";
	frames(2);
	EXPECT_EQ(0, qvguiItemRecCount());
	EXPECT_EQ(0, qvguiItemRecFind("Options", "Play", nullptr));
	qvguiItemRecInstall();
	frames(2);
	EXPECT_EQ(1, qvguiItemRecFind("Options", "Play", nullptr));
}

} // namespace
