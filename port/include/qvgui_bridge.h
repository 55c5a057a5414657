#ifndef QV_QVGUI_BRIDGE_H
#define QV_QVGUI_BRIDGE_H
/*
 * The GUI bridge: plain getters and setters through which GUI screens read
 * and change game state instead of reaching into the game's records. Every
 * player number is checked: 0 to 15 name a multiplayer player
 * configuration; anything else is ignored or reads as empty or 0. Texts
 * point into game-owned storage and stay valid until it changes. Main
 * thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] player configurations
/* At most 14 characters, always terminated. */
void mpPlayerConfigSetName(s32 player, const char *name);
const char *mpPlayerConfigGetName(s32 player);
/* Stores both ids (at most 63 characters; null reads as empty) and takes
 * the multiplayer head and body numbers from their catalog entries, 0 when
 * an id names no head or body with a multiplayer index. */
void mpPlayerConfigSetHeadBody(s32 player, const char *headId, const char *bodyId);
void mpPlayerConfigSetHeadId(s32 player, const char *id);
void mpPlayerConfigSetBodyId(s32 player, const char *id);
const char *mpPlayerConfigGetHeadId(s32 player);
const char *mpPlayerConfigGetBodyId(s32 player);
u8 mpPlayerConfigGetHead(s32 player);
u8 mpPlayerConfigGetBody(s32 player);

// [SECTION] network status
/* 0 none, 1 server, 2 client. */
s32 netGetMode(void);
s32 netGetNumClients(void);
s32 netGetMaxClients(void);
u32 netGetServerPort(void);
/* The UPnP address, else STUN's, else the address an HTTP lookup found.
 * The lookup runs once per run on a worker; until it answers this is empty
 * and the frame never waits for it. */
const char *netGetPublicIP(void);
s32 netLocalClientInLobby(void);
/* The peer's latency in milliseconds; 0 for a free slot or no peer. */
u32 netGetClientPing(s32 clientId);
/* Server only, a used slot with a peer: logs and disconnects it. */
void netServerKickClient(s32 clientId, const char *reason);
s32 netRecentServerGetCount(void);
/* 1 and the fields (any null out pointer skipped; the address cut to fit
 * and terminated), 0 for a bad index. */
s32 netRecentServerGetInfo(s32 index, char *addr, s32 addrSize, u8 *outFlags, u8 *outNumClients,
	u8 *outMaxClients, s32 *outOnline);

// [SECTION] lobby clients and players
/* The lobby index counts the used client slots in slot order. */
s32 netLobbyGetClientCount(void);
s32 netLobbyGetClientState(s32 index);
/* "Player" when the name is empty, "???" when there is no such client. */
const char *netLobbyGetClientName(s32 index);
u8 netLobbyGetClientHead(s32 index);
u8 netLobbyGetClientBody(s32 index);
u8 netLobbyGetClientTeam(s32 index);
s32 netLobbyIsLocalClient(s32 index);

typedef struct lobbyplayer_view {
	u8 active;
	u8 isLeader;
	u8 isReady;
	u8 team;
	char name[32];
	s32 isLocal;
	s32 state;
	u8 clientId;
} lobbyplayer_view;

s32 lobbyGetPlayerCount(void);
/* 1 and the view filled; 0 for a bad index, a null view or an inactive player. */
s32 lobbyGetPlayerInfo(s32 index, lobbyplayer_view *out);
const char *lobbyGetPlayerHeadId(s32 index);
const char *lobbyGetPlayerBodyId(s32 index);

// [SECTION] lobby requests
/* 0 when asked; -1 not a listen server or client, or no local client; -2
 * the local client is not in the lobby yet; -3 the stage id names no arena
 * or map. A listen server hands the message to its own handler. */
s32 netLobbyRequestStartWithSims(u8 gamemode, const char *stageId, u8 difficulty, u8 antiClientId, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSetIndex);
s32 netLobbyRequestStart(u8 gamemode, const char *stageId, u8 difficulty);
s32 netLobbyRequestCancel(void);

// [SECTION] match countdown and cancellation
s32 qvguiCountdownIsActive(void);
s32 qvguiCountdownGetSecs(void);
void qvguiCountdownReset(void);
s32 qvguiCancelledIsActive(void);
const char *qvguiCancelledGetName(void);
void qvguiCancelledClear(void);

// [SECTION] match setup, pause and HUD
u32 qvguiPauseGetOptions(void);
u8 qvguiPauseGetScenario(void);
u8 qvguiPauseGetStagenum(void);
u8 qvguiPauseGetTimelimit(void);
u8 qvguiPauseGetScorelimit(void);
s32 qvguiPauseGetPaused(void);
void qvguiMpSetupSetArena(u8 stagenum, const char *stageId);
const char *qvguiMpSetupGetStageId(void);
u64 qvguiPauseGetChrSlots(void);
s32 qvguiPauseGetNormMplayerIsRunning(void);
void qvguiPauseSetPlayerAborted(void);
/* "Unknown" when no arena has the stage number, "???" when it has no text. */
const char *qvguiPauseGetStageName(s32 stagenum);
s32 qvguiHudGetTimeLimitTicks(void);
s32 qvguiHudGetScoreLimit(void);
s32 qvguiHudGetTeamScoreLimit(void);
s32 qvguiHudIsTeamsEnabled(void);
/* The team table (0xRRGGBBAA); a team of 8 or more reads as 7. */
u32 qvguiHudGetTeamColor(s32 team);
const char *qvguiHudGetTeamName(s32 team);
s32 qvguiHudIsRadarVisible(void);
/* 1 and the radar's box in fractions of the view, or 0 with all four 0. */
s32 qvguiHudGetRadarRect(f32 *x, f32 *y, f32 *w, f32 *h);

// [SECTION] team names and player setup
/* The saved 12-character record (may end in a newline); 8 or more reads as 0. */
const char *qvguiMppGetTeamName(s32 team);
/* Up to the newline, at most 11 characters and size - 1, terminated. */
void qvguiMpsTeamNameGet(s32 team, char *buf, s32 size);
/* Team 0 to 7: at most 11 characters, a shorter name ends in a newline. */
void qvguiMpsTeamNameSet(s32 team, const char *text);
void qvguiPcMpSetShowPresets(s32 on);
s32 qvguiPcMpGetShowPresets(void);
u8 qvguiPcPlayerConfigGetTitle(void);
/* 0 kill-master, 1 headshot, 2 accuracy, 3 survivor; anything else 0. */
s32 qvguiPcPlayerConfigGetMedalCount(s32 which);

// [SECTION] end of mission and match
s32 qvguiEndscreenGetPlacementIndex(void);
const char *qvguiEndscreenGetTitle(void);
s32 qvguiEndscreenTitleChanged(void);
const char *qvguiEndscreenGetWeaponOfChoiceName(void);
const char *qvguiEndscreenGetAward1(void);
const char *qvguiEndscreenGetAward2(void);
u32 qvguiEndscreenGetMedals(void);
/* 0 not a challenge, 1 complete, 2 not complete, 3 cheats active. */
s32 qvguiEndscreenGetChallengeStatus(void);
s32 qvguiEndscreenGetDifficulty(void);
const char *qvguiEndscreenGetCheatTimedName(void);
const char *qvguiEndscreenGetCheatComplName(void);
s32 qvguiEndscreenHasNextMission(void);
/* "Credits" on the final campaign stage, else "Next Mission". */
const char *qvguiEndscreenNextMissionLabel(void);
void qvguiEndscreenStartMission(void);
void qvguiEndscreenNextMission(void);
void qvguiEndscreenExitToMainMenu(void);
void qvguiEndscreenExitToRoom(void);

// [SECTION] training modes (each family keeps its selected slot; negative stores 0)
s32 qvguiTrFrNumWeaponsAvailable(void);
s32 qvguiTrFrWeaponBySlot(s32 slot);
const char *qvguiTrFrWeaponName(s32 weaponnum);
const char *qvguiTrFrWeaponCatalogId(s32 weaponnum);
u8 qvguiTrFrWeaponScoreTier(s32 weaponnum);
s32 qvguiTrFrWeaponFilenum(s32 weaponnum);
s32 qvguiTrFrGetSlot(void);
void qvguiTrFrSetSlot(s32 slot);
const char *qvguiTrFrWeaponDescription(void);
s32 qvguiTrFrIsInTraining(void);

s32 qvguiTrBioNumChr(void);
s32 qvguiTrBioNumMisc(void);
const char *qvguiTrBioChrName(s32 slot);
const char *qvguiTrBioMiscName(s32 slot);
s32 qvguiTrBioGetSlot(void);
void qvguiTrBioSetSlot(s32 slot);
const char *qvguiTrBioChrAge(void);
const char *qvguiTrBioChrRace(void);
const char *qvguiTrBioChrDescription(void);
const char *qvguiTrBioMiscDescription(void);
/* Both null first; the selected bio's multiplayer body and its default head. */
void qvguiTrBioGetCurrentChrCatalogIds(const char **outHeadId, const char **outBodyId);

s32 qvguiTrDtNumAvailable(void);
s32 qvguiTrDtWeaponBySlot(s32 slot);
const char *qvguiTrDtDeviceName(s32 slot);
s32 qvguiTrDtGetSlot(void);
void qvguiTrDtSetSlot(s32 slot);
const char *qvguiTrDtCurrentDescription(void);
const char *qvguiTrDtCurrentWeaponCatalogId(void);
s32 qvguiTrDtCurrentWeaponFilenum(void);
s32 qvguiTrDtIsInTraining(void);

s32 qvguiTrHtGetSlot(void);
void qvguiTrHtSetSlot(s32 slot);
const char *qvguiTrHtCurrentDescription(void);
s32 qvguiTrHtIsInTraining(void);
s32 qvguiTrHtCurrentWeaponFilenum(void);
const char *qvguiTrHtCurrentWeaponCatalogId(void);

s32 qvguiTrHangarNumTotal(void);
s32 qvguiTrHangarNumLocations(void);
s32 qvguiTrHangarGetSlot(void);
void qvguiTrHangarSetSlot(s32 slot);
s32 qvguiTrHangarSlotIsLocation(s32 slot);
const char *qvguiTrHangarSlotName(s32 slot);
const char *qvguiTrHangarCurrentFullName(void);
const char *qvguiTrHangarCurrentSubheading(void);
const char *qvguiTrHangarCurrentDescription(void);
s32 qvguiTrHangarCurrentVehicleFilenum(void);
const char *qvguiTrHangarCurrentVehicleCatalogId(void);
/* The model file number of vehicle bio index (14 on), 0 for any other. */
s32 qvguiTrHangarVehicleFilenum(s32 bioindex);

// [SECTION] control options
s32 qvguiCdGetControlMode(s32 player);
void qvguiCdSetControlMode(s32 player, s32 mode);
s32 qvguiCdGetPlayerOption(u32 bit);
void qvguiCdSetPlayerOption(u32 bit, s32 on);
s32 qvguiCdGetAimControl(void);
void qvguiCdSetAimControl(s32 value);

// [SECTION] HUD services
typedef struct qvguiSubtitleEntry {
	const char *text;
	u32 textcolour;
	u32 glowcolour;
	u8 opacity;
	u8 is_cutscene;
	u8 reserved[2];
} qvguiSubtitleEntry;

/* The subtitles to draw for the current player, in table order. */
s32 qvguiSubtitlesSnapshot(qvguiSubtitleEntry *out, s32 capacity);
s32 qvguiCiIntroBlocksInteractPrompt(void);
s32 qvguiCutsceneSkipPromptShouldRender(void);
s32 qvguiCutsceneSkipPromptPlayer(void);

// [SECTION] radial quick menu (each call looks at the current player's)
s32 qvguiActiveMenuIsOpen(void);
s32 qvguiActiveMenuShouldSkipLegacyWheel(void);
s32 qvguiActiveMenuRadialIsEditMode(void);
void qvguiActiveMenuRadialMapGameToScreen(f32 gx, f32 gy, f32 winW, f32 winH, f32 *outX, f32 *outY);
/* Slot 0 to 8: its centre on the window, flags, label and visual mode; 0 for a bad slot. */
s32 qvguiActiveMenuRadialQuerySlot(s32 slot, f32 winW, f32 winH, f32 *outX, f32 *outY, u32 *outFlags, char *label,
	s32 labelSize, s32 *outVisualMode);
f32 qvguiActiveMenuRadialGetAlphaFrac(void);
f32 qvguiActiveMenuRadialGetSlotWidthPx(f32 winW);
s32 qvguiActiveMenuRadialIsCramped(void);
s32 qvguiActiveMenuRadialGetSlotNum(void);
void qvguiActiveMenuRadialGetSelectionCenterScreen(f32 winW, f32 winH, f32 *outX, f32 *outY);
void qvguiActiveMenuRadialGetOuterDiamondScreen(f32 winW, f32 winH, f32 outX[4], f32 outY[4]);
s32 qvguiActiveMenuRadialGetLocalPlayerCount(void);
void qvguiActiveMenuRadialGetSelectionPulseRGBA(u8 *r, u8 *g, u8 *b, u8 *a);

// [SECTION] console menu diagnostics
struct menudialogdef;
/* "?" for null, a literal or language title, "<dynamic title>" otherwise. */
const char *qvguiDebugResolveLegacyDialogTitle(const struct menudialogdef *def);
/* The viewing player's console menu stack as text; a size below 32 does nothing. */
void qvguiDebugFormatLegacyMenuInfo(char *buf, s32 size);

#ifdef __cplusplus
}
#endif

#endif
