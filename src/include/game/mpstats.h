#ifndef QV_GAME_MPSTATS_H
#define QV_GAME_MPSTATS_H
/*
 * Match statistics (player_stats.cpp): shots by region, kills, deaths,
 * suicides, kill chains, the global kill and knock-out counters, the kill
 * matrix, the kill feed and the profile's named statistics. Regions: 0 a
 * shot fired, then hits 1 head, 2 body, 3 limb, 4 gun, 5 hat, 6 object.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct gset;

const char *weaponStatName(s32 weaponnum);
void statIncrementWeapon(const char *prefix, s32 weaponnum);
void statIncrementMode(const char *prefix);
void mpstatsIncrementPlayerShotCount(struct gset *gset, s32 region);
void mpstatsIncrementPlayerShotCount2(struct gset *gset, s32 region);
void mpstats0f0b0520(void);
s32 mpstatsGetPlayerShotCountByRegion(u32 region);
void mpstatsIncrementTotalKillCount(void);
void mpstatsIncrementTotalKnockoutCount(void);
void mpstatsDecrementTotalKnockoutCount(void);
u8 mpstatsGetTotalKnockoutCount(void);
void mpstatsRecordPlayerKill(void);
s32 mpstatsGetPlayerKillCount(void);
void mpstatsRecordPlayerDeath(void);
void mpstatsRecordPlayerSuicide(void);
/* A death: attacker and victim as match chr indices (attacker -1 for none). */
void mpstatsRecordDeath(s32 aplayernum, s32 vplayernum);

#ifdef __cplusplus
}
#endif

#endif
