/*
 * Font mods: user fonts found in the local mods folders, listed for the
 * settings screen and the theme editor; the player's choice is the
 * configuration key "Video.FontId" ("user.<slug>.font", empty for the
 * embedded face), and the atlas loads the chosen file as the default font.
 *
 * A candidate is a folder of a mods root (or a sub-folder of its "fonts" or
 * "font" folder) holding a ".ttf" or ".otf" file; "font.json" may give its
 * display name. Only the local roots are read: "shared", "inbox" and
 * "untrusted" hold fonts from elsewhere and are never listed. The walk
 * follows no symbolic link, roots are told apart by their real paths, and a
 * font file is listed only when it is at most FONTMOD_FILE_MAX bytes and
 * its table directory lies inside it. Names are sorted, so the listing
 * order never depends on the file system.
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config.h"
#include "fs.h"
#include "platform.h"
#include "qvgui_fontmgr.h"
#include "qvgui_themereg.h"
#include "system.h"

namespace {

struct fontmod_entry {
	char id[96];
	char name[96];
	char path[512];
};

fontmod_entry s_Fonts[FONTMOD_MAX];
s32 s_Count;
char s_CfgId[96];
bool s_CfgRegistered;

bool s_endsWithCi(const std::string &s, const char *suffix)
{
	const size_t m = strlen(suffix);
	return s.size() >= m && strcasecmp(s.c_str() + s.size() - m, suffix) == 0;
}

s32 s_collect(const char *name, s32 type, void *user)
{
	((std::vector<std::pair<std::string, s32>> *)user)->emplace_back(name, type);
	return 0;
}

std::vector<std::pair<std::string, s32>> s_list(const std::string &dir)
{
	std::vector<std::pair<std::string, s32>> out;
	platDirList(dir.c_str(), s_collect, &out);
	std::sort(out.begin(), out.end());
	return out;
}

bool s_reserved(const std::string &name)
{
	static const char backup[] = ".legacy_backup";
	const size_t bl = sizeof(backup) - 1;
	return name[0] == '.' || name == "shared" || name == "inbox" || name == "untrusted" ||
		(name.size() >= 15 && name.compare(name.size() - bl, bl, backup) == 0);
}

bool s_fontFileOk(const std::string &path)
{
	const s32 size = fsFileSize(path.c_str());
	if (size < 12 || (u32)size > FONTMOD_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "QVGUI font mod: '%s' is %d bytes (at most %u); not listed", path.c_str(), size,
				FONTMOD_FILE_MAX);
		return false;
	}
	u32 len = 0;
	u8 *data = (u8 *)fsFileLoad(path.c_str(), &len);
	const bool ok = data && qvguiFontMgrSfntValid(data, len);
	free(data);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "QVGUI font mod: '%s' is not a TrueType or OpenType file; not listed", path.c_str());
	}
	return ok;
}

void s_candidate(const std::string &dir, const std::string &folder)
{
	if (s_Count >= FONTMOD_MAX) {
		return;
	}
	std::string file;
	for (const auto &e : s_list(dir)) {
		if (e.first[0] != '.' && e.second == PLAT_PATH_FILE && (s_endsWithCi(e.first, ".ttf") || s_endsWithCi(e.first, ".otf"))) {
			file = e.first;
			break;
		}
	}
	if (file.empty()) {
		return;
	}
	const std::string path = dir + "/" + file;
	if (!s_fontFileOk(path)) {
		return;
	}
	fontmod_entry &f = s_Fonts[s_Count];
	char slug[96];
	qvguiFontModSlug(folder.c_str(), slug, sizeof(slug));
	if (!slug[0]) {
		snprintf(slug, sizeof(slug), "font%d", s_Count);
	}
	// The id keeps its ".font" ending: a long slug is cut to fit the 96 bytes.
	snprintf(f.id, sizeof(f.id), "user.%.85s.font", slug);
	f.name[0] = '\0';
	const std::string json = dir + "/font.json";
	const s32 jsonSize = platPathType(json.c_str()) == PLAT_PATH_FILE ? fsFileSize(json.c_str()) : 0;
	if (jsonSize >= 1 && jsonSize <= 65535) {
		u32 len = 0;
		char *text = (char *)fsFileLoad(json.c_str(), &len);
		if (text) {
			qvguiFontModScanName(text, len, f.name, sizeof(f.name));
			free(text);
		}
	}
	if (!f.name[0]) {
		snprintf(f.name, sizeof(f.name), "%s", folder.c_str());
	}
	snprintf(f.path, sizeof(f.path), "%s", path.c_str());
	s_Count++;
}

void s_scanRoot(const std::string &root)
{
	for (const auto &e : s_list(root)) {
		if (s_Count >= FONTMOD_MAX) {
			return;
		}
		// Links are passed over (PLAT_PATH_LINK): the walk never leaves the mods folders.
		if (e.second != PLAT_PATH_DIR || s_reserved(e.first)) {
			continue;
		}
		const std::string dir = root + "/" + e.first;
		if (strcasecmp(e.first.c_str(), "fonts") == 0 || strcasecmp(e.first.c_str(), "font") == 0) {
			for (const auto &sub : s_list(dir)) {
				if (sub.first[0] != '.' && sub.second == PLAT_PATH_DIR) {
					s_candidate(dir + "/" + sub.first, sub.first);
				}
			}
			continue;
		}
		s_candidate(dir, e.first);
	}
}

} // namespace

void qvguiFontModSlug(const char *folder, char *out, size_t out_size)
{
	if (!out || !out_size) {
		return;
	}
	size_t n = 0;
	for (const char *p = folder ? folder : ""; *p && n + 1 < out_size && n < 95; p++) {
		char c = *p;
		if (c >= 'A' && c <= 'Z') {
			c = (char)(c - 'A' + 'a');
		}
		if (c == ' ') {
			c = '-';
		} else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) {
			continue;
		}
		out[n++] = c;
	}
	out[n] = '\0';
}

void qvguiFontModScanName(const char *text, size_t len, char *out, size_t out_size)
{
	if (!out || !out_size) {
		return;
	}
	out[0] = '\0';
	if (!text) {
		return;
	}
	static const char key[] = "\"name\"";
	const size_t kl = sizeof(key) - 1;
	size_t i = 0;
	for (; i + kl <= len; i++) {
		if (memcmp(text + i, key, kl) == 0) {
			break;
		}
	}
	if (i + kl > len) {
		return;
	}
	i += kl;
	while (i < len && text[i] != ':') {
		i++;
	}
	if (i >= len) {
		return;
	}
	i++;
	while (i < len && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
		i++;
	}
	if (i >= len || text[i] != '"') {
		return;
	}
	i++;
	size_t n = 0;
	const size_t cap = out_size - 1 < 95 ? out_size - 1 : 95;
	while (i < len && text[i] != '"') {
		if (text[i] == '\\' && i + 1 < len) {
			i++;
		}
		// Control characters never reach a display name or a log line.
		if (n < cap && (unsigned char)text[i] >= 0x20) {
			out[n++] = text[i];
		}
		i++;
	}
	if (i >= len) {
		n = 0; // no closing quote: not a string value
	}
	out[n] = '\0';
}

void qvguiFontModRescan(void)
{
	s_Count = 0;
	// The theme registry's mods roots, in its order.
	std::vector<std::string> roots;
	for (s32 i = 0; i < QVTHEME_MODS_ROOTS; i++) {
		char root[PATH_MAX];
		roots.push_back(qvguiThemeGetModsRoot(i, root, sizeof(root)) ? root : "");
	}
	std::vector<std::string> seen;
	for (const std::string &root : roots) {
		char real[PATH_MAX];
		if (root.empty() || platPathType(root.c_str()) != PLAT_PATH_DIR ||
				!platRealPath(root.c_str(), real, sizeof(real))) {
			continue;
		}
		if (std::find(seen.begin(), seen.end(), real) != seen.end()) {
			continue;
		}
		seen.push_back(real);
		s_scanRoot(root);
	}
	sysLogPrintf(LOG_NOTE, "QVGUI font mod: scan complete \xE2\x80\x94 %d fonts registered", s_Count);
}

void qvguiFontModInit(void)
{
	if (!s_CfgRegistered) {
		s_CfgRegistered = true;
		configRegisterString("Video.FontId", s_CfgId, sizeof(s_CfgId));
	}
	qvguiFontModRescan();
}

s32 qvguiFontModGetCount(void)
{
	return s_Count;
}

const char *qvguiFontModGetId(s32 index)
{
	return index >= 0 && index < s_Count ? s_Fonts[index].id : "";
}

const char *qvguiFontModGetName(s32 index)
{
	return index >= 0 && index < s_Count ? s_Fonts[index].name : "";
}

const char *qvguiFontModGetPath(s32 index)
{
	return index >= 0 && index < s_Count ? s_Fonts[index].path : "";
}

const char *qvguiFontModGetActiveId(void)
{
	return s_CfgId;
}

void qvguiFontModSetActiveId(const char *catalog_id)
{
	snprintf(s_CfgId, sizeof(s_CfgId), "%.95s", catalog_id ? catalog_id : "");
}

const char *qvguiFontModGetActivePath(void)
{
	if (!s_CfgId[0]) {
		return nullptr;
	}
	for (s32 i = 0; i < s_Count; i++) {
		if (strcmp(s_Fonts[i].id, s_CfgId) == 0) {
			return s_Fonts[i].path;
		}
	}
	return nullptr;
}
