#ifndef QV_GAME_CHRAI_LOCAL_H
#define QV_GAME_CHRAI_LOCAL_H
/*
 * Inside the AI interpreter and its commands: the handler table's set-up,
 * operand readers, and what the commands call of subsystems built later
 * (weak least forms in src/game/chr/chrai_standins.cpp until their owners bring
 * the real ones).
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/vars.h"
#include "game/chrai.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct chopperobj;
struct gset;
struct prop;
struct netbuf;
struct aibot;

/* Fills g_CommandPointers (once). */
void chraiInitCommands(void);

/* Refuses the running command for an operand outside data cannot be given (a warning once per list and opcode,
 * naming why) and steps over it; returns 0 for the handler to return. */
s32 chraiRefuseCommand(const char *why);
/* Stores the running list and offset in its owner, where the owner's next tick starts. */
void chraiStoreOwnerOffset(void);

/* The built handlers. */
#define AI_COMMAND(opcode, name) s32 name(void);
#include "chraicommands_list.h"
#undef AI_COMMAND

/* Damage and healing by an amount (negative heals). */
void chrDamageByMisc(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *prop);
void chrToggleModelPart(struct chrdata *chr, s32 partnum);
/* Whether the character's action has come to rest (the action layer). */
s32 chrIsStopped(struct chrdata *chr);
void chrCloak(struct chrdata *chr, s32 value);
void chrUncloak(struct chrdata *chr, s32 value);
void chrSetHudpieceVisible(struct chrdata *chr, s32 visible);
void chrDrZudedoEmitSparks(struct chrdata *chr);
void weaponDeleteFromChr(struct chrdata *chr, s32 hand);
void botSpawnAll(void);
void chopperSetMaxDamage(struct chopperobj *chopper, s32 maxdamage);
/* Queues the stage flags message on a channel's buffer; absent in programs without the network library. */
u32 netmsgSvcStageFlagWrite(struct netbuf *dst) __attribute__((weak));
s32 cheatIsActive(s32 cheat_id);
/* A simulant's respawn flag (1 while it waits to respawn), and its clearing once a list has seen it. */
s32 botIsRespawning(struct aibot *aibot);
void botClearRespawning(struct aibot *aibot);

#ifdef __cplusplus
}

/* Operand N of the running command (byte N from its opcode). */
static inline u8 chraiByte(u32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + n];
}
static inline u16 chraiWord(u32 n)
{
	return (u16)((chraiByte(n) << 8) | chraiByte(n + 1));
}
static inline u32 chraiLong(u32 n)
{
	return ((u32)chraiWord(n) << 16) | chraiWord(n + 2);
}
/* The run goes on past the command. */
static inline void chraiNext(u32 length)
{
	g_Vars.aioffset += length;
}
/* A branch: to the label when taken, past the command otherwise. */
static inline void chraiBranch(bool taken, u8 label, u32 length)
{
	g_Vars.aioffset = taken ? chraiGoToLabelInRun(g_Vars.aioffset, label) : g_Vars.aioffset + length;
}
#endif

#endif
