/*
 * The mod asset compiler, least form: the render-audit switch that the
 * renderer's generated-mesh audit reads, and the model renderer's queries
 * (no definition is generated until the compiler exists, so nothing is
 * traced).
 */
#include "modasset_compiler.h"

#include "standin.h"

static s32 s_RenderAudit;

void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled)
{
	STANDIN();
	s_RenderAudit = enabled != 0;
}

s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void)
{
	return s_RenderAudit;
}

s32 modAssetCompilerModeldefIsGenerated(const struct modeldef *modeldef)
{
	STANDIN();
	return 0;
}

void modAssetCompilerTraceGeneratedModeldefRender(const struct modeldef *modeldef, const struct modelnode *node)
{
	STANDIN();
}

void modAssetCompilerTraceGeneratedModeldefRenderStep(const struct modeldef *modeldef, const struct modelnode *node,
	const char *stage, const void *rwdata, const void *gdl, const void *vertices, const void *colours,
	s32 numvertices, s32 mcount)
{
	STANDIN();
}
