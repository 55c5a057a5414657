#ifndef QV_GAME_TEX_H
#define QV_GAME_TEX_H
/*
 * The game's texture selection as the model code uses it: the texture
 * configuration record and texSelect, which appends the commands that
 * select a configuration's texture for drawing.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct texpool;

/* A texture configuration (16 bytes): a texture word, then unsigned bytes. */
typedef struct textureconfig {
	union {
		uintptr_t texturenum; /* a texture number until loaded */
		u8 *textureptr;       /* the decoded data once loaded */
	};
	u8 width;
	u8 height;
	u8 level;
	u8 format;
	u8 depth;
	u8 s;
	u8 t;
	u8 unk0b;
} textureconfig;

/*
 * Appends at *gdlptr the commands that select tconfig's texture (or
 * untextured drawing for null) with the filter mode and depth kind, and with
 * setmode the matching render mode and combiner; advances *gdlptr.
 */
void texSelect(Gfx **gdlptr, textureconfig *tconfig, u32 mode, s32 depthkind, u32 ulst, s32 setmode,
	struct texpool *pool);

#ifdef __cplusplus
}
#endif

#endif
