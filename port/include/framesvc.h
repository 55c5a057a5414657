#ifndef QV_FRAMESVC_H
#define QV_FRAMESVC_H
/*
 * What the main loop, the frame scheduler, the video facade and the
 * on-screen console call of subsystems and modules that are not built yet.
 * Their least forms (STANDIN) live in two files:
 *   - port/src/boot/frame_standins.cpp (core library): what the video facade
 *     reads of networking;
 *   - port/src/boot/qvmain_standins.cpp (frame library): everything else.
 * Whoever builds a module moves its block into the module's own header and
 * deletes the stand-ins from those files.
 */
#include "types.h"
#include "connectcode.h"
#include "launchsvc.h" /* g_MissionConfig, g_MpSetup */
#include "autocampaign.h"
#include "oslib.h"
/* Input devices, scene events and controller sampling have their own headers. */
#include "input.h"
#include "lib/joy.h"
#include "scene.h"
/* The menu state (g_MenuData) the scheduler reads. */
#include "game/menu.h"
/* Presence, the social hub and chat. */
#include "chat.h"
#include "presence.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;

// [SECTION] networking (frame_standins.cpp)

extern s32 g_NetMode; /* 0 no session, 1 server, 2 client */
extern s32 g_NetMaxClients;
extern s32 g_NetNumClients;
extern u32 g_NetServerPort;
s32 netUpnpIsActive(void);
/* The gateway's external IPv4 address as dotted text ("" while unknown). */
const char *netUpnpGetExternalIP(void);
/* connectCodeEncode: connectcode.h (first octet in the lowest byte). */

// [SECTION] networking and online services, per frame (qvmain_standins.cpp)

extern s32 g_NetDebugDraw;
void netStartFrame(void);
void netEndFrame(void);
Gfx *netDebugRender(Gfx *gdl);
void netServerStageEnd(void);
void p2pTick(void);
/* presenceTick, chatTick: presence.h, chat.h. */
void groupSessionTick(void);
void fileTransferTick(void);
void spectatorTick(void);
void theaterTick(void);
void listeningRoomTick(void);
void shareTick(void);
void voiceTick(void);
void discordTick(void);
/* Presence's states and local state: presence.h. */
/* The match-content manifest and its stage transitions. */
#include "manifest.h"

// [SECTION] scenario graphs

s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *source);

// [SECTION] stage lifecycle

/* The stage's 60 Hz frame counter. */
extern s32 g_lv_frame60;
void filesInit(void);
void filesStop(u8 pool);
void func0f175f98(void);
void langInit(void);
void langReset(s32 stagenum);
void lvInit(void);
void lvReset(s32 stagenum);
void lvTick(void);
void lvTickPlayer(void);
Gfx *lvRender(Gfx *gdl);
void lvStop(void);
void lvSetDifficulty(s32 difficulty);
void objectivesCheckAll(void);
void objectivesDisableChecking(void);
void func0f01b148(s32 value);
s32 stageSanitizeLoadStagenum(s32 stagenum);
void titleSetNextStage(s32 stagenum);
void titleInit(void);
s32 titleIsKeepingMode(void);
s32 getNumPlayers(void);
s32 debugGetProfileMode(void);

// [SECTION] stage world, renderer, weapons and HUD

void smokesInit(void);
void zbufReset(s32 stagenum);
void texInit(void);
void meshDebugToggle(void);
void textInit(void);
struct fontchar;
struct font;
extern struct fontchar *g_CharsHandelGothicXs;
extern struct font *g_FontHandelGothicXs;
Gfx *text0f153628(Gfx *gdl);
Gfx *text0f153780(Gfx *gdl);
Gfx *textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 colour, s32 width, s32 height, s32 yoffset, s32 lineheight);

// [SECTION] player, characters

void playermgrInit(void);
void playermgrReset(void);
void playermgrAllocatePlayers(s32 count);
void playermgrShuffle(void);
s32 playermgrGetPlayerAtOrder(s32 order);
void setCurrentPlayerNum(s32 playernum);
s32 optionsGetContpadNum1(s32 playernum);
void bmoveScheduleTestFire(s32 delay60);
void racesInit(void);
void bodiesInit(void);

// [SECTION] audio

void amgrInit(void);
void sndInit(void);
void audioNotifyEngineReady(void);
void audioEndFrame(void);
void sndHandleRetrace(void);
void sndStopNosedive(void);
void musicStartMenu(void);

// [SECTION] front end and saves, multiplayer match

void challengesInit(void);
void cheatsInit(void);
void paksInit(void);
void vheadInit(void);
void vheadInit2(void);
void pak0f116994(void);
void pak0f11c6d0(void);
void endscreenPrepare(void);
void endscreenPushCoop(void);
void endscreenPushAnti(void);
void menugfxCreateBlur(void);
void mpInit(s32 arg);
void mpReset(void);
s32 mpAddParticipantAt(s32 slot, s32 type, s32 team, s32 clientid, s32 localslot);
void mpEndMatch(void);

// [SECTION] GUI, level editor

void qvguiThemeLateInit(void);
void qvguiToastTick(void);
void qvguiConsoleToggle(void);
void qvguiHotswapToggle(void);
void qvguiMenuStackOverlayToggle(void);
void forgeTick(void);
void forgeCoreTick(void);
void qvguiForgeEditorTick(void);

// [SECTION] automation drivers (the launch latch ticks are in boot.h)

void swarmTestTick(void);

// [SECTION] what the launch latch ticks call

/* Test scenarios: 1 when the session was started. */
s32 testScenarioLaunch(s32 scenario, const char *mapId);
/* Match start from g_MatchConfig: 0 when started. */
s32 matchStart(void);
/* Loads the agent profile of name: 0 on success, -1 on failure. */
s32 saveLoadAgent(const char *name);
void socialRebindToActiveAgent(const char *name);
/* socialHubBringOnline, presenceMarkAgentLoaded: presence.h. */
/* 0 on success, negative when the host cannot start or connect. */
s32 netStartServer(u32 port, s32 maxclients);
s32 netStartClient(const char *addr);
/* Copies numRows rows (4096 RGBA32F texels each, 5 rows in all) of the GPU
 * swarm state from firstRow into out (capacity in floats); returns the
 * texels copied, 0 when unavailable or out of range. */
s32 swarmGpuReadbackTextureRows(s32 firstRow, s32 numRows, f32 *out, s32 capacity);
struct prop;
struct chrdata;
struct coord;
/* Places the character at a free spot near pos (rooms -1 terminated),
 * forced when force is set; non-zero on success. */
s32 chrMoveToPos(struct chrdata *chr, struct coord *pos, s16 *rooms, f32 angle, s32 force);
/* 1 when the current player has just mounted the hoverbike prop. */
s32 currentPlayerTryMountHoverbike(struct prop *prop);
void propActivateThisFrame(struct prop *prop);
/* Returns the current player to normal play. */
void player0f0b9a20(void);
void playerSetCameraMode(s32 mode);
void playerSetCamProperties(struct coord *pos, struct coord *up, struct coord *look, s32 room);
void bgunEquipWeapon2(s32 handnum, s32 weaponnum);
/* The multiplayer bot characters, null where there is none. */
#define MAX_MPBOTS 32
extern struct chrdata *g_MpBotChrPtrs[MAX_MPBOTS];

#ifdef __cplusplus
}
#endif

#endif
