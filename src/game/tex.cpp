/*
 * Texture selection, least form: only the texture command that begins every
 * selection. The texture system replaces it with the full selection (render
 * mode, combiner, image, load and tile commands).
 */
#include "game/tex.h"

#include "standin.h"

static_assert(sizeof(textureconfig) == 16, "stored texture configuration layout");

void texSelect(Gfx **gdlptr, textureconfig *tconfig, u32 mode, s32 depthkind, u32 ulst, s32 setmode,
	struct texpool *pool)
{
	STANDIN();
	Gfx *gdl = *gdlptr;

	gdl->words.w0 = 0xBB000001u | (depthkind >= 2 ? ((u32)depthkind & 0xff) << 16 : 0);
	gdl->words.w1 = 0xFFFFFFFFu;
	*gdlptr = gdl + 1;
}
