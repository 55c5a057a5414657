#ifndef QV_GAME_BOSSFILE_H
#define QV_GAME_BOSSFILE_H
/*
 * The boss file: settings of the installation rather than of an agent (team
 * names, match soundtrack, language, title flags, the agent file loaded
 * last), one boss file on the EEPROM, read at start-up and rewritten when a
 * setting is committed.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOSSFILE_BODYLEN 91

typedef struct bossfile {
	char teamnames[8][12];
	u8 locktype;             /* kept in memory only */
	u8 reserved;             /* its low bit is stored */
	u8 usingmultipletunes;
	u8 unused;               /* kept in memory only */
	s8 tracknum;             /* -1 random */
	u8 multipletracknums[6]; /* enabled-track bits */
} bossfile;

extern bossfile g_BossFile;
/* Title-screen flags, stored in the boss file. */
extern u8 g_AltTitleUnlocked;
extern u8 g_AltTitleEnabled;

s32 bossfileLoadFull(void);
void bossfileLoad(void);
/* Packs the fields and saves them over the current boss file; the pak result. */
s32 bossfileSave(void);
void bossfileSetDefaults(void);
void bossfileSetDefaults2(void);
void bossfileSetAndSaveDefaults(void);
s32 bossfileFindFileId(void);

/* Packs and unpacks the 91-byte body (exposed for tests and tools). */
void bossfilePack(u8 body[BOSSFILE_BODYLEN]);
void bossfileUnpack(const u8 *body, u32 bodylen);

/* Multiplayer match service: enables every track of the multiple-tracks selection. */
void mpEnableAllMultiTracks(void);

#ifdef __cplusplus
}
#endif

#endif
