/*
 * Saved match scenarios.
 *
 * Concepts:
 *   - Files lie in "<save folder>/scenarios", named by a clean name
 *     (letters, digits, space, "-", "." and "_" kept, everything else "_",
 *     outer spaces trimmed, "scenario" when empty), so a save never leaves
 *     the folder. Load and delete take a full path from the listing and
 *     refuse any path that does not resolve inside the folder or does not
 *     end in ".json"; a path that does not fit its buffer fails.
 *   - The reader finds each value by searching the text for the key in
 *     quotes followed by a colon, not by walking the structure; top-level
 *     values are read first, so a failed read leaves the configuration
 *     unchanged. From the reset of the configuration on, a load completes.
 *   - Bots are read object by object after the "bots" key, up to the bot
 *     limit for the number of humans; an object longer than 511 characters
 *     is skipped.
 */
#include "scenario_save.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "launchsvc.h"
#include "platform.h"
#include "savefile_internal.h"
#include "system.h"

// Written by scenarioSave; scenarioApplyText accepts this version and 1, so a new number here also
// needs a place in that check.
#define SCENARIO_VERSION 2
#define SCENARIO_FILE_MAX 65536
#define SCENARIO_BOT_OBJECT_MAX 511
#define SCENARIO_NAME_MAX 128

// [SECTION] folder and names

static s32 s_folder(char *out, size_t outSize)
{
	char save[FS_PATH_MAX];
	fsFullPath("$S", save, sizeof(save));
	const int n = snprintf(out, outSize, "%s/scenarios", save);
	// snprintf returns the length it wanted to write, so a folder path that was cut counts as a
	// failure instead of naming some other folder.
	return n > 0 && (size_t)n < outSize;
}

// Works byte by byte and trims last: "  My/Map  " becomes "  My_Map  ", then positions 2 to 7 are
// kept, giving "My_Map". A character of several bytes turns into several underscores.
static void sanitizeName(const char *name, char *out, size_t outSize)
{
	std::string s;
	for (const char *c = name; *c && s.size() + 1 < outSize; c++) {
		const char ch = *c;
		const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == ' '
			|| ch == '-' || ch == '.' || ch == '_';
		s += keep ? ch : '_';
	}
	const size_t a = s.find_first_not_of(' ');
	s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
	snprintf(out, outSize, "%s", s.empty() ? "scenario" : s.c_str());
}

/* The path when it names a ".json" file inside the scenarios folder. */
static bool s_pathInsideFolder(const char *filepath)
{
	const size_t len = strlen(filepath);
	// The lower bound comes first because the suffix test steps back five characters from the end.
	if (len < 5 || len >= SCENARIO_PATH_LEN || strcmp(filepath + len - 5, ".json") != 0) {
		return false;
	}
	char folder[FS_PATH_MAX], realFolder[FS_PATH_MAX], realFile[FS_PATH_MAX];
	// Both sides are compared in resolved form; if either one cannot be resolved, the path is
	// refused.
	if (!s_folder(folder, sizeof(folder)) || !platRealPath(folder, realFolder, sizeof(realFolder))
		|| !platRealPath(filepath, realFile, sizeof(realFile))) {
		return false;
	}
	const size_t n = strlen(realFolder);
	// A matching prefix alone would also accept a sibling such as "scenarios2", so a slash must
	// follow it. With "/s/scenarios", n is 12 and realFile[12] has to be '/'. A further slash
	// means a subfolder, which is refused too.
	return strncmp(realFile, realFolder, n) == 0 && realFile[n] == '/' && !strchr(realFile + n + 1, '/');
}

// [SECTION] key lookup

static const char *s_findValue(const char *text, const char *key)
{
	char pattern[128];
	// The closing quote keeps "scenario" from matching "scenarioId", and the colon skips a string
	// value that merely equals the key. The colon must touch the quote: a space between them hides
	// the key. The first match in the text wins.
	const int n = snprintf(pattern, sizeof(pattern), "\"%s\":", key);
	if (n < 0 || (size_t)n >= sizeof(pattern)) {
		return nullptr;
	}
	const char *c = strstr(text, pattern);
	if (!c) {
		return nullptr;
	}
	c += n;
	while (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
		c++;
	}
	return c;
}

// Returns 1 for any string value, even an empty one, so callers that need text test out[0] as
// well. On 0 the buffer is left untouched and the caller's default stands. A value that is too
// long is cut to maxlen - 1 characters, and maxlen must be at least 1.
static s32 jsonFindString(const char *text, const char *key, char *out, size_t maxlen)
{
	const char *c = s_findValue(text, key);
	if (!c || *c != '"') {
		return 0;
	}
	c++;
	size_t n = 0;
	while (*c && *c != '"') {
		char ch = *c++;
		// The character after a backslash is consumed here, so an escaped quote does not end the
		// string.
		if (ch == '\\' && *c) {
			const char e = *c++;
			ch = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
		}
		if (n + 1 < maxlen) {
			out[n++] = ch;
		}
	}
	out[n] = '\0';
	return 1;
}

/* Base 10, clamped to 32 bits. */
static s32 jsonFindInt(const char *text, const char *key, s32 *out)
{
	const char *c = s_findValue(text, key);
	// strtoll gives 0 for text that is no number; this test lets a missing or non-numeric value
	// keep the caller's default instead. A fraction is cut at the point: 2.5 reads as 2.
	if (!c || !(*c == '-' || (*c >= '0' && *c <= '9'))) {
		return 0;
	}
	const long long v = strtoll(c, nullptr, 10);
	*out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (s32)v;
	return 1;
}

// A minus sign is refused up front because strtoull would accept it and wrap the value into a huge
// one.
static s32 jsonFindUInt(const char *text, const char *key, u32 *out)
{
	const char *c = s_findValue(text, key);
	if (!c || !(*c >= '0' && *c <= '9')) {
		return 0;
	}
	const unsigned long long v = strtoull(c, nullptr, 10);
	*out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)v;
	return 1;
}

// [SECTION] saving

s32 scenarioSave(const char *name)
{
	if (!name || !name[0]) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: scenarioSave called with empty name");
		return -1;
	}
	char folder[FS_PATH_MAX];
	char clean[SCENARIO_NAME_MAX];
	char path[SCENARIO_PATH_LEN + 16];
	sanitizeName(name, clean, sizeof(clean));
	// The result is kept rather than returned at once, so that the failure is reported in one
	// place at the end. Until then path may be unset or cut, and is used only when fits is true.
	const bool fits = s_folder(folder, sizeof(folder)) && (size_t)snprintf(path, sizeof(path), "%s/%s.json", folder, clean) < sizeof(path);
	if (fits) {
		platMkdir(folder);
	}
	const matchconfig &m = g_MatchConfig;
	std::string out = "{\n";
	saveAppendf(out, "  \"version\": %d,\n", SCENARIO_VERSION);
	// The name is stored as typed while the file uses the clean form, so "a/b" and "a?b" both lead
	// to "a_b.json". It has to stay ahead of the bots, whose objects carry a "name" key too,
	// because the reader takes the first match.
	writeJsonString(out, "name", name);
	out += ",\n";
	saveAppendf(out, "  \"arena\": %d,\n", (s32)m.stagenum);
	writeJsonString(out, "arenaId", m.stage_id);
	out += ",\n";
	saveAppendf(out, "  \"scenario\": %d,\n", (s32)m.scenario);
	const char *mode = catalogGameModeIdByScenarioIndex(m.scenario);
	// The id comes from the configuration, else from the catalog by index, else it is empty. An
	// empty id makes the loader fall back to the number written above.
	writeJsonString(out, "scenarioId", m.scenario_id[0] ? m.scenario_id : mode ? mode : "");
	out += ",\n";
	saveAppendf(out, "  \"timelimit\": %d,\n", (s32)m.timelimit);
	saveAppendf(out, "  \"scorelimit\": %d,\n", (s32)m.scorelimit);
	saveAppendf(out, "  \"teamscorelimit\": %u,\n", (u32)m.teamscorelimit);
	saveAppendf(out, "  \"options\": %u,\n", matchOptionsUserView(m.options, m.options_engine_forced));
	saveAppendf(out, "  \"weaponset\": %d,\n", m.weaponSetIndex);
	for (s32 i = 0; i < 6; i++) {
		char key[24];
		const char *slotId = matchGetWeaponSlotCatalogId(i);
		snprintf(key, sizeof(key), "weapon_id%d", i);
		writeJsonString(out, key, m.weapon_ids[i][0] ? m.weapon_ids[i] : slotId ? slotId : "");
		// Starts with the comma that closes the id line, since writeJsonString adds none.
		saveAppendf(out, ",\n  \"weapon%d\": %d,\n", i, mpGetWeaponSlot(i));
	}
	writeJsonString(out, "spawnWeaponId", m.spawn_weapon_id);
	out += ",\n";
	saveAppendf(out, "  \"spawnWeaponMode\": %d,\n", (s32)m.spawnWeaponMode);
	out += "  \"bots\": [\n";
	bool any = false;
	// Slot 0 is passed over, and other slots are saved only when they hold a bot.
	for (s32 i = 1; i < MATCHCONFIG_MAX_SLOTS; i++) {
		const matchslot &s = m.slots[i];
		if (s.type != MATCHSLOT_BOT) {
			continue;
		}
		// The comma goes before every object but the first, so the array never ends in one.
		out += any ? ",\n    {" : "    {";
		std::string bot;
		writeJsonString(bot, "name", s.name);
		// Drops the two leading characters, the indent of a top-level line, so that the pair fits
		// inside the one-line object.
		out += bot.substr(2);
		saveAppendf(out, ", \"difficulty\": %d, ", s.botDifficulty);
		bot.clear();
		writeJsonString(bot, "bodyId", s.body_id);
		out += bot.substr(2) + ", ";
		bot.clear();
		writeJsonString(bot, "headId", s.head_id);
		out += bot.substr(2) + "}";
		any = true;
	}
	out += any ? "\n  ]\n}\n" : "  ]\n}\n";
	if (!fits || saveWriteText(path, out) != 0) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: failed to open '%s' for writing", fits ? path : clean);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SCENARIO: saved '%s' → %s", name, path);
	return 0;
}

// [SECTION] loading

static s32 s_loadBots(const char *text, s32 limit)
{
	const char *c = s_findValue(text, "bots");
	c = c ? strchr(c, '[') : nullptr;
	s32 handled = 0;
	while (c && handled < limit) {
		// Whichever comes first decides: '{' opens another bot, ']' ends the list, so objects
		// later in the file are not taken for bots.
		const char *open = strpbrk(c, "{]");
		if (!open || *open == ']') {
			break;
		}
		// Bot objects must be flat, as the first '}' ends one.
		const char *close = strchr(open, '}');
		if (!close) {
			break;
		}
		// Advanced before the length test, or skipping a long object would find the same one again
		// forever. A skipped object does not count towards the limit.
		c = close + 1;
		const size_t len = (size_t)(close - open + 1);
		if (len > SCENARIO_BOT_OBJECT_MAX) {
			continue;
		}
		// The object is searched in a copy of its own: in the full text, a key missing from this
		// bot would be found in the next one.
		char obj[SCENARIO_BOT_OBJECT_MAX + 1];
		memcpy(obj, open, len);
		obj[len] = '\0';
		char name[32] = "", bodyId[64] = "", headId[64] = "";
		// These stand for missing keys. A bot with neither an id nor a number therefore gets the
		// catalog's body and head for number 0.
		s32 difficulty = 2, body = 0, head = 0;
		jsonFindString(obj, "name", name, sizeof(name));
		jsonFindInt(obj, "difficulty", &difficulty);
		jsonFindString(obj, "bodyId", bodyId, sizeof(bodyId));
		jsonFindString(obj, "headId", headId, sizeof(headId));
		jsonFindInt(obj, "body", &body);
		jsonFindInt(obj, "head", &head);
		difficulty = std::clamp(difficulty, 0, 5);
		// The number counts only when no id was given; scenarioSave writes ids alone. A number
		// without a catalog id leaves the text empty, which is passed on as null below.
		if (!bodyId[0] && body >= 0 && body <= 151) {
			const char *id = catalogBodyIdByBodynum(body);
			snprintf(bodyId, sizeof(bodyId), "%s", id ? id : "");
		}
		if (!headId[0] && head >= 0 && head <= 151) {
			const char *id = catalogHeadIdByHeadnum(head);
			snprintf(headId, sizeof(headId), "%s", id ? id : "");
		}
		matchConfigAddBot(0, difficulty, bodyId[0] ? bodyId : nullptr, headId[0] ? headId : nullptr,
			name[0] ? name : nullptr);
		handled++;
	}
	return handled;
}

s32 scenarioApplyText(const char *text, const char *label, s32 humanCount)
{
	// A text without a version stays at 0 and is refused.
	s32 version = 0;
	jsonFindInt(text, "version", &version);
	if (version != 1 && version != 2) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: unsupported version %d in '%s'", version, label);
		return -1;
	}
	char name[64] = "", arenaId[64] = "", scenarioId[64] = "", spawnId[64] = "";
	// Values for keys the file lacks. The -1 of arena and spawnMode marks them as not given, which
	// is resolved further down.
	s32 arena = -1, scenario = 0, timelimit = 60, scorelimit = 9, weaponset = 0, spawnMode = -1;
	u32 teamscorelimit = 400, options = 0;
	jsonFindString(text, "name", name, sizeof(name));
	jsonFindInt(text, "arena", &arena);
	jsonFindString(text, "arenaId", arenaId, sizeof(arenaId));
	jsonFindInt(text, "scenario", &scenario);
	jsonFindString(text, "scenarioId", scenarioId, sizeof(scenarioId));
	jsonFindInt(text, "timelimit", &timelimit);
	jsonFindInt(text, "scorelimit", &scorelimit);
	jsonFindUInt(text, "teamscorelimit", &teamscorelimit);
	jsonFindUInt(text, "options", &options);
	jsonFindInt(text, "weaponset", &weaponset);
	jsonFindString(text, "spawnWeaponId", spawnId, sizeof(spawnId));
	jsonFindInt(text, "spawnWeaponMode", &spawnMode);

	// Everything the file does not set below keeps its value from this reset, such as the stage
	// number when neither arena form is usable.
	matchConfigInit();
	matchconfig &m = g_MatchConfig;
	const s32 stage = arenaId[0] ? assetCatalogResolveStageIndex(arenaId) : -1;
	// The room picks its arena by id first: left at the fresh configuration's default arena, a load lost the saved one.
	if (arenaId[0]) {
		snprintf(m.stage_id, sizeof(m.stage_id), "%s", arenaId);
	}
	// An id that resolves beats the number. If it does not resolve, the saved number is used,
	// though the id text above is still kept.
	if (stage >= 0) {
		m.stagenum = (u8)stage;
	} else if (arena >= 0) {
		m.stagenum = (u8)arena;
	}
	if (scenarioId[0]) {
		const asset_entry *e = assetCatalogResolve(scenarioId);
		// An id that is unknown or names another kind of asset cannot supply a mode, so the number
		// is tried, within 0 to 15.
		if (e && e->type == ASSET_GAMEMODE) {
			m.scenario = (u8)e->ext.gamemode.mode_id;
		} else if (scenario >= 0 && scenario <= 15) {
			m.scenario = (u8)scenario;
		}
		// Copies the whole 64-byte buffer, already terminated by jsonFindString; the field must be
		// at least that large.
		memcpy(m.scenario_id, scenarioId, sizeof(scenarioId));
	} else if (scenario >= 0 && scenario <= 15) {
		m.scenario = (u8)scenario;
		const char *mode = catalogGameModeIdByScenarioIndex(scenario);
		if (mode) {
			snprintf(m.scenario_id, sizeof(m.scenario_id), "%s", mode);
		}
	}
	// A negative limit keeps the reset value, while a missing key applies the default of 60 from
	// above.
	if (timelimit >= 0) {
		m.timelimit = (u8)timelimit;
	}
	if (scorelimit >= 0) {
		m.scorelimit = (u8)scorelimit;
	}
	m.teamscorelimit = (u16)teamscorelimit;
	m.options = options;
	// The index is a menu position kept in a signed byte: 12 sets, two random
	// and custom, or -1 for none.
	if (weaponset < -1 || weaponset > 14) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: weaponset %d out of range in '%s', using the first set", weaponset, label);
		weaponset = 0;
	}
	m.weaponSetIndex = (s8)weaponset;
	// Runs before the slot loop, so the weapons named in the file are written last.
	mpSetWeaponSet(weaponset);
	for (s32 i = 0; i < 6; i++) {
		char key[24], id[128] = "";
		s32 num = -1;
		snprintf(key, sizeof(key), "weapon_id%d", i);
		// A non-empty id settles the slot and the saved number is not consulted. If the id names
		// no weapon, its text is kept and the slot's number stays as it was.
		if (jsonFindString(text, key, id, sizeof(id)) && id[0]) {
			id[sizeof(m.weapon_ids[i]) - 1] = '\0'; // 127 characters read, 63 kept
			memcpy(m.weapon_ids[i], id, sizeof(m.weapon_ids[i]));
			const asset_entry *e = assetCatalogResolve(m.weapon_ids[i]);
			if (e && e->type == ASSET_WEAPON) {
				m.weapons[i] = (u8)e->ext.weapon.weapon_id;
			}
		} else {
			snprintf(key, sizeof(key), "weapon%d", i);
			if (jsonFindInt(text, key, &num) && num >= 0) {
				m.weapons[i] = (u8)num;
				const char *wid = catalogWeaponIdByMpWeaponId(num);
				if (wid && wid[0]) {
					snprintf(m.weapon_ids[i], sizeof(m.weapon_ids[i]), "%s", wid);
				}
			}
		}
	}
	snprintf(m.spawn_weapon_id, sizeof(m.spawn_weapon_id), "%s", spawnId);
	// A valid mode is taken as it is. Otherwise the spawn weapon decides: a mode of 7 or none at
	// all gives 0 with a weapon id and 1 without.
	m.spawnWeaponMode = (u8)(spawnMode >= 0 && spawnMode <= 2 ? spawnMode : spawnId[0] ? 0 : 1);
	// Changes only the local copy used in the log line below; nothing in the configuration comes
	// from it.
	for (char *c = name; *c; c++) {
		if ((unsigned char)*c < 0x20) {
			*c = '?'; // the log never carries control characters from a file
		}
	}
	const s32 limit = matchConfigMaxBotsForHumans(humanCount);
	const s32 bots = s_loadBots(text, limit);
	sysLogPrintf(LOG_NOTE, "SCENARIO: loaded '%s' — arena=0x%02x scenario=%d bots=%d/%d (humanCount=%d)",
		name[0] ? name : label, m.stagenum, m.scenario, bots, limit, humanCount);
	return 0;
}

s32 scenarioLoad(const char *filepath, s32 humanCount)
{
	if (!filepath || !filepath[0]) {
		return -1;
	}
	if (!s_pathInsideFolder(filepath)) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: failed to open '%s' for reading", filepath);
		return -1;
	}
	const s64 size = platFileSize(filepath);
	if (size <= 0 || size > SCENARIO_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: file '%s' is empty or too large (%ld bytes)", filepath, (long)size);
		return -1;
	}
	size_t len = 0;
	// The bounds are passed again, so the read has its own limit and does not rely on the size
	// measured before.
	char *text = saveReadWhole(filepath, 1, SCENARIO_FILE_MAX, 0, &len);
	if (!text) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: failed to open '%s' for reading", filepath);
		return -1;
	}
	const s32 rc = scenarioApplyText(text, filepath, humanCount);
	// The text belongs to this function and is released whether or not it was accepted.
	free(text);
	return rc;
}

s32 scenarioDelete(const char *filepath)
{
	if (!filepath || !filepath[0]) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: scenarioDelete called with empty path");
		return -1;
	}
	// The path check must stay on the left: platRemove runs only once it has passed.
	if (!s_pathInsideFolder(filepath) || platRemove(filepath) != 0) {
		sysLogPrintf(LOG_WARNING, "SCENARIO: scenarioDelete failed for '%s'", filepath);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SCENARIO: deleted '%s'", filepath);
	return 0;
}

// [SECTION] listing

static s32 s_collect(const char *name, s32 type, void *user)
{
	const size_t len = strlen(name);
	// At least six characters means a name in front of the suffix, so a file called just ".json"
	// is left out. The comparison is case-sensitive.
	if (type == PLAT_PATH_FILE && len >= 6 && strcmp(name + len - 5, ".json") == 0) {
		((std::vector<std::string> *)user)->push_back(name);
	}
	return 0;
}

// outPaths must have room for maxCount rows. The limit applies after sorting, so the first names
// in byte order are returned. A folder that cannot be listed gives 0, just like an empty one.
s32 scenarioListFiles(char (*outPaths)[SCENARIO_PATH_LEN], s32 maxCount)
{
	char folder[FS_PATH_MAX];
	std::vector<std::string> names;
	if (!outPaths || maxCount <= 0 || !s_folder(folder, sizeof(folder)) || platDirList(folder, s_collect, &names) < 0) {
		return 0;
	}
	// Directory order differs between systems; the list does not.
	std::sort(names.begin(), names.end());
	s32 count = 0;
	for (const std::string &n : names) {
		if (count >= maxCount) {
			break;
		}
		const int w = snprintf(outPaths[count], SCENARIO_PATH_LEN, "%s/%s", folder, n.c_str());
		// A path that does not fit is skipped without advancing, and the next name overwrites its
		// row. Only rows below the returned count are valid.
		if (w > 0 && w < SCENARIO_PATH_LEN) {
			count++;
		}
	}
	sysLogPrintf(LOG_NOTE, "SCENARIO: found %d scenario file(s) in '%s'", count, folder);
	return count;
}
