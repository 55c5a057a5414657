/*
 * The editor's "Objects" tab: the catalog browser above (placement banner,
 * search, category filter, budget line and the catalog grouped by
 * category, where one click places an entry in front of the camera and
 * makes it the held object) and the properties panel of the first selected
 * object below (identity, base actions, label, transform, appearance, the
 * fields of its category, and duplicate, delete and deselect).
 *
 * Fields write into the object record in place and make no undo records.
 * A record read from a map may hold any byte: counts that size arrays
 * (elevator stops, boss phases) are bounded by the arrays when drawn.
 * Catalog and map texts are drawn unformatted; widget ids come from
 * catalog indices and uids.
 *
 * Index:
 *   [SECTION] widgets
 *   [SECTION] catalog browser
 *   [SECTION] type-specific fields
 *   [SECTION] properties panel
 */
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "forge.h"
#include "forgecore.h"
#include "qvgui.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"

// [SECTION] widgets

namespace {

// Row 0 is the entry for no filter, and row k + 1 names category k, as the two conversion
// functions below assume. The names must therefore follow the order of the category numbers.
const char *const kComboCategories[] = {"(All)", "Geometry", "Props", "Weapons", "Spawn Points", "Pickups",
	"Lighting", "Effects", "Zones", "Interactables", "Characters", "Logic", "Prefabs"};
// From here down to kFaction, a name's position is the byte kept in the object record. kLightType
// and kZoneType must also agree with the FORGE_LIGHT and FORGE_ZONE constants, because s_light and
// s_zone compare the same byte with them to choose fields.
const char *const kCollision[] = {"Solid", "Passthrough", "Projectile-Only"};
const char *const kRespawnEffect[] = {"None", "Glow", "Hologram"};
const char *const kSpawnType[] = {"Initial", "Respawn", "Both"};
const char *const kLightType[] = {"Point", "Spot", "Area", "Emissive"};
const char *const kEffectKind[] = {"Particle", "Sound", "Decal", "Screen Shake", "Post-Process"};
const char *const kZoneType[] = {"Trigger", "Radiation", "Gravity", "Teleporter", "Kill", "Water", "Sound",
	"No-Weapon", "Fog", "Soft Bound", "Team Spawn", "Hill", "Territory"};
const char *const kZoneShape[] = {"Box", "Sphere"};
const char *const kDoorDir[] = {"Slide Left", "Slide Right", "Slide Up", "Swing"};
const char *const kSwitchType[] = {"Toggle", "Momentary", "Hold"};
const char *const kSwitchActivation[] = {"Interact", "Shoot", "Proximity"};
const char *const kBehavior[] = {"Patrol", "Guard", "Aggressive", "Passive", "Scripted"};
const char *const kFaction[] = {"Friendly", "Hostile", "Neutral"};

// Taking the list as a reference to an array lets the compiler supply its length; a plain pointer
// would not compile here.
template <size_t N>
void s_combo(const char *label, u8 *v, const char *const (&items)[N])
{
	int i = *v;
	// A byte outside the list shows as empty until a choice is made.
	if (ImGui::Combo(label, &i, items, (int)N)) {
		*v = (u8)i;
	}
}

// Checkbox needs a real bool, so the byte is copied in and out. It is rewritten as 0 or 1 only on
// a click, so drawing alone never alters a record.
void s_check(const char *label, u8 *v)
{
	bool b = *v != 0;
	if (ImGui::Checkbox(label, &b)) {
		*v = b ? 1 : 0;
	}
}

void s_u8(const char *label, u8 *v, u8 lo, u8 hi, const char *fmt = "%d")
{
	ImGui::SliderScalar(label, ImGuiDataType_U8, v, &lo, &hi, fmt);
}

void s_f32(const char *label, f32 *v, f32 lo, f32 hi, const char *fmt = "%.3f")
{
	ImGui::SliderFloat(label, v, lo, hi, fmt);
}

// The buttons step by 1, or by 100 with Ctrl held. There are no limits, which is what lets the
// ammo field take -1.
void s_int(const char *label, s32 *v)
{
	ImGui::InputInt(label, v, 1, 100);
}

// n is the full size of the buffer, with room for the terminating zero. Callers pass sizeof of the
// field, which works only while that field is an array and not a pointer.
void s_text(const char *label, char *buf, size_t n)
{
	ImGui::InputText(label, buf, n);
}

void s_section(const char *title)
{
	ImGui::SeparatorText(title);
}

// [SECTION] catalog browser

bool s_entryMatches(const forge_catalog_entry *e, s32 cat, const char *q)
{
	if ((s32)e->category != cat) {
		return false;
	}
	// An empty query accepts every entry of the category. Otherwise a hit in any one of the name,
	// id or tags is enough.
	return !q[0] || f_icontains(e->name, q) || f_icontains(e->id, q) || f_icontains(e->tags, q);
}

void s_placementBanner(void)
{
	forge_placement_state *pl = forgeGetPlacement();
	// The banner, and with it the cancel key below, is active only while a ghost is being placed.
	if (!pl->ghost_active) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const ImU32 border = pl->ghost_valid ? IM_COL32(120, 220, 140, 255) : IM_COL32(240, 130, 130, 255);
	// The colour has to be pushed before BeginChild, which draws the border, and popped once the
	// child is closed.
	ImGui::PushStyleColor(ImGuiCol_Border, border);
	ImGui::BeginChild("##GridPlacing", ImVec2(0.0f, 44.0f * s), ImGuiChildFlags_Border, ImGuiWindowFlags_NoScrollbar);
	ImGui::TextUnformatted("Placing:  ");
	ImGui::SameLine(0.0f, 0.0f);
	ImGui::TextUnformatted(pl->pending_catalog_id);
	ImGui::SameLine();
	if (pl->ghost_valid) {
		ImGui::TextColored(ImVec4(0.5f, 0.95f, 0.6f, 1.0f), "[VALID]");
	} else {
		ImGui::TextColored(ImVec4(0.95f, 0.5f, 0.5f, 1.0f), "[INVALID]");
	}
	ImGui::SameLine();
	// Cancelling is only noted here and carried out after EndChild and PopStyleColor, so the
	// placement state stays intact while the banner is still drawing from it.
	bool cancel = false;
	if (ImGui::Button("Place Here")) {
		const u32 uid = forgePlaceCommit();
		// A uid of 0 means that nothing was placed, in which case the selection is left alone.
		if (uid > 0) {
			forgeSelectionSelectOnly(uid);
		}
		// Placing also goes through forgePlaceCancel, so the banner ends the placement after one
		// attempt, whether or not an object was made.
		cancel = true;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel (Esc)") || actionPressed(0, ACTION_FORGE_PLACE_CANCEL)) {
		cancel = true;
	}
	ImGui::EndChild();
	ImGui::PopStyleColor();
	if (cancel) {
		forgePlaceCancel();
	}
}

// Runs a whole placement within one call, so no ghost is left for the banner. The order matters:
// begin names the entry, update aims it from the camera, commit makes the object, and cancel
// clears the state only after commit has used it. The uid is kept from commit because the hold and
// selection calls need it.
void s_placeNow(const forge_catalog_entry *e)
{
	coord c;
	forgeGetCameraPos(&c);
	const f32 pos[3] = {c.x, c.y, c.z};
	forgePlaceBegin(e->id);
	forgePlaceUpdate(pos, forgeGetCameraYawDeg(), forgeGetCameraPitchDeg(), FORGE_EDITOR_PLACE_DISTANCE);
	const u32 uid = forgePlaceCommit();
	forgePlaceCancel();
	if (uid > 0) {
		forgeHeldSetUid(uid);
		forgeSelectionSelectOnly(uid);
	}
}

// Walks the catalog once or twice for each category shown, so entries appear grouped whatever
// their order in the catalog.
void s_catalogList(const char *q, s32 filter)
{
	const s32 n = forgeCatalogCount();
	for (s32 cat = 0; cat < FORGE_CAT_COUNT; cat++) {
		// A filter of FORGE_CAT_COUNT or more lets every category through; a smaller one leaves a
		// single category.
		if (filter < FORGE_CAT_COUNT && filter != cat) {
			continue;
		}
		bool any = false;
		// This pass only asks whether the category has a match and stops at the first, so that no
		// header is drawn over an empty group.
		for (s32 i = 0; i < n && !any; i++) {
			any = s_entryMatches(forgeCatalogGet(i), cat, q);
		}
		if (!any) {
			continue;
		}
		// A search opens its headers through their own ids, so the user's open state without one stays.
		char hdr[64];
		// Text after ## is part of the id but is not shown. Category 2 gets an id ending in ##cat2
		// without a query and ##cat2s with one.
		snprintf(hdr, sizeof(hdr), "%s##cat%d%s", forgeCategoryName(cat), cat, q[0] ? "s" : "");
		// DefaultOpen counts only until ImGui has stored a state for the id, so a header the user
		// closes during a search stays closed while the query changes.
		if (!ImGui::CollapsingHeader(hdr, q[0] ? ImGuiTreeNodeFlags_DefaultOpen : 0)) {
			continue;
		}
		ImGui::Indent();
		for (s32 i = 0; i < n; i++) {
			const forge_catalog_entry *e = forgeCatalogGet(i);
			if (!s_entryMatches(e, cat, q)) {
				continue;
			}
			// Entries may share a name, and the button's id comes from that name, so the catalog
			// index keeps them apart.
			ImGui::PushID(i);
			// The click is remembered and handled after the tooltip, because IsItemHovered refers
			// to the last item drawn and must follow the button directly.
			const bool clicked = ImGui::Button(e->name, ImVec2(-1.0f, 0.0f));
			if (ImGui::IsItemHovered() && ImGui::BeginTooltip()) {
				ImGui::TextUnformatted(e->id);
				if (e->tags && e->tags[0]) {
					ImGui::TextColored(ImVec4(0.7f, 0.85f, 1.0f, 1.0f), "tags: %s", e->tags);
				}
				ImGui::Text("tri cost: %d", (int)e->tri_cost);
				ImGui::EndTooltip();
			}
			if (clicked) {
				s_placeNow(e);
			}
			ImGui::PopID();
		}
		ImGui::Unindent();
	}
}

} // namespace

s32 f_icontains(const char *text, const char *needle)
{
	return forgeStrCaseContains(text, needle);
}

// Turns the stored filter into a combo row: category 2 becomes row 3, and anything outside the
// category range becomes row 0, no filter.
s32 forgeCatalogComboIndex(s32 category_filter)
{
	return category_filter >= FORGE_CAT_COUNT || category_filter < 0 ? 0 : category_filter + 1;
}

// The inverse of forgeCatalogComboIndex: row 3 gives category 2, and row 0 gives FORGE_CAT_COUNT,
// the value s_catalogList takes as no filter.
s32 forgeCatalogFilterFromCombo(s32 index)
{
	return index <= 0 ? FORGE_CAT_COUNT : index - 1;
}

void forgeDrawCatalogTab(void)
{
	forge_budget_stats b;
	// Taken before the banner and the list, so an object placed in this frame is counted from the
	// next one.
	forgeBudgetCompute(&b);
	forge_editor_state *ed = forgeGetEditor();
	const f32 s = qvguiScaleFactor();

	s_placementBanner();

	// Leaves 160 scaled pixels at the right, 240 at a scale of 1.5. The combo on the same line
	// then fills what is left, through its width of -1.
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 160.0f * s);
	ImGui::InputTextWithHint("##GridSearch", "Search catalog...", ed->search_filter, sizeof(ed->search_filter));
	ImGui::SameLine();
	ImGui::SetNextItemWidth(-1.0f);
	int ci = forgeCatalogComboIndex(ed->category_filter);
	if (ImGui::Combo("##GridCategory", &ci, kComboCategories, (int)(sizeof(kComboCategories) / sizeof(*kComboCategories)))) {
		ed->category_filter = (u8)forgeCatalogFilterFromCombo(ci);
	}

	ImVec4 col(0.39f, 0.78f, 0.47f, 1.0f);
	// The hard limit is tested first so that red wins when both limits are passed. The text gives
	// only the soft limits; the hard ones show through the colour alone.
	if (forgeBudgetOverHard(&b)) {
		col = ImVec4(0.94f, 0.39f, 0.31f, 1.0f);
	} else if (forgeBudgetOverSoft(&b)) {
		col = ImVec4(0.94f, 0.78f, 0.24f, 1.0f);
	}
	ImGui::TextColored(col, "Budget: %d/%d objects  %d/%d tris  %d/%d lights  %d/%d logic", b.objects, b.objects_soft,
		b.triangles, b.triangles_soft, b.lights, b.lights_soft, b.logic_nodes, b.logic_nodes_soft);
	ImGui::Separator();

	// The rest of the tab area's view measured without its scroll, so the panel below comes into view
	// as the tab scrolls; never less than a few rows.
	f32 h = ImGui::GetContentRegionAvail().y;
	if (h < 120.0f * s) {
		h = 120.0f * s;
	}
	ImGui::BeginChild("CatalogList", ImVec2(0.0f, h), ImGuiChildFlags_Border);
	// Read after the combo, so a new category takes effect in the same frame.
	const s32 filter = ed->category_filter;
	s_catalogList(ed->search_filter, filter);
	ImGui::EndChild();
}

// [SECTION] type-specific fields

namespace {

void s_weaponPad(forge_weapon_pad_props *p)
{
	s_text("Weapon ID (Default)", p->weapon_id, sizeof(p->weapon_id));
	ImGui::TextDisabled("This is the map-author default.  At runtime the match-setup Weapon Source (Settings tab) "
						"decides whether this default, the lobby weapon set, or a hybrid wins.");
	// The preview follows the setting of the whole map, not this pad. Values other than 0 and 1
	// read as Prefer Map.
	const u8 src = forgeMapSettings()->weapon_source;
	const char *preview = src == 0 ? "Map Defaults -> uses this weapon"
		: src == 1 ? "Match Override -> uses lobby weapon set"
				   : "Prefer Map -> uses this (specific) weapon";
	ImGui::TextColored(ImVec4(0.7f, 0.95f, 1.0f, 1.0f), "Preview: %s", preview);
	s_int("Ammo (-1 = weapon default)", &p->ammo);
	s_check("Dual Wield", &p->dual_wield);
	s_f32("Respawn (sec, 0 = one-time pickup)", &p->respawn_sec, 0.0f, 60.0f);
	s_u8("Team Lock (0=any, 1..8)", &p->team_lock, 0, 8);
	s_combo("Respawn Effect", &p->respawn_effect, kRespawnEffect);
}

void s_spawn(forge_spawn_props *p)
{
	s_combo("Type", &p->type, kSpawnType);
	s_u8("Team", &p->team, 0, 8);
	s_int("Priority", &p->priority);
	s_f32("Facing (deg)", &p->facing_deg, 0.0f, 360.0f);
	s_f32("Zone Radius", &p->radius, 0.0f, 2000.0f);
}

void s_pickup(forge_pickup_props *p)
{
	s_text("Item ID", p->item_id, sizeof(p->item_id));
	s_int("Quantity", &p->quantity);
	s_f32("Respawn (s)", &p->respawn_sec, 0.0f, 120.0f);
	s_u8("Team Lock", &p->team_lock, 0, 8);
}

void s_light(forge_light_props *p)
{
	s_combo("Light Type", &p->type, kLightType);
	forgeEditColor("Color", p->color);
	s_f32("Intensity", &p->intensity, 0.0f, 4.0f);
	s_f32("Range", &p->range, 50.0f, 5000.0f);
	// The type combo above has already stored its choice, so the matching fields show at once.
	// Values of the other types are hidden, not cleared, and return when the type is switched
	// back.
	if (p->type == FORGE_LIGHT_SPOT) {
		s_f32("Inner Cone", &p->inner_cone_deg, 0.0f, 90.0f);
		s_f32("Outer Cone", &p->outer_cone_deg, 0.0f, 90.0f);
		s_text("Cookie Texture", p->cookie_texture, sizeof(p->cookie_texture));
	}
	if (p->type == FORGE_LIGHT_AREA) {
		s_f32("Width", &p->width, 50.0f, 1000.0f);
		s_f32("Height", &p->height, 50.0f, 1000.0f);
	}
	s_check("Cast Shadows", &p->cast_shadows);
	ImGui::SameLine();
	s_check("Night Only", &p->night_only);
}

void s_effect(forge_effect_props *p)
{
	// Unlike lights and zones, effects show the same fields for every kind.
	s_combo("Kind", &p->kind, kEffectKind);
	s_text("Asset ID", p->asset_id, sizeof(p->asset_id));
	s_check("Looping", &p->looping);
	s_f32("Intensity", &p->intensity, 0.0f, 4.0f);
	s_f32("Range", &p->range, 0.0f, 5000.0f);
	forgeEditColor("Color", p->color);
}

void s_zone(forge_zone_props *p)
{
	s_combo("Zone Type", &p->type, kZoneType);
	s_combo("Shape", &p->shape, kZoneShape);
	forgeEditVec3("Size", p->size, 1.0f);
	s_u8("Team Filter", &p->team_filter, 0, 8);
	// The box is ticked when once_or_repeat is non-zero, so non-zero stands for repeating.
	s_check("Repeating", &p->once_or_repeat);
	s_f32("Trigger Delay", &p->trigger_delay_sec, 0.0f, 10.0f);
	// Only types with settings of their own have a case. The others, and bytes that match no known
	// type, fall to the default and show just the shared fields around the switch.
	switch (p->type) {
	case FORGE_ZONE_RADIATION:
		s_f32("Damage/sec", &p->damage_per_sec, 0.0f, 200.0f);
		break;
	case FORGE_ZONE_GRAVITY:
		s_f32("Gravity Mult", &p->gravity_mult, 0.0f, 4.0f);
		forgeEditVec3("Gravity Dir", p->gravity_dir, 0.1f);
		break;
	case FORGE_ZONE_WATER:
		forgeEditVec3("Current Dir", p->current_dir, 0.1f);
		s_f32("Current Speed", &p->current_speed, 0.0f, 500.0f);
		break;
	case FORGE_ZONE_FOG:
		forgeEditColor("Fog Color", p->fog_color);
		s_f32("Fog Density", &p->fog_density, 0.0f, 1.0f);
		break;
	// The braces confine v: C++ does not let the later case labels jump past an initialised
	// variable in the same scope.
	case FORGE_ZONE_TELEPORTER: {
		s32 v = (s32)p->teleport_target_uid;
		if (ImGui::InputInt("Target UID", &v, 1, 100)) {
			// InputInt edits a signed value while the uid is unsigned. Stepping down from 0 gives
			// -1, which is stored as 0 and not as a huge uid.
			p->teleport_target_uid = v < 0 ? 0u : (u32)v;
		}
		break;
	}
	case FORGE_ZONE_SOUND:
		s_text("Sound Loop ID", p->sound_loop_id, sizeof(p->sound_loop_id));
		break;
	case FORGE_ZONE_KILL:
		s_text("Death Message", p->death_message, sizeof(p->death_message));
		break;
	default:
		break;
	}
	s_text("Channel on Enter", p->channel_on_enter, sizeof(p->channel_on_enter));
	s_text("Channel on Exit", p->channel_on_exit, sizeof(p->channel_on_exit));
}

void s_door(forge_door_props *p)
{
	s_combo("Open Direction", &p->open_dir, kDoorDir);
	s_f32("Open Speed (s)", &p->open_speed_sec, 0.1f, 10.0f);
	s_check("Auto Close", &p->auto_close);
	// The delay is shown only while the option is on and keeps its value otherwise; the key below
	// follows its own checkbox in the same way.
	if (p->auto_close) {
		s_f32("Auto Close Delay", &p->auto_close_delay_sec, 0.5f, 10.0f);
	}
	s_check("Locked", &p->locked);
	if (p->locked) {
		s_text("Key ID", p->key_id, sizeof(p->key_id));
	}
}

void s_elevator(forge_elevator_props *p)
{
	s_u8("Stops", &p->num_stops, 2, 8);
	s_f32("Speed", &p->speed_units_per_sec, 50.0f, 2000.0f);
	s_f32("Wait (s)", &p->wait_time_sec, 0.0f, 10.0f);
	s_check("Call Button", &p->call_button);
	ImGui::SameLine();
	s_check("Loop", &p->loop);
	// The slider's range does not correct a byte that is already stored, so the loop needs its own
	// limit: a stored 200 draws 8 rows, a stored 1 draws one.
	const s32 n = p->num_stops < 8 ? p->num_stops : 8;
	for (s32 i = 0; i < n; i++) {
		char label[24];
		// The generated text is also the widget's id, so the number in it keeps the rows distinct.
		// Stops count from 0, while the boss phases further down count from 1.
		snprintf(label, sizeof(label), "Stop %d Y", (int)i);
		ImGui::InputFloat(label, &p->stops_y[i], 0.0f, 0.0f, "%.3f");
	}
}

void s_switch(forge_switch_props *p)
{
	s_combo("Type", &p->type, kSwitchType);
	s_combo("Activation", &p->activation, kSwitchActivation);
	s_f32("Cooldown (s)", &p->cooldown_sec, 0.0f, 30.0f);
	s_text("Channel Out", p->channel_out, sizeof(p->channel_out));
}

void s_ai(forge_ai_props *p)
{
	s_text("Body ID", p->body_id, sizeof(p->body_id));
	s_text("Head ID", p->head_id, sizeof(p->head_id));
	s_text("Weapon ID", p->weapon_id, sizeof(p->weapon_id));
	s_combo("Behavior", &p->behavior, kBehavior);
	s_combo("Faction", &p->faction, kFaction);
	s_f32("Health x", &p->health_mult, 0.25f, 8.0f);
	s_f32("Alert Radius", &p->alert_radius, 0.0f, 5000.0f);
	s_check("Respawn", &p->respawn);
	if (p->respawn) {
		s_f32("Respawn Delay (s)", &p->respawn_delay_sec, 0.0f, 60.0f);
	}
	s_section("Boss (F5b)");
	s_check("Boss", &p->is_boss);
	// This early return makes the boss fields the end of the function: anything added after them
	// would appear for bosses only.
	if (!p->is_boss) {
		return;
	}
	s_text("Boss Name", p->boss_name, sizeof(p->boss_name));
	s_f32("Boss Scale", &p->boss_scale, 1.0f, 5.0f);
	s_u8("Phase Threshold Count", &p->num_phase_thresholds, 0, 4);
	// Same guard as for elevator stops, here with room for four: a stored 9 draws four sliders.
	const s32 n = p->num_phase_thresholds < 4 ? p->num_phase_thresholds : 4;
	for (s32 i = 0; i < n; i++) {
		char label[32];
		snprintf(label, sizeof(label), "Phase %d threshold", (int)(i + 1));
		// The threshold is kept in percent, not as a fraction; the doubled percent sign prints
		// one, so 25 shows as 25%.
		s_f32(label, &p->phase_thresholds[i], 0.0f, 100.0f, "%.0f%%");
	}
}

// Picks the member of props by the kind that forgeObjectPropsKind reports. The category alone
// would not do, since doors, elevators and switches need different fields. A new kind needs both a
// case here and a drawing function above.
void s_typeSpecific(forge_object *o)
{
	switch (forgeObjectPropsKind(o)) {
	case FORGE_PROPS_WEAPON_PAD: s_weaponPad(&o->props.weapon_pad); break;
	case FORGE_PROPS_SPAWN: s_spawn(&o->props.spawn); break;
	case FORGE_PROPS_PICKUP: s_pickup(&o->props.pickup); break;
	case FORGE_PROPS_LIGHT: s_light(&o->props.light); break;
	case FORGE_PROPS_EFFECT: s_effect(&o->props.effect); break;
	case FORGE_PROPS_ZONE: s_zone(&o->props.zone); break;
	case FORGE_PROPS_DOOR: s_door(&o->props.door); break;
	case FORGE_PROPS_ELEVATOR: s_elevator(&o->props.elevator); break;
	case FORGE_PROPS_SWITCH: s_switch(&o->props.sw); break;
	case FORGE_PROPS_AI: s_ai(&o->props.ai); break;
	default:
		// An interactable of no known kind has no fields and says nothing.
		if (o->category != FORGE_CAT_INTERACTABLE) {
			ImGui::TextDisabled("(no type-specific properties)");
		}
		break;
	}
}

} // namespace

// [SECTION] properties panel

void forgeDrawPropertiesTab(void)
{
	if (forgeSelectionCount() == 0) {
		ImGui::TextWrapped("No object selected.  Use the Catalog tab to place objects, or right-click a placed object "
						   "in-world to select it (F2: integrate with 3D picking pending).");
		return;
	}
	// With several objects selected, only the first is shown and edited by the fields.
	const u32 uid = forgeSelectionGet(0);
	forge_object *o = forgeObjectFindByUid(uid);
	// A selected uid can outlive its object, so the lookup may fail. Both early exits so far come
	// before PushID and need no PopID.
	if (!o) {
		ImGui::TextUnformatted("(stale selection)");
		return;
	}
	// With the uid in every widget id, the editing state of one object does not carry over to the
	// next when the selection changes. Each way out below this line has to call PopID.
	ImGui::PushID((int)uid);
	ImGui::Text("UID %u  -  %s  [%s]", (unsigned)o->uid, o->catalog_id, forgeCategoryName(o->category));
	if (o->from_base) {
		ImGui::SameLine();
		ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.4f, 1.0f), "[BASE]");
	}
	ImGui::Separator();
	if (o->from_base) {
		ImGui::TextDisabled("This object came from the variant's base.  Changes are stored as a delta.");
		if (ImGui::Button("Reset to Base")) {
			forgeObjectResetToBase(uid);
		}
		ImGui::SameLine();
		if (ImGui::Button("Remove Base Object (delta-delete)")) {
			// The panel stops here because o must not be used after its object is removed, and the
			// fields below all work through it.
			forgeObjectRemoveFromBase(uid);
			ImGui::PopID();
			return;
		}
		ImGui::Separator();
	}
	s_text("Label", o->label, sizeof(o->label));

	s_section("Transform");
	ImGui::InputFloat3("Position", o->pos, "%.2f");
	ImGui::InputFloat3("Rotation (deg)", o->rot, "%.2f");
	ImGui::InputFloat3("Scale", o->scale, "%.2f");

	s_section("Appearance");
	s_check("Visible", &o->visible);
	ImGui::SameLine();
	s_check("Cast Shadows", &o->cast_shadows);
	forgeEditColor("Tint", o->tint);
	s_f32("Emissive", &o->emissive, 0.0f, 1.0f);
	s_combo("Collision", &o->collision_mode, kCollision);
	// The hint is part of the number format, so team 3 reads "3 (0=neutral)".
	s_u8("Team", &o->team, 0, 8, "%d (0=neutral)");

	s_section("Type-Specific");
	s_typeSpecific(o);

	s_section("Actions");
	if (ImGui::Button("Duplicate (+1 grid)")) {
		// Duplicate, delete and deselect take no uid: they act on the selection, not just on the
		// object shown. The grid size is passed as the first of three offsets, with the other two
		// at zero.
		forgeSelectionDuplicate(forgeGetEditor()->grid_size, 0.0f, 0.0f);
	}
	ImGui::SameLine();
	if (ImGui::Button("Delete")) {
		// Nothing after this reads o, which may be gone by now. Fields added to the panel belong
		// above the actions.
		forgeSelectionDelete();
	}
	ImGui::SameLine();
	if (ImGui::Button("Deselect")) {
		forgeSelectionClear();
	}
	// The count is read afresh, so it already reflects a button pressed in this frame.
	if (forgeSelectionCount() > 1) {
		ImGui::TextDisabled("(%d selected; properties shown for first)", forgeSelectionCount());
	}

	s_section("Gizmo (F2)");
	ImGui::TextWrapped("Direct 3D gizmo handles integrate with the freefly camera; for now, edit transform numerically "
					   "above.  Grid snap is configurable in Settings.");
	ImGui::PopID();
}
