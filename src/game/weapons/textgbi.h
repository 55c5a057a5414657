#ifndef QV_GAME_TEXTGBI_H
#define QV_GAME_TEXTGBI_H
/* The text module's command writers: one command from two words. */
#include "gbi.h"
#include "types.h"

namespace textgbi {

inline Gfx *emit(Gfx *gdl, u32 w0, u32 w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

inline Gfx *emitPtr(Gfx *gdl, u32 w0, const void *p)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = (uintptr_t)p;
	return gdl + 1;
}

} // namespace textgbi

#endif
