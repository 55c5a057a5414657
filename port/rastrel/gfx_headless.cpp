/*
 * The headless back-ends, chosen at start on request: a window
 * back-end without a window (the settings' size, SDL's events through the
 * program's event path, frames paced on the system clock) and a rendering
 * back-end that draws nothing but answers like a GPU would (program layouts
 * from the combiner's features, texture and framebuffer names), so the frame
 * driver and the interpreter run unchanged.
 */
#include <SDL2/SDL.h>
#include <map>
#include <utility>

#include "gfx_cc.h"
#include "gfx_pacing.h"
#include "gfx_sdl.h"
#include "input.h"
#include "inputctx.h"
#include "repeatrun.h"
#include "system.h"

// [SECTION] window

namespace {

// Two tables of functions stand in for a window and a GPU. The window half keeps size, modes and
// frame rate in the variables below, so a setter's value can be read back; it drains SDL's queue
// in w_handleEvents and waits in w_swapBuffersBegin. The rendering half keeps one layout per
// shader id pair and hands out its address as the program handle, while textures and framebuffers
// are mere counters. Draw and upload calls discard their arguments.
uint32_t s_width = 640, s_height = 480;
bool s_fullscreen, s_maximized;
int s_fullscreenFlag;
// Frames per second to pace to; 0 switches pacing off.
int s_targetFps = 120;
int s_swapInterval = 1;
// Carries gfx_pace_frame's result from one frame to the next, in the clock's 100 ns units.
uint64_t s_previousTime;

// Converts microseconds to 100 ns units: 16,667 µs becomes 166,670.
uint64_t s_clockNow(void *user)
{
	(void)user;
	return sysGetMicroseconds() * 10;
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

const GfxPaceClock s_clock = {s_clockNow, s_clockSleep, s_clockRelax, nullptr};

// Copies the settings; no window is opened and SDL is not started here.
void w_init(const GfxWindowInitSettings *settings)
{
	// Width and height fall back separately, so a request of 0 by 720 becomes 640 by 720.
	s_width = settings->width ? settings->width : 640;
	s_height = settings->height ? settings->height : 480;
	s_fullscreen = settings->fullscreen;
	s_maximized = settings->maximized;
	s_fullscreenFlag = settings->fullscreen_is_exclusive ? 1 : 0;
}

void w_close(void)
{
}

// The outputs stay untouched, so a caller must test the result before reading them. This agrees
// with w_getNumDisplayModes, which reports an empty list.
bool w_getDisplayMode(int index, int *width, int *height)
{
	(void)index;
	(void)width;
	(void)height;
	return false;
}

bool w_getCurrentDisplayMode(int *width, int *height)
{
	(void)width;
	(void)height;
	return false;
}

int w_getNumDisplayModes(void)
{
	return 0;
}

bool w_getFullscreenState(void)
{
	return s_fullscreen;
}

// The callback is not kept, so w_setFullscreen changes the state without notifying anyone.
void w_setFullscreenChangedCallback(void (*cb)(bool))
{
	(void)cb;
}

void w_setFullscreen(bool enable)
{
	s_fullscreen = enable;
}

void w_setFullscreenExclusive(bool enable)
{
	s_fullscreenFlag = enable ? 1 : 0;
}

void w_setFullscreenFlag(int mode)
{
	// Other values are ignored rather than clamped: after mode 1, a call with 2 leaves 1.
	if (mode == 0 || mode == 1) {
		s_fullscreenFlag = mode;
	}
}

int w_getFullscreenFlagMode(void)
{
	return s_fullscreenFlag;
}

bool w_getMaximizedState(void)
{
	return s_maximized;
}

void w_setMaximize(bool enable)
{
	s_maximized = enable;
}

bool w_getActiveWindowRefreshRate(uint32_t *rate)
{
	(void)rate;
	return false;
}

void w_setCursorVisibility(bool visible)
{
	(void)visible;
}

void w_setClosestResolution(int32_t width, int32_t height, bool center)
{
	(void)width;
	(void)height;
	(void)center;
}

void w_setDimensions(uint32_t width, uint32_t height, int32_t x, int32_t y)
{
	(void)x;
	(void)y;
	// Zero becomes 1 here, unlike the defaults in w_init. Either way w_getDimensions never reports
	// a zero size.
	s_width = width ? width : 1;
	s_height = height ? height : 1;
}

void w_getDimensions(uint32_t *width, uint32_t *height, int32_t *x, int32_t *y)
{
	*width = s_width;
	*height = s_height;
	*x = 0;
	*y = 0;
}

void w_getCenteredPositions(int32_t width, int32_t height, int32_t *x, int32_t *y)
{
	(void)width;
	(void)height;
	*x = 0;
	*y = 0;
}

void w_handleEvents(void)
{
	// No window, but the program's event path still runs: controllers and
	// the smoke harness's injected keys and mouse buttons arrive as SDL events.
	SDL_Event event;
	// The subsystem is checked before each poll, so the loop also ends if handling an event shuts
	// SDL's events down.
	while (SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&event)) {
		// Input routing sees every event first; a quit event ends the program only if routing did
		// not claim it.
		if (!inputRouteEvent(&event) && event.type == SDL_QUIT) {
			sysExit(0);
		}
	}
	// Runs once per call after the queue is drained, even when SDL's events were never started.
	inputCtxEndFrame();
}

bool w_startFrame(void)
{
	return true;
}

void w_swapBuffersBegin(void)
{
	// Fixed-step runs are not held to real time, so they go as fast as the machine allows. While
	// pacing is skipped, s_previousTime keeps its old value.
	if (s_targetFps != 0 && !repeatRunIsFixedStep()) {
		s_previousTime = gfx_pace_frame(s_previousTime, s_targetFps, &s_clock);
	}
}

void w_swapBuffersEnd(void)
{
}

double w_getTime(void)
{
	// Microseconds to seconds: 1,500,000 gives 1.5.
	return (double)sysGetMicroseconds() / 1e6;
}

int w_getTargetFps(void)
{
	return s_targetFps;
}

void w_setTargetFps(int fps)
{
	s_targetFps = fps;
}

bool w_canDisableVsync(void)
{
	return true;
}

void *w_getWindowHandle(void)
{
	return nullptr;
}

void w_setWindowTitle(const char *title)
{
	(void)title;
}

int w_getSwapInterval(void)
{
	return s_swapInterval;
}

bool w_setSwapInterval(int interval)
{
	// Accepted and reported back, but pacing depends on s_targetFps alone.
	s_swapInterval = interval;
	return true;
}

} // namespace

// Filled by position, so the order must follow GfxWindowManagerAPI. Entries with equal signatures,
// such as the fullscreen and maximized getters, could be swapped without a compile error.
GfxWindowManagerAPI gfx_headless_wapi = {
	w_init,
	w_close,
	w_getDisplayMode,
	w_getCurrentDisplayMode,
	w_getNumDisplayModes,
	w_getFullscreenState,
	w_setFullscreenChangedCallback,
	w_setFullscreen,
	w_setFullscreenExclusive,
	w_setFullscreenFlag,
	w_getFullscreenFlagMode,
	w_getMaximizedState,
	w_setMaximize,
	w_getActiveWindowRefreshRate,
	w_setCursorVisibility,
	w_setClosestResolution,
	w_setDimensions,
	w_getDimensions,
	w_getCenteredPositions,
	w_handleEvents,
	w_startFrame,
	w_swapBuffersBegin,
	w_swapBuffersEnd,
	w_getTime,
	w_getTargetFps,
	w_setTargetFps,
	w_canDisableVsync,
	w_getWindowHandle,
	w_setWindowTitle,
	w_getSwapInterval,
	w_setSwapInterval,
};

// [SECTION] renderer

/* A program as the interpreter sees it: what it reads per vertex. */
struct ShaderProgram;

namespace {

// A std::map keeps its nodes in place as it grows, which lets handles point straight at the stored
// layouts. Clearing it invalidates every handle given out.
std::map<std::pair<uint64_t, uint32_t>, GfxProgramLayout> s_programs;
uint32_t s_nextTexture = 1;
// Starts at 1 because framebuffer 0 means the window.
int s_nextFramebuffer = 1;
FilteringMode s_filter = FILTER_LINEAR;

// ShaderProgram is only declared in this unit, so the handle is opaque and must not be passed to
// another back-end, whose structure differs.
struct ShaderProgram *s_handle(GfxProgramLayout *p)
{
	return reinterpret_cast<struct ShaderProgram *>(p);
}

const char *r_getName(void)
{
	return "Headless";
}

int r_getMaxTextureSize(void)
{
	// Keeps the staging buffer small; nothing is drawn anyway.
	return 1024;
}

GfxClipParameters r_getClipParameters(void)
{
	return {false, false};
}

void r_unloadShader(struct ShaderProgram *p)
{
	(void)p;
}

void r_loadShader(struct ShaderProgram *p)
{
	(void)p;
}

struct ShaderProgram *r_createAndLoadNewShader(uint64_t id0, uint32_t id1)
{
	// Inserts an entry or finds the existing one; a repeated id pair is initialized again at the
	// same address, so older handles to it still point there.
	GfxProgramLayout &p = s_programs[{id0, id1}];
	gfx_program_layout_init(&p, id0, id1);
	return s_handle(&p);
}

struct ShaderProgram *r_lookupShader(uint64_t id0, uint32_t id1)
{
	// Uses find, since indexing would insert an empty layout on a miss. Null tells the caller that
	// the program has yet to be created.
	auto it = s_programs.find({id0, id1});
	return it == s_programs.end() ? nullptr : s_handle(&it->second);
}

void r_clearShaders(void)
{
	s_programs.clear();
}

uint32_t r_newTexture(void)
{
	// Yields 1, 2, 3 and so on; r_deleteTexture returns nothing to the counter, so names are not
	// reused early.
	return s_nextTexture++;
}

void r_selectTexture(int unit, uint32_t id, bool linear)
{
	(void)unit;
	(void)id;
	(void)linear;
}

void r_uploadTexture(const uint8_t *buf, uint32_t width, uint32_t height)
{
	(void)buf;
	(void)width;
	(void)height;
}

void r_setSamplerParameters(int unit, bool linear, uint32_t cms, uint32_t cmt)
{
	(void)unit;
	(void)linear;
	(void)cms;
	(void)cmt;
}

void r_setDepthMode(bool test, bool update, bool compare, bool primitive, uint16_t mode)
{
	(void)test;
	(void)update;
	(void)compare;
	(void)primitive;
	(void)mode;
}

void r_setDepthRange(float znear, float zfar)
{
	(void)znear;
	(void)zfar;
}

void r_setRect(int x, int y, int width, int height)
{
	(void)x;
	(void)y;
	(void)width;
	(void)height;
}

void r_setUseAlpha(bool alpha, bool modulate, bool additive)
{
	(void)alpha;
	(void)modulate;
	(void)additive;
}

void r_drawTriangles(float buf[], size_t len, size_t verts, const uint16_t idx[], size_t tris)
{
	(void)buf;
	(void)len;
	(void)verts;
	(void)idx;
	(void)tris;
}

// Fills the five slots that in the OpenGL table hold start-up, resize, frame start, frame end and
// finish.
void r_nothing(void)
{
}

int r_createFramebuffer(void)
{
	return s_nextFramebuffer++;
}

void r_updateFramebufferParameters(int fb, uint32_t width, uint32_t height, uint32_t msaa, bool invert_y, bool rt,
	bool depth, bool extract)
{
	(void)fb;
	(void)width;
	(void)height;
	(void)msaa;
	(void)invert_y;
	(void)rt;
	(void)depth;
	(void)extract;
}

void r_startDrawToFramebuffer(int fb, float noise_scale)
{
	(void)fb;
	(void)noise_scale;
}

void r_copyFramebuffer(int dst, int src, int left, int top, bool flip_y, bool use_back)
{
	(void)dst;
	(void)src;
	(void)left;
	(void)top;
	(void)flip_y;
	(void)use_back;
}

void r_clearFramebuffer(bool color, bool depth)
{
	(void)color;
	(void)depth;
}

void r_resolveMsaaColorBuffer(int dst, int src)
{
	(void)dst;
	(void)src;
}

uint32_t r_getFramebufferTextureId(int fb)
{
	(void)fb;
	return 0;
}

void r_selectTextureFb(int fb)
{
	(void)fb;
}

void r_deleteTexture(uint32_t id)
{
	(void)id;
}

void r_setTextureFilter(FilteringMode mode)
{
	// A real change drops all programs, as in the OpenGL back-end, so callers must look their
	// handles up again. Setting the current mode keeps them.
	if (mode != s_filter) {
		s_filter = mode;
		r_clearShaders();
	}
}

FilteringMode r_getTextureFilter(void)
{
	return s_filter;
}

} // namespace

// Also ordered by position. r_setRect appears twice, for viewport and scissor, and
// gfx_program_layout_info receives the handles made by s_handle.
GfxRenderingAPI gfx_headless_rapi = {
	r_getName,
	r_getMaxTextureSize,
	r_getClipParameters,
	r_unloadShader,
	r_loadShader,
	r_createAndLoadNewShader,
	r_lookupShader,
	gfx_program_layout_info,
	r_clearShaders,
	r_newTexture,
	r_selectTexture,
	r_uploadTexture,
	r_setSamplerParameters,
	r_setDepthMode,
	r_setDepthRange,
	r_setRect,
	r_setRect,
	r_setUseAlpha,
	r_drawTriangles,
	r_nothing,
	r_nothing,
	r_nothing,
	r_nothing,
	r_nothing,
	r_createFramebuffer,
	r_updateFramebufferParameters,
	r_startDrawToFramebuffer,
	r_copyFramebuffer,
	r_clearFramebuffer,
	r_resolveMsaaColorBuffer,
	r_getFramebufferTextureId,
	r_selectTextureFb,
	r_deleteTexture,
	r_setTextureFilter,
	r_getTextureFilter,
};
