/* The GUI's character preview the model catalog bakes thumbnails with (not built yet: nothing is ever ready). */
#include "modelcatalog.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 qvguiCharPreviewIsReady(void)
{
	STANDIN();
	return 0;
}

QV_WEAK u32 qvguiCharPreviewBakeToTexture(void)
{
	STANDIN();
	return 0;
}

QV_WEAK void qvguiCharPreviewRequest(const char *headId, const char *bodyId)
{
	STANDIN();
	(void)headId;
	(void)bodyId;
}

QV_WEAK void qvguiCharPreviewFreeTexture(u32 texId)
{
	STANDIN();
	(void)texId;
}
