/*
 * Weak null forms of the ROM file layer and the stage memory pool, which the
 * catalog's providers call: executables that link the core library without
 * the ROM import or the engine library (the core's tests and tools) still
 * link. Any executable that links qv_romimport and qv_engine gets the real
 * ones; here no ROM file exists and no pool memory is handed out.
 */
#include "lib/memp.h"
#include "romdata.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK u8 *romdataFileLoad(s32 fileNum, u32 *outSize)
{
	(void)fileNum;
	if (outSize) {
		*outSize = 0;
	}
	return nullptr;
}

QV_WEAK u8 *romdataFileLoadIfPresent(s32 fileNum, u32 *outSize)
{
	return romdataFileLoad(fileNum, outSize);
}

QV_WEAK s32 romdataFileIsPresent(s32 fileNum)
{
	(void)fileNum;
	return 0;
}

QV_WEAK s32 romdataFileGetSize(s32 fileNum)
{
	(void)fileNum;
	return -1;
}

QV_WEAK const char *romdataFileGetName(s32 fileNum)
{
	(void)fileNum;
	return nullptr;
}

QV_WEAK void *mempAlloc(u32 len, u8 pool)
{
	(void)len;
	(void)pool;
	return nullptr;
}

// The animation table, the random generator and collision meshes of the
// engine library, which the catalog's load side uses: without the engine
// there is no table, a fixed generator and nothing to free in a mesh.

#include <stdlib.h>

#include "lib/anim.h"
#include "lib/mesh.h"
#include "lib/rng.h"

QV_WEAK animtableentry *g_Anims = nullptr;
QV_WEAK s16 g_NumAnimations = 0;
QV_WEAK animtableentry *g_RomAnims = nullptr;
QV_WEAK u8 **g_AnimReplacements = nullptr;

QV_WEAK s32 animGetTotalCount(void)
{
	return g_NumAnimations + ANIM_NUM_CUSTOM;
}

QV_WEAK u32 rngRandom(void)
{
	return 0;
}

QV_WEAK void meshFree(colmesh *mesh)
{
	if (mesh) {
		free(mesh->tris);
		mesh->tris = nullptr;
		mesh->numtris = 0;
		mesh->capacity = 0;
	}
}
