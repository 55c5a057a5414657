#ifndef QV_MODASSET_COMPILER_H
#define QV_MODASSET_COMPILER_H
/*
 * The mod asset compiler: turns external meshes into model definitions.
 * Only the switch of its render audit and the queries the model renderer
 * makes exist so far.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct modelnode;

/* Switches the render audit of generated model definitions (off by default). */
void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled);
s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void);

/* 1 when the definition was generated from an external model source. */
s32 modAssetCompilerModeldefIsGenerated(const struct modeldef *modeldef);
/* Render audit notes of generated definitions (nothing for others or with the audit off). */
void modAssetCompilerTraceGeneratedModeldefRender(const struct modeldef *modeldef, const struct modelnode *node);
void modAssetCompilerTraceGeneratedModeldefRenderStep(const struct modeldef *modeldef, const struct modelnode *node,
	const char *stage, const void *rwdata, const void *gdl, const void *vertices, const void *colours,
	s32 numvertices, s32 mcount);

#ifdef __cplusplus
}
#endif

#endif
