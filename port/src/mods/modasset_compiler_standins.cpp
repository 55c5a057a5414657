/*
 * The mod asset compiler's queries for programs built without it (the
 * model renderer calls them): no definition is generated, so nothing is
 * traced. The compiler's library defines the real ones.
 */
#include "modasset_compiler.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

static s32 s_RenderAudit;

QV_WEAK void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled)
{
	LINK_FALLBACK();
	s_RenderAudit = enabled != 0;
}

QV_WEAK s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void)
{
	return s_RenderAudit;
}

QV_WEAK s32 modAssetCompilerModeldefIsGenerated(const struct modeldef *modeldef)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void modAssetCompilerTraceGeneratedModeldefRender(const struct modeldef *modeldef, const struct modelnode *node)
{
	LINK_FALLBACK();
}

QV_WEAK void modAssetCompilerTraceGeneratedModeldefRenderStep(const struct modeldef *modeldef,
	const struct modelnode *node, const char *stage, const void *rwdata, const void *gdl, const void *vertices,
	const void *colours, s32 numvertices, s32 mcount)
{
	LINK_FALLBACK();
}
