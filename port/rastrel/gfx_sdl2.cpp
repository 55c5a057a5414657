/*
 * The SDL2 window back-end (`gfx_sdl`): the game window with its OpenGL
 * context, events, display modes, fullscreen and maximised states, the
 * high-resolution clock and frame pacing. The only file of the renderer that
 * calls SDL; the OpenGL back-end reaches the context through
 * gfx_sdl2_gl.h.
 *
 * Context creation tries a list of GL versions and profiles until one
 * works: the "--gl-version" option's entry first (when it names a version
 * 1.0 to 4.8), then 4.3 core, 3.0 compatibility, 4.1 core, 3.2 core, 3.0 ES
 * and 2.1 compatibility. Each failed attempt only warns; an exhausted list
 * is fatal.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] GL context services
 *   [SECTION] start-up
 *   [SECTION] events
 *   [SECTION] display modes and window state
 *   [SECTION] frames and time
 *   [SECTION] table
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "bootprogress.h"
#include "gfx_opengl.h"
#include "gfx_opengl_internal.h"
#include "gfx_pacing.h"
#include "gfx_sdl.h"
#include "gfx_sdl2_gl.h"
#include "input.h"
#include "inputctx.h"
#include "platform.h"
#include "qvgui.h"
#include "repeatrun.h"
#include "system.h"

/* Set by the command line before the window opens (bootsvc.h). */
extern "C" s32 g_NetDedicated;

// [SECTION] state

namespace {

struct GlVersion {
	int major, minor;
	int profile; /* GFX_GL_PROFILE_* */
};

SDL_Window *wnd;
SDL_GLContext ctx;
bool vsync_enabled;
int window_width = 640;
int window_height = 480;
Uint32 fullscreen_flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
bool fullscreen_state;
bool maximized_state;
bool is_running = true;
void (*on_fullscreen_changed_callback)(bool is_now_fullscreen);
int target_fps = 120;
uint64_t previous_time;
uint64_t qpc_freq;

/* Entry 0 comes from the command line. */
GlVersion glver[7] = {
	{0, 0, GFX_GL_PROFILE_COMPATIBILITY},
	{4, 3, GFX_GL_PROFILE_CORE},
	{3, 0, GFX_GL_PROFILE_COMPATIBILITY},
	{4, 1, GFX_GL_PROFILE_CORE},
	{3, 2, GFX_GL_PROFILE_CORE},
	{3, 0, GFX_GL_PROFILE_ES},
	{2, 1, GFX_GL_PROFILE_COMPATIBILITY},
};

const char *s_profileSuffix(int profile)
{
	return profile == GFX_GL_PROFILE_CORE ? "core" : profile == GFX_GL_PROFILE_ES ? "es" : "";
}

int s_sdlProfile(int profile)
{
	switch (profile) {
	case GFX_GL_PROFILE_CORE:
		return SDL_GL_CONTEXT_PROFILE_CORE;
	case GFX_GL_PROFILE_ES:
		return SDL_GL_CONTEXT_PROFILE_ES;
	default:
		return SDL_GL_CONTEXT_PROFILE_COMPATIBILITY;
	}
}

int s_displayIndex(void)
{
	const int index = wnd ? SDL_GetWindowDisplayIndex(wnd) : 0;
	return index < 0 ? 0 : index;
}

} // namespace

// [SECTION] GL context services

void *gfx_sdl_gl_get_proc_address(const char *name)
{
	return SDL_GL_GetProcAddress(name);
}

void gfx_sdl_gl_make_current(bool current)
{
	if (wnd && ctx) {
		SDL_GL_MakeCurrent(wnd, current ? ctx : nullptr);
	}
}

void gfx_sdl_gl_thread_end(void)
{
	// SDL keeps the current window and context per thread; a thread SDL did
	// not start frees them itself.
	SDL_TLSCleanup();
}

void gfx_sdl_gl_swap_window(void)
{
	if (wnd) {
		SDL_GL_SwapWindow(wnd);
	}
}

int gfx_sdl_gl_context_profile(void)
{
	int mask = 0;
	if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &mask) != 0) {
		return GFX_GL_PROFILE_COMPATIBILITY;
	}
	if (mask == SDL_GL_CONTEXT_PROFILE_CORE) {
		return GFX_GL_PROFILE_CORE;
	}
	if (mask == SDL_GL_CONTEXT_PROFILE_ES) {
		return GFX_GL_PROFILE_ES;
	}
	return GFX_GL_PROFILE_COMPATIBILITY;
}

const char *gfx_sdl_last_error(void)
{
	const char *e = SDL_GetError();
	return e ? e : "";
}

bool gfx_sdl_display_available(void)
{
	const char *driver = SDL_getenv("SDL_VIDEODRIVER");
	if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0)) {
		return false;
	}
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
	const char *x11 = SDL_getenv("DISPLAY");
	const char *wayland = SDL_getenv("WAYLAND_DISPLAY");
	if ((!x11 || !*x11) && (!wayland || !*wayland)) {
		return false;
	}
#endif
	return true;
}

const char *gfx_sdl_headless_request(void)
{
	const char *driver = SDL_getenv("SDL_VIDEODRIVER");
	if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0)) {
		return "SDL video driver";
	}
	const char *headless = SDL_getenv("QV_HEADLESS");
	if (headless && *headless && SDL_strcmp(headless, "0") != 0) {
		return "QV_HEADLESS";
	}
	// A dedicated server has no one to show a window to when there is no
	// display; with one it keeps its status window.
	if (g_NetDedicated && !gfx_sdl_display_available()) {
		return "dedicated server";
	}
	return nullptr;
}

// [SECTION] start-up

/* Whether anything can carry out a fullscreen request for the window:
 * without a window manager (a bare X server, as under Xvfb) nothing does,
 * yet SDL takes the desktop's size as the window's from then on. */
static bool s_fullscreenCanTake(void)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!wnd || !SDL_GetWindowWMInfo(wnd, &info) || info.subsystem != SDL_SYSWM_X11) {
		return true;
	}
	return platDisplayHasWindowManager(info.info.x11.display) != 0;
}

/* A fullscreen request that did not take leaves the window its own size
 * while SDL reports the desktop's: the frame and the GUI would lay out for
 * a size the window does not have. The window goes back to windowed at the
 * size it kept, and the first such request is logged. */
static void s_fullscreenDidNotTake(const char *why, int width, int height)
{
	static bool logged;
	if (!logged) {
		logged = true;
		sysLogPrintf(LOG_WARNING, "SDL: fullscreen request did not take (%s); the window stays windowed at %dx%d", why,
			width, height);
	}
	fullscreen_state = false;
	SDL_SetWindowFullscreen(wnd, 0);
	SDL_SetWindowSize(wnd, width, height);
	SDL_GL_GetDrawableSize(wnd, &window_width, &window_height);
}

static void gfx_sdl_init(const GfxWindowInitSettings *settings)
{
	// 1.
	window_width = (int)settings->width;
	window_height = (int)settings->height;

	// 2.
	if (!settings->allow_hidpi) {
		SDL_SetHint("SDL_VIDEO_HIGHDPI_DISABLED", "1");
		SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitor");
	}

	// 3. Without a display SDL would fall back to its offscreen driver and
	// the game would run where no one sees it; that driver is used only
	// when asked for (and then the headless pair runs instead of this).
	const char *driver = SDL_getenv("SDL_VIDEODRIVER");
	if ((!driver || !*driver) && !gfx_sdl_display_available()) {
		sysFatalError("Could not init SDL:\n%s",
			"no display (DISPLAY and WAYLAND_DISPLAY are unset); QV_HEADLESS=1 runs without a window");
	}
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		sysFatalError("Could not init SDL:\n%s", SDL_GetError());
	}
	bootTelemetryMark("sdl_video");

	// 4.
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	if (sysArgCheck("--debug-gl")) {
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
	}

	// 5.
	int x = settings->x, y = settings->y;
	if (settings->centered) {
		SDL_DisplayMode mode;
		if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
			x = mode.w / 2 - window_width / 2;
			y = mode.h / 2 - window_height / 2;
		}
	}

	// 6.
	fullscreen_flag = settings->fullscreen_is_exclusive ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;

	// 7.
	Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
	if (settings->fullscreen) {
		flags |= fullscreen_flag;
		fullscreen_state = true;
	}
	if (settings->maximized) {
		flags |= SDL_WINDOW_MAXIMIZED;
		maximized_state = true;
	}

	// 8.
	int first = 1;
	const char *wanted = sysArgGetString("--gl-version");
	if (wanted && *wanted) {
		glver[0].profile = strstr(wanted, "core") ? GFX_GL_PROFILE_CORE
			: strstr(wanted, "es")                ? GFX_GL_PROFILE_ES
												  : GFX_GL_PROFILE_COMPATIBILITY;
		glver[0].major = glver[0].minor = 0;
		if (sscanf(wanted, "%d.%d", &glver[0].major, &glver[0].minor) == 2 && glver[0].major >= 1
			&& glver[0].major <= 4 && glver[0].minor >= 0 && glver[0].minor <= 8) {
			first = 0;
		}
	}

	// 9. A size the window system refuses ("Window is too large") gets one
	// more try at the caller's fallback size, which it is told of.
	const char *title = settings->title ? settings->title : "";
	int used = -1;
	const bool canFallBack = settings->fallback_width > 0 && settings->fallback_height > 0
		&& (settings->fallback_width != settings->width || settings->fallback_height != settings->height);
	for (int attempt = 0; attempt < 2 && !ctx; attempt++) {
		if (attempt == 1) {
			if (!canFallBack) {
				break;
			}
			sysLogPrintf(LOG_WARNING, "SDL: no window of %dx%d could open (%s); trying %ux%u", window_width,
				window_height, SDL_GetError(), settings->fallback_width, settings->fallback_height);
			window_width = (int)settings->fallback_width;
			window_height = (int)settings->fallback_height;
			if (settings->centered) {
				SDL_DisplayMode mode;
				if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
					x = mode.w / 2 - window_width / 2;
					y = mode.h / 2 - window_height / 2;
				}
			}
			if (settings->used_fallback) {
				*settings->used_fallback = true;
			}
		}
		for (int i = first; i < 7 && !ctx; i++) {
			const GlVersion &v = glver[i];
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, s_sdlProfile(v.profile));
			wnd = SDL_CreateWindow(title, x, y, window_width, window_height, flags);
			if (!wnd) {
				sysLogPrintf(LOG_WARNING, "SDL: could not open SDL window for GL%d.%d%s:\n%s", v.major, v.minor,
					s_profileSuffix(v.profile), SDL_GetError());
				continue;
			}
			ctx = SDL_GL_CreateContext(wnd);
			if (!ctx) {
				sysLogPrintf(LOG_WARNING, "SDL: could not create GL%d.%d%s context: %s", v.major, v.minor,
					s_profileSuffix(v.profile), SDL_GetError());
				SDL_DestroyWindow(wnd);
				wnd = nullptr;
				continue;
			}
			used = i;
		}
	}

	// 10.
	if (!wnd || !ctx) {
		sysFatalError("Could not open SDL window with an OpenGL context of any supported version:\n%s", SDL_GetError());
	}

	// 11.
	bootTelemetryMark("gl_window_context");
	sysLogPrintf(LOG_NOTE, "SDL: created GL%d.%d%s context", glver[used].major, glver[used].minor,
		s_profileSuffix(glver[used].profile));
	SDL_GL_MakeCurrent(wnd, ctx);
	SDL_GL_SetSwapInterval(1);
	const int openedWidth = window_width, openedHeight = window_height;
	// Without a window manager nothing carries a fullscreen request out, and
	// showing the window fullscreen first only waits on answers that never
	// come: the window, still hidden, goes back to windowed before it shows.
	if (fullscreen_state && !s_fullscreenCanTake()) {
		s_fullscreenDidNotTake("no window manager", openedWidth, openedHeight);
	}
	SDL_ShowWindow(wnd);
	if (fullscreen_state && !(SDL_GetWindowFlags(wnd) & SDL_WINDOW_FULLSCREEN)) {
		s_fullscreenDidNotTake("mode refused", openedWidth, openedHeight);
	}
	bootTelemetryMark("window_shown");
	qpc_freq = SDL_GetPerformanceFrequency();
	is_running = true;

	// A display that goes away under the window ends the run in order;
	// Xlib's own handler would exit into a window teardown that never ends.
	platWatchDisplayLoss(sysExitDisplayLost);
}

static void gfx_sdl_close(void)
{
	is_running = false;
}

// [SECTION] events

static void gfx_sdl_handle_events(void)
{
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		// The program's event path (opening-key check, GUI, action map,
		// input contexts) sees every event first and may keep it.
		if (inputRouteEvent(&event)) {
			continue;
		}
		switch (event.type) {
		case SDL_QUIT:
			sysExit(0);
		case SDL_WINDOWEVENT:
			switch (event.window.event) {
			case SDL_WINDOWEVENT_SIZE_CHANGED:
				SDL_GL_GetDrawableSize(wnd, &window_width, &window_height);
				if (!fullscreen_state) {
					maximized_state = (SDL_GetWindowFlags(wnd) & SDL_WINDOW_MAXIMIZED) != 0;
				}
				break;
			case SDL_WINDOWEVENT_FOCUS_LOST:
				inputCtxNotifyFocus(0);
				break;
			case SDL_WINDOWEVENT_FOCUS_GAINED:
				inputCtxNotifyFocus(1);
				break;
			case SDL_WINDOWEVENT_CLOSE:
				if (wnd && event.window.windowID == SDL_GetWindowID(wnd)) {
					sysExit(0);
				}
				break;
			default:
				break;
			}
			break;
		default:
			break;
		}
	}
	inputCtxEndFrame();
}

// [SECTION] display modes and window state

static bool gfx_sdl_get_display_mode(int index, int *width, int *height)
{
	SDL_DisplayMode mode;
	if (SDL_GetDisplayMode(s_displayIndex(), index, &mode) != 0) {
		return false;
	}
	*width = mode.w;
	*height = mode.h;
	return true;
}

static bool gfx_sdl_get_current_display_mode(int *width, int *height)
{
	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(s_displayIndex(), &mode) != 0) {
		return false;
	}
	*width = mode.w;
	*height = mode.h;
	return true;
}

static int gfx_sdl_get_num_display_modes(void)
{
	const int n = SDL_GetNumDisplayModes(s_displayIndex());
	return n < 0 ? 0 : n;
}

static bool gfx_sdl_get_fullscreen_state(void)
{
	return fullscreen_state;
}

static void gfx_sdl_set_fullscreen_changed_callback(void (*on_fullscreen_changed)(bool is_now_fullscreen))
{
	on_fullscreen_changed_callback = on_fullscreen_changed;
}

static void gfx_sdl_set_fullscreen(bool enable)
{
	const bool was = fullscreen_state;
	fullscreen_state = enable;
	if (wnd) {
		int w = 0, h = 0;
		SDL_GetWindowSize(wnd, &w, &h);
		// A switch the user asks for while running is left to the window
		// manager's answer; only a refused mode is known here.
		if (SDL_SetWindowFullscreen(wnd, enable ? fullscreen_flag : 0) != 0 && enable && !was) {
			s_fullscreenDidNotTake("mode refused", w, h);
		}
	}
	if (on_fullscreen_changed_callback) {
		on_fullscreen_changed_callback(fullscreen_state);
	}
}

static void gfx_sdl_set_fullscreen_exclusive(bool enable)
{
	const Uint32 wanted = enable ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
	if (wanted == fullscreen_flag) {
		return;
	}
	fullscreen_flag = wanted;
	// Leaving exclusive mode while fullscreen stays fullscreen.
	if (fullscreen_state) {
		gfx_sdl_set_fullscreen(true);
	}
}

static void gfx_sdl_set_fullscreen_flag(int mode)
{
	if (mode == 0) {
		fullscreen_flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
	} else if (mode == 1) {
		fullscreen_flag = SDL_WINDOW_FULLSCREEN;
	}
}

static int gfx_sdl_get_fullscreen_flag_mode(void)
{
	return fullscreen_flag == SDL_WINDOW_FULLSCREEN ? 1 : 0;
}

static bool gfx_sdl_get_maximized_state(void)
{
	return maximized_state;
}

static void gfx_sdl_set_maximize(bool enable)
{
	maximized_state = enable;
	if (wnd) {
		if (enable) {
			SDL_MaximizeWindow(wnd);
		} else {
			SDL_RestoreWindow(wnd);
		}
	}
}

static bool gfx_sdl_get_active_window_refresh_rate(uint32_t *refresh_rate)
{
	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(s_displayIndex(), &mode) != 0) {
		return false;
	}
	*refresh_rate = (uint32_t)mode.refresh_rate;
	return true;
}

static void gfx_sdl_set_cursor_visibility(bool visible)
{
	// A menu that owns input keeps its cursor.
	if (!visible && qvguiIsActive()) {
		return;
	}
	inputCtxApplyCursorVisibility(visible ? 1 : 0);
}

static void gfx_sdl_set_closest_resolution(int32_t width, int32_t height, bool should_center)
{
	if (!wnd) {
		return;
	}
	const int display = s_displayIndex();
	SDL_DisplayMode wanted = {};
	wanted.w = width;
	wanted.h = height;
	SDL_DisplayMode closest;
	if (!SDL_GetClosestDisplayMode(display, &wanted, &closest)) {
		return;
	}
	SDL_SetWindowDisplayMode(wnd, &closest);
	SDL_SetWindowSize(wnd, closest.w, closest.h);
	if (should_center) {
		SDL_DisplayMode desktop;
		if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
			SDL_SetWindowPosition(wnd, desktop.w / 2 - closest.w / 2, desktop.h / 2 - closest.h / 2);
		}
	}
}

static void gfx_sdl_set_dimensions(uint32_t width, uint32_t height, int32_t x, int32_t y)
{
	if (wnd) {
		SDL_SetWindowSize(wnd, (int)width, (int)height);
		SDL_SetWindowPosition(wnd, x, y);
	}
}

static void gfx_sdl_get_dimensions(uint32_t *width, uint32_t *height, int32_t *x, int32_t *y)
{
	int w = window_width, h = window_height, px = 0, py = 0;
	if (wnd) {
		SDL_GL_GetDrawableSize(wnd, &w, &h);
		SDL_GetWindowPosition(wnd, &px, &py);
	}
	*width = (uint32_t)(w < 0 ? 0 : w);
	*height = (uint32_t)(h < 0 ? 0 : h);
	*x = px;
	*y = py;
}

static void gfx_sdl_get_centered_positions(int32_t width, int32_t height, int32_t *x, int32_t *y)
{
	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(s_displayIndex(), &mode) == 0) {
		*x = mode.w / 2 - width / 2;
		*y = mode.h / 2 - height / 2;
	}
}

static void *gfx_sdl_get_window_handle(void)
{
	return wnd;
}

static void gfx_sdl_set_window_title(const char *title)
{
	if (wnd) {
		SDL_SetWindowTitle(wnd, title ? title : "");
	}
}

void gfxFullscreenToggle(void)
{
	gfx_sdl_set_fullscreen(!fullscreen_state);
}

void *gfxGetSdlWindow(void)
{
	return wnd;
}

// [SECTION] frames and time

namespace {

uint64_t s_clockNow(void *user)
{
	(void)user;
	return gfx_pace_ticks_to_hns(SDL_GetPerformanceCounter(), qpc_freq ? qpc_freq : SDL_GetPerformanceFrequency());
}

void s_clockSleep(void *user, int64_t hns)
{
	(void)user;
	sysSleep(hns);
}

void s_clockRelax(void *user)
{
	(void)user;
	sysCpuRelax();
}

const GfxPaceClock s_paceClock = {s_clockNow, s_clockSleep, s_clockRelax, nullptr};

} // namespace

static bool gfx_sdl_start_frame(void)
{
	return true;
}

static void gfx_sdl_swap_buffers_begin(void)
{
	// A fixed-step run never waits: its frames are a 60th by count, not by clock.
	if (target_fps != 0 && !repeatRunIsFixedStep()) {
		previous_time = gfx_pace_frame(previous_time, target_fps, &s_paceClock);
	}
	if (gfxGlRecording()) {
		// The render thread swaps after drawing the frame handed over here.
		gfx_opengl_thread_swap();
	} else if (wnd) {
		SDL_GL_SwapWindow(wnd);
	}
}

static void gfx_sdl_swap_buffers_end(void)
{
}

static double gfx_sdl_get_time(void)
{
	const uint64_t freq = qpc_freq ? qpc_freq : SDL_GetPerformanceFrequency();
	return (double)SDL_GetPerformanceCounter() / (double)freq;
}

static int gfx_sdl_get_target_fps(void)
{
	return target_fps;
}

static void gfx_sdl_set_target_fps(int fps)
{
	target_fps = fps;
}

static bool gfx_sdl_can_disable_vsync(void)
{
	return true;
}

static int gfx_sdl_get_swap_interval(void)
{
	// The interval belongs to the context, wherever it is current.
	int interval = 0;
	gfxGlWithContext([&] { interval = SDL_GL_GetSwapInterval(); });
	return interval;
}

static bool gfx_sdl_set_swap_interval(int interval)
{
	bool ok = false;
	gfxGlWithContext([&] { ok = SDL_GL_SetSwapInterval(interval) == 0; });
	vsync_enabled = ok && interval != 0;
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "SDL: failed to set vsync %d: %s", interval, SDL_GetError());
	}
	return ok;
}

// [SECTION] table

GfxWindowManagerAPI gfx_sdl = {
	gfx_sdl_init,
	gfx_sdl_close,
	gfx_sdl_get_display_mode,
	gfx_sdl_get_current_display_mode,
	gfx_sdl_get_num_display_modes,
	gfx_sdl_get_fullscreen_state,
	gfx_sdl_set_fullscreen_changed_callback,
	gfx_sdl_set_fullscreen,
	gfx_sdl_set_fullscreen_exclusive,
	gfx_sdl_set_fullscreen_flag,
	gfx_sdl_get_fullscreen_flag_mode,
	gfx_sdl_get_maximized_state,
	gfx_sdl_set_maximize,
	gfx_sdl_get_active_window_refresh_rate,
	gfx_sdl_set_cursor_visibility,
	gfx_sdl_set_closest_resolution,
	gfx_sdl_set_dimensions,
	gfx_sdl_get_dimensions,
	gfx_sdl_get_centered_positions,
	gfx_sdl_handle_events,
	gfx_sdl_start_frame,
	gfx_sdl_swap_buffers_begin,
	gfx_sdl_swap_buffers_end,
	gfx_sdl_get_time,
	gfx_sdl_get_target_fps,
	gfx_sdl_set_target_fps,
	gfx_sdl_can_disable_vsync,
	gfx_sdl_get_window_handle,
	gfx_sdl_set_window_title,
	gfx_sdl_get_swap_interval,
	gfx_sdl_set_swap_interval,
};
