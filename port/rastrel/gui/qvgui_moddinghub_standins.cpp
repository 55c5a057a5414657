/*
 * The modding hub's tools that are not built yet: the skin
 * editor (and its two hooks the hub calls)
 * and the weapon tool with its creator view. Each draws nothing and its
 * activation step does nothing; the skin editor never claims the hub's
 * cancel input. Weak, so each tool's own file replaces them when it lands.
 */
#include "qvgui_moddinghub_tools.h"

#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

WEAK void qvguiSkinEditorRender(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void qvguiSkinEditorRefresh(void)
{
	STANDIN();
}

WEAK void qvguiSkinEditorDismissTransientUi(void)
{
	STANDIN();
}

WEAK int qvguiSkinEditorTryConsumeHubEscape(void)
{
	STANDIN();
	return 0;
}

} // extern "C"

WEAK void renderWeaponTool(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void weaponToolRefresh(void)
{
	STANDIN();
}

WEAK void weaponRenderTemplateEditor(float scale)
{
	STANDIN();
	(void)scale;
}

WEAK void weaponRenderMeshPickerPopup(float scale)
{
	STANDIN();
	(void)scale;
}
