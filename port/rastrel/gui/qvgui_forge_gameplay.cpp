/*
 * The editor's "Gameplay" tab: the map's game type (structure, win
 * condition, scoring, player set-up, modifiers, HUD options and waves), the
 * boss state with a simulation, and live bot testing.
 *
 * Fields edit the records in place. A map may hold any byte in a field
 * that a combo shows: it shows empty until a choice is made. Modifier bits
 * that have no check box are kept as they are. Map texts are drawn
 * unformatted.
 *
 * Index:
 *   [SECTION] widgets
 *   [SECTION] game type
 *   [SECTION] bots
 */
#include <string.h>

#include "forgecore.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"

// [SECTION] widgets

namespace {

// In this table and the ones below, the index of a name is the byte stored in the record.
// Reordering names would change what existing maps mean, so a new name belongs at the end. Index 1
// here must stay equal to kStructureBestOfN.
const char *const kStructure[] = {"Single Round", "Best of N", "Wave-Based (PvE)", "Phase-Based"};
const char *const kWin[] = {"Score Target", "Last Alive", "Timer Expires", "Boss Killed", "Objectives Complete"};
const char *const kRole[] = {"None", "Infection", "VIP", "Juggernaut", "Horde Defender", "Gun-Game Hunter"};
// The order must agree with the FORGE_BOT_SPAWN_ constants that forgeDrawBotsTab tests, and with
// the three short names in the HUD's s_botPanel.
const char *const kSpawnMode[] = {"Any -- bots respawn at any valid spawn point (default)",
	"Spawn Near Me -- respawn within radius of the requesting player",
	"Spawn Smart -- bots aggressively seek combat (flow testing)"};

const struct {
	const char *label;
	u32 bit;
} kModifiers[] = {{"Low Gravity", 0x01}, {"One-Hit Kills", 0x02}, {"Infinite Ammo", 0x04}, {"No Radar", 0x08},
	{"Friendly Fire", 0x10}, {"No Auto-Aim", 0x20}, {"Fast Movement", 0x40}, {"Team Shuffle", 0x80}};

/* The structure value that shows the round count. */
constexpr u8 kStructureBestOfN = 1;

template <size_t N>
void s_combo(const char *label, u8 *v, const char *const (&items)[N])
{
	// ImGui::Combo writes a whole int, so it gets a local copy instead of a pointer to the byte.
	// The byte is written back only after a choice, which leaves a stored value such as 200
	// untouched while the tab is merely looked at.
	int i = *v;
	if (ImGui::Combo(label, &i, items, (int)N)) {
		*v = (u8)i;
	}
}

void s_check(const char *label, u8 *v)
{
	// Any value but 0 shows as ticked. A stored 5 stays 5 until the box is clicked, and from then
	// on the field holds 0 or 1.
	bool b = *v != 0;
	if (ImGui::Checkbox(label, &b)) {
		*v = b ? 1 : 0;
	}
}

void s_intPm(const char *label, s32 *v)
{
	// The buttons step by 1, or by 100 with Ctrl held. No range is applied, so a negative number
	// that is typed goes into the record as it is.
	ImGui::InputInt(label, v, 1, 100);
}

void s_waves(forge_gametype *g)
{
	forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 5);
	ImGui::SeparatorText("Waves (F5b Wave Spawner)");
	// Both buttons come before the count is read for the table, so an added or cleared wave shows
	// in the same frame.
	if (ImGui::Button("Add Wave")) {
		forgeGameplayAddWave();
	}
	ImGui::SameLine();
	if (ImGui::Button("Clear Waves")) {
		// Just the count is reset. The old records stay in the array until forgeGameplayAddWave
		// zeroes a slot to use it again.
		g->num_waves = 0;
	}
	// When BeginTable returns false, EndTable must not be called, hence the early return.
	if (!ImGui::BeginTable("waves", 9, ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable)) {
		return;
	}
	static const char *const cols[] = {"#", "Enemy", "Count", "Scale", "HP x", "Delay", "Interm.", "Zone UID", "Boss?"};
	for (const char *c : cols) {
		ImGui::TableSetupColumn(c);
	}
	ImGui::TableHeadersRow();
	// A count read from a map is bounded by the records there are.
	const s32 n = g->num_waves < 0 ? 0 : (g->num_waves > FORGE_MAX_WAVES ? FORGE_MAX_WAVES : g->num_waves);
	for (s32 i = 0; i < n; i++) {
		forge_wave *w = &g->waves[i];
		// The "##" labels are the same in every row. The row index on the ID stack keeps them
		// apart, so that an edit in one row does not reach another.
		ImGui::PushID(i);
		ImGui::TableNextRow();
		ImGui::TableNextColumn();
		ImGui::Text("%d", (int)(i + 1));
		ImGui::TableNextColumn();
		// A width of -1 stretches the field to the right edge of its cell.
		ImGui::SetNextItemWidth(-1.0f);
		ImGui::InputText("##enemy", w->enemy_catalog_id, sizeof(w->enemy_catalog_id));
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		ImGui::InputInt("##count", &w->enemy_count, 1, 100);
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		// Steps of 0 leave out the plus and minus buttons, which saves room in the narrow column.
		ImGui::InputFloat("##scale", &w->enemy_scale, 0.0f, 0.0f, "%.3f");
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		ImGui::InputFloat("##hp", &w->enemy_health_mult, 0.0f, 0.0f, "%.3f");
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		ImGui::InputFloat("##delay", &w->spawn_delay_sec, 0.0f, 0.0f, "%.3f");
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		ImGui::InputFloat("##interm", &w->intermission_sec, 0.0f, 0.0f, "%.3f");
		ImGui::TableNextColumn();
		ImGui::SetNextItemWidth(-1.0f);
		// InputInt works on a signed int; InputScalar with the U32 type keeps uids above
		// 2147483647 readable and editable.
		ImGui::InputScalar("##zone", ImGuiDataType_U32, &w->spawn_zone_uid, nullptr, nullptr);
		ImGui::TableNextColumn();
		s_check("##boss", &w->is_boss);
		ImGui::PopID();
	}
	ImGui::EndTable();
}

void s_boss(void)
{
	ImGui::SeparatorText("Boss State (runtime)");
	forge_boss_state *b = forgeBossState();
	if (b->active) {
		ImGui::Text("Active: '%s'", b->name);
		// The test avoids a division by zero when the boss has no maximum health; the bar is then
		// empty. With 250 of 500 it stands at 0.5.
		const f32 frac = b->max_health > 0.0f ? b->current_health / b->max_health : 0.0f;
		ImGui::ProgressBar(frac, ImVec2(-1.0f, 0.0f));
		// current_phase counts from 0 and is shown from 1, so a stored 0 reads as phase 1.
		ImGui::Text("HP %.0f / %.0f (phase %d/%d)", b->current_health, b->max_health, (int)b->current_phase + 1,
			(int)b->num_phases);
		if (ImGui::Button("Damage 50 HP")) {
			forgeBossApplyDamage(b->chr_uid, 50.0f);
		}
	} else {
		ImGui::TextDisabled("No boss currently active.");
	}
	if (ImGui::Button("Simulate: Activate Boss (HP=500)")) {
		// Static storage keeps the pointer valid after this function returns. The 3 in the call is
		// the length of this array and must change with it.
		static const f32 phases[3] = {75.0f, 50.0f, 25.0f};
		forgeBossSetActive(1, "Simulated Boss", 500.0f, phases, 3);
	}
}

} // namespace

void forgeGameplayAddWave(void)
{
	forge_gametype *g = forgeGameType();
	// A full list or a negative count leaves the map unchanged; either one would put the new
	// record outside the array.
	if (g->num_waves < 0 || g->num_waves >= FORGE_MAX_WAVES) {
		return;
	}
	forge_wave *w = &g->waves[g->num_waves];
	// The slot may still hold a wave from before "Clear Waves". Zeroing it also sets the fields
	// not named below, so a new wave has zone uid 0 and is not a boss.
	memset(w, 0, sizeof(*w));
	w->in_use = 1;
	w->enemy_count = 4;
	w->enemy_scale = 1.0f;
	w->enemy_health_mult = 1.0f;
	// The speed factor has no column in the wave table, so its starting value has to be set here.
	w->enemy_speed_mult = 1.0f;
	w->spawn_delay_sec = 1.0f;
	w->intermission_sec = 10.0f;
	forgeCopyStr(w->enemy_catalog_id, "base:ai_guard_zozevo", sizeof(w->enemy_catalog_id));
	g->num_waves++;
}

// [SECTION] game type

void forgeDrawGameTypeTab(void)
{
	forge_gametype *g = forgeGameType();
	ImGui::InputText("Name", g->name, sizeof(g->name));
	ImGui::InputTextMultiline("Description", g->description, sizeof(g->description), ImVec2(-1.0f, 60.0f));
	s_combo("Structure", &g->structure, kStructure);
	// Tested right after the combo, so the slider appears in the frame the choice is made. The
	// round count keeps its value while the slider is hidden.
	if (g->structure == kStructureBestOfN) {
		// SliderScalar reads its limits through untyped pointers, so both must have the type named
		// in the call, here u8.
		const u8 lo = 1, hi = 9;
		ImGui::SliderScalar("Rounds", ImGuiDataType_U8, &g->num_rounds, &lo, &hi, "%d");
	}
	s_combo("Win Condition", &g->win_condition, kWin);
	s_intPm("Score Limit", &g->score_limit);
	s_intPm("Time Limit (sec)", &g->time_limit_sec);

	// This anchor and the ones below carry the payloads of the Gameplay sidebar rows, and each
	// stands right before its heading so that the heading lands at the top of the view.
	forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 1);
	ImGui::SeparatorText("Scoring");
	s_intPm("Per Kill", &g->score_per_kill);
	s_intPm("Per Headshot", &g->score_per_headshot);
	s_intPm("Per Objective", &g->score_per_objective);
	s_intPm("Per Survive Sec", &g->score_per_survive_sec);

	forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 2);
	ImGui::SeparatorText("Player Setup");
	ImGui::InputText("Starting Weapon", g->starting_weapon, sizeof(g->starting_weapon));
	// The limits bound dragging. A map's value outside them is shown and kept until the slider is
	// used, and Ctrl+click lets the user type one.
	ImGui::SliderFloat("Health x", &g->health_mult, 0.25f, 8.0f, "%.3f");
	s_combo("Role Mode", &g->role_mode, kRole);

	forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 3);
	ImGui::SeparatorText("Modifiers");
	for (size_t i = 0; i < sizeof(kModifiers) / sizeof(kModifiers[0]); i++) {
		// Odd entries join the line of the entry before them, so the eight boxes fill four lines
		// of two.
		if (i % 2) {
			ImGui::SameLine(240.0f * qvguiScaleFactor());
		}
		bool on = (g->modifier_flags & kModifiers[i].bit) != 0;
		if (ImGui::Checkbox(kModifiers[i].label, &on)) {
			// Only the clicked bit changes: with 0x0A set (One-Hit Kills and No Radar), clearing
			// 0x02 gives 0x0A & ~0x02 = 0x08.
			g->modifier_flags = on ? (g->modifier_flags | kModifiers[i].bit) : (g->modifier_flags & ~kModifiers[i].bit);
		}
	}

	forgeScrollAnchorMaybe(FORGE_TAB_GAMEPLAY, 4);
	ImGui::SeparatorText("HUD");
	s_check("Wave Counter", &g->show_wave_counter);
	ImGui::SameLine(240.0f * qvguiScaleFactor());
	s_check("Boss Bar", &g->show_boss_bar);
	s_check("Role Indicator", &g->show_role_indicator);
	ImGui::SameLine(240.0f * qvguiScaleFactor());
	s_check("Survival Timer", &g->show_survival_timer);

	s_waves(g);
	s_boss();
}

// [SECTION] bots

void forgeDrawBotsTab(void)
{
	forge_bot_settings *b = forgeBotSettings();
	ImGui::SeparatorText("Live Bot Testing");
	ImGui::TextWrapped("Spawn bots on-the-fly without a match restart.  Active bots fight; frozen bots hold their "
					   "spawn spot so you can validate placement without combat noise.  Spawn-mode controls respawn "
					   "behaviour.");
	ImGui::Text("Active: %d    Frozen: %d    Global freeze: %s", (int)b->active_count, (int)b->frozen_count,
		b->all_frozen ? "yes" : "no");

	ImGui::SeparatorText("Add / Remove");
	if (ImGui::Button("+ Add Active Bot", ImVec2(-1.0f, 0.0f))) {
		// An argument of 1 asks for an active bot and 0 for a frozen one.
		forgeBotAddRequest(1);
	}
	if (ImGui::Button("+ Add Frozen Bot", ImVec2(-1.0f, 0.0f))) {
		forgeBotAddRequest(0);
	}
	if (ImGui::Button("Remove All Bots", ImVec2(-1.0f, 0.0f))) {
		forgeBotRemoveAll();
	}

	ImGui::SeparatorText("Freeze State");
	// The checkbox works on a copy, and the change goes through forgeBotFreezeAll instead of being
	// written to the flag. The spawn mode below is edited in place.
	bool frozen = b->all_frozen != 0;
	if (ImGui::Checkbox("Freeze all bots (hold positions)", &frozen)) {
		forgeBotFreezeAll(frozen ? 1 : 0);
	}
	ImGui::TextDisabled("Frozen bots keep their spawn coords fixed -- useful for validating team-spawn zones and LoS "
						"to key pads.");

	ImGui::SeparatorText("Spawn Mode");
	s_combo("Mode", &b->spawn_mode, kSpawnMode);
	// Just the setting of the chosen mode is shown; the other one keeps its value for when its
	// mode is picked again.
	if (b->spawn_mode == FORGE_BOT_SPAWN_NEAR_ME) {
		ImGui::SliderFloat("Near-Me Radius (units)", &b->near_me_radius, 100.0f, 5000.0f, "%.0f");
		ImGui::TextDisabled("Bots respawn within this radius of the requesting player.  Useful for testing "
							"contested-area flow.");
	} else if (b->spawn_mode == FORGE_BOT_SPAWN_SMART) {
		ImGui::SliderFloat("Smart Aggression", &b->smart_aggression, 0.0f, 1.0f, "%.2f");
		ImGui::TextDisabled("0 = passive roam, 1 = full sprint at the nearest human.  Higher values surface "
							"combat-flow issues faster.");
	}

	ImGui::SeparatorText("Bot Defaults");
	ImGui::InputText("Default Body ID", b->default_body_id, sizeof(b->default_body_id));
	// The field takes any text. The names in the hint below are not checked here.
	ImGui::InputText("Difficulty", b->default_difficulty, sizeof(b->default_difficulty));
	ImGui::TextDisabled("valid difficulties: meat, easy, normal, hard, velnar, vantis");

	ImGui::SeparatorText("Runtime Hook Status");
	ImGui::TextDisabled("Pending engine sync: +%d active  +%d frozen  %d remove-all", b->pending_add_active,
		b->pending_add_frozen, b->pending_remove_all);
	ImGui::TextDisabled("Engine botmgr wire (allocate / remove / freeze) is a follow-up polish pass.  Current session "
						"captures intent + logs.");
}
