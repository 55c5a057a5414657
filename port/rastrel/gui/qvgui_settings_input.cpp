/*
 * The Input tab of the settings view: profiles, devices, then the binding
 * table and tuning sections.
 *
 * The two profile keys come from an editable file and device names and
 * keys from drivers, so every field is split with bounds, capped (31, 63,
 * 127 characters) and sanitised before it is stored, edited in fixed
 * buffers and drawn unformatted. Profiles go through the action map's
 * atomic writer; a failed write only changes the status line.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] text forms
 *   [SECTION] profiles
 *   [SECTION] device rules
 *   [SECTION] tab
 */
#include "qvgui_inputprofiles.h"
#include "qvgui_bindings.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actionmap.h"
#include "config.h"
#include "input.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"
#include "system.h"

// [SECTION] state

static const char *const s_DefaultNames[INPUTUI_PROFILE_COUNT] = { "Default", "Shooter", "Accessibility", "HOTAS/HOSAS",
	"MKB", "Custom" };
// Slots are indexed by profile number. ImGui edits these buffers in place, so there is no second
// copy to commit.
static char s_InputProfileNames[INPUTUI_PROFILE_COUNT][INPUTUI_NAME_MAX];
// Only the first s_InputDeviceRuleCount entries are valid. Rules are appended and never moved, so
// a pointer to one keeps its place, but the next parse overwrites what it points to.
static InputUiDeviceRule s_InputDeviceRules[INPUTUI_RULE_MAX];
static s32 s_InputDeviceRuleCount = 0;
// Set by the parser and cleared by the reset. It stops the tab, which asks for a load on every
// draw, from replacing the edits in memory with the config text.
static bool s_InputProfileStateLoaded = false;
static char s_InputStatus[128];

// [SECTION] text forms

void inputUiSanitizeField(char *s)
{
	for (; s && *s; s++) {
		const unsigned char c = (unsigned char)*s;
		// The separators of both stored lists are blanked along with everything outside printable
		// ASCII, so that a saved field cannot split in two when read back. The length never
		// changes: a two-byte UTF-8 letter becomes two spaces.
		if (c < ' ' || c > '~' || c == '|' || c == ';' || c == '=' || c == '~') {
			*s = ' ';
		}
	}
}

/* Copies [p, p + n) into a buffer of cap bytes, cut and terminated. */
static void s_copyField(char *dst, size_t cap, const char *p, size_t n)
{
	// With a cap of 32, a field of 40 characters keeps 31 and the terminator. The cap must be at
	// least 1.
	if (n >= cap) {
		n = cap - 1;
	}
	memcpy(dst, p, n);
	dst[n] = '\0';
	inputUiSanitizeField(dst);
}

static s32 s_clampProfile(s32 p)
{
	return p < 0 ? 0 : (p >= INPUTUI_PROFILE_COUNT ? INPUTUI_PROFILE_COUNT - 1 : p);
}

void inputUiProfileStateParse(const char *names, size_t namesLen, const char *rules, size_t rulesLen)
{
	// The defaults go in first, so a short list leaves the later slots named: "A|B" gives A, B,
	// Accessibility and so on.
	for (s32 i = 0; i < INPUTUI_PROFILE_COUNT; i++) {
		snprintf(s_InputProfileNames[i], INPUTUI_NAME_MAX, "%s", s_DefaultNames[i]);
	}
	s_InputDeviceRuleCount = 0;
	// These limits match the 256 and 1024 byte buffers used when saving, less the terminator.
	namesLen = namesLen > 255 ? 255 : namesLen;
	rulesLen = rulesLen > 1023 ? 1023 : rulesLen;

	// Empty fields are skipped, so later names move up.
	s32 taken = 0;
	// For "A||B" the first pass stores A in slot 0, the second finds nothing between the bars, and
	// the third stores B in slot 1. Null names fail the condition at once and leave the defaults.
	for (size_t i = 0; names && i < namesLen && taken < INPUTUI_PROFILE_COUNT;) {
		size_t j = i;
		while (j < namesLen && names[j] != '|' && names[j] != '\0') {
			j++;
		}
		if (j > i) {
			s_copyField(s_InputProfileNames[taken++], INPUTUI_NAME_MAX, names + i, j - i);
		}
		// The given length may reach past a terminator, so a zero byte ends the list as well.
		if (j < namesLen && names[j] == '\0') {
			break;
		}
		i = j + 1;
	}

	for (size_t i = 0; rules && i < rulesLen && s_InputDeviceRuleCount < INPUTUI_RULE_MAX;) {
		size_t j = i;
		while (j < rulesLen && rules[j] != ';' && rules[j] != '\0') {
			j++;
		}
		// profile~alias~key: the key is the rest after the second "~".
		const char *f = rules + i;
		const size_t n = j - i;
		const char *t1 = (const char *)memchr(f, '~', n);
		// The second search covers only what is left of this rule, so a rule with one "~" cannot
		// borrow the next rule's.
		const char *t2 = t1 ? (const char *)memchr(t1 + 1, '~', (size_t)(f + n - (t1 + 1))) : nullptr;
		// A piece without both separators, such as "2~Pad", is dropped and takes no slot. An empty
		// alias is kept, because "2~~key" still has both.
		if (t2) {
			char num[16];
			s_copyField(num, sizeof(num), f, (size_t)(t1 - f));
			InputUiDeviceRule *r = &s_InputDeviceRules[s_InputDeviceRuleCount++];
			const long p = strtol(num, nullptr, 10);
			// The clamp works on the long, before the cast could cut a huge number into a
			// valid-looking one. With six profiles, 9 becomes 5; text that is no number reads as
			// 0.
			r->profile = p < 0 ? 0 : (p > INPUTUI_PROFILE_COUNT - 1 ? INPUTUI_PROFILE_COUNT - 1 : (s32)p);
			s_copyField(r->alias, sizeof(r->alias), t1 + 1, (size_t)(t2 - t1 - 1));
			s_copyField(r->key, sizeof(r->key), t2 + 1, (size_t)(f + n - (t2 + 1)));
		}
		if (j < rulesLen && rules[j] == '\0') {
			break;
		}
		i = j + 1;
	}
	// Set even when both inputs were null, so the defaults count as loaded and are not parsed
	// again.
	s_InputProfileStateLoaded = true;
}

void inputUiProfileStateLoad(void)
{
	if (s_InputProfileStateLoaded) {
		return;
	}
	const char *names = inputProfilesGetNamesIni();
	const char *rules = inputProfilesGetDeviceRulesIni();
	inputUiProfileStateParse(names, names ? strnlen(names, 255) : 0, rules, rules ? strnlen(rules, 1023) : 0);
}

void inputUiProfileStateReset(void)
{
	// The names are left as they are, because the next load rewrites every slot.
	s_InputProfileStateLoaded = false;
	s_InputDeviceRuleCount = 0;
	s_InputStatus[0] = '\0';
}

/* Appends text at *n within cap bytes (cut, always terminated). */
static void s_append(char *out, size_t cap, size_t *n, const char *text)
{
	// snprintf returns the length it wanted, not what it wrote. With cap 256 and n at 250, a text
	// of 10 writes 5 characters and n stops at 255, so the next call still has room for its
	// terminator.
	const int w = snprintf(out + *n, cap - *n, "%s", text);
	if (w > 0) {
		*n += (size_t)w < cap - *n ? (size_t)w : cap - *n - 1;
	}
}

void inputUiProfileStateSave(void)
{
	char names[256] = "";
	size_t n = 0;
	for (s32 i = 0; i < INPUTUI_PROFILE_COUNT; i++) {
		inputUiSanitizeField(s_InputProfileNames[i]);
		// The parser skips empty names and moves later ones up, so an empty slot must be given a
		// name here or every profile after it would shift by one.
		if (!s_InputProfileNames[i][0]) {
			snprintf(s_InputProfileNames[i], INPUTUI_NAME_MAX, "Profile %d", i + 1);
		}
		if (i > 0) {
			s_append(names, sizeof(names), &n, "|");
		}
		s_append(names, sizeof(names), &n, s_InputProfileNames[i]);
	}
	char rules[1024] = "";
	n = 0;
	bool first = true;
	for (s32 i = 0; i < s_InputDeviceRuleCount; i++) {
		InputUiDeviceRule *r = &s_InputDeviceRules[i];
		// A rule without a key could never be matched to a device, so it is not written.
		if (!r->key[0]) {
			continue;
		}
		inputUiSanitizeField(r->key);
		inputUiSanitizeField(r->alias);
		r->profile = s_clampProfile(r->profile);
		char one[16 + INPUTUI_ALIAS_MAX + INPUTUI_KEY_MAX];
		// The separator depends on whether a rule was written before, not on the index, since
		// rules may have been skipped. The second rule written looks like ";2~Pad~key".
		snprintf(one, sizeof(one), "%s%d~%s~%s", first ? "" : ";", r->profile, r->alias, r->key);
		// A rule that does not fit whole is left out rather than cut.
		if (n + strlen(one) >= sizeof(rules)) {
			// Stopping here also leaves out every rule after this one, even a shorter one that
			// would fit.
			break;
		}
		s_append(rules, sizeof(rules), &n, one);
		first = false;
	}
	inputProfilesSetNamesIni(names);
	inputProfilesSetDeviceRulesIni(rules);
	if (!configSave("$S/qv.ini")) {
		snprintf(s_InputStatus, sizeof(s_InputStatus), "Could not save %s", "qv.ini");
	}
}

const char *inputUiProfileName(s32 profile)
{
	return s_InputProfileNames[s_clampProfile(profile)];
}

void inputUiSetProfileName(s32 profile, const char *name)
{
	// This changes memory only; the caller has to save. A null name empties the slot, and the next
	// save then calls it "Profile 1", "Profile 2" and so on.
	snprintf(s_InputProfileNames[s_clampProfile(profile)], INPUTUI_NAME_MAX, "%s", name ? name : "");
	inputUiSanitizeField(s_InputProfileNames[s_clampProfile(profile)]);
}

s32 inputUiDeviceRuleCount(void)
{
	return s_InputDeviceRuleCount;
}

const InputUiDeviceRule *inputUiDeviceRule(s32 index)
{
	return index >= 0 && index < s_InputDeviceRuleCount ? &s_InputDeviceRules[index] : nullptr;
}

const char *inputUiStatus(void)
{
	return s_InputStatus;
}

// [SECTION] profiles

void inputUiProfilePath(s32 profile, char *buf, size_t size)
{
	// Profiles count from 0 in memory and from 1 on disk: profile 0 is profile1.ini.
	snprintf(buf, size, "$S/input-profiles/profile%d.ini", s_clampProfile(profile) + 1);
}

void inputUiLoadProfile(s32 profile)
{
	profile = s_clampProfile(profile);
	// The profile becomes active before its file is tried, so one without saved bindings is still
	// selected.
	inputProfilesSetActive(profile);
	char path[64];
	inputUiProfilePath(profile, path, sizeof(path));
	if (actionmapLoadProfileFile(path)) {
		actionmapSaveBinds();
		configSave("$S/qv.ini");
		snprintf(s_InputStatus, sizeof(s_InputStatus), "Loaded %s", s_InputProfileNames[profile]);
	} else {
		snprintf(s_InputStatus, sizeof(s_InputStatus), "No saved bindings for %s", s_InputProfileNames[profile]);
	}
}

void inputUiSaveProfile(s32 profile)
{
	profile = s_clampProfile(profile);
	char path[64];
	inputUiProfilePath(profile, path, sizeof(path));
	const bool ok = actionmapSaveProfileFile(path) != 0;
	snprintf(s_InputStatus, sizeof(s_InputStatus), ok ? "Saved %s" : "Could not save %s", s_InputProfileNames[profile]);
}

static bool s_profileCombo(const char *label, s32 *profile)
{
	*profile = s_clampProfile(*profile);
	bool chosen = false;
	if (ImGui::BeginCombo(label, s_InputProfileNames[*profile])) {
		for (s32 i = 0; i < INPUTUI_PROFILE_COUNT; i++) {
			// Names can be edited and may be equal, so the index keeps the items' ids apart.
			ImGui::PushID(i);
			if (ImGui::Selectable(s_InputProfileNames[i], i == *profile)) {
				// Compared before the selection is overwritten, so picking the current profile
				// again reports no change and causes no save.
				chosen = i != *profile;
				*profile = i;
			}
			if (i == *profile) {
				ImGui::SetItemDefaultFocus();
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	return chosen;
}

// [SECTION] device rules

InputUiDeviceRule *inputUiFindDeviceRule(const char *key, const char *defaultAlias, s32 create)
{
	if (!key || !key[0]) {
		return nullptr;
	}
	char want[INPUTUI_KEY_MAX];
	// The key is cut and sanitised just like the stored ones. Compared raw, a key with "~" in it
	// would never match, and each draw would add another rule for the same device.
	snprintf(want, sizeof(want), "%s", key);
	inputUiSanitizeField(want);
	for (s32 i = 0; i < s_InputDeviceRuleCount; i++) {
		if (strcmp(s_InputDeviceRules[i].key, want) == 0) {
			return &s_InputDeviceRules[i];
		}
	}
	if (!create || s_InputDeviceRuleCount >= INPUTUI_RULE_MAX) {
		return nullptr;
	}
	InputUiDeviceRule *r = &s_InputDeviceRules[s_InputDeviceRuleCount++];
	snprintf(r->key, sizeof(r->key), "%s", want);
	snprintf(r->alias, sizeof(r->alias), "%s", defaultAlias && defaultAlias[0] ? defaultAlias : "Controller");
	inputUiSanitizeField(r->alias);
	r->profile = s_clampProfile(inputProfilesGetActive());
	// Saved only once key, alias and profile are all filled in, because the save skips a rule with
	// no key.
	inputUiProfileStateSave();
	return r;
}

// [SECTION] tab

static void s_sectionTitle(const char *title)
{
	ImGui::SeparatorText(title);
}

static void s_profilesSection(f32 scale)
{
	(void)scale;
	s_sectionTitle("Profiles");
	qvguiSettingsBeginRow("Active Profile");
	s32 active = inputProfilesGetActive();
	ImGui::SetNextItemWidth(200.0f * qvguiScaleFactor());
	if (s_profileCombo("##Active Profile", &active)) {
		// Picking a profile does not load its bindings; that takes the Load button.
		inputProfilesSetActive(active);
		inputUiProfileStateSave();
	}
	ImGui::SameLine();
	if (ImGui::Button("Load")) {
		inputUiLoadProfile(inputProfilesGetActive());
	}
	ImGui::SameLine();
	if (ImGui::Button("Save")) {
		inputUiSaveProfile(inputProfilesGetActive());
	}
	if (s_InputStatus[0]) {
		ImGui::SameLine();
		ImGui::BeginDisabled();
		ImGui::TextUnformatted(s_InputStatus);
		ImGui::EndDisabled();
	}
	if (ImGui::BeginTable("##input_profile_names", 2, ImGuiTableFlags_BordersInnerV)) {
		for (s32 i = 0; i < INPUTUI_PROFILE_COUNT; i++) {
			ImGui::TableNextColumn();
			ImGui::PushID(i);
			ImGui::Text("Profile %d", i + 1);
			ImGui::SetNextItemWidth(-1.0f);
			// Returns true on each edit, so the config is written while the user types.
			if (ImGui::InputText("##name", s_InputProfileNames[i], INPUTUI_NAME_MAX)) {
				inputUiSanitizeField(s_InputProfileNames[i]);
				inputUiProfileStateSave();
			}
			ImGui::PopID();
		}
		ImGui::EndTable();
	}
}

static void s_devicesSection(f32 scale)
{
	s_sectionTitle("Devices");
	s32 ids[INPUT_MAX_RAW_JOYSTICKS];
	s32 n = inputGetConnectedInputDevices(ids);
	if (n <= 0) {
		ImGui::TextDisabled("No controller devices connected.");
		return;
	}
	// Devices past the row limit are not shown and get no rule either.
	n = n > INPUTUI_DEVICE_ROWS ? INPUTUI_DEVICE_ROWS : n;
	const ImGuiTableFlags tf = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
	if (!ImGui::BeginTable("##input_devices", 4, tf)) {
		return;
	}
	ImGui::TableSetupColumn("Device", ImGuiTableColumnFlags_WidthStretch, 1.6f);
	ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch, 1.3f);
	ImGui::TableSetupColumn("Profile", ImGuiTableColumnFlags_WidthStretch, 1.0f);
	ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 74.0f * scale);
	ImGui::TableHeadersRow();
	for (s32 i = 0; i < n; i++) {
		const char *name = inputGetConnectedInputDeviceName(ids[i]);
		char shown[INPUTUI_KEY_MAX];
		snprintf(shown, sizeof(shown), "%s", name ? name : "");
		inputUiSanitizeField(shown);
		// Drawing the row is what registers a device: the first time its key is seen, a rule is
		// created and saved. Null means no key or a full table, and the row then shows
		// "Untracked".
		InputUiDeviceRule *rule = inputUiFindDeviceRule(inputGetConnectedInputDeviceStableKey(ids[i]), shown, 1);
		ImGui::PushID(i);
		ImGui::TableNextRow();
		ImGui::TableNextColumn();
		ImGui::TextUnformatted(shown);
		ImGui::BeginDisabled();
		ImGui::TextUnformatted(actionmapInputClassLabel(inputGetConnectedInputDeviceClass(ids[i])));
		ImGui::EndDisabled();
		ImGui::TableNextColumn();
		if (rule) {
			ImGui::SetNextItemWidth(-1.0f);
			if (ImGui::InputText("##alias", rule->alias, sizeof(rule->alias))) {
				inputUiSanitizeField(rule->alias);
				inputUiProfileStateSave();
			}
		} else {
			ImGui::TextDisabled("Untracked");
		}
		ImGui::TableNextColumn();
		if (rule) {
			ImGui::SetNextItemWidth(-1.0f);
			if (s_profileCombo("##profile", &rule->profile)) {
				inputUiProfileStateSave();
			}
		}
		ImGui::TableNextColumn();
		if (rule && ImGui::Button("Use", ImVec2(-1.0f, 0.0f))) {
			// This is the same load as the Load button's, so it also changes the active profile.
			inputUiLoadProfile(rule->profile);
		}
		ImGui::PopID();
	}
	ImGui::EndTable();
}

void renderSettingsInput(f32 scale)
{
	if (s_ControlsNeedsInit) {
		actionmapLoadBinds();
		s_ControlsNeedsInit = false;
	}
	handleCaptureInput();
	// Must run before the sections. The devices section may add a rule and save, which would
	// otherwise overwrite the stored rules and names with tables that were never filled.
	inputUiProfileStateLoad();
	s_profilesSection(scale);
	ImGui::Spacing();
	s_devicesSection(scale);
	ImGui::Spacing();
	renderSettingsBindings(scale);
	ImGui::Spacing();
	s_sectionTitle("Tuning");
	renderSettingsTuning(scale);
}
