// The game program on the fixture ROM, headless, as people start it: one
// dedicated server from "--dedicated --listen-bind P" and two clients from
// "--connect-host 127.0.0.1:P" join, and the server's start runs the
// gateway mapping, which finds nothing and leaves the server running.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_proc.h"

using netproc::Proc;

namespace {

/* A folder with the fixture ROM as base and its own settings folder, whose
 * settings keep gateway discovery on the loopback interface. */
std::string prepare(const std::string &name)
{
	char cwd[4096];
	EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string base = std::string(cwd) + "/netprog";
	mkdir(base.c_str(), 0755);
	const std::string rom = base + "/qv.ntsc-final.z64";
	if (access(rom.c_str(), R_OK) != 0) {
		EXPECT_EQ(system(("'" + netproc::binary("qv_romfixture_tool") + "' '" + rom + "' > /dev/null").c_str()), 0);
	}
	const std::string dir = base + "/" + name;
	mkdir(dir.c_str(), 0755);
	std::ofstream(dir + "/qv.ini") << "[Net.Upnp]\nMulticastIf=127.0.0.1\n";
	return dir;
}

/* Output files carry the test's name. */
std::string tn(const std::string &name)
{
	return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
}

std::vector<std::string> args(const std::string &dir, std::vector<std::string> more)
{
	std::vector<std::string> a = {"--basedir", dir + "/..", "--savedir", dir, "--no-update-check"};
	a.insert(a.end(), more.begin(), more.end());
	return a;
}

TEST(NetProgram, DedicatedServerAndTwoClientsJoin)
{
	setenv("QV_HEADLESS", "1", 1);
	const int port = 41301;
	const std::string sdir = prepare("server");
	Proc server(tn("server"), netproc::binary("QorvaneVell"),
		args(sdir, {"--dedicated", "--listen-bind", std::to_string(port)}), sdir);
	ASSERT_TRUE(server.waitFor("NET: created server on port 41301", 120)) << server.text();
	EXPECT_TRUE(server.waitFor("UPNP: Starting async discovery for port 41301...", 5));

	std::vector<std::unique_ptr<Proc>> clients;
	for (const char *name : {"one", "two"}) {
		const std::string dir = prepare(name);
		clients.push_back(std::make_unique<Proc>(tn(name), netproc::binary("QorvaneVell"),
			args(dir, {"--connect-host", "127.0.0.1:" + std::to_string(port)}), dir));
	}
	for (auto &c : clients) {
		EXPECT_TRUE(c->waitFor("NET: SVC_AUTH from server, our ID is ", 120)) << c->text();
	}
	EXPECT_TRUE(server.waitFor(") joined", 30, 2)) << server.text();
	EXPECT_EQ(server.count("NET: Player (0) joined") + server.count("NET: Player (1) joined"), 2u);
	/* No gateway answers here: the worker says so after its 2 s wait and
	 * the server goes on running. */
	EXPECT_TRUE(server.waitFor("UPNP: [thread] No devices found (error", 10)) << server.text();
	EXPECT_EQ(server.count("UPNP: [thread] Port"), 0u);
	/* Asked to quit, each program's exit handler leaves the session, so the
	 * server hears of it at once rather than by a timeout. */
	for (auto &c : clients) {
		const int status = c->end(SIGTERM, 20);
		EXPECT_TRUE(WIFEXITED(status)) << c->text();
		EXPECT_EQ(c->count("NET: disconnected"), 1u) << c->text();
	}
	EXPECT_TRUE(server.waitFor("NET: disconnect event from client", 10, 2)) << server.text();
	EXPECT_EQ(server.count("Connection timed out"), 0u);
	server.end(SIGTERM, 20);
	EXPECT_EQ(server.count("NET: disconnected"), 1u);
}

} // namespace
