/* The GUI's character preview and its model preview panel (not built yet: there is never an override skin
 * or a finished texture, and the panel draws nothing). */
#include "qvgui.h"

#include "standin.h"

s32 qvguiCharPreviewHasSkinOverride(void)
{
	STANDIN();
	return 0;
}

u32 qvguiCharPreviewGetSkinOverrideTexId(void)
{
	STANDIN();
	return 0;
}

u32 qvguiCharPreviewGetTextureId(void)
{
	STANDIN();
	return 0;
}

void qvguiCharPreviewSetRotY(f32 rotY)
{
	STANDIN();
	(void)rotY;
}

ModelPreviewOpts qvguiModelPreviewDefaultOpts(void)
{
	STANDIN();
	ModelPreviewOpts o = {};
	o.showBodyName = 1;
	o.idleRotation = 1;
	o.idleRotSpeed = 0.3f;
	o.cornerRadius = 4.0f;
	return o;
}

void qvguiModelPreviewDraw(const char *headId, const char *bodyId, f32 x, f32 y, f32 w, f32 h,
		const ModelPreviewOpts *opts)
{
	STANDIN();
	(void)headId;
	(void)bodyId;
	(void)x;
	(void)y;
	(void)w;
	(void)h;
	(void)opts;
}

void qvguiModelPreviewInvalidate(void)
{
	STANDIN();
}
