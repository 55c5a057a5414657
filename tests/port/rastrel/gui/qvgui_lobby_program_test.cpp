// The built program as a listen host (--listen-bind) in a window under
// Xvfb: once the server is up, its lobby layer draws the host's info window
// at (10, 10) x (280 x 72) for the 480-high window, above the stage.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "port/src/net/net_room_run.h"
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
	// The host's own client is in the lobby, so the social lobby screen fills the view behind the window.
	EXPECT_GE(programrun::count(out, "MENU_IMGUI: social lobby OPEN"), 1);
	// "HOSTING (THIS PC)" in the info tint on its first line: the lobby screen's own texts lie outside the window.
	screencap::Image corner = img;
	for (int y = 0; y < corner.height; y++) {
		for (int x = 0; x < corner.width; x++) {
			if (x >= 288 || y >= 80) {
				const size_t at = ((size_t)y * (size_t)corner.width + (size_t)x) * 3;
				corner.rgb[at] = corner.rgb[at + 1] = corner.rgb[at + 2] = 0;
			}
		}
	}
	const screencap::Box title = screencap::find(corner, [](screencap::Rgb c) { return c.b > c.r + 60; });
	ASSERT_FALSE(title.empty());
	EXPECT_GE(title.x0, 10);
	EXPECT_LE(title.y0, 30);
}

/* The room run's scripted leader on raw ENet beside a listen host: joins, takes the lead, and starts a combat match
 * on the fixture stage, declining its own part, so the host's ready gate counts down for the host and its clients.
 */
struct Leader {
	std::unique_ptr<netraw::RawPeer> peer;

	/* Pumps the leader while waiting for a line of p, returning early once p has ended. */
	bool pumped(const netproc::Proc &p, const std::string &needle, int seconds, size_t times = 1)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end) {
			peer->pump();
			if (p.count(needle) >= times) {
				return true;
			}
			if (!p.running()) {
				return p.count(needle) >= times;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	::testing::AssertionResult join(int port, const netproc::Proc &host)
	{
		peer = netraw::RawPeer::client((u16)port, 51);
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!peer->connected() && std::chrono::steady_clock::now() < until) {
			peer->pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		if (!peer->connected()) {
			return ::testing::AssertionFailure() << "the leader did not connect\n" << host.text();
		}
		// A listen host checks the peer's ROM: the checksum of the image's name.
		peer->send(netrun::py("struct.pack('<BH5sIH1sB16s', 2, 5, b'peer\\0', "
							  "__import__('zlib').crc32(b'qv.ntsc-final.z64'), 1, b'\\0', 1, bytes(16))"));
		if (!netrun::peerWait(*peer, 2, 20)) {
			return ::testing::AssertionFailure() << "no auth answer\n" << host.text();
		}
		// The host's lobby screen rebuilds the lobby every frame, so the lead may be given silently while the peer
		// is still authenticating: the broadcast names the leader either way.
		if (!pumped(host, "NET: broadcast SVC_LOBBY_LEADER: client 1 is leader", 10)) {
			return ::testing::AssertionFailure() << "no leader\n" << host.text();
		}
		return ::testing::AssertionSuccess();
	}

	/* The combat start on the fixture stage, its manifest naming only the stage; then it declines its own. */
	::testing::AssertionResult start(const netproc::Proc &host)
	{
		peer->send(netrun::py("struct.pack('<BBH15sBBBBBIH12sBHB', 8, 0, 15, b'base:defection\\0', 1, 255, 0, 0, 0, 0, "
							  "12, b'base:combat\\0', 0, 0, 0) + struct.pack('<H1s', 1, b'\\0') * 7"
							  " + struct.pack('<B8B', 1, *[128]*8) + struct.pack('<HBBH15s', 1, 2, 255, 15, "
							  "b'base:defection\\0')"));
		const netraw::RawEvent *manifest = netrun::peerWait(*peer, 98, 30);
		if (!manifest) {
			return ::testing::AssertionFailure() << "no manifest\n" << host.text();
		}
		const std::vector<u8> m = manifest->bytes;
		peer->send({ 14, m[1], m[2], m[3], m[4], 2, 0, 0 });
		if (!pumped(host, "NET: ready gate \xe2\x80\x94 1/2 ready 1 declined timed_out=0 \xe2\x80\x94 starting countdown",
				60)) {
			return ::testing::AssertionFailure() << "no countdown\n" << host.text();
		}
		return ::testing::AssertionSuccess();
	}
};

/* A listen host, a client and the room run's scripted leader on raw ENet: the leader's start brings the
 * client's countdown up, 3, 2, 1 a second apart, and the match follows its GO. */
TEST(LobbyProgram, LeadersStartCountsDownOnTheListenHostsClient)
{
	const int port = netrun::freePort(21700, 20);
	const std::string hdir = netrun::prepareStage("host_" + std::to_string(port));
	netproc::Proc host(netrun::tn("host"), netproc::binary("QorvaneVell"),
		netrun::args(hdir, { "--listen-bind", std::to_string(port) }), hdir);
	ASSERT_TRUE(host.waitFor("NET: created server on port " + std::to_string(port), 120)) << host.text();
	Leader leader;
	ASSERT_TRUE(leader.join(port, host));

	const std::string cdir = netrun::prepareStage("client_" + std::to_string(port));
	netproc::Proc client(netrun::tn("client"), netproc::binary("QorvaneVell"),
		netrun::args(cdir, { "--connect-host", "127.0.0.1:" + std::to_string(port) }), cdir);
	ASSERT_TRUE(leader.pumped(client, "NET: SVC_AUTH from server, our ID is ", 120)) << client.text();
	ASSERT_TRUE(leader.pumped(client, "NET: SVC_ROOM_LIST received (", 20)) << client.text();

	ASSERT_TRUE(leader.start(host));
	ASSERT_TRUE(leader.pumped(client, "MENU_STACK: countdown START secs=3", 20)) << client.text();
	EXPECT_TRUE(leader.pumped(client, "MENU_STACK: countdown GO", 20)) << client.text();
	EXPECT_TRUE(programrun::inOrder(client.text(), { "MENU_STACK: countdown START secs=3", "MENU_STACK: countdown TICK secs=3",
													 "MENU_STACK: countdown TICK secs=2", "MENU_STACK: countdown TICK secs=1",
													 "MENU_STACK: countdown GO" }));
	EXPECT_EQ(1u, client.count("MENU_STACK: countdown START secs="));
	EXPECT_TRUE(leader.pumped(host, "NET: countdown complete -- launching match (stage 48", 20)) << host.text();
	EXPECT_TRUE(leader.pumped(client, "NET: SVC_STAGE from server: going to stage 0x30", 20)) << client.text();

	EXPECT_EQ(0u, host.count("ERROR: AddressSanitizer")) << host.text();
	EXPECT_EQ(0u, client.count("ERROR: AddressSanitizer")) << client.text();
	client.end(SIGTERM, 20);
	host.end(SIGTERM, 20);
}

/* The same start with the host and the client in windows: the host's own countdown comes up too, Escape on the
 * host cancels it for everyone, and the client shows who cancelled in the banner. */
TEST(LobbyProgram, EscapeOnTheListenHostCancelsTheCountdownAndTheClientShowsTheBanner)
{
	const char *settings = "[Video]\nDefaultFullscreen=0\nScanlines=0\nDisplayFPS=0\n";
	const int port = netrun::freePort(21740, 20);
	const std::string hdir = netrun::prepareStage("whost_" + std::to_string(port));
	// The host waits for the test's word that its countdown is up, then presses Escape.
	const std::string hostScript = "{\"scenario_name\":\"host cancel\",\"verbose\":1,\"timeout_seconds\":400,"
								   "\"input_sequence\":[{\"at_frame\":1,\"type\":\"wait_file\",\"file\":\"counting\"},"
								   "{\"at_frame\":10,\"type\":\"key\",\"key\":\"Escape\"}]}";
	std::unique_ptr<netproc::Proc> host =
		netrun::windowedProc("whost", hdir, hostScript, settings, { "--listen-bind", std::to_string(port) });
	ASSERT_TRUE(host->waitFor("NET: created server on port " + std::to_string(port), 180)) << host->text();
	Leader leader;
	ASSERT_TRUE(leader.join(port, *host));

	// The client captures its window once the test has seen the cancellation reach it.
	const std::string cdir = netrun::prepareStage("wclient_" + std::to_string(port));
	const std::string clientScript = "{\"scenario_name\":\"client banner\",\"verbose\":1,\"timeout_seconds\":400,"
									 "\"input_sequence\":[{\"at_frame\":1,\"type\":\"wait_file\",\"file\":\"cancelled\"},"
									 "{\"at_frame\":11,\"type\":\"capture\",\"file\":\"banner.png\"}]}";
	std::unique_ptr<netproc::Proc> client = netrun::windowedProc("wclient", cdir, clientScript, settings,
		{ "--connect-host", "127.0.0.1:" + std::to_string(port) });
	ASSERT_TRUE(leader.pumped(*client, "NET: SVC_ROOM_LIST received (", 180)) << client->text();

	ASSERT_TRUE(leader.start(*host));
	// The host's own player is one of the gate's clients: its countdown comes up as the client's does.
	ASSERT_TRUE(leader.pumped(*host, "MENU_STACK: countdown START secs=3", 20)) << host->text();
	ASSERT_TRUE(leader.pumped(*client, "MENU_STACK: countdown START secs=", 20)) << client->text();
	std::ofstream(hdir + "/counting") << "up";

	ASSERT_TRUE(leader.pumped(*host, "BRIDGE: local host cancelled ready-gate countdown", 30)) << host->text();
	EXPECT_TRUE(programrun::inOrder(host->text(), { "MENU_STACK: countdown START secs=3",
													  "MENU_STACK: countdown TICK secs=3", "SMOKE: file 'counting' came at frame ",
													  "MENU_STACK: countdown CANCEL by local player (ESC/B)",
													  "BRIDGE: local host cancelled ready-gate countdown" }))
		<< host->text();
	ASSERT_TRUE(leader.pumped(*client, "NET: SVC_MATCH_CANCELLED \xe2\x80\x94 cancelled by '", 30)) << client->text();
	std::ofstream(cdir + "/cancelled") << "yes";
	ASSERT_TRUE(leader.pumped(*client, "SMOKE: captured frame ", 60)) << client->text();
	EXPECT_EQ(0u, host->count("NET: countdown complete -- launching match")) << host->text();
	EXPECT_EQ(0u, client->count("MENU_STACK: countdown GO")) << client->text();

	// The banner: a red-edged box with the red message, across the lower part of the view, 0.72 of the height down
	// and over the lobby screen.
	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(cdir + "/banner.png", &img));
	screencap::Image lower = img;
	for (int y = 0; y < lower.height; y++) {
		for (int x = 0; x < lower.width; x++) {
			if (y < (int)(0.70f * (float)lower.height)) {
				const size_t at = ((size_t)y * (size_t)lower.width + (size_t)x) * 3;
				lower.rgb[at] = lower.rgb[at + 1] = lower.rgb[at + 2] = 0;
			}
		}
	}
	const screencap::Box edge =
		screencap::find(lower, [](screencap::Rgb c) { return c.r > 110 && c.r > c.g + 50 && c.r > c.b + 50; });
	ASSERT_FALSE(edge.empty());
	EXPECT_GE(edge.y0, (int)(0.70f * (float)img.height));
	EXPECT_GT(edge.x1 - edge.x0, img.width / 3) << "the banner spans the view";

	for (const netproc::Proc *p : { host.get(), client.get() }) {
		EXPECT_EQ(0u, p->count("ERROR: AddressSanitizer")) << p->text();
	}
	client->end(SIGTERM, 20);
	host->end(SIGTERM, 20);
}
