#ifndef QV_SAVEFILE_H
#define QV_SAVEFILE_H
/*
 * The JSON save files of the desktop build, kept in the save folder ("$S"):
 * one agent file per agent ("agent_<name>.json", the solo progress of
 * g_GameFile), the system file "system.json", and the multiplayer player
 * and setup files. The EEPROM pak store stays the store of record; agent
 * files are written at the end of solo, co-operative and counter-operative
 * missions and read by the load-agent launch option.
 *
 * Every file is written whole to a temporary file beside it and renamed
 * over the old one, so a failed write leaves the previous file. A load
 * that fails leaves the records it would have filled unchanged.
 * Operations return 0 on success and -1 on failure; main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SAVE_VERSION 2
#define SAVE_AGENT_NAME_MAX 10 /* characters of an agent name (11-byte field) */
#define SAVE_LIST_NAME_LEN 32  /* bytes of a name slot of saveListAgents */

void saveInit(void);
/* The save folder ("" before saveInit). */
const char *saveGetDir(void);

s32 saveSaveAgent(const char *name);
s32 saveLoadAgent(const char *name);
/* The loaded agent's name ("" when none is loaded). */
const char *saveGetAgentName(void);
s32 saveCreateAgent(const char *name);
s32 saveDeleteAgent(const char *name);
/* Names from the agent files, sorted by file name; the count. */
s32 saveListAgents(char (*names)[SAVE_LIST_NAME_LEN], s32 maxcount);

/* Multiplayer player files (slots 0 to 7) and match setup files. */
s32 saveSaveMpPlayer(const char *name, s32 playernum);
s32 saveLoadMpPlayer(const char *name, s32 playernum);
s32 saveSaveMpSetup(const char *name);
s32 saveLoadMpSetup(const char *name);

s32 saveSaveSystem(void);
s32 saveLoadSystem(void);
s32 saveMigrateFromEeprom(void);

/* Multiplayer character operations the player files use: set the head or
 * body by list index and store the matching catalog id (game/mplayer.h). */
struct mpchrconfig;
void mpchrSetHeadByIndex(struct mpchrconfig *cfg, s32 index);
void mpchrSetBodyByIndex(struct mpchrconfig *cfg, s32 index);

#ifdef __cplusplus
}
#endif

#endif
