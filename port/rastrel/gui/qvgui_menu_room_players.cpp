/*
 * The room screen's player panel: the humans of the room (from the lobby,
 * or the local player alone in a solo room) and the bot slots of the match
 * configuration, one row each, and the Bot Settings and Change Character
 * modals the room frame draws after its panels.
 *
 * Every edit goes straight into g_MatchConfig; most mark the room settings
 * dirty so the frame pushes them to the server. Only the leader edits.
 * Slot 0 is always the local human: nothing here removes or retypes it.
 *
 * Bots can be selected several at a time (click, Ctrl to flip one, Shift
 * for the range from the last clicked bot, the anchor); the context menu
 * then acts on every selected slot. The selection is by slot index, so any
 * removal clears it.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] state
 *   [SECTION] selection, counts and team sort
 *   [SECTION] traits and presets
 *   [SECTION] character lists
 *   [SECTION] rows
 *   [SECTION] bot rows and their menu
 *   [SECTION] human rows
 *   [SECTION] panel
 *   [SECTION] change character modal
 *   [SECTION] bot settings modal
 *   [SECTION] lifecycle
 */
#include "qvgui_menu_room_internal.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "assetcatalog.h"
#include "botvariant.h"
#include "game/mplayer.h"
#include "matchconfig.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_charpreview.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"

// [SECTION] tables

static const char *const s_SimDiffNames[] = {
	"MeatSim", "EasySim", "NormalSim", "HardSim", "VelnarSim", "VantisSim",
};
// The index into this table is the value "Set Bot Type" writes to a slot's botType, so the order
// of the names is data: a name inserted in the middle would shift the meaning of the ones after
// it.
static const char *const s_BotTypeNames[] = {
	"Normal", "Peace", "Shield", "Rocket", "Kaze", "Fist", "Prey", "Coward", "Judge", "Feud", "Speed", "Turtle",
	"Venge",
};
// Traits and presets keep the base type as text, compared whole with these names. Entry 0 is shown
// when a text matches none of them.
static const char *const s_BaseTypeNames[] = {
	"NormalSim", "MeatSim", "EasySim", "HardSim", "VelnarSim", "VantisSim", "PeaceSim", "ShieldSim", "RocketSim",
	"KazeSim", "FistSim", "PreySim", "CowardSim", "JudgeSim", "FeudSim", "SpeedSim", "TurtleSim", "VengeSim",
};
// Indexed by TEAMSORT_ value. The array takes its length from TEAMSORT_COUNT_, so a new mode
// without a name here would leave a null pointer for the combo to draw.
static const char *const s_TeamSortNames[TEAMSORT_COUNT_] = {
	"Custom", "2 Teams", "3 Teams", "4 Teams", "Humans vs Sims", "Human-Sim Pairs",
};
// Indexed by team 0-7; s_teamColor clamps, so the table must keep eight entries.
static const ImVec4 kTeamColors[8] = {
	ImVec4(1.0f, 0.3f, 0.3f, 1.0f), ImVec4(0.3f, 0.5f, 1.0f, 1.0f), ImVec4(0.3f, 1.0f, 0.3f, 1.0f),
	ImVec4(1.0f, 1.0f, 0.3f, 1.0f), ImVec4(1.0f, 0.5f, 0.0f, 1.0f), ImVec4(0.8f, 0.3f, 1.0f, 1.0f),
	ImVec4(0.6f, 0.6f, 0.6f, 1.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f),
};

// Counted from the table, six at present, so the loops and range checks follow when a name is
// added.
#define NUM_SIM_DIFFS ((s32)(sizeof(s_SimDiffNames) / sizeof(s_SimDiffNames[0])))
#define NUM_BOT_TYPES ((s32)(sizeof(s_BotTypeNames) / sizeof(s_BotTypeNames[0])))
#define NUM_BASE_TYPES ((s32)(sizeof(s_BaseTypeNames) / sizeof(s_BaseTypeNames[0])))

// The MAX_ values are fixed array sizes, and the code that fills those arrays stops when they are
// full. The SOUND_ values are ids passed to qvguiPlaySound.
enum {
	MAX_ROWS = 64,
	MAX_PRESETS = 64,
	MAX_CHARS = 256,
	MAX_TEAM_GROUPS = 16,
	SOUND_NAV = 0,
	SOUND_CONFIRM = 3,
	SOUND_VALUE = 10,
	SOUND_BACK = 13,
};

static ImVec4 s_teamColor(s32 team)
{
	// Out-of-range teams take the nearest end of the table: -1 gives entry 0 and 255 gives entry
	// 7.
	return kTeamColors[team < 0 ? 0 : team > 7 ? 7 : team];
}

static ImVec4 s_titleGlow(void)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(255));
}

/* Texts go out unformatted: names from the network and the catalog may hold '%'. */
static void s_text(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_textDisabled(const char *text)
{
	s_text(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), text);
}

static const char *s_simDiffName(s32 diff)
{
	// The difficulty comes from a slot byte that may hold more than the table has names for, so 6
	// and above show "?".
	return diff >= 0 && diff < NUM_SIM_DIFFS ? s_SimDiffNames[diff] : "?";
}

// [SECTION] state

struct RoomRow {
	bool isBot;
	// Index into g_MatchConfig.slots for a bot row, -1 for a human row.
	s32 slotIdx;
	// Index in the lobby for a human row (0 in a solo room), -1 for a bot row.
	s32 lobbyIdx;
	u8 team;
	u8 isLeader;
	u8 isLocal;
	// Body index for mpGetBodyName. s_lobbyBodynum gives 255 when the player has no body it can
	// show.
	u8 bodynum;
	// Lobby state for players of a networked room: 1 and 2 connecting, 3 ready, 4 in game. Bots
	// and the solo player carry -1, which draws a grey dot and no text.
	s32 state;
	u8 botDiff;
	char name[48];
};

struct BotTraits {
	// The three traits run from 0 to 1: presets pass through s_unit on loading and the sliders
	// clamp.
	f32 accuracy;
	f32 reactionTime;
	f32 aggression;
	char baseType[32];
};

/* A preset as the catalog listed it. Copied, not pointed to: a catalog
 * rebuild frees its entries while the cache may still be held. */
struct BotPreset {
	char id[64];
	char baseType[32];
	// Kept as the catalog gave it; the clamp to 0-1 happens when the preset is loaded into a
	// slot's traits.
	f32 accuracy;
	f32 reactionTime;
	f32 aggression;
};

struct CharEntry {
	char id[64];
	char name[64];
	// Negative for a body without a multiplayer index, which is then listed under its catalog id.
	s32 mp_idx;
	// Index for catalogGetBodyIsComplete; it is tested for being non-negative before that call.
	s32 runtimeIdx;
};

struct CharList {
	CharEntry entries[MAX_CHARS];
	s32 count;
};

// One flag per slot index. s_BotSelectCount must equal the number of set flags, so change both
// through botSelectClear, botSelectSet and botSelectToggle.
static bool s_BotSelected[MATCHCONFIG_MAX_SLOTS];
static s32 s_BotSelectCount;
// The anchor for Shift ranges, -1 for none. It is a slot index too, so removing bots resets it
// along with the selection.
static s32 s_BotLastClickedSlot = -1;
// Text of the context menu's name field. It outlives the frame because ImGui edits it in place
// while the menu is open.
static char s_BotCtxNameBuf[32];
static s32 s_TeamSortMode = TEAMSORT_CUSTOM;

// A one-shot request: a double click sets it, and the modal clears it once it has called
// OpenPopup.
static bool s_BotModalOpen;
// Slot being edited, -1 for none. It stays set for as long as the modal is open, which
// roomBotSettingsRequested relies on.
static s32 s_EditBotSlotIdx = -1;
static bool s_BotModalShowAdvanced;
// Turning angle of the preview in radians, kept below one full turn.
static f32 s_BotPreviewRotY;

// Indexed by slot, like the selection, and edited in the modal's advanced part.
static BotTraits s_BotTraits[MATCHCONFIG_MAX_SLOTS];
static bool s_BotTraitsInitialized;

static BotPreset s_BotPresets[MAX_PRESETS];
static s32 s_BotPresetCount;
// Index into s_BotPresets, -1 for none. A rebuild can put another preset at the same index, so the
// selection is dropped with it.
static s32 s_BotPresetSelected = -1;
// True until the first build and again after a preset is saved. The cache is rebuilt when the
// advanced part is next opened, not at once.
static bool s_BotPresetCacheDirty = true;
static char s_SavePresetName[32];

// The choice made in the Change Character modal. It reaches the player configuration on Apply;
// Cancel leaves that untouched.
static char s_PendingCharBodyId[64];
static char s_PendingCharHeadId[64];
static bool s_ShowChangeCharModal;
static bool s_ChangeCharListsFilled;
// Apart from the list s_unlockedBodies shares, because these must last from frame to frame while
// the modal is open.
static CharList s_ModalBodies;
static CharList s_ModalHeads;

// Row and team that had focus when the panel was last drawn; s_jumpTarget starts the next page
// jump from them.
static s32 s_FocusedRowCached = -1;
static s32 s_FocusedTeamCached = -1;
// Lobby index of the human row under the mouse, -1 for none. Cleared at the start of each panel
// draw and set again by the row.
static s32 s_HoverLobbyIdx = -1;
static bool s_PortraitsWereReset;

// [SECTION] selection, counts and team sort

void botSelectClear(void)
{
	memset(s_BotSelected, 0, sizeof(s_BotSelected));
	s_BotSelectCount = 0;
}

void botSelectSet(s32 idx)
{
	// Clearing comes before the range check, so an index out of range, such as -1, leaves nothing
	// selected.
	botSelectClear();
	if (idx >= 0 && idx < MATCHCONFIG_MAX_SLOTS) {
		s_BotSelected[idx] = true;
		s_BotSelectCount = 1;
	}
}

void botSelectToggle(s32 idx)
{
	if (idx < 0 || idx >= MATCHCONFIG_MAX_SLOTS) {
		return;
	}
	s_BotSelected[idx] = !s_BotSelected[idx];
	// Moves the count with the flag, after the flip: a slot just switched on adds one, one just
	// switched off takes one away.
	s_BotSelectCount += s_BotSelected[idx] ? 1 : -1;
}

s32 botSelectFirst(void)
{
	for (s32 i = 0; i < MATCHCONFIG_MAX_SLOTS; i++) {
		if (s_BotSelected[i]) {
			return i;
		}
	}
	return -1;
}

s32 botSelectCount(void)
{
	return s_BotSelectCount;
}

static s32 s_numSlots(void)
{
	// Clamped so that no loop over the slots can run past the array, whatever numSlots holds.
	return g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
}

static bool s_isBotSlot(s32 i)
{
	// Starts at 1 to keep the local human's slot out. The editing and removal code asks here
	// first, so a stale or negative index is turned away too.
	return i >= 1 && i < s_numSlots() && g_MatchConfig.slots[i].type == MATCHSLOT_BOT;
}

/* Selected bot slots in slot order. */
static s32 s_selectedBots(s32 *out)
{
	// The caller's array must hold MATCHCONFIG_MAX_SLOTS entries. A flag on a slot that no longer
	// holds a bot is passed over, so the result can be shorter than s_BotSelectCount.
	s32 n = 0;
	for (s32 i = 1; i < s_numSlots(); i++) {
		if (s_BotSelected[i] && s_isBotSlot(i)) {
			out[n++] = i;
		}
	}
	return n;
}

void applyTeamSort(s32 mode)
{
	// Teams are written straight into the slots, the local human's included. Nothing is marked for
	// pushing here; the caller does that.
	const s32 n = s_numSlots();
	matchslot *slots = g_MatchConfig.slots;
	switch (mode) {
	case TEAMSORT_TWO_TEAMS:
	case TEAMSORT_THREE_TEAMS:
	case TEAMSORT_FOUR_TEAMS: {
		const s32 teams = mode == TEAMSORT_TWO_TEAMS ? 2 : mode == TEAMSORT_THREE_TEAMS ? 3 : 4;
		for (s32 i = 0; i < n; i++) {
			// Dealt out in slot order whatever the slot holds: five slots on two teams become 0,
			// 1, 0, 1, 0.
			slots[i].team = (u8)(i % teams);
		}
		break;
	}
	case TEAMSORT_HUMANS_VS_SIMS:
		for (s32 i = 0; i < n; i++) {
			// Any slot that is not a player goes to team 1, empty ones as well as bots.
			slots[i].team = slots[i].type == MATCHSLOT_PLAYER ? 0 : 1;
		}
		break;
	case TEAMSORT_HUMAN_SIM_PAIRS: {
		for (s32 i = 0; i < n; i++) {
			// 255 marks a slot as not yet paired. Without it, a bot's old team could not be told
			// from one given in this pass.
			slots[i].team = 255;
		}
		s32 pair = 0;
		for (s32 i = 0; i < n; i++) {
			if (slots[i].type != MATCHSLOT_PLAYER) {
				continue;
			}
			slots[i].team = (u8)pair;
			// Each player takes the first unpaired bot after its own slot. With player, player,
			// bot, bot, bot, the players get teams 0 and 1, the first two bots 0 and 1, and the
			// last bot stays at 255 until the closing loop puts it on team 0.
			for (s32 j = i + 1; j < n; j++) {
				if (slots[j].type == MATCHSLOT_BOT && slots[j].team == 255) {
					slots[j].team = (u8)pair;
					break;
				}
			}
			// Wraps after eight, so a ninth player shares team 0 with the first.
			pair = (pair + 1) % 8;
		}
		// No slot is left outside the eight teams, empty ones included.
		for (s32 i = 0; i < n; i++) {
			if (slots[i].team == 255) {
				slots[i].team = 0;
			}
		}
		break;
	}
	// Custom lands here and leaves the teams as they were set by hand.
	default:
		break;
	}
}

s32 countBots(void)
{
	s32 n = 0;
	for (s32 i = 1; i < s_numSlots(); i++) {
		n += g_MatchConfig.slots[i].type == MATCHSLOT_BOT;
	}
	return n;
}

s32 getLeadSimType(void)
{
	for (s32 i = 1; i < s_numSlots(); i++) {
		if (g_MatchConfig.slots[i].type == MATCHSLOT_BOT) {
			return g_MatchConfig.slots[i].botDifficulty;
		}
	}
	// With no bot in the room the answer is 2, NormalSim, the same difficulty s_addBot gives a new
	// bot.
	return 2;
}

/* Removes the given bot slots, highest first so the lower indexes stay put. */
static void s_removeBots(const s32 *slots, s32 n)
{
	// The list must be in ascending slot order, as s_selectedBots and s_removeAllBots build it;
	// the backward walk depends on that.
	for (s32 k = n - 1; k >= 0; k--) {
		if (s_isBotSlot(slots[k])) {
			matchConfigRemoveSlot(slots[k]);
		}
	}
	// Clears flags and count together, since the remaining flags could now point at other bots.
	botSelectClear();
	s_BotLastClickedSlot = -1;
	qvguiPlaySound(SOUND_BACK);
	roomMarkSettingsDirty();
}

static void s_removeAllBots(void)
{
	// Collected first and removed afterwards, so the slots are not walked while removal changes
	// them.
	s32 all[MATCHCONFIG_MAX_SLOTS];
	s32 n = 0;
	for (s32 i = 1; i < s_numSlots(); i++) {
		if (s_isBotSlot(i)) {
			all[n++] = i;
		}
	}
	s_removeBots(all, n);
}

// [SECTION] traits and presets

void initBotTraits(void)
{
	for (BotTraits &t : s_BotTraits) {
		t.accuracy = 0.5f;
		t.reactionTime = 0.5f;
		t.aggression = 0.5f;
		// Must be one of s_BaseTypeNames, or the Base Type combo would fall back to its first
		// entry.
		snprintf(t.baseType, sizeof(t.baseType), "%s", "NormalSim");
	}
	s_BotTraitsInitialized = true;
}

// Brings a value into 0-1: 1.7 becomes 1 and -0.2 becomes 0. A NaN fails each comparison and also
// becomes 0.
static f32 s_unit(f32 v)
{
	// Presets come from files anyone can write; the sliders only cover 0-1.
	return v >= 0.0f && v <= 1.0f ? v : v > 1.0f ? 1.0f : 0.0f;
}

static void botPresetCacheCb(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	// Called once per catalog entry; entries past the 64th are left out of the combo.
	if (!entry || s_BotPresetCount >= MAX_PRESETS) {
		return;
	}
	BotPreset &p = s_BotPresets[s_BotPresetCount++];
	// The precision cuts the id to what fits with its terminator, here 63 characters in 64 bytes.
	snprintf(p.id, sizeof(p.id), "%.63s", entry->id);
	snprintf(p.baseType, sizeof(p.baseType), "%.31s", entry->ext.bot_variant.base_type);
	p.accuracy = entry->ext.bot_variant.accuracy;
	p.reactionTime = entry->ext.bot_variant.reaction_time;
	p.aggression = entry->ext.bot_variant.aggression;
}

void rebuildBotPresetCache(void)
{
	// The callback only appends, so without this reset a rebuild would list the presets twice.
	s_BotPresetCount = 0;
	assetCatalogIterateByType(ASSET_BOT_VARIANT, botPresetCacheCb, nullptr);
	s_BotPresetCacheDirty = false;
}

// [SECTION] character lists

static void s_bodyName(const asset_entry *e, char *out, size_t size)
{
	// A body without a multiplayer index, or with an empty name, is shown by its catalog id, so
	// its list entry is not blank.
	const char *mp = e->mp_index >= 0 ? mpGetBodyName(e->mp_index) : nullptr;
	snprintf(out, size, "%.63s", mp && mp[0] ? mp : e->id);
}

static void s_collectBody(const asset_entry *e, void *userdata)
{
	CharList *list = (CharList *)userdata;
	// Bodies past MAX_CHARS are dropped in catalog order, before any sorting takes place.
	if (list->count >= MAX_CHARS) {
		return;
	}
	CharEntry &c = list->entries[list->count++];
	snprintf(c.id, sizeof(c.id), "%.63s", e->id);
	s_bodyName(e, c.name, sizeof(c.name));
	c.mp_idx = e->mp_index;
	c.runtimeIdx = e->runtime_index;
}

static void s_collectHead(const asset_entry *e, void *userdata)
{
	CharList *list = (CharList *)userdata;
	if (list->count >= MAX_CHARS) {
		return;
	}
	CharEntry &c = list->entries[list->count++];
	snprintf(c.id, sizeof(c.id), "%.63s", e->id);
	// Heads have no display name here, so the id is also the text shown in the list.
	snprintf(c.name, sizeof(c.name), "%.63s", e->id);
	c.mp_idx = e->mp_index;
	c.runtimeIdx = e->runtime_index;
}

/* The unlocked bodies, collected anew; sorted by name (then id, so the
 * catalog's order never decides) when asked. */
static CharList &s_unlockedBodies(bool sorted)
{
	// Not thread-local: 34 KB more of every thread's local storage left the sound device's small-stacked thread no
	// room to start. The GUI draws on one thread.
	static CharList list;
	// The list is shared: the next call overwrites what an earlier reference shows. Both users
	// finish with it in the frame they asked for it.
	list.count = 0;
	assetCatalogIterateUnlockedByType(ASSET_BODY, s_collectBody, &list);
	if (sorted) {
		std::sort(list.entries, list.entries + list.count, [](const CharEntry &a, const CharEntry &b) {
			const int c = strcasecmp(a.name, b.name);
			return c != 0 ? c < 0 : strcmp(a.id, b.id) < 0;
		});
	}
	return list;
}

static const char *s_bodyDisplayName(const char *bodyId)
{
	// The returned pointer is this buffer, good until the next call. An id that is empty, unknown
	// or not a body gives "?" instead.
	static char name[64];
	const asset_entry *e = bodyId && bodyId[0] ? assetCatalogResolve(bodyId) : nullptr;
	if (!e || e->type != ASSET_BODY) {
		return "?";
	}
	s_bodyName(e, name, sizeof(name));
	return name;
}

/* The body and a random head for it into a bot slot. Not a settings change
 * of its own: the character travels with the next push. */
static void s_setBotBody(matchslot &slot, const char *bodyId)
{
	snprintf(slot.body_id, sizeof(slot.body_id), "%.63s", bodyId);
	const char *head = catalogPickRandomHeadIdForBody(bodyId);
	// If no head is offered for the body, the slot keeps the head it had.
	if (head && head[0]) {
		snprintf(slot.head_id, sizeof(slot.head_id), "%.63s", head);
	}
}

// [SECTION] rows

static bool s_teamsOn(void)
{
	return (g_MatchConfig.options & MATCH_OPTION_TEAMS) != 0;
}

// True when the later row has to move ahead of the earlier one: the lower team first if teams are
// on, then humans before bots. Equal rows give false and are not swapped with each other.
static bool s_rowFirst(const RoomRow &later, const RoomRow &earlier, bool teams)
{
	if (teams) {
		if (later.team != earlier.team) {
			return later.team < earlier.team;
		}
	}
	return earlier.isBot && !later.isBot;
}

static u8 s_lobbyBodynum(s32 lobbyIdx)
{
	const char *bodyId = lobbyGetPlayerBodyId(lobbyIdx);
	const asset_entry *e = bodyId && bodyId[0] ? assetCatalogResolve(bodyId) : nullptr;
	// The row stores the index in a byte with 255 for none, so an index of 255 or more, a negative
	// one or a missing body all become 255.
	return e && e->type == ASSET_BODY && e->mp_index >= 0 && e->mp_index < 255 ? (u8)e->mp_index : 255;
}

static s32 s_buildRows(RoomRow *rows, bool solo, s32 humans)
{
	// The caller's array must hold MAX_ROWS. Humans go in first, so a full array costs bot rows
	// before human ones.
	s32 n = 0;
	if (solo) {
		RoomRow &r = rows[n++];
		// Clears all the fields, so those not set below, such as isBot and botDiff, do not keep
		// stack contents.
		r = RoomRow{};
		r.slotIdx = -1;
		r.lobbyIdx = 0;
		r.team = g_MatchConfig.slots[0].team;
		r.isLeader = 1;
		r.isLocal = 1;
		r.bodynum = mpPlayerConfigGetBody(0);
		r.state = -1;
		const char *name = mpPlayerConfigGetName(0);
		snprintf(r.name, sizeof(r.name), "%.47s", name && name[0] ? name : "Player 1");
	} else {
		for (s32 i = 0; i < humans && n < MAX_ROWS; i++) {
			lobbyplayer_view v = {};
			// A lobby index without player information gets no row. Row number and lobby index can
			// therefore differ, which is why the row stores lobbyIdx.
			if (!lobbyGetPlayerInfo(i, &v)) {
				continue;
			}
			RoomRow &r = rows[n++];
			r = RoomRow{};
			r.slotIdx = -1;
			r.lobbyIdx = i;
			r.team = v.team;
			r.isLeader = v.isLeader;
			r.isLocal = v.isLocal != 0;
			r.bodynum = s_lobbyBodynum(i);
			r.state = v.state;
			// The precision stops the read inside v.name even if the name fills its field without
			// a terminator.
			snprintf(r.name, sizeof(r.name), "%.*s", (int)sizeof(v.name) - 1, v.name);
		}
	}
	for (s32 i = 1; i < s_numSlots() && n < MAX_ROWS; i++) {
		const matchslot &s = g_MatchConfig.slots[i];
		if (s.type != MATCHSLOT_BOT) {
			continue;
		}
		RoomRow &r = rows[n++];
		r = RoomRow{};
		r.isBot = true;
		r.slotIdx = i;
		r.lobbyIdx = -1;
		r.team = s.team;
		r.bodynum = s.bodynum;
		r.state = -1;
		r.botDiff = s.botDifficulty;
		snprintf(r.name, sizeof(r.name), "%.31s", s.name);
	}
	const bool teams = s_teamsOn();
	// An exchange sort, cheap for at most 64 rows. A swap can carry a row past others of its kind,
	// so bots on one team may be drawn out of slot order; Shift ranges follow the drawn order for
	// that reason.
	for (s32 i = 0; i < n; i++) {
		for (s32 j = i + 1; j < n; j++) {
			if (s_rowFirst(rows[j], rows[i], teams)) {
				std::swap(rows[i], rows[j]);
			}
		}
	}
	return n;
}

/* The row a pending page jump lands on, -1 for none. */
static s32 s_jumpTarget(const RoomRow *rows, s32 n, s32 jump)
{
	if (jump == 0 || n <= 0) {
		return -1;
	}
	if (!s_teamsOn()) {
		// The cached row is from an earlier frame and may be gone since; the jump then starts at
		// the top.
		const s32 base = s_FocusedRowCached >= 0 && s_FocusedRowCached < n ? s_FocusedRowCached : 0;
		// Without teams a jump moves five rows and stops at the ends: from row 9 of 12, one jump
		// down asks for 14 and lands on 11. If the row does not change, nothing is refocused.
		s32 target = base + 5 * jump;
		target = target < 0 ? 0 : target >= n ? n - 1 : target;
		return target == base ? -1 : target;
	}
	s32 starts[MAX_TEAM_GROUPS];
	s32 groups = 0;
	s32 current = 0;
	// Relies on the rows being sorted by team. Teams 0, 0, 2, 2, 5 give groups starting at rows 0,
	// 2 and 4; with focus in team 2, a jump down goes to row 4.
	for (s32 i = 0; i < n && groups < MAX_TEAM_GROUPS; i++) {
		if (i == 0 || rows[i].team != rows[i - 1].team) {
			// If the focused team has no rows any more, current stays at the first group.
			if (rows[i].team == s_FocusedTeamCached) {
				current = groups;
			}
			starts[groups++] = i;
		}
	}
	if (groups < 2) {
		return -1;
	}
	s32 g = current + jump;
	// At the outermost group the jump stays in that group but still goes to its first row.
	g = g < 0 ? 0 : g >= groups ? groups - 1 : g;
	return starts[g];
}

// [SECTION] bot rows and their menu

static bool s_OpenBotCtx;

/* The last item takes keyboard focus. Not through the focus API: that also
 * activates the item, and a page jump must not click a row. */
static void s_takeFocus(void)
{
	// GetItemID and ScrollToItem refer to the last submitted item, so this must be called right
	// after the row's Selectable, before any text is drawn.
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// The list is nav-flattened into its parent, so focus is recorded on the window that keyboard
	// and gamepad navigation treats as the root.
	ImGui::SetFocusID(ImGui::GetItemID(), w->RootWindowForNav ? w->RootWindowForNav : w);
	ImGui::GetCurrentContext()->NavDisableHighlight = false;
	ImGui::ScrollToItem();
}

static void s_botClicked(s32 slot, const s32 *order, s32 orderCount, bool leader, bool doubleClick)
{
	const ImGuiIO &io = ImGui::GetIO();
	// Shift is tested before Ctrl, so with both held the click selects a range. Without an anchor
	// it falls through to the other cases.
	if (io.KeyShift && s_BotLastClickedSlot >= 0) {
		s32 a = -1;
		s32 b = -1;
		// Looks up both ends in the drawn order, not by slot number: with rows 3, 1, 4, anchor 3
		// and a click on 4, all three are selected.
		for (s32 k = 0; k < orderCount; k++) {
			if (order[k] == slot) {
				a = k;
			}
			if (order[k] == s_BotLastClickedSlot) {
				b = k;
			}
		}
		// The anchor may have no row in the current list; the click then selects only its own bot.
		if (a >= 0 && b >= 0) {
			botSelectClear();
			for (s32 k = std::min(a, b); k <= std::max(a, b); k++) {
				// Toggling selects here, because the selection was just cleared and a slot occurs
				// once in the order.
				botSelectToggle(order[k]);
			}
		} else {
			botSelectSet(slot);
		}
	} else if (io.KeyCtrl) {
		botSelectToggle(slot);
	} else {
		botSelectSet(slot);
	}
	// Whatever the click did, its slot is the new anchor, so a second Shift click extends from
	// here and not from the first anchor.
	s_BotLastClickedSlot = slot;
	// Others can select rows, but the settings modal opens for the leader alone. The click has
	// already been handled as a selection by now.
	if (doubleClick && leader) {
		s_EditBotSlotIdx = slot;
		s_BotModalOpen = true;
		s_BotPreviewRotY = 0.0f;
	}
	qvguiPlaySound(SOUND_VALUE);
}

static bool s_drawBotRow(const RoomRow &r, f32 rowW, const s32 *order, s32 orderCount, bool leader, bool focusMe)
{
	// The panel computes this same height for the tint behind the row; change both together.
	const f32 rowH = 1.15f * ImGui::GetTextLineHeightWithSpacing();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	// The label is the same for all the bots; the panel's PushID around the row keeps their ids
	// apart.
	const bool clicked = ImGui::Selectable("##botrow", s_BotSelected[r.slotIdx], ImGuiSelectableFlags_AllowDoubleClick,
		ImVec2(rowW, rowH));
	if (focusMe) {
		s_takeFocus();
	}
	// The click, hover, focus and menu tests must come before the texts below, since each text
	// becomes the last item in place of the row.
	const bool dbl = clicked && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
	const bool focused = ImGui::IsItemFocused();
	const bool ctx = roomContextPopupRequestedForLastItem();
	// The name is drawn as it came, never read as a label.
	char text[64];
	snprintf(text, sizeof(text), "[BOT] %s", r.name);
	const f32 textY = p.y + (rowH - ImGui::GetTextLineHeight()) * 0.5f;
	ImGui::SetCursorScreenPos(ImVec2(p.x + 4.0f, textY));
	ImGui::TextUnformatted(text);
	ImGui::SameLine();
	char diff[32];
	snprintf(diff, sizeof(diff), "[%s]", s_simDiffName(r.botDiff));
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.4f, 0.8f));
	ImGui::TextUnformatted(diff);
	ImGui::PopStyleColor();
	// Drawing the texts moved the cursor, so it is put where the next row begins. The empty Dummy
	// submits an item there, which lets ImGui count the moved position in the content size.
	ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + rowH + ImGui::GetStyle().ItemSpacing.y));
	ImGui::Dummy(ImVec2(0.0f, 0.0f));
	if (clicked) {
		s_botClicked(r.slotIdx, order, orderCount, leader, dbl);
	}
	if (ctx) {
		// A menu request on a selected row keeps the whole selection, while one on an unselected
		// row first makes that row the selection.
		if (!s_BotSelected[r.slotIdx]) {
			botSelectSet(r.slotIdx);
		}
		s_BotLastClickedSlot = r.slotIdx;
		// Only noted here. The popup is opened after the list has closed, where the ID stack
		// matches that of BeginPopup.
		s_OpenBotCtx = true;
	}
	return focused;
}

static void s_openBotCtx(void)
{
	s32 sel[MATCHCONFIG_MAX_SLOTS];
	const s32 n = s_selectedBots(sel);
	// One bot puts its name in the field for editing; with several the field starts empty so that
	// the hint shows.
	if (n == 1) {
		snprintf(s_BotCtxNameBuf, sizeof(s_BotCtxNameBuf), "%.31s", g_MatchConfig.slots[sel[0]].name);
	} else {
		s_BotCtxNameBuf[0] = '\0';
	}
	ImGui::OpenPopup("##bot_ctx");
}

/* The value all selected bots share, or -1. */
template <typename Get> static s32 s_shared(const s32 *sel, s32 n, Get get)
{
	// -1 lies below every menu index, so an empty or mixed selection ticks no item.
	if (n <= 0) {
		return -1;
	}
	const s32 v = get(g_MatchConfig.slots[sel[0]]);
	for (s32 k = 1; k < n; k++) {
		if (get(g_MatchConfig.slots[sel[k]]) != v) {
			return -1;
		}
	}
	return v;
}

static void s_duplicate(const s32 *sel, s32 n, s32 maxBots, s32 humans)
{
	s32 added = 0;
	s32 skipped = 0;
	for (s32 k = 0; k < n; k++) {
		// Taken by value, since adding a bot works on the same g_MatchConfig this slot lives in.
		const matchslot src = g_MatchConfig.slots[sel[k]];
		// The limit is checked again for each bot, as the count grows within the loop. With a
		// limit of 8, six bots present and three selected, two are added and one is skipped. The
		// source's name is not passed on.
		if (countBots() >= maxBots
				|| matchConfigAddBot(src.botType, src.botDifficulty, src.body_id, src.head_id, nullptr) < 0) {
			skipped++;
			continue;
		}
		added++;
	}
	if (skipped > 0) {
		sysLogPrintf(LOG_NOTE, "ROOM: Duplicate All capped at %d bots (added=%d skipped=%d humans=%d)", maxBots, added,
			skipped, humans);
	}
	qvguiPlaySound(SOUND_VALUE);
	roomMarkSettingsDirty();
}

static void s_renderBotCtx(bool leader, s32 maxBots, s32 humans)
{
	if (!ImGui::BeginPopup("##bot_ctx")) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	s32 sel[MATCHCONFIG_MAX_SLOTS];
	// Read afresh each frame, so the menu acts on the slots that are selected bots now, not on
	// those from when it opened.
	const s32 n = s_selectedBots(sel);
	char title[48];
	if (n >= 2) {
		snprintf(title, sizeof(title), "%d Bots Selected", n);
	} else {
		snprintf(title, sizeof(title), "Bot Options");
	}
	s_text(s_titleGlow(), title);
	ImGui::Separator();
	matchslot *slots = g_MatchConfig.slots;

	if (leader && n > 0) {
		bool same = true;
		for (s32 k = 1; k < n; k++) {
			same = same && strcmp(slots[sel[k]].name, slots[sel[0]].name) == 0;
		}
		// For several bots with one shared name the hint shows that name, though the field itself
		// stays empty.
		const char *hint = n == 1 ? "" : same ? slots[sel[0]].name : "(Multiple) \xe2\x80\x94 type to set all";
		ImGui::TextUnformatted("Name:");
		ImGui::SameLine();
		ImGui::SetNextItemWidth(210.0f * s);
		// Names change on Enter, not per keystroke, and an empty field is ignored so that it
		// cannot blank them.
		if (ImGui::InputTextWithHint("##ctx_name", hint, s_BotCtxNameBuf, sizeof(s_BotCtxNameBuf),
				ImGuiInputTextFlags_EnterReturnsTrue) && s_BotCtxNameBuf[0]) {
			for (s32 k = 0; k < n; k++) {
				snprintf(slots[sel[k]].name, sizeof(slots[sel[k]].name), "%.31s", s_BotCtxNameBuf);
			}
			qvguiPlaySound(SOUND_CONFIRM);
			roomMarkSettingsDirty();
		}
	}
	if (leader) {
		if (ImGui::BeginMenu("Set AI Type")) {
			const s32 cur = s_shared(sel, n, [](const matchslot &m) { return (s32)m.botDifficulty; });
			for (s32 d = 0; d < NUM_SIM_DIFFS; d++) {
				if (ImGui::MenuItem(s_SimDiffNames[d], nullptr, cur == d)) {
					for (s32 k = 0; k < n; k++) {
						slots[sel[k]].botDifficulty = (u8)d;
					}
					qvguiPlaySound(SOUND_VALUE);
					roomMarkSettingsDirty();
				}
			}
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Set Bot Type")) {
			const s32 cur = s_shared(sel, n, [](const matchslot &m) { return (s32)m.botType; });
			for (s32 t = 0; t < NUM_BOT_TYPES; t++) {
				if (ImGui::MenuItem(s_BotTypeNames[t], nullptr, cur == t)) {
					for (s32 k = 0; k < n; k++) {
						slots[sel[k]].botType = (u8)t;
					}
					qvguiPlaySound(SOUND_VALUE);
					roomMarkSettingsDirty();
				}
			}
			ImGui::EndMenu();
		}
		if (ImGui::BeginMenu("Set Character")) {
			// Collected and sorted again each frame the submenu is open.
			const CharList &bodies = s_unlockedBodies(true);
			const s32 cur = s_shared(sel, n, [](const matchslot &m) { return (s32)m.bodynum; });
			for (s32 b = 0; b < bodies.count; b++) {
				const CharEntry &c = bodies.entries[b];
				// Two characters may share a display name; the index keeps their menu ids apart.
				ImGui::PushID(b);
				// A body without a multiplayer index is negative, and so is the -1 of a mixed
				// selection. The first test keeps the two from matching and ticking the item.
				if (ImGui::MenuItem(c.name, nullptr, c.mp_idx >= 0 && c.mp_idx == cur)) {
					for (s32 k = 0; k < n; k++) {
						s_setBotBody(slots[sel[k]], c.id);
					}
					qvguiPlaySound(SOUND_VALUE);
				}
				ImGui::PopID();
			}
			ImGui::EndMenu();
		}
		if (s_teamsOn()) {
			const s32 cur = s_shared(sel, n, [](const matchslot &m) { return (s32)m.team; });
			char label[32];
			if (cur >= 0) {
				// Only the part from ### on makes the id, so the submenu stays open when the team
				// number in its label changes. Teams are stored from 0 and shown from 1.
				snprintf(label, sizeof(label), "Set Team: %d###set_team", cur + 1);
			} else {
				snprintf(label, sizeof(label), "Set Team###set_team");
			}
			if (ImGui::BeginMenu(label)) {
				for (s32 t = 0; t < 8; t++) {
					char item[24];
					snprintf(item, sizeof(item), "Team %d", t + 1);
					ImGui::PushStyleColor(ImGuiCol_Text, s_teamColor(t));
					const bool chosen = ImGui::MenuItem(item, nullptr, cur == t);
					ImGui::PopStyleColor();
					if (chosen) {
						for (s32 k = 0; k < n; k++) {
							slots[sel[k]].team = (u8)t;
						}
						// The teams no longer follow the chosen sort, so the combo goes back to
						// Custom.
						s_TeamSortMode = TEAMSORT_CUSTOM;
						qvguiPlaySound(SOUND_VALUE);
						roomMarkSettingsDirty();
					}
				}
				ImGui::EndMenu();
			}
		}
	}
	ImGui::Separator();
	char dup[48];
	if (n >= 2) {
		snprintf(dup, sizeof(dup), "Duplicate All (%d)###dup", n);
	} else {
		snprintf(dup, sizeof(dup), "Duplicate###dup");
	}
	// Shown to everyone but enabled for the leader alone, and only while there is room for one
	// more bot.
	if (ImGui::MenuItem(dup, nullptr, false, leader && n > 0 && countBots() < maxBots)) {
		s_duplicate(sel, n, maxBots, humans);
	}
	if (leader) {
		if (ImGui::MenuItem("Random name", nullptr, false, n > 0)) {
			for (s32 k = 0; k < n; k++) {
				matchConfigRerollBotName(sel[k]);
			}
			qvguiPlaySound(SOUND_VALUE);
			roomMarkSettingsDirty();
		}
		if (ImGui::MenuItem("Random name + character", nullptr, false, n > 0)) {
			for (s32 k = 0; k < n; k++) {
				matchConfigRerollBot(sel[k]);
			}
			qvguiPlaySound(SOUND_VALUE);
			roomMarkSettingsDirty();
		}
		if (ImGui::MenuItem(n >= 2 ? "Remove All###remove" : "Remove###remove", nullptr, false, n > 0)) {
			// Clears the selection itself; sel is a local copy and stays usable while the slots
			// go.
			s_removeBots(sel, n);
		}
	}
	ImGui::EndPopup();
}

// [SECTION] human rows

static bool s_OpenLocalCtx;

static ImU32 s_col(s32 r, s32 g, s32 b, f32 a)
{
	// Takes alpha on the 0-255 scale and rounds it: half faded, 127.5 becomes 128. The clamp stops
	// a value out of range from spilling into the other channels.
	const s32 alpha = (s32)(a + 0.5f);
	return IM_COL32(r, g, b, alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

// Replaces the colour's alpha; the old one is not multiplied in.
static ImU32 s_withAlpha(ImU32 col, f32 a)
{
	const s32 alpha = (s32)(a + 0.5f);
	return (col & ~IM_COL32_A_MASK) | ((u32)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << IM_COL32_A_SHIFT);
}

static bool s_drawHumanRow(const RoomRow &r, f32 rowW, bool solo, bool teams, bool focusMe)
{
	const f32 s = qvguiScaleFactor();
	const f32 thumb = 44.0f * s;
	// 44 plus 6 gives the 50 units the panel uses for the tint behind a human row; change them
	// together.
	const f32 rowH = thumb + 6.0f * s;
	const ImVec2 p = ImGui::GetCursorScreenPos();
	// The click result is not used. The item is there for focus, hover and the context menu, while
	// the visible row is painted over it.
	ImGui::Selectable("##hr", false, 0, ImVec2(rowW, rowH));
	if (focusMe) {
		s_takeFocus();
	}
	const bool hovered = ImGui::IsItemHovered();
	const bool focused = ImGui::IsItemFocused();
	// Only the local player's row has a menu, as that menu changes the local character.
	const bool ctx = r.isLocal && roomContextPopupRequestedForLastItem();
	// Portraits are asked for lobby indexes 0 to 7; a later player is drawn with initials, without
	// fading.
	const bool portraitSlot = r.lobbyIdx >= 0 && r.lobbyIdx < 8;
	if (hovered && portraitSlot) {
		s_HoverLobbyIdx = r.lobbyIdx;
	}
	f32 fade = 1.0f;
	u32 portrait = 0;
	if (!solo && portraitSlot) {
		portrait = lobbyPortraitTexture(r.lobbyIdx, &fade);
	}
	const f32 a = solo || !portraitSlot ? 1.0f : fade;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImU32 teamCol = ImGui::ColorConvertFloat4ToU32(s_teamColor(r.team));
	const ImVec2 t0(p.x + 4.0f, p.y + (rowH - thumb) * 0.5f);
	const ImVec2 t1(t0.x + thumb, t0.y + thumb);
	// No texture, as in a solo room, gives a disc with the first letters of the name.
	if (!portrait) {
		ImU32 fill = qvguiPalImU32(1, 255);
		if (teams) {
			const ImVec4 c = s_teamColor(r.team);
			// Darkens the team colour to about 27 percent, so the white initials stand out against
			// it.
			const f32 k = 70.0f / 255.0f;
			fill = ImGui::ColorConvertFloat4ToU32(ImVec4(c.x * k, c.y * k, c.z * k, 1.0f));
		}
		dl->AddRectFilled(t0, t1, s_withAlpha(fill, 255.0f * a), thumb * 0.5f);
		dl->AddRect(t0, t1, qvguiImU32TintInfo((s32)(100.0f * a)), 2.0f, 0, 1.5f);
		char initials[3] = {};
		// Copies at most two bytes; the third stays zero and ends the string.
		memcpy(initials, r.name, strnlen(r.name, 2));
		const ImVec2 ts = ImGui::CalcTextSize(initials);
		dl->AddText(ImVec2(t0.x + (thumb - ts.x) * 0.5f, t0.y + (thumb - ts.y) * 0.5f), s_col(255, 255, 255, 255.0f * a),
			initials);
	} else {
		dl->AddRectFilled(ImVec2(t0.x + 3.0f, t0.y + 3.0f), ImVec2(t1.x + 3.0f, t1.y + 3.0f), s_col(0, 0, 0, 100.0f * a));
		dl->AddRectFilled(t0, t1, s_col(10, 15, 30, 220.0f * a));
		// The vertical texture coordinate runs from 1 at the top to 0 at the bottom, which turns
		// the picture over. The other previews in this panel and the modal do the same.
		dl->AddImage((ImTextureID)(intptr_t)portrait, ImVec2(t0.x + 1.0f, t0.y + 1.0f), ImVec2(t1.x - 1.0f, t1.y - 1.0f),
			ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
		ImU32 border;
		// The local player's border wins over the team colour, so one's own row stands out in team
		// games too.
		if (r.isLocal) {
			border = s_col(200, 255, 200, 220.0f * a);
		} else if (!teams) {
			border = qvguiImU32TintInfo((s32)(160.0f * a));
		} else {
			border = s_withAlpha(teamCol, 200.0f * a);
		}
		dl->AddRect(t0, t1, border, 3.0f, 0, 1.5f);
	}
	ImU32 stateCol;
	switch (r.state) {
	case 1:
	case 2: stateCol = s_col(255, 200, 50, 255.0f * a); break;
	case 3: stateCol = s_col(80, 220, 80, 255.0f * a); break;
	case 4: stateCol = qvguiImU32TitleGlow((s32)(255.0f * a)); break;
	default: stateCol = s_col(100, 100, 100, 255.0f * a); break;
	}
	const f32 dotR = 5.0f * s;
	const ImVec2 dot(t1.x - 2.0f - dotR, t0.y + 2.0f + dotR);
	dl->AddCircleFilled(dot, dotR, stateCol);
	dl->AddCircle(dot, dotR, s_col(255, 255, 255, 180.0f * a));

	// Name line and character line, centred together beside the thumbnail.
	const f32 lineH = ImGui::GetTextLineHeight();
	const f32 x = t1.x + 8.0f * s;
	const f32 y0 = p.y + (rowH - (2.0f * lineH + 3.0f * s)) * 0.5f;
	ImU32 nameCol;
	// The combined case must be tested first, or the leader's own row would take the plain leader
	// colour.
	if (r.isLeader && r.isLocal) {
		nameCol = s_col(255, 245, 140, 255.0f * a);
	} else if (r.isLeader) {
		nameCol = s_col(255, 220, 80, 255.0f * a);
	} else if (r.isLocal) {
		nameCol = s_col(180, 255, 180, 255.0f * a);
	} else {
		nameCol = s_col(220, 220, 240, 255.0f * a);
	}
	char name[64];
	snprintf(name, sizeof(name), "%s%s", r.name, r.isLeader ? " *" : "");
	dl->AddText(ImVec2(x, y0), nameCol, name);
	const f32 nameW = ImGui::CalcTextSize(name).x;
	const char *tag = nullptr;
	ImU32 tagCol = 0;
	if (r.isLocal) {
		tag = r.isLeader ? "(you, leader)" : "(you)";
		tagCol = s_col(180, 255, 180, 200.0f * a);
	} else if (r.isLeader) {
		tag = "(leader)";
		tagCol = s_col(160, 160, 160, 180.0f * a);
	}
	if (tag) {
		dl->AddText(ImVec2(x + nameW + 6.0f * s, y0), tagCol, tag);
	}
	// The state text starts where the body name ends, or at the left edge when there is no name to
	// draw.
	f32 x2 = x;
	const f32 y1 = y0 + lineH + 3.0f * s;
	if (r.bodynum < mpGetNumBodies()) {
		const char *body = mpGetBodyName(r.bodynum);
		if (body) {
			dl->AddText(ImVec2(x2, y1), s_col(115, 115, 140, 190.0f * a), body);
			x2 += ImGui::CalcTextSize(body).x + 10.0f * s;
		}
	}
	// Uses the same state numbers as the dot's switch above; keep the two in step.
	const char *stateText = r.state == 1 || r.state == 2 ? "connecting..." : r.state == 3 ? "ready"
		: r.state == 4 ? "in game" : nullptr;
	if (stateText) {
		dl->AddText(ImVec2(x2, y1), s_withAlpha(stateCol, 200.0f * a), stateText);
	}

	if (hovered && !solo && portraitSlot) {
		const char *headId = lobbyGetPlayerHeadId(r.lobbyIdx);
		const char *bodyId = lobbyGetPlayerBodyId(r.lobbyIdx);
		if (headId && headId[0] && bodyId && bodyId[0]) {
			// Asked for again in each frame the row is hovered. Until the live preview is ready
			// the tooltip shows the portrait, or failing that the name.
			qvguiCharPreviewRequest(headId, bodyId);
			ImGui::BeginTooltip();
			const u32 live = qvguiCharPreviewIsReady() ? qvguiCharPreviewGetTextureId() : 0;
			if (live) {
				s32 w = 0;
				s32 h = 0;
				qvguiCharPreviewGetSize(&w, &h);
				// Keeps the preview's proportions at a height of 128: a 200 by 100 texture is
				// drawn 256 wide. A size of zero falls back to a square instead of dividing by it.
				const f32 aspect = w > 0 && h > 0 ? (f32)w / (f32)h : 1.0f;
				ImGui::Image((ImTextureID)(intptr_t)live, ImVec2(128.0f * aspect, 128.0f), ImVec2(0.0f, 1.0f),
					ImVec2(1.0f, 0.0f));
			} else if (portrait) {
				ImGui::Image((ImTextureID)(intptr_t)portrait, ImVec2(128.0f * s, 128.0f * s), ImVec2(0.0f, 1.0f),
					ImVec2(1.0f, 0.0f));
			} else {
				ImGui::TextUnformatted(r.name);
			}
			ImGui::EndTooltip();
		}
	}
	if (ctx) {
		s_OpenLocalCtx = true;
	}
	return focused;
}

static void s_renderLocalCtx(const char *localName)
{
	if (!ImGui::BeginPopup("##local_ctx")) {
		return;
	}
	s_text(s_titleGlow(), localName);
	ImGui::Separator();
	// The text after ### keeps the item's id the same for both labels.
	const char *label = roomCharOverrideActive() ? "Change Character (Active, Temporary)###change_char"
		: "Change Character (Temporary)###change_char";
	if (ImGui::MenuItem(label)) {
		// The modal starts from the current character, so its lists show that one as chosen and
		// Apply without a choice keeps it.
		snprintf(s_PendingCharBodyId, sizeof(s_PendingCharBodyId), "%.63s", mpPlayerConfigGetBodyId(0));
		snprintf(s_PendingCharHeadId, sizeof(s_PendingCharHeadId), "%.63s", mpPlayerConfigGetHeadId(0));
		s_ShowChangeCharModal = true;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// [SECTION] panel

static void s_addBot(void)
{
	// Bot type 0 and difficulty 2 are Normal and NormalSim in the tables above. A failed add makes
	// no sound and pushes nothing.
	if (matchConfigAddBot(0, 2, nullptr, nullptr, nullptr) >= 0) {
		qvguiPlaySound(SOUND_VALUE);
		roomMarkSettingsDirty();
	}
}

static void s_fillBots(s32 maxBots)
{
	while (countBots() < maxBots && g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS) {
		// Stops on failure; the count would not grow then and the loop would not end.
		if (matchConfigAddBot(0, 2, nullptr, nullptr, nullptr) < 0) {
			break;
		}
	}
	qvguiPlaySound(SOUND_VALUE);
	roomMarkSettingsDirty();
}

static void s_teamSortCombo(bool leader)
{
	s_text(ImVec4(0.7f, 0.7f, 0.9f, 1.0f), "Team Sort");
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::BeginDisabled(!leader);
	// Guards the name lookup against a mode outside the table.
	const s32 shown = s_TeamSortMode >= 0 && s_TeamSortMode < TEAMSORT_COUNT_ ? s_TeamSortMode : TEAMSORT_CUSTOM;
	if (ImGui::BeginCombo("##room_teamsort", s_TeamSortNames[shown])) {
		for (s32 m = 0; m < TEAMSORT_COUNT_; m++) {
			if (ImGui::Selectable(s_TeamSortNames[m], m == shown)) {
				s_TeamSortMode = m;
				// Choosing the mode already shown applies it again, which brings bots added since
				// then into the sort.
				applyTeamSort(m);
				qvguiPlaySound(SOUND_VALUE);
				// Custom moves nobody, so there is nothing to push.
				if (m != TEAMSORT_CUSTOM) {
					roomMarkSettingsDirty();
				}
			}
		}
		ImGui::EndCombo();
	}
	if (ImGui::IsItemFocused()) {
		roomRememberFocusedRegion(ROOM_FOCUS_PLAYERS);
	}
	ImGui::EndDisabled();
}

void renderPlayerPanel(f32 panelW, f32 panelH, bool isLeader)
{
	const f32 s = qvguiScaleFactor();
	const bool solo = roomIsSolo();
	const s32 lobbyCount = solo ? 1 : lobbyGetPlayerCount();
	const s32 humans = solo ? 1 : lobbyCount;
	const s32 bots = countBots();
	// The bot limit depends on how many humans are present, so it is worked out anew each frame.
	const s32 maxBots = matchConfigMaxBotsForHumans(humans);
	// Runs at the first draw after roomPlayersReset, which clears the flag.
	if (!s_PortraitsWereReset) {
		lobbyPortraitsReset();
		s_PortraitsWereReset = true;
	}
	if (!solo) {
		lobbyPortraitsSync(humans);
		lobbyPortraitsTick(humans);
	}
	const s32 jump = roomTakePlayerSectionJump();
	s_HoverLobbyIdx = -1;

	ImGui::BeginChild("##room_panel_outer", ImVec2(panelW, panelH), true, ImGuiWindowFlags_NavFlattened);
	char header[128];
	snprintf(header, sizeof(header), "Players in Room  (%d Player%s, %d/%d Bot%s%s)", humans, humans == 1 ? "" : "s",
		bots, maxBots, bots == 1 ? "" : "s", s_BotSelectCount > 0 ? ", multi-select" : "");
	ImGui::PushStyleColor(ImGuiCol_Text, s_titleGlow());
	ImGui::TextUnformatted(header);
	ImGui::PopStyleColor();
	if (s_BotSelectCount > 0) {
		char hint[96];
		snprintf(hint, sizeof(hint), "  %d selected - Ctrl/Shift-click to multi-select, X for menu", s_BotSelectCount);
		ImGui::PushStyleColor(ImGuiCol_Text, s_titleGlow());
		ImGui::TextUnformatted(hint);
		ImGui::PopStyleColor();
	} else {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
		ImGui::TextUnformatted("  Ctrl/Shift+Click on a bot row to multi-select; X for menu");
		ImGui::PopStyleColor();
	}
	const bool teams = s_teamsOn();
	if (teams) {
		s_teamSortCombo(isLeader);
	}
	ImGui::Separator();
	const ImGuiStyle &style = ImGui::GetStyle();
	// Leaves room below the list for the Add Bot button, 39 units high, and the spacing around it.
	// The next line keeps at least 40 units for the list in a short panel.
	f32 listH = ImGui::GetContentRegionAvail().y - 39.0f * s - 2.0f * style.ItemSpacing.y;
	listH = listH < 40.0f * s ? 40.0f * s : listH;

	RoomRow rows[MAX_ROWS];
	const s32 n = s_buildRows(rows, solo, lobbyCount);
	s32 order[MAX_ROWS];
	s32 orderCount = 0;
	const char *localName = "Player 1";
	for (s32 i = 0; i < n; i++) {
		if (rows[i].isBot) {
			// Gathered after sorting, so it holds the bots' slots in drawn order, as s_botClicked
			// needs for ranges.
			order[orderCount++] = rows[i].slotIdx;
		} else if (rows[i].isLocal) {
			localName = rows[i].name;
		}
	}
	char localNameCopy[48];
	snprintf(localNameCopy, sizeof(localNameCopy), "%s", localName);
	const s32 target = s_jumpTarget(rows, n, jump);

	// Cleared each frame; a row sets its flag while the list is being drawn.
	s_OpenBotCtx = false;
	s_OpenLocalCtx = false;
	if (ImGui::BeginChild("##room_players_list", ImVec2(0.0f, listH), false, ImGuiWindowFlags_NavFlattened)) {
		if (!solo && lobbyCount <= 0) {
			s_textDisabled("Waiting for players...");
		}
		const f32 rowW = panelW - 2.0f * style.WindowPadding.x - 4.0f;
		for (s32 i = 0; i < n; i++) {
			const RoomRow &r = rows[i];
			// One heading per run of equal teams, which works because the rows come sorted by
			// team.
			if (teams && (i == 0 || rows[i - 1].team != r.team)) {
				if (i > 0) {
					ImGui::Spacing();
				}
				ImGui::PushStyleColor(ImGuiCol_Text, s_teamColor(r.team));
				char heading[32];
				snprintf(heading, sizeof(heading), "-- Team %d --", r.team + 1);
				ImGui::TextUnformatted(heading);
				ImGui::PopStyleColor();
			}
			const f32 rowH = r.isBot ? 1.15f * ImGui::GetTextLineHeightWithSpacing() : 50.0f * s;
			const ImVec2 p = ImGui::GetCursorScreenPos();
			ImDrawList *dl = ImGui::GetWindowDrawList();
			const bool local = !r.isBot && r.isLocal;
			if (teams) {
				ImVec4 c = s_teamColor(r.team);
				c.w = local ? 0.35f : 0.18f;
				// Painted before the row, so the row's text and highlight lie on top.
				dl->AddRectFilled(p, ImVec2(p.x + rowW, p.y + rowH), ImGui::ColorConvertFloat4ToU32(c));
			} else if (local) {
				dl->AddRectFilled(p, ImVec2(p.x + rowW, p.y + rowH), IM_COL32(120, 200, 255, 60));
			}
			if (local) {
				dl->AddRectFilled(p, ImVec2(p.x + 3.0f, p.y + rowH), IM_COL32(255, 255, 255, 220));
			}
			// Separate ranges keep a human and a bot of the same number apart, lobby index 3 being
			// 1003 and slot 3 being 2003. Ids follow the player or slot, not the row, so sorting
			// does not move focus to someone else.
			ImGui::PushID(r.isBot ? 2000 + r.slotIdx : 1000 + r.lobbyIdx);
			const bool focused = r.isBot ? s_drawBotRow(r, rowW, order, orderCount, isLeader, i == target)
				: s_drawHumanRow(r, rowW, solo, teams, i == target);
			ImGui::PopID();
			if (focused) {
				roomRememberFocusedPlayerRow();
				s_FocusedRowCached = i;
				s_FocusedTeamCached = r.team;
			}
		}
	}
	// ImGui wants EndChild even when BeginChild returned false, so it stands outside the if.
	ImGui::EndChild();

	// Opened here, outside the list and the rows' PushID, because OpenPopup and BeginPopup must
	// see the same ID stack to mean the same popup.
	if (s_OpenBotCtx) {
		s_openBotCtx();
	}
	if (s_OpenLocalCtx) {
		ImGui::OpenPopup("##local_ctx");
	}
	s_renderBotCtx(isLeader, maxBots, humans);
	s_renderLocalCtx(localNameCopy);

	ImGui::Separator();
	// Two limits apply: the bots allowed beside these humans and the slots of the configuration.
	const bool canAdd = isLeader && bots < maxBots && g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS;
	char addLabel[64];
	snprintf(addLabel, sizeof(addLabel), "Add Bot  (%d / %d)###add_bot_btn", bots, maxBots);
	ImGui::BeginDisabled(!canAdd);
	if (ImGui::Button(addLabel, ImVec2(-1.0f, 39.0f * s))) {
		s_addBot();
	}
	ImGui::EndDisabled();
	// A disabled button still opens its menu: Remove All Bots must stay in
	// reach when the bot limit has disabled Add.
	if (roomContextPopupRequestedForLastItem()
			|| (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)
				&& ImGui::IsMouseClicked(ImGuiMouseButton_Right))) {
		ImGui::OpenPopup("##add_bot_ctx");
	}
	if (ImGui::BeginPopup("##add_bot_ctx")) {
		// Carries the same condition as the button, since this menu can open while the button is
		// disabled.
		if (ImGui::MenuItem("Add Bot", nullptr, false, canAdd)) {
			s_addBot();
		}
		if (ImGui::MenuItem("Fill Bot Slots", nullptr, false, canAdd)) {
			s_fillBots(maxBots);
		}
		if (ImGui::MenuItem("Remove All Bots", nullptr, false, isLeader && bots > 0)) {
			s_removeAllBots();
		}
		ImGui::EndPopup();
	}
	ImGui::EndChild();
}

// [SECTION] change character modal

static void s_closeChangeChar(void)
{
	// Must be called between the modal's begin and end, as CloseCurrentPopup acts on the popup
	// being drawn.
	s_ShowChangeCharModal = false;
	s_ChangeCharListsFilled = false;
	ImGui::CloseCurrentPopup();
}

static const CharEntry *s_findChar(const CharList &list, const char *id)
{
	for (s32 i = 0; i < list.count; i++) {
		if (strcmp(list.entries[i].id, id) == 0) {
			return &list.entries[i];
		}
	}
	return nullptr;
}

static bool s_bodyIntegrated(const char *bodyId)
{
	// Looks in the modal's list, which must be filled first. A body that is not in it counts as
	// having a separate head.
	const CharEntry *b = bodyId[0] ? s_findChar(s_ModalBodies, bodyId) : nullptr;
	return b && b->runtimeIdx >= 0 && catalogGetBodyIsComplete(b->runtimeIdx);
}

static void s_renderChangeCharModal(void)
{
	const f32 s = qvguiScaleFactor();
	const char *id = "##room_change_char_modal";
	// The flag stays set while the modal is up, so the popup is opened only if it is not open yet.
	// The lists are marked stale to pick up the bodies and heads unlocked at that moment.
	if (s_ShowChangeCharModal && !ImGui::IsPopupOpen(id)) {
		ImGui::OpenPopup(id);
		s_ChangeCharListsFilled = false;
	}
	if (!ImGui::IsPopupOpen(id)) {
		s_ShowChangeCharModal = false;
		return;
	}
	qvguiPopupDarkenBehind(0.65f);
	ImGui::SetNextWindowSizeConstraints(ImVec2(420.0f * s, 360.0f * s), ImVec2(640.0f * s, 640.0f * s));
	if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar)) {
		s_ShowChangeCharModal = false;
		return;
	}
	// Filled once per opening, not per frame. The lists keep catalog order.
	if (!s_ChangeCharListsFilled) {
		s_ModalBodies.count = 0;
		s_ModalHeads.count = 0;
		assetCatalogIterateUnlockedByType(ASSET_BODY, s_collectBody, &s_ModalBodies);
		assetCatalogIterateUnlockedByType(ASSET_HEAD, s_collectHead, &s_ModalHeads);
		s_ChangeCharListsFilled = true;
	}
	s_text(s_titleGlow(), "Change Character (this match only)");
	s_textDisabled("Applies for this room session. Your saved Agent character is unchanged.");
	ImGui::Spacing();

	ImGui::TextUnformatted("Body");
	if (ImGui::BeginChild("##char_body_list", ImVec2(380.0f * s, 180.0f * s), true)) {
		for (s32 i = 0; i < s_ModalBodies.count; i++) {
			const CharEntry &b = s_ModalBodies.entries[i];
			ImGui::PushID(i);
			if (ImGui::Selectable(b.name, strcmp(b.id, s_PendingCharBodyId) == 0)) {
				snprintf(s_PendingCharBodyId, sizeof(s_PendingCharBodyId), "%s", b.id);
				if (b.runtimeIdx >= 0 && catalogGetBodyIsComplete(b.runtimeIdx)) {
					// A complete body brings its own head, so no separate head id goes with it.
					s_PendingCharHeadId[0] = '\0';
				} else {
					const char *head = catalogGetBodyDefaultHead(b.id);
					// The new body's default head replaces the earlier choice; without a default
					// the earlier head stays.
					if (head && head[0]) {
						snprintf(s_PendingCharHeadId, sizeof(s_PendingCharHeadId), "%.63s", head);
					}
				}
			}
			ImGui::PopID();
		}
	}
	ImGui::EndChild();

	// Worked out after the body list, so a body clicked in this frame already decides whether the
	// heads are disabled.
	const bool integrated = s_bodyIntegrated(s_PendingCharBodyId);
	ImGui::TextUnformatted(integrated ? "Head  (integrated)" : "Head");
	if (integrated && ImGui::IsItemHovered()) {
		ImGui::SetTooltip("This character has an integrated head.");
	}
	ImGui::BeginDisabled(integrated);
	if (ImGui::BeginChild("##char_head_list", ImVec2(380.0f * s, 140.0f * s), true)) {
		for (s32 i = 0; i < s_ModalHeads.count; i++) {
			const CharEntry &h = s_ModalHeads.entries[i];
			ImGui::PushID(i);
			if (ImGui::Selectable(h.name, strcmp(h.id, s_PendingCharHeadId) == 0)) {
				snprintf(s_PendingCharHeadId, sizeof(s_PendingCharHeadId), "%s", h.id);
			}
			ImGui::PopID();
		}
	}
	ImGui::EndChild();
	ImGui::EndDisabled();

	ImGui::Spacing();
	if (ImGui::Button("Apply###char_modal_apply", ImVec2(120.0f * s, 39.0f * s))) {
		// Must come before the new character is written; afterwards there would be no earlier one
		// left to capture for Reset to Saved.
		roomCharOverrideCaptureIfNeeded();
		mpPlayerConfigSetHeadBody(0, s_PendingCharHeadId, s_PendingCharBodyId);
		roomMarkSettingsDirty();
		qvguiPlaySound(SOUND_VALUE);
		s_closeChangeChar();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel###char_modal_cancel", ImVec2(120.0f * s, 39.0f * s))) {
		s_closeChangeChar();
	}
	if (roomCharOverrideActive()) {
		ImGui::SameLine();
		if (ImGui::Button("Reset to Saved###char_modal_reset", ImVec2(150.0f * s, 39.0f * s))) {
			roomCharOverrideRestore();
			roomMarkSettingsDirty();
			qvguiPlaySound(SOUND_VALUE);
			s_closeChangeChar();
		}
	}
	ImGui::EndPopup();
}

// [SECTION] bot settings modal

static void s_labelRow(const char *label)
{
	// Puts the next widget at a fixed column and lets it fill the line. The width applies to one
	// item, so the widget must follow directly.
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted(label);
	ImGui::SameLine(110.0f * qvguiScaleFactor());
	ImGui::SetNextItemWidth(-1.0f);
}

static void s_renderSavePresetPopup(const BotTraits &t)
{
	const f32 s = qvguiScaleFactor();
	if (!ImGui::BeginPopup("##save_preset_room")) {
		return;
	}
	s_text(ImVec4(1.0f, 0.85f, 0.3f, 1.0f), "Save Bot Preset");
	ImGui::SetNextItemWidth(300.0f * s);
	ImGui::InputText("Name##psname", s_SavePresetName, sizeof(s_SavePresetName));
	// A preset needs a name, so Save stays disabled while the field is empty.
	ImGui::BeginDisabled(s_SavePresetName[0] == '\0');
	if (ImGui::Button("Save##pssave", ImVec2(120.0f * s, 0.0f))) {
		if (botVariantSave(s_SavePresetName, t.baseType, t.accuracy, t.reactionTime, t.aggression, "custom", "", "")) {
			// Only a successful save makes the cache stale. The popup closes either way.
			s_BotPresetCacheDirty = true;
		}
		ImGui::CloseCurrentPopup();
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (ImGui::Button("Cancel##pscancel", ImVec2(120.0f * s, 0.0f))) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

static void s_renderAdvanced(s32 slotIdx)
{
	const f32 s = qvguiScaleFactor();
	// Indexes without a check; the caller has made sure the slot is a bot within the array.
	BotTraits &t = s_BotTraits[slotIdx];
	ImGui::Separator();
	s_text(s_titleGlow(), "Custom Traits");
	// The cache may have shrunk since the choice was made, and the index is used for the lookup
	// just below.
	if (s_BotPresetSelected >= s_BotPresetCount) {
		s_BotPresetSelected = -1;
	}
	const char *preview = s_BotPresetSelected >= 0 ? s_BotPresets[s_BotPresetSelected].id : "-- None --";
	if (ImGui::BeginCombo("Load Preset", preview)) {
		if (ImGui::Selectable("-- None --", s_BotPresetSelected < 0)) {
			// Only drops the choice; the trait values stay as they are.
			s_BotPresetSelected = -1;
		}
		for (s32 i = 0; i < s_BotPresetCount; i++) {
			char label[96];
			// The index after ## keeps ids apart, since two long preset ids may be equal once cut.
			snprintf(label, sizeof(label), "%s##prs%d", s_BotPresets[i].id, i);
			if (ImGui::Selectable(label, s_BotPresetSelected == i)) {
				const BotPreset &p = s_BotPresets[i];
				s_BotPresetSelected = i;
				t.accuracy = s_unit(p.accuracy);
				t.reactionTime = s_unit(p.reactionTime);
				t.aggression = s_unit(p.aggression);
				snprintf(t.baseType, sizeof(t.baseType), "%.31s", p.baseType);
				qvguiPlaySound(SOUND_VALUE);
			}
		}
		ImGui::EndCombo();
	}
	// Finds the combo entry for the stored text: "FistSim" gives 10. An unknown text from a preset
	// shows entry 0 but is not overwritten until the user picks one.
	s32 base = 0;
	for (s32 i = 0; i < NUM_BASE_TYPES; i++) {
		if (strcmp(t.baseType, s_BaseTypeNames[i]) == 0) {
			base = i;
			break;
		}
	}
	if (ImGui::BeginCombo("Base Type", s_BaseTypeNames[base])) {
		for (s32 i = 0; i < NUM_BASE_TYPES; i++) {
			if (ImGui::Selectable(s_BaseTypeNames[i], i == base)) {
				snprintf(t.baseType, sizeof(t.baseType), "%s", s_BaseTypeNames[i]);
			}
		}
		ImGui::EndCombo();
	}
	// AlwaysClamp also holds numbers typed into the slider to 0-1, which plain slider limits do
	// not.
	ImGui::SliderFloat("Accuracy", &t.accuracy, 0.0f, 1.0f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
	ImGui::SliderFloat("Reaction", &t.reactionTime, 0.0f, 1.0f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
	ImGui::SliderFloat("Aggression", &t.aggression, 0.0f, 1.0f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
	if (ImGui::Button("Save as Preset...", ImVec2(240.0f * s, 0.0f))) {
		s_SavePresetName[0] = '\0';
		ImGui::OpenPopup("##save_preset_room");
		qvguiPlaySound(SOUND_CONFIRM);
	}
	s_renderSavePresetPopup(t);
}

static void s_renderBotSettingsModal(bool isLeader)
{
	const f32 s = qvguiScaleFactor();
	const char *id = "Bot Settings##botmodal";
	if (s_BotModalOpen) {
		ImGui::OpenPopup(id);
		s_BotModalOpen = false;
	}
	// The traits start as zeros and empty names, so the defaults must be in before the advanced
	// part shows them.
	if (!s_BotTraitsInitialized) {
		initBotTraits();
	}
	ImGui::SetNextWindowSize(ImVec2(810.0f * s, 0.0f));
	if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	const s32 slotIdx = s_EditBotSlotIdx;
	// Slot 0 is the local human: never a bot to edit.
	if (!s_isBotSlot(slotIdx)) {
		ImGui::TextUnformatted("No bot selected.");
		if (ImGui::Button("Close")) {
			s_EditBotSlotIdx = -1;
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
		return;
	}
	// A reference into the live configuration: edits take effect as they are made, and Done only
	// closes the modal.
	matchslot &slot = g_MatchConfig.slots[slotIdx];
	ImGui::BeginDisabled(!isLeader);
	ImGui::BeginGroup();
	ImGui::PushItemWidth(420.0f * s);
	s_text(s_titleGlow(), "Bot Settings");
	s_labelRow("Name:");
	ImGui::InputText("##botmodalname", slot.name, sizeof(slot.name));
	s_labelRow("Difficulty:");
	// An out-of-range difficulty shows the first name; the slot keeps its value until one is
	// picked.
	const s32 diff = slot.botDifficulty < NUM_SIM_DIFFS ? slot.botDifficulty : 0;
	if (ImGui::BeginCombo("##botmodaldiff", s_SimDiffNames[diff])) {
		for (s32 d = 0; d < NUM_SIM_DIFFS; d++) {
			if (ImGui::Selectable(s_SimDiffNames[d], d == diff)) {
				slot.botDifficulty = (u8)d;
				qvguiPlaySound(SOUND_VALUE);
			}
		}
		ImGui::EndCombo();
	}
	s_labelRow("Character:");
	const CharList &bodies = s_unlockedBodies(false);
	// Stays "?" when the bot's body is not among the unlocked ones; the caption under the preview
	// asks the catalog itself and may still have the name.
	const char *charPreview = "?";
	for (s32 i = 0; i < bodies.count; i++) {
		if (strcmp(bodies.entries[i].id, slot.body_id) == 0) {
			charPreview = bodies.entries[i].name;
			break;
		}
	}
	if (ImGui::BeginCombo("##botmodalchar", charPreview)) {
		for (s32 i = 0; i < bodies.count; i++) {
			char label[96];
			snprintf(label, sizeof(label), "%s##mb%u", bodies.entries[i].name, (unsigned)i);
			if (ImGui::Selectable(label, strcmp(bodies.entries[i].id, slot.body_id) == 0)) {
				s_setBotBody(slot, bodies.entries[i].id);
				qvguiPlaySound(SOUND_VALUE);
			}
		}
		ImGui::EndCombo();
	}
	ImGui::Spacing();
	if (ImGui::Button(s_BotModalShowAdvanced ? "- Simple -###botmodaladv" : "+ Advanced###botmodaladv",
			ImVec2(180.0f * s, 0.0f))) {
		s_BotModalShowAdvanced = !s_BotModalShowAdvanced;
		// The presets are read when the advanced part is opened, and only if the cache is stale.
		if (s_BotModalShowAdvanced && s_BotPresetCacheDirty) {
			rebuildBotPresetCache();
			s_BotPresetSelected = -1;
		}
		qvguiPlaySound(SOUND_CONFIRM);
	}
	if (s_BotModalShowAdvanced && slotIdx < MATCHCONFIG_MAX_SLOTS) {
		s_renderAdvanced(slotIdx);
	}
	ImGui::PopItemWidth();
	// Ends before Done, so those who may not edit can still close the modal.
	ImGui::EndDisabled();
	ImGui::Spacing();
	if (ImGui::Button("Done", ImVec2(120.0f * s, 0.0f))) {
		s_BotModalShowAdvanced = false;
		s_BotPreviewRotY = 0.0f;
		// Also ends the request roomBotSettingsRequested reports.
		s_EditBotSlotIdx = -1;
		ImGui::CloseCurrentPopup();
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::EndGroup();

	ImGui::SameLine(0.0f, 18.0f * s);
	ImGui::BeginGroup();
	// A fixed step per frame: at 0.022 radians a full turn takes about 286 frames, so the speed
	// follows the frame rate. Subtracting one turn keeps the remainder, and the motion does not
	// jump.
	s_BotPreviewRotY += 0.022f;
	if (s_BotPreviewRotY >= 6.2832f) {
		s_BotPreviewRotY -= 6.2832f;
	}
	qvguiCharPreviewSetRotY(s_BotPreviewRotY);
	qvguiCharPreviewRequest(slot.head_id, slot.body_id);
	const f32 side = 240.0f * s;
	const u32 tex = qvguiCharPreviewIsReady() ? qvguiCharPreviewGetTextureId() : 0;
	if (tex) {
		ImGui::Image((ImTextureID)(intptr_t)tex, ImVec2(side, side), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
	} else {
		const ImVec2 p = ImGui::GetCursorScreenPos();
		ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + side, p.y + side), IM_COL32(20, 20, 30, 200));
		// Takes the same space as the picture, so the caption does not move when the preview
		// becomes ready.
		ImGui::Dummy(ImVec2(side, side));
	}
	const char *bodyName = s_bodyDisplayName(slot.body_id);
	const f32 nameW = ImGui::CalcTextSize(bodyName).x;
	const f32 x0 = ImGui::GetCursorPosX();
	// Centres the name under the picture; a name wider than the picture starts at its left edge.
	ImGui::SetCursorPosX(x0 + (side - nameW > 0.0f ? (side - nameW) * 0.5f : 0.0f));
	ImGui::PushStyleColor(ImGuiCol_Text, s_titleGlow());
	ImGui::TextUnformatted(bodyName);
	ImGui::PopStyleColor();
	ImGui::EndGroup();
	ImGui::EndPopup();
}

void roomPlayersRenderModals(bool isLeader)
{
	s_renderBotSettingsModal(isLeader);
	s_renderChangeCharModal();
}

// [SECTION] lifecycle

void roomPlayersSessionStart(void)
{
	// Resets only what is tied to the slots of a session. Traits, presets and modal state are left
	// to roomPlayersReset.
	botSelectClear();
	s_BotLastClickedSlot = -1;
	s_TeamSortMode = TEAMSORT_CUSTOM;
}

void roomPlayersReset(void)
{
	roomPlayersSessionStart();
	s_BotCtxNameBuf[0] = '\0';
	s_BotModalOpen = false;
	s_EditBotSlotIdx = -1;
	s_BotModalShowAdvanced = false;
	s_BotPreviewRotY = 0.0f;
	s_BotPresetCacheDirty = true;
	s_BotPresetSelected = -1;
	s_SavePresetName[0] = '\0';
	// Done at once and not left to the modal, since s_BotTraitsInitialized may still be true from
	// before.
	initBotTraits();
	s_PendingCharBodyId[0] = '\0';
	s_PendingCharHeadId[0] = '\0';
	s_ShowChangeCharModal = false;
	s_ChangeCharListsFilled = false;
	s_FocusedRowCached = -1;
	s_FocusedTeamCached = -1;
	s_HoverLobbyIdx = -1;
	// Makes the next renderPlayerPanel reset the portraits before it uses them.
	s_PortraitsWereReset = false;
}

// True from the double click until Done or Close clears the slot, so it covers the frames before
// the modal has opened as well.
bool roomBotSettingsRequested(void)
{
	// The open modal asks for its own preview every frame.
	return s_BotModalOpen || s_EditBotSlotIdx >= 0;
}

bool roomHumanRowHovered(void)
{
	// Tells of the last time the panel was drawn, as the index is set while the rows are drawn.
	return s_HoverLobbyIdx >= 0;
}
