// The built program as a listen host (--listen-bind) in a window under
// Xvfb: once the server is up, its lobby layer draws the host's info window
// at (10, 10) x (280 x 72) for the 480-high window, above the stage.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "program_run.h"
#include "screen_capture.h"
#include "smoke_fixture.h"

namespace {

/* A loopback UDP port nothing is bound to, picked from the process id, so a second run beside this one gets its own. */
int freePort()
{
	for (int i = 0; i < 200; i++) {
		const int port = 24000 + 2 * (int)(((unsigned)getpid() + (unsigned)i) % 200u);
		const int fd = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_port = htons((uint16_t)port);
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		const bool free = fd >= 0 && bind(fd, (const sockaddr *)&a, sizeof(a)) == 0;
		if (fd >= 0) {
			close(fd);
		}
		if (free) {
			return port;
		}
	}
	return 24000;
}

bool dark(screencap::Rgb c)
{
	return c.r < 60 && c.g < 60 && c.b < 60;
}

} // namespace

TEST(LobbyProgram, ListenHostShowsItsInfoWindow)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const int port = freePort();
	const std::string script = "{\"scenario_name\":\"listen host\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
							   "\"timeout_seconds\":120,\"input_sequence\":["
							   "{\"at_frame\":240,\"type\":\"capture\",\"file\":\"host.png\"},"
							   "{\"at_frame\":260,\"type\":\"exit\"}]}";
	std::string out;
	const int rc = smoketest::runWithSettings("listen_host", "[Video]\nDefaultFullscreen=0\nScanlines=0\n", script,
		&out, "--listen-bind " + std::to_string(port));
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, { "NET: created server on port " + std::to_string(port),
											 "BOOT: --listen-bind consumed: port=" + std::to_string(port),
											 "SMOKE: captured frame 240 to host.png (640x480)" }))
		<< out;
	EXPECT_EQ(0, programrun::count(out, "ERROR: AddressSanitizer"));

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng("listen_host/host.png", &img));
	ASSERT_EQ(640, img.width);
	ASSERT_EQ(480, img.height);
	// The window's dark panel fills its rectangle and ends there.
	for (const auto &[x, y] : { std::pair{ 12, 12 }, { 287, 12 }, { 12, 79 }, { 287, 79 }, { 150, 70 } }) {
		EXPECT_TRUE(dark(img.at(x, y))) << x << "," << y;
	}
	EXPECT_FALSE(dark(img.at(12, 90)));
	EXPECT_FALSE(dark(img.at(150, 90)));
	// "HOSTING (THIS PC)" in the info tint on its first line.
	const screencap::Box title = screencap::find(img, [](screencap::Rgb c) { return c.b > c.r + 60; });
	ASSERT_FALSE(title.empty());
	EXPECT_GE(title.x0, 10);
	EXPECT_LE(title.y0, 30);
	EXPECT_LE(title.x1, 290);
}
