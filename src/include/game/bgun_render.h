#ifndef QV_GAME_BGUN_RENDER_H
#define QV_GAME_BGUN_RENDER_H
/* The first-person guns in the frame's display list (bgun_render.cpp). */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct model;
struct modelnode;
struct tvscreen;
struct chrdata;

/* One hand's colours for a frame, 0xRRGGBBAA; mode 4 opaque, 5 translucent (cloak). */
typedef struct bgunrendercolours {
	u32 gun;
	u32 hand;
	u32 envcolour;
	u32 fogcolour;
	s32 mode;
} bgunrendercolours;

void bgunRender(Gfx **gdlptr);
void bgunRenderColours(s32 handnum, bgunrendercolours *out);

/* Night-vision lens brightness and alpha, set where the lens is drawn. */
extern u8 var8009caef;
extern u8 var8009caf0;

void bgunCullLasersightsBeforeRender(void);
s32 chrGetCloakAlpha(struct chrdata *chr);
Gfx *tvscreenRender(struct model *model, struct modelnode *node, struct tvscreen *screen, Gfx *gdl, s32 detail,
	s32 mode);

#ifdef __cplusplus
}
#endif

#endif
