/*
 * The developer console window: every line of the log ring, oldest first,
 * coloured by what it reports, in a translucent window the console key
 * toggles. Only the rows in view are laid out (a list clipper), so a full
 * 2048-line ring costs about what a short one does. The view stays pinned
 * to the newest line while it is within 20 pixels of the bottom.
 */
#include <mutex>
#include <string.h>

#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "system.h"

#define CONSOLE_PIN_SLACK_PX 20.0f

static bool s_ConsoleVisible;

void qvguiConsoleToggle(void)
{
	s_ConsoleVisible = !s_ConsoleVisible;
}

s32 qvguiConsoleIsVisible(void)
{
	return s_ConsoleVisible ? 1 : 0;
}

void qvguiConsoleSetVisible(s32 visible)
{
	s_ConsoleVisible = visible != 0;
}

static ImVec4 s_lineColour(const char *line)
{
	if (strstr(line, "ERROR:")) {
		return ImVec4(1.0f, 0.3f, 0.3f, 1.0f);
	}
	if (strstr(line, "WARNING:")) {
		return ImVec4(1.0f, 0.8f, 0.2f, 1.0f);
	}
	if (strstr(line, "MESHCOL:") || strstr(line, "JUMP:") || strstr(line, "CAPSULE")) {
		return ImVec4(0.4f, 0.9f, 0.4f, 1.0f);
	}
	if (strstr(line, "LOAD:")) {
		return ImVec4(0.5f, 0.7f, 1.0f, 1.0f);
	}
	return ImVec4(0.8f, 0.8f, 0.8f, 1.0f);
}

void qvguiConsoleDraw(void)
{
	ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowSize(ImVec2(800.0f, 400.0f), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowBgAlpha(0.7f);
	bool open = true;
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus |
		ImGuiWindowFlags_NoNav;
	if (ImGui::Begin("Console", &open, flags)) {
		if (ImGui::BeginChild("LogScroll", ImVec2(0, 0), ImGuiChildFlags_None, ImGuiWindowFlags_HorizontalScrollbar)) {
			const bool pinned = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - CONSOLE_PIN_SLACK_PX;
			// Boot workers log while the window is drawn: the ring is read
			// under the log's own lock.
			std::lock_guard<std::recursive_mutex> lock(*static_cast<std::recursive_mutex *>(sysLogGetMutex()));
			const s32 count = sysLogRingGetCount();
			ImGuiListClipper clipper;
			clipper.Begin(count);
			while (clipper.Step()) {
				for (s32 i = clipper.DisplayStart; i < clipper.DisplayEnd; i++) {
					const char *line = sysLogRingGetLine(i);
					ImGui::PushStyleColor(ImGuiCol_Text, s_lineColour(line));
					ImGui::TextUnformatted(line);
					ImGui::PopStyleColor();
				}
			}
			clipper.End();
			if (pinned) {
				ImGui::SetScrollHereY(1.0f);
			}
		}
		ImGui::EndChild();
	}
	ImGui::End();
	if (!open) {
		s_ConsoleVisible = false;
	}
}
