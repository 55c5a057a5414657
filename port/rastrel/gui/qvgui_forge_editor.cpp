/*
 * The level editor's window, "The Grid -- Editor", drawn while a session
 * flies: a header (undo, redo, counts), a sidebar of jump targets that a
 * game controller drives, the tab bar and a footer of hints. It holds no
 * map data: every change goes through the editor model's operations.
 *
 * The sidebar's rows either set the catalog's category filter (Objects) or
 * ask the tab to scroll to a section the next time that section is drawn
 * (a request for a section not drawn stays pending).
 *
 * Index:
 *   [SECTION] state and tables
 *   [SECTION] shared widgets
 *   [SECTION] sidebar
 *   [SECTION] tabs
 *   [SECTION] window
 *   [SECTION] tick
 */
#include "qvgui_forge.h"

#include "actionmap.h"
#include "forge.h"
#include "forgecore.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"

// [SECTION] state and tables

namespace {

u8 s_EditorVisible = 1;
s32 s_forge_active_tab = FORGE_TAB_OBJECTS;
// -1 means that no change of tab is asked for. Any other value is the tab that the draw loop
// passes to ImGui with the SetSelected flag.
s32 s_forge_tab_set_request = -1;
s32 s_SidebarSelection[FORGE_TAB_COUNT] = {};
// -1 means that nothing is pending. Each tab needs its own -1 here, because an element left out
// would start at 0, which is a real section number, and would ask for a jump on first use.
s32 s_SidebarScrollRequest[FORGE_TAB_COUNT] = {-1, -1, -1, -1, -1};
// Set once the tab bar has shown the tab the window starts on (a new bar opens its first tab).
bool s_TabBarSettled = false;

const ForgeSidebarEntry s_SbLevel[] = {
	{"Lighting", 0}, {"Mission", 1}, {"Skybox", 2}, {"Skylight", 3}, {"Background Music", 4}};
// The number is a payload, not the row index: row 0 ("All") carries 12 while row 1 ("Geometry")
// carries 0. forgeSidebarActivate stores the payload as the category filter.
const ForgeSidebarEntry s_SbObjects[] = {{"All", 12}, {"Geometry", 0}, {"Props", 1}, {"Weapon Pads", 2},
	{"Spawns", 3}, {"Pickups", 4}, {"Lights", 5}, {"Effects", 6}, {"Zones", 7}, {"Interact", 8}, {"AI / NPCs", 9},
	{"Logic", 10}, {"Prefabs", 11}};
const ForgeSidebarEntry s_SbControl[] = {{"Logic Nodes", 0}, {"Wires", 1}, {"Zones", 2}, {"Channels", 3}};
// Each payload must equal the anchor number placed before that section: 0 and 7 are placed in
// forgeDrawActiveTab, 1 to 5 in the code of the game type tab. A payload without a matching anchor
// would stay pending.
const ForgeSidebarEntry s_SbGameplay[] = {{"Game Type", 0}, {"Scoring", 1}, {"Players", 2}, {"Modifiers", 3},
	{"HUD", 4}, {"Waves", 5}, {"Bots", 7}};
const ForgeSidebarEntry s_SbSetup[] = {{"Map Metadata", 0}, {"Variant", 1}, {"Players", 2}};

// Taking the table by reference keeps its length in N, so the count follows when rows are added.
// The list points into the static table and owns nothing.
template <size_t N>
ForgeSidebarList s_list(const ForgeSidebarEntry (&t)[N])
{
	return ForgeSidebarList{t, (s32)N};
}

bool s_tabOk(s32 tab)
{
	return tab >= 0 && tab < FORGE_TAB_COUNT;
}

// Both values must change together. ImGui's tab bar keeps a selection of its own, and the draw
// loop writes the open tab back to s_forge_active_tab, so setting the active tab alone would be
// undone by the next draw.
void s_selectTab(s32 tab)
{
	s_forge_active_tab = tab;
	s_forge_tab_set_request = tab;
}

} // namespace

s32 forgeEditorIsVisible(void)
{
	return s_EditorVisible;
}

s32 forgeEditorActiveTab(void)
{
	return s_forge_active_tab;
}

s32 forgeEditorSidebarSelection(s32 tab)
{
	return s_tabOk(tab) ? s_SidebarSelection[tab] : 0;
}

s32 forgeEditorScrollRequest(s32 tab)
{
	return s_tabOk(tab) ? s_SidebarScrollRequest[tab] : -1;
}

void forgeEditorResetForTest(void)
{
	s_EditorVisible = 1;
	s_forge_active_tab = FORGE_TAB_OBJECTS;
	s_forge_tab_set_request = -1;
	// Clearing this makes the next render ask for the starting tab again, as a newly opened window
	// does.
	s_TabBarSettled = false;
	for (s32 i = 0; i < FORGE_TAB_COUNT; i++) {
		s_SidebarSelection[i] = 0;
		s_SidebarScrollRequest[i] = -1;
	}
}

const char *forgeTabLabel(s32 tab)
{
	static const char *const labels[FORGE_TAB_COUNT] = {"Level", "Objects", "Control", "Gameplay", "Setup"};
	return s_tabOk(tab) ? labels[tab] : "?";
}

ForgeSidebarList forgeSidebarForTab(s32 tab)
{
	switch (tab) {
	case FORGE_TAB_LEVEL:
		return s_list(s_SbLevel);
	case FORGE_TAB_OBJECTS:
		return s_list(s_SbObjects);
	case FORGE_TAB_CONTROL:
		return s_list(s_SbControl);
	case FORGE_TAB_GAMEPLAY:
		return s_list(s_SbGameplay);
	case FORGE_TAB_SETUP:
		return s_list(s_SbSetup);
	default:
		// The empty list lets callers loop over an unknown tab without a check of their own.
		return ForgeSidebarList{nullptr, 0};
	}
}

// [SECTION] shared widgets

s32 forgeEditColor(const char *label, f32 *rgb)
{
	// ImGui edits the three floats in place. The result is 1 just in a frame where the value
	// changed.
	return ImGui::ColorEdit3(label, rgb) ? 1 : 0;
}

s32 forgeEditVec3(const char *label, f32 *v, f32 step)
{
	(void)step;
	return ImGui::InputFloat3(label, v, "%.2f") ? 1 : 0;
}

const char *fcat_label(s32 category)
{
	return forgeCategoryName(category);
}

// [SECTION] sidebar

void forgeSidebarActivate(s32 tab, s32 row)
{
	const ForgeSidebarList list = forgeSidebarForTab(tab);
	// This also rejects an unknown tab: its list has count 0, so no row passes, and the request
	// array below is not indexed out of range.
	if (row < 0 || row >= list.count) {
		return;
	}
	// On Objects, row 2 ("Props") sets the filter to 1 at once. On Gameplay, row 6 ("Bots") leaves
	// 7 pending until forgeScrollAnchorMaybe is called with that tab and 7.
	if (tab == FORGE_TAB_OBJECTS) {
		forgeGetEditor()->category_filter = (u8)list.items[row].payload;
	} else {
		s_SidebarScrollRequest[tab] = list.items[row].payload;
	}
}

void forgeSidebarHandleInput(void)
{
	if (actionPressed(0, ACTION_FORGE_SIDEBAR_TOGGLE)) {
		const u32 held = forgeHeldGetUid();
		if (held) {
			// The held object's properties are what the player wants to see.
			s_EditorVisible = 1;
			s_selectTab(FORGE_TAB_OBJECTS);
			forgeSelectionSelectOnly(held);
		} else {
			s_EditorVisible = !s_EditorVisible;
			if (!s_EditorVisible) {
				qvguiClearImGuiFocusAndNav();
			}
		}
	}
	// Letting go of a held object comes before the visibility check, so it works with the window
	// hidden. The return keeps the same press from also applying the selected sidebar row further
	// down.
	if (forgeHeldGetUid() && actionPressed(0, ACTION_FORGE_SIDEBAR_ACTIVATE)) {
		forgeHeldRelease();
		return;
	}
	if (!s_EditorVisible) {
		return;
	}
	if (actionPressed(0, ACTION_FORGE_TAB_PREV)) {
		// Adding the count less one steps back without going below zero: with five tabs, tab 0
		// gives (0 + 5 - 1) % 5 = 4.
		s_selectTab((s_forge_active_tab + FORGE_TAB_COUNT - 1) % FORGE_TAB_COUNT);
	}
	if (actionPressed(0, ACTION_FORGE_TAB_NEXT)) {
		s_selectTab((s_forge_active_tab + 1) % FORGE_TAB_COUNT);
	}
	if (!s_tabOk(s_forge_active_tab)) {
		return;
	}
	// The list is fetched after the tab keys are handled, so up, down and activate in this frame
	// act on the new tab.
	const ForgeSidebarList list = forgeSidebarForTab(s_forge_active_tab);
	const s32 n = list.count;
	if (n == 0) {
		return;
	}
	// A reference into the array, so each tab remembers its own row when the player leaves it and
	// comes back.
	s32 &sel = s_SidebarSelection[s_forge_active_tab];
	if (sel < 0 || sel >= n) {
		sel = 0;
	}
	if (actionPressed(0, ACTION_FORGE_SIDEBAR_UP)) {
		// Wraps at the top: with the 13 rows of Objects, row 0 gives (13 + 0 - 1) % 13 = 12,
		// "Prefabs".
		sel = (n + sel - 1) % n;
	}
	if (actionPressed(0, ACTION_FORGE_SIDEBAR_DOWN)) {
		sel = (sel + 1) % n;
	}
	// Up and down merely move the highlight; the row takes effect here. A mouse click in
	// forgeSidebarDraw does both at once.
	if (actionPressed(0, ACTION_FORGE_SIDEBAR_ACTIVATE)) {
		forgeSidebarActivate(s_forge_active_tab, sel);
	}
}

void forgeSidebarDraw(void)
{
	const f32 s = qvguiScaleFactor();
	const ImGuiStyle &st = ImGui::GetStyle();
	// The same sum stands in qvguiForgeEditorRender for the tab area, and the two must agree or
	// the panes end at different heights. A negative child height tells ImGui to leave that much
	// room below.
	const f32 footer = st.FramePadding.y * 2.0f + ImGui::GetTextLineHeightWithSpacing() + st.ItemSpacing.y + 4.0f;
	const s32 tab = s_forge_active_tab;
	ImGui::BeginChild("##GridSidebar", ImVec2(180.0f * s, -footer), ImGuiChildFlags_Border);
	ImGui::TextDisabled("%s", forgeTabLabel(tab));
	ImGui::Separator();
	const ForgeSidebarList list = forgeSidebarForTab(tab);
	for (s32 i = 0; i < list.count; i++) {
		ImGui::PushID(i);
		const bool highlighted = s_tabOk(tab) && s_SidebarSelection[tab] == i;
		if (ImGui::Selectable(list.items[i].label, highlighted)) {
			s_SidebarSelection[tab] = i;
			forgeSidebarActivate(tab, i);
		}
		ImGui::PopID();
	}
	if (list.count == 0) {
		ImGui::TextDisabled("(no sections)");
	}
	ImGui::Separator();
	ImGui::TextDisabled("X / Tab: hide editor");
	ImGui::TextDisabled("D-pad ^v: move");
	ImGui::TextDisabled("D-pad >: apply");
	ImGui::EndChild();
}

// [SECTION] tabs

void forgeScrollAnchorMaybe(s32 tab, s32 anchor)
{
	if (!s_tabOk(tab) || s_SidebarScrollRequest[tab] != anchor) {
		return;
	}
	// The scroll goes to the current cursor position, so the call belongs right before the
	// section's first widget; 0.0 puts that spot at the top of the view. Clearing the request
	// makes it a single jump, where a request left set would pull the view back on every draw.
	ImGui::SetScrollHereY(0.0f);
	s_SidebarScrollRequest[tab] = -1;
}

void forgeDrawActiveTab(s32 tab)
{
	switch (tab) {
	case FORGE_TAB_LEVEL:
		forgeScrollAnchorMaybe(FORGE_TAB_LEVEL, 0);
		forgeDrawLightingTab();
		ImGui::Separator();
		forgeScrollAnchorMaybe(FORGE_TAB_LEVEL, 1);
		forgeDrawMissionTab();
		ImGui::Separator();
		forgeDrawLevelExtras();
		break;
	case FORGE_TAB_OBJECTS:
		// No anchor is needed on this tab, because its sidebar rows set a filter instead of a
		// scroll request.
		forgeDrawCatalogTab();
		ImGui::Separator();
		forgeDrawPropertiesTab();
		break;
	case FORGE_TAB_CONTROL:
		forgeDrawLogicTab();
		ImGui::Separator();
		forgeScrollAnchorMaybe(FORGE_TAB_CONTROL, 2);
		forgeDrawZonesTab();
		break;
	case FORGE_TAB_GAMEPLAY:
		forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 0);
		forgeDrawGameTypeTab();
		ImGui::Separator();
		forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 7);
		forgeDrawBotsTab();
		break;
	case FORGE_TAB_SETUP:
		forgeSetupDrawSettings();
		break;
	default:
		break;
	}
}

// [SECTION] window

s32 qvguiForgeSessionHoldsFrame(void)
{
	// Holds for the whole session, walking included, whereas the render and tick functions below
	// also ask for free-fly.
	return forgeSessionIsActive();
}

void qvguiForgeEditorRender(s32 w, s32 h)
{
	(void)h;
	if (!forgeSessionIsActive() || !forgeIsFreefly()) {
		return;
	}
	forgeCoreInit();
	ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
	// Input runs before the visibility check, since otherwise the toggle key could not bring a
	// hidden window back.
	forgeSidebarHandleInput();
	if (!s_EditorVisible) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	// Size and place are starting values that ImGui drops once it has stored settings for the
	// window. At scale 1 and w = 1920 the window starts at x = 1280 and ends 20 short of the right
	// edge.
	ImGui::SetNextWindowSize(ImVec2(620.0f * s, 620.0f * s), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2((f32)w - 640.0f * s, 70.0f * s), ImGuiCond_FirstUseEver);
	if (ImGui::Begin("The Grid -- Editor", nullptr, ImGuiWindowFlags_NoCollapse)) {
		if (ImGui::Button("Undo")) {
			forgeUndoApplyUndo();
		}
		ImGui::SameLine();
		if (ImGui::Button("Redo")) {
			forgeUndoApplyRedo();
		}
		ImGui::SameLine();
		ImGui::TextDisabled("|");
		ImGui::SameLine();
		ImGui::Text("Selected: %d", forgeSelectionCount());
		ImGui::SameLine();
		ImGui::TextDisabled(" | Objects: %d / %d", forgeObjectCount(), FORGE_MAX_OBJECTS);
		ImGui::SameLine();
		ImGui::TextDisabled(" | Tab: %s", forgeTabLabel(s_forge_active_tab));
		ImGui::Separator();

		forgeSidebarDraw();
		ImGui::SameLine();
		const ImGuiStyle &st = ImGui::GetStyle();
		const f32 footer =
			st.FramePadding.y * 2.0f + ImGui::GetTextLineHeightWithSpacing() + st.ItemSpacing.y + 4.0f;
		ImGui::BeginChild("##GridTabArea", ImVec2(0.0f, -footer));
		// A new tab bar opens its first tab whatever it is told on its first frame: the window's first
		// frames ask for the tab it starts on until the bar has drawn it.
		if (!s_TabBarSettled && s_forge_tab_set_request < 0) {
			s_forge_tab_set_request = s_forge_active_tab;
		}
		const s32 wanted = s_forge_tab_set_request;
		if (ImGui::BeginTabBar("GridTabs", ImGuiTabBarFlags_Reorderable | ImGuiTabBarFlags_FittingPolicyScroll)) {
			for (s32 i = 0; i < FORGE_TAB_COUNT; i++) {
				// With no request pending the value is -1, which no index matches, so ImGui keeps
				// the tab the user clicked.
				const ImGuiTabItemFlags f = i == s_forge_tab_set_request ? ImGuiTabItemFlags_SetSelected : 0;
				if (ImGui::BeginTabItem(forgeTabLabel(i), nullptr, f)) {
					// Until the bar has settled, an open tab other than the wanted one is neither
					// drawn nor stored. If Objects (1) is wanted and the bar opens Level (0), the
					// active tab stays 1.
					if (s_TabBarSettled || i == wanted) {
						s_forge_active_tab = i;
						forgeDrawActiveTab(i);
					}
					ImGui::EndTabItem();
				}
			}
			ImGui::EndTabBar();
		}
		if (s_TabBarSettled || s_forge_active_tab == wanted) {
			s_TabBarSettled = true;
			s_forge_tab_set_request = -1;
		}
		ImGui::EndChild();
		ImGui::Separator();
		ImGui::TextDisabled("Editor: X / Tab   Tabs: LB/RB or PgUp/PgDn or Ctrl+Tab   D-pad: sidebar nav   Sticks: "
							"fly   LT/RT: raise/lower");
	}
	// End must follow Begin whatever it returned, while EndTabBar and EndTabItem may run only
	// after their Begin returned true.
	ImGui::End();
}

// [SECTION] tick

void qvguiForgeEditorTick(void)
{
	// The window's visibility is not asked for, so a ghost or a held object keeps following the
	// camera while the editor is hidden.
	if (!forgeSessionIsActive() || !forgeIsFreefly()) {
		return;
	}
	coord c;
	forgeGetCameraPos(&c);
	const f32 pos[3] = {c.x, c.y, c.z};
	const f32 yaw = forgeGetCameraYawDeg();
	const f32 pitch = forgeGetCameraPitchDeg();
	if (forgeGetPlacement()->ghost_active) {
		forgePlaceUpdate(pos, yaw, pitch, FORGE_EDITOR_PLACE_DISTANCE);
	}
	if (forgeHeldGetUid()) {
		forgeHeldUpdateFromCamera(pos, yaw, pitch, FORGE_EDITOR_PLACE_DISTANCE);
	}
}
