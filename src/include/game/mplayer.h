#ifndef QV_GAME_MPLAYER_H
#define QV_GAME_MPLAYER_H
/*
 * The combat-simulator match: who takes part (the participant pool), the
 * per-participant configurations, the scenario dispatch's safe index and
 * the rankings, titles and limits read by the menus, the HUD and the end
 * screens.
 *
 * Participant slots: 0..7 are human players (player configurations 0..7),
 * 8..39 simulants (simulant configurations 0..31). The network carries the
 * used slots as a 64-bit mask, bit i for slot i.
 *
 * Main thread only.
 */
#include "types.h"
#include "launchsvc.h" /* mpsetup */

#ifdef __cplusplus
extern "C" {
#endif

#define MP_MAX_PARTICIPANTS 40
#define MP_MAX_PLAYERS 8
#define MP_MAX_SIMULANTS 32
#define MP_MAX_TEAMS 8
#define MP_NUM_WEAPONS 51
/* Award bits that count with a single human player. */
#define MP_SOLO_AWARD_MASK 0x1C670u

// [SECTION] configurations

/* Common head of a player's or simulant's match configuration. */
typedef struct mpchrconfig {
	char name[15]; /* ends with a newline before the terminator */
	char head_id[64];
	char body_id[64];
	u8 mpheadnum;
	u8 mpbodynum;
	u8 team;
	u32 displayoptions;
	u16 unk18;
	u16 unk1a;
	u16 unk1c;
	s8 placement;
	s32 rankablescore;
	s16 killcounts[MP_MAX_PARTICIPANTS]; /* own slot: suicides */
	s16 numdeaths;
	s16 numpoints;
	s16 unk40;
} mpchrconfig;

typedef struct mpbotconfig {
	mpchrconfig base;
	u8 unk44[3];
	u8 type;
	u8 difficulty; /* 0..5 levels, 6 empty slot */
} mpbotconfig;

#define MP_BOTDIFF_DISABLED 6

extern mpbotconfig g_BotConfigsArray[MP_MAX_SIMULANTS];

// [SECTION] participant pool

typedef enum ParticipantType {
	PARTICIPANT_NONE = 0,
	PARTICIPANT_LOCAL = 1,
	PARTICIPANT_REMOTE = 2,
	PARTICIPANT_BOT = 3,
} ParticipantType;

struct chrdata;

typedef struct mpparticipant {
	s32 type; /* ParticipantType; 0 = free */
	u8 team;
	u8 localslot; /* 255 for simulants */
	s8 client_id; /* -1 for simulants */
	mpchrconfig *config;
	struct chrdata *chr;
} MpParticipant;

typedef struct mpparticipantpool {
	MpParticipant *slots;
	s32 count;
	s32 capacity;
} MpParticipantPool;

extern MpParticipantPool g_MpParticipants;

void mpParticipantPoolInit(s32 initial_capacity);
void mpParticipantPoolFree(void);
s32 mpParticipantPoolResize(s32 new_capacity);
s32 mpAddParticipantAt(s32 slot, s32 type, s32 team, s32 client_id, s32 localslot);
s32 mpAddParticipant(s32 type, s32 team, s32 client_id, s32 localslot);
void mpRemoveParticipant(s32 index);
void mpRemoveClientParticipants(s32 client_id);
void mpClearAllParticipants(void);
s32 mpIsParticipantActive(s32 index);
MpParticipant *mpGetParticipant(s32 index);
s32 mpGetActiveParticipantCount(void);
s32 mpGetActiveBotCount(void);
s32 mpGetActivePlayerCount(void);
s32 mpGetActiveLocalPlayerCount(void);
s32 mpGetActiveRemotePlayerCount(void);
s32 mpGetFirstEmptySlot(void);
s32 mpParticipantFirst(void);
s32 mpParticipantNext(s32 current);
s32 mpParticipantFirstOfType(s32 type);
s32 mpParticipantNextOfType(s32 current, s32 type);
u64 mpParticipantsEncodeActiveMask(void);
void mpParticipantsDecodeActiveMask(u64 mask);

/* The configuration of participant slot n (players 0..7, simulants 8 + n);
 * null outside 0..39. */
mpchrconfig *mpParticipantConfig(s32 slot);
/* Active participants. */
s32 mpGetNumChrs(void);
/* The n-th active participant in slot order: its configuration (null past
 * the end) and its slot (0 past the end). */
mpchrconfig *mpGetChrConfigBySlotNum(s32 n);
s32 mpGetChrIndexBySlotNum(s32 n);

// [SECTION] scenarios

enum {
	MPSCENARIO_COMBAT = 0,
	MPSCENARIO_HOLDTHEBRIEFCASE = 1,
	MPSCENARIO_HACKERCENTRAL = 2,
	MPSCENARIO_DEVIVIV = 3,
	MPSCENARIO_KINGOFTHEHILL = 4,
	MPSCENARIO_CAPTURETHECASE = 5,
	MPSCENARIO_COUNT = 6,
};

s32 scenarioIndexIsValid(s32 n);
/* The setup's scenario when valid, else 0 with "SCENARIO.MISS: <caller>
 * invalid scenario=<n>; using Combat" (caller "(unknown)" when null). */
s32 scenarioGetSafeIndex(const char *caller);
/* Combat's score when the scenario has none: kills +1, suicides and (teams
 * on) team kills -1; deaths = numdeaths. */
void scenarioCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
s32 scenarioGetMaxTeams(void);
/* Per frame: in a normal match, on the stage's fifth frame, the match-start
 * messages to every human player. */
void scenarioTick(void);
/* Words of intro command n (unknown commands: 1). */
s32 scenarioIntroCommandLength(s32 command);
/* Reads the scenario pads of an intro stream of numwords words; stops at
 * command 12, after 9999 commands or at the end. The commands read. */
s32 scenarioWalkIntro(const s32 *intro, s32 numwords);
/* The scenario's reset when stagenum is the match's stage, else a log line. */
void scenarioResetForStageLoad(s32 stagenum);
/* Time, score and team score limits to the stage loop (normal match only). */
void mpApplyLimits(void);

// [SECTION] rankings, awards and titles

typedef struct ranking {
	mpchrconfig *mpchr;
	u32 teamnum; /* team row: team number; player row: participant slot */
	u32 positionindex;
	u8 unk0c;
	s32 score;
} ranking;

/* Higher score first, then fewer deaths (score clamped to s16, deaths to u16). */
u32 mpRankableValue(s32 score, s32 deaths);
s32 mpCalculateTeamScore(s32 teamnum, s32 *score);
/* Up to 8 team rows / 40 player rows; the number of rows. */
s32 mpGetTeamRankings(ranking *rankings);
s32 mpGetPlayerRankings(ranking *rankings);
s32 mpFindMaxInt(s32 count, s32 v0, s32 v1, s32 v2, s32 v3);
s32 mpFindMinInt(s32 count, s32 v0, s32 v1, s32 v2, s32 v3);
s32 mpFindMaxFloat(s32 count, f32 v0, f32 v1, f32 v2, f32 v3);
s32 mpFindMinFloat(s32 count, f32 v0, f32 v1, f32 v2, f32 v3);
struct mpplayerconfig;
void mpCalculatePlayerTitle(struct mpplayerconfig *config);

/* End of match: two award texts per human player (null when none), medals,
 * career counters, statistics and titles. */
void mpCalculateAwards(void);
const char *mpGetAwardText(s32 playernum, s32 which);

// [SECTION] match lifecycle

struct chrdata;
extern s32 g_MpNumChrs;
extern struct chrdata *g_MpAllChrPtrs[MP_MAX_PARTICIPANTS];
extern mpchrconfig *g_MpAllChrConfigPtrs[MP_MAX_PARTICIPANTS];
/* The simulant commands of the active menu, per scenario. */
extern u8 g_AmBotCommands[9];
/* 0..11 predefined, 12 and 13 random, 14 custom. */
extern s32 g_MpWeaponSetNum;
extern u8 g_MpWeaponSetRandomFilters[MP_NUM_WEAPONS];

void mpInit(s32 resetplayers);
/* Fixes participants and options, resolves the arena and asks for the stage. */
void mpStartMatch(void);
void mpPlayerSetDefaults(s32 playernum, s32 autonames);
void mpSetDefaultNamesIfEmpty(void);
void mpReset(void);
void mpEndMatch(void);
void mpClearRuntimeChrState(void);
/* paused: 0 running, 1 paused (pause menu), 2 ended. */
void mpSetPaused(u8 mode);
/* A lone human player's open menu, else any non-zero paused value. */
s32 mpIsPaused(void);

// [SECTION] simulants

#define MP_NUM_BOTPROFILES 18

/* The 18 profiles (g_BotProfiles) and 43 tracks (g_MpTracks) are declared in
 * assetcatalog_svc.h, whose base registration reads them. */
/* A simulant's difficulty per number of human players (every setter writes all eight). */
extern u8 g_MpSimulantDifficultiesPerNumPlayers[MP_MAX_SIMULANTS][MP_MAX_PLAYERS];

/* Type != 0: the first profile of that type; type 0: the first of that difficulty; -1 none. */
s32 mpFindBotProfile(s32 type, s32 difficulty);
s32 mpFindUnusedTeamNum(void);
s32 mpGetSlotForNewBot(void);
void mpSetBotDifficulty(s32 botnum, s32 difficulty);
void mpBotSetDefaults(s32 botnum);
void mpGenerateBotNames(void);
void mpCreateBotFromProfile(s32 botnum, s32 profilenum);
struct asset_runtime_binding;
/* The catalog's runtime binding of profile n; null (warned once) when it has none. */
const struct asset_runtime_binding *mpBotProfileRuntimeBinding(s32 profilenum);
void mpRemoveSimulant(s32 botnum);
/* The new simulant's number, -1 when every slot is taken. */
s32 mpCopySimulant(s32 botnum);

// [SECTION] match-start spawn assignment (mporchestrate.cpp)

/* Set once the match-start assignment has run for this match. */
extern s32 g_MpOrchestrateInitialSpawnDone;
/* The spawn-pool point of each simulant by its number, -1 for none. */
extern s32 g_MpOrchestrateBotPoolIdx[32];

/* Forgets the assignment: called when the stage's spawn pool is built. */
void mpOrchestrateReset(void);
/* Gives every participant a distinct start point of the spawn pool, once per
 * match, and places the players; simulants take theirs when they spawn. */
void mpOrchestrateMatchStartSpawns(void);
/* Minimum-cost one-to-one assignment of an n x n (n <= 40) row-major cost
 * matrix: match[row] = column; returns the total, 0 for n below 1. */
s64 mpHungarianMinSquare(s32 n, const s64 *cost, s32 *match);
/* True only in a normal match with the option bit set. */
s32 spawnWithWeaponShouldApply(s32 normmplayer_running, u32 mp_options, u32 bit);

// [SECTION] match start choices

/* A concrete arena for the setup's random choices 1 (any), 2 (multiplayer)
 * and 3 (solo): drawn among the catalog's unlocked arenas of those
 * categories, else 0x32, 0x32 and 0x30. */
s32 mpChooseRandomStage(void);
s32 mpChooseRandomMultiStage(void);
s32 mpChooseRandomSoloStage(void);
/* The quick-team mode's simulants (g_Vars.mpquickteam 1, 3 and 4), added at match start. */
void mpConfigureQuickTeamSimulants(void);

// [SECTION] music

#define MP_NUM_TRACKS 43

s32 mpIsTrackUnlocked(s32 tracknum);
s32 mpGetNumUnlockedTracks(void);
/* The track at a position among the unlocked ones; 43 when absent. */
s32 mpGetTrackNumAtSlotIndex(s32 slot);
s32 mpIsMultiTrackSlotEnabled(s32 tracknum);
void mpSetMultiTrackSlotEnabled(s32 tracknum, s32 on);
/* The music number of the next match track (-2: a mod file plays; -1: none). */
s32 mpChooseTrack(void);
/* The position of a track among the unlocked ones; the music number and name at a position (-1 / empty when absent). */
s32 mpGetTrackSlotIndex(s32 tracknum);
s32 mpGetTrackMusicNum(s32 slot);
const char *mpGetTrackName(s32 slot);
void mpSetUsingMultipleTunes(s32 on);
s32 mpGetUsingMultipleTunes(void);
/* Multi-tune mode: toggles the track's playlist bit; else selects it. */
void mpSetTrackSlotEnabled(s32 slot);
void mpEnableAllMultiTracks(void);
void mpDisableAllMultiTracks(void);
/* Six random playlist bytes. */
void mpRandomiseMultiTracks(void);
void mpSetTrackToRandom(void);
/* Negative when random. */
s32 mpGetCurrentTrackSlotNum(void);

// [SECTION] weapon sets

#define MP_NUM_PREDEFINED_WEAPONSETS 12

struct mpweapon;
extern s32 g_MpWeaponRandomFilterNum;
/* Unlocked MP weapons; the row at a position of that list (-1 past the end). */
s32 mpGetNumWeaponOptions(void);
s32 mpGetWeaponRowAtPosition(s32 pos);
s32 mpGetWeaponSetNameId(s32 setnum);
s32 mpWeaponSetIsAvailable(s32 setnum);
/* Fills the setup's six slots from g_MpWeaponSetNum (12, 13 draw at random). */
void mpApplyWeaponSet(void);
/* g_MpWeaponSetNum = the first available predefined set equal to the slots, else 14. */
void mpFindMatchingWeaponSet(void);
/* The row for weapon-spawn location i: the (i+1)-th enabled slot, cyclically;
 * row 0 when all six are disabled. */
struct mpweapon *mpGetMpWeaponByLocation(s32 location);
/* The setup menu's weapon set list: entries (available predefined sets, plus
 * 3 or 2 extras as the menu asks), the set at a menu index, the menu index of
 * the current set and the name at a menu index. */
s32 mpGetNumWeaponSetMenuEntries(s32 extras);
s32 mpWeaponSetNumAtMenuIndex(s32 menuindex);
s32 mpGetWeaponSet(void);
/* 1 while the chosen weapon set (the match configuration's mirror) is the one in force. */
s32 mpWeaponSetMatches(void);
const char *mpGetWeaponSetName(s32 menuindex);
/* The unlocked weapon at a position: its label (empty past the end). */
const char *mpGetWeaponLabel(s32 pos);
/* Slot gets the weapon at position pos (pos itself past the end, held to the rows). */
void mpSetWeaponSlot(s32 slot, s32 pos);
/* The position of the slot's weapon in the unlocked list (0 for a slot outside 0..5). */
s32 mpGetWeaponSlot(s32 slot);
/* Selects the set at a menu index and applies it to the six slots. */
void mpSetWeaponSet(s32 menuindex);
/* The random sets' candidate flags packed as bit i for MP weapon i (0..50), and back. */
void mpSetRandomWeapons(u64 list);
u64 mpGetRandomWeapons(void);

// [SECTION] setup values

typedef struct mplockinfo {
	s8 lockedplayernum;
	s8 lastwinner;
	s8 lastloser;
	s8 unk03;
	s32 unk04; /* last track played, -1 none */
} mplockinfo;

extern mplockinfo g_MpLockInfo;

/* Lock types: 0 none, 1 last winner, 2 last loser, 3 random, 5 challenge. */
s32 mpGetLockType(void);
void mpSetLockType(s32 type);
s32 mpChooseRandomLockPlayer(void);
/* Sets the lock (type 3 draws the lock player); returns 1. */
s32 mpSetLock(s32 type, s32 playernum);
s32 mpGetLockPlayerNum(void);
/* A lock is set and playernum is not the lock player. */
s32 mpIsPlayerLockedOut(s32 playernum);
/* After a match: types 1 and 2 take the last winner or loser; an absent lock
 * player (not in a challenge) forgets both and draws one at random. */
void mpCalculateLockIfLastWinnerOrLoser(void);

/* Damage scale of a handicap byte (128 neutral): 0.1 at 0, 1 at 127/128,
 * 10 at 255; always 1 in network play. */
f32 mpHandicapToDamageScale(u8 h);
s32 mpCalculateTeamScoreLimit(void);

// [SECTION] scenario table and dispatch

union Gfx;
struct prop;
struct coord;
struct savebuffer;
struct menudialogdef;
struct menuitem;
union handlerdata;

/* One scenario's callbacks; an empty slot plays Combat's behaviour. The
 * scenario modules fill their own rows. */
typedef struct mpscenario {
	struct menudialogdef *optionsdialog;
	void (*initfunc)(void);
	s32 (*numpropsfunc)(void);
	void (*initpropsfunc)(void);
	void (*tickfunc)(void);
	void (*tickchrfunc)(struct chrdata *chr);
	union Gfx *(*hudfunc)(union Gfx *gdl);
	void (*calcscorefunc)(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
	union Gfx *(*radarextrafunc)(union Gfx *gdl);
	s32 (*radarchrfunc)(union Gfx **gdl, struct prop *prop);
	s32 (*highlightpropfunc)(struct prop *prop, s32 *colour);
	s32 (*spawnfunc)(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop, f32 *angle);
	s32 (*maxteamsfunc)(void);
	s32 (*isroomhighlightedfunc)(s16 room);
	void (*highlightroomfunc)(s16 room, s32 *r, s32 *g, s32 *b);
	void *unk3c;
	void (*readsavefunc)(struct savebuffer *buffer, s32 version);
	void (*writesavefunc)(struct savebuffer *buffer);
} mpscenario;

/* The six scenarios' names, required feature and team-only flag
 * (g_MpScenarioOverviews) are declared in assetcatalog_svc.h, whose base
 * registration reads them. */
extern mpscenario g_MpScenarios[MPSCENARIO_COUNT];

/* The six options dialogs (the first slot of each row). */
extern struct menudialogdef g_MpCombatOptionsMenuDialog;
extern struct menudialogdef g_HtbOptionsMenuDialog;
extern struct menudialogdef g_HtmOptionsMenuDialog;
extern struct menudialogdef g_PacOptionsMenuDialog;
extern struct menudialogdef g_KohOptionsMenuDialog;
extern struct menudialogdef g_CtcOptionsMenuDialog;

/* Called when the scenario changes (menu, preset, setup file). */
void scenarioInit(void);
/* Extra props the stage setup reserves for the scenario (0 without). */
s32 scenarioNumProps(void);
void scenarioInitProps(void);
/* Normal match only; chr null: the current human player. */
void scenarioTickChr(struct chrdata *chr);
/* Normal match only: the scenario's HUD after a render-state prologue, then the team bar. */
union Gfx *scenarioRenderHud(union Gfx *gdl);
union Gfx *scenarioRadarExtra(union Gfx *gdl);
/* Nonzero when the scenario drew the chr's radar dot itself. */
s32 scenarioRadarChr(union Gfx **gdl, struct prop *prop);
/* colour: red, green, blue, alpha; nonzero when the prop is highlighted. */
s32 scenarioHighlightProp(struct prop *prop, s32 *colour);
/* The facing angle of the chosen spawn. */
f32 scenarioChooseSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop);
s32 scenarioIsRoomHighlighted(s16 room);
void scenarioHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b);
/* Without save callbacks: reading skips 32 bits (8 in version 0), writing writes 32 zero bits. */
void scenarioReadSave(struct savebuffer *buffer, s32 version);
void scenarioWriteSave(struct savebuffer *buffer);
/* King of the hill's scenario data: the hill time (32 bits; 8 in version 0). */
void kohReadSave(struct savebuffer *buffer, s32 version);
void kohWriteSave(struct savebuffer *buffer);
/* King of the hill's row (mpkoh.cpp): teams forced on, the hill placed at a
 * random hill pad (pad 0 with fewer than two), held by a team alone in its
 * room, a point per member there after (mphilltime + 10) seconds. */
void kohInit(void);
void kohInitProps(void);
void kohTick(void);
union Gfx *kohRenderHud(union Gfx *gdl);
void kohCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
union Gfx *kohRadarExtra(union Gfx *gdl);
s32 kohIsRoomHighlighted(s16 room);
void kohHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b);
/* The hill time in 240ths: (mphilltime + 10) seconds. */
s32 kohGetHillTime240(void);

/* Hold the briefcase's row (mphtb.cpp): the briefcase (weapon 79) placed
 * from its template g_HtbTokenObj on a random multi-ammunition crate's pad,
 * else a scenario pad, else pad 0; a point per 30 s of carrying. */
extern struct weaponobj g_HtbTokenObj;
void htbInit(void);
s32 htbNumProps(void);
void htbInitProps(void);
void htbTick(void);
void htbTickChr(struct chrdata *chr);
union Gfx *htbRenderHud(union Gfx *gdl);
void htbCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
union Gfx *htbRadarExtra(union Gfx *gdl);
s32 htbRadarChr(union Gfx **gdl, struct prop *prop);
s32 htbHighlightProp(struct prop *prop, s32 *colour);
s32 htbPickUpBriefcase(struct chrdata *chr, struct prop *prop);
/* A chr touches a briefcase (weapon 79) in Hold the briefcase or Capture the
 * case: 1 when the caller's path must free the object, 0 when it stays. */
s32 scenarioPickUpBriefcase(struct chrdata *chr, struct prop *prop);
/* A taken case to its carrier (hold the briefcase and capture the case alike): a simulant gets the weapon and the
 * lying case goes; the player gets it with its message and sound. 1 for the player (the pick-up takes the object),
 * 0 for a simulant. */
s32 scenarioGiveCase(struct chrdata *chr, struct prop *prop);

/* Capture the case's row (mpctc.cpp): teams folded into 0..3, each team with
 * players draws a base and keeps its case (g_CtcTokenObj0..3) at its home
 * pad; an enemy case brought to the own case scores 3; a dropped case goes
 * home. */
extern struct weaponobj g_CtcTokenObj0;
extern struct weaponobj g_CtcTokenObj1;
extern struct weaponobj g_CtcTokenObj2;
extern struct weaponobj g_CtcTokenObj3;
void ctcInit(void);
s32 ctcNumProps(void);
void ctcInitProps(void);
void ctcTick(void);
void ctcTickChr(struct chrdata *chr);
void ctcCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
union Gfx *ctcRadarExtra(union Gfx *gdl);
s32 ctcRadarChr(union Gfx **gdl, struct prop *prop);
s32 ctcHighlightProp(struct prop *prop, s32 *colour);
s32 ctcChooseSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop, f32 *angle);
s32 ctcGetMaxTeams(void);
s32 ctcIsRoomHighlighted(s16 room);
void ctcHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b);
s32 ctcPickUpBriefcase(struct chrdata *chr, struct prop *prop);
/* A chr let go of a briefcase prop: in Capture the case, the case it carried goes back to its base's home pad. */
void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop);

/* Hacker central's row (mphtm.cpp): the terminal drawn among the scenario
 * pads above 0 (pad 0 without), the uplink (weapon 46) placed and tracked as
 * the briefcase, one download at a time, two points per download. */
extern struct weaponobj g_HtmUplinkObj;
extern struct defaultobj g_HtmTerminalObj;
void htmInit(void);
s32 htmNumProps(void);
void htmInitProps(void);
void htmTick(void);
void htmTickChr(struct chrdata *chr);
union Gfx *htmRenderHud(union Gfx *gdl);
void htmCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
union Gfx *htmRadarExtra(union Gfx *gdl);
s32 htmRadarChr(union Gfx **gdl, struct prop *prop);
s32 htmHighlightProp(struct prop *prop, s32 *colour);
/* A chr used an object: the terminal records its user (Hacker central only). */
void scenarioHandleActivatedProp(struct chrdata *chr, struct prop *prop);
/* A chr touches the uplink (weapon 46) in Hacker central: 1 when the caller's path must free the object. */
s32 scenarioPickUpUplink(struct chrdata *chr, struct prop *prop);

/* Dev i viv's row (mppac.cpp): the victim order drawn at init and init
 * props; the death rule from the death recorder with match chr indexes
 * (attacker -1 when none). */
void pacReset(void);
void pacChooseNextVictim(void);
void pacTick(void);
void pacHandleDeath(s32 aplayernum, s32 vplayernum);
void pacCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths);
union Gfx *pacRenderHud(union Gfx *gdl);
union Gfx *pacRadarExtra(union Gfx *gdl);
s32 pacRadarChr(union Gfx **gdl, struct prop *prop);
s32 pacHighlightProp(struct prop *prop, s32 *colour);

/* Scenario option bits of mpsetup.options beside the general ones of launchsvc.h. */
#define MPOPTION_SCENARIO_KILLSCORE 0x00000400 /* the Combat kill score counts too */
#define MPOPTION_HTB_HIGHLIGHT 0x00000800
#define MPOPTION_HTB_ONRADAR 0x00001000
#define MPOPTION_CTC_ONRADAR 0x00002000
#define MPOPTION_KOH_HILLONRADAR 0x00004000
#define MPOPTION_HTM_HIGHLIGHT 0x00020000
#define MPOPTION_HTM_ONRADAR 0x00040000
#define MPOPTION_KOH_MOBILEHILL 0x00008000
#define MPOPTION_PAC_HIGHLIGHTVICTIM 0x00080000
#define MPOPTION_PAC_VICTIMONRADAR 0x00100000

/* Combat's kill score of a participant (slot: its own participant slot). */
s32 mpCombatKillScore(const mpchrconfig *mpchr, s32 slot);
/* A team's colour, 0xRRGGBB00 (team held to 0..7). */
u32 scenarioTeamColour(s32 team);
/* The lowest team bit of a chr's team bits, 0..7 (0 without any). */
s32 scenarioChrTeamIndex(const struct chrdata *chr);
/* The scenarios' countdown: centred at the view's top over a backing box. */
union Gfx *scenarioRenderTimer(union Gfx *gdl, const char *text);
/* A non-positional scenario sound (silent without the audio library). */
void scenarioPlaySound(s32 sound);
/* A subtitle-style HUD message to human player 0..7 when present. */
void scenarioCreateHudmsg(s32 playernum, const char *text);
/* Teams on and both match chr indexes on the same team. */
s32 scenarioChrsAreSameTeam(s32 chrnum1, s32 chrnum2);
/* Nonzero when a stage load of stagenum resets the match's scenario. */
s32 scenarioStageLoadOwnsMpSetup(s32 stagenum);

/* The scenario list and options of the setup menus. */
uintptr_t scenarioScenarioMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextScenarioName(struct menuitem *item);
char *mpMenuTextScenarioShortName(struct menuitem *item);
uintptr_t menuhandlerMpOpenOptions(s32 operation, struct menuitem *item, union handlerdata *data);
s32 mpOptionsMenuDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
uintptr_t menuhandlerMpOneHitKills(s32 operation, struct menuitem *item, union handlerdata *data);
uintptr_t menuhandlerMpSlowMotion(s32 operation, struct menuitem *item, union handlerdata *data);
uintptr_t menuhandlerMpDisplayTeam(s32 operation, struct menuitem *item, union handlerdata *data);
uintptr_t menuhandlerMpHillTime(s32 operation, struct menuitem *item, union handlerdata *data);

// [SECTION] match stage hooks

/* Simulants on a team without human players know it (teams off: every simulant). */
void mpCalculateTeamIsOnlyAi(void);
/* The paused text, or the dead player's restart text and countdown. */
union Gfx *mpRenderModalText(union Gfx *gdl);

// [SECTION] presets and configurations

/* One simulant of a stored configuration; an empty id is named by the number after it. */
typedef struct mpconfigsim {
	u8 type;
	char head_id[64];
	char body_id[64];
	u8 mpheadnum;
	u8 mpbodynum;
	u8 team;
	u8 difficulties[MP_MAX_PLAYERS]; /* per number of human players; 6: absent */
} mpconfigsim;

typedef struct mpstrings {
	char description[200];
	char aibotnames[MP_MAX_SIMULANTS][15];
} mpstrings;

typedef struct mpconfig {
	mpsetup setup;
	mpconfigsim simulants[MP_MAX_SIMULANTS];
} mpconfig;

typedef struct mpconfigfull {
	mpconfig config;
	mpstrings strings;
} mpconfigfull;

typedef struct mppreset {
	u16 name; /* text id */
	u32 confignum;
	u8 requirefeatures[16];
} mppreset;

#define MP_NUM_PRESETS 14
extern mppreset g_MpPresets[MP_NUM_PRESETS];

s32 mpGetNumPresets(void);
/* Every required feature unlocked (feature 22 counts as unlocked). */
s32 mpIsPresetUnlocked(s32 presetnum);
s32 mpGetNumUnlockedPresets(void);
/* The name of the slot-th unlocked preset; empty past the end. */
const char *mpGetPresetNameBySlot(s32 slot);
/* Loads and applies the slot-th unlocked preset (configuration 0 past the end). */
void mp0f18dec4(s32 slot);
/* A preset's or challenge's configuration becomes the setup and the simulants. */
void mpApplyConfig(mpconfigfull *config);

// [SECTION] match character lookups

s32 mpHasSimulants(void);
/* Fewer than 32 simulants take part. */
s32 mpHasUnusedBotSlots(void);
/* Simulant botnum takes part, or there is room for it. */
s32 mpIsSimSlotEnabled(s32 botnum);
/* The match chr index of chr, -1 when it is none of the match's. */
s32 mpPlayerGetIndex(struct chrdata *chr);
struct chrdata *mpGetChrFromPlayerIndex(s32 index);
/* Match chr index to participant slot (0..7, 8 + simulant) and back; -1 when none. */
s32 mpChrIndexToParticipantSlot(s32 chrindex);
s32 mpParticipantSlotToChrIndex(s32 slot);

// [SECTION] scenario data (mpscenariopads.cpp)

#define HTB_MAX_PADS 60
#define HTM_MAX_PADS 60
#define HTM_MAX_TERMINALS 7
#define CTC_NUM_BASES 4
#define CTC_MAX_SPAWNPADS 6
#define KOH_MAX_HILLPADS 9

struct prop;

typedef struct scenariodata_htb {
	u32 unk00;
	struct prop *token; /* the briefcase, or the prop of its carrier */
	f32 pos[3];
	s32 tokenpad;
	s16 nextindex; /* scenario pads collected */
	s16 padnums[HTB_MAX_PADS];
} scenariodata_htb;

typedef struct ctcspawnpadsperteam {
	s16 homepad;
	s16 numspawnpads;
	s16 spawnpads[CTC_MAX_SPAWNPADS];
} ctcspawnpadsperteam;

typedef struct scenariodata_ctc {
	s16 playercountsperteam[CTC_NUM_BASES];
	s16 teamindexes[CTC_NUM_BASES]; /* each team's base, -1 without players */
	s16 baserooms[CTC_NUM_BASES];
	ctcspawnpadsperteam spawnpadsperteam[CTC_NUM_BASES];
	struct prop *tokens[CTC_NUM_BASES];
} scenariodata_ctc;

typedef struct scenariodata_koh {
	u32 unk00;
	s16 occupiedteam;
	s16 elapsed240;
	s16 movehill;
	s16 hillindex;
	s16 hillcount;
	s16 hillrooms[2];
	s16 hillpads[KOH_MAX_HILLPADS];
	f32 hillpos[3];
	f32 colourfracr;
	f32 colourfracg;
	f32 colourfracb;
} scenariodata_koh;

typedef struct htmterminal {
	u32 unk00;
	struct prop *prop;
	s16 padnum;
	u8 team; /* 255 none */
	u8 unk0b;
} htmterminal;

typedef struct scenariodata_htm {
	s16 numpads;
	s16 numterminals;
	s16 padnums[HTM_MAX_PADS];
	htmterminal terminals[HTM_MAX_TERMINALS];
	s16 dlplayernum;
	s16 playernuminrange;
	s32 dlterminalnum;
	s32 numpoints[MP_MAX_PARTICIPANTS];
	s32 dltime240[MP_MAX_PARTICIPANTS];
	u32 unk138;
	struct prop *uplink;
	u32 unk140;
	u32 unk144;
} scenariodata_htm;

typedef struct scenariodata_pac {
	u32 unk00;
	u16 age240;
	s32 victimindex;
	s16 victims[MP_MAX_PARTICIPANTS];
	s16 killcounts[MP_MAX_PARTICIPANTS];
	s16 survivalcounts[MP_MAX_PARTICIPANTS];
} scenariodata_pac;

/* One record shared by the scenarios: only the current scenario's view means anything. */
typedef union scenariodata {
	scenariodata_htb htb;
	scenariodata_ctc ctc;
	scenariodata_koh koh;
	scenariodata_htm htm;
	scenariodata_pac pac;
} scenariodata;

extern scenariodata g_ScenarioData;

/* The stage-load resets and the pads of the intro stream. */
void htbReset(void);
void htbAddPad(s32 pad);
void htmReset(void);
void htmAddPad(s32 pad);
/* Command 9 (home pad) or 10 (spawn pad) of base word 1, pad word 2. */
void ctcAddPad(const s32 *command);
void kohAddHillPad(s32 pad);

// [SECTION] player file and setup record (mpplayerfile.cpp, mpsetupfile.cpp)

#define MPPLAYERFILE_BITS 743
#define MPSETUPFILE_BITS 1182
#define MPSETUP_OVERVIEW_BYTES 22
#define MPPLAYERFILE_OVERVIEW_BYTES 15
/* The limits of a fresh match setup (mpInit). */
#define MPSETUP_DEFAULT_TIMELIMIT 9
#define MPSETUP_DEFAULT_SCORELIMIT 9
#define MPSETUP_DEFAULT_TEAMSCORELIMIT 19

/* Player playernum's record (743 bits); counters saturate in memory first. */
void mpplayerfileSaveWad(s32 playernum, struct savebuffer *buffer);
/* Reads a record; full clear: head, body and guid are read and ignored. */
void mpplayerfileLoadWad(s32 playernum, struct savebuffer *buffer, s32 full);
/* The same over a piece of numbits bits: fields past it keep their values. */
void mpplayerfileLoadWadLimited(s32 playernum, struct savebuffer *buffer, s32 full, u32 numbits);
/* The name (with its line break) and the time of a stored record's first len bytes. */
void mpplayerfileGetOverview(const u8 *bytes, u32 len, char *name, u32 namesize, u32 *time);

/* The match setup, its simulants, weapons, limits and players' teams (1182 bits). */
void mpsetupfileSaveWad(struct savebuffer *buffer);
/* Reads a record of version 0, 1 or 2 (2 and above read alike). */
void mpsetupfileLoadWad(struct savebuffer *buffer, s32 version);
/* The same over a piece of numbits bits: fields past it keep a fresh setup's
 * values, a simulant not wholly inside is empty. */
void mpsetupfileLoadWadLimited(struct savebuffer *buffer, s32 version, u32 numbits);
/* Name (18 characters), 4-bit simulant count, stage and scenario of a record's first len bytes. */
void mpsetupfileGetOverview(const u8 *bytes, u32 len, char *name, u32 namesize, s32 *numsims, s32 *stagenum,
	s32 *scenario);

// [SECTION] heads and bodies

/* The merged head and body lists (base game plus mods). */
s32 mpGetNumHeads(void);
s32 mpGetNumHeads2(void);
/* Head number of a list index (0 out of range). */
s32 mpGetHeadId(s32 headnum);
/* The model definition of a random or custom head (entry index of the match's head list) and its head number;
 * null and -1 beyond the list. */
struct modeldef *func0f18e57c(s32 index, s32 *headnum);
s32 mpGetHeadRequiredFeature(s32 headnum);
s32 mpGetNumKelnHeads(void);
s32 mpGetKelnHeadId(s32 index);
s32 mpGetNumBodies(void);
/* Body number of a list index (86 out of range). */
s32 mpGetBodyId(s32 mpbodynum);
s32 mpGetBodyRequiredFeature(s32 mpbodynum);
/* The list index of a body number, 0 when absent. */
s32 mpGetMpbodynumByBodynum(s32 bodynum);
/* The catalog's display name, else the body's text (out of range: body 0). */
const char *mpGetBodyName(s32 mpbodynum);
/* The head list index a body comes with (0 when absent). */
s32 mpDefaultHeadForBody(s32 mpbodynum);
/* Store the list index and the catalog id of that index (empty when the catalog has none). */
void mpchrSetHeadByIndex(mpchrconfig *cfg, s32 index);
void mpchrSetBodyByIndex(mpchrconfig *cfg, s32 index);
/* Copy the catalog id; the list index when the catalog holds it with that type, else 0. */
void mpchrSetHeadById(mpchrconfig *cfg, const char *id);
void mpchrSetBodyById(mpchrconfig *cfg, const char *id);
/* A head and body no active participant wears (after 64 draws the last stands). */
void mpFindUnusedHeadAndBody(u8 *mpheadnum, u8 *mpbodynum);

#ifdef __cplusplus
}
#endif

#endif
