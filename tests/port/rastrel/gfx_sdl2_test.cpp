/*
 * The SDL2 window back-end on a real display: the window's operations, its
 * events, and the choice of OpenGL context. Each "--gl-version" and
 * "--debug-gl" case runs in a child process of this test program (a context
 * is made once per process), which logs what it opened and draws one frame.
 */
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "gfx_pc.h"
#include "gfx_sdl.h"
#include "inputctx.h"
#include "log_fixture.h"
#include "system.h"

using namespace gbi;

namespace {

// [SECTION] the window

TEST_F(GfxGl, WindowAnswersItsStateQueries)
{
	GfxWindowManagerAPI *w = gfx_wapi;
	uint32_t width = 0, height = 0;
	int32_t x = 0, y = 0;
	w->get_dimensions(&width, &height, &x, &y);
	EXPECT_EQ(width, (uint32_t)GFX_GL_SIZE);
	EXPECT_EQ(height, (uint32_t)GFX_GL_SIZE);
	EXPECT_NE(w->get_window_handle(), nullptr);
	EXPECT_EQ(w->get_window_handle(), gfxGetSdlWindow());
	EXPECT_TRUE(w->can_disable_vsync());

	// The fullscreen kind: desktop unless asked; other values change nothing.
	EXPECT_EQ(w->get_fullscreen_flag_mode(), 0);
	w->set_fullscreen_flag(2);
	EXPECT_EQ(w->get_fullscreen_flag_mode(), 0);
	w->set_fullscreen_flag(1);
	EXPECT_EQ(w->get_fullscreen_flag_mode(), 1);
	w->set_fullscreen_flag(0);
	EXPECT_FALSE(w->get_fullscreen_state());

	// Swap interval (Xvfb may refuse to change it) and frame rate.
	LogMark mark;
	if (w->set_swap_interval(0)) {
		EXPECT_EQ(w->get_swap_interval(), 0);
		EXPECT_TRUE(mark.matching("SDL: failed to set vsync").empty());
	} else {
		EXPECT_EQ(mark.matching("SDL: failed to set vsync 0: ").size(), 1u);
	}
	w->set_target_fps(75);
	EXPECT_EQ(w->get_target_fps(), 75);
	w->set_target_fps(0);
	// The clock moves on: waited for, not assumed after a fixed delay (the
	// bound only ends a run whose clock stands still).
	const double t0 = w->get_time();
	double t1 = t0;
	for (int i = 0; i < 5000 && t1 <= t0; i++) {
		SDL_Delay(1);
		t1 = w->get_time();
	}
	EXPECT_GT(t1, t0);

	// The display: Xvfb's one mode.
	int mw = 0, mh = 0;
	ASSERT_TRUE(w->get_current_display_mode(&mw, &mh));
	EXPECT_GE(mw, GFX_GL_SIZE);
	EXPECT_GE(w->get_num_display_modes(), 1);
	int32_t cx = 0, cy = 0;
	w->get_centered_positions(100, 50, &cx, &cy);
	EXPECT_EQ(cx, mw / 2 - 50);
	EXPECT_EQ(cy, mh / 2 - 25);
	w->set_window_title("qv_gfx_gl_test renamed");
	EXPECT_STREQ(SDL_GetWindowTitle((SDL_Window *)gfxGetSdlWindow()), "qv_gfx_gl_test renamed");
}

TEST_F(GfxGl, FullscreenTogglesAndResizeEventsWhileFullscreenKeepMaximised)
{
	static int calls;
	static bool last;
	calls = 0;
	gfx_wapi->set_fullscreen_changed_callback([](bool now) {
		calls++;
		last = now;
	});
	gfxFullscreenToggle();
	EXPECT_TRUE(gfx_wapi->get_fullscreen_state());
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(last);

	// A size change while fullscreen leaves the maximised state alone.
	const bool maximised = gfx_wapi->get_maximized_state();
	SDL_Event ev = {};
	ev.type = SDL_WINDOWEVENT;
	ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
	ev.window.windowID = SDL_GetWindowID((SDL_Window *)gfxGetSdlWindow());
	SDL_PushEvent(&ev);
	gfx_wapi->handle_events();
	EXPECT_EQ(gfx_wapi->get_maximized_state(), maximised);

	// Exclusive mode switched on while fullscreen re-applies fullscreen;
	// switched to the kind already in use it does nothing.
	gfx_wapi->set_fullscreen_exclusive(true);
	EXPECT_EQ(gfx_wapi->get_fullscreen_flag_mode(), 1);
	EXPECT_EQ(calls, 2);
	gfx_wapi->set_fullscreen_exclusive(true);
	EXPECT_EQ(calls, 2);
	gfx_wapi->set_fullscreen_exclusive(false);
	EXPECT_TRUE(gfx_wapi->get_fullscreen_state());

	gfxFullscreenToggle();
	EXPECT_FALSE(gfx_wapi->get_fullscreen_state());
	EXPECT_FALSE(last);
	gfx_wapi->set_fullscreen_changed_callback(nullptr);
	gfx_wapi->set_dimensions(GFX_GL_SIZE, GFX_GL_SIZE, 100, 100);
}

TEST_F(GfxGl, FocusEventsReachTheInputContexts)
{
	// Other windows on the same display may move the real focus meanwhile,
	// so each event gets a few tries to be the last one handled.
	SDL_Window *window = (SDL_Window *)gfxGetSdlWindow();
	auto send = [window](Uint8 kind) {
		SDL_Event ev = {};
		ev.type = SDL_WINDOWEVENT;
		ev.window.windowID = SDL_GetWindowID(window);
		ev.window.event = kind;
		SDL_PushEvent(&ev);
		gfx_start_frame();
	};
	bool lost = false, regained = false;
	for (int i = 0; i < 5 && !lost; i++) {
		send(SDL_WINDOWEVENT_FOCUS_LOST);
		lost = inputCtxIsFocusLost();
	}
	for (int i = 0; i < 5 && !regained; i++) {
		send(SDL_WINDOWEVENT_FOCUS_GAINED);
		regained = !inputCtxIsFocusLost();
	}
	EXPECT_TRUE(lost);
	EXPECT_TRUE(regained);
}

// [SECTION] GL versions and debug output, one child process each

/* The child: opens the window with the command line of QV_GL_CHILD (options
 * separated by '|'), draws one frame, prints its centre pixel. */
TEST(GfxGlChild, OpensWhatTheCommandLineAsks)
{
	const char *args = getenv("QV_GL_CHILD");
	if (!args || !gfxGlAvailable()) {
		GTEST_SKIP() << "run by GfxGlVersions";
	}
	static std::vector<std::string> parts;
	static std::vector<char *> argv;
	parts.push_back("qv_gfx_gl_test");
	for (const char *p = args; *p;) {
		const char *end = strchr(p, '|');
		parts.push_back(end ? std::string(p, end) : std::string(p));
		p = end ? end + 1 : p + strlen(p);
	}
	for (std::string &s : parts) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	sysInitArgs((s32)parts.size(), argv.data());
	gfxGlOpen();

	DisplayList dl = gfxGlBegin();
	static const Col c[1] = {col(0, 0, 0)};
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(256, 0, 0), vtx(0, 256, 0)};
	dl.combine1(ccPrimitive()).setPrimColor(10, 20, 30, 255).colors(1, c).vertices(0, 3, v).tri1(0, 1, 2);
	const GlFrame &f = gfxGlRunFrame(dl);
	const GlPixel p = f.at(64, 64);
	printf("CHILD: pixel %d %d %d\n", p.r, p.g, p.b);
	if (sysArgCheck("--debug-gl")) {
		printf("CHILD: debug output %d\n", glIsEnabled(GL_DEBUG_OUTPUT) ? 1 : 0);
		fflush(stdout);
		glEnable(0x7fff); // an error the driver reports through the callback
	}
	printf("CHILD: done\n");
	fflush(stdout);
}

/* Runs the child with the options; returns its output lines. */
std::vector<std::string> runChild(const char *options)
{
	char exe[1024];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (n <= 0) {
		return {};
	}
	exe[n] = '\0';
	const std::string cmd = std::string("QV_GL_CHILD='") + options + "' '" + exe
		+ "' --gtest_filter=GfxGlChild.OpensWhatTheCommandLineAsks 2>&1";
	std::vector<std::string> lines;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return lines;
	}
	char buf[4096];
	while (fgets(buf, sizeof(buf), p)) {
		lines.emplace_back(buf);
		while (!lines.back().empty() && (lines.back().back() == '\n' || lines.back().back() == '\r')) {
			lines.back().pop_back();
		}
	}
	pclose(p);
	return lines;
}

/* Lines containing any of the texts, in order. */
std::vector<std::string> grep(const std::vector<std::string> &lines, std::initializer_list<const char *> texts)
{
	std::vector<std::string> out;
	for (const std::string &l : lines) {
		for (const char *t : texts) {
			const size_t at = l.find(t);
			if (at != std::string::npos) {
				out.push_back(l.substr(at));
				break;
			}
		}
	}
	return out;
}

std::string joined(const std::vector<std::string> &lines)
{
	std::string s;
	for (const std::string &l : lines) {
		s += l + "\n";
	}
	return s;
}

TEST(GfxGlVersions, GlVersionOptionLeadsTheFallbackList)
{
	if (!gfxGlAvailable()) {
		GTEST_SKIP() << "no display";
	}
	// Patterns (fnmatch) of the lines in order. The driver may give a newer
	// version of the profile than asked; the GLSL version follows what it gave.
	struct Case {
		const char *options;
		std::vector<const char *> expected;
	} cases[] = {
		{"--gl-version|3.3core", {"SDL: created GL3.3core context", "GL: using GLSL version [34][0-9]0 core",
									 "CHILD: pixel 10 20 30", "CHILD: done"}},
		// Outside 1.0 to 4.8: the built-in list from 4.3 core.
		{"--gl-version|9.9", {"SDL: created GL4.3core context", "GL: using GLSL version 4[3-9]0 core",
								 "CHILD: pixel 10 20 30", "CHILD: done"}},
		// A version no driver offers: a warning, then the built-in list.
		{"--gl-version|4.8core", {"SDL: could not create GL4.8core context: *", "SDL: created GL4.3core context",
									 "GL: using GLSL version 4[3-9]0 core", "CHILD: pixel 10 20 30", "CHILD: done"}},
		{"--gl-version|3.1 es", {"SDL: created GL3.1es context", "GL: using GLSL version 300 es",
									"CHILD: pixel 10 20 30", "CHILD: done"}},
		{"--gl-version|2.1", {"SDL: created GL2.1 context", "GL: using GLSL version 130", "CHILD: pixel 10 20 30",
								 "CHILD: done"}},
		// No option: the built-in list.
		{"", {"SDL: created GL4.3core context", "GL: using GLSL version 4[3-9]0 core", "CHILD: pixel 10 20 30",
				 "CHILD: done"}},
	};
	for (const Case &c : cases) {
		const std::vector<std::string> lines = runChild(c.options);
		const std::vector<std::string> got = grep(lines, {"SDL: c", "GL: using GLSL", "CHILD:"});
		bool match = got.size() == c.expected.size();
		for (size_t i = 0; match && i < got.size(); i++) {
			match = fnmatch(c.expected[i], got[i].c_str(), 0) == 0;
		}
		EXPECT_TRUE(match) << c.options << "\n" << joined(lines);
	}
}

TEST(GfxGlVersions, DebugGlLogsTheContextAndDriverMessages)
{
	if (!gfxGlAvailable()) {
		GTEST_SKIP() << "no display";
	}
	const std::vector<std::string> lines = runChild("--debug-gl");
	const std::string all = joined(lines);
	for (const char *t : {"GL: version: ", "GL: vendor: ", "GL: renderer: ", "GL: GLSL version: ",
			 "GL: ARB_framebuffer_object: yes", "GL: ARB_depth_clamp: yes", "GL: ARB_texture_mirror_clamp_to_edge: ",
			 "CHILD: debug output 1"}) {
		EXPECT_NE(all.find(t), std::string::npos) << t << "\n" << all;
	}
	// The provoked error arrives as a warning after the frame.
	const size_t after = all.find("CHILD: debug output 1");
	ASSERT_NE(after, std::string::npos);
	EXPECT_NE(all.find("WARNING: GL: (", after), std::string::npos) << all;

	// Without the option nothing of it is logged.
	const std::string quiet = joined(runChild("--gl-version|3.3core"));
	EXPECT_EQ(quiet.find("GL: version: "), std::string::npos);
}

// [SECTION] a fullscreen request on a display without a window manager

/* The window's flags when SDL reported it shown, and whether it was. */
Uint32 s_ShownFlags = 0;
bool s_Shown = false;

int s_watchShown(void *, SDL_Event *ev)
{
	if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_SHOWN) {
		SDL_Window *w = SDL_GetWindowFromID(ev->window.windowID);
		s_ShownFlags = w ? SDL_GetWindowFlags(w) : 0;
		s_Shown = true;
	}
	return 1;
}

/* The child: opens the program's window back-end asking for fullscreen at 320 x 240. */
TEST(GfxGlChild, OpensAFullscreenRequest)
{
	if (!getenv("QV_GL_FULLSCREEN_CHILD") || !gfxGlAvailable()) {
		GTEST_SKIP() << "run by GfxGlFullscreen";
	}
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
	SDL_AddEventWatch(s_watchShown, nullptr);
	LogMark mark;
	GfxInitSettings settings = {
		&gfx_sdl, &gfx_opengl_api, {"qv_gfx_gl_test", 320, 240, 100, 100, true, false, false, false, false}};
	gfx_init(&settings);
	uint32_t w = 0, h = 0;
	int32_t x = 0, y = 0;
	gfx_wapi->get_dimensions(&w, &h, &x, &y);
	printf("CHILD: shown %d fullscreen when shown %d, now %d, %ux%u, warnings %zu\n", s_Shown ? 1 : 0,
		(s_ShownFlags & SDL_WINDOW_FULLSCREEN) ? 1 : 0, gfx_wapi->get_fullscreen_state() ? 1 : 0, (unsigned)w,
		(unsigned)h,
		mark.count("SDL: fullscreen request did not take (no window manager); the window stays windowed at 320x240"));
	fflush(stdout);
	SDL_DelEventWatch(s_watchShown, nullptr);
}

// Nothing carries fullscreen out without a window manager (the test's X
// server has none): the window is shown windowed at its own size straight
// away, never first as a fullscreen window waiting for answers that never
// come, and the request is reported once.
TEST(GfxGlFullscreen, WithoutAWindowManagerTheWindowShowsWindowedAtItsSize)
{
	if (!gfxGlAvailable()) {
		GTEST_SKIP() << "no display";
	}
	char exe[1024];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	ASSERT_GT(n, 0);
	exe[n] = '\0';
	// The program's own window back-end, not the headless pair the test environment asks for.
	const std::string cmd = std::string("env -u QV_HEADLESS -u SDL_VIDEODRIVER QV_GL_FULLSCREEN_CHILD=1 '") + exe
		+ "' --gtest_filter=GfxGlChild.OpensAFullscreenRequest 2>&1";
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(nullptr, p);
	char buf[4096];
	while (fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	pclose(p);
	EXPECT_NE(std::string::npos, out.find("CHILD: shown 1 fullscreen when shown 0, now 0, 320x240, warnings 1\n"))
		<< out;
}

} // namespace
