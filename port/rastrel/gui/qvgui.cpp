/*
 * The GUI integration core: Dear ImGui inside the game window.
 *
 * Start-up (qvguiInit, once, after the window and renderer exist) creates
 * the GUI context, loads the embedded face, starts the SDL2 and OpenGL 3
 * back-ends on the renderer's GL context and then every GUI module, the
 * hot-swap registry first. Without a window or a current GL context (the
 * headless renderer) the GUI runs headless: the same context, fonts and
 * modules, frames laid out at the window's size (640 x 480 when it has
 * none), nothing drawn and no events read. Where the renderer draws on its
 * render thread, a frame's draw lists are copied and drawn there, in the
 * frame's order, while the next frame is built.
 *
 * Each rendered frame the renderer calls qvguiNewFrame and qvguiRender
 * after the game picture, just before the buffer swap. A GUI frame is begun
 * and drawn only when the frame gate holds (one of fifteen reasons: a menu
 * dialog queued, the console shown, a toast, ...); otherwise the GUI leaves
 * the frame untouched. The drawing order of the overlays is fixed.
 *
 * Events: the program's one event path (inputRouteEvent) offers every event
 * here after its opening-key check and before the action map and the input
 * contexts. While a GUI text field has the keyboard, keys other than Escape
 * and Return stay in the GUI.
 *
 * Index:
 *   [SECTION] state and clock
 *   [SECTION] version, fonts and safe area
 *   [SECTION] start and shut-down
 *   [SECTION] frame gate and frames
 *   [SECTION] event filter and input owner
 */
#include "qvgui.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

#include "config.h"
#include "framesvc.h"
#include "gfx_opengl.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"
#include "input.h"
#include "inputctx.h"
#include "lib/vars.h"
#include "qvgui_fontmgr.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_lobby.h"
#include "qvgui_nav.h"
#include "repeatrun.h"
#include "system.h"
#include "video.h"

// The language banks' lookup; a program without them has no texts.
extern "C" __attribute__((weak)) char *langGet(s32 textid);

#define QVGUI_FONT_PX 24.0f
#define QVGUI_B195_INTERVAL_MS 1000u
#define QVGUI_HEADLESS_W 640
#define QVGUI_HEADLESS_H 480

// [SECTION] state and clock

static bool g_QvguiInitialized;
static SDL_Window *g_QvguiWindow;
static bool s_Backends; // SDL2 and OpenGL 3 back-ends running (else headless)
static bool s_FrameBegun;
static bool s_FontAtlasRebuildRequested;
static bool s_LoggedActiveMenuBeforeInit;
static bool s_B195Warned;
static u32 s_LastB195WarnMs;
static f32 s_SafeMarginTop = -1.0f;
static f32 s_SafeMarginBottom = -1.0f;
static f32 s_SafeMarginLeft = -1.0f;
static f32 s_SafeMarginRight = -1.0f;
static u32 (*s_Clock)(void);

void qvguiSetClock(u32 (*clock)(void))
{
	s_Clock = clock;
}

u32 qvguiNowMs(void)
{
	return s_Clock ? s_Clock() : SDL_GetTicks();
}

s32 qvguiIsInitialized(void)
{
	return g_QvguiInitialized ? 1 : 0;
}

s32 qvguiBackendsRunning(void)
{
	return s_Backends ? 1 : 0;
}

// [SECTION] version, fonts and safe area

bool qvguiImguiCheckVersion(void)
{
	if (strcmp(ImGui::GetVersion(), QVGUI_IMGUI_VERSION) != 0) {
		sysLogPrintf(LOG_ERROR, "qvgui: Dear ImGui %s linked, %s expected", ImGui::GetVersion(), QVGUI_IMGUI_VERSION);
		return false;
	}
	return ImGui::DebugCheckVersionAndDataLayout(IMGUI_VERSION, sizeof(ImGuiIO), sizeof(ImGuiStyle), sizeof(ImVec2),
		sizeof(ImVec4), sizeof(ImDrawVert), sizeof(ImDrawIdx));
}

void qvguiLoadFonts(void)
{
	ImFontAtlas *atlas = ImGui::GetIO().Fonts;
	atlas->TexGlyphPadding = 2;
	u32 size = 0;
	const u8 *data = qvguiEmbeddedFontData(&size);
	ImFont *font = nullptr;
	if (data && size > 0) {
		// The atlas owns and frees its copy.
		void *copy = IM_ALLOC(size);
		memcpy(copy, data, size);
		ImFontConfig cfg;
		cfg.OversampleV = 2;
		snprintf(cfg.Name, sizeof(cfg.Name), "%s", "Handel Gothic Regular");
		font = atlas->AddFontFromMemoryTTF(copy, (int)size, QVGUI_FONT_PX, &cfg);
	}
	if (font) {
		ImGui::GetIO().FontDefault = font;
		sysLogPrintf(LOG_NOTE, "qvgui: loaded embedded Handel Gothic (%u bytes)", size);
	} else {
		sysLogPrintf(LOG_WARNING, "qvgui: failed to load embedded Handel Gothic");
	}
	const char *path = qvguiFontModGetActivePath();
	if (path && path[0]) {
		const char *id = qvguiFontModGetActiveId();
		ImFontConfig cfg;
		cfg.OversampleV = 2;
		snprintf(cfg.Name, sizeof(cfg.Name), "User font (%s)", id ? id : "");
		ImFont *user = nullptr;
		// The atlas asserts on a missing file: only an existing one is handed over.
		if (SDL_RWops *rw = SDL_RWFromFile(path, "rb")) {
			SDL_RWclose(rw);
			user = atlas->AddFontFromFileTTF(path, QVGUI_FONT_PX, &cfg);
		}
		if (user) {
			ImGui::GetIO().FontDefault = user;
			sysLogPrintf(LOG_NOTE, "qvgui: loaded user font mod '%s' from '%s'", id ? id : "", path);
		} else {
			sysLogPrintf(LOG_WARNING, "qvgui: failed to load user font '%s' \xE2\x80\x94 keeping Handel Gothic",
				id ? id : "");
		}
	}
	if (!atlas->Build()) {
		// A face the atlas cannot rasterise: the library's own face instead.
		atlas->Clear();
		qvguiFontMgrForgetAtlasFonts();
		ImGui::GetIO().FontDefault = atlas->AddFontDefault();
		atlas->Build();
	}
}

static void s_displaySize(f32 *w, f32 *h)
{
	*w = 0.0f;
	*h = 0.0f;
	if (ImGui::GetCurrentContext()) {
		*w = ImGui::GetIO().DisplaySize.x;
		*h = ImGui::GetIO().DisplaySize.y;
	}
	if (!(*w > 0.0f) || !(*h > 0.0f)) {
		*w = 1920.0f;
		*h = 1080.0f;
	}
}

QvSafeArea qvguiGetSafeArea(void)
{
	f32 width, height;
	s_displaySize(&width, &height);
	const bool wide = width / height > 2.0f;
	const f32 top = s_SafeMarginTop < 0.0f ? 0.05f : s_SafeMarginTop;
	const f32 bottom = s_SafeMarginBottom < 0.0f ? 0.05f : s_SafeMarginBottom;
	const f32 left = s_SafeMarginLeft < 0.0f ? (wide ? 0.10f : 0.05f) : s_SafeMarginLeft;
	const f32 right = s_SafeMarginRight < 0.0f ? (wide ? 0.10f : 0.05f) : s_SafeMarginRight;
	QvSafeArea a;
	a.x = left * width;
	a.y = top * height;
	a.w = width - a.x - right * width;
	a.h = height - a.y - bottom * height;
	return a;
}

void qvguiSetSafeAreaMargins(f32 top, f32 bottom, f32 left, f32 right)
{
	s_SafeMarginTop = top;
	s_SafeMarginBottom = bottom;
	s_SafeMarginLeft = left;
	s_SafeMarginRight = right;
}

const char *langSafe(s32 textid)
{
	const char *text = langGet ? langGet(textid) : nullptr;
	return text ? text : "";
}

f32 qvguiGetScale(void)
{
	f32 h = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize.y : 0.0f;
	f32 base = h > 0.0f ? h / 1080.0f : 1.0f;
	if (base < 0.5f) {
		base = 0.5f;
	}
	const f32 scale = base * videoGetUiScaleMult();
	return scale < 0.25f ? 0.25f : scale;
}

// [SECTION] start and shut-down

// Screens ask for vertical navigation to loop past the last item to the first.
static void s_navWrapVertical(void)
{
	if (ImGui::GetCurrentContext() && GImGui->CurrentWindow) {
		ImGui::NavMoveRequestTryWrapping(GImGui->CurrentWindow, ImGuiNavMoveFlags_LoopY);
	}
}

void qvguiInit(void *windowHandle)
{
	if (g_QvguiInitialized) {
		return;
	}
	g_QvguiWindow = static_cast<SDL_Window *>(windowHandle);
	if (!qvguiImguiCheckVersion()) {
		g_QvguiWindow = nullptr;
		return;
	}
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NoMouseCursorChange;
	io.IniFilename = nullptr;
	io.LogFilename = nullptr;

	qvguiFontModInit();
	qvguiLoadFonts();
	qvguiApplyQvStyle();

	s_Backends = false;
	// The renderer's context may be current on its render thread: the GL
	// back-end starts with it current here, its device objects made at once
	// so that a frame's start never needs the context.
	gfxGlWithContext([] {
		SDL_GLContext gl = g_QvguiWindow ? SDL_GL_GetCurrentContext() : nullptr;
		if (g_QvguiWindow && gl && ImGui_ImplSDL2_InitForOpenGL(g_QvguiWindow, gl)) {
			char version[32];
			snprintf(version, sizeof(version), "#version %s", gfx_opengl_glsl_version());
			if (ImGui_ImplOpenGL3_Init(version) && ImGui_ImplOpenGL3_CreateDeviceObjects()) {
				s_Backends = true;
			} else {
				ImGui_ImplSDL2_Shutdown();
				sysLogPrintf(LOG_WARNING, "qvgui: OpenGL 3 back-end refused '%s'; the GUI runs headless", version);
			}
		} else {
			sysLogPrintf(LOG_NOTE, "qvgui: no window or GL context; the GUI runs headless");
		}
	});
	if (!s_Backends) {
		io.DisplaySize = ImVec2((f32)QVGUI_HEADLESS_W, (f32)QVGUI_HEADLESS_H);
		unsigned char *pixels = nullptr;
		int w = 0, h = 0;
		io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
	}
	g_QvguiInitialized = true;

	qvguiHotswapInit();
	qvguiMenusRegisterAll();
	qvguiLaterModulesInit();
	qvguiNavSetWrapCallback(s_navWrapVertical);

	configRegisterFloat("UI.SafeAreaTop", &s_SafeMarginTop, -1.0f, 0.5f);
	configRegisterFloat("UI.SafeAreaBottom", &s_SafeMarginBottom, -1.0f, 0.5f);
	configRegisterFloat("UI.SafeAreaLeft", &s_SafeMarginLeft, -1.0f, 0.5f);
	configRegisterFloat("UI.SafeAreaRight", &s_SafeMarginRight, -1.0f, 0.5f);

	qvguiDebugShortcutsRegisterDefaults();
}

void qvguiShutdown(void)
{
	if (!g_QvguiInitialized) {
		return;
	}
	if (s_FrameBegun) {
		ImGui::EndFrame();
		s_FrameBegun = false;
	}
	qvguiLaterModulesShutdown();
	qvguiHotswapShutdown();
	if (s_Backends) {
		// Draw lists still in flight are drawn before the back-end goes.
		gfxGlWithContext([] { ImGui_ImplOpenGL3_Shutdown(); });
		ImGui_ImplSDL2_Shutdown();
		s_Backends = false;
	}
	ImGui::DestroyContext();
	g_QvguiInitialized = false;
	g_QvguiWindow = nullptr;
}

void qvguiRequestFontAtlasRebuild(void)
{
	s_FontAtlasRebuildRequested = true;
}

void qvguiClearImGuiFocusAndNav(void)
{
	if (!g_QvguiInitialized) {
		return;
	}
	ImGui::SetWindowFocus(nullptr);
	ImGui::ClearActiveID();
}

// [SECTION] frame gate and frames

s32 qvguiFrameGate(void)
{
	const bool reasons[] = {
		qvguiMenuStackOverlayGetOpen() != 0,
		g_NetMode != 0,
		qvguiPauseMenuIsOpen() || qvguiScorecardIsVisible(),
		qvguiModdingHubIsVisible() != 0,
		qvguiInteractPromptLabelPending() && !qvguiIsActive() && !qvguiCiIntroBlocksInteractPrompt() &&
			!qvguiForgeIsFreeFly(),
		qvguiCutsceneSkipPromptShouldRender() != 0,
		qvguiThemeScanlinesEnabled() != 0,
		qvguiActiveMenuIsOpen() != 0,
		qvguiMpMatchHudIsUp() != 0,
		qvguiFriendsAnySurfaceIsOpen() != 0,
		qvguiHotswapHasQueued() || qvguiHotswapWasActive(),
		qvguiConsoleIsVisible() != 0,
		qvguiUpdaterScreenIsActive() != 0,
		qvguiToastIsActive() || qvguiSpectatorIsActive(),
		// The editor's window and HUD draw while a session runs.
		qvguiForgeSessionHoldsFrame() != 0,
		// The local room's screen is drawn by the GUI alone: no console dialog holds the frame for it.
		qvguiSoloRoomIsActive() != 0,
	};
	for (bool r : reasons) {
		if (r) {
			return 1;
		}
	}
	return 0;
}

static void s_logInitOrderOnce(void)
{
	if (!s_LoggedActiveMenuBeforeInit && qvguiActiveMenuIsOpen()) {
		s_LoggedActiveMenuBeforeInit = true;
		sysLogPrintf(LOG_ERROR, "qvgui: active menu open while ImGui not initialized (init ordering bug)");
	}
}

static void s_windowSize(s32 *w, s32 *h)
{
	*w = 0;
	*h = 0;
	if (g_QvguiWindow) {
		SDL_GetWindowSize(g_QvguiWindow, w, h);
	}
	if (*w < 1 || *h < 1) {
		*w = QVGUI_HEADLESS_W;
		*h = QVGUI_HEADLESS_H;
	}
}

void qvguiNewFrame(void)
{
	if (s_FontAtlasRebuildRequested && g_QvguiInitialized) {
		s_FontAtlasRebuildRequested = false;
		// Clearing frees every face, the font manager's slots too: they go back in before the build.
		ImGui::GetIO().Fonts->Clear();
		qvguiFontMgrAddSlotsToAtlas();
		qvguiLoadFonts();
		if (s_Backends) {
			gfxGlWithContext([] {
				ImGui_ImplOpenGL3_DestroyFontsTexture();
				ImGui_ImplOpenGL3_CreateFontsTexture();
			});
		}
		sysLogPrintf(LOG_NOTE, "qvgui: font atlas rebuilt");
	}
	qvguiDriveImGuiNav();
	if (!g_QvguiInitialized) {
		s_logInitOrderOnce();
		return;
	}
	if (s_FrameBegun) {
		return;
	}
	if (!qvguiFrameGate()) {
		// The back-end queues every event it is given (each mouse motion);
		// only a begun frame would consume them, and play can go long
		// without one. Apply them now, so the queue stays short and the
		// GUI's key and mouse state stay current for the next frame.
		GImGui->InputEventsTrail.resize(0);
		ImGui::UpdateInputEvents(false);
		GImGui->InputEventsTrail.resize(0);
		return;
	}
	ImGuiIO &io = ImGui::GetIO();
	if (s_Backends) {
		ImGui_ImplOpenGL3_NewFrame();
		ImGui_ImplSDL2_NewFrame();
		// The GUI lays out for what the frame is drawn into, read every
		// frame: the drawable the renderer draws to. Without high-DPI a
		// window point is a drawable pixel, so pointer positions agree.
		if (!(SDL_GetWindowFlags(g_QvguiWindow) & SDL_WINDOW_ALLOW_HIGHDPI)) {
			int dw = 0, dh = 0;
			SDL_GL_GetDrawableSize(g_QvguiWindow, &dw, &dh);
			if (dw > 0 && dh > 0) {
				io.DisplaySize = ImVec2((f32)dw, (f32)dh);
				io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
			}
		}
		// The back-end measures the wall clock; a fixed-step run's GUI moves a 60th a frame.
		if (repeatRunIsFixedStep()) {
			io.DeltaTime = 1.0f / 60.0f;
		}
	} else {
		s32 w, h;
		s_windowSize(&w, &h);
		io.DisplaySize = ImVec2((f32)w, (f32)h);
		io.DeltaTime = 1.0f / 60.0f;
	}
	io.FontGlobalScale = qvguiGetScale();
	qvguiPopupBackdropBeginFrame();
	ImGui::NewFrame();
	s_FrameBegun = true;
}

static void s_badge(ImDrawList *dl, const char *text, ImVec2 boxMin, ImVec2 boxMax, ImVec2 textPos, u32 fill,
	u32 outline, u32 textColour)
{
	dl->AddRectFilled(boxMin, boxMax, fill, 4.0f);
	dl->AddRect(boxMin, boxMax, outline, 4.0f, 0, 1.5f);
	dl->AddText(textPos, textColour, text);
}

static void s_drawBadges(s32 width)
{
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	const bool cull = gfxDebugCullModeGet() != 0;
	const bool wire = gfxDebugWireframeGet();
	if (cull || wire) {
		char text[128];
		if (cull && wire) {
			snprintf(text, sizeof(text), "[Shift+F1] %s   [Shift+F2] Wireframe", gfxDebugCullModeName());
		} else if (cull) {
			snprintf(text, sizeof(text), "[Shift+F1] %s", gfxDebugCullModeName());
		} else {
			snprintf(text, sizeof(text), "[Shift+F2] Wireframe");
		}
		const ImVec2 ts = ImGui::CalcTextSize(text);
		const f32 left = (f32)width - ts.x - 16.0f;
		s_badge(dl, text, ImVec2(left, 8.0f), ImVec2((f32)width, ts.y + 16.0f), ImVec2(left + 8.0f, 12.0f),
			0xDC141414, 0xFF50C8FF, 0xFF78DCFF);
	}
	if (modAssetCompilerNeedlerRenderAuditWitnessActive()) {
		const char *text = "NEEDLER SOURCE MODEL RENDERED";
		const ImVec2 ts = ImGui::CalcTextSize(text);
		s_badge(dl, text, ImVec2(16.0f, 42.0f), ImVec2(16.0f + ts.x + 20.0f, 42.0f + ts.y + 10.0f), ImVec2(26.0f, 47.0f),
			0xE6181008, 0xFFFF40FF, 0xFFFFDCFF);
	}
}

void qvguiRender(void)
{
	qvguiThemePendingExtractionCheck();
	if (qvguiConsoleIsVisible() && g_QvguiInitialized && s_FrameBegun) {
		qvguiConsoleDraw();
	}
	const bool wasActiveBefore = qvguiHotswapWasActive() != 0;
	if (!g_QvguiInitialized) {
		s_logInitOrderOnce();
		return;
	}
	if (!s_FrameBegun) {
		return;
	}
	if (!qvguiFrameGate()) {
		// The reason went away after the frame began: close it undrawn.
		ImGui::EndFrame();
		s_FrameBegun = false;
		return;
	}
	s32 width, height;
	s_windowSize(&width, &height);
	qvguiHotswapRenderQueued(width, height);

	if (wasActiveBefore && !qvguiHotswapWasActive() && !qvguiIsActive() && g_Vars.lvframe60 > 4 &&
			inputMouseIsLocked()) {
		inputCtxApplyCursorVisibility(0);
		inputLockMouse(1);
		sysLogPrintf(LOG_NOTE, "qvgui: hotswap closed, flushed deferred mouse capture (B-92 solo) lvframe=%d",
			g_Vars.lvframe60);
	}

	qvguiOverlaysRender(width, height);
	s_drawBadges(width);

	qvguiPopupBackdropFlush();
	ImGui::Render();
	s_FrameBegun = false;
	if (s_Backends) {
		qvguiRenderDrawData(ImGui::GetDrawData());
	}
}

namespace {

/* A frame's draw lists, copied for the render thread: the GUI builds the
 * next frame into its own while this one is drawn. Made and freed on the
 * main thread (the GUI's allocator counts into its context). */
struct DrawCopy {
	ImDrawData data;
};

/* ImVector's copy would hand memcpy a null pointer for an empty buffer. */
template <typename T>
void s_copyVector(ImVector<T> &dst, const ImVector<T> &src)
{
	dst.resize(src.Size);
	if (src.Size > 0) {
		memcpy(dst.Data, src.Data, (size_t)src.Size * sizeof(T));
	}
}

ImDrawList *s_cloneList(const ImDrawList *src)
{
	ImDrawList *dst = IM_NEW(ImDrawList)(src->_Data);
	s_copyVector(dst->CmdBuffer, src->CmdBuffer);
	s_copyVector(dst->IdxBuffer, src->IdxBuffer);
	s_copyVector(dst->VtxBuffer, src->VtxBuffer);
	dst->Flags = src->Flags;
	return dst;
}

void s_drawCopy(void *user)
{
	ImGui_ImplOpenGL3_RenderDrawData(&((DrawCopy *)user)->data);
}

void s_freeCopy(void *user)
{
	DrawCopy *copy = (DrawCopy *)user;
	for (ImDrawList *list : copy->data.CmdLists) {
		IM_DELETE(list);
	}
	IM_DELETE(copy);
}

} // namespace

void qvguiRenderDrawData(ImDrawData *data)
{
	if (!data) {
		return;
	}
	if (!gfxGlRecording()) {
		ImGui_ImplOpenGL3_RenderDrawData(data);
		return;
	}
	DrawCopy *copy = IM_NEW(DrawCopy)();
	ImDrawData &d = copy->data;
	d.Valid = data->Valid;
	d.CmdListsCount = data->CmdListsCount;
	d.TotalIdxCount = data->TotalIdxCount;
	d.TotalVtxCount = data->TotalVtxCount;
	d.DisplayPos = data->DisplayPos;
	d.DisplaySize = data->DisplaySize;
	d.FramebufferScale = data->FramebufferScale;
	d.OwnerViewport = nullptr;
	for (ImDrawList *list : data->CmdLists) {
		d.CmdLists.push_back(s_cloneList(list));
	}
	gfxGlRecordCall(s_drawCopy, copy, s_freeCopy);
}

// [SECTION] event filter

static bool s_isKeyEvent(const SDL_Event *ev)
{
	return ev->type == SDL_KEYDOWN || ev->type == SDL_KEYUP;
}

s32 qvguiProcessEvent(const union SDL_Event *ev)
{
	if (!g_QvguiInitialized || !ev) {
		return 0;
	}
	if (inputCtxShouldSuppressKey(ev)) {
		return 1;
	}
	if (s_Backends) {
		ImGui_ImplSDL2_ProcessEvent(ev);
	}
	if (s_isKeyEvent(ev) && ImGui::GetIO().WantCaptureKeyboard) {
		const SDL_Keycode sym = ev->key.keysym.sym;
		if (sym == SDLK_ESCAPE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
			return 0;
		}
		if (inputCtxGetTop() == &g_CtxGameplay) {
			const u32 now = qvguiNowMs();
			if (!s_B195Warned || now - s_LastB195WarnMs > QVGUI_B195_INTERVAL_MS) {
				s_B195Warned = true;
				s_LastB195WarnMs = now;
				sysLogPrintf(LOG_WARNING,
					"B-195: ImGui WantCaptureKeyboard=1 while top ctx is gameplay \xE2\x80\x94 swallowing sym=0x%04x "
					"(widget focus leaked past menu close?)",
					(u32)sym);
			}
		}
		return 1;
	}
	return 0;
}
