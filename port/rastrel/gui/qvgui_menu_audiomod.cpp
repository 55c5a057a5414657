/*
 * The modding hub's "Audio Mods" tool: a snapshot of the catalog's audio
 * entries, a soundtrack pack creator, a music track list with a preview
 * through the mod music player and an export of a mod track as a mod of its
 * own, and an importer that turns one MP3, WAV or OGG file into a one-track
 * audio mod.
 *
 * The entry list is a snapshot taken at refresh (tool activation, or after
 * one of the tool's own successful operations); indexes (selection, pack
 * ticks) refer to it and every refresh resets them. Everything runs on the
 * main thread inside the GUI frame.
 *
 * Files go to the mod manager's mods folder. Every file is written under a
 * temporary name and renamed into place, so an interrupted copy never leaves
 * a half file under the real name; a copy onto the file itself (exporting a
 * track that already lies where its name maps to) is skipped as done, so the
 * source is never truncated. An import is an "audio.ini" mod that the mod
 * manager loads at every start. A pack's "mod.json" carries its id, and each
 * track also lands in "audio/music/<slug>_trackN/" beside a "music.ini", the
 * folder layout the mod loading registers, so an enabled pack's tracks come
 * back after a restart under the same catalog ids.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] names and paths
 *   [SECTION] files
 *   [SECTION] snapshot
 *   [SECTION] import
 *   [SECTION] soundtrack pack
 *   [SECTION] page
 */
#include "qvgui_audiomod.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "audio.h"
#include "fs.h"
#include "modmgr.h"
#include "netdistrib.h"
#include "platform.h"
#include "qvgui_filebrowser.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_widgets.h"
#include "system.h"

// Programs and tests that link the GUI without the network get no rebroadcast,
// without the mod manager no auto-enable (and the mods folder below the base).
#pragma weak netDistribServerRebroadcastCatalog
#pragma weak modmgrGetModsDir
#pragma weak modmgrGetModEnabled
#pragma weak modmgrGetModValidationError
#pragma weak modmgrSaveConfig

namespace {

// [SECTION] state

enum {
	SOUND_ERROR = 4,
	SOUND_SUCCESS = 14,
};

constexpr u32 kFlashMs = 4000;
constexpr u32 kFlashHoldMs = kFlashMs / 8;
constexpr size_t kCopyBlock = 8192;

struct AudioModEntry {
	char id[64];
	char name[64];
	char file_path[256];
	s32 sound_id;
	s32 category;
	s32 duration_ms;
	s32 bundled;
};

std::vector<AudioModEntry> s_AudioEntries;
std::vector<bool> s_PackTrackSelected;
s32 s_AudioSelected = -1;
bool s_AudioPreviewing = false;
char s_ImportFilePath[256];
char s_ImportName[64];
int s_ImportCategory = 1;
char s_AudioStatusMsg[256];
bool s_AudioStatusOk = true;
u32 s_AudioStatusFlashStart = 0;
bool s_PackCreatorOpen = false;
char s_PackName[128];
char s_PackVersion[32] = "1.0.0";

const char *const k_CategoryNames[] = { "SFX", "Music", "Voice" };

std::string logText(const char *s);

void setStatus(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void setStatus(bool ok, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_AudioStatusMsg, sizeof(s_AudioStatusMsg), fmt, ap);
	va_end(ap);
	s_AudioStatusOk = ok;
	// What the player was told, for the log a report comes with.
	sysLogPrintf(LOG_NOTE, "AUDIOMOD: status: %s", logText(s_AudioStatusMsg).c_str());
}

void startFlash(void)
{
	// 0 means "no flash": a clock reading of 0 still starts one.
	const u32 now = qvguiNowMs();
	s_AudioStatusFlashStart = now ? now : 1;
}

// [SECTION] names and paths

/* Text from outside for a log line: control characters become "?". */
std::string logText(const char *s)
{
	std::string out(s ? s : "");
	for (char &c : out) {
		if ((unsigned char)c < 0x20 || c == 0x7f) {
			c = '?';
		}
	}
	return out;
}

/* A value for an INI line: control characters dropped. */
std::string iniValue(const char *s)
{
	std::string out;
	for (const char *p = s ? s : ""; *p; p++) {
		if ((unsigned char)*p >= 0x20 && *p != 0x7f) {
			out += *p;
		}
	}
	return out;
}

void jsonString(std::string *out, const char *s)
{
	*out += '"';
	for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
		const unsigned char c = *p;
		if (c == '"' || c == '\\') {
			*out += '\\';
			*out += (char)c;
		} else if (c == '\n') {
			*out += "\\n";
		} else if (c == '\r') {
			*out += "\\r";
		} else if (c == '\t') {
			*out += "\\t";
		} else if (c < 0x20 || c == 0x7f) {
			char esc[8];
			snprintf(esc, sizeof(esc), "\\u%04x", c);
			*out += esc;
		} else {
			*out += (char)c;
		}
	}
	*out += '"';
}

const char *leafOf(const char *path)
{
	const char *leaf = path;
	for (const char *p = path; *p; p++) {
		if (*p == '/' || *p == '\\') {
			leaf = p + 1;
		}
	}
	return leaf;
}

bool startsWithMods(const char *path)
{
	return strncmp(path, "mods", 4) == 0 && (path[4] == '\0' || path[4] == '/' || path[4] == '\\');
}

/* A folder or file below the mod manager's mods folder ("" is the folder itself). */
std::string modsPath(const std::string &rel)
{
	const char *modsDir = modmgrGetModsDir ? modmgrGetModsDir() : nullptr;
	if (modsDir && modsDir[0]) {
		return rel.empty() ? std::string(modsDir) : std::string(modsDir) + "/" + rel;
	}
	char full[FS_PATH_MAX + 1];
	fsFullPath(rel.empty() ? "mods" : ("mods/" + rel).c_str(), full, sizeof(full));
	return full;
}

/* The file a path names: as given when absolute, "mods/..." in the mods
 * folder, anything else under the base folder (never the working folder). */
std::string resolveSource(const char *path)
{
	if (fsPathIsAbsolute(path) || path[0] == '\\') {
		return path;
	}
	if (startsWithMods(path)) {
		const char *rest = path + 4;
		while (*rest == '/' || *rest == '\\') {
			rest++;
		}
		return modsPath(rest);
	}
	const char *base = fsGetBaseDir();
	return base && base[0] ? std::string(base) + "/" + path : std::string(path);
}

// [SECTION] files

/* Copies src to dst through a temporary name beside dst. A destination that
 * is the source itself is left as it is and counts as copied. */
bool copyFile(const std::string &src, const std::string &dst)
{
	sysLogPrintf(LOG_WARNING, "AUDIOMOD: copyFile src='%s' dst='%s'", logText(src.c_str()).c_str(),
		logText(dst.c_str()).c_str());
	plat_file_identity_t a, b;
	if (platFileIdentity(src.c_str(), &a) == 0 && platFileIdentity(dst.c_str(), &b) == 0 && a.device == b.device
		&& a.inode == b.inode) {
		sysLogPrintf(LOG_NOTE, "AUDIOMOD: copyFile '%s' is already in place", logText(dst.c_str()).c_str());
		return true;
	}
	const int in = platIsDir(src.c_str()) ? -1 : platOpenRead(src.c_str());
	if (in < 0) {
		sysLogPrintf(LOG_ERROR, "AUDIOMOD: copyFile failed to open source '%s'", logText(src.c_str()).c_str());
		return false;
	}
	char tmp[FS_PATH_MAX + 64];
	platTempNameBeside(dst.c_str(), tmp, sizeof(tmp));
	const int out = tmp[0] ? platOpenTruncate(tmp) : -1;
	if (out < 0) {
		platClose(in);
		sysLogPrintf(LOG_ERROR, "AUDIOMOD: copyFile failed to open dest '%s'", logText(dst.c_str()).c_str());
		return false;
	}
	bool ok = true;
	char buf[kCopyBlock];
	for (;;) {
		const s64 n = platRead(in, buf, sizeof(buf));
		if (n <= 0) {
			ok = n == 0;
			break;
		}
		if (platWriteAll(out, buf, (size_t)n) != 0) {
			ok = false;
			break;
		}
	}
	platClose(in);
	if (platCloseChecked(out) != 0) {
		ok = false;
	}
	if (!ok || platRename(tmp, dst.c_str()) != 0) {
		platRemove(tmp);
		sysLogPrintf(LOG_ERROR, "AUDIOMOD: copyFile could not write '%s'", logText(dst.c_str()).c_str());
		return false;
	}
	return true;
}

bool writeText(const std::string &path, const std::string &text)
{
	return platWriteFileAtomic(path.c_str(), text.data(), text.size()) == 0;
}

/* The mod of that id enabled and the enabled list saved, after a rescan finds it. */
void enableModById(const char *id)
{
	if (!modmgrGetModEnabled || !modmgrGetModValidationError || !modmgrSaveConfig) {
		return;
	}
	const s32 i = hubRescanAndEnableMod(id);
	if (i < 0) {
		return;
	}
	if (!modmgrGetModEnabled(i)) {
		sysLogPrintf(LOG_WARNING, "AUDIOMOD: mod '%s' could not be enabled: %s", id,
			logText(modmgrGetModValidationError(i)).c_str());
		return;
	}
	modmgrSaveConfig();
	sysLogPrintf(LOG_WARNING, "AUDIOMOD: auto-enabled mod '%s' so it survives restart", id);
}

void rebroadcast(void)
{
	if (netDistribServerRebroadcastCatalog) {
		netDistribServerRebroadcastCatalog();
	}
}

// [SECTION] snapshot

void collectEntry(const asset_entry *e, void *user)
{
	auto *list = (std::vector<AudioModEntry> *)user;
	AudioModEntry m = {};
	snprintf(m.id, sizeof(m.id), "%s", e->id);
	snprintf(m.name, sizeof(m.name), "%s", e->ext.audio.name);
	snprintf(m.file_path, sizeof(m.file_path), "%s", e->ext.audio.file_path);
	m.sound_id = e->ext.audio.sound_id;
	m.category = e->ext.audio.category;
	m.duration_ms = e->ext.audio.duration_ms > 0 ? e->ext.audio.duration_ms : 0;
	m.bundled = e->bundled;
	if (list->size() == list->capacity()) {
		list->reserve(list->capacity() < 256 ? 256 : list->capacity() * 2);
	}
	list->push_back(m);
}

/* The snapshot taken again. The tool's own operations keep their status
 * line, which would otherwise vanish in the frame it was set. */
void refresh(bool keepStatus)
{
	std::vector<AudioModEntry> list;
	list.reserve(256);
	assetCatalogIterateByTypeIncludingDisabled(ASSET_AUDIO, collectEntry, &list);
	s_AudioEntries.swap(list);
	s_PackTrackSelected.assign(s_AudioEntries.size(), false);
	s_AudioSelected = -1;
	s_AudioPreviewing = false;
	if (!keepStatus) {
		s_AudioStatusMsg[0] = '\0';
		s_AudioStatusOk = true;
	}
	sysLogPrintf(LOG_WARNING, "AUDIOMOD: refreshed, %d entries", (s32)s_AudioEntries.size());
}

bool packEligible(const AudioModEntry &e)
{
	return e.category == 1 && e.file_path[0] && !e.bundled;
}

const char *shownName(const AudioModEntry &e)
{
	return e.name[0] ? e.name : e.id;
}

} // namespace

// [SECTION] names (shared with tests)

void sanitizeDirName(const char *name, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	size_t n = 0;
	const size_t cap = outSize - 1 < 63 ? outSize - 1 : 63;
	for (const char *p = name ? name : ""; *p && n < cap; p++) {
		char c = *p;
		if (c >= 'A' && c <= 'Z') {
			c = (char)(c - 'A' + 'a');
		} else if (c == ' ') {
			c = '-';
		}
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
			out[n++] = c;
		}
	}
	out[n] = '\0';
	if (n == 0) {
		snprintf(out, outSize, "%s", "audio-mod");
	}
}

void audioModFormatDuration(s32 durationMs, char *out, size_t outSize)
{
	if (durationMs <= 0) {
		snprintf(out, outSize, "%s", "--:--");
		return;
	}
	const s32 seconds = durationMs / 1000;
	snprintf(out, outSize, "%d:%02d", seconds / 60, seconds % 60);
}

void audioModNameFromPath(const char *path, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	std::string leaf = leafOf(path ? path : "");
	const size_t dot = leaf.rfind('.');
	if (dot != std::string::npos && dot > 0) {
		leaf.resize(dot);
	}
	if (leaf.size() > 63) {
		leaf.resize(63);
	}
	snprintf(out, outSize, "%s", leaf.c_str());
}

const char *audioModStatus(bool *ok)
{
	if (ok) {
		*ok = s_AudioStatusOk;
	}
	return s_AudioStatusMsg;
}

s32 audioModEntryCount(void)
{
	return (s32)s_AudioEntries.size();
}

const char *audioModEntryId(s32 index)
{
	return index >= 0 && index < (s32)s_AudioEntries.size() ? s_AudioEntries[(size_t)index].id : "";
}

void qvguiAudioModRefresh(void)
{
	refresh(false);
}

// [SECTION] import

bool importAudioFile(const char *filePath, const char *displayName, s32 category)
{
	if (!filePath || !filePath[0] || !displayName || !displayName[0]) {
		setStatus(false, "Import failed: file path and name are required");
		return false;
	}
	const char *leaf = leafOf(filePath);
	if (!leaf[0]) {
		setStatus(false, "Import failed: invalid file path");
		return false;
	}
	// The leaf becomes a file name inside the mod folder: nothing that could step out of it.
	if (!fsOutsideNameCheck(leaf, 0, nullptr)) {
		setStatus(false, "Import failed: invalid file path");
		return false;
	}
	category = category < 0 || category > 2 ? 1 : category;
	char slug[64];
	sanitizeDirName(displayName, slug, sizeof(slug));
	const std::string folder = modsPath(slug);
	if (platMkdir(modsPath("").c_str()) != 0 || platMkdir(folder.c_str()) != 0) {
		setStatus(false, "Import failed: could not create directory %s", folder.c_str());
		return false;
	}
	const std::string source = resolveSource(filePath);
	const std::string copy = folder + "/" + leaf;
	if (!copyFile(source, copy)) {
		setStatus(false, "Import failed: could not copy %s", leaf);
		return false;
	}
	const std::string ini = "[audio]\ntype = audio\nname = " + iniValue(displayName) + "\ncategory = "
		+ std::to_string(category) + "\nduration_ms = 0\nfile_path = " + iniValue(leaf) + "\n";
	if (!writeText(folder + "/audio.ini", ini)) {
		setStatus(false, "Import failed: could not write audio.ini");
		return false;
	}
	const std::string catalogId = std::string(slug) + ":audio";
	// The copy's full path, as the mod manager registers the mod at the next start.
	asset_entry *e = assetCatalogRegisterAudio(catalogId.c_str(), 0, displayName, category, 0, copy.c_str());
	if (e) {
		e->bundled = 0;
		e->enabled = 1;
		snprintf(e->dirpath, sizeof(e->dirpath), "%.1023s", folder.c_str());
	}
	setStatus(true, "Imported '%s' as %s", displayName, catalogId.c_str());
	startFlash();
	qvguiPlaySound(SOUND_SUCCESS);
	sysLogPrintf(LOG_WARNING, "AUDIOMOD: imported '%s' -> %s (%s)", logText(source.c_str()).c_str(), catalogId.c_str(),
		logText(folder.c_str()).c_str());
	enableModById(slug);
	rebroadcast();
	return true;
}

// [SECTION] soundtrack pack

bool createSoundtrackPack(const char *packName, const char *version)
{
	if (!packName || !packName[0]) {
		setStatus(false, "Pack creation failed: name is required");
		return false;
	}
	std::vector<size_t> ticked;
	for (size_t i = 0; i < s_AudioEntries.size() && i < s_PackTrackSelected.size(); i++) {
		if (s_PackTrackSelected[i] && packEligible(s_AudioEntries[i])) {
			ticked.push_back(i);
		}
	}
	if (ticked.empty()) {
		setStatus(false, "Pack creation failed: select at least one mod music track");
		return false;
	}
	char slug[64];
	sanitizeDirName(packName, slug, sizeof(slug));
	const std::string folder = modsPath(slug);
	platMkdir(modsPath("").c_str());
	platMkdir(folder.c_str());
	platMkdir((folder + "/tracks").c_str());

	struct Copied {
		std::string id, name, path;
		s32 duration;
	};
	std::vector<Copied> copied;
	std::string json = "{\n  \"name\": ";
	jsonString(&json, slug);
	json += ",\n  \"id\": ";
	jsonString(&json, slug);
	json += ",\n  \"display_name\": ";
	jsonString(&json, packName);
	json += ",\n  \"version\": ";
	jsonString(&json, version && version[0] ? version : "1.0.0");
	json += ",\n  \"category\": \"music\",\n  \"components\": [\n";
	for (size_t i : ticked) {
		const AudioModEntry &t = s_AudioEntries[i];
		const char *leaf = leafOf(t.file_path);
		const std::string source = resolveSource(t.file_path);
		const std::string trackId = std::string(slug) + ":track" + std::to_string(copied.size());
		// The loaded layout: one music component folder per track.
		const std::string comp = folder + "/audio/music/" + slug + "_track" + std::to_string(copied.size());
		const char *name = t.name[0] ? t.name : leaf;
		bool ok = leaf[0] && fsOutsideNameCheck(leaf, 0, nullptr) && copyFile(source, folder + "/tracks/" + leaf);
		if (ok) {
			platMkdir((folder + "/audio").c_str());
			platMkdir((folder + "/audio/music").c_str());
			platMkdir(comp.c_str());
			const std::string ini = "[audio]\ncatalog_id = " + trackId + "\nname = " + iniValue(name)
				+ "\ncategory = 1\nfile_path = " + iniValue(leaf) + "\n";
			ok = copyFile(source, comp + "/" + leaf) && writeText(comp + "/music.ini", ini);
		}
		if (!ok) {
			sysLogPrintf(LOG_ERROR, "AUDIOMOD: pack: failed to copy '%s'", logText(t.file_path).c_str());
			continue;
		}
		json += copied.empty() ? "" : ",\n";
		json += "    {\n      \"type\": \"audio\",\n      \"catalog_id\": ";
		jsonString(&json, trackId.c_str());
		json += ",\n      \"name\": ";
		jsonString(&json, name);
		json += ",\n      \"category\": 1,\n      \"file_path\": ";
		jsonString(&json, (std::string("tracks/") + leaf).c_str());
		json += "\n    }";
		copied.push_back({ trackId, name, comp + "/" + leaf, t.duration_ms });
	}
	json += copied.empty() ? "  ]\n}\n" : "\n  ]\n}\n";
	if (!writeText(folder + "/mod.json", json)) {
		setStatus(false, "Pack creation failed: could not write mod.json");
		return false;
	}
	for (const Copied &c : copied) {
		asset_entry *e = assetCatalogRegisterAudio(c.id.c_str(), 0, c.name.c_str(), 1, c.duration, c.path.c_str());
		if (e) {
			e->bundled = 0;
			e->enabled = 1;
			snprintf(e->dirpath, sizeof(e->dirpath), "%.1023s", folder.c_str());
		}
	}
	setStatus(true, "Created pack '%s' with %d tracks in mods/%s/", packName, (s32)copied.size(), slug);
	startFlash();
	sysLogPrintf(LOG_WARNING, "AUDIOMOD: created pack '%s' -> mods/%s/ (%d tracks)", logText(packName).c_str(), slug,
		(s32)copied.size());
	enableModById(slug);
	rebroadcast();
	return true;
}

// [SECTION] page

namespace {

const ImVec4 k_Heading(0.9f, 0.9f, 0.4f, 1.0f);
const ImVec4 k_BaseRow(0.55f, 0.55f, 0.55f, 0.9f);

bool QvButtonAudio(const char *label, f32 w, f32 h)
{
	return QvButton(label, w, h);
}

void greyed(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
}

void heading(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, k_Heading);
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
}

void sectionBreak(void)
{
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
}

void renderPackCreator(float contentW, float scale)
{
	heading("CREATE SOUNDTRACK PACK");
	if (!s_PackCreatorOpen) {
		if (QvButtonAudio("Open Pack Creator##aud_pk", 180.0f * scale, 0.0f)) {
			s_PackCreatorOpen = true;
			s_PackTrackSelected.assign(s_AudioEntries.size(), false);
			s_PackName[0] = '\0';
			snprintf(s_PackVersion, sizeof(s_PackVersion), "%s", "1.0.0");
		}
		return;
	}
	ImGui::SetNextItemWidth(contentW * 0.55f);
	ImGui::InputText("##pk_name", s_PackName, sizeof(s_PackName));
	ImGui::SameLine();
	greyed("Pack Name");
	ImGui::SetNextItemWidth(contentW * 0.2f);
	ImGui::InputText("##pk_ver", s_PackVersion, sizeof(s_PackVersion));
	ImGui::SameLine();
	greyed("Ver");

	s32 eligible = 0, ticked = 0;
	if (ImGui::BeginChild("##pk_tracklist", ImVec2(contentW, 120.0f * scale), true)) {
		for (size_t i = 0; i < s_AudioEntries.size(); i++) {
			const AudioModEntry &e = s_AudioEntries[i];
			if (!packEligible(e)) {
				continue;
			}
			eligible++;
			char label[96];
			snprintf(label, sizeof(label), "%s##pk_%d", shownName(e), (s32)i);
			bool v = s_PackTrackSelected[i];
			if (ImGui::Checkbox(label, &v)) {
				s_PackTrackSelected[i] = v;
			}
			ticked += s_PackTrackSelected[i] ? 1 : 0;
		}
		if (eligible == 0) {
			greyed("No mod music tracks available. Import some first.");
		}
	}
	ImGui::EndChild();
	if (QvButtonAudio("All##pk", 42.0f * scale, 22.0f * scale)) {
		for (size_t i = 0; i < s_AudioEntries.size(); i++) {
			if (packEligible(s_AudioEntries[i])) {
				s_PackTrackSelected[i] = true;
			}
		}
	}
	ImGui::SameLine();
	if (QvButtonAudio("None##pk", 48.0f * scale, 22.0f * scale)) {
		s_PackTrackSelected.assign(s_AudioEntries.size(), false);
	}
	ImGui::SameLine();
	char counter[64];
	snprintf(counter, sizeof(counter), "%d / %d selected", ticked, eligible);
	greyed(counter);
	ImGui::SameLine(contentW - 240.0f * scale);
	ImGui::BeginDisabled(!s_PackName[0] || ticked == 0);
	if (QvButtonAudio("Create Pack##aud_pk", 120.0f * scale, 0.0f)) {
		if (createSoundtrackPack(s_PackName, s_PackVersion)) {
			refresh(true);
			s_PackCreatorOpen = false;
			qvguiPlaySound(SOUND_SUCCESS);
		} else {
			qvguiPlaySound(SOUND_ERROR);
		}
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (QvButtonAudio("Close##pk", 80.0f * scale, 0.0f)) {
		s_PackCreatorOpen = false;
	}
}

void stopPreviewIfPlaying(void)
{
	if (s_AudioPreviewing) {
		if (modMusicIsPlaying()) {
			modMusicStop();
		}
		s_AudioPreviewing = false;
	}
}

void renderTrackList(float contentW, float contentH, float scale)
{
	heading("EXPORT TRACK AS MOD");
	ImGui::SameLine();
	greyed("  Select a music track, preview, then export");
	const float listH = (contentH > 400.0f * scale ? 160.0f : 100.0f) * scale;
	if (ImGui::BeginChild("##audiomod_tracklist", ImVec2(contentW, listH), true)) {
		// Rows a whole number of pixels tall and apart: at a fractional interface scale the layout rounds rows
		// scrolled above the screen's top the other way, so the list's height would change as it scrolls and End
		// would stop short of the last row.
		const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
		ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, roundf(spacing.y)));
		const float rowH = roundf(ImGui::GetTextLineHeight());
		bool any = false;
		for (size_t i = 0; i < s_AudioEntries.size(); i++) {
			const AudioModEntry &e = s_AudioEntries[i];
			if (e.category != 1) {
				continue;
			}
			any = true;
			char label[96];
			snprintf(label, sizeof(label), "%s##aud_tk%d", shownName(e), (s32)i);
			if (e.bundled) {
				ImGui::PushStyleColor(ImGuiCol_Text, k_BaseRow);
			}
			if (ImGui::Selectable(label, s_AudioSelected == (s32)i, 0, ImVec2(0.0f, rowH))) {
				s_AudioSelected = (s32)i;
				stopPreviewIfPlaying();
			}
			if (e.bundled) {
				ImGui::PopStyleColor();
			}
		}
		if (!any) {
			greyed("No music tracks registered.");
		}
		ImGui::PopStyleVar();
	}
	ImGui::EndChild();
}

void renderSelection(float scale)
{
	if (s_AudioSelected < 0 || s_AudioSelected >= (s32)s_AudioEntries.size()) {
		greyed("Select a music track to preview or export.");
		return;
	}
	const AudioModEntry e = s_AudioEntries[(size_t)s_AudioSelected];
	if (e.category != 1) {
		greyed("Select a music track from the list above.");
		return;
	}
	char line[128];
	snprintf(line, sizeof(line), "Selected: %s", shownName(e));
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiVec4TitleGlow(255));
	ImGui::TextUnformatted(line);
	ImGui::PopStyleColor();
	ImGui::SameLine();
	char duration[16];
	audioModFormatDuration(e.duration_ms, duration, sizeof(duration));
	snprintf(line, sizeof(line), "  (%s)", duration);
	greyed(line);

	const float h = 28.0f * scale;
	if (!e.file_path[0]) {
		ImGui::BeginDisabled(true);
		QvButtonAudio("Play##aud_exp", 80.0f * scale, h);
		ImGui::EndDisabled();
		ImGui::SameLine();
		greyed("(ROM music \xE2\x80\x94 not exportable)");
		return;
	}
	if (s_AudioPreviewing && modMusicIsPlaying()) {
		if (QvButtonAudio("Stop##aud_exp", 80.0f * scale, h)) {
			modMusicStop();
			s_AudioPreviewing = false;
			setStatus(true, "Stopped");
		}
	} else if (QvButtonAudio("Play##aud_exp", 80.0f * scale, h)) {
		if (modMusicPlay(e.file_path)) {
			s_AudioPreviewing = true;
			setStatus(true, "Playing: %s", shownName(e));
		} else {
			setStatus(false, "Could not play %s", shownName(e));
		}
	}
	if (s_AudioPreviewing && !modMusicIsPlaying()) {
		s_AudioPreviewing = false;
		setStatus(true, "Track finished");
	}
	if (!e.bundled) {
		ImGui::SameLine();
		if (QvButtonAudio("Export as Mod##aud_exp", 140.0f * scale, h)) {
			if (importAudioFile(e.file_path, e.name[0] ? e.name : e.id, 1)) {
				refresh(true);
			}
		}
	}
}

void renderImport(float contentW, float scale)
{
	heading("IMPORT AUDIO");
	ImGui::SameLine();
	greyed("  MP3, WAV, OGG");
	ImGui::SetNextItemWidth(contentW - 80.0f * scale - 16.0f * scale);
	ImGui::InputText("##aud_imppath", s_ImportFilePath, sizeof(s_ImportFilePath));
	ImGui::SameLine();
	if (QvButtonAudio("Browse##aud", 80.0f * scale, 0.0f)) {
		qvguiFileBrowserOpen("Import Audio", modsPath("").c_str(), ".mp3;.wav;.ogg");
	}
	if (qvguiFileBrowserIsOpen()) {
		if (qvguiFileBrowserRender()) {
			const char *chosen = qvguiFileBrowserGetPath();
			snprintf(s_ImportFilePath, sizeof(s_ImportFilePath), "%s", chosen ? chosen : "");
			if (!s_ImportName[0]) {
				audioModNameFromPath(s_ImportFilePath, s_ImportName, sizeof(s_ImportName));
			}
			qvguiFileBrowserClose();
		}
	}
	ImGui::SetNextItemWidth(contentW * 0.4f);
	ImGui::InputText("##aud_impname", s_ImportName, sizeof(s_ImportName));
	ImGui::SameLine();
	greyed("Name");
	ImGui::SameLine();
	ImGui::SetNextItemWidth(100.0f * scale);
	ImGui::Combo("##aud_impcat", &s_ImportCategory, k_CategoryNames, 3);
	ImGui::SameLine();
	ImGui::BeginDisabled(!s_ImportFilePath[0] || !s_ImportName[0]);
	if (QvButtonAudio("Import##aud", 100.0f * scale, 0.0f)) {
		if (importAudioFile(s_ImportFilePath, s_ImportName, s_ImportCategory)) {
			refresh(true);
			s_ImportFilePath[0] = '\0';
			s_ImportName[0] = '\0';
		} else {
			qvguiPlaySound(SOUND_ERROR);
		}
	}
	ImGui::EndDisabled();
}

void renderStatus(void)
{
	if (!s_AudioStatusMsg[0]) {
		greyed("Audio Mods \xE2\x80\x94 create, export, and import audio");
		return;
	}
	ImVec4 colour = s_AudioStatusOk ? ImVec4(0.4f, 1.0f, 0.4f, 1.0f) : ImVec4(1.0f, 0.4f, 0.4f, 1.0f);
	const u32 since = qvguiNowMs() - s_AudioStatusFlashStart;
	if (s_AudioStatusOk && s_AudioStatusFlashStart != 0 && since < kFlashMs) {
		const float a = since < kFlashHoldMs ? 1.0f
											: 1.0f - (float)(since - kFlashHoldMs) / (float)(kFlashMs - kFlashHoldMs);
		const ImVec2 at = ImGui::GetCursorScreenPos();
		const ImVec2 to(at.x + ImGui::GetContentRegionAvail().x, at.y + ImGui::GetTextLineHeight() + 4.0f);
		ImGui::GetWindowDrawList()->AddRectFilled(at, to,
			ImGui::ColorConvertFloat4ToU32(ImVec4(0.1f, 0.5f, 0.1f, 0.3f * a)), 4.0f);
		colour.w = a;
	}
	ImGui::PushStyleColor(ImGuiCol_Text, colour);
	ImGui::TextUnformatted(s_AudioStatusMsg);
	ImGui::PopStyleColor();
}

} // namespace

void qvguiAudioModRender(float contentW, float contentH, float scale)
{
	heading("MOD CREATION TOOLS");
	ImGui::Separator();
	ImGui::Spacing();
	renderPackCreator(contentW, scale);
	sectionBreak();
	renderTrackList(contentW, contentH, scale);
	renderSelection(scale);
	sectionBreak();
	renderImport(contentW, scale);
	ImGui::Spacing();
	ImGui::Separator();
	renderStatus();
}
