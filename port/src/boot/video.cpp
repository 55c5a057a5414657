/*
 * The video settings facade.
 *
 * Settings live in the "Video." keys, registered by a static constructor so
 * they exist before "$S/qv.ini" is read. `videoInit` (once, from the entry,
 * not when only extracting assets) opens the window through the renderer
 * with those settings, builds the display-mode list and applies vsync, the
 * frame-rate limit and the texture filter. Before it, and after
 * `videoShutdown`, the frame calls, the title, the window handle and the
 * framebuffer and texture-cache forwarders do nothing, and the setters only
 * store what `videoInit` will apply.
 *
 * The display-mode list keeps entry 0 as a placeholder meaning "no listed
 * mode"; real modes start at index 1, one entry per size (a size offered at
 * several refresh rates is listed once).
 *
 * Every frame ends with the frame-rate average: frames and time are summed
 * over "Video.DisplayFPSInterval" seconds, after which the average is taken
 * and the window title refreshed (the dedicated server's title carries its
 * port or connect code and the client count).
 *
 * The fullscreen and maximised settings follow the window while it runs, so
 * the configuration written at exit keeps the window's real state.
 *
 * Index:
 *   [SECTION] settings and state
 *   [SECTION] lifecycle
 *   [SECTION] frame
 *   [SECTION] window
 *   [SECTION] display modes
 *   [SECTION] rendering settings
 *   [SECTION] sizes
 *   [SECTION] framebuffers and texture cache
 */
#include "video.h"

#include <stdio.h>

#include "bootprogress.h"
#include "bootsvc.h"
#include "config.h"
#include "framesvc.h"
#include "system.h"

// [SECTION] settings and state

extern "C" {
s32 vidFullscreen = 1;
s32 vidMaximize = 0;
s32 vidWidth = 640; // VIDEO_DEFAULT_WIDTH
s32 vidHeight = 480; // VIDEO_DEFAULT_HEIGHT
s32 vidFullscreenExclusive = 0;
s32 vidCenter = 0;
s32 vidAllowHiDpi = 0;
s32 vidVsync = 1;
s32 vidFramebuffers = 1;
s32 vidFramerateLimit = 0;
s32 vidDisplayFPS = 0;
f32 vidDisplayFPSInterval = 1.0f;
s32 vidMSAA = 1;
s32 texFilter = FILTER_LINEAR;
s32 texFilter2D = 1;
s32 texDetail = 0;
f32 vidUiScaleMult = 1.0f;
}

namespace {

constexpr s32 VIDEO_WINDOW_POS = 100;
constexpr s32 VIDEO_VSYNC_OFF_LIMIT = 240;
constexpr s32 VIDEO_DEFAULT_WIDTH = 640;
constexpr s32 VIDEO_DEFAULT_HEIGHT = 480;

const VideoRenderer *s_Renderer;
bool initDone;
GfxWindowManagerAPI *wmAPI;

displaymode vidModeDefault = {640, 480};
displaymode *vidModes = &vidModeDefault;
s32 vidNumModes = 1;
bool vidModesOwned;

f64 startTime;
f64 endTime;
f64 accumDelta;
f64 fpsTime;
s32 fpsNumFrames;
f32 vidAvgFPS;
f64 vidLastRenderTime;

/* The window back-end once the window is open. */
GfxWindowManagerAPI *s_wapi(void)
{
	return initDone ? wmAPI : nullptr;
}

void s_centerWindow(void)
{
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return;
	}
	int32_t x = 0, y = 0;
	w->get_centered_positions(vidWidth, vidHeight, &x, &y);
	w->set_dimensions((uint32_t)vidWidth, (uint32_t)vidHeight, x, y);
}

void s_updateTitle(void)
{
	char title[256];
	if (!g_NetDedicated) {
		snprintf(title, sizeof(title), "%s", VIDEO_TITLE_CLIENT);
	} else {
		char code[256] = "";
		if (netUpnpIsActive()) {
			const char *ip = netUpnpGetExternalIP();
			unsigned a, b, c, d;
			char tail;
			// Exactly four octets, each a byte; anything else keeps the port.
			if (ip && *ip && sscanf(ip, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256
				&& c < 256 && d < 256) {
				// First octet in the lowest byte, as connect codes read an address.
				const u32 addr = a | (b << 8) | (c << 16) | (d << 24);
				if (connectCodeEncode(addr, code, sizeof(code)) <= 0) {
					code[0] = '\0';
				}
			}
		}
		if (code[0]) {
			snprintf(title, sizeof(title), "QV2 Server v0.1.102 - %.200s - %d/%d connected", code, g_NetNumClients,
				g_NetMaxClients);
		} else {
			snprintf(title, sizeof(title), "QV2 Server v0.1.102 - port %u - %d/%d connected", g_NetServerPort,
				g_NetNumClients, g_NetMaxClients);
		}
	}
	videoSetWindowTitle(title);
}

/*
 * The window size settings accept what the file format allows, but above
 * VIDEO_MAX_WINDOW_SIDE no window system opens the window (X11 and SDL stop
 * at 16384) or the renderer's frame buffers take gigabytes (24 bytes a
 * pixel). Such a size, and one the window system refused, goes back to the
 * default with a warning naming the setting; the repaired value is what the
 * exit handler saves, once the program has run with it.
 */
void s_repairWindowSize(void)
{
	const struct {
		const char *key;
		s32 value;
	} sides[] = { { "Video.DefaultWidth", vidWidth }, { "Video.DefaultHeight", vidHeight } };
	for (const auto &side : sides) {
		if (side.value > VIDEO_MAX_WINDOW_SIDE) {
			sysLogPrintf(LOG_WARNING,
				"VIDEO: %s=%d is larger than the %d pixels a window may have; starting at the default %dx%d, "
				"which is saved as the setting",
				side.key, side.value, VIDEO_MAX_WINDOW_SIDE, VIDEO_DEFAULT_WIDTH, VIDEO_DEFAULT_HEIGHT);
			vidWidth = VIDEO_DEFAULT_WIDTH;
			vidHeight = VIDEO_DEFAULT_HEIGHT;
			return;
		}
	}
}

} // namespace

extern "C" void videoSetRenderer(const VideoRenderer *renderer)
{
	s_Renderer = renderer;
}

__attribute__((constructor)) void videoConfigInit(void)
{
	configRegisterInt("Video.DefaultFullscreen", &vidFullscreen, 0, 1);
	configRegisterInt("Video.DefaultMaximize", &vidMaximize, 0, 1);
	configRegisterInt("Video.DefaultWidth", &vidWidth, 0, 32767);
	configRegisterInt("Video.DefaultHeight", &vidHeight, 0, 32767);
	configRegisterInt("Video.ExclusiveFullscreen", &vidFullscreenExclusive, 0, 1);
	configRegisterInt("Video.CenterWindow", &vidCenter, 0, 1);
	configRegisterInt("Video.AllowHiDpi", &vidAllowHiDpi, 0, 1);
	configRegisterInt("Video.VSync", &vidVsync, -1, 10);
	configRegisterInt("Video.FramebufferEffects", &vidFramebuffers, 0, 1);
	configRegisterInt("Video.FramerateLimit", &vidFramerateLimit, 0, 240);
	configRegisterInt("Video.DisplayFPS", &vidDisplayFPS, 0, 1);
	configRegisterFloat("Video.DisplayFPSInterval", &vidDisplayFPSInterval, 0.01f, 32.0f);
	configRegisterInt("Video.MSAA", &vidMSAA, 1, 16);
	configRegisterInt("Video.TextureFilter", &texFilter, 0, 2);
	configRegisterInt("Video.TextureFilter2D", &texFilter2D, 0, 1);
	configRegisterInt("Video.DetailTextures", &texDetail, 0, 1);
	configRegisterFloat("Video.UIScaleMult", &vidUiScaleMult, 0.5f, 2.0f);
}

// [SECTION] lifecycle

extern "C" s32 videoInit(void)
{
	const VideoRenderer *r = s_Renderer;
	if (!r) {
		sysLogPrintf(LOG_WARNING, "VIDEO: no renderer in this program; running without a window");
		return 0;
	}

	// 1.
	wmAPI = r->wapi;

	// 2. The game's framebuffer until the scheduler reports another.
	r->nativeViewport->width = 320;
	r->nativeViewport->height = 220;
	*r->nativeAspect = 320.0f / 220.0f;

	// 3.
	*r->framebuffersEnabled = vidFramebuffers != 0;
	*r->detailTexturesEnabled = texDetail != 0;
	*r->msaaLevel = (uint32_t)vidMSAA;

	// 4.
	GfxInitSettings set = {};
	set.wapi = r->wapi;
	set.rapi = r->rapi;
	GfxWindowInitSettings &win = set.window_settings;
	if (g_NetDedicated) {
		win.title = VIDEO_TITLE_SERVER_STARTING;
		win.width = 800;
		win.height = 500;
		win.fullscreen = false;
		win.fullscreen_is_exclusive = false;
		win.maximized = false;
	} else {
		s_repairWindowSize();
		win.title = VIDEO_TITLE_CLIENT;
		win.width = (uint32_t)vidWidth;
		win.height = (uint32_t)vidHeight;
		win.fullscreen = vidFullscreen != 0;
		win.fullscreen_is_exclusive = vidFullscreenExclusive != 0;
		win.maximized = vidMaximize != 0;
	}
	win.x = VIDEO_WINDOW_POS;
	win.y = VIDEO_WINDOW_POS;
	win.centered = vidCenter != 0;
	win.allow_hidpi = vidAllowHiDpi != 0;
	bool fellBack = false;
	if (!g_NetDedicated) {
		win.fallback_width = VIDEO_DEFAULT_WIDTH;
		win.fallback_height = VIDEO_DEFAULT_HEIGHT;
		win.used_fallback = &fellBack;
	}

	// 5. On request the renderer runs headless; follow the
	// window back-end it chose.
	r->init(&set);
	bootTelemetryMark("window_gl_context");
	if (fellBack) {
		sysLogPrintf(LOG_WARNING,
			"VIDEO: no window of Video.DefaultWidth=%d by Video.DefaultHeight=%d could open; starting at the "
			"default %dx%d, which is saved as the setting",
			vidWidth, vidHeight, VIDEO_DEFAULT_WIDTH, VIDEO_DEFAULT_HEIGHT);
		vidWidth = VIDEO_DEFAULT_WIDTH;
		vidHeight = VIDEO_DEFAULT_HEIGHT;
	}
	if (r->activeWapi && *r->activeWapi) {
		wmAPI = *r->activeWapi;
	}
	initDone = true;

	// 6.
	videoInitDisplayModes();
	videoSetVsync(vidVsync);
	videoSetFramerateLimit(vidFramerateLimit);
	r->setTextureFilter((FilteringMode)texFilter);

	// The first averaging period starts now.
	endTime = fpsTime = wmAPI->get_time();
	bootTelemetryMark("video_settings");
	return 0;
}

/* The renderer's render thread, where the program links it (tests of the
 * video layer run without one). */
#pragma weak gfx_opengl_thread_stop
extern "C" void gfx_opengl_thread_stop(void);

extern "C" void videoShutdown(void)
{
	// It holds the GL context: it lets go before the window does.
	if (gfx_opengl_thread_stop) {
		gfx_opengl_thread_stop();
	}
	if (vidModesOwned) {
		sysMemFree(vidModes);
	}
	vidModes = &vidModeDefault;
	vidNumModes = 1;
	vidModesOwned = false;
	initDone = false;
}

// [SECTION] frame

extern "C" void videoStartFrame(void)
{
	if (!initDone) {
		return;
	}
	startTime = wmAPI->get_time();
	s_Renderer->startFrame();
	videoGetFullscreen();
	videoGetMaximizeWindow();
}

extern "C" void videoSubmitCommands(Gfx *commands)
{
	if (initDone) {
		s_Renderer->run(commands);
	}
}

extern "C" void videoEndFrame(void)
{
	if (!initDone) {
		return;
	}
	s_Renderer->endFrame();

	fpsNumFrames++;
	const f64 t = wmAPI->get_time();
	accumDelta += t - endTime;
	endTime = t;
	vidLastRenderTime = t - startTime;
	if (t < fpsTime) {
		return;
	}
	vidAvgFPS = (fpsNumFrames > 0 && accumDelta > 0.0) ? (f32)(fpsNumFrames / accumDelta) : 0.0f;
	fpsNumFrames = 0;
	accumDelta = 0.0;
	fpsTime = t + vidDisplayFPSInterval;
	s_updateTitle();
}

extern "C" void videoClearScreen(void)
{
	videoStartFrame();
	videoEndFrame();
}

extern "C" void videoCapFramerate(s32 limit)
{
	s32 target = limit;
	if (limit == 0) {
		target = vidFramerateLimit;
	} else if (vidFramerateLimit > 0 && vidFramerateLimit < limit) {
		target = vidFramerateLimit;
	}
	if (GfxWindowManagerAPI *w = s_wapi()) {
		w->set_target_fps(target);
	}
}

// [SECTION] window

extern "C" void videoSetFullscreen(s32 fs)
{
	if (fs == vidFullscreen) {
		return;
	}
	vidFullscreen = fs != 0;
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return;
	}
	w->set_closest_resolution(vidWidth, vidHeight, vidCenter != 0);
	w->set_fullscreen(vidFullscreen != 0);
	if (!vidFullscreen && vidMaximize) {
		w->set_maximize(false);
		w->set_maximize(true);
	}
}

extern "C" s32 videoGetFullscreen(void)
{
	if (GfxWindowManagerAPI *w = s_wapi()) {
		vidFullscreen = w->get_fullscreen_state() ? 1 : 0;
	}
	return vidFullscreen;
}

extern "C" void videoSetFullscreenMode(s32 mode)
{
	vidFullscreenExclusive = mode;
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return;
	}
	w->set_fullscreen_flag(mode);
	if (w->get_fullscreen_state()) {
		w->set_fullscreen(false);
		w->set_fullscreen(true);
	}
}

extern "C" s32 videoGetFullscreenMode(void)
{
	if (GfxWindowManagerAPI *w = s_wapi()) {
		vidFullscreenExclusive = w->get_fullscreen_flag_mode();
	}
	return vidFullscreenExclusive;
}

extern "C" void videoSetMaximizeWindow(s32 fs)
{
	if (fs == vidMaximize) {
		return;
	}
	vidMaximize = fs != 0;
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return;
	}
	w->set_maximize(vidMaximize != 0);
	if (vidCenter && !vidMaximize) {
		s_centerWindow();
	}
}

extern "C" s32 videoGetMaximizeWindow(void)
{
	if (GfxWindowManagerAPI *w = s_wapi()) {
		vidMaximize = w->get_maximized_state() ? 1 : 0;
	}
	return vidMaximize;
}

extern "C" void videoSetCenterWindow(s32 center)
{
	vidCenter = center;
	if (center && !vidMaximize) {
		s_centerWindow();
	}
}

extern "C" s32 videoGetCenterWindow(void)
{
	return vidCenter;
}

extern "C" void videoSetDisplayMode(s32 index)
{
	if (index < 1 || index >= vidNumModes) {
		return;
	}
	vidWidth = vidModes[index].width;
	vidHeight = vidModes[index].height;
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return;
	}
	if (vidFullscreen) {
		w->set_closest_resolution(vidWidth, vidHeight, vidCenter != 0);
	} else if (vidMaximize) {
		videoSetMaximizeWindow(0);
	} else {
		int32_t x = VIDEO_WINDOW_POS, y = VIDEO_WINDOW_POS;
		if (vidCenter) {
			w->get_centered_positions(vidWidth, vidHeight, &x, &y);
		}
		w->set_dimensions((uint32_t)vidWidth, (uint32_t)vidHeight, x, y);
	}
}

extern "C" void videoSetWindowTitle(const char *title)
{
	GfxWindowManagerAPI *w = s_wapi();
	if (w && w->get_window_handle()) {
		w->set_window_title(title);
	}
}

extern "C" void *videoGetWindowHandle(void)
{
	GfxWindowManagerAPI *w = s_wapi();
	return w ? w->get_window_handle() : nullptr;
}

extern "C" void videoSetWindowOffset(s32 x, s32 y)
{
	if (s_Renderer) {
		s_Renderer->gameWindowViewport->x = (int16_t)x;
		s_Renderer->gameWindowViewport->y = (int16_t)y;
	}
}

// [SECTION] display modes

extern "C" s32 videoInitDisplayModes(void)
{
	GfxWindowManagerAPI *w = s_wapi();
	if (!w) {
		return 0;
	}
	int cw = 0, ch = 0;
	if (!w->get_current_display_mode(&cw, &ch)) {
		vidModeDefault.width = 640;
		vidModeDefault.height = 480;
		return 0;
	}
	vidModeDefault.width = cw;
	vidModeDefault.height = ch;

	const int n = w->get_num_display_modes();
	if (n <= 0) {
		return 0;
	}
	displaymode *list = (displaymode *)sysMemZeroAlloc((u32)(n + 1) * sizeof(displaymode));
	if (!list) {
		return 0;
	}
	s32 count = 1;
	displaymode last = {-1, -1};
	for (int i = 0; i < n; i++) {
		int mw = 0, mh = 0;
		if (!w->get_display_mode(i, &mw, &mh)) {
			continue;
		}
		if (mw == last.width && mh == last.height) {
			continue;
		}
		last.width = mw;
		last.height = mh;
		list[count++] = last;
	}
	displaymode *shrunk = (displaymode *)sysMemRealloc(list, (u32)count * sizeof(displaymode));
	if (!shrunk) {
		sysMemFree(list);
		return 0;
	}
	if (vidModesOwned) {
		sysMemFree(vidModes);
	}
	vidModes = shrunk;
	vidNumModes = count;
	vidModesOwned = true;
	return 1;
}

extern "C" s32 videoGetNumDisplayModes(void)
{
	return vidNumModes;
}

extern "C" s32 videoGetDisplayMode(displaymode *out, s32 index)
{
	if (!out || index < 0 || index >= vidNumModes) {
		return 0;
	}
	*out = vidModes[index];
	return 1;
}

extern "C" s32 videoGetDisplayModeIndex(void)
{
	const s32 w = videoGetWidth();
	const s32 h = videoGetHeight();
	for (s32 i = 1; i < vidNumModes; i++) {
		if (vidModes[i].width == w && vidModes[i].height == h) {
			return i;
		}
	}
	return 0;
}

// [SECTION] rendering settings

extern "C" void videoSetVsync(s32 vsync)
{
	GfxWindowManagerAPI *w = s_wapi();
	const bool ok = w ? w->set_swap_interval(vsync) : true;
	vidVsync = ok ? vsync : 0;
	if (vidVsync == 0 && vidFramerateLimit == 0) {
		videoSetFramerateLimit(VIDEO_VSYNC_OFF_LIMIT);
	}
}

extern "C" s32 videoGetVsync(void)
{
	if (GfxWindowManagerAPI *w = s_wapi()) {
		vidVsync = w->get_swap_interval();
	}
	return vidVsync;
}

extern "C" void videoSetFramerateLimit(s32 limit)
{
	if (vidVsync == 0 && limit == 0) {
		limit = VIDEO_VSYNC_OFF_LIMIT;
	}
	vidFramerateLimit = limit;
	if (GfxWindowManagerAPI *w = s_wapi()) {
		w->set_target_fps(limit);
	}
}

extern "C" s32 videoGetFramerateLimit(void)
{
	return vidFramerateLimit;
}

extern "C" void videoSetMSAA(s32 msaa)
{
	vidMSAA = msaa;
	if (s_Renderer) {
		*s_Renderer->msaaLevel = (uint32_t)msaa;
	}
}

extern "C" s32 videoGetMSAA(void)
{
	if (s_Renderer) {
		vidMSAA = (s32)*s_Renderer->msaaLevel;
	}
	return vidMSAA;
}

extern "C" void videoSetTextureFilter(u32 filter)
{
	if (filter > FILTER_THREE_POINT) {
		filter = FILTER_THREE_POINT;
	}
	if ((s32)filter == texFilter) {
		return;
	}
	texFilter = (s32)filter;
	if (initDone) {
		s_Renderer->setTextureFilter((FilteringMode)filter);
	}
}

extern "C" s32 videoGetTextureFilter(void)
{
	return texFilter;
}

extern "C" void videoSetTextureFilter2D(s32 filter)
{
	texFilter2D = filter != 0;
}

extern "C" s32 videoGetTextureFilter2D(void)
{
	return texFilter2D;
}

extern "C" void videoSetDetailTextures(s32 detail)
{
	texDetail = detail != 0;
	if (s_Renderer) {
		*s_Renderer->detailTexturesEnabled = detail != 0;
	}
}

extern "C" s32 videoGetDetailTextures(void)
{
	return texDetail;
}

extern "C" void videoSetDisplayFPS(s32 on)
{
	vidDisplayFPS = on;
}

extern "C" s32 videoGetDisplayFPS(void)
{
	return vidDisplayFPS;
}

extern "C" void videoSetUiScaleMult(f32 mult)
{
	if (!(mult >= 0.5f)) {
		mult = 0.5f; // also a NaN
	}
	if (mult > 2.0f) {
		mult = 2.0f;
	}
	vidUiScaleMult = mult;
}

extern "C" f32 videoGetUiScaleMult(void)
{
	return vidUiScaleMult;
}

extern "C" f32 videoGetAverageFPS(void)
{
	return vidAvgFPS;
}

extern "C" f64 videoGetLastRenderTime(void)
{
	return vidLastRenderTime;
}

// [SECTION] sizes

extern "C" void videoUpdateNativeResolution(s32 width, s32 height)
{
	if (!s_Renderer) {
		return;
	}
	s_Renderer->nativeViewport->width = (uint32_t)width;
	s_Renderer->nativeViewport->height = (uint32_t)height;
	// A zero height has no aspect; the previous one stays.
	if (height != 0) {
		*s_Renderer->nativeAspect = (f32)width / (f32)height;
	}
}

extern "C" s32 videoGetNativeWidth(void)
{
	return s_Renderer ? (s32)s_Renderer->nativeViewport->width : 320;
}

extern "C" s32 videoGetNativeHeight(void)
{
	return s_Renderer ? (s32)s_Renderer->nativeViewport->height : 220;
}

extern "C" s32 videoGetWidth(void)
{
	return s_Renderer ? (s32)s_Renderer->currentDimensions->width : vidModeDefault.width;
}

extern "C" s32 videoGetHeight(void)
{
	return s_Renderer ? (s32)s_Renderer->currentDimensions->height : vidModeDefault.height;
}

extern "C" f32 videoGetAspect(void)
{
	return s_Renderer ? s_Renderer->currentDimensions->aspect_ratio
					  : (f32)vidModeDefault.width / (f32)vidModeDefault.height;
}

// [SECTION] framebuffers and texture cache

extern "C" s32 videoCreateFramebuffer(u32 width, u32 height, s32 upscale, s32 autoresize)
{
	return initDone ? s_Renderer->createFramebuffer(width, height, upscale, autoresize) : 0;
}

extern "C" void videoResizeFramebuffer(s32 target, u32 width, u32 height, s32 upscale, s32 autoresize)
{
	if (initDone) {
		s_Renderer->resizeFramebuffer(target, width, height, upscale, autoresize);
	}
}

extern "C" void videoSetFramebuffer(s32 target)
{
	if (initDone) {
		s_Renderer->setFramebuffer(target, 1.0f);
	}
}

extern "C" void videoResetFramebuffer(void)
{
	if (initDone) {
		s_Renderer->resetFramebuffer();
	}
}

extern "C" void videoCopyFramebuffer(s32 dst, s32 src, s32 left, s32 top)
{
	if (initDone) {
		s_Renderer->copyFramebuffer(dst, src, left, top, false);
	}
}

extern "C" s32 videoFramebuffersSupported(void)
{
	return s_Renderer && *s_Renderer->framebuffersEnabled ? 1 : 0;
}

extern "C" void videoResetTextureCache(void)
{
	if (initDone) {
		s_Renderer->textureCacheClear();
	}
}

extern "C" void videoFreeCachedTexture(const u8 *texture)
{
	if (initDone) {
		s_Renderer->textureCacheDelete(texture);
	}
}
