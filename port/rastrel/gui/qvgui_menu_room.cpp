/*
 * The room screen's frame: the full-screen window in which the players of
 * one match room (or the single local player of the solo room) set up the
 * next match in g_MatchConfig and start it. The frame owns the header
 * (title, the listen host's connect code), the tab bar, the footer with
 * Start Match and Leave, the leave confirmation, the settings push and the
 * two room-graph operations; the tabs and the player panel live in their
 * own files and answer through qvgui_menu_room_internal.h.
 *
 * A room session starts on the first frame after a reset or a leave
 * (s_MatchConfigInited false): the match configuration is reset to its
 * defaults once, then only edited. Returning to the solo room after a match
 * keeps the session, so tab, selections and configuration survive.
 *
 * Only the leader edits (always in the solo room); the panels get the flag
 * and disable their controls, and only a leader's changes are pushed.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] small helpers
 *   [SECTION] flags and focus
 *   [SECTION] character override
 *   [SECTION] lobby portraits
 *   [SECTION] graph operations
 *   [SECTION] frame parts
 *   [SECTION] entry points
 */
#include "qvgui_menu_room_internal.h"

#include <stdio.h>
#include <string.h>

#include "boot.h"
#include "connectcode.h"
#include "inputctx.h"
#include "launchsvc.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "netbuf.h"
#include "netroom.h"
#include "assetcatalog.h"
#include "qvgui_bridge.h"
#include "qvgui_charpreview.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_lobby.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_NAVIGATE 0
#define SOUND_SELECT 3
#define SOUND_VALUE 10
#define SOUND_BACK 13

#define ROOM_TAB_COUNT 4
#define ROOM_PORTRAITS 8
#define ROOM_CODE_MAX 128

// [SECTION] state

static bool s_MatchConfigInited;
// Set only through qvguiRoomScreenSetSolo and cleared by qvguiRoomScreenReset, so a caller that
// wants the solo room sets it after a reset, not before.
static bool s_IsSoloMode;
// Index into s_TabNames: 0 Combat Simulator, 1 Campaign, 2 Counter-Operative, 3 Level Editor.
// s_panels, s_footer and roomGraphStartMatch branch on these numbers, so reordering the tabs means
// changing all of them together.
static s32 s_ActiveTab;
// Carries a tab change from s_controllerInput to s_tabBar within one frame; -1 means none.
static s32 s_BumperPendingTab = -1;
/* The tab the bar must keep selecting until it shows it: ImGui applies a
 * forced selection one frame late, and the old tab must not read as a click. */
static s32 s_TabForced = -1;
// The region that last held focus. It is kept when focus goes elsewhere, and s_controllerInput
// uses it to decide which panel a section jump goes to.
static RoomFocusRegion s_RoomFocusRegion;
// Direction of a jump between sections: -1 up, 1 down, 0 none. This one is for the settings, the
// next for the player panel; the reader of each sets it back to 0.
static s32 s_RoomCsSectionJumpPending;
static s32 s_RoomPlayerSectionJumpPending;
static s32 s_RoomCsFocusedSection;
// The section whose next widget is to take keyboard focus, or -1. roomCsHandlePendingSectionJump
// sets it and roomCsSectionPrepareFocus uses it up.
static s32 s_RoomCsFocusTarget = -1;
static bool s_StartMatchFocusPending;
// Raised through roomMarkSettingsDirty. Apart from a reset, only a push that was really sent
// clears it, so a change made while nothing can be sent stays marked.
static bool s_RoomSettingsDirty;
static bool s_CodeGenerated;
static char s_ConnectCode[ROOM_CODE_MAX];
// The request to leave, kept apart from ImGui's own popup state; s_leaveConfirm brings the two
// into line every frame.
static bool s_ShowLeaveConfirm;
static s32 s_LeaveConfirmOpenFrame = -1;

// The backup ids mean something only while s_RoomCharOverrideActive is true; the restore empties
// them.
static char s_RoomCharBackupBodyId[64];
static char s_RoomCharBackupHeadId[64];
static bool s_RoomCharOverrideActive;

// The ids name the character that glTex was baked from or is being baked from. A glTex of 0 means
// the slot has no portrait yet.
struct LobbyPortrait {
	u32 glTex;
	char head_id[64];
	char body_id[64];
};

static LobbyPortrait s_LobbyPortraits[ROOM_PORTRAITS];
static f32 s_LobbyPortraitAlpha[ROOM_PORTRAITS];
// The slot whose preview has been requested and not yet baked, or -1. There is one preview
// renderer, so portraits are made one after another.
static s32 s_LobbyPortraitPending = -1;
static bool s_LobbyPortraitWaitReady;
static bool s_LobbyPortraitsInited;

static const char *const s_TabNames[ROOM_TAB_COUNT] = {"Combat Simulator", "Campaign", "Counter-Operative",
	"Level Editor"};

// [SECTION] small helpers

static void s_text(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_textU32(ImU32 col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_disabledText(const char *text)
{
	s_text(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], text);
}

static bool s_listenHost(void)
{
	return netGetMode() == NETMODE_SERVER && !g_NetDedicated;
}

static bool s_anyPopupOpen(void)
{
	return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

/* The screen's window where the menu screens stand. It stays behind the lobby
 * layer's own windows (server and host info, the mod download prompt): it
 * takes focus without coming to the front. */
bool roomScreenWindowBegin(const char *id, f32 *x, f32 *y, f32 *w, f32 *h)
{
	// When this returns false the window has already been ended and the caller must not call
	// ImGui::End. When it returns true the caller owes exactly one End.
	qvguiMenuPos(x, y);
	*w = qvguiMenuWidth();
	*h = 0.8f * ImGui::GetIO().DisplaySize.y;
	ImGui::SetNextWindowPos(ImVec2(*x, *y));
	ImGui::SetNextWindowSize(ImVec2(*w, *h));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
		ImGuiWindowFlags_NoBringToFrontOnFocus;
	if (!ImGui::Begin(id, nullptr, flags)) {
		ImGui::End();
		return false;
	}
	return true;
}

bool roomBeginCombo(const char *id, const char *preview)
{
	// The id is taken before BeginCombo because an open combo makes its popup the current window,
	// and the same label would then hash to a different id.
	const ImGuiID itemId = ImGui::GetID(id);
	const bool open = ImGui::BeginCombo(id, preview);
	// BeginCombo's item is reported under its label only while ImGui's test engine is listening;
	// otherwise this costs one check.
	if (ImGuiContext *g = ImGui::GetCurrentContext(); g && g->TestEngineHookItems) {
		ImGuiTestEngineHook_ItemInfo(g, itemId, id, 0);
	}
	return open;
}

static const char *s_leaveLabel(void)
{
	return s_IsSoloMode ? "Back to Menu" : "Leave Room";
}

// [SECTION] flags and focus

bool roomIsSolo(void)
{
	return s_IsSoloMode;
}

void roomMarkSettingsDirty(void)
{
	s_RoomSettingsDirty = true;
}

bool roomSettingsDirty(void)
{
	return s_RoomSettingsDirty;
}

s32 roomTakePlayerSectionJump(void)
{
	// Reading clears the jump, so one button press moves the player panel by one section and not
	// by one every frame.
	const s32 d = s_RoomPlayerSectionJumpPending;
	s_RoomPlayerSectionJumpPending = 0;
	return d;
}

void roomRememberFocusedRegion(RoomFocusRegion region)
{
	s_RoomFocusRegion = region;
}

RoomFocusRegion roomFocusedRegion(void)
{
	return s_RoomFocusRegion;
}

void roomRememberFocusedPlayerRow(void)
{
	s_RoomFocusRegion = ROOM_FOCUS_PLAYERS;
	// The controller's start button jumps from the player list to Start Match.
	if (qvguiMenuStartPressed()) {
		s_StartMatchFocusPending = true;
		qvguiPlaySound(SOUND_NAVIGATE);
	}
}

bool roomContextPopupRequestedForLastItem(void)
{
	// Asks about the item submitted last, so it must be called directly after that item. A right
	// click answers without a sound; the controller's secondary button needs the item focused and
	// plays one.
	if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
		return true;
	}
	if (ImGui::IsItemFocused() && qvguiMenuSecondaryPressed()) {
		qvguiPlaySound(SOUND_VALUE);
		return true;
	}
	return false;
}

void roomCsHandlePendingSectionJump(void)
{
	const s32 d = s_RoomCsSectionJumpPending;
	s_RoomCsSectionJumpPending = 0;
	if (d == 0) {
		return;
	}
	// The target is held within the sections and does not wrap. From section 0 a jump of -1 gives
	// -1, clamped to 0; that equals the current section, so no focus is requested.
	s32 target = s_RoomCsFocusedSection + d;
	target = target < 0 ? 0 : target > ROOM_CS_SECTION_COUNT - 1 ? ROOM_CS_SECTION_COUNT - 1 : target;
	if (target != s_RoomCsFocusedSection) {
		s_RoomCsFocusedSection = target;
		s_RoomCsFocusTarget = target;
	}
}

void roomCsSectionPrepareFocus(s32 section)
{
	// Must run before the section's first widget, since SetKeyboardFocusHere applies to the next
	// item submitted. Clearing the target makes it happen once, leaving the user free to move on.
	if (section == s_RoomCsFocusTarget) {
		ImGui::SetKeyboardFocusHere();
		s_RoomCsFocusTarget = -1;
	}
}

void roomCsSectionTrackLastItem(s32 section)
{
	// Must run directly after a widget of the section. The section stored here is where the next
	// jump starts counting from.
	if (ImGui::IsItemFocused()) {
		s_RoomFocusRegion = ROOM_FOCUS_SETTINGS;
		s_RoomCsFocusedSection = section;
	}
}

// [SECTION] character override

void roomCharOverrideCaptureIfNeeded(void)
{
	// Only the first capture counts. A second one would save the already overridden character as
	// the backup, and the player's own choice would be lost.
	if (s_RoomCharOverrideActive) {
		return;
	}
	// Both backups are of player 0. The precision of 63 leaves room for the terminator in the
	// 64-byte buffers, so a longer id is cut.
	snprintf(s_RoomCharBackupBodyId, sizeof(s_RoomCharBackupBodyId), "%.63s", mpPlayerConfigGetBodyId(0));
	snprintf(s_RoomCharBackupHeadId, sizeof(s_RoomCharBackupHeadId), "%.63s", mpPlayerConfigGetHeadId(0));
	s_RoomCharOverrideActive = true;
	sysLogPrintf(LOG_NOTE, "ROOM.CHAR: override captured. backup body='%s' head='%s'", s_RoomCharBackupBodyId,
		s_RoomCharBackupHeadId);
}

void roomCharOverrideRestore(void)
{
	if (!s_RoomCharOverrideActive) {
		return;
	}
	mpPlayerConfigSetHeadBody(0, s_RoomCharBackupHeadId, s_RoomCharBackupBodyId);
	sysLogPrintf(LOG_NOTE, "ROOM.CHAR: override restored. body='%s' head='%s'", s_RoomCharBackupBodyId,
		s_RoomCharBackupHeadId);
	s_RoomCharOverrideActive = false;
	s_RoomCharBackupBodyId[0] = '\0';
	s_RoomCharBackupHeadId[0] = '\0';
}

bool roomCharOverrideActive(void)
{
	return s_RoomCharOverrideActive;
}

// [SECTION] lobby portraits

static void s_portraitFree(s32 slot)
{
	LobbyPortrait &p = s_LobbyPortraits[slot];
	if (p.glTex) {
		qvguiCharPreviewFreeTexture(p.glTex);
		p.glTex = 0;
	}
}

static void s_portraitCancelPending(s32 slot)
{
	// Compares the slot first, so emptying one slot does not cancel a bake that is running for
	// another.
	if (s_LobbyPortraitPending == slot) {
		s_LobbyPortraitPending = -1;
		s_LobbyPortraitWaitReady = false;
	}
}

void lobbyPortraitsReset(void)
{
	for (s32 i = 0; i < ROOM_PORTRAITS; i++) {
		// The texture is freed before the entry is cleared; the other way round its handle would
		// be lost and the texture never released.
		s_portraitFree(i);
		s_LobbyPortraits[i] = {};
		s_LobbyPortraitAlpha[i] = 0.0f;
	}
	s_LobbyPortraitPending = -1;
	s_LobbyPortraitWaitReady = false;
	s_LobbyPortraitsInited = true;
}

void lobbyPortraitsSync(s32 humanCount)
{
	if (!s_LobbyPortraitsInited) {
		lobbyPortraitsReset();
	}
	// Lobby counts may exceed the portrait slots or be negative: 11 becomes 8 and -1 becomes 0.
	// lobbyPortraitsTick uses the same clamp.
	const s32 n = humanCount < 0 ? 0 : humanCount > ROOM_PORTRAITS ? ROOM_PORTRAITS : humanCount;
	// Slots past the last player give up their texture, ids and pending bake, so a finished
	// preview cannot land in a slot nobody holds.
	for (s32 i = n; i < ROOM_PORTRAITS; i++) {
		s_portraitFree(i);
		s_LobbyPortraits[i].head_id[0] = '\0';
		s_LobbyPortraits[i].body_id[0] = '\0';
		s_portraitCancelPending(i);
	}
	for (s32 i = 0; i < n; i++) {
		LobbyPortrait &p = s_LobbyPortraits[i];
		const char *head = lobbyGetPlayerHeadId(i);
		const char *body = lobbyGetPlayerBodyId(i);
		// Missing or empty ids never count as the same character. Two empty ids would otherwise
		// compare equal and keep the portrait of a player who has gone.
		const bool same = head && body && head[0] && body[0] && strcmp(head, p.head_id) == 0 &&
			strcmp(body, p.body_id) == 0;
		if (!same) {
			// The player changed character (or left the slot): the old bake is stale.
			p.head_id[0] = '\0';
			p.body_id[0] = '\0';
			if (p.glTex) {
				s_portraitFree(i);
				s_portraitCancelPending(i);
			}
		}
		// Each sync adds 0.04, so a slot fades in over about 25 syncs and then stays at 1. Only
		// lobbyPortraitsReset sets the fade back to 0; a change of character does not.
		s_LobbyPortraitAlpha[i] = s_LobbyPortraitAlpha[i] + 0.04f > 1.0f ? 1.0f : s_LobbyPortraitAlpha[i] + 0.04f;
	}
}

void lobbyPortraitsTick(s32 humanCount)
{
	// The hover preview and Bot Settings own the one preview renderer meanwhile.
	if (roomBotSettingsRequested() || roomHumanRowHovered()) {
		return;
	}
	const s32 n = humanCount < 0 ? 0 : humanCount > ROOM_PORTRAITS ? ROOM_PORTRAITS : humanCount;
	// With nothing pending, the first slot that has no texture but has both ids is requested, and
	// the tick ends there. Later ticks wait for that preview, bake it, and only then look for the
	// next slot.
	if (s_LobbyPortraitPending < 0) {
		for (s32 i = 0; i < n; i++) {
			LobbyPortrait &p = s_LobbyPortraits[i];
			const char *head = lobbyGetPlayerHeadId(i);
			const char *body = lobbyGetPlayerBodyId(i);
			if (p.glTex || !head || !body || !head[0] || !body[0]) {
				continue;
			}
			// The ids are stored with the request, not with the finished texture, so
			// lobbyPortraitsSync can already tell whether the player still has the character being
			// baked.
			snprintf(p.head_id, sizeof(p.head_id), "%.63s", head);
			snprintf(p.body_id, sizeof(p.body_id), "%.63s", body);
			qvguiCharPreviewRequest(p.head_id, p.body_id);
			s_LobbyPortraitPending = i;
			s_LobbyPortraitWaitReady = true;
			return;
		}
		return;
	}
	if (s_LobbyPortraitWaitReady && qvguiCharPreviewIsReady()) {
		const u32 tex = qvguiCharPreviewBakeToTexture();
		// A failed bake leaves the slot without a texture but still ends the pending state, so a
		// later tick requests it again instead of waiting forever.
		if (tex) {
			s_LobbyPortraits[s_LobbyPortraitPending].glTex = tex;
		}
		s_LobbyPortraitPending = -1;
		s_LobbyPortraitWaitReady = false;
	}
}

u32 lobbyPortraitTexture(s32 slot, f32 *alpha)
{
	// An out-of-range slot yields texture 0 and alpha 0, so callers may pass any slot. The alpha
	// pointer may be null.
	if (slot < 0 || slot >= ROOM_PORTRAITS) {
		if (alpha) {
			*alpha = 0.0f;
		}
		return 0;
	}
	if (alpha) {
		*alpha = s_LobbyPortraitAlpha[slot];
	}
	return s_LobbyPortraits[slot].glTex;
}

// [SECTION] graph operations

static s32 s_firstBotDifficulty(void)
{
	// The start request carries a single bot difficulty, so the first bot found speaks for all of
	// them. Slot 0 is not looked at, and with no bots the result is 2.
	for (s32 i = 1; i < MATCHCONFIG_MAX_SLOTS; i++) {
		if (g_MatchConfig.slots[i].type == MATCHSLOT_BOT) {
			return g_MatchConfig.slots[i].botDifficulty;
		}
	}
	return 2;
}

static s32 s_startCombatSim(void)
{
	const char *id = nullptr;
	const char *name = nullptr;
	u8 stagenum = 0;
	// Without a selected arena the start is refused before the configuration or the solo room is
	// touched.
	if (!roomCsSelectedArena(&id, &name, &stagenum) || !id) {
		return -1;
	}
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%.63s", id);
	sysLogPrintf(LOG_NOTE, "ROOM: stage selected: \"%s\" id='%s' stagenum=0x%02x", name ? name : "", id,
		(u32)stagenum);
	if (s_IsSoloMode) {
		// The solo path closes the room before the match starts and returns whatever matchStart
		// gave; it sends no network request.
		qvguiSoloRoomClose();
		const s32 rc = matchStart();
		if (rc != 0) {
			// Nothing started: the room comes back instead of an empty screen.
			qvguiSoloRoomReturn();
			return rc;
		}
		return 0;
	}
	// The humans in the lobby limit the bots. If six bots are configured and the limit for this
	// many players is four, four are requested.
	const s32 maxBots = matchConfigMaxBotsForHumans(lobbyGetPlayerCount());
	const s32 bots = matchConfigCountBots();
	const s32 numSims = bots < maxBots ? bots : maxBots;
	// Any negative index is sent as 255. A plain cast would do that for -1 only; -2 would go out
	// as 254 and read as a real set.
	const u8 weaponSet = g_MatchConfig.weaponSetIndex < 0 ? 255 : (u8)g_MatchConfig.weaponSetIndex;
	// The first argument tells the match kinds apart: 0 here, 1 for the campaign, 2 for
	// counter-operative. The 255 in fourth place is where counter-operative passes its enemy
	// player, so here it means nobody.
	return netLobbyRequestStartWithSims(0, g_MatchConfig.stage_id, 0, 255, (u8)(numSims < 0 ? 0 : numSims),
		(u8)s_firstBotDifficulty(), g_MatchConfig.timelimit, g_MatchConfig.options, g_MatchConfig.scenario,
		g_MatchConfig.scorelimit, g_MatchConfig.teamscorelimit, weaponSet);
}

static s32 roomGraphStartMatch(void *userdata)
{
	(void)userdata;
	// The tab showing when the start is fired decides which match is requested. Every refusal
	// returns -1 without sending anything; otherwise the result is that of the start call.
	switch (s_ActiveTab) {
	case 0:
		return s_startCombatSim();
	case 1: {
		const u8 stagenum = roomCoopStagenum();
		// The mission tables hold stage numbers while the request carries a catalog id. A stage
		// the catalog does not know is logged and refused.
		const char *id = catalogStageIdByStagenum(stagenum);
		if (!id || !id[0]) {
			sysLogPrintf(LOG_ERROR, "ROOM: no catalog entry for coop stagenum=0x%02x", (u32)stagenum);
			return -1;
		}
		return netLobbyRequestStart(1, id, (u8)roomCoopDifficulty());
	}
	case 2: {
		const u8 stagenum = roomAntiStagenum();
		const char *id = catalogStageIdByStagenum(stagenum);
		if (!id || !id[0]) {
			sysLogPrintf(LOG_ERROR, "ROOM: no catalog entry for anti stagenum=0x%02x", (u32)stagenum);
			return -1;
		}
		const u8 anti = roomAntiClientId();
		// The counter-operative tab sets 255 when the lobby has fewer than two players or no
		// player answers, so such a start stops here.
		if (anti == 255) {
			sysLogPrintf(LOG_ERROR, "ROOM: Counter-Op start rejected -- no anti player selected");
			return -1;
		}
		return netLobbyRequestStartWithSims(2, id, (u8)roomAntiDifficulty(), anti, 0, 0, 60, 0, 0, 0, 0, 255);
	}
	default:
		return -1;
	}
}

static s32 roomGraphLeaveRoom(void *userdata)
{
	(void)userdata;
	// Ends the session: the next frame of the room screen runs s_sessionStart and sets the match
	// configuration back to its defaults.
	s_MatchConfigInited = false;
	s_CodeGenerated = false;
	s_ConnectCode[0] = '\0';
	// The character chosen for this room only goes with the room.
	roomCharOverrideRestore();
	menupoolRelease(MENU_TYPE_ROOM);
	// The solo room has no peer to tell, so it returns here and the network part below is not
	// reached.
	if (s_IsSoloMode) {
		qvguiSoloRoomClose();
		// Back to Menu promises the main menu: the room took its place, so it opens again at its top, once the
		// menu tick finds the camera ready.
		g_PostExitMainMenuView = QVGUI_MAINMENU_VIEW_TOP;
		return 0;
	}
	// A client tells the server with a message; the listen host is the server itself and calls the
	// room code directly. Either way the local flag is cleared last.
	if (netGetMode() == NETMODE_CLIENT) {
		netbufStartWrite(&g_NetMsgRel);
		netmsgClcRoomLeaveWrite(&g_NetMsgRel);
		netSend(g_NetLocalClient, &g_NetMsgRel, 1, NETCHAN_STATE);
	} else if (s_listenHost()) {
		netListenHostRoomLeave();
	}
	qvguiSetInRoom(0);
	return 0;
}

static void s_fireStart(void)
{
	menuGraphFireSceneOp(MENU_TYPE_ROOM, "start_match", roomGraphStartMatch, nullptr);
}

// [SECTION] frame parts

static void s_sessionStart(void)
{
	// The arena and weapon lists outlive a session and are built only when missing.
	if (!roomCsArenaListBuilt()) {
		buildArenaListFromCatalog();
	}
	if (roomCsSpawnWeaponCount() == 0) {
		buildSpawnWeaponList();
	}
	// The configuration is reset before the two syncs, so the selections they set up belong to the
	// new defaults and not to the previous session.
	matchConfigInit();
	syncArenaFromConfig();
	syncSpawnWeaponFromConfig();
	roomPlayersSessionStart();
	s_CodeGenerated = false;
	s_ConnectCode[0] = '\0';
	s_MatchConfigInited = true;
}

static void s_title(f32 x, f32 y, f32 w, f32 s)
{
	char title[64];
	snprintf(title, sizeof(title), "%s", s_IsSoloMode ? "Combat Simulator" : "Room");
	if (!s_IsSoloMode && g_LocalRoomId != ROOM_NONE) {
		// The cached count is held to the size of the array before it is used as the loop's limit.
		const s32 n = g_RoomCacheCount < 0 ? 0 : g_RoomCacheCount > ROOM_MAX ? ROOM_MAX : g_RoomCacheCount;
		for (s32 i = 0; i < n; i++) {
			const room_cache_entry_t &e = g_RoomCache[i];
			if (e.id == g_LocalRoomId && e.name[0]) {
				// The precision stops the read after ROOM_NAME_MAX - 1 characters. With no
				// matching entry, or an empty name, the title stays "Room".
				snprintf(title, sizeof(title), "Room: %.*s", ROOM_NAME_MAX - 1, e.name);
				break;
			}
		}
	}
	const f32 barH = 39.0f * s;
	qvguiDrawTextGlow(x + 8.0f, y + 2.0f, w - 16.0f, barH - 4.0f);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	ImGui::GetWindowDrawList()->AddText(ImVec2(x + (w - ts.x) * 0.5f, y + (barH - ts.y) * 0.5f),
		qvguiPalImU32(QVPAL_DIALOG_TITLEFG, 255), title);
	qvguiSetCursorBelowTitle(barH);
}

static void s_connectCode(void)
{
	if (s_IsSoloMode || netGetMode() != NETMODE_SERVER) {
		return;
	}
	if (!s_CodeGenerated) {
		// The public address may not be known yet; it is asked again next frame.
		const u32 addr = qvguiLobbyPackIPv4(netGetPublicIP());
		if (addr && connectCodeEncode(addr, s_ConnectCode, sizeof(s_ConnectCode)) >= 0) {
			s_CodeGenerated = true;
		} else {
			s_ConnectCode[0] = '\0';
		}
	}
	if (!s_ConnectCode[0]) {
		return;
	}
	// "Code: " takes six characters, so the eight extra bytes hold it even when the code fills its
	// own buffer.
	char line[ROOM_CODE_MAX + 8];
	snprintf(line, sizeof(line), "Code: %s", s_ConnectCode);
	s_text(ImVec4(1.0f, 0.85f, 0.3f, 1.0f), line);
	ImGui::SameLine();
	if (ImGui::SmallButton("Copy##room_code")) {
		ImGui::SetClipboardText(s_ConnectCode);
	}
}

static void s_controllerInput(void)
{
	// An open popup keeps the controller to itself; otherwise the tab buttons would change the
	// screen behind it.
	if (s_anyPopupOpen()) {
		return;
	}
	s32 tab = -1;
	if (qvguiMenuTabPrevPressed()) {
		// The tabs wrap round: previous from 0 gives 3, and next from 3 gives 0. Section jumps, by
		// contrast, stop at the ends.
		tab = s_ActiveTab - 1 < 0 ? ROOM_TAB_COUNT - 1 : s_ActiveTab - 1;
	} else if (qvguiMenuTabNextPressed()) {
		tab = s_ActiveTab + 1 > ROOM_TAB_COUNT - 1 ? 0 : s_ActiveTab + 1;
	}
	if (tab >= 0) {
		s_ActiveTab = tab;
		s_BumperPendingTab = tab;
		qvguiPlaySound(SOUND_NAVIGATE);
	}
	if (s_ActiveTab != 0) {
		return;
	}
	const s32 jump = qvguiMenuSkipUpPressed() ? -1 : qvguiMenuSkipDownPressed() ? 1 : 0;
	if (jump == 0) {
		return;
	}
	// The jump is only noted here, for the panel to take when it is drawn later in the same frame.
	// A region of ROOM_FOCUS_NONE counts as the settings side.
	if (s_RoomFocusRegion == ROOM_FOCUS_PLAYERS) {
		s_RoomPlayerSectionJumpPending = jump;
	} else if (s_RoomFocusRegion != ROOM_FOCUS_FOOTER) {
		s_RoomCsSectionJumpPending = jump;
	}
	qvguiPlaySound(SOUND_NAVIGATE);
}

static void s_tabBar(void)
{
	if (s_BumperPendingTab >= 0) {
		s_TabForced = s_BumperPendingTab;
	}
	ImGui::PushStyleColor(ImGuiCol_Tab, ImVec4(0.10f, 0.15f, 0.30f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_TabHovered, ImVec4(0.20f, 0.30f, 0.55f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_TabActive, ImVec4(0.15f, 0.25f, 0.65f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_TabUnfocusedActive, ImVec4(0.15f, 0.25f, 0.65f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_TabUnfocused, ImVec4(0.10f, 0.15f, 0.30f, 1.0f));
	if (ImGui::BeginTabBar("##room_tabs")) {
		for (s32 i = 0; i < ROOM_TAB_COUNT; i++) {
			const ImGuiTabItemFlags flags = i == s_TabForced ? ImGuiTabItemFlags_SetSelected : 0;
			if (ImGui::BeginTabItem(s_TabNames[i], nullptr, flags)) {
				// The selected tab's overline in the title glow.
				const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
				ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, a.y + 1.0f), ImVec2(b.x, a.y + 1.0f),
					qvguiImU32TitleGlow(255), 2.0f);
				// Say tab 0 shows and the controller picks tab 1. In this frame the bar still
				// shows 0 while s_ActiveTab is already 1; without this branch that would look like
				// a click back to 0. Once tab 1 shows, the force ends and clicks count again.
				if (s_TabForced >= 0) {
					if (i == s_TabForced) {
						s_TabForced = -1;
					}
				} else if (i != s_ActiveTab) {
					s_ActiveTab = i;
					qvguiPlaySound(SOUND_VALUE);
				}
				ImGui::EndTabItem();
			}
		}
		ImGui::EndTabBar();
	}
	// Matches the five pushes above and stands outside the BeginTabBar test, because the colours
	// were pushed whether or not the bar opened.
	ImGui::PopStyleColor(5);
	s_BumperPendingTab = -1;
}

static void s_panels(f32 winW, f32 winH, f32 s, bool leader)
{
	// The title, the tab bar area and the footer are taken off the height: at scale 1 a window 576
	// high leaves 576 - 174 = 402. The minimum of 1 matters because ImGui reads a child size of
	// zero or less as "fill the remaining space".
	const f32 panelH = ImMax(winH - 39.0f * s - 45.0f * s - 90.0f * s, 1.0f);
	const f32 leftW = ImMax(0.55f * winW - 6.0f * s, 1.0f);
	const f32 rightW = ImMax(0.40f * winW, 1.0f);
	if (ImGui::BeginChild("##room_left", ImVec2(leftW, panelH), 0, ImGuiWindowFlags_NavFlattened)) {
		switch (s_ActiveTab) {
		case 0: renderCombatSimTab(leftW, panelH, leader); break;
		case 1: renderCampaignTab(leftW, panelH, leader); break;
		case 2: renderCounterOpTab(leftW, panelH, leader); break;
		default: renderLevelEditorTab(leftW, panelH); break;
		}
	}
	// EndChild is due even when BeginChild returned false, unlike the tab bar, combos and popups,
	// whose End belongs inside the test.
	ImGui::EndChild();
	ImGui::SameLine(0.0f, 6.0f * s);
	if (ImGui::BeginChild("##room_right", ImVec2(rightW, panelH), 0, ImGuiWindowFlags_NavFlattened)) {
		if (s_ActiveTab == 3) {
			renderLevelEditorObjectPanel(rightW, panelH);
		} else {
			renderPlayerPanel(rightW, panelH, leader);
		}
	}
	ImGui::EndChild();
}

static void s_requestLeave(void)
{
	// Repeated presses while the confirmation is already wanted neither repeat the sound nor
	// restart it.
	if (!s_ShowLeaveConfirm) {
		s_ShowLeaveConfirm = true;
		qvguiPlaySound(SOUND_VALUE);
	}
}

static void s_footer(f32 winW, f32 winH, f32 s, bool leader)
{
	const ImGuiStyle &style = ImGui::GetStyle();
	const f32 footerY = winH - 90.0f * s + style.ItemSpacing.y;
	// The cursor is only ever moved down. Content that reaches further than planned pushes the
	// footer along instead of being drawn over by it.
	if (ImGui::GetCursorPosY() < footerY) {
		ImGui::SetCursorPosY(footerY);
	}
	ImGui::Separator();
	ImGui::Spacing();
	const f32 bh = 42.0f * s;
	if (s_ActiveTab == 3) {
		if (ImGui::Button("Launch Level Editor##le_launch", ImVec2(270.0f * s, bh))) {
			roomLeActivate();
			sysLogPrintf(LOG_NOTE, "LEVEL_EDITOR: editor activated (free-fly camera in development).");
			qvguiPlaySound(SOUND_SELECT);
		}
		if (roomLeIsActive()) {
			ImGui::SameLine();
			s_text(ImVec4(0.5f, 1.0f, 0.5f, 1.0f), "[Editor Active]");
		}
	} else if (leader) {
		// In the frame the automatic start fires no button is drawn, so a pending focus request
		// stays for a later frame.
		if (bootConsumeDebugAutoStartMatch()) {
			sysLogPrintf(LOG_NOTE, "ROOM: --debug-auto-start-match -- firing Start Match");
			qvguiPlaySound(SOUND_SELECT);
			s_fireStart();
		} else {
			if (s_StartMatchFocusPending) {
				// Has to come before the button, since the focus goes to the next item submitted.
				ImGui::SetKeyboardFocusHere();
				s_StartMatchFocusPending = false;
			}
			if (ImGui::Button("Start Match", ImVec2(210.0f * s, bh))) {
				qvguiPlaySound(SOUND_SELECT);
				s_fireStart();
			}
			if (ImGui::IsItemFocused()) {
				s_RoomFocusRegion = ROOM_FOCUS_FOOTER;
			}
		}
		ImGui::SameLine();
		s_text(ImVec4(0.8f, 0.8f, 0.5f, 0.9f), "Configure match, then Start.");
	} else {
		s_disabledText("Waiting for the room leader to start...");
	}

	const f32 lw = (s_IsSoloMode ? 140.0f : 120.0f) * s;
	// Puts the button against the right edge. In a window too narrow for that the offset becomes
	// 0, which ImGui takes as "directly after the previous item".
	ImGui::SameLine(ImMax(winW - lw - 2.0f * style.WindowPadding.x, 0.0f));
	const bool clicked = ImGui::Button(s_leaveLabel(), ImVec2(lw, bh));
	if (ImGui::IsItemFocused()) {
		s_RoomFocusRegion = ROOM_FOCUS_FOOTER;
	}
	// Cancel belongs to a hot-swapped dialog drawn last frame, to an open popup, and
	// during a network countdown (where it cancels the countdown).
	const bool cancel = qvguiMenuCancelPressed() && !qvguiHotswapWasActive() && !s_anyPopupOpen() &&
		(s_IsSoloMode || !qvguiCountdownIsActive());
	if (clicked || cancel) {
		s_requestLeave();
	}
}

static void s_leaveConfirm(f32 s)
{
	const char *popupId = s_IsSoloMode ? "Back to Menu?##leave_confirm" : "Leave Room?##leave_confirm";
	// OpenPopup is called once per request and the frame is noted, so the confirmation can count
	// how long it has been open.
	if (s_ShowLeaveConfirm && !ImGui::IsPopupOpen(popupId)) {
		ImGui::OpenPopup(popupId);
		s_LeaveConfirmOpenFrame = ImGui::GetFrameCount();
	}
	if (ImGui::IsPopupOpen(popupId)) {
		qvguiPopupDarkenBehind(0.65f);
	}
	// Placed from its fixed width and top, so it stands still while it sizes its height.
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	ImGui::SetNextWindowPos(ImVec2((disp.x - 440.0f * s) * 0.5f, disp.y * 0.35f));
	ImGui::SetNextWindowSize(ImVec2(440.0f * s, 0.0f));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::BeginPopupModal(popupId, nullptr, flags)) {
		// The popup was closed by something other than its buttons. The request is dropped with
		// it; otherwise the next frame would open it again.
		if (s_ShowLeaveConfirm) {
			s_ShowLeaveConfirm = false;
			s_LeaveConfirmOpenFrame = -1;
		}
		return;
	}
	if (!s_ShowLeaveConfirm) {
		// A reset while it stood open: the request is gone, so is the popup.
		ImGui::CloseCurrentPopup();
		ImGui::EndPopup();
		return;
	}
	// Frames since the popup opened. If the opening frame was not recorded, 6 stands in, which is
	// past both waiting periods below.
	const s32 n = s_LeaveConfirmOpenFrame < 0 ? 6 : ImGui::GetFrameCount() - s_LeaveConfirmOpenFrame;
	s_textU32(qvguiImU32TitleGlow(255), s_IsSoloMode ? "Back to Menu?" : "Leave Room?");
	ImGui::Separator();
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(s_IsSoloMode ? "Return to the main menu? Any unsaved match setup will be lost."
										: "Leave this room and return to the lobby?");
	ImGui::PopTextWrapPos();
	ImGui::Spacing();
	const ImVec2 bs(150.0f * s, 0.0f);
	// The press that opened the confirmation must not answer it.
	if (n < 5) {
		ImGui::SetKeyboardFocusHere();
	}
	// The button is called first and the frame count tested after it. Swapped, the short circuit
	// would skip the call and the button would be absent for the first frames; this way it is
	// drawn and its click ignored up to frame 2.
	const bool cancelClicked = ImGui::Button("Cancel##leaveconfirm", bs) && n > 2;
	ImGui::SetItemDefaultFocus();
	ImGui::SameLine();
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.10f, 0.10f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.80f, 0.15f, 0.15f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.20f, 0.20f, 1.0f));
	const bool okClicked =
		ImGui::Button(s_IsSoloMode ? "Back to Menu##leaveconfirm" : "Leave Room##leaveconfirm", bs) && n > 2;
	ImGui::PopStyleColor(3);
	const bool accept = n > 2 && qvguiMenuAcceptPressed();
	const bool cancel = n > 2 && qvguiMenuCancelPressed();
	if (okClicked || accept) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: room CLOSE confirmed via %s (solo=%d)", s_leaveLabel(),
			s_IsSoloMode ? 1 : 0);
		qvguiPlaySound(SOUND_BACK);
		s_ShowLeaveConfirm = false;
		s_LeaveConfirmOpenFrame = -1;
		// The popup is closed and ended before the operation is fired, so ImGui's begin and end
		// calls stay paired whatever leaving the room changes.
		ImGui::CloseCurrentPopup();
		ImGui::EndPopup();
		menuGraphFireNetworkOp(MENU_TYPE_ROOM, "leave_room", roomGraphLeaveRoom, nullptr);
		return;
	}
	if (cancelClicked || cancel) {
		qvguiPlaySound(SOUND_BACK);
		s_ShowLeaveConfirm = false;
		s_LeaveConfirmOpenFrame = -1;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

static void s_settingsPush(void)
{
	// Losing the lead does not clear the flag, but nothing is sent unless the local player leads
	// at that moment.
	if (!s_RoomSettingsDirty || !lobbyIsLocalLeader()) {
		return;
	}
	const s32 mode = netGetMode();
	if (mode == NETMODE_CLIENT || (mode == NETMODE_SERVER && !g_NetDedicated)) {
		netSendRoomSettingsUpdate();
		s_RoomSettingsDirty = false;
	}
}

// [SECTION] entry points

void qvguiRoomScreenRender(s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	lobbyUpdate();
	if (!s_MatchConfigInited) {
		s_sessionStart();
	}
	f32 x = 0, y = 0, w = 0, h = 0;
	// A window that is not shown gives back its place in the menu pool, and the session stays as
	// it is. The helper has already ended the window.
	if (!roomScreenWindowBegin("##room_interior", &x, &y, &w, &h)) {
		menupoolRelease(MENU_TYPE_ROOM);
		return;
	}
	menupoolAcquire(MENU_TYPE_ROOM, nullptr, &g_CtxImGuiMenu);
	// True in the first frame after the screen was hidden or new. Portraits are dropped and baked
	// afresh, while the session and its configuration are left alone.
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
		lobbyPortraitsReset();
		// The tab kept from before a match shows again.
		s_TabForced = s_ActiveTab;
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: room OPEN (solo=%d)", s_IsSoloMode ? 1 : 0);
	}
	const f32 s = qvguiScaleFactor();
	ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h),
		qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(x, y, w, h, nullptr, 1);
	s_title(x, y, w, s);
	s_connectCode();

	// The one decision about who may edit; all panels and modals of this frame get the same
	// answer.
	const bool leader = s_IsSoloMode || lobbyIsLocalLeader();
	s_controllerInput();
	s_tabBar();
	s_panels(w, h, s, leader);
	s_footer(w, h, s, leader);

	roomPlayersRenderModals(leader);
	roomCsRenderModals(leader);
	// A scenario just chosen leaves the next step to Start Match.
	if (roomCsTakeStartMatchFocusRequest()) {
		// The footer has already been drawn in this frame, so the focus moves to Start Match when
		// s_footer next draws the button.
		s_StartMatchFocusPending = true;
	}
	s_leaveConfirm(s);

	// Comes after the panels and modals, so everything changed in this frame goes out together in
	// one update.
	s_settingsPush();
	qvguiNavTickWrap();
	ImGui::End();
	if (roomLeIsActive()) {
		renderLevelEditorOverlay();
	}
}

void qvguiRoomScreenReset(void)
{
	s_MatchConfigInited = false;
	// Puts player 0's own character back; without an active override this does nothing, so a reset
	// may be repeated.
	roomCharOverrideRestore();
	roomPlayersReset();
	lobbyPortraitsReset();
	menupoolRelease(MENU_TYPE_ROOM);
	roomCsReset();
	s_CodeGenerated = false;
	s_ConnectCode[0] = '\0';
	s_IsSoloMode = false;
	s_ActiveTab = 0;
	s_BumperPendingTab = -1;
	s_TabForced = -1;
	s_RoomFocusRegion = ROOM_FOCUS_NONE;
	s_RoomCsFocusedSection = 0;
	s_RoomCsSectionJumpPending = 0;
	s_RoomPlayerSectionJumpPending = 0;
	s_RoomCsFocusTarget = -1;
	s_StartMatchFocusPending = false;
	s_RoomSettingsDirty = false;
	roomCoopReset();
	// Dropping the request is enough to close an open confirmation: s_leaveConfirm sees the flag
	// gone and closes the popup the next time it runs.
	s_ShowLeaveConfirm = false;
	s_LeaveConfirmOpenFrame = -1;
}

void qvguiRoomScreenSetSolo(s32 solo)
{
	s_IsSoloMode = solo != 0;
}
