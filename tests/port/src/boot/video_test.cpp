// The video settings facade against a scripted window back-end: start-up
// settings, the display-mode list, vsync and frame-rate limits, filters,
// window states, the frame-rate average and title, and the Video.* keys in
// qv.ini.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bootsvc.h"
#include "config.h"
#include "frame_fixture.h"
#include "system.h"
#include "video.h"

using namespace framefx;

extern "C" {
// Tests set these directly before start-up and read them back to see what a setter or a frame
// stored.
extern s32 vidFullscreen, vidMaximize, vidWidth, vidHeight, vidVsync, vidFramerateLimit, vidCenter, texFilter;
extern f32 vidDisplayFPSInterval, vidUiScaleMult;
}

namespace {
// What the two gateway getters below return. They outlive a test, so the test that sets them puts
// back 0 and the empty text.
s32 s_upnpActive;
const char *s_upnpExternalIP = "";
} // namespace

/* The gateway getters the dedicated title reads (the core's weak forms say
 * no mapping). */
extern "C" s32 netUpnpIsActive(void)
{
	return s_upnpActive;
}

extern "C" const char *netUpnpGetExternalIP(void)
{
	return s_upnpExternalIP;
}

namespace {

// Binary mode keeps line endings as written, which matters when two saved files are compared
// whole. A file that cannot be opened gives an empty string.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// The settings have to be in place before openFakeVideo, because the window's initial settings are
// taken from them at start-up; what the fakes recorded is then compared.
TEST(Video, StartupOpensTheClientWindowWithTheSettings)
{
	vidWidth = 1024;
	vidHeight = 768;
	vidFullscreen = 0;
	vidMaximize = 1;
	vidCenter = 1;
	openFakeVideo();
	EXPECT_EQ(1, g_ren.inits);
	EXPECT_EQ(VIDEO_TITLE_CLIENT, g_win.initTitle);
	EXPECT_EQ(1024u, g_win.initSettings.width);
	EXPECT_EQ(768u, g_win.initSettings.height);
	EXPECT_FALSE(g_win.initSettings.fullscreen);
	EXPECT_TRUE(g_win.initSettings.maximized);
	EXPECT_TRUE(g_win.initSettings.centered);
	EXPECT_EQ(100, g_win.initSettings.x);
	EXPECT_EQ(100, g_win.initSettings.y);
	EXPECT_EQ(320u, g_ren.native.width);
	EXPECT_EQ(220u, g_ren.native.height);
	// Start-up hands the texture filter to the renderer exactly once. Tests that count filter
	// changes clear this list first.
	ASSERT_EQ(1u, g_ren.filters.size());
	EXPECT_EQ(FILTER_LINEAR, g_ren.filters[0]);
	EXPECT_EQ(&g_win, videoGetWindowHandle());
}

TEST(Video, DedicatedServerWindowIsSmallAndTitledAsStarting)
{
	g_NetDedicated = 1;
	// Asking for fullscreen here makes the false below meaningful: a dedicated start overrides the
	// setting instead of passing it on.
	vidFullscreen = 1;
	openFakeVideo();
	EXPECT_EQ(VIDEO_TITLE_SERVER_STARTING, g_win.initTitle);
	EXPECT_EQ(800u, g_win.initSettings.width);
	EXPECT_EQ(500u, g_win.initSettings.height);
	EXPECT_FALSE(g_win.initSettings.fullscreen);
	EXPECT_FALSE(g_win.initSettings.maximized);

	// The first frame-rate period ends at once and names port and clients.
	videoStartFrame();
	videoEndFrame();
	ASSERT_FALSE(g_win.titles.empty());
	EXPECT_EQ("QV2 Server v0.1.102 - port 27100 - 0/0 connected", g_win.titles.back());
	// The flag is global, and left at 1 it would give a later start the server window and title.
	g_NetDedicated = 0;
}

// With a gateway mapping the title carries the external address's connect
// code, the address's first octet in its first group.
TEST(Video, DedicatedServerTitleNamesTheMappedAddressByItsCode)
{
	g_NetDedicated = 1;
	s_upnpActive = 1;
	s_upnpExternalIP = "1.2.3.4";
	openFakeVideo();
	videoStartFrame();
	videoEndFrame();
	ASSERT_FALSE(g_win.titles.empty());
	// The code phrase takes the place of the "port 27100" part seen without a mapping; the client
	// counts stay.
	EXPECT_EQ("QV2 Server v0.1.102 - thin bee jogging to the gym - 0/0 connected", g_win.titles.back());
	s_upnpActive = 0;
	s_upnpExternalIP = "";
	g_NetDedicated = 0;
}

// A renderer is set but never started, so there is no window handle. Frame calls must not reach
// the fakes, a framebuffer request answers 0, and a setter changes its variable without calling
// the window.
TEST(Video, BeforeStartupFramesAndWindowCallsDoNothingAndSettersOnlyStore)
{
	videoSetRenderer(&g_fakeRenderer);
	videoStartFrame();
	videoSubmitCommands(nullptr);
	videoEndFrame();
	videoSetWindowTitle("x");
	EXPECT_EQ(0, g_ren.startFrames);
	EXPECT_TRUE(g_win.titles.empty());
	EXPECT_EQ(nullptr, videoGetWindowHandle());
	EXPECT_EQ(0, videoCreateFramebuffer(0, 0, 0, 1));
	vidFullscreen = 1;
	videoSetFullscreen(0);
	EXPECT_EQ(0, vidFullscreen);
	EXPECT_TRUE(g_win.calls.empty());
}

TEST(Video, DisplayModesListEachSizeOnceAfterThePlaceholder)
{
	// Repeated sizes stand next to each other here. Five reported modes shrink to two sizes, and
	// the 0x0 placeholder at index 0 makes the expected count 3.
	g_win.modes = {{1920, 1080}, {1920, 1080}, {1920, 1080}, {1280, 720}, {1280, 720}};
	openFakeVideo();
	ASSERT_EQ(3, videoGetNumDisplayModes());
	displaymode m;
	const displaymode want[] = {{0, 0}, {1920, 1080}, {1280, 720}};
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(1, videoGetDisplayMode(&m, i));
		EXPECT_EQ(want[i].width, m.width);
		EXPECT_EQ(want[i].height, m.height);
	}
	EXPECT_EQ(0, videoGetDisplayMode(&m, 3));
	EXPECT_EQ(0, videoGetDisplayMode(&m, -1));

	// The current index is found by matching the renderer's dimensions against the list: 1280x720
	// is entry 2, while 800x720 matches nothing and gives the placeholder's index 0.
	g_ren.dims.width = 1280;
	g_ren.dims.height = 720;
	EXPECT_EQ(2, videoGetDisplayModeIndex());
	g_ren.dims.width = 800;
	EXPECT_EQ(0, videoGetDisplayModeIndex()) << "a size not in the list";

	// With fullscreen, maximise and centring all off, picking a mode comes down to the single
	// set_dimensions call checked below.
	vidFullscreen = 0;
	vidMaximize = 0;
	vidCenter = 0;
	g_win.calls.clear();
	// Index 0 is the placeholder and 3 is one past the end, so neither may touch the window.
	videoSetDisplayMode(0);
	videoSetDisplayMode(3);
	EXPECT_TRUE(g_win.calls.empty());
	videoSetDisplayMode(2);
	ASSERT_EQ(1u, g_win.calls.size());
	EXPECT_EQ("set_dimensions 1280x720+100+100", g_win.calls[0]);
	EXPECT_EQ(1280, vidWidth);
}

// When the current mode cannot be read, the reported 1920x1080 is not listed either; the one entry
// left is 640x480 instead of the 0x0 placeholder.
TEST(Video, UnknownCurrentModeKeepsTheSingleDefaultEntry)
{
	g_win.currentModeOk = false;
	g_win.modes = {{1920, 1080}};
	openFakeVideo();
	EXPECT_EQ(1, videoGetNumDisplayModes());
	displaymode m;
	ASSERT_EQ(1, videoGetDisplayMode(&m, 0));
	EXPECT_EQ(640, m.width);
	EXPECT_EQ(480, m.height);
}

TEST(Video, VsyncAndFrameRateLimit)
{
	openFakeVideo();
	struct Case {
		int vsync;
		int limit;
		int stored;
	};
	// A limit of 0 is replaced by 240 only when vsync is 0, so the frame rate is never left
	// unbounded. With vsync 1 or -1 the 0 stands, and an explicit 60 is kept.
	for (const Case &c : {Case {0, 0, 240}, Case {1, 0, 0}, Case {0, 60, 60}, Case {-1, 0, 0}}) {
		vidVsync = c.vsync;
		videoSetFramerateLimit(c.limit);
		EXPECT_EQ(c.stored, videoGetFramerateLimit()) << c.vsync << " " << c.limit;
		EXPECT_EQ(c.stored, g_win.targetFps);
	}

	// A refused swap interval turns vsync off and, with no limit, sets 240.
	vidFramerateLimit = 0;
	g_win.swapOk = false;
	videoSetVsync(2);
	EXPECT_EQ(0, vidVsync);
	EXPECT_EQ(240, vidFramerateLimit);
	g_win.swapOk = true;
	videoSetVsync(3);
	EXPECT_EQ(3, videoGetVsync());
}

// Zero means no limit on either side, so it never wins as the lower value: 0 with a cap of 120
// gives 120, 90 with a cap of 0 gives 90, and only 0 with 0 gives 0.
TEST(Video, FrameRateCapTakesTheLowerOfCapAndConfiguredLimit)
{
	openFakeVideo();
	struct Case {
		int configured;
		int cap;
		int target;
	};
	for (const Case &c : {Case {60, 120, 60}, Case {0, 120, 120}, Case {200, 120, 120}, Case {90, 0, 90}, Case {0, 0, 0}}) {
		// Written directly because videoSetFramerateLimit would turn a 0 into 240 while vsync is
		// off, and the unlimited cases would be lost.
		vidFramerateLimit = c.configured;
		videoCapFramerate(c.cap);
		EXPECT_EQ(c.target, g_win.targetFps) << c.configured << " " << c.cap;
		EXPECT_EQ(c.configured, vidFramerateLimit) << "the configured limit is kept";
	}
}

TEST(Video, TextureFilterClampsAndOnlyChangesClearTheRenderer)
{
	openFakeVideo();
	// Drops the filter call made by start-up, so that the counts below cover the setter alone.
	g_ren.filters.clear();
	videoSetTextureFilter(7);
	EXPECT_EQ(2, videoGetTextureFilter());
	// The comparison is made after clamping: 7, 2 and 9 all come to 2, so only the first of the
	// three reaches the renderer.
	videoSetTextureFilter(2);
	videoSetTextureFilter(9);
	ASSERT_EQ(1u, g_ren.filters.size()) << "a repeated value does not clear the caches";
	EXPECT_EQ(FILTER_THREE_POINT, g_ren.filters[0]);
	videoSetTextureFilter(0);
	EXPECT_EQ(2u, g_ren.filters.size());
}

TEST(Video, SimpleSettingsClampAndNormalise)
{
	struct Case {
		f32 in;
		f32 out;
	};
	for (const Case &c : {Case {0.1f, 0.5f}, Case {3.0f, 2.0f}, Case {1.25f, 1.25f}, Case {-5.0f, 0.5f}}) {
		videoSetUiScaleMult(c.in);
		EXPECT_FLOAT_EQ(c.out, videoGetUiScaleMult()) << c.in;
	}
	// These two are on/off settings, so any of the larger values tried here is stored as 1.
	videoSetTextureFilter2D(5);
	EXPECT_EQ(1, videoGetTextureFilter2D());
	videoSetDetailTextures(3);
	EXPECT_EQ(1, videoGetDetailTextures());
	videoSetDisplayFPS(5);
	EXPECT_EQ(5, videoGetDisplayFPS()) << "stored as given";
}

TEST(Video, LeavingFullscreenWhileMaximisedMaximisesTheWindow)
{
	vidFullscreen = 1;
	vidMaximize = 1;
	openFakeVideo();
	g_win.fullscreen = true;
	g_win.calls.clear();
	videoSetFullscreen(0);
	// The vector comparison checks order too: the size is chosen before fullscreen is left, and
	// maximise is cleared before it is set again.
	const std::vector<std::string> want = {"set_closest_resolution 640x480", "set_fullscreen 0", "set_maximize 0",
		"set_maximize 1"};
	EXPECT_EQ(want, g_win.calls);
	g_win.calls.clear();
	videoSetFullscreen(0);
	EXPECT_TRUE(g_win.calls.empty()) << "no change, no call";
}

TEST(Video, SettingsFollowTheWindowEveryFrame)
{
	vidFullscreen = 1;
	vidMaximize = 0;
	openFakeVideo();
	// The window is put in the opposite state to both settings. One videoStartFrame copies it
	// back, so a change made outside the setters still shows in them.
	g_win.fullscreen = false;
	g_win.maximized = true;
	videoStartFrame();
	EXPECT_EQ(0, vidFullscreen);
	EXPECT_EQ(1, vidMaximize);
}

TEST(Video, AverageAndTitleChangeOncePerInterval)
{
	struct Case {
		f32 interval;
		size_t minTitles, maxTitles;
	};
	// 120 frames of a 60th: two seconds.
	for (const Case &c : {Case {1.0f, 2, 3}, Case {0.01f, 110, 120}}) {
		vidDisplayFPSInterval = c.interval;
		openFakeVideo();
		g_win.titles.clear();
		for (int i = 0; i < 120; i++) {
			videoStartFrame();
			videoEndFrame();
		}
		EXPECT_GE(g_win.titles.size(), c.minTitles) << c.interval;
		EXPECT_LE(g_win.titles.size(), c.maxTitles) << c.interval;
		EXPECT_EQ(VIDEO_TITLE_CLIENT, g_win.titles.back());
		EXPECT_NEAR(60.0f, videoGetAverageFPS(), 0.5f);
		// Closes this start so the next case can open again with its own interval.
		videoShutdown();
	}
	vidDisplayFPSInterval = 1.0f;
}

TEST(Video, NativeResolutionAndWindowOffsetReachTheRenderer)
{
	openFakeVideo();
	videoUpdateNativeResolution(640, 440);
	EXPECT_EQ(640, videoGetNativeWidth());
	EXPECT_EQ(440, videoGetNativeHeight());
	EXPECT_FLOAT_EQ(640.0f / 440.0f, g_ren.nativeAspect);
	// Dividing 320 by 0 gives no usable aspect, so the renderer keeps the earlier 640/440.
	videoUpdateNativeResolution(320, 0);
	EXPECT_FLOAT_EQ(640.0f / 440.0f, g_ren.nativeAspect) << "a zero height keeps the aspect";
	videoSetWindowOffset(3, -14);
	EXPECT_EQ(3, g_ren.gameWindow.x);
	EXPECT_EQ(-14, g_ren.gameWindow.y);
}

TEST(Video, KeysRoundTripThroughTheSettingsFileAndClamp)
{
	// Nearly every value is out of range, so loading must clamp it: VSync 99 becomes 10,
	// FramerateLimit 500 becomes 240, DefaultHeight -4 becomes 0. MSAA 0 becomes 1, which shows
	// only in the saved text.
	std::ofstream("video.ini") << "[Video]\nVSync=99\nUIScaleMult=0.1\nFramerateLimit=500\nTextureFilter=7\n"
								  "DefaultWidth=1280\nDefaultHeight=-4\nMSAA=0\nDisplayFPSInterval=64\n"
								  "DefaultFullscreen=0\n";
	ASSERT_EQ(1, configLoad("video.ini"));
	EXPECT_EQ(10, vidVsync);
	EXPECT_FLOAT_EQ(0.5f, vidUiScaleMult);
	EXPECT_EQ(240, vidFramerateLimit);
	EXPECT_EQ(2, texFilter);
	EXPECT_EQ(1280, vidWidth);
	EXPECT_EQ(0, vidHeight);
	EXPECT_FLOAT_EQ(32.0f, vidDisplayFPSInterval);
	EXPECT_EQ(0, vidFullscreen);

	ASSERT_EQ(1, configSave("video2.ini"));
	const std::string saved = readFile("video2.ini");
	// Searched for as one block, so the order of the keys and the number format are fixed as well
	// as the values; other sections may surround it.
	const char *want = "[Video]\nDefaultFullscreen=0\nDefaultMaximize=0\nDefaultWidth=1280\nDefaultHeight=0\n"
					   "ExclusiveFullscreen=0\nCenterWindow=0\nAllowHiDpi=0\nVSync=10\nFramebufferEffects=1\n"
					   "FramerateLimit=240\nDisplayFPS=0\nDisplayFPSInterval=32.000000\nMSAA=1\nTextureFilter=2\n"
					   "TextureFilter2D=1\nDetailTextures=0\nUIScaleMult=0.500000\n";
	EXPECT_NE(std::string::npos, saved.find(want)) << saved;

	// Read back, the same values come out.
	ASSERT_EQ(1, configLoad("video2.ini"));
	ASSERT_EQ(1, configSave("video3.ini"));
	EXPECT_EQ(saved, readFile("video3.ini"));
}

/* A size no window can have, or one the window system refused, starts at
 * the default with a warning naming the setting; that is what is saved. */
TEST(Video, AWindowSizeThatCannotOpenFallsBackToTheDefaultAndIsSaved)
{
	struct Case {
		s32 width, height;
		int refuseAbove; // the window system's limit, 0 none
		s32 wantWidth, wantHeight;
		const char *warning; // "" none
	};
	// A side of exactly the maximum is accepted, and an oversized side is repaired alone.
	// 4000x3000 passes that check since both sides are under 8192, but the window system's limit
	// of 2048 refuses it, so both sides go to the default.
	const Case cases[] = {
		{ 1280, 720, 0, 1280, 720, "" },
		{ VIDEO_MAX_WINDOW_SIDE, VIDEO_MAX_WINDOW_SIDE, 0, VIDEO_MAX_WINDOW_SIDE, VIDEO_MAX_WINDOW_SIDE, "" },
		{ 640, 16385, 0, 640, 480, "VIDEO: Video.DefaultHeight=16385 is larger than the 8192 pixels a window may have" },
		{ 32767, 480, 0, 640, 480, "VIDEO: Video.DefaultWidth=32767 is larger than the 8192 pixels a window may have" },
		{ 4000, 3000, 2048, 640, 480,
				"VIDEO: no window of Video.DefaultWidth=4000 by Video.DefaultHeight=3000 could open; starting at the "
				"default 640x480" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		vidWidth = c.width;
		vidHeight = c.height;
		vidFullscreen = 0;
		g_win.refuseAbove = c.refuseAbove;
		// The log ring can still hold entries from earlier cases, so only those with a later
		// sequence number are counted.
		const u32 before = sysLogEntryGetSequence();
		openFakeVideo();
		g_win.refuseAbove = 0;
		// The window is asked for the repaired size, with the default to fall back on.
		EXPECT_EQ(c.refuseAbove ? (u32)c.width : (u32)c.wantWidth, g_win.initSettings.width);
		// In the refused case the window is still asked for the configured size; the default
		// replaces it only after the refusal.
		EXPECT_EQ(c.refuseAbove ? (u32)c.height : (u32)c.wantHeight, g_win.initSettings.height);
		EXPECT_EQ(640u, g_win.initSettings.fallback_width);
		EXPECT_EQ(480u, g_win.initSettings.fallback_height);
		EXPECT_EQ(c.wantWidth, vidWidth);
		EXPECT_EQ(c.wantHeight, vidHeight);
		int warnings = 0, named = 0;
		for (s32 i = 0; i < sysLogRingGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e->sequence > before && e->level == LOG_WARNING && strncmp(e->text, "VIDEO:", 6) == 0) {
				warnings++;
				// The first-character test is needed because strstr finds an empty text in every
				// entry.
				named += c.warning[0] && strstr(e->text, c.warning) ? 1 : 0;
			}
		}
		// Together the two counts demand exactly one video warning, and that it is the expected
		// one; a size that opens must give none.
		EXPECT_EQ(c.warning[0] ? 1 : 0, warnings);
		EXPECT_EQ(c.warning[0] ? 1 : 0, named);
		ASSERT_EQ(1, configSave("video_size.ini"));
		const std::string saved = readFile("video_size.ini");
		// The repaired size replaces the bad one in the file, so the next start does not meet it
		// again.
		EXPECT_NE(std::string::npos, saved.find("DefaultWidth=" + std::to_string(c.wantWidth) + "\nDefaultHeight="
						+ std::to_string(c.wantHeight) + "\n")) << saved;
		videoShutdown();
	}
}

} // namespace
