#ifndef QV_GAME_VTXSTORE_H
#define QV_GAME_VTXSTORE_H
/*
 * The vertex store: private vertex and colour blocks of deformed models.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modelnode;
struct chrdata;

#define VTXSTORETYPE_CHRVTX 0
#define VTXSTORETYPE_OBJVTX 1
#define VTXSTORETYPE_CHRCOL 2
#define VTXSTORETYPE_OBJCOL 3

typedef struct var8007e3d0_data {
	void *unk00;            /* the block, from the game heap */
	struct modelnode *node; /* object vertices: the node the copy was made for */
	s32 level;              /* object vertices: the destruction level then */
	s16 count;
	s16 unk0e;              /* reference count; 0 = free */
} var8007e3d0_data;

typedef struct vtxstoretype {
	s32 valifsp, numifsp;
	s32 valifmp, numifmp;
	s32 valifspecial, numifspecial;
	s32 unk18, unk1c, unk20;
	var8007e3d0_data *unk24;
	s32 val1;         /* this stage's budget */
	s32 val2;         /* the budget still free */
	s32 numallocated; /* entries */
} vtxstoretype;

extern vtxstoretype g_VtxstoreTypes[4];

void vtxstoreReset(void);
void vtxstoreTick(void);
/* A block of count items of the kind with one reference, or null. */
void *vtxstoreAllocate(s32 count, s32 index, struct modelnode *node, s32 level);
void vtxstoreFree(s32 type, void *block);
void vtxstoreFixRefs(void *find, void *replacement);

/* The object layer's permanent freeing of one destroyed object. */
void func0f091030(void);
/* The characters' request that a corpse fade once it is off screen. */
void chrFadeCorpseWhenOffScreen(struct chrdata *chr);

#ifdef __cplusplus
}
#endif

#endif
