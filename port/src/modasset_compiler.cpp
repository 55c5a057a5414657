/*
 * The mod asset compiler, least form: the render-audit switch that the
 * renderer's generated-mesh audit reads.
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
