#ifndef QV_TEST_QVGUI_LOBBY_TEXTS_H
#define QV_TEST_QVGUI_LOBBY_TEXTS_H
/*
 * The texts the lobby and spectator overlays drew in the last frame, caught
 * through the linker's wrapping of Dear ImGui's unformatted text, the draw
 * list's text and the progress bar (see gui_lobby.cmake): each with its
 * colour, its position and the window it went into.
 */
#include <string>
#include <vector>

#include "qvgui_imgui.h"

namespace lobbytest {

struct Drawn {
	std::string text;
	ImU32 col;
	ImVec2 pos;
	std::string window;
	bool foreground; // drawn on a draw list (not a window item)
	float fraction;  // progress bars: the fill; -1 otherwise
};

inline std::vector<Drawn> g_Drawn;

/* One headless frame of w x h at 60 Hz around draw, the last frame's texts forgotten first. */
template <class Draw> void renderFrame(int w, int h, Draw &&draw)
{
	g_Drawn.clear();
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2((float)w, (float)h);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	draw();
	ImGui::Render();
}

/* The drawn texts in the window named window or its children ("" = any), in drawing order. */
inline std::vector<Drawn> drawnIn(const std::string &window)
{
	std::vector<Drawn> out;
	for (const Drawn &d : g_Drawn) {
		// A child window's name is its parent's, "/", and its own.
		if (window.empty() || d.window == window || d.window.rfind(window + "/", 0) == 0) {
			out.push_back(d);
		}
	}
	return out;
}

inline const Drawn *find(const std::string &text)
{
	for (const Drawn &d : g_Drawn) {
		if (d.text == text) {
			return &d;
		}
	}
	return nullptr;
}

inline bool has(const std::string &text)
{
	return find(text) != nullptr;
}

inline bool hasWindow(const std::string &window)
{
	return !drawnIn(window).empty();
}

} // namespace lobbytest

#endif
