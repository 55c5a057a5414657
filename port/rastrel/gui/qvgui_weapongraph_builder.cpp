/*
 * The behaviour-graph builder of the weapon creator.
 *
 * One edit model and one JSON text live for the process. Structural edits
 * (add, link, remove, duplicate, export, break pin) go through the model
 * operations here and regenerate the text, so that the text is the saved
 * form of the model; the node editor edits node-local fields in place. The
 * text is rebuilt by appends into its fixed buffer: an append that does not
 * fit cuts the text and fails every later append, and the regeneration
 * then reports the output as too large. Every message goes to the
 * creator's status line; nothing is logged.
 *
 * [SECTION] creator state
 * [SECTION] tables
 * [SECTION] text utilities
 * [SECTION] model operations
 * [SECTION] regeneration
 * [SECTION] load and editor results
 * [SECTION] seeds
 * [SECTION] graph tab
 */
#include "qvgui_weapongraph_builder.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_weaponsave.h"
#include "system.h"
#include "weapon_graph_runtime.h"

// The save's modal is linked only into programs that carry it.
#pragma weak weaponSaveNoteStatus

// [SECTION] creator state

namespace {

// Last message set through weaponSetStatus and its outcome. The buffer keeps 191 characters, so
// longer messages are cut.
char s_WeaponStatus[192];
bool s_WeaponStatusOk = true;
char s_WeaponEditDisplayName[96];
char s_WeaponEditCatalogId[64];

// Edges and the two exports refer to nodes by their position in nodes[], not by id or editor_id.
// Whatever moves a node in the array has to renumber those references as well, as
// weaponGraphBuilderRemoveNode does.
QvWeaponGraphEditModel s_WeaponGraphModel;
// Text form of the model. weaponGraphBuilderWriteText rebuilds it from the model, and the Advanced
// JSON field edits it directly, after which it has to be loaded back into the model.
char s_WeaponEditGraph[WEAPON_EDIT_GRAPH_SIZE];

// Bounded copy that ends the result with a terminator and cuts what does not fit. A null src
// becomes an empty string, and a cap of zero writes nothing. src must not overlap dst, because
// snprintf leaves that case undefined.
void s_copy(char *dst, size_t cap, const char *src)
{
	if (!cap) {
		return;
	}
	snprintf(dst, cap, "%s", src ? src : "");
}

} // namespace

// Stores the message first, so that the modal and the log both receive the stored, possibly
// shortened text. A null or empty text clears the message and writes no log line.
extern "C" void weaponSetStatus(bool ok, const char *text)
{
	s_copy(s_WeaponStatus, sizeof(s_WeaponStatus), text);
	s_WeaponStatusOk = ok;
	// A weak function that no linked object defines has a null address, so this test has to stand
	// before the call in programs without the modal.
	if (weaponSaveNoteStatus) {
		weaponSaveNoteStatus(ok, s_WeaponStatus);
	}
	if (s_WeaponStatus[0]) {
		// What the player was told, for the log a report comes with (and for scripted runs).
		char line[sizeof(s_WeaponStatus)];
		// The control characters are replaced in a copy: the log entry stays on one line while the
		// status text keeps its line breaks.
		s_copy(line, sizeof(line), s_WeaponStatus);
		for (char *p = line; *p; p++) {
			if ((unsigned char)*p < 0x20 || *p == 0x7f) {
				*p = ' ';
			}
		}
		sysLogPrintf(LOG_NOTE, "MODHUB: weapon status %s: %s", ok ? "ok" : "failed", line);
	}
}

extern "C" const char *weaponStatusText(void)
{
	return s_WeaponStatus;
}

extern "C" bool weaponStatusOk(void)
{
	return s_WeaponStatusOk;
}

// Lowercases ASCII letters, turns space, colon, dot and slash into underscores and drops other
// characters outside a-z, 0-9, underscore and hyphen. "Laser: Mk.2!" gives "laser__mk_2";
// neighbouring underscores are not merged. Returns false with an empty out when no letter or digit
// is left. The result is built in a local buffer, so out may be the same memory as name.
extern "C" bool weaponToolSlugify(const char *name, char *out, size_t outSize)
{
	char slug[96];
	size_t n = 0;
	for (const char *p = name ? name : ""; *p && n < sizeof(slug) - 1; p++) {
		char ch = *p;
		if (ch >= 'A' && ch <= 'Z') {
			ch = (char)(ch - 'A' + 'a');
		}
		if (ch == ' ' || ch == ':' || ch == '.' || ch == '/') {
			ch = '_';
		}
		const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
		// n is zero until a letter or digit has been stored, so separators at the front are
		// skipped here while later ones are kept.
		if (!kept || (n == 0 && (ch == '_' || ch == '-'))) {
			continue;
		}
		slug[n++] = ch;
	}
	// Trailing separators can be trimmed only once the end is known. A name made of nothing but
	// separators already has n at zero and skips this loop.
	while (n > 0 && (slug[n - 1] == '_' || slug[n - 1] == '-')) {
		n--;
	}
	slug[n] = '\0';
	s_copy(out, outSize, slug);
	return n > 0;
}

// Puts "weapon_" before the slug unless it is already there. "Laser" and "Weapon Laser" both give
// "weapon_laser", so different display names can share a slug. The test includes the underscore,
// so the plain name "Weapon" becomes "weapon_weapon".
extern "C" bool weaponCatalogSlugForDisplayName(const char *name, char *out, size_t outSize)
{
	char slug[96];
	if (!weaponToolSlugify(name, slug, sizeof(slug))) {
		s_copy(out, outSize, "");
		return false;
	}
	char full[128];
	if (strncmp(slug, "weapon_", 7) == 0) {
		snprintf(full, sizeof(full), "%s", slug);
	} else {
		snprintf(full, sizeof(full), "weapon_%s", slug);
	}
	// Limits the slug to 63 characters, which with the terminator fills the 64-byte buffer used by
	// weaponCatalogIdForDisplayName. For shorter slugs this byte lies behind the terminator and
	// changes nothing.
	full[63] = '\0';
	s_copy(out, outSize, full);
	return true;
}

extern "C" bool weaponCatalogIdForDisplayName(const char *name, char *out, size_t outSize)
{
	char slug[64];
	if (!weaponCatalogSlugForDisplayName(name, slug, sizeof(slug))) {
		s_copy(out, outSize, "");
		return false;
	}
	// The four characters of the prefix and at most 63 of the slug make 67, which fits here; the
	// copy to out is then bounded by outSize.
	char id[80];
	snprintf(id, sizeof(id), "mod:%s", slug);
	s_copy(out, outSize, id);
	return true;
}

// The id is derived from the display name on each call and is separate from the stored
// s_WeaponEditCatalogId. Names that give no slug, such as an empty one, fall back to a fixed id,
// so the caller gets text in either case.
extern "C" void weaponEditCatalogIdPreview(char *out, size_t outSize)
{
	if (!weaponCatalogIdForDisplayName(s_WeaponEditDisplayName, out, outSize)) {
		s_copy(out, outSize, "mod:weapon_custom");
	}
}

extern "C" void weaponEditSetDisplayName(const char *name)
{
	s_copy(s_WeaponEditDisplayName, sizeof(s_WeaponEditDisplayName), name);
}

extern "C" const char *weaponEditDisplayName(void)
{
	return s_WeaponEditDisplayName;
}

extern "C" void weaponEditSetCatalogId(const char *id)
{
	s_copy(s_WeaponEditCatalogId, sizeof(s_WeaponEditCatalogId), id);
}

extern "C" const char *weaponEditCatalogId(void)
{
	return s_WeaponEditCatalogId;
}

// [SECTION] tables

namespace {

// The position is the scope index held in scope_pick, and entry 0 is the fallback for unknown
// names. weaponGraphBuilderScopeCount has to be kept equal to the number of entries by hand.
const char *const s_WeaponGraphScopes[] = {"primary", "secondary", "shared"};

#define CTX3 "\"context_refs\": [\"owner_player\", \"weapon_instance\", \"damage_credit_player\"]"
// The position is the module index that weaponGraphBuilderAddModule takes, and entry 0 is what
// s_moduleIndexForKind returns for an unknown kind. default_params goes into the generated text
// without escaping, so it has to be a complete JSON object. Its "mode" is a placeholder that
// adding the node replaces with the chosen scope.
const QvWeaponGraphModuleDef s_WeaponGraphModules[] = {
	{"Trigger Pressed Event", "event.trigger_pressed",
		"{ \"mode\": \"primary\", \"trigger\": \"pressed\", \"context_refs\": [\"owner_player\", \"weapon_instance\"] }"},
	{"Trigger Held Event", "event.trigger_held",
		"{ \"mode\": \"primary\", \"trigger\": \"held\", \"context_refs\": [\"owner_player\", \"weapon_instance\"] }"},
	{"Trigger Released Event", "event.trigger_released",
		"{ \"mode\": \"secondary\", \"trigger\": \"released\", \"context_refs\": [\"owner_player\", \"weapon_instance\"] }"},
	{"Single Shot", "fire.hitscan",
		"{ \"mode\": \"primary\", \"function_type\": \"shoot_single\", \"trigger_policy\": \"press\", \"ammo_slot\": 0, "
		"\"damage\": 8.0, \"spread\": 0.0, \"duration_ticks60\": 6, \"recoverytime_ticks60\": 12, \"impactforce\": 1.0, "
		"\"penetration\": 0, " CTX3 " }"},
	{"Automatic Fire", "fire.auto_cadence",
		"{ \"mode\": \"primary\", \"function_type\": \"shoot_automatic\", \"trigger_policy\": \"hold\", \"ammo_slot\": 0, "
		"\"initial_rpm\": 450.0, \"max_rpm\": 650.0, \"turret_accel\": 0, \"turret_decel\": 0, "
		"\"recoverytime_ticks60\": 4, " CTX3 " }"},
	{"Burst", "fire.burst",
		"{ \"mode\": \"primary\", \"function_type\": \"shoot_single\", \"trigger_policy\": \"press\", \"ammo_slot\": 0, "
		"\"burst_count\": 3, \"damage\": 6.0, \"duration_ticks60\": 5, \"recoverytime_ticks60\": 18, " CTX3 " }"},
	{"Charge Release", "fire.charge_release",
		"{ \"mode\": \"secondary\", \"function_type\": \"shoot_single\", \"trigger_policy\": \"hold_release\", "
		"\"ammo_slot\": 0, \"damage\": 24.0, \"duration_ticks60\": 8, \"recoverytime_ticks60\": 24, " CTX3 " }"},
	{"Beam Tick", "fire.beam_tick",
		"{ \"mode\": \"primary\", \"function_type\": \"shoot_automatic\", \"trigger_policy\": \"hold\", \"ammo_slot\": 0, "
		"\"damage\": 1.0, \"duration_ticks60\": 1, \"recoverytime_ticks60\": 1, " CTX3 " }"},
	{"Fired Projectile", "spawn.fired_projectile",
		"{ \"mode\": \"primary\", \"function_type\": \"shoot_projectile\", \"trigger_policy\": \"press\", "
		"\"projectile_ref\": \"user:projectile\", \"projectile_model_ref\": \"MODEL_rocket\", \"speed\": 120.0, "
		"\"travel_distance\": 3000, \"timer_ticks60\": 180, \"scale\": 1.0, \"soundnum\": 0, "
		"\"recoverytime_ticks60\": 24, \"context_refs\": [\"owner_player\", \"weapon_instance\", \"projectile_owner\", "
		"\"damage_credit_player\"] }"},
	{"Thrown Physical", "spawn.thrown_physical",
		"{ \"mode\": \"secondary\", \"function_type\": \"throw\", \"trigger_policy\": \"hold_release\", "
		"\"payload_ref\": \"user:payload\", \"speed\": 80.0, \"activation_time_ticks60\": 24, "
		"\"recovery_time_ticks60\": 30, \"context_refs\": [\"owner_player\", \"weapon_instance\", "
		"\"deployed_entity_set\", \"detonator_link_group\"] }"},
	{"Melee Strike", "melee.strike",
		"{ \"mode\": \"secondary\", \"function_type\": \"melee\", \"trigger_policy\": \"press\", \"damage\": 12.0, "
		"\"range\": 120.0, \"recoverytime_ticks60\": 20, " CTX3 " }"},
	{"Remote Detonator", "special.remote_detonator",
		"{ \"mode\": \"secondary\", \"function_type\": \"special\", \"trigger_policy\": \"press\", "
		"\"detonator_ref\": \"user:remote_mine\", \"specialfunc\": 0, \"recovery_time_ticks60\": 20, "
		"\"context_refs\": [\"owner_player\", \"deployed_entity_set\", \"detonator_link_group\"] }"},
	{"Device Activate", "device.activate",
		"{ \"mode\": \"primary\", \"function_type\": \"device\", \"trigger_policy\": \"press\", \"device\": 0, "
		"\"recovery_time_ticks60\": 12, \"context_refs\": [\"owner_player\", \"weapon_instance\", \"hacked_by_player\", "
		"\"target_policy_override\"] }"},
	{"Target Policy Gate", "gate.target_lock",
		"{ \"mode\": \"shared\", \"source\": \"target_policy_override\", \"required\": false, "
		"\"target_filter\": \"hostile_or_override\", \"context_refs\": [\"owner_player\", \"owner_team\", "
		"\"hacked_by_player\", \"target_policy_override\"] }"},
	{"Weapon State Override", "special.weapon_state",
		"{ \"mode\": \"primary\", \"function_type\": \"special\", \"trigger_policy\": \"press\", "
		"\"state_op\": \"set_target_policy\", \"context_refs\": [\"owner_player\", \"weapon_instance\", "
		"\"hacked_by_player\", \"target_policy_override\"], \"recovery_time_ticks60\": 18 }"},
	{"Weapon Visibility", "presentation.weapon_visibility",
		"{ \"mode\": \"primary\", \"part_id\": \"ammo_display\", \"ammo_slot\": 0, \"thresholds\": [0, 1], "
		"\"visibility_state\": \"visible_when_loaded\", \"context_refs\": [\"weapon_instance\"] }"},
	{"Reticle / Overlay / Camera", "presentation.reticle_overlay_camera",
		"{ \"mode\": \"primary\", \"reticle_ref\": \"default\", \"overlay_ref\": \"\", \"zoom_fov\": 60.0, "
		"\"camera_effect\": \"none\", \"context_refs\": [\"owner_player\", \"weapon_instance\"] }"},
};
#undef CTX3

// Runs parallel to context_enabled[] in the model: entry i is written to the text when flag i is
// set. Reordering the rows therefore changes what an existing flag means.
const QvWeaponGraphContextDef s_WeaponGraphContextDefs[] = {
	{"Owner Player", "owner_player", "player", "equipped_player", "player_ref", "weapon_instance", true},
	{"Owner Team", "owner_team", "player", "equipped_player_team", "team_ref", "weapon_instance", true},
	{"Weapon Instance", "weapon_instance", "weapon", "equipped_weapon", "weapon_instance_ref", "weapon_instance", true},
	{"Damage Credit", "damage_credit_player", "projectile", "owner_player", "player_ref", "projectile_life", true},
	{"Projectile Owner", "projectile_owner", "projectile", "owner_player", "player_ref", "projectile_life", false},
	{"Deployed Entity Set", "deployed_entity_set", "entity", "owner_player", "entity_set_ref", "player_life", false},
	{"Detonator Link", "detonator_link_group", "weapon", "weapon_instance", "link_group_ref", "player_life", false},
	{"Target Policy Override", "target_policy_override", "entity", "hacking_tool", "target_policy_ref", "entity_life",
		false},
	{"Hacked By Player", "hacked_by_player", "player", "hacking_tool_owner", "player_ref", "entity_life", false},
};

const QvGameplayGraphEditorAdapter s_WeaponGraphEditorAdapter = {
	"weapon", ".qvweapon", "weapon.ini", "behavior/primary.graph.json", "behavior/secondary.graph.json", true, true,
};

} // namespace

extern "C" {
const s32 weaponGraphBuilderScopeCount = 3;
const s32 weaponGraphBuilderModuleCount = 17;
const s32 weaponGraphBuilderContextCount = 9;
}
// The counts are literals, so a row added to either table stops the build until the constant above
// and the number here are raised too.
static_assert(sizeof(s_WeaponGraphModules) / sizeof(s_WeaponGraphModules[0]) == 17);
static_assert(sizeof(s_WeaponGraphContextDefs) / sizeof(s_WeaponGraphContextDefs[0]) == 9);

extern "C" const char *weaponGraphScopeName(s32 index)
{
	return index >= 0 && index < weaponGraphBuilderScopeCount ? s_WeaponGraphScopes[index] : "primary";
}

// Names are compared exactly, including case. Null and unknown names give 0, the primary scope, so
// a caller cannot tell them from a real "primary".
extern "C" s32 weaponGraphScopeIndex(const char *name)
{
	for (s32 i = 0; name && i < weaponGraphBuilderScopeCount; i++) {
		if (strcmp(name, s_WeaponGraphScopes[i]) == 0) {
			return i;
		}
	}
	return 0;
}

extern "C" const QvWeaponGraphModuleDef *weaponGraphModules(void)
{
	return s_WeaponGraphModules;
}

extern "C" const QvWeaponGraphContextDef *weaponGraphContexts(void)
{
	return s_WeaponGraphContextDefs;
}

extern "C" const QvGameplayGraphEditorAdapter *weaponGraphEditorAdapter(void)
{
	return &s_WeaponGraphEditorAdapter;
}

// The model is handed out writable. Changes made through this pointer reach the text at the next
// weaponGraphBuilderSyncJson or weaponGraphBuilderWriteText.
extern "C" QvWeaponGraphEditModel *weaponGraphBuilderModel(void)
{
	return &s_WeaponGraphModel;
}

// Writable buffer of WEAPON_EDIT_GRAPH_SIZE bytes. New text placed here reaches the model through
// weaponGraphBuilderLoadEditModelFromJson; a regeneration before that overwrites it.
extern "C" char *weaponGraphBuilderText(void)
{
	return s_WeaponEditGraph;
}

// [SECTION] text utilities

extern "C" void weaponReplaceJsonStringField(char *json, size_t jsonSize, const char *field, const char *value)
{
	// This is a text search, not a parser: the first match at any depth is taken, and whatever
	// lies between the next two quotes after its colon is replaced. The field must therefore hold
	// a string without escaped quotes, and value must need no escaping. A missing field leaves the
	// text unchanged.
	if (!json || !field || !value || !jsonSize) {
		return;
	}
	// Searching with the quotes included keeps "mode" from matching inside a longer key such as
	// "projectile_model_ref".
	char quoted[128];
	snprintf(quoted, sizeof(quoted), "\"%s\"", field);
	char *key = strstr(json, quoted);
	if (!key) {
		return;
	}
	char *colon = strchr(key + strlen(quoted), ':');
	if (!colon) {
		return;
	}
	char *q1 = strchr(colon + 1, '"');
	if (!q1) {
		return;
	}
	char *q2 = strchr(q1 + 1, '"');
	if (!q2) {
		return;
	}
	// The new value is cut to 65 characters.
	char v[66];
	snprintf(v, sizeof(v), "%s", value);
	const size_t head = (size_t)(q1 - json);
	const size_t tailLen = strlen(q2 + 1);
	const size_t vlen = strlen(v);
	// Counts the text before the old value, the new value with its two quotes, the tail and the
	// terminator. Putting "shared" into {"mode": "primary"} needs 9 + 6 + 2 + 1 + 1 = 19 bytes. If
	// the result does not fit, the old text stays whole.
	if (head + vlen + 2 + tailLen + 1 > jsonSize) {
		return;
	}
	// The tail moves before the value is written, since a longer value would otherwise overwrite
	// its start. The ranges can overlap, hence memmove, and the extra byte carries the terminator
	// along.
	memmove(json + head + vlen + 2, q2 + 1, tailLen + 1);
	json[head] = '"';
	memcpy(json + head + 1, v, vlen);
	json[head + 1 + vlen] = '"';
}

// Appends at *pos, which the caller starts at zero and passes on unchanged between calls. With 8
// bytes and *pos at 5, "abc" needs 9 with its terminator: "ab" is kept, *pos becomes 7 and the
// result is false. An empty append after that still returns true, so callers have to remember an
// earlier failure themselves.
extern "C" bool weaponAppendf(char *dst, size_t dstSize, size_t *pos, const char *format, ...)
{
	if (!dst || !dstSize || !pos || *pos >= dstSize) {
		return false;
	}
	va_list ap;
	va_start(ap, format);
	const int n = vsnprintf(dst + *pos, dstSize - *pos, format, ap);
	va_end(ap);
	// vsnprintf returns the length the whole text would need, not what it wrote, which is how a
	// cut is noticed. Equality counts as a cut because the terminator needs a byte too.
	if (n < 0 || *pos + (size_t)n >= dstSize) {
		// Cut at the buffer's last byte: nothing later fits either.
		dst[dstSize - 1] = '\0';
		*pos = dstSize - 1;
		return false;
	}
	*pos += (size_t)n;
	return true;
}

// Makes src fit between JSON quotes: quotes and backslashes get a backslash, a newline becomes \n,
// and other bytes below 0x20 are dropped. Bytes from 0x80 up pass unchanged. A null src gives an
// empty string. dst must not overlap src, because an escape can make the output longer than what
// has been read.
extern "C" void weaponJsonEscape(const char *src, char *dst, size_t dstSize)
{
	if (!dst || !dstSize) {
		return;
	}
	size_t n = 0;
	for (const char *p = src ? src : ""; *p; p++) {
		const unsigned char ch = (unsigned char)*p;
		char esc[2];
		size_t len = 0;
		if (ch == '"' || ch == '\\') {
			esc[0] = '\\';
			esc[1] = (char)ch;
			len = 2;
		} else if (ch == '\n') {
			esc[0] = '\\';
			esc[1] = 'n';
			len = 2;
		} else if (ch < 0x20) {
			continue;
		} else {
			esc[0] = (char)ch;
			len = 1;
		}
		// Stops before a pair that does not fit in full, so that the output cannot end in half an
		// escape, which would swallow the closing quote. One byte stays free for the terminator.
		if (n + len > dstSize - 1) {
			break;
		}
		memcpy(dst + n, esc, len);
		n += len;
	}
	dst[n] = '\0';
}

// Writes the names of the enabled contexts in table order, for example ["owner_player",
// "weapon_instance"], or [] when none is enabled. It returns false if any of its appends was cut.
extern "C" bool weaponGraphBuilderAppendContextNameArray(char *dst, size_t dstSize, size_t *pos)
{
	bool ok = weaponAppendf(dst, dstSize, pos, "[");
	bool first = true;
	for (s32 i = 0; i < weaponGraphBuilderContextCount; i++) {
		if (!s_WeaponGraphModel.context_enabled[i]) {
			continue;
		}
		char name[80];
		weaponJsonEscape(s_WeaponGraphContextDefs[i].name, name, sizeof(name));
		ok = weaponAppendf(dst, dstSize, pos, "%s\"%s\"", first ? "" : ", ", name) && ok;
		first = false;
	}
	return weaponAppendf(dst, dstSize, pos, "]") && ok;
}

// [SECTION] model operations

namespace {

// Nodes and edges draw from the same counter. Ids start at 1, so the 0 of a cleared record is not
// handed out. Unlike an array position, an editor id stays with its node or edge when others are
// removed.
s32 s_nextEditorId(void)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (m.next_editor_id < 1) {
		m.next_editor_id = 1;
	}
	return m.next_editor_id++;
}

bool s_nodeIdTaken(const char *id)
{
	for (s32 i = 0; i < s_WeaponGraphModel.node_count; i++) {
		if (strcmp(s_WeaponGraphModel.nodes[i].id, id) == 0) {
			return true;
		}
	}
	return false;
}

// An unknown or null kind gives module 0, the trigger pressed event, not an error. A misspelt kind
// passed to weaponGraphBuilderAddModuleInScope therefore adds that event.
s32 s_moduleIndexForKind(const char *kind)
{
	for (s32 i = 0; kind && i < weaponGraphBuilderModuleCount; i++) {
		if (strcmp(s_WeaponGraphModules[i].kind, kind) == 0) {
			return i;
		}
	}
	return 0;
}

// Also rejects the -1 that marks an unset export.
bool s_validNode(s32 index)
{
	return index >= 0 && index < s_WeaponGraphModel.node_count;
}

} // namespace

// Builds a lowercase base from kind, then adds the first free number. With one node in the model,
// "fire.hitscan" becomes "fire_hitscan_02". It looks only at counted nodes, so call it before the
// new node is added to node_count.
extern "C" void weaponGraphBuilderMakeNodeId(const char *kind, char *out, size_t outSize)
{
	char base[64];
	size_t n = 0;
	for (const char *p = kind && kind[0] ? kind : "node"; *p && n < sizeof(base) - 1; p++) {
		char ch = *p;
		if (ch >= 'A' && ch <= 'Z') {
			ch = (char)(ch - 'A' + 'a');
		}
		if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
			// An underscore is added only after a letter or digit, which merges runs of other
			// characters into one and leaves none at the front.
			base[n++] = ch;
		} else if (n > 0 && base[n - 1] != '_') {
			base[n++] = '_';
		}
	}
	while (n > 0 && base[n - 1] == '_') {
		n--;
	}
	base[n] = '\0';
	if (!n) {
		strcpy(base, "node");
	}
	// The count is only a first guess, because removals leave gaps. If _01 is removed from _01,
	// _02 and _03 of one kind, two nodes remain, 03 is found taken and the next id ends in _04.
	for (s32 num = s_WeaponGraphModel.node_count + 1; num <= 999; num++) {
		char id[80];
		snprintf(id, sizeof(id), "%s_%02d", base, num);
		id[63] = '\0';
		if (!s_nodeIdTaken(id)) {
			s_copy(out, outSize, id);
			return;
		}
	}
	s_copy(out, outSize, base);
}

// Keeps "mode" inside the params equal to the node's subgraph. Any other subgraph name, or params
// without a "mode" field, are left as they are.
extern "C" void weaponGraphBuilderApplyNodeMode(QvWeaponGraphNodeEdit *node)
{
	if (!node) {
		return;
	}
	if (strcmp(node->subgraph, "primary") == 0 || strcmp(node->subgraph, "secondary") == 0 ||
			strcmp(node->subgraph, "shared") == 0) {
		weaponReplaceJsonStringField(node->params, sizeof(node->params), "mode", node->subgraph);
	}
}

// Fills the slot behind the last node and counts it at the end. Pass syncNow as false to add
// several parts and regenerate once afterwards. If that regeneration fails the result is false,
// but the node stays in the model.
extern "C" bool weaponGraphBuilderAddModule(s32 moduleIndex, bool syncNow)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (moduleIndex < 0 || moduleIndex >= weaponGraphBuilderModuleCount) {
		return false;
	}
	if (m.node_count >= QV_WEAPON_GRAPH_MAX_NODES) {
		weaponSetStatus(false, "Graph builder node limit reached");
		return false;
	}
	const s32 index = m.node_count;
	QvWeaponGraphNodeEdit &n = m.nodes[index];
	memset(&n, 0, sizeof(n));
	n.editor_id = s_nextEditorId();
	// Places nodes on a grid three columns wide. Index 4 lands in column 1, row 1, at x = 230 + 48
	// = 278 and y = 120 + 48 = 168. weaponGraphBuilderWriteText uses the same formula for nodes
	// without a valid position.
	n.pos_x = (f32)((index % 3) * 230 + 48);
	n.pos_y = (f32)((index / 3) * 120 + 48);
	n.pos_valid = true;
	m.canvas_layout_seeded = false;
	const QvWeaponGraphModuleDef &mod = s_WeaponGraphModules[moduleIndex];
	weaponGraphBuilderMakeNodeId(mod.kind, n.id, sizeof(n.id));
	s_copy(n.kind, sizeof(n.kind), mod.kind);
	s_copy(n.subgraph, sizeof(n.subgraph), weaponGraphScopeName(m.scope_pick));
	s_copy(n.params, sizeof(n.params), mod.default_params);
	weaponGraphBuilderApplyNodeMode(&n);
	// With no primary export set, the new node takes it, whatever its kind or scope. The seeds
	// that pass a primary node to s_seedEnd replace this choice.
	if (m.primary_export < 0) {
		m.primary_export = index;
	}
	// The count has to rise before the sync, since the writer covers only nodes below node_count.
	m.node_count++;
	return syncNow ? weaponGraphBuilderSyncJson() : true;
}

// weaponGraphBuilderAddModule takes its scope from scope_pick, so the user's choice is swapped out
// for the call and put back whether or not it succeeds. New nodes go to the end, so the count
// taken beforehand is the new index.
extern "C" s32 weaponGraphBuilderAddModuleInScope(const char *kind, const char *scope)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	const s32 saved = m.scope_pick;
	m.scope_pick = weaponGraphScopeIndex(scope);
	const s32 index = m.node_count;
	const bool added = weaponGraphBuilderAddModule(s_moduleIndexForKind(kind), false);
	m.scope_pick = saved;
	return added ? index : -1;
}

// Adds an event, then an action, and links event to action. Returns the action's index, ready to
// be used as an export, or -1 if the action could not be added; an event added before that stays
// in the model. The text is not regenerated here.
extern "C" s32 weaponGraphBuilderAddTriggeredModuleInScope(const char *eventKind, const char *actionKind,
	const char *scope)
{
	const s32 ev = weaponGraphBuilderAddModuleInScope(eventKind, scope);
	const s32 action = weaponGraphBuilderAddModuleInScope(actionKind, scope);
	if (ev >= 0 && action >= 0) {
		weaponGraphBuilderAddEdge(ev, action, false);
	}
	return action;
}

// A refused edge sets the reason as status and leaves the model unchanged. As with
// weaponGraphBuilderAddModule, an edge stays in place even if the sync after it fails.
extern "C" bool weaponGraphBuilderAddEdge(s32 from, s32 to, bool syncNow)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (!s_validNode(from) || !s_validNode(to)) {
		weaponSetStatus(false, "Choose valid graph nodes before adding an edge");
		return false;
	}
	if (from == to) {
		weaponSetStatus(false, "Graph edges cannot point to the same node");
		return false;
	}
	// Direction counts: with 0 to 1 present, a second 0 to 1 is refused but 1 to 0 is accepted.
	for (s32 i = 0; i < m.edge_count; i++) {
		if (m.edges[i].from == from && m.edges[i].to == to) {
			weaponSetStatus(false, "That graph edge already exists");
			return false;
		}
	}
	if (m.edge_count >= QV_WEAPON_GRAPH_MAX_EDGES) {
		weaponSetStatus(false, "Graph builder edge limit reached");
		return false;
	}
	QvWeaponGraphEdgeEdit &e = m.edges[m.edge_count++];
	e.editor_id = s_nextEditorId();
	e.from = from;
	e.to = to;
	return syncNow ? weaponGraphBuilderSyncJson() : true;
}

// Closes the gap in nodes[] and repairs what refers to positions behind it. With edges 0-1, 1-3
// and 2-3, removing node 1 drops the first two and turns 2-3 into 1-2; an export at 3 becomes 2.
extern "C" void weaponGraphBuilderRemoveNode(s32 index)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (!s_validNode(index)) {
		return;
	}
	// For the last node the size is zero and nothing moves. The slot freed at the end is cleared
	// below.
	memmove(&m.nodes[index], &m.nodes[index + 1], sizeof(m.nodes[0]) * (size_t)(m.node_count - index - 1));
	m.node_count--;
	memset(&m.nodes[m.node_count], 0, sizeof(m.nodes[0]));
	s32 kept = 0;
	for (s32 i = 0; i < m.edge_count; i++) {
		// Works on a copy because its ends may be renumbered. kept cannot pass i, so writing back
		// into the same array does not touch edges still to be read.
		QvWeaponGraphEdgeEdit e = m.edges[i];
		if (e.from == index || e.to == index) {
			continue;
		}
		if (e.from > index) {
			e.from--;
		}
		if (e.to > index) {
			e.to--;
		}
		m.edges[kept++] = e;
	}
	m.edge_count = kept;
	// An export on the removed node becomes unset and is not passed to a neighbour. The next node
	// added through weaponGraphBuilderAddModule fills an unset primary export.
	for (s32 *exp : {&m.primary_export, &m.secondary_export}) {
		if (*exp == index) {
			*exp = -1;
		} else if (*exp > index) {
			(*exp)--;
		}
	}
	// These two picks are only brought back into range. They are not shifted with the nodes, so
	// they may now mean a different node.
	if (m.edge_from >= m.node_count) {
		m.edge_from = 0;
	}
	if (m.edge_to >= m.node_count) {
		m.edge_to = 0;
	}
	// Selections are positions too and could point at another item after the shift, so both are
	// dropped.
	m.selected_node = m.selected_edge = -1;
	m.canvas_layout_seeded = false;
	weaponGraphBuilderSyncJson();
}

extern "C" void weaponGraphBuilderRemoveEdge(s32 index)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (index < 0 || index >= m.edge_count) {
		return;
	}
	// Nodes and exports hold no edge positions, so closing the gap needs no renumbering; only the
	// selected edge has to be dropped.
	memmove(&m.edges[index], &m.edges[index + 1], sizeof(m.edges[0]) * (size_t)(m.edge_count - index - 1));
	m.edge_count--;
	m.selected_edge = -1;
	weaponGraphBuilderSyncJson();
}

// Copies kind, subgraph and params under a new id and editor id. Edges and exports stay with the
// source node, so the copy starts unlinked.
extern "C" void weaponGraphBuilderDuplicateNode(s32 index)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (!s_validNode(index)) {
		return;
	}
	if (m.node_count >= QV_WEAPON_GRAPH_MAX_NODES) {
		weaponSetStatus(false, "Graph builder node limit reached");
		return;
	}
	const QvWeaponGraphNodeEdit src = m.nodes[index];
	QvWeaponGraphNodeEdit &n = m.nodes[m.node_count];
	memset(&n, 0, sizeof(n));
	n.editor_id = s_nextEditorId();
	// The id grows from the source's id, not its kind: copying "fire_hitscan_02" in a model of two
	// nodes gives "fire_hitscan_02_03".
	weaponGraphBuilderMakeNodeId(src.id[0] ? src.id : src.kind, n.id, sizeof(n.id));
	s_copy(n.kind, sizeof(n.kind), src.kind);
	s_copy(n.subgraph, sizeof(n.subgraph), src.subgraph);
	s_copy(n.params, sizeof(n.params), src.params);
	n.pos_x = src.pos_valid ? src.pos_x + 36.0f : 80.0f;
	n.pos_y = src.pos_valid ? src.pos_y + 36.0f : 80.0f;
	n.pos_valid = true;
	// Before the increment node_count is the position of the copy, so the copy becomes the
	// selected node.
	m.selected_node = m.node_count;
	m.node_count++;
	m.canvas_layout_seeded = false;
	weaponGraphBuilderSyncJson();
}

// Drops the incoming edges for the input pin and the outgoing ones for the output pin; any other
// pin kind drops both.
extern "C" void weaponGraphBuilderBreakPin(s32 nodeIndex, s32 pinKind)
{
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	if (!s_validNode(nodeIndex)) {
		return;
	}
	s32 kept = 0;
	for (s32 i = 0; i < m.edge_count; i++) {
		const QvWeaponGraphEdgeEdit &e = m.edges[i];
		const bool drop = pinKind == QV_WEAPON_GRAPH_PIN_EXEC_IN ? e.to == nodeIndex
			: pinKind == QV_WEAPON_GRAPH_PIN_EXEC_OUT ? e.from == nodeIndex
			: (e.to == nodeIndex || e.from == nodeIndex);
		if (!drop) {
			m.edges[kept++] = e;
		}
	}
	// With nothing dropped, each edge was written back onto itself, so the array is unchanged and
	// the text needs no regeneration.
	if (kept == m.edge_count) {
		weaponSetStatus(false, "No graph links were attached to that pin");
		return;
	}
	m.edge_count = kept;
	m.selected_edge = -1;
	weaponGraphBuilderSyncJson();
}

// Sets the flag only; the text changes at the next regeneration. Unknown and null names are
// ignored without a message.
extern "C" void weaponGraphBuilderEnableContext(const char *name)
{
	for (s32 i = 0; name && i < weaponGraphBuilderContextCount; i++) {
		if (strcmp(s_WeaponGraphContextDefs[i].name, name) == 0) {
			s_WeaponGraphModel.context_enabled[i] = true;
			return;
		}
	}
}

// [SECTION] regeneration

extern "C" bool weaponGraphBuilderWriteText(void)
{
	// Rewrites the whole buffer from the model, without validating it or setting a status. The old
	// text is gone from the first write on, so a false result leaves a cut document in the buffer.
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	char catalogId[64];
	// asset_id comes from the display name, so renaming the weapon changes it at the next
	// regeneration.
	weaponEditCatalogIdPreview(catalogId, sizeof(catalogId));
	char assetId[80];
	weaponJsonEscape(catalogId, assetId, sizeof(assetId));
	char *out = s_WeaponEditGraph;
	const size_t cap = sizeof(s_WeaponEditGraph);
	size_t pos = 0;
	out[0] = '\0';
	bool ok = true;
// The append stands left of the && and so runs even after a failure, while ok can only go from
// true to false. This keeps an early cut from being hidden by a later append that succeeds.
#define APPEND(...) (ok = weaponAppendf(out, cap, &pos, __VA_ARGS__) && ok)
	APPEND("{\n  \"schema\": \"qv.weapon_graph.v1\",\n  \"asset_id\": \"%s\",\n  \"graph_id\": \"custom_modular\",\n",
		assetId);

	APPEND("  \"shared_context\": [\n");
	// Disabled contexts are skipped, so the last entry is not known in advance. The comma
	// therefore goes in front of each entry but the first. The edges and exports below do the
	// same.
	bool first = true;
	for (s32 i = 0; i < weaponGraphBuilderContextCount; i++) {
		if (!m.context_enabled[i]) {
			continue;
		}
		const QvWeaponGraphContextDef &d = s_WeaponGraphContextDefs[i];
		char name[80], scope[80], source[80], type[80], lifetime[80];
		weaponJsonEscape(d.name, name, sizeof(name));
		weaponJsonEscape(d.scope, scope, sizeof(scope));
		weaponJsonEscape(d.source, source, sizeof(source));
		weaponJsonEscape(d.type, type, sizeof(type));
		weaponJsonEscape(d.lifetime, lifetime, sizeof(lifetime));
		APPEND("%s    { \"name\": \"%s\", \"scope\": \"%s\", \"source\": \"%s\", \"type\": \"%s\", \"lifetime\": \"%s\" }",
			first ? "" : ",\n", name, scope, source, type, lifetime);
		first = false;
	}
	APPEND("%s  ],\n", first ? "" : "\n");

	// An export that is not set leaves its entry as an empty string. Both subgraphs are written in
	// either case and list the same enabled contexts.
	char primaryEntry[80] = "", secondaryEntry[80] = "";
	if (s_validNode(m.primary_export)) {
		weaponJsonEscape(m.nodes[m.primary_export].id, primaryEntry, sizeof(primaryEntry));
	}
	if (s_validNode(m.secondary_export)) {
		weaponJsonEscape(m.nodes[m.secondary_export].id, secondaryEntry, sizeof(secondaryEntry));
	}
	APPEND("  \"subgraphs\": [\n    { \"id\": \"primary\", \"entry\": \"%s\", \"shared_context\": ", primaryEntry);
	ok = weaponGraphBuilderAppendContextNameArray(out, cap, &pos) && ok;
	APPEND(" },\n    { \"id\": \"secondary\", \"entry\": \"%s\", \"shared_context\": ", secondaryEntry);
	ok = weaponGraphBuilderAppendContextNameArray(out, cap, &pos) && ok;
	APPEND(" }\n  ],\n");

	APPEND("  \"nodes\": [\n");
	for (s32 i = 0; i < m.node_count; i++) {
		const QvWeaponGraphNodeEdit &n = m.nodes[i];
		char id[80], kind[80], subgraph[32];
		weaponJsonEscape(n.id, id, sizeof(id));
		weaponJsonEscape(n.kind, kind, sizeof(kind));
		weaponJsonEscape(n.subgraph[0] ? n.subgraph : "primary", subgraph, sizeof(subgraph));
		// The id, kind and subgraph are escaped, but params is JSON already and goes in as it
		// stands, with {} for an empty one. No node is skipped, so the index alone tells whether a
		// comma follows.
		APPEND("    { \"id\": \"%s\", \"kind\": \"%s\", \"subgraph\": \"%s\", \"params\": %s }%s\n", id, kind, subgraph,
			n.params[0] ? n.params : "{}", i + 1 < m.node_count ? "," : "");
	}
	APPEND("  ],\n");

	APPEND("  \"edges\": [\n");
	first = true;
	for (s32 i = 0; i < m.edge_count; i++) {
		const QvWeaponGraphEdgeEdit &e = m.edges[i];
		// Edges with an end outside the node array are left out of the text but stay in the model.
		if (!s_validNode(e.from) || !s_validNode(e.to)) {
			continue;
		}
		char from[80], to[80];
		// The text names nodes by id where the model holds positions, so two nodes with the same
		// id could not be told apart here.
		weaponJsonEscape(m.nodes[e.from].id, from, sizeof(from));
		weaponJsonEscape(m.nodes[e.to].id, to, sizeof(to));
		APPEND("%s    { \"from\": \"%s\", \"to\": \"%s\" }", first ? "" : ",\n", from, to);
		first = false;
	}
	APPEND("%s  ],\n", first ? "" : "\n");

	APPEND("  \"exports\": [\n");
	first = true;
	// Unlike the subgraph entries, an unset export is left out altogether, so the list may be
	// empty.
	if (s_validNode(m.primary_export)) {
		APPEND("    { \"name\": \"primary\", \"node\": \"%s\" }", primaryEntry);
		first = false;
	}
	if (s_validNode(m.secondary_export)) {
		APPEND("%s    { \"name\": \"secondary\", \"node\": \"%s\" }", first ? "" : ",\n", secondaryEntry);
		first = false;
	}
	APPEND("%s  ],\n", first ? "" : "\n");

	// Canvas positions are stored apart from the nodes and matched to them by id. They are written
	// with one decimal, so finer movement is rounded away.
	APPEND("  \"editor\": {\n    \"layout\": {\n      \"nodes\": [\n");
	for (s32 i = 0; i < m.node_count; i++) {
		const QvWeaponGraphNodeEdit &n = m.nodes[i];
		char id[80];
		weaponJsonEscape(n.id, id, sizeof(id));
		const f32 x = n.pos_valid ? n.pos_x : (f32)((i % 3) * 230 + 48);
		const f32 y = n.pos_valid ? n.pos_y : (f32)((i / 3) * 120 + 48);
		APPEND("        { \"id\": \"%s\", \"x\": %.1f, \"y\": %.1f }%s\n", id, (double)x, (double)y,
			i + 1 < m.node_count ? "," : "");
	}
	APPEND("      ]\n    }\n  }\n}\n");
#undef APPEND
	return ok;
}

// Regenerates and then validates, with a status for each outcome. A failure does not undo the
// model change that led here. After a failed validation the buffer already holds the rejected
// text.
extern "C" bool weaponGraphBuilderSyncJson(void)
{
	// An empty model is refused before the writer runs, so the previous text remains in the
	// buffer.
	if (s_WeaponGraphModel.node_count <= 0) {
		weaponSetStatus(false, "Add at least one graph module before generating");
		return false;
	}
	if (!weaponGraphBuilderWriteText()) {
		weaponSetStatus(false, "Graph builder output is too large");
		return false;
	}
	char *out = s_WeaponEditGraph;
	char err[192];
	// Zero means valid; anything else is a failure whose reason is taken from err.
	if (weaponGraphValidateJson(ASSET_WEAPON, out, (u32)strlen(out), err, sizeof(err)) != 0) {
		char status[192];
		snprintf(status, sizeof(status), "Graph builder validation failed: %s", err);
		weaponSetStatus(false, status);
		return false;
	}
	weaponSetStatus(true, "Graph builder updated behavior.graph.json");
	return true;
}

// Writes a graph with no nodes, which weaponGraphBuilderSyncJson does not produce. catalogId goes
// in unescaped, so it must not contain quotes or backslashes; null or empty gives "user:weapon".
// Text beyond outSize is cut.
extern "C" void weaponDefaultGraph(const char *catalogId, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return;
	}
	snprintf(out, outSize,
		"{\n  \"schema\": \"qv.weapon_graph.v1\",\n  \"asset_id\": \"%s\",\n  \"graph_id\": \"custom_modular\",\n"
		"  \"shared_context\": [],\n  \"subgraphs\": [],\n  \"nodes\": [],\n  \"edges\": [],\n  \"exports\": []\n}\n",
		catalogId && catalogId[0] ? catalogId : "user:weapon");
}

// [SECTION] load and editor results

extern "C" void weaponGraphBuilderClear(void)
{
	// Resets the model and leaves the text alone, so the caller has to write matching text itself.
	qvguiWeaponGraphModelReset(&s_WeaponGraphModel, s_WeaponGraphContextDefs, weaponGraphBuilderContextCount);
}

// Parses the current text into the model. With syncNow the text is then rewritten from the model,
// which also replaces its layout and asset_id; without it the text stays as the user left it.
extern "C" bool weaponGraphBuilderLoadEditModelFromJson(bool syncNow)
{
	char err[192];
	if (qvguiWeaponGraphModelLoadJson(&s_WeaponGraphModel, s_WeaponEditGraph, s_WeaponGraphModules,
			weaponGraphBuilderModuleCount, s_WeaponGraphContextDefs, weaponGraphBuilderContextCount, err, sizeof(err))) {
		s_WeaponGraphModel.canvas_layout_seeded = false;
		if (syncNow) {
			return weaponGraphBuilderSyncJson();
		}
		weaponSetStatus(true, "Loaded behavior graph into node editor");
		return true;
	}
	// A failed load empties the model but keeps the text, so the user can correct it. The status
	// changes only if the loader gave a reason.
	weaponGraphBuilderClear();
	if (err[0]) {
		char status[192];
		snprintf(status, sizeof(status), "Graph editor could not load JSON: %s", err);
		weaponSetStatus(false, status);
	}
	return false;
}

// Carries out what the node editor reported for this frame. The editor changes node fields in the
// model itself and reports that as model_changed, which then calls for a regeneration even when no
// structural action was asked for.
extern "C" bool weaponGraphBuilderApplyEditorResult(const QvWeaponGraphEditorResult *result)
{
	if (!result) {
		return false;
	}
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	bool outcome = true;
	switch (result->action) {
	case QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE: {
		const s32 saved = m.scope_pick;
		// A scope name goes before the index in b, and with neither usable the user's current pick
		// applies. The pick is restored after the add.
		if (result->scope[0]) {
			m.scope_pick = weaponGraphScopeIndex(result->scope);
		} else if (result->b >= 0 && result->b < weaponGraphBuilderScopeCount) {
			m.scope_pick = result->b;
		}
		const bool added = weaponGraphBuilderAddModule(result->module_index, false);
		m.scope_pick = saved;
		// A refused add still regenerates if the editor changed node fields, or those changes
		// would be missing from the text.
		if (added || result->model_changed) {
			outcome = weaponGraphBuilderSyncJson();
		}
		break;
	}
	case QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE:
		// The edge is added without a sync because the next line regenerates in any case, which
		// also brings in changed node fields.
		weaponGraphBuilderAddEdge(result->a, result->b, false);
		outcome = weaponGraphBuilderSyncJson();
		break;
	// This operation and the three others written on one line regenerate the text themselves and
	// return nothing, so outcome keeps its starting value.
	case QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE: weaponGraphBuilderRemoveNode(result->a); break;
	case QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_EDGE: weaponGraphBuilderRemoveEdge(result->a); break;
	case QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE: weaponGraphBuilderDuplicateNode(result->a); break;
	case QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY:
	case QV_WEAPON_GRAPH_EDITOR_ACTION_SET_SECONDARY:
		// The conditional picks which of the two export fields receives the node. Both may name
		// the same node.
		if (s_validNode(result->a)) {
			(result->action == QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY ? m.primary_export : m.secondary_export) =
				result->a;
			outcome = weaponGraphBuilderSyncJson();
		} else if (result->model_changed) {
			outcome = weaponGraphBuilderSyncJson();
		}
		break;
	case QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN: weaponGraphBuilderBreakPin(result->a, result->b); break;
	default:
		if (result->model_changed) {
			outcome = weaponGraphBuilderSyncJson();
		}
		break;
	}
	// The editor's own message replaces the general one from the sync, but not after a failure,
	// whose reason has to stay visible.
	if (result->status[0] && outcome) {
		weaponSetStatus(result->status_ok, result->status);
	}
	return outcome;
}

// [SECTION] seeds

namespace {

// Starts a seed by discarding the current model. The extra contexts are enabled after the clear so
// that they apply to the reset model.
void s_seedBegin(std::initializer_list<const char *> extraContexts)
{
	weaponGraphBuilderClear();
	for (const char *name : extraContexts) {
		weaponGraphBuilderEnableContext(name);
	}
}

// A negative index leaves that export as it is, which also covers a module that could not be
// added. The seeds add their parts without syncing, so this is the one regeneration, made once the
// graph is complete.
void s_seedEnd(s32 primary, s32 secondary)
{
	if (primary >= 0) {
		s_WeaponGraphModel.primary_export = primary;
	}
	if (secondary >= 0) {
		s_WeaponGraphModel.secondary_export = secondary;
	}
	weaponGraphBuilderSyncJson();
}

} // namespace

// On the cleared model the event is node 0 and the shot node 1, linked 0 to 1. Node 0 takes the
// primary export when it is added, and s_seedEnd moves it to node 1.
extern "C" void weaponGraphBuilderSeedSingleShot(void)
{
	s_seedBegin({});
	const s32 fire = weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_pressed", "fire.hitscan", "primary");
	s_seedEnd(fire, -1);
}

// Two separate pairs: press to single shot at nodes 0 and 1, press to burst at 2 and 3. The
// exports are the action nodes, 1 and 3.
extern "C" void weaponGraphBuilderSeedDualFireModes(void)
{
	s_seedBegin({});
	const s32 a = weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_pressed", "fire.hitscan", "primary");
	const s32 b = weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_pressed", "fire.burst", "secondary");
	s_seedEnd(a, b);
}

extern "C" void weaponGraphBuilderSeedProjectile(void)
{
	// The default params of the projectile module name projectile_owner among their context_refs,
	// so that context is enabled along with it.
	s_seedBegin({"projectile_owner"});
	const s32 a =
		weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_pressed", "spawn.fired_projectile", "primary");
	s_seedEnd(a, -1);
}

extern "C" void weaponGraphBuilderSeedMineLink(void)
{
	// Both action modules name these two contexts in their default params: the primary throws the
	// payload and the secondary triggers the detonator.
	s_seedBegin({"deployed_entity_set", "detonator_link_group"});
	const s32 a =
		weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_released", "spawn.thrown_physical", "primary");
	const s32 b =
		weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_pressed", "special.remote_detonator", "secondary");
	s_seedEnd(a, b);
}

extern "C" void weaponGraphBuilderSeedAutomatic(void)
{
	s_seedBegin({});
	const s32 a = weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_held", "fire.auto_cadence", "primary");
	s_seedEnd(a, -1);
}

extern "C" void weaponGraphBuilderSeedThrown(void)
{
	s_seedBegin({"deployed_entity_set"});
	// The first node added takes the empty primary export; only the secondary is set here.
	const s32 a =
		weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_released", "spawn.thrown_physical", "secondary");
	s_seedEnd(-1, a);
}

extern "C" void weaponGraphBuilderSeedLaptopControl(void)
{
	s_seedBegin({"deployed_entity_set", "target_policy_override", "hacked_by_player"});
	const s32 a = weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_held", "fire.auto_cadence", "primary");
	const s32 b =
		weaponGraphBuilderAddTriggeredModuleInScope("event.trigger_released", "spawn.thrown_physical", "secondary");
	// The gate is added last and linked to the automatic fire node, which then has two incoming
	// edges, from the held trigger and from the gate. It belongs to the shared scope and is not
	// exported.
	const s32 gate = weaponGraphBuilderAddModuleInScope("gate.target_lock", "shared");
	if (gate >= 0 && a >= 0) {
		weaponGraphBuilderAddEdge(gate, a, false);
	}
	s_seedEnd(a, b);
}

// [SECTION] graph tab

extern "C" void weaponRenderGraphBuilder(const char *scopeFilter, const char *graphTitle, f32 scale)
{
	// The scale multiplies the sizes below, so zero or a negative value is replaced by 1.
	if (scale <= 0.0f) {
		scale = 1.0f;
	}
	QvWeaponGraphEditModel &m = s_WeaponGraphModel;
	ImGui::TextUnformatted(graphTitle && graphTitle[0] ? graphTitle : "Weapon Behavior Graph");
	ImGui::SameLine();
	// The counts are drawn before the buttons below run, so a seed or a clear shows up here in the
	// next frame.
	ImGui::TextDisabled("%d modules, %d edges", m.node_count, m.edge_count);

	const f32 h = 26.0f * scale;
	if (QvButton("Seed Single Shot", 132.0f * scale, h)) {
		weaponGraphBuilderSeedSingleShot();
	}
	ImGui::SameLine();
	if (QvButton("Seed Dual Fire Modes", 168.0f * scale, h)) {
		weaponGraphBuilderSeedDualFireModes();
	}
	ImGui::SameLine();
	if (QvButton("Seed Projectile", 132.0f * scale, h)) {
		weaponGraphBuilderSeedProjectile();
	}
	ImGui::SameLine();
	if (QvButton("Seed Mine Link", 126.0f * scale, h)) {
		weaponGraphBuilderSeedMineLink();
	}
	// No SameLine before this button, so it starts the second row.
	if (QvButton("Seed Automatic", 132.0f * scale, h)) {
		weaponGraphBuilderSeedAutomatic();
	}
	ImGui::SameLine();
	if (QvButton("Seed Thrown", 112.0f * scale, h)) {
		weaponGraphBuilderSeedThrown();
	}
	ImGui::SameLine();
	if (QvButton("Seed Laptop Control", 160.0f * scale, h)) {
		weaponGraphBuilderSeedLaptopControl();
	}
	ImGui::SameLine();
	if (QvButton("Clear", 72.0f * scale, h)) {
		// The sync refuses an empty model, so the empty graph is written here from the template,
		// with the stored catalog id in place of one derived from the name.
		weaponGraphBuilderClear();
		weaponDefaultGraph(s_WeaponEditCatalogId, s_WeaponEditGraph, sizeof(s_WeaponEditGraph));
		weaponSetStatus(true, "Graph builder cleared");
	}

	ImGui::BeginChild("##weapon_graph_node_editor_region", ImVec2(0.0f, 430.0f * scale), true,
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	QvWeaponGraphEditorDesc desc = {};
	desc.model = &m;
	desc.adapter = &s_WeaponGraphEditorAdapter;
	desc.modules = s_WeaponGraphModules;
	desc.module_count = weaponGraphBuilderModuleCount;
	desc.contexts = s_WeaponGraphContextDefs;
	desc.context_count = weaponGraphBuilderContextCount;
	desc.scopes = s_WeaponGraphScopes;
	desc.scope_count = weaponGraphBuilderScopeCount;
	// The filter and the title are passed on as the caller gave them; the fallback title used
	// above is not applied here.
	desc.scope_filter = scopeFilter;
	desc.scope_label = graphTitle;
	desc.scale = scale;
	QvWeaponGraphEditorResult result;
	// The result is read only when the editor reports one.
	if (qvguiWeaponGraphNodeEditorRender(&desc, &result)) {
		weaponGraphBuilderApplyEditorResult(&result);
	}
	// ImGui requires EndChild after each BeginChild, whatever it returned, so nothing between the
	// two may leave the function.
	ImGui::EndChild();

	if (QvButton("Validate Graph", 124.0f * scale, h)) {
		char err[192];
		// Checks the text as it stands, including hand edits, and changes neither the text nor the
		// model.
		if (weaponGraphValidateJson(ASSET_WEAPON, s_WeaponEditGraph, (u32)strlen(s_WeaponEditGraph), err,
				sizeof(err)) != 0) {
			char status[192];
			snprintf(status, sizeof(status), "Graph validation failed: %s", err);
			weaponSetStatus(false, status);
		} else {
			weaponSetStatus(true, "Graph validation passed");
		}
	}
	if (ImGui::CollapsingHeader("Advanced JSON")) {
		ImGui::InputTextMultiline("##weapon_edit_graph", s_WeaponEditGraph, sizeof(s_WeaponEditGraph),
			ImVec2(-1.0f, 150.0f * scale), ImGuiInputTextFlags_AllowTabInput);
		// True once, when the field loses focus after a change. Loading on each keystroke would
		// parse half-typed JSON, and a failed load empties the model. The call refers to the last
		// item drawn, so it has to follow the input directly.
		if (ImGui::IsItemDeactivatedAfterEdit()) {
			// Puts the stored catalog id back before loading, so a hand edit of asset_id does not
			// last. The load runs without a sync, which leaves the rest of the user's text as
			// typed.
			weaponReplaceJsonStringField(s_WeaponEditGraph, sizeof(s_WeaponEditGraph), "asset_id",
				s_WeaponEditCatalogId);
			weaponGraphBuilderLoadEditModelFromJson(false);
		}
	}
}
