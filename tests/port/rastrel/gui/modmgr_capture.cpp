// What the mod tools' screen tests read back from a frame: the texts drawn
// (with their window) and the menu sounds played, recorded through the
// linker's wrapping of ImGui::TextUnformatted and qvguiPlaySound. One copy,
// compiled into each of those test programs.
#include "modmgr_fixture.h"

namespace modmgrtest {
std::vector<Drawn> g_Drawn;
std::vector<s32> g_Sounds;
} // namespace modmgrtest

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	modmgrtest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text), w ? w->Name : "" });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real_qvguiPlaySound(s32 soundId);
void __wrap_qvguiPlaySound(s32 soundId)
{
	modmgrtest::g_Sounds.push_back(soundId);
}
}
