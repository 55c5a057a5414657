/* The GUI's character preview the model catalog bakes thumbnails with, for programs linked without the GUI:
 * nothing is ever ready. */
#include "modelcatalog.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 qvguiCharPreviewIsReady(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK u32 qvguiCharPreviewBakeToTexture(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void qvguiCharPreviewRequest(const char *headId, const char *bodyId)
{
	LINK_FALLBACK();
	(void)headId;
	(void)bodyId;
}

QV_WEAK void qvguiCharPreviewFreeTexture(u32 texId)
{
	LINK_FALLBACK();
	(void)texId;
}
