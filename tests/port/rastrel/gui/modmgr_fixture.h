#ifndef QV_TEST_MODMGR_FIXTURE_H
#define QV_TEST_MODMGR_FIXTURE_H
/*
 * The mod manager screen and the Mod Pack page on the headless GUI: each
 * frame draws one host window holding the page under test, the item
 * recorder finds widgets by label, and the texts drawn and the menu sounds
 * played in the last frame are kept (recorded through the linker's
 * wrapping of ImGui::TextUnformatted and qvguiPlaySound, in
 * modmgr_capture.cpp, which each of these tests links).
 */
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "qvgui_fixture.h"
#include "qvgui_moddinghub_tools.h"

namespace modmgrtest {

struct Drawn {
	std::string text;
	std::string window;
};

extern std::vector<Drawn> g_Drawn;
extern std::vector<s32> g_Sounds;

constexpr float kW = 1200.0f;
constexpr float kH = 860.0f;

class ScreenTest : public guitest::GuiTest {
protected:
	/* Pages drawn into the test's host window; a page with windows of its own goes without. */
	bool m_Host = true;
	/* One frame of the host window drawing page (its close request counted). */
	template <typename Page> void frame(Page page)
	{
		g_Drawn.clear();
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1280.0f, 960.0f);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		if (m_Host) {
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(kW + 20.0f, kH + 40.0f));
			ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
			page();
			ImGui::End();
		} else {
			page();
		}
		ImGui::Render();
		amtest::endFrame();
	}
	template <typename Page> void frames(Page page, int n)
	{
		for (int i = 0; i < n; i++) {
			frame(page);
		}
	}
	/* Clicks the item labelled label in window as a mouse would; false when it was not drawn. */
	template <typename Page> bool click(Page page, const char *window, const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		frame(page);
		io.AddMouseButtonEvent(0, true);
		frame(page);
		io.AddMouseButtonEvent(0, false);
		frame(page);
		io.AddMousePosEvent(-1.0f, -1.0f);
		frame(page);
		frame(page);
		return true;
	}
	/* Replaces the text of the input labelled label with text. */
	template <typename Page> bool type(Page page, const char *window, const char *label, const char *text)
	{
		if (!click(page, window, label)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddKeyEvent(ImGuiMod_Ctrl, true);
		io.AddKeyEvent(ImGuiKey_A, true);
		frame(page);
		io.AddKeyEvent(ImGuiKey_A, false);
		io.AddKeyEvent(ImGuiMod_Ctrl, false);
		frame(page);
		io.AddKeyEvent(ImGuiKey_Delete, true);
		frame(page);
		io.AddKeyEvent(ImGuiKey_Delete, false);
		io.AddInputCharactersUTF8(text);
		frame(page);
		io.AddKeyEvent(ImGuiKey_Enter, true);
		frame(page);
		io.AddKeyEvent(ImGuiKey_Enter, false);
		frame(page);
		return true;
	}
	static bool drawn(const std::string &text)
	{
		for (const Drawn &d : g_Drawn) {
			if (d.text == text) {
				return true;
			}
		}
		return false;
	}
	static bool has(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
	static bool checked(const char *window, const char *label)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) && (it.status & ImGuiItemStatusFlags_Checked);
	}
};

/* A fresh folder below the test's working folder, its absolute path. */
inline std::string freshDir(const std::string &name)
{
	char cwd[1024];
	if (!getcwd(cwd, sizeof(cwd))) {
		return name;
	}
	const std::string dir = std::string(cwd) + "/" + name;
	if (system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()) != 0) {
		return dir;
	}
	return dir;
}

inline void writeFile(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

} // namespace modmgrtest

#endif
