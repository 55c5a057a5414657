/*
 * Stand-ins for what the model hit tests call of modules not built yet: the
 * object code's matrix-index check. Weak, so the real ones replace them
 * wherever they are linked.
 */
#include "game/modelhit.h"

#include "game/chr.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 objModelMatrixIndexIsValid(model *model, s32 mtxindex)
{
	LINK_FALLBACK();
	return model && model->definition && model->matrices && mtxindex >= 0
		&& mtxindex < model->definition->nummatrices;
}

} // extern "C"

// [SECTION] null forms for executables without the character library

extern "C" QV_WEAK f32 chrGetShield(chrdata *chr)
{
	(void)chr;
	return 0;
}

extern "C" QV_WEAK f32 chrGetHitRadius(chrdata *chr)
{
	(void)chr;
	return 0;
}
