/*
 * The editor's "Setup" tab: the map-wide settings edited in place, the
 * budget and dependencies, and saving the map as a mod (through a
 * confirmation naming its dependencies), loading it back and resetting it.
 *
 * The slug names a folder under "mods/Forge Maps": one typed by hand must
 * pass the shared outside-name check, otherwise Save and Load do nothing.
 * The slug derived from the map name always passes (letters, digits, '-'
 * and '_' only). Map texts are drawn unformatted.
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "forgecore.h"
#include "fs.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"

namespace {

// Draws the Setup tab directly over the live settings and editor state, so a widget's edit lands
// in the map in the same frame with no apply step. The u8 helpers adapt byte-sized settings to
// widgets that work on int or bool. The save_slug buffer is shared by the text field, the Save and
// Load buttons, the confirmation modal and the slug get and set entry points. Saving takes two
// stages: the tab opens the modal by its title, and s_saveModal, called later in the same draw,
// does the write once Save is pressed.
char save_slug[64];

const char *const kVariantModes[] = {"New Empty Map -- blank canvas, author-placed objects only",
	"Edit Existing Stage -- start from an engine stage, track deltas",
	"Edit Existing Map -- start from another Grid map, track deltas"};
const char *const kSizeTags[] = {"Small", "Medium", "Large"};
const char *const kSpawnModes[] = {"Scattered", "Zoned", "Symmetric"};
const char *const kWeaponSources[] = {"Map Defaults -- each pad spawns its author-chosen weapon",
	"Match Override -- lobby weapon set overrides every pad",
	"Prefer Map -- specific pads keep their weapon; generic pads use lobby"};
const char *const kHealth[] = {"Normal", "200%", "50%"};
const char *const kRadar[] = {"On", "Off", "Proximity"};

// N is deduced from the array, so the count given to the combo cannot drift from the list. The
// byte goes through an int copy and is written back only on a choice: a stored 7 against three
// items stays 7 while it is merely drawn.
template <size_t N>
void s_comboU8(const char *label, u8 *v, const char *const (&items)[N])
{
	int i = *v;
	// A map may hold any byte: an index outside the list shows as empty until a choice is made.
	if (ImGui::Combo(label, &i, items, (int)N)) {
		*v = (u8)i;
	}
}

void s_checkU8(const char *label, u8 *v)
{
	// Any nonzero byte shows as ticked. A stored 5 keeps its value until clicked, which then
	// writes 0.
	bool b = *v != 0;
	if (ImGui::Checkbox(label, &b)) {
		*v = b ? 1 : 0;
	}
}

void s_sliderU8(const char *label, u8 *v, u8 lo, u8 hi)
{
	ImGui::SliderScalar(label, ImGuiDataType_U8, v, &lo, &hi);
}

void s_text(const char *label, char *buf, size_t n)
{
	ImGui::InputText(label, buf, n);
}

bool s_slugUsable(void)
{
	// The empty test comes first, since the slug is blank until the tab has derived one. Save,
	// Load and the modal all ask here, so the rule stays in one place.
	return save_slug[0] && fsOutsideNameCheck(save_slug, 0, nullptr);
}

// Scratch rows shared by the tab and the modal. Both refill them right before drawing, so the
// contents hold only until the next collection.
char s_deps[128][48];

// n must be the count from the collection just made into s_deps, so at most its 128 rows. A width
// of -1 stretches the box to the right edge.
void s_depList(s32 n, f32 w, f32 h)
{
	ImGui::BeginChild("##GridDeps", ImVec2(w, h), ImGuiChildFlags_Border);
	for (s32 i = 0; i < n; i++) {
		ImGui::BulletText("%s", s_deps[i]);
	}
	// ImGui requires EndChild whatever BeginChild returned, so it stands outside any condition.
	ImGui::EndChild();
}

void s_saveModal(void)
{
	const f32 s = qvguiScaleFactor();
	// This title is the popup's ID and must match the string given to OpenPopup in the tab. When
	// it returns false the popup is not showing, and EndPopup must not be called.
	if (!ImGui::BeginPopupModal("Confirm Save -- Mod Dependencies", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
		return;
	}
	ImGui::Text("Saving The Grid map  '%s'", forgeMapSettings()->map_name);
	ImGui::Text("Slug:  mods/Forge Maps/%s/", save_slug);
	ImGui::Separator();
	const s32 n = forgeCollectDependencies(s_deps, 128);
	if (n > 0) {
		ImGui::TextColored(ImVec4(1.0f, 0.9f, 0.5f, 1.0f), "This map references %d mod asset(s) that will be bundled:", n);
		s_depList(n, 420.0f * s, 120.0f * s);
		ImGui::TextDisabled("The distribution pipeline will recursively include each mod's own dependencies too.");
	} else {
		ImGui::TextColored(ImVec4(0.6f, 0.95f, 0.6f, 1.0f), "No mod dependencies.  Map uses only base-game assets.");
	}
	ImGui::Separator();
	if (ImGui::Button("Save", ImVec2(120.0f * s, 0.0f))) {
		// Checked again at the moment of writing, because forgeSetupSetSaveSlug can replace the
		// slug while the modal is up. The popup closes whether or not the save ran.
		if (s_slugUsable()) {
			forgeSerializeSaveToMod(save_slug);
		}
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel", ImVec2(120.0f * s, 0.0f))) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

} // namespace

// Lowercases ASCII letters, keeps digits, '-' and '_', turns spaces into '-' and drops the rest,
// so "My Map #2" gives "my-map-2". Runs of spaces are not merged: two spaces give two dashes. A
// null name is treated as empty.
void f_slug_from_name(const char *name, char *out, size_t n)
{
	if (n == 0) {
		return;
	}
	size_t k = 0;
	// The k + 1 < n test keeps a byte for the terminator: a 64-byte buffer takes at most 63
	// characters and longer names are cut.
	for (const char *p = name ? name : ""; *p && k + 1 < n; p++) {
		// The ctype functions are undefined for negative values, which a plain char can hold for
		// non-ASCII text.
		const unsigned char c = (unsigned char)*p;
		if (isascii(c) && isalnum(c)) {
			out[k++] = (char)tolower(c);
		} else if (c == ' ') {
			out[k++] = '-';
		} else if (c == '-' || c == '_') {
			out[k++] = (char)c;
		}
	}
	out[k] = '\0';
	// Reached for an empty name or one such as "!!!". A name of one space gives "-" and does not
	// come here.
	if (k == 0) {
		snprintf(out, n, "grid-map-%u", forgeObjectNextUid());
	}
}

const char *forgeSetupSaveSlug(void)
{
	// Returns the live buffer, not a copy, so the text changes as the slug is edited.
	return save_slug;
}

void forgeSetupSetSaveSlug(const char *slug)
{
	// Null or empty text clears the slug, and the next draw of the tab derives a new one from the
	// map name.
	forgeCopyStr(save_slug, slug ? slug : "", sizeof(save_slug));
}

void forgeDrawSettingsTab(void)
{
	forge_map_settings *m = forgeMapSettings();
	forge_editor_state *ed = forgeGetEditor();
	forge_budget_stats b;
	// Taken before the widgets run, so objects imported further down show in the budget figures
	// from the next frame.
	forgeBudgetCompute(&b);

	forgeScrollAnchorMaybe(FORGE_TAB_SETUP, 0);
	ImGui::SeparatorText("Map Metadata");
	s_text("Map Name", m->map_name, sizeof(m->map_name));
	s_text("Author", m->author, sizeof(m->author));
	ImGui::InputTextMultiline("Description", m->description, sizeof(m->description), ImVec2(-1.0f, 60.0f));

	forgeScrollAnchorMaybe(FORGE_TAB_SETUP, 1);
	ImGui::SeparatorText("Variant Mode (S313)");
	s_comboU8("Variant", &m->variant_mode, kVariantModes);
	// Switching modes hides fields without clearing them. The first two modes edit the same
	// base_stage_id, so the stage survives a switch between them.
	if (m->variant_mode == FORGE_VARIANT_NEW_EMPTY) {
		s_text("Base Stage ID", m->base_stage_id, sizeof(m->base_stage_id));
		ImGui::TextDisabled("Loader will drop the author's objects onto this engine stage.  Use base:training for the "
							"default sandbox.");
	} else if (m->variant_mode == FORGE_VARIANT_EDIT_STAGE) {
		s_text("Base Stage ID", m->base_stage_id, sizeof(m->base_stage_id));
		if (ImGui::Button("Import Base Stage Now -> mark placed objects as from_base")) {
			forgeImportBaseStageObjects();
		}
		ImGui::TextDisabled("%d base objects  |  %d author deltas", forgeCountBaseObjects(), forgeCountDeltaObjects());
		ImGui::TextDisabled("The save format elides unchanged base objects; only added / moved / modified objects land "
							"in map.json as deltas.");
	} else if (m->variant_mode == FORGE_VARIANT_EDIT_MAP) {
		s_text("Variant Source Slug", m->variant_source_slug, sizeof(m->variant_source_slug));
		ImGui::TextDisabled("Points to another Grid map mod.  The loader opens that map's base_stage + objects first, "
							"then layers the current map's author changes on top.");
		ImGui::TextDisabled("%d base objects  |  %d author deltas", forgeCountBaseObjects(), forgeCountDeltaObjects());
	}

	forgeScrollAnchorMaybe(FORGE_TAB_SETUP, 2);
	ImGui::SeparatorText("Players & Spawn");
	s_sliderU8("Max Players", &m->max_players, 2, 32);
	s_sliderU8("Recommended Players", &m->recommended_players, 1, 32);
	s_comboU8("Size Tag", &m->map_size_tag, kSizeTags);
	s_comboU8("Team Spawn Mode", &m->team_spawn_mode, kSpawnModes);
	ImGui::SliderFloat("Respawn Delay (s)", &m->respawn_delay_sec, 0.0f, 10.0f, "%.3f");
	ImGui::SliderFloat("Spawn Protection (s)", &m->spawn_protection_sec, 0.0f, 10.0f, "%.3f");

	ImGui::SeparatorText("Weapon Source (R2/R4)");
	s_comboU8("Weapon Source", &m->weapon_source, kWeaponSources);
	s_checkU8("Allow match to offer 'Use Map Defaults' checkbox", &m->allow_match_override);
	ImGui::TextDisabled("Modded weapons participate automatically; the map's mod.json dependencies list ensures clients "
						"have them available.");

	ImGui::SeparatorText("Default Rules");
	// The 1 and 100 are the step and the fast step of the buttons, not a range.
	ImGui::InputInt("Time Limit (s)", &m->default_time_limit_sec, 1, 100);
	ImGui::InputInt("Score Limit", &m->default_score_limit, 1, 100);
	s_comboU8("Health", &m->health_setting, kHealth);
	s_comboU8("Radar", &m->radar_setting, kRadar);
	s_checkU8("Auto-Aim", &m->auto_aim);
	ImGui::SameLine();
	s_checkU8("Friendly Fire", &m->friendly_fire);
	ImGui::SameLine();
	s_checkU8("One-Hit Kills", &m->one_hit_kills);

	ImGui::SeparatorText("Bounds");
	forgeEditVec3("Bounds Min", m->bounds_min, 1.0f);
	forgeEditVec3("Bounds Max", m->bounds_max, 1.0f);
	ImGui::SliderFloat("Soft-Bound Timer (s)", &m->soft_bounds_timer_sec, 0.0f, 30.0f, "%.3f");

	ImGui::SeparatorText("Grid / Snap");
	ImGui::SliderFloat("Grid Size", &m->grid_size, 10.0f, 2000.0f, "%.3f");
	ImGui::SliderFloat("Rotation Snap (deg)", &m->rotation_snap_deg, 1.0f, 90.0f, "%.3f");
	// Copied in each draw of this tab, so the map's values win over a grid size or rotation snap
	// set on the editor alone.
	ed->grid_size = m->grid_size;
	ed->rotation_snap_deg = m->rotation_snap_deg;
	s_checkU8("Surface Snap", &m->surface_snap);
	s_checkU8("Edge Snap", &m->edge_snap);

	ImGui::SeparatorText("Editor Toggles");
	// These switches belong to the editor state. The map's own surface_snap above is a separate
	// field, and neither is copied to the other here.
	s_checkU8("Grid Snap (editor)", &ed->snap_grid_enabled);
	s_checkU8("Surface Snap (editor)", &ed->snap_surface_enabled);
	s_checkU8("Pause Simulation in The Grid", &ed->paused_sim);
	s_checkU8("Show Zone Wireframes (V)", &ed->zone_viz_enabled);
	s_checkU8("Show Logic Wires (L)", &ed->logic_wires_viz_enabled);

	ImGui::SeparatorText("Budget");
	ImGui::Text("Objects  %d / %d soft / %d hard", b.objects, b.objects_soft, b.objects_hard);
	ImGui::Text("Triangles %d / %d soft / %d hard", b.triangles, b.triangles_soft, b.triangles_hard);
	ImGui::Text("Lights   %d / %d soft / %d hard", b.lights, b.lights_soft, b.lights_hard);
	ImGui::Text("Logic    %d / %d soft / %d hard", b.logic_nodes, b.logic_nodes_soft, b.logic_nodes_hard);
	ImGui::Text("Effects  %d / %d soft / %d hard", b.effects, b.effects_soft, b.effects_hard);
	ImGui::Text("Audio    %d / %d soft / %d hard", b.audio_emitters, b.audio_emitters_soft, b.audio_emitters_hard);

	ImGui::SeparatorText("Mod Dependencies (R3)");
	const s32 nd = forgeCollectDependencies(s_deps, 128);
	if (nd > 0) {
		ImGui::Text("%d unique mod asset(s) referenced (auto-included with map on share):", nd);
		s_depList(nd, -1.0f, 120.0f);
	} else {
		ImGui::TextDisabled("No mod dependencies.  This map only uses base-game assets.");
	}
	ImGui::TextDisabled("The mod distribution system recursively resolves these -- e.g. a custom weapon mod's own "
						"texture-pack dep comes along too.");

	ImGui::SeparatorText("Save / Load");
	// Derives a slug only when there is none, so renaming the map later keeps the folder. Clearing
	// the field by hand refills it on the next draw.
	if (!save_slug[0]) {
		f_slug_from_name(m->map_name, save_slug, sizeof(save_slug));
	}
	s_text("Mod Slug", save_slug, sizeof(save_slug));
	// The button is the left operand so that it is drawn even when the slug is unusable; the check
	// runs only on a click.
	if (ImGui::Button("Save As Mod") && s_slugUsable()) {
		ImGui::OpenPopup("Confirm Save -- Mod Dependencies");
	}
	ImGui::SameLine();
	if (ImGui::Button("Quick Re-Derive Slug")) {
		f_slug_from_name(m->map_name, save_slug, sizeof(save_slug));
	}
	ImGui::SameLine();
	if (ImGui::Button("Load From Mod") && s_slugUsable()) {
		forgeSerializeLoadFromMod(save_slug);
	}
	if (save_slug[0] && !s_slugUsable()) {
		ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "Mod slug must be a plain folder name");
	}
	ImGui::TextDisabled("Saves to mods/Forge Maps/<slug>/ (The Grid map format; writes mod.json + map.json).");
	// Called on each draw, not only on the click, because an ImGui popup must be submitted every
	// frame to stay visible. It sits at the same ID level as the OpenPopup call, which the shared
	// title relies on.
	s_saveModal();

	ImGui::SeparatorText("Reset");
	// Drawn last, so the settings and editor pointers fetched at the top are not used again in
	// this draw once the map is reset.
	if (ImGui::Button("Reset Map (destructive)")) {
		forgeCoreReset();
	}
}

void forgeSetupDrawSettings(void)
{
	forgeDrawSettingsTab();
}
