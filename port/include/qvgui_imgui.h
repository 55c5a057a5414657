#ifndef QV_QVGUI_IMGUI_H
#define QV_QVGUI_IMGUI_H
/*
 * The one place the GUI modules include Dear ImGui from. The library is
 * 1.90.1 (Debian's source package); start-up checks the version and data
 * layout against it. Names renamed in later releases are used here under
 * their 1.90.1 forms only: ImGuiCol_TabActive (later TabSelected),
 * ImGuiCol_NavHighlight (later NavCursor) and ImGuiWindowFlags_NavFlattened
 * (later a child flag).
 */
#include "imgui.h"
#include "imgui_internal.h"

static_assert(IMGUI_VERSION_NUM == 19010, "the GUI is built against Dear ImGui 1.90.1");

#define QVGUI_IMGUI_VERSION "1.90.1"

/* Checks version and data layout of the linked library against the headers; false with a log line on mismatch. */
bool qvguiImguiCheckVersion(void);

#endif
