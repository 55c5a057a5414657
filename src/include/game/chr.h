#ifndef QV_GAME_CHR_H
#define QV_GAME_CHR_H
/*
 * Characters as far as the engine library's collision code asks them.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct chrdata chrdata;
typedef struct prop prop;
struct model;

/* Least form until the character subsystem is built: what the launch
 * latches read and move, and what the stage's slot table and background
 * characters set up. */
struct chrdata {
	s16 chrnum;
	s16 bodynum;
	s16 headnum;
	u32 hidden;
	prop *prop;
	struct model *model;
	u8 *ailist;
	u16 aioffset;
	s16 aireturnlist;
	u8 actiontype;
	u32 hidden2;
	u8 grenadeprob; /* chance of throwing a grenade, from the stage setup */
	struct prop *weapons_held[3]; /* right, left, hat */
	u8 cutscene_protect;           /* set while the owning player is in a cutscene */
};

#define ACT_BOT_ATTACKSTAND_BG 26 /* the action of characters that only run AI lists */
#define CHRH2FLAG_BACKGROUND 0x10

/* Writes into rooms (-1 terminated, at most 7) the rooms entered by a box
 * around pos: 50 units out in x and z, 110 up and down. */
void chr0f021fa8(chrdata *chr, const coord *pos, RoomNum *rooms);

#ifdef __cplusplus
}
#endif

#endif
