// The real window under Xvfb: SDL2 + OpenGL + Dear ImGui draw the release
// list fetched from a local HTTPS feed, and the frame read back shows it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <curl/curl.h>
#include <stb_image_write.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "https_fixture.h"
#include "updater.h"
#include "updater_test_util.h"
#include "updater_window.h"

namespace {

using updtest::put;

// One captured frame, four bytes a pixel, row after row without padding.
struct Frame {
	std::vector<u8> rgba;
	s32 w = 0, h = 0;

	// Compares colour exactly and ignores alpha. The offset is (y * w + x) * 4, so in a frame 100
	// wide pixel (4, 4) starts at byte 1616. Nothing checks the range, so callers must stay inside
	// the frame.
	bool is(s32 x, s32 y, int r, int g, int b) const
	{
		const u8 *p = &rgba[((size_t)y * (size_t)w + (size_t)x) * 4];
		return p[0] == r && p[1] == g && p[2] == b;
	}

	// All three channels must exceed 180, which near-white text does and the accent colour 0, 110,
	// 160 does not.
	bool bright(s32 x, s32 y) const
	{
		const u8 *p = &rgba[((size_t)y * (size_t)w + (size_t)x) * 4];
		return p[0] > 180 && p[1] > 180 && p[2] > 180;
	}
};

Frame capture()
{
	Frame f;
	EXPECT_EQ(0, updwinCaptureFrame(&f.rgba, &f.w, &f.h));
	return f;
}

// Rows of the list area whose pixels are mostly the selected-row colour.
std::vector<s32> selectedRows(const Frame &f)
{
	updwin_rect list;
	// The layout is asked for at the frame's own size, so the rectangle matches the pixels.
	updwinLayout(f.w, f.h, UPD_ID_LIST, &list);
	std::vector<s32> rows;
	for (s32 y = list.y; y < list.y + list.h && y < f.h; y++) {
		s32 n = 0;
		for (s32 x = list.x; x < list.x + list.w; x++) {
			n += f.is(x, y, 0, 110, 160);
		}
		// Half the width is enough because the text drawn over a selected row interrupts its
		// colour.
		if (n > list.w / 2) {
			rows.push_back(y);
		}
	}
	return rows;
}

TEST(UpdaterWindow, DrawsTheReleaseListFromTheFeed)
{
	if (!getenv("DISPLAY")) {
		GTEST_SKIP() << "needs an X display (the test suite runs under Xvfb)";
	}
	const std::string base = qvtest::absPath("window_list"), srv = base + "/srv", in = base + "/install";
	updtest::freshDir(base);
	ASSERT_TRUE(put(srv + "/index", ""));
	qvtest::TestCa ca;
	ASSERT_TRUE(qvtest::makeTestCa(base, "qv", &ca));
	std::string cert, key;
	ASSERT_TRUE(qvtest::makeServerCert(ca, base, "server", &cert, &key));
	qvtest::LocalHttpsServer server;
	ASSERT_NE(0, server.start(srv, cert, key));
	std::string feed = "[";
	const char *tags[] = { "v0.3.0", "v0.2.5", "v0.2.0" };
	for (int i = 0; i < 3; i++) {
		feed += std::string(i ? "," : "") + "{\"tag_name\":\"" + tags[i] + "\",\"name\":\"Release " + tags[i]
			+ "\",\"body\":\"What changed in " + tags[i] + "\"}";
	}
	// The path is what the updater requests: the /api base from the settings below, then repos,
	// owner, repository and releases.
	ASSERT_TRUE(put(srv + "/api/repos/own/rep/releases", feed + "]"));
	ASSERT_TRUE(put(base + "/test-channel.ini", "releaseApiUrl=" + server.url("/api") + "\nreleaseOwner=own\n"
		"releaseRepo=rep\ncaBundle=" + ca.cert + "\n"));
	// Set before startApp(), which loads the settings, and removed at the end so that later tests
	// do not inherit the local feed.
	setenv("QV_UPDATER_TEST_SETTINGS", (base + "/test-channel.ini").c_str(), 1);

	curl_global_init(CURL_GLOBAL_ALL);
	updtest::startApp(in);
	updaterGuiForceBackend(0);
	ASSERT_EQ(0, updaterGuiOpen()) << updwinLastError();
	ASSERT_FALSE(updwinIsHeadless());

	// Taken before anything is pumped, so the feed's answer cannot have reached the list yet.
	Frame empty = capture();
	ASSERT_EQ(UPDWIN_CLIENT_W, empty.w);
	ASSERT_EQ(UPDWIN_CLIENT_H, empty.h);
	EXPECT_TRUE(selectedRows(empty).empty());
	EXPECT_TRUE(empty.is(4, 4, 18, 20, 24)); // the window's background

	// Three rows alone are not enough: idle() also waits for the worker to be joined and the queue
	// to be empty, so the status text is final when it is compared.
	ASSERT_TRUE(updtest::pumpUntil([] { return updwinListCount() == 3 && updtest::idle(); }, 60));
	EXPECT_EQ("Update available: v0.3.0 (you have v0.1.102).  [Test settings replace the built-in release feed, "
			  "certificate authority]", std::string(updwinGetText(UPD_ID_STATUS)));
	Frame listed = capture();
	stbi_write_png("updater_window.png", listed.w, listed.h, 4, listed.rgba.data(), listed.w * 4);

	// The first row is selected: one band in the accent colour, with text on it.
	std::vector<s32> band = selectedRows(listed);
	// The bounds allow for a row of 12 to 40 pixels. The next check finds gaps: a band from 100 to
	// 119 must hold 119 - 100 + 1 = 20 rows.
	ASSERT_GE(band.size(), 12u);
	EXPECT_LE(band.size(), 40u);
	EXPECT_EQ((size_t)(band.back() - band.front() + 1), band.size()) << "one contiguous row";
	s32 text = 0;
	for (s32 y : band) {
		for (s32 x = 12; x < 300; x++) {
			text += listed.bright(x, y);
		}
	}
	EXPECT_GT(text, 20) << "the row's cells carry text";

	// Selecting the third row moves the band down.
	updwinClickRow(2);
	updtest::pumpUntil([] { return !updwinHasMessages(); });
	std::vector<s32> moved = selectedRows(capture());
	ASSERT_FALSE(moved.empty());
	EXPECT_GT(moved.front(), band.back());
	EXPECT_STREQ("What changed in v0.2.0", updwinGetText(UPD_ID_NOTES));

	updaterGuiClose();
	server.stop();
	curl_global_cleanup();
	unsetenv("QV_UPDATER_TEST_SETTINGS");
}

// Called from a helper thread while the box blocks the test's own; SDL_PushEvent may be used that
// way. The pause after each event keeps press and release apart, so the box's loop can see them in
// different frames.
void pressKey(SDL_Keycode key, SDL_Scancode code)
{
	for (Uint32 type : { (Uint32)SDL_KEYDOWN, (Uint32)SDL_KEYUP }) {
		SDL_Event e;
		SDL_zero(e);
		e.type = type;
		e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		e.key.keysym.sym = key;
		e.key.keysym.scancode = code;
		SDL_PushEvent(&e);
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
}

// A modal box waits for its answer from the keyboard while posted messages
// keep reaching the window, as a native modal loop lets them.
TEST(UpdaterWindow, MessageBoxesAnswerFromTheKeyboardAndKeepMessagesFlowing)
{
	if (!getenv("DISPLAY")) {
		GTEST_SKIP() << "needs an X display (the test suite runs under Xvfb)";
	}
	const std::string in = qvtest::absPath("window_box");
	updtest::freshDir(in);
	unsetenv("QV_UPDATER_TEST_SETTINGS");
	updtest::startApp(in);
	updaterGuiForceBackend(0);
	ASSERT_EQ(0, updaterGuiOpen()) << updwinLastError();
	updwinClearMessages(); // no check

	// Posted before the box opens and not pumped here, so the status can only change if the box's
	// own loop delivers it.
	postApplyStatus("Copying new files...");
	std::thread escape([] {
		// Gives the box time to open, since the key is meant for it.
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
		pressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
	});
	// Escape must give the negative answer of a yes/no box; further down, Return must give OK.
	EXPECT_EQ(UPDWIN_IDNO, updwinMessageBox("Leave?", UPD_CAPTION, UPDWIN_MB_YESNO | UPDWIN_MB_ICONWARNING));
	escape.join();
	EXPECT_STREQ("Copying new files...", updwinGetText(UPD_ID_STATUS));

	std::thread enter([] {
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
		pressKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
	});
	EXPECT_EQ(UPDWIN_IDOK, updwinMessageBox("Go?", "Confirm update", UPDWIN_MB_OKCANCEL | UPDWIN_MB_ICONQUESTION));
	enter.join();
	updaterGuiClose();
}

} // namespace
