#ifndef QV_MATCHCONFIG_H
#define QV_MATCHCONFIG_H
/*
 * The match configuration (port/src/net/matchconfig.cpp): the record of the
 * next combat-simulator match that the room screens, saved scenarios,
 * launch options and network messages edit, and matchStart
 * (port/src/net/matchstart.cpp) that turns it into the match setup.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MATCHCONFIG_MAX_SLOTS 40
#define MATCHCONFIG_MAX_PLAYERS 8
#define MATCHCONFIG_MAX_BOTS 32

enum {
	MATCHSLOT_EMPTY = 0,
	MATCHSLOT_PLAYER = 1,
	MATCHSLOT_BOT = 2,
};

typedef enum spawn_weapon_mode {
	SPAWNWEAPON_MODE_SPECIFIC = 0, /* spawn_weapon_id */
	SPAWNWEAPON_MODE_RANDOM = 1,   /* one roll for the whole match */
	SPAWNWEAPON_MODE_FIESTA = 2,   /* a roll per spawn */
} spawn_weapon_mode;

/* spawnWeaponNum: 1..253 a game weapon, 254 a roll per spawn, 255 (and 0)
 * the first slot of the active weapon set. */
#define SPAWNWEAPON_NUM_FIESTA  254
#define SPAWNWEAPON_NUM_DEFAULT 255

/* Multiplayer weapon numbers that never arm a spawn. */
#define MPWEAPON_NONE_ROW     0
#define MPWEAPON_RADUVU2_ROW  1
#define MPWEAPON_SHIELD_ROW   39
#define MPWEAPON_DISABLED_ROW 40
#define MPWEAPON_LAST_ROW     50

#define MATCH_OPTION_TEAMS        0x2u
#define MATCH_OPTION_SPAWN_ARMED  0x200000u
#define MATCH_HANDICAP_NEUTRAL    128

typedef struct matchslot {
	u8 type; /* MATCHSLOT_* */
	u8 team;
	char body_id[64];
	char head_id[64];
	u8 headnum; /* mp_index of the head, 0 when not resolved */
	u8 bodynum;
	u8 botType;
	u8 botDifficulty;
	char name[32];
} matchslot;

typedef struct matchconfig {
	matchslot slots[MATCHCONFIG_MAX_SLOTS];
	char scenario_id[64];
	u8 scenario; /* used when scenario_id is empty or unknown */
	char stage_id[64];
	u8 stagenum;
	u8 timelimit;       /* 0..59 minutes - 1, 60 and above no limit */
	u8 scorelimit;      /* 0..99 points - 1, 100 and above no limit */
	u16 teamscorelimit; /* 400 and above no limit */
	u32 options;
	u32 options_engine_forced; /* bits stage setup forced on */
	char weapon_ids[6][64];
	u8 weapons[6]; /* mirrored from weapon_ids by the scenario loader */
	s8 weaponSetIndex;
	u8 numSlots;
	char spawn_weapon_id[64];
	u8 spawnWeaponNum;
	u8 spawnWeaponMode; /* spawn_weapon_mode */
} matchconfig;

extern matchconfig g_MatchConfig;
/* Defaults with the local player in slot 0. */
void matchConfigInit(void);
/* Appends a bot; its slot, or -1 when the slots or the simulant limit are full. */
s32 matchConfigAddBot(s32 bottype, s32 difficulty, const char *body_id, const char *head_id, const char *name);
/* 0, or -1 for slot 0 and indexes out of range. */
s32 matchConfigRemoveSlot(s32 idx);
void matchConfigRerollBot(s32 idx);
void matchConfigRerollBotName(s32 idx);
s32 matchConfigCountBots(void);
s32 matchConfigCountHumans(void); /* at least 1 */
s32 matchConfigMaxBotsForHumans(s32 humanCount);
u8 matchConfigChooseBotTeam(s32 numTeams);
void generateBotName(char *dst, s32 maxLen);
void pickRandomBodyHead(char *body_id, s32 bodyLen, char *head_id, s32 headLen);
const char *pickHeadIdForBody(const char *body_id);

/* 0 when started; -1 when the stage does not resolve or no human takes part. */
s32 matchStart(void);
s32 matchStartFromChallenge(s32 slot);

u8 matchGetPlayerHandicap(s32 playernum);
void matchSetPlayerHandicap(s32 playernum, u8 val);
void matchResetHandicaps(void);
/* "" for a slot above 5, an empty slot or a weapon without catalog entry. */
const char *matchGetWeaponSlotCatalogId(s32 slot);

s32 spawnWeaponPickFromMatchManifest(void);
/* The ammunition a spawn weapon from pool row `row` comes with: the row's primary type (row 38's is 21), or -1 for
 * none, and half the row's quantity, at least one round. */
s32 spawnWeaponAmmoForRow(s32 row, s32 *qty);
s32 spawnWeaponPickFromActiveSet(void);
typedef u32 (*spawn_weapon_rng_fn)(void *userdata);
s32 spawnWeaponPickFromSlots(const u8 *slots, s32 numSlots, spawn_weapon_rng_fn rng_fn, void *userdata);
u32 spawnWeaponRngBridge(void *userdata);

u32 matchOptionsUserView(u32 options, u32 engine_forced);
u32 matchOptionsEngineView(u32 options, u32 engine_forced);
void matchOptionsForceBit(u32 *options_inout, u32 *engine_forced_inout, u32 bit);
void matchOptionsRestoreUserOriginal(u32 *options_inout, u32 *engine_forced_inout);

/* Installs a received mod archive from the inbox path as if an unasked
 * sender had sent it and, when accept is set, enables it as the prompt's
 * "Enable now" would (port/src/online/filetransfer.cpp); 0 on success. */
s32 fileTransferDebugInstallReceivedModForSmoke(const char *path, s32 accept);

#ifdef __cplusplus
}
#endif

#endif
