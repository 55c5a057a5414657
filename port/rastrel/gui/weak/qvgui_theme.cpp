/* GUI themes (not built yet: no theme archives). */
#include "bootsvc.h"
#include "standin.h"

s32 romExtractAllQvtheme(s32 forceRewrite)
{
	STANDIN();
	(void)forceRewrite;
	return 0;
}

void qvguiThemeReloadQvuiSourceTextures(void)
{
	STANDIN();
}
