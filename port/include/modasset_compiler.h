#ifndef QV_MODASSET_COMPILER_H
#define QV_MODASSET_COMPILER_H
/*
 * The mod asset compiler: turns external meshes into model definitions.
 * Only the switch of its render audit exists so far.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Switches the render audit of generated model definitions (off by default). */
void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled);
s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void);

#ifdef __cplusplus
}
#endif

#endif
