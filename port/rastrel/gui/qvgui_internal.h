#ifndef QV_QVGUI_INTERNAL_H
#define QV_QVGUI_INTERNAL_H
/* Shared between the GUI modules (port/rastrel/gui/qvgui*.cpp); not for other subsystems. */
#include <string>
#include <vector>

#include "qvgui.h"
#include "types.h"

// [SECTION] integration core (qvgui.cpp)
/* The GUI's millisecond clock (SDL's ticks unless a test set one). */
u32 qvguiNowMs(void);
s32 qvguiIsInitialized(void);
/* 1 when the SDL2 and OpenGL 3 back-ends run (0: headless, nothing drawn). */
s32 qvguiBackendsRunning(void);
/* The font loading of start-up and of the atlas rebuild. */
void qvguiLoadFonts(void);
/* Draws a rendered GUI frame through the OpenGL 3 back-end, on the render
 * thread in the frame's order when the renderer has one. */
void qvguiRenderDrawData(struct ImDrawData *data);

// [SECTION] look (qvgui_style.cpp)
/* Re-activates a palette remembered with qvguiGetPalette (-1 = the custom one, as it is now). */
void qvguiStylePaletteRestore(s32 index);

// [SECTION] warning dialogs (qvgui_widgets.cpp)
/* Inside the current window (scale s): the opaque body, the frame, the glowing title strip with the
 * title centred in yellow; the cursor is left 8 px (scaled) below the strip. */
void qvguiDrawWarningChrome(const char *title, f32 s);
/* The two centred buttons: the safe one left, the default focus (asked for while focusSafe), the
 * destructive one right in red. Each out flag is set when its button was clicked this frame. */
void qvguiDrawWarningButtons(const char *safeLabel, const char *dangerLabel, f32 s, bool focusSafe,
		bool *safeClicked, bool *dangerClicked);

// [SECTION] console window (qvgui_console.cpp)
void qvguiConsoleDraw(void);
void qvguiConsoleSetVisible(s32 visible);

// [SECTION] the embedded face (qvgui_font.cpp)
const u8 *qvguiEmbeddedFontData(u32 *outSize);

// [SECTION] what the core calls of later GUI modules (weak least forms in qvgui_modules_standins.cpp)
extern "C" {
s32 qvguiMenuStackOverlayGetOpen(void);
s32 qvguiPauseMenuIsOpen(void);
s32 qvguiScorecardIsVisible(void);
s32 qvguiModdingHubIsVisible(void);
s32 qvguiInteractPromptLabelPending(void);
s32 qvguiCiIntroBlocksInteractPrompt(void);
s32 qvguiForgeIsFreeFly(void);
s32 qvguiForgeSessionHoldsFrame(void);
s32 qvguiCutsceneSkipPromptShouldRender(void);
s32 qvguiThemeScanlinesEnabled(void);
s32 qvguiActiveMenuIsOpen(void);
s32 qvguiMpMatchHudIsUp(void);
s32 qvguiFriendsAnySurfaceIsOpen(void);
s32 qvguiUpdaterScreenIsActive(void);
s32 qvguiToastIsActive(void);
s32 qvguiSpectatorIsActive(void);
s32 modAssetCompilerNeedlerRenderAuditWitnessActive(void);
const char *qvguiFontModGetActiveId(void);
const char *qvguiFontModGetActivePath(void);
void qvguiFontModInit(void);
void qvguiApplyQvStyle(void);
void qvguiMenusRegisterAll(void);
void qvguiThemePendingExtractionCheck(void);
void qvguiPopupBackdropBeginFrame(void);
void qvguiPopupBackdropFlush(void);
}
// [SECTION] diagnostics window (qvgui_diagnostics.cpp)
enum { QVGUI_DIAG_TEXT, QVGUI_DIAG_HEADING, QVGUI_DIAG_BULLET, QVGUI_DIAG_DISABLED, QVGUI_DIAG_WRAPPED, QVGUI_DIAG_SEPARATOR };
struct QvguiDiagLine {
	s32 kind;
	std::string text;
};
/* The F9 window's lines as it draws them, in order. */
void qvguiDiagnosticsCompose(std::vector<QvguiDiagLine> &out);

/* The start-up and shut-down of the later modules, in the GUI's order. */
void qvguiLaterModulesInit(void);
void qvguiLaterModulesShutdown(void);
/* Every overlay of the GUI pass after the hot-swap dialogs, in drawing order. */
void qvguiOverlaysRender(s32 width, s32 height);

#endif
