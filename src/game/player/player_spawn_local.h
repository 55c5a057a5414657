#ifndef QV_GAME_PLAYER_SPAWN_LOCAL_H
#define QV_GAME_PLAYER_SPAWN_LOCAL_H
/*
 * What the reset, spawn pool, spawn choice and life call of modules built
 * beside them or later (inventory and hands, scripted modes, the match's
 * scenario layer, chr spawn placement). Their least forms are weak, in
 * player_spawn_standins.cpp; the owners' real ones replace them.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/bgun.h"
#include "game/inv.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
struct prop;
struct weapon;

/* A random multiplayer weapon row from the match's weapon pool (0 when none). */
s32 spawnWeaponPickFromMatchManifest(void);
/* The on-screen kill feed and its copy to network clients. */
void qvguiKillfeedPush(const char *attacker, s32 attackerteam, const char *victim, s32 victimteam, s32 suicide);
/* What a death undoes, owned by the character AI, the menus, the gun and, weakly referenced since they sit above
 * the player code, the HUD messages and the dropped weapons. */
void chrUncloak(struct chrdata *chr, s32 value);
void func0f0f8120(void);
void bgunHandlePlayerDead(void);
void hudmsgsRemoveForDeadPlayer(s32 playernum) __attribute__((weak));
void currentPlayerDropAllItems(void) __attribute__((weak));
/* Queues the player statistics of a client's player for that client (the network library's; weak). */
u32 netmsgSvcPlayerStatsWrite(struct netbuf *dst, struct netclient *cl) __attribute__((weak));
/* What a spawn and a new life call of the player's frame library (the third-person body, the body's fade in, the
 * mission clock, the classic fade-in trigger) and of the HUD messages: both sit beside or above the player code, so
 * the references are weak and each caller checks them first. */
void playerTickChrBody(void) __attribute__((weak));
void playerStartChrFade(f32 duration60, f32 targetfrac) __attribute__((weak));
u32 playerGetMissionTime(void) __attribute__((weak));
extern s32 g_PlayerTriggerAxFadeIn __attribute__((weak));
extern u32 var8007073c __attribute__((weak));
extern u32 var8007074c __attribute__((weak));
void hudmsgsSetOn(u32 reason) __attribute__((weak));
/* The cutscene frame overrun added to object animations (the character library holds its least form). */
extern s32 g_CutsceneFrameOverrun240;
/* The walking mode's collision perimeter of the current player. */
void playerUpdatePerimInfo(void);
/* The Dev i Viv scenario's own death rules, run before a death is recorded. */
void pacHandleDeath(s32 aplayernum, s32 vplayernum);
/* A simulant victim's record of its killer; nothing for a chr that is no simulant (player_stats_simulant.cpp). */
void mpstatsSetSimulantKiller(struct chrdata *chr, s32 aplayernum);
/* A simulant attacker's kill or self-kill, by the setup slot and function of the weapon in its hand. */
void mpstatsCreditSimulantWeapon(struct chrdata *chr, s32 suicide);
void netDistribSendKillFeed(const char *attacker, const char *victim, const char *weapon, u32 flags);
void playerSetShieldFrac(f32 frac);
void playerSetTickMode(s32 tickmode);
void playerSetCamPropertiesWithRoom(coord *pos, coord *up, coord *look, s32 room);
void playersBeginMpSwirl(void);
void player0f0b9a20(void);
f32 scenarioChooseSpawnLocation(f32 chrradius, coord *pos, RoomNum *rooms, struct prop *prop);
s32 chrAdjustPosForSpawn(f32 chrradius, coord *pos, RoomNum *rooms, f32 angle, s32 allowonscreen, s32 force,
	s32 onlysurrounding);

struct player;
/*
 * Puts the player's eye `vv_eyeheight` above ground at pos (whose y it sets),
 * facing angle: grounds, heading, movement state, previous and prop
 * position, the prop's room list (room, -1) and the camera.
 */
void playerPlaceAt(struct player *p, coord *pos, RoomNum room, f32 ground, f32 angle);

/* The current player's mission time in 60ths: where lives start and end and kills are timed. */
s32 playerSpawnMissionTime(void);

/* Whether an intro or spawn command names a weapon the game knows (1..95 with a record). */
s32 playerSpawnWeaponIsValid(s32 weaponnum);

/* The menus' per-player input switch (four local players). */
extern s32 g_PlayersWithControl[4];

#ifdef __cplusplus
}
#endif

#endif
