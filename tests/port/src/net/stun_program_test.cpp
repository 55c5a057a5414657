/*
 * The released program's STUN discovery: a dedicated server bound to
 * 127.0.1.1 with two true responders logs the cone line and the connect
 * code, and an independent python decoder reads the code as the server's
 * address and port.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "net_proc.h"
#include "net_room_run.h"
#include "stun_fixture.h"

using netproc::Proc;
using namespace netrun;

namespace {

std::string run(const std::string &cmd)
{
	std::string out;
	if (FILE *p = popen(cmd.c_str(), "r")) {
		char buf[256];
		while (fgets(buf, sizeof(buf), p)) {
			out += buf;
		}
		pclose(p);
	}
	while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
		out.pop_back();
	}
	return out;
}

TEST(StunProgram, DedicatedServerLogsConeNatAndItsConnectCode)
{
	setenv("QV_HEADLESS", "1", 1);
	stunfx::Responder one, two;
	ASSERT_TRUE(one.start("127.0.162.1", "ok"));
	ASSERT_TRUE(two.start("127.0.162.2", "ok"));
	const std::string dir = prepareStage("server");
	/* A later line of a key replaces the fixture's empty list. */
	std::ofstream(dir + "/qv.ini", std::ios::app) << "[Net.Stun]\nServers=\"" << one.entry() << "," << two.entry()
												  << "\"\n";
	const int port = freePort(23100, 40);
	const std::string p = std::to_string(port);
	Proc server(tn("server"), netproc::binary("QorvaneVell"),
		args(dir, {"--dedicated", "--listen-bind", p, "--bind", "127.0.1.1"}), dir);
	ASSERT_TRUE(server.waitFor("NET: created server on port " + p, 120)) << server.text();
	ASSERT_TRUE(server.waitFor("(port match \xe2\x80\x94 cone NAT, hole punch viable)", 30)) << server.text();
	EXPECT_EQ(server.count("STUN: [thread] probe 1 => 127.0.1.1:" + p + " via 127.0.162.1:3478"), 1u) << server.text();
	EXPECT_EQ(server.count("STUN: [thread] probe 2 => 127.0.1.1:" + p + " (port match"), 1u);
	ASSERT_TRUE(server.waitFor("STUN: Connect code: ", 10)) << server.text();
	const std::string text = server.text();
	const size_t at = text.find("STUN: Connect code: ") + strlen("STUN: Connect code: ");
	const std::string code = text.substr(at, text.find('\n', at) - at);
	const std::string src = qvtest::sourceDir();
	EXPECT_EQ(run("python3 '" + src + "/tests/fixtures/connectcode_ref.py' '" + src + "/port/src/net/connectcode.cpp' '"
				  + code + "'"),
		"127.0.1.1:" + p)
		<< code;
	server.end(SIGTERM, 20);
}

} // namespace
