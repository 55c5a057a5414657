#ifndef QV_TEST_QVGUI_MENU_ROOM_TABS_H
#define QV_TEST_QVGUI_MENU_ROOM_TABS_H
/*
 * One room tab on the headless GUI, inside a window of the test's own as
 * the room frame lays it out: frames of 1920 x 1080 (UI scale 1) with the
 * frame's panel sizes, clicks by label through
 * the item recorder, picks from combos, the menu sounds played and the
 * texts drawn (unformatted texts, clipped labels and draw-list texts),
 * caught through the linker's wrapping (see gui_room_coop.cmake). Included
 * by one source of each test program: it defines the wrappers.
 */
#include <string>
#include <vector>

#include "qvgui_fixture.h"
#include "qvgui_itemrec.h"
#include "qvgui_lobby_texts.h"

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	lobbytest::g_Drawn.push_back({end ? std::string(text, end) : std::string(text),
		ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f});
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(const ImVec2 &min, const ImVec2 &max,
	const char *text, const char *end, const ImVec2 *size, const ImVec2 &align, const ImRect *clip);
void __wrap__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(const ImVec2 &min, const ImVec2 &max,
	const char *text, const char *end, const ImVec2 *size, const ImVec2 &align, const ImRect *clip)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// A label's text ends at its "##" unless the caller gave the end.
	const char *stop = end ? end : ImGui::FindRenderedTextEnd(text, nullptr);
	lobbytest::g_Drawn.push_back({std::string(text, stop), ImGui::GetColorU32(ImGuiCol_Text), min,
		w ? w->Name : "", false, -1.0f});
	__real__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(min, max, text, end, size, align, clip);
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	lobbytest::g_Drawn.push_back({e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f});
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

inline std::vector<s32> g_RoomTabSounds;

void __wrap_menuPlaySound(s32 menusound)
{
	g_RoomTabSounds.push_back(menusound);
}
}

namespace roomtabs {

constexpr int W = 1920;
constexpr int H = 1080;
/* The frame's panels at this size: height, left and right widths. */
constexpr float PANEL_H = H - 39.0f - 45.0f - 90.0f;
constexpr float LEFT_W = 0.55f * W - 6.0f;
constexpr float RIGHT_W = 0.40f * W;
constexpr const char *WINDOW = "Room";

class TabTest : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		g_RoomTabSounds.clear();
	}

	/* Draws the tab (and whatever else draw adds) inside the room's window. */
	virtual void drawTab() = 0;

	void render()
	{
		lobbytest::renderFrame(W, H, [this] {
			if (!roomWindow) {
				drawAfter();
				return;
			}
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2((float)W, (float)H));
			// As the room frame: focused when first shown, raised by clicks.
			if (!m_Shown) {
				ImGui::SetNextWindowFocus();
				m_Shown = true;
			}
			ImGui::Begin(WINDOW, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
			drawTab();
			ImGui::End();
			drawAfter();
		});
	}
	virtual void drawAfter() {}
	bool m_Shown = false;
	/* Off: only what drawAfter draws, with no room window around the tab. */
	bool roomWindow = true;

	void frames(int n)
	{
		for (int i = 0; i < n; i++) {
			render();
		}
	}

	/* Clicks the visible item labelled label in window, as a mouse would. */
	bool click(const char *window, const char *label)
	{
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		render();
		io.AddMouseButtonEvent(0, true);
		render();
		io.AddMouseButtonEvent(0, false);
		render();
		return true;
	}
	/* Opens the combo labelled label: its list takes its place a frame after the click. */
	bool openCombo(const char *label)
	{
		if (!click(WINDOW, label)) {
			return false;
		}
		render();
		return true;
	}
	bool visible(const char *window, const char *label)
	{
		return qvguiItemRecFind(window, label, nullptr) != 0;
	}

	/* Scrolls the open popup (a combo's list) by wheel steps (negative: down). */
	void scrollPopup(float steps)
	{
		ImGuiWindow *popup = ImGui::GetTopMostPopupModal();
		ImGuiContext &g = *ImGui::GetCurrentContext();
		if (!popup && !g.OpenPopupStack.empty()) {
			popup = g.OpenPopupStack.back().Window;
		}
		if (!popup) {
			return;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(popup->Pos.x + popup->Size.x / 2.0f, popup->Pos.y + popup->Size.y / 2.0f);
		render();
		io.AddMouseWheelEvent(0.0f, steps);
		render();
		render();
	}

	/* Opens the combo labelled combo and picks item from its list, scrolling down to it. */
	bool pick(const char *combo, const char *item)
	{
		if (!openCombo(combo)) {
			return false;
		}
		for (int tries = 0; tries < 8; tries++) {
			if (visible("", item)) {
				return click("", item);
			}
			scrollPopup(-2.0f);
		}
		return false;
	}

	/* Every text drawn in the last frame, in drawing order. */
	static std::vector<std::string> texts(void)
	{
		std::vector<std::string> out;
		for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
			out.push_back(d.text);
		}
		return out;
	}
	static bool drawn(const std::string &text)
	{
		return lobbytest::has(text);
	}
	static int drawnCount(const std::string &text)
	{
		int n = 0;
		for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
			n += d.text == text;
		}
		return n;
	}
	/* Drawn texts beginning with prefix. */
	static std::vector<std::string> drawnStarting(const std::string &prefix)
	{
		std::vector<std::string> out;
		for (const lobbytest::Drawn &d : lobbytest::g_Drawn) {
			if (d.text.rfind(prefix, 0) == 0) {
				out.push_back(d.text);
			}
		}
		return out;
	}
};

} // namespace roomtabs

#endif
