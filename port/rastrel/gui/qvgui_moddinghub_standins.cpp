/*
 * The modding hub's tools that are not built yet: Audio Mods, the skin
 * editor (and its two hooks the hub calls), Map Import, Menu Style, Font Mod
 * and the weapon tool with its creator view. Each draws nothing and its
 * activation step does nothing; the skin editor never claims the hub's
 * cancel input. Weak, so each tool's own file replaces them when it lands.
 */
#include "qvgui_moddinghub_tools.h"

#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

WEAK void qvguiAudioModRender(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void qvguiAudioModRefresh(void)
{
	STANDIN();
}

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

WEAK void renderMapImport(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void importReset(void)
{
	STANDIN();
}

WEAK void renderChromeTool(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void chromeToolReset(void)
{
	STANDIN();
}

WEAK void renderFontTool(float contentW, float contentH, float scale)
{
	STANDIN();
	(void)contentW;
	(void)contentH;
	(void)scale;
}

WEAK void fontToolReset(void)
{
	STANDIN();
}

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
