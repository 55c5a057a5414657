/*
 * The action map's text and numbers: key names, binding strings, input
 * profile files, hold-time settings and stick tuning.
 *
 * A binding string ("SPACE,JOY1_A") lists the keys of one player bound to
 * one action, by name. Each player and named action (0 to 104) has one,
 * stored under "ActionMap.P%d.%s" in the configuration file; it describes
 * the first context of s_AllImcs that maps the action. An empty
 * string means "keep what the defaults give". Input profiles store player
 * 0's strings of every context, one "context.P0.Action=keys" line each.
 *
 * Strings come from files a user may edit: every name is looked up, and an
 * unknown one is reported and skipped, never bound.
 *
 * Index:
 *   [SECTION] key names           virtual key <-> name
 *   [SECTION] binding strings     build and parse
 *   [SECTION] configuration       keys, load and save of all strings
 *   [SECTION] profiles            profile files
 *   [SECTION] hold settings       thresholds and per-action overrides
 *   [SECTION] stick settings      sensitivity, dead zones, inversion, swap
 */
#include <SDL2/SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "actionmap.h"
#include "actionmap_internal.h"
#include "config.h"
#include "fs.h"
#include "platform.h"
#include "strutil.h"
#include "system.h"

// [SECTION] key names

typedef struct VkName {
	// Either an SDL scancode or one of the VK_ values for chords and mouse buttons. The table is
	// searched by number and by name, so both columns must stay free of duplicates.
	u32 vk;
	const char *name;
} VkName;

#define SC(name) ((u32)SDL_SCANCODE_##name)

// Fixed names, independent of the keyboard layout (the display names of keys are elsewhere).
static const VkName s_VkNameTable[] = {
	{SC(A), "A"}, {SC(B), "B"}, {SC(C), "C"}, {SC(D), "D"}, {SC(E), "E"}, {SC(F), "F"},
	{SC(G), "G"}, {SC(H), "H"}, {SC(I), "I"}, {SC(J), "J"}, {SC(K), "K"}, {SC(L), "L"},
	{SC(M), "M"}, {SC(N), "N"}, {SC(O), "O"}, {SC(P), "P"}, {SC(Q), "Q"}, {SC(R), "R"},
	{SC(S), "S"}, {SC(T), "T"}, {SC(U), "U"}, {SC(V), "V"}, {SC(W), "W"}, {SC(X), "X"},
	{SC(Y), "Y"}, {SC(Z), "Z"},
	{SC(1), "1"}, {SC(2), "2"}, {SC(3), "3"}, {SC(4), "4"}, {SC(5), "5"}, {SC(6), "6"},
	{SC(7), "7"}, {SC(8), "8"}, {SC(9), "9"}, {SC(0), "0"},
	{SC(RETURN), "RETURN"}, {SC(ESCAPE), "ESCAPE"}, {SC(BACKSPACE), "BACKSPACE"}, {SC(TAB), "TAB"},
	{SC(SPACE), "SPACE"}, {SC(MINUS), "MINUS"}, {SC(EQUALS), "EQUALS"},
	{SC(LEFTBRACKET), "LEFTBRACKET"}, {SC(RIGHTBRACKET), "RIGHTBRACKET"},
	{SC(BACKSLASH), "BACKSLASH"}, {SC(NONUSHASH), "HASH"}, {SC(SEMICOLON), "SEMICOLON"},
	{SC(APOSTROPHE), "APOSTROPHE"}, {SC(GRAVE), "GRAVE"}, {SC(COMMA), "COMMA"},
	{SC(PERIOD), "PERIOD"}, {SC(SLASH), "SLASH"}, {SC(CAPSLOCK), "CAPSLOCK"},
	{SC(F1), "F1"}, {SC(F2), "F2"}, {SC(F3), "F3"}, {SC(F4), "F4"}, {SC(F5), "F5"}, {SC(F6), "F6"},
	{SC(F7), "F7"}, {SC(F8), "F8"}, {SC(F9), "F9"}, {SC(F10), "F10"}, {SC(F11), "F11"}, {SC(F12), "F12"},
	{SC(PRINTSCREEN), "PRINTSCREEN"}, {SC(SCROLLLOCK), "SCROLLLOCK"}, {SC(PAUSE), "PAUSE"},
	{SC(INSERT), "INSERT"}, {SC(HOME), "HOME"}, {SC(PAGEUP), "PAGEUP"}, {SC(DELETE), "DELETE"},
	{SC(END), "END"}, {SC(PAGEDOWN), "PAGEDOWN"}, {SC(RIGHT), "RIGHT"}, {SC(LEFT), "LEFT"},
	{SC(DOWN), "DOWN"}, {SC(UP), "UP"}, {SC(NUMLOCKCLEAR), "NUMLOCKCLEAR"},
	{SC(KP_DIVIDE), "KP_DIVIDE"}, {SC(KP_MULTIPLY), "KP_MULTIPLY"}, {SC(KP_MINUS), "KP_MINUS"},
	{SC(KP_PLUS), "KP_PLUS"}, {SC(KP_ENTER), "KP_ENTER"},
	{SC(KP_1), "KP_1"}, {SC(KP_2), "KP_2"}, {SC(KP_3), "KP_3"}, {SC(KP_4), "KP_4"}, {SC(KP_5), "KP_5"},
	{SC(KP_6), "KP_6"}, {SC(KP_7), "KP_7"}, {SC(KP_8), "KP_8"}, {SC(KP_9), "KP_9"}, {SC(KP_0), "KP_0"},
	{SC(KP_PERIOD), "KP_PERIOD"},
	{SC(KP_EQUALS), "KP_EQUALS"},
	{SC(LCTRL), "LEFT_CTRL"}, {SC(LSHIFT), "LEFT_SHIFT"}, {SC(LALT), "LEFT_ALT"}, {SC(LGUI), "LEFT_GUI"},
	{SC(RCTRL), "RIGHT_CTRL"}, {SC(RSHIFT), "RIGHT_SHIFT"}, {SC(RALT), "RIGHT_ALT"}, {SC(RGUI), "RIGHT_GUI"},
	{VK_CHORD_CTRL_TAB, "CTRL+TAB"}, {VK_CHORD_CTRL_SHIFT_TAB, "CTRL+SHIFT+TAB"},
	{VK_CHORD_CTRL_Z, "CTRL+Z"}, {VK_CHORD_CTRL_SHIFT_Z, "CTRL+SHIFT+Z"}, {VK_CHORD_CTRL_Y, "CTRL+Y"},
	{VK_CHORD_CTRL_S, "CTRL+S"}, {VK_CHORD_SHIFT_F1, "SHIFT+F1"}, {VK_CHORD_SHIFT_F2, "SHIFT+F2"},
	{VK_CHORD_ALT_RETURN, "ALT+ENTER"},
	{VK_MOUSE_LEFT, "MOUSE_LEFT"}, {VK_MOUSE_MIDDLE, "MOUSE_MIDDLE"}, {VK_MOUSE_RIGHT, "MOUSE_RIGHT"},
	{VK_MOUSE_X1, "MOUSE_X1"}, {VK_MOUSE_X2, "MOUSE_X2"}, {VK_MOUSE_WHEEL_UP, "MOUSE_WHEEL_UP"},
	{VK_MOUSE_WHEEL_DN, "MOUSE_WHEEL_DN"},
};

#undef SC

// Adding or removing a table row means changing this count too; it catches a row lost by accident
// at build time.
static_assert(ARRAYCOUNT(s_VkNameTable) == 121, "121 fixed key names");

// Indexed by vkPadOffset and searched by name in actionmapGetVkByName, so the order is part of the
// key numbering. Entries here must fill the whole block, since an unset one would be NULL and
// reach strcmp.
static const char *const s_JoyBtnNames[VK_JOY_BLOCK] = {
	"A", "B", "X", "Y", "BACK", "GUIDE", "START", "LSTICK", "RSTICK", "LSHOULDER", "RSHOULDER",
	"DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT", "BUTTON_15", "BUTTON_16", "BUTTON_17",
	"BUTTON_18", "BUTTON_19", "TOUCHPAD", "BUTTON_21", "LSTICK_LEFT", "LSTICK_RIGHT", "LSTICK_UP",
	"LSTICK_DOWN", "RSTICK_LEFT", "RSTICK_RIGHT", "RSTICK_UP", "RSTICK_DOWN", "LTRIGGER", "RTRIGGER",
};

// Table names last for the whole run, but pad and UNKNOWN names sit in one static buffer that the
// next such call overwrites. Use or copy the result before asking for another name, as
// buildContextBindStr does.
const char *actionmapGetVkName(u32 vk)
{
	static char buf[32];
	if (vkIsPad(vk)) {
		// Players count from 0 in code and from 1 in names: player 0 with offset 0 gives "JOY1_A".
		snprintf(buf, sizeof(buf), "JOY%u_%s", (unsigned)vkPlayer(vk) + 1, s_JoyBtnNames[vkPadOffset(vk)]);
		return buf;
	}
	for (const VkName &e : s_VkNameTable) {
		if (e.vk == vk) {
			return e.name;
		}
	}
	// Keeping the number in the name lets a key without a table entry survive a save and load, as
	// actionmapGetVkByName reads it back.
	snprintf(buf, sizeof(buf), "UNKNOWN%u", vk);
	return buf;
}

/* Names from files go into log lines without their control characters and at a bounded length. */
static void s_warnUnknownName(const char *name)
{
	char clean[64];
	snprintf(clean, sizeof(clean), "%s", name);
	strStripControl(clean);
	sysLogPrintf(LOG_WARNING, "actionmap: unknown key name: `%s`", clean);
}

// Matching is exact, including case. Returns -1 for failure; 0 is possible through "UNKNOWN0" and
// callers must not bind it, since 0 marks an empty trigger slot.
s32 actionmapGetVkByName(const char *name)
{
	if (!name || !name[0]) {
		return -1;
	}
	// The tests run left to right and stop at the first mismatch, so a short name such as "JOY"
	// ends at its terminator and name[4] is not read. "JOY2_B" becomes VK_JOY_BEGIN + VK_JOY_BLOCK
	// * 1 + 1.
	if (strncmp(name, "JOY", 3) == 0 && name[3] >= '1' && name[3] <= '4' && name[4] == '_') {
		for (s32 off = 0; off < VK_JOY_BLOCK; off++) {
			if (strcmp(name + 5, s_JoyBtnNames[off]) == 0) {
				return VK_JOY_BEGIN + VK_JOY_BLOCK * (name[3] - '1') + off;
			}
		}
		return -1;
	}
	if (strncmp(name, "UNKNOWN", 7) == 0 && name[7] >= '0' && name[7] <= '9') {
		unsigned long v = strtoul(name + 7, NULL, 10); // saturates: huge numbers stay out of range
		return v < (unsigned long)VK_TOTAL_COUNT ? (s32)v : -1;
	}
	for (const VkName &e : s_VkNameTable) {
		if (strcmp(e.name, name) == 0) {
			return (s32)e.vk;
		}
	}
	s_warnUnknownName(name);
	return -1;
}

InputMappingContext *actionmapFindContextByName(const char *name)
{
	if (!name || !name[0]) {
		return NULL;
	}
	for (InputMappingContext *imc : s_AllImcs) {
		if (imc->name && strcmp(imc->name, name) == 0) {
			return imc;
		}
	}
	return NULL;
}

// ACTION_COUNT is the "not found" result, so the caller must compare against it before using the
// result as an index. Only actions below ACTION_NAMED_COUNT can be found.
s32 actionmapFindActionByName(const char *name)
{
	if (!name || !name[0]) {
		return ACTION_COUNT;
	}
	for (s32 a = 0; a < ACTION_NAMED_COUNT; a++) {
		if (strcmp(actionmapGetActionName(a), name) == 0) {
			return a;
		}
	}
	return ACTION_COUNT;
}

// [SECTION] binding strings

static char s_BindStr[ACTIONMAP_MAX_PLAYERS][ACTION_COUNT][ACTIONMAP_BINDSTR_LEN];

// Hands out the live buffer of ACTIONMAP_BINDSTR_LEN bytes, not a copy. Writing to it changes no
// binding until actionmapLoadBinds parses it, and actionmapSaveBinds replaces it with what the
// mappings hold.
char *actionmapBindStr(s32 player, s32 action)
{
	if (player < 0 || player >= ACTIONMAP_MAX_PLAYERS || action < 0 || action >= ACTION_COUNT) {
		return NULL;
	}
	return s_BindStr[player][action];
}

// Building and parsing the stored strings both choose the context here, so they agree on it as
// long as the order of s_AllImcs stays fixed. Returns NULL when no context maps the action; both
// users accept that.
static InputMappingContext *s_firstContextMapping(s32 action)
{
	for (InputMappingContext *imc : s_AllImcs) {
		if (imc->has_mapping[action]) {
			return imc;
		}
	}
	return NULL;
}

// Walks the trigger slots in order and joins the names of this player's keys with commas. For a
// usable buffer the result is terminated on each path, and empty when there is nothing to list.
void buildContextBindStr(const InputMappingContext *ctx, s32 player, s32 action, char *out, size_t outlen)
{
	if (!out || outlen == 0) {
		return;
	}
	out[0] = '\0';
	if (!ctx || action < 0 || action >= ACTION_COUNT || !ctx->has_mapping[action]) {
		return;
	}
	size_t len = 0;
	const InputMapping *m = &ctx->mappings[action];
	for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
		u32 vk = m->triggers[i].vk;
		// The slots of one mapping are shared by all players, so another player's keys are passed
		// over along with empty slots.
		if (vk == 0 || vkPlayer(vk) != player) {
			continue;
		}
		const char *name = actionmapGetVkName(vk);
		// The comma goes in only if the terminator still fits, which keeps the subtraction below
		// from wrapping. With outlen 8, "SPACE" and "TAB" give "SPACE,T": after the comma len is 6
		// and one character is left.
		if (len > 0 && len + 1 < outlen) {
			out[len++] = ',';
		}
		size_t n = strlen(name);
		if (n > outlen - 1 - len) {
			n = outlen - 1 - len; // cut what does not fit
		}
		memcpy(out + len, name, n);
		len += n;
		out[len] = '\0';
	}
}

void buildBindStr(s32 player, s32 action, char *out, size_t outlen)
{
	// Cleared here as well because an action out of range returns before buildContextBindStr could
	// do it.
	if (out && outlen) {
		out[0] = '\0';
	}
	if (action < 0 || action >= ACTION_COUNT) {
		return;
	}
	buildContextBindStr(s_firstContextMapping(action), player, action, out, outlen);
}

// Reads the strings out of the mappings, so the contexts must already hold their defaults. Actions
// without a name get a string too, although those are not registered with the configuration.
void initDefaultBindStrings(void)
{
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			buildBindStr(p, a, s_BindStr[p][a], ACTIONMAP_BINDSTR_LEN);
		}
	}
}

static bool s_isBlank(char c)
{
	return c == ' ' || c == '\t';
}

// Replaces the player's keys rather than adding to them: the old ones are removed first, then each
// listed name is bound. An empty string therefore leaves the player with no key, and a caller that
// wants "empty keeps the defaults" must skip the call, as actionmapLoadBinds does.
void parseBindStr(InputMappingContext *imc, s32 player, s32 action, const char *str)
{
	if (!imc || !str || action < 0 || action >= ACTION_COUNT) {
		return;
	}
	char copy[ACTIONMAP_BINDSTR_LEN];
	// Splitting writes terminators over the commas, so it works on a copy; str is often the stored
	// string itself.
	snprintf(copy, sizeof(copy), "%s", str);
	// Only this player's keys go; those of the others in the same mapping stay.
	if (imc->has_mapping[action]) {
		actionmapRemovePlayerKeys(&imc->mappings[action], player);
	}
	if (!copy[0]) {
		return; // the player keeps no key for this action here
	}
	char *item = copy;
	while (item) {
		char *comma = strchr(item, ',');
		if (comma) {
			*comma = '\0';
		}
		while (s_isBlank(*item)) {
			item++;
		}
		// Trailing blanks are cut from the end backwards, and the end > item test stops at the
		// start of an item made only of blanks. Such an item, like the gap in "A,,B", is then
		// skipped.
		char *end = item + strlen(item);
		while (end > item && s_isBlank(end[-1])) {
			*--end = '\0';
		}
		if (item[0]) {
			s32 vk = actionmapGetVkByName(item);
			// A result of 0 is neither bound nor reported, as it stands for an empty slot.
			if (vk > 0) {
				actionmapBind(imc, player, action, -1, (u32)vk);
			} else if (vk < 0 && (strncmp(item, "JOY", 3) == 0 || strncmp(item, "UNKNOWN", 7) == 0)) {
				// The lookup is silent for pad and numbered names; a file's bad token is still reported.
				s_warnUnknownName(item);
			}
		}
		item = comma ? comma + 1 : NULL;
	}
}

// [SECTION] configuration

static f32 s_SensMoveUi = 4.0f;
// The three Ui values run from 1 to 10 in steps of 0.5 and are the ones registered with the
// configuration; the stick multipliers below are derived from them.
static f32 s_SensAimUi = 4.0f;
static f32 s_SensAdsUi = 4.0f;
// Matches the default Ui value: (4.0 - 1.0) * 0.32222223 + 0.1 = 1.0666667. Change both together.
static f32 s_StickSensMove = 1.0666667f;
static f32 s_StickSensAim = 1.0666667f;
static f32 s_StickDzMove = 0.18f;
static f32 s_StickDzAim = 0.18f;
static s32 s_StickInvertY = 0;
static s32 s_SwapSticks = 0; // 0: movement on the physical left stick

static s32 s_UseHoldThresholdMs = 300;
static s32 s_InteractHoldExtraTerminalMs = 200;
// Milliseconds per action, -1 for no override. Static storage starts at 0, which counts as an
// override of 0 ms, so actionmapBindsReset has to run before these are read.
static s32 s_ActionHoldMsOverride[ACTION_COUNT];
// Text form of the overrides, "action:ms" pairs joined by commas. It and the array are brought
// into step only by the serialize and parse functions.
static char s_HoldOverridesIniStr[ACTIONMAP_HOLDSTR_LEN];

// Also empties the binding strings, so it belongs before initDefaultBindStrings; run later it
// would wipe what that built.
void actionmapBindsReset(void)
{
	memset(s_BindStr, 0, sizeof(s_BindStr));
	for (s32 &ms : s_ActionHoldMsOverride) {
		ms = -1;
	}
}

// The configuration gets the addresses of the variables themselves, so values stored through them
// bypass the setters here. The limits repeat those of the setters and must be changed along with
// them.
void actionmapRegisterConfig(void)
{
	char key[CONFIG_MAX_KEYNAME];
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_NAMED_COUNT; a++) {
			snprintf(key, sizeof(key), "ActionMap.P%d.%s", p, actionmapGetActionName(a));
			configRegisterString(key, s_BindStr[p][a], ACTIONMAP_BINDSTR_LEN);
		}
	}
	configRegisterFloat("ActionMap.SensMoveUi", &s_SensMoveUi, 1.0f, 10.0f);
	configRegisterFloat("ActionMap.SensAimUi", &s_SensAimUi, 1.0f, 10.0f);
	configRegisterFloat("ActionMap.SensAdsUi", &s_SensAdsUi, 1.0f, 10.0f);
	configRegisterFloat("ActionMap.StickDeadzone", &s_StickDzMove, 0.0f, 0.5f);
	configRegisterFloat("ActionMap.StickDeadzoneAim", &s_StickDzAim, 0.0f, 0.5f);
	configRegisterInt("ActionMap.StickInvertY", &s_StickInvertY, 0, 1);
	configRegisterInt("ActionMap.SwapSticks", &s_SwapSticks, 0, 1);
	configRegisterInt("ActionMap.UseHoldThresholdMs", &s_UseHoldThresholdMs, 50, 2000);
	configRegisterInt("ActionMap.InteractHoldExtraTerminalMs", &s_InteractHoldExtraTerminalMs, 0, 2000);
	configRegisterString("ActionMap.HoldMsOverrides", s_HoldOverridesIniStr, ACTIONMAP_HOLDSTR_LEN);
}

// Turns the registered values into working state: stick multipliers, then bindings, then hold
// overrides. Run it after the configuration values are in place.
void actionmapLoadBinds(void)
{
	actionmapRefreshStickMultFromUi();
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			// This test is what makes an empty string keep the defaults; parseBindStr would remove
			// the keys instead.
			if (s_BindStr[p][a][0]) {
				parseBindStr(s_firstContextMapping(a), p, a, s_BindStr[p][a]);
			}
		}
	}
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: binds loaded from qv.ini into %d IMCs", ACTIONMAP_NUM_IMCS);

	// Movement comes from the stick through the move axis; saved strings of
	// older versions may still carry the stick directions as keys.
	static const s32 moves[] = {ACTION_MOVE_FORWARD, ACTION_MOVE_BACKWARD, ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT};
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a : moves) {
			if (!g_ImcGameplay.has_mapping[a]) {
				continue;
			}
			InputMapping *m = &g_ImcGameplay.mappings[a];
			s32 kept = 0;
			s32 removed = 0;
			for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
				u32 vk = m->triggers[i].vk;
				s32 off = vkPadOffset(vk);
				if (off >= VK_PAD_LSTICK_LEFT && off <= VK_PAD_LSTICK_DOWN) {
					removed++;
				} else if (vk != 0) {
					// Closes the gaps in place. kept never passes i, so only slots already read
					// are overwritten: W, JOY1_LSTICK_UP, UP becomes W, UP.
					m->triggers[kept++].vk = vk;
				}
			}
			if (removed == 0) {
				continue;
			}
			// Clears the tail, where moved keys would otherwise still stand a second time.
			for (s32 i = kept; i < ACTIONMAP_MAX_TRIGGERS; i++) {
				m->triggers[i].vk = 0;
			}
			m->num_triggers = kept;
			// The string still names the removed keys, so it is rebuilt from the mapping.
			buildBindStr(p, a, s_BindStr[p][a], ACTIONMAP_BINDSTR_LEN);
			sysLogPrintf(LOG_NOTE, "ACTIONMAP: stripped stale LSTICK movement bind from qv.ini (player %d, action %d, %d bind(s) removed)",
				p, a, removed);
		}
	}
	actionmapParseHoldOverridesFromIniStr();
}

// Brings the registered text up to date with the live bindings and overrides. It writes no file
// itself, so it has to run before the configuration is saved.
void actionmapSaveBinds(void)
{
	actionmapSerializeHoldOverridesToIniStr();
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			buildBindStr(p, a, s_BindStr[p][a], ACTIONMAP_BINDSTR_LEN);
		}
	}
}

// [SECTION] profiles

#define PROFILE_LINE_MAX 511
// A profile of every context holds about 200 lines; anything far larger is not one.
#define PROFILE_FILE_MAX (1u << 20)

// Writes a line even for an action without keys, as "context.P0.Action=". On loading, that clears
// the default keys, whereas a missing line would leave them. An action mapped in several contexts
// gets a line for each.
std::string actionmapBuildProfileText(void)
{
	std::string out = "# Qorvane Vell 2 input profile\n# Format: context.P0.ActionName=VK,VK\n";
	char keys[ACTIONMAP_BINDSTR_LEN];
	// Room for the longest line the reader accepts, 511 characters, plus the newline and the
	// terminator.
	char line[PROFILE_LINE_MAX + 2];
	for (const InputMappingContext *imc : s_AllImcs) {
		for (s32 a = 0; a < ACTION_NAMED_COUNT; a++) {
			if (!imc->has_mapping[a]) {
				continue;
			}
			buildContextBindStr(imc, 0, a, keys, sizeof(keys));
			snprintf(line, sizeof(line), "%s.P0.%s=%s\n", imc->name, actionmapGetActionName(a), keys);
			out += line;
		}
	}
	return out;
}

// Returns 1 on success and 0 on an empty path or a failed write. Saves the live mappings, not the
// stored strings, so no call to actionmapSaveBinds is needed first.
s32 actionmapSaveProfileFile(const char *relpath)
{
	if (!relpath || !relpath[0]) {
		return 0;
	}
	fsCreateDir("$S/input-profiles");
	std::string text = actionmapBuildProfileText();
	// Written beside the old file and renamed over it: a failed save never leaves half a profile.
	char path[4096];
	fsFullPath(relpath, path, sizeof(path));
	if (platWriteFileAtomic(path, text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "ACTIONMAP: failed to save profile '%s'", relpath);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: saved input profile '%s'", relpath);
	return 1;
}

// Splits the line in place, so it must be writable. "Ctx.P0.Act=SPACE" is cut at '=', then at the
// first two dots, into "Ctx", "P0", "Act" and "SPACE". Cutting at '=' first keeps the search for
// dots out of the value. A line that does not fit this form is ignored.
static void s_applyProfileLine(char *line)
{
	while (s_isBlank(*line)) {
		line++;
	}
	if (!line[0] || line[0] == '#') {
		return;
	}
	char *eq = strchr(line, '=');
	if (!eq) {
		return;
	}
	*eq = '\0';
	char *value = eq + 1;
	// The caller has already removed the newline; this drops the carriage return of files with
	// CRLF line ends, which would otherwise stick to the last key name.
	value[strcspn(value, "\r\n")] = '\0';
	char *dot1 = strchr(line, '.');
	if (!dot1) {
		return;
	}
	*dot1 = '\0';
	char *playerPart = dot1 + 1;
	char *dot2 = strchr(playerPart, '.');
	if (!dot2) {
		return;
	}
	*dot2 = '\0';
	const char *actionName = dot2 + 1;
	if (strcmp(playerPart, "P0") != 0) {
		return;
	}
	InputMappingContext *imc = actionmapFindContextByName(line);
	s32 action = actionmapFindActionByName(actionName);
	// The range test must come before has_mapping is indexed, because an unknown name yields
	// ACTION_COUNT. A profile can change the keys of an action the context maps, but not add an
	// action to it.
	if (!imc || action >= ACTION_COUNT || !imc->has_mapping[action]) {
		return;
	}
	parseBindStr(imc, 0, action, value);
}

// Starts from the defaults, so an action the text leaves out returns to its default keys instead
// of keeping the previous ones. The text needs no terminator; len alone bounds it.
void actionmapApplyProfileText(const char *text, size_t len)
{
	for (InputMappingContext *imc : s_AllImcs) {
		actionmapSetDefaults(imc, 0);
	}
	char line[PROFILE_LINE_MAX + 1];
	size_t pos = 0;
	while (pos < len) {
		const char *start = text + pos;
		const char *nl = (const char *)memchr(start, '\n', len - pos);
		size_t n = nl ? (size_t)(nl - start) : len - pos;
		// Moves on before the length check, so the continue below cannot repeat the same line. For
		// "a\nb", pos goes from 0 to 2 to 3.
		pos += n + (nl ? 1 : 0);
		// Lines are at most 511 characters; a longer one is not a profile line.
		if (n > PROFILE_LINE_MAX || memchr(start, '\0', n)) {
			continue;
		}
		memcpy(line, start, n);
		line[n] = '\0';
		s_applyProfileLine(line);
	}
}

// Reads the whole file before touching a binding, so a missing, oversized or unreadable file
// leaves the current ones as they were. Returns 1 only when the profile was applied.
s32 actionmapLoadProfileFile(const char *relpath)
{
	if (!relpath || !relpath[0]) {
		return 0;
	}
	FILE *f = fsFileOpenRead(relpath);
	if (!f) {
		sysLogPrintf(LOG_WARNING, "ACTIONMAP: failed to load profile '%s'", relpath);
		return 0;
	}
	std::string text;
	char chunk[4096];
	size_t n;
	bool tooBig = false;
	while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) {
		// Checked before appending, so the text never exceeds the limit; a file of exactly 1 MiB
		// still passes.
		if (text.size() + n > PROFILE_FILE_MAX) {
			tooBig = true;
			break;
		}
		text.append(chunk, n);
	}
	// The error flag has to be read while the stream is still open.
	bool readError = ferror(f) != 0;
	fsFileFree(f);
	if (tooBig || readError) {
		sysLogPrintf(LOG_WARNING, "ACTIONMAP: failed to load profile '%s'", relpath);
		return 0;
	}
	actionmapApplyProfileText(text.data(), text.size());
	// Without this the stored strings would still describe the old keys, and the next
	// actionmapLoadBinds would bring those back.
	actionmapSaveBinds();
	sysLogPrintf(LOG_NOTE, "ACTIONMAP: loaded input profile '%s'", relpath);
	return 1;
}

// [SECTION] hold settings

static s32 s_clampS32(s32 v, s32 lo, s32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

s32 actionmapGetUseHoldThresholdMs(void)
{
	return s_UseHoldThresholdMs;
}

void actionmapSetUseHoldThresholdMs(s32 ms)
{
	s_UseHoldThresholdMs = s_clampS32(ms, 50, 2000);
}

s32 actionmapGetInteractHoldExtraTerminalMs(void)
{
	return s_InteractHoldExtraTerminalMs;
}

void actionmapSetInteractHoldExtraTerminalMs(s32 ms)
{
	s_InteractHoldExtraTerminalMs = s_clampS32(ms, 0, 2000);
}

s32 actionmapGetActionHoldMsOverride(s32 action)
{
	return (action >= 0 && action < ACTION_COUNT) ? s_ActionHoldMsOverride[action] : -1;
}

// Any negative value removes the override. Others are pulled into 50 to 2000, so 20 is stored as
// 50.
void actionmapSetActionHoldMsOverride(s32 action, s32 ms)
{
	if (action < 0 || action >= ACTION_COUNT) {
		return;
	}
	s_ActionHoldMsOverride[action] = ms < 0 ? -1 : s_clampS32(ms, 50, 2000);
}

// An override wins, then the general threshold applies to ACTION_USE alone, and the rest get 0.
// With the default settings ACTION_USE gives 300; with an override of 450 it gives 450. The extra
// interact time is not added in.
s32 actionmapGetEffectiveHoldMs(s32 action)
{
	if (action < 0 || action >= ACTION_COUNT) {
		return 0;
	}
	if (s_ActionHoldMsOverride[action] >= 0) {
		return s_ActionHoldMsOverride[action];
	}
	return action == ACTION_USE ? s_UseHoldThresholdMs : 0;
}

const char *actionmapGetHoldOverridesIniStr(void)
{
	return s_HoldOverridesIniStr;
}

// Replaces the text only. Call actionmapParseHoldOverridesFromIniStr for it to take effect, before
// a save rebuilds the text from the array. NULL counts as empty.
void actionmapSetHoldOverridesIniStr(const char *text)
{
	snprintf(s_HoldOverridesIniStr, sizeof(s_HoldOverridesIniStr), "%s", text ? text : "");
}

void actionmapSerializeHoldOverridesToIniStr(void)
{
	char *out = s_HoldOverridesIniStr;
	size_t cap = sizeof(s_HoldOverridesIniStr);
	size_t len = 0;
	out[0] = '\0';
	for (s32 a = 0; a < ACTION_COUNT; a++) {
		if (s_ActionHoldMsOverride[a] < 0) {
			continue;
		}
		if (cap - len < 8) {
			break;
		}
		char pair[32];
		// Actions are stored by number, not by name, so renumbering them changes what saved text
		// means. Overrides of 300 on action 5 and 450 on action 12 give "5:300,12:450".
		int n = snprintf(pair, sizeof(pair), "%s%d:%d", len ? "," : "", a, s_ActionHoldMsOverride[a]);
		// n leaves out the terminator, so equality already means no room. The pair is then dropped
		// whole, along with those after it, and the text never ends in half a number.
		if ((size_t)n >= cap - len) {
			break;
		}
		// The extra byte copies the terminator, so the text is complete after each pair.
		memcpy(out + len, pair, (size_t)n + 1);
		len += (size_t)n;
	}
}

/* One integer with optional leading blanks; false when there is none. */
static bool s_parseInt(const char **p, s32 *out)
{
	const char *s = *p;
	while (s_isBlank(*s)) {
		s++;
	}
	// strtol returns 0 when it finds no number, which would pass for action 0, so a digit is
	// required up front, directly or after one sign.
	if (!(*s >= '0' && *s <= '9') && !((*s == '-' || *s == '+') && s[1] >= '0' && s[1] <= '9')) {
		return false;
	}
	char *end;
	// strtol saturates and the next line clamps to 32 bits, so a huge number stays huge and fails
	// the caller's range check instead of wrapping into a valid one.
	long v = strtol(s, &end, 10);
	*out = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (s32)v;
	*p = end;
	return true;
}

// Clears all overrides first, so one that is absent from the text is gone afterwards. A malformed
// pair is skipped without affecting the others, and blanks around the numbers are allowed: "5:300,
// 12 : 450" sets both.
void actionmapParseHoldOverridesFromIniStr(void)
{
	for (s32 &ms : s_ActionHoldMsOverride) {
		ms = -1;
	}
	if (!s_HoldOverridesIniStr[0]) {
		return;
	}
	char copy[ACTIONMAP_HOLDSTR_LEN];
	snprintf(copy, sizeof(copy), "%s", s_HoldOverridesIniStr);
	char *item = copy;
	while (item) {
		char *comma = strchr(item, ',');
		if (comma) {
			*comma = '\0';
		}
		const char *p = item;
		s32 action, ms;
		if (s_parseInt(&p, &action)) {
			while (s_isBlank(*p)) {
				p++;
			}
			if (*p == ':') {
				p++;
				// Here a value outside 0 to 2000 is rejected, not clamped, and the action keeps no
				// override from that pair.
				if (s_parseInt(&p, &ms) && action >= 0 && action < ACTION_COUNT && ms >= 0 && ms <= 2000) {
					s_ActionHoldMsOverride[action] = ms;
				}
			}
		}
		item = comma ? comma + 1 : NULL;
	}
}

// [SECTION] stick settings

static f32 s_clampF32(f32 v, f32 lo, f32 hi)
{
	// NaN goes to the low end rather than through every comparison.
	return !(v >= lo) ? lo : v > hi ? hi : v;
}

// Doubling, rounding and halving gives steps of 0.5: 4.3 becomes 8.6, then 9, then 4.5. Clamping
// comes first, so NaN ends up as 1.0.
f32 actionmapSnapSensUi(f32 ui)
{
	ui = s_clampF32(ui, 1.0f, 10.0f);
	return roundf(ui * 2.0f) * 0.5f;
}

// Maps 1 to 10 linearly onto 0.1 to 3.0; the factor is 2.9 / 9.
f32 actionmapSensUiToMult(f32 ui)
{
	return (actionmapSnapSensUi(ui) - 1.0f) * 0.32222223f + 0.1f;
}

// Inverse of actionmapSensUiToMult, with the factor 9 / 2.9, but snapped, so a round trip is not
// exact: 1.0 gives about 3.79, which snaps to 4.0, and that maps back to about 1.067.
f32 actionmapMultToSensUi(f32 mult)
{
	mult = s_clampF32(mult, 0.1f, 3.0f);
	return actionmapSnapSensUi((mult - 0.1f) * 3.1034482f + 1.0f);
}

f32 actionmapGetSensMoveUi(void)
{
	return s_SensMoveUi;
}

// Takes a Ui value and returns the resulting multiplier, while actionmapSetStickSensitivityMove
// does the reverse.
f32 actionmapSetSensMoveUi(f32 ui)
{
	s_SensMoveUi = actionmapSnapSensUi(ui);
	s_StickSensMove = actionmapSensUiToMult(s_SensMoveUi);
	return s_StickSensMove;
}

f32 actionmapGetSensAimUi(void)
{
	return s_SensAimUi;
}

f32 actionmapSetSensAimUi(f32 ui)
{
	s_SensAimUi = actionmapSnapSensUi(ui);
	s_StickSensAim = actionmapSensUiToMult(s_SensAimUi);
	return s_StickSensAim;
}

f32 actionmapGetSensAdsUi(void)
{
	return s_SensAdsUi;
}

f32 actionmapSetSensAdsUi(f32 ui)
{
	s_SensAdsUi = actionmapSnapSensUi(ui);
	return s_SensAdsUi;
}

f32 actionmapGetPcAdsZoomFovMul(void)
{
	// Falls linearly from 0.93 at 1.0 to 0.87 at 10.0; the default 4.0 gives 0.91. Snapped again
	// because the configuration can hold a value between steps.
	return 0.93f - (actionmapSnapSensUi(s_SensAdsUi) - 1.0f) / 9.0f * 0.06f;
}

// Needed after the Ui values were set without their setters. It overwrites both multipliers,
// including an exact one given to actionmapSetStickSensitivityMove or its aim counterpart.
void actionmapRefreshStickMultFromUi(void)
{
	s_SensMoveUi = actionmapSnapSensUi(s_SensMoveUi);
	s_SensAimUi = actionmapSnapSensUi(s_SensAimUi);
	s_SensAdsUi = actionmapSnapSensUi(s_SensAdsUi);
	s_StickSensMove = actionmapSensUiToMult(s_SensMoveUi);
	s_StickSensAim = actionmapSensUiToMult(s_SensAimUi);
}

f32 actionmapGetStickSensitivityMove(void)
{
	return s_StickSensMove;
}

f32 actionmapGetStickSensitivityAim(void)
{
	return s_StickSensAim;
}

f32 actionmapGetStickSensitivity(void)
{
	return s_StickSensMove;
}

// Keeps the exact multiplier but only a rounded Ui value. As just the latter is registered, a
// multiplier of 1.0 comes back as about 1.067 after the next refresh.
f32 actionmapSetStickSensitivityMove(f32 v)
{
	s_StickSensMove = s_clampF32(v, 0.1f, 3.0f);
	s_SensMoveUi = actionmapMultToSensUi(s_StickSensMove);
	return s_SensMoveUi;
}

f32 actionmapSetStickSensitivityAim(f32 v)
{
	s_StickSensAim = s_clampF32(v, 0.1f, 3.0f);
	s_SensAimUi = actionmapMultToSensUi(s_StickSensAim);
	return s_SensAimUi;
}

// Sets both sticks but returns the move side's Ui value, which equals the aim side's as both come
// from the same v.
f32 actionmapSetStickSensitivity(f32 v)
{
	actionmapSetStickSensitivityAim(v);
	return actionmapSetStickSensitivityMove(v);
}

f32 actionmapGetStickDeadzoneMove(void)
{
	return s_StickDzMove;
}

void actionmapSetStickDeadzoneMove(f32 v)
{
	s_StickDzMove = s_clampF32(v, 0.0f, 0.5f);
}

f32 actionmapGetStickDeadzoneAim(void)
{
	return s_StickDzAim;
}

void actionmapSetStickDeadzoneAim(f32 v)
{
	s_StickDzAim = s_clampF32(v, 0.0f, 0.5f);
}

// Reports the move value only; the aim dead zone may differ if it was set on its own.
f32 actionmapGetStickDeadzone(void)
{
	return s_StickDzMove;
}

void actionmapSetStickDeadzone(f32 v)
{
	actionmapSetStickDeadzoneMove(v);
	actionmapSetStickDeadzoneAim(v);
}

s32 actionmapGetStickInvertY(void)
{
	return s_StickInvertY;
}

void actionmapSetStickInvertY(s32 v)
{
	s_StickInvertY = v ? 1 : 0;
}

// The opposite view of s_SwapSticks: both pairs of accessors share that one flag, so setting
// either changes what the other reports.
s32 actionmapGetMoveStickPhysicalLeft(void)
{
	return !s_SwapSticks;
}

void actionmapSetMoveStickPhysicalLeft(s32 useLeft)
{
	s_SwapSticks = useLeft ? 0 : 1;
}

s32 actionmapGetSwapSticks(void)
{
	return s_SwapSticks;
}

void actionmapSetSwapSticks(s32 swapped)
{
	s_SwapSticks = swapped ? 1 : 0;
}
