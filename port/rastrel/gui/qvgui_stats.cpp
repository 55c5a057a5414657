/*
 * The player statistics panel. Every number is read from the statistics
 * store each frame it is drawn (a key never recorded reads 0), and the
 * achievements from their fixed list, so the panel shows what the last
 * match or mission left without a refresh of its own and never writes to
 * the store. It stands where the main menu stands, over the menu's Stats
 * view, which draws it while the panel is open and goes back to the top
 * level once it reports itself closed.
 *
 * Index:
 *   [SECTION] tables and state
 *   [SECTION] text helpers
 *   [SECTION] tabs
 *   [SECTION] panel
 *   [SECTION] main menu entry points
 */
#include "qvgui_stats.h"

#include <stdarg.h>
#include <stdio.h>

#include "achievements.h"
#include "playerstats.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"

#define SOUND_TAB_WRAP 0
#define SOUND_TAB_BUTTON 2
#define SOUND_CLOSE 13

#define STATS_WEAPON_COUNT 33
#define STATS_MODE_COUNT 6

// [SECTION] tables and state

namespace {

struct StatsDisplay {
	const char *key; // the part after "kills.weapon." / "kills.mode." and the like
	const char *name;
};

const StatsDisplay s_WeaponDisplay[STATS_WEAPON_COUNT] = {
	{ "raduvu2", "Raduvu 2" },
	{ "raduvu2_sil", "Raduvu 2 (Silencer)" },
	{ "raduvu2_scope", "Raduvu 2 (Scope)" },
	{ "dorave4", "DorAve 4" },
	{ "veravo", "Veravo" },
	{ "phoenix", "Zevidiz" },
	{ "ro357", "RO357 Magnum" },
	{ "ro357lx", "RO357-LX" },
	{ "voz150", "VOZ150" },
	{ "cyclone", "Cyclone" },
	{ "vuzivero", "Vuzivero NTG" },
	{ "rcp120", "RCP-120" },
	{ "laptopgun", "Laptop Gun" },
	{ "dragon", "Dragon" },
	{ "k7avenger", "K7 Avenger" },
	{ "ar34", "AR34" },
	{ "vudavarirud", "VudavArirud" },
	{ "shotgun", "Shotgun" },
	{ "reaper", "Reaper" },
	{ "sniperrifle", "Sniper Rifle" },
	{ "vazadiro", "Vazadiro XR-20" },
	{ "devastator", "Roderivira" },
	{ "rocketlauncher", "Rocket Launcher" },
	{ "slayer", "Ruvova" },
	{ "combatknife", "Combat Knife" },
	{ "crossbow", "Crossbow" },
	{ "tranquilizer", "Tranquilizer" },
	{ "grenade", "Grenade" },
	{ "nbomb", "N-Bomb" },
	{ "timedmine", "Timed Mine" },
	{ "proximitymine", "Proximity Mine" },
	{ "remotemine", "Remote Mine" },
	{ "laser", "Laser" },
};

const StatsDisplay s_ModeDisplay[STATS_MODE_COUNT] = {
	{ "combat", "Combat" },
	{ "hold_briefcase", "Hold the Briefcase" },
	{ "hacker_central", "Hacker Central" },
	{ "pop_a_cap", "Dev i Viv" },
	{ "king_of_hill", "King of the Hill" },
	{ "capture_case", "Capture the Case" },
};

bool s_StatsOpen = false;
s32 s_StatsTab = QVGUI_STATS_TAB_OVERVIEW;
// Set by Show: the window takes the focus, and the key that opened it is not read again.
bool s_StatsFirstFrame = false;

// [SECTION] text helpers

/* All text goes through TextUnformatted: what is drawn is exactly what was formatted. */
void st_text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void st_text(const char *fmt, ...)
{
	char buf[256];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	ImGui::TextUnformatted(buf);
}

void st_textColoured(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

void st_disabled(const char *text)
{
	st_textColoured(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], text);
}

u64 st_stat(const char *fmt, const char *part)
{
	char key[STATS_KEY_LEN];
	snprintf(key, sizeof(key), fmt, part);
	return statGet(key);
}

/* A two-column block: a disabled caption, a separator, then label and value rows. */
bool st_beginBlock(const char *caption, const char *id, f32 contentW)
{
	st_disabled(caption);
	ImGui::Separator();
	if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_None)) {
		return false;
	}
	ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 0.55f * contentW);
	ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
	return true;
}

void st_endBlock(void)
{
	ImGui::EndTable();
	ImGui::Spacing();
}

void st_row(const char *label, const char *value)
{
	ImGui::TableNextRow();
	ImGui::TableNextColumn();
	ImGui::TextUnformatted(label);
	ImGui::TableNextColumn();
	ImGui::TextUnformatted(value);
}

void st_rowCount(const char *label, u64 value)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "%llu", (unsigned long long)value);
	st_row(label, buf);
}

/* "%.1f%%" of part x 100 / whole, or "--" when whole is 0. */
void st_rowPercent(const char *label, u64 part, u64 whole)
{
	char buf[32];
	if (whole == 0) {
		snprintf(buf, sizeof(buf), "--");
	} else {
		snprintf(buf, sizeof(buf), "%.1f%%", (double)part * 100.0 / (double)whole);
	}
	st_row(label, buf);
}

void st_rowDuration(const char *label, u64 seconds)
{
	char buf[48];
	st_row(label, formatDuration(seconds, buf, sizeof(buf)));
}

// [SECTION] tabs

void st_tabOverview(f32 contentW)
{
	const u64 kills = statGet("kills.total");
	const u64 deaths = statGet("deaths.total");
	if (st_beginBlock("Combat", "##overview_stats", contentW)) {
		st_rowCount("Total Kills", kills);
		st_rowCount("Total Deaths", deaths);
		char kd[32];
		snprintf(kd, sizeof(kd), "%.2f", deaths ? (double)kills / (double)deaths : (double)kills);
		st_row("K/D Ratio", kd);
		st_rowCount("Suicides", statGet("deaths.suicide"));
		st_endBlock();
	}
	const u64 shots = statGet("shots.total");
	const u64 heads = statGet("shots.headshot");
	if (st_beginBlock("Accuracy", "##accuracy_stats", contentW)) {
		const u64 hits = statGet("mp.shots_hit");
		st_rowCount("Total Shots", shots);
		st_rowCount("Shots Hit", hits);
		st_rowPercent("Hit %", hits, shots);
		st_rowCount("Headshots", heads);
		st_rowPercent("Headshot %", heads, shots);
		st_endBlock();
	}
	if (st_beginBlock("Opponents", "##opponent_stats", contentW)) {
		st_rowCount("Kills vs Bots", statGet("kills.vs_bot"));
		st_rowCount("Kills vs Players", statGet("kills.vs_player"));
		st_rowCount("Deaths by Bots", statGet("deaths.by_bot"));
		st_rowCount("Deaths by Players", statGet("deaths.by_player"));
		st_endBlock();
	}
	if (st_beginBlock("Combat Simulator", "##mp_stats", contentW)) {
		const u64 won = statGet("mp.matches_won");
		const u64 lost = statGet("mp.matches_lost");
		st_rowCount("Matches Played", statGet("matches.played"));
		st_rowCount("Matches Won", won);
		st_rowCount("Matches Lost", lost);
		// Saturating: two counts near the top must not wrap to a small whole.
		const u64 decided = won + lost < won ? ~0ull : won + lost;
		st_rowPercent("Win Rate", won, decided);
		st_rowDuration("Time Played", statGet("mp.time_played_seconds"));
		st_rowCount("Damage Dealt", statGet("mp.damage_dealt"));
		st_rowCount("Damage Taken", statGet("mp.damage_received"));
		char dist[48];
		snprintf(dist, sizeof(dist), "%llu units", (unsigned long long)statGet("mp.distance_units"));
		st_row("Distance", dist);
		st_endBlock();
	}
	if (st_beginBlock("Solo Missions", "##solo_stats", contentW)) {
		st_rowCount("Missions Completed", statGet("solo.missions_completed"));
		st_rowCount("Missions Failed", statGet("solo.mission_failures"));
		st_rowDuration("Time Played", statGet("solo.time_played_seconds"));
		st_endBlock();
	}
	if (st_beginBlock("World Interaction", "##world_stats", contentW)) {
		st_rowCount("Items Picked Up", statGet("items.picked_up"));
		st_rowCount("  Weapons", statGet("weapons_picked_up"));
		st_rowCount("  Ammo Crates", statGet("ammo_crates_picked_up"));
		st_rowCount("  Shields", statGet("shields_picked_up"));
		st_rowCount("  Keys", statGet("keys_picked_up"));
		st_rowCount("Doors Opened", statGet("doors.opened"));
		st_endBlock();
	}
}

void st_tabWeapons(void)
{
	struct Row {
		s32 weapon;
		u64 kills, shots;
	} rows[STATS_WEAPON_COUNT];
	s32 n = 0;
	for (s32 i = 0; i < STATS_WEAPON_COUNT; i++) {
		const u64 kills = st_stat("kills.weapon.%s", s_WeaponDisplay[i].key);
		const u64 shots = st_stat("shots.weapon.%s", s_WeaponDisplay[i].key);
		if (kills || shots) {
			rows[n++] = { i, kills, shots };
		}
	}
	if (n == 0) {
		st_disabled("No weapon stats recorded yet.");
		return;
	}
	// Exchange sort, most kills first: each later row with more kills is swapped into place i.
	for (s32 i = 0; i < n; i++) {
		for (s32 j = i + 1; j < n; j++) {
			if (rows[j].kills > rows[i].kills) {
				const Row t = rows[i];
				rows[i] = rows[j];
				rows[j] = t;
			}
		}
	}
	if (!ImGui::BeginTable("##weapon_table", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
		return;
	}
	ImGui::TableSetupColumn("Weapon", ImGuiTableColumnFlags_WidthStretch);
	ImGui::TableSetupColumn("Kills", ImGuiTableColumnFlags_WidthFixed, 80.0f);
	ImGui::TableSetupColumn("Shots", ImGuiTableColumnFlags_WidthFixed, 80.0f);
	ImGui::TableHeadersRow();
	for (s32 i = 0; i < n; i++) {
		ImGui::TableNextRow();
		ImGui::TableNextColumn();
		ImGui::TextUnformatted(s_WeaponDisplay[rows[i].weapon].name);
		ImGui::TableNextColumn();
		st_text("%llu", (unsigned long long)rows[i].kills);
		ImGui::TableNextColumn();
		st_text("%llu", (unsigned long long)rows[i].shots);
	}
	ImGui::EndTable();
}

void st_tabModes(void)
{
	s32 added = 0;
	if (ImGui::BeginTable("##mode_table", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH)) {
		ImGui::TableSetupColumn("Mode", ImGuiTableColumnFlags_WidthStretch);
		ImGui::TableSetupColumn("Kills", ImGuiTableColumnFlags_WidthFixed, 80.0f);
		ImGui::TableSetupColumn("Deaths", ImGuiTableColumnFlags_WidthFixed, 80.0f);
		ImGui::TableHeadersRow();
		for (s32 i = 0; i < STATS_MODE_COUNT; i++) {
			const u64 kills = st_stat("kills.mode.%s", s_ModeDisplay[i].key);
			const u64 deaths = st_stat("deaths.mode.%s", s_ModeDisplay[i].key);
			if (!kills && !deaths) {
				continue;
			}
			added++;
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			ImGui::TextUnformatted(s_ModeDisplay[i].name);
			ImGui::TableNextColumn();
			st_text("%llu", (unsigned long long)kills);
			ImGui::TableNextColumn();
			st_text("%llu", (unsigned long long)deaths);
		}
		ImGui::EndTable();
	}
	if (added == 0) {
		st_disabled("No mode stats recorded yet.");
	}
}

void st_tabAchievements(f32 contentW)
{
	const s32 total = achievementGetCount();
	s32 unlocked = 0;
	for (s32 i = 0; i < total; i++) {
		const achievement_def_t *a = achievementGetByIndex(i);
		unlocked += a && achievementIsUnlocked(a->id) ? 1 : 0;
	}
	st_text("Achievements: %d / %d", unlocked, total);
	ImGui::Separator();
	ImGui::Spacing();
	for (s32 i = 0; i < total; i++) {
		const achievement_def_t *a = achievementGetByIndex(i);
		if (!a) {
			continue;
		}
		const bool done = achievementIsUnlocked(a->id) != 0;
		ImGui::PushID(i);
		if (done) {
			st_textColoured(ImVec4(0.3f, 1.0f, 0.5f, 1.0f), "[+]");
		} else {
			st_textColoured(ImVec4(0.5f, 0.5f, 0.5f, 1.0f), "[ ]");
		}
		ImGui::SameLine();
		ImGui::TextUnformatted(a->name ? a->name : "");
		char desc[192];
		snprintf(desc, sizeof(desc), "  %s", a->description ? a->description : "");
		st_disabled(desc);
		const u64 value = statGet(a->stat_key);
		// A goal of 0 has nothing to measure against: its bar stays empty.
		f32 frac = 0.0f;
		if (a->threshold > 0) {
			frac = value >= a->threshold ? 1.0f : (f32)((double)value / (double)a->threshold);
		}
		// An empty overlay, not none: without one the bar would print its percentage.
		ImGui::ProgressBar(frac, ImVec2(0.6f * contentW, 0.0f), done ? "Complete" : "");
		ImGui::SameLine();
		st_text("%llu / %llu", (unsigned long long)value, (unsigned long long)a->threshold);
		ImGui::Spacing();
		ImGui::PopID();
	}
}

void st_setTab(s32 tab, s32 sound)
{
	s_StatsTab = tab;
	qvguiPlaySound(sound);
}

} // namespace

// [SECTION] panel

extern "C" {

const char *formatDuration(u64 seconds, char *out, size_t cap)
{
	const unsigned long long s = (unsigned long long)seconds;
	if (s >= 3600) {
		snprintf(out, cap, "%lluh %llum", s / 3600, s % 3600 / 60);
	} else if (s < 60) {
		snprintf(out, cap, "%llus", s);
	} else {
		snprintf(out, cap, "%llum %llus", s / 60, s % 60);
	}
	return out;
}

void qvguiMenuStatsShow(void)
{
	s_StatsOpen = true;
	s_StatsTab = QVGUI_STATS_TAB_OVERVIEW;
	s_StatsFirstFrame = true;
}

void qvguiMenuStatsHide(void)
{
	s_StatsOpen = false;
}

s32 qvguiMenuStatsIsVisible(void)
{
	return s_StatsOpen ? 1 : 0;
}

s32 qvguiMenuStatsGetTab(void)
{
	return s_StatsTab;
}

void qvguiMenuStatsRender(void)
{
	if (!s_StatsOpen) {
		return;
	}
	const f32 scale = qvguiScaleFactor();
	f32 x = 0, y = 0, w = 0, h = 0;
	if (!qvguiMenuWindowBegin("##stats_viewer", &x, &y, &w, &h)) {
		return;
	}
	const bool first = s_StatsFirstFrame;
	s_StatsFirstFrame = false;
	if (first) {
		ImGui::SetWindowFocus();
	}
	qvguiDrawQvDialog(x, y, w, h, "Player Statistics", 1);
	// On a small display the frame's own title band is the taller: the tabs stay below it.
	qvguiSetCursorBelowTitle(ImMax(39.0f * scale, qvguiDialogTitleHeight(h)));

	if (!first) {
		if (qvguiMenuTabPrevPressed()) {
			st_setTab((s_StatsTab + QVGUI_STATS_TAB_COUNT - 1) % QVGUI_STATS_TAB_COUNT, SOUND_TAB_WRAP);
		} else if (qvguiMenuTabNextPressed()) {
			st_setTab((s_StatsTab + 1) % QVGUI_STATS_TAB_COUNT, SOUND_TAB_WRAP);
		}
	}

	static const char *const tabs[QVGUI_STATS_TAB_COUNT] = { "Overview", "Weapons", "Modes", "Achievements" };
	const f32 pad = ImGui::GetStyle().WindowPadding.x;
	const f32 contentW = w - 2.0f * pad;
	// The row starts at the theme's inset, which may lie right of the padding: it keeps to what is left.
	const f32 tabW = ImMin(contentW, ImGui::GetContentRegionAvail().x) / 4.0f - 4.0f;
	for (s32 i = 0; i < QVGUI_STATS_TAB_COUNT; i++) {
		if (i > 0) {
			ImGui::SameLine(0.0f, 4.0f);
		}
		const bool selected = i == s_StatsTab;
		if (selected) {
			ImGui::PushStyleColor(ImGuiCol_Button, qvguiPalImU32(1, 200));
		}
		const bool pressed = ImGui::Button(tabs[i], ImVec2(tabW, 24.0f * scale));
		if (selected) {
			ImGui::PopStyleColor();
		}
		if (pressed) {
			st_setTab(i, SOUND_TAB_BUTTON);
		}
	}
	ImGui::Separator();

	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	if (ImGui::BeginChild("##stats_body", ImVec2(contentW, bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_NavFlattened)) {
		switch (s_StatsTab) {
		case QVGUI_STATS_TAB_WEAPONS: st_tabWeapons(); break;
		case QVGUI_STATS_TAB_MODES: st_tabModes(); break;
		case QVGUI_STATS_TAB_ACHIEVEMENTS: st_tabAchievements(contentW); break;
		default: st_tabOverview(contentW); break;
		}
	}
	ImGui::EndChild();

	bool close = false;
	if (qvguiBeginActionBar("##stats_ab")) {
		// Focused once shown: the accept that opened the panel does not close it.
		close = qvguiActionBarButton("Close", first ? 0 : 1, 160.0f * scale) != 0;
	}
	qvguiEndActionBar();
	if (close || (!first && qvguiMenuCancelPressed())) {
		qvguiPlaySound(SOUND_CLOSE);
		s_StatsOpen = false;
	}
	ImGui::End();
}

// [SECTION] main menu entry points

void qvguiStatsPanelShow(void)
{
	qvguiMenuStatsShow();
}

void qvguiStatsPanelHide(void)
{
	qvguiMenuStatsHide();
}

s32 qvguiStatsPanelRender(f32 scale)
{
	(void)scale;
	qvguiMenuStatsRender();
	return qvguiMenuStatsIsVisible();
}
}
