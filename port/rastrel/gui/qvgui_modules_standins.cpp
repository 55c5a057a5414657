/*
 * What the GUI core calls of GUI modules that are not built yet: the
 * frame-gate reasons they own (none holds), their start-up and shut-down,
 * and the overlays of the GUI pass (nothing drawn). Weak, so each module's
 * own definitions replace them when it lands; the core's drawing order
 * (qvguiOverlaysRender) stays here until then.
 */
#include "qvgui_internal.h"
#include "qvgui_hud.h"
#include "qvgui_nineslice.h"
#include "qvgui_theme.h"
#include "standin.h"

#define QVGUI_GATE_(fn, mark)                  \
	extern "C" __attribute__((weak)) s32 fn(void) \
	{                                          \
		mark();                                \
		return 0;                              \
	}
#define QVGUI_GATE_FALLBACK(fn) QVGUI_GATE_(fn, LINK_FALLBACK)
#define QVGUI_VOID_STANDIN(fn)                  \
	extern "C" __attribute__((weak)) void fn(void) \
	{                                           \
		STANDIN();                              \
	}
#define QVGUI_OVERLAY_(fn, mark)                             \
	extern "C" __attribute__((weak)) void fn(s32 w, s32 h)       \
	{                                                         \
		mark();                                               \
		(void)w;                                              \
		(void)h;                                              \
	}
/* The editor's overlays come with the editor library (qv_forge); GUI-only test programs get these. */
#define QVGUI_OVERLAY_FALLBACK(fn) QVGUI_OVERLAY_(fn, LINK_FALLBACK)

// [SECTION] frame-gate reasons
QVGUI_GATE_FALLBACK(qvguiForgeIsFreeFly)
QVGUI_GATE_FALLBACK(qvguiForgeSessionHoldsFrame)
QVGUI_GATE_FALLBACK(modAssetCompilerNeedlerRenderAuditWitnessActive)

// [SECTION] later modules' start and stop
extern "C" void qvguiThemeRuntimeInit(void);
extern "C" void qvguiCharPreviewInit(void);
extern "C" void qvguiThemeLoaderInit(void);
extern "C" void qvguiFontManagerInit(void);
extern "C" void qvguiWeaponGraphNodeEditorInit(void);
extern "C" void qvguiFontManagerShutdown(void);
extern "C" void qvguiWeaponGraphNodeEditorShutdown(void);
extern "C" void qvguiThemeRuntimeShutdown(void);

void qvguiLaterModulesInit(void)
{
	qvguiCharPreviewInit();
	qvguiThemeRuntimeInit();
	qvguiThemeLoaderInit();
	qvguiNinesliceInit();
	qvguiEffectsInit();
	qvguiFontManagerInit();
	qvguiWeaponGraphNodeEditorInit();
}

void qvguiLaterModulesShutdown(void)
{
	qvguiFontManagerShutdown();
	qvguiWeaponGraphNodeEditorShutdown();
	qvguiEffectsShutdown();
	qvguiNinesliceShutdown();
	qvguiThemeRuntimeShutdown();
}

// [SECTION] overlays of the GUI pass
extern "C" void qvguiModdingHubRender(s32 w, s32 h);
extern "C" void qvguiThemeEditorRender(s32 w, s32 h);
extern "C" void qvguiLobbyServerOverlaysRender(s32 w, s32 h);
extern "C" void qvguiUpdaterScreenRender(s32 w, s32 h);
extern "C" void qvguiPauseMenuRender(s32 w, s32 h);
extern "C" void qvguiScorecardRender(s32 w, s32 h);
extern "C" void qvguiFriendsRender(s32 w, s32 h);
extern "C" void qvguiSpectatorOverlayRender(s32 w, s32 h);
extern "C" void qvguiGameOverRender(s32 w, s32 h);
QVGUI_OVERLAY_FALLBACK(qvguiForgeHudRender)
QVGUI_OVERLAY_FALLBACK(qvguiForgeEditorRender)
extern "C" void qvguiWindowShimmersRender(s32 w, s32 h);
extern "C" void qvguiInteractCastDebugRender(s32 w, s32 h);
extern "C" void qvguiMenuStackOverlayRender(void);
extern "C" void qvguiThemeScanlineRender(s32 w, s32 h);


void qvguiOverlaysRender(s32 w, s32 h)
{
	// Once, so a run's log shows when the GUI first drew a frame.
	static bool s_FirstPassLogged = false;
	if (!s_FirstPassLogged) {
		s_FirstPassLogged = true;
		sysLogPrintf(LOG_VERBOSE, "qvgui: first overlay pass (%dx%d)", w, h);
	}
	static void (*const overlays[])(s32, s32) = {
		qvguiModdingHubRender, qvguiThemeEditorRender, qvguiLobbyServerOverlaysRender, qvguiCountdownRender,
		qvguiUpdaterScreenRender, qvguiPauseMenuRender, qvguiScorecardRender, qvguiFriendsRender, qvguiToastRender,
		qvguiSpectatorOverlayRender, qvguiHudRender, qvguiActiveMenuRadialRender, qvguiSubtitlesRender,
		qvguiCutsceneSkipPromptRender, qvguiInteractPromptRender, qvguiInteractCastDebugRender,
		// The editor's window before its HUD: a grid size moved on the Setup tab shows in the same frame's
		// badge (the HUD is on the foreground list, above the window either way).
		qvguiAchievementToastRender, qvguiMpIngameRender, qvguiGameOverRender, qvguiForgeEditorRender,
		qvguiForgeHudRender, qvguiWindowShimmersRender,
	};
	for (auto draw : overlays) {
		draw(w, h);
	}
	if (qvguiThemeScanlinesEnabled()) {
		qvguiThemeScanlineRender(w, h);
	}
	qvguiMenuStackOverlayRender();
}
