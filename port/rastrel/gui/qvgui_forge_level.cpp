/*
 * The editor's "Level" tab, three sections one under the other: lighting
 * (skylight, sky id, atmosphere, weather and time of day, placed lights),
 * the mission (briefing, debriefing and the objectives table) and level
 * extras, which change the running stage for this session only (another
 * stage's sky, sky colour, fog, clouds, music, debug rendering).
 *
 * Map fields are edited in place and make no undo records. The sky stage
 * and music combos show the last choice made here, not the stage's state.
 * Map texts are drawn unformatted; row ids are objective slots.
 *
 * Index:
 *   [SECTION] tables and widgets
 *   [SECTION] lighting
 *   [SECTION] mission
 *   [SECTION] level extras
 */
#include <math.h>
#include <stdio.h>

#include "forge.h"
#include "forgecore.h"
#include "gfx_opengl.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"

// [SECTION] tables and widgets

namespace {

struct SkyStageOption {
	const char *label;
	s32 stagenum;
};

// A negative tracknum is the choice to stop, not a track; forgeLevelChooseMusic tests for it.
struct MusicOption {
	const char *label;
	s32 tracknum;
};

// A position in this table is the index shared by the combo, forgeLevelChooseSkyStage and
// forgeLevelSkyStageOptionStage. The labels also serve as ImGui ids in the open list, so two
// entries need different labels.
const SkyStageOption s_SkyStageOptions[] = {{"CI Training (default)", 0x59}, {"Villa (overcast)", 0x27},
	{"Chicago (night)", 0x28}, {"G5 Building", 0x29}, {"Airbase (clear)", 0x30}, {"Crash Site (alien)", 0x37},
	{"Zozevo Ruins", 0x47}, {"Attack Ship", 0x44}, {"MP: Zozevo Ruins", 0x1C}, {"MP: Temple", 0x1A},
	{"MP: Complex", 0x1B}, {"MP: Warehouse", 0x5B}};

const MusicOption s_MusicOptions[] = {{"Silence (stop)", -1}, {"Villa", 12}, {"CI", 13}, {"Chicago", 14},
	{"G5", 15}, {"Investigation", 18}, {"Infiltration", 20}, {"Airbase", 23}, {"Air Force One", 24},
	{"Pelagic", 28}, {"Crash Site", 29}, {"Attack Ship", 31}, {"Zozevo Ruins", 33}, {"Vantis Combat (MP)", 58},
	{"Alien Conflict", 62}, {"Defence", 4}, {"Rescue", 22}, {"Escape", 6}, {"Deep Sea", 7}};

// Both indices are written only by the choose functions below, after their range checks, so the
// combos can index the tables with them directly. Zero is just the starting row: nothing is
// applied to the stage until a row is clicked.
s32 s_SelectedSkyStageIdx = 0;
s32 s_SelectedMusicIdx = 0;

// In these lists the position of a name is the value stored or passed on, so inserting or
// reordering names changes what existing values mean: a weather_kind of 2 shows as Snow.
const char *const kColorGrade[] = {"Neutral", "Warm", "Cool", "Noir", "Alien"};
const char *const kWeather[] = {"Clear", "Rain", "Snow", "Sandstorm", "Storm"};
const char *const kObjectiveKind[] = {"Primary", "Secondary", "Bonus"};
const char *const kCullModes[] = {"Cull None (default)", "Cull Back (default winding)", "Cull Front (show backfaces)"};

// Combo works on an int, so the byte goes through a copy and is written back only on a choice. N
// comes from the array itself, which keeps the list and its length in step.
template <size_t N>
void s_combo(const char *label, u8 *v, const char *const (&items)[N])
{
	int i = *v;
	if (ImGui::Combo(label, &i, items, (int)N)) {
		*v = (u8)i;
	}
}

// Any non-zero byte shows as ticked, and the byte changes only on a click: a stored 7 stays 7
// until then and becomes 0.
void s_check(const char *label, u8 *v)
{
	bool b = *v != 0;
	if (ImGui::Checkbox(label, &b)) {
		*v = b ? 1 : 0;
	}
}

// lo and hi are taken by value so that their addresses can go to SliderScalar, which reads the
// limits through pointers to the type named by its second argument. That tag has to match u8.
void s_u8(const char *label, u8 *v, u8 lo, u8 hi)
{
	ImGui::SliderScalar(label, ImGuiDataType_U8, v, &lo, &hi, "%d");
}

void s_f32(const char *label, f32 *v, f32 lo, f32 hi)
{
	ImGui::SliderFloat(label, v, lo, hi, "%.3f");
}

// On success the new light becomes the only selected object, which is the one the properties panel
// then shows. If the allocation gives null, the selection stays as it was.
void s_newLight(const char *label, const char *id)
{
	if (!ImGui::Button(label)) {
		return;
	}
	// The pool decides; the soft cap below is only reported.
	if (forge_object *o = forgeObjectAllocate(FORGE_CAT_LIGHT, id)) {
		forgeSelectionSelectOnly(o->uid);
	}
}

} // namespace

// Scans the whole object pool on every call. The condition yields 0 or 1, so null and free slots
// add nothing to the sum.
s32 forgeLevelPlacedLightCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_object *o = forgeObjectGet(i);
		n += o && o->in_use && o->category == FORGE_CAT_LIGHT;
	}
	return n;
}

s32 forgeLevelSkyStageOptionCount(void)
{
	return (s32)(sizeof(s_SkyStageOptions) / sizeof(*s_SkyStageOptions));
}

s32 forgeLevelMusicOptionCount(void)
{
	return (s32)(sizeof(s_MusicOptions) / sizeof(*s_MusicOptions));
}

// The -1 for a bad index is also the value of entry 0, the silence row, so a caller that must tell
// the two apart has to check the index itself.
s32 forgeLevelMusicOptionTrack(s32 index)
{
	return index >= 0 && index < forgeLevelMusicOptionCount() ? s_MusicOptions[index].tracknum : -1;
}

s32 forgeLevelSkyStageOptionStage(s32 index)
{
	return index >= 0 && index < forgeLevelSkyStageOptionCount() ? s_SkyStageOptions[index].stagenum : -1;
}

void forgeLevelChooseMusic(s32 index)
{
	if (index < 0 || index >= forgeLevelMusicOptionCount()) {
		return;
	}
	s_SelectedMusicIdx = index;
	// Index 0 holds track -1 and stops the music; index 1 holds track 12 and plays it. The row is
	// recorded in both cases, so the combo shows the silence choice too.
	if (s_MusicOptions[index].tracknum < 0) {
		forgeLevelStopMusic();
	} else {
		forgeLevelPlayMusic(s_MusicOptions[index].tracknum);
	}
}

void forgeLevelChooseSkyStage(s32 index)
{
	if (index < 0 || index >= forgeLevelSkyStageOptionCount()) {
		return;
	}
	s_SelectedSkyStageIdx = index;
	forgeLevelSetSkyStage(s_SkyStageOptions[index].stagenum);
}

void forgeLevelApplyFog(s32 fog_near, s32 fog_far)
{
	// Near wins when the two cross, whichever slider was moved: near 5000 with far 3000 is sent as
	// 5000 and 5001. Only a strictly smaller far is raised.
	if (fog_far < fog_near) {
		fog_far = fog_near + 1;
	}
	forgeLevelSetFog(fog_near, fog_far);
}

// [SECTION] lighting

void forgeDrawLightingTab(void)
{
	forge_skylight *sk = forgeSkylight();
	ImGui::SeparatorText("Skylight (Directional)");
	s_f32("Yaw (deg)", &sk->direction_yaw_deg, 0.0f, 360.0f);
	s_f32("Pitch (deg)", &sk->direction_pitch_deg, -89.0f, 89.0f);
	forgeEditColor("Color", sk->color);
	s_f32("Intensity", &sk->intensity, 0.0f, 4.0f);
	s_check("Cast Shadow", &sk->cast_shadow);
	s_u8("Shadow Softness", &sk->shadow_softness, 0, 4);

	forge_atmosphere *at = forgeAtmosphere();
	ImGui::SeparatorText("Sky");
	ImGui::InputText("Sky ID (catalog)", at->sky_id, sizeof(at->sky_id));
	ImGui::TextDisabled("examples: base:vadodoze_night, base:zidududivi_day, base:zozevo_homeworld, "
						"base:space_station, base:underground, base:storm, base:sunset");

	ImGui::SeparatorText("Atmosphere");
	s_check("Fog", &at->fog_enable);
	// The checkbox above has already written its byte, so these fields appear or vanish in the
	// same frame. Switching fog off only hides them; their values are kept. Bloom, weather and the
	// time-of-day cycle below work the same way.
	if (at->fog_enable) {
		forgeEditColor("Fog Color", at->fog_color);
		s_f32("Fog Near", &at->fog_near, 0.0f, 20000.0f);
		s_f32("Fog Far", &at->fog_far, 0.0f, 50000.0f);
		s_f32("Fog Height", &at->fog_height, -4000.0f, 4000.0f);
	}
	forgeEditColor("Ambient Color", at->ambient_color);
	s_f32("Ambient Intensity", &at->ambient_intensity, 0.0f, 2.0f);
	s_f32("Exposure", &at->exposure, 0.1f, 4.0f);
	s_check("Bloom", &at->bloom_enable);
	if (at->bloom_enable) {
		s_f32("Bloom Strength", &at->bloom_strength, 0.0f, 2.0f);
	}
	s_combo("Color Grade", &at->color_grade, kColorGrade);

	ImGui::SeparatorText("F8: Weather & Time of Day");
	s_combo("Weather", &at->weather_kind, kWeather);
	// Kind 0 is the first name in kWeather, Clear, which has no intensity to set.
	if (at->weather_kind != 0) {
		s_u8("Weather Intensity", &at->weather_intensity, 0, 100);
	}
	s_check("Time-of-Day Cycle", &at->tod_enable);
	if (at->tod_enable) {
		s_f32("Cycle (sec)", &at->tod_cycle_sec, 60.0f, 3600.0f);
		s_f32("Phase", &at->tod_current_phase, 0.0f, 1.0f);
	}

	ImGui::SeparatorText("Placed Lights");
	s_newLight("New Point Light", "base:light_point");
	ImGui::SameLine();
	s_newLight("New Spot Light", "base:light_spot");
	ImGui::SameLine();
	s_newLight("New Area Light", "base:light_area");
	// Drawn after the three buttons, so a light made by a click in this frame is already in the
	// count.
	ImGui::Text("Total placed lights: %d / %d (soft cap)", forgeLevelPlacedLightCount(), 32);
}

// [SECTION] mission

void forgeDrawMissionTab(void)
{
	forge_map_settings *ms = forgeMapSettings();
	s_check("Is Mission (appears in solo/co-op)", &ms->is_mission);
	// Leaving here only hides the rest. The texts and objectives are not cleared, so ticking the
	// box again brings them back.
	if (!ms->is_mission) {
		ImGui::TextDisabled("Enable 'Is Mission' to author objectives and briefings.");
		return;
	}
	ImGui::InputTextMultiline("Briefing", ms->briefing_text, sizeof(ms->briefing_text), ImVec2(-1.0f, 80.0f));
	ImGui::InputTextMultiline("Debrief", ms->debrief_text, sizeof(ms->debrief_text), ImVec2(-1.0f, 60.0f));
	s_check("Sequential objectives (must complete in order)", &ms->sequential_objectives);

	ImGui::SeparatorText("Objectives");
	// The add buttons run before the table is built, so a slot taken here can be listed in the
	// same frame.
	if (ImGui::Button("Add Primary")) {
		forgeObjectiveAllocate(FORGE_OBJ_PRIMARY);
	}
	ImGui::SameLine();
	if (ImGui::Button("Add Secondary")) {
		forgeObjectiveAllocate(FORGE_OBJ_SECONDARY);
	}
	ImGui::SameLine();
	if (ImGui::Button("Add Bonus")) {
		forgeObjectiveAllocate(FORGE_OBJ_BONUS);
	}
	// BeginTable returns false when the table is not visible, and EndTable may be called only
	// after it returned true.
	if (ImGui::BeginTable("objs", 6, ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable)) {
		ImGui::TableSetupColumn("#");
		ImGui::TableSetupColumn("Kind");
		ImGui::TableSetupColumn("Desc");
		ImGui::TableSetupColumn("Complete Node");
		ImGui::TableSetupColumn("Fail Node");
		// The actions keep their width; the editable cells share the rest.
		const ImGuiStyle &st = ImGui::GetStyle();
		// Room for three small buttons: their label text, left and right frame padding for each (6
		// paddings), and the gaps between them with one to spare (3 spacings). With a padding of 4
		// and a spacing of 8 that is 24 + 24 = 48 pixels on top of the text.
		const f32 actions = ImGui::CalcTextSize("CompleteFailX").x + st.FramePadding.x * 6.0f + st.ItemSpacing.x * 3.0f;
		ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, actions);
		ImGui::TableHeadersRow();
		for (s32 i = 0; i < FORGE_MAX_OBJECTIVES; i++) {
			forge_objective *ob = forgeObjectiveGet(i);
			// Skipping before PushID keeps the id stack balanced. Free slots leave gaps in the
			// numbering: with slots 0 and 2 in use, the rows read 1 and 3.
			if (!ob || !ob->in_use) {
				continue;
			}
			// The cells use the same labels in every row, so the slot number is what keeps their
			// ids apart.
			ImGui::PushID(i);
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			// Only the display counts from 1; the status and remove calls below take the
			// zero-based slot.
			ImGui::Text("%d", (int)(i + 1));
			ImGui::TableNextColumn();
			ImGui::SetNextItemWidth(-1.0f);
			s_combo("##kind", &ob->kind, kObjectiveKind);
			ImGui::TableNextColumn();
			ImGui::SetNextItemWidth(-1.0f);
			ImGui::InputText("##desc", ob->description, sizeof(ob->description));
			ImGui::TableNextColumn();
			ImGui::SetNextItemWidth(-1.0f);
			ImGui::InputScalar("##cnode", ImGuiDataType_U32, &ob->completion_node_uid);
			ImGui::TableNextColumn();
			ImGui::SetNextItemWidth(-1.0f);
			ImGui::InputScalar("##fnode", ImGuiDataType_U32, &ob->failure_node_uid);
			ImGui::TableNextColumn();
			if (ImGui::SmallButton("Complete")) {
				forgeObjectiveSetStatus(i, FORGE_OBJ_COMPLETE);
			}
			ImGui::SameLine();
			if (ImGui::SmallButton("Fail")) {
				forgeObjectiveSetStatus(i, FORGE_OBJ_FAILED);
			}
			ImGui::SameLine();
			// Removal is the last action in the row because ob must not be read once its slot has
			// been given up.
			if (ImGui::SmallButton("X")) {
				forgeObjectiveRemove(i);
			}
			ImGui::PopID();
		}
		ImGui::EndTable();
	}
	ImGui::TextDisabled("Objectives update their status when the linked logic node fires (use OBJECTIVE_COMPLETE / "
						"OBJECTIVE_FAIL action nodes in the Logic tab).");
}

// [SECTION] level extras

void forgeDrawLevelExtras(void)
{
	forgeScrollAnchorMaybe(FORGE_TAB_LEVEL, 2);
	ImGui::SeparatorText("Skybox");
	ImGui::TextWrapped("Swap the live sky environment to another stage's sky. Changes the sun position, cloud preset, "
					   "and fog distances immediately; use the scene transition to restore the original.");
	if (ImGui::BeginCombo("Sky stage", s_SkyStageOptions[s_SelectedSkyStageIdx].label)) {
		for (s32 i = 0; i < forgeLevelSkyStageOptionCount(); i++) {
			// Selectable also reports a click on the row already selected, so picking it again
			// applies the same sky once more. The music list behaves alike.
			if (ImGui::Selectable(s_SkyStageOptions[i].label, i == s_SelectedSkyStageIdx)) {
				forgeLevelChooseSkyStage(i);
			}
		}
		ImGui::EndCombo();
	}

	forgeScrollAnchorMaybe(FORGE_TAB_LEVEL, 3);
	ImGui::SeparatorText("Skylight / Atmosphere");
	u8 r = 0, g = 0, b = 0;
	// The colour is read back from the running stage each frame, so the editor follows changes
	// made elsewhere, such as a new sky stage.
	forgeLevelGetSkyColor(&r, &g, &b);
	f32 sky[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
	if (forgeEditColor("Sky colour", sky)) {
		// Rounding matters here: a byte divided by 255 and multiplied back may land just under its
		// old value, and plain truncation would then darken the channel by one.
		forgeLevelSetSkyColor((u8)lroundf(sky[0] * 255.0f), (u8)lroundf(sky[1] * 255.0f), (u8)lroundf(sky[2] * 255.0f));
	}
	s32 fog_near = 0, fog_far = 0;
	forgeLevelGetFog(&fog_near, &fog_far);
	// These labels differ from the atmosphere sliders only in case. ImGui hashes the exact text,
	// so the ids stay distinct even within one window.
	bool fog_changed = ImGui::SliderInt("Fog near", &fog_near, 0, 20000, "%d units");
	// The |= form always evaluates its right side, so this slider is drawn even in a frame where
	// the first one changed; a short-circuiting || would make it vanish for that frame.
	fog_changed |= ImGui::SliderInt("Fog far", &fog_far, 0, 60000, "%d units");
	if (fog_changed) {
		forgeLevelApplyFog(fog_near, fog_far);
	}
	bool clouds = forgeLevelGetCloudsEnabled() != 0;
	if (ImGui::Checkbox("Clouds visible", &clouds)) {
		forgeLevelSetCloudsEnabled(clouds ? 1 : 0);
	}
	if (clouds) {
		// White is the starting tint should the getter leave these untouched.
		f32 tint[3] = {1.0f, 1.0f, 1.0f};
		forgeLevelGetCloudColor(&tint[0], &tint[1], &tint[2]);
		if (forgeEditColor("Cloud tint", tint)) {
			forgeLevelSetCloudColor(tint[0], tint[1], tint[2]);
		}
	}

	forgeScrollAnchorMaybe(FORGE_TAB_LEVEL, 4);
	ImGui::SeparatorText("Background Music");
	if (ImGui::BeginCombo("Track", s_MusicOptions[s_SelectedMusicIdx].label)) {
		for (s32 i = 0; i < forgeLevelMusicOptionCount(); i++) {
			if (ImGui::Selectable(s_MusicOptions[i].label, i == s_SelectedMusicIdx)) {
				forgeLevelChooseMusic(i);
			}
		}
		ImGui::EndCombo();
	}
	ImGui::TextDisabled("Changes are session-local -- the original stage track resumes on the next scene transition.");

	ImGui::SeparatorText("Debug Rendering");
	// Wireframe and cull mode are read from the renderer every frame, so a change made outside
	// this tab shows up here.
	bool wire = gfxDebugWireframeGet();
	if (ImGui::Checkbox("Wireframe overlay (Shift+F2)", &wire)) {
		gfxDebugWireframeSet(wire ? 1 : 0);
	}
	int cull = gfxDebugCullModeGet();
	// The 3 is the length of kCullModes and has to grow with it; the chosen row number is passed
	// on as the mode.
	if (ImGui::Combo("Cull mode (Shift+F1)", &cull, kCullModes, 3)) {
		gfxDebugCullModeSet(cull);
	}
	ImGui::TextDisabled("Wireframe and cull state are session-local: pre-forge values are restored when the session "
						"ends.");
}
