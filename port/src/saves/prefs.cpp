/*
 * Per-agent preferences.
 *
 * Concepts:
 *   - The sidecar "<save folder>/prefs_<clean name>.ini": the clean name
 *     keeps letters, digits, "_" and "-" (a space becomes "_"), at most 63
 *     characters, "default" when nothing is left, so the file always lies
 *     in the save folder and names differing only in dropped characters
 *     share one sidecar.
 *   - The baseline: the global settings captured at start-up, to which the
 *     agent selection screen returns before an agent is picked.
 *   - Saving builds the whole text in a 4,096-byte buffer and writes it
 *     (atomically) only when the agent or the text changed since the last
 *     write, since the settings screen saves on every frame. Values lose
 *     control characters; a value that does not fit is left out whole.
 */
#include "prefs.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "audio.h"
#include "fs.h"
#include "gamesettings.h"
#include "modmgr.h"
#include "platform.h"
#include "savefile.h"
#include "system.h"

#define PREFS_NAME_MAX 64
#define PREFS_ID_MAX 128
#define PREFS_PLAYLIST_MAX 1040
#define PREFS_MODS_MAX 256
#define PREFS_LINE_MAX 1023
#define PREFS_DEFAULT_THEME "base:theme_blue"

static char s_ActiveAgent[PREFS_NAME_MAX];
// Agent and text of the last successful write, which prefsAgentSave compares with the current
// ones. Both start empty, so the first save of an active agent is always written.
static char s_LastAgent[PREFS_NAME_MAX];
static char s_LastBuf[PREFS_TEXT_MAX];
static s32 s_Initialized;

// Baseline values, captured by prefsAgentInit and put back by prefsAgentResetVisuals.
// prefsAgentRefreshVisualsBaseline captures the theme, chrome, title bar, font and scanline part
// again on its own. The volumes and the set of enabled mods have no baseline here.
static s32 s_BaseHudCenter;
static s32 s_BaseSkipIntro;
static s32 s_BaseDisableMpDeathMusic;
static s32 s_BaseAXMuzzleFlashes;
static f32 s_BaseScreenShakeIntensity;
static s32 s_BaseMenuMouseControl;
static char s_BaseModPlaylist[PREFS_PLAYLIST_MAX];
static s32 s_BaseModShuffle;
static s32 s_BaseShowDevReleases;
static char s_BaseThemeId[PREFS_ID_MAX];
static char s_BaseUiChromeStyleId[PREFS_ID_MAX];
static s32 s_BaseUiChromeEnabled;
static s32 s_BaseTitleBarStyle;
static char s_BaseFontId[PREFS_ID_MAX];
static s32 s_BaseScanlineEnabled;
static f32 s_BaseScanlineAlpha;

// [SECTION] names and text helpers

static void sanitize(const char *src, char *dst, size_t dstmax)
{
	// "Agent 7.5" becomes "Agent_75": the space turns into "_" and the dot is dropped. Bytes
	// outside ASCII match no range and are dropped too; letter case is kept. The n + 1 < dstmax
	// test keeps room for the NUL.
	size_t n = 0;
	for (const char *c = src ? src : ""; *c && n + 1 < dstmax; c++) {
		const char ch = *c;
		if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-') {
			dst[n++] = ch;
		} else if (ch == ' ') {
			dst[n++] = '_';
		}
	}
	dst[n] = '\0';
	if (!n) {
		snprintf(dst, dstmax, "default");
	}
}

// Returns 1 when the whole path fit, 0 when it was cut. saveGetDir is empty until saveInit has
// run; "." is used then, so that the path does not begin at the file system root.
static s32 prefsBuildPath(const char *agent_name, char *out, size_t outmax)
{
	char clean[PREFS_NAME_MAX];
	sanitize(agent_name, clean, sizeof(clean));
	const char *dir = saveGetDir();
	const int n = snprintf(out, outmax, "%s/prefs_%s.ini", dir[0] ? dir : ".", clean);
	return n > 0 && (size_t)n < outmax;
}

static char *trim(char *s)
{
	while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') {
		s++;
	}
	size_t n = strlen(s);
	while (n && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) {
		s[--n] = '\0';
	}
	return s;
}

/* Decimal, stopping at the first non-digit, 0 when there is none; clamped to 32 bits. */
static s32 s_int(const char *v)
{
	// strtoll saturates at 64 bits and the range test then narrows: "5000000000" gives 2147483647
	// instead of a wrapped value.
	const long long n = strtoll(v, nullptr, 10);
	return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : (s32)n;
}

static f32 s_float(const char *v)
{
	return strtof(v, nullptr);
}

/* The text without control characters (an INI value holds one line). */
static std::string s_clean(const char *v)
{
	std::string out;
	for (const char *c = v ? v : ""; *c; c++) {
		if ((unsigned char)*c >= 0x20 && *c != 0x7f) {
			out += *c;
		}
	}
	return out;
}

// [SECTION] applying

static void applyHudCenter(s32 val)
{
	g_HudCenter = val;
	if (val == 1) {
		g_HudAlignModeL = 48;
		g_HudAlignModeR = 48;
	} else if (val == 2) {
		g_HudAlignModeL = 80;
		g_HudAlignModeR = 96;
	} else {
		g_HudAlignModeL = 16;
		g_HudAlignModeR = 32;
	}
}

// Replaces the whole playlist with the entries of a ";" separated text; null or empty text leaves
// it empty. "a.ogg; b.ogg;" adds "a.ogg" and "b.ogg": blanks and repeated separators before an
// entry are skipped, and the last ";" adds nothing.
static void deserializeModPlaylist(const char *src)
{
	audioClearModPlaylist();
	char buf[PREFS_PLAYLIST_MAX];
	snprintf(buf, sizeof(buf), "%s", src ? src : "");
	char *c = buf;
	while (*c) {
		while (*c == ' ' || *c == ';') {
			c++;
		}
		if (!*c) {
			break;
		}
		char *end = strchr(c, ';');
		if (end) {
			*end = '\0';
		}
		audioAddModPlaylistEntry(c);
		if (!end) {
			break;
		}
		c = end + 1;
	}
}

static void serializeModPlaylist(char *out, size_t outmax)
{
	size_t n = 0;
	out[0] = '\0';
	for (s32 i = 0; i < audioGetModPlaylistCount(); i++) {
		const std::string e = s_clean(audioGetModPlaylistEntry(i));
		if (e.empty()) {
			continue;
		}
		const size_t need = e.size() + (n ? 1 : 0);
		// The + 1 is the NUL. With 1,030 of 1,040 bytes used, an entry of 8 characters needs 9
		// with its ";" and just fits (1,040); one of 9 ends the list (1,041).
		if (n + need + 1 > outmax) {
			break;
		}
		if (n) {
			out[n++] = ';';
		}
		memcpy(out + n, e.c_str(), e.size() + 1);
		n += e.size();
	}
}

static void s_applyEnabledMods(const char *val)
{
	// The value is the full set of enabled mods, not a change to it: all are switched off first,
	// so an empty value disables every mod.
	const s32 count = modmgrGetCount();
	for (s32 i = 0; i < count; i++) {
		modmgrSetEnabled(i, 0);
	}
	char buf[PREFS_MODS_MAX];
	snprintf(buf, sizeof(buf), "%s", val);
	char *c = buf;
	while (*c) {
		while (*c == ' ' || *c == ',') {
			c++;
		}
		if (!*c) {
			break;
		}
		char *end = strchr(c, ',');
		if (end) {
			*end = '\0';
		}
		for (s32 i = 0; i < count; i++) {
			const modinfo *m = modmgrGetMod(i);
			if (m && strcasecmp(m->id, c) == 0) {
				modmgrSetEnabled(i, 1);
				break;
			}
		}
		if (!end) {
			break;
		}
		c = end + 1;
	}
	// Called once, after the whole set is in place, so that the switching off above is not applied
	// on its own.
	modmgrApplyChanges();
}

static void applyKV(const char *section, const char *key, const char *val)
{
	auto is = [&](const char *s, const char *k) { return strcasecmp(section, s) == 0 && strcasecmp(key, k) == 0; };
	if (is("Theme", "ActiveId")) {
		if (val[0]) {
			qvguiThemeLoadFromCatalog(val);
		}
	} else if (is("Video", "UiChromeStyleId")) {
		qvguiThemeSetUiChromeStyleId(val);
		if (val[0]) {
			qvguiSetPanelNineSlice(val);
		}
	} else if (is("Video", "UiChromeEnabled")) {
		qvguiThemeSetUiChromeEnabled(s_int(val));
		qvguiChromeSetEnabled(s_int(val));
	} else if (is("Video", "UiTitleBarStyle")) {
		qvguiThemeSetTitleBarStyle(s_int(val));
	} else if (is("Video", "FontId")) {
		qvguiFontModSetActiveId(val);
	} else if (is("Video", "Scanlines")) {
		qvguiThemeSetScanlineEnabled(s_int(val));
	} else if (is("Video", "ScanlineAlpha")) {
		qvguiThemeSetScanlineAlpha(s_float(val));
	} else if (is("Audio", "MasterVolume")) {
		audioSetMasterVolume(s_float(val));
	} else if (is("Audio", "MusicVolume")) {
		audioSetMusicVolume(s_float(val));
	} else if (is("Audio", "GameplayVolume")) {
		audioSetGameplayVolume(s_float(val));
	} else if (is("Audio", "UIVolume")) {
		audioSetUiVolume(s_float(val));
	} else if (is("Audio", "ModPlaylist")) {
		deserializeModPlaylist(val);
	} else if (is("Audio", "ModShuffle")) {
		audioSetModShuffle(s_int(val));
	} else if (is("Audio", "ModTrackId")) {
		// A single track counts only while the playlist is empty, so in a sidecar the ModPlaylist
		// line has to come before this one. prefsAgentBuildText writes no ModTrackId; the key is
		// just read.
		if (audioGetModPlaylistCount() == 0 && val[0]) {
			audioSetModTrackId(val);
		}
	} else if (is("Game", "CenterHUD")) {
		applyHudCenter(s_int(val));
	} else if (is("Game", "SkipIntro")) {
		g_SkipIntro = s_int(val);
	} else if (is("Game", "DisableMpDeathMusic")) {
		g_MusicDisableMpDeath = s_int(val);
	} else if (is("Game", "AXMuzzleFlashes")) {
		g_BgunAxMuzzleFlashes = s_int(val);
	} else if (is("Game", "ScreenShakeIntensity")) {
		g_ViShakeIntensityMult = s_float(val);
	} else if (is("Game", "MenuMouseControl")) {
		g_MenuMouseControl = s_int(val);
	} else if (is("Updates", "ShowDevReleases")) {
		updaterSetShowDevReleases(s_int(val));
	} else if (is("Mods", "Enabled")) {
		s_applyEnabledMods(val);
	}
}

// Applies the lines in file order and returns the number of "key = value" lines, unknown keys
// included. The text needs no closing NUL, as len bounds the reads. Settings it does not name keep
// their current value.
s32 prefsAgentApplyText(const char *text, size_t len)
{
	char section[64] = "";
	s32 applied = 0;
	size_t at = 0;
	while (at < len) {
		// Lines of at most 1,023 characters; a longer one is taken in pieces.
		size_t n = 0;
		while (at + n < len && n < PREFS_LINE_MAX && text[at + n] != '\n') {
			n++;
		}
		char line[PREFS_LINE_MAX + 1];
		memcpy(line, text + at, n);
		line[n] = '\0';
		// Steps over the newline that ended the line. A piece that stopped at the 1,023 limit
		// leaves a newline right behind it for the next round, which reads it as an empty line.
		at += n + (at + n < len && text[at + n] == '\n' && n < PREFS_LINE_MAX ? 1 : 0);
		char *l = trim(line);
		if (!l[0] || l[0] == '#' || l[0] == ';') {
			continue;
		}
		if (l[0] == '[') {
			// A header without "]" is skipped and the earlier section stays in force. Keys ahead
			// of the first header have an empty section and match nothing.
			const char *close = strchr(l, ']');
			if (close) {
				snprintf(section, sizeof(section), "%.*s", (int)(close - l - 1), l + 1);
			}
			continue;
		}
		char *eq = strchr(l, '=');
		if (!eq) {
			continue;
		}
		*eq = '\0';
		applyKV(section, trim(l), trim(eq + 1));
		applied++;
	}
	return applied;
}

// [SECTION] agents

void prefsAgentSetActive(const char *agent_name)
{
	// Null clears the active agent and thereby stops prefsAgentSave from writing until another
	// agent is set.
	if (!agent_name) {
		s_ActiveAgent[0] = '\0';
		return;
	}
	snprintf(s_ActiveAgent, sizeof(s_ActiveAgent), "%s", agent_name);
	sysLogPrintf(LOG_NOTE, "PREFS.AGENT: active = '%s'", s_ActiveAgent);
}

const char *prefsAgentGetActive(void)
{
	return s_ActiveAgent;
}

// Applies the agent's sidecar over the settings in force and makes the agent active. Nothing is
// reset first, so prefsAgentResetVisuals has to run before if the start is to be the baseline.
// Without a sidecar the agent still becomes active, and the next save creates the file.
void prefsAgentLoad(const char *agent_name)
{
	if (!agent_name || !agent_name[0]) {
		sysLogPrintf(LOG_WARNING, "PREFS.AGENT: prefsAgentLoad called with empty name");
		return;
	}
	char path[FS_PATH_MAX];
	prefsBuildPath(agent_name, path, sizeof(path));
	u32 len = 0;
	char *text = platPathType(path) == PLAT_PATH_FILE ? (char *)fsFileLoad(path, &len) : nullptr;
	if (!text) {
		sysLogPrintf(LOG_NOTE, "PREFS.AGENT: no sidecar at %s — global qv.ini defaults apply", path);
		prefsAgentSetActive(agent_name);
	} else {
		const s32 applied = prefsAgentApplyText(text, len);
		free(text);
		prefsAgentSetActive(agent_name);
		sysLogPrintf(LOG_NOTE, "PREFS.AGENT: loaded %d key(s) from %s", applied, path);
	}
	socialRebindToActiveAgent(agent_name);
	socialHubBringOnline();
	presenceMarkAgentLoaded();
}

/* Appends a formatted piece when it fits whole; 0 when it was left out. */
static s32 s_put(char *out, size_t outmax, size_t *n, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
static s32 s_put(char *out, size_t outmax, size_t *n, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	// vsnprintf returns the length the piece wanted. With 96 bytes left, 95 characters fit beside
	// the NUL; at 96 the piece is dropped, and putting the NUL back at *n removes the part already
	// written.
	const int w = vsnprintf(out + *n, outmax - *n, fmt, ap);
	va_end(ap);
	if (w < 0 || (size_t)w >= outmax - *n) {
		out[*n] = '\0';
		return 0;
	}
	*n += (size_t)w;
	return 1;
}

// Writes the settings in the form prefsAgentApplyText reads and returns the length without the
// NUL; out must hold at least one byte. A section that does not fit is left out whole while later
// ones are still tried.
s32 prefsAgentBuildText(char *out, size_t outmax)
{
	size_t n = 0;
	out[0] = '\0';
	const std::string theme = s_clean(qvguiThemeGetActiveId());
	const std::string chrome = s_clean(qvguiThemeGetUiChromeStyleId());
	const std::string font = s_clean(qvguiFontModGetActiveId());
	char playlist[PREFS_PLAYLIST_MAX];
	serializeModPlaylist(playlist, sizeof(playlist));
	std::string mods;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo *m = modmgrGetMod(i);
		const std::string id = m ? s_clean(m->id) : "";
		if (m && m->enabled && !id.empty()) {
			mods += (mods.empty() ? "" : ",") + id;
		}
	}
	s32 ok = s_put(out, outmax, &n, "[Theme]\nActiveId = %s\n\n", theme.c_str());
	// Fractions are stored with three decimals: 0.12345 comes back as 0.123. prefsAgentSave
	// compares this rounded text, so a change that does not show in it causes no write.
	ok &= s_put(out, outmax, &n,
		"[Video]\nUiChromeStyleId = %s\nUiChromeEnabled = %d\nUiTitleBarStyle = %d\nFontId = %s\nScanlines = %d\n"
		"ScanlineAlpha = %.3f\n\n",
		chrome.c_str(), qvguiThemeGetUiChromeEnabled(), qvguiThemeGetTitleBarStyle(), font.c_str(),
		qvguiThemeGetScanlineEnabled(), (double)qvguiThemeGetScanlineAlpha());
	ok &= s_put(out, outmax, &n,
		"[Audio]\nMasterVolume   = %.3f\nMusicVolume    = %.3f\nGameplayVolume = %.3f\nUIVolume       = %.3f\n"
		"ModPlaylist    = %s\nModShuffle     = %d\n\n",
		(double)audioGetMasterVolume(), (double)audioGetMusicVolume(), (double)audioGetGameplayVolume(),
		(double)audioGetUiVolume(), playlist, audioGetModShuffle());
	ok &= s_put(out, outmax, &n,
		"[Game]\nCenterHUD           = %d\nSkipIntro           = %d\nDisableMpDeathMusic = %d\nAXMuzzleFlashes     = %d\n"
		"ScreenShakeIntensity = %.3f\nMenuMouseControl    = %d\n\n",
		g_HudCenter, g_SkipIntro, g_MusicDisableMpDeath, g_BgunAxMuzzleFlashes, (double)g_ViShakeIntensityMult,
		g_MenuMouseControl);
	ok &= s_put(out, outmax, &n, "[Updates]\nShowDevReleases = %d\n\n", updaterGetShowDevReleases());
	ok &= s_put(out, outmax, &n, "[Mods]\n");
	// Cut, the list would disable the mods left out: the line goes whole or not at all.
	if (!s_put(out, outmax, &n, "Enabled = %s\n", mods.c_str())) {
		sysLogPrintf(LOG_WARNING, "PREFS.AGENT: enabled mod list does not fit the sidecar; left out");
	}
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "PREFS.AGENT: sidecar text cut at %d bytes", (s32)n);
	}
	return (s32)n;
}

void prefsAgentSave(void)
{
	if (!s_ActiveAgent[0]) {
		return;
	}
	char text[PREFS_TEXT_MAX];
	const s32 len = prefsAgentBuildText(text, sizeof(text));
	// Both are compared, since two agents with equal settings still need a file each. The
	// comparison is with memory, not the file, so a sidecar deleted or edited meanwhile is left
	// alone until a setting or the agent changes.
	if (strcmp(s_LastAgent, s_ActiveAgent) == 0 && strcmp(s_LastBuf, text) == 0) {
		return;
	}
	char path[FS_PATH_MAX];
	prefsBuildPath(s_ActiveAgent, path, sizeof(path));
	errno = 0;
	if (platWriteFileAtomic(path, text, (size_t)len) != 0) {
		sysLogPrintf(LOG_WARNING, "PREFS.AGENT: cannot write %s (errno %d)", path, errno);
		return;
	}
	// Remembered after a successful write alone; after a failure the next call tries again. The
	// len + 1 includes the NUL that strcmp needs.
	snprintf(s_LastAgent, sizeof(s_LastAgent), "%s", s_ActiveAgent);
	memcpy(s_LastBuf, text, (size_t)len + 1);
	sysLogPrintf(LOG_NOTE, "PREFS.AGENT: saved '%s' to %s (%d bytes)", s_ActiveAgent, path, len);
}

void prefsAgentMigrateLegacySidecar(const char *raw_name, const char *display_name)
{
	if (!raw_name || !display_name || !display_name[0]) {
		return;
	}
	char newPath[FS_PATH_MAX];
	char legacyPath[FS_PATH_MAX];
	if (!prefsBuildPath(display_name, newPath, sizeof(newPath)) || !prefsBuildPath(raw_name, legacyPath, sizeof(legacyPath))
		|| strcmp(newPath, legacyPath) == 0) {
		return;
	}
	// An existing new sidecar wins and the legacy one stays where it is; without a legacy file
	// there is nothing to do.
	if (platFileSize(newPath) >= 0 || platFileSize(legacyPath) < 0) {
		return;
	}
	errno = 0;
	if (platRename(legacyPath, newPath) != 0) {
		sysLogPrintf(LOG_WARNING, "PREFS: failed to migrate legacy sidecar '%s' -> '%s' (errno %d)", legacyPath, newPath,
			errno);
		return;
	}
	sysLogPrintf(LOG_NOTE, "PREFS: migrated legacy sidecar '%s' -> '%s'", legacyPath, newPath);
}

// [SECTION] baseline

void prefsAgentRefreshVisualsBaseline(void)
{
	// May run more than once, unlike prefsAgentInit: the look in force now becomes what
	// prefsAgentResetVisuals brings back. Run while an agent's look is applied, it makes that look
	// the baseline.
	const char *theme = qvguiThemeGetActiveId();
	snprintf(s_BaseThemeId, sizeof(s_BaseThemeId), "%s", theme && theme[0] ? theme : PREFS_DEFAULT_THEME);
	const char *chrome = qvguiThemeGetUiChromeStyleId();
	snprintf(s_BaseUiChromeStyleId, sizeof(s_BaseUiChromeStyleId), "%s", chrome ? chrome : "");
	s_BaseUiChromeEnabled = qvguiThemeGetUiChromeEnabled();
	s_BaseTitleBarStyle = qvguiThemeGetTitleBarStyle();
	const char *font = qvguiFontModGetActiveId();
	snprintf(s_BaseFontId, sizeof(s_BaseFontId), "%s", font ? font : "");
	s_BaseScanlineEnabled = qvguiThemeGetScanlineEnabled();
	s_BaseScanlineAlpha = qvguiThemeGetScanlineAlpha();
}

void prefsAgentInit(void)
{
	// A second capture could take the settings of a loaded agent as the baseline. For the same
	// reason the first call has to come after the global settings are loaded and before any
	// prefsAgentLoad.
	if (s_Initialized) {
		return;
	}
	s_Initialized = 1;
	s_ActiveAgent[0] = '\0';
	s_BaseHudCenter = g_HudCenter;
	s_BaseSkipIntro = g_SkipIntro;
	s_BaseDisableMpDeathMusic = g_MusicDisableMpDeath;
	s_BaseAXMuzzleFlashes = g_BgunAxMuzzleFlashes;
	s_BaseScreenShakeIntensity = g_ViShakeIntensityMult;
	s_BaseMenuMouseControl = g_MenuMouseControl;
	serializeModPlaylist(s_BaseModPlaylist, sizeof(s_BaseModPlaylist));
	s_BaseModShuffle = audioGetModShuffle();
	s_BaseShowDevReleases = updaterGetShowDevReleases();
	prefsAgentRefreshVisualsBaseline();
	sysLogPrintf(LOG_NOTE, "PREFS.AGENT: initialised (baselines captured, theme='%s' chrome='%s' font='%s')",
		s_BaseThemeId, s_BaseUiChromeStyleId, s_BaseFontId);
}

// Puts the captured baseline back. The active agent stays set, so a prefsAgentSave afterwards
// stores the baseline in that agent's sidecar unless prefsAgentSetActive(nullptr) came first.
// Enabled mods are not changed.
void prefsAgentResetVisuals(void)
{
	qvguiThemeLoadFromCatalog(s_BaseThemeId[0] ? s_BaseThemeId : PREFS_DEFAULT_THEME);
	qvguiThemeSetUiChromeEnabled(s_BaseUiChromeEnabled);
	qvguiChromeSetEnabled(s_BaseUiChromeEnabled);
	qvguiThemeSetUiChromeStyleId(s_BaseUiChromeStyleId);
	if (s_BaseUiChromeStyleId[0]) {
		qvguiSetPanelNineSlice(s_BaseUiChromeStyleId);
	}
	qvguiThemeSetTitleBarStyle(s_BaseTitleBarStyle);
	qvguiFontModSetActiveId(s_BaseFontId);
	qvguiThemeSetScanlineEnabled(s_BaseScanlineEnabled);
	qvguiThemeSetScanlineAlpha(s_BaseScanlineAlpha);
	// Runs before the playlist and shuffle calls so that their captured values have the last word.
	// The volumes have no captured value and are left to this call.
	audioResetToDefaults();
	deserializeModPlaylist(s_BaseModPlaylist);
	audioSetModShuffle(s_BaseModShuffle);
	applyHudCenter(s_BaseHudCenter);
	g_SkipIntro = s_BaseSkipIntro;
	g_MusicDisableMpDeath = s_BaseDisableMpDeathMusic;
	g_BgunAxMuzzleFlashes = s_BaseAXMuzzleFlashes;
	g_ViShakeIntensityMult = s_BaseScreenShakeIntensity;
	g_MenuMouseControl = s_BaseMenuMouseControl;
	updaterSetShowDevReleases(s_BaseShowDevReleases);
	sysLogPrintf(LOG_NOTE, "PREFS.AGENT: prefs reset to defaults (Agent Select open)");
}
