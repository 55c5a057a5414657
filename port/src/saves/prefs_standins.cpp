/*
 * STANDIN: the interface theme, chrome and font settings, as the per-agent
 * preferences use them, until their modules provide them. Each setter keeps
 * its value so the getter returns it (the preferences read back what they
 * applied).
 */
#include <stdio.h>

#include "modmgr.h"
#include "prefs.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

static char s_ThemeId[128];
static char s_ChromeStyleId[128];
static char s_FontId[128];
static s32 s_ChromeEnabled;
static s32 s_TitleBarStyle;
static s32 s_ScanlineEnabled;
static f32 s_ScanlineAlpha;

// The GUI's theme registry (qvgui_themereg.cpp) brings the real one; tests of the preferences alone get this.
QV_WEAK s32 qvguiThemeLoadFromCatalog(const char *id)
{
	LINK_FALLBACK();
	snprintf(s_ThemeId, sizeof(s_ThemeId), "%s", id ? id : "");
	return 1;
}

QV_WEAK const char *qvguiThemeGetActiveId(void)
{
	return s_ThemeId;
}

QV_WEAK void qvguiThemeSetUiChromeStyleId(const char *id)
{
	LINK_FALLBACK();
	snprintf(s_ChromeStyleId, sizeof(s_ChromeStyleId), "%s", id ? id : "");
}

QV_WEAK const char *qvguiThemeGetUiChromeStyleId(void)
{
	return s_ChromeStyleId;
}

QV_WEAK void qvguiSetPanelNineSlice(const char *id)
{
	LINK_FALLBACK();
	(void)id;
}

QV_WEAK void qvguiThemeSetUiChromeEnabled(s32 enabled)
{
	LINK_FALLBACK();
	s_ChromeEnabled = enabled;
}

QV_WEAK s32 qvguiThemeGetUiChromeEnabled(void)
{
	return s_ChromeEnabled;
}

QV_WEAK void qvguiChromeSetEnabled(s32 enabled)
{
	LINK_FALLBACK();
	(void)enabled;
}

QV_WEAK void qvguiThemeSetTitleBarStyle(s32 style)
{
	LINK_FALLBACK();
	s_TitleBarStyle = style;
}

QV_WEAK s32 qvguiThemeGetTitleBarStyle(void)
{
	return s_TitleBarStyle;
}

QV_WEAK void qvguiFontModSetActiveId(const char *id)
{
	LINK_FALLBACK();
	snprintf(s_FontId, sizeof(s_FontId), "%s", id ? id : "");
}

QV_WEAK const char *qvguiFontModGetActiveId(void)
{
	return s_FontId;
}

QV_WEAK void qvguiThemeSetScanlineEnabled(s32 enabled)
{
	LINK_FALLBACK();
	s_ScanlineEnabled = enabled;
}

QV_WEAK s32 qvguiThemeGetScanlineEnabled(void)
{
	return s_ScanlineEnabled;
}

QV_WEAK void qvguiThemeSetScanlineAlpha(f32 alpha)
{
	LINK_FALLBACK();
	s_ScanlineAlpha = alpha;
}

QV_WEAK f32 qvguiThemeGetScanlineAlpha(void)
{
	return s_ScanlineAlpha;
}

// [SECTION] the mod manager, for programs linked without it (it has no mods then)

QV_WEAK void modmgrSetEnabled(s32 index, s32 enabled)
{
	(void)index;
	(void)enabled;
}

QV_WEAK void modmgrApplyChanges(void)
{
}
