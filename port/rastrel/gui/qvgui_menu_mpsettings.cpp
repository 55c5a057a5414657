/*
 * Match settings: the team names, the soundtrack summary, the tune
 * selection and the per-player handicaps of the combat simulator, drawn in
 * place of their console dialogs.
 *
 * Team names are edited in 16-byte buffers seeded from the setup each time
 * the screen opens and written back (cut to 11 characters by the bridge)
 * on Enter or when a field loses focus after an edit. The swatches and
 * colour names are the one team table the room, the HUD and the end
 * screens draw.
 *
 * The tune screen lists the unlocked base tracks and the mod music of the
 * asset catalog; choosing a row adds or removes its catalog id in the
 * audio layer's mod playlist (at most 16 ids; a refused addition still
 * answers with the sound and the room update). The catalog lists are
 * filled when the screen opens and whenever the catalog's generation
 * changes; they borrow the entries' texts, which stay valid within one
 * generation. At most 128 base and 64 mod entries are listed; the rest are
 * counted in one warning per generation. When the local player leads a
 * network room, every playlist change is sent to the room.
 *
 * A preview plays a base track as menu music or a mod file on the mod
 * music player until another row is previewed, the same row's button is
 * pressed again or the screen is left; leaving it, or opening it again
 * after something else popped it, starts the menu's own music again.
 *
 * Handicaps are percentages of damage received over the player
 * configurations' 0-255 scale, where 128 is 100 %.
 *
 * Index:
 *   [SECTION] shared
 *   [SECTION] team names
 *   [SECTION] soundtrack
 *   [SECTION] tune lists
 *   [SECTION] tune preview and room update
 *   [SECTION] tune selection
 *   [SECTION] handicaps
 *   [SECTION] registration
 */
#include "qvgui_menu_adaptors.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "assetcatalog.h"
#include "audio.h"
#include "fs.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/music.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_CONFIRM 3
#define SOUND_VALUE 10
#define SOUND_BACK 13

#define TITLE_BAR 39.0f
#define TEAM_COUNT 8
#define TEAM_NAME_BUF 16
#define BASE_TRACKS_MAX 128
#define MOD_TRACKS_MAX 64
#define MUSIC_CATEGORY 1
/* The row ids of the selected list stay clear of the library's. */
#define SELECTED_ID_BASE 2000

static bool s_Registered = false;

// [SECTION] shared

static ImVec4 s_titleGlow(void)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(0xFF));
}

/* The standard screen with "back" as its back edge; head runs on every
 * shown frame before the back check, leave before every close. */
static s32 s_renderScreen(struct menudialog *dialog, const QvguiStdScreen &sc, void (*head)(bool appearing),
		void (*body)(void), void (*leave)(void))
{
	const QvguiStdScreenHooks hooks{ head,
		[](void *c, f32, bool) {
			(*(void (**)(void))c)();
			return true;
		},
		(void *)&body, leave };
	return mp_RenderStandardScreenHooked(dialog, sc, hooks);
}

// [SECTION] team names

static char s_TeamNameBuf[TEAM_COUNT][TEAM_NAME_BUF];
static bool s_TeamNameBufSeeded = false;

static void tn_SeedBuffers(void)
{
	for (s32 t = 0; t < TEAM_COUNT; t++) {
		qvguiMpsTeamNameGet(t, s_TeamNameBuf[t], TEAM_NAME_BUF);
	}
	s_TeamNameBufSeeded = true;
}

static void tn_CommitBuffer(s32 team)
{
	if (team >= 0 && team < TEAM_COUNT) {
		qvguiMpsTeamNameSet(team, s_TeamNameBuf[team]);
	}
}

static ImVec4 s_teamSwatch(s32 team)
{
	const u32 c = qvguiHudGetTeamColor(team);
	return ImVec4((f32)((c >> 24) & 0xFF) / 255.0f, (f32)((c >> 16) & 0xFF) / 255.0f, (f32)((c >> 8) & 0xFF) / 255.0f,
			(f32)(c & 0xFF) / 255.0f);
}

static void s_teamNamesHead(bool appearing)
{
	if (appearing) {
		// Names changed elsewhere since the last visit show up.
		tn_SeedBuffers();
	}
}

static void s_teamNamesBody(void)
{
	const f32 s = qvguiScaleFactor();
	ImGui::TextDisabled("Edit team labels shown on the scoreboard. 11 chars max.");
	ImGui::Spacing();
	for (s32 t = 0; t < TEAM_COUNT; t++) {
		ImGui::PushID(t);
		const ImVec4 swatch = s_teamSwatch(t);
		ImGui::ColorButton("##swatch", swatch,
				ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
				ImVec2(18.0f * s, 18.0f * s));
		ImGui::SameLine();
		ImGui::TextColored(swatch, "%s", qvguiHudGetTeamName(t));
		ImGui::SameLine((24.0f + 18.0f + 92.0f) * s);
		ImGui::SetNextItemWidth(220.0f * s);
		if (ImGui::InputText("##name", s_TeamNameBuf[t], TEAM_NAME_BUF, ImGuiInputTextFlags_EnterReturnsTrue)) {
			tn_CommitBuffer(t);
			qvguiPlaySound(SOUND_VALUE);
		} else if (ImGui::IsItemDeactivatedAfterEdit()) {
			tn_CommitBuffer(t);
		}
		ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
		ImGui::PopID();
	}
	if (!s_TeamNameBufSeeded) {
		tn_SeedBuffers();
	}
}

extern "C" s32 renderTeamNames(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const QvguiStdScreen sc = { "##qvms_teamnames", "Team Names", 0.56f, 0.72f, "##qvms_teamnames_body",
		"##qvms_teamnames_ab", MENU_TYPE_MP_TEAMNAMES, "back" };
	return s_renderScreen(dialog, sc, s_teamNamesHead, s_teamNamesBody, nullptr);
}

// [SECTION] soundtrack

/* What plays at the next match: the mod playlist when it has entries, else the console's choice. */
static const char *s_currentTrackText(char *buf, size_t n)
{
	const s32 count = audioGetModPlaylistCount();
	if (count > 1) {
		snprintf(buf, n, "%d mod tracks (%s)", count, audioGetModShuffle() ? "shuffle" : "sequential");
		return buf;
	}
	if (count == 1) {
		const asset_entry *e = assetCatalogResolve(audioGetModPlaylistEntry(0));
		if (e && e->type == ASSET_AUDIO && e->ext.audio.name[0]) {
			return qvguiAdaptCopyText(e->ext.audio.name, buf, n);
		}
	}
	const char *console = pc_GetDynTextWithParam(mpMenuTextCurrentTrack, 0);
	return qvguiAdaptCopyText(console[0] ? console : "---", buf, n);
}

static void s_soundtrackBody(void)
{
	const f32 s = qvguiScaleFactor();
	char text[128];
	ImGui::TextColored(s_titleGlow(), "Current Track:");
	ImGui::SameLine();
	ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.3f, 1.0f), "%s", s_currentTrackText(text, sizeof(text)));

	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	const char *tune = pc_GetDynTextWithParam(mpMenuTextSelectTuneOrTunes, 0);
	qvguiAdaptCopyText(tune[0] ? tune : "Select Tune", text, sizeof(text));
	if (ImGui::Selectable(text, false, 0, ImVec2(0.0f, 36.0f * s))) {
		qvguiPlaySound(SOUND_CONFIRM);
		menuGraphFirePushDialog(MENU_TYPE_MP_SOUNDTRACK, "select_music", &g_MpSelectTunesMenuDialog);
	}

	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	bool multi = checkbox_Get(menuhandlerMpMultipleTunes, 0) != 0;
	if (ImGui::Checkbox("Multiple Tunes", &multi)) {
		checkbox_Set(menuhandlerMpMultipleTunes, 0, 0, multi);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::SameLine();
	ImGui::TextDisabled("  Shuffle a set of tracks between matches");
}

extern "C" s32 renderSoundtrack(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const QvguiStdScreen sc = { "##qvms_soundtrack", "Soundtrack", 0.5f, 0.58f, "##qvms_soundtrack_body",
		"##qvms_soundtrack_ab", MENU_TYPE_MP_SOUNDTRACK, "back" };
	return s_renderScreen(dialog, sc, nullptr, s_soundtrackBody, nullptr);
}

// [SECTION] tune lists

namespace {

struct BaseTrackInfo {
	s32 musicnum;
	const char *catalog_id;
	const char *display_name;
};

struct BaseTrackCollector {
	BaseTrackInfo tracks[BASE_TRACKS_MAX];
	int count;
	int surplus;
};

struct ModTrackInfo {
	const char *catalog_id;
	const char *display_name;
	const char *file_path;
};

struct ModTrackCollector {
	ModTrackInfo tracks[MOD_TRACKS_MAX];
	int count;
	int surplus;
	bool logSkips;
};

} // namespace

static ModTrackCollector s_TunesMc;
static BaseTrackCollector s_TunesBc;
static s64 s_TunesCatGen = -1;
static s32 s_TunesPreviewIdx = -1;
static s64 s_TunesLoggedGen = -1;

static void collectModMusicTrack(const asset_entry *entry, void *userdata)
{
	ModTrackCollector *c = (ModTrackCollector *)userdata;
	if (!entry || entry->bundled) {
		return;
	}
	if (c->count >= MOD_TRACKS_MAX) {
		c->surplus += entry->ext.audio.category == MUSIC_CATEGORY;
		return;
	}
	if (entry->ext.audio.category != MUSIC_CATEGORY) {
		if (c->logSkips) {
			sysLogPrintf(LOG_NOTE, "SELECTTUNES: skip '%s' (category=%d, want 1 MUSIC)", entry->id,
					entry->ext.audio.category);
		}
		return;
	}
	ModTrackInfo &t = c->tracks[c->count++];
	t.catalog_id = entry->id;
	t.display_name = entry->ext.audio.name[0] ? entry->ext.audio.name : nullptr;
	t.file_path = entry->ext.audio.file_path;
}

static void collectBaseMusicTrack(const asset_entry *entry, void *userdata)
{
	BaseTrackCollector *c = (BaseTrackCollector *)userdata;
	if (!entry || !entry->bundled || entry->ext.audio.category != MUSIC_CATEGORY) {
		return;
	}
	if (c->count >= BASE_TRACKS_MAX) {
		c->surplus++;
		return;
	}
	BaseTrackInfo &t = c->tracks[c->count++];
	t.musicnum = entry->ext.audio.sound_id;
	t.catalog_id = entry->id;
	t.display_name = entry->ext.audio.name;
}

static const char *baseCatalogIdByMusicnum(const BaseTrackCollector *c, s32 musicnum)
{
	for (int i = 0; i < c->count; i++) {
		if (c->tracks[i].musicnum == musicnum) {
			return c->tracks[i].catalog_id;
		}
	}
	return nullptr;
}

static const char *baseDisplayNameByCatalogId(const BaseTrackCollector *c, const char *id)
{
	if (!id) {
		return nullptr;
	}
	for (int i = 0; i < c->count; i++) {
		if (strcmp(c->tracks[i].catalog_id, id) == 0) {
			return c->tracks[i].display_name;
		}
	}
	return nullptr;
}

static const char *s_modLabel(const ModTrackInfo &t)
{
	return t.display_name ? t.display_name : t.catalog_id;
}

/* By display name, case-insensitively; the id breaks ties so the order never depends on the catalog's. */
static bool modTrackCompare(const ModTrackInfo &a, const ModTrackInfo &b)
{
	const int c = strcasecmp(s_modLabel(a), s_modLabel(b));
	return c != 0 ? c < 0 : strcmp(a.catalog_id, b.catalog_id) < 0;
}

static void s_refillTuneLists(u32 generation)
{
	s_TunesCatGen = generation;
	memset(&s_TunesMc, 0, sizeof(s_TunesMc));
	memset(&s_TunesBc, 0, sizeof(s_TunesBc));
	// What the catalog holds is told once per generation, not at every visit.
	const bool firstOfGeneration = s_TunesLoggedGen != (s64)generation;
	s_TunesLoggedGen = generation;
	s_TunesMc.logSkips = firstOfGeneration;
	assetCatalogIterateByType(ASSET_AUDIO, collectModMusicTrack, &s_TunesMc);
	if (s_TunesMc.count >= 2) {
		std::sort(s_TunesMc.tracks, s_TunesMc.tracks + s_TunesMc.count, modTrackCompare);
	}
	assetCatalogIterateByType(ASSET_AUDIO, collectBaseMusicTrack, &s_TunesBc);
	if ((s_TunesMc.surplus > 0 || s_TunesBc.surplus > 0) && firstOfGeneration) {
		sysLogPrintf(LOG_WARNING,
				"SELECTTUNES: %d mod and %d base music entries not listed (the list holds %d mod and %d base "
				"tracks); disable mods with music you do not need",
				s_TunesMc.surplus, s_TunesBc.surplus, MOD_TRACKS_MAX, BASE_TRACKS_MAX);
	}
}

static const char *s_playlistLabel(const char *id)
{
	for (int i = 0; i < s_TunesMc.count; i++) {
		if (strcmp(s_TunesMc.tracks[i].catalog_id, id) == 0 && s_TunesMc.tracks[i].display_name) {
			return s_TunesMc.tracks[i].display_name;
		}
	}
	const char *base = baseDisplayNameByCatalogId(&s_TunesBc, id);
	return base && base[0] ? base : id;
}

// [SECTION] tune preview and room update

static void qvms_PreviewBaseTrack(s32 slot)
{
	modMusicStop();
	audioSetModTrackId(nullptr);
	const s32 musicnum = mpGetTrackMusicNum(slot);
	if (musicnum >= 0) {
		musicStartTrackAsMenu(musicnum);
	}
	s_TunesPreviewIdx = slot;
}

static void qvms_PreviewModTrack(s32 row, const char *id, const char *file_path)
{
	if (!file_path || !file_path[0]) {
		return;
	}
	// The player gets the file through the audio layer's one path check for catalog files.
	char path[FS_PATH_MAX];
	if (!id || !audioModTrackFilePath(assetCatalogResolve(id), path, sizeof(path))) {
		return;
	}
	modMusicPlay(path);
	audioSetModTrackId(id);
	s_TunesPreviewIdx = row;
}

static void qvms_EndTunesPreview(void)
{
	if (s_TunesPreviewIdx < 0) {
		return;
	}
	modMusicStop();
	audioSetModTrackId(nullptr);
	musicStartMenu();
	sysLogPrintf(LOG_NOTE, "SELECTTUNES: preview of row %d ended; menu music restarted", s_TunesPreviewIdx);
	s_TunesPreviewIdx = -1;
	musicRestoreInterval();
}

/* Only the room's leader speaks for the room; offline and on a dedicated server there is no room to tell. */
static void s_sendRoomUpdate(void)
{
	if (!lobbyIsLocalLeader()) {
		return;
	}
	if (g_NetMode == NETMODE_CLIENT || (g_NetMode == NETMODE_SERVER && !g_NetDedicated)) {
		netSendRoomPlaylistUpdate();
	}
}

/* A library row chosen: its id leaves the playlist when in it and joins it otherwise. */
static void s_toggleInPlaylist(const char *id)
{
	if (audioIsInModPlaylist(id)) {
		audioRemoveModPlaylistEntry(id);
		qvguiPlaySound(SOUND_BACK);
	} else {
		// A full playlist refuses the id; the answer is the same.
		audioAddModPlaylistEntry(id);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	audioResetPlaylistIndex();
	s_sendRoomUpdate();
}

// [SECTION] tune selection

static s32 s_TunesNumTracks = 0;

static void s_previewButton(s32 row, void (*start)(s32 row, const void *ctx), const void *ctx, f32 s)
{
	const bool previewing = s_TunesPreviewIdx == row;
	if (ImGui::Button(previewing ? "[]" : ">", ImVec2(40.0f * s, 22.0f * s))) {
		if (previewing) {
			qvms_EndTunesPreview();
			qvguiPlaySound(SOUND_BACK);
		} else {
			start(row, ctx);
			qvguiPlaySound(SOUND_CONFIRM);
		}
	}
}

static void s_startBase(s32 row, const void *ctx)
{
	(void)ctx;
	qvms_PreviewBaseTrack(row);
}

static void s_startMod(s32 row, const void *ctx)
{
	const ModTrackInfo *t = (const ModTrackInfo *)ctx;
	qvms_PreviewModTrack(row, t->catalog_id, t->file_path);
}

/* The secondary menu action on a focused row does what its preview button does. */
static void s_secondaryPreview(s32 row, void (*start)(s32 row, const void *ctx), const void *ctx)
{
	if (!ImGui::IsItemFocused() || !qvguiMenuSecondaryPressed()) {
		return;
	}
	if (s_TunesPreviewIdx == row) {
		qvms_EndTunesPreview();
		qvguiPlaySound(SOUND_BACK);
	} else {
		start(row, ctx);
		qvguiPlaySound(SOUND_CONFIRM);
	}
}

static void s_baseRow(s32 slot, f32 s)
{
	ImGui::PushID(slot);
	char name[128];
	const char *console = mpGetTrackName(slot);
	qvguiAdaptCopyText(console && console[0] ? console : "???", name, sizeof(name));
	const s32 musicnum = mpGetTrackMusicNum(slot);
	const char *cid = baseCatalogIdByMusicnum(&s_TunesBc, musicnum);
	s_previewButton(slot, s_startBase, nullptr, s);
	ImGui::SameLine();
	if (ImGui::Selectable(name, cid && audioIsInModPlaylist(cid), 0, ImVec2(0.0f, 22.0f * s))) {
		if (cid) {
			s_toggleInPlaylist(cid);
		} else {
			list_SetClick(mpSelectTuneListHandler, 0, slot);
			qvguiPlaySound(SOUND_CONFIRM);
			sysLogPrintf(LOG_WARNING,
					"SELECTTUNES: no catalog entry for base track slot=%d musicnum=%d -- using legacy single-select",
					slot, musicnum);
		}
	}
	s_secondaryPreview(slot, s_startBase, nullptr);
	ImGui::PopID();
}

static void s_modRow(s32 m, f32 s)
{
	const s32 row = s_TunesNumTracks + m;
	const ModTrackInfo &t = s_TunesMc.tracks[m];
	ImGui::PushID(row);
	s_previewButton(row, s_startMod, &t, s);
	ImGui::SameLine();
	char name[128];
	qvguiAdaptCopyText(s_modLabel(t), name, sizeof(name));
	if (ImGui::Selectable(name, audioIsInModPlaylist(t.catalog_id) != 0, 0, ImVec2(0.0f, 22.0f * s))) {
		s_toggleInPlaylist(t.catalog_id);
	}
	s_secondaryPreview(row, s_startMod, &t);
	ImGui::PopID();
}

static void s_libraryColumn(f32 w, f32 h, f32 s)
{
	ImGui::BeginChild("##tunes_col_lib", ImVec2(w, h), false, ImGuiWindowFlags_NavFlattened);
	ImGui::TextColored(s_titleGlow(), "Library");
	ImGui::Separator();
	ImGui::BeginChild("##tunes_lib", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NavFlattened);
	const s32 numTracks = s_TunesNumTracks;
	if (numTracks > 0) {
		char label[48];
		snprintf(label, sizeof(label), "Base Game (%d)", numTracks);
		if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) {
			for (s32 i = 0; i < numTracks; i++) {
				s_baseRow(i, s);
			}
			ImGui::TreePop();
		}
	}
	if (s_TunesMc.count > 0) {
		ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
		char label[48];
		snprintf(label, sizeof(label), "Mod Tracks (%d)", s_TunesMc.count);
		if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) {
			for (s32 m = 0; m < s_TunesMc.count; m++) {
				s_modRow(m, s);
			}
			ImGui::TreePop();
		}
	}
	if (numTracks <= 0 && s_TunesMc.count == 0) {
		ImGui::TextDisabled("(No tunes available)");
	}
	ImGui::EndChild();
	ImGui::EndChild();
}

static void s_selectedColumn(f32 w, f32 h, f32 s)
{
	ImGui::BeginChild("##tunes_col_sel", ImVec2(w, h), false, ImGuiWindowFlags_NavFlattened);
	const s32 count = audioGetModPlaylistCount();
	ImGui::TextColored(ImVec4(0.4f, 1.0f, 0.6f, 1.0f), "Selected (%d)", count);
	ImGui::Separator();
	ImGui::BeginChild("##tunes_sel", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NavFlattened);
	if (count <= 0) {
		ImGui::TextDisabled("(empty)");
		ImGui::Spacing();
		ImGui::TextDisabled("Click a track on");
		ImGui::TextDisabled("the left to add.");
	} else {
		bool removed = false;
		for (s32 p = 0; p < count; p++) {
			char id[AUDIO_TRACK_ID];
			qvguiAdaptCopyText(audioGetModPlaylistEntry(p), id, sizeof(id));
			char label[160];
			snprintf(label, sizeof(label), "%s##sel%d", s_playlistLabel(id), p);
			ImGui::PushID(p + SELECTED_ID_BASE);
			const bool chosen = ImGui::Selectable(label, false, 0, ImVec2(0.0f, 22.0f * s));
			ImGui::PopID();
			if (chosen) {
				audioRemoveModPlaylistEntry(id);
				audioResetPlaylistIndex();
				s_sendRoomUpdate();
				qvguiPlaySound(SOUND_BACK);
				// The rows below moved up; one removal per frame, whatever else arrived.
				removed = true;
				break;
			}
		}
		if (!removed && count >= 2) {
			ImGui::Spacing();
			ImGui::Separator();
			ImGui::Spacing();
			if (ImGui::Selectable("Clear All##tunes_clr")) {
				audioClearModPlaylist();
				s_sendRoomUpdate();
				qvguiPlaySound(SOUND_BACK);
			}
		}
	}
	ImGui::EndChild();
	ImGui::EndChild();
}

static void s_tunesHead(bool appearing)
{
	s_TunesNumTracks = mpGetNumUnlockedTracks();
	const u32 generation = assetCatalogGetGeneration();
	if (appearing) {
		// A preview outlives the screen only when something else popped it; its music goes now.
		qvms_EndTunesPreview();
		s_TunesPreviewIdx = -1;
	}
	if (appearing || s_TunesCatGen != (s64)generation) {
		s_refillTuneLists(generation);
	}
	if (appearing) {
		sysLogPrintf(LOG_NOTE, "SELECTTUNES: open — base_tracks=%d mod_tracks=%d base_catalog=%d", s_TunesNumTracks,
				s_TunesMc.count, s_TunesBc.count);
	}
}

static void s_tunesBody(void)
{
	const f32 s = qvguiScaleFactor();
	bool shuffle = audioGetModShuffle() != 0;
	if (ImGui::Checkbox("Shuffle", &shuffle)) {
		audioSetModShuffle(shuffle ? 1 : 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::SameLine();
	ImGui::TextDisabled("  %s", shuffle ? "Random order each round" : "Sequential (jukebox mode)");
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();

	const ImVec2 avail = ImGui::GetContentRegionAvail();
	const f32 gap = 10.0f * s;
	const f32 colW = ImMax((avail.x - gap) / 2.0f, 1.0f);
	const f32 colH = ImMax(avail.y, 1.0f);
	s_libraryColumn(colW, colH, s);
	ImGui::SameLine(0.0f, gap);
	s_selectedColumn(colW, colH, s);
}

extern "C" s32 renderSelectTunes(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const QvguiStdScreen sc = { "##qvms_tunes", "Select Tunes", 0.7f, 0.82f, "##qvms_tunes_body", "##qvms_tunes_ab",
		MENU_TYPE_MP_TUNES, "back" };
	return s_renderScreen(dialog, sc, s_tunesHead, s_tunesBody, qvms_EndTunesPreview);
}

// [SECTION] handicaps

static s32 countHumanSlots(void)
{
	const s32 n = g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
	s32 humans = 0;
	for (s32 i = 0; i < n; i++) {
		humans += g_MatchConfig.slots[i].type == MATCHSLOT_PLAYER;
	}
	return humans;
}

/* 128 is 100 %; a positive percentage never rounds down to no damage at all. */
static u8 s_handicapFromPercent(s32 percent)
{
	s32 v = percent * MATCH_HANDICAP_NEUTRAL / 100;
	v = v > 255 ? 255 : v < 0 ? 0 : v;
	return (u8)(percent > 0 && v == 0 ? 1 : v);
}

static void s_handicapRows(f32 winW)
{
	if (countHumanSlots() == 0) {
		ImGui::TextDisabled("No human players in this match setup.");
		return;
	}
	const s32 n = g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
	s32 k = 0;
	for (s32 i = 0; i < n; i++) {
		const matchslot &slot = g_MatchConfig.slots[i];
		if (slot.type != MATCHSLOT_PLAYER) {
			continue;
		}
		ImGui::PushID(k);
		char name[sizeof(slot.name) + 1];
		const char *cfg = mpPlayerConfigGetName(k);
		if (cfg && cfg[0]) {
			qvguiAdaptCopyText(cfg, name, sizeof(name));
		} else {
			qvguiAdaptCopyText(slot.name, name, sizeof(name));
		}
		ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.4f, 1.0f), "P%d: %s", k + 1, name[0] ? name : "Player");
		int percent = matchGetPlayerHandicap(k) * 100 / MATCH_HANDICAP_NEUTRAL;
		ImGui::SetNextItemWidth(0.55f * winW);
		if (ImGui::SliderInt("##h", &percent, 0, 200, "%d%%")) {
			matchSetPlayerHandicap(k, s_handicapFromPercent(percent));
			qvguiPlaySound(SOUND_VALUE);
		}
		ImGui::SameLine();
		ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 0.8f), "%d%% dmg received", percent);
		ImGui::Spacing();
		ImGui::PopID();
		k++;
	}
}

extern "C" s32 renderHandicap(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)dialog;
	(void)menu;
	(void)winW;
	(void)winH;
	const f32 s = qvguiScaleFactor();
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	const f32 w = qvguiMenuWidth() * 0.65f;
	const f32 h = 0.8f * disp.y * 0.7f;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::Begin("##handicap", nullptr, flags)) {
		ImGui::End();
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (appearing) {
		ImGui::SetWindowFocus();
	}
	const f32 titleH = TITLE_BAR * s;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), qvguiPalImU32(4, -1));
	const char *title = "Player Handicaps";
	qvguiDrawQvDialog(x, y, w, h, title, 1);
	qvguiDrawTextGlow(x + 8.0f, y + 2.0f, w - 16.0f, titleH - 4.0f);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(x + (w - ts.x) * 0.5f, y + (titleH - ts.y) * 0.5f), qvguiPalImU32(3, 0xFF), title);
	qvguiSetCursorBelowTitle(titleH);

	const f32 footerH = 75.0f * s;
	ImGui::BeginChild("##handicap_content", ImVec2(0.0f, ImMax(h - titleH - footerH, 1.0f)), false,
			ImGuiWindowFlags_NavFlattened);
	ImGui::TextDisabled("Adjust per-player damage received. 100%% = default.");
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	s_handicapRows(w);
	ImGui::EndChild();

	ImGui::SetCursorPosY(h - footerH + 12.0f * s);
	ImGui::Separator();
	ImGui::Spacing();
	const f32 bw = 195.0f * s, bh = 42.0f * s, gap = 12.0f * s;
	ImGui::SetCursorPosX((w - (2.0f * bw + gap)) * 0.5f);
	if (QvButton("Restore Defaults", bw, bh)) {
		matchResetHandicaps();
	}
	ImGui::SameLine(0.0f, gap);
	const bool done = QvButton("Done", bw, bh);
	// The press that opened the screen does not close it.
	if (done || (!appearing && qvguiMenuCancelPressed())) {
		mp_CloseCurrentDialog(MENU_TYPE_MP_SETTINGS, "done");
	}
	ImGui::End();
	return 1;
}

// [SECTION] registration

extern "C" void qvguiMenuMpSettingsRegister(void)
{
	if (!s_Registered) {
		s_Registered = true;
		qvguiHotswapRegister(&g_MpHandicapsMenuDialog, renderHandicap, "Player Handicaps");
		qvguiHotswapRegister(&g_MpSelectTunesMenuDialog, renderSelectTunes, "MP Select Tunes");
		qvguiHotswapRegister(&g_MpSoundtrackMenuDialog, renderSoundtrack, "MP Soundtrack");
		qvguiHotswapRegister(&g_MpTeamNamesMenuDialog, renderTeamNames, "MP Team Names");
	}
	sysLogPrintf(LOG_NOTE, "qvgui_menu_mpsettings: registered (handicaps + Batch 12 Music & Team Names)");
}

extern "C" void qvguiMenuMpSettingsResetRegistrationForTests(void)
{
	s_Registered = false;
}
