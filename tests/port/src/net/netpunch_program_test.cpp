// The built program joining by connect code: a dedicated server, and a
// client in a window under Xvfb whose smoke script walks the main menu to
// Play, Multiplayer, types the server's code and presses Return. The client
// goes through the connection waterfall: it connects directly, or, through a
// relay that drops its datagrams until a punch request has passed, by the
// hole punch.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include <fstream>
#include <string>
#include <vector>

#include "port/src/net/net_room_run.h"
#include "program_run.h"

namespace {

/* The connect code of 127.0.0.1:port from the phrase tables in the source,
 * built by python beside the decoder the tests use. */
std::string codeFor(int port)
{
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string root = src ? src : ".";
	const std::string out = "code.txt";
	const std::string cmd = "python3 -c \"import re,sys\n"
		"text=open(sys.argv[1]).read()\n"
		"t=[re.findall(r'\\\"([^\\\"]*)\\\"', re.sub(r'/[*].*?[*]/','',re.search(n+r'\\[256\\] = \\{(.*?)\\};',text,re.S).group(1),flags=re.S)) for n in ('s_Adjectives','s_Nouns','s_Actions','s_Places')]\n"
		"p=int(sys.argv[2])\n"
		"print(' '.join([t[0][127],t[1][0],t[2][0],t[3][1],t[0][p>>8],t[1][p&255]]))\" '" +
		root + "/port/src/net/connectcode.cpp' " + std::to_string(port) + " > " + out;
	if (system(cmd.c_str()) != 0) {
		return "";
	}
	std::string code = programrun::readFile(out);
	while (!code.empty() && (code.back() == '\n' || code.back() == '\r')) {
		code.pop_back();
	}
	const std::string check = "python3 '" + root + "/tests/fixtures/connectcode_ref.py' '" + root +
		"/port/src/net/connectcode.cpp' '" + code + "' > decoded.txt";
	if (system(check.c_str()) != 0 || programrun::readFile("decoded.txt").rfind("127.0.0.1:" + std::to_string(port), 0)) {
		return "";
	}
	return code;
}

/* A client in a window whose script walks Play, Multiplayer, clears the code
 * field (it opens with the last join's code), types code and presses Return.
 * Without a code the script only opens the menu, in the folder an earlier
 * start left (its settings, with the recent servers, stay). */
std::unique_ptr<netproc::Proc> startMenuClient(const std::string &name, const std::string &code)
{
	std::string cdir;
	if (code.empty()) {
		char cwd[4096];
		EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		cdir = std::string(cwd) + "/netstage/" + name;
	} else {
		cdir = netrun::prepareStage(name);
		std::ofstream(cdir + "/qv.ini", std::ios::app)
			<< "[Video]\nDefaultFullscreen=0\nDefaultWidth=1280\nDefaultHeight=1000\nScanlines=0\n";
	}
	programrun::FrameKeyScript s{60};
	s.item("##main_menu", "Play").item("##main_menu", "Multiplayer").wait(24);
	std::string events;
	if (code.empty()) {
		events = s.json("punch menu", 300);
	} else {
		s.item("##multiplayer_menu", "address");
		s.key("Backspace", 60, 3).wait(12);
		events = s.json("punch join", 300);
		const std::string text = ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"text\",\"text\":\"" + code
			+ "\"}" + ",{\"at_frame\":" + std::to_string(s.at + 24) + ",\"type\":\"key\",\"key\":\"Return\"}";
		events.insert(events.rfind("]}"), text);
	}
	std::ofstream(cdir + "/script.json") << events;
	/* The GL driver keeps allocations until exit; they are not ours. */
	const char *asan = getenv("ASAN_OPTIONS");
	std::vector<std::string> e = {"-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER",
		std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", netproc::binary("QorvaneVell")};
	const std::vector<std::string> a = netrun::args(cdir, {"--main-menu", "--smoke", cdir + "/script.json"});
	e.insert(e.end(), a.begin(), a.end());
	return std::make_unique<netproc::Proc>(netrun::tn("client"), "/usr/bin/env", e, cdir);
}

/* A UDP relay on loopback in a thread of its own: datagrams to its front
 * port go to the server from its back socket and the server's answers go
 * back to the client. It drops the client's datagrams until it has passed a
 * punch request, as a NAT without a mapping toward the server would. */
struct Relay {
	int front = socket(AF_INET, SOCK_DGRAM, 0);
	int back = socket(AF_INET, SOCK_DGRAM, 0);
	int frontPort = 0;
	int serverPort;
	std::atomic<bool> stop{false};
	std::atomic<int> dropped{0}, acks{0};
	std::thread thread;

	explicit Relay(int port, int server) : frontPort(port), serverPort(server)
	{
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons((uint16_t)port);
		bind(front, (const sockaddr *)&a, sizeof(a));
		a.sin_port = 0;
		bind(back, (const sockaddr *)&a, sizeof(a));
		thread = std::thread([this] { run(); });
	}
	~Relay()
	{
		stop = true;
		thread.join();
		close(front);
		close(back);
	}
	void run()
	{
		sockaddr_in client = {}, server = {};
		server.sin_family = AF_INET;
		server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		server.sin_port = htons((uint16_t)serverPort);
		bool open = false;
		char buf[4096];
		while (!stop) {
			pollfd fds[2] = {{front, POLLIN, 0}, {back, POLLIN, 0}};
			if (poll(fds, 2, 20) <= 0) {
				continue;
			}
			socklen_t len = sizeof(client);
			ssize_t n = recvfrom(front, buf, sizeof(buf), MSG_DONTWAIT, (sockaddr *)&client, &len);
			if (n > 0) {
				const bool punch = n >= 5 && memcmp(buf, "QVPH\x01", 5) == 0;
				if (open || punch) {
					open = true;
					sendto(back, buf, (size_t)n, 0, (const sockaddr *)&server, sizeof(server));
				} else {
					dropped++;
				}
			}
			n = recv(back, buf, sizeof(buf), MSG_DONTWAIT);
			if (n > 0 && client.sin_port) {
				acks += n >= 5 && memcmp(buf, "QVPH\x02", 5) == 0;
				sendto(front, buf, (size_t)n, 0, (const sockaddr *)&client, sizeof(client));
			}
		}
	}
};

/* The frame_p99 of the newest "NET.LOAD:" window in a server's log. */
u32 lastFrameP99(const std::string &text)
{
	const size_t at = text.rfind("NET.LOAD: tick=");
	const size_t f = at == std::string::npos ? at : text.find("frame_p99=", at);
	return f == std::string::npos ? ~0u : (u32)strtoul(text.c_str() + f + strlen("frame_p99="), nullptr, 10);
}

} // namespace

TEST(PunchProgram, MainMenuCodeJoinConnectsDirectlyAndTheReopenedMenuQueriesTheServer)
{
	const int port = netrun::freePort(22300, 40);
	const std::string code = codeFor(port);
	ASSERT_FALSE(code.empty()) << "the code of 127.0.0.1:" << port;
	const std::string sdir = netrun::prepareStage("punch_server_" + std::to_string(port));
	netproc::Proc server(netrun::tn("server"), netproc::binary("QorvaneVell"),
		netrun::args(sdir, {"--dedicated", "--listen-bind", std::to_string(port)}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port " + std::to_string(port), 120)) << server.text();

	std::unique_ptr<netproc::Proc> client = startMenuClient("punch_client_" + std::to_string(port), code);
	const std::string target = "127.0.0.1:" + std::to_string(port);
	ASSERT_TRUE(client->waitFor("NET: client reached lobby, closing join dialogs", 240)) << client->text();
	EXPECT_TRUE(programrun::inOrder(client->text(),
		{"MENU_IMGUI: network/join menu OPEN", "MENU_IMGUI: network menu CONNECT pressed",
			"NET: starting connection waterfall to " + target, "NET: connected via direct",
			"NET: SVC_AUTH from server, our ID is ", "NET: client reached lobby, closing join dialogs"}))
		<< client->text();
	EXPECT_TRUE(server.waitFor("NET: client slot 0 assigned to peer", 60)) << server.text();
	EXPECT_EQ(0u, client->count("PUNCH_REQ"));
	EXPECT_EQ(0u, client->count("ERROR: AddressSanitizer")) << client->text();
	client->end(SIGTERM, 20);

	// The join put the server on the recent list the settings keep; the menu,
	// opened again by the next start, asks it with a challenged query.
	const std::string name = "punch_client_" + std::to_string(port);
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string ini = programrun::readFile(std::string(cwd) + "/netstage/" + name + "/qv.ini");
	EXPECT_NE(std::string::npos, ini.find(target)) << ini;
	std::unique_ptr<netproc::Proc> again = startMenuClient(name, "");
	ASSERT_TRUE(again->waitFor("MENU_IMGUI: network/join menu OPEN", 240)) << again->text();
	EXPECT_TRUE(server.waitFor("NET: query (authenticated) from 127.0.0.1:", 120)) << server.text();
	EXPECT_EQ(0u, again->count("ERROR: AddressSanitizer")) << again->text();
	EXPECT_EQ(0u, server.count("ERROR: AddressSanitizer")) << server.text();
	again->end(SIGTERM, 20);
	server.end(SIGTERM, 20);
}

TEST(PunchProgram, ThroughARelayTheJoinPunchesItsWayIn)
{
	const int port = netrun::freePort(22400, 40);
	const int relayPort = port + 1;
	const std::string code = codeFor(relayPort);
	ASSERT_FALSE(code.empty()) << "the code of 127.0.0.1:" << relayPort;
	const std::string sdir = netrun::prepareStage("punch_server_" + std::to_string(port));
	netproc::Proc server(netrun::tn("server"), netproc::binary("QorvaneVell"),
		netrun::args(sdir, {"--dedicated", "--listen-bind", std::to_string(port), "--verbose"}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port " + std::to_string(port), 120)) << server.text();
	// A window of the server's frame times before anyone comes, to set the punch's beside.
	ASSERT_TRUE(server.waitFor("NET.LOAD: tick=", 120)) << server.text();
	const u32 before = lastFrameP99(server.text());
	Relay relay(relayPort, port);

	std::unique_ptr<netproc::Proc> client = startMenuClient("punch_client_" + std::to_string(port), code);
	const std::string target = "127.0.0.1:" + std::to_string(relayPort);
	ASSERT_TRUE(client->waitFor("NET: client reached lobby, closing join dialogs", 240)) << client->text();
	EXPECT_TRUE(programrun::inOrder(client->text(),
		{"NET: starting connection waterfall to " + target,
			"NET: direct connect to " + target + " timed out (NAT type: unknown) — trying hole punch",
			"NET: PUNCH_REQ sent to " + target + ", waiting up to 500ms for ACK",
			"NET: PUNCH_ACK received — NAT hole open", "NET: hole punch confirmed, retrying ENet connect...",
			"NET: ENet connect fired (post-punch, 5000ms timeout)", "NET: connected via hole punch",
			"NET: SVC_AUTH from server, our ID is "}))
		<< client->text();
	EXPECT_EQ(1u, server.count(" — sending PUNCH_ACK x3")) << server.text();
	// The acknowledgements go from the frame loop: the window holding the
	// punch (and the join) keeps its frames within half of a 60 Hz frame.
	const size_t windows = server.count("NET.LOAD: tick=");
	ASSERT_TRUE(server.waitFor("NET.LOAD: tick=", 60, windows + 1)) << server.text();
	const u32 during = lastFrameP99(server.text());
	printf("server frame p99: %u us before the punch, %u us in its window (limit 8333 us, ratio %.2f)\n", before,
		during, during / 8333.0);
	EXPECT_LE(during, 8333u) << server.text();
	EXPECT_GT(relay.dropped.load(), 0) << "the direct connect was dropped";
	EXPECT_EQ(0u, client->count("ERROR: AddressSanitizer")) << client->text();
	EXPECT_EQ(0u, server.count("ERROR: AddressSanitizer")) << server.text();
	client->end(SIGTERM, 20);
	server.end(SIGTERM, 20);
	EXPECT_EQ(3, relay.acks.load()) << "three acknowledgements reached the client";
}
