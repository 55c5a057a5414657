#ifndef QV_QVGUI_MENU_ROOM_INTERNAL_H
#define QV_QVGUI_MENU_ROOM_INTERNAL_H
/*
 * What the room screen's files share: the frame (qvgui_menu_room.cpp), the
 * player panel (qvgui_menu_room_players.cpp), the combat simulator tab
 * (qvgui_menu_room_cs.cpp), the campaign and counter-operative tabs
 * (qvgui_menu_room_coop.cpp) and the level editor tab
 * (qvgui_menu_room_le.cpp); the social lobby (qvgui_menu_lobby.cpp) shares
 * the frame's window. Each file keeps its own state static and
 * answers the others through these calls; each has a reset the frame's
 * qvguiRoomScreenReset runs.
 */
#include "types.h"

enum RoomFocusRegion {
	ROOM_FOCUS_NONE = 0,
	ROOM_FOCUS_SETTINGS = 1,
	ROOM_FOCUS_PLAYERS = 2,
	ROOM_FOCUS_FOOTER = 3,
};

enum RoomCsSection {
	ROOM_CS_ARENA = 0,
	ROOM_CS_SCENARIO = 1,
	ROOM_CS_LIMITS = 2,
	ROOM_CS_WEAPONS = 3,
	ROOM_CS_OPTIONS = 4,
	ROOM_CS_SECTION_COUNT = 5,
};

enum TeamSortMode {
	TEAMSORT_CUSTOM = 0,
	TEAMSORT_TWO_TEAMS = 1,
	TEAMSORT_THREE_TEAMS = 2,
	TEAMSORT_FOUR_TEAMS = 3,
	TEAMSORT_HUMANS_VS_SIMS = 4,
	TEAMSORT_HUMAN_SIM_PAIRS = 5,
	TEAMSORT_COUNT_ = 6,
};

// [SECTION] frame (qvgui_menu_room.cpp)

/* The window of the room and lobby screens where the menu screens stand, behind the lobby layer's own windows
 * (server and host info, the mod download prompt): it takes focus without coming to the front. False (and
 * ended) when ImGui skips it. */
bool roomScreenWindowBegin(const char *id, f32 *x, f32 *y, f32 *w, f32 *h);
/* ImGui::BeginCombo that the item recorder knows by its id ("##x" as "x"), for scripts and tests finding it. */
bool roomBeginCombo(const char *id, const char *preview);
/* The room is a local one (s_IsSoloMode). */
bool roomIsSolo(void);
/* The room settings changed and go to the server on the frame's push. */
void roomMarkSettingsDirty(void);
bool roomSettingsDirty(void);
/* Takes the pending jump inside the player list (-1, 0 or +1) and clears it. */
s32 roomTakePlayerSectionJump(void);

void roomRememberFocusedRegion(RoomFocusRegion region);
RoomFocusRegion roomFocusedRegion(void);
void roomRememberFocusedPlayerRow(void);
bool roomContextPopupRequestedForLastItem(void);
void roomCsHandlePendingSectionJump(void);
void roomCsSectionPrepareFocus(s32 section);
void roomCsSectionTrackLastItem(s32 section);

void roomCharOverrideCaptureIfNeeded(void);
void roomCharOverrideRestore(void);
bool roomCharOverrideActive(void);

void lobbyPortraitsReset(void);
void lobbyPortraitsSync(s32 humanCount);
void lobbyPortraitsTick(s32 humanCount);
/* The baked portrait of lobby player slot 0-7 (0 for none) and its fade-in alpha. */
u32 lobbyPortraitTexture(s32 slot, f32 *alpha);

// [SECTION] player panel (qvgui_menu_room_players.cpp)

void renderPlayerPanel(f32 panelW, f32 panelH, bool isLeader);
void botSelectClear(void);
void botSelectSet(s32 idx);
void botSelectToggle(s32 idx);
s32 botSelectFirst(void);
s32 botSelectCount(void);
void applyTeamSort(s32 mode);
s32 countBots(void);
s32 getLeadSimType(void);
void initBotTraits(void);
void rebuildBotPresetCache(void);
/* First frame of a room session: selection cleared, no anchor, sort Custom. */
void roomPlayersSessionStart(void);
/* The panel's part of qvguiRoomScreenReset (selection, sort, name buffer,
 * Bot Settings closed with slot -1 and the advanced view off, presets
 * dirty, traits re-initialised, the change-character modal's pending
 * character and open flag cleared). */
void roomPlayersReset(void);
/* The Bot Settings modal, drawn by the frame after the panels. */
void roomPlayersRenderModals(bool isLeader);
/* Portrait bakes wait while these hold: the hover preview owns the renderer. */
bool roomBotSettingsRequested(void);
bool roomHumanRowHovered(void);

// [SECTION] combat simulator tab (qvgui_menu_room_cs.cpp)

void renderCombatSimTab(f32 panelW, f32 panelH, bool leader);
void buildArenaListFromCatalog(void);
void syncArenaFromConfig(void);
void buildSpawnWeaponList(void);
void syncSpawnWeaponFromConfig(void);
bool roomCsArenaListBuilt(void);
s32 roomCsArenaCount(void);
s32 roomCsSpawnWeaponCount(void);
/* The selected arena for Start Match: false with an empty list. */
bool roomCsSelectedArena(const char **id, const char **name, u8 *stagenum);
/* Save Scenario, Load Scenario and its delete confirmation, drawn by the frame after the Bot Settings modal. */
void roomCsRenderModals(bool leader);
/* True once after a scenario was chosen: the frame then moves keyboard focus to Start Match. */
bool roomCsTakeStartMatchFocusRequest(void);
/* The tab's part of qvguiRoomScreenReset (arena list freed with its counts
 * and section starts, selected arena 0, spawn weapon 0, scenario requests,
 * name buffer, file count, status, delete confirmation with frame -1). */
void roomCsReset(void);

// [SECTION] campaign and counter-operative tabs (qvgui_menu_room_coop.cpp)

void renderCampaignTab(f32 panelW, f32 panelH, bool leader);
void renderCounterOpTab(f32 panelW, f32 panelH, bool leader);
/* The chosen mission's stage number and difficulty index of each tab, and the counter-operative client (255 none). */
u8 roomCoopStagenum(void);
s32 roomCoopDifficulty(void);
u8 roomAntiStagenum(void);
s32 roomAntiDifficulty(void);
u8 roomAntiClientId(void);
/* Mission and difficulty indexes 0, counter-operative player index 0 with client 255. */
void roomCoopReset(void);

// [SECTION] level editor tab (qvgui_menu_room_le.cpp)

void renderLevelEditorTab(f32 panelW, f32 panelH);
void renderLevelEditorObjectPanel(f32 panelW, f32 panelH);
/* Drawn by the frame after its window; nothing while the overlay is not active. */
void renderLevelEditorOverlay(void);
/* The catalog list for the chosen type filter (every type 1-31 for "All"), at most 512 entries. */
void leBuildCatalog(void);
/* The catalog walk's callback: adds the entry's id and type while the list has room. */
void leCatalogCollect(const struct asset_entry *entry, void *userdata);
bool roomLeIsActive(void);
/* Launch Level Editor: the overlay active, its spawned objects and selection
 * cleared. The footer that calls it logs the activation and plays its sound. */
void roomLeActivate(void);
/* The editor back to its first state (filter, search, list, records, overlay
 * off). Not part of qvguiRoomScreenReset: the editor's filter, search, list
 * and records survive room sessions. */
void roomLeReset(void);

#endif
